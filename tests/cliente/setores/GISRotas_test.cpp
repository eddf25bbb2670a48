// The GIS editor's route mode on its page, offscreen, against the process's one PonteCliente (demo
// seed plus a sector of the test's own, loopback): a typed route saved with its stretches, points
// and pacman points, found again by its new key beside a route of the same description; the
// pacman point commands with the radius limits; a run of stretches replaced and renumbered; the
// shapefile export under one sanitised name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWebEnginePage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "cliente/setores/gis/unBaixarHistorico.h"
#include "cliente/setores/gis/unDialogosTrecho.h"
#include "cliente/setores/gis/unGIS.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unInfoMacroSetor.h"
#include "cliente/web/correcao/uCorrecaoSessao.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmGIS;

constexpr int kTipoColeta = 20001;  // the demo seed's "COLETA"

// What a command writes to its standard output.
std::string Saida(const std::string& comando) {
  std::string r;
  if (FILE* f = popen(comando.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.append(buf, n);
    pclose(f);
  }
  return r;
}
constexpr double kLat0 = -25.0, kLng0 = -47.0;
// Degrees of latitude per metre along the meridian (the editor measures with the same formula).
double GrausPorMetro() {
  cliente::web::GLatLng a, b;
  a.Latitude = kLat0;
  a.Longitude = kLng0;
  b.Latitude = kLat0 - 0.001;
  b.Longitude = kLng0;
  return 0.001 / cliente::web::DistanciaLatLng(a, b);
}

class RotasGIS : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_gis_rotas"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.GravarTexto("WebGoogle", "Utiliza", "S");
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "caixas: " << todas_.Textos().join(" | ").toStdString() << "\n";
    if (tela) tela->close();
    tela.reset();
    Nucleo::TearDown();
  }
  // A sector of its own (code `setor`, macro-sector setor / 10) south of everything else.
  void CriarSetor(int setor) {
    const int macro = setor / 10;
    const std::string m = std::to_string(macro), s = std::to_string(setor);
    Executar("UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, APAGADO) VALUES (" +
             m + ", 1, 'MACRO " + m + "', 'M" + m + "', 255, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) "
        "VALUES (" +
        s + ", " + m + ", " + std::to_string(kTipoColeta) + ", 'SETOR " + s + "', 'S" + s.substr(3) +
        "', 65280, 'F') MATCHING (CODIGO)");
    Executar("UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + s + ", " + s +
             ", 'AREA 1') MATCHING (CODIGO)");
  }
  void Abrir(int setor) {
    tela = std::make_unique<TfrmGIS>(nullptr, *dm);
    tela->resize(800, 600);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 60s));
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->LerCampoPagina("area") == "0"; }, 30s));
    Script(QStringLiteral("NorvaleMapa.mapa().setView(L.latLng(%1, %2), 16, {animate: false})").arg(kLat0).arg(kLng0));
    tela->Setores1Click();
    tela->AreaSelecionada(setor);
    tela->AtivarModoRotas1Click();
    ASSERT_EQ(tela->Modo, "R");
  }
  void Script(const QString& js) {
    bool feito = false;
    tela->wbGoogle->page()->runJavaScript(js + ";\ntrue", [&](const QVariant&) { feito = true; });
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return feito; }, 10s));
  }
  QJsonValue Pagina(const QString& funcao, const QString& args = "[]") {
    auto f = tela->wbGoogle->Chamar(funcao, args);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0);
  }
  QJsonObject Rotas() { return Pagina("situacaoRotas").toObject(); }
  void Clicar(double lat, double lng) {
    Script(QStringLiteral("NorvaleMapa.mapa().fire('click', {latlng: L.latLng(%1, %2)})")
               .arg(lat, 0, 'f', 6)
               .arg(lng, 0, 'f', 6));
  }
  // The typed stretch dialog answered with a street and a type.
  void Tipar(const QString& rua, const char* tipo) {
    tela->MostrarTransversais = [rua, tipo](cliente::TfrmGISTransversais& d) {
      d.edtRua->setText(rua);
      d.edtAnterior->setText(rua + " INI");
      d.edtPosterior->setText(rua + " FIM");
      (std::string(tipo) == "DS"   ? d.rdColeta
       : std::string(tipo) == "DN" ? d.rdDeslocamento
                                   : d.rdManual)
          ->setChecked(true);
      return static_cast<int>(QDialog::Accepted);
    };
    tela->actTransversaisExecute();
  }
  void ResponderInfo(const QString& apelido, const QString& descricao, bool ativa) {
    tela->AoPrepararDialogo = [=](cliente::TfrmInfoMacroSetor& d) {
      QTimer::singleShot(0, &d, [&d, apelido, descricao, ativa] {
        d.edtApelido->setText(apelido);
        d.edtDescricao->setText(descricao);
        d.cbPacman->setChecked(ativa);
        d.btnSalvar->click();
      });
    };
  }
  const QStringList& Caixas() const { return todas_.Textos(); }
  // Runs `passo` while another session holds the rows `sql` updates (left uncommitted), so that the
  // editor's write of them is refused; what the passo showed is counted in Caixas().
  void ComLinhasPresas(const std::string& sql, const std::function<void()>& passo) {
    plataforma::bd::TBancoDados outra(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao trava(outra);
    plataforma::bd::TComando(trava, sql).Executar();
    passo();
    trava.Rollback();
  }
  int DesenhoTrechos() { return Rotas()["desenho"].toObject()["trechos"].toInt(-1); }
  // Draws a typed route of stretches, each a list of points after the shared start, and saves it.
  int SalvarRotaTipada(int setor,
                       const std::vector<std::pair<const char*, std::vector<std::pair<double, double>>>>& trechos,
                       const QString& apelido, const QString& descricao) {
    tela->miNovaRotaSemGeocodeClick();
    EXPECT_EQ(tela->actTransversais->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(tela->actExcluirPonto->shortcut(), QKeySequence(Qt::Key_Escape));
    int n = 0;
    for (const auto& [tipo, pontos] : trechos) {
      for (const auto& [lat, lng] : pontos) Clicar(lat, lng);
      Tipar(QStringLiteral("RUA %1").arg(++n), tipo);
      EXPECT_TRUE(teste_cliente::Aguardar([&] { return DesenhoTrechos() == n; }, 10s));
    }
    ResponderInfo(apelido, descricao, true);
    tela->miSalvarEdicaoRotasClick();
    return std::stoi("0" + Texto("SELECT MAX(CODIGO) FROM SETORES_ROTAS WHERE CODIGOSETOR = " + std::to_string(setor)));
  }

  // The main window a session with correction areas hangs its action on (outlives the session).
  std::unique_ptr<QWidget> principal_;
  std::unique_ptr<TfrmGIS> tela;
  // Any box the steps do not answer themselves is answered and kept for the failure's report.
  teste_cliente::TRespondedor todas_;
};
TESTE_CLI_COMPARTILHADA(RotasGIS);

TEST_F(RotasGIS, RotaTipadaGravadaComPacmanEAchadaPelaChave) {
  constexpr int kSetor = 99001;
  CriarSetor(kSetor);
  // A route of the same description already there: the new one must be found by its own key.
  Executar(
      "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES "
      "(GEN_ID(GEN_SETORES_ROTAS, 1), 99001, 'ROTA:1/NORTE', 'OUTRA', 'T', 'F')");
  const int antiga = std::stoi(Texto("SELECT CODIGO FROM SETORES_ROTAS WHERE CODIGOSETOR = 99001"));
  Executar(
      "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES "
      "(GEN_ID(GEN_SETORES_ROTAS_TRECHOS, 1), " +
      std::to_string(antiga) + ", 1, 'DS', 10)");
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  const double g = GrausPorMetro();
  // Stretch 1: three points due south, 100 m and 300 m; stretch 2 (travel) and 3 go on from the
  // end of the one before.
  const double a = kLat0, b = kLat0 - 100 * g, c = kLat0 - 400 * g;
  const int nova = SalvarRotaTipada(kSetor,
                                    {{"DS", {{a, kLng0}, {b, kLng0}, {c, kLng0}}},
                                     {"DN", {{c, kLng0 + 0.002}}},
                                     {"DS", {{c - 0.001, kLng0 + 0.002}}}},
                                    "A1", "ROTA:1/NORTE");
  ASSERT_GT(nova, antiga);
  const std::string r = std::to_string(nova);
  EXPECT_EQ(Texto("SELECT ATIVO || ' ' || APELIDO || ' ' || DESCRICAO FROM SETORES_ROTAS WHERE CODIGO = " + r),
            "T A1 ROTA:1/NORTE");
  EXPECT_EQ(Texto("SELECT SEQUENCIA || TIPO || ' ' || RUA || ' ' || TRANSVERSAL_INICIO FROM SETORES_ROTAS_TRECHOS "
                  "WHERE CODIGOROTA = " +
                  r + " ORDER BY SEQUENCIA"),
            "1DS RUA 1 RUA 1 INI,2DN RUA 2 RUA 2 INI,3DS RUA 3 RUA 3 INI");
  EXPECT_EQ(Texto("SELECT T.DISTANCIA FROM SETORES_ROTAS_TRECHOS T WHERE CODIGOROTA = " + r + " AND SEQUENCIA = 1"),
            "400");
  // The points in micro-degrees, in drawing order; the next stretch starts where one ended.
  EXPECT_EQ(Texto("SELECT P.LATITUDE FROM SETORES_ROTAS_TRECHOS_PONTOS P JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = "
                  "P.CODIGOTRECHO WHERE T.CODIGOROTA = " +
                  r + " AND T.SEQUENCIA = 1 ORDER BY P.CODIGO"),
            std::to_string(std::llround(a * 1e6)) + "," + std::to_string(std::llround(b * 1e6)) + "," +
                std::to_string(std::llround(c * 1e6)));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS_PONTOS P JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = "
                  "P.CODIGOTRECHO WHERE T.CODIGOROTA = " +
                  r),
            "7");
  // Two pacman points, for the collection stretches, each naming its stretch's server key.
  EXPECT_EQ(Texto("SELECT P.SEQUENCIA || ' ' || P.RAIO || ' ' || T.SEQUENCIA FROM SETORES_ROTAS_PACMAN P JOIN "
                  "SETORES_ROTAS_TRECHOS T ON T.CODIGO = P.CODIGOTRECHO WHERE P.CODIGOROTA = " +
                  r + " ORDER BY P.SEQUENCIA"),
            "1 25 1,2 25 3");
  // The first lies at the midpoint of its second segment moved halfway back to point 2.
  const double esperada = ((b + c) / 2 + b) / 2;
  const double lat =
      std::stod(Texto("SELECT LATITUDE FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 1 AND CODIGOROTA = " + r));
  EXPECT_NEAR(lat / 1e6, esperada, 2e-6);
  // Found by its key: the new route is on the map, the older one of the same description not.
  ASSERT_NE(tela->Rota(nova), nullptr);
  EXPECT_EQ(tela->Rota(antiga), nullptr);
  EXPECT_EQ(Rotas()["rotas"].toObject()[QString::number(nova)].toObject()["trechos"].toInt(), 3);
  EXPECT_EQ(Rotas()["rotas"].toObject()[QString::number(nova)].toObject()["cores"].toArray().at(1).toString(), "red");
  EXPECT_EQ(tela->MenuAtual, tela->pmRotas);
  EXPECT_EQ(tela->actTransversais->shortcut(), QKeySequence());

  // ---- pacman points: the view, the radius (50 kept, 51 and 0 refused), the deletion's renumbering
  tela->AreaSelecionada(nova);
  tela->miVisualizarPacmanClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["pacman"].toObject()["pontos"].toInt() == 2; }, 10s));
  // A picture of the route with its pacman points, kept for a look.
  if (const char* png = std::getenv("NORVALE_GIS_PNG")) {
    Script("NorvaleMapa.mapa().fitBounds(NorvaleMapa.camada('rotas').grupo.getBounds(), {animate: false})");
    QImage foto;
    // Until the page painted the route and its pacman circles (blue strokes and fills).
    teste_cliente::Aguardar(
        [&] {
          foto = tela->wbGoogle->grab().toImage();
          int azuis = 0;
          for (int y = 0; y < foto.height(); ++y)
            for (int x = 0; x < foto.width(); ++x) {
              const QColor c = foto.pixelColor(x, y);
              if (c.blue() > c.red() + 40 && c.blue() > c.green() + 40) ++azuis;
            }
          return azuis > 1500;
        },
        10s);
    foto.save(QString::fromUtf8(png));
  }
  const std::string p2lat =
      Texto("SELECT LATITUDE FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 2 AND CODIGOROTA = " + r);
  const std::string p2lng =
      Texto("SELECT LONGITUDE FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 2 AND CODIGOROTA = " + r);
  const std::string p2 = Texto("SELECT CODIGO FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 2 AND CODIGOROTA = " + r);
  tela->SelecionarPonto(std::stod(p2lat) / 1e6, std::stod(p2lng) / 1e6);
  EXPECT_EQ(tela->PacmanSelecionado, std::stoi(p2));
  for (const char* raio : {"51", "0", "abc"}) {
    const int antes = Caixas().size();
    tela->MostrarRaio = [raio](cliente::TfrmAlterarRaioPacman& d) {
      d.edtRaio->setText(raio);
      d.btnSalvarClick();
      return d.result();
    };
    tela->miAlterarRaioClick();
    EXPECT_EQ(Caixas().size(), antes + 1) << raio;
    EXPECT_EQ(Texto("SELECT RAIO FROM SETORES_ROTAS_PACMAN WHERE CODIGO = " + p2), "25") << raio;
  }
  tela->MostrarRaio = [](cliente::TfrmAlterarRaioPacman& d) {
    d.edtRaio->setText("50");
    d.btnSalvarClick();
    return d.result();
  };
  tela->miAlterarRaioClick();
  EXPECT_EQ(Texto("SELECT RAIO FROM SETORES_ROTAS_PACMAN WHERE CODIGO = " + p2), "50");
  // A radius the database refuses (another session holds the point) is told, not shown as stored.
  tela->MostrarRaio = [](cliente::TfrmAlterarRaioPacman& d) {
    d.edtRaio->setText("40");
    d.btnSalvarClick();
    return d.result();
  };
  {
    const int antes = Caixas().size();
    ComLinhasPresas("UPDATE SETORES_ROTAS_PACMAN SET RAIO = RAIO WHERE CODIGO = " + p2,
                    [&] { tela->miAlterarRaioClick(); });
    EXPECT_EQ(Caixas().size(), antes + 1);
    EXPECT_EQ(Texto("SELECT RAIO FROM SETORES_ROTAS_PACMAN WHERE CODIGO = " + p2), "50");
  }
  // Deleting the first point renumbers the other to 1.
  const std::string p1lat =
      Texto("SELECT LATITUDE FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 1 AND CODIGOROTA = " + r);
  const std::string p1lng =
      Texto("SELECT LONGITUDE FROM SETORES_ROTAS_PACMAN WHERE SEQUENCIA = 1 AND CODIGOROTA = " + r);
  tela->SelecionarPonto(std::stod(p1lat) / 1e6, std::stod(p1lng) / 1e6);
  todas_.Acrescentar("&Sim");
  tela->miExcluirPontoClick();
  EXPECT_EQ(Caixas().value(Caixas().size() - 1), "Tem certeza que deseja excluir permanentemente o ponto selecionado?");
  EXPECT_EQ(Texto("SELECT CODIGO || ' ' || SEQUENCIA FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = " + r), p2 + " 1");

  // ---- the export: one sanitised name in the chosen folder, its ten fields and three features
  const fs::path saida = pasta / "exportacao";
  fs::create_directories(saida / "dentro");
  tela->EscolherPastaExportacao = [&] { return QString::fromStdString((saida / "dentro").string()); };
  tela->miExportarRotaClick();
  EXPECT_EQ(Caixas().value(Caixas().size() - 1), "Rota exportada com sucesso.");
  const fs::path shp = saida / "dentro" / "A1 - ROTA1NORTE.shp";
  ASSERT_TRUE(fs::exists(shp));
  const std::string info = Saida("ogrinfo -ro -al -so '" + shp.string() + "'");
  for (const char* campo : {"SETOR:", "APELIDO_SE:", "ROTA:", "APELIDO_RO:", "SEQUENCIA:", "RUA:", "ANTERIOR:",
                            "POSTERIOR:", "TIPO:", "DISTANCIA:", "Feature Count: 3"})
    EXPECT_NE(info.find(campo), std::string::npos) << campo << "\n" << info;
  // A description naming another folder still writes inside the chosen one.
  tela->AoPrepararDialogo = [](cliente::TfrmInfoMacroSetor& d) {
    QTimer::singleShot(0, &d, [&d] {
      d.edtApelido->setText("");
      d.edtDescricao->setText("../../x");
      d.btnSalvar->click();
    });
  };
  // The route's data refused by the database (another session holds the route) is told.
  {
    const int antes = Caixas().size();
    ComLinhasPresas("UPDATE SETORES_ROTAS SET ATIVO = ATIVO WHERE CODIGO = " + r, [&] { tela->MenuItem51Click(); });
    EXPECT_EQ(Caixas().size(), antes + 1);
    EXPECT_EQ(Texto("SELECT DESCRICAO FROM SETORES_ROTAS WHERE CODIGO = " + r), "ROTA:1/NORTE");
  }
  tela->MenuItem51Click();
  ASSERT_EQ(Texto("SELECT DESCRICAO FROM SETORES_ROTAS WHERE CODIGO = " + r), "../../x");
  tela->miExportarRotaClick();
  EXPECT_TRUE(fs::exists(saida / "dentro" / "x.shp"));
  EXPECT_FALSE(fs::exists(saida / "x.shp"));
  EXPECT_FALSE(fs::exists(pasta / "x.shp"));
}

