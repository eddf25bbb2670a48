/*
 * Keeps the listing of requests open in one table, shown through a model, and holds the checked
 * rows apart from it as pairs in pedidos_, so marking never writes to the listing. A text or
 * operation search only changes the filter of the open table, while a new range of days closes it,
 * queries again and builds a new model. Printing sends the checked pairs to the report service,
 * spreads the answer over two local tables and binds them to the band layout. A failed date check
 * leaves the listing closed, so the methods that touch its rows test Ativa() first.
 */
#include "cliente/relatorios/operacionais/unRelatorioPedidoSocorro.h"

#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// Keeps at most n bytes. The callers pass the size declared for the target column in the
// constructor's CriarLocal, such as 60 for Motorista, so a change of column size has to be made in
// both places.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Day 0 of a TDateTime is 30/12/1899 and the cast drops the time of day: 45292.75 becomes 45292
// days, shown as 01/01/2024.
QString TextoDia(TDateTime dia) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(dia)).toString("dd/MM/yyyy"); }

// Turns Enter in the search box into a click on the search button. It is a child of the window, so
// it is freed with it and the reference it holds stays valid for as long as the filter lives.
class TEnterBusca : public QObject {
public:
  TEnterBusca(TfrmRelatorioPedidoSocorro& janela) : QObject(&janela), janela_(janela) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        janela_.btnFiltrarMacrosClick();
        // Consumed here: the edit itself doesn't get the key.
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

private:
  TfrmRelatorioPedidoSocorro& janela_;
};

}  // namespace

// Builds the expression from up to two conditions. Text "abc" with operation 7 gives "(CONTROLE
// LIKE ... OR ...) AND CODIGOOPERACAO = 7"; an empty text with operation 0 gives an empty string,
// which means no restriction.
std::string TfrmRelatorioPedidoSocorro::FiltroBusca(const std::string& texto, int32_t operacao) {
  std::string f;
  if (!texto.empty()) {
    const std::string p = tabelas::CitarContem(texto);
    // The parentheses are needed because AND binds tighter than OR: without them the operation
    // would restrict the driver's match alone.
    f = "(CONTROLE LIKE " + p + " OR IDENTIFICADOR LIKE " + p + " OR MOTORISTA LIKE " + p + ")";
  }
  if (operacao != 0) f += (f.empty() ? "" : " AND ") + fmt::format("CODIGOOPERACAO = {}", operacao);
  return f;
}

