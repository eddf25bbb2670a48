// The client's map pages in a real browser (Qt WebEngine, offscreen): the pages folder behind the
// client's scheme, the base page offline, calls into the page's function table, the state the
// page reports, the model's objects drawn and counted, texts shown as text, and what the page
// may not do (run inline script, go elsewhere, reach the network).
#include "tests/cliente/web/paginas_suporte.h"

#include <QBuffer>
#include <QSet>

#include <sqlite3.h>

#include <fstream>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/http/stub_http.h"

namespace teste_paginas {

namespace {

using cliente::web::PaginaMapa;

TEST(PaginasWeb, SoUmaPastaLocalServeDePastaDePaginas) {
  const fs::path pasta = PastaDeTeste();
  const fs::path logs = pasta.parent_path() / "logs";
  fs::create_directories(logs);
  TNorvaleLogger log;
  log.SetDiretorio(logs.string());
  log.SetLogLevel(stDebug);
  const struct {
    std::string base;
    std::optional<fs::path> esperado;
  } casos[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {pasta.string(), pasta},
      {pasta.string() + "/", pasta},
      {"file://" + pasta.string(), pasta},
      {"http://127.0.0.1/html/", std::nullopt},
      {"HTTPS://127.0.0.1/html/", std::nullopt},
      {"ftp://127.0.0.1/html/", std::nullopt},
      {(pasta / "naoexiste").string(), std::nullopt},
  };
  for (const auto& c : casos) {
    const auto r = cliente::web::PastaPaginas(c.base, &log);
    EXPECT_EQ(r.has_value(), c.esperado.has_value()) << c.base;
    if (r && c.esperado) {
      EXPECT_EQ(fs::weakly_canonical(*r), fs::weakly_canonical(*c.esperado)) << c.base;
    }
  }
  EXPECT_EQ(cliente::web::UrlPagina("frmMapa", 'S').toString(), "norvale://paginas/frmMapa.html?type=S");
}

// Offline, with no tile source: the outlines over the ground, the owner told the page is up,
// the state after setCenter and setZoom, and a picture that is not blank.
TEST(PaginaMapa, PaginaBaseOfflineInformaEstadoEDono) {
  TDonoTeste dono;
  TPaginaCarregada p(&dono, "MapaBase");
  ASSERT_TRUE(p.Pronta());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !dono.Ativacoes.isEmpty(); }));
  EXPECT_EQ(dono.Ativacoes, QStringList{"google"});
  EXPECT_TRUE(p.pagina.Funcoes().contains("setCenter"));
  EXPECT_FALSE(p.pagina.Funcoes().contains("externo"));  // the tests' own page only

  ASSERT_TRUE(p.Chamar("setCenter", "[-25.43, -49.27]").Ok);
  const TResposta z = p.Chamar("setZoom", "[13]");
  ASSERT_TRUE(z.Ok) << z.Texto.toStdString();
  EXPECT_EQ(z.Texto, "13");
  const auto& e = p.pagina.Estado();
  EXPECT_EQ(e.Zoom, 13);
  EXPECT_DOUBLE_EQ(e.Latitude, -25.43);
  EXPECT_DOUBLE_EQ(e.Longitude, -49.27);
  EXPECT_EQ(e.TipoMapa, "V");
  const QStringList limites = e.Limites.split(';');
  ASSERT_EQ(limites.size(), 4) << e.Limites.toStdString();
  EXPECT_GT(limites[0].toDouble(), -25.43);  // north above the centre
  EXPECT_GT(limites[1].toDouble(), -49.27);  // east
  EXPECT_LT(limites[2].toDouble(), -25.43);  // south
  EXPECT_LT(limites[3].toDouble(), -49.27);  // west

  ASSERT_TRUE(p.Chamar("setMapType", R"(["S"])").Ok);
  EXPECT_EQ(p.pagina.Estado().TipoMapa, "S");

  // Back to a country view: the outlines draw lines over the ground.
  ASSERT_TRUE(p.Chamar("setZoom", "[4]").Ok);
  QSet<QRgb> cores;
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    const QImage img = p.pagina.grab().toImage();
    cores.clear();
    for (int y = 0; y < img.height(); y += 4)
      for (int x = 0; x < img.width(); x += 4) cores.insert(img.pixel(x, y));
    return cores.size() > 8;
  })) << cores.size()
      << " colours";
}

