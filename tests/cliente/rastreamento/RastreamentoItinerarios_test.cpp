// The itinerary screen on its page, offscreen, against the process's one PonteCliente (demo seed
// plus today's itineraries below, loopback) whose map gateway is a fake on 127.0.0.1: the active
// list and its title, the refresh paired by key, the details mode's orders, home, meeting point and
// planned route, an order without a position geocoded and written back, and the geocoder's failure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>

#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "cliente/rastreamento/unRastreamentoItinerarios.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_telas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoItinerarios;
using teste_rastreamento::Gateway;

// Today's itineraries of the fixture: 97201 on vehicle 7 and 97202 on vehicle 8 logged in, 97203
// never logged in; 97201's orders: not started, started, finished and one without a position.
constexpr int kItinerario7 = 97201, kItinerario8 = 97202, kSemLogin = 97203, kOrdemSemPosicao = 97204;

class TelaItinerarios : public teste_rastreamento::TelaComGateway {
protected:
  const char* Nome() const override { return "cli_itinerarios"; }
  void SetUp() override {
    TelaComGateway::SetUp();
    if (HasFatalFailure()) return;
    Gateway().Mudo = false;
    Preparar();
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    tela.reset();
    Nucleo::TearDown();
  }
  void Preparar() {
    Executar("DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO BETWEEN 97201 AND 97299");
    Executar("DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGO BETWEEN 97201 AND 97299");
    const auto itinerario = [&](int codigo, int veiculo, const char* matricula, bool login) {
      Executar(fmt::format(
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, DATAHORA_INICIO, DATAHORA_TERMINO, CODIGOVEICULO, "
          "CODIGOOPERACAO, APAGADO, MATRICULA, DATAHORA_LOGIN) VALUES ({}, 'ITINERARIO {}', CURRENT_DATE, "
          "DATEADD(7 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP)), DATEADD(17 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP)), "
          "{}, 1, 'F', '{}', {})",
          codigo, codigo, veiculo, matricula, login ? "DATEADD(6 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP))" : "NULL"));
    };
    itinerario(kItinerario7, 7, "M97201", true);
    itinerario(kItinerario8, 8, "M97202", true);
    itinerario(kSemLogin, 9, "M97203", false);
    Executar(
        "UPDATE OR INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO) VALUES (97201, "
        "'M97201', CURRENT_DATE, 'MT97301', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO) VALUES (97202, "
        "'M97202', CURRENT_DATE, 'D''AVILA', 'F') MATCHING (CODIGO)");
    // The collaborator's micro area: a sector of one square area.
    Executar(
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (97301, 1, "
        "'MACRO ITINERARIO TESTE', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
        "VALUES (97301, 97301, 20001, 'MICRO AREA TESTE', 'MT97301', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (97301, 97301, 'AREA') "
        "MATCHING (CODIGO)");
    const int32_t cantos[][2] = {
        {-23540000, -46620000}, {-23540000, -46650000}, {-23570000, -46650000}, {-23570000, -46620000}};
    for (int i = 0; i < 4; ++i)
      Executar(
          fmt::format("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) "
                      "VALUES ({}, 97301, {}, {}) MATCHING (CODIGO)",
                      97301 + i, cantos[i][0], cantos[i][1]));
    Executar(
        "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, RETRANCA, DATA_PROGRAMACAO, APAGADO, CODIGOEMPRESA) "
        "VALUES (97201, 'LOTE TESTE', CURRENT_DATE, 'F', 1) MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO TIPOS_SERVICO (CODIGO_TIPO_SERVICO, DESCRICAO) VALUES (97201, 'TROCA DE CONTEINER') "
        "MATCHING (CODIGO_TIPO_SERVICO)");
    // The orders: position, attendance start and finish (minutes after six).
    const struct {
      int Codigo;
      const char* Os;
      const char* Lat;
      const char* Lon;
      const char* Inicio;
      const char* Fim;
    } ordens[] = {{97201, "OS-1", "-23550000", "-46630000", "NULL", "NULL"},
                  {97202, "OS-2", "-23551000", "-46631000", "60", "NULL"},
                  {97203, "OS-3", "-23552000", "-46632000", "30", "50"},
                  {kOrdemSemPosicao, "OS-4", "NULL", "NULL", "NULL", "NULL"}};
    int posicao = 0;
    for (const auto& o : ordens) {
      Executar(fmt::format(
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, NUMERO, CIDADE, UF, "
          "ORDEMEXEC, LATITUDE, LONGITUDE, APAGADO, TIPO_SERVICO) VALUES ({}, 97201, '{}', 'RUA DAS FLORES', '10', "
          "'SÃO PAULO', 'SP', {}, {}, {}, 'F', 97201) MATCHING (CODIGO)",
          o.Codigo, o.Os, ++posicao, o.Lat, o.Lon));
      const auto hora = [](const char* m) {
        return std::string(m) == "NULL"
                   ? std::string("NULL")
                   : fmt::format("DATEADD({} MINUTE TO DATEADD(6 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP)))", m);
      };
      Executar(
          fmt::format("INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO, "
                      "DATAHORA_CHEGADA, DATAHORA_SAIDA, CODIGO_LOTE_OS) VALUES ({}, {}, {}, '{}', {}, {}, {})",
                      o.Codigo, kItinerario7, posicao, o.Os, hora(o.Inicio), hora(o.Fim), o.Codigo));
    }
    // The collaborator's home (a name holding markup) and the group's meeting point.
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, ENDERECO, "
        "NUMERO, LATITUDE, LONGITUDE, PONTO_PARADA, APAGADO) VALUES (97201, 1, '<script>x</script> SILVA', "
        "'M97201', 'RUA DA CASA', 5, -23560000, -46640000, 'F', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, ENDERECO, "
        "NUMERO, LATITUDE, LONGITUDE, PONTO_PARADA, APAGADO) VALUES (97202, 1, 'PONTO DE ENCONTRO TESTE', NULL, "
        "'PRACA CENTRAL', 0, -23545000, -46625000, 'T', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (97201, "
        "'GRUPO TESTE', 1, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_ENCONTRO (CODIGO, CODIGOGRUPO, CODIGOREFERENCIA, DESCRICAO) "
        "VALUES (97201, 97201, 97202, 'ENCONTRO') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, CODIGOREFERENCIA, "
        "MATRICULA) VALUES (97201, 97201, 97201, 'M97201') MATCHING (CODIGO)");
  }
  // localizador: the screen's own address finder; otherwise one the test cancels.
  void Abrir(bool localizador = false) {
    tela = std::make_unique<TfrmRastreamentoItinerarios>(nullptr, *dm);
    tela->Informar = [this](const QString& t) { mensagens.push_back(t.toStdString()); };
    if (!localizador)
      tela->PedirEndereco = [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return std::optional<TfrmRastreamentoItinerarios::TEnderecoEscolhido>();
      };
    tela->resize(1000, 700);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->tmrAtualizaTela->isActive(); }, 60s));
  }
  // The screen's row of an itinerary: moves the table there.
  bool Linha(int codigo) { return tela->qryRastreamentoItinerarios.Localizar("CODIGO", {tabelas::Valor(codigo)}); }
  // The arguments of every script of that page function, in order.
  std::vector<nlohmann::ordered_json> Chamadas(const std::string& funcao) const {
    std::vector<nlohmann::ordered_json> r;
    for (const auto& [f, a] : tela->Scripts)
      if (f == funcao) r.push_back(a);
    return r;
  }
  QJsonObject DadosPagina() {
    auto f = tela->Pagina()->Chamar("dadosItinerario", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject();
  }

  // A picture of the screen around the orders, once the page's frame has changed and settled.
  void Capturar(const char* pasta, const char* arquivo) {
    const QImage antes = tela->grab().toImage();
    auto f = tela->Pagina()->Chamar("setCenter", "[-23.553, -46.634]");
    teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s);
    auto g = tela->Pagina()->Chamar("setZoom", "[13]");
    teste_cliente::Aguardar([&] { return g.isFinished(); }, 30s);
    QImage ultima = antes;
    int iguais = 0;
    teste_cliente::Aguardar(
        [&] {
          const QImage agora = tela->grab().toImage();
          iguais = agora != antes && agora == ultima ? iguais + 1 : 0;
          ultima = agora;
          return iguais >= 50;
        },
        15s);
    tela->grab().save(QString::fromUtf8(pasta) + "/" + arquivo);
  }

  std::unique_ptr<TfrmRastreamentoItinerarios> tela;
  std::vector<std::string> mensagens;
};
TESTE_CLI_COMPARTILHADA(TelaItinerarios);

