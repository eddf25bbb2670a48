// The alarm monitor offscreen against the process's one PonteCliente (demo seed, loopback) with
// alarms of its own for today: the title and groups, the pushed alarms merged (a repeat counted
// once, another day's ignored, a finished one removed), the treatment taken and given back, the
// finishing of a kind awaited and a refused finish keeping the rows, the mass-treatment period and
// vehicle search, and the fleet screen's counters through its receiver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "cliente/alarmes/unRastreamentoAlarmes.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/rastreio/unLocalizarVeiculos.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/gateway_falso.h"

namespace {

namespace fs = std::filesystem;
namespace sdb = ServidorDataBase_Intf;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoAlarmes;

// The fleet screen as the monitor reaches it: what it was told, in order.
struct TFrotaGravadora : cliente::IRecebedorFrota {
  struct TContagem {
    int veiculo, operacao;
    int64_t pendentes, tratamento;
  };
  std::vector<TContagem> contagens;
  void AdicionarPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&) override {}
  void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos&) override {}
  void AdicionarStatus(const sdb::ListaStatusVeiculo&) override {}
  void RecarregarOperacoes() override {}
  void AtualizarPlanosViagem() override {}
  void CriarTelaRastreamentoVeiculo(int32_t, int32_t) override {}
  void AtualizarAlarmesVeiculo(int v, int o, int64_t p, int64_t t) override { contagens.push_back({v, o, p, t}); }
};

// The map service the shared server asks for the address of a new customer's point.
teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}

class MonitorAlarmes : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_monitor_alarmes"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override { Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat", "4000"); }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    if (!fs::exists(pasta / "paginas")) fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    hoje = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // Only this suite's alarms fall on today: the seed's of the day move to another one.
    Executar("DELETE FROM VEICULOS_ALARMES_JUSTIFICATIVA WHERE CODIGOVEICULOSALARMES BETWEEN 72000 AND 72999");
    Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 7200000 AND 7299999");
    Executar("DELETE FROM SETORES_INCONFORM_PACMAN WHERE CODIGOINCONFORMIDADE BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_INCONFORMIDADES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_CUMPRIMENTO WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM ALARMES_EVENTOS_ENTIDADES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM CERCASELETRONICAS_AREAS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM CERCASELETRONICAS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_ATIVOS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM ROTEIRIZADOR_LOTES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM TAB_REP_RESUMO WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM GRUPOSCOLABORADORES_MOTORISTA WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM GRUPOSCOLABORADORES_ENCONTRO WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM GRUPOSCOLABORADORES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM REFERENCIAS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES_AREAS WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM PERMISSOES WHERE CODIGOPERFIL BETWEEN 72000 AND 72999");
    Executar("DELETE FROM PERFIL WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar("DELETE FROM SETORES WHERE CODIGO BETWEEN 72000 AND 72999");
    Executar(
        "UPDATE VEICULOS_ALARMES SET DATAHORA_ALARME = DATEADD(-3 DAY TO DATAHORA_ALARME) WHERE CODIGO < 72000 "
        "AND DATAHORA_ALARME >= '" +
        hoje + "'");
  }
  void TearDown() override {
    if (tela) dm->TelasRastreamento.Frota = nullptr;
    tela.reset();
    Nucleo::TearDown();
  }
  // An alarm of company 1 today at that hour, pending unless told.
  void Alarme(int codigo, int veiculo, int evento, int hora, const std::string& status = "P",
              const std::string& usuario = "NULL") {
    Executar(
        fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, "
                    "CODIGOEMPRESA, CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, "
                    "VELOCIDADE, STATUS, CODIGOUSUARIO, NIVELACESSO, MOTORISTA) VALUES ({}, {}, {}, {}, 1, 1, {}, "
                    "'{} {:02}:00:00', -23550000, -46630000, 40, '{}', {}, 1, 'MOT <b>')",
                    codigo, veiculo, veiculo, veiculo, evento, hoje, hora, status, usuario));
  }
  void Abrir() {
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    tela = std::make_unique<TfrmRastreamentoAlarmes>(nullptr, *dm);
    tela->PausaContadores = 0ms;
    tela->Justificar = [this](const QString& d,
                              const QString& o) -> std::optional<TfrmRastreamentoAlarmes::TJustificativa> {
      pedidos.push_back(d.toStdString());
      if (!justificativa) return std::nullopt;
      return *justificativa;
    };
    tela->resize(1106, 680);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelaRastreamentoAlarmesAberta.load(); }, 10s));
  }
  // The grouped list's TOTAL by vehicle and kind: "veiculo/evento=total" in the list's order.
  std::vector<std::string> Grupos() {
    std::vector<std::string> r;
    auto& t = tela->qryRastreamentoAlarmesAgrupado;
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      r.push_back(fmt::format("{}/{}={}", t.ValorNaLinha(i, t.IndiceCampo("CODIGOVEICULO")).ComoInteiro(),
                              t.ValorNaLinha(i, t.IndiceCampo("CODIGOALARMEEVENTO")).ComoInteiro(),
                              t.ValorNaLinha(i, t.IndiceCampo("TOTAL")).ComoInteiro()));
    return r;
  }
  int64_t TotalVeiculo(int veiculo) {
    auto& t = tela->qryAlarmesVeiculos;
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      if (t.ValorNaLinha(i, t.IndiceCampo("CODIGOVEICULO")).ComoInteiro() == veiculo)
        return t.ValorNaLinha(i, t.IndiceCampo("TOTAL")).ComoInteiro();
    return 0;
  }
  // One pushed round: new alarms (code, vehicle, kind, time) and finished ones (code, vehicle, kind).
  struct TNovo {
    int64_t codigo;
    int veiculo, evento;
    double quando;
  };
  struct TFim {
    int64_t codigo;
    int veiculo, evento;
  };
  static std::unique_ptr<sdb::ListaAlarmesNovos> Rodada(const std::vector<TNovo>& novos,
                                                        const std::vector<TFim>& fins = {}) {
    auto l = std::make_unique<sdb::ListaAlarmesNovos>();
    auto& r = l->Add();
    r.Alarmes_Novos = static_cast<int>(novos.size());
    r.Alarmes_Finalizados = static_cast<int>(fins.size());
    r.ListaDeAlarmesNovos = std::make_unique<sdb::ListaAlarmesPendentes>();
    r.ListaDeAlarmesFinalizados = std::make_unique<sdb::ListaAvisoNovosAlarmes>();
    for (const auto& n : novos) {
      auto& a = r.ListaDeAlarmesNovos->Add();
      a.Codigo = n.codigo;
      a.CodigoVeiculo = n.veiculo;
      a.CodigoAlarmeEvento = n.evento;
      a.DataHora = n.quando;
    }
    for (const auto& f : fins) {
      auto& a = r.ListaDeAlarmesFinalizados->Add();
      a.CodigoAlarmeVeiculo = f.codigo;
      a.CodigoVeiculo = f.veiculo;
      a.CodigoAlarmeEvento = f.evento;
    }
    return l;
  }
  double Hoje(int hora) const {
    const QDate d = QDate::currentDate();
    return plataforma::CodificarData(d.year(), d.month(), d.day()) + plataforma::CodificarHora(hora, 0, 0);
  }
  std::string Titulo() const { return tela->grbGrid->title().toStdString(); }
  std::string Dia() const { return QDate::currentDate().toString("dd/MM/yyyy").toStdString(); }
  // Selects the list's row of that alarm code.
  void Selecionar(int64_t codigo) {
    auto& t = tela->TabelaLista();
    ASSERT_TRUE(t.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))}));
  }
  // The vehicle's alarms taken into treatment once the page is up.
  void TratarVeiculo(int veiculo) {
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
    ASSERT_TRUE(tela->qryRastreamentoAlarmesAgrupado.Localizar("CODIGOVEICULO", {veiculo}));
    tela->miTratarAlarmesVeiculoClick();
    ASSERT_TRUE(tela->FTratando);
  }
  std::string Status(const std::string& codigos) {
    return Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO IN (" + codigos + ") ORDER BY CODIGO");
  }

  std::string hoje;
  std::unique_ptr<TfrmRastreamentoAlarmes> tela;
  std::optional<TfrmRastreamentoAlarmes::TJustificativa> justificativa;
  std::vector<std::string> pedidos;
};
TESTE_CLI_COMPARTILHADA(MonitorAlarmes);

TEST_F(MonitorAlarmes, TituloGruposEAlarmesEmpurrados) {
  Alarme(72001, 7, 20002, 8);
  Alarme(72002, 7, 20002, 9);
  Alarme(72003, 8, 20001, 10);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_EQ(Titulo(), "3 Alarmes Pendentes no dia " + Dia() + "  » 2 Veículos");
  EXPECT_EQ(Grupos(), (std::vector<std::string>{"8/20001=1", "7/20002=2"}));
  // A title click on another column sorts it descending first, then ascending; on "Última
  // Ocorrência" it turns the time's order, and a second click returns it.
  auto& m = *dynamic_cast<cliente::ModeloTabela*>(tela->grdAlarmes->model());
  const struct {
    const char* campo;
    std::vector<std::string> grupos;
  } cliques[] = {{"IDENTIFICADOR", {"8/20001=1", "7/20002=2"}},
                 {"IDENTIFICADOR", {"7/20002=2", "8/20001=1"}},
                 {"DATAHORA", {"7/20002=2", "8/20001=1"}},
                 {"DATAHORA", {"8/20001=1", "7/20002=2"}}};
  for (const auto& c : cliques) {
    tela->grdAlarmesTitleClick(m.Coluna(c.campo));
    EXPECT_EQ(Grupos(), c.grupos) << c.campo;
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
    // The browser paints on its own time: the picture is taken once it had a moment to.
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes.png");
  }

  // Another alarm of that kind for vehicle 7, later: the group reads 3 with the later time. The
  // same alarm pushed again, and one of another day, change nothing.
  Alarme(72004, 7, 20002, 11);
  Alarme(72005, 7, 20002, 12);
  const auto ontem = Hoje(12) - 1;
  tela->AdicionarAlarmesNovos(*Rodada({{72004, 7, 20002, Hoje(11)}, {72005, 7, 20002, ontem}}));
  tela->AdicionarAlarmesNovos(*Rodada({{72004, 7, 20002, Hoje(11)}}));
  tela->AdicionarAlarmesNovos(*Rodada({{72001, 7, 20002, Hoje(8)}}));  // read with the day already
  EXPECT_EQ(Grupos(), (std::vector<std::string>{"7/20002=3", "8/20001=1"}));
  EXPECT_EQ(TotalVeiculo(7), 3);
  EXPECT_EQ(Titulo(), "4 Alarmes Pendentes no dia " + Dia() + "  » 2 Veículos");
  auto& g = tela->qryRastreamentoAlarmesAgrupado;
  ASSERT_TRUE(g.Localizar("CODIGOVEICULO", {7}));
  EXPECT_DOUBLE_EQ(g.ValorCampo("DATAHORA").ComoDecimal(), Hoje(11));

  // Finished elsewhere: the alarm leaves the lists, its group when it was the last; one not
  // listed changes nothing.
  tela->AdicionarAlarmesNovos(*Rodada({}, {{72003, 8, 20001}, {99999, 8, 20001}}));
  EXPECT_EQ(Grupos(), (std::vector<std::string>{"7/20002=3"}));
  EXPECT_EQ(Titulo(), "3 Alarmes Pendentes no dia " + Dia() + "  » 1 Veículo");
}

