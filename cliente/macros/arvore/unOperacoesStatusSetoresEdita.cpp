/*
 * Edits one sector status: its marks, its level, its flags and three reactions (to the status
 * itself, outside the perimeter and inside it), each with a colour, a message, a sound and a time.
 * The first show loads the row into the widgets with the click rules detached; afterwards those
 * rules keep the boxes consistent with each other. Sounds go into the row at the click, while the
 * box values wait for EscreverCampos. A new status has no row until GarantirLinha adds one.
 * actGravarExecute checks the description, writes the fields, lets RevisarMacros deal with the
 * trees that carry the status, and only then saves.
 */
#include "cliente/macros/arvore/unOperacoesStatusSetoresEdita.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cliente/comum/uCadastrosComum.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/comum/unFlags.h"
#include "cliente/macros/arvore/uFontesClonagemMacros2.h"
#include "cliente/macros/uRegrasStatusSetor.h"
#include "cliente/macros/uRevisaoStatusMacros2.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/som/uSom.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

constexpr const char* kDuplicado =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";
constexpr const char* kSomInvalido =
    "Não é possível tocar o arquivo selecionado. Certifique-se que é um arquivo de áudio.";

// A new status has no row until its first edit: its fields read as empty.
bool Marcado(const Tabela& t, const char* campo) {
  if (t.Vazia()) return false;
  const Valor& v = t.ValorCampo(campo);
  // Only the exact text "T" counts as ticked; null, "F" or other text reads as unticked.
  return !v.Nulo() && v.ComoTexto() == "T";
}

long long Inteiro(const Tabela& t, const char* campo) {
  if (t.Vazia()) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

// Sets a box without running its rule (the rules run from the callers that need them).
void Marcar(QCheckBox* c, bool ligado) {
  // The earlier blocking state is put back rather than a plain false, so a caller that had already
  // blocked the box's signals keeps them blocked.
  const bool b = c->blockSignals(true);
  c->setChecked(ligado);
  c->blockSignals(b);
}

}  // namespace

