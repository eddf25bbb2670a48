#include "servidores/tunel/log_unidades.h"

#include <cerrno>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "servidores/tunel/protocolo.h"

namespace fs = std::filesystem;

namespace tunel {

namespace {

// "dd/mm/yy hh:nn:ss.zzz : " written by hand: it is on every line.
void Carimbo(std::string& s, double agora) {
  const plataforma::PartesDataHora p = plataforma::Decodificar(agora);
  char b[24];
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
  b[21] = ' ';
  b[22] = ':';
  b[23] = ' ';
  s.append(b, sizeof b);
}

}  // namespace

struct TLogDiarioUnidades::TArquivo {
  TArquivo(const fs::path& caminho, std::atomic<size_t>& abertos, std::atomic<size_t>& maximo) : fAbertos(abertos) {
    fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const size_t n = ++fAbertos;
      size_t m = maximo.load();
      while (n > m && !maximo.compare_exchange_weak(m, n)) {
      }
    }
  }
  ~TArquivo() {
    if (fd >= 0) {
      ::close(fd);
      --fAbertos;
    }
  }
  void Escrever(std::string_view linha) const {
    size_t feito = 0;
    while (feito < linha.size()) {
      const ssize_t n = ::write(fd, linha.data() + feito, linha.size() - feito);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      feito += static_cast<size_t>(n);
    }
  }
  int fd = -1;
  std::atomic<size_t>& fAbertos;
};

TLogDiarioUnidades::TLogDiarioUnidades(fs::path pasta, size_t maximoAbertos, int maximoDias,
                                       std::function<double()> agora, std::chrono::milliseconds intervalo)
    : fPasta(std::move(pasta)),
      fMaximoAbertos(std::max<size_t>(1, maximoAbertos)),
      fMaximoDias(maximoDias),
      fAgora(agora ? std::move(agora) : std::function<double()>([] { return plataforma::Agora(); })),
      fIntervalo(intervalo) {
  fThread = std::thread([this] { Escritor(); });
}

TLogDiarioUnidades::~TLogDiarioUnidades() {
  {
    std::lock_guard g(fTravaFila);
    fParar = true;
  }
  fCvFila.notify_all();
  fThread.join();
}

// The queue is taken whole when the interval ends or it grows long: a unit's lines of the batch
// then cost one write, and a file's opening serves all of them.
void TLogDiarioUnidades::Escritor() {
  constexpr size_t kLoteLongo = 50000;
  std::vector<TLinha> lote;
  for (;;) {
    bool parar;
    {
      std::unique_lock g(fTravaFila);
      fCvFila.wait_for(g, fIntervalo,
                       [&] { return fParar || fFila.size() >= kLoteLongo || (fPedidos > 0 && !fFila.empty()); });
      lote.swap(fFila);
      parar = fParar;
    }
    Gravar(lote);
    {
      std::lock_guard g(fTravaFila);
      fGravadas += lote.size();
    }
    fCvGravado.notify_all();
    lote.clear();
    if (parar) {
      std::lock_guard g(fTravaFila);
      if (fFila.empty()) return;
    }
  }
}

void TLogDiarioUnidades::Descarregar() {
  std::unique_lock g(fTravaFila);
  const uint64_t alvo = fEnfileiradas;
  ++fPedidos;
  fCvFila.notify_all();
  fCvGravado.wait(g, [&] { return fGravadas >= alvo; });
  fPedidos--;
}

fs::path TLogDiarioUnidades::Arquivo(std::string_view numeroSerie, double dia) const {
  const std::string serial = SerialParaCaminho(numeroSerie);
  return fPasta / serial / ("avl_" + serial + "_" + plataforma::CarimboDia(dia) + ".log");
}

size_t TLogDiarioUnidades::ArquivosAbertos() const {
  std::lock_guard g(fTrava);
  return fAbertos.size();
}

