#include "cliente/cadastros/operacao/unPeriodoBrowse.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/comum/unInformarObservacao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

namespace {

using tabelas::Valor;

// The duration as "hh:nn", computed on the client for the list and the editor alike.
void AdicionarDuracaoFormatada(tabelas::Tabela& t) {
  tabelas::DefCampo c;
  c.Nome = "DURACAO_FMT";
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = 5;
  c.Calculado = true;
  c.Rotulo = "Duração";
  c.Largura = 60;
  t.AdicionarCampoCalculado(c);
  t.DefinirCalculo([](tabelas::LinhaCalculo& l) {
    const auto& d = l["DURACAO"];
    l.Definir("DURACAO_FMT",
              Valor(operacao::DuracaoFormatada(d.Nulo() ? std::nullopt : std::optional<double>(d.ComoDecimal()))));
  });
}

// A stored time of day as "hh:nn" (the date part ignored).
QString TextoHora(const Valor& v) {
  return v.Nulo() ? QString() : QString::fromStdString(operacao::HoraDoDiaTexto(v.ComoDecimal()));
}

}  // namespace

TfrmPeriodoBrowse::TfrmPeriodoBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmPeriodoBrowse", "Periodos.Browse") {
  setWindowTitle("Listagem de Períodos");
  for (const auto& [campo, titulo] : {std::pair{"DESCRICAO", "Descrição"}, std::pair{"INICIO", "Início"},
                                      std::pair{"DURACAO_FMT", "Duração"}, std::pair{"FIM", "Fim"}})
    TitulosColunasRelatorio.insert(campo, titulo);
  AdicionarDuracaoFormatada(tblLista());
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* { return new TfrmPeriodoEdita(d); });
  // After the common title click: the "Duração" title orders by the stored duration (a whole day
  // last, though it shows "00:00"), in the direction the click chose.
  connect(grdLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    auto& t = tblLista();
    if (!t.Ativa() || coluna != t.IndiceCampo("DURACAO_FMT")) return;
    try {
      const bool descendente = !t.Ordenacao().empty() && t.Ordenacao().front().Descendente;
      auto* titulos = grdLista->horizontalHeader();
      const QByteArray estado = titulos->saveState();
      Modelo().sort(t.IndiceCampo("DURACAO"), descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
      titulos->restoreState(estado);
      titulos->setSortIndicator(coluna, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
      t.Primeiro();
      Recarregar();
    } catch (const std::exception& e) {
      Logar("Erro em TfrmPeriodoBrowse.grdPeriodosTitleClick -> " + std::string(e.what()), &e);
    }
  });
}

void TfrmPeriodoBrowse::showEvent(QShowEvent* e) {
  // The operation and kind before the common show opens the list.
  auto& t = tblLista();
  t.Fechar();
  t.DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao)));
  t.DefinirParametro("TIPOPERIODO", Valor(TipoPeriodo.toStdString()));
  DefinirAdicionalConsultas(std::to_string(CodigoOperacao), "CODIGOOPERACOES");
  TfrmFormSkinBrowse::showEvent(e);
  // The common show titles the printed list after the window; this list has its own title.
  TituloRelatorio = "Programação de janelas de Atendimento";
}

TfrmPeriodoEdita::TfrmPeriodoEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmPeriodoEdita") { Montar(); }

TfrmPeriodoEdita::TfrmPeriodoEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmPeriodoEdita", codigo, std::move(valores), modo) {
  Montar();
}

void TfrmPeriodoEdita::Montar() {
  auto fonte = FonteCadastros();
  periodos_ = std::make_unique<tabelas::Tabela>("Periodos.Edita", fonte);
  AdicionarDuracaoFormatada(*periodos_);
  validar_ = std::make_unique<tabelas::Tabela>("Periodos.Browse", fonte);
  DefinirTabela(periodos_.get());
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  g->addWidget(edtDescricao, 0, 1, 1, 4);
  auto hora = [&](const char* nome, const char* legenda, int coluna) {
    g->addWidget(new QLabel(legenda, corpo), 1, coluna);
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    e->setInputMask("90:00");
    g->addWidget(e, 1, coluna + 1);
    return e;
  };
  edtInicio = hora("edtInicio", "Início", 0);
  edtFim = hora("edtFim", "Fim", 2);
  connect(edtFim, &QLineEdit::editingFinished, this, [this] {
    if (carregado_ && Modo != 2) EdtFimExit();
  });
  lblDuracao = new QLabel(corpo);
  lblDuracao->setObjectName("lblDuracao");
  g->addWidget(lblDuracao, 1, 4);
  g->addWidget(new QLabel("Cor", corpo), 2, 0);
  pnlPeriodo = new QLabel(corpo);
  pnlPeriodo->setObjectName("pnlPeriodo");
  pnlPeriodo->setFixedSize(24, 24);
  g->addWidget(pnlPeriodo, 2, 1);
  btSelecionarCor = new QPushButton("...", corpo);
  btSelecionarCor->setObjectName("btSelecionarCor");
  g->addWidget(btSelecionarCor, 2, 2);
  connect(btSelecionarCor, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(CorAtual, this);
    if (c.isValid()) CorAtual = c;
    Pintar();
  });
  if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
    l->insertWidget(0, corpo);
  else
    corpo->setParent(this);
  Ligar(edtDescricao, "DESCRICAO");
  Maiusculas(edtDescricao);
}

void TfrmPeriodoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

void TfrmPeriodoEdita::CarregarDados() {
  if (carregado_) return;
  carregado_ = true;
  // The operation and the kind are the owning operation editor's: its tab says which.
  if (auto* dona = OperacaoDona(this)) {
    operacao_ = dona->CodigoOperacao();
    tipo_ = dona->AbaPeriodosVisitas() ? "A" : "P";
  }
  setWindowTitle(tipo_ == "A" ? "Cadastro de Período de Visita" : "Cadastro de Janela de Atendimento");
  auto& t = *periodos_;
  t.DefinirParametro("CODIGO", Valor(static_cast<long long>(Codigo)));
  t.Abrir();
  if (t.Vazia()) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    t.DefinirValor("CODIGOOPERACOES", Valor(static_cast<long long>(operacao_)));
    t.DefinirValor("TIPOPERIODO", Valor(tipo_.toStdString()));
  } else if (Modo != 2) {
    t.Editar();
  }
  for (QWidget* w :
       {static_cast<QWidget*>(edtInicio), static_cast<QWidget*>(edtFim), static_cast<QWidget*>(btSelecionarCor)})
    w->setEnabled(Modo != 2);
  edtInicio->setText(TextoHora(t.ValorCampo("INICIO")));
  edtFim->setText(TextoHora(t.ValorCampo("FIM")));
  lblDuracao->setText(QString::fromStdString(t.ValorCampo("DURACAO_FMT").ComoTexto()));
  const auto cor = t.ValorCampo("COR_PERIODO");
  if (!cor.Nulo() && !cor.ComoTexto().empty()) CorAtual = CorDeTexto(QString::fromStdString(cor.ComoTexto()));
  Pintar();
  ExibirCampos();
}

void TfrmPeriodoEdita::DefinirCor(const QColor& cor) {
  CorAtual = cor;
  Pintar();
}

void TfrmPeriodoEdita::Pintar() {
  QPixmap p(pnlPeriodo->size());
  p.fill(Qt::transparent);
  QPainter pintor(&p);
  pintor.setRenderHint(QPainter::Antialiasing);
  pintor.setPen(CorAtual);
  pintor.setBrush(CorAtual);
  pintor.drawEllipse(p.rect().adjusted(1, 1, -1, -1));
  pintor.end();
  pnlPeriodo->setPixmap(p);
}

bool TfrmPeriodoEdita::EdtFimExit() {
  auto& t = *periodos_;
  GarantirEdicao(t);
  const auto inicio = operacao::HoraDoDia(edtInicio->text().toStdString());
  if (!inicio) {
    Mensagem("Horário de Início é inválido", this);
    edtInicio->setFocus();
    return false;
  }
  const auto fim = operacao::HoraDoDia(edtFim->text().toStdString());
  if (!fim) {
    Mensagem("Horário Fim é inválido", this);
    edtFim->setFocus();
    return false;
  }
  t.DefinirValor("DURACAO", Valor(operacao::DuracaoPeriodo(*inicio, *fim)));
  lblDuracao->setText(QString::fromStdString(t.ValorCampo("DURACAO_FMT").ComoTexto()));
  return true;
}

bool TfrmPeriodoEdita::ValidarDescricaoDuplicado() {
  auto& v = *validar_;
  v.Fechar();
  v.DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(operacao_)));
  v.DefinirParametro("TIPOPERIODO", Valor(tipo_.toStdString()));
  v.Abrir();
  v.DefinirFiltro("DESCRICAO = " + tabelas::Citar(edtDescricao->text().trimmed().toStdString()) + " AND CODIGO <> " +
                  std::to_string(periodos_->ValorCampo("CODIGO").ComoInteiro()));
  v.DefinirFiltrado(true);
  const bool duplicado = !v.Vazia();
  v.DefinirFiltrado(false);
  v.Fechar();
  if (duplicado) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtDescricao->setFocus();
  }
  return !duplicado;
}

void TfrmPeriodoEdita::actGravarExecute() {
  if (!carregado_ || Modo == 2) return;
  // A description of blanks is no description.
  if (operacao::DescricaoVazia(edtDescricao->text().toStdString())) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (!ValidarDescricaoDuplicado()) return;
  if (!EdtFimExit()) return;
  auto& t = *periodos_;
  // What the edits hold reaches the record.
  t.DefinirValor("DESCRICAO", Valor(edtDescricao->text().toStdString()));
  t.DefinirValor("INICIO", Valor(*operacao::HoraDoDia(edtInicio->text().toStdString())));
  t.DefinirValor("FIM", Valor(*operacao::HoraDoDia(edtFim->text().toStdString())));
  const auto cor = t.ValorCampo("COR_PERIODO");
  if (cor.Nulo() || cor.ComoTexto().empty() || CorDeTexto(QString::fromStdString(cor.ComoTexto())) != CorAtual)
    t.DefinirValor("COR_PERIODO", Valor(TextoDeCor(CorAtual).toStdString()));
  TfrmFormSkinEdit::actGravarExecute();
}

void RegistrarPeriodos() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmPeriodoBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPeriodoBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmPeriodoEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPeriodoEdita(dono); });
}

}  // namespace cliente
