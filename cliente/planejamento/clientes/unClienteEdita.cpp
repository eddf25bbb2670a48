/*
 * Edits one customer: a form over the qryClientes_ record, with side tables for the customer types
 * and the areas. The record is opened by the first of several entries to need it (the show, the
 * queued load, the map insertion), so they test its state before opening or appending. While
 * exibindo_ is set, handlers take changes of the controls as display and not as the user's edits.
 * Position, area and search dialogs change the record or its side tables, and actGravarExecute
 * checks the whole, saves it, then writes the areas and refreshes the operations.
 */
#include "cliente/planejamento/clientes/unClienteEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCliRefComum.h"
#include "cliente/comum/uRegrasClientes.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/unAreasCliRef.h"
#include "cliente/planejamento/clientes/unClienteBusca.h"
#include "cliente/comum/uMapaCliRef.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Names the origin of the address request to the map service and also heads the log entry when
// that request fails.
constexpr const char* kOrigemMapa = "TfrmClientesEdita.MapaInserirCliente";

void Log(const char* onde, const std::exception& e) {
  if (ServicosListas().Log) ServicosListas().Log(onde, &e);
}

}  // namespace

TfrmClientesEdita::TfrmClientesEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmClientesEdita") { Montar(); }

// The modes as the code below uses them: 0 adds a customer, 1 changes a stored one, 2 just shows
// it. For a new customer, valores may bring the longitude, the latitude and an operation code, in
// that order.
TfrmClientesEdita::TfrmClientesEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmClientesEdita", codigo, std::move(valores), modo) {
  Montar();
}

TfrmClientesEdita::~TfrmClientesEdita() = default;

