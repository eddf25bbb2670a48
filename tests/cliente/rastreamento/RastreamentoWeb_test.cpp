// The tracking base on its page, offscreen, against the process's one PonteCliente (demo seed,
// loopback) whose map gateway is a fake on 127.0.0.1: the map type the company's preference and
// the satellite source choose, the switch, the page-failure rule, the geocode balloon (escaped,
// and nothing when the map service is silent), and the route marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinMDI.h"
#ifdef NORVALE_TESTE_LOCALIZADOR
#include "cliente/mapa/unLocalizarLogradouros.h"
#endif
#include <QSpinBox>
#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "cliente/som/uSom.h"
#include "tests/cliente/rastreamento/suporte_som.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/rastreio/unColunasSelecaoRastreamento.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include <QLineEdit>
#include <QListWidget>
#include "plataforma/tabelas/tabela.h"
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QSplitter>
#include <QTableWidget>
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_telas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoWeb;

using teste_rastreamento::Gateway;

class TelaRastreamentoWeb : public teste_rastreamento::TelaComGateway {
protected:
  const char* Nome() const override { return "cli_rastreamento_web"; }
  void SetUp() override {
    TelaComGateway::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(pasta / "satelite");
    Gateway().Mudo = false;
  }
  void TearDown() override {
    tela.reset();
    Nucleo::TearDown();
  }

  // Logs in as OPERADOR with the company's initial map and, when asked, a satellite source.
  void Entrar(const char* mapaInicial, bool satelite) {
    Executar(std::string("UPDATE EMPRESAS SET MAPA_INICIAL = '") + mapaInicial + "' WHERE CODIGO = 1");
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.GravarTexto("Mapa", "TilesSatelite", satelite ? (pasta / "satelite").string() : "");
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo("OPERADOR"));
  }
  // The base on the fleet page, shown and announced.
  void Abrir(const std::string& pagina = "frmRastreamentoGeral") {
    tela = std::make_unique<TfrmRastreamentoWeb>(nullptr, *dm, pagina);
    tela->resize(800, 600);
    tela->show();
    if (pagina == "frmRastreamentoGeral")
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 60s));
  }
  // A page function's answer as JSON.
  QJsonValue Pagina(const QString& funcao, const QString& args = "[]") {
    auto f = tela->Pagina()->Chamar(funcao, args);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    try {
      return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return {};
    }
  }
  int Contagem(const char* camada, const char* campo = "marcadores") {
    return Pagina("contagem").toObject()[camada].toObject()[campo].toInt();
  }
  QString TipoNaPagina() { return Pagina("estado").toObject()["tipo"].toString(); }
  static bool Aguardando() {
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::TfrmAguarde*>(w) && w->isVisible()) return true;
    return false;
  }

  std::unique_ptr<TfrmRastreamentoWeb> tela;
};
TESTE_CLI_COMPARTILHADA(TelaRastreamentoWeb);

TEST_F(TelaRastreamentoWeb, TipoInicialBotaoETroca) {
  struct Caso {
    const char* mapaInicial;
    bool satelite;
    char tipo;
    bool botao;
    const char* legenda;
  };
  const Caso casos[] = {
      {"GOOGLE", true, 'S', true, "Mapa"},
      {"GOOGLE", false, 'V', false, "Satélite"},
      {"MAPLINK", true, 'V', true, "Satélite"},
      {"", true, 'V', true, "Satélite"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.mapaInicial) + (c.satelite ? " com satélite" : " sem satélite"));
    ASSERT_NO_FATAL_FAILURE(Entrar(c.mapaInicial, c.satelite));
    ASSERT_NO_FATAL_FAILURE(Abrir());
    EXPECT_EQ(tela->TipoMapa(), c.tipo);
    EXPECT_EQ(TipoNaPagina(), QString(QChar(c.tipo)));
    EXPECT_EQ(tela->btTrocaMapa->isVisibleTo(tela.get()), c.botao);
    EXPECT_EQ(tela->btTrocaMapa->text(), QString::fromUtf8(c.legenda));
    EXPECT_EQ(tela->FalhaGoogle, !c.satelite);
    if (c.botao) {
      // A switch keeps what the page holds and shows the other type.
      tela->ExecJSBrowser("plotarEndereco",
                          nlohmann::ordered_json::parse(R"([{"lat":-25.43,"lng":-49.27},"<b>x</b>"])"));
      const QJsonValue antes = Pagina("contagem");
      EXPECT_TRUE(tela->btTrocaMapa->isEnabled());
      tela->btTrocaMapa->click();
      const char outro = c.tipo == 'S' ? 'V' : 'S';
      EXPECT_EQ(tela->TipoMapa(), outro);
      EXPECT_EQ(TipoNaPagina(), QString(QChar(outro)));
      EXPECT_EQ(tela->btTrocaMapa->text(), TfrmRastreamentoWeb::LegendaTipo(c.tipo));
      EXPECT_EQ(Pagina("contagem"), antes);
      EXPECT_EQ(Contagem("enderecos"), 1);
    }
    tela.reset();
  }
}

TEST_F(TelaRastreamentoWeb, FalhasDosMapas) {
  teste_cliente::TRespondedor caixas;
  const QString mensagem = QStringLiteral("Não foi possível abrir os mapas neste momento. Por favor tente novamente.");

  // Without a satellite source the vector map's failure is the last one: the screen closes.
  ASSERT_NO_FATAL_FAILURE(Entrar("GOOGLE", false));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->FalhouBrowser("V");
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_EQ(caixas.Textos(), QStringList{mensagem});
  tela.reset();

  // With one, the satellite's failure shows the map, the button tells why; then the map's closes.
  ASSERT_NO_FATAL_FAILURE(Entrar("GOOGLE", true));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(tela->GoogleAtivo());
  tela->FalhouBrowser("S");
  EXPECT_TRUE(tela->MaplinkAtivo());
  EXPECT_EQ(TipoNaPagina(), "V");
  EXPECT_FALSE(tela->btTrocaMapa->isEnabled());
  EXPECT_EQ(tela->btTrocaMapa->toolTip(), QStringLiteral("Houve uma falha na abertura dos mapas Satélite"));
  EXPECT_TRUE(tela->isVisible());
  EXPECT_EQ(caixas.Textos().size(), 1);
  tela->FalhouBrowser("V");
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_EQ(caixas.Textos(), (QStringList{mensagem, mensagem}));
  tela.reset();

  // A page that does not load fails both maps.
  ASSERT_NO_FATAL_FAILURE(Abrir("frmPaginaQueNaoExiste"));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return caixas.Textos().size() == 3; }, 60s));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_FALSE(tela->PaginaAtiva());
}

TEST_F(TelaRastreamentoWeb, GeocodeEscapadoEServicoMudo) {
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const std::string rua = "Rua <img src=x onerror=alert(1)></script>";
  Gateway().Responder("e:" + rua + ",n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  cliente::web::SetarGLatLng(tela->PontoClicado, -25.43, -49.27);
  tela->actGeocode->trigger();
  EXPECT_EQ(Gateway().Payloads().back(), "-25.43,-49.27");
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Contagem("enderecos") == 1; }));
  // The balloon shows the street as text: nothing of it became an element.
  const QString balao = Pagina("trigger").toString();
  EXPECT_TRUE(balao.contains(QString::fromStdString(rua))) << balao.toStdString();
  EXPECT_TRUE(balao.startsWith("Endereço")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("Curitiba - PR")) << balao.toStdString();
  EXPECT_FALSE(Aguardando());
  EXPECT_EQ(tela->GetEndereco(-25.43, -49.27).toStdString(),
            "Logradouro: <b>PR -> Curitiba -> Rua &lt;img src=x onerror=alert(1)&gt;&lt;/script&gt;</b>");

  // A silent map service: the wait ends at its limit, nothing is drawn, the dialog goes.
  Gateway().Mudo = true;
  tela->TempoLimiteEndereco = 1000ms;
  tela->actGeocode->trigger();
  EXPECT_EQ(Contagem("enderecos"), 1);
  EXPECT_FALSE(Aguardando());
  EXPECT_EQ(tela->GetEndereco(-25.43, -49.27), QString());
  Gateway().Mudo = false;
}

// An answer with only a postcode, or only a city and state: the street line shows what came,
// never "Logradouro: -> ->".
TEST_F(TelaRastreamentoWeb, LogradouroSemRuaNemCidade) {
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  Gateway().Responder("e:,n:,c:80010-000,ci:,es:,b:");
  EXPECT_EQ(tela->GetEndereco(-25.43, -49.27).toStdString(), "");
  Gateway().Responder("e:,n:,c:,ci:Curitiba,es:PR,b:");
  EXPECT_EQ(tela->GetEndereco(-25.43, -49.27).toStdString(), "Logradouro: <b>PR -> Curitiba</b>");
}

