// The route map's page in a real browser (offscreen): the stops, segments, radii and marked
// stretches the route draws, texts shown as text, the gateway's route read into a leg text (or
// refused), polylines joined and a step cut at a distance, the routing requests logged.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

#include "tests/cliente/web/paginas_suporte.h"

using teste_paginas::TPaginaCarregada;

namespace {

// Reads the page's drawing as a snapshot: a later call to the page does not change an object
// already returned, so each test step that alters the map must call this again. A reply that is
// not a JSON object becomes an empty one, and its lists then count 0.
QJsonObject Desenho(TPaginaCarregada& p) { return p.Chamar("desenho", "[]").Json().toObject(); }

// Builds the argument list for "alterarmarker" with one marker. The same lat and lng fill both the
// S and the V pair, so a stop stands at one position whichever map reads it.
QString Marcador(int codigo, int posicao, const QString& descricao, double lat, double lng, int raio = 50) {
  // The description is serialised inside a one-element array and loses its brackets, leaving a
  // quoted and escaped JSON string: FIM gives ["FIM"], then "FIM". That is why %3 has no quotes of
  // its own in the template. Each arg fills the lowest placeholder left, so the calls follow the
  // numbers and not the order in the text, where %6 comes before %4.
  return QStringLiteral(R"([{"marker":{"codigo":%1,"posicao":%2,"roteirizado":0,"tipoParada":"Parada %2",)"
                        R"("tipoPonto":"S","descricao":%3,"janela":"08:00 às 10:00","icone":"green","raio":%6,)"
                        R"("latS":%4,"lngS":%5,"latV":%4,"lngV":%5}}])")
      .arg(codigo)
      .arg(posicao)
      .arg(QString::fromUtf8(QJsonDocument(QJsonArray{descricao}).toJson(QJsonDocument::Compact)).mid(1).chopped(1))
      .arg(lat)
      .arg(lng)
      .arg(raio);
}

}  // namespace

