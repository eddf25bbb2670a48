/*
 * Shows one customer or reference on a web map and lets the user move it, set its routing point,
 * import stored coordinates or overlay the company's other places. The caller hands over the
 * entity, and a routing point if there is one, before the first show, which draws them once; the
 * dialog then works on its own copy. P holds the entity's position and R the routing point, and
 * map changes go to the page as script calls. Two sets of drawn codes, one per kind, tell whether
 * a marker must be added or can be updated. Overlays are drawn in batches by AtualizarCliRef and
 * Passar, which serve the event loop in between and can therefore be entered again.
 */
#include "cliente/planejamento/clientes/unReferenciasMapaWeb.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCliRefComum.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uEditorCliRef.h"
#include "cliente/planejamento/clientes/unLocalizacaoBuscar.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::Tabela;
using tabelas::Valor;
using web::Json;

namespace {

// Null reads as 0, which the code below takes as no sector or no coordinate.
int64_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }

// Reads a given row without moving the table's current record; a field the table does not have
// gives an empty text, like a null.
std::string TextoNaLinha(const Tabela& t, int linha, const char* campo) {
  const int i = t.IndiceCampo(campo);
  if (i < 0) return {};
  const Valor& v = t.ValorNaLinha(linha, i);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int64_t InteiroNaLinha(const Tabela& t, int linha, const char* campo) {
  const int i = t.IndiceCampo(campo);
  return i < 0 ? 0 : Inteiro(t.ValorNaLinha(linha, i));
}

// The first row of the area table that is not marked deleted (0: none).
int LinhaArea(const Tabela* areas) {
  // Rows count from 1, which leaves 0 free for none; a missing or closed table also gives 0.
  if (!areas || !areas->Ativa()) return 0;
  for (int n = 1; n <= areas->QuantidadeRegistros(); ++n)
    if (TextoNaLinha(*areas, n, "APAGADO") != "T") return n;
  return 0;
}

}  // namespace

TfrmReferenciasMapaWeb::TfrmReferenciasMapaWeb(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmReferenciasMapaWeb", QStringLiteral("TfrmReferenciasMapaWeb")) {
  setWindowTitle(QStringLiteral("Localize o Cliente/Referência"));
  resize(900, 650);
  // A reference editor places a reference; any other owner a customer.
  const auto* donoCliRef = dynamic_cast<const IEditorCliRef*>(dono);
  // An owner that is not an editor, or no owner at all, counts as placing a customer.
  cliente_ = !donoCliRef || donoCliRef->EhCliente();
  // Zero stands for no position: CentralizarPosicao does nothing while either coordinate is 0.
  P.Latitude = P.Longitude = 0;
  // The company's customers and references start loading now; the overlays take them later.
  try {
    dm_.SolicitarCliRefEmpresa(dm_.CodigoEmpresa());
  } catch (const std::exception& e) {
    // A failed request is logged and the dialog still opens, since placing the entity does not
    // need the lists.
    dm_.Log().AdicionarErroCritico(&e, "TfrmReferenciasMapaWeb.Create", false);
  }

  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda, void (TfrmReferenciasMapaWeb::*f)()) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  acao(miCentralizarCliRef, "miCentralizarCliRef", QStringLiteral("Centralizar"),
       &TfrmReferenciasMapaWeb::miCentralizarCliRefClick);
  acao(miPosicionarCliRef, "miPosicionarCliRef", QStringLiteral("Posicionar"),
       &TfrmReferenciasMapaWeb::actPosicionarReferenciaExecute);
  acao(actSetarPontoRoteirizacao, "actSetarPontoRoteirizacao", QStringLiteral("Setar Ponto de Roteirização"),
       &TfrmReferenciasMapaWeb::actSetarPontoRoteirizacaoExecute);
  acao(actImportarCoordenada, "actImportarCoordenada", QStringLiteral("Importar Coordenada"),
       &TfrmReferenciasMapaWeb::actImportarCoordenadaExecute);
  acao(actTodosClientes, "actTodosClientes", QStringLiteral("Todos os Clientes"),
       &TfrmReferenciasMapaWeb::actTodosClientesExecute);
  acao(actTodasReferencias, "actTodasReferencias", QStringLiteral("Todas as Referências"),
       &TfrmReferenciasMapaWeb::actTodasReferenciasExecute);
  actTodosClientes->setCheckable(true);
  actTodasReferencias->setCheckable(true);
  // The new entries go above the first one the menu already has. In an empty menu value(0) is
  // null, and insertAction then appends.
  QAction* antes = pmMenu->actions().value(0);
  for (QAction* a : {miCentralizarCliRef, miPosicionarCliRef, actSetarPontoRoteirizacao, actImportarCoordenada})
    pmMenu->insertAction(antes, a);
  pmMenu->insertSeparator(antes);
  pmMenu->insertAction(antes, actTodosClientes);
  pmMenu->insertAction(antes, actTodasReferencias);
  pmMenu->insertSeparator(antes);

  auto* botoes = new QWidget(this);
  botoes->setObjectName("pnlBotoes");
  auto* lb = new QHBoxLayout(botoes);
  lb->addStretch(1);
  btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), botoes);
  btnConfirmar->setObjectName("btnConfirmar");
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), botoes);
  btnCancelar->setObjectName("btnCancelar");
  lb->addWidget(btnConfirmar);
  lb->addWidget(btnCancelar);
  AdicionarAbaixoDoMapa(botoes);
  connect(btnConfirmar, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

  // A switch asked before the page is up waits for it.
  disconnect(btTrocaMapa, &QToolButton::clicked, this, nullptr);
  connect(btTrocaMapa, &QToolButton::clicked, this, [this] { btTrocaMapaClick(); });
}

