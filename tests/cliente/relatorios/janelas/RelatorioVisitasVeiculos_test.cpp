// The vehicle visits screen against the process's one PonteCliente on the demonstration database
// (loopback, Qt offscreen): the single-vehicle selection and its configuration panel, the region
// kind an operation forces, the itineraries of a date range, the visit period across midnight
// refused, the stored end of a range, the second window of the history item, and the report of a
// vehicle's day: a stop matched to a customer, the preview's OK and the printed page.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasVeiculos.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioVisitasVeiculos;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Seeds two vehicles whose operations treat the kind of region differently, opens the vehicle
// visits window and clicks vehicles in its grid by description. PrepararBanco lays down the rows
// the tests share, and tests that need stops add their own alarms before calling Iniciar. From
// there a test goes through Abrir and Clicar, sets the period, and reads the result from Entrada,
// from the region list or from the printed text.
class RelatorioVisitasVeiculos : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_visitas_veiculos"; }
  // UPDATE OR INSERT overwrites rows left by an earlier seeding, while the itineraries and alarms
  // are deleted because they are written with plain INSERTs. Removing the alarms of both vehicles
  // also means that the stops found later are those the tests insert. The period's duration is a
  // fraction of a day: 0.1666666666667 times 24 is 4 h. Its start matters only for the time,
  // 22:00.
  void PrepararBanco() override {
    // Operation 9701 forces itineraries, 9702 leaves the choice; vehicle 9701 "VISITA A" of 9701
    // with a weekly itinerary for each weekday, vehicle 9702 "VISITA B" of 9702; visit period
    // "NOITE VISITAS" of 9701 from 22:00 lasting 4 h. Customer 9701 "CLIENTE VISITADO" of a type
    // of 9702, where vehicle 9702 stops on 2009-05-10 from 08:00 to 09:05.
    for (const char* sql :
         {"UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, CLIENTES_VISUALIZARBAIXA, "
          "TEMPOPARADA, LIGACAOTRAJETO, OPERADOR) VALUES (9701, 'VISITAS ITIN', 1, 'F', 'I', '00:05', '00:05', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, CLIENTES_VISUALIZARBAIXA, "
          "TEMPOPARADA, LIGACAOTRAJETO, OPERADOR) VALUES (9702, 'VISITAS LIVRE', 1, 'F', 'T', '00:05', '00:05', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9701, 9701, "
          "1) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9702, 9702, "
          "1) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
          "(9701, 'FROTA VISITAS', 1, 'F', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
          "(9701, 1, 9701) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9701, 'VISITA A', 'VIS9701', 1, 1, 'V9701', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9702, 'VISITA B', 'VIS9702', 1, 1, 'V9702', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9701, 9701, 9701, 0, 9701) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9702, 9701, 9702, 0, 9702) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
          "TIPOPERIODO, APAGADO) VALUES (9701, 'NOITE VISITAS', TIMESTAMP '1899-12-30 22:00:00', 0.1666666666667, "
          "1, 9701, 'A', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9701, "
          "'TIPO VISITAS', 1, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES, "
          "REFERENCIAVEL) VALUES (9701, 9701, 9702, 'T') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, LATITUDE, "
          "LONGITUDE, RAIO, ENDERECO, NUMERO, CIDADE, UF, APAGADO) VALUES (9701, 'CLIENTE VISITADO', 1, 9701, "
          "-23500000, -46600000, 100, 'RUA DAS VISITAS', 10, 'SAO PAULO', 'SP', 'F') MATCHING (CODIGO)",
          "DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGO BETWEEN 9710 AND 9716",
          "DELETE FROM VEICULOS_ALARMES WHERE CODIGOVEICULO IN (9701, 9702)"})
      Executar(sql);
    // Itinerary 9710 + d belongs to weekday d, with Sunday as 0, so 9710 is Sunday's and 9716
    // Saturday's. The DELETE above covers exactly these seven codes and has to follow any change
    // to them.
    for (int d = 0; d < 7; ++d)
      Executar(
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, USAR_DIASSEMANA, "
          "DIA_SEMANA, DATAHORA_INICIO, APAGADO) VALUES (" +
          std::to_string(9710 + d) + ", 'ITINERARIO DIA " + std::to_string(d) + "', 9701, 9701, 'T', " +
          std::to_string(d) + ", TIMESTAMP '2009-05-01 08:00:00', 'F')");
  }
  // Returns the first row with that vehicle description, or -1 when none has it.
  static int Linha(TfrmRelatorioVisitasVeiculos& j, const QString& veiculo) {
    auto& m = j.Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("VEICULO"))).toString() == veiculo) return i;
    return -1;
  }
  // A click is a toggle: it selects the vehicle in place of the previous one, or clears the
  // selection if the vehicle was already selected. The function returns void because ASSERT_GE
  // needs it to. A failed assertion leaves only this function, and the calling test goes on.
  static void Clicar(TfrmRelatorioVisitasVeiculos& j, const QString& veiculo) {
    const int l = Linha(j, veiculo);
    ASSERT_GE(l, 0) << veiculo.toStdString();
    j.Moldura->grdVeiculosCellClick(l, 0);
  }
  // Gives the region descriptions in grid order, so comparisons depend on the sorting too. Without
  // a model the list is empty, which reads the same as a model without rows.
  static QStringList Regioes(TfrmRelatorioVisitasVeiculos& j) {
    QStringList r;
    auto* m = j.ModeloRegioes();
    if (!m) return r;
    for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i, m->Coluna("DESCRICAO"))).toString();
    return r;
  }
  // The result is empty when the factory's window is not of this class, which each test checks
  // before using it.
  std::unique_ptr<TfrmRelatorioVisitasVeiculos> Abrir() {
    return std::unique_ptr<TfrmRelatorioVisitasVeiculos>(qobject_cast<TfrmRelatorioVisitasVeiculos*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVisitasVeiculos", programa.Principal.get())));
  }
};

