// The single-vehicle screen's customers and references: the operation's entries (or those along
// the history) drawn by the types the dispatcher ticks, limited to the area the page reports as
// visible, their balloons, and moving one to the clicked point.
#include <QAction>
#include <QCoreApplication>
#include <QImageReader>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using web::Json;

// Static, so there is one value for the whole class. AtualizarCliRef writes it and SelCliRefClic
// tests positions against it.
TfrmRastreamentoVeiculoWeb::TLimitesCliRef TfrmRastreamentoVeiculoWeb::LimitesCliRef;

namespace {

// A null field reads as 0, which the callers take as "no code": a null CODIGOSETOR, for instance,
// leads to the macro-sector query.
int64_t Inteiro(const tabelas::Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }

bool Contem(const std::vector<int>& l, int codigo) { return std::find(l.begin(), l.end(), codigo) != l.end(); }
void Tirar(std::vector<int>& l, int codigo) { std::erase(l, codigo); }

// The icon's size on the page (0, 0: none, the page's plain marker), measured once per name; a
// missing file is logged once.
std::pair<int, int> TamanhoIcone(TdmPrincipal& dm, const std::string& nome) {
  // Failures are remembered too. An icon added to the folder later is not noticed until the
  // program starts again.
  static std::map<std::string, std::pair<int, int>> medidos;
  if (auto it = medidos.find(nome); it != medidos.end()) return it->second;
  std::pair<int, int> r{0, 0};
  // Without a pages folder the size stays 0, 0, and the same warning is logged as for a missing
  // file.
  if (const auto pasta = web::PastaPaginas(dm.GetUrlPaginasWeb(), &dm.Log())) {
    // The reader is asked just for the size, so the picture itself is not loaded.
    const QImageReader leitor(QString::fromStdString((*pasta / "imagens" / (nome + ".png")).string()));
    const QSize t = leitor.size();
    if (t.isValid()) r = {t.width(), t.height()};
  }
  if (r.first == 0)
    dm.Log().Adicionar("TfrmRastreamentoVeiculoWeb: ícone " + nome + ".png não encontrado; marcador padrão", false, {},
                       stWarning);
  medidos.emplace(nome, r);
  return r;
}

}  // namespace

// Gives the screen's other code access to the same cache, since the function behind it is local to
// this file.
std::pair<int, int> TfrmRastreamentoVeiculoWeb::TamanhoIconeCliRef(const std::string& nome) {
  return TamanhoIcone(dm_, nome);
}

// ------------------------------------------------------------------ page callbacks

QFuture<QString> TfrmRastreamentoVeiculoWeb::GetInfoCliRef(int codigo, const QString& tipo) {
  // Stays empty if the server call fails: the error goes to the log and the page receives an empty
  // text instead of an exception.
  std::string r;
  try {
    // The server answers only for the session's company (empty otherwise).
    r = tipo == "ref" ? dm_.ServidorDB().GetInfoReferencia(codigo) : dm_.ServidorDB().GetInfoCliente(codigo);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.GetInfoCliRef", false);
  }
  // The server has already answered by now, so the future is finished when it is returned. It only
  // gives the callback the type it needs.
  return QtFuture::makeReadyFuture(QString::fromStdString(r));
}

QFuture<QString> TfrmRastreamentoVeiculoWeb::GetInfoSetor(int codigo) {
  std::string r;
  try {
    // The operation goes along with the sector's code, so the answer is asked for this screen's
    // operation.
    r = dm_.ServidorDB().GetInfoSetor(codigo, CodigoOperacao);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.GetInfoSetor", false);
  }
  return QtFuture::makeReadyFuture(QString::fromStdString(r));
}

void TfrmRastreamentoVeiculoWeb::AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) {
  // Stored before anything else, because the passes below decide what to draw from these limits.
  LimitesCliRef = {latNE, lngNE, latSW, lngSW};
  try {
    // Passing the submenu's own action tells SelCliRefClic to re-examine the area without treating
    // it as a click on an item. A submenu with nothing ticked is skipped. Both passes share one
    // try, so a failure in the references also leaves the customers for the next report.
    if (miSubMenuTiposRef && miSubMenuTiposRef->menuAction()->isChecked())
      SelCliRefClic(miSubMenuTiposRef, miSubMenuTiposRef->menuAction());
    if (miSubMenuTiposCli && miSubMenuTiposCli->menuAction()->isChecked())
      SelCliRefClic(miSubMenuTiposCli, miSubMenuTiposCli->menuAction());
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.AtualizarCliRef", false);
  }
}

// ------------------------------------------------------------------ lists

namespace {
// Gives null when there is no fleet screen, when its operations are not loaded or when the code is
// not among them. The result belongs to the fleet's list and must not be kept or deleted.
const sdb::TOperacoesClientes* OperacaoDe(TfrmRastreamentoGeralWeb* frota, int codigo) {
  if (!frota || !frota->Operacoes) return nullptr;
  for (int i = 0; i < frota->Operacoes->GetCount(); ++i)
    if (const auto* o = frota->Operacoes->GetItems(i); o && o->Codigo == codigo) return o;
  return nullptr;
}
}  // namespace

