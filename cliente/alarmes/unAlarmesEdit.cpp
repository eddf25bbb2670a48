/*
 * Edits an alarm of an operation: its description, and for each event of the operation's device
 * types whether it feeds the operator, report, status or telemetry. Each event node of the tree
 * points to a TEventos entry, which mirrors the event's row in the shared events table and writes
 * it as soon as a menu item is used. Those writes stay pending in the tables until the save, where
 * the alarm goes first and the recipients, periods and entities follow with the codes it produced.
 * All entries share one table and its cursor, so a row has to be located again before it is read
 * or edited.
 */
#include "cliente/alarmes/unAlarmesEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cliente/alarmes/regras/uEntidadesComum.h"
#include "cliente/alarmes/regras/unAlarmeConfig.h"
#include "cliente/comum/unInformarObservacao.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/texto.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::Valor;

namespace {

// The item role under which an event node keeps a plain pointer to its TEventos. The nodes own
// nothing: entradas_ does, and must outlive them.
constexpr int kPapelEntrada = Qt::UserRole;

// A field the table lacks and a null value both come back as empty text, so a caller cannot tell
// them apart from a stored empty text.
QString Texto(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// The numeric twin of Texto: a missing field and a null both give 0. Temporary keys are negative,
// so 0 is never mistaken for one of them.
int Inteiro(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

const char* TF(bool v) { return v ? "T" : "F"; }

// This can be null, so callers test the result before they use it.
TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

// A value of a pending change as text (an absent value as empty text).
QString TextoAlteracao(const tabelas::Alteracao& a, const char* campo, bool novo) {
  for (const auto& c : a.Campos)
    if (plataforma::IgualAsciiSemCaixa(c.Campo, campo)) {
      const Valor& v = novo ? c.Novo : c.Antigo;
      return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
    }
  // A field the change does not list reads the same as one whose value is null.
  return {};
}

// The rows of a table as they are now (Cancel of the rule dialog puts them back).
using Retrato = std::vector<std::vector<Valor>>;

Retrato Retratar(tabelas::Tabela& t) {
  Retrato r;
  // The filter is lifted so that hidden rows enter the picture too; otherwise Restaurar would take
  // them for rows added later and delete them. The cursor is left at the end of the table.
  const bool filtrado = t.Filtrado();
  t.DefinirFiltrado(false);
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    std::vector<Valor> linha;
    for (size_t i = 0; i < t.Campos().size(); ++i) linha.push_back(t.ValorCampo(static_cast<int>(i)));
    r.push_back(std::move(linha));
  }
  t.DefinirFiltrado(filtrado);
  return r;
}

// Two nulls are equal, a null differs from an empty text, and other values are compared by their
// text.
bool Iguais(const Valor& a, const Valor& b) {
  return a.Nulo() == b.Nulo() && (a.Nulo() || a.ComoTexto() == b.ComoTexto());
}

// The table back to the picture, row by row by CODIGO: what was changed since takes the values
// it held, a row added since goes. Changes confirmed before the picture stay pending.
void Restaurar(tabelas::Tabela& t, const Retrato& r) {
  const int chave = t.IndiceCampo("CODIGO");
  const bool filtrado = t.Filtrado();
  t.DefinirFiltrado(false);
  t.Primeiro();
  while (!t.Eof()) {
    const std::vector<Valor>* antes = nullptr;
    for (const auto& linha : r)
      if (Iguais(linha[chave], t.ValorCampo(chave))) antes = &linha;
    if (!antes) {
      // There is no step forward after the deletion: the following row takes the deleted one's
      // place under the cursor, and a Proximo here would skip it.
      t.Excluir();
      continue;
    }
    bool difere = false;
    for (size_t i = 0; i < antes->size() && !difere; ++i)
      difere = !Iguais((*antes)[i], t.ValorCampo(static_cast<int>(i)));
    // Rows that still match the picture are not edited, so a cancelled dialog leaves no needless
    // changes to send. The key is left out of the copy because it is what ties the row to its
    // picture.
    if (difere) {
      t.Editar();
      for (size_t i = 0; i < antes->size(); ++i)
        if (static_cast<int>(i) != chave) t.DefinirValor(t.Campos()[i].Nome, (*antes)[i]);
      t.Gravar();
    }
    t.Proximo();
  }
  t.DefinirFiltrado(filtrado);
}

}  // namespace

// ---------------------------------------------------------------- TEventos

TEventos::TEventos(TfrmAlarmeEdita& editor, sdb::ListaAlarmesEventosAlterados& alterados, tabelas::Tabela& total,
                   tabelas::Tabela& alarmesEventos, int codigo, QString descricao, QString identificador,
                   QString concatenado)
    : CodigoEvento(codigo),
      Descricao(std::move(descricao)),
      Identificador(std::move(identificador)),
      EventoConcatenado(std::move(concatenado)),
      editor_(editor),
      alterados_(alterados),
      total_(total),
      tabela_(alarmesEventos) {
  // The first entry built opens the shared table; the others find it active.
  if (!tabela_.Ativa()) tabela_.Abrir();
  // An event without a row is a normal case: it has never been switched on. The entry then keeps
  // its declared defaults, and the row is created by the first Ligar or MonitorarOperador.
  if (!Localizar()) return;
  DescricaoUsuario = Texto(tabela_, "DESCRICAO_USUARIO");
  CodigoTipoUsuario = Inteiro(tabela_, "CODIGOTIPOUSUARIO");
  Nivel = Inteiro(tabela_, "ALARME");
  Observacao = Texto(tabela_, "OBSERVACAO");
  Cor = Texto(tabela_, "COR");
  if (Cor.isEmpty()) Cor = "clRed";
  const Valor& som = tabela_.ValorCampo("SOM");
  Som = som.Nulo() ? QByteArray() : QByteArray::fromStdString(som.ComoTexto());
  SomNoBD = Texto(tabela_, "SOM_NO_BD") == "T";
  SomCaminho = Texto(tabela_, "SOM_CAMINHO");
  Alertar = Texto(tabela_, "ALERTAR") == "T";
  Ringar = Texto(tabela_, "RINGAR") == "T";
  // The report switch is stored as "H" for on and "D" for off, unlike the other switches, which
  // use "T" and "F".
  Relatorio = Texto(tabela_, "ALARME_RELATORIO") == "H";
  Status = Texto(tabela_, "ATIVAR_STATUS") == "T";
  Telemetria = Texto(tabela_, "ATIVAR_TELEMETRIA") == "T";
  TelaGeral = Texto(tabela_, "NOTIFICAR_RAST_GERAL") == "T";
  TelaSetores = Texto(tabela_, "NOTIFICAR_RAST_SETORES") == "T";
  TelaAlarmes = Texto(tabela_, "NOTIFICAR_RAST_ALARMES") == "T";
  TelaPrevisao = Texto(tabela_, "NOTIFICAR_RAST_PREVISAO") == "T";
  TratamentoAutomatico = Texto(tabela_, "TRATAMENTO_AUTOMATICO") == "T";
  // The totals query is shared by all entries too, so it is closed before the parameter changes
  // and again after the read. The total decides in EditarOperador whether a change of user type
  // has to be recorded.
  total_.Fechar();
  total_.DefinirParametro("CODIGOALARMEEVENTO", Inteiro(tabela_, "CODIGO"));
  total_.Abrir();
  TotalAlarmesEvento = total_.Vazia() ? 0 : Inteiro(total_, "TOTAL");
  total_.Fechar();
}

// Puts the shared table on this event's row and says whether there is one. It also switches the
// table's filter off and leaves it off, so a method that needs the filter afterwards has to save
// and restore it itself. Call it before touching tabela_, as another entry may have moved the
// cursor.
bool TEventos::Localizar() {
  if (!tabela_.Ativa()) return false;
  tabela_.DefinirFiltrado(false);
  return tabela_.Localizar("CODIGOEVENTO", {Valor(CodigoEvento)});
}

QString TEventos::DescricaoTipoUsuario() const {
  if (CodigoTipoUsuario <= 0) return {};
  auto& tipos = editor_.qryTiposUsuarios();
  if (!tipos.Ativa()) return {};
  // The user types are read by record number, counted from 1, without stepping the cursor of a
  // table that the instructions dialog also receives.
  const int n = tipos.QuantidadeRegistros();
  const int codigo = tipos.IndiceCampo("CODIGO"), descricao = tipos.IndiceCampo("DESCRICAO");
  for (int i = 1; i <= n; ++i)
    if (!tipos.ValorNaLinha(i, codigo).Nulo() && tipos.ValorNaLinha(i, codigo).ComoInteiro() == CodigoTipoUsuario) {
      const Valor& d = tipos.ValorNaLinha(i, descricao);
      return d.Nulo() ? QString() : QString::fromStdString(d.ComoTexto());
    }
  return {};
}

// Builds the node's text. With description "Porta", report and status on and user description
// "Baú", the letters are "RS" and the result is "Porta [RS]  (Baú)"; the two blanks come from the
// pattern and from the last part. With no switch on, the user description is left out.
QString TEventos::MontarTexto() const {
  QString texto = Descricao;
  if (CodigoTipoUsuario >= 1 && AlarmeOperador()) texto += " » " + DescricaoTipoUsuario();
  QString letras;
  if (Telemetria) letras += "T";
  if (Relatorio) letras += "R";
  if (AlarmeOperador()) letras += "O";
  if (Status) letras += "S";
  if (letras.isEmpty()) return texto;
  const QString propria = DescricaoUsuario.isEmpty() ? QString() : QString(" (%1)").arg(DescricaoUsuario);
  // The call with three arguments replaces all markers in one pass, so a "%2" typed in a
  // description is not taken for a marker.
  return QString("%1 [%2] %3").arg(texto, letras, propria);
}

// A user description made of blanks counts as none, though one with text is returned untrimmed.
QString TEventos::NomeEvento() const { return DescricaoUsuario.trimmed().isEmpty() ? Descricao : DescricaoUsuario; }

// The result -1 means that the event has no row. NovoAlarmeEvento keeps new rows from taking that
// code.
int TEventos::ObterCodigoAlarmeEvento() { return Localizar() ? Inteiro(tabela_, "CODIGO") : -1; }

// Leaves the table in edit or insert state, so the caller must post it with Gravar. A row already
// in edit is not opened a second time. The insert runs NovoAlarmeEvento, which supplies the
// defaults.
void TEventos::EditarOuInserir() {
  if (Localizar()) {
    if (!EmEdicao(tabela_)) tabela_.Editar();
    return;
  }
  tabela_.Acrescentar();
}

bool TEventos::Ligar(const char* campo, const char* valor) {
  EditarOuInserir();
  // Only a row just inserted lacks the event code. Without it Localizar would not find the row
  // again and the next switch would insert another.
  if (tabela_.ValorCampo("CODIGOEVENTO").Nulo()) tabela_.DefinirValor("CODIGOEVENTO", Valor(CodigoEvento));
  tabela_.DefinirValor(campo, Valor(valor));
  editor_.AntesDeGravarAlarmeEvento(tabela_);
  tabela_.Gravar();
  return true;
}

// Unlike Ligar it never inserts: an event without a row has nothing to switch off, and the result
// is false.
bool TEventos::Desligar(const char* campo, const char* valor) {
  if (!Localizar()) return false;
  tabela_.Editar();
  tabela_.DefinirValor(campo, Valor(valor));
  editor_.AntesDeGravarAlarmeEvento(tabela_);
  tabela_.Gravar();
  return true;
}

bool TEventos::LigarRelatorio() {
  Relatorio = true;
  return Ligar("ALARME_RELATORIO", "H");
}
bool TEventos::LigarStatus() {
  Status = true;
  return Ligar("ATIVAR_STATUS", "T");
}
bool TEventos::LigarTelemetria() {
  Telemetria = true;
  return Ligar("ATIVAR_TELEMETRIA", "T");
}
bool TEventos::DesligarRelatorio() {
  // The row is looked for before the member changes, so an entry without a row keeps its flag in
  // step with the table. Desligar repeats the search and then edits.
  if (!Localizar()) return false;
  Relatorio = false;
  return Desligar("ALARME_RELATORIO", "D");
}
bool TEventos::DesligarStatus() {
  if (!Localizar()) return false;
  Status = false;
  return Desligar("ATIVAR_STATUS", "F");
}
bool TEventos::DesligarTelemetria() {
  if (!Localizar()) return false;
  Telemetria = false;
  return Desligar("ATIVAR_TELEMETRIA", "F");
}

// Ends the operator alarm: level 0 and the four tracking screens back to on, the state a later
// activation starts from. Report, status and telemetry stay as they are. False means there was no
// row, and the callers then leave the tree's level line alone.
bool TEventos::DesligarOperador() {
  if (!Localizar()) return false;
  Nivel = 0;
  TelaGeral = TelaSetores = TelaAlarmes = TelaPrevisao = true;
  TratamentoAutomatico = false;
  tabela_.Editar();
  tabela_.DefinirValor("ALARME", Valor(0));
  for (const char* c :
       {"NOTIFICAR_RAST_GERAL", "NOTIFICAR_RAST_SETORES", "NOTIFICAR_RAST_ALARMES", "NOTIFICAR_RAST_PREVISAO"})
    tabela_.DefinirValor(c, Valor("T"));
  editor_.AntesDeGravarAlarmeEvento(tabela_);
  tabela_.Gravar();
  return true;
}

// Copies the operator settings from the entry to the row and posts it. The table must already be
// in edit or insert state on this event's row, which both callers see to first.
void TEventos::GravarOperador() {
  tabela_.DefinirValor("ALARME", Valor(Nivel));
  tabela_.DefinirValor("CODIGOTIPOUSUARIO", Valor(CodigoTipoUsuario));
  tabela_.DefinirValor("OBSERVACAO", Valor(Observacao.toStdString()));
  tabela_.DefinirValor("COR", Valor(Cor.toStdString()));
  tabela_.DefinirValor("SOM_NO_BD", Valor(TF(SomNoBD)));
  // A sound of one byte or less is none: the stored text "0" stands for it.
  tabela_.DefinirValor("SOM", Valor(Som.size() > 1 ? Som.toStdString() : std::string("0")));
  if (!SomCaminho.isEmpty()) tabela_.DefinirValor("SOM_CAMINHO", Valor(SomCaminho.toStdString()));
  tabela_.DefinirValor("ALERTAR", Valor(TF(Alertar)));
  tabela_.DefinirValor("RINGAR", Valor(TF(Ringar)));
  tabela_.DefinirValor("NOTIFICAR_RAST_GERAL", Valor(TF(TelaGeral)));
  tabela_.DefinirValor("NOTIFICAR_RAST_SETORES", Valor(TF(TelaSetores)));
  tabela_.DefinirValor("NOTIFICAR_RAST_ALARMES", Valor(TF(TelaAlarmes)));
  tabela_.DefinirValor("NOTIFICAR_RAST_PREVISAO", Valor(TF(TelaPrevisao)));
  tabela_.DefinirValor("TRATAMENTO_AUTOMATICO", Valor(TF(TratamentoAutomatico)));
  editor_.AntesDeGravarAlarmeEvento(tabela_);
  tabela_.Gravar();
}

bool TEventos::MonitorarOperador(int nivel) {
  // An unchanged level succeeds without opening the dialog. AplicarNivel relies on this: when it
  // passes the entry's own level, as the loading of the tree does, the level line is drawn and the
  // user is asked nothing.
  if (nivel == Nivel) return true;
  if (!InformarInstrucoes()) return false;
  if (CodigoEvento == 0) return true;
  EditarOuInserir();
  // The dialog has already set Nivel from the user's choice. The value -1 keeps that choice, while
  // another level overrides it: with 20 passed and 10 chosen, 20 is stored.
  if (nivel != -1) Nivel = nivel;
  tabela_.DefinirValor("CODIGOEVENTO", Valor(CodigoEvento));
  GravarOperador();
  return true;
}

int TEventos::EditarOperador() {
  if (!Localizar()) return 0;
  if (InformarInstrucoes()) {
    // The row is located again because the shared cursor may have moved while the dialog was open.
    Localizar();
    tabela_.Editar();
    GravarOperador();
  }
  // InformarInstrucoes clears this flag before it shows the dialog, so a cancelled dialog records
  // nothing. With alarms outstanding, the old user type and the screens ticked before the edit are
  // noted, and actGravarExecute asks about them before the save.
  if (TipoUsuarioAlterado && TotalAlarmesEvento > 0) {
    auto item = std::make_unique<sdb::TAlarmesEventosAlterados>();
    item->CodigoAlarmeEvento = ObterCodigoAlarmeEvento();
    item->OldCodigoTipoUsuario = TipoUsuarioAnterior;
    item->NotificarGeral = TelasAnteriores.contains("chkGeral");
    item->NotificarSetores = TelasAnteriores.contains("chkSetores");
    item->NotificarAlarmes = TelasAnteriores.contains("chkAlarmes");
    item->NotificarPrevisao = TelasAnteriores.contains("chkPrevisao");
    item->TotalAlarmes = TotalAlarmesEvento;
    alterados_.Add(std::move(item));
  }
  return Nivel;
}

bool TEventos::InformarInstrucoes() {
  TipoUsuarioAlterado = false;
  // The dialog is created once, with the editor as its parent, and used again afterwards. Each
  // value it shows is therefore set anew below; one left out would still show the previous use.
  if (!dialogo_) dialogo_ = new TfrmInformarObservacao(&editor_);
  TfrmInformarObservacao& d = *dialogo_;
  d.SetTitulo("Informe instruções para o operador quando ocorrer este alarme");
  d.DefinirTiposUsuarios(editor_.qryTiposUsuarios());
  d.DefinirCodigoTipoUsuario(CodigoTipoUsuario);
  d.ckBaloes->setChecked(Alertar);
  d.ckBeep->setChecked(Ringar);
  d.chkGeral->setChecked(TelaGeral);
  d.chkSetores->setChecked(TelaSetores);
  d.chkAlarmes->setChecked(TelaAlarmes);
  d.chkPrevisao->setChecked(TelaPrevisao);
  d.chkTratamentoAutomatico->setChecked(TratamentoAutomatico);
  // Keeps the object names of the screens ticked before the user changes them. EditarOperador
  // looks for these same names, so renaming a check box in the dialog would break the record of
  // the old screens.
  TelasAnteriores.clear();
  for (QCheckBox* c : {d.chkGeral, d.chkSetores, d.chkAlarmes, d.chkPrevisao})
    if (c->isChecked()) TelasAnteriores << c->objectName();
  d.AlarmesPendentes = TotalAlarmesEvento;
  d.CorNivelBaixo = editor_.CorNivel(10);
  d.CorNivelMedio = editor_.CorNivel(20);
  d.CorNivelAlto = editor_.CorNivel(30);
  d.SetNivel(Nivel);
  d.CorHistorico = Cor.isEmpty() ? QColor(Qt::red) : CorDeTexto(Cor);
  d.btnExcluirSom->setVisible(false);
  d.lblSomPadrao->setText("Som Padrão");
  d.ArquivoSom = SomCaminho;
  d.chkSomDB->setChecked(SomNoBD);
  d.chkSomLocal->setChecked(!SomNoBD);
  d.Som.clear();
  // The stored text "0" loads as a single byte and means no sound of its own, hence the test for
  // more than one byte.
  if (Som.size() > 1) {
    d.Som = Som;
    d.btnExcluirSom->setVisible(true);
    d.lblSomPadrao->setText("Personalizado");
  }
  d.ckBeepClick();
  // With level 0 the event was not monitored, so there is no previous user type: the choice starts
  // empty, and picking a type for the first time does not count as a change.
  if (Nivel != 0) {
    d.DefinirCodigoTipoUsuario(CodigoTipoUsuario);
    TipoUsuarioAnterior = d.CodigoTipoUsuario();
  } else {
    d.DefinirCodigoTipoUsuario(0);
    TipoUsuarioAnterior = 0;
  }
  d.mmObservacao->setPlainText(Observacao);
  d.CorNivel = CorDeTexto(editor_.CorNivel(Nivel));
  d.FormShow();
  // Up to here only the notes about the previous state were written, so a cancel leaves the
  // entry's settings untouched.
  if (d.exec() != QDialog::Accepted) return false;
  Observacao = d.mmObservacao->toPlainText();
  CodigoTipoUsuario = d.CodigoTipoUsuario();
  Cor = TextoDeCor(d.CorHistorico);
  // The sound is taken back only while the beep is ticked. Without it the entry loses its own
  // sound, and GravarOperador stores "0"; the path and the place of the sound keep their former
  // values.
  Som.clear();
  if (d.ckBeep->isChecked()) {
    SomNoBD = d.chkSomDB->isChecked();
    if (!d.Som.isEmpty()) Som = d.Som;
    SomCaminho = d.ArquivoSom;
  }
  Alertar = d.ckBaloes->isChecked();
  Ringar = d.ckBeep->isChecked();
  Nivel = d.GetNivel();
  TelaGeral = d.chkGeral->isChecked();
  TelaSetores = d.chkSetores->isChecked();
  TelaAlarmes = d.chkAlarmes->isChecked();
  TelaPrevisao = d.chkPrevisao->isChecked();
  TratamentoAutomatico = d.chkTratamentoAutomatico->isChecked();
  // Going from type 3 to type 5 is a change; going from 0 to 5 is a first choice and is not.
  TipoUsuarioAlterado = TipoUsuarioAnterior != 0 && TipoUsuarioAnterior != CodigoTipoUsuario;
  return true;
}

// ---------------------------------------------------------------- TfrmAlarmeEdita

TfrmAlarmeEdita::TfrmAlarmeEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmAlarmeEdita") { Montar(); }

TfrmAlarmeEdita::TfrmAlarmeEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmAlarmeEdita", codigo, std::move(valores), modo) {
  Montar();
}