TEST_F(RotasGIS, TrechosSubstituidosERenumeradosComOPacmanRefeito) {
  constexpr int kSetor = 99011;
  CriarSetor(kSetor);
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  const double L = kLat0 - 0.05, G = kLng0;
  Script(QStringLiteral("NorvaleMapa.mapa().setView(L.latLng(%1, %2), 16, {animate: false})").arg(L).arg(G));
  // Five collection stretches due south, 0.001 degree each, the first from (L, G).
  tela->miNovaRotaSemGeocodeClick();
  Clicar(L, G);
  for (int i = 1; i <= 5; ++i) {
    Clicar(L - i * 0.001, G);
    Tipar(QStringLiteral("RUA %1").arg(i), "DS");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return DesenhoTrechos() == i; }, 10s));
  }
  ResponderInfo("R5", "CINCO TRECHOS", true);
  tela->miSalvarEdicaoRotasClick();
  const std::string r = Texto("SELECT CODIGO FROM SETORES_ROTAS WHERE CODIGOSETOR = " + std::to_string(kSetor));
  ASSERT_FALSE(r.empty());
  const int rota = std::stoi(r);
  const std::string antigos4e5 = Texto("SELECT CODIGO FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r +
                                       " AND SEQUENCIA >= 4 ORDER BY SEQUENCIA");

  // Stretches 2 and 3 marked on the page and deleted: 4 and 5 move aside, the save waits for the gap.
  tela->AreaSelecionada(rota);
  tela->miAlterarTrechosClick();
  EXPECT_EQ(tela->MenuAtual, tela->pmEdicaoTrechos);
  Script("NorvaleMapa.camada('rotas').grupo.getLayers()[1].fire('click')");
  Script("NorvaleMapa.camada('rotas').grupo.getLayers()[2].fire('click')");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->LerCampoPagina("fimTrecho") == "2"; }, 10s));
  EXPECT_EQ(tela->LerCampoPagina("iniTrecho"), "1");
  tela->pmEdicaoTrechosPopup();
  EXPECT_TRUE(tela->miExcluirTrechos->isVisible());
  tela->miExcluirTrechosClick();
  EXPECT_FALSE(tela->miSalvarEdicaoTrechos->isVisible());
  EXPECT_EQ(tela->qryTrechos.QuantidadeRegistros(), 1);
  tela->qryTrechos.DefinirFiltrado(false);
  QStringList sequencias;
  for (tela->qryTrechos.Primeiro(); !tela->qryTrechos.Eof(); tela->qryTrechos.Proximo())
    sequencias << QString::number(tela->qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro());
  EXPECT_EQ(sequencias.join(","), "1,1000004,1000005");
  tela->qryTrechos.DefinirFiltrado(true);
  tela->pmEdicaoTrechosPopup();
  EXPECT_FALSE(tela->miExcluirTrechos->isVisible());

  // Two replacements confirmed through the page's cross-street search; the second reaches the
  // start of the old stretch 4 and closes the run.
  int confirmados = 0;
  tela->MostrarGeocode = [&](cliente::TfrmGISGeocode& d) {
    d.SetRua(QStringLiteral("NOVA %1").arg(++confirmados));
    d.SetTipo("DS");
    return static_cast<int>(QDialog::Accepted);
  };
  Clicar(L - 0.0015, G + 0.0005);
  Pagina("selecionarTransversais");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return confirmados == 1 && DesenhoTrechos() == 1; }, 20s));
  Clicar(L - 0.003, G);
  Pagina("selecionarTransversais");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return confirmados == 2 && tela->MenuAtual == tela->pmRotas; }, 20s));
  EXPECT_EQ(Texto("SELECT SEQUENCIA || ' ' || RUA FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r +
                  " ORDER BY SEQUENCIA"),
            "1 RUA 1,2 NOVA 1,3 NOVA 2,4 RUA 4,5 RUA 5");
  EXPECT_EQ(Texto("SELECT CODIGO FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r +
                  " AND SEQUENCIA >= 4 ORDER BY SEQUENCIA"),
            antigos4e5)
      << "the old stretches keep their rows";
  // The pacman points made again: one per stretch, each naming its stretch.
  EXPECT_EQ(Texto("SELECT P.SEQUENCIA || '=' || T.SEQUENCIA FROM SETORES_ROTAS_PACMAN P JOIN SETORES_ROTAS_TRECHOS T "
                  "ON T.CODIGO = P.CODIGOTRECHO WHERE P.CODIGOROTA = " +
                  r + " ORDER BY P.SEQUENCIA"),
            "1=1,2=2,3=3,4=4,5=5");
}

