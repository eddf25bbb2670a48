/*
 * Lists the calibrations of an operation and edits one of them together with its table of average
 * speeds. The editor builds its widgets first and reads the record on first show. Times and counts
 * are copied by hand, from the calibration row to the fields on loading and back in AntesDeGravar,
 * while speed rows are edited directly in their table through the grid. Saving runs through
 * actGravarExecute, which checks the fields, settles an open speed row, copies the values and only
 * then calls the base form's save.
 */
#include "cliente/cadastros/operacao/unOperacaoCalibradores.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uParametrosRoteirizacao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

namespace {

using tabelas::Valor;

// A null time becomes an empty text. This is the reverse of the HoraDoDia conversion used when
// saving.
QString TextoHora(const Valor& v) {
  return v.Nulo() ? QString() : QString::fromStdString(operacao::HoraDoDiaTexto(v.ComoDecimal()));
}

constexpr const char* kDuplicado =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";

}  // namespace

TfrmOperacaoCalibradoresBrowse::TfrmOperacaoCalibradoresBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmOperacaoCalibradoresBrowse", "OperacaoCalibragem.Browse") {
  setWindowTitle("Listagem de Calibradores");
  TituloRelatorio = windowTitle();
  TitulosColunasRelatorio.insert("DESCRICAO", "Descrição");
  // The list keeps a factory, so the editor is created with whatever owner is passed at the time
  // of the call.
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* { return new TfrmOperacaoCalibradoresEdit(d); });
}

void TfrmOperacaoCalibradoresBrowse::showEvent(QShowEvent* e) {
  // Embedded in the operation editor's tab, the list lists the editor's operation.
  if (CodigoOperacao == 0)
    if (auto* dona = OperacaoDona(this)) CodigoOperacao = dona->CodigoOperacao();
  // The operation goes into the parameter and the additional query setting before the base handler
  // runs, so whatever that does on show already works with this operation. A code set beforehand
  // is kept; if none was set and no owning editor is found, it stays 0.
  tblLista().DefinirParametro("CODIGOOPERACAO", Valor(static_cast<long long>(CodigoOperacao)));
  DefinirAdicionalConsultas(std::to_string(CodigoOperacao), "CODIGOOPERACAO");
  TfrmFormSkinBrowse::showEvent(e);
}

// Only builds the form; the record is read on first show, once Codigo and Modo can have been set.
TfrmOperacaoCalibradoresEdit::TfrmOperacaoCalibradoresEdit(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmOperacaoCalibradoresEdit") {
  Montar();
}

TfrmOperacaoCalibradoresEdit::~TfrmOperacaoCalibradoresEdit() = default;

