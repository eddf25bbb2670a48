// Every screen of the menu at a real fleet's size: the client program (Qt offscreen, its real main
// window and menu) logged in as DEMO's ADMIN against a PonteCliente of its own (a child process,
// no broker, private ports on loopback) on the reference installation ("scripts/database.sh
// escala"). For every enabled menu item that opens a screen: the choice made, the time until the
// screen is ready for work, the time its remote calls took in that span (the sum of the calls'
// own times as the channel measures them), the ratio of the two, and the client's resident
// memory; then the screen is closed. The fleet screen also times the move of its markers for one
// pushed batch of positions of every vehicle. Every report window then runs its standard request
// (see Pedir): the time to the preview's first page, the remote calls' time in that span and the
// preview's page count. Prints one table sorted by the ratio and writes it as CSV.
//
//   bench_escala [--banco 127.0.0.1:/abs/path.fdb] [--tela <class,...>] [--csv <file>] [--lote <positions>]
//                [--memoria <minutes>] [--captura <folder>] [--relatorios] [--sem-pedidos] [--pular <class,...>]
//                [--usuario <DEMO's user, ADMIN by default>] [--perfil]
//
// --relatorios: the report windows only; --sem-pedidos: the windows opened, no standard request run;
// --pular: screens left out (classes separated by commas).
// --perfil: each screen's opening as it happened: the calls answered, each widget class's paints,
// the map views' loads and their pages ready, in ms from the click.
// --banco: the reference installation (default var/firebird/data/escala.fdb of the checkout).
// --memoria: after the table, the fleet screen, the sector screen and the alarm monitor left open,
// the resident memory at rest, then positions pushed for that many minutes at one per vehicle
// every 30 s, the memory read every 30 s.
//
// Ready for work: the screen is shown, no wait dialog is up, no remote call is waiting for its
// answer, and for a quiet spell nothing more happens in it (no call answered, nothing painted in
// its windows, a map page's drawing included); the time is taken at the last of those events, so
// the quiet spell itself is not counted. A screen that draws its sectors on the map one per tick
// (its gauge "progressoSetores" up) is ready for work before that drawing ends: its grid filled, no
// call waiting and its map page answering (a script round trip, timed in the row's state); paints
// do not hold the quiet spell back while the drawing runs (each tick repaints the map, the gauge
// and the status bar under it, and yields to the user between ticks), and the row's state gives
// the moment the drawing ended ("drawn at").
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMdiArea>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/escala/pedidos.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/programa/uTelasPrograma.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/uMenuPrincipal.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/medida.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;

