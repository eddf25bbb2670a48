// The GIS editor's history: a vehicle's history loaded onto the map and cut into trips, shown and
// hidden, erased whole, trip by trip or by a polygon, single trips exported; the route check
// marks which pacman points of the visible routes the loaded history burnt, and the sector check
// which points of a sector's routes its vehicles burnt while collecting on a day.
#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <optional>

#ifdef NORVALE_CLIENTE_GIS
#include "cliente/mapa/unExportarHistorico.h"
#endif
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/uRotasGIS.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unBaixarHistorico.h"
#include "cliente/setores/gis/unGIS.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unVerificarCumprimentoSetor.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using Json = nlohmann::json;

namespace {

// Finer than the tolerance below, and applied both to a trip's own simplified copy and to the
// lines corrected for each map layer.
constexpr int kToleranciaViagem = 3;   // metres: the trips as the page draws them
// Also used for the vehicle tracks that the sector check puts on the map.
constexpr int kToleranciaRecorte = 5;  // metres: the tracks left by a deletion

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A trip as the page draws it: the line of its points as the vector map's correction areas ("V")
// place them, simplified at 3 m, with the trip's options, and those points whole ("todos"); the
// satellite's ("S") line and points beside them, or null when both layers place them alike. The
// trip keeps its own simplified copy (made once) and is marked shown.
Json TextoViagem(web::GHistorico& h, const web::TAreasCorrecaoGoogle* areas) {
  // Simplified from the uncorrected points and kept, so a later call for the same trip reuses it.
  // The branch with correction areas does not send this copy but simplifies the corrected points
  // afresh.
  if (!h.PontosExibidos) h.PontosExibidos = h.Pontos.Simplificar(kToleranciaViagem);
  h.Exibido = true;
  Json j = Json::object();
  j["opcoes"] = web::OpcoesParaJSON(h.Opcoes);
  if (!areas || areas->Areas.Count() == 0) {
    // No correction area: both layers show the points as they are (no copies of a long track).
    j["pontos"] = h.PontosExibidos->ToJSON();
    j["todos"] = h.Pontos.ToJSON();
    j["linhaS"] = nullptr;
    j["pontosS"] = nullptr;
    return j;
  }
  // Correction runs on the whole track before simplifying, so the line and the full points of a
  // layer derive from the same corrected positions.
  const auto v = areas->CorrigirPontos(h.Pontos, "V");
  const auto s = areas->CorrigirPontos(h.Pontos, "S");
  j["pontos"] = v->Simplificar(kToleranciaViagem)->ToJSON();
  j["todos"] = v->ToJSON();
  if (v->Igual(*s)) {
    j["linhaS"] = nullptr;
    j["pontosS"] = nullptr;
  } else {
    j["linhaS"] = s->Simplificar(kToleranciaViagem)->ToJSON();
    j["pontosS"] = s->ToJSON();
  }
  return j;
}

}  // namespace

