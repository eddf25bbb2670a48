// The base map's tiles from an MBTiles file (Qt WebEngine, offscreen):
//  - every tile of the file's zooms 15-18 (or of all its zooms when it has fewer) through the
//    scheme handler's own serving path (the request's path split, the lookup in the file with its
//    prepared query, the reply's bytes), tiles per second, beside the same tiles read with SQLite
//    directly in the same run; goal: at least 50%.
//  - the same tiles loaded by the page through the client's scheme, six at a time as a map layer
//    asks for them, beside SQLite directly (the browser's round trip and image decoding included),
//    and the same tiles from a folder of PNG files through the same scheme (what the browser's
//    side costs by itself).
// Usage: bench_tiles [runs=5] [file.mbtiles]. Without a file, one of 3,000 street-like tiles is
// made under /tmp/norvale-testes/ (the demo's own comes from scripts/ruas_demo.sh).
#include <memory>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QUrl>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "bench/cliente/bench_paginas.h"
#include "plataforma/base/excecoes.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using bench_paginas::Esperar;
using bench_paginas::Mediana;
using bench_paginas::Resultado;

struct TTile {
  int z, x, linhaTms;
};

void Exec(sqlite3* bd, const char* sql) {
  char* erro = nullptr;
  if (sqlite3_exec(bd, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
    const std::string texto = erro ? erro : "?";
    sqlite3_free(erro);
    throw Exception(texto);
  }
}

// 3,000 tiles at zoom 17 of a grid of streets, each a PNG of its own (about 1-2 KB, as the demo's).
void GerarArquivo(const fs::path& arquivo) {
  fs::remove(arquivo);
  sqlite3* bd = nullptr;
  if (sqlite3_open(arquivo.c_str(), &bd) != SQLITE_OK) throw Exception("cannot make " + arquivo.string());
  Exec(bd,
       "CREATE TABLE metadata (name TEXT, value TEXT); INSERT INTO metadata VALUES ('format', 'png');"
       "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
       "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row); BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(bd, "INSERT INTO tiles VALUES (17, ?, ?, ?)", -1, &st, nullptr);
  for (int i = 0; i < 3000; ++i) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(238, 234, 226));
    QPainter p(&tile);
    p.setPen(QPen(Qt::white, 8 + i % 5));
    p.drawLine(0, 40 + i % 170, 256, 40 + i % 170);
    p.drawLine(30 + i % 190, 0, 30 + i % 190, 256);
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    tile.save(&b, "PNG");
    sqlite3_bind_int(st, 1, 48500 + i % 60);
    sqlite3_bind_int(st, 2, 56650 + i / 60);
    sqlite3_bind_blob(st, 3, png.constData(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Exec(bd, "COMMIT");
  sqlite3_close(bd);
}

std::vector<TTile> Tiles(const fs::path& arquivo) {
  sqlite3* bd = nullptr;
  if (sqlite3_open_v2(arquivo.c_str(), &bd, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw Exception("cannot open " + arquivo.string());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(bd,
                     "SELECT zoom_level, tile_column, tile_row FROM tiles WHERE zoom_level >= "
                     "MIN(15, (SELECT MAX(zoom_level) FROM tiles)) ORDER BY 1, 2, 3",
                     -1, &st, nullptr);
  std::vector<TTile> r;
  while (sqlite3_step(st) == SQLITE_ROW)
    r.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
  sqlite3_finalize(st);
  sqlite3_close(bd);
  return r;
}

// The same tiles as files of a folder (<z>/<x>/<y>.png, rows from the north).
void GravarPasta(const fs::path& arquivo, const fs::path& pasta, const std::vector<TTile>& tiles) {
  sqlite3* bd = nullptr;
  sqlite3_open_v2(arquivo.c_str(), &bd, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(bd, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3", -1,
                     &st, nullptr);
  for (const auto& t : tiles) {
    sqlite3_bind_int(st, 1, t.z);
    sqlite3_bind_int(st, 2, t.x);
    sqlite3_bind_int(st, 3, t.linhaTms);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const fs::path destino =
          pasta / std::to_string(t.z) / std::to_string(t.x) / (std::to_string((1 << t.z) - 1 - t.linhaTms) + ".png");
      fs::create_directories(destino.parent_path());
      QFile f(QString::fromStdString(destino.string()));
      if (f.open(QIODevice::WriteOnly))
        f.write(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(bd);
}

// The baseline: the same tiles with SQLite directly, as the scheme handler reads them.
std::pair<double, long long> LerDireto(const fs::path& arquivo, const std::vector<TTile>& tiles) {
  sqlite3* bd = nullptr;
  sqlite3_open_v2(arquivo.c_str(), &bd, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(bd, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3", -1,
                     &st, nullptr);
  long long bytes = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& t : tiles) {
    sqlite3_bind_int(st, 1, t.z);
    sqlite3_bind_int(st, 2, t.x);
    sqlite3_bind_int(st, 3, t.linhaTms);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const QByteArray copia(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
      bytes += copia.size();
    }
    sqlite3_reset(st);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  sqlite3_finalize(st);
  sqlite3_close(bd);
  return {ms, bytes};
}

// The handler's own serving path for each tile, as it runs for a request the page makes: the
// request's address split into layer and numbers, the lookup in the MBTiles file (its one
// connection and prepared query), the reply device with the image's bytes.
std::pair<double, long long> PeloServidor(cliente::web::TServidorPaginas& servidor,
                                          const std::vector<QUrl>& enderecos) {
  long long bytes = 0;
  QObject dono;
  const auto t0 = std::chrono::steady_clock::now();
  for (const QUrl& url : enderecos) {
    auto t = servidor.ResolverTile(url.path().split('/', Qt::SkipEmptyParts));
    if (t.Resultado != cliente::web::TServidorPaginas::TTile::Imagem) throw Exception("tile missing in the handler");
    // Freed at once, as the request's end frees it.
    const std::unique_ptr<QBuffer> resposta(cliente::web::TServidorPaginas::RespostaTile(std::move(t.Dados), &dono));
    bytes += resposta->size();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return {ms, bytes};
}

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bench_paginas::TPastaPaginas pasta("bench_tiles", {"bench_tiles_pagina.html", "bench_tiles_pagina.js"});
  fs::path arquivo = argc > 2 ? fs::absolute(argv[2]) : pasta.Html().parent_path() / "ruas.mbtiles";
  int rc = 0;
  try {
    if (argc <= 2) GerarArquivo(arquivo);
    const auto tiles = Tiles(arquivo);
    if (tiles.empty()) throw Exception("no tiles in " + arquivo.string());
    const fs::path pastaTiles = pasta.Html().parent_path() / "tiles";
    GravarPasta(arquivo, pastaTiles, tiles);
    cliente::web::TExternalContainer container(nullptr, nullptr, nullptr, nullptr);
    // The map layer "V" from the MBTiles file, "S" from the folder of the same tiles.
    cliente::web::PaginaMapa pagina(pasta.Html(), {arquivo.string(), pastaTiles.string(), {}}, nullptr,
                                    container.External());
    pagina.resize(1024, 768);
    pagina.show();
    pagina.Carregar("bench_tiles_pagina");
    if (!Esperar([&] { return pagina.Pronta(); })) throw Exception("page not ready");
    auto buscar = [&](char camada, int e) {
      QJsonArray enderecos;
      for (const auto& t : tiles)
        enderecos.append(QStringLiteral("norvale://tiles/%1/%2/%3/%4?r=%5")
                             .arg(QChar(camada))
                             .arg(t.z)
                             .arg(t.x)
                             .arg((1 << t.z) - 1 - t.linhaTms)
                             .arg(e));
      const QString args = QString::fromUtf8(QJsonDocument(QJsonArray{enderecos, 6}).toJson(QJsonDocument::Compact));
      const QJsonArray r =
          QJsonDocument::fromJson(("[" + Resultado(pagina.Chamar("buscarTiles", args, 300s)) + "]").toUtf8())
              .array()
              .at(0)
              .toArray();
      if (r.at(1).toInt() != static_cast<int>(tiles.size())) throw Exception("tiles missing in the page");
      return r.at(0).toDouble();
    };

    // The same handler as the page's, alone: its requests' addresses made once, as the browser
    // hands them over.
    cliente::web::TServidorPaginas servidor(pasta.Html().parent_path(), {arquivo.string(), {}, {}}, nullptr);
    std::vector<QUrl> enderecosServidor;
    for (const auto& t : tiles)
      enderecosServidor.emplace_back(
          QStringLiteral("norvale://tiles/V/%1/%2/%3").arg(t.z).arg(t.x).arg((1 << t.z) - 1 - t.linhaTms));

    std::vector<double> porEsquema, porPasta, porSqlite, razoes, razoesPasta, porServidor, razoesServidor;
    long long bytes = 0;
    for (int e = 0; e <= execucoes; ++e) {
      // Each run's own addresses, so no cache of the browser answers.
      const double msEsquema = buscar('V', e);
      const double msPasta = buscar('S', e);
      const auto [msDireto, b] = LerDireto(arquivo, tiles);
      const auto [msServidor, bServidor] = PeloServidor(servidor, enderecosServidor);
      if (bServidor != b) throw Exception("the handler served other bytes than the file holds");
      bytes = b;
      if (e == 0) continue;  // warm-up: the file's pages into the cache, the page's code compiled
      const double n = static_cast<double>(tiles.size());
      porServidor.push_back(n / msServidor * 1000);
      porEsquema.push_back(n / msEsquema * 1000);
      porPasta.push_back(n / msPasta * 1000);
      porSqlite.push_back(n / msDireto * 1000);
      razoes.push_back(porEsquema.back() / porSqlite.back());
      razoesServidor.push_back(porServidor.back() / porSqlite.back());
      razoesPasta.push_back(porEsquema.back() / porPasta.back());
      fmt::print(
          "run {}: {:.0f} tiles/s through the handler's serving path, {:.0f} with SQLite directly ({:.0f}%); in the "
          "page {:.0f} from the MBTiles file through the scheme, {:.0f} from the folder ({:.1f}% of SQLite, {:.0f}% of "
          "the folder)\n",
          e, porServidor.back(), porSqlite.back(), 100 * razoesServidor.back(), porEsquema.back(), porPasta.back(),
          100 * razoes.back(), 100 * razoesPasta.back());
    }
    fmt::print(
        "MBTiles tiles ({} tiles, {:.1f} KB each): median {:.0f} tiles/s through the scheme handler's serving path, "
        "{:.0f} with SQLite directly; median ratio {:.0f}% (goal >= 50%)\n",
        tiles.size(), bytes / 1024.0 / tiles.size(), Mediana(porServidor), Mediana(porSqlite),
        100 * Mediana(razoesServidor));
    fmt::print(
        "In the page, with the browser's round trip and decoding ({} tiles, {:.1f} KB each): median {:.0f} tiles/s "
        "through the scheme, {:.0f} with SQLite directly; median ratio {:.1f}%; the folder's same tiles through the "
        "scheme {:.0f} tiles/s, ratio {:.0f}%\n",
        tiles.size(), bytes / 1024.0 / tiles.size(), Mediana(porEsquema), Mediana(porSqlite), 100 * Mediana(razoes),
        Mediana(porPasta), 100 * Mediana(razoesPasta));
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_tiles: {}\n", e.what());
    rc = 1;
  }
  return rc;
}
