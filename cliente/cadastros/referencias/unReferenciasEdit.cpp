/*
 * Edits one reference: its address, type, radius, colours, map position, area and technology
 * flags. Montar builds the controls and tables, then CarregarDados, NovaReferencia or
 * MapaInserirReferencia fills the record, and the first show opens whatever is still closed. Bound
 * controls are refreshed by ExibirCampos, and MostrarValores and MostrarTipos cover the rest, so
 * code that changes the record calls them afterwards. Coordinates are kept as integers in
 * millionths of a degree. The save completes the record, lets the base store it, and only then
 * writes the area and updates the operations' caches.
 */
#include "cliente/cadastros/referencias/unReferenciasEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCliRefComum.h"
#include "cliente/comum/uRegrasClientes.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/unAreasCliRef.h"
#include "cliente/comum/uMapaCliRef.h"
#include "cliente/comum/unReferenciasFlagTecnologias.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Passed with the address lookups as their origin and reused as the place name in the log.
constexpr const char* kOrigemMapa = "TfrmReferenciasEdit.MapaInserirReferencia";
// Outside view mode a customised colour left at 0 shows grey (marker) and blue (label).
constexpr long long kCinza = 0x808080, kAzul = 0xFF0000;

// Does nothing when no log service is set, so catch blocks can call it freely.
void Log(const char* onde, const std::exception& e) {
  if (ServicosListas().Log) ServicosListas().Log(onde, &e);
}

}  // namespace

TfrmReferenciasEdit::TfrmReferenciasEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmReferenciasEdit") { Montar(); }

TfrmReferenciasEdit::TfrmReferenciasEdit(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmReferenciasEdit", codigo, std::move(valores), modo) {
  Montar();
}

TfrmReferenciasEdit::~TfrmReferenciasEdit() = default;

