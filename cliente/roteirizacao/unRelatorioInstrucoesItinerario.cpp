#include "cliente/roteirizacao/unRelatorioInstrucoesItinerario.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"

namespace cliente::roteirizacao {

TfrmRelatorioInstrucoesItinerario::TfrmRelatorioInstrucoesItinerario(QWidget* dono)
    : TfrmFormSkin(dono, QStringLiteral("TfrmRelatorioInstrucoesItinerario")) {
  setWindowTitle(QStringLiteral("Relatório de Instruções do Itinerário"));
  resize(720, 520);
  auto* raiz = new QVBoxLayout(this);
  lblCabecalho = new QLabel(this);
  raiz->addWidget(lblCabecalho);
  auto* vistas = new QHBoxLayout;
  rdbTodos = new QRadioButton(QStringLiteral("Mostrar Todos"), this);
  rdbTodos->setObjectName("rdbTodos");
  rdbSelecionados = new QRadioButton(QStringLiteral("Somente os selecionados"), this);
  rdbSelecionados->setObjectName("rdbSelecionados");
  vistas->addWidget(rdbTodos);
  vistas->addWidget(rdbSelecionados);
  vistas->addStretch(1);
  btnMarcar = new QPushButton(QStringLiteral("Marcar Todos"), this);
  btnMarcar->setObjectName("btnMarcar");
  btnDesmarcar = new QPushButton(QStringLiteral("Desmarcar Todos"), this);
  btnDesmarcar->setObjectName("btnDesmarcar");
  vistas->addWidget(btnMarcar);
  vistas->addWidget(btnDesmarcar);
  raiz->addLayout(vistas);
  grdInstrucoes = new QTableWidget(0, 2, this);
  grdInstrucoes->setObjectName("grdInstrucoes");
  grdInstrucoes->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Instrução")});
  grdInstrucoes->horizontalHeader()->setStretchLastSection(true);
  grdInstrucoes->setColumnWidth(0, 24);
  grdInstrucoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdInstrucoes->setSelectionBehavior(QAbstractItemView::SelectRows);
  raiz->addWidget(grdInstrucoes, 1);
  auto* botoes = new QHBoxLayout;
  btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
  btnImprimir->setObjectName("btnImprimir");
  botoes->addWidget(btnImprimir);
  botoes->addStretch(1);
  btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  connect(rdbTodos, &QRadioButton::clicked, this, [this] { rdbTodosClick(); });
  connect(rdbSelecionados, &QRadioButton::clicked, this, [this] { rdbSelecionadosClick(); });
  connect(btnMarcar, &QPushButton::clicked, this, [this] { btnMarcarClick(true); });
  connect(btnDesmarcar, &QPushButton::clicked, this, [this] { btnMarcarClick(false); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(1); });
  tabelas::DefCampo instrucao;
  instrucao.Nome = "Instrucao";
  instrucao.Tamanho = 250;
  tabelas::DefCampo posicao;
  posicao.Nome = "Posicao";
  posicao.Tipo = tabelas::TipoCampo::Inteiro;
  cdsImpressao.CriarLocal({instrucao, posicao});
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(grdInstrucoes->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (coluna == 0) TituloMarcaClick();
  });
  connect(grdInstrucoes, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
    if (coluna == 0) ClicarLinha(linha, QApplication::keyboardModifiers() & Qt::ShiftModifier);
  });
  // Moving to another line makes it the anchor of the next Shift range, but not while a Shift
  // click is moving there (the range must start at the anchor it had).
  connect(grdInstrucoes, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
    LinhaAtual(linha, QApplication::keyboardModifiers() & Qt::ShiftModifier,
               QApplication::mouseButtons() & Qt::LeftButton);
  });
  grdInstrucoes->installEventFilter(this);
  grdInstrucoes->viewport()->installEventFilter(this);
}

void TfrmRelatorioInstrucoesItinerario::LinhaAtual(int linha, bool shift, bool botaoEsquerdo) {
  if (linha < 0 || linha >= static_cast<int>(posicoes_.size())) return;
  if (shift && botaoEsquerdo) return;
  Instrucoes.UltimaPosicao = posicoes_[static_cast<size_t>(linha)];
}

