// The map editors' small dialogs offscreen, and where a stretch's pacman point lies: the radius
// limits, the type set from code without the click's focus move, the address memory of the
// macro-sector map editor's dialog, and the odd, even and single-point stretches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

#include "cliente/setores/gis/uPacmanRota.h"
#include "cliente/setores/gis/uRotasGIS.h"
#include "cliente/setores/gis/unDialogosTrecho.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using cliente::gis::PontoPacman;
using cliente::web::GLatLng;

GLatLng P(double lat, double lng) {
  GLatLng p;
  p.Latitude = lat;
  p.Longitude = lng;
  return p;
}

// Metres to degrees of latitude along a meridian, through the distance the generation uses.
double GrausPorMetro() { return 0.001 / cliente::web::DistanciaLatLng(P(-23.5, -46.6), P(-23.501, -46.6)); }

// Points due south of the start, the segments of the given lengths in metres.
std::vector<GLatLng> Trecho(std::initializer_list<double> metros) {
  const double g = GrausPorMetro();
  std::vector<GLatLng> r{P(-23.5, -46.6)};
  double lat = -23.5;
  for (double m : metros) r.push_back(P(lat -= m * g, -46.6));
  return r;
}

GLatLng Media(const GLatLng& a, const GLatLng& b) {
  return P((a.Latitude + b.Latitude) / 2, (a.Longitude + b.Longitude) / 2);
}

}  // namespace

TEST(PacmanTrecho, PontoPeloNumeroDePontosEPeloMeioDoComprimento) {
  const auto dois = Trecho({80});
  const auto quatro = Trecho({50, 60, 70});
  const auto t100_300 = Trecho({100, 300});
  const auto t100_110 = Trecho({100, 110});
  const auto t200_10 = Trecho({200, 10});
  struct Caso {
    const char* nome;
    std::vector<GLatLng> pontos;
    GLatLng esperado;
  } casos[] = {
      {"dois pontos: a média", dois, Media(dois[0], dois[1])},
      {"quatro pontos: a média do segundo e do terceiro", quatro, Media(quatro[1], quatro[2])},
      // half 200 is reached on the second segment; its midpoint lies 250 m along, 50 past the
      // half: moved halfway back to point 2.
      {"100 m e 300 m", t100_300, Media(Media(t100_300[1], t100_300[2]), t100_300[1])},
      {"100 m e 110 m", t100_110, Media(Media(t100_110[1], t100_110[2]), t100_110[1])},
      // half 105 is reached on the first segment; its midpoint (100 m) lies before the half.
      {"200 m e 10 m", t200_10, Media(t200_10[0], t200_10[1])},
      {"um ponto", {P(-23.5, -46.6)}, P(-23.5, -46.6)},
  };
  for (const auto& c : casos) {
    const auto r = PontoPacman(c.pontos);
    ASSERT_TRUE(r) << c.nome;
    EXPECT_NEAR(r->Latitude, c.esperado.Latitude, 1e-9) << c.nome;
    EXPECT_NEAR(r->Longitude, c.esperado.Longitude, 1e-9) << c.nome;
  }
  EXPECT_FALSE(PontoPacman({})) << "a stretch without points gets no pacman point";
}

TEST(DialogosTrecho, RaioSoInteiroDe1A50EEnterAplica) {
  struct Caso {
    const char* texto;
    bool aceito;
    const char* mensagem;
  } casos[] = {
      {"50", true, nullptr},
      {"1", true, nullptr},
      {" 25 ", true, nullptr},
      {"51", false, "Raio informado é maior que o raio permitido."},
      {"0", false, "Informe o raio em metros, um número inteiro de 1 a 50."},
      {"-3", false, "Informe o raio em metros, um número inteiro de 1 a 50."},
      {"abc", false, "Informe o raio em metros, um número inteiro de 1 a 50."},
      {"", false, "Informe o raio em metros, um número inteiro de 1 a 50."},
  };
  for (const auto& c : casos) {
    cliente::TfrmAlterarRaioPacman d(nullptr);
    d.edtRaio->setText(QString::fromUtf8(c.texto));
    d.show();
    teste_cliente::TRespondedor respostas;
    d.btnSalvar->click();
    teste_cliente::Aguardar([&] { return c.aceito ? d.result() == QDialog::Accepted : !respostas.Textos().isEmpty(); });
    EXPECT_EQ(d.result() == QDialog::Accepted, c.aceito) << c.texto;
    if (c.mensagem) {
      EXPECT_EQ(respostas.Textos(), QStringList{QString::fromUtf8(c.mensagem)}) << c.texto;
      EXPECT_TRUE(d.isVisible()) << c.texto;
    }
  }
  cliente::TfrmAlterarRaioPacman d(nullptr);
  d.edtRaio->setText("30");
  d.show();
  QTest::keyClick(d.edtRaio, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Raio(), 30);
}