TEST_F(MonitorAlarmes, TitulosDaListaAgrupadaInteirosNoCabecalho) {
  Alarme(72001, 7, 20002, 8);
  // A header drawn wider than the list's cells, as desktop styles do: the widths the catalogue
  // gives in the cells' characters no longer hold the titles.
  const QFont antes = QApplication::font("QHeaderView");
  struct TRestaurar {
    QFont f;
    ~TRestaurar() { QApplication::setFont(f, "QHeaderView"); }
  } restaurar{antes};
  QFont largo = antes;
  largo.setBold(true);
  largo.setLetterSpacing(QFont::PercentageSpacing, 130);
  QApplication::setFont(largo, "QHeaderView");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto* cabecalho = tela->grdAlarmes->horizontalHeader();
  const auto* m = tela->grdAlarmes->model();
  ASSERT_EQ(cabecalho->font().letterSpacing(), 130);
  QStringList vistos;
  for (int c = 0; c < m->columnCount(); ++c) {
    if (tela->grdAlarmes->isColumnHidden(c)) continue;
    const QString titulo = m->headerData(c, Qt::Horizontal).toString();
    vistos << titulo;
    EXPECT_GE(cabecalho->sectionSize(c), cabecalho->fontMetrics().horizontalAdvance(titulo)) << titulo.toStdString();
  }
  EXPECT_TRUE(vistos.contains("Identificador"));
  EXPECT_TRUE(vistos.contains("Última Ocorrência"));
}

// The widths hold the titles as drawn without a selection; a selected row must not draw them
// another way (styles draw the titles of a selection's columns in bold, wider than their widths).
TEST_F(MonitorAlarmes, LinhaSelecionadaNaoMudaOsTitulos) {
  Alarme(72001, 7, 20002, 8);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto* grade = tela->grdAlarmes;
  ASSERT_GT(grade->model()->rowCount(), 0);
  grade->clearSelection();
  const QImage semSelecao = grade->horizontalHeader()->grab().toImage();
  grade->selectRow(0);
  ASSERT_TRUE(grade->selectionModel()->hasSelection());
  EXPECT_EQ(grade->horizontalHeader()->grab().toImage(), semSelecao);
}

// The monitor opens looking at what it lists: the day's pending alarms, or, on a day without
// any, the fleet the user follows; and treatment brings the chosen alarm into the view.
TEST_F(MonitorAlarmes, MapaAbreNosAlarmesOuNaFrota) {
  const auto estado = [&] {
    auto f = tela->Pagina()->Chamar("estado", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object();
  };
  // Waits for the view to settle inside the box (south, west, north, east) at a street's zoom.
  const auto olhaPara = [&](double s, double o, double n, double l) {
    return teste_cliente::Aguardar(
        [&] {
          const QJsonObject e = estado();
          const double lat = e["lat"].toDouble(), lng = e["lng"].toDouble();
          return e["zoom"].toInt() >= 11 && lat >= s && lat <= n && lng >= o && lng <= l;
        },
        30s);
  };

  // No alarm today: the fleet of OPERADOR's control groups, from its units' last positions.
  const std::string caixa = Texto(
      "SELECT MIN(RP.LATITUDE) || ';' || MIN(RP.LONGITUDE) || ';' || MAX(RP.LATITUDE) || ';' || MAX(RP.LONGITUDE) "
      "FROM VEICULOS V JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' "
      "JOIN VEICULOSDISPOSITIVOS_PERIODICO VDP ON VDP.CODIGO = VD.CODIGO JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO "
      "= VDP.CODIGOULTIMOPERIODICO JOIN USUARIOS U ON U.NOME = 'OPERADOR' AND U.CODIGOEMPRESA = V.CODIGOEMPRESA "
      "WHERE RP.LATITUDE <> 0 AND EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE UG JOIN GRUPOSCONTROLE_VEICULOS GV "
      "ON GV.CODIGOGRUPOCONTROLE = UG.CODIGOGRUPOCONTROLE WHERE UG.CODIGOUSUARIO = U.CODIGO AND GV.CODIGOVEICULO = "
      "V.CODIGO)");
  const QStringList c = QString::fromStdString(caixa).split(';');
  ASSERT_EQ(c.size(), 4) << caixa;
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  EXPECT_TRUE(olhaPara(c[0].toDouble() / 1e6, c[1].toDouble() / 1e6, c[2].toDouble() / 1e6, c[3].toDouble() / 1e6))
      << QJsonDocument(estado()).toJson().toStdString() << " " << caixa;
  tela.reset();

  // Two alarms a few streets apart: the view holds both, not one of the fleet's other places.
  Alarme(72301, 7, 20002, 8);
  Alarme(72302, 8, 20001, 9);
  Executar("UPDATE VEICULOS_ALARMES SET LATITUDE = -23570000, LONGITUDE = -46650000 WHERE CODIGO = 72302");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  EXPECT_TRUE(olhaPara(-23.562, -46.642, -23.558, -46.638)) << QJsonDocument(estado()).toJson().toStdString();
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_abertura.png");
  }

  // Treating vehicle 8: its alarm is the chosen one, and the view moves to it.
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(8));
  EXPECT_TRUE(olhaPara(-23.575, -46.655, -23.565, -46.645)) << QJsonDocument(estado()).toJson().toStdString();
}

// The demonstration's OPERADOR holds the monitor's treatment in the menu tree: on a pending
// alarm's row the grid's menu offers "Tratar Alarmes deste Veículo", and choosing it takes the
// vehicle's alarms into treatment.
TEST_F(MonitorAlarmes, OperadorTrataPeloItemDoMenu) {
  Alarme(72021, 7, 20001, 9);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  ASSERT_TRUE(tela->qryRastreamentoAlarmesAgrupado.Localizar("CODIGOVEICULO", {7}));
  tela->pmMenuPopupAlarmes(true);
  ASSERT_TRUE(tela->miTratarAlarmesVeiculo->isVisible());
  EXPECT_EQ(tela->miTratarAlarmesVeiculo->text(), "Tratar Alarmes deste Veículo");
  tela->miTratarAlarmesVeiculo->trigger();
  EXPECT_TRUE(tela->FTratando);
  EXPECT_EQ(Status("72021"), "T");
}

// The demonstration's alarm kinds reach the list at their own levels: the driver's panic and
// speeding high, leaving the area medium, a missed collection point low.
TEST_F(MonitorAlarmes, NiveisDosAlarmesDaDemonstracao) {
  const struct {
    int codigo, evento;
    const char* nivel;
  } casos[] = {{72091, 20004, "ALTO"}, {72092, 20002, "ALTO"}, {72093, 20001, "MÉDIO"}, {72094, 20003, "BAIXO"}};
  for (const auto& c : casos) Alarme(c.codigo, 7, c.evento, 9);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The vehicle's alarms listed one by one (taken into treatment).
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  for (const auto& c : casos) {
    ASSERT_NO_FATAL_FAILURE(Selecionar(c.codigo));
    EXPECT_EQ(tela->TabelaLista().ValorCampo("NIVEL").ComoTexto(), c.nivel) << c.evento;
  }
}

TEST_F(MonitorAlarmes, TratamentoValidarTipoERecusaDoServidor) {
  Alarme(72011, 7, 20002, 8);
  Alarme(72012, 7, 20002, 9);
  Alarme(72013, 7, 20002, 10);
  Alarme(72014, 7, 20001, 11);
  Alarme(72015, 7, 20001, 12);
  Alarme(72016, 8, 20001, 7, "T", "1");  // held by another operator (ADMIN)
  ASSERT_NO_FATAL_FAILURE(Abrir());
  TFrotaGravadora frota;
  dm->TelasRastreamento.Frota = &frota;
  dm->TelaRastreamentoGeralAberta = true;
  teste_cliente::TRespondedor respondedor;

  // Vehicle 8's alarms are another operator's: the treatment does not start and nothing is
  // given back.
  auto& g = tela->qryRastreamentoAlarmesAgrupado;
  ASSERT_TRUE(g.Localizar("CODIGOVEICULO", {8}));
  tela->miTratarAlarmesVeiculoClick();
  EXPECT_FALSE(tela->FTratando);
  EXPECT_TRUE(respondedor.Textos().contains("Já há um operador tratando estes alarmes."));
  EXPECT_EQ(Status("72016"), "T");
  EXPECT_TRUE(frota.contagens.empty());

  ASSERT_TRUE(g.Localizar("CODIGOALARMEEVENTO;CODIGOVEICULO", {20002, 7}));
  tela->miTratarAlarmesVeiculoClick();
  ASSERT_TRUE(tela->FTratando);
  EXPECT_EQ(Status("72011,72012,72013,72014,72015"), "T,T,T,T,T");
  EXPECT_EQ(tela->TabelaLista().QuantidadeRegistros(), 5);
  EXPECT_EQ(Titulo().rfind("Tratando Alarmes do Veículo » ", 0), 0u) << Titulo();
  // A grouping column shows only under its grouping's own name (these alarms name none): never
  // under the field's name, whenever the list is laid out again.
  auto agrupamentosCrus = [&] {
    auto* m = dynamic_cast<cliente::ModeloTabela*>(tela->grdAlarmes->model());
    QStringList crus;
    for (const char* campo : {"AGRUPAMENTO_1", "AGRUPAMENTO_2"}) {
      const int c = m ? m->Coluna(campo) : -1;
      if (c >= 0 && !tela->grdAlarmes->isColumnHidden(c) &&
          m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == campo)
        crus << campo;
    }
    return crus;
  };
  EXPECT_EQ(agrupamentosCrus(), QStringList{});
  // The speed with its unit, as the grid shows it.
  {
    auto* m = tela->grdAlarmes->model();
    const int c = dynamic_cast<cliente::ModeloTabela*>(m)->Coluna("VELOCIDADE");
    ASSERT_GE(c, 0);
    const QModelIndex i = m->index(0, c);
    EXPECT_EQ(static_cast<QStyledItemDelegate*>(tela->grdAlarmes->itemDelegateForIndex(i))
                  ->displayText(m->data(i), QLocale())
                  .toStdString(),
              "40 Km/h");
  }
  ASSERT_FALSE(frota.contagens.empty());
  EXPECT_EQ(frota.contagens.back().veiculo, 7);
  EXPECT_EQ(frota.contagens.back().tratamento, 5);

  // A finish the server refuses (the alarm was closed behind the screen's back) keeps the rows
  // and shows the server's message.
  justificativa = TfrmRastreamentoAlarmes::TJustificativa{"Verificado", "OBS"};
  Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'F' WHERE CODIGO = 72015");
  ASSERT_NO_FATAL_FAILURE(Selecionar(72015));
  tela->FStatusTratamento = "F";
  tela->FinalizarAlarmeSelecionado();
  EXPECT_EQ(tela->TabelaLista().QuantidadeRegistros(), 5);
  EXPECT_TRUE(respondedor.Textos().filter("não está aberto").size() == 1)
      << respondedor.Textos().join("|").toStdString();
  Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T' WHERE CODIGO = 72015");

  // All of the kind: its 3 rows and its group go, the vehicle's total drops by 3, the vehicle
  // filter still on.
  ASSERT_NO_FATAL_FAILURE(Selecionar(72012));
  respondedor.Acrescentar("&Sim");
  tela->FinalizarAlarmesTipo();
  EXPECT_EQ(Status("72011,72012,72013,72014,72015"), "F,F,F,T,T");
  EXPECT_EQ(tela->TabelaLista().QuantidadeRegistros(), 2);
  EXPECT_EQ(tela->qryRastreamentoAlarmes.Filtro().find("CODIGOVEICULO = 7") != std::string::npos, true);
  EXPECT_EQ(Grupos(), (std::vector<std::string>{"7/20001=2", "8/20001=1"}));
  EXPECT_EQ(TotalVeiculo(7), 2);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return frota.contagens.back().tratamento == 2; }, 5s));
  EXPECT_EQ(agrupamentosCrus(), QStringList{}) << "after alarms were treated";

  // The last two one by one: the last ends the treatment, which gives back nothing left.
  ASSERT_NO_FATAL_FAILURE(Selecionar(72014));
  tela->FinalizarAlarmeSelecionado();
  EXPECT_TRUE(tela->FTratando);
  ASSERT_NO_FATAL_FAILURE(Selecionar(72015));
  tela->FinalizarAlarmeSelecionado();
  EXPECT_FALSE(tela->FTratando);
  EXPECT_EQ(Status("72014,72015"), "F,F");
  EXPECT_EQ(Grupos(), (std::vector<std::string>{"8/20001=1"}));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES_JUSTIFICATIVA WHERE CODIGOVEICULOSALARMES "
                  "BETWEEN 72011 AND 72015"),
            "5");
}

