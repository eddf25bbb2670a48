// The stops window end to end against the process's one PonteCliente on the local Firebird server
// (demo seed plus this suite's stops of the demo's vehicle 030 under operation 1, loopback, Qt
// offscreen): made through the screen factory, the logistic events paired and classified against
// a fulfilled sector with the minimum stop, the day form's end on the next day, the history stops,
// the validity option without executions, the analytic rows reaching the map preview (placeholder
// address), cancelling and printing from it, the checks of "Visualizar", closing refused while a
// run works, and a failed run said to the user.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/operacionais/unRelatorioPontosdeParada.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "plataforma/base/formatos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

using cliente::TfrmRelatorioPreview;
using cliente::TFrmRelPontosDeParada;
using teste_cliente::Aguardar;

// One map gateway stub for the whole process, built on first use and shared by the database
// preparation and the tests. Its list of requests may already hold those of earlier runs, so a
// test that counts them takes the difference around its own action.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

// Each test gets its own window, made in SetUp. The usual path is Marcar030, then Periodo and
// Opcoes to fill the form, ResponderPreview to decide the answer in advance, and ImprimirPdf on
// the print button. A run that went as far as the preview leaves the vehicle selection empty, so
// the vehicle has to be checked again before the next run.
class RelPontosDeParada : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_rel_pontos_parada"; }
  // The SQL is gathered in one list and run at the end in list order, so a row goes in after the
  // rows it refers to. The statements match on CODIGO and overwrite a row already there; the
  // stored history address is deleted and inserted instead. The codes are fixed because the tests
  // expect some of them, such as sector 92611.
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat");
    std::vector<std::string> lote = {
        // Sector 92611 of operation 1, a square around (-23.0005, -45.9995), fulfilled by
        // vehicle 30 on 16/06/2010 from 09:30 to 10:30.
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (92601, 1, "
        "'MACRO JANELA PARADAS', 'MJP', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, TURNO, FREQUENCIA, APAGADO) "
        "VALUES (92611, 92601, 'SETOR JANELA', 'SJA', 'MANHA', 'DIARIA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (92612, 1, 92611) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (92613, 92611, 'AREA JANELA') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (92621, 92611, 30, TIMESTAMP '2010-06-16 09:30:00', TIMESTAMP '2010-06-16 09:30:00', "
        "TIMESTAMP '2010-06-16 10:30:00') MATCHING (CODIGO)",
        // The stop start and end events of an alarm set of operation 1.
        "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (92631, "
        "'ALARMES JANELA PARADAS', 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES "
        "(92632, '9261', 'INICIO PARADA JANELA', 'NPI', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES "
        "(92633, '9262', 'FIM PARADA JANELA', 'NPF', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92635, 92631, 92632) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92636, 92631, 92633) "
        "MATCHING (CODIGO)",
        // A shift of operation 1 from 02:00 for 3 hours, and one of another operation.
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
        "TIPOPERIODO, APAGADO) VALUES (92661, 'MADRUGADA JANELA', TIMESTAMP '1899-12-30 02:00:00', TIME '05:00:00', "
        "0.125, 1, 1, 'A', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (92662, "
        "'OPERACAO TURNOS JANELA', 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
        "TIPOPERIODO, APAGADO) VALUES (92663, 'TARDE JANELA', TIMESTAMP '1899-12-30 13:00:00', TIME '17:00:00', "
        "0.1666666667, 1, 92662, 'A', 'F') MATCHING (CODIGO)",
        // History of 18/06/2010: stopped at 09:05 for 25 minutes, with its stored address.
        "DELETE FROM RASTREAMENTO_HISTORICO_END WHERE CODIGOHIST BETWEEN 92651 AND 92653",
        "INSERT INTO RASTREAMENTO_HISTORICO_END (CODIGOHIST, LOGRADOURO, CIDADE, UF) VALUES (92652, "
        "'RUA PARADA HISTORICO', 'CIDADE', 'SP')",
    };
    // Writes the four corners in walking order around the square, in millionths of a degree. For i
    // = 0 to 3 the latitude steps are 0, 0, 1, 1 and the longitude steps 0, 1, 1, 0, giving
    // (-23001000, -46000000), (-23001000, -45999000), (-23000000, -45999000) and (-23000000,
    // -46000000). With the longitude taken as i % 2 the sides would cross.
    for (int i = 0; i < 4; ++i)
      lote.push_back(
          "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
          std::to_string(92614 + i) + ", 92613, " + std::to_string(-23001000 + (i / 2) * 1000) + ", " +
          std::to_string(-46000000 + ((i + 1) / 2 % 2) * 1000) + ") MATCHING (CODIGO)");
    // evento holds the code of the ALARMES_EVENTOS link, 92635 for a stop's start and 92636 for
    // its end, not the code of the device event itself. The address goes on the start event of the
    // pair, as in 92647.
    struct Alarme {
      int codigo, evento;
      const char* quando;
      bool noSetor;
      const char* endereco;
    };
    // Outside: a start before the period, its end first in it; 20 min, then 5 min; inside the
    // sector 20 min with a stored address; and a stop across midnight of the day form.
    const Alarme alarmes[] = {
        {92641, 92635, "2010-06-16 07:30:00", false, ""},
        {92642, 92636, "2010-06-16 07:50:00", false, ""},
        {92643, 92635, "2010-06-16 08:00:00", false, ""},
        {92644, 92636, "2010-06-16 08:20:00", false, ""},
        {92645, 92635, "2010-06-16 09:00:00", false, ""},
        {92646, 92636, "2010-06-16 09:05:00", false, ""},
        {92647, 92635, "2010-06-16 09:40:00", true, "RUA DO SETOR"},
        {92648, 92636, "2010-06-16 10:00:00", true, ""},
        {92649, 92635, "2010-06-17 05:00:00", false, ""},
        {92650, 92636, "2010-06-17 05:30:00", false, ""},
    };
    // An alarm in the sector gets the exact centre of the square, (-23000500, -45999500). The
    // others get a point about half a degree away in both directions, so no rounding can bring
    // them inside.
    for (const auto& a : alarmes)
      lote.push_back(
          "UPDATE OR INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
          "DATAHORA_ALARME, LATITUDE, LONGITUDE, ENDERECO) VALUES (" +
          std::to_string(a.codigo) + ", 30, 1, " + std::to_string(a.evento) + ", TIMESTAMP '" + a.quando + "', " +
          (a.noSetor ? "-23000500, -45999500" : "-22500000, -46500000") + ", '" + a.endereco + "') MATCHING (CODIGO)");
    // Moving at 09:00, stopped at 09:05, moving again at 09:30: the stop lasts from the first
    // stopped record to the next moving one, 25 minutes. The stored address belongs to 92652, the
    // record where the stop begins.
    for (const auto& [codigo, hora, parado] : std::vector<std::tuple<int, const char*, const char*>>{
             {92651, "09:00:00", "F"}, {92652, "09:05:00", "T"}, {92653, "09:30:00", "F"}})
      lote.push_back(
          "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
          "PARADO) VALUES (" +
          std::to_string(codigo) + ", 30, TIMESTAMP '2010-06-18 " + hora + "', -22500000, -46500000, '" + parado +
          "') MATCHING (CODIGO)");
    teste_cli::ExecutarLote(texto, lote);
  }
  // A fatal assertion in the base SetUp only leaves that function, so the failure is looked at
  // here before the program is started and the window made.
  void SetUp() override {
    JanelaRelatorio::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("ADMIN"));
    // The cast gives null when the factory knows no such name or makes another class, and the
    // assertion below then ends the setup before the window is used.
    janela.reset(qobject_cast<TFrmRelPontosDeParada*>(
        cliente::TfrmFormSkinMDI::Criar("TFrmRelPontosDeParada", programa.Principal.get())));
    ASSERT_TRUE(janela) << "made by the screen factory";
    janela->show();
    // A preview no test answers is cancelled.
    TfrmRelatorioPreview::Modal() = [](TfrmRelatorioPreview&) { return int(QDialog::Rejected); };
  }
  // The preview hook is static and outlives the test, while the answers the tests install refer to
  // their local variables, so it is set back to the real dialog. The window goes before the base
  // teardown so that it does not outlast the main window it was made with.
  void TearDown() override {
    TfrmRelatorioPreview::Modal() = [](TfrmRelatorioPreview& p) { return p.exec(); };
    janela.reset();
    JanelaRelatorio::TearDown();
  }
  // Vehicle 030 of operation 1 checked through its check cell.
  void Marcar030() {
    // The operation is chosen before the search, so that the list is that of the demonstration
    // operation when the vehicle is looked for.
    janela->cbOperacao->setCurrentIndex(janela->cbOperacao->findText("OPERACAO DEMONSTRACAO"));
    janela->EdtBuscaVeiculo->setText("030");
    janela->BtnFiltrarVeiculo->click();
    auto& v = janela->Veiculos();
    ASSERT_GE(v.QuantidadeRegistros(), 1);
    // The search may list more than one vehicle, so the row is taken by its exact identifier.
    // Records count from 1 and grid rows from 0: record i + 1 is row i.
    for (int i = 0; i < v.QuantidadeRegistros(); ++i) {
      v.IrParaRegistro(i + 1);
      if (v.ValorCampo("IDENTIFICADOR").ComoTexto() == "030") {
        janela->grdVeiculosCellClick(i, 0);
        break;
      }
    }
    // Exactly one vehicle must be selected afterwards, so the callers start from an empty
    // selection. A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(janela->Selecionados().QuantidadeRegistros(), 1);
  }
  void Periodo(const char* di, const char* hi, const char* df, const char* hf) {
    janela->chkPeriodoDatas->setChecked(true);
    janela->edtDataInicial->setText(di);
    janela->EdtHoraInicial->setText(hi);
    janela->edtDataFinal->setText(df);
    janela->EdtHoraFinal->setText(hf);
  }
  // The validity option is cleared first, because while it is checked the inside and outside
  // checks are disabled. The synthetic and address search options are not touched: they keep what
  // the test gave them. A minimum of "00:00:00" leaves no stop out for being short.
  void Opcoes(bool dentro, bool fora, const char* minimo, bool logistico = true) {
    janela->chkVigenciaSetor->setChecked(false);
    janela->chkDentroDoSetor->setChecked(dentro);
    janela->chkForaDoSetor->setChecked(fora);
    janela->EdtPermanencia->setText(minimo);
    janela->chkParadasLogisticas->setChecked(logistico);
  }
  // The rows the preview is given, as "<arrival> <stay> <sector> <address>", and its answer.
  struct Preview {
    std::vector<std::string> linhas;
    bool aberto = false;
  };
  // The answer is installed before the print button is clicked, and p is held by reference, so it
  // must live until the run ends. Rows are added to those already in p: a test that uses the same
  // p for a second run empties it first.
  void ResponderPreview(Preview& p, bool ok) {
    TfrmRelatorioPreview::Modal() = [&p, ok](TfrmRelatorioPreview& w) {
      p.aberto = true;
      auto* d = w.Dados();
      // The rows are read in the order the preview has them, so the tests check the order too. The
      // arrival is written as hour and minute only ("nn" is the minute), and the last word is the
      // T or F of the address flag.
      for (d->Primeiro(); !d->Eof(); d->Proximo())
        p.linhas.push_back(plataforma::FormatDateTime("hh:nn", d->ValorCampo("CHEGADA").ComoDecimal()) + " " +
                           d->ValorCampo("PERMANENCIA").ComoTexto() + " " + d->ValorCampo("CODIGOSETOR").ComoTexto() +
                           " " + d->ValorCampo("LOGRADOURO").ComoTexto() + " " +
                           d->ValorCampo("GEOREFERENCIADO").ComoTexto());
      return ok ? QDialog::Accepted : QDialog::Rejected;
    };
  }
  // Gives the most recent message box, or an empty text when there was none. Texts pile up during
  // the test, so this alone does not show that the last click opened a box.
  std::string UltimaCaixa() {
    return caixas_.Textos().isEmpty() ? std::string() : caixas_.Textos().back().toStdString();
  }
  std::unique_ptr<TFrmRelPontosDeParada> janela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(RelPontosDeParada);

