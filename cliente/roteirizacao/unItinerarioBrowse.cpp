/*
 * Lists the itineraries one vehicle has in one operation and, from the current row, opens the
 * route planner, clones, deletes or prints. The grid's model, the row actions and both reports
 * share the single table lista_ and its cursor, so code that filters or walks it for printing has
 * to bring back the rows and the position afterwards. Opening the planner first checks the
 * vehicle's data and writes pending changes, then blocks until the planner closes and reloads the
 * list from the server.
 */
#include "cliente/roteirizacao/unItinerarioBrowse.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/roteirizacao/uItinerarioBrowse.h"

namespace cliente {

namespace regras = roteirizacao::uItinerarioBrowse;
using tabelas::OperadorWhere;
using tabelas::Valor;

// One planner is tracked for the whole program, whichever list opened it. It returns a reference
// so that callers can assign it, and the QPointer turns null by itself if the form is destroyed
// elsewhere.
QPointer<TfrmFormSkinEdit>& frmRoteirizador() {
  static QPointer<TfrmFormSkinEdit> f;
  return f;
}

namespace {

// Describes a column with no counterpart on the server; its value comes from the calculation
// callback set in the constructor.
tabelas::DefCampo Calculado(const char* nome, tabelas::TipoCampo tipo, int tamanho, const char* rotulo, int largura) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Calculado = true;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// Keeps a missing value apart from a stored zero, so the vehicle check receives the two as
// different cases.
std::optional<double> Opcional(const Valor& v) {
  return v.Nulo() ? std::nullopt : std::optional<double>(v.ComoDecimal());
}

}  // namespace

// Builds the tables and widgets but reads no data: the list is opened in CarregarItinerarios, once
// CarregarDados has the operation and vehicle codes.
TfrmItinerarioBrowse::TfrmItinerarioBrowse(QWidget* dono, int codigo, const QVariantList& valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmItinerarioBrowse", codigo, valores, modo) {
  setWindowTitle("Itinerários do Veículo » ");
  lista_ = std::make_unique<tabelas::Tabela>("VeiculosItinerarios.Browse", parceiros::Fonte());
  clientes_ = std::make_unique<tabelas::Tabela>("VeiculosItinerarios.Clientes", parceiros::Fonte());
  // A stop's items have no table of their own: the printout's list of them stays empty.
  itens_ = std::make_unique<tabelas::Tabela>();
  {
    auto campo = [](const char* nome, tabelas::TipoCampo tipo) {
      tabelas::DefCampo c;
      c.Nome = nome;
      c.Tipo = tipo;
      return c;
    };
    // The columns are declared even though no row is ever added, so the report's pplItens pipeline
    // has a table to bind to.
    itens_->CriarLocal({campo("CODIGOCLIENTEITINERARIO", tabelas::TipoCampo::Inteiro),
                        campo("QUANTIDADE", tabelas::TipoCampo::Decimal),
                        campo("DESCRICAO", tabelas::TipoCampo::Texto)});
  }
  veiculos_ = std::make_unique<tabelas::Tabela>("VeiculosItinerarios.Veiculos", parceiros::Fonte());
  lista_->AdicionarCampoCalculado(Calculado("OK", tabelas::TipoCampo::Booleano, 0, "Roteirizado", 80));
  lista_->AdicionarCampoCalculado(Calculado("DATA_PREVISTA", tabelas::TipoCampo::Texto, 15, "Agendado Para", 110));
  // Computes both extra columns from the row's own fields. A null weekday is passed on as no value
  // rather than 0, a null start as 0.0 and a null routed flag as empty text, which leaves the
  // decision to the shared rules.
  lista_->DefinirCalculo([](tabelas::LinhaCalculo& l) {
    const Valor& dia = l["DIA_SEMANA"];
    const Valor& inicio = l["DATAHORA_INICIO"];
    l.Definir("DATA_PREVISTA",
              Valor(regras::DataPrevista(dia.Nulo() ? std::nullopt : std::optional<int>(dia.ComoInteiro()),
                                         inicio.Nulo() ? 0.0 : inicio.ComoDecimal())));
    l.Definir("OK", Valor(regras::Roteirizado(l["ROTEIRIZADO"].Nulo() ? "" : l["ROTEIRIZADO"].ComoTexto())));
  });

  // The base class has already created this layout. If it isn't a vertical box the cast gives
  // null, and the block that inserts the widgets is skipped.
  auto* principal = qobject_cast<QVBoxLayout*>(layout());
  auto* topo = new QWidget(this);
  auto* lt = new QVBoxLayout(topo);
  lblNomeVeiculo = new QLabel(topo);
  lblNomeVeiculo->setObjectName("lblNomeVeiculo");
  lblNomeOperacao = new QLabel(topo);
  lblNomeOperacao->setObjectName("lblNomeOperacao");
  lt->addWidget(lblNomeVeiculo);
  lt->addWidget(lblNomeOperacao);

  auto* barra = new QWidget(this);
  auto* lb = new QHBoxLayout(barra);
  auto botao = [&](const char* nome, const QString& texto) {
    auto* b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lb->addWidget(b);
    return b;
  };
  btnNovo = botao("btnNovo", "Novo");
  pmNovo = new QMenu(btnNovo);
  pmNovo->setObjectName("pmNovo");
  actRoteirizadorUrbano = pmNovo->addAction("Roteirizador Urbano");
  actRoteirizadorUrbano->setObjectName("RoteirizadorUrbano1");
  actRoteirizadorRodoviario = pmNovo->addAction("Roteririzador Rodoviário");
  actRoteirizadorRodoviario->setObjectName("RoteirizadorRodoviario1");
  btnNovo->setMenu(pmNovo);
  // The button has two parts: a click on its face runs btnNovoClick, the same as the highway
  // entry, and only the arrow opens the menu.
  btnNovo->setPopupMode(QToolButton::MenuButtonPopup);
  btnApaga = botao("btnApaga", "Apagar");
  btnImprimir = botao("btnImprimir", "Imprimir");
  actCustomizar = new QAction("Editar", this);
  actCustomizar->setObjectName("actCustomizar");
  btnCustomizar = botao("btnCustomizar", "Editar");
  btnImprmirItinerario = botao("btnImprmirItinerario", "Imprimir Itinerario");
  btnClonar = botao("btnClonar", "Clonar");
  lb->addStretch(1);

  grdListaItinerarios = new QTableView(this);
  grdListaItinerarios->setObjectName("grdListaItinerarios");
  grdListaItinerarios->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdListaItinerarios->setSelectionMode(QAbstractItemView::SingleSelection);
  grdListaItinerarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdListaItinerarios->verticalHeader()->hide();
  // The model works directly on lista_, so the table must outlive it. It is attached to the grid
  // only after the first successful open.
  modelo_ = std::make_unique<ModeloTabela>(*lista_);

  if (principal) {
    // The list takes the room the base leaves above its buttons.
    if (principal->count() > 0 && principal->itemAt(0)->spacerItem()) delete principal->takeAt(0);
    principal->insertWidget(0, topo);
    principal->insertWidget(1, barra);
    principal->insertWidget(2, grdListaItinerarios, 1);
  }
  resize(760, 460);

  connect(btnNovo, &QToolButton::clicked, this, [this] { btnNovoClick(); });
  connect(actRoteirizadorRodoviario, &QAction::triggered, this, [this] { btnNovoClick(); });
  connect(actRoteirizadorUrbano, &QAction::triggered, this, [this] {
    GravarPendente();
    AbrirRoteirizadorUrbano(0);
  });
  connect(btnApaga, &QToolButton::clicked, this, [this] { btnApagaClick(); });
  connect(btnCustomizar, &QToolButton::clicked, this, [this] { actCustomizarExecute(); });
  connect(actCustomizar, &QAction::triggered, this, [this] { actCustomizarExecute(); });
  connect(btnClonar, &QToolButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnImprimir, &QToolButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnImprmirItinerario, &QToolButton::clicked, this, [this] { btnImprmirItinerarioClick(); });
  // Both print methods pass their finished report through this callable; assigning another one
  // changes where reports go without touching the printing code.
  Visualizar = [](IRelatorio& r, QWidget* pai) { VisualizarRelatorio(r, pai); };
  connect(grdListaItinerarios, &QTableView::doubleClicked, this, [this] { actCustomizarExecute(); });
}

// Members such as the model are destroyed before the base class deletes its child widgets, so the
// grid would outlive its model. Detaching it first avoids that.
TfrmItinerarioBrowse::~TfrmItinerarioBrowse() { grdListaItinerarios->setModel(nullptr); }

// The opener passes the values by position: operation code, vehicle code, vehicle name, operation
// name. A missing position reads as 0 or empty text instead of failing.
void TfrmItinerarioBrowse::CarregarDados() {
  operacao_ = Valores.value(0).toInt();
  veiculo_ = Valores.value(1).toInt();
  lblNomeVeiculo->setText(Valores.value(2).toString());
  lblNomeOperacao->setText(Valores.value(3).toString());
  setWindowTitle(QString("%1 » %2").arg("Itinerários do Veículo", Valores.value(2).toString()));
  CarregarItinerarios();
}

// Fetches the list afresh for the current operation and vehicle; it also runs after each planner
// session. A connection error is reported here and not passed on, so callers test Ativa() before
// using the table.
void TfrmItinerarioBrowse::CarregarItinerarios() {
  try {
    auto& t = *lista_;
    // Closed first so that the new parameters apply to a new fetch.
    t.Fechar();
    t.DefinirParametro("CODIGOOPERACAO", operacao_);
    t.DefinirParametro("CODIGOVEICULO", veiculo_);
    t.Abrir();
    if (grdListaItinerarios->model() != modelo_.get()) grdListaItinerarios->setModel(modelo_.get());
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdListaItinerarios);
    // The grid shows the description, nickname, stop count, routed and scheduled columns only.
    static const QStringList kVisiveis{"DESCRICAO", "APELIDO", "TOTAL", "OK", "DATA_PREVISTA"};
    for (int c = 0; c < modelo_->columnCount(); ++c)
      grdListaItinerarios->setColumnHidden(c, !kVisiveis.contains(modelo_->Campo(c)));
    auto* cabecalho = grdListaItinerarios->horizontalHeader();
    // Puts the visible columns at the front from left to right. With "TOTAL" at visual position 6
    // and i = 2, it moves to 2 and the columns at 2 to 5 shift one to the right, leaving positions
    // 0 and 1 as already set. Only the visual order changes; the model's column numbers, used for
    // hiding, stay valid.
    for (int i = 0; i < kVisiveis.size(); ++i) {
      const int c = modelo_->Coluna(kVisiveis[i]);
      if (c >= 0) cabecalho->moveSection(cabecalho->visualIndex(c), i);
    }
    // Keeps the current row if there is one, else goes to the first; an empty list has no row to
    // go to.
    if (!t.Vazia()) modelo_->IrParaLinha(modelo_->LinhaAtual() < 0 ? 0 : modelo_->LinhaAtual());
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  actAcoesUpdate();
}

// Needs calling after each load or deletion. Only the edit button follows the list's state; the
// delete, clone and itinerary print handlers test for a current row themselves.
void TfrmItinerarioBrowse::actAcoesUpdate() {
  const bool comLinhas = lista_->Ativa() && !lista_->Vazia();
  btnCustomizar->setEnabled(comLinhas);
}

// A row still being edited is posted to the table first, so that its changes count among the
// pending ones then sent to the server. Errors pass through to the caller.
void TfrmItinerarioBrowse::GravarPendente() {
  auto& t = *lista_;
  if (!t.Ativa()) return;
  if (t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao) t.Gravar();
  if (t.AlteracoesPendentes()) t.AplicarAtualizacoes();
}

// Reached from the button, the action and a double click on the grid, so it checks for a current
// row even though the button may be disabled. The row's type decides which planner opens.
void TfrmItinerarioBrowse::actCustomizarExecute() {
  auto& t = *lista_;
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  if (t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao) t.Gravar();
  const Valor& tipo = t.ValorCampo("TIPO_ITINERARIO");
  // Copied to a plain integer before dispatching, because AbrirRoteirizador reloads the table and
  // the current row may then be another.
  const int codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
  switch (regras::AberturaPorTipo(tipo.Nulo() ? "" : tipo.ComoTexto())) {
    case regras::TAbertura::Roteirizador: AbrirRoteirizador(codigo, false); break;
    case regras::TAbertura::RoteirizadorUrbano: AbrirRoteirizadorUrbano(codigo); break;
    case regras::TAbertura::Nada:
      // A kind no planner writes: "Editar" said nothing at all.
      Mensagem(QString("O itinerário \"%1\" não pode ser editado: o seu tipo (\"%2\") não é um dos que o "
                       "Roteirizador edita (1 Dia, Semanal ou Rodoviário).")
                   .arg(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                        QString::fromStdString(tipo.Nulo() ? "" : tipo.ComoTexto())),
               this);
      break;
  }
}

void TfrmItinerarioBrowse::btnNovoClick() {
  try {
    GravarPendente();
  } catch (const std::exception& e) {
    TratarErroConexao(e);
    // If the pending changes can't be stored, no planner opens. AbrirRoteirizador writes them
    // again, which finds nothing left to send after a success here.
    return;
  }
  AbrirRoteirizador(0, false);
}

void TfrmItinerarioBrowse::btnClonarClick() {
  auto& t = *lista_;
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  // Nothing is copied here: the planner receives the source's code with the clone flag set.
  AbrirRoteirizador(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()), true);
}

