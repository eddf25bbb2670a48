/*
 * Edits a named group of customers, an area or a route, by moving customers between an available
 * and a selected list and programming each one in TfrmTurnoCliente. TfrmClientesGrupoEdita does
 * the work, steered by a TDefinicao; the two classes at the end supply the table names, the link
 * field and the route rules. The data is loaded once, at the first show, and saving does nothing
 * before that. Moves act on the current row of each table, so the order of the steps in selecting
 * and programming matters.
 */
#include "cliente/cadastros/operacao/unAreaEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

Valor Inteiro(long long v) { return Valor(v); }

// Describes the column both lists show. Its name has to be the one the calculation in the
// constructor fills, as the two are tied only by that string.
tabelas::DefCampo CampoVisualizacao() {
  tabelas::DefCampo c;
  c.Nome = "VISUALIZACAO";
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = 250;
  c.Calculado = true;
  c.Rotulo = "Cliente";
  c.Largura = 300;
  return c;
}

}  // namespace

// Short form for a group that differs only in entity, link field and route flag; the remaining
// settings keep TDefinicao's defaults.
TfrmClientesGrupoEdita::TfrmClientesGrupoEdita(QWidget* dono, const QString& classe, const char* entidade,
                                               const char* ligacao, bool rota)
    : TfrmClientesGrupoEdita(dono, classe, [&] {
        TDefinicao d{entidade, ligacao};
        d.Rota = rota;
        return d;
      }()) {}

// Opens no table: the operation and its display mode are not known until CarregarDados. The table
// names are composed from the entity, so "Areas" gives "Areas.Edita", "Areas.Clientes" and
// "Areas.ClientesTipos".
TfrmClientesGrupoEdita::TfrmClientesGrupoEdita(QWidget* dono, const QString& classe, const TDefinicao& definicao)
    : TfrmFormSkinEditDualList(dono, classe),
      entidade_(definicao.Entidade),
      ligacao_(definicao.Ligacao),
      definicao_(definicao),
      rota_(definicao.Rota) {
  resize(820, 560);
  auto fonte = FonteCadastros();
  registro_ = std::make_unique<tabelas::Tabela>(entidade_ + ".Edita", fonte);
  selecionados_ = std::make_unique<tabelas::Tabela>(entidade_ + ".Clientes", fonte);
  disponiveis_ = std::make_unique<tabelas::Tabela>(entidade_ + "." + definicao_.Disponiveis, fonte);
  tipos_ = std::make_unique<tabelas::Tabela>(entidade_ + ".ClientesTipos", fonte);
  // Ties the customers to the record: their link field, such as CODIGOAREAS, follows the record's
  // CODIGO.
  selecionados_->DefinirMestre(*registro_, "CODIGO", ligacao_);
  // The line each customer shows, by the operation's display mode.
  for (auto* t : {selecionados_.get(), disponiveis_.get()}) {
    t->AdicionarCampoCalculado(CampoVisualizacao());
    // The display mode is read from the member whenever a line is calculated, not captured here,
    // so it has to be set before the tables open.
    t->DefinirCalculo([this](tabelas::LinhaCalculo& l) {
      l.Definir("VISUALIZACAO",
                Valor(operacao::TextoVisualizacao(ModoVisualizacao.toStdString(), l["CHAVEESTRANGEIRA"].ComoTexto(),
                                                  l["DESCRICAO"].ComoTexto())));
    });
  }
  DefinirTabela(registro_.get());
  Maiusculas(edtDescricao);
  Ligar(edtDescricao, "DESCRICAO");
  edtApelido = new QLineEdit(pnlDescricao);
  edtApelido->setObjectName("edtApelido");
  edtApelido->setMaxLength(10);
  Maiusculas(edtApelido);
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlDescricao->layout())) {
    l->addWidget(new QLabel("Apelido", pnlDescricao));
    l->addWidget(edtApelido);
  }
  Ligar(edtApelido, "APELIDO");
  Maiusculas(EdtFiltroNome);
  // The customer-type choice above the filter.
  auto* tipo = new QWidget(grbDisponiveis);
  auto* h = new QHBoxLayout(tipo);
  h->setContentsMargins(0, 0, 0, 0);
  rbTodos = new QRadioButton("Todos os Clientes", tipo);
  rbTipo = new QRadioButton("Tipo de Cliente", tipo);
  cbxTipoCliente = new QComboBox(tipo);
  cbxTipoCliente->setObjectName("cbxTipoCliente");
  cbxTipoCliente->setEnabled(false);
  h->addWidget(rbTodos);
  h->addWidget(rbTipo);
  h->addWidget(cbxTipoCliente, 1);
  if (auto* v = qobject_cast<QVBoxLayout*>(grbDisponiveis->layout())) v->insertWidget(0, tipo);
  // Leaving this option disables the combo but keeps its choice; Filtrar therefore looks at the
  // radio button before the combo.
  connect(rbTipo, &QRadioButton::toggled, this, [this](bool escolhido) {
    cbxTipoCliente->setEnabled(escolhido);
    if (escolhido) cbxTipoCliente->setFocus();
  });
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { Selecionar(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { Remover(); });
  connect(btnCustomizar, &QPushButton::clicked, this, [this] { Customizar(); });
  connect(grdDisponiveis, &QTableView::doubleClicked, this, [this] { Selecionar(); });
  // A double click on a selected customer opens his programming; removal is left to the button.
  connect(grdSelecionados, &QTableView::doubleClicked, this, [this] { Customizar(); });
}

void TfrmClientesGrupoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEditDualList::showEvent(e);
  if (!carregado_) CarregarDados();
}

// Fills the screen in a fixed order: display mode and operation, record, available customers and
// types, then the grids. Each step uses values set by the ones before it.
void TfrmClientesGrupoEdita::CarregarDados() {
  if (carregado_) return;
  // Set before the work, so that a call arriving during the load returns at once.
  carregado_ = true;
  TCursorEspera espera;
  // 1. The operation editor's display mode and operation.
  if (auto* dona = OperacaoDona(this)) {
    // Without an operation editor around this one, both members keep the values they already have.
    ModoVisualizacao = dona->ModoVisualizacao();
    CodigoOperacao = dona->CodigoOperacao();
  }
  // 2. The record (with its customers), or a new one of the operation.
  registro_->DefinirParametro("CODIGO", Inteiro(Codigo));
  registro_->Abrir();
  // A Codigo that finds no record means a new one. It gets a temporary key, to which the selected
  // customers are linked until the save.
  if (registro_->Vazia()) {
    registro_->Acrescentar();
    registro_->DefinirValor("CODIGO", Inteiro(registro_->ProximaChaveTemporaria()));
    registro_->DefinirValor("CODIGOOPERACOES", Inteiro(CodigoOperacao));
    registro_->DefinirValor("CODIGOEMPRESA", Inteiro(EmpresaAtual()));
    registro_->DefinirValor("APAGADO", Valor("F"));
  } else {
    // An existing record's own operation prevails over the one taken from the operation editor,
    // and it is the one the available customers are opened for.
    CodigoOperacao = static_cast<int>(registro_->ValorCampo("CODIGOOPERACOES").ComoInteiro());
    // With Modo 2 an existing record is not put into editing.
    if (Modo != 2) registro_->Editar();
  }
  // 3. The available customers and the types.
  disponiveis_->Fechar();
  // The parameter's name comes from the definition, since the tables do not all spell it alike; a
  // route's table takes the route's code as well.
  disponiveis_->DefinirParametro(definicao_.ParametroOperacao, Inteiro(CodigoOperacao));
  if (rota_) disponiveis_->DefinirParametro("CODIGOROTEIRO", Inteiro(Codigo));
  disponiveis_->Abrir();
  tipos_->Abrir();
  cbxTipoCliente->clear();
  for (tipos_->Primeiro(); !tipos_->Eof(); tipos_->Proximo())
    cbxTipoCliente->addItem(QString::fromStdString(tipos_->ValorCampo("DESCRICAO").ComoTexto()),
                            static_cast<int>(tipos_->ValorCampo("CODIGO").ComoInteiro()));
  // Qt makes the first item added to an empty combo the current one, so the choice is cleared
  // again after the loop.
  cbxTipoCliente->setCurrentIndex(-1);
  // 4.
  rbTodos->setChecked(true);
  DefinirSelecionados(selecionados_.get());
  DefinirDisponiveis(disponiveis_.get());
  // VISUALIZACAO already carries the name, so these columns would only repeat it or add noise. A
  // list without one of them answers a negative index and is skipped.
  for (auto* m : {ModeloSelecionados(), ModeloDisponiveis()})
    for (const char* c : {"DESCRICAO", "TIPO"})
      if (const int i = m->Coluna(c); i >= 0)
        (m == ModeloSelecionados() ? grdSelecionados : grdDisponiveis)->setColumnHidden(i, true);
  ExibirCampos();
}

