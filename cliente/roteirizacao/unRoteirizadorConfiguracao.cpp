/*
 * Settings dialog for one itinerary. It loads the operation's templates into the combo and works
 * in one of two modes: with a template chosen, the grid shows the template's speed rows read-only;
 * without one, it edits the itinerary's own speed table. The chosen combo index and modoModelo_
 * carry that state. Filling the edits by code has to happen with editsLigados_ off, because a text
 * change with it on counts as the user leaving the template. Saving checks the texts first, then
 * posts a pending speed row, and writes the settings row last.
 */
#include "cliente/roteirizacao/unRoteirizadorConfiguracao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/roteirizacao/uRoteirizadorConfiguracao.h"

namespace cliente {

namespace regras = roteirizacao::uRoteirizadorConfiguracao;
using tabelas::EstadoTabela;
using tabelas::Valor;

namespace {

// A null field gives an empty text, so an unset time is shown as an empty edit and not as
// midnight.
QString TextoHoraCampo(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(regras::TextoHora(v.ComoDecimal()));
}
// Same rule for whole numbers: null shows as empty, while a stored 0 shows as "0".
QString TextoInteiroCampo(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::number(v.ComoInteiro());
}
// The grid shows the description, the distance and the speed only.
void MostrarColunas(QTableView& grade, const ModeloTabela& modelo) {
  // The names are compared with the model's field for each column, so the order of the table's
  // fields does not matter. Hiding is done by column index on the view, which is why both modes
  // call this again after giving the grid another model.
  static const QStringList kVisiveis{"DESCRICAO", "DISTANCIA_PERCORRIDA", "VELOCIDADE_MEDIA"};
  for (int c = 0; c < modelo.columnCount(); ++c) grade.setColumnHidden(c, !kVisiveis.contains(modelo.Campo(c)));
}
// A row being inserted counts as being edited too; both states have values that still need Gravar
// or Cancelar.
bool Editando(const tabelas::Tabela& t) {
  return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao;
}

}  // namespace

// Order matters here: widgets first, then the grid models, then the mode and the initial values,
// and the signals last, so that filling the screen does not look like a change made by the user.
TfrmItinerarioConfig::TfrmItinerarioConfig(QWidget* dono, int operacao, int modelo, tabelas::Tabela& configuracao,
                                           tabelas::Tabela& velocidades)
    : TfrmFormSkin(dono, "TfrmItinerarioConfig"), configuracao_(configuracao), velocidades_(velocidades) {
  setWindowTitle("Configuração de Calibragem");
  modelos_ = std::make_unique<tabelas::Tabela>("RoteirizadorConfiguracao.ConfiguracaoOperacao", parceiros::Fonte());
  velocidadesModelo_ =
      std::make_unique<tabelas::Tabela>("RoteirizadorConfiguracao.TabelaVelocidadesOperacao", parceiros::Fonte());

  auto* raiz = new QVBoxLayout(this);
  auto* formulario = new QFormLayout;
  raiz->addLayout(formulario);
  cbxConfigsOperacao = new QComboBox(this);
  cbxConfigsOperacao->setObjectName("cbxConfigsOperacao");
  formulario->addRow("Padrão de Configuração", cbxConfigsOperacao);
  // A null mask leaves the edit free; the count fields use that.
  auto edit = [this](const char* nome, const char* mascara) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (mascara) e->setInputMask(mascara);
    return e;
  };
  // With this mask the field's text keeps the colon even when nothing is typed, so an empty time
  // reaches the reader as ":" and not as an empty string.
  edtHoraInicioDeslocamento = edit("edtHoraInicioDeslocamento", "99:99;_");
  edtHoraTerminoDeslocamento = edit("edtHoraTerminoDeslocamento", "99:99;_");
  auto* horario = new QHBoxLayout;
  horario->addWidget(edtHoraInicioDeslocamento);
  horario->addWidget(new QLabel("até", this));
  horario->addWidget(edtHoraTerminoDeslocamento);
  formulario->addRow("Horário de Deslocamento", horario);
  edtTempoTolerancia = edit("edtTempoTolerancia", "99:99;_");
  formulario->addRow("Tempo de Tolerância", edtTempoTolerancia);
  edtTempoMaxEspera = edit("edtTempoMaxEspera", "99:99;_");
  formulario->addRow("Tempo Máximo de Espera", edtTempoMaxEspera);
  edtTempoPermanencia = edit("edtTempoPermanencia", "99:99;_");
  formulario->addRow("Tempo de Permanência Padrão", edtTempoPermanencia);
  edtMaxFilhosPesquisados = edit("edtMaxFilhosPesquisados", nullptr);
  formulario->addRow("Máx. Nós Filhos Pesquisados", edtMaxFilhosPesquisados);
  edtMaxNosPesquisados = edit("edtMaxNosPesquisados", nullptr);
  formulario->addRow("Máx. Nós Internos Pesquisados", edtMaxNosPesquisados);
  // The buffer size has no label and stays hidden. PreencherEdits fills it, but it is neither
  // among the edits that leave the template nor among the texts that btnSalvarClick reads.
  edtTamanhoBuffer = edit("edtTamanhoBuffer", nullptr);
  edtTamanhoBuffer->hide();