TfrmReferenciasMapaWeb::~TfrmReferenciasMapaWeb() = default;

// The dialog changes position, description and contact on this copy, so the caller's object stays
// as it was until the caller takes the result.
void TfrmReferenciasMapaWeb::SetCliRef(const sdb::TCliRef& entidade) {
  entidade_ = std::make_unique<sdb::TCliRef>();
  entidade_->Assign(entidade);
}

// Marking RMarcado makes MostrarCliRef draw the point on the first show; there it is checked
// against the entity's area or radius.
void TfrmReferenciasMapaWeb::SetPontoRoteirizacao(const TPosicaoMapa& ponto) {
  web::SetarGLatLng(R, ponto.Latitude, ponto.Longitude);
  RMarcado = true;
}

void TfrmReferenciasMapaWeb::SetLegendas(const QString& titulo, const QString& centralizar, const QString& posicionar) {
  setWindowTitle(titulo);
  miCentralizarCliRef->setText(centralizar);
  miPosicionarCliRef->setText(posicionar);
}

void TfrmReferenciasMapaWeb::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  // Later show events, such as after minimizing, must not add the entity's marker again.
  if (exibida_) return;
  exibida_ = true;
  // Calls made before the page announces itself wait in the page's queue, in order.
  try {
    MostrarCliRef();
  } catch (const std::exception& ex) {
    dm_.Log().AdicionarErroCritico(&ex, "TfrmReferenciasMapaWeb.FormShow", false);
  }
}

QFuture<QString> TfrmReferenciasMapaWeb::ExecutarScript(const QString& funcao, const Json& argumentos) {
  return ExecJSBrowser(funcao, argumentos);
}

void TfrmReferenciasMapaWeb::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  // The base may return without an active page, and then a waiting switch keeps waiting. The flag
  // is cleared before the switch runs, so several early clicks end in a single switch.
  if (!PaginaAtiva()) return;
  BarraStatus->clearMessage();
  if (trocaPendente_) {
    trocaPendente_ = false;
    TfrmRastreamentoWeb::btTrocaMapaClick();
  }
}

void TfrmReferenciasMapaWeb::btTrocaMapaClick() {
  if (!PaginaAtiva()) {
    // Done when the page announces itself.
    trocaPendente_ = true;
    BarraStatus->showMessage(QStringLiteral("Carregando base de mapas MapLink"));
    return;
  }
  TfrmRastreamentoWeb::btTrocaMapaClick();
}

// The table being edited by the owner, or null when the dialog was opened by something other than
// an editor; callers must test it.
tabelas::Tabela* TfrmReferenciasMapaWeb::RegistroDono() const {
  auto* editor = dynamic_cast<IEditorCliRef*>(parentWidget());
  return editor ? &editor->RegistroCliRef() : nullptr;
}

