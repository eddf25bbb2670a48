// The sector fulfilment window ("Pacman", 46) and its map view end to end against the process's
// one PonteCliente on the demonstration database plus a sector fixture (loopback, Qt and
// WebEngine offscreen): on Tuesday 17/03/2009 vehicle 95's track passes 6 of the 10 collection
// points of "S1 PACMAN" and both of "S3 PACMAN"; "S2 PACMAN" has an execution without trips.
// The printed counts and streets, the client's unburnt set beside the server's, the map page's
// outline, piece colours and point colours, the pending centre, the redraw only on showing the
// map again, the one-sector print, and a day change emptying the store with the checks.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioCumprimentoSetor.h"
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesRD.h"
#include "cliente/relatorios/operacionais/unRelatorioPacman.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVeiculo.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRelatorioCumprimentoSetor;
using cliente::TfrmRelatorioInconformidadesRD;
using cliente::TfrmRelatorioPacman;
using cliente::TfrmRelatorioPacmanVeiculo;
using cliente::TfrmRelatorioPacmanVisualiza;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

constexpr int kLatitude = -23500000;
// The points lie every 0.001° of longitude from here eastwards; the track runs from 0.001° west
// of the first to the sixth.
constexpr int kLongitude = -46605000;

class RelatorioPacman : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_pacman"; }
  void PrepararBanco() override {
    std::vector<std::string> s = {
        "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9301, 1, 'MACRO PM', 'F')",
        "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9301, 1, 'COLETA PM', 'F')",
        "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (9301, 'TER-QUI', 1, "
        "1)",
        "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9301, 1, 'GRUPO PM', 'F')",
        "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (9301, 9301, 1)",
    };
    // Sectors 9301 to 9303, each with a square outline around the points, its route and its
    // execution of the day; S2's run has no collection stretch, so it has no trip.
    for (int k = 1; k <= 3; ++k) {
      const int c = 9300 + k;
      s.push_back(
          fmt::format("INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, "
                      "APAGADO) VALUES ({0}, 9301, 9301, 'S{1} PACMAN', 'PS{1}', 'F')",
                      c, k));
      s.push_back(
          fmt::format("INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) "
                      "VALUES ({0}, 1, {0}, 9301)",
                      c));
      s.push_back(
          fmt::format("INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES "
                      "({0}, 9301, {0})",
                      c));
      s.push_back(
          fmt::format("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES ({0}, {0}, 'AREA')", c));
      const int cantos[4][2] = {
          {-23490000, -46610000}, {-23490000, -46590000}, {-23510000, -46590000}, {-23510000, -46610000}};
      for (int v = 0; v < 4; ++v)
        s.push_back(
            fmt::format("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) "
                        "VALUES ({}, {}, {}, {})",
                        c * 10 + v, c, cantos[v][0], cantos[v][1]));
      s.push_back(
          fmt::format("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, APAGADO) VALUES "
                      "({0}, {0}, 'ROTA {0}', 'R', 'F')",
                      c));
      s.push_back(
          fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, "
                      "DATA_EXECUCAO, DATAHORA_INICIO, DATAHORA_FIM) VALUES ({0}, {1}, 95, {1}, '2009-03-17', "
                      "'2009-03-17 08:00:00', '2009-03-17 10:00:00')",
                      9300000000LL + k, c));
      if (k != 2)
        s.push_back(
            fmt::format("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, "
                        "DATAHORA_FIM, PROCESSADO) VALUES ({0}, {0}, '2009-03-17 08:00:00', '2009-03-17 "
                        "10:00:00', 'T')",
                        9300000000LL + k));
    }
    // Vehicle 96 ran S1 too (its collection is 95's), and 95 opened S3 a second time without
    // closing it.
    s.push_back(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
        "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9300000011, 9301, 96, 9311, '2009-03-17', '2009-03-17 "
        "08:00:00', '2009-03-17 10:00:00')");
    s.push_back(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
        "DATAHORA_INICIO) VALUES (9300000013, 9303, 95, 9313, '2009-03-17', '2009-03-17 11:00:00')");
    // Sector 9390 of another company, run and collected by 95 on the same day.
    for (const char* sql :
         {"INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9390, 'OUTRA PM', 'Outra', "
          "'T', 'F')",
          "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9390, 9390, 'ALHEIO', 'F')",
          "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9390, 9301, "
          "9390, 'SETOR ALHEIO', 'SA', 'F')",
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
          "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9300000090, 9390, 95, 9390, '2009-03-17', '2009-03-17 08:00:00', "
          "'2009-03-17 10:00:00')",
          "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) VALUES "
          "(9300000090, 9300000090, '2009-03-17 08:00:00', '2009-03-17 10:00:00', 'T')"})
      s.push_back(sql);
    // S1: ten points; S2: three; S3: two at the track's start.
    const auto ponto = [&](int codigo, int rota, int seq, int longitude) {
      s.push_back(
          fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, RUA, "
                      "TRANSVERSAL_INICIO, TRANSVERSAL_FIM, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) VALUES "
                      "({}, {}, {}, 'RUA P{}', 'ANT {}', 'POS {}', 'DS', {}, {}, 10, 'T')",
                      codigo, rota, seq, codigo % 100, seq, seq, kLatitude, longitude));
    };
    for (int i = 0; i < 10; ++i) ponto(930100 + i, 9301, i + 1, kLongitude + i * 1000);
    for (int i = 0; i < 3; ++i) ponto(930220 + i, 9302, i + 1, kLongitude + i * 1000);
    for (int i = 0; i < 2; ++i) ponto(930340 + i, 9303, i + 1, kLongitude + i * 1000);
    for (int i = 0; i <= 6; ++i)
      s.push_back(
          fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, "
                      "LONGITUDE) VALUES ({}, 95, '2009-03-17 08:1{}:00', {}, {})",
                      9300000100LL + i, i, kLatitude, kLongitude - 1000 + i * 1000));
    for (const auto& sql : s) Executar(sql);
  }
  void SetUp() override {
    JanelaRelatorio::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  TfrmRelatorioPacman* Abrir() {
    QAction* item = programa.Principal->Item("miRelatorioPacman");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioPacman* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioPacman*>(programa.Principal->Formulario("frmRelatorioPacman"));
      return j && j->isVisible();
    }));
    return j;
  }
  TfrmRelatorioPacmanVeiculo* AbrirPorVeiculo() {
    QAction* item = programa.Principal->Item("miPacmanVeiculo");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioPacmanVeiculo* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioPacmanVeiculo*>(programa.Principal->Formulario("frmRelatorioPacmanVeiculo"));
      return j && j->isVisible();
    }));
    return j;
  }
  // The grid row whose field holds the code (-1 when none).
  static int Linha(cliente::ModeloTabela& m, const char* campo, int codigo) {
    auto& t = m.Tabela();
    for (int i = 0; i < m.rowCount(); ++i)
      if (t.ValorNaLinha(i + 1, t.IndiceCampo(campo)).ComoInteiro() == codigo) return i;
    return -1;
  }
  static QJsonObject Pagina(TfrmRelatorioPacmanVisualiza& v) {
    const QString r = cliente::web::AguardarChamada(v.wbGoogle->Chamar("visualizacao", "[]"), 10s);
    return QJsonDocument::fromJson(r.toUtf8()).object();
  }
  static std::set<int> PontosDoSetor(TfrmRelatorioPacman& j, int setor) {
    std::set<int> r;
    auto& t = j.cdsRelatorioPontos;
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      if (t.ValorNaLinha(i, t.IndiceCampo("CodigoSetor")).ComoInteiro() == setor)
        r.insert(static_cast<int>(t.ValorNaLinha(i, t.IndiceCampo("Codigo")).ComoInteiro()));
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioPacman);

