/*
 * Edits one vehicle's configuration as differences from its group's: three grids of value bands
 * and three trees of device parameters. Loading opens the group's and the vehicle's tables, fills
 * the vehicle's bands up with copies of the group's, and builds the tree nodes, whose parameter
 * objects share the same two tables and their cursors. Edits change table rows in memory and note
 * which device types were touched. The save drops the bands that equal the group's, draws new CRCs
 * for the touched device types, applies bands and CRCs, runs the base save and then asks for the
 * units to be updated. The loading flag must be up while rows are copied in, because it lifts the
 * band rules and the ban on new engine-speed rows.
 */
#include "cliente/cadastros/veiculos/unVeiculoGrupoCG.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/comum/uPainelCG.h"
#include "cliente/comum/unParametrosRastreamentoGrupoCG.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;
using veiculocg::TParametrosCG_Operacao;

constexpr const char* kDuplicada =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";
// Stands between description and value in a node's text, so a parameter "Limite" with value 80
// reads "Limite » 80".
constexpr const char* kSeparador = " » ";

QString Texto(const Valor& v) { return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()); }
QString Texto(const Tabela& t, const char* campo) { return Texto(t.ValorCampo(campo)); }
// A null reads as 0, which the band synchronising relies on to recognise rows without a group
// band.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
bool Marcado(const Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto() == "T"; }

}  // namespace

// ---------------------------------------------------------------- parameter nodes

namespace veiculocg {

// Leaves the shared cursor of the vehicle's table on this parameter's row when it finds one, and
// the callers edit that row straight after. The cursor is common to the parameters, so another
// lookup must not come between.
bool TParametrosCG_Operacao::LocalizarVeiculo() const {
  return QryVeiculo.Localizar("CODIGO_CG_DISPOSITIVO", {Valor(static_cast<long long>(Codigo))});
}

// The row is opened for edit or insertion before the value is asked for, so a refused dialog has
// to cancel it. A row switched off earlier is found as well and goes back to "T" rather than being
// doubled.
void TParametrosCG_Operacao::Ativar() {
  if (LocalizarVeiculo())
    QryVeiculo.Editar();
  else
    QryVeiculo.Acrescentar();
  // With no dialog function set, the answer is empty and counts as a cancel.
  const auto resposta = Dono.PedirParametro ? Dono.PedirParametro(&Dono, *this) : std::nullopt;
  if (!resposta) {
    // Undoes the edit or the started insertion; the displayed value and both active flags stay as
    // they were.
    QryVeiculo.Cancelar();
    return;
  }
  const QString valor = ValorDoParametro(*resposta);
  // Only a new row takes a temporary key; an edited row keeps the CODIGO it has.
  if (QryVeiculo.Estado() == EstadoTabela::Insercao)
    QryVeiculo.DefinirValor("CODIGO", Valor(static_cast<long long>(QryVeiculo.ProximaChaveTemporaria())));
  QryVeiculo.DefinirValor("CODIGO_INSTANCIA", Valor(static_cast<long long>(CodigoInstancia)));
  QryVeiculo.DefinirValor("CODIGO_CG_DISPOSITIVO", Valor(static_cast<long long>(Codigo)));
  QryVeiculo.DefinirValor("ATIVO", Valor("T"));
  QryVeiculo.DefinirValor("DISPOSITIVO_IDENTIFICADOR", Valor(DispositivoIdentificador));
  QryVeiculo.DefinirValor("VALOR", Valor(valor.toStdString()));
  ValorAtual = valor;
  QryVeiculo.Gravar();
  // The two flags exclude each other from here on: the vehicle's value hides the group's.
  AtivoGrupo = false;
  AtivoVeiculo = true;
}

// Works in two ways. A vehicle row that exists is kept but marked "F" and emptied, and the shown
// value falls back to the group's or, failing that, the fixed one. With a vehicle value of 90 over
// a group value of 80, ValorAtual becomes "80". Without a vehicle row, an active empty one is
// added to cover the group's value.
void TParametrosCG_Operacao::Desativar() {
  if (LocalizarVeiculo()) {
    QryVeiculo.Editar();
    QryVeiculo.DefinirValor("ATIVO", Valor("F"));
    QryVeiculo.DefinirValor("VALOR", Valor(""));
    QryVeiculo.Gravar();
    // The group's table is searched anew because its cursor may stand on another parameter.
    if (QryGrupo.Localizar("CODIGO_CG_DISPOSITIVO", {Valor(static_cast<long long>(Codigo))})) {
      ValorAtual = Texto(QryGrupo, "VALOR");
      AtivoGrupo = true;
    } else {
      ValorAtual = ValorFixo;
    }
    AtivoVeiculo = false;
    return;
  }
  // No row of its own: an empty value of the vehicle's own stands over the group's.
  QryVeiculo.Acrescentar();
  // The insertion needs a temporary key before it is posted, as in Ativar.
  QryVeiculo.DefinirValor("CODIGO", Valor(static_cast<long long>(QryVeiculo.ProximaChaveTemporaria())));
  QryVeiculo.DefinirValor("CODIGO_INSTANCIA", Valor(static_cast<long long>(CodigoInstancia)));
  QryVeiculo.DefinirValor("CODIGO_CG_DISPOSITIVO", Valor(static_cast<long long>(Codigo)));
  QryVeiculo.DefinirValor("ATIVO", Valor("T"));
  QryVeiculo.DefinirValor("DISPOSITIVO_IDENTIFICADOR", Valor(DispositivoIdentificador));
  QryVeiculo.DefinirValor("VALOR", Valor(""));
  QryVeiculo.Gravar();
  AtivoGrupo = false;
  AtivoVeiculo = true;
}

}  // namespace veiculocg

