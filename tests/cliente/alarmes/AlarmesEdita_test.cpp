// The operation alarms editor end to end against the suite's PonteCliente on the demonstration
// database (loopback, Qt offscreen), opened as the operation editor will open it: the tree of the
// fixture's alarm with its operator alarm and level line, the report switch reaching the paired
// event, the operator dialog's sound and screen checks, the save's checks before its question
// about live alarms and the closing of the tracking screens, and the event picker.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <regex>

#include "cliente/alarmes/regras/unAbasRegras.h"
#include "cliente/alarmes/regras/unAlarmeConfig.h"
#include "cliente/alarmes/regras/unAlarmeEntidadeEdit.h"
#include "cliente/alarmes/regras/unSelecionarReferenciaOperacao.h"
#include "cliente/alarmes/regras/unPaginaPesos.h"
#include "cliente/alarmes/unAlarmesEdit.h"
#include "cliente/comum/unInformarObservacao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"

namespace {

using cliente::TfrmAlarmeEdita;
using cliente::TfrmInformarObservacao;
using teste_cadastros::NoEditor;
using teste_cliente::TRespondedor;

// The fixture's alarm on operation 1 (technology 1, link 1): the panic button as a low operator
// alarm of the OPERADOR type with two live alarms, speeding as a report alarm, and a pair of
// ignition events (the first names the second as its concatenated event), without rows.
constexpr int kAlarme = 9601;
constexpr int kOperador = 9601, kRelatorio = 9602;
constexpr int kIgnicaoLigada = 9611, kIgnicaoDesligada = 9612;
// An event the server raises (its rows are made by the tests that use it).
constexpr int kServidor = 9613;

class AlarmesEdita : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_alarmes_edita"; }
  // The reloads the saves ask for are read where they go: the processing server's topic.
  bool PonteComBroker() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"UPDATE OR INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
         "(9601, 1, 1) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO, EVENTO_CONCATENADO) VALUES (9611, 1, '96', "
         "'IGNICAO LIGADA', 'AVL', 'T', 5, 'F', 'F', '97') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES (9612, 1, '97', 'IGNICAO DESLIGADA', 'AVL', "
         "'T', 6, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
         "CODIGOOPERACOES) VALUES (9611, 9611, 1, 1) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
         "CODIGOOPERACOES) VALUES (9612, 9612, 1, 1) MATCHING (CODIGO)",
         // An event the server raises.
         "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO, INSTANCIAEXECUCAO) VALUES (9613, 1, '98', "
         "'EVENTO DO SERVIDOR', 'AVL', 'T', 7, 'F', 'F', 'S') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
         "CODIGOOPERACOES) VALUES (9613, 9613, 1, 1) MATCHING (CODIGO)",
         // Another company whose administrator may use the operations' screens.
         "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, VISIBILIDADE, CODIGOPAIS, GMT_DEFAULT, "
         "USAR_GMT_OPERACAO, APAGADO) VALUES (9601, 'OUTRA EMPRESA', 'OUTRA96', 'T', 'T', 1, -3, 'F', 'F') MATCHING "
         "(CODIGO)",
         "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES "
         "(9601, 'ADMINISTRADOR', 0, 9601, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9601, 58) MATCHING "
         "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9601, 59) MATCHING "
         "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         teste_cli::ComandoUsuario(9601, "ESTRANHO", 9601, 9601),
         // E-mails for ADMIN, OPERADOR and a third user of the company, and its mail settings.
         teste_cli::ComandoUsuario(9602, "SUPERVISORA", 2),
         "UPDATE USUARIOS SET EMAIL = 'admin@demo.invalid' WHERE CODIGO = 1",
         "UPDATE USUARIOS SET EMAIL = 'operador@demo.invalid' WHERE CODIGO = 2",
         "UPDATE USUARIOS SET EMAIL = 'supervisora@demo.invalid' WHERE CODIGO = 9602",
         // A macro group of operation 1 with the field "PLACA" (code 77), a source of server events.
         "UPDATE OR INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, TIPO_MACRO, STATUS, APAGADO) "
         "VALUES (9601, 1, 'MACRO DO TESTE', 'M', 'V', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, DESCRICAO, APAGADO) VALUES (77, 9601, "
         "'PLACA', 'F') MATCHING (CODIGO)",
         // A reference type of operation 1 with "R01" "Pátio Central" and a reference without a key, and a fence.
         "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9601, 'TIPO DO "
         "TESTE', 1, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES, "
         "REFERENCIAVEL) VALUES (9601, 9601, 1, 'T') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, CODIGOTIPOREFERNCIA, DESCRICAO, "
         "CHAVEESTRANGEIRA, APAGADO) VALUES (9601, 1, 1, 9601, 'Pátio Central', 'R01', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, CODIGOTIPOREFERNCIA, DESCRICAO, "
         "CHAVEESTRANGEIRA, APAGADO) VALUES (9602, 1, 1, 9601, 'Balança Norte', NULL, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9601, 1, 'CERCA "
         "DO TESTE', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_CERCAS (CODIGO, CODIGOOPERACOES, CODIGOCERCA) VALUES (9601, 1, 9601) MATCHING "
         "(CODIGO)"});
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(brokerPonte);
    processos = std::make_unique<teste_cli::OuvinteServidor>(*brokerPonte, "ServidorProcessos");
    // Each test starts from the same alarm.
    teste_cli::ExecutarLote(
        texto,
        {"DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 9601 AND 9602",
         "DELETE FROM ALARMES_USUARIOS WHERE CODIGOOPERACAO = 1",
         "UPDATE EMPRESAS SET EMAIL = 'alarmes@demo.invalid', SERVIDOR_EMAIL = 'smtp.demo.invalid', PORTA_EMAIL = 587, "
         "AUTENTICACAO_EMAIL = 'T', USUARIO_EMAIL = 'alarmes', SENHA_EMAIL = 'segredo-do-smtp' WHERE CODIGO = 1",
         "DELETE FROM ALARMES_EVENTOS_PESO_VIGENTE WHERE CODIGOEVENTO = 9601",
         "DELETE FROM ALARMES_EVENTOS_RELACAO WHERE CODIGOALARMEEVENTO IN (SELECT AE.CODIGO FROM ALARMES_EVENTOS AE "
         "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME WHERE A.CODIGO = 9601 OR A.DESCRICAO = 'ALARME NOVO')",
         "DELETE FROM ALARMES_EVENTOS_ENTIDADES WHERE CODIGOALARMESEVENTOS IN (SELECT AE.CODIGO FROM ALARMES_EVENTOS AE "
         "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME WHERE A.CODIGO = 9601 OR A.DESCRICAO = 'ALARME NOVO')",
         "DELETE FROM ALARMES_EVENTOS_PERIODOS WHERE CODIGOALARMEEVENTO IN (SELECT AE.CODIGO FROM ALARMES_EVENTOS AE "
         "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME WHERE A.CODIGO = 9601 OR A.DESCRICAO = 'ALARME NOVO')",
         "DELETE FROM ALARMES_EVENTOS WHERE CODIGOALARME = 9601 OR CODIGOALARME IN (SELECT CODIGO FROM ALARMES WHERE "
         "DESCRICAO = 'ALARME NOVO')",
         "DELETE FROM ALARMES WHERE CODIGO = 9601 OR DESCRICAO = 'ALARME NOVO'",
         "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
         "VALUES (9601, 'ALARMES DO TESTE', 1, 1, 'T', 1, 'F')",
         "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, COR, RINGAR, "
         "ALERTAR, ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS, NOTIFICAR_RAST_GERAL, NOTIFICAR_RAST_SETORES, "
         "NOTIFICAR_RAST_ALARMES, NOTIFICAR_RAST_PREVISAO, SOM) VALUES (9601, 9601, 20004, 10, 2, 'clRed', 'F', 'T', "
         "'D', 'F', 'F', 'T', 'T', 'T', 'F', '0')",
         "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
         "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS) VALUES (9602, 9601, 20002, 0, 2, 'H', 'F', 'F')",
         "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, STATUS) VALUES "
         "(9601, 1, 1, 9601, 'P')",
         "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, STATUS) VALUES "
         "(9602, 2, 1, 9601, 'T')",
         // The operator alarm's open weight, valid from 2024-01-01.
         "INSERT INTO ALARMES_EVENTOS_PESO_VIGENTE (CODIGO, CODIGOEVENTO, DATA_CADASTRO, DATA_VIGENCIA, PESO, ATIVO, "
         "PERMITIDO) VALUES (9601, 9601, '2024-01-01 08:00:00', '2024-01-01', 2, 'T', 5)"});
  }

  // The editor as the operation editor opens it, loaded.
  std::unique_ptr<TfrmAlarmeEdita> Abrir(int codigo, int modo, bool selecao = false) {
    auto e = std::make_unique<TfrmAlarmeEdita>(nullptr, codigo, QVariantList{1, 1, 1}, modo);
    e->ModoSelecao = selecao;
    e->ExpandirTudo = selecao;
    e->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !e->Eventos.empty(); }));
    return e;
  }
  static QTreeWidgetItem* NoDe(TfrmAlarmeEdita& e, int codigoEvento) {
    QTreeWidgetItem* raiz = e.trvEventos->topLevelItem(0);
    for (int t = 0; raiz && t < raiz->childCount(); ++t)
      for (int i = 0; i < raiz->child(t)->childCount(); ++i) {
        QTreeWidgetItem* no = raiz->child(t)->child(i);
        if (auto* en = TfrmAlarmeEdita::Entrada(no); en && en->CodigoEvento == codigoEvento) return no;
      }
    return nullptr;
  }
  static void Selecionar(TfrmAlarmeEdita& e, QTreeWidgetItem* no) {
    ASSERT_TRUE(no);
    e.trvEventos->setCurrentItem(no);
    e.pmnEventosPopup();
  }
  // How many e-mail reloads ("AtualizarEmails") have reached the processing server's topic since
  // the test began.
  int RecargasEmail() { return processos->Contar("AtualizarEmails"); }
  std::unique_ptr<teste_cli::OuvinteServidor> processos;
  std::string Linha(int codigoEvento, const std::string& campos) {
    return Texto("SELECT " + campos + " FROM ALARMES_EVENTOS WHERE CODIGOALARME = " + std::to_string(kAlarme) +
                 " AND CODIGOEVENTO = " + std::to_string(codigoEvento));
  }
};
TESTE_CLI_COMPARTILHADA(AlarmesEdita);