TfrmOperacoesStatusSetoresEdita::TfrmOperacoesStatusSetoresEdita(QWidget* dono, TdmPrincipal& dm, int codigo,
                                                                 QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmOperacoesStatusSetoresEdita", codigo, std::move(valores), modo), dm_(dm) {
  setWindowTitle("Status Setor");
  auto db = dm_.RemoteAdapterDB();
  // status_ is made first because the flag table takes it as its master: flag rows hang on their
  // status by CODIGO_STATUS = CODIGO.
  status_ = std::make_unique<Tabela>("Operacoes.StatusSetores.Edita", db);
  flagsStatus_ = std::make_unique<Tabela>("Flags.Status", db);
  flagsStatus_->DefinirMestre(*status_, "CODIGO", "CODIGO_STATUS");
  duplicado_ = std::make_unique<Tabela>("Operacoes.StatusSetores.ValidaDescricaoDuplicado", db);
  DefinirTabela(status_.get());
  reprodutor_ = std::make_unique<som::TReprodutorSom>();
  reprodutor_->Log = [this](const std::string& texto) { dm_.Log().Adicionar(texto, false); };
  // Both choosers are replaceable functions. Cancelling the colour dialog gives an invalid QColor,
  // turned here into nullopt; cancelling the file dialog gives an empty string.
  EscolherCor = [this](const QColor& atual) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(atual, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  EscolherArquivoSom = [this] {
    return QFileDialog::getOpenFileName(this, "Escolha um arquivo de audio", {}, "Arquivos de Audio (*.wav)");
  };

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* topo = new QGridLayout;
  topo->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  Maiusculas(edtDescricao);
  topo->addWidget(edtDescricao, 0, 1, 1, 3);
  auto caixa = [&](const char* nome, const char* legenda, int linha, int coluna) {
    auto* c = new QCheckBox(legenda, corpo);
    c->setObjectName(nome);
    topo->addWidget(c, linha, coluna);
    return c;
  };
  chkIniciaSetor = caixa("chkIniciaSetor", "Inicia Setor", 1, 0);
  chkFinalizaSetor = caixa("chkFinalizaSetor", "Finaliza Setor", 1, 1);
  chkIniciaColeta = caixa("chkIniciaColeta", "Inicia Coleta", 1, 2);
  chkInoperante = caixa("chkInoperante", "Fora de Operação", 2, 0);
  chkSocorro = caixa("chkSocorro", "Socorro", 2, 1);
  chkNotificarStatus = caixa("chkNotificarStatus", "Notificar Status", 2, 2);
  topo->addWidget(new QLabel("Nível status", corpo), 3, 0);
  seNivelStatus = new QSpinBox(corpo);
  seNivelStatus->setObjectName("seNivelStatus");
  seNivelStatus->setRange(0, 10);
  seNivelStatus->setToolTip("10 - alto | 0 - baixo");
  // Typing is shut off, so the level moves only by steps and the text read back in EscreverCampos
  // is a whole number from 0 to 10.
  seNivelStatus->findChild<QLineEdit*>()->setReadOnly(true);
  topo->addWidget(seNivelStatus, 3, 1);
  v->addLayout(topo);

  // The column names of each reaction: colour, message, sound on or off, the sound's bytes,
  // seconds. They are set before MontarReacao, which puts the widgets into the same structs.
  Principal = {"COR", "MOSTRA_MSG", "TOCA_SOM", "SOM", "TEMPO_SOM"};
  Fora = {"COR_PERIODICO_FORA", "MOSTRA_MSG_FORA", "TOCA_SOM_FORA", "SOM_FORA", "TEMPO_SOM_FORA"};
  Dentro = {"COR_PERIODICO_DENTRO", "MOSTRA_MSG_DENTRO", "TOCA_SOM_DENTRO", "SOM_DENTRO", "TEMPO_SOM_DENTRO"};
  auto* reacoes = new QHBoxLayout;
  reacoes->addWidget(MontarReacao(Principal, "Ao Ocorrer Status", corpo));
  chkPeriodicoFora = new QCheckBox("Ao Ocorrer Status Fora do Perímetro", corpo);
  chkPeriodicoFora->setObjectName("chkPeriodicoFora");
  chkPeriodicoDentro = new QCheckBox("Ao Ocorrer Status Dentro do Perímetro", corpo);
  chkPeriodicoDentro->setObjectName("chkPeriodicoDentro");
  for (auto [caixaPerimetro, r] : {std::pair{chkPeriodicoFora, &Fora}, std::pair{chkPeriodicoDentro, &Dentro}}) {
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(caixaPerimetro);
    coluna->addWidget(MontarReacao(*r, {}, corpo));
    reacoes->addLayout(coluna);
  }
  v->addLayout(reacoes);
  pnlFlags = new QWidget(corpo);
  pnlFlags->setObjectName("pnlFlags");
  auto* lf = new QVBoxLayout(pnlFlags);
  lf->setContentsMargins(0, 0, 0, 0);
  v->addWidget(pnlFlags, 1);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  resize(900, 640);
  // textEdited fires for the user's typing but not for setText, so loading the description starts
  // no edit.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this] { GarantirLinha(); });
  // Connected last, when the boxes of all three reactions exist.
  LigarRegras(true);
}

TfrmOperacoesStatusSetoresEdita::~TfrmOperacoesStatusSetoresEdita() = default;

// The Log hook set in the constructor goes away with the old player; the new one keeps whatever
// hook it came with.
void TfrmOperacoesStatusSetoresEdita::DefinirReprodutor(std::unique_ptr<som::TReprodutorSom> r) {
  reprodutor_ = std::move(r);
}

// Builds one reaction's widgets and stores them in r. The reaction is recognised by its address,
// so Fora and Dentro must be passed as the members themselves: Fora, for example, gives chkSomFora
// and pnlCorPeriodicoFora, while Principal gets no suffix. The lambdas keep r by reference, so the
// struct has to live as long as the window.
QWidget* TfrmOperacoesStatusSetoresEdita::MontarReacao(TReacao& r, const QString& titulo, QWidget* pai) {
  const QString sufixo = &r == &Fora ? "Fora" : &r == &Dentro ? "Dentro" : "";
  auto* grupo = new QGroupBox(titulo, pai);
  auto* v = new QVBoxLayout(grupo);
  r.gbCor = new QGroupBox("Alterar Cor Para", grupo);
  r.gbCor->setObjectName("gbCor" + sufixo);
  auto* lc = new QHBoxLayout(r.gbCor);
  r.pnlCor = new QPushButton(r.gbCor);
  r.pnlCor->setObjectName(sufixo.isEmpty() ? QString("pnlCor") : "pnlCorPeriodico" + sufixo);
  r.pnlCor->setFlat(true);
  r.pnlCor->setMinimumSize(60, 22);
  lc->addWidget(r.pnlCor);
  v->addWidget(r.gbCor);
  r.chkMsg = new QCheckBox("Mostrar Mensagem", grupo);
  r.chkMsg->setObjectName("chkMsg" + sufixo);
  v->addWidget(r.chkMsg);
  auto* ls = new QHBoxLayout;
  r.chkSom = new QCheckBox("Tocar Som", grupo);
  r.chkSom->setObjectName("chkSom" + sufixo);
  ls->addWidget(r.chkSom);
  r.btnTocar = new QPushButton("Tocar", grupo);
  r.btnTocar->setObjectName("btnTocar" + sufixo);
  r.btnTocar->setToolTip("Tocar o som escolhido");
  ls->addWidget(r.btnTocar);
  v->addLayout(ls);
  auto* lt = new QHBoxLayout;
  r.rbIndeterminado = new QRadioButton("Por Tempo Indeterminado", grupo);
  r.rbIndeterminado->setObjectName("rbIndeterminado" + sufixo);
  r.rbPor = new QRadioButton("Por", grupo);
  r.rbPor->setObjectName("rbPor" + sufixo);
  r.seTempo = new QSpinBox(grupo);
  r.seTempo->setObjectName("seTempo" + sufixo);
  // Zero is left out because CarregarReacao reads a stored 0 as no time limit.
  r.seTempo->setRange(1, 999);
  r.seTempo->setValue(1);
  r.lblSegundos = new QLabel("segundos", grupo);
  for (QWidget* w : {static_cast<QWidget*>(r.rbIndeterminado), static_cast<QWidget*>(r.rbPor),
                     static_cast<QWidget*>(r.seTempo), static_cast<QWidget*>(r.lblSegundos)})
    lt->addWidget(w);
  v->addLayout(lt);
  r.rbIndeterminado->setChecked(true);
  r.Cor = Qt::white;
  MostrarCor(r);
  MostrarTempo(r, false);
  connect(r.pnlCor, &QPushButton::clicked, this, [this, &r] { pnlCorClick(r); });
  connect(r.btnTocar, &QPushButton::clicked, this, [this, &r] { btnTocarClick(r); });
  connect(r.rbPor, &QRadioButton::toggled, this, [this, &r] { rbTempoClick(r); });
  return grupo;
}

// The rules hang on clicked, which setChecked does not send, so code that changes a box must call
// the rule itself. Connecting and disconnecting have to alternate: connecting twice would run each
// rule twice per click.
void TfrmOperacoesStatusSetoresEdita::LigarRegras(bool ligar) {
  // Detached while the values load, so loading runs none of the rules.
  if (!ligar) {
    for (QCheckBox* c : {chkFinalizaSetor, chkIniciaSetor, chkSocorro, chkPeriodicoFora, chkPeriodicoDentro,
                         Principal.chkSom, Fora.chkSom, Dentro.chkSom})
      disconnect(c, &QCheckBox::clicked, this, nullptr);
    return;
  }
  connect(chkFinalizaSetor, &QCheckBox::clicked, this, [this] { chkFinalizaSetorClick(); });
  connect(chkIniciaSetor, &QCheckBox::clicked, this, [this] { chkFinalizaSetorClick(); });
  connect(chkSocorro, &QCheckBox::clicked, this, [this] { chkSocorroClick(); });
  connect(chkPeriodicoFora, &QCheckBox::clicked, this, [this] { chkPeriodicoClick(Fora, chkPeriodicoFora); });
  connect(chkPeriodicoDentro, &QCheckBox::clicked, this, [this] { chkPeriodicoClick(Dentro, chkPeriodicoDentro); });
  for (TReacao* r : {&Principal, &Fora, &Dentro})
    connect(r->chkSom, &QCheckBox::clicked, this, [this, r] { chkSomClick(*r); });
}

// r.Cor is the value that gets stored and the button only shows it, so a change of r.Cor must be
// followed by this call.
void TfrmOperacoesStatusSetoresEdita::MostrarCor(TReacao& r) {
  r.pnlCor->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(r.Cor.name()));
}

