/*
 * Edits one control post in a modal dialog and, once accepted, writes the result into the caller's
 * record. CarregarPosto copies the post into widgets and fields, builds a working list of
 * peripherals whose first entry carries the post's entry and exit events, then blocks in exec. The
 * buttons change that working state meanwhile, some through hooks that the owner may set. done
 * decides whether OK may close the dialog, and only after that are scripts, peripherals and the
 * post stored. HabilitarCampos and SetTipo belong before CarregarPosto, which reads what they set
 * to choose the buttons on offer.
 */
#include "cliente/planejamento/planos/unPostoControleEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/planejamento/planos/unCercaEletronicaEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unProgramarTurnos.h"

namespace cliente {

using ServidorDataBase_Intf::TPeriferico;

// Counts down in the editor itself, so dialogs opened from the same editor never share a code:
// with the counter at -3 the next post gets -4. A code taken by a dialog that is then cancelled is
// not given back.
int ProximoCodigoTemporario(TfrmPlanoViagemEdita& editor) { return --editor.CodigoTemporarioPosto; }

// The four values travel in and out by reference. Accepted copies all of them back, Rejected
// zeroes duration, frequency and minimum stay but keeps the start, and another result changes
// nothing.
void ProgramarTurnos(TfrmPlanoViagemEdita& editor, long long, const std::string& tipo, int& duracao, int& frequencia,
                     double& permanencia, double& inicio) {
  TfrmProgramarTurnos d(&editor, duracao, frequencia, permanencia, inicio, editor.Modo != 2 && tipo != "C");
  switch (d.exec()) {
    case QDialog::Accepted:
      duracao = d.Duracao;
      frequencia = d.Frequencia;
      permanencia = d.PermanenciaMinima;
      inicio = d.Inicio;
      break;
    case QDialog::Rejected:
      duracao = 0;
      frequencia = 0;
      permanencia = 0;
      break;
    default: break;
  }
}

TfrmPostoControleEdita::TfrmPostoControleEdita(TfrmPlanoViagemEdita& editor)
    : TfrmFormSkin(&editor, "TfrmPostoControleEdita"), editor_(editor) {
  setObjectName("frmPostoControleEdita");
  setWindowTitle("Edição de Posto de Controle");
  auto* raiz = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtLatitude = new QLineEdit(this);
  edtLatitude->setObjectName("edtLatitude");
  edtLongitude = new QLineEdit(this);
  edtLongitude->setObjectName("edtLongitude");
  // The position is the clicked point's; its texts are shown, not typed.
  edtLatitude->setReadOnly(true);
  edtLongitude->setReadOnly(true);
  cbRaio = new QComboBox(this);
  cbRaio->setObjectName("cbRaio");
  // Entry i stands for (i + 1) * 25 metres, 31 entries from 25 to 775. CarregarPosto converts in
  // both directions with this formula, so a change of step or first value must be made there too.
  for (int r = 25; r <= 775; r += 25) cbRaio->addItem(QString::number(r));
  // The combo selects its first entry by itself when filled; clearing that lets CarregarPosto tell
  // that no radius has been chosen yet.
  cbRaio->setCurrentIndex(-1);
  pnlCorPonto = new TPainelCorPlano(0x00FFFF, this);
  pnlCorPonto->setObjectName("pnlCorPonto");
  pnlCorFonte = new TPainelCorPlano(0xFF0000, this);
  pnlCorFonte->setObjectName("pnlCorFonte");
  chkPontoParada = new QCheckBox("Ponto de Parada", this);
  chkPontoParada->setObjectName("chkPontoParada");
  chkCheckPoint = new QCheckBox("Check Point", this);
  chkCheckPoint->setObjectName("chkCheckPoint");
  chkNotificar = new QCheckBox("Notificar Entrada e Saída", this);
  chkNotificar->setObjectName("chkNotificar");
  memObservacao = new QPlainTextEdit(this);
  memObservacao->setObjectName("memObservacao");
  // Grid row counter: the last widget placed in a row advances it.
  int l = 0;
  g->addWidget(new QLabel("Descrição", this), l, 0);
  g->addWidget(edtDescricao, l++, 1, 1, 3);
  g->addWidget(new QLabel("Latitude", this), l, 0);
  g->addWidget(edtLatitude, l, 1);
  g->addWidget(new QLabel("Longitude", this), l, 2);
  g->addWidget(edtLongitude, l++, 3);
  g->addWidget(new QLabel("Raio", this), l, 0);
  g->addWidget(cbRaio, l, 1);
  g->addWidget(new QLabel("metros", this), l++, 2);
  g->addWidget(new QLabel("Cor Ponto", this), l, 0);
  g->addWidget(pnlCorPonto, l, 1);
  g->addWidget(new QLabel("Cor Fonte", this), l, 2);
  g->addWidget(pnlCorFonte, l++, 3);
  g->addWidget(chkPontoParada, l, 0);
  g->addWidget(chkCheckPoint, l, 1);
  g->addWidget(chkNotificar, l++, 2, 1, 2);
  g->addWidget(new QLabel("Informações para o Operador", this), l++, 0, 1, 4);
  g->addWidget(memObservacao, l++, 0, 1, 4);
  raiz->addLayout(g);
  auto* botoes = new QHBoxLayout;
  btnEventos = new QPushButton("Eventos", this);
  btnEventos->setObjectName("btnEventos");
  btnImportarReferencia = new QPushButton("Importar Referência", this);
  btnImportarReferencia->setObjectName("btnImportarReferencia");
  btnProgramacaoHorarios = new QPushButton("Programação Horários", this);
  btnProgramacaoHorarios->setObjectName("btnProgramacaoHorarios");
  btnProgramacaoTurnos = new QPushButton("Programação Turnos", this);
  btnProgramacaoTurnos->setObjectName("btnProgramacaoTurnos");
  // Stays hidden until CarregarPosto knows the post's kind.
  btnProgramacaoTurnos->hide();
  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  for (auto* b : {btnEventos, btnImportarReferencia, btnProgramacaoHorarios, btnProgramacaoTurnos}) {
    // Qt makes buttons in a dialog auto-default, so without this Enter in a text field could press
    // one of them.
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  botoes->addStretch();
  for (auto* b : {btnOK, btnCancelar}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  raiz->addLayout(botoes);
  // The hook is tested at the click because it can only be assigned after construction.
  connect(btnImportarReferencia, &QPushButton::clicked, this, [this] {
    if (AoImportarReferencia) AoImportarReferencia(*this);
  });
  connect(btnProgramacaoHorarios, &QPushButton::clicked, this, [this] {
    if (AoProgramarHorario) AoProgramarHorario(Codigo, Tipo);
  });
  // Works directly on the form's fields; the post receives them only when the dialog is accepted.
  connect(btnProgramacaoTurnos, &QPushButton::clicked, this,
          [this] { ProgramarTurnos(editor_, Codigo, Tipo, Duracao, Frequencia, Permanencia, Inicio); });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnEventos, &QPushButton::clicked, this, [this] { editor_.btnEventosClick(this, Perifericos); });
}

// The OK button doubles as the read-only flag: while it is disabled, done refuses Accepted and
// CarregarPosto disables the import. Cancel, events and the programming buttons are left alone, so
// they can still be opened for viewing.
void TfrmPostoControleEdita::HabilitarCampos(bool editavel) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDescricao, edtLatitude, edtLongitude, cbRaio, chkPontoParada, chkCheckPoint,
                                       chkNotificar, pnlCorPonto, pnlCorFonte, btnOK, memObservacao})
    w->setEnabled(editavel);
}

