#include "componentes/Utils/uGerenteComunicacao.h"

#include <asio/post.hpp>
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <future>
#include <utility>
#include <thread>

#include "componentes/Utils/uLacoPrincipal.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "plataforma/json/escritor.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono_literals;

void LerConfiguracaoActiveMQ(plataforma::config::ArquivoIni& ini, TConfigServidoresStomp& config,
                             std::string_view usuariosConfiguracaoPadrao) {
  config.Login = ini.LerTexto("ActiveMQ", "Login");
  config.Senha = ini.LerTexto("ActiveMQ", "Senha");
  const std::string usuarios = ini.LerTexto("ActiveMQ", "UsuariosConfiguracao", usuariosConfiguracaoPadrao);
  config.UsuariosConfiguracao.clear();
  for (const auto& u : plataforma::Dividir(usuarios, ','))
    if (auto t = plataforma::Aparar(u); !t.empty()) config.UsuariosConfiguracao.push_back(t);
  config.AssinaturaDuravel =
      plataforma::IgualSemCaixa(plataforma::Aparar(ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "F")), "T");
  config.EnvioPersistente =
      !plataforma::IgualSemCaixa(plataforma::Aparar(ini.LerTexto("ActiveMQ", "EnvioPersistente", "T")), "F");
  const long long limite = ini.LerInteiro("ActiveMQ", "TempoLimitePendente", 600, true);
  config.TempoLimitePendente = std::chrono::seconds(limite > 0 ? limite : 600);
  const long long prefetch = ini.LerInteiro("ActiveMQ", "PrefetchDuravel", kPrefetchDuravelPadrao, true);
  config.PrefetchDuravel =
      static_cast<int32_t>(prefetch > 0 ? std::min<long long>(prefetch, 1 << 20) : kPrefetchDuravelPadrao);
  const long long lote = ini.LerInteiro("ActiveMQ", "LoteTransacao", config.LoteTransacao, true);
  config.LoteTransacao = static_cast<int32_t>(std::clamp<long long>(lote, 0, 256));
  const long long tempoLote = ini.LerInteiro("ActiveMQ", "TempoLoteTransacao", config.TempoLoteTransacao.count(), true);
  config.TempoLoteTransacao = std::chrono::milliseconds(std::clamp<long long>(tempoLote, 0, 1000));
}

// ---------------------------------------------------------------------------------------------
// Bodies