bool TfrmRastreamentoVeiculoWeb::VisualizarTodosClientes() const {
  const auto* o = OperacaoDe(Frota(), CodigoOperacao);
  // An operation that can't be found counts as not showing all its customers.
  return o && o->TipoVisualizacaoCliente == "T";
}
bool TfrmRastreamentoVeiculoWeb::VisualizarTodasReferencias() const {
  const auto* o = OperacaoDe(Frota(), CodigoOperacao);
  return o && o->TipoVisualizacaoReferencia == "T";
}

void TfrmRastreamentoVeiculoWeb::actVisualizarTodosClientesExecute() {
  JS("limparClientes", Json::array());
  // The page, this list of codes and the customer list are emptied together. A code left behind
  // would make SelCliRefClic believe the marker is still on the page and merely unhide it, without
  // drawing it.
  ClientesPlotados.clear();
  Clientes = std::make_unique<sdb::ListaCliRef>();
  // The flag still holds the state before the click: true means all were listed, so the list goes
  // back to those along the route. That is why it is flipped only after this choice.
  if (TodosClientesVisiveis) {
    // Copied, so the route's list is intact for the next switch. Without a route the list stays
    // empty.
    if (ClientesTrajeto) Clientes->Assign(*ClientesTrajeto);
  } else {
    Clientes = dm_.GetClientesOperacao(CodigoOperacao);
  }
  TodosClientesVisiveis = !TodosClientesVisiveis;
  // Nothing is plotted here. The page is asked to refresh, and the drawing itself belongs to
  // SelCliRefClic.
  JS("atualizarCliRef", Json::array());
}

void TfrmRastreamentoVeiculoWeb::actVisualizarTodasReferenciasExecute() {
  JS("limparReferencias", Json::array());
  // The same alternation as for the customers, with its own list, plotted codes and flag, so one
  // kind can show everything while the other keeps to the route.
  ReferenciasPlotadas.clear();
  Referencias = std::make_unique<sdb::ListaCliRef>();
  if (TodasReferenciasVisiveis) {
    if (ReferenciasTrajeto) Referencias->Assign(*ReferenciasTrajeto);
  } else {
    Referencias = dm_.GetReferenciasOperacao(CodigoOperacao);
  }
  TodasReferenciasVisiveis = !TodasReferenciasVisiveis;
  JS("atualizarCliRef", Json::array());
}

sdb::TCliRef* TfrmRastreamentoVeiculoWeb::BuscarCliRef(const QString& Tipo, int Codigo) const {
  // Any text other than "Clientes" searches the references. The pointer returned leads into the
  // screen's own list, so a change made through it lasts, but it dies when that list is replaced.
  const sdb::ListaCliRef* l = Tipo == "Clientes" ? Clientes.get() : Referencias.get();
  if (!l) return nullptr;
  for (int i = 0; i < l->GetCount(); ++i)
    if (auto* x = l->GetItems(i); x && x->Codigo == Codigo) return x;
  return nullptr;
}

Json TfrmRastreamentoVeiculoWeb::CoordenadasAreaCliRef(tabelas::Tabela& t) {
  // Null stands for "no area" and is kept when the query finds no rows, so the page never gets an
  // empty outline from here.
  Json area = nullptr;
  if (!t.Ativa() || t.Vazia()) return area;
  // Only the current record of the table is read, so just the first area of a customer or
  // reference counts.
  const int64_t setor = Inteiro(t.ValorCampo("CODIGOSETOR"));
  // A sector's area wins over its macro-sector's.
  tabelas::Tabela c(setor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor",
                    dm_.RemoteAdapterDB());
  if (setor != 0)
    c.DefinirParametro("CODIGOSETOR", setor);
  else
    c.DefinirParametro("CODIGOMACROSETOR", Inteiro(t.ValorCampo("CODIGOMACROSETOR")));
  c.Abrir();
  if (!c.Vazia()) {
    area = Json::array();
    // Coordinates are stored as whole millionths of a degree: -23550520 becomes -23.55052. The
    // divisor is a floating-point number, so the decimals are not cut off.
    for (c.Primeiro(); !c.Eof(); c.Proximo())
      area.push_back(
          web::PosicaoJSON(Inteiro(c.ValorCampo("LATITUDE")) / 1e6, Inteiro(c.ValorCampo("LONGITUDE")) / 1e6));
  }
  c.Fechar();
  return area;
}

