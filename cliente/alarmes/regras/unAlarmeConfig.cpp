/*
 * Fills a modal dialog from one alarm event's row and writes the choices back into it. Carregar
 * spreads the row over the pages held in paginas_ and the dialog's own boxes; Gravar takes the
 * reverse path. The index of cbxOrigemEvento drives much of the rest: cbxOrigemEventoChange shows
 * or hides the source and event controls, and the pickers leave their result in code fields such
 * as CodigoFuncao and CodigoTR until Gravar stores them. btnSalvarClick checks the input and
 * closes the dialog without calling Gravar, which has to run after an accepted close.
 */
#include "cliente/alarmes/regras/unAlarmeConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <tuple>

#include "cliente/alarmes/regras/unPaginaPesos.h"
#include "cliente/alarmes/unAlarmesEdit.h"
#include "cliente/comum/unInformarObservacao.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Null reads as an empty text, so a comparison such as Texto(...) == "T" treats a Null column like
// a flag that is off.
QString Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// A blank text is stored as Null.
Valor TextoOuNulo(const QLineEdit* e) {
  // The trimmed text serves just for the blank test. What is stored is the text as typed: "  ab "
  // keeps its spaces, while "   " becomes Null.
  return e->text().trimmed().isEmpty() ? Valor() : Valor(e->text().toStdString());
}

}  // namespace

void TIdentificacaoAlarme::Carregar(const tabelas::Tabela& t) {
  edtDescricaoOperador->setText(Texto(t, "DESCRICAO_USUARIO"));
  edtAbreviaturaRelatorio->setText(Texto(t, "ABREVIATURA"));
  edtChaveEstrangeira->setText(Texto(t, "CHAVE_ESTRANGEIRA"));
}

void TIdentificacaoAlarme::Gravar(tabelas::Tabela& t) {
  t.DefinirValor("DESCRICAO_USUARIO", TextoOuNulo(edtDescricaoOperador));
  t.DefinirValor("ABREVIATURA", TextoOuNulo(edtAbreviaturaRelatorio));
  t.DefinirValor("CHAVE_ESTRANGEIRA", TextoOuNulo(edtChaveEstrangeira));
}

