/*
 * Lists the drivers of a roster for a chosen period, lets the user tick them and prints their
 * statistics. A period change runs CarregarMotoristas, which asks the server and hands the answer
 * to CarregarEscala; escala_ then holds both the list and the ticks, and modelo_ shows its table
 * in the grid. Clicks and searches change only escala_ and the filter. btnImprimirClick turns the
 * selection into requisicao_, sends it, has montagem_ shape the answer and calls Imprimir, which
 * relies on montagem_, periodo_ and fim24_ having been set just before.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista_Forteza.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

// Builds the widgets, binds the grid to the roster table, connects the signals and then loads the
// first list. The load comes last because CarregarEscala uses both modelo_ and grdVeiculos.
TfrmRelatorioEstatisticoMotorista_Forteza::TfrmRelatorioEstatisticoMotorista_Forteza(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoMotorista_Forteza"), dm_(dm) {
  setWindowTitle("Estatístico p/ Motorista Integração");
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QGridLayout;
  Periodos = new TPeriodoMotoristas(this, *periodo);
  auto* topo = new QHBoxLayout;
  topo->addLayout(periodo);
  auto* tipos = new QVBoxLayout;
  chkAnalitico = new QRadioButton("Analítico", this);
  chkAnalitico->setObjectName("chkAnalitico");
  chkSintetico = new QRadioButton("Sintético", this);
  chkSintetico->setObjectName("chkSintetico");
  chkPorMotorista = new QRadioButton("Sintético por Motorista", this);
  chkPorMotorista->setObjectName("chkPorMotorista");
  auto* grupoTipo = new QButtonGroup(this);
  for (QRadioButton* r : {chkAnalitico, chkSintetico, chkPorMotorista}) {
    grupoTipo->addButton(r);
    tipos->addWidget(r);
  }
  chkSintetico->setChecked(true);
  topo->addLayout(tipos);
  topo->addStretch();
  raiz->addLayout(topo);

  auto* ordem = new QHBoxLayout;
  ordem->addWidget(new QLabel("Ordenar por", this));
  cbxOrdenacaoCombo = new QComboBox(this);
  cbxOrdenacaoCombo->setObjectName("cbxOrdenacaoCombo");
  // The empty item data reaches the print as an empty Ordenacao; the other entries carry a field
  // name behind their label.
  cbxOrdenacaoCombo->addItem("Sem Ordenação", QString());
  for (const auto& [campo, rotulo] : TMontagemEstatisticoMotorista::CamposOrdenacao())
    cbxOrdenacaoCombo->addItem(QString::fromStdString(rotulo), QString::fromStdString(campo));
  cbxOrdenacaoCombo->setCurrentIndex(0);
  ordem->addWidget(cbxOrdenacaoCombo);
  ordem->addStretch();
  raiz->addLayout(ordem);

  auto* busca = new QHBoxLayout;
  edtBuscaMacros = new QLineEdit(this);
  edtBuscaMacros->setObjectName("edtBuscaMacros");
  btnFiltrarVeiculo = new QPushButton("Filtrar Motoristas", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  for (QWidget* w : std::initializer_list<QWidget*>{edtBuscaMacros, btnFiltrarVeiculo}) {
    w->setToolTip("Pesquisar");
    busca->addWidget(w);
  }
  raiz->addLayout(busca);
  // The grid asks for a row's tick through this callback, and the tick is kept by driver code, not
  // by row. Linha reads modelo_, which is created a few lines below, so the callback must not run
  // before then.
  grdVeiculos = relatorios::NovaGradeMarcacao(this, [this](int linha) { return escala_.Selecionado(Linha(linha)); });
  grdVeiculos->setObjectName("grdVeiculos");
  raiz->addWidget(grdVeiculos, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  modelo_ = std::make_unique<ModeloTabela>(escala_.cdsVeiculosGrupos);
  grdVeiculos->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVeiculos);
  // Column widths are given in characters: a Largura of 10 with an average character of 7 pixels
  // becomes 70 pixels. Columns of 3 or less keep the width they already have.
  const int caractere = grdVeiculos->fontMetrics().averageCharWidth();
  for (int col = 0; col < modelo_->columnCount(); ++col)
    if (const int largura = escala_.cdsVeiculosGrupos.Campos()[static_cast<size_t>(col)].Largura; largura > 3)
      grdVeiculos->horizontalHeader()->resizeSection(col, largura * caractere);

  Periodos->aoMudar = [this] { CarregarMotoristas(); };
  edtBuscaMacros->installEventFilter(this);
  // The column is passed as its position on screen, so the cell handler's column 0 is the leftmost
  // one shown, whichever field it holds.
  connect(grdVeiculos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdVeiculosCellClick(i.row(), grdVeiculos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    // Only the check column's title acts.
    if (modelo_->Campo(coluna) == "SELECIONADO") grdVeiculosTitleClick();
  });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  Periodos->Ler(periodo_);
  CarregarMotoristas();
  Periodos->Ativo = true;
}

// The grid is a child widget, deleted by the base class after this class's members. Detaching the
// model first keeps the grid from holding one that modelo_ has already destroyed.
TfrmRelatorioEstatisticoMotorista_Forteza::~TfrmRelatorioEstatisticoMotorista_Forteza() {
  grdVeiculos->setModel(nullptr);
}

// Enter on either key block runs the search and, if rows remain, moves the focus to the grid.
// Returning true stops the key there, so it does not go on to the edit or the form; other events
// go to the base class.
bool TfrmRelatorioEstatisticoMotorista_Forteza::eventFilter(QObject* o, QEvent* e) {
  if (o == edtBuscaMacros && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      btnFiltrarVeiculoClick();
      if (modelo_->rowCount() > 0) grdVeiculos->setFocus();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

// Gives the driver code shown in a grid row, or an empty string when the row is out of range or
// the code is null. Callers take the empty string as "no driver".
std::string TfrmRelatorioEstatisticoMotorista_Forteza::Linha(int linha) const {
  const auto& t = escala_.cdsVeiculosGrupos;
  if (linha < 0 || linha >= modelo_->rowCount() || linha >= t.QuantidadeRegistros()) return {};
  // Grid rows count from 0 and table records from 1, so row 0 reads record 1.
  const auto& m = t.ValorNaLinha(linha + 1, t.IndiceCampo("MOTORISTA"));
  return m.Nulo() ? std::string() : m.ComoTexto();
}

// Reads the period from the screen again, so the list follows what is shown now. PeriodoEscala
// derives the interval that is sent, which is separate from the hours kept in periodo_.
void TfrmRelatorioEstatisticoMotorista_Forteza::CarregarMotoristas() {
  Periodos->Ler(periodo_);
  const relatorios::TPeriodo p = TEscalaIntegracao::PeriodoEscala(periodo_);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on leaving the method, also when the server call throws.
  struct TCursor {
    ~TCursor() { QGuiApplication::restoreOverrideCursor(); }
  } cursor;
  std::string erro;
  auto roster = dm_.ServidorRelatorio().GetMotoristasIntegracao(p.Inicio, p.Fim, erro);
  // The roster stays owned here; CarregarEscala gets a plain pointer, null if the call returned
  // nothing, together with the reason.
  CarregarEscala(roster.get(), erro);
}

void TfrmRelatorioEstatisticoMotorista_Forteza::CarregarEscala(const sdb::ListaMotoristasIntegracao* roster,
                                                               const std::string& erro) {
  // The filter of an earlier search is dropped before the load, so the new list appears whole even
  // though the search box keeps its text. The model is reloaded only after escala_ has changed the
  // table under it.
  modelo_->DefinirFiltro(QString());
  const bool lido = escala_.Carregar(roster, erro);
  modelo_->Recarregar();
  grdVeiculos->viewport()->update();
  // The server words the reason; it never carries the connection's text.
  if (!lido) Alerta(QString::fromStdString(erro), this);
}

// Ticks are cleared before the filter changes, so no driver hidden by the search can remain
// selected and be printed unseen. An empty search box removes the filter and lists everyone.
void TfrmRelatorioEstatisticoMotorista_Forteza::btnFiltrarVeiculoClick() {
  escala_.Limpar();
  const std::string texto = edtBuscaMacros->text().toStdString();
  modelo_->DefinirFiltro(texto.empty() ? QString()
                                       : QString::fromStdString("MOTORISTA LIKE " + tabelas::CitarContem(texto)));
  grdVeiculos->viewport()->update();
}

// Toggles one driver. Clicks outside the first visible column, on an empty grid or on a row
// without a driver code do nothing.
void TfrmRelatorioEstatisticoMotorista_Forteza::grdVeiculosCellClick(int linha, int coluna) {
  if (coluna != 0 || modelo_->rowCount() == 0) return;
  const std::string motorista = Linha(linha);
  if (motorista.empty()) return;
  grdVeiculos->setEnabled(false);
  escala_.Alternar(motorista);
  grdVeiculos->setEnabled(true);
  // The tick is drawn from escala_ through the callback, so a change there shows only once the
  // grid repaints.
  grdVeiculos->viewport()->update();
}

void TfrmRelatorioEstatisticoMotorista_Forteza::grdVeiculosTitleClick() {
  grdVeiculos->setEnabled(false);
  escala_.SelecionarTodos();
  grdVeiculos->setEnabled(true);
  grdVeiculos->scrollToTop();
  grdVeiculos->viewport()->update();
}

// Runs a whole print: checks the selection, builds and sends one request, shapes the answer and
// prints it. An empty selection returns before the cursor or the filter is touched.
void TfrmRelatorioEstatisticoMotorista_Forteza::btnImprimirClick() {
  // Cleared on each print, or an earlier end hour of 24 would still mark the next report's end as
  // 24:00.
  fim24_ = false;
  Periodos->Ler(periodo_);
  if (escala_.Selecao().empty()) {
    Mensagem("É necessário informar ao menos um \"Motorista\"!", this);
    return;
  }
  // Each trip's vehicle as the session's company registers it; another company's is not found.
  tabelas::Tabela busca("Forteza.Estatistico.BuscaVeiculo", dm_.RemoteAdapterRelatorios());
  grdVeiculos->setEnabled(false);
  // Builds the request into a member, so it can still be read through UltimaRequisicao after the
  // print. The lambda reuses one query for each identifier: it closes it, sets the parameter and
  // opens it again. It returns nullopt when no record is found and otherwise takes the first one.
  requisicao_ = escala_.Requisicao([&busca](const std::string& identificador) -> std::optional<TVeiculoEscala> {
    busca.Fechar();
    busca.DefinirParametro("IDENTIFICADOR", identificador);
    busca.Abrir();
    std::optional<TVeiculoEscala> v;
    if (busca.QuantidadeRegistros() > 0) {
      busca.Primeiro();
      v = TVeiculoEscala{static_cast<int32_t>(busca.ValorCampo("CODIGO_VEICULO").ComoInteiro()),
                         static_cast<int32_t>(busca.ValorCampo("CODIGO_DISPOSITIVO").ComoInteiro()),
                         static_cast<int32_t>(busca.ValorCampo("CODIGO_OPERACAO").ComoInteiro()),
                         busca.ValorCampo("PLACA").ComoTexto()};
    }
    // The values were copied into v while the record was still open.
    busca.Fechar();
    return v;
  });
  grdVeiculos->setEnabled(true);
  QCoreApplication::processEvents();
  // Cleans up on both ways out from here on, after Imprimir as well as after the no-data message.
  // It is created right after the wait cursor is set, so each set has one restore.
  struct TFim {
    TfrmRelatorioEstatisticoMotorista_Forteza* j;
    ~TFim() {
      // The print leaves the list unfiltered; the ticks are the selection's still.
      j->ModeloLista().DefinirFiltro(QString());
      j->grdVeiculos->viewport()->update();
      QGuiApplication::restoreOverrideCursor();
    }
  };
  // Emptied before the request, so a print that gets no answer leaves no results from the one
  // before.
  montagem_.Esvaziar();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TFim fimImpressao{this};
  // An end hour of 24 is the next day's 00:00, printed as the chosen day's 24:00.
  relatorios::THoras h = periodo_;
  if (h.HoraFinal == 24) {
    h.DataFinal += 1;
    h.HoraFinal = 0;
    fim24_ = true;
  }
  // Both summary choices send the same flag; "Sintético por Motorista" differs only in the
  // template chosen by Imprimir.
  const bool sintetico = !chkAnalitico->isChecked();
  for (int32_t i = 0; i < requisicao_->GetCount(); ++i) requisicao_->GetItems(i)->Sintetico = sintetico;
  std::unique_ptr<sdb::ListaEstatisticos> resposta;
  // The selection may yield no request item; then nothing is sent and the null answer ends in the
  // no-data message.
  if (requisicao_->GetCount() > 0)
    resposta = dm_.ServidorRelatorio().MontarRelatorioEstatisticoMotoristaIntegracao(requisicao_.get());
  TOpcoesMontagemMotorista o;
  // Times are days with a fraction: hour 6 adds 0.25 and hour 18 adds 0.75.
  o.Inicio = h.DataInicial + h.HoraInicial / 24.0;
  o.Fim = h.DataFinal + h.HoraFinal / 24.0;
  o.Integracao = true;
  o.NomeMotorista = [this](const std::string& motorista) { return escala_.NomeMotorista(motorista); };
  o.Ordenacao = cbxOrdenacaoCombo->currentData().toString().toStdString();
  // The order of the tests matters: Montar needs an answer with items, and cdsVeiculos can be
  // judged only after Montar has filled it. Warnings raised on the way are shown through the
  // callback.
  if (!resposta || resposta->GetCount() == 0 ||
      !montagem_.Montar(*resposta, o,
                        [this](const std::string& aviso) { Mensagem(QString::fromStdString(aviso), this); }) ||
      montagem_.cdsVeiculos.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  Imprimir();
}

// Picks the template, registers the handlers that fill in or change its texts, and presents it.
// The handlers read montagem_ when a field is printed, not when they are registered.
void TfrmRelatorioEstatisticoMotorista_Forteza::Imprimir() {
  auto& m = montagem_;
  const TfrmRelatorioEstatisticoAVL::TTabelasSintetico tabelas{
      m.cdsVeiculos,       m.cdsEstatisticos,    m.cdsEventos,        m.cdsExcessos,
      m.cdsFaixaGiroMotor, m.cdsFaixaVelocidade, m.cdsFaixaHorarioMov};
  // "Sintético por Motorista" prints one line per result on A4 landscape, its headings level.
  const bool porLinha = chkPorMotorista->isChecked();
  auto rel = porLinha ? TfrmRelatorioEstatisticoAVL::ModeloSintetico("TfrmRelatorioEstatisticoMotorista_Forteza",
                                                                     "pprRelatorioReferenciaPorLinha", tabelas, false)
                      : TfrmRelatorioEstatisticoAVL::ModeloSintetico("TfrmRelatorioEstatisticoMotorista",
                                                                     "pprRelatorioReferencia", tabelas, false);
  TRelatorioBandas* r = rel.get();
  // The per-driver layout also prints "Sintético" in its title, since only chkAnalitico is tested.
  const QString tipo = chkAnalitico->isChecked() ? "Analítico" : "Sintético";
  rel->Registrar("TituloGetText",
                 [tipo](TEvento& e) { e.Texto = QString("%1 (%2)").arg("Estatístico p/ Motorista", tipo); });
  // An empty distance stays blank instead of printing a lone unit.
  rel->Registrar("FormatarDistancia", [](TEvento& e) {
    if (!e.Texto.isEmpty()) e.Texto += " Km";
  });
  if (!porLinha) TfrmRelatorioEstatisticoMotorista::PercentuaisHorimetroVazios(*rel, m.cdsEstatisticos);
  // The roster's efficiencies with one decimal; its score rounded to one, printed with two.
  tabelas::Tabela* estatisticos = &m.cdsEstatisticos;
  // Each pass captures its own field name, a literal that outlives the handler. The value comes
  // from the table's current record, and a null prints blank rather than as zero.
  for (const char* campo : {"PFV", "PFO"})
    rel->Registrar(QString("Formatar.Estatistico.%1").arg(campo), [estatisticos, campo](TEvento& e) {
      const auto& v = estatisticos->ValorCampo(campo);
      e.Texto = v.Nulo() ? QString() : QString::fromStdString(plataforma::FormatFloat("##0.0 %", v.ComoDecimal()));
    });
  rel->Registrar("Formatar.Estatistico.PONTUACAO", [estatisticos](TEvento& e) {
    const auto& v = estatisticos->ValorCampo("PONTUACAO");
    e.Texto = v.Nulo()
                  ? QString()
                  : QString::fromStdString(TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(v.ComoDecimal()));
  });
  rel->Registrar("pprRelatorioReferenciaBeforePrint",
                 [this, r](TEvento&) { logoReferencia_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The page mark goes back to 0 here, or page 1 of a later print could be taken as already
  // headed.
  rel->Registrar("pprRelatorioReferenciaPorLinhaBeforePrint", [this, r](TEvento&) {
    paginaTitulos_ = 0;
    logoPorLinha_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  // The periods and the headings over each page's first line only.
  rel->Registrar("ppGroupHeaderBand1BeforePrint", [this](TEvento& e) {
    // With bands falling on pages 1, 1 and 2, the first and the third are shown and the second is
    // hidden. The comparison must come before the mark is updated.
    e.Visivel = e.Pagina != paginaTitulos_;
    paginaTitulos_ = e.Pagina;
  });
  // The period's end: the chosen day's 24:00 after an end hour of 24.
  const TDateTime diaFim = periodo_.DataFinal;
  // The shifted end would read as the next day's 00:00, so the text is rebuilt from the chosen
  // day: day 10 with hour 24 prints day 10 and "24:00". Blank texts stay blank.
  rel->Registrar("ppDBText28GetText", [this, diaFim](TEvento& e) {
    if (fim24_ && !e.Texto.isEmpty())
      e.Texto = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", diaFim) + " 24:00");
  });
  // rel and the tables in montagem_ must live through this call, because the handlers hold plain
  // pointers to them.
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