TEST_F(AlarmesEdita, ArvoreNivelEParDoRelatorioChegamAoBancoEAvisamOServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kAlarme, 1);
  QTreeWidgetItem* raiz = e->trvEventos->topLevelItem(0);
  EXPECT_EQ(raiz->text(0), "ALARMES DO TESTE");
  ASSERT_EQ(raiz->childCount(), 1);  // one device type has events
  EXPECT_EQ(raiz->child(0)->text(0), "RASTREADOR AVL");
  QTreeWidgetItem* panico = NoDe(*e, 20004);
  ASSERT_TRUE(panico);
  EXPECT_EQ(panico->text(0), "BOTAO DE PANICO » OPERADOR [O] ");
  EXPECT_TRUE(panico->font(0).bold());
  ASSERT_EQ(panico->childCount(), 1);
  EXPECT_EQ(panico->child(0)->text(0), "Alarme Baixo");
  EXPECT_EQ(panico->child(0)->foreground(0).color(), QColor(0, 0, 128));
  EXPECT_TRUE(panico->child(0)->font(0).bold());
  EXPECT_EQ(TfrmAlarmeEdita::Entrada(panico)->TotalAlarmesEvento, 2);
  EXPECT_EQ(NoDe(*e, 20002)->text(0), "EXCESSO DE VELOCIDADE [R] ");
  QTreeWidgetItem* ligada = NoDe(*e, kIgnicaoLigada);
  EXPECT_EQ(ligada->text(0), "IGNICAO LIGADA");
  EXPECT_FALSE(ligada->font(0).bold());
  // The menu follows the selected event.
  Selecionar(*e, ligada);
  EXPECT_EQ(e->mniLigarRelatorio->text(), "Ligar");
  EXPECT_TRUE(e->pmMonitorar->isVisible());
  EXPECT_FALSE(e->miNaoMonitorar->isVisible());
  EXPECT_FALSE(e->mniAlterarParametrosGerais->isVisible());
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    e->trvEventos->expandAll();
    e->grab().save(destino + "/alarmes_editor.png");
  }
  // Report on: the paired event follows, both rows new.
  e->mniLigarRelatorioClick();
  EXPECT_EQ(ligada->text(0), "IGNICAO LIGADA [R] ");
  EXPECT_EQ(NoDe(*e, kIgnicaoDesligada)->text(0), "IGNICAO DESLIGADA [R] ");
  EXPECT_TRUE(e->mniAtivarParaRelatorio->menuAction()->isChecked());
  const int antes = RecargasEmail();
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_TRUE(e->AlteracoesAlarmes);
  EXPECT_EQ(Linha(kIgnicaoLigada,
                  "ALARME_RELATORIO || ':' || ALARME || ':' || NOTIFICAR_RAST_PREVISAO || ':' || "
                  "CODIGOTIPOUSUARIO || ':' || ORIGEM_EVENTO"),
            "H:0:F:1:PER");
  EXPECT_EQ(Linha(kIgnicaoDesligada, "ALARME_RELATORIO"), "H");
  EXPECT_TRUE(teste_cli::EsperarQt([&] { return RecargasEmail() == antes + 1; }));

  // A save that only moves a level (10 to 20) sends nothing: the next save that switches a
  // report off is the only reload that follows.
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<TfrmInformarObservacao> d([](TfrmInformarObservacao& d) {
      d.cmbNivel->setCurrentIndex(1);
      d.btnSalvarClick();
    });
    e->pmMonitorarClick();
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(NoDe(*e, 20004)->child(0)->text(0), "Alarme Médio");
  e->actGravarExecute();
  EXPECT_EQ(Linha(20004, "ALARME"), "20");
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20002));
  e->mniLigarRelatorioClick();
  e->actGravarExecute();
  EXPECT_EQ(Linha(20002, "ALARME_RELATORIO"), "D");
  ASSERT_TRUE(teste_cli::EsperarQt([&] { return RecargasEmail() >= antes + 2; }));
  EXPECT_EQ(RecargasEmail(), antes + 2);
}

