/*
 * Lists the logged company's justifications and edits one, marked as either collection or
 * nonconformity. The list is filtered by company and creates the editor through a factory. The
 * editor loads its row according to the mode, and on saving asks a query for a repeated
 * description before it writes the fields and hands over to the base's save.
 */
#include "cliente/administracao/unJustificativas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// Without a main module the company is 0, and that value goes into the filter, the duplicate check
// and the saved row alike.
int EmpresaLogada() {
  auto* dm = ServicosListas().Modulo;
  return dm ? dm->CodigoEmpresa() : 0;
}

}  // namespace

TfrmJustificativasBrowse::TfrmJustificativasBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmJustificativasBrowse", "Justificativas.Browse") {
  setWindowTitle("Cadastro de Justificativas");
  TituloRelatorio = "Listagem de Justificativas";
  // Set in the constructor so that the parameter is in place before the list is opened.
  tblLista().DefinirParametro("CODIGOEMPRESA", Valor(EmpresaLogada()));
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmJustificativasEdit(d, codigo, valores, modo);
  });
}

TfrmJustificativasEdit::TfrmJustificativasEdit(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmJustificativasEdit", codigo, std::move(valores), modo) {
  setWindowTitle("Cadastro de Justificativas");
  qry_ = std::make_unique<tabelas::Tabela>("Justificativas.Edita", Fonte());
  DefinirTabela(qry_.get());
  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  form->addRow("Justificativa", edtDescricao);
  auto* tipos = new QHBoxLayout;
  chkColeta = new QRadioButton("Coleta", corpo);
  chkColeta->setObjectName("chkColeta");
  chkInconf = new QRadioButton("Inconformidade", corpo);
  chkInconf->setObjectName("chkInconf");
  tipos->addWidget(chkColeta);
  tipos->addWidget(chkInconf);
  form->addRow(tipos);
  // Puts the fields above whatever the base class has already placed in the layout.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);
  Ligar(edtDescricao, "DESCRICAO");
}

void TfrmJustificativasEdit::FormShow() {
  qry_->Fechar();
  qry_->DefinirParametro("CODIGO", Valor(Codigo));
  qry_->Abrir();
  // A code that finds no row is treated as a new record, whatever the mode. With a row found, mode
  // 1 edits it and any other mode leaves it unedited.
  if (Modo == 0 || qry_->Vazia())
    qry_->Acrescentar();
  else if (Modo == 1)
    qry_->Editar();
  // Anything but "T" selects "Inconformidade", so one of the two buttons is checked from the
  // start.
  const bool coleta = qry_->ValorCampo("COLETA").ComoTexto() == "T";
  chkColeta->setChecked(coleta);
  chkInconf->setChecked(!coleta);
  ExibirCampos();
}

void TfrmJustificativasEdit::actGravarExecute() {
  const QString texto = edtDescricao->text();
  // Trimming serves this test alone: a text of blanks is refused, but an accepted text is checked
  // and saved exactly as typed.
  if (texto.trimmed().isEmpty()) {
    Mensagem("O preenchimento da justificativa é obrigatório!", this);
    edtDescricao->setFocus();
    return;
  }
  try {
    tabelas::Tabela valida("Justificativas.Valida", Fonte());
    valida.DefinirParametro("CODIGOEMPRESA", Valor(EmpresaLogada()));
    const auto& codigo = qry_->ValorCampo("CODIGO");
    // The record's own code goes with the description, or 0 when it has none yet. Any row that
    // comes back counts as a repetition and stops the save.
    valida.DefinirParametro("CODIGO", Valor(codigo.Nulo() ? 0LL : static_cast<long long>(codigo.ComoInteiro())));
    valida.DefinirParametro("DESCRICAO", Valor(texto.toStdString()));
    valida.Abrir();
    const bool repetida = !valida.Vazia();
    valida.Fechar();
    if (repetida) {
      Mensagem("Já existe uma justificativa cadastrada com esta descrição. Por favor mude a descrição.", this);
      edtDescricao->setFocus();
      return;
    }
  } catch (const std::exception& e) {
    // The check is a courtesy: without it the save goes on.
    if (ServicosListas().Log)
      ServicosListas().Log("frmJustificativasEdit.actGravarExecute", &e);
    else
      RegistrarErroCritico(std::string("frmJustificativasEdit.actGravarExecute: ") + e.what());
  }
  // A row already being inserted or edited keeps its state; only one at rest needs Editar before
  // its fields can be set.
  if (qry_->Estado() == tabelas::EstadoTabela::Navegacao) qry_->Editar();
  qry_->DefinirValor("CODIGOEMPRESA", Valor(EmpresaLogada()));
  qry_->DefinirValor("DESCRICAO", Valor(texto.toStdString()));
  // The two columns always hold opposite values: choosing "Coleta" stores COLETA "T" and
  // INCONFORMIDADE "F". FormShow reads back only COLETA, so they must be written together.
  qry_->DefinirValor("COLETA", Valor(chkColeta->isChecked() ? "T" : "F"));
  qry_->DefinirValor("INCONFORMIDADE", Valor(chkColeta->isChecked() ? "F" : "T"));
  TfrmFormSkinEdit::actGravarExecute();
}

}  // namespace cliente
