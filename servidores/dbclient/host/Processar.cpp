#include "servidores/dbclient/host/Processar.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace {
std::string SemQuebras(std::string t) {
  std::string r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      r += ' ';
      ++i;
    } else {
      r += t[i];
    }
  }
  return r;
}

bool TextoBooleano(const std::string& t, bool& v) {
  std::string m = t;
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
  if (m == "true" || m == "-1" || m == "1") {
    v = true;
    return true;
  }
  if (m == "false" || m == "0") {
    v = false;
    return true;
  }
  return false;
}
}  // namespace

TProcessar::TProcessar(TdmPrincipal& dm, bool comEventos) : fDM(dm), fComEventos(comEventos) {}

TProcessar::~TProcessar() { Parar(); }

void TProcessar::Iniciar() {
  Inicializar();
  fThread = std::jthread([this](std::stop_token st) { Execute(st); });
}

void TProcessar::Acordar() {
  {
    std::lock_guard g(fTravaSinal);
    fSinalizado = true;
  }
  fSinal.notify_one();
}

void TProcessar::Finalizar() {
  fThread.request_stop();
  Acordar();
}

void TProcessar::Parar() {
  Finalizar();
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

std::string TProcessar::UltimoErro() const {
  std::lock_guard g(fTravaErro);
  return fUltimoErro;
}

void TProcessar::RegistrarErro(const std::string& texto) {
  std::lock_guard g(fTravaErro);
  fUltimoErro = texto;
  fDM.Log().Adicionar(texto, true, {}, stDebug);
}

void TProcessar::Execute(std::stop_token parar) {
  // The list time-out the host shows, in milliseconds.
  fTimeOutLista = fDM.Configuracoes().TimeOutListaComandoSeg * 1000;
  while (!parar.stop_requested()) {
    {
      std::unique_lock l(fTravaSinal);
      fSinal.wait_for(l, parar, std::chrono::milliseconds(500), [this] { return fSinalizado; });
      fSinalizado = false;
    }
    if (parar.stop_requested()) break;
    std::string passo;
    try {
      passo = "AtualizarListaSessao";
      AtualizarListaSessao();
      passo = "ProcessarTimeOut";
      ProcessarTimeOut();
      passo = "Processar";
      Processar();
    } catch (const std::exception& e) {
      RegistrarErro(fmt::format("Erro em ({}.Execute » {}) = ({}) : {}", NomeClasse(), passo, NomeClasseExcecao(e),
                                SemQuebras(e.what())));
      Acordar();
    }
    ++fPassagens;
  }
  fTerminado = true;
}

void TProcessar::AtualizarListaSessao() {
  std::string passo = "Limpar lista";
  try {
    fListaSessao.clear();
    passo = "Ler sessões";
    for (const auto& s : fDM.ListaSessoes()) fListaSessao.push_back(s->Id());
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "getListaSessao. " + passo, false);
  }
}

std::shared_ptr<remoto::Sessao> TProcessar::RetornarSessao(size_t indice) {
  if (indice >= fListaSessao.size()) return nullptr;
  return fDM.ProcurarSessao(fListaSessao[indice]);
}

bool TProcessar::SessaoValida(const remoto::Sessao* sessao) {
  std::string passo = "Validar Sessão";
  auto recusar = [&](const char* p) {
    fDM.Log().Adicionar(fmt::format("{}.SessaoValida.{}", NomeClasse(), p), false, {}, stWarning);
    return false;
  };
  try {
    if (!sessao) return recusar("Validar Sessão");
    passo = "Validar Sessao[LOGIN]";
    const auto login = sessao->Valor("LOGIN");
    if (login.SemValor()) return recusar("Sessao[LOGIN] = Nulo");
    // A session made for a login that did not succeed is no client of the events either.
    if (!fDM.ValidarSessao(sessao)) return recusar("Sessão Inválida");
    passo = "Validar Sessao[EventoRastreamento]";
    const auto ev = sessao->Valor("EventoRastreamento");
    if (ev.SemValor()) return recusar("Sessao[EventoRastreamento] = Nulo");
    passo = "Ler Sessao.[EventoRastreamento]";
    bool v = false;
    if (ev.tipo() == contrato::Variant::Tipo::Booleano)
      v = ev.Booleano();
    else if (!TextoBooleano(ev.Texto(), v))
      v = false;
    if (!v) return recusar("Sessão Inválida");
    return true;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("{}.SessaoValida.{}", NomeClasse(), passo), false);
    return false;
  }
}

std::string TProcessar::LerSessao(const remoto::Sessao* sessao, const std::string& nome) {
  if (!SessaoValida(sessao)) return {};
  const auto v = sessao->Valor(nome);
  return v.SemValor() ? std::string() : v.Texto();
}

int TProcessar::LerSessaoInteiro(const remoto::Sessao* sessao, const std::string& nome, int padrao) {
  const std::string t = LerSessao(sessao, nome);
  if (t.empty()) return padrao;
  try {
    size_t fim = 0;
    const long long v = std::stoll(t, &fim);
    if (fim != t.size()) return padrao;
    return static_cast<int>(v);
  } catch (...) {  // not a number, or out of range: the caller's default stands
    return padrao;
  }
}

bool TProcessar::LerSessaoBooleano(const remoto::Sessao* sessao, const std::string& nome, bool padrao) {
  bool v = padrao;
  return TextoBooleano(LerSessao(sessao, nome), v) ? v : padrao;
}

std::optional<ServidorDataBase_Intf::TEventosRastreamento_Writer> TProcessar::PrepararEventos(
    const remoto::Sessao& sessao) {
  if (!fComEventos) return std::nullopt;
  auto* repositorio = fDM.EventosClient();
  if (!repositorio) return std::nullopt;
  std::optional<ServidorDataBase_Intf::TEventosRastreamento_Writer> w(std::in_place, *repositorio);
  w->ExcludeSender = false;
  w->ExcludeSessionList = false;
  w->SessionList = {sessao.Id()};
  return w;
}

}  // namespace dbclient