// The address finder as the program registers it: F3 opens it on the company's default city
// (Campinas, not the nearest city to the clicked point), and an address given by a screen comes
// with its state, city (found without accents), street and number; a state the finder does not
// know takes nothing.
#ifdef NORVALE_TESTE_LOCALIZADOR
TEST_F(TelaRastreamentoWeb, LocalizadorComCidadePadraoEEnderecoDado) {
  const std::string cidade = Texto("SELECT COALESCE(CIDADE_PADRAO, 0) FROM EMPRESAS WHERE CODIGO = 1"),
                    pais = Texto("SELECT COALESCE(CODIGOPAIS, 0) FROM EMPRESAS WHERE CODIGO = 1");
  Executar("UPDATE EMPRESAS SET CIDADE_PADRAO = 6, CODIGOPAIS = 1 WHERE CODIGO = 1");
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  cliente::RegistrarTelaLocalizarLogradouros(*dm);
  // The suites after this one find the company and the factory as they were.
  struct Restaurar {
    std::function<void()> f;
    ~Restaurar() { f(); }
  } restaurar{[&] {
    cliente::TfrmFormSkinMDI::RemoverClasse("TfrmLocalizarLogradouros");
    Executar("UPDATE EMPRESAS SET CIDADE_PADRAO = NULLIF(" + cidade + ", 0), CODIGOPAIS = NULLIF(" + pais +
             ", 0) WHERE CODIGO = 1");
  }};
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto localizador = [] {
    cliente::TfrmLocalizarLogradouros* r = nullptr;
    teste_cliente::Aguardar([&] {
      for (auto* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<cliente::TfrmLocalizarLogradouros*>(w); f && f->isVisible()) r = f;
      return r && r->cmbCidades->count() > 0;
    });
    return QPointer<cliente::TfrmLocalizarLogradouros>(r);
  };
  const auto fechar = [&](QPointer<cliente::TfrmLocalizarLogradouros> f) {
    f->close();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isNull() && tela->actLocalizarEndereco->isEnabled(); }));
  };
  tela->PontoClicado.Latitude = -23.55;  // São Paulo is the nearest
  tela->PontoClicado.Longitude = -46.63;
  ASSERT_TRUE(tela->actLocalizarEndereco->isEnabled());
  tela->actLocalizarEndereco->trigger();
  {
    auto f = localizador();
    ASSERT_TRUE(f);
    EXPECT_FALSE(tela->actLocalizarEndereco->isEnabled());
    EXPECT_EQ(f->cmbEstados->currentText(), "SP");
    EXPECT_EQ(f->cmbCidades->currentText(), "Campinas");
    fechar(f);
  }
  tela->LocalizarEndereco("são bernardo do campo", "sp", "RUA DAS FLORES", "120", -23.55, -46.63);
  {
    auto f = localizador();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cmbEstados->currentText(), "SP");
    EXPECT_EQ(f->cmbCidades->currentText(), "São Bernardo do Campo");
    EXPECT_EQ(f->EdtLoc->text(), "RUA DAS FLORES");
    EXPECT_EQ(f->edtNum->value(), 120);
    fechar(f);
  }
  tela->LocalizarEndereco("Rio de Janeiro", "XX", "RUA DAS FLORES", "120", -23.55, -46.63);
  {
    auto f = localizador();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cmbCidades->currentText(), "São Paulo");
    EXPECT_EQ(f->EdtLoc->text(), "");
    fechar(f);
  }
}
#endif

TEST_F(TelaRastreamentoWeb, PontosDaRota) {
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  Gateway().Responder("e:Rua A,n:1,c:,ci:Curitiba,es:PR,b:Centro");
  const auto rotas = [] {
    int n = 0;
    for (const auto& p : Gateway().Payloads()) n += std::count(p.begin(), p.end(), ',') == 3;
    return n;
  };
  const int rotasAntes = rotas();

  // The start alone: its balloon, no route asked.
  cliente::web::SetarGLatLng(tela->PontoClicado, -25.43, -49.27);
  tela->actMarcarPontoPartida->trigger();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Contagem("rota") == 1; }));
  EXPECT_EQ(tela->PontoPartida.Latitude, -25.43);
  EXPECT_EQ(rotas(), rotasAntes);

  // The arrival: the route between both goes to the map service.
  cliente::web::SetarGLatLng(tela->PontoClicado, -25.5, -49.3);
  tela->actMarcarPontoChegada->trigger();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return rotas() == rotasAntes + 1; }));
  EXPECT_EQ(Gateway().Payloads().back(), "-25.43,-49.27,-25.5,-49.3");
  EXPECT_EQ(Contagem("rota"), 2);
  EXPECT_EQ(tela->RotaTexto.toStdString(), R"([{"lat":-25.43,"lng":-49.27},{"lat":-25.5,"lng":-49.3}])");

  // "Rota" removal clears both marks.
  tela->actRemoverRota->trigger();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Contagem("rota") == 0; }));
  EXPECT_EQ(tela->PontoPartida.Latitude, 0);
  EXPECT_EQ(tela->PontoChegada.Latitude, 0);

  // Measuring on and off.
  tela->actMedirDistancia->trigger();
  EXPECT_TRUE(tela->MedindoDistancia);
  tela->pmMenuPopup();
  EXPECT_EQ(tela->actMedirDistancia->text(), QStringLiteral("Cancelar Medir Distância"));
  Pagina("adicionarPontoMedicao", R"([{"lat":-25.43,"lng":-49.27}])");
  EXPECT_GT(Pagina("adicionarPontoMedicao", R"([{"lat":-25.44,"lng":-49.27}])").toInt(), 1000);
  tela->actMedirDistancia->trigger();
  EXPECT_FALSE(Pagina("medirDistancia", "[0]").toBool());
  tela->actRemoverDistancias->trigger();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Contagem("medicoes", "polylines") == 0; }));
}

// ------------------------------------------------------------------ the fleet screen

class TelaRastreamentoGeral : public TelaRastreamentoWeb {
protected:
  void TearDown() override {
    geral.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
    if (!alarmes.empty()) Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO IN (" + alarmes + ")");
    TelaRastreamentoWeb::TearDown();
  }
  void AbrirGeral() {
    ASSERT_NO_FATAL_FAILURE(Entrar("", false));
    geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
    geral->resize(1000, 700);
    geral->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva() && geral->Marcadores() > 0; }, 60s));
  }
  QJsonObject Dados(int codigo) { return teste_rastreamento::DadosVeiculo(*geral, codigo); }
  QString Celula(int codigo, const char* titulo) { return teste_rastreamento::CelulaVeiculo(*geral, codigo, titulo); }
  int ContagemGeral(const char* camada, const char* campo) {
    auto f = geral->Pagina()->Chamar("contagem", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object()[camada].toObject()[campo].toInt();
  }
  QStringList Coluna(const char* titulo) {
    QStringList r;
    for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
      if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == QString::fromUtf8(titulo))
        for (int l = 0; l < geral->grdVeiculos->rowCount(); ++l) r << geral->grdVeiculos->item(l, c)->text();
    return r;
  }
  // A vehicle of the screen that has a marker.
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo& ComMarcador() {
    for (const auto& l : geral->Linhas())
      if (l.Latitude != 0 && l.Longitude != 0 && l.DataHora != 0) return l;
    ADD_FAILURE() << "no vehicle with a position";
    return geral->Linhas().front();
  }
  void Posicao(int veiculo, int unidade, double lat, double lng, double dataHora) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico lista;
    auto& p = lista.Add();
    p.CodigoVeiculo = veiculo;
    p.CodigoAVL = unidade;
    p.Latitude = static_cast<int32_t>(std::lround(lat * 1e6));
    p.Longitude = static_cast<int32_t>(std::lround(lng * 1e6));
    p.DataHora = dataHora;
    p.Velocidade = 33;
    geral->AdicionarPeriodicos(lista);
  }

  // A live alarm ("P" pending, "T" in treatment) of the vehicle's unit on an event the fleet screen
  // counts; its code is kept for the tear-down.
  std::string InserirAlarme(int veiculo, int unidade, const char* status) {
    const std::string evento = Texto(
        "SELECT FIRST 1 AE.CODIGO FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME JOIN "
        "OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = "
        "AE.CODIGOTIPOUSUARIO WHERE AE.NOTIFICAR_RAST_GERAL = 'T' AND COALESCE(TU.NIVEL_ACESSO, 0) >= 1 ORDER "
        "BY AE.CODIGO");
    EXPECT_FALSE(evento.empty());
    const std::string codigo = Texto("SELECT NEXT VALUE FOR GEN_VEICULOS_ALARMES FROM RDB$DATABASE");
    Executar(
        fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                    "CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME) VALUES ({}, {}, {}, 1, {}, '{}', "
                    "CURRENT_TIMESTAMP)",
                    codigo, veiculo, unidade, evento, status));
    alarmes += (alarmes.empty() ? "" : ",") + codigo;
    return codigo;
  }

  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
  std::string alarmes;
};
TESTE_CLI_COMPARTILHADA(TelaRastreamentoGeral);

TEST_F(TelaRastreamentoGeral, VeiculosDoUsuarioNaGradeENoMapa) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  // One row per vehicle with a tracking unit in OPERADOR's control groups (a vehicle of two groups
  // or operations once); a marker per vehicle with a position.
  const std::string linhas = Texto(
      "SELECT COUNT(DISTINCT V.CODIGO) FROM USUARIOS_GRUPOSCONTROLE UG JOIN GRUPOSCONTROLE_VEICULOS GV ON GV.CODIGOGRUPOCONTROLE = "
      "UG.CODIGOGRUPOCONTROLE JOIN VEICULOS V ON V.CODIGO = GV.CODIGOVEICULO JOIN VEICULOS_DISPOSITIVOS VD ON "
      "VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' AND COALESCE(VD.CODIGOAVLS, 0) = 0 JOIN DISPOSITIVOS D ON "
      "D.CODIGO = VD.CODIGODISPOSITIVO AND D.CODIGOTIPODISPOSITIVO = 1 JOIN USUARIOS U ON U.CODIGO = UG.CODIGOUSUARIO "
      "WHERE U.NOME = 'OPERADOR' AND U.CODIGOEMPRESA = 1 AND COALESCE(V.APAGADO, 'F') = 'F'");
  EXPECT_EQ(std::to_string(geral->grdVeiculos->rowCount()), linhas);
  std::set<int> comPosicao, vistos;
  std::vector<double> horas;
  for (const auto& l : geral->Linhas()) {
    if (!vistos.insert(l.Codigo).second) continue;  // a vehicle's first row is its grid row
    if (l.Latitude != 0 && l.Longitude != 0) comPosicao.insert(l.Codigo);
    horas.push_back(l.DataHora);
  }
  EXPECT_EQ(geral->Marcadores(), static_cast<int>(comPosicao.size()));
  auto contagem = geral->Pagina()->Chamar("contagem", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return contagem.isFinished(); }));
  EXPECT_EQ(QJsonDocument::fromJson(contagem.result().toUtf8()).object()["veiculos"].toObject()["marcadores"].toInt(),
            static_cast<int>(comPosicao.size()));
  // Newest first.
  QStringList datas = Coluna("Data Hora");
  std::sort(horas.rbegin(), horas.rend());
  QStringList esperadas;
  for (double h : horas)
    esperadas << (h == 0 ? QString()
                         : QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yy hh", h) + "h" +
                                                  plataforma::FormatarDataHora("nn", h)));
  EXPECT_EQ(datas, esperadas);
  EXPECT_EQ(geral->OrdemTexto, "DATAHORA;CONECTADO");
  EXPECT_TRUE(geral->OrdemDescendente);
  // The demonstration's truck type, kept for every company (none of its own), gives the markers
  // its icon: its image is put beside the pages for the map.
  const auto paginas = cliente::web::PastaPaginas(dm->GetUrlPaginasWeb(), nullptr);
  ASSERT_TRUE(paginas);
  EXPECT_TRUE(std::filesystem::exists(*paginas / "imagens" / "tipo_veiculo_1.png"));
  // Each marker carries its vehicle's identifier as its title, the text its pointer shows.
  for (const auto& l : geral->Linhas()) {
    if (!comPosicao.count(l.Codigo)) continue;
    SCOPED_TRACE(l.Codigo);
    auto titulo = geral->Pagina()->Chamar("abrirTitulo", QStringLiteral(R"(["veiculos", %1])").arg(l.Codigo));
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return titulo.isFinished(); }));
    EXPECT_EQ(QJsonDocument::fromJson(("[" + titulo.result() + "]").toUtf8()).array().at(0).toString().toStdString(),
              l.Identificador);
  }
  // The screen is the pump's fleet receiver while open.
  EXPECT_EQ(dm->TelasRastreamento.Frota, geral.get());
  EXPECT_TRUE(dm->TelaRastreamentoGeralAberta);
  geral->close();
  geral.reset();
  EXPECT_EQ(dm->TelasRastreamento.Frota, nullptr);
  EXPECT_FALSE(dm->TelaRastreamentoGeralAberta);
}

