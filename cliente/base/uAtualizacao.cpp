/*
 * Executar brings the archives, the translations and last the executable up to date, and stops at
 * the first step that fails. A step normally sends the local file's MD5 to the name service; when
 * it differs, BaixarAtualizacao fetches content and signature and checks signature and version
 * before anything is written. The step then writes under temporary names and renames into place.
 * Two members link the calls: fVersaoBaixada carries the version of an accepted download to
 * GravarVersaoInstalada, and fEncerrar, set by a failure or a new executable, ends the run.
 */
#include "cliente/base/uAtualizacao.h"

#include <openssl/evp.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"

namespace fs = std::filesystem;

namespace cliente {

namespace {

// Shown when a download or its check fails; kErroFalha is for the other steps, such as unpacking
// or renaming. The exact cause goes only to the log.
constexpr const char* kErroDownload = "ERRO DE ATUALIZAÇÃO: Não foi possível atualizar o Client! Tente novamente.";
constexpr const char* kErroFalha = "ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente.";

// The stream is closed before the last test because buffered bytes may reach the disk only then,
// so a full disk can show up at close and not at write.
void GravarArquivo(const fs::path& caminho, const std::string& conteudo) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  if (!f) throw Exception("Não foi possível criar " + caminho.string());
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  f.close();
  if (!f) throw Exception("Não foi possível gravar " + caminho.string());
}

// Only makes up a path, such as ".imagens.0a1b2c3d.tmp", and creates nothing. Callers pass a
// folder beside the final target so that the later rename stays inside one file system; across two
// it would fail.
fs::path Temporaria(const fs::path& pasta, const std::string& base) {
  std::random_device rd;
  return pasta / fmt::format(".{}.{:08x}.tmp", base, rd());
}

// An archive entry may only name a place under the folder it is unpacked into.
bool EntradaSegura(const std::string& nome) {
  // Backslashes are refused at any position, and a colon in second place rules out drive names
  // such as "C:x".
  if (nome.empty() || nome[0] == '/' || nome[0] == '\\' || nome.find('\\') != std::string::npos) return false;
  if (nome.size() > 1 && nome[1] == ':') return false;
  size_t inicio = 0;
  // Looks at each part between slashes: "a/../b" is refused for its second part, while "a..b"
  // passes, since only a part of exactly two dots counts. A closing slash gives one last empty
  // part, which passes.
  while (inicio <= nome.size()) {
    const size_t fim = std::min(nome.find('/', inicio), nome.size());
    if (nome.compare(inicio, fim - inicio, "..") == 0 && fim - inicio == 2) return false;
    inicio = fim + 1;
  }
  return true;
}

// Hexadecimal is tried first and only at its exact length, 64 characters for the 32-byte key. An
// empty or short text decodes to fewer bytes than the key has and gives nullopt.
std::optional<std::string> DecodificarChave(const std::string& texto) {
  std::string chave(crypto_sign_PUBLICKEYBYTES, '\0');
  size_t n = 0;
  if (texto.size() == 2 * crypto_sign_PUBLICKEYBYTES &&
      sodium_hex2bin(reinterpret_cast<unsigned char*>(chave.data()), chave.size(), texto.data(), texto.size(), nullptr,
                     &n, nullptr) == 0 &&
      n == chave.size())
    return chave;
  // Spaces and line ends are skipped, so a key copied with them still decodes.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(chave.data()), chave.size(), texto.data(), texto.size(),
                        " \r\n", &n, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
      n == chave.size())
    return chave;
  return std::nullopt;
}

constexpr const char* kPrefixoVersao = "versao ";
constexpr size_t kMaxDigitosVersao = 18;  // fits a signed 64-bit integer

}  // namespace

