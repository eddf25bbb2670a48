#include "cliente/rastreio/unRastreamentoWeb.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>
#include <cctype>

#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uImpressaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using web::Json;

namespace {

// The session's correction areas as the bridge takes them (none: routes go uncorrected).
std::unique_ptr<web::ICorrecaoPagina> CorrecaoDaSessao(TdmPrincipal& dm) {
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm.Correcao()))
    return std::make_unique<web::TCorrecaoPagina>(*areas);
  return nullptr;
}

// What the page needs of the module: its folder (none: the screen has no map) and tile sources.
std::filesystem::path PastaDoModulo(TdmPrincipal& dm) {
  return web::PastaPaginas(dm.GetUrlPaginasWeb(), &dm.Log()).value_or(std::filesystem::path());
}
web::TFontesTiles TilesDoModulo(TdmPrincipal& dm) {
  auto ini = dm.AbrirArquivoConfiguracao();
  return web::LerFontesTiles(*ini);
}

bool Branco(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

TfrmRastreamentoWeb::TfrmRastreamentoWeb(QWidget* dono, TdmPrincipal& dm, std::string pagina, const QString& nomeClasse)
    : TfrmFormSkin(dono, nomeClasse),
      dm_(dm),
      paginaNome_(std::move(pagina)),
      correcao_(CorrecaoDaSessao(dm)),
      container_(this, correcao_.get(), &dm.CanalTCP_DB(), &dm.Log()) {
  podeFechar_ = false;
  setWindowTitle(QStringLiteral("Rastreamento"));
  resize(712, 400);
  Aguarde = new TfrmAguarde(this, dm.Debug());
  Aguarde->Mostrar(7);

  auto* raiz = raiz_ = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  layout_ = new QVBoxLayout();
  layout_->setContentsMargins(0, 0, 0, 0);
  raiz->addLayout(layout_);

  pnlRastreamento = new QWidget(this);
  pnlRastreamento->setObjectName("pnlRastreamento");
  pnlRastreamento->installEventFilter(this);
  auto* lp = new QVBoxLayout(pnlRastreamento);
  lp->setContentsMargins(0, 0, 0, 0);
  const web::TFontesTiles tiles = TilesDoModulo(dm);
  sateliteDisponivel_ = !Branco(tiles.Satelite);
  pagina_ = new web::PaginaMapa(PastaDoModulo(dm), tiles, &dm.Log(), container_.External(), pnlRastreamento);
  pagina_->setObjectName("pagina");
  lp->addWidget(pagina_, 1);
  raiz->addWidget(pnlRastreamento, 1);

  BarraStatus = new QStatusBar(this);
  BarraStatus->setObjectName("BarraStatus");
  BarraStatus->setSizeGripEnabled(false);
  pnlLat = new QLabel(BarraStatus);
  pnlLat->setObjectName("pnlLat");
  pnlLon = new QLabel(BarraStatus);
  pnlLon->setObjectName("pnlLon");
  btTrocaMapa = new QToolButton(BarraStatus);
  btTrocaMapa->setObjectName("btTrocaMapa");
  btTrocaMapa->setText(QStringLiteral("Carregando..."));
  btTrocaMapa->setToolTip(QStringLiteral("Aguarde..."));
  btTrocaMapa->setEnabled(false);
  BarraStatus->addWidget(pnlLat);
  BarraStatus->addWidget(pnlLon);
  BarraStatus->addPermanentWidget(btTrocaMapa);
  raiz->addWidget(BarraStatus);
  connect(btTrocaMapa, &QToolButton::clicked, this, [this] { btTrocaMapaClick(); });

  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda, void (TfrmRastreamentoWeb::*f)(),
                           QKeySequence atalho = {}) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    if (!atalho.isEmpty()) {
      a->setShortcut(atalho);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  acao(actTelaCheia, "actTelaCheia", QStringLiteral("Tela Cheia"), &TfrmRastreamentoWeb::actTelaCheiaExecute,
       QKeySequence(Qt::Key_F12));
  acao(actMedirDistancia, "actMedirDistancia", QStringLiteral("Calcular Distância"),
       &TfrmRastreamentoWeb::actMedirDistanciaExecute);
  acao(actLocalizarEndereco, "actLocalizarEndereco", QStringLiteral("Localizar Endereço"),
       &TfrmRastreamentoWeb::actLocalizarEnderecoExecute, QKeySequence(Qt::Key_F3));
  acao(actRemoverEnderecos, "actRemoverEnderecos", QStringLiteral("Endereços"),
       &TfrmRastreamentoWeb::actRemoverEnderecosExecute);
  acao(actRemoverDistancias, "actRemoverDistancias", QStringLiteral("Distâncias"),
       &TfrmRastreamentoWeb::actRemoverDistanciasExecute);
  acao(actRemoverRota, "actRemoverRota", QStringLiteral("Rota"), &TfrmRastreamentoWeb::actRemoverRotaExecute);
  acao(actGeocode, "actGeocode", QStringLiteral("GeoCode"), &TfrmRastreamentoWeb::actGeocodeExecute);
  acao(actMarcarPontoPartida, "actMarcarPontoPartida", QStringLiteral("Marcar Ponto Partida"),
       &TfrmRastreamentoWeb::actMarcarPontoPartidaExecute);
  acao(actMarcarPontoChegada, "actMarcarPontoChegada", QStringLiteral("Marcar Ponto Chegada"),
       &TfrmRastreamentoWeb::actMarcarPontoChegadaExecute);
  acao(ImprimirTela1, "ImprimirTela1", QStringLiteral("Imprimir Tela"), &TfrmRastreamentoWeb::ImprimirTela1Click,
       QKeySequence(Qt::Key_F11));
  // The address finder comes from its own screen; until it is registered the search stays off.
  actLocalizarEndereco->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarLogradouros"));

  pmMenu = new QMenu(this);
  pmMenu->setObjectName("pmMenu");
  QMenu* miFerramentas = pmMenu->addMenu(QStringLiteral("Ferramentas"));
  miFerramentas->menuAction()->setObjectName("miFerramentas");
  QMenu* miRotear = miFerramentas->addMenu(QStringLiteral("Rotear"));
  miRotear->menuAction()->setObjectName("miRotear");
  miRotear->addAction(actMarcarPontoPartida);
  miRotear->addAction(actMarcarPontoChegada);
  miFerramentas->addAction(actGeocode);
  miFerramentas->addAction(actMedirDistancia);
  miFerramentas->addAction(actLocalizarEndereco);
  miFerramentas->addAction(ImprimirTela1);
  QMenu* miRemover = pmMenu->addMenu(QStringLiteral("Remover"));
  miRemover->menuAction()->setObjectName("miRemover");
  miRemover->addAction(actRemoverRota);
  miRemover->addAction(actRemoverDistancias);
  miRemover->addAction(actRemoverEnderecos);
  // The menu's tags (the permissions' numbering of its entries).
  int tag = 188;
  for (QAction* a :
       {miFerramentas->menuAction(), miRotear->menuAction(), actGeocode, actMedirDistancia, actLocalizarEndereco})
    a->setProperty("Tag", tag++);
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopup(); });
  SetPopupMenuMapas(pmMenu);

  ServidorMapLink = ServidorDataBase_Async::CoServidorMapLink_Async::Create(dm.CanalTCP_DB());

  tmrPagina_ = new QTimer(this);
  tmrPagina_->setSingleShot(true);
  connect(tmrPagina_, &QTimer::timeout, this, [this] {
    Log(QString::fromStdString(NomeClasse().toStdString()) + ": a página não se anunciou a tempo");
    FalharMapas();
  });
  connect(pagina_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok && !ativa_) {
      Log(NomeClasse() + ": a página não carregou");
      FalharMapas();
    }
  });
  Aguarde->Fechar();
  podeFechar_ = true;
}

