#include "cliente/rastreio/unSelecaoRastreamento.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace {

QPushButton* Botao(QWidget* pai, const char* texto, const char* nome) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setAutoDefault(false);
  return b;
}

// A read-only grid of whole rows, added to the group's layout.
QTableView* Grade(QGroupBox* grupo, QVBoxLayout* layout, const char* nome) {
  auto* g = new QTableView(grupo);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(g);
  return g;
}

// The OK and "Cancelar" buttons at the bottom right, with their results.
void BotoesOkCancelar(QDialog* d, QVBoxLayout* v, const char* ok, QPushButton*& btnOK, QPushButton*& btnCancelar) {
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOK = Botao(d, ok, "btnOK");
  btnCancelar = Botao(d, "Cancelar", "btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  QObject::connect(btnOK, &QPushButton::clicked, d, [d] { d->done(QDialog::Accepted); });
  QObject::connect(btnCancelar, &QPushButton::clicked, d, [d] { d->done(QDialog::Rejected); });
}

// The tick of a SELECIONADO cell: the cell filled, then the checked or unchecked image 2 pixels
// from the left and centred vertically.
// Ticked: the cell's text "T", or what `marcado` says of the row.
class TDelegadoMarca : public QStyledItemDelegate {
public:
  TDelegadoMarca(QObject* pai, int coluna, std::function<bool(const QModelIndex&)> marcado = {})
      : QStyledItemDelegate(pai), fColuna(coluna), fMarcado(std::move(marcado)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (i.column() != fColuna) return QStyledItemDelegate::paint(p, o, i);
    p->fillRect(o.rect, o.state & QStyle::State_Selected ? o.palette.highlight() : o.palette.base());
    const bool marca = fMarcado ? fMarcado(i) : i.data().toString() == "T";
    const QIcon icone =
        QApplication::style()->standardIcon(marca ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
    const int lado = std::min(16, o.rect.height());
    icone.paint(p, QRect(o.rect.left() + 2, o.rect.top() + (o.rect.height() - lado) / 2, lado, lado));
  }

private:
  int fColuna;
  std::function<bool(const QModelIndex&)> fMarcado;
};

}  // namespace

// ---------------------------------------------------------------- "Localizar Ponto"

TfrmLocalizarPosicaoRastreamento::TfrmLocalizarPosicaoRastreamento(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmLocalizarPosicaoRastreamento") {
  setWindowTitle("Localizar Ponto");
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  edtDataVisita = new QLineEdit(this);
  edtDataVisita->setObjectName("edtDataVisita");
  edtDataVisita->setInputMask(MascaraEntrada("!99/99/0000;1; "));
  edtHoraInicioVisita = new QLineEdit(this);
  edtHoraInicioVisita->setObjectName("edtHoraInicioVisita");
  edtHoraInicioVisita->setInputMask(MascaraEntrada("!90:00;1;_"));
  edtHoraInicioVisita->setMaxLength(5);
  linha->addWidget(new QLabel("Dia", this));
  linha->addWidget(edtDataVisita);
  linha->addWidget(new QLabel("Horario", this));
  linha->addWidget(edtHoraInicioVisita);
  v->addLayout(linha);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = Botao(this, "Enviar", "btnSalvar");
  btnSalvar->setDefault(true);
  btnCancelar = Botao(this, "Cancelar", "btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  const TDateTime agora = plataforma::Agora();
  edtDataVisita->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", agora)));
  edtHoraInicioVisita->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn", agora)));
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmLocalizarPosicaoRastreamento::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  edtHoraInicioVisita->setFocus();
}

TDateTime TfrmLocalizarPosicaoRastreamento::GetDataHora() const {
  const auto v = LerDataHoraTela(edtDataVisita->displayText(), edtHoraInicioVisita->displayText());
  if (!v)
    throw EConvertError("'" + (edtDataVisita->displayText() + " " + edtHoraInicioVisita->displayText()).toStdString() +
                        "' is not a valid date and time");
  return *v;
}

// ---------------------------------------------------------------- the SELECIONADO tick

void DesenharMarcas(QTableView& grade, int coluna) { grade.setItemDelegate(new TDelegadoMarca(&grade, coluna)); }

void MarcarSelecionados(QTableView& grade, ModeloTabela& modelo, const QString& campo) {
  const int coluna = modelo.Coluna(campo);
  if (coluna < 0) return;
  DesenharMarcas(grade, coluna);
  const std::string nome = campo.toStdString();
  QObject::connect(&grade, &QTableView::clicked, &grade, [&grade, &modelo, coluna, nome](const QModelIndex& i) {
    auto& t = modelo.Tabela();
    if (i.column() != coluna || t.Vazia()) return;
    modelo.IrParaLinha(i.row());
    const auto estado = t.Estado();
    if (estado != tabelas::EstadoTabela::Edicao && estado != tabelas::EstadoTabela::Insercao) t.Editar();
    t.DefinirValor(nome, t.ValorCampo(nome).ComoTexto() == "F" ? "T" : "F");
    t.Gravar();
    modelo.Recarregar();
    grade.viewport()->update();
  });
}

// ---------------------------------------------------------------- routes of a sector

TfrmVisualizarRotasAreas::TfrmVisualizarRotasAreas(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte)
    : TfrmFormSkin(dono, "TfrmVisualizarRotasAreas"),
      qryRotas(std::make_unique<tabelas::Tabela>("VisualizarRotas.Browse", std::move(fonte))) {
  setWindowTitle("Escolha a Rota para editar");
  auto* v = new QVBoxLayout(this);
  grbRotas = new QGroupBox(this);
  grbRotas->setObjectName("grbRotas");
  grdRotas = Grade(grbRotas, new QVBoxLayout(grbRotas), "grdRotas");
  v->addWidget(grbRotas);
  BotoesOkCancelar(this, v, "&OK", btnOK, btnCancelar);
  resize(480, 300);
}

TfrmVisualizarRotasAreas::~TfrmVisualizarRotasAreas() = default;

void TfrmVisualizarRotasAreas::CarregarRotas(int Codigo) {
  qryRotas->Fechar();
  qryRotas->DefinirParametro("CODIGOSETOR", Codigo);
  qryRotas->Abrir();
  if (!fModelo) {
    fModelo = std::make_unique<ModeloTabela>(*qryRotas);
    grdRotas->setModel(fModelo.get());
    MarcarSelecionados(*grdRotas, *fModelo);
  }
  fModelo->Recarregar();
  fModelo->ConfigurarColunas(*grdRotas);
}

void TfrmVisualizarRotasAreas::SetArea(const QString& Nome) {
  grbRotas->setTitle(Formatar("%s » %s", {"Rotas da Área", Nome}));
}

// ---------------------------------------------------------------- area-list base and agendas

TfrmVisualizarAreas::TfrmVisualizarAreas(QWidget* dono, const QString& nomeClasse) : TfrmFormSkin(dono, nomeClasse) {
  auto* v = new QVBoxLayout(this);
  grbAreas = new QGroupBox(this);
  grbAreas->setObjectName("grbAreas");
  auto* g = new QVBoxLayout(grbAreas);
  edtFiltro = new QLineEdit(grbAreas);
  edtFiltro->setObjectName("edtFiltro");
  g->addWidget(edtFiltro);
  grdAreas = Grade(grbAreas, g, "grdAreas");
  v->addWidget(grbAreas);
  BotoesOkCancelar(this, v, "OK", btnOK, btnCancelar);
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setObjectName("actCancelar");
  connect(esc, &QShortcut::activated, this, [this] { actCancelar(); });
  resize(420, 320);
}

TfrmVisualizarAreas::TfrmVisualizarAreas(QWidget* dono, IDonoVisualizarAreas& setores,
                                         std::shared_ptr<tabelas::FonteDados> fonte)
    : TfrmVisualizarAreas(dono) {
  setWindowTitle("Escolha os Setores que deseja visualizar");
  grbAreas->setTitle("Setores desta operação");
  btnOK->setText("&OK");
  btnCancelar->hide();
  fDono = &setores;
  fSetores = std::make_unique<tabelas::Tabela>("VisualizarSetores.Browse", std::move(fonte));
  edtFiltro->setValidator(nullptr);
  connect(edtFiltro, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int cursor = edtFiltro->cursorPosition();
    edtFiltro->setText(t.toUpper());  // the filter is typed in upper case
    edtFiltro->setCursorPosition(cursor);
    FiltrarTexto(edtFiltro->text());
  });
  connect(grdAreas, &QTableView::clicked, this, [this](const QModelIndex& i) { CliqueGrade(i.row(), i.column()); });
}

TfrmVisualizarAreas::~TfrmVisualizarAreas() = default;

void TfrmVisualizarAreas::CarregarSetores(int CodigoOperacao, int CodigoUsuario) {
  if (!fSetores) return;
  fSetores->Fechar();
  fSetores->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  fSetores->DefinirParametro("CODIGOUSUARIO", CodigoUsuario);  // the server takes the session's
  fSetores->Abrir();
  if (!fModelo) {
    fModelo = std::make_unique<ModeloTabela>(*fSetores);
    grdAreas->setModel(fModelo.get());
    const int coluna = fModelo->Coluna("SELECIONADO");
    const int codigo = fModelo->Coluna("CODIGO");
    if (coluna >= 0 && codigo >= 0)
      grdAreas->setItemDelegate(new TDelegadoMarca(grdAreas, coluna, [this, codigo](const QModelIndex& i) {
        return Selecionado(i.siblingAtColumn(codigo).data().toInt());
      }));
  }
  fModelo->Recarregar();
  fModelo->ConfigurarColunas(*grdAreas);
}

bool TfrmVisualizarAreas::Selecionado(int Codigo) const {
  return std::find(fSelecao.begin(), fSelecao.end(), Codigo) != fSelecao.end();
}

void TfrmVisualizarAreas::Redesenhar() { grdAreas->viewport()->update(); }

void TfrmVisualizarAreas::Adicionar(int Codigo, bool Notificar) {
  fSelecao.push_back(Codigo);
  Redesenhar();
  TfrmAguarde espera(this);
  espera.SetMensagem("Carregando Setor");
  espera.Mostrar(1);
  if (Notificar && fDono) fDono->MostrarSetor(Codigo);
  espera.Fechar();
}

void TfrmVisualizarAreas::Remover(int Codigo, bool Notificar) {
  auto it = std::find(fSelecao.begin(), fSelecao.end(), Codigo);
  if (it == fSelecao.end()) return;
  fSelecao.erase(it);
  Redesenhar();
  if (Notificar && fDono) fDono->EsconderSetor(Codigo);
}

void TfrmVisualizarAreas::Limpar() {
  fSelecao.clear();
  Redesenhar();
  if (fSetores && fSetores->Ativa()) fSetores->Primeiro();
  if (fModelo) fModelo->IrParaLinha(0);
}

void TfrmVisualizarAreas::CliqueGrade(int linha, int coluna) {
  if (!fModelo || !fSetores || coluna != fModelo->Coluna("SELECIONADO") || fSetores->Vazia()) return;
  const int codigo = fModelo->index(linha, fModelo->Coluna("CODIGO")).data().toInt();
  if (Selecionado(codigo))
    Remover(codigo, true);
  else
    Adicionar(codigo, true);
  Redesenhar();
}

void TfrmVisualizarAreas::FiltrarTexto(const QString& texto) {
  if (!fModelo) return;
  const std::string padrao = tabelas::CitarContem(texto.toStdString());
  fSetores->DefinirFiltroSemCaixa(true);
  fModelo->DefinirFiltro(
      texto.isEmpty() ? QString() : QString::fromStdString("DESCRICAO LIKE " + padrao + " OR APELIDO LIKE " + padrao));
}

void TfrmVisualizarAreas::FiltrarCodigos(const std::vector<int>& Codigos) {
  if (!fModelo || Codigos.empty()) return;
  edtFiltro->hide();
  std::string expressao;
  for (int c : Codigos) expressao += (expressao.empty() ? "CODIGO = " : " OR CODIGO = ") + std::to_string(c);
  fModelo->DefinirFiltro(QString::fromStdString(expressao));
}

void TfrmVisualizarAreas::LimparFiltroCodigos() {
  if (fModelo) fModelo->DefinirFiltro(QString());
  edtFiltro->clear();
  edtFiltro->show();
}

void TfrmVisualizarAreas::DefinirListaAreas(tabelas::Tabela& tabela) {
  fModelo = std::make_unique<ModeloTabela>(tabela);
  grdAreas->setModel(fModelo.get());
  fModelo->ConfigurarColunas(*grdAreas);
}

void TfrmVisualizarAreas::actCancelar() { done(QDialog::Rejected); }

void TfrmVisualizarAreas::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (!edtFiltro->isHidden()) edtFiltro->setFocus();
}

