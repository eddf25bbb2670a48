/*
 * Edits one vehicle with its units, configuration group, authorised companies, ignored telemetry
 * periods and odometer calibration. Montar builds the tables and tabs, FormShow fills them at the
 * first show, and the unit and company pages then move rows between display lists while writing
 * the real change to detail tables linked to the vehicle. actGravarExecute stores those after its
 * checks. Taking off a stored unit, the periods and the calibration do not wait for that save.
 * Modo 2 is read-only, and exibindo_ is raised while code fills controls, so that their handlers
 * do not take it for the user's change.
 */
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QMetaObject>
#include <QCoreApplication>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/unAutenticarCG.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uSeguranca.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/veiculos/unPeriodoNaoTelemetriaEdita.h"
#include "cliente/cadastros/veiculos/unVeiculoGrupoCG.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Null reads as 0, which the editor uses throughout as "none": no type, no group, no technology,
// no tracker. Code that must tell a null from a stored 0 has to test Nulo() itself, as the factor
// does.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
std::string Texto(const tabelas::Tabela& t, std::string_view campo) { return t.ValorCampo(campo).ComoTexto(); }
QString QTexto(const tabelas::Tabela& t, std::string_view campo) { return QString::fromStdString(Texto(t, campo)); }

// The device lists share one row layout: a row moves from one to the other field by field.
void CopiarLinha(const tabelas::Tabela& de, tabelas::Tabela& para) {
  // The target's fields drive the copy: calculated ones and those the source lacks are skipped and
  // keep what the new row gave them. The caller puts the target in insert state first and posts it
  // afterwards, which leaves room to correct a field, such as CODIGOAVLS, in between.
  for (const auto& c : para.Campos())
    if (!c.Calculado && de.IndiceCampo(c.Nome) >= 0) para.DefinirValor(c.Nome, de.ValorCampo(c.Nome));
}

}  // namespace

TfrmVeiculoEdita::TfrmVeiculoEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmVeiculoEdita") { Montar(); }

// The editor leaves the data module first, so that no status answer is passed on to a window being
// destroyed. The tables are members and die before the child widgets, which the QWidget base
// deletes later; that is why the grids lose their models here and not on their own.
TfrmVeiculoEdita::~TfrmVeiculoEdita() {
  if (auto* dm = ServicosListas().Modulo) dm->RemoverEditorVeiculo(this);
  // The grids must not read the editor's tables while they go.
  for (QTableView* g :
       {grdDisponiveis, grdEmpresasAutorizadas, grdEmpresasConveniadas, grdNaoTelemetria, grdCalibracao})
    g->setModel(nullptr);
}

// The order of the steps matters: the tables come before the tab builders, which create grid
// models over them, and the tab widget comes before the pages that are parented to it. The
// constructor runs this once; no row is read until FormShow.
void TfrmVeiculoEdita::Montar() {
  setWindowTitle("Edição de Veículo");
  qryVeiculo_ = std::make_unique<tabelas::Tabela>("Veiculos.Edita", FonteCadastros());
  qryFator_ = std::make_unique<tabelas::Tabela>("Veiculos.FatorCalibragem", FonteCadastros());
  // Four details hang from the vehicle's CODIGO in this way: factor, unit links, CRC rows and
  // authorisations. They can therefore take rows while the vehicle still has a temporary key. The
  // periods and the calibration are not linked; they receive the vehicle's number as a query
  // parameter instead.
  qryFator_->DefinirMestre(*qryVeiculo_, "CODIGO", "CODIGOVEICULO");
  qryTipos_ = std::make_unique<tabelas::Tabela>("Veiculos.Tipos", FonteCadastros());
  // The unit links and the CRC rows travel with the vehicle.
  qryLigacoes_ = std::make_unique<tabelas::Tabela>("Veiculos.Dispositivos", FonteCadastros());
  qryLigacoes_->DefinirMestre(*qryVeiculo_, "CODIGO", "CODIGOVEICULO");
  // Runs for a link being appended. The temporary key is what later tells an unsent link from a
  // stored one: actRemoverRegistroExecute takes a key above 0 as stored and deletes it at the
  // server.
  qryLigacoes_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("REMOVIDO", Valor("F"));
  };
  qryCRC_ = std::make_unique<tabelas::Tabela>("Veiculos.CG_CRC", FonteCadastros());
  qryCRC_->DefinirMestre(*qryVeiculo_, "CODIGO", "CODIGO_VEICULO");
  // The two unit lists are the screen's: what moves between them is written through the links.
  qryEmUso_ = std::make_unique<tabelas::Tabela>("Veiculos.DispositivosEmUso", FonteCadastros());
  // With change recording off, the Gravar and Excluir calls that move a unit between the lists
  // leave nothing to send for the lists themselves. The same holds for the two company lists
  // below.
  qryEmUso_->DefinirRegistrarAlteracoes(false);
  qryDisponiveis_ = std::make_unique<tabelas::Tabela>("Veiculos.DispositivosDisponiveis", FonteCadastros());
  qryDisponiveis_->DefinirRegistrarAlteracoes(false);
  qryTecnologias_ = std::make_unique<tabelas::Tabela>("Veiculos.EmpresasTecnologias", FonteCadastros());
  qryAutorizados_ = std::make_unique<tabelas::Tabela>("Veiculos.Autorizados", FonteCadastros());
  qryAutorizados_->DefinirMestre(*qryVeiculo_, "CODIGO", "CODIGOVEICULO");
  // A new authorisation starts as granted and without active control, so
  // actAutorizarEmpresaExecute has just the company to fill in.
  qryAutorizados_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("CONTROLEATIVO", Valor("F"));
    t.DefinirValor("AUTORIZADO", Valor("T"));
  };
  qryEmpresasAutorizadas_ = std::make_unique<tabelas::Tabela>("Veiculos.EmpresasAutorizadas", FonteCadastros());
  qryEmpresasAutorizadas_->DefinirRegistrarAlteracoes(false);
  qryEmpresasConveniadas_ = std::make_unique<tabelas::Tabela>("Veiculos.EmpresasConveniadas", FonteCadastros());
  qryEmpresasConveniadas_->DefinirRegistrarAlteracoes(false);
  qryNaoTelemetria_ = std::make_unique<tabelas::Tabela>("Veiculos.Periodos.NaoTelemetria", FonteCadastros());
  DefinirTabela(qryVeiculo_.get());
  // A new vehicle takes a temporary key its factor row links to; the server gives both its own.
  qryVeiculo_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("MACRO2", Valor("T"));
  };

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  int linha = 0;
  // Adds one labelled line edit and advances linha, captured by reference, to the next grid row. A
  // tamanho of 0 keeps Qt's default length. Because linha has already moved on when the call
  // returns, a control meant for the same row, such as the factor's button, has to be placed at
  // linha - 1.
  auto edit = [&](const char* nome, const char* rotulo, int tamanho, bool maiusculas) {
    g->addWidget(new QLabel(rotulo, corpo), linha, 0);
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas) Maiusculas(e);
    g->addWidget(e, linha++, 1);
    return e;
  };
  edtPlaca = edit("edtPlaca", "Placa", 10, true);
  edtChassi = edit("edtChassi", "Chassi", 64, true);
  g->addWidget(new QLabel("Tipo", corpo), linha, 0);
  cbxTipo = new QComboBox(corpo);
  cbxTipo->setObjectName("cbxTipo");
  g->addWidget(cbxTipo, linha++, 1);
  edtMarca = edit("edtMarca", "Marca", 64, true);
  edtFabricacao = edit("edtFabricacao", "Fabricação", 4, false);
  // Accepts from no digit up to four, so the year may be left blank; it is not among the required
  // fields.
  edtFabricacao->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,4}"), edtFabricacao));
  edtModelo = edit("edtModelo", "Modelo", 64, true);
  edtCor = edit("edtCor", "Cor", 64, true);
  g->addWidget(new QLabel("Observação", corpo), linha, 0);
  memObservacao = new QPlainTextEdit(corpo);
  memObservacao->setObjectName("memObservacao");
  g->addWidget(memObservacao, linha++, 1);
  edtIdentificador = edit("edtIdentificador", "Identificador", 10, true);
  edtConsumoMedio = edit("edtConsumoMedio", "Consumo Médio", 6, false);
  edtCapacidadeTanque = edit("edtCapacidadeTanque", "Capacidade Tanque", 7, false);
  edtVelocidadeMedia = edit("edtVelocidadeMedia", "Velocidade Média", 6, false);
  edtFatorCalibragem = edit("edtFatorCalibragem", "Fator de Calibragem", 0, false);
  btnFatorCalibragem = new QPushButton("Calcular Fator", corpo);
  btnFatorCalibragem->setObjectName("btnFatorCalibragem");
  g->addWidget(btnFatorCalibragem, linha - 1, 2);
  connect(btnFatorCalibragem, &QPushButton::clicked, this, [this] { btnFatorCalibragemClick(); });
  edtChaveEstrangeira = edit("edtChaveEstrangeira", "Chave Estrangeira", 20, false);
  edtDVR = edit("edtDVR", "DVR", 20, false);
  chkManutencao = new QCheckBox("Manutenção", corpo);
  chkManutencao->setObjectName("chkManutencao");
  g->addWidget(chkManutencao, linha++, 1);
  // Kept hidden: it only carries the stored value back.
  chkMacro2 = new QCheckBox("Utiliza Macro2", corpo);
  chkMacro2->setObjectName("chkMacro2");
  chkMacro2->hide();
  pgcVeiculo = new QTabWidget(this);
  pgcVeiculo->setObjectName("pgcVeiculo");
  // The fields and the tabs go to positions 0 and 1, ahead of what the base form already put in
  // its layout. The stretch of 1 gives the spare height to the tabs.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) {
    l->insertWidget(0, corpo);
    l->insertWidget(1, pgcVeiculo, 1);
  }
  MontarDispositivos();
  MontarConfiguracoes();
  MontarEmpresas();
  MontarNaoTelemetria();
  MontarCalibracao();

  // Binding has to follow the page builders, because chkCGVisivel and chkFirmwareVersaoNova are
  // created by MontarConfiguracoes. Type, maintenance, Macro2, factor, remarks and group are not
  // bound: FormShow loads them by hand and actGravarExecute writes them by hand, so a new unbound
  // control needs both ends.
  Ligar(edtPlaca, "PLACA");
  Ligar(edtChassi, "CHASSI");
  Ligar(edtMarca, "MARCA");
  Ligar(edtFabricacao, "ANO_FABRICACAO");
  Ligar(edtModelo, "MODELO");
  Ligar(edtCor, "COR");
  Ligar(edtIdentificador, "IDENTIFICADOR");
  Ligar(edtConsumoMedio, "CONSUMOMEDIO");
  Ligar(edtCapacidadeTanque, "CAPACIDADETANQUE");
  Ligar(edtVelocidadeMedia, "VELOCIDADEMEDIA");
  Ligar(edtChaveEstrangeira, "CHAVE_ESTRANGEIRA");
  Ligar(edtDVR, "DVR");
  Ligar(chkCGVisivel, "CG_VISIVEL");
  Ligar(chkFirmwareVersaoNova, "FIRMWARE_VERSAONOVA");
  // The remarks are shown and written by the editor itself (cleaned at the save): a bound memo
  // would put a just-opened vehicle in edit as its text is shown.
  connect(memObservacao, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText also emits textChanged, so FormShow raises exibindo_ around it. The other tests
    // keep a read-only editor and a table without a current row from being put in edit.
    if (!exibindo_ && Modo != 2 && qryVeiculo_->Ativa() && !qryVeiculo_->Vazia()) GarantirEdicao(*qryVeiculo_);
  });
}

// A window gets a show event each time it is shown again. mostrado_ keeps the load to the first
// one; a second FormShow would read the vehicle again over what the user has typed.
void TfrmVeiculoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

