/*
 * Guides the user through five pages (device, operation, alarm pattern, primary operation, macro)
 * and writes each choice straight into the current row of OrigemVeiculos. That row is the shared
 * state: Linha reads it, Escrever changes it while it is in edit, and both the buttons and the
 * later queries depend on it. CarregarDispositivosVeiculo has to run before the dialog is shown,
 * because the first showEvent builds the primary-operation list from the vehicle and operations it
 * loaded. Each forward step checks the page being left and loads the next one where needed. Saving
 * validates the whole set and closes the dialog without storing anything itself.
 */
#include "cliente/cadastros/grupos/unGruposControleAlarmesEdita.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Null and 0 become the same here, so the tests on its result treat both as "nothing chosen".
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }

// Column 0 has no title and is kept for the tick, so the grid has one column more than titulos and
// text i goes to column i + 1.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos) {
  auto* g = new QTableWidget(0, titulos.size() + 1, pai);
  g->setObjectName(nome);
  QStringList cabecalho{QString()};
  cabecalho << titulos;
  g->setHorizontalHeaderLabels(cabecalho);
  g->setColumnWidth(0, 22);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// One grid row: the tick of the chosen row, then the texts.
void PreencherLinha(QTableWidget* g, int linha, bool marcada, const QStringList& textos) {
  auto* marca = new QTableWidgetItem(marcada ? QString::fromUtf8("\u2714") : QString());
  marca->setTextAlignment(Qt::AlignCenter);
  g->setItem(linha, 0, marca);
  for (int i = 0; i < textos.size(); ++i) g->setItem(linha, i + 1, new QTableWidgetItem(textos[i]));
}

QString Q(const Tabela& t, const char* campo) { return QString::fromStdString(t.ValorCampo(campo).ComoTexto()); }

}  // namespace

TfrmGruposControleAlarmesEdita::TfrmGruposControleAlarmesEdita(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmGruposControleAlarmesEdita") {
  Montar();
}

TfrmGruposControleAlarmesEdita::~TfrmGruposControleAlarmesEdita() = default;

