#include "cliente/comum/uCadastroCliRefPonto.h"

#include <QDialog>
#include <QPushButton>

#include <cstdlib>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/comum/uEditorCliRef.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::Valor;

namespace {

std::string Texto(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

// "01310-100" as "01.310-100": the first two characters, a point, the next three and four.
std::string FormatarCep(const std::string& cep) {
  if (cep.empty()) return {};
  return cep.substr(0, 2) + "." + (cep.size() > 2 ? cep.substr(2, 3) : std::string()) +
         (cep.size() > 5 ? cep.substr(5, 4) : std::string());
}

// The address fields of a new record (empty when the map service gave none in time).
void PreencherEndereco(tabelas::Tabela& t, const sdb::TEndereco* e, int empresa) {
  if (t.Estado() != tabelas::EstadoTabela::Edicao && t.Estado() != tabelas::EstadoTabela::Insercao) t.Editar();
  const auto campo = [&](const char* nome, const std::string& valor) {
    if (t.IndiceCampo(nome) >= 0) t.DefinirValor(nome, Valor(valor));
  };
  campo("CIDADE", e ? e->Cidade : std::string());
  campo("UF", e ? e->Estado : std::string());
  campo("ENDERECO", e ? e->Endereco : std::string());
  // A range ("1000-1100") is no house number; the column holds whole numbers only.
  if (t.IndiceCampo("NUMERO") >= 0) {
    const std::string numero = e ? SemHifen(e->Numero) : std::string();
    char* fim = nullptr;
    const long long n = numero.empty() ? 0 : std::strtoll(numero.c_str(), &fim, 10);
    t.DefinirValor("NUMERO", !numero.empty() && fim && *fim == '\0' ? Valor(static_cast<int64_t>(n)) : Valor());
  }
  campo("CEP", e ? FormatarCep(e->Cep) : std::string());
  campo("BAIRRO", e ? e->Bairro : std::string());
  if (t.IndiceCampo("CODIGOEMPRESA") >= 0) t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<int64_t>(empresa)));
}

}  // namespace

std::unique_ptr<sdb::TCliRef> CadastrarCliRefPonto(QWidget* dono, const TCadastroCliRefPonto& p) {
  const QVariantList valores{p.Longitude, p.Latitude, p.CodigoOperacao};
  IEditorCliRef* cliref = nullptr;
  std::unique_ptr<TfrmFormSkinEdit> editor = CriarEditorCliRef(p.Cliente, dono, 0, valores, 0, cliref);
  if (!editor) throw Exception(p.Cliente ? "TfrmClientesEdita não registrado" : "TfrmReferenciasEdit não registrado");
  cliref->PrepararNoPonto();
  tabelas::Tabela* t = &cliref->RegistroCliRef();
  std::unique_ptr<sdb::TEndereco> endereco;
  if (p.BuscarEndereco) {
    TfrmAguarde espera(dono);
    espera.SetMensagem(QStringLiteral("Buscando Endereço"));
    espera.Mostrar(3);
    endereco = p.BuscarEndereco(p.Latitude, p.Longitude);
    espera.Esconder();
  }
  PreencherEndereco(*t, endereco.get(), p.CodigoEmpresa);
  editor->ExibirCampos();
  cliref->OferecerPesquisa();
  const bool salvo = p.MostrarEditor ? p.MostrarEditor(*editor) : editor->exec() == QDialog::Accepted;
  if (!salvo) return nullptr;
  auto novo = std::make_unique<sdb::TCliRef>();
  novo->Codigo = static_cast<int32_t>(Inteiro(*t, "CODIGO"));
  novo->CodigoTipo = static_cast<int32_t>(Inteiro(*t, p.Cliente ? "CODIGOCLIENTETIPOS" : "CODIGOTIPOREFERNCIA"));
  novo->Latitude = Inteiro(*t, "LATITUDE") / 1000000.0;
  novo->Longitude = Inteiro(*t, "LONGITUDE") / 1000000.0;
  novo->Raio = static_cast<int32_t>(Inteiro(*t, "RAIO"));
  novo->Descricao = Texto(*t, "DESCRICAO");
  novo->Identificador = Texto(*t, "CHAVEESTRANGEIRA");
  return novo;
}

std::optional<std::vector<std::pair<double, double>>> AreaCliRefPonto(std::shared_ptr<tabelas::FonteDados> fonte,
                                                                      bool cliente, int codigo) {
  tabelas::Tabela busca(cliente ? "Clientes.BuscarArea" : "Referencias.BuscarArea", fonte);
  busca.DefinirParametro(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", static_cast<int64_t>(codigo));
  busca.Abrir();
  if (busca.Vazia()) return std::nullopt;
  busca.Primeiro();
  const int64_t setor = Inteiro(busca, "CODIGOSETOR");
  // A sector's area wins over its macro-sector's.
  tabelas::Tabela c(setor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor", fonte);
  if (setor != 0)
    c.DefinirParametro("CODIGOSETOR", setor);
  else
    c.DefinirParametro("CODIGOMACROSETOR", Inteiro(busca, "CODIGOMACROSETOR"));
  c.Abrir();
  if (c.Vazia()) return std::nullopt;
  std::vector<std::pair<double, double>> area;
  for (c.Primeiro(); !c.Eof(); c.Proximo())
    area.emplace_back(Inteiro(c, "LATITUDE") / 1e6, Inteiro(c, "LONGITUDE") / 1e6);
  return area;
}

}  // namespace cliente