// With 07:45 to 12:00 and a 10 minute minimum, the stop of 07:30 counts because its end, 07:50,
// falls in the period, and it keeps its full 20 minutes from the real start. The 5 minutes from
// 09:00 to 09:05 are dropped. What remains is 07:30 and 08:00 outside the sector and 09:40 inside
// it.
TEST_F(RelPontosDeParada, LogisticoClassificaEPassaPeloPreview) {
  struct Caso {
    bool dentro, fora;
    std::vector<std::string> linhas;
  };
  // What the outside stops have in common: sector -1, the text shown in place of an address, and
  // the flag F because none is stored for them.
  const std::string fora = "-1 Clique aqui para ver o logradouro. F";
  for (const auto& c :
       {Caso{true, true, {"07:30 00:20:00 " + fora, "08:00 00:20:00 " + fora, "09:40 00:20:00 92611 RUA DO SETOR T"}},
        Caso{false, true, {"07:30 00:20:00 " + fora, "08:00 00:20:00 " + fora}},
        Caso{true, false, {"09:40 00:20:00 92611 RUA DO SETOR T"}}}) {
    SCOPED_TRACE(std::to_string(c.dentro) + std::to_string(c.fora));
    Marcar030();
    Periodo("16/06/2010", "07:45", "16/06/2010", "12:00");
    Opcoes(c.dentro, c.fora, "00:10:00");
    Preview p;
    ResponderPreview(p, false);
    EXPECT_EQ(teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "cancelado.pdf"), "") << "cancel prints nothing";
    // A run refused by a check also prints nothing, so the empty text above proves the cancel only
    // together with the preview having opened. The last box is shown on failure to tell why it did
    // not.
    ASSERT_TRUE(p.aberto) << UltimaCaixa();
    EXPECT_EQ(p.linhas, c.linhas);
    EXPECT_TRUE(janela->Selecionados().Vazia()) << "the selection cleared after the preview";
    // The fulfilled sector is loaded in all three cases, including the one that asks only for
    // stops outside it.
    EXPECT_EQ(janela->SetoresRealizados().QuantidadeRegistros(), 1);
  }

  // OK prints the analytic layout, the operation's total summed.
  Marcar030();
  Periodo("16/06/2010", "07:45", "16/06/2010", "12:00");
  Opcoes(true, true, "00:10:00");
  Preview p;
  ResponderPreview(p, true);
  const auto texto = teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "analitico.pdf");
  ASSERT_FALSE(texto.empty()) << UltimaCaixa();
  // The operation's total is the three stops of 20 minutes, 01:00:00. The 08:20:00 is the end of
  // the second stop, which the preview rows do not carry.
  for (const char* t : {"Relatório de Pontos de Parada", "Período: 16/06/2010 - 07:45 até 16/06/2010 - 12:00",
                        "Acima de: 00:10:00", "Total por Operação", "01:00:00", "SETOR JANELA", "RUA DO SETOR",
                        "16/06/2010 08:20:00", "Clique aqui para ver o logradouro."})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // Screen and PDF are copied only when the variable names a folder; an ordinary run leaves
  // nothing outside the test's own folder.
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    janela->resize(820, 640);
    janela->grab().save(QString(capturas) + "/janela_pontos_parada.png");
    std::filesystem::copy_file(pasta / "analitico.pdf", std::filesystem::path(capturas) / "pontos_parada_analitico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The end hour 06:00 is below the start hour 22:00, so the period runs into 17/06. It leaves out
// the stops of the morning of the 16th and takes only the one from 05:00 to 05:30: one stop,
// 00:30:00. The preview is left on the setup's answer, cancel, so a printed text also shows that
// the synthetic report does not wait for its approval.
TEST_F(RelPontosDeParada, SinteticoDiaCruzaAMeiaNoite) {
  Marcar030();
  janela->chkPeriodoVisita->setChecked(true);
  janela->edtDataVisita->setText("16/06/2010");
  janela->EdtHoraInicioVisita->setText("22:00");
  janela->EdtHoraTerminoVisita->setText("06:00");
  Opcoes(true, true, "00:00:00");
  janela->chkSintetico->setChecked(true);
  const auto texto = teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "sintetico.pdf");
  ASSERT_FALSE(texto.empty()) << UltimaCaixa();
  EXPECT_NE(texto.find("Período: 16/06/2010 - 22:00 até 17/06/2010 - 06:00"), std::string::npos) << texto;
  ASSERT_EQ(janela->Totalizador().QuantidadeRegistros(), 1);
  janela->Totalizador().Primeiro();
  EXPECT_EQ(janela->Totalizador().ValorCampo("TOTTEMPO").ComoTexto(), "00:30:00");
  EXPECT_EQ(janela->Totalizador().ValorCampo("QTDPARADAS").ComoInteiro(), 1);
  EXPECT_NE(texto.find("00:30:00"), std::string::npos) << texto;
  EXPECT_TRUE(janela->Selecionados().Vazia());

  // Every stop under the minimum: nothing printed, the selection kept.
  Marcar030();
  // The day form and the synthetic option are still set from the run above, so the same 30 minute
  // stop is found and then falls under the one hour minimum.
  janela->EdtPermanencia->setText("01:00:00");
  EXPECT_EQ(teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "vazio.pdf"), "");
  EXPECT_EQ(UltimaCaixa(), "Não há dados disponíveis para impressão");
  EXPECT_EQ(janela->Selecionados().QuantidadeRegistros(), 1);
}

