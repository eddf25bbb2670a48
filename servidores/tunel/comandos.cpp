#include "servidores/tunel/comandos.h"

#include <algorithm>

#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/base/cp1252.h"

namespace tunel {

namespace {
int Inteiro(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || it->is_null()) return 0;
  if (it->is_number()) return it->get<int>();
  if (it->is_string()) {
    try {
      return std::stoi(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;  // a text that is not a number counts as absent, as a missing member does
    }
  }
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return 0;
}
// A command key: the application server's BIGINT, past 2^31 once its generator gets there.
int64_t Chave(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number()) return static_cast<int64_t>(it->get<double>());
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}
std::string Texto(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}
}  // namespace

TIntegracaoTunelStomp::TIntegracaoTunelStomp(TContextoTunel& ctx, std::string identificador, std::string numeroSerie,
                                             int64_t codigo)
    : fCtx(ctx),
      fIdentificador(std::move(identificador)),
      fNumeroSerie(std::move(numeroSerie)),
      fCodigoComando(codigo),
      fCriacao(plataforma::Agora()) {}

TIntegracaoTunelStomp::~TIntegracaoTunelStomp() { Aguardar(); }

void TIntegracaoTunelStomp::Iniciar() {
  Limite = std::chrono::steady_clock::now() + std::chrono::seconds(SegundosLimite());
  fThread = std::thread([this] {
    fInicioRel = std::chrono::steady_clock::now();
    fInicio = plataforma::Agora();
    fComecou = true;
    try {
      Executar();
    } catch (const std::exception& e) {
      if (fCtx.Log) fCtx.Log->Adicionar(std::string(ClassName()) + ".Execute: " + e.what(), false, {}, stError);
    }
    fFim = true;
  });
}

void TIntegracaoTunelStomp::Aguardar() {
  if (fThread.joinable()) fThread.join();
}

bool TIntegracaoTunelStomp::IniciadaHaMaisDe(int segundos) const {
  return fComecou && std::chrono::steady_clock::now() - fInicioRel > std::chrono::seconds(segundos);
}

