/*
 * Loads one technology with its device types, events, commands and parameters from linked tables
 * and shows them as trees, with a further tab for flags. A node carries a pointer to an item
 * object owned by the editor; the item holds a copy of its row, a pointer to its table and the
 * dialog that edits it. Inserting, editing and deleting go from a menu action to the item, which
 * writes to the row its table stands on. Since the detail tables follow their masters, the tables
 * must be positioned from the device type downwards before an item is asked to write. Saving
 * checks for duplicates first, then sends the rows and the flags in an order that depends on
 * whether the technology is new.
 */
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QDropEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>
#include <typeinfo>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/comum/unFlags.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Both roles live in column 0. An item node fills this one with the address of its TInterface; a
// folder node fills kPapelPasta with its name instead, so a node answers to either Item or Pasta.
constexpr int kPapelItem = Qt::UserRole;
constexpr int kPapelPasta = Qt::UserRole + 1;
// The order is relied on elsewhere: CarregarTipos reaches the folders of a device type as child 0,
// 1 and 2, and InserirNaPasta and MostrarMenuDispositivos use the same indexes. A folder's text is
// also its identity, so renaming one here renames what Pasta is compared with.
constexpr const char* kPastas[] = {"Eventos", "Comandos", "Envio de Plano de Viagem"};
// Written as the description of a new technology's row and shown on its root nodes until another
// name is typed.
constexpr const char* kNovaTecnologia = "INFORME NOME DA TECNOLOGIA";

// A missing column and a null both give an empty text. A flag compared with == "T" is therefore
// false when null, and one compared with != "F" is true; CarregarTipos uses both forms on purpose
// of the column.
QString TextoCampo(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}
// The column is not checked for as in TextoCampo, so the name has to be one the table has. A null
// gives 0.
int InteiroCampo(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

}  // namespace

namespace itens_tecnologia {

// Asking an item without a description for its text opens the dialog of its kind, through the
// virtual Novo. This is how an insertion gets its data: Inserir just asks for the text. Cancelling
// gives an empty result.
QString TInterface::ObterTexto() {
  if (Descricao.isEmpty() && !Novo()) return {};
  return Descricao.trimmed();
}

// Runs the dialog first and touches the table only when a description came back, so a cancelled
// insertion leaves no row behind. The caller must have set Formulario and Modo, and must have
// positioned the master tables, because the new row goes under the master's current row.
bool TInterface::Inserir() {
  if (ObterTexto().trimmed().isEmpty() || !Tabela) return false;
  QTreeWidgetItem* pai = Formulario->NoSelecionado();
  Tabela->Acrescentar();
  // A temporary key, so that rows added below this one before the save follow it.
  Tabela->DefinirValor("CODIGO", Valor(static_cast<long long>(Tabela->ProximaChaveTemporaria())));
  // The kinds look at the table's state in here: while it is still inserting they also write the
  // starting values of APAGADO and INATIVO. The call has to stay between Acrescentar and Gravar.
  GravarCampos();
  // The new node is not in the tree yet, so the parent's child count is the position the node will
  // get, counted from 0: with three children present, POSICAO becomes 3.
  if (Tabela->IndiceCampo("POSICAO") >= 0) Tabela->DefinirValor("POSICAO", Valor(pai ? pai->childCount() : 0));
  Tabela->Gravar();
  // The item keeps the key its row was stored with, since later searches find the row by Codigo.
  Codigo = InteiroCampo(*Tabela, "CODIGO");
  return true;
}

// Searches by the key of the selected node's item, not by this object's own. Alterar and Apagar
// are therefore meant for the item of the selected node, and the selection must stay put until
// they are done.
bool TInterface::Localizar() {
  if (!Tabela || !Tabela->Ativa()) return false;
  TInterface* item = TfrmTecnologiaEdit::Item(Formulario->NoSelecionado());
  if (!item) return false;
  return Tabela->Localizar("CODIGO", {Valor(item->Codigo)});
}

// The row is found before the dialog opens, so the user is not asked for data that has no row to
// go to. A cancelled dialog returns false with the row untouched.
bool TInterface::Alterar() {
  if (!Tabela || !Localizar() || !Editar()) return false;
  GarantirEdicao(*Tabela);
  GravarCampos();
  Tabela->Gravar();
  return true;
}

// The row is marked with APAGADO "T" and kept in the table; nothing is removed here. Taking the
// nodes out of the trees is left to ApagarItem, which does it when this returns true.
bool TInterface::Apagar() {
  if (!Tabela || !Localizar()) return false;
  GarantirEdicao(*Tabela);
  Tabela->DefinirValor("APAGADO", Valor("T"));
  Tabela->Gravar();
  return true;
}

QString TTecnologia::ObterTexto() { return TInterface::ObterTexto(); }

bool TTecnologia::Novo() {
  TfrmInformarDescricao d(Formulario);
  d.setWindowTitle("Dados da Tecnologia");
  d.DefinirLista(Tabela, Modo);
  // Accepting a blank text counts as cancelling, and the item keeps the description it had.
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Descricao = d.edtDescricao->text().trimmed();
  return true;
}

bool TTecnologia::Editar() { return Novo(); }

void TTecnologia::GravarCampos() {
  Tabela->DefinirValor("DESCRICAO", Valor(Descricao.toStdString()));
  Tabela->DefinirValor("ENVIAR_PLANOVIAGEM", Valor(EnviarPlanoViagem ? "T" : "F"));
  Tabela->DefinirValor("TEMPOREAL_INTELIGENTE", Valor(TempoRealInteligente ? "T" : "F"));
}

QString TTipoDispositivo::ObterTexto() {
  // Kept as a statement of its own: for a new item this call opens the dialog that fills
  // Identificador, which the next line reads. A type "GPS" with identifier "7" is shown as "GPS »
  // [7]".
  const QString d = TInterface::ObterTexto();
  // The two-argument form of arg fills both places in one pass, so a "%2" typed into a description
  // stays as it is.
  return d.isEmpty() ? d : QString("%1 » [%2]").arg(d, Identificador);
}

// Serves both a new type and an edit: the dialog is filled from the item and the item is filled
// back only after an accepted, non-blank description. Until then no member changes, so cancelling
// needs no undoing.
bool TTipoDispositivo::Dialogo() {
  TfrmInformarDispositivo d(Formulario);
  d.DefinirLista(Tabela, Modo);
  d.edtDescricao->setText(Descricao);
  d.edtApelido->setText(Apelido);
  d.cbxRastreador->setChecked(Rastreador);
  d.edtIdentificador->setText(Identificador);
  d.edtCabecalho->setText(Cabecalho);
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Descricao = d.edtDescricao->text().trimmed();
  Apelido = d.edtApelido->text();
  Rastreador = d.cbxRastreador->isChecked();
  Identificador = d.edtIdentificador->text();
  Cabecalho = d.edtCabecalho->text();
  return true;
}

bool TTipoDispositivo::Novo() { return Dialogo(); }
bool TTipoDispositivo::Editar() { return Dialogo(); }

bool TTipoDispositivo::Apagar() {
  // This comes on top of the question the menu action has already asked, so two confirmations
  // stand before the row is marked.
  if (Confirmar("Existem lotes cadastrados com este dispositivo! Deseja apagar?", Formulario) != 1) return false;
  return TInterface::Apagar();
}

void TTipoDispositivo::GravarCampos() {
  Tabela->DefinirValor("DESCRICAO", Valor(Descricao.toStdString()));
  Tabela->DefinirValor("APELIDO", Valor(Apelido.toStdString()));
  Tabela->DefinirValor("RASTREADOR", Valor(Rastreador ? "T" : "F"));
  Tabela->DefinirValor("IDENTIFICADOR", Valor(Identificador.toStdString()));
  Tabela->DefinirValor("CABECALHO", Valor(Cabecalho.toStdString()));
  // Written for a new row only. An edit leaves both columns alone; otherwise editing a deactivated
  // type would make it active again.
  if (Tabela->Estado() == tabelas::EstadoTabela::Insercao) {
    Tabela->DefinirValor("APAGADO", Valor("F"));
    Tabela->DefinirValor("INATIVO", Valor("F"));
  }
}

// These are the codes stored in TIPOEVENTO. The dialog's list is filled from LegendasTiposEvento
// and its index is looked up here, so the two lists must keep the same length and order: index 4
// is "CPC" here and "Check Point PC" there.
const QStringList& TEvento::TiposEvento() {
  static const QStringList t = {"DIN", "HNC", "EPC", "SPC", "CPC", "NPI", "NPF", "DII", "DIF"};
  return t;
}

const QStringList& TEvento::LegendasTiposEvento() {
  static const QStringList t = {
      "Dinâmico",       "Horário não Comprido",      "Entrada em PC",          "Saída de PC",
      "Check Point PC", "Notificação Parada Início", "Notificação Parada Fim", "Disponível Inicio",
      "Disponível Fim"};
  return t;
}

QString TEvento::ObterTexto() {
  const QString d = TInterface::ObterTexto();
  // An event "Porta" with identifier "12" reads "Porta » [12] Disponível para alarme" when it may
  // raise alarms, and ends after the bracket and a space when it may not.
  return d.isEmpty() ? d
                     : QString("%1 » [%2] %3").arg(d, Identificador, DispararAlarme ? "Disponível para alarme" : "");
}

bool TEvento::Dialogo() {
  TfrmInformarEventos d(Formulario);
  d.DefinirLista(Tabela, Modo);
  // InserirItem sets Modo to 3 and EditarItem sets it to 2. A new event opens with the dialog's
  // own defaults, apart from the description and the execution list.
  const bool novo = Modo == 3;
  d.edtDescricao->setText(Descricao);
  d.cbxInstanciaExecucao->setCurrentIndex(novo ? 0 : InstanciaExecucao);
  if (!novo) {
    d.edtIdentificador->setText(Identificador);
    d.edtEventoConcatenado->setText(EventoConcatenado);
    // An unknown type opens on the first.
    d.cbxTipoEvento->setCurrentIndex(std::max<qsizetype>(0, TiposEvento().indexOf(TipoEvento)));
    d.cbxDispararAlarme->setChecked(DispararAlarme);
    // Set by hand because the dialog ties the two boxes through clicked, which setChecked does not
    // emit. Without this line an event that raises alarms would open with its speed box locked.
    d.cbxMostrarVelocidade->setEnabled(DispararAlarme);
    d.cbxMostrarVelocidade->setChecked(MostrarVelocidade);
    // In spite of its name, a ticked ckInvisivel means visible: its caption is "Visível para
    // planos de viagem - Eventos".
    d.ckInvisivel->setChecked(VisivelEventos);
    d.ckPcs->setChecked(VisivelPC);
    d.ckRotas->setChecked(VisivelRTS);
    d.ckCes->setChecked(VisivelCES);
  }
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Descricao = d.edtDescricao->text().trimmed();
  EventoConcatenado = d.edtEventoConcatenado->text().trimmed();
  Identificador = novo ? d.edtIdentificador->text().trimmed() : d.edtIdentificador->text();
  bool numero = false;
  // The address is the identifier read as a number: "0012" gives 12. An empty text gives 0, and so
  // does one too large for an int, such as "9999999999", which the ten-digit field lets in.
  Endereco = Identificador.trimmed().toInt(&numero);
  if (!numero) Endereco = 0;
  DispararAlarme = d.cbxDispararAlarme->isChecked();
  MostrarVelocidade = d.cbxMostrarVelocidade->isChecked();
  VisivelEventos = d.ckInvisivel->isChecked();
  VisivelPC = d.ckPcs->isChecked();
  VisivelRTS = d.ckRotas->isChecked();
  VisivelCES = d.ckCes->isChecked();
  InstanciaExecucao = std::max(0, d.cbxInstanciaExecucao->currentIndex());
  // value() gives an empty text for an index outside the list, and GravarCampos then stores "DIN".
  TipoEvento = TiposEvento().value(d.cbxTipoEvento->currentIndex());
  return true;
}

bool TEvento::Novo() { return Dialogo(); }
bool TEvento::Editar() { return Dialogo(); }

// Asks the server whether something depends on the event, and puts the extra question only when
// the answer is yes. The base Apagar then marks the row.
bool TEvento::Apagar() {
  auto* dm = ServicosListas().Modulo;
  try {
    if (dm && dm->ServidorDB().PossuiDependenciaEvento(Codigo) &&
        Confirmar("Existem Alarmes cadastrados com este evento! Deseja apagar?", Formulario) != 1)
      return false;
  } catch (const std::exception& e) {
    // Without the answer the event stays.
    if (ServicosListas().Log) ServicosListas().Log("frmTecnologiaEdit.TEvento.Apagar", &e);
    return false;
  }
  return TInterface::Apagar();
}

void TEvento::GravarCampos() {
  auto sn = [](bool b) { return Valor(b ? "T" : "F"); };
  Tabela->DefinirValor("DESCRICAO", Valor(Descricao.toStdString()));
  Tabela->DefinirValor("ENDERECO", Valor(std::to_string(Endereco)));
  // An empty text is stored as null, so the column tells "no joined event" apart from a value.
  Tabela->DefinirValor("EVENTO_CONCATENADO",
                       EventoConcatenado.isEmpty() ? Valor() : Valor(EventoConcatenado.toStdString()));
  Tabela->DefinirValor("IDENTIFICADOR", Valor(Identificador.toStdString()));
  Tabela->DefinirValor("DISPARAR_ALARME", sn(DispararAlarme));
  Tabela->DefinirValor("MOSTRARVELOCIDADE_ALARME", sn(MostrarVelocidade));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_EVENTOS", sn(VisivelEventos));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_PC", sn(VisivelPC));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_RTS", sn(VisivelRTS));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_CES", sn(VisivelCES));
  // Stores one letter of kInstancias, picked by the list's index; the remainder keeps the index
  // inside the three letters. CarregarTipos turns the letter back into the index with indexOf on
  // the same string, so reordering the letters would change the meaning of stored rows.
  Tabela->DefinirValor("INSTANCIAEXECUCAO", Valor(std::string(1, kInstancias[InstanciaExecucao % 3])));
  Tabela->DefinirValor("TIPOEVENTO", Valor(TipoEvento.isEmpty() ? "DIN" : TipoEvento.toStdString()));
  if (Tabela->Estado() == tabelas::EstadoTabela::Insercao) {
    Tabela->DefinirValor("APAGADO", Valor("F"));
    Tabela->DefinirValor("INATIVO", Valor("F"));
  }
}