// ------------------------------------------------------------------ drawing

std::pair<int, int> TfrmReferenciasMapaWeb::TamanhoIconeMapa(const std::string& nome) {
  // Failures are cached as well, as 0 by 0, so a missing icon is looked up and logged once per
  // name and not for each marker that uses it.
  if (auto it = icones_.find(nome); it != icones_.end()) return it->second;
  std::pair<int, int> r{0, 0};
  if (const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log())) {
    const QImageReader leitor(QString::fromStdString((*pasta / "imagens" / (nome + ".png")).string()));
    if (const QSize t = leitor.size(); t.isValid()) r = {t.width(), t.height()};
  }
  if (r.first == 0)
    dm_.Log().Adicionar("TfrmReferenciasMapaWeb: ícone " + nome + ".png não encontrado; marcador padrão", false, {},
                        stWarning);
  icones_.emplace(nome, r);
  return r;
}

// Builds the argument list shared by the single and the batch add calls; the order of the items is
// what the page's functions receive. A customer of type 7 gets the icon name tipo_cliente_7.
Json TfrmReferenciasMapaWeb::Chamada(const sdb::TCliRef& o, bool cliente, const Json& area) {
  const std::string icone = fmt::format("{}{}", cliente ? "tipo_cliente_" : "tipo_referencia_", o.CodigoTipo);
  const auto [largura, altura] = TamanhoIconeMapa(icone);
  return Json::array(
      {web::PosicaoJSON(o.Latitude, o.Longitude), o.Codigo, icone, largura, altura, o.Raio, o.Descricao, area});
}

void TfrmReferenciasMapaWeb::MostrarCliRef() {
  // A coordinate of exactly 0 on either axis counts as not placed: nothing is drawn and the map is
  // not centred.
  if (!entidade_ || entidade_->Latitude == 0 || entidade_->Longitude == 0) return;
  const sdb::TCliRef& e = *entidade_;
  web::SetarGLatLng(P, e.Latitude, e.Longitude);
  Json area = nullptr;
  // A saved entity takes its area from the owner's area rows, where the sector wins: sector 5 with
  // macro sector 2 asks for (5, 0). A new one, with code 0, has the codes in the entity itself.
  if (e.Codigo != 0) {
    if (const int linha = LinhaArea(areas_)) {
      const int64_t setor = InteiroNaLinha(*areas_, linha, "CODIGOSETOR");
      area = MontarAreaSetor(static_cast<int>(setor),
                             setor != 0 ? 0 : static_cast<int>(InteiroNaLinha(*areas_, linha, "CODIGOMACROSETOR")));
    }
  } else if (e.CodigoSetor != 0 && e.CodigoMacroSetor != 0) {
    area = MontarAreaSetor(e.CodigoSetor, e.CodigoMacroSetor);
  }
  // Recorded as drawn so that a later repositioning moves this marker instead of adding a second
  // one.
  Desenhados(cliente_).insert(e.Codigo);
  ExecutarScript(cliente_ ? "addCliente" : "addReferencia", Chamada(e, cliente_, area));
  if (RMarcado) MarcarPontoRoteirizacao(R);
  CentralizarPosicao();
}

void TfrmReferenciasMapaWeb::CentralizarPosicao() {
  // P may still be unset when the menu entry is used, so there is nothing to centre on.
  if (P.Latitude == 0 || P.Longitude == 0) return;
  ExecutarScript("setCenter", Json::array({web::SeisDecimais(P.Latitude), web::SeisDecimais(P.Longitude)}));
  ExecutarScript("setZoom", Json::array({17}));
  if (entidade_)
    ExecutarScript(cliente_ ? "abrirBalaoCliente" : "abrirBalaoReferencia", Json::array({entidade_->Codigo}));
}

Json TfrmReferenciasMapaWeb::MontarAreaTabela(const Tabela& area) {
  const int64_t setor = Inteiro(area.ValorCampo("CODIGOSETOR"));
  return MontarAreaSetor(static_cast<int>(setor),
                         setor != 0 ? 0 : static_cast<int>(Inteiro(area.ValorCampo("CODIGOMACROSETOR"))));
}