TfrmAlarmeEdita::~TfrmAlarmeEdita() = default;

// Creates the tables, the widgets and the menu for both constructors. Nothing is read from the
// server here: the tables are opened by CarregarDados, when their parameters are known.
void TfrmAlarmeEdita::Montar() {
  setWindowTitle("Alarmes da Operação");
  resize(520, 560);
  auto fonte = FonteCadastros();
  qryAlarmes_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Edita", fonte);
  qryAlarmesEventos_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.AlarmesEventos3", fonte);
  qryEventosRelacao_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.AlarmesEventos.Relacao", fonte);
  qryTecnologias_ = std::make_unique<tabelas::Tabela>("OperacoesAlames.EmpresasTecnologias", fonte);
  qryDispositivos_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.EmpresasTiposDispositivos", fonte);
  qryEventos_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.EmpresasEventos", fonte);
  qryTiposUsuarios_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.TiposUsuariosEmpresa", fonte);
  qryTotalAlarmeEvento_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.TotalAlarmeEvento", fonte);
  qryTiposDispositivos_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.TiposDispositivos", fonte);
  qryAlarmes_Usuario_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Alarmes_Usuario.Edita", fonte);
  // A new row needs a key before the server gives one, so it takes a temporary one.
  qryAlarmes_Usuario_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };
  // This table has no statement and no source: it holds the recipients chosen in this session, and
  // CarregarDados gives it its fields.
  cdsAlarmes_Usuario_ = std::make_unique<tabelas::Tabela>();
  qryPeriodosOperacao_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Periodos", fonte);
  qryMacrosOperacao_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Macros", fonte);
  qryImagensTROperacao_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.ImagensTR", fonte);
  qryMacros2_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Macros2", fonte);
  qryTiposReferenciasOperacao_ = std::make_unique<tabelas::Tabela>("Operacoes.TiposReferenciasSelecionadas", fonte);
  qryCercasOperacao_ = std::make_unique<tabelas::Tabela>("Operacoes.CercasEletronicas.Selecionadas", fonte);
  // The events table follows the alarm's row through this link, so the alarm row has to exist
  // before an event is added.
  qryAlarmesEventos_->DefinirMestre(*qryAlarmes_, "CODIGO", "CODIGOALARME");
  // Each event's related rows; the server reads those of the whole alarm at once (one statement
  // per alarm, not one per event).
  qryEventosRelacao_->DefinirMestre(*qryAlarmesEventos_, "CODIGO", "CODIGOALARMEEVENTO");
  qryAlarmes_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("MODELO", Valor("T"));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOOPERACOES", Valor(0));
    if (auto* dm = Modulo()) t.DefinirValor("CODIGOEMPRESA", Valor(dm->CodigoEmpresa()));
  };
  qryAlarmesEventos_->AoNovoRegistro = [this](tabelas::Tabela& t) { NovoAlarmeEvento(t); };
  qryEventosRelacao_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };
  // The base form works on this table, which is why the description field can be bound to it
  // further down.
  DefinirTabela(qryAlarmes_.get());

  auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel("Descrição", this));
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  // Typed in upper case: the text reaches the field already upper-cased.
  Maiusculas(edtDescricao);
  Ligar(edtDescricao, "DESCRICAO");
  edtDescricao->installEventFilter(this);
  topo->addWidget(edtDescricao, 1);
  layout->insertLayout(0, topo);
  grbEventos = new QGroupBox("Eventos Liberados para Alarme", this);
  grbEventos->setObjectName("grbEventos");
  auto* ge = new QVBoxLayout(grbEventos);
  trvEventos = new QTreeWidget(grbEventos);
  trvEventos->setObjectName("trvEventos");
  trvEventos->setHeaderHidden(true);
  trvEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trvEventos->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse presses reach a tree's viewport, not the tree itself, so the filter goes there.
  trvEventos->viewport()->installEventFilter(this);
  ge->addWidget(trvEventos);
  layout->insertWidget(1, grbEventos, 1);
  btnSelecionar = new QPushButton("&Selecionar", pnlBotao);
  btnSelecionar->setObjectName("btnSelecionar");
  btnSelecionar->setVisible(false);
  qobject_cast<QHBoxLayout*>(pnlBotao->layout())->insertWidget(1, btnSelecionar);
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });

  pmnEventos = new QMenu(this);
  pmnEventos->setObjectName("pmnEventos");
  // Each submenu's own action is checkable, and its mark is the on or off state that Alternar
  // reads. pmnEventosPopup sets it from the entry before the menu opens.
  auto submenu = [this](const char* nome, const QString& titulo) {
    auto* m = pmnEventos->addMenu(titulo);
    m->setObjectName(nome);
    m->menuAction()->setCheckable(true);
    return m;
  };
  mniAtivarParaTelemetria = submenu("mniAtivarParaTelemetria", "Ativar P/ Telemetria");
  mniLigarTelemetria = mniAtivarParaTelemetria->addAction("Ligar", this, [this] { mniLigarTelemetriaClick(); });
  mniAtivarParaRelatorio = submenu("mniAtivarParaRelatorio", "Ativar P/ Relatório");
  mniLigarRelatorio = mniAtivarParaRelatorio->addAction("Ligar", this, [this] { mniLigarRelatorioClick(); });
  mniAtivarParaOperador = submenu("mniAtivarParaOperador", "Ativar P/ Operador");
  miNaoMonitorar = mniAtivarParaOperador->addAction("Não Monitorar", this, [this] { miNaoMonitorarClick(); });
  brMonitorar = mniAtivarParaOperador->addSeparator();
  pmMonitorar = mniAtivarParaOperador->addAction("Monitorar", this, [this] { pmMonitorarClick(); });
  pmMonitorar->setData(10);
  miAlterarInstrucoes = mniAtivarParaOperador->addAction("Editar", this, [this] { pmMonitorarClick(); });
  mniAtivarParaStatus = submenu("mniAtivarParaStatus", "Ativar P/ Status");
  mniLigarStatus = mniAtivarParaStatus->addAction("Ligar", this, [this] { mniLigarStatusClick(); });
  pmnEventos->addSeparator();
  mniAlterarParametrosGerais =
      pmnEventos->addAction("Configurar Regras de Negócio", this, [this] { ConfigurarRegras(); });
  // The level items only carry the level captions; they are never shown.
  miAlarmeBaixo = pmnEventos->addAction("Alarme Baixo");
  // The data of the three items is the level code, 10, 20 or 30, compared with an entry's Nivel to
  // find the caption of its level line.
  miAlarmeBaixo->setData(10);
  miAlarmeMedio = pmnEventos->addAction("Alarme Médio");
  miAlarmeMedio->setData(20);
  miAlarmeAlto = pmnEventos->addAction("Alarme Alto");
  miAlarmeAlto->setData(30);
  for (QAction* a : {miAlarmeBaixo, miAlarmeMedio, miAlarmeAlto}) a->setVisible(false);
  brInstrucoes = pmnEventos->addSeparator();
  mniCancelar = pmnEventos->addAction("&Cancelar", this, [this] { actCancelarExecute(); });
  miNaoMonitorar->setVisible(false);
  brMonitorar->setVisible(false);
  miAlterarInstrucoes->setVisible(false);
  brInstrucoes->setVisible(false);

  // The items are brought up to date for the selected event before the menu is shown. The right
  // press has already selected the node in eventFilter.
  connect(trvEventos, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    pmnEventosPopup();
    pmnEventos->popup(trvEventos->viewport()->mapToGlobal(p));
  });
  connect(trvEventos, &QTreeWidget::itemDoubleClicked, this, [this] { trvEventosDblClick(); });
}

void TfrmAlarmeEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

void TfrmAlarmeEdita::CarregarDados() {
  // The flag is set before the work starts, so that a second call, from showEvent or from a caller
  // that loads the editor without showing it, returns at once.
  if (carregado_) return;
  carregado_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor gives the cursor back on each way out of the method, an exception included.
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  // The list is read by position; a missing entry converts to 0.
  CodigoTecnologia = Valores.value(0).toInt();
  CodigoOperacaoTecnologia = Valores.value(1).toInt();
  CodigoOperacao = Valores.value(2).toInt();
  qryTecnologias_->DefinirParametro("CODIGOTECNOLOGIA", CodigoTecnologia);
  qryTecnologias_->DefinirParametro("CODIGOOPERACOES", CodigoOperacaoTecnologia);
  qryEventos_->DefinirParametro("CODIGOOPERACOES", CodigoOperacaoTecnologia);
  qryTecnologias_->Abrir();
  qryTiposUsuarios_->LimparCondicoes();
  qryTiposUsuarios_->Abrir();
  qryDispositivos_->DefinirParametro("CODIGOTECNOLOGIA", CodigoTecnologia);
  qryDispositivos_->Abrir();
  qryDispositivos_->OrdenarPor({{"CODIGOTECNOLOGIA"}, {"POSICAO"}});
  qryPeriodosOperacao_->DefinirParametro("CODIGOOPERACAO", CodigoOperacaoTecnologia);
  qryPeriodosOperacao_->Abrir();
  qryPeriodosOperacao_->OrdenarPor("CODIGO");
  qryAlarmes_->Fechar();
  qryAlarmes_->DefinirParametro("CODIGOOPERACOES", CodigoOperacaoTecnologia);
  qryAlarmes_->LimparCondicoes();
  qryAlarmes_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(Codigo));
  // The relation query reads by alarm, so it needs the alarm's code before the table is opened.
  qryEventosRelacao_->DefinirParametro("CODIGOALARME", Codigo);
  qryAlarmes_->Abrir();
  {
    std::vector<tabelas::DefCampo> campos;
    for (const char* nome : {"CODIGO", "CODIGOUSUARIO", "CODIGOOPERACAO", "CODIGOALARME", "CODIGOALARMEEVENTOS",
                             "CODIGOEVENTO", "ALARME"}) {
      tabelas::DefCampo c;
      c.Nome = nome;
      // In this local table ALARME is a text, "T" or "F", while the stored table keeps a number
      // there. GravarDestinatarios converts one to the other.
      c.Tipo = std::string_view(nome) == "ALARME" ? tabelas::TipoCampo::Texto : tabelas::TipoCampo::Inteiro;
      campos.push_back(c);
    }
    cdsAlarmes_Usuario_->CriarLocal(campos);
  }
  // The mode is applied before the tree is built, since CarregarEventos checks Modo before adding
  // the alarm's row.
  SetModo(Modo);
  CarregarEventos();
  ExibirCampos();
  // In mode 2 nothing can be saved, but the tree is enabled again so that it can still be browsed.
  if (Modo == 2) {
    btnSalvar->setEnabled(false);
    actGravar->setEnabled(false);
    grbEventos->setEnabled(true);
    trvEventos->setEnabled(true);
  }
  if (ExpandirTudo) {
    trvEventos->expandAll();
    if (trvEventos->topLevelItemCount() > 0) trvEventos->setCurrentItem(trvEventos->topLevelItem(0));
    trvEventos->setFocus();
  }
  // The editor also serves to pick an event: "Selecionar" then takes the place of the save button,
  // and its handler closes the dialog as accepted.
  if (ModoSelecao) {
    btnSalvar->setVisible(false);
    btnSelecionar->setVisible(true);
    btnSelecionar->setEnabled(true);
  }
}