TfrmRastreamentoWeb::~TfrmRastreamentoWeb() {
  // The page goes before the bridge's correction it may still call.
  delete pagina_;
  pagina_ = nullptr;
}

bool TfrmRastreamentoWeb::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == pnlRastreamento && e->type() == QEvent::Enter && seguirMouse_) pnlRastreamentoMouseEnter();
  return TfrmFormSkin::eventFilter(objeto, e);
}

void TfrmRastreamentoWeb::AdicionarAbaixoDoMapa(QWidget* w) { raiz_->insertWidget(raiz_->count() - 1, w); }

QSplitter* TfrmRastreamentoWeb::DividirAbaixoDoMapa(QWidget* w) {
  auto* divisor = new QSplitter(Qt::Vertical, this);
  divisor->setObjectName("divisorMapa");
  divisor->setChildrenCollapsible(false);
  const int posicao = raiz_->indexOf(pnlRastreamento);
  raiz_->removeWidget(pnlRastreamento);
  divisor->addWidget(pnlRastreamento);
  divisor->addWidget(w);
  divisor->setStretchFactor(0, 1);
  divisor->setStretchFactor(1, 0);
  raiz_->insertWidget(posicao, divisor, 1);
  return divisor;
}

// ------------------------------------------------------------------ page

QFuture<QString> TfrmRastreamentoWeb::ExecJSBrowser(const QString& funcao, const nlohmann::ordered_json& argumentos) {
  const auto erro = [this, funcao](const QString& mensagem) {
    Log("Erro em ExecJSBrowser: Funcao = " + funcao + " Erro = " + mensagem);
    return QString();
  };
  if (!pagina_ || falhou_) return QtFuture::makeReadyFuture(QString());
  try {
    if (!argumentos.is_array()) throw EArgumentException("argumentos não são uma lista");
    return pagina_->Chamar(funcao, QString::fromStdString(argumentos.dump()))
        .onFailed(this, [erro](const web::EErroPagina& e) { return erro(QString::fromUtf8(e.what())); });
  } catch (const std::exception& e) {
    return QtFuture::makeReadyFuture(erro(QString::fromUtf8(e.what())));
  }
}

