/*
 * Controls the services listed in an INI table and finds processes by name. TServiceManager looks
 * a service up, rereading the table when its file changed, and keeps a copy of the entry as the
 * one open service on which status, start and stop act. TGerenciadorServicos drives that manager
 * in the order open, query, act, close, and adds the pauses and retries. Its waits go through
 * Dormir, so a stop request cuts them short. Since the manager has a single open slot, opening
 * another service replaces the one before.
 */
#include "componentes/Utils/ServiceManager.h"

#include <cctype>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/arquivos.h"
#include "plataforma/servico/servico.h"

namespace supervisao {
namespace fs = std::filesystem;

namespace {

std::string Maiusculas(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for the negative values that accented
  // bytes have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string SemExe(std::string s) {
  s = Maiusculas(std::move(s));
  // The size test leaves a bare ".EXE" whole, so stripping never yields an empty name from it.
  // "PortaAVL.exe" becomes "PORTAAVL".
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".EXE") == 0) s.resize(s.size() - 4);
  return s;
}

}  // namespace

fs::path CaminhoTabelaServicosPadrao() { return plataforma::config::PastaPrograma() / "Servicos.dat"; }

bool TServiceManager::Connect(const std::string& maquina, const std::string& bancoDados, unsigned) {
  // The old connection is dropped before the machine name is checked, so a refused Connect leaves
  // nothing connected, listed or open.
  fConectado = false;
  fServicos.clear();
  fAberto.reset();
  if (!maquina.empty() && maquina != "." && Maiusculas(maquina) != "LOCALHOST") return false;
  // Made absolute once, so a later change of working directory cannot point the reloads at another
  // file.
  fTabela = bancoDados.empty() ? CaminhoTabelaServicosPadrao() : fs::absolute(fs::path(bancoDados));
  fModificacao = {};
  fTamanho = 0;
  fConectado = Recarregar();
  return fConectado;
}

