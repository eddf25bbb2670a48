/*
 * Lists the current company's operations, deletes one after checking what depends on it, and
 * clones one through a dialog. The dialog only collects and checks the choices; once it is
 * accepted, the list reads them from it and calls the server. The company is set on the table, as
 * parameter and as filter, before the base class handles the show event. Cloning walks that same
 * table to fill the dialog, so it has to put the filter and the row back. ApagarPendente carries
 * the operation's code from the delete request to the callback that follows the delete.
 */
#include "cliente/cadastros/operacao/unOperacoesBrowse.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/DataAbstract_Intf.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace {

constexpr const char* kDuplicacao = "Operacoes.Valida_Duplicacao";

// May be null, so both callers test it before use.
TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

}  // namespace

TfrmClonagemOperacao::TfrmClonagemOperacao(QWidget* dono) : TfrmFormSkin(dono, "TfrmClonagemOperacao") {
  setWindowTitle("Clonagem de Operações");
  auto* l = new QVBoxLayout(this);
  auto* cabecalho = new QGridLayout;
  cabecalho->addWidget(new QLabel("Operação Original", this), 0, 0);
  cmbOperacoes = new QComboBox(this);
  cmbOperacoes->setObjectName("cmbOperacoes");
  cabecalho->addWidget(cmbOperacoes, 0, 1);
  cabecalho->addWidget(new QLabel("Nova Operação", this), 1, 0);
  edtNovaOperacao = new QLineEdit(this);
  edtNovaOperacao->setObjectName("edtNovaOperacao");
  edtNovaOperacao->setMaxLength(250);
  Maiusculas(edtNovaOperacao);
  cabecalho->addWidget(edtNovaOperacao, 1, 1);
  l->addLayout(cabecalho);
  auto* itens = new QGroupBox("Ítens a Clonar", this);
  auto* g = new QGridLayout(itens);
  int n = 0;
  // Each box starts ticked, so a clone copies everything unless the user takes something out.
  // Boxes fill rows of three: the fifth has n = 4 and lands in row 1, column 1, both counted from
  // 0.
  auto caixa = [&](const char* nome, const char* legenda) {
    auto* c = new QCheckBox(legenda, itens);
    c->setObjectName(nome);
    c->setChecked(true);
    g->addWidget(c, n / 3, n % 3);
    ++n;
    return c;
  };
  chkAlarmes = caixa("chkAlarmes", "Padrões de Alarmes");
  chkCalibragem = caixa("chkCalibragem", "Calibragem");
  chkPeriodos = caixa("chkPeriodos", "Padrões de Visita / Períodos");
  chkTecnologia = caixa("chkTecnologia", "Tecnologia");
  chkClientes = caixa("chkClientes", "Clientes");
  chkReferencias = caixa("chkReferencias", "Referências");
  chkRotas = caixa("chkRotas", "Rotas/Áreas");
  chkSetores = caixa("chkSetores", "Setores");
  chkTelemetria = caixa("chkTelemetria", "Telemetria/Alarme");
  l->addWidget(itens);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnClonar = new QPushButton("Clonar", this);
  btnClonar->setObjectName("btnClonar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnClonar);
  botoes->addWidget(btnCancelar);
  l->addLayout(botoes);
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // The clicked signal is not emitted by setChecked, so when one of these handlers clears a box it
  // does not set off the other.
  connect(chkTecnologia, &QCheckBox::clicked, this, [this] { chkTecnologiaClick(); });
  connect(chkAlarmes, &QCheckBox::clicked, this, [this] { chkAlarmesClick(); });
  // Must be the first entry: CodigoOrigem and btnClonarClick take index 0 to mean that no source
  // was chosen.
  cmbOperacoes->addItem("--Escolha--");
}

void TfrmClonagemOperacao::AdicionarOperacao(const QString& descricao, int codigo) {
  cmbOperacoes->addItem(descricao, codigo);
}

// Returns 0 while no source is chosen; otherwise the code that AdicionarOperacao stored as the
// entry's data.
int TfrmClonagemOperacao::CodigoOrigem() const {
  return cmbOperacoes->currentIndex() > 0 ? cmbOperacoes->currentData().toInt() : 0;
}

operacao::ItensClonagem TfrmClonagemOperacao::Itens() const {
  operacao::ItensClonagem i;
  i.Alarmes = chkAlarmes->isChecked();
  i.Calibragem = chkCalibragem->isChecked();
  i.Periodos = chkPeriodos->isChecked();
  i.Tecnologia = chkTecnologia->isChecked();
  i.Clientes = chkClientes->isChecked();
  i.Referencias = chkReferencias->isChecked();
  i.Rotas = chkRotas->isChecked();
  i.Setores = chkSetores->isChecked();
  i.Telemetria = chkTelemetria->isChecked();
  return i;
}

// The alarm patterns hang on the technology rows: they go only with them.
void TfrmClonagemOperacao::chkTecnologiaClick() {
  // Ticking the technology again does not bring the alarms back; the user has to tick them anew.
  if (!chkTecnologia->isChecked()) chkAlarmes->setChecked(false);
}

// A tick on the alarms is undone at once while the technology is off, which keeps the same rule
// from the other side.
void TfrmClonagemOperacao::chkAlarmesClick() {
  if (chkAlarmes->isChecked() && !chkTecnologia->isChecked()) chkAlarmes->setChecked(false);
}

// Checks run from the cheapest to the one that queries the data source. Each failure shows a
// message and leaves the dialog open with its entries kept; accept is reached only when all have
// passed.
void TfrmClonagemOperacao::btnClonarClick() {
  if (cmbOperacoes->currentIndex() <= 0) {
    Mensagem("Escolha uma operação de origem", this);
    cmbOperacoes->setFocus();
    return;
  }
  const std::string nome = edtNovaOperacao->text().trimmed().toStdString();
  if (nome.empty()) {
    Mensagem("Informe o nome da operação destino", this);
    edtNovaOperacao->setFocus();
    return;
  }
  try {
    if (DescricaoDuplicada(FonteCadastros(), kDuplicacao, nome, 0, EmpresaAtual())) {
      Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
      edtNovaOperacao->setFocus();
      return;
    }
  } catch (const std::exception& e) {
    // Without the check's answer no clone starts.
    Alerta(QString::fromStdString(e.what()), this);
    return;
  }
  accept();
}

TfrmOperacoesBrowse::TfrmOperacoesBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmOperacoesBrowse", "Operacoes.Browse") {
  setWindowTitle("Operações");
  TituloRelatorio = windowTitle();
  TitulosColunasRelatorio.insert("DESCRICAO", "Desc");
  // The editor registers itself by name; until it does, the list opens no editor.
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* {
    return dynamic_cast<TfrmFormSkinEdit*>(TfrmFormSkinMDI::Criar("TfrmOperacoesEdit", d));
  });
  // Removes the connections from the delete action to this form, so that a click cannot bypass the
  // checks in actApagarOperacao. It has to come before the connect below, which it would otherwise
  // remove as well.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarOperacao(); });
  // Uses the code saved by actApagarOperacao rather than the table's current row, which after a
  // delete is a different one. A negative code means nothing is pending. The reset happens even
  // when there is no module to notify, so the same operation is not announced twice.
  DepoisDeApagar = [this] {
    if (ApagarPendente < 0) return;
    if (auto* dm = Modulo()) {
      dm->NotificarAlterouOperacao(ApagarPendente);
      dm->SolicitarRecarregarConfigAlarmesOperacao(ApagarPendente);
    }
    ApagarPendente = -1;
  };
  btnClonar = new QPushButton("Clonar", pnlBotoes);
  btnClonar->setObjectName("btnClonar");
  // Beside the common buttons, before the bar's closing stretch.
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlBotoes->layout())) l->insertWidget(l->count() - 1, btnClonar);
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
}