void TfrmOperacaoCalibradoresEdit::Montar() {
  setWindowTitle("Edição de Calibragem");
  auto fonte = FonteCadastros();
  calibragem_ = std::make_unique<tabelas::Tabela>("OperacaoCalibragem.Edita", fonte);
  velocidades_ = std::make_unique<tabelas::Tabela>("OperacaoCalibragem.TabelaVelocidadesOperacao", fonte);
  // Speed rows belong to the calibration through its CODIGO, so that key must be in place before
  // any are added.
  velocidades_->DefinirMestre(*calibragem_, "CODIGO", "CODIGOITINERARIOCONFIG");
  // The base form gets a plain pointer; calibragem_ remains the owner of the table.
  DefinirTabela(calibragem_.get());
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* g = new QGridLayout;
  int linha = 0;
  // Adds a label and its field on the same grid row, then advances the row counter. The mask is
  // set before the text, so the initial text is laid out through it.
  auto edit = [&](const char* nome, const char* legenda, const char* mascara, const char* inicial) {
    g->addWidget(new QLabel(legenda, corpo), linha, 0);
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    if (mascara) e->setInputMask(mascara);
    e->setText(inicial);
    g->addWidget(e, linha++, 1);
    return e;
  };
  edtDescricaoConfig = edit("edtDescricaoConfig", "Descrição", nullptr, "");
  edtDescricaoConfig->setMaxLength(64);
  edtTamanhoBuffer = edit("edtTamanhoBuffer", "Tamanho do Buffer", nullptr, "");
  // In these masks 9 demands a digit and 0 allows one to be left out: durations need only their
  // first digit, the two clock times below need all four. A mask does not limit the value, so
  // 29:75 fits it and is left to the checks on saving.
  edtTempoPermanencia = edit("edtTempoPermanencia", "Tempo de Permanência Padrão", "90:00", "00:15");
  edtTempoTolerancia = edit("edtTempoTolerancia", "Tempo de Tolerância", "90:00", "00:05");
  edtTempoMaxEspera = edit("edtTempoMaxEspera", "Tempo Máximo de Espera", "90:00", "00:15");
  edtHoraInicioDeslocamento = edit("edtHoraInicioDeslocamento", "Horário de Deslocamento", "99:99", "07:00");
  edtHoraTerminoDeslocamento = edit("edtHoraTerminoDeslocamento", "até", "99:99", "20:00");
  edtMaxNosPesquisados = edit("edtMaxNosPesquisados", "Máx. Nós Internos Pesquisados", nullptr, "2");
  edtMaxFilhosPesquisados = edit("edtMaxFilhosPesquisados", "Máx. Nós Filhos Pesquisados", nullptr, "3");
  // Digits only in the two counts.
  for (auto* e : {edtMaxNosPesquisados, edtMaxFilhosPesquisados, edtTamanhoBuffer})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), e));
  v->addLayout(g);
  auto* grupo = new QGroupBox("Configuração de Velocidade Média", corpo);
  auto* gv = new QVBoxLayout(grupo);
  auto* barra = new QHBoxLayout;
  auto botao = [&](const char* nome, const char* legenda) {
    auto* b = new QPushButton(legenda, grupo);
    b->setObjectName(nome);
    barra->addWidget(b);
    return b;
  };
  btnMais = botao("btnMais", "+");
  btnMenos = botao("btnMenos", "-");
  btnS = botao("btnS", "S");
  btnC = botao("btnC", "C");
  barra->addStretch();
  gv->addLayout(barra);
  grdVelocidades = new QTableView(grupo);
  grdVelocidades->setObjectName("grdVelocidades");
  gv->addWidget(grdVelocidades);
  v->addWidget(grupo, 1);
  connect(btnMais, &QPushButton::clicked, this, [this] { Acrescentar(); });
  connect(btnMenos, &QPushButton::clicked, this, [this] { Remover(); });
  connect(btnS, &QPushButton::clicked, this, [this] { GravarVelocidade(); });
  connect(btnC, &QPushButton::clicked, this, [this] { CancelarVelocidade(); });
  // Position 0 puts the body above whatever the base form has already placed in its layout, and
  // the stretch gives it the spare height.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  // Only the description is linked to its column here; the times and counts need converting and
  // are copied separately.
  Ligar(edtDescricaoConfig, "DESCRICAO");
  Maiusculas(edtDescricaoConfig);
}

void TfrmOperacaoCalibradoresEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