// Shows the play button and the time choice only while the reaction has a sound. The seconds are
// enabled only under "Por", so the radio buttons must be set before the call.
void TfrmOperacoesStatusSetoresEdita::MostrarTempo(TReacao& r, bool somLigado) {
  for (QWidget* w :
       {static_cast<QWidget*>(r.btnTocar), static_cast<QWidget*>(r.rbIndeterminado), static_cast<QWidget*>(r.rbPor),
        static_cast<QWidget*>(r.seTempo), static_cast<QWidget*>(r.lblSegundos)})
    w->setVisible(somLigado);
  r.seTempo->setEnabled(r.rbPor->isChecked());
  r.lblSegundos->setEnabled(r.rbPor->isChecked());
}

// Loading waits for the first show because the list sets CodigoOperacao and CodigoTecnologia after
// the constructor returns. Later shows keep the user's edits.
void TfrmOperacoesStatusSetoresEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

void TfrmOperacoesStatusSetoresEdita::CarregarDados() {
  if (carregado_) return;
  // Set before the work starts, so neither a second show nor a failed load runs this again.
  carregado_ = true;
  // Makes GarantirLinha return at once, so filling the widgets neither adds a row nor starts an
  // edit.
  carregando_ = true;
  LigarRegras(false);
  // Mode 0 is a new status, whose operation comes as the first key value. An existing status takes
  // the operation from its own row below when the caller left it at 0.
  if (Modo == 0 && !Valores.isEmpty()) CodigoOperacao = Valores.front().toInt();
  try {
    status_->DefinirParametro("CODIGO", Valor(Codigo));
    status_->Abrir();
    if (!aguarde_) aguarde_ = std::make_unique<TfrmAguarde>(this);
    flagsStatus_->DefinirParametro("CODIGO_STATUS", Valor(Codigo));
    flagsStatus_->DefinirParametro("CODIGOOPERACAO", Valor(0));
    if (!flagsStatus_->Ativa()) flagsStatus_->Abrir();
    auto& s = *status_;
    if (!s.Vazia()) {
      if (CodigoOperacao == 0) CodigoOperacao = static_cast<int>(Inteiro(s, "CODIGOOPERACAO"));
      edtDescricao->setText(QString::fromStdString(
          s.ValorCampo("DESCRICAO").Nulo() ? std::string() : s.ValorCampo("DESCRICAO").ComoTexto()));
    }
    const bool finaliza = Marcado(s, "FINALIZA_SETOR");
    Marcar(chkIniciaSetor, Marcado(s, "INICIA_SETOR"));
    Marcar(chkFinalizaSetor, finaliza);
    Marcar(chkIniciaColeta, Marcado(s, "INICIA_COLETA"));
    Marcar(chkInoperante, Marcado(s, "INOPERANTE"));
    Marcar(chkSocorro, Marcado(s, "SOCORRO"));
    Marcar(chkNotificarStatus, Marcado(s, "NOTIFICAR_STATUS"));
    // The spin box clamps to its range: a stored 15 would show as 10, and null shows as 0.
    seNivelStatus->setValue(static_cast<int>(Inteiro(s, "NIVEL_STATUS")));
    CarregarReacao(Principal);
    Marcar(chkPeriodicoFora, Marcado(s, "VERIFICA_PERIODICO_FORA"));
    Fora.gbCor->setEnabled(chkPeriodicoFora->isChecked());
    CarregarReacao(Fora);
    Marcar(chkPeriodicoDentro, Marcado(s, "VERIFICA_PERIODICO_DENTRO"));
    Dentro.gbCor->setEnabled(chkPeriodicoDentro->isChecked());
    CarregarReacao(Dentro);
    // Only locks and hides: the stored ticks stay as they are, unlike in chkFinalizaSetorClick.
    // The hidden colour button also counts at the save, where EscreverCampos reads it as
    // CorVisivel.
    if (finaliza) {
      for (TReacao* r : {&Principal, &Fora, &Dentro}) {
        r->chkSom->setEnabled(false);
        r->chkMsg->setEnabled(false);
        r->pnlCor->setVisible(false);
      }
      chkSocorro->setEnabled(false);
    }
    for (QCheckBox* c : {chkPeriodicoFora, chkPeriodicoDentro, chkInoperante, chkIniciaColeta})
      c->setEnabled(!finaliza);
    // Must follow the loop above, which has just enabled chkInoperante for a status that does not
    // close the sector.
    if (chkSocorro->isChecked() && !finaliza) chkInoperante->setEnabled(false);
    // Needs the open row and the operation code settled above.
    CriarFlags();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmOperacoesStatusSetoresEdita.CarregarDados", false);
    // Loading is ended and the rules are connected again before the error goes on, so the boxes
    // still respond if the window stays open.
    carregando_ = false;
    LigarRegras(true);
    throw;
  }
  carregando_ = false;
  LigarRegras(true);
}

