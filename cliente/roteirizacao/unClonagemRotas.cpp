/*
 * Fills a chain of selectors from three remote tables and sends the chosen codes to the server as
 * one clone command. On the source side each change handler narrows the shared itinerary table
 * with a filter and refills the next selector; that selects its first entry and so runs the next
 * handler, down to the period text. On the target side the operation alone drives both the vehicle
 * and the period lists. The handlers return early while their tables are closed, so FormShow opens
 * the tables before it makes a selection.
 */
#include "cliente/roteirizacao/unClonagemRotas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// The pair of columns a selector is filled from: the one shown and the one kept as the entry's
// data.
struct TCampoLista {
  const char* texto;
  const char* codigo;
};

// Any name other than the three tested gets the period's pair, so a new selector kind needs its
// own line here.
TCampoLista CampoLista(const std::string& campo) {
  if (campo == "OPERACAO") return {"OPERACAO", "CODIGOOPERACAO"};
  if (campo == "VEICULO") return {"VEICULO", "CODIGOVEICULO"};
  if (campo == "ITINERARIO") return {"ITINERARIO", "CODIGO"};
  return {"DESCRICAO", "CODIGO"};  // PERIODO
}

// Code of the selected entry, or 0 when nothing is selected; the filters and the clone command
// then carry that 0.
int Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

}  // namespace

TfrmClonagemRotas::TfrmClonagemRotas(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmClonagemRotas"),
      dm_(dm),
      qryItinerarios("Itinerarios.Clonagem", dm.RemoteAdapterDB()),
      qryVeiculos("Itinerarios.ClonagemVeiculos", dm.RemoteAdapterDB()),
      qryPeriodos("Itinerarios.ClonagemPeriodo", dm.RemoteAdapterDB()) {
  setWindowTitle("Clonagem de Itinerários");
  auto* v = new QVBoxLayout(this);
  auto combo = [this](const char* nome) {
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    c->setMinimumWidth(320);
    return c;
  };
  auto* origem = new QGroupBox("Itinerários", this);
  auto* fo = new QFormLayout(origem);
  cbxOperacoes = combo("cbxOperacoes");
  cbxVeiculo = combo("cbxVeiculo");
  cbxitinerario = combo("cbxitinerario");
  edtPeriodo = new QLineEdit(this);
  edtPeriodo->setObjectName("edtPeriodo");
  edtPeriodo->setReadOnly(true);
  fo->addRow("Selecione a Operação :", cbxOperacoes);
  fo->addRow("Selecione o Veículo :", cbxVeiculo);
  fo->addRow("Selecione o itinerário :", cbxitinerario);
  fo->addRow("Período :", edtPeriodo);
  v->addWidget(origem);
  auto* clone = new QGroupBox("Clone", this);
  auto* fc = new QFormLayout(clone);
  cbxOperacoesClone = combo("cbxOperacoesClone");
  cbxVeiculoClone = combo("cbxVeiculoClone");
  edtDescricaoItinerario = new QLineEdit(this);
  edtDescricaoItinerario->setObjectName("edtDescricaoItinerario");
  edtDescricaoItinerario->setMaxLength(250);
  cbxPeriodo = combo("cbxPeriodo");
  fc->addRow("Selecione a Operação :", cbxOperacoesClone);
  fc->addRow("Selecione o Veículo :", cbxVeiculoClone);
  fc->addRow("Descrição do itinerário :", edtDescricaoItinerario);
  fc->addRow("Período :", cbxPeriodo);
  v->addWidget(clone);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnClonar = new QPushButton("Clonar", this);
  btnClonar->setObjectName("btnClonar");
  // In a dialog an auto-default button can be pressed by Enter; with this off, Enter in the
  // description field doesn't start a clone.
  btnClonar->setAutoDefault(false);
  btnFechar = new QPushButton("Fechar", this);
  btnFechar->setObjectName("btnFechar");
  btnFechar->setAutoDefault(false);
  botoes->addWidget(btnClonar);
  botoes->addWidget(btnFechar);
  v->addLayout(botoes);

  MaiusculasAoDigitar(edtDescricaoItinerario);
  // Connected once all the selectors exist, since each handler reads or refills others.
  connect(cbxOperacoes, &QComboBox::currentIndexChanged, this, [this] { cbxOperacoesChange(); });
  connect(cbxVeiculo, &QComboBox::currentIndexChanged, this, [this] { cbxVeiculoChange(); });
  connect(cbxitinerario, &QComboBox::currentIndexChanged, this, [this] { cbxitinerarioChange(); });
  connect(cbxOperacoesClone, &QComboBox::currentIndexChanged, this, [this] { cbxOperacoesCloneChange(); });
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { close(); });
  AplicarSkin(this);
}