TEST_F(TelaItinerarios, AtivosTituloEAtualizacaoPorChave) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  // The fixture's two active itineraries and the demonstration's one under way (20002).
  EXPECT_EQ(tela->grbGrid->title(), hoje + QString::fromUtf8(" » ATIVO » 3 Itinerários"));
  EXPECT_TRUE(Linha(kItinerario7));
  EXPECT_TRUE(Linha(kItinerario8));
  EXPECT_FALSE(Linha(kSemLogin));
  EXPECT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("STATUS").ComoTexto(), "ATIVO");
  // A vehicle with a position has its marker on the page.
  const int marcadores = tela->VeiculosGoogle.Count();
  EXPECT_EQ(DadosPagina()["veiculos"].toArray().size(), marcadores);

  // The screen sorted otherwise than the server (registration, descending): the server ends
  // 97202's activity and a new itinerary comes; 97201's row keeps its own values.
  auto* modelo = static_cast<cliente::ModeloTabela*>(tela->grdItinerarios->model());
  tela->grdItinerariosTitleClick(modelo->Coluna("MATRICULA"));
  tela->qryRastreamentoItinerarios.Primeiro();
  ASSERT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("MATRICULA").ComoTexto(), "M97202");
  ASSERT_TRUE(Linha(kItinerario7));
  const double fim7 = tela->qryRastreamentoItinerarios.ValorCampo("DATAHORA_FIM").ComoDecimal();
  Executar(
      fmt::format("UPDATE VEICULOS_ITINERARIOS SET DATAHORA_TERMINO = DATEADD(12 HOUR TO "
                  "CAST(CURRENT_DATE AS TIMESTAMP)) WHERE CODIGO = {}",
                  kItinerario8));
  Executar(
      "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, CODIGOVEICULO, CODIGOOPERACAO, APAGADO, "
      "MATRICULA, DATAHORA_LOGIN) VALUES (97210, 'NOVO', CURRENT_DATE, 9, 1, 'F', 'M97210', CURRENT_TIMESTAMP)");
  const double doze = plataforma::CodificarDataHora(QDate::currentDate().year(), QDate::currentDate().month(),
                                                    QDate::currentDate().day(), 12);
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        return Linha(kItinerario8) &&
               std::abs(tela->qryRastreamentoItinerarios.ValorCampo("DATAHORA_FIM").ComoDecimal() - doze) < 1e-6 &&
               Linha(97210);
      },
      20s));
  EXPECT_EQ(tela->grbGrid->title(), hoje + QString::fromUtf8(" » ATIVO » 4 Itinerários"));
  ASSERT_TRUE(Linha(kItinerario7));
  EXPECT_DOUBLE_EQ(tela->qryRastreamentoItinerarios.ValorCampo("DATAHORA_FIM").ComoDecimal(), fim7);
  EXPECT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("MATRICULA").ComoTexto(), "M97201");
  // A row gone from the server stays until the date changes.
  Executar("UPDATE VEICULOS_ITINERARIOS SET APAGADO = 'T' WHERE CODIGO = 97210");
  bool atualizou = false;
  QObject::connect(tela.get(), &TfrmRastreamentoItinerarios::telaAtualizada, [&] { atualizou = true; });
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return atualizou; }, 20s));
  EXPECT_TRUE(Linha(97210));
  Executar("DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGO = 97210");

  if (const char* capturas = std::getenv("NORVALE_CAPTURAS")) Capturar(capturas, "rastreamento_itinerarios.png");
}

