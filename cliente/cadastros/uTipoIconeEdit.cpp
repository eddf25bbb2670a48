#include "cliente/cadastros/uTipoIconeEdit.h"

#include <QBuffer>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr char kAssinaturaPng[] = "\x89PNG\r\n\x1a\n";

bool EhPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, kAssinaturaPng, 8) == 0; }

int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

// The current row of a grid's table: the grid's row when one is selected, else the table's.
bool PosicionarPelaGrade(QTableView* grade, tabelas::Tabela& t) {
  if (!t.Ativa() || t.Vazia()) return false;
  const QModelIndex i = grade->currentIndex();
  if (i.isValid()) t.IrParaRegistro(i.row() + 1);
  return true;
}

}  // namespace

const QByteArray& TfrmTipoIconeEdit::IconePadrao() {
  static const QByteArray icone = [] {
    QImage imagem(16, 16, QImage::Format_ARGB32);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 102, 204));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
  }();
  return icone;
}

TfrmTipoIconeEdit::TfrmTipoIconeEdit(QWidget* dono, const QString& nomeClasse, const TDefinicaoTipoIcone& definicao)
    : TfrmFormSkinEdit(dono, nomeClasse), def_(definicao) {
  qryTipo_ = std::make_unique<tabelas::Tabela>(def_.Tabela, FonteCadastros());
  liberadas_ = std::make_unique<tabelas::Tabela>(def_.Liberadas, FonteCadastros());
  disponiveis_ = std::make_unique<tabelas::Tabela>(def_.Disponiveis, FonteCadastros());
  DefinirTabela(qryTipo_.get());
  qryTipo_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
    t.DefinirValor("APAGADO", Valor("F"));
  };

  pgcTipos = new QTabWidget(this);
  pgcTipos->setObjectName("pgcTipos");
  tsDados = new QWidget(pgcTipos);
  tsDados->setObjectName("tsDados");
  tsEmpresas = new QWidget(pgcTipos);
  tsEmpresas->setObjectName("tsEmpresas");
  pgcTipos->addTab(tsDados, "Dados");
  pgcTipos->addTab(tsEmpresas, "Empresas");

  auto* grade = new QGridLayout(tsDados);
  grade->addWidget(new QLabel("Descrição", tsDados), 0, 0);
  edtDescricao = new QLineEdit(tsDados);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(def_.TamanhoDescricao);
  Maiusculas(edtDescricao);
  grade->addWidget(edtDescricao, 0, 1, 1, 3);
  pnlCorPonto = new TPainelCor("Cor Ponto", tsDados);
  pnlCorPonto->setObjectName("pnlCorPonto");
  pnlCorFonte = new TPainelCor("Cor Fonte", tsDados);
  pnlCorFonte->setObjectName("pnlCorFonte");
  grade->addWidget(pnlCorPonto, 1, 0);
  grade->addWidget(pnlCorFonte, 1, 1);
  grade->addWidget(new QLabel("Ícone", tsDados), 1, 2);
  imgIcone = new TImagemClicavel(tsDados);
  imgIcone->setObjectName("imgIcone");
  imgIcone->setFixedSize(32, 32);
  imgIcone->setScaledContents(true);
  imgIcone->setToolTip("Clique para alterar o ícone");
  imgIcone->setCursor(Qt::PointingHandCursor);
  imgIcone->setPixmap(QPixmap::fromImage(QImage::fromData(IconePadrao(), "PNG")));
  grade->addWidget(imgIcone, 1, 3);
  grade->setRowStretch(3, 1);

  auto* empresas = new QHBoxLayout(tsEmpresas);
  auto* colLiberadas = new QVBoxLayout;
  colLiberadas->addWidget(new QLabel("Empresas Liberadas", tsEmpresas));
  grdLiberadas = new QTableView(tsEmpresas);
  grdLiberadas->setObjectName("grdLiberadas");
  colLiberadas->addWidget(grdLiberadas);
  auto* botoes = new QVBoxLayout;
  botoes->addStretch();
  btnLiberar = new QPushButton("<", tsEmpresas);
  btnLiberar->setObjectName("btnLiberar");
  btnRetirar = new QPushButton(">", tsEmpresas);
  btnRetirar->setObjectName("btnRetirar");
  for (auto* b : {btnLiberar, btnRetirar}) {
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    botoes->addWidget(b);
  }
  botoes->addStretch();
  auto* colDisponiveis = new QVBoxLayout;
  colDisponiveis->addWidget(new QLabel("Empresas Disponiveis", tsEmpresas));
  grdDisponiveis = new QTableView(tsEmpresas);
  grdDisponiveis->setObjectName("grdDisponiveis");
  colDisponiveis->addWidget(grdDisponiveis);
  empresas->addLayout(colLiberadas, 1);
  empresas->addLayout(botoes);
  empresas->addLayout(colDisponiveis, 1);
  for (auto* g : {grdLiberadas, grdDisponiveis}) {
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
  }
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, pgcTipos, 1);

  Ligar(edtDescricao, "DESCRICAO");
  connect(pnlCorPonto, &TPainelCor::Clicado, this, [this] { CorClick(pnlCorPonto, "CORPONTO"); });
  connect(pnlCorFonte, &TPainelCor::Clicado, this, [this] { CorClick(pnlCorFonte, "CORFONTE"); });
  connect(imgIcone, &TImagemClicavel::Clicado, this, [this] { imgIconeClick(); });
  connect(btnLiberar, &QPushButton::clicked, this, [this] { btnLiberarClick(); });
  connect(btnRetirar, &QPushButton::clicked, this, [this] { btnRetirarClick(); });
  connect(grdDisponiveis, &QTableView::activated, this, [this] {
    if (btnLiberar->isEnabled()) btnLiberarClick();
  });
  EscolherArquivo = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), "Arquivos de Imagem .png (*.png)");
  };
  EscolherCor = [this](const QColor& atual) { return QColorDialog::getColor(atual, this); };
}