// With the logistic option off the stops come from the tracking history rather than the alarm
// events. The single row carries the address stored for record 92652 and therefore the flag T.
TEST_F(RelPontosDeParada, HistoricoEVigenciaSemExecucoes) {
  Marcar030();
  Periodo("18/06/2010", "00:00", "18/06/2010", "23:59");
  Opcoes(true, true, "00:00:00", false);
  Preview p;
  ResponderPreview(p, false);
  teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "historico.pdf");
  ASSERT_TRUE(p.aberto) << UltimaCaixa();
  EXPECT_EQ(p.linhas, (std::vector<std::string>{"09:05 00:25:00 -1 RUA PARADA HISTORICO T"}));

  // The validity option, opened only with inside and outside unchecked, and no executions that
  // day: nothing for the vehicle.
  Marcar030();
  // The period is still 18/06/2010, while the only seeded execution of the sector is on the 16th.
  // Both checks are cleared before the validity option is asked for, since it is enabled only
  // then.
  Opcoes(false, false, "00:00:00");
  ASSERT_TRUE(janela->chkVigenciaSetor->isEnabled());
  janela->chkVigenciaSetor->setChecked(true);
  EXPECT_FALSE(janela->chkDentroDoSetor->isEnabled());
  EXPECT_FALSE(janela->chkForaDoSetor->isEnabled());
  // Forgets the rows and the opening of the first run. The installed answer still refers to this
  // same variable, so it need not be installed again.
  p = {};
  teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "vigencia.pdf");
  EXPECT_FALSE(p.aberto);
  EXPECT_EQ(UltimaCaixa(), "Não há dados disponíveis para impressão");
}

