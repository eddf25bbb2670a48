// The sector fulfilment map view on its page (Qt and WebEngine offscreen, the client's module
// without a server): the outline, the pieces' colours with "*" past the tenth, the burnt and
// unburnt points, a centre asked before the page is up kept for right after the drawing, another
// sector drawn only when the map is shown again, the grid's title sorts, and no map tab without
// a pages folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <chrono>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;
namespace web = cliente::web;
using namespace std::chrono_literals;
using cliente::TfrmRelatorioPacmanVisualiza;
using tabelas::TipoCampo;
using teste_cliente::Aguardar;

tabelas::DefCampo Campo(const char* nome, TipoCampo tipo, const char* rotulo = "", int largura = -1) {
  tabelas::DefCampo d;
  d.Nome = nome;
  d.Tipo = tipo;
  d.Rotulo = rotulo;
  d.Largura = largura;
  return d;
}

web::GLatLng P(double lat, double lng) {
  web::GLatLng p;
  p.Latitude = lat;
  p.Longitude = lng;
  return p;
}

std::unique_ptr<web::GSetor> Contorno(int codigo) {
  auto s = std::make_unique<web::GSetor>();
  s->Codigo = codigo;
  web::GArrayLatLng v;
  for (auto [lat, lng] : {std::pair{-23.49, -46.61}, {-23.49, -46.59}, {-23.51, -46.59}, {-23.51, -46.61}})
    v.Add(P(lat, lng));
  s->Areas.Add(std::make_unique<web::GPolygon>(std::move(v), "{strokeWeight:2, fillColor:null, fillOpacity:0}"));
  return s;
}

std::unique_ptr<web::GArrayHistorico> Pecas(int n) {
  auto r = std::make_unique<web::GArrayHistorico>();
  for (int i = 0; i < n; ++i) {
    web::GArrayLatLng pts;
    for (int k = 0; k < 3; ++k) pts.Add(P(-23.505 + i * 0.0005, -46.605 + k * 0.002));
    r->Add(std::make_unique<web::GHistorico>(std::move(pts), "{}"));
  }
  return r;
}

std::unique_ptr<web::GArrayPacman> Pontos(int queimados, int naoQueimados) {
  auto r = std::make_unique<web::GArrayPacman>();
  r->ColorirQueimados = true;
  for (int i = 0; i < queimados + naoQueimados; ++i) {
    auto p = std::make_unique<web::GPacman>();
    p->Codigo = 100 + i;
    p->Tipo = "DS";
    p->Rua = fmt::format("RUA \"{}\"", i);  // quotes stay text on the page
    p->Posicao = P(-23.5, -46.605 + i * 0.001);
    p->Raio = 10;
    p->Queimado = i < queimados;
    r->Add(std::move(p));
  }
  return r;
}