// The outlines offline: land in its colour with its border, sea the page's ground, at a country
// view and at a street zoom deep inside a country (its points then lie far off the canvas), and
// after the map is moved. The countries across the 180th meridian (Fiji, the far east of Russia)
// draw no band around the world.
TEST(PaginaMapa, ContornosPintamTerraEMarEmQualquerZoom) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  const QColor terra(0xf6, 0xf3, 0xea), chao(0xe9, 0xe5, 0xdc);
  const auto pixel = [&](double lat, double lng) {
    const TResposta r = p.Chamar("pixelDe", QStringLiteral("[%1, %2]").arg(lat).arg(lng));
    const QStringList xy = r.Texto.mid(1, r.Texto.size() - 2).split(',');
    return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
  };
  // Land: the colour under a point. Sea: nothing but the ground along the map's column from two
  // degrees north of a point to two degrees south of it (no land, no border line).
  const auto espera = [&](double lat, double lng, bool emTerra) {
    QString visto;
    const bool ok = teste_cliente::Aguardar([&] {
      const QImage img = p.pagina.grab().toImage();
      const qreal r = img.devicePixelRatio();
      if (emTerra) {
        const QColor c = img.pixelColor(pixel(lat, lng) * r);
        visto = c.name();
        return c == terra;
      }
      const QPoint norte = pixel(lat + 2, lng), sul = pixel(lat - 2, lng);
      for (int y = norte.y(); y <= sul.y(); ++y) {
        const QColor c = img.pixelColor(QPoint(norte.x(), y) * r);
        if (c != chao) {
          visto = c.name() + " at " + QString::number(y - norte.y()) + " px south of the column's top";
          return false;
        }
      }
      return true;
    });
    EXPECT_TRUE(ok) << lat << "," << lng << (emTerra ? " land" : " sea") << ": " << visto.toStdString();
  };
  const struct {
    double lat, lng;
    int zoom;
    double terraLat, terraLng, marLat, marLng;
  } casos[] = {
      {-15, -47, 4, -10, -55, -16.3, -25},         // Brazil beside the Atlantic, at Fiji's latitude
      {-25.43, -49.27, 19, -25.43, -49.27, 0, 0},  // a street of Curitiba, no sea in view
      {48.85, 2.35, 5, 48.85, 2.35, 46, -10},      // France beside the Bay of Biscay
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(p.Chamar("setCenter", QStringLiteral("[%1, %2]").arg(c.lat).arg(c.lng)).Ok);
    ASSERT_TRUE(p.Chamar("setZoom", QStringLiteral("[%1]").arg(c.zoom)).Ok);
    espera(c.terraLat, c.terraLng, true);
    if (c.marLat != 0 || c.marLng != 0) espera(c.marLat, c.marLng, false);
  }
}

TEST(PaginaMapa, ChamadasEsperamAPaginaEErrosSaoClaros) {
  TPaginaCarregada p;
  // Made before the page is ready: they wait and go in order.
  auto cedo = p.pagina.Chamar("setZoom", "[6]");
  auto desconhecida = p.pagina.Chamar("naoExiste", "[]");
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(Aguardar(cedo).Texto, "6");
  const TResposta d = Aguardar(desconhecida);
  EXPECT_FALSE(d.Ok);
  EXPECT_EQ(d.Texto, "função desconhecida na página: naoExiste");

  const struct {
    const char* funcao;
    const char* args;
    const char* erro;
  } casos[] = {
      {"naoExiste", "[]", "função desconhecida na página: naoExiste"},
      {"toString", "[]", "função desconhecida na página: toString"},
      {"setZoom", "5", "argumentos de setZoom não são uma lista JSON"},
      {"setZoom", R"({"z":5})", "argumentos de setZoom não são uma lista JSON"},
      {"alert(1);setZoom", "[5]", "nome de função inválido: alert(1);setZoom"},
      {"falhar", R"(["quebrou"])", "quebrou"},
      {"setCenter", R"(["x", 1])", "lat: número esperado"},
      {"zoomBounds", "[null]", "zoomBounds: caixa esperada"},
  };
  for (const auto& c : casos) {
    const TResposta r = p.Chamar(c.funcao, c.args);
    EXPECT_FALSE(r.Ok) << c.funcao;
    EXPECT_EQ(r.Texto.toStdString(), c.erro) << c.funcao;
  }
  const TResposta json = p.Chamar("setZoom", "[5");
  EXPECT_FALSE(json.Ok);
  EXPECT_TRUE(json.Texto.startsWith("argumentos de setZoom não são JSON")) << json.Texto.toStdString();
  const TResposta sobra = p.Chamar("setZoom", "[5] [6]");
  EXPECT_FALSE(sobra.Ok);
  EXPECT_TRUE(sobra.Texto.startsWith("argumentos de setZoom não são JSON: ")) << sobra.Texto.toStdString();
  // Arguments reach the page as values: a text that looks like script is only a text, whatever
  // breaks lines or strings of a script it holds (line breaks between the list's items, a
  // backslash, a line separator inside a text).
  EXPECT_EQ(p.Chamar("setMapType", R"(["S\"); window.__injetado = true; (\""])").Texto, "\"V\"");
  EXPECT_EQ(Aguardar(p.pagina.Chamar("setZoom", "[\n8\r\n]", 5s)).Texto, "8");
  const QString quebras =
      QStringLiteral(R"(["\\\"); window.__injetado = true; (\")") + QChar(0x2028) + QStringLiteral(R"("])");
  EXPECT_EQ(Aguardar(p.pagina.Chamar("setMapType", quebras, 5s)).Texto, "\"V\"");
  EXPECT_EQ(p.Chamar("injetado", "[]").Texto, "false");

  const TResposta tempo = Aguardar(p.pagina.Chamar("nunca", "[]", 300ms));
  EXPECT_FALSE(tempo.Ok);
  EXPECT_EQ(tempo.Texto, "a página não respondeu a nunca a tempo");
  // After every error the page still works.
  EXPECT_EQ(p.Chamar("setZoom", "[7]").Texto, "7");
}