TEST_F(MonitorAlarmes, PararTratamentoDevolveOsAlarmes) {
  Alarme(72021, 7, 20002, 8);
  Alarme(72022, 7, 20001, 9);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(tela->qryRastreamentoAlarmesAgrupado.Localizar("CODIGOALARMEEVENTO", {20002}));
  tela->miTratarAlarmesVeiculoClick();
  ASSERT_TRUE(tela->FTratando);
  EXPECT_EQ(Status("72021,72022"), "T,T");
  // The selected alarm on the map, once it rests: its marker and a circle in the user's colour of
  // its level.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva() && tela->FUltimoAlarmePlotado != 0; }, 30s));
  const auto contagem = [&] {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object()["alarmes"].toObject();
  };
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return contagem()["marcadores"].toInt() == 1; }, 10s));
  {
    // Red, yellow and aqua by default for high, medium and low.
    const std::string nivel = tela->TabelaLista().ValorCampo("NIVEL").ComoTexto();
    const char* cor = nivel == "ALTO" ? "#ff0000" : nivel == "MÉDIO" ? "#ffff00" : "#00ffff";
    EXPECT_EQ(contagem()["cores"].toObject()[cor].toInt(), 1)
        << nivel << " " << QJsonDocument(contagem()["cores"].toObject()).toJson().toStdString();
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_tratamento.png");
  }
  // The vehicle open in a vehicle screen: its alarms are treated there, nothing is sent.
  teste_cliente::TRespondedor respondedor;
  dm->TelaRastreamentoVeiculoAberta = true;
  dm->AdicionarVeiculoEmRastreamento(7);
  justificativa = TfrmRastreamentoAlarmes::TJustificativa{"Verificado", ""};
  tela->FStatusTratamento = "F";
  for (auto finalizar :
       {&TfrmRastreamentoAlarmes::FinalizarAlarmeSelecionado, &TfrmRastreamentoAlarmes::FinalizarAlarmesTipo}) {
    respondedor.Acrescentar("&Sim");
    (tela.get()->*finalizar)();
  }
  EXPECT_EQ(respondedor.Textos().filter("Alarmes sendo tratados na tela de rastreamento de veículos!").size(), 2);
  EXPECT_TRUE(pedidos.empty());
  EXPECT_EQ(Status("72021,72022"), "T,T");
  dm->RemoverVeiculoEmRastreamento(7);
  dm->TelaRastreamentoVeiculoAberta = false;

  tela->miPararTratamentoVeiculoClick();
  EXPECT_FALSE(tela->FTratando);
  EXPECT_EQ(Status("72021,72022"), "P,P");
  EXPECT_EQ(Titulo(), "2 Alarmes Pendentes no dia " + Dia() + "  » 1 Veículo");
}

// A fence-rule alarm (origin 1) of kind 7 (every fence of its operation: the seed's two of
// operation 1): its marker, both fences added and framed with it, then shown. Another alarm and the
// first again: the fences are shown again, not sent twice; the same alarm again draws nothing.
TEST_F(MonitorAlarmes, AlarmeDeCercaDesenhaAsCercasDaOperacao) {
  Executar("UPDATE ALARMES_EVENTOS_ENTIDADES SET CODIGOVALOR = 0 WHERE CODIGOALARMESEVENTOS = 20001");
  Alarme(72041, 7, 20001, 8);
  Alarme(72042, 7, 20002, 9);
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 1 WHERE CODIGO = 72041");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  std::vector<std::string> chamadas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    chamadas.push_back(f.toStdString() + (f == "addCercaEletronica" || f == "showCercaEletronica"
                                              ? ":" + a.back().dump()
                                              : std::string()));
  };
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  ASSERT_TRUE(tela->qryRastreamentoAlarmesAgrupado.Localizar("CODIGOALARMEEVENTO", {20001}));
  tela->miTratarAlarmesVeiculoClick();
  ASSERT_TRUE(tela->FTratando);
  const auto plotar = [&](int64_t codigo) {
    chamadas.clear();
    ASSERT_NO_FATAL_FAILURE(Selecionar(codigo));
    tela->PlotarAlarme();
  };
  ASSERT_NO_FATAL_FAILURE(plotar(72041));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "addCercaEletronica:20001",
                                                "addCercaEletronica:20002", "zoomBounds", "showAlarme"}));
  const auto contagem = [&](const char* camada) {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object()[camada].toObject()["poligonos"].toInt();
  };
  EXPECT_EQ(contagem("cerca:20001"), 4);  // its four macro-sectors
  EXPECT_EQ(contagem("cerca:20002"), 1);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_cercas.png");
  }
  ASSERT_NO_FATAL_FAILURE(plotar(72042));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "showAlarme"}));
  ASSERT_NO_FATAL_FAILURE(plotar(72041));
  EXPECT_EQ(chamadas,
            (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "showCercaEletronica:20001",
                                      "showCercaEletronica:20002", "zoomBounds", "showAlarme"}));
  ASSERT_NO_FATAL_FAILURE(plotar(72041));
  EXPECT_TRUE(chamadas.empty());
  Executar("UPDATE ALARMES_EVENTOS_ENTIDADES SET CODIGOVALOR = 20001 WHERE CODIGOALARMESEVENTOS = 20001");
}