class VisualizacaoPacman : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = teste::PastaTemporaria("cli_pacman_visualiza");
    fs::create_directories(pasta_);
    fs::copy(NORVALE_PASTA_PAGINAS, pasta_ / "paginas", fs::copy_options::recursive);
    pontos_.CriarLocal({Campo("Codigo", TipoCampo::Inteiro, " ", 3), Campo("CodigoSetor", TipoCampo::Inteiro, "", 0),
                        Campo("Rua", TipoCampo::Texto, "Rua", 50), Campo("Tipo", TipoCampo::Texto, "Tipo"),
                        Campo("Latitude", TipoCampo::Decimal, "", 0), Campo("Longitude", TipoCampo::Decimal, "", 0)});
    for (const char* c : {"Rua", "Tipo"}) {
      pontos_.AdicionarIndice(fmt::format("idx{}Asc", c), c);
      tabelas::OpcoesIndice d;
      d.Descendente = true;
      pontos_.AdicionarIndice(fmt::format("idx{}Desc", c), c, d);
    }
    // Sector 1's four unfulfilled points, then sector 2's single row.
    for (int i = 0; i < 4; ++i)
      Linha(106 + i, 1, fmt::format("RUA \"{}\"", 6 + i), i % 2 ? "Coleta" : "Manual", -23.5,
            -46.605 + (6 + i) * 0.001);
    Linha(0, 2, "Todos Pontos Cumpridos", "", -23.5, -46.605);
  }
  void TearDown() override {
    dm_.reset();
    std::error_code e;
    fs::remove_all(pasta_, e);
  }
  void Linha(int codigo, int setor, const std::string& rua, const char* tipo, double lat, double lng) {
    pontos_.Acrescentar();
    pontos_.DefinirValor("Codigo", codigo);
    pontos_.DefinirValor("CodigoSetor", setor);
    pontos_.DefinirValor("Rua", rua);
    pontos_.DefinirValor("Tipo", tipo);
    pontos_.DefinirValor("Latitude", lat);
    pontos_.DefinirValor("Longitude", lng);
    pontos_.Gravar();
  }
  cliente::TdmPrincipal& Modulo(const std::string& paginas) {
    plataforma::config::ArquivoIni dat(pasta_ / "CentralFrota.dat");
    dat.GravarTexto("WebGoogle", "Host", paginas);
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pasta_ / "CentralFrota.dat";
    o.PastaPrograma = pasta_;
    dm_ = std::make_unique<cliente::TdmPrincipal>(o);
    return *dm_;
  }
  static QJsonObject Pagina(TfrmRelatorioPacmanVisualiza& v) {
    const QString r = web::AguardarChamada(v.wbGoogle->Chamar("visualizacao", "[]"), 10s);
    return QJsonDocument::fromJson(r.toUtf8()).object();
  }

  fs::path pasta_;
  tabelas::Tabela pontos_{"cdsRelatorioPontos"};
  std::unique_ptr<cliente::TdmPrincipal> dm_;
};