std::optional<TAssinaturaAtualizacao> LerAssinaturaAtualizacao(const std::string& sig) {
  TAssinaturaAtualizacao r;
  // The length alone settles the bare format: the shortest versioned file has 7 + 1 + 1 + 64 = 73
  // bytes, so it can never be 64 long.
  if (sig.size() == crypto_sign_BYTES) {
    r.Assinatura = sig;
    return r;
  }
  const size_t prefixo = std::char_traits<char>::length(kPrefixoVersao);
  // The first line end closes the version line; later ones may be bytes of the signature. For
  // "versao 12" fim is 9, the digits are the two characters from position 7, and the file must be
  // 74 bytes long.
  const size_t fim = sig.find('\n');
  if (sig.compare(0, prefixo, kPrefixoVersao) != 0 || fim == std::string::npos ||
      sig.size() - fim - 1 != crypto_sign_BYTES)
    return std::nullopt;
  const std::string digitos = sig.substr(prefixo, fim - prefixo);
  // One spelling per number, so that the signed text is the one the signer wrote.
  if (digitos.empty() || digitos.size() > kMaxDigitosVersao || (digitos.size() > 1 && digitos[0] == '0') ||
      digitos.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // Cannot overflow or throw, as the text is 1 to 18 digits here. "0" gets this far, "007" does
  // not.
  r.Versao = std::stoll(digitos);
  r.ComVersao = true;
  r.Assinatura = sig.substr(fim + 1);
  return r;
}

TAtualizadorCliente::TAtualizadorCliente(ServidorNomes_Intf::IServidorNomes& nomes, TOpcoesAtualizacao opcoes)
    : fNomes(nomes), fOpcoes(std::move(opcoes)) {
  // Has to run before the other libsodium calls. It answers 1 when the library was already
  // started, so only a negative answer is a failure.
  if (sodium_init() < 0) throw Exception("libsodium não pôde ser iniciada");
  // The new executable takes this process's place with the same arguments.
  Reexecutar = [](const fs::path& exe) {
    // The arguments are listed here each ended by a zero byte; splitting on it keeps empty
    // arguments and those with spaces.
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(f, a, '\0');) args.push_back(a);
    if (args.empty()) args.push_back(exe.string());
    // argv points into the strings of args, so it is filled only once args is complete: a later
    // push_back could move them. execv returns only when it fails.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
  };
}

// An unreadable file gives an empty text, while an empty file still gives a full digest. The last,
// short read fails but leaves its bytes in gcount: 70000 bytes are hashed as 65536 and then 4464.
std::string TAtualizadorCliente::CalcularMD5Arquivo(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
  char buf[65536];
  while (f.read(buf, sizeof buf) || f.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(f.gcount()));
  if (f.bad()) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &n);
  std::string r;
  for (unsigned i = 0; i < n; ++i) r += fmt::format("{:02X}", md[i]);
  return r;
}

std::string TAtualizadorCliente::TextoProgresso(int64_t recebidos, int64_t total) {
  return fmt::format("{:.1f} KB  de  {:.1f} KB", static_cast<double>(recebidos) / 1024.0,
                     static_cast<double>(total) / 1024.0);
}

// The pieces from 1 on, each asked up to four times while it comes back empty; whole only when
// what arrived is the size the service gave.
std::optional<std::string> TAtualizadorCliente::BaixarPedacos(const std::string& nome) {
  std::string buffer;
  int64_t tamanho = 0, recebidos = 0;
  std::optional<std::string> pedaco;
  auto pedir = [&](int32_t sequencia) {
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
      // Once the announced size has arrived, an empty piece is made up here to end the loop below
      // without another call. With 150000 bytes in pieces of 65536, the third brings 18928 and a
      // fourth is never requested.
      if (sequencia > 1 && recebidos >= tamanho) {
        pedaco = std::string();
        return;
      }
      int64_t t = 0;
      fNomes.GetAtualizacaoDisponivel(nome, sequencia, pedaco, t);
      // Only the first piece sets the total, so a size answered with a later one does not move the
      // goal.
      if (sequencia == 1) tamanho = t;
      if (pedaco && !pedaco->empty()) {
        recebidos += static_cast<int64_t>(pedaco->size());
        return;
      }
    }
  };
  pedir(1);
  if (Progresso) Progresso(TextoProgresso(0, tamanho), 0, tamanho / 1024);
  for (int32_t sequencia = 1; pedaco && !pedaco->empty(); ++sequencia) {
    buffer += *pedaco;
    if (Progresso)
      Progresso(TextoProgresso(static_cast<int64_t>(buffer.size()), tamanho),
                static_cast<int64_t>(buffer.size()) / 1024, tamanho / 1024);
    pedir(sequencia + 1);
  }
  // A piece still empty after its four tries ends the loop early and is caught here by the size,
  // as are surplus bytes. A file of zero bytes counts as not downloaded.
  if (buffer.empty() || recebidos != tamanho || static_cast<int64_t>(buffer.size()) != tamanho) return std::nullopt;
  return buffer;
}