TEST_F(TelaRastreamentoGeral, PosicoesNovasAntigasESemLugar) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  const double depois = l.DataHora + 1.0 / 24;
  // A newer position moves the marker and the row, six decimals.
  Posicao(l.Codigo, l.CodigoAVL, -23.5, -46.6, depois);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Dados(l.Codigo)["lat"].toDouble() == -23.5; }));
  EXPECT_EQ(Dados(l.Codigo)["lng"].toDouble(), -46.6);
  EXPECT_EQ(Celula(l.Codigo, "Latitude"), "-23.500000");
  EXPECT_EQ(Celula(l.Codigo, "Longitude"), "-46.600000");
  EXPECT_EQ(Celula(l.Codigo, "Vel"), "33");
  // A picture of the screen for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    geral->MarcarVeiculo(l.Codigo);
    Dados(l.Codigo);
    // The browser paints on its own time: the picture is taken once it had a moment to.
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    geral->grab().save(destino + "/rastreamento_geral.png");
  }
  // An older one moves nothing back, nor does one at latitude 0.
  struct Caso {
    double lat, lng, dataHora;
  };
  const Caso casos[] = {{-10, -10, depois - 1.0 / 48}, {0, -46.7, depois + 1}};
  for (const Caso& c : casos) {
    Posicao(l.Codigo, l.CodigoAVL, c.lat, c.lng, c.dataHora);
    // The page answers in order: what it holds after a later call is what the position left.
    EXPECT_EQ(Dados(l.Codigo)["lat"].toDouble(), -23.5) << c.lat;
    EXPECT_EQ(Celula(l.Codigo, "Latitude"), "-23.500000") << c.lat;
    EXPECT_EQ(geral->Linha(l.Codigo, l.CodigoAVL)->DataHora, depois) << c.lat;
  }
}

TEST_F(TelaRastreamentoGeral, OrdemPorColunaAlternada) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  int coluna = -1;
  for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
    if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == "Placa") coluna = c;
  ASSERT_GE(coluna, 0);
  QStringList crescente = Coluna("Placa");
  std::sort(crescente.begin(), crescente.end());
  QStringList decrescente = crescente;
  std::reverse(decrescente.begin(), decrescente.end());
  for (const QStringList* esperado : {&crescente, &decrescente, &crescente}) {
    geral->grdVeiculos->horizontalHeader()->sectionClicked(coluna);
    EXPECT_EQ(Coluna("Placa"), *esperado);
  }
}

TEST_F(TelaRastreamentoGeral, ContagemDeAlarmesMesmoSemEventosDeVeiculos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  for (const char* status : {"P", "P", "T"}) InserirAlarme(l.Codigo, l.CodigoAVL, status);
  // The user's vehicle-event option governs alerts and sounds only: the counts follow the round.
  dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
  ServidorDataBase_Intf::ListaAlarmesNovos lista;
  auto& a = lista.Add();
  a.CodigoVeiculo = l.Codigo;
  a.CodigoAVL = l.CodigoAVL;
  a.Alarmes_Novos = 1;
  geral->AtualizacaoAlarmes(lista);
  EXPECT_EQ(Celula(l.Codigo, "Alarmes"), QStringLiteral("2 Pendentes"));
  EXPECT_EQ(geral->Linha(l.Codigo)->AlarmesTratamento, 1);
}

TEST_F(TelaRastreamentoGeral, AlertaESomDoAlarmeNovo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  std::vector<QByteArray> tocados;
  geral->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;
  const auto l = ComMarcador();
  const std::string evento = Texto(
      "SELECT FIRST 1 AE.CODIGO FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME JOIN "
      "OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES "
      "WHERE O.CODIGOEMPRESA = 1 ORDER BY AE.CODIGO");
  ASSERT_FALSE(evento.empty());
  // A second event of the company, whose sound is a path.
  const std::string outro = Texto(
      "SELECT FIRST 1 AE.CODIGO FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME JOIN "
      "OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES "
      "WHERE O.CODIGOEMPRESA = 1 AND AE.CODIGO > " +
      evento + " ORDER BY AE.CODIGO");
  ASSERT_FALSE(outro.empty());
  const auto somDe = [&](const std::string& e) {
    return Texto(
        "SELECT COALESCE(SOM_NO_BD, '') || '|' || COALESCE(SOM_CAMINHO, '') FROM ALARMES_EVENTOS WHERE CODIGO = " + e);
  };
  const std::string antes = somDe(evento), antesOutro = somDe(outro);
  // A mono 8-bit WAV of four samples, stored in the event.
  const QByteArray pcm("\x10\x20\x30\x40", 4);
  const QByteArray wav = teste_rastreamento::WavMono8(pcm);
  ASSERT_TRUE(cliente::som::LerWav(wav));
  Executar("UPDATE ALARMES_EVENTOS SET SOM_NO_BD = 'T', SOM = x'" + wav.toHex().toStdString() +
           "' WHERE CODIGO = " + evento);
  const auto alarme = [&](int prioridade = 0, const std::string& codigoEvento = {}) {
    ServidorDataBase_Intf::ListaAlarmesNovos lista;
    auto& a = lista.Add();
    a.CodigoVeiculo = l.Codigo;
    a.CodigoAVL = l.CodigoAVL;
    auto& n = a.GetListaDeAlarmesNovos().Add();
    n.CodigoVeiculo = l.Codigo;
    n.CodigoAlarmeEvento = std::stoi(codigoEvento.empty() ? evento : codigoEvento);
    n.Descricao = "Alarme <b>de teste</b>";
    n.Motorista = "Joao";
    n.Veiculo = "NVD0007";
    n.Alerta = n.Ringar = n.NotificarRastGeral = true;
    n.Prioridade = prioridade;
    geral->AtualizacaoAlarmes(lista);
  };
  const auto alerta = [] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* j = qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w); j && j->isVisible()) return j;
    return static_cast<cliente::alarmes::TfrmAlertaAlarme*>(nullptr);
  };
  alarme();
  ASSERT_EQ(tocados.size(), 1u);
  EXPECT_EQ(tocados[0], pcm);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return alerta() != nullptr; }));
  EXPECT_EQ(alerta()->windowTitle(), "NVD0007");
  EXPECT_EQ(alerta()->Texto()->text(), "Alarme <b> / Joao\nde teste</b>");
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    alerta()->grab().save(destino + "/alerta_alarme.png");
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return alerta() == nullptr; }));

  // The event's sound is read once while the screen is open: changed in the database, the same
  // sound plays.
  Executar("UPDATE ALARMES_EVENTOS SET SOM = NULL WHERE CODIGO = " + evento);
  alarme();
  ASSERT_EQ(tocados.size(), 2u);
  EXPECT_EQ(tocados[1], pcm);

  // A path from the database that is no WAV file plays the built-in sound.
  Executar("UPDATE ALARMES_EVENTOS SET SOM = NULL, SOM_NO_BD = 'F', SOM_CAMINHO = '../x.exe' WHERE CODIGO = " + outro);
  alarme(0, outro);
  ASSERT_EQ(tocados.size(), 3u);
  EXPECT_EQ(tocados[2], cliente::som::LerWav(cliente::som::SomAlarme())->Pcm);

  // No sound of the event: the operation's of the alarm's priority, stored in the database; a
  // priority without one plays the built-in sound.
  ASSERT_NE(l.CodigoOperacao, 0);
  const std::string operacao = std::to_string(l.CodigoOperacao);
  const std::string somOperacao = Texto("SELECT COALESCE(SOM_NO_BD, '') FROM OPERACOES WHERE CODIGO = " + operacao);
  QByteArray wavAlto = wav;
  wavAlto.replace(wavAlto.size() - 4, 4, QByteArray("\x50\x60\x70\x80", 4));
  Executar("UPDATE OPERACOES SET SOM_NO_BD = 'T', SOM_ALARME_ALTO = x'" + wavAlto.toHex().toStdString() +
           "' WHERE CODIGO = " + operacao);
  geral->RecarregarOperacoes();
  alarme(30, outro);
  alarme(40, outro);
  Executar("UPDATE OPERACOES SET SOM_ALARME_ALTO = NULL, SOM_NO_BD = " +
           (somOperacao.empty() ? std::string("NULL") : "'" + somOperacao + "'") + " WHERE CODIGO = " + operacao);
  ASSERT_EQ(tocados.size(), 5u);
  EXPECT_EQ(tocados[3], QByteArray("\x50\x60\x70\x80", 4));
  EXPECT_EQ(tocados[4], cliente::som::LerWav(cliente::som::SomAlarme())->Pcm);

  // With the option off: no alert, no sound. The alerts of the rounds above are placed and go on
  // the event loop's turns (reading the operations again waits for the server with it turning):
  // once they went, the round leaves no alert window behind, placed or waiting to be.
  EXPECT_TRUE(
      teste_cliente::Aguardar([&] { return geral->findChildren<cliente::alarmes::TfrmAlertaAlarme*>().empty(); }));
  dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
  alarme();
  EXPECT_EQ(tocados.size(), 5u);
  EXPECT_EQ(alerta(), nullptr);
  EXPECT_TRUE(geral->findChildren<cliente::alarmes::TfrmAlertaAlarme*>().empty());

  for (const auto& [e, como] : {std::pair{evento, antes}, std::pair{outro, antesOutro}}) {
    const auto barra = como.find('|');
    Executar("UPDATE ALARMES_EVENTOS SET SOM = NULL, SOM_NO_BD = " +
             (como.substr(0, barra).empty() ? std::string("NULL") : "'" + como.substr(0, barra) + "'") +
             ", SOM_CAMINHO = " +
             (como.substr(barra + 1).empty() ? std::string("NULL") : "'" + como.substr(barra + 1) + "'") +
             " WHERE CODIGO = " + e);
  }
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 15s;
}