TEST_F(VisualizacaoPacman, DesenhoCentroPendenteERedesenho) {
  auto& dm = Modulo((pasta_ / "paginas").string());
  std::vector<int32_t> impressos;
  TfrmRelatorioPacmanVisualiza v(nullptr, dm, [&](int32_t s) { impressos.push_back(s); });
  EXPECT_EQ(v.windowTitle(), "Visualização Cumprimento de Setor");
  v.AdicionarSetor(1, "UM", Contorno(1), Pontos(6, 4), Pecas(11));
  v.AdicionarSetor(2, "DOIS", Contorno(2), Pontos(2, 0), Pecas(1));
  v.SetorAtual = 1;
  v.DefinirPontos(pontos_);
  v.resize(1000, 700);
  v.show();
  ASSERT_TRUE(v.wbGoogle);
  EXPECT_EQ(v.pgcControl->currentWidget(), v.tsRelatorio);
  // Item 0 is selected without the box's change: every sector's rows are listed.
  EXPECT_EQ(v.cbxSetor->currentIndex(), 0);
  EXPECT_EQ(v.ModeloPontos()->rowCount(), 5);

  // The point column clicked before the page is up: the map tab comes, the centre waits.
  const int codigo = v.ModeloPontos()->Coluna("Codigo");
  v.grdRelatorioCellClick(1, codigo);
  EXPECT_EQ(v.pgcControl->currentWidget(), v.tsMapas);
  EXPECT_FALSE(v.MapaDesenhado());
  ASSERT_TRUE(Aguardar([&] { return v.MapaDesenhado(); }, 30s));
  EXPECT_EQ(v.SetorDesenhado(), 1);
  QJsonObject p = Pagina(v);
  EXPECT_EQ(p["setor"].toInt(), 1);
  EXPECT_EQ(p["setores"].toInt(), 1);
  QJsonArray cores;
  for (const auto& c : TfrmRelatorioPacmanVisualiza::Cores()) cores.append(QString::fromStdString(c));
  cores.append("*");
  EXPECT_EQ(p["cores"].toArray(), cores);
  EXPECT_EQ(p["trechos"].toInt(), 11);
  EXPECT_EQ(p["pontos"].toObject(), QJsonObject({{"yellow", 6}, {"red", 4}}));
  EXPECT_FALSE(p["viagens"].toBool());
  EXPECT_TRUE(p["info"].toString().contains("RUA \"7\"")) << p["info"].toString().toStdString();
  ASSERT_TRUE(Aguardar([&] {
    const auto& e = v.wbGoogle->Estado();
    return std::abs(e.Latitude + 23.5) < 1e-6 && std::abs(e.Longitude + 46.598) < 1e-6;
  })) << v.wbGoogle->Estado().Latitude
      << " " << v.wbGoogle->Estado().Longitude;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    // A frame painted after the drawing: one that shows a burnt (yellow) point.
    QImage imagem;
    ASSERT_TRUE(Aguardar([&] {
      imagem = v.grab().toImage();
      for (int y = 0; y < imagem.height(); y += 2)
        for (int x = 0; x < imagem.width(); x += 2) {
          const QColor c = imagem.pixelColor(x, y);
          if (c.red() > 200 && c.green() > 200 && c.blue() < 120) return true;
        }
      return false;
    }));
    imagem.save(QString::fromStdString((fs::path(capturas) / "pacman_mapa.png").string()));
  }

  // Another sector in the box: drawn when the map tab is shown again, not before.
  v.pgcControl->setCurrentWidget(v.tsRelatorio);
  v.cbxSetor->setCurrentIndex(1);
  v.cbxSetorChange(1);
  EXPECT_EQ(v.SetorAtual, 2);
  EXPECT_EQ(v.ModeloPontos()->rowCount(), 1);
  EXPECT_EQ(v.SetorDesenhado(), 1);
  EXPECT_EQ(Pagina(v)["setor"].toInt(), 1);
  v.pgcControl->setCurrentWidget(v.tsMapas);
  EXPECT_EQ(v.SetorDesenhado(), 2);
  ASSERT_TRUE(Aguardar([&] { return Pagina(v)["setor"].toInt() == 2; }));
  p = Pagina(v);
  EXPECT_EQ(p["setores"].toInt(), 1);
  EXPECT_EQ(p["cores"].toArray(), QJsonArray({"red"}));
  EXPECT_EQ(p["pontos"].toObject(), QJsonObject({{"yellow", 2}}));
  // The same sector again: nothing is sent.
  v.pgcControl->setCurrentWidget(v.tsRelatorio);
  v.pgcControl->setCurrentWidget(v.tsMapas);
  EXPECT_EQ(Pagina(v)["trechos"].toInt(), 1);

  // Title sorts: the second click on a column reverses it; the point column only goes first.
  v.cbxSetorChange(0);
  const int tipo = v.ModeloPontos()->Coluna("Tipo");
  v.grdRelatorioTitleClick(tipo);
  EXPECT_EQ(pontos_.Indice(), "idxTipoAsc");
  v.grdRelatorioTitleClick(tipo);
  EXPECT_EQ(pontos_.Indice(), "idxTipoDesc");
  EXPECT_EQ(v.ModeloPontos()->data(v.ModeloPontos()->index(0, tipo)).toString(), "Manual");
  v.grdRelatorioTitleClick(codigo);
  EXPECT_EQ(pontos_.Indice(), "idxTipoDesc");

  // The prints: every sector, then the selected one.
  v.btnImprimirTodos->click();
  v.btnImprimirSelecionado->click();
  EXPECT_EQ(impressos, (std::vector<int32_t>{0, 2}));  // the box still on sector 2
  auto* tela = v.wbGoogle->findChild<QAction*>("ImprimirTela1");
  ASSERT_TRUE(tela);
  EXPECT_EQ(tela->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(VisualizacaoPacman, SemPastaDePaginasSemMapa) {
  // An address that is not a local folder is refused: no page, no map tab.
  auto& dm = Modulo("https://127.0.0.1/paginas/");
  TfrmRelatorioPacmanVisualiza v(nullptr, dm, [](int32_t) {});
  v.AdicionarSetor(1, "UM", Contorno(1), Pontos(1, 1), Pecas(1));
  v.DefinirPontos(pontos_);
  v.show();
  EXPECT_EQ(v.wbGoogle, nullptr);
  EXPECT_FALSE(v.pgcControl->isTabVisible(v.pgcControl->indexOf(v.tsMapas)));
  v.grdRelatorioCellClick(0, v.ModeloPontos()->Coluna("Codigo"));
  EXPECT_EQ(v.pgcControl->currentWidget(), v.tsRelatorio);
}

}  // namespace
