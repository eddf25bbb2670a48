// The operation registry's screens end to end: CentralFrota's program block against the suite's
// PonteCliente on the demonstration database (loopback, Qt offscreen), opened as the operation
// editor opens them (a stand-in owner "frmOperacoesEdit"). The events and commands of an
// operation's technology: the tree, the user type asked per command, "AtivarTodos" stopping at
// the first unconfirmed question, the save's rows and Alterado. The customer wizard: the first
// shared visit set offered and written, the previews, the single delivery set's toggle, the
// customer's own set.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "cliente/comum/unInformarObservacao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/unAreaBrowse.h"
#include "cliente/cadastros/operacao/unAreaEdita.h"
#include "cliente/cadastros/operacao/unTecnologiasEmpresaEdita.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "cliente/cadastros/operacao/unVisitaEdita.h"
#include "cliente/cadastros/operacao/unVisitasBrowse.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"

namespace {

using cliente::TfrmInformarTipoUsuario;
using cliente::TfrmProgramacaoEntregaEdita;
using cliente::TfrmTecnologiasEmpresaEdita;
using cliente::TfrmTurnoCliente;
using cliente::TfrmVisitaEdita;
using cliente::TfrmVisitasBrowse;
using teste_cadastros::NoEditor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// The fixture's technology on operation 2 (link 6801): a device type with two events and three
// commands a dispatcher may see (and one he never does), and a device type without events.
constexpr int kTecnologia = 6801, kLigacao = 6801, kOperacao = 2;
constexpr int kOperador = 2;  // the seed's operator user type

// The operation editor as these screens see it.
class OperacaoSubstituta : public QWidget, public cliente::IOperacaoDona {
public:
  OperacaoSubstituta() { setObjectName("frmOperacoesEdit"); }
  int CodigoOperacao() const override { return kOperacao; }
  QString ModoVisualizacao() const override { return modo; }
  bool SemPeriodoVisita() const override { return false; }
  bool AbaPeriodosVisitas() const override { return true; }
  void RepintarAbaAtual() override {}
  void IrParaPeriodosVisitas() override { ++idasPeriodos; }
  QString modo = "C";
  int idasPeriodos = 0;
};

class RegistroOperacaoTela : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_registro_operacao"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (6801, 'TEC REGISTRO', "
         "'68', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO EMPRESAS_TECNOLOGIAS (CODIGO, CODIGOEMPRESA, CODIGOTECNOLOGIA) VALUES (6801, 1, 6801) "
         "MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, IDENTIFICADOR, RASTREADOR, "
         "POSICAO, INATIVO, APAGADO) VALUES (6801, 6801, 'RASTREADOR REG', '00', 'T', 1, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, IDENTIFICADOR, RASTREADOR, "
         "POSICAO, INATIVO, APAGADO) VALUES (6802, 6801, 'SEM EVENTOS', '10', 'F', 2, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
         "(6801, 1, 6801) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
         "(6802, 1, 6802) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "POSICAO, INATIVO, APAGADO) VALUES (6801, 6801, '01', 'EVENTO A', 2, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "POSICAO, INATIVO, APAGADO) VALUES (6802, 6801, '02', 'EVENTO B', 1, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "INSTANCIAVISIBILIDADE, POSICAO, INATIVO, APAGADO) VALUES (6801, 6801, 'R1', 'COMANDO UM', 'A', 1, 'F', 'F') "
         "MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "INSTANCIAVISIBILIDADE, POSICAO, INATIVO, APAGADO) VALUES (6802, 6801, 'R2', 'COMANDO DOIS', 'A', 2, 'F', "
         "'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "INSTANCIAVISIBILIDADE, POSICAO, INATIVO, APAGADO) VALUES (6803, 6801, 'R3', 'COMANDO TRES', 'O', 3, 'F', "
         "'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "INSTANCIAVISIBILIDADE, POSICAO, INATIVO, APAGADO) VALUES (6804, 6801, 'RI', 'COMANDO INTERNO', 'I', 4, 'F', "
         "'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (6801, 2, "
         "6801) MATCHING (CODIGO)",
         // Operation 2's visit periods and sets: two shared sets and a customer's own; one
         // delivery set; a shift.
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (6801, 'MANHA REG', TIMESTAMP '1899-12-30 06:00:00', TIME '12:00:00', 0.25, 1, "
         "2, 'A', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (6802, 'TARDE REG', TIMESTAMP '1899-12-30 12:00:00', TIME '18:00:00', 0.25, 1, "
         "2, 'A', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (6803, 'NOITE REG', TIMESTAMP '1899-12-30 18:00:00', TIME '23:00:00', 0.2, 1, "
         "2, 'A', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (6804, 'JANELA REG', TIMESTAMP '1899-12-30 08:00:00', TIME '10:00:00', 0.08, "
         "1, 2, 'P', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
         "EXCLUSIVO, APAGADO) VALUES (6801, 'A TODO DIA', 1, 2, 'A', 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
         "EXCLUSIVO, APAGADO) VALUES (6802, 'B SEGUNDA', 1, 2, 'A', 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
         "EXCLUSIVO, APAGADO) VALUES (6803, NULL, 1, 2, 'A', 'T', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
         "EXCLUSIVO, APAGADO) VALUES (6804, 'UNICA JANELA', 1, 2, 'P', 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, SEGUNDA, TERCA, "
         "QUARTA, QUINTA, SEXTA, SABADO, DOMINGO, APAGADO) VALUES (6801, 6801, 6801, 'T', 'T', 'T', 'T', 'T', 'T', "
         "'T', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, SEGUNDA, TERCA, "
         "QUARTA, QUINTA, SEXTA, SABADO, DOMINGO, APAGADO) VALUES (6802, 6801, 6802, 'T', 'F', 'F', 'F', 'F', 'F', "
         "'F', 'F') MATCHING (CODIGO)",
         // A customer type of operation 2 with two customers and a third already in an area of
         // operation 1; a route of operation 2.
         "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (6801, 'TIPO REG', "
         "1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (6801, "
         "6801, 2) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CHAVEESTRANGEIRA, CODIGOEMPRESA, "
         "APAGADO) VALUES (6801, 'PADARIA REG', 6801, 'PR1', 1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CHAVEESTRANGEIRA, CODIGOEMPRESA, "
         "APAGADO) VALUES (6802, 'MERCADO REG', 6801, NULL, 1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CHAVEESTRANGEIRA, CODIGOEMPRESA, "
         "APAGADO) VALUES (6803, 'JA EM AREA', 6801, 'JA', 1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (6899, "
         "'OUTRA', 1, 1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE, APAGADO) VALUES (6899, 6899, "
         "6803, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO ROTEIROS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES "
         "(6801, 'ROTA UM', 'R1', 1, 2, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TURNO (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, FREQUENCIA, PERMANENCIA_MINIMA, "
         "CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (6801, 'TURNO REG', TIMESTAMP '1899-12-30 06:00:00', TIME "
         "'14:00:00', 480, 1, 0.0034722, 1, 2, 'F') MATCHING (CODIGO)"});
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // Each test starts with event B active and no command active on the link.
    teste_cli::ExecutarLote(texto, {"DELETE FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGOOPERACOES = 6801",
                                    "DELETE FROM PERIODOS_VISITA_AGENDA WHERE CODIGOPERIODOVISITA IN (SELECT CODIGO "
                                    "FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = 2 AND CODIGO NOT BETWEEN 6801 AND "
                                    "6804)",
                                    "DELETE FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = 2 AND CODIGO NOT BETWEEN "
                                    "6801 AND 6804",
                                    "DELETE FROM TIPOSUSUARIOS_EVENTOS WHERE CODIGOOPERACOES = 6801",
                                    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, "
                                    "CODIGOEMPRESA, CODIGOOPERACOES) VALUES (6801, 6802, 1, 6801)"});
  }

  // The screen as the operation editor opens it ("&Customizar Comandos / Eventos"), loaded.
  std::unique_ptr<TfrmTecnologiasEmpresaEdita> AbrirTecnologia() {
    auto e = std::make_unique<TfrmTecnologiasEmpresaEdita>(&dono, kTecnologia,
                                                           QVariantList{kTecnologia, kLigacao, kOperacao}, 1);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->trvTecnologia->topLevelItemCount() > 0; }));
    return e;
  }
  static QTreeWidgetItem* No(QTreeWidget* t, const QStringList& caminho) {
    QTreeWidgetItem* no = t->topLevelItem(0);
    for (const auto& parte : caminho) {
      QTreeWidgetItem* achado = nullptr;
      for (int i = 0; no && i < no->childCount(); ++i)
        if (no->child(i)->text(0).startsWith(parte)) achado = no->child(i);
      no = achado;
    }
    return no;
  }
  static QStringList Filhos(QTreeWidgetItem* no) {
    QStringList r;
    for (int i = 0; no && i < no->childCount(); ++i) r << no->child(i)->text(0);
    return r;
  }

  // The caller's customer row as the area and route editors hold it: the wizard's five fields.
  static void LinhaCliente(tabelas::Tabela& linha) {
    auto campo = [](const char* n, tabelas::TipoCampo t) {
      tabelas::DefCampo c;
      c.Nome = n;
      c.Tipo = t;
      c.Tamanho = 1;
      return c;
    };
    linha.CriarLocal({campo("CODIGOTURNO", tabelas::TipoCampo::Inteiro),
                      campo("CODIGOPERIODOVISITA", tabelas::TipoCampo::Inteiro),
                      campo("CODIGOPERIODOENTREGA", tabelas::TipoCampo::Inteiro),
                      campo("VISITACUSTOMIZADA", tabelas::TipoCampo::Texto),
                      campo("PROGRAMACAOCUSTOMIZADA", tabelas::TipoCampo::Texto)});
  }

  OperacaoSubstituta dono;
};
TESTE_CLI_COMPARTILHADA(RegistroOperacaoTela);