// Runs once, whether called directly or by showEvent, so a second show does not overwrite what was
// typed. No row found for Codigo means a new calibration.
void TfrmOperacaoCalibradoresEdit::CarregarDados() {
  if (carregado_) return;
  carregado_ = true;
  if (auto* dona = OperacaoDona(this)) CodigoOperacao = dona->CodigoOperacao();
  auto& c = *calibragem_;
  c.DefinirParametro("CODIGO", Valor(static_cast<long long>(Codigo)));
  c.Abrir();
  if (c.Vazia()) {
    // A new calibration: the route-planning defaults and the five distance bands.
    CarregarParametrosRoteirizacao(c);
    c.Editar();
    // The new row gets a temporary key because the speed rows need one to refer to before the
    // record is saved.
    c.DefinirValor("CODIGO", Valor(static_cast<long long>(c.ProximaChaveTemporaria())));
    c.DefinirValor("CODIGOOPERACAO", Valor(static_cast<long long>(CodigoOperacao)));
    c.DefinirValor("APAGADO", Valor("F"));
    // The row is posted with its key before the bands are filled in, since they are linked to it,
    // and is then put back into editing for the user.
    c.Gravar();
    PreencherFaixasDistancia(*velocidades_);
    c.Editar();
  } else if (Modo != 2) {
    // An existing row opened with Modo 2 stays out of editing; the row buttons and the save also
    // refuse that mode.
    c.Editar();
  }
  // The stored values replace the initial texts set in Montar. A null column empties its field
  // instead of leaving the initial text there.
  edtTempoPermanencia->setText(TextoHora(c.ValorCampo("TEMPO_PERMANENCIA_DEFAULT")));
  edtTempoTolerancia->setText(TextoHora(c.ValorCampo("TEMPO_TOLERANCIA")));
  edtTempoMaxEspera->setText(TextoHora(c.ValorCampo("TEMPO_MAXIMO_ESPERA")));
  edtHoraInicioDeslocamento->setText(TextoHora(c.ValorCampo("HORA_INICIO_DESLOCAMENTO")));
  edtHoraTerminoDeslocamento->setText(TextoHora(c.ValorCampo("HORA_TERMINO_DESLOCAMENTO")));
  // Null shows as an empty field and zero as "0", so the two stay distinct; AntesDeGravar turns an
  // empty field back into null.
  const auto numero = [&](const char* campo) {
    const auto& v = c.ValorCampo(campo);
    return v.Nulo() ? QString() : QString::number(v.ComoInteiro());
  };
  edtMaxNosPesquisados->setText(numero("MAX_NOS_PESQUISADOS"));
  edtMaxFilhosPesquisados->setText(numero("MAX_FILHOS_PESQUISADOS"));
  edtTamanhoBuffer->setText(numero("TAMANHO_BUFFER"));
  // The model is created after the bands have been filled in, so a new calibration shows them at
  // once.
  modelo_ = std::make_unique<ModeloTabela>(*velocidades_);
  grdVelocidades->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVelocidades);
  ExibirCampos();
  actAcoesUpdate();
}

// While a speed row is being edited only "S" and "C" are enabled; otherwise only "+" and, if there
// is a row, "-". The methods that change the speed table call this afterwards to keep the buttons
// in step.
void TfrmOperacaoCalibradoresEdit::actAcoesUpdate() {
  auto& t = *velocidades_;
  const bool editando = t.Ativa() && EmEdicao(t);
  btnS->setEnabled(editando);
  btnC->setEnabled(editando);
  btnMais->setEnabled(t.Ativa() && !editando && Modo != 2);
  btnMenos->setEnabled(t.Ativa() && !editando && !t.Vazia() && Modo != 2);
}

void TfrmOperacaoCalibradoresEdit::Acrescentar() {
  // Entering the speed table posts the calibration row (its key links the new rows).
  if (EmEdicao(*calibragem_)) calibragem_->Gravar();
  velocidades_->Acrescentar();
  // A starting value of 0 satisfies the required-field check in GravarVelocidade unless the user
  // clears it. The new row stays in editing until "S" or "C".
  velocidades_->DefinirValor("DELTA_DISTANCIA", Valor(0.0));
  velocidades_->DefinirValor("APAGADO", Valor("F"));
  if (modelo_) modelo_->Recarregar();
  actAcoesUpdate();
}

// Any answer other than 1 leaves the row alone.
void TfrmOperacaoCalibradoresEdit::Remover() {
  if (Confirmar("Deseja remover o item da tabela?", this) != 1) return;
  velocidades_->Excluir();
  if (modelo_) modelo_->Recarregar();
  actAcoesUpdate();
}