namespace {
Json ChamadaCliRef(TdmPrincipal& dm, const sdb::TCliRef& o, bool cliente, const Json& area) {
  // Customer type 3 gives "tipo_cliente_3" and reference type 3 "tipo_referencia_3", so equal
  // codes of the two kinds keep separate icons.
  const std::string icone = fmt::format("{}{}", cliente ? "tipo_cliente_" : "tipo_referencia_", o.CodigoTipo);
  const auto [largura, altura] = TamanhoIcone(dm, icone);
  // The page reads these by position. Single markers and batches both use this list, so a change
  // of order has to be made on the page for both.
  return Json::array(
      {web::PosicaoJSON(o.Latitude, o.Longitude), o.Codigo, icone, largura, altura, o.Raio, o.Descricao, area});
}
}  // namespace

void TfrmRastreamentoVeiculoWeb::PlotarCliente(const sdb::TCliRef& c) {
  // A customer already on the page costs neither a query nor a page call.
  if (!Contem(ClientesPlotados, c.Codigo)) {
    ClientesPlotados.push_back(c.Codigo);
    tabelas::Tabela a("Clientes.BuscarArea", dm_.RemoteAdapterDB());
    a.DefinirParametro("CODIGOCLIENTE", c.Codigo);
    a.Abrir();
    const Json area = CoordenadasAreaCliRef(a);
    a.Fechar();
    JS("addCliente", ChamadaCliRef(dm_, c, true, area));
  }
  // Runs even when nothing was drawn. Other handlers may execute inside this call, before the
  // method returns to its caller.
  QCoreApplication::processEvents();
}

void TfrmRastreamentoVeiculoWeb::PlotarReferencia(const sdb::TCliRef& r) {
  // The code list guards against drawing twice, as in PlotarCliente, but here the early return
  // also leaves without processing events.
  if (Contem(ReferenciasPlotadas, r.Codigo)) return;
  ReferenciasPlotadas.push_back(r.Codigo);
  tabelas::Tabela a("Referencias.BuscarArea", dm_.RemoteAdapterDB());
  a.DefinirParametro("CODIGOREFERENCIA", r.Codigo);
  a.Abrir();
  const Json area = CoordenadasAreaCliRef(a);
  a.Fechar();
  JS("addReferencia", ChamadaCliRef(dm_, r, false, area));
  JS("ocultarReferencias", Json::array({r.Codigo}));
}

// Draws many markers with one area query and one page call. It does not check whether they are
// already plotted: the caller must pass only new ones. The list is emptied on return, ready for
// the next batch.
void TfrmRastreamentoVeiculoWeb::PlotarLote(bool referencias, std::vector<const sdb::TCliRef*>& novos) {
  if (novos.empty()) return;
  std::vector<int>& plotados = referencias ? ReferenciasPlotadas : ClientesPlotados;
  // Each one's first area: its sector's outline, else its macro-sector's.
  std::map<int, Json> areas;
  // Each code ends up between commas, as in ",12,345,", so a search for ",12," can't match inside
  // 312.
  std::string codigos = ",";
  for (const sdb::TCliRef* o : novos) codigos += std::to_string(o->Codigo) + ",";
  tabelas::Tabela t("CliRef.AreasLugares", dm_.RemoteAdapterDB());
  t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  // One query serves both kinds: the codes go in the parameter of the kind being drawn and the
  // other one gets an empty text.
  t.DefinirParametro("CLIENTES", referencias ? std::string() : codigos);
  t.DefinirParametro("REFERENCIAS", referencias ? codigos : std::string());
  t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    // A place without coordinates gets no entry in the map and is later sent with a null area.
    if (t.ValorCampo("LATITUDE").Nulo()) continue;
    // Indexing creates a null entry the first time a place appears, and the next line turns it
    // into a list. Its later rows are appended in the order the query returns them.
    Json& area = areas[static_cast<int>(Inteiro(t.ValorCampo("CODIGOLUGAR")))];
    if (!area.is_array()) area = Json::array();
    area.push_back(web::PosicaoJSON(Inteiro(t.ValorCampo("LATITUDE")) / 1e6, Inteiro(t.ValorCampo("LONGITUDE")) / 1e6));
  }
  t.Fechar();
  Json lista = Json::array();
  for (const sdb::TCliRef* o : novos) {
    // Recorded as plotted so that the next pass only unhides the marker, or removes it when it
    // leaves the area.
    plotados.push_back(o->Codigo);
    const auto a = areas.find(o->Codigo);
    lista.push_back(ChamadaCliRef(dm_, *o, !referencias, a == areas.end() ? Json(nullptr) : a->second));
  }
  // Emptied before events are processed, so no pointer into the customer or reference list is held
  // while other handlers run.
  novos.clear();
  JS(referencias ? "addReferenciaLista" : "addClienteLista", Json::array({std::move(lista)}));
  QCoreApplication::processEvents();
}

