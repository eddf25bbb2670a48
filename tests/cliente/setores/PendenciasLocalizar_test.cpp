// The pendency window, the compliance day dialog and the vehicle finder offscreen, the finder on
// stand-in owners of the fleet screen's and the alarm monitor's names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <fmt/format.h>

#include "cliente/base/uVirtualTable.h"
#include "cliente/rastreio/unLocalizarVeiculos.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/rastreio/unVerificarCumprimentoSetor.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente::setores;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Exercises three widgets through their public members, click handlers and one simulated key
// press, then reads back widget state or the owner's current record. The pendency window is fed
// replies built by Nova, and each reply moves its gauge, texts or visibility. The finder takes its
// mode from the owner it is given and moves the position in that owner's table, which the tests
// read through Linha or Hora. Messages are collected by a TRespondedor created before the click
// whose message is checked.
std::unique_ptr<sdb::TNovaPendencia> Nova(sdb::StatusPendencia status, const std::string& pacotes = "",
                                          const std::string& mensagem = "",
                                          sdb::ResultadoPendencia resultado = sdb::ResultadoPendencia_rpSucesso) {
  auto p = std::make_unique<sdb::TNovaPendencia>();
  p->Status = status;
  p->Pacotes = pacotes;
  p->Mensagem = mensagem;
  p->Resultado = resultado;
  return p;
}

// Text is the default type, so only number and date columns name one. The size of 40 leaves room
// for the longest text stored here, "DEMONSTRACAO 100".
tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo = tabelas::TipoCampo::Texto) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = 40;
  return c;
}

// The fleet screen as the finder sees it: the demonstration fleet's 100 vehicles in its table
// and grid, vehicle 7 with alarms text "NVD0099" (the alarm column is no vehicle's text).
class TFrotaSubstituta : public QWidget, public IDonoLocalizarFrota {
public:
  TFrotaSubstituta() {
    setObjectName("frmRastreamentoGeralWeb");
    tabelas::Tabela t("Veiculos");
    t.CriarLocal({Campo("CODIGO", tabelas::TipoCampo::Inteiro), Campo("PLACA"), Campo("IDENTIFICADOR"),
                  Campo("DESCRICAO"), Campo("ALARMES")});
    // Code i sits at table index i - 1 and grid row i - 1. Vehicle 7, for example, has plate
    // "NVD0007", identifier "007" and index 6, so an expected row can be read straight from the
    // plate.
    for (int i = 1; i <= 100; ++i) {
      t.Acrescentar();
      t.DefinirValor("CODIGO", i);
      t.DefinirValor("PLACA", fmt::format("NVD{:04}", i));
      t.DefinirValor("IDENTIFICADOR", fmt::format("{:03}", i));
      t.DefinirValor("DESCRICAO", fmt::format("DEMONSTRACAO {}", i));
      t.DefinirValor("ALARMES", i == 7 ? "NVD0099 ALARME" : "");
      t.Gravar();
    }
    fTabela = std::make_unique<cliente::TVirtualTable>(t);
    // The grid gets its size but no cell items, so a search has to read the table; the grid only
    // shows which row was selected.
    fGrade.setRowCount(100);
    fGrade.setColumnCount(5);
  }
  cliente::TVirtualTable& TabelaVeiculos() override { return *fTabela; }
  QTableWidget& GradeVeiculos() override { return fGrade; }
  // currentRow counts from 0 and is -1 when nothing is current, so this gives the vehicle's code,
  // or 0 with no selection.
  int Linha() const { return fGrade.currentRow() + 1; }

private:
  std::unique_ptr<cliente::TVirtualTable> fTabela;
  QTableWidget fGrade;
};