void TLogDiarioUnidades::LimparDiasAntigos(const std::string& serial, double agora) {
  const std::string prefixo = "avl_" + serial + "_";
  const double hoje = std::floor(agora);
  std::error_code ec;
  fs::directory_iterator it(fPasta / serial, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string nome = it->path().filename().string();
    if (nome.size() != prefixo.size() + 10 || nome.compare(0, prefixo.size(), prefixo) != 0 ||
        nome.compare(prefixo.size() + 6, 4, ".log") != 0)
      continue;
    const std::string data = nome.substr(prefixo.size(), 6);
    bool digitos = true;
    for (char c : data) digitos = digitos && c >= '0' && c <= '9';
    if (!digitos) continue;
    const int aa = std::stoi(data.substr(0, 2)), mm = std::stoi(data.substr(2, 2)), dd = std::stoi(data.substr(4, 2));
    if (!plataforma::DataValida(2000 + aa, mm, dd)) continue;
    if (hoje - plataforma::CodificarData(2000 + aa, mm, dd) > fMaximoDias) {
      std::error_code ecApagar;
      fs::remove(it->path(), ecApagar);
    }
  }
}

// With fTrava held.
std::shared_ptr<TLogDiarioUnidades::TArquivo> TLogDiarioUnidades::Abrir(const std::string& serial, int64_t dia,
                                                                        double agora) {
  auto it = fAbertos.find(serial);
  if (it != fAbertos.end()) {
    if (it->second.dia == dia && it->second.arquivo->fd >= 0) {
      fUso.splice(fUso.begin(), fUso, it->second.posicao);
      return it->second.arquivo;
    }
    fUso.erase(it->second.posicao);
    fAbertos.erase(it);
  }
  // Room for one more descriptor: the least recently written files with no line in flight are
  // closed (a file a thread is still writing stays open until that line is done, and would
  // count against the cap meanwhile).
  for (auto pos = fUso.end(); fDescritores.load() >= fMaximoAbertos && pos != fUso.begin();) {
    --pos;
    auto e = fAbertos.find(*pos);
    if (e->second.arquivo.use_count() > 1) continue;
    fAbertos.erase(e);
    pos = fUso.erase(pos);
  }
  std::error_code ec;
  fs::create_directories(fPasta / serial, ec);
  auto dl = fDiaLimpo.find(serial);
  if (dl == fDiaLimpo.end() || dl->second != dia) {
    LimparDiasAntigos(serial, agora);
    fDiaLimpo[serial] = dia;
  }
  auto arquivo = std::make_shared<TArquivo>(Arquivo(serial, agora), fDescritores, fMaximoObservado);
  // A file that did not open is not kept: the next line tries again.
  if (arquivo->fd < 0) return arquivo;
  fUso.push_front(serial);
  fAbertos.emplace(serial, TEntrada{arquivo, dia, fUso.begin()});
  return arquivo;
}

void TLogDiarioUnidades::Adicionar(std::string_view numeroSerie, std::string_view texto) {
  const double agora = fAgora();
  TLinha l;
  l.serial = SerialParaCaminho(numeroSerie);
  l.dia = static_cast<int64_t>(std::floor(agora));
  l.agora = agora;
  l.texto.reserve(texto.size() + 26);
  Carimbo(l.texto, agora);
  l.texto += plataforma::Utf8ParaCp1252(texto);
  l.texto += "\r\n";
  {
    std::lock_guard g(fTravaFila);
    fFila.push_back(std::move(l));
    ++fEnfileiradas;
  }
}

void TLogDiarioUnidades::Gravar(std::vector<TLinha>& lote) {
  if (lote.empty()) return;
  // Each unit's lines of one day, in their order, joined.
  struct TGrupo {
    TLinha* primeira;
    std::string conteudo;
  };
  std::vector<TGrupo> grupos;
  std::unordered_map<std::string, size_t> indice;
  indice.reserve(lote.size());
  for (auto& l : lote) {
    std::string chave = l.serial;
    chave += '\0';
    chave += std::to_string(l.dia);
    auto [it, novo] = indice.try_emplace(std::move(chave), grupos.size());
    if (novo) grupos.push_back({&l, {}});
    grupos[it->second].conteudo += l.texto;
  }
  for (auto& g : grupos) {
    std::shared_ptr<TArquivo> arquivo;
    {
      std::lock_guard t(fTrava);
      arquivo = Abrir(g.primeira->serial, g.primeira->dia, g.primeira->agora);
    }
    if (arquivo->fd >= 0) arquivo->Escrever(g.conteudo);
  }
}

}  // namespace tunel