TEST_F(MonitorAlarmes, TratamentoEmMassaPeriodoEBusca) {
  Alarme(72031, 7, 20002, 8);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor respondedor;
  tela->cbTratamentoEmMassa->setChecked(true);
  tela->cbTratamentoEmMassaClick();
  EXPECT_TRUE(tela->gbTratamentoEmMassa->isVisibleTo(tela.get()));
  EXPECT_FALSE(tela->pnlFiltroData->isVisibleTo(tela.get()));
  EXPECT_EQ(Titulo(), "Nenhum registro encontrado");

  // "No dia de" 22:00 to 06:00 ends the next day at 06:00:59.
  tela->edtData->setDate(QDate(2026, 3, 10));
  tela->edtHoraInicioVisita->setTime(QTime(22, 0));
  tela->edtHoraTerminoVisita->setTime(QTime(6, 0));
  tela->AtualizarPeriodoTratamento();
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", tela->InicioPeriodo()), "10/03/2026 22:00:00");
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", tela->FimPeriodo()), "11/03/2026 06:00:59");

  tela->btnAplicarFiltroClick();
  EXPECT_TRUE(respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"));
  EXPECT_FALSE(tela->FTratando);

  // The search: a quote in the text is a character to find, nothing breaks.
  auto& v = tela->qryMostrarVeiculos;
  ASSERT_TRUE(v.Ativa());
  const int todos = v.QuantidadeRegistros();
  ASSERT_GT(todos, 1);
  const std::string placa = v.ValorNaLinha(1, v.IndiceCampo("PLACA")).ComoTexto();
  struct Caso {
    std::string texto;
    bool algum;
  };
  for (const Caso& c : {Caso{placa, true}, Caso{"' OR 1=1 --", false}, Caso{"x'y", false}, Caso{"", true}}) {
    SCOPED_TRACE(c.texto);
    tela->edtBuscaVeiculo->setText(QString::fromStdString(c.texto));
    tela->btnFiltrarVeiculoClick();
    if (c.texto.empty())
      EXPECT_EQ(v.QuantidadeRegistros(), todos);
    else
      EXPECT_EQ(v.QuantidadeRegistros() > 0, c.algum);
  }

  // A chosen vehicle and the day's period: its alarm is taken into treatment.
  tela->crbPeriodoVisita->setChecked(true);
  tela->edtData->setDate(QDate::currentDate());
  tela->edtHoraInicioVisita->setTime(QTime(0, 0));
  tela->edtHoraTerminoVisita->setTime(QTime(23, 59));
  tela->FVeiculoEscolhido = 7;
  tela->btnAplicarFiltroClick();
  EXPECT_TRUE(tela->FTratando);
  EXPECT_EQ(Status("72031"), "T");
  EXPECT_EQ(tela->TabelaLista().QuantidadeRegistros(), 1);
  tela->cbTratamentoEmMassa->setChecked(false);
  tela->cbTratamentoEmMassaClick();
  EXPECT_FALSE(tela->FTratando);
  EXPECT_EQ(Status("72031"), "P");
}

// A route alarm (origin 3): no marker of its own; the history from the related event to the alarm
// as tracks with their stops (the satellite's form null, the session having no correction area),
// and the route between the two. A switch of map type keeps the tracks, zoom and centre; a segment
// click and a track index out of range answer their balloons. Without history in the period the
// dispatcher is told, and the route still goes.
TEST_F(MonitorAlarmes, AlarmeDeRotaDesenhaTrilhasEARota) {
  Alarme(72051, 7, 20002, 3);
  Alarme(72052, 7, 20002, 4);
  Executar(
      fmt::format("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 3, EVENTORELACAO_DATAHORA = '{0} 01:00:00', "
                  "EVENTORELACAO_LATITUDE = -23540000, EVENTORELACAO_LONGITUDE = -46620000 WHERE CODIGO = 72051",
                  hoje));
  Executar(
      fmt::format("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 3, EVENTORELACAO_DATAHORA = '{0} 03:30:00', "
                  "EVENTORELACAO_LATITUDE = -23540000, EVENTORELACAO_LONGITUDE = -46620000 WHERE CODIGO = 72052",
                  hoje));
  // Five points between 01:30 and 02:30 (before the seed's working day, which today's
  // history holds up to the moment the database was loaded), one of them stopped for twenty minutes; then, two hours
  // later, four more, the third exactly an hour after the second.
  const struct {
    int codigo, minuto, lat, velocidade;
    const char* parado;
    double movimento;
  } pontos[] = {{7200001, 0, -23540000, 30, "F", 0},   {7200002, 10, -23542000, 40, "F", 0},
                {7200003, 20, -23544000, 0, "T", 300}, {7200004, 40, -23546000, 50, "F", 0},
                {7200005, 60, -23550000, 20, "F", 0},  {7200006, 180, -23552000, 30, "F", 0},
                {7200007, 185, -23553000, 30, "F", 0}, {7200008, 245, -23554000, 30, "F", 0},
                {7200009, 246, -23555000, 30, "F", 0}};
  for (const auto& p : pontos)
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({}, 7, 7, "
                    "DATEADD({} MINUTE TO TIMESTAMP '{} 01:30:00'), {}, -46625000, {}, '{}', {})",
                    p.codigo, p.minuto, hoje, p.lat, p.velocidade, p.parado, p.movimento / 86400.0));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  struct TChamada {
    std::string funcao;
    nlohmann::ordered_json argumentos;
  };
  std::vector<TChamada> chamadas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    chamadas.push_back({f.toStdString(), a});
  };
  std::vector<std::string> informados;
  tela->Informar = [&](const QString& t) { informados.push_back(t.toStdString()); };
  const auto nomes = [&] {
    std::vector<std::string> r;
    for (const auto& c : chamadas) r.push_back(c.funcao);
    return r;
  };
  const auto pagina = [&](const char* funcao) {
    auto f = tela->Pagina()->Chamar(funcao, "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8());
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));

  ASSERT_NO_FATAL_FAILURE(Selecionar(72051));
  chamadas.clear();
  tela->PlotarAlarme();
  const std::vector<std::string> nomesRota = nomes();
  ASSERT_FALSE(nomesRota.empty());
  EXPECT_EQ(std::count(nomesRota.begin(), nomesRota.end(), "addAlarme"), 0);
  EXPECT_EQ(nomesRota.front(), "clearAlarme");
  EXPECT_EQ(nomesRota[1], "limparLegenda");
  EXPECT_EQ(nomesRota[2], "clearHistoricos");
  EXPECT_EQ(nomesRota.back(), "showAlarme");
  EXPECT_EQ(nomesRota[nomesRota.size() - 2], "roteirizar");
  ASSERT_GT(tela->FHistoricos.Count(), 0);
  int trilhas = 0, pontosEnviados = 0, paradas = 0;
  for (const auto& c : chamadas) {
    if (c.funcao == "addHistorico") {
      ASSERT_EQ(c.argumentos.size(), 8u);
      EXPECT_EQ(c.argumentos[0].get<int>(), trilhas++);
      pontosEnviados += static_cast<int>(c.argumentos[3].size());
      EXPECT_TRUE(c.argumentos[4].is_null() && c.argumentos[5].is_null()) << c.argumentos.dump();
      EXPECT_EQ(c.argumentos[7], true);
    }
    if (c.funcao == "addParadas") {
      paradas += static_cast<int>(c.argumentos[1].size());
      EXPECT_TRUE(c.argumentos[2].is_null());
    }
    if (c.funcao == "roteirizar") {
      EXPECT_EQ(c.argumentos.dump(), R"([[{"lat":-23.55,"lng":-46.63},{"lat":-23.54,"lng":-46.62}]])");
    }
  }
  EXPECT_EQ(trilhas, tela->FHistoricos.Count());
  EXPECT_EQ(pontosEnviados, 5);
  int paradasTrilhas = 0;  // by the operation's stop rule
  for (int i = 0; i < tela->FHistoricos.Count(); ++i)
    if (tela->FHistoricos.GetItem(i)->Paradas) paradasTrilhas += tela->FHistoricos.GetItem(i)->Paradas->Count();
  EXPECT_EQ(paradas, paradasTrilhas);
  EXPECT_TRUE(informados.empty());
  const QJsonDocument antes = pagina("dadosHistoricos");
  ASSERT_EQ(antes.array().size(), trilhas);
  EXPECT_EQ(pagina("contagem").object()["historicos"].toObject()["polylines"].toInt(), trilhas);
  EXPECT_EQ(pagina("contagem").object()["paradas"].toObject()["marcadores"].toInt(), paradasTrilhas);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_rota.png");
  }

  // The other map type: the same tracks in its form (the same, without areas), zoom and centre.
  const QJsonDocument vista = pagina("estado");
  {
    auto f = tela->Pagina()->Chamar("setMapType", R"(["S"])");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  }
  EXPECT_EQ(pagina("estado").object()["tipo"].toString(), "S");
  EXPECT_EQ(pagina("estado").object()["zoom"], vista.object()["zoom"]);
  EXPECT_EQ(pagina("estado").object()["lat"], vista.object()["lat"]);
  EXPECT_EQ(pagina("dadosHistoricos"), antes);

  // The balloon of the first segment of the first track, and of a track that is not there.
  const cliente::web::GArrayLatLng& p0 = tela->FHistoricos.GetItem(0)->Pontos;
  ASSERT_GE(p0.Count(), 2);
  auto balao = tela->GetInfoHistorico(0, 0, p0.GetItems(0).Latitude, p0.GetItems(0).Longitude, p0.GetItems(1).Latitude,
                                      p0.GetItems(1).Longitude);
  EXPECT_EQ(balao.result().toStdString().rfind("<b>Informações do trajeto 0</b><br/>Data e Hora: <b>", 0), 0u)
      << balao.result().toStdString();
  EXPECT_EQ(tela->GetInfoHistorico(4, 0, 0, 0, 0, 0).result().toStdString(),
            fmt::format("IndexHistorico > Historicos.Count-1 -> 4 > {}", tela->FHistoricos.Count() - 1));

  // The alarm's balloon from the selected row, its values escaped.
  const std::string info = tela->GetInfoAlarme(0).result().toStdString();
  EXPECT_NE(info.find("Velocidade: <b>40 Km/h</b><br />"), std::string::npos) << info;
  EXPECT_NE(info.find("Motorista: <b>MOT &lt;b&gt;</b><br />"), std::string::npos) << info;

  // A reference's balloon from the server (the seed's garage).
  const std::string referencia = tela->GetInfoCliRef(20001, "ref").result().toStdString();
  EXPECT_EQ(referencia.rfind("<b>Referência</b>", 0), 0u) << referencia;
  EXPECT_NE(referencia.find("GARAGEM CENTRAL"), std::string::npos) << referencia;

  // The logged driver's shift from 01:00 to 06:00, cut at the two hours' gap (above the hour of
  // connection time: the seed's operation keeps none); the point an hour after the last stays in
  // its track. The itinerary's stops are those of at least 00:02:30.
  tela->FMotoristaLogin = 1;
  tela->FDataHoraLogin = Hoje(1);
  tela->FDataHoraLogout = Hoje(6);
  tela->FMostrandoHistorico = false;
  chamadas.clear();
  tela->miMostrarHistoricoItinerarioClick();
  EXPECT_TRUE(tela->FMostrandoHistorico);
  {
    std::vector<std::string> vistos;
    for (const auto& c : chamadas)
      if (c.funcao == "addHistorico")
        vistos.push_back(fmt::format("{}:{}", c.argumentos[0].get<int>(), c.argumentos[3].size()));
      else if (c.funcao == "addParadas")
        vistos.push_back(fmt::format("p{}:{}", c.argumentos[0].get<int>(), c.argumentos[1].size()));
      else
        vistos.push_back(c.funcao);
    EXPECT_EQ(vistos, (std::vector<std::string>{"clearHistoricos", "0:5", "p0:1", "1:4", "p1:0"}));
  }
  EXPECT_EQ(pagina("dadosHistoricos").array().size(), 2);
  // Again: the tracks go.
  chamadas.clear();
  tela->miMostrarHistoricoItinerarioClick();
  EXPECT_FALSE(tela->FMostrandoHistorico);
  EXPECT_EQ(nomes(), (std::vector<std::string>{"clearHistoricos"}));
  EXPECT_EQ(tela->FHistoricos.Count(), 0);

  // The last hundred points up to the alarm (the morning's five and the seed's older history; none
  // after 03:00), cut into trips; again: they go.
  chamadas.clear();
  tela->miMostrarHistoricoClick();
  EXPECT_TRUE(tela->FMostrandoHistorico);
  {
    int enviados = 0;
    for (const auto& c : chamadas)
      if (c.funcao == "addHistorico") enviados += static_cast<int>(c.argumentos[3].size());
    EXPECT_EQ(enviados, 100);
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.front().funcao, "clearHistoricos");
  }
  const cliente::web::GHistorico* ultima = tela->FHistoricos.Last();
  ASSERT_NE(ultima, nullptr);
  EXPECT_DOUBLE_EQ(ultima->Pontos.Last().Latitude, -23.55);  // the 02:30 point, the last before the alarm
  tela->miMostrarHistoricoClick();
  EXPECT_FALSE(tela->FMostrandoHistorico);
  EXPECT_EQ(tela->FHistoricos.Count(), 0);

  // No history between the related event and the alarm.
  chamadas.clear();
  ASSERT_NO_FATAL_FAILURE(Selecionar(72052));
  tela->PlotarAlarme();
  EXPECT_EQ(informados, (std::vector<std::string>{"Nenhum histórico encontrado no período."}));
  EXPECT_EQ(tela->FHistoricos.Count(), 0);
  const std::vector<std::string> nomesSemHistorico = nomes();
  EXPECT_EQ(std::count(nomesSemHistorico.begin(), nomesSemHistorico.end(), "addHistorico"), 0);
  EXPECT_EQ(std::count(nomesSemHistorico.begin(), nomesSemHistorico.end(), "roteirizar"), 1);
  EXPECT_TRUE(pagina("dadosHistoricos").array().isEmpty());
}