// Asks for vehicle and period, loads the tracking rows and lets TFrmCalculoViagens cut them into
// trips in Historicos, then sends the new trips to the page. Unless the user ticks the clearing
// option, the new trips join those already loaded.
void TfrmGIS::miObterHistoricoClick() {
  TfrmAguarde aguarde(this);
  try {
    TfrmBaixarHistorico d(this, dm_);
    const int resultado = MostrarBaixarHistorico ? MostrarBaixarHistorico(d) : d.exec();
    if (resultado != QDialog::Accepted) return;
    aguarde.Mostrar(d.ckLimparHistorico->isChecked() ? 5 : 4);
    if (d.ckLimparHistorico->isChecked()) {
      aguarde.SetMensagem(QStringLiteral("Removendo históricos anteriores"));
      // The page's trips and Historicos are emptied together because RemoverViagem addresses a
      // trip by the same index in both.
      ExecutarJS("removerTodoHistorico");
      HistoricoCarregado = false;
      HistoricoVisivel = false;
      Historicos.Itens.clear();
    }
    aguarde.SetMensagem(QStringLiteral("Carregando Histórico"));
    const TDateTime inicio = d.DataHoraInicial();
    // Not const because the date may move: 10 March 22:00 to 10 March 06:00 ends before it starts,
    // so one whole day is added and the span ends on 11 March 06:00.
    TDateTime fim = d.DataHoraFinal();
    // A span that ends earlier in the day than it starts covers the night.
    if (fim < inicio) fim += 1;
    const int veiculo = d.CodigoVeiculo();
    if (qryHistorico.Ativa()) qryHistorico.Fechar();
    qryHistorico.DefinirParametro("CODIGOVEICULO", veiculo);
    qryHistorico.DefinirParametro("DATAHORAINICIO", inicio);
    qryHistorico.DefinirParametro("DATAHORAFINAL", fim);
    qryHistorico.Abrir();
    // An empty period leaves before the history flags are set. Trips loaded earlier stay as they
    // were, unless the clearing option has already removed them.
    if (qryHistorico.Vazia()) {
      aguarde.Esconder();
      qryHistorico.Fechar();
      cliente::Mensagem(QStringLiteral("Não há rastreamento no período de %1 até %2")
                            .arg(Q(plataforma::FormatarDataHora("dd/mm hh:nn", inicio)),
                                 Q(plataforma::FormatarDataHora("dd/mm hh:nn", fim))),
                        this);
      return;
    }
    HistoricoCarregado = true;
    HistoricoVisivel = true;
    aguarde.SetMensagem(QStringLiteral("Gerando Visualização"));
    // Marks where the new trips begin, since earlier ones are already on the page. With 3 trips
    // loaded and 2 added, the loop below sends only indices 3 and 4.
    const int antes = Historicos.Count();
    setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
    calculo.ProcessarHistoricoPolyline(qryHistorico, &Historicos, dm_.CodigoUsuario(), veiculo);
    for (int i = antes; i < Historicos.Count(); ++i) {
      web::GHistorico* h = Historicos.GetItem(i);
      // The cast gives null when the configured correction is of another kind or absent, and
      // TextoViagem then sends the points uncorrected.
      ExecutarJS("addHistorico",
                 Json::array({TextoViagem(*h, dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao()))}));
    }
    AtualizarMenuViagens(-1);
    aguarde.Esconder();
    qryHistorico.Fechar();
  } catch (const std::exception& e) {
    aguarde.Esconder();
    if (qryHistorico.Ativa()) qryHistorico.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.miObterHistoricoClick -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

// To be called after Historicos has changed. The flags are settled before the menu is refreshed,
// so the menu is built from the final state.
void TfrmGIS::AtualizarMenuViagens(int mostrar) {
  ExecutarJS("mostrarViagens", Json::array({mostrar}));
  if (Historicos.Count() == 0) {
    HistoricoCarregado = false;
    HistoricoVisivel = false;
  }
  if (MenuAtual) AtualizarMenuHistorico(MenuAtual);
}

// Only visibility changes: Historicos keeps its trips, so they can be shown again without another
// download.
void TfrmGIS::miMostrarEsconderHistoricoClick() {
  HistoricoVisivel = !HistoricoVisivel;
  ExecutarJS("mostrarHistorico", Json::array({HistoricoVisivel}));
}

// Empties the page, the flags and the list in one go; the sector check also calls it to start
// without earlier trips.
void TfrmGIS::miApagarTodoHistoricoClick() {
  ExecutarJS("removerTodoHistorico");
  HistoricoCarregado = false;
  HistoricoVisivel = false;
  Historicos.Itens.clear();
}

// Starts the drawing of the deletion polygon. Nothing is erased yet: EliminarFora records which
// side is meant until miAplicarEliminacaoClick reads it, and MenuAnterior keeps the menu to return
// to.
void TfrmGIS::miApagarHistoricoDentroClick() {
  Eliminando = true;
  EliminarFora = false;
  MenuAnterior = MenuAtual;
  MenuAtual = pmEliminarHistorico;
  ExecutarJS("iniciarEliminacao");
}

// Same start as the inside variant; only EliminarFora differs.
void TfrmGIS::miApagarHistoricoForaClick() {
  Eliminando = true;
  EliminarFora = true;
  MenuAnterior = MenuAtual;
  MenuAtual = pmEliminarHistorico;
  ExecutarJS("iniciarEliminacao");
}

// The trips need no restoring, since they are cut only when the deletion is applied.
void TfrmGIS::miCancelarEliminacaoClick() {
  Eliminando = false;
  ExecutarJS("finalizarEliminacao");
  MenuAtual = MenuAnterior;
}

// Cuts every loaded trip with the drawn polygon and rebuilds both the list and the page from the
// remaining parts, each of which becomes a trip of its own.
void TfrmGIS::miAplicarEliminacaoClick() {
  Eliminando = false;
  // Read before finalizarEliminacao ends the drawing on the page.
  const auto pontos = PontosEditados();
  // Two vertices enclose no area, so no trip is touched below three.
  if (pontos.size() < 3) {
    cliente::Mensagem(QStringLiteral("Para criar um polígono é necessário ter no mínimo 3 pontos."), this);
    return;
  }
  ExecutarJS("finalizarEliminacao");
  MenuAtual = MenuAnterior;
  web::GArrayLatLng vertices;
  for (const auto& [lat, lng] : pontos) {
    web::GLatLng p;
    web::SetarGLatLng(p, lat, lng);
    vertices.Add(p);
  }
  const web::GPolygon poligono(vertices, "{}");
  // The parts of all trips are gathered first because they are read from Historicos, which is
  // emptied right afterwards. One trip may give several parts or none.
  std::vector<std::vector<web::GLatLng>> partes;
  for (const auto& h : Historicos.Itens)
    for (auto& parte : gis::PartesPorPoligono(h->Pontos.Items, poligono, EliminarFora))
      partes.push_back(std::move(parte));
  Historicos.Itens.clear();
  ExecutarJS("removerTodoHistorico");
  for (auto& parte : partes) {
    web::GArrayLatLng a;
    a.Items = std::move(parte);
    auto h = std::make_unique<web::GHistorico>(std::move(a), "{add:0}");
    // Must come before the move below, which leaves h null.
    ExecutarJS("addHistorico", Json::array({h->ToJSON(kToleranciaRecorte)}));
    Historicos.Add(std::move(h));
  }
  AtualizarMenuViagens(-1);
}

// The index has to mean the same trip on the page and in Historicos. Later trips slide down by one
// (after removing 1, the old 2 becomes 1), so the menu entries are refreshed at once; an index out
// of range is ignored.
void TfrmGIS::RemoverViagem(int indice) {
  if (indice < 0 || indice >= Historicos.Count()) return;
  ExecutarJS("removerViagem", Json::array({indice}));
  Historicos.Itens.erase(Historicos.Itens.begin() + indice);
  AtualizarMenuViagens(0);
}

void TfrmGIS::ExportarViagem(int indice) {
  if (indice < 0 || indice >= Historicos.Count()) return;
#ifdef NORVALE_CLIENTE_GIS
  gis::TfrmExportarHistorico d(this);
  // The dialog borrows the trip's full, unsimplified points, so the trip must stay in Historicos
  // until the dialog closes. Without NORVALE_CLIENTE_GIS the method does nothing.
  d.Pontos = &Historicos.GetItem(indice)->Pontos;
  if (MostrarExportacao)
    MostrarExportacao(d);
  else
    d.exec();
#endif
}

// There is no step to the next row because each deletion brings the following one under the
// cursor; advancing as well would skip rows.
void TfrmGIS::EsvaziarVisitados() {
  cdsVisitados.Primeiro();
  while (!cdsVisitados.Eof()) cdsVisitados.Excluir();
}

// Burns the points of each visible route against all loaded trips, copies the result into the
// route's state and only then draws every route.
void TfrmGIS::miVerificarCumprimentoPacmanClick() {
  MenuAtual = pmModoPacman;
  // Each check starts from nothing burnt.
  EsvaziarVisitados();
  TfrmAguarde aguarde(this);
  try {
    aguarde.SetMensagem(QStringLiteral("Verificando Histórico"));
    std::vector<int> visiveis;
    // The index operator creates a default state for a route that has none yet, and that default
    // counts as hidden.
    for (const auto& r : Rotas.Itens)
      if (EstadosRotas[r->Codigo].Visivel) visiveis.push_back(r->Codigo);
    const auto trilhas = TrilhasHistorico();
    // The product is formed in 64 bits and capped to fit the gauge's int: 50,000 steps times
    // 30,000 routes would be 1,500,000,000 and is held at 1,073,741,824.
    aguarde.Mostrar(static_cast<int>(
        std::min<int64_t>(setores::PassosTrilhas(trilhas) * static_cast<int64_t>(Rotas.Count()), 1 << 30)));
    const auto opcoes = OpcoesQueima(aguarde);
    for (int codigo : visiveis) {
      // Moves to the route so that qryPacman holds its points; a route that cannot be reached is
      // passed over.
      if (!IrParaRota(codigo)) continue;
      // The marks of an earlier check would keep its points out of this one.
      for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
        if (qryPacman.ValorCampo("QUEIMADO").ComoTexto() != "F") {
          qryPacman.Editar();
          qryPacman.DefinirValor("QUEIMADO", "F");
          qryPacman.Gravar();
        }
      // cdsVisitados is emptied once per check, not per route, so it is shared by all routes of
      // the run.
      setores::QueimarCorredor(qryPacman, &cdsVisitados, trilhas, opcoes);
      TEstadoRota& e = EstadosRotas[codigo];
      // Emptied first, or repeating the check would list each point twice.
      e.Pacman.Itens.clear();
      e.Pacman.ColorirQueimados = true;
      AdicionarPacmanColeta(qryPacman, e.Pacman);
      e.PacmanCarregado = true;
    }
    aguarde.SetMensagem(QStringLiteral("Gerando Visualização"));
    for (int codigo : visiveis)
      ExecutarJS("mostrarPacmanCumpridos", Json::array({codigo, EstadosRotas[codigo].Pacman.ToJSON()}));
    aguarde.Esconder();
  } catch (const std::exception& e) {
    aguarde.Esconder();
    // The failure may have struck while AdicionarPacmanColeta had its filter on; left on, later
    // readers would see only part of the route's points.
    qryPacman.DefinirFiltrado(false);
    dm_.Log().Adicionar("Erro em TfrmGIS.miVerificarCumprimentoPacmanClick -> " + std::string(e.what()), false, {},
                        stError);
    TratarErroConexao(e);
  }
}

// The pointers are borrowed from Historicos and hold only while its trips stay in place.
std::vector<const web::GArrayLatLng*> TfrmGIS::TrilhasHistorico() const {
  std::vector<const web::GArrayLatLng*> trilhas;
  for (const auto& h : Historicos.Itens) trilhas.push_back(&h->Pontos);
  return trilhas;
}

// The callback keeps a reference to the wait window, so the options must not outlive it.
setores::TOpcoesQueima TfrmGIS::OpcoesQueima(TfrmAguarde& aguarde) {
  setores::TOpcoesQueima opcoes;
  opcoes.AoPasso = [&aguarde](int64_t) { aguarde.Incrementar(); };
  // The window's pending messages at every segment: the gauge moves while a long check runs.
  opcoes.Ceder = [] { QCoreApplication::processEvents(); };
  opcoes.CederACada = 1;
  return opcoes;
}

// Appends without clearing, which lets the sector check gather several routes in one list. Call it
// after QueimarCorredor so the rows are copied with their marks; the filter is removed again for
// the caller.
void TfrmGIS::AdicionarPacmanColeta(tabelas::Tabela& pacman, web::GArrayPacman& lista) {
  pacman.DefinirFiltro("TIPO = 'DS'");
  pacman.DefinirFiltrado(true);
  for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo()) lista.Add(std::make_unique<web::GPacman>(pacman));
  pacman.DefinirFiltrado(false);
  pacman.DefinirFiltro("");
}

