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

// FormatoDTLog ("dd/mm/yy hh:nn:ss.zzz") written by hand: it is on every line.
void AcrescentarCarimbo(std::string& s, TDateTime agora) {
  const PartesDataHora p = Decodificar(agora);
  char b[21];
  auto dois = [&](int pos, int v) {
    b[pos] = static_cast<char>('0' + v / 10 % 10);
    b[pos + 1] = static_cast<char>('0' + v % 10);
  };
  dois(0, p.dia);
  b[2] = '/';
  dois(3, p.mes);
  b[5] = '/';
  dois(6, p.ano % 100);
  b[8] = ' ';
  dois(9, p.hora);
  b[11] = ':';
  dois(12, p.minuto);
  b[14] = ':';
  dois(15, p.segundo);
  b[17] = '.';
  b[18] = static_cast<char>('0' + p.milissegundo / 100 % 10);
  dois(19, p.milissegundo % 100);
  s.append(b, sizeof b);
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
  fNomeCalculado.clear();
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
  fNomeCalculado.clear();
}

std::string TNorvaleLogger::EndentadorAtual() const {
  return ConstIdentador.substr(0, std::min<size_t>(FEndentador, ConstIdentador.size()));
}

std::string TNorvaleLogger::CalcularNomeArquivo() const {
  std::lock_guard g(Sincronizador);
  return FCaminho + FPrefixo + CarimboDia(Agora()) + ".log";
}

// The day's name, rebuilt only when the day, the folder or the prefix changed.
const std::string& TNorvaleLogger::NomeArquivoDoDia(TDateTime agora) {
  const auto dia = static_cast<int64_t>(std::floor(agora));
  if (dia != fDiaNomeCalculado || fNomeCalculado.empty()) {
    fNomeCalculado = FCaminho + FPrefixo + CarimboDia(agora) + ".log";
    fDiaNomeCalculado = dia;
  }
  return fNomeCalculado;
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

void TNorvaleLogger::LiberarArquivo() {
  std::lock_guard g(Sincronizador);
  FecharArquivo();
}

void TNorvaleLogger::FecharArquivo() {
  if (HandleArquivo >= 0) ::close(HandleArquivo);
  HandleArquivo = -1;
  NomeArquivo.clear();
  ArquivoAberto = false;
}

void TNorvaleLogger::VerificarArquivoAberto(TDateTime agora) {
  const std::string& nome = NomeArquivoDoDia(agora);
  if (nome == NomeArquivo) return;
  FecharArquivo();
  const bool limitePendente = fLimpezaPendente.exchange(false);
  if (nome != fNomeLimpeza || limitePendente) {
    VerificarMaximoDias();
    fNomeLimpeza = nome;
  }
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
  const std::string_view textoLinha = textoArquivo.empty() ? texto : textoArquivo;
  // The conversion needs no shared state: done before the lock, unless the line is likely dropped.
  const bool convertido = NivelPassa(nivel);
  std::string corpo = convertido ? Utf8ParaCp1252(textoLinha) : std::string();

  std::unique_lock<std::recursive_mutex> trava(Sincronizador, std::defer_lock);
  if (FMultiThread) trava.lock();
  VerificarPrimeiraAdicao();
  if (!NivelPassa(nivel)) return;
  if (!convertido) corpo = Utf8ParaCp1252(textoLinha);
  const TDateTime agora = Agora();
  if (Linhas % 100 == 0) FecharArquivo();
  VerificarArquivoAberto(agora);

  // Stamp and indentation are ASCII: the same bytes in Windows-1252.
  const size_t endentacao = std::min<size_t>(FEndentador, ConstIdentador.size());
  std::string linha;
  linha.reserve(26 + endentacao + corpo.size());
  if (FMostrarDataHora) {
    AcrescentarCarimbo(linha, agora);
    linha += " : ";
  }
  linha.append(ConstIdentador, 0, endentacao);
  linha += corpo;
  linha += CRLF;
  if (HandleArquivo >= 0) {
    size_t feito = 0;
    while (feito < linha.size()) {
      const ssize_t n = ::write(HandleArquivo, linha.data() + feito, linha.size() - feito);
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

void TNorvaleLogger::AdicionarErroCritico(const std::exception* erro, bool mostrarTela, bool usarProcedimentoAnterior) {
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