void TfrmClientesGrupoEdita::Recarregar() {
  if (ModeloSelecionados()) ModeloSelecionados()->Recarregar();
  if (ModeloDisponiveis()) ModeloDisponiveis()->Recarregar();
}

// Narrows the available list in its model, without opening the table again. If nothing is left,
// the text is selected so that typing replaces it; otherwise the focus goes to the grid, ready for
// a choice.
void TfrmClientesGrupoEdita::Filtrar() {
  if (!ModeloDisponiveis()) return;
  // "Tipo de Cliente" without a type chosen adds no type condition.
  std::optional<long long> tipo;
  if (rbTipo->isChecked() && cbxTipoCliente->currentIndex() >= 0) tipo = cbxTipoCliente->currentData().toInt();
  ModeloDisponiveis()->DefinirFiltro(
      QString::fromStdString(operacao::FiltroDisponiveis(EdtFiltroNome->text().toUpper().toStdString(), tipo)));
  if (disponiveis_->Vazia())
    EdtFiltroNome->selectAll();
  else
    grdDisponiveis->setFocus();
}

// Moves the current row from one list to the other; callers check first that the origin is not
// empty. CODIGO differs between the lists: the customer's code in the available one, the link's
// own key in the selected one, where the customer is in CODIGOCLIENTE. Customer 57 thus gets a
// temporary CODIGO and CODIGOCLIENTE 57, and returns as CODIGO 57.
void TfrmClientesGrupoEdita::MoverCliente(bool paraSelecionados) {
  auto& origem = paraSelecionados ? *disponiveis_ : *selecionados_;
  auto& destino = paraSelecionados ? *selecionados_ : *disponiveis_;
  // Both values are held as copies, independent of what happens to the rows afterwards.
  const Valor descricao = origem.ValorCampo("DESCRICAO"), chave = origem.ValorCampo("CHAVEESTRANGEIRA");
  destino.Acrescentar();
  if (paraSelecionados) {
    destino.DefinirValor("CODIGO", Inteiro(destino.ProximaChaveTemporaria()));
    destino.DefinirValor("CODIGOCLIENTE", origem.ValorCampo("CODIGO"));
    // For a new group this is the record's temporary key.
    destino.DefinirValor(ligacao_, registro_->ValorCampo("CODIGO"));
    destino.DefinirValor("APAGADO", Valor("F"));
    destino.DefinirValor("VISITACUSTOMIZADA", Valor("F"));
    destino.DefinirValor("PROGRAMACAOCUSTOMIZADA", Valor("F"));
  } else {
    destino.DefinirValor("CODIGO", origem.ValorCampo("CODIGOCLIENTE"));
  }
  destino.DefinirValor("DESCRICAO", descricao);
  destino.DefinirValor("CHAVEESTRANGEIRA", chave);
  destino.Gravar();
  // The row leaves the origin last, after its customer's code has been read from it.
  origem.Excluir();
  // The available list is the screen's only: nothing of it goes to the server.
  disponiveis_->ConfirmarAlteracoes();
  Recarregar();
}

// Adds the current available customer and opens his programming at once. The group needs a name
// first, whatever the definition demands at the save.
void TfrmClientesGrupoEdita::Selecionar() {
  if (disponiveis_->Vazia()) return;
  if (operacao::DescricaoVazia(edtDescricao->text().toStdString())) {
    Mensagem(definicao_.SemNome, this);
    edtDescricao->setFocus();
    return;
  }
  // The record is posted to its table before a customer row that refers to it is added.
  if (EmEdicao(*registro_)) registro_->Gravar();
  MoverCliente(true);
  // Customizar works on the current selected row, which here has to be the one MoverCliente just
  // added.
  Customizar(true);
}

void TfrmClientesGrupoEdita::Remover() {
  if (selecionados_->Vazia()) return;
  MoverCliente(false);
}

