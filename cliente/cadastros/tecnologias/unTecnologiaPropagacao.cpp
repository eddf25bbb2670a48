// The technology editor's save renews the CG of the vehicles that take a changed fixed value of a
// CG parameter from their device type: a new CRC per vehicle and device type on the server, then
// one request to send the new CG to the vehicles' units.
#include <QApplication>

#include <map>
#include <set>
#include <utility>

#include "cliente/base/uRegrasConfiguracoesCG.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

const Valor* Campo(const tabelas::Alteracao& a, std::string_view nome, bool novo) {
  for (const auto& c : a.Campos)
    if (c.Campo == nome) return novo ? &c.Novo : &c.Antigo;
  return nullptr;
}

// The changed parameters of one save, none yet.
void Esvaziar(tabelas::Tabela& t) {
  auto campo = [](const char* nome, tabelas::TipoCampo tipo, int tamanho) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    return c;
  };
  using tabelas::TipoCampo;
  t.CriarLocal({campo("CODIGO", TipoCampo::Inteiro, 0), campo("TIPODISPOSITIVO", TipoCampo::Texto, 10),
                campo("VALORFIXO_NOVO", TipoCampo::Texto, 100), campo("VALORFIXO_ANTIGO", TipoCampo::Texto, 100),
                campo("INSERIDO", TipoCampo::Texto, 1)});
}

}  // namespace

struct TfrmTecnologiaEdit::TPropagacao {
  tabelas::Tabela Veiculos{"Tecnologias.CGVeiculos", FonteCadastros()};
  tabelas::Tabela Proprios{"Tecnologias.CGVeiculos_Configuracoes", FonteCadastros()};
  tabelas::Tabela Grupo{"Tecnologias.CGGrupo", FonteCadastros()};
  tabelas::Tabela Tipos{"Tecnologias.ListaTiposDispositivos", FonteCadastros()};
  tabelas::Tabela Dispositivos{"CG_Geral.AtualizarVeiculosCG", FonteCadastros()};
  TGeradorCRC Gerador;
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG Lista;
  TdmPrincipal* Modulo = nullptr;

  // Of each changed parameter, the vehicles that have a value of their own and the CG groups
  // that have one: one fetch of its rows each, instead of a look-up per vehicle.
  struct TValores {
    std::set<int> Veiculos, Grupos;
  };
  std::map<int, TValores> Valores;
  // Each vehicle's first device of each type, from the one fetch of the devices.
  struct TDispositivo {
    int32_t Grupo = 0, Codigo = 0, Tipo = 0;
    std::string Zoro;
  };
  std::map<std::pair<int, std::string>, TDispositivo> DispositivosVeiculo;
  std::set<std::pair<int, std::string>> NaLista;

  bool VeiculoNaLista(int veiculo, const std::string& identificador) const {
    return NaLista.count({veiculo, identificador}) > 0;
  }

  static std::set<int> Ler(tabelas::Tabela& t, const char* campo, int parametro) {
    std::set<int> r;
    t.Fechar();
    t.DefinirParametro("CODIGO_CG_DISPOSITIVO", Valor(parametro));
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.insert(static_cast<int>(t.ValorCampo(campo).ComoInteiro()));
    t.Fechar();
    return r;
  }

  const TValores& ValoresDe(int parametro) {
    auto it = Valores.find(parametro);
    if (it == Valores.end())
      it = Valores
               .emplace(parametro,
                        TValores{Ler(Proprios, "CODIGO_VEICULO", parametro), Ler(Grupo, "CODIGO_CG_GERAL", parametro)})
               .first;
    return it->second;
  }

  void LerDispositivos() {
    // Technologies are every company's: so are the vehicles their CG reaches.
    Dispositivos.DefinirParametro("TODAS", Valor(1));
    Dispositivos.Abrir();
    for (Dispositivos.Primeiro(); !Dispositivos.Eof(); Dispositivos.Proximo()) {
      const int veiculo = static_cast<int>(Dispositivos.ValorCampo("CODIGOVEICULO").ComoInteiro());
      const auto& g = Dispositivos.ValorCampo("CODIGO_GRUPO_CG");
      // The first device of the vehicle of that type, in the rows' order.
      DispositivosVeiculo.try_emplace(
          {veiculo, Texto(Dispositivos.ValorCampo("IDENTIFICADOR"))},
          TDispositivo{g.Nulo() ? 0 : static_cast<int32_t>(g.ComoInteiro()),
                       static_cast<int32_t>(Dispositivos.ValorCampo("CODIGODISPOSITIVO").ComoInteiro()),
                       static_cast<int32_t>(Dispositivos.ValorCampo("CODIGOTIPODISPOSITIVO").ComoInteiro()),
                       Texto(Dispositivos.ValorCampo("ZORO"))});
    }
  }

  void AlterarCRC(int veiculo, const std::string& identificador, int32_t crc) {
    if (Modulo) Modulo->ServidorDB().AlteraCRCVeiculoCG(veiculo, crc, identificador);
    if (!Dispositivos.Ativa()) LerDispositivos();
    const auto d = DispositivosVeiculo.find({veiculo, identificador});
    if (d == DispositivosVeiculo.end()) return;
    NaLista.insert(d->first);
    auto& v = Lista.Add();
    v.CodigoVeiculo = veiculo;
    v.CodigoGrupoCGVeiculo = d->second.Grupo;
    v.CodigoDispositivo = d->second.Codigo;
    v.CodigoTipoDispositivo = d->second.Tipo;
    v.NumeroSerie = d->second.Zoro;
    v.NovoCRC = std::to_string(crc);
    v.IdentificadorDispositivo = identificador;
  }
};