// Both constructors end here, so a control or table added here exists whichever way the editor is
// created. Tables come before controls because the bindings and handlers below refer to them.
void TfrmReferenciasEdit::Montar() {
  setWindowTitle("Edição de Referências");
  auto fonte = FonteCadastros();
  qryReferencias_ = std::make_unique<tabelas::Tabela>("Referencias.Edita", fonte);
  qryProgramacao_ = std::make_unique<tabelas::Tabela>("Referencias.ProgramacaoHorario", fonte);
  qryFlags_ = std::make_unique<tabelas::Tabela>("Referencias.ReferenciasFlagsTecnologias", fonte);
  // The schedule and flag rows follow the reference's CODIGO, so they are those of the record
  // currently loaded. The two detail tables name their key differently: CODIGOREFERENCIAS and
  // CODIGOREFERENCIA.
  qryProgramacao_->DefinirMestre(*qryReferencias_, "CODIGO", "CODIGOREFERENCIAS");
  qryFlags_->DefinirMestre(*qryReferencias_, "CODIGO", "CODIGOREFERENCIA");
  tiposTodos_ = std::make_unique<tabelas::Tabela>("Referencias.TiposReferencias", fonte);
  tiposOperacao_ = std::make_unique<tabelas::Tabela>("Referencias.TiposReferenciasOperacao", fonte);
  // tipos_ only points at one of the two type tables and starts on the full list; NovaReferencia
  // may switch it to the list of one operation. Code that needs a type regardless of the operation
  // must use tiposTodos_.
  tipos_ = tiposTodos_.get();
  qryArea_ = std::make_unique<tabelas::Tabela>("Referencias.BuscarArea", fonte);
  qryFlagsLista_ = std::make_unique<tabelas::Tabela>("Referencias.FlagsTecnologia.Listagem", fonte);
  DefinirTabela(qryReferencias_.get());
  qryReferencias_->AoNovoRegistro = [this](tabelas::Tabela& t) {
    // A reference placed on the map gets its values from MapaInserirReferencia and the save.
    if (inseridaPeloMapa_) return;
    // Zero in both coordinates means not placed yet: VerificarChaveEstrangeira fills the position
    // only in that state.
    t.DefinirValor("RAIO", Valor(50LL));
    for (const char* c : {"LONGITUDE", "LATITUDE"}) t.DefinirValor(c, Valor(0LL));
    t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  };
  aguarde_ = new TfrmAguarde(this);

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  int linha = 0;
  // Adds a label and its edit on the current grid row and moves linha on. The label is returned so
  // that a caller can keep it, as the password does to hide both together.
  auto edit = [&](QLineEdit*& e, const char* nome, const char* rotulo, int tamanho, bool maiusculas = true) {
    auto* l = new QLabel(rotulo, corpo);
    g->addWidget(l, linha, 0);
    e = new QLineEdit(corpo);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas) Maiusculas(e);
    g->addWidget(e, linha++, 1, 1, 3);
    return l;
  };
  edit(edtDescricao, "edtDescricao", "Descrição", 250);
  edit(edtEndereco, "edtEndereco", "Endereço", 64);
  edit(edtNumero, "edtNumero", "Nº", 6, false);
  // The pattern also accepts an empty text, which the save stores as null. Six digits at most keep
  // the number, up to 999999, within the int it is converted to.
  edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtNumero));
  edit(edtComplemento, "edtComplemento", "Complemento", 64);
  edit(edtBairro, "edtBairro", "Bairro", 64);
  edit(edtCidade, "edtCidade", "Cidade", 64);
  edit(edtUF, "edtUF", "UF", 3, false);
  edtUF->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z]*"), edtUF));
  edit(edtCEP, "edtCEP", "CEP", 10, false);
  edtCEP->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.-]*"), edtCEP));
  edit(edtContato, "edtContato", "Contato", 64, false);
  edit(edtContatoFone, "edtContatoFone", "Fone", 15, false);
  edit(EdtChaveEstrangeira, "EdtChaveEstrangeira", "Chave Estrangeira", 10, false);
  edit(edtRFID, "edtRFID", "Número do Cartão (RFID)", 64, false);
  lblSenha = edit(edtSenha, "edtSenha", "Senha", 128, false);
  edtSenha->setEchoMode(QLineEdit::Password);
  g->addWidget(new QLabel("Tipo de Referências", corpo), linha, 0);
  cmbTipoReferencias = new QComboBox(corpo);
  cmbTipoReferencias->setObjectName("cmbTipoReferencias");
  g->addWidget(cmbTipoReferencias, linha, 1);
  btnLimpar = new QPushButton("Limpar", corpo);
  g->addWidget(btnLimpar, linha++, 2);
  g->addWidget(new QLabel("Raio", corpo), linha, 0);
  cbxRaio = new QComboBox(corpo);
  cbxRaio->setObjectName("cbxRaio");
  // Entry i holds 25 * (i + 1): index 0 is 25, index 1 is 50 and index 61 is 1550. Code that
  // selects by index depends on this step.
  for (int r = 25; r <= 1550; r += 25) cbxRaio->addItem(QString::number(r));
  g->addWidget(cbxRaio, linha, 1);
  ckCustomizada = new QCheckBox("Customizada", corpo);
  g->addWidget(ckCustomizada, linha++, 2);
  lblLongitude = new QLabel(corpo);
  lblLatitude = new QLabel(corpo);
  g->addWidget(lblLongitude, linha, 0, 1, 2);
  g->addWidget(lblLatitude, linha++, 2, 1, 2);
  shpCor = new QLabel(corpo);
  shpCor->setFixedSize(18, 18);
  lblCor = new QLabel(corpo);
  g->addWidget(shpCor, linha, 0);
  g->addWidget(lblCor, linha++, 1, 1, 3);
  ckPontoParada = new QCheckBox("Ponto de Parada", corpo);
  ckCheckPoint = new QCheckBox("Check Point", corpo);
  ckNotificacao = new QCheckBox("Notificar Entrada e Saída", corpo);
  // These three stay hidden but are bound to their fields further down, so they take part in the
  // record like the visible ones.
  for (auto* c : {ckPontoParada, ckCheckPoint, ckNotificacao}) c->setVisible(false);
  ckNavegador = new QCheckBox("Navegador", corpo);
  btnFlagsMacro = new QPushButton("Flags Macro", corpo);
  btnFlagsMacro->setEnabled(false);
  g->addWidget(ckNavegador, linha, 0);
  g->addWidget(btnFlagsMacro, linha++, 1);
  g->addWidget(new QLabel("Instruções para o Operador", corpo), linha++, 0, 1, 4);
  mmObservacao = new QPlainTextEdit(corpo);
  g->addWidget(mmObservacao, linha++, 0, 1, 4);
  btnLocalizarMapa = new QPushButton("Mapa", corpo);
  btnSelecionarArea = new QPushButton("Selecionar Área", corpo);
  g->addWidget(btnLocalizarMapa, linha, 0);
  g->addWidget(btnSelecionarArea, linha++, 1);
  // The body goes above what the base form already laid out. It is inserted only if that layout is
  // a vertical box.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtEndereco, "ENDERECO");
  Ligar(edtComplemento, "COMPLEMENTO");
  Ligar(edtBairro, "BAIRRO");
  Ligar(edtCidade, "CIDADE");
  Ligar(edtUF, "UF");
  Ligar(edtCEP, "CEP");
  Ligar(edtContato, "CONTATO");
  Ligar(edtContatoFone, "CONTATO_FONE");
  Ligar(EdtChaveEstrangeira, "CHAVEESTRANGEIRA");
  Ligar(edtRFID, "RFID");
  Ligar(edtSenha, "SENHA");
  Ligar(mmObservacao, "OBSERVACAO");
  Ligar(cbxRaio, "RAIO");
  Ligar(ckCustomizada, "CUSTOMIZADO");
  Ligar(ckNavegador, "NAVEGADOR");
  Ligar(ckPontoParada, "PONTO_PARADA");
  Ligar(ckCheckPoint, "CHECKPOINT");
  Ligar(ckNotificacao, "NOTIFICACAO_ENTRADASAIDA");
  // The number is an integer typed as text: written at the save.
  connect(cmbTipoReferencias, &QComboBox::activated, this, [this] { TipoReferenciaAlterado(); });
  // Setting the index from code does not emit activated, so the null type is written here by hand.
  // The record then has no type, and the save refuses it until one is chosen.
  connect(btnLimpar, &QPushButton::clicked, this, [this] {
    if (!TemLinha() || Modo == 2) return;
    GarantirEdicao(*qryReferencias_);
    qryReferencias_->DefinirValor("CODIGOTIPOREFERNCIA", Valor());
    cmbTipoReferencias->setCurrentIndex(-1);
    MostrarSenha();
  });
  // The flags button follows the navigator check, except in view mode, where it stays off.
  connect(ckNavegador, &QCheckBox::toggled, this, [this](bool v) { btnFlagsMacro->setEnabled(v && Modo != 2); });
  connect(ckCustomizada, &QCheckBox::toggled, this, [this] {
    if (!exibindo_) MostrarCores();
  });
  // The preview label shows the description in the font colour, so it follows the typing.
  connect(edtDescricao, &QLineEdit::textChanged, this, [this](const QString& t) { lblCor->setText(t); });
  for (QLineEdit* e : {EdtChaveEstrangeira, edtRFID})
    connect(e, &QLineEdit::editingFinished, this, [this] {
      // The result is not used here: the effect is the message, the focus going back to the key,
      // or the position filled in. The guard keeps refreshes and view mode from running the
      // queries.
      if (!exibindo_ && Modo != 2) VerificarChaveEstrangeira();
    });
  connect(btnSelecionarArea, &QPushButton::clicked, this, [this] { SelecionarArea(); });
  connect(btnLocalizarMapa, &QPushButton::clicked, this, [this] { LocalizarMapa(); });
  connect(btnFlagsMacro, &QPushButton::clicked, this, [this] { FlagsMacro(); });
  // Up from creation until the load ends or the editor shows, whichever way it was created; shown
  // without serving the event loop, which would run the queued load inside the constructor.
  aguarde_->Progresso->setMaximum(5);
  aguarde_->Progresso->setValue(0);
  aguarde_->SetMensagem("Aguarde");
  aguarde_->show();
}