  grpVelocidade = new QGroupBox("Configuração de Velocidade Média", this);
  auto* lv = new QVBoxLayout(grpVelocidade);
  grdTabelaRoterizacao = new QTableView(grpVelocidade);
  grdTabelaRoterizacao->setObjectName("grdTabelaRoterizacao");
  grdTabelaRoterizacao->verticalHeader()->hide();
  grdTabelaRoterizacao->horizontalHeader()->setStretchLastSection(true);
  lv->addWidget(grdTabelaRoterizacao);
  auto* botoes = new QHBoxLayout;
  lv->addLayout(botoes);
  // Push buttons in a dialog are auto-default unless told otherwise, so Enter in one of the edits
  // would press a button; switching that off leaves the buttons to clicks and their own keys.
  auto botao = [this](QBoxLayout* l, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
  };
  btnInserirRoteizacao = botao(botoes, "btnInserirRoteizacao", "+");
  btnRemoverRoterizacao = botao(botoes, "btnRemoverRoterizacao", "-");
  btnCancelarRoterizacao = botao(botoes, "btnCancelarRoterizacao", "Cancelar");
  btnSalvarRoterizacao = botao(botoes, "btnSalvarRoterizacao", "Gravar");
  btnEditarRoteirizacao = botao(botoes, "btnEditarRoteirizacao", "Editar");
  botoes->addStretch(1);
  raiz->addWidget(grpVelocidade, 1);
  auto* rodape = new QHBoxLayout;
  rodape->addStretch(1);
  btnSalvar = botao(rodape, "btnSalvar", "&Salvar");
  btnCancelar = botao(rodape, "btnCancelar", "&Cancelar");
  raiz->addLayout(rodape);
  resize(460, 520);

  // Both grid models live as long as the dialog. Changing mode only swaps which one the grid
  // shows.
  modeloItinerario_ = std::make_unique<ModeloTabela>(velocidades_);
  modeloTemplate_ = std::make_unique<ModeloTabela>(*velocidadesModelo_);

