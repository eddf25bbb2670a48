#pragma once
// The operation alarms editor "Alarmes da Operação": one alarm of an operation's technology, its
// device events as a tree (the alarm, the device types, the events; an operator alarm has its
// level line) changed through a popup menu, each event's work done by its entry (TEventos) on
// the editor's alarm-event table. Nothing reaches the server before "Salvar", which checks the
// description, asks before finishing live alarms whose user type changed (closing the tracking
// screens when confirmed), stores everything in one cascade and tells the server to reload the
// alarm e-mails. With ModoSelecao the editor is an event picker.
//
// Key values: technology, operation-technology link, operation; the record code is the alarm's.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/comum/uEditorAlarmes.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TfrmAlarmeEdita;
class TfrmInformarObservacao;

// The entry behind one event node: the event's identity, a copy of what the editor shows of its
// alarm-event row, and every change the popup menu makes to that row. Entries share the editor's
// table and find their row there by event code.
class TEventos {
public:
  TEventos(TfrmAlarmeEdita& editor, ServidorDataBase_Intf::ListaAlarmesEventosAlterados& alterados,
           tabelas::Tabela& total, tabelas::Tabela& alarmesEventos, int codigo, QString descricao,
           QString identificador, QString concatenado);

  int CodigoEvento = 0;
  QString Descricao, Identificador, EventoConcatenado;
  QString DescricaoUsuario;
  int CodigoTipoUsuario = 0;
  int Nivel = 0;
  QString Observacao;
  QString Cor = "clRed";
  QByteArray Som;
  bool SomNoBD = true;
  QString SomCaminho;
  bool Alertar = false, Ringar = false, Relatorio = false, Status = false, Telemetria = false;
  bool TelaGeral = true, TelaSetores = true, TelaAlarmes = true, TelaPrevisao = true;
  bool TratamentoAutomatico = false;
  int TotalAlarmesEvento = 0;
  int TipoUsuarioAnterior = 0;
  bool TipoUsuarioAlterado = false;
  QStringList TelasAnteriores;

  bool Localizar();
  QString MontarTexto() const;
  QString DescricaoTipoUsuario() const;
  bool AlarmeOperador() const { return Nivel > 0; }
  QString NomeEvento() const;
  int ObterCodigoAlarmeEvento();
  bool LigarRelatorio();
  bool LigarStatus();
  bool LigarTelemetria();
  bool DesligarRelatorio();
  bool DesligarStatus();
  bool DesligarTelemetria();
  bool DesligarOperador();
  bool MonitorarOperador(int nivel);
  int EditarOperador();
  bool InformarInstrucoes();
  // The operator dialog of this entry, once made (owned by the editor).
  TfrmInformarObservacao* Dialogo() const { return dialogo_; }
  // The event's days in the operation's periods ("OperacoesAlarmes.PeriodosAlarme"), made at
  // its first rule dialog and kept until the editor closes; stored by the editor's save.
  std::unique_ptr<tabelas::Tabela> Periodos;
  // Its geographic entities ("OperacoesAlarmes.Entidades"), likewise.
  std::unique_ptr<tabelas::Tabela> Entidades;

private:
  // The row in edit state: edited when found, else a new one with the editor's defaults.
  void EditarOuInserir();
  bool Ligar(const char* campo, const char* valor);
  bool Desligar(const char* campo, const char* valor);
  void GravarOperador();

  TfrmAlarmeEdita& editor_;
  ServidorDataBase_Intf::ListaAlarmesEventosAlterados& alterados_;
  tabelas::Tabela& total_;
  tabelas::Tabela& tabela_;
  TfrmInformarObservacao* dialogo_ = nullptr;
};

class TfrmAlarmeEdita : public TfrmFormSkinEdit, public IEditorAlarmes {
  Q_OBJECT

public:
  // The plain constructor (the screen factory's): the opener sets the code, the key values and
  // the mode; the load runs when the editor is first shown.
  explicit TfrmAlarmeEdita(QWidget* dono);
  TfrmAlarmeEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmAlarmeEdita() override;