// The codes stored in RESPOSTACOMANDO, in step with LegendasTiposComando: an entry added to one
// needs its partner at the same place in the other. TComando::Dialogo also counts on "DIN" being
// at index 4.
const QStringList& TComando::TiposComando() {
  static const QStringList t = {"ITR", "TTR", "BHR", "EMM", "DIN", "AAE", "OLA", "EST", "AEV", "EMC", "OBM", "ENA"};
  return t;
}

const QStringList& TComando::LegendasTiposComando() {
  static const QStringList t = {"Iniciar Tempo Real",
                                "Parar Tempo Real",
                                "Obter Histórico Rastreamento",
                                "Enviar Mensagem p/ o Motorista",
                                "Dinâmico",
                                "Alterar Alarmes Enviado para Dispositivo",
                                "Obter Localização Atual",
                                "Obter Estatístico",
                                "Alterar Estatístico do Veículo",
                                "Enviar Macros",
                                "Obter Macros do Veículo",
                                "Envio Tamuk"};
  return t;
}

QString TComando::ObterTexto() {
  // The fourth entry is blank, for the visibility that TSistema uses and the command dialog does
  // not offer.
  static const QStringList visibilidades = {"Script", "Operador", "Script e Operador", ""};
  static const QStringList execucoes = {"ZORO", "Servidor", "ZORO e Servidor"};
  const QString d = TInterface::ObterTexto();
  // A command "Ligar" with identifier "5", visibility 1 and execution 1 reads "Ligar » [5]
  // Operador - Servidor".
  return d.isEmpty() ? d
                     : QString("%1 » [%2] %3 - %4")
                           .arg(d, Identificador, visibilidades.value(InstanciaVisibilidade),
                                execucoes.value(InstanciaExecucao));
}

bool TComando::Dialogo() {
  TfrmInformarComando d(Formulario);
  d.DefinirLista(Tabela, Modo);
  const bool novo = Modo == 3;
  d.edtDescricao->setText(Descricao);
  // The list has three entries, 0 to 2, while the item's value can reach 3; the limit keeps such
  // an item from opening with nothing chosen. A new command opens on "Script e Usuário".
  d.cbxInstanciaVisibilidade->setCurrentIndex(novo ? 2 : std::min(InstanciaVisibilidade, 2));
  d.cbxInstanciaExecucao->setCurrentIndex(novo ? 0 : InstanciaExecucao);
  if (!novo) {
    d.edtIdentificador->setText(Identificador);
    // An unknown type opens on "Dinâmico".
    const qsizetype tipo = TiposComando().indexOf(RespostaComando);
    d.cbxTipoComando->setCurrentIndex(tipo < 0 ? 4 : tipo);
    d.edtTimeOut->setText(TimeoutReconexao);
    // These ticks are set after the visibility list, whose change runs AjustarVisibilidade. That
    // method runs again when the dialog is shown, so for visibility "Usuário" its fixed values win
    // over what is set here.
    d.cbxExclusivo->setChecked(Exclusivo);
    d.ckInvisivel->setChecked(VisivelEventos);
    d.ckPcs->setChecked(VisivelPC);
    d.ckRotas->setChecked(VisivelRTS);
    d.ckCes->setChecked(VisivelCES);
  }
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Descricao = d.edtDescricao->text().trimmed();
  Exclusivo = d.cbxExclusivo->isChecked();
  Identificador = d.edtIdentificador->text();
  InstanciaVisibilidade = std::max(0, d.cbxInstanciaVisibilidade->currentIndex());
  InstanciaExecucao = std::max(0, d.cbxInstanciaExecucao->currentIndex());
  VisivelEventos = d.ckInvisivel->isChecked();
  VisivelPC = d.ckPcs->isChecked();
  VisivelRTS = d.ckRotas->isChecked();
  VisivelCES = d.ckCes->isChecked();
  RespostaComando = TiposComando().value(d.cbxTipoComando->currentIndex());
  // Not a choice in the dialog: a command accepted here has this set, whatever its row held
  // before.
  AguardarReconexao = true;
  TimeoutReconexao = d.edtTimeOut->text();
  // An ordinary new command has no system function. An edited one keeps the code it was loaded
  // with.
  if (novo) CodigoTipoComando = 0;
  return true;
}

bool TComando::Novo() { return Dialogo(); }
bool TComando::Editar() { return Dialogo(); }

// Also writes the TSistema items, which share the command's table and members; the values they fix
// in their dialog go out through these same lines.
void TComando::GravarCampos() {
  auto sn = [](bool b) { return Valor(b ? "T" : "F"); };
  // "hh:mm" or "00:00" when the text is no valid time (the empty mask "  :  " among them).
  const QTime hora = QTime::fromString(TimeoutReconexao, "hh:mm");
  Tabela->DefinirValor("DESCRICAO", Valor(Descricao.toStdString()));
  Tabela->DefinirValor("EXCLUSIVO", sn(Exclusivo));
  Tabela->DefinirValor("IDENTIFICADOR", Valor(Identificador.toStdString()));
  // The dialog of an ordinary command gives 0 to 2; index 3 comes from TSistema. CarregarTipos
  // tells the two kinds apart by this column when the editor opens again.
  Tabela->DefinirValor("INSTANCIAVISIBILIDADE", Valor(std::string(1, kVisibilidades[InstanciaVisibilidade % 4])));
  Tabela->DefinirValor("INSTANCIAEXECUCAO", Valor(std::string(1, kExecucoes[InstanciaExecucao % 3])));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_EVENTOS", sn(VisivelEventos));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_PC", sn(VisivelPC));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_RTS", sn(VisivelRTS));
  Tabela->DefinirValor("VISIVEL_PLANOVIAGEM_CES", sn(VisivelCES));
  // TSistema clears its type when it is new, so such a command is stored as "DIN".
  Tabela->DefinirValor("RESPOSTACOMANDO", Valor(RespostaComando.isEmpty() ? "DIN" : RespostaComando.toStdString()));
  Tabela->DefinirValor("AGUARDAR_RECONEXAO", sn(AguardarReconexao));
  Tabela->DefinirValor("TIMEOUT_RECONEXAO", Valor(hora.isValid() ? hora.toString("hh:mm").toStdString() : "00:00"));
  // A zero is stored as null, and InteiroCampo turns the null back into 0 on loading.
  Tabela->DefinirValor("CODIGOTIPOCOMANDO", CodigoTipoComando ? Valor(CodigoTipoComando) : Valor());
  if (Tabela->Estado() == tabelas::EstadoTabela::Insercao) {
    Tabela->DefinirValor("APAGADO", Valor("F"));
    Tabela->DefinirValor("INATIVO", Valor("F"));
  }
}

QString TSistema::ObterTexto() {
  const QString d = TInterface::ObterTexto();
  return d.isEmpty() ? d : QString("%1 » [%2]").arg(d, Identificador);
}