void TfrmClientesEdita::Montar() {
  setWindowTitle("Edição de Clientes");
  qryClientes_ = std::make_unique<tabelas::Tabela>("Clientes.Edita", FonteCadastros());
  tipos_ = std::make_unique<tabelas::Tabela>("Clientes.ClientesTipos", FonteCadastros());
  qryArea_ = std::make_unique<tabelas::Tabela>("Clientes.BuscarArea", FonteCadastros());
  DefinirTabela(qryClientes_.get());
  // Runs for a new record, so a position must be written after Acrescentar or these zeros would
  // replace it. Zero in a coordinate is read later as "no position"; the radius starts at 50,
  // which is one of the entries of cbxRaio.
  qryClientes_->AoNovoRegistro = [](tabelas::Tabela& t) {
    for (const char* c : {"RAIO"}) t.DefinirValor(c, Valor(50LL));
    for (const char* c : {"CORFONTE", "CORPONTO", "LONGITUDE", "LATITUDE"}) t.DefinirValor(c, Valor(0LL));
    for (const char* c : {"PONTO_PARADA", "CHECKPOINT", "NOTIFICACAO_ENTRADASAIDA", "CUSTOMIZADO", "APAGADO"})
      t.DefinirValor(c, Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  };

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  int linha = 0;
  // Adds one labelled row and moves linha on, so the order of the calls is the order on the form.
  // A tamanho of 0 would leave Qt's default length. The label is returned because the document's
  // label changes between CNPJ and CPF.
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
  rbFisica = new QRadioButton("Pessoa Física", corpo);
  rbJuridica = new QRadioButton("Pessoa Jurídica", corpo);
  g->addWidget(rbFisica, linha, 0);
  g->addWidget(rbJuridica, linha++, 1);
  lblCNPJ = edit(edtCNPJ, "edtCNPJ", "CNPJ", 20, false);
  // Digits and the mask's separators only: anything else makes the document invalid anyway.
  edtCNPJ->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9./ -]*"), edtCNPJ));
  edit(edtEndereco, "edtEndereco", "Endereço", 64);
  edit(edtNumero, "edtNumero", "Nº", 6);
  edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtNumero));
  edit(edtComplemento, "edtComplemento", "Complemento", 64);
  edit(edtBairro, "edtBairro", "Bairro", 64);
  edit(edtCidade, "edtCidade", "Cidade", 64);
  edit(edtUF, "edtUF", "UF", 3);
  edtUF->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z]*"), edtUF));
  edit(edtCEP, "edtCEP", "CEP", 10, false);
  edit(edtContato, "edtContato", "Contato", 64);
  edit(edtContatoFone, "edtContatoFone", "Fone", 15, false);
  edit(EdtChaveEstrangeira, "EdtChaveEstrangeira", "Chave Estrangeira", 10);
  g->addWidget(new QLabel("Tipo do Cliente", corpo), linha, 0);
  cmbTipoClientes = new QComboBox(corpo);
  cmbTipoClientes->setObjectName("cmbTipoClientes");
  g->addWidget(cmbTipoClientes, linha, 1);
  btnLimpar = new QPushButton("Limpar", corpo);
  g->addWidget(btnLimpar, linha++, 2);
  g->addWidget(new QLabel("Raio", corpo), linha, 0);
  cbxRaio = new QComboBox(corpo);
  cbxRaio->setObjectName("cbxRaio");
  // Gives 62 choices, from 25 to 1550 in steps of 25.
  for (int r = 25; r <= 1550; r += 25) cbxRaio->addItem(QString::number(r));
  // MapaInserirCliente enables the list again, and the save reads the radius from it in that case.
  cbxRaio->setEnabled(false);
  g->addWidget(cbxRaio, linha, 1);
  ckCustomizada = new QCheckBox("Customizada", corpo);
  g->addWidget(ckCustomizada, linha++, 2);
  g->addWidget(new QLabel("Instruções para o Operador", corpo), linha++, 0, 1, 4);
  mmObservacao = new QPlainTextEdit(corpo);
  g->addWidget(mmObservacao, linha++, 0, 1, 4);
  btnLocalizarMapa = new QPushButton("Mapa", corpo);
  btnSelecionarArea = new QPushButton("Selecionar Área", corpo);
  btnPesquisar = new QPushButton("Pesquisar", corpo);
  btnPesquisar->setVisible(false);
  g->addWidget(btnLocalizarMapa, linha, 0);
  g->addWidget(btnSelecionarArea, linha, 1);
  g->addWidget(btnPesquisar, linha++, 2);
  // The fields go above whatever the base form has already put in its layout.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  // These controls are tied to their fields by name. The person type, the customer type, the
  // number and the postal code are not tied: this class shows them itself and writes them at the
  // save.
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtEndereco, "ENDERECO");
  Ligar(edtComplemento, "COMPLEMENTO");
  Ligar(edtBairro, "BAIRRO");
  Ligar(edtCidade, "CIDADE");
  Ligar(edtUF, "UF");
  Ligar(edtContato, "CONTATO");
  Ligar(edtContatoFone, "CONTATO_FONE");
  Ligar(edtCNPJ, "CNPJ");
  Ligar(EdtChaveEstrangeira, "CHAVEESTRANGEIRA");
  Ligar(mmObservacao, "OBSERVACAO");
  Ligar(cbxRaio, "RAIO");
  Ligar(ckCustomizada, "CUSTOMIZADO");
  // Number and postal code are written at the save: the number is an integer typed as text, and
  // the postal code's shown form must not change a record that is only viewed.
  connect(rbFisica, &QRadioButton::toggled, this, [this](bool v) {
    // Switching the person type toggles both buttons; acting just on the one that became checked
    // handles the switch once.
    if (v) PessoaAlterada(false);
  });
  connect(rbJuridica, &QRadioButton::toggled, this, [this](bool v) {
    if (v) PessoaAlterada(true);
  });
  // activated comes from the user's choice and not from setCurrentIndex, so filling the list does
  // not write a type into the record.
  connect(cmbTipoClientes, &QComboBox::activated, this, [this] { TipoClienteAlterado(); });
  connect(btnLimpar, &QPushButton::clicked, this, [this] {
    if (!qryClientes_->Ativa() || Modo == 2) return;
    GarantirEdicao(*qryClientes_);
    // The type becomes null and the list shows no choice, so the save will ask for a type.
    qryClientes_->DefinirValor("CODIGOCLIENTETIPOS", Valor());
    cmbTipoClientes->setCurrentIndex(-1);
  });
  connect(btnSelecionarArea, &QPushButton::clicked, this, [this] { SelecionarArea(); });
  connect(btnLocalizarMapa, &QPushButton::clicked, this, [this] { LocalizarMapa(); });
  connect(btnPesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
  // On leaving the key field, a duplicate stops the handler. Otherwise the coordinates found for
  // that key are taken over, but only when the record has none.
  connect(EdtChaveEstrangeira, &QLineEdit::editingFinished, this, [this] {
    if (exibindo_ || Modo == 2 || !qryClientes_->Ativa()) return;
    try {
      if (!ValidaChaveEstrangeiraDuplicada()) return;
      tabelas::Tabela q("Clientes.RetornaCoordenadasChaveEstrangeira", FonteCadastros());
      q.DefinirParametro("CHAVEESTRANGEIRA", Valor(EdtChaveEstrangeira->text().toStdString()));
      q.Abrir();
      // Both coordinates must be 0: a record with latitude 0 and longitude -46500000 counts as
      // placed and keeps its position.
      if (!q.Vazia() && CampoInteiro(*qryClientes_, "LATITUDE") == 0 && CampoInteiro(*qryClientes_, "LONGITUDE") == 0) {
        GarantirEdicao(*qryClientes_);
        qryClientes_->DefinirValor("LATITUDE", q.ValorCampo("LATITUDE"));
        qryClientes_->DefinirValor("LONGITUDE", q.ValorCampo("LONGITUDE"));
      }
    } catch (const std::exception& e) {
      Log("TfrmClientesEdita.EdtChaveEstrangeiraExit", e);
    }
  });
}

void TfrmClientesEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // A window can be shown more than once; the flag keeps a later show from loading the form again
  // over what the user has typed.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmClientesEdita::AbrirCliente() {
  // Closed first, so that the query runs again with the new code.
  qryClientes_->Fechar();
  qryClientes_->DefinirParametro("CODIGO", Valor(static_cast<long long>(Codigo)));
  qryClientes_->Abrir();
}

void TfrmClientesEdita::AbrirTipos() {
  // The query runs once and stays open, while the list is filled again at each call.
  if (!tipos_->Ativa()) tipos_->Abrir();
  MostrarTipos();
}

// Fills the list with the type's name as text and its code as item data, then picks the record's
// type. A code that is not in the list makes findData return -1, which shows no choice. The flag
// is set meanwhile so that TipoClienteAlterado would ignore the changes.
void TfrmClientesEdita::MostrarTipos() {
  exibindo_ = true;
  cmbTipoClientes->clear();
  for (tipos_->Primeiro(); !tipos_->Eof(); tipos_->Proximo())
    cmbTipoClientes->addItem(QString::fromStdString(CampoTexto(*tipos_, "DESCRICAO")), CampoInteiro(*tipos_, "CODIGO"));
  // A new record still being typed may leave the table empty, so being in edit also counts as
  // having a record. With neither, 0 is looked up.
  const long long tipo =
      qryClientes_->Ativa() && !qryClientes_->Vazia()    ? CampoInteiro(*qryClientes_, "CODIGOCLIENTETIPOS")
      : qryClientes_->Ativa() && EmEdicao(*qryClientes_) ? CampoInteiro(*qryClientes_, "CODIGOCLIENTETIPOS")
                                                         : 0;
  cmbTipoClientes->setCurrentIndex(cmbTipoClientes->findData(tipo));
  exibindo_ = false;
}

void TfrmClientesEdita::CarregarDados() {
  try {
    TCursorEspera espera;
    // The load queued by the full constructor may come after the show, which already opened
    // the record (and started the new one): reopening would lose it.
    if (!qryClientes_->Ativa()) AbrirCliente();
    // The EmEdicao test keeps a second load from appending another record over the one already
    // begun.
    if (Modo == 0 && qryClientes_->Vazia() && !EmEdicao(*qryClientes_)) qryClientes_->Acrescentar();
    if (Codigo == 0) rbJuridica->setChecked(true);
    AbrirTipos();
    ExibirCampos();
    MostrarCEP();
  } catch (const std::exception& e) {
    Log("TfrmClientesEdita.CarregarDados", e);
    TratarErroConexao(e);
  }
}