TEST_F(RelatorioPacman, QueimaImpressaoEMapa) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Pacman");
  j->edtData->setDate(QDate(2009, 3, 17));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 3; }));

  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar um setor."); }));
  EXPECT_EQ(j->Visualizacao(), nullptr);

  // Literal searches; the search of "TODAS" reads the sector type too.
  for (const char* busca : {"PACMAN'%", "%", "_S1"}) {
    j->edtBuscaSetores->setText(busca);
    j->btnFiltrarSetores->click();
    EXPECT_EQ(j->ModeloSetores().rowCount(), 0) << busca;
  }
  j->edtBuscaSetores->setText("COLETA PM");
  j->btnFiltrarSetores->click();
  EXPECT_EQ(j->ModeloSetores().rowCount(), 3);
  j->cbxOperacoesChange();  // the operation's filter does not read the type
  EXPECT_EQ(j->ModeloSetores().rowCount(), 0);
  j->edtBuscaSetores->setText("PACMAN");
  j->btnFiltrarSetores->click();
  ASSERT_EQ(j->ModeloSetores().rowCount(), 3);

  // A day change empties the store with the checks.
  j->grdSetoresCellClick(0, 0);
  EXPECT_EQ(j->ListaPacmanSetores().GetCount(), 1);
  j->edtData->setDate(QDate(2009, 3, 18));
  EXPECT_EQ(j->ListaPacmanSetores().GetCount(), 0);
  j->edtData->setDate(QDate(2009, 3, 17));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 3; }));
  j->grdSetoresTitleClick(0);
  ASSERT_EQ(j->ListaPacmanSetores().GetCount(), 3);

  j->btnImprimir->click();
  TfrmRelatorioPacmanVisualiza* v = j->Visualizacao();
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->isVisible());
  ASSERT_EQ(v->Setores(), 3);
  // Right after opening, the grid lists every sector's unfulfilled points.
  EXPECT_EQ(v->ModeloPontos()->rowCount(), 4 + 3 + 1);
  EXPECT_EQ(PontosDoSetor(*j, 9301), (std::set<int>{930106, 930107, 930108, 930109}));

  // The server's rule over the same vehicle and period leaves the same points.
  {
    ServidorDataBase_Intf::TPacmanVeiculo pedido;
    pedido.CodigoVeiculo = 95;
    pedido.CodigoSetor = 9301;
    pedido.DataExecucao = plataforma::CodificarData(2009, 3, 17);
    pedido.DataHoraInicial = pedido.DataExecucao + 8 / 24.0;
    pedido.DataHoraFinal = pedido.DataExecucao + 10 / 24.0;
    ServidorDataBase_Intf::ListaPacmanAreas areas;
    areas.Add().CodigoArea = 9301;
    auto r = programa.DM->ServidorRelatorio().MontarRelatorioPacman(&pedido, &areas);
    ASSERT_TRUE(r);
    std::set<int> servidor;
    for (int i = 0; i < r->GetCount(); ++i) servidor.insert(r->GetItems(i)->Codigo);
    EXPECT_EQ(servidor, PontosDoSetor(*j, 9301));
  }

  // Another company's sector gives no trips, while the company's own gives its one.
  {
    const TDateTime dia = plataforma::CodificarData(2009, 3, 17);
    auto alheio = programa.DM->ServidorRelatorio().GetRastreamentoEmColeta(9390, dia);
    EXPECT_TRUE(!alheio || alheio->GetCount() == 0);
    auto proprio = programa.DM->ServidorRelatorio().GetRastreamentoEmColeta(9301, dia);
    ASSERT_TRUE(proprio);
    EXPECT_EQ(proprio->GetCount(), 1);
  }

  // A click on the point column before the page is up: the centre waits for the drawing.
  const int codigo = v->ModeloPontos()->Coluna("Codigo");
  ASSERT_GE(codigo, 0);
  v->grdRelatorioCellClick(0, codigo);
  const double lat = j->cdsRelatorioPontos.ValorCampo("Latitude").ComoDecimal();
  const double lng = j->cdsRelatorioPontos.ValorCampo("Longitude").ComoDecimal();
  const std::string rua = j->cdsRelatorioPontos.ValorCampo("Rua").ComoTexto();
  EXPECT_EQ(v->pgcControl->currentWidget(), v->tsMapas);
  ASSERT_TRUE(Aguardar([&] { return v->MapaDesenhado(); }, 30s));
  QJsonObject p = Pagina(*v);
  EXPECT_EQ(p["setor"].toInt(), 9301);
  EXPECT_EQ(p["setores"].toInt(), 1);
  EXPECT_EQ(p["cores"].toArray(), QJsonArray({"red"}));
  EXPECT_EQ(p["pontos"].toObject(), QJsonObject({{"yellow", 6}, {"red", 4}}));
  EXPECT_FALSE(p["viagens"].toBool());
  EXPECT_TRUE(p["info"].toString().contains(QString::fromStdString(rua))) << p["info"].toString().toStdString();
  ASSERT_TRUE(Aguardar([&] {
    const auto& e = v->wbGoogle->Estado();
    return std::abs(e.Latitude - lat) < 1e-6 && std::abs(e.Longitude - lng) < 1e-6;
  }));
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    v->resize(1000, 700);
    QCoreApplication::processEvents();
    v->grab().save(QString::fromStdString((fs::path(capturas) / "pacman_mapa.png").string()));
  }

  // Another sector in the box redraws only when the map tab is shown again.
  v->pgcControl->setCurrentWidget(v->tsRelatorio);
  v->cbxSetor->setCurrentIndex(2);
  v->cbxSetorChange(2);
  EXPECT_EQ(v->ModeloPontos()->rowCount(), 1);  // "Todos Pontos Cumpridos"
  EXPECT_EQ(v->SetorDesenhado(), 9301);
  v->pgcControl->setCurrentWidget(v->tsMapas);
  EXPECT_EQ(v->SetorDesenhado(), 9303);
  ASSERT_TRUE(Aguardar([&] { return Pagina(*v)["setor"].toInt() == 9303; }));
  p = Pagina(*v);
  EXPECT_EQ(p["setores"].toInt(), 1);
  EXPECT_EQ(p["pontos"].toObject(), QJsonObject({{"yellow", 2}}));

  // Every sector's page, then only the selected one.
  const auto pdf = pasta / "pacman.pdf";
  std::string texto = teste_janelas::ImprimirPdf(*v->btnImprimirTodos, pdf);
  ASSERT_FALSE(texto.empty());
  for (const char* esperado :
       {"Relatório de Cumprimento de Setor", "PS1 - S1 PACMAN", "PS2 - S2 PACMAN", "PS3 - S3 PACMAN", "60,00 %",
        "0,00 %", "100,00 %", "Todos Pontos Cumpridos", "1ª Viagem", "0,61 Km", "Detalhes do Cumprimento",
        "Pontos Não Cumpridos", "RUA P6", "RUA P7", "RUA P8", "RUA P9"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("RUA P5"), std::string::npos) << texto;
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\f'), 3) << texto;
  v->cbxSetor->setCurrentIndex(0);
  v->cbxSetorChange(0);
  texto = teste_janelas::ImprimirPdf(*v->btnImprimirSelecionado, pdf);
  EXPECT_NE(texto.find("PS1 - S1 PACMAN"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("S2 PACMAN"), std::string::npos) << texto;
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\f'), 1) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    fs::copy_file(pdf, fs::path(capturas) / "pacman.pdf", fs::copy_options::overwrite_existing);

  // Closing the view empties the run's rows; the store stays.
  v->btnCancelar->click();
  EXPECT_EQ(j->cdsRelatorioPontos.QuantidadeRegistros(), 0);
  EXPECT_EQ(j->cdsRelatorioSetores.QuantidadeRegistros(), 0);
  EXPECT_EQ(j->ListaPacmanSetores().GetCount(), 3);
}

// By vehicle: the choices asked for in turn, an operation without periods refused with its text, a
// night period asked across midnight, and a vehicle that passed every point of S3.
TEST_F(RelatorioPacman, PorVeiculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = AbrirPorVeiculo();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Pacman p/ Veículo");
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  const int v95 = Linha(j->ModeloVeiculos(), "CODIGOVEICULO", 95);
  ASSERT_GE(v95, 0);
  const int marca = j->ModeloVeiculos().Coluna("SELECIONADO");
  ASSERT_GE(marca, 0);
  j->grdVeiculosCellClick(v95, marca);
  EXPECT_EQ(j->VeiculoSelecionado(), 95);
  const int operacao = static_cast<int>(j->ModeloVeiculos().Tabela().ValorCampo("CODIGOOPERACAO").ComoInteiro());
  j->edtData->setDate(QDate(2009, 3, 17));
  // Only the sectors vehicle 95 executed that day, the day change keeping the restriction.
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 3; }));
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar um setor."); }));
  const int s3 = Linha(j->ModeloSetores(), "CODIGO", 9303);
  ASSERT_GE(s3, 0);
  j->grdSetoresCellClick(s3, 0);
  EXPECT_EQ(j->SetorSelecionado(), 9303);

  // The vehicle's operation without periods: the run is refused with the box's text.
  Executar("UPDATE PERIODOS SET APAGADO = 'T' WHERE CODIGOOPERACOES = " + std::to_string(operacao));
  j->close();
  ASSERT_TRUE(Aguardar([&] { return !programa.Principal->Formulario("frmRelatorioPacmanVeiculo"); }));
  j = AbrirPorVeiculo();
  ASSERT_TRUE(j);
  j->edtData->setDate(QDate(2009, 3, 17));
  j->grdVeiculosCellClick(Linha(j->ModeloVeiculos(), "CODIGOVEICULO", 95), marca);
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 3; }));
  j->grdSetoresCellClick(Linha(j->ModeloSetores(), "CODIGO", 9303), 0);
  ASSERT_EQ(j->cbxPeriodos->count(), 1);
  EXPECT_EQ(j->cbxPeriodos->itemText(0), TfrmRelatorioPacmanVeiculo::kSemPeriodos);
  const auto pdf = pasta / "pacman_veiculo.pdf";
  EXPECT_EQ(teste_janelas::ImprimirPdf(*j->btnImprimir, pdf), "");
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains(TfrmRelatorioPacmanVeiculo::kSemPeriodos); }));

  // A night period and a morning one of the vehicle's operation.
  for (const auto& [codigo, nome, inicio, horas] :
       {std::tuple{9301, "NOITE PM", "22:00:00", 8}, std::tuple{9302, "MANHA PM", "08:00:00", 2}})
    Executar(
        fmt::format("INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
                    "TIPOPERIODO, APAGADO) VALUES ({}, '{}', '1899-12-30 {}', {}, 1, {}, 'A', 'F')",
                    codigo, nome, inicio, horas / 24.0, operacao));
  j->close();
  ASSERT_TRUE(Aguardar([&] { return !programa.Principal->Formulario("frmRelatorioPacmanVeiculo"); }));
  j = AbrirPorVeiculo();
  ASSERT_TRUE(j);
  j->edtData->setDate(QDate(2009, 3, 17));
  j->grdVeiculosCellClick(Linha(j->ModeloVeiculos(), "CODIGOVEICULO", 95), marca);
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 3; }));
  j->grdSetoresCellClick(Linha(j->ModeloSetores(), "CODIGO", 9303), 0);
  const int noite = j->cbxPeriodos->findData(9301), manha = j->cbxPeriodos->findData(9302);
  ASSERT_GE(noite, 0);
  ASSERT_GE(manha, 0);
  EXPECT_TRUE(j->cbxPeriodos->itemText(noite).endsWith(" - NOITE PM - (22:00-06:00)"))
      << j->cbxPeriodos->itemText(noite).toStdString();
  j->cbxPeriodos->setCurrentIndex(noite);
  auto periodo = j->PeriodoSelecionado();
  ASSERT_TRUE(periodo);
  EXPECT_EQ(plataforma::FormatDateTime("dd/mm/yyyy hh:nn", periodo->Inicio), "17/03/2009 22:00");
  EXPECT_EQ(plataforma::FormatDateTime("dd/mm/yyyy hh:nn", periodo->Fim), "18/03/2009 06:00");

  // The morning run passed both of S3's points.
  j->cbxPeriodos->setCurrentIndex(manha);
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"Relatório de Cumprimento de Setor", "17/03/2009 08:00 - 17/03/2009 10:00",
                               "PS3 - S3 PACMAN", "100,00 %", "Todos Pontos Cumpridos", "Não Cumpridos"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
}