// Edits just the description, identifier and system function. The other members are fixed once,
// when the command is new; on an edit they go back to the row as they were loaded.
bool TSistema::Dialogo() {
  TfrmInformarComandoSistema d(Formulario, Formulario->qryTipoComando());
  d.DefinirLista(Tabela, Modo);
  const bool novo = Modo == 3;
  d.edtDescricao->setText(Descricao);
  if (!novo) {
    d.edtIdentificador->setText(Identificador);
    // Choosing the stored kind also enables the save button, through the list's change signal. If
    // the kind is no longer in the list, the button stays locked until another is chosen.
    d.EscolherTipo(CodigoTipoComando);
  }
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Descricao = d.edtDescricao->text().trimmed();
  Identificador = d.edtIdentificador->text();
  CodigoTipoComando = d.TipoEscolhido();
  if (novo) {
    // What the command's writes store for a travel-plan command: no plan visibility, no reconnection.
    Exclusivo = true;
    InstanciaVisibilidade = 3;
    InstanciaExecucao = 0;
    VisivelEventos = VisivelPC = VisivelRTS = VisivelCES = false;
    RespostaComando.clear();
    AguardarReconexao = false;
    TimeoutReconexao = "00:00";
  }
  return true;
}

bool TSistema::Novo() { return Dialogo(); }
bool TSistema::Editar() { return Dialogo(); }

}  // namespace itens_tecnologia

TfrmInformarComandoSistema::TfrmInformarComandoSistema(QWidget* dono, tabelas::Tabela& tipos)
    : TfrmInformarDescricao(dono) {
  setWindowTitle("Informar dados do Comando");
  // Stops the base dialog's reaction to typing, so the description stays as the user types it.
  disconnect(edtDescricao, &QLineEdit::textEdited, this, nullptr);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel("Função do Sistema", this), 0, 0);
  cbxTipoComandos = new QComboBox(this);
  cbxTipoComandos->setObjectName("cbxTipoComandos");
  // Filling the list moves the cursor of the editor's table, so a caller must not count on its
  // place. The key of each kind goes along as the entry's data, which TipoEscolhido and
  // EscolherTipo work with.
  if (tipos.Ativa())
    for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo())
      cbxTipoComandos->addItem(TextoCampo(tipos, "DESCRICAO"), InteiroCampo(tipos, "CODIGO"));
  // Adding the first entry to an empty list makes it current. Clearing the choice forces the user
  // to pick a kind, as saving depends on it.
  cbxTipoComandos->setCurrentIndex(-1);
  g->addWidget(cbxTipoComandos, 0, 1);
  g->addWidget(new QLabel("Identificador", this), 1, 0);
  edtIdentificador = new QLineEdit(this);
  edtIdentificador->setObjectName("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  g->addWidget(edtIdentificador, 1, 1);
  // Goes in just before the last entry of the base layout, so what the base dialog put last stays
  // at the bottom.
  if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(v->count() - 1, g);
  btnSalvar->setEnabled(false);
  connect(cbxTipoComandos, &QComboBox::currentIndexChanged, this,
          [this] { btnSalvar->setEnabled(TipoEscolhido() > 0); });
}

// A result of 0 means that nothing is chosen; the save button is enabled only for a value above 0.
int TfrmInformarComandoSistema::TipoEscolhido() const {
  return cbxTipoComandos->currentIndex() < 0 ? 0 : cbxTipoComandos->currentData().toInt();
}

void TfrmInformarComandoSistema::EscolherTipo(int codigo) {
  // A kind no longer listed leaves the choice empty.
  const int i = codigo > 0 ? cbxTipoComandos->findData(codigo) : -1;
  if (i >= 0) cbxTipoComandos->setCurrentIndex(i);
}

TfrmInformarComando::TfrmInformarComando(QWidget* dono) : TfrmInformarDescricao(dono) {
  setWindowTitle("Informar dados do Comando");
  disconnect(edtDescricao, &QLineEdit::textEdited, this, nullptr);
  auto* g = new QGridLayout;
  auto lista = [&](int linha, const char* rotulo, const char* nome, const QStringList& itens) {
    g->addWidget(new QLabel(rotulo, this), linha, 0);
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    c->addItems(itens);
    g->addWidget(c, linha, 1);
    return c;
  };
  cbxInstanciaVisibilidade =
      lista(0, "Instância de Visualização", "cbxInstanciaVisibilidade", {"Script", "Usuário", "Script e Usuário"});
  g->addWidget(new QLabel("Identificador", this), 1, 0);
  edtIdentificador = new QLineEdit(this);
  edtIdentificador->setObjectName("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  g->addWidget(edtIdentificador, 1, 1);
  cbxInstanciaExecucao =
      lista(2, "Instância de Execução", "cbxInstanciaExecucao", {"ZORO", "Servidor", "ZORO e Servidor"});
  cbxTipoComando = lista(3, "Tipo do Comando", "cbxTipoComando", itens_tecnologia::TComando::LegendasTiposComando());
  // Leaves the type unchosen, so that Salvar can tell a new command for which no type was picked.
  cbxTipoComando->setCurrentIndex(-1);
  g->addWidget(new QLabel("TimeOut", this), 4, 0);
  edtTimeOut = new QLineEdit(this);
  edtTimeOut->setObjectName("edtTimeOut");
  // The mask lets digits in around a fixed colon but does not make the text a valid time.
  // TComando::GravarCampos settles that and stores "00:00" for a text such as "99:99".
  edtTimeOut->setInputMask("90:00;_");
  g->addWidget(edtTimeOut, 4, 1);
  auto caixa = [&](int linha, const char* legenda, const char* nome) {
    auto* c = new QCheckBox(legenda, this);
    c->setObjectName(nome);
    // The boxes start ticked, and TComando::Dialogo does not set them for a new command, so that
    // one starts exclusive and visible in the four travel-plan places.
    c->setChecked(true);
    g->addWidget(c, linha, 0, 1, 2);
    return c;
  };
  cbxExclusivo = caixa(5, "Uso exclusivo do dispositivo", "cbxExclusivo");
  cbxExclusivo->setEnabled(false);
  ckCes = caixa(6, "Visível para planos de viagem - CES", "ckCes");
  ckRotas = caixa(7, "Visível para planos de viagem - RTS", "ckRotas");
  ckPcs = caixa(8, "Visível para planos de viagem - PCS", "ckPcs");
  ckInvisivel = caixa(9, "Visível para planos de viagem - Eventos", "ckInvisivel");
  if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(v->count() - 1, g);
  // Connected once the lists are filled, so building the dialog does not trigger the adjustment.
  // Only the visibility list affects its result; for the other two it repeats the same state.
  for (QComboBox* c : {cbxInstanciaVisibilidade, cbxInstanciaExecucao, cbxTipoComando})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { AjustarVisibilidade(); });
  // The base handler is taken off so that a click goes through Salvar, which checks the type
  // before it lets the base save run.
  disconnect(btnSalvar, &QPushButton::clicked, this, nullptr);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Salvar(); });
}

// Index 1 is "Usuário": such a command is forced to exclusive use, hidden from travel plans, and
// its boxes are locked. Going back to another entry unlocks the boxes but does not bring the old
// ticks back: after 2, 1, 2 the four visibility boxes are enabled and empty.
void TfrmInformarComando::AjustarVisibilidade() {
  const bool usuario = cbxInstanciaVisibilidade->currentIndex() == 1;
  cbxExclusivo->setEnabled(!usuario);
  if (usuario) cbxExclusivo->setChecked(true);
  for (QCheckBox* c : {ckCes, ckRotas, ckPcs, ckInvisivel}) {
    c->setEnabled(!usuario);
    if (usuario) c->setChecked(false);
  }
}

void TfrmInformarComando::showEvent(QShowEvent* e) {
  TfrmInformarDescricao::showEvent(e);
  // The caller fills the boxes between construction and showing, so the rule is applied once more
  // here, on the values that will be seen.
  AjustarVisibilidade();
}

// Refuses to close without a type and puts the focus on the list; otherwise the base dialog's save
// goes on with its own checks.
void TfrmInformarComando::Salvar() {
  if (cbxTipoComando->currentIndex() < 0) {
    Mensagem("Informe o tipo do comando.", this);
    cbxTipoComando->setFocus();
    return;
  }
  btnSalvarClick();
}

TfrmInformarEventos::TfrmInformarEventos(QWidget* dono) : TfrmInformarDescricao(dono) {
  setWindowTitle("Informar Dados do Evento");
  disconnect(edtDescricao, &QLineEdit::textEdited, this, nullptr);
  auto* g = new QGridLayout;
  // One validator serves both number fields and belongs to the dialog, since a line edit does not
  // take ownership of it. The pattern also accepts an empty text.
  auto* digitos = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  auto edit = [&](int linha, const char* rotulo, const char* nome) {
    g->addWidget(new QLabel(rotulo, this), linha, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(10);
    e->setValidator(digitos);  // digits only
    g->addWidget(e, linha, 1);
    return e;
  };
  edtIdentificador = edit(0, "Identificador", "edtIdentificador");
  g->addWidget(new QLabel("Instância de Execução", this), 1, 0);
  cbxInstanciaExecucao = new QComboBox(this);
  cbxInstanciaExecucao->setObjectName("cbxInstanciaExecucao");
  cbxInstanciaExecucao->addItems({"ZORO", "Servidor", "ZORO e Servidor"});
  g->addWidget(cbxInstanciaExecucao, 1, 1);
  g->addWidget(new QLabel("Tipo do Evento", this), 2, 0);
  cbxTipoEvento = new QComboBox(this);
  cbxTipoEvento->setObjectName("cbxTipoEvento");
  cbxTipoEvento->addItems(itens_tecnologia::TEvento::LegendasTiposEvento());
  // No type is preset for a new event, and Salvar insists on one. An edited event gets its stored
  // type in TEvento::Dialogo.
  cbxTipoEvento->setCurrentIndex(-1);
  g->addWidget(cbxTipoEvento, 2, 1);
  edtEventoConcatenado = edit(3, "Evento Concatenado", "edtEventoConcatenado");
  auto caixa = [&](int linha, const char* legenda, const char* nome) {
    auto* c = new QCheckBox(legenda, this);
    c->setObjectName(nome);
    g->addWidget(c, linha, 0, 1, 2);
    return c;
  };
  cbxDispararAlarme = caixa(4, "Disponível para alarmes", "cbxDispararAlarme");
  cbxMostrarVelocidade = caixa(5, "Mostrar Velocidade no alarme", "cbxMostrarVelocidade");
  cbxMostrarVelocidade->setEnabled(false);
  ckInvisivel = caixa(6, "Visível para planos de viagem - Eventos", "ckInvisivel");
  ckPcs = caixa(7, "Visível para planos de viagem - PCS", "ckPcs");
  ckRotas = caixa(8, "Visível para planos de viagem - RTS", "ckRotas");
  ckCes = caixa(9, "Visível para planos de viagem - CES", "ckCes");
  if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(v->count() - 1, g);
  // Reacts to the user's click only. Taking the alarm away also clears the speed box, so a speed
  // setting is not saved for an event without alarm.
  connect(cbxDispararAlarme, &QCheckBox::clicked, this, [this](bool marcado) {
    cbxMostrarVelocidade->setEnabled(marcado);
    if (!marcado) cbxMostrarVelocidade->setChecked(false);
  });
  // Replaces the base handler, so the type check in Salvar comes before the base save.
  disconnect(btnSalvar, &QPushButton::clicked, this, nullptr);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Salvar(); });
}