// The row is removed from the table first and the deletion then sent. If the server refuses,
// cancelling the changes undoes the local deletion, and the grid is refreshed either way.
void TfrmItinerarioBrowse::btnApagaClick() {
  auto& t = *lista_;
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  try {
    t.Excluir();
    t.AplicarAtualizacoes();
  } catch (const std::exception& e) {
    t.CancelarAlteracoes();
    TratarErroConexao(e);
  }
  modelo_->Recarregar();
  actAcoesUpdate();
}

void TfrmItinerarioBrowse::AbrirRoteirizadorUrbano(int codigo) {
  (void)codigo;
  // The urban planner is not part of this system: the user learns why nothing opens.
  Mensagem(
      "Os itinerários urbanos e os importados do Road Show são editados no Roteirizador Urbano, que não faz "
      "parte desta instalação do sistema.",
      this);
}

// Each report has its own flag while the picture itself is shared. The flag is set before the
// attempt, so a load that fails or brings nothing isn't repeated for that report; the other report
// may still try once, and a picture already loaded is reused by both.
void TfrmItinerarioBrowse::AplicarLogo(TRelatorioBandas& r, bool& carregado) {
  if (!carregado) {
    carregado = true;
    if (!logo_ && ServicosListas().CarregarLogoEmpresa) logo_ = ServicosListas().CarregarLogoEmpresa();
  }
  if (logo_) r.DefinirLogo(*logo_);
}