// For a caller that passed Valores: limits the types to those of one operation when a code above 0
// is given, and places a new customer at the given point. With fewer than three values the type
// list is the usual one.
void TfrmClientesEdita::CarregarTiposCliente() {
  if (Valores.size() > 2) {
    const int operacao = Valores[2].toInt();
    // Closing makes AbrirTipos run the query again, whether it is the same one or the one for the
    // operation made below.
    tipos_->Fechar();
    if (operacao > 0) {
      tipos_ = std::make_unique<tabelas::Tabela>("Clientes.ClientesTiposOperacao", FonteCadastros());
      tipos_->DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(operacao)));
    }
  }
  AbrirTipos();
  if (!qryClientes_->Ativa()) AbrirCliente();
  // Appending comes before the position, since the new record starts with both coordinates at 0.
  if (Modo == 0 && qryClientes_->Estado() != tabelas::EstadoTabela::Insercao) qryClientes_->Acrescentar();
  if (Modo == 0 && Valores.size() >= 2) {
    // Longitude comes first in Valores. Coordinates are stored as whole millionths of a degree:
    // -46.5 becomes -46500000.
    qryClientes_->DefinirValor("LONGITUDE", Valor(static_cast<long long>(MicroGrausTruncados(Valores[0].toDouble()))));
    qryClientes_->DefinirValor("LATITUDE", Valor(static_cast<long long>(MicroGrausTruncados(Valores[1].toDouble()))));
  }
  btnLocalizarMapa->setVisible(false);
  ExibirCampos();
}

// Starts a new customer at a point picked on the map and fills in the address found there. The
// point is also kept in the members in degrees, because the save writes the position from them and
// not from the record.
void TfrmClientesEdita::MapaInserirCliente(double latitude, double longitude) {
  mapaInserir_ = true;
  latitudeMapa_ = latitude;
  longitudeMapa_ = longitude;
  AbrirTipos();
  if (!qryClientes_->Ativa()) AbrirCliente();
  // Stays null when there is no session module or the search fails; the address step below
  // receives that null.
  std::unique_ptr<sdb::TEndereco> r;
  try {
    if (auto* dm = ServicosListas().Modulo) {
      // The company's country chooses the address service: "BRASIL" uses the first, any other text
      // the Google one.
      r = dm->PaisEmpresa() == "BRASIL"
              ? dm->ServidorMapLink().BuscarEnderecoObjeto(latitude, longitude, kOrigemMapa)
              : dm->ServidorMapLink().BuscarEnderecoObjetoGoogle(latitude, longitude, false, kOrigemMapa);
    }
  } catch (const std::exception& e) {
    // Without an address the customer is still placed; the user types the address.
    Log(kOrigemMapa, e);
  }
  // A record already being inserted is kept, so the call does not append a second one.
  if (qryClientes_->Estado() != tabelas::EstadoTabela::Insercao) qryClientes_->Acrescentar();
  auto& t = *qryClientes_;
  EscreverEnderecoMapa(t, r.get(), latitude, longitude);
  cbxRaio->setEnabled(true);
  ExibirCampos();
  MostrarCEP();
}

// Shows the postal code and also the number, the two edits that are not tied to the record.
// Without a record, or with a null number, they are emptied.
void TfrmClientesEdita::MostrarCEP() {
  exibindo_ = true;
  const bool linha = qryClientes_->Ativa() && (!qryClientes_->Vazia() || EmEdicao(*qryClientes_));
  edtCEP->setText(linha ? QString::fromStdString(CEPExibicao(CampoTexto(*qryClientes_, "CEP"))) : QString());
  // The choice yields a value of its own, whose life the const reference extends to the end of the
  // method.
  const auto& n = linha ? qryClientes_->ValorCampo("NUMERO") : Valor();
  edtNumero->setText(n.Nulo() ? QString() : QString::fromStdString(n.ComoTexto()));
  exibindo_ = false;
}

// Sets the mask and label for the person type. When the user made the change, it also puts the
// record in edit; the type itself is written at the save, from the checked button.
void TfrmClientesEdita::PessoaAlterada(bool juridica) {
  edtCNPJ->setInputMask(juridica ? "##.###.###/####-##;_" : "###.###.###-##;_");
  lblCNPJ->setText(juridica ? "CNPJ" : "CPF");
  if (exibindo_ || Modo == 2 || !qryClientes_->Ativa() || qryClientes_->Vazia()) return;
  GarantirEdicao(*qryClientes_);
}

