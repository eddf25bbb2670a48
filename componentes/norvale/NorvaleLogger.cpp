#include "componentes/norvale/NorvaleLogger.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/pasta_programa.h"

#ifndef NORVALE_VERSAO
#define NORVALE_VERSAO "0.0.0"
#endif

namespace fs = std::filesystem;
using namespace plataforma;

namespace {

std::string CriarIdentador() {
  std::string s;
  for (int i = 0; i < 150; ++i) s += " |";
  return s;
}

// The build version with four numbers, as a file version reads.
std::string VersaoCompilada() {
  std::string v = NORVALE_VERSAO;
  for (auto n = std::count(v.begin(), v.end(), '.'); n < 3; ++n) v += ".0";
  return v;
}

std::mutex& TravaThreadPrincipal() {
  static std::mutex m;
  return m;
}
std::thread::id& ThreadPrincipalDefinida() {
  static std::thread::id id;
  return id;
}

size_t ContarCaracteres(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

const std::string ConstIdentador = CriarIdentador();
const std::string DivisorLog(40, '-');

const char* NomeLogLevel(TLogLevel nivel) {
  switch (nivel) {
    case stWarning: return "stWarning";
    case stError: return "stError";
    case stDebug: return "stDebug";
  }
  return "stDebug";
}

void DefinirThreadPrincipal(std::thread::id id) {
  std::lock_guard g(TravaThreadPrincipal());
  ThreadPrincipalDefinida() = id;
}

bool EhThreadPrincipal() {
  {
    std::lock_guard g(TravaThreadPrincipal());
    if (ThreadPrincipalDefinida() != std::thread::id{}) return ThreadPrincipalDefinida() == std::this_thread::get_id();
  }
  // The initial thread of a Linux process has the process's id as its thread id.
  return ::gettid() == ::getpid();
}

TNorvaleLogger::TNorvaleLogger() : FDiretorio("Logs"), FPrefixo("log_") {}

TNorvaleLogger::~TNorvaleLogger() {
  fDestruindo = true;
  std::lock_guard g(Sincronizador);
  FecharArquivo();
}

std::string TNorvaleLogger::LerInformacaoVersao(const fs::path& arquivo) {
  std::error_code ec;
  const fs::path exe = config::ArquivoExecutavel();
  if (exe.empty() || !fs::equivalent(arquivo, exe, ec) || ec) return {};
  return VersaoCompilada();
}

std::vector<TNorvaleLogger::TProcedimentoAberto>& TNorvaleLogger::ListaProcs() {
  thread_local std::vector<TProcedimentoAberto> lista;
  return lista;
}

std::string TNorvaleLogger::Caminho() const {
  std::lock_guard g(Sincronizador);
  return FCaminho;
}
std::string TNorvaleLogger::Prefixo() const {
  std::lock_guard g(Sincronizador);
  return FPrefixo;
}
void TNorvaleLogger::SetPrefixo(std::string_view v) {
  std::lock_guard g(Sincronizador);
  FPrefixo = v;
}
std::string TNorvaleLogger::Diretorio() const {
  std::lock_guard g(Sincronizador);
  return FDiretorio;
}

void TNorvaleLogger::SetDiretorio(std::string_view v) {
  if (v.empty()) return;
  std::string dir(v);
  if (dir.back() != BarraDir && dir.back() != '/') dir += BarraDir;
  // The folder is always below the program's folder: separators in either form, leading ones
  // dropped.
  std::string relativo = dir;
  std::replace(relativo.begin(), relativo.end(), '\\', '/');
  relativo.erase(0, relativo.find_first_not_of('/'));
  fs::path caminho = (config::PastaPrograma() / relativo).lexically_normal();
  std::string texto = caminho.string();
  if (texto.empty() || texto.back() != '/') texto += '/';
  std::error_code ec;
  fs::create_directories(caminho, ec);
  std::lock_guard g(Sincronizador);
  FDiretorio = std::move(dir);
  FCaminho = std::move(texto);
}

std::string TNorvaleLogger::EndentadorAtual() const {
  return ConstIdentador.substr(0, std::min<size_t>(FEndentador, ConstIdentador.size()));
}

std::string TNorvaleLogger::CalcularNomeArquivo() const {
  std::lock_guard g(Sincronizador);
  return FCaminho + FPrefixo + CarimboDia(Agora()) + ".log";
}

// stWarning, stError, stDebug are not ordered by severity, hence the table.
bool TNorvaleLogger::NivelPassa(TLogLevel nivel) const {
  switch (FLogLevel.load()) {
    case stError: return nivel == stError;
    case stWarning: return nivel != stDebug;
    case stDebug: return true;
  }
  return true;
}

void TNorvaleLogger::FecharArquivo() {
  if (HandleArquivo >= 0) ::close(HandleArquivo);
  HandleArquivo = -1;
  NomeArquivo.clear();
  ArquivoAberto = false;
}

void TNorvaleLogger::VerificarArquivoAberto() {
  const std::string nome = CalcularNomeArquivo();
  if (nome == NomeArquivo) return;
  FecharArquivo();
  VerificarMaximoDias();
  Linhas = 0;
  // O_APPEND: other processes and readers may hold the file too; every write lands at the end.
  HandleArquivo = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  NomeArquivo = nome;
  ArquivoAberto = HandleArquivo >= 0;
}

void TNorvaleLogger::VerificarMaximoDias() {
  const fs::path pasta = FCaminho.empty() ? fs::path(".") : fs::path(FCaminho);
  const TDateTime hoje = std::floor(Agora());
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    try {
      const std::string nome = it->path().filename().string();
      if (nome.size() < FPrefixo.size() + 6 || nome.compare(0, FPrefixo.size(), FPrefixo) != 0) continue;
      const std::string_view data = std::string_view(nome).substr(FPrefixo.size(), 6);
      if (!std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      const int aa = std::stoi(std::string(data.substr(0, 2)));
      const int mm = std::stoi(std::string(data.substr(2, 2)));
      const int dd = std::stoi(std::string(data.substr(4, 2)));
      if (!DataValida(2000 + aa, mm, dd)) continue;
      if (hoje - CodificarData(2000 + aa, mm, dd) > FMaximoDias) {
        std::error_code ecApagar;
        fs::remove(it->path(), ecApagar);
      }
    } catch (...) {
      // One bad file never stops the cleaning.
    }
  }
}

void TNorvaleLogger::VerificarPrimeiraAdicao() {
  if (!PrimeiraAdicao) return;
  PrimeiraAdicao = false;
  std::string banner = " Início do log (" + LerInformacaoVersao(config::ArquivoExecutavel()) + ") ";
  const int n = static_cast<int>(std::ceil((40.0 - static_cast<double>(ContarCaracteres(banner))) / 2.0));
  if (n > 0) banner = std::string(n, '-') + banner + std::string(n, '-');
  Adicionar(DivisorLog, false, {}, stError);
  Adicionar(banner, false, {}, stError);
  Adicionar(DivisorLog, false, {}, stError);
}

void TNorvaleLogger::Adicionar(std::string_view texto, bool mostrarTela, std::string_view textoArquivo,
                               TLogLevel nivel) {
  std::unique_lock<std::recursive_mutex> trava(Sincronizador, std::defer_lock);
  if (FMultiThread) trava.lock();
  VerificarPrimeiraAdicao();
  if (!NivelPassa(nivel)) return;
  if (Linhas % 100 == 0) FecharArquivo();
  VerificarArquivoAberto();

  const TDateTime agora = Agora();
  std::string linha;
  linha.reserve(32 + FEndentador + std::max(texto.size(), textoArquivo.size()));
  if (FMostrarDataHora) {
    linha += FormatarDataHora(FormatoDTLog, agora);
    linha += " : ";
  }
  linha += EndentadorAtual();
  linha += textoArquivo.empty() ? texto : textoArquivo;
  linha += CRLF;
  const std::string bytes = Utf8ParaCp1252(linha);
  if (HandleArquivo >= 0) {
    size_t feito = 0;
    while (feito < bytes.size()) {
      const ssize_t n = ::write(HandleArquivo, bytes.data() + feito, bytes.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      feito += static_cast<size_t>(n);
    }
  }
  ++Linhas;

  std::vector<std::string>* tela = FStringsTela;
  if (mostrarTela && tela && !fDestruindo && EhThreadPrincipal()) {
    if (tela->size() > static_cast<size_t>(std::max<int32_t>(FMaxLinhasTela, 0))) tela->clear();
    if (FMostrarDataHora)
      tela->push_back(FormatarDataHora("hh:nn:ss", agora) + " : " + std::string(texto));
    else
      tela->emplace_back(texto);
  }
}

void TNorvaleLogger::AdicionarErroCritico(const std::exception* erro, const std::string& procedimento,
                                          bool mostrarTela) {
  std::string arquivo = "Erro em (" + procedimento + ")";
  if (erro)
    arquivo += std::string(" = (") + NomeClasseExcecao(*erro) + ") : " + Substituir(erro->what(), "\r\n", " ");
  else
    arquivo += " = (nil)";
  std::string tela = "ERRO CRÍTICO!";
  if (!Aparar(procedimento).empty()) tela += fmt::format(" [{}]", procedimento);
  Adicionar(tela, mostrarTela, arquivo, stError);
}

void TNorvaleLogger::AdicionarErroCritico(const std::exception* erro, bool mostrarTela,
                                          bool usarProcedimentoAnterior) {
  std::unique_lock<std::recursive_mutex> trava(Sincronizador, std::defer_lock);
  if (FMultiThread) trava.lock();
  const auto& lista = ListaProcs();
  std::string nome = "desconhecido";
  if (!lista.empty())
    nome = (usarProcedimentoAnterior && lista.size() >= 2) ? lista[lista.size() - 2].nome : lista.back().nome;
  AdicionarErroCritico(erro, nome, mostrarTela);
}

void TNorvaleLogger::InicioProcedimento(std::string_view nome, bool mostrarTela, bool escreverEntrada,
                                        TLogLevel nivel) {
  if (fDestruindo) return;
  std::unique_lock<std::recursive_mutex> trava(Sincronizador, std::defer_lock);
  if (FMultiThread) trava.lock();
  if (escreverEntrada) Adicionar("-> " + std::string(nome), mostrarTela, {}, nivel);
  ListaProcs().push_back({std::string(nome), escreverEntrada});
  if (escreverEntrada) FEndentador += 2;
}

void TNorvaleLogger::TerminoProcedimento(bool mostrarTela, TLogLevel nivel) {
  if (fDestruindo) return;
  std::unique_lock<std::recursive_mutex> trava(Sincronizador, std::defer_lock);
  if (FMultiThread) trava.lock();
  auto& lista = ListaProcs();
  if (lista.empty()) {
    Adicionar("<- ", mostrarTela, {}, nivel);
    return;
  }
  TProcedimentoAberto proc = std::move(lista.back());
  lista.pop_back();
  if (!proc.escrito) return;
  // Never below zero: another thread (or SetEndentador) may have lowered the shared width.
  const uint32_t atual = FEndentador;
  FEndentador = atual >= 2 ? atual - 2 : 0;
  Adicionar("<- " + proc.nome, mostrarTela, {}, nivel);
}

void TNorvaleLogger::AdicionarDivisor(bool mostrarTela) { Adicionar(DivisorLog, mostrarTela, {}, stError); }
