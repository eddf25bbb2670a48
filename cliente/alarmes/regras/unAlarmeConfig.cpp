#include "cliente/alarmes/regras/unAlarmeConfig.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cliente/alarmes/regras/unPaginaPesos.h"
#include "cliente/alarmes/unInformarObservacao.h"
#include "cliente/cadastros/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

QString Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// A blank text is stored as Null.
Valor TextoOuNulo(const QLineEdit* e) {
  return e->text().trimmed().isEmpty() ? Valor() : Valor(e->text().toStdString());
}

}  // namespace

void TIdentificacaoAlarme::Carregar(const tabelas::Tabela& t) {
  edtDescricaoOperador->setText(Texto(t, "DESCRICAO_USUARIO"));
  edtAbreviatura->setText(Texto(t, "ABREVIATURA"));
  edtChaveEstrangeira->setText(Texto(t, "CHAVE_ESTRANGEIRA"));
}

void TIdentificacaoAlarme::Gravar(tabelas::Tabela& t) {
  t.DefinirValor("DESCRICAO_USUARIO", TextoOuNulo(edtDescricaoOperador));
  t.DefinirValor("ABREVIATURA", TextoOuNulo(edtAbreviatura));
  t.DefinirValor("CHAVE_ESTRANGEIRA", TextoOuNulo(edtChaveEstrangeira));
}

TfrmAlarmeConfig::TfrmAlarmeConfig(QWidget* dono) : TfrmFormSkin(dono, "TfrmAlarmeConfig") {
  setWindowTitle("Configuração do Alarme");
  setModal(true);
  resize(640, 640);
  auto* layout = new QVBoxLayout(this);
  pgGeral = new QTabWidget(this);
  pgGeral->setObjectName("pgGeral");
  auto* regras = new QWidget(pgGeral);
  regras->setObjectName("tsRegras");
  auto* f = new QFormLayout(regras);
  Identificacao.edtDescricaoOperador = new QLineEdit(regras);
  Identificacao.edtDescricaoOperador->setObjectName("edtDescricaoOperador");
  Identificacao.edtDescricaoOperador->setMaxLength(3072);
  f->addRow("Descrição para o operador", Identificacao.edtDescricaoOperador);
  Identificacao.edtAbreviatura = new QLineEdit(regras);
  Identificacao.edtAbreviatura->setObjectName("edtAbreviatura");
  Identificacao.edtAbreviatura->setMaxLength(64);
  f->addRow("Abreviatura", Identificacao.edtAbreviatura);
  Identificacao.edtChaveEstrangeira = new QLineEdit(regras);
  Identificacao.edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  // The column holds 10 characters: a longer key would fail the editor's save.
  Identificacao.edtChaveEstrangeira->setMaxLength(10);
  f->addRow("Chave Estrangeira", Identificacao.edtChaveEstrangeira);
  chkAoGerarAlarmeUsuario = new QCheckBox("Notificar", regras);
  chkAoGerarAlarmeUsuario->setObjectName("chkAoGerarAlarmeUsuario");
  f->addRow("Ao gerar alarme enviar e-mail", chkAoGerarAlarmeUsuario);
  CkCmbEmailUsuarioGeraAlrm = new QListWidget(regras);
  CkCmbEmailUsuarioGeraAlrm->setObjectName("CkCmbEmailUsuarioGeraAlrm");
  f->addRow("Usuários", CkCmbEmailUsuarioGeraAlrm);
  connect(chkAoGerarAlarmeUsuario, &QCheckBox::clicked, this, [this] { chkAoGerarAlarmeUsuarioClick(); });
  connect(CkCmbEmailUsuarioGeraAlrm, &QListWidget::itemChanged, this, [this] {
    if (!preenchendo_) CkCmbEmailUsuarioGeraAlrmChange();
  });
  pgGeral->addTab(regras, "Regras de Negócio");
  tsPesos = new TPaginaPesos(pgGeral);
  pgGeral->addTab(tsPesos, "Configurações de Excessos Cometidos");
  layout->addWidget(pgGeral, 1);
  layout->addLayout(BotoesSalvarCancelar(this, btnSalvar, btnCancelar));
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  paginas_ = {&Identificacao, tsPesos};
}