// The alarm monitor: alarms of three vehicles, one of them with a quote in its plate.
class TAlarmesSubstituto : public QWidget, public IDonoLocalizarAlarmes {
public:
  TAlarmesSubstituto() : fTabela("Alarmes") {
    setObjectName("frmRastreamentoAlarmes");
    fTabela.CriarLocal({Campo("PLACA"), Campo("IDENTIFICADOR"), Campo("DATAHORA", tabelas::TipoCampo::DataHora)});
    const std::vector<std::pair<std::string, double>> linhas{
        {"NVD0007", 1}, {"NVD0008", 2}, {"NVD0007", 3}, {"D'OR001", 4}, {"NVD0007", 5}};
    for (const auto& [placa, hora] : linhas) {
      fTabela.Acrescentar();
      fTabela.DefinirValor("PLACA", placa);
      // Skips four characters, which also fits the plate with the quote: "NVD0007" gives "007" and
      // "D'OR001" gives "001".
      fTabela.DefinirValor("IDENTIFICADOR", placa.substr(4));
      // The row's number becomes an hour of day 46000, so each alarm has its own time: 3 is stored
      // as 46000.125. Hora turns it back into 3 to tell which row is current.
      fTabela.DefinirValor("DATAHORA", 46000.0 + hora / 24);
      fTabela.Gravar();
    }
    // Searches start from the first alarm, not from wherever the appends left the table.
    fTabela.Primeiro();
  }
  tabelas::Tabela& TabelaAlarmes() override { return fTabela; }
  // Most twenty-fourths of a day have no exact binary value, so the product can land slightly off
  // a whole hour. Rounding lets the tests compare with EXPECT_EQ.
  double Hora() const { return std::round((fTabela.ValorCampo("DATAHORA").ComoDecimal() - 46000.0) * 24); }
  tabelas::Tabela fTabela;
};

}  // namespace

TEST(PendenciasStatus, GaugeMensagemPacotesEFim) {
  TfrmPendenciasStatus w(nullptr, "ITR", 55, "Iniciar Tempo Real");
  EXPECT_EQ(w.CodigoPendencia, 55);
  EXPECT_EQ(w.RespostaComando, "ITR");
  EXPECT_EQ(w.windowTitle(), "Iniciar Tempo Real");
  EXPECT_EQ(w.sgProgressoStatus->maximum(), 3);
  EXPECT_EQ(w.sgProgressoStatus->value(), 1);
  EXPECT_EQ(w.sgProgressoStatus->format(), "Pendente");
  w.show();
  struct Caso {
    sdb::StatusPendencia status;
    std::string pacotes, mensagem;
    int valor, maximo;
    QString texto, memo;
  };
  // The cases run in order on one window, so state carries over. "Sem conexão" from the second
  // case stays in the memo while later messages are empty, until a packet text replaces it with
  // the title and a packet line. "12 de 40" sets the gauge to 12 of 40; "abc" gives no counts, so
  // the gauge stays at 3 of 3 but still reads "Recebendo".
  const std::vector<Caso> casos{
      {sdb::StatusPendencia_spPendente, "", "", 1, 3, "Pendente", "Iniciar Tempo Real"},
      {sdb::StatusPendencia_spAguardando, "", "Sem conexão", 1, 3, "Aguardando Reconexão", "Sem conexão"},
      {sdb::StatusPendencia_spCarregado, "", "", 2, 3, "Processando", "Sem conexão"},
      {sdb::StatusPendencia_spExecutando, "", "", 3, 3, "Executando", "Sem conexão"},
      {sdb::StatusPendencia_spExecutando, "12 de 40", "", 12, 40, "Recebendo", "Iniciar Tempo Real\nPacotes 12 de 40"},
      {sdb::StatusPendencia_spExecutando, "abc", "", 3, 3, "Recebendo", "Iniciar Tempo Real\nPacotes abc"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pacotes + "|" + std::to_string(c.status));
    w.AtualizarPendencia(*Nova(c.status, c.pacotes, c.mensagem));
    EXPECT_EQ(w.sgProgressoStatus->value(), c.valor);
    EXPECT_EQ(w.sgProgressoStatus->maximum(), c.maximo);
    EXPECT_EQ(w.sgProgressoStatus->format(), c.texto);
    EXPECT_EQ(w.lblComando->toPlainText(), c.memo);
  }
  // A failed command keeps the window, without its gauge.
  w.AtualizarPendencia(*Nova(sdb::StatusPendencia_spExecutado, "", "Falhou", sdb::ResultadoPendencia_rpFalha));
  EXPECT_TRUE(w.isVisible());
  // isHidden tells that the gauge itself was hidden, whatever the state of its parent window.
  EXPECT_TRUE(w.sgProgressoStatus->isHidden());
  // A successful one closes it and hides the panel that holds it.
  QWidget painel;
  // The property marks the widget as the panel to hide, so it has to be set before the update that
  // ends the command.
  painel.setProperty(TfrmPendenciasStatus::kPainelPendencia, true);
  painel.show();
  auto* embutida = new TfrmPendenciasStatus(&painel, "TTR", 56, "Terminar Tempo Real");
  embutida->show();
  embutida->AtualizarPendencia(*Nova(sdb::StatusPendencia_spExecutado));
  // The pointer is read after the update has closed the window, so closing must not destroy the
  // window at once.
  EXPECT_FALSE(embutida->isVisible());
  EXPECT_FALSE(painel.isVisible());
}