namespace {

constexpr auto kQuieto = 400ms;  // the quiet spell that closes a screen's opening
constexpr auto kLimite = 120s;   // a screen not ready by then is reported as such
constexpr int kVeiculoBase = 1;  // vehicles 1..N of DEMO get the pushed positions

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double RssMiB() {
  std::ifstream f("/proc/self/statm");
  long paginas = 0, residentes = 0;
  f >> paginas >> residentes;
  return residentes * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The client's resident memory with its map pages' renderer processes (its descendants, the
// server's process tree left out), in MiB.
double RssArvoreMiB(pid_t servidor) {
  std::map<pid_t, pid_t> pai;
  std::map<pid_t, long> residentes;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string nome = e.path().filename().string();
    if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream st(e.path() / "stat");
    std::string linha;
    std::getline(st, linha);
    const auto fim = linha.rfind(')');
    if (fim == std::string::npos || fim + 2 > linha.size()) continue;
    std::istringstream resto(linha.substr(fim + 2));
    char estado;
    pid_t ppid = 0;
    resto >> estado >> ppid;
    long paginas = 0, res = 0;
    std::ifstream(e.path() / "statm") >> paginas >> res;
    const pid_t pid = static_cast<pid_t>(std::stol(nome));
    pai[pid] = ppid;
    residentes[pid] = res;
  }
  long total = 0;
  for (const auto& [pid, res] : residentes) {
    for (pid_t p = pid; p > 1; p = pai.count(p) ? pai[p] : 0) {
      if (p == servidor) break;
      if (p == ::getpid()) {
        total += res;
        break;
      }
    }
  }
  return total * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- the server: a child process, told over a pipe what to push ----

// Commands: 'S' <4-byte length> <session id> names the client's session; 'P' <4-byte count>
// <4-byte sequence> pushes one list of positions of vehicles kVeiculoBase.. (count of them) to it.
[[noreturn]] void RodarServidor(const std::filesystem::path& pasta, int pronto, int comandos) {
  try {
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, pasta);
    const char ok = 'R';
    if (::write(pronto, &ok, 1) != 1) ::_exit(3);
    std::string sessao;
    auto ler = [&](void* p, size_t n) {
      auto* b = static_cast<char*>(p);
      while (n > 0) {
        const ssize_t r = ::read(comandos, b, n);
        if (r <= 0) return false;
        b += r;
        n -= static_cast<size_t>(r);
      }
      return true;
    };
    for (char c; ler(&c, 1);) {
      uint32_t a = 0, b = 0;
      if (c == 'S') {
        if (!ler(&a, 4)) break;
        sessao.assign(a, '\0');
        if (!ler(sessao.data(), a)) break;
      } else if (c == 'P') {
        if (!ler(&a, 4) || !ler(&b, 4)) break;
        tgr::ListaPontoPeriodico lista;
        // Now, as the units' clock gives it: GMT and the company's time three hours behind.
        const double gmt =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 86400.0 +
            25569.0;
        for (uint32_t i = 0; i < a; ++i) {
          auto& p = lista.Add();
          const int v = kVeiculoBase + static_cast<int>(i);
          p.CodigoVeiculo = v;
          p.CodigoAVL = v;
          // A small step each batch, so every marker moves.
          p.Latitude = -23400000 - (v % 20) * 8000 - static_cast<int>(b % 50) * 60;
          p.Longitude = -46900000 + (v % 30) * 8000 + static_cast<int>(b % 50) * 60;
          p.Velocidade = 30;
          p.DataHoraGMT = gmt;
          p.DataHora = gmt - 3.0 / 24;
          p.Logradouro = "RUA DA ESCALA";
        }
        sdb::TEventosRastreamento_Writer w(ponte->ServidorRemoto()->Eventos());
        w.SessionList = {sessao};
        w.AoReceberListaPeriodicos("", &lista);
      }
    }
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_escala (server): %s\n", e.what());
    ::_exit(2);
  }
  ::_exit(0);
}

struct Servidor {
  pid_t pid = -1;
  int comandos = -1;
  void Enviar(const std::string& bytes) const {
    if (::write(comandos, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw Exception("the server's pipe is closed");
  }
  void Sessao(const std::string& id) const {
    std::string b = "S";
    const uint32_t n = static_cast<uint32_t>(id.size());
    b.append(reinterpret_cast<const char*>(&n), 4);
    Enviar(b + id);
  }
  void Empurrar(uint32_t quantos, uint32_t sequencia) const {
    std::string b = "P";
    b.append(reinterpret_cast<const char*>(&quantos), 4);
    b.append(reinterpret_cast<const char*>(&sequencia), 4);
    Enviar(b);
  }
  ~Servidor() {
    if (comandos >= 0) ::close(comandos);
    if (pid > 0) {
      for (auto fim = Relogio::now() + 30s; ::waitpid(pid, nullptr, WNOHANG) != pid;) {
        if (Relogio::now() > fim) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
    }
  }
};

// ---- what happens in the client while a screen opens ----

// Notes the last paint of a screen's widgets and every wait dialog shown or hidden. The main
// window's own widgets (its notices ticker runs all the time) do not count; its MDI screens do.
class Atividade : public QObject {
public:
  QWidget* principal = nullptr;
  Relogio::time_point ultimaPintura{};
  Relogio::time_point ultimaEspera{};
  Relogio::time_point marco{};  // primeiraPintura: the first screen paint after it
  Relogio::time_point primeiraPintura{};
  const char* ultimoPintado = "";
  // A screen's paced drawing is under way (see the file's head): its paints go to
  // ultimaPinturaDesenho instead.
  bool desenhando = false;
  bool desenhoVisto = false;
  Relogio::time_point ultimaPinturaDesenho{};
  // --perfil: what happens while a screen opens, from `inicio`: each widget class's paints (first,
  // last, count) and the map views' load start, end and page ready.
  bool perfil = false;
  Relogio::time_point inicio{};
  struct TPinturas {
    double primeira = 0, ultima = 0;
    int vezes = 0;
  };
  std::map<std::string, TPinturas> pinturas;
  std::vector<std::pair<double, std::string>> marcos;
  // The tables the screen opened: calls, their time and rows, by table.
  struct TAberturas {
    int vezes = 0;
    double ms = 0;
    size_t linhas = 0;
  };
  std::map<std::string, TAberturas> aberturas;
  std::set<QObject*> vistas;
  qint64 inicioEpoca = 0;  // the click on the wall clock, where the pages' own clocks start
  double Agora() const { return Ms(Relogio::now() - inicio); }
  // Each followed map page's own account of its load (navigation and paint timings), on the
  // click's clock.
  void LerTemposPaginas() {
    for (QObject* o : vistas) {
      auto* v = qobject_cast<QWebEngineView*>(o);
      if (!v || !v->page()) continue;
      const std::string nome = v->objectName().isEmpty() ? "view" : v->objectName().toStdString();
      QString texto;
      bool lido = false;
      v->page()->runJavaScript(
          "JSON.stringify({o: performance.timeOrigin, n: (performance.getEntriesByType('navigation')[0] || {}),"
          " p: performance.getEntriesByType('paint').map((e) => [e.name, e.startTime])})",
          [&](const QVariant& r) {
            texto = r.toString();
            lido = true;
          });
      const auto limite = Relogio::now() + 5s;
      while (!lido && Relogio::now() < limite) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const QJsonObject j = QJsonDocument::fromJson(texto.toUtf8()).object();
      const double origem = j.value("o").toDouble() - static_cast<double>(inicioEpoca);
      const QJsonObject n = j.value("n").toObject();
      marcos.emplace_back(origem, nome + " page: navigation start");
      for (const char* k : {"responseEnd", "domInteractive", "domContentLoadedEventEnd", "loadEventEnd"})
        if (n.contains(k)) marcos.emplace_back(origem + n.value(k).toDouble(), nome + " page: " + k);
      for (const auto& e : j.value("p").toArray())
        marcos.emplace_back(origem + e.toArray().at(1).toDouble(),
                            nome + " page: " + e.toArray().at(0).toString().toStdString());
    }
  }
  void Marcar(std::string o) { marcos.emplace_back(Agora(), std::move(o)); }
  void Seguir(QWebEngineView* v) {
    if (!vistas.insert(v).second) return;
    const std::string nome = v->objectName().isEmpty() ? "view" : v->objectName().toStdString();
    QObject::connect(v, &QObject::destroyed, this, [this, v] { vistas.erase(v); });
    QObject::connect(v, &QWebEngineView::loadStarted, this, [this, nome] { Marcar(nome + " load started"); });
    QObject::connect(v, &QWebEngineView::loadFinished, this,
                     [this, nome](bool ok) { Marcar(nome + (ok ? " load finished" : " load failed")); });
    if (auto* m = qobject_cast<cliente::web::PaginaMapa*>(v))
      QObject::connect(m, &cliente::web::PaginaMapa::paginaPronta, this,
                       [this, nome] { Marcar(nome + " page ready"); });
  }
  bool DeTela(QWidget* w) const {
    if (w->window() != principal) return true;
    for (QWidget* p = w; p; p = p->parentWidget())
      if (qobject_cast<QMdiSubWindow*>(p)) return true;
    return false;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Paint:
      case QEvent::UpdateRequest:
        if (auto* w = qobject_cast<QWidget*>(o); w && DeTela(w)) {
          if (desenhando) {
            ultimaPinturaDesenho = Relogio::now();
            break;
          }
          ultimaPintura = Relogio::now();
          ultimoPintado = w->metaObject()->className();
          if (primeiraPintura < marco) primeiraPintura = ultimaPintura;
          if (perfil && e->type() == QEvent::Paint) {
            auto& p = pinturas[ultimoPintado];
            if (p.vezes++ == 0) p.primeira = Agora();
            p.ultima = Agora();
          }
        }
        break;
      case QEvent::ChildPolished:
        if (perfil)
          if (auto* v = qobject_cast<QWebEngineView*>(static_cast<QChildEvent*>(e)->child())) Seguir(v);
        break;
      case QEvent::Show:
      case QEvent::Hide:
        if (qobject_cast<cliente::TfrmAguarde*>(o)) ultimaEspera = Relogio::now();
        break;
      default: break;
    }
    return false;
  }
};

bool EsperaVisivel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<cliente::TfrmAguarde*>(w) && w->isVisible()) return true;
  return false;
}

// A screen's paced drawing gauge is up, over a screen whose grid holds rows (the grid filled is
// part of being ready for work).
bool DesenhoVisivel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    for (auto* g : w->findChildren<QProgressBar*>("progressoSetores"))
      if (g->isVisible()) {
        for (QWidget* tela = g->parentWidget(); tela; tela = tela->parentWidget())
          for (auto* grade : tela->findChildren<QTableView*>())
            if (grade->isVisible() && grade->model() && grade->model()->rowCount() > 0) return true;
        return false;
      }
  return false;
}

// The map page of the screen that is drawing answers a script: the time of the round trip, or a
// negative value when it did not answer within 5 s.
double RespostaMapa() {
  for (QWidget* w : QApplication::topLevelWidgets())
    for (auto* v : w->findChildren<QWebEngineView*>()) {
      if (!v->isVisible() || !v->page()) continue;
      bool respondeu = false;
      const auto t0 = Relogio::now();
      v->page()->runJavaScript("1", [&](const QVariant&) { respondeu = true; });
      while (!respondeu && Relogio::now() - t0 < 5s) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      return respondeu ? Ms(Relogio::now() - t0) : -1;
    }
  return -1;
}

struct Linha {
  std::string classe, item, legenda, situacao = "ok";
  double ms = 0, msDados = 0, rss = 0;
  uint64_t chamadas = 0;
  int paginas = -1;  // a report's preview pages (-1: not a report run)
  double Razao() const { return msDados > 0 ? ms / msDados : 0; }
};

class Bancada {
public:
  Bancada(cliente::TProgramaCentralFrota& p, Atividade& a) : programa(p), atividade(a) {}