bool TAtualizadorCliente::AssinaturaValida(const std::string& nome, const std::string& conteudo,
                                           const std::string& arquivoSig) {
  const auto chave = DecodificarChave(fOpcoes.ChavePublica);
  if (!chave) {
    Registrar("Atualização recusada: sem chave pública válida em [Atualizacao] ChavePublica");
    return false;
  }
  const auto assinatura = LerAssinaturaAtualizacao(arquivoSig);
  if (!assinatura) return false;
  // A versioned signature covers the name and the version too, so neither can be changed or the
  // signature moved to another file.
  const std::string assinado =
      assinatura->ComVersao ? fmt::format("{}\n{}\n", nome, assinatura->Versao) + conteudo : std::string();
  const std::string& mensagem = assinatura->ComVersao ? assinado : conteudo;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(assinatura->Assinatura.data()),
                                  reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(),
                                  reinterpret_cast<const unsigned char*>(chave->data())) != 0)
    return false;
  // Set only after the signature has checked; a bare signature gives 0.
  fVersaoBaixada = assinatura->Versao;
  return true;
}

fs::path TAtualizadorCliente::ArquivoVersoes() const {
  return fOpcoes.ArquivoVersoes.empty() ? fOpcoes.Pasta / "VersoesAtualizacao.dat" : fOpcoes.ArquivoVersoes;
}

// Answers 0 for a file with no record, so a first installation is not refused. Once 5 is recorded,
// version 4 or a bare signature (0) is refused, while 5 is accepted again.
int64_t TAtualizadorCliente::VersaoInstalada(const std::string& nome) const {
  return plataforma::config::ArquivoIni(ArquivoVersoes()).LerInteiro("Versoes", nome, 0);
}

// The recorded number only grows, and 0 is never written because it is not above the default. The
// reset makes each accepted download count once, so its version cannot be filed under the next
// name.
void TAtualizadorCliente::GravarVersaoInstalada(const std::string& nome) {
  if (!fVersaoBaixada) return;
  plataforma::config::ArquivoIni ini(ArquivoVersoes());
  if (*fVersaoBaixada > ini.LerInteiro("Versoes", nome, 0)) {
    ini.GravarInteiro("Versoes", nome, *fVersaoBaixada);
    ini.Salvar();
  }
  fVersaoBaixada.reset();
}

// Every failure inside the try leaves through the catch, which logs it, shows the box and sets
// fEncerrar. Callers therefore return at once on nullopt and do not report it again.
std::optional<std::string> TAtualizadorCliente::BaixarAtualizacao(const std::string& nome, const std::string& texto) {
  Registrar("Verificando Novo Arquivo");
  if (Aguarde) Aguarde(texto);
  Registrar("Realizando Download");
  Registrar(texto);
  try {
    const auto inicio = std::chrono::steady_clock::now();
    auto conteudo = BaixarPedacos(nome);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    // 125.5 seconds are logged as "2 minutos e 5.50 segundos"; under a minute the first part is
    // left out. The signature's download is not counted.
    const int minutos = static_cast<int>(segundos) / 60;
    Registrar("Download finalizado em : " + (minutos > 0 ? std::to_string(minutos) + " minutos e " : std::string()) +
              fmt::format("{:.2f}", segundos - 60.0 * minutos) + " segundos");
    if (!conteudo) throw Exception("Download incompleto de " + nome);
    auto assinatura = BaixarPedacos(nome + ".sig");
    // Clears what an earlier file may have left, so a refused signature leaves no version behind
    // to be recorded.
    fVersaoBaixada.reset();
    if (!assinatura || !AssinaturaValida(nome, *conteudo, *assinatura))
      throw Exception("Assinatura inválida ou ausente de " + nome);
    const int64_t instalada = VersaoInstalada(nome);
    if (*fVersaoBaixada < instalada) {
      const int64_t recebida = *fVersaoBaixada;
      fVersaoBaixada.reset();
      throw Exception(
          fmt::format("Atualização recusada: {} versão {} é anterior à instalada ({})", nome, recebida, instalada));
    }
    return conteudo;
  } catch (const std::exception& e) {
    Registrar(e.what());
    if (Mensagem) Mensagem(kErroDownload);
    fEncerrar = true;
    return std::nullopt;
  }
}

void TAtualizadorCliente::FalhaAtualizacao(const std::string& texto) {
  Registrar(texto);
  if (Mensagem) Mensagem(kErroFalha);
  fEncerrar = true;
}