// Fills one reaction from its columns. With 15 stored as the time, "Por" is chosen and the spin
// box shows 15; with 0 or null, "Por Tempo Indeterminado" is chosen and the spin box keeps the
// value it had.
void TfrmOperacoesStatusSetoresEdita::CarregarReacao(TReacao& r) {
  auto& s = *status_;
  r.Cor = CorDelphi(Inteiro(s, r.CampoCor));
  MostrarCor(r);
  Marcar(r.chkMsg, Marcado(s, r.CampoMsg));
  const bool som = Marcado(s, r.CampoTocaSom);
  Marcar(r.chkSom, som);
  const long long tempo = Inteiro(s, r.CampoTempo);
  r.rbIndeterminado->setChecked(tempo == 0);
  // Qt ignores unticking the ticked button of an exclusive pair, so when a time is stored it is
  // this call that moves the choice to "Por".
  r.rbPor->setChecked(tempo != 0);
  if (tempo > 0) r.seTempo->setValue(static_cast<int>(tempo));
  MostrarTempo(r, som);
  // A sound brings its message with it, so the message box is locked while the sound is on, as in
  // chkSomClick.
  if (som) r.chkMsg->setEnabled(false);
}

void TfrmOperacoesStatusSetoresEdita::CriarFlags() {
  // The flag editor in status mode (named by this screen), placed in its panel without border.
  flags_ = std::make_unique<TfrmFlags>(this, flagsStatus_.get());
  auto& s = *status_;
  flags_->DescricaoTecnologia = s.Vazia() || s.ValorCampo("DESCRICAO").Nulo()
                                    ? QString("NOVO STATUS")
                                    : QString::fromStdString(s.ValorCampo("DESCRICAO").ComoTexto());
  flags_->CodigoOperacao = CodigoOperacao;
  flags_->CodigoVinculo = CodigoOperacao;
  flags_->CodigoTecnologia = CodigoTecnologia;
  // 0 stands for a status without a row; GarantirLinha replaces it with the temporary key.
  flags_->CodigoStatus = s.Vazia() ? 0 : static_cast<int>(Inteiro(s, "CODIGO"));
  // A flag released for a new status is its first edit: the row comes first, the flag rows
  // under it.
  flags_->AntesDeLiberar = [this] { GarantirLinha(); };
  // The flag editor's own button panel is not used here: its changes stay pending in flagsStatus_,
  // where RevisarMacros looks for them at this screen's save.
  flags_->pnlBotao->setVisible(false);
  // The panel becomes the Qt parent while flags_ remains the owner. Members are destroyed before
  // the QWidget base deletes its children, so the editor is freed once, by flags_.
  flags_->setParent(pnlFlags, Qt::Widget);
  pnlFlags->layout()->addWidget(flags_.get());
  flags_->show();
}