void TfrmGruposControleAlarmesEdita::Montar() {
  setWindowTitle("Escolha os Padrões de Comandos e Alarmes");
  // Listing the hints explicitly leaves a title bar without the system's close button, so the user
  // leaves through the dialog's own buttons or the keyboard.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(560, 380);
  const auto fonte = FonteCadastros();
  qryVeiculosEmpresa_ = std::make_unique<Tabela>("GruposControleAlarmes.SelecionarVeiculosEmpresa", fonte);
  qryOperacoes_ = std::make_unique<Tabela>("GruposControleAlarmes.OperacoesTecnologias", fonte);
  qryAlarmes_ = std::make_unique<Tabela>("GruposControleAlarmes.AlarmesOperacoes", fonte);
  qryMacros_ = std::make_unique<Tabela>("GruposControleAlarmes.MacroOperacoes", fonte);
  qryValida_ = std::make_unique<Tabela>("GruposControleAlarmes.ValidaOperacaoPrimaria", fonte);

  auto* v = new QVBoxLayout(this);
  pgcPaginas = new QStackedWidget(this);
  trvDispositivos = new QTreeWidget(pgcPaginas);
  trvDispositivos->setObjectName("trvDispositivos");
  trvDispositivos->setHeaderLabel("Dispositivos");
  grdOperacoes = Grade(pgcPaginas, "grdOperacoes", {"Selecione a Operação"});
  grdAlarmes = Grade(pgcPaginas, "grdAlarmes", {"Selecione o Padrão de Alarmes"});
  grdOperacaoPrimaria = Grade(pgcPaginas, "grdOperacaoPrimaria", {"Selecione a Operação Primária"});
  grdMacros = Grade(pgcPaginas, "grdMacros", {"Macro", "Ativado Em", "Versão", "CRC"});
  // The order of adding gives each page its index. The pg constants and the steps of plus or minus
  // one in btnAvancarClick and btnVoltarClick rely on this order, so a new page must be placed in
  // both.
  for (QWidget* w :
       std::initializer_list<QWidget*>{trvDispositivos, grdOperacoes, grdAlarmes, grdOperacaoPrimaria, grdMacros})
    pgcPaginas->addWidget(w);
  v->addWidget(pgcPaginas, 1);
  auto* botoes = new QHBoxLayout;
  btnVoltar = new QPushButton("Voltar", this);
  btnAvancar = new QPushButton("Avançar", this);
  btnSalvar = new QPushButton("Salvar", this);
  btnCancelar = new QPushButton("Cancelar", this);
  for (auto* b : {btnVoltar, btnAvancar, btnSalvar, btnCancelar}) {
    // Without this, Enter pressed in a grid or in the tree could trigger one of the buttons.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  botoes->insertStretch(0);
  v->addLayout(botoes);

  // cellClicked comes from the user's mouse only. The selectRow calls made while filling a grid do
  // not raise it, so refilling never counts as a choice.
  connect(grdOperacoes, &QTableWidget::cellClicked, this, [this](int l, int) { MarcarOperacao(grdOperacoes, l); });
  connect(grdOperacaoPrimaria, &QTableWidget::cellClicked, this,
          [this](int l, int) { MarcarOperacao(grdOperacaoPrimaria, l); });
  connect(grdAlarmes, &QTableWidget::cellClicked, this, [this](int l, int) { EscolherPadraoAlarmes(l); });
  connect(grdMacros, &QTableWidget::cellClicked, this, [this](int l, int) { EscolherMacro(l); });
  connect(trvDispositivos, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* no) { SelecionarNo(no); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  connect(btnAvancar, &QPushButton::clicked, this, [this] { btnAvancarClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  // Cancelling undoes nothing here: values already written stay in the row, and whoever owns
  // OrigemVeiculos decides what becomes of them.
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  // Must stay after the buttons are created, since showing a page also updates them.
  MostrarPagina(pgDispositivos);
}

// Gives null when there is no source, or when it is closed or empty, so callers can read a field
// without checking the table first.
Valor TfrmGruposControleAlarmesEdita::Linha(const char* campo) const {
  return OrigemVeiculos && OrigemVeiculos->Ativa() && !OrigemVeiculos->Vazia() ? OrigemVeiculos->ValorCampo(campo)
                                                                               : Valor();
}

// Does nothing, and reports nothing, when the row is not in edit. A caller that needs the write
// must put the row in edit first, as CarregarMacros does. The buttons are refreshed because the
// save button depends on the fields written here.
void TfrmGruposControleAlarmesEdita::Escrever(const char* campo, Valor v) {
  if (!OrigemVeiculos || !EmEdicao(*OrigemVeiculos)) return;
  OrigemVeiculos->DefinirValor(campo, std::move(v));
  AtualizarBotoes();
}

int TfrmGruposControleAlarmesEdita::Pagina() const { return pgcPaginas->currentIndex(); }

void TfrmGruposControleAlarmesEdita::MostrarPagina(int pagina) {
  pgcPaginas->setCurrentIndex(pagina);
  AtualizarBotoes();
}

// The first page offers only the way forward, and the last one offers back and save. Saving also
// needs device, operation and alarm pattern in the row; the primary operation and the macro are
// checked later, in btnSalvarClick, where a message can explain what is lacking.
void TfrmGruposControleAlarmesEdita::AtualizarBotoes() {
  const int p = Pagina();
  btnVoltar->setVisible(p >= pgOperacoes);
  btnAvancar->setVisible(p <= pgOperacaoPrimaria);
  btnSalvar->setVisible(p == pgMacros);
  btnSalvar->setEnabled(OrigemVeiculos && OrigemVeiculos->Ativa() && !Linha("CODIGOALARMES").Nulo() &&
                        !Linha("CODIGOOPERACOES").Nulo() && !Linha("CODIGODISPOSITIVO").Nulo());
}

void TfrmGruposControleAlarmesEdita::CarregarDispositivosVeiculo(int veiculo, int empresa) {
  const TCursorEspera cursor;
  veiculo_ = veiculo;
  empresa_ = empresa;
  Tabela& q = *qryVeiculosEmpresa_;
  q.Fechar();
  q.DefinirParametro("EMPRESA", Valor(empresa));
  // Only this vehicle's rows travel (the company's whole fleet is not needed here).
  q.LimparCondicoes();
  q.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(veiculo));
  q.Abrir();
  q.DefinirFiltro("CODIGO = " + std::to_string(veiculo));
  q.DefinirFiltrado(true);
  // Held until the method returns: selecting a node below would otherwise run SelecionarNo, which
  // writes the device into the row and moves the focus. A device preselected here is written by
  // the first showEvent instead.
  const QSignalBlocker b(trvDispositivos);
  trvDispositivos->clear();
  nos_.clear();
  // Set before the early return, so a vehicle without devices leaves 0 here and not the previous
  // vehicle's count.
  unidades_ = q.QuantidadeRegistros();
  if (q.Vazia()) return;
  q.Primeiro();
  auto* raiz = new QTreeWidgetItem(trvDispositivos, {QString("%1 - %2").arg(Q(q, "PLACA"), Q(q, "DESCRICAO"))});
  QTreeWidgetItem* ultimo = nullptr;
  for (; !q.Eof(); q.Proximo()) {
    auto* no = new QTreeWidgetItem(raiz, {Q(q, "NUMERO_SERIE") + " >> " + Q(q, "TECNOLOGIA")});
    nos_.push_back(std::make_unique<TNoDadosVeiculo>(
        TNoDadosVeiculo{veiculo, static_cast<int>(Inteiro(q.ValorCampo("CODIGODISPOSITIVO"))),
                        static_cast<int>(Inteiro(q.ValorCampo("CODIGOTECNOLOGIA")))}));
    // The node carries its index in nos_. The root gets no such data, and that is how the other
    // methods tell the vehicle from its devices.
    no->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<int>(nos_.size() - 1)));
    ultimo = no;
  }
  raiz->setExpanded(true);
  q.Primeiro();
  const int dispositivo = static_cast<int>(Inteiro(Linha("CODIGODISPOSITIVO")));
  // With several devices, or none identified, and no device in the row, nothing can be
  // preselected: the user has to pick one, and SelecionarNo then loads the operations.
  if (unidades_ != 1 && !dispositivo) {
    MostrarPagina(pgDispositivos);
    return;
  }
  if (dispositivo)
    SelecionarDispositivo(dispositivo);
  else if (ultimo)
    trvDispositivos->setCurrentItem(ultimo);
  // A single device leaves nothing to choose, so the dialog opens on the operations page.
  // CarregarOperacoes finds the device through the row or, if the row has none yet, through the
  // node selected just above.
  if (unidades_ == 1) {
    MostrarPagina(pgOperacoes);
    CarregarOperacoes();
  } else {
    MostrarPagina(pgDispositivos);
  }
  if (!Linha("CODIGOALARMES").Nulo()) CarregarAlarmes();
}

void TfrmGruposControleAlarmesEdita::SelecionarDispositivo(int dispositivo) {
  QTreeWidgetItem* achado = nullptr;
  for (QTreeWidgetItemIterator it(trvDispositivos); *it; ++it) {
    const QVariant d = (*it)->data(0, Qt::UserRole);
    // The root has no index and must be skipped before nos_ is read. If two nodes had the same
    // device, the last one would win.
    if (d.isValid() && nos_[d.toInt()]->Dispositivo == dispositivo) achado = *it;
  }
  if (!achado) return;
  trvDispositivos->setCurrentItem(achado);
  trvDispositivos->setFocus();
}

// The row takes precedence over the tree. The selected node counts only while the row has no
// device, and 0 means that neither names one.
int TfrmGruposControleAlarmesEdita::DispositivoSelecionado() const {
  if (const long long d = Inteiro(Linha("CODIGODISPOSITIVO"))) return static_cast<int>(d);
  if (auto* no = trvDispositivos->currentItem()) {
    const QVariant d = no->data(0, Qt::UserRole);
    if (d.isValid()) return nos_[d.toInt()]->Dispositivo;
  }
  return 0;
}

void TfrmGruposControleAlarmesEdita::SelecionarNo(QTreeWidgetItem* no) {
  if (!no || !OrigemVeiculos || !EmEdicao(*OrigemVeiculos)) return;
  const QVariant d = no->data(0, Qt::UserRole);
  if (!d.isValid()) return;
  // Written before the loads below, because CarregarOperacoes takes the device, and through it the
  // technology, from the row.
  Escrever("CODIGODISPOSITIVO", Valor(nos_[d.toInt()]->Dispositivo));
  CarregarOperacoes();
  if (!Linha("CODIGOALARMES").Nulo()) CarregarAlarmes();
  // With several units the primary-operation choices come from the chosen unit's operations.
  if (unidades_ != 1) MontarOperacaoPrimaria();
  focusNextChild();
}

void TfrmGruposControleAlarmesEdita::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A dialog can be shown again after being hidden; the preparation runs the first time only, so
  // later showings do not rebuild the list.
  if (mostrado_) return;
  mostrado_ = true;
  // Stores the device that CarregarDispositivosVeiculo selected with signals blocked. Without this
  // the save button would stay disabled for a vehicle with one device.
  if (Linha("CODIGODISPOSITIVO").Nulo()) {
    if (const int d = DispositivoSelecionado()) Escrever("CODIGODISPOSITIVO", Valor(d));
  }
  MontarOperacaoPrimaria();
  AtualizarBotoes();
}

