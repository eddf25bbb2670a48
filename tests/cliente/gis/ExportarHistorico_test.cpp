// The history export and the shapefile writer, read back by the real `ogrinfo` (gdal-bin), and
// the pacman point of a route shape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "cliente/mapa/uEscritorShape.h"
#include "cliente/mapa/unExportarHistorico.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/suporte/ambiente.h"

using namespace cliente::gis;

namespace {

// What `ogrinfo -al` says of a file (its standard output).
std::string OgrInfo(const std::filesystem::path& shp, const std::string& opcoes = "") {
  // The single quotes keep a path with spaces as one argument, and 2>&1 puts ogrinfo's error text
  // into the result, so a failed run shows its reason in the assertion message.
  const std::string comando = "ogrinfo -ro -al " + opcoes + " '" + shp.string() + "' 2>&1";
  // pclose as the deleter closes the pipe on every return. The exit status is not looked at:
  // callers judge the run by the text alone.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
  if (!p) return "";
  std::string r;
  std::array<char, 4096> b{};
  while (size_t n = fread(b.data(), 1, b.size(), p.get())) r.append(b.data(), n);
  return r;
}
int Contar(const std::string& texto, const std::string& padrao) {
  // Counts the matches that do not overlap; a default-built iterator marks the end of the
  // sequence.
  const std::regex re(padrao);
  return static_cast<int>(std::distance(std::sregex_iterator(texto.begin(), texto.end(), re), std::sregex_iterator()));
}
// The raw bytes, with no conversion of line ends or code page. A file that can't be opened gives
// an empty string, not an error.
std::string Arquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A day number with the time as its fraction: .5 is noon, and adding i / 1440.0 moves i minutes
// on.
constexpr TDateTime kInicio = 46000.5;

// Five points of a trip, 60 s and about 110 m apart, speeds 10, 20, ... 50.
cliente::web::GArrayLatLng Viagem() {
  cliente::web::GArrayLatLng v;
  // AddPonto takes the latitude first. The longitude swings between -46.63 and -46.6295, so the
  // points make a zigzag and not one straight line.
  for (int i = 0; i < 5; ++i)
    v.AddPonto(-23.55 + i * 0.001, -46.63 + (i % 2) * 0.0005, kInicio + i / 1440.0, 10 * (i + 1), 0, "", "");
  return v;
}
// The text expected for point i, from the same sum as in Viagem so that both round alike. In this
// format "nn" is the minutes, "mm" being the month.
std::string Data(int i) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", kInicio + i / 1440.0); }

// Gives each test its own folder, trip and dialog. A test sets `destino`, and any extra fields or
// options, before calling Salvar.
class ExportarHistorico : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("exportar_historico");
    pontos = Viagem();
    dialogo = std::make_unique<TfrmExportarHistorico>(nullptr);
    dialogo->Pontos = &pontos;
    // Captures `this`, not the path: `destino` is still empty here and is read when the dialog
    // asks for the file.
    dialogo->EscolherArquivo = [this] { return QString::fromStdString(destino.string()); };
  }
  // Adds one row of name and value to the dialog's extra fields; Gravar comes last, once both
  // values are set.
  void Campo(const std::string& nome, const std::string& valor) {
    dialogo->cdsCampos.Acrescentar();
    dialogo->cdsCampos.DefinirValor("Nome", nome);
    dialogo->cdsCampos.DefinirValor("Valor", valor);
    dialogo->cdsCampos.Gravar();
  }
  // Shows the dialog and presses "Salvar"; the dialog's result.
  int Salvar(std::deque<QString> respostas = {}) {
    dialogo->show();
    // The responder has to exist before the click, because boxes opened during the click are
    // answered by it. Its texts are copied to `textos` before it goes out of scope.
    teste_cliente::TRespondedor r(std::move(respostas));
    dialogo->btnSalvarClick();
    textos = r.Textos();
    return dialogo->result();
  }

  std::filesystem::path pasta, destino;
  // Declared before `dialogo`, which holds its address: members are destroyed in reverse order, so
  // the dialog goes first and never points to a dead list.
  cliente::web::GArrayLatLng pontos;
  std::unique_ptr<TfrmExportarHistorico> dialogo;
  QStringList textos;
};