void TfrmRastreamentoVeiculoWeb::LocalizarCliente(const sdb::TCliRef& c) {
  if (!Clientes) Clientes = std::make_unique<sdb::ListaCliRef>();
  // The place may come from outside the current list, such as one off the route. A copy is added
  // so that BuscarCliRef finds it later, for example when it is moved.
  if (!BuscarCliRef("Clientes", c.Codigo)) Clientes->Add().Assign(c);
  JS("setCenter", Json::array({c.Latitude, c.Longitude}));
  // Plotted whether or not its type is ticked, and before the balloon, which needs a marker to
  // open on. A later SelCliRefClic pass on the customers takes it off again if the type is not
  // ticked.
  PlotarCliente(c);
  JS("abrirBalaoCliente", Json::array({c.Codigo}));
}

void TfrmRastreamentoVeiculoWeb::LocalizarReferencia(const sdb::TCliRef& r) {
  if (!Referencias) Referencias = std::make_unique<sdb::ListaCliRef>();
  // Added by copy for the same reason as in LocalizarCliente, so the list does not depend on how
  // long the caller keeps its object.
  if (!BuscarCliRef("Referencias", r.Codigo)) Referencias->Add().Assign(r);
  JS("setCenter", Json::array({r.Latitude, r.Longitude}));
  PlotarReferencia(r);
  JS("abrirBalaoReferencia", Json::array({r.Codigo}));
}

void TfrmRastreamentoVeiculoWeb::actLocalizarCliRefExecute() {
  // Any earlier search window is thrown away and filled afresh, so only one exists at a time.
  // Deleting a null pointer does nothing, which covers the first use.
  delete FormLocalizarCliRef.data();
  FormLocalizarCliRef = new TfrmLocalizarPostoControle(this, *this);
  // The operation's full list is used, not the one on the screen, so places off the route can be
  // searched too. A null list just ends the loop at once.
  const auto clientes = dm_.GetClientesOperacao(CodigoOperacao);
  for (int i = 0; clientes && i < clientes->GetCount(); ++i)
    if (const auto* c = clientes->GetItems(i)) FormLocalizarCliRef->AdicionarCliRef(*c, QStringLiteral("C"));
  const auto referencias = dm_.GetReferenciasOperacao(CodigoOperacao);
  for (int i = 0; referencias && i < referencias->GetCount(); ++i)
    if (const auto* r = referencias->GetItems(i)) FormLocalizarCliRef->AdicionarCliRef(*r, QStringLiteral("R"));
  // Returns immediately, without waiting for the window to be closed.
  FormLocalizarCliRef->show();
}

// ------------------------------------------------------------------ type menus

void TfrmRastreamentoVeiculoWeb::PopulaMenuItensTiposCliRef() {
  // The submenus are found by MontarMenuCliRef. Before it has run, or when the menu lacks them,
  // there is nowhere to put the types.
  if (!miSubMenuTiposRef || !miSubMenuTiposCli) return;
  try {
    tabelas::Tabela t("RastreamentoVeiculo.TiposRefCli", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
    t.Abrir();
    t.OrdenarPor("DESCRICAO");
    t.Primeiro();
    // Done once the query has succeeded, so the submenus are available even when the company has
    // no types registered.
    for (QMenu* m : {miSubMenuTiposRef, miSubMenuTiposCli}) {
      m->menuAction()->setEnabled(true);
      m->menuAction()->setVisible(true);
    }
    for (; !t.Eof(); t.Proximo()) {
      // A type with a null TIPOREF, or with anything but "R", goes to the customers' submenu.
      const bool referencia = t.ValorCampo("TIPOREF").Nulo() ? false : t.ValorCampo("TIPOREF").ComoTexto() == "R";
      QMenu* sub = referencia ? miSubMenuTiposRef : miSubMenuTiposCli;
      const int codigo = static_cast<int>(Inteiro(t.ValorCampo("CODIGO")));
      // The name identifies the type, as in "mniSubMenuRef_7". Running this again finds the item
      // by name and skips it, so its tick and its text stay as they were. The prefix keeps
      // reference type 7 apart from customer type 7.
      const QString nome = QStringLiteral("%1%2").arg(referencia ? "mniSubMenuRef_" : "mniSubMenuCli_").arg(codigo);
      bool existe = false;
      for (QAction* a : sub->actions()) existe = existe || a->objectName() == nome;
      if (existe) continue;
      const std::string descricao =
          t.ValorCampo("DESCRICAO").Nulo() ? std::string() : t.ValorCampo("DESCRICAO").ComoTexto();
      QAction* item = sub->addAction(QString::fromStdString(descricao));
      item->setObjectName(nome);
      item->setCheckable(true);
      item->setChecked(false);
      // Compared with CodigoTipo of each customer or reference to decide whether it is drawn.
      item->setProperty("Tag", codigo);
      // The type items carry no right of their own: the submenu's permission already applied.
      item->setProperty("TipoCliRef", true);
      // A click on an unticked item goes through three changes: Qt ticks it, this handler unticks
      // it, and SelCliRefClic ticks it for good. Without the undo here the last two would cancel
      // out and the click would leave no tick.
      connect(item, &QAction::triggered, this, [this, item, referencia] {
        // The check is the screen's to flip (SelCliRefClic), not the menu's.
        item->setChecked(!item->isChecked());
        referencia ? RefClick(item) : CliClick(item);
      });
    }
  } catch (const std::exception& e) {
    // Types added before the failure stay in the menus.
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoVeiculoWeb.PopulaMenuItensTiposCliRef -> ") + e.what(),
                        false, {}, stError);
  }
}