// A record being inserted counts as a row even while the table is still empty. Handlers test this
// before they read or write fields.
bool TfrmReferenciasEdit::TemLinha() const {
  return qryReferencias_->Ativa() && (!qryReferencias_->Vazia() || EmEdicao(*qryReferencias_));
}

// A window can be shown more than once, but FormShow must run just for the first. The flag is
// raised before the call, so a show event arriving during it does not start it again.
void TfrmReferenciasEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

// Reopens the record for the present Codigo, without conditions left from an earlier opening.
// Callers that must keep a started insertion check the table's state first, because closing would
// drop it.
void TfrmReferenciasEdit::AbrirReferencia() {
  qryReferencias_->Fechar();
  qryReferencias_->LimparCondicoes();
  qryReferencias_->DefinirParametro("CODIGO", Valor(static_cast<long long>(Codigo)));
  qryReferencias_->Abrir();
}

// An open list is not queried again, only shown again. To change the operation, the type table has
// to be closed first, as NovaReferencia does.
void TfrmReferenciasEdit::AbrirTipos() {
  if (!tipos_->Ativa()) tipos_->Abrir();
  MostrarTipos();
}

// Gives 0 when nothing is selected, which callers treat as no type.
long long TfrmReferenciasEdit::CodigoTipo() const {
  const int i = cmbTipoReferencias->currentIndex();
  return i < 0 ? 0 : cmbTipoReferencias->itemData(i).toLongLong();
}

// Rebuilds the combo from tipos_ and selects the record's type. A type that is not in the list,
// for instance one outside the current operation, gives findData -1 and leaves the combo without a
// selection. The walk leaves tipos_ past its last row, so later readers must locate their row
// again.
void TfrmReferenciasEdit::MostrarTipos() {
  exibindo_ = true;
  cmbTipoReferencias->clear();
  if (tipos_->Ativa())
    for (tipos_->Primeiro(); !tipos_->Eof(); tipos_->Proximo())
      cmbTipoReferencias->addItem(QString::fromStdString(CampoTexto(*tipos_, "DESCRICAO")),
                                  CampoInteiro(*tipos_, "CODIGO"));
  const long long tipo = TemLinha() ? CampoInteiro(*qryReferencias_, "CODIGOTIPOREFERNCIA") : 0;
  cmbTipoReferencias->setCurrentIndex(cmbTipoReferencias->findData(tipo));
  exibindo_ = false;
}

// What the bound controls do not show: the number, the coordinate texts, the colours, the
// password's visibility and the flags button.
void TfrmReferenciasEdit::MostrarValores() {
  exibindo_ = true;
  const bool linha = TemLinha();
  const auto& n = linha ? qryReferencias_->ValorCampo("NUMERO") : Valor();
  edtNumero->setText(n.Nulo() ? QString() : QString::fromStdString(n.ComoTexto()));
  // A stored -46500000 becomes -46.5 degrees before formatting. Without a row both coordinates are
  // shown as 0.
  const double lon = linha ? static_cast<double>(CampoInteiro(*qryReferencias_, "LONGITUDE")) / 1000000.0 : 0;
  const double lat = linha ? static_cast<double>(CampoInteiro(*qryReferencias_, "LATITUDE")) / 1000000.0 : 0;
  lblLongitude->setText("Lon. " + QString::fromStdString(FormatarGrausMinutosSegundos(lon)));
  lblLatitude->setText("Lat. " + QString::fromStdString(FormatarGrausMinutosSegundos(lat)));
  btnFlagsMacro->setEnabled(linha && CampoTexto(*qryReferencias_, "NAVEGADOR") == "T" && Modo != 2);
  exibindo_ = false;
  // Called after exibindo_ is lowered; neither method depends on the flag, and both read the
  // record and controls set above.
  MostrarCores();
  MostrarSenha();
}