// Reopens the list each time, which drops earlier ticks, and then sets the tick again from the
// operation in the row. A device not found in nos_ leaves the technology at 0.
void TfrmGruposControleAlarmesEdita::CarregarOperacoes() {
  const TCursorEspera cursor;
  Tabela& o = *qryOperacoes_;
  o.Fechar();
  long long tecnologia = 0;
  const int dispositivo = DispositivoSelecionado();
  for (const auto& no : nos_)
    if (no->Dispositivo == dispositivo) tecnologia = no->Tecnologia;
  o.DefinirParametro("CODIGOTECNOLOGIA", Valor(tecnologia));
  o.Abrir();
  const long long atual = Inteiro(Linha("CODIGOOPERACOES"));
  if (atual && o.Localizar("CODIGOOPERACOES", {Valor(atual)})) {
    o.Editar();
    o.DefinirValor("SELECIONADO", Valor("S"));
    o.Gravar();
  }
  o.Primeiro();
  PreencherOperacoes();
}

void TfrmGruposControleAlarmesEdita::PreencherOperacoes() {
  Tabela& o = *qryOperacoes_;
  grdOperacoes->setRowCount(o.QuantidadeRegistros());
  // Table rows count from 1 and grid rows from 0: l = 1 fills grid row 0.
  for (int l = 1; l <= o.QuantidadeRegistros(); ++l)
    PreencherLinha(grdOperacoes, l - 1, o.ValorNaLinha(l, o.IndiceCampo("SELECIONADO")).ComoTexto() == "S",
                   {QString::fromStdString(o.ValorNaLinha(l, o.IndiceCampo("DESCRICAO")).ComoTexto())});
}

