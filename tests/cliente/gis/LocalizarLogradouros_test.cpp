// The address finder against the process's one PonteCliente on the local Firebird server (demo
// seed: its states and cities), whose map gateway is the tests' stand-in on 127.0.0.1: the nearest
// city preselected, the geocoder's answer listed, a match handed to the owner's page or drawn on a
// vector map, picking mode, and answers that are not what they should be.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>

#include "cliente/mapa/uVisorMapa.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

using cliente::TfrmLocalizarLogradouros;
using namespace std::chrono_literals;

// The static local is built on the first call and shared by the whole process, so Pedidos() keeps
// the requests of earlier tests. Tests therefore compare its size with one taken beforehand, or
// look only at back().
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

// A screen with a map page: what the finder asked of it.
class TDonoTeste : public QWidget, public cliente::IDonoLocalizador {
public:
  // Goes into the same list as PlotarEndereco below, so the recorded name tells the two routes
  // apart: "plotarEndereco" is a page function asked for by name, "PlotarEndereco" is the direct
  // call.
  void ExecutarPaginaLocalizador(const std::string& funcao, const nlohmann::json& argumentos) override {
    chamadas.push_back({funcao, argumentos});
  }
  bool ControlePassagemLocalizador() const override { return passagem; }
  void ZoomEndereco(double lat, double lng) override { zooms.push_back({lat, lng}); }
  // The arguments are kept in call order, so index 0 is the latitude, 1 the longitude, 2 the
  // balloon and 3 the plain address.
  void PlotarEndereco(double lat, double lng, const QString& balao, const QString& endereco) override {
    chamadas.push_back(
        {"PlotarEndereco", nlohmann::json::array({lat, lng, balao.toStdString(), endereco.toStdString()})});
  }
  void LocalizadorFechado() override { ++fechados; }

  // With false a clicked match arrives through ExecutarPaginaLocalizador; with true it arrives
  // through PlotarEndereco. It must be set before the click.
  bool passagem = false;
  std::vector<std::pair<std::string, nlohmann::json>> chamadas;
  // Pairs are latitude first, the reverse of the QPointF values in these tests, where x is the
  // longitude.
  std::vector<std::pair<double, double>> zooms;
  int fechados = 0;
};

class LocalizarLogradouros : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_localizador"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override { Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat"); }
  void SetUp() override {
    Nucleo::SetUp();
    // An ASSERT that fails in the base SetUp only returns from that function, so without this
    // check the login would run on a half-prepared fixture.
    if (HasFatalFailure()) return;
    // The gateway outlives each test, so a value left by an earlier one has to be reset here.
    Gateway().Mudo = false;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
  }
  void TearDown() override {
    // The pointer is already null when the test closed the finder itself. Otherwise the finder
    // must be gone before the base is torn down and `dono` destroyed, since it was built on both;
    // hence the wait of up to 5 seconds.
    if (tela) tela->close();
    teste_cliente::Aguardar([&] { return tela.isNull(); }, 5s);
    Nucleo::TearDown();
  }
  // The finder of `dono` at (lat, lng), shown.
  void Abrir(double lat, double lng, cliente::TGIS_ViewerWnd* visor = nullptr,
             cliente::TGIS_Layer* marcador = nullptr) {
    // Latitude and longitude swap places here, because the point is (x, y) = (lng, lat). The
    // QPointer does not own the finder; it only turns null once the finder is destroyed.
    tela = new TfrmLocalizarLogradouros(&dono, *dm, visor, QPointF(lng, lat), &dono, marcador);
    tela->show();
    // The city list may fill after show() returns, and a search needs a chosen city. A failed
    // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->cmbCidades->count() > 0; }));
  }
  // Searches `rua` with the gateway answering `resposta` to `codigo`.
  void Buscar(const std::string& codigo, const std::string& resposta, const QString& rua = "RUA A") {
    // The answer has to be in place before the click, because callers read the list and the
    // requests as soon as this returns.
    Gateway().Responder(codigo, resposta);
    tela->EdtLoc->setText(rua);
    tela->edtNum->setValue(10);
    tela->btnLocalizar->click();
  }
  QStringList Linhas() const {
    QStringList r;
    for (int i = 0; i < tela->lstPontos->count(); ++i) r << tela->lstPontos->item(i)->text();
    return r;
  }
  void Clicar(int linha) {
    tela->lstPontos->setCurrentRow(linha);
    // Setting the row only selects it, so the click handler is called directly, without a mouse
    // event.
    tela->lstPontosListBoxClick();
  }

  TDonoTeste dono;
  QPointer<TfrmLocalizarLogradouros> tela;
  // Textos() grows during a test, so a new message is detected by comparing counts and read from
  // back().
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(LocalizarLogradouros);