TEST_F(RegistroOperacaoTela, ArvoreDaTecnologiaEAtivacoesDeEventos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = AbrirTecnologia();
  QTreeWidgetItem* raiz = e->trvTecnologia->topLevelItem(0);
  EXPECT_EQ(raiz->text(0), "TEC REGISTRO");
  EXPECT_EQ(Filhos(raiz), (QStringList{"RASTREADOR REG", "SEM EVENTOS"}));
  // Events and commands in their position order; a command of visibility "I" never shows; a
  // device type without events still has its "Eventos" node.
  EXPECT_EQ(Filhos(No(e->trvTecnologia, {"RASTREADOR REG", "Eventos"})), (QStringList{"EVENTO B", "EVENTO A"}));
  EXPECT_EQ(Filhos(No(e->trvTecnologia, {"RASTREADOR REG", "Comandos"})),
            (QStringList{"COMANDO UM", "COMANDO DOIS", "COMANDO TRES"}));
  EXPECT_EQ(Filhos(No(e->trvTecnologia, {"SEM EVENTOS"})), (QStringList{"Eventos", "Comandos"}));
  EXPECT_EQ(No(e->trvTecnologia, {"SEM EVENTOS", "Eventos"})->childCount(), 0);

  // The menu follows the node: an active event offers "Desativar", a group node the "Todos".
  QTreeWidgetItem* b = No(e->trvTecnologia, {"RASTREADOR REG", "Eventos", "EVENTO B"});
  EXPECT_TRUE(b->font(0).bold());
  e->trvTecnologia->setCurrentItem(b);
  e->mnTecnologiasPopup();
  EXPECT_TRUE(e->actDesativar->isVisible());
  EXPECT_FALSE(e->actAtivar->isVisible());
  EXPECT_FALSE(e->actEditar->isVisible());
  EXPECT_FALSE(e->aclAtivarTodos->isVisible());
  e->trvTecnologia->setCurrentItem(No(e->trvTecnologia, {"RASTREADOR REG", "Eventos"}));
  e->mnTecnologiasPopup();
  EXPECT_TRUE(e->aclAtivarTodos->isVisible());
  EXPECT_FALSE(e->actDesativar->isVisible());

  // "AtivarTodos" on the events asks nothing and activates the inactive one; deactivating B and
  // activating it again inserts a new row.
  {
    NoEditor<TfrmInformarTipoUsuario> d([](TfrmInformarTipoUsuario& d) { d.btnCancelar->click(); });
    e->aclAtivarTodosExecute();
    EXPECT_EQ(d.vezes, 0);
  }
  EXPECT_TRUE(No(e->trvTecnologia, {"RASTREADOR REG", "Eventos", "EVENTO A"})->font(0).bold());
  e->trvTecnologia->setCurrentItem(b);
  e->actDesativarExecute();
  EXPECT_FALSE(b->font(0).bold());
  e->actAtivarExecute();
  e->actGravarExecute();
  EXPECT_TRUE(e->Alterado);
  EXPECT_EQ(Texto("SELECT LIST(CODIGODISPOSITIVOEVENTO || ':' || CODIGOEMPRESA, ',') FROM (SELECT * FROM "
                  "TIPOSUSUARIOS_EVENTOS WHERE CODIGOOPERACOES = 6801 ORDER BY CODIGODISPOSITIVOEVENTO)"),
            "6801:1,6802:1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOSUSUARIOS_EVENTOS WHERE CODIGO = 6801"), "0");
}