// Returns the outline as a list of points, or null when both codes are 0 or the query brings no
// rows. The sector is used when both codes are given. Coordinates are stored as whole millionths
// of a degree: -23550000 becomes -23.55.
Json TfrmReferenciasMapaWeb::MontarAreaSetor(int codigoSetor, int codigoMacroSetor) {
  if (codigoSetor == 0 && codigoMacroSetor == 0) return nullptr;
  Tabela c(codigoSetor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor",
           dm_.RemoteAdapterDB());
  c.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  if (codigoSetor != 0)
    c.DefinirParametro("CODIGOSETOR", codigoSetor);
  else
    c.DefinirParametro("CODIGOMACROSETOR", codigoMacroSetor);
  c.Abrir();
  if (c.Vazia()) return nullptr;
  Json r = Json::array();
  for (c.Primeiro(); !c.Eof(); c.Proximo())
    r.push_back(web::PosicaoJSON(static_cast<double>(Inteiro(c.ValorCampo("LATITUDE"))) / 1e6,
                                 static_cast<double>(Inteiro(c.ValorCampo("LONGITUDE"))) / 1e6));
  return r;
}

// No value means there is no usable outline, and MarcarPontoRoteirizacao then judges by the
// radius.
std::optional<web::GPolygon> TfrmReferenciasMapaWeb::PoligonoArea() {
  if (!entidade_) return std::nullopt;
  Json area = nullptr;
  if (entidade_->Codigo != 0) {
    const int linha = LinhaArea(areas_);
    if (linha == 0) return std::nullopt;
    const int64_t setor = InteiroNaLinha(*areas_, linha, "CODIGOSETOR");
    area = MontarAreaSetor(static_cast<int>(setor),
                           setor != 0 ? 0 : static_cast<int>(InteiroNaLinha(*areas_, linha, "CODIGOMACROSETOR")));
  } else {
    area = MontarAreaSetor(entidade_->CodigoSetor, entidade_->CodigoSetor != 0 ? 0 : entidade_->CodigoMacroSetor);
  }
  // Null is not an array, and fewer than three points enclose nothing: a sector with two stored
  // points is treated as having no area.
  if (!area.is_array() || area.size() < 3) return std::nullopt;
  web::GArrayLatLng pontos;
  for (const auto& p : area) {
    web::GLatLng v;
    web::SetarGLatLng(v, p["lat"].get<double>(), p["lng"].get<double>());
    pontos.Items.push_back(v);
  }
  return web::GPolygon(std::move(pontos), "{}");
}

// The point is taken by value because it may be replaced below, and because callers pass R itself,
// which is written here.
void TfrmReferenciasMapaWeb::MarcarPontoRoteirizacao(web::GLatLng ponto) {
  if (!entidade_) return;
  const auto [largura, altura] = TamanhoIconeMapa("pontorot");
  web::GLatLng e;
  web::SetarGLatLng(e, entidade_->Latitude, entidade_->Longitude);
  const auto poligono = PoligonoArea();
  // Outside the area (or beyond the radius without one) the routing point is the entity's own.
  const bool dentro = poligono ? poligono->Contem(ponto) : web::DistanciaLatLng(e, ponto) < entidade_->Raio;
  if (!dentro) ponto = e;
  web::SetarGLatLng(R, ponto.Latitude, ponto.Longitude);
  ExecutarScript("pontoRoteirizacao",
                 Json::array({web::PosicaoJSON(R), entidade_->Codigo, "pontorot", largura, altura}));
}

// ------------------------------------------------------------------ menu

void TfrmReferenciasMapaWeb::miCentralizarCliRefClick() { CentralizarPosicao(); }