TfrmAlarmeConfig::~TfrmAlarmeConfig() = default;

void TfrmAlarmeConfig::SetCodigoAlarmeEvento(int codigo) {
  CodigoAlarmeEvento = codigo;
  tsPesos->AbrirPesos(FonteCadastros(), codigo);
}

void TfrmAlarmeConfig::Carregar(const tabelas::Tabela& t) {
  for (IRegraAlarme* p : paginas_) p->Carregar(t);
  const bool telemetria = Texto(t, "ATIVAR_TELEMETRIA") == "T";
  tsPesos->EdtPercentual->setEnabled(telemetria);
  tsPesos->EdtPeso->setEnabled(telemetria);
  pgGeral->setCurrentIndex(0);
  tsPesos->Simular();
}

void TfrmAlarmeConfig::Gravar(tabelas::Tabela& t) {
  for (IRegraAlarme* p : paginas_) p->Gravar(t);
}

void TfrmAlarmeConfig::AdicionarUsuarioEmail(int codigo, const QString& nome, const QString& email) {
  preenchendo_ = true;
  auto* item = new QListWidgetItem((nome.size() < 8 ? nome : nome.left(8)) + " - " + email, CkCmbEmailUsuarioGeraAlrm);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  item->setData(Qt::UserRole, codigo);
  preenchendo_ = false;
}

void TfrmAlarmeConfig::chkAoGerarAlarmeUsuarioClick() {
  if (!chkAoGerarAlarmeUsuario->isChecked()) {
    preenchendo_ = true;
    for (int i = 0; i < CkCmbEmailUsuarioGeraAlrm->count(); ++i)
      CkCmbEmailUsuarioGeraAlrm->item(i)->setCheckState(Qt::Unchecked);
    preenchendo_ = false;
    return;
  }
  try {
    tabelas::Tabela t("OperacoesAlarmes.ValidaEmail", FonteCadastros());
    t.DefinirParametro("CODIGOEMPRESA", EmpresaAtual());
    t.Abrir();
    const auto texto = [&](const char* campo) { return t.Vazia() ? QString() : Texto(t, campo).trimmed(); };
    const bool autenticacao = texto("AUTENTICACAO_EMAIL") == "T";
    const bool usavel = !texto("EMAIL").isEmpty() && !texto("SERVIDOR_EMAIL").isEmpty() &&
                        texto("PORTA_EMAIL").toInt() != 0 &&
                        (!autenticacao || (!texto("USUARIO_EMAIL").isEmpty() && texto("SENHA_EMAIL") == "T"));
    if (!usavel) {
      chkAoGerarAlarmeUsuario->setChecked(false);
      Mensagem(
          "Para notificar o usuário é necessário configurar o servidor de e-mail no cadastro de empresa, aba "
          "preferências.",
          this);
    }
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmAlarmeConfig.chkAoGerarAlarmeUsuarioClick -> ") + e.what());
  }
}

void TfrmAlarmeConfig::CkCmbEmailUsuarioGeraAlrmChange() {
  bool algum = false;
  for (int i = 0; i < CkCmbEmailUsuarioGeraAlrm->count() && !algum; ++i)
    algum = CkCmbEmailUsuarioGeraAlrm->item(i)->checkState() == Qt::Checked;
  if (algum == chkAoGerarAlarmeUsuario->isChecked()) return;
  chkAoGerarAlarmeUsuario->setChecked(algum);
  if (algum) chkAoGerarAlarmeUsuarioClick();
}

void TfrmAlarmeConfig::btnSalvarClick() {
  for (IRegraAlarme* p : paginas_)
    if (p->EmUso() && !p->Validar()) return;
  tsPesos->AplicarPesos();
  done(QDialog::Accepted);
}

}  // namespace cliente