// ---------------------------------------------------------------- band grids

// What is typed goes through the band rules before the row takes it; the engine-speed grid
// takes no new row.
class TfrmVeiculoGrupoCG::TModeloFaixa : public ModeloTabela {
public:
  // The model shows the vehicle's side of the band pair and keeps references to the pair and to
  // the screen, which is also its Qt parent.
  TModeloFaixa(TFaixa& f, TfrmVeiculoGrupoCG& dono) : ModeloTabela(*f.Veiculo, &dono), faixa_(f), dono_(dono) {}
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
    // Loading, invalid cells and roles other than editing skip the band rules and go straight to
    // the base model.
    if (!indice.isValid() || papel != Qt::EditRole || dono_.carregando_)
      return ModeloTabela::setData(indice, valor, papel);
    const std::string campo = Campo(indice.column()).toStdString();
    tabelas::Tabela& t = this->Tabela();
    // Model rows count from 0 and records from 1, so grid row 2 is record 3. The cursor has to be
    // there first, because RegrasFaixa reads the old value from the current record.
    t.IrParaRegistro(indice.row() + 1);
    Valor v = valor.isNull() ? Valor() : Valor(valor.toString().toStdString());
    if (!dono_.RegrasFaixa(faixa_, campo, v)) {
      // Reloads the model so the grid shows the stored value again in place of the refused one.
      Recarregar();
      return false;
    }
    // Passes on v and not the typed value, since the rules may have replaced it.
    return ModeloTabela::setData(indice, v.Nulo() ? QVariant() : QVariant(Texto(v)), papel);
  }

private:
  TFaixa& faixa_;
  TfrmVeiculoGrupoCG& dono_;
};

// ---------------------------------------------------------------- the screen