// Chooses between the colours of the selected type and those of the reference itself. The check
// box counts as well as the field, so ticking it changes the preview at once. This only paints:
// the colour fields are not written here.
void TfrmReferenciasEdit::MostrarCores() {
  const bool linha = TemLinha();
  const bool customizado = linha && (ckCustomizada->isChecked() || CampoTexto(*qryReferencias_, "CUSTOMIZADO") == "T");
  long long ponto = 0, fonte = 0;
  if (!customizado) {
    // Localizar moves the current row of tipos_. With no type selected, or one that is not found,
    // both colours stay 0.
    if (tipos_->Ativa() && CodigoTipo() != 0 && tipos_->Localizar("CODIGO", {Valor(CodigoTipo())})) {
      ponto = CampoInteiro(*tipos_, "CORPONTO");
      fonte = CampoInteiro(*tipos_, "CORFONTE");
    }
  } else {
    ponto = CampoInteiro(*qryReferencias_, "CORPONTO");
    fonte = CampoInteiro(*qryReferencias_, "CORFONTE");
    // The replacements apply in edit and view. In a new reference a 0 is passed on as it is.
    if (Modo != 0) {
      if (ponto == 0) ponto = kCinza;
      if (fonte == 0) fonte = kAzul;
    }
  }
  corPonto_ = CorDelphi(ponto);
  corFonte_ = CorDelphi(fonte);
  shpCor->setStyleSheet(QString("background-color: %1; border-radius: 9px;").arg(corPonto_.name()));
  lblCor->setStyleSheet(QString("color: %1;").arg(corFonte_.name()));
  lblCor->setText(edtDescricao->text());
}

// Looks at the record's type and not at the combo, so the field has to be written before this is
// called. Hiding the edit does not clear what it holds.
void TfrmReferenciasEdit::MostrarSenha() {
  const bool senha = TemLinha() && TipoExigeSenha(CampoInteiro(*qryReferencias_, "CODIGOTIPOREFERNCIA"));
  lblSenha->setVisible(senha);
  edtSenha->setVisible(senha);
}

// Category 2 is the one that asks for a password. The full type list is searched, so the answer
// doesn't change when the combo shows the types of one operation only. A type of 0, an unknown one
// or a failed query all give false, which hides the password field; the failure is logged.
bool TfrmReferenciasEdit::TipoExigeSenha(long long tipo) const {
  if (tipo == 0) return false;
  try {
    if (!tiposTodos_->Ativa()) tiposTodos_->Abrir();
    // A clone keeps the type list's current row, which the colour preview reads.
    auto busca = tiposTodos_->Clonar();
    return busca->Localizar("CODIGO", {Valor(tipo)}) && CampoInteiro(*busca, "CATEGORIA") == 2;
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.TipoExigeSenha", e);
    return false;
  }
}

// Loads the record for Codigo, or starts a new one in mode 0, unless an insertion is already under
// way. Errors are logged and reported here and do not leave the method, so the wait window is
// hidden in either case.
void TfrmReferenciasEdit::CarregarDados() {
  TCursorEspera espera;
  aguarde_->SetMensagem("Abrindo Referências");
  try {
    // For an operation at a position the load may come after NovaReferencia and the caller's
    // address: the record it started is kept.
    const bool inserindo = qryReferencias_->Ativa() && qryReferencias_->Estado() == tabelas::EstadoTabela::Insercao;
    if (!inserindo) {
      AbrirReferencia();
      AbrirTipos();
      if (Modo == 0) {
        aguarde_->SetMensagem("Inicializando Valores");
        // The defaults of AoNovoRegistro belong to the new record, so the values handed in are
        // written after this call and replace them.
        qryReferencias_->Acrescentar();
        if (Valores.size() >= 2) qryReferencias_->DefinirValor("DESCRICAO", Valor(Valores[1].toString().toStdString()));
        // Valores[4] is a position in the radius combo and not a radius: 1 selects 50.
        if (Valores.size() >= 5) cbxRaio->setCurrentIndex(Valores[4].toInt());
        // Applies only to the full list, and leaves it on its first row. With an operation's own
        // list the password field is not touched.
        if (tipos_ == tiposTodos_.get() && !tipos_->Vazia()) {
          tipos_->Primeiro();
          if (CampoInteiro(*tipos_, "CATEGORIA") == 2) qryReferencias_->DefinirValor("SENHA", Valor(""));
        }
      }
    } else {
      // The record keeps its values; only the type list is made ready for the display below.
      AbrirTipos();
    }
    ExibirCampos();
    MostrarValores();
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.CarregarDados", e);
    TratarErroConexao(e);
  }
  aguarde_->Esconder();
}

// Starts a reference at a given position, with Valores as longitude, latitude and, optionally,
// operation. For {-46.5, -23.5, 7} the types are those of operation 7, LONGITUDE becomes -46500000
// and LATITUDE -23500000. An operation below 1 keeps the full type list. The position is written
// in mode 0 alone.
void TfrmReferenciasEdit::NovaReferencia() {
  try {
    if (Valores.size() > 2) {
      // Closing drops a record that the load may have started, so a fresh one is opened and
      // appended below.
      qryReferencias_->Fechar();
      codigoOperacao_ = Valores[2].toInt();
      // Both lists are closed because AbrirTipos skips the query on an open one and would show the
      // types of the previous operation.
      tiposTodos_->Fechar();
      tiposOperacao_->Fechar();
      if (codigoOperacao_ < 1) {
        tipos_ = tiposTodos_.get();
      } else {
        tipos_ = tiposOperacao_.get();
        tipos_->DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(codigoOperacao_)));
      }
      AbrirTipos();
    }
    if (!qryReferencias_->Ativa()) AbrirReferencia();
    // An insertion already begun by the load is continued, so a second record is not appended.
    if (qryReferencias_->Estado() != tabelas::EstadoTabela::Insercao && Modo == 0) qryReferencias_->Acrescentar();
    if (Valores.size() > 1 && Modo == 0) {
      qryReferencias_->DefinirValor("LONGITUDE",
                                    Valor(static_cast<long long>(MicroGrausTruncados(Valores[0].toDouble()))));
      qryReferencias_->DefinirValor("LATITUDE",
                                    Valor(static_cast<long long>(MicroGrausTruncados(Valores[1].toDouble()))));
      // CarregarDados takes Valores[1] as a description, but here it is the latitude, so a number
      // put there by the load is removed.
      qryReferencias_->DefinirValor("DESCRICAO", Valor());
    }
    btnLocalizarMapa->setVisible(false);
    aguarde_->Esconder();
    ExibirCampos();
    MostrarTipos();
    MostrarValores();
  } catch (const std::exception& e) {
    // The caller goes on with what was done.
    Log("TfrmReferenciasEdit.NovaReferencia", e);
  }
}