web::GLatLng TfrmRastreamentoWeb::LerPosicaoMapa() const {
  web::GLatLng p;
  const web::TEstadoMapa& e = pagina_->Estado();
  if (e.PontoClicado) {
    p.Latitude = e.PontoClicado->first;
    p.Longitude = e.PontoClicado->second;
  } else {
    p.Latitude = e.Latitude;
    p.Longitude = e.Longitude;
  }
  return p;
}

void TfrmRastreamentoWeb::SetPopupMenuMapas(QMenu* menu) {
  // The map takes the right click itself (the browser shows no menu of its own) and reports it
  // once it has noted the point; the menu opens where the user clicked.
  disconnect(pagina_, &web::PaginaMapa::menuContexto, this, nullptr);
  if (!menu) return;
  connect(pagina_, &web::PaginaMapa::menuContexto, this, [menu](double, double) { menu->popup(QCursor::pos()); });
}

void TfrmRastreamentoWeb::FormShow() {
  podeFechar_ = false;
  LerPreferencias(false);
  // 'S' opens when the company asks for it and a satellite source exists; 'V' otherwise.
  tipo_ = mapaInicial_ == "GOOGLE" && sateliteDisponivel_ ? 'S' : 'V';
  FalhaGoogle = !sateliteDisponivel_;
  btTrocaMapa->setVisible(sateliteDisponivel_);
  AtualizarBotaoTroca();
  if (!pagina_->Pronta()) {
    tmrPagina_->start(TempoLimitePagina);
    pagina_->Carregar(paginaNome_, tipo_);
  }
  podeFechar_ = true;
}