// Five points give four steps, hence four lines. The date field's width of 20 holds the 19
// characters of "dd/mm/yyyy hh:nn:ss", and the extra field gets the same width.
TEST_F(ExportarHistorico, PolylinesUmaPorPassoComOsValoresDoPontoSeguinte) {
  destino = pasta / "viagem.shp";
  Campo("ROTA", "A1");
  Campo("VAZIO", "  ");  // a field without a value is dropped
  ASSERT_EQ(Salvar(), QDialog::Accepted);
  const auto info = OgrInfo(destino);
  EXPECT_NE(info.find("Geometry: Line String"), std::string::npos) << info;
  EXPECT_NE(info.find("Feature Count: 4"), std::string::npos) << info;
  EXPECT_NE(info.find("DATAHORA: String (20.0)"), std::string::npos) << info;
  EXPECT_NE(info.find("VELOCIDADE: Integer (3.0)"), std::string::npos) << info;
  EXPECT_NE(info.find("ROTA: String (20.0)"), std::string::npos) << info;
  EXPECT_EQ(info.find("VAZIO"), std::string::npos) << info;
  // Feature 0 spans points 1 and 2 and carries point 2's values.
  const auto primeira = info.substr(info.find("OGRFeature(viagem):0"));
  // `primeira` runs from feature 0 to the end of the output, so the values looked for must be ones
  // that no later feature has: the second point's minute and its speed, 10 * (1 + 1) = 20.
  EXPECT_NE(primeira.find("DATAHORA (String) = " + Data(1)), std::string::npos) << primeira;
  EXPECT_NE(primeira.find("VELOCIDADE (Integer) = 20"), std::string::npos) << primeira;
  EXPECT_NE(primeira.find("ROTA (String) = A1"), std::string::npos) << primeira;
  // The WKT has the longitude first, the reverse of AddPonto's order.
  EXPECT_NE(primeira.find("LINESTRING (-46.63 -23.55,-46.6295 -23.549)"), std::string::npos) << primeira;
  // One comma between the parentheses means exactly two vertices, so this also fails if a step
  // takes in a third point.
  EXPECT_EQ(Contar(info, R"(LINESTRING \([^,]+,[^,]+\))"), 4);
}

TEST_F(ExportarHistorico, ShapeUnicoRepeteOsPontosInternos) {
  destino = pasta / "unico.shp";
  dialogo->ShapeUnico = true;
  ASSERT_EQ(Salvar(), QDialog::Accepted);
  const auto info = OgrInfo(destino);
  EXPECT_NE(info.find("Feature Count: 1"), std::string::npos) << info;
  std::string esperado = "LINESTRING (";
  // The four steps 0-1, 1-2, 2-3 and 3-4 laid end to end: each writes both its ends, so the inner
  // points appear twice and the line has eight vertices.
  for (int i : {0, 1, 1, 2, 2, 3, 3, 4}) {
    std::ostringstream s;
    // The stream's default six significant digits are just enough for -46.6295 and hide the
    // rounding noise of the sums, which gives the same text as ogrinfo.
    s << -46.63 + (i % 2) * 0.0005 << " " << -23.55 + i * 0.001;
    esperado += (esperado.back() == '(' ? "" : ",") + s.str();
  }
  EXPECT_NE(info.find(esperado + ")"), std::string::npos) << info;
  // The attributes are the last point's.
  EXPECT_NE(info.find("DATAHORA (String) = " + Data(4)), std::string::npos) << info;
}