// Called ahead of a write to the row. It does nothing while the table is closed or the values are
// loading, puts an existing row into edit, and appends a row when there is none.
void TfrmOperacoesStatusSetoresEdita::GarantirLinha() {
  auto& s = *status_;
  if (!s.Ativa() || carregando_) return;
  if (!s.Vazia()) {
    GarantirEdicao(s);
    return;
  }
  // A new status: its row, with its operation, at its first edit.
  s.Acrescentar();
  // The temporary key lets flag rows refer to the status before it is saved; actGravarExecute
  // reads CODIGO again after the save.
  s.DefinirValor("CODIGO", Valor(static_cast<long long>(s.ProximaChaveTemporaria())));
  s.DefinirValor("CODIGOOPERACAO", Valor(CodigoOperacao));
  if (flags_) flags_->CodigoStatus = static_cast<int>(Inteiro(s, "CODIGO"));
}

// A status that closes the sector keeps no other mark and no reaction. Suppose Fora is on with a
// sound when the box is ticked: chkPeriodicoFora is unticked, chkPeriodicoClick(Fora) closes the
// reaction, and it calls chkSomClick(Fora), which sets SOM_FORA to null. Unticking the box enables
// the choices again but brings back none of the cleared values.
void TfrmOperacoesStatusSetoresEdita::chkFinalizaSetorClick() {
  const bool finaliza = chkFinalizaSetor->isChecked();
  for (QCheckBox* c : {chkIniciaColeta, chkSocorro, chkInoperante}) {
    if (finaliza) c->setChecked(false);
    c->setEnabled(!finaliza);
  }
  Principal.pnlCor->setVisible(!finaliza);
  // The sound comes before the message: chkSomClick enables chkMsg again, and the next pass then
  // unticks and disables it.
  for (QCheckBox* c : {Principal.chkSom, Principal.chkMsg, chkPeriodicoFora, chkPeriodicoDentro}) {
    if (finaliza && c->isChecked()) {
      // As a click would: the sound goes and the perimeter reaction closes.
      c->setChecked(false);
      if (c == Principal.chkSom) chkSomClick(Principal);
      if (c == chkPeriodicoFora) chkPeriodicoClick(Fora, c);
      if (c == chkPeriodicoDentro) chkPeriodicoClick(Dentro, c);
    }
    c->setEnabled(!finaliza);
  }
  // The loop has just enabled the message box, so the lock that goes with a sound is put back.
  if (!finaliza && Principal.chkSom->isChecked()) Principal.chkMsg->setEnabled(false);
  for (TReacao* r : {&Fora, &Dentro})
    if (!finaliza) {
      // Each perimeter reaction follows its own box: the sound is enabled when the box is ticked,
      // the message only when there is also no sound to lock it.
      const bool ligado = (r == &Fora ? chkPeriodicoFora : chkPeriodicoDentro)->isChecked();
      r->chkSom->setEnabled(ligado);
      r->chkMsg->setEnabled(ligado && !r->chkSom->isChecked());
    }
}

// Ticking "Socorro" forces "Fora de Operação" on and locks it. Unticking only unlocks it; the tick
// stays until the user removes it.
void TfrmOperacoesStatusSetoresEdita::chkSocorroClick() {
  if (chkSocorro->isChecked()) chkInoperante->setChecked(true);
  chkInoperante->setEnabled(!chkSocorro->isChecked());
}