TfrmRelatorioPedidoSocorro::TfrmRelatorioPedidoSocorro(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioPedidoSocorro"),
      dm_(dm),
      pedidos_(std::make_unique<sdb::ListaPedidoSocorro>()),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Pedido de Socorro");
  auto fonte = dm_.RemoteAdapterRelatorios();
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  // The item data is the operation's code; 0 is the value FiltroBusca takes as no restriction.
  cbxOperacoes->addItem("TODAS", 0);
  raiz->addWidget(cbxOperacoes);
  auto* periodo = new QHBoxLayout;
  auto dia = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    // The mask only fixes the shape, with a space as the blank character. 31/02/2024 still fits
    // it, which is why FiltrarPeriodo checks what LerData returns.
    e->setInputMask("99/99/0000; ");
    e->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    return e;
  };
  edtData = dia("edtData");
  edtDatafim = dia("edtDatafim");
  btnFiltrarPeriodo = new QPushButton("Filtrar Período", this);
  btnFiltrarPeriodo->setObjectName("BtnFiltrarPeriodo");
  periodo->addWidget(new QLabel("No Dia", this));
  periodo->addWidget(edtData);
  periodo->addWidget(new QLabel("Até Dia", this));
  periodo->addWidget(edtDatafim);
  periodo->addWidget(btnFiltrarPeriodo);
  raiz->addLayout(periodo);
  auto* busca = new QHBoxLayout;
  edtBuscaMacros = new QLineEdit(this);
  edtBuscaMacros->setObjectName("edtBuscaMacros");
  edtBuscaMacros->installEventFilter(new TEnterBusca(*this));
  btnFiltrarMacros = new QPushButton("Filtrar Macros", this);
  btnFiltrarMacros->setObjectName("btnFiltrarMacros");
  busca->addWidget(edtBuscaMacros);
  busca->addWidget(btnFiltrarMacros);
  raiz->addLayout(busca);
  grdMacros = new QTableView(this);
  grdMacros->setObjectName("grdMacros");
  grdMacros->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdMacros->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdMacros->verticalHeader()->hide();
  // The check mark isn't a value of the table: the delegate asks Marcado for the row, so any
  // change to pedidos_ needs a repaint of the viewport to show.
  grdMacros->setItemDelegate(new relatorios::TDelegadoMarcacao(this, [this](int linha) { return Marcado(linha); }));
  raiz->addWidget(grdMacros, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnImprimir = new QPushButton("Visualizar", this);
  btnImprimir->setObjectName("btnImprimir");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  cdsRelatorioSocorro_.CriarLocal({{"Chave", TipoCampo::Texto, 20},
                                   {"CodigoFuncao", TipoCampo::Inteiro},
                                   {"Controle", TipoCampo::Texto, 20},
                                   {"CodigoVeiculo", TipoCampo::Inteiro},
                                   {"Motorista", TipoCampo::Texto, 60},
                                   {"Identificador_Veiculo", TipoCampo::Texto, 20},
                                   {"Horimetro", TipoCampo::Texto, 20},
                                   {"DataHora", TipoCampo::DataHora},
                                   {"Campo", TipoCampo::Texto, 20},
                                   {"Hodometro", TipoCampo::Decimal},
                                   {"DeltaTempo", TipoCampo::DataHora},
                                   {"DeltaHodometro", TipoCampo::Decimal},
                                   {"DeltaHorimetro", TipoCampo::Inteiro},
                                   {"Regional", TipoCampo::Texto, 100}});
  cdsSubGrupos_.CriarLocal({{"Chave", TipoCampo::Texto, 20},
                            {"Campo", TipoCampo::Texto, 20},
                            {"Valor", TipoCampo::Texto, 20},
                            {"DescricaoValor", TipoCampo::Texto, 20},
                            {"Codigo", TipoCampo::Inteiro},
                            {"CodigoFuncao", TipoCampo::Inteiro}});

  // The operations, sorted by description, every row an item.
  {
    tabelas::Tabela qryOperacao("PedidoSocorro.ListarOperacoesControle", fonte);
    qryOperacao.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryOperacao.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryOperacao.Abrir();
    qryOperacao.OrdenarPor("DESCRICAO");
    for (qryOperacao.Primeiro(); !qryOperacao.Eof(); qryOperacao.Proximo()) {
      const auto& c = qryOperacao.ValorCampo("CODIGO");
      // A null code is stored as 0, so such an item filters nothing by operation.
      cbxOperacoes->addItem(QString::fromStdString(qryOperacao.ValorCampo("DESCRICAO").ComoTexto()),
                            c.Nulo() ? 0 : static_cast<int>(c.ComoInteiro()));
    }
    qryOperacao.Fechar();
  }
  cbxOperacoes->setCurrentIndex(0);

  // The list as the day edits stand at creation.
  qryLista_ = std::make_unique<tabelas::Tabela>("PedidoSocorro.Listagem", fonte);
  // The dates are dereferenced without a test. That relies on both edits still holding the current
  // day written above; keep this before anything that lets the user type.
  qryLista_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryLista_->DefinirParametro("DATAHORA_INI", *relatorios::LerData(edtData->text().toStdString()));
  qryLista_->DefinirParametro("DATAHORA_FIM", *relatorios::LerData(edtDatafim->text().toStdString()));
  qryLista_->Abrir();
  // The model works on the table by reference, so the table has to outlive it. The member order in
  // the class gives this: modelo_ is declared after qryLista_ and so is destroyed first.
  modelo_ = std::make_unique<ModeloTabela>(*qryLista_);
  grdMacros->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdMacros);
  grdMacros->setColumnWidth(0, 22);

  // activated comes only from a choice by the user, so filling the combo or setting its index in
  // code starts no search.
  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { btnFiltrarMacrosClick(); });
  connect(btnFiltrarPeriodo, &QPushButton::clicked, this, [this] { FiltrarPeriodo(); });
  connect(btnFiltrarMacros, &QPushButton::clicked, this, [this] { btnFiltrarMacrosClick(); });
  connect(grdMacros, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdMacrosCellClick(i.row(), i.column()); });
  connect(grdMacros->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdMacrosTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// Members are destroyed before the child widgets, so the grid would outlive its model; detaching
// it first keeps it from referring to one that is gone.
TfrmRelatorioPedidoSocorro::~TfrmRelatorioPedidoSocorro() { grdMacros->setModel(nullptr); }

int TfrmRelatorioPedidoSocorro::PedidosMarcados() const { return pedidos_->GetCount(); }

// Grid rows count from 0 and table records from 1, so grid row 0 reads record 1. The values are
// read by position, without moving the current record, since this runs while the grid paints. A
// null control counts as empty and a null vehicle as 0; a listing without either field has no
// checked rows.
bool TfrmRelatorioPedidoSocorro::Marcado(int linha) const {
  const int cc = qryLista_->IndiceCampo("CONTROLE"), cv = qryLista_->IndiceCampo("CODIGO");
  if (cc < 0 || cv < 0) return false;
  const auto& vc = qryLista_->ValorNaLinha(linha + 1, cc);
  const auto& vv = qryLista_->ValorNaLinha(linha + 1, cv);
  const std::string controle = vc.Nulo() ? std::string() : vc.ComoTexto();
  const int32_t veiculo = vv.Nulo() ? 0 : static_cast<int32_t>(vv.ComoInteiro());
  for (int32_t i = 0; i < pedidos_->GetCount(); ++i) {
    const auto* p = pedidos_->GetItems(i);
    if (p->Nr_RD == controle && p->CodigoVeiculo == veiculo) return true;
  }
  return false;
}

void TfrmRelatorioPedidoSocorro::FiltrarPeriodo() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The marks go before the dates are checked, so a search refused for an invalid date unchecks
  // everything too.
  pedidos_->Clear();
  const auto ini = relatorios::LerData(edtData->text().toStdString());
  const auto fim = relatorios::LerData(edtDatafim->text().toStdString());
  // A start later than the end is replaced by the day before the end: 10/05 to 05/05 becomes 04/05
  // to 05/05. The edit itself is rewritten, and the start is read from it again further down.
  if (ini && fim && *ini > *fim) edtData->setText(TextoDia(*fim - 1));
  TfrmAguarde aguarde(this);
  aguarde.Progresso->hide();
  aguarde.SetMensagem("Carregando Pedidos de Socorro. Aguarde!");
  aguarde.Mostrar(1);
  // The dialog closed and the cursor restored however the search ends, before any message.
  struct Restaurar {
    TfrmAguarde& a;
    // Override cursors form a stack, so a second restore could remove one set by someone else. The
    // flag makes the explicit call and the destructor's call count as one.
    bool feito = false;
    void Fazer() {
      if (feito) return;
      feito = true;
      a.Fechar();
      QGuiApplication::restoreOverrideCursor();
    }
    ~Restaurar() { Fazer(); }
  } restaurar{aguarde};
  // Closed before the parameters change. If a date turns out invalid it stays closed, and clicks
  // and searches do nothing until a valid period opens it.
  qryLista_->Fechar();
  qryLista_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  const auto di = relatorios::LerData(edtData->text().toStdString());
  if (!di || !fim) {
    modelo_->Recarregar();
    // Called by hand because the destructor would only run after the message was dismissed,
    // leaving the wait dialog and the busy cursor up meanwhile.
    restaurar.Fazer();
    Mensagem("Data Inválida!", this);
    (di ? edtDatafim : edtData)->setFocus();
    return;
  }
  qryLista_->DefinirParametro("DATAHORA_INI", *di);
  // Adds the time 23:59:59 so the last day counts whole: an end of 05/05 searches up to 05/05
  // 23:59:59.
  qryLista_->DefinirParametro("DATAHORA_FIM", *fim + plataforma::CodificarHora(23, 59, 59));
  qryLista_->Abrir();
  // A new model means the columns and the width of the check column have to be set again.
  modelo_ = std::make_unique<ModeloTabela>(*qryLista_);
  grdMacros->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdMacros);
  grdMacros->setColumnWidth(0, 22);
  // Applies the text and operation still on screen to the rows just read.
  btnFiltrarMacrosClick();
}