void TfrmRastreamentoWeb::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmRastreamentoWeb::LerPreferencias(bool operacao) {
  try {
    tabelas::Tabela t("Empresa.Preferencias", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.DefinirParametro("CODIGO_OPERACAO", CodigoOperacao);
    t.Abrir();
    if (t.Vazia()) return;
    const auto inteiro = [&](const char* campo) {
      return t.IndiceCampo(campo) < 0 || t.ValorCampo(campo).Nulo()
                 ? 0
                 : static_cast<int>(t.ValorCampo(campo).ComoInteiro());
    };
    CidadePadrao = inteiro("CIDADE_PADRAO");
    PaisPadrao = inteiro("CODIGOPAIS");
    CentroCidadePadrao = {inteiro("LATITUDE_CIDADE") / 1e6, inteiro("LONGITUDE_CIDADE") / 1e6};
    if (operacao) {
      if (inteiro("CIDADE_PADRAO_OPERACAO") > 0) {
        CidadePadrao = inteiro("CIDADE_PADRAO_OPERACAO");
        CentroCidadePadrao = {inteiro("LATITUDE_CIDADE_OPERACAO") / 1e6, inteiro("LONGITUDE_CIDADE_OPERACAO") / 1e6};
      }
      if (inteiro("CODIGOPAIS_OPERACAO") > 0) PaisPadrao = inteiro("CODIGOPAIS_OPERACAO");
    }
    if (t.IndiceCampo("MAPA_INICIAL") >= 0)
      mapaInicial_ = QString::fromStdString(t.ValorCampo("MAPA_INICIAL").ComoTexto()).trimmed().toUpper();
    // Only an explicit "F" turns the automatic street names off.
    if (t.IndiceCampo("GEOCODE_AUTOMATICO") >= 0 && !t.ValorCampo("GEOCODE_AUTOMATICO").Nulo())
      GeocodeAutomatico = t.ValorCampo("GEOCODE_AUTOMATICO").ComoTexto() != "F";
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, NomeClasse().toStdString() + ".FormShow", false);
  }
}

void TfrmRastreamentoWeb::AtualizarBotaoTroca() {
  // The caption names the type a click switches to.
  btTrocaMapa->setText(LegendaTipo(tipo_ == 'S' ? 'V' : 'S'));
}

void TfrmRastreamentoWeb::AtivarBrowser(const QString& tipo) {
  Log(NomeClasse() + ".AtivarBrowser(" + tipo + ")");
  tmrPagina_->stop();
  if (ativa_ || falhou_) return;
  ativa_ = true;
  ExecJSBrowser("setMapType", Json::array({std::string(1, tipo_)}));
  // The map starts on the company's city (its operation's, when the screen has one), not on the
  // whole country; the screen's objects, once drawn, bring themselves into view from there.
  // A view the screen asked for itself (a customer, a city of its own) keeps its own.
  if (CentroCidadePadrao.first != 0 && CentroCidadePadrao.second != 0)
    ExecJSBrowser("vistaInicial", Json::array({CentroCidadePadrao.first, CentroCidadePadrao.second, 13}));
  if (sateliteDisponivel_ && !FalhaGoogle && !FalhaMaplink) {
    btTrocaMapa->setEnabled(true);
    btTrocaMapa->setToolTip(QStringLiteral("Alterna Base de Mapas"));
  }
  emit paginaAtivada();
}

void TfrmRastreamentoWeb::FalhouBrowser(const QString& tipo) {
  Log(NomeClasse() + ".FalhouBrowser(" + tipo + ")");
  const char t = tipo.trimmed().toUpper() == "S" ? 'S' : 'V';
  (t == 'S' ? FalhaGoogle : FalhaMaplink) = true;
  if (FalhaGoogle && FalhaMaplink) {
    FalharMapas();
    return;
  }
  if (t == tipo_) {
    // The other type shows: it has not failed.
    tipo_ = t == 'S' ? 'V' : 'S';
    if (ativa_) ExecJSBrowser("setMapType", Json::array({std::string(1, tipo_)}));
  }
  btTrocaMapa->setText(LegendaTipo(t));
  btTrocaMapa->setToolTip(QStringLiteral("Houve uma falha na abertura dos mapas %1").arg(LegendaTipo(t)));
  btTrocaMapa->setEnabled(false);
}