// Loads in order of dependence: the types before one is selected, the vehicle before its details,
// the mounted units before the tracker is looked for, and the tracker before AbrirCalibracao,
// which takes its code as a parameter. An exception skips the remaining steps and is logged and
// handed to TratarErroConexao.
void TfrmVeiculoEdita::FormShow() {
  try {
    qryTipos_->Abrir();
    cbxTipo->clear();
    for (qryTipos_->Primeiro(); !qryTipos_->Eof(); qryTipos_->Proximo())
      cbxTipo->addItem(QString::fromStdString(qryTipos_->ValorCampo("DESCRICAO").ComoTexto()),
                       QVariant::fromValue(Inteiro(qryTipos_->ValorCampo("CODIGO"))));
    qryVeiculo_->Fechar();
    qryVeiculo_->DefinirParametro("CODIGO", Valor(Codigo));
    qryVeiculo_->Abrir();
    // An empty answer in Modo 0 means a new vehicle. The row is appended at once, so that the
    // fields below have a current row to show and the details have a key to link to.
    if (Modo == 0 && qryVeiculo_->Vazia()) qryVeiculo_->Acrescentar();
    ExibirCampos();
    exibindo_ = true;
    memObservacao->setPlainText(QString::fromStdString(qryVeiculo_->ValorCampo("OBSERVACAO").ComoTexto()));
    exibindo_ = false;
    // findData gives -1 for a type that is missing from the list. The combo then shows nothing,
    // CodigoTipo returns 0, and the save stops at the required "Tipo".
    cbxTipo->setCurrentIndex(cbxTipo->findData(QVariant::fromValue(Inteiro(qryVeiculo_->ValorCampo("CODIGOTIPO")))));
    chkManutencao->setChecked(qryVeiculo_->ValorCampo("MANUTENCAO").ComoTexto() == "T");
    // The two flags read a null in opposite ways: MANUTENCAO is on only for "T", while MACRO2 is
    // off only for "F", so a null MACRO2 counts as on and is saved as "T".
    chkMacro2->setChecked(qryVeiculo_->ValorCampo("MACRO2").ComoTexto() != "F");
    if (!qryFator_->Ativa()) qryFator_->Abrir();
    const auto& fator = qryFator_->Vazia() ? Valor() : qryFator_->ValorCampo("FATORCALIBRAGEM");
    // Written with seven decimals, so 1.5 shows as 1.5000000. A null factor shows as an empty
    // field, which the save turns into 1.0.
    edtFatorCalibragem->setText(fator.Nulo() ? QString() : QString::number(fator.ComoDecimal(), 'f', 7));
    // Plate and factor as they were at opening. The save compares against them to decide whether
    // the vehicle's configuration CRCs must be renewed. A null factor is remembered apart from 0,
    // because a vehicle that had none counts as changed whatever is typed.
    placaCarregada_ = edtPlaca->text();
    fatorCarregadoNulo_ = fator.Nulo();
    fatorCarregado_ = fator.Nulo() ? 0 : fator.ComoDecimal();
    if (!qryLigacoes_->Ativa()) qryLigacoes_->Abrir();
    if (!qryCRC_->Ativa()) qryCRC_->Abrir();

    // The units: the company's technologies, what the vehicle carries, its tracker.
    exibindo_ = true;
    qryTecnologias_->Abrir();
    qryTecnologias_->OrdenarPor("DESCRICAO");
    cbxTecnologia->clear();
    for (qryTecnologias_->Primeiro(); !qryTecnologias_->Eof(); qryTecnologias_->Proximo())
      cbxTecnologia->addItem(QTexto(*qryTecnologias_, "DESCRICAO"),
                             static_cast<int>(Inteiro(qryTecnologias_->ValorCampo("CODIGO"))));
    // Filling the combo had selected its first item. Clearing the choice lets
    // AtualizarFiltroTecnologia take the technology from the vehicle's first mounted unit instead;
    // exibindo_ keeps these index changes from filtering the free list in the meantime.
    cbxTecnologia->setCurrentIndex(-1);
    exibindo_ = false;
    qryEmUso_->Fechar();
    qryEmUso_->DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
    qryEmUso_->Abrir();
    CarregarDispositivos();
    // The first mounted row flagged as tracker becomes the unit that calibration and status
    // requests address; further trackers are not considered. Without one the code stays 0 and the
    // serial empty.
    codigoRastreador_ = 0;
    serieRastreador_.clear();
    for (qryEmUso_->Primeiro(); !qryEmUso_->Eof(); qryEmUso_->Proximo())
      if (Texto(*qryEmUso_, "RASTREADOR") == "T") {
        codigoRastreador_ = static_cast<int>(Inteiro(qryEmUso_->ValorCampo("CODIGO")));
        serieRastreador_ = QTexto(*qryEmUso_, "NUMERO_SERIE");
        break;
      }
    // The loops above moved the cursor. It goes back to the first row because
    // AtualizarFiltroTecnologia, called at the end, reads the technology of the current one.
    qryEmUso_->Primeiro();
    AbrirCalibracao();
    // Holds just the units put on since the load or the last save, not those the vehicle already
    // carried. Emptying it here keeps the next save from drawing CRCs for units of an earlier
    // load.
    montados_.clear();
    personalizado_ = false;
    {
      // The personalisation is a functionality of its own (tag 5 under the permission parent 48).
      bool personalizar = false;
      if (auto* dm = ServicosListas().Modulo)
        for (const auto& tag : dm->TagsFuncionalidades(48)) personalizar = personalizar || tag == "5";
      btnPersonalizarCG->setEnabled(personalizar && Modo != 2);
    }
    if (!qryAutorizados_->Ativa()) qryAutorizados_->Abrir();
    // Both company lists are read for this vehicle and sorted alike. CNPJ is the second key, so
    // companies with the same description keep a stable order.
    for (auto* t : {qryEmpresasAutorizadas_.get(), qryEmpresasConveniadas_.get()}) {
      t->Fechar();
      t->DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
      t->Abrir();
      t->OrdenarPor({{"DESCRICAO"}, {"CNPJ"}});
      t->Primeiro();
    }
    for (auto [m, g] : {std::pair{modeloAutorizadas_, grdEmpresasAutorizadas},
                        std::pair{modeloConveniadas_, grdEmpresasConveniadas}}) {
      m->Recarregar();
      m->ConfigurarColunas(*g);
    }
    CarregarGruposCG();
    AtualizarPeriodos();
    pgcVeiculo->setCurrentIndex(0);
    // The read-only mode locks three whole pages and the factor. The periods page stays enabled,
    // which keeps its "Detalhe" view within reach.
    if (Modo == 2) {
      edtFatorCalibragem->setEnabled(false);
      btnFatorCalibragem->setEnabled(false);
      for (QWidget* w : {tsDispositivos, tsConfiguracoes, tsEmpresas}) w->setEnabled(false);
    }
    // Needs the mounted list open and on its first row. It ends in AtualizarAcoes, which gives the
    // arrow buttons of the unit and company pages their first state.
    AtualizarFiltroTecnologia();
    cbxTipo->setFocus();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

int TfrmVeiculoEdita::CodigoTipo() const {
  return cbxTipo->currentIndex() < 0 ? 0 : static_cast<int>(cbxTipo->currentData().toLongLong());
}

// Checks in a fixed order: repeated plate, required fields, repeated foreign key. Each failure
// shows one message, puts the focus on its field and ends the check. The vehicle itself and those
// marked APAGADO are passed over, so an unchanged plate does not clash with its own row and the
// plate of a deleted vehicle can be used again.
bool TfrmVeiculoEdita::ValidarPlacaEChave() {
  const long long proprio = Inteiro(qryVeiculo_->ValorCampo("CODIGO"));
  const QString placa = edtPlaca->text();
  const QString chave = edtChaveEstrangeira->text().trimmed();
  // The server answers only the vehicles with this plate or this key; the rest is narrowed here.
  tabelas::Tabela todos("Veiculos.Todos", FonteCadastros());
  todos.DefinirParametro("PLACA", Valor(placa.toStdString()));
  todos.DefinirParametro("CHAVE_ESTRANGEIRA", Valor(chave.toStdString()));
  todos.Abrir();
  QString placaDaChave;
  bool placaUsada = false, chaveUsada = false;
  for (todos.Primeiro(); !todos.Eof(); todos.Proximo()) {
    if (Inteiro(todos.ValorCampo("CODIGO")) == proprio || todos.ValorCampo("APAGADO").ComoTexto() == "T") continue;
    const QString outra = QString::fromStdString(todos.ValorCampo("PLACA").ComoTexto());
    // Plates are compared without regard to case, foreign keys exactly: a typed ABC1234 clashes
    // with a stored abc1234, while key k1 does not clash with K1.
    if (outra.compare(placa, Qt::CaseInsensitive) == 0) placaUsada = true;
    // An empty key is no duplicate, so vehicles without one can coexist. The first match is kept,
    // as its plate is named in the message.
    if (!chave.isEmpty() && !chaveUsada &&
        QString::fromStdString(todos.ValorCampo("CHAVE_ESTRANGEIRA").ComoTexto()) == chave) {
      chaveUsada = true;
      placaDaChave = outra;
    }
  }
  todos.Fechar();
  if (placaUsada) {
    Mensagem(QString("Já foi cadastrado um veículo com a placa %1").arg(placa), this);
    edtPlaca->setFocus();
    return false;
  }
  if (!ValidarCamposObrigatorios()) return false;
  if (chaveUsada) {
    Mensagem(QString("O veículo com placa %1 já foi cadastrado com a chave estrangeira %2.").arg(placaDaChave, chave),
             this);
    edtChaveEstrangeira->setFocus();
    return false;
  }
  return true;
}

bool TfrmVeiculoEdita::ValidarCamposObrigatorios() {
  struct TObrigatorio {
    bool vazio;
    const char* mensagem;
    QWidget* foco;
  };
  // The order of this array is the order of reporting: the loop stops at the first empty field, so
  // the user sees one message at a time. Texts made of spaces alone count as empty, and the type
  // is empty when its code is 0.
  const TObrigatorio campos[] = {
      {CodigoTipo() == 0, "O campo \"Tipo\" deve ser preenchido", cbxTipo},
      {edtPlaca->text().trimmed().isEmpty(), "O campo \"Placa\" precisa ser preenchido.", edtPlaca},
      {edtMarca->text().trimmed().isEmpty(), "O campo \"Marca\" precisa ser preenchido.", edtMarca},
      {edtModelo->text().trimmed().isEmpty(), "O campo \"Modelo\" precisa ser preenchido.", edtModelo},
  };
  for (const auto& c : campos)
    if (c.vazio) {
      Mensagem(c.mensagem, this);
      c.foco->setFocus();
      return false;
    }
  return true;
}

// Has the server work out the factor for the vehicle and puts it in the field; it is stored by the
// next save, not here. GarantirEdicao is called because the factor field is not bound, so filling
// it would not by itself mark the vehicle as changed.
void TfrmVeiculoEdita::btnFatorCalibragemClick() {
  try {
    tabelas::Tabela fator("VeiculoEdita.FatorCalibragem", FonteCadastros());
    fator.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
    fator.Abrir();
    // Result and message are copied out before the table closes, since both are used after that.
    const Valor resultado = fator.Vazia() ? Valor() : fator.ValorCampo("RESULTADO");
    const QString mensagem =
        fator.Vazia() ? QString() : QString::fromStdString(fator.ValorCampo("MENSAGEM").ComoTexto());
    fator.Fechar();
    // A factor counts only when it is above 0. A null, a 0 or an empty answer leaves the field as
    // it was and shows the server's message, which is empty when no row came.
    if (!resultado.Nulo() && resultado.ComoDecimal() > 0) {
      Mensagem("Fator de calibragem gerado com sucesso: " + QString::number(resultado.ComoDecimal()), this);
      edtFatorCalibragem->setText(QString::number(resultado.ComoDecimal(), 'f', 7));
      GarantirEdicao(*qryVeiculo_);
    } else {
      Mensagem(mensagem, this);
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.btnFatorCalibragemClick", &e);
    TratarErroConexao(e);
  }
}

// Saves in three stages. First the checks and the values of the unbound controls, then the choice
// of new configuration CRCs, held in local lists, and then the base class's save. When that
// worked, the server is told of the CRCs, the units to update are sent in one list, and the data
// module is told that the vehicle changed.
void TfrmVeiculoEdita::actGravarExecute() {
  if (!ValidarPlacaEChave()) return;
  GarantirEdicao(*qryVeiculo_);
  auto texto = [](QLineEdit* e) { return e->text().toStdString(); };
  auto& v = *qryVeiculo_;
  v.DefinirValor("CODIGOTIPO", Valor(static_cast<long long>(CodigoTipo())));
  // Derived at each save from brand, model, colour and year: MARCA, MODELO, AZUL and 2015 give
  // "MARCA MODELO AZUL 2015". The separating spaces are written even where a part is empty, so the
  // text should not be split to recover the fields.
  v.DefinirValor("DESCRICAO",
                 Valor(texto(edtMarca) + " " + texto(edtModelo) + " " + texto(edtCor) + " " + texto(edtFabricacao)));
  v.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  v.DefinirValor("APAGADO", Valor("F"));
  v.DefinirValor("MACRO2", Valor(chkMacro2->isChecked() ? "T" : "F"));
  v.DefinirValor("MANUTENCAO", Valor(chkManutencao->isChecked() ? "T" : "F"));
  v.DefinirValor("OBSERVACAO", Valor(LimparTextoJS(memObservacao->toPlainText().toStdString())));
  // On a new vehicle these two may still be null, as a bound box writes nothing until it is used.
  // A null or empty text becomes "F", and a value already there is kept.
  for (const char* campo : {"FIRMWARE_VERSAONOVA", "CG_VISIVEL"})
    if (v.ValorCampo(campo).Nulo() || v.ValorCampo(campo).ComoTexto().empty()) v.DefinirValor(campo, Valor("F"));
  // The factor row: the typed factor, 1.0 when none was typed; stamped at every post.
  if (!qryFator_->Ativa()) qryFator_->Abrir();
  const QString textoFator = edtFatorCalibragem->text().trimmed();
  bool lido = false;
  // The comma is accepted as decimal sign: "1,25" is read as 1.25. Text that is empty or does not
  // parse gives 1.0, while a typed 0 parses and is kept as 0.
  const double fator = QString(textoFator).replace(',', '.').toDouble(&lido);
  const double valorFator = textoFator.isEmpty() || !lido ? 1.0 : fator;
  const auto& atual = qryFator_->Vazia() ? Valor() : qryFator_->ValorCampo("FATORCALIBRAGEM");
  // The row is posted when there is none yet, when its factor is null or when the value differs.
  // Otherwise it is left alone, so DATAHORA keeps the moment of the last change of the factor and
  // not that of the last save.
  if (qryFator_->Vazia() || atual.Nulo() || atual.ComoDecimal() != valorFator) {
    if (qryFator_->Vazia())
      qryFator_->Acrescentar();
    else
      qryFator_->Editar();
    // Only an inserted row needs a key; an edited one must keep the key it is stored under.
    if (qryFator_->Estado() == tabelas::EstadoTabela::Insercao)
      qryFator_->DefinirValor("CODIGO", Valor(static_cast<long long>(qryFator_->ProximaChaveTemporaria())));
    qryFator_->DefinirValor("FATORCALIBRAGEM", Valor(valorFator));
    qryFator_->DefinirValor("DATAHORA", Valor(plataforma::Agora()));
    qryFator_->Gravar();
  }
  // Configuration. What to renew is read and drawn here; the server is told only once the
  // vehicle is stored, so a save that fails leaves the vehicle's configuration as it was.
  UltimoEnvioCG.clear();
  // One CRC drawn for one unit identifier, held until the vehicle is stored and then passed to
  // AlteraCRCVeiculoCG.
  struct TCRCNovo {
    int32_t Crc;
    std::string Identificador;
  };
  std::vector<TCRCNovo> renovados;
  std::vector<std::pair<std::string, int32_t>> trocas;  // serial of a unit mounted now, its CRC
  const int grupo = GrupoEscolhido();
  const bool semGrupo = grupo == 0;
  // "Nenhum" was chosen: the field becomes null, not 0, and no CRC is drawn. The server is told
  // after the save.
  if (semGrupo) {
    v.DefinirValor("CODIGO_GRUPO_CG", Valor());
  } else {
    auto& crc = *qryCRC_;
    if (!crc.Ativa()) crc.Abrir();
    tabelas::Tabela dispositivos("Veiculos.AtualizarVeiculosCG", FonteCadastros());
    dispositivos.DefinirParametro("CODIGO", Valor(static_cast<long long>(Codigo)));
    // A vehicle that already has CRC rows gets a fresh CRC for each of them when plate, factor or
    // group changed. Units mounted in this edit get one even when none of those changed. A vehicle
    // without rows skips all this and may take the group's CRCs further down.
    if (!crc.Vazia()) {
      const bool outroFator = fatorCarregadoNulo_ || fatorCarregado_ != valorFator;
      // Read before CODIGO_GRUPO_CG is written at the end of this branch. Moved below that write,
      // the old and the new group would compare equal and a change of group would go unnoticed.
      const bool outroGrupo = Inteiro(v.ValorCampo("CODIGO_GRUPO_CG")) != grupo;
      if (edtPlaca->text() != placaCarregada_ || outroFator || outroGrupo) {
        dispositivos.Abrir();
        for (crc.Primeiro(); !crc.Eof(); crc.Proximo()) {
          const std::string id = Texto(crc, "DISPOSITIVO_IDENTIFICADOR");
          const int32_t novo = GeradorCRC.Proximo();
          // The CRC is recorded for the server whether or not a mounted unit matches. The filter
          // then leaves the units with this identifier, and AdicionarVeiculoAtualizarCG adds an
          // entry to send for the first of them, or none if no unit is left.
          renovados.push_back({novo, id});
          dispositivos.DefinirFiltro("IDENTIFICADOR = " + tabelas::Citar(id));
          dispositivos.DefinirFiltrado(true);
          AdicionarVeiculoAtualizarCG(dispositivos, novo);
        }
        dispositivos.Fechar();
      }
      for (const auto& m : montados_) {
        const int32_t novo = GeradorCRC.Proximo();
        renovados.push_back({novo, m.Identificador});
        // Serial and CRC are enough at this point: the entry to send is looked up by serial after
        // the save, once the unit's link to the vehicle has been stored.
        trocas.emplace_back(m.Serie, novo);
      }
    }
    // The group's CRCs are copied only to a vehicle that has none and whose ranges were not
    // changed in "Personalizar" during this edit. Otherwise the copy would replace what is
    // specific to the vehicle.
    if (!personalizado_ && crc.Vazia()) {
      // The group's CRCs become the vehicle's, stored with it.
      tabelas::Tabela doGrupo("CG_Geral.Grupos_CG_CRC", FonteCadastros());
      doGrupo.DefinirParametro("CODIGO_GRUPO_CG", Valor(static_cast<long long>(grupo)));
      doGrupo.Abrir();
      dispositivos.Abrir();
      for (doGrupo.Primeiro(); !doGrupo.Eof(); doGrupo.Proximo()) {
        crc.Acrescentar();
        // Temporary keys again, since these rows are new and go out with the vehicle. The CRC
        // itself is the group's own and not a drawn one, so nothing is added to renovados for it.
        crc.DefinirValor("CODIGO", Valor(static_cast<long long>(crc.ProximaChaveTemporaria())));
        crc.DefinirValor("DISPOSITIVO_IDENTIFICADOR", doGrupo.ValorCampo("DISPOSITIVO_IDENTIFICADOR"));
        crc.DefinirValor("CRC", doGrupo.ValorCampo("CRC"));
        crc.Gravar();
        dispositivos.DefinirFiltro("IDENTIFICADOR = " + tabelas::Citar(Texto(doGrupo, "DISPOSITIVO_IDENTIFICADOR")));
        dispositivos.DefinirFiltrado(true);
        AdicionarVeiculoAtualizarCG(dispositivos, static_cast<int32_t>(Inteiro(doGrupo.ValorCampo("CRC"))));
      }
      dispositivos.Fechar();
    }
    GarantirEdicao(v);
    v.DefinirValor("CODIGO_GRUPO_CG", Valor(static_cast<long long>(grupo)));
  }
  // The entries are set aside until the outcome is known. When Salvou is false the method returns
  // with UltimoEnvioCG empty, so it does not announce a send for a vehicle that was not stored.
  std::vector<TEntradaEnvioCG> envios = std::move(UltimoEnvioCG);
  UltimoEnvioCG.clear();

  TfrmFormSkinEdit::actGravarExecute();
  // The base class reports its result through Salvou. What follows acts at the server on the
  // stored vehicle, so it must not run after a refused save.
  if (!Salvou) return;

  auto* dm = ServicosListas().Modulo;
  if (dm) {
    // The two steps exclude each other: CRCs are drawn only in the branch with a group, so
    // renovados is empty whenever semGrupo holds.
    if (semGrupo) dm->ServidorDB().ApagaPersonalizaVeiculoCG(Codigo);
    for (const auto& r : renovados) dm->ServidorDB().AlteraCRCVeiculoCG(Codigo, r.Crc, r.Identificador);
  }
  UltimoEnvioCG = std::move(envios);
  // A new query for each serial, because the filter used earlier belongs to another table. A
  // serial that brings no row adds no entry.
  for (const auto& [serie, novo] : trocas) {
    tabelas::Tabela troca("Veiculos.TrocaDispositivosCG", FonteCadastros());
    troca.DefinirParametro("NUMERO_SERIE", Valor(serie));
    troca.Abrir();
    AdicionarVeiculoAtualizarCG(troca, novo);
  }
  montados_.clear();
  // The entries are copied into the contract's list type and leave in a single request; with none
  // there is neither request nor message. If the request cannot be made the user is told that the
  // configuration goes out later. The vehicle's save stands either way.
  if (!UltimoEnvioCG.empty()) {
    TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
    for (const auto& e : UltimoEnvioCG) {
      auto& x = lista.Add();
      x.CodigoVeiculo = e.CodigoVeiculo;
      x.CodigoGrupoCGVeiculo = e.CodigoGrupoCGVeiculo;
      x.CodigoDispositivo = e.CodigoDispositivo;
      x.CodigoTipoDispositivo = e.CodigoTipoDispositivo;
      x.NumeroSerie = e.NumeroSerie;
      x.NovoCRC = e.NovoCRC;
      x.IdentificadorDispositivo = e.IdentificadorDispositivo;
    }
    if (!dm || !dm->SolicitarAtualizarVeiculosCG(lista))
      Mensagem(
          "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada "
          "Veículo.",
          this);
  }
  // Comes last, after the CRC calls and the send request, so the notice covers a vehicle whose
  // server side is already up to date.
  if (dm) dm->NotificarAlterouVeiculo(Codigo);
}

}  // namespace cliente

namespace cliente {

// Builds the page that moves units between the tree of mounted ones and the grid of free ones. The
// work sits in two actions that buttons and grid share, so enabling or disabling the action is
// enough to govern both ways in.
void TfrmVeiculoEdita::MontarDispositivos() {
  tsDispositivos = new QWidget(pgcVeiculo);
  tsDispositivos->setObjectName("tsDispositivos");
  pgcVeiculo->addTab(tsDispositivos, "Dispositivos");
  auto* h = new QHBoxLayout(tsDispositivos);
  auto* presentes = new QGroupBox("Dispositivos Presentes", tsDispositivos);
  auto* lp = new QVBoxLayout(presentes);
  trvDispositivos = new QTreeWidget(presentes);
  trvDispositivos->setObjectName("trvDispositivos");
  trvDispositivos->setHeaderHidden(true);
  lp->addWidget(trvDispositivos);
  h->addWidget(presentes, 1);

  actAdicionarRegistro = new QAction("<", this);
  actRemoverRegistro = new QAction(">", this);
  connect(actAdicionarRegistro, &QAction::triggered, this, [this] { actAdicionarRegistroExecute(); });
  connect(actRemoverRegistro, &QAction::triggered, this, [this] { actRemoverRegistroExecute(); });
  auto* setas = new QVBoxLayout;
  setas->addStretch();
  btnAdicionar = new QPushButton("<", tsDispositivos);
  btnAdicionar->setObjectName("btnAdicionar");
  btnRemover = new QPushButton(">", tsDispositivos);
  btnRemover->setObjectName("btnRemover");
  // Each button triggers its action and copies its enabled state whenever the action changes. The
  // captures b = b and a = a give the lambda plain pointer copies, which remain valid after the
  // loop has ended.
  for (auto [b, a] : {std::pair{btnAdicionar, actAdicionarRegistro}, std::pair{btnRemover, actRemoverRegistro}}) {
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [b = b, a = a] { b->setEnabled(a->isEnabled()); });
    setas->addWidget(b);
  }
  setas->addStretch();
  h->addLayout(setas);

  auto* disponiveis = new QGroupBox("Dispositivos Disponiveis", tsDispositivos);
  auto* ld = new QVBoxLayout(disponiveis);
  auto* busca = new QHBoxLayout;
  busca->addWidget(new QLabel("Nº Série", disponiveis));
  edtNumeroSerie = new QLineEdit(disponiveis);
  edtNumeroSerie->setObjectName("edtNumeroSerie");
  busca->addWidget(edtNumeroSerie);
  btnBuscarNumeroSerie = new QPushButton("Buscar", disponiveis);
  btnBuscarNumeroSerie->setObjectName("btnBuscarNumeroSerie");
  busca->addWidget(btnBuscarNumeroSerie);
  busca->addWidget(new QLabel("Tecno.", disponiveis));
  cbxTecnologia = new QComboBox(disponiveis);
  cbxTecnologia->setObjectName("cbxTecnologia");
  busca->addWidget(cbxTecnologia, 1);
  ld->addLayout(busca);
  grdDisponiveis = new QTableView(disponiveis);
  grdDisponiveis->setObjectName("grdDisponiveis");
  grdDisponiveis->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDisponiveis->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDisponiveis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdDisponiveis->verticalHeader()->hide();
  modeloDisponiveis_ = new ModeloTabela(*qryDisponiveis_, grdDisponiveis);
  grdDisponiveis->setModel(modeloDisponiveis_);
  // Keeps the table's cursor on the row selected in the grid. The quota check, the duplicate check
  // and the move all read the table's current row and know nothing of the selection; without this
  // link the arrow would mount a unit other than the one highlighted.
  connect(grdDisponiveis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (i.isValid()) modeloDisponiveis_->IrParaLinha(i.row());
          });
  // A double click or Enter on a free unit mounts it.
  connect(grdDisponiveis, &QTableView::activated, this, [this] {
    if (actAdicionarRegistro->isEnabled()) actAdicionarRegistro->trigger();
  });
  ld->addWidget(grdDisponiveis);
  h->addWidget(disponiveis, 1);

  // After Enter the text is selected, so the next serial typed replaces the last one. A click on
  // "Buscar" searches the same way but leaves the text alone.
  connect(edtNumeroSerie, &QLineEdit::returnPressed, this, [this] {
    btnBuscarNumeroSerieClick();
    edtNumeroSerie->selectAll();
  });
  connect(btnBuscarNumeroSerie, &QPushButton::clicked, this, [this] { btnBuscarNumeroSerieClick(); });
  connect(cbxTecnologia, &QComboBox::currentIndexChanged, this, [this] { cbxTecnologiaChange(); });
}

void TfrmVeiculoEdita::MontarConfiguracoes() {
  tsConfiguracoes = new QWidget(pgcVeiculo);
  tsConfiguracoes->setObjectName("tsConfiguracoes");
  pgcVeiculo->addTab(tsConfiguracoes, "Configurações Gerais");
  auto* l = new QVBoxLayout(tsConfiguracoes);
  auto* telemetria = new QGroupBox("Telemetria", tsConfiguracoes);
  telemetria->setObjectName("gbTelemetria");
  auto* g = new QGridLayout(telemetria);
  g->addWidget(new QLabel("Grupo de CG", telemetria), 0, 0);
  cbxGruposCG = new QComboBox(telemetria);
  cbxGruposCG->setObjectName("cbxGruposCG");
  g->addWidget(cbxGruposCG, 0, 1);
  btnPersonalizarCG = new QPushButton("Personalizar", telemetria);
  btnPersonalizarCG->setObjectName("btnPersonalizarCG");
  g->addWidget(btnPersonalizarCG, 0, 2);
  connect(btnPersonalizarCG, &QPushButton::clicked, this, [this] { btnPersonalizarCGClick(); });
  // The two dialogs are run through these function members instead of direct calls to exec(), so
  // the way they are answered can be replaced without touching btnPersonalizarCGClick or
  // AutenticarCG.
  ExecutarAutenticacao = [](TfrmAutenticarCG& d) { return d.exec(); };
  ExecutarPersonalizacao = [](TfrmVeiculoGrupoCG& t) { return t.exec(); };
  chkCGVisivel = new QCheckBox("Visível p/ outros veículos", telemetria);
  chkCGVisivel->setObjectName("chkCGVisivel");
  g->addWidget(chkCGVisivel, 1, 1);
  chkFirmwareVersaoNova = new QCheckBox("FirmWare(Versão Nova)", telemetria);
  chkFirmwareVersaoNova->setObjectName("chkFirmwareVersaoNova");
  g->addWidget(chkFirmwareVersaoNova, 2, 1);
  l->addWidget(telemetria);
  l->addStretch();
  // A group chosen is a change of the vehicle, as a typed field is.
  connect(cbxGruposCG, &QComboBox::activated, this, [this] {
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so loading the
    // groups does not mark the vehicle as changed.
    if (!exibindo_ && Modo != 2 && qryVeiculo_->Ativa() && !qryVeiculo_->Vazia()) GarantirEdicao(*qryVeiculo_);
  });
}

// A null pai makes a root node, used for trackers; otherwise the unit hangs below its tracker,
// which is expanded so that it can be seen. The unit's data is stored in the item under UserRole,
// and Dados reads it back from there, so the checks on mounted units work from the tree and need
// no table lookup.
QTreeWidgetItem* TfrmVeiculoEdita::AdicionarNo(const TDispositivosVeiculos& d, const QString& texto,
                                               QTreeWidgetItem* pai) {
  auto* no = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(trvDispositivos);
  no->setText(0, texto);
  no->setData(0, Qt::UserRole, QVariant::fromValue(d));
  if (pai) pai->setExpanded(true);
  return no;
}

// A null node gives a default value, so the callers can pass currentItem() without testing it
// first.
TDispositivosVeiculos TfrmVeiculoEdita::Dados(const QTreeWidgetItem* no) {
  return no ? no->data(0, Qt::UserRole).value<TDispositivosVeiculos>() : TDispositivosVeiculos{};
}

namespace {

// Both unit lists go through this one conversion, so a free unit and a mounted one can be compared
// field by field.
TDispositivosVeiculos DadosDaLinha(const tabelas::Tabela& t) {
  TDispositivosVeiculos d;
  d.Rastreador = Texto(t, "RASTREADOR") == "T";
  d.Codigo = static_cast<int>(Inteiro(t.ValorCampo("CODIGO")));
  d.CodigoTecnologia = static_cast<int>(Inteiro(t.ValorCampo("CODIGOTECNOLOGIA")));
  d.Identificador = QTexto(t, "IDENTIFICADOR");
  return d;
}

QString TextoNo(const tabelas::Tabela& t) {
  // Description CAMERA and serial 1234 give "CAMERA [1234]". Passing both texts to one arg() call
  // fills the two marks in a single pass, so a %2 that happens to be inside the description is not
  // replaced.
  return QString("%1 [%2]").arg(QTexto(t, "DESCRICAO"), QTexto(t, "NUMERO_SERIE"));
}

}  // namespace

// Rebuilds the tree from the mounted list in one pass. A tracker becomes a root, and a peripheral
// goes below the root whose CodigoAVL equals its CODIGOAVLS. This relies on the rows bringing a
// tracker before its peripherals. The cursor of qryEmUso_ ends past the last row, so a caller that
// needs a current row has to reposition it.
void TfrmVeiculoEdita::CarregarDispositivos() {
  trvDispositivos->clear();
  auto& t = *qryEmUso_;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const TDispositivosVeiculos d = DadosDaLinha(t);
    if (d.Rastreador) {
      AdicionarNo(d, TextoNo(t), nullptr);
      continue;
    }
    // A peripheral whose tracker is not on the vehicle is not shown.
    const long long avl = Inteiro(t.ValorCampo("CODIGOAVLS"));
    for (int i = 0; i < trvDispositivos->topLevelItemCount(); ++i) {
      auto* raiz = trvDispositivos->topLevelItem(i);
      if (Dados(raiz).CodigoAVL() == avl) {
        AdicionarNo(d, TextoNo(t), raiz);
        break;
      }
    }
  }
  // Selecting the first root gives the add action a tracker to attach a peripheral to, without a
  // click from the user.
  if (auto* primeiro = trvDispositivos->topLevelItem(0)) {
    primeiro->setExpanded(true);
    trvDispositivos->setCurrentItem(primeiro);
  }
}