// What the user does on the map reaches Estado: the clicked point at once, the mouse position
// shortly after, the edit buffer as the page's editor sets it.
TEST(PaginaMapa, EstadoTrazCliqueMouseEEdicao) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  ASSERT_TRUE(p.Chamar("simularMouse", R"(["click", -23.1234564, -46.7654321])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return p.pagina.Estado().PontoClicado.has_value(); }));
  EXPECT_DOUBLE_EQ(p.pagina.Estado().PontoClicado->first, -23.123456);
  EXPECT_DOUBLE_EQ(p.pagina.Estado().PontoClicado->second, -46.765432);
  ASSERT_TRUE(p.Chamar("simularMouse", R"(["mousemove", -22.5, -45.25])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return p.pagina.Estado().PosicaoMouse.has_value(); }));
  EXPECT_DOUBLE_EQ(p.pagina.Estado().PosicaoMouse->first, -22.5);
  EXPECT_DOUBLE_EQ(p.pagina.Estado().PosicaoMouse->second, -45.25);
  ASSERT_TRUE(p.Chamar("definirEdicao", R"(["-23.5,-46.6;-23.6,-46.7"])").Ok);
  EXPECT_EQ(p.pagina.Estado().BufferEdicao, "-23.5,-46.6;-23.6,-46.7");
}

// A sector of two areas, five pacman points (two burnt), a 1,000-point track and 100 vehicle
// markers, in the model's JSON.
TEST(PaginaMapa, ObjetosDoModeloDesenhadosEContados) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  auto pos = [](double lat, double lng) { return QJsonObject{{"lat", lat}, {"lng", lng}}; };
  QJsonArray areas;
  for (int a = 0; a < 2; ++a) {
    QJsonArray pontos;
    for (int k = 0; k < 4; ++k) pontos << pos(-25.43 + a * 0.01 + (k / 2) * 0.005, -49.27 + (k % 3) * 0.005);
    areas << QJsonObject{
        {"pontos", pontos},
        {"opcoes",
         QJsonObject{{"strokeColor", "#0000FF"}, {"strokeWeight", 2}, {"fillColor", "#00FF00"}, {"fillOpacity", 0.3}}}};
  }
  const QJsonObject setor{{"codigo", 12}, {"areas", areas}};
  QJsonArray pacman;
  for (int i = 0; i < 5; ++i)
    pacman << QJsonObject{{"posicao", pos(-25.43 + i * 0.001, -49.27)},
                          {"html", "<b>P</b>"},
                          {"cor", i < 2 ? "yellow" : "red"},
                          {"raio", 25},
                          {"tipo", "DS"},
                          {"sequencia", QString::number(i + 1)}};
  QJsonArray trilha;
  for (int i = 0; i < 1000; ++i) trilha << pos(-25.43 + i * 0.00009, -49.27);  // about 10 m apart
  QJsonArray marcadores;
  for (int i = 1; i <= 100; ++i)
    marcadores << QJsonObject{{"latlng", pos(-25.4 + i * 0.001, -49.2)}, {"id", i}, {"title", QString("V%1").arg(i)}};
  auto lista = [](std::initializer_list<QJsonValue> v) {
    return QString::fromUtf8(QJsonDocument(QJsonArray(v)).toJson(QJsonDocument::Compact));
  };
  EXPECT_EQ(p.Chamar("adicionarSetor", lista({"setores", setor})).Texto, "2");
  EXPECT_EQ(p.Chamar("adicionarPacman", lista({"pacman", pacman})).Texto, "5");
  EXPECT_EQ(p.Chamar("adicionarPolylines",
                     lista({"historico", QJsonArray{QJsonObject{{"pontos", trilha},
                                                                {"opcoes", QJsonObject{{"strokeColor", "#FF0000"}}}}}}))
                .Texto,
            "1");
  EXPECT_EQ(p.Chamar("adicionarMarcadores", lista({"veiculos", marcadores})).Texto, "100");

  const QJsonObject c = p.Chamar("contagem", "[]").Json().toObject();
  EXPECT_EQ(c["setores"].toObject()["poligonos"].toInt(), 2);
  EXPECT_EQ(c["pacman"].toObject()["cores"].toObject()["yellow"].toInt(), 2);
  EXPECT_EQ(c["pacman"].toObject()["cores"].toObject()["red"].toInt(), 3);
  EXPECT_EQ(c["historico"].toObject()["pontosPolylines"].toInt(), 1000);
  EXPECT_EQ(c["veiculos"].toObject()["marcadores"].toInt(), 100);

  // A position batch moves markers by id (unknown ids are skipped).
  EXPECT_EQ(
      p.Chamar("moverMarcadores",
               R"(["veiculos", [[7, -23.123456, -46.654321], {"id": 8, "lat": -23.5, "lng": -46.5}, [999, 0, 0]]])")
          .Texto,
      "2");
  const QJsonObject m = p.Chamar("marcador", R"(["veiculos", 7])").Json().toObject();
  EXPECT_DOUBLE_EQ(m["lat"].toDouble(), -23.123456);
  EXPECT_DOUBLE_EQ(m["lng"].toDouble(), -46.654321);
  EXPECT_EQ(p.Chamar("limparCamada", R"(["veiculos"])").Texto, "true");
  EXPECT_EQ(p.Chamar("contagem", "[]").Json().toObject()["veiculos"].toObject()["marcadores"].toInt(), 0);
}

TEST(PaginaMapa, TextosDeDadosAparecemComoTexto) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  const QString hostil = "aspas \" fim </script> <img src=x onerror=\"window.__injetado=true\"> e\nlinha";
  const QJsonArray args{"textos",
                        QJsonArray{QJsonObject{{"pontos", QJsonArray{QJsonObject{{"lat", -25.0}, {"lng", -49.0}},
                                                                     QJsonObject{{"lat", -25.1}, {"lng", -49.1}}}},
                                               {"texto", hostil}}}};
  ASSERT_TRUE(p.Chamar("adicionarPolylines", QJsonDocument(args).toJson(QJsonDocument::Compact)).Ok);
  const QJsonArray marcador{
      "textos",
      QJsonArray{QJsonObject{
          {"latlng", QJsonObject{{"lat", -25.0}, {"lng", -49.0}}}, {"id", 1}, {"title", hostil}, {"texto", hostil}}}};
  ASSERT_TRUE(p.Chamar("adicionarMarcadores", QJsonDocument(marcador).toJson(QJsonDocument::Compact)).Ok);
  ASSERT_TRUE(p.Chamar("setCenter", "[-25.05, -49.05]").Ok);
  const TResposta popup = p.Chamar("abrirPopup", R"(["textos", "polyline", 0])");
  ASSERT_TRUE(popup.Ok) << popup.Texto.toStdString();
  EXPECT_EQ(popup.Json().toString(), hostil);
  EXPECT_EQ(p.Chamar("abrirPopup", R"(["textos", "marcador", 1])").Json().toString(), hostil);
  EXPECT_EQ(p.Chamar("marcador", R"(["textos", 1])").Json().toObject()["title"].toString(), hostil);
  EXPECT_EQ(p.Chamar("abrirTitulo", R"(["textos", 1])").Json().toString(), hostil);
  // Neither the image's handler nor the page's own inline script ran (content policy).
  EXPECT_EQ(p.Chamar("injetado", "[]").Texto, "false");
}

TEST(PaginaMapa, NavegacaoEPedidosParaForaRecusados) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  QList<QUrl> recusadas;
  QObject::connect(&p.pagina, &PaginaMapa::navegacaoRecusada, [&](const QUrl& u) { recusadas << u; });
  ASSERT_TRUE(p.Chamar("navegar", R"(["http://127.0.0.1:9/"])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !recusadas.isEmpty(); }));
  EXPECT_EQ(recusadas.front().toString(), "http://127.0.0.1:9/");
  // A local file is refused too (by the browser itself before it asks).
  ASSERT_TRUE(p.Chamar("navegar", R"(["file:///etc/passwd"])").Ok);
  // The page stayed and still answers.
  EXPECT_EQ(p.Chamar("setZoom", "[8]").Texto, "8");
  EXPECT_TRUE(p.pagina.Pronta());
  EXPECT_TRUE(cliente::web::EhUrlDasPaginas(p.pagina.url())) << p.pagina.url().toString().toStdString();
  // Paths cannot leave the pages folder: a picture just outside it is not served.
  QImage fora(10, 10, QImage::Format_RGB32);
  fora.fill(Qt::red);
  ASSERT_TRUE(fora.save(QString::fromStdString((PastaDeTeste().parent_path() / "fora.png").string())));
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://paginas/leaflet/images/marker-icon.png"])").Texto, "[25,41]");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://paginas/..%2ffora.png"])").Texto, "\"falhou\"");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://paginas/%2e%2e/fora.png"])").Texto, "\"falhou\"");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://paginas/%2e%2e%2ffora.png"])").Texto, "\"falhou\"");
}

TEST(PaginaMapa, TilesDaFonteLocalOuEmBranco) {
  const fs::path tiles = PastaDeTeste().parent_path() / "tiles";
  fs::create_directories(tiles / "3" / "2");
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(Qt::darkGreen);
  ASSERT_TRUE(tile.save(QString::fromStdString((tiles / "3" / "2" / "1.png").string())));
  TPaginaCarregada p(nullptr, "Teste", {tiles.string(), "", {}});
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/1"])").Texto, "[256,256]");
  // A missing tile and a source not set come blank, never as an error.
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/9"])").Texto, "[256,256]");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/S/3/2/1"])").Texto, "[256,256]");
  // Only numbers make a tile's path.
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/..%2f1"])").Texto, "\"falhou\"");
  // The map layer has its source; the satellite one has none, and the page says so quietly.
  EXPECT_EQ(p.Chamar("avisoSemFundo", "[]").Texto, "\"sem mapa de fundo:false\"");
  ASSERT_TRUE(p.Chamar("setMapType", R"(["S"])").Ok);
  EXPECT_EQ(p.Chamar("avisoSemFundo", "[]").Texto, "\"sem mapa de fundo:true\"");
}

