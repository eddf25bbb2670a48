#include "tests/suporte/banco.h"

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <cstdlib>
#include <vector>
#include "plataforma/base/excecoes.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"

#include "tests/suporte/ambiente.h"

namespace teste {
namespace fs = std::filesystem;

namespace {

std::string Saida(const std::string& comando) {
  std::string r;
  FILE* f = ::popen(comando.c_str(), "r");
  if (!f) throw Exception("cannot run " + comando);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.append(buf, n);
  const int rc = ::pclose(f);
  if (rc != 0) throw Exception(comando + " failed (" + std::to_string(rc) + "): " + r);
  return r;
}

std::string Aspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

std::string Script() { return Aspas((DiretorioFontes() / "scripts" / "database.sh").string()); }

void Criar(const std::string& alvo) { Saida(Script() + " create " + Aspas(alvo) + " 2>&1"); }

// The text of every file of `pasta` ending in ".sql", in name order, each after its name.
std::string ArquivosSql(const fs::path& pasta) {
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".sql") arquivos.push_back(e.path());
  std::sort(arquivos.begin(), arquivos.end());
  std::string r;
  for (const auto& a : arquivos) {
    std::ifstream f(a, std::ios::binary);
    r += a.filename().string();
    r.append(std::istreambuf_iterator<char>(f), {});
  }
  return r;
}

std::string LerArquivo(const fs::path& a) {
  std::ifstream f(a, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// What the schema is made of: the schema files and the script that runs them. Read here rather
// than asked of the script (scripts/database.sh schema), which costs a process start or two in
// every test process.
std::string Esquema() {
  return ArquivosSql(DiretorioFontes() / "bd") + LerArquivo(DiretorioFontes() / "scripts" / "database.sh");
}

// The template for the schema as it is now: its name carries a hash of the schema text, so a
// changed schema gets a new one. Made under a private name and renamed, so test processes running
// side by side never copy a half-made file.
fs::path Modelo() {
  static const fs::path modelo = [] {
    const std::string esquema = Esquema();
    const fs::path pasta = fs::temp_directory_path() / "norvale-modelos";
    fs::create_directories(pasta);
    const fs::path arquivo = pasta / ("esquema-" + std::to_string(std::hash<std::string>{}(esquema)) + ".fdb");
    if (!fs::exists(arquivo)) {
      const fs::path temp = pasta / ("criando-" + std::to_string(::getpid()) + ".fdb");
      fs::remove(temp);
      Criar(temp.string());
      fs::rename(temp, arquivo);
    }
    return arquivo;
  }();
  return modelo;
}

// A template made from the bare one by the database script's `acoes` ("demo" with one day),
// named `prefixo` and a hash of `chave`; made once under a private name and renamed, like the bare
// one.
fs::path SobreOModelo(const std::string& prefixo, const std::string& chave, const std::vector<std::string>& acoes) {
  const fs::path pasta = Modelo().parent_path();
  const fs::path arquivo = pasta / (prefixo + "-" + std::to_string(std::hash<std::string>{}(chave)) + ".fdb");
  if (!fs::exists(arquivo)) {
    const fs::path temp = pasta / (prefixo + "-criando-" + std::to_string(::getpid()) + ".fdb");
    fs::remove(temp);
    fs::copy_file(Modelo(), temp);
    for (const auto& acao : acoes)
      Saida(Script() + " " + acao + " " + Aspas(temp.string()) + (acao == "demo" ? " 1" : "") + " 2>&1");
    fs::rename(temp, arquivo);
  }
  return arquivo;
}

// The demonstration users' password file that scripts/database.sh seed reads (and makes when
// missing).
fs::path ArquivoSenhaDemonstracao() {
  const char* fb = std::getenv("FB_DIR");
  return (fb && *fb ? fs::path(fb) : DiretorioFontes() / "var" / "firebird") / "demo.password";
}

// The template with the demonstration seed run on it (scripts/database.sh seed), keyed by the
// schema, the seed files and the demonstration password (the seeded users' hashes are made from
// it, and templates outlive a checkout), made like the bare one. Empty while the password file
// does not exist yet: the first seed by the script makes it.
fs::path ModeloSemente() {
  static std::mutex trava;
  static fs::path modelo;
  std::lock_guard<std::mutex> g(trava);
  if (!modelo.empty()) return modelo;
  const fs::path senha = ArquivoSenhaDemonstracao();
  if (!fs::exists(senha)) return {};
  const std::string chave = Esquema() + ArquivosSql(DiretorioFontes() / "bd" / "seed") + LerArquivo(senha);
  modelo = SobreOModelo("semente", chave, {"seed"});
  return modelo;
}

// The template with the demonstration seed run on it as well, and the screens' demonstration with
// one day of positions (scripts/database.sh demo), keyed by the schema, the seed files and the
// demonstration's today, made like the bare one. Its users' passwords are those of the run that
// made it: suites that use it set the passwords they need.
fs::path ModeloSemeado() {
  static const fs::path modelo = [] {
    const std::string chave = Esquema() + HojeDemonstracao() + ArquivosSql(DiretorioFontes() / "bd" / "seed") +
                              ArquivosSql(DiretorioFontes() / "bd" / "seed" / "telas");
    return SobreOModelo("semeado", chave, {"seed", "demo"});
  }();
  return modelo;
}

}  // namespace

// The demonstration's today (the screens' demonstration dates its day's rows by it): the local
// date of the company's zone, asked of the same `date` the database script asks
// (scripts/database.sh agora_empresa), so a clock set by faketime moves both alike.
std::string HojeDemonstracao() {
  const char* fuso = std::getenv("FUSO_HORARIO");
  std::string texto = Saida("TZ=" + Aspas(fuso && *fuso ? fuso : "America/Sao_Paulo") + " date +%Y-%m-%d");
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  return texto;
}

void Semear(const std::string& alvo) {
  const std::string prefixo = "127.0.0.1:";
  const fs::path arquivo = alvo.rfind(prefixo, 0) == 0 ? fs::path(alvo.substr(prefixo.size())) : fs::path(alvo);
  // Only a file still as the bare template left it takes the seeded template's place; any other
  // is seeded by the script, as it always was.
  const fs::path semente = ModeloSemente();
  if (!semente.empty() && fs::exists(arquivo) && fs::file_size(arquivo) == fs::file_size(Modelo()) &&
      LerArquivo(arquivo) == LerArquivo(Modelo())) {
    const fs::path temp = arquivo.string() + ".copiando";
    fs::copy_file(semente, temp, fs::copy_options::overwrite_existing);
    fs::rename(temp, arquivo);
    return;
  }
  Saida(Script() + " seed " + Aspas(alvo) + " 2>&1");
}

fs::path NovoBancoServidorSemeado(const std::string& nome) {
  const fs::path destino = PastaTemporaria("bdtcp-" + nome) / (nome + ".fdb");
  fs::copy_file(ModeloSemeado(), destino);
  return destino;
}

fs::path NovoBancoEmbarcado(const std::string& nome) {
  const fs::path destino = PastaTemporaria("bd-" + nome) / (nome + ".fdb");
  fs::copy_file(Modelo(), destino);
  return destino;
}

fs::path NovoBancoServidor(const std::string& nome) {
  // A copy of the template too: the project's server runs as root and opens any file that no
  // other process holds, and copying costs milliseconds where creating through it costs seconds.
  const fs::path destino = PastaTemporaria("bdtcp-" + nome) / (nome + ".fdb");
  fs::copy_file(Modelo(), destino);
  return destino;
}

std::string TextoConexaoEmbarcado(const fs::path& caminho) {
  return "FIB?Server=;DATABASE=" + caminho.string() + ";USERID=SYSDBA;PASSWORD=;CHARSET=UTF8";
}

std::string TextoConexaoEmbarcadoComo(const fs::path& caminho, const std::string& usuario) {
  return "FIB?Server=;DATABASE=" + caminho.string() + ";USERID=" + usuario + ";PASSWORD=;CHARSET=UTF8;ROLE";
}

std::string TextoConexaoTcp(const fs::path& caminho) {
  return "FIB?Server=127.0.0.1;DATABASE=" + caminho.string() + ";USERID=SYSDBA;PASSWORD=" + SenhaFirebird() +
         ";CHARSET=UTF8";
}

namespace {

// The value of `chave` ("Server=", "DATABASE=") in a connection text; empty when absent.
std::string Campo(const std::string& texto, const std::string& chave) {
  const auto i = texto.find(chave);
  if (i == std::string::npos) return {};
  const auto inicio = i + chave.size();
  return texto.substr(inicio, texto.find(';', inicio) - inicio);
}

// The user's password on the local server, made once per machine and kept beside SYSDBA's; the
// user is made or set to it under a lock, so test processes starting together agree on it.
std::string SenhaUsuarioServidor(const std::string& usuario, const fs::path& banco) {
  static std::mutex m;
  static std::map<std::string, std::string> feitas;
  std::lock_guard g(m);
  if (auto f = feitas.find(usuario); f != feitas.end()) return f->second;
  std::string minusculo = usuario;
  std::transform(minusculo.begin(), minusculo.end(), minusculo.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const fs::path arquivo = DiretorioVar() / "firebird" / (minusculo + ".password");
  const int fd = ::open((arquivo.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) throw Exception("cannot open " + arquivo.string() + ".lock");
  ::flock(fd, LOCK_EX);
  std::string senha;
  try {
    std::ifstream(arquivo) >> senha;
    if (senha.empty()) {
      std::FILE* r = std::fopen("/dev/urandom", "rb");
      unsigned char b[12];
      const bool lido = r && std::fread(b, 1, sizeof b, r) == sizeof b;
      if (r) std::fclose(r);
      if (!lido) throw Exception("cannot read /dev/urandom");
      static const char* hex = "0123456789abcdef";
      for (unsigned char c : b) senha += {hex[c >> 4], hex[c & 15]};
      const int w = ::open(arquivo.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
      if (w < 0) throw Exception("cannot write " + arquivo.string());
      const std::string linha = senha + "\n";
      const bool escrito = ::write(w, linha.data(), linha.size()) == static_cast<ssize_t>(linha.size());
      ::close(w);
      if (!escrito) throw Exception("cannot write " + arquivo.string());
    }
    // Users live in the server's security database: any database of it serves to set one.
    namespace bd = plataforma::bd;
    bd::TBancoDados b(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(TextoConexaoTcp(banco))));
    bd::TTransacao t(b);
    bd::TComando(t, "CREATE OR ALTER USER " + usuario + " PASSWORD '" + senha + "' USING PLUGIN Srp").Executar();
    t.Commit();
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  feitas[usuario] = senha;
  return senha;
}

}  // namespace

std::string TextoConexaoComo(const std::string& texto, const std::string& usuario) {
  const fs::path banco = Campo(texto, "DATABASE=");
  if (Campo(texto, "Server=").empty()) return TextoConexaoEmbarcadoComo(banco, usuario);
  return "FIB?Server=127.0.0.1;DATABASE=" + banco.string() + ";USERID=" + usuario +
         ";PASSWORD=" + SenhaUsuarioServidor(usuario, banco) + ";CHARSET=UTF8;ROLE";
}

std::string TextoConexaoDoPrograma(const std::string& texto, const std::string& programa) {
  static const std::map<std::string, std::string> kUsuarios = {
      {"GravadorDispositivos", "NORVALE_GRAVADOR"},
      {"GravadorHistorico", "NORVALE_HISTORICO"},
      {"AlimentadorStatusColeta", "NORVALE_STATUS_COLETA"},
      {"MotorProcessos", "NORVALE_PROCESSOS"},
      {"PonteCliente", "NORVALE_CLIENTE"},
      {"RegravadorFirmware", "NORVALE_FERRAMENTAS"},
  };
  const auto u = kUsuarios.find(programa);
  return u == kUsuarios.end() ? texto : TextoConexaoComo(texto, u->second);
}

}  // namespace teste
