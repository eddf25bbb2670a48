/*
 * Moves customer and reference data between table rows, the contract's TCliRef and the map
 * service's TEndereco. Rows hold positions as integer micro-degrees and the contract holds
 * degrees, so each direction converts. Nulls are flattened by CampoInteiro and CampoTexto before
 * they reach the contract object.
 */
#include "cliente/comum/uCliRefComum.h"

#include "cliente/comum/uRegrasClientes.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uMapaCliRef.h"

namespace cliente {

using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

long long CampoInteiro(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro());
}
std::string CampoTexto(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

std::unique_ptr<sdb::TCliRef> CliRefDoRegistro(const tabelas::Tabela& t, const char* campoTipo, const std::string& tipo,
                                               int codigoSetor, int codigoMacroSetor) {
  auto p = std::make_unique<sdb::TCliRef>();
  auto& c = *p;
  const long long codigo = CampoInteiro(t, "CODIGO");
  c.Codigo = static_cast<int32_t>(codigo == -1 ? 0 : codigo);
  c.CodigoTipo = static_cast<int32_t>(CampoInteiro(t, campoTipo));
  // The cast to double comes before the division, which keeps the fraction: -23550520 becomes
  // -23.55052. A null position reads as 0.
  c.Latitude = static_cast<double>(CampoInteiro(t, "LATITUDE")) / 1000000.0;
  c.Longitude = static_cast<double>(CampoInteiro(t, "LONGITUDE")) / 1000000.0;
  c.Raio = static_cast<int32_t>(CampoInteiro(t, "RAIO"));
  c.Descricao = CampoTexto(t, "DESCRICAO");
  c.Identificador = CampoTexto(t, "CHAVEESTRANGEIRA");
  c.Tipo = tipo;
  c.Contato = CampoTexto(t, "CONTATO");
  c.ContatoFone = CampoTexto(t, "CONTATO_FONE");
  c.Endereco = CampoTexto(t, "ENDERECO");
  c.Complemento = CampoTexto(t, "COMPLEMENTO");
  c.Numero = CampoTexto(t, "NUMERO");
  c.Bairro = CampoTexto(t, "BAIRRO");
  c.Cidade = CampoTexto(t, "CIDADE");
  c.Estado = CampoTexto(t, "UF");
  c.Observacao = CampoTexto(t, "OBSERVACAO");
  c.CodigoSetor = codigoSetor;
  c.CodigoMacroSetor = codigoMacroSetor;
  return p;
}

void EscreverEnderecoMapa(tabelas::Tabela& t, const sdb::TEndereco* endereco, double latitude, double longitude) {
  // With no address, this default one blanks street, district, city and state, while NUMERO and
  // CEP keep what they had.
  const sdb::TEndereco vazio;
  const sdb::TEndereco& e = endereco ? *endereco : vazio;
  t.DefinirValor("ENDERECO", Valor(e.Endereco));
  const auto numero = NumeroGeocoder(e.Numero);
  // Three outcomes: "120" stores 120, "100-200" is present without a value and stores null, and an
  // empty text leaves the field alone.
  if (numero.Presente) t.DefinirValor("NUMERO", numero.Valor ? Valor(static_cast<long long>(*numero.Valor)) : Valor());
  t.DefinirValor("BAIRRO", Valor(e.Bairro));
  t.DefinirValor("CIDADE", Valor(e.Cidade));
  t.DefinirValor("UF", Valor(e.Estado));
  if (const auto cep = CEPGeocoder(e.Cep)) t.DefinirValor("CEP", Valor(*cep));
  t.DefinirValor("LONGITUDE", Valor(static_cast<long long>(MicroGrausArredondados(longitude))));
  t.DefinirValor("LATITUDE", Valor(static_cast<long long>(MicroGrausArredondados(latitude))));
  t.DefinirValor("RAIO", Valor(50LL));
}

// Call it once the owner's code is known. Rows that already carry the code are skipped, so they
// gain no needless change, and the updates are sent once after the loop. The cursor is left at the
// end.
void GravarAreasCliRef(tabelas::Tabela& areas, const char* campoDono, int codigo) {
  if (!areas.Ativa() || !areas.AlteracoesPendentes()) return;
  for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
    if (CampoInteiro(areas, campoDono) == codigo) continue;
    areas.Editar();
    areas.DefinirValor(campoDono, Valor(static_cast<long long>(codigo)));
    areas.Gravar();
  }
  areas.AplicarAtualizacoes();
}

std::unique_ptr<TfrmFormSkin> CriarMapaCliRef(QWidget* dono, IMapaCliRef*& mapa) {
  mapa = nullptr;
  std::unique_ptr<TfrmFormSkin> tela(TfrmFormSkinMDI::Criar("TfrmReferenciasMapaWeb", dono));
  // `mapa` points into the returned screen and is valid only while that screen lives. A screen
  // without the interface is destroyed, so both results are null together.
  mapa = dynamic_cast<IMapaCliRef*>(tela.get());
  if (!mapa) tela.reset();
  return tela;
}

}  // namespace cliente