TEST_F(TelaRastreamentoGeral, SomSoComAJanelaDeAlerta) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  std::vector<QByteArray> tocados;
  geral->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  const auto l = ComMarcador();
  struct Caso {
    const char* nome;
    bool alerta;
    int setorCumprimento;
    bool toca;  // the alert window and the sound, together
  };
  const Caso casos[] = {
      {"an alarm that raises no window rings no sound", false, 0, false},
      {"a sector-compliance alarm: neither window nor sound here", true, 7, false},
      {"an alarm with its window rings", true, 0, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tocados.clear();
    ServidorDataBase_Intf::ListaAlarmesNovos lista;
    auto& a = lista.Add();
    a.CodigoVeiculo = l.Codigo;
    a.CodigoAVL = l.CodigoAVL;
    auto& n = a.GetListaDeAlarmesNovos().Add();
    n.CodigoVeiculo = l.Codigo;
    n.CodigoAVL = l.CodigoAVL;
    n.Descricao = "Alarme";
    n.Veiculo = "NVD0007";
    n.Prioridade = 40;
    n.Ringar = n.NotificarRastGeral = true;
    n.Alerta = c.alerta;
    n.CodigoSetorCumprimento = c.setorCumprimento;
    const auto antes = geral->findChildren<cliente::alarmes::TfrmAlertaAlarme*>().size();
    geral->AtualizacaoAlarmes(lista);
    EXPECT_EQ(tocados.size(), c.toca ? 1u : 0u);
    EXPECT_EQ(geral->findChildren<cliente::alarmes::TfrmAlertaAlarme*>().size(), antes + (c.toca ? 1 : 0));
  }
}

TEST_F(TelaRastreamentoGeral, DadosDeOperacaoAlteradosRefazemOFiltro) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  const auto l = ComMarcador();
  const int operacao = l.CodigoOperacao;
  ASSERT_NE(operacao, 0);
  const auto textoDe = [&](int codigo) {
    for (int i = 1; i < itens->rowCount(); ++i)
      if (itens->item(i)->data().toInt() == codigo) return itens->item(i)->text();
    return QString();
  };
  const std::string nome = Texto("SELECT DESCRICAO FROM OPERACOES WHERE CODIGO = " + std::to_string(operacao));
  ASSERT_EQ(textoDe(operacao).toStdString(), nome);
  auto sessao = ponte->Dm().ServidorRemoto()->Sessoes().Procurar(dm->CanalTCP_DB().ClientId(), false);
  ASSERT_TRUE(sessao);
  // The filter narrowed to the operation: after the change the list has every entry ticked, and
  // the grid keeps what "Filtrar" left.
  for (int i = 1; i < itens->rowCount(); ++i)
    itens->item(i)->setCheckState(itens->item(i)->data().toInt() == operacao ? Qt::Checked : Qt::Unchecked);
  geral->btnFiltrar->click();
  const int linhasFiltradas = static_cast<int>(std::count_if(
      geral->Linhas().begin(), geral->Linhas().end(), [&](const auto& v) { return v.CodigoOperacao == operacao; }));
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return geral->grbVeiculos->title() == QStringLiteral("Visualizando %1 Veículos").arg(linhasFiltradas); }));
  ASSERT_EQ(geral->grdVeiculos->rowCount(), linhasFiltradas);

  // The server's operations read the rename once their loader took it; the push goes to this
  // session as the server's event writer sends it, again until the list shows the new name.
  const auto renomear = [&](const std::string& para) {
    Executar("UPDATE OPERACOES SET DESCRICAO = '" + para + "' WHERE CODIGO = " + std::to_string(operacao));
    ponte->Dm().AlterouOperacao(operacao);
    return teste::Esperar(
        [&] {
          ServidorDataBase_Intf::TEventosRastreamento_Writer w(ponte->Dm().ServidorRemoto()->Eventos());
          w.SessionList = {sessao->Id()};
          w.AoAlterarDadosOperacao("");
          return teste_cliente::Aguardar([&] { return textoDe(operacao).toStdString() == para; }, 5s);
        },
        60s);
  };
  const bool renomeada = renomear("COLETA RENOMEADA");
  EXPECT_TRUE(renomeada) << textoDe(operacao).toStdString();
  if (renomeada) {
    EXPECT_EQ(itens->item(0)->text(), "TODOS");
    for (int i = 0; i < itens->rowCount(); ++i)
      EXPECT_EQ(itens->item(i)->checkState(), Qt::Checked) << itens->item(i)->text().toStdString();
    EXPECT_EQ(geral->grdVeiculos->rowCount(), linhasFiltradas);
    EXPECT_EQ(Celula(l.Codigo, "Operação"), "COLETA RENOMEADA");
    // The list's entries: the operations that have vehicles on the screen, each once.
    std::set<int> naLista, comVeiculos;
    for (int i = 1; i < itens->rowCount(); ++i) EXPECT_TRUE(naLista.insert(itens->item(i)->data().toInt()).second);
    for (const auto& v : geral->Linhas()) comVeiculos.insert(v.CodigoOperacao);
    comVeiculos.erase(0);
    EXPECT_EQ(naLista, comVeiculos);
  }
  EXPECT_TRUE(renomear(nome)) << textoDe(operacao).toStdString();
}

// The refresh message every screen takes (kEventoAtualizarTela): the fleet screen reads its
// operations again, rebuilds the filter's list with the new names and keeps its grid enabled.
TEST_F(TelaRastreamentoGeral, AtualizarTelaLeAsOperacoesDeNovo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  const int operacao = ComMarcador().CodigoOperacao;
  ASSERT_NE(operacao, 0);
  const auto textoDe = [&](int codigo) {
    for (int i = 1; i < itens->rowCount(); ++i)
      if (itens->item(i)->data().toInt() == codigo) return itens->item(i)->text().toStdString();
    return std::string();
  };
  const std::string nome = Texto("SELECT DESCRICAO FROM OPERACOES WHERE CODIGO = " + std::to_string(operacao));
  ASSERT_EQ(textoDe(operacao), nome);
  const auto renomear = [&](const std::string& para) {
    Executar("UPDATE OPERACOES SET DESCRICAO = '" + para + "' WHERE CODIGO = " + std::to_string(operacao));
    ponte->Dm().AlterouOperacao(operacao);
    // The server's list takes the rename once its loader ran: the message again until it shows.
    return teste::Esperar(
        [&] {
          QEvent atualizar(cliente::kEventoAtualizarTela);
          QCoreApplication::sendEvent(geral.get(), &atualizar);
          return textoDe(operacao) == para;
        },
        60s);
  };
  const bool renomeada = renomear("COLETA ATUALIZADA");
  EXPECT_TRUE(renomeada) << textoDe(operacao);
  EXPECT_TRUE(geral->grdVeiculos->isEnabled());
  EXPECT_EQ(itens->item(0)->text(), "TODOS");
  EXPECT_TRUE(renomear(nome)) << textoDe(operacao);
}

// The demonstration has vehicles in two operations, so the table holds two rows of each: with
// every operation chosen the grid lists each vehicle once, and its caption counts the fleet.
TEST_F(TelaRastreamentoGeral, TodasAsOperacoesCadaVeiculoUmaVez) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  for (int i = 0; i < itens->rowCount(); ++i) itens->item(i)->setCheckState(Qt::Checked);
  std::set<int> veiculos;
  for (const auto& l : geral->Linhas()) veiculos.insert(l.Codigo);
  ASSERT_LT(veiculos.size(), geral->Linhas().size()) << "no vehicle in two operations";
  geral->btnFiltrar->click();
  const int frota = static_cast<int>(veiculos.size());
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    return geral->grbVeiculos->title() == QStringLiteral("Visualizando %1 Veículos").arg(frota);
  })) << geral->grbVeiculos->title().toStdString();
  EXPECT_EQ(geral->grdVeiculos->rowCount(), frota);
}