  // 1. Customised to start with; the operation's templates.
  ModoPersonalizado();
  // If the templates cannot be read, the error is reported and the dialog goes on customised, with
  // whatever items the combo received before the failure.
  try {
    modelos_->DefinirParametro("CODIGOOPERACAO", operacao);
    modelos_->Abrir();
    // Table rows are counted from 1, combo items from 0. Each item carries the template's CODIGO
    // as its data, and that is what ModeloSelecionado returns.
    for (int n = 1; n <= modelos_->QuantidadeRegistros(); ++n) {
      const Valor& d = modelos_->ValorNaLinha(n, modelos_->IndiceCampo("DESCRICAO"));
      cbxConfigsOperacao->addItem(
          d.Nulo() ? QString() : QString::fromStdString(d.ComoTexto()),
          QVariant::fromValue<qlonglong>(modelos_->ValorNaLinha(n, modelos_->IndiceCampo("CODIGO")).ComoInteiro()));
    }
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  // A combo selects its first item by itself when items are added to an empty one. Index -1 stands
  // for "customised", so the selection is undone before any template is looked up.
  cbxConfigsOperacao->setCurrentIndex(-1);
  // 2. The template the itinerary follows, when it is still one of the operation's.
  if (modelo != 0) {
    // The code is wrapped as the same 64-bit type used when the items were added, so that findData
    // compares like with like. A template no longer listed gives -1 and the dialog stays
    // customised.
    const int i = cbxConfigsOperacao->findData(QVariant::fromValue<qlonglong>(modelo));
    if (i >= 0 && modelos_->Localizar("CODIGO", {Valor(modelo)})) {
      // The index is set before ModoTemplate, which opens the speed rows of whatever template the
      // combo shows.
      cbxConfigsOperacao->setCurrentIndex(i);
      ModoTemplate();
    }
  }
  // 3. The itinerary's own stored values, whatever the template says now.
  if (configuracao_.Ativa() && !configuracao_.Vazia()) PreencherEdits(configuracao_);

  // 4. From here on a change of a value leaves the template.
  connect(cbxConfigsOperacao, &QComboBox::currentIndexChanged, this, [this] { cbxConfigsOperacaoChange(); });
  // The signal is connected once for each of the seven visible edits; whether a change counts is
  // decided in the handler through editsLigados_.
  for (auto* e : {edtHoraInicioDeslocamento, edtHoraTerminoDeslocamento, edtTempoTolerancia, edtTempoMaxEspera,
                  edtTempoPermanencia, edtMaxFilhosPesquisados, edtMaxNosPesquisados})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (editsLigados_) edtTempoToleranciaChange();
    });
  // Turned on only after the stored values are in the edits. From here every text change by the
  // user goes to edtTempoToleranciaChange.
  LigarEdits(true);

  // "Editar" takes the same path as typing in a field: it leaves the template and copies its speed
  // rows, without changing a value.
  connect(btnEditarRoteirizacao, &QPushButton::clicked, this, [this] { edtTempoToleranciaChange(); });
  connect(btnInserirRoteizacao, &QPushButton::clicked, this, [this] { btnInserirRoteizacaoClick(); });
  connect(btnRemoverRoterizacao, &QPushButton::clicked, this, [this] { btnRemoverRoterizacaoClick(); });
  connect(btnCancelarRoterizacao, &QPushButton::clicked, this, [this] { btnCancelarRoterizacaoClick(); });
  connect(btnSalvarRoterizacao, &QPushButton::clicked, this, [this] { btnSalvarRoterizacaoClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The grid is a child widget and is destroyed after the member models, so it lets go of the model
// before they disappear.
TfrmItinerarioConfig::~TfrmItinerarioConfig() { grdTabelaRoterizacao->setModel(nullptr); }

int TfrmItinerarioConfig::ModeloSelecionado() const {
  return cbxConfigsOperacao->currentIndex() < 0 ? 0 : cbxConfigsOperacao->currentData().toInt();
}

void TfrmItinerarioConfig::LigarEdits(bool ligar) { editsLigados_ = ligar; }

// Shows the itinerary's own speed table and lets it be edited. It does not touch the combo: a
// caller coming from a template has to clear the selection first.
void TfrmItinerarioConfig::ModoPersonalizado() {
  modoModelo_ = false;
  grdTabelaRoterizacao->setModel(modeloItinerario_.get());
  // The rows may just have been rewritten directly in the table, behind the model's back, so the
  // model is told to read them again. Columns are only set up when the table is open.
  modeloItinerario_->Recarregar();
  if (velocidades_.Ativa()) {
    modeloItinerario_->ConfigurarColunas(*grdTabelaRoterizacao);
    MostrarColunas(*grdTabelaRoterizacao, *modeloItinerario_);
  }
  grdTabelaRoterizacao->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
  grdTabelaRoterizacao->setSelectionBehavior(QAbstractItemView::SelectItems);
  for (auto* b : {btnInserirRoteizacao, btnRemoverRoterizacao, btnCancelarRoterizacao, btnSalvarRoterizacao})
    b->setEnabled(true);
  btnEditarRoteirizacao->setVisible(false);
}

// The table is closed and reopened because the parameter changes with each template.
// ModeloSelecionado is read here, so the combo must already point at the wanted one.
void TfrmItinerarioConfig::AbrirVelocidadesModelo() {
  auto& t = *velocidadesModelo_;
  t.Fechar();
  t.DefinirParametro("CODIGOITINERARIOCONFIG", ModeloSelecionado());
  t.Abrir();
}

// Shows the chosen template's speed rows for reading only. A failure to open them is reported, and
// the grid still changes to the template's model so that it does not go on showing the itinerary's
// rows.
void TfrmItinerarioConfig::ModoTemplate() {
  modoModelo_ = true;
  try {
    AbrirVelocidadesModelo();
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  grdTabelaRoterizacao->setModel(modeloTemplate_.get());
  modeloTemplate_->Recarregar();
  if (velocidadesModelo_->Ativa()) {
    modeloTemplate_->ConfigurarColunas(*grdTabelaRoterizacao);
    MostrarColunas(*grdTabelaRoterizacao, *modeloTemplate_);
  }
  // No edit trigger and whole-row selection make the grid read-only; the row buttons are disabled
  // with it, and "Editar" appears as the way out.
  grdTabelaRoterizacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdTabelaRoterizacao->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (auto* b : {btnInserirRoteizacao, btnRemoverRoterizacao, btnCancelarRoterizacao, btnSalvarRoterizacao})
    b->setEnabled(false);
  btnEditarRoteirizacao->setVisible(true);
}

// The source is either the itinerary's settings row or the current row of the template list; both
// use the same field names. Each setText emits textChanged, so callers must have editsLigados_
// off.
void TfrmItinerarioConfig::PreencherEdits(const tabelas::Tabela& origem) {
  edtHoraInicioDeslocamento->setText(TextoHoraCampo(origem, "HORA_INICIO_DESLOCAMENTO"));
  edtHoraTerminoDeslocamento->setText(TextoHoraCampo(origem, "HORA_TERMINO_DESLOCAMENTO"));
  edtTempoTolerancia->setText(TextoHoraCampo(origem, "TEMPO_TOLERANCIA"));
  edtTempoMaxEspera->setText(TextoHoraCampo(origem, "TEMPO_MAXIMO_ESPERA"));
  edtTempoPermanencia->setText(TextoHoraCampo(origem, "TEMPO_PERMANENCIA_DEFAULT"));
  edtMaxFilhosPesquisados->setText(TextoInteiroCampo(origem, "MAX_FILHOS_PESQUISADOS"));
  edtMaxNosPesquisados->setText(TextoInteiroCampo(origem, "MAX_NOS_PESQUISADOS"));
  edtTamanhoBuffer->setText(TextoInteiroCampo(origem, "TAMANHO_BUFFER"));
}

// Applies the template the user picked: its speed rows in the grid and its values in the edits.
// With no selection, or a code that is not found, the screen stays as it was.
void TfrmItinerarioConfig::cbxConfigsOperacaoChange() {
  if (cbxConfigsOperacao->currentIndex() < 0) return;
  if (!modelos_->Localizar("CODIGO", {Valor(ModeloSelecionado())})) return;
  ModoTemplate();
  // Without this the first setText would run edtTempoToleranciaChange, which would clear the combo
  // and drop the template that was just chosen.
  LigarEdits(false);
  PreencherEdits(*modelos_);
  LigarEdits(true);
}

// Leaves the template, keeping its speed rows as the itinerary's own. The test on the combo makes
// this happen once: the first key typed copies the rows and sets the index to -1, and the next key
// returns here, so rows edited since are not replaced again.
void TfrmItinerarioConfig::edtTempoToleranciaChange() {
  if (cbxConfigsOperacao->currentIndex() < 0) return;
  // The template's speed rows read before the combo lets go of it.
  std::vector<regras::TLinhaVelocidade> modelo;
  auto& m = *velocidadesModelo_;
  if (m.Ativa()) {
    auto valor = [&](int n, const char* campo) -> const Valor& { return m.ValorNaLinha(n, m.IndiceCampo(campo)); };
    for (int n = 1; n <= m.QuantidadeRegistros(); ++n) {
      regras::TLinhaVelocidade l;
      l.Descricao = valor(n, "DESCRICAO").Nulo() ? "" : valor(n, "DESCRICAO").ComoTexto();
      l.DistanciaPercorrida = static_cast<int>(valor(n, "DISTANCIA_PERCORRIDA").ComoInteiro());
      l.VelocidadeMedia = static_cast<int>(valor(n, "VELOCIDADE_MEDIA").ComoInteiro());
      l.DeltaDistancia = valor(n, "DELTA_DISTANCIA").Nulo() ? 0.0 : valor(n, "DELTA_DISTANCIA").ComoDecimal();
      modelo.push_back(l);
    }
  }
  {
    // From here ModeloSelecionado gives 0. The handler for a chosen template is kept out of the
    // change.
    const QSignalBlocker bloqueio(cbxConfigsOperacao);
    cbxConfigsOperacao->setCurrentIndex(-1);
  }
  // CopiarTabelaModelo: the itinerary's rows replaced by the template's values.
  std::vector<regras::TLinhaVelocidade> itinerario;
  regras::CopiarTabelaModelo(modelo, itinerario);
  try {
    auto& t = velocidades_;
    // A half-typed row is dropped first, so that moving through the table to delete its rows does
    // not post it.
    if (Editando(t)) t.Cancelar();
    // Deletes from the front until nothing is left, since every deletion shifts the rows that
    // follow.
    while (!t.Vazia()) {
      t.Primeiro();
      t.Excluir();
    }
    // Each copied row is posted before the next one is appended.
    for (const auto& l : itinerario) {
      t.Acrescentar();
      t.DefinirValor("DESCRICAO", Valor(l.Descricao));
      t.DefinirValor("DISTANCIA_PERCORRIDA", Valor(l.DistanciaPercorrida));
      t.DefinirValor("VELOCIDADE_MEDIA", Valor(l.VelocidadeMedia));
      t.DefinirValor("DELTA_DISTANCIA", Valor(l.DeltaDistancia));
      t.Gravar();
    }
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  ModoPersonalizado();
}

// A row still being typed is closed first, posted or, without a description, discarded. The new
// row gets DELTA_DISTANCIA 0 here because the grid hides that column and the user could not fill
// it.
void TfrmItinerarioConfig::btnInserirRoteizacaoClick() {
  if (modoModelo_) return;
  auto& t = velocidades_;
  if (Editando(t)) btnSalvarRoterizacaoClick();
  t.Acrescentar();
  t.DefinirValor("DELTA_DISTANCIA", Valor(0.0));
  // The new row is the table's current one; moving the cursor would post it.
  modeloItinerario_->Recarregar();
}

void TfrmItinerarioConfig::btnRemoverRoterizacaoClick() {
  if (modoModelo_) return;
  auto& t = velocidades_;
  // The second test lets a first row that is still being typed through, even when the table counts
  // as empty.
  if (t.Vazia() && !Editando(t)) return;
  if (Confirmar("Deseja remover o item da tabela?", this) != 1) return;
  // A row that was not posted yet has nothing to delete; cancelling the insertion removes it.
  if (t.Estado() == EstadoTabela::Insercao)
    t.Cancelar();
  else
    t.Excluir();
  modeloItinerario_->Recarregar();
}

// Drops the pending changes of the row; without any, the grid is only read again.
void TfrmItinerarioConfig::btnCancelarRoterizacaoClick() {
  if (modoModelo_) return;
  if (Editando(velocidades_)) velocidades_.Cancelar();
  modeloItinerario_->Recarregar();
}

// Also called before a new row and before the settings are saved, so it returns quietly in
// template mode or when no row is pending.
void TfrmItinerarioConfig::btnSalvarRoterizacaoClick() {
  if (modoModelo_) return;
  auto& t = velocidades_;
  if (!Editando(t)) return;
  const Valor& d = t.ValorCampo("DESCRICAO");
  try {
    // A row without a description is discarded.
    if (d.Nulo() || d.ComoTexto().empty())
      t.Cancelar();
    else
      t.Gravar();
  } catch (const std::exception& e) {
    Mensagem(QString::fromUtf8(e.what()), this);
  }
  modeloItinerario_->Recarregar();
}

// All seven texts are read in one go before anything is written, so one bad text leaves both the
// speed table and the settings row as they were and the dialog open.
void TfrmItinerarioConfig::btnSalvarClick() {
  regras::TTextosConfiguracao textos;
  textos.HoraInicioDeslocamento = edtHoraInicioDeslocamento->text().toStdString();
  textos.HoraTerminoDeslocamento = edtHoraTerminoDeslocamento->text().toStdString();
  textos.TempoTolerancia = edtTempoTolerancia->text().toStdString();
  textos.TempoMaximoEspera = edtTempoMaxEspera->text().toStdString();
  textos.TempoPermanenciaDefault = edtTempoPermanencia->text().toStdString();
  textos.MaxFilhosPesquisados = edtMaxFilhosPesquisados->text().toStdString();
  textos.MaxNosPesquisados = edtMaxNosPesquisados->text().toStdString();
  const regras::TLeitura leitura = regras::LerConfiguracao(textos);
  if (!leitura.Valores) {
    Mensagem(QString::fromStdString(leitura.Mensagem), this);
    return;
  }
  // A speed row still being typed goes with the settings (or away, without a description).
  btnSalvarRoterizacaoClick();
  const regras::TConfiguracao& c = *leitura.Valores;
  auto& t = configuracao_;
  try {
    // The settings table holds one row: it is created the first time and edited afterwards. A row
    // already in edition is used as it is.
    if (t.Vazia())
      t.Acrescentar();
    else if (!Editando(t))
      t.Editar();
    t.DefinirValor("HORA_INICIO_DESLOCAMENTO", Valor(c.HoraInicioDeslocamento));
    t.DefinirValor("HORA_TERMINO_DESLOCAMENTO", Valor(c.HoraTerminoDeslocamento));
    t.DefinirValor("TEMPO_TOLERANCIA", Valor(c.TempoTolerancia));
    t.DefinirValor("TEMPO_MAXIMO_ESPERA", Valor(c.TempoMaximoEspera));
    t.DefinirValor("TEMPO_PERMANENCIA_DEFAULT", Valor(c.TempoPermanenciaDefault));
    t.DefinirValor("MAX_FILHOS_PESQUISADOS", Valor(c.MaxFilhosPesquisados));
    t.DefinirValor("MAX_NOS_PESQUISADOS", Valor(c.MaxNosPesquisados));
    t.Gravar();
  } catch (const std::exception& e) {
    // Takes the row out of edition so that the user can correct the values and try again with the
    // dialog still open.
    if (Editando(t)) t.Cancelar();
    Mensagem(QString::fromUtf8(e.what()), this);
    return;
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