// Rows ("X", 1), ("Y", 2), ("X", 3) leave Y with 2 and then X with 3. The comparison is exact and
// case-sensitive, so "x" would be a separate entry.
void TfrmClonagemRotas::AdicionarEntrada(QComboBox* c, const QString& texto, int codigo) {
  // Adding to an empty combo box selects the entry by itself; unblocked, that would run the change
  // handler and refilter the table while the caller is still walking it.
  const QSignalBlocker b(c);
  const int atual = c->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (atual >= 0) c->removeItem(atual);
  c->addItem(texto, codigo);
  // Leaves nothing selected, so that a later setCurrentIndex(0) is a real change and emits the
  // signal that fills the dependent lists.
  c->setCurrentIndex(-1);
}

// The table is walked as currently filtered, so callers set the filter first. Nothing here may
// touch the table after the selection at the end, because the handler it runs can replace the
// filter and move the cursor.
void TfrmClonagemRotas::PreencherLista(const char* campo, QComboBox* c, tabelas::Tabela& t) {
  const TCampoLista f = CampoLista(campo);
  auto entrada = [&] {
    AdicionarEntrada(c, QString::fromStdString(t.ValorCampo(f.texto).ComoTexto()),
                     static_cast<int>(t.ValorCampo(f.codigo).ComoInteiro()));
  };
  // The caller does the walking here, one call per row, so the list is neither cleared nor given a
  // selection.
  if (std::string(campo) == "OPERACAO") {
    entrada();
    return;
  }
  {
    // The block ends with this scope: clearing stays silent, while the selection below must be
    // heard. For an empty list the index is already -1 and wouldn't change, which is why the
    // signal is then emitted by hand to clear what depends on it.
    const QSignalBlocker b(c);
    c->clear();
  }
  for (t.Primeiro(); !t.Eof(); t.Proximo()) entrada();
  // Selecting the first entry runs the selector's change, so the lists below follow.
  if (c->count() > 0)
    c->setCurrentIndex(0);
  else
    emit c->currentIndexChanged(-1);
}

void TfrmClonagemRotas::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  // Set before loading, so a second show doesn't load again even if the first load threw.
  fMostrado = true;
  FormShow();
}

void TfrmClonagemRotas::FormShow() {
  qryItinerarios.Abrir();
  for (qryItinerarios.Primeiro(); !qryItinerarios.Eof(); qryItinerarios.Proximo())
    PreencherLista("OPERACAO", cbxOperacoes, qryItinerarios);
  // Done after the loop because this selection filters qryItinerarios, the table just walked. The
  // target operation gets no such default: the user has to pick it.
  if (cbxOperacoes->count() > 0) cbxOperacoes->setCurrentIndex(0);
  qryVeiculos.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryVeiculos.Abrir();
  for (qryVeiculos.Primeiro(); !qryVeiculos.Eof(); qryVeiculos.Proximo())
    PreencherLista("OPERACAO", cbxOperacoesClone, qryVeiculos);
  qryPeriodos.Abrir();
}

// Replaces the whole filter, dropping any vehicle condition left from the previous choice;
// otherwise the vehicle list would show only the old vehicle's rows.
void TfrmClonagemRotas::cbxOperacoesChange() {
  if (!qryItinerarios.Ativa()) return;
  qryItinerarios.DefinirFiltro("CODIGOOPERACAO = " + std::to_string(Codigo(cbxOperacoes)));
  qryItinerarios.DefinirFiltrado(true);
  PreencherLista("VEICULO", cbxVeiculo, qryItinerarios);
}

// Repeats the operation's condition because DefinirFiltro is given the complete expression each
// time, and one vehicle may have itineraries in several operations.
void TfrmClonagemRotas::cbxVeiculoChange() {
  if (!qryItinerarios.Ativa()) return;
  qryItinerarios.DefinirFiltro("CODIGOOPERACAO = " + std::to_string(Codigo(cbxOperacoes)) +
                               " AND CODIGOVEICULO = " + std::to_string(Codigo(cbxVeiculo)));
  qryItinerarios.DefinirFiltrado(true);
  PreencherLista("ITINERARIO", cbxitinerario, qryItinerarios);
}