TEST_F(ExportarHistorico, PontosCadaUmComSeusValores) {
  destino = pasta / "pontos.shp";
  dialogo->chkPontos->setChecked(true);
  ASSERT_EQ(Salvar(), QDialog::Accepted);
  const auto info = OgrInfo(destino);
  EXPECT_NE(info.find("Geometry: Point"), std::string::npos) << info;
  EXPECT_NE(info.find("Feature Count: 5"), std::string::npos) << info;
  for (int i = 0; i < 5; ++i) {
    // The name in parentheses is the layer's, taken from the file name. A feature that is not
    // there makes substr throw, which fails the test.
    const auto f = info.substr(info.find("OGRFeature(pontos):" + std::to_string(i)));
    EXPECT_NE(f.find("DATAHORA (String) = " + Data(i)), std::string::npos) << f;
    EXPECT_NE(f.find("VELOCIDADE (Integer) = " + std::to_string(10 * (i + 1))), std::string::npos) << f;
  }
}

TEST_F(ExportarHistorico, NomeDeCampoLongoBloqueiaESemDataNemVelocidade) {
  destino = pasta / "longo.shp";
  // Twelve characters, two over the ten that a .dbf field name can have.
  Campo("CAMPOPERSONA", "X");
  // 0 is also the value of QDialog::Rejected, so the result alone can't tell a refusal from a
  // cancel; the visibility check below shows that the dialog stayed open for a correction.
  EXPECT_EQ(Salvar(), 0);
  EXPECT_EQ(textos, QStringList{"O campo \"Nome\" não pode conter mais de 10 caracteres"});
  EXPECT_FALSE(std::filesystem::exists(destino));
  EXPECT_TRUE(dialogo->isVisible());
}

TEST_F(ExportarHistorico, ArquivoExistenteSoESubstituidoComSim) {
  destino = pasta / "existe.shp";
  // Plain text under the names of the set, to show whether a file was touched; "outro.dbf" has
  // another stem and must outlive the replacement.
  std::ofstream(destino) << "antigo";
  std::ofstream(pasta / "existe.dbf") << "antigo";
  std::ofstream(pasta / "outro.dbf") << "alheio";
  EXPECT_EQ(Salvar({"&Não"}), 0);
  EXPECT_EQ(textos, QStringList{"Já existe um arquivo com esse nome. Deseja substituir o arquivo?"});
  EXPECT_EQ(Arquivo(destino), "antigo");
  EXPECT_EQ(Arquivo(pasta / "existe.dbf"), "antigo");
  // The same dialog saves again after the "Não", so a refused replacement must leave it usable.
  EXPECT_EQ(Salvar({"&Sim"}), QDialog::Accepted);
  EXPECT_NE(OgrInfo(destino).find("Feature Count: 4"), std::string::npos);
  EXPECT_EQ(Arquivo(pasta / "outro.dbf"), "alheio");
}

TEST_F(ExportarHistorico, ErroAoGravarMostraAMensagemECancela) {
  // Neither parent folder exists, so the file can't be created. Only the fixed start of the
  // message is compared, up to the carriage return.
  destino = pasta / "nao" / "existe" / "x.shp";
  EXPECT_EQ(Salvar(), QDialog::Rejected);
  ASSERT_EQ(textos.size(), 1);
  EXPECT_TRUE(textos[0].startsWith("Houve um erro ao exportar o histórico\r")) << textos[0].toStdString();
}

