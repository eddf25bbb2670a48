#include "cliente/comum/unInformarObservacao.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cliente/base/uNomesCores.h"
#include "cliente/som/uSom.h"

namespace cliente {

namespace {

void PreencherTipos(QComboBox* cbx, tabelas::Tabela& tipos) {
  cbx->clear();
  if (!tipos.Ativa()) return;
  const int n = tipos.QuantidadeRegistros();
  const int codigo = tipos.IndiceCampo("CODIGO"), descricao = tipos.IndiceCampo("DESCRICAO");
  for (int i = 1; i <= n; ++i) {
    const auto& c = tipos.ValorNaLinha(i, codigo);
    const auto& d = tipos.ValorNaLinha(i, descricao);
    cbx->addItem(QString::fromStdString(d.Nulo() ? std::string() : d.ComoTexto()),
                 static_cast<int>(c.Nulo() ? 0 : c.ComoInteiro()));
  }
  cbx->setCurrentIndex(-1);
}

int CodigoEscolhido(const QComboBox* cbx) { return cbx->currentIndex() < 0 ? 0 : cbx->currentData().toInt(); }

void EscolherCodigo(QComboBox* cbx, int codigo) { cbx->setCurrentIndex(codigo > 0 ? cbx->findData(codigo) : -1); }

}  // namespace

QHBoxLayout* BotoesSalvarCancelar(QWidget* dono, QPushButton*& salvar, QPushButton*& cancelar) {
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  salvar = new QPushButton("Salvar", dono);
  salvar->setObjectName("btnSalvar");
  cancelar = new QPushButton("Cancelar", dono);
  cancelar->setObjectName("btnCancelar");
  botoes->addWidget(salvar);
  botoes->addWidget(cancelar);
  return botoes;
}

QColor CorDeTexto(const QString& texto) {
  const auto v = ValorDoTextoCor(texto.toStdString());
  return v ? CorDoValorCor(*v) : QColor(Qt::red);
}

QString TextoDeCor(const QColor& cor) { return QString::fromStdString(TextoDoValorCor(ValorCorDe(cor))); }

TfrmInformarObservacao::TfrmInformarObservacao(QWidget* dono) : TfrmFormSkin(dono, "TfrmInformarObservacao") {
  setWindowTitle("Informar Observação");
  setModal(true);
  resize(422, 440);
  auto* layout = new QVBoxLayout(this);
  auto* tipo = new QHBoxLayout;
  tipo->addWidget(new QLabel("Nível de acesso do usuário", this));
  cbxCodigoTipoUsuario = new QComboBox(this);
  cbxCodigoTipoUsuario->setObjectName("cbxCodigoTipoUsuario");
  tipo->addWidget(cbxCodigoTipoUsuario, 1);
  layout->addLayout(tipo);
  grbInformacao = new QGroupBox("Informe instruções para o operador quando ocorrer este alarme", this);
  grbInformacao->setObjectName("grbInformacao");
  auto* gi = new QVBoxLayout(grbInformacao);
  mmObservacao = new QPlainTextEdit(grbInformacao);
  mmObservacao->setObjectName("mmObservacao");
  gi->addWidget(mmObservacao);
  layout->addWidget(grbInformacao, 1);

  auto* grade = new QGridLayout;
  grade->addWidget(new QLabel("Nível do Alarme", this), 0, 0);
  cmbNivel = new QComboBox(this);
  cmbNivel->setObjectName("cmbNivel");
  cmbNivel->addItems({"Nível Baixo", "Nível Médio", "Nível Alto"});
  cmbNivel->setCurrentIndex(-1);
  grade->addWidget(cmbNivel, 0, 1);
  pnlBola = new QLabel(this);
  pnlBola->setObjectName("pnlBola");
  pnlBola->setFixedSize(32, 32);
  grade->addWidget(pnlBola, 0, 2);
  btnCorPadrado = new QPushButton("Padrão de Cor para Historico", this);
  btnCorPadrado->setObjectName("btnCorPadrado");
  grade->addWidget(btnCorPadrado, 0, 3);
  ckBaloes = new QCheckBox("Balões", this);
  ckBaloes->setObjectName("ckBaloes");
  ckBeep = new QCheckBox("Beep", this);
  ckBeep->setObjectName("ckBeep");
  grade->addWidget(ckBaloes, 1, 0);
  grade->addWidget(ckBeep, 1, 1);
  lblSom = new QLabel("Som", this);
  lblSomPadrao = new QLabel("Som Padrão", this);
  lblSomPadrao->setObjectName("lblSomPadrao");
  btnTocaSom = new QPushButton("Tocar", this);
  btnTocaSom->setObjectName("btnTocaSom");
  btnProcuraSom = new QPushButton("...", this);
  btnProcuraSom->setObjectName("btnProcuraSom");
  btnExcluirSom = new QPushButton("X", this);
  btnExcluirSom->setObjectName("btnExcluirSom");
  btnExcluirSom->setToolTip("Excluir Logotipo");
  btnExcluirSom->setVisible(false);
  grade->addWidget(lblSom, 2, 0);
  grade->addWidget(lblSomPadrao, 2, 1);
  grade->addWidget(btnTocaSom, 2, 2);
  grade->addWidget(btnProcuraSom, 2, 3);
  grade->addWidget(btnExcluirSom, 2, 4);
  LblDestino = new QLabel("Destino", this);
  chkSomLocal = new QRadioButton("Local", this);
  chkSomLocal->setObjectName("chkSomLocal");
  chkSomDB = new QRadioButton("Banco de Dados", this);
  chkSomDB->setObjectName("chkSomDB");
  chkSomDB->setChecked(true);
  grade->addWidget(LblDestino, 3, 0);
  grade->addWidget(chkSomLocal, 3, 1);
  grade->addWidget(chkSomDB, 3, 2);
  layout->addLayout(grade);

  gb1 = new QGroupBox("Destino na Notificação do Alarme", this);
  gb1->setObjectName("gb1");
  auto* g = new QGridLayout(gb1);
  chkGeral = new QCheckBox("Rastreamento Geral", gb1);
  chkGeral->setObjectName("chkGeral");
  chkSetores = new QCheckBox("Rastreamento Setores", gb1);
  chkSetores->setObjectName("chkSetores");
  chkAlarmes = new QCheckBox("Rastreamento Alarmes", gb1);
  chkAlarmes->setObjectName("chkAlarmes");
  chkPrevisao = new QCheckBox("Previsão de Cumprimento", gb1);
  chkPrevisao->setObjectName("chkPrevisao");
  g->addWidget(chkGeral, 0, 0);
  g->addWidget(chkSetores, 0, 1);
  g->addWidget(chkAlarmes, 1, 0);
  g->addWidget(chkPrevisao, 1, 1);
  layout->addWidget(gb1);
  chkTratamentoAutomatico = new QCheckBox("Tratamento Automatico", this);
  chkTratamentoAutomatico->setObjectName("chkTratamentoAutomatico");
  layout->addWidget(chkTratamentoAutomatico);

  layout->addLayout(BotoesSalvarCancelar(this, btnSalvar, btnCancelar));

  connect(cbxCodigoTipoUsuario, &QComboBox::currentIndexChanged, this, [this] { cbxCodigoTipoUsuarioChange(); });
  connect(cmbNivel, &QComboBox::currentIndexChanged, this, [this] { cmbNivelChange(); });
  connect(btnCorPadrado, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(CorHistorico, this);
    if (!c.isValid()) return;
    CorHistorico = c;
    DesenharBola();
  });
  connect(btnTocaSom, &QPushButton::clicked, this, [this] { btnTocaSomClick(); });
  connect(btnProcuraSom, &QPushButton::clicked, this, [this] { btnProcuraSomClick(); });
  connect(btnExcluirSom, &QPushButton::clicked, this, [this] { btnExcluirSomClick(); });
  connect(chkSomDB, &QRadioButton::clicked, this, [this] { chkSomDBClick(); });
  connect(chkSomLocal, &QRadioButton::clicked, this, [this] { chkSomDBClick(); });
  connect(ckBeep, &QCheckBox::toggled, this, [this] { ckBeepClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TfrmInformarObservacao::~TfrmInformarObservacao() = default;

som::TReprodutorSom& TfrmInformarObservacao::Reprodutor() {
  if (!reprodutor_) reprodutor_ = std::make_unique<som::TReprodutorSom>();
  return *reprodutor_;
}

void TfrmInformarObservacao::SetTitulo(const QString& texto) { grbInformacao->setTitle(texto); }

int TfrmInformarObservacao::GetNivel() const {
  switch (cmbNivel->currentIndex()) {
    case 0: return 10;
    case 1: return 20;
    case 2: return 30;
    default: return 0;
  }
}

void TfrmInformarObservacao::SetNivel(int nivel) {
  cmbNivel->setCurrentIndex(nivel == 10 ? 0 : nivel == 20 ? 1 : nivel == 30 ? 2 : -1);
}

void TfrmInformarObservacao::DefinirTiposUsuarios(tabelas::Tabela& tipos) {
  PreencherTipos(cbxCodigoTipoUsuario, tipos);
}
int TfrmInformarObservacao::CodigoTipoUsuario() const { return CodigoEscolhido(cbxCodigoTipoUsuario); }
void TfrmInformarObservacao::DefinirCodigoTipoUsuario(int codigo) { EscolherCodigo(cbxCodigoTipoUsuario, codigo); }

void TfrmInformarObservacao::FormShow() {
  btnSalvar->setEnabled(CodigoTipoUsuario() > 0);
  DesenharBola();
  tipoAbertura_ = CodigoTipoUsuario();
}

void TfrmInformarObservacao::cbxCodigoTipoUsuarioChange() { btnSalvar->setEnabled(CodigoTipoUsuario() > 0); }

void TfrmInformarObservacao::cmbNivelChange() {
  switch (GetNivel()) {
    case 10: CorNivel = CorDeTexto(CorNivelBaixo); break;
    case 20: CorNivel = CorDeTexto(CorNivelMedio); break;
    case 30: CorNivel = CorDeTexto(CorNivelAlto); break;
    default: break;
  }
  DesenharBola();
}

void TfrmInformarObservacao::DesenharBola() {
  QPixmap p(pnlBola->size());
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(CorNivel);
  g.drawEllipse(p.rect().adjusted(0, 0, -1, -1));
  g.setBrush(CorHistorico);
  g.drawEllipse(p.rect().adjusted(4, 4, -5, -5));
  g.end();
  pnlBola->setPixmap(p);
}

void TfrmInformarObservacao::btnTocaSomClick() {
  if (chkSomDB->isChecked()) {
    if (Som.isEmpty())
      Reprodutor().TocarAlarme();
    else
      Reprodutor().TocarMemoria(Som);
    return;
  }
  if (QFileInfo::exists(ArquivoSom))
    Reprodutor().TocarArquivo(ArquivoSom);
  else
    Mensagem("Arquivo inexistente", this);
}

void TfrmInformarObservacao::btnProcuraSomClick() {
  const QString caminho = QFileDialog::getOpenFileName(this, QString(), QString(), "Arquivos de som Wav (*.wav)");
  if (!caminho.isEmpty()) EscolherArquivoSom(caminho);
}

bool TfrmInformarObservacao::EscolherArquivoSom(const QString& caminho) {
  const QFileInfo info(caminho);
  // Only a sound the user chose, and only a wave file, is kept: a path from elsewhere never is.
  if (info.suffix().toLower() != "wav") {
    Mensagem("Tipo de arquivo inválido", this);
    return false;
  }
  if (chkSomDB->isChecked()) {
    if (info.exists() && info.size() > kTamanhoMaximoSom) {
      Mensagem("O tamanho máximo permitido para o arquivo é de 30Kb", this);
      return false;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return false;
    Som = f.readAll();
  } else {
    ArquivoSom = caminho;
  }
  btnExcluirSom->setVisible(true);
  lblSomPadrao->setText("Personalizado");
  return true;
}

void TfrmInformarObservacao::btnExcluirSomClick() {
  if (chkSomDB->isChecked()) {
    Som.clear();
    lblSomPadrao->setText("Som Padrão");
  } else {
    ArquivoSom.clear();
    lblSomPadrao->setText("Não Cadastrado");
  }
  btnExcluirSom->setVisible(false);
}

void TfrmInformarObservacao::chkSomDBClick() {
  const bool db = chkSomDB->isChecked();
  const bool tem = db ? !Som.isEmpty() : !ArquivoSom.isEmpty();
  btnExcluirSom->setVisible(tem);
  lblSomPadrao->setText(tem ? "Personalizado" : db ? "Som Padrão" : "Não Cadastrado");
}

void TfrmInformarObservacao::ckBeepClick() {
  const bool b = ckBeep->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblSom, lblSomPadrao, btnTocaSom, btnProcuraSom, btnExcluirSom,
                                                    LblDestino, chkSomDB, chkSomLocal})
    w->setEnabled(b);
}

void TfrmInformarObservacao::btnSalvarClick() {
  if (!chkGeral->isChecked() && !chkSetores->isChecked() && !chkAlarmes->isChecked() && !chkPrevisao->isChecked()) {
    Mensagem("É necessário escolher ao menos uma tela para notificar alarme para operador.", this);
    return;
  }
  if (CodigoTipoUsuario() == tipoAbertura_ || AlarmesPendentes <= 0) {
    done(QDialog::Accepted);
    return;
  }
  if (!PerguntarSimNao("Ocorreram alterações nas configurações de alarme para operador.\rAo clicar em Salvar na tela "
                       "anterior, os alarmes serão finalizados e os contadores serão atualizados, deseja continuar?",
                       this)) {
    DefinirCodigoTipoUsuario(tipoAbertura_);
    return;
  }
  done(QDialog::Accepted);
}

TfrmInformarTipoUsuario::TfrmInformarTipoUsuario(QWidget* dono) : TfrmFormSkin(dono, "TfrmInformarTipoUsuario") {
  setWindowTitle("Informe o Tipo de Usuário");
  setModal(true);
  resize(222, 77);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Informe o Nível de acesso mínimo", this));
  cbxTipoUsuario = new QComboBox(this);
  cbxTipoUsuario->setObjectName("cbxTipoUsuario");
  layout->addWidget(cbxTipoUsuario);
  lblDescricao = new QLabel("Descrição para operador", this);
  EdtDescricao = new QLineEdit(this);
  EdtDescricao->setObjectName("EdtDescricao");
  lblDescricao->setVisible(false);
  EdtDescricao->setVisible(false);
  layout->addWidget(lblDescricao);
  layout->addWidget(EdtDescricao);
  layout->addLayout(BotoesSalvarCancelar(this, btnSalvar, btnCancelar));
  btnSalvar->setEnabled(false);
  connect(cbxTipoUsuario, &QComboBox::currentIndexChanged, this, [this] { cbxTipoUsuarioChange(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmInformarTipoUsuario::DefinirTiposUsuarios(tabelas::Tabela& tipos) { PreencherTipos(cbxTipoUsuario, tipos); }
int TfrmInformarTipoUsuario::CodigoTipoUsuario() const { return CodigoEscolhido(cbxTipoUsuario); }
void TfrmInformarTipoUsuario::DefinirCodigoTipoUsuario(int codigo) { EscolherCodigo(cbxTipoUsuario, codigo); }
void TfrmInformarTipoUsuario::cbxTipoUsuarioChange() { btnSalvar->setEnabled(CodigoTipoUsuario() > 0); }

}  // namespace cliente