void TfrmAlarmeEdita::NovoAlarmeEvento(tabelas::Tabela& t) {
  // -1 is the code of an event without a row (ObterCodigoAlarmeEvento): a new row never takes it,
  // so that a relation naming an event not stored yet is told from one naming none.
  int64_t chave = t.ProximaChaveTemporaria();
  if (chave == -1) chave = t.ProximaChaveTemporaria();
  t.DefinirValor("CODIGO", Valor(static_cast<long long>(chave)));
  t.DefinirValor("ALARME", Valor(0));
  for (const char* c :
       {"RINGAR", "ALERTAR", "ATIVAR_TELEMETRIA", "ATIVAR_STATUS", "ENTIDADE_DENTRO", "ENTIDADE_FORA",
        "ENTIDADE_ENTRANDO", "ENTIDADE_SAINDO", "PERIODO_DENTRO", "PERIODO_FORA", "TRATAMENTO_AUTOMATICO"})
    t.DefinirValor(c, Valor("F"));
  // The rule switches the database keeps as numbers take 0 for "F" and 1 for "T" (the processing
  // server reads any non-zero number as on).
  for (const char* c : {"DISTANCIA_CALCULADA", "DISTANCIA_FIXA", "TEMPOTRANSCORRIDO_SLA", "TEMPOTRANSCORRIDO_FIXO",
                        "TEMPOLIMITE_SLA", "TEMPOLIMITE_FIXO", "TOLERANCIA_QUANTIDADE"})
    t.DefinirValor(c, Valor(0));
  t.DefinirValor("TEMPOTRANSCORRIDO_MAIOR", Valor(1));
  t.DefinirValor("ALARME_RELATORIO", Valor("D"));
  for (const char* c : {"NOTIFICAR_RAST_GERAL", "NOTIFICAR_RAST_SETORES", "NOTIFICAR_RAST_ALARMES", "DISTANCIA_MAIOR",
                        "VALIDAR_TODAS", "PERSISTENTE"})
    t.DefinirValor(c, Valor("T"));
  for (const char* c :
       {"PERCENTUAL_PERMITIDO", "PESO", "DISTANCIA_VALOR", "TEMPOTRANSCORRIDO_VALOR", "TEMPOLIMITE_VALOR"})
    t.DefinirValor(c, Valor(0));
  for (const char* c :
       {"ENTIDADE_CATEGORIA", "ENTIDADE_SUBCATEGORIA", "ENTIDADE_TIPO", "ENTIDADE_SUBTIPO", "CODIGOSTATUS"})
    t.DefinirValor(c, Valor(-1));
  t.DefinirValor("ORIGEM_EVENTO", Valor("PER"));
  // Handled on the server when the selected event sits under the "Servidor" device type.
  QString tipo;
  // The device type is the text of the selected event's parent node. When Alternar also inserts a
  // row for the paired event, the selection still gives the right type, because NoPar looks under
  // the same parent. With no event selected the text is empty and the row gets "V".
  if (QTreeWidgetItem* no = NoEvento(NoSelecionado()); no && no->parent()) tipo = no->parent()->text(0);
  t.DefinirValor("INSTANCIAEXECUCAO", Valor(tipo == MaiusculasAZ("Servidor") ? "S" : "V"));
}

// Fills what a row may still lack just before it is posted; values already present are kept. It
// writes to the row, so the table must be in edit or insert state, and each method here that posts
// an event row after changing its settings calls it first.
void TfrmAlarmeEdita::AntesDeGravarAlarmeEvento(tabelas::Tabela& t) {
  if (t.ValorCampo("CODIGOTIPOUSUARIO").Nulo()) t.DefinirValor("CODIGOTIPOUSUARIO", Valor(CodigoTipoUsuarioLogado()));
  for (const char* c : {"NOTIFICAR_RAST_PREVISAO", "NOTIFICARVEICULO_AOVALIDAR", "NOTIFICARVEICULO_AONAOVALIDAR"})
    if (t.ValorCampo(c).Nulo() || t.ValorCampo(c).ComoTexto().empty()) t.DefinirValor(c, Valor("F"));
}

int TfrmAlarmeEdita::CodigoTipoUsuarioLogado() const {
  auto* dm = Modulo();
  return dm ? dm->CodigoTipoUsuario() : 0;
}

// Level 10 gives the low colour, 20 the medium one and anything else, level 0 included, the high
// one. Fixed colours stand in when there is no logged user to take them from.
QString TfrmAlarmeEdita::CorNivel(int nivel) const {
  auto* dm = Modulo();
  const auto* u = dm ? dm->UsuarioLogado() : nullptr;
  if (!u) return nivel == 10 ? "clAqua" : nivel == 20 ? "clYellow" : "clRed";
  const std::string& c = nivel == 10 ? u->AlarmeNivelBaixo : nivel == 20 ? u->AlarmeNivelMedio : u->AlarmeNivelAlto;
  return QString::fromStdString(c);
}