int TfrmVeiculoEdita::TecnologiaEscolhida() const {
  return cbxTecnologia->currentIndex() < 0 ? 0 : cbxTecnologia->currentData().toInt();
}

// Picks a technology when none is chosen, filters the free list by it and refreshes the actions.
// With no mounted unit and no choice, the technology is 0 and the free list is left closed; it is
// opened here or by the serial search, on first need.
void TfrmVeiculoEdita::AtualizarFiltroTecnologia() {
  if (!qryEmUso_->Vazia() && cbxTecnologia->currentIndex() < 0) {
    // Setting the index would otherwise fire cbxTecnologiaChange, which calls this same method
    // again. The block ends with the enclosing braces, so later choices by the user are heard.
    const QSignalBlocker bloqueio(cbxTecnologia);
    cbxTecnologia->setCurrentIndex(
        cbxTecnologia->findData(static_cast<int>(Inteiro(qryEmUso_->ValorCampo("CODIGOTECNOLOGIA")))));
  }
  const int tecnologia = TecnologiaEscolhida();
  if (tecnologia != 0) {
    auto& d = *qryDisponiveis_;
    // The filter is renewed only if the list is closed, empty or standing on a unit of another
    // technology. With units of technology 3 showing, choosing 3 again changes nothing, so a list
    // narrowed by serial stays narrowed; choosing 5 sets the filter to CODIGOTECNOLOGIA=5.
    const bool outra = !d.Ativa() || d.Vazia() || Inteiro(d.ValorCampo("CODIGOTECNOLOGIA")) != tecnologia;
    if (outra) {
      if (!d.Ativa()) d.Abrir();
      d.DefinirFiltro("CODIGOTECNOLOGIA=" + std::to_string(tecnologia));
      d.DefinirFiltrado(true);
      d.Primeiro();
      modeloDisponiveis_->Recarregar();
      modeloDisponiveis_->ConfigurarColunas(*grdDisponiveis);
    }
  }
  AtualizarAcoes();
}