// A pacman non-conformity (origin 6) of the seed's sector 20001: no marker of its own, the legend,
// the vehicle's history of its period (none: the dispatcher is told) and its points by sequence,
// fulfilled in order yellow, out of order blue, not fulfilled red with the link to justify it (its
// row's code as data) in place of its time; the texts escaped. Justifying without a choice is
// refused with its message; with one, the point's justification and observation are stored.
TEST_F(MonitorAlarmes, InconformidadePacmanPontosEJustificativa) {
  Executar("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, DATA_CUMPRIMENTO, ATIVO) VALUES (72001, 20001, '" +
           hoje + "', 'T')");
  Executar(
      "INSERT INTO SETORES_INCONFORMIDADES (CODIGO, CODIGOCUMPRIMENTO, CODIGOVEICULO, CODIGODISPOSITIVO, "
      "NR_INCONFORMIDADES, DATAHORA_INICIO, DATAHORA_FIM) VALUES (72001, 72001, 7, 7, 1, '" +
      hoje + " 05:00:00', '" + hoje + " 06:00:00')");
  const struct {
    int codigo, sequencia;
    const char *real, *cumprido, *rua;
  } pontos[] = {{72001, 3, "T", "T", "RUA C"}, {72002, 2, "F", "F", "RUA <B>"}, {72003, 1, "T", "F", "RUA A"}};
  for (const auto& p : pontos) {
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
                    "TRANSVERSAL_FIM, LATITUDE, LONGITUDE) VALUES ({}, {}, '{}', 'T1', 'T2', {}, -46630000)",
                    p.codigo, p.sequencia, p.rua, -23550000 - p.sequencia * 1000));
    Executar(
        fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, "
                    "LONGITUDE, CUMPRIDO, DATAHORA, ORDEM_CUMPRIDO) VALUES (72001, {}, {}, -46630000, '{}', "
                    "'{} 05:{:02}:00', {})",
                    p.codigo, -23550000 - p.sequencia * 1000, p.real, hoje, p.sequencia * 10, p.sequencia));
    Executar(fmt::format(
        "INSERT INTO SETORES_INCONFORM_PACMAN (CODIGOINCONFORMIDADE, CODIGOPACMAN, CUMPRIDO) VALUES (72001, {}, '{}')",
        p.codigo, p.cumprido));
  }
  Alarme(72061, 7, 20002, 9);
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 6, CODIGOINCONFORMPACMAN = 72001 WHERE CODIGO = 72061");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  std::vector<std::pair<std::string, nlohmann::ordered_json>> chamadas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    chamadas.emplace_back(f.toStdString(), a);
  };
  std::vector<std::string> informados;
  tela->Informar = [&](const QString& t) { informados.push_back(t.toStdString()); };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  ASSERT_NO_FATAL_FAILURE(Selecionar(72061));
  tela->PlotarAlarme();

  std::vector<std::string> nomes;
  nlohmann::ordered_json pacman;
  for (const auto& [f, a] : chamadas) {
    nomes.push_back(f);
    if (f == "addPacman") pacman = a.at(0);
  }
  EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "addAlarme"), 0);
  EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "mostrarLegenda"), 1);
  EXPECT_EQ(informados, (std::vector<std::string>{"Nenhum histórico encontrado no período."}));
  ASSERT_EQ(pacman.size(), 3u) << pacman.dump();
  const struct {
    const char *titulo, *cor;
    bool justificar;
  } esperados[] = {{"1", "blue", false}, {"2", "red", true}, {"3", "yellow", false}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string html = pacman[i]["html"].get<std::string>();
    EXPECT_EQ(pacman[i]["title"], esperados[i].titulo);
    EXPECT_EQ(pacman[i]["cor"], esperados[i].cor);
    EXPECT_EQ(html.find("data-justificar=") != std::string::npos, esperados[i].justificar) << html;
    EXPECT_EQ(html.find("Data Hora Cumprimento") == std::string::npos, esperados[i].justificar) << html;
    EXPECT_EQ(html.find("javascript:"), std::string::npos) << html;
  }
  EXPECT_NE(pacman[1]["html"].get<std::string>().find("Rua: <b>RUA &lt;B&gt;</b>"), std::string::npos);
  EXPECT_NE(pacman[1]["html"].get<std::string>().find("<a href=\"#\" data-justificar=\"72002\">Justificar</a>"),
            std::string::npos);
  EXPECT_NE(pacman[1]["html"].get<std::string>().find("Ordem de cumprimento: <b>Não Cumprido</b>"), std::string::npos);
  {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonObject c = QJsonDocument::fromJson(f.result().toUtf8()).object()["pacman"].toObject();
    EXPECT_EQ(c["circulos"].toInt(), 3);
    EXPECT_EQ(c["cores"].toObject()["red"].toInt(), 1);
    EXPECT_EQ(c["cores"].toObject()["yellow"].toInt(), 1);
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_pacman.png");
  }

  // The justification: OK without a choice is refused, then a choice and an observation go.
  teste_cliente::TRespondedor respondedor;
  int dialogos = 0;
  tela->ExecutarJustificativaPacman = [&](cliente::setores::TfrmJustificativaPacman& d) {
    ++dialogos;
    d.btnOKClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.cbxJustificativa->setCurrentIndex(d.cbxJustificativa->findData(20001));
    d.memoObs->setPlainText("Rua 'fechada'");
    d.btnOKClick();
    return d.result();
  };
  tela->JustificarPacman(72002);
  EXPECT_EQ(dialogos, 1);
  EXPECT_TRUE(respondedor.Textos().contains("É obrigatório selecionar uma justificativa!"));
  const auto guardado = [&](int codigo) {
    return Texto(
        fmt::format("SELECT COALESCE(CAST(CODIGOJUSTIFICATIVA AS VARCHAR(12)), '-') || '|' || "
                    "COALESCE(CAST(OBSERVACAO AS VARCHAR(200)), '-') FROM SETORES_CUMPRIMENTO_PACMAN "
                    "WHERE CODIGOCUMPRIMENTO = 72001 AND CODIGOPACMAN = {}",
                    codigo));
  };
  EXPECT_EQ(guardado(72002), "20001|Rua 'fechada'");
  EXPECT_EQ(guardado(72001), "-|-");
  // A code that is no point of the table drawn opens nothing.
  tela->JustificarPacman(99999);
  EXPECT_EQ(dialogos, 1);
}

// An executed-sector alarm (origin 7) of vehicle 7: the sector it ran at the alarm's time was run
// today by vehicle 8 first and then by vehicle 7; another day's run of the same sector is not its
// (late in the day, after the seed's runs of these vehicles have started). One track per vehicle period in the order they started, framed together,
// drawn without their stop markers' lines, and the day's pacman points of the sector, whose
// unfulfilled one is justified on the fulfilment list.
TEST_F(MonitorAlarmes, AlarmeDeSetorExecutadoTrilhasDosVeiculosEPacman) {
  // A sector of its own: the seed's sectors run today with other vehicles.
  Executar(
      "INSERT INTO SETORES (CODIGO, DESCRICAO, CODIGOMACROSETOR) SELECT 72001, 'SETOR EXECUTADO', "
      "CODIGOMACROSETOR FROM SETORES WHERE CODIGO = 20001");
  Executar("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, DATA_CUMPRIMENTO, ATIVO) VALUES (72011, 72001, '" +
           hoje + "', 'T')");
  // Today's runs of the sector: vehicle 7 from 21:59 to 22:50, vehicle 8 from 21:00 to 21:40; and
  // vehicle 8's run of it yesterday.
  const struct {
    int codigo, veiculo, dias;
    const char *inicio, *fim;
  } periodos[] = {{72011, 7, 0, "21:59:00", "22:50:00"},
                  {72012, 8, 0, "21:00:00", "21:40:00"},
                  {72013, 8, -1, "21:00:00", "21:40:00"}};
  for (const auto& p : periodos) {
    const auto momento = [&](const char* hora) {
      return fmt::format("DATEADD({} DAY TO TIMESTAMP '{} {}')", p.dias, hoje, hora);
    };
    Executar(fmt::format(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, "
        "DATAHORA_INICIO, DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES ({}, 72001, {}, {}, {}, "
        "{}, 72011)",
        p.codigo, p.veiculo, momento("00:00:00"), momento(p.inicio), p.fim ? momento(p.fim) : std::string("NULL")));
  }
  // Vehicle 7 from 22:00 heading south, vehicle 8 from 21:00 further north; vehicle 8 also
  // yesterday, which no track shows.
  const struct {
    int codigo, veiculo, dias, hora, minuto, lat;
  } pontos[] = {{7200101, 7, 0, 22, 0, -23560000},  {7200102, 7, 0, 22, 10, -23562000},
                {7200103, 7, 0, 22, 20, -23564000}, {7200111, 8, 0, 21, 0, -23530000},
                {7200112, 8, 0, 21, 10, -23532000}, {7200113, 8, 0, 21, 20, -23534000},
                {7200121, 8, -1, 21, 5, -23100000}, {7200122, 8, -1, 21, 15, -23101000}};
  for (const auto& p : pontos)
    Executar(fmt::format(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
        "LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({0}, {1}, {1}, DATEADD({2} DAY TO TIMESTAMP "
        "'{3} {4:02}:{5:02}:00'), {6}, -46625000, 30, 'F', 0)",
        p.codigo, p.veiculo, p.dias, hoje, p.hora, p.minuto, p.lat));
  const struct {
    int codigo, sequencia;
    const char* cumprido;
  } pacman[] = {{72011, 2, "T"}, {72012, 1, "F"}};
  for (const auto& p : pacman) {
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
                    "TRANSVERSAL_FIM, LATITUDE, LONGITUDE) VALUES ({}, {}, 'RUA', 'T1', 'T2', {}, -46626000)",
                    p.codigo, p.sequencia, -23540000 - p.sequencia * 1000));
    Executar(
        fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, "
                    "LONGITUDE, CUMPRIDO, ORDEM_CUMPRIDO) VALUES (72011, {}, {}, -46626000, '{}', {})",
                    p.codigo, -23540000 - p.sequencia * 1000, p.cumprido, p.sequencia));
  }
  Alarme(72081, 7, 20002, 22);
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 7 WHERE CODIGO = 72081");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The opening's view of the day's alarms is not the plotting's framing counted below.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  std::vector<std::pair<std::string, nlohmann::ordered_json>> chamadas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    chamadas.emplace_back(f.toStdString(), a);
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  ASSERT_NO_FATAL_FAILURE(Selecionar(72081));
  tela->PlotarAlarme();

  std::vector<std::string> nomes;
  std::vector<nlohmann::ordered_json> trilhas;
  nlohmann::ordered_json limites, pontosPacman;
  for (const auto& [f, a] : chamadas) {
    nomes.push_back(f);
    if (f == "addHistorico") trilhas.push_back(a);
    if (f == "zoomBounds") limites = a.at(0);
    if (f == "addPacman") pontosPacman = a.at(0);
  }
  EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "addAlarme"), 0);
  EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "zoomBounds"), 1);
  ASSERT_EQ(trilhas.size(), 2u);
  // The first track is vehicle 8's, which started first; each ends its arguments with two false.
  const double primeiras[] = {-23.53, -23.56};
  for (size_t i = 0; i < trilhas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(trilhas[i][0].get<int>(), static_cast<int>(i));
    ASSERT_EQ(trilhas[i][3].size(), 3u) << trilhas[i].dump();
    EXPECT_DOUBLE_EQ(trilhas[i][3][0]["lat"].get<double>(), primeiras[i]);
    EXPECT_EQ(trilhas[i][6], false);
    EXPECT_EQ(trilhas[i][7], false);
  }
  // Framed over both tracks, before they are drawn.
  EXPECT_LT(std::find(nomes.begin(), nomes.end(), "zoomBounds"), std::find(nomes.begin(), nomes.end(), "addHistorico"));
  EXPECT_DOUBLE_EQ(limites["ne"]["lat"].get<double>(), -23.53);
  EXPECT_DOUBLE_EQ(limites["sw"]["lat"].get<double>(), -23.564);
  ASSERT_EQ(pontosPacman.size(), 2u) << pontosPacman.dump();
  const struct {
    const char *titulo, *cor;
    bool justificar;
  } esperados[] = {{"1", "red", true}, {"2", "yellow", false}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pontosPacman[i]["title"], esperados[i].titulo);
    EXPECT_EQ(pontosPacman[i]["cor"], esperados[i].cor);
    EXPECT_EQ(pontosPacman[i]["html"].get<std::string>().find("data-justificar=") != std::string::npos,
              esperados[i].justificar);
  }
  tela->ExecutarJustificativaPacman = [&](cliente::setores::TfrmJustificativaPacman& d) {
    d.cbxJustificativa->setCurrentIndex(d.cbxJustificativa->findData(20001));
    d.memoObs->setPlainText("setor executado");
    d.btnOKClick();
    return d.result();
  };
  tela->JustificarPacman(72012);
  EXPECT_EQ(Texto("SELECT CAST(CODIGOJUSTIFICATIVA AS VARCHAR(12)) || '|' || CAST(OBSERVACAO AS VARCHAR(200)) "
                  "FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = 72011 AND CODIGOPACMAN = 72012"),
            "20001|setor executado");
}