// Opens the programming of the current selected customer, loaded from his row. `aoSelecionar`
// tells a customer added a moment ago from one already in the list: cancelling removes the first
// and leaves the second where he is.
void TfrmClientesGrupoEdita::Customizar(bool aoSelecionar) {
  if (selecionados_->Vazia()) {
    Mensagem("É necessário selecionar pelo menos um cliente!", this);
    return;
  }
  auto& l = *selecionados_;
  TfrmTurnoCliente t(this);
  t.CodigoTurno = t.CodigoPeriodoVisita = t.CodigoPeriodoEntrega = -1;
  if (definicao_.TituloComCliente)
    t.setWindowTitle(t.windowTitle() + " » " + QString::fromStdString(l.ValorCampo("DESCRICAO").ComoTexto()));
  // Null becomes 0, which the ticks below read as no shift or period: CODIGOTURNO null leaves
  // ckTurnos unticked, 12 ticks it.
  auto codigo = [&l](const char* campo) {
    const Valor& v = l.ValorCampo(campo);
    return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
  };
  t.CodigoTurno = codigo("CODIGOTURNO");
  t.ckTurnos->setChecked(t.CodigoTurno != 0);
  t.CodigoPeriodoVisita = codigo("CODIGOPERIODOVISITA");
  // The definition can have visits ticked even for a customer without a visit period; delivery is
  // ticked in every case.
  t.ckPrevisao->setChecked(definicao_.SempreComVisitas || t.CodigoPeriodoVisita != 0);
  t.CodigoPeriodoEntrega = codigo("CODIGOPERIODOENTREGA");
  t.ckEntrega->setChecked(true);
  t.ckEntregaCustomizado->setChecked(l.ValorCampo("PROGRAMACAOCUSTOMIZADA").ComoTexto() == "T");
  t.ckVisitaCustomizado->setChecked(l.ValorCampo("VISITACUSTOMIZADA").ComoTexto() == "T");
  t.pnlOpcoes->hide();
  t.CodigoOperacao = static_cast<int>(registro_->ValorCampo("CODIGOOPERACOES").ComoInteiro());
  // The dialog is given the list's own table, so the row is not copied back here and the grids are
  // only reloaded afterwards.
  t.TabelaDestino = selecionados_.get();
  const int resultado = t.exec();
  // The customer just added leaves again when his programming is cancelled.
  if (resultado != QDialog::Accepted && aoSelecionar) MoverCliente(false);
  Recarregar();
}

// Runs the checks from cheap to costly and stops at the first failure with the focus on the field
// concerned. The alias is looked up only once it is known to be filled in, and the inherited save
// runs only after every check has passed.
void TfrmClientesGrupoEdita::actGravarExecute() {
  if (!carregado_) return;
  if (definicao_.GravarExigeNome && operacao::DescricaoVazia(edtDescricao->text().toStdString())) {
    Mensagem("O campo \"Nome\" deve ser preenchido", this);
    edtDescricao->setFocus();
    return;
  }
  // Areas show the alias field too, but may leave it empty or repeat it.
  if (rota_) {
    if (operacao::DescricaoVazia(edtApelido->text().toStdString())) {
      Mensagem("O campo \"Apelido\" deve ser preenchido!", this);
      edtApelido->setFocus();
      return;
    }
    if (ApelidoDuplicado()) {
      Mensagem("Já existe uma rota cadastrada com este apelido.", this);
      edtApelido->setFocus();
      return;
    }
  }
  TfrmFormSkinEditDualList::actGravarExecute();
}

TfrmAreaEdita::TfrmAreaEdita(QWidget* dono)
    : TfrmClientesGrupoEdita(dono, "TfrmAreaEdita", "Areas", "CODIGOAREAS", false) {
  setWindowTitle("Cadastro de Áreas");
}

// The route flag brings in the CODIGOROTEIRO parameter of the available customers and the alias
// checks at the save.
TfrmRoteirosEdita::TfrmRoteirosEdita(QWidget* dono)
    : TfrmClientesGrupoEdita(dono, "TfrmRoteirosEdita", "Roteiros", "CODIGOROTEIRO", true) {
  setWindowTitle("Cadastro de Clientes por Rota");
}

// Looks the alias up in "Roteiros.Browse", the table behind the route list, for this operation.
// The company is the record's own CODIGOEMPRESA and not the session's, so the record must be
// loaded by then.
bool TfrmRoteirosEdita::ApelidoDuplicado() {
  return ApelidoDuplicadoOperacao(FonteCadastros(), "Roteiros.Browse", edtApelido->text().toStdString(), Codigo,
                                  CodigoOperacao,
                                  static_cast<int32_t>(qryRegistro().ValorCampo("CODIGOEMPRESA").ComoInteiro()));
}

}  // namespace cliente