// Ignores the index changes made while FormShow fills the combo, and the cleared state, in which
// there is no technology to filter by.
void TfrmVeiculoEdita::cbxTecnologiaChange() {
  if (!exibindo_ && TecnologiaEscolhida() != 0) AtualizarFiltroTecnologia();
}

// Narrows the free list to the chosen technology and, when something was typed, to the serials
// that contain it. The technology is demanded first because it is part of the filter in both
// cases.
void TfrmVeiculoEdita::btnBuscarNumeroSerieClick() {
  const int tecnologia = TecnologiaEscolhida();
  if (tecnologia == 0) {
    Mensagem("Você deve informar primeiro a Tecnologia", this);
    return;
  }
  auto& d = *qryDisponiveis_;
  if (!d.Ativa()) d.Abrir();
  std::string filtro = "CODIGOTECNOLOGIA=" + std::to_string(tecnologia);
  const QString serie = edtNumeroSerie->text().trimmed();
  if (!serie.isEmpty()) {
    // Technology 3 with 45 typed gives (CODIGOTECNOLOGIA=3) AND (NUMERO_SERIE LIKE ...), the
    // pattern being built by CitarContem. A blank serial leaves the technology as the sole
    // condition, which brings the whole list back. With a serial the rows are ordered by it first;
    // without one RASTREADOR leads.
    filtro = "(" + filtro + ") AND (NUMERO_SERIE LIKE " + tabelas::CitarContem(serie.toStdString()) + ")";
    d.OrdenarPor({{"NUMERO_SERIE"}, {"RASTREADOR", true}, {"DESCRICAO"}});
  } else {
    d.OrdenarPor({{"RASTREADOR", true}, {"DESCRICAO"}, {"NUMERO_SERIE"}});
  }
  d.DefinirFiltro(filtro);
  d.DefinirFiltrado(true);
  d.Primeiro();
  modeloDisponiveis_->Recarregar();
  AtualizarAcoes();
}