TEST_F(ExportarHistorico, CompressaoReconstroiAPreviaUmaVezDepoisDaUltimaTecla) {
  dialogo->show();
  ASSERT_EQ(dialogo->Reconstrucoes(), 1);  // the preview of the show
  EXPECT_EQ(dialogo->edtPontos->text(), "5 shapes");
  // The text counts the points kept, five, while the map holds the lines between them, four.
  EXPECT_EQ(dialogo->GIS->Items().front()->Formas().size(), 4u);
  dialogo->edtCompressao->setFocus();
  // With the old value selected, the typed digits replace it instead of being added to it.
  dialogo->edtCompressao->selectAll();
  QTest::keyClicks(dialogo->edtCompressao, "15");
  EXPECT_EQ(dialogo->edtCompressao->value(), 15);
  // Two keystrokes, the timer waiting half a second after the last one: nothing rebuilt yet.
  EXPECT_TRUE(dialogo->tmrAplicarCompressao->isActive());
  EXPECT_EQ(dialogo->tmrAplicarCompressao->interval(), 500);
  EXPECT_EQ(dialogo->Reconstrucoes(), 1);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dialogo->Reconstrucoes() > 1; }));
  EXPECT_FALSE(dialogo->tmrAplicarCompressao->isActive());
  // The wait above only asks for more than one; exactly two proves that the two keystrokes cost a
  // single rebuild.
  EXPECT_EQ(dialogo->Reconstrucoes(), 2);
  EXPECT_EQ(dialogo->Compressao(), 15);
  // A negative tolerance goes back to 0 and that is applied in turn.
  dialogo->edtCompressao->setValue(-3);
  dialogo->AplicarCompressao();
  EXPECT_EQ(dialogo->edtCompressao->value(), 0);
  // Putting the box back to 0 is itself a change of value, so the new tolerance arrives after a
  // wait and not within the call above.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dialogo->Compressao() == 0; }));
  EXPECT_EQ(dialogo->edtPontos->text(), "5 shapes");
  // Enter applies at once.
  dialogo->edtCompressao->setValue(100000);
  // No wait follows: Enter must have applied the value by the time keyClick returns. So large a
  // tolerance leaves two of the five points.
  QTest::keyClick(dialogo->edtCompressao, Qt::Key_Return);
  EXPECT_EQ(dialogo->Compressao(), 100000);
  EXPECT_EQ(dialogo->edtPontos->text(), "2 shapes");
  // Ctrl over the map is the zoom mode until a key is released.
  QTest::keyPress(dialogo->GIS, Qt::Key_Control);
  EXPECT_EQ(dialogo->ModoVisor(), TfrmExportarHistorico::TModoVisor::Zoom);
  QTest::keyRelease(dialogo->GIS, Qt::Key_Control);
  EXPECT_EQ(dialogo->ModoVisor(), TfrmExportarHistorico::TModoVisor::Arrastar);
}

TEST_F(ExportarHistorico, PreviaEmImagem) {
  dialogo->resize(900, 520);
  dialogo->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dialogo->isVisible(); }));
  const QImage imagem = dialogo->grab().toImage();
  ASSERT_FALSE(imagem.isNull());
  const auto png = pasta / "exportar_historico.png";
  ASSERT_TRUE(imagem.save(QString::fromStdString(png.string())));
  // The extra copy is made only when the variable is set; save does not create the folder.
  if (const char* copia = std::getenv("NORVALE_CAPTURAS")) imagem.save(QString(copia) + "/exportar_historico.png");
}

TEST(EscritorShape, TextosEmWindows1252ComCpgEPartesDeUmaForma) {
  const auto pasta = teste::PastaTemporaria("escritor_shape");
  const auto shp = pasta / "acentos.shp";
  {
    // The fields are name, type (C text, N number), width and decimals, and are later addressed by
    // their position. The block ends the writer's life before the files are read back.
    TEscritorShape e(shp, TTipoShape::Polilinha, {{"NOME", 'C', 20, 0}, {"NUMERO", 'N', 5, 0}});
    e.NovaForma();
    e.DefinirTexto(0, "Ação Ção");
    e.DefinirInteiro(1, 12345);
    e.AdicionarPonto(-46.0, -23.0);
    e.AdicionarPonto(-46.1, -23.1);
    // Starts a second part of the same shape, so the count stays at one and OGR reads a
    // multi-line.
    e.NovaParte();
    e.AdicionarPonto(-46.2, -23.2);
    e.AdicionarPonto(-46.3, -23.3);
    e.Salvar();
    EXPECT_EQ(e.Formas(), 1);
  }
  // One byte per accented letter (E7, E3, C7) where the source's UTF-8 has two; the ".cpg" lets
  // ogrinfo turn them back into the text checked below.
  EXPECT_NE(Arquivo(pasta / "acentos.dbf").find("A\xE7\xE3o \xC7\xE3o"), std::string::npos);
  EXPECT_NE(Arquivo(pasta / "acentos.cpg").find("1252"), std::string::npos) << Arquivo(pasta / "acentos.cpg");
  const auto info = OgrInfo(shp);
  EXPECT_NE(info.find("NOME (String) = Ação Ção"), std::string::npos) << info;
  EXPECT_NE(info.find("NUMERO: Integer (5.0)"), std::string::npos) << info;
  EXPECT_NE(info.find("MULTILINESTRING ((-46 -23,-46.1 -23.1),(-46.2 -23.2,-46.3 -23.3))"), std::string::npos) << info;
}

