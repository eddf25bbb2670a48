// The client's map page (Qt WebEngine, offscreen):
//  - 10,000 vehicle markers moved by position batches, one PaginaMapa::Chamar per batch (as the
//    tracking pump delivers them), beside the page's own script applying the same batches in the
//    same run: batches per second and their ratio (goal: at least 50%); also the page's script
//    applying one batch per animation frame, and the part of each batch spent in Chamar itself;
//  - the bridge's round trip page -> C++ -> page (GetInfoVeiculo answered by the owner), p50 and
//    p99, beside an empty method call of the same channel in the same run (goal: at most 2x).
// Usage: bench_mapa [runs=5]. Needs no server.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebChannel>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "cliente/web/UMyExternal.h"
#include "cliente/web/uPaginaMapa.h"
#include "bench/cliente/bench_paginas.h"
#include "plataforma/base/excecoes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using bench_paginas::Esperar;
using bench_paginas::Mediana;
using bench_paginas::Resultado;

constexpr int kMarcadores = 10000;
constexpr int kLotes = 20;

class TVazio : public QObject {
  Q_OBJECT
public:
  Q_INVOKABLE int Nada() { return 0; }
};

class TDono : public cliente::web::IDonoPagina {
public:
  QFuture<QString> GetInfoVeiculo(int codigo) override {
    return QtFuture::makeReadyFuture(QStringLiteral("<b>Veículo %1</b>").arg(codigo));
  }
};

