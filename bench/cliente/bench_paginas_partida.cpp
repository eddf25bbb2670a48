// Where a map page's start goes (Qt WebEngine, offscreen, no server): each page of the list opened
// in a view of its own, as a screen opens it, and its start split by the page's own clock (the
// browser's navigation, resource and paint timings): the view's construction, the wait until the
// document's navigation starts (the renderer's start), the document and each script and style
// fetched through the pages' scheme, the scripts run until DOMContentLoaded, the page ready for the
// screen's calls (its channel up) and its first paint. Medians of the rounds, in ms from the
// view's construction.
//
//   bench_paginas_partida [--marcas] [--pasta <pages folder>] [--navegador] [rounds=5] [page,...]
//
// --marcas: the pages' copies with a mark after each script (when it has run, and when the
// DOMContentLoaded handlers after it begin). --navegador: the outside application's view (the
// registry screens' browser) from its construction to the end of a load nobody answers.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/unFormNavegador.h"

using bench_paginas::Esperar;
using bench_paginas::Mediana;

namespace {

using Relogio = std::chrono::steady_clock;

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The page's timings as one JSON text, in ms since the page's time origin.
const char* const kScriptTempos = R"JS(JSON.stringify({
  origem: performance.timeOrigin,
  nav: performance.getEntriesByType('navigation').map((e) => e.toJSON())[0] || null,
  marcas: window.NORVALE_MARCAS || [],
  pinturas: performance.getEntriesByType('paint').map((e) => ({nome: e.name, t: e.startTime}))
}))JS";

struct TRodada {
  std::map<std::string, double> marcos;  // name -> ms since the view's construction began
};