TEST_F(AlarmesEdita, MonitorarConfereSomETelasEGravaONivelEOSom) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kAlarme, 1);
  QTreeWidgetItem* no = NoDe(*e, kIgnicaoDesligada);
  Selecionar(*e, no);
  const auto wav = [&](const char* nome, qint64 tamanho) {
    const QString caminho = QString::fromStdString((pasta / nome).string());
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(tamanho, 'x'));
    return caminho;
  };
  const QString cabe = wav("cabe.wav", 30720), grande = wav("grande.wav", 30721), mp3 = wav("som.mp3", 10);
  {
    TRespondedor respondedor;
    NoEditor<TfrmInformarObservacao> d([&](TfrmInformarObservacao& d) {
      EXPECT_EQ(d.windowTitle(), "Informar Observação");
      EXPECT_FALSE(d.btnSalvar->isEnabled());  // no user type yet
      d.cmbNivel->setCurrentIndex(1);
      d.cbxCodigoTipoUsuario->setCurrentIndex(d.cbxCodigoTipoUsuario->findText("OPERADOR"));
      EXPECT_TRUE(d.btnSalvar->isEnabled());
      d.ckBeep->setChecked(true);
      EXPECT_TRUE(d.chkSomDB->isEnabled());
      EXPECT_FALSE(d.EscolherArquivoSom(grande));
      EXPECT_FALSE(d.EscolherArquivoSom(mp3));
      EXPECT_TRUE(d.EscolherArquivoSom(cabe));
      EXPECT_EQ(d.lblSomPadrao->text(), "Personalizado");
      for (QCheckBox* c : {d.chkGeral, d.chkSetores, d.chkAlarmes, d.chkPrevisao}) c->setChecked(false);
      d.btnSalvarClick();
      EXPECT_TRUE(d.isVisible());
      d.chkPrevisao->setChecked(true);
      d.btnSalvarClick();
    });
    e->pmMonitorarClick();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(respondedor.Textos(),
              (QStringList{"O tamanho máximo permitido para o arquivo é de 30Kb", "Tipo de arquivo inválido",
                           "É necessário escolher ao menos uma tela para notificar alarme para operador."}));
  }
  EXPECT_EQ(no->text(0), "IGNICAO DESLIGADA » OPERADOR [O] ");
  EXPECT_EQ(no->child(0)->text(0), "Alarme Médio");
  e->actGravarExecute();
  EXPECT_EQ(Linha(kIgnicaoDesligada,
                  "ALARME || ':' || CODIGOTIPOUSUARIO || ':' || RINGAR || ':' || "
                  "NOTIFICAR_RAST_GERAL || NOTIFICAR_RAST_PREVISAO || ':' || SOM_NO_BD || ':' || "
                  "OCTET_LENGTH(SOM)"),
            "20:2:T:FT:T:30720");
  // Beep off drops the custom sound (stored as "0") and keeps where it was kept.
  e = Abrir(kAlarme, 1);
  no = NoDe(*e, kIgnicaoDesligada);
  Selecionar(*e, no);
  {
    NoEditor<TfrmInformarObservacao> d([](TfrmInformarObservacao& d) {
      EXPECT_EQ(d.lblSomPadrao->text(), "Personalizado");
      EXPECT_EQ(d.Som.size(), 30720);
      d.ckBeep->setChecked(false);
      EXPECT_FALSE(d.btnTocaSom->isEnabled());
      d.btnSalvarClick();
    });
    e->pmMonitorarClick();
    ASSERT_EQ(d.vezes, 1);
  }
  e->actGravarExecute();
  EXPECT_EQ(Linha(kIgnicaoDesligada, "RINGAR || ':' || SOM_NO_BD || ':' || CAST(SOM AS VARCHAR(8))"), "F:T:0");
  // A cancelled dialog leaves an event without a row as it was.
  e = Abrir(kAlarme, 1);
  no = NoDe(*e, kIgnicaoLigada);
  Selecionar(*e, no);
  {
    NoEditor<TfrmInformarObservacao> d([](TfrmInformarObservacao& d) { d.btnCancelar->click(); });
    e->pmMonitorarClick();
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(no->text(0), "IGNICAO LIGADA");
  EXPECT_EQ(no->childCount(), 0);
  EXPECT_FALSE(e->qryAlarmesEventos().TemAlteracoesPendentes());
  // The command rights' dialog saves only with a user type, its description kept as given.
  {
    cliente::TfrmInformarTipoUsuario t(e.get());
    t.DefinirTiposUsuarios(e->qryTiposUsuarios());
    t.EdtDescricao->setText("Bloqueio");
    EXPECT_EQ(t.windowTitle(), "Informe o Tipo de Usuário");
    EXPECT_FALSE(t.btnSalvar->isEnabled());
    t.DefinirCodigoTipoUsuario(2);
    EXPECT_TRUE(t.btnSalvar->isEnabled());
    EXPECT_EQ(t.CodigoTipoUsuario(), 2);
    EXPECT_EQ(t.EdtDescricao->text(), "Bloqueio");
  }
  // Switching the operator alarm off keeps the row with level 0 and the screens back on.
  no = NoDe(*e, kIgnicaoDesligada);
  Selecionar(*e, no);
  EXPECT_TRUE(e->miNaoMonitorar->isVisible());
  e->miNaoMonitorarClick();
  EXPECT_EQ(no->childCount(), 0);
  e->actGravarExecute();
  EXPECT_EQ(Linha(kIgnicaoDesligada, "ALARME || ':' || NOTIFICAR_RAST_GERAL || NOTIFICAR_RAST_PREVISAO"), "0:TT");
}

TEST_F(AlarmesEdita, TipoDeUsuarioComAlarmesVivosPerguntaDepoisDasConferencias) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Two tracking screens open in the main window.
  auto* principal = cliente::TfrmFormSkinMDI::Principal();
  ASSERT_TRUE(principal);
  QPointer<cliente::TfrmFormSkin> setores = new cliente::TfrmFormSkin(principal, "TfrmRastreamentoSetores");
  QPointer<cliente::TfrmFormSkin> alarmes = new cliente::TfrmFormSkin(principal, "TfrmRastreamentoAlarmes");
  principal->RegistrarFormulario(setores);
  principal->RegistrarFormulario(alarmes);
  setores->show();
  alarmes->show();
  programa.DM->TelaRastreamentoSetoresAberta = true;
  programa.DM->TelaRastreamentoAlarmesAberta = true;

  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    TRespondedor respondedor({"&Sim"});
    NoEditor<TfrmInformarObservacao> d([](TfrmInformarObservacao& d) {
      EXPECT_EQ(d.CodigoTipoUsuario(), 2);
      d.cbxCodigoTipoUsuario->setCurrentIndex(d.cbxCodigoTipoUsuario->findText("ADMINISTRADOR"));
      d.btnSalvarClick();
    });
    e->pmMonitorarClick();
    ASSERT_EQ(d.vezes, 1);
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_TRUE(respondedor.Textos()[0].startsWith("Ocorreram alterações nas configurações de alarme para operador."));
  }
  ASSERT_EQ(e->AlarmesAlterados.GetCount(), 1);
  EXPECT_EQ(e->AlarmesAlterados[0]->CodigoAlarmeEvento, kOperador);
  EXPECT_EQ(e->AlarmesAlterados[0]->OldCodigoTipoUsuario, 2);
  EXPECT_EQ(e->AlarmesAlterados[0]->TotalAlarmes, 2);
  EXPECT_TRUE(e->AlarmesAlterados[0]->NotificarSetores);
  EXPECT_FALSE(e->AlarmesAlterados[0]->NotificarPrevisao);

  // A blank description is refused before the question: nothing closes, nothing is saved.
  e->edtDescricao->clear();
  QTest::keyClicks(e->edtDescricao, " ");
  {
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{"O campo \"Descrição\" deve ser preenchido."});
  }
  EXPECT_TRUE(setores && setores->isVisible());
  EXPECT_TRUE(alarmes && alarmes->isVisible());
  EXPECT_EQ(Linha(20004, "CODIGOTIPOUSUARIO"), "2");
  e->edtDescricao->clear();
  QTest::keyClicks(e->edtDescricao, "alarmes do teste");
  EXPECT_EQ(e->edtDescricao->text(), "ALARMES DO TESTE");
  // No: nothing saved, the screens stay.
  {
    TRespondedor respondedor({"&Não"});
    e->actGravarExecute();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_TRUE(respondedor.Textos()[0].startsWith("Ocorreram alterações nos alarmes."));
  }
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(e->AlarmesAlteradosConfirmados.GetCount(), 0);
  EXPECT_TRUE(setores && setores->isVisible());
  EXPECT_EQ(Linha(20004, "CODIGOTIPOUSUARIO"), "2");
  // Yes: the tracking screens close, the save goes, the opener reads the confirmed item.
  {
    TRespondedor respondedor({"&Sim"});
    e->actGravarExecute();
  }
  EXPECT_TRUE(
      teste_cli::EsperarQt([&] { return (!setores || !setores->isVisible()) && (!alarmes || !alarmes->isVisible()); }));
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(e->AlarmesAlteradosConfirmados.GetCount(), 1);
  EXPECT_EQ(Linha(20004, "CODIGOTIPOUSUARIO"), "1");
}

TEST_F(AlarmesEdita, SelecaoListaSoAlarmesDeOperadorERelatorio) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The rule dialog opens the picker through the screen factory.
  EXPECT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmAlarmeEdita"));
  auto e = Abrir(kAlarme, 2, true);
  EXPECT_FALSE(e->btnSalvar->isVisible());
  EXPECT_TRUE(e->btnSelecionar->isVisible());
  QStringList nomes;
  for (auto* en : e->Eventos) nomes << en->Descricao;
  EXPECT_EQ(nomes, (QStringList{"EXCESSO DE VELOCIDADE", "BOTAO DE PANICO"}));
  e->trvEventos->setCurrentItem(e->trvEventos->topLevelItem(0));
  {
    TRespondedor respondedor;
    e->btnSelecionarClick();
    EXPECT_EQ(respondedor.Textos(),
              QStringList{"Nenhum evento foi selecionado!\nSelecione um evento ou Clique em Cancelar"});
  }
  EXPECT_TRUE(e->isVisible());
  // A level line stands for its event.
  QTreeWidgetItem* panico = NoDe(*e, 20004);
  e->trvEventos->setCurrentItem(panico->child(0));
  e->btnSelecionarClick();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(e->trvEventos->currentItem(), panico);
  EXPECT_EQ(TfrmAlarmeEdita::Entrada(panico)->ObterCodigoAlarmeEvento(), kOperador);
}