TEST_F(RegistroOperacaoTela, AtivarTodosOsComandosPerguntaOTipoECancelarParaOResto) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = AbrirTecnologia();
  QTreeWidgetItem* comandos = No(e->trvTecnologia, {"RASTREADOR REG", "Comandos"});
  e->trvTecnologia->setCurrentItem(comandos);
  {
    // The first question answered with the operator type, the second cancelled.
    int perguntas = 0;
    NoEditor<TfrmInformarTipoUsuario> d([&](TfrmInformarTipoUsuario& d) {
      if (perguntas++ == 0) {
        d.DefinirCodigoTipoUsuario(kOperador);
        d.EdtDescricao->setText("LIBERADO");
        d.btnSalvar->click();
      } else {
        d.btnCancelar->click();
      }
    });
    e->aclAtivarTodosExecute();
    EXPECT_EQ(d.vezes, 2);
  }
  EXPECT_EQ(Filhos(comandos), (QStringList{"COMANDO UM » OPERADOR", "COMANDO DOIS", "COMANDO TRES"}));
  EXPECT_TRUE(comandos->child(0)->font(0).bold());
  EXPECT_FALSE(comandos->child(1)->font(0).bold());
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e->grab().save(destino + "/tecnologias_empresa.png");
  // An active command offers "Editar"; "Desativar" cuts the user type off its text.
  e->trvTecnologia->setCurrentItem(comandos->child(0));
  e->mnTecnologiasPopup();
  EXPECT_TRUE(e->actEditar->isVisible());
  // Only command changes: saving sets Alterado and stores one row of the operator type.
  e->actGravarExecute();
  EXPECT_TRUE(e->Alterado);
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT LIST(CODIGODISPOSITIVOCOMANDO || ':' || CODIGOTIPOUSUARIO || ':' || CODIGOEMPRESA || ':' "
                  "|| DESCRICAO_USUARIO, ',') FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGOOPERACOES = 6801"),
            "6801:2:1:LIBERADO");

  // Opened again: the command shows its type; deactivated, the text loses it and the row goes.
  auto f = AbrirTecnologia();
  QTreeWidgetItem* um = No(f->trvTecnologia, {"RASTREADOR REG", "Comandos", "COMANDO UM"});
  ASSERT_TRUE(um);
  EXPECT_EQ(um->text(0), "COMANDO UM » OPERADOR");
  f->trvTecnologia->setCurrentItem(um);
  f->actDesativarExecute();
  EXPECT_EQ(um->text(0), "COMANDO UM");
  f->actGravarExecute();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGOOPERACOES = 6801"), "0");
  // A save with nothing changed leaves Alterado off.
  auto g = AbrirTecnologia();
  g->actGravarExecute();
  EXPECT_FALSE(g->Alterado);
}