void TfrmRastreamentoWeb::FalharMapas() {
  if (falhou_) return;
  falhou_ = true;
  FalhaGoogle = FalhaMaplink = true;
  tmrPagina_->stop();
  pnlRastreamento->hide();
  Aguarde->Fechar();
  cliente::Mensagem(QStringLiteral("Não foi possível abrir os mapas neste momento. Por favor tente novamente."), this);
  podeFechar_ = true;
  close();
}

void TfrmRastreamentoWeb::CoordenadasMouse(const QString& latitude, const QString& longitude) {
  pnlLat->setText(latitude);
  pnlLon->setText(longitude);
}

// ------------------------------------------------------------------ geography

std::unique_ptr<sdb::TEndereco> TfrmRastreamentoWeb::BuscarEndereco(double Lat, double Lng, const char* origem,
                                                                    std::optional<std::chrono::milliseconds> limite) {
  try {
    if (dm_.PaisEmpresa() == "BRASIL")
      ServidorMapLink->Invoke_BuscarEnderecoObjeto(Lat, Lng, origem);
    else
      ServidorMapLink->Invoke_BuscarEnderecoObjetoGoogle(Lat, Lng, false, origem);
    std::chrono::milliseconds espera = ServidorMapLink->RequestTimeout();
    if (TempoLimiteEndereco) espera = std::min(espera, *TempoLimiteEndereco);
    if (limite) espera = std::min(espera, *limite);
    if (!AguardarResposta(TEsperaLimitada{*ServidorMapLink, espera}, std::chrono::milliseconds(10),
                          EsperaMensagens::Com)) {
      // A newer request drops this one's late answer.
      dm_.Log().Adicionar(std::string(origem) + ": o servidor de mapas não respondeu a tempo", false, {}, stError);
      return nullptr;
    }
    std::unique_ptr<sdb::TEndereco> e = dm_.PaisEmpresa() == "BRASIL"
                                            ? ServidorMapLink->Retrieve_BuscarEnderecoObjeto()
                                            : ServidorMapLink->Retrieve_BuscarEnderecoObjetoGoogle();
    // The service answers an empty address when its vendor failed: nothing to show either.
    if (e && Branco(e->Endereco + e->Numero + e->Cidade + e->Estado + e->Cep + e->Bairro + e->Pais)) {
      dm_.Log().Adicionar(std::string(origem) + ": endereço vazio", false, {}, stError);
      return nullptr;
    }
    return e;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, origem, false);
    return nullptr;
  }
}

QString TfrmRastreamentoWeb::GetEndereco(double Lat, double Lng) {
  const auto e = BuscarEndereco(Lat, Lng, "TfrmRastreamentoWeb.GetEndereco", std::nullopt);
  if (!e) return {};
  const std::string rua = web::TextoLogradouro(e->Estado, e->Cidade, e->Endereco, true);
  if (rua.empty()) return {};
  return QString::fromStdString("Logradouro: <b>" + rua + "</b>");
}

std::string TfrmRastreamentoWeb::BalaoEndereco(const std::string& titulo, const sdb::TEndereco& e) {
  using web::EscaparHTML;
  std::string s = "<b>" + EscaparHTML(titulo) + "</b><br/><br/>" + EscaparHTML(e.Endereco) + ", " +
                  EscaparHTML(e.Numero) + "<br />" + EscaparHTML(e.Cidade) + " - " + EscaparHTML(e.Estado);
  if (!Branco(e.Cep)) s += "<br />" + EscaparHTML(e.Cep);
  if (!Branco(e.Pais) && e.Pais != "BR") s += "<br />" + EscaparHTML(e.Pais);
  return s;
}

void TfrmRastreamentoWeb::actGeocodeExecute() {
  Aguarde->Mostrar(4);
  Aguarde->SetMensagem(QStringLiteral("Requisitando endereço"));
  const web::GLatLng p = PontoClicado;
  const auto e = BuscarEndereco(p.Latitude, p.Longitude, "TfrmRastreamentoWeb.actGeocodeExecute", std::nullopt);
  if (e) {
    ExecJSBrowser("plotarEndereco",
                  Json::array({web::PosicaoJSON(p.Latitude, p.Longitude), BalaoEndereco("Endereço", *e)}));
    ExecJSBrowser("trigger", Json::array());
  }
  Aguarde->Fechar();
}