void TfrmInformarEventos::Salvar() {
  if (cbxTipoEvento->currentIndex() < 0) {
    Mensagem("Informe o tipo do evento.", this);
    cbxTipoEvento->setFocus();
    return;
  }
  btnSalvarClick();
}

TfrmInformarDispositivo::TfrmInformarDispositivo(QWidget* dono) : TfrmInformarDescricao(dono) {
  setWindowTitle("Dados do Dispositivo");
  // The device type's description keeps its letter case.
  disconnect(edtDescricao, &QLineEdit::textEdited, this, nullptr);
  auto* g = new QGridLayout;
  auto edit = [&](int linha, const char* rotulo, const char* nome, int tamanho) {
    g->addWidget(new QLabel(rotulo, this), linha, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    g->addWidget(e, linha, 1);
    return e;
  };
  edtApelido = edit(0, "Apelido", "edtApelido", 10);
  cbxRastreador = new QCheckBox("Rastreador", this);
  cbxRastreador->setObjectName("cbxRastreador");
  g->addWidget(cbxRastreador, 1, 1);
  edtIdentificador = edit(2, "Identificador", "edtIdentificador", 10);
  // The header is a single character.
  edtCabecalho = edit(3, "Cabeçalho", "edtCabecalho", 1);
  if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(v->count() - 1, g);
  btnSalvar->setEnabled(false);
  // textChanged also fires when the dialog is filled by code, so an edited type with a nickname
  // opens with the save button enabled. With a blank nickname it stays locked until something
  // other than spaces is typed.
  connect(edtApelido, &QLineEdit::textChanged, this,
          [this](const QString& t) { btnSalvar->setEnabled(!t.trimmed().isEmpty()); });
}

using namespace itens_tecnologia;

// ---- the editor

TfrmTecnologiaEdit::TfrmTecnologiaEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmTecnologiaEdit") {
  setWindowTitle("Cadastro de Tecnologias e Dispositivos");
  // The tables form a chain: technology, device type, then events and commands, then the
  // parameters of each. A detail table shows the rows of its master's current row, so moving a
  // master changes what can be found below it. This is what the Posicionar methods rely on.
  qryTecnologias_ = std::make_unique<tabelas::Tabela>("Tecnologias.Edita", FonteCadastros());
  qryTiposDispositivos_ = std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivos", FonteCadastros());
  qryTiposDispositivos_->DefinirMestre(*qryTecnologias_, "CODIGO", "CODIGOTECNOLOGIA");
  qryEventos_ = std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosEventos", FonteCadastros());
  qryEventos_->DefinirMestre(*qryTiposDispositivos_, "CODIGO", "CODIGOTIPODISPOSITIVO");
  qryComandos_ = std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosComandos", FonteCadastros());
  qryComandos_->DefinirMestre(*qryTiposDispositivos_, "CODIGO", "CODIGOTIPODISPOSITIVO");
  qryEventosParametros_ =
      std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosEventosParam", FonteCadastros());
  qryEventosParametros_->DefinirMestre(*qryEventos_, "CODIGO", "CODIGODISPOSITIVOEVENTOS");
  qryComandosParam_ = std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosComandosParam", FonteCadastros());
  qryComandosParam_->DefinirMestre(*qryComandos_, "CODIGO", "CODIGODISPOSITIVOCOMANDO");
  qryParametrosDispositivos_ =
      std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosConfiguracoesGerais", FonteCadastros());
  // The two CG tables hang directly on the device type, with no event or command between, and
  // their key column is spelt differently from the one events and commands use.
  qryParametrosDispositivos_->DefinirMestre(*qryTiposDispositivos_, "CODIGO", "CODIGOTIPO_DISPOSITIVO");
  qryCG_Parametros_ =
      std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosConfiguracoesVeiculos", FonteCadastros());
  qryCG_Parametros_->DefinirMestre(*qryTiposDispositivos_, "CODIGO", "CODIGOTIPO_DISPOSITIVO");
  // A CG parameter belongs to the vehicle's CG when it is made in that tab.
  for (auto* t : {qryParametrosDispositivos_.get(), qryCG_Parametros_.get()})
    t->AoNovoRegistro = [this](tabelas::Tabela& t) {
      // The tab open at the moment the row is created decides the value, so the tab must not
      // change between the menu action and the insertion.
      t.DefinirValor("CG_VEICULO", Valor(pgDispositivos->currentWidget() == trvVeiculoOperacao ? "T" : "F"));
      t.DefinirValor("INVISIVEL_PLANOVIAGEM", Valor("F"));
    };
  for (auto* t : {qryEventosParametros_.get(), qryComandosParam_.get()})
    t->AoNovoRegistro = [](tabelas::Tabela& t) {
      // Parameters start visible in travel plans, not deleted and active.
      t.DefinirValor("INVISIVEL_PLANOVIAGEM", Valor("F"));
      t.DefinirValor("APAGADO", Valor("F"));
      t.DefinirValor("INATIVO", Valor("F"));
    };
  cdsListaParametros_ = std::make_unique<tabelas::Tabela>();
  qryFlags_ = std::make_unique<tabelas::Tabela>("Flags.Tecnologias", FonteCadastros());
  qryTipoComando_ = std::make_unique<tabelas::Tabela>("Tecnologias.TiposDispositivosTiposComandos", FonteCadastros());
  // Makes the technology row the form's main record, which the header fields bound further down
  // through Ligar read and write.
  DefinirTabela(qryTecnologias_.get());
  qryTecnologias_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("ENVIAR_PLANOVIAGEM", Valor("F"));
    t.DefinirValor("TEMPOREAL_INTELIGENTE", Valor("F"));
    t.DefinirValor("APAGADO", Valor("F"));
  };

  auto* cabecalho = new QWidget(this);
  auto* g = new QGridLayout(cabecalho);
  g->addWidget(new QLabel("Tecnologias", cabecalho), 0, 0);
  edtTecnologias = new QLineEdit(cabecalho);
  edtTecnologias->setObjectName("edtTecnologias");
  edtTecnologias->setMaxLength(64);
  g->addWidget(edtTecnologias, 0, 1);
  g->addWidget(new QLabel("Identificador", cabecalho), 0, 2);
  edtIdentificador = new QLineEdit(cabecalho);
  edtIdentificador->setObjectName("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  g->addWidget(edtIdentificador, 0, 3);
  cbxEnviarPlano = new QCheckBox("Enviar Plano de Viagem para o ZORO.", cabecalho);
  cbxEnviarPlano->setObjectName("cbxEnviarPlano");
  cbxTempoRealInteligente = new QCheckBox("Ligar pontos no histórico de rastreamento.", cabecalho);
  cbxTempoRealInteligente->setObjectName("cbxTempoRealInteligente");
  g->addWidget(cbxEnviarPlano, 1, 1);
  g->addWidget(cbxTempoRealInteligente, 1, 3);

  pgDispositivos = new QTabWidget(this);
  pgDispositivos->setObjectName("pgDispositivos");
  // Builds one tab with its tree. The tabs must be added in the order devices, device CG, vehicle
  // CG, because ArvoreAtual picks the tree by tab index.
  auto arvore = [&](const char* nome, const char* aba) {
    auto* t = new QTreeWidget(pgDispositivos);
    t->setObjectName(nome);
    t->setHeaderHidden(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->setDragEnabled(true);
    t->setAcceptDrops(true);
    t->setDragDropMode(QAbstractItemView::DragDrop);
    // Two filters are needed: key events reach the tree itself, while drops reach its viewport.
    // eventFilter handles both.
    t->installEventFilter(this);
    t->viewport()->installEventFilter(this);
    pgDispositivos->addTab(t, aba);
    return t;
  };
  trvDispositivos = arvore("trvDispositivos", "Dispositivos Ativos");
  trvCg = arvore("trvCg", "CG do Dispositivo");
  trvVeiculoOperacao = arvore("trvVeiculoOperacao", "CG do Veiculo");
  pgFlags = new QWidget(pgDispositivos);
  pgFlags->setObjectName("pgFlags");
  new QVBoxLayout(pgFlags);
  pgDispositivos->addTab(pgFlags, "Flags");
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) {
    l->insertWidget(0, cabecalho);
    l->insertWidget(1, pgDispositivos, 1);
  }
  resize(760, 560);

  Ligar(edtTecnologias, "DESCRICAO");
  Ligar(edtIdentificador, "IDENTIFICADOR");
  Ligar(cbxEnviarPlano, "ENVIAR_PLANOVIAGEM");
  Ligar(cbxTempoRealInteligente, "TEMPOREAL_INTELIGENTE");
  // Leaving this field is the moment when the root node takes over the typed name.
  edtTecnologias->installEventFilter(this);

  pmDispositivos = new QMenu(this);
  // The Tag property is the menu group that MostrarAcoes shows or hides. Group 0 is left alone
  // there and has to be shown or hidden by name.
  auto acao = [&](const char* nome, const char* legenda, int grupo, auto f) {
    QAction* a = pmDispositivos->addAction(legenda);
    a->setObjectName(nome);
    a->setProperty("Tag", grupo);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  actInserirDispositivo =
      acao("actInserirDispositivo", "Inserir Dispositivo", 1, [this] { actInserirDispositivoExecute(); });
  // The toggle, edit and delete of a kind, each after positioning its tables on the node.
  using TPosicionar = void (TfrmTecnologiaEdit::*)(QTreeWidgetItem*);
  // Builds the three actions of one kind around a pointer to its positioning method. Positioning
  // has to come first in each: the item writes to the row its table stands on, and browsing the
  // tree does not move the tables.
  auto acoes = [&](int grupo, const char* tipo, const char* legenda, TPosicionar posicionar) {
    const QString t = tipo;
    // The temporary behind constData lives until the call ends, and acao has copied the name into
    // the action by then.
    QAction* ativar = acao(("actAtivar" + t).toUtf8().constData(), "", grupo, [this, posicionar] {
      (this->*posicionar)(NoSelecionado());
      if (TInterface* i = Item(NoSelecionado())) AlternarAtivo(*i);
    });
    QAction* editar = acao(("actEditar" + t).toUtf8().constData(), "", grupo, [this, posicionar] {
      (this->*posicionar)(NoSelecionado());
      EditarItem();
    });
    QAction* apagar = acao(("actApagar" + t).toUtf8().constData(), "", grupo, [this, posicionar] {
      // Asked before positioning, so a refused delete moves no table.
      if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
      (this->*posicionar)(NoSelecionado());
      ApagarItem();
    });
    // Just a starting caption: MostrarMenuDispositivos sets "Ativar" or "Desativar" to suit the
    // selected item each time the menu opens for it.
    ativar->setText(QString("Desativar %1").arg(legenda));
    editar->setText(QString("Editar %1").arg(legenda));
    apagar->setText(QString("Apagar %1").arg(legenda));
    return std::array<QAction*, 3>{ativar, editar, apagar};
  };
  // tuple_cat turns the array into a tuple, which tie can then spread over the three members in
  // the order toggle, edit, delete.
  std::tie(actAtivarDispositivo, actEditarDispositivo, actApagarDispositivo) =
      std::tuple_cat(acoes(2, "Dispositivo", "Dispositivo", &TfrmTecnologiaEdit::PosicionarTipoDispositivo));
  std::tie(actAtivarEvento, actEditarEvento, actApagarEvento) =
      std::tuple_cat(acoes(3, "Evento", "Evento", &TfrmTecnologiaEdit::PosicionarEvento));
  actInserirEvento = acao("actInserirEvento", "Inserir Evento", 6, [this] { actInserirEventoExecute(); });
  std::tie(actAtivarComando, actEditarComando, actApagarComando) =
      std::tuple_cat(acoes(4, "Comando", "Comando", &TfrmTecnologiaEdit::PosicionarComando));
  actInserirComando = acao("actInserirComando", "Inserir Comando", 7, [this] { actInserirComandoExecute(); });
  actInserirComandoSistema = acao("actInserirComandoSistema", "Inserir Comando de Plano de Viagem", 8,
                                  [this] { actInserirComandoSistemaExecute(); });
  std::tie(actAtivarParametro, actEditarParametro, actApagarParametro) =
      std::tuple_cat(acoes(5, "Parametro", "Parametro", &TfrmTecnologiaEdit::PosicionarParametro));
  actEditarParametro->setText("Editar Parametros");
  // Shown beside the event and command groups.
  actInserirParametro = acao("actInserirParametro", "Inserir Parametro", 0, [this] { actInserirParametroExecute(); });
  pmCg = new QMenu(this);
  auto acaoCg = [&](const char* nome, const char* legenda, auto f) {
    QAction* a = pmCg->addAction(legenda);
    a->setObjectName(nome);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  // A CG parameter is found below its device type in the table of its tree.
  auto posicionarCg = [this] {
    QTreeWidgetItem* no = NoSelecionado();
    if (!no || !no->parent()) return;
    PosicionarTipoDispositivo(no->parent());
    // Uses the table recorded in the item instead of choosing by tab, because a parameter inserted
    // in the vehicle's tab belongs to the device table.
    if (TInterface* i = Item(no); i && i->Tabela) LocalizarRegistro(*i->Tabela, no);
  };
  actInserirParametroCg =
      acaoCg("actInserirParametroCg", "Inserir Parametro", [this] { actInserirParametroExecute(); });
  actEditarParametroCg = acaoCg("actEditarParametroCg", "Editar Parametros", [this, posicionarCg] {
    posicionarCg();
    EditarItem();
  });
  actApagarParametroCg = acaoCg("actApagarParametroCg", "Apagar Parametro", [this, posicionarCg] {
    if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
    posicionarCg();
    ApagarItem();
  });
  for (QTreeWidget* a : {trvCg, trvVeiculoOperacao})
    connect(a, &QTreeWidget::customContextMenuRequested, this, [this, a](const QPoint& p) {
      // A right click first selects the node under the mouse, because the actions work on the
      // selection. Over an empty area nothing is selected and the menu does not open.
      a->setCurrentItem(a->itemAt(p));
      if (!a->itemAt(p)) a->clearSelection();
      if (MostrarMenuCg()) pmCg->exec(a->viewport()->mapToGlobal(p));
    });
  connect(trvDispositivos, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    trvDispositivos->setCurrentItem(trvDispositivos->itemAt(p));
    if (!trvDispositivos->itemAt(p)) trvDispositivos->clearSelection();
    if (MostrarMenuDispositivos()) pmDispositivos->exec(trvDispositivos->viewport()->mapToGlobal(p));
  });
  // Connected last: adding the first tab already changes the current one, and AoTrocarAba must not
  // run on a half-built form.
  connect(pgDispositivos, &QTabWidget::currentChanged, this, [this] { AoTrocarAba(); });
}

// The flags screen works on the catalogue in qryFlags_. Deleting it in the destructor's body
// removes it before the member tables are destroyed. A null pointer, when that tab is not open,
// does no harm.
TfrmTecnologiaEdit::~TfrmTecnologiaEdit() { delete flags_; }

void TfrmTecnologiaEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    // Set before loading, so a further show event, even one raised while FormShow runs, does not
    // load the trees again.
    mostrado_ = true;
    FormShow();
  }
}