void TfrmGruposControleAlarmesEdita::CarregarAlarmes() {
  const long long operacoes = Inteiro(Linha("CODIGOOPERACOES"));
  // The list depends on the operation alone, so it is reused until the operation changes.
  // Returning to this page with the same operation costs no query.
  if (qryAlarmes_->Ativa() && alarmesDe_ == operacoes) return;
  const TCursorEspera cursor;
  qryAlarmes_->Fechar();
  qryAlarmes_->DefinirParametro("CODIGOOPERACOES", Valor(operacoes));
  qryAlarmes_->Abrir();
  alarmesDe_ = operacoes;
  // Makes the chosen pattern the current record, which PreencherAlarmes then selects in the grid.
  if (const long long a = Inteiro(Linha("CODIGOALARMES"))) qryAlarmes_->Localizar("CODIGO", {Valor(a)});
  PreencherAlarmes();
}

void TfrmGruposControleAlarmesEdita::PreencherAlarmes() {
  Tabela& a = *qryAlarmes_;
  const long long escolhido = Inteiro(Linha("CODIGOALARMES"));
  grdAlarmes->setRowCount(a.QuantidadeRegistros());
  for (int l = 1; l <= a.QuantidadeRegistros(); ++l)
    PreencherLinha(grdAlarmes, l - 1, Inteiro(a.ValorNaLinha(l, a.IndiceCampo("CODIGO"))) == escolhido,
                   {QString::fromStdString(a.ValorNaLinha(l, a.IndiceCampo("DESCRICAO")).ComoTexto())});
  // Tick and selection have different sources: the tick follows the code in the row, the selection
  // follows the table's current record.
  if (a.NumeroRegistro() > 0) grdAlarmes->selectRow(a.NumeroRegistro() - 1);
}