// The one place that decides what can be moved: the source list must be open and not empty, and
// Modo must not be 2. It has to run after each move, since the last row of a list may just have
// left it. The add and remove guards repeat part of these tests, because an action can also be
// reached from the grid.
void TfrmVeiculoEdita::AtualizarAcoes() {
  const bool editavel = Modo != 2;
  actRemoverRegistro->setEnabled(editavel && qryEmUso_->Ativa() && !qryEmUso_->Vazia());
  actAdicionarRegistro->setEnabled(editavel && qryDisponiveis_->Ativa() && !qryDisponiveis_->Vazia());
  btnAdicionar->setEnabled(actAdicionarRegistro->isEnabled());
  btnRemover->setEnabled(actRemoverRegistro->isEnabled());
  actAutorizarEmpresa->setEnabled(editavel && qryEmpresasConveniadas_->Ativa() && !qryEmpresasConveniadas_->Vazia());
  actRevogarAutorizacao->setEnabled(editavel && qryEmpresasAutorizadas_->Ativa() && !qryEmpresasAutorizadas_->Vazia());
}

// Looks up the type of the current free unit among the company's contracted quantities. With 10
// contracted, 9 in use lets the unit through and 10 in use refuses it with a message. A null
// quantity, like a type that has no row, sets no limit.
bool TfrmVeiculoEdita::CotaDisponivel() {
  tabelas::Tabela cota("Empresa.DispositivosUtilizados", FonteCadastros());
  cota.DefinirParametro("EMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  cota.Abrir();
  const long long tipo = Inteiro(qryDisponiveis_->ValorCampo("CODIGO_TIPO"));
  for (cota.Primeiro(); !cota.Eof(); cota.Proximo()) {
    if (Inteiro(cota.ValorCampo("CODIGO")) != tipo) continue;
    const Valor& contratada = cota.ValorCampo("QUANTIDADE_CONTRATADA");
    // A type the company has no contract row for is not limited.
    if (contratada.Nulo() || Inteiro(cota.ValorCampo("QUANTIDADE_UTILIZADA")) < Inteiro(contratada)) return true;
    Mensagem("Há somente " + QString::number(Inteiro(contratada)) + " " + QTexto(cota, "DESCRICAO") +
                 " contratados pela empresa.\rNão é possível efetuar a associação do dispositivo. Verificar o "
                 "cadastro de Empresas.",
             this);
    return false;
  }
  return true;
}

// Not a pure test: it may move the selection to the tracker that a peripheral should join. A
// single node is selected as it is. With two or more nodes and a peripheral or nothing selected,
// the one tracker that has children is selected. The answer is true when the selection ends on a
// tracker; an empty tree gives false.
bool TfrmVeiculoEdita::RastreadorSelecionado() {
  int nos = 0;
  QTreeWidgetItemIterator it(trvDispositivos);
  for (; *it; ++it) ++nos;
  if (nos == 1) trvDispositivos->setCurrentItem(trvDispositivos->topLevelItem(0));
  if (nos >= 2 && !Dados(trvDispositivos->currentItem()).Rastreador) {
    // The one tracker that carries peripherals is meant; with two of them the user must choose.
    QTreeWidgetItem* comPerifericos = nullptr;
    int quantos = 0;
    for (int i = 0; i < trvDispositivos->topLevelItemCount(); ++i) {
      auto* raiz = trvDispositivos->topLevelItem(i);
      if (Dados(raiz).Rastreador && raiz->childCount() > 0) {
        comPerifericos = raiz;
        ++quantos;
      }
    }
    if (quantos >= 2) return false;
    if (quantos == 1) trvDispositivos->setCurrentItem(comPerifericos);
  }
  return trvDispositivos->currentItem() && Dados(trvDispositivos->currentItem()).Rastreador;
}

bool TfrmVeiculoEdita::DisponivelEhRastreador() const { return Texto(*qryDisponiveis_, "RASTREADOR") == "T"; }

// A tracker passes freely, and so does a unit for an empty tree. A peripheral must have the
// technology of the selected node, so RastreadorSelecionado has to run first to put the selection
// on its tracker.
bool TfrmVeiculoEdita::MesmaTecnologia() const {
  if (trvDispositivos->topLevelItemCount() == 0 || DisponivelEhRastreador()) return true;
  return Inteiro(qryDisponiveis_->ValorCampo("CODIGOTECNOLOGIA")) ==
         Dados(trvDispositivos->currentItem()).CodigoTecnologia;
}

// Searches the whole tree, not just the selected tracker's branch. Nodes of the other kind or of
// another technology are skipped. Among the rest, a tracker repeats at once, while a peripheral
// repeats only with the same identifier. So a tracker of technology 3 blocks a second one of 3 but
// not one of 5, and two peripherals with different identifiers can both be mounted.
bool TfrmVeiculoEdita::DispositivoJaAdicionado() {
  const TDispositivosVeiculos novo = DadosDaLinha(*qryDisponiveis_);
  bool repetido = false;
  for (QTreeWidgetItemIterator it(trvDispositivos); *it && !repetido; ++it) {
    const TDispositivosVeiculos d = Dados(*it);
    if (d.Rastreador != novo.Rastreador || d.CodigoTecnologia != novo.CodigoTecnologia) continue;
    repetido = novo.Rastreador || d.Identificador == novo.Identificador;
  }
  if (!repetido) return false;
  const QString nome = novo.Rastreador              ? QString("rastreador")
                       : novo.Identificador == "12" ? QString("CAN")
                                                    : QTexto(*qryDisponiveis_, "DESCRICAO");
  Mensagem(QString("Já existe um %1 adicionado.").arg(nome), this);
  return true;
}

// Checks first, then moves, so a refusal leaves the lists untouched. RastreadorSelecionado has to
// precede MesmaTecnologia, which reads the selection it may have made. The unit is then recorded
// in the mounted list, in the link table that the save sends, in montados_ for its CRC and in the
// tree, and leaves the free list at the end.
void TfrmVeiculoEdita::actAdicionarRegistroExecute() {
  try {
    auto& disp = *qryDisponiveis_;
    if (!disp.Ativa() || disp.Vazia()) return;
    if (!CotaDisponivel()) return;
    if (!RastreadorSelecionado() && !DisponivelEhRastreador()) {
      Mensagem("Você deve selecionar o rastreador ao qual o dispositivo irá se conectar", this);
      return;
    }
    if (!MesmaTecnologia()) {
      Mensagem("Os dispositivos devem ser da mesma tecnologia", this);
      return;
    }
    if (DispositivoJaAdicionado()) return;
    // MoverRegistro: into the mounted list, a link for the save, a node in the tree.
    const TDispositivosVeiculos d = DadosDaLinha(disp);
    // A peripheral takes the CodigoAVL of the selected tracker as its link; a tracker hangs from
    // nothing and stores 0. The checks above have made sure that a peripheral finds a tracker
    // selected here.
    QTreeWidgetItem* tracker = d.Rastreador ? nullptr : trvDispositivos->currentItem();
    const long long avl = d.Rastreador ? 0 : Dados(tracker).CodigoAVL();
    qryEmUso_->Acrescentar();
    CopiarLinha(disp, *qryEmUso_);
    qryEmUso_->DefinirValor("CODIGOAVLS", Valor(avl));
    qryEmUso_->Gravar();
    // The link needs a vehicle row to belong to, so a new vehicle that has none yet gets it before
    // the link is appended.
    if (Modo == 0 && qryVeiculo_->Vazia()) qryVeiculo_->Acrescentar();
    if (!qryLigacoes_->Ativa()) qryLigacoes_->Abrir();
    qryLigacoes_->Acrescentar();
    qryLigacoes_->DefinirValor("CODIGODISPOSITIVO", Valor(static_cast<long long>(d.Codigo)));
    qryLigacoes_->DefinirValor("CODIGOAVLS", Valor(avl));
    qryLigacoes_->Gravar();
    montados_.push_back({Texto(disp, "NUMERO_SERIE"), d.Identificador.toStdString()});
    auto* no = AdicionarNo(d, TextoNo(disp), tracker);
    trvDispositivos->setCurrentItem(no);
    // Deleted last, because the serial and the node's text are still read from this row.
    // Recarregar then makes the grid match the shortened table.
    disp.Excluir();
    modeloDisponiveis_->Recarregar();
    AtualizarAcoes();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.actAdicionarRegistroExecute", &e);
    TratarErroConexao(e);
  }
}

// Returns the selected unit to the free list. A tracker that still has peripherals is refused, as
// they would be left without the unit they hang from. The question comes before any change because
// a stored link is removed at the server straight away, and closing the editor without saving does
// not bring it back.
void TfrmVeiculoEdita::actRemoverRegistroExecute() {
  QTreeWidgetItem* no = trvDispositivos->currentItem();
  if (!no) return;
  const TDispositivosVeiculos d = Dados(no);
  try {
    // Puts the mounted list on the row of the selected node. The copy to the free list, the serial
    // and the final Excluir all act on that current row.
    if (qryEmUso_->Ativa()) qryEmUso_->Localizar("CODIGO", {Valor(static_cast<long long>(d.Codigo))});
    if (no->childCount() > 0) {
      Mensagem("Você deve primeiro remover os dispositivos associados.", this);
      return;
    }
    if (!PerguntarSimNao("Ao realizar essa operação, as alterações serão salvas.\rDeseja Continuar?", this)) return;
    if (!qryEmUso_->Ativa() || !qryDisponiveis_->Ativa()) {
      Mensagem("Houve falha ao realizar a alteração.", this);
      return;
    }
    if (!qryLigacoes_->Ativa()) qryLigacoes_->Abrir();
    if (qryLigacoes_->Localizar("CODIGODISPOSITIVO", {Valor(static_cast<long long>(d.Codigo))})) {
      const long long ligacao = Inteiro(qryLigacoes_->ValorCampo("CODIGO"));
      if (ligacao > 0) {
        // Stored at once: the link's removal alone. The vehicle's own edits wait for its save
        // and its checks, so a plate typed meanwhile is not written by taking a unit off.
        tabelas::Tabela ligacoes("Veiculos.Dispositivos", FonteCadastros());
        ligacoes.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
        ligacoes.Abrir();
        if (ligacoes.Localizar("CODIGO", {Valor(ligacao)})) {
          ligacoes.Excluir();
          ligacoes.AplicarAtualizacoes();
        }
      }
      // A link of this edit goes away unsent; a stored one is gone already.
      qryLigacoes_->Excluir();
    }
    qryDisponiveis_->Acrescentar();
    CopiarLinha(*qryEmUso_, *qryDisponiveis_);
    // Clears the tracker link copied along with the row: a free unit hangs from none.
    qryDisponiveis_->DefinirValor("CODIGOAVLS", Valor(0LL));
    qryDisponiveis_->Gravar();
    // Taken before the row is deleted. A unit mounted in this edit and taken off again must leave
    // montados_ too, or the save would draw a CRC for a unit that the vehicle no longer carries.
    const std::string serie = Texto(*qryEmUso_, "NUMERO_SERIE");
    std::erase_if(montados_, [&](const TMontado& m) { return m.Serie == serie; });
    // When the unit is the tracker found at loading, its code and serial are forgotten, so that
    // status requests and calibrations no longer address it.
    if (d.Rastreador && d.Codigo == codigoRastreador_) {
      codigoRastreador_ = 0;
      serieRastreador_.clear();
    }
    qryEmUso_->Excluir();
    // Deleting a QTreeWidgetItem also takes it out of its tree. d is a copy, so it does not depend
    // on the node.
    delete no;
    modeloDisponiveis_->Recarregar();
    AtualizarAcoes();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmVeiculoEdita.actRemoverRegistroExecute", &e);
    TratarErroConexao(e);
  }
}

// Item 0 is "Nenhum" with code 0, so GrupoEscolhido needs no special case for it. The vehicle's
// group is found by its code and not by its position, which depends on the sorting. A null group,
// or one missing from the list, leaves "Nenhum" selected.
void TfrmVeiculoEdita::CarregarGruposCG() {
  exibindo_ = true;
  cbxGruposCG->clear();
  cbxGruposCG->addItem("Nenhum", QVariant::fromValue(TGrupoCG{0}));
  tabelas::Tabela grupos("Veiculos.GrupoCG", FonteCadastros());
  grupos.Abrir();
  grupos.OrdenarPor("DESCRICAO");
  const long long atual = Inteiro(qryVeiculo_->Vazia() ? Valor() : qryVeiculo_->ValorCampo("CODIGO_GRUPO_CG"));
  int escolhido = 0;
  for (grupos.Primeiro(); !grupos.Eof(); grupos.Proximo()) {
    const int codigo = static_cast<int>(Inteiro(grupos.ValorCampo("CODIGO")));
    cbxGruposCG->addItem(QTexto(grupos, "DESCRICAO"), QVariant::fromValue(TGrupoCG{codigo}));
    // The item was just added at the end, so its index is count() - 1: for the first group, added
    // after "Nenhum", that is 1.
    if (codigo == atual) escolhido = cbxGruposCG->count() - 1;
  }
  grupos.Fechar();
  cbxGruposCG->setCurrentIndex(escolhido);
  exibindo_ = false;
}

// Asks for a profile and its password and compares it with the one kept under that profile's key
// in the configuration. A missing data module, no logged user and a wrong password all end in the
// same message. On success the profile's code is written into the logged user's record, so it
// stays in force after this method returns.
bool TfrmVeiculoEdita::AutenticarCG() {
  TfrmAutenticarCG dlg(this);
  if (ExecutarAutenticacao(dlg) != QDialog::Accepted) return false;
  // The dialog's first item selects entry 0 of PerfisCG and every other choice selects entry 3, so
  // that table must keep at least four entries in its present order.
  const bool produto = dlg.cbxTipo->currentIndex() == 0 && dlg.cbxTipo->currentText() == dlg.cbxTipo->itemText(0);
  const TPerfilCG& perfil = PerfisCG()[produto ? 0 : 3];
  TdmPrincipal* dm = ServicosListas().Modulo;
  const std::string guardada = dm ? dm->AbrirArquivoConfiguracao()->LerTexto("Seguranca", perfil.Chave) : std::string();
  if (!dm || !dm->UsuarioLogado() || !SenhaSegurancaConfere(dlg.edtSenha->text().toStdString(), guardada)) {
    Mensagem("Acesso Negado!", this);
    return false;
  }
  // The screen lists what the server gives this profile.
  const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado())->PermissaoCG = perfil.Codigo;
  return true;
}