void TfrmReferenciasMapaWeb::actPosicionarReferenciaExecute() {
  if (!entidade_) return;
  // After an import P already holds the imported position, and the point last clicked on the map
  // must not overwrite it.
  if (!importou_) {
    web::SetarGLatLng(P, PontoClicado.Latitude, PontoClicado.Longitude);
    entidade_->Latitude = P.Latitude;
    entidade_->Longitude = P.Longitude;
  }
  auto& desenhados = Desenhados(cliente_);
  if (desenhados.count(entidade_->Codigo)) {
    ExecutarScript(cliente_ ? "atualizarPosicaoCliente" : "atualizarPosicaoReferencia",
                   Json::array({entidade_->Codigo, web::PosicaoJSON(P)}));
    // The page's old routing point is removed before a new one is sent. R is judged again against
    // the new position: if the move leaves it outside the area or radius, it goes to the entity.
    if (RMarcado) ExecutarScript("removerPonto", Json::array());
    MarcarPontoRoteirizacao(R);
    RMarcado = true;
  } else {
    desenhados.insert(entidade_->Codigo);
    const Json area = entidade_->CodigoSetor != 0 && entidade_->CodigoMacroSetor != 0
                          ? MontarAreaSetor(entidade_->CodigoSetor, entidade_->CodigoMacroSetor)
                          : Json(nullptr);
    ExecutarScript(cliente_ ? "addCliente" : "addReferencia", Chamada(*entidade_, cliente_, area));
  }
}

void TfrmReferenciasMapaWeb::actSetarPontoRoteirizacaoExecute() {
  // The entity has one routing point, so the previous one is taken off the page before the clicked
  // point is tried.
  if (RMarcado) ExecutarScript("removerPonto", Json::array());
  MarcarPontoRoteirizacao(PontoClicado);
  RMarcado = true;
}

void TfrmReferenciasMapaWeb::actImportarCoordenadaExecute() {
  TfrmLocalizacaoBuscar busca(this);
  // The search is modal, and its table is read while the dialog object is still alive; cancelling
  // it or leaving nothing selected changes nothing.
  if (busca.exec() != QDialog::Accepted || busca.Selecionado() < 0) return;
  ImportarLocalizacao(busca);
}

void TfrmReferenciasMapaWeb::ImportarLocalizacao(const TfrmLocalizacaoBuscar& busca) {
  // The table accessor is not const, hence the cast; the function reads from the table without
  // changing it.
  auto& l = const_cast<TfrmLocalizacaoBuscar&>(busca).qryLocalizacoes();
  if (!l.Ativa() || l.Vazia()) return;
  const int64_t lat = Inteiro(l.ValorCampo("LATITUDE")), lng = Inteiro(l.ValorCampo("LONGITUDE"));
  const std::string descricao = busca.DescricaoLocalizacao().toStdString();
  const std::string contato = busca.ContatoLocalizacao().toStdString();
  const std::string telefone = busca.TelefoneLocalizacao().toStdString();
  const std::string codigo = busca.CodigoSistemaLocalizacao().toStdString();
  // Must be set before actPosicionarReferenciaExecute runs below, which would otherwise take the
  // clicked point as the position.
  importou_ = true;
  bool descricaoTomada = false;
  if (Tabela* t = RegistroDono(); t && t->Ativa()) {
    GarantirEdicao(*t);
    // The record keeps the stored whole number, -23550000 for example, while P and the entity
    // below work in degrees.
    t->DefinirValor("LATITUDE", Valor(static_cast<long long>(lat)));
    t->DefinirValor("LONGITUDE", Valor(static_cast<long long>(lng)));
    // A description already typed is kept; contact, phone and outside key are replaced whatever
    // they held.
    if (QString::fromStdString(CampoTexto(*t, "DESCRICAO")).trimmed().isEmpty()) {
      t->DefinirValor("DESCRICAO", Valor(descricao));
      descricaoTomada = true;
    }
    t->DefinirValor("CONTATO", Valor(contato));
    t->DefinirValor("CONTATO_FONE", Valor(telefone));
    t->DefinirValor("CHAVEESTRANGEIRA", Valor(codigo));
    // The values went into the table behind the form's back, so its edits are filled again from
    // the record.
    if (auto* f = qobject_cast<TfrmFormSkinEdit*>(parentWidget())) f->ExibirCampos();
  }
  // A location with a 0 on either axis leaves P where it was, and the entity then takes that P.
  if (lat != 0 && lng != 0) web::SetarGLatLng(P, static_cast<double>(lat) / 1e6, static_cast<double>(lng) / 1e6);
  if (entidade_) {
    entidade_->Latitude = P.Latitude;
    entidade_->Longitude = P.Longitude;
    if (descricaoTomada) entidade_->Descricao = descricao;
    entidade_->Contato = contato;
    entidade_->ContatoFone = telefone;
    entidade_->Identificador = codigo;
  }
  actPosicionarReferenciaExecute();
  // Centred once the marker stands at the location, so that its balloon opens there.
  CentralizarPosicao();
}

