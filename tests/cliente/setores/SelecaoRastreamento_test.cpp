// The tracking selection dialogs against a real PonteCliente (demo seed): a sector's routes with
// their ticks, the agenda patterns over the caller's table, "Localizar Ponto" and the pacman
// justification.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "cliente/base/ModeloTabela.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace cliente::setores;

void Clicar(QTableView& grade, int linha, int coluna) {
  const QRect r = grade.visualRect(grade.model()->index(linha, coluna));
  QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, r.center());
}

std::string Marcas(tabelas::Tabela& t) {
  std::string r;
  const int k = t.IndiceCampo("SELECIONADO");
  for (int i = 1; i <= t.QuantidadeRegistros(); ++i) r += t.ValorNaLinha(i, k).ComoTexto();
  return r;
}

class SelecaoRastreamento : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_selecao_rastreamento"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // A second route of sector 20001, with two stretches of its own.
    teste_cli::ExecutarLote(
        texto, {"UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, COR, ATIVO, APAGADO) "
                "VALUES (9851, 20001, 'ROTA B', 'RB', '255', 'F', 'F') MATCHING (CODIGO)",
                "UPDATE OR INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES "
                "(9861, 9851, 1, 'DS', 120) MATCHING (CODIGO)",
                "UPDATE OR INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES "
                "(9862, 9851, 2, 'DN', 30) MATCHING (CODIGO)"});
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
};
TESTE_CLI_COMPARTILHADA(SelecaoRastreamento);

TEST_F(SelecaoRastreamento, RotasDoSetorComMarcasQueAlternamNoClique) {
  TfrmVisualizarRotasAreas d(nullptr, dm->RemoteAdapterDB());
  d.CarregarRotas(20001);
  d.SetArea("SETOR 1");
  EXPECT_EQ(d.grbRotas->title(), "Rotas da Área » SETOR 1");
  d.show();
  auto& t = *d.qryRotas;
  ASSERT_GE(t.QuantidadeRegistros(), 2);
  ASSERT_TRUE(t.Localizar("CODIGO", {tabelas::Valor(9851)}));
  EXPECT_EQ(t.ValorCampo("DISTANCIA").ComoInteiro(), 150);
  EXPECT_EQ(t.ValorCampo("APELIDO").ComoTexto(), "RB");
  const std::string nenhuma(static_cast<size_t>(t.QuantidadeRegistros()), 'F');
  EXPECT_EQ(Marcas(t), nenhuma);
  auto* modelo = static_cast<cliente::ModeloTabela*>(d.grdRotas->model());
  const int marca = modelo->Coluna("SELECIONADO");
  Clicar(*d.grdRotas, 0, marca);
  EXPECT_EQ(Marcas(t), "T" + nenhuma.substr(1));
  Clicar(*d.grdRotas, 0, modelo->Coluna("DESCRICAO"));  // another cell: the mark stays
  EXPECT_EQ(Marcas(t), "T" + nenhuma.substr(1));
  Clicar(*d.grdRotas, 0, marca);
  EXPECT_EQ(Marcas(t), nenhuma);
  // A sector without routes: a click on the mark does nothing.
  d.CarregarRotas(987654);
  EXPECT_TRUE(t.Vazia());
  Clicar(*d.grdRotas, 0, marca);
  EXPECT_TRUE(t.Vazia());
}

TEST_F(SelecaoRastreamento, JustificativaObrigatoriaEGravadaNaLinhaDoChamador) {
  tabelas::Tabela pacman("Pacman");
  tabelas::DefCampo j, o;
  j.Nome = "CODIGOJUSTIFICATIVA";
  j.Tipo = tabelas::TipoCampo::Inteiro;
  o.Nome = "OBSERVACAO";
  o.Tamanho = 1024;
  pacman.CriarLocal({j, o});
  pacman.Acrescentar();
  pacman.Gravar();
  pacman.Editar();
  TfrmJustificativaPacman d(nullptr, dm->RemoteAdapterDB(), dm->CodigoEmpresa());
  d.Ligar(pacman);
  ASSERT_GE(d.cbxJustificativa->count(), 3);
  EXPECT_NE(d.cbxJustificativa->findText("RUA BLOQUEADA POR OBRAS"), -1);
  d.show();
  d.memoObs->setPlainText("só a observação");
  {
    teste_cliente::TRespondedor r;
    d.btnOKClick();
    EXPECT_EQ(r.Textos(), QStringList{"É obrigatório selecionar uma justificativa!"});
  }
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(pacman.ValorCampo("CODIGOJUSTIFICATIVA").Nulo());
  d.cbxJustificativa->setCurrentIndex(d.cbxJustificativa->findText("RUA BLOQUEADA POR OBRAS"));
  d.btnOKClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(pacman.ValorCampo("CODIGOJUSTIFICATIVA").ComoInteiro(), 20001);
  EXPECT_EQ(pacman.ValorCampo("OBSERVACAO").ComoTexto(), "só a observação");
  d.memoObs->setPlainText(QString(1100, 'x'));
  EXPECT_EQ(d.memoObs->toPlainText().size(), 1024);
}

TEST_F(SelecaoRastreamento, PadroesDeAgendaLocalizarPontoEEsc) {
  tabelas::Tabela agendas("Agendas");
  tabelas::DefCampo s, c, n;
  s.Nome = "SELECIONADO";
  s.Tamanho = 1;
  c.Nome = "CODIGO";
  c.Tipo = tabelas::TipoCampo::Inteiro;
  n.Nome = "DESCRICAO";
  n.Tamanho = 64;
  agendas.CriarLocal({s, c, n});
  for (int i = 1; i <= 3; ++i) {
    agendas.Acrescentar();
    agendas.DefinirValor("SELECIONADO", "F");
    agendas.DefinirValor("CODIGO", i);
    agendas.DefinirValor("DESCRICAO", "AGENDA " + std::to_string(i));
    agendas.Gravar();
  }
  TfrmPadroesAgenda d(nullptr);
  d.DefinirListaAreas(agendas);
  EXPECT_EQ(d.grbAreas->title(), "Padrões de Agenda");
  EXPECT_TRUE(d.edtFiltro->isHidden());
  d.show();
  Clicar(*d.grdAreas, 1, d.dsListaAreas()->Coluna("SELECIONADO"));
  EXPECT_EQ(Marcas(agendas), "FTF");
  QApplication::setActiveWindow(&d);
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);

  TfrmLocalizarPosicaoRastreamento p(nullptr);
  p.edtDataVisita->setText("14032025");
  p.edtHoraInicioVisita->setText("0930");
  EXPECT_NEAR(p.GetDataHora(), plataforma::CodificarData(2025, 3, 14) + 9.5 / 24, 1e-9);
  p.edtHoraInicioVisita->setText("99");
  EXPECT_THROW(p.GetDataHora(), EConvertError);
}

}  // namespace