void TfrmAlarmeEdita::CarregarEventos() {
  if (!qryAlarmes_->Ativa()) return;
  // A new alarm gets its row at once, with an empty description, because the event rows hang from
  // it. The test for a blank description lets a row already described, or one being edited, stay
  // as it is.
  if (Modo == 0 && (qryAlarmes_->Vazia() || Texto(*qryAlarmes_, "DESCRICAO").trimmed().isEmpty()) &&
      !EmEdicao(*qryAlarmes_)) {
    qryAlarmes_->Acrescentar();
    qryAlarmes_->DefinirValor("DESCRICAO", Valor(""));
    qryAlarmes_->DefinirValor("CODIGOTECNOLOGIA", Valor(CodigoTecnologia));
    qryAlarmes_->DefinirValor("CODIGOOPERACOES", Valor(CodigoOperacaoTecnologia));
    qryAlarmes_->Gravar();
  }
  if (!qryAlarmesEventos_->Ativa()) qryAlarmesEventos_->Abrir();
  // The nodes go before the entries they point to, so no node is left with a pointer to a
  // destroyed entry.
  trvEventos->clear();
  Eventos.clear();
  entradas_.clear();
  auto* raiz = new QTreeWidgetItem(trvEventos, {Texto(*qryAlarmes_, "DESCRICAO")});
  qryDispositivos_->Primeiro();
  while (!qryDispositivos_->Eof()) {
    // The events query runs once per device type; it is closed first so that the new parameter and
    // condition apply to the next opening.
    qryEventos_->Fechar();
    qryEventos_->DefinirParametro("CODIGOTIPODISPOSITIVO", Inteiro(*qryDispositivos_, "CODIGO"));
    qryEventos_->LimparCondicoes();
    qryEventos_->AdicionarCondicao("DISPARAR_ALARME", tabelas::OperadorWhere::Igual, Valor("T"));
    qryEventos_->Abrir();
    qryEventos_->OrdenarPor({{"CODIGOTIPODISPOSITIVO"}, {"POSICAO"}});
    // A device type without events that can raise an alarm gets no node.
    if (!qryEventos_->Vazia()) {
      auto* tipo = new QTreeWidgetItem(raiz, {Texto(*qryDispositivos_, "DESCRICAO")});
      for (qryEventos_->Primeiro(); !qryEventos_->Eof(); qryEventos_->Proximo()) {
        auto e =
            std::make_unique<TEventos>(*this, AlarmesAlterados, *qryTotalAlarmeEvento_, *qryAlarmesEventos_,
                                       Inteiro(*qryEventos_, "CODIGO"), Texto(*qryEventos_, "DESCRICAO"),
                                       Texto(*qryEventos_, "IDENTIFICADOR"), Texto(*qryEventos_, "EVENTO_CONCATENADO"));
        // When the editor is used to pick an event, those with neither operator alarm nor report
        // are left out. The entry has no owner yet, so it is destroyed here.
        if (ModoSelecao && !e->AlarmeOperador() && !e->Relatorio) continue;
        auto* no = new QTreeWidgetItem(tipo, {e->MontarTexto()});
        no->setData(0, kPapelEntrada, QVariant::fromValue<void*>(e.get()));
        Eventos.push_back(e.get());
        // The level is copied out first because the move on the next line leaves e empty. The
        // object itself stays at the same address, so the pointers in the node and in Eventos
        // remain good.
        const int nivel = e->Nivel;
        entradas_.push_back(std::move(e));
        // The level equals the entry's own, so AplicarNivel adds the level line without opening
        // the dialog. Level 20, for instance, matches the item for the medium alarm.
        if (nivel > 0)
          for (QAction* a : {miAlarmeBaixo, miAlarmeMedio, miAlarmeAlto})
            if (a->data().toInt() == nivel) AplicarNivel(no, a);
        trvEventosCustomDrawItem(no);
      }
    }
    qryDispositivos_->Proximo();
  }
  qryEventos_->Fechar();
  trvEventos->setCurrentItem(raiz);
  raiz->setExpanded(true);
}

QTreeWidgetItem* TfrmAlarmeEdita::NoSelecionado() const { return trvEventos->currentItem(); }

TEventos* TfrmAlarmeEdita::Entrada(QTreeWidgetItem* no) {
  return no ? static_cast<TEventos*>(no->data(0, kPapelEntrada).value<void*>()) : nullptr;
}

// Turns the selection into an event node. A level line leads to the event above it; the root and
// the device type nodes give null, which callers take as nothing to act on.
QTreeWidgetItem* TfrmAlarmeEdita::NoEvento(QTreeWidgetItem* no) const {
  if (!no) return nullptr;
  if (Entrada(no)) return no;
  if (no->parent() && Entrada(no->parent())) return no->parent();
  return nullptr;
}

bool TfrmAlarmeEdita::AplicarNivel(QTreeWidgetItem* no, QAction* item) {
  TEventos* e = Entrada(no);
  // MonitorarOperador may open the dialog, and a cancel there ends the method before the tree
  // changes.
  if (!e || !e->MonitorarOperador(item->data().toInt())) return false;
  // An event has at most one child, its level line. It is used again when the level changes, so
  // the new caption replaces the old one.
  if (no->childCount() == 0) new QTreeWidgetItem(no);
  no->child(0)->setText(0, item->text());
  trvEventosCustomDrawItem(no->child(0));
  no->setExpanded(true);
  no->setText(0, e->MontarTexto());
  trvEventosCustomDrawItem(no);
  return true;
}

// Sets the look of one node. An event is bold while it has a level line or another switch on; a
// level line is bold and dark blue; other nodes are left alone. It has to be called after each
// change, as the font and colour are stored in the item.
void TfrmAlarmeEdita::trvEventosCustomDrawItem(QTreeWidgetItem* no) {
  if (!no) return;
  QFont f = trvEventos->font();
  if (TEventos* e = Entrada(no)) {
    f.setBold(no->childCount() > 0 || e->Relatorio || e->Telemetria || e->Status);
    no->setFont(0, f);
    no->setForeground(0, palette().color(QPalette::WindowText));
  } else if (no->parent() && Entrada(no->parent())) {
    f.setBold(true);
    no->setFont(0, f);
    no->setForeground(0, QColor(0, 0, 128));
  }
}

void TfrmAlarmeEdita::pmnEventosPopup() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no || Modo == 2) return;
  TEventos* e = Entrada(no);
  const bool operador = e->AlarmeOperador();
  mniAtivarParaOperador->menuAction()->setChecked(operador);
  miNaoMonitorar->setVisible(operador);
  brMonitorar->setVisible(operador);
  miAlterarInstrucoes->setVisible(operador);
  // "Monitorar" and the pair "Não Monitorar" and "Editar" exclude each other: the first starts an
  // operator alarm, the others act on one already running.
  pmMonitorar->setVisible(!operador);
  mniAtivarParaRelatorio->menuAction()->setChecked(e->Relatorio);
  mniAtivarParaStatus->menuAction()->setChecked(e->Status);
  mniAtivarParaTelemetria->menuAction()->setChecked(e->Telemetria);
  mniLigarRelatorio->setText(e->Relatorio ? "Desligar" : "Ligar");
  mniLigarStatus->setText(e->Status ? "Desligar" : "Ligar");
  mniLigarTelemetria->setText(e->Telemetria ? "Desligar" : "Ligar");
  // Rules can be set only for an event with at least one switch on, the same test
  // trvEventosDblClick makes.
  mniAlterarParametrosGerais->setVisible(operador || e->Relatorio || e->Telemetria || e->Status);
  brInstrucoes->setVisible(miAlterarInstrucoes->isVisible());
}

// Finds the event that goes together with this one: the sibling whose Identificador equals this
// entry's EventoConcatenado. The search stays within the same device type, and null means the
// event has no partner there.
QTreeWidgetItem* TfrmAlarmeEdita::NoPar(QTreeWidgetItem* no) const {
  TEventos* e = Entrada(no);
  if (!e || e->EventoConcatenado.isEmpty() || !no->parent()) return nullptr;
  QTreeWidgetItem* tipo = no->parent();
  for (int i = 0; i < tipo->childCount(); ++i)
    if (TEventos* par = Entrada(tipo->child(i)); par && par->Identificador == e->EventoConcatenado)
      return tipo->child(i);
  return nullptr;
}

// Common path of the three on and off items; the two method pointers say which switch is meant.
// The direction comes from the submenu's mark, not from the entry, so the mark must have been set
// by pmnEventosPopup.
void TfrmAlarmeEdita::Alternar(QMenu* pai, bool (TEventos::*ligar)(), bool (TEventos::*desligar)(), bool telemetria) {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) return;
  const bool ligando = !pai->menuAction()->isChecked();
  auto aplicar = [&](QTreeWidgetItem* alvo) {
    TEventos* e = Entrada(alvo);
    if (ligando) {
      (e->*ligar)();
    } else {
      // The operator alarm is ended before the switch itself. takeChild hands the level line over
      // to the caller, so it has to be deleted here.
      if (telemetria && e->Localizar()) {
        // Switching telemetry off ends the operator alarm too; its level line goes with it.
        if (e->DesligarOperador() && alvo->childCount() > 0) delete alvo->takeChild(0);
      }
      (e->*desligar)();
    }
    alvo->setText(0, e->MontarTexto());
    trvEventosCustomDrawItem(alvo);
  };
  aplicar(no);
  // The paired event is switched in the same direction, whatever its own state was, so the two end
  // up alike.
  if (QTreeWidgetItem* par = NoPar(no)) aplicar(par);
  pai->menuAction()->setChecked(ligando);
  trvEventos->viewport()->update();
}

void TfrmAlarmeEdita::mniLigarTelemetriaClick() {
  Alternar(mniAtivarParaTelemetria, &TEventos::LigarTelemetria, &TEventos::DesligarTelemetria, true);
}
void TfrmAlarmeEdita::mniLigarRelatorioClick() {
  Alternar(mniAtivarParaRelatorio, &TEventos::LigarRelatorio, &TEventos::DesligarRelatorio, false);
}
void TfrmAlarmeEdita::mniLigarStatusClick() {
  Alternar(mniAtivarParaStatus, &TEventos::LigarStatus, &TEventos::DesligarStatus, false);
}

