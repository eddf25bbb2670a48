/*
 * Turns settings text into values and values into display text, and prepares loggers, window
 * positions and broker settings for the server programs. Unreadable version pieces, log levels and
 * ratio parts fall back to a default, while a zero divisor raises. Aguarde and PosicionarTela
 * share one helper that serves pending window messages after their own work.
 */
#include "componentes/Utils/FuncoesComuns.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/mensagens_pendentes.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/pasta_programa.h"

using namespace plataforma;

namespace {

// Worker threads may call Aguarde too; the check keeps the window handler from running off the
// main thread.
void TratarMensagensPendentes() {
  if (EhThreadPrincipal()) ServirMensagensPendentes();
}

}  // namespace

void Aguarde(uint16_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  TratarMensagensPendentes();
}

std::string BooleanToStr(bool valor) { return valor ? "T" : "F"; }

bool AmbienteDesenvolvimentoAtivo() {
  const char* v = std::getenv("NORVALE_DESENVOLVIMENTO");
  return v && std::string_view(v) == "1";
}

std::string FormatarBuildInfo(std::string_view versao) {
  std::vector<std::string> partes = Dividir(versao, '.');
  partes.resize(4);
  long long n[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (!LerInteiro(partes[i], n[i])) n[i] = 0;
  std::string r = fmt::format("[ActiveMQ] {}.{}.{}", n[0], n[1], n[2]);
  if (n[3] != 0) r += fmt::format(".{}", n[3]);
  return r;
}

std::string GetBuildInfo() {
  return FormatarBuildInfo(TNorvaleLogger::LerInformacaoVersao(config::ArquivoExecutavel()));
}

void PosicionarTela(ITelaPosicionavel& tela, int topo, int esquerda) {
  // Only the pair -1, -1 leaves the window alone. A single -1 counts as a position: topo -1 with
  // esquerda 200 gives top 0, left 200.
  if (topo == -1 && esquerda == -1) return;
  tela.DefinirTopo(topo > 0 ? topo : 0);
  tela.DefinirEsquerda(esquerda > 0 ? esquerda : 0);
  TratarMensagensPendentes();
}

bool StringsIguais(std::string_view a, std::string_view b) { return IgualSemCaixa(a, b); }

TLogLevel LeitorNivelLog(std::string_view texto) {
  if (IgualAsciiSemCaixa(texto, "stError")) return stError;
  if (IgualAsciiSemCaixa(texto, "stWarning")) return stWarning;
  return stDebug;
}

std::string getCaminhoConfigServers() { return (config::PastaPrograma() / "ConfigNorvaleServers.dat").string(); }

std::string DateTimeToStrSec(TDateTime dataHora) { return FormatarDataHora("dd/mm/yyyy hh:nn:ss", dataHora); }

std::unique_ptr<TNorvaleLogger> CriarLogger(std::string_view pasta, std::string_view prefixo, std::string& passo) {
  const std::string inicial = passo;
  // Set before each step, so that when one throws the caller finds in passo which one was under
  // way.
  passo = inicial + "Criar Objeto";
  auto logger = std::make_unique<TNorvaleLogger>();

  passo = inicial + "Ajustar Diretorio";
  std::string dir(pasta);
  std::replace(dir.begin(), dir.end(), '/', '\\');  // callers on Linux may write either separator
  if (dir.empty() || (dir[0] != '\\' && dir[0] != '.')) dir = "\\" + dir;

  // "AVL" has become "\AVL" and ends as ".\Logs\AVL"; "/Logs/AVL" ends there too, and a folder
  // already holding ".\Logs" stays as it is.
  passo = inicial + "Ajustar Logs";
  if (ComecaCom(dir, "\\Logs"))
    dir = "." + dir;
  else if (dir.find(".\\Logs") == std::string::npos)
    dir = ".\\Logs" + dir;

  passo = inicial + "SetarComponente Diretorio";
  logger->SetDiretorio(dir);
  passo = inicial + "SetarComponente Prefixo";
  logger->SetPrefixo(prefixo);
  passo = inicial + "SetarComponente LogLevel";
  logger->SetLogLevel(stDebug);
  passo = inicial + "SetarComponente MultiThread";
  logger->SetMultiThread(true);
  return logger;
}

std::string CompletarComPontos(std::string_view texto) {
  size_t caracteres = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "Ação" has 6 bytes but 4
  // characters, so it gets 21 dots.
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++caracteres;
  std::string r(texto);
  if (caracteres < 25) r.append(25 - caracteres, '.');
  return r;
}

std::vector<std::string> ListaUsuariosBroker(std::string_view texto) {
  std::vector<std::string> r;
  for (auto& u : Dividir(texto, ','))
    if (auto t = Aparar(u); !t.empty()) r.push_back(std::move(t));
  return r;
}

double RazaoTexto(std::string_view texto) {
  if (Aparar(texto) == "01:01") return 1;
  const size_t p = texto.find(':');
  long long a = 1, b = 1;
  if (p == std::string_view::npos) return 1;  // no ":" : neither part is there
  if (!LerInteiro(texto.substr(0, p), a)) a = 1;
  if (!LerInteiro(texto.substr(p + 1, 9), b)) b = 1;
  // Floating-point division would quietly give infinity here, so the error is raised by hand.
  // "3:4" passes and gives 0.75.
  if (b == 0) throw EZeroDivide("Floating point division by zero");
  return static_cast<double>(a) / static_cast<double>(b);
}

bool AtualizarConexaoStomp(TConfigServidoresStomp& atual, const TConfigServidoresStomp& nova) {
  if (nova.IdentificadorDestinatario == atual.IdentificadorDestinatario && nova.Ip == atual.Ip &&
      nova.Porta == atual.Porta && nova.TempoEspera == atual.TempoEspera)
    return false;
  // Only the four compared fields are copied; login, loggers and the other settings in atual keep
  // their values.
  atual.IdentificadorDestinatario = nova.IdentificadorDestinatario;
  atual.Ip = nova.Ip;
  atual.Porta = nova.Porta;
  atual.TempoEspera = nova.TempoEspera;
  return true;
}