TESTE_CLI_COMPARTILHADA(RelatorioVisitasVeiculos);

// The steps share one window and build on each other: no vehicle, then VISITA B, then VISITA A in
// its place, then none. Reordering the clicks changes what each one does, because a click on the
// selected vehicle clears it.
TEST_F(RelatorioVisitasVeiculos, SelecaoDeUmVeiculoERegioes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Visitas por Veículo");
  EXPECT_TRUE(j->crbRoteiro->isChecked()) << "the default kind";
  EXPECT_FALSE(j->pnlConfig->isEnabled());

  // No vehicle: the last check refuses.
  j->edtHoraInicioVisita->setText("08:00");
  // A valid visit period, 08:00 to 10:00, gets past the check of the hours, so the message that
  // appears is the one about the missing vehicle.
  j->edtHoraTerminoVisita->setText("10:00");
  {
    // The block ends this responder before the rest of the test, which expects no messages.
    TRespondedor r;
    j->btnImprimir->click();
    ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }));
    EXPECT_EQ(r.Textos().front(), "Selecione pelo menos um veículo para visualizar o relatório");
  }

  // A second vehicle replaces the first; clicking the selected one clears the selection.
  Clicar(*j, "VISITA B");
  // There is an input record only while a vehicle is selected, so it is checked before its fields
  // are read.
  ASSERT_TRUE(j->Entrada());
  EXPECT_EQ(j->Entrada()->CodigoVeiculo, 9702);
  EXPECT_TRUE(j->pnlConfig->isEnabled());
  // isVisibleTo answers for the panel relative to the window, so the result does not depend on
  // whether the window itself is on screen.
  EXPECT_TRUE(j->pnlEscolhaTipoCliente->isVisibleTo(j.get())) << "\"T\" lets the user choose";
  Clicar(*j, "VISITA A");
  // Still one entry after the second vehicle: VISITA A took the place of VISITA B and was not
  // added to it.
  ASSERT_EQ(j->ListaVeiculosPeriodo().GetCount(), 1);
  EXPECT_EQ(j->Entrada()->CodigoVeiculo, 9701);
  // "I" forces the itineraries and titles the group.
  EXPECT_EQ(j->grbTabela->title(), "Itinerários por Veículo");
  EXPECT_FALSE(j->pnlEscolhaTipoCliente->isVisibleTo(j.get()));
  EXPECT_TRUE(j->crbItinerario->isChecked());
  // The operation's setting reaches the input record, not just the radio button.
  EXPECT_EQ(j->Entrada()->TipoCliente, "I");

  // "No período de" from Friday 08/05/2009 to Tuesday 12/05/2009: weekdays 5, 6, 0, 1, 2.
  j->crbPeriodoDatas->setChecked(true);
  j->crbPeriodoVisitaClick();
  j->edtDataInicial->setText("08/05/2009");
  j->edtDataFinal->setText("12/05/2009");
  j->edtHoraInicial->setText("08:00");
  j->edtHoraFinal->setText("10:30");
  // Setting the text does not move the focus, so the exit handler is called directly with the edit
  // being left. It stores the period and reloads the itineraries for the weekdays in it.
  j->edtHoraInicialExit(j->edtHoraFinal);
  // The rows come in the order of the itineraries, not of the dates: Friday's 5 and Saturday's 6
  // stand after 0, 1 and 2, although the range begins on the Friday.
  EXPECT_EQ(Regioes(*j), QStringList({"ITINERARIO DIA 0", "ITINERARIO DIA 1", "ITINERARIO DIA 2", "ITINERARIO DIA 5",
                                      "ITINERARIO DIA 6"}));
  // Leaving an hour edit stores the whole final minute.
  const auto fim = plataforma::Decodificar(j->Entrada()->DataHoraFinal);
  EXPECT_EQ(fim.dia, 12);
  EXPECT_EQ(fim.hora, 10);
  EXPECT_EQ(fim.minuto, 30);
  // 10:30 is stored as 10:30:59.999, so the range takes in everything up to the end of that
  // minute.
  EXPECT_EQ(fim.segundo, 59);
  EXPECT_EQ(fim.milissegundo, 999);

  // A click on a region takes it, a second one gives it back.
  const int col = j->ModeloRegioes()->Coluna("SELECIONADO");
  j->grdTipoClienteCellClick(0, col);
  // The chosen regions are kept in the selected vehicle's record, and the grid's mark follows the
  // same toggle as the vehicle clicks.
  EXPECT_EQ(j->Entrada()->Regioes->GetCount(), 1);
  j->grdTipoClienteCellClick(0, col);
  EXPECT_EQ(j->Entrada()->Regioes->GetCount(), 0);

  // Clicking the selected vehicle clears the selection and disables the panel.
  Clicar(*j, "VISITA A");
  EXPECT_EQ(j->ListaVeiculosPeriodo().GetCount(), 0);
  EXPECT_FALSE(j->pnlConfig->isEnabled());
}