// A tile source on the network is fetched by the client (never by the page), the tile's path
// made of its numbers only; an error answer comes blank.
TEST(PaginaMapa, TilesDeFonteHttpBuscadosPeloCliente) {
  plataforma::http::StubHttp servidor;
  QImage tile(64, 64, QImage::Format_RGB32);
  tile.fill(Qt::darkBlue);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  ASSERT_TRUE(tile.save(&b, "PNG"));
  servidor.Responder(200, png.toStdString(), "image/png");
  TPaginaCarregada p(nullptr, "Teste", {"", servidor.Url("/sat/{z}/{x}/{y}.png"), {}});
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/S/5/10/20"])").Texto, "[64,64]");
  ASSERT_FALSE(servidor.Requisicoes().empty());
  EXPECT_EQ(servidor.Requisicoes().back().Caminho, "/sat/5/10/20.png");
  servidor.Responder(404, "nada", "text/plain");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/S/5/10/21"])").Texto, "[256,256]");
  // The map layer has no source here: blank, and nothing asked.
  const size_t pedidos = servidor.Contagem();
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/5/10/20"])").Texto, "[256,256]");
  EXPECT_EQ(servidor.Contagem(), pedidos);
}

// A map opens on its objects: the screen's opening view (set before it has anything) gives way to
// the objects' box; once the screen or the user chooses a view with objects on the map, later
// objects leave it alone.
TEST(PaginaMapa, AbreNosSeusObjetos) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  ASSERT_TRUE(p.Chamar("setCenter", "[-15.8, -47.9]").Ok);
  ASSERT_TRUE(p.Chamar("setZoom", "[4]").Ok);
  const auto r = p.Chamar("adicionarMarcadores",
                          R"(["veiculos", [{"id": 1, "latlng": {"lat": -23.560, "lng": -46.680}, "title": "N0000001"},
                                           {"id": 2, "latlng": {"lat": -23.592, "lng": -46.640}, "title": "N0000002"}]])");
  ASSERT_TRUE(r.Ok) << r.Texto.toStdString();
  const auto& e = p.pagina.Estado();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return e.Zoom >= 12; })) << e.Zoom;
  const QStringList l = e.Limites.split(';');  // N;E;S;W
  ASSERT_EQ(l.size(), 4);
  EXPECT_GE(l[0].toDouble(), -23.560);
  EXPECT_GE(l[1].toDouble(), -46.640);
  EXPECT_LE(l[2].toDouble(), -23.592);
  EXPECT_LE(l[3].toDouble(), -46.680);
  EXPECT_LE(e.Zoom, 16);
  // A bigger window (maximized): the same objects, closer.
  const int antes = e.Zoom;
  p.pagina.resize(1700, 1300);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return e.Zoom > antes; })) << e.Zoom;

  // A box the screen fitted the map to is fitted again in a new size, until the map is moved.
  ASSERT_TRUE(
      p.Chamar("zoomBounds", R"([{"sw": {"lat": -23.7, "lng": -46.8}, "ne": {"lat": -23.5, "lng": -46.5}}])").Ok);
  const int daCaixa = e.Zoom;
  p.pagina.resize(400, 300);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return e.Zoom < daCaixa; })) << e.Zoom;
  ASSERT_TRUE(p.Chamar("setZoom", QString("[%1]").arg(daCaixa)).Ok);  // the screen's own choice
  const QString tamanhoAntes = p.Chamar("tamanho", "[]").Texto;
  p.pagina.resize(500, 350);
  // (Once the page has its new size, a fit would have come with it.)
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return p.Chamar("tamanho", "[]").Texto != tamanhoAntes; }));
  ASSERT_TRUE(p.Chamar("contagem", "[]").Ok);
  EXPECT_EQ(e.Zoom, daCaixa);

  // A box fitted while the map was small, then centred on a point of it (the Pacman viewer's
  // opening): the new size fits the box again and keeps the point in the centre.
  ASSERT_TRUE(
      p.Chamar("zoomBounds", R"([{"sw": {"lat": -23.592, "lng": -46.68}, "ne": {"lat": -23.584, "lng": -46.672}}])")
          .Ok);
  ASSERT_TRUE(p.Chamar("setCenter", "[-23.5875, -46.675]").Ok);
  const int pequeno = e.Zoom;
  p.pagina.resize(1700, 1300);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return e.Zoom > pequeno; })) << e.Zoom;
  EXPECT_NEAR(e.Latitude, -23.5875, 1e-5);
  EXPECT_NEAR(e.Longitude, -46.675, 1e-5);
  p.pagina.resize(500, 350);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return e.Zoom <= pequeno; })) << e.Zoom;
  ASSERT_TRUE(p.Chamar("setZoom", QString("[%1]").arg(e.Zoom)).Ok);

  // A view the screen chose: a new size still tells the page's new bounds (the fleet screen hides
  // the vehicles outside them).
  const QString limitesAntes = e.Limites;
  p.pagina.resize(900, 700);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return e.Limites != limitesAntes; })) << e.Limites.toStdString();

  // The screen centres on something of its own: a later object does not move the map.
  ASSERT_TRUE(p.Chamar("setCenter", "[-10, -50]").Ok);
  ASSERT_TRUE(p.Chamar("adicionarMarcadores", R"(["veiculos", [{"id": 3, "latlng": {"lat": -30, "lng": -60}}]])").Ok);
  ASSERT_TRUE(p.Chamar("contagem", "[]").Ok);  // the page's queue went past the adding
  ASSERT_TRUE(p.Chamar("setZoom", QString("[%1]").arg(e.Zoom)).Ok);
  EXPECT_DOUBLE_EQ(e.Latitude, -10);
  EXPECT_DOUBLE_EQ(e.Longitude, -50);
}

