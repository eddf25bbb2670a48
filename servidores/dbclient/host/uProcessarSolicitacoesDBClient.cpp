#include "servidores/dbclient/host/uProcessarSolicitacoesDBClient.h"

#include <fmt/format.h>

#include <cmath>

#include "componentes/Utils/uTradutorMQ.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbclient/host/uEnderecosMapLink.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::json;
using namespace ServidorDataBase_Intf;
using namespace TipoGeoReferenciamento_Intf;

namespace {
int32_t Inteiro(const Json& o, const char* nome) {
  const double v = LerNumero(o, nome);
  return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
}
int64_t Inteiro64(const Json& o, const char* nome) {
  const double v = LerNumero(o, nome);
  return std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0;
}

template <class T>
std::unique_ptr<T> Objeto(const Json& o, const char* nome) {
  return JsonToObjetoRO<T>(Membro(o, nome));
}

// The map gateway requests as the settings ask for them.
TOpcoesEnderecos OpcoesEnderecos(TdmPrincipal& dm) {
  const auto& c = dm.Configuracoes();
  TOpcoesEnderecos o;
  o.Ativo = c.GeoCodeAMQ;
  o.Gateway.Host = c.MapLinkHost;
  o.Gateway.Porta = c.MapLinkPorta;
  o.Gateway.TempoLimite = std::chrono::milliseconds(c.MapLinkTempoLimite);
  o.Log = &dm.Log();
  o.LogRoterizacao = &dm.logRoterizacao();
  return o;
}

// The functions open to every sender.
bool FuncaoLivre(const TProcessarSolicitacoes& h) {
  return h.FuncaoAtual("BuscarEnderecoObjeto") || h.FuncaoAtual("BuscarEnderecoGoogle") ||
         h.FuncaoAtual("AtualizarResultadoPendencia") || h.FuncaoAtual("InformarConfiguracoesGerais");
}

// The names this handler knows (anything else goes to the base).
constexpr const char* kFuncoes[] = {
    "InformarNovosAlarmes",
    "InformarNovosPeriodicos",
    "InformaCumprimentoSetor",
    "AtualizarParciais",
    "EnviarComandosDispositivo",
    "BuscarEnderecoObjeto",
    "BuscarEnderecoGoogle",
    "ProcessarSetores",
    "InformarNovoStatusVeiculo",
    "AtualizarStatusPendencia",
    "AtualizarResultadoPendencia",
    "AtualizarStatusComandoListaDBC",
    "InformarNovasMensagens",
    "Acumular",
    "ComandosTempoReal",
    "StatusComandosTempoReal",
    "EnviarMacro",
    "AtualizarOperacaoPrimaria",
    "AtualizarMacroOperacaoPrimaria",
    "AtualizarVeiculosCG",
    "SolicitarStatusTodosVeiculos",
    "SolicitarStatusVeiculo",
    "AlteraCRCVeiculoCG",
};
}  // namespace

void TProcessarSolicitacoesDBClient::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->AplicarConfiguracoesGerais();
}

bool TProcessarSolicitacoesDBClient::RemetenteAutorizado(TdmPrincipal& dm) {
  if (dm.UsuarioComandos(UsuarioBroker())) return true;
  dm.Log().Adicionar(fmt::format("TProcessarSolicitacoesDBClient.{} recusado: usuário do broker [{}] Sender [{}]",
                                 Funcao(), UsuarioBroker(), Sender()),
                     false, {}, stError);
  return false;
}