TfrmVeiculoGrupoCG::TfrmVeiculoGrupoCG(QWidget* dono, QVariantList valores)
    : TfrmFormSkinEdit(dono, "TfrmVeiculoGrupoCG") {
  // Stays up until FormShow has finished, so the first load may insert engine-speed bands.
  carregando_ = true;
  setWindowTitle("Cadastro de Configurações");
  Valores = std::move(valores);
  SetModo(1);
  auto fonte = FonteCadastros();
  qryVeiculosCG_ = std::make_unique<Tabela>("VeiculosCG.Edita", fonte);
  qryCG_ = std::make_unique<Tabela>("VeiculosCG.GrupoCG", fonte);
  qryCRC_ = std::make_unique<Tabela>("VeiculosGruposCG.CRC", fonte);
  qryCG_Parametros_ = std::make_unique<Tabela>("CG_Geral.ParametrosCG", fonte);
  qryParametrosDispositivos_ = std::make_unique<Tabela>("CG_Geral.TiposDispositivosConfiguracoesGerais", fonte);
  qryAlterarVeiculosCG_ = std::make_unique<Tabela>("Veiculos.AtualizarVeiculosCG", fonte);
  const char* nomes[3][3] = {{"Veiculos.FaixaGiroMotor", "CG_Geral.FaixaGiroMotor", "CG_GERAL_FAIXAGIROMOTOR"},
                             {"Veiculos.FaixaHorarioMov", "CG_Geral.FaixaHorarioMov", "CG_GERAL_FAIXAHORARIOMOV"},
                             {"Veiculos.FaixaVelocidade", "CG_Geral.FaixaVelocidade", "CG_GERAL_FAIXAVELOCIDADE"}};
  // The index fixes the kind of band for the whole screen: 0 engine speed, 1 time of day, 2 speed.
  // Grids and models are created in the same order.
  for (int i = 0; i < 3; ++i) {
    faixas_[i].Veiculo = std::make_unique<Tabela>(nomes[i][0], fonte);
    faixas_[i].Grupo = std::make_unique<Tabela>(nomes[i][1], fonte);
    faixas_[i].TabelaGrupo = nomes[i][2];
    faixas_[i].Horario = i == 1;
    // Runs for new rows from the grids and from the loading alike. It reads veiculo_ when the row
    // is made, not when the screen is built, because the vehicle is known only after CarregarCG.
    faixas_[i].Veiculo->AoNovoRegistro = [this](Tabela& t) {
      t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
      t.DefinirValor("CODIGOVEICULO", Valor(static_cast<long long>(veiculo_)));
    };
  }
  // The engine-speed bands are the group's: a new one is refused as soon as it is asked for
  // (the loading adds the group's own).
  faixas_[0].Veiculo->AntesDeInserir = [this](Tabela&) { return carregando_; };
  // The base editor is given the parameter table alone; the band and CRC tables are applied by
  // actGravarExecute itself.
  DefinirTabela(qryVeiculosCG_.get());

  auto* corpo = new QWidget(this);
  auto* grade = new QGridLayout(corpo);
  auto faixa = [&](TFaixa& f, const QString& titulo, const char* nome, int coluna) {
    auto* m = new TModeloFaixa(f, *this);
    // The position in this list must match the one in faixas_, since CarregarCG picks the grid for
    // a model by index.
    modelos_.push_back(m);
    QTableView* g = CaixaFaixaCG(corpo, grade, 0, coluna, titulo, nome, m);
    g->verticalHeader()->hide();
    return g;
  };
  grdGiroMotor = faixa(faixas_[0], "Giro Motor", "grdGiroMotor", 0);
  grdHorarioMov = faixa(faixas_[1], "Horário Mov", "grdHorarioMov", 1);
  grdVelocidade = faixa(faixas_[2], "Velocidade", "grdVelocidade", 2);

  // The panel gets AjustarMenuCG as a callback, which sets the menu's actions by the selected
  // node.
  painel_ = MontarPainelCG(corpo, this, [this] { AjustarMenuCG(); });
  chkCgVeiculo = painel_.Veiculo;
  chkCgEquipamento = painel_.Equipamento;
  chkCgTelemetria = painel_.Telemetria;
  gbParam = painel_.Parametros;
  pgcParametros = painel_.Paginas;
  trvCG = painel_.ArvoreCG;
  trvEquipamento = painel_.ArvoreEquipamento;
  trvTelemetria = painel_.ArvoreTelemetria;
  mnCG = painel_.Menu;
  actDesativar = painel_.Desativar;
  actEditar = painel_.Editar;
  btnVoltarCGGrupo = new QPushButton("Voltar CG Grupo", painel_.Selecao);
  btnVoltarCGGrupo->setObjectName("btnVoltarCGGrupo");
  painel_.Selecao->layout()->addWidget(btnVoltarCGGrupo);
  grade->addWidget(painel_.Selecao, 0, 3);
  grade->addWidget(gbParam, 1, 0, 1, 4);
  grade->setRowStretch(1, 1);

  connect(actEditar, &QAction::triggered, this, [this] { actEditarExecute(); });
  connect(actDesativar, &QAction::triggered, this, [this] { actDesativarExecute(); });
  connect(chkCgVeiculo, &QRadioButton::clicked, this, [this] { chkCgVeiculoClick(); });
  connect(chkCgEquipamento, &QRadioButton::clicked, this, [this] { chkCgEquipamentoClick(); });
  connect(chkCgTelemetria, &QRadioButton::clicked, this, [this] { chkCgTelemetriaClick(); });
  connect(btnVoltarCGGrupo, &QPushButton::clicked, this, [this] { btnVoltarCGGrupoClick(); });
  // Placed at the top of the base form's layout, above what that already holds, with the stretch
  // that lets it grow.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  resize(900, 600);

  // Kept in a replaceable function, so the value can be supplied without opening the dialog.
  PedirParametro = [](QWidget* pai, const TParametrosCG_Operacao& p) {
    // The parameter's code is also its index: the dialog finds the parameter of an edit by it.
    return PedirValorCG(pai, {.Codigo = p.Codigo,
                              .Indice = p.Codigo,
                              .Descricao = p.Descricao,
                              .Mascara = p.Mascara,
                              .Escala = p.Escala,
                              .Arredondamento = p.Arredondamento,
                              .TipoCampo = p.TipoCampo,
                              .TamanhoBytes = p.TamanhoBytes,
                              .IntervaloMinimo = p.IntervaloMinimo,
                              .IntervaloMaximo = p.IntervaloMaximo});
  };
  // Returns false when there is no main module, which the save reports like a failed send.
  SolicitarAtualizacao = [](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
    auto* dm = ServicosListas().Modulo;
    return dm && dm->SolicitarAtualizarVeiculosCG(lista);
  };
}

TfrmVeiculoGrupoCG::~TfrmVeiculoGrupoCG() {
  // The tables are members and are destroyed before the base class deletes the child grids and
  // models. Detaching the models first keeps the grids from reading a table that is already gone.
  for (QTableView* g : {grdGiroMotor, grdHorarioMov, grdVelocidade}) g->setModel(nullptr);
}

void TfrmVeiculoGrupoCG::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // A window can be shown several times; the load runs on the first one, so hiding and showing
  // again does not discard edits.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmVeiculoGrupoCG::eventFilter(QObject* alvo, QEvent* e) {
  SelecionarNoDoClique(painel_, alvo, e);
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// A failed load is shown as a message and the window stays open with whatever was loaded.
void TfrmVeiculoGrupoCG::FormShow() {
  pgcParametros->setCurrentWidget(trvCG);
  try {
    CarregarCG();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(std::string(NomeClasseExcecao(e)) + " - " + e.what()), this);
  }
  // CarregarCG puts the flag back to the value it found, which is true on the first show, so it
  // has to be lowered here for the band rules to start working.
  carregando_ = false;
}