// Polygons: one ring closed on writing, several rings a multi-polygon; a WGS 84 ".prj" when
// asked, the code page declared both by the ".cpg" and the .dbf's LDID byte; removing the set
// takes our sidecars and nothing else of the folder.
TEST(EscritorShape, PoligonosComPrjWgs84ERemocaoDoConjunto) {
  const auto pasta = teste::PastaTemporaria("escritor_shape_poligono");
  const auto shp = pasta / "setores.shp";
  // The first round removes a set that does not exist, which must not fail; the second removes a
  // full one and writes it again with the same result.
  for (int vez = 0; vez < 2; ++vez) {
    TEscritorShape::RemoverConjunto(shp);
    TEscritorShape e(shp, TTipoShape::Poligono, {{"SETOR", 'C', 30, 0}}, true);
    e.NovaForma();
    e.DefinirTexto(0, "CENTRO");
    for (auto [x, y] : {std::pair{-46.0, -23.0}, {-46.0, -23.1}, {-46.1, -23.1}}) e.AdicionarPonto(x, y);
    e.NovaForma();
    e.DefinirTexto(0, "DOIS");
    // This ring comes already closed and must not get a fifth vertex, while the three-vertex rings
    // gain the closing one when written.
    for (auto [x, y] : {std::pair{-47.0, -23.0}, {-47.0, -23.1}, {-47.1, -23.1}, {-47.0, -23.0}})
      e.AdicionarPonto(x, y);
    e.NovaParte();
    // Both rings run clockwise, as outer rings do in a shapefile, and lie apart, so OGR reads two
    // polygons and not one with a hole.
    for (auto [x, y] : {std::pair{-48.0, -23.0}, {-48.0, -23.1}, {-48.1, -23.1}}) e.AdicionarPonto(x, y);
    e.Salvar();
    EXPECT_EQ(e.Formas(), 2);
  }
  const auto info = OgrInfo(shp);
  EXPECT_NE(info.find("POLYGON ((-46 -23,-46 -23.1,-46.1 -23.1,-46 -23))"), std::string::npos) << info;
  EXPECT_NE(
      info.find("MULTIPOLYGON (((-47 -23,-47 -23.1,-47.1 -23.1,-47 -23)),((-48 -23,-48 -23.1,-48.1 -23.1,-48 -23)))"),
      std::string::npos)
      << info;
  EXPECT_NE(info.find("WGS 84"), std::string::npos) << info;
  EXPECT_NE(Arquivo(pasta / "setores.prj").find("WGS_1984"), std::string::npos) << Arquivo(pasta / "setores.prj");
  EXPECT_NE(Arquivo(pasta / "setores.cpg").find("1252"), std::string::npos);
  // The LDID byte of the .dbf header (offset 29): 0x57, ANSI (Windows-1252).
  EXPECT_EQ(static_cast<unsigned char>(Arquivo(pasta / "setores.dbf").at(29)), 0x57);

  // A near miss on each side: our stem with a foreign extension, then our extension with a foreign
  // stem. Both must survive the removal.
  std::ofstream(pasta / "setores.txt") << "outro";
  std::ofstream(pasta / "outro.prj") << "outro";
  TEscritorShape::RemoverConjunto(shp);
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    EXPECT_FALSE(std::filesystem::exists(pasta / (std::string("setores") + ext))) << ext;
  EXPECT_TRUE(std::filesystem::exists(pasta / "setores.txt"));
  EXPECT_TRUE(std::filesystem::exists(pasta / "outro.prj"));
}