// The map menu's "Inserir Cliente" is offered over the map once its editor exists, also after a
// menu over the grid hid it (a hidden action reads as disabled).
TEST_F(MonitorAlarmes, InserirClienteVoltaAoMenuDoMapa) {
  const bool registrado = cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmClientesEdita");
  if (!registrado)
    cliente::TfrmFormSkinMDI::RegistrarClasse(
        "TfrmClientesEdita", [](QWidget* d) { return new cliente::TfrmFormSkin(d, "TfrmClientesEdita"); });
  struct Remover {
    bool remover;
    ~Remover() {
      if (remover) cliente::TfrmFormSkinMDI::RemoverClasse("TfrmClientesEdita");
    }
  } r{!registrado};
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->pmMenuPopupAlarmes(false);
  EXPECT_TRUE(tela->miInserirCliente->isVisible());
  tela->pmMenuPopupAlarmes(true);
  EXPECT_FALSE(tela->miInserirCliente->isVisible());
  tela->pmMenuPopupAlarmes(false);
  EXPECT_TRUE(tela->miInserirCliente->isVisible());
}

// The vehicle search over the day's grouped list, as the dispatcher uses it: the text typed,
// "Localizar", maybe "Próximo", then closed. A plate or an identifier finds its vehicle's row,
// "Próximo" the same vehicle's next one (vehicle 7 has two kinds); a text with a quote finds nothing (it is only a literal of the filter) and leaves the
// list whole.
TEST_F(MonitorAlarmes, LocalizarVeiculoNaListaDoDia) {
  if (!cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarVeiculos"))
    cliente::setores::RegistrarLocalizarVeiculos();
  Alarme(72091, 7, 20001, 8);
  Alarme(72092, 8, 20001, 9);
  Alarme(72093, 7, 20002, 10);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto& lista = tela->TabelaLista();
  const int linhas = lista.QuantidadeRegistros();
  ASSERT_EQ(linhas, 3);
  const struct {
    const char* texto;
    bool proximo;
    int veiculo;  // of the row current after the search; 0: none found
  } casos[] = {{"NVD0008", false, 8}, {"NVD0007", true, 7}, {"007", false, 7}, {"NVD'0008", false, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    teste_cliente::TRespondedor caixas;
    bool aberto = false;
    double primeiro = 0, depois = 0;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<cliente::setores::TfrmLocalizarVeiculos*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || aberto) return;
      aberto = true;
      EXPECT_EQ(d->Modo(), cliente::setores::TfrmLocalizarVeiculos::TModo::Alarmes);
      lista.Primeiro();
      d->edtLocalizar->setText(QString::fromStdString(c.texto));
      d->btnLocalizar->click();
      primeiro = lista.ValorCampo("DATAHORA").ComoDecimal();
      if (c.proximo) d->btnProximo->click();
      depois = lista.ValorCampo("DATAHORA").ComoDecimal();
      d->btnFechar->click();
    });
    vigia.start();
    tela->LocalizarVeiculo();
    vigia.stop();
    ASSERT_TRUE(aberto);
    EXPECT_EQ(lista.QuantidadeRegistros(), linhas);
    if (c.veiculo == 0) {
      EXPECT_TRUE(caixas.Textos().contains("Sem ocorrências para a pesquisa!"))
          << caixas.Textos().join("|").toStdString();
      continue;
    }
    EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
    EXPECT_EQ(lista.ValorCampo("CODIGOVEICULO").ComoInteiro(), c.veiculo);
    if (c.proximo) EXPECT_NE(depois, primeiro);
  }
}

// An entity-rule alarm (origin 1) whose rule names one reference (kind 2: the seed's garage, the
// kind's configured code), the vehicle's active sector at the alarm's time (kind 6) and a fence
// over a sector's areas (kind 8): the reference's marker with its balloon, the sector and the fence
// (one polygon per area), framed with the alarm. Another alarm, then the first again: the sector
// and the fence are shown again, not sent twice.
TEST_F(MonitorAlarmes, AlarmeDeEntidadesReferenciaSetorECercaDeSetor) {
  const std::string entidadeAntes =
      Texto("SELECT COALESCE(CAST(ENTIDADE_CODIGO AS VARCHAR(12)), 'NULL') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
  Executar("UPDATE ALARMES_EVENTOS SET ENTIDADE_CODIGO = 20001 WHERE CODIGO = 20002");
  const struct {
    int codigo, categoria, subcategoria, tipo, subtipo, valor;
  } regras[] = {{72001, 0, 1, 0, 0, 0}, {72002, 1, 0, 0, 0, 0}, {72003, 1, 1, 0, 0, 72001}};
  for (const auto& r : regras)
    Executar(
        fmt::format("INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, "
                    "CODIGOSUBCATEGORIA, CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES ({}, 20002, {}, "
                    "{}, {}, {}, {}, 'F')",
                    r.codigo, r.categoria, r.subcategoria, r.tipo, r.subtipo, r.valor));
  Executar("INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (72001, 1, 'CERCA', 'F')");
  Executar(
      "INSERT INTO CERCASELETRONICAS_AREAS (CODIGO, CODIGOCERCA, CODIGOSETOR, CODIGOMACROSETOR) VALUES (72001, "
      "72001, 20001, 0)");
  Executar(
      "INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, DATAHORA_ATIVACAO) VALUES "
      "(72001, 1, 20002, 7, '" +
      hoje + " 08:59:00')");
  Alarme(72071, 7, 20002, 9);
  Alarme(72072, 7, 20001, 10);
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 1 WHERE CODIGO = 72071");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  std::vector<std::string> chamadas;
  std::string balao;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    std::string c = f.toStdString();
    if (f == "addMarcador") {
      c += ":" + a[0]["id"].get<std::string>();
      balao = a[0]["html"].get<std::string>();
    } else if (f == "addSetor") {
      c += ":" + a[0]["codigo"].dump();
    } else if (f == "addCercaEletronica" || f == "showCercaEletronica" || f == "showSetor") {
      c += ":" + a.back().dump();
    }
    chamadas.push_back(c);
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  const auto plotar = [&](int64_t codigo) {
    chamadas.clear();
    ASSERT_NO_FATAL_FAILURE(Selecionar(codigo));
    tela->PlotarAlarme();
  };
  ASSERT_NO_FATAL_FAILURE(plotar(72071));
  EXPECT_EQ(chamadas,
            (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "addMarcador:ref_20001",
                                      "addSetor:20002", "addCercaEletronica:72001", "zoomBounds", "showAlarme"}));
  EXPECT_NE(balao.find("Referência: <b>GARAGEM CENTRAL</b><br/>"), std::string::npos) << balao;
  EXPECT_NE(balao.find("Endereço: <b>AVENIDA DAS NACOES, 1500</b><br/>"), std::string::npos) << balao;
  {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonObject c = QJsonDocument::fromJson(f.result().toUtf8()).object();
    EXPECT_EQ(c["setor:20002"].toObject()["poligonos"].toInt(), 1);
    EXPECT_EQ(c["cerca:72001"].toObject()["poligonos"].toInt(), 1);  // the one area of sector 20001
    EXPECT_EQ(c["referencias"].toObject()["marcadores"].toInt(), 1);
  }
  ASSERT_NO_FATAL_FAILURE(plotar(72072));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "showAlarme"}));
  ASSERT_NO_FATAL_FAILURE(plotar(72071));
  EXPECT_EQ(chamadas,
            (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "addMarcador:ref_20001",
                                      "showSetor:20002", "showCercaEletronica:72001", "zoomBounds", "showAlarme"}));
  Executar("UPDATE ALARMES_EVENTOS SET ENTIDADE_CODIGO = " + entidadeAntes + " WHERE CODIGO = 20002");
  Executar("DELETE FROM ALARMES_EVENTOS_ENTIDADES WHERE CODIGO BETWEEN 72000 AND 72999");
}

// "Inserir Cliente" and "Inserir Referencia" on the map while a vehicle is treated: the editor
// opens with the address of the right-clicked point, Cancel draws nothing, OK draws the saved
// record at that point on the monitor's own page (its customers' and references' layer), after
// the treated alarm's operation's zoom levels.
TEST_F(MonitorAlarmes, ClienteEReferenciaInseridosNoPontoClicado) {
  struct Apagar {
    std::function<void()> f;
    ~Apagar() { f(); }
  } apagarNoFim{[this] {
    Executar("DELETE FROM CLIENTES WHERE DESCRICAO = 'CLIENTE DO MONITOR' AND CODIGOEMPRESA = 1");
    Executar("DELETE FROM REFERENCIAS WHERE DESCRICAO = 'REFERENCIA DO MONITOR' AND CODIGOEMPRESA = 1");
  }};
  const std::string niveisAntes = Texto(
      "SELECT COALESCE(CAST(NIVELREFGOOGLE AS VARCHAR(12)), 'NULL') || ', NIVELCIRCULOGOOGLE = ' || "
      "COALESCE(CAST(NIVELCIRCULOGOOGLE AS VARCHAR(12)), 'NULL') FROM OPERACOES WHERE CODIGO = 1");
  Executar("UPDATE OPERACOES SET NIVELREFGOOGLE = 14, NIVELCIRCULOGOOGLE = 16 WHERE CODIGO = 1");
  Gateway().Responder("e:Rua Augusta,n:100,c:01305-000,ci:Sao Paulo,es:SP,b:Consolacao");
  Alarme(72101, 7, 20001, 9);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The editors read through the registry's data source, as the program connects it at start.
  cliente::ConectarListas(*dm);
  // The editors come from their families' makers, registered as the program does at start.
  cliente::RegistrarClientesEdita();
  cliente::RegistrarReferenciasEdit();
  std::vector<std::pair<std::string, nlohmann::ordered_json>> chamadas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    chamadas.emplace_back(f.toStdString(), a);
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  tela->pmMenuPopupAlarmes(false);
  EXPECT_TRUE(tela->miInserirCliente->isVisible() && tela->miInserirCliente->isEnabled());
  EXPECT_TRUE(tela->miInserirReferencia->isVisible() && tela->miInserirReferencia->isEnabled());
  cliente::web::SetarGLatLng(tela->PontoClicado, -23.5571, -46.6612);
  const struct {
    bool cliente;
    QAction* item;
    const char* funcao;
    const char* descricao;
    const char* camada;
  } casos[] = {{true, tela->miInserirCliente, "addCliente", "CLIENTE DO MONITOR", "clientes"},
               {false, tela->miInserirReferencia, "addReferencia", "REFERENCIA DO MONITOR", "referencias"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.funcao);
    const auto chamou = [&](const char* f) {
      return std::find_if(chamadas.begin(), chamadas.end(), [&](const auto& x) { return x.first == f; });
    };
    // Cancelled: nothing drawn.
    chamadas.clear();
    QString rua;
    tela->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
      rua = e.findChild<QLineEdit*>("edtEndereco")->text();
      return false;
    };
    c.item->trigger();
    EXPECT_EQ(rua.toUpper(), "RUA AUGUSTA");
    EXPECT_TRUE(chamou(c.funcao) == chamadas.end());
    const auto nivel = chamou("NivelZoomRef");
    ASSERT_TRUE(nivel != chamadas.end());
    EXPECT_EQ(nivel->second.dump(), "[14,16]");

    // Saved: drawn at the clicked point with the saved code and description.
    tela->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
      e.show();
      teste_cliente::TRespondedor r;
      if (auto* cli = dynamic_cast<cliente::TfrmClientesEdita*>(&e)) {
        cli->edtDescricao->setText(c.descricao);
        cli->rbJuridica->setChecked(true);
        cli->edtCNPJ->setText("11222333000181");
        if (cli->cmbTipoClientes->count() > 0) cli->cmbTipoClientes->setCurrentIndex(0);
        cli->actGravarExecute();
      } else {
        auto& ref = dynamic_cast<cliente::TfrmReferenciasEdit&>(e);
        ref.edtDescricao->setText(c.descricao);
        if (ref.cmbTipoReferencias->count() > 0) ref.cmbTipoReferencias->setCurrentIndex(0);
        ref.actGravarExecute();
      }
      const bool salvou = e.result() == QDialog::Accepted;
      EXPECT_TRUE(salvou) << r.Textos().join(" | ").toStdString();
      return salvou;
    };
    chamadas.clear();
    c.item->trigger();
    const std::string codigo = Texto(fmt::format("SELECT CODIGO FROM {} WHERE DESCRICAO = '{}' AND CODIGOEMPRESA = 1",
                                                 c.cliente ? "CLIENTES" : "REFERENCIAS", c.descricao));
    ASSERT_FALSE(codigo.empty());
    const auto add = chamou(c.funcao);
    ASSERT_TRUE(add != chamadas.end());
    const auto& args = add->second;
    EXPECT_EQ(std::to_string(args[1].get<int>()), codigo);
    EXPECT_EQ(args[6].get<std::string>(), c.descricao);
    EXPECT_NEAR(args[0]["lat"].get<double>(), -23.5571, 1e-6) << args.dump();
    EXPECT_NEAR(args[0]["lng"].get<double>(), -46.6612, 1e-6) << args.dump();
    // On the page: the layer holds it at that point.
    auto f = tela->Pagina()->Chamar("dadosCliRef", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonArray lista = QJsonDocument::fromJson(f.result().toUtf8()).object()[c.camada].toArray();
    ASSERT_EQ(lista.size(), 1) << f.result().toStdString();
    EXPECT_EQ(std::to_string(lista[0].toObject()["codigo"].toInt()), codigo);
    EXPECT_NEAR(lista[0].toObject()["lat"].toDouble(), -23.5571, 1e-6);
  }
  // "Remover" of the map's menu: "Clientes" takes the inserted customers off, "Referências" the
  // references.
  const auto quantos = [&](const char* camada) {
    auto f = tela->Pagina()->Chamar("dadosCliRef", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object()[camada].toArray().size();
  };
  tela->miRemoverClientes->trigger();
  EXPECT_EQ(quantos("clientes"), 0);
  EXPECT_EQ(quantos("referencias"), 1);
  tela->miReferencias->trigger();
  EXPECT_EQ(quantos("referencias"), 0);
  Executar("UPDATE OPERACOES SET NIVELREFGOOGLE = " + niveisAntes + " WHERE CODIGO = 1");
}