// The wizard on a customer row of the caller, as the area and route editors fill it.
TEST_F(RegistroOperacaoTela, AssistenteOfereceOPrimeiroConjuntoCompartilhadoEEscreveALinha) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela linha;
  LinhaCliente(linha);
  linha.Acrescentar();
  linha.DefinirValor("VISITACUSTOMIZADA", tabelas::Valor("F"));
  linha.DefinirValor("PROGRAMACAOCUSTOMIZADA", tabelas::Valor("F"));
  linha.Gravar();

  struct Caso {
    const char* caso;
    bool visitaCustomizada;
    int entregaCliques;    // clicks in the single delivery set's check column
    const char* esperado;  // turno|visita|visita customizada|entrega|entrega customizada
  } casos[] = {
      {"no set: the first shared one, no delivery, no shift", false, 0, "|6801|F||F"},
      {"the single delivery set clicked once is chosen", false, 1, "|6801|F|6804|F"},
      {"and clicked twice, none", false, 2, "|6801|F||F"},
      {"the customer's own visit set stays his", true, 0, "|6803|T||F"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    TfrmTurnoCliente t(&dono);
    t.setWindowTitle(t.windowTitle() + " » PADARIA");
    t.ckTurnos->setChecked(false);
    t.CodigoPeriodoVisita = c.visitaCustomizada ? 6803 : -1;
    t.ckPrevisao->setChecked(true);
    t.CodigoPeriodoEntrega = -1;
    t.ckEntrega->setChecked(true);
    t.ckVisitaCustomizado->setChecked(c.visitaCustomizada);
    t.pnlOpcoes->hide();
    t.CodigoOperacao = kOperacao;
    t.TabelaDestino = &linha;
    t.show();
    ASSERT_TRUE(Aguardar([&] { return t.Visita.grdConjuntos->rowCount() > 0; }));
    EXPECT_EQ(t.windowTitle(), "Programação para o Cliente » PADARIA");
    // The shift tab stays hidden; the shared sets only, the exclusive one never listed.
    EXPECT_FALSE(t.pgcTurnos->isTabVisible(0));
    ASSERT_EQ(t.Visita.grdConjuntos->rowCount(), 2);
    EXPECT_EQ(t.Visita.grdConjuntos->item(0, 1)->text(), "A TODO DIA");
    // The first set is marked unless the customer's own set is chosen; its preview marks the
    // period whose seven days are set, not the one of Monday alone.
    EXPECT_EQ(TfrmTurnoCliente::Marcado(t.Visita.grdConjuntos, 0), !c.visitaCustomizada);
    EXPECT_EQ(t.Visita.btnCustomizar->isEnabled(), c.visitaCustomizada);
    if (!c.visitaCustomizada) {
      ASSERT_EQ(t.Visita.grdPeriodos->rowCount(), 3);
      EXPECT_EQ(t.Visita.grdPeriodos->item(0, 0)->text(), "MANHA REG");
      EXPECT_TRUE(TfrmTurnoCliente::Marcado(t.Visita.grdDias, 0));
      EXPECT_FALSE(TfrmTurnoCliente::Marcado(t.Visita.grdDias, 1));
      EXPECT_EQ(t.Visita.grdDias->item(1, 1)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
      EXPECT_FALSE(TfrmTurnoCliente::Marcado(t.Visita.grdDias, 2));
    }
    ASSERT_EQ(t.Entrega.grdConjuntos->rowCount(), 1);
    for (int i = 0; i < c.entregaCliques; ++i) t.ClicarEntrega(0);
    t.btnConfirmar->click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    auto texto = [&](const char* f) { return linha.ValorCampo(f).ComoTexto(); };
    EXPECT_EQ(texto("CODIGOTURNO") + "|" + texto("CODIGOPERIODOVISITA") + "|" + texto("VISITACUSTOMIZADA") + "|" +
                  texto("CODIGOPERIODOENTREGA") + "|" + texto("PROGRAMACAOCUSTOMIZADA"),
              c.esperado);
  }
}

TEST_F(RegistroOperacaoTela, AssistenteEscolheTurnoSoPelaColunaDeMarcaETelasNaFabrica) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The operation editor reaches both screens through the factory by these names.
  for (const char* classe : {"TfrmTecnologiasEmpresaEdita", "TfrmTurnoCliente"}) {
    std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar(classe, &dono));
    EXPECT_TRUE(f) << classe;
  }
  TfrmTurnoCliente t(&dono);
  t.CodigoTurno = 0;
  t.ckTurnos->setChecked(true);
  t.ckPrevisao->setChecked(true);
  t.CodigoOperacao = kOperacao;
  t.show();
  ASSERT_TRUE(Aguardar([&] { return t.grdTurnos->rowCount() > 0; }));
  ASSERT_EQ(t.grdTurnos->rowCount(), 1);
  EXPECT_EQ(t.grdTurnos->item(0, 1)->text(), "TURNO REG");
  EXPECT_EQ(t.grdTurnos->item(0, 2)->text(), "06:00");
  // Moving in the grid does not choose; the check column does.
  t.grdTurnos->setCurrentCell(0, 1);
  EXPECT_FALSE(TfrmTurnoCliente::Marcado(t.grdTurnos, 0));
  t.ClicarTurno(0);
  EXPECT_TRUE(TfrmTurnoCliente::Marcado(t.grdTurnos, 0));
  EXPECT_EQ(t.CodigoTurno, 6801);
  // Moving to the second visit set chooses it.
  t.Visita.grdConjuntos->setCurrentCell(1, 1);
  EXPECT_EQ(t.CodigoPeriodoVisita, 6802);
  EXPECT_TRUE(TfrmTurnoCliente::Marcado(t.Visita.grdConjuntos, 1));
  // Ticking "Customizado" hides the preview and the mark.
  t.ckVisitaCustomizado->setChecked(true);
  EXPECT_FALSE(t.Visita.pnlPrevia->isVisible());
  EXPECT_FALSE(TfrmTurnoCliente::Marcado(t.Visita.grdConjuntos, 1));
  t.ckVisitaCustomizado->setChecked(false);
  EXPECT_TRUE(TfrmTurnoCliente::Marcado(t.Visita.grdConjuntos, 1));
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    t.pgcTurnos->setCurrentWidget(t.tsVisitas);
    t.grab().save(destino + "/turno_cliente.png");
  }
  // No target row: "Confirmar" only closes.
  t.btnConfirmar->click();
  EXPECT_EQ(t.result(), QDialog::Accepted);
}