TEST_F(LocalizarLogradouros, CidadeMaisProximaListaEEntregaAoDonoDaPagina) {
  ASSERT_NO_FATAL_FAILURE(Abrir(-23.55, -46.63));
  EXPECT_EQ(tela->cmbCidades->currentText().toStdString(), "São Paulo");
  EXPECT_EQ(tela->cmbEstados->currentText().toStdString(), "SP");
  EXPECT_EQ(tela->CidadeInicial, 1);
  EXPECT_EQ(tela->EstadoInicial, 25);

  const size_t antes = Gateway().Pedidos().size();
  // Entries end with ";" and their fields are split by ",": street, number, longitude, latitude, a
  // further text, city and state. Longitude comes before latitude. The "<b>" in the first street
  // shows which outputs escape HTML.
  Buscar("Geo", "RUA <b>A,10,-46.6,-23.5,x,SAO PAULO,SP;RUA A,20,-46.7,-23.6,x,SAO PAULO,SP;");
  ASSERT_EQ(Gateway().Pedidos().size(), antes + 1);
  EXPECT_EQ(Gateway().Pedidos().back().Codigo, "Geo");
  // The state's UF, the city without accents, the street and the number.
  EXPECT_NE(Gateway().Pedidos().back().Payload.find("Sao Paulo"), std::string::npos)
      << Gateway().Pedidos().back().Payload;
  EXPECT_EQ(Linhas(), (QStringList{"RUA <b>A, Nº:10", "RUA A, Nº:20"}));
  // Selecting the first line shows nothing; a click does.
  EXPECT_TRUE(dono.chamadas.empty());
  Clicar(0);
  ASSERT_EQ(dono.chamadas.size(), 1u);
  EXPECT_EQ(dono.chamadas[0].first, "plotarEndereco");
  const auto& a = dono.chamadas[0].second;
  // The position as the map pages read one (rastreamento.js).
  EXPECT_EQ(a[0], nlohmann::json({{"lat", -23.5}, {"lng", -46.6}}));
  // The balloon is HTML, so the street's "<b>" must come out escaped, while the address in the
  // next argument and the list line keep it raw.
  EXPECT_EQ(a[1], "<b>Endereço</b><br/><br/>RUA &lt;b&gt;A, 10<br />SAO PAULO - SP<br />x");
  EXPECT_EQ(a[2], "RUA <b>A, 10");
  EXPECT_EQ(tela->PontoAtual(), QPointF(-46.6, -23.5));

  tela->close();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return tela.isNull(); }));
  EXPECT_EQ(dono.fechados, 1);
}

TEST_F(LocalizarLogradouros, RespostasQueNaoListamOuNaoMostram) {
  ASSERT_NO_FATAL_FAILURE(Abrir(-23.55, -46.63));
  struct Caso {
    const char* nome;
    const char* resposta;
    QStringList linhas;
    bool mensagem;  // "not found"
  };
  // An "E:" answer and a lone entry without any ";" both leave the list empty without a message.
  // Once a ";" is present, the text after the last one still counts as an entry, so the third case
  // gives two lines. Only the empty answer brings up the message.
  const Caso casos[] = {
      {"erro do servidor", "E:falha.", {}, false},
      {"sem separador", "RUA A,10,-46.6,-23.5", {}, false},
      {"sem ; no fim", "RUA A,10,-46.6,-23.5;RUA B,2,-46.7,-23.6", {"RUA A, Nº:10", "RUA B, Nº:2"}, false},
      {"vazia", "", {}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const int caixasAntes = caixas_.Textos().size();
    Buscar("Geo", c.resposta);
    // For cases without a message the condition is true at once, so only the empty answer really
    // waits.
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !c.mensagem || caixas_.Textos().size() > caixasAntes; }));
    EXPECT_EQ(Linhas(), c.linhas);
    if (c.mensagem)
      EXPECT_EQ(caixas_.Textos().back().toStdString(), "Não foi Encontrado Nenhum Registro com essas coordenadas!");
    else
      EXPECT_EQ(caixas_.Textos().size(), caixasAntes);
  }

  // A match whose longitude is not a number: nothing shown, the finder carries on.
  Buscar("Geo", "RUA A,10,abc,-23.5,x,SAO PAULO,SP;");
  // The entry is still listed, because its line is made from the street and number alone; the bad
  // longitude matters only when it is clicked.
  ASSERT_EQ(Linhas().size(), 1);
  const QPointF antes = tela->PontoAtual();
  Clicar(0);
  EXPECT_TRUE(dono.chamadas.empty());
  EXPECT_EQ(tela->PontoAtual(), antes);
  EXPECT_TRUE(tela->isVisible());
}