// Takes exactly one of the letters R, P or C; an empty, longer or different text leaves the
// current kind in place.
void TfrmPostoControleEdita::SetTipo(const std::string& tipo) {
  if (tipo.size() == 1 && std::string("RPC").find(tipo[0]) != std::string::npos) Tipo = tipo;
}

// A non-null posto is edited in place; otherwise the accepted values go to novo, if given. Neither
// is touched on cancel. The list postos is only borrowed for the duplicate check, so it must stay
// alive until this returns.
int TfrmPostoControleEdita::CarregarPosto(double latitude, double longitude, const std::vector<TPostoPlano>& postos,
                                          TPostoPlano* posto, TPostoPlano* novo) {
  postos_ = &postos;
  if (posto) {
    chkPontoParada->setChecked(posto->PontoParada);
    chkCheckPoint->setChecked(posto->CheckPoint);
    chkNotificar->setChecked(posto->NotificarEntradaSaida);
    memObservacao->setPlainText(QString::fromStdString(posto->Observacao));
    pnlCorPonto->DefinirCor(posto->CorPonto);
    pnlCorFonte->DefinirCor(posto->CorFonte);
    edtDescricao->setText(QString::fromStdString(posto->Descricao));
    // Inverse of the list's formula: 300 metres gives 300 / 25 - 1 = 11, the twelfth entry. A
    // radius of 0 gives -1, no selection, which is replaced by the first entry before the dialog
    // shows.
    cbRaio->setCurrentIndex(posto->Raio / 25 - 1);
    Codigo = posto->Codigo;
    Duracao = posto->Duracao;
    Frequencia = posto->Frequencia;
    Permanencia = posto->Permanencia;
    Inicio = posto->Inicio;
    ScriptEntrada = posto->ScriptEntrada;
    ScriptSaida = posto->ScriptSaida;
    Tipo = posto->Tipo.empty() ? "P" : posto->Tipo;
    CodigoTipo = posto->CodigoTipo;
  } else if (Codigo == 0) {
    // A new post needs a code before it is saved, since the time programming hook is called with
    // it. A code already set on the form is kept.
    Codigo = ProximoCodigoTemporario(editor_);
  }
  btnProgramacaoHorarios->setEnabled(static_cast<bool>(AoProgramarHorario));
  // Importing fills the form's fields, so it also requires the form to be editable.
  btnImportarReferencia->setEnabled(static_cast<bool>(AoImportarReferencia) && btnOK->isEnabled());
  btnImportarReferencia->setVisible(Tipo == "P");
  btnProgramacaoTurnos->setVisible(Tipo == "C");
  PosicaoLatitude = latitude;
  PosicaoLongitude = longitude;
  edtLongitude->setText(QString::fromStdString(FormatarLongitude(longitude)));
  edtLatitude->setText(QString::fromStdString(FormatarLatitude(latitude)));

  // Showing: the post's own peripheral with its entry and exit events first, then the plan's.
  DescricaoOriginal = edtDescricao->text();
  Perifericos.Clear();
  auto proprio = std::make_unique<TPeriferico>();
  proprio->Descricao = "Posto de Controle";
  // The post's own entry borrows the identity of the plan's first peripheral; with none in the
  // plan it keeps its defaults.
  if (editor_.Perifericos.GetCount() > 0) {
    proprio->Identificador = editor_.Perifericos[0]->Identificador;
    proprio->Codigo = editor_.Perifericos[0]->Codigo;
  }
  const struct {
    int codigo;
    const char* descricao;
    long long script;
  } eventos[] = {{-1, "Ao Entrar", ScriptEntrada}, {-2, "Ao Sair", ScriptSaida}};
  // The order matters: on saving, event 0 is read back as the entry script and event 1 as the exit
  // script. A script code of 0 means there is none to load, and the event starts without one.
  for (const auto& d : eventos) {
    auto& e = proprio->GetEventos().Add();
    e.Codigo = d.codigo;
    e.Descricao = d.descricao;
    e.VisivelPCs = true;
    if (d.script != 0) editor_.CarregarScriptsEntidade(static_cast<int>(d.script), e.GetScript());
  }
  // Must be added before the plan's peripherals, because saving expects it at index 0.
  Perifericos.Add(std::move(proprio));
  editor_.ListarPerifericos(Perifericos);
  // A new post without a radius starts at 25 metres.
  if (cbRaio->currentIndex() < 0) cbRaio->setCurrentIndex(0);

  const int resultado = exec();
  if (resultado == QDialog::Accepted) {
    const std::string descricao = edtDescricao->text().toStdString();
    auto& ev = Perifericos[0]->GetEventos();
    // The returned codes replace the old ones, and the label is built from the description, for
    // example "PC : Base » AoEntrar".
    ScriptEntrada = editor_.GravarScriptsEntidade(ev[0]->GetScript(), "PC : " + descricao + " » AoEntrar");
    ScriptSaida = editor_.GravarScriptsEntidade(ev[1]->GetScript(), "PC : " + descricao + " » AoSair");
    // The post's own entry exists only for this dialog and must go before the list is handed to
    // the editor, or it would be taken for one of the plan's. Since ev refers into it, both
    // scripts have to be saved first.
    Perifericos.Delete(0);
    editor_.AtualizarPerifericos(Perifericos);
    TPostoPlano* p = posto ? posto : novo;
    if (p) {
      p->Codigo = Codigo;
      p->Descricao = descricao;
      p->Latitude = PosicaoLatitude;
      p->Longitude = PosicaoLongitude;
      // Index 11 becomes (11 + 1) * 25 = 300 metres.
      p->Raio = (cbRaio->currentIndex() + 1) * 25;
      p->CorPonto = pnlCorPonto->Cor();
      p->CorFonte = pnlCorFonte->Cor();
      p->ScriptEntrada = ScriptEntrada;
      p->ScriptSaida = ScriptSaida;
      p->PontoParada = chkPontoParada->isChecked();
      p->CheckPoint = chkCheckPoint->isChecked();
      p->NotificarEntradaSaida = chkNotificar->isChecked();
      p->Observacao = memObservacao->toPlainText().toStdString();
      p->Tipo = Tipo;
      // Only kinds other than "P" keep a source code; a plan's own post is stored with 0.
      p->CodigoTipo = Tipo == "P" ? 0 : CodigoTipo;
      p->Duracao = Duracao;
      p->Frequencia = Frequencia;
      p->Permanencia = Permanencia;
      p->Inicio = Inicio;
    }
  }
  Perifericos.Clear();
  // The borrowed list may not outlive this call, so the pointer is dropped whatever the result.
  postos_ = nullptr;
  return resultado;
}

// Returning without calling the base keeps the dialog open with its input intact, which is how a
// failed check on OK works. Other results skip the checks.
void TfrmPostoControleEdita::done(int resultado) {
  if (resultado == QDialog::Accepted) {
    if (!btnOK->isEnabled()) return;
    const QString descricao = edtDescricao->text().trimmed();
    if (descricao.isEmpty()) {
      Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
      return;
    }
    // An unchanged description is not compared, otherwise a post already in the list would collide
    // with itself. The comparison ignores surrounding spaces but not case: " Base" matches "Base",
    // while "base" does not.
    if (postos_ && edtDescricao->text() != DescricaoOriginal)
      for (const auto& p : *postos_)
        if (QString::fromStdString(p.Descricao).trimmed() == descricao) {
          Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
          return;
        }
  }
  TfrmFormSkin::done(resultado);
}

}  // namespace cliente