// Used at the first show and again after the return to the group's configuration, so it resets the
// change marks and empties the trees before reading.
void TfrmVeiculoGrupoCG::CarregarCG() {
  const bool antes = carregando_;
  carregando_ = true;
  // Restores the flag on leaving the method, also when opening a table throws.
  struct TFim {
    bool& f;
    bool v;
    ~TFim() { f = v; }
  } fim{carregando_, antes};
  // A position missing from the list reads as 0. Position 0 is the technology, 1 the vehicle and 3
  // the group.
  auto inteiro = [this](int i) { return i < Valores.size() ? Valores[i].toInt() : 0; };
  tecnologia_ = inteiro(0);
  veiculo_ = inteiro(1);
  grupo_ = inteiro(3);
  FaixaAlterada = false;
  alterados_.Limpar();
  // The map is keyed by node pointers, which become invalid when the trees are cleared, so both
  // are emptied together.
  parametros_.clear();
  for (QTreeWidget* a : {trvCG, trvEquipamento, trvTelemetria}) a->clear();

  // The group's bands must be open before the synchronising, which copies from them.
  for (auto& f : faixas_) {
    f.Grupo->Fechar();
    f.Grupo->DefinirParametro("CODIGO_CG_GERAL", Valor(static_cast<long long>(grupo_)));
    f.Grupo->Abrir();
  }
  // The vehicle's parameter rows must be open before MontarArvores, because each node looks up its
  // own value there.
  for (Tabela* t : {qryVeiculosCG_.get(), qryCRC_.get()}) {
    t->Fechar();
    t->DefinirParametro("CODIGO_VEICULO", Valor(static_cast<long long>(veiculo_)));
    t->Abrir();
  }
  SincronizarFaixasGiroMotor();
  SincronizarFaixasHorarioMov();
  SincronizarFaixasVelocidade();
  for (size_t i = 0; i < modelos_.size(); ++i) {
    modelos_[i]->Recarregar();
    QTableView* g = i == 0 ? grdGiroMotor : i == 1 ? grdHorarioMov : grdVelocidade;
    modelos_[i]->ConfigurarColunas(*g);
    // Both columns in the box: the description takes what the value leaves.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  }
  MontarArvores();
}

// Copies the group band under the group table's cursor. The key comes from the new-row hook, and
// CODIGO_FAIXA_GRUPO_CG ties the copy to its source for later comparison. For engine speed the
// insertion passes only while loading.
void TfrmVeiculoGrupoCG::InserirFaixaVeiculo(TFaixa& f) {
  Tabela& v = *f.Veiculo;
  v.Acrescentar();
  v.DefinirValor("CODIGOVEICULO", Valor(static_cast<long long>(veiculo_)));
  v.DefinirValor("DESCRICAO", f.Grupo->ValorCampo("DESCRICAO"));
  v.DefinirValor("VALOR", f.Grupo->ValorCampo("VALOR"));
  v.DefinirValor("CODIGO_FAIXA_GRUPO_CG", f.Grupo->ValorCampo("CODIGO"));
  v.Gravar();
}

// Gives the grid a full set of bands although the save stores just the differing ones. With group
// bands 1, 2 and 3 and vehicle rows linked to 2 and to 0, the row linked to 0 goes, 2 keeps the
// vehicle's value, and 1 and 3 are copied.
void TfrmVeiculoGrupoCG::SincronizarFaixas(TFaixa& f) {
  Tabela& v = *f.Veiculo;
  v.Fechar();
  v.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(veiculo_)));
  v.Abrir();
  // Rows standing for no group band (new rows of an earlier save) go; each group band the
  // vehicle has no row for gets one, a copy of it.
  for (v.Primeiro(); !v.Eof();) {
    // After a removal the loop does not step on, as the following row takes the place of the
    // removed one.
    if (Inteiro(v.ValorCampo("CODIGO_FAIXA_GRUPO_CG")) == 0)
      v.Excluir();
    else
      v.Proximo();
  }
  Tabela& g = *f.Grupo;
  for (g.Primeiro(); !g.Eof(); g.Proximo())
    if (!v.Localizar("CODIGO_FAIXA_GRUPO_CG", {g.ValorCampo("CODIGO")})) InserirFaixaVeiculo(f);
  // Sorted after the copies are in, so they mix with the vehicle's own bands by value.
  v.OrdenarPor("VALOR");
  v.Primeiro();
}

bool TfrmVeiculoGrupoCG::ValidarDescricaoFaixa(const TFaixa& f, const QString& descricao) {
  // Against the group's table of the same kind.
  if (!DescricaoFaixaCGDuplicada(f.TabelaGrupo, grupo_, descricao)) return true;
  Mensagem(kDuplicada, this);
  return false;
}

// Decides whether a typed value may enter the band row under the cursor: false refuses it, true
// accepts it, possibly with valor replaced by an adjusted one. Columns other than DESCRICAO and
// VALOR pass unchecked.
bool TfrmVeiculoGrupoCG::RegrasFaixa(TFaixa& f, const std::string& campo, Valor& valor) {
  const Valor antigo = f.Veiculo->ValorCampo(campo);
  if (campo == "DESCRICAO") {
    // An unchanged description passes before the duplicate check, which would otherwise reject a
    // copied band for having its own group band's text.
    if (Texto(valor) == Texto(antigo)) return true;
    if (valor.Nulo() || valor.ComoTexto().empty()) return false;
    return ValidarDescricaoFaixa(f, Texto(valor));
  }
  if (campo != "VALOR") return true;
  if (f.Horario) {
    const QString v = ValorFaixaHorario(Texto(valor), Texto(antigo));
    // A result equal to the old value means there is nothing to store, so the edit is refused and
    // the grid reloads.
    if (v == Texto(antigo)) return false;
    valor = Valor(v.toStdString());
    return true;
  }
  bool ok = false;
  const qlonglong n = Texto(valor).trimmed().toLongLong(&ok);
  // Text that is not a whole number, such as "12,5" or a blank, is refused.
  if (!ok) return false;
  const int64_t velho = antigo.Nulo() ? 0 : antigo.ComoInteiro();
  // The rule gets -1 as the old value when the row has none, which keeps that case apart from a
  // stored 0.
  const int64_t v = ValorFaixaNumerica(n, antigo.Nulo() ? -1 : velho);
  // With an old value of 80 and a rule result of 80 the row is left alone. A row without a value
  // skips this test, so a first value of 0 can be stored.
  if (!antigo.Nulo() && v == velho) return false;
  valor = Valor(static_cast<long long>(v));
  return true;
}