TEST(DialogosTrecho, GeocodeTipoDoCodigoSemMoverOFocoEDistanciaEmMetros) {
  QWidget dono;
  dono.resize(800, 600);
  dono.show();
  cliente::TfrmGISGeocode d(&dono);
  d.SetDistancia(412);
  EXPECT_EQ(d.edtDistancia->text(), "412 m");
  d.SetRua("RUA A");
  d.SetAnterior("RUA B");
  d.SetPosterior("RUA C");
  EXPECT_EQ(d.GetRua(), "RUA A");
  EXPECT_EQ(d.GetAnterior(), "RUA B");
  EXPECT_EQ(d.GetPosterior(), "RUA C");
  d.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return d.btnSalvar->hasFocus(); }));
  d.edtRua->setFocus();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return d.edtRua->hasFocus(); }));
  d.SetTipo("DM");
  EXPECT_TRUE(d.rdManual->isChecked());
  EXPECT_EQ(d.edtTipo->text(), "Manual");
  EXPECT_EQ(d.GetTipo(), "DM");
  QApplication::processEvents();
  EXPECT_TRUE(d.edtRua->hasFocus()) << "the type set from code must not move the focus";
  d.SetTipo("XX");
  EXPECT_EQ(d.GetTipo(), "DM");
  d.SetTipo("DN");
  EXPECT_EQ(d.GetTipo(), "DN");
  EXPECT_EQ(d.edtTipo->text(), "Deslocamento");
  // A click shows the caption and moves to "Salvar".
  d.rdColeta->click();
  EXPECT_EQ(d.edtTipo->text(), "Coleta");
  EXPECT_EQ(d.GetTipo(), "DS");
  // Centred near the bottom of its owner.
  const QPoint canto = dono.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(d.x() - canto.x(), static_cast<int>(std::lround(dono.width() / 2.0 - d.width() / 2.0)));
  EXPECT_EQ(d.y() - canto.y(), dono.height() - d.height() - 35);
}

TEST(DialogosTrecho, TransversaisComecaEmColetaEEnterAvanca) {
  cliente::TfrmGISTransversais d(nullptr);
  d.rdManual->setChecked(true);
  d.show();
  EXPECT_TRUE(d.rdColeta->isChecked()) << "every showing starts as collection";
  EXPECT_EQ(d.Tipo(), "DS");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return d.edtRua->hasFocus(); }));
  QTest::keyClick(d.edtRua, Qt::Key_Return);
  EXPECT_TRUE(d.edtAnterior->hasFocus());
  d.rdDeslocamento->setFocus();
  QTest::keyClick(d.rdDeslocamento, Qt::Key_Return);
  EXPECT_TRUE(d.rdDeslocamento->isChecked());
  EXPECT_EQ(d.Tipo(), "DN");
  EXPECT_TRUE(d.btnSalvar->hasFocus());
  d.SetDistancia(7);
  EXPECT_EQ(d.edtDistancia->text(), "7 m");
}