// The map switch button: the other type under the wait dialog "Alternando base de mapas", which
// is gone once the page shows it.
TEST_F(MonitorAlarmes, TrocaDeMapaSobODialogoDeEspera) {
  // A satellite source: an empty local tile folder.
  fs::create_directories(pasta / "satelite");
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Mapa", "TilesSatelite", (pasta / "satelite").string());
    dat.Salvar();
  }
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 30s));
  ASSERT_TRUE(tela->SateliteDisponivel());
  struct TVigia : QObject {
    QStringList mensagens;
    bool eventFilter(QObject* o, QEvent* e) override {
      // What it said while it was shown.
      if (e->type() == QEvent::Hide)
        if (auto* a = qobject_cast<cliente::TfrmAguarde*>(o)) mensagens << a->lblMensagem->text();
      return false;
    }
  } vigia;
  qApp->installEventFilter(&vigia);
  const char antes = tela->TipoMapa();
  tela->btTrocaMapa->click();
  qApp->removeEventFilter(&vigia);
  EXPECT_NE(tela->TipoMapa(), antes);
  EXPECT_EQ(vigia.mensagens, QStringList{"Alternando base de mapas"});
  for (auto* a : tela->findChildren<cliente::TfrmAguarde*>()) EXPECT_FALSE(a->isVisible());
  auto f = tela->Pagina()->Chamar("estado", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  EXPECT_EQ(QJsonDocument::fromJson(f.result().toUtf8()).object()["tipo"].toString(), QString(tela->TipoMapa()));
}

// An executed-sector alarm whose run is still going (no end yet): the vehicle's track reads its
// history up to now, so the points of the run so far are drawn and a later one is not.
TEST_F(MonitorAlarmes, SetorExecutadoComPeriodoAindaEmCurso) {
  // The client's clock is the company's zone, not the database host's.
  const std::string agora =
      "CAST('" + plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", plataforma::Agora()) + "' AS TIMESTAMP)";
  Executar(
      "INSERT INTO SETORES (CODIGO, DESCRICAO, CODIGOMACROSETOR) SELECT 72002, 'SETOR EM CURSO', "
      "CODIGOMACROSETOR FROM SETORES WHERE CODIGO = 20001");
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
      "DATAHORA_FIM) VALUES (72021, 72002, 7, CAST(" +
      agora + " AS DATE), DATEADD(-20 MINUTE TO " + agora + "), NULL)");
  const struct {
    int codigo, minutos, lat;
  } pontos[] = {{7200201, -10, -23910000}, {7200202, -5, -23912000}, {7200203, 10, -23914000}};
  for (const auto& p : pontos)
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
                    "LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({}, 7, 7, DATEADD({} MINUTE TO {}), "
                    "{}, -46625000, 30, 'F', 0)",
                    p.codigo, p.minutos, agora, p.lat));
  Alarme(72082, 7, 20002, 0);
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 7, DATAHORA_ALARME = DATEADD(-2 MINUTE TO " + agora +
           ") WHERE CODIGO = 72082");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  std::vector<nlohmann::ordered_json> trilhas;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    if (f == "addHistorico") trilhas.push_back(a);
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  ASSERT_NO_FATAL_FAILURE(Selecionar(72082));
  tela->PlotarAlarme();
  ASSERT_EQ(trilhas.size(), 1u);
  std::vector<double> latitudes;
  for (const auto& p : trilhas[0][3]) latitudes.push_back(p["lat"].get<double>());
  const auto tem = [&](double lat) { return std::find(latitudes.begin(), latitudes.end(), lat) != latitudes.end(); };
  EXPECT_TRUE(tem(-23.91)) << trilhas[0][3].dump();
  EXPECT_TRUE(tem(-23.912)) << trilhas[0][3].dump();
  EXPECT_FALSE(tem(-23.914)) << trilhas[0][3].dump();
}

// The driver logged in the alarm's vehicle at its time: the itinerary whose login is at or before
// it and whose logout is not yet or after it, the newest login first.
TEST_F(MonitorAlarmes, MotoristaLogadoPeloItinerarioDoVeiculo) {
  const struct {
    int codigo;
    const char *matricula, *login, *logout;
  } itinerarios[] = {{72001, "M72001", "06:00", nullptr},
                     {72002, "M72002", "03:00", "05:00"},
                     {72003, "M72003", "11:00", nullptr},
                     {72004, "M72004", nullptr, nullptr}};
  for (const auto& i : itinerarios)
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, DATAHORA_INICIO, DATAHORA_TERMINO, CODIGOVEICULO, "
        "CODIGOOPERACAO, APAGADO, MATRICULA, DATAHORA_LOGIN, DATAHORA_LOGOUT) VALUES ({}, 'ITINERARIO', '{}', "
        "'{} 07:00:00', '{} 17:00:00', 7, 1, 'F', '{}', {}, {})",
        i.codigo, hoje, hoje, hoje, i.matricula, i.login ? "'" + hoje + " " + i.login + ":00'" : "NULL",
        i.logout ? "'" + hoje + " " + i.logout + ":00'" : "NULL"));
  // Another vehicle's itinerary open at every hour is never the driver of vehicle 7.
  Executar(fmt::format(
      "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, CODIGOVEICULO, CODIGOOPERACAO, APAGADO, MATRICULA, "
      "DATAHORA_LOGIN) VALUES (72005, 'OUTRO', '{}', 8, 1, 'F', 'M72005', '{} 00:00:00')",
      hoje, hoje));
  Executar(fmt::format(
      "INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO) VALUES (72001, 'M72001', '{}', "
      "'MT72011', 'F')",
      hoje));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const struct {
    int hora, minuto;
    int itinerario;
    const char* matricula;
  } casos[] = {{4, 0, 72002, "M72002"}, {5, 0, 0, ""},  // logged out at that very minute
               {5, 30, 0, ""},          {6, 0, 72001, "M72001"}, {9, 0, 72001, "M72001"}, {12, 0, 72003, "M72003"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(fmt::format("{:02}:{:02}", c.hora, c.minuto));
    tela->CarregarMotoristaLogado(7, 7, Hoje(c.hora) + plataforma::CodificarHora(0, c.minuto, 0));
    EXPECT_EQ(tela->FMotoristaLogin, c.itinerario);
    EXPECT_EQ(tela->FMatricula, c.matricula);
  }
  tela->CarregarMotoristaLogado(7, 7, Hoje(9));
  EXPECT_EQ(tela->FSetorMotorista, "MT72011");
  EXPECT_DOUBLE_EQ(tela->FDataHoraLogin, Hoje(6));
  EXPECT_EQ(tela->FDataHoraLogout, 0);
  EXPECT_DOUBLE_EQ(tela->FInicioAtividade, Hoje(7));
  EXPECT_DOUBLE_EQ(tela->FFimAtividade, Hoje(17));
  tela->CarregarMotoristaLogado(7, 7, Hoje(4));
  EXPECT_DOUBLE_EQ(tela->FDataHoraLogout, Hoje(5));
  EXPECT_EQ(tela->FSetorMotorista, "");
}