  // Waits, from `t0`, until the client is quiet (see the file's head); `pronto` says whether the
  // screen itself is up. Returns the moment of the last activity, or nothing past kLimite.
  std::optional<Relogio::time_point> Aguardar(Relogio::time_point t0, const std::function<bool()>& pronto) {
    auto ultima = t0;
    const auto medidaInicial = remoto::MedidaDoProcesso();
    uint64_t respondidas = medidaInicial.Chamadas;
    auto proximaVerificacao = t0;
    bool ocupado = true;
    // The loop sleeps in the event queue, woken by the next event (a page's request through the
    // scheme, a channel message, an answer) or by this timer: a fixed sleep between turns would
    // hold every one of a map page's requests and messages, which the program's own loop does not.
    QTimer despertador;
    despertador.start(2);
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      const auto agora = Relogio::now();
      if (agora - t0 > kLimite) return std::nullopt;
      const auto m = remoto::MedidaDoProcesso();
      if (m.Chamadas != respondidas) {
        if (atividade.perfil)
          atividade.Marcar(
              fmt::format("{} call(s) answered, {:.1f} ms of data so far", m.Chamadas - respondidas,
                          std::chrono::duration<double, std::milli>(m.Tempo - medidaInicial.Tempo).count()));
        respondidas = m.Chamadas;
        ultima = agora;
      }
      ultima = std::max({ultima, atividade.ultimaPintura, atividade.ultimaEspera});
      // The window list is walked every 50 ms only: walking it at every turn would be most of
      // what the client does while it waits.
      if (agora >= proximaVerificacao) {
        ocupado = EsperaVisivel() || !pronto();
        atividade.desenhando = DesenhoVisivel();
        if (atividade.desenhando) atividade.desenhoVisto = true;
        proximaVerificacao = agora + 50ms;
      }
      if (m.Pendentes > 0 || ocupado) {
        ultima = std::max(ultima, agora);
        continue;
      }
      if (agora - ultima >= kQuieto) return ultima;
    }
  }

