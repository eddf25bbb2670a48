// The customer and reference visits screen against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): the list kinds and their sub-filters, the
// literal customer search, the refusals, and the printout of two vehicles' passages at two
// customers as the report service answers them.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <filesystem>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasClientesReferencias.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioVisitasClientesReferencias;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Seeds three customers and two vehicles under codes 9720 to 9723, opens the visits window through
// the form factory and reads its customer grid back by column name. Each test calls Iniciar, then
// Abrir, then drives the window's widgets and handlers directly. Linha finds a row to click, while
// Listados reduces the grid to the seeded customers so that a whole list can be compared at once.
class RelatorioVisitasClientes : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_visitas_clientes"; }
  // The statements run in the order written, so the operation, group, vehicles and customer type
  // exist before the rows that refer to them. UPDATE OR INSERT with MATCHING (CODIGO) lets the
  // seeding run again over its own rows. The events use a plain INSERT and depend on the DELETE of
  // 972000 to 972099 just before them, so a new event needs a code in that range. Latitudes and
  // longitudes are integers in millionths of a degree: -23400000 is -23.4.
  void PrepararBanco() override {
    // Operation 9720 with vehicles 9721 "VISITA C" and 9722 "VISITA D" and the customer type 9720
    // of customers 9721 "CLIENTE C1", 9722 "CLIENTE C2" and 9723 "CLIENTE D'AGUA 100%". Vehicle
    // 9721 passes at C1 from 11/05/2009: a departure first, an arrival and its departure, two
    // arrivals, the second staying 126 h 05 min.
    for (const char* sql :
         {"UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, CLIENTES_VISUALIZARBAIXA) "
          "VALUES (9720, 'VISITAS CLIENTES', 1, 'F', 'T') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9720, 9720, "
          "1) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
          "(9720, 'FROTA VISITAS CLIENTES', 1, 'F', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
          "(9720, 1, 9720) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9721, 'VISITA C', 'VIS9721', 1, 1, 'V9721', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9722, 'VISITA D', 'VIS9722', 1, 1, 'V9722', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9721, 9720, 9721, 0, 9720) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9722, 9720, 9722, 0, 9720) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9720, "
          "'TIPO VISITAS CLIENTES', 1, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES, "
          "REFERENCIAVEL) VALUES (9720, 9720, 9720, 'T') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, LATITUDE, "
          "LONGITUDE, RAIO, APAGADO) VALUES (9721, 'CLIENTE C1', 1, 9720, -23400000, -46400000, 100, 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, LATITUDE, "
          "LONGITUDE, RAIO, APAGADO) VALUES (9722, 'CLIENTE C2', 1, 9720, -23450000, -46450000, 100, 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, LATITUDE, "
          "LONGITUDE, RAIO, APAGADO) VALUES (9723, 'CLIENTE D''AGUA 100%', 1, 9720, -23460000, -46460000, 100, 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9720, "
          "'AREA VISITAS', 1, 9720, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE, APAGADO) VALUES (9720, 9720, "
          "9722, 'F') MATCHING (CODIGO)",
          "DELETE FROM VEICULOS_EVENTOS WHERE CODIGO BETWEEN 972000 AND 972099",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972001, 9721, 'SPC', '2009-05-11 07:00:00', -23400000, -46400000)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972002, 9721, 'EPC', '2009-05-11 08:00:00', -23400000, -46400000)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972003, 9721, 'SPC', '2009-05-11 08:40:00', -23400000, -46400000)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972004, 9721, 'EPC', '2009-05-11 09:00:00', -23400000, -46400000)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972005, 9721, 'EPC', '2009-05-11 10:00:00', -23400000, -46400000)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
          "(972006, 9721, 'SPC', '2009-05-16 16:05:00', -23400000, -46400000)"})
      Executar(sql);
  }
  // The factory is asked by class name and returns a base type. The cast yields null when the
  // window is of another class, and the empty pointer then stops the test at ASSERT_TRUE(j). The
  // caller owns the window.
  std::unique_ptr<TfrmRelatorioVisitasClientesReferencias> Abrir() {
    return std::unique_ptr<TfrmRelatorioVisitasClientesReferencias>(
        qobject_cast<TfrmRelatorioVisitasClientesReferencias*>(
            cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVisitasClientesReferencias", programa.Principal.get())));
  }
  // Gives the first row whose description equals the name, or -1 when there is no model or no such
  // row.
  static int Linha(TfrmRelatorioVisitasClientesReferencias& j, const QString& nome) {
    auto* m = j.ModeloClientes();
    for (int i = 0; m && i < m->rowCount(); ++i)
      if (m->data(m->index(i, m->Coluna("DESCRICAO"))).toString() == nome) return i;
    return -1;
  }
  // The demonstration database may hold other customers, so only descriptions starting with
  // "CLIENTE C" or "CLIENTE D" are kept. "CLIENTE VISITADO", seeded by the vehicle visits tests,
  // does not pass. Rows stay in grid order, so comparing the list also checks its sorting. A new
  // seeded customer with either prefix changes the expected lists below.
  static QStringList Listados(TfrmRelatorioVisitasClientesReferencias& j) {
    QStringList r;
    auto* m = j.ModeloClientes();
    for (int i = 0; m && i < m->rowCount(); ++i) {
      const QString d = m->data(m->index(i, m->Coluna("DESCRICAO"))).toString();
      if (d.startsWith("CLIENTE C") || d.startsWith("CLIENTE D")) r << d;
    }
    return r;
  }
};

TESTE_CLI_COMPARTILHADA(RelatorioVisitasClientes);

// One window goes through all the steps, so each step starts from the filter the previous one
// left.
TEST_F(RelatorioVisitasClientes, ListasBuscaERecusas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  // The title is compared exactly, with its trailing blank.
  EXPECT_EQ(j->windowTitle(), "Visitas por Clientes/Referências ");
  // "TODAS": every sub-filter holds only "TODOS".
  for (QComboBox* c : {j->cmbClientesPorArea, j->cmbClientesPorRoteiro, j->cmbTodosClientes, j->cmbTodasReferencias}) {
    EXPECT_EQ(c->count(), 1) << c->objectName().toStdString();
    EXPECT_EQ(c->itemText(0), "TODOS");
  }
  EXPECT_EQ(Listados(*j), QStringList({"CLIENTE C1", "CLIENTE C2", "CLIENTE D'AGUA 100%"}));
  // With "TODAS" the customers of every operation's areas.
  j->cbxArea->setChecked(true);
  // setChecked emits toggled but not clicked, so the click handler is called by hand with the
  // button that was chosen.
  j->cbxClientesClick(j->cbxArea);
  // AREAS_CLIENTES links only customer 9722 to an area, which leaves C1 and D'AGUA out.
  EXPECT_EQ(Listados(*j), QStringList({"CLIENTE C2"}));
  j->cbxClientes->setChecked(true);
  j->cbxClientesClick(j->cbxClientes);
  // The operation lists its customer types.
  j->Moldura->cbxOperacoes->setCurrentIndex(j->Moldura->cbxOperacoes->findText("VISITAS CLIENTES"));
  j->Moldura->cbxOperacoesChange();
  EXPECT_NE(j->cmbTodosClientes->findText("TIPO VISITAS CLIENTES"), -1);
  // All three customers are of type 9720, which OPERACOES_TIPOSCLIENTES ties to this operation, so
  // choosing it drops none of them.
  EXPECT_EQ(Listados(*j), QStringList({"CLIENTE C1", "CLIENTE C2", "CLIENTE D'AGUA 100%"}));

  // The search is literal: a quote and a percent sign match themselves.
  struct Caso {
    const char* texto;
    QStringList clientes;
  };
  // Taken as a wildcard, "%" would list all three customers instead of one, and an unescaped quote
  // in "D'AGUA" would end an SQL literal early. "C2" shows that the text may stand anywhere in the
  // description. The empty text comes last and brings the full list back after the narrower
  // searches.
  for (const Caso& c : {Caso{"D'AGUA", {"CLIENTE D'AGUA 100%"}}, Caso{"100%", {"CLIENTE D'AGUA 100%"}},
                        Caso{"%", {"CLIENTE D'AGUA 100%"}}, Caso{"C2", {"CLIENTE C2"}},
                        Caso{"", {"CLIENTE C1", "CLIENTE C2", "CLIENTE D'AGUA 100%"}}}) {
    SCOPED_TRACE(c.texto);
    j->edtBuscaCliente->setText(c.texto);
    // The search is started by Return in the edit, after the text is set.
    QTest::keyClick(j->edtBuscaCliente, Qt::Key_Return);
    EXPECT_EQ(Listados(*j), c.clientes);
  }

  // The messages accumulate in Textos, so each wait asks for the next count, 1 and then 2. Waiting
  // only for a non-empty list would let the second check read the first message.
  TRespondedor r;
  j->btnImprimir->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 1; }));
  EXPECT_EQ(r.Textos().back(), "Selecione o Cliente");
  // No customer is selected yet, but the message is now about the period: the dates are checked
  // before the customers. The initial date keeps its default, which has to be later than this one.
  j->edtDataFinal->setText("01/01/2000");
  j->btnImprimir->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 2; }));
  EXPECT_EQ(r.Textos().back(), "Período Inicial não pode ser maior que o Período Final!");
}