// The logged driver's work orders, his sector, home and meeting point: a work-order alarm (origin
// 4) draws its order and its related event's order with the driver's sector, no alarm marker; an
// entity rule of kinds 3 to 5 draws the collaborator, his meeting point and the alarm's order;
// "Mostrar Clientes do Itinerário" every order of the itinerary, then "Esconder Clientes" clears
// them. An order not started is "Aguardando", red, without time lines; texts travel escaped.
TEST_F(MonitorAlarmes, OrdensColaboradorEClientesDoMotoristaLogado) {
  Executar(fmt::format(
      "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, DATAHORA_INICIO, DATAHORA_TERMINO, CODIGOVEICULO, "
      "CODIGOOPERACAO, APAGADO, MATRICULA, DATAHORA_LOGIN) VALUES (72001, 'ITINERARIO', '{}', '{} 07:00:00', "
      "'{} 17:00:00', 7, 1, 'F', 'M72001', '{} 06:00:00')",
      hoje, hoje, hoje, hoje));
  Executar(fmt::format(
      "INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO) VALUES (72001, 'M72001', '{}', "
      "'MT72011', 'F')",
      hoje));
  Executar(
      "INSERT INTO SETORES (CODIGO, DESCRICAO, APELIDO, CODIGOMACROSETOR, APAGADO) SELECT 72011, 'MICRO AREA', "
      "'MT72011', CODIGOMACROSETOR, 'F' FROM SETORES WHERE CODIGO = 20001");
  Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (72011, 72011, 'AREA')");
  const int32_t cantos[][2] = {
      {-23540000, -46620000}, {-23540000, -46650000}, {-23570000, -46650000}, {-23570000, -46620000}};
  for (int i = 0; i < 4; ++i)
    Executar(
        fmt::format("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES ({}, "
                    "72011, {}, {})",
                    72011 + i, cantos[i][0], cantos[i][1]));
  Executar(
      "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, RETRANCA, DATA_PROGRAMACAO, APAGADO, CODIGOEMPRESA) VALUES (72001, "
      "'LOTE', CURRENT_DATE, 'F', 1)");
  // The orders: number, customer, attendance start and finish (hh:nn, none).
  const struct {
    int codigo;
    const char *os, *cliente, *inicio, *fim;
  } ordens[] = {{72001, "7201", "PADARIA <b>SOL</b>", nullptr, nullptr},
                {72002, "7202", "MERCADO", "09:10", nullptr},
                {72003, "7203", "FARMACIA", "08:00", "08:45"}};
  int posicao = 0;
  for (const auto& o : ordens) {
    ++posicao;
    Executar(fmt::format(
        "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, DESCRICAO_CLIENTE, ENDERECO, NUMERO, "
        "MICRO_AREA, TIPO_SERVICO, TEMPO_MAX_ATENDIMENTO, ORDEMEXEC, LATITUDE, LONGITUDE, APAGADO) VALUES ({}, 72001, "
        "'{}', '{}', 'RUA DAS FLORES', '10', 'MT72011', 3, 0.0625, {}, {}, -46630000, 'F')",
        o.codigo, o.os, o.cliente, posicao, -23550000 - 1000 * posicao));
    const auto hora = [&](const char* h) { return h ? "'" + hoje + " " + h + ":00'" : std::string("NULL"); };
    Executar(
        fmt::format("INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO, "
                    "DATAHORA_CHEGADA, DATAHORA_SAIDA, CODIGO_LOTE_OS) VALUES ({}, 72001, {}, '{}', {}, {}, {})",
                    o.codigo, posicao, o.os, hora(o.inicio), hora(o.fim), o.codigo));
  }
  // The collaborator's home (a name holding markup) and his group's meeting point.
  Executar(
      "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, ENDERECO, NUMERO, LATITUDE, "
      "LONGITUDE, PONTO_PARADA, APAGADO) VALUES (72001, 1, '<i>JOSE</i> SILVA', 'M72001', 'RUA DA CASA', 5, -23560000, "
      "-46640000, 'F', 'F')");
  Executar(
      "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, LATITUDE, LONGITUDE, "
      "PONTO_PARADA, APAGADO) VALUES (72002, 1, 'PONTO DE ENCONTRO', 'PRACA CENTRAL', 0, -23545000, -46625000, 'T', "
      "'F')");
  Executar(
      "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (72001, 'GRUPO', 1, 'F')");
  Executar(
      "INSERT INTO GRUPOSCOLABORADORES_ENCONTRO (CODIGO, CODIGOGRUPO, CODIGOREFERENCIA, DESCRICAO) VALUES (72001, "
      "72001, 72002, 'ENCONTRO')");
  Executar(
      "INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, CODIGOREFERENCIA, MATRICULA) VALUES (72001, "
      "72001, 72001, 'M72001')");
  // The entity rule of the alarm kind: the collaborator (3), his meeting point (4), the order (5).
  for (int subtipo = 0; subtipo <= 2; ++subtipo)
    Executar(fmt::format(
        "INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, CODIGOSUBCATEGORIA, "
        "CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES ({}, 20002, 0, 1, 1, {}, 0, 'F')",
        72011 + subtipo, subtipo));
  // The popup's items of the driver's itinerary, held by the operator's type.
  for (const auto& [codigo, tag] : {std::pair{72243, 243}, std::pair{72244, 244}}) {
    Executar(fmt::format(
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES ({}, 50, 'ITEM', "
        "{}, {}, 'T', 'F')",
        codigo, tag, tag));
    Executar(fmt::format("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, {})", codigo));
  }
  Alarme(72101, 7, 20002, 9);
  Alarme(72102, 7, 20002, 10);
  Alarme(72103, 7, 20001, 11);
  Executar(
      "UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 4, CODIGO_OS = 7201, EVENTORELACAO_OS = 7203 WHERE CODIGO = 72101");
  Executar("UPDATE VEICULOS_ALARMES SET REGRA_ORIGEM = 1, CODIGO_OS = 7202 WHERE CODIGO = 72102");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  std::vector<std::string> chamadas;
  std::map<std::string, nlohmann::ordered_json> objetos;
  tela->AoChamarPagina = [&](const QString& f, const nlohmann::ordered_json& a) {
    std::string c = f.toStdString();
    if (f == "addCliente") {
      c += ":" + a[0]["id"].get<std::string>();
      objetos[a[0]["id"].get<std::string>()] = a[0];
    } else if (f == "addColaborador" || f == "addPontoEncontro") {
      objetos[c] = a[0];
    } else if (f == "addSetor") {
      c += ":" + a[0]["codigo"].dump();
    } else if (f == "showSetor") {
      c += ":" + a.back().dump();
    }
    chamadas.push_back(c);
  };
  ASSERT_NO_FATAL_FAILURE(TratarVeiculo(7));
  const auto plotar = [&](int64_t codigo) {
    chamadas.clear();
    ASSERT_NO_FATAL_FAILURE(Selecionar(codigo));
    tela->PlotarAlarme();
  };
  ASSERT_NO_FATAL_FAILURE(plotar(72101));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"clearAlarme", "limparLegenda", "addCliente:7201", "addSetor:72011",
                                                "addCliente:7203", "showSetor:72011", "zoomBounds", "showAlarme"}));
  {
    const auto& aguardando = objetos["7201"];
    EXPECT_EQ(aguardando["title"], "7201 (Aguardando)");
    EXPECT_EQ(aguardando["icone"], "red");
    const std::string html = aguardando["html"].get<std::string>();
    EXPECT_NE(html.find("Cliente: <b>PADARIA &lt;b&gt;SOL&lt;/b&gt;</b><br/>"), std::string::npos) << html;
    EXPECT_NE(html.find("Endereço: <b>RUA DAS FLORES, 10</b><br/>"), std::string::npos) << html;
    EXPECT_NE(html.find("Tempo SLA: <b>01h30m</b><br/>"), std::string::npos) << html;
    EXPECT_NE(html.find("Situação: <b>Aguardando</b><br/>"), std::string::npos) << html;
    EXPECT_EQ(html.find("Atendimento:"), std::string::npos) << html;
    const auto& finalizada = objetos["7203"];
    EXPECT_EQ(finalizada["icone"], "green");
    const std::string fim = finalizada["html"].get<std::string>();
    EXPECT_NE(fim.find("Início do Atendimento: <b>" + Dia().substr(0, 5) + " 08:00</b><br/>"), std::string::npos)
        << fim;
    EXPECT_NE(fim.find("Tempo do Atendimento: <b>00h45m</b>"), std::string::npos) << fim;
  }
  {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonObject c = QJsonDocument::fromJson(f.result().toUtf8()).object();
    EXPECT_EQ(c["ordens"].toObject()["marcadores"].toInt(), 2);
    EXPECT_EQ(c["setor:72011"].toObject()["poligonos"].toInt(), 1);
    EXPECT_EQ(c["alarmes"].toObject()["marcadores"].toInt(), 0);
  }
  {
    auto f = tela->Pagina()->Chamar("abrirPopup", R"(["ordens", "marcador", "7201"])");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    EXPECT_NE(f.result().indexOf(QStringLiteral("PADARIA <b>SOL</b>")), -1) << f.result().toStdString();
  }

  ASSERT_NO_FATAL_FAILURE(plotar(72102));
  EXPECT_EQ(chamadas,
            (std::vector<std::string>{"clearAlarme", "limparLegenda", "addAlarme", "addColaborador", "addPontoEncontro",
                                      "addCliente:7202", "showSetor:72011", "zoomBounds", "showAlarme"}));
  EXPECT_EQ(objetos["7202"]["icone"], "yellow");
  EXPECT_EQ(objetos["7202"]["title"], "7202 (Atendendo)");
  const std::string casa = objetos["addColaborador"]["html"].get<std::string>();
  EXPECT_NE(casa.find("Colaborador: <b>&lt;i&gt;JOSE&lt;/i&gt; SILVA</b><br/>"), std::string::npos) << casa;
  EXPECT_NE(casa.find("Matrícula: <b>M72001</b><br/>"), std::string::npos) << casa;
  EXPECT_NE(casa.find("Data Hora Login: <b>" + Dia() + " 06:00</b><br/>"), std::string::npos) << casa;
  EXPECT_EQ(casa.find("Logout"), std::string::npos) << casa;
  const std::string encontro = objetos["addPontoEncontro"]["html"].get<std::string>();
  EXPECT_NE(encontro.find("Ponto de Encontro: <b>PONTO DE ENCONTRO</b><br/>"), std::string::npos) << encontro;
  EXPECT_NE(encontro.find("Início de Atividade: <b>" + Dia() + " 07:00</b><br/>"), std::string::npos) << encontro;

  // The itinerary's items while the driver is logged; every order, his sector, home and meeting point.
  tela->pmMenuPopupAlarmes(true);
  EXPECT_TRUE(tela->miMostrarClientes->isVisible());
  EXPECT_TRUE(tela->miMostrarHistoricoItinerario->isVisible());
  EXPECT_EQ(tela->miMostrarClientes->text(), QStringLiteral("Mostrar Clientes do Itinerário"));
  chamadas.clear();
  tela->miMostrarClientes->trigger();
  EXPECT_EQ(chamadas,
            (std::vector<std::string>{"addCliente:7201", "addCliente:7202", "addCliente:7203", "showSetor:72011",
                                      "addColaborador", "addPontoEncontro", "showSetor:72011"}));
  {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonObject c = QJsonDocument::fromJson(f.result().toUtf8()).object();
    EXPECT_EQ(c["ordens"].toObject()["marcadores"].toInt(), 3);
    EXPECT_EQ(c["colaborador"].toObject()["marcadores"].toInt(), 2);
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/monitor_alarmes_ordens.png");
  }
  tela->pmMenuPopupAlarmes(true);
  EXPECT_EQ(tela->miMostrarClientes->text(), QStringLiteral("Esconder Clientes"));
  chamadas.clear();
  tela->miMostrarClientes->trigger();
  EXPECT_EQ(chamadas, (std::vector<std::string>{"clearClientes"}));
  {
    auto f = tela->Pagina()->Chamar("contagem", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QJsonObject c = QJsonDocument::fromJson(f.result().toUtf8()).object();
    EXPECT_EQ(c["ordens"].toObject()["marcadores"].toInt(), 0);
  }
  // An alarm of a time with no driver logged: no itinerary items, nothing of the driver drawn.
  Executar("UPDATE VEICULOS_ITINERARIOS SET DATAHORA_LOGOUT = '" + hoje + " 10:30:00' WHERE CODIGO = 72001");
  ASSERT_NO_FATAL_FAILURE(plotar(72103));
  EXPECT_EQ(tela->FMotoristaLogin, 0);
  tela->pmMenuPopupAlarmes(true);
  EXPECT_FALSE(tela->miMostrarClientes->isVisible());
  EXPECT_FALSE(tela->miMostrarHistoricoItinerario->isVisible());
  Executar("DELETE FROM ALARMES_EVENTOS_ENTIDADES WHERE CODIGO BETWEEN 72000 AND 72999");
  Executar("DELETE FROM PERMISSOES WHERE CODIGOPERFIL BETWEEN 72000 AND 72999");
  Executar("DELETE FROM PERFIL WHERE CODIGO BETWEEN 72000 AND 72999");
}

}  // namespace