// Opens the personalisation of the chosen group for this vehicle. The guards run in order: a
// group, the password, a stored vehicle. A Codigo of 0 or less means that the vehicle has no
// number at the server yet, so there is nothing the ranges could be attached to.
void TfrmVeiculoEdita::btnPersonalizarCGClick() {
  const int grupo = GrupoEscolhido();
  if (grupo == 0) {
    Mensagem("Selecione um Grupo de CG para Personalizar", this);
    return;
  }
  if (!AutenticarCG()) return;
  if (Codigo <= 0) {
    Mensagem("Para Personalizar uma CG é necessário que o veículo esteja salvo na base de dados", this);
    return;
  }
  TfrmVeiculoGrupoCG tela(this, {TecnologiaEscolhida(), Codigo, 1, grupo});
  if (ExecutarPersonalizacao(tela) != QDialog::Accepted) return;
  GarantirEdicao(*qryVeiculo_);
  // Set only when ranges really changed. It stops the save from copying the group's CRCs to a
  // vehicle that has none of its own; accepting the screen without a change still puts the vehicle
  // in edit.
  if (tela.FaixaAlterada) personalizado_ = true;
}

int TfrmVeiculoEdita::GrupoEscolhido() const {
  return cbxGruposCG->currentIndex() < 0 ? 0 : cbxGruposCG->currentData().value<TGrupoCG>().Codigo;
}

// Adds one entry to UltimoEnvioCG from the first row of a table that the caller has already
// narrowed to one unit, by filter or by parameter. A closed or empty table adds nothing, which is
// how units that are not mounted drop out. The group is the one chosen on the screen, and the CRC
// travels as decimal text, with a minus sign when the 32-bit value is negative.
void TfrmVeiculoEdita::AdicionarVeiculoAtualizarCG(tabelas::Tabela& dispositivos, int32_t crc) {
  if (!dispositivos.Ativa() || dispositivos.Vazia()) return;
  dispositivos.Primeiro();
  TEntradaEnvioCG e;
  e.CodigoVeiculo = static_cast<int>(Inteiro(dispositivos.ValorCampo("CODIGOVEICULO")));
  e.CodigoGrupoCGVeiculo = GrupoEscolhido();
  e.CodigoDispositivo = static_cast<int>(Inteiro(dispositivos.ValorCampo("CODIGODISPOSITIVO")));
  e.CodigoTipoDispositivo = static_cast<int>(Inteiro(dispositivos.ValorCampo("CODIGOTIPODISPOSITIVO")));
  e.NumeroSerie = Texto(dispositivos, "ZORO");
  e.NovoCRC = std::to_string(crc);
  e.IdentificadorDispositivo = Texto(dispositivos, "IDENTIFICADOR");
  UltimoEnvioCG.push_back(std::move(e));
}

}  // namespace cliente

namespace cliente {

namespace {

// Builds one company grid and hands its model back through the reference, because the caller needs
// it later for Recarregar. The model is a child of the grid and goes with it.
QTableView* GradeEmpresas(QWidget* pai, const char* nome, ModeloTabela*& modelo, tabelas::Tabela& t) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  modelo = new ModeloTabela(t, g);
  g->setModel(modelo);
  // The arrows act on the table's current row, so the selection has to move it. The lambda keeps
  // its own copy of the model pointer and does not depend on the parameter after the return.
  QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [m = modelo](const QModelIndex& i) {
    if (i.isValid()) m->IrParaLinha(i.row());
  });
  return g;
}

}  // namespace

void TfrmVeiculoEdita::MontarEmpresas() {
  tsEmpresas = new QWidget(pgcVeiculo);
  tsEmpresas->setObjectName("tsEmpresas");
  pgcVeiculo->addTab(tsEmpresas, "Empresas Autorizadas");
  auto* h = new QHBoxLayout(tsEmpresas);
  auto* autorizadas = new QGroupBox("Empresas Autorizadas", tsEmpresas);
  auto* la = new QVBoxLayout(autorizadas);
  grdEmpresasAutorizadas =
      GradeEmpresas(autorizadas, "grdEmpresasAutorizadas", modeloAutorizadas_, *qryEmpresasAutorizadas_);
  la->addWidget(grdEmpresasAutorizadas);
  h->addWidget(autorizadas, 1);
  actAutorizarEmpresa = new QAction("<", this);
  actRevogarAutorizacao = new QAction(">", this);
  connect(actAutorizarEmpresa, &QAction::triggered, this, [this] { actAutorizarEmpresaExecute(); });
  connect(actRevogarAutorizacao, &QAction::triggered, this, [this] { actRevogarAutorizacaoExecute(); });
  auto* setas = new QVBoxLayout;
  setas->addStretch();
  for (QAction* a : {actAutorizarEmpresa, actRevogarAutorizacao}) {
    auto* b = new QPushButton(a->text(), tsEmpresas);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
    setas->addWidget(b);
  }
  setas->addStretch();
  h->addLayout(setas);
  auto* conveniadas = new QGroupBox("Empresas Conveniadas", tsEmpresas);
  auto* lc = new QVBoxLayout(conveniadas);
  grdEmpresasConveniadas =
      GradeEmpresas(conveniadas, "grdEmpresasConveniadas", modeloConveniadas_, *qryEmpresasConveniadas_);
  lc->addWidget(grdEmpresasConveniadas);
  h->addWidget(conveniadas, 1);
  // A double click or Enter on an agreed company authorises it. The other grid has no such
  // shortcut: revoking goes through the arrow.
  connect(grdEmpresasConveniadas, &QTableView::activated, this, [this] {
    if (actAutorizarEmpresa->isEnabled()) actAutorizarEmpresa->trigger();
  });
}

// Moves the current company from the agreed list to the authorised one. Both are display lists
// that send nothing; the authorisation that the save stores is the row appended to
// qryAutorizados_, so the two steps have to stay together.
void TfrmVeiculoEdita::actAutorizarEmpresaExecute() {
  auto& de = *qryEmpresasConveniadas_;
  if (!de.Ativa() || de.Vazia()) return;
  // A vehicle still being inserted is posted to the local table first, so that the authorisation
  // is appended under a finished master row. This does not send it: the save puts it in edit again
  // and stores it.
  if (qryVeiculo_->Estado() == tabelas::EstadoTabela::Insercao) qryVeiculo_->Gravar();
  if (qryVeiculo_->Vazia()) qryVeiculo_->Acrescentar();
  const Valor empresa = de.ValorCampo("CODIGO");
  qryEmpresasAutorizadas_->Acrescentar();
  CopiarLinha(de, *qryEmpresasAutorizadas_);
  qryEmpresasAutorizadas_->Gravar();
  if (!qryAutorizados_->Ativa()) qryAutorizados_->Abrir();
  qryAutorizados_->Acrescentar();
  qryAutorizados_->DefinirValor("CODIGOEMPRESA", empresa);
  qryAutorizados_->Gravar();
  // Removed after the copy, since CopiarLinha reads this row.
  de.Excluir();
  modeloAutorizadas_->Recarregar();
  modeloConveniadas_->Recarregar();
  AtualizarAcoes();
}

// The way back: the company returns to the agreed list and its authorisation is deleted from
// qryAutorizados_, found by the company's number. The deletion takes effect with the vehicle's
// save. If no authorisation is found, just the two lists change.
void TfrmVeiculoEdita::actRevogarAutorizacaoExecute() {
  auto& de = *qryEmpresasAutorizadas_;
  if (!de.Ativa() || de.Vazia()) return;
  const Valor empresa = de.ValorCampo("CODIGO");
  qryEmpresasConveniadas_->Acrescentar();
  CopiarLinha(de, *qryEmpresasConveniadas_);
  qryEmpresasConveniadas_->Gravar();
  if (!qryAutorizados_->Ativa()) qryAutorizados_->Abrir();
  if (qryAutorizados_->Localizar("CODIGOEMPRESA", {empresa})) qryAutorizados_->Excluir();
  de.Excluir();
  modeloAutorizadas_->Recarregar();
  modeloConveniadas_->Recarregar();
  AtualizarAcoes();
}

}  // namespace cliente

namespace cliente {

// Builds the page of periods. It differs from the unit and company pages in that nothing here
// waits for the vehicle's save: each action opens the period editor, which stores for itself, and
// the list is then read again from the server.
void TfrmVeiculoEdita::MontarNaoTelemetria() {
  tsNaoTelemetria = new QWidget(pgcVeiculo);
  tsNaoTelemetria->setObjectName("tsNaoTelemetria");
  pgcVeiculo->addTab(tsNaoTelemetria, "Período a Desconsiderar Telemetria");
  auto* l = new QVBoxLayout(tsNaoTelemetria);
  auto* barra = new QToolBar(tsNaoTelemetria);
  actNovoPeriodoNaoTelemetria = barra->addAction("&Novo");
  actApagaPeriodoNaoTelemetria = barra->addAction("Apagar");
  actEditaPeriodoNaoTelemetria = barra->addAction("Editar");
  actMostrarPeriodoNaoTelemetria = barra->addAction("Detalhe");
  connect(actNovoPeriodoNaoTelemetria, &QAction::triggered, this, [this] { actNovoPeriodoNaoTelemetriaExecute(); });
  connect(actApagaPeriodoNaoTelemetria, &QAction::triggered, this, [this] { actApagaPeriodoNaoTelemetriaExecute(); });
  connect(actEditaPeriodoNaoTelemetria, &QAction::triggered, this, [this] { actEditaPeriodoNaoTelemetriaExecute(); });
  connect(actMostrarPeriodoNaoTelemetria, &QAction::triggered, this,
          [this] { actMostrarPeriodoNaoTelemetriaExecute(); });
  l->addWidget(barra);
  grdNaoTelemetria = new QTableView(tsNaoTelemetria);
  grdNaoTelemetria->setObjectName("grdNaoTelemetria");
  grdNaoTelemetria->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdNaoTelemetria->setSelectionMode(QAbstractItemView::SingleSelection);
  grdNaoTelemetria->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdNaoTelemetria->verticalHeader()->hide();
  modeloNaoTelemetria_ = new ModeloTabela(*qryNaoTelemetria_, grdNaoTelemetria);
  grdNaoTelemetria->setModel(modeloNaoTelemetria_);
  connect(grdNaoTelemetria->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (i.isValid()) modeloNaoTelemetria_->IrParaLinha(i.row());
          });
  // Rows and header are wired apart: a double click on a row edits or shows it, a click on a
  // column title sorts.
  connect(grdNaoTelemetria, &QTableView::doubleClicked, this, [this] { grdNaoTelemetriaDblClick(); });
  connect(grdNaoTelemetria->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdNaoTelemetriaTitleClick(c); });
  l->addWidget(grdNaoTelemetria);
}