TEST_F(RelatorioVisitasClientes, PassagensImpressas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  j->Moldura->cbxOperacoes->setCurrentIndex(j->Moldura->cbxOperacoes->findText("VISITAS CLIENTES"));
  j->Moldura->cbxOperacoesChange();
  // The customers are marked by clicking the cell of this column, as a user would.
  const int col = j->ModeloClientes()->Coluna("SELECIONADO");
  for (const char* c : {"CLIENTE C1", "CLIENTE C2"}) j->grdClientesCellClick(Linha(*j, c), col);
  // CLIENTE D'AGUA 100% stays unmarked, so the printout covers C1 and C2 alone.
  ASSERT_EQ(j->Clientes().GetCount(), 2);
  j->edtDataInicial->setText("11/05/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtDataFinal->setText("18/05/2009");
  j->edtHoraFinal->setText("00:00");
  // No vehicle checked: every listed vehicle goes, and stays checked.
  ASSERT_TRUE(j->Moldura->Selecao().Vazia());
  const auto pdf = std::filesystem::temp_directory_path() / "cli_visitas_clientes.pdf";
  std::string texto = teste_cli::ImprimirPdf(*j->btnImprimir, pdf);
  // The layout's runs of blanks as one.
  for (auto p = texto.find("  "); p != std::string::npos; p = texto.find("  ", p)) texto.erase(p, 1);
  EXPECT_EQ(j->Moldura->Selecao().Itens().size(), 2u);
  // Vehicles 9721 and 9722 are the two that the seeding puts under operation 9720. VISITA D has no
  // events, so the visits counted below are all VISITA C's.
  EXPECT_EQ(j->Veiculos().GetCount(), 2);
  EXPECT_NE(texto.find("VISITAS POR CLIENTES/REFERÊNCIAS"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Período: De: 11/05/2009 - 00:00 Até: 18/05/2009 - 00:00"), std::string::npos) << texto;
  // C1: the departure alone, the arrival with its departure, two arrivals (the second staying
  // 126 h 05 min, printed whole).
  EXPECT_NE(texto.find("Seg 11/05 - 07h00m"), std::string::npos) << texto;
  EXPECT_NE(texto.find("00m00s"), std::string::npos) << texto;
  // The arrival at 08:00 and the departure at 08:40 form one visit of 40 minutes.
  EXPECT_NE(texto.find("40m00s"), std::string::npos) << texto;
  // From 11/05 10:00 to 16/05 16:05 is five days, 120 h, plus 6 h 05 min. The hours run past 24
  // and are not turned into days.
  EXPECT_NE(texto.find("126h05m"), std::string::npos) << texto;
  // 40 min plus 126 h 05 min. The departure at 07:00 without an arrival and the arrival at 09:00
  // without a departure add nothing.
  EXPECT_NE(texto.find("TOTAL DE PERMANÊNCIA NO PERÍODO: 126h45m00s"), std::string::npos) << texto;
  // The visits begin with the departure at 07:00 and the arrivals at 08:00, 09:00 and 10:00. The
  // incomplete ones count too.
  EXPECT_NE(texto.find("TOTAL DE VISITAS: 4"), std::string::npos) << texto;
  // C2, visited by none.
  EXPECT_NE(texto.find("Nenhum registro de passagem"), std::string::npos) << texto;
  // The label is part of the searched text, so C1's total, which ends in "00s" as well, cannot
  // satisfy this check.
  EXPECT_NE(texto.find("TOTAL DE PERMANÊNCIA NO PERÍODO: 00s"), std::string::npos) << texto;
  EXPECT_NE(texto.find("TOTAL DE VISITAS: 0"), std::string::npos) << texto;
  // With the variable unset, nothing is kept. When set, it must name an existing folder, because
  // copy_file does not create one.
  if (const char* pasta = std::getenv("CAPTURAS_RELATORIOS")) {
    std::filesystem::copy_file(pdf, std::filesystem::path(pasta) / "visitas_clientes.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    j->grab().save(QString::fromStdString((std::filesystem::path(pasta) / "visitas_clientes.png").string()));
  }
  // Removed last, since the copy above still reads it.
  std::filesystem::remove(pdf);
}

}  // namespace