// Only narrows the open listing. The checked pairs are left alone, so a request hidden by the
// filter is still printed.
void TfrmRelatorioPedidoSocorro::btnFiltrarMacrosClick() {
  if (!qryLista_->Ativa()) return;
  modelo_->DefinirFiltro(
      QString::fromStdString(FiltroBusca(edtBuscaMacros->text().toStdString(), cbxOperacoes->currentData().toInt())));
  grdMacros->viewport()->update();
}

// Flips the mark of one grid row: removes its pair if stored, adds it otherwise. It moves the
// table's current record to that row, and the caller must have checked that the listing is open
// and the row exists.
void TfrmRelatorioPedidoSocorro::Alternar(int linha) {
  auto& l = *qryLista_;
  l.IrParaRegistro(linha + 1);
  const std::string controle = l.ValorCampo("CONTROLE").ComoTexto();
  const int32_t veiculo = static_cast<int32_t>(l.ValorCampo("CODIGO").ComoInteiro());
  for (int32_t i = 0; i < pedidos_->GetCount(); ++i) {
    const auto* p = pedidos_->GetItems(i);
    if (p->Nr_RD == controle && p->CodigoVeiculo == veiculo) {
      // Returns at once, because the deletion changes the count and the positions the loop runs
      // on.
      pedidos_->Delete(i);
      return;
    }
  }
  auto& p = pedidos_->Add();
  p.Nr_RD = controle;
  p.CodigoVeiculo = veiculo;
}