TEST_F(TelaItinerarios, DetalhesOrdensColaboradorRotaEGeocode) {
  // The geocoder finds the order without a position once.
  Gateway().Responder("Geo", "RUA DAS FLORES,10,-46.6123456,-23.5123456,x,SAO PAULO,SP;");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(Linha(kItinerario7));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  EXPECT_EQ(tela->CodigoResumo, kItinerario7);

  // Its position went back to the server, in millionths of a degree.
  tabelas::Tabela os("RastreamentoItinerarios.LocalizarOS", dm->RemoteAdapterDB());
  os.DefinirParametro("CODIGO", kOrdemSemPosicao);
  os.Abrir();
  ASSERT_FALSE(os.Vazia());
  EXPECT_EQ(os.ValorCampo("LATITUDE").ComoInteiro(), -23512345);
  EXPECT_EQ(os.ValorCampo("LONGITUDE").ComoInteiro(), -46612345);

  // One marker per placed order, coloured by its attendance.
  const auto clientes = Chamadas("addCliente");
  ASSERT_EQ(clientes.size(), 4u);
  const std::pair<const char*, const char*> esperados[] = {{"red", "OS-1 (Aguardando)"},
                                                           {"yellow", "OS-2 (Atendendo)"},
                                                           {"green", "OS-3 (Finalizado)"},
                                                           {"red", "OS-4 (Aguardando)"}};
  for (size_t i = 0; i < clientes.size(); ++i) {
    EXPECT_EQ(clientes[i][0]["icone"], esperados[i].first);
    EXPECT_EQ(clientes[i][0]["title"], esperados[i].second);
  }
  // The micro area's polygon.
  const auto setores = Chamadas("addSetor");
  ASSERT_EQ(setores.size(), 1u);
  EXPECT_EQ(setores[0][0]["codigo"], 97301);
  ASSERT_EQ(setores[0][0]["areas"].size(), 1u);
  EXPECT_EQ(setores[0][0]["areas"][0]["pontos"].size(), 4u);
  // Home with the collaborator's name as text, the meeting point, the route home to home.
  const auto casa = Chamadas("addColaborador");
  ASSERT_EQ(casa.size(), 1u);
  EXPECT_EQ(casa[0][0]["icone"], "casa");
  const std::string balao = casa[0][0]["html"];
  EXPECT_NE(balao.find("&lt;script&gt;x&lt;/script&gt; SILVA"), std::string::npos) << balao;
  EXPECT_EQ(balao.find("<script>"), std::string::npos);
  const auto encontro = Chamadas("addPontoEncontro");
  ASSERT_EQ(encontro.size(), 1u);
  EXPECT_EQ(encontro[0][0]["icone"], "start");
  const auto rota = Chamadas("roteirizar");
  ASSERT_EQ(rota.size(), 1u);
  const auto& pontos = rota[0][0];
  ASSERT_EQ(pontos.size(), 7u);  // home, meeting point, four orders, home
  EXPECT_EQ(pontos.front(), pontos.back());
  EXPECT_DOUBLE_EQ(pontos.front()["lat"].get<double>(), -23.56);
  EXPECT_DOUBLE_EQ(pontos[1]["lat"].get<double>(), -23.545);
  // The page holds them, the name shown only as text.
  const QJsonObject pagina = DadosPagina();
  EXPECT_EQ(pagina["clientes"].toArray().size(), 4);
  EXPECT_EQ(pagina["colaborador"].toArray().size(), 2);
  EXPECT_EQ(pagina["rota"].toArray().at(0).toArray().size(), 7);
  // The balloon of an order.
  auto info = tela->GetInfoCliente(97202);
  EXPECT_NE(info.result().toStdString().find("Atendendo"), std::string::npos);
  // The order's service type by its name, not the code the order keeps.
  EXPECT_NE(info.result().toStdString().find("Tipo de Serviço: <b>TROCA DE CONTEINER</b>"), std::string::npos)
      << info.result().toStdString();
  EXPECT_EQ(tela->grbGrid->title().toStdString(), "Itinerário » Colaborador M97201 » ATIVO » 4 Serviços");

  if (const char* capturas = std::getenv("NORVALE_CAPTURAS")) {
    Capturar(capturas, "rastreamento_itinerarios_detalhes.png");
  }

  // Leaving the mode lists the active itineraries again (the demonstration's one under way too).
  tela->miVisualizarClick();
  EXPECT_FALSE(tela->ModoDetalhes);
  EXPECT_EQ(tela->grdItinerarios->model()->rowCount(), 3);
}