// Builds the parameter object from a row of either parameter table, works out which value is in
// force and hangs a node for it under pai.
QTreeWidgetItem* TfrmVeiculoGrupoCG::AdicionarParametro(QTreeWidgetItem* pai, const Tabela& p,
                                                        const std::string& identificador) {
  auto obj = std::make_unique<TParametrosCG_Operacao>(*this, *qryVeiculosCG_, *qryCG_);
  obj->Codigo = static_cast<int>(Inteiro(p.ValorCampo("CODIGO")));
  obj->Descricao = Texto(p, "DESCRICAO");
  obj->CodigoInstancia = veiculo_;
  const QString escala = Texto(p, "ESCALA");
  // A scale holding just the separator becomes the neutral ratio 1 to 1.
  obj->Escala = escala.trimmed() == ":" ? QString("01:01") : escala;
  const QString arredondamento = Texto(p, "ARREDONDAMENTO");
  // A missing rounding setting counts as "T".
  obj->Arredondamento = arredondamento.isEmpty() ? QString("T") : arredondamento;
  obj->TamanhoBytes = static_cast<int>(Inteiro(p.ValorCampo("TAMANHOBYTES")));
  obj->TipoCampo = Texto(p, "TIPO_CAMPO");
  obj->ValorFixo = Texto(p, "VALORFIXO");
  obj->Mascara = Texto(p, "MASCARA");
  obj->IntervaloMinimo = static_cast<int32_t>(Inteiro(p.ValorCampo("INTERVALOMINIMO")));
  obj->IntervaloMaximo = Inteiro(p.ValorCampo("INTERVALOMAXIMO"));
  obj->DispositivoIdentificador = identificador;
  const Valor codigo(static_cast<long long>(obj->Codigo));
  QString doGrupo, doVeiculo;
  if (qryCG_->Localizar("CODIGO_CG_DISPOSITIVO", {codigo})) {
    obj->AtivoGrupo = true;
    doGrupo = Texto(*qryCG_, "VALOR");
  }
  // A vehicle row takes precedence even when its value is empty, and it clears the group flag.
  const bool temVeiculo = qryVeiculosCG_->Localizar("CODIGO_CG_DISPOSITIVO", {codigo});
  if (temVeiculo) {
    obj->AtivoVeiculo = true;
    obj->AtivoGrupo = false;
    doVeiculo = Texto(*qryVeiculosCG_, "VALOR");
  }
  // An empty vehicle value still hides the group's. With group "80", an empty vehicle row and
  // fixed value "50", the node shows "50"; without a fixed value it shows the description alone.
  const QString emUso = temVeiculo ? doVeiculo : doGrupo;
  if (!obj->ValorFixo.isEmpty() && emUso.isEmpty())
    obj->ValorAtual = obj->ValorFixo;
  else if (obj->AtivoVeiculo && !doVeiculo.isEmpty())
    obj->ValorAtual = doVeiculo;
  else if (obj->AtivoGrupo && !doGrupo.isEmpty())
    obj->ValorAtual = doGrupo;
  const QString texto = obj->ValorAtual.isEmpty() ? obj->Descricao : obj->Descricao + kSeparador + obj->ValorAtual;
  auto* no = new QTreeWidgetItem(pai, QStringList{texto});
  // The map owns the object and the tree owns the node; Pintar finds the object through the map,
  // so it must be stored first.
  parametros_[no] = std::move(obj);
  Pintar(no);
  return no;
}