TEST_F(AlarmesEdita, NovoAlarmeComDescricaoDuplicadaNaoGrava) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(0, 0);
  EXPECT_EQ(e->trvEventos->topLevelItem(0)->text(0), "");
  QTest::keyClicks(e->edtDescricao, "alarmes do teste");
  e->edtDescricaoExit();
  EXPECT_EQ(e->trvEventos->topLevelItem(0)->text(0), "ALARMES DO TESTE");
  {
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Já existe um cadastro com a \"Descrição\" informada! Por favor use "
                                                "uma descrição diferente."});
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALARMES WHERE DESCRICAO = 'ALARMES DO TESTE'"), "1");
  e->edtDescricao->clear();
  QTest::keyClicks(e->edtDescricao, "alarme novo");
  Selecionar(*e, NoDe(*e, kIgnicaoLigada));
  e->mniLigarTelemetriaClick();
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  const std::string codigo = Texto("SELECT CODIGO FROM ALARMES WHERE DESCRICAO = 'ALARME NOVO'");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(Texto("SELECT CODIGOTECNOLOGIA || ':' || CODIGOOPERACOES || ':' || CODIGOEMPRESA || ':' || MODELO FROM "
                  "ALARMES WHERE CODIGO = " +
                  codigo),
            "1:1:1:T");
  EXPECT_EQ(Texto("SELECT CODIGOEVENTO || ':' || ATIVAR_TELEMETRIA FROM ALARMES_EVENTOS WHERE CODIGOALARME = " +
                  codigo + " ORDER BY CODIGOEVENTO"),
            "9611:T,9612:T");
}

// The rule dialog of the operator alarm (a telemetry event): its weight page simulates the page's
// worked example, computes the weight back, refuses a duration longer than the period, and a
// weight added from 2024-03-01 closes the stored one there once "Salvar" applies it; the
// identification goes back into the row with the editor's save; "Cancelar" applies nothing.
TEST_F(AlarmesEdita, RegrasPesosEIdentificacaoDoEvento) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar("UPDATE ALARMES_EVENTOS SET ATIVAR_TELEMETRIA = 'T' WHERE CODIGO = 9601");
  auto e = Abrir(kAlarme, 1);
  QTreeWidgetItem* panico = NoDe(*e, 20004);
  Selecionar(*e, panico);
  EXPECT_TRUE(e->mniAlterarParametrosGerais->isVisible());
  const auto pesos = [&] {
    return Texto(
        "SELECT PESO || ':' || ATIVO || ':' || CAST(DATA_VIGENCIA AS DATE) || ':' || "
        "COALESCE(CAST(CAST(DATA_FIM AS DATE) AS VARCHAR(10)), 'aberto') FROM ALARMES_EVENTOS_PESO_VIGENTE "
        "WHERE CODIGOEVENTO = 9601 ORDER BY DATA_VIGENCIA");
  };
  {
    TRespondedor respondedor;
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      EXPECT_EQ(d.windowTitle(), "Configuração do Alarme");
      EXPECT_EQ(d.pgGeral->currentIndex(), 0);
      cliente::TPaginaPesos& p = *d.tsPesos;
      EXPECT_TRUE(p.EdtPeso->isEnabled());
      EXPECT_EQ(p.Pesos().QuantidadeRegistros(), 1);
      p.EdtSimuladorHorasTrabalho->setText("08:00");
      p.EdtSimuladorPercentFaixaVerde->setText("50");
      p.EdtSimuladorDuracaoSegundos->setText("00:10:00");
      p.edtSimuladorNOcorrencia->setValue(3);
      p.EdtPercentual->setText("5");
      p.EdtPeso->setText("2");
      p.Simular();
      EXPECT_EQ(p.lblFaixaVerde->text(), "04:00:00");
      EXPECT_EQ(p.lblPerda->text(), "00:30:00");
      EXPECT_EQ(p.lblTolerancia->text(), "00:12:00");
      EXPECT_EQ(p.lblPontos->text(), "15.00");
      p.EdtPerdaDesejada->setText("25");
      p.BtnCalcularPesoClick();
      EXPECT_EQ(p.EdtPeso->text(), "6");
      p.EdtSimuladorDuracaoSegundos->setText("08:00:01");
      EXPECT_FALSE(p.edtSimuladorDuracaoSegundosExit());
      p.EdtSimuladorDuracaoSegundos->setText("00:10:00");
      p.EdtPeso->setText("3");
      p.edtData->setDate(QDate(2024, 3, 1));
      p.btnAdicionarClick();
      EXPECT_EQ(p.Pesos().QuantidadeRegistros(), 2);
      QTest::keyClicks(d.Identificacao.edtChaveEstrangeira, "CHAVE-12345678");
      EXPECT_EQ(d.Identificacao.edtChaveEstrangeira->text(), "CHAVE-1234");
      d.Identificacao.edtDescricaoOperador->setText("PANICO GRAVE");
      if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
        d.pgGeral->setCurrentIndex(1);
        d.grab().save(destino + "/alarmes_pesos.png");
      }
      EXPECT_EQ(pesos(), "2:T:2024-01-01:aberto");  // nothing before "Salvar"
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(respondedor.Textos(),
              QStringList{"A Duração Prevista para o Evento não pode ultrapassar o Período médio de Trabalho."});
  }
  EXPECT_EQ(pesos(), "2:T:2024-01-01:2024-03-01,3:T:2024-03-01:aberto");
  EXPECT_EQ(panico->text(0), "BOTAO DE PANICO » OPERADOR [TO]  (PANICO GRAVE)");
  e->actGravarExecute();
  EXPECT_EQ(Linha(20004,
                  "PESO || ':' || PERCENTUAL_PERMITIDO || ':' || CAST(PERIODO_MEDIO_TRABALHO AS TIME) || ':' || "
                  "CAST(DURACAO_PREV_EVENTO * 86400 AS INTEGER) || ':' || CHAVE_ESTRANGEIRA || ':' || "
                  "DESCRICAO_USUARIO"),
            "3:5.000000000000000:08:00:00.0000:600:CHAVE-1234:PANICO GRAVE");
  // Cancel applies no weight.
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TPaginaPesos& p = *d.tsPesos;
      EXPECT_EQ(p.EdtSimuladorHorasTrabalho->text(), "08:00");
      EXPECT_EQ(p.EdtPeso->text(), "3");
      p.Perguntas.SubstituirPosteriores = [](const std::string&) {
        return cliente::alarmes::TRespostaPosteriores::Nao;
      };
      p.EdtPeso->setText("4");
      p.edtData->setDate(QDate(2024, 2, 1));
      p.btnAdicionarClick();
      d.btnCancelar->click();
    });
    EXPECT_FALSE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(pesos(), "2:T:2024-01-01:2024-03-01,3:T:2024-03-01:aberto");
}