// A logger writing into a folder of its own, and what it wrote.
struct TLogDeTeste {
  explicit TLogDeTeste(const std::string& nome) {
    pasta = PastaDeTeste().parent_path() / ("logs-" + nome);
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    log.SetDiretorio(pasta.string() + "/");
    log.SetLogLevel(stDebug);
  }
  std::string Texto() {
    std::ifstream f(log.CalcularNomeArquivo());
    return {std::istreambuf_iterator<char>(f), {}};
  }
  fs::path pasta;
  TNorvaleLogger log;
};

QByteArray Png(int lado, Qt::GlobalColor cor) {
  QImage tile(lado, lado, QImage::Format_RGB32);
  tile.fill(cor);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  tile.save(&b, "PNG");
  return png;
}

// An MBTiles file as GDAL and other tools write it: tiles(zoom_level, tile_column, tile_row,
// tile_data), rows counted from the south.
void GravarMBTiles(const fs::path& arquivo, int z, int x, int linhaTms, const QByteArray& dados) {
  fs::remove(arquivo);
  sqlite3* bd = nullptr;
  ASSERT_EQ(sqlite3_open(arquivo.c_str(), &bd), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(bd,
                   "CREATE TABLE metadata (name TEXT, value TEXT);"
                   "INSERT INTO metadata VALUES ('format', 'png');"
                   "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(bd, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_int(st, 1, z);
  sqlite3_bind_int(st, 2, x);
  sqlite3_bind_int(st, 3, linhaTms);
  sqlite3_bind_blob(st, 4, dados.constData(), static_cast<int>(dados.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(bd);
}

// An MBTiles base map: the tile of the page's z/x/y is the file's row counted from the south; a
// tile the file lacks, or a file that is not there, comes blank with a line in the log (and a
// missing file is not made).
TEST(PaginaMapa, TilesDeArquivoMBTiles) {
  const fs::path arquivo = PastaDeTeste().parent_path() / "ruas.mbtiles";
  // z 3: y 1 from the north is row 8 - 1 - 1 = 6 from the south.
  GravarMBTiles(arquivo, 3, 2, 6, Png(64, Qt::darkGreen));
  TLogDeTeste registro("mbtiles");
  TPaginaCarregada p(nullptr, "Teste", {arquivo.string(), (arquivo.parent_path() / "falta.mbtiles").string(), {}},
                     nullptr, &registro.log);
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/1"])").Texto, "[64,64]");
  // Row 1 from the south holds nothing: blank, never the tile of the other counting.
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/6"])").Texto, "[256,256]");
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/S/3/2/1"])").Texto, "[256,256]");
  EXPECT_FALSE(fs::exists(arquivo.parent_path() / "falta.mbtiles"));
  // Beyond the zoom's grid: blank as well.
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/8/1"])").Texto, "[256,256]");
  // (The map's own layer asks for the tiles of its view too: the first blank tile of a layer is
  // whichever came first, the later ones of the minute are only counted.)
  const std::string texto = registro.Texto();
  EXPECT_NE(texto.find("Mapa de fundo: tile V "), std::string::npos) << texto;
  EXPECT_NE(texto.find("em branco (fora do arquivo MBTiles)"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Mapa de fundo: arquivo MBTiles n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("falta.mbtiles"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Mapa de fundo: tile S 3/2/1 em branco (arquivo MBTiles indispon"), std::string::npos) << texto;
}

// A tile address on the network: fetched by the client with its own user agent, kept on disk
// (the same tile asked again does not reach the server, even from another page), and a server
// that does not answer gives a blank tile and a log line.
TEST(PaginaMapa, TilesDeEnderecoXyzComCacheEmDisco) {
  plataforma::http::StubHttp servidor;
  servidor.Responder(200, Png(32, Qt::darkRed).toStdString(), "image/png");
  const fs::path cache = PastaDeTeste().parent_path() / "cache-xyz";
  fs::remove_all(cache);
  TLogDeTeste registro("xyz");
  TPaginaCarregada p(nullptr, "Teste", {servidor.Url("/ruas/{z}/{x}/{y}.png"), "", cache}, nullptr, &registro.log);
  ASSERT_TRUE(p.Pronta());
  // (The map's own layer asks for the tiles of its view as well.)
  auto pedidosDoTile = [&] {
    std::vector<plataforma::http::StubHttp::Requisicao> r;
    for (const auto& q : servidor.Requisicoes())
      if (q.Caminho == "/ruas/12/1517/2323.png") r.push_back(q);
    return r;
  };
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/12/1517/2323"])").Texto, "[32,32]");
  ASSERT_EQ(pedidosDoTile().size(), 1u);
  const auto pedido = pedidosDoTile().back();
  ASSERT_TRUE(pedido.Cabecalhos.count("user-agent"));
  EXPECT_EQ(pedido.Cabecalhos.at("user-agent"), cliente::web::AgenteTiles().toStdString());
  EXPECT_NE(pedido.Cabecalhos.at("user-agent").find("NorvaleFrota"), std::string::npos);
  // Another address for the browser, the same tile for the client: served from the disk.
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/12/1517/2323?de=novo"])").Texto, "[32,32]");
  EXPECT_EQ(pedidosDoTile().size(), 1u);

  // A source with nobody listening (a closed loopback port): blank and logged.
  TPaginaCarregada semServidor(nullptr, "Teste", {"http://127.0.0.1:9/{z}/{x}/{y}.png", "", cache}, nullptr,
                               &registro.log);
  ASSERT_TRUE(semServidor.Pronta());
  EXPECT_EQ(semServidor.Chamar("imagem", R"(["norvale://tiles/V/12/1517/2323"])").Texto, "[256,256]");
  const std::string texto = registro.Texto();
  EXPECT_NE(texto.find("Mapa de fundo: tile V "), std::string::npos) << texto;
  EXPECT_NE(texto.find(" em branco ("), std::string::npos) << texto;
}

// The profile of a pages folder outlives its pages and their loggers (a screen's data module may
// go while a request of its closed page is still to be served): its lines go to the logger of a
// page still open, and none to the logger of a page closed.
TEST(PaginaMapa, LinhasDoPerfilVaoParaOLogDeUmaPaginaAberta) {
  const fs::path vazia = PastaDeTeste().parent_path() / "tiles-vazios";
  fs::create_directories(vazia);
  const cliente::web::TFontesTiles fontes{vazia.string(), vazia.string(), {}};
  TLogDeTeste primeiro("perfil-1"), segundo("perfil-2");
  {
    TPaginaCarregada p(nullptr, "Teste", fontes, nullptr, &primeiro.log);
    ASSERT_TRUE(p.Pronta());
    EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/V/3/2/1"])").Texto, "[256,256]");
  }
  const std::string antes = primeiro.Texto();
  EXPECT_NE(antes.find("Mapa de fundo: tile V "), std::string::npos) << antes;
  TPaginaCarregada p(nullptr, "Teste", fontes, nullptr, &segundo.log);
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Chamar("imagem", R"(["norvale://tiles/S/3/2/1"])").Texto, "[256,256]");
  EXPECT_NE(segundo.Texto().find("Mapa de fundo: tile S 3/2/1 em branco"), std::string::npos) << segundo.Texto();
  EXPECT_EQ(primeiro.Texto(), antes);
}

}  // namespace
}  // namespace teste_paginas