// The orders' grid ordered by address keeps that order when the orders are read again (leaving
// and entering the mode): every order's address still gets its number, once.
TEST_F(TelaItinerarios, EnderecoDeCadaOrdemComONumeroNaOrdemDoUsuario) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(Linha(kItinerario7));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  tabelas::Tabela& os = tela->qryRastreamentoItinerariosOS;
  auto* modelo = static_cast<cliente::ModeloTabela*>(tela->grdItinerarios->model());
  const int coluna = modelo->Coluna("ENDERECO");
  ASSERT_GE(coluna, 0);
  // Ascending: an address with its number goes after the ones still without it.
  tela->grdItinerariosTitleClick(coluna);
  if (os.Ordenacao().front().Descendente) tela->grdItinerariosTitleClick(coluna);
  ASSERT_EQ(os.Ordenacao().front().Campo, "ENDERECO");
  ASSERT_FALSE(os.Ordenacao().front().Descendente);
  tela->miVisualizarClick();
  ASSERT_FALSE(tela->ModoDetalhes);
  ASSERT_TRUE(Linha(kItinerario7));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  ASSERT_EQ(os.QuantidadeRegistros(), 4);
  for (os.Primeiro(); !os.Eof(); os.Proximo())
    EXPECT_EQ(os.ValorCampo("ENDERECO").ComoTexto(), "RUA DAS FLORES, 10") << os.ValorCampo("CODIGO_OS").ComoTexto();
  tela->miVisualizarClick();
}