bool TServiceManager::Recarregar() {
  std::error_code ec;
  const auto st = fs::status(fTabela, ec);
  if (ec || !fs::exists(st)) {
    fServicos.clear();
    fModificacao = {};
    fTamanho = 0;
    // A missing file is a valid empty table and answers true; any other error, such as a denied
    // folder, answers false. The list is emptied either way.
    return !ec || ec == std::errc::no_such_file_or_directory;
  }
  const auto modificacao = fs::last_write_time(fTabela, ec);
  const auto tamanho = fs::file_size(fTabela, ec);
  // Same time and size means the parsed list still holds. An empty list is parsed again on each
  // call. Both values were taken before the parse, so a table rewritten during it shows up as
  // changed at the next call, provided its time or size differs.
  if (!ec && modificacao == fModificacao && tamanho == fTamanho && !fServicos.empty()) return true;
  try {
    plataforma::config::ArquivoIni ini(fTabela);
    // Filled apart and moved into fServicos only once complete. If the parse throws, the last good
    // list stays together with its old time and size, and the next call tries again.
    std::map<std::string, TServicoInstalado> servicos;
    for (const auto& secao : ini.Secoes()) {
      if (secao.empty()) continue;
      TServicoInstalado s;
      s.Nome = secao;
      s.Executavel = fs::path(ini.LerTexto(secao, "Executavel"));
      s.PastaConfig = fs::path(ini.LerTexto(secao, "PastaConfig"));
      // Only absolute paths: a relative one would depend on the caller's working directory.
      if (!s.Executavel.is_absolute() || !s.PastaConfig.is_absolute()) continue;
      if (!plataforma::servico::detalhe::NomeProgramaValido(s.Programa())) continue;
      // Sections whose names differ only in case share one key, and the later one read replaces
      // the earlier.
      servicos[Maiusculas(secao)] = std::move(s);
    }
    fServicos = std::move(servicos);
    fModificacao = modificacao;
    fTamanho = tamanho;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<TServicoInstalado> TServiceManager::Servico(const std::string& nome) {
  if (!fConectado) return std::nullopt;
  // The result is not checked: after a failed parse the lookup goes on with the last good list.
  // The entry is returned as a copy, so it survives a later reload.
  Recarregar();
  auto it = fServicos.find(Maiusculas(nome));
  if (it == fServicos.end()) return std::nullopt;
  return it->second;
}

bool TServiceManager::OpenServiceConnection(const std::string& nome) {
  // A failed lookup also clears what was open before, so later calls cannot act on the previous
  // service.
  fAberto = Servico(nome);
  return fAberto.has_value();
}

bool TServiceManager::CloseServiceConnection() {
  const bool havia = fAberto.has_value();
  fAberto.reset();
  return havia;
}

int TServiceManager::GetStatus() {
  if (!fAberto) return 0;
  return plataforma::servico::ServiceGetStatus(fAberto->Programa(), fAberto->PastaConfig);
}

bool TServiceManager::StartService() {
  if (!fAberto) return false;
  try {
    const int r = plataforma::servico::IniciarServico(fAberto->Executavel, fAberto->PastaConfig);
    // An instance that already runs counts as success, which lets callers repeat a start.
    return r == plataforma::servico::SaidaOk || r == plataforma::servico::SaidaJaEmExecucao;
  } catch (const std::exception&) {
    return false;
  }
}

bool TServiceManager::StopService() {
  if (!fAberto) return false;
  namespace d = plataforma::servico::detalhe;
  const auto arquivos = d::ArquivosDe(fAberto->Programa(), fAberto->PastaConfig);
  const auto c = d::Consultar(arquivos);
  // A pid of 0 must never reach kill, which would then signal the caller's whole process group.
  if (c.situacao != d::Situacao::EmExecucao || c.pid == 0) return false;
  // The pid is also checked against the instance's lock file, because the system can reuse the
  // number of an ended process for an unrelated one.
  if (!plataforma::servico::detalhe::ProcessoTemTrava(c.pid, arquivos.trava)) return false;
  return ::kill(c.pid, SIGTERM) == 0;
}

bool ProcessoExecutando(const std::string& executavel) {
  const std::string procurado = SemExe(executavel);
  if (procurado.empty()) return false;
  std::error_code ec;
  // Walks the numeric entries of /proc. A process that ends meanwhile just fails to read and is
  // passed over; an error in the walk itself ends the search with false.
  for (fs::directory_iterator it("/proc", ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    if (nome.empty() || !std::isdigit(static_cast<unsigned char>(nome[0]))) continue;
    std::ifstream f(it->path() / "cmdline", std::ios::binary);
    std::string argv0;
    // The arguments in cmdline are separated by NUL bytes, so reading up to the first one gives
    // argv[0].
    std::getline(f, argv0, '\0');
    if (!argv0.empty()) {
      if (SemExe(fs::path(argv0).filename().string()) == procurado || SemExe(argv0) == procurado) return true;
    }
    // The link gives the real program file even when argv[0] was changed. It has its own error
    // code, so an unreadable link does not end the walk.
    std::error_code ecLink;
    const fs::path exe = fs::read_symlink(it->path() / "exe", ecLink);
    if (!ecLink && SemExe(exe.filename().string()) == procurado) return true;
  }
  return false;
}

bool Dormir(std::stop_token parada, std::chrono::milliseconds tempo) {
  if (parada.stop_requested()) return false;
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock trava(m);
  // Nobody notifies cv and the predicate stays false, so spurious wake-ups go back to waiting;
  // only the timeout or the stop token ends it.
  cv.wait_for(trava, parada, tempo, [] { return false; });
  return !parada.stop_requested();
}

TGerenciadorServicos::TGerenciadorServicos(TServiceManager& gerenciador, std::stop_token parada)
    : TGerenciadorServicos(gerenciador, std::move(parada), TTempos{}) {}

TGerenciadorServicos::TGerenciadorServicos(TServiceManager& gerenciador, std::stop_token parada, TTempos tempos)
    : fGerenciador(gerenciador), fParada(std::move(parada)), fTempos(tempos) {}

void TGerenciadorServicos::DefinirEstadoServico(const std::string& servico, bool ligado) {
  try {
    if (!fGerenciador.OpenServiceConnection(servico)) return;
    // State 0 (unreadable) matches neither branch, so nothing is started or stopped on a guess.
    const int estado = fGerenciador.GetStatus();
    if (ligado && estado == 1)
      fGerenciador.StartService();
    else if (!ligado && estado == 4)
      fGerenciador.StopService();
    fGerenciador.CloseServiceConnection();
  } catch (const std::exception&) {
    fGerenciador.CloseServiceConnection();
    if (fLogExecucao) fLogExecucao->Adicionar("Erro no Serviço " + servico, false, {}, stDebug);
  }
}

// Acts only on a start that finds state 1 or a stop that finds state 4; otherwise the answer is
// false.
bool TGerenciadorServicos::TratarServicoRestart(const std::string& servico, const std::string& executavel, bool iniciar,
                                                TNorvaleLogger* log) {
  bool resultado = false;
  try {
    if (fGerenciador.OpenServiceConnection(servico)) {
      if (log) {
        log->InicioProcedimentoFmt("GerenciadorServicos.OpenServiceConnection(%s)", false, stDebug, servico);
        log->AdicionarFmt("Opened ServiceConnection(%s)", false, stDebug, servico);
      }
      const int estado = fGerenciador.GetStatus();
      if (iniciar && estado == 1) {
        // A stop request during the pause cancels the start.
        if (Dormir(fParada, fTempos.PausaInicio)) {
          if (log) log->Adicionar("Iniciando Serviço", false, {}, stDebug);
          fGerenciador.StartService();
          resultado = true;
        }
      } else if (!iniciar && estado == 4) {
        if (log) log->Adicionar("Parando Serviço", false, {}, stDebug);
        fGerenciador.StopService();
        // Provisional: the loop below takes it back when the wait is interrupted or runs out.
        resultado = true;
        // The wait is for the instance on this service's folder (its lock), not for any process
        // that bears the executable's name: other rows' names differ from their programs', and
        // other copies of a program may run on other folders.
        for (int i = 0; fGerenciador.GetStatus() == 4; ++i) {
          if (log) log->AdicionarFmt("Aguardando processo finalizar - i = %.2d", false, stDebug, i);
          if (!Dormir(fParada, fTempos.PassoEspera)) {
            resultado = false;
            break;
          }
          // Checked after the sleep: with the default times the loop gives up at i = 600, after
          // 601 sleeps of 200 ms, about 120 s.
          if (i >= fTempos.MaximoPassos) {
            if (log)
              log->AdicionarFmt("Processo não finalizado, saindo do loop - i = %.2d", false, stDebug,
                                fTempos.MaximoPassos);
            resultado = false;
            break;
          }
        }
      }
      if (log) log->TerminoProcedimento(false);
    }
  } catch (const std::exception& e) {
    if (log) log->AdicionarErroCritico(&e, "TratarServicoRestart", false);
    resultado = false;
  }
  // Reached after an exception too, so the manager's slot is left free on every path.
  fGerenciador.CloseServiceConnection();
  return resultado;
}

void TGerenciadorServicos::DesabilitarServico(const std::string& servico, const std::string& executavel,
                                              TNorvaleLogger* log, const std::string& prefixo) {
  if (log) log->AdicionarFmt(prefixo + "Desabilitando Serviço -> %s", false, stDebug, executavel);
  // Each attempt may wait its full time, so five can take about ten minutes with the default
  // times. The stop token is looked at before each one, and the logged numbers run from 0 to 4.
  for (int n = 0; n < 5 && !fParada.stop_requested(); ++n) {
    if (TratarServicoRestart(servico, executavel, false, log)) {
      if (log)
        log->AdicionarFmt(prefixo + "Serviço -> %s - Parado com sucesso na tentativa número %.2d", false, stDebug,
                          executavel, n);
      return;
    }
    if (log)
      log->AdicionarFmt(prefixo + "Não parou o Serviço -> %s - na tentativa número %.2d", false, stDebug, executavel,
                        n);
  }
}

void TGerenciadorServicos::HabilitarServico(const std::string& servico, const std::string& executavel,
                                            TNorvaleLogger* log, const std::string& prefixo) {
  if (log) log->AdicionarFmt(prefixo + "Habilitando Serviço -> %s", false, stDebug, executavel);
  // One attempt only, with its result dropped: the caller learns of a failed start from the
  // service's state, not from here.
  TratarServicoRestart(servico, executavel, true, log);
}

}  // namespace supervisao