namespace {
// The type items of a submenu (its "Todos" first is left out).
std::vector<QAction*> ItensTipos(QMenu* sub) {
  std::vector<QAction*> r;
  const auto acoes = sub->actions();
  for (int i = 1; i < acoes.size(); ++i)
    if (!acoes[i]->isSeparator()) r.push_back(acoes[i]);
  return r;
}
}  // namespace

bool TfrmRastreamentoVeiculoWeb::TipoCliRefMarcado(int CodigoTipo, const QString& Tipo) const {
  // "C" means customers and any other text means references. Without the menu no type counts as
  // ticked.
  QMenu* sub = Tipo == "C" ? miSubMenuTiposCli : miSubMenuTiposRef;
  if (!sub) return false;
  for (QAction* a : ItensTipos(sub))
    if (a->property("Tag").toInt() == CodigoTipo && a->isChecked()) return true;
  return false;
}

void TfrmRastreamentoVeiculoWeb::CliClick(QAction* item) {
  SelCliRefClic(miSubMenuTiposCli, item);
  miSubMenuTodos->setChecked(miSubRefTodas->isChecked() && miSubCliTodas->isChecked());
}
void TfrmRastreamentoVeiculoWeb::RefClick(QAction* item) {
  SelCliRefClic(miSubMenuTiposRef, item);
  miSubMenuTodos->setChecked(miSubRefTodas->isChecked() && miSubCliTodas->isChecked());
}
void TfrmRastreamentoVeiculoWeb::miSubRefTodasClick() {
  miSubRefTodas->setChecked(!miSubRefTodas->isChecked());
  SelCliRefClic(miSubMenuTiposRef, miSubRefTodas);
  miSubMenuTodos->setChecked(miSubRefTodas->isChecked() && miSubCliTodas->isChecked());
}
void TfrmRastreamentoVeiculoWeb::miSubCliTodasClick() {
  // Same order as for the references: flip, let the pass copy the state to the types, then bring
  // the topmost item up to date.
  miSubCliTodas->setChecked(!miSubCliTodas->isChecked());
  SelCliRefClic(miSubMenuTiposCli, miSubCliTodas);
  miSubMenuTodos->setChecked(miSubRefTodas->isChecked() && miSubCliTodas->isChecked());
}
void TfrmRastreamentoVeiculoWeb::miSubMenuTodosClick() {
  miSubMenuTodos->setChecked(!miSubMenuTodos->isChecked());
  const bool v = miSubMenuTodos->isChecked();
  miSubMenuTiposRef->menuAction()->setChecked(v);
  miSubRefTodas->setChecked(v);
  SelCliRefClic(miSubMenuTiposRef, miSubMenuTodos);
  miSubMenuTiposCli->menuAction()->setChecked(v);
  miSubCliTodas->setChecked(v);
  SelCliRefClic(miSubMenuTiposCli, miSubMenuTodos);
}