int TfrmOperacoesBrowse::CodigoEmpresa() const { return EmpresaAtual(); }

void TfrmOperacoesBrowse::showEvent(QShowEvent* e) {
  // The company for the table and, again, as the list's own narrowing.
  auto& t = tblLista();
  const std::string empresa = std::to_string(CodigoEmpresa());
  t.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(static_cast<long long>(CodigoEmpresa())));
  t.DefinirFiltro("CODIGOEMPRESA=" + empresa);
  t.DefinirFiltrado(true);
  // The base class comes last, so that it finds the parameter and the filter already set. The
  // company is read again at each show event.
  TfrmFormSkinBrowse::showEvent(e);
}

// Tells whether the named query returns any row for this code. Errors are left to reach the
// caller, which must not mistake a failed query for one without rows.
bool TfrmOperacoesBrowse::TemLinhas(const char* tabela, const char* parametro, int codigo) {
  tabelas::Tabela t(tabela, FonteCadastros());
  t.DefinirParametro(parametro, tabelas::Valor(static_cast<long long>(codigo)));
  t.Abrir();
  const bool tem = !t.Vazia();
  t.Fechar();
  return tem;
}

void TfrmOperacoesBrowse::actApagarOperacao() {
  auto& t = tblLista();
  if (!t.Ativa() || t.Vazia()) return;
  const int codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
  // Saved now because the callback set in the constructor needs the code once the row is gone.
  ApagarPendente = codigo;
  try {
    if (TemLinhas("Operacoes.VerificaOperacoesAssociadas", "CODIGOOPERACOES", codigo)) {
      Mensagem("A Operação não pode ser excluída, possui grupos de controle associados!", this);
      return;
    }
    if (TemLinhas("Operacoes.VerificarSetoresAssociados", "CODIGOOPERACAO", codigo)) {
      Mensagem("A Operação não pode ser excluída, possui grupos de setores associados!", this);
      return;
    }
  } catch (const std::exception& e) {
    // A check that could not be made stops the delete, just as a found link does.
    Logar("Erro em TfrmOperacoesBrowse.actApagarExecute -> " + std::string(e.what()), &e);
    Alerta(QString::fromStdString(e.what()), this);
    return;
  }
  // Reached only when both queries came back empty; from here the inherited delete takes over.
  actApagarExecute();
}