// A user whose control groups hold no vehicle: the filter's list has no entry besides "TODOS",
// which stands ticked (every listed entry is ticked).
TEST_F(TelaRastreamentoGeral, ListaSemEntradasComTodosMarcado) {
  const std::string usuario = Texto("SELECT CODIGO FROM USUARIOS WHERE NOME = 'OPERADOR' AND CODIGOEMPRESA = 1");
  ASSERT_FALSE(usuario.empty());
  // The user's groups set aside for the test and given back however it ends.
  const auto trocar = [this, usuario](const std::string& de, const std::string& para) {
    Executar("UPDATE USUARIOS_GRUPOSCONTROLE SET CODIGOUSUARIO = " + para + " WHERE CODIGOUSUARIO = " + de);
  };
  trocar(usuario, "-" + usuario);
  struct TAoSair {
    std::function<void()> f;
    ~TAoSair() { f(); }
  } devolver{[&] { trocar("-" + usuario, usuario); }};
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  teste_cliente::TRespondedor caixas;
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  EXPECT_TRUE(geral->Linhas().empty());
  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  ASSERT_EQ(itens->rowCount(), 1);
  EXPECT_EQ(itens->item(0)->text(), "TODOS");
  EXPECT_EQ(itens->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(geral->TodosMarcados);
  geral.reset();
}

TEST_F(TelaRastreamentoGeral, FiltroPorOperacaoGuardadoELidoComoInteiros) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  ASSERT_GE(itens->rowCount(), 2);
  EXPECT_EQ(itens->item(0)->text(), "TODOS");
  const auto visiveis = [&] {
    auto f = geral->Pagina()->Chamar("veiculosVisiveis", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }));
    return f.result().toInt();
  };
  const auto esperados = [&](const std::set<int>& operacoes) {
    int linhas = 0;
    std::set<int> marcadores;
    for (const auto& l : geral->Linhas())
      if (operacoes.count(l.CodigoOperacao)) {
        ++linhas;
        if (l.Latitude != 0 && l.Longitude != 0) marcadores.insert(l.Codigo);
      }
    return std::pair{linhas, static_cast<int>(marcadores.size())};
  };
  // Operation 2 alone, then "Filtrar": the grid and the markers of operation 2 only, the choice kept.
  bool tem2 = false;
  for (int i = 1; i < itens->rowCount(); ++i) {
    const bool dois = itens->item(i)->data().toInt() == 2;
    tem2 |= dois;
    itens->item(i)->setCheckState(dois ? Qt::Checked : Qt::Unchecked);
  }
  ASSERT_TRUE(tem2);
  geral->btnFiltrar->click();
  const auto [linhas2, marcadores2] = esperados({2});
  ASSERT_GT(linhas2, 0);
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return geral->grbVeiculos->title() == QStringLiteral("Visualizando %1 Veículos").arg(linhas2); }));
  EXPECT_EQ(geral->grdVeiculos->rowCount(), linhas2);
  EXPECT_EQ(visiveis(), marcadores2);
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    EXPECT_EQ(dat.LerTexto("RastreamentoOperacao", "1", ""), "2");
  }
  geral.reset();

  // A stored choice another hand wrote: only its integers filter.
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("RastreamentoOperacao", "1", "1,abc,3)");
    dat.Salvar();
  }
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  std::set<int> presentes;
  for (const auto& l : geral->Linhas()) presentes.insert(l.CodigoOperacao);
  std::set<int> marcadas, esperadas;
  for (int c : {1, 3})
    if (presentes.count(c)) esperadas.insert(c);
  for (int i = 1; i < itens->rowCount(); ++i)
    if (itens->item(i)->checkState() == Qt::Checked) marcadas.insert(itens->item(i)->data().toInt());
  EXPECT_EQ(marcadas, esperadas);
  // Nothing of the list in the fleet: no filter, every row.
  const int linhas13 = esperadas.empty() ? static_cast<int>(geral->Linhas().size()) : esperados(esperadas).first;
  EXPECT_EQ(geral->grdVeiculos->rowCount(), linhas13);
}

// A vehicle of another operation than the filtered one that had no position yet: its first
// position gives it a marker, hidden like the other filtered-out ones.
TEST_F(TelaRastreamentoGeral, PrimeiraPosicaoForaDoFiltroFicaEscondida) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  std::set<int> daOperacao2;
  for (const auto& l : geral->Linhas())
    if (l.CodigoOperacao == 2) daOperacao2.insert(l.Codigo);
  ASSERT_FALSE(daOperacao2.empty());
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* fora = nullptr;
  for (const auto& l : geral->Linhas())
    if (!daOperacao2.count(l.Codigo) && l.Latitude != 0 && l.Longitude != 0 && l.CodigoOperacao != 0) fora = &l;
  ASSERT_NE(fora, nullptr);
  const int veiculo = fora->Codigo, unidade = fora->CodigoAVL;
  // The vehicle without a position while the screen reads the fleet; the test puts it back.
  const std::string vinculo = Texto(fmt::format(
      "SELECT CODIGO FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = {} AND CODIGODISPOSITIVO = {} AND REMOVIDO = 'F'",
      veiculo, unidade));
  ASSERT_FALSE(vinculo.empty());
  const std::string ultimo =
      Texto("SELECT CODIGOULTIMOPERIODICO FROM VEICULOSDISPOSITIVOS_PERIODICO WHERE CODIGO = " + vinculo);
  ASSERT_FALSE(ultimo.empty());
  struct Restaurar {
    std::function<void()> f;
    ~Restaurar() { f(); }
  } restaurar{[&] {
    Executar("UPDATE VEICULOSDISPOSITIVOS_PERIODICO SET CODIGOULTIMOPERIODICO = " + ultimo +
             " WHERE CODIGO = " + vinculo);
  }};
  Executar("UPDATE VEICULOSDISPOSITIVOS_PERIODICO SET CODIGOULTIMOPERIODICO = NULL WHERE CODIGO = " + vinculo);
  geral.reset();
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva() && geral->Marcadores() > 0; }, 60s));
  ASSERT_EQ(geral->Linha(veiculo, unidade)->Latitude, 0);
  EXPECT_TRUE(Dados(veiculo).isEmpty());

  auto* itens = qobject_cast<QStandardItemModel*>(geral->cmbOperacoes->model());
  ASSERT_NE(itens, nullptr);
  for (int i = 1; i < itens->rowCount(); ++i)
    itens->item(i)->setCheckState(itens->item(i)->data().toInt() == 2 ? Qt::Checked : Qt::Unchecked);
  itens->item(0)->setCheckState(Qt::Unchecked);
  geral->btnFiltrar->click();
  int linhas2 = 0;
  for (const auto& l : geral->Linhas()) linhas2 += l.CodigoOperacao == 2;
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return geral->grbVeiculos->title() == QStringLiteral("Visualizando %1 Veículos").arg(linhas2); }));

  Posicao(veiculo, unidade, -23.5, -46.6, plataforma::Agora());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Dados(veiculo)["lat"].toDouble() == -23.5; }));
  EXPECT_FALSE(Dados(veiculo)["visivel"].toBool());
}

TEST_F(TelaRastreamentoGeral, UmPendenteNaCorDoNivelAlto) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  // The company's high-level colour as a number ("$00BBGGRR"): orange.
  std::string sensores[3][3];
  for (int n = 0; n < 3; ++n)
    sensores[n][0] = dm->SensorColuna(n + 1), sensores[n][1] = dm->SensorAtivo(n + 1),
    sensores[n][2] = dm->SensorInativo(n + 1);
  dm->DefinirValoresEmpresa("$000080FF", "", "", dm->UsuarioLogado()->ChaveGoogle, dm->PaisEmpresa(), sensores);
  const auto l = ComMarcador();
  const std::string codigo = InserirAlarme(l.Codigo, l.CodigoAVL, "P");
  const auto fundo = [&] {
    const int r = geral->LinhaGrade(l.Codigo);
    for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
      if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == "Alarmes")
        return geral->grdVeiculos->item(r, c)->background().color();
    return QColor();
  };
  const auto rodada = [&](const char* prioridade) {
    ServidorDataBase_Intf::ListaAlarmesNovos lista;
    auto& a = lista.Add();
    a.CodigoVeiculo = l.Codigo;
    a.CodigoAVL = l.CodigoAVL;
    a.Prioridade = prioridade;
    geral->AtualizacaoAlarmes(lista);
  };
  struct Caso {
    const char* prioridade;
    QColor cor;
  };
  // A priority that is no number keeps the one before.
  const Caso casos[] = {{"30", QColor(255, 128, 0)}, {"x)", QColor(255, 128, 0)}, {"10", QColor(0, 255, 255)}};
  for (const Caso& c : casos) {
    rodada(c.prioridade);
    EXPECT_EQ(Celula(l.Codigo, "Alarmes"), QStringLiteral("1 Pendente")) << c.prioridade;
    EXPECT_EQ(fundo(), c.cor) << c.prioridade;
  }
  // Without alarms: "Normal" on white.
  Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO = " + codigo);
  alarmes.clear();
  rodada("30");
  EXPECT_EQ(Celula(l.Codigo, "Alarmes"), QStringLiteral("Normal"));
  EXPECT_EQ(fundo(), QColor(Qt::white));
}

TEST_F(TelaRastreamentoGeral, LogradouroNoBalaoEscapadoEGuardado) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  const std::string rua = "Rua <img src=x onerror=alert(1)>";
  Gateway().Responder("e:" + rua + ",n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const size_t pedidos = Gateway().Payloads().size();
  // Marked: the balloon waits for its street, then shows it as text.
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_TRUE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  const QString esperado = "Logradouro: <b>PR -> Curitiba -> Rua &lt;img src=x onerror=alert(1)&gt;</b>";
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Dados(l.Codigo)["balao"].toString().contains(esperado); }));
  EXPECT_EQ(Gateway().Payloads().size(), pedidos + 1);
  EXPECT_FALSE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  // Marked again at the same position time: the cached street, no new request.
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_TRUE(Dados(l.Codigo)["balao"].toString().contains(esperado));
  EXPECT_EQ(Gateway().Payloads().size(), pedidos + 1);
  // A newer position asks again.
  Posicao(l.Codigo, l.CodigoAVL, -25.43, -49.27, l.DataHora + 1.0 / 24);
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_TRUE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Gateway().Payloads().size() == pedidos + 2; }));
  EXPECT_EQ(Gateway().Payloads().back(), "-25.43,-49.27");
}