// Gives null for no node and also for a folder, whose empty data reads as 0. Callers lean on this:
// a dynamic_cast of null is null, so folders fall through the tests on kinds.
TInterface* TfrmTecnologiaEdit::Item(QTreeWidgetItem* no) {
  return no ? reinterpret_cast<TInterface*>(no->data(0, kPapelItem).value<quintptr>()) : nullptr;
}

QString TfrmTecnologiaEdit::Pasta(QTreeWidgetItem* no) { return no ? no->data(0, kPapelPasta).toString() : QString(); }

QTreeWidget* TfrmTecnologiaEdit::ArvoreAtual() const {
  const int aba = pgDispositivos->currentIndex();
  // Tabs 1 and 2 are the CG trees. On any other tab, Flags included, the devices tree is the
  // answer, so the result is not null.
  return aba == 1 ? trvCg : aba == 2 ? trvVeiculoOperacao : trvDispositivos;
}

QTreeWidgetItem* TfrmTecnologiaEdit::NoSelecionado() const {
  QTreeWidgetItem* no = ArvoreAtual()->currentItem();
  // A node can stay current after its selection was cleared; it does not count as chosen then.
  return no && no->isSelected() ? no : nullptr;
}

// The editor keeps ownership for as long as it lives, and nodes hold bare addresses. An item stays
// here after its node is deleted, which keeps other nodes that share it valid. The objects do not
// move when the list grows, as it holds pointers to them.
TInterface* TfrmTecnologiaEdit::Guardar(std::unique_ptr<TInterface> item) {
  item->Formulario = this;
  itens_.push_back(std::move(item));
  return itens_.back().get();
}

QTreeWidgetItem* TfrmTecnologiaEdit::AdicionarNo(QTreeWidget* arvore, QTreeWidgetItem* pai, TInterface* item) {
  auto* no = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(arvore);
  no->setData(0, kPapelItem, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
  // Asking for the text can open the item's dialog when the description is empty, so the item must
  // have its Formulario by now; Guardar sets it.
  no->setText(0, item->ObterTexto());
  return no;
}

QTreeWidgetItem* TfrmTecnologiaEdit::AdicionarPasta(QTreeWidgetItem* pai, const QString& nome) {
  auto* no = new QTreeWidgetItem(pai);
  no->setText(0, nome);
  // A folder has no item; this name is what Pasta returns and what the menus compare.
  no->setData(0, kPapelPasta, nome);
  return no;
}

// Adds a node for each device type of the current technology, and what lies below it. The nested
// loops work because moving the device type cursor changes the rows its detail tables show. With
// pastas true the type gets folders with events and commands, otherwise its CG parameters
// directly.
void TfrmTecnologiaEdit::CarregarTipos(QTreeWidget* arvore, QTreeWidgetItem* raiz, bool pastas, TfrmAguarde* aguarde) {
  auto& t = *qryTiposDispositivos_;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    if (aguarde) {
      aguarde->SetMensagem(QString("Carregando Dispositivos Cadastrados: %1").arg(TextoCampo(t, "DESCRICAO")));
      aguarde->Incrementar();
    }
    auto d = std::make_unique<TTipoDispositivo>();
    d->Tabela = &t;
    d->Codigo = InteiroCampo(t, "CODIGO");
    d->Descricao = TextoCampo(t, "DESCRICAO");
    d->Apelido = TextoCampo(t, "APELIDO");
    d->Rastreador = TextoCampo(t, "RASTREADOR") == "T";
    d->Identificador = TextoCampo(t, "IDENTIFICADOR");
    d->Cabecalho = TextoCampo(t, "CABECALHO");
    d->Inativo = TextoCampo(t, "INATIVO") == "T";
    // Read before the item is handed over, as d is empty after the move. An inactive type still
    // gets its node, so that it can be activated again, but nothing is loaded below it.
    const bool ativo = !d->Inativo;
    QTreeWidgetItem* no = AdicionarNo(arvore, raiz, Guardar(std::move(d)));
    if (!ativo) continue;
    if (!pastas) {
      const bool veiculo = arvore == trvVeiculoOperacao;
      CarregarParametrosCg(arvore, no, veiculo ? *qryCG_Parametros_ : *qryParametrosDispositivos_, veiculo);
      continue;
    }
    // The folders must be there before the rows are read: the loops below hang events on child 0,
    // commands on child 1 and travel-plan commands on child 2.
    for (const char* p : kPastas) AdicionarPasta(no, p);
    auto& ev = *qryEventos_;
    for (ev.Primeiro(); !ev.Eof(); ev.Proximo()) {
      auto e = std::make_unique<TEvento>();
      e->Tabela = &ev;
      e->Codigo = InteiroCampo(ev, "CODIGO");
      e->Descricao = TextoCampo(ev, "DESCRICAO");
      e->Identificador = TextoCampo(ev, "IDENTIFICADOR");
      e->Inativo = TextoCampo(ev, "INATIVO") == "T";
      e->EventoConcatenado = TextoCampo(ev, "EVENTO_CONCATENADO");
      e->TipoEvento = TextoCampo(ev, "TIPOEVENTO");
      e->Endereco = TextoCampo(ev, "ENDERECO").toInt();
      e->DispararAlarme = TextoCampo(ev, "DISPARAR_ALARME") == "T";
      e->MostrarVelocidade = TextoCampo(ev, "MOSTRARVELOCIDADE_ALARME") == "T";
      // A null counts as visible here, unlike the alarm flags above, where a null counts as off.
      e->VisivelEventos = TextoCampo(ev, "VISIVEL_PLANOVIAGEM_EVENTOS") != "F";
      e->VisivelPC = TextoCampo(ev, "VISIVEL_PLANOVIAGEM_PC") != "F";
      e->VisivelRTS = TextoCampo(ev, "VISIVEL_PLANOVIAGEM_RTS") != "F";
      e->VisivelCES = TextoCampo(ev, "VISIVEL_PLANOVIAGEM_CES") != "F";
      // An unknown letter gives -1 in indexOf, and the limit turns that into 0, the first entry of
      // the list.
      e->InstanciaExecucao =
          std::max<qsizetype>(0, QString(TEvento::kInstancias).indexOf(TextoCampo(ev, "INSTANCIAEXECUCAO")));
      const bool eventoAtivo = !e->Inativo;
      QTreeWidgetItem* noEvento = AdicionarNo(arvore, no->child(0), Guardar(std::move(e)));
      // An inactive event keeps its node but shows no parameters. Commands are treated the same
      // way.
      if (eventoAtivo) CarregarParametros(arvore, noEvento, *qryEventosParametros_);
    }
    // Commands of visibility "I" are travel-plan commands, under their own folder.
    auto& cm = *qryComandos_;
    for (cm.Primeiro(); !cm.Eof(); cm.Proximo()) {
      const bool sistema = TextoCampo(cm, "INSTANCIAVISIBILIDADE") == "I";
      // The class chosen here decides which text the node shows and which dialog an edit opens;
      // the columns read below are the same for both.
      std::unique_ptr<TComando> c = sistema ? std::make_unique<TSistema>() : std::make_unique<TComando>();
      c->Tabela = &cm;
      c->Codigo = InteiroCampo(cm, "CODIGO");
      c->Descricao = TextoCampo(cm, "DESCRICAO");
      c->Identificador = TextoCampo(cm, "IDENTIFICADOR");
      c->Inativo = TextoCampo(cm, "INATIVO") == "T";
      c->Exclusivo = TextoCampo(cm, "EXCLUSIVO") == "T";
      c->InstanciaVisibilidade =
          std::max<qsizetype>(0, QString(TComando::kVisibilidades).indexOf(TextoCampo(cm, "INSTANCIAVISIBILIDADE")));
      c->InstanciaExecucao =
          std::max<qsizetype>(0, QString(TComando::kExecucoes).indexOf(TextoCampo(cm, "INSTANCIAEXECUCAO")));
      c->CodigoTipoComando = InteiroCampo(cm, "CODIGOTIPOCOMANDO");
      c->VisivelEventos = TextoCampo(cm, "VISIVEL_PLANOVIAGEM_EVENTOS") != "F";
      c->VisivelPC = TextoCampo(cm, "VISIVEL_PLANOVIAGEM_PC") != "F";
      c->VisivelRTS = TextoCampo(cm, "VISIVEL_PLANOVIAGEM_RTS") != "F";
      c->VisivelCES = TextoCampo(cm, "VISIVEL_PLANOVIAGEM_CES") != "F";
      c->RespostaComando = TextoCampo(cm, "RESPOSTACOMANDO");
      c->AguardarReconexao = TextoCampo(cm, "AGUARDAR_RECONEXAO") == "T";
      c->TimeoutReconexao = TextoCampo(cm, "TIMEOUT_RECONEXAO");
      const bool comandoAtivo = !c->Inativo;
      QTreeWidgetItem* noComando = AdicionarNo(arvore, no->child(sistema ? 2 : 1), Guardar(std::move(c)));
      if (comandoAtivo) CarregarParametros(arvore, noComando, *qryComandosParam_);
    }
  }
}