TEST_F(TelaItinerarios, MicroAreaComAspasEOperacao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The micro areas met in the list; one holding a quote filters its own row only.
  const int i = tela->cbxMicroArea->findText("D'AVILA");
  ASSERT_GT(i, 0);
  EXPECT_GT(tela->cbxMicroArea->findText("MT97301"), 0);
  tela->cbxMicroArea->setCurrentIndex(i);
  tela->cbxSituacaoChange();
  ASSERT_EQ(tela->qryRastreamentoItinerarios.QuantidadeRegistros(), 1);
  EXPECT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("CODIGO").ComoInteiro(), kItinerario8);
  EXPECT_EQ(tela->grbGrid->title().right(12), QString::fromUtf8("1 Itinerário"));
  // "TODAS" lists every active one again (the demonstration's too); another situation lists its own.
  tela->cbxMicroArea->setCurrentIndex(0);
  tela->cbxSituacaoChange();
  EXPECT_EQ(tela->qryRastreamentoItinerarios.QuantidadeRegistros(), 3);
  tela->cbxSituacao->setCurrentIndex(1);
  tela->cbxSituacaoChange();
  EXPECT_TRUE(Linha(kSemLogin));
  EXPECT_FALSE(Linha(kItinerario7));
}

// F3 through the screen's own action: the address search takes the chosen operation (its default
// city), and "TODAS" none.
#ifdef NORVALE_TESTE_LOCALIZADOR
TEST_F(TelaItinerarios, LocalizarEnderecoPelaOperacaoEscolhida) {
  // The address finder as the program registers it (F3 is off without it); the suites after this
  // one find the factory as it was.
  cliente::RegistrarTelaLocalizarLogradouros(*dm);
  struct Remover {
    ~Remover() { cliente::TfrmFormSkinMDI::RemoverClasse("TfrmLocalizarLogradouros"); }
  } remover;
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(tela->actLocalizarEndereco->isEnabled());
  // The finder F3 opened goes; the action comes back when it is gone.
  const auto fecharLocalizadores = [&] {
    QList<cliente::TfrmLocalizarLogradouros*> abertos = tela->findChildren<cliente::TfrmLocalizarLogradouros*>();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<cliente::TfrmLocalizarLogradouros*>(w); f && !abertos.contains(f)) abertos << f;
    for (auto* f : abertos) f->deleteLater();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return tela->actLocalizarEndereco->isEnabled(); }));
  };
  ASSERT_GT(tela->cbxOperacoes->count(), 1);
  tela->cbxOperacoes->setCurrentIndex(1);
  const int escolhida = tela->cbxOperacoes->itemData(1).toInt();
  ASSERT_GT(escolhida, 0);
  tela->actLocalizarEndereco->trigger();
  fecharLocalizadores();
  EXPECT_EQ(tela->CodigoOperacao, escolhida);
  tela->cbxOperacoes->setCurrentIndex(0);
  tela->actLocalizarEndereco->trigger();
  fecharLocalizadores();
  EXPECT_EQ(tela->CodigoOperacao, 0);
}
#endif