bool TfrmRelatorioInstrucoesItinerario::eventFilter(QObject* objeto, QEvent* e) {
  // The grid takes the focus when the mouse enters it, so the wheel and the keys reach it.
  if (objeto == grdInstrucoes->viewport() && e->type() == QEvent::Enter) grdInstrucoes->setFocus();
  if (objeto == grdInstrucoes && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && grdInstrucoes->currentRow() >= 0) {
      // Enter is a click on the current cell.
      if (grdInstrucoes->currentColumn() == 0)
        ClicarLinha(grdInstrucoes->currentRow(), k->modifiers() & Qt::ShiftModifier);
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

void TfrmRelatorioInstrucoesItinerario::CarregarInstrucoes(const TRota& rota) { Instrucoes.CarregarInstrucoes(rota); }

void TfrmRelatorioInstrucoesItinerario::FormShow() {
  lblCabecalho->setText(QString::fromStdString("Itinerário " + DescricaoItinerario + "\nOperação " + NomeOperacao +
                                               "\nVeículo " + NomeVeiculo));
  rdbTodos->setChecked(true);
  rdbTodosClick();
}

bool TfrmRelatorioInstrucoesItinerario::SomenteSelecionadas() const { return rdbSelecionados->isChecked(); }

void TfrmRelatorioInstrucoesItinerario::Mostrar() {
  // Filling the grid again moves no anchor.
  const QSignalBlocker bloqueio(grdInstrucoes);
  const auto linhas = Instrucoes.Visiveis(SomenteSelecionadas());
  grdInstrucoes->setRowCount(static_cast<int>(linhas.size()));
  posicoes_.clear();
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
    const auto* l = linhas[static_cast<size_t>(i)];
    posicoes_.push_back(l->Posicao);
    auto* marca = new QTableWidgetItem(l->Selecionado ? QStringLiteral("✔") : QString());
    grdInstrucoes->setItem(i, 0, marca);
    grdInstrucoes->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(l->Instrucao)));
  }
}

void TfrmRelatorioInstrucoesItinerario::ClicarLinha(int linha, bool shift) {
  if (linha < 0 || linha >= static_cast<int>(posicoes_.size())) return;
  Instrucoes.Clicar(posicoes_[static_cast<size_t>(linha)], shift, SomenteSelecionadas());
  Mostrar();
}

void TfrmRelatorioInstrucoesItinerario::rdbTodosClick() {
  Instrucoes.RemoverReticencias();
  Mostrar();
}

void TfrmRelatorioInstrucoesItinerario::rdbSelecionadosClick() {
  Instrucoes.RemoverReticencias();
  Instrucoes.InserirReticencias();
  Mostrar();
}

void TfrmRelatorioInstrucoesItinerario::btnMarcarClick(bool marcar) {
  Instrucoes.MarcarTodos(marcar);
  if (SomenteSelecionadas()) Instrucoes.InserirReticencias();
  Mostrar();
}

void TfrmRelatorioInstrucoesItinerario::TituloMarcaClick() {
  const bool marcar = MarcarTodasSalvas;
  MarcarTodasSalvas = !MarcarTodasSalvas;
  if (MarcarSalvas) MarcarSalvas(marcar);
}

std::unique_ptr<TRelatorioBandas> TfrmRelatorioInstrucoesItinerario::CriarImpressao() {
  auto r = TRelatorioBandas::DoRecurso("TfrmRelatorioInstrucoesItinerario", "ppRelatorioInstrucoes");
  r->VincularPipeline("pplImpressao", cdsImpressao);
  const auto texto = [](std::string s) { return [s](TEvento& e) { e.Texto = QString::fromStdString(s); }; };
  r->Registrar("lblItinerarioGetText", texto("Itinerário: " + DescricaoItinerario));
  r->Registrar("lblOperacaoGetText", texto("Operação: " + NomeOperacao));
  r->Registrar("lblVeiculoGetText", texto("Veículo: " + NomeVeiculo));
  // The logo is read once, before the first printout.
  if (!logo_) logo_ = Logo ? Logo() : QByteArray();
  if (!logo_->isEmpty()) r->DefinirLogo(*logo_);
  return r;
}

void TfrmRelatorioInstrucoesItinerario::btnImprimirClick() {
  while (!cdsImpressao.Vazia()) {
    cdsImpressao.Primeiro();
    cdsImpressao.Excluir();
  }
  const auto linhas = Instrucoes.LinhasImpressao();
  if (!linhas) {
    Mensagem(QString::fromUtf8(kNenhumaInstrucao), this);
    return;
  }
  int32_t n = 0;
  for (const auto& l : *linhas) {
    cdsImpressao.Acrescentar();
    cdsImpressao.DefinirValor("Instrucao", l);
    cdsImpressao.DefinirValor("Posicao", n++);
    cdsImpressao.Gravar();
  }
  done(2);
  auto r = CriarImpressao();
  if (Exibir)
    Exibir(*r);
  else
    VisualizarRelatorio(*r, parentWidget());
}

}  // namespace cliente::roteirizacao