TEST_F(LocalizarLogradouros, ChecagensAntesDeBuscar) {
  ASSERT_NO_FATAL_FAILURE(Abrir(-23.55, -46.63));
  const size_t antes = Gateway().Pedidos().size();
  tela->EdtLoc->clear();
  tela->btnLocalizar->click();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Informe o Endereço a ser pesquisado.");
  tela->cmbEstados->setCurrentIndex(-1);
  // The street is filled in again so that the search gets past the address check and reaches the
  // one for the state.
  tela->EdtLoc->setText("RUA");
  tela->btnLocalizar->click();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() == 2; }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Escolha o Estado onde será realizada a pesquisa.");
  EXPECT_EQ(Gateway().Pedidos().size(), antes);
}

TEST_F(LocalizarLogradouros, RodoviasEPaisQueNaoEBrasilPedeGcg) {
  // The company's country is read at login: without one, the other geocoder.
  const std::string pais = Texto("SELECT CODIGOPAIS FROM EMPRESAS WHERE CODIGO = 1");
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = NULL WHERE CODIGO = 1");
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ASSERT_NO_FATAL_FAILURE(Abrir(-23.55, -46.63));
  tela->chkRodovias->setChecked(true);
  Buscar("Gcg", "BR-116,35,-46.6,-23.5,x,SAO PAULO,SP;", "BR-116");
  // Restored before the expectations, so a failing one cannot leave the company without a country
  // for later tests on the same database.
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = " + (pais == "<null>" ? std::string("NULL") : pais) + " WHERE CODIGO = 1");
  EXPECT_EQ(Gateway().Pedidos().back().Codigo, "Gcg");
  EXPECT_EQ(Linhas(), (QStringList{"BR-116, Km 35"}));
}

TEST_F(LocalizarLogradouros, ModoDeEscolhaDevolveAPosicao) {
  ASSERT_NO_FATAL_FAILURE(Abrir(-22.9, -47.06));
  EXPECT_EQ(tela->cmbCidades->currentText().toStdString(), "Campinas");
  tela->SetarSomenteLocalizar();
  Buscar("Geo", "RUA A,10,-47.1,-22.8,x,CAMPINAS,SP;RUA A,20,-47.2,-22.7,x,CAMPINAS,SP;");
  EXPECT_TRUE(tela->btnSalvar->isVisible());
  // Clears the selection, so that saving has nothing to return: it must show the message and keep
  // the finder open.
  tela->lstPontos->setCurrentRow(-1);
  tela->btnSalvar->click();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Nenhum endereço selecionado.");
  EXPECT_TRUE(tela->isVisible());
  // In picking mode selecting is enough, with no click: row 1 is the second entry, whose fields
  // -47.2 and -22.7 become the longitude and latitude.
  tela->lstPontos->setCurrentRow(1);
  EXPECT_DOUBLE_EQ(tela->LatitudeSelecionada(), -22.7);
  EXPECT_DOUBLE_EQ(tela->LongitudeSelecionada(), -47.2);
  tela->btnSalvar->click();
  // Read straight after the click, so accepting must not destroy the finder within the click
  // itself.
  EXPECT_EQ(tela->result(), QDialog::Accepted);
}