// ------------------------------------------------------------------ overlays

void TfrmReferenciasMapaWeb::Sobrepor(bool clientes) {
  // Each call toggles the overlay of one kind. The type tells AtualizarCliRef which list to draw,
  // so the kind switched last is the one its passes serve.
  tipoSobreposicao_ = clientes ? QStringLiteral("Cli") : QStringLiteral("Ref");
  // The edited entity's own marker stays when it is of that kind.
  const bool propria = entidade_ && cliente_ == clientes;
  ExecutarScript(clientes ? "limparClientes" : "limparReferencias",
                 propria ? Json::array({entidade_->Codigo}) : Json::array());
  auto& desenhados = Desenhados(clientes);
  // Read before the set is cleared. The set has to match what the page still shows, or Passar
  // would ask it to show markers that are gone.
  const bool manter = propria && desenhados.count(entidade_->Codigo) > 0;
  desenhados.clear();
  if (manter) desenhados.insert(entidade_->Codigo);
  (clientes ? clientes_ : referencias_) = LerLista   ? LerLista(clientes)
                                          : clientes ? dm_.GetClientesEmpresa(dm_.CodigoEmpresa())
                                                     : dm_.GetReferenciasEmpresa(dm_.CodigoEmpresa());
  // The flag is the real state, and the check mark is set from it, so menu and overlay agree when
  // DesligarVisualizacoes calls this without a click. No place of the list is drawn here; that
  // happens in AtualizarCliRef.
  bool& mostrados = clientes ? todosClientes_ : todasReferencias_;
  mostrados = !mostrados;
  (clientes ? actTodosClientes : actTodasReferencias)->setChecked(mostrados);
  ExecutarScript("atualizarCliRef", Json::array());
}

void TfrmReferenciasMapaWeb::actTodosClientesExecute() { Sobrepor(true); }
void TfrmReferenciasMapaWeb::actTodasReferenciasExecute() { Sobrepor(false); }

void TfrmReferenciasMapaWeb::AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) {
  // Stored before the test for a running pass, so the newest rectangle wins: three reports during
  // one pass lead to a single further pass, for the third.
  limites_ = {latNE, lngNE, latSW, lngSW};
  if (passando_) {
    // A report while a pass serves the event loop: that pass stops and one for the new rectangle
    // follows.
    cancelar_ = true;
    pendente_ = true;
    return;
  }
  passando_ = true;
  do {
    // Both flags are cleared before each pass, so a report arriving during that pass is noticed
    // and repeats the loop.
    pendente_ = false;
    cancelar_ = false;
    if (tipoSobreposicao_ == "Cli" && clientes_) Passar(true);
    if (tipoSobreposicao_ == "Ref" && referencias_) Passar(false);
  } while (pendente_);
  passando_ = false;
}