void TfrmRastreamentoVeiculoWeb::SelCliRefClic(QMenu* sub, QAction* item) {
  if (!sub || !item) return;
  const Json semAreas = Json::array({0});
  JS("mostrarEsconderAreasVisiveis", semAreas);
  const auto tipos = ItensTipos(sub);
  // Gives null for an empty submenu, which the uses below check.
  QAction* todos = sub->actions().value(0);
  bool mostrar = false;
  if (item == sub->menuAction()) {
    // The bounds report: the submenu's state from its items.
    mostrar = std::any_of(tipos.begin(), tipos.end(), [](QAction* a) { return a->isChecked(); });
    sub->menuAction()->setChecked(mostrar);
  } else if (item->text() != QStringLiteral("Todos")) {
    item->setChecked(!item->isChecked());
    if (todos) todos->setChecked(std::all_of(tipos.begin(), tipos.end(), [](QAction* a) { return a->isChecked(); }));
    sub->menuAction()->setChecked(std::any_of(tipos.begin(), tipos.end(), [](QAction* a) { return a->isChecked(); }));
    // After unticking a type this is false, and the walk below only removes markers.
    mostrar = item->isChecked();
  } else {
    const bool v = todos && todos->isChecked();
    // These changes emit no triggered signal, so the types' own handlers don't run and the list is
    // walked once, not once per type.
    for (QAction* a : tipos) a->setChecked(v);
    sub->menuAction()->setChecked(v);
    mostrar = v;
  }
  CliRefVisiveis = mostrar;
  const bool referencias = sub == miSubMenuTiposRef;
  // May be null before anything was loaded. The progress window then gets a total of 0 and the
  // walk is skipped.
  const sdb::ListaCliRef* lista = referencias ? Referencias.get() : Clientes.get();
  TfrmAguarde espera(this);
  espera.SetMensagem(QString(mostrar ? "Plotando" : "Retirando") + (referencias ? " Referências" : " Clientes"));
  espera.Mostrar(lista ? lista->GetCount() : 0);
  JS("mostrarEsconderAreasVisiveis", semAreas);
  dm_.Log().Adicionar("TfrmRastreamentoVeiculoWeb.SelCliRefClic -> Iniciando plotagem", false, {}, stDebug);
  const TLimitesCliRef& b = LimitesCliRef;
  // A reference to the member itself: PlotarLote adds to the same vector while this walk removes
  // from it.
  std::vector<int>& plotados = referencias ? ReferenciasPlotadas : ClientesPlotados;
  // The new ones go to the page in batches: a query and a page call per marker would cost two
  // round trips each. A batch's codes travel as one text of at most 8,000 characters.
  constexpr size_t kTextoLote = 7900;
  // Starts at 1 for the comma that opens the text of codes in PlotarLote.
  size_t textoLote = 1;
  std::vector<const sdb::TCliRef*> novos;
  // A set, because the vector would be searched from the start for each place. Codes queued during
  // the walk are added too, so each enters a batch at most once.
  std::set<int> plotadosAntes(plotados.begin(), plotados.end());
  // The checked types, read once: asking the menu for each of thousands of customers costs more
  // than the rest of the walk.
  std::set<int> marcados;
  if (QMenu* menuTipos = referencias ? miSubMenuTiposRef : miSubMenuTiposCli)
    for (QAction* a : ItensTipos(menuTipos))
      if (a->isChecked()) marcados.insert(a->property("Tag").toInt());
  for (int i = 0; lista && i < lista->GetCount(); ++i) {
    espera.Incrementar();
    const sdb::TCliRef* o = lista->GetItems(i);
    if (!o) continue;
    const int codigo = o->Codigo;
    // An unticked type is removed wherever it lies, without looking at the limits, and also when
    // nothing is to be shown.
    if (!marcados.count(o->CodigoTipo)) {
      // Keeps page calls to markers that are really there, so thousands of unticked places cost
      // nothing.
      if (Contem(plotados, codigo)) {
        JS(referencias ? "ocultarReferencias" : "ocultarClientes", Json::array({codigo}));
        // Dropping the code makes the marker count as new if its type is ticked again.
        Tirar(plotados, codigo);
        JS(referencias ? "removerReferencia" : "removerCliente", Json::array({codigo}));
      }
      continue;
    }
    // Types still ticked keep their markers as they are when another type was just unticked.
    if (!mostrar) continue;
    // Borders count as inside.
    const bool dentro =
        o->Latitude >= b.LatSW && o->Latitude <= b.LatNE && o->Longitude >= b.LngSW && o->Longitude <= b.LngNE;
    // With limits from -24 to -23 in latitude, -23.5 is inside and -22.9 is out. Longitude has to
    // pass the same kind of test.
    if (dentro) {
      // A marker already on the page is only unhidden, which saves the area query.
      if (plotadosAntes.count(codigo)) {
        JS(referencias ? "exibirReferencias" : "exibirClientes", Json::array({codigo}));
      } else if (plotadosAntes.insert(codigo).second) {
        // The digits plus the comma that follows them: code 12345 takes 6 characters.
        const size_t texto = std::to_string(codigo).size() + 1;
        // Checked before adding, so a batch never passes the limit. At 7896 characters a code of 6
        // would reach 7902, so the batch is sent first and the new one starts with 1 + 6 = 7.
        if (textoLote + texto > kTextoLote) {
          PlotarLote(referencias, novos);
          textoLote = 1;
        }
        novos.push_back(o);
        textoLote += texto;
      }
    } else if (Contem(plotados, codigo)) {
      // Leaving the area takes the marker off the page, customers as references.
      JS(referencias ? "ocultarReferencias" : "ocultarClientes", Json::array({codigo}));
      // Once forgotten, the place is drawn afresh when the map comes back to it.
      Tirar(plotados, codigo);
      JS(referencias ? "referenciasRemove" : "clientesRemove", Json::array({codigo}));
    }
  }
  // Sends what is left after the last full batch. With nothing pending it returns at once.
  PlotarLote(referencias, novos);
  JS("mostrarEsconderAreasVisiveis", semAreas);
  // Closed before events are processed, so the waiting window can disappear right away.
  espera.Fechar();
  QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ the map menu

void TfrmRastreamentoVeiculoWeb::MontarMenuCliRef() {
  // "Mostrar Clientes e Referências": Todos, Referências (Todos, types...), Clientes (Todos, types...).
  QAction* mostrar = ItemMenu(155);
  // The three entries are recognised by position, so their order in the menu matters.
  if (mostrar && mostrar->menu() && mostrar->menu()->actions().size() >= 3) {
    const auto acoes = mostrar->menu()->actions();
    miSubMenuTodos = acoes[0];
    miSubMenuTiposRef = acoes[1]->menu();
    miSubMenuTiposCli = acoes[2]->menu();
  }
  // Leaves the whole method: without these submenus the items further down, such as repositioning
  // and distances, are not connected either.
  if (!miSubMenuTodos || !miSubMenuTiposRef || !miSubMenuTiposCli) return;
  miSubRefTodas = miSubMenuTiposRef->actions().value(0);
  miSubCliTodas = miSubMenuTiposCli->actions().value(0);
  miSubMenuTodos->setObjectName("miSubMenuTodos");
  miSubMenuTiposRef->setObjectName("miSubMenuTiposRef");
  miSubMenuTiposCli->setObjectName("miSubMenuTiposCli");
  miSubRefTodas->setObjectName("miSubRefTodas");
  miSubCliTodas->setObjectName("miSubCliTodas");
  // Their tags (0, 1, 2) tell the submenus apart; no right hangs on them.
  for (QAction* a : {miSubMenuTodos, miSubMenuTiposRef->menuAction(), miSubMenuTiposCli->menuAction(), miSubRefTodas,
                     miSubCliTodas}) {
    a->setProperty("SemDireito", true);
    // Includes the actions that open the two submenus: their tick records whether some type is on,
    // and AtualizarCliRef reads it.
    a->setCheckable(true);
    a->setEnabled(true);
  }
  const auto ligar = [this](QAction* a, void (TfrmRastreamentoVeiculoWeb::*f)()) {
    connect(a, &QAction::triggered, this, [this, a, f] {
      // Undoes the flip Qt made on the click, because each of these handlers begins by flipping
      // the item itself.
      a->setChecked(!a->isChecked());
      (this->*f)();
    });
  };
  ligar(miSubMenuTodos, &TfrmRastreamentoVeiculoWeb::miSubMenuTodosClick);
  ligar(miSubRefTodas, &TfrmRastreamentoVeiculoWeb::miSubRefTodasClick);
  ligar(miSubCliTodas, &TfrmRastreamentoVeiculoWeb::miSubCliTodasClick);
  const auto acao = [this](QAction*& a, int tag, const char* nome, void (TfrmRastreamentoVeiculoWeb::*f)()) {
    // A menu without this tag leaves the pointer null and nothing is connected, so later users of
    // these members test them first.
    a = ItemMenu(tag);
    if (!a) return;
    a->setObjectName(nome);
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  acao(actVisualizarTodosClientes, 68, "actVisualizarTodosClientes",
       &TfrmRastreamentoVeiculoWeb::actVisualizarTodosClientesExecute);
  acao(actVisualizarTodasReferencias, 69, "actVisualizarTodasReferencias",
       &TfrmRastreamentoVeiculoWeb::actVisualizarTodasReferenciasExecute);
  acao(actReposicionarCliente, 156, "actReposicionarCliente",
       &TfrmRastreamentoVeiculoWeb::actReposicionarClienteExecute);
  acao(actReposicionarReferencia, 157, "actReposicionarReferencia",
       &TfrmRastreamentoVeiculoWeb::actReposicionarReferenciaExecute);
  // The three distance items share one handler and differ in the text it receives. The text is
  // captured by value because the loop variable is gone when the item is clicked.
  for (const auto& [tag, nome] : {std::pair{71, "Veiculos"}, std::pair{72, "Clientes"}, std::pair{73, "Referencias"}})
    if (QAction* a = ItemMenu(tag)) {
      a->setEnabled(true);
      const QString tipo = QString::fromLatin1(nome);
      connect(a, &QAction::triggered, this, [this, tipo] { ObterDistancia(tipo); });
    }
  // A local variable is enough for these: the connection holds the action, and no other method
  // needs to reach it.
  QAction* selecionarSetores = nullptr;
  acao(selecionarSetores, 124, "actSelecionarSetores", &TfrmRastreamentoVeiculoWeb::actSelecionarSetoresExecute);
  QAction* removerSetores = nullptr;
  acao(removerSetores, 218, "actRemoverSetores", &TfrmRastreamentoVeiculoWeb::actRemoverSetoresExecute);
  QAction* setorPonto = nullptr;
  QAction* esconderSetor = nullptr;
  acao(setorPonto, 111, "actSelecionarSetorPonto", &TfrmRastreamentoVeiculoWeb::actSelecionarSetorPontoExecute);
  acao(esconderSetor, 74, "actEsconderSetor", &TfrmRastreamentoVeiculoWeb::actEsconderSetorExecute);
  QAction* verificarCumprimento = nullptr;
  acao(verificarCumprimento, 123, "actVerificarCumprimento",
       &TfrmRastreamentoVeiculoWeb::actVerificarCumprimentoExecute);
  acao(actLocalizarCliRef, 82, "actLocalizarCliRef", &TfrmRastreamentoVeiculoWeb::actLocalizarCliRefExecute);
#ifdef NORVALE_CLIENTE_EDITORES
  acao(actCadastrarCliente, 50, "actCadastrarCliente", &TfrmRastreamentoVeiculoWeb::actCadastrarClienteExecute);
  acao(actCadastrarReferencia, 51, "actCadastrarReferencia",
       &TfrmRastreamentoVeiculoWeb::actCadastrarReferenciaExecute);
  acao(actEditarCliente, 52, "actEditarCliente", &TfrmRastreamentoVeiculoWeb::actEditarClienteExecute);
  acao(actEditarReferencia, 53, "actEditarReferencia", &TfrmRastreamentoVeiculoWeb::actEditarReferenciaExecute);
#else
  // Without the editors the items are still looked up, because pmMenuPopupVeiculo shows and hides
  // them, but no command is connected here.
  actEditarCliente = ItemMenu(52);
  actEditarReferencia = ItemMenu(53);
#endif
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopupVeiculo(); });
}