void TfrmOperacoesStatusSetoresEdita::chkPeriodicoClick(TReacao& r, QCheckBox* caixa) {
  const bool ligado = caixa->isChecked();
  // The visibility is data as well as looks: EscreverCampos passes it to CorGravada as CorVisivel.
  r.pnlCor->setVisible(ligado);
  r.gbCor->setEnabled(ligado);
  r.chkSom->setEnabled(ligado);
  r.chkMsg->setEnabled(ligado);
  if (!ligado) {
    r.rbIndeterminado->setChecked(true);
    r.chkMsg->setChecked(false);
    if (r.chkSom->isChecked()) {
      // Unticked before the call, because chkSomClick reads the box to choose between asking for a
      // file and clearing the sound.
      r.chkSom->setChecked(false);
      chkSomClick(r);
    }
  }
}

// Writes the sound into the row at once, or null for nullopt. The bytes travel in a std::string
// built with an explicit length, so zero bytes inside the audio do not cut it short.
void TfrmOperacoesStatusSetoresEdita::DefinirSom(TReacao& r, const std::optional<QByteArray>& bytes) {
  GarantirLinha();
  auto& s = *status_;
  if (bytes)
    s.DefinirValor(r.CampoSom, Valor(std::string(bytes->constData(), static_cast<size_t>(bytes->size()))));
  else
    s.DefinirValor(r.CampoSom, Valor());
}