void TfrmAlarmeEdita::miNaoMonitorarClick() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) return;
  TEventos* e = Entrada(no);
  // Without a row there was no operator alarm, and the node stays as it is.
  if (!e->DesligarOperador()) return;
  no->setText(0, e->MontarTexto());
  if (no->childCount() > 0) delete no->takeChild(0);
  trvEventosCustomDrawItem(no);
}

void TfrmAlarmeEdita::pmMonitorarClick() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) return;
  TEventos* e = Entrada(no);
  // An event with a row is edited in place. One without a row goes through MonitorarOperador with
  // -1, which inserts the row and keeps the level picked in the dialog.
  if (e->Localizar())
    e->EditarOperador();
  else
    e->MonitorarOperador(-1);
  no->setText(0, e->MontarTexto());
  // The entry already holds the new level, so AplicarNivel just redraws the level line and no
  // second dialog opens. Level 0, as after a cancelled first activation, matches none of the three
  // items.
  for (QAction* a : {miAlarmeBaixo, miAlarmeMedio, miAlarmeAlto})
    if (a->data().toInt() == e->Nivel) AplicarNivel(no, a);
  trvEventosCustomDrawItem(no);
}

void TfrmAlarmeEdita::trvEventosDblClick() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) return;
  // When picking an event, a double click counts as "Selecionar"; otherwise it opens the rules of
  // an event that has a switch on.
  if (ModoSelecao) {
    btnSelecionarClick();
    return;
  }
  TEventos* e = Entrada(no);
  if (e->AlarmeOperador() || e->Relatorio || e->Telemetria || e->Status) ConfigurarRegras();
}

tabelas::Tabela& TfrmAlarmeEdita::PeriodosDoEvento(TEventos& e, int codigoAlarmeEvento) {
  // The table is read once per event and kept in the entry, so choices confirmed in the rules
  // dialog are still there when it is opened again before the save.
  if (!e.Periodos) {
    auto p = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.PeriodosAlarme", FonteCadastros());
    p->AoNovoRegistro = [](tabelas::Tabela& t) {
      t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    };
    p->DefinirParametro("CODIGOALARMEEVENTO", codigoAlarmeEvento);
    p->Abrir();
    // Every period of the operation has its row; the alarm event's code is filled at the save.
    auto& o = *qryPeriodosOperacao_;
    for (o.Primeiro(); !o.Eof(); o.Proximo()) {
      const Valor periodo(Inteiro(o, "CODIGO"));
      // A period that already has its row is skipped, so each one appears once. With periods 1, 2
      // and 3 in the operation and a row for 2, rows for 1 and 3 are added.
      if (p->Localizar("CODIGOPERIODO", {periodo})) continue;
      p->Acrescentar();
      p->DefinirValor("CODIGOPERIODO", periodo);
      p->Gravar();
    }
    p->OrdenarPor("CODIGOPERIODO");
    e.Periodos = std::move(p);
  }
  return *e.Periodos;
}

tabelas::Tabela& TfrmAlarmeEdita::EntidadesDoEvento(TEventos& e, int codigoAlarmeEvento) {
  // Kept in the entry for the same reason as the periods: the pending changes wait there until
  // GravarTabelasEventos sends them.
  if (!e.Entidades) {
    auto p = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.Entidades", FonteCadastros());
    p->AoNovoRegistro = [](tabelas::Tabela& t) {
      t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
      t.DefinirValor("APAGADO", Valor("F"));
    };
    p->DefinirParametro("CODIGOALARMESEVENTOS", codigoAlarmeEvento);
    p->Abrir();
    e.Entidades = std::move(p);
  }
  return *e.Entidades;
}

bool TfrmAlarmeEdita::ConfigurarRegras() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) return false;
  TEventos* e = Entrada(no);
  // Offered only for events with a row.
  if (!e->Localizar()) return false;
  auto& t = *qryAlarmesEventos_;
  const int codigoAlarmeEvento = Inteiro(t, "CODIGO");
  tabelas::Tabela& periodos = PeriodosDoEvento(*e, codigoAlarmeEvento);
  // Cancel puts back what this dialog found, not what the last save stored.
  tabelas::Tabela& entidades = EntidadesDoEvento(*e, codigoAlarmeEvento);
  // The pictures are taken after the missing period rows were added, so those rows survive a
  // cancel.
  const Retrato retrato = Retratar(periodos), retratoEntidades = Retratar(entidades);
  qryMacrosOperacao_->DefinirParametro("CODIGOOPERACAOTECNOLOGIA", CodigoOperacaoTecnologia);
  qryImagensTROperacao_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryMacros2_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryTiposReferenciasOperacao_->DefinirParametro("CODIGOOPERACOES", CodigoOperacao);
  qryCercasOperacao_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  // These lists depend on the operation, not on the event, so they are read at the first use and
  // serve the later ones.
  for (auto* q : {qryMacrosOperacao_.get(), qryImagensTROperacao_.get(), qryMacros2_.get()})
    if (!q->Ativa()) q->Abrir();
  // The extra row is added together with the first opening; outside this test it would be added
  // again each time the dialog is opened.
  if (!qryTiposReferenciasOperacao_->Ativa()) {
    qryTiposReferenciasOperacao_->Abrir();
    AcrescentarTodasDaOperacao(*qryTiposReferenciasOperacao_, "CODIGOTIPOSREFENCIAS");
  }
  if (!qryCercasOperacao_->Ativa()) {
    qryCercasOperacao_->Abrir();
    AcrescentarTodasDaOperacao(*qryCercasOperacao_, "CODIGOCERCA");
  }
  e->Localizar();
  // The dialog stays with the editor until it closes.
  auto* d = new TfrmAlarmeConfig(this);
  d->CodigoOperacao = CodigoOperacao;
  d->AlarmesEventos = &t;
  d->SetCodigoAlarmeEvento(codigoAlarmeEvento);
  d->SetTabelas(qryPeriodosOperacao_.get(), &periodos, &entidades, qryMacrosOperacao_.get(),
                qryImagensTROperacao_.get(), qryTiposReferenciasOperacao_.get(), qryCercasOperacao_.get(),
                qryEventosRelacao_.get(), qryMacros2_.get());
  d->Carregar(t);
  // The recipients come after the dialog's own fields. This also leaves the local recipients table
  // filtered to the event, which RecolherDestinatarios counts on.
  PrepararDestinatarios(*d, *e);
  if (d->exec() != QDialog::Accepted) {
    // A cancel has to lift the recipients' filter too, since RecolherDestinatarios, which does it
    // after an accept, is not reached.
    cdsAlarmes_Usuario_->DefinirFiltrado(false);
    Restaurar(periodos, retrato);
    Restaurar(entidades, retratoEntidades);
    return false;
  }
  // The event is located before the recipients are collected, because they take their codes from
  // the current row, and again before the edit, so that the values cannot land on another event.
  e->Localizar();
  RecolherDestinatarios(*d);
  e->Localizar();
  // The row must be in edit state before the dialog writes into it, and the missing values are
  // filled in before it is posted.
  t.Editar();
  d->Gravar(t);
  AntesDeGravarAlarmeEvento(t);
  t.Gravar();
  e->DescricaoUsuario = d->Identificacao.edtDescricaoOperador->text();
  no->setText(0, e->MontarTexto());
  trvEventosCustomDrawItem(no);
  t.DefinirFiltrado(false);
  return true;
}

void TfrmAlarmeEdita::PrepararDestinatarios(TfrmAlarmeConfig& d, TEventos& e) {
  auto& t = *qryAlarmesEventos_;
  const int codigoAlarme = Inteiro(t, "CODIGOALARME"), codigoAlarmeEvento = Inteiro(t, "CODIGO");
  tabelas::Tabela usuarios("OperacoesAlarmes.Usuarios_Email", FonteCadastros());
  usuarios.DefinirParametro("CODIGOEMPRESA", EmpresaAtual());
  usuarios.Abrir();
  for (usuarios.Primeiro(); !usuarios.Eof(); usuarios.Proximo())
    d.AdicionarUsuarioEmail(Inteiro(usuarios, "CODIGO"), Texto(usuarios, "NOME"), Texto(usuarios, "EMAIL"));
  // What is stored for the event joins what this session chose.
  auto& q = *qryAlarmes_Usuario_;
  auto& c = *cdsAlarmes_Usuario_;
  q.Fechar();
  q.DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  q.DefinirParametro("CODIGOALARME", codigoAlarme);
  q.DefinirParametro("CODIGOALARMEEVENTOS", codigoAlarmeEvento);
  q.Abrir();
  // The search below has to see the rows of all events and those marked "F", so no filter may be
  // active.
  c.DefinirFiltrado(false);
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    // A stored mark of 0 means the user was taken off the list, so the row is not brought into the
    // session.
    if (Inteiro(q, "ALARME") == 0) continue;
    if (c.Localizar("CODIGOUSUARIO;CODIGOALARMEEVENTOS",
                    {Valor(Inteiro(q, "CODIGOUSUARIO")), Valor(codigoAlarmeEvento)})) {
      c.Editar();
      c.DefinirValor("ALARME", Valor("T"));
    } else {
      c.Acrescentar();
      c.DefinirValor("CODIGOUSUARIO", Valor(Inteiro(q, "CODIGOUSUARIO")));
      c.DefinirValor("CODIGOOPERACAO", Valor(CodigoOperacao));
      c.DefinirValor("CODIGOALARME", Valor(codigoAlarme));
      c.DefinirValor("CODIGOALARMEEVENTOS", Valor(codigoAlarmeEvento));
      c.DefinirValor("CODIGOEVENTO", Valor(e.CodigoEvento));
      c.DefinirValor("ALARME", Valor("T"));
    }
    c.Gravar();
  }
  // Narrows the table to the users told about this event. The filter stays on while the dialog is
  // open and is the basis for RecolherDestinatarios.
  c.DefinirFiltro("ALARME = 'T' AND CODIGOEVENTO = " + std::to_string(e.CodigoEvento));
  c.DefinirFiltrado(true);
  // The told users in one pass, then each item by its user: a company's thousands of users are
  // not each looked for among the recipients.
  QSet<int> avisados;
  for (c.Primeiro(); !c.Eof(); c.Proximo()) avisados.insert(Inteiro(c, "CODIGOUSUARIO"));
  {
    // Ticking the items from code would otherwise send a change signal for each one.
    const QSignalBlocker bloqueio(d.CkCmbEmailUsuarioGeraAlrm);
    for (int i = 0; i < d.CkCmbEmailUsuarioGeraAlrm->count(); ++i) {
      QListWidgetItem* item = d.CkCmbEmailUsuarioGeraAlrm->item(i);
      if (avisados.contains(item->data(Qt::UserRole).toInt())) item->setCheckState(Qt::Checked);
    }
  }
  d.chkAoGerarAlarmeUsuario->setChecked(!c.Vazia());
}