// The map's menu: "Mostrar Todos Veículos" (active itineraries) zooms to the markers, the details
// items follow the mode, "Roteirização" stands under "Remover"; over the grid the first is not offered.
TEST_F(TelaItinerarios, MenuDoMapaMostraTodosEDetalhes) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(tela->cbxSituacao->currentIndex(), 2);
  ASSERT_GT(tela->VeiculosGoogle.Count(), 0);
  const QList<QAction*> acoes = tela->pmMenu->actions();
  ASSERT_TRUE(acoes.contains(tela->miMostrarTodos));
  ASSERT_TRUE(acoes.contains(tela->miVisualizar));
  ASSERT_TRUE(acoes.contains(tela->miFecharVisualizacao));
  QMenu* remover = nullptr;
  for (QAction* a : acoes)
    if (a->objectName() == "miRemover") remover = a->menu();
  ASSERT_NE(remover, nullptr);
  EXPECT_TRUE(remover->actions().contains(tela->miRoteirizao));
  emit tela->pmMenu->aboutToShow();
  EXPECT_TRUE(tela->miMostrarTodos->isVisible());
  EXPECT_TRUE(tela->miVisualizar->isVisible());
  EXPECT_FALSE(tela->miFecharVisualizacao->isVisible());
  tela->Scripts.clear();
  tela->miMostrarTodos->trigger();
  EXPECT_EQ(Chamadas("zoomBounds").size(), 1u);
  tela->pmMenuPopup(false);
  EXPECT_FALSE(tela->miMostrarTodos->isVisible());
}

TEST_F(TelaItinerarios, TrilhaDoLoginAoLogoutCortadaNoIntervalo) {
  // 97202 logged in late yesterday with one order; its vehicle's positions: 23:10 and 23:12
  // yesterday, 00:20 and 00:22 today (68 minutes later than the one before: a track of its own).
  const std::string ontem = "DATEADD(-1 DAY TO CAST(CURRENT_DATE AS TIMESTAMP))";
  const std::string hoje = "CAST(CURRENT_DATE AS TIMESTAMP)";
  Executar(fmt::format("UPDATE VEICULOS_ITINERARIOS SET DATAHORA_LOGIN = DATEADD(23 HOUR TO {}) WHERE CODIGO = {}",
                       ontem, kItinerario8));
  Executar(
      "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, LATITUDE, LONGITUDE, APAGADO) "
      "VALUES (97205, 97201, 'OS-5', -23550000, -46630000, 'F') MATCHING (CODIGO)");
  Executar(
      fmt::format("INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
                  "CODIGO_LOTE_OS) VALUES (97205, {}, 1, 97205)",
                  kItinerario8));
  Executar(
      fmt::format("DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 8 AND DATAHORA >= DATEADD(23 HOUR TO "
                  "{}) AND DATAHORA < DATEADD(1 HOUR TO {})",
                  ontem, hoje));
  const std::pair<const std::string*, int> pontos[] = {
      {&ontem, 23 * 60 + 10}, {&ontem, 23 * 60 + 12}, {&hoje, 20}, {&hoje, 22}};
  for (const auto& [dia, minuto] : pontos)
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES "
                    "(GEN_ID(GEN_RASTREAMENTO_HISTORICO, 1), 8, 8, DATEADD({} MINUTE TO {}), {}, -46630000, 20, "
                    "'F', 0)",
                    minuto, *dia, -23550000 - minuto));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto trilhas = [&] {
    std::vector<size_t> r;
    for (const auto& a : Chamadas("addHistorico")) r.push_back(a[3].size());
    return r;
  };
  // Without a log-out the track ends at the log-in day's 23:59:59.
  ASSERT_TRUE(Linha(kItinerario8));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  EXPECT_EQ(trilhas(), std::vector<size_t>({2}));
  tela->miVisualizarClick();

  // Logged out at 00:30 today: both sides of the gap, each its own track.
  Executar(fmt::format("UPDATE VEICULOS_ITINERARIOS SET DATAHORA_LOGOUT = DATEADD(30 MINUTE TO {}) WHERE CODIGO = {}",
                       hoje, kItinerario8));
  tela->cbxSituacao->setCurrentIndex(0);
  tela->cbxSituacaoChange();
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return Linha(kItinerario8) && !tela->qryRastreamentoItinerarios.ValorCampo("DATAHORA_LOGOUT").Nulo(); },
      20s));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  EXPECT_EQ(trilhas(), std::vector<size_t>({2, 2}));
}

