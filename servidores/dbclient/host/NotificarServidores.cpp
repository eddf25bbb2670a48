#include "servidores/dbclient/host/NotificarServidores.h"

#include <optional>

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

void TNotificarServidores::Enviar(TCanalComunicacao& canal, const TNotificacao& n) {
  const TDefinicao& d = kTipos[n.Tipo];
  // The sector news carry unit data and MotorProcessos takes them through a durable
  // subscription: sent non-persistent, the broker keeps them for it only in memory while it is
  // down, and a broker restart meanwhile loses them. The reload requests stay as they are: a
  // program that starts loads anew.
  std::optional<TEscopoEnvio> persistente;
  if (n.Tipo == static_cast<uint8_t>(TTipoNotificacao::Macros)) persistente.emplace(nullptr, true);
  for (const char* destino : d.Destinos) {
    if (!destino) break;
    if (d.Lista) {
      if (!n.Lista) throw EExternalException(std::string("Notificação sem lista: ") + d.Nome);
      canal.SolicitarInformacao("", destino, d.Funcao, *n.Lista);
    } else if (d.Campo) {
      canal.SolicitarInformacao("", destino, d.Funcao, {d.Campo}, {contrato::Variant(n.Valor)});
    } else {
      canal.SolicitarInformacao("", destino, d.Funcao, std::string());
    }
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
    for (auto& n : locais) {
      if (n.Tipo >= kQuantidadeTipos) {
        fLog.Adicionar("TipoNotificacaoDesconhecido", false, {}, stError);
        continue;
      }
      try {
        if (!canal) throw EExternalException("Sem comunicação com o ActiveMQ");
        Enviar(*canal, n);
      } catch (const std::exception& e) {
        fLog.AdicionarErroCritico(&e, "TNotificarServidores.Notificar." + NomeNotificacao(n.Tipo), false);
      }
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