void TfrmRastreamentoWeb::MarcarPonto(web::GLatLng& ponto, const char* titulo, const char* funcao, const char* origem) {
  Aguarde->Mostrar(4);
  Aguarde->SetMensagem(QStringLiteral("Requisitando endereço"));
  ponto = PontoClicado;
  const auto e = BuscarEndereco(ponto.Latitude, ponto.Longitude, origem, std::chrono::milliseconds(20000));
  if (e) {
    Aguarde->SetMensagem(QStringLiteral("Resposta Recebida"));
    ExecJSBrowser(funcao, Json::array({web::PosicaoJSON(ponto.Latitude, ponto.Longitude), BalaoEndereco(titulo, *e)}));
    Roteirizar();
  }
  Aguarde->Fechar();
}

void TfrmRastreamentoWeb::actMarcarPontoPartidaExecute() {
  MarcarPonto(PontoPartida, "Ponto de Partida", "addPontoPartida", "TfrmRastreamentoWeb.actMarcarPontoPartidaExecute");
}

void TfrmRastreamentoWeb::actMarcarPontoChegadaExecute() {
  MarcarPonto(PontoChegada, "Ponto de Chegada", "addPontoChegada", "TfrmRastreamentoWeb.actMarcarPontoChegadaExecute");
}

void TfrmRastreamentoWeb::Roteirizar() {
  const Json rota = Json::array({web::PosicaoJSON(PontoPartida), web::PosicaoJSON(PontoChegada)});
  RotaTexto = QString::fromStdString(rota.dump());
  if (PontoPartida.Latitude != 0 && PontoChegada.Latitude != 0) ExecJSBrowser("roteirizar", Json::array({rota}));
}

void TfrmRastreamentoWeb::LocalizarEndereco(const QString& Cidade, const QString& UF, const QString& Logradouro,
                                            const QString& Numero, double Lat, double Lng) {
  AbrirLocalizador(Cidade, UF, Logradouro, Numero, Lat, Lng, 0, 0);
}

void TfrmRastreamentoWeb::AbrirLocalizador(const QString& Cidade, const QString& UF, const QString& Logradouro,
                                           const QString& Numero, double Lat, double Lng, int cidadePadrao,
                                           int paisPadrao) {
  // The address finder is its own screen; without it there is nothing to open.
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarLogradouros")) {
    Log(NomeClasse() + ".LocalizarEndereco: localizador de endereços indisponível");
    return;
  }
  actLocalizarEndereco->setEnabled(false);
  if (TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmLocalizarLogradouros", this)) {
    f->setProperty("CidadePadrao", cidadePadrao);
    f->setProperty("PaisPadrao", paisPadrao);
    f->setProperty("Cidade", Cidade);
    f->setProperty("UF", UF);
    f->setProperty("Logradouro", Logradouro);
    f->setProperty("Numero", Numero);
    f->setProperty("Latitude", Lat);
    f->setProperty("Longitude", Lng);
    seguirMouse_ = false;
    connect(f, &QObject::destroyed, this, [this] {
      actLocalizarEndereco->setEnabled(true);
      seguirMouse_ = true;
    });
    f->show();
  } else {
    actLocalizarEndereco->setEnabled(true);
  }
}

void TfrmRastreamentoWeb::actLocalizarEnderecoExecute() {
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarLogradouros")) return;
  // The operation's default city and country, else the company's, read again for this search.
  LerPreferencias(true);
  AbrirLocalizador({}, {}, {}, {}, PontoClicado.Latitude, PontoClicado.Longitude, CidadePadrao, PaisPadrao);
}

void TfrmRastreamentoWeb::miLocalizarEnderecoClick() {
  const web::GLatLng p = LerPosicaoMapa();
  LocalizarEndereco({}, {}, {}, {}, p.Latitude, p.Longitude);
}

