#include "servidores/dbclient/host/NotificarServidores.h"

#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace {
struct TDefinicao {
  const char* Nome;
  const char* Funcao;
  const char* Campo;  // the code's member; null: no code
  bool Lista;         // {"Mensagem": the array}
  const char* Destinos[2];
};

// Indexed by kind.
constexpr TDefinicao kTipos[] = {
    {"ServidorProcessos.Operacoes", "RecarregarOperacoes", nullptr, false, {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.AlarmesOperacao",
     "RecarregarConfigAlarmesOperacao",
     "CodigoOperacao",
     false,
     {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.CercasOperacao",
     "RecarregarCercasOperacao",
     "CodigoOperacao",
     false,
     {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.Cercas", "RecarregarCerca", "CodigoCerca", false, {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.Email", "AtualizarEmails", nullptr, false, {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.Setor", "RecarregarSetor", "CodigoSetor", false, {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.MacroSetor", "RecarregarMacroSetor", "CodigoMacroSetor", false, {"ServidorProcessos", nullptr}},
    {"ServidorProcessos.Macros", "NotificarMacros", nullptr, true, {"ServidorProcessos", nullptr}},
    {"DBD.ServidorDBD.AtualizarVeiculo",
     "AtualizarVeiculo",
     nullptr,
     false,
     {"DBDispositivos", "DBDispositivosHistorico"}},
    {"DBD.ServidorDBD.AtualizarTecnologia", "AtualizarTecnologia", nullptr, false, {"DBDispositivos", nullptr}},
    {"DBD.ServidorDBD.TestarConexaoDB",
     "TestarConexaoDB",
     nullptr,
     false,
     {"DBDispositivos", "DBDispositivosHistorico"}},
    {"DBD.ServidorDBD.Ping", "PingDBClient", nullptr, false, {"DBDispositivos", "DBDispositivosHistorico"}},
    {"DBD.TempoReal.AtualizarVeiculosCG", "AtualizarVeiculosCG", nullptr, true, {"DBDispositivos", nullptr}},
    {"DBD.TempoReal.AtualizarListaCRC", "AtualizarListaCRC", nullptr, false, {"DBDispositivos", nullptr}},
};
constexpr size_t kQuantidadeTipos = sizeof(kTipos) / sizeof(kTipos[0]);
}  // namespace

std::string NomeNotificacao(uint8_t tipo) { return tipo < kQuantidadeTipos ? kTipos[tipo].Nome : ""; }

TNotificarServidores::TNotificarServidores(std::function<TCanalComunicacao*()> canal, TNorvaleLogger& log)
    : fCanal(std::move(canal)), fLog(log) {}

void TNotificarServidores::Adicionar(uint8_t tipo, int32_t valor) {
  TNotificacao n;
  n.Tipo = tipo;
  n.Valor = valor;
  std::lock_guard g(fTrava);
  fFila.push_back(std::move(n));
}

void TNotificarServidores::Adicionar(uint8_t tipo, const contrato::TROComplexType& lista) {
  TNotificacao n;
  n.Tipo = tipo;
  n.Lista = lista.ClassInfo().Criar();
  n.Lista->Assign(lista);
  std::lock_guard g(fTrava);
  fFila.push_back(std::move(n));
}

size_t TNotificarServidores::Pendentes() const {
  std::lock_guard g(fTrava);
  return fFila.size();
}

void TNotificarServidores::Enviar(TCanalComunicacao& canal, TNotificacao& n) {
  const TDefinicao& d = kTipos[n.Tipo];
  // The sector news carry unit data and MotorProcessos takes them through a durable
  // subscription: sent non-persistent, the broker keeps them for it only in memory while it is
  // down, and a broker restart meanwhile loses them. The reload requests stay as they are: a
  // program that starts loads anew.
  std::optional<TEscopoEnvio> persistente;
  if (n.Tipo == static_cast<uint8_t>(TTipoNotificacao::Macros)) persistente.emplace(nullptr, true);
  for (size_t i = n.DestinosEnviados; i < std::size(d.Destinos); ++i) {
    const char* destino = d.Destinos[i];
    if (!destino) break;
    if (d.Lista) {
      if (!n.Lista) throw EExternalException(std::string("Notificação sem lista: ") + d.Nome);
      canal.SolicitarInformacao("", destino, d.Funcao, *n.Lista);
    } else if (d.Campo) {
      canal.SolicitarInformacao("", destino, d.Funcao, {d.Campo}, {contrato::Variant(n.Valor)});
    } else {
      canal.SolicitarInformacao("", destino, d.Funcao, std::string());
    }
    // Taken by the broker queue, which keeps it until the broker confirms it: a later refusal of
    // the second destination must not send this one twice.
    n.DestinosEnviados = static_cast<uint8_t>(i + 1);
  }
}

void TNotificarServidores::Notificar() {
  try {
    std::vector<TNotificacao> locais;
    {
      std::lock_guard g(fTrava);
      if (fFila.empty()) return;
      locais.swap(fFila);
    }
    TCanalComunicacao* canal = fCanal ? fCanal() : nullptr;
    size_t recusada = locais.size();  // the first notice refused (size: none)
    size_t enviadas = 0;
    for (size_t i = 0; i < locais.size(); ++i) {
      auto& n = locais[i];
      if (n.Tipo >= kQuantidadeTipos) {
        fLog.Adicionar("TipoNotificacaoDesconhecido", false, {}, stError);
        continue;
      }
      try {
        if (!canal) throw EEnvioRecusado("Sem comunicação com o ActiveMQ");
        // Until a writer has connected once, the broker queue refuses every send; asked first, the
        // wait costs no line in the writer's log at every pass.
        if (!canal->Fila()->Aberta())
          throw EEnvioRecusado("Nenhum escritor do ActiveMQ em execução: notificação mantida na fila");
        Enviar(*canal, n);
        ++enviadas;
      } catch (const EEnvioRecusado& e) {
        if (!fRecusando)
          fLog.AdicionarErroCritico(&e, "TNotificarServidores.Notificar." + NomeNotificacao(n.Tipo), false);
        recusada = i;
        break;
      } catch (const std::exception& e) {
        // It can never go (it has no list): sending it again would hold up every notice after it.
        fLog.AdicionarErroCritico(&e, "TNotificarServidores.Notificar." + NomeNotificacao(n.Tipo), false);
      }
    }
    if (recusada < locais.size()) {
      // Back in front of what was queued meanwhile, in their order.
      std::lock_guard g(fTrava);
      fFila.insert(fFila.begin(), std::make_move_iterator(locais.begin() + static_cast<ptrdiff_t>(recusada)),
                   std::make_move_iterator(locais.end()));
      fRecusando = true;
    } else if (fRecusando) {
      fRecusando = false;
      fLog.Adicionar(fmt::format("TNotificarServidores.Notificar: notificações retidas enviadas ({})", enviadas), false,
                     {}, stError);
    }
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "TNotificarServidores.Notificar", false);
  }
}

TProcessarNotificacoes::TProcessarNotificacoes(TdmPrincipal& dm, TNotificarServidores& fila)
    : TProcessar(dm, false), fFila(fila) {
  Iniciar();
}

TProcessarNotificacoes::~TProcessarNotificacoes() { Parar(); }

void TProcessarNotificacoes::Processar() {
  try {
    fFila.Notificar();
  } catch (const std::exception& e) {
    DM().LogComandos().AdicionarErroCritico(&e, "ProcessarNotificacoes", false);
  }
}

}  // namespace dbclient