// Only the first column toggles. Ativa() is tested before the row count, so a closed listing is
// left before its rows are asked for.
void TfrmRelatorioPedidoSocorro::grdMacrosCellClick(int linha, int coluna) {
  if (coluna != 0 || !qryLista_->Ativa() || linha < 0 || linha >= modelo_->rowCount()) return;
  Alternar(linha);
  grdMacros->viewport()->update();
}

// On the check column, marks all listed rows or clears all marks; any other title sorts. "All
// marked" is judged by count: with 5 rows listed, 3 marks lead to marking the rows, 5 marks to
// clearing.
void TfrmRelatorioPedidoSocorro::grdMacrosTitleClick(int coluna) {
  if (!qryLista_->Ativa()) return;
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  grdMacros->setUpdatesEnabled(false);
  const int n = modelo_->rowCount();
  const bool cheio = pedidos_->GetCount() == n;
  // Emptied in both cases. Alternar flips, so a row still marked here would be unchecked by the
  // loop below.
  pedidos_->Clear();
  if (!cheio)
    for (int i = 0; i < n; ++i) Alternar(i);
  grdMacros->setUpdatesEnabled(true);
  grdMacros->viewport()->update();
}

void TfrmRelatorioPedidoSocorro::btnImprimirClick() {
  // Afterwards, however the print ends: the grid repainted, the local tables emptied.
  struct Repintar {
    QTableView* g;
    ~Repintar() { g->viewport()->update(); }
  } repintar{grdMacros};
  relatorios::TLimpezaLocais limpeza{&cdsRelatorioSocorro_, &cdsSubGrupos_};
  const auto r = dm_.ServidorRelatorio().MontarRelatorioPedidoSocorro(pedidos_.get());
  // A null answer skips the loop and ends, like an empty one, in the no-data message.
  for (int i = 0; r && i < r->GetCount(); ++i) {
    const auto* it = r->GetItems(i);
    // Control followed by vehicle code, so "RD7" and 45 give "RD745". The same text goes into both
    // tables and relates the entered values to their request.
    const std::string chave = Cortado(it->Nr_RD + std::to_string(it->CodigoVeiculo), 20);
    auto& t = cdsRelatorioSocorro_;
    t.Acrescentar();
    t.DefinirValor("CodigoFuncao", it->CodigoFuncao);
    t.DefinirValor("Chave", chave);
    t.DefinirValor("Controle", Cortado(it->Nr_RD, 20));
    t.DefinirValor("CodigoVeiculo", it->CodigoVeiculo);
    t.DefinirValor("Motorista", Cortado(it->Motorista, 60));
    t.DefinirValor("Identificador_Veiculo", Cortado(it->IdentificadorVeiculo, 20));
    t.DefinirValor("Horimetro", TfrmRelatorioMacros::TextoHorimetro(it->Horimetro));
    t.DefinirValor("DataHora", it->DataHora);
    t.DefinirValor("Campo", Cortado(it->Descricao, 20));
    t.DefinirValor("Hodometro", it->Hodometro);
    t.DefinirValor("Regional", Cortado(it->Regional, 100));
    t.DefinirValor("DeltaTempo", it->DeltaDataHora);
    t.DefinirValor("DeltaHodometro", it->DeltaHodometro);
    t.DefinirValor("DeltaHorimetro", it->DeltaHorimetro);
    t.Gravar();
    const auto& sg = it->GetSubGrupos();
    for (int k = 0; k < sg.GetCount(); ++k) {
      const auto* s = sg.GetItems(k);
      cdsSubGrupos_.Acrescentar();
      cdsSubGrupos_.DefinirValor("Chave", chave);
      cdsSubGrupos_.DefinirValor("CodigoFuncao", it->CodigoFuncao);
      cdsSubGrupos_.DefinirValor("Codigo", it->CodigoFuncao);
      cdsSubGrupos_.DefinirValor("Campo", Cortado(s->Campo, 20));
      cdsSubGrupos_.DefinirValor("Valor", Cortado(s->Valor, 20));
      cdsSubGrupos_.Gravar();
    }
  }
  // The index brings the records of one request together, in time order, which the layout needs to
  // print them as a group.
  tabelas::OpcoesIndice semCaixa;
  semCaixa.SemCaixa = true;
  cdsRelatorioSocorro_.AdicionarIndice("DataHoraIndex", "Controle;CodigoVeiculo;DataHora", semCaixa);
  cdsRelatorioSocorro_.DefinirIndice("DataHoraIndex");
  cdsSubGrupos_.AdicionarIndice("idxFuncao", "CodigoFuncao");
  cdsSubGrupos_.DefinirIndice("idxFuncao");
  cdsRelatorioSocorro_.Primeiro();
  cdsSubGrupos_.Primeiro();
  if (cdsRelatorioSocorro_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioPedidoSocorro", "ppRelatorioSocorro");
  // The pipeline names belong to the layout, and the handlers below ask for fields by
  // "pplSocorro"; they have to agree.
  rel->VincularPipeline("pplSocorro", cdsRelatorioSocorro_);
  rel->VincularPipeline("pplSubGrupos", cdsSubGrupos_);
  // Makes a handler that reads the field when the label prints, so it follows the current record.
  // It keeps the raw name pointer and the raw report pointer: pass string literals only, and keep
  // rel alive until the presentation ends.
  auto campo = [r = rel.get()](const char* nome) {
    return [r, nome](TEvento& e) { e.Texto = r->Campo("pplSocorro", nome); };
  };
  rel->Registrar("ppLabel2GetText", campo("Identificador_Veiculo"));
  rel->Registrar("ppLabel4GetText", campo("Controle"));
  rel->Registrar("ppLabel11GetText", campo("Motorista"));
  rel->Registrar("ppLabel22GetText", campo("Regional"));
  rel->Registrar("ppLabel16GetText", [r = rel.get()](TEvento& e) {
    const double h = r->Campo("pplSocorro", "Hodometro").toDouble();
    // An odometer of -1 marks a vehicle without calibration and prints as text; other values get
    // three decimals.
    e.Texto = h == -1 ? "Sem Calib." : QString::fromStdString(plataforma::FormatFloat("#.000", h));
  });
  rel->Registrar("ppLabel19GetText", [r = rel.get()](TEvento& e) {
    const double d = r->Campo("pplSocorro", "DeltaHodometro").toDouble();
    // Zero is written out as "(0)", not passed through the format; other differences print in
    // parentheses with three decimals.
    e.Texto = d == 0 ? "(0)" : "(" + QString::fromStdString(plataforma::FormatFloat("#.000", d)) + ")";
  });
  rel->Registrar("ppDBCalc1GetText", [r = rel.get()](TEvento& e) {
    // The total is a fraction of a day and "nn" means minutes: 0.25 prints as 06:00:00.
    e.Texto = QString::fromStdString(plataforma::FormatDateTime("hh:nn:ss", r->Variavel("TempoSOS")));
  });
  rel->Registrar("ppRelatorioSocorroBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