namespace {

using namespace std::chrono_literals;

// Runs a script on the page and waits until it ran.
void Executar(cliente::web::PaginaMapa& pagina, const QString& js) {
  bool feito = false;
  // The script's own value stays in the page (a map object does not cross over).
  pagina.page()->runJavaScript(js + ";\ntrue", [&](const QVariant&) { feito = true; });
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return feito; }, 10s));
}

}  // namespace

// A right click reaches the screen as one signal with its point (the browser's own menu off), and
// the fields a page's script fills are mirrored in the state.
TEST(PaginaMapa, CliqueDireitoECamposDaPagina) {
  teste_paginas::TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.pagina.contextMenuPolicy(), Qt::NoContextMenu);
  std::vector<std::pair<double, double>> menus;
  QObject::connect(&p.pagina, &cliente::web::PaginaMapa::menuContexto,
                   [&](double lat, double lng) { menus.emplace_back(lat, lng); });
  ASSERT_TRUE(p.Chamar("simularMouse", R"(["contextmenu", -23.5000004, -46.25])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !menus.empty(); }));
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_DOUBLE_EQ(menus[0].first, -23.5);
  EXPECT_DOUBLE_EQ(menus[0].second, -46.25);
  ASSERT_TRUE(p.Chamar("simularMouse", R"(["click", -23.0, -46.0])").Ok);
  ASSERT_TRUE(p.Chamar("definirCampo", R"(["area", "7"])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return p.pagina.Estado().Campo("area") == "7"; }));
  EXPECT_EQ(p.pagina.Estado().Campo("outro"), "");
  EXPECT_EQ(menus.size(), 1u);
}

// The GIS editor's page with the drawing plugin: a polygon drawn by clicks, a vertex taken back,
// the plugin's handles on an edited polygon, a vertex deleted under the mouse, and the points
// handed back.
TEST(PaginaMapa, PaginaDoGISDesenhaEditaComOPlugin) {
  teste_paginas::TPaginaCarregada p(nullptr, "frmGIS");
  ASSERT_TRUE(p.Pronta());
  ASSERT_TRUE(p.Chamar("iniciar", "[]").Ok);
  // Close enough for the vertices to lie pixels apart.
  ASSERT_TRUE(p.Chamar("setCenter", "[-23.15, -46.45]").Ok);
  ASSERT_TRUE(p.Chamar("setZoom", "[11]").Ok);
  ASSERT_TRUE(p.Chamar("novoMacroSetor", "[]").Ok);
  for (const char* ponto : {"-23.1, -46.5", "-23.1, -46.4", "-23.2, -46.4", "-23.2, -46.5"})
    ASSERT_NO_FATAL_FAILURE(Executar(
        p.pagina,
        QStringLiteral("NorvaleMapa.mapa().fire('click', {latlng: L.latLng(%1)})").arg(QString::fromLatin1(ponto))));
  EXPECT_EQ(p.Chamar("retirarVertice", "[]").Json().toInt(), 3);
  EXPECT_EQ(p.Chamar("atualizarPontosDelphi", "[]").Json().toString(), "-23.1,-46.5;-23.1,-46.4;-23.2,-46.4");
  EXPECT_EQ(p.pagina.Estado().BufferEdicao, "-23.1,-46.5;-23.1,-46.4;-23.2,-46.4");
  ASSERT_TRUE(p.Chamar("finalizarNovoMacroSetor", "[]").Ok);

  const QString poligono =
      R"({"pontos":[{"lat":-23.1,"lng":-46.5},{"lat":-23.1,"lng":-46.4},{"lat":-23.2,"lng":-46.4},{"lat":-23.2,"lng":-46.5}],"opcoes":{"id":5,"cor":"#FF0000"}})";
  ASSERT_EQ(p.Chamar("addMacroSetor", "[" + poligono + ", \"M\"]").Json().toInt(), 5);
  ASSERT_TRUE(p.Chamar("editarMacroSetor", "[" + poligono + "]").Ok);
  QJsonObject edicao = p.Chamar("situacaoGIS", "[]").Json().toObject()["edicao"].toObject();
  EXPECT_TRUE(edicao["plugin"].toBool());
  EXPECT_EQ(edicao["pontos"].toInt(), 4);
  ASSERT_NO_FATAL_FAILURE(Executar(p.pagina, "NorvaleMapa.mapa().fire('mousemove', {latlng: L.latLng(-23.2, -46.4)})"));
  EXPECT_TRUE(p.Chamar("verificarPontoProximo", "[]").Json().toBool());
  EXPECT_TRUE(p.Chamar("deletarVertice", "[]").Json().toBool());
  edicao = p.Chamar("situacaoGIS", "[]").Json().toObject()["edicao"].toObject();
  EXPECT_EQ(edicao["pontos"].toInt(), 3);
  EXPECT_TRUE(edicao["plugin"].toBool());
  EXPECT_EQ(p.Chamar("atualizarPontosDelphi", "[]").Json().toString(), "-23.1,-46.5;-23.1,-46.4;-23.2,-46.5");
  ASSERT_NO_FATAL_FAILURE(
      Executar(p.pagina, "NorvaleMapa.mapa().fire('mousemove', {latlng: L.latLng(-23.15, -46.45)})"));
  EXPECT_FALSE(p.Chamar("verificarPontoProximo", "[]").Json().toBool());
}
