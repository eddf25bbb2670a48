/*
 * Searches for a street address or a highway kilometre through the server and shows the chosen
 * match on a map. The first show opens the state and city tables and preselects the city nearest
 * to the given point; from then on a change of state filters the city table and refills its combo.
 * A search keeps the server's answer as raw text in fResultado, with entries split by ';' and
 * fields by ','. List row i stands for entry i of that text, which is split again whenever a row
 * is used, so the list and fResultado must change together. A clicked match goes to the page
 * owner, to the vector viewer, or to both, depending on which were given.
 */
#include "cliente/mapa/unLocalizarLogradouros.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <optional>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/mapa/uVisorMapa.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

// Passed to both geocoding calls and used as the origin in the error log.
constexpr const char* kOrigem = "TfrmLocalizarLogradouros.btnLocalizarClick";
// Pixels per degree of the vector map when it shows a match.
constexpr double kZoomEndereco = 76138.6148558884;
constexpr int kPapelUF = Qt::UserRole + 1;         // a state entry's UF
// Shares its number with kPapelUF, which works because the two roles are set on different combos.
// Reading one from the wrong combo would return the other's text.
constexpr int kPapelSemAcento = Qt::UserRole + 1;  // a city entry's name without accents
constexpr int kPapelPais = Qt::UserRole + 2;       // a state entry's country