TEST_F(LocalizarLogradouros, ControleDePassagemEVisualizador) {
  dono.passagem = true;
  cliente::TGIS_ViewerWnd visor;
  visor.resize(800, 500);
  auto camada = std::make_unique<cliente::gis::TGIS_Layer>();
  // The raw pointer is taken before the move below hands the layer to the viewer; afterwards
  // `camada` is empty.
  cliente::TGIS_Layer* marcador = camada.get();
  visor.Add(std::move(camada));
  ASSERT_NO_FATAL_FAILURE(Abrir(-23.55, -46.63, &visor, marcador));
  Buscar("Geo", "RUA A,10,-46.6,-23.5,x,SAO PAULO,SP;");
  Clicar(0);
  ASSERT_EQ(dono.chamadas.size(), 1u);
  EXPECT_EQ(dono.chamadas[0].first, "PlotarEndereco");
  EXPECT_EQ(dono.chamadas[0].second[0], -23.5);
  EXPECT_EQ(dono.chamadas[0].second[3], "RUA A, 10");
  EXPECT_EQ(visor.Centro(), QPointF(-46.6, -23.5));
  // About 0.0000131 map units per pixel, so the 800-pixel-wide view spans roughly 0.0105 units
  // around the match.
  EXPECT_DOUBLE_EQ(visor.UnidadesPorPixel(), 1 / 76138.6148558884);
  // A viewer left with updates disabled would no longer repaint.
  EXPECT_TRUE(visor.updatesEnabled());
  ASSERT_EQ(marcador->Formas().size(), 1u);
  EXPECT_EQ(marcador->Formas()[0].Partes[0][0], QPointF(-46.6, -23.5));
  EXPECT_EQ(marcador->Params.MarcadorCor, QColor(0, 255, 255));
  EXPECT_EQ(marcador->Params.MarcadorContornoCor, QColor(0, 0, 255));
  EXPECT_EQ(marcador->Params.MarcadorTamanho, 350);
  {
    // Drawn at the view's centre: the fill inside, the outline at its edge (350 and 50 twips).
    const QImage img = visor.Renderizar();
    const QPoint c(visor.width() / 2, visor.height() / 2);
    EXPECT_EQ(img.pixelColor(c), QColor(0, 255, 255));
    // At 96 dpi, 350 twips are 350 / 1440 * 96, about 23.3 pixels across, a radius near 11.7.
    // Eleven pixels right of the centre therefore falls on the outline, which is about 3.3 pixels
    // wide.
    EXPECT_EQ(img.pixelColor(c + QPoint(11, 0)), QColor(0, 0, 255));
  }
  // Enter on the list: zoom, then the address again.
  tela->actZoomExecute();
  ASSERT_EQ(dono.zooms.size(), 1u);
  EXPECT_EQ(dono.zooms[0], std::make_pair(-23.5, -46.6));
  EXPECT_EQ(dono.chamadas.size(), 2u);

  // The picture of the finder over the map, for a look (kept where NORVALE_CAPTURAS names).
  const char* capturas = std::getenv("NORVALE_CAPTURAS");
  const auto png = (capturas ? std::filesystem::path(capturas) : std::filesystem::path(pasta)) / "localizador.png";
  QImage quadro = visor.Renderizar();
  {
    // The inner scope ends the painter before the image is saved.
    QPainter p(&quadro);
    p.drawPixmap(0, 0, tela->grab());
  }
  EXPECT_TRUE(quadro.save(QString::fromStdString(png.string())));
  std::fprintf(stderr, "finder picture: %s\n", png.c_str());
}

TEST(LocalizarLogradourosTextos, CamposAcentosECidadeMaisProxima) {
  struct Caso {
    std::string entrada;
    bool rodovias;
    std::string linha, balao;
  };
  // The balloon puts the sixth and seventh fields before the fifth: B,C,D becomes "C - D", then
  // "B". When they are missing the " - " stays. The highway flag changes only the list line, "Km
  // 35" instead of "Nº:35", and only the balloon is escaped.
  const Caso casos[] = {
      {"RUA A,10,-46.6,-23.5,B,C,D", false, "RUA A, Nº:10", "<b>Endereço</b><br/><br/>RUA A, 10<br />C - D<br />B"},
      // Fewer than seven fields: the missing parts empty.
      {"BR-116,35,-46.6", true, "BR-116, Km 35", "<b>Endereço</b><br/><br/>BR-116, 35<br /> - <br />"},
      {"R. \"x\" & 'y',1,0,0,<i>,a,b", false, "R. \"x\" & 'y', Nº:1",
       "<b>Endereço</b><br/><br/>R. &quot;x&quot; &amp; &#39;y&#39;, 1<br />a - b<br />&lt;i&gt;"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(TfrmLocalizarLogradouros::LinhaEntrada(c.entrada, c.rodovias), c.linha);
    EXPECT_EQ(TfrmLocalizarLogradouros::BalaoEntrada(c.entrada), c.balao);
  }
  // The "ñ" is expected to stay as it is, so this is not a general removal of diacritics.
  EXPECT_EQ(TfrmLocalizarLogradouros::RemoverAcentos("São José à Ação Ü ñ"), "Sao Jose a Acao U ñ");
  // Strictly nearer wins: of two at the same distance, the first.
  const std::vector<QPointF> cidades{{-46.0, -23.0}, {-47.0, -23.0}, {-46.5, -23.0}, {-46.5, -23.0}};
  // Cities 2 and 3 both lie at distance 0, and the first is kept. In the next call city 0 is 0.1
  // away and city 2 is 0.4 away. An empty list gives -1, which callers must not use as an index.
  EXPECT_EQ(TfrmLocalizarLogradouros::CidadeMaisProxima(cidades, {-46.5, -23.0}), 2);
  EXPECT_EQ(TfrmLocalizarLogradouros::CidadeMaisProxima(cidades, {-46.1, -23.0}), 0);
  EXPECT_EQ(TfrmLocalizarLogradouros::CidadeMaisProxima({}, {0, 0}), -1);
}

}  // namespace