// The fulfilment report by runs: two vehicles of S1 with the same counts, lines by percentage,
// the sector whose points all burn at 100 %, S3 chosen twice for 95 (one run open) reported once,
// S2 without trips left out; every check cleared after the run; the analytic pages.
TEST_F(RelatorioPacman, CumprimentoPorExecucao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("miSinteticoSetores");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  TfrmRelatorioCumprimentoSetor* j = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    j = qobject_cast<TfrmRelatorioCumprimentoSetor*>(programa.Principal->Formulario("frmRelatorioCumprimentoSetor"));
    return j && j->isVisible();
  }));
  EXPECT_EQ(j->windowTitle(), "Relatório de Cumprimento de Setores");
  j->edtData->setDate(QDate(2009, 3, 17));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 5; }));
  const auto marcados = [&] {
    auto& l = j->Lista();
    int n = 0;
    for (int i = 1; i <= l.QuantidadeRegistros(); ++i)
      n += l.ValorNaLinha(i, l.IndiceCampo("SELECIONADO")).ComoTexto() == "T";
    return n;
  };
  TRespondedor respondedor;
  const auto pdf = pasta / "cumprimento.pdf";
  EXPECT_EQ(teste_janelas::ImprimirPdf(*j->btnImprimir, pdf), "");
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar um setor."); }));

  j->edtBuscaSetores->setText("PACMAN'");
  j->btnFiltrarSetores->click();
  EXPECT_EQ(j->ModeloSetores().rowCount(), 0);
  j->edtBuscaSetores->setText("");
  j->btnFiltrarSetores->click();
  j->grdSetoresTitleClick(0);
  ASSERT_EQ(marcados(), 5);
  std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  const auto vezes = [&](const std::string& t) {
    int n = 0;
    for (size_t p = texto.find(t); p != std::string::npos; p = texto.find(t, p + 1)) ++n;
    return n;
  };
  EXPECT_NE(texto.find("Relatório de Cumprimento de Setores"), std::string::npos) << texto;
  EXPECT_NE(texto.find("17/03/2009 - Terça"), std::string::npos) << texto;
  EXPECT_EQ(vezes("60,00 %"), 2) << texto;   // S1 by 95 and by 96
  EXPECT_EQ(vezes("100,00 %"), 1) << texto;  // S3 once: its open run is dropped
  EXPECT_EQ(vezes("S2 PACMAN"), 0) << texto;
  // The runs have no driver: the "Identificador" column stays empty, no no-driver marker in it.
  EXPECT_EQ(vezes("Sem Motorista"), 0) << texto;
  EXPECT_LT(texto.find("60,00 %"), texto.find("100,00 %")) << texto;
  EXPECT_EQ(marcados(), 0);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->resize(1100, 500);
    j->grab().save(QString::fromStdString((fs::path(capturas) / "cumprimento_setores.png").string()));
    fs::copy_file(pdf, fs::path(capturas) / "cumprimento_sintetico.pdf", fs::copy_options::overwrite_existing);
  }

  // Analytic: a page per sector with its trips and unfulfilled points.
  j->chkSintetico->setChecked(false);
  j->grdSetoresTitleClick(0);
  texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"Relatório de Cumprimento de Setor", "PS1 - S1 PACMAN", "PS3 - S3 PACMAN", "60,00 %",
                               "100,00 %", "1ª Viagem", "0,61 Km", "Todos Pontos Cumpridos", "RUA P6", "RUA P9"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("RUA P5"), std::string::npos) << texto;
  EXPECT_EQ(marcados(), 0);
}

