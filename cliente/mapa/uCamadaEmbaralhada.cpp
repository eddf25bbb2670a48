#include "cliente/mapa/uCamadaEmbaralhada.h"

#include <QCryptographicHash>

#include <cpl_vsi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/mapa/uVisorMapa.h"
#include "plataforma/config/ini.h"

namespace cliente::gis {

namespace {

constexpr const char* kPrefixoHandler = "/vsinorvale_camada/";

std::mutex gMutex;
// Set path without its extension -> key; only while the layer reads its files.
std::map<std::string, std::string>& Chaves() {
  static std::map<std::string, std::string> m;
  return m;
}

std::string SemExtensao(const std::filesystem::path& p) { return (p.parent_path() / p.stem()).string(); }

bool ExtensaoDaCamada(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e == ".shp" || e == ".shx" || e == ".dbf";
}

struct TArquivo {
  FILE* f = nullptr;
  std::string chave;
};

// The real path and its key, for a name of the handler; false when it is none of a registered set.
bool Resolver(const char* nome, std::string& real, std::string& chave) {
  // GDAL hands over the name after the handler's prefix: the absolute path without its '/'.
  std::string n(nome);
  const std::string prefixo = kPrefixoHandler;
  if (n.rfind(prefixo, 0) == 0) n = n.substr(prefixo.size());
  real = "/" + n;
  if (!ExtensaoDaCamada(real)) return false;
  std::lock_guard<std::mutex> l(gMutex);
  const auto it = Chaves().find(SemExtensao(real));
  if (it == Chaves().end()) return false;
  chave = it->second;
  return true;
}

void* Abrir(void*, const char* nome, const char* acesso) {
  if (!acesso || std::string(acesso).find_first_of("wa+") != std::string::npos) return nullptr;
  std::string real, chave;
  if (!Resolver(nome, real, chave)) return nullptr;
  FILE* f = std::fopen(real.c_str(), "rb");
  if (!f) return nullptr;
  return new TArquivo{f, std::move(chave)};
}

int Estado(void*, const char* nome, VSIStatBufL* buf, int) {
  std::string real, chave;
  if (!Resolver(nome, real, chave)) return -1;
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) return -1;
  std::memset(buf, 0, sizeof(*buf));
  buf->st_size = static_cast<vsi_l_offset>(st.st_size);
  buf->st_mode = st.st_mode;
  buf->st_mtime = st.st_mtime;
  return 0;
}

vsi_l_offset Posicao(void* a) { return static_cast<vsi_l_offset>(ftello(static_cast<TArquivo*>(a)->f)); }

int Mover(void* a, vsi_l_offset deslocamento, int origem) {
  return fseeko(static_cast<TArquivo*>(a)->f, static_cast<off_t>(deslocamento), origem);
}

size_t Ler(void* a, void* buffer, size_t tamanho, size_t quantidade) {
  auto* arq = static_cast<TArquivo*>(a);
  const off_t inicio = ftello(arq->f);
  if (tamanho == 0 || quantidade == 0 || inicio < 0) return 0;
  const size_t lidos = std::fread(buffer, 1, tamanho * quantidade, arq->f);
  // Each block is unscrambled at its own position in the file.
  DecodificarBloco(static_cast<uint64_t>(inicio), lidos, static_cast<uint8_t*>(buffer), arq->chave);
  if (lidos % tamanho != 0) fseeko(arq->f, inicio + static_cast<off_t>(lidos / tamanho * tamanho), SEEK_SET);
  return lidos / tamanho;
}

int Fim(void* a) { return std::feof(static_cast<TArquivo*>(a)->f) ? 1 : 0; }

int Fechar(void* a) {
  auto* arq = static_cast<TArquivo*>(a);
  const int r = std::fclose(arq->f);
  std::fill(arq->chave.begin(), arq->chave.end(), '\0');
  delete arq;
  return r;
}

void Instalar() {
  static std::once_flag f;
  std::call_once(f, [] {
    VSIFilesystemPluginCallbacksStruct* cb = VSIAllocFilesystemPluginCallbacksStruct();
    cb->open = Abrir;
    cb->stat = Estado;
    cb->tell = Posicao;
    cb->seek = Mover;
    cb->read = Ler;
    cb->eof = Fim;
    cb->close = Fechar;
    // GDAL gathers the shapefile reader's many small reads into blocks of its own.
    cb->nBufferSize = 256 * 1024;
    cb->nCacheSize = 16 * 1024 * 1024;
    // GDAL keeps the callbacks and the prefix's text it is given for the program's run, by their
    // addresses: a literal and a struct that is never freed.
    VSIInstallPluginHandler(kPrefixoHandler, cb);
  });
}

}  // namespace

TRegistroChave::TRegistroChave(const std::filesystem::path& shp, const std::string& chave) : fBase(SemExtensao(shp)) {
  Instalar();
  std::lock_guard<std::mutex> l(gMutex);
  Chaves()[fBase] = chave;
}

TRegistroChave::~TRegistroChave() {
  std::lock_guard<std::mutex> l(gMutex);
  Chaves().erase(fBase);
}

std::function<void(const std::string&)>& LogMapa() {
  static std::function<void(const std::string&)> log;
  return log;
}

void DecodificarBloco(uint64_t posicao, size_t quantidade, uint8_t* buffer, const std::string& chave) {
  if (chave.size() < 16) return;
  const auto* k = reinterpret_cast<const uint8_t*>(chave.data());
  for (size_t i = 0; i < quantidade; ++i) {
    const uint64_t p = posicao + i;
    uint8_t b = buffer[i] ^ static_cast<uint8_t>(p & 255) ^ k[p & 15];
    if (p & 1) b = static_cast<uint8_t>(~b);
    buffer[i] = b;
  }
}

void TGIS_LayerPalvox::DecodificarBloco(uint64_t Posicao, size_t Quantidade, uint8_t* Buffer) {
  CarregarChaveCamada();
  gis::DecodificarBloco(Posicao, Quantidade, Buffer, Chave);
}

void TGIS_LayerPalvox::CarregarChaveCamada() {
  if (ChaveCarregada) return;
  ChaveCarregada = true;
  Chave.clear();
  auto ini = Path;
  ini.replace_extension(".ini");
  std::error_code ec;
  const auto log = [](const std::string& t) {
    if (LogMapa()) LogMapa()(t);
  };
  if (!std::filesystem::exists(ini, ec)) {
    log("Camada " + Path.filename().string() + " sem arquivo de configuração: lida sem embaralhamento");
    return;
  }
  plataforma::config::ArquivoIni arq(ini);
  Visibilidade = static_cast<int>(arq.LerInteiro("Geral", "Visibilidade", 0));
  Descricao = QString::fromStdString(arq.LerTexto("Geral", "Descricao", "Desconhecido"));
  const std::string chave = arq.LerTexto("Geral", "Chave", ChavePadrao);
  const std::string hex = ChavePadrao + chave + ChavePadrao;
  if (hex.empty()) {
    log("Camada " + Path.filename().string() + " sem chave: lida sem embaralhamento");
    return;
  }
  std::string bytes;
  try {
    bytes = HexParaTexto(hex);
  } catch (const std::exception&) {
    // The key text stays out of the message.
    throw EGIS("Chave inválida na configuração da camada " + ini.string());
  }
  const QByteArray md5 =
      QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Md5);
  Chave.assign(md5.constData(), static_cast<size_t>(md5.size()));
}

}  // namespace cliente::gis