TEST_F(RotasGIS, HistoricoDaNoiteViagensVerificacaoEApagamento) {
  constexpr int kSetor = 99021;
  // The session makes its correction areas' object at login, as the program does.
  principal_ = std::make_unique<QWidget>();
  respostas.push_back({"DEMO", "ADMIN", teste_cli::kSenha});
  NovoCliente();
  dm->CriarCorrecao = cliente::web::FabricaCorrecao(*principal_);
  ASSERT_TRUE(dm->VerificarUsuario(1));
  CriarSetor(kSetor);
  const double LA = kLat0 - 0.1, LB = kLat0 - 0.15;
  // Vehicle 7 on a night: a trip east from 22:00 and, after three silent hours far away, another
  // from 01:00 (the next day).
  for (int k = 0; k <= 6; ++k) {
    const auto ponto = [&](const char* hora, double lat, double lng) {
      Executar(
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
          "LONGITUDE, VELOCIDADE) VALUES (GEN_ID(GEN_RASTREAMENTO_HISTORICO, 1), 7, 7, TIMESTAMP '" +
          std::string(hora) + "', " + std::to_string(std::llround(lat * 1e6)) + ", " +
          std::to_string(std::llround(lng * 1e6)) + ", 30)");
    };
    ponto(("2021-03-10 22:" + std::to_string(10 + k * 5) + ":00").c_str(), LA, kLng0 + k * 0.001);
    ponto(("2021-03-11 01:" + std::to_string(10 + k * 5) + ":00").c_str(), LB, kLng0 + 0.05 + k * 0.001);
  }
  // A route of the sector with four collection points, two on the first trip's way.
  Executar(
      "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES (99021, 99021, "
      "'ROTA NOITE', 'RN', 'T', 'F')");
  Executar(
      "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (990211, 99021, "
      "1, 'DS', 600)");
  for (int k : {0, 6})
    Executar(
        "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, LATITUDE, LONGITUDE) VALUES "
        "(GEN_ID(GEN_ROTAS_TRECHOS_PONTOS, 1), 990211, " +
        std::to_string(std::llround(LA * 1e6)) + ", " + std::to_string(std::llround((kLng0 + k * 0.001) * 1e6)) + ")");
  const double pacman[4][2] = {
      {LA, kLng0 + 0.0015}, {LA, kLng0 + 0.0035}, {LA - 0.01, kLng0}, {LA - 0.01, kLng0 + 0.002}};
  for (int k = 0; k < 4; ++k)
    Executar(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, TIPO, RAIO, LATITUDE, "
        "LONGITUDE) VALUES (" +
        std::to_string(990210 + k) + ", 99021, 990211, " + std::to_string(k + 1) + ", 'DS', 25, " +
        std::to_string(std::llround(pacman[k][0] * 1e6)) + ", " + std::to_string(std::llround(pacman[k][1] * 1e6)) +
        ")");
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  tela->AdicionarRota(99021);
  ASSERT_NE(tela->Rota(99021), nullptr);

  // A satellite correction area over the first trip's way moves its points 0.001 degrees north.
  auto* areas = dynamic_cast<cliente::web::TAreasCorrecaoGoogle*>(dm->Correcao());
  ASSERT_NE(areas, nullptr);
  {
    cliente::web::GArrayLatLng pares;
    for (const auto& [lat, lng] :
         {std::pair(LA, kLng0), std::pair(LA - 0.05, kLng0 + 0.05), std::pair(LA + 0.03, kLng0 + 0.1)}) {
      pares.AddPonto(lat, lng, 0, 0, 0, "", "");
      pares.AddPonto(lat + 0.001, lng, 0, 0, 0, "", "");
    }
    cliente::web::GCalibrador calibrador;
    calibrador.Calcular(pares);
    auto area = std::make_unique<cliente::web::TAreaGoogle>(990211, "red", "teste", "S");
    for (const auto& [x, y] : {std::pair(kLng0 - 0.001, LA - 0.0005), std::pair(kLng0 + 0.007, LA - 0.0005),
                               std::pair(kLng0 + 0.007, LA + 0.0005), std::pair(kLng0 - 0.001, LA + 0.0005)})
      area->AdicionarPonto(x, y);
    area->Correcao = std::make_unique<cliente::web::TCorrecaoGoogle>(calibrador, "teste");
    areas->Areas.Add(std::move(area));
  }
  struct TRemoverArea {
    cliente::web::TAreasCorrecaoGoogle* a;
    ~TRemoverArea() { a->Areas.Remover(990211); }
  } removerArea{areas};

  tela->MostrarBaixarHistorico = [](cliente::TfrmBaixarHistorico& d) {
    d.show();
    d.edtData->setText("10/03/2021");
    d.ProcurarVeiculos();
    for (int i = 0; i < d.qryVeiculos.QuantidadeRegistros(); ++i)
      if (d.qryVeiculos.ValorNaLinha(i + 1, d.qryVeiculos.IndiceCampo("CODIGO")).ComoInteiro() == 7)
        d.grdVeiculos->selectRow(i);
    d.cbxPeriodo->setCurrentIndex(0);
    d.edtHoraInicio->setText("22:00");
    d.edtHoraFinal->setText("06:00");
    return d.ValidarDados() ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
  };
  tela->miObterHistoricoClick();
  ASSERT_TRUE(tela->HistoricoCarregado) << Caixas().join("|").toStdString();
  int pontos = 0;
  for (const auto& h : tela->Historicos.Itens) pontos += h->Pontos.Count();
  EXPECT_EQ(pontos, 14) << "the span ends on the next day";
  EXPECT_EQ(tela->Historicos.Count(), 2);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["historicos"].toInt() == 2; }, 10s));
  // Each trip on the vector map as stored; on the satellite, the first as the area moved it, the
  // second (outside) as stored.
  const auto primeiro = [&](int viagem) {
    return Rotas()["linhasHistoricos"].toArray()[viagem].toArray()[0].toArray()[0].toDouble();
  };
  EXPECT_NEAR(primeiro(0), LA, 1e-6);
  EXPECT_NEAR(primeiro(1), LB, 1e-6);
  Pagina("setMapType", "[\"S\"]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return std::abs(primeiro(0) - (LA + 0.001)) < 1e-5; }, 10s)) << primeiro(0);
  EXPECT_NEAR(primeiro(1), LB, 1e-6);
  Pagina("setMapType", "[\"V\"]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return std::abs(primeiro(0) - LA) < 1e-6; }, 10s));
  // The trip items of the menus.
  tela->AtualizarMenuHistorico(tela->pmRotas);
  EXPECT_NE(tela->pmRotas->findChild<QAction*>("mi2aViagem"), nullptr);

  // The route check, twice: the two points on the first trip burnt, each time from nothing.
  for (int vez = 0; vez < 2; ++vez) {
    tela->miVerificarCumprimentoPacmanClick();
    EXPECT_EQ(tela->MenuAtual, tela->pmModoPacman);
    QStringList codigos;
    for (tela->cdsVisitados.Primeiro(); !tela->cdsVisitados.Eof(); tela->cdsVisitados.Proximo())
      codigos << QString::number(tela->cdsVisitados.ValorCampo("Codigo").ComoInteiro());
    codigos.sort();
    EXPECT_EQ(codigos.join(","), "990210,990211") << vez;
    tela->miSairModoPacmanClick();
    EXPECT_EQ(tela->MenuAtual, tela->pmRotas);
  }

  // Erasing inside a polygon the first trip crosses once: that trip leaves two tracks.
  tela->miApagarHistoricoDentroClick();
  EXPECT_EQ(tela->MenuAtual, tela->pmEliminarHistorico);
  tela->AreaSelecionada(0);
  EXPECT_EQ(tela->MenuAtual, tela->pmEliminarHistorico);
  for (auto [lat, lng] : std::initializer_list<std::pair<double, double>>{{LA + 0.002, kLng0 + 0.0025},
                                                                          {LA + 0.002, kLng0 + 0.0045},
                                                                          {LA - 0.002, kLng0 + 0.0045},
                                                                          {LA - 0.002, kLng0 + 0.0025}})
    Clicar(lat, lng);
  tela->miAplicarEliminacaoClick();
  EXPECT_EQ(tela->Historicos.Count(), 3);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["historicos"].toInt() == 3; }, 10s));
  // Removing the trips one by one: with none left the show/hide item goes.
  while (tela->Historicos.Count() > 0) tela->RemoverViagem(0);
  EXPECT_FALSE(tela->HistoricoCarregado);
  tela->AtualizarMenuHistorico(tela->pmRotas);
  EXPECT_FALSE(tela->pmRotas->findChild<QAction*>("miMostrarEsconderHistorico")->isVisible());
}