// A gateway that finds no street (or none that answers: the server then answers an empty address)
// ends the balloon's wait with saying so, and the next marking asks again.
TEST_F(TelaRastreamentoGeral, LogradouroNaoEncontradoEncerraAEspera) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  Gateway().Responder("");
  const size_t pedidos = Gateway().Payloads().size();
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_TRUE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return Dados(l.Codigo)["balao"].toString().contains("Logradouro: <b>Endereço não localizado</b>"); }));
  EXPECT_FALSE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  Gateway().Responder("e:Rua C,n:1,c:,ci:Curitiba,es:PR,b:Centro");
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return Dados(l.Codigo)["balao"].toString().contains("Logradouro: <b>PR -> Curitiba -> Rua C</b>"); }));
  EXPECT_EQ(Gateway().Payloads().size(), pedidos + 2);
}

TEST_F(TelaRastreamentoGeral, LogradouroSoAPedidoSemGeocodeAutomatico) {
  const std::string antes = Texto("SELECT COALESCE(GEOCODE_AUTOMATICO, '') FROM EMPRESAS WHERE CODIGO = 1");
  Executar("UPDATE EMPRESAS SET GEOCODE_AUTOMATICO = 'F' WHERE CODIGO = 1");
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  Executar("UPDATE EMPRESAS SET GEOCODE_AUTOMATICO = " + (antes.empty() ? std::string("NULL") : "'" + antes + "'") +
           " WHERE CODIGO = 1");
  EXPECT_FALSE(geral->GeocodeAutomatico);
  Gateway().Responder("e:Rua B,n:1,c:,ci:Curitiba,es:PR,b:Centro");
  const size_t pedidos = Gateway().Payloads().size();
  const auto l = ComMarcador();
  // Marking asks nothing.
  geral->MarcarVeiculo(l.Codigo);
  EXPECT_FALSE(Dados(l.Codigo)["balao"].toString().contains("Aguarde..."));
  EXPECT_EQ(Gateway().Payloads().size(), pedidos);
  // The grid's item asks it and writes it into the row.
  geral->mniLocalizarLogradouroClick();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return geral->Linha(l.Codigo)->Logradouro == "PR -> Curitiba -> Rua B"; }));
  EXPECT_EQ(Gateway().Payloads().size(), pedidos + 1);
  EXPECT_TRUE(Dados(l.Codigo)["balao"].toString().contains("Logradouro: <b>PR -> Curitiba -> Rua B</b>"));
  EXPECT_EQ(Celula(l.Codigo, "Logradouro"), "PR -> Curitiba -> Rua B");
}

TEST_F(TelaRastreamentoGeral, MarcacaoDaGradeEsperaAEscolhaParar) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  std::vector<int> comMarcador;
  for (int r = 0; r < geral->grdVeiculos->rowCount() && comMarcador.size() < 2; ++r)
    for (const auto& l : geral->Linhas())
      if (geral->LinhaGrade(l.Codigo) == r && l.Latitude != 0 && l.Longitude != 0 &&
          std::find(comMarcador.begin(), comMarcador.end(), l.Codigo) == comMarcador.end()) {
        comMarcador.push_back(l.Codigo);
        break;
      }
  ASSERT_EQ(comMarcador.size(), 2u);
  geral->grdVeiculos->setCurrentCell(-1, -1);
  const int antes = geral->MarcacoesFeitas();
  // The first row chosen is not marked while the choice has not rested for 0.6 s ...
  geral->grdVeiculos->setCurrentCell(geral->LinhaGrade(comMarcador[0]), 1);
  EXPECT_FALSE(teste_cliente::Aguardar([&] { return geral->MarcacoesFeitas() > antes; }, 300ms));
  // ... and a second choice before that marks only the second.
  geral->grdVeiculos->setCurrentCell(geral->LinhaGrade(comMarcador[1]), 1);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Dados(comMarcador[1])["marcado"].toBool(); }));
  EXPECT_EQ(geral->MarcacoesFeitas(), antes + 1);
  EXPECT_FALSE(Dados(comMarcador[0])["marcado"].toBool());
}

TEST_F(TelaRastreamentoGeral, MarcadorClicadoVenceAEscolhaPendenteDaGrade) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  std::vector<int> comMarcador;
  for (const auto& l : geral->Linhas())
    if (comMarcador.size() < 2 && geral->LinhaGrade(l.Codigo) >= 0 && l.Latitude != 0 && l.Longitude != 0)
      comMarcador.push_back(l.Codigo);
  ASSERT_EQ(comMarcador.size(), 2u);
  geral->grdVeiculos->setCurrentCell(-1, -1);
  const int antes = geral->MarcacoesFeitas();
  // A row chosen in the grid, then at once a click on another vehicle's marker: the click is the
  // last choice, so the row's marking waiting for the choice to rest is dropped (it would move the
  // map away and take the street request of the clicked vehicle's balloon).
  geral->grdVeiculos->setCurrentCell(geral->LinhaGrade(comMarcador[0]), 1);
  geral->MarcarVeiculo(comMarcador[1]);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Dados(comMarcador[1])["marcado"].toBool(); }));
  EXPECT_FALSE(teste_cliente::Aguardar([&] { return geral->MarcacoesFeitas() > antes + 1; }, 1500ms));
  EXPECT_FALSE(Dados(comMarcador[0])["marcado"].toBool());
  EXPECT_TRUE(Dados(comMarcador[1])["marcado"].toBool());
}

TEST_F(TelaRastreamentoGeral, RecargaDaPaginaDesenhaOsVeiculosDeNovo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const int marcadores = geral->Marcadores();
  geral->tmrRetryTimer();
  EXPECT_FALSE(geral->Pagina()->Pronta());
  const auto naPagina = [&] {
    auto f = geral->Pagina()->Chamar("contagem", "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return -1;
    return QJsonDocument::fromJson(f.result().toUtf8()).object()["veiculos"].toObject()["marcadores"].toInt();
  };
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return geral->Pagina()->Pronta() && naPagina() == marcadores; }, 60s));
  EXPECT_FALSE(geral->tmrRetry->isActive());
}

TEST_F(TelaRastreamentoGeral, LocalizarVeiculoPelaPlaca) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  teste_cliente::TRespondedor caixas;
  std::string placa = "NVD0007";
  if (!std::any_of(geral->Linhas().begin(), geral->Linhas().end(), [&](const auto& l) { return l.Placa == placa; }))
    placa = geral->Linhas().back().Placa;
  // The finder answers as the user: the text typed, "Localizar", then closed.
  QString procurar;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* d = qobject_cast<cliente::setores::TfrmLocalizarVeiculos*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || d->property("respondida").toBool()) return;
    d->setProperty("respondida", true);
    EXPECT_EQ(d->Modo(), cliente::setores::TfrmLocalizarVeiculos::TModo::Frota);
    d->edtLocalizar->setText(procurar);
    d->btnLocalizar->click();
    d->btnFechar->click();
  });
  vigia.start();
  struct Caso {
    QString texto;
    bool acha;
  };
  const Caso casos[] = {{QString::fromStdString(placa), true}, {QStringLiteral("\"'<x>"), false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    procurar = c.texto;
    geral->grdVeiculos->setCurrentCell(0, 0);
    // Ctrl+F on the grid.
    QApplication::setActiveWindow(geral.get());
    geral->grdVeiculos->setFocus();
    QTest::keyClick(geral->grdVeiculos, Qt::Key_F, Qt::ControlModifier);
    if (c.acha) {
      const int r = geral->grdVeiculos->currentRow();
      ASSERT_GE(r, 0);
      EXPECT_EQ(geral->grdVeiculos->item(r, 1)->text().toStdString(), placa);
      EXPECT_TRUE(caixas.Textos().isEmpty());
    } else {
      EXPECT_EQ(geral->grdVeiculos->currentRow(), 0);
      EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral("Sem ocorrências para a pesquisa!")});
    }
  }
}

TEST_F(TelaRastreamentoGeral, ColunasEscolhidasGuardadasELidas) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto coluna = [&](const char* titulo) {
    for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
      if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == QString::fromUtf8(titulo)) return c;
    return -1;
  };
  const auto visivel = [&](const char* titulo) { return !geral->grdVeiculos->isColumnHidden(coluna(titulo)); };
  // The default layout: the street hidden while the company fetches it by itself.
  EXPECT_TRUE(visivel("Placa"));
  EXPECT_TRUE(visivel("Alarmes"));
  EXPECT_FALSE(visivel("Latitude"));
  EXPECT_FALSE(visivel("Logradouro"));
  // The chooser answers as the user: "PLACA" off, "LATITUDE" on, OK.
  QTimer vigia;
  vigia.setInterval(5);
  QStringList oferecidas;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* d = qobject_cast<cliente::TfrmColunasSelecaoRastreamento*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || d->property("respondida").toBool()) return;
    d->setProperty("respondida", true);
    for (int i = 0; i < d->clbColunas->count(); ++i) {
      auto* item = d->clbColunas->item(i);
      oferecidas << item->text();
      if (item->text() == "PLACA") item->setCheckState(Qt::Unchecked);
      if (item->text() == "LATITUDE") item->setCheckState(Qt::Checked);
    }
    d->btnOk->click();
  });
  vigia.start();
  geral->Selecionarcolunas1->trigger();
  EXPECT_FALSE(oferecidas.contains("ALARMES"));
  EXPECT_TRUE(oferecidas.contains("PLACA"));
  EXPECT_FALSE(visivel("Placa"));
  EXPECT_TRUE(visivel("Latitude"));
  const auto guardadas = [&] {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    return QString::fromStdString(dat.LerTexto("Colunas", "RastreamentoGeralVeiculos", ""));
  };
  const QStringList lista = guardadas().split(' ');
  EXPECT_EQ(lista.mid(0, 2), (QStringList{"LinhaAtual", "ALARMES"}));
  EXPECT_TRUE(lista.contains("LATITUDE"));
  EXPECT_FALSE(lista.contains("PLACA"));
  // The street stays in the layout though hidden now.
  EXPECT_TRUE(lista.contains("LOGRADOURO"));
  geral.reset();

  // Read back at the next opening; a width that is no number takes the field's default.
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Colunas", "RastreamentoGeralVeiculos", "LinhaAtual ALARMES LATITUDE DESCRICAO");
    dat.GravarTexto("Colunas", "RastreamentoGeralVeiculosTamanhoColuna", "20 80 133 abc");
    dat.Salvar();
  }
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  EXPECT_FALSE(visivel("Placa"));
  EXPECT_TRUE(visivel("Latitude"));
  EXPECT_EQ(geral->grdVeiculos->columnWidth(coluna("Latitude")), 133);
  EXPECT_EQ(geral->grdVeiculos->columnWidth(coluna("Veiculo")), 200);
  EXPECT_EQ(geral->grdVeiculos->horizontalHeader()->visualIndex(coluna("Latitude")), 2);
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarBooleano("Colunas", "Recriado", false);
    dat.Salvar();
  }
}