// Creates a reference at a point clicked on the map, with the address found there. The flag is
// raised before Acrescentar, because the new-record hook reads it to skip its defaults. The
// coordinates are kept as members since the save writes the marker and routing point from them.
void TfrmReferenciasEdit::MapaInserirReferencia(double latitude, double longitude) {
  inseridaPeloMapa_ = true;
  latitudeMapa_ = latitude;
  longitudeMapa_ = longitude;
  AbrirTipos();
  if (!qryReferencias_->Ativa()) AbrirReferencia();
  try {
    // The company's country picks the lookup: one service for BRASIL, Google for the others.
    // Without a module, or after a failed lookup, the address pointer may be null while the
    // coordinates are still passed on.
    if (auto* dm = ServicosListas().Modulo) {
      enderecoMapa_ = dm->PaisEmpresa() == "BRASIL"
                          ? dm->ServidorMapLink().BuscarEnderecoObjeto(latitude, longitude, kOrigemMapa)
                          : dm->ServidorMapLink().BuscarEnderecoObjetoGoogle(latitude, longitude, false, kOrigemMapa);
    }
  } catch (const std::exception& e) {
    // Without an address the reference is still placed; the user types the address.
    Log(kOrigemMapa, e);
  }
  auto& t = *qryReferencias_;
  if (t.Estado() != tabelas::EstadoTabela::Insercao) t.Acrescentar();
  EscreverEnderecoMapa(t, enderecoMapa_.get(), latitude, longitude);
  // Only nulls become F, so a flag already set on the record stays.
  for (const char* c : {"PONTO_PARADA", "CHECKPOINT", "NOTIFICACAO_ENTRADASAIDA", "CUSTOMIZADO", "NAVEGADOR"})
    if (t.ValorCampo(c).Nulo()) t.DefinirValor(c, Valor("F"));
  cbxRaio->setEnabled(true);
  ExibirCampos();
  MostrarValores();
}

// Runs on the first show, which may come before or after the queued load, so it opens the record
// and types only if they are still closed. The display is then refreshed in full, whichever came
// first.
void TfrmReferenciasEdit::FormShow() {
  try {
    if (!qryReferencias_->Ativa()) AbrirReferencia();
    if (!tipos_->Ativa()) AbrirTipos();
    // The number edit and the type combo are not bound to a field, so view mode has to switch them
    // off here along with the others.
    if (Modo == 2)
      for (QWidget* w : std::initializer_list<QWidget*>{mmObservacao, ckPontoParada, ckCheckPoint, ckNotificacao,
                                                        ckNavegador, ckCustomizada, btnSelecionarArea, btnLocalizarMapa,
                                                        btnLimpar, edtNumero, cmbTipoReferencias, btnFlagsMacro})
        w->setEnabled(false);
    qryArea_->Fechar();
    qryArea_->DefinirParametro("CODIGOREFERENCIA", Valor(static_cast<long long>(Codigo)));
    qryArea_->Abrir();
    if (!qryFlagsLista_->Ativa()) qryFlagsLista_->Abrir();
    // 0 stands for no area row; PreencherCliRef passes both codes on as they are.
    codigoSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOSETOR"));
    codigoMacroSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOMACROSETOR"));
    ExibirCampos();
    MostrarTipos();
    MostrarValores();
  } catch (const std::exception& e) {
    // If a display method failed halfway, the flag would stay raised and the type, colour and key
    // handlers would ignore the user from then on.
    exibindo_ = false;
    Log("TfrmReferenciasEdit.FormShow", e);
    TratarErroConexao(e);
  }
  aguarde_->Fechar();
}

// Writes the chosen type to the record along with the type's colours. A colour of 0 in the type is
// not copied: with CORPONTO 255 and CORFONTE 0, the marker colour changes and the font colour
// keeps its old value. The field is written before MostrarSenha, which reads it.
void TfrmReferenciasEdit::TipoReferenciaAlterado() {
  if (exibindo_ || !TemLinha() || Modo == 2) return;
  const int i = cmbTipoReferencias->currentIndex();
  if (i < 0) return;
  GarantirEdicao(*qryReferencias_);
  const long long tipo = cmbTipoReferencias->itemData(i).toLongLong();
  qryReferencias_->DefinirValor("CODIGOTIPOREFERNCIA", Valor(tipo));
  if (tipos_->Localizar("CODIGO", {Valor(tipo)}))
    for (const char* c : {"CORPONTO", "CORFONTE"})
      if (CampoInteiro(*tipos_, c) != 0) qryReferencias_->DefinirValor(c, tipos_->ValorCampo(c));
  MostrarCores();
  MostrarSenha();
}