// The sector check: the day's collection tracks of the sector's vehicles burn the route's
// collection points they pass within 25 m; a second check in a row burns the same from nothing.
TEST_F(RotasGIS, CumprimentoDoSetorDuasVezesSeguidas) {
  constexpr int kSetor = 99022, kSemRotas = 99023;
  CriarSetor(kSetor);
  CriarSetor(kSemRotas);
  const double LC = kLat0 - 0.2;
  const auto micro = [](double graus) { return std::to_string(std::llround(graus * 1e6)); };
  for (const char* sql :
       {"DELETE FROM SETORES_COLETA WHERE CODIGO = 99022", "DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 99022",
        "DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = 99022",
        "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = 99022", "DELETE FROM SETORES_ROTAS WHERE CODIGO = 99022",
        "DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 9902200000 AND 9902200099"})
    Executar(sql);
  Executar(
      "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES (99022, 99022, "
      "'ROTA DIA', 'RD', 'T', 'F')");
  Executar(
      "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (990221, 99022, "
      "1, 'DS', 600)");
  // Four collection points: two beside the day's track (15 m and on it), two a kilometre away.
  const double pacman[4][2] = {
      {LC + 0.000135, kLng0 + 0.0015}, {LC, kLng0 + 0.0035}, {LC - 0.01, kLng0}, {LC - 0.01, kLng0 + 0.002}};
  for (int k = 0; k < 4; ++k)
    Executar(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, TIPO, RAIO, LATITUDE, "
        "LONGITUDE) VALUES (" +
        std::to_string(990220 + k) + ", 99022, 990221, " + std::to_string(k + 1) + ", 'DS', 25, " +
        micro(pacman[k][0]) + ", " + micro(pacman[k][1]) + ")");
  // Vehicle 7 collecting in the sector from 10:00 to 10:30, its track east along LC.
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO, DATAHORA_FIM) VALUES (99022, 99022, 7, 20002, 99022, DATE '2021-03-12', "
      "TIMESTAMP '2021-03-12 10:00:00', TIMESTAMP '2021-03-12 10:30:00')");
  Executar(
      "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (99022, "
      "99022, TIMESTAMP '2021-03-12 10:00:00', TIMESTAMP '2021-03-12 10:30:00')");
  for (int k = 0; k <= 6; ++k)
    Executar(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
        "LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (" +
        std::to_string(9902200001LL + k) + ", 7, 7, TIMESTAMP '2021-03-12 10:0" + std::to_string(k + 1) + ":00', " +
        micro(LC) + ", " + micro(kLng0 + k * 0.001) + ", 30, 'F', 0)");
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  TDateTime dia = plataforma::CodificarData(2021, 3, 12);
  tela->EscolherDiaCumprimento = [&] { return std::optional<TDateTime>(dia); };

  tela->CodigoSelecionado = kSetor;
  for (int vez = 0; vez < 2; ++vez) {
    tela->miVerificarCumprimentoClick();
    ASSERT_TRUE(tela->ModoPacmanSetor) << vez << " " << Caixas().join("|").toStdString();
    EXPECT_EQ(tela->MenuAtual, tela->pmModoPacman);
    EXPECT_EQ(tela->Historicos.Count(), 1) << vez;
    QStringList codigos;
    for (tela->cdsVisitados.Primeiro(); !tela->cdsVisitados.Eof(); tela->cdsVisitados.Proximo())
      codigos << QString::number(tela->cdsVisitados.ValorCampo("Codigo").ComoInteiro());
    codigos.sort();
    EXPECT_EQ(codigos.join(","), "990220,990221") << vez;
    // All four collection points drawn, burnt or not.
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["cumpridos"].toInt() == 4; }, 10s)) << vez;
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["historicos"].toInt() == 1; }, 10s)) << vez;
    tela->miSairModoPacmanClick();
    EXPECT_FALSE(tela->ModoPacmanSetor);
    EXPECT_EQ(tela->MenuAtual, tela->pmSetor);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["cumpridos"].toInt() == 0; }, 10s)) << vez;
  }

  // A day the sector was not collected, and a sector without routes: their messages, no mode.
  dia = plataforma::CodificarData(2021, 3, 13);
  tela->miVerificarCumprimentoClick();
  EXPECT_FALSE(tela->ModoPacmanSetor);
  EXPECT_TRUE(Caixas().contains(QStringLiteral("Nenhum veículo executou este setor neste dia.")))
      << Caixas().join("|").toStdString();
  tela->CodigoSelecionado = kSemRotas;
  tela->miVerificarCumprimentoClick();
  EXPECT_FALSE(tela->ModoPacmanSetor);
  EXPECT_TRUE(Caixas().contains(QStringLiteral("Não há rota criada para esse setor.")))
      << Caixas().join("|").toStdString();
}