namespace {
// The columns both parameter kinds read.
template <class P>
std::unique_ptr<P> LerParametro(tabelas::Tabela& t) {
  auto p = std::make_unique<P>();
  p->Tabela = &t;
  p->Codigo = InteiroCampo(t, "CODIGO");
  p->Descricao = TextoCampo(t, "DESCRICAO");
  p->Mascara = TextoCampo(t, "MASCARA");
  p->ValorFixo = TextoCampo(t, "VALORFIXO");
  p->Invisivel = TextoCampo(t, "INVISIVEL_PLANOVIAGEM") == "T";
  p->Escala = TextoCampo(t, "ESCALA");
  p->Arredondamento = TextoCampo(t, "ARREDONDAMENTO");
  p->TamanhoBytes = InteiroCampo(t, "TAMANHOBYTES");
  p->IntervaloMinimo = InteiroCampo(t, "INTERVALOMINIMO");
  // Read through text because InteiroCampo narrows to int: a maximum of 4294967295 for a four-byte
  // field would not fit there.
  p->IntervaloMaximo = TextoCampo(t, "INTERVALOMAXIMO").toLongLong();
  p->TipoCampo = TextoCampo(t, "TIPO_CAMPO");
  return p;
}
}  // namespace

void TfrmTecnologiaEdit::CarregarParametros(QTreeWidget* arvore, QTreeWidgetItem* pai, tabelas::Tabela& t) {
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    // A row without a description gets no node, because an item with an empty one would ask for it
    // in a dialog while the tree is loading.
    if (TextoCampo(t, "DESCRICAO").trimmed().isEmpty()) continue;
    auto p = LerParametro<TParametro>(t);
    p->Inativo = TextoCampo(t, "INATIVO") == "T";
    p->TempoValidacao = InteiroCampo(t, "TEMPO_VALIDACAO") != 0;
    AdicionarNo(arvore, pai, Guardar(std::move(p)));
  }
}

// Loads the rows of one CG tab. A row whose CG_VEICULO is "T" belongs to the vehicle's tab; one
// with "F" or null belongs to the device's. With veiculo false, a "T" row is skipped.
void TfrmTecnologiaEdit::CarregarParametrosCg(QTreeWidget* arvore, QTreeWidgetItem* pai, tabelas::Tabela& t,
                                              bool veiculo) {
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    if ((TextoCampo(t, "CG_VEICULO") == "T") != veiculo || TextoCampo(t, "DESCRICAO").trimmed().isEmpty()) continue;
    auto p = LerParametro<TParametroDispositivo>(t);
    p->Identificador = TextoCampo(t, "IDENTIFICAO");
    // A null or an unknown value becomes "F", so the item holds one of two values.
    p->Telemetria = TextoCampo(t, "TELEMETRIA") == "T" ? "T" : "F";
    AdicionarNo(arvore, pai, Guardar(std::move(p)));
  }
}

// Opens the technology by its code, builds the trees in tab order, then prepares the row for
// editing and fills the header fields. Each tree gets items of its own for the same rows, so a
// change to an item shows up only where that same item is used.
void TfrmTecnologiaEdit::FormShow() {
  // The trees are browsed in every mode; their menus open only in modes 0 and 1.
  for (QTreeWidget* t : {trvDispositivos, trvCg, trvVeiculoOperacao}) t->setEnabled(true);
  pgDispositivos->setEnabled(true);
  pgDispositivos->setCurrentWidget(trvDispositivos);
  // A technology of many device types takes a while: each device type's name is shown as it loads.
  TfrmAguarde aguarde(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    qryTecnologias_->Fechar();
    // The table is closed first and opened after, so that the query runs with the new code.
    qryTecnologias_->DefinirParametro("CODIGO", Valor(Codigo));
    qryTecnologias_->Abrir();
    qryTipoComando_->Fechar();
    qryTipoComando_->Abrir();
    aguarde.Mostrar(0);
    aguarde.repaint();
    for (QTreeWidget* arvore : {trvDispositivos, trvCg, trvVeiculoOperacao}) {
      // The vehicle's CG tab loads without texts, after the two that show them.
      TfrmAguarde* passo = arvore == trvVeiculoOperacao ? nullptr : &aguarde;
      auto& t = *qryTecnologias_;
      for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        if (passo) {
          // The technology cursor stands on this row, so the count is that of its own device
          // types.
          passo->Progresso->setMaximum(qryTiposDispositivos_->QuantidadeRegistros());
          passo->Progresso->setValue(0);
        }
        auto tec = std::make_unique<TTecnologia>();
        tec->Tabela = &t;
        tec->Codigo = InteiroCampo(t, "CODIGO");
        tec->Descricao = TextoCampo(t, "DESCRICAO");
        tec->Identificador = TextoCampo(t, "IDENTIFICADOR");
        tec->EnviarPlanoViagem = TextoCampo(t, "ENVIAR_PLANOVIAGEM") == "T";
        tec->TempoRealInteligente = TextoCampo(t, "TEMPOREAL_INTELIGENTE") == "T";
        QTreeWidgetItem* raiz = AdicionarNo(arvore, nullptr, Guardar(std::move(tec)));
        CarregarTipos(arvore, raiz, arvore == trvDispositivos, passo);
      }
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmTecnologiaEdit.FormShow", &e);
  }
  // No root means that no row was read, as for a new technology; one is then created with a
  // placeholder name.
  if (trvDispositivos->topLevelItemCount() == 0) {
    CriarTecnologia();
  } else {
    // The loops leave the cursor past the last row. Going back to the first one brings the
    // technology and its detail rows back for the header fields and for insertions.
    qryTecnologias_->Primeiro();
    // On the form, Modo 2 is the read-only view: no editing and no menus. This is not the items'
    // Modo, where 2 stands for an edit and 3 for an insertion.
    if (Modo != 2) qryTecnologias_->Editar();
    trvDispositivos->topLevelItem(0)->setExpanded(true);
  }
  for (QTreeWidget* t : {trvCg, trvVeiculoOperacao}) {
    if (t->topLevelItemCount() == 0 && trvDispositivos->topLevelItemCount() > 0)
      AdicionarNo(t, nullptr, Item(trvDispositivos->topLevelItem(0)));
    if (t->topLevelItemCount() > 0) t->topLevelItem(0)->setExpanded(true);
  }
  // Comes after positioning, because the bound fields show the row the table stands on.
  ExibirCampos();
  aguarde.Fechar();
  // Outside the try block, so an exception caught during loading still gets the normal cursor
  // back.
  QApplication::restoreOverrideCursor();
}

// Gives a new technology a row and a root in each tree. If the table is already in edit, that row
// is used and no second one is added.
void TfrmTecnologiaEdit::CriarTecnologia() {
  auto& t = *qryTecnologias_;
  if (!EmEdicao(t)) {
    t.Acrescentar();
    // A temporary key, so that the device types added before the save follow the new row.
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("DESCRICAO", Valor(kNovaTecnologia));
    // Stored at once, so the device types have a master row to belong to, then put back in edit so
    // that the header fields can write to it.
    t.Gravar();
    t.Editar();
  }
  auto tec = std::make_unique<TTecnologia>();
  tec->Tabela = &t;
  tec->Descricao = kNovaTecnologia;
  tec->Modo = 3;
  // The three roots share this one item, unlike the roots of a loaded technology.
  TInterface* item = Guardar(std::move(tec));
  for (QTreeWidget* a : {trvDispositivos, trvCg, trvVeiculoOperacao})
    if (a->topLevelItemCount() == 0) AdicionarNo(a, nullptr, item);
}