TEST_F(RelPontosDeParada, VerificacoesFechamentoEFalha) {
  struct Caso {
    bool marcar, dentro, fora;
    const char *hi, *hf, *mensagem;
  };
  for (const auto& c :
       {Caso{false, true, true, "08:00", "09:00", "É obrigatório selecionar pelo menos um veículo!"},
        Caso{true, true, true, "10:00", "09:00",
             "O horário de início não pode ser maior que o horário de fim da pesquisa"},
        Caso{true, false, false, "08:00", "09:00", "É necessário marcar pelo menos um parâmetro de busca!"}}) {
    SCOPED_TRACE(c.mensagem);
    // The first case needs an empty selection and so comes first. After it the vehicle is checked
    // only when it is not already selected, because Marcar030 expects to start from none.
    if (c.marcar && janela->Selecionados().Vazia()) Marcar030();
    Periodo("16/06/2010", c.hi, "16/06/2010", c.hf);
    Opcoes(c.dentro, c.fora, "00:00:00");
    // Counted before the click, so that the wait below is for a new box and the message of the
    // previous case cannot pass for this one's.
    const int n = caixas_.Textos().size();
    EXPECT_EQ(teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "nada.pdf"), "");
    ASSERT_TRUE(Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(UltimaCaixa(), c.mensagem);
  }

  // Closing is refused while a run works.
  if (janela->Selecionados().Vazia()) Marcar030();
  Periodo("16/06/2010", "07:45", "16/06/2010", "12:00");
  Opcoes(true, true, "00:00:00");
  bool recusou = false;
  // The hook runs in the middle of the run, the moment at which a close has to be turned down.
  // recusou starts false, so the check below fails as well if the hook was never called.
  janela->AoProcessarVeiculo = [&] {
    janela->close();
    recusou = janela->isVisible() && janela->Executando();
  };
  Preview p;
  ResponderPreview(p, false);
  teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "fechar.pdf");
  EXPECT_TRUE(recusou);
  EXPECT_FALSE(janela->Executando());

  // A failed run is said, not only logged.
  Marcar030();
  // The exception leaves the hook inside the run and must come out as a message box with its text
  // after the fixed beginning. The running mark has to be off afterwards too, or the window would
  // go on refusing to close.
  janela->AoProcessarVeiculo = [] { throw std::runtime_error("falha de teste"); };
  teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "falha.pdf");
  janela->AoProcessarVeiculo = nullptr;
  EXPECT_EQ(UltimaCaixa(), "Não foi possível montar o relatório: falha de teste");
  EXPECT_FALSE(janela->Executando());
  EXPECT_TRUE(janela->isVisible());
}