TRodada Abrir(const std::filesystem::path& pasta, const std::string& pagina) {
  TRodada r;
  QWidget janela;
  janela.resize(1200, 800);
  auto* layout = new QVBoxLayout(&janela);
  janela.show();
  const qint64 epoca0 = QDateTime::currentMSecsSinceEpoch();
  const auto t0 = Relogio::now();
  auto* view = new cliente::web::PaginaMapa(pasta, {}, nullptr, nullptr, &janela);
  layout->addWidget(view);
  r.marcos["construida"] = Ms(Relogio::now() - t0);
  bool pronta = false;
  QObject::connect(view, &cliente::web::PaginaMapa::paginaPronta, [&] {
    pronta = true;
    r.marcos["pronta (canal)"] = Ms(Relogio::now() - t0);
  });
  view->Carregar(pagina, 'V');
  r.marcos["carregar chamado"] = Ms(Relogio::now() - t0);
  if (!Esperar([&] { return pronta; })) throw Exception("page not ready: " + pagina);
  // The first paint is reported a frame after it happens.
  QString tempos;
  const auto limite = Relogio::now() + std::chrono::seconds(10);
  while (Relogio::now() < limite) {
    bool lido = false;
    view->page()->runJavaScript(kScriptTempos, [&](const QVariant& v) {
      tempos = v.toString();
      lido = true;
    });
    Esperar([&] { return lido; });
    if (tempos.contains("first-contentful-paint")) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const QJsonObject o = QJsonDocument::fromJson(tempos.toUtf8()).object();
  // The page's origin on the client's clock.
  const double origem = o.value("origem").toDouble() - static_cast<double>(epoca0);
  r.marcos["navegacao (origem)"] = origem;
  const QJsonObject nav = o.value("nav").toObject();
  for (const char* k : {"responseStart", "responseEnd", "domInteractive", "domContentLoadedEventStart",
                        "domContentLoadedEventEnd", "loadEventEnd"})
    if (nav.contains(k)) r.marcos[std::string("doc ") + k] = origem + nav.value(k).toDouble();
  for (const auto& v : o.value("marcas").toArray()) {
    const QJsonArray e = v.toArray();
    r.marcos[e.at(0).toString().toStdString()] = origem + e.at(1).toDouble();
  }
  for (const auto& v : o.value("pinturas").toArray()) {
    const QJsonObject e = v.toObject();
    r.marcos["pintura " + e.value("nome").toString().toStdString()] = origem + e.value("t").toDouble();
  }
  view->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return r;
}

// The outside application's view as its screens make it, loading an address nobody answers (the
// screens' page when the application is down): from its construction to the load's end.
double AbrirNavegador(const QString& endereco) {
  QWidget janela;
  janela.resize(1200, 800);
  auto* layout = new QVBoxLayout(&janela);
  janela.show();
  const auto t0 = Relogio::now();
  auto* externo = new cliente::TExternoNavegador(false, &janela);
  bool fim = false;
  externo->AoFalharCarga = [&] { fim = true; };
  QWebEngineView* view = cliente::CriarVisaoNavegador(&janela, externo);
  layout->addWidget(view);
  QObject::connect(view, &QWebEngineView::loadFinished, [&](bool) { fim = true; });
  view->setUrl(QUrl(endereco));
  if (!Esperar([&] { return fim; })) throw Exception("the outside view never ended its load");
  const double ms = Ms(Relogio::now() - t0);
  view->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  // --marcas: each page's copy with a mark after each of its scripts.
  const bool marcas = std::erase(args, "--marcas") > 0;
  // --pasta <folder>: another pages folder (say, an older build's) in place of the built one.
  std::string outra;
  if (auto it = std::find(args.begin(), args.end(), "--pasta"); it != args.end() && it + 1 != args.end()) {
    outra = *(it + 1);
    args.erase(it, it + 2);
  }
  // --navegador: the outside application's view instead (an address on a closed port of loopback).
  const bool navegador = std::erase(args, "--navegador") > 0;
  const int rodadas = !args.empty() ? std::max(1, std::atoi(args[0].c_str())) : 5;
  std::vector<std::string> paginas = {"frmGIS", "frmControlePassagem", "frmRastreamentoGeral", "frmRastreamentoAlarmes",
                                      "MapaBase"};
  if (args.size() > 1) {
    paginas.clear();
    for (const QString& p : QString::fromStdString(args[1]).split(',', Qt::SkipEmptyParts))
      paginas.push_back(p.toStdString());
  }
  if (navegador) {
    AbrirNavegador(QStringLiteral("http://127.0.0.1:9/"));
    std::vector<double> ms;
    for (int i = 0; i < rodadas; ++i) ms.push_back(AbrirNavegador(QStringLiteral("http://127.0.0.1:9/")));
    fmt::print("outside view, construction to load's end: {:.1f} ms (median of {} rounds)\n", Mediana(ms), rodadas);
    return 0;
  }
  bench_paginas::TPastaPaginas pasta("bench_paginas_partida", {"bench_paginas_marca.js"});
  if (!outra.empty()) {
    std::filesystem::remove_all(pasta.Html());
    std::filesystem::copy(outra, pasta.Html(), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(NORVALE_BENCH_FONTES) / "bench_paginas_marca.js",
                               pasta.Html() / "bench_paginas_marca.js");
  }
  // Each page's copy with a mark after each of its scripts (<page>_marcas.html).
  for (const auto& pagina : paginas) {
    QFile f(QString::fromStdString((pasta.Html() / (pagina + ".html")).string()));
    if (!f.open(QIODevice::ReadOnly)) throw Exception("no page " + pagina);
    QString html = QString::fromUtf8(f.readAll());
    const QString marca = QStringLiteral("<script src=\"bench_paginas_marca.js\"></script>");
    html.replace(QStringLiteral("</script>"), QStringLiteral("</script>") + marca);
    html.replace(QStringLiteral("<head>"), QStringLiteral("<head>") + marca);
    QFile g(QString::fromStdString((pasta.Html() / (pagina + "_marcas.html")).string()));
    if (!g.open(QIODevice::WriteOnly)) throw Exception("cannot write the marked page");
    g.write(html.toUtf8());
  }
  // A first page warms the engine itself (its start at the client's first map screen is not a
  // page's own).
  Abrir(pasta.Html(), "MapaBase");
  for (const auto& pagina : paginas) {
    std::map<std::string, std::vector<double>> marcos;
    for (int i = 0; i < rodadas; ++i)
      for (const auto& [k, v] : Abrir(pasta.Html(), marcas ? pagina + "_marcas" : pagina).marcos)
        marcos[k].push_back(v);
    std::vector<std::pair<double, std::string>> linhas;
    for (auto& [k, v] : marcos) linhas.emplace_back(Mediana(v), k);
    std::sort(linhas.begin(), linhas.end());
    fmt::print("{} (medians of {} rounds, ms from the view's construction)\n", pagina, rodadas);
    for (const auto& [ms, k] : linhas) fmt::print("  {:>8.1f}  {}\n", ms, k);
    std::fflush(stdout);
  }
  return 0;
}