// Brings the ticks of the dialog back into the local table in two passes, first the unticked users
// and then the ticked ones. PrepararDestinatarios must have run before it, for the filter and for
// the list.
void TfrmAlarmeEdita::RecolherDestinatarios(TfrmAlarmeConfig& d) {
  auto& t = *qryAlarmesEventos_;
  auto& c = *cdsAlarmes_Usuario_;
  // Still filtered to this event's told rows.
  for (int i = 0; i < d.CkCmbEmailUsuarioGeraAlrm->count(); ++i) {
    QListWidgetItem* item = d.CkCmbEmailUsuarioGeraAlrm->item(i);
    if (item->checkState() == Qt::Checked) continue;
    if (c.Localizar("CODIGOUSUARIO", {Valor(item->data(Qt::UserRole).toInt())})) {
      c.Editar();
      // The row is marked "F" and not deleted: GravarDestinatarios needs it to write 0 over the
      // stored mark. Once marked, it also falls out of the filter.
      c.DefinirValor("ALARME", Valor("F"));
      c.Gravar();
    }
  }
  for (int i = 0; i < d.CkCmbEmailUsuarioGeraAlrm->count(); ++i) {
    QListWidgetItem* item = d.CkCmbEmailUsuarioGeraAlrm->item(i);
    if (item->checkState() != Qt::Checked) continue;
    const int usuario = item->data(Qt::UserRole).toInt();
    // A ticked user found here keeps the row it has; another gets a new row with the codes the
    // alarm and the event hold now, which may still be temporary.
    if (c.Localizar("CODIGOUSUARIO;CODIGOALARMEEVENTOS", {Valor(usuario), Valor(Inteiro(t, "CODIGO"))})) {
      c.Editar();
    } else {
      c.Acrescentar();
      c.DefinirValor("CODIGOUSUARIO", Valor(usuario));
      c.DefinirValor("CODIGOOPERACAO", Valor(CodigoOperacao));
      c.DefinirValor("CODIGOALARME", Valor(Inteiro(t, "CODIGOALARME")));
      c.DefinirValor("CODIGOALARMEEVENTOS", Valor(Inteiro(t, "CODIGO")));
      c.DefinirValor("CODIGOEVENTO", Valor(Inteiro(t, "CODIGOEVENTO")));
    }
    c.DefinirValor("ALARME", Valor("T"));
    c.Gravar();
  }
  c.DefinirFiltrado(false);
}

// Sends the session's recipients to the server, each one on its own, and tells whether any had
// something to send. It must run after the alarm's save, as it uses the alarm's and the event's
// stored codes.
bool TfrmAlarmeEdita::GravarDestinatarios() {
  bool gravou = false;
  auto& c = *cdsAlarmes_Usuario_;
  auto& t = *qryAlarmesEventos_;
  auto& q = *qryAlarmes_Usuario_;
  // With the filter off the rows marked "F" are visited as well; they are the ones that switch a
  // user's notice off.
  c.DefinirFiltrado(false);
  t.DefinirFiltrado(false);
  for (c.Primeiro(); !c.Eof(); c.Proximo()) {
    // By event code: a recipient chosen before the alarm's first save holds the codes the alarm
    // and its event had then; the rows it is stored with carry those the save gave.
    if (!t.Localizar("CODIGOEVENTO", {Valor(Inteiro(c, "CODIGOEVENTO"))})) continue;
    const int alarme = Codigo, alarmeEvento = Inteiro(t, "CODIGO");
    try {
      // The query is opened anew for each recipient with the event's present code, and the search
      // that follows decides between editing the stored row and adding one.
      q.Fechar();
      q.DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
      q.DefinirParametro("CODIGOALARME", alarme);
      q.DefinirParametro("CODIGOALARMEEVENTOS", alarmeEvento);
      q.Abrir();
      if (q.Localizar("CODIGOUSUARIO;CODIGOALARMEEVENTOS", {Valor(Inteiro(c, "CODIGOUSUARIO")), Valor(alarmeEvento)})) {
        q.Editar();
      } else {
        q.Acrescentar();
        q.DefinirValor("CODIGOUSUARIO", Valor(Inteiro(c, "CODIGOUSUARIO")));
        q.DefinirValor("CODIGOOPERACAO", Valor(CodigoOperacao));
        q.DefinirValor("CODIGOALARME", Valor(alarme));
        q.DefinirValor("CODIGOALARMEEVENTOS", Valor(alarmeEvento));
      }
      // The processing server tells the users whose mark is not 0.
      q.DefinirValor("ALARME", Valor(Texto(c, "ALARME") == "T" ? 1 : 0));
      q.Gravar();
      // A mark that is already stored as wanted leaves nothing pending, so nothing is sent for it.
      if (q.TemAlteracoesPendentes()) {
        gravou = true;
        q.AplicarAtualizacoes();
      }
    } catch (const std::exception& erro) {
      // The alarm is stored already: the failure is told and the other recipients still go.
      if (q.Ativa() && q.TemAlteracoesPendentes()) q.CancelarAlteracoes();
      Mensagem(QString::fromStdString(std::string("Erro ao gravar os usuários notificados: ") + erro.what()), this);
    }
  }
  return gravou;
}

// Saves the periods and entities that the rules dialog left pending in the entries. Like
// GravarDestinatarios it runs after the alarm's save, when the event rows have their final codes.
void TfrmAlarmeEdita::GravarTabelasEventos() {
  auto& t = *qryAlarmesEventos_;
  // Localizar switches the table's filter off for each event, so filter and state are kept here
  // and put back at the end.
  const std::string filtro = t.Filtro();
  const bool filtrado = t.Filtrado();
  for (TEventos* e : Eventos) {
    // Entries whose rules were never opened have neither table, and there is nothing to save for
    // them.
    if ((!e->Periodos && !e->Entidades) || !e->Localizar()) continue;
    const int codigo = Inteiro(t, "CODIGO");
    // A code that is not positive is still a temporary one: the event was not stored, and its rows
    // would point to nothing. They stay pending.
    if (codigo <= 0) continue;
    // The two tables name the link to the alarm event differently, so each goes with its own field
    // name.
    for (auto [tabela, campo] :
         {std::pair{e->Periodos.get(), "CODIGOALARMEEVENTO"}, {e->Entidades.get(), "CODIGOALARMESEVENTOS"}}) {
      if (!tabela) continue;
      auto& p = *tabela;
      try {
        if (p.TemAlteracoesPendentes()) AlteracoesAlarmes = true;
        const bool filtrado = p.Filtrado();
        p.DefinirFiltrado(false);
        // Rows made while the event had a temporary code, or with no code at all, receive the
        // stored one before they are sent. Rows that already have it are not edited.
        for (p.Primeiro(); !p.Eof(); p.Proximo())
          if (Inteiro(p, campo) != codigo) {
            p.Editar();
            p.DefinirValor(campo, Valor(codigo));
            p.Gravar();
          }
        p.DefinirFiltrado(filtrado);
        if (p.TemAlteracoesPendentes()) p.AplicarAtualizacoes();
      } catch (const std::exception& erro) {
        // The alarm is stored already: the failure is told and the next table still goes.
        Mensagem(QString::fromStdString(std::string("Erro ao gravar as regras do alarme: ") + erro.what()), this);
      }
    }
  }
  t.DefinirFiltro(filtro);
  t.DefinirFiltrado(filtrado);
}

// Repairs relations that name an event by its temporary code. If event 12 had the code -3 and was
// stored as 845, provisorios holds -3 to 12 and gravados 12 to 845, so a relation value of -3
// becomes 845. Other values are left as they are.
void TfrmAlarmeEdita::CorrigirCodigosProvisorios(const std::map<int, int>& provisorios) {
  auto& ae = *qryAlarmesEventos_;
  auto& r = *qryEventosRelacao_;
  const std::string filtro = ae.Filtro();
  const bool filtrado = ae.Filtrado();
  ae.DefinirFiltrado(false);
  std::map<int, int> gravados;  // event code -> the code the save gave its row
  for (ae.Primeiro(); !ae.Eof(); ae.Proximo()) gravados[Inteiro(ae, "CODIGOEVENTO")] = Inteiro(ae, "CODIGO");
  // Follows the two maps from an old code to the stored one. The result 0 means no replacement:
  // the code was not temporary, or its event has no stored row.
  const auto gravado = [&](int codigo) {
    auto p = provisorios.find(codigo);
    if (p == provisorios.end()) return 0;
    auto g = gravados.find(p->second);
    return g == gravados.end() || g->second <= 0 ? 0 : g->second;
  };
  try {
    for (ae.Primeiro(); !ae.Eof(); ae.Proximo()) {
      // The event's relation rows (the relation table follows the event row).
      for (r.Primeiro(); !r.Eof(); r.Proximo())
        if (const int c = gravado(Inteiro(r, "CODIGOVALOR"))) {
          r.Editar();
          r.DefinirValor("CODIGOVALOR", Valor(c));
          r.Gravar();
        }
    }
    // The corrections are sent through the alarm's table, the master of the events and, through
    // them, of the relations. On an error they are dropped, and the alarm saved before stays.
    if (qryAlarmes_->TemAlteracoesPendentes()) qryAlarmes_->AplicarAtualizacoes();
  } catch (const std::exception& erro) {
    if (qryAlarmes_->TemAlteracoesPendentes()) qryAlarmes_->CancelarAlteracoes();
    Mensagem(QString::fromStdString(std::string("Erro ao gravar os eventos relacionados: ") + erro.what()), this);
  }
  ae.DefinirFiltro(filtro);
  ae.DefinirFiltrado(filtrado);
}