void TfrmClientesEdita::FormShow() {
  try {
    // The load queued by the constructor may have run already; then its record is kept, with the
    // insertion it started.
    if (!qryClientes_->Ativa()) AbrirCliente();
    if (Modo == 0 && qryClientes_->Vazia() && !EmEdicao(*qryClientes_)) qryClientes_->Acrescentar();
    exibindo_ = true;
    // Without a record the form starts as a company. With one, whatever is not "F" counts as a
    // company, an empty type included.
    const bool juridica =
        qryClientes_->Vazia() && !EmEdicao(*qryClientes_) ? true : CampoTexto(*qryClientes_, "TIPO_PESSOA") != "F";
    (juridica ? rbJuridica : rbFisica)->setChecked(true);
    // Called directly because checking a button that is already checked emits no signal, and the
    // mask and label would not be set.
    PessoaAlterada(juridica);
    exibindo_ = false;
    ExibirCampos();
    MostrarCEP();
    MostrarTipos();
    AbrirArea();
    if (Modo == 2) {
      for (QWidget* w :
           std::initializer_list<QWidget*>{rbFisica, rbJuridica, btnLocalizarMapa, btnSelecionarArea, ckCustomizada,
                                           mmObservacao, btnLimpar, edtCEP, edtNumero, cmbTipoClientes})
        w->setEnabled(false);
    }
  } catch (const std::exception& e) {
    // Without this reset a failure midway would leave the form ignoring the user's later changes.
    exibindo_ = false;
    Log("TfrmClientesEdita.FormShow", e);
    TratarErroConexao(e);
  }
}

// Reads the customer's areas and takes the sector codes from the current row, with 0 for none. It
// uses Codigo, so that must hold the right customer before the call.
void TfrmClientesEdita::AbrirArea() {
  qryArea_->Fechar();
  qryArea_->DefinirParametro("CODIGOCLIENTE", Valor(static_cast<long long>(Codigo)));
  qryArea_->Abrir();
  codigoSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOSETOR"));
  codigoMacroSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOMACROSETOR"));
}

void TfrmClientesEdita::SelecionarArea() {
  if (Modo == 2) return;
  try {
    if (!qryArea_->Ativa()) AbrirArea();
  } catch (const std::exception& e) {
    Log("TfrmClientesEdita.SelecionarArea", e);
    TratarErroConexao(e);
    return;
  }
  TfrmClienteAreas d(this);
  d.Configurar(Codigo, qryArea_.get(), "C");
  // A cancelled dialog leaves the sector codes as they were. After OK they are read again, because
  // the dialog was given this same table. The area rows are written with the customer's code by
  // the save, not here.
  if (d.exec() != QDialog::Accepted) return;
  codigoSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOSETOR"));
  codigoMacroSetor_ = qryArea_->Vazia() ? 0 : static_cast<int>(CampoInteiro(*qryArea_, "CODIGOMACROSETOR"));
}

void TfrmClientesEdita::LocalizarMapa() {
  if (Modo == 2 || !qryClientes_->Ativa()) return;
  IMapaCliRef* mapa = nullptr;
  const auto tela = CriarMapaCliRef(this, mapa);
  if (!mapa) return;
  try {
    // A failure while preparing ends the action before the map is shown, with the record
    // unchanged.
    PrepararMapa(*mapa);
  } catch (const std::exception& e) {
    Log("TfrmClientesEdita.LocalizarMapa", e);
    TratarErroConexao(e);
    return;
  }
  AplicarMapa(*mapa, mapa->Executar());
}

// Hands the map a customer built from the record, the areas and, if there is one, the separate
// routing point. It reads the record without changing it.
void TfrmClientesEdita::PrepararMapa(IMapaCliRef& mapa) const {
  mapa.SetLegendas("Localize o Cliente", "Centralizar no Cliente", "Posicionar no Cliente");
  mapa.SetCliRef(*PreencherCliRef());
  // Latitude 0 means no routing point is set. Otherwise the stored millionths go back to degrees:
  // -23500000 becomes -23.5.
  if (const long long lat = CampoInteiro(*qryClientes_, "LATITUDE_ROTERIZACAO"); lat != 0)
    mapa.SetPontoRoteirizacao({static_cast<double>(lat) / 1000000.0,
                               static_cast<double>(CampoInteiro(*qryClientes_, "LONGITUDE_ROTERIZACAO")) / 1000000.0});
  mapa.SetAreas(qryArea_.get());
}