TEST_F(RotasGIS, DadosDoTrechoEsconderApagarEGeocodeSemRua) {
  constexpr int kSetor = 99031;
  CriarSetor(kSetor);
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  const double L = kLat0 - 0.2, G = kLng0;
  Script(QStringLiteral("NorvaleMapa.mapa().setView(L.latLng(%1, %2), 16, {animate: false})").arg(L).arg(G));
  const int rota = SalvarRotaTipada(kSetor, {{"DS", {{L, G}, {L - 0.001, G}}}, {"DS", {{L - 0.002, G}}}}, "R2", "DUAS");
  ASSERT_GT(rota, 0);
  const std::string r = std::to_string(rota);
  // The second stretch's data: street, cross streets and type, on the stretch and its pacman point.
  tela->AreaSelecionada(rota);
  Script("NorvaleMapa.definirCampo('trechoSelecionado', '2')");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->LerCampoPagina("trechoSelecionado") == "2"; }, 10s));
  QString mostrado;
  tela->MostrarGeocode = [&](cliente::TfrmGISGeocode& d) {
    mostrado = d.GetRua() + "|" + d.GetTipo() + "|" + d.edtDistancia->text();
    d.SetRua("RUA NOVA");
    d.SetTipo("DM");
    return static_cast<int>(QDialog::Accepted);
  };
  tela->miAlterarInfoTrechoClick();
  EXPECT_EQ(mostrado, "RUA 2|DS|111 m");
  EXPECT_EQ(
      Texto("SELECT RUA || ' ' || TIPO FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r + " AND SEQUENCIA = 2"),
      "RUA NOVA DM");
  EXPECT_EQ(Texto("SELECT RUA || ' ' || TIPO FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = " + r + " AND SEQUENCIA = 2"),
            "RUA NOVA DM");

  // A geocoded stretch whose street the server cannot name: the message, and the keys armed again.
  tela->miNovaRotaComGeocodeClick();
  Clicar(L - 0.01, G);
  Clicar(L - 0.011, G);
  tela->actGeocodeExecute();
  EXPECT_EQ(Caixas().value(Caixas().size() - 1),
            QString::fromUtf8("ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente."));
  EXPECT_EQ(tela->actGeocode->shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_EQ(tela->actExcluirPonto->shortcut(), QKeySequence(Qt::Key_Escape));
  // Saving it without a confirmed stretch is refused; cancelling leaves nothing behind.
  tela->miSalvarEdicaoRotasClick();
  EXPECT_EQ(Caixas().value(Caixas().size() - 1),
            QString::fromUtf8("Verifique se os pontos de início e de fim da rota foram informados!"));
  tela->miCancelarEdicaoRotasClick();
  EXPECT_EQ(tela->MenuAtual, tela->pmRotas);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS WHERE CODIGOSETOR = " + std::to_string(kSetor)), "1");

  // Hidden, then deleted after the question: marked deleted, its rows gone.
  tela->AreaSelecionada(rota);
  tela->MenuItem52Click();
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return !Rotas()["rotas"].toObject()[QString::number(rota)].toObject()["visivel"].toBool(); }, 10s));
  tela->AreaSelecionada(rota);
  todas_.Acrescentar("&Sim");
  tela->MenuItem53Click();
  EXPECT_EQ(Caixas().value(Caixas().size() - 1),
            "Tem certeza que deseja excluir permanentemente a rota \"DUAS\" e todos os seus pontos?");
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES_ROTAS WHERE CODIGO = " + r), "T");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = " + r), "0");
}