// The demo's S03 is running with 12 of its 48 points burnt by the processing server (its forecast
// at a quarter of the distance); its truck's track of the day passes every point. The Pacman
// report, its map and Cumprimento de Setores report the server's 12, as the forecast does, never
// the 48 the track alone would give.
TEST_F(RelatorioPacman, SetorEmExecucaoComoAQueimaDoServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  constexpr int kSetor = 20003;
  ASSERT_EQ(Texto("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CODIGO = 20003 AND DATAHORA_FIM IS NULL"), "1");
  const int queimados = std::stoi(
      Texto("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = 20003 AND CUMPRIDO = 'T'"));
  const int total = std::stoi(Texto("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = 20003"));
  ASSERT_GT(queimados, 0);
  ASSERT_LT(queimados, total);
  // The forecast's figure: the executed share of the forecast distance.
  const double previsao =
      std::stod(Texto("SELECT DIST_TOTAL_EXEC * 100.0 / DIST_TOTAL_PREV FROM SETORES_CUMPRIMENTO_PREVISAO WHERE "
                      "CODIGO_SETOR_CUMPRIMENTO = 20003"));
  const double porcentagem = queimados * 100.0 / total;
  ASSERT_NEAR(previsao, porcentagem, 0.01);
  const std::string textoPorcentagem = plataforma::FormatFloat("0.00", porcentagem) + " %";
  // Vehicle 3 passes every point of the route a minute apart from its collection's start, once.
  if (Texto("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 9300200001 AND 9300200100") == "0")
    Executar(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE LAT INTEGER; DECLARE LON INTEGER; DECLARE INICIO TIMESTAMP; "
        "BEGIN SELECT DATAHORA_INICIO FROM SETORES_COLETA WHERE CODIGO = 20003 INTO :INICIO; "
        "FOR SELECT LATITUDE, LONGITUDE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = 20003 AND TIPO = 'DS' "
        "ORDER BY SEQUENCIA INTO :LAT, :LON DO BEGIN I = I + 1; "
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, EM_COLETA, DATAHORA, "
        "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, IGNICAO, PARADO) VALUES (9300200000 + :I, 3, 3, 'T', "
        "DATEADD(:I MINUTE TO :INICIO), DATEADD(:I * 60 + 10800 SECOND TO :INICIO), :LAT, :LON, 4, 'T', 'F'); "
        "END END");
  const QDate hoje = teste_cliente::DiaDemonstracao();

  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->edtData->setDate(hoje);
  ASSERT_TRUE(Aguardar([&] { return Linha(j->ModeloSetores(), "CODIGO", kSetor) >= 0; }));
  j->grdSetoresCellClick(Linha(j->ModeloSetores(), "CODIGO", kSetor), 0);
  ASSERT_EQ(j->ListaPacmanSetores().GetCount(), 1);
  j->btnImprimir->click();
  TfrmRelatorioPacmanVisualiza* v = j->Visualizacao();
  ASSERT_TRUE(v);
  {
    auto& t = j->cdsRelatorioSetores;
    ASSERT_TRUE(t.Localizar("Codigo", {tabelas::Valor(kSetor)}));
    EXPECT_EQ(t.ValorCampo("NrPacman").ComoInteiro(), total);
    EXPECT_EQ(t.ValorCampo("Cumpridos").ComoInteiro(), queimados);
    EXPECT_EQ(t.ValorCampo("NaoCumpridos").ComoInteiro(), total - queimados);
  }
  EXPECT_EQ(static_cast<int>(PontosDoSetor(*j, kSetor).size()), total - queimados);
  // The map paints the burnt points apart from the others.
  v->pgcControl->setCurrentWidget(v->tsMapas);
  ASSERT_TRUE(Aguardar([&] { return v->MapaDesenhado(); }, 30s));
  ASSERT_TRUE(Aguardar([&] { return Pagina(*v)["setor"].toInt() == kSetor; }));
  EXPECT_EQ(Pagina(*v)["pontos"].toObject(), QJsonObject({{"yellow", queimados}, {"red", total - queimados}}));
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    v->resize(1000, 700);
    QCoreApplication::processEvents();
    v->grab().save(QString::fromStdString((fs::path(capturas) / "pacman_s03_mapa.png").string()));
  }
  const auto pdf = pasta / "pacman_s03.pdf";
  std::string texto = teste_janelas::ImprimirPdf(*v->btnImprimirTodos, pdf);
  ASSERT_FALSE(texto.empty());
  EXPECT_NE(texto.find(textoPorcentagem), std::string::npos) << texto;
  EXPECT_EQ(texto.find("100,00 %"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("Todos Pontos Cumpridos"), std::string::npos) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    fs::copy_file(pdf, fs::path(capturas) / "pacman_s03.pdf", fs::copy_options::overwrite_existing);
  v->btnCancelar->click();

  // Cumprimento de Setores, the synthetic line and the analytic page of the same run.
  QAction* item = programa.Principal->Item("miSinteticoSetores");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  TfrmRelatorioCumprimentoSetor* c = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    c = qobject_cast<TfrmRelatorioCumprimentoSetor*>(programa.Principal->Formulario("frmRelatorioCumprimentoSetor"));
    return c && c->isVisible();
  }));
  c->edtData->setDate(hoje);
  const auto marcar = [&] {
    int linha = -1;
    EXPECT_TRUE(Aguardar([&] { return (linha = Linha(c->ModeloSetores(), "CODIGOSETOR", kSetor)) >= 0; }));
    if (linha >= 0) c->grdSetoresCellClick(linha, 0);
  };
  marcar();
  const auto pdfCumprimento = pasta / "cumprimento_s03.pdf";
  texto = teste_janelas::ImprimirPdf(*c->btnImprimir, pdfCumprimento);
  ASSERT_FALSE(texto.empty());
  EXPECT_NE(texto.find("S03"), std::string::npos) << texto;
  EXPECT_NE(texto.find(textoPorcentagem), std::string::npos) << texto;
  EXPECT_EQ(texto.find("100,00 %"), std::string::npos) << texto;
  c->chkSintetico->setChecked(false);
  marcar();
  texto = teste_janelas::ImprimirPdf(*c->btnImprimir, pdfCumprimento);
  ASSERT_FALSE(texto.empty());
  EXPECT_NE(texto.find(textoPorcentagem), std::string::npos) << texto;
  EXPECT_EQ(texto.find("Todos Pontos Cumpridos"), std::string::npos) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    fs::copy_file(pdfCumprimento, fs::path(capturas) / "cumprimento_s03.pdf", fs::copy_options::overwrite_existing);
  c->close();
}