int TfrmRastreamentoVeiculoWeb::CodigoEdicao() const {
  const QString edicao = Pagina()->Estado().BufferEdicao;
  bool ok = false;
  // The buffer starts with the code of the place under the mouse, as in "123;cli", which gives
  // 123. An empty or non-numeric start gives 0, which the callers take as no place at all.
  const int codigo = edicao.section(';', 0, 0).toInt(&ok);
  return ok ? codigo : 0;
}

void TfrmRastreamentoVeiculoWeb::pmMenuPopupVeiculo() {
  // All four are hidden first, so that what the previous opening showed doesn't remain when the
  // click falls elsewhere.
  for (QAction* a : {actEditarCliente, actReposicionarCliente, actEditarReferencia, actReposicionarReferencia})
    if (a) a->setVisible(false);
  bool ok = false;
  // Remembers the sector under the click while the menu is open. 0 means there is none, and then
  // the item that hides a sector is not offered.
  CodigoSetorMenu = Pagina()->Estado().Campo("setor").toInt(&ok);
  if (!ok) CodigoSetorMenu = 0;
  if (QAction* esconder = ItemMenu(74)) esconder->setVisible(CodigoSetorMenu != 0 && esconder->isEnabled());
  const QString edicao = Pagina()->Estado().BufferEdicao;
  if (!edicao.isEmpty()) {
    // The second field tells the kind: "123;ref" brings up the reference items. Any other content,
    // such as the vertices of an area being drawn, matches neither kind and leaves all four
    // hidden.
    const QString tipo = edicao.section(';', 1, 1);
    const auto mostrar = [](QAction* a) {
      // A disabled item stays hidden instead of appearing greyed out.
      if (a && a->isEnabled()) a->setVisible(true);
    };
    if (tipo == "cli") {
      mostrar(actEditarCliente);
      mostrar(actReposicionarCliente);
    } else if (tipo == "ref") {
      mostrar(actEditarReferencia);
      mostrar(actReposicionarReferencia);
    }
  }
}