QString Json(const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  // A pages folder of its own: the built pages plus the benchmark's page.
  const bench_paginas::TPastaPaginas pasta("bench_mapa", {"bench_mapa_pagina.html", "bench_mapa_pagina.js"});
  int rc = 0;
  try {
    TDono dono;
    cliente::web::TExternalContainer container(&dono, nullptr, nullptr, nullptr);
    cliente::web::PaginaMapa pagina(pasta.Html(), {}, nullptr, container.External());
    TVazio vazio;
    pagina.Canal()->registerObject("vazio", &vazio);
    pagina.resize(1024, 768);
    pagina.show();
    pagina.Carregar("bench_mapa_pagina");
    if (!Esperar([&] { return pagina.Pronta(); })) throw Exception("page not ready");

    // 10,000 markers around Curitiba, then kLotes batches of new positions for all of them.
    std::mt19937 gerador(7);
    std::uniform_real_distribution<double> d(-0.2, 0.2);
    QJsonArray marcadores;
    for (int i = 1; i <= kMarcadores; ++i)
      marcadores << QJsonObject{{"latlng", QJsonObject{{"lat", -25.43 + d(gerador)}, {"lng", -49.27 + d(gerador)}}},
                                {"id", i},
                                {"title", QString("V%1").arg(i)}};
    Resultado(pagina.Chamar("adicionarMarcadores", Json({"veiculos", marcadores})));
    Resultado(pagina.Chamar("setZoom", "[10]"));
    std::vector<QString> lotes;
    for (int l = 0; l < kLotes; ++l) {
      QJsonArray lote;
      for (int i = 1; i <= kMarcadores; ++i) lote << QJsonArray{i, -25.43 + d(gerador), -49.27 + d(gerador)};
      lotes.push_back(Json({"veiculos", lote}));
      QJsonArray args;
      args.append(lote);  // (a braced {lote} would copy the batch, not wrap it)
      Resultado(pagina.Chamar("guardarLote", Json(args)));
    }

    std::vector<double> taxasChamar, taxasLocal, razoes, taxasQuadro, razoesQuadro, msSincronos, p50s, p99s, v50s, v99s,
        razoesIda;
    for (int r = 0; r < execucoes; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      // The part of each batch spent in Chamar itself on the client's thread (argument check and
      // hand-over to the page), the rest being the page's work and the way there and back.
      double sSincrono = 0;
      for (const auto& lote : lotes) {
        const auto c0 = std::chrono::steady_clock::now();
        QFuture<QString> f = pagina.Chamar("moverMarcadores", lote);
        sSincrono += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
        Resultado(f);
      }
      const double sChamar = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const QJsonArray daPagina =
          QJsonDocument::fromJson(
              Resultado(pagina.Chamar("aplicarLocal", QString("[\"veiculos\", %1]").arg(kLotes))).toUtf8())
              .array();
      const double msLocal = daPagina.at(0).toDouble();
      if (daPagina.at(1).toInt() != kLotes * kMarcadores)
        throw Exception(fmt::format("the page's script moved {} positions", daPagina.at(1).toInt()));
      const double chamar = kLotes / sChamar, local = kLotes / (msLocal / 1000.0);
      taxasChamar.push_back(chamar);
      taxasLocal.push_back(local);
      razoes.push_back(chamar / local);
      const QJsonArray porQuadro =
          QJsonDocument::fromJson(
              Resultado(pagina.Chamar("aplicarPorQuadro", QString("[\"veiculos\", %1]").arg(kLotes))).toUtf8())
              .array();
      if (porQuadro.at(1).toInt() != kLotes * kMarcadores)
        throw Exception(fmt::format("the page's script moved {} positions", porQuadro.at(1).toInt()));
      const double quadro = kLotes / (porQuadro.at(0).toDouble() / 1000.0);
      taxasQuadro.push_back(quadro);
      razoesQuadro.push_back(chamar / quadro);
      msSincronos.push_back(1000 * sSincrono / kLotes);
      fmt::print(
          "run {}: batches of {} positions: {:.1f}/s through Chamar ({:.1f} ms of each in Chamar itself), {:.1f}/s in "
          "the page's script, {:.1f}/s there one batch per frame; ratios {:.0f}% and {:.0f}%\n",
          r + 1, kMarcadores, chamar, 1000 * sSincrono / kLotes, local, quadro, 100 * chamar / local,
          100 * chamar / quadro);

      const QJsonObject ida =
          QJsonDocument::fromJson(Resultado(pagina.Chamar("idaEVolta", "[2000]")).toUtf8()).object();
      const double p50 = ida["ponte"].toObject()["p50"].toDouble(), p99 = ida["ponte"].toObject()["p99"].toDouble();
      const double v50 = ida["vazio"].toObject()["p50"].toDouble(), v99 = ida["vazio"].toObject()["p99"].toDouble();
      p50s.push_back(p50);
      p99s.push_back(p99);
      v50s.push_back(v50);
      v99s.push_back(v99);
      razoesIda.push_back(p50 / v50);
      fmt::print(
          "run {}: GetInfoVeiculo round trip p50 {:.3f} ms p99 {:.3f} ms; empty call p50 {:.3f} ms p99 {:.3f} ms; "
          "p50 ratio {:.2f}x\n",
          r + 1, p50, p99, v50, v99, p50 / v50);
    }
    fmt::print(
        "\nPosition batches (10,000 markers): median {:.1f}/s through PaginaMapa.Chamar, {:.1f}/s in the page's "
        "script; median ratio {:.0f}% (goal >= 50%)\n",
        Mediana(taxasChamar), Mediana(taxasLocal), 100 * Mediana(razoes));
    fmt::print(
        "                                   the page's script one batch per frame {:.1f}/s, median ratio {:.0f}%; "
        "median {:.1f} ms of a batch in Chamar itself\n",
        Mediana(taxasQuadro), 100 * Mediana(razoesQuadro), Mediana(msSincronos));
    fmt::print(
        "Bridge round trip (GetInfoVeiculo): median p50 {:.3f} ms, p99 {:.3f} ms; empty channel call p50 {:.3f} ms, "
        "p99 {:.3f} ms; median p50 ratio {:.2f}x (goal <= 2x)\n",
        Mediana(p50s), Mediana(p99s), Mediana(v50s), Mediana(v99s), Mediana(razoesIda));
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_mapa: {}\n", e.what());
    rc = 1;
  }
  return rc;
}

#include "bench_mapa.moc"