TEST_F(RegistroOperacaoTela, ConjuntosCompartilhadosSoPelaDescricaoUnicaDoTipo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // "&Criar Padrões" on "Períodos de Visitas": the shared visit sets of the operation only.
  auto lista = std::make_unique<TfrmVisitasBrowse>(&dono);
  lista->SetFiltro("A");
  lista->CodigoOperacao = kOperacao;
  lista->show();
  ASSERT_TRUE(Aguardar([&] { return lista->tblLista().Ativa(); }));
  EXPECT_EQ(lista->windowTitle(), "Listagem de Previsões de Visitas");
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 2);

  // A new set "SEGUNDA E QUINTA" with Monday and Thursday of the first period (a day's first
  // click only selects its cell); the second period set whole and cleared again by column 0.
  cliente::operacao::ColunaAnterior(cliente::operacao::TipoEditorPeriodo::Visita) = 0;
  auto novo = [&](auto* editor, const char* descricao) {
    editor->show();
    EXPECT_TRUE(
        Aguardar([&] { return editor->grdDias->rowCount() == (editor->windowTitle().contains("Entrega") ? 1 : 3); }));
    editor->edtDescricao->clear();
    QTest::keyClicks(editor->edtDescricao, descricao);
  };
  auto* e = new TfrmVisitaEdita(lista.get());
  novo(e, "segunda e quinta");
  EXPECT_EQ(e->edtDescricao->text(), "SEGUNDA E QUINTA");
  for (int coluna : {1, 1, 4, 4}) e->ClicarDia(0, coluna);
  e->ClicarDia(1, 0);
  EXPECT_EQ(e->grdDias->item(1, 7)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
  e->ClicarDia(1, 0);
  EXPECT_EQ(e->grdDias->item(1, 0)->data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(e->grdDias->item(0, 0)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // The arrow keys in the day grid take the periods grid to the same row, both ways.
  e->grdDias->setFocus();
  e->grdDias->setCurrentCell(0, 3);
  for (const auto& [tecla, linha] : {std::pair{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}}) {
    QTest::keyClick(e->grdDias, tecla);
    EXPECT_EQ(e->grdDias->currentRow(), linha);
    EXPECT_EQ(e->grdPeriodos->currentRow(), linha);
  }
  // A picture of the set editor for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e->grab().save(destino + "/conjunto_visitas.png");
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  const int codigo = e->Codigo;
  ASSERT_GT(codigo, 0);
  delete e;
  EXPECT_EQ(Texto("SELECT TIPOPERIODO || EXCLUSIVO || CODIGOOPERACOES || ':' || CODIGOEMPRESA FROM PERIODOS_VISITA "
                  "WHERE CODIGO = " +
                  std::to_string(codigo)),
            "AF2:1");
  EXPECT_EQ(Texto("SELECT LIST(CODIGOPERIODO || ':' || SEGUNDA || TERCA || QUARTA || QUINTA || SEXTA || SABADO || "
                  "DOMINGO || ':' || APAGADO, ',') FROM (SELECT * FROM PERIODOS_VISITA_AGENDA WHERE "
                  "CODIGOPERIODOVISITA = " +
                  std::to_string(codigo) + " ORDER BY CODIGOPERIODO)"),
            "6801:TFFTFFF:F,6802:FFFFFFF:T,6803:FFFFFFF:T");

  // The same description for another visit set, or blanks: refused, nothing saved, the editor
  // stays; for a delivery set it is accepted.
  struct Caso {
    const char* descricao;
    bool entrega;
    const char* mensagem;
  } casos[] = {
      {"SEGUNDA E QUINTA", false,
       "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."},
      {"   ", false, "O campo \"Descrição\" deve ser preenchido."},
      {"SEGUNDA E QUINTA", true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.descricao);
    TRespondedor respondedor;
    std::unique_ptr<cliente::TfrmPeriodoConjuntoEdita> outro;
    if (c.entrega) {
      auto* p = new TfrmProgramacaoEntregaEdita(lista.get());
      outro.reset(p);
      novo(p, c.descricao);
    } else {
      auto* v = new TfrmVisitaEdita(lista.get());
      outro.reset(v);
      novo(v, c.descricao);
    }
    const std::string antes = Texto("SELECT COUNT(*) FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = 2");
    outro->actGravarExecute();
    if (*c.mensagem) {
      ASSERT_EQ(respondedor.Textos().size(), 1);
      EXPECT_EQ(respondedor.Textos()[0].toStdString(), c.mensagem);
      EXPECT_TRUE(outro->isVisible());
      EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERIODOS_VISITA WHERE CODIGOOPERACOES = 2"), antes);
    } else {
      EXPECT_TRUE(respondedor.Textos().isEmpty());
      EXPECT_EQ(
          Texto("SELECT TIPOPERIODO || EXCLUSIVO FROM PERIODOS_VISITA WHERE CODIGO = " + std::to_string(outro->Codigo)),
          "PF");
    }
  }
}

TEST_F(RegistroOperacaoTela, CustomizarCriaUmConjuntoExclusivoQueNenhumaListaMostra) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela linha;
  LinhaCliente(linha);
  linha.Acrescentar();
  linha.Gravar();
  TfrmTurnoCliente t(&dono);
  t.ckPrevisao->setChecked(true);
  t.CodigoOperacao = kOperacao;
  t.TabelaDestino = &linha;
  t.show();
  ASSERT_TRUE(Aguardar([&] { return t.Visita.grdConjuntos->rowCount() > 0; }));
  t.ckVisitaCustomizado->setChecked(true);
  int codigo = 0;
  {
    // The set editor opens for a new exclusive set: no description panel; Monday of the first
    // period and save.
    NoEditor<TfrmVisitaEdita> d([&](TfrmVisitaEdita& e) {
      EXPECT_TRUE(e.PeriodoExclusivo);
      EXPECT_FALSE(e.pnlDescricao->isVisible());
      e.ClicarDia(0, 0);
      e.actGravarExecute();
      codigo = e.Codigo;
    });
    t.Visita.btnCustomizar->click();
    ASSERT_EQ(d.vezes, 1);
  }
  ASSERT_GT(codigo, 0);
  EXPECT_EQ(t.CodigoPeriodoVisita, codigo);
  t.btnConfirmar->click();
  EXPECT_EQ(linha.ValorCampo("CODIGOPERIODOVISITA").ComoTexto() + linha.ValorCampo("VISITACUSTOMIZADA").ComoTexto(),
            std::to_string(codigo) + "T");
  EXPECT_EQ(Texto("SELECT EXCLUSIVO || TIPOPERIODO || COALESCE(DESCRICAO, '-') FROM PERIODOS_VISITA WHERE CODIGO = " +
                  std::to_string(codigo)),
            "TA-");
  // Neither list shows it.
  auto lista = std::make_unique<TfrmVisitasBrowse>(&dono);
  lista->SetFiltro("A");
  lista->CodigoOperacao = kOperacao;
  lista->show();
  ASSERT_TRUE(Aguardar([&] { return lista->tblLista().Ativa(); }));
  EXPECT_FALSE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))}));
}