// RD nonconformities: a row written to the database shows within a refresh; an open run cannot
// be placed; an unknown control is refused; a sector's own control places the run, which leaves
// the list; the reload waits while the dialog is open, so the run sent is the one chosen.
TEST_F(RelatorioPacman, InconformidadesRD) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("InconformidadesRDs1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  TfrmRelatorioInconformidadesRD* j = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    j = qobject_cast<TfrmRelatorioInconformidadesRD*>(programa.Principal->Formulario("frmRelatorioInconformidadesRD"));
    return j && j->isVisible();
  }));
  EXPECT_EQ(j->windowTitle(), "Inconformidades RD");
  EXPECT_TRUE(j->tmrRefresh->isActive());
  const std::string hoje = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  Executar("UPDATE SETORES SET CHAVE_ESTRANGEIRA = 'PM-S1' WHERE CODIGO = 9301");
  Executar(
      fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                  "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9300000021, 0, 95, 9321, '{0}', '{0} 01:00:00', '{0} "
                  "02:00:00')",
                  hoje));
  Executar(
      fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                  "DATAHORA_INICIO) VALUES (9300000022, 0, 95, 9322, '{0}', '{0} 03:00:00')",
                  hoje));
  const auto linha = [&](int64_t codigo) {
    auto& t = j->Lista();
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      if (t.ValorNaLinha(i, t.IndiceCampo("CODIGO_SETOR_REALIZADO")).ComoInteiro() == codigo) return i;
    return 0;
  };
  // Within one refresh.
  ASSERT_TRUE(Aguardar([&] { return linha(9300000021) && linha(9300000022); }, 11s));

  TRespondedor respondedor;
  j->Lista().IrParaRegistro(linha(9300000022));
  j->AlterarSetor1Click();
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains(
        "Não é possível alterar o controle da Rd pois a macro ainda não foi finalizada.");
  }));

  const auto anterior = TfrmRelatorioInconformidadesRD::ExibirDialogo();
  QString controle = "NAO EXISTE";
  bool pausado = false;
  TfrmRelatorioInconformidadesRD::ExibirDialogo() = [&](cliente::TfrmInformarSetor& d) {
    EXPECT_EQ(d.windowTitle(), "Código Controle");
    EXPECT_EQ(d.lblDescricao->text(), "Novo Controle");
    pausado = !j->tmrRefresh->isActive();
    // A reload under the dialog moves the list away from the chosen run.
    j->Lista().IrParaRegistro(linha(9300000022));
    d.edtDescricao->setText(controle);
    return static_cast<int>(QDialog::Accepted);
  };
  j->Lista().IrParaRegistro(linha(9300000021));
  j->AlterarSetor1Click();
  EXPECT_TRUE(pausado);
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Esta RD não foi localizada na tabela de integração"); }));
  EXPECT_TRUE(linha(9300000021));
  controle = "PM-S1";
  j->Lista().IrParaRegistro(linha(9300000021));
  j->AlterarSetor1Click();
  TfrmRelatorioInconformidadesRD::ExibirDialogo() = anterior;
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("RD Alterada com sucesso"); }));
  EXPECT_EQ(linha(9300000021), 0);
  EXPECT_TRUE(linha(9300000022));
  EXPECT_EQ(Texto("SELECT CODIGOSETOR FROM SETORES_REALIZADOS WHERE CODIGO = 9300000022"), "0");
  EXPECT_EQ(Texto("SELECT CODIGOSETOR FROM SETORES_REALIZADOS WHERE CODIGO = 9300000021"), "9301");
  EXPECT_TRUE(j->tmrRefresh->isActive());

  // The default end is 23:00 of the end day; a start after the end day moves back to it.
  Executar(
      fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                  "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9300000023, 0, 95, 9323, '{0}', '{0} 23:30:00', '{0} "
                  "23:50:00')",
                  hoje));
  j->cbxOperacoesChange();
  EXPECT_EQ(linha(9300000023), 0);
  EXPECT_TRUE(linha(9300000022));
  j->edtDataInicial->setDate(QDate::currentDate().addDays(1));
  EXPECT_EQ(j->edtDataInicial->date(), j->edtDataFinal->date());

  // The search, the menu and the print.
  j->edtBuscaVeiculo->setText("'%");
  j->btnFiltrarVeiculo->click();
  EXPECT_EQ(j->Modelo().rowCount(), 0);
  j->pmInconformidadesPopup();
  EXPECT_FALSE(j->AlterarSetor1->isVisible());
}