// The operation's shifts fill the day form's hours; "TODAS" lists every shift, and the same
// operation chosen again filters them again.
TEST_F(RelPontosDeParada, TurnosDaOperacao) {
  // Reads the list anew on each call, since choosing an operation refills it. An entry starts with
  // the first 15 characters of the operation's description: "OPERACAO DEMONSTRACAO" becomes
  // "OPERACAO DEMONS".
  const auto turnos = [&] {
    QStringList r;
    for (int i = 0; i < janela->cbPeriodoVisita->count(); ++i) r << janela->cbPeriodoVisita->itemText(i);
    return r;
  };
  EXPECT_TRUE(turnos().contains("OPERACAO TURNOS - TARDE JANELA")) << turnos().join(" | ").toStdString();
  const int demo = janela->cbOperacao->findText("OPERACAO DEMONSTRACAO");
  // Index 0 is "TODAS" and a text not found gives -1, so a real operation must be above 0.
  ASSERT_GT(demo, 0);
  janela->cbOperacao->setCurrentIndex(demo);
  const QStringList daDemo = turnos();
  const int madrugada = janela->cbPeriodoVisita->findText("OPERACAO DEMONS - MADRUGADA JANELA");
  ASSERT_GE(madrugada, 0) << daDemo.join(" | ").toStdString();
  EXPECT_FALSE(daDemo.contains("OPERACAO TURNOS - TARDE JANELA"));
  janela->cbPeriodoVisita->setCurrentIndex(madrugada);
  // The seeded shift starts at 02:00 and lasts 0.125 of a day, 3 hours, which gives 05:00.
  EXPECT_EQ(janela->EdtHoraInicioVisita->text(), "02:00");
  EXPECT_EQ(janela->EdtHoraTerminoVisita->text(), "05:00");
  // Qt signals no index change when the current index is set again, so the way back to the same
  // operation goes through "TODAS". The list must then equal the first one, order included.
  janela->cbOperacao->setCurrentIndex(0);
  EXPECT_TRUE(turnos().contains("OPERACAO TURNOS - TARDE JANELA"));
  janela->cbOperacao->setCurrentIndex(demo);
  EXPECT_EQ(turnos(), daDemo);
}