namespace {

// The position in this array is the index in cbxOrigemEvento and also picks the caption in
// kTextosOrigens: index 2 gives "MAC" and "Macro". Both arrays and the k constants the index is
// compared with must keep one order, or rows would be saved under another origin.
const char* const kOrigens[] = {"PER", "TER", "MAC", "MC2", "EVT"};
const char* const kTextosOrigens[] = {"Periódico", "Terminal Remoto", "Macro", "Macro 2", "Eventos"};

const SeletorOrigem* SeletorDe(const QString& origem) { return SeletorOrigemRegistrado(origem); }

// Null becomes 0, which the dialog reads as no code chosen. A column where 0 is a real choice,
// such as CODIGOSTATUS, needs its own Null test first.
int InteiroCampo(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

}  // namespace

// Creates the controls before it fills paginas_ and calls cbxOrigemEventoChange, since that call
// uses the event controls and pgcRegras and would meet unset pointers earlier. The widgets have Qt
// parents, which delete them with the dialog.
TfrmAlarmeConfig::TfrmAlarmeConfig(QWidget* dono) : TfrmFormSkin(dono, "TfrmAlarmeConfig") {
  setWindowTitle("Configuração do Alarme");
  setModal(true);
  resize(760, 780);
  auto* layout = new QVBoxLayout(this);
  pgGeral = new QTabWidget(this);
  pgGeral->setObjectName("pgGeral");
  auto* regras = new QWidget(pgGeral);
  regras->setObjectName("tsRegras");
  auto* lr = new QVBoxLayout(regras);
  auto* f = new QFormLayout;
  Identificacao.edtDescricaoOperador = new QLineEdit(regras);
  Identificacao.edtDescricaoOperador->setObjectName("edtDescricaoOperador");
  Identificacao.edtDescricaoOperador->setMaxLength(60);
  Identificacao.edtDescricaoOperador->installEventFilter(this);
  f->addRow("Descrição para o Operador", Identificacao.edtDescricaoOperador);
  Identificacao.edtAbreviaturaRelatorio = new QLineEdit(regras);
  Identificacao.edtAbreviaturaRelatorio->setObjectName("edtAbreviaturaRelatorio");
  Identificacao.edtAbreviaturaRelatorio->setMaxLength(20);
  Identificacao.edtAbreviaturaRelatorio->installEventFilter(this);
  f->addRow("Abreviatura para Relatório", Identificacao.edtAbreviaturaRelatorio);
  Identificacao.edtChaveEstrangeira = new QLineEdit(regras);
  Identificacao.edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  // The column holds 10 characters: a longer key would fail the editor's save.
  Identificacao.edtChaveEstrangeira->setMaxLength(10);
  f->addRow("Chave Estrangeira", Identificacao.edtChaveEstrangeira);
  lr->addLayout(f);

  pnlOrigem = new QGroupBox("Origem do Evento", regras);
  pnlOrigem->setObjectName("pnlOrigem");
  {
    auto* g = new QGridLayout(pnlOrigem);
    cbxOrigemEvento = new QComboBox(pnlOrigem);
    cbxOrigemEvento->setObjectName("cbxOrigemEvento");
    for (const char* o : kTextosOrigens) cbxOrigemEvento->addItem(o);
    // Qt makes the first item of a filled box current; -1 restores the state of no origin chosen,
    // in which Gravar writes nothing about the origin.
    cbxOrigemEvento->setCurrentIndex(-1);
    lblColetor = new QLabel(pnlOrigem);
    lblColetor->setObjectName("lblColetor");
    cbxColetor = new QComboBox(pnlOrigem);
    cbxColetor->setObjectName("cbxColetor");
    edtEvento = new QLineEdit(pnlOrigem);
    edtEvento->setObjectName("edtEvento");
    edtEvento->setReadOnly(true);
    btnEventoColetor = new QPushButton("...", pnlOrigem);
    btnEventoColetor->setObjectName("btnEventoColetor");
    g->addWidget(cbxOrigemEvento, 0, 0);
    g->addWidget(lblColetor, 0, 1);
    g->addWidget(cbxColetor, 0, 2);
    g->addWidget(new QLabel("Evento", pnlOrigem), 1, 0);
    g->addWidget(edtEvento, 1, 1, 1, 2);
    g->addWidget(btnEventoColetor, 1, 3);
    // activated is emitted when the user picks an item, not by setCurrentIndex, so code that sets
    // the index, as Carregar does, has to call cbxOrigemEventoChange itself.
    connect(cbxOrigemEvento, qOverload<int>(&QComboBox::activated), this, [this] { cbxOrigemEventoChange(); });
    connect(btnEventoColetor, &QPushButton::clicked, this, [this] { btnEventoColetorClick(); });
    connect(cbxColetor, qOverload<int>(&QComboBox::activated), this, [this] { cbxColetorChange(); });
  }
  lr->addWidget(pnlOrigem);

  pgcRegras = new TAbasRegras(regras);
  pgcRegras->Escolher = [this](TEventoEscolhido& e) { return EscolherComparacao(e); };
  pgcRegras->PosicionarEvento = [this] {
    if (AlarmesEventos) AlarmesEventos->Localizar("CODIGO", {Valor(CodigoAlarmeEvento)});
  };
  pgcRegras->AoMudarRegra = [this] { AtualizarAbasRegras(); };
  connect(pgcRegras, &QTabWidget::currentChanged, this, [this] { pgcRegrasChange(); });
  lr->addWidget(pgcRegras, 1);

  auto* baixo = new QGridLayout;
  grpStatus = new QGroupBox("Marcar Status", regras);
  grpStatus->setObjectName("grpStatus");
  {
    auto* g = new QVBoxLayout(grpStatus);
    cbxStatus = new QComboBox(grpStatus);
    cbxStatus->setObjectName("cbxStatus");
    // The index is stored as CODIGOSTATUS, so "Fim de Turno" is saved as 1. A text inserted in the
    // middle would change the meaning of rows already saved.
    cbxStatus->addItems({"Início de Turno", "Fim de Turno", "Início de Atividade", "Fim de Atividade",
                         "Fora da Garagem", "Dentro da Garagem"});
    cbxStatus->setCurrentIndex(-1);
    g->addWidget(cbxStatus);
  }
  grpStatus->setVisible(false);
  grpCriacao = new QGroupBox("Regras de Criação", regras);
  grpCriacao->setObjectName("grpCriacao");
  {
    auto* g = new QVBoxLayout(grpCriacao);
    cbxAgrupamento = new QComboBox(grpCriacao);
    cbxAgrupamento->setObjectName("cbxAgrupamento");
    cbxAgrupamento->addItems({"Gerar alarme quando todas as regras forem satisfeitas",
                              "Gerar alarme quando ao menos uma regra for satisfeita"});
    cbxAgrupamento->setCurrentIndex(0);
    g->addWidget(cbxAgrupamento);
  }
  grpCriacao->setVisible(false);
  chkPersistente = new QCheckBox("Alarme Persistente", regras);
  chkPersistente->setObjectName("chkPersistente");
  chkPersistente->setChecked(true);
  // Hidden here, yet Carregar and Gravar still use its state, so a stored "F" survives a pass
  // through the dialog.
  chkPersistente->setVisible(false);
  auto* veiculo = new QGroupBox("Notificar Veículo", regras);
  {
    auto* g = new QGridLayout(veiculo);
    chkAoGerarAlarme = new QCheckBox("Ao Gerar Alarme", veiculo);
    chkAoGerarAlarme->setObjectName("chkAoGerarAlarme");
    edtAoGerarAlarme = new QLineEdit(veiculo);
    edtAoGerarAlarme->setObjectName("edtAoGerarAlarme");
    edtAoGerarAlarme->setMaxLength(16);
    chkAoNaoGerarAlarme = new QCheckBox("Ao Não Gerar Alarme", veiculo);
    chkAoNaoGerarAlarme->setObjectName("chkAoNaoGerarAlarme");
    edtAoNaoGerarAlarme = new QLineEdit(veiculo);
    edtAoNaoGerarAlarme->setObjectName("edtAoNaoGerarAlarme");
    edtAoNaoGerarAlarme->setMaxLength(16);
    g->addWidget(chkAoGerarAlarme, 0, 0);
    g->addWidget(edtAoGerarAlarme, 0, 1);
    g->addWidget(chkAoNaoGerarAlarme, 1, 0);
    g->addWidget(edtAoNaoGerarAlarme, 1, 1);
  }
  auto* usuarios = new QGroupBox("Notificar Usuário", regras);
  {
    auto* g = new QVBoxLayout(usuarios);
    chkAoGerarAlarmeUsuario = new QCheckBox("Notificar", usuarios);
    chkAoGerarAlarmeUsuario->setObjectName("chkAoGerarAlarmeUsuario");
    CkCmbEmailUsuarioGeraAlrm = new QListWidget(usuarios);
    CkCmbEmailUsuarioGeraAlrm->setObjectName("CkCmbEmailUsuarioGeraAlrm");
    CkCmbEmailUsuarioGeraAlrm->setMaximumHeight(90);
    // Every line is one user's text with its box: the list lays out thousands of them by the
    // first one's size instead of measuring each text.
    CkCmbEmailUsuarioGeraAlrm->setUniformItemSizes(true);
    g->addWidget(chkAoGerarAlarmeUsuario);
    g->addWidget(CkCmbEmailUsuarioGeraAlrm);
  }
  baixo->addWidget(grpStatus, 0, 0);
  baixo->addWidget(grpCriacao, 0, 1);
  baixo->addWidget(veiculo, 1, 0);
  baixo->addWidget(usuarios, 1, 1);
  baixo->addWidget(chkPersistente, 2, 0);
  lr->addLayout(baixo);
  // clicked, unlike toggled, is not emitted by setChecked, so the handlers can correct the tick
  // without calling themselves again.
  connect(chkAoGerarAlarmeUsuario, &QCheckBox::clicked, this, [this] { chkAoGerarAlarmeUsuarioClick(); });
  // itemChanged is emitted for changes of text, flags and data as well as for ticks, so
  // preenchendo_ mutes it while code fills or clears the list.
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
  // The pointers are borrowed: Identificacao is a member and the other two belong to their Qt
  // parents, so nothing is deleted through this list. Carregar and Gravar visit the pages in this
  // order.
  paginas_ = {&Identificacao, pgcRegras, tsPesos};
  cbxOrigemEventoChange();
}

TfrmAlarmeConfig::~TfrmAlarmeConfig() = default;

// Call this rather than assigning the field: the assignment alone would leave tsPesos on the
// weights opened for an earlier event.
void TfrmAlarmeConfig::SetCodigoAlarmeEvento(int codigo) {
  CodigoAlarmeEvento = codigo;
  tsPesos->AbrirPesos(FonteCadastros(), codigo);
}

void TfrmAlarmeConfig::SetTabelas(tabelas::Tabela* periodosOperacao, tabelas::Tabela* periodos,
                                  tabelas::Tabela* entidades, tabelas::Tabela* macros, tabelas::Tabela* imagens,
                                  tabelas::Tabela* tiposReferencias, tabelas::Tabela* cercas, tabelas::Tabela* relacao,
                                  tabelas::Tabela* macros2) {
  macros_ = macros;
  imagens_ = imagens;
  macros2_ = macros2;
  pgcRegras->SetTabelas(periodosOperacao, periodos, relacao);
  pgcRegras->SetEntidades(entidades, tiposReferencias, cercas);
  // The source list follows the chosen origin.
  PreencherColetor();
  // PreencherColetor leaves no source chosen, so the stored macro is selected again; findData
  // gives -1 for a code that is not in the list and the box stays empty. Carregar repeats this
  // step, so for this box the two may run in either order.
  if (const int i = cbxColetor->findData(CodigoMacro); i >= 0) cbxColetor->setCurrentIndex(i);
}

void TfrmAlarmeConfig::Carregar(const tabelas::Tabela& t) {
  // An explicit "F" is needed to untick it; Null counts as persistent.
  chkPersistente->setChecked(Texto(t, "PERSISTENTE") != "F");
  pnlOrigem->setVisible(Texto(t, "INSTANCIAEXECUCAO") == "S");
  int origem = -1;
  // isHidden reads the flag set just above. isVisible would be false for as long as the dialog
  // itself is not shown, and the stored origin would be dropped.
  if (!pnlOrigem->isHidden())
    for (int i = 0; i < 5; ++i)
      if (Texto(t, "ORIGEM_EVENTO") == kOrigens[i]) origem = i;
  cbxOrigemEvento->setCurrentIndex(origem);
  // Must come before the source is selected below, because it refills cbxColetor and drops the
  // choice made there.
  cbxOrigemEventoChange();
  for (IRegraAlarme* p : paginas_) p->Carregar(t);
  // edtEvento holds just a description. The codes that identify the event live in these fields,
  // and FormShow turns them into the text at the first show.
  CodigoMacro = InteiroCampo(t, "CODIGOMACRO");
  CodigoFuncao = InteiroCampo(t, "CODIGOFUNCAO");
  CodigoCampo = InteiroCampo(t, "CODIGOCAMPO");
  CodigoValor = InteiroCampo(t, "CODIGOVALOR");
  CodigoTR = InteiroCampo(t, "CODIGOTR");
  if (const int i = cbxColetor->findData(CodigoMacro); i >= 0) cbxColetor->setCurrentIndex(i);
  // A value other than "T", Null included, selects the second text, where one satisfied rule is
  // enough.
  cbxAgrupamento->setCurrentIndex(Texto(t, "VALIDAR_TODAS") == "T" ? 0 : 1);
  chkAoGerarAlarme->setChecked(Texto(t, "NOTIFICARVEICULO_AOVALIDAR") == "T");
  chkAoNaoGerarAlarme->setChecked(Texto(t, "NOTIFICARVEICULO_AONAOVALIDAR") == "T");
  edtAoGerarAlarme->setText(Texto(t, "TEXTO_AOVALIDAR"));
  edtAoNaoGerarAlarme->setText(Texto(t, "TEXTO_AONAOVALIDAR"));
  const bool telemetria = Texto(t, "ATIVAR_TELEMETRIA") == "T";
  tsPesos->EdtPercentual->setEnabled(telemetria);
  tsPesos->EdtPeso->setEnabled(telemetria);
  grpStatus->setVisible(Texto(t, "ATIVAR_STATUS") == "T");
  if (!grpStatus->isHidden()) {
    // Null needs its own test, as InteiroCampo would turn it into 0 and select "Início de Turno".
    // With six texts the accepted range is 0 to 5, so a stored 6 shows as no choice.
    const int status = t.ValorCampo("CODIGOSTATUS").Nulo() ? -1 : InteiroCampo(t, "CODIGOSTATUS");
    cbxStatus->setCurrentIndex(status >= 0 && status < cbxStatus->count() ? status : -1);
  }
  pgGeral->setCurrentIndex(0);
  tsPesos->Simular();
}

void TfrmAlarmeConfig::Gravar(tabelas::Tabela& t) {
  for (IRegraAlarme* p : paginas_) p->Gravar(t);
  // A hidden panel or an empty box gives -1 and leaves the row's origin and event codes as they
  // are. "PER" writes ORIGEM_EVENTO alone; "EVT" adds the codes but not CODIGOMACRO, since that
  // origin has no source box.
  const int origem = !pnlOrigem->isHidden() ? cbxOrigemEvento->currentIndex() : -1;
  if (origem >= 0) {
    t.DefinirValor("ORIGEM_EVENTO", Valor(kOrigens[origem]));
    if (origem != kPeriodico) {
      // Takes the source selected now, not CodigoMacro, which btnEventoColetorClick updates after
      // a pick. A source changed without picking a new event is thus saved too.
      if (origem != kEventos) t.DefinirValor("CODIGOMACRO", Valor(Fonte()));
      t.DefinirValor("CODIGOFUNCAO", Valor(CodigoFuncao));
      t.DefinirValor("CODIGOCAMPO", Valor(CodigoCampo));
      t.DefinirValor("CODIGOVALOR", Valor(CodigoValor));
      t.DefinirValor("CODIGOTR", Valor(CodigoTR));
    }
  }
  // No choice is written as -1, which Carregar maps back to an empty box.
  t.DefinirValor("CODIGOSTATUS", Valor(cbxStatus->currentIndex()));
  t.DefinirValor("VALIDAR_TODAS", Valor(cbxAgrupamento->currentIndex() == 0 ? "T" : "F"));
  t.DefinirValor("PERSISTENTE", Valor(chkPersistente->isChecked() ? "T" : "F"));
  t.DefinirValor("NOTIFICARVEICULO_AOVALIDAR", Valor(chkAoGerarAlarme->isChecked() ? "T" : "F"));
  t.DefinirValor("NOTIFICARVEICULO_AONAOVALIDAR", Valor(chkAoNaoGerarAlarme->isChecked() ? "T" : "F"));
  t.DefinirValor("TEXTO_AOVALIDAR", TextoOuNulo(edtAoGerarAlarme));
  t.DefinirValor("TEXTO_AONAOVALIDAR", TextoOuNulo(edtAoNaoGerarAlarme));
}

void TfrmAlarmeConfig::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A dialog can receive several show events; the flag keeps the later ones from going back to the
  // first tab and filling the lists again.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmAlarmeConfig::eventFilter(QObject* alvo, QEvent* e) {
  // Enter is swallowed in the two texts (edtDescricaoOperadorKeyDown).
  if ((alvo == Identificacao.edtDescricaoOperador || alvo == Identificacao.edtAbreviaturaRelatorio) &&
      e->type() == QEvent::KeyPress) {
    // Returning true stops the key here, so it does not reach the dialog's default button.
    // Key_Return is the main key and Key_Enter the one on the keypad.
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) return true;
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmAlarmeConfig::FormShow() {
  pgGeral->setCurrentIndex(0);
  pgcRegras->AtualizarAbasRegras();
  pgcRegras->setCurrentWidget(pgcRegras->tsGeografico);
  pgcRegras->PreencherListas();
  edtEvento->setText(TextoEventoGerador());
  tsPesos->Simular();
}

QString TfrmAlarmeConfig::CodigoOrigem() const {
  const int i = cbxOrigemEvento->currentIndex();
  return i >= 0 && i < 5 ? kOrigens[i] : QString();
}

int TfrmAlarmeConfig::Fonte() const {
  const QVariant v = cbxColetor->currentData();
  return v.isValid() ? v.toInt() : 0;
}

// Rebuilds the caption of the generating event from the stored codes, with one lookup at most.
// Under a macro or terminal origin the first code above 0 wins, in the order function, field,
// value, terminal image: with CodigoFuncao 0 and CodigoCampo 12 the result is "Campo: " and the
// description of 12.
QString TfrmAlarmeConfig::TextoEventoGerador() {
  const int origem = cbxOrigemEvento->currentIndex();
  if (origem == kEventos)
    return CodigoValor > 0 ? DescricaoPorCodigo("OperacoesAlarmes.Eventos", "ALARME", CodigoValor) : QString();
  if (origem != kMacro && origem != kMacro2 && origem != kTerminalRemoto) return {};
  // "Macro 2" looks all three codes up in one table, so tabela is ignored for that origin.
  for (auto [codigo, palavra, tabela] : {std::tuple{CodigoFuncao, "Função", "OperacoesAlarmes.Macros.Funcao"},
                                         {CodigoCampo, "Campo", "OperacoesAlarmes.Macros.Campo"},
                                         {CodigoValor, "Valor", "OperacoesAlarmes.Macros.Valor"}})
    if (codigo > 0)
      return QString(palavra) + ": " +
             DescricaoPorCodigo(origem == kMacro2 ? "OperacoesAlarmes.Macros2Arvore" : tabela, "CODIGO", codigo);
  if (CodigoTR > 0) {
    QString tipo;
    const QString d = DescricaoPorCodigo("OperacoesAlarmes.ImagensTR.Descricao", "CODIGO", CodigoTR, &tipo);
    return PalavraImagem(tipo) + ": " + d;
  }
  return {};
}

void TfrmAlarmeConfig::cbxOrigemEventoChange() {
  const int i = cbxOrigemEvento->currentIndex();
  // pgcRegrasChange may have renamed the current item to "Cumprimento de Pacman"; resetting all
  // captions keeps that name from staying on an origin just left.
  for (int o = 0; o < cbxOrigemEvento->count(); ++o) cbxOrigemEvento->setItemText(o, kTextosOrigens[o]);
  // The range test relies on the order of kOrigens, where the three origins with a source list
  // stand together. No origin (-1) and "Periódico" fall outside and show no source box.
  const bool coletor = i >= kTerminalRemoto && i <= kMacro2;
  lblColetor->setVisible(coletor);
  cbxColetor->setVisible(coletor);
  PreencherColetor();
  // mostrado_ is still false while the dialog is built and loaded before its first show, so those
  // calls do not empty the comparison lists; a later change of origin by the user does.
  if (!coletor && mostrado_) pgcRegras->EsvaziarListasComparacao();
  const bool evento = i >= kTerminalRemoto && i <= kEventos;
  edtEvento->setVisible(evento);
  if (!evento) edtEvento->clear();
  btnEventoColetor->setVisible(evento);
  // A picker that is not there yet leaves its origin's buttons off.
  const bool escolhe = i == kEventos || (evento && SeletorDe(CodigoOrigem()));
  btnEventoColetor->setEnabled(escolhe);
  btnEventoColetor->setToolTip(escolhe ? QString() : "O editor desta origem ainda não está disponível.");
  for (QPushButton* b :
       {pgcRegras->btnEventosDistancia, pgcRegras->btnEventosTempo, pgcRegras->btnEventosTempoLimite}) {
    b->setEnabled(escolhe);
    b->setToolTip(btnEventoColetor->toolTip());
  }
  pgcRegras->AplicarOrigem(i, i >= 0 ? QString(kTextosOrigens[i]) : QString());
  AtualizarAbasRegras();
}

void TfrmAlarmeConfig::PreencherColetor() {
  const int i = cbxOrigemEvento->currentIndex();
  const QSignalBlocker bloqueio(cbxColetor);
  cbxColetor->clear();
  tabelas::Tabela* fonte = i == kTerminalRemoto ? imagens_ : i == kMacro ? macros_ : i == kMacro2 ? macros2_ : nullptr;
  lblColetor->setText(i == kTerminalRemoto ? "Terminal Remoto" : i == kMacro ? "Macro" : i == kMacro2 ? "Macro 2" : "");
  // The walk moves the table's current row to the end, so code that depends on a certain row has
  // to position the table again afterwards.
  if (fonte && fonte->Ativa())
    for (fonte->Primeiro(); !fonte->Eof(); fonte->Proximo())
      cbxColetor->addItem(Texto(*fonte, "DESCRICAO"), InteiroCampo(*fonte, "CODIGO"));
  cbxColetor->setCurrentIndex(-1);
}

void TfrmAlarmeConfig::cbxColetorChange() {
  edtEvento->clear();
  // The codes belonged to an item of the source just left. If they stayed, Gravar would store them
  // together with the new source.
  CodigoFuncao = CodigoCampo = CodigoValor = CodigoTR = 0;
}

void TfrmAlarmeConfig::pgcRegrasChange() {
  // The pacman rule belongs to no origin: the box tells it while its tab is in front, its
  // selection unchanged.
  const int i = cbxOrigemEvento->currentIndex();
  if (i < 0) return;
  const bool pacman = pgcRegras->currentWidget() == pgcRegras->tsCumprimento;
  cbxOrigemEvento->setItemText(i, pacman ? QString("Cumprimento de Pacman") : QString(kTextosOrigens[i]));
}

void TfrmAlarmeConfig::AtualizarAbasRegras() { grpCriacao->setVisible(pgcRegras->RegrasEmUso() >= 2); }

bool TfrmAlarmeConfig::EscolherNaFonte(TEventoEscolhido& e) {
  const int origem = cbxOrigemEvento->currentIndex();
  // For a terminal image a chosen item is enough, even with code 0; a macro source must also have
  // a code other than 0.
  if (cbxColetor->currentIndex() < 0 || (origem != kTerminalRemoto && Fonte() == 0)) {
    Mensagem(origem == kTerminalRemoto ? "Escolha qual a imagem de origem." : "Escolha a macro de origem.", this);
    cbxColetor->showPopup();
    return false;
  }
  const SeletorOrigem* s = SeletorDe(CodigoOrigem());
  return s && (*s)(this, Fonte(), CodigoOperacao, e);
}

bool TfrmAlarmeConfig::EscolherComparacao(TEventoEscolhido& e) {
  if (cbxOrigemEvento->currentIndex() == kEventos) return EscolherEventoAlarme(e, nullptr, nullptr);
  return EscolherNaFonte(e);
}

void TfrmAlarmeConfig::btnEventoColetorClick() {
  const int origem = cbxOrigemEvento->currentIndex();
  TEventoEscolhido e;
  if (origem == kEventos) {
    QString concatenado;
    int evento = 0;
    if (!EscolherEventoAlarme(e, &concatenado, &evento)) return;
    edtEvento->setText(e.Descricao);
    CodigoValor = e.Codigo;
    if (!concatenado.isEmpty()) OferecerConcatenado(concatenado, evento);
    return;
  }
  if (!EscolherNaFonte(e)) return;
  CodigoMacro = Fonte();
  // The four codes exclude one another. They are zeroed first and at most one is set below,
  // because TextoEventoGerador shows the first one it finds above 0.
  CodigoFuncao = CodigoCampo = CodigoValor = CodigoTR = 0;
  if (origem == kTerminalRemoto) {
    CodigoTR = e.Codigo;
    edtEvento->setText(PalavraImagem(e.Tipo) + ": " + e.Descricao);
    return;
  }
  const bool macro = origem == kMacro;
  QString palavra;
  // The type letters depend on the origin: CodigoCampo is set by "P" under "Macro" and by "C"
  // under "Macro 2". A type that matches none of the origin's three leaves all the codes at 0.
  if (e.Tipo == (macro ? "M" : "F")) CodigoFuncao = e.Codigo;
  if (e.Tipo == (macro ? "P" : "C")) CodigoCampo = e.Codigo;
  if (e.Tipo == (macro ? "VV" : "V")) CodigoValor = e.Codigo;
  edtEvento->setText(PalavraMacro(e.Tipo) + ": " + (e.Marca.isEmpty() ? QString() : "[" + e.Marca + "] ") +
                     e.Descricao);
}

bool TfrmAlarmeConfig::EscolherEventoAlarme(TEventoEscolhido& e, QString* concatenado, int* codigoEvento) {
  // The second editor is built from the code and values of the first, which must be this dialog's
  // parent. Under another parent no event can be chosen and the result is false.
  auto* editor = qobject_cast<TfrmAlarmeEdita*>(parentWidget());
  if (!editor) return false;
  TfrmAlarmeEdita seletor(this, editor->Codigo, editor->Valores, 2);
  seletor.ModoSelecao = true;
  seletor.ExpandirTudo = true;
  if (seletor.exec() != QDialog::Accepted) return false;
  TEventos* escolhido = TfrmAlarmeEdita::Entrada(seletor.NoEvento(seletor.NoSelecionado()));
  if (!escolhido) return false;
  // The results are copied to the outputs while seletor still exists, as it is destroyed on
  // return.
  e.Codigo = escolhido->ObterCodigoAlarmeEvento();
  e.Descricao = escolhido->NomeEvento();
  if (concatenado) *concatenado = escolhido->EventoConcatenado.trimmed();
  if (codigoEvento) *codigoEvento = escolhido->CodigoEvento;
  return true;
}

void TfrmAlarmeConfig::OferecerConcatenado(const QString& concatenado, int codigoEvento) {
  auto* editor = qobject_cast<TfrmAlarmeEdita*>(parentWidget());
  if (!editor) return;
  // In tree order, the first event of the chosen one's device type that it names and that is
  // not a finishing event yet.
  const QStringList usados = pgcRegras->Itens(pgcRegras->lstEventosTempoLimite);
  TEventos* par = nullptr;
  QTreeWidgetItem* raiz = editor->trvEventos->topLevelItem(0);
  for (int t = 0; raiz && t < raiz->childCount() && !par; ++t) {
    QTreeWidgetItem* tipo = raiz->child(t);
    // The first pass asks whether the event just chosen is a child of this type; the second
    // searches the same type for its pair. An equal Identificador under a type without the chosen
    // event is therefore not taken.
    bool doTipo = false;
    for (int i = 0; i < tipo->childCount() && !doTipo; ++i)
      if (TEventos* en = TfrmAlarmeEdita::Entrada(tipo->child(i))) doTipo = en->CodigoEvento == codigoEvento;
    for (int i = 0; doTipo && i < tipo->childCount() && !par; ++i)
      if (TEventos* en = TfrmAlarmeEdita::Entrada(tipo->child(i));
          en && en->Identificador == concatenado && !usados.contains(en->NomeEvento()))
        par = en;
  }
  if (!par) return;
  if (Confirmar("O evento selecionado possui evento concatenado: " + edtEvento->text() +
                    "\rDeseja usar este evento para finalização de tempo limite?",
                this) != 1)
    return;
  pgcRegras->setCurrentWidget(pgcRegras->tsTempoLimite);
  TEventoEscolhido e;
  e.Codigo = par->ObterCodigoAlarmeEvento();
  e.Descricao = par->NomeEvento();
  pgcRegras->InserirRelacao("TL", e);
}

void TfrmAlarmeConfig::AdicionarUsuarioEmail(int codigo, const QString& nome, const QString& email) {
  // Setting the flags, tick and data of an item already in the list emits itemChanged; without
  // this guard the handler would take them for a user's tick.
  preenchendo_ = true;
  // A longer name is cut: "ABCDEFGHIJ" is shown as "ABCDEFGH - " followed by the e-mail. The list
  // owns the item.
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
    // An empty result gives empty texts, so a company without a row fails the test below just like
    // one with blank settings.
    const auto texto = [&](const char* campo) { return t.Vazia() ? QString() : Texto(t, campo).trimmed(); };
    const bool autenticacao = texto("AUTENTICACAO_EMAIL") == "T";
    // Address, server and a port other than 0 are required; a port such as "abc" converts to 0 and
    // fails. The user name and the password mark count when authentication is on.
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
  // Acts just on the step between none and some. The first ticked user ticks "Notificar" and runs
  // the mail check, a second one returns here, and unticking the last one takes the "Notificar"
  // tick away.
  if (algum == chkAoGerarAlarmeUsuario->isChecked()) return;
  chkAoGerarAlarmeUsuario->setChecked(algum);
  if (algum) chkAoGerarAlarmeUsuarioClick();
}

void TfrmAlarmeConfig::btnSalvarClick() {
  // The SLA tolerance is a whole percent of the SLA time, checked only when the SLA kind is
  // chosen (read as a time of day, any percent from 24 up would be refused).
  if (pgcRegras->ChkTempoSLA->isChecked()) {
    const QString sla = pgcRegras->edtTempoSLA->text().trimmed();
    // An empty tolerance is accepted. "25" converts and passes, while "1:30" or "2,5" is refused.
    bool inteiro = sla.isEmpty();
    if (!inteiro) sla.toLongLong(&inteiro);
    if (!inteiro) {
      pgcRegras->setCurrentWidget(pgcRegras->tsTempo);
      Mensagem("Formato do tempo digitado está incorreto.", this);
      pgcRegras->edtTempoSLA->setFocus();
      return;
    }
  }
  if (!grpStatus->isHidden() && cbxStatus->currentIndex() < 0) {
    Mensagem("É necessário escolher qual o status.", this);
    cbxStatus->showPopup();
    return;
  }
  // Both pages have to agree before AplicarPesos runs, so a refusal by either keeps the dialog
  // open with no weights applied.
  if (!tsPesos->Validar()) return;
  if (!pgcRegras->Validar()) return;
  tsPesos->AplicarPesos();
  done(QDialog::Accepted);
}

}  // namespace cliente