// The users told by e-mail: the company's users with an e-mail, each named by at most 8
// characters; a ticked user is stored for the event with the save (which asks the server to
// reload the e-mails), also on a new alarm, whose rows then carry the codes its save gave; without
// a mail server "Notificar" cannot be ticked; the mail settings never bring the password.
TEST_F(AlarmesEdita, UsuariosNotificadosPorEmail) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;  // every box of the test, in order
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  const int antes = RecargasEmail();
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      QStringList itens;
      for (int i = 0; i < d.CkCmbEmailUsuarioGeraAlrm->count(); ++i)
        itens << d.CkCmbEmailUsuarioGeraAlrm->item(i)->text();
      EXPECT_EQ(itens, (QStringList{"ADMIN - admin@demo.invalid", "OPERADOR - operador@demo.invalid",
                                    "SUPERVIS - supervisora@demo.invalid"}));
      EXPECT_FALSE(d.chkAoGerarAlarmeUsuario->isChecked());
      d.CkCmbEmailUsuarioGeraAlrm->item(1)->setCheckState(Qt::Checked);
      EXPECT_TRUE(d.chkAoGerarAlarmeUsuario->isChecked());
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALARMES_USUARIOS WHERE CODIGOOPERACAO = 1"), "0");  // not before the save
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || ':' || CODIGOALARME || ':' || CODIGOALARMEEVENTOS || ':' || ALARME FROM "
                  "ALARMES_USUARIOS WHERE CODIGOOPERACAO = 1"),
            "2:9601:9601:1");
  EXPECT_TRUE(teste_cli::EsperarQt([&] { return RecargasEmail() == antes + 1; }));
  // Opened again the stored user is ticked; unticked and saved, the row stays with the mark off.
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      EXPECT_EQ(d.CkCmbEmailUsuarioGeraAlrm->item(1)->checkState(), Qt::Checked);
      EXPECT_TRUE(d.chkAoGerarAlarmeUsuario->isChecked());
      d.CkCmbEmailUsuarioGeraAlrm->item(1)->setCheckState(Qt::Unchecked);
      EXPECT_FALSE(d.chkAoGerarAlarmeUsuario->isChecked());
      EXPECT_EQ(d.tsPesos->EdtSimuladorHorasTrabalho->text(), "08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
  }
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || ':' || ALARME FROM ALARMES_USUARIOS WHERE CODIGOOPERACAO = 1"), "2:0");

  // A new alarm: the recipient chosen before its first save is stored with the saved codes.
  e = Abrir(0, 0);
  QTest::keyClicks(e->edtDescricao, "alarme novo");
  Selecionar(*e, NoDe(*e, kIgnicaoLigada));
  e->mniLigarTelemetriaClick();
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      d.CkCmbEmailUsuarioGeraAlrm->item(2)->setCheckState(Qt::Checked);
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  e->actGravarExecute();
  const std::string alarme = Texto("SELECT CODIGO FROM ALARMES WHERE DESCRICAO = 'ALARME NOVO'");
  ASSERT_FALSE(alarme.empty());
  EXPECT_EQ(Texto("SELECT AU.CODIGOUSUARIO || ':' || AU.ALARME FROM ALARMES_USUARIOS AU JOIN ALARMES_EVENTOS AE ON "
                  "AE.CODIGO = AU.CODIGOALARMEEVENTOS AND AE.CODIGOALARME = AU.CODIGOALARME WHERE AU.CODIGOALARME = " +
                  alarme + " AND AE.CODIGOEVENTO = 9611"),
            "9602:1");

  // Without a mail server the box cannot be ticked; the settings carry only a mark for the password.
  Executar("UPDATE EMPRESAS SET SERVIDOR_EMAIL = NULL WHERE CODIGO = 1");
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      d.chkAoGerarAlarmeUsuario->setChecked(true);
      d.chkAoGerarAlarmeUsuarioClick();
      EXPECT_FALSE(d.chkAoGerarAlarmeUsuario->isChecked());
      d.btnCancelar->click();
    });
    e->ConfigurarRegras();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Para notificar o usuário é necessário configurar o servidor de e-mail "
                                                "no cadastro de empresa, aba preferências."});
  }
  // The server sends each reload from its notifier's worker, after the call: the three saves
  // above are waited for here, so that no later test counts them as its own.
  EXPECT_TRUE(teste_cli::EsperarQt([&] { return RecargasEmail() == antes + 3; })) << RecargasEmail() - antes;
  tabelas::Tabela mail("OperacoesAlarmes.ValidaEmail", cliente::FonteCadastros());
  mail.DefinirParametro("CODIGOEMPRESA", 9601);  // the session's company answers, whatever is sent
  mail.Abrir();
  ASSERT_EQ(mail.QuantidadeRegistros(), 1);
  EXPECT_EQ(mail.ValorCampo("CODIGO").ComoInteiro(), 1);
  EXPECT_EQ(mail.ValorCampo("SENHA_EMAIL").ComoTexto(), "T");
  // Nor can a condition on the mark reach the stored password.
  tabelas::Tabela sonda("OperacoesAlarmes.ValidaEmail", cliente::FonteCadastros());
  sonda.AdicionarCondicao("SENHA_EMAIL", tabelas::OperadorWhere::ComecaCom, tabelas::Valor("segredo"));
  sonda.Abrir();
  EXPECT_TRUE(sonda.Vazia());
}

// A recipient the database refuses is told and passed over: the others are stored and the server
// still reloads the e-mails.
TEST_F(AlarmesEdita, FalhaDeUmUsuarioNaoInterrompeOsOutros) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(texto,
                          {"CREATE OR ALTER EXCEPTION E_TESTE_USUARIO_ALARME 'usuário recusado pelo teste'",
                           "CREATE OR ALTER TRIGGER T_TESTE_USUARIO_ALARME FOR ALARMES_USUARIOS BEFORE INSERT AS "
                           "BEGIN IF (NEW.CODIGOUSUARIO = 1) THEN EXCEPTION E_TESTE_USUARIO_ALARME; END",
                           // The trigger holds the exception it raises: the application server's role does not.
                           "GRANT USAGE ON EXCEPTION E_TESTE_USUARIO_ALARME TO TRIGGER T_TESTE_USUARIO_ALARME"});
  struct Limpar {
    std::string texto;
    ~Limpar() {
      teste_cli::ExecutarLote(texto, {"DROP TRIGGER T_TESTE_USUARIO_ALARME", "DROP EXCEPTION E_TESTE_USUARIO_ALARME"});
    }
  } limpar{texto};
  TRespondedor respondedor;
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      d.CkCmbEmailUsuarioGeraAlrm->item(0)->setCheckState(Qt::Checked);
      d.CkCmbEmailUsuarioGeraAlrm->item(1)->setCheckState(Qt::Checked);
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
  }
  const int antes = RecargasEmail();
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  ASSERT_EQ(respondedor.Textos().size(), 1);
  EXPECT_TRUE(respondedor.Textos()[0].startsWith("Erro ao gravar os usuários notificados"));
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || ':' || ALARME FROM ALARMES_USUARIOS WHERE CODIGOOPERACAO = 1"), "2:1");
  EXPECT_TRUE(teste_cli::EsperarQt([&] { return RecargasEmail() == antes + 1; })) << RecargasEmail() - antes;
}