TEST_F(RotasGIS, ContinuarRotaESelecionarRotas) {
  constexpr int kSetor = 99041;
  CriarSetor(kSetor);
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  const double L = kLat0 - 0.3, G = kLng0;
  Script(QStringLiteral("NorvaleMapa.mapa().setView(L.latLng(%1, %2), 16, {animate: false})").arg(L).arg(G));
  const int rota = SalvarRotaTipada(kSetor, {{"DS", {{L, G}, {L - 0.001, G}}}}, "C1", "CONTINUADA");
  ASSERT_GT(rota, 0);
  const std::string r = std::to_string(rota);
  // Continued from its end with one geocoded stretch, then saved as an existing route.
  tela->AreaSelecionada(rota);
  tela->miContinuarRotaClick();
  EXPECT_EQ(tela->MenuAtual, tela->pmEdicaoRotas);
  EXPECT_EQ(tela->actGeocode->shortcut(), QKeySequence(Qt::Key_Space));
  tela->AreaSelecionada(0);
  EXPECT_EQ(tela->MenuAtual, tela->pmEdicaoRotas) << "the drawing keeps its menu";
  bool confirmado = false;
  tela->MostrarGeocode = [&](cliente::TfrmGISGeocode& d) {
    d.SetRua("CONTINUACAO");
    confirmado = true;
    return static_cast<int>(QDialog::Accepted);
  };
  Clicar(L - 0.002, G);
  Pagina("selecionarTransversais");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return confirmado && DesenhoTrechos() == 1; }, 20s));
  tela->miSalvarEdicaoRotasClick();
  EXPECT_EQ(tela->MenuAtual, tela->pmRotas);
  EXPECT_EQ(Texto("SELECT SEQUENCIA || ' ' || RUA FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + r +
                  " ORDER BY SEQUENCIA"),
            "1 RUA 1,2 CONTINUACAO");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN P JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = "
                  "P.CODIGOTRECHO WHERE P.CODIGOROTA = " +
                  r),
            "2");
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return Rotas()["rotas"].toObject()[r.c_str()].toObject()["trechos"].toInt() == 2; }, 10s));

  // "Selecionar Rotas": unticked, the route is hidden; ticked again, shown.
  for (const bool ver : {false, true}) {
    tela->MostrarSelecaoRotas = [&](cliente::TfrmGisVisualizarRotas& d) {
      if (ver)
        d.MarcarRota(rota);
      else
        d.DesmarcarRota(rota);
      return true;
    };
    tela->MenuItem40Click();
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return Rotas()["rotas"].toObject()[r.c_str()].toObject()["visivel"].toBool() == ver; }, 10s))
        << ver;
  }
}