void TfrmReferenciasMapaWeb::Passar(bool clientes) {
  const sdb::ListaCliRef& lista = clientes ? *clientes_ : *referencias_;
  // A reference and not a copy: the overlay can be switched off while enviar serves events, and
  // the loop sees it at the next item.
  const bool& mostrados = clientes ? todosClientes_ : todasReferencias_;
  auto& desenhados = Desenhados(clientes);
  const char* tipo = clientes ? "clientes" : "referencias";
  const bool propria = entidade_ && cliente_ == clientes;
  // An empty list has no item to hide one by one, so the page is told to clear the whole kind.
  if (lista.GetCount() == 0) {
    ExecutarScript(clientes ? "limparClientes" : "limparReferencias", Json::array());
    return;
  }
  // Copied, so the whole pass uses one rectangle even if a new one is stored during it.
  const auto [latNE, lngNE, latSW, lngSW] = limites_;
  Json novos = Json::array(), exibir = Json::array(), ocultar = Json::array();
  // Places to be drawn for the first time, waiting for their areas; the pointers belong to the
  // list.
  std::vector<const sdb::TCliRef*> semArea;
  // The areas of one batch in one question to the server.
  const auto enviar = [&] {
    if (!semArea.empty()) {
      std::map<int, Json> areas;
      try {
        areas = LerAreas ? LerAreas(clientes, semArea) : AreasDe(clientes, semArea);
      } catch (const std::exception& e) {
        // The batch is drawn without its areas rather than left out.
        dm_.Log().Adicionar(std::string("TfrmReferenciasMapaWeb.AtualizarCliRef (áreas): ") + e.what(), false, {},
                            stError);
      }
      for (const sdb::TCliRef* o : semArea) {
        const auto it = areas.find(o->Codigo);
        // A place without an entry in the answer gets a null area and is drawn with its radius
        // alone.
        novos.push_back(Chamada(*o, clientes, it == areas.end() ? Json(nullptr) : it->second));
      }
      semArea.clear();
    }
    if (!novos.empty()) ExecutarScript("adicionarCliRefs", Json::array({tipo, novos}));
    if (!exibir.empty()) ExecutarScript("mostrarCliRefs", Json::array({tipo, exibir, true}));
    if (!ocultar.empty()) ExecutarScript("mostrarCliRefs", Json::array({tipo, ocultar, false}));
    novos = Json::array();
    exibir = Json::array();
    ocultar = Json::array();
    // Keeps window and page responding between batches. AtualizarCliRef may be entered from here;
    // it then sets cancelar_ and returns, and the loop stops at its next item.
    QCoreApplication::processEvents();
  };
  try {
    for (int i = 0; i < lista.GetCount(); ++i) {
      if (cancelar_ || !mostrados) break;
      const sdb::TCliRef* o = lista.GetItems(i);
      // The edited entity's marker is the dialog's: the cache still holds its old position.
      if (!o || (propria && o->Codigo == entidade_->Codigo)) continue;
      // The edges count as inside: with latitudes from -24 to -23, a place at -24 is shown.
      const bool dentro =
          latSW <= o->Latitude && o->Latitude <= latNE && lngSW <= o->Longitude && o->Longitude <= lngNE;
      const bool desenhado = desenhados.count(o->Codigo) > 0;
      if (dentro) {
        if (desenhado) {
          exibir.push_back(o->Codigo);
        } else {
          desenhados.insert(o->Codigo);
          semArea.push_back(o);
        }
      } else if (desenhado) {
        // Hidden markers stay in desenhados, because the page still has them; when the map comes
        // back they are shown again without a new area query.
        ocultar.push_back(o->Codigo);
      }
      // The limit covers the three lists together, so a batch of mixed work is no larger than one
      // of new markers.
      if (static_cast<int>(semArea.size() + exibir.size() + ocultar.size()) >= TamanhoLote) enviar();
    }
    // Sends the remainder that never reached TamanhoLote. Its new codes are already in desenhados,
    // so without this call later passes would try to show markers that were never added.
    enviar();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(
        fmt::format("TfrmReferenciasMapaWeb.AtualizarCliRef({}): {}", clientes ? "Clientes" : "Referências", e.what()),
        false, {}, stError);
  }
}

std::map<int, Json> TfrmReferenciasMapaWeb::AreasDe(bool clientes, const std::vector<const sdb::TCliRef*>& lugares) {
  std::map<int, Json> r;
  // Each code stands between commas, the first and last included: 3 and 14 give ",3,14,". The
  // other kind's parameter is sent as an empty text.
  std::string codigos = ",";
  for (const sdb::TCliRef* o : lugares) codigos += std::to_string(o->Codigo) + ",";
  Tabela t("CliRef.AreasLugares", dm_.RemoteAdapterDB());
  t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  t.DefinirParametro("CLIENTES", clientes ? codigos : std::string());
  t.DefinirParametro("REFERENCIAS", clientes ? std::string() : codigos);
  t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    // A row without a latitude adds no point, so a place with no other rows gets no entry and is
    // drawn without an area.
    if (t.ValorCampo("LATITUDE").Nulo()) continue;
    // The first point of a place creates a null entry, which is turned into an array; the points
    // keep the order of the query's rows.
    Json& area = r[static_cast<int>(Inteiro(t.ValorCampo("CODIGOLUGAR")))];
    if (!area.is_array()) area = Json::array();
    area.push_back(web::PosicaoJSON(static_cast<double>(Inteiro(t.ValorCampo("LATITUDE"))) / 1e6,
                                    static_cast<double>(Inteiro(t.ValorCampo("LONGITUDE"))) / 1e6));
  }
  return r;
}