void TfrmVeiculoEdita::AtualizarPeriodos() {
  auto& p = *qryNaoTelemetria_;
  // The active index is noted before the table closes and set again after the indexes have been
  // recreated on the reopened table, so the user's sorting survives a reload. At the first load
  // there is none and the server's order stands.
  const std::string indice = p.Ativa() ? p.Indice() : std::string();
  p.Fechar();
  p.DefinirParametro("CODIGO_VEICULO", Valor(static_cast<long long>(Codigo)));
  p.Abrir();
  for (const char* campo : {"DATAHORAINICIO", "DATAHORAFIM", "OBSERVACAO"}) {
    // Two indexes for each of three fields, named idx + field + Asc or Desc.
    // grdNaoTelemetriaTitleClick builds the same names, so the pattern and the list of fields must
    // be changed in both places.
    p.AdicionarIndice(std::string("idx") + campo + "Asc", campo);
    tabelas::OpcoesIndice descendente;
    descendente.Descendente = true;
    p.AdicionarIndice(std::string("idx") + campo + "Desc", campo, descendente);
  }
  if (!indice.empty()) p.DefinirIndice(indice);
  p.Primeiro();
  modeloNaoTelemetria_->Recarregar();
  modeloNaoTelemetria_->ConfigurarColunas(*grdNaoTelemetria);
}

// The first click on a column sorts ascending, the next descending, and so on in turn:
// idxDATAHORAFIMAsc, then idxDATAHORAFIMDesc, then Asc again. Coming from another column starts
// with ascending. Columns other than the three indexed ones are ignored.
void TfrmVeiculoEdita::grdNaoTelemetriaTitleClick(int coluna) {
  try {
    const QString campo = modeloNaoTelemetria_->Campo(coluna);
    if (campo != "DATAHORAINICIO" && campo != "DATAHORAFIM" && campo != "OBSERVACAO") return;
    const std::string asc = "idx" + campo.toStdString() + "Asc";
    qryNaoTelemetria_->DefinirIndice(qryNaoTelemetria_->Indice() == asc ? "idx" + campo.toStdString() + "Desc" : asc);
    qryNaoTelemetria_->Primeiro();
    modeloNaoTelemetria_->Recarregar();
  } catch (const std::exception&) {
    // A list that cannot be sorted stays as it is.
  }
}

// Period number, start and end are passed as 0, which stands for a new period. CarregarEventos
// answers true when the vehicle has no events; the dialog is then not shown, as there would be
// nothing to ignore.
void TfrmVeiculoEdita::actNovoPeriodoNaoTelemetriaExecute() {
  TfrmPeriodoNaoTelemetriaEdita d(this, *qryNaoTelemetria_, Codigo, 0, 0, 0, 0);
  if (d.CarregarEventos()) {
    Mensagem("Veículo não possui eventos associados. Verificar vínculo com grupo de controles.", this);
    return;
  }
  if (d.exec() == QDialog::Accepted) AtualizarPeriodos();
}

// Passes the number and interval of the current row. ComoDecimal gives the dates as day numbers
// with the time as fraction, the form TDateTime takes. The original interval matters to the period
// editor, which reprocesses it as well as the new one.
void TfrmVeiculoEdita::actEditaPeriodoNaoTelemetriaExecute() {
  auto& p = *qryNaoTelemetria_;
  if (!p.Ativa() || p.Vazia()) {
    Mensagem("Nenhum registro para Editar.", this);
    return;
  }
  TfrmPeriodoNaoTelemetriaEdita d(this, p, Codigo, static_cast<int>(Inteiro(p.ValorCampo("CODIGO"))),
                                  p.ValorCampo("DATAHORAINICIO").ComoDecimal(),
                                  p.ValorCampo("DATAHORAFIM").ComoDecimal(), 1);
  if (d.exec() == QDialog::Accepted) AtualizarPeriodos();
}

// Opens the same editor in mode 2. Its result is not looked at and the list is not read again, as
// viewing changes nothing.
void TfrmVeiculoEdita::actMostrarPeriodoNaoTelemetriaExecute() {
  auto& p = *qryNaoTelemetria_;
  if (!p.Ativa() || p.Vazia()) {
    Mensagem("Nenhum registro para Mostrar.", this);
    return;
  }
  TfrmPeriodoNaoTelemetriaEdita d(this, p, Codigo, static_cast<int>(Inteiro(p.ValorCampo("CODIGO"))),
                                  p.ValorCampo("DATAHORAINICIO").ComoDecimal(),
                                  p.ValorCampo("DATAHORAFIM").ComoDecimal(), 2);
  d.exec();
}

// Deletes through the period editor without showing it, so the interval is counted again as in any
// other save. Because exec() is not called, PreencherCampos has to be called by hand, and Apagando
// must be set before actGravarExecute turns the save into a deletion. Mode 1 is used, as for an
// edit.
void TfrmVeiculoEdita::actApagaPeriodoNaoTelemetriaExecute() {
  auto& p = *qryNaoTelemetria_;
  if (!p.Ativa() || p.Vazia()) {
    Mensagem("Nenhum registro para Apagar.", this);
    return;
  }
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  try {
    TfrmPeriodoNaoTelemetriaEdita d(this, p, Codigo, static_cast<int>(Inteiro(p.ValorCampo("CODIGO"))),
                                    p.ValorCampo("DATAHORAINICIO").ComoDecimal(),
                                    p.ValorCampo("DATAHORAFIM").ComoDecimal(), 1);
    d.PreencherCampos();
    d.Apagando = true;
    d.actGravarExecute();
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmVeiculoEdita.actApagaPeriodoNaoTelemetriaExecute -> ") + e.what());
  }
  // Also runs after an error, so the list shows what the server really holds.
  AtualizarPeriodos();
}

void TfrmVeiculoEdita::grdNaoTelemetriaDblClick() {
  if (actEditaPeriodoNaoTelemetria->isEnabled())
    actEditaPeriodoNaoTelemetriaExecute();
  else
    actMostrarPeriodoNaoTelemetriaExecute();
}

}  // namespace cliente