TfrmTipoIconeEdit::~TfrmTipoIconeEdit() = default;

void TfrmTipoIconeEdit::Logar(const std::string& onde, const std::exception& e) {
  if (ServicosListas().Log)
    ServicosListas().Log(onde, &e);
  else
    RegistrarErroCritico(onde + ": " + e.what());
}

void TfrmTipoIconeEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmTipoIconeEdit::FormShow() {
  try {
    qryTipo_->Fechar();
    qryTipo_->DefinirParametro("CODIGO", Valor(Codigo));
    qryTipo_->Abrir();
    if (qryTipo_->Vazia()) {
      if (Modo == 0) qryTipo_->Acrescentar();
    } else if (Modo != 2) {
      qryTipo_->Editar();
    }
    ExibirCampos();
    for (auto [painel, campo] : {std::pair{pnlCorPonto, "CORPONTO"}, std::pair{pnlCorFonte, "CORFONTE"}}) {
      const int64_t cor = qryTipo_->Vazia() && !EmEdicao(*qryTipo_) ? 0 : Inteiro(*qryTipo_, campo);
      if (cor != 0) painel->DefinirCor(CorDelphi(cor));
    }
    MostrarIcone();
    ExibirExtras();
    liberadas_->Fechar();
    liberadas_->DefinirParametro("CODIGO", Valor(Codigo));
    liberadas_->Abrir();
    liberadas_->OrdenarPor("DESCRICAO", false);
    disponiveis_->Fechar();
    disponiveis_->DefinirParametro("CODIGO", Valor(Codigo));
    disponiveis_->Abrir();
    disponiveis_->OrdenarPor("DESCRICAO", false);
    modeloLiberadas_ = std::make_unique<ModeloTabela>(*liberadas_);
    modeloDisponiveis_ = std::make_unique<ModeloTabela>(*disponiveis_);
    grdLiberadas->setModel(modeloLiberadas_.get());
    grdDisponiveis->setModel(modeloDisponiveis_.get());
    modeloLiberadas_->ConfigurarColunas(*grdLiberadas);
    modeloDisponiveis_->ConfigurarColunas(*grdDisponiveis);
    pgcTipos->setCurrentWidget(tsDados);
  } catch (const std::exception& e) {
    Logar(objectName().toStdString() + ".FormShow", e);
    TratarErroConexao(e);
  }
}