void TfrmReferenciasMapaWeb::DesligarVisualizacoes() {
  // Sobrepor toggles, so it is called just for an overlay that is on; calling it for the other
  // would switch that one on.
  if (todasReferencias_) Sobrepor(false);
  if (todosClientes_) Sobrepor(true);
}

void TfrmReferenciasMapaWeb::done(int resultado) {
  // Runs before the dialog ends with either result, since accept and reject both come through
  // done. Switching the overlays off also makes a pass still in progress stop.
  DesligarVisualizacoes();
  TfrmRastreamentoWeb::done(resultado);
}

// ------------------------------------------------------------------ balloons

namespace {
void Linha(std::string& r, const char* rotulo, const std::string& valor) {
  // The value is user data and is escaped before it enters the markup; the label goes in as it is
  // and must be a fixed text.
  r += fmt::format("{}: <b>{}</b><br/>", rotulo, web::EscaparHTML(valor));
}
std::string InfoLocal(const sdb::TCliRef& c, const char* titulo) {
  // Description and type always get a line, while empty optional fields get none. Number and
  // complement appear just with an address, as in "Rua A, 10 - Sala 2", and the state just with a
  // city.
  std::string r = fmt::format("<b>{}</b><br/><br/>", titulo);
  if (!c.Identificador.empty()) Linha(r, "Identificação", c.Identificador);
  Linha(r, "Descrição", c.Descricao);
  Linha(r, "Tipo", c.Tipo);
  if (!c.Contato.empty()) Linha(r, "Contato", c.Contato);
  if (!c.ContatoFone.empty()) Linha(r, "Telefone", c.ContatoFone);
  if (!c.Endereco.empty()) {
    std::string e = c.Endereco;
    if (!c.Numero.empty()) e += ", " + c.Numero;
    if (!c.Complemento.empty()) e += " - " + c.Complemento;
    Linha(r, "Endereço", e);
  }
  if (!c.Bairro.empty()) Linha(r, "Bairro", c.Bairro);
  if (!c.Cidade.empty()) Linha(r, "Cidade", c.Estado.empty() ? c.Cidade : c.Cidade + " - " + c.Estado);
  if (!c.Observacao.empty()) Linha(r, "Obs.", c.Observacao);
  return r;
}
}  // namespace

std::string TfrmReferenciasMapaWeb::InfoClienteHTML(const sdb::TCliRef& c) { return InfoLocal(c, "Cliente"); }
std::string TfrmReferenciasMapaWeb::InfoReferenciaHTML(const sdb::TCliRef& r) { return InfoLocal(r, "Referência"); }

QFuture<QString> TfrmReferenciasMapaWeb::GetInfoCliRef(int codigo, const QString& tipo) {
  const bool referencia = tipo == "ref";
  std::string r;
  try {
    // Code 0 is an entity not saved yet, which the server cannot know, so its balloon is built
    // from the dialog's copy and shows values just imported.
    if (codigo != 0) {
      // The server answers only for the session's company (empty otherwise).
      r = referencia ? dm_.ServidorDB().GetInfoReferencia(codigo) : dm_.ServidorDB().GetInfoCliente(codigo);
    } else if (entidade_) {
      r = referencia ? InfoReferenciaHTML(*entidade_) : InfoClienteHTML(*entidade_);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmReferenciasMapaWeb.GetInfoCliRef", false);
  }
  // The answer is ready at once, and a failure gives an empty text, so the caller gets a finished
  // future in each case.
  return QtFuture::makeReadyFuture(QString::fromStdString(r));
}

// ------------------------------------------------------------------ factory

void RegistrarTelaReferenciasMapaWeb(TdmPrincipal& dm) {
  // The registered function can outlive the module, so it holds a guarded pointer that becomes
  // null when the module is destroyed. Without a module or a login no screen is created, and the
  // caller receives null.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmReferenciasMapaWeb", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmReferenciasMapaWeb(dono, *modulo);
  });
}

}  // namespace cliente