// The rule tabs of a server event raised from a macro: the origin's source and six tabs (no
// "Cumprimento"), the generating event from the macro picker, a fixed distance in metres that
// comes back in km, an elapsed-time SLA of 50 percent (no longer read as a time of day) and a
// fixed limit of 01:30 stored as a day fraction, each with its comparison or finishing row;
// without a comparison event the save is refused; "Periódico" offers "Itinerário" and
// "Cumprimento" and empties the comparison lists on screen only.
TEST_F(AlarmesEdita, RegrasDeUmEventoDoServidorPorMacro) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar(
      "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, ALARME_RELATORIO, "
      "ATIVAR_TELEMETRIA, ATIVAR_STATUS, ORIGEM_EVENTO, VALIDAR_TODAS) VALUES (9605, 9601, 9613, 0, 2, 'H', 'F', 'F', "
      "'MAC', 'T')");
  // The macro group editor's place: a leaf of kind "P" (a field), code 77.
  int fonteEscolhida = -1;
  cliente::RegistrarSeletorOrigem("MAC", [&](QWidget*, int fonte, int, cliente::TEventoEscolhido& e) {
    fonteEscolhida = fonte;
    e.Codigo = 77;
    e.Tipo = "P";
    e.Descricao = "PLACA";
    return true;
  });
  struct Desregistrar {
    ~Desregistrar() { cliente::RegistrarSeletorOrigem("MAC", nullptr); }
  } desregistrar;
  TRespondedor respondedor;
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, kServidor));
  const auto visiveis = [](cliente::TAbasRegras& a) {
    QStringList r;
    for (int i = 0; i < a.count(); ++i)
      if (a.isTabVisible(i)) r << a.tabText(i);
    return r;
  };
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      EXPECT_TRUE(d.pnlOrigem->isVisible());
      EXPECT_EQ(d.cbxOrigemEvento->currentText(), "Macro");
      EXPECT_EQ(a.currentWidget(), a.tsGeografico);
      EXPECT_EQ(visiveis(a), (QStringList{"Controle Geográfico", "Controle Horário", "Distância Percorrida",
                                          "Tempo Transcorrido", "Tempo Limite", "Itinerário"}));
      ASSERT_EQ(d.cbxColetor->count(), 1);
      EXPECT_EQ(d.cbxColetor->itemText(0), "MACRO DO TESTE");
      d.cbxColetor->setCurrentIndex(0);
      d.cbxColetorChange();
      d.btnEventoColetorClick();
      EXPECT_EQ(fonteEscolhida, 9601);
      EXPECT_EQ(d.edtEvento->text(), "Campo: PLACA");
      a.ChkDistanciaFixa->click();
      EXPECT_TRUE(a.ChkDistanciaMetros->isChecked());
      a.edtDistanciaCalculada->setText("3000");
      EXPECT_EQ(a.tabText(2), "* Distância Percorrida");
      EXPECT_FALSE(d.grpCriacao->isVisibleTo(&d));
      // The check of "Salvar" without a comparison event.
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
      EXPECT_EQ(a.currentWidget(), a.tsDistancia);
      a.btnEventosDistancia->click();
      a.ChkTempoSLA->click();
      a.edtTempoSLA->setText("50");
      a.btnEventosTempo->click();
      a.ChkTempoLimiteFixo->click();
      a.edtTempoLimite->setText("01:30");
      a.btnEventosTempoLimite->click();
      EXPECT_EQ(a.Itens(a.lstEventosTempoLimite), QStringList{"Campo: PLACA"});
      EXPECT_TRUE(d.grpCriacao->isVisibleTo(&d));
      if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
        a.setCurrentWidget(a.tsDistancia);
        d.grab().save(destino + "/alarmes_regras.png");
      }
      d.btnSalvarClick();
      if (d.isVisible()) d.btnCancelar->click();  // refused: the test goes on and tells why
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(respondedor.Textos(), QStringList{"É necessário informar ao menos um evento de comparação."});
  e->actGravarExecute();
  EXPECT_EQ(Linha(kServidor,
                  "ORIGEM_EVENTO || ':' || CODIGOMACRO || ':' || CODIGOFUNCAO || ':' || CODIGOCAMPO || ':' || "
                  "CODIGOVALOR || ':' || CODIGOTR || ':' || DISTANCIA_FIXA || ':' || DISTANCIA_VALOR || ':' || "
                  "CAST(TEMPOTRANSCORRIDO_SLA AS INTEGER) || ':' || CAST(TEMPOTRANSCORRIDO_VALOR AS INTEGER) || ':' || "
                  "CAST(TEMPOLIMITE_VALOR * 10000 AS INTEGER) || ':' || VALIDAR_TODAS"),
            "MAC:9601:0:77:0:0:1:3000:1:50:625:T");
  EXPECT_EQ(Texto("SELECT LIST(R.REGRA || '=' || R.CODIGOCAMPO, ',') FROM (SELECT REGRA, CODIGOCAMPO FROM "
                  "ALARMES_EVENTOS_RELACAO WHERE CODIGOALARMEEVENTO = 9605 ORDER BY REGRA) R"),
            "D=77,TL=77,TT=77");

  // Loaded again: 3000 metres are 3 km, the lists are read back; "Periódico" changes the tabs.
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, kServidor));
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      EXPECT_EQ(d.cbxColetor->currentText(), "MACRO DO TESTE");
      EXPECT_EQ(d.edtEvento->text(), "Campo: PLACA");
      EXPECT_EQ(a.edtDistanciaCalculada->text(), "3");
      EXPECT_TRUE(a.ChkDistanciaKm->isChecked());
      EXPECT_EQ(a.edtTempoSLA->text(), "50");
      EXPECT_EQ(a.edtTempoLimite->text(), "01:30");
      EXPECT_EQ(a.Itens(a.lstEventosDistancia), QStringList{"Campo: PLACA"});
      EXPECT_EQ(a.Itens(a.lstEventosTempo), QStringList{"Campo: PLACA"});
      // A stored comparison event removed: its row goes with the editor's save, even after "Cancelar".
      a.lstEventosDistancia->setCurrentRow(0);
      a.btnRemoverEventosDistanciaClick();
      EXPECT_EQ(a.lstEventosDistancia->count(), 0);
      d.cbxOrigemEvento->setCurrentIndex(0);
      d.cbxOrigemEventoChange();
      EXPECT_EQ(visiveis(a), (QStringList{"Controle Geográfico", "Controle Horário", "Itinerário", "Cumprimento"}));
      EXPECT_EQ(a.chkItinerario->text(), "Quebra de sequência");
      EXPECT_EQ(a.lstEventosDistancia->count(), 0);
      a.setCurrentWidget(a.tsCumprimento);
      EXPECT_EQ(d.cbxOrigemEvento->currentText(), "Cumprimento de Pacman");
      EXPECT_EQ(d.cbxOrigemEvento->currentIndex(), 0);
      a.setCurrentWidget(a.tsItinerario);
      EXPECT_EQ(d.cbxOrigemEvento->currentText(), "Periódico");
      d.btnCancelar->click();
    });
    EXPECT_FALSE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  // The rows stay on the server (the list was only emptied on screen) until the editor's save,
  // which removes the one taken out of its list.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALARMES_EVENTOS_RELACAO WHERE CODIGOALARMEEVENTO = 9605"), "3");
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT LIST(R.REGRA, ',') FROM (SELECT REGRA FROM ALARMES_EVENTOS_RELACAO WHERE "
                  "CODIGOALARMEEVENTO = 9605 ORDER BY REGRA) R"),
            "TL,TT");
}

// Origin "Eventos": the generating event is picked in a second editor in selection mode; its
// concatenated event is offered as the finishing event and stored as a "TL" row naming it. The
// status the alarm marks must be chosen. A day ticked in one confirmed dialog survives a later
// dialog's "Cancelar", and the periods are stored with the event's code.
TEST_F(AlarmesEdita, EventoConcatenadoStatusEPeriodos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(
      texto, {"INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
              "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS, ORIGEM_EVENTO) VALUES (9605, 9601, 9613, 0, 2, 'H', "
              "'F', 'T', 'EVT')",
              "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
              "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS) VALUES (9603, 9601, 9611, 0, 2, 'H', 'F', 'F')",
              "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
              "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS) VALUES (9604, 9601, 9612, 0, 2, 'H', 'F', 'F')"});
  TRespondedor respondedor;
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, kServidor));
  {
    NoEditor<TfrmAlarmeEdita> seletor([&](TfrmAlarmeEdita& s) {
      EXPECT_TRUE(s.ModoSelecao);
      s.trvEventos->setCurrentItem(NoDe(s, kIgnicaoLigada));
      s.btnSelecionarClick();
    });
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      EXPECT_EQ(d.cbxOrigemEvento->currentText(), "Eventos");
      EXPECT_FALSE(d.cbxColetor->isVisible());
      EXPECT_TRUE(d.btnEventoColetor->isEnabled());
      d.btnEventoColetorClick();
      EXPECT_EQ(seletor.vezes, 1);
      EXPECT_EQ(d.edtEvento->text(), "IGNICAO LIGADA");
      EXPECT_EQ(a.currentWidget(), a.tsTempoLimite);
      EXPECT_EQ(a.Itens(a.lstEventosTempoLimite), QStringList{"IGNICAO DESLIGADA"});
      a.ChkTempoLimiteSLA->click();
      EXPECT_FALSE(a.edtTempoLimite->isVisible());
      // Monday of the first period, inside the periods.
      ASSERT_EQ(a.grdPeriodos->rowCount(), 3);
      EXPECT_EQ(a.grdPeriodos->item(0, 0)->text(), "MANHA");
      a.grdPeriodosCellClick(0, 2);
      a.chkDentroPeriodo->click();
      EXPECT_EQ(a.grdPeriodos->item(0, 2)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      ASSERT_TRUE(d.grpStatus->isVisibleTo(&d));
      d.btnSalvarClick();  // no status yet
      d.cbxStatus->setCurrentIndex(2);
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  ASSERT_EQ(respondedor.Textos().size(), 2);
  EXPECT_EQ(respondedor.Textos()[0],
            "O evento selecionado possui evento concatenado: IGNICAO LIGADA\rDeseja usar este evento para finalização "
            "de tempo limite?");
  EXPECT_EQ(respondedor.Textos()[1], "É necessário escolher qual o status.");
  // A second dialog ticks a whole week and is cancelled: the first dialog's Monday stays.
  {
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      EXPECT_EQ(a.grdPeriodos->item(0, 2)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
      EXPECT_TRUE(a.chkDentroPeriodo->isChecked());
      a.grdPeriodosCellClick(1, 1);
      a.grdPeriodosCellClick(0, 2);
      EXPECT_EQ(a.grdPeriodos->item(1, 1)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
      d.btnCancelar->click();
    });
    EXPECT_FALSE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
  }
  e->actGravarExecute();
  EXPECT_EQ(
      Linha(
          kServidor,
          "ORIGEM_EVENTO || ':' || CODIGOVALOR || ':' || CAST(TEMPOLIMITE_SLA AS INTEGER) || ':' || CODIGOSTATUS || ':' "
          "|| PERIODO_DENTRO"),
      "EVT:9603:1:2:T");
  EXPECT_EQ(Texto("SELECT REGRA || ':' || CODIGOVALOR FROM ALARMES_EVENTOS_RELACAO WHERE CODIGOALARMEEVENTO = 9605"),
            "TL:9604");
  EXPECT_EQ(Texto("SELECT LIST(P.X, ',') FROM (SELECT CODIGOPERIODO || '=' || COALESCE(SEGUNDA, '-') || "
                  "COALESCE(TERCA, '-') AS X FROM ALARMES_EVENTOS_PERIODOS WHERE CODIGOALARMEEVENTO = 9605 ORDER BY "
                  "CODIGOPERIODO) P"),
            "20001=T-,20002=--,20003=--");
}

// The concatenated event offered as the finishing one has a row made in this editor, not stored
// yet: after the save the "TL" row holds the code the save gave that row, not its temporary one.
TEST_F(AlarmesEdita, ConcatenadoNaoGravadoGuardaOCodigoDaGravacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(
      texto, {"INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
              "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS, ORIGEM_EVENTO) VALUES (9605, 9601, 9613, 0, 2, 'H', "
              "'F', 'F', 'EVT')",
              "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
              "ALARME_RELATORIO, ATIVAR_TELEMETRIA, ATIVAR_STATUS) VALUES (9603, 9601, 9611, 0, 2, 'H', 'F', 'F')"});
  TRespondedor respondedor;
  auto e = Abrir(kAlarme, 1);
  // Telemetry on for the stored event reaches its concatenated event, which gets its row here.
  Selecionar(*e, NoDe(*e, kIgnicaoLigada));
  e->mniLigarTelemetriaClick();
  ASSERT_LT(TfrmAlarmeEdita::Entrada(NoDe(*e, kIgnicaoDesligada))->ObterCodigoAlarmeEvento(), -1);
  Selecionar(*e, NoDe(*e, kServidor));
  {
    NoEditor<TfrmAlarmeEdita> seletor([&](TfrmAlarmeEdita& s) {
      s.trvEventos->setCurrentItem(NoDe(s, kIgnicaoLigada));
      s.btnSelecionarClick();
    });
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      d.btnEventoColetorClick();
      EXPECT_EQ(a.Itens(a.lstEventosTempoLimite), QStringList{"IGNICAO DESLIGADA"});
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
      if (d.isVisible()) d.btnCancelar->click();  // refused: the test goes on and tells why
    });
    EXPECT_TRUE(e->ConfigurarRegras()) << respondedor.Textos().join(" | ").toStdString();
    ASSERT_EQ(seletor.vezes, 1);
  }
  e->actGravarExecute();
  EXPECT_EQ(e->result(), QDialog::Accepted);
  const std::string desligada = Linha(kIgnicaoDesligada, "CODIGO");
  ASSERT_FALSE(desligada.empty());
  EXPECT_EQ(Linha(kServidor, "ORIGEM_EVENTO || ':' || CODIGOVALOR"), "EVT:9603");
  EXPECT_EQ(Texto("SELECT REGRA || ':' || CODIGOVALOR FROM ALARMES_EVENTOS_RELACAO WHERE CODIGOALARMEEVENTO = 9605"),
            "TL:" + desligada);
}

