#include "cliente/roteirizacao/unRoteirizadorParadaEdita.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "contrato/ServidorDataBase_Async.h"

namespace cliente::roteirizacao {

namespace {

using json = nlohmann::json;

double Numero(const std::string& s) {
  try {
    return std::stod(s);
  } catch (const std::exception&) {
    return 0;
  }
}
std::string Texto(double v) { return fmt::format("{}", v); }
std::string Trim(const QString& s) { return s.trimmed().toStdString(); }
QString HoraMinuto(double t) {
  return QString::fromStdString(plataforma::FormatarDataHora("hh:nn", t - std::floor(t)));
}
std::string Campo(const std::string& s, const std::string& sep, int n) {
  size_t ini = 0;
  for (int i = 0; i < n; ++i) {
    ini = s.find(sep, ini);
    if (ini == std::string::npos) return {};
    ini += sep.size();
  }
  const auto fim = s.find(sep, ini);
  return s.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

}  // namespace

TPontoLatLng::TPontoLatLng(const std::string& lat, const std::string& lng, const std::string& latR,
                           const std::string& lngR)
    : Latitude(Numero(lat)),
      Longitude(Numero(lng)),
      LatitudeRoteirizacao(Numero(latR)),
      LongitudeRoteirizacao(Numero(lngR)),
      TextoLatitude(lat),
      TextoLongitude(lng),
      TextoLatitudeRoteirizacao(latR),
      TextoLongitudeRoteirizacao(lngR) {}

TPontoLatLng::TPontoLatLng(double lat, double lng, double latR, double lngR)
    : Latitude(lat),
      Longitude(lng),
      LatitudeRoteirizacao(latR),
      LongitudeRoteirizacao(lngR),
      TextoLatitude(Texto(lat)),
      TextoLongitude(Texto(lng)),
      TextoLatitudeRoteirizacao(Texto(latR)),
      TextoLongitudeRoteirizacao(Texto(lngR)) {}

void TPontoLatLng::DefinirRoteirizacao(double lat, double lng) {
  LatitudeRoteirizacao = lat;
  LongitudeRoteirizacao = lng;
  TextoLatitudeRoteirizacao = Texto(lat);
  TextoLongitudeRoteirizacao = Texto(lng);
}

std::optional<double> LerHora(const std::string& texto) {
  int h = 0, m = 0;
  char dois = 0;
  std::string t;
  for (char c : texto)
    if (c != ' ') t += c;
  if (t.size() != 5 || std::sscanf(t.c_str(), "%2d%c%2d", &h, &dois, &m) != 3 || dois != ':') return std::nullopt;
  if (!std::isdigit(static_cast<unsigned char>(t[0])) || !std::isdigit(static_cast<unsigned char>(t[1])) ||
      !std::isdigit(static_cast<unsigned char>(t[3])) || !std::isdigit(static_cast<unsigned char>(t[4])))
    return std::nullopt;
  if (h > 23 || m > 59) return std::nullopt;
  return (h * 60 + m) / 1440.0;
}

TfrmRoteirizadorParadaEdita::TfrmRoteirizadorParadaEdita(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmRoteirizadorParadaEdita")),
      qryEstados("RoteirizadorParadaEdita.Estados", dm.RemoteAdapterDB()),
      qryCidades("RoteirizadorParadaEdita.Cidades", dm.RemoteAdapterDB()),
      dm_(dm) {
  setWindowTitle(QStringLiteral("Configurando Entrega/Coleta"));
  resize(760, 520);
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm.Correcao()))
    correcao_ = std::make_unique<web::TCorrecaoPagina>(*areas);
  mapLink_ = std::make_unique<ServidorDataBase_Intf::TServidorMapLink_AsyncProxy>(dm.CanalTCP_DB());