void TfrmClientesEdita::AplicarMapa(const IMapaCliRef& mapa, int resultado) {
  auto& t = *qryClientes_;
  // Without OK the position is not touched. If the map reports an import and the record is in
  // edit, four text fields still null become empty texts and the form is shown again.
  if (resultado != QDialog::Accepted) {
    if (!mapa.Importou() || !EmEdicao(t)) return;
    for (const char* c : {"DESCRICAO", "CONTATO", "CONTATO_FONE", "CHAVEESTRANGEIRA"})
      if (t.ValorCampo(c).Nulo()) t.DefinirValor(c, Valor(""));
    ExibirCampos();
    return;
  }
  GarantirEdicao(t);
  const TPosicaoMapa p = mapa.Posicao();
  // When no routing point was marked, the customer's own position serves as one, so the four
  // fields are written together.
  const TPosicaoMapa r = mapa.PontoRoteirizacaoMarcado() ? mapa.PontoRoteirizacao() : p;
  t.DefinirValor("LATITUDE", Valor(static_cast<long long>(MicroGrausTruncados(p.Latitude))));
  t.DefinirValor("LONGITUDE", Valor(static_cast<long long>(MicroGrausTruncados(p.Longitude))));
  t.DefinirValor("LATITUDE_ROTERIZACAO", Valor(static_cast<long long>(MicroGrausTruncados(r.Latitude))));
  t.DefinirValor("LONGITUDE_ROTERIZACAO", Valor(static_cast<long long>(MicroGrausTruncados(r.Longitude))));
  ExibirCampos();
}

// Swaps the record being typed for a stored customer chosen in the search, keeping the position
// already given. What else was typed is discarded with the cancelled record.
void TfrmClientesEdita::Pesquisar() {
  if (Modo == 2 || !qryClientes_->Ativa()) return;
  try {
    TfrmClienteBusca busca(this);
    busca.qryClientes().DefinirParametro("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    busca.qryClientes().Abrir();
    busca.Mostrar();
    if (busca.exec() != QDialog::Accepted || !busca.Selecionado()) return;
    auto& t = *qryClientes_;
    // Copies are taken before Cancelar drops the record; they are written into the chosen customer
    // once it is open and in edit.
    Valor coordenadas[4];
    const char* campos[4] = {"LATITUDE", "LONGITUDE", "LATITUDE_ROTERIZACAO", "LONGITUDE_ROTERIZACAO"};
    for (int i = 0; i < 4; ++i) coordenadas[i] = t.ValorCampo(campos[i]);
    t.Cancelar();
    t.Fechar();
    t.DefinirParametro("CODIGO", Valor(static_cast<long long>(busca.Selecionado()->Codigo)));
    t.Abrir();
    if (t.Vazia()) return;
    t.Primeiro();
    // Must change before AbrirArea below, which looks up the areas by this code, and before the
    // save, which writes them under it.
    Codigo = static_cast<int>(busca.Selecionado()->Codigo);
    // The record is now a stored customer: its save updates the operations' caches instead of
    // adding it to them a second time.
    Modo = 1;
    t.Editar();
    for (int i = 0; i < 4; ++i) t.DefinirValor(campos[i], coordenadas[i]);
    AbrirArea();
    exibindo_ = true;
    (CampoTexto(t, "TIPO_PESSOA") != "F" ? rbJuridica : rbFisica)->setChecked(true);
    exibindo_ = false;
    // Called directly, as the button may have been checked already and then sends no signal.
    PessoaAlterada(rbJuridica->isChecked());
    ExibirCampos();
    MostrarCEP();
    MostrarTipos();
  } catch (const std::exception& e) {
    exibindo_ = false;
    Log("TfrmClientesEdita.Pesquisar", e);
    TratarErroConexao(e);
  }
}

// Writes the chosen type and takes over its colours. A colour of 0 in the type is skipped, so the
// customer keeps the one it had.
void TfrmClientesEdita::TipoClienteAlterado() {
  if (exibindo_ || !qryClientes_->Ativa()) return;
  const int i = cmbTipoClientes->currentIndex();
  if (i < 0) return;
  GarantirEdicao(*qryClientes_);
  const long long tipo = cmbTipoClientes->itemData(i).toLongLong();
  qryClientes_->DefinirValor("CODIGOCLIENTETIPOS", Valor(tipo));
  if (tipos_->Localizar("CODIGO", {Valor(tipo)}))
    for (const char* c : {"CORPONTO", "CORFONTE"})
      if (CampoInteiro(*tipos_, c) != 0) qryClientes_->DefinirValor(c, tipos_->ValorCampo(c));
}

bool TfrmClientesEdita::ValidarCPF(const QString& texto) const { return ValidarCPFCliente(texto.toStdString()); }
bool TfrmClientesEdita::ValidarCNPJ(const QString& texto) const { return ValidarCNPJCliente(texto.toStdString()); }

// True lets the save go on: the key is blank or the query found no other use of it. A duplicate
// and a failed query both give a message, return the focus to the key and answer false.
bool TfrmClientesEdita::ValidaChaveEstrangeiraDuplicada() {
  const std::string chave = EdtChaveEstrangeira->text().trimmed().toStdString();
  if (chave.empty()) return true;
  try {
    tabelas::Tabela q("Clientes.VerificaDuplicidadeChaveEstrangeiraCliente", FonteCadastros());
    q.DefinirParametro("CODIGO", Valor(qryClientes_->Ativa() ? CampoInteiro(*qryClientes_, "CODIGO") : 0LL));
    q.DefinirParametro("CHAVEESTRANGEIRA", Valor(chave));
    q.Abrir();
    if (q.Vazia()) return true;
    Mensagem(QString("Chave Estrangeira já utilizada pelo cliente '%1' !")
                 .arg(QString::fromStdString(CampoTexto(q, "DESCRICAO"))),
             this);
  } catch (const std::exception& e) {
    // A check that could not be made does not let a possible duplicate through.
    Log("TfrmClientesEdita.ValidaChaveEstrangeiraDuplicada ->", e);
    Mensagem(QString::fromStdString(e.what()), this);
  }
  EdtChaveEstrangeira->setFocus();
  return false;
}

// Besides the record it uses the type's name shown in the list and the sector codes, so both must
// be up to date when it is called.
std::unique_ptr<sdb::TCliRef> TfrmClientesEdita::PreencherCliRef() const {
  return CliRefDoRegistro(*qryClientes_, "CODIGOCLIENTETIPOS", cmbTipoClientes->currentText().toStdString(),
                          codigoSetor_, codigoMacroSetor_);
}

// Passes the saved customer to the operations that the query gives for its type: mode 1 updates it
// in them, another mode adds it. Without a session module there is nothing to pass it to.
void TfrmClientesEdita::AtualizarClientesOperacoes(const sdb::TCliRef& cliente) {
  auto* dm = ServicosListas().Modulo;
  if (!dm) return;
  tabelas::Tabela q("Clientes.OperacoesPorTipo", FonteCadastros());
  q.DefinirParametro("TIPOCLIENTE", Valor(static_cast<long long>(cliente.CodigoTipo)));
  q.Abrir();
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    const auto operacao = static_cast<int32_t>(CampoInteiro(q, "CODIGO"));
    if (Modo == 1)
      dm->AtualizarClienteOperacao(cliente, operacao);
    else
      dm->AdicionarClienteOperacao(cliente, operacao);
  }
}