void TfrmTipoIconeEdit::MostrarIcone() {
  // The icon goes from the field to the image in memory; a row being inserted keeps the default.
  if (qryTipo_->Estado() == tabelas::EstadoTabela::Insercao || qryTipo_->Vazia()) return;
  const auto& v = qryTipo_->ValorCampo("ICONE");
  if (v.Nulo()) return;
  const std::string bytes = v.ComoTexto();
  QImage imagem;
  if (imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"))
    imgIcone->setPixmap(QPixmap::fromImage(imagem));
}

void TfrmTipoIconeEdit::CorClick(TPainelCor* painel, const char* campo) {
  if (Modo == 2) return;
  const QColor cor = EscolherCor ? EscolherCor(painel->Cor()) : QColor();
  if (!cor.isValid()) return;
  painel->DefinirCor(cor);
  if (qryTipo_->Vazia() && !EmEdicao(*qryTipo_)) return;
  GarantirEdicao(*qryTipo_);
  qryTipo_->DefinirValor(campo, Valor(ValorCorDelphi(cor)));
}

void TfrmTipoIconeEdit::imgIconeClick() {
  if (Modo == 2) return;
  try {
    const QString escolhido = EscolherArquivo ? EscolherArquivo() : QString();
    if (escolhido.isEmpty()) return;
    const std::filesystem::path caminho(escolhido.toStdString());
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw Exception("não foi possível ler " + caminho.string());
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    // To the byte: the type tables hold at most this many.
    if (static_cast<int64_t>(bytes.size()) > kTamanhoMaximoIcone) {
      MensagemTamanhoArquivo(static_cast<int64_t>(bytes.size()), kTamanhoMaximoIcone, this);
      return;
    }
    QImage imagem;
    if (!EhPng(bytes) ||
        !imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG")) {
      Mensagem("O arquivo selecionado não é uma imagem PNG.", this);
      return;
    }
    imgIcone->setPixmap(QPixmap::fromImage(imagem));
    if (qryTipo_->Vazia() && !EmEdicao(*qryTipo_)) return;
    GarantirEdicao(*qryTipo_);
    qryTipo_->DefinirValor("ICONE", Valor(bytes));
    qryTipo_->Gravar();
    qryTipo_->Editar();
  } catch (const std::exception& e) {
    Logar(objectName().toStdString() + ".imgIconeClick", e);
    Mensagem("Erro ao carregar o arquivo. Tente novamente.", this);
  }
}

void TfrmTipoIconeEdit::GarantirCodigo() {
  GarantirEdicao(*qryTipo_);
  const bool novo = qryTipo_->ValorCampo("CODIGO").Nulo() || Inteiro(*qryTipo_, "CODIGO") <= 0;
  qryTipo_->Gravar();
  if (novo) qryTipo_->AplicarAtualizacoes();
  qryTipo_->Editar();
  Codigo = static_cast<int>(Inteiro(*qryTipo_, "CODIGO"));
}

void TfrmTipoIconeEdit::btnLiberarClick() {
  if (MovimentosBloqueados() || Modo == 2) return;
  try {
    if (!PosicionarPelaGrade(grdDisponiveis, *disponiveis_)) return;
    GarantirCodigo();
    const Valor empresa = disponiveis_->ValorCampo("CODIGO");
    const Valor descricao = disponiveis_->ValorCampo("DESCRICAO");
    liberadas_->Acrescentar();
    liberadas_->DefinirValor("DESCRICAO", descricao);
    liberadas_->DefinirValor("CODIGOEMPRESAS", empresa);
    liberadas_->DefinirValor(def_.CampoTipoLiberada, Valor(Codigo));
    liberadas_->Gravar();
    disponiveis_->Excluir();
    modeloLiberadas_->Recarregar();
    modeloDisponiveis_->Recarregar();
  } catch (const std::exception& e) {
    Logar(objectName().toStdString() + ".btnLiberarClick", e);
    TratarErroConexao(e);
  }
}

void TfrmTipoIconeEdit::btnRetirarClick() {
  if (MovimentosBloqueados() || Modo == 2) return;
  try {
    if (!PosicionarPelaGrade(grdLiberadas, *liberadas_)) return;
    GarantirCodigo();
    const Valor empresa = liberadas_->ValorCampo("CODIGOEMPRESAS");
    disponiveis_->Acrescentar();
    disponiveis_->DefinirValor("DESCRICAO", liberadas_->ValorCampo("DESCRICAO"));
    disponiveis_->DefinirValor("CODIGO", empresa);
    disponiveis_->Gravar();
    // That company's operations no longer see the type: their links go when the type is saved.
    auto ligacoes = std::make_unique<tabelas::Tabela>(def_.LigacoesOperacao, FonteCadastros());
    ligacoes->DefinirParametro("CODIGO_EMPRESA", empresa);
    ligacoes->DefinirParametro(def_.ParametroTipoLigacao, Valor(Codigo));
    ligacoes->Abrir();
    while (!ligacoes->Vazia()) {
      ligacoes->Primeiro();
      ligacoes->Excluir();
    }
    ligacoes_.push_back(std::move(ligacoes));
    liberadas_->Excluir();
    modeloLiberadas_->Recarregar();
    modeloDisponiveis_->Recarregar();
  } catch (const std::exception& e) {
    Logar(objectName().toStdString() + ".btnRetirarClick", e);
    TratarErroConexao(e);
  }
}

void TfrmTipoIconeEdit::actGravarExecute() {
  const QString descricao = edtDescricao->text().trimmed().toUpper();
  if (descricao.isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    pgcTipos->setCurrentWidget(tsDados);
    edtDescricao->setFocus();
    return;
  }
  auto* dm = ServicosListas().Modulo;
  if (dm) {
    const int proprio = qryTipo_->ValorCampo("CODIGO").Nulo() ? 0 : static_cast<int>(Inteiro(*qryTipo_, "CODIGO"));
    if (VerificarDuplicidade(dm->ServidorDB(), def_.TabelaBanco, "DESCRICAO", descricao.toStdString(),
                             dm->CodigoEmpresa(), proprio)) {
      Mensagem("Já existe um cadastro com o \"Nome\" informado! Por favor use um nome diferente.", this);
      pgcTipos->setCurrentWidget(tsDados);
      edtDescricao->setFocus();
      return;
    }
  }
  GarantirEdicao(*qryTipo_);
  qryTipo_->DefinirValor("DESCRICAO", Valor(descricao.toStdString()));
  // Without a chosen icon the type takes the form's default one.
  if (qryTipo_->ValorCampo("ICONE").Nulo()) qryTipo_->DefinirValor("ICONE", Valor(IconePadrao().toStdString()));
  GravarExtras();
  // The companies and the withdrawn companies' links go once the type has its code; the type
  // itself last, with the base save that closes the editor.
  if (liberadas_->TemAlteracoesPendentes() || !ligacoes_.empty()) {
    GarantirCodigo();
    if (liberadas_->TemAlteracoesPendentes()) liberadas_->AplicarAtualizacoes();
    for (auto& l : ligacoes_)
      if (l->TemAlteracoesPendentes()) l->AplicarAtualizacoes();
    ligacoes_.clear();
  }
  TfrmFormSkinEdit::actGravarExecute();
}

void TfrmTipoIconeEdit::AoFechar() {
  // A new type already stored (a company move did it) and abandoned is marked deleted.
  if (Modo == 0 && !Salvou && qryTipo_->Ativa()) {
    try {
      if (EmEdicao(*qryTipo_)) qryTipo_->Cancelar();
      if (qryTipo_->TemAlteracoesPendentes()) qryTipo_->CancelarAlteracoes();
      if (!qryTipo_->Vazia() && Inteiro(*qryTipo_, "CODIGO") > 0) {
        qryTipo_->Editar();
        qryTipo_->DefinirValor("APAGADO", Valor("T"));
        qryTipo_->Gravar();
        qryTipo_->AplicarAtualizacoes();
      }
    } catch (const std::exception& e) {
      Logar(objectName().toStdString() + ".Cancelar", e);
    }
  }
  TfrmFormSkinEdit::AoFechar();
}

}  // namespace cliente