void TProcessarSolicitacoesDBClient::ProcessarRespostaComando() {
  TdmPrincipal* dm = dmPrincipal();
  bool conhecida = false;
  for (const char* f : kFuncoes) conhecida = conhecida || FuncaoAtual(f);
  if (!dm || !conhecida) return TProcessarSolicitacoes::ProcessarRespostaComando();
  if (!FuncaoLivre(*this) && !RemetenteAutorizado(*dm)) return;

  // The handlers that keep their own errors: logged under the function's name.
  auto proprio = [&](const std::string& rotulo, auto&& corpo) {
    try {
      corpo();
    } catch (const std::exception& e) {
      dm->Log().AdicionarErroCritico(&e, rotulo, false);
    }
  };

  if (FuncaoAtual("InformarNovosAlarmes")) {
    proprio("TProcessarSolicitacoesDBClient.InformarNovosAlarmes", [&] {
      auto l = Objeto<ListaAvisoNovosAlarmes>(CorpoJSon(), "Lista");
      if (l && l->GetCount() > 0) {
        dm->Log().Adicionar(fmt::format("Informar Alarmes ({})", l->GetCount()), false, {}, stDebug);
        dm->AvisarNovoAlarme(*l);
      }
    });
  } else if (FuncaoAtual("InformarNovosPeriodicos")) {
    proprio("TProcessarSolicitacoesDBClient.InformarNovosPeriodicos", [&] {
      auto l = Objeto<ListaPontoPeriodico>(CorpoJSon(), "Lista");
      if (l && l->GetCount() > 0) dm->InformarNovosPeriodicos(*l);
    });
  } else if (FuncaoAtual("InformaCumprimentoSetor")) {
    proprio("TProcessarSolicitacoesDBClient.InformaCumprimentoSetor", [&] {
      const Json o = CorpoJSon();
      TSetorCumprimentoPacman s;
      s.Porcentagem = LerNumero(o, "Porcentagem");
      s.CodigoSetor = Inteiro(o, "CodigoSetor");
      s.DataHora = LerNumero(o, "DataHora");
      s.Descricao = LerTexto(o, "Descricao");
      dm->InformaCumprimentoSetor(s);
    });
  } else if (FuncaoAtual("AtualizarParciais")) {
    proprio("TProcessarSolicitacoesDBClient.AtualizarParciais", [&] {
      if (auto p = Objeto<TParciais>(CorpoJSon(), "Item")) dm->AtualizarParciais(*p);
    });
  } else if (FuncaoAtual("EnviarComandosDispositivo")) {
    auto l = Objeto<ListaComandoDispositivo>(CorpoJSon(), "Lista");
    if (l && l->GetCount() > 0) dm->EnviarComandosDispositivos(*l, nullptr);
  } else if (FuncaoAtual("BuscarEnderecoObjeto") || FuncaoAtual("BuscarEnderecoGoogle")) {
    const std::string nome = FuncaoAtual("BuscarEnderecoObjeto") ? "BuscarEnderecoObjeto" : "BuscarEnderecoGoogle";
    proprio("TProcessarSolicitacoesDBClient." + nome, [&] {
      const Json o = CorpoJSon();
      const double lat = LerNumero(o, "Lat"), lon = LerNumero(o, "Lon");
      TProcessarRequisicaoMapLink mapa(OpcoesEnderecos(*dm));
      // The answer echoes the request's GUID, which is how the requester finds its request.
      std::vector<std::string> nomes;
      std::vector<contrato::Variant> valores;
      if (const std::string guid = LerTexto(o, "GUID"); !guid.empty()) {
        nomes.emplace_back("GUID");
        valores.emplace_back(guid);
      }
      if (TopicoOrigem().empty()) {
        dm->Log().Adicionar(
            fmt::format("TProcessarSolicitacoesDBClient.{}: sem tópico de resposta (Sender [{}])", nome, Sender()),
            false, {}, stError);
        return;
      }
      if (nome == "BuscarEnderecoObjeto") {
        const auto endereco = mapa.BuscarEnderecoObjeto(lat, lon);
        Canal().SolicitarInformacao(Sender(), TopicoOrigem(), nome, nomes, valores, {"Mensagem"}, {endereco.get()});
      } else {
        nomes.insert(nomes.begin(), "Mensagem");
        valores.insert(valores.begin(), contrato::Variant(mapa.BuscarEnderecoGoogle(LerBooleano(o, "rua"), lat, lon)));
        Canal().SolicitarInformacao(Sender(), TopicoOrigem(), nome, nomes, valores);
      }
    });
  } else if (FuncaoAtual("ProcessarSetores")) {
    proprio("TProcessarSolicitacoesDBClient.ProcessarSetores", [&] {
      if (auto l = Objeto<TListaSetores>(CorpoJSon(), "Lista")) dm->ProcessarSetores(*l);
    });
  } else if (FuncaoAtual("InformarNovoStatusVeiculo")) {
    proprio("TProcessarSolicitacoesDBClient.InformarNovoStatusVeiculo", [&] {
      if (auto l = Objeto<ListaStatusVeiculo>(CorpoJSon(), "Lista")) dm->InformarNovoStatusVeiculo(*l);
    });
  } else if (FuncaoAtual("AtualizarStatusPendencia")) {
    const Json o = CorpoJSon();
    const double reconexao = LerNumero(o, "TempoTimeout");
    dm->AtualizarStatusPendencia(Inteiro64(o, "CodigoPendencia"), LerTexto(o, "StatusPendencia"),
                                 LerTexto(o, "IdentificadorTecnologia"), LerTexto(o, "IdentificadorDispositivo"),
                                 LerTexto(o, "NumeroSerie"), std::isfinite(reconexao) ? reconexao : 0);
  } else if (FuncaoAtual("AtualizarResultadoPendencia")) {
    // Accepted and ignored: the result arrives with the status.
  } else if (FuncaoAtual("AtualizarStatusComandoListaDBC")) {
    proprio("TProcessarSolicitacoesDBClient.AtualizarStatusComandoListaDBC", [&] {
      if (auto l = Objeto<ListaStatusComando>(CorpoJSon(), "Lista")) dm->AtualizarStatusCliente(*l);
    });
  } else if (FuncaoAtual("InformarNovasMensagens") || FuncaoAtual("StatusComandosTempoReal")) {
    proprio("TServidorDB.InformarNovasMensagens", [&] {
      if (auto l = Objeto<ListaMensagens>(CorpoJSon(), "Lista")) dm->InformarNovasMensagens(*l);
    });
  } else if (FuncaoAtual("Acumular")) {
    proprio("TProcessarSolicitacoesDBClient.Acumular", [&] {
      const Json o = CorpoJSon();
      ListaStatusComando l;
      auto& s = l.Add();
      s.Codigo = Inteiro64(o, "CodigoComandosDispositivos");
      s.Pacote = LerTexto(o, "Informacao");
      s.Aviso = "";
      dm->AtualizarStatusCliente(l);
    });
  } else if (FuncaoAtual("ComandosTempoReal")) {
    const Json o = CorpoJSon();
    dm->ComandosTempoReal(Inteiro(o, "CodigoVeiculo"), LerBooleano(o, "Status"));
  } else if (FuncaoAtual("EnviarMacro")) {
    const Json o = CorpoJSon();
    dm->EnviarMacro(LerTexto(o, "Origem"), LerTexto(o, "Dispositivo"), Inteiro(o, "CRC"), LerTexto(o, "Versao"));
  } else if (FuncaoAtual("AtualizarOperacaoPrimaria")) {
    const Json o = CorpoJSon();
    dm->AtualizarOperacaoPrimaria(Inteiro(o, "CodigoVeiculo"), Inteiro(o, "CodigoOperacaoNew"),
                                  "AtualizarOperacaoPrimaria.AMQ", Inteiro(o, "CodigoMacroNew"),
                                  LerNumero(o, "DataHoraIniOld"), LerNumero(o, "DataHoraIniNew"),
                                  Inteiro(o, "CodigoOperacaoOld"));
  } else if (FuncaoAtual("AtualizarMacroOperacaoPrimaria")) {
    const Json o = CorpoJSon();
    dm->AtualizarMacroOperacaoPrimaria(Inteiro(o, "CodigoVeiculo"), Inteiro(o, "CodigoMacroNew"),
                                       "AtualizarMacroOperacaoPrimaria.AMQ");
  } else if (FuncaoAtual("AtualizarVeiculosCG")) {
    if (auto l = Objeto<ListaVeiculosAtualizarCG>(CorpoJSon(), "Lista")) dm->AtualizarVeiculosCG(*l);
  } else if (FuncaoAtual("SolicitarStatusTodosVeiculos")) {
    dm->SolicitarStatusTodosVeiculos(Inteiro(CorpoJSon(), "CodigoGrupoControle"), 0);
  } else if (FuncaoAtual("SolicitarStatusVeiculo")) {
    dm->SolicitarStatusTodosVeiculos(0, Inteiro(CorpoJSon(), "CodigoVeiculo"));
  } else if (FuncaoAtual("AlteraCRCVeiculoCG")) {
    const Json o = CorpoJSon();
    const int32_t veiculo = Inteiro(o, "CodigoVeiculo");
    dm->AlteraCRCVeiculoCG(veiculo, Inteiro(o, "CodigoCRC"), LerTexto(o, "IdentificadorDispositivo"));
    dm->SolicitarStatusTodosVeiculos(0, veiculo);
  }
}

}  // namespace dbclient