// The names must match the events in the report's layout. The labels are read when the report asks
// for the text, not when it is registered.
void TfrmItinerarioBrowse::RegistrarCabecalho(TRelatorioBandas& r) {
  r.Registrar("lblVeiculoGetText", [this](TEvento& e) { e.Texto = lblNomeVeiculo->text(); });
  r.Registrar("lblOperacaoGetText", [this](TEvento& e) { e.Texto = lblNomeOperacao->text(); });
}

void TfrmItinerarioBrowse::btnImprimirClick() {
  if (!lista_->Ativa()) return;
  try {
    auto r = TRelatorioBandas::DoRecurso("TfrmItinerarioBrowse", "RelatorioBrowse");
    r->VincularPipeline("pplItinerarios", *lista_);
    RegistrarCabecalho(*r);
    // The callback takes a plain pointer to the report, which is still alive in r while Visualizar
    // runs it.
    r->Registrar("dbRoteirizadoGetText", [r = r.get()](TEvento& e) {
      e.Texto = QString::fromStdString(regras::SimNao(r->Campo("pplItinerarios", "ROTEIRIZADO").toStdString()));
    });
    AplicarLogo(*r, logoBrowse_);
    // Printing walks the same table the grid shows, so the position is saved before and restored
    // after.
    const tabelas::Marcador m = lista_->MarcadorAtual();
    Visualizar(*r, this);
    lista_->IrParaMarcador(m);
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()), this);
  }
  modelo_->Recarregar();
}