// The same suite's rows through a relay of the test's own.
class RelatorioPacmanRele : public teste_janelas::ComRele<RelatorioPacman> {
protected:
  template <class J>
  J* AbrirItem(const char* item, const char* formulario) {
    QAction* a = programa.Principal->Item(item);
    EXPECT_TRUE(a && a->isEnabled());
    if (!a) return nullptr;
    a->trigger();
    J* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<J*>(programa.Principal->Formulario(formulario));
      return j && j->isVisible();
    }));
    return j;
  }
};

// The fulfilment by runs: the server gone when the checked runs are asked for; the search's filter
// is back, the list is enabled, every check cleared and nothing printed; the window stays, and once
// the server is back the window prints again.
TEST_F(RelatorioPacmanRele, CumprimentoSemServidorDevolveALista) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = AbrirItem<TfrmRelatorioCumprimentoSetor>("miSinteticoSetores", "frmRelatorioCumprimentoSetor");
  ASSERT_TRUE(j);
  const auto abrirDia = [&] {
    j->edtData->setDate(QDate(2009, 3, 17));
    ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 5; }));
    j->edtBuscaSetores->setText("S1 PACMAN");
    j->btnFiltrarSetores->click();
    ASSERT_EQ(j->ModeloSetores().rowCount(), 2);
    j->grdSetoresTitleClick(0);
  };
  ASSERT_NO_FATAL_FAILURE(abrirDia());
  const auto pdf = pasta / "cumprimento_sem_servidor.pdf";
  ImprimirSemServidor(*j, pdf);
  auto& l = j->Lista();
  for (int i = 1; i <= l.QuantidadeRegistros(); ++i)
    EXPECT_NE(l.ValorNaLinha(i, l.IndiceCampo("SELECIONADO")).ComoTexto(), "T") << i;
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = AbrirItem<TfrmRelatorioCumprimentoSetor>("miSinteticoSetores", "frmRelatorioCumprimentoSetor");
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(abrirDia());
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("60,00 %"), std::string::npos) << texto;
}