// Reads the parameters the user's profile gives access to, makes one node per device type in each
// of the three trees and hangs the parameters under them. It also fills dispositivos_, which the
// save walks for the CRCs.
void TfrmVeiculoGrupoCG::MontarArvores() {
  dispositivos_.clear();
  // Without a main module or a logged-in user the profile is empty text.
  const std::string perfil = [] {
    auto* dm = ServicosListas().Modulo;
    return dm && dm->UsuarioLogado() ? dm->UsuarioLogado()->PermissaoCG : std::string();
  }();
  for (Tabela* t : {qryCG_Parametros_.get(), qryParametrosDispositivos_.get()}) {
    t->Fechar();
    t->DefinirParametro("PERFIL_ACESSO", Valor(perfil));
    t->Abrir();
  }
  qryParametrosDispositivos_->OrdenarPor({{"CODIGOTIPO_DISPOSITIVO"}, {"POSICAO"}});
  // The group's values are opened before the nodes are made, since AdicionarParametro looks them
  // up for each parameter.
  qryCG_->Fechar();
  qryCG_->DefinirParametro("CODIGO_CG_GERAL", Valor(static_cast<long long>(grupo_)));
  qryCG_->Abrir();
  Tabela dispositivos("CG_Geral.Dispositivo", FonteCadastros());
  dispositivos.DefinirParametro("CODIGOTECNOLOGIA", Valor(static_cast<long long>(tecnologia_)));
  dispositivos.Abrir();
  Tabela tecnologias("CG_Geral.Tecnologias", FonteCadastros());
  tecnologias.DefinirParametro("CODIGOTECNOLOGIA", Valor(static_cast<long long>(tecnologia_)));
  tecnologias.Abrir();
  const QString raiz = tecnologias.Vazia() ? QString() : Texto(tecnologias, "DESCRICAO");
  tecnologias.Fechar();

  // The trees are filled without painting; each parameter table is walked once, its rows handed
  // to their device type's nodes.
  for (QTreeWidget* a : {trvCG, trvEquipamento, trvTelemetria}) a->setUpdatesEnabled(false);
  auto* raizVeiculo = new QTreeWidgetItem(trvCG, QStringList{raiz});
  auto* raizEquipamento = new QTreeWidgetItem(trvEquipamento, QStringList{raiz});
  auto* raizTelemetria = new QTreeWidgetItem(trvTelemetria, QStringList{raiz});
  struct TNos {
    QTreeWidgetItem *Veiculo, *Telemetria, *Equipamento;
    std::string Identificador;
  };
  // Maps a device type's code to its three nodes and its identifier, so a parameter row finds its
  // place without another query.
  std::map<long long, TNos> porTipo;
  for (dispositivos.Primeiro(); !dispositivos.Eof(); dispositivos.Proximo()) {
    TTecnologia tec{static_cast<int>(Inteiro(dispositivos.ValorCampo("CODIGO"))),
                    static_cast<int>(Inteiro(dispositivos.ValorCampo("CODIGOTECNOLOGIA"))),
                    Texto(dispositivos, "DESCRICAO"), dispositivos.ValorCampo("IDENTIFICADOR").ComoTexto()};
    porTipo[tec.Codigo] = {new QTreeWidgetItem(raizVeiculo, QStringList{tec.Descricao}),
                           new QTreeWidgetItem(raizTelemetria, QStringList{tec.Descricao}),
                           new QTreeWidgetItem(raizEquipamento, QStringList{tec.Descricao}), tec.Identificador};
    // Moved last, because the node texts and the map entry above still read from it.
    dispositivos_.push_back(std::move(tec));
  }
  dispositivos.Fechar();
  Tabela& p = *qryCG_Parametros_;
  for (p.Primeiro(); !p.Eof(); p.Proximo()) {
    const auto n = porTipo.find(Inteiro(p.ValorCampo("CODIGOTIPO_DISPOSITIVO")));
    // Parameters of device types outside the vehicle's technology are left out.
    if (n == porTipo.end()) continue;
    // The telemetry mark is tested first, so a telemetry parameter appears in its tree even when
    // INVISIVEL_PLANOVIAGEM is set; the others are hidden by that mark.
    if (Marcado(p, "TELEMETRIA"))
      AdicionarParametro(n->second.Telemetria, p, n->second.Identificador);
    else if (!Marcado(p, "INVISIVEL_PLANOVIAGEM"))
      AdicionarParametro(n->second.Veiculo, p, n->second.Identificador);
  }
  Tabela& e = *qryParametrosDispositivos_;
  for (e.Primeiro(); !e.Eof(); e.Proximo()) {
    const auto n = porTipo.find(Inteiro(e.ValorCampo("CODIGOTIPO_DISPOSITIVO")));
    if (n != porTipo.end() && !Marcado(e, "INVISIVEL_PLANOVIAGEM"))
      AdicionarParametro(n->second.Equipamento, e, n->second.Identificador);
  }
  // The first two trees open down to the device types, while the telemetry tree opens completely.
  raizVeiculo->setExpanded(true);
  raizEquipamento->setExpanded(true);
  trvTelemetria->expandAll();
  trvCG->setCurrentItem(raizVeiculo);
  trvEquipamento->setCurrentItem(raizEquipamento);
  trvTelemetria->setCurrentItem(raizTelemetria);
  for (QTreeWidget* a : {trvCG, trvEquipamento, trvTelemetria}) a->setUpdatesEnabled(true);
}

// Nodes of the technology and of device types have no parameter and keep their normal look.
void TfrmVeiculoGrupoCG::Pintar(QTreeWidgetItem* no) {
  auto* p = Parametro(no);
  if (!p) return;
  QFont f = no->font(0);
  f.setBold(p->AtivoGrupo || p->AtivoVeiculo);
  no->setFont(0, f);
  // The group's value in navy, the vehicle's own in red.
  no->setForeground(0, p->AtivoVeiculo ? QBrush(QColor(255, 0, 0))
                       : p->AtivoGrupo ? QBrush(QColor(0, 0, 0x80))
                                       : QBrush());
}

// Gives null for a node without a parameter and also for a null node, so callers can pass the
// current item unchecked.
TParametrosCG_Operacao* TfrmVeiculoGrupoCG::Parametro(QTreeWidgetItem* no) const {
  const auto it = parametros_.find(no);
  return it == parametros_.end() ? nullptr : it->second.get();
}

QTreeWidget* TfrmVeiculoGrupoCG::ArvoreVisivel() const {
  // The cast holds because the pages are the trees themselves, without a container around them.
  return static_cast<QTreeWidget*>(pgcParametros->currentWidget());
}