// A row without a description is discarded without a message, whatever else was filled in. A
// described row must have all three numbers.
void TfrmOperacaoCalibradoresEdit::GravarVelocidade() {
  auto& t = *velocidades_;
  if (!EmEdicao(t)) return;
  const auto& d = t.ValorCampo("DESCRICAO");
  if (d.Nulo() || d.ComoTexto().empty()) {
    t.Cancelar();
  } else {
    // Stops at the first missing value and leaves the row in editing. With a distance of 10 and no
    // speed, the message names "Vel. Média" and the typed distance is kept.
    for (const auto& [campo, rotulo] :
         {std::pair{"DISTANCIA_PERCORRIDA", "Distância"}, std::pair{"VELOCIDADE_MEDIA", "Vel. Média"},
          std::pair{"DELTA_DISTANCIA", "Delta Km Espacial (%)"}})
      if (t.ValorCampo(campo).Nulo()) {
        Mensagem(QString("Informar valor para o campo: \"%1\"").arg(rotulo), this);
        return;
      }
    t.Gravar();
  }
  if (modelo_) modelo_->Recarregar();
  actAcoesUpdate();
}

// Undoes the row being edited; for a row just added with "+", that means it goes away.
void TfrmOperacaoCalibradoresEdit::CancelarVelocidade() {
  if (EmEdicao(*velocidades_)) velocidades_->Cancelar();
  if (modelo_) modelo_->Recarregar();
  actAcoesUpdate();
}

// Returns true when the description is free and saving may go on, which is the opposite of what
// the name suggests. A match or a failed query gives false, and both put the focus on the
// description.
bool TfrmOperacaoCalibradoresEdit::VerificaDescricaoRepetida() {
  try {
    tabelas::Tabela t("OperacaoCalibragem.VerificaDescrDuplicada", FonteCadastros());
    t.DefinirParametro("CODIGO", Valor(static_cast<long long>(calibragem_->ValorCampo("CODIGO").ComoInteiro())));
    t.DefinirParametro("CODIGOOPERACAO", Valor(static_cast<long long>(CodigoOperacao)));
    t.DefinirParametro("DESCRICAO", Valor(edtDescricaoConfig->text().toStdString()));
    t.Abrir();
    if (t.Vazia()) return true;
    Mensagem(kDuplicado, this);
  } catch (const std::exception& e) {
    // Without the check's answer nothing is saved; the user sees why.
    if (auto& log = ServicosListas().Log)
      log("Erro em TfrmOperacaoCalibradoresEdit.VerificaDescricaoRepetida -> " + std::string(e.what()), &e);
    Alerta(QString::fromStdString(e.what()), this);
  }
  edtDescricaoConfig->setFocus();
  return false;
}

// Copies the fields into the calibration row, which must already be in editing. False means a time
// was not accepted; the user has been told and the field has the focus.
bool TfrmOperacaoCalibradoresEdit::AntesDeGravar() {
  auto& c = *calibragem_;
  if (c.ValorCampo("CODIGOOPERACAO").Nulo())
    c.DefinirValor("CODIGOOPERACAO", Valor(static_cast<long long>(CodigoOperacao)));
  const struct {
    QLineEdit* edit;
    const char* campo;
    const char* mensagem;
  } tempos[] = {
      {edtTempoPermanencia, "TEMPO_PERMANENCIA_DEFAULT", "O tempo de permanência é inválido"},
      {edtTempoTolerancia, "TEMPO_TOLERANCIA", "O tempo de tolerância é inválido"},
      {edtTempoMaxEspera, "TEMPO_MAXIMO_ESPERA", "O tempo máximo de espera é inválido"},
      {edtHoraInicioDeslocamento, "HORA_INICIO_DESLOCAMENTO", "A hora de início de deslocamento é inválida"},
      {edtHoraTerminoDeslocamento, "HORA_TERMINO_DESLOCAMENTO", "A hora de término de deslocamento é inválida"}};
  // All five times are checked before any is written, so a bad one does not leave the row with
  // some times new and others old. The loop below can then dereference each result.
  for (const auto& t : tempos)
    if (!operacao::HoraDoDia(t.edit->text().toStdString())) {
      Mensagem(t.mensagem, this);
      t.edit->setFocus();
      return false;
    }
  for (const auto& t : tempos) c.DefinirValor(t.campo, Valor(*operacao::HoraDoDia(t.edit->text().toStdString())));
  // The validator limits these fields to six digits, at most 999999, so the conversion cannot
  // overflow. An empty field is stored as null, not as zero.
  for (const auto& [edit, campo] :
       {std::pair{edtMaxNosPesquisados, "MAX_NOS_PESQUISADOS"},
        std::pair{edtMaxFilhosPesquisados, "MAX_FILHOS_PESQUISADOS"}, std::pair{edtTamanhoBuffer, "TAMANHO_BUFFER"}})
    c.DefinirValor(campo, edit->text().isEmpty() ? Valor() : Valor(static_cast<long long>(edit->text().toLongLong())));
  c.DefinirValor("DESCRICAO", Valor(edtDescricaoConfig->text().toStdString()));
  return true;
}