// Saves in a fixed order: checks, values, the base save, then areas and operations. A failed check
// returns before this method has written anything to the record, with the focus on the control to
// correct.
void TfrmClientesEdita::actGravarExecute() {
  if (Modo == 2) return;
  const bool juridica = rbJuridica->isChecked();
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (cmbTipoClientes->currentIndex() < 0) {
    Mensagem("O tipo do cliente deve ser informado.", this);
    cmbTipoClientes->setFocus();
    return;
  }
  const QString documento = edtCNPJ->text();
  if (!(juridica ? ValidarCNPJ(documento) : ValidarCPF(documento))) {
    Mensagem(juridica ? "CNPJ informado não é valido" : "CPF informado não é válido", this);
    edtCNPJ->setFocus();
    return;
  }
  if (auto* dm = ServicosListas().Modulo) {
    QString semBrancos = documento;
    semBrancos.remove(' ');
    // The masked text keeps its separators even when no digit is typed, so length tells a filled
    // document from a blank one. A blank CPF leaves 3 characters and is skipped; a full one has 14
    // and is looked up. The record's own code goes along with the request.
    if (semBrancos.size() > 10 &&
        VerificarDuplicidade(dm->ServidorDB(), "CLIENTES", "CNPJ", documento.toStdString(), dm->CodigoEmpresa(),
                             static_cast<int32_t>(CampoInteiro(*qryClientes_, "CODIGO")))) {
      edtCNPJ->setFocus();
      Mensagem(QString("Já existe um cadastro com este %1.").arg(juridica ? "CNPJ" : "CPF"), this);
      return;
    }
  }
  // Runs a query, so it comes after the checks that need just the form.
  if (!ValidaChaveEstrangeiraDuplicada()) return;
  auto& t = *qryClientes_;
  GarantirEdicao(t);
  t.DefinirValor("DESCRICAO", Valor(LimparTextoJS(edtDescricao->text().toStdString())));
  // An empty note is stored as one space.
  if (mmObservacao->toPlainText().isEmpty()) t.DefinirValor("OBSERVACAO", Valor(" "));
  t.DefinirValor("TIPO_PESSOA", Valor(juridica ? "J" : "F"));
  t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  t.DefinirValor("CODIGOCLIENTETIPOS", Valor(cmbTipoClientes->currentData().toLongLong()));
  // The dots are dropped before the conversion: "1.234" is stored as 1234. An empty text does not
  // convert and is stored as null, not as 0.
  const QString numero = edtNumero->text().remove('.').trimmed();
  bool numeroOk = false;
  const int n = numero.toInt(&numeroOk);
  t.DefinirValor("NUMERO", numeroOk ? Valor(static_cast<long long>(n)) : Valor());
  const QString cep = edtCEP->text().trimmed();
  t.DefinirValor("CEP", cep.isEmpty() ? Valor() : Valor(cep.toStdString()));
  // A customer placed through MapaInserirCliente takes its position from the point kept then,
  // whatever the record holds by now, and its routing point is set to that same point.
  if (mapaInserir_) {
    t.DefinirValor("CHAVEESTRANGEIRA", Valor(EdtChaveEstrangeira->text().toStdString()));
    const long long lat = MicroGrausArredondados(latitudeMapa_), lon = MicroGrausArredondados(longitudeMapa_);
    t.DefinirValor("LATITUDE", Valor(lat));
    t.DefinirValor("LATITUDE_ROTERIZACAO", Valor(lat));
    t.DefinirValor("LONGITUDE", Valor(lon));
    t.DefinirValor("LONGITUDE_ROTERIZACAO", Valor(lon));
    // The radius the user chose in the list, which is what the calling screens read.
    t.DefinirValor("RAIO", Valor(cbxRaio->currentText().toLongLong()));
  }
  // Without a routing point the customer is reached at its position.
  if (CampoInteiro(t, "LATITUDE_ROTERIZACAO") == 0) t.DefinirValor("LATITUDE_ROTERIZACAO", t.ValorCampo("LATITUDE"));
  // Latitude and longitude are tested separately, each taking its own counterpart from the
  // position.
  if (CampoInteiro(t, "LONGITUDE_ROTERIZACAO") == 0) t.DefinirValor("LONGITUDE_ROTERIZACAO", t.ValorCampo("LONGITUDE"));
  t.DefinirValor("DATAHORA_ULTIMA_ALTERACAO", Valor(plataforma::Agora()));
  TfrmFormSkinEdit::actGravarExecute();
  // The steps below need a stored customer with its code, so a save that did not happen ends here.
  if (!Salvou) return;
  try {
    // The area rows of a new customer get its code now that it has one.
    GravarAreasCliRef(*qryArea_, "CODIGOCLIENTE", Codigo);
  } catch (const std::exception& e) {
    // The customer is already stored at this point: the user is told that the areas failed, and
    // the operations are still refreshed.
    Log("TfrmClientesEdita.GravarArea", e);
    Mensagem(QString::fromStdString(e.what()), this);
  }
  try {
    AtualizarClientesOperacoes(*PreencherCliRef());
  } catch (const std::exception& e) {
    // A failure here is logged without a message, as the customer itself has been saved.
    Log("TfrmClientesEdita.AtualizarClientesOperacoes", e);
  }
}

// Montar hides the search button; a caller that wants the search offered calls this.
void TfrmClientesEdita::OferecerPesquisa() { btnPesquisar->setVisible(true); }

// Makes the editor available in two ways: by class name for a plain window, and through the
// factory, which also passes the code, the values and the mode. It must run before either is used
// to open the editor.
void RegistrarClientesEdita() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmClientesEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmClientesEdita(dono); });
  FabricaEditorCliRef(true) = [](QWidget* dono, int codigo, const QVariantList& valores,
                                 int modo) -> TfrmFormSkinEdit* {
    return new TfrmClientesEdita(dono, codigo, valores, modo);
  };
}

}  // namespace cliente