void TAtualizadorCliente::ExtrairParaPasta(const std::string& dados, const fs::path& destino) {
  zip_error_t erro;
  zip_error_init(&erro);
  // The 0 leaves dados with the caller, so it must outlive the open archive. Opening takes over
  // the source only on success, which is why the failure branch frees it by hand.
  zip_source_t* fonte = zip_source_buffer_create(dados.data(), dados.size(), 0, &erro);
  if (!fonte) throw Exception(zip_error_strerror(&erro));
  zip_t* zip = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
  if (!zip) {
    zip_source_free(fonte);
    throw Exception(std::string("Arquivo compactado inválido: ") + zip_error_strerror(&erro));
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> guarda(zip, &zip_discard);
  const zip_int64_t n = zip_get_num_entries(zip, 0);
  // Every entry is checked before anything is written.
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!nome || !EntradaSegura(nome)) throw Exception(std::string("Entrada recusada: ") + (nome ? nome : "?"));
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode. A link is
    // refused because a later entry could be written through it to a place outside destino.
    if (zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &sistema, &atributos) == 0 &&
        sistema == ZIP_OPSYS_UNIX && S_ISLNK(atributos >> 16))
      throw Exception(std::string("Entrada recusada (ligação): ") + nome);
  }
  for (zip_int64_t i = 0; i < n; ++i) {
    const std::string nome = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const fs::path alvo = destino / nome;
    // The first pass refused empty names, so back() has a character to read.
    if (nome.back() == '/') {
      fs::create_directories(alvo);
      continue;
    }
    // An archive may hold files without listing their folders.
    fs::create_directories(alvo.parent_path());
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (!f) throw Exception("Não foi possível ler " + nome + ": " + zip_strerror(zip));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> gf(f, &zip_fclose);
    std::ofstream out(alvo, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Não foi possível criar " + alvo.string());
    char buf[65536];
    zip_int64_t lidos;
    while ((lidos = zip_fread(f, buf, sizeof buf)) > 0) out.write(buf, lidos);
    // Below zero is a read failure, unlike 0 at the end. An exception leaves the files already
    // unpacked, so destino has to be a folder the caller can throw away.
    if (lidos < 0) throw Exception("Não foi possível ler " + nome + ": " + zip_file_strerror(f));
    out.close();
    if (!out) throw Exception("Não foi possível gravar " + alvo.string());
  }
}

// An archive: unpacked into a temporary folder that replaces the target whole, and kept beside
// it under its own name so that the next start compares its fingerprint.
bool TAtualizadorCliente::AtualizarArquivo(const std::string& nome, const std::string& pasta, const std::string& texto,
                                           const std::string& erro) {
  const fs::path arquivo = fOpcoes.Pasta / nome, alvo = fOpcoes.Pasta / pasta;
  // Both stay empty until a name is chosen, so the catch removes only what this call may have
  // created.
  fs::path temporaria, temporario;
  try {
    // A missing archive sends an empty MD5. True here means there is nothing to do, not that
    // something was installed.
    if (!fNomes.GetTamanhoAtualizacaoDisponivel(nome, CalcularMD5Arquivo(arquivo))) return true;
    auto conteudo = BaixarAtualizacao(nome, texto);
    if (!conteudo) return false;
    temporaria = Temporaria(fOpcoes.Pasta, pasta);
    fs::create_directories(temporaria);
    ExtrairParaPasta(*conteudo, temporaria);
    temporario = Temporaria(fOpcoes.Pasta, nome);
    GravarArquivo(temporario, *conteudo);
    fs::create_directories(alvo.parent_path());
    // Kept before the swap: once the file is in place its fingerprint matches and it is never
    // verified again, so a version not written now would be lost.
    GravarVersaoInstalada(nome);
    // A folder cannot be renamed over one that has content, so the old one goes first. The archive
    // is put in place last: if an earlier step fails, the old fingerprint stays and the next start
    // can fetch the file again, which the version check allows because the number is equal.
    fs::remove_all(alvo);
    fs::rename(temporaria, alvo);
    fs::rename(temporario, arquivo);
    return true;
  } catch (const std::exception& e) {
    // The error_code forms keep the clean-up from throwing inside the handler; a path already
    // renamed away is simply not found.
    std::error_code ec;
    if (!temporaria.empty()) fs::remove_all(temporaria, ec);
    if (!temporario.empty()) fs::remove(temporario, ec);
    FalhaAtualizacao(erro + ": " + e.what());
    return false;
  }
}