// Covers two refusals about the visit hours, one on printing and one on leaving an edit.
TEST_F(RelatorioVisitasVeiculos, PeriodoDaNoiteRecusado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  Clicar(*j, "VISITA A");
  // The operation's visit period 22:00 lasting 4 h shows 22:00 and 02:00 and is refused.
  const int i = j->cbxPeriodoVisita->findText("NOITE VISITAS");
  ASSERT_GE(i, 0);
  j->cbxPeriodoVisita->setCurrentIndex(i);
  // Called by hand after the index is set, so that the two hour edits are filled from the chosen
  // period.
  j->dsPeriodosVisitaDataChange();
  EXPECT_EQ(j->edtHoraInicioVisita->text(), "22:00");
  // 22:00 plus 4 h is 26:00, shown as 02:00 of the next day.
  EXPECT_EQ(j->edtHoraTerminoVisita->text(), "02:00");
  j->crbPeriodoVisita->setChecked(true);
  j->crbPeriodoVisitaClick();
  TRespondedor r;
  j->btnImprimir->click();
  ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }));
  // The two hours are compared as times of one day, and 22:00 is later than 02:00, so a period
  // across midnight is not accepted.
  EXPECT_EQ(r.Textos().front(), "O horário de início não pode ser maior que o horário de fim da pesquisa");
  // A half-typed hour is refused on leaving it.
  j->edtHoraInicioVisita->setText("2");
  j->edtDataVisitaChange(j->edtHoraInicioVisita);
  // The first message is still in the list, so the wait is for the second one and the check reads
  // the last.
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 2; }));
  EXPECT_EQ(r.Textos().back(), "A hora informada é uma hora inválida");
}