TEST(DialogosTrecho, EnderecoLembraOUltimoDeCadaCampo) {
  cliente::TfrmAreaRotaTrechoEdita d(nullptr);
  d.SetCidade("SAO PAULO");
  d.SetBairro("CENTRO");
  d.SetCEP("01000-000");
  d.SetCidade("");
  d.SetBairro("");
  d.SetCEP("");
  EXPECT_EQ(d.edtCidade->text(), "SAO PAULO");
  EXPECT_EQ(d.edtBairro->text(), "CENTRO") << "the neighbourhood's own memory, never the city";
  EXPECT_EQ(d.edtCEP->text(), "01000-000");
  d.SetRua("RUA X");
  d.SetRua("");
  EXPECT_EQ(d.GetRua(), "") << "the street has no memory";
  d.SetDistancia(123);
  EXPECT_EQ(d.GetDistancia(), 123);
  d.edtDistancia->setText("x");
  EXPECT_THROW(d.GetDistancia(), std::exception);
  d.rdDeslocamento->setChecked(true);
  EXPECT_EQ(d.Tipo(), "DN");
  d.show();
  EXPECT_EQ(d.Tipo(), "DS");
}

TEST(PacmanTrecho, PartesDoHistoricoPorPoligonoCruzadoUmaVez) {
  // A track west to east through a square (longitudes -46.51 .. -46.49): o1 o2 | i1 i2 | o3 o4.
  std::vector<GLatLng> trilha;
  for (double lng : {-46.53, -46.52, -46.505, -46.495, -46.48, -46.47}) trilha.push_back(P(-23.5, lng));
  cliente::web::GArrayLatLng q;
  for (auto [lat, lng] : std::initializer_list<std::pair<double, double>>{
           {-23.49, -46.51}, {-23.49, -46.49}, {-23.51, -46.49}, {-23.51, -46.51}})
    q.Add(P(lat, lng));
  const cliente::web::GPolygon quadrado(q, "{}");
  const auto lngs = [](const std::vector<GLatLng>& v) {
    std::vector<double> r;
    for (const auto& p : v) r.push_back(p.Longitude);
    return r;
  };
  // Erasing inside: the part before ends with the first inside point, the part after starts with
  // the first outside point.
  const auto fora = cliente::gis::PartesPorPoligono(trilha, quadrado, false);
  ASSERT_EQ(fora.size(), 2u);
  EXPECT_EQ(lngs(fora[0]), (std::vector<double>{-46.53, -46.52, -46.505}));
  EXPECT_EQ(lngs(fora[1]), (std::vector<double>{-46.48, -46.47}));
  // Keeping the inside: one part from the last point before to the first point after.
  const auto dentro = cliente::gis::PartesPorPoligono(trilha, quadrado, true);
  ASSERT_EQ(dentro.size(), 1u);
  EXPECT_EQ(lngs(dentro[0]), (std::vector<double>{-46.52, -46.505, -46.495, -46.48}));
}

TEST(PacmanTrecho, TextoDoTrechoENomeDoArquivo) {
  const std::string t = cliente::gis::TextoTrecho("ROTA <A>", "RUA", "T1", "T2", 3, "DN", 412);
  EXPECT_EQ(t,
            "ROTA: <b>ROTA &lt;A&gt;</b><br/>RUA: <b>RUA</b><br/>T. INÍCIO: <b>T1</b><br/>T. FIM: <b>T2</b><br/>"
            "SEQUêNCIA: <b>3</b><br/>TIPO: <b>DESLOCAMENTO</b><br/>DISTâNCIA: <b>412 m</b>");
  EXPECT_EQ(cliente::gis::CorTipo("DS"), "blue");
  EXPECT_EQ(cliente::gis::CorTipo("DN"), "red");
  EXPECT_EQ(cliente::gis::CorTipo("DM"), "green");
  struct Caso {
    const char *apelido, *descricao, *nome;
  } casos[] = {
      {"A1", "ROTA:1/NORTE", "A1 - ROTA1NORTE"}, {"", "../../x", "x"}, {"", "..\\..\\y", "y"},
      {"", "a<b>c|d?e*f\"g", "abcdefg"},         {"", "///", "rota"},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::gis::NomeArquivoRota(c.apelido, c.descricao), c.nome) << c.descricao;
}