// A missing archive is always fetched, without asking the service whether it differs.
bool TAtualizadorCliente::AtualizarTraducao(const std::string& idioma) {
  const std::string nome = fmt::format("traducao_{}.zip", idioma);
  const fs::path arquivo = fOpcoes.Pasta / nome;
  const fs::path alvo = fOpcoes.Pasta / "locale" / idioma / "LC_MESSAGES";
  fs::path temporaria, temporario;
  try {
    if (fs::exists(arquivo) && !fNomes.GetTamanhoAtualizacaoDisponivel(nome, CalcularMD5Arquivo(arquivo))) return true;
    auto conteudo = BaixarAtualizacao(nome, "Baixando Tradução");
    if (!conteudo) return false;
    fs::create_directories(alvo.parent_path());
    // Made beside the folder it will replace and not in the program folder, so the parent has to
    // exist first.
    temporaria = Temporaria(alvo.parent_path(), "LC_MESSAGES");
    fs::create_directories(temporaria);
    ExtrairParaPasta(*conteudo, temporaria);
    temporario = Temporaria(fOpcoes.Pasta, nome);
    GravarArquivo(temporario, *conteudo);
    GravarVersaoInstalada(nome);
    fs::remove_all(alvo);
    fs::rename(temporaria, alvo);
    fs::rename(temporario, arquivo);
    return true;
  } catch (const std::exception& e) {
    std::error_code ec;
    if (!temporaria.empty()) fs::remove_all(temporaria, ec);
    if (!temporario.empty()) fs::remove(temporario, ec);
    FalhaAtualizacao(std::string("Erro ao atualizar traducao.zip: ") + e.what());
    return false;
  }
}

// Answers true both when nothing is new and after a swap; Executar tells them apart by fEncerrar.
bool TAtualizadorCliente::AtualizarExecutavel() {
  const fs::path exe = fOpcoes.Executavel;
  const std::string nome = exe.filename().string();
  const std::string md5 = CalcularMD5Arquivo(exe);
  if (md5.empty()) {
    fEncerrar = true;  // silently: the program cannot even read itself
    return false;
  }
  try {
    if (!fNomes.GetTamanhoAtualizacaoDisponivel(nome, md5)) return true;
    auto conteudo = BaixarAtualizacao(nome, "Baixando Atualizações do Client");
    if (!conteudo) return false;
    fs::path nova = exe;
    nova += ".new";
    fs::path velha = exe;
    velha += ".old";
    GravarArquivo(nova, *conteudo);
    Registrar("Arquivo Criado = " + nova.string());
    // The file was just created with default permissions, so it takes those of the running one
    // plus the owner's right to execute, which execv needs.
    fs::permissions(nova, fs::status(exe).permissions() | fs::perms::owner_exec, fs::perm_options::replace);
    GravarVersaoInstalada(nome);
    std::error_code ec;
    fs::remove(velha, ec);
    // Linux lets the file of a running program be renamed: the process keeps it as ".old" and the
    // name is free for the new one.
    fs::rename(exe, velha);
    fs::rename(nova, exe);
    // Set before the call, because execv comes back only on failure and the old code must still
    // stop then.
    fEncerrar = true;
    if (Reexecutar) Reexecutar(exe);
    return true;
  } catch (const std::exception& e) {
    FalhaAtualizacao(std::string("Erro ao atualizar ") + nome + ": " + e.what());
    return false;
  }
}

bool TAtualizadorCliente::Executar() {
  const std::string paginas = fOpcoes.PastaPaginas;
  std::string maiusculas = paginas;
  // The cast matters because toupper is undefined for negative values. "html" gives "HTML", used
  // only in the wait text.
  for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const struct {
    std::string nome, pasta, texto, erro;
  } arquivos[] = {
      {"imagens.zip", "imagens", "Baixando Atualizações de Imagens", "Erro ao atualizar imagens.zip"},
      {"veiculos.zip", "veiculos", "Baixando Atualizações de Ícones", "Erro ao atualizar veiculos.zip"},
      {"simulador.zip", "Simulador", "Baixando Atualizações do Simulador", "Erro ao atualizar Simulador.zip"},
      {paginas + ".zip", paginas, "Baixando Atualizações de Páginas " + maiusculas,
       "Erro ao atualizar " + paginas + ".zip"},
  };
  for (const auto& a : arquivos)
    if (!AtualizarArquivo(a.nome, a.pasta, a.texto, a.erro) || fEncerrar) return false;
  for (const auto& idioma : fOpcoes.Idiomas)
    if (!AtualizarTraducao(idioma) || fEncerrar) return false;
  // Goes last because a new executable takes the place of this process, and no step after it would
  // run.
  return AtualizarExecutavel() && !fEncerrar;
}

}  // namespace cliente
