// The GIS editor's history: a vehicle's history loaded onto the map and cut into trips, shown and
// hidden, erased whole, trip by trip or by a polygon, single trips exported; the route check
// marks which pacman points of the visible routes the loaded history burnt.
#include <QAction>
#include <QCheckBox>
#include <QMenu>

#include <memory>

#ifdef NORVALE_CLIENTE_GIS
#include "cliente/gis/unExportarHistorico.h"
#endif
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/uRotasGIS.h"
#include "cliente/setores/gis/unBaixarHistorico.h"
#include "cliente/setores/gis/unGIS.h"
#include "cliente/setores/unCalculoViagens.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using Json = nlohmann::json;

namespace {

constexpr int kToleranciaViagem = 3;   // metres: the trips as the page draws them
constexpr int kToleranciaRecorte = 5;  // metres: the tracks left by a deletion
constexpr int kLarguraCorredor = 25;   // metres either side of a track step

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TfrmGIS::miObterHistoricoClick() {
  TfrmAguarde aguarde(this);
  try {
    TfrmBaixarHistorico d(this, dm_);
    const int resultado = MostrarBaixarHistorico ? MostrarBaixarHistorico(d) : d.exec();
    if (resultado != QDialog::Accepted) return;
    aguarde.Mostrar(d.ckLimparHistorico->isChecked() ? 5 : 4);
    if (d.ckLimparHistorico->isChecked()) {
      aguarde.SetMensagem(QStringLiteral("Removendo históricos anteriores"));
      ExecutarJS("removerTodoHistorico");
      HistoricoCarregado = false;
      HistoricoVisivel = false;
      Historicos.Itens.clear();
    }
    aguarde.SetMensagem(QStringLiteral("Carregando Histórico"));
    const TDateTime inicio = d.DataHoraInicial();
    TDateTime fim = d.DataHoraFinal();
    // A span that ends earlier in the day than it starts covers the night.
    if (fim < inicio) fim += 1;
    const int veiculo = d.CodigoVeiculo();
    if (qryHistorico.Ativa()) qryHistorico.Fechar();
    qryHistorico.DefinirParametro("CODIGOVEICULO", veiculo);
    qryHistorico.DefinirParametro("DATAHORAINICIO", inicio);
    qryHistorico.DefinirParametro("DATAHORAFINAL", fim);
    qryHistorico.Abrir();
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
    const int antes = Historicos.Count();
    setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
    calculo.ProcessarHistoricoPolyline(qryHistorico, &Historicos, dm_.CodigoUsuario(), veiculo);
    for (int i = antes; i < Historicos.Count(); ++i) {
      web::GHistorico* h = Historicos.GetItem(i);
      ExecutarJS("addHistorico", Json::array({h->ToJSON(kToleranciaViagem)}));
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

void TfrmGIS::AtualizarMenuViagens(int mostrar) {
  ExecutarJS("mostrarViagens", Json::array({mostrar}));
  if (Historicos.Count() == 0) {
    HistoricoCarregado = false;
    HistoricoVisivel = false;
  }
  if (MenuAtual) AtualizarMenuHistorico(MenuAtual);
}

void TfrmGIS::miMostrarEsconderHistoricoClick() {
  HistoricoVisivel = !HistoricoVisivel;
  ExecutarJS("mostrarHistorico", Json::array({HistoricoVisivel}));
}

void TfrmGIS::miApagarTodoHistoricoClick() {
  ExecutarJS("removerTodoHistorico");
  HistoricoCarregado = false;
  HistoricoVisivel = false;
  Historicos.Itens.clear();
}

void TfrmGIS::miApagarHistoricoDentroClick() {
  Eliminando = true;
  EliminarFora = false;
  MenuAnterior = MenuAtual;
  MenuAtual = pmEliminarHistorico;
  ExecutarJS("iniciarEliminacao");
}

void TfrmGIS::miApagarHistoricoForaClick() {
  Eliminando = true;
  EliminarFora = true;
  MenuAnterior = MenuAtual;
  MenuAtual = pmEliminarHistorico;
  ExecutarJS("iniciarEliminacao");
}

void TfrmGIS::miCancelarEliminacaoClick() {
  Eliminando = false;
  ExecutarJS("finalizarEliminacao");
  MenuAtual = MenuAnterior;
}

void TfrmGIS::miAplicarEliminacaoClick() {
  Eliminando = false;
  const auto pontos = PontosEditados();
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
    ExecutarJS("addHistorico", Json::array({h->ToJSON(kToleranciaRecorte)}));
    Historicos.Add(std::move(h));
  }
  AtualizarMenuViagens(-1);
}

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
  d.Pontos = &Historicos.GetItem(indice)->Pontos;
  if (MostrarExportacao)
    MostrarExportacao(d);
  else
    d.exec();
#endif
}

void TfrmGIS::miVerificarCumprimentoPacmanClick() {
  MenuAtual = pmModoPacman;
  // Each check starts from nothing burnt.
  cdsVisitados.Primeiro();
  while (!cdsVisitados.Eof()) cdsVisitados.Excluir();
  TfrmAguarde aguarde(this);
  try {
    aguarde.SetMensagem(QStringLiteral("Verificando Histórico"));
    std::vector<int> visiveis;
    for (const auto& r : Rotas.Itens)
      if (EstadosRotas[r->Codigo].Visivel) visiveis.push_back(r->Codigo);
    int passos = 0;
    for (const auto& h : Historicos.Itens) passos += h->Pontos.Count();
    aguarde.Mostrar(passos * static_cast<int>(Rotas.Count()));
    for (int codigo : visiveis) {
      if (!IrParaRota(codigo)) continue;
      // The marks of an earlier check would keep its points out of this one.
      for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
        if (qryPacman.ValorCampo("QUEIMADO").ComoTexto() != "F") {
          qryPacman.Editar();
          qryPacman.DefinirValor("QUEIMADO", "F");
          qryPacman.Gravar();
        }
      for (const auto& h : Historicos.Itens) {
        const auto& p = h->Pontos.Items;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
          aguarde.Incrementar();
          web::TAreaPontos corredor(p[i], p[i + 1], kLarguraCorredor);
          qryPacman.DefinirFiltro(corredor.toFilter());
          qryPacman.DefinirFiltrado(true);
          for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
            corredor.Add({static_cast<int32_t>(qryPacman.ValorCampo("CODIGO").ComoInteiro()),
                          qryPacman.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                          qryPacman.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0,
                          static_cast<int32_t>(qryPacman.ValorCampo("RAIO").ComoInteiro())});
          qryPacman.DefinirFiltrado(false);
          qryPacman.DefinirFiltro("");
          if (corredor.Count() > 0) corredor.Queimar(qryPacman, cdsVisitados);
          qryPacman.DefinirFiltrado(false);
          qryPacman.DefinirFiltro("");
        }
      }
      TEstadoRota& e = EstadosRotas[codigo];
      e.Pacman.Itens.clear();
      e.Pacman.ColorirQueimados = true;
      qryPacman.DefinirFiltro("TIPO = 'DS'");
      qryPacman.DefinirFiltrado(true);
      for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
        e.Pacman.Add(std::make_unique<web::GPacman>(qryPacman));
      qryPacman.DefinirFiltrado(false);
      qryPacman.DefinirFiltro("");
      e.PacmanCarregado = true;
    }
    aguarde.SetMensagem(QStringLiteral("Gerando Visualização"));
    for (int codigo : visiveis)
      ExecutarJS("mostrarPacmanCumpridos", Json::array({codigo, EstadosRotas[codigo].Pacman.ToJSON()}));
    aguarde.Esconder();
  } catch (const std::exception& e) {
    aguarde.Esconder();
    qryPacman.DefinirFiltrado(false);
    dm_.Log().Adicionar("Erro em TfrmGIS.miVerificarCumprimentoPacmanClick -> " + std::string(e.what()), false, {},
                        stError);
    TratarErroConexao(e);
  }
}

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
  for (auto& [codigo, e] : EstadosRotas) {
    e.Pacman.Itens.clear();
    e.PacmanCarregado = false;
  }
}

}  // namespace cliente