// Does nothing for a folder, a null node or a closed table: the cursor then stays on whatever row
// it had.
void TfrmTecnologiaEdit::LocalizarRegistro(tabelas::Tabela& t, QTreeWidgetItem* no) {
  if (TInterface* i = Item(no); i && t.Ativa()) t.Localizar("CODIGO", {Valor(i->Codigo)});
}

// Must run before the events, commands or CG parameters of the type are searched, since they
// follow this table's current row.
void TfrmTecnologiaEdit::PosicionarTipoDispositivo(QTreeWidgetItem* no) {
  LocalizarRegistro(*qryTiposDispositivos_, no);
}

namespace {
// A node below a folder of a device type: the type, then the row in its table.
void PosicionarAbaixoDoTipo(TfrmTecnologiaEdit& f, tabelas::Tabela& t, QTreeWidgetItem* no) {
  if (!no || !no->parent()) return;
  // An event or command sits two levels below its type: the parent is the folder, the folder's
  // parent is the type. A missing grandparent is passed as null, which LocalizarRegistro ignores.
  f.PosicionarTipoDispositivo(no->parent()->parent());
  f.LocalizarRegistro(t, no);
}
}  // namespace

void TfrmTecnologiaEdit::PosicionarEvento(QTreeWidgetItem* no) { PosicionarAbaixoDoTipo(*this, *qryEventos_, no); }
void TfrmTecnologiaEdit::PosicionarComando(QTreeWidgetItem* no) { PosicionarAbaixoDoTipo(*this, *qryComandos_, no); }

// The parent's kind tells which table holds the parameter. The parent is positioned first, itself
// after its device type, so the search runs among the parent's own rows. A parent that is not an
// event is treated as a command, travel-plan commands included.
void TfrmTecnologiaEdit::PosicionarParametro(QTreeWidgetItem* no) {
  if (!no || !no->parent()) return;
  QTreeWidgetItem* pai = no->parent();
  if (dynamic_cast<TEvento*>(Item(pai))) {
    PosicionarEvento(pai);
    LocalizarRegistro(*qryEventosParametros_, no);
  } else {
    PosicionarComando(pai);
    LocalizarRegistro(*qryComandosParam_, no);
  }
}

// In the CG trees the device type is the direct parent, with no folder between.
void TfrmTecnologiaEdit::PosicionarParametroDispositivo(QTreeWidgetItem* no) {
  if (!no || !no->parent()) return;
  PosicionarTipoDispositivo(no->parent());
  LocalizarRegistro(*qryParametrosDispositivos_, no);
}

void TfrmTecnologiaEdit::PosicionarParametroVeiculo(QTreeWidgetItem* no) {
  if (!no || !no->parent()) return;
  PosicionarTipoDispositivo(no->parent());
  LocalizarRegistro(*qryCG_Parametros_, no);
}

// The selected node becomes the parent of the new parameter, and its kind decides the table. Its
// row is positioned first, because the new row is tied to the master row current at that moment.
void TfrmTecnologiaEdit::actInserirParametroExecute() {
  QTreeWidgetItem* no = NoSelecionado();
  TInterface* item = Item(no);
  if (!item) return;
  if (dynamic_cast<TEvento*>(item)) {
    PosicionarEvento(no);
    auto p = std::make_unique<TParametro>();
    p->Tabela = qryEventosParametros_.get();
    InserirItem(std::move(p), no);
  } else if (dynamic_cast<TComando*>(item)) {
    PosicionarComando(no);
    auto p = std::make_unique<TParametro>();
    p->Tabela = qryComandosParam_.get();
    InserirItem(std::move(p), no);
  } else if (dynamic_cast<TTipoDispositivo*>(item) && ArvoreAtual() != trvDispositivos) {
    // Both CG tabs insert into the type's every-parameter table.
    PosicionarTipoDispositivo(no);
    auto p = std::make_unique<TParametroDispositivo>();
    p->Tabela = qryParametrosDispositivos_.get();
    InserirItem(std::move(p), no);
  }
}

// Decides which entries the CG menu shows and returns false when it should not open: in read-only
// mode, without a selection, or on the root. A device type offers the insertion; a parameter
// offers edit and delete.
bool TfrmTecnologiaEdit::MostrarMenuCg() {
  QTreeWidget* a = ArvoreAtual();
  if (a == trvDispositivos) return false;
  QTreeWidgetItem* no = a->currentItem();
  if (Modo == 2 || !no || !no->isSelected()) return false;
  TInterface* item = Item(no);
  const bool tipo = dynamic_cast<TTipoDispositivo*>(item) != nullptr;
  const bool parametro = dynamic_cast<TParametroDispositivo*>(item) != nullptr;
  if (!tipo && !parametro) return false;
  actInserirParametroCg->setVisible(tipo);
  actEditarParametroCg->setVisible(parametro);
  actApagarParametroCg->setVisible(parametro);
  return true;
}

// The index must be the one of the selected folder in kPastas; on another node the call does
// nothing and the unused item is freed with its pointer. The folder's parent is the device type
// the new row belongs to.
void TfrmTecnologiaEdit::InserirNaPasta(int pasta, std::unique_ptr<TInterface> item) {
  QTreeWidgetItem* no = NoSelecionado();
  if (Pasta(no) != kPastas[pasta]) return;
  PosicionarTipoDispositivo(no->parent());
  InserirItem(std::move(item), no);
}

void TfrmTecnologiaEdit::actInserirEventoExecute() {
  auto e = std::make_unique<TEvento>();
  e->Tabela = qryEventos_.get();
  InserirNaPasta(0, std::move(e));
}

void TfrmTecnologiaEdit::actInserirComandoExecute() {
  auto c = std::make_unique<TComando>();
  c->Tabela = qryComandos_.get();
  InserirNaPasta(1, std::move(c));
}

void TfrmTecnologiaEdit::actInserirComandoSistemaExecute() {
  auto c = std::make_unique<TSistema>();
  c->Tabela = qryComandos_.get();
  InserirNaPasta(2, std::move(c));
}

void TfrmTecnologiaEdit::MostrarAcoes(int grupo) {
  // Actions with Tag 0 are skipped, which leaves actInserirParametro as MostrarMenuDispositivos
  // set it.
  for (QAction* a : pmDispositivos->actions())
    if (const int tag = a->property("Tag").toInt(); tag != 0) a->setVisible(tag == grupo);
}

// Prepares the menu for the selected node and returns whether to open it. The tests go by the
// item's class and then, for nodes without an item, by folder name. A travel-plan command is a
// TComando too, so it gets the command group.
bool TfrmTecnologiaEdit::MostrarMenuDispositivos() {
  QTreeWidgetItem* no = trvDispositivos->currentItem();
  if (Modo == 2 || !no || !no->isSelected()) return false;
  TInterface* item = Item(no);
  // Set apart from the groups, since it goes with both the event group and the command group.
  actInserirParametro->setVisible(dynamic_cast<TEvento*>(item) || dynamic_cast<TComando*>(item));
  if (dynamic_cast<TParametro*>(item)) {
    MostrarAcoes(5);
    actAtivarParametro->setText(item->Inativo ? "Ativar Parâmetro" : "Desativar Parâmetro");
    return true;
  }
  if (dynamic_cast<TTecnologia*>(item)) {
    MostrarAcoes(1);
    return true;
  }
  if (dynamic_cast<TTipoDispositivo*>(item)) {
    MostrarAcoes(2);
    actAtivarDispositivo->setText(item->Inativo ? "Ativar Dispositivo" : "Desativar Dispositivo");
    return true;
  }
  if (dynamic_cast<TEvento*>(item)) {
    MostrarAcoes(3);
    actAtivarEvento->setText(item->Inativo ? "Ativar Evento" : "Desativar Evento");
    return true;
  }
  if (dynamic_cast<TComando*>(item)) {
    MostrarAcoes(4);
    actAtivarComando->setText(item->Inativo ? "Ativar Comando" : "Desativar Comando");
    return true;
  }
  if (Pasta(no) == kPastas[0]) {
    MostrarAcoes(6);
    return true;
  }
  if (Pasta(no) == kPastas[1]) {
    MostrarAcoes(7);
    return true;
  }
  if (Pasta(no) == kPastas[2]) {
    // The header box as it stands on the screen, saved or not.
    if (cbxEnviarPlano->isChecked()) {
      MostrarAcoes(8);
      return true;
    }
    Mensagem("Opção disponível apenas para tecnologias que podem enviar plano de viagem para o ZORO", this);
  }
  return false;
}

// The item needs its form and mode before Inserir, which opens the dialog and looks at the
// selection. It is handed to the editor only when the row was stored, so after a cancel it is
// freed here and null is returned. The pai given must be the selected node, as Inserir takes the
// position from the selection.
QTreeWidgetItem* TfrmTecnologiaEdit::InserirItem(std::unique_ptr<TInterface> item, QTreeWidgetItem* pai) {
  item->Formulario = this;
  item->Modo = 3;
  item->Inativo = false;
  if (!item->Inserir()) return nullptr;
  TInterface* guardado = Guardar(std::move(item));
  QTreeWidgetItem* no = AdicionarNo(ArvoreAtual(), pai, guardado);
  // A new device type also appears in the CG trees, under their roots. The nodes share one item,
  // which is how EditarItem can rename them together.
  if (dynamic_cast<TTipoDispositivo*>(guardado))
    for (QTreeWidget* a : {trvCg, trvVeiculoOperacao})
      if (a != ArvoreAtual() && a->topLevelItemCount() > 0) AdicionarNo(a, a->topLevelItem(0), guardado);
  // The new node is selected so that the next action works on it.
  ArvoreAtual()->setCurrentItem(no);
  no->setSelected(true);
  return no;
}

// Works on the root only. The folders are added after a successful insertion, in the order of
// kPastas, just as CarregarTipos does for stored types.
void TfrmTecnologiaEdit::actInserirDispositivoExecute() {
  QTreeWidgetItem* pai = NoSelecionado();
  if (!pai || !dynamic_cast<TTecnologia*>(Item(pai))) return;
  auto d = std::make_unique<TTipoDispositivo>();
  d->Tabela = qryTiposDispositivos_.get();
  if (QTreeWidgetItem* no = InserirItem(std::move(d), pai))
    for (const char* p : kPastas) AdicionarPasta(no, p);
}

// Expects the caller to have positioned the tables on the selected node. The texts are refreshed
// only when Alterar reports a stored change.
void TfrmTecnologiaEdit::EditarItem() {
  QTreeWidgetItem* no = NoSelecionado();
  TInterface* item = Item(no);
  if (!item) return;
  item->Modo = 2;
  if (!item->Alterar()) return;
  // The node shows the item in every tree that holds it.
  for (QTreeWidget* a : {trvDispositivos, trvCg, trvVeiculoOperacao})
    for (QTreeWidgetItemIterator it(a); *it; ++it)
      if (Item(*it) == item) (*it)->setText(0, item->ObterTexto());
}