// The checks on the fields come first and the duplicate query after them, so the database is asked
// only about input that is otherwise acceptable. Each failed check reports one problem, moves the
// focus there and ends the save.
void TfrmOperacaoCalibradoresEdit::actGravarExecute() {
  if (!carregado_ || Modo == 2) return;
  // A description of spaces alone counts as empty.
  if (edtDescricaoConfig->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricaoConfig->setFocus();
    return;
  }
  const struct {
    QLineEdit* edit;
    const char* rotulo;
  } formatos[] = {{edtHoraInicioDeslocamento, "Horário de Deslocamento"},
                  {edtHoraTerminoDeslocamento, "Horário de Deslocamento"},
                  {edtTempoMaxEspera, "Tempo Máximo de Espera"},
                  {edtTempoPermanencia, "Tempo de Permanência Padrão"},
                  {edtTempoTolerancia, "Tempo de Tolerância"}};
  for (const auto& f : formatos)
    if (!operacao::HoraValida(f.edit->text().toStdString())) {
      Mensagem(QString("Formato do campo \"%1\" está incorreto ou fora do intervalo permitido.\r"
                       "O intervalo de preenchimento vai de 00:00 até 23:59.")
                   .arg(f.rotulo),
               this);
      f.edit->setFocus();
      return;
    }
  // Comes after the format loop because it dereferences both times. 07:00 to 20:00 passes and so
  // do equal times, but 22:00 to 06:00 is refused: the period cannot run past midnight.
  if (*operacao::HoraDoDia(edtHoraTerminoDeslocamento->text().toStdString()) <
      *operacao::HoraDoDia(edtHoraInicioDeslocamento->text().toStdString())) {
    Mensagem(
        "O Horário de Deslocamento Inicial está maior que Horário de Deslocamento Final. Por favor corrija e "
        "tente novamente",
        this);
    edtHoraInicioDeslocamento->setFocus();
    return;
  }
  if (!VerificaDescricaoRepetida()) return;
  // Takes the same path as "S": a complete speed row still open is posted and one without a
  // description is dropped before the calibration is saved.
  if (EmEdicao(*velocidades_)) GravarVelocidade();
  // Acrescentar may have posted the calibration row, which takes it out of editing, and
  // AntesDeGravar needs to write to it.
  GarantirEdicao(*calibragem_);
  if (!AntesDeGravar()) return;
  TfrmFormSkinEdit::actGravarExecute();
}

// Makes both forms available by class name; each call of a factory builds a new form for the owner
// it is given.
void RegistrarCalibradores() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacaoCalibradoresBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmOperacaoCalibradoresBrowse(dono);
  });
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacaoCalibradoresEdit", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmOperacaoCalibradoresEdit(dono);
  });
}

}  // namespace cliente
