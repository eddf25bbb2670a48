/*
 * Loads the name service's settings and answers its remote calls from them: the server list from
 * memory, the update files from disk on every call. Both update calls pass the client's file name
 * through ArquivoServido, which checks the name, the file and its signature partner before
 * anything is opened. The service object holds a reference to the configuration, so the
 * configuration must outlive it. No call leaves state for the next one: a client downloads a file
 * by asking for piece 1, 2, 3 and so on.
 */
#include "supervisao/ServidorNomes.h"

#include <cctype>
#include <fstream>

#include <openssl/evp.h>

#include <fmt/format.h>

#include "plataforma/config/ini.h"

namespace supervisao {
namespace fs = std::filesystem;
using plataforma::config::ArquivoIni;

namespace {
std::string Maiusculas(std::string s) {
  // toupper is undefined for negative values, which the bytes of accented letters can be; hence
  // the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TConfigServidorNomes LerConfigServidorNomes(const fs::path& arquivoDat, const fs::path& pasta) {
  ArquivoIni ini(arquivoDat);
  TConfigServidorNomes c;
  c.Endereco = ini.LerTexto("Servidor", "Endereco", "127.0.0.1", true);
  c.Porta = static_cast<uint16_t>(std::clamp<long long>(ini.LerInteiro("Servidor", "Porta", 10100, true), 1, 65535));
  const std::string certificado = ini.LerTexto("Servidor", "Certificado", "", true);
  const std::string chave = ini.LerTexto("Servidor", "ChavePrivada", "", true);
  if (!ini.LerBooleano("Servidor", "SemTLS", false, true)) {
    // Empty and absolute paths stay as written; "cert.pem" becomes a path under pasta.
    auto arquivo = [&](const std::string& a) {
      return a.empty() || fs::path(a).is_absolute() ? a : (pasta / a).string();
    };
    c.Tls = remoto::TlsServidor{arquivo(certificado), arquivo(chave)};
  }
  // An absolute Pasta replaces the program's folder, by the rule of the path operator /.
  c.PastaAtualizacao = pasta / fs::path(ini.LerTexto("Atualizacao", "Pasta", "Atualizacoes", true));
  c.TamanhoPedaco = static_cast<int32_t>(
      std::clamp<long long>(ini.LerInteiro("Atualizacao", "TamanhoPedaco", 65536, true), 1024, 8 << 20));
  // The sample entry is written only when the whole section is absent; an existing section with
  // Total=0 keeps its empty list.
  if (!ini.ExisteSecao("Servidores")) {
    ini.GravarInteiro("Servidores", "Total", 1);
    ini.GravarTexto("Servidores", "Nome_0", "ServidorDB");
    ini.GravarTexto("Servidores", "Rede_0", "Local");
    ini.GravarTexto("Servidores", "IP_0", "127.0.0.1");
    ini.GravarInteiro("Servidores", "Porta_0", 10103);
  }
  const long long total = std::clamp<long long>(ini.LerInteiro("Servidores", "Total", 0), 0, 1000);
  for (long long i = 0; i < total; ++i) {
    const std::string n = std::to_string(i);
    TServidorListado s;
    s.Nome = ini.LerTexto("Servidores", "Nome_" + n);
    s.Rede = ini.LerTexto("Servidores", "Rede_" + n);
    s.IP = ini.LerTexto("Servidores", "IP_" + n);
    s.Porta = static_cast<int32_t>(ini.LerInteiro("Servidores", "Porta_" + n, 0));
    // An entry without a name is skipped, so a gap in the numbering does not end the list.
    if (!s.Nome.empty()) c.Servidores.push_back(std::move(s));
  }
  ini.SalvarSeModificado();
  return c;
}

bool NomeArquivoAtualizacaoValido(const std::string& nome) {
  if (nome.empty() || nome.size() > 255 || nome[0] == '.') return false;
  if (nome.find("..") != std::string::npos) return false;
  // Read as unsigned char, UTF-8 bytes from 0x80 up do not turn negative and so do not fall under
  // the control-character test.
  for (unsigned char ch : nome)
    if (ch == '/' || ch == '\\' || ch == ':' || ch < 0x20) return false;
  return true;
}

std::string Md5Arquivo(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return {};
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  // The last block is usually short: the read fails but gcount is above zero, so it is still
  // hashed, and the read after it gives 0 and ends the loop. An empty file yields the MD5 of no
  // bytes, not an empty text.
  char buf[65536];
  while (f.read(buf, sizeof buf) || f.gcount() > 0) EVP_DigestUpdate(ctx, buf, static_cast<size_t>(f.gcount()));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_DigestFinal_ex(ctx, md, &n);
  EVP_MD_CTX_free(ctx);
  std::string r;
  for (unsigned i = 0; i < n; ++i) r += fmt::format("{:02X}", md[i]);
  return r;
}

std::optional<fs::path> TServidorNomes::ArquivoServido(const std::string& nome) const {
  if (!NomeArquivoAtualizacaoValido(nome)) return std::nullopt;
  const fs::path arquivo = fConfig.PastaAtualizacao / nome;
  std::error_code ec;
  // symlink_status does not follow links, so a link placed in the folder is not a regular file
  // here and is not served.
  if (!fs::is_regular_file(fs::symlink_status(arquivo, ec))) return std::nullopt;
  // A file is served only with its signature beside it; a signature is served for its file.
  const bool ehAssinatura = nome.size() > 4 && Maiusculas(nome.substr(nome.size() - 4)) == ".SIG";
  // The partner of "app.exe" is "app.exe.sig", and that of "app.exe.sig" is "app.exe".
  const fs::path par = ehAssinatura ? fConfig.PastaAtualizacao / nome.substr(0, nome.size() - 4)
                                    : fConfig.PastaAtualizacao / (nome + ".sig");
  if (!fs::is_regular_file(fs::symlink_status(par, ec))) return std::nullopt;
  return arquivo;
}

std::unique_ptr<ServidorNomes_Intf::ArrayServidor> TServidorNomes::GetServidoresDisponiveis() {
  return GetServidoresDisponiveisPorRede("");
}

std::unique_ptr<ServidorNomes_Intf::ArrayServidor> TServidorNomes::GetServidoresDisponiveisPorRede(
    const std::string& Rede) {
  auto r = std::make_unique<ServidorNomes_Intf::ArrayServidor>();
  for (const auto& s : fConfig.Servidores) {
    if (!Rede.empty() && Maiusculas(Rede) != Maiusculas(s.Rede)) continue;
    auto& item = r->Add();
    item.Nome = s.Nome;
    auto& endereco = item.GetEnderecos().Add();
    endereco.IP = s.IP;
    endereco.Porta = s.Porta;
    item.GetPerifericos();
  }
  return r;
}

// True when the served file differs from the client's copy. An empty ChaveMD5 differs from any
// digest, so a client without the file gets true; a file that is refused or unreadable gives
// false.
bool TServidorNomes::GetTamanhoAtualizacaoDisponivel(const std::string& Arquivo, const std::string& ChaveMD5) {
  const auto arquivo = ArquivoServido(Arquivo);
  if (!arquivo) return false;
  const std::string md5 = Md5Arquivo(*arquivo);
  return !md5.empty() && md5 != Maiusculas(ChaveMD5);
}

// The two outputs tell the cases apart: no text and size 0 for a file not served, the size alone
// for a sequence below 1, an empty text for a piece past the end.
void TServidorNomes::GetAtualizacaoDisponivel(const std::string& NomeArquivo, int32_t SequenciaArquivo,
                                              std::optional<std::string>& ArquivoBinario, int64_t& TamanhoArquivo) {
  ArquivoBinario.reset();
  TamanhoArquivo = 0;
  const auto arquivo = ArquivoServido(NomeArquivo);
  if (!arquivo) return;
  std::ifstream f(*arquivo, std::ios::binary);
  if (!f) return;
  f.seekg(0, std::ios::end);
  TamanhoArquivo = static_cast<int64_t>(f.tellg());
  if (SequenciaArquivo < 1) return;
  // Pieces count from 1. With pieces of 65536 bytes, a file of 100000 gives piece 2 from 65536
  // with 34464 bytes, and piece 3 would start at 131072, past the end. The cast comes before the
  // product so that large files do not overflow 32 bits.
  const int64_t inicio = static_cast<int64_t>(SequenciaArquivo - 1) * fConfig.TamanhoPedaco;
  if (inicio >= TamanhoArquivo) {
    ArquivoBinario = std::string();
    return;
  }
  std::string pedaco(static_cast<size_t>(std::min<int64_t>(fConfig.TamanhoPedaco, TamanhoArquivo - inicio)), '\0');
  f.seekg(inicio);
  f.read(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
  // Cut to what was really read, in case the file shrank after its size was taken.
  pedaco.resize(static_cast<size_t>(f.gcount()));
  ArquivoBinario = std::move(pedaco);
}

}  // namespace supervisao