// Prints the current itinerary with its stops. The shared list is filtered down to that one row
// for the duration, and the steps after the try block undo this whether or not printing succeeded.
void TfrmItinerarioBrowse::btnImprmirItinerarioClick() {
  auto& t = *lista_;
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  // Kept by value, since filtering and printing move the cursor; it is also what finds the row
  // again at the end.
  const long long codigo = t.ValorCampo("CODIGO").ComoInteiro();
  // The grid shows the table being filtered, so the user mustn't change rows until it is restored.
  grdListaItinerarios->setEnabled(false);
  try {
    clientes_->Fechar();
    clientes_->DefinirParametro("CODIGOVEICULOITINERARIO", Valor(codigo));
    clientes_->Abrir();
    // Leaves a single row in the itinerary pipeline, so the report covers this one and not the
    // whole list.
    t.DefinirFiltro("CODIGO = " + std::to_string(codigo));
    t.DefinirFiltrado(true);
    t.Primeiro();
    auto r = TRelatorioBandas::DoRecurso("TfrmItinerarioBrowse", "RelatorioCopia");
    r->VincularPipeline("pplClientes", *clientes_);
    r->VincularPipeline("pplItinerarios", t);
    r->VincularPipeline("pplItens", *itens_);
    RegistrarCabecalho(*r);
    // The callbacks below read whatever stop is current when the report asks for a text, so they
    // keep a reference to the table instead of values read now.
    auto& c = *clientes_;
    auto decimal = [&c](const char* campo) -> std::optional<double> {
      const Valor& v = c.ValorCampo(campo);
      return v.Nulo() ? std::nullopt : std::optional<double>(v.ComoDecimal());
    };
    auto texto = [&c](const char* campo) {
      const Valor& v = c.ValorCampo(campo);
      return v.Nulo() ? std::string() : v.ComoTexto();
    };
    // A null time prints as blank and not as midnight.
    auto hora = [decimal](const char* campo) {
      const auto v = decimal(campo);
      return v ? QString::fromStdString(regras::HoraRelatorio(*v)) : QString();
    };
    r->Registrar("lblEnderecoGetText", [&c, texto](TEvento& e) {
      const Valor& n = c.ValorCampo("NUMERO");
      e.Texto = QString::fromStdString(regras::LinhaEndereco(texto("ENDERECO"),
                                                             n.Nulo() ? 0 : static_cast<int>(n.ComoInteiro()),
                                                             texto("BAIRRO"), texto("CIDADE"), texto("UF")));
    });
    r->Registrar("lblChegadaGetText", [hora](TEvento& e) { e.Texto = hora("DATAHORA_CHEGADA"); });
    r->Registrar("lblSaidaGetText", [hora](TEvento& e) { e.Texto = hora("DATAHORA_SAIDA"); });
    // Blank only when both ends are missing; with just a start, the text is the start followed by
    // " - ".
    r->Registrar("lblJanelaGetText", [hora](TEvento& e) {
      const QString inicio = hora("JANELA_INICIO"), fim = hora("JANELA_TERMINO");
      e.Texto = inicio.isEmpty() && fim.isEmpty() ? QString() : inicio + " - " + fim;
    });
    r->Registrar("lblPermanenciaGetText", [decimal](TEvento& e) {
      const auto v = decimal("PERMANENCIA");
      e.Texto = v ? QString::fromStdString(regras::PermanenciaRelatorio(*v)) : QString();
    });
    AplicarLogo(*r, logoCopia_);
    Visualizar(*r, this);
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()), this);
  }
  // The whole list again, on the printed itinerary.
  t.DefinirFiltrado(false);
  t.DefinirFiltro("");
  clientes_->Fechar();
  grdListaItinerarios->setEnabled(true);
  modelo_->Recarregar();
  // Searched for after the filter is gone, so the position is right for the full list.
  if (t.Localizar("CODIGO", {Valor(codigo)})) modelo_->IrParaLinha(modelo_->LinhaAtual());
}