  // Closes every screen the main window keeps and every other window that came up.
  void FecharTudo(const std::set<QWidget*>& antes) {
    auto* mdi = programa.Principal->AreaMDI();
    for (auto* s : mdi->subWindowList()) s->close();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !antes.count(w) && w != programa.Principal.get()) w->close();
    Aguardar(Relogio::now(), [] { return true; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::set<QWidget*> Visiveis() const {
    std::set<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) r.insert(w);
    return r;
  }

  Linha Abrir(const cliente::TItemMenu& item) {
    Linha l{item.Classe, item.Nome, item.Legenda};
    auto* mdi = programa.Principal->AreaMDI();
    const auto antes = Visiveis();
    const auto subAntes = mdi->subWindowList().size();
    const auto m0 = remoto::MedidaDoProcesso();
    QPointer<QWidget> modal;
    bool modalPronto = false;
    std::optional<Relogio::time_point> fimModal;
    // A modal screen runs its own loop inside the choice: it is watched and closed from a timer.
    QTimer vigia;
    vigia.setInterval(10);
    auto t0 = Relogio::now();
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || modalPronto) return;
      if (qobject_cast<cliente::TfrmAguarde*>(w)) return;
      modal = w;
      vigia.stop();
      fimModal = Aguardar(t0, [&] { return modal && modal->isVisible(); });
      modalPronto = true;
      if (modal) modal->close();
      if (auto* d = qobject_cast<QDialog*>(modal.data())) d->reject();
    });
    vigia.start();
    QAction* a = programa.Principal->Item(item.Nome);
    t0 = Relogio::now();
    atividade.inicio = t0;
    atividade.inicioEpoca = QDateTime::currentMSecsSinceEpoch();
    atividade.pinturas.clear();
    atividade.marcos.clear();
    atividade.aberturas.clear();
    atividade.desenhando = atividade.desenhoVisto = false;
    a->trigger();
    if (atividade.perfil) atividade.Marcar("the menu choice returned");
    std::optional<Relogio::time_point> fim;
    if (modalPronto) {
      fim = fimModal;
      l.situacao = "modal";
    } else {
      fim = Aguardar(t0, [&] {
        return static_cast<size_t>(mdi->subWindowList().size()) > static_cast<size_t>(subAntes) ||
               Visiveis().size() > antes.size() || modalPronto;
      });
      if (modalPronto) fim = fimModal;
    }
    vigia.stop();
    const auto m1 = remoto::MedidaDoProcesso();
    if (!fim) {
      // What kept it from settling.
      l.situacao = fmt::format("not ready (last painted {}, {} calls waiting, wait dialog {})", atividade.ultimoPintado,
                               remoto::MedidaDoProcesso().Pendentes, EsperaVisivel() ? "up" : "down");
      fim = Relogio::now();
    } else if (mdi->subWindowList().size() == static_cast<qsizetype>(subAntes) && Visiveis().size() <= antes.size() &&
               !modalPronto) {
      l.situacao = "no window";
    }
    if (!pastaCapturas.empty() && !modalPronto) {
      // The screen as it stands when ready: the main window with the new MDI screen, or the new window.
      QWidget* alvo =
          mdi->subWindowList().size() > static_cast<qsizetype>(subAntes) ? programa.Principal.get() : nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (!alvo && w->isVisible() && !antes.count(w)) alvo = w;
      if (alvo)
        alvo->grab().save(
            QString::fromStdString((std::filesystem::path(pastaCapturas) / (l.classe + ".png")).string()));
    }
    l.ms = Ms(*fim - t0);
    if (atividade.desenhoVisto && !modalPronto) {
      // Ready for work while the sectors are still being drawn: the map answers, and the drawing's
      // end is waited for and given in the row's state.
      const double resposta = RespostaMapa();
      if (atividade.perfil) atividade.Marcar(fmt::format("ready for work; the map answered in {:.1f} ms", resposta));
      const auto desenhado = Aguardar(Relogio::now(), [] { return !DesenhoVisivel(); });
      const double ate = desenhado ? Ms(std::max(*desenhado, atividade.ultimaPinturaDesenho) - t0) : -1;
      l.situacao += fmt::format(" (map answered in {:.0f} ms, drawn at {:.0f} ms)", resposta, ate);
      if (atividade.perfil) atividade.Marcar("the drawing ended");
    }
    if (atividade.perfil) {
      atividade.LerTemposPaginas();
      auto marcos = atividade.marcos;
      for (const auto& [classe, p] : atividade.pinturas)
        marcos.emplace_back(
            p.primeira, fmt::format("{} painted first ({} paints, the last at {:.1f} ms)", classe, p.vezes, p.ultima));
      std::stable_sort(marcos.begin(), marcos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      fmt::print("{} opening, ms from the click (ready at {:.1f} ms):\n", l.classe, l.ms);
      for (const auto& [ms, o] : marcos) fmt::print("  {:>9.1f}  {}\n", ms, o);
      std::vector<std::pair<std::string, Atividade::TAberturas>> tabelas(atividade.aberturas.begin(),
                                                                         atividade.aberturas.end());
      std::stable_sort(tabelas.begin(), tabelas.end(),
                       [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
      fmt::print("  tables opened (calls, their time, rows):\n");
      for (const auto& [nome, a] : tabelas)
        fmt::print("  {:>5} x {:>9.1f} ms {:>7} rows  {}\n", a.vezes, a.ms, a.linhas, nome);
    }
    l.msDados = std::chrono::duration<double, std::milli>(m1.Tempo - m0.Tempo).count();
    l.chamadas = m1.Chamadas - m0.Chamadas;
    l.rss = RssMiB();
    return l;
  }

  // The report a window hands to its preview, seen in place of the preview: its pages laid out
  // and the first one drawn at screen resolution, as the preview does before the user sees it.
  struct Apresentado {
    bool visto = false;
    int paginas = 0;
    Relogio::time_point primeiraPagina{};
    remoto::MedidaChamadas medida{};
  };
  Apresentado apresentado;
  void InstalarApresentacao() {
    cliente::relatorios::ApresentacaoRelatorio() = [this](cliente::IRelatorio& r, QWidget*) {
      apresentado.paginas = r.Paginas();
      const QRect pagina = r.Layout().fullRectPixels(96);
      QImage imagem(pagina.size(), QImage::Format_RGB32);
      imagem.fill(Qt::white);
      {
        QPainter p(&imagem);
        r.DesenharPagina(p, 1);
      }
      apresentado.primeiraPagina = Relogio::now();
      apresentado.medida = remoto::MedidaDoProcesso();
      apresentado.visto = true;
    };
  }

  // A report window's standard request, on the window as it opened (its defaults: the period is
  // today, the installation's busiest day): in the windows with the shared vehicle frame, the
  // first 50 vehicles of the list checked; then its print button. Timed from the click to the
  // preview's first page; a window that answers with a message instead reports it.
  Linha Pedir(const cliente::TItemMenu& item, QWidget* janela, const std::vector<std::string>& caixas) {
    Linha l{item.Classe, std::string(item.Nome) + " request", item.Legenda};
    l.paginas = 0;
    // A box the window raises in its own loop (no data, a check refused) is read and closed.
    std::string mensagem;
    // A report with a preview of its own (its own preview window, its map window) is timed to
    // that window ready for work, then the window is closed.
    bool proprio = false;
    std::optional<Relogio::time_point> fimProprio;
    Relogio::time_point t0{};
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || qobject_cast<cliente::TfrmAguarde*>(w)) return;
      if (t0 != Relogio::time_point{} && escala::PreviewProprio(w)) {
        if (proprio) return;
        proprio = true;
        vigia.stop();
        QPointer<QWidget> janelaPropria = w;
        fimProprio = Aguardar(t0, [&] { return janelaPropria && janelaPropria->isVisible(); });
        apresentado.medida = remoto::MedidaDoProcesso();
        if (janelaPropria) janelaPropria->close();
        if (auto* d = qobject_cast<QDialog*>(janelaPropria.data())) d->reject();
        return;
      }
      if (auto* caixa = qobject_cast<QMessageBox*>(w))
        mensagem = caixa->text().toStdString();
      else
        mensagem = w->metaObject()->className();
      if (auto* d = qobject_cast<QDialog*>(w))
        d->done(QDialog::Rejected);
      else
        w->close();
    });
    vigia.start();
    // Hour edits a window leaves blank: the whole day.
    for (auto* e : janela->findChildren<QLineEdit*>()) {
      const QString nome = e->objectName().toLower();
      if (e->inputMask().isEmpty() || !nome.contains("hora") || e->text().contains(QRegularExpression("[0-9]")))
        continue;
      if (nome.contains("ini"))
        e->setText("00:00");
      else if (nome.contains("termino") || nome.contains("fim") || nome.contains("final"))
        e->setText("23:59");
    }
    // The selection: the vehicle frame's first 50 vehicles it takes (a vehicle it refuses, say
    // one without a calibration factor, is passed over), or else the first 50 rows of the
    // window's longest list clicked as the user clicks them (its sectors, its alarm kinds...).
    int marcados = 0;
    const auto script = escala::PrepararPedido(item.Classe, janela);
    if (script) {
      // The window's own standard request (bench/cliente/escala/pedidos.cpp).
    } else if (auto* moldura = janela->findChild<cliente::relatorios::TMolduraRelatorio*>()) {
      const int linhas = moldura->ModeloVeiculos().rowCount();
      for (int i = 0; i < linhas && static_cast<int>(moldura->Selecao().Itens().size()) < 50; ++i)
        moldura->grdVeiculosCellClick(i, 0);
      marcados = static_cast<int>(moldura->Selecao().Itens().size());
    } else {
      QTableView* lista = nullptr;
      for (auto* g : janela->findChildren<QTableView*>())
        if (g->isVisible() && g->model() && g->model()->rowCount() > 0 &&
            (!lista || g->model()->rowCount() > lista->model()->rowCount()))
          lista = g;
      for (int i = 0; lista && i < lista->model()->rowCount() && i < 50; ++i, ++marcados) {
        const QModelIndex indice = lista->model()->index(i, 0);
        lista->scrollTo(indice);
        const QPointF c = lista->visualRect(indice).center();
        const QPointF g = lista->viewport()->mapToGlobal(c);
        QMouseEvent aperto(QEvent::MouseButtonPress, c, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lista->viewport(), &aperto);
        QMouseEvent solta(QEvent::MouseButtonRelease, c, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(lista->viewport(), &solta);
      }
    }
    Aguardar(Relogio::now(), [] { return true; });
    mensagem.clear();
    QPushButton* botao = janela->findChild<QPushButton*>("btnImprimir");
    if (!botao)
      for (auto* b : janela->findChildren<QPushButton*>()) {
        const QString t = b->text().remove('&');
        if (b->isVisible() && (t == "Imprimir" || t == "Visualizar" || t == "Visualizar Relatório")) {
          botao = b;
          break;
        }
      }
    if (!botao) {
      l.situacao = "no print button";
      return l;
    }
    apresentado = {};
    const size_t caixasAntes = caixas.size();
    const auto m0 = remoto::MedidaDoProcesso();
    t0 = Relogio::now();
    botao->click();
    const auto fim = proprio ? fimProprio : Aguardar(t0, [&] {
      return apresentado.visto || proprio || caixas.size() > caixasAntes || !mensagem.empty();
    });
    vigia.stop();
    const auto m1 = apresentado.visto || proprio ? apresentado.medida : remoto::MedidaDoProcesso();
    const auto t1 = apresentado.visto ? apresentado.primeiraPagina
                    : proprio         ? fimProprio.value_or(Relogio::now())
                                      : fim.value_or(Relogio::now());
    l.ms = Ms(t1 - t0);
    l.msDados = std::chrono::duration<double, std::milli>(m1.Tempo - m0.Tempo).count();
    l.chamadas = m1.Chamadas - m0.Chamadas;
    l.rss = RssMiB();
    l.paginas = apresentado.paginas;
    // A request longer than the wait's limit that still reached its preview is a finished run.
    l.situacao = apresentado.visto ? "ok"
                 : proprio         ? (fimProprio ? "ok (its own preview window)" : "not ready (its own preview window)")
                 : !fim            ? "not ready"
                                   : "no preview";
    if (script)
      l.legenda = *script;
    else if (marcados > 0)
      l.legenda = fmt::format("{} rows checked, today", marcados);
    if (caixas.size() > caixasAntes) mensagem = caixas.back();
    if (!mensagem.empty()) l.situacao += " (message: " + mensagem.substr(0, 60) + ")";
    return l;
  }

  cliente::TProgramaCentralFrota& programa;
  Atividade& atividade;
  std::string pastaCapturas;  // --captura: each screen saved there as <class>.png once ready
};