void TfrmOperacoesBrowse::btnClonarClick() {
  auto& t = tblLista();
  TfrmClonagemOperacao d(this);
  {
    // The visible operations, in list order; the list's filter and row come back as they were.
    const bool filtrado = t.Filtrado();
    const int linha = t.NumeroRegistro();
    // The loop below moves the table's current row, so the grid is disabled until the old row is
    // restored.
    grdLista->setEnabled(false);
    try {
      t.DefinirFiltro("CODIGOEMPRESA=" + std::to_string(CodigoEmpresa()) + " AND VISIVEL = 'T'");
      t.DefinirFiltrado(true);
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        d.AdicionarOperacao(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                            static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
    } catch (const std::exception& e) {
      Logar("Erro em TfrmOperacoesBrowse.btnClonarClick -> " + std::string(e.what()), &e);
    }
    // Runs after a failed loop too. The filter text is built again as in showEvent, without the
    // VISIVEL condition, while its on or off state comes from the saved flag.
    t.DefinirFiltro("CODIGOEMPRESA=" + std::to_string(CodigoEmpresa()));
    t.DefinirFiltrado(filtrado);
    // Row numbers start at 1 here; a saved 0 or a number beyond the current count is not restored.
    if (linha > 0 && linha <= t.QuantidadeRegistros()) t.IrParaRegistro(linha);
    grdLista->setEnabled(true);
  }
  d.cmbOperacoes->setCurrentIndex(0);
  if (d.exec() != QDialog::Accepted) return;
  bool ok = false;
  try {
    setCursor(Qt::WaitCursor);
    DataAbstract_Intf::StringArray itens;
    for (const auto& codigo : operacao::CodigosClonagem(d.Itens())) itens.Add(codigo);
    auto* dm = Modulo();
    // With no module the test stops at dm and ok stays false, so the user gets the same error
    // message as when the server refuses. The array is passed by address and outlives the call.
    ok = dm && dm->ServidorDB().ClonarOperacao(d.CodigoOrigem(), CodigoEmpresa(),
                                               d.edtNovaOperacao->text().toStdString(), &itens);
  } catch (const std::exception& e) {
    Logar("Erro em TfrmOperacoesBrowse.btnClonarClick -> " + std::string(e.what()), &e);
    ok = false;
  }
  // Placed after the catch, so the wait cursor goes away on failure as well.
  unsetCursor();
  if (ok) {
    // The new operation listed at once, in the list's order.
    try {
      // The clone already exists by now, so a failed refresh is only logged and the success
      // message still appears.
      t.Atualizar();
    } catch (const std::exception& e) {
      Logar("Erro em TfrmOperacoesBrowse.btnClonarClick -> " + std::string(e.what()), &e);
    }
    Recarregar();
    Mensagem("Clonagem da operação concluída com sucesso", this);
  } else {
    Alerta("Houveram erros na clonagem da operação", this);
  }
}

// Must be called before the list can be created by its class name.
void RegistrarOperacoes() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacoesBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmOperacoesBrowse(dono); });
}

}  // namespace cliente