// A shape of the given vertices (longitude, latitude) in parts.
TGIS_Shape Forma(const std::vector<std::vector<std::pair<double, double>>>& partes) {
  TGIS_Shape s;
  s.Tipo = TTipoForma::Linha;
  for (const auto& parte : partes) {
    QPolygonF p;
    for (auto [x, y] : parte) p.append(QPointF(x, y));
    s.Partes.push_back(p);
  }
  return s;
}
// The longitude a quarter metre more than `metros` east of (lng, lat) on the parallel (clear of
// the whole-metre truncations), found by bisection on the routine the pacman point measures with.
double Leste(double lng, double lat, double metros) {
  metros += 0.25;
  // The search spans 0.01 degree, about 1 km at this latitude, so `metros` must stay below that.
  double a = lng, b = lng + 0.01;
  for (int i = 0; i < 200; ++i) {
    // Keeps `a` short of the distance and `b` at or beyond it, which works because the distance
    // grows steadily eastwards. 200 halvings go past the precision of a double.
    const double m = (a + b) / 2;
    (DistanciaPontosGPS(lng, lat, m, lat) < metros ? a : b) = m;
  }
  return (a + b) / 2;
}

TEST(PacmanShape, MeioDoTrechoPelaDistanciaGeodesica) {
  const double lat = -23.55, x0 = -46.63;
  struct Caso {
    const char* nome;
    std::vector<std::vector<std::pair<double, double>>> partes;
    double esperadoLongitude;
  };
  // 69.75 because Leste adds a quarter metre: 30.25 m plus 70 m make 100.25 m, which still
  // truncates to 100. Half is 50, and 50 - 30 = 20 m fall in the second stretch.
  const double x100 = Leste(x0, lat, 100), x30 = Leste(x0, lat, 30), x100de30 = Leste(x30, lat, 69.75);
  const double x101 = Leste(x0, lat, 101);
  const std::vector<Caso> casos{
      {"dois vértices a 100 m: o meio", {{{x0, lat}, {x100, lat}}}, x0 + (x100 - x0) * 0.5},
      {"30 m + 70 m: 20 m dentro do segundo",
       {{{x0, lat}, {x30, lat}, {x100de30, lat}}},
       x30 + (x100de30 - x30) * 20.0 / 70.0},
      {"101 m: H = 50", {{{x0, lat}, {x101, lat}}}, x0 + (x101 - x0) * 50.0 / 101.0},
      {"duas partes em ordem como uma linha",
       {{{x0, lat}, {x30, lat}}, {{x30, lat}, {x100de30, lat}}},
       x30 + (x100de30 - x30) * 20.0 / 70.0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    double la = 0, lo = 0;
    CalcularPacmanShape(Forma(c.partes), la, lo, 1, 1);
    // All the vertices lie on one parallel, so the latitude must come back unchanged and only the
    // longitude tests the interpolation.
    EXPECT_DOUBLE_EQ(la, lat);
    EXPECT_NEAR(lo, c.esperadoLongitude, 1e-12);
  }
}

TEST(PacmanShape, MenosDeDoisVerticesEOErroDaImportacao) {
  // One part with a single vertex, then a shape with no parts at all.
  for (const auto& partes : std::vector<std::vector<std::vector<std::pair<double, double>>>>{{{{-46.0, -23.0}}}, {}}) {
    // 7 is a marker that no result here could give, to show that the latitude is not written
    // before the error is thrown.
    double la = 7, lo = 7;
    try {
      CalcularPacmanShape(Forma(partes), la, lo, 1, 1);
      ADD_FAILURE() << "no error";
    } catch (const EGIS& e) {
      EXPECT_STREQ(e.what(), "Erro ao gravar pacman durante importação de arquivo shape.");
    }
    EXPECT_EQ(la, 7);
  }
}

}  // namespace