// A number written with "." as the decimal point, the whole field (blanks around it aside).
std::optional<double> Numero(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  double v = 0;
  // from_chars ignores the system locale, so "." stays the decimal point on a machine set to
  // Portuguese.
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars succeeds on a valid beginning: "-23.5x" gives -23.5 and stops at the x, so the end
  // is checked too. It also reads "inf" and "nan", which isfinite turns away.
  if (s.empty() || erro != std::errc() || fim != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Return is the main key and Enter the one on the keypad; both count.
bool Enter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// Piece i of the text, counting from 0. For "Rua A,10,-46.6,-23.5" piece 2 is "-46.6" and piece 4
// is empty. A text without the separator has no pieces at all, so "Rua A" gives an empty string
// even for 0.
std::string TfrmLocalizarLogradouros::Campo(const std::string& texto, int i, char sep) {
  if (texto.find(sep) == std::string::npos) return {};
  size_t inicio = 0;
  for (int n = 0; n < i; ++n) {
    const size_t p = texto.find(sep, inicio);
    if (p == std::string::npos) return {};
    inicio = p + 1;
  }
  const size_t fim = texto.find(sep, inicio);
  return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

// Stops at the first empty entry: "a;b;" gives a and b, while "a;;b" gives only a. A text without
// ';' gives no entries, so a single match needs its closing ';'.
std::vector<std::string> TfrmLocalizarLogradouros::Entradas(const std::string& resultado) {
  // Entry i is Campo(resultado, i, ';'), taken in one pass.
  std::vector<std::string> r;
  if (resultado.find(';') == std::string::npos) return r;
  for (size_t inicio = 0;;) {
    const size_t p = resultado.find(';', inicio);
    std::string e = resultado.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
    if (e.empty()) break;
    r.push_back(std::move(e));
    if (p == std::string::npos) break;
    inicio = p + 1;
  }
  return r;
}

// The entry "Rua A,10,..." becomes "Rua A, Nº:10", or "Rua A, Km 10" for highways.
std::string TfrmLocalizarLogradouros::LinhaEntrada(const std::string& entrada, bool rodovias) {
  return Campo(entrada, 0, ',') + (rodovias ? ", Km " : ", Nº:") + Campo(entrada, 1, ',');
}

// The fields come from outside and go into HTML, so each one is escaped. Fields 2 and 3, the
// coordinates, are left out.
std::string TfrmLocalizarLogradouros::BalaoEntrada(const std::string& entrada) {
  using web::EscaparHTML;
  auto c = [&](int i) { return EscaparHTML(Campo(entrada, i, ',')); };
  return "<b>Endereço</b><br/><br/>" + c(0) + ", " + c(1) + "<br />" + c(5) + " - " + c(6) + "<br />" + c(4);
}

// The two tables are matched by position, so they must keep the same length and order: "São"
// becomes "Sao". The work is done on a QString because an accented letter takes more than one byte
// in UTF-8. A letter missing from the table, such as ñ, stays as it is.
std::string TfrmLocalizarLogradouros::RemoverAcentos(const std::string& texto) {
  static const QString de = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
  static const QString para = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
  QString t = QString::fromStdString(texto);
  for (QChar& c : t) {
    const int i = de.indexOf(c);
    if (i >= 0) c = para[i];
  }
  return t.toStdString();
}

// Index of the nearest city, or -1 for an empty list. The points hold longitude in x and latitude
// in y. On equal distances the first city wins.
int TfrmLocalizarLogradouros::CidadeMaisProxima(const std::vector<QPointF>& cidades, QPointF ponto) {
  int melhor = -1;
  double menor = 0;
  for (size_t i = 0; i < cidades.size(); ++i) {
    const double d = DistanciaPontosGPS(cidades[i].x(), cidades[i].y(), ponto.x(), ponto.y());
    if (melhor < 0 || d < menor) {
      melhor = static_cast<int>(i);
      menor = d;
    }
  }
  return melhor;
}

// The table keeps coordinates as integers in millionths of a degree: -46633000 is -46.633. The
// result is a record number counting from 1, with 0 for an empty table, and it holds only while
// the table's order and filter stay the same.
int TfrmLocalizarLogradouros::CidadeMaisProxima(tabelas::Tabela& cidades, QPointF ponto) {
  const int latitude = cidades.IndiceCampo("LATITUDE"), longitude = cidades.IndiceCampo("LONGITUDE");
  std::vector<QPointF> pontos;
  pontos.reserve(static_cast<size_t>(cidades.QuantidadeRegistros()));
  for (int n = 1; n <= cidades.QuantidadeRegistros(); ++n)
    pontos.emplace_back(cidades.ValorNaLinha(n, longitude).ComoInteiro() / 1e6,
                        cidades.ValorNaLinha(n, latitude).ComoInteiro() / 1e6);
  return CidadeMaisProxima(pontos, ponto) + 1;
}

TfrmLocalizarLogradouros::TfrmLocalizarLogradouros(QWidget* dono, TdmPrincipal& dm, TGIS_ViewerWnd* visualizador,
                                                   QPointF ponto, IDonoLocalizador* donoPagina, TGIS_Layer* marcador)
    : TfrmFormSkin(dono, "TfrmLocalizarLogradouros"),
      dm_(dm),
      fVisualizador(visualizador),
      fDonoPagina(donoPagina),
      fMarcador(marcador),
      fPontoAtual(ponto),
      qryEstados("LocalizarLogradouros.Estados", dm.RemoteAdapterDB()),
      qryCidades("LocalizarLogradouros.Cidades", dm.RemoteAdapterDB()) {
  setWindowTitle("Localizar ");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  // Closing the form or calling done() deletes it, so a pointer to it must not be kept beyond
  // that.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  cmbEstados = new QComboBox(this);
  cmbEstados->setObjectName("cmbEstados");
  cmbCidades = new QComboBox(this);
  cmbCidades->setObjectName("cmbCidades");
  EdtLoc = new QLineEdit(this);
  EdtLoc->setObjectName("EdtLoc");
  edtNum = new QSpinBox(this);
  edtNum->setObjectName("edtNum");
  edtNum->setRange(0, 999999);
  edtNum->setButtonSymbols(QAbstractSpinBox::NoButtons);
  chkRodovias = new QCheckBox("Rodovias", this);
  chkRodovias->setObjectName("chkRodovias");
  btnLocalizar = new QPushButton("&Localizar", this);
  btnLocalizar->setObjectName("btnLocalizar");
  // The event filter decides what Enter does in each field, so no button may take it as the
  // default one.
  btnLocalizar->setAutoDefault(false);
  lblEnd = new QLabel("End.", this);
  lblNum = new QLabel("Nº", this);
  g->addWidget(new QLabel("UF", this), 0, 0);
  g->addWidget(cmbEstados, 0, 1);
  g->addWidget(new QLabel("Cidade", this), 0, 2);
  g->addWidget(cmbCidades, 0, 3);
  g->addWidget(lblEnd, 1, 0);
  g->addWidget(EdtLoc, 1, 1, 1, 3);
  g->addWidget(lblNum, 2, 0);
  g->addWidget(edtNum, 2, 1);
  g->addWidget(chkRodovias, 2, 2);
  g->addWidget(btnLocalizar, 2, 3);
  v->addLayout(g);
  lstPontos = new QListWidget(this);
  lstPontos->setObjectName("lstPontos");
  // The list appears with the first search that finds something.
  lstPontos->hide();
  v->addWidget(lstPontos, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton("&Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setAutoDefault(false);
  btnSalvar->hide();
  btnCancelar = new QPushButton("&Fechar", this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setToolTip("Fechar");
  btnCancelar->setAutoDefault(false);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  actZoom = new QAction(this);
  actZoom->setObjectName("actZoom");
  addAction(actZoom);

  MaiusculasAoDigitar(EdtLoc);
  connect(cmbEstados, &QComboBox::currentIndexChanged, this, [this] { cmbEstadosChange(); });
  connect(chkRodovias, &QCheckBox::toggled, this, [this] { chkRodoviasClick(); });
  connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(lstPontos, &QListWidget::itemClicked, this, [this] { lstPontosListBoxClick(); });
  connect(actZoom, &QAction::triggered, this, [this] { actZoomExecute(); });
  // The casts give the braced list one element type.
  for (QObject* o :
       {static_cast<QObject*>(EdtLoc), static_cast<QObject*>(cmbEstados), static_cast<QObject*>(cmbCidades),
        static_cast<QObject*>(edtNum), static_cast<QObject*>(lstPontos)})
    o->installEventFilter(this);

  // At the top-left corner of the owner's client area.
  if (dono) move(dono->mapToGlobal(QPoint(0, 0)));
  AplicarSkin(this);
}

TfrmLocalizarLogradouros::~TfrmLocalizarLogradouros() = default;

// Has to be set before the first successful search: btnSalvar is shown only at the moment the list
// is first revealed.
void TfrmLocalizarLogradouros::SetarSomenteLocalizar(bool valor) { fSomenteLocalizar = valor; }

// Enter searches from the number box, zooms from the list, and moves to the next control from the
// other fields.
bool TfrmLocalizarLogradouros::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtNum) {
    if (Enter(e)) {
      btnLocalizarClick();
      return true;
    }
    // The filter runs before the spin box handles the loss of focus. Left to itself, the box would
    // put its previous number back into an emptied field; here it becomes 0.
    if (e->type() == QEvent::FocusOut && edtNum->text().trimmed().isEmpty()) edtNum->setValue(0);
  } else if (alvo == lstPontos) {
    // Enter on the list zooms (passage control); elsewhere Enter is the form's.
    if (e->type() == QEvent::FocusIn) actZoom->setShortcut(QKeySequence(Qt::Key_Return));
    // The action belongs to the whole form, so a shortcut left in place would keep taking Return
    // from the other fields.
    if (e->type() == QEvent::FocusOut) actZoom->setShortcut(QKeySequence());
    // A Return taken by the shortcut does not arrive as a key press, so the zoom runs once. The
    // keypad's Enter does not match the shortcut and is handled here.
    if (Enter(e)) {
      actZoomExecute();
      return true;
    }
  } else if (Enter(e)) {
    focusNextChild();
    return true;
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

// FormShow waits for the first show because an owner may set its properties after construction;
// fMostrado keeps it from running twice.
void TfrmLocalizarLogradouros::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  fMostrado = true;
  FormShow();
}

void TfrmLocalizarLogradouros::AoFechar() {
  if (fDonoPagina) fDonoPagina->LocalizadorFechado();
  TfrmFormSkin::AoFechar();
}

// An unknown code leaves the selection alone. Selecting a state refills the cities through the
// change signal, so callers must select the state before the city.
void TfrmLocalizarLogradouros::SelecionarCombo(QComboBox* c, int codigo) {
  const int i = c->findData(codigo);
  if (i >= 0) c->setCurrentIndex(i);
}

void TfrmLocalizarLogradouros::PreencherEstados() {
  // Without the blocker, the first item added would become current and fire cmbEstadosChange in
  // the middle of the fill.
  const QSignalBlocker b(cmbEstados);
  cmbEstados->clear();
  for (qryEstados.Primeiro(); !qryEstados.Eof(); qryEstados.Proximo()) {
    const int i = cmbEstados->count();
    cmbEstados->addItem(QString::fromStdString(qryEstados.ValorCampo("UF").ComoTexto()),
                        static_cast<int>(qryEstados.ValorCampo("CODIGO").ComoInteiro()));
    cmbEstados->setItemData(i, QString::fromStdString(qryEstados.ValorCampo("UF").ComoTexto()), kPapelUF);
    cmbEstados->setItemData(i, static_cast<int>(qryEstados.ValorCampo("CODIGOPAIS").ComoInteiro()), kPapelPais);
  }
  // Leaves no state selected, so that the next choice, even of entry 0, is a change and loads its
  // cities.
  cmbEstados->setCurrentIndex(-1);
}

// Takes just the rows that the current filter of qryCidades lets through. The visible name keeps
// its accents, and the plain one is stored beside it for searching and matching.
void TfrmLocalizarLogradouros::PreencherCidades() {
  const QSignalBlocker b(cmbCidades);
  cmbCidades->clear();
  for (qryCidades.Primeiro(); !qryCidades.Eof(); qryCidades.Proximo()) {
    const int i = cmbCidades->count();
    cmbCidades->addItem(QString::fromStdString(qryCidades.ValorCampo("DESCRICAO").ComoTexto()),
                        static_cast<int>(qryCidades.ValorCampo("CODIGO").ComoInteiro()));
    cmbCidades->setItemData(i, QString::fromStdString(qryCidades.ValorCampo("DESCRICAO_SEM_ACENTO").ComoTexto()),
                            kPapelSemAcento);
  }
}

void TfrmLocalizarLogradouros::FormShow() {
  // Opened through the factory, the owner gave its point as properties.
  if (property("Latitude").isValid() && property("Longitude").isValid())
    fPontoAtual = QPointF(property("Longitude").toDouble(), property("Latitude").toDouble());
  qryEstados.Abrir();
  qryCidades.Abrir();
  // The order is set before the nearest city is looked up, since the record number found depends
  // on it. The combo lists the cities in this order too.
  qryCidades.OrdenarPor("DESCRICAO");

  PreencherEstados();
  // No state has been selected yet, so the cities are unfiltered and the whole table is compared.
  const int melhor = CidadeMaisProxima(qryCidades, fPontoAtual);
  if (melhor > 0) {
    qryCidades.IrParaRegistro(melhor);
    // Both codes are read before the state is selected, because that filters qryCidades and moves
    // it off this record.
    CidadeInicial = static_cast<int>(qryCidades.ValorCampo("CODIGO").ComoInteiro());
    EstadoInicial = static_cast<int>(qryCidades.ValorCampo("CODIGOESTADO").ComoInteiro());
    SelecionarCombo(cmbEstados, EstadoInicial);
    SelecionarCombo(cmbCidades, CidadeInicial);
    const int e = cmbEstados->findData(EstadoInicial);
    if (e >= 0) PaisInicial = cmbEstados->itemData(e, kPapelPais).toInt();
  }
  cmbEstados->setFocus();
  // What the owner gave before showing wins over the nearest city: its default city (with its
  // country), else its default country; then a state, city, street and number of its own.
  const int cidadePadrao = property("CidadePadrao").toInt(), paisPadrao = property("PaisPadrao").toInt();
  // A property that was not set reads as 0 and counts as not given.
  if (cidadePadrao != 0)
    SelecionarCidade(cidadePadrao, paisPadrao);
  else if (paisPadrao != 0)
    SelecionarPais(paisPadrao);
  PreencherEndereco(property("UF").toString(), property("Cidade").toString(), property("Logradouro").toString(),
                    property("Numero").toString());
}

void TfrmLocalizarLogradouros::PreencherEndereco(const QString& uf, const QString& cidade, const QString& logradouro,
                                                 const QString& numero) {
  const QString estado = uf.trimmed().toUpper();
  // Without a state, the city, street and number are ignored as well.
  if (estado.isEmpty()) return;
  int e = -1;
  for (int i = 0; i < cmbEstados->count() && e < 0; ++i)
    if (cmbEstados->itemData(i, kPapelUF).toString().toUpper() == estado) e = i;
  // Only a state the finder knows takes the rest.
  if (e < 0) return;
  cmbEstados->setCurrentIndex(e);
  // Called directly because setCurrentIndex emits nothing when the state is already the current
  // one, and the city list must be that state's before the name is looked up.
  cmbEstadosChange();
  // The gazetteer keeps the accent-free name in its own letter case.
  const QString semAcento = QString::fromStdString(RemoverAcentos(cidade.trimmed().toUpper().toStdString()));
  // When no name matches, the first city of the state stays selected.
  for (int i = 0; i < cmbCidades->count(); ++i)
    if (cmbCidades->itemData(i, kPapelSemAcento).toString().toUpper() == semAcento) {
      cmbCidades->setCurrentIndex(i);
      break;
    }
  EdtLoc->setText(logradouro);
  // A text that is not a whole number, such as "10A", gives 0; larger numbers are cut to the box's
  // maximum of 999999.
  edtNum->setValue(numero.trimmed().toInt());
  EdtLoc->setFocus();
}

// Does nothing without a selected state or before the city table is open. It leaves qryCidades
// filtered to the state, so code that needs the other cities must switch the filter off first, as
// SelecionarCidade does.
void TfrmLocalizarLogradouros::cmbEstadosChange() {
  if (cmbEstados->currentIndex() < 0 || !cmbEstados->currentData().isValid() || !qryCidades.Ativa()) return;
  qryCidades.DefinirFiltro("CODIGOESTADO = " + std::to_string(cmbEstados->currentData().toInt()));
  qryCidades.DefinirFiltrado(true);
  PreencherCidades();
  cmbCidades->setCurrentIndex(cmbCidades->count() > 0 ? 0 : -1);
}

// Selects a city and limits the states to one country. The filter comes off first, or a city of
// another state would not be found. An unknown city still changes the state list but leaves it
// with nothing selected.
void TfrmLocalizarLogradouros::SelecionarCidade(int cidade, int pais) {
  qryCidades.DefinirFiltrado(false);
  int estado = -1;
  if (qryCidades.Localizar("CODIGO", {tabelas::Valor(cidade)}))
    estado = static_cast<int>(qryCidades.ValorCampo("CODIGOESTADO").ComoInteiro());
  qryEstados.DefinirFiltro("CODIGOPAIS = " + std::to_string(pais));
  qryEstados.DefinirFiltrado(true);
  PreencherEstados();
  if (estado >= 0) {
    SelecionarCombo(cmbEstados, estado);
    SelecionarCombo(cmbCidades, cidade);
  }
  EdtLoc->setFocus();
}

// Limits the states to the country and selects the first one, which loads its cities. In the
// country of the nearest city, that starting state and city are selected instead.
void TfrmLocalizarLogradouros::SelecionarPais(int pais) {
  qryEstados.DefinirFiltro("CODIGOPAIS = " + std::to_string(pais));
  qryEstados.DefinirFiltrado(true);
  PreencherEstados();
  if (cmbEstados->count() > 0) cmbEstados->setCurrentIndex(0);
  EdtLoc->setFocus();
  if (pais == PaisInicial) {
    SelecionarCombo(cmbEstados, EstadoInicial);
    SelecionarCombo(cmbCidades, CidadeInicial);
  }
}

// Changes just the captions; the search reads the box itself.
void TfrmLocalizarLogradouros::chkRodoviasClick() {
  const bool r = chkRodovias->isChecked();
  lblEnd->setText(r ? "Rod." : "End.");
  lblNum->setText(r ? "Km" : "Nº");
}

// Stops at the first missing item and puts the focus on it. A city with code 0 counts as none. The
// number is not checked, so 0 goes to the server as it is.
bool TfrmLocalizarLogradouros::ValidarPesquisa() {
  if (cmbEstados->currentIndex() < 0) {
    Mensagem("Escolha o Estado onde será realizada a pesquisa.", this);
    cmbEstados->setFocus();
    return false;
  }
  if (cmbCidades->currentIndex() < 0 || cmbCidades->currentData().toInt() == 0) {
    Mensagem("Escolha a Cidade onde será realizada a pesquisa.", this);
    cmbCidades->setFocus();
    return false;
  }
  if (EdtLoc->text().isEmpty()) {
    Mensagem("Informe o Endereço a ser pesquisado.", this);
    EdtLoc->setFocus();
    return false;
  }
  return true;
}

void TfrmLocalizarLogradouros::btnLocalizarClick() {
  if (!ValidarPesquisa()) return;
  // The old matches go before the call, so a failed or empty search leaves none behind to be
  // selected.
  lstPontos->clear();
  fResultado.clear();
  ServidorDataBase_Intf::TEndereco e;
  e.Estado = cmbEstados->currentData(kPapelUF).toString().toStdString();
  // City and street are sent without accents, the city under its stored plain name.
  e.Cidade = cmbCidades->currentData(kPapelSemAcento).toString().toStdString();
  e.Endereco = RemoverAcentos(EdtLoc->text().toStdString());
  e.Numero = edtNum->text().toStdString();
  try {
    auto& s = dm_.ServidorMapLink();
    // The company's country picks the service. Both answers are read by the same parsing code
    // below, so they must share one format.
    fResultado = dm_.PaisEmpresa() == "BRASIL" ? s.BuscarGeocode(&e, chkRodovias->isChecked(), kOrigem)
                                               : s.BuscarGeocodeGoogle(&e, chkRodovias->isChecked(), kOrigem);
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, kOrigem, false);
    TratarErroConexao(x);
    return;
  }
  if (fResultado.empty()) {
    Mensagem("Não foi Encontrado Nenhum Registro com essas coordenadas!", this);
    return;
  }
  if (lstPontos->isHidden()) {
    resize(350, 300);
    lstPontos->show();
    if (fSomenteLocalizar) btnSalvar->show();
  }
  QStringList linhas;
  // One row per entry, in the same order; EntradaSelecionada uses the row number as the entry's
  // index.
  for (const auto& entrada : Entradas(fResultado))
    linhas << QString::fromStdString(LinhaEntrada(entrada, chkRodovias->isChecked()));
  lstPontos->addItems(linhas);
  lstPontos->setFocus();
  // Selecting a row from code is not a click, so nothing is plotted until the user clicks or
  // zooms.
  if (lstPontos->count() > 0) lstPontos->setCurrentRow(0);
}

// Empty when no row is selected or the row has no entry; callers take that as nothing to do.
std::string TfrmLocalizarLogradouros::EntradaSelecionada() const {
  const int i = lstPontos->currentRow();
  if (i < 0) return {};
  const auto e = Entradas(fResultado);
  return i < static_cast<int>(e.size()) ? e[i] : std::string();
}

// Field 2 is the longitude and goes to x, field 3 the latitude and goes to y. It throws on an
// unreadable number so that the callers do not plot the match at 0, 0.
QPointF TfrmLocalizarLogradouros::PosicaoEntrada(const std::string& entrada) const {
  const auto x = Numero(Campo(entrada, 2, ','));
  const auto y = Numero(Campo(entrada, 3, ','));
  if (!x || !y) throw Exception("coordenadas inválidas no endereço \"" + Campo(entrada, 0, ',') + "\"");
  return {*x, *y};
}

// Gives 0 when no row is selected or the field is not a number, where PosicaoEntrada would throw.
double TfrmLocalizarLogradouros::LatitudeSelecionada() const {
  return Numero(Campo(EntradaSelecionada(), 3, ',')).value_or(0);
}

double TfrmLocalizarLogradouros::LongitudeSelecionada() const {
  return Numero(Campo(EntradaSelecionada(), 2, ',')).value_or(0);
}

void TfrmLocalizarLogradouros::MostrarNoVisualizador(QPointF posicao) {
  // The view takes degrees per pixel, the inverse of the constant: about 0.0000131, so 1000 pixels
  // span some 0.013 degrees.
  fVisualizador->DefinirVista(posicao, 1.0 / kZoomEndereco);
  if (fMarcador) {
    auto& p = fMarcador->Params;
    p.MarcadorEstilo = 0;
    p.MarcadorCor = QColor(0x00, 0xFF, 0xFF);  // $FFFF00 in $BBGGRR
    // Positive sizes are twips: 350 * 96 / 1440 is about 23 pixels, and the outline of 50 is about
    // 3.
    p.MarcadorTamanho = 350;
    p.MarcadorContornoCor = QColor(0x00, 0x00, 0xFF);  // $FF0000 in $BBGGRR
    p.MarcadorContornoLargura = 50;
    auto& formas = fMarcador->Formas();
    // The marker layer holds one point at a time, so each match replaces the one before.
    formas.clear();
    gis::TGIS_Shape s;
    s.Uid = 1;
    s.Tipo = gis::TTipoForma::Ponto;
    s.Partes.push_back(QPolygonF({posicao}));
    s.Extensao = QRectF(posicao, posicao);
    formas.push_back(std::move(s));
  }
  fVisualizador->update();
}

void TfrmLocalizarLogradouros::lstPontosListBoxClick() {
  const std::string entrada = EntradaSelecionada();
  if (entrada.empty()) return;
  // The viewer is held still while it moves, and let go on every way out.
  struct Trava {
    // A QPointer turns null if the viewer is destroyed meanwhile, and the destructor then leaves
    // it alone.
    QPointer<QWidget> v;
    explicit Trava(QWidget* w) : v(w) {
      if (v) v->setUpdatesEnabled(false);
    }
    ~Trava() {
      if (v) v->setUpdatesEnabled(true);
    }
  } trava(fVisualizador);
  QPointF pos;
  try {
    pos = PosicaoEntrada(entrada);
  } catch (const std::exception& x) {
    dm_.Log().Adicionar("TfrmLocalizarLogradouros.lstPontosListBoxClick: " + std::string(x.what()), false);
    // Unreadable coordinates are only logged; the map and fPontoAtual stay as they were.
    return;
  }
  const std::string balao = BalaoEntrada(entrada);
  const std::string curto = Campo(entrada, 0, ',') + ", " + Campo(entrada, 1, ',');
  // An owner with passage control plots the address through its own method; another one runs a
  // script function of its page with the same data as JSON. Both take latitude first, hence y
  // before x.
  if (fDonoPagina) {
    if (fDonoPagina->ControlePassagemLocalizador())
      fDonoPagina->PlotarEndereco(pos.y(), pos.x(), QString::fromStdString(balao), QString::fromStdString(curto));
    else
      fDonoPagina->ExecutarPaginaLocalizador("plotarEndereco",
                                             nlohmann::json::array({web::PosicaoJSON(pos.y(), pos.x()), balao, curto}));
  }
  if (fVisualizador) MostrarNoVisualizador(pos);
  fPontoAtual = pos;
}

// Works only for an owner with passage control and once the list has been shown; otherwise Enter
// on the list has no effect.
void TfrmLocalizarLogradouros::actZoomExecute() {
  if (!fDonoPagina || !fDonoPagina->ControlePassagemLocalizador() || lstPontos->isHidden()) return;
  const std::string entrada = EntradaSelecionada();
  if (entrada.empty()) return;
  QPointF pos;
  try {
    pos = PosicaoEntrada(entrada);
  } catch (const std::exception& x) {
    dm_.Log().Adicionar("TfrmLocalizarLogradouros.actZoomExecute: " + std::string(x.what()), false);
    return;
  }
  fDonoPagina->ZoomEndereco(pos.y(), pos.x());
  fDonoPagina->PlotarEndereco(pos.y(), pos.x(), QString::fromStdString(BalaoEntrada(entrada)),
                              QString::fromStdString(Campo(entrada, 0, ',') + ", " + Campo(entrada, 1, ',')));
}

// Accepts only with a row selected, so the selected latitude and longitude refer to a match.
void TfrmLocalizarLogradouros::btnSalvarClick() {
  if (lstPontos->currentRow() < 0) {
    Mensagem("Nenhum endereço selecionado.", this);
    return;
  }
  done(QDialog::Accepted);
}

// The factory may outlive the data module, so it holds a QPointer and gives no form once the
// module is gone or while nobody is logged in. The form gets no viewer, marker or point: its owner
// sets the point as properties, and matches go to the owner when it implements IDonoLocalizador.
void RegistrarTelaLocalizarLogradouros(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmLocalizarLogradouros", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmLocalizarLogradouros(dono, *modulo, nullptr, {}, dynamic_cast<IDonoLocalizador*>(dono), nullptr);
  });
}

}  // namespace cliente