void TfrmTecnologiaEdit::ApagarItem() {
  QTreeWidgetItem* no = NoSelecionado();
  TInterface* item = Item(no);
  // The item itself is not freed, so a node left in another tree still points to a living object.
  if (!item || !item->Apagar()) return;
  // A device type's node in the vehicle's CG tab stays until the editor opens again.
  const bool tipo = dynamic_cast<TTipoDispositivo*>(item) != nullptr;
  for (QTreeWidget* a : {trvDispositivos, trvCg, trvVeiculoOperacao}) {
    if (tipo && a == trvVeiculoOperacao) continue;
    for (QTreeWidgetItemIterator it(a); *it;) {
      QTreeWidgetItem* n = *it;
      // The iterator moves on before the node is deleted, so it does not stand on the node that
      // goes.
      ++it;
      if (Item(n) == item) {
        while (*it && n->indexOfChild(*it) >= 0) ++it;
        delete n;
      }
    }
  }
}

// Switches to the opposite of the current state after a question: an inactive item is asked about
// activation and gets INATIVO "F", an active one gets "T". The caller has positioned the master
// tables.
void TfrmTecnologiaEdit::AlternarAtivo(TInterface& item) {
  const bool ativar = item.Inativo;
  if (Confirmar(ativar ? "Deseja ativar a opção selecionada?" : "Deseja desativar a opção selecionada?", this) != 1)
    return;
  if (!item.Tabela || !item.Tabela->Localizar("CODIGO", {Valor(item.Codigo)})) return;
  GarantirEdicao(*item.Tabela);
  item.Tabela->DefinirValor("INATIVO", Valor(ativar ? "F" : "T"));
  item.Tabela->Gravar();
  // Changed only once the row is stored, so the menu caption, which reads this member, matches the
  // table.
  item.Inativo = !ativar;
}

void TfrmTecnologiaEdit::GravarPosicao(TInterface& item, int posicao) {
  // A table without a position column is skipped quietly; its nodes still move on the screen.
  if (!item.Tabela || item.Tabela->IndiceCampo("POSICAO") < 0) return;
  if (!item.Tabela->Localizar("CODIGO", {Valor(item.Codigo)})) return;
  GarantirEdicao(*item.Tabela);
  item.Tabela->DefinirValor("POSICAO", Valor(posicao));
  item.Tabela->Gravar();
}

// Moves a node among its siblings while Ctrl is held and writes the new positions. Both nodes must
// have an item of exactly the same class and the same parent, so roots and folders do not move.
// Returns false when nothing was moved.
bool TfrmTecnologiaEdit::MoverNo(QTreeWidget* arvore, QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo) {
  if (!Reordenando || !arrastado || !alvo || arrastado == alvo) return false;
  TInterface *a = Item(arrastado), *b = Item(alvo);
  QTreeWidgetItem* pai = arrastado->parent();
  // The null tests must come before typeid, which throws when it is given a null pointer's object.
  if (!a || !b || typeid(*a) != typeid(*b) || pai != alvo->parent() || !pai) return false;
  // Both indexes are taken before the node is removed. Dragging child 1 onto child 3: once it is
  // out, the target is at 2, and the node goes in at 3. Dragging child 3 onto child 1: the target
  // stays at 1 and the node goes in there.
  const int i = pai->indexOfChild(arrastado), t = pai->indexOfChild(alvo);
  pai->takeChild(i);
  // Before the target when it was above; just after it otherwise.
  pai->insertChild(t < i ? t : pai->indexOfChild(alvo) + 1, arrastado);
  // Only the children between the two places have a new index, so only their rows are written: for
  // a move from 3 to 1 these are 1, 2 and 3. Each row is reached through its masters first, by the
  // method for its kind.
  for (int p = std::min(i, t); p <= std::max(i, t); ++p)
    if (TInterface* item = Item(pai->child(p))) {
      if (dynamic_cast<TTipoDispositivo*>(item)) PosicionarTipoDispositivo(pai->child(p));
      if (dynamic_cast<TEvento*>(item)) PosicionarEvento(pai->child(p));
      if (dynamic_cast<TComando*>(item)) PosicionarComando(pai->child(p));
      if (dynamic_cast<TParametro*>(item)) PosicionarParametro(pai->child(p));
      if (dynamic_cast<TParametroDispositivo*>(item))
        (this->*(arvore == trvCg ? &TfrmTecnologiaEdit::PosicionarParametroDispositivo
                                 : &TfrmTecnologiaEdit::PosicionarParametroVeiculo))(pai->child(p));
      GravarPosicao(*item, p);
    }
  // Taking the node out of the tree lost its place as the current one; it is given back here.
  arvore->setCurrentItem(arrastado);
  return true;
}

bool TfrmTecnologiaEdit::eventFilter(QObject* alvo, QEvent* e) {
  for (QTreeWidget* a : {trvDispositivos, trvCg, trvVeiculoOperacao}) {
    if (!a) continue;  // still being made
    // Reordenando follows the Ctrl key as the tree sees it: pressed turns it on, released turns it
    // off. MoverNo refuses to work without it.
    if (alvo == a && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control)
      Reordenando = e->type() == QEvent::KeyPress;
    if (alvo == a->viewport() && e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      MoverNo(a, a->currentItem(), a->itemAt(d->position().toPoint()));
      // After a drag that ends as a move, Qt's view removes the source rows itself, which would
      // take away the node MoverNo has just placed. Reporting no action prevents that, and
      // returning true keeps the view's own drop from running.
      d->setDropAction(Qt::IgnoreAction);
      d->accept();
      return true;
    }
  }
  if (edtTecnologias && alvo == edtTecnologias && e->type() == QEvent::FocusOut) AtualizarDescricao();
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// Copies the typed name to the root of the current tree and to its item, and to the flags screen
// when it is open. The other trees are not touched: AoTrocarAba calls this again when their tab is
// opened.
void TfrmTecnologiaEdit::AtualizarDescricao() {
  const QString texto = edtTecnologias->text();
  if (QTreeWidget* a = ArvoreAtual(); a->topLevelItemCount() > 0) {
    a->topLevelItem(0)->setText(0, texto);
    if (TInterface* i = Item(a->topLevelItem(0))) i->Descricao = texto;
  }
  if (flags_) {
    flags_->DescricaoTecnologia = texto;
    flags_->MontarArvore();
  }
}

// The flags screen exists only while its tab is open. It is created on entering and deleted on
// leaving, but its table is the editor's qryFlags_, so changes made there survive the switch until
// the save.
void TfrmTecnologiaEdit::AoTrocarAba() {
  if (pgDispositivos->currentWidget() == pgFlags) {
    if (!flags_) {
      // The screen is the tab's while it shows; the catalogue and its changes stay the editor's.
      flags_ = new TfrmFlags(this, nullptr);
      flags_->DefinirCatalogo(qryFlags_.get());
      // Turns the screen from a window of its own into a plain child of the tab. Its button panel
      // is hidden because the editor's own save sends the flags.
      flags_->setWindowFlags(Qt::Widget);
      flags_->setParent(pgFlags);
      flags_->pnlBotao->hide();
      flags_->CodigoTecnologia = Codigo;
      flags_->DescricaoTecnologia = edtTecnologias->text();
      pgFlags->layout()->addWidget(flags_);
      flags_->show();
    }
  } else if (flags_) {
    delete flags_;
    flags_ = nullptr;
  }
  AtualizarDescricao();
}

// The order matters: checks that can refuse the save come first, then the CG values for the
// vehicles, then the rows. Nothing is sent when the name is blank or already taken.
void TfrmTecnologiaEdit::actGravarExecute() {
  if (edtTecnologias->text().trimmed().isEmpty()) {
    Mensagem("O campo Tecnologias deve ser informado.", this);
    edtTecnologias->setFocus();
    return;
  }
  {
    tabelas::Tabela outras("Tecnologias.VerificarDuplicidade", FonteCadastros());
    const auto& c = qryTecnologias_->ValorCampo("CODIGO");
    // The technology's own code goes along as the query's parameter; a row without a code passes
    // 0.
    outras.DefinirParametro("CODIGO", Valor(c.Nulo() ? 0LL : static_cast<long long>(c.ComoInteiro())));
    outras.Abrir();
    const bool descricao = outras.Localizar("DESCRICAO", {Valor(edtTecnologias->text().toStdString())});
    // An empty identifier is not compared, so several technologies may go without one.
    const bool identificador = !edtIdentificador->text().isEmpty() &&
                               outras.Localizar("IDENTIFICADOR", {Valor(edtIdentificador->text().toStdString())});
    if (descricao || identificador) {
      Mensagem(descricao ? "Já existe uma Tecnologia com esta descrição."
                         : "Já existe uma Tecnologia com este identificador.",
               this);
      (descricao ? edtTecnologias : edtIdentificador)->setFocus();
      return;
    }
  }
  // The vehicles that take a changed CG fixed value get it before the changes go.
  AlteraCRCVeiculos(*qryCG_Parametros_, *qryParametrosDispositivos_);
  // Asked before the base save, because afterwards the changes are no longer pending and the
  // answer would be lost.
  const bool alterou = EmEdicao(*qryTecnologias_) || qryTecnologias_->TemAlteracoesPendentes();
  // The base save closes the editor: the flags go first when the technology exists; a new one's
  // flags take its code once the base save has it.
  const bool nova = qryTecnologias_->ValorCampo("CODIGO").Nulo() || InteiroCampo(*qryTecnologias_, "CODIGO") <= 0;
  if (!nova && qryFlags_->Ativa() && qryFlags_->TemAlteracoesPendentes()) qryFlags_->AplicarAtualizacoes();
  TfrmFormSkinEdit::actGravarExecute();
  if (nova && qryFlags_->Ativa() && qryFlags_->TemAlteracoesPendentes()) {
    // Flags entered before the first save carry technology code 0. They get the code the
    // technology has now and are sent after it, so they do not refer to a technology that does not
    // exist yet.
    for (qryFlags_->Primeiro(); !qryFlags_->Eof(); qryFlags_->Proximo())
      if (InteiroCampo(*qryFlags_, "CODIGO_TECNOLOGIA") == 0) {
        qryFlags_->Editar();
        qryFlags_->DefinirValor("CODIGO_TECNOLOGIA", Valor(Codigo));
        qryFlags_->Gravar();
      }
    qryFlags_->AplicarAtualizacoes();
  }
  // The server is told only when the technology's own table had something to save.
  if (alterou)
    if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouTecnologia(Codigo);
}

}  // namespace cliente
