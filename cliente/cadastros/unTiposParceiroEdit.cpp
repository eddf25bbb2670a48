/*
 * Edits one partner type in qry_, with the description and the driver box bound to fields and the
 * two person boxes sharing TIPO_PESSOA. The first showEvent runs FormShow, which opens or appends
 * the record and lets ExibirPessoa turn the stored letter into ticks. A later tick goes through
 * PessoaClick into the field. The flag exibindo_ separates ticks set by code from ticks of the
 * user, and actGravarExecute checks the combination before the base saves.
 */
#include "cliente/cadastros/unTiposParceiroEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

TfrmTiposParceiroEdit::TfrmTiposParceiroEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmTiposParceiroEdit") {
  setWindowTitle("Cadastro de Tipos de Parceiro");
  qry_ = std::make_unique<tabelas::Tabela>("ParceirosTipo.Edita", FonteCadastros());
  DefinirTabela(qry_.get());
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  g->addWidget(edtDescricao, 0, 1, 1, 3);
  ckMotorista = new QCheckBox("Motorista", corpo);
  ckMotorista->setObjectName("ckMotorista");
  ckPessoaFisica = new QCheckBox("Pessoa Física", corpo);
  ckPessoaFisica->setObjectName("ckPessoaFisica");
  ckPessoaJuridica = new QCheckBox("Pessoa Jurídica", corpo);
  ckPessoaJuridica->setObjectName("ckPessoaJuridica");
  g->addWidget(ckMotorista, 1, 1);
  g->addWidget(ckPessoaFisica, 1, 2);
  g->addWidget(ckPessoaJuridica, 1, 3);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtDescricao, "DESCRICAO");
  Ligar(ckMotorista, "MOTORISTA");
  // toggled also fires when code changes a box, so PessoaClick relies on exibindo_ to ignore those
  // changes.
  connect(ckPessoaFisica, &QCheckBox::toggled, this, [this](bool m) { PessoaClick(ckPessoaFisica, m); });
  connect(ckPessoaJuridica, &QCheckBox::toggled, this, [this](bool m) { PessoaClick(ckPessoaJuridica, m); });
  // Fills a new row with its defaults and is set here, before FormShow can append one. With the
  // driver box ticked the row starts as a natural person; otherwise the person kind is left unset.
  qry_->AoNovoRegistro = [this](tabelas::Tabela& t) {
    if (ckMotorista->isChecked()) {
      t.DefinirValor("TIPO_PESSOA", Valor("F"));
      t.DefinirValor("MOTORISTA", Valor("T"));
    } else {
      t.DefinirValor("MOTORISTA", Valor("F"));
    }
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  };
}

TfrmTiposParceiroEdit::~TfrmTiposParceiroEdit() = default;

void TfrmTiposParceiroEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Loads once; a repeated show keeps the user's changes.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmTiposParceiroEdit::FormShow() {
  try {
    qry_->Fechar();
    qry_->DefinirParametro("CODIGO", Valor(Codigo));
    qry_->Abrir();
    // Mode 0 without a found row starts a new record, so the display calls below have a row to
    // read.
    if (Modo == 0 && qry_->Vazia()) qry_->Acrescentar();
    ExibirCampos();
    ExibirPessoa();
    // The person boxes are not bound to the table, so view mode has to disable them here.
    if (Modo == 2)
      for (QCheckBox* c : {ckMotorista, ckPessoaFisica, ckPessoaJuridica}) c->setEnabled(false);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmTiposParceiroEdit.FormShow", &e);
    TratarErroConexao(e);
  }
}

// Without a row, and with none being inserted, the boxes stay as they are. A null kind unticks
// both.
void TfrmTiposParceiroEdit::ExibirPessoa() {
  if (qry_->Vazia() && !EmEdicao(*qry_)) return;
  const auto& v = qry_->ValorCampo("TIPO_PESSOA");
  // The kind is its first letter (older rows spell it out: "FISICA", "JURIDICA").
  const QString tipo = v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()).trimmed().left(1).toUpper();
  // Without the flag, setChecked would reach PessoaClick and write to the record just for
  // displaying it.
  exibindo_ = true;
  ckPessoaFisica->setChecked(tipo == "F");
  ckPessoaJuridica->setChecked(tipo == "J");
  exibindo_ = false;
}

void TfrmTiposParceiroEdit::PessoaClick(QCheckBox* caixa, bool marcada) {
  if (exibindo_) return;
  // Both boxes write the one field: ticking one unticks the other.
  QCheckBox* outra = caixa == ckPessoaFisica ? ckPessoaJuridica : ckPessoaFisica;
  if (marcada && outra->isChecked()) {
    // The flag keeps the other box's toggled signal from entering this method again and writing
    // the field a second time.
    exibindo_ = true;
    outra->setChecked(false);
    exibindo_ = false;
  }
  // With no record to write to, the boxes still exclude each other but nothing is stored.
  if (!qry_->Ativa() || (qry_->Vazia() && !EmEdicao(*qry_))) return;
  // Ticking the natural person box compares true with true and gives "F"; ticking the legal one
  // compares false with true and gives "J".
  const bool fisica = (caixa == ckPessoaFisica) == marcada;
  GarantirEdicao(*qry_);
  qry_->DefinirValor("TIPO_PESSOA", Valor(fisica ? "F" : "J"));
}

// Each failed check shows its message, moves the focus and returns before the base saves. The
// driver check comes before the one for a missing kind, which applies only when none of the three
// boxes is ticked.
void TfrmTiposParceiroEdit::actGravarExecute() {
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (ckMotorista->isChecked() && ckPessoaJuridica->isChecked()) {
    Mensagem("O tipo Motorista deve ser do tipo Pessoa Física", this);
    ckPessoaJuridica->setFocus();
    return;
  }
  if (!ckMotorista->isChecked() && !ckPessoaFisica->isChecked() && !ckPessoaJuridica->isChecked()) {
    Mensagem("O tipo de Parceiro é obrigatório", this);
    ckPessoaFisica->setFocus();
    return;
  }
  TfrmFormSkinEdit::actGravarExecute();
}

}  // namespace cliente