void TfrmGruposControleAlarmesEdita::CarregarMacros() {
  const long long primaria = Inteiro(Linha("CODIGOOPERACAOPRIMARIA"));
  // Reused while the primary operation is the same. On that path no macro is proposed either, so
  // an empty CODIGOMACRO stays empty.
  if (qryMacros_->Ativa() && macrosDe_ == primaria) return;
  const TCursorEspera cursor;
  qryMacros_->Fechar();
  qryMacros_->DefinirParametro("CODIGOOPERACOES", Valor(primaria));
  qryMacros_->Abrir();
  macrosDe_ = primaria;
  if (Linha("CODIGOMACRO").Nulo()) {
    // Escrever ignores a row that is not in edit, so the proposal of the first macro below would
    // be lost without this.
    if (OrigemVeiculos && !EmEdicao(*OrigemVeiculos)) GarantirEdicao(*OrigemVeiculos);
    qryMacros_->Primeiro();
    Escrever("CODIGOMACRO", qryMacros_->Vazia() ? Valor() : qryMacros_->ValorCampo("CODIGO"));
  }
  PreencherMacros();
}

void TfrmGruposControleAlarmesEdita::PreencherMacros() {
  Tabela& m = *qryMacros_;
  const long long escolhida = Inteiro(Linha("CODIGOMACRO"));
  grdMacros->setRowCount(m.QuantidadeRegistros());
  const auto& campos = m.Campos();
  for (int l = 1; l <= m.QuantidadeRegistros(); ++l) {
    QStringList textos;
    for (const char* c : {"DESCRICAO", "DATAHORA_ATIVACAO", "VERSAO", "CRC"}) {
      const int i = m.IndiceCampo(c);
      // The field's definition goes along with the value, so dates and numbers appear in their
      // display format instead of as raw text.
      textos << TextoExibicao(m.ValorNaLinha(l, i), campos[i]);
    }
    PreencherLinha(grdMacros, l - 1, Inteiro(m.ValorNaLinha(l, m.IndiceCampo("CODIGO"))) == escolhida, textos);
  }
}