std::string Csv(std::string s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

std::string Argumento(int argc, char** argv, const char* nome, const std::string& padrao) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], nome) == 0) return argv[i + 1];
  return padrao;
}

}  // namespace

int main(int argc, char** argv) {
  // The client runs on the company's clock (DEMO: three hours behind GMT, as the reference
  // installation's day is made), so its "today" is the installation's.
  ::setenv("TZ", "<-03>3", 0);
  ::tzset();
  const std::string banco = Argumento(
      argc, argv, "--banco", "127.0.0.1:" + (teste::DiretorioVar() / "firebird" / "data" / "escala.fdb").string());
  const std::string soTela = Argumento(argc, argv, "--tela", "");
  const std::string pular = Argumento(argc, argv, "--pular", "");
  const std::string csv = Argumento(argc, argv, "--csv", "escala.csv");
  const int lote = std::atoi(Argumento(argc, argv, "--lote", "2000").c_str());
  const double minutos = std::atof(Argumento(argc, argv, "--memoria", "0").c_str());
  const std::string capturas = Argumento(argc, argv, "--captura", "");
  // Another of DEMO's users (OPERADOR): the menu that user's rights leave.
  const std::string usuario = Argumento(argc, argv, "--usuario", "ADMIN");
  const auto chave = [&](const char* nome) {
    return std::find_if(argv + 1, argv + argc, [&](const char* a) { return std::strcmp(a, nome) == 0; }) != argv + argc;
  };
  const bool soRelatorios = chave("--relatorios"), semPedidos = chave("--sem-pedidos");
  const std::string caminho = banco.substr(banco.find(':') + 1);
  std::string senha;
  std::getline(std::ifstream(teste::DiretorioVar() / "firebird" / "demo.password"), senha);
  if (senha.empty()) {
    fmt::print(stderr, "bench_escala: no demonstration password (scripts/database.sh seed)\n");
    return 1;
  }

  // The folders and the server's settings, before any thread starts: the server forks from here.
  const auto pasta = teste::PastaTemporaria("bench_escala");
  std::filesystem::create_directories(pasta / "servidor");
  std::filesystem::create_directories(pasta / "cliente" / "imagens");
  // The map pages where the program keeps them, beside its executable.
  std::error_code ec;
  std::filesystem::create_directory_symlink(NORVALE_PASTA_PAGINAS, pasta / "cliente" / "html", ec);
  const int porta = teste::PortaLivre();
  {
    std::ofstream(pasta / "servidor" / "PonteCliente.con")
        << teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(caminho), "PonteCliente");
    plataforma::config::ArquivoIni dat(pasta / "servidor" / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(porta));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
    dat.Salvar();
    plataforma::config::ArquivoIni cli(pasta / "cliente" / "CentralFrota.dat");
    cli.GravarTexto("ServidorDB", "Host", "127.0.0.1");
    cli.GravarTexto("ServidorDB", "Porta", std::to_string(porta));
    cli.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    cli.Salvar();
  }
  int pPronto[2], pComandos[2];
  if (::pipe(pPronto) != 0 || ::pipe(pComandos) != 0) return 1;
  Servidor servidor;
  servidor.pid = ::fork();
  if (servidor.pid == 0) {
    ::close(pPronto[0]);
    ::close(pComandos[1]);
    plataforma::config::DefinirPastaPrograma(pasta / "servidor");
    ServidorDataBase_Intf::Registrar();
    RodarServidor(pasta / "servidor", pPronto[1], pComandos[0]);
  }
  ::close(pPronto[1]);
  ::close(pComandos[0]);
  servidor.comandos = pComandos[1];
  char ok = 0;
  const auto tServidor = Relogio::now();
  if (::read(pPronto[0], &ok, 1) != 1 || ok != 'R') {
    fmt::print(stderr, "bench_escala: the server did not start\n");
    return 1;
  }
  ::close(pPronto[0]);
  fmt::print("PonteCliente up on {} in {:.1f} s\n", banco, Ms(Relogio::now() - tServidor) / 1000);

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  // As the program does: the map pages' scheme known before the application object (left out,
  // the engine serves the pages as an unknown scheme's, not as the client's users get them).
  cliente::web::RegistrarEsquemaPaginas();
  QApplication app(argc, argv);
  int codigo = 0;
  try {
    ServidorDataBase_Intf::Registrar();
    plataforma::config::DefinirPastaPrograma(pasta / "cliente");
    Atividade atividade;
    app.installEventFilter(&atividade);
    atividade.perfil = chave("--perfil");
    if (atividade.perfil)
      tabelas::DefinirObservadorAbertura(
          [&atividade](const std::string& nome, std::chrono::nanoseconds tempo, size_t n) {
            auto& a = atividade.aberturas[nome];
            ++a.vezes;
            a.ms += std::chrono::duration<double, std::milli>(tempo).count();
            a.linhas += n;
          });
    cliente::TProgramaCentralFrota programa;
    std::vector<std::string> caixas;
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pasta / "cliente" / "CentralFrota.dat";
    o.PastaPrograma = pasta / "cliente";
    cliente::PrepararOpcoesPrograma(o);
    const auto tLogin = Relogio::now();
    const bool logado = programa.Iniciar(o, [&](cliente::TdmPrincipal& d) {
      cliente::RegistrarTelasSessao(d);
      d.PedirLogin = [&, vez = 0](const cliente::TDadosLogin&) mutable -> std::optional<cliente::TDadosLogin> {
        if (vez++ > 0) return std::nullopt;
        return cliente::TDadosLogin{"DEMO", usuario, senha};
      };
      d.Caixa = [&](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
    if (!logado) throw Exception("the login failed");
    atividade.principal = programa.Principal.get();
    programa.Principal->resize(1600, 1000);
    programa.Principal->show();
    Bancada b(programa, atividade);
    b.pastaCapturas = capturas;
    b.InstalarApresentacao();
    if (!capturas.empty()) std::filesystem::create_directories(capturas);
    b.Aguardar(Relogio::now(), [] { return true; });
    fmt::print("logged in as {} of DEMO in {:.1f} s, client {:.0f} MiB\n", usuario, Ms(Relogio::now() - tLogin) / 1000,
               RssMiB());
    servidor.Sessao(programa.DM->CanalTCP_DB().ClientId());

    std::vector<Linha> linhas;
    for (const auto& item : cliente::ItensMenuPrincipal()) {
      // --tela takes one class or several separated by commas.
      if (!*item.Classe ||
          (!soTela.empty() && ("," + soTela + ",").find("," + std::string(item.Classe) + ",") == std::string::npos))
        continue;
      if (soRelatorios && std::string(item.Pai) != "Relatrios1") continue;
      if (("," + pular + ",").find("," + std::string(item.Classe) + ",") != std::string::npos) continue;
      // The locks ask for a password, and the ERP's login for another system.
      if (item.Guarda == cliente::TGuarda::SenhaTecnologias || item.Guarda == cliente::TGuarda::SenhaConsultaSQL ||
          item.Guarda == cliente::TGuarda::SenhaEnvioComandos || item.Guarda == cliente::TGuarda::LoginDatasul)
        continue;
      QAction* a = programa.Principal->Item(item.Nome);
      if (!a || !a->isEnabled() || !a->isVisible()) {
        fmt::print("{:<44} skipped: {}\n", std::string(item.Classe) + " (" + item.Nome + ")",
                   !a                ? "no item"
                   : !a->isVisible() ? "hidden"
                                     : "disabled");
        continue;
      }
      const auto antes = b.Visiveis();
      const size_t caixasAntes = caixas.size();
      Linha l = b.Abrir(item);
      if (caixas.size() > caixasAntes) l.situacao += " (message: " + caixas.back().substr(0, 60) + ")";
      fmt::print("{:<44} {:>9.1f} ms  data {:>9.1f} ms in {:>4} calls  {:>6.2f}x  {:>5.0f} MiB  {}\n",
                 std::string(item.Classe) + " (" + item.Nome + ")", l.ms, l.msDados, l.chamadas, l.Razao(), l.rss,
                 l.situacao);
      std::fflush(stdout);
      // The fleet screen: one pushed batch of every vehicle's position, until its markers moved.
      if (std::string(item.Classe) == "TfrmRastreamentoGeralWeb" && l.situacao == "ok" && lote > 0) {
        for (uint32_t s = 1; s <= 3; ++s) {
          const auto m0 = remoto::MedidaDoProcesso();
          const auto t0 = Relogio::now();
          atividade.marco = t0;
          servidor.Empurrar(static_cast<uint32_t>(lote), s);
          // The batch arrives as an event and waits for the event pump's next cycle; its delivery
          // paints the grid and the map, and the quiet spell ends it.
          const auto fim = b.Aguardar(t0, [&] { return atividade.primeiraPintura > t0; });
          const auto m1 = remoto::MedidaDoProcesso();
          Linha e{"TfrmRastreamentoGeralWeb", fmt::format("batch of {} positions #{}", lote, s), "marker move"};
          e.ms = fim ? Ms(*fim - t0) : Ms(Relogio::now() - t0);
          // From the delivery (the screen's first paint after the push) to the last drawing.
          const double entrega = fim ? Ms(*fim - atividade.primeiraPintura) : 0;
          e.legenda = fmt::format("delivery to drawn {:.1f} ms", entrega);
          e.situacao = fim ? "ok" : "not ready";
          e.msDados = std::chrono::duration<double, std::milli>(m1.Tempo - m0.Tempo).count();
          e.chamadas = m1.Chamadas - m0.Chamadas;
          e.rss = RssMiB();
          fmt::print("  {:<42} {:>9.1f} ms  data {:>9.1f} ms in {:>4} calls  {:>5.0f} MiB  {}, {}\n", e.item, e.ms,
                     e.msDados, e.chamadas, e.rss, e.situacao, e.legenda);
          linhas.push_back(e);
        }
      }
      // A report window: its standard request, while it is still open.
      if (!semPedidos && std::string(item.Pai) == "Relatrios1" && l.situacao.rfind("ok", 0) == 0) {
        QWidget* janela = nullptr;
        if (auto* sub = programa.Principal->AreaMDI()->activeSubWindow()) janela = sub->widget();
        for (QWidget* w : QApplication::topLevelWidgets())
          if (!janela && w->isVisible() && !antes.count(w) && w != programa.Principal.get()) janela = w;
        if (janela) {
          Linha r = b.Pedir(item, janela, caixas);
          fmt::print("  {:<42} {:>9.1f} ms  data {:>9.1f} ms in {:>4} calls  {:>6.2f}x  {:>3} pages  {}\n", r.item,
                     r.ms, r.msDados, r.chamadas, r.Razao(), r.paginas, r.situacao);
          std::fflush(stdout);
          linhas.push_back(r);
        }
      }
      b.FecharTudo(antes);
      linhas.push_back(l);
    }

    std::vector<const Linha*> ordem;
    for (const auto& l : linhas) ordem.push_back(&l);
    std::stable_sort(ordem.begin(), ordem.end(), [](const Linha* a, const Linha* b) {
      const double ra = a->msDados > 0 ? a->Razao() : 1e9 + a->ms;
      const double rb = b->msDados > 0 ? b->Razao() : 1e9 + b->ms;
      return ra > rb;
    });
    fmt::print("\n{:<44} {:>10} {:>10} {:>6} {:>8} {:>10} {:>7} {:>5}  {}\n", "screen (menu item)", "screen ms",
               "data ms", "calls", "ratio", "own ms", "MiB", "pages", "state");
    std::ofstream f(csv);
    f << "class,item,caption,screen_ms,data_ms,calls,ratio,own_ms,rss_mib,pages,state\n";
    for (const Linha* l : ordem) {
      const std::string razao = l->msDados > 0 ? fmt::format("{:.2f}x", l->Razao()) : "-";
      const std::string paginas = l->paginas >= 0 ? std::to_string(l->paginas) : "";
      fmt::print("{:<44} {:>10.1f} {:>10.1f} {:>6} {:>8} {:>10.1f} {:>7.0f} {:>5}  {}\n",
                 l->classe + " (" + l->item + ")", l->ms, l->msDados, l->chamadas, razao, l->ms - l->msDados, l->rss,
                 paginas, l->situacao);
      f << Csv(l->classe) << ',' << Csv(l->item) << ',' << Csv(l->legenda) << ',' << fmt::format("{:.1f}", l->ms) << ','
        << fmt::format("{:.1f}", l->msDados) << ',' << l->chamadas << ','
        << (l->msDados > 0 ? fmt::format("{:.3f}", l->Razao()) : "") << ',' << fmt::format("{:.1f}", l->ms - l->msDados)
        << ',' << fmt::format("{:.1f}", l->rss) << ',' << paginas << ',' << Csv(l->situacao) << '\n';
    }
    fmt::print("table written to {}\n", csv);

    if (minutos > 0) {
      // The three screens a dispatcher keeps open, at rest, then under the push of the fleet.
      for (const char* classe : {"TfrmRastreamentoGeralWeb", "TfrmRastreamentoSetores", "TfrmRastreamentoAlarmes"})
        for (const auto& item : cliente::ItensMenuPrincipal())
          if (std::string(item.Classe) == classe) {
            QAction* a = programa.Principal->Item(item.Nome);
            if (a && a->isEnabled()) b.Abrir(item);
            break;
          }
      b.Aguardar(Relogio::now(), [] { return true; });
      const double repouso = RssMiB();
      const double repousoArvore = RssArvoreMiB(servidor.pid);
      fmt::print(
          "\nfleet, sector and alarm screens open: client at rest {:.0f} MiB ({:.0f} MiB with its page renderers)\n",
          repouso, repousoArvore);
      std::vector<double> arvore{repousoArvore};
      // One position per vehicle every 30 s: a batch of 1/30 of the fleet every second.
      const int porSegundo = std::max(1, lote / 30);
      const auto t0 = Relogio::now();
      const auto fim = t0 + std::chrono::duration_cast<Relogio::duration>(std::chrono::duration<double>(minutos * 60));
      std::vector<double> amostras{repouso};
      uint32_t seq = 0;
      auto proximo = t0;
      auto proximaAmostra = t0 + 30s;
      while (Relogio::now() < fim) {
        if (Relogio::now() >= proximo) {
          servidor.Empurrar(static_cast<uint32_t>(porSegundo), ++seq);
          proximo += 1s;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (Relogio::now() >= proximaAmostra) {
          amostras.push_back(RssMiB());
          arvore.push_back(RssArvoreMiB(servidor.pid));
          fmt::print("  {:>5.1f} min: {:.0f} MiB ({:.0f} MiB with its page renderers)\n",
                     Ms(Relogio::now() - t0) / 60000, amostras.back(), arvore.back());
          std::fflush(stdout);
          proximaAmostra += 30s;
        }
        std::this_thread::sleep_for(2ms);
      }
      const double maximo = *std::max_element(amostras.begin(), amostras.end());
      fmt::print(
          "push run of {:.1f} min ({} batches of {} positions): at rest {:.0f} MiB, end {:.0f} MiB ({:+.1f}%), "
          "peak {:.0f} MiB (goal: flat within 5%)\n",
          minutos, seq, porSegundo, repouso, amostras.back(), (amostras.back() / repouso - 1) * 100, maximo);
      fmt::print("with its page renderers: at rest {:.0f} MiB, end {:.0f} MiB ({:+.1f}%), peak {:.0f} MiB\n",
                 repousoArvore, arvore.back(), (arvore.back() / repousoArvore - 1) * 100,
                 *std::max_element(arvore.begin(), arvore.end()));
    }
    b.FecharTudo({});
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_escala: {}\n", e.what());
    codigo = 1;
  }
  return codigo;
}