// The text is cleared before the guards, so an empty itinerary list also leaves the period blank.
// The search moves the cursor of the shared table to the chosen row.
void TfrmClonagemRotas::cbxitinerarioChange() {
  edtPeriodo->clear();
  if (!qryItinerarios.Ativa() || cbxitinerario->currentIndex() < 0) return;
  if (qryItinerarios.Localizar("CODIGO", {tabelas::Valor(Codigo(cbxitinerario))}))
    edtPeriodo->setText(QString::fromStdString(qryItinerarios.ValorCampo("PERIODO").ComoTexto()));
}

// Both tables must be open, since one choice filters both. The operation's column has a different
// name in each: CODIGOOPERACAO for vehicles, CODIGOOPERACOES for periods.
void TfrmClonagemRotas::cbxOperacoesCloneChange() {
  if (!qryVeiculos.Ativa() || !qryPeriodos.Ativa() || cbxOperacoesClone->currentIndex() < 0) return;
  const std::string codigo = std::to_string(Codigo(cbxOperacoesClone));
  qryVeiculos.DefinirFiltro("CODIGOOPERACAO = " + codigo);
  qryVeiculos.DefinirFiltrado(true);
  qryPeriodos.DefinirFiltro("CODIGOOPERACOES = " + codigo);
  qryPeriodos.DefinirFiltrado(true);
  PreencherLista("PERIODO", cbxPeriodo, qryPeriodos);
  PreencherLista("VEICULO", cbxVeiculoClone, qryVeiculos);
}

// The conditions are all evaluated first, then tested in array order: only the first failure is
// reported and receives the focus. A description made of spaces counts as missing. The period
// isn't checked, as an operation may have none.
bool TfrmClonagemRotas::ValidarClonagem() {
  struct Checagem {
    bool falhou;
    const char* mensagem;
    QWidget* foco;
  };
  const Checagem checagens[] = {
      {cbxVeiculo->currentIndex() < 0, "Selecione o Veículo", cbxVeiculo},
      {cbxitinerario->currentIndex() < 0, "Informar o Itinerário a ser clonado.", cbxitinerario},
      {cbxOperacoesClone->currentIndex() < 0, "Selecione a Operação", cbxOperacoesClone},
      {cbxVeiculoClone->currentIndex() < 0, "Selecione o Veículo", cbxVeiculoClone},
      {edtDescricaoItinerario->text().trimmed().isEmpty(), "Informar descrição do Itinerário.", edtDescricaoItinerario},
  };
  for (const auto& c : checagens)
    if (c.falhou) {
      Mensagem(c.mensagem, this);
      c.foco->setFocus();
      return false;
    }
  return true;
}

void TfrmClonagemRotas::btnClonarClick() {
  if (!ValidarClonagem()) return;
  try {
    // An operation without periods sends 0.
    const int periodo = cbxPeriodo->count() > 0 ? Codigo(cbxPeriodo) : 0;
    dm_.RemoteAdapterDB()->ExecutarComando("Itinerarios.ClonagemClonar",
                                           {{"CODIGOITINERARIO", Codigo(cbxitinerario)},
                                            {"CODIGOOPERACAO", Codigo(cbxOperacoesClone)},
                                            {"CODIGOVEICULO", Codigo(cbxVeiculoClone)},
                                            {"DESCRICAO", edtDescricaoItinerario->text().toStdString()},
                                            {"CODIGOPERIODO", periodo}});
  } catch (const std::exception& e) {
    // The server's own text is for the log, not the user.
    dm_.Log().AdicionarErroCritico(&e, "TfrmClonagemRotas.btnClonarClick", false);
    Mensagem("Não foi possível efetuar o clone.", this);
    // Without this return the success message would follow the failure. The form stays open with
    // its choices, so the user can try again.
    return;
  }
  Mensagem("Clone efetuado com sucesso.", this);
}

// The factory may be called long after registration, so it holds a weak pointer: it yields null
// once the module is destroyed, and also while no user is logged in.
void RegistrarTelaClonagemRotas(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmClonagemRotas", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmClonagemRotas(dono, *modulo);
  });
}

}  // namespace cliente