void TfrmGruposControleAlarmesEdita::MarcarOperacao(QTableWidget* grade, int linha) {
  if (grade == grdOperacoes) {
    Tabela& o = *qryOperacoes_;
    if (linha < 0 || linha >= o.QuantidadeRegistros()) return;
    // Clears the old tick first so that only one row holds "S". The loop ends past the last row,
    // which is why the clicked row is sought again afterwards.
    for (o.Primeiro(); !o.Eof(); o.Proximo())
      if (o.ValorCampo("SELECIONADO").ComoTexto() == "S") {
        o.Editar();
        o.DefinirValor("SELECIONADO", Valor("N"));
        o.Gravar();
      }
    o.IrParaRegistro(linha + 1);
    Escrever("CODIGOOPERACOES", o.ValorCampo("CODIGOOPERACOES"));
    o.Editar();
    o.DefinirValor("SELECIONADO", Valor("S"));
    o.Gravar();
    PreencherOperacoes();
    grdOperacoes->selectRow(linha);
    return;
  }
  // This grid shows the sorted primarias_, not the order of qryOperacoes_, so the clicked row is
  // an index into the vector.
  if (linha < 0 || linha >= static_cast<int>(primarias_.size())) return;
  for (auto& e : primarias_) e.Selecionado = e.Selecionado == "S" ? "N" : e.Selecionado;
  auto& escolhida = primarias_[static_cast<size_t>(linha)];
  Escrever("CODIGOOPERACAOPRIMARIA", Valor(escolhida.Codigo));
  // The start is now, to the minute.
  Escrever("DATAHORA_INI_OPERACAOPRIMARIA",
           Valor(QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm").toStdString()));
  OperacaoPrimariaEscolhida = escolhida.Codigo;
  escolhida.Selecionado = "S";
  PreencherOperacaoPrimaria();
  grdOperacaoPrimaria->selectRow(linha);
}

void TfrmGruposControleAlarmesEdita::EscolherPadraoAlarmes(int linha) {
  Tabela& a = *qryAlarmes_;
  if (linha < 0 || linha >= a.QuantidadeRegistros()) return;
  a.IrParaRegistro(linha + 1);
  Escrever("CODIGOALARMES", a.ValorCampo("CODIGO"));
  PreencherAlarmes();
}

void TfrmGruposControleAlarmesEdita::EscolherMacro(int linha) {
  Tabela& m = *qryMacros_;
  if (linha < 0 || linha >= m.QuantidadeRegistros()) return;
  m.IrParaRegistro(linha + 1);
  Escrever("CODIGOMACRO", m.ValorCampo("CODIGO"));
  PreencherMacros();
}

// Offers the operations loaded for the device as candidates and marks the current one: the row's
// own primary operation or, if it has none, the one the query returns for the vehicle. It also
// opens qryValida_, which btnSalvarClick later walks to check the choice, so it has to run before
// saving.
void TfrmGruposControleAlarmesEdita::MontarOperacaoPrimaria() {
  primarias_.clear();
  try {
    qryValida_->Fechar();
    qryValida_->DefinirParametro("CODIGOVEICULO", Valor(veiculo_));
    qryValida_->Abrir();
    OperacaoPrimariaEscolhida = static_cast<int>(Inteiro(Linha("CODIGOOPERACAOPRIMARIA")));
    const Valor inicio = Linha("DATAHORA_INI_OPERACAOPRIMARIA");
    // A missing start, null or 0, is taken from the first record for the vehicle; one already in
    // the row is kept.
    if ((inicio.Nulo() || inicio.ComoDecimal() == 0) && !qryValida_->Vazia()) {
      qryValida_->Primeiro();
      Escrever("DATAHORA_INI_OPERACAOPRIMARIA", qryValida_->ValorCampo("DATAHORA_INI_OPERACAOPRIMARIA"));
    }
    if (!OperacaoPrimariaEscolhida) {
      Tabela primaria("GruposControle.Veiculos.CodigoOperacaoPrimaria", FonteCadastros());
      primaria.DefinirParametro("CODIGOVEICULO", Valor(veiculo_));
      primaria.Abrir();
      if (!primaria.Vazia()) {
        OperacaoPrimariaEscolhida = static_cast<int>(Inteiro(primaria.ValorCampo("CODIGOOPERACAOPRIMARIA")));
        if (OperacaoPrimariaEscolhida) Escrever("CODIGOOPERACAOPRIMARIA", Valor(OperacaoPrimariaEscolhida));
      }
    }
    Tabela& o = *qryOperacoes_;
    if (o.Ativa()) {
      // The walk moves the current record of a table that the operations page also uses, so its
      // position is noted and put back.
      const int posicao = o.NumeroRegistro();
      for (o.Primeiro(); !o.Eof(); o.Proximo()) {
        const int codigo = static_cast<int>(Inteiro(o.ValorCampo("CODIGOOPERACOES")));
        primarias_.push_back(
            {codigo == OperacaoPrimariaEscolhida ? "S" : "N", codigo, o.ValorCampo("DESCRICAO").ComoTexto()});
      }
      if (posicao > 0) o.IrParaRegistro(posicao);
    }
    // The comparison is by bytes: capitals come before small letters, and a description starting
    // with an accented letter comes after those starting with a plain one.
    std::stable_sort(primarias_.begin(), primarias_.end(),
                     [](const TEscolha& a, const TEscolha& b) { return a.Descricao < b.Descricao; });
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmGruposControleAlarmesEdita.MontarOperacaoPrimaria", &e);
  }
  // Also reached after an exception, so the grid shows what was gathered up to then, possibly
  // nothing, instead of an outdated list.
  PreencherOperacaoPrimaria();
}

void TfrmGruposControleAlarmesEdita::PreencherOperacaoPrimaria() {
  grdOperacaoPrimaria->setRowCount(static_cast<int>(primarias_.size()));
  for (size_t i = 0; i < primarias_.size(); ++i) {
    PreencherLinha(grdOperacaoPrimaria, static_cast<int>(i), primarias_[i].Selecionado == "S",
                   {QString::fromStdString(primarias_[i].Descricao)});
    if (primarias_[i].Selecionado == "S") grdOperacaoPrimaria->selectRow(static_cast<int>(i));
  }
}

void TfrmGruposControleAlarmesEdita::btnVoltarClick() {
  if (Pagina() > pgDispositivos) MostrarPagina(Pagina() - 1);
}

void TfrmGruposControleAlarmesEdita::btnAvancarClick() {
  const int p = Pagina();
  if (p == pgOperacoes) {
    bool marcada = false;
    Tabela& o = *qryOperacoes_;
    if (o.Ativa())
      for (int l = 1; l <= o.QuantidadeRegistros() && !marcada; ++l)
        marcada = o.ValorNaLinha(l, o.IndiceCampo("SELECIONADO")).ComoTexto() == "S";
    if (!marcada) {
      Mensagem("É obrigatório selecionar uma operação.", this);
      return;
    }
  }
  if (p == pgAlarmes || p == pgOperacaoPrimaria) {
    // The pattern must be in the list of the current operation, not merely filled in. If pattern 7
    // was chosen under operation 3 and the user went back and took operation 5, whose list lacks
    // 7, Localizar fails and a new choice is required.
    const bool escolhido = qryAlarmes_->Ativa() && !qryAlarmes_->Vazia() && !Linha("CODIGOALARMES").Nulo() &&
                           qryAlarmes_->Localizar("CODIGO", {Linha("CODIGOALARMES")});
    if (!escolhido) {
      Mensagem("Você deve escolher um padrão de alarmes", this);
      MostrarPagina(pgAlarmes);
      return;
    }
  }
  if (p >= pgMacros) return;
  MostrarPagina(p + 1);
  // The primary-operation page has no load here, because showEvent and SelecionarNo have already
  // built its list.
  if (p + 1 == pgOperacoes) CarregarOperacoes();
  if (p + 1 == pgAlarmes) CarregarAlarmes();
  if (p + 1 == pgMacros) CarregarMacros();
}

void TfrmGruposControleAlarmesEdita::btnSalvarClick() {
  // The button's state carries the check on device, operation and alarm pattern, so it must be up
  // to date; Escrever and MostrarPagina both refresh it.
  if (!btnSalvar->isEnabled()) return;
  const long long primaria = Inteiro(Linha("CODIGOOPERACAOPRIMARIA"));
  if (!primaria) {
    Mensagem("Você deve escolher uma operação Primária", this);
    return;
  }
  // The primary operation must be one the vehicle has in some group row, or the operation of
  // this row.
  bool vinculada = primaria == Inteiro(Linha("CODIGOOPERACOES"));
  for (qryValida_->Primeiro(); !vinculada && !qryValida_->Eof(); qryValida_->Proximo())
    vinculada = Inteiro(qryValida_->ValorCampo("CODIGOOPERACOES")) == primaria;
  if (!vinculada) {
    Mensagem(
        "A operação primária escolhida não possui vínculo com o veículo, \ré necessário associar o veículo a "
        "operação ou utilizar uma operação já associada.",
        this);
    return;
  }
  // The user may have gone back and changed the primary operation, so the list is brought in line
  // with it before the macro is checked.
  CarregarMacros();
  Tabela& m = *qryMacros_;
  // An operation without macros may be saved, with the field set to null. Otherwise the macro must
  // be in this list: one kept from an earlier primary operation is refused and the user is sent to
  // the macro page.
  if (m.Vazia()) {
    Escrever("CODIGOMACRO", Valor());
  } else if (Linha("CODIGOMACRO").Nulo() || !m.Localizar("CODIGO", {Linha("CODIGOMACRO")})) {
    Mensagem("Você deve escolher ao menos uma Macro em vigência", this);
    MostrarPagina(pgMacros);
    return;
  }
  accept();
}

}  // namespace cliente