  int CodigoTecnologia = 0, CodigoOperacaoTecnologia = 0, CodigoOperacao = 0;
  // In tree order; the entries live as long as the editor, so the picker's opener reads the chosen
  // one after the modal loop.
  std::vector<TEventos*> Eventos;
  ServidorDataBase_Intf::ListaAlarmesEventosAlterados AlarmesAlterados, AlarmesAlteradosConfirmados;
  bool AlteracoesAlarmes = false;
  bool RegrasAlarmesAlteradas() const override { return AlteracoesAlarmes; }
  const ServidorDataBase_Intf::ListaAlarmesEventosAlterados& AlarmesConfirmados() const override {
    return AlarmesAlteradosConfirmados;
  }
  bool ExpandirTudo = false;
  bool ModoSelecao = false;
  // The opener's device-type list (mode 1): the identifiers of the device types whose alarm
  // events changed at the last save; none when the opener keeps none.
  ServidorDataBase_Intf::ListaTiposDispositivos* ListaTiposDispositivos = nullptr;

  QLineEdit* edtDescricao;
  QGroupBox* grbEventos;
  QTreeWidget* trvEventos;
  QPushButton* btnSelecionar;
  QMenu* pmnEventos;
  QMenu *mniAtivarParaTelemetria, *mniAtivarParaRelatorio, *mniAtivarParaOperador, *mniAtivarParaStatus;
  QAction *mniLigarTelemetria, *mniLigarRelatorio, *mniLigarStatus;
  QAction *miNaoMonitorar, *brMonitorar, *pmMonitorar, *miAlterarInstrucoes;
  QAction *mniAlterarParametrosGerais, *miAlarmeBaixo, *miAlarmeMedio, *miAlarmeAlto, *brInstrucoes, *mniCancelar;

  tabelas::Tabela& qryAlarmes() { return *qryAlarmes_; }
  tabelas::Tabela& qryAlarmesEventos() { return *qryAlarmesEventos_; }
  tabelas::Tabela& qryEventosRelacao() { return *qryEventosRelacao_; }
  tabelas::Tabela& qryTecnologias() { return *qryTecnologias_; }
  tabelas::Tabela& qryDispositivos() { return *qryDispositivos_; }
  tabelas::Tabela& qryEventos() { return *qryEventos_; }
  tabelas::Tabela& qryTiposUsuarios() { return *qryTiposUsuarios_; }
  tabelas::Tabela& qryTotalAlarmeEvento() { return *qryTotalAlarmeEvento_; }
  tabelas::Tabela& qryTiposDispositivos() { return *qryTiposDispositivos_; }
  tabelas::Tabela& qryAlarmes_Usuario() { return *qryAlarmes_Usuario_; }
  // The e-mail recipients of every event chosen in this session (CODIGOUSUARIO, CODIGOALARME,
  // CODIGOALARMEEVENTOS, CODIGOEVENTO, ALARME 'T' told, 'F' no longer); stored by the save.
  tabelas::Tabela& cdsAlarmes_Usuario() { return *cdsAlarmes_Usuario_; }
  // The operation's periods, sorted by CODIGO; its macros, terminal images and Macro 2 trees
  // (opened at the first rule dialog).
  tabelas::Tabela& qryPeriodosOperacao() { return *qryPeriodosOperacao_; }
  tabelas::Tabela& qryMacrosOperacao() { return *qryMacrosOperacao_; }
  tabelas::Tabela& qryImagensTROperacao() { return *qryImagensTROperacao_; }
  tabelas::Tabela& qryMacros2() { return *qryMacros2_; }
  // The operation's reference types and fences, each with its "all" entry (code 0) first.
  tabelas::Tabela& qryTiposReferenciasOperacao() { return *qryTiposReferenciasOperacao_; }
  tabelas::Tabela& qryCercasOperacao() { return *qryCercasOperacao_; }