TfrmPadroesAgenda::TfrmPadroesAgenda(QWidget* dono) : TfrmVisualizarAreas(dono, "TfrmPadroesAgenda") {
  setWindowTitle("Escolha o padrão de agenda que deseja visualizar");
  grbAreas->setTitle("Padrões de Agenda");
  edtFiltro->hide();
}

void TfrmPadroesAgenda::DefinirListaAreas(tabelas::Tabela& tabela) {
  TfrmVisualizarAreas::DefinirListaAreas(tabela);
  MarcarSelecionados(*grdAreas, *fModelo);
}

// ---------------------------------------------------------------- pacman justification

TfrmJustificativaPacman::TfrmJustificativaPacman(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte,
                                                 int CodigoEmpresa)
    : TfrmFormSkin(dono, "TfrmJustificativaPacman"),
      qryJustificativas(
          std::make_unique<tabelas::Tabela>("RastreamentoAlarmes.Pacman.Justificativa", std::move(fonte))) {
  setWindowTitle("Justificativa Pacman");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Justificativa", this));
  cbxJustificativa = new QComboBox(this);
  cbxJustificativa->setObjectName("cbxJustificativa");
  v->addWidget(cbxJustificativa);
  v->addWidget(new QLabel("Observação", this));
  memoObs = new QPlainTextEdit(this);
  memoObs->setObjectName("memoObs");
  v->addWidget(memoObs);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnOK = Botao(this, "OK", "btnOK");
  btnCancelar = Botao(this, "Cancelar", "btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  // The observation column holds 1024 characters.
  connect(memoObs, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = memoObs->toPlainText();
    if (t.size() > 1024) {
      const QSignalBlocker b(memoObs);
      memoObs->setPlainText(t.left(1024));
      memoObs->moveCursor(QTextCursor::End);
    }
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  qryJustificativas->DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
  qryJustificativas->Abrir();
  for (qryJustificativas->Primeiro(); !qryJustificativas->Eof(); qryJustificativas->Proximo())
    cbxJustificativa->addItem(QString::fromStdString(qryJustificativas->ValorCampo("DESCRICAO").ComoTexto()),
                              static_cast<qlonglong>(qryJustificativas->ValorCampo("CODIGO").ComoInteiro()));
  cbxJustificativa->setCurrentIndex(-1);
}

TfrmJustificativaPacman::~TfrmJustificativaPacman() = default;

void TfrmJustificativaPacman::Ligar(tabelas::Tabela& linha) {
  fLinha = &linha;
  const auto& j = linha.ValorCampo("CODIGOJUSTIFICATIVA");
  cbxJustificativa->setCurrentIndex(j.Nulo() ? -1
                                             : cbxJustificativa->findData(static_cast<qlonglong>(j.ComoInteiro())));
  memoObs->setPlainText(QString::fromStdString(linha.ValorCampo("OBSERVACAO").ComoTexto()));
}

void TfrmJustificativaPacman::btnOKClick() {
  if (cbxJustificativa->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma justificativa!", this);
    return;
  }
  if (fLinha) {
    fLinha->DefinirValor("CODIGOJUSTIFICATIVA", static_cast<int64_t>(cbxJustificativa->currentData().toLongLong()));
    fLinha->DefinirValor("OBSERVACAO", memoObs->toPlainText().toStdString());
  }
  done(QDialog::Accepted);
}

}  // namespace cliente::setores