void TfrmRastreamentoVeiculoWeb::actReposicionarClienteExecute() {
  const int codigo = CodigoEdicao();
  // No place under the click, so neither the page nor the server is touched.
  if (codigo == 0) return;
  const double lat = PontoClicado.Latitude, lng = PontoClicado.Longitude;
  JS("atualizarPosicaoCliente", Json::array({codigo, web::PosicaoJSON(lat, lng)}));
  // Keeps the screen's copy in step with the page, so the next pass tests the new position against
  // the limits. A customer missing from the list is still moved on the page and sent to the
  // server.
  if (sdb::TCliRef* c = BuscarCliRef("Clientes", codigo)) {
    c->Latitude = lat;
    c->Longitude = lng;
  }
  // Sent last, after the page and the list already show the new position. "C" marks the code as a
  // customer's.
  dm_.SolicitarAtualizarPosicionamento("C", codigo, CodigoOperacao, lat, lng);
}

void TfrmRastreamentoVeiculoWeb::actReposicionarReferenciaExecute() {
  const int codigo = CodigoEdicao();
  if (codigo == 0) return;
  const double lat = PontoClicado.Latitude, lng = PontoClicado.Longitude;
  JS("atualizarPosicaoReferencia", Json::array({codigo, web::PosicaoJSON(lat, lng)}));
  // References have their own list, so an equal customer code is not affected.
  if (sdb::TCliRef* r = BuscarCliRef("Referencias", codigo)) {
    r->Latitude = lat;
    r->Longitude = lng;
  }
  // "R" tells the server that the code is a reference's, since the same number may exist among the
  // customers.
  dm_.SolicitarAtualizarPosicionamento("R", codigo, CodigoOperacao, lat, lng);
}

}  // namespace cliente