void TfrmGIS::miVerificarCumprimentoClick() {
  // Kept in a local because CodigoSelecionado follows the right clicks, and events run during the
  // dialogs and the check.
  const int setor = CodigoSelecionado;
  miApagarTodoHistoricoClick();
  // Each check starts from nothing burnt (a second check of the same sector burns again).
  EsvaziarVisitados();
  TfrmAguarde aguarde(this);
  try {
    const auto rotas = EscolherRotas(this, dm_, setor, [this](TfrmGisVisualizarRotas& d) {
      return MostrarSelecaoRotas ? MostrarSelecaoRotas(d) : d.exec() == QDialog::Accepted;
    });
    // No value means the route choice was cancelled; the history has already been erased by then.
    if (!rotas) return;
    std::optional<TDateTime> dia;
    if (EscolherDiaCumprimento) {
      dia = EscolherDiaCumprimento();
    } else {
      auto* d = new setores::TfrmVerificarCumprimentoSetor(this, dm_.RemoteAdapterDB());
      setores::frmVerificarCumprimentoSetor = d;
      if (d->exec() == QDialog::Accepted) dia = d->GetData();
      delete d;
      setores::frmVerificarCumprimentoSetor = nullptr;
    }
    if (!dia) return;
    aguarde.Mostrar(0);
    aguarde.SetMensagem(QStringLiteral("Buscando Histórico do Setor"));
    auto lista = dm_.ServidorRelatorio().GetRastreamentoEmColeta(setor, *dia);
    if (!lista) {
      aguarde.Esconder();
      cliente::Mensagem(QStringLiteral("Nenhum veículo executou este setor neste dia."), this);
      return;
    }
    // Set only once tracking data has arrived, so the earlier returns leave menu and mode
    // unchanged.
    ModoPacmanSetor = true;
    MenuAtual = pmModoPacman;
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const auto* v = lista->GetItems(i);
      if (!v) continue;
      const auto& r = v->GetRastreamento();
      web::GArrayLatLng pontos;
      for (int32_t k = 0; k < r.GetCount(); ++k) {
        const auto* p = r.GetItems(k);
        if (!p) continue;
        web::GLatLng q;
        // Coordinates arrive as integers in millionths of a degree: -23550520 becomes -23.55052.
        web::SetarGLatLng(q, p->Latitude / 1e6, p->Longitude / 1e6);
        pontos.Add(q);
      }
      // Each vehicle's track becomes one trip, without the cutting done for a downloaded history.
      auto h = std::make_unique<web::GHistorico>(std::move(pontos), "{add:0}");
      ExecutarJS("addHistorico", Json::array({h->ToJSON(kToleranciaRecorte)}));
      Historicos.Add(std::move(h));
    }
    HistoricoCarregado = Historicos.Count() > 0;
    HistoricoVisivel = true;
    ExecutarJS("mostrarViagens", Json::array({true}));
    aguarde.SetMensagem(QStringLiteral("Verificando Histórico"));
    // Taken after the last trip is added, so the check sees every vehicle.
    const auto trilhas = TrilhasHistorico();
    aguarde.Mostrar(static_cast<int>(
        std::min<int64_t>(setores::PassosTrilhas(trilhas) * static_cast<int64_t>(rotas->size()), 1 << 30)));
    const auto opcoes = OpcoesQueima(aguarde);
    web::GArrayPacman pacman;
    pacman.ColorirQueimados = true;
    for (int rota : *rotas) {
      // A table of its own per route, leaving qryPacman alone; its marked points are copied into
      // pacman before it closes.
      tabelas::Tabela pontos("Gis.Setores.Rotas.Pacman", dm_.RemoteAdapterDB());
      pontos.DefinirParametro("CODIGOROTA", rota);
      pontos.Abrir();
      setores::QueimarCorredor(pontos, &cdsVisitados, trilhas, opcoes);
      AdicionarPacmanColeta(pontos, pacman);
      pontos.Fechar();
    }
    // The points SelecionarPonto picks while this mode lasts.
    if (qryPacmanSetor.Ativa()) qryPacmanSetor.Fechar();
    qryPacmanSetor.DefinirParametro("CODIGOSETOR", setor);
    qryPacmanSetor.Abrir();
    ExecutarJS("addPacman", Json::array({setor, pacman.ToJSON()}));
    aguarde.Esconder();
  } catch (const std::exception& e) {
    aguarde.Esconder();
    dm_.Log().Adicionar("Erro em TfrmGIS.miVerificarCumprimentoClick -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

// Leaves whichever check is active, told apart by ModoPacmanSetor. The sector check returns to the
// sector menu, the route check to the route menu; the loaded trips stay in both cases.
void TfrmGIS::miSairModoPacmanClick() {
  if (ModoPacmanSetor) {
    if (qryPacmanSetor.Ativa()) qryPacmanSetor.Fechar();
    ModoPacmanSetor = false;
    MenuAtual = pmSetor;
    ExecutarJS("removerPacman");
    return;
  }
  MenuAtual = pmRotas;
  ExecutarJS("destruirPacmanCumpridos");
  // Drops the points stored by the check, so no route still counts as loaded with them.
  for (auto& [codigo, e] : EstadosRotas) {
    e.Pacman.Itens.clear();
    e.PacmanCarregado = false;
  }
}

}  // namespace cliente