  auto* raiz = new QHBoxLayout(this);
  auto* esquerda = new QVBoxLayout;
  auto* form = new QFormLayout;
  const auto edit = [this](QLineEdit*& e, const char* nome, const QString& mascara = {}) {
    e = new QLineEdit(this);
    e->setObjectName(nome);
    if (!mascara.isEmpty()) e->setInputMask(mascara);
  };
  edit(edtDescricao, "edtDescricao");
  form->addRow(QStringLiteral("Descrição"), edtDescricao);
  edit(edtPermanencia, "edtPermanencia", "90:00;_");
  lblPermanencia = new QLabel(QStringLiteral("Permanência"), this);
  form->addRow(lblPermanencia, edtPermanencia);
  edit(edtRaio, "edtRaio", "999; ");
  form->addRow(QStringLiteral("Raio"), edtRaio);
  cmbEstados = new QComboBox(this);
  cmbEstados->setObjectName("cmbEstados");
  form->addRow(QStringLiteral("Estado"), cmbEstados);
  cmbCidades = new QComboBox(this);
  cmbCidades->setObjectName("cmbCidades");
  form->addRow(QStringLiteral("Cidade"), cmbCidades);
  edit(edtEndereco, "edtEndereco");
  form->addRow(QStringLiteral("Endereço"), edtEndereco);
  edit(edtNumero, "edtNumero", "99999; ");
  form->addRow(QStringLiteral("Número"), edtNumero);
  esquerda->addLayout(form);
  btnLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
  btnLocalizar->setObjectName("btnLocalizar");
  esquerda->addWidget(btnLocalizar);
  lstLocalizados = new QListWidget(this);
  lstLocalizados->setObjectName("lstLocalizados");
  esquerda->addWidget(lstLocalizados, 1);
  pnlAtendimento = new QWidget(this);
  auto* la = new QHBoxLayout(pnlAtendimento);
  la->setContentsMargins(0, 0, 0, 0);
  edit(edtJanelaInicio, "edtJanelaInicio", "90:00;_");
  edit(edtJanelaTermino, "edtJanelaTermino", "90:00;_");
  la->addWidget(new QLabel(QStringLiteral("Janela de Atendimento das"), pnlAtendimento));
  la->addWidget(edtJanelaInicio);
  la->addWidget(new QLabel(QStringLiteral("até"), pnlAtendimento));
  la->addWidget(edtJanelaTermino);
  esquerda->addWidget(pnlAtendimento);
  pnlChegadaSaida = new QWidget(this);
  auto* lc = new QHBoxLayout(pnlChegadaSaida);
  lc->setContentsMargins(0, 0, 0, 0);
  lblChegada = new QLabel(QStringLiteral("Chegada"), pnlChegadaSaida);
  edit(edtDataChegada, "edtDataChegada", "99/99;_");
  edit(edtHoraChegada, "edtHoraChegada", "90:00;_");
  edtDataChegada->setReadOnly(true);
  edtHoraChegada->setReadOnly(true);
  lblSaida = new QLabel(QStringLiteral("Saída"), pnlChegadaSaida);
  edit(edtDataSaida, "edtDataSaida", "99/99;_");
  edit(edtHoraSaida, "edtHoraSaida", "90:00;_");
  edtDataSaida->setReadOnly(true);
  for (QWidget* w : std::initializer_list<QWidget*>{lblChegada, edtDataChegada, edtHoraChegada, lblSaida, edtDataSaida,
                                                    edtHoraSaida})
    lc->addWidget(w);
  esquerda->addWidget(pnlChegadaSaida);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnSalvar = new QPushButton(QStringLiteral("&OK"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  esquerda->addLayout(botoes);
  raiz->addLayout(esquerda, 1);

  container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm.CanalTCP_DB(), &dm.Log());
  const std::string base = dm.GetUrlPaginasWeb();
  const auto pasta = base.empty() ? std::nullopt : web::PastaPaginas(base, &dm.Log());
  paginasLigadas_ = pasta.has_value();
  auto ini = dm.AbrirArquivoConfiguracao();
  auto* painel = new QWidget(this);
  auto* pilha = new QStackedLayout(painel);
  wbGoogle = new web::PaginaMapa(pasta.value_or(std::filesystem::path()), web::LerFontesTiles(*ini), &dm.Log(),
                                 container_->External(), painel);
  wbGoogle->setObjectName("wbGoogle");
  auto* carregando = new QLabel(QStringLiteral("Carregando Mapa..."), painel);
  carregando->setAlignment(Qt::AlignCenter);
  pilha->addWidget(carregando);
  pilha->addWidget(wbGoogle);
  painel->setMinimumWidth(340);
  raiz->addWidget(painel, 1);

  connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& t) { edtDescricao->setText(t.toUpper()); });
  connect(edtEndereco, &QLineEdit::textEdited, this, [this](const QString& t) { edtEndereco->setText(t.toUpper()); });
  connect(cmbEstados, &QComboBox::currentIndexChanged, this, [this] { cmbEstadosChange(); });
  connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
  connect(lstLocalizados, &QListWidget::itemClicked, this, [this] { lstLocalizadosClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(edtHoraSaida, &QLineEdit::textEdited, this, [this] { edtHoraSaidaChange(); });
  connect(edtPermanencia, &QLineEdit::textEdited, this, [this] { edtPermanenciaChange(); });
  connect(edtJanelaInicio, &QLineEdit::editingFinished, this, [this] { edtJanelaInicioExit(); });
  connect(edtJanelaTermino, &QLineEdit::editingFinished, this, [this] { edtJanelaTerminoExit(); });
  connect(wbGoogle, &web::PaginaMapa::paginaPronta, this, [pilha, this] { pilha->setCurrentWidget(wbGoogle); });

  try {
    qryEstados.Abrir();
    qryCidades.Abrir();
  } catch (const std::exception& e) {
    dm.Log().Adicionar(std::string("TfrmRoteirizadorParadaEdita: ") + e.what(), false, {}, stError);
  }
  cmbEstados->blockSignals(true);
  cmbEstados->addItem(QString(), 0);
  if (qryEstados.Ativa())
    for (qryEstados.Primeiro(); !qryEstados.Eof(); qryEstados.Proximo())
      cmbEstados->addItem(QString::fromStdString(qryEstados.ValorCampo("UF").ComoTexto()),
                          static_cast<qlonglong>(qryEstados.ValorCampo("CODIGO").ComoInteiro()));
  cmbEstados->blockSignals(false);
  if (paginasLigadas_) wbGoogle->Carregar("frmRoteirizadorParadaEdita", 'V');
  Limpar();
}

TfrmRoteirizadorParadaEdita::~TfrmRoteirizadorParadaEdita() {
  delete wbGoogle;
  wbGoogle = nullptr;
}

bool TfrmRoteirizadorParadaEdita::PaginaCarregada() const { return paginasLigadas_ && wbGoogle && wbGoogle->Pronta(); }

void TfrmRoteirizadorParadaEdita::Enviar(const std::string& funcao, const std::string& argumentos, bool guardar) {
  if (!paginasLigadas_ || !wbGoogle) return;
  if (!wbGoogle->Pronta()) {
    // Before the page is up only the last point or centre is kept.
    if (guardar) ComandoPendente = std::make_pair(funcao, argumentos);
    return;
  }
  wbGoogle->Chamar(QString::fromStdString(funcao), QString::fromStdString(argumentos))
      .onFailed(this, [this, funcao](const web::EErroPagina& e) {
        dm_.Log().Adicionar("Erro ExecJavaScript -> " + funcao + ": " + e.what(), false, {}, stError);
        return QString();
      });
}

void TfrmRoteirizadorParadaEdita::AtivarBrowser(const QString&) {
  if (ComandoPendente) {
    const auto c = *ComandoPendente;
    ComandoPendente.reset();
    Enviar(c.first, c.second, false);
  }
}

void TfrmRoteirizadorParadaEdita::ReposicionarPonto(double lat, double lng) {
  if (Ponto) Ponto->DefinirRoteirizacao(lat, lng);
}

// ------------------------------------------------------------------ operations

void TfrmRoteirizadorParadaEdita::SetDescricao(const std::string& t) {
  edtDescricao->setText(QString::fromStdString(t));
}
std::string TfrmRoteirizadorParadaEdita::GetDescricao() const { return edtDescricao->text().toStdString(); }

void TfrmRoteirizadorParadaEdita::SetEndereco(const std::string& t) {
  edtEndereco->setText(QString::fromStdString(Campo(t, ",", 0)));
  edtNumero->setText(QString::fromStdString(Campo(t, ": ", 1)).trimmed());
}

std::string TfrmRoteirizadorParadaEdita::GetEndereco() const {
  if (ExigirEndereco) {
    auto* l = lstLocalizados->currentItem();
    return l ? l->text().toUpper().toStdString() : std::string();
  }
  if (Trim(edtEndereco->text()).empty()) return {};
  return edtEndereco->text().toStdString() + ", Nº: " + edtNumero->text().toStdString();
}

void TfrmRoteirizadorParadaEdita::ListarCidades() {
  cmbCidades->blockSignals(true);
  cmbCidades->clear();
  cmbCidades->addItem(QString(), 0);
  if (qryCidades.Ativa())
    for (qryCidades.Primeiro(); !qryCidades.Eof(); qryCidades.Proximo())
      cmbCidades->addItem(QString::fromStdString(qryCidades.ValorCampo("DESCRICAO").ComoTexto()),
                          static_cast<qlonglong>(qryCidades.ValorCampo("CODIGO").ComoInteiro()));
  cmbCidades->blockSignals(false);
}

void TfrmRoteirizadorParadaEdita::cmbEstadosChange() {
  const qlonglong estado = cmbEstados->currentData().toLongLong();
  if (!qryCidades.Ativa()) return;
  qryCidades.DefinirFiltro(estado > 0 ? fmt::format("CODIGOESTADO={}", estado) : std::string());
  qryCidades.DefinirFiltrado(estado > 0);
  ListarCidades();
}

void TfrmRoteirizadorParadaEdita::DefinirCidade(int32_t codigo) {
  if (!qryCidades.Ativa()) return;
  qryCidades.DefinirFiltrado(false);
  if (!qryCidades.Localizar("CODIGO", {tabelas::Valor(static_cast<int64_t>(codigo))})) return;
  CodigoCidade = codigo;
  CodigoEstado = static_cast<int32_t>(qryCidades.ValorCampo("CODIGOESTADO").ComoInteiro());
  cmbEstados->setCurrentIndex(cmbEstados->findData(static_cast<qlonglong>(CodigoEstado)));
  cmbEstadosChange();
  cmbCidades->setCurrentIndex(cmbCidades->findData(static_cast<qlonglong>(CodigoCidade)));
  CidadeEstado = cmbCidades->currentText().toStdString() + " - " + cmbEstados->currentText().toStdString();
}

void TfrmRoteirizadorParadaEdita::DefinirCidadePorNome(const std::string& nome) {
  CodigoCidade = 0;
  CodigoEstado = 0;
  if (!qryCidades.Ativa()) return;
  qryCidades.DefinirFiltrado(false);
  const QString procurado = QString::fromStdString(nome).toUpper();
  for (qryCidades.Primeiro(); !qryCidades.Eof(); qryCidades.Proximo())
    // The map service's names come without accents as often as with them.
    if (QString::fromStdString(qryCidades.ValorCampo("DESCRICAO").ComoTexto()).toUpper() == procurado ||
        QString::fromStdString(qryCidades.ValorCampo("DESCRICAO_SEM_ACENTO").ComoTexto()).toUpper() == procurado) {
      DefinirCidade(static_cast<int32_t>(qryCidades.ValorCampo("CODIGO").ComoInteiro()));
      return;
    }
}

void TfrmRoteirizadorParadaEdita::DefinirCidadeMaisProxima(const TPontoLatLng& p) {
  if (!qryCidades.Ativa()) return;
  qryCidades.DefinirFiltrado(false);
  double melhor = -1;
  int32_t codigo = 0;
  for (qryCidades.Primeiro(); !qryCidades.Eof(); qryCidades.Proximo()) {
    const double d =
        DistanciaPontosGPS(p.Longitude, p.Latitude, qryCidades.ValorCampo("LONGITUDE").ComoDecimal() / 1000000.0,
                           qryCidades.ValorCampo("LATITUDE").ComoDecimal() / 1000000.0);
    if (melhor < 0 || d < melhor) {
      melhor = d;
      codigo = static_cast<int32_t>(qryCidades.ValorCampo("CODIGO").ComoInteiro());
    }
  }
  if (melhor >= 0) DefinirCidade(codigo);
}

void TfrmRoteirizadorParadaEdita::SetJanelaInicio(TDateTime t) { edtJanelaInicio->setText(HoraMinuto(t)); }
std::optional<double> TfrmRoteirizadorParadaEdita::GetJanelaInicio() const {
  return LerHora(edtJanelaInicio->text().toStdString());
}
void TfrmRoteirizadorParadaEdita::SetJanelaTermino(TDateTime t) { edtJanelaTermino->setText(HoraMinuto(t)); }
std::optional<double> TfrmRoteirizadorParadaEdita::GetJanelaTermino() const {
  return LerHora(edtJanelaTermino->text().toStdString());
}
void TfrmRoteirizadorParadaEdita::SetPermanencia(TDateTime t) { edtPermanencia->setText(HoraMinuto(t)); }
std::optional<double> TfrmRoteirizadorParadaEdita::GetPermanencia() const {
  return LerHora(edtPermanencia->text().toStdString());
}
void TfrmRoteirizadorParadaEdita::SetRaio(int32_t raio) { edtRaio->setText(QString::number(raio)); }
std::optional<int32_t> TfrmRoteirizadorParadaEdita::GetRaio() const {
  bool ok = false;
  const int v = edtRaio->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}
void TfrmRoteirizadorParadaEdita::SetChegada(TDateTime t) {
  edtDataChegada->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm", t)));
  edtHoraChegada->setText(HoraMinuto(t));
}
void TfrmRoteirizadorParadaEdita::SetSaida(TDateTime t) {
  edtDataSaida->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm", t)));
  edtHoraSaida->setText(HoraMinuto(t));
  saidaData_ = std::floor(t);
}
TDateTime TfrmRoteirizadorParadaEdita::GetSaida() const {
  return saidaData_ + LerHora(edtHoraSaida->text().toStdString()).value_or(0);
}

void TfrmRoteirizadorParadaEdita::DefinirPonto(std::unique_ptr<TPontoLatLng> p) {
  if (!p) return;
  Ponto = std::move(p);
  Enviar("botao",
         json::array({json{{"plotCli", json::array({Ponto->Latitude, Ponto->Longitude, Ponto->LatitudeRoteirizacao,
                                                    Ponto->LongitudeRoteirizacao})}}})
             .dump(),
         true);
}

void TfrmRoteirizadorParadaEdita::CentralizarMapa(double latitude, double longitude) {
  Enviar("botao", json::array({json{{"z", 13}, {"c", json::array({latitude, longitude})}}}).dump(), true);
}

void TfrmRoteirizadorParadaEdita::HabilitarCidade(bool on) {
  cmbEstados->setEnabled(on);
  cmbCidades->setEnabled(on);
}
void TfrmRoteirizadorParadaEdita::HabilitarEndereco(bool on) {
  edtEndereco->setEnabled(on);
  edtNumero->setEnabled(on);
  btnLocalizar->setVisible(on);
  lstLocalizados->setVisible(on);
}
void TfrmRoteirizadorParadaEdita::MostrarAtendimento(bool on) { pnlAtendimento->setVisible(on); }
void TfrmRoteirizadorParadaEdita::MostrarPermanencia(bool on) {
  lblPermanencia->setVisible(on);
  edtPermanencia->setVisible(on);
}
void TfrmRoteirizadorParadaEdita::MostrarChegadaSaida(bool on) { pnlChegadaSaida->setVisible(on); }
void TfrmRoteirizadorParadaEdita::MostrarChegada(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblChegada, edtDataChegada, edtHoraChegada}) w->setVisible(on);
}
void TfrmRoteirizadorParadaEdita::MostrarSaida(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{lblSaida, edtDataSaida, edtHoraSaida}) w->setVisible(on);
  saidaLigada_ = on;
}