TEST_F(TelaRastreamentoGeral, StatusDeConexaoIgnicaoESensores) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  const auto titulo = [&](int n) {
    const std::string nome = dm->SensorColuna(n);
    return nome.empty() ? fmt::format("Sensor {}", n) : nome;
  };
  ASSERT_NE(dm->SensorAtivo(1), dm->SensorInativo(1));
  struct Caso {
    const char *conectado, *ignicao, *s1, *s2;
    const char *textoConectado, *textoIgnicao;
    std::string sensor1, sensor2;
  };
  const Caso casos[] = {
      {"T", "L", "L", "D", "Conectado", "Ligada", dm->SensorAtivo(1), dm->SensorInativo(2)},
      // "A" in the first sensor leaves the sensors as they were.
      {"T", "D", "A", "L", "Conectado", "Desligada", dm->SensorAtivo(1), dm->SensorInativo(2)},
      {"F", "L", "L", "L", "Desconectado", "Desconhecido", "Desconhecido", "Desconhecido"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.conectado) + c.ignicao + c.s1 + c.s2);
    ServidorDataBase_Intf::ListaStatusVeiculo lista;
    auto& st = lista.Add();
    st.CodigoVeiculo = l.Codigo;
    st.CodigoAVL = l.CodigoAVL;
    st.Conectado = c.conectado;
    st.Ignicao = c.ignicao;
    st.StatusSensor1 = c.s1;
    st.StatusSensor2 = c.s2;
    st.StatusSensor3 = c.s2;
    geral->AdicionarStatus(lista);
    EXPECT_EQ(Celula(l.Codigo, "AVL"), QString::fromUtf8(c.textoConectado));
    EXPECT_EQ(Celula(l.Codigo, "Ignição"), QString::fromUtf8(c.textoIgnicao));
    EXPECT_EQ(Celula(l.Codigo, titulo(1).c_str()).toStdString(), c.sensor1);
    EXPECT_EQ(Celula(l.Codigo, titulo(2).c_str()).toStdString(), c.sensor2);
  }
}

// A vehicle of two operations has one grid row, its first table row's: news for its other
// operation's row do not write over it.
TEST_F(TelaRastreamentoGeral, VeiculoDeDuasOperacoesEscritoSoPelaLinhaQueAGradeMostra) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo *primeira = nullptr, *segunda = nullptr;
  for (const auto& a : geral->Linhas()) {
    for (const auto& b : geral->Linhas())
      if (&b > &a && b.Codigo == a.Codigo && b.CodigoOperacao != a.CodigoOperacao) {
        primeira = &a;
        segunda = &b;
        break;
      }
    if (primeira) break;
  }
  ASSERT_TRUE(primeira) << "the demonstration has no vehicle in two operations";
  ASSERT_GE(geral->LinhaGrade(*primeira), 0);
  EXPECT_LT(geral->LinhaGrade(*segunda), 0);
  const int codigo = primeira->Codigo, operacao = primeira->CodigoOperacao, outra = segunda->CodigoOperacao;
  geral->AtualizarAlarmesVeiculo(codigo, operacao, 0, 0);
  geral->AtualizarAlarmesVeiculo(codigo, outra, 7, 0);
  EXPECT_EQ(Celula(codigo, "Alarmes"), "Normal");
  geral->AtualizarAlarmesVeiculo(codigo, operacao, 2, 0);
  EXPECT_EQ(Celula(codigo, "Alarmes"), "2 Pendentes");
}

TEST_F(TelaRastreamentoGeral, IdadeDaPosicaoNasCoresDaOperacao) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  // A vehicle shown in the grid whose last position is older than the first case's (the day laid
  // in the small hours has the running trucks' positions ahead of the clock, and a position older
  // than the vehicle's own is not taken).
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* achada = nullptr;
  for (const auto& c : geral->Linhas())
    if (c.Latitude != 0 && c.DataHora != 0 && c.DataHora < plataforma::Agora() - 40.0 / (24 * 60) &&
        geral->LinhaGrade(c) >= 0) {
      achada = &c;
      break;
    }
  ASSERT_TRUE(achada);
  const auto l = *achada;
  // The vehicle's operation: from 10 minutes on blue, from 30 on red; the operation gives its
  // limits in seconds, as its editor stores "00:10" and "00:30".
  ASSERT_TRUE(geral->Operacoes);
  bool achou = false;
  for (int i = 0; i < geral->Operacoes->GetCount(); ++i)
    if (auto* o = geral->Operacoes->GetItems(i); o->Codigo == l.CodigoOperacao) {
      o->Tempo_Min_AlarmePeriodico = 600;
      o->Tempo_Max_AlarmePeriodico = 1800;
      o->Cor_Min_AlarmePeriodico = "clBlue";
      o->Cor_Max_AlarmePeriodico = "clRed";
      achou = true;
    }
  ASSERT_TRUE(achou);
  const auto fundo = [&] {
    const int r = geral->LinhaGrade(l.Codigo);
    for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
      if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == "Data Hora")
        return geral->grdVeiculos->item(r, c)->background().color();
    return QColor();
  };
  struct Caso {
    double minutos;
    QColor cor;
  };
  // Newer each time, so every position is taken.
  const Caso casos[] = {{31, Qt::red}, {30.2, Qt::red}, {29.5, Qt::blue}, {10.2, Qt::blue}, {9.5, Qt::white}};
  for (const Caso& c : casos) {
    Posicao(l.Codigo, l.CodigoAVL, -25.4, -49.2, plataforma::Agora() - c.minutos / (24 * 60));
    EXPECT_EQ(fundo(), c.cor) << c.minutos;
  }
}

TEST_F(TelaRastreamentoGeral, AtivacaoMostraSoOsMarcadoresDaVista) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto a = ComMarcador();
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* b = nullptr;
  for (const auto& l : geral->Linhas())
    if (l.Codigo != a.Codigo && l.Latitude != 0 && l.Longitude != 0 && l.DataHora != 0) b = &l;
  ASSERT_NE(b, nullptr);
  const int codigoB = b->Codigo, unidadeB = b->CodigoAVL;
  double horaB = b->DataHora, horaA = a.DataHora;
  const double latA = a.Latitude / 1e6, lngA = a.Longitude / 1e6;
  const auto perto = [](double x, double y) { return std::abs(x - y) < 1e-6; };
  // B far from A; the map over A at a street's zoom.
  Posicao(codigoB, unidadeB, -10, -40, horaB += 1.0 / 24);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return perto(Dados(codigoB)["lat"].toDouble(), -10); }));
  geral->Pagina()->Chamar("setCenter", QString("[%1, %2]").arg(latA, 0, 'f', 6).arg(lngA, 0, 'f', 6));
  geral->Pagina()->Chamar("setZoom", "[15]");
  const auto naVista = [&](double lat, double lng) {
    const QStringList l = geral->Pagina()->Estado().Limites.split(';');
    return l.size() == 4 && lat <= l[0].toDouble() && lng <= l[1].toDouble() && lat >= l[2].toDouble() &&
           lng >= l[3].toDouble();
  };
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return naVista(latA, lngA) && !naVista(-10, -40); }));

  // Another window in front: a position waits, neither its marker nor its row moves.
  QWidget outra;
  const auto frente = [&](QWidget& w) {
    w.show();
    w.activateWindow();
    return teste_cliente::Aguardar([&] { return QApplication::activeWindow() == &w; });
  };
  ASSERT_TRUE(frente(outra));
  Posicao(a.Codigo, a.CodigoAVL, latA + 0.001, lngA + 0.001, horaA += 1.0 / 24);
  EXPECT_TRUE(perto(Dados(a.Codigo)["lat"].toDouble(), latA));
  EXPECT_EQ(geral->Linha(a.Codigo, a.CodigoAVL)->DataHora, a.DataHora);
  // Back in front: the waiting position is drawn, the marker outside the view hidden.
  ASSERT_TRUE(frente(*geral));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !Dados(codigoB)["visivel"].toBool(); }));
  EXPECT_TRUE(Dados(a.Codigo)["visivel"].toBool());
  EXPECT_TRUE(perto(Dados(a.Codigo)["lat"].toDouble(), latA + 0.001));
  EXPECT_EQ(Celula(a.Codigo, "Latitude"), QString::number(latA + 0.001, 'f', 6));

  // B comes into the view while hidden: it follows its position and shows at the next activation.
  Posicao(codigoB, unidadeB, latA, lngA, horaB += 1.0 / 24);
  EXPECT_TRUE(perto(Dados(codigoB)["lat"].toDouble(), latA));
  EXPECT_FALSE(Dados(codigoB)["visivel"].toBool());
  ASSERT_TRUE(frente(outra));
  ASSERT_TRUE(frente(*geral));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Dados(codigoB)["visivel"].toBool(); }));
  EXPECT_TRUE(perto(Dados(codigoB)["lng"].toDouble(), lngA));
}