void TfrmTecnologiaEdit::ColetarAlteracoesCg(tabelas::Tabela& t) {
  if (!t.Ativa()) return;
  // One entry per changed row: its value as read against its value now. A row inserted here has
  // no value as read; one deleted here has none now.
  struct TLinha {
    bool Inserida = false, Excluida = false, TemAntigo = false;
    std::string Antigo, Codigo, Tipo;
  };
  std::vector<std::pair<tabelas::Marcador, TLinha>> linhas;
  auto linha = [&](tabelas::Marcador m) -> TLinha& {
    for (auto& [marcador, l] : linhas)
      if (marcador == m) return l;
    return linhas.emplace_back(m, TLinha{}).second;
  };
  for (const auto& a : t.Alteracoes()) {
    TLinha& l = linha(a.Registro);
    if (a.Tipo == tabelas::TipoAlteracao::Insercao) l.Inserida = true;
    if (a.Tipo == tabelas::TipoAlteracao::Exclusao) {
      l.Excluida = true;
      if (const Valor* c = Campo(a, "CODIGO", false)) l.Codigo = Texto(*c);
      if (const Valor* c = Campo(a, "CODIGOTIPO_DISPOSITIVO", false)) l.Tipo = Texto(*c);
    }
    if (const Valor* v = Campo(a, "VALORFIXO", false); v && !l.TemAntigo && !l.Inserida) {
      l.Antigo = Texto(*v);
      l.TemAntigo = true;
    }
  }
  auto todas = t.Clonar();
  for (auto& [marcador, l] : linhas) {
    std::string novo;
    if (!l.Excluida) {
      if (!todas->IrParaMarcador(marcador)) continue;
      novo = Texto(todas->ValorCampo("VALORFIXO"));
      l.Codigo = Texto(todas->ValorCampo("CODIGO"));
      l.Tipo = Texto(todas->ValorCampo("CODIGOTIPO_DISPOSITIVO"));
    }
    // A row whose fixed value no change touched keeps it.
    if (!l.Inserida && !l.TemAntigo) continue;
    if (novo == l.Antigo) continue;
    auto& c = *cdsListaParametros_;
    c.Acrescentar();
    c.DefinirValor("CODIGO", Valor(std::stoll(l.Codigo.empty() ? "0" : l.Codigo)));
    c.DefinirValor("TIPODISPOSITIVO", Valor(l.Tipo));
    c.DefinirValor("VALORFIXO_NOVO", Valor(novo));
    c.DefinirValor("VALORFIXO_ANTIGO", Valor(l.Antigo));
    c.DefinirValor("INSERIDO", Valor(l.Inserida ? "T" : "F"));
    c.Gravar();
  }
}

void TfrmTecnologiaEdit::PropagarVeiculo(TPropagacao& p, int veiculo, int grupo) {
  auto& c = *cdsListaParametros_;
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    const int parametro = static_cast<int>(c.ValorCampo("CODIGO").ComoInteiro());
    // A parameter this save creates has no vehicle or group values yet.
    if (c.ValorCampo("INSERIDO").ComoTexto() != "T") {
      const auto& valores = p.ValoresDe(parametro);
      if (valores.Veiculos.count(veiculo) || valores.Grupos.count(grupo)) continue;
    }
    if (!p.Tipos.Ativa()) p.Tipos.Abrir();
    const std::string tipo = c.ValorCampo("TIPODISPOSITIVO").ComoTexto();
    if (tipo.empty() || !p.Tipos.Localizar("CODIGO", {Valor(std::stoll(tipo))})) continue;
    const std::string identificador = Texto(p.Tipos.ValorCampo("IDENTIFICADOR"));
    if (p.VeiculoNaLista(veiculo, identificador)) continue;
    p.AlterarCRC(veiculo, identificador, p.Gerador.Proximo());
  }
}

void TfrmTecnologiaEdit::AlteraCRCVeiculos(tabelas::Tabela& cgVeiculo, tabelas::Tabela& cgDispositivo) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto& c = *cdsListaParametros_;
  Esvaziar(c);
  try {
    ColetarAlteracoesCg(cgVeiculo);
    ColetarAlteracoesCg(cgDispositivo);
    if (!c.Vazia()) {
      TPropagacao p;
      p.Modulo = ServicosListas().Modulo;
      p.Veiculos.Abrir();
      TfrmAguarde aguarde(this);
      const int total = p.Veiculos.QuantidadeRegistros();
      aguarde.Mostrar(total);
      try {
        for (p.Veiculos.Primeiro(); !p.Veiculos.Eof(); p.Veiculos.Proximo()) {
          aguarde.SetMensagem(QString("Atualizando Veículo: %1 de %2").arg(p.Veiculos.NumeroRegistro()).arg(total));
          aguarde.Incrementar();
          PropagarVeiculo(p, static_cast<int>(p.Veiculos.ValorCampo("CODIGO").ComoInteiro()),
                          static_cast<int>(p.Veiculos.ValorCampo("CODIGO_GRUPO_CG").ComoInteiro()));
        }
      } catch (...) {
        aguarde.Fechar();
        throw;
      }
      aguarde.Fechar();
      p.Veiculos.Fechar();
      p.Tipos.Fechar();
      if (p.Lista.GetCount() > 0 && p.Modulo && !p.Modulo->SolicitarAtualizarVeiculosCG(p.Lista))
        Mensagem(
            "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada "
            "Veículo.",
            this);
    }
  } catch (const std::exception& e) {
    Mensagem("Houveram erros ao tentar alterar a CRC e enviar a CG para os dispositivos.", this);
    if (ServicosListas().Log) ServicosListas().Log("TfrmTecnologiaEdit.AlteraCRCVeiculos", &e);
  }
  Esvaziar(c);
  QApplication::restoreOverrideCursor();
}

}  // namespace cliente