TEST(VerificarCumprimentoSetor, HojeEnterConfirmaEFicaDepoisDeFechar) {
  frmVerificarCumprimentoSetor = new TfrmVerificarCumprimentoSetor(nullptr, nullptr);
  const QDate hoje = QDate::currentDate();
  EXPECT_EQ(frmVerificarCumprimentoSetor->GetData(), plataforma::CodificarData(hoje.year(), hoje.month(), hoje.day()));
  EXPECT_TRUE(frmVerificarCumprimentoSetor->cbxPeriodo->isHidden());
  frmVerificarCumprimentoSetor->edtDate->setDate(QDate(2025, 3, 14));
  frmVerificarCumprimentoSetor->show();
  // The key goes to the date field, not to the dialog, so this covers Enter pressed while editing
  // the day.
  QTest::keyClick(frmVerificarCumprimentoSetor->edtDate, Qt::Key_Return);
  EXPECT_EQ(frmVerificarCumprimentoSetor->result(), QDialog::Accepted);
  EXPECT_FALSE(frmVerificarCumprimentoSetor->isVisible());
  // Closed, it is still there for its caller to read.
  EXPECT_EQ(frmVerificarCumprimentoSetor->GetData(), plataforma::CodificarData(2025, 3, 14));
  delete frmVerificarCumprimentoSetor;
  // A delete expression does not clear the pointer it is given, so null here means that destroying
  // the dialog resets the global.
  EXPECT_EQ(frmVerificarCumprimentoSetor, nullptr);
}