void TfrmVeiculoGrupoCG::chkCgVeiculoClick() { MostrarPaginaCG(painel_, 0); }
void TfrmVeiculoGrupoCG::chkCgEquipamentoClick() { MostrarPaginaCG(painel_, 1); }
void TfrmVeiculoGrupoCG::chkCgTelemetriaClick() { MostrarPaginaCG(painel_, 2); }

void TfrmVeiculoGrupoCG::AjustarMenuCG() {
  auto* p = Parametro(ArvoreVisivel()->currentItem());
  // Deactivation is offered where the vehicle's own value is in force; a value inherited from the
  // group can only be edited.
  actDesativar->setVisible(p && p->AtivoVeiculo);
  actEditar->setVisible(p != nullptr);
}

// Notes a parameter once per code, however often it is edited, and the entry keeps the value of
// the first time. The save reads just the device identifier from it, to decide which CRCs to
// renew.
void TfrmVeiculoGrupoCG::RegistrarParametroAlterado(const TParametrosCG_Operacao& p) {
  for (const auto& i : alterados_.Itens())
    if (i.CgVeiculo == "T" && i.Codigo == p.Codigo) return;
  alterados_.Registrar({p.Codigo, "PARAMETROS", p.DispositivoIdentificador, "T", p.ValorAtual.toStdString()});
}

void TfrmVeiculoGrupoCG::EditarParametro(QTreeWidgetItem* no) {
  auto* p = Parametro(no);
  if (!p) return;
  p->Editando = true;
  try {
    p->Ativar();
  } catch (...) {
    // The mark is taken back before the exception goes on, so the parameter does not stay marked
    // as being edited.
    p->Editando = false;
    throw;
  }
  p->Editando = false;
  if (!p->ValorAtual.isEmpty()) no->setText(0, p->Descricao + kSeparador + p->ValorAtual);
  Pintar(no);
  // Also when the dialog was cancelled: the device type gets a new CRC at the save.
  RegistrarParametroAlterado(*p);
}

void TfrmVeiculoGrupoCG::DesativarParametro(QTreeWidgetItem* no) {
  auto* p = Parametro(no);
  if (!p) return;
  p->Desativar();
  // Chooses the text by what is in force afterwards. With the group's 80 back in force the node
  // ends in "» 80"; otherwise it shows the fixed value, or the bare description when there is
  // none.
  if (p->AtivoGrupo && !p->AtivoVeiculo)
    no->setText(0, p->Descricao + kSeparador + p->ValorAtual);
  else
    no->setText(0, p->ValorFixo.isEmpty() ? p->Descricao : p->Descricao + kSeparador + p->ValorFixo);
  Pintar(no);
  RegistrarParametroAlterado(*p);
}

// With nothing selected the current item is null and the call does nothing.
void TfrmVeiculoGrupoCG::actEditarExecute() { EditarParametro(ArvoreVisivel()->currentItem()); }
void TfrmVeiculoGrupoCG::actDesativarExecute() { DesativarParametro(ArvoreVisivel()->currentItem()); }

// ---------------------------------------------------------------- save

void TfrmVeiculoGrupoCG::CompararFaixas(TFaixa& f) {
  // The first pass pairs bands by their link and raises FaixaAlterada when a value differs; a
  // changed description alone does not raise it. With a group band of 80, a vehicle value of 90
  // raises the flag and the row stays.
  Tabela& g = *f.Grupo;
  Tabela& v = *f.Veiculo;
  for (g.Primeiro(); !g.Eof(); g.Proximo())
    if (v.Localizar("CODIGO_FAIXA_GRUPO_CG", {g.ValorCampo("CODIGO")}) &&
        v.ValorCampo("VALOR").ComoTexto() != g.ValorCampo("VALOR").ComoTexto())
      FaixaAlterada = true;
  // Only the bands that differ from the group's are the vehicle's own.
  for (g.Primeiro(); !g.Eof(); g.Proximo())
    for (v.Primeiro(); !v.Eof();) {
      // Here the pairing is by description and value, not by link. Both must match for the row to
      // go, so a renamed band stays even with the group's value. These removals also discard the
      // untouched copies made at loading.
      if (v.ValorCampo("DESCRICAO").ComoTexto() == g.ValorCampo("DESCRICAO").ComoTexto() &&
          v.ValorCampo("VALOR").ComoTexto() == g.ValorCampo("VALOR").ComoTexto())
        v.Excluir();
      else
        v.Proximo();
    }
}

// Adds the unit of this device type to the send list, with the CRC just drawn. It does not touch
// the CRC table, which the caller has already updated.
void TfrmVeiculoGrupoCG::AdicionarVeiculoAtualizarCGTipo(int32_t crc, const std::string& identificador) {
  Tabela& d = *qryAlterarVeiculosCG_;
  // Opened at the first CRC of a save and reused for the next ones; the save closes it before and
  // after, so a later save reads the units afresh.
  if (!d.Ativa()) {
    d.DefinirParametro("CODIGO", Valor(static_cast<long long>(veiculo_)));
    d.Abrir();
  }
  // Without a unit of this type there is nothing to send, though the new CRC is still stored.
  if (!d.Localizar("IDENTIFICADOR", {Valor(identificador)})) return;
  auto& x = envio_.Add();
  x.CodigoVeiculo = static_cast<int32_t>(Inteiro(d.ValorCampo("CODIGOVEICULO")));
  x.CodigoGrupoCGVeiculo = static_cast<int32_t>(Inteiro(d.ValorCampo("CODIGO_GRUPO_CG")));
  x.CodigoDispositivo = static_cast<int32_t>(Inteiro(d.ValorCampo("CODIGODISPOSITIVO")));
  x.CodigoTipoDispositivo = static_cast<int32_t>(Inteiro(d.ValorCampo("CODIGOTIPODISPOSITIVO")));
  // The serial number comes from the field ZORO.
  x.NumeroSerie = d.ValorCampo("ZORO").ComoTexto();
  x.NovoCRC = std::to_string(crc);
  x.IdentificadorDispositivo = d.ValorCampo("IDENTIFICADOR").ComoTexto();
}