TEST_F(RelPontosDeParada, BuscaLiteralEBitmapsTemporarios) {
  janela->EdtBuscaVeiculo->setText("0'3");
  janela->BtnFiltrarVeiculo->click();
  EXPECT_TRUE(janela->Veiculos().Vazia()) << "a quote matched literally";
  janela->EdtBuscaVeiculo->setText("");
  janela->BtnFiltrarVeiculo->click();
  EXPECT_FALSE(janela->Veiculos().Vazia());

  const auto temp = pasta / "temp_bitmaps";
  std::filesystem::create_directories(temp / "sub.bmp");
  for (const char* f : {"a.bmp", "b.BMP", "c.png"}) std::ofstream(temp / f) << "x";
  // The count is 2: a.bmp and b.BMP, the extension matched without regard to case. The PNG file
  // and the folder whose name ends in .bmp stay.
  EXPECT_EQ(TFrmRelPontosDeParada::ApagarBitmapsTemporarios(temp), 2);
  EXPECT_TRUE(std::filesystem::exists(temp / "c.png"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "sub.bmp")) << "never a folder";
  EXPECT_FALSE(std::filesystem::exists(temp / "a.bmp"));
}

// Behind the hidden option: an error answer leaves the row without address and stores nothing; a
// found street is the row's address and is stored on the event, so the next run brings it back.
TEST_F(RelPontosDeParada, GeorreferenciarGuardaOEnderecoAchado) {
  struct Caso {
    bool buscar;
    const char* resposta;
    std::string linha;
  };
  // The order of the cases matters, as each run reads what the one before left in the database.
  // The error comes first, and the second run, without a search, shows that nothing was stored.
  // The third finds "Rua Augusta" with number 100, and the fourth, again without a search, reads
  // "Rua Augusta, 100" back.
  for (const auto& c :
       {Caso{true, R"({"Endereco":"Error: falhou","Numero":"","Cep":"","Cidade":"","Estado":"","Bairro":""})",
             "05:00 00:30:00 -1  F"},
        Caso{false, "", "05:00 00:30:00 -1 Clique aqui para ver o logradouro. F"},
        Caso{true, R"({"Endereco":"Rua Augusta","Numero":"100","Cep":"1","Cidade":"B","Estado":"SP","Bairro":"D"})",
             "05:00 00:30:00 -1 Rua Augusta, 100 T"},
        Caso{false, "", "05:00 00:30:00 -1 Rua Augusta, 100 T"}}) {
    SCOPED_TRACE(c.linha);
    Gateway().Responder(c.resposta);
    Marcar030();
    // Only the stop from 05:00 to 05:30 of the 17th is in these two hours, so each case expects a
    // single row.
    Periodo("17/06/2010", "04:00", "17/06/2010", "06:00");
    Opcoes(true, true, "00:00:00");
    janela->chkGeoreferenciar->setChecked(c.buscar);
    Preview p;
    ResponderPreview(p, false);
    teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "georreferenciar.pdf");
    ASSERT_TRUE(p.aberto) << UltimaCaixa();
    EXPECT_EQ(p.linhas, std::vector<std::string>{c.linha});
  }
  // Empties the address left on the start event of that stop. The preview test expects exactly one
  // stop with a stored address and would otherwise find this one as well.
  teste_cli::ExecutarLote(texto, {"UPDATE VEICULOS_ALARMES SET ENDERECO = '' WHERE CODIGO = 92649"});
}