// The demonstration's own collaborator (vehicle 8, COL0801): the earlier itinerary logged in and
// out, so executed, every service served and its end no later than its log-out; the
// later one under way, which the screen's default view (the active ones) shows; each stop an
// order of the day's batch named by its customer, the collaborator's micro area from the day
// summary.
TEST_F(TelaItinerarios, ColaboradorDaDemonstracao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->edtFiltroData->setDate(teste_cliente::DiaDemonstracao());
  tela->cbxSituacao->setCurrentIndex(3);
  tela->cbxSituacaoChange();
  ASSERT_TRUE(Linha(20001));
  auto& q = tela->qryRastreamentoItinerarios;
  EXPECT_EQ(q.ValorCampo("STATUS").ComoTexto(), "EXECUTADO");
  EXPECT_EQ(q.ValorCampo("MATRICULA").ComoTexto(), "COL0801");
  EXPECT_FALSE(q.ValorCampo("DATAHORA_LOGIN").Nulo());
  ASSERT_FALSE(q.ValorCampo("DATAHORA_LOGOUT").Nulo());
  EXPECT_GT(q.ValorCampo("DATAHORA_LOGOUT").ComoDecimal(), q.ValorCampo("DATAHORA_LOGIN").ComoDecimal());
  EXPECT_LE(q.ValorCampo("DATAHORA_FIM").ComoDecimal(), q.ValorCampo("DATAHORA_LOGOUT").ComoDecimal());
  EXPECT_EQ(q.ValorCampo("OS_RESTANTE").ComoInteiro(), 0);
  EXPECT_FALSE(Linha(20002));
  EXPECT_GT(tela->cbxMicroArea->findText("S01"), 0);

  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  auto& os = tela->qryRastreamentoItinerariosOS;
  const int servicos = os.QuantidadeRegistros();
  ASSERT_GT(servicos, 0);
  for (os.Primeiro(); !os.Eof(); os.Proximo()) {
    EXPECT_EQ(os.ValorCampo("CODIGO_OS").ComoTexto(), "OS-" + std::to_string(os.ValorCampo("CODIGO").ComoInteiro()));
    EXPECT_FALSE(os.ValorCampo("DESCRICAO_CLIENTE").ComoTexto().empty());
    EXPECT_EQ(os.ValorCampo("MICRO_AREA").ComoTexto(), "S01");
  }
  EXPECT_EQ(tela->grbGrid->title().toStdString(),
            fmt::format("Itinerário » Colaborador COL0801 » EXECUTADO » {} Serviços", servicos));
  EXPECT_EQ(Chamadas("addCliente").size(), static_cast<size_t>(servicos));
  // The grid shows each order's two-hour SLA as the time it is.
  {
    auto* modelo = static_cast<cliente::ModeloTabela*>(tela->grdItinerarios->model());
    const int sla = modelo->Coluna("TEMPO_MAX_ATENDIMENTO");
    ASSERT_GE(sla, 0);
    EXPECT_EQ(modelo->data(modelo->index(0, sla)).toString(), "02:00");
  }
  // The collaborator's home is the reference keyed by the registration.
  const auto casa = Chamadas("addColaborador");
  ASSERT_EQ(casa.size(), 1u);
  EXPECT_NE(std::string(casa[0][0]["html"]).find("CARLOS TECNICO DE CAMPO"), std::string::npos);
  if (const char* capturas = std::getenv("NORVALE_CAPTURAS"))
    Capturar(capturas, "rastreamento_itinerarios_demo_detalhes.png");
  tela->miVisualizarClick();

  // The later itinerary is under way: the default view, the active ones, lists it.
  tela->cbxSituacao->setCurrentIndex(2);
  tela->cbxSituacaoChange();
  ASSERT_TRUE(Linha(20002));
  EXPECT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("STATUS").ComoTexto(), "ATIVO");
  EXPECT_GT(tela->qryRastreamentoItinerarios.ValorCampo("OS_RESTANTE").ComoInteiro(), 0);
  EXPECT_EQ(tela->qryRastreamentoItinerarios.ValorCampo("MATRICULA").ComoTexto(), "COL0801");
  if (const char* capturas = std::getenv("NORVALE_CAPTURAS")) Capturar(capturas, "rastreamento_itinerarios_demo.png");
}