// The type view of a route's stretches (collection red, the rest blue; drawn once, then hidden and
// shown), the sectors hidden and shown, and a route cloned with its stretches under the dialog's
// description and nickname.
TEST_F(RotasGIS, TiposDosTrechosSetoresEClone) {
  constexpr int kSetor = 99051;
  // The routes an earlier run left on the sector go first: the clone is looked for by its texts.
  for (const char* sql :
       {"DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA IN (SELECT CODIGO FROM SETORES_ROTAS WHERE CODIGOSETOR = "
        "99051)",
        "DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOTRECHO IN (SELECT T.CODIGO FROM SETORES_ROTAS_TRECHOS T "
        "JOIN SETORES_ROTAS R ON R.CODIGO = T.CODIGOROTA WHERE R.CODIGOSETOR = 99051)",
        "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA IN (SELECT CODIGO FROM SETORES_ROTAS WHERE CODIGOSETOR = "
        "99051)",
        "DELETE FROM SETORES_ROTAS WHERE CODIGOSETOR = 99051"})
    Executar(sql);
  CriarSetor(kSetor);
  ASSERT_NO_FATAL_FAILURE(Abrir(kSetor));
  const double L = kLat0 - 0.4, G = kLng0;
  Script(QStringLiteral("NorvaleMapa.mapa().setView(L.latLng(%1, %2), 16, {animate: false})").arg(L).arg(G));
  const int rota =
      SalvarRotaTipada(kSetor, {{"DS", {{L, G}, {L - 0.001, G}}}, {"DN", {{L - 0.002, G}}}}, "T1", "TIPOS");
  ASSERT_GT(rota, 0);
  const std::string r = std::to_string(rota);
  const auto tipos = [&] { return Rotas()["trechosTipo"].toObject(); };
  tela->AreaSelecionada(rota);
  tela->miColetaDeslocamentoClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tipos()["visiveis"].toInt() == 2; }, 10s));
  EXPECT_EQ(tipos()["cores"].toArray(), (QJsonArray{"red", "blue"}));
  tela->miColetaDeslocamentoClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tipos()["visiveis"].toInt() == 0; }, 10s));
  tela->miColetaDeslocamentoClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tipos()["visiveis"].toInt() == 2; }, 10s));
  EXPECT_EQ(tipos()["total"].toInt(), 2) << "shown again from what was drawn";

  ASSERT_TRUE(Rotas()["setoresVisiveis"].toBool());
  tela->miEsconderMostrarSetorClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !Rotas()["setoresVisiveis"].toBool(); }, 10s));
  tela->miEsconderMostrarSetorClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Rotas()["setoresVisiveis"].toBool(); }, 10s));

  // The clone dialog proposes the route's nickname and its description + " CLONE".
  QString proposto;
  tela->AoPrepararDialogo = [&](cliente::TfrmInfoMacroSetor& d) {
    proposto = d.edtApelido->text() + "|" + d.edtDescricao->text();
    QTimer::singleShot(0, &d, [&d] {
      d.edtApelido->setText("T2");
      d.btnSalvar->click();
    });
  };
  tela->AreaSelecionada(rota);
  tela->miClonarRotaClick();
  EXPECT_EQ(proposto, "T1|TIPOS CLONE");
  EXPECT_EQ(Caixas().value(Caixas().size() - 1), "Rota clonada com sucesso.");
  const std::string clone =
      Texto("SELECT MAX(CODIGO) FROM SETORES_ROTAS WHERE CODIGOSETOR = " + std::to_string(kSetor) +
            " AND DESCRICAO = 'TIPOS CLONE' AND APELIDO = 'T2'");
  ASSERT_NE(clone, "<null>");
  const auto trechos = [&](const std::string& rt) {
    return Texto("SELECT SEQUENCIA || ' ' || TIPO || ' ' || RUA FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + rt +
                 " ORDER BY SEQUENCIA");
  };
  EXPECT_EQ(trechos(clone), trechos(r));
  EXPECT_EQ(trechos(clone), "1 DS RUA 1,2 DN RUA 2");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS_PONTOS P JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = "
                  "P.CODIGOTRECHO WHERE T.CODIGOROTA = " +
                  clone),
            Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS_PONTOS P JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = "
                  "P.CODIGOTRECHO WHERE T.CODIGOROTA = " +
                  r));
  EXPECT_TRUE(tela->qryRotas.Localizar("CODIGO", {tabelas::Valor(std::stoi(clone))}))
      << "the editor's list holds the clone";
}

}  // namespace