// Tells whether the foreign key may be used, and borrows a position for it when one is known. A
// blank key passes without a query. A key in use returns false after naming the other reference
// and putting the focus back. A failed query also returns false, as the key could not be checked.
bool TfrmReferenciasEdit::VerificarChaveEstrangeira() {
  const QString texto = EdtChaveEstrangeira->text();
  if (texto.trimmed().isEmpty() || !TemLinha()) return true;
  try {
    tabelas::Tabela q("Referencias.VerificarDuplicidadeChaveEstrangeira", FonteCadastros());
    q.DefinirParametro("CODIGO", Valor(CampoInteiro(*qryReferencias_, "CODIGO")));
    q.DefinirParametro("CHAVEESTRANGEIRA", Valor(texto.trimmed().toStdString()));
    q.Abrir();
    if (!q.Vazia()) {
      Mensagem(QString("Chave Estrangeira já utilizada pela referência '%1' !")
                   .arg(QString::fromStdString(CampoTexto(q, "DESCRICAO"))),
               this);
      EdtChaveEstrangeira->setFocus();
      return false;
    }
    tabelas::Tabela c("Referencias.RetornaCoordenadasChaveEstrangeira", FonteCadastros());
    c.DefinirParametro("CHAVEESTRANGEIRA", Valor(texto.toStdString()));
    c.Abrir();
    // Coordinates are taken over only while both are 0; one value other than 0 means the reference
    // has been placed and is left alone.
    if (!c.Vazia() && CampoInteiro(*qryReferencias_, "LATITUDE") == 0 &&
        CampoInteiro(*qryReferencias_, "LONGITUDE") == 0) {
      GarantirEdicao(*qryReferencias_);
      qryReferencias_->DefinirValor("LATITUDE", c.ValorCampo("LATITUDE"));
      qryReferencias_->DefinirValor("LONGITUDE", c.ValorCampo("LONGITUDE"));
      MostrarValores();
    }
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.VerificarChaveEstrangeira", e);
    Mensagem(QString::fromStdString(e.what()), this);
    return false;
  }
  return true;
}

// Makes the stored rows of one group, E or S, match the list by position. Existing rows are reused
// in order, missing ones appended and surplus ones deleted. With 3 rows and 5 flags, three are
// rewritten and two added with POSICAO 4 and 5; with 5 rows and 3 flags, the last two go.
void TfrmReferenciasEdit::GravarFlagsTecnologia(const QString& tipo, const std::vector<int64_t>& flags) {
  auto& t = *qryFlags_;
  const std::string grupo = tipo.toStdString();
  t.DefinirFiltro("TIPO = " + tabelas::Citar(grupo));
  t.DefinirFiltrado(true);
  t.Primeiro();
  for (size_t i = 0; i < flags.size(); ++i) {
    if (!t.Eof()) {
      t.Editar();
      // Only the flag code changes; a reused row keeps its POSICAO, which relies on the rows
      // coming in position order.
      t.DefinirValor("CODIGOFLAGS_TECNOLOGIA", Valor(static_cast<long long>(flags[i])));
      t.Gravar();
      t.Proximo();
    } else {
      t.Acrescentar();
      t.DefinirValor("TIPO", Valor(grupo));
      t.DefinirValor("POSICAO", Valor(static_cast<long long>(i + 1)));
      t.DefinirValor("CODIGOFLAGS_TECNOLOGIA", Valor(static_cast<long long>(flags[i])));
      t.Gravar();
      // Going past the last row brings Eof back, so the next flag is appended too and does not
      // overwrite the row just added.
      t.Ultimo();
      t.Proximo();
    }
  }
  // The count refers to the filtered group, so the filter must still be on here. An empty list
  // removes the whole group.
  while (t.QuantidadeRegistros() > static_cast<int>(flags.size())) {
    t.Ultimo();
    t.Excluir();
  }
  // FlagsMacro reads both groups from this table, so the filter must not outlast the write.
  t.DefinirFiltrado(false);
  t.DefinirFiltro("");
}

// Shows the flags in a dialog and writes them back if it is accepted. The flag rows are written
// right then, while the two transfer marks go into the reference's record and wait for its save.
void TfrmReferenciasEdit::FlagsMacro() {
  if (!TemLinha() || Modo == 2) return;
  TfrmReferenciasFlagTecnologias d(this);
  try {
    if (!qryFlagsLista_->Ativa()) qryFlagsLista_->Abrir();
    d.SetDataSet(*qryFlagsLista_);
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.FlagsMacro", e);
    TratarErroConexao(e);
    return;
  }
  d.cbxTransferirControleEntrada->setChecked(CampoTexto(*qryReferencias_, "TRANSFERIR_CONTROLE_ENTRADA") == "T");
  d.cbxTransferirControleSaida->setChecked(CampoTexto(*qryReferencias_, "TRANSFERIR_CONTROLE_SAIDA") == "T");
  // The control name is built from group and position: type E at position 3 gives cbxEntrada03.
  // The zero padding to two digits has to match the dialog's names.
  for (qryFlags_->Primeiro(); !qryFlags_->Eof(); qryFlags_->Proximo())
    d.SetValorComponente(QString("cbx%1%2")
                             .arg(CampoTexto(*qryFlags_, "TIPO") == "E" ? "Entrada" : "Saida")
                             .arg(CampoInteiro(*qryFlags_, "POSICAO"), 2, 10, QChar('0')),
                         CampoInteiro(*qryFlags_, "CODIGOFLAGS_TECNOLOGIA"));
  // A cancelled dialog leaves both the flag rows and the reference as they were.
  if (d.exec() != QDialog::Accepted) return;
  GravarFlagsTecnologia("E", d.FlagsEntrada());
  GravarFlagsTecnologia("S", d.FlagsSaida());
  GarantirEdicao(*qryReferencias_);
  qryReferencias_->DefinirValor("TRANSFERIR_CONTROLE_ENTRADA",
                                Valor(d.cbxTransferirControleEntrada->isChecked() ? "T" : "F"));
  qryReferencias_->DefinirValor("TRANSFERIR_CONTROLE_SAIDA",
                                Valor(d.cbxTransferirControleSaida->isChecked() ? "T" : "F"));
}