// Ticking asks for a file and stores its bytes only after LerWav accepts them. A file that cannot
// be opened leaves the bytes empty and goes through the same test. A cancelled or refused choice
// unticks the box and leaves the row untouched.
void TfrmOperacoesStatusSetoresEdita::chkSomClick(TReacao& r) {
  if (r.chkSom->isChecked()) {
    const QString arquivo = EscolherArquivoSom ? EscolherArquivoSom() : QString();
    QByteArray bytes;
    if (!arquivo.isEmpty()) {
      QFile f(arquivo);
      if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    std::string erro;
    if (!arquivo.isEmpty() && !som::LerWav(bytes, &erro)) {
      // Only a sound the player can read is kept.
      Mensagem(QString(kSomInvalido) + "\r" + QString::fromStdString(erro), this);
      Marcar(r.chkSom, false);
      return;
    }
    if (arquivo.isEmpty()) {
      Marcar(r.chkSom, false);
      return;
    }
    MostrarTempo(r, true);
    r.chkMsg->setChecked(true);
    r.chkMsg->setEnabled(false);
    DefinirSom(r, bytes);
    return;
  }
  // The sound was switched off: the time goes back to no limit, the message box is unlocked with
  // its tick kept, and the stored bytes become null.
  r.rbIndeterminado->setChecked(true);
  MostrarTempo(r, false);
  r.chkMsg->setEnabled(true);
  DefinirSom(r, std::nullopt);
}

// Listening to rbPor alone is enough: the two buttons exclude each other, so choosing "Por Tempo
// Indeterminado" also toggles rbPor.
void TfrmOperacoesStatusSetoresEdita::rbTempoClick(TReacao& r) {
  r.seTempo->setEnabled(r.rbPor->isChecked());
  r.lblSegundos->setEnabled(r.rbPor->isChecked());
}

// Asks until the colour is accepted by CorDisponivel or the user cancels, which keeps the old one.
// A refused colour becomes the starting point of the next question. The row is not touched here;
// EscreverCampos stores r.Cor.
void TfrmOperacoesStatusSetoresEdita::pnlCorClick(TReacao& r) {
  if (!EscolherCor) return;
  QColor atual = r.Cor;
  for (;;) {
    const auto escolhida = EscolherCor(atual);
    if (!escolhida) return;
    if (macros::CorDisponivel(static_cast<int32_t>(ValorCorDelphi(*escolhida)))) {
      r.Cor = *escolhida;
      MostrarCor(r);
      return;
    }
    Mensagem(macros::kMensagemCorPreta, this);
    atual = *escolhida;
  }
}

// Plays the bytes held in the row, not a file. A sound chosen a moment ago is already there, since
// DefinirSom writes it before any save.
void TfrmOperacoesStatusSetoresEdita::btnTocarClick(TReacao& r) {
  QByteArray bytes;
  if (!status_->Vazia()) {
    const auto& v = status_->ValorCampo(r.CampoSom);
    if (!v.Nulo()) bytes = QByteArray::fromStdString(v.ComoTexto());
  }
  std::string erro;
  if (!som::LerWav(bytes, &erro)) {
    Mensagem(QString(kSomInvalido) + "\r" + QString::fromStdString(erro), this);
    return;
  }
  if (!reprodutor_->TocarMemoria(bytes)) Mensagem(QString(kSomInvalido) + "\r", this);
}

// Copies the widgets into the row, adding the row first if the user has edited nothing yet. The
// sound columns are absent because DefinirSom has already written them.
void TfrmOperacoesStatusSetoresEdita::EscreverCampos() {
  auto& s = *status_;
  GarantirLinha();
  auto tf = [](QCheckBox* c) { return Valor(c->isChecked() ? "T" : "F"); };
  s.DefinirValor("DESCRICAO", Valor(edtDescricao->text().toStdString()));
  s.DefinirValor("INICIA_SETOR", tf(chkIniciaSetor));
  s.DefinirValor("FINALIZA_SETOR", tf(chkFinalizaSetor));
  s.DefinirValor("INICIA_COLETA", tf(chkIniciaColeta));
  s.DefinirValor("INOPERANTE", tf(chkInoperante));
  s.DefinirValor("SOCORRO", tf(chkSocorro));
  s.DefinirValor("NOTIFICAR_STATUS", tf(chkNotificarStatus));
  s.DefinirValor("VERIFICA_PERIODICO_FORA", tf(chkPeriodicoFora));
  s.DefinirValor("VERIFICA_PERIODICO_DENTRO", tf(chkPeriodicoDentro));
  for (TReacao* r : {&Principal, &Fora, &Dentro}) {
    macros::TReacaoStatus reacao;
    // isHidden rather than isVisible: a button inside a hidden parent is not visible either, and
    // only its own hiding matters here.
    reacao.CorVisivel = !r->pnlCor->isHidden();
    reacao.Cor = static_cast<int32_t>(ValorCorDelphi(r->Cor));
    reacao.TempoIndeterminado = r->rbIndeterminado->isChecked();
    reacao.Segundos = r->seTempo->value();
    s.DefinirValor(r->CampoCor, Valor(macros::CorGravada(reacao)));
    s.DefinirValor(r->CampoMsg, tf(r->chkMsg));
    s.DefinirValor(r->CampoTocaSom, tf(r->chkSom));
    s.DefinirValor(r->CampoTempo, Valor(macros::TempoGravado(reacao)));
  }
  s.DefinirValor("NIVEL_STATUS", Valor(seNivelStatus->text().toInt()));
}

// Returns whether the save may go on. It is true at once for a new status or when no flag change
// is pending. Otherwise the trees with nodes that carry the status are gathered and handed, with
// the flag changes, to RevisarMacrosDoStatus, which works through the actions defined below.
bool TfrmOperacoesStatusSetoresEdita::RevisarMacros() {
  if (!flags_ || flags_->cdsFlagEquipamento().Vazia() || !flagsStatus_->AlteracoesPendentes() || Modo == 0) return true;
  TCursorEspera cursor;
  // The wait dialog's ten steps; hidden again whatever happens.
  if (!aguarde_) aguarde_ = std::make_unique<TfrmAguarde>(this);
  aguarde_->Mostrar(10);
  struct TEsconder {
    TfrmAguarde& a;
    ~TEsconder() { a.Fechar(); }
  } esconder{*aguarde_};
  const auto passo = [this](const char* texto) {
    // Each message moves the gauge one step.
    aguarde_->SetMensagem(QString::fromUtf8(texto));
  };
  passo(macros::kMensagemBuscandoElementos);
  const int64_t codigoStatus = Inteiro(*status_, "CODIGO");
  std::vector<macros::TMudancaFlagStatus> mudancas;
  for (const auto& a : flagsStatus_->Alteracoes()) {
    // One entry per changed flag row. If APAGADO goes from "F" to "T", the entry holds "F" before
    // and "T" after; a row whose changes do not include APAGADO leaves both texts unassigned.
    macros::TMudancaFlagStatus m;
    m.CodigoStatus = codigoStatus;
    for (const auto& c : a.Campos)
      if (c.Campo == "APAGADO") {
        m.ApagadoAntes = c.Antigo.Nulo() ? std::string() : c.Antigo.ComoTexto();
        m.ApagadoDepois = c.Novo.Nulo() ? std::string() : c.Novo.ComoTexto();
      }
    mudancas.push_back(std::move(m));
  }
  // The company's live trees with their nodes: what the revisions copy, and where the nodes that
  // carry the status are found (one read of the nodes, not two).
  TFontesClonagemMacros2 clone(dm_.RemoteAdapterDB());
  // The same table serves the list, Substituir and Revisar, and each of them moves its cursor.
  Tabela& fontes = clone.Macros;
  std::vector<macros::TNoStatus> nos;
  {
    auto todos = clone.Arvore.Clonar();
    const int iStatus = todos->IndiceCampo("STATUS"), iMacro = todos->IndiceCampo("CODIGO_MACRO");
    for (todos->Primeiro(); !todos->Eof(); todos->Proximo()) {
      const Valor& st = todos->ValorCampo(iStatus);
      // Entries are per node, not per tree: a tree with three nodes of this status appears three
      // times with the same tree code.
      if (!st.Nulo() && st.ComoInteiro() == codigoStatus)
        nos.push_back({todos->ValorCampo(iMacro).ComoInteiro(), codigoStatus});
    }
  }
  // No tree carries the status, so there is nothing to revise and the save goes on without a
  // question.
  if (nos.empty()) return true;
  // Copies the rows into plain structs and leaves the table's cursor at the end, so later steps
  // must find their tree again with Localizar.
  const auto listar = [](Tabela& t) {
    std::vector<macros::TMacroStatus> lista;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      lista.push_back({Inteiro(t, "CODIGO"),
                       t.ValorCampo("DESCRICAO").Nulo() ? std::string() : t.ValorCampo("DESCRICAO").ComoTexto(),
                       Inteiro(t, "VERSAO"),
                       t.ValorCampo("STATUS").Nulo() ? std::string() : t.ValorCampo("STATUS").ComoTexto()});
    return lista;
  };
  const std::vector<macros::TMacroStatus> lista = listar(fontes);
  macros::TAcoesRevisaoStatus acoes;
  acoes.Mensagem = passo;
  // The company's trees again after each revision (headers only: the clone sources keep their
  // nodes, which no revision changes).
  acoes.Reler = [this, &listar] {
    Tabela macros("Macros2.Edita", dm_.RemoteAdapterDB());
    macros.DefinirParametro("CODIGO", Valor(0));
    macros.Abrir();
    return listar(macros);
  };
  acoes.Perguntar = [this](const char* pergunta) { return PerguntarSimNao(pergunta, this); };
  acoes.Substituir = [&](const macros::TMacroStatus& m) {
    if (!fontes.Localizar("CODIGO", {Valor(static_cast<long long>(m.Codigo))})) return;
    fontes.Editar();
    fontes.DefinirValor("STATUS", Valor("F"));
    fontes.Gravar();
    fontes.AplicarAtualizacoes();
  };
  // An empty result means success; otherwise it carries the error text.
  acoes.Revisar = [&](const macros::TMacroStatus& m) -> std::optional<std::string> {
    // Places the cursor on the tree so that CODIGO_OPERACAO below is the tree's own, and the
    // revision goes to the same operation.
    fontes.Localizar("CODIGO", {Valor(static_cast<long long>(m.Codigo))});
    const auto r = clone.Clonar(dm_, m.Codigo, "", static_cast<int32_t>(Inteiro(fontes, "CODIGO_OPERACAO")));
    if (r.Sucesso) return std::nullopt;
    return r.Erro;
  };
  // nos is moved away here and must not be read afterwards.
  const auto r = macros::RevisarMacrosDoStatus(mudancas, std::move(nos), lista, acoes);
  // A cancelled revision stops the save without showing the summary; in the other cases
  // GravarStatus decides.
  if (r.Cancelado) return false;
  if (!r.Resumo.empty()) Mensagem(QString::fromStdString(r.Resumo), this);
  return r.GravarStatus;
}

// Runs the checks first and saves last. Each early return leaves the window open with the user's
// values still in it, so the save can be tried again.
void TfrmOperacoesStatusSetoresEdita::actGravarExecute() {
  if (auto erro = macros::ConferirDescricaoStatus(edtDescricao->text().toStdString())) {
    Mensagem(QString::fromStdString(*erro), this);
    edtDescricao->setFocus();
    return;
  }
  // Closed first, since each attempt to save asks again with the current description.
  duplicado_->Fechar();
  duplicado_->DefinirParametro("DESCRICAO", Valor(edtDescricao->text().trimmed().toStdString()));
  duplicado_->DefinirParametro("CODIGO", Valor(status_->Vazia() ? 0LL : Inteiro(*status_, "CODIGO")));
  duplicado_->DefinirParametro("CODIGOOPERACAO", Valor(status_->Vazia() ? static_cast<long long>(CodigoOperacao)
                                                                        : Inteiro(*status_, "CODIGOOPERACAO")));
  duplicado_->Abrir();
  if (Inteiro(*duplicado_, "COUNT") >= 1) {
    Mensagem(kDuplicado, this);
    return;
  }
  EscreverCampos();
  // Comes after EscreverCampos and before Gravar: refusing the revision leaves the status itself
  // unsaved.
  if (!RevisarMacros()) return;
  auto& s = *status_;
  s.Gravar();
  s.AplicarAtualizacoes();
  // Read after the updates are applied, because a new status carried a temporary key until then.
  Codigo = static_cast<int>(Inteiro(s, "CODIGO"));
  Salvou = true;
  done(QDialog::Accepted);
}

}  // namespace cliente