// The macro group, terminal image and Macro 2 pickers come with their screens: until one is
// registered, its origin's pick buttons are off and say why; once registered they work.
TEST_F(AlarmesEdita, SeletoresAusentesDesligamOsBotoesDaOrigem) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar(
      "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, ALARME_RELATORIO, "
      "ATIVAR_TELEMETRIA, ATIVAR_STATUS, ORIGEM_EVENTO) VALUES (9605, 9601, 9613, 0, 2, 'H', 'F', 'F', 'PER')");
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, kServidor));
  NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
    cliente::TAbasRegras& a = *d.pgcRegras;
    const auto botoes = [&] {
      return std::vector<QPushButton*>{d.btnEventoColetor, a.btnEventosDistancia, a.btnEventosTempo,
                                       a.btnEventosTempoLimite};
    };
    for (auto [origem, codigo] : {std::pair{"Terminal Remoto", "TER"}, {"Macro", "MAC"}, {"Macro 2", "MC2"}}) {
      for (const bool registrado : {false, true}) {
        if (registrado)
          cliente::RegistrarSeletorOrigem(codigo, [](QWidget*, int, int, cliente::TEventoEscolhido&) { return false; });
        d.cbxOrigemEvento->setCurrentIndex(d.cbxOrigemEvento->findText(origem));
        d.cbxOrigemEventoChange();
        for (QPushButton* b : botoes()) {
          EXPECT_EQ(b->isEnabled(), registrado) << origem << " " << b->objectName().toStdString();
          EXPECT_EQ(b->toolTip(), registrado ? QString() : "O editor desta origem ainda não está disponível.")
              << origem;
        }
      }
      cliente::RegistrarSeletorOrigem(codigo, nullptr);
    }
    d.btnCancelar->click();
  });
  EXPECT_FALSE(e->ConfigurarRegras());
  EXPECT_EQ(d.vezes, 1);
}