TEST_F(TelaRastreamentoGeral, AlertaDaPropriaTelaNaFrenteNaoSeguraAsPosicoes) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const auto l = ComMarcador();
  // The screen's own alert in front of it, as a new alarm brings it.
  auto* alerta = new cliente::alarmes::TfrmAlertaAlarme(geral.get(), *dm);
  alerta->AdicionarAlarmeGeral(geral.get(), l.Codigo, "Alarme", "Joao", "NVD");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return QApplication::activeWindow() == alerta; }));
  Posicao(l.Codigo, l.CodigoAVL, -23.5, -46.6, l.DataHora + 1.0 / 24);
  EXPECT_EQ(Dados(l.Codigo)["lat"].toDouble(), -23.5);
  EXPECT_EQ(Celula(l.Codigo, "Latitude"), "-23.500000");
}

TEST_F(TelaRastreamentoGeral, BalaoPedidoPelaPaginaLevaAGradeAoVeiculo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  // A marking the grid's first row asked has run.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !geral->tmrVeiculoAMarcar->isActive(); }));
  // The vehicle of a row other than the current one.
  const int atual = geral->grdVeiculos->currentRow();
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* alvo = nullptr;
  for (const auto& l : geral->Linhas())
    if (l.Latitude != 0 && l.Longitude != 0 && geral->LinhaGrade(l.Codigo) != atual) alvo = &l;
  ASSERT_NE(alvo, nullptr);
  const int codigo = alvo->Codigo;
  const int marcacoes = geral->MarcacoesFeitas();
  auto balao = geral->GetInfoVeiculo(codigo);
  ASSERT_TRUE(balao.isFinished());
  EXPECT_TRUE(balao.result().contains(QString::fromStdString(cliente::web::EscaparHTML(alvo->Placa))));
  EXPECT_EQ(geral->grdVeiculos->currentRow(), geral->LinhaGrade(codigo));
  // Marked at once, once: the grid's move asks no marking of its own.
  EXPECT_TRUE(Dados(codigo)["marcado"].toBool());
  EXPECT_FALSE(teste_cliente::Aguardar([&] { return geral->MarcacoesFeitas() > marcacoes + 1; }, 900ms));
  EXPECT_EQ(geral->MarcacoesFeitas(), marcacoes + 1);
}

TEST_F(TelaRastreamentoGeral, AlturaDaCaixaDeVeiculosGuardada) {
  struct Caso {
    std::optional<std::string> guardada;
    int altura;
  };
  // None or no number: 120; never below 20.
  const Caso casos[] = {{std::nullopt, 120}, {"150", 150}, {"abc", 120}, {"5", 20}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardada.value_or("(none)"));
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      if (c.guardada)
        dat.GravarTexto("Veiculos", "Height", *c.guardada);
      else
        dat.ApagarChave("Veiculos", "Height");
      dat.Salvar();
    }
    ASSERT_NO_FATAL_FAILURE(AbrirGeral());
    EXPECT_EQ(geral->grbVeiculos->height(), c.altura);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    EXPECT_EQ(dat.LerTexto("Veiculos", "Height", ""), std::to_string(c.altura));
    geral.reset();
  }
  // The divider dragged: the new height is kept once the drag rests.
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  const QList<int> tamanhos = geral->divisorVeiculos->sizes();
  ASSERT_EQ(tamanhos.size(), 2);
  geral->divisorVeiculos->setSizes({tamanhos[0] - 60, tamanhos[1] + 60});
  emit geral->divisorVeiculos->splitterMoved(tamanhos[0] - 60, 1);
  const std::string esperada = std::to_string(geral->grbVeiculos->height());
  EXPECT_NE(esperada, "20");
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    return dat.LerTexto("Veiculos", "Height", "") == esperada;
  }));
}

TEST_F(TelaRastreamentoGeral, ChatDesligadoAteSuaTelaExistir) {
  // OPERADOR's type holds the functionalities below "Rastreamento Geral" in the menu tree: the
  // chat's shows its button, its screen is not there, so the button is off; "Abrir Veículo" shows
  // its button and action.
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  EXPECT_EQ(geral->btnAdicionarChat->text(), "C H A T");
  EXPECT_TRUE(geral->btnAdicionarChat->isVisibleTo(geral.get()));
  EXPECT_FALSE(geral->btnAdicionarChat->isEnabled());
  EXPECT_TRUE(geral->btnDetalhes->isVisibleTo(geral.get()));
  EXPECT_TRUE(geral->actAbrirVeiculo->isVisible());
  geral.reset();
  // Without "Abrir Veículo" its button and action are hidden.
  const std::string abrir =
      "SELECT A.CODIGO FROM PERFIL A JOIN PERFIL Q ON Q.CODIGO = A.CODIGOPAI WHERE A.TIPOMENU = 'F' AND A.TAG = 2 "
      "AND Q.TIPOMENU = 'T' AND Q.TAG = 25";
  Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL IN (" + abrir + ")");
  // Given back at the end, whatever happens: the other tests' OPERADOR holds it.
  const std::shared_ptr<void> devolver(nullptr, [this, abrir](void*) {
    Executar(
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P WHERE "
        "P.CODIGO IN (" +
        abrir +
        ") AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = "
        "P.CODIGO)");
  });
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  EXPECT_TRUE(geral->btnAdicionarChat->isVisibleTo(geral.get()));
  EXPECT_FALSE(geral->btnDetalhes->isVisibleTo(geral.get()));
  EXPECT_FALSE(geral->actAbrirVeiculo->isVisible());
}

TEST_F(TelaRastreamentoGeral, SetoresDosPadroesDeAgendaEscolhidos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral());
  teste_cliente::TRespondedor caixas;
  // The chooser answers as the user: the patterns named are ticked, then OK (none: Cancel).
  std::vector<std::string> escolher;
  bool cancelar = false;
  int escolhas = 0;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* d = qobject_cast<cliente::setores::TfrmPadroesAgenda*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible() || d->property("respondida").toBool()) return;
    d->setProperty("respondida", true);
    ++escolhas;
    if (cancelar) return d->reject();
    auto& t = *geral->qryPadroesPeriodos;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      if (std::find(escolher.begin(), escolher.end(), t.ValorCampo("DESCRICAO").ComoTexto()) != escolher.end()) {
        t.Editar();
        t.DefinirValor("SELECIONADO", "T");
        t.Gravar();
      }
    d->accept();
  });
  vigia.start();
  const auto poligonos = [&](const char* agendas) {
    return std::stoi(Texto(std::string("SELECT COUNT(*) FROM OPERACOES_SETORES OS JOIN PERIODOS_VISITA P ON P.CODIGO = "
                                       "OS.CODIGOAGENDA AND P.CODIGOOPERACOES = OS.CODIGOOPERACAO JOIN SETORES S ON "
                                       "S.CODIGO = OS.CODIGOSETOR AND S.APAGADO = 'F' JOIN SETORES_AREAS A ON "
                                       "A.CODIGOSETOR = S.CODIGO WHERE P.DESCRICAO IN (") +
                           agendas +
                           ") AND (SELECT COUNT(*) FROM SETORES_AREAS_COORDENADAS C WHERE C.CODIGOAREA = "
                           "A.CODIGO) >= 3"));
  };
  struct Caso {
    std::vector<std::string> padroes;
    const char* agendas;
    bool cancelar;
  };
  const Caso casos[] = {
      {{"DIARIA"}, "'DIARIA'", false},
      {{"DIARIA", "SEGUNDA QUARTA SEXTA"}, "'DIARIA', 'SEGUNDA QUARTA SEXTA'", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.agendas);
    escolher = c.padroes;
    cancelar = c.cancelar;
    const int esperados = poligonos(c.agendas);
    ASSERT_GT(esperados, 0);
    geral->miVisualizarSetores->trigger();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return ContagemGeral("setores", "poligonos") == esperados; }))
        << ContagemGeral("setores", "poligonos") << " / " << esperados;
    // The patterns are unticked for the next choice.
    auto& t = *geral->qryPadroesPeriodos;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) EXPECT_EQ(t.ValorCampo("SELECIONADO").ComoTexto(), "F");
  }
  // A picture of the sectors over the fleet for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    // The browser paints on its own time: the picture is taken once it had a moment to.
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    geral->grab().save(destino + "/rastreamento_geral_setores.png");
  }
  EXPECT_TRUE(caixas.Textos().isEmpty());
  const int antes = ContagemGeral("setores", "poligonos");

  // Cancel: nothing changes; OK without a tick: the message, nothing drawn anew.
  cancelar = true;
  geral->miVisualizarSetores->trigger();
  EXPECT_EQ(ContagemGeral("setores", "poligonos"), antes);
  cancelar = false;
  escolher.clear();
  geral->miVisualizarSetores->trigger();
  EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral("Escolha pelo menos um padrão de agenda para visualizar.")});
  EXPECT_EQ(ContagemGeral("setores", "poligonos"), antes);
  EXPECT_EQ(escolhas, 4);

  // A filter removes them.
  geral->btnFiltrar->click();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return ContagemGeral("setores", "poligonos") == 0; }));
  EXPECT_EQ(geral->Setores.Count(), 0);
}

// The creation's waits for the operations and control groups end at their limit: a server that
// keeps the link and answers nothing is the client's connection error, and the screen closes.
class TelaRastreamentoGeralSemResposta : public TelaRastreamentoGeral {
protected:
  bool ClientePorRele() const override { return true; }
};

TEST_F(TelaRastreamentoGeralSemResposta, CriacaoSemRespostaFechaATela) {
  ASSERT_NO_FATAL_FAILURE(Entrar("", false));
  teste_cliente::TRespondedor caixas;
  rele->Mudo = true;
  cliente::TfrmRastreamentoGeralWeb::TempoLimiteServidor = 1000ms;
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  cliente::TfrmRastreamentoGeralWeb::TempoLimiteServidor.reset();
  rele->Mudo = false;
  EXPECT_TRUE(geral->Encerrado());
  EXPECT_EQ(caixas.Textos(),
            QStringList{QStringLiteral("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!")});
  EXPECT_EQ(dm->TelasRastreamento.Frota, nullptr);
  EXPECT_FALSE(dm->TelaRastreamentoGeralAberta);
  EXPECT_TRUE(geral->Linhas().empty());
}

}  // namespace