// Prepares the map, runs it and applies its result. tela remains in scope until AplicarMapa has
// read everything through mapa. Only the preparation is guarded by the catch, so a failure there
// means the map is not shown.
void TfrmReferenciasEdit::LocalizarMapa() {
  if (Modo == 2 || !qryReferencias_->Ativa()) return;
  IMapaCliRef* mapa = nullptr;
  const auto tela = CriarMapaCliRef(this, mapa);
  if (!mapa) return;
  try {
    PrepararMapa(*mapa);
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.LocalizarMapa", e);
    TratarErroConexao(e);
    return;
  }
  AplicarMapa(*mapa, mapa->Executar());
}

void TfrmReferenciasEdit::PrepararMapa(IMapaCliRef& mapa) {
  auto& t = *qryReferencias_;
  // Keeps the fields that an import on the map can change, so that AplicarMapa can put them back
  // if the map is cancelled. The list is emptied first, or values from an earlier visit would be
  // restored as well.
  antesDoMapa_.clear();
  for (const char* c : {"DESCRICAO", "LATITUDE", "LONGITUDE", "CONTATO", "CONTATO_FONE", "CHAVEESTRANGEIRA"})
    antesDoMapa_.emplace_back(c, t.ValorCampo(c));
  mapa.SetLegendas("Localize a Referência", "Centralizar na Referência", "Posicionar na Referência");
  mapa.SetCliRef(*PreencherCliRef());
  // A routing latitude of 0 means that there is no routing point, and the map then receives none.
  if (const long long lat = CampoInteiro(t, "LATITUDE_ROTERIZACAO"); lat != 0)
    mapa.SetPontoRoteirizacao({static_cast<double>(lat) / 1000000.0,
                               static_cast<double>(CampoInteiro(t, "LONGITUDE_ROTERIZACAO")) / 1000000.0});
  mapa.SetAreas(qryArea_.get());
}

// Takes the marker and routing point from an accepted map, or undoes an import from a cancelled
// one. A cancel without an import, or with the record not in edit, changes nothing.
void TfrmReferenciasEdit::AplicarMapa(const IMapaCliRef& mapa, int resultado) {
  auto& t = *qryReferencias_;
  if (resultado != QDialog::Accepted) {
    if (!mapa.Importou() || !EmEdicao(t)) return;
    // The imported location is undone: a null text comes back as an empty one.
    for (const auto& [campo, valor] : antesDoMapa_) {
      const bool texto = std::string_view(campo) != "LATITUDE" && std::string_view(campo) != "LONGITUDE";
      t.DefinirValor(campo, valor.Nulo() && texto ? Valor("") : valor);
    }
    ExibirCampos();
    MostrarValores();
    return;
  }
  GarantirEdicao(t);
  const TPosicaoMapa p = mapa.Posicao();
  // Without a marked routing point the marker serves for both: at -23.5, -46.5 LATITUDE and
  // LATITUDE_ROTERIZACAO both become -23500000. An earlier routing point is thereby replaced.
  const TPosicaoMapa r = mapa.PontoRoteirizacaoMarcado() ? mapa.PontoRoteirizacao() : p;
  t.DefinirValor("LATITUDE", Valor(static_cast<long long>(MicroGrausTruncados(p.Latitude))));
  t.DefinirValor("LONGITUDE", Valor(static_cast<long long>(MicroGrausTruncados(p.Longitude))));
  t.DefinirValor("LATITUDE_ROTERIZACAO", Valor(static_cast<long long>(MicroGrausTruncados(r.Latitude))));
  t.DefinirValor("LONGITUDE_ROTERIZACAO", Valor(static_cast<long long>(MicroGrausTruncados(r.Longitude))));
  ExibirCampos();
  MostrarValores();
}

// The dialog works on qryArea_ itself, and the area is stored only when the reference is saved.
// The two codes are read again here so that PreencherCliRef carries the new choice.
void TfrmReferenciasEdit::SelecionarArea() {
  if (Modo == 2) return;
  TfrmClienteAreas d(this);
  d.setWindowTitle("Seleção de Area");
  d.Configurar(Codigo, qryArea_.get(), "R");
  if (d.exec() != QDialog::Accepted) return;
  codigoSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOSETOR"));
  codigoMacroSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOMACROSETOR"));
}