TEST(LocalizarVeiculos, FrotaLocalizaProximoEAnterior) {
  TFrotaSubstituta frota;
  // Declared after its owner, so the dialog is destroyed first, while the owner still exists.
  TfrmLocalizarVeiculos d(&frota);
  ASSERT_EQ(d.Modo(), TfrmLocalizarVeiculos::TModo::Frota);
  d.show();
  d.edtLocalizar->setText("NVD0007");
  d.btnLocalizarClick();
  EXPECT_EQ(frota.Linha(), 7);
  // The table index and the grid row must move together: index 6 is the seventh row.
  EXPECT_EQ(frota.TabelaVeiculos().LinhaAtual(), 6);
  EXPECT_EQ(d.btnLocalizar->text(), "Início");
  d.btnProximoClick();  // the only match: it stays
  EXPECT_EQ(frota.Linha(), 7);
  // Typing puts the caption back.
  d.edtLocalizar->setText("NVD001");
  EXPECT_EQ(d.btnLocalizar->text(), "Localizar");
  d.btnLocalizarClick();
  // Part of a plate is enough: "NVD001" matches NVD0010 to NVD0019, and the first of them is
  // vehicle 10.
  EXPECT_EQ(frota.Linha(), 10);
  for (int esperado : {11, 12, 13}) {
    d.btnProximoClick();
    EXPECT_EQ(frota.Linha(), esperado);
  }
  d.btnAnteriorClick();
  EXPECT_EQ(frota.Linha(), 12);
  // A text only in the alarm column is not found.
  teste_cliente::TRespondedor r;
  // The whole alarm text is needed here, because "NVD0099" alone would match the plate of vehicle
  // 99.
  d.edtLocalizar->setText("NVD0099 ALARME");
  d.btnLocalizarClick();
  EXPECT_EQ(r.Textos(), QStringList{"Sem ocorrências para a pesquisa!"});
  // An empty text does nothing.
  d.edtLocalizar->clear();
  d.btnProximoClick();
  // The count stays at the one message from the search before, so the empty text raised none.
  EXPECT_EQ(r.Textos().size(), 1);
}

TEST(LocalizarVeiculos, AlarmesPassoAPassoComAspasNoTexto) {
  TAlarmesSubstituto alarmes;
  TfrmLocalizarVeiculos d(&alarmes);
  ASSERT_EQ(d.Modo(), TfrmLocalizarVeiculos::TModo::Alarmes);
  d.show();
  d.edtLocalizar->setText("NVD0007");
  d.btnProximoClick();  // not searched yet: the first search
  // Plate NVD0007 is in the rows of hours 1, 3 and 5, so the steps below must skip hours 2 and 4.
  EXPECT_EQ(alarmes.Hora(), 1);
  d.btnProximoClick();
  EXPECT_EQ(alarmes.Hora(), 3);
  d.btnProximoClick();
  EXPECT_EQ(alarmes.Hora(), 5);
  d.btnProximoClick();  // the last match: unchanged
  EXPECT_EQ(alarmes.Hora(), 5);
  d.btnAnteriorClick();
  EXPECT_EQ(alarmes.Hora(), 3);
  d.btnAnteriorClick();
  EXPECT_EQ(alarmes.Hora(), 1);
  d.btnAnteriorClick();  // the first match: unchanged
  EXPECT_EQ(alarmes.Hora(), 1);
  // The finder must leave the owner's table unfiltered, or the monitor would be left with only
  // part of its alarms.
  EXPECT_FALSE(alarmes.fTabela.Filtrado());
  // A quote is part of the text searched, never of the filter.
  d.edtLocalizar->setText("D'OR");
  d.btnLocalizarClick();
  EXPECT_EQ(alarmes.Hora(), 4);
  teste_cliente::TRespondedor r;
  // Pasted into a filter expression, this text could become a condition that holds for every row.
  // Taken as plain text it matches no plate, so the no-match message is expected.
  d.edtLocalizar->setText("' OR '1'='1");
  d.btnLocalizarClick();
  EXPECT_EQ(r.Textos(), QStringList{"Sem ocorrências para a pesquisa!"});
}

TEST(LocalizarVeiculos, OutroDonoNaoFazNada) {
  QWidget outro;
  outro.setObjectName("frmOutraTela");
  // This owner implements neither finder interface and has another object name, so no mode
  // applies.
  TfrmLocalizarVeiculos d(&outro);
  EXPECT_EQ(d.Modo(), TfrmLocalizarVeiculos::TModo::Nenhum);
  // A text is filled in so that the silence below comes from the mode and not from an empty
  // search.
  d.edtLocalizar->setText("NVD0007");
  teste_cliente::TRespondedor r;
  d.btnLocalizarClick();
  d.btnProximoClick();
  d.btnAnteriorClick();
  EXPECT_TRUE(r.Textos().isEmpty());
}