TEST_F(RegistroOperacaoTela, AreaOfereceSoClientesSemAreaEOAssistenteDecideALigacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* e = new cliente::TfrmAreaEdita(&dono);
  std::unique_ptr<cliente::TfrmAreaEdita> guarda(e);
  e->show();
  ASSERT_TRUE(Aguardar([&] { return e->qryDisponiveis().Ativa(); }));
  auto& disp = e->qryDisponiveis();
  auto linha = [](tabelas::Tabela& t, long long codigo) {
    return t.Localizar("CODIGO", {tabelas::Valor(codigo)}) ? t.ValorCampo("VISUALIZACAO").ComoTexto()
                                                           : std::string("-");
  };
  // A customer in any area is not offered; the line: key, " - " and name, or the name alone.
  EXPECT_EQ(linha(disp, 6801), "PR1 - PADARIA REG");
  EXPECT_EQ(linha(disp, 6802), "MERCADO REG");
  EXPECT_EQ(linha(disp, 6803), "-");
  // The filter by name.
  e->EdtFiltroNome->setText("padaria");
  e->Filtrar();
  EXPECT_EQ(disp.QuantidadeRegistros(), 1);

  // "<" asks for the name first.
  {
    TRespondedor respondedor;
    e->Selecionar();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0], "Você deve preencher o campo \"Nome\", antes de inserir um cliente!");
  }
  QTest::keyClicks(e->edtDescricao, "area reg");
  // The wizard cancelled: the customer goes back; confirmed: the operation's first shared set.
  for (const bool confirmar : {false, true}) {
    SCOPED_TRACE(confirmar);
    ASSERT_TRUE(disp.Localizar("CODIGO", {tabelas::Valor(6801LL)}));
    QString titulo;
    NoEditor<TfrmTurnoCliente> d([&](TfrmTurnoCliente& t) {
      titulo = t.windowTitle();
      (confirmar ? t.btnConfirmar : t.btnCancelar)->click();
    });
    e->Selecionar();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(titulo, "Programação para o Cliente » PADARIA REG");
    EXPECT_EQ(e->qrySelecionados().QuantidadeRegistros(), confirmar ? 1 : 0);
    EXPECT_EQ(linha(disp, 6801), confirmar ? "-" : "PR1 - PADARIA REG");
  }
  // A picture of the area editor for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e->grab().save(destino + "/area_editor.png");
  e->actGravarExecute();
  ASSERT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT A.DESCRICAO || ':' || A.CODIGOOPERACOES || ':' || L.CODIGOCLIENTE || ':' || "
                  "L.CODIGOPERIODOVISITA || L.VISITACUSTOMIZADA FROM AREAS A JOIN AREAS_CLIENTES L ON L.CODIGOAREAS = "
                  "A.CODIGO WHERE A.CODIGO = " +
                  std::to_string(e->Codigo)),
            "AREA REG:2:6801:6801F");
  Executar("DELETE FROM AREAS_CLIENTES WHERE CODIGOAREAS = " + std::to_string(e->Codigo));

  // Display mode "R": names only.
  dono.modo = "R";
  cliente::TfrmRoteirosEdita r(&dono);
  r.show();
  ASSERT_TRUE(Aguardar([&] { return r.qryDisponiveis().Ativa(); }));
  EXPECT_EQ(linha(r.qryDisponiveis(), 6801), "PADARIA REG");
  dono.modo = "C";
  // A nickname another route of the operation has: refused, nothing saved.
  QTest::keyClicks(r.edtDescricao, "ROTA DOIS");
  QTest::keyClicks(r.edtApelido, "r1");
  {
    TRespondedor respondedor;
    r.actGravarExecute();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0], "Já existe uma rota cadastrada com este apelido.");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTEIROS WHERE DESCRICAO = 'ROTA DOIS'"), "0");
}