// ------------------------------------------------------------------ menu

void TfrmRastreamentoWeb::pmMenuPopup() {
  if (ativa_) {
    if (const auto& c = pagina_->Estado().PontoClicado) web::SetarGLatLng(PontoClicado, c->first, c->second);
  }
  actMedirDistancia->setText(MedindoDistancia ? QStringLiteral("Cancelar Medir Distância")
                                              : QStringLiteral("Medir Distância"));
}

void TfrmRastreamentoWeb::btTrocaMapaClick() {
  if (!ativa_ || !sateliteDisponivel_) return;
  const char outro = tipo_ == 'S' ? 'V' : 'S';
  if ((outro == 'S' && FalhaGoogle) || (outro == 'V' && FalhaMaplink)) return;
  btTrocaMapa->setEnabled(false);
  tipo_ = outro;
  ExecJSBrowser("setMapType", Json::array({std::string(1, tipo_)}));
  AtualizarBotaoTroca();
  btTrocaMapa->setEnabled(true);
}

void TfrmRastreamentoWeb::pnlRastreamentoMouseEnter() {
  if (!QApplication::activeWindow() || !isActiveWindow()) return;
  pagina_->setFocus();
}

void TfrmRastreamentoWeb::actMedirDistanciaExecute() {
  MedindoDistancia = !MedindoDistancia;
  ExecJSBrowser("medirDistancia", Json::array({MedindoDistancia ? -1 : 0}));
}

void TfrmRastreamentoWeb::actRemoverEnderecosExecute() { ExecJSBrowser("removerEnderecos", Json::array()); }

void TfrmRastreamentoWeb::actRemoverDistanciasExecute() { ExecJSBrowser("removerMedicoes", Json::array()); }

void TfrmRastreamentoWeb::actRemoverRotaExecute() {
  web::SetarGLatLng(PontoPartida, 0, 0);
  web::SetarGLatLng(PontoChegada, 0, 0);
  ExecJSBrowser("limparPontosRota", Json::array());
}

void TfrmRastreamentoWeb::ImprimirTela1Click() { web::PreVisualizarImpressao(this, pagina_); }

void TfrmRastreamentoWeb::actTelaCheiaExecute() {
  setUpdatesEnabled(false);
  if (QMdiSubWindow* sub = SubJanela()) {
    // Out of the tab bar: a window of its own, on top and maximised.
    sub->setWidget(nullptr);
    setParent(nullptr);
    sub->close();
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    showMaximized();
  } else if (auto* principal = TfrmFormSkinMDI::Principal()) {
    setWindowFlags(Qt::Dialog);
    principal->MostrarNaArea(this);
    if (QMdiSubWindow* s = SubJanela()) s->showMaximized();
  } else {
    setWindowFlags(windowFlags() ^ Qt::WindowStaysOnTopHint);
    isMaximized() ? showNormal() : showMaximized();
  }
  setUpdatesEnabled(true);
}

// ------------------------------------------------------------------ settings and log

void TfrmRastreamentoWeb::GravarIniRastreamento(const QString& Chave, double Valor) {
  auto ini = dm_.AbrirArquivoConfiguracao();
  ini->GravarReal("Rastreamento", Chave.toStdString(), Valor);
  ini->Salvar();
}

QString TfrmRastreamentoWeb::LerIniRastreamento(const QString& Chave, const QString& Padrao) {
  auto ini = dm_.AbrirArquivoConfiguracao();
  return QString::fromStdString(ini->LerTexto("Rastreamento", Chave.toStdString(), Padrao.toStdString()));
}

int TfrmRastreamentoWeb::LerIniRastreamentoInteiro(const QString& Chave, int Padrao) {
  auto ini = dm_.AbrirArquivoConfiguracao();
  return static_cast<int>(ini->LerInteiro("Rastreamento", Chave.toStdString(), Padrao));
}

void TfrmRastreamentoWeb::Log(const QString& Texto) { dm_.Log().Adicionar(Texto.toStdString(), false, {}, stDebug); }

}  // namespace cliente