  // FormShow's load (the full constructor queues it).
  void CarregarDados() override;
  void CarregarEventos();
  QTreeWidgetItem* NoSelecionado() const;
  QTreeWidgetItem* NoEvento(QTreeWidgetItem* no) const;
  static TEventos* Entrada(QTreeWidgetItem* no);
  bool AplicarNivel(QTreeWidgetItem* no, QAction* item);
  void trvEventosCustomDrawItem(QTreeWidgetItem* no);
  void pmnEventosPopup();
  // The menu commands on the selected event.
  void mniLigarTelemetriaClick();
  void mniLigarRelatorioClick();
  void mniLigarStatusClick();
  void miNaoMonitorarClick();
  void pmMonitorarClick();
  void trvEventosDblClick();
  void btnSelecionarClick();
  void actGravarExecute() override;
  bool AlterouMonitoramento(const tabelas::Alteracao& a) const;
  void edtDescricaoEnter();
  void edtDescricaoExit();
  // The rule exchange of the selected event (one with a row): the rule dialog loaded from the
  // row, and after its OK the row written back and the node's caption rebuilt.
  bool ConfigurarRegras();
  // The recipients into the server after the alarm's own save: each matched to its alarm event
  // by event code and stored with the codes the save gave; true when any row was written. A
  // failure is shown and the next row taken.
  bool GravarDestinatarios();
  // The per-event tables after the alarm's own save, each row naming its alarm event by the code
  // the save gave; a failure is shown and the next table taken.
  void GravarTabelasEventos();
  // A relation row that named an alarm event not stored yet (the concatenated event offered as
  // the finishing one) holds its temporary code: after the save it takes the code the save gave
  // that event (found by its event code) and is stored again. `provisorios`: temporary code ->
  // event code.
  void CorrigirCodigosProvisorios(const std::map<int, int>& provisorios);

  // What a new alarm-event row starts with, and what an empty field becomes before a post.
  void NovoAlarmeEvento(tabelas::Tabela& t);
  void AntesDeGravarAlarmeEvento(tabelas::Tabela& t);
  // The user that is logged in (its user type and level colours), as the entries read it.
  int CodigoTipoUsuarioLogado() const;
  QString CorNivel(int nivel) const;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  QTreeWidgetItem* NoPar(QTreeWidgetItem* no) const;
  // The switch of the selected event and, the same way, of its paired event.
  void Alternar(QMenu* pai, bool (TEventos::*ligar)(), bool (TEventos::*desligar)(), bool telemetria);
  void FecharTelasRastreamento();
  void RegistrarTiposDispositivos();

  void PrepararDestinatarios(class TfrmAlarmeConfig& d, TEventos& e);
  void RecolherDestinatarios(class TfrmAlarmeConfig& d);
  // The event's period table, made and filled with the operation's missing periods at first use.
  tabelas::Tabela& PeriodosDoEvento(TEventos& e, int codigoAlarmeEvento);
  tabelas::Tabela& EntidadesDoEvento(TEventos& e, int codigoAlarmeEvento);
  std::unique_ptr<tabelas::Tabela> qryAlarmes_Usuario_, cdsAlarmes_Usuario_;
  std::unique_ptr<tabelas::Tabela> qryPeriodosOperacao_, qryMacrosOperacao_, qryImagensTROperacao_, qryMacros2_,
      qryTiposReferenciasOperacao_, qryCercasOperacao_;
  std::unique_ptr<tabelas::Tabela> qryAlarmes_, qryAlarmesEventos_, qryEventosRelacao_, qryTecnologias_,
      qryDispositivos_, qryEventos_, qryTiposUsuarios_, qryTotalAlarmeEvento_, qryTiposDispositivos_;
  std::vector<std::unique_ptr<TEventos>> entradas_;
  bool carregado_ = false;
};

// Makes the editor known to the screen factory ("TfrmAlarmeEdita", by the full constructor).
void RegistrarAlarmesEdita();

}  // namespace cliente