// RD nonconformities: the server gone during a reload; the list is enabled, the search's filter
// stays on it, the reload timer runs again and the window stays.
TEST_F(RelatorioPacmanRele, InconformidadesRDSemServidorRetomaORecarregamento) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = AbrirItem<TfrmRelatorioInconformidadesRD>("InconformidadesRDs1", "frmRelatorioInconformidadesRD");
  ASSERT_TRUE(j);
  j->edtBuscaVeiculo->setText("095");
  j->btnFiltrarVeiculo->click();
  const std::string filtro = j->Lista().Filtro();
  ASSERT_FALSE(filtro.empty());
  const std::string erro = SemServidor([&] { j->tmrRefreshTimer(); });
  EXPECT_FALSE(erro.empty()) << "the reload failed without an error";
  EXPECT_TRUE(j->grdVeiculos->isEnabled());
  EXPECT_TRUE(j->tmrRefresh->isActive());
  EXPECT_EQ(j->Lista().Filtro(), filtro);
  EXPECT_TRUE(j->Lista().Filtrado());
  EXPECT_TRUE(j->isVisible());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
}

// A day change with the server gone, in the fulfilment window by sector and by vehicle: each list
// is enabled again with its filter, the by-sector store has no sector left, both windows stay.
TEST_F(RelatorioPacmanRele, DiaSemServidorDevolveAsListas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* s = Abrir();
  ASSERT_TRUE(s);
  s->edtData->setDate(QDate(2009, 3, 17));
  ASSERT_TRUE(Aguardar([&] { return s->ModeloSetores().rowCount() == 3; }));
  s->edtBuscaSetores->setText("S1 PACMAN");
  s->btnFiltrarSetores->click();
  ASSERT_EQ(s->ModeloSetores().rowCount(), 1);
  s->grdSetoresCellClick(0, 0);
  ASSERT_EQ(s->ListaPacmanSetores().GetCount(), 1);
  const std::string filtro = s->Lista().Filtro();
  auto* v = AbrirPorVeiculo();
  ASSERT_TRUE(v);
  v->edtData->setDate(QDate(2009, 3, 17));
  const std::string erroSetor = SemServidor([&] { s->edtData->setDate(QDate(2009, 3, 18)); });
  EXPECT_FALSE(erroSetor.empty()) << "the reload failed without an error";
  EXPECT_TRUE(s->grdSetores->isEnabled());
  EXPECT_EQ(s->Lista().Filtro(), filtro);
  EXPECT_EQ(s->ListaPacmanSetores().GetCount(), 0);
  EXPECT_TRUE(s->isVisible());
  std::string erroVeiculo;
  try {
    v->edtData->setDate(QDate(2009, 3, 18));
  } catch (const std::exception& e) {
    erroVeiculo = e.what();
    programa.DM->TratarExcecao(e);
  }
  EXPECT_FALSE(erroVeiculo.empty()) << "the reload failed without an error";
  EXPECT_TRUE(v->grdSetores->isEnabled());
  EXPECT_TRUE(v->isVisible());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
}

}  // namespace