void TfrmRoteirizadorParadaEdita::Limpar() {
  for (auto* e : {edtDescricao, edtEndereco, edtNumero, edtPermanencia, edtJanelaInicio, edtJanelaTermino}) e->clear();
  edtRaio->setText("100");
  lstLocalizados->clear();
  CidadeEstado.clear();
  CodigoCidade = CodigoEstado = 0;
  ExigirEndereco = false;
  cmbEstados->blockSignals(true);
  cmbEstados->setCurrentIndex(0);
  cmbEstados->blockSignals(false);
  if (qryCidades.Ativa()) qryCidades.DefinirFiltrado(false);
  ListarCidades();
  cmbCidades->setCurrentIndex(0);
  Localizados.Limpar();
  Enviar("marker", R"(["remove"])", false);
  Enviar("botao", R"([{"plotCli":"remove"}])", false);
  Enviar("botao", R"([{"z":3,"c":[-14,-54]}])", false);
  HabilitarCidade(true);
  HabilitarEndereco(true);
  MostrarChegadaSaida(true);
  MostrarChegada(true);
  MostrarSaida(true);
  MostrarAtendimento(true);
  MostrarPermanencia(true);
  Ponto.reset();
}

// ------------------------------------------------------------------ address search

void TfrmRoteirizadorParadaEdita::btnLocalizarClick() {
  if (cmbEstados->currentData().toLongLong() <= 0) {
    cliente::Mensagem(QStringLiteral("Escolha o Estado onde será realizada a pesquisa."), this);
    cmbEstados->setFocus();
    return;
  }
  if (cmbCidades->currentData().toLongLong() <= 0) {
    cliente::Mensagem(QStringLiteral("Escolha a Cidade onde será realizada a pesquisa."), this);
    cmbCidades->setFocus();
    return;
  }
  if (Trim(edtEndereco->text()).empty()) {
    cliente::Mensagem(QStringLiteral("Informe o Endereço a ser pesquisado."), this);
    edtEndereco->setFocus();
    return;
  }
  TfrmAguarde aguarde(this);
  aguarde.Mostrar(2);
  aguarde.SetMensagem(QStringLiteral("Buscando endereço no servidor MapLink"));
  CodigoCidade = static_cast<int32_t>(cmbCidades->currentData().toLongLong());
  CodigoEstado = static_cast<int32_t>(cmbEstados->currentData().toLongLong());
  lstLocalizados->clear();
  Localizados.Limpar();
  ServidorDataBase_Intf::TEndereco e;
  e.Estado = cmbEstados->currentText().toStdString();
  std::string semAcento;
  if (qryCidades.Localizar("CODIGO", {tabelas::Valor(static_cast<int64_t>(CodigoCidade))}))
    semAcento = qryCidades.ValorCampo("DESCRICAO_SEM_ACENTO").ComoTexto();
  e.Cidade = semAcento.empty() ? cmbCidades->currentText().toStdString() : semAcento;
  e.Endereco = web::RemoverAcentos(Trim(edtEndereco->text()));
  e.Numero = Trim(edtNumero->text());
  CidadeEstado = cmbCidades->currentText().toStdString() + " - " + cmbEstados->currentText().toStdString();
  std::string resposta;
  try {
    auto chamada = mapLink_->Invoke_BuscarGeocode(&e, false, "TfrmRoteirizadorParadaEdita.btnLocalizarClick");
    // Up to the request's own time-out, the window's messages going.
    while (!chamada.Pronta() && std::chrono::steady_clock::now() < chamada.Prazo()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (!chamada.Pronta()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    resposta = mapLink_->Retrieve_BuscarGeocode(chamada);
  } catch (const std::exception& ex) {
    resposta = std::string("E:") + ex.what();
  }
  aguarde.Esconder();
  if (resposta.find("E:") != std::string::npos) {
    cliente::Mensagem(QString::fromStdString("Falha na comunicação com o servidor MapLink\n" + resposta), this);
    return;
  }
  if (resposta.empty()) {
    cliente::Mensagem(QString::fromStdString(
                          fmt::format("Não foi encontrado nenhum endereço com esse logradouro em {}", CidadeEstado)),
                      this);
    return;
  }
  for (int i = 0;; ++i) {
    const std::string item = Campo(resposta, ";", i);
    if (item.empty()) break;
    const std::string rua = Campo(item, ",", 0), numero = Campo(item, ",", 1);
    const double lng = Numero(Campo(item, ",", 2)), lat = Numero(Campo(item, ",", 3));
    lstLocalizados->addItem(QString::fromStdString(rua + ", Nº: " + numero));
    Localizados.Adicionar(std::make_unique<TPontoLatLng>(lat, lng));
  }
  if (lstLocalizados->count() > 0) {
    lstLocalizados->setCurrentRow(0);
    lstLocalizadosClick();
    lstLocalizados->setFocus();
  }
}

void TfrmRoteirizadorParadaEdita::lstLocalizadosClick() {
  const int i = lstLocalizados->currentRow();
  if (i < 0 || i >= Localizados.Quantidade()) return;
  Ponto = std::make_unique<TPontoLatLng>(Localizados.Ponto(i));
  Enviar("marker", json::array({json{{"lat", Ponto->Latitude}, {"lng", Ponto->Longitude}}}).dump(), false);
  const std::string linha = lstLocalizados->item(i)->text().toStdString();
  edtEndereco->setText(QString::fromStdString(Campo(linha, ",", 0)));
  edtNumero->setText(QString::fromStdString(Campo(linha, ": ", 1)));
}

// ------------------------------------------------------------------ edits' rules

void TfrmRoteirizadorParadaEdita::edtHoraSaidaChange() {
  if (!saidaLigada_) return;
  const auto chegada = LerHora(edtHoraChegada->text().toStdString());
  const auto saida = LerHora(edtHoraSaida->text().toStdString());
  if (!chegada || !saida) return;
  // Over midnight when the departure is earlier than the arrival.
  double p = 1 - *chegada + *saida;
  p -= std::floor(p);
  edtPermanencia->setText(HoraMinuto(p));
}

void TfrmRoteirizadorParadaEdita::edtPermanenciaChange() {
  if (!saidaLigada_) return;
  const auto chegada = LerHora(edtHoraChegada->text().toStdString());
  const auto permanencia = LerHora(edtPermanencia->text().toStdString());
  if (!chegada || !permanencia || !LerHora(edtHoraSaida->text().toStdString())) return;
  edtHoraSaida->setText(HoraMinuto(*chegada + *permanencia));
}

void TfrmRoteirizadorParadaEdita::edtJanelaInicioExit() {
  const auto i = GetJanelaInicio(), t = GetJanelaTermino();
  if (i && t && *t < *i) edtJanelaTermino->setText(edtJanelaInicio->text());
}

void TfrmRoteirizadorParadaEdita::edtJanelaTerminoExit() {
  const auto i = GetJanelaInicio(), t = GetJanelaTermino();
  if (i && t && *i > *t) edtJanelaInicio->setText(edtJanelaTermino->text());
}

void TfrmRoteirizadorParadaEdita::btnSalvarClick() {
  const auto recusar = [this](const char* texto, QWidget* foco) {
    cliente::Mensagem(QString::fromUtf8(texto), this);
    foco->setFocus();
  };
  if (Trim(edtDescricao->text()).empty()) return recusar("O campo \"Descrição\" deve ser preenchido.", edtDescricao);
  if (!edtPermanencia->isHidden() && !GetPermanencia())
    return recusar("Permanência está em formato inválido.", edtPermanencia);
  if (Trim(edtRaio->text()).empty()) return recusar("É necessário preencher o raio", edtRaio);
  if (!GetRaio()) return recusar("Raio está em formato inválido.", edtRaio);
  if (ExigirEndereco && !lstLocalizados->currentItem())
    return recusar("É necessário escolher um endereço.",
                   lstLocalizados->count() > 0          ? static_cast<QWidget*>(lstLocalizados)
                   : !Trim(edtEndereco->text()).empty() ? static_cast<QWidget*>(btnLocalizar)
                                                        : static_cast<QWidget*>(edtEndereco));
  if (!pnlAtendimento->isHidden()) {
    const auto vazio = [](QLineEdit* e) { return Trim(e->text()).size() < 5 || e->text().contains(' '); };
    if (Trim(edtJanelaInicio->text()) == ":" || Trim(edtJanelaTermino->text()) == ":")
      return recusar("É necessário preencher o horário de atendimento.", edtJanelaInicio);
    if (vazio(edtJanelaInicio) || vazio(edtJanelaTermino) || !GetJanelaInicio() || !GetJanelaTermino())
      return recusar("Janela de atendimento está em formato inválido.", edtJanelaInicio);
  }
  done(1);
}

}  // namespace cliente::roteirizacao