// Customers by itinerary with an itinerary chosen: the preview's map is told the itinerary mode,
// the chosen itinerary, the visit day and its ISO weekday (Sunday 7).
TEST_F(RelatorioVisitasVeiculos, ItinerarioEscolhidoVaiAoMapa) {
  // A vehicle's alarm points to a row of ALARMES_EVENTOS, not to the event itself: 9703 stands for
  // the start of a stop and 9704 for its end, both under alarm 9703 of operation 9701. The area
  // test below uses alarm codes 970011 and 970012 as well, for the other vehicle, which is why
  // each test deletes them before inserting.
  for (const char* sql :
       {"UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9703, "
        "'PARADAS ITIN', 1, 9701, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9701, 'INICIO PARADA', "
        "'NPI') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9702, 'FIM PARADA', "
        "'NPF') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9703, 9703, 9701) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9704, 9703, 9702) "
        "MATCHING (CODIGO)",
        "DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 970011 AND 970012",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
        "LONGITUDE) VALUES (970011, 9701, 9703, TIMESTAMP '2009-05-10 08:00:00', -23500100, -46600000)",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
        "LONGITUDE) VALUES (970012, 9701, 9704, TIMESTAMP '2009-05-10 09:05:00', -23500100, -46600000)"})
    Executar(sql);
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  Clicar(*j, "VISITA A");
  // Nobody chose this kind. Operation 9701 forces it when the vehicle is selected, and the rest of
  // the test needs it.
  ASSERT_TRUE(j->crbItinerario->isChecked());
  j->crbPeriodoVisita->setChecked(true);
  j->crbPeriodoVisitaClick();
  // With no stored period chosen, the hours are the ones typed below.
  j->cbxPeriodoVisita->setCurrentIndex(-1);
  j->edtDataVisita->setText("10/05/2009");
  j->edtHoraInicioVisita->setText("00:00");
  j->edtHoraTerminoVisita->setText("23:00");
  // Leaving the edit applies the typed day and hours and loads that day's itineraries.
  j->edtDataVisitaChange(j->edtHoraTerminoVisita);
  // 10/05/2009 is a Sunday, weekday 0, so one of the seven itineraries is listed.
  ASSERT_EQ(Regioes(*j), QStringList({"ITINERARIO DIA 0"}));
  j->grdTipoClienteCellClick(0, j->ModeloRegioes()->Coluna("SELECIONADO"));
  ASSERT_EQ(j->Entrada()->Regioes->GetCount(), 1);
  bool modo = false;
  std::vector<int32_t> itinerarios;
  int previews = 0;
  // Modal holds the function that runs the preview. This replacement notes what the preview was
  // given and presses Cancel, so no dialog waits for a user. The values are copied into the test's
  // variables because the preview may be gone by the time they are checked.
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    ++previews;
    modo = p.ModoItinerario();
    itinerarios = p.Itinerarios();
    p.btnCancelar->click();
    return p.result();
  };
  TRespondedor r;
  j->btnImprimir->click();
  // Put back before the assertions, since a failed ASSERT leaves the test at once. The replacement
  // refers to local variables of this test and must not still be in place when another preview
  // opens.
  cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) { return p.exec(); };
  // When no preview opened, the messages collected by the responder usually tell why, so they go
  // into the failure text.
  ASSERT_EQ(previews, 1) << r.Textos().join("|").toStdString();
  EXPECT_TRUE(modo);
  // 9710 + 0, the code of Sunday's itinerary.
  EXPECT_EQ(itinerarios, std::vector<int32_t>({9710}));
}