TEST_F(TelaItinerarios, LocalizadorAbertoNaOrdemSemPosicao) {
  // The geocoder finds nothing: the address finder opens on the order's state, street and number
  // (the dispatcher cancels it here) and the order stays without a position.
  Executar(fmt::format("UPDATE ROTEIRIZADOR_LOTES_OS SET LATITUDE = NULL, LONGITUDE = NULL WHERE CODIGO = {}",
                       kOrdemSemPosicao));
  Gateway().Responder("Geo", "");
  ASSERT_NO_FATAL_FAILURE(Abrir(true));
  std::string estado, rua;
  int numero = -1;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<cliente::TfrmLocalizarLogradouros*>(w); f && f->isVisible()) {
        estado = f->cmbEstados->currentText().toStdString();
        rua = f->EdtLoc->text().toStdString();
        numero = f->edtNum->value();
        f->btnCancelar->click();
      }
  });
  vigia.start(50);
  ASSERT_TRUE(Linha(kItinerario7));
  tela->miVisualizarClick();
  vigia.stop();
  EXPECT_EQ(estado, "SP");
  EXPECT_EQ(rua, "RUA DAS FLORES");
  EXPECT_EQ(numero, 10);
  ASSERT_EQ(mensagens.size(), 2u);
  EXPECT_EQ(mensagens[1], "A OS OS-4 não será mostrada até que o motorista realize o início de atendimento!");
}

TEST_F(TelaItinerarios, GeocodeSemResultadoNaoGravaPosicao) {
  // The geocoder's failure, nothing and several results count as not found: the dispatcher is
  // told and, the dialog cancelled, the order stays without a position.
  const char* respostas[] = {"E:timeout.", "", "null",
                             "RUA A,1,-46.6,-23.5,x,SAO PAULO,SP;RUA A,2,-46.7,-23.6,x,SAO PAULO,SP;"};
  ASSERT_NO_FATAL_FAILURE(Abrir());
  for (const char* r : respostas) {
    SCOPED_TRACE(r);
    Executar(fmt::format("UPDATE ROTEIRIZADOR_LOTES_OS SET LATITUDE = NULL, LONGITUDE = NULL WHERE CODIGO = {}",
                         kOrdemSemPosicao));
    Gateway().Responder("Geo", r);
    mensagens.clear();
    ASSERT_TRUE(Linha(kItinerario7));
    tela->miVisualizarClick();
    ASSERT_TRUE(tela->ModoDetalhes);
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0], "Não foi possível encontrar endereço da OS OS-4");
    EXPECT_EQ(mensagens[1], "A OS OS-4 não será mostrada até que o motorista realize o início de atendimento!");
    EXPECT_EQ(Chamadas("addCliente").size() % 3, 0u);  // only the three placed orders, each time
    tabelas::Tabela os("RastreamentoItinerarios.LocalizarOS", dm->RemoteAdapterDB());
    os.DefinirParametro("CODIGO", kOrdemSemPosicao);
    os.Abrir();
    EXPECT_TRUE(os.ValorCampo("LATITUDE").Nulo());
    tela->miVisualizarClick();
    tela->Scripts.clear();
  }
  // The dispatcher confirms a point in the address dialog: position and address go to the server.
  tela->PedirEndereco = [](const std::string& estado, const std::string& cidade, const std::string& endereco,
                           const std::string& numero) {
    EXPECT_EQ(estado, "SP");
    EXPECT_EQ(cidade, "SAO PAULO");
    EXPECT_EQ(endereco, "RUA DAS FLORES");
    EXPECT_EQ(numero, "10");
    return std::optional<TfrmRastreamentoItinerarios::TEnderecoEscolhido>(
        {-23.5555559, -46.6666669, "SP", "SAO PAULO", "RUA DAS PALMEIRAS", "200"});
  };
  ASSERT_TRUE(Linha(kItinerario7));
  tela->miVisualizarClick();
  ASSERT_TRUE(tela->ModoDetalhes);
  EXPECT_EQ(Chamadas("addCliente").size(), 4u);
  tabelas::Tabela os("RastreamentoItinerarios.LocalizarOS", dm->RemoteAdapterDB());
  os.DefinirParametro("CODIGO", kOrdemSemPosicao);
  os.Abrir();
  EXPECT_EQ(os.ValorCampo("LATITUDE").ComoInteiro(), -23555555);
  EXPECT_EQ(os.ValorCampo("LONGITUDE").ComoInteiro(), -46666666);
  EXPECT_EQ(os.ValorCampo("ENDERECO").ComoTexto(), "RUA DAS PALMEIRAS");
  EXPECT_EQ(os.ValorCampo("NUMERO").ComoTexto(), "200");
}

}  // namespace