// Describes the record as it stands, including unsaved changes. The type's name comes from the
// combo's text, so the combo must already show the record's type.
std::unique_ptr<sdb::TCliRef> TfrmReferenciasEdit::PreencherCliRef() const {
  return CliRefDoRegistro(*qryReferencias_, "CODIGOTIPOREFERNCIA", cmbTipoReferencias->currentText().toStdString(),
                          codigoSetor_, codigoMacroSetor_);
}

// Passes the saved reference to each operation that uses its type, as an update in edit mode and
// as an addition otherwise. Without a module there is no cache to update.
void TfrmReferenciasEdit::AtualizarReferenciaOperacoes(const sdb::TCliRef& referencia) {
  auto* dm = ServicosListas().Modulo;
  if (!dm) return;
  tabelas::Tabela q("Referencias.OperacoesPorTipo", FonteCadastros());
  q.DefinirParametro("TIPOREFERENCIA", Valor(static_cast<long long>(referencia.CodigoTipo)));
  q.Abrir();
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    const auto operacao = static_cast<int32_t>(CampoInteiro(q, "CODIGO"));
    if (Modo == 1)
      dm->AtualizarReferenciaOperacao(referencia, operacao);
    else
      dm->AdicionarReferenciaOperacao(referencia, operacao);
  }
}

// Validates, completes the record, lets the base save it, then stores the area and updates the
// operations. The order matters: the later steps describe a saved reference and are skipped when
// Salvou is false. View mode and a missing row end it silently, while a missing description or
// type gives a message and the focus.
void TfrmReferenciasEdit::actGravarExecute() {
  if (Modo == 2 || !TemLinha()) return;
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (cmbTipoReferencias->currentIndex() < 0) {
    Mensagem("O tipo da referência deve ser informada", this);
    cmbTipoReferencias->setFocus();
    return;
  }
  auto& t = *qryReferencias_;
  GarantirEdicao(t);
  t.DefinirValor("DESCRICAO", Valor(LimparTextoJS(edtDescricao->text().toStdString())));
  // An empty note is stored as a single space.
  if (mmObservacao->toPlainText().isEmpty()) t.DefinirValor("OBSERVACAO", Valor(" "));
  // The combo decides the type at the save; its index was checked above, so an item is selected
  // here.
  t.DefinirValor("CODIGOTIPOREFERNCIA", Valor(CodigoTipo()));
  bool numeroOk = false;
  const int n = edtNumero->text().trimmed().toInt(&numeroOk);
  // A text that is not a number, including an empty one, is stored as null, so no number differs
  // from a typed 0.
  t.DefinirValor("NUMERO", numeroOk ? Valor(static_cast<long long>(n)) : Valor());
  for (const char* c : {"PONTO_PARADA", "CHECKPOINT", "NOTIFICACAO_ENTRADASAIDA", "CUSTOMIZADO", "NAVEGADOR",
                        "TRANSFERIR_CONTROLE_ENTRADA", "TRANSFERIR_CONTROLE_SAIDA", "APAGADO"})
    if (t.ValorCampo(c).Nulo()) t.DefinirValor(c, Valor("F"));
  // The map point goes to the marker and the routing point alike, this time rounded. The company
  // is set here because the new-record hook skipped it.
  if (inseridaPeloMapa_) {
    t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    t.DefinirValor("CHAVEESTRANGEIRA", Valor(EdtChaveEstrangeira->text().toStdString()));
    const long long lat = MicroGrausArredondados(latitudeMapa_), lon = MicroGrausArredondados(longitudeMapa_);
    t.DefinirValor("LATITUDE", Valor(lat));
    t.DefinirValor("LATITUDE_ROTERIZACAO", Valor(lat));
    t.DefinirValor("LONGITUDE", Valor(lon));
    t.DefinirValor("LONGITUDE_ROTERIZACAO", Valor(lon));
  } else {
    // Without a routing point the reference is reached at its marker.
    if (CampoInteiro(t, "LATITUDE_ROTERIZACAO") == 0) t.DefinirValor("LATITUDE_ROTERIZACAO", t.ValorCampo("LATITUDE"));
    if (CampoInteiro(t, "LONGITUDE_ROTERIZACAO") == 0)
      t.DefinirValor("LONGITUDE_ROTERIZACAO", t.ValorCampo("LONGITUDE"));
  }
  TfrmFormSkinEdit::actGravarExecute();
  if (!Salvou) return;
  try {
    // Uses Codigo after the base save. A failure is shown to the user, but the reference stays
    // saved and the operations are still updated.
    GravarAreasCliRef(*qryArea_, "CODIGOREFERENCIA", Codigo);
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.GravarArea", e);
    Mensagem(QString::fromStdString(e.what()), this);
  }
  try {
    // A failure here is only logged: the data is already stored, and just the cached copies were
    // not refreshed.
    AtualizarReferenciaOperacoes(*PreencherCliRef());
  } catch (const std::exception& e) {
    Log("TfrmReferenciasEdit.AtualizarReferenciaOperacoes", e);
  }
}

// Makes the editor reachable in two ways: by class name, with the owner alone, and through the
// shared editor factory, with code, values and mode. It has to run before either is used.
void RegistrarReferenciasEdit() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmReferenciasEdit",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmReferenciasEdit(dono); });
  FabricaEditorCliRef(false) = [](QWidget* dono, int codigo, const QVariantList& valores,
                                  int modo) -> TfrmFormSkinEdit* {
    return new TfrmReferenciasEdit(dono, codigo, valores, modo);
  };
}

}  // namespace cliente