// Choosing the history item again opens a further window instead of bringing the first one
// forward.
TEST_F(RelatorioVisitasVeiculos, HistoricoAbreOutraJanelaACadaEscolha) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("VititasporVeculoHistorico1");
  ASSERT_TRUE(item && item->isEnabled());
  // Counts by title, because the ordinary visits window is of the same class and differs in its
  // caption.
  const auto janelas = [&] {
    int n = 0;
    for (auto* w : programa.Principal->findChildren<TfrmRelatorioVisitasVeiculos*>())
      if (w->windowTitle() == "Visitas por Veículo (Histórico)") ++n;
    return n;
  };
  // Windows may already be open under the main window, so the checks compare with this count and
  // not with zero.
  const int antes = janelas();
  item->trigger();
  ASSERT_TRUE(Aguardar([&] { return janelas() == antes + 1; }));
  item->trigger();
  ASSERT_TRUE(Aguardar([&] { return janelas() == antes + 2; }));
  // These windows were opened from the menu and no pointer in the test owns them, so they are
  // closed here. findChildren returns its own list, which closing a window does not disturb.
  for (auto* w : programa.Principal->findChildren<TfrmRelatorioVisitasVeiculos*>()) w->close();
}

// The first stop lies 0.0001 degree, about 11 m, from customer 9701, inside its radius of 100. The
// second is 0.1 degree away in both directions and matches no customer. The alarms are plain
// INSERTs with no DELETE here, so they depend on PrepararBanco having cleared both vehicles'
// alarms. The same window is then printed twice, first cancelled in the preview and then
// confirmed.
TEST_F(RelatorioVisitasVeiculos, ParadaNoClienteImpressa) {
  // Vehicle 9702 stops at the customer from 08:00 to 09:05 on 2009-05-10 and at an unknown place
  // at 10:00; the history is not downloaded.
  for (const char* sql :
       {"UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9701, "
        "'PARADAS VISITAS', 1, 9702, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9701, 'INICIO PARADA', "
        "'NPI') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9702, 'FIM PARADA', "
        "'NPF') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9701, 9701, 9701) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9702, 9701, 9702) "
        "MATCHING (CODIGO)",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
        "LONGITUDE) VALUES (970001, 9702, 9701, TIMESTAMP '2009-05-10 08:00:00', -23500100, -46600000)",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
        "LONGITUDE) VALUES (970002, 9702, 9702, TIMESTAMP '2009-05-10 09:05:00', -23500100, -46600000)",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
        "LONGITUDE) VALUES (970003, 9702, 9701, TIMESTAMP '2009-05-10 10:00:00', -23600000, -46700000)"})
    Executar(sql);
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  Clicar(*j, "VISITA B");
  j->crbPeriodoDatas->setChecked(true);
  j->crbPeriodoVisitaClick();
  j->edtDataInicial->setText("10/05/2009");
  j->edtDataFinal->setText("10/05/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtHoraFinal->setText("23:00");
  // Stores the typed dates and hours in the input record, the final one as 23:00:59.999.
  j->edtHoraInicialExit(j->edtHoraFinal);

  // Cancel on the preview prints nothing.
  int previews = 0;
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
    ++previews;
    p.btnCancelar->click();
    return p.result();
  };
  const auto pdf = std::filesystem::temp_directory_path() / "cli_visitas_veiculos.pdf";
  // Empty text is how a run that printed nothing shows itself.
  EXPECT_EQ(teste_cli::ImprimirPdf(*j->btnImprimir, pdf), "");
  EXPECT_EQ(previews, 1);
  // The start at 08:00 and the end at 09:05 make one stop. The start at 10:00 has no end and still
  // counts as the second. The stops were gathered for the preview, so the count is there even
  // though nothing was printed.
  EXPECT_EQ(j->QuantidadeParadas(), 2);

  // The second run changes nothing but the answer: the vehicle and the period are still those set
  // above.
  cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) {
    p.btnOk->click();
    return p.result();
  };
  const std::string texto = teste_cli::ImprimirPdf(*j->btnImprimir, pdf);
  // Back to the real dialog before any check, because the function is shared by every preview that
  // opens later.
  cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) { return p.exec(); };
  EXPECT_NE(texto.find("VISITAS POR VEÍCULO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("CLIENTE VISITADO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Parada Desconhecida"), std::string::npos) << texto;
  // Dom is Sunday, the weekday of 10/05/2009.
  EXPECT_NE(texto.find("Dom 10/05 08h00m00s"), std::string::npos) << texto;
  // 08:00 to 09:05, the stay at the customer.
  EXPECT_NE(texto.find("01h05m00s"), std::string::npos) << texto;
  // The address runs from the state down to the street and number, put together from UF, CIDADE,
  // ENDERECO and NUMERO.
  EXPECT_NE(texto.find("SP->SAO PAULO->RUA DAS VISITAS,10"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Qtd. Total de Parada(s) :"), std::string::npos) << texto;
  const auto titulo = texto.find("Clientes Visitados (OK):");
  // This has to stop the test on failure: npos + 1 wraps to 0, and the next search would then
  // start from the beginning of the text and pass without a title.
  ASSERT_NE(titulo, std::string::npos) << texto;
  EXPECT_EQ(texto.find("Clientes Visitados (OK):", titulo + 1), std::string::npos) << "the title once: " << texto;
  // No history between the stops: the interval without distance and its footnote.
  EXPECT_NE(texto.find("(*) "), std::string::npos) << texto;
  EXPECT_NE(texto.find("(*) Para obter a distância baixar antes o histórico de rastreamento"), std::string::npos)
      << texto;
  // Keeps the page and a picture of the window only when the variable names a folder, which has to
  // exist already.
  if (const char* pasta = std::getenv("CAPTURAS_RELATORIOS")) {
    std::filesystem::copy_file(pdf, std::filesystem::path(pasta) / "visitas_veiculos.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    j->grab().save(QString::fromStdString((std::filesystem::path(pasta) / "visitas_veiculos.png").string()));
  }
  std::filesystem::remove(pdf);
}

// A customer without a radius is visited when the stop lies inside its area: the candidates' areas
// come in one request and the stop takes the customer whose outline holds it.
TEST_F(RelatorioVisitasVeiculos, ParadaNaAreaDoCliente) {
  // Strings instead of the literals used in the other tests, because the statements for the
  // corners are built and appended below. The customer's own point is 0.0005 degree from the stop
  // in each direction and its radius is 0, so the match has to come from the area.
  std::vector<std::string> lote = {
      "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9701, "
      "'PARADAS VISITAS', 1, 9702, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9701, 'INICIO PARADA', "
      "'NPI') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9702, 'FIM PARADA', "
      "'NPF') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9701, 9701, 9701) "
      "MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9702, 9701, 9702) "
      "MATCHING (CODIGO)",
      // Customer 9703, radius 0, whose area is macro-sector 9703: a square of 0.002 degrees around
      // (-23.7, -46.8), where vehicle 9702 stops on 2009-05-12 from 08:00 to 08:30.
      "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, LATITUDE, LONGITUDE, "
      "RAIO, APAGADO) VALUES (9703, 'AREA CLIENTE VISITAS', 1, 9701, -23700500, -46800500, 0, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (9703, 1, "
      "'MACRO AREA VISITAS', 'MAV', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES "
      "(9703, 9703, 0, 9703, 'F') MATCHING (CODIGO)",
      "DELETE FROM VEICULOS_ALARMES WHERE CODIGO IN (970011, 970012)",
      "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
      "LONGITUDE) VALUES (970011, 9702, 9701, TIMESTAMP '2009-05-12 08:00:00', -23700000, -46800000)",
      "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
      "LONGITUDE) VALUES (970012, 9702, 9702, TIMESTAMP '2009-05-12 08:30:00', -23700000, -46800000)"};
  // The corners go round the square, each next to the one before it, 0.001 degree to either side
  // of the stop. Their codes rise in the same order, 9703 to 9706. Swapping two neighbours would
  // make the outline cross itself.
  const int cantos[4][2] = {
      {-23699000, -46799000}, {-23699000, -46801000}, {-23701000, -46801000}, {-23701000, -46799000}};
  for (int i = 0; i < 4; ++i)
    lote.push_back(
        "UPDATE OR INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) "
        "VALUES (" +
        std::to_string(9703 + i) + ", 9703, " + std::to_string(cantos[i][0]) + ", " + std::to_string(cantos[i][1]) +
        ") MATCHING (CODIGO)");
  // All rows are in place before the session starts and the window reads them.
  for (const auto& sql : lote) Executar(sql.c_str());
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  Clicar(*j, "VISITA B");
  j->crbPeriodoDatas->setChecked(true);
  j->crbPeriodoVisitaClick();
  j->edtDataInicial->setText("12/05/2009");
  j->edtDataFinal->setText("12/05/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtHoraFinal->setText("23:00");
  j->edtHoraInicialExit(j->edtHoraFinal);
  cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) {
    p.btnOk->click();
    return p.result();
  };
  const auto pdf = std::filesystem::temp_directory_path() / "cli_visitas_veiculos_area.pdf";
  const std::string texto = teste_cli::ImprimirPdf(*j->btnImprimir, pdf);
  // The text has already been taken, so the real dialog and the file can be dealt with before the
  // checks.
  cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) { return p.exec(); };
  std::filesystem::remove(pdf);
  // Only the stop of 12/05 from 08:00 to 08:30 falls in the chosen day. Stops of the same vehicle
  // on 10/05, if present, are out of range.
  EXPECT_EQ(j->QuantidadeParadas(), 1);
  EXPECT_NE(texto.find("AREA CLIENTE VISITAS"), std::string::npos) << texto;
  // The one stop was given to the customer, so no line for an unknown place may be left.
  EXPECT_EQ(texto.find("Parada Desconhecida"), std::string::npos) << texto;
}

// Two pictures differ only in their folder: closing the window may delete the one in Temp and must
// leave the one in the working folder.
TEST_F(RelatorioVisitasVeiculos, FecharApagaSoImagensDoTemp) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // A picture in the working folder and one in the program's Temp folder.
  const auto local = std::filesystem::current_path() / "x.bmp";
  // The temporary stream closes at the end of the statement, so the file is written and released
  // before the window opens.
  std::ofstream(local) << "x";
  auto j = Abrir();
  ASSERT_TRUE(j);
  const auto temp = programa.DM->Opcoes().PastaPrograma / "Temp";
  // Does nothing when the folder is already there.
  std::filesystem::create_directories(temp);
  const auto imagem = temp / "9701.bmp";
  std::ofstream(imagem) << "x";
  j->close();
  // Destroys the window as well, so whatever it clears on closing or on destruction has been done
  // before the files are looked at.
  j.reset();
  EXPECT_TRUE(std::filesystem::exists(local));
  EXPECT_FALSE(std::filesystem::exists(imagem));
  // The surviving picture is the test's own and would otherwise stay in the working folder.
  std::filesystem::remove(local);
}

}  // namespace