namespace cliente {

// ---------------------------------------------------------------- "Calibração"

void TfrmVeiculoEdita::MontarCalibracao() {
  // The two calibration tables are created here and not with the others in Montar. The first must
  // exist before the grid's model is built over it; neither is opened until the tracker is known.
  qryCalibracao_ = std::make_unique<tabelas::Tabela>("Veiculos.CalibracaoHodometro", FonteCadastros());
  qryUltimoHodometro_ = std::make_unique<tabelas::Tabela>("Veiculos.CalibracaoUltimoHodometro", FonteCadastros());
  tsCalibracao = new QWidget(pgcVeiculo);
  tsCalibracao->setObjectName("tsCalibracao");
  pgcVeiculo->addTab(tsCalibracao, "Calibração");
  auto* l = new QVBoxLayout(tsCalibracao);
  auto* historico = new QGroupBox("Histórico de Calibragem do Hodômetro", tsCalibracao);
  auto* lh = new QVBoxLayout(historico);
  grdCalibracao = new QTableView(historico);
  grdCalibracao->setObjectName("grdCalibracao");
  grdCalibracao->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCalibracao->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCalibracao->verticalHeader()->hide();
  modeloCalibracao_ = new ModeloTabela(*qryCalibracao_, grdCalibracao);
  grdCalibracao->setModel(modeloCalibracao_);
  lh->addWidget(grdCalibracao);
  l->addWidget(historico, 1);
  auto* calibrar = new QGroupBox("Calibrar Hodômetro", tsCalibracao);
  auto* g = new QHBoxLayout(calibrar);
  actLocalizacaoAtual = new QAction("Obter Localização Atual", this);
  btnSolicitarStatus = new QPushButton("Solicitar Status", calibrar);
  btnSolicitarStatus->setObjectName("btnSolicitarStatus");
  g->addWidget(btnSolicitarStatus);
  g->addWidget(new QLabel("Hodômetro :", calibrar));
  // Digits alone, so no sign or separator gets in. An empty field passes the validator too, which
  // is why btnCalibrarClick tests for it.
  auto* digitos = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  edtHodometro = new QLineEdit(calibrar);
  edtHodometro->setObjectName("edtHodometro");
  edtHodometro->setValidator(digitos);
  g->addWidget(edtHodometro);
  edtStatus = new QLineEdit("Status", calibrar);
  edtStatus->setObjectName("edtStatus");
  g->addWidget(edtStatus);
  btnCalibrar = new QPushButton("Calibrar", calibrar);
  btnCalibrar->setObjectName("btnCalibrar");
  g->addWidget(btnCalibrar);
  l->addWidget(calibrar);
  connect(btnSolicitarStatus, &QPushButton::clicked, actLocalizacaoAtual, &QAction::trigger);
  connect(actLocalizacaoAtual, &QAction::triggered, this, [this] { actLocalizacaoAtualExecute(); });
  connect(btnCalibrar, &QPushButton::clicked, this, [this] { btnCalibrarClick(); });
}

// Reads the history for the vehicle and its tracker and locks the calibration fields, which
// AtualizarHodometro unlocks once a reading was fetched. It needs codigoRastreador_ set. It runs
// at the load and again after each stored calibration, registering the same editor each time.
void TfrmVeiculoEdita::AbrirCalibracao() {
  auto& c = *qryCalibracao_;
  c.Fechar();
  c.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
  c.DefinirParametro("CODIGODISPOSITIVO", Valor(static_cast<long long>(codigoRastreador_)));
  c.Abrir();
  modeloCalibracao_->Recarregar();
  modeloCalibracao_->ConfigurarColunas(*grdCalibracao);
  for (QWidget* w : std::initializer_list<QWidget*>{edtStatus, edtHodometro, btnCalibrar}) w->setEnabled(false);
  // The status request's answers reach this editor through the data module, on the event
  // receiver's thread: they are queued to the editor's own.
  if (auto* dm = ServicosListas().Modulo)
    dm->RegistrarEditorVeiculo(this, [this](int64_t pendencia, int status) {
      // The editor is the context object, so the call runs on its thread and Qt drops it if the
      // editor is destroyed while the call is still queued.
      QMetaObject::invokeMethod(
          this, [this, pendencia, status] { StatusComando(pendencia, status); }, Qt::QueuedConnection);
    });
}

// Answers are matched by number against the request last accepted. 0 means that none is
// outstanding, so everything is ignored. A state other than executed changes the text and keeps
// waiting; the executed state starts the delayed reading of the odometer.
void TfrmVeiculoEdita::StatusComando(int64_t pendencia, int status) {
  if (ultimaPendencia_ == 0 || pendencia != ultimaPendencia_) return;
  if (status != static_cast<int>(ServidorDataBase_Intf::StatusPendencia_spExecutado)) {
    edtStatus->setText("Executando Comando");
    return;
  }
  // The newest periodic report may still be on its way: it is read a moment later, without
  // holding the window.
  QTimer::singleShot(EsperaHodometroMs, this, [this] { AtualizarHodometro(); });
}

void TfrmVeiculoEdita::AtualizarHodometro() {
  auto& u = *qryUltimoHodometro_;
  u.Fechar();
  u.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
  u.DefinirParametro("CODIGODISPOSITIVO", Valor(static_cast<long long>(codigoRastreador_)));
  // TDateTime counts days, so floor cuts the time off: 45000.75 becomes 45000.0, the start of that
  // day.
  u.DefinirParametro("DATA", Valor(std::floor(plataforma::Agora())));
  u.Abrir();
  // Cleared before reading, so an empty answer leaves the defaults instead of the previous
  // position. btnCalibrarClick stores these values beside the typed odometer.
  leitura_ = {};
  if (!u.Vazia()) {
    leitura_.Latitude = Inteiro(u.ValorCampo("LATITUDE"));
    leitura_.Longitude = Inteiro(u.ValorCampo("LONGITUDE"));
    leitura_.Hodometro = Inteiro(u.ValorCampo("HODOMETRO"));
    leitura_.Tipo = Texto(u, "TIPO");
  }
  u.Fechar();
  edtStatus->setText(QString::number(leitura_.Hodometro));
  edtHodometro->setEnabled(true);
  btnCalibrar->setEnabled(true);
}

// Asks the tracker for its status. The steps narrow down: the tracker must be connected, the
// command must be found, its parameter must need no typing and the user must agree; a failure at
// one of them ends the method with nothing sent. The answer is not awaited here but arrives later
// in StatusComando.
void TfrmVeiculoEdita::actLocalizacaoAtualExecute() {
  {
    tabelas::Tabela conectado("Veiculos.CalibracaoVerificarStatusAVL", FonteCadastros());
    conectado.DefinirParametro("CODIGODISPOSITIVO", Valor(static_cast<long long>(codigoRastreador_)));
    conectado.Abrir();
    if (conectado.Vazia()) {
      Mensagem("Não é possível solicitar Status.\rEquipamento desconectado.", this);
      return;
    }
  }
  setores::TfrmParametrosRastreamento parametros(this);
  tabelas::Tabela comando("Veiculos.CalibracaoSolicitacaoStatus", FonteCadastros());
  comando.Abrir();
  if (comando.Vazia()) {
    Mensagem("Não foi possível enviar o comando.", this);
    return;
  }
  parametros.SetDescricaoComando(actLocalizacaoAtual->text());
  comando.Primeiro();
  setores::TComandosDispositivos c(
      codigoRastreador_, static_cast<int32_t>(Inteiro(comando.ValorCampo("CODIGO_COMANDO"))),
      QTexto(comando, "IDENTIFICADOR_COMANDO"), "00", "10", QTexto(comando, "RESPOSTACOMANDO"),
      QTexto(comando, "AGUARDAR_RECONEXAO"), QTexto(comando, "TIMEOUT_RECONEXAO"));
  setores::TParametrosComando p;
  p.Codigo = p.Indice = static_cast<int32_t>(Inteiro(comando.ValorCampo("CODIGO_PARAMETRO")));
  p.Descricao = QTexto(comando, "DESCRICAO_PARAMETRO");
  p.Valor = QTexto(comando, "VALORFIXO");
  p.Mascara = QTexto(comando, "MASCARA");
  p.InvisivelPV = Texto(comando, "INVISIVEL_PLANOVIAGEM") == "T";
  const QString escala = QTexto(comando, "ESCALA");
  // A scale made of a lone colon is replaced by 01:01; other text passes unchanged, an empty one
  // included.
  p.Escala = escala.trimmed() == ":" ? QString("01:01") : escala;
  const QString arredondamento = QTexto(comando, "ARREDONDAMENTO");
  // An empty rounding flag counts as "T".
  p.Arredondamento = arredondamento.isEmpty() ? QString("T") : arredondamento;
  p.TamanhoBytes = static_cast<int32_t>(Inteiro(comando.ValorCampo("TAMANHOBYTES")));
  // The limits are read as decimals and cut to whole numbers, so 10.7 becomes 10; a null becomes
  // 0.
  p.IntervaloMinimo = static_cast<int32_t>(
      comando.ValorCampo("INTERVALOMINIMO").Nulo() ? 0 : comando.ValorCampo("INTERVALOMINIMO").ComoDecimal());
  p.IntervaloMaximo = static_cast<int32_t>(
      comando.ValorCampo("INTERVALOMAXIMO").Nulo() ? 0 : comando.ValorCampo("INTERVALOMAXIMO").ComoDecimal());
  p.TipoCampo = QTexto(comando, "TIPO_CAMPO");
  c.AdicionarParametro(p);
  // Only a command whose value needs no typing is sent; the dialog is never shown here.
  if (!parametros.MontarParametros(c)) return;
  if (Confirmar("Deseja realmente solicitar o Status do veículo?", this) != 1) return;
  // The parameters travel as NAME=value entries joined by a lone carriage return, not CR LF. The
  // count is fixed at 1 because exactly one parameter was added to c above; adding another would
  // need both a new count and its own group of entries.
  const QString texto = QStringList{QString("TimeOut=%1").arg(c.TimeOutReconexao),
                                    "TotalParametros=1",
                                    QString("ESCALA=%1").arg(p.Escala),
                                    QString("ARREDONDAMENTO=%1").arg(p.Arredondamento),
                                    QString("TAMANHOBYTES=%1").arg(p.TamanhoBytes),
                                    "TIPO_CAMPO=S",
                                    QString("VALOR=%1").arg(p.Valor)}
                            .join('\r');
  EnviarComandoServidor(codigoRastreador_, c.CodigoComando, QString(), c.RespostaComando, c.TimeOutReconexao,
                        c.AguardarReconexao, texto, "10", "00", c.IdentificadorComando,
                        QTexto(comando, "DESCRICAO_COMANDO"));
  edtStatus->setText("Solicitação Enviada");
}

// Sends one command to the server and returns the number of the pending request, or 0 for a
// failure: no data module, an unreadable time limit, no answer in time or a refusal. That number
// is kept in ultimaPendencia_, by which StatusComando recognises the answers. Standard exceptions
// are logged and do not reach the caller.
int64_t TfrmVeiculoEdita::EnviarComandoServidor(int CodigoDispositivo, int CodigoComando,
                                                const QString& InformacaoAdicional, const QString& RespostaComando,
                                                const QString& TimeOutReconexao, const QString& AguardarReconexao,
                                                const QString& Parametros, const QString& IdentificadorTecnologia,
                                                const QString& IdentificadorDispositivo,
                                                const QString& IdentificadorComando, const QString& Descricao) {
  // Lets the window handle what is waiting, such as repainting after the question was closed,
  // before the request begins.
  QCoreApplication::processEvents();
  // Forgotten before sending, so a late answer to an earlier request is not taken for this one.
  ultimaPendencia_ = 0;
  auto* dm = ServicosListas().Modulo;
  if (!dm) return 0;
  try {
    // Only the first five characters count: "00:05:00" is read as 00:05. A text that is not a
    // valid time throws, so a command without a usable limit is not sent.
    const QTime limite = QTime::fromString(TimeOutReconexao.left(5), "hh:mm");
    if (!limite.isValid()) throw Exception("tempo limite inválido: " + TimeOutReconexao.toStdString());
    TipoGeoReferenciamento_Intf::TComandoDispositivo k;
    k.CodigoAVL = CodigoDispositivo;
    k.CodigoDispositivo = CodigoDispositivo;
    k.CodigoComando = CodigoComando;
    k.CodigoVeiculo = Codigo;
    k.Descricao = Descricao.toStdString();
    k.IdentificadorComando = IdentificadorComando.toStdString();
    k.IdentificadorDispositivo = IdentificadorDispositivo.toStdString();
    k.IdentificadorTecnologia = IdentificadorTecnologia.toStdString();
    k.InformacaoAdicional = InformacaoAdicional.toStdString();
    k.Parametros = Parametros.toStdString();
    k.NumeroSerie = serieRastreador_.toStdString();
    k.AguardarReconexao = AguardarReconexao.toStdString();
    // The limit goes out as a fraction of a day: 00:05 is 300000 ms, and 300000 / 86400000 is
    // about 0.00347.
    k.DataHoraTimeOut = limite.msecsSinceStartOfDay() / 86400000.0;
    k.RespostaComando = RespostaComando.toStdString();
    k.Status = "P";
    auto servidor = ServidorDataBase_Async::CoServidorDB_Async::Create(dm->CanalTCP_DB());
    // The call is split in three: Invoke starts it, AguardarResposta waits for the answer, and
    // Retrieve collects the result and so has to come last. k lives until the end of the block,
    // beyond all three.
    servidor->Invoke_EnviarComandoDispositivo(&k);
    // The window keeps answering while the server is asked, up to the request time-out.
    if (!AguardarResposta(*servidor, std::chrono::milliseconds(100), EsperaMensagens::Com))
      throw Exception("sem resposta do servidor no tempo limite");
    const int64_t codigo = servidor->Retrieve_EnviarComandoDispositivo();
    // The server answers -1 for a command it refused, 0 when its queue is full.
    ultimaPendencia_ = codigo > 0 ? codigo : 0;
    return ultimaPendencia_;
  } catch (const std::exception& e) {
    dm->Log().Adicionar("Erro ao inserir nova Pendencia: " + Descricao.toStdString(), false, {}, stError);
    dm->Log().AdicionarErroCritico(&e, "EnviarComandoServidor", false);
    return 0;
  }
}

// Stores a calibration: the typed odometer beside the position and the pulses of the last reading
// in leitura_. That reading comes from AtualizarHodometro, which is also what unlocks the button
// the first time.
void TfrmVeiculoEdita::btnCalibrarClick() {
  const QString digitado = edtHodometro->text().trimmed();
  if (digitado.isEmpty()) {
    Mensagem("Favor informar Hodômetro", this);
    edtHodometro->setFocus();
    return;
  }
  bool ok = false;
  long long hodometro = digitado.toLongLong(&ok);
  // Digits beyond the range of a 64-bit number do not convert and count as 0.
  if (!ok) hodometro = 0;
  auto& c = *qryCalibracao_;
  c.Primeiro();
  // The first row is taken as the latest calibration, so this comparison depends on the order in
  // which the query brings the history. No history gives 0, and then no question is asked.
  const long long ultimo = c.Vazia() ? 0 : Inteiro(c.ValorCampo("HODOMETRO"));
  // A lower value is allowed but has to be confirmed: with 120000 stored, 119500 asks and 120000
  // does not. Answering no returns to the field with nothing stored.
  if (ultimo > hodometro &&
      !PerguntarSimNao(QString("O valor de hodômetro digitado é menor do que o registrado anteriormente (%1).\r"
                               "Deseja continuar assim mesmo?")
                           .arg(ultimo),
                       this)) {
    edtHodometro->setFocus();
    return;
  }
  c.Acrescentar();
  c.DefinirValor("CODIGO", Valor(static_cast<long long>(c.ProximaChaveTemporaria())));
  c.DefinirValor("CODIGOVEICULO", Valor(static_cast<long long>(Codigo)));
  c.DefinirValor("CODIGODISPOSITIVO", Valor(static_cast<long long>(codigoRastreador_)));
  c.DefinirValor("DATAHORA", Valor(plataforma::Agora()));
  c.DefinirValor("LATITUDE", Valor(leitura_.Latitude));
  c.DefinirValor("LONGITUDE", Valor(leitura_.Longitude));
  // The two odometer fields differ: PULSOS_ACUMULADOS keeps what the tracker reported and
  // HODOMETRO what the user typed.
  c.DefinirValor("PULSOS_ACUMULADOS", Valor(leitura_.Hodometro));
  c.DefinirValor("HODOMETRO", Valor(hodometro));
  c.DefinirValor("TIPO", Valor(leitura_.Tipo));
  c.Gravar();
  // Stored at once, not with the vehicle's save. A row the server refused goes away with its
  // error: kept pending, the next "Calibrar" would send it again beside the new one.
  try {
    c.AplicarAtualizacoes();
  } catch (...) {
    // Takes the refused row out of the pending changes, and the reload of the model out of the
    // grid. The error then goes on to the caller, so the lines below do not run.
    c.CancelarAlteracoes();
    modeloCalibracao_->Recarregar();
    throw;
  }
  // Reads the history again to show the stored row. AbrirCalibracao also locks the fields, so the
  // next two lines open them again for a further calibration; they must stay after this call.
  AbrirCalibracao();
  edtHodometro->setEnabled(true);
  btnCalibrar->setEnabled(true);
}

}  // namespace cliente