// Code 0 asks for a new itinerary; any other is edited, or used as the source when `clonar` is
// true. The planner is reached only if the vehicle passes the check and nothing fails on the way,
// and in that case the list is reloaded at the end.
void TfrmItinerarioBrowse::AbrirRoteirizador(int codigo, bool clonar) {
  // The route costs and the summary divide by the vehicle's consumption and speed.
  try {
    auto& v = *veiculos_;
    v.Fechar();
    v.LimparCondicoes();
    v.AdicionarCondicao("V.CODIGO", OperadorWhere::Igual, Valor(veiculo_));
    v.Abrir();
    // The empty test comes first, so the fields are read only when the vehicle was found.
    const bool faltam = v.Vazia() || regras::FaltamDadosVeiculo(Opcional(v.ValorCampo("CONSUMOMEDIO")),
                                                                Opcional(v.ValorCampo("VELOCIDADEMEDIA")));
    if (faltam) {
      // Either answer ends in the return below: after completing the vehicle's data, the user has
      // to ask for the planner again.
      if (PerguntarSimNao(QString::fromUtf8(regras::kPerguntaDadosVeiculo), this)) {
        auto* principal = TfrmFormSkinMDI::Principal();
        // The registry would open empty on another company's vehicle (it reads only this
        // company's) and its save would store nothing: the change is refused here, as said.
        if (!v.Vazia() && regras::VeiculoDeOutraEmpresa(v.ValorCampo("MASTER").ComoTexto())) {
          QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Erro"),
                            QString::fromUtf8(regras::kSemPermissaoVeiculo), QMessageBox::Ok, this);
          caixa.setObjectName("bsMessage");
          caixa.exec();
          v.Fechar();
          return;
        }
        // The cast gives null if the class registered under this name isn't an edit form.
        const TFabricaEdicao editor = [](QWidget* d) -> TfrmFormSkinEdit* {
          return dynamic_cast<TfrmFormSkinEdit*>(TfrmFormSkinMDI::Criar("TfrmVeiculoEdita", d));
        };
        if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmVeiculoEdita"))
          Mensagem("O cadastro de veículos não está disponível nesta instalação.", this);
        else if (principal)
          principal->EditarRegistro(parentWidget(), editor, veiculo_, 1);
      }
      v.Fechar();
      return;
    }
    v.Fechar();
  } catch (const std::exception& e) {
    TratarErroConexao(e);
    return;
  }

  try {
    GravarPendente();
    if (!frmRoteirizador()) {
      if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmRoteirizador")) {
        Mensagem("O Roteirizador não está disponível nesta instalação.", this);
      } else {
        frmRoteirizador() = dynamic_cast<TfrmFormSkinEdit*>(TfrmFormSkinMDI::Criar("TfrmRoteirizador", this));
        if (auto* r = frmRoteirizador().data()) {
          r->Codigo = codigo;
          // Same positions as CarregarDados reads in this class, with the clone flag added as the
          // fifth value. The code and values are set before the planner's CarregarDados, which
          // loads from them.
          r->Valores = {operacao_, veiculo_, lblNomeVeiculo->text(), lblNomeOperacao->text(), clonar};
          // A clone has a non-zero code and so opens in mode 1, like an edit; only the flag tells
          // them apart.
          r->SetModo(codigo != 0 ? 1 : 0);
          r->CarregarDados();
          AplicarSkin(r);
          // Blocks until the planner closes, so the reload below sees what it stored.
          r->exec();
        }
      }
    }
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  // Whatever the planner did, the list shows the server's rows and the itinerary again.
  CarregarItinerarios();
  // Returns to the edited itinerary, or to the source after a clone. For a new one the code is 0
  // and the position set by the reload stays.
  if (codigo != 0 && lista_->Ativa() && lista_->Localizar("CODIGO", {Valor(codigo)})) {
    modelo_->IrParaLinha(modelo_->LinhaAtual());
  }
  // Closing the dialog only hides it, so it is deleted here and the next call builds a fresh
  // planner. Deleting null does nothing when none was created.
  delete frmRoteirizador().data();
  frmRoteirizador() = nullptr;
}

}  // namespace cliente