std::string ArraysToString(const std::vector<std::string>& nomes, const std::vector<contrato::Variant>& valores,
                           const std::vector<std::string>& nomesObjetos,
                           const std::vector<const contrato::TROComplexType*>& objetos, bool datasComoTexto,
                           size_t* bytesInvalidos) {
  if (nomes.size() != valores.size() || nomesObjetos.size() != objetos.size())
    GerarExcecaoTimeoutResposta(
        "Quantidade de parametros e valores divergem para serem convertidos em mensagem para o ACTIVEMQ");
  std::string corpo;
  plataforma::json::Escritor e(corpo);
  e.AbrirObjeto();
  for (size_t i = 0; i < nomes.size(); ++i) {
    const contrato::Variant& v = valores[i];
    using T = contrato::Variant::Tipo;
    switch (v.tipo()) {
      case T::Vazio: break;  // an unassigned value is left out
      case T::Nulo:
        e.Nome(nomes[i]);
        e.Texto("");
        break;
      case T::Texto:
        e.Nome(nomes[i]);
        e.Texto(v.TextoBruto());
        break;
      case T::Inteiro:
        e.Nome(nomes[i]);
        // Written as an integer: through a double a BIGINT key loses its last digits.
        e.Inteiro(v.Inteiro());
        break;
      case T::Real:
        e.Nome(nomes[i]);
        // A TDateTime is a double, so a date passed as a plain value arrives here as a Real:
        // the name tells it, by the same rule as the fields of contract objects.
        if (datasComoTexto && plataforma::ContemSemCaixa(nomes[i], "DATA"))
          e.Texto(plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", v.Real()));
        else
          e.Numero(v.Real());
        break;
      case T::DataHora:
        e.Nome(nomes[i]);
        if (datasComoTexto)
          e.Texto(plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", v.Real()));
        else
          e.Numero(v.Real());
        break;
      case T::Booleano:
        e.Nome(nomes[i]);
        e.Booleano(v.Booleano());
        break;
    }
  }
  for (size_t i = 0; i < objetos.size(); ++i)
    if (objetos[i]) ObjetoToJSon(nomesObjetos[i], *objetos[i], e, datasComoTexto);
  e.FecharObjeto();
  if (bytesInvalidos) *bytesInvalidos = e.BytesInvalidos();
  return corpo;
}

namespace {
bool Contem(const std::string& s, std::string_view parte) { return s.find(parte) != std::string::npos; }
bool EhArray(const contrato::TROComplexType& o) { return o.ClassInfo().EhArray; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCanalComunicacao

TCanalComunicacao::TCanalComunicacao(size_t limiteFila)
    : fFila(std::make_shared<TFilaStomp>(limiteFila)), fRegistro(std::make_shared<TRegistroRespostas>()) {}

std::string TCanalComunicacao::AplicacaoAtual() const {
  std::lock_guard g(fTrava);
  return fAplicacao;
}

void TCanalComunicacao::DefinirAplicacao(const std::string& aplicacao) {
  std::lock_guard g(fTrava);
  fAplicacao = aplicacao;
}

std::string TCanalComunicacao::Corpo(const std::string& destino, const std::string& funcao,
                                     const std::vector<std::string>& nomes,
                                     const std::vector<contrato::Variant>& valores,
                                     const std::vector<std::string>& nomesObjetos,
                                     const std::vector<const contrato::TROComplexType*>& objetos,
                                     bool datasComoTexto) const {
  size_t invalidos = 0;
  std::string corpo = ArraysToString(nomes, valores, nomesObjetos, objetos, datasComoTexto, &invalidos);
  if (invalidos > 0) {
    // A text that skipped its conversion (device bytes belong in a bytes field): the message
    // still goes, each stray byte read as Windows-1252, and the slip shows in the log.
    if (TNorvaleLogger* log = fLogEscritor.load()) {
      const Exception e(fmt::format("{} bytes fora de UTF-8 lidos como Windows-1252", invalidos));
      log->AdicionarErroCritico(
          &e, fmt::sprintf("Texto inválido na mensagem %s para %s: %s", funcao, destino, MascararSenhas(corpo)), true);
    }
  }
  return corpo;
}

void TCanalComunicacao::EnviarMensagemServidores(const std::string& destinatario, const std::string& destino,
                                                 const std::string& funcao, const std::string& corpo, bool envioQueue) {
  EnfileirarMensagem(*fFila, fLogEscritor.load(), destinatario, destino, AplicacaoAtual(), funcao, corpo, envioQueue);
}

void TCanalComunicacao::SolicitarInformacao(const std::string& destinatario, const std::string& destino,
                                            const std::string& funcao, const contrato::TROComplexType& objeto,
                                            bool envioQueue) {
  const bool datas = EhArray(objeto) ? Contem(destino, "Bridge") : Contem(destino, "DBClient.Bridge");
  EnviarMensagemServidores(destinatario, destino, funcao,
                           Corpo(destino, funcao, {}, {}, {"Mensagem"}, {&objeto}, datas), envioQueue);
}

void TCanalComunicacao::SolicitarInformacao(const std::string& destinatario, const std::string& destino,
                                            const std::string& funcao, const std::vector<std::string>& nomes,
                                            const std::vector<contrato::Variant>& valores, bool envioQueue) {
  EnviarMensagemServidores(destinatario, destino, funcao,
                           Corpo(destino, funcao, nomes, valores, {}, {}, Contem(destino, "DBClient.Bridge")),
                           envioQueue);
}

void TCanalComunicacao::SolicitarInformacao(const std::string& destinatario, const std::string& destino,
                                            const std::string& funcao, const std::vector<std::string>& nomes,
                                            const std::vector<contrato::Variant>& valores,
                                            const std::vector<std::string>& nomesObjetos,
                                            const std::vector<const contrato::TROComplexType*>& objetos,
                                            bool envioQueue) {
  EnviarMensagemServidores(
      destinatario, destino, funcao,
      Corpo(destino, funcao, nomes, valores, nomesObjetos, objetos, Contem(destino, "DBClient.Bridge")), envioQueue);
}

void TCanalComunicacao::SolicitarInformacao(const std::string& destinatario, const std::string& destino,
                                            const std::string& funcao, const std::string& texto, bool envioQueue) {
  std::string corpo;
  if (!texto.empty())
    corpo =
        Corpo(destino, funcao, {"Mensagem"}, {contrato::Variant(texto)}, {}, {}, Contem(destino, "DBClient.Bridge"));
  EnviarMensagemServidores(destinatario, destino, funcao, corpo, envioQueue);
}

void TCanalComunicacao::SolicitarInformacaoObjetosRO(const std::string& destinatario, const std::string& destino,
                                                     const std::string& funcao,
                                                     const std::vector<std::string>& nomesObjetos,
                                                     const std::vector<const contrato::TROComplexType*>& objetos,
                                                     bool envioQueue) {
  EnviarMensagemServidores(destinatario, destino, funcao,
                           Corpo(destino, funcao, {}, {}, nomesObjetos, objetos, Contem(destino, "DBClient.Bridge")),
                           envioQueue);
}

// ---------------------------------------------------------------------------------------------
// TGerenteComunicacao

struct TGerenteComunicacao::TVigia {
  explicit TVigia(asio::io_context& contexto) : io(contexto), timer(contexto) {}
  asio::io_context& io;
  asio::steady_timer timer;
  std::mutex trava;
  TGerenteComunicacao* gerente = nullptr;
  TConfigServidoresStomp config;
  bool apenasEscrita = false;
  std::chrono::milliseconds periodo{1000};

  static void Tick(const std::shared_ptr<TVigia>& v) {
    {
      std::lock_guard g(v->trava);
      if (!v->gerente) return;
      v->gerente->TickVigia(v->config, v->apenasEscrita);
    }
    v->timer.expires_after(v->periodo);
    v->timer.async_wait([v](const asio::error_code& ec) {
      if (!ec) Tick(v);
    });
  }
};

namespace {
// How long the probe of the broker's port may take (name resolution and connection).
constexpr std::chrono::milliseconds kEsperaSonda{2000};
// How long a start waits for a reader asked to stop to close its connection: a durable reader
// connects under the program's client-id, which the broker refuses while the old one holds it.
constexpr std::chrono::milliseconds kEsperaLeitorAnterior{10000};

// Sets the logger's folder to its current one followed by the sub-folder, unless it is there.
void CorrigirDiretorio(TNorvaleLogger* log, const std::string& subpasta) {
  if (!log || subpasta.empty()) return;
  const std::string dir = log->Diretorio();
  if (dir.find(subpasta) != std::string::npos) return;
  std::string novo = dir;
  if (!novo.empty() && novo.back() != '\\' && novo.back() != '/') novo += '\\';
  log->SetDiretorio(novo + subpasta);
}
}  // namespace

TGerenteComunicacao::TGerenteComunicacao(TOpcoesGerente opcoes)
    : fOpcoes(opcoes),
      fCanal(std::make_shared<TCanalComunicacao>(opcoes.LimiteFila)),
      fConclusao(std::make_shared<TPortaConclusao>()),
      FProximaCriacaoThread(Relogio::now() - 10min),
      fUltimoReinicioThreads(Relogio::now() - 10min) {}

TGerenteComunicacao::~TGerenteComunicacao() { Encerrar(); }

void TGerenteComunicacao::DefinirLacoPrincipal(asio::io_context* io) {
  std::lock_guard g(fConclusao->Trava);
  fConclusao->Io = io;
}

void TGerenteComunicacao::RecolherEncerrados() {
  std::vector<std::unique_ptr<TLeitorStomp>> leitores;
  std::vector<std::unique_ptr<TConexaoStomp>> escritores;
  {
    std::lock_guard g(fTrava);
    // Only the ones whose loop has ended: joining them does not wait.
    for (auto it = fLeitoresEncerrados.begin(); it != fLeitoresEncerrados.end();) {
      if ((*it)->Terminada()) {
        leitores.push_back(std::move(*it));
        it = fLeitoresEncerrados.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = fEscritoresEncerrados.begin(); it != fEscritoresEncerrados.end();) {
      if ((*it)->Terminada()) {
        escritores.push_back(std::move(*it));
        it = fEscritoresEncerrados.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void TGerenteComunicacao::LimparThread(const void* thread) {
  std::lock_guard g(fTrava);
  if (Leitor && Leitor.get() == thread) {
    fLeitoresEncerrados.push_back(std::move(Leitor));
  } else if (Escritor && Escritor.get() == thread) {
    fEscritoresEncerrados.push_back(std::move(Escritor));
  }
}

bool TGerenteComunicacao::GerenciamentoIniciado() {
  RecolherEncerrados();
  std::lock_guard g(fTrava);
  const bool ok = (fApenasEscrita.load() || (Leitor && !Leitor->EstaTerminada())) && Escritor && Escritor->Conectado();
  if (!ok && FProximaCriacaoThread == Relogio::time_point{})
    FProximaCriacaoThread = Relogio::now() + fOpcoes.AtrasoFalha;
  return ok;
}

void TGerenteComunicacao::TerminarGerenciamentoComunicacao() {
  std::lock_guard g(fTrava);
  if (Leitor) Leitor->ForcarTerminate();
  if (Escritor) Escritor->ForcarTerminate();
}

std::chrono::milliseconds TGerenteComunicacao::AtrasoApos(int falhas) const {
  auto atraso = fOpcoes.AtrasoFalha;
  for (int i = 1; i < falhas && atraso < fOpcoes.AtrasoMaximo; ++i) atraso *= 2;
  return std::min(atraso, fOpcoes.AtrasoMaximo);
}

std::chrono::milliseconds TGerenteComunicacao::RegistrarFalha() {
  std::lock_guard g(fTrava);
  ++fFalhasSeguidas;
  const auto atraso = AtrasoApos(fFalhasSeguidas);
  FProximaCriacaoThread = Relogio::now() + atraso;
  return atraso;
}

void TGerenteComunicacao::AplicarGuarda() {
  bool terminar = false;
  {
    std::lock_guard g(fTrava);
    // Looked at once per completed start: the attempts that follow a failed one are paced by
    // RegistrarFalha.
    if (!fGuardaPendente) return;
    fGuardaPendente = false;
    if (Relogio::now() - fUltimoReinicioThreads < fOpcoes.JanelaReinicio) {
      // Threads that fail this soon after their start: a failure in a row, and the ones left
      // start afresh with the others.
      terminar = true;
      ++fFalhasSeguidas;
      FProximaCriacaoThread = std::max(FProximaCriacaoThread, Relogio::now() + AtrasoApos(fFalhasSeguidas));
    } else {
      fFalhasSeguidas = 0;
    }
  }
  if (terminar) TerminarGerenciamentoComunicacao();
}

bool TGerenteComunicacao::LeitorAnteriorEncerrando() {
  std::lock_guard g(fTrava);
  return Leitor && Leitor->EstaTerminada() && !Leitor->Terminada();
}

void TGerenteComunicacao::Tentar(const TConfigServidoresStomp& config) {
  bool sondar;
  {
    std::lock_guard g(fTrava);
    sondar = fFalhasSeguidas > 0;
  }
  if (sondar && !plataforma::stomp::SondarBroker(config.Ip, config.Porta, kEsperaSonda)) {
    const auto atraso = RegistrarFalha();
    throw EBrokerInacessivel(fmt::format("ActiveMQ [{}:{}] inacessível: próxima tentativa em {} ms", config.Ip,
                                         config.Porta, atraso.count()));
  }
  try {
    ConcluirInicio(config);
  } catch (...) {
    RegistrarFalha();
    throw;
  }
}

void TGerenteComunicacao::IniciarGerenciamentoComunicacao(const TConfigServidoresStomp& config) {
  RecolherEncerrados();
  AplicarGuarda();
  for (;;) {
    Relogio::time_point proxima;
    {
      std::lock_guard g(fTrava);
      proxima = FProximaCriacaoThread;
    }
    if (Relogio::now() >= proxima) break;
    std::this_thread::sleep_for(std::min<Relogio::duration>(334ms, proxima - Relogio::now()));
  }
  if (config.ClasseProcessarLeitura) {
    const auto limite = Relogio::now() + kEsperaLeitorAnterior;
    while (LeitorAnteriorEncerrando() && Relogio::now() < limite) std::this_thread::sleep_for(50ms);
  }
  Tentar(config);
}

void TGerenteComunicacao::ConcluirInicio(const TConfigServidoresStomp& config) {
  auto aoTerminar = [this](const void* t) { LimparThread(t); };
  bool precisaLeitor;
  {
    std::lock_guard g(fTrava);
    precisaLeitor = static_cast<bool>(config.ClasseProcessarLeitura) && (!Leitor || Leitor->EstaTerminada());
  }
  if (precisaLeitor) {
    fCanal->DefinirAplicacao(config.Aplicacao);
    CorrigirDiretorio(config.LogLeitor, config.Aplicacao);
    if (!fPool) fPool = std::make_shared<TPoolTratadores>();
    TAmbienteLeitor ambiente;
    ambiente.Registro = fCanal->Registro();
    ambiente.Pool = fPool;
    ambiente.Conclusao = fConclusao;
    ambiente.Canal = fCanal;
    ambiente.Login = config.Login;
    ambiente.Senha = config.Senha;
    ambiente.UsuariosConfiguracao = config.UsuariosConfiguracao;
    ambiente.AssinaturaDuravel = config.AssinaturaDuravel;
    ambiente.LimitePendente = config.TempoLimitePendente;
    ambiente.PrefetchDuravel = config.PrefetchDuravel;
    ambiente.PedirParada = fOpcoes.PedirParadaHandler;
    ambiente.Esquecer = fOpcoes.EsquecerHandler;
    auto novo = std::make_unique<TLeitorStomp>(config.ClasseProcessarLeitura, config.IdentificadorDestinatario,
                                               config.Aplicacao, config.Ip, config.Porta, config.TempoEspera,
                                               config.LogLeitor, aoTerminar, std::move(ambiente));
    ++fThreadsCriadas;
    std::lock_guard g(fTrava);
    if (Leitor) fLeitoresEncerrados.push_back(std::move(Leitor));
    Leitor = std::move(novo);
    fApenasEscrita = false;
  }
  bool precisaEscritor;
  {
    std::lock_guard g(fTrava);
    precisaEscritor = !Escritor || !Escritor->Conectado() || Escritor->Interrompido();
  }
  fCanal->Fila()->DefinirEnvioPersistente(config.EnvioPersistente);
  fCanal->Fila()->DefinirLoteTransacao(static_cast<size_t>(std::max(config.LoteTransacao, 0)),
                                       config.TempoLoteTransacao);
  if (precisaEscritor) {
    const std::string aplicacao = fCanal->AplicacaoAtual();
    CorrigirDiretorio(config.LogEscritor, aplicacao.empty() ? config.IdentificadorDestinatario : aplicacao);
    fCanal->DefinirLogEscritor(config.LogEscritor);
    auto novo =
        std::make_unique<TConexaoStomp>(config.IdentificadorDestinatario, config.Ip, config.Porta, config.LogEscritor,
                                        aoTerminar, false, fCanal->Fila(), config.Login, config.Senha);
    ++fThreadsCriadas;
    std::lock_guard g(fTrava);
    if (Escritor) {
      // It must let go of the queue before the new one can send from it.
      Escritor->ForcarTerminate();
      fEscritoresEncerrados.push_back(std::move(Escritor));
    }
    Escritor = std::move(novo);
  }
  std::lock_guard g(fTrava);
  fUltimoReinicioThreads = Relogio::now();
  FProximaCriacaoThread = Relogio::time_point{};
  fGuardaPendente = true;
}

void TGerenteComunicacao::IniciarGerenciamentoEscrita(const TConfigServidoresStomp& config) {
  bool antesOk;
  {
    std::lock_guard g(fTrava);
    antesOk = !Escritor || Escritor->Conectado();
  }
  TConfigServidoresStomp c = config;
  c.ClasseProcessarLeitura = nullptr;
  c.Aplicacao.clear();
  c.LogLeitor = nullptr;
  IniciarGerenciamentoComunicacao(c);
  std::lock_guard g(fTrava);
  if (antesOk && Escritor && Escritor->Conectado()) fApenasEscrita = !Leitor || Leitor->EstaTerminada();
}

void TGerenteComunicacao::TickVigia(const TConfigServidoresStomp& config, bool apenasEscrita) {
  if (GerenciamentoIniciado()) return;
  AplicarGuarda();
  {
    std::lock_guard g(fTrava);
    if (Relogio::now() < FProximaCriacaoThread) return;
  }
  TConfigServidoresStomp c = config;
  if (apenasEscrita) {
    c.ClasseProcessarLeitura = nullptr;
    c.Aplicacao.clear();
    c.LogLeitor = nullptr;
  }
  // The reader asked to stop still holds the subscription: the next tick, once it has let go.
  if (c.ClasseProcessarLeitura && LeitorAnteriorEncerrando()) return;
  try {
    Tentar(c);
    bool voltou;
    {
      std::lock_guard g(fTrava);
      if (apenasEscrita && Escritor && Escritor->Conectado()) fApenasEscrita = !Leitor || Leitor->EstaTerminada();
      voltou = std::exchange(fAusenciaRelatada, false);
    }
    if (voltou && config.LogEscritor)
      config.LogEscritor->AdicionarFmt("ActiveMQ [%s:%d] acessível de novo", true, stError, config.Ip, config.Porta);
  } catch (const EBrokerInacessivel& e) {
    // One line when the broker goes, not one per probe.
    bool relatar;
    {
      std::lock_guard g(fTrava);
      relatar = !std::exchange(fAusenciaRelatada, true);
    }
    if (relatar && config.LogEscritor)
      config.LogEscritor->AdicionarErroCritico(&e, "IniciarGerenciamentoComunicacao", true);
  } catch (const std::exception& e) {
    if (config.LogEscritor) config.LogEscritor->AdicionarErroCritico(&e, "IniciarGerenciamentoComunicacao", true);
  }
}

void TGerenteComunicacao::IniciarVigia(asio::io_context& io, const TConfigServidoresStomp& config,
                                       std::chrono::milliseconds periodo, bool apenasEscrita) {
  PararVigia();
  auto v = std::make_shared<TVigia>(io);
  v->gerente = this;
  v->config = config;
  v->apenasEscrita = apenasEscrita;
  v->periodo = periodo;
  {
    std::lock_guard g(fTrava);
    fVigia = v;
  }
  asio::post(io, [v] { TVigia::Tick(v); });
}

void TGerenteComunicacao::PararVigia() {
  std::shared_ptr<TVigia> v;
  {
    std::lock_guard g(fTrava);
    v.swap(fVigia);
  }
  if (!v) return;
  {
    std::lock_guard g(v->trava);  // waits for a tick in progress
    v->gerente = nullptr;
  }
  if (v->io.get_executor().running_in_this_thread()) {
    v->timer.cancel();
    return;
  }
  // The timer belongs to the loop's thread: cancelled there, and waited for briefly so that
  // it does not outlive a loop that is about to go.
  auto feito = std::make_shared<std::promise<void>>();
  auto fut = feito->get_future();
  asio::post(v->io, [v, feito] {
    v->timer.cancel();
    feito->set_value();
  });
  fut.wait_for(2s);
}

void TGerenteComunicacao::EnviarFilaAntesDeParar() {
  // What is queued now, not what the handlers still running keep adding: a busy program would
  // otherwise hold its stop for the whole limit.
  const auto& fila = fCanal->Fila();
  const uint64_t alvo = fila->ConfirmadasAteOUltimo();
  const auto limite = Relogio::now() + fOpcoes.EsperaEnvioParada;
  while (fila->Confirmadas() < alvo && Relogio::now() < limite) {
    {
      // A writer that has ended (a lost broker) sends nothing more, and none is made again.
      std::lock_guard g(fTrava);
      if (!Escritor || Escritor->Terminada() || Escritor->Interrompido()) return;
    }
    std::this_thread::sleep_for(10ms);
  }
}

void TGerenteComunicacao::Encerrar() {
  PararVigia();
  fCanal->Fila()->Fechar();  // no writer comes any more: later sends are refused, not kept
  // Stopping the writer at once would drop what it has not sent yet: the tunnel, for one, hands
  // its last unit messages to the queue during its stop and counts them as posted.
  EnviarFilaAntesDeParar();
  TerminarGerenciamentoComunicacao();
  std::unique_ptr<TLeitorStomp> leitor;
  std::unique_ptr<TConexaoStomp> escritor;
  std::vector<std::unique_ptr<TLeitorStomp>> leitores;
  std::vector<std::unique_ptr<TConexaoStomp>> escritores;
  {
    std::lock_guard g(fTrava);
    leitor = std::move(Leitor);
    escritor = std::move(Escritor);
    leitores.swap(fLeitoresEncerrados);
    escritores.swap(fEscritoresEncerrados);
  }
  // Joined outside the lock: their finishing routine takes it.
  leitor.reset();
  leitores.clear();
  escritor.reset();
  escritores.clear();
  fPool.reset();  // waits for the handlers still running
  {
    std::lock_guard g(fConclusao->Trava);
    fConclusao->Aberta = false;
  }
  auto nova = std::make_shared<TPortaConclusao>();
  nova->Io = fConclusao->Io;
  fConclusao = nova;
  fApenasEscrita = false;
}

void TGerenteComunicacao::AplicarAlteracaoGerenteComunicacao(const TConfigServidoresStomp& config, TLogLevel nivel) {
  std::lock_guard g(fTrava);
  if (Leitor) Leitor->AlterarConfiguracao(config, nivel);
  if (Escritor) Escritor->AlterarConfiguracao(config, nivel);
}

void TGerenteComunicacao::EnviarMensagemServidores(const std::string& destinatario, const std::string& destino,
                                                   const std::string& funcao, const std::string& corpo,
                                                   bool envioQueue) {
  fCanal->EnviarMensagemServidores(destinatario, destino, funcao, corpo, envioQueue);
}

std::string TGerenteComunicacao::InformacaoLeituraStomp() {
  std::lock_guard g(fTrava);
  if (!Leitor) return "Nenhuma Informação";
  const uint16_t ms = static_cast<uint16_t>(Leitor->TempoDiferencaLeituraPacote());
  return fmt::sprintf("[%.3d] %.2dh %2dm %.2ds %.3dms", Leitor->QtdePacotesLidos(), ms / 3600000, (ms / 60000) % 60,
                      (ms / 1000) % 60, ms % 1000);
}

std::chrono::steady_clock::time_point TGerenteComunicacao::ProximaTentativa() {
  std::lock_guard g(fTrava);
  return FProximaCriacaoThread;
}

int TGerenteComunicacao::FalhasSeguidas() {
  std::lock_guard g(fTrava);
  return fFalhasSeguidas;
}

size_t TGerenteComunicacao::HandlersAtivos() {
  std::lock_guard g(fTrava);
  return Leitor ? Leitor->HandlersAtivos() : 0;
}

// ---------------------------------------------------------------------------------------------

TGerenteComunicacao& GerenteComunicacao() {
  static TGerenteComunicacao instancia;
  return instancia;
}

void IniciarGerenciamentoComunicacao(const TConfigServidoresStomp& config) {
  GerenteComunicacao().IniciarGerenciamentoComunicacao(config);
}
void IniciarGerenciamentoEscrita(const TConfigServidoresStomp& config) {
  GerenteComunicacao().IniciarGerenciamentoEscrita(config);
}
bool GerenciamentoIniciado() { return GerenteComunicacao().GerenciamentoIniciado(); }
void TerminarGerenciamentoComunicacao() { GerenteComunicacao().TerminarGerenciamentoComunicacao(); }
void AplicarAlteracaoGerenteComunicacao(const TConfigServidoresStomp& config, TLogLevel nivel) {
  GerenteComunicacao().AplicarAlteracaoGerenteComunicacao(config, nivel);
}
void EnviarMensagemServidores(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                              const std::string& corpo, bool envioQueue) {
  GerenteComunicacao().EnviarMensagemServidores(destinatario, destino, funcao, corpo, envioQueue);
}
std::string InformacaoLeituraStomp() { return GerenteComunicacao().InformacaoLeituraStomp(); }