void TfrmAlarmeEdita::btnSelecionarClick() {
  QTreeWidgetItem* no = NoEvento(NoSelecionado());
  if (!no) {
    Mensagem("Nenhum evento foi selecionado!\nSelecione um evento ou Clique em Cancelar", this);
    return;
  }
  // A level line may have been selected; moving the selection to the event itself lets whoever
  // opened the dialog read the event from the current node.
  trvEventos->setCurrentItem(no);
  done(QDialog::Accepted);
}

// Tells whether a change switches one of the four kinds of monitoring on or off. ALARME going from
// 0 to 20 counts, as one side is the mark "0"; going from 10 to 20 does not, since the event was
// monitored before and still is.
bool TfrmAlarmeEdita::AlterouMonitoramento(const tabelas::Alteracao& a) const {
  auto difere = [&](const char* campo, const char* marca) {
    const QString novo = TextoAlteracao(a, campo, true), antigo = TextoAlteracao(a, campo, false);
    return novo != antigo && (novo == marca || antigo == marca);
  };
  return difere("ALARME", "0") || difere("ALARME_RELATORIO", "H") || difere("ATIVAR_STATUS", "T") ||
         difere("ATIVAR_TELEMETRIA", "T");
}

void TfrmAlarmeEdita::RegistrarTiposDispositivos() {
  // The caller checks that the list exists. It is emptied first, so it holds the types of this
  // save alone.
  ListaTiposDispositivos->Clear();
  for (const auto& a : qryAlarmesEventos_->Alteracoes()) {
    // A posted row can end with the values it began with; such a change does not put its device
    // type on the list.
    bool diferente = false;
    for (const auto& c : a.Campos)
      if ((c.Novo.Nulo() ? std::string() : c.Novo.ComoTexto()) !=
          (c.Antigo.Nulo() ? std::string() : c.Antigo.ComoTexto())) {
        diferente = true;
        break;
      }
    if (!diferente) continue;
    const long long novo = TextoAlteracao(a, "CODIGOEVENTO", true).toLongLong();
    // A change with no new event code, such as a removed row, takes the old one.
    const long long evento = novo > 0 ? novo : TextoAlteracao(a, "CODIGOEVENTO", false).toLongLong();
    qryTiposDispositivos_->Fechar();
    qryTiposDispositivos_->DefinirParametro("CODIGOEVENTO", Valor(evento));
    qryTiposDispositivos_->Abrir();
    const std::string id =
        qryTiposDispositivos_->Vazia() ? std::string() : Texto(*qryTiposDispositivos_, "IDENTIFICADOR").toStdString();
    qryTiposDispositivos_->Fechar();
    if (id.empty()) continue;
    bool existe = false;
    // Several events can belong to one device type, so an identifier already listed is not added
    // again.
    for (int i = 0; i < ListaTiposDispositivos->GetCount() && !existe; ++i) existe = (*ListaTiposDispositivos)[i] == id;
    if (!existe) ListaTiposDispositivos->Add(id);
  }
}

void TfrmAlarmeEdita::FecharTelasRastreamento() {
  auto* dm = Modulo();
  auto* principal = TfrmFormSkinMDI::Principal();
  // Without the module or the main window there are no screens to reach.
  if (!dm || !principal) return;
  // In this order: the general screen (its vehicle windows close without a question), the
  // sectors screen, the alarm monitoring screen, the forecast screen.
  const std::pair<std::atomic<bool>*, const char*> telas[] = {
      {&dm->TelaRastreamentoGeralAberta, "frmRastreamentoGeralWeb"},
      {&dm->TelaRastreamentoSetoresAberta, "frmRastreamentoSetores"},
      {&dm->TelaRastreamentoAlarmesAberta, "frmRastreamentoAlarmes"},
      {&dm->TelaPrevisaoAberta, "frmRastreamentoPrevisao"},
  };
  for (const auto& [aberta, nome] : telas) {
    if (!*aberta) continue;
    if (TfrmFormSkin* f = principal->Formulario(nome)) f->close();
  }
}

// Saves in a fixed order: gather what the pending changes say, run the checks that may refuse,
// note the temporary codes, store the alarm, then correct the relations and store recipients and
// rules. The first steps need the changes still pending; the last ones need the codes the save
// gave.
void TfrmAlarmeEdita::actGravarExecute() {
  AlarmesAlteradosConfirmados.Clear();
  bool notificar = false;
  auto& ae = *qryAlarmesEventos_;
  // A row still in edit is posted first, so that its values count among the pending changes
  // examined next.
  if (EmEdicao(ae)) ae.Gravar();
  AlteracoesAlarmes = ae.TemAlteracoesPendentes();
  // Only the change of an existing alarm, mode 1, looks at what was switched on or off; the answer
  // decides whether a notice goes out at the end.
  if (AlteracoesAlarmes && Modo == 1) {
    for (const auto& a : ae.Alteracoes())
      if (!notificar) notificar = AlterouMonitoramento(a);
    if (ListaTiposDispositivos) RegistrarTiposDispositivos();
  }
  // The checks that can refuse the save come before anything that cannot be undone (the
  // question about live alarms closes the tracking screens).
  const QString descricao = edtDescricao->text().trimmed();
  if (descricao.isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  auto* dm = Modulo();
  if (DescricaoDuplicadaOperacao(FonteCadastros(), "Operacoes.Valida_Alarme", descricao.toStdString(),
                                 Inteiro(*qryAlarmes_, "CODIGO"), CodigoOperacao, dm ? dm->CodigoEmpresa() : 0)) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtDescricao->setFocus();
    return;
  }
  if (AlarmesAlterados.GetCount() > 0) {
    if (!PerguntarSimNao("Ocorreram alterações nos alarmes.\rOs alarmes serão finalizados e os contadores serão "
                         "atualizados.\rPara executar este procedimento, as telas de rastreamento serão fechadas, "
                         "deseja continuar?",
                         this))
      return;
    // The confirmed list is cleared at the start and filled only after a yes, so it stays empty
    // when the user refuses or nothing was altered.
    AlarmesAlteradosConfirmados.Assign(AlarmesAlterados);
    FecharTelasRastreamento();
  }
  // The temporary codes of the event rows not stored yet, by their event codes.
  std::map<int, int> provisorios;
  {
    const std::string filtro = ae.Filtro();
    const bool filtrado = ae.Filtrado();
    ae.DefinirFiltrado(false);
    // This has to happen before the save, which replaces the negative codes; afterwards nothing
    // would link an old code to its event.
    for (ae.Primeiro(); !ae.Eof(); ae.Proximo())
      if (const int codigo = Inteiro(ae, "CODIGO"); codigo < 0) provisorios[codigo] = Inteiro(ae, "CODIGOEVENTO");
    ae.DefinirFiltro(filtro);
    ae.DefinirFiltrado(filtrado);
  }
  TfrmFormSkinEdit::actGravarExecute();
  // The correction needs the stored codes, so it waits for a successful save, and it is skipped
  // when no event row was new.
  if (Salvou && !provisorios.empty()) CorrigirCodigosProvisorios(provisorios);
  if (GravarDestinatarios()) notificar = true;
  GravarTabelasEventos();
  if (notificar && dm) dm->NotificarAtualizarEmails();
}

void TfrmAlarmeEdita::edtDescricaoEnter() { edtDescricao->selectAll(); }

// The tree's root shows the alarm's description and takes the new text when the field loses the
// focus.
void TfrmAlarmeEdita::edtDescricaoExit() {
  if (trvEventos->topLevelItemCount() > 0) trvEventos->topLevelItem(0)->setText(0, edtDescricao->text());
}

bool TfrmAlarmeEdita::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtDescricao) {
    // The selection is put off until the current event is done: a mouse press that gives the field
    // its focus sets the cursor afterwards and would undo it at once.
    if (e->type() == QEvent::FocusIn)
      QMetaObject::invokeMethod(
          this, [this] { edtDescricaoEnter(); }, Qt::QueuedConnection);
    if (e->type() == QEvent::FocusOut) edtDescricaoExit();
  } else if (alvo == trvEventos->viewport() && e->type() == QEvent::MouseButtonPress) {
    // A right-button press selects the node under the pointer.
    auto* m = static_cast<QMouseEvent*>(e);
    // The press is not consumed; it goes on to the tree with the node already current, so the menu
    // acts on the node that was clicked. A press on an empty area leaves the selection unchanged.
    if (m->button() == Qt::RightButton)
      if (QTreeWidgetItem* no = trvEventos->itemAt(m->position().toPoint())) trvEventos->setCurrentItem(no);
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// Registers the function that builds the editor from its class name, so the main window can create
// it without knowing the type.
void RegistrarAlarmesEdita() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmAlarmeEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmAlarmeEdita(dono); });
}

}  // namespace cliente