std::string TIntegracaoTunelStomp::Descricao() const {
  return fmt::format("[{}] CodigoComando[{}] TipoThread[{}] Desde[{}-{}]", fNumeroSerie, fCodigoComando, ClassName(),
                     plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", fCriacao),
                     plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", fInicio.load()));
}

TIntegracaoTunelStompConectados::TIntegracaoTunelStompConectados(TContextoTunel& ctx, std::string id,
                                                                 std::string receiver, std::string topico,
                                                                 std::string funcao)
    : TIntegracaoTunelStomp(ctx, std::move(id), "", 0),
      fReceiver(std::move(receiver)),
      fTopico(std::move(topico)),
      fFuncao(std::move(funcao)) {}

void TIntegracaoTunelStompConectados::Executar() {
  TunelZoro_Intf::ListaAVLConectado lista;
  for (auto& s : fCtx.Servidor->getListaConexao()) lista.Add(s);
  fCtx.Publicador->Responder(fReceiver, fTopico, fFuncao, ArraysToString({}, {}, {"Mensagem"}, {&lista}, false));
}

void TIntegracaoTunelStompTimeOut::Executar() {
  if (auto c = fCtx.Servidor->getConexao(fNumeroSerie)) c->TimeOutServidor(fCodigoComando);
}

TIntegracaoTunelStompEscrever::TIntegracaoTunelStompEscrever(TContextoTunel& ctx, std::string id,
                                                             std::string numeroSerie, int64_t codigo,
                                                             std::string mensagem, int destinatario, bool regiao,
                                                             std::string receiver, std::string topico,
                                                             std::string funcao)
    : TIntegracaoTunelStomp(ctx, std::move(id), std::move(numeroSerie), codigo),
      fMensagem(std::move(mensagem)),
      fDestinatario(destinatario),
      fRegiao(regiao),
      fReceiver(std::move(receiver)),
      fTopico(std::move(topico)),
      fFuncao(std::move(funcao)) {}

bool TIntegracaoTunelStompEscrever::Expirou() {
  auto c = fCtx.Servidor->getConexao(fNumeroSerie);
  if (!c) return true;
  return IniciadaHaMaisDe(59) && c->ComandoExpirou();
}

void TIntegracaoTunelStompEscrever::Executar() {
  int resultado = 4;
  std::exception_ptr erro;
  if (auto c = fCtx.Servidor->getConexao(fNumeroSerie)) {
    resultado = 1;
    try {
      resultado = fRegiao ? c->EscreverRegiaoDispositivo(fDestinatario, fMensagem, fCodigoComando)
                          : c->Escrever(fMensagem, fDestinatario, fCodigoComando);
    } catch (...) {
      erro = std::current_exception();
    }
  }
  fCtx.Publicador->Responder(fReceiver, fTopico, fFuncao,
                             ArraysToString({"NumeroSerie", "CodigoComando", "Resultado"},
                                            {fNumeroSerie, fCodigoComando, resultado}, {}, {}, false));
  if (erro) std::rethrow_exception(erro);
}

TIntegracaoTunelStompSolicitar::TIntegracaoTunelStompSolicitar(TContextoTunel& ctx, std::string id,
                                                               std::string numeroSerie, int64_t codigo, int tipoComando,
                                                               std::string receiver, std::string topico,
                                                               std::string funcao)
    : TIntegracaoTunelStomp(ctx, std::move(id), std::move(numeroSerie), codigo),
      fTipoComando(tipoComando),
      fReceiver(std::move(receiver)),
      fTopico(std::move(topico)),
      fFuncao(std::move(funcao)) {}

void TIntegracaoTunelStompSolicitar::Executar() {
  int timeOut = -1;
  bool ocupada = false, rollover = false;
  int resultado;
  if (fCtx.Servidor->AVLConectado(fNumeroSerie, fCodigoComando, ocupada, rollover, timeOut)) {
    if (fTipoComando > 1)
      resultado = ocupada ? 4 : 0;
    else if (fCtx.Servidor->TempoReal(fNumeroSerie, fTipoComando != 0, fReceiver))
      resultado = ocupada ? 4 : 0;
    else
      resultado = 2;
  } else {
    resultado = 1;
  }
  try {
    fCtx.Publicador->Responder(
        fReceiver, fTopico, fFuncao,
        ArraysToString({"NumeroSerie", "CodigoComando", "Resultado", "TimeOut", "WeekNumberRollover"},
                       {fNumeroSerie, fCodigoComando, resultado, timeOut, rollover}, {}, {}, false));
  } catch (const std::exception& e) {
    if (fCtx.Log)
      fCtx.Log->Adicionar(std::string("TIntegracaoTunelStompSolicitar.Executar.ResponderServidor: ") + e.what(), false,
                          {}, stError);
  }
}

TGerenciadorIntegracaoTunelStomp::TGerenciadorIntegracaoTunelStomp(TContextoTunel& ctx) : fCtx(ctx) {
  fThread = std::jthread([this](std::stop_token t) { Executar(t); });
}

TGerenciadorIntegracaoTunelStomp::~TGerenciadorIntegracaoTunelStomp() {
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
  std::lock_guard g(fTrava);
  fLista.clear();  // joins what still runs (their links are gone by now)
}

void TGerenciadorIntegracaoTunelStomp::Adicionar(std::unique_ptr<TIntegracaoTunelStomp> t) {
  t->Iniciar();
  std::lock_guard g(fTrava);
  fLista.push_back(std::move(t));
}

size_t TGerenciadorIntegracaoTunelStomp::TotalComandos() {
  std::lock_guard g(fTrava);
  return fLista.size();
}

void TGerenciadorIntegracaoTunelStomp::Executar(std::stop_token parar) {
  while (!parar.stop_requested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::unique_ptr<TIntegracaoTunelStomp>> terminadas;
    std::vector<TIntegracaoTunelStomp*> expiradas;
    {
      std::lock_guard g(fTrava);
      const auto agora = std::chrono::steady_clock::now();
      for (size_t i = 0; i < fLista.size();) {
        auto& t = fLista[i];
        if (agora > t->Limite) {
          if (fCtx.Log) fCtx.Log->Adicionar(t->Descricao(), false, {}, stError);
          t->Limite = agora + std::chrono::minutes(1);
        }
        if (t->Finalizada()) {
          terminadas.push_back(std::move(t));
          fLista.erase(fLista.begin() + static_cast<long>(i));
          continue;
        }
        try {
          if (!t->DesconexaoPedida && t->Expirou()) {
            t->DesconexaoPedida = true;
            expiradas.push_back(t.get());
          }
        } catch (const std::exception& e) {
          if (fCtx.Log)
            fCtx.Log->Adicionar(fmt::format("<{}>Expirou - NS:{} - {}", t->ClassName(), t->NumeroSerie(), e.what()),
                                false, {}, stError);
        }
        ++i;
      }
    }
    terminadas.clear();
    for (auto* t : expiradas) {
      if (fCtx.Log)
        fCtx.Log->Adicionar(
            fmt::format("<{}>Desconectar - NS:{} Cmd:{}", t->ClassName(), t->NumeroSerie(), t->CodigoComando()), false,
            {}, stError);
      // Closing the link wakes the write that waits on it; the exchange then ends by itself.
      if (auto c = fCtx.Servidor ? fCtx.Servidor->getConexao(t->NumeroSerie()) : nullptr)
        c->Desconectar("TGerenciadorIntegracaoTunelStomp Timeout");
    }
    ++fPassadas;
  }
}

void TProcessarSolicitacoesTunel::ProcessarRespostaComando() {
  auto& g = *fCtx.Gerenciador;
  // A time-out report fails the unit's pending command: it is a command function too.
  if (FuncaoAtual("Escrever") || FuncaoAtual("EscreverRegiaoDispositivo") || FuncaoAtual("Solicitar") ||
      FuncaoAtual("InformarTimeOutServidor")) {
    const auto& u = fCtx.UsuariosComandos;
    if (std::find(u.begin(), u.end(), UsuarioBroker()) == u.end()) {
      if (fCtx.Log)
        fCtx.Log->Adicionar(fmt::format("TProcessarSolicitacoesTunel.{} recusado: usuário do broker [{}] Sender [{}]",
                                        Funcao(), UsuarioBroker(), Sender()),
                            false, {}, stError);
      return;
    }
  }
  if (FuncaoAtual("Escrever") || FuncaoAtual("EscreverRegiaoDispositivo")) {
    auto j = CorpoJSon();
    // Mensagem: one byte per character, as the device servers write the command bytes.
    std::string mensagem = plataforma::Utf8ParaCp1252(Texto(j, "Mensagem"));
    const std::string serial = Texto(j, "NumeroSerie");
    const int64_t codigo = Chave(j, "CodigoComando");
    InformarLog(fmt::format("[{}] {} - Chegou na função de Envio: {}", serial, Funcao(), codigo));
    g.Adicionar(std::make_unique<TIntegracaoTunelStompEscrever>(
        fCtx, Identificador(), serial, codigo, std::move(mensagem), Inteiro(j, "Destinatario"),
        FuncaoAtual("EscreverRegiaoDispositivo"), Sender(), TopicoOrigem(), Funcao()));
  } else if (FuncaoAtual("Solicitar")) {
    auto j = CorpoJSon();
    const std::string serial = Texto(j, "NumeroSerie");
    const int64_t codigo = Chave(j, "CodigoComando");
    InformarLog(
        fmt::format("[{}] Solicitar - Chegou na função que vai verificar se está conectado: {}", serial, codigo));
    g.Adicionar(std::make_unique<TIntegracaoTunelStompSolicitar>(
        fCtx, Identificador(), serial, codigo, Inteiro(j, "TipoComando") & 0xFF, Sender(), TopicoOrigem(), Funcao()));
  } else if (FuncaoAtual("PedirListaAVLConectado")) {
    g.Adicionar(
        std::make_unique<TIntegracaoTunelStompConectados>(fCtx, Identificador(), Sender(), TopicoOrigem(), Funcao()));
  } else if (FuncaoAtual("InformarTimeOutServidor")) {
    auto j = CorpoJSon();
    g.Adicionar(std::make_unique<TIntegracaoTunelStompTimeOut>(fCtx, Identificador(), Texto(j, "NumeroSerie"),
                                                               Chave(j, "CodigoComando")));
  } else {
    TProcessarSolicitacoes::ProcessarRespostaComando();
  }
}

void TProcessarSolicitacoesTunel::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (fCtx.AplicarConfiguracoesGerais) fCtx.AplicarConfiguracoesGerais();
}

TClasseProcessarSolicitacoes ClasseTunel(TContextoTunel& ctx) {
  return [&ctx](const TParametrosProcessarSolicitacoes& p) -> std::unique_ptr<TProcessarSolicitacoes> {
    return std::make_unique<TProcessarSolicitacoesTunel>(p, ctx);
  };
}

}  // namespace tunel