TEST(PaginaRota, ParadasSegmentosERaiosDesenhadosComTextosComoTexto) {
  TPaginaCarregada p(nullptr, "frmRoteirizadorMapa");
  ASSERT_TRUE(p.Pronta());
  // The quote, the closing script tag and the img element would each alter the result if the text
  // were pasted raw into JSON, a script or HTML. The title has to come back with every character
  // intact.
  const QString hostil = QStringLiteral("A \"B\" </script><img src=x onerror=alert(1)>");
  ASSERT_TRUE(p.Chamar("alterarmarker", Marcador(10, 0, "INICIO", -23.5, -46.6)).Ok);
  ASSERT_TRUE(p.Chamar("alterarmarker", Marcador(11, 1, hostil, -23.52, -46.6)).Ok);
  ASSERT_TRUE(p.Chamar("alterarmarker", Marcador(12, 2, "FIM", -23.54, -46.6)).Ok);
  // A stop drawn again replaces its marker.
  ASSERT_TRUE(p.Chamar("alterarmarker", Marcador(12, 2, "FIM", -23.55, -46.61)).Ok);
  auto d = Desenho(p);
  // Four calls leave three stops, because code 12 was sent twice.
  ASSERT_EQ(d["paradas"].toArray().size(), 3);
  // Stops are found by code, so the check does not depend on the order in which the page lists
  // them.
  for (const auto& v : d["paradas"].toArray()) {
    const auto o = v.toObject();
    if (o["codigo"].toInt() == 11) {
      EXPECT_EQ(o["titulo"].toString(), "Parada 1 - " + hostil);
    }
    if (o["codigo"].toInt() == 12) {
      EXPECT_DOUBLE_EQ(o["lat"].toDouble(), -23.55);
    }
  }
  EXPECT_EQ(p.Chamar("abrirTitulo", R"(["paradas", 11])").Json().toString(), "Parada 1 - " + hostil);

  // A routed segment of two steps, then a straight one; the toll's markup comes as the client wrote it.
  const QString segmento = QStringLiteral(
      R"([{"codigo":10,"pts":[{"instrucao":"P:INICIO","latS":-23.5,"lngS":-46.6,"latV":-23.5,"lngV":-46.6},)"
      R"({"instrucao":"Siga","pedagio":"<b>Praça &lt;1&gt;</b><br/>R$ 6.25","latS":-23.5,"lngS":-46.6,"latV":-23.5,"lngV":-46.6,"polyline":"~ylnC~pl{Gn}@?","levels":"BB"},)"
      R"({"instrucao":"Fim","latS":-23.51,"lngS":-46.6,"latV":-23.51,"lngV":-46.6,"polyline":"nxnnC~pl{G","levels":"B"}]}])");
  // Three points go in and 2 comes back: the opening "P:" point carries no polyline and is not
  // counted.
  EXPECT_EQ(p.Chamar("inserirsegmento", segmento).Json().toInt(), 2);
  // The popup's text is read after its markup is parsed: the b and br tags vanish without leaving
  // a space, and the escaped &lt;1&gt; shows as <1>.
  EXPECT_EQ(p.Chamar("abrirPopup", R"(["segmentos", "polyline", 0])").Json().toString(), "SigaPraça <1>R$ 6.25");
  // One call and the drawing expected after it. The rows run in order on the same page, so each
  // starts from what the previous one left: the radius of 250 set by the first holds to the end,
  // and "excluir" takes away stop 11 together with the segment inserted just before.
  struct Caso {
    const char* funcao;
    const char* args;
    int paradas, segmentos;
    int raio12;
  } casos[] = {
      {"alterarraio", R"([{"codigo":12,"raio":250}])", 3, 1, 250},
      {"deletesegmento", R"([{"codigo":10}])", 3, 0, 250},
      {"inserirsegmento", R"([{"codigo":11,"pts":[{"instrucao":"x","latS":0,"lngS":0,"latV":0,"lngV":0}]}])", 3, 1,
       250},
      {"excluir", R"([{"codigo":11}])", 2, 0, 250},
  };
  for (const auto& c : casos) {
    // A failed call ends the test, since the counts of the later rows build on this one.
    ASSERT_TRUE(p.Chamar(c.funcao, c.args).Ok) << c.funcao;
    d = Desenho(p);
    EXPECT_EQ(d["paradas"].toArray().size(), c.paradas) << c.funcao;
    EXPECT_EQ(d["segmentos"].toArray().size(), c.segmentos) << c.funcao;
    for (const auto& v : d["paradas"].toArray())
      if (v.toObject()["codigo"].toInt() == 12) {
        EXPECT_DOUBLE_EQ(v.toObject()["raio"].toDouble(), c.raio12) << c.funcao;
      }
  }
}

TEST(PaginaRota, RotaDoGatewayViraTrechoOuERecusada) {
  TPaginaCarregada p(nullptr, "frmRoteirizadorMapa");
  ASSERT_TRUE(p.Pronta());
  // Closing step shared by the routes below. Its zero metres and seconds add nothing to the sums,
  // and its position is where the polyline of the step before it ends.
  const QString passo2 =
      R"({"instrucao": "Fim", "tipo": "D", "metros": 0, "segundos": 0, latS: -23.51, lonS: -46.6, latV: -23.51, lonV: -46.6})";
  struct Caso {
    const char* nome;
    // Route text as the page receives it. The coordinate names have no quotes, so it is not strict
    // JSON and has to travel as a string.
    QString rota;
    // In an accepted leg "#@$#" separates the eight fields of a step and "@#$@" ends each step,
    // the last included. The polyline of the first step runs from its own position to the next
    // one's (-23.5 to -23.51, two levels "BB"); the last step has a single vertex and one level.
    QString trecho;  // empty: refused (null)
  } casos[] = {
      {"two steps",
       R"([{"instrucao": "Siga", "tipo": "R", "metros": 1500, "segundos": 120, latS: -23.5, lonS: -46.6, latV: -23.5, lonV: -46.6},)" +
           passo2 + "]",
       "Siga#@$#R#@$#1500#@$#120#@$#-23.5#@$#-46.6#@$#~ylnC~pl{Gn}@?#@$#BB@#$@"
       "Fim#@$#D#@$#0#@$#0#@$#-23.51#@$#-46.6#@$#nxnnC~pl{G#@$#B@#$@"},
      {"a step without seconds",
       R"([{"instrucao": "Siga", "tipo": "R", "metros": 1500, latS: -23.5, lonS: -46.6, latV: -23.5, lonV: -46.6},)" +
           passo2 + "]",
       ""},
      {"an instruction holding \", \" shifted the members",
       R"([{"instrucao": "Siga, "tipo": "R", "metros": 1500, "segundos": 120, latS: 1, lonS: 2, latV: 3, lonV: 4}])",
       ""},
      {"a number that is not a number",
       R"([{"instrucao": "Siga", "tipo": "R", "metros": "abc", "segundos": 120, latS: 1, lonS: 2, latV: 3, lonV: 4}])",
       ""},
      {"the bridge's failure", "null", ""},
  };
  for (const auto& c : casos) {
    const auto r = p.Chamar("trechoDaRota",
                            QString::fromUtf8(QJsonDocument(QJsonArray{c.rota, "V"}).toJson(QJsonDocument::Compact)));
    // A refused route is still a successful call: the refusal is the null it returns.
    ASSERT_TRUE(r.Ok) << c.nome << " " << r.Texto.toStdString();
    if (c.trecho.isEmpty())
      EXPECT_TRUE(r.Json().isNull()) << c.nome;
    else
      EXPECT_EQ(r.Json().toString(), c.trecho) << c.nome;
  }
  // The satellite map takes the corrected satellite position.
  const auto s =
      p.Chamar("trechoDaRota",
               QString::fromUtf8(QJsonDocument(QJsonArray{"[" + passo2 + "]", "S"}).toJson(QJsonDocument::Compact)));
  // Only the fields up to the coordinates are compared; the polyline after them is left open.
  EXPECT_TRUE(s.Json().toString().startsWith("Fim#@$#D#@$#0#@$#0#@$#-23.51#@$#-46.6#@$#")) << s.Texto.toStdString();

  // The calculation window's pair: the route's metres and seconds summed, or nothing when the
  // route does not read.
  struct Resumo {
    const char* nome;
    QString rota;
    // Metres and seconds joined by ";". Fractions round to the nearest: 10.4 + 700 + 0 gives 710,
    // and 2.6 + 60 + 0 gives 63, where cutting them off would give 62.
    QString esperado;  // empty: null
  } resumos[] = {
      {"two steps",
       R"([{"instrucao": "Siga", "tipo": "R", "metros": 1500, "segundos": 120, latS: -23.5, lonS: -46.6, latV: -23.5, lonV: -46.6},)" +
           passo2 + "]",
       "1500;120"},
      {"steps summed, each in whole numbers",
       R"([{"instrucao": "Siga", "tipo": "R", "metros": 10.4, "segundos": 2.6, latS: 1, lonS: 2, latV: 3, lonV: 4},)"
       R"({"instrucao": "Vire", "tipo": "R", "metros": 700, "segundos": 60, latS: 1, lonS: 2, latV: 3, lonV: 4},)" +
           passo2 + "]",
       "710;63"},
      {"a step without metres",
       R"([{"instrucao": "Siga", "tipo": "R", "segundos": 120, latS: 1, lonS: 2, latV: 3, lonV: 4}])", ""},
      {"no route", "null", ""},
  };
  for (const auto& c : resumos) {
    const auto r =
        p.Chamar("resumoDaRota", QString::fromUtf8(QJsonDocument(QJsonArray{c.rota}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(r.Ok) << c.nome << " " << r.Texto.toStdString();
    if (c.esperado.isEmpty())
      EXPECT_TRUE(r.Json().isNull()) << c.nome;
    else
      EXPECT_EQ(r.Json().toString(), c.esperado) << c.nome;
  }
  // A position must be a pair of numbers. An object in its place makes the call itself fail,
  // unlike an unreadable route, which gives null.
  EXPECT_FALSE(p.Chamar("roteirizarResumo", "[15, 22, {\"lat\": 1}, [0, 0]]").Ok);

  // Each routing request is logged, whatever the bridge answers.
  ASSERT_TRUE(p.Chamar("roteirizar", "[0, 1, 0, [-23.5, -46.6], [-23.51, -46.6]]").Ok);
  ASSERT_TRUE(p.Chamar("roteirizar", "[1, 3, 1, [-23.51, -46.6], [-23.53, -46.6]]").Ok);
  // The log keeps the first two arguments of each request, in the order asked. The refused summary
  // call above, with 15 and 22, left no entry.
  EXPECT_EQ(p.Chamar("pedidosRoteirizacao", "[]").Json().toArray(), (QJsonArray{QJsonArray{0, 1}, QJsonArray{1, 3}}));
  EXPECT_FALSE(p.Chamar("roteirizar", "[1, 3, 1, {\"lat\": 1}, [0, 0]]").Ok);
}

TEST(PaginaRota, PolylinesUnidasEPassoCortadoNaDistancia) {
  TPaginaCarregada p(nullptr, "frmRoteirizadorMapa");
  ASSERT_TRUE(p.Pronta());
  // (0,0)-(0.009,0) and (0.009,0)-(0.018,0): one polyline of three vertices.
  const auto u =
      p.Chamar("unirPolylines", R"([{"points":"??gw@?","levels":"BB"},{"points":"gw@?gw@?","levels":"BB"}])");
  ASSERT_TRUE(u.Ok) << u.Texto.toStdString();
  const QStringList partes = u.Json().toString().split(';');
  ASSERT_EQ(partes.size(), 2);
  // Vertices are encoded as differences from the one before. "gw@" is 0.009 degrees, so the second
  // line's opening vertex, equal to the first line's end, is dropped and its remaining step is
  // appended unchanged.
  EXPECT_EQ(partes[0], "??gw@?gw@?");
  // One level per vertex: the shared vertex gives up one of the four.
  EXPECT_EQ(partes[1], "BBB");

  // Stop 10 at index 0 with one step of 2 km north (0 to 0.018 degrees).
  ASSERT_TRUE(p.Chamar("alterarmarker", Marcador(10, 0, "INICIO", 0, 0)).Ok);
  ASSERT_TRUE(
      p.Chamar("inserirsegmento",
               R"([{"codigo":10,"pts":[{"instrucao":"P:INICIO","latS":0,"lngS":0,"latV":0,"lngV":0},)"
               R"({"instrucao":"Siga","latS":0,"lngS":0,"latV":0,"lngV":0,"polyline":"??ooB?","levels":"BB"},)"
               R"({"instrucao":"Fim","latS":0.018,"lngS":0,"latV":0.018,"lngV":0,"polyline":"ooB?","levels":"B"}]}])")
          .Ok);
  // Expected cut: the latitude reached, then the kilometres of the step before and after it. The
  // arguments of "encontrarPontoDescanso" are metres, stop index and point index, point 1 being
  // "Siga". 500 m of the 2 km step gives 0.018 / 4 = 0.0045, with 0.5 km before and 1.5 after;
  // 5000 m goes past the end and stops there, with nothing after. The last point has a single
  // vertex, hence no length on either side.
  struct Caso {
    const char* funcao;
    const char* args;
    double lat, antes, depois;
  } casos[] = {
      {"encontrarPontoDescanso", "[500, 0, 1]", 0.0045, 0.5, 1.5},
      {"encontrarPontoDescanso", "[5000, 0, 1]", 0.018, 2.0, 0},
      {"encontrarPrimeiroPonto", "[0]", 0.018, 2.0, 0},
      {"encontrarUltimoPonto", "[0]", 0.018, 0, 0},
  };
  for (const auto& c : casos) {
    const auto r = p.Chamar(c.funcao, c.args);
    ASSERT_TRUE(r.Ok) << c.funcao << c.args << " " << r.Texto.toStdString();
    const QStringList f = r.Json().toString().split(';');
    // Latitude, longitude, kilometres before and after, then polyline and levels of each part. The
    // rest stop calculation reads the same eight fields.
    ASSERT_EQ(f.size(), 8) << c.funcao << c.args;
    EXPECT_NEAR(f[0].toDouble(), c.lat, 1e-5) << c.funcao << c.args;
    // The tolerance of 10 m absorbs the rounding of 0.018 degrees to 2 km.
    EXPECT_NEAR(f[2].toDouble(), c.antes, 0.01) << c.funcao << c.args;
    EXPECT_NEAR(f[3].toDouble(), c.depois, 0.01) << c.funcao << c.args;
  }
  // The route has one stop, at index 0, so index 5 makes the call fail instead of returning a
  // point.
  EXPECT_FALSE(p.Chamar("encontrarPontoDescanso", "[500, 5, 1]").Ok);
}