// In the preview, "Georreferenciar todas as paradas do veículo" with the map service answering
// its error text: every stop is asked all the same, each reads "Endereço não localizado", and
// the error is stored as no stop's address.
TEST_F(RelPontosDeParada, PreviewGeorreferenciarComFalhaDoServicoSegueAsParadas) {
  // Number, city and state are filled in beside the error text, so the failure can be told only
  // from the text in the street field, not from empty fields.
  Gateway().Responder(R"({"Endereco":"Error: falhou","Numero":"9","Cep":"","Cidade":"C","Estado":"SP","Bairro":""})");
  Marcar030();
  Periodo("16/06/2010", "07:00", "17/06/2010", "06:00");
  Opcoes(true, true, "00:00:00");
  // With the search off the run itself asks for no address, and the stops reach the preview still
  // marked F.
  janela->chkGeoreferenciar->setChecked(false);
  // The stops without an address, by event, before and after; the one with its stored address.
  std::map<std::string, std::string> semEndereco;
  std::string comEndereco;
  size_t pedidos = 0;
  bool aberto = false;
  // The command belongs to the open preview, so it is called from inside the replaced dialog,
  // between a reading of the rows before and one after.
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& w) {
    aberto = true;
    EXPECT_TRUE(w.UsarMapLink);
    auto* d = w.Dados();
    for (d->Primeiro(); !d->Eof(); d->Proximo())
      if (d->ValorCampo("GEOREFERENCIADO").ComoTexto() == "F") semEndereco[d->ValorCampo("CODIGOEVENTO").ComoTexto()];
    const size_t antes = Gateway().Pedidos().size();
    w.miGeorefTodosAlarmesVeiculoClick();
    pedidos = Gateway().Pedidos().size() - antes;
    for (d->Primeiro(); !d->Eof(); d->Proximo()) {
      const std::string linha =
          d->ValorCampo("LOGRADOURO").ComoTexto() + " " + d->ValorCampo("GEOREFERENCIADO").ComoTexto();
      // A stop noted before the command gets its new line; the others are joined without a
      // separator, so the comparison below holds only if there is exactly one of them.
      if (auto i = semEndereco.find(d->ValorCampo("CODIGOEVENTO").ComoTexto()); i != semEndereco.end())
        i->second = linha;
      else
        comEndereco += linha;
    }
    return int(QDialog::Rejected);
  };
  teste_cli::ImprimirPdf(*janela->BtnImprimir1, pasta / "georreferenciar_falha.pdf");
  ASSERT_TRUE(aberto) << UltimaCaixa();
  // At least two stops are needed to show that the command goes on after the first error answer.
  // The seeded alarms of the period give four without an address: 07:30, 08:00, 09:00 and 05:00 of
  // the next day.
  ASSERT_GE(semEndereco.size(), 2u);
  // One request for each stop without an address, and none for the stop that already had its own.
  EXPECT_EQ(pedidos, semEndereco.size());
  for (const auto& [evento, linha] : semEndereco) EXPECT_EQ(linha, "Endereço não localizado T") << evento;
  EXPECT_EQ(comEndereco, "RUA DO SETOR T");
  // Both places that hold a stop's address are searched, the alarm events and the history.
  // CONTAINING ignores case, so the error text would be found however it had been written.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 92641 AND 92650 AND ENDERECO "
                  "CONTAINING 'falhou'"),
            "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_END WHERE LOGRADOURO CONTAINING 'falhou'"), "0");
}

}  // namespace