// The order matters: bands are compared before the CRCs are chosen, because a changed band renews
// one, and the send request goes out last, after the tables have been applied.
void TfrmVeiculoGrupoCG::actGravarExecute() {
  envio_.Clear();
  qryAlterarVeiculosCG_->Fechar();
  FaixaAlterada = false;
  bool renovou00 = false, renovou = false;
  for (auto& f : faixas_) {
    if (EmEdicao(*f.Veiculo)) f.Veiculo->Gravar();
    // A grid row still being edited was posted just above, so its value takes part in the
    // comparison.
    if (f.Veiculo->AlteracoesPendentes()) CompararFaixas(f);
  }
  Tabela& crc = *qryCRC_;
  // Expects the CRC table's cursor on the row to renew; both callers locate it just before.
  auto renovar = [&](const std::string& identificador) {
    const int32_t novo = gerador_.Proximo();
    crc.Editar();
    crc.DefinirValor("CRC", Valor(static_cast<long long>(novo)));
    crc.Gravar();
    AdicionarVeiculoAtualizarCGTipo(novo, identificador);
    renovou = true;
  };
  // A changed band counts as a change of device type "00". If a parameter of "00" was changed too,
  // the renewal is left to the loop below, so it happens once.
  if (FaixaAlterada && !alterados_.TemIdentificador("00") &&
      crc.Localizar("DISPOSITIVO_IDENTIFICADOR", {Valor("00")})) {
    renovar("00");
    renovou00 = true;
  }
  for (const auto& tec : dispositivos_) {
    if (crc.Localizar("DISPOSITIVO_IDENTIFICADOR", {Valor(tec.Identificador)})) {
      // Already renewed for the bands, so a second CRC would only add another entry to the send
      // list.
      if (tec.Identificador == "00" && renovou00) continue;
      if (alterados_.TemIdentificador(tec.Identificador)) renovar(tec.Identificador);
    } else {
      // A device type without a CRC row gets one even when nothing of it was changed.
      const int32_t novo = gerador_.Proximo();
      crc.Acrescentar();
      crc.DefinirValor("CODIGO", Valor(static_cast<long long>(crc.ProximaChaveTemporaria())));
      crc.DefinirValor("CODIGO_VEICULO", Valor(static_cast<long long>(veiculo_)));
      crc.DefinirValor("DISPOSITIVO_IDENTIFICADOR", Valor(tec.Identificador));
      crc.DefinirValor("CRC", Valor(static_cast<long long>(novo)));
      crc.Gravar();
      AdicionarVeiculoAtualizarCGTipo(novo, tec.Identificador);
      renovou = true;
    }
  }
  qryAlterarVeiculosCG_->Fechar();
  // The parameter rows follow in the base save, as that table was handed to the base class.
  for (auto& f : faixas_)
    if (f.Veiculo->AlteracoesPendentes()) f.Veiculo->AplicarAtualizacoes();
  if (crc.AlteracoesPendentes()) crc.AplicarAtualizacoes();
  TfrmFormSkinEdit::actGravarExecute();
  // CRCs may have been renewed without any unit to receive them, in which case nothing is
  // requested. A failed request is only reported, since the data is already saved by then.
  if (renovou && envio_.GetCount() > 0 && !SolicitarAtualizacao(envio_))
    Mensagem(
        "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada "
        "Veículo.",
        this);
}

// Takes effect at once in the database, without waiting for the save, hence the confirmation.
void TfrmVeiculoGrupoCG::btnVoltarCGGrupoClick() {
  if (Confirmar("Deseja realmente voltar os parâmetros do grupo de CG do veículo?\rEsta operação não poderá ser "
                "cancelada!",
                this) != 1)
    return;
  auto* dm = ServicosListas().Modulo;
  // On failure the screen is left untouched, pending edits included.
  if (!dm || !dm->ServidorDB().DeletarCGVeiculo(veiculo_)) {
    Mensagem("Houveram erros ao voltar os parâmetros do Grupo de CG", this);
    return;
  }
  // Pending edits are thrown away after the deletion succeeds; kept, they could be written back by
  // a later save over the configuration just reset.
  for (auto& f : faixas_)
    if (f.Veiculo->AlteracoesPendentes()) f.Veiculo->CancelarAlteracoes();
  if (qryVeiculosCG_->AlteracoesPendentes()) qryVeiculosCG_->CancelarAlteracoes();
  if (qryCRC_->AlteracoesPendentes()) qryCRC_->CancelarAlteracoes();
  // Reads everything again, so bands and trees show the group's values and the list of changed
  // parameters is empty.
  CarregarCG();
  Mensagem("Parâmetros do Grupo de CG retornados com sucesso!", this);
}

}  // namespace cliente