// The geographic entities of an event: "Editar" without a row is refused; the active sector can
// be added once; a fixed reference comes from the picker, whose search text is matched literally
// (a text with wildcards and a quote finds nothing) and a search the server refuses keeps what was
// listed; "Apagar" keeps the row with its mark, sent with the editor's save; an entity edited
// without a change is no duplicate of itself.
TEST_F(AlarmesEdita, EntidadesGeograficasEReferencia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  int vez = 0;
  QStringList encontradas;
  {
    NoEditor<cliente::TfrmSelecionarReferenciaOperacao> seletor([&](cliente::TfrmSelecionarReferenciaOperacao& s) {
      EXPECT_EQ(s.grbReferencias->title(), "Nenhum filtro aplicado");
      EXPECT_EQ(s.cbxTiposReferencias->itemText(0), "- TODAS DA OPERAçãO -");
      const auto buscar = [&](const QString& texto, const QString& tipo) {
        s.edtFiltro->setText(texto);
        s.cbxTiposReferencias->setCurrentIndex(s.cbxTiposReferencias->findText(tipo));
        s.btnFiltrarClick();
        QStringList r;
        for (int i = 0; i < s.grdReferencias->rowCount(); ++i) r << s.grdReferencias->item(i, 0)->text();
        r.sort();
        return r.join(",");
      };
      encontradas << buscar("central", "- TODAS DA OPERAçãO -") << buscar("50%_'", "- TODAS DA OPERAçãO -")
                  << buscar("", "TIPO DO TESTE") << buscar("central", "TIPO DO TESTE");
      EXPECT_EQ(s.grbReferencias->title(), "1 referências encontradas");
      // A search the server refuses (a text longer than the key it is matched against) keeps the
      // listed reference, and "&OK" still hands it back.
      s.edtFiltro->setText(QString(300, 'X'));
      s.btnFiltrarClick();
      ASSERT_EQ(s.grdReferencias->rowCount(), 1);
      EXPECT_EQ(s.grbReferencias->title(), "1 referências encontradas");
      EXPECT_EQ(s.GetCodigoReferencia(), 9601);
      EXPECT_EQ(s.GetDescricaoReferencia(), "[R01] Pátio Central");
      s.btnOKClick();
    });
    NoEditor<cliente::TfrmAlarmeEntidadeEdit> entidade([&](cliente::TfrmAlarmeEntidadeEdit& d) {
      EXPECT_EQ(d.windowTitle(), "Cadastro de Controle Geográfico");
      ++vez;
      if (vez <= 2) {  // the active sector, twice
        d.cbxEntidadeCategoria->setCurrentIndex(1);
        d.cbxEntidadeCategoriaChange();
        EXPECT_FALSE(d.edtDistanciaMaxima->isVisible());
        d.cbxEntidadeSubcategoriaPoligono->setCurrentIndex(0);
        d.cbxEntidadeSubcategoriaPoligonoChange();
        d.actGravarExecute();
        if (vez == 2) d.actCancelarExecute();
        return;
      }
      d.cbxEntidadeCategoria->setCurrentIndex(0);
      d.cbxEntidadeCategoriaChange();
      d.cbxEntidadeSubcategoriaReferencia->setCurrentIndex(1);
      d.cbxEntidadeSubcategoriaReferenciaChange();
      d.cbxEntidadeTipo->setCurrentIndex(0);
      d.cbxEntidadeTipoChange();
      d.actGravarExecute();  // no reference yet
      d.btnReferenciaFixaClick();
      EXPECT_EQ(d.edtReferenciaFixa->text(), "[R01] Pátio Central");
      d.edtDistanciaMaxima->setText("150");
      d.actGravarExecute();
    });
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      cliente::TAbasRegras& a = *d.pgcRegras;
      a.btnEditaClick();
      for (int i = 0; i < 3; ++i) a.btnNovoClick();
      ASSERT_EQ(a.grdEntidades->rowCount(), 2);
      EXPECT_EQ(a.grdEntidades->item(0, 1)->text(), "Setor Ativo");
      EXPECT_EQ(a.grdEntidades->item(1, 3)->text(), "[R01] Pátio Central");
      a.grdEntidades->selectRow(0);
      a.btnApagaClick();
      ASSERT_EQ(a.grdEntidades->rowCount(), 1);
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(entidade.vezes, 3);
    EXPECT_EQ(seletor.vezes, 1);
  }
  EXPECT_EQ(encontradas, (QStringList{"GAR01,R01", "", ",R01", "R01"}));
  EXPECT_EQ(respondedor.Textos(),
            (QStringList{"Nenhum registro para Editar.", "Regra de Controle Geográfico já cadastrada.",
                         "Informe a Referência Fixa.", "Deseja apagar o registro selecionado?"}));
  e->actGravarExecute();
  const std::string entidades =
      "SELECT LIST(X, ' | ') FROM (SELECT CATEGORIA || ':' || SUBCATEGORIA || ':' || COALESCE(TIPO, '-') || ':' || "
      "DISTANCIA || ':' || COALESCE(CODIGOVALOR, -1) || ':' || COALESCE(VALOR, '-') || ':' || APAGADO AS X FROM "
      "ALARMES_EVENTOS_ENTIDADES WHERE CODIGOALARMESEVENTOS = 9601 ORDER BY CODIGO)";
  EXPECT_EQ(Texto(entidades),
            "Polígono:Setor Ativo:-:0:-1:-:T | Referência:Específica:Fixa:150:9601:[R01] Pátio Central:F");
  // Opened again: the deleted one is gone; the other, edited without a change, passes.
  e = Abrir(kAlarme, 1);
  Selecionar(*e, NoDe(*e, 20004));
  {
    NoEditor<cliente::TfrmAlarmeEntidadeEdit> entidade([&](cliente::TfrmAlarmeEntidadeEdit& d) {
      EXPECT_EQ(d.edtReferenciaFixa->text(), "[R01] Pátio Central");
      d.actGravarExecute();
    });
    NoEditor<cliente::TfrmAlarmeConfig> d([&](cliente::TfrmAlarmeConfig& d) {
      ASSERT_EQ(d.pgcRegras->grdEntidades->rowCount(), 1);
      d.pgcRegras->grdEntidades->selectRow(0);
      d.pgcRegras->btnEditaClick();
      d.tsPesos->EdtSimuladorHorasTrabalho->setText("08:00");
      d.btnSalvarClick();
    });
    EXPECT_TRUE(e->ConfigurarRegras());
    EXPECT_EQ(entidade.vezes, 1);
  }
  EXPECT_EQ(respondedor.Textos().size(), 4);
}

// Another company's session reaches none of these rows: it sees none, and what it sends naming
// them (a new event row in the alarm, a changed event row, a new alarm on the operation's link) is
// refused whole.
TEST_F(AlarmesEdita, OutraEmpresaNaoEscreveOsAlarmes) {
  ASSERT_TRUE(Iniciar("ESTRANHO", "OUTRA96"));
  ASSERT_EQ(programa.DM->CodigoEmpresa(), 9601);
  const auto fonte = cliente::FonteCadastros();
  // The server's refusal of an apply (empty when it went through).
  const auto recusa = [](tabelas::Tabela& t) {
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  const std::string antes = Texto("SELECT COUNT(*) FROM ALARMES_EVENTOS") + "/" +
                            Texto("SELECT COUNT(*) FROM ALARMES") + "/" + Linha(20004, "ALARME");
  {
    tabelas::Tabela eventos("OperacoesAlarmes.AlarmesEventos3", fonte);
    eventos.DefinirParametro("CODIGOALARME", kAlarme);
    eventos.Abrir();
    EXPECT_TRUE(eventos.Vazia());
    eventos.Acrescentar();
    eventos.DefinirValor("CODIGO", tabelas::Valor(-1));
    eventos.DefinirValor("CODIGOALARME", tabelas::Valor(kAlarme));
    eventos.DefinirValor("CODIGOEVENTO", tabelas::Valor(kIgnicaoLigada));
    eventos.DefinirValor("ALARME_RELATORIO", tabelas::Valor("H"));
    eventos.Gravar();
    EXPECT_THAT(recusa(eventos), testing::HasSubstr("belongs to another company"));
    // A row as the company's own screen would have read it, changed.
    tabelas::Pacote p = eventos.ParaPacote();
    p.Linhas.clear();
    std::vector<tabelas::Valor> linha(p.Campos.size());
    linha[tabelas::IndiceCampo(p.Campos, "CODIGO")] = tabelas::Valor(kOperador);
    linha[tabelas::IndiceCampo(p.Campos, "CODIGOALARME")] = tabelas::Valor(kAlarme);
    linha[tabelas::IndiceCampo(p.Campos, "CODIGOEVENTO")] = tabelas::Valor(20004);
    linha[tabelas::IndiceCampo(p.Campos, "ALARME")] = tabelas::Valor(10);
    p.Linhas.push_back(linha);
    tabelas::Tabela alheia("OperacoesAlarmes.AlarmesEventos3", fonte);
    alheia.CarregarPacote(std::move(p));
    alheia.Editar();
    alheia.DefinirValor("ALARME", tabelas::Valor(30));
    alheia.Gravar();
    EXPECT_THAT(recusa(alheia), testing::HasSubstr("belongs to another company"));
  }
  {
    tabelas::Tabela alarmes("OperacoesAlarmes.Edita", fonte);
    alarmes.DefinirParametro("CODIGOOPERACOES", 1);
    alarmes.Abrir();
    EXPECT_TRUE(alarmes.Vazia());
    alarmes.Acrescentar();
    alarmes.DefinirValor("CODIGO", tabelas::Valor(-1));
    alarmes.DefinirValor("DESCRICAO", tabelas::Valor("INTRUSO"));
    alarmes.DefinirValor("CODIGOOPERACOES", tabelas::Valor(1));
    alarmes.Gravar();
    EXPECT_THAT(recusa(alarmes), testing::HasSubstr("is not the company's"));
  }
  // Nor a period, an entity or a related event under the company's alarm event.
  struct Detalhe {
    const char *tabela, *parametro, *ligacao, *destino;
  };
  for (const Detalhe& d : {Detalhe{"OperacoesAlarmes.PeriodosAlarme", "CODIGOALARMEEVENTO", "CODIGOALARMEEVENTO",
                                   "ALARMES_EVENTOS_PERIODOS"},
                           Detalhe{"OperacoesAlarmes.Entidades", "CODIGOALARMESEVENTOS", "CODIGOALARMESEVENTOS",
                                   "ALARMES_EVENTOS_ENTIDADES"},
                           Detalhe{"OperacoesAlarmes.AlarmesEventos.Relacao", "CODIGOALARME", "CODIGOALARMEEVENTO",
                                   "ALARMES_EVENTOS_RELACAO"}}) {
    SCOPED_TRACE(d.tabela);
    tabelas::Tabela t(d.tabela, fonte);
    t.DefinirParametro(d.parametro, std::string_view(d.parametro) == "CODIGOALARME" ? kAlarme : kOperador);
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGO", tabelas::Valor(-1));
    t.DefinirValor(d.ligacao, tabelas::Valor(kOperador));
    t.Gravar();
    EXPECT_THAT(recusa(t), testing::HasSubstr("belongs to another company"));
    EXPECT_EQ(Texto(std::string("SELECT COUNT(*) FROM ") + d.destino + " WHERE " + d.ligacao + " = 9601"), "0");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALARMES_EVENTOS") + "/" + Texto("SELECT COUNT(*) FROM ALARMES") + "/" +
                Linha(20004, "ALARME"),
            antes);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