TEST_F(RegistroOperacaoTela, ListasDaOperacaoNovoSemPeriodoEDosTurnos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // "Novo" on the area list of an operation without a visit period asks and opens no editor.
  cliente::TfrmAreaBrowse areas(&dono);
  areas.CodigoOperacao = kOperacao;
  areas.SemPeriodoVisita = true;
  areas.show();
  ASSERT_TRUE(Aguardar([&] { return areas.tblLista().Ativa(); }));
  {
    TRespondedor respondedor;
    NoEditor<cliente::TfrmAreaEdita> editor([](cliente::TfrmAreaEdita& e) { e.actCancelarExecute(); });
    areas.Novo();
    EXPECT_EQ(editor.vezes, 0);
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0], "É necessário ter pelo menos um período de visita. Deseja cadastrá-lo agora?");
  }
  EXPECT_EQ(dono.idasPeriodos, 1);
  // The shift tab lists the operation's shifts.
  cliente::TfrmTurnosBrowse turnos(&dono);
  turnos.CodigoOperacao = kOperacao;
  turnos.show();
  ASSERT_TRUE(Aguardar([&] { return turnos.tblLista().Ativa(); }));
  ASSERT_EQ(turnos.tblLista().QuantidadeRegistros(), 1);
  EXPECT_EQ(turnos.tblLista().ValorCampo("DESCRICAO").ComoTexto(), "TURNO REG");
  EXPECT_EQ(turnos.windowTitle(), "Listagem de Turnos");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
