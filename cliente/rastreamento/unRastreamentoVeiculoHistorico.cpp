// The single-vehicle screen's history: the unit's last points cut into coloured trips with their
// stops, the balloon of a clicked segment, and the per-trip removal and exports.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <pugixml.hpp>

#ifdef NORVALE_CLIENTE_GIS
#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/mapa/unExportarHistorico.h"
#endif
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/rastreio/uSessaoRastreamento.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using web::Json;

QString TfrmRastreamentoVeiculoWeb::FormatarDistancia(double metros) {
  // Zero and negative lengths read "0m". Up to 1000 the metres are rounded, so 999.6 gives
  // "1000m"; above that, 1234 gives "1.23Km". This style, with a dot and no space, differs from
  // DistanciaFmt of the distances list.
  if (metros <= 0) return QStringLiteral("0m");
  if (metros <= 1000) return QStringLiteral("%1m").arg(std::llround(metros));
  return QString::asprintf("%.2fKm", metros / 1000.0);
}

QString TfrmRastreamentoVeiculoWeb::FormatarIntervalo(double a, double b) {
  // The dates are in days and their order does not matter. Parts equal to zero are left out: an
  // hour and a half reads "01h30m", 25 hours read "01d01h", 48 hours read "02d", and two equal
  // dates give an empty text.
  long long segundos = std::llround(std::fabs(b - a) * 86400);
  long long minutos = segundos / 60, horas = minutos / 60, dias = 0;
  segundos %= 60;
  minutos %= 60;
  // Days are split off only past 24 hours: a whole day reads "24h".
  if (horas > 24) {
    dias = horas / 24;
    horas %= 24;
  }
  QString r;
  const std::pair<long long, char> partes[] = {{dias, 'd'}, {horas, 'h'}, {minutos, 'm'}, {segundos, 's'}};
  for (const auto& [v, u] : partes)
    if (v != 0) r += QString::asprintf("%02lld%c", v, u);
  return r;
}

void TfrmRastreamentoVeiculoWeb::LimparHistorico() {
  actRemoverExcessosVelocidadeExecute();
  JS("removerTodosHistoricos", Json::array());
  // The arrows are keyed by the address of their trip, so they go before the trips are destroyed;
  // a later trip allocated at the same address would otherwise inherit them.
  Sentidos.clear();
  Historicos.Itens.clear();
  HistoricoPlotado = false;
  HistoricoVisivel = false;
  // Runs after the list is emptied, because the menus are built from the trips that exist at that
  // moment.
  MontarMenusViagens();
}

void TfrmRastreamentoVeiculoWeb::actHistoricoUltimosPontosExecute() {
  try {
    tabelas::Tabela t("RastreamentoVeiculo.HistoricoPontual", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
    t.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
    t.Abrir();
    // Comes after the query has opened, so a failing query leaves the current history on the map,
    // while an empty answer clears it.
    LimparHistorico();
    if (t.Vazia()) {
      cliente::Mensagem(QStringLiteral("Veículo ainda não gerou nenhum histórico de rastreamento."), this);
      return;
    }
    PlotarHistorico(t);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actHistoricoUltimosPontosExecute", false);
  }
}

// Adds the trips found in the table to Historicos without clearing those already there; callers
// that want a fresh start call LimparHistorico first. Callers also compare the count before and
// after to know which trips came from this plot.
void TfrmRastreamentoVeiculoWeb::PlotarHistorico(tabelas::Tabela& t) {
  if (t.Vazia()) return;
  setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
  calculo.ProcessarHistorico(t, &Historicos, CodigoUsuario, CodigoVeiculo_, CodigoOperacao);
  InicioHistorico = calculo.DataHoraInicial;
  FimHistorico = calculo.DataHoraFinal;
  // Temperatures and information values must be in the points before DesenharHistoricos, which
  // sends each trip to the page once and passes over the trips already shown.
  if (MostrarTemperatura) SetarTemperaturaNoHistorico(InicioHistorico, FimHistorico);
  SetarInformacaoHistorico(InicioHistorico, FimHistorico);
  DesenharHistoricos();
}

// Shared by the readings of the period and by the last reading before it. The latter takes only a
// start, so DATAHORAFINAL is not defined when no end is given.
void TfrmRastreamentoVeiculoWeb::AbrirLeituras(tabelas::Tabela& t, double inicio, std::optional<double> fim) {
  t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
  t.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
  t.DefinirParametro("DATAHORAINICIAL", tabelas::Valor(inicio));
  if (fim) t.DefinirParametro("DATAHORAFINAL", tabelas::Valor(*fim));
  t.Abrir();
}

// Gives each point the five temperatures in force at that moment, carrying the last valid reading
// forward. With readings of 5.0 at point 1 and 7.0 at point 4, points 2 and 3 get 5.0. Points
// before any reading get -999.
void TfrmRastreamentoVeiculoWeb::SetarTemperaturaNoHistorico(double inicio, double fim) {
  try {
    // Only values strictly between -99 and 99 count as readings, which also keeps the -999 used
    // for "none" from being taken for one.
    const auto valido = [](const tabelas::Valor& v) {
      if (v.Nulo()) return false;
      const double d = v.ComoDecimal();
      return d > -99 && d < 99;
    };
    const auto abrir = [&](tabelas::Tabela& t, bool periodo) {
      AbrirLeituras(t, inicio, periodo ? std::optional(fim) : std::nullopt);
    };
    // Declared outside the loop over the trips, so the last reading of one trip continues into the
    // next.
    std::array<double, 5> anterior{-999, -999, -999, -999, -999};
    tabelas::Tabela leituras("RastreamentoVeiculo.HistoricoTemperaturas", dm_.RemoteAdapterDB());
    abrir(leituras, true);
    // The readings by history point.
    std::map<int64_t, std::array<tabelas::Valor, 5>> porPonto;
    for (leituras.Primeiro(); !leituras.Eof(); leituras.Proximo()) {
      // Keyed by the history point's code, which is matched with Codigo below. If a point has more
      // than one record, the last one read stays.
      auto& a = porPonto[leituras.ValorCampo("CODIGOHISTORICO").ComoInteiro()];
      for (int k = 0; k < 5; ++k) a[k] = leituras.ValorCampo("SENSOR" + std::to_string(k + 1));
    }
    // The reading before the period is fetched only when the period has readings of its own;
    // otherwise all the points are marked as having none.
    if (!porPonto.empty()) {
      tabelas::Tabela antes("RastreamentoVeiculo.HistoricoTemperaturaAnterior", dm_.RemoteAdapterDB());
      abrir(antes, false);
      if (!antes.Vazia())
        for (int k = 0; k < 5; ++k) {
          const tabelas::Valor& v = antes.ValorCampo("SENSOR" + std::to_string(k + 1));
          anterior[k] = valido(v) ? v.ComoDecimal() : -999;
        }
    }
    for (int h = 0; h < Historicos.Count(); ++h) {
      web::GArrayLatLng& pontos = Historicos.GetItem(h)->Pontos;
      for (int i = 0; i < pontos.Count(); ++i) {
        const auto it = porPonto.find(pontos.Items[static_cast<size_t>(i)].Codigo);
        for (int k = 0; k < 5; ++k) {
          if (it != porPonto.end() && valido(it->second[k])) anterior[k] = it->second[k].ComoDecimal();
          // The sensors are numbered from 1 in the points and in the field names, and from 0 in
          // the arrays.
          pontos.SetarTemperatura(i, k + 1, anterior[k]);
        }
      }
    }
  } catch (const std::exception& e) {
    // The failure ends here, so PlotarHistorico goes on and the track is still drawn.
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoVeiculoWeb.SetarTemperaturaNoHistorico -> ") + e.what(),
                        false, {}, stError);
  }
}

namespace {
std::string DataMinuto(double d) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", d); }
}  // namespace

// The start parameter is DATAHORAINICIO here but DATAHORAINICIAL in AbrirLeituras; the two groups
// of queries are not interchangeable.
void TfrmRastreamentoVeiculoWeb::AbrirHistoricoPeriodo(tabelas::Tabela& t, double inicio, double fim) {
  t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
  t.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
  t.DefinirParametro("DATAHORAINICIO", tabelas::Valor(inicio));
  t.DefinirParametro("DATAHORAFINAL", tabelas::Valor(fim));
  t.Abrir();
}

// First finds out up to when the unit's history is stored, then, if needed and allowed, sends the
// command that downloads the rest, and finally draws what the database already holds.
// RecarregarHistoricoBaixado draws the same period again from the dates and trip range kept here.
void TfrmRastreamentoVeiculoWeb::actHistoricoPeriodoExecute() {
  std::optional<TPedidoHistorico> pedido;
  // When this function is set it supplies the request in place of the dialog; either way an empty
  // result means the user gave up.
  if (EscolherPeriodo) {
    pedido = EscolherPeriodo();
  } else {
    setores::TfrmFiltrarHistoricoRastreamento dlg(this, setores::SessaoDoModulo(dm_));
    if (dlg.exec() == QDialog::Accepted)
      pedido = TPedidoHistorico{dlg.DataHoraInicial(), dlg.DataHoraFinal(), dlg.LimparHistoricos(),
                                dlg.ckSomenteEmBanco->isChecked(), dlg.ForcarBaixa()};
  }
  if (!pedido) return;
  const double inicio = pedido->Inicio, fim = pedido->Fim;
  // The dates are in days, so the question appears for periods of four days or more.
  if (fim - inicio >= 4 &&
      !PerguntarSimNao(QStringLiteral("O processamento deste histórico irá demorar alguns minutos devido a quantidade "
                                      "de informações!\rDeseja continuar assim mesmo?"),
                       this))
    return;
  const QString naoEncontrado =
      QStringLiteral("Não foi encontrado nenhum dado no período desejado, de: %1 até: %2")
          .arg(QString::fromStdString(DataMinuto(inicio)), QString::fromStdString(DataMinuto(fim)));
  try {
    // Stays 0 when nothing has been stored for the device, which makes every comparison with the
    // period below treat it as older.
    double ultimaBaixa = 0;
    {
      tabelas::Tabela u("RastreamentoVeiculo.VerificarUltimaDataBaixa", dm_.RemoteAdapterDB());
      u.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
      u.Abrir();
      if (!u.Vazia() && !u.ValorCampo("MAX_OF_DATAHORA").Nulo())
        ultimaBaixa = u.ValorCampo("MAX_OF_DATAHORA").ComoDecimal();
    }
    if (pedido->Limpar) {
      LimparHistorico();
      if (TfrmRastreamentoGeralWeb* frota = Frota(); frota && frota->Operacoes)
        for (int i = 0; i < frota->Operacoes->GetCount(); ++i)
          if (const auto* o = frota->Operacoes->GetItems(i); o && o->Codigo == CodigoOperacao) {
            // Starting afresh also brings back the operation's own stop criterion, which
            // actVisualizarPontosParadaExecute may have replaced.
            TempoPadraoParada = o->TempoPadraoParada;
            OperadorPadraoParada = o->OperadorPadraoParada ? QStringLiteral("<") : QStringLiteral(">");
          }
    }
    // If the stored history ends before the period begins and no download was asked for, the query
    // could find nothing, so the message comes straight away.
    if (pedido->SomenteBanco && !pedido->ForcarBaixa && ultimaBaixa < inicio) {
      cliente::Mensagem(naoEncontrado, this);
      return;
    }
    // Holds 0 when no command is pending, the command's code when one was sent, and -1 when
    // sending returned the code 0, which leads to the message at the end.
    PendenciaBaixa = 0;
    if (!pedido->SomenteBanco || pedido->ForcarBaixa) {
      // The action carries the position of its command in ComandosAcoes. A missing property or an
      // index outside the list means the operation does not allow the download.
      const QVariant v = actHistoricoPeriodo->property("Indice");
      const int indice = v.isValid() ? v.toInt() : -1;
      const bool temBaixa = indice >= 0 && indice < static_cast<int>(ComandosAcoes.size());
      const QString verBaixados = QStringLiteral("\r\nDeseja visualizar os pontos já baixados?");
      if (ultimaBaixa >= fim && !pedido->ForcarBaixa) {
        // The stored history covers the period: it is shown without asking the unit.
      } else if (!temBaixa) {
        if (!PerguntarSimNao(
                QStringLiteral("As configurações da operação %1 não permitem o envio do comando de \"%2\"!")
                        .arg(DescricaoOperacao, QStringLiteral("Baixa Histórico")) +
                    verBaixados,
                this))
          return;
      } else if (!AtualizarStatusConexao(Conectado, StatusIgnicao)) {
        if (!PerguntarSimNao(QStringLiteral("O comando não pode ser enviado para o dispositivo!\rO dispositivo está "
                                            "desconectado!") +
                                 verBaixados,
                             this))
          return;
      } else {
        // Normally only what is missing is requested, from the last stored instant onwards, even
        // if that is earlier than the chosen start, so no gap is left between the two. A forced
        // download asks for the whole period again.
        const double desde = pedido->ForcarBaixa ? inicio : ultimaBaixa;
        const std::string texto = "DataInicial=" +
                                  (desde == 0 ? std::string("01/01/2000 00:00:00")
                                              : plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", desde)) +
                                  "\rDataFinal=" + plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", fim);
        const auto codigo = PrepararEEnviar(*ComandosAcoes[static_cast<size_t>(indice)], actHistoricoPeriodo->text(),
                                            QString::fromStdString(texto));
        // No value means the sending was given up, so the whole request stops here, before the
        // period's dates are replaced.
        if (!codigo) return;
        PendenciaBaixa = *codigo;
        if (PendenciaBaixa == 0) PendenciaBaixa = -1;
      }
    }
    QCoreApplication::processEvents();
    // Kept even when nothing can be drawn yet, because RecarregarHistoricoBaixado opens the
    // history with these two dates.
    DataInicialHistorico = inicio;
    DataFinalHistorico = fim;
    // Shows what is already stored without waiting for the download. If the stored history ends
    // before the period begins, there is nothing to draw now.
    if (ultimaBaixa >= inicio) {
      tabelas::Tabela h("RastreamentoVeiculo.Historico", dm_.RemoteAdapterDB());
      AbrirHistoricoPeriodo(h, inicio, fim);
      if (h.Vazia()) {
        cliente::Mensagem(naoEncontrado, this);
        return;
      }
      // Together with FimViagensPeriodo this bounds the trips of this request, the end excluded:
      // with 2 trips before and 5 after, they are 2, 3 and 4.
      PrimeiraViagemPeriodo = Historicos.Count();
      PlotarHistorico(h);
      FimViagensPeriodo = Historicos.Count();
      // The statistics may use the period's start and end again, as the trips are whole.
      HistoricoRecortado = false;
    }
    if (PendenciaBaixa == -1)
      cliente::Mensagem(QStringLiteral("O comando não pode ser enviado para o dispositivo!"), this);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actHistoricoPeriodoExecute", false);
  }
}

// Replaces the trips of the last period request with a new reading of the same period. An empty
// answer leaves the ones drawn untouched, since the removal starts only after that test.
void TfrmRastreamentoVeiculoWeb::RecarregarHistoricoBaixado() {
  try {
    tabelas::Tabela h("RastreamentoVeiculo.Historico", dm_.RemoteAdapterDB());
    AbrirHistoricoPeriodo(h, DataInicialHistorico, DataFinalHistorico);
    if (h.Vazia()) {
      cliente::Mensagem(QStringLiteral("Não foi encontrado nenhum dado no período desejado, de: %1 até: %2")
                            .arg(QString::fromStdString(DataMinuto(DataInicialHistorico)),
                                 QString::fromStdString(DataMinuto(DataFinalHistorico))),
                        this);
      return;
    }
    // Every track of the last period request goes before the period is drawn again (not only
    // the first, which left the others drawn twice).
    const int de = std::clamp(PrimeiraViagemPeriodo, 0, Historicos.Count());
    // Both limits are held within the current list, which may have become shorter since the
    // request; the lower one is fixed first because std::clamp requires its bounds in order.
    const int ate = std::clamp(FimViagensPeriodo, de, Historicos.Count());
    // Goes from the last to the first, so that removing one trip does not change the indexes of
    // those still to be removed, neither in the list nor on the page.
    for (int k = ate - 1; k >= de; --k) {
      JS("removerViagem", Json::array({k}));
      // The arrows leave before the trip does, while the pointer that is their key is still valid.
      Sentidos.erase(Historicos.GetItem(k));
      Historicos.Itens.erase(Historicos.Itens.begin() + k);
    }
    PrimeiraViagemPeriodo = Historicos.Count();
    PlotarHistorico(h);
    FimViagensPeriodo = Historicos.Count();
    MontarMenusViagens();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.RecarregarHistoricoBaixado", false);
  }
}

// Walks the track adding up segment lengths and puts an arrow at the middle of the segment where
// the sum reaches passo. With segments of 100, 100 and 50 metres and a step of 200, the arrow
// falls on the second one.
web::GArrayLatLng TfrmRastreamentoVeiculoWeb::CalcularSentidos(const web::GArrayLatLng& pontos, double passo) {
  web::GArrayLatLng setas;
  double soma = 0;
  for (int i = 1; i < pontos.Count(); ++i) {
    const web::GLatLng& a = pontos.Items[static_cast<size_t>(i - 1)];
    const web::GLatLng& b = pontos.Items[static_cast<size_t>(i)];
    soma += std::nearbyint(web::DistanciaLatLng(a, b));
    if (soma < passo) continue;
    // The bearing is rounded to a multiple of 3 and then reduced to below 120: a bearing of 200
    // becomes 201 and then 81.
    int direcao = static_cast<int>(std::nearbyint(web::Azimute(a, b) / 3.0)) * 3;
    while (direcao >= 120) direcao -= 120;
    web::GLatLng meio = web::PontoMedio(a, b);
    // The quotes are part of the text, because SentidosToString joins these texts into a JSON
    // array as they are.
    meio.Texto = "\"" + std::to_string(direcao) + "\"";
    setas.Add(meio);
    // Any length beyond the step is dropped and not carried over to the next arrow.
    soma = 0;
  }
  return setas;
}

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoSentidoExecute(bool visivel) {
  // Only the page's arrows are removed; the calculated ones stay in Sentidos and are reused when
  // shown again.
  if (!visivel) {
    JS("removerSentidos", Json::array());
    return;
  }
  for (int k = 0; k < Historicos.Count(); ++k) {
    const web::GHistorico* h = Historicos.GetItem(k);
    auto it = Sentidos.find(h);
    // Each trip's arrows are calculated once, with a step of 200 metres, and kept under the trip's
    // address. Code that destroys a trip must therefore remove its entry too.
    if (it == Sentidos.end()) it = Sentidos.emplace(h, CalcularSentidos(h->Pontos, 200)).first;
    Json posicoes = MontarSentidosJS(it->second);
    JS("addSentidos",
       Json::array({k, std::move(posicoes[0]), std::move(posicoes[1]), Json::parse(SentidosToString(it->second))}));
  }
}

// Puts the page into polygon drawing and exchanges the map's menu for the one that applies or
// cancels it. The two starting actions differ only in EliminarFora, which
// actAplicarEliminacaoExecute reads when the polygon is complete.
void TfrmRastreamentoVeiculoWeb::actEliminarHistoricoForaExecute() {
  EliminarFora = true;
  SetPopupMenuMapas(pmEliminarHistorico);
  JS("iniciarEliminacao", Json::array());
}

void TfrmRastreamentoVeiculoWeb::actEliminarHistoricoDentroExecute() {
  EliminarFora = false;
  SetPopupMenuMapas(pmEliminarHistorico);
  JS("iniciarEliminacao", Json::array());
}

void TfrmRastreamentoVeiculoWeb::actCancelarEliminacaoExecute() {
  SetPopupMenuMapas(pmMenu);
  JS("finalizarEliminacao", Json::array());
}

// Cuts the trips with the polygon drawn on the page: kept stretches become new trips with their
// own colours and stops, and these replace the whole history.
void TfrmRastreamentoVeiculoWeb::actAplicarEliminacaoExecute() {
  web::GArrayLatLng vertices;
  try {
    vertices = web::GArrayLatLng(Pagina()->Estado().BufferEdicao.toStdString());
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actAplicarEliminacaoExecute", false);
  }
  // A text that could not be read leaves the list empty and ends up here as well. The drawing mode
  // is not finished, so the user can go on adding points.
  if (vertices.Count() < 3) {
    cliente::Mensagem(QStringLiteral("Para criar um polígono é necessário ter no mínimo 3 pontos."), this);
    return;
  }
  JS("finalizarEliminacao", Json::array());
  SetPopupMenuMapas(pmMenu);
  const web::GPolygon poligono(std::move(vertices), "{}");
  // "Fora" keeps what is inside the polygon, "Dentro" what is outside.
  const auto mantido = [&](const web::GLatLng& p) { return poligono.Contem(p) == EliminarFora; };
  std::vector<std::unique_ptr<web::GHistorico>> novos;
  web::GArrayLatLng peca;
  // Turns the points gathered so far into a new trip, and does nothing if there are none. The
  // colour follows the piece's own number, with a grey once the palette runs out.
  const auto fechar = [&] {
    if (peca.Count() == 0) return;
    const int indice = static_cast<int>(novos.size());
    const std::string cor = indice < CoresViagens.size() ? CoresViagens[indice].toStdString() : "#666666";
    auto h = std::make_unique<web::GHistorico>(
        std::move(peca),
        "{clickable:1,zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,add:0,strokeColor:\"" + cor + "\"}");
    h->Cor = cor;
    // Read from the new trip because the points have just been moved out of peca.
    h->Paradas = std::make_unique<web::GListaPontosParada>(h->Pontos.First().DataHora, h->Pontos.Last().DataHora);
    novos.push_back(std::move(h));
    // A moved-from object has no guaranteed content, so the next piece starts from a new one.
    peca = web::GArrayLatLng();
  };
  for (int k = 0; k < Historicos.Count(); ++k) {
    const web::GArrayLatLng& pontos = Historicos.GetItem(k)->Pontos;
    for (int i = 0; i < pontos.Count(); ++i) {
      const web::GLatLng p = pontos.GetItems(i);
      if (mantido(p)) {
        // The piece also takes the point before its first kept one and, below, the first one
        // removed, so the line reaches across the polygon's edge. If only points 2 and 3 of 0 to 5
        // are kept, the piece is 1, 2, 3, 4.
        if (peca.Count() == 0 && i > 0) peca.Add(pontos.GetItems(i - 1));
        peca.Add(p);
      } else if (peca.Count() > 0) {
        peca.Add(p);
        fechar();
      }
    }
    // Closing at the end of each trip keeps a piece from joining points of two trips.
    fechar();
  }
  // The stops kept go to the first piece that ends after them.
  for (int k = 0; k < Historicos.Count(); ++k) {
    const web::GHistorico* h = Historicos.GetItem(k);
    if (!h->Paradas) continue;
    for (const auto& parada : h->Paradas->Itens) {
      web::GLatLng lugar;
      lugar.Latitude = parada->Latitude;
      lugar.Longitude = parada->Longitude;
      // A stop is judged by its own place, not by the points around it.
      if (!mantido(lugar)) continue;
      for (auto& n : novos)
        if (n->Pontos.Last().DataHora > parada->Inicio) {
          // Copied because the original trip still owns the stop and is destroyed when the list is
          // replaced below.
          auto copia = parada->Clone();
          n->Paradas->Adicionar(copia);
          break;
        }
    }
  }
  JS("removerTodosHistoricos", Json::array());
  Sentidos.clear();
  // Only now can the old trips go: the pieces and the stops were read from them until here.
  Historicos.Itens = std::move(novos);
  // After the cut the period's limits no longer describe what is shown, so LinhasEstatisticas adds
  // up the pieces' own durations.
  HistoricoRecortado = true;
  // The old range pointed to trips that no longer exist; an empty range keeps
  // RecarregarHistoricoBaixado from removing any of the new pieces.
  PrimeiraViagemPeriodo = FimViagensPeriodo = 0;
  DesenharHistoricos();
}

// Gives two views of the same history: one discounts all the stopped time recorded in the points,
// the other only the stops that meet the chosen criterion. Pairs of empty texts are the blank
// lines between the groups.
std::vector<std::pair<QString, QString>> TfrmRastreamentoVeiculoWeb::LinhasEstatisticas() const {
  double d = 0, soma = 0, parado = 0, q = 0;
  int n = 0;
  for (int i = 0; i < Historicos.Count(); ++i) {
    const web::GHistorico* h = Historicos.GetItem(i);
    d += h->Distancia();
    if (h->Pontos.Count() > 0) soma += h->Pontos.Last().DataHora - h->Pontos.First().DataHora;
    for (const auto& p : h->Pontos.Items) parado += p.TempoParado;
    if (h->Paradas) {
      q += h->Paradas->TempoTotal();
      n += h->Paradas->Count();
    }
  }
  // A whole history is measured from its first to its last instant, including the gaps between
  // trips; a cut one only by the sum of its pieces.
  const double total = HistoricoRecortado ? soma : FimHistorico - InicioHistorico;
  const QString textoTotal = HistoricoRecortado ? QString::fromStdString(web::DuracaoToStr(soma))
                                                : FormatarIntervalo(InicioHistorico, FimHistorico);
  const double m1 = total - parado, m2 = total - q;
  const auto segundos = [](double dias) { return std::llround(dias * 86400); };
  // Without a moving time the average speed is 0 (it divided by zero).
  const auto media = [&](double movimento) {
    const long long s = segundos(movimento);
    // Metres per second times 3.6 gives Km/h: 90000 metres in 3600 seconds is 25 m/s, shown as 90.
    // A moving time of zero or less gives 0.
    return s > 0 ? static_cast<long long>(std::nearbyint(d / static_cast<double>(s) * 3.6)) : 0LL;
  };
  const auto dur = [](double v) { return QString::fromStdString(web::DuracaoToStr(v)); };
  return {{QStringLiteral("Distância Total"), QString::asprintf("%.2f Km", d / 1000)},
          {QString(), QString()},
          {QStringLiteral("Tempo Total"), textoTotal},
          {QStringLiteral("Tempo Parado Total"), dur(parado)},
          {QStringLiteral("Tempo Movimento Total"), dur(m1)},
          {QStringLiteral("Velocidade Média"), QStringLiteral("%1 Km/h").arg(media(m1))},
          {QString(), QString()},
          {QStringLiteral("Considerando apenas paradas"),
           (OperadorPadraoParada == ">" ? QStringLiteral("maior que ") : QStringLiteral("menor que ")) +
               QString::fromStdString(FormatarTempo(TempoPadraoParada))},
          {QStringLiteral("Número de paradas"), QString::number(n)},
          {QStringLiteral("Tempo Parado Considerado"), dur(q)},
          {QStringLiteral("Tempo Movimento Considerado"), dur(m2)},
          {QStringLiteral("Velocidade Média Considerada"), QStringLiteral("%1 Km/h").arg(media(m2))}};
}

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoEstatisticasExecute() {
  setores::TfrmRastreamentoEstatisticas dlg(this);
  for (const auto& [c, v] : LinhasEstatisticas()) dlg.AdicionarInformacao(c, v);
  dlg.exec();
}

void TfrmRastreamentoVeiculoWeb::DesenharHistoricos() {
  Json trilhas = Json::array();
  // Only the tracks not on the page yet: a later plot adds to those shown.
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    // MontarTrajetoJS sets this mark, so each trip is sent only once. The temperatures and other
    // values of the points must be ready by then.
    if (h->Exibido) continue;
    Json j = MontarTrajetoJS(*h);
    j["opcoes"] = web::OpcoesParaJSON(h->Opcoes);
    // A trip without a colour of its own takes the one for its position in the list.
    j["cor"] = h->Cor.empty() ? setores::TFrmCalculoViagens::CorViagem(i) : h->Cor;
    // The trips' panel line: length and duration.
    j["texto"] = h->DistanciaToStr() + " " + h->TempoFormatado("DHM");
    Json paradas = MontarParadasJS(h->Paradas.get());
    // The first element is the stops for one map layer and the second those for the other.
    j["paradas"] = std::move(paradas[0]);
    j["paradasS"] = std::move(paradas[1]);
    trilhas.push_back(std::move(j));
  }
  const bool novas = !trilhas.empty();
  if (novas) {
    // A large history takes the page a while: it says so meanwhile.
    JS("showMsg", Json::array());
    // The tracks must be on the page before the panel is shown and the colours are refreshed.
    JS("addHistorico", Json::array({std::move(trilhas)}));
    JS("mostrarPainelViagens", Json::array({true}));
    JS("atualizarCoresHistoricos", Json::array());
    JS("hideMsg", Json::array());
  }
  // When the direction arrows are switched on in the menu, the new tracks need theirs too.
  if (novas && ItemMenu(99) && ItemMenu(99)->isChecked()) actOpcoesHistoricoSentidoExecute(true);
  // The stop-time labels follow the tracks drawn.
  if (TemposParadaVisiveis) {
    // actLabelTempoParadaExecute is a toggle: clearing the flag first makes the call switch the
    // labels on again, now including the new tracks, instead of off.
    TemposParadaVisiveis = false;
    actLabelTempoParadaExecute();
  }
  // The map shows the whole history.
  double n = -90, e = -180, so = 90, w = 180;
  // The box starts inside out, north at -90 and south at 90, so the first point sets all four
  // sides. Without any point north stays below south, and the zoom is skipped.
  for (int i = 0; i < Historicos.Count(); ++i)
    for (const auto& p : Historicos.GetItem(i)->Pontos.Items) {
      n = std::max(n, p.Latitude);
      so = std::min(so, p.Latitude);
      e = std::max(e, p.Longitude);
      w = std::min(w, p.Longitude);
    }
  if (Historicos.Count() > 0 && n >= so)
    JS("zoomBounds", Json::array({Json{{"sw", web::PosicaoJSON(so, w)}, {"ne", web::PosicaoJSON(n, e)}}}));
  HistoricoPlotado = Historicos.Count() > 0;
  HistoricoVisivel = HistoricoPlotado;
  MontarMenusViagens();
}

// Rebuilds the lists of trips under the three menu entries. It has to run whenever trips are added
// or removed, because each item holds the number of its trip.
void TfrmRastreamentoVeiculoWeb::MontarMenusViagens() {
  struct TAlvo {
    int Tag;
    void (TfrmRastreamentoVeiculoWeb::*Acao)(int);
  };
  const TAlvo alvos[] = {{170, &TfrmRastreamentoVeiculoWeb::EliminarViagem},
                         {171, &TfrmRastreamentoVeiculoWeb::ExportarViagemShape},
                         {172, &TfrmRastreamentoVeiculoWeb::ExportarViagemXML}};
  for (const TAlvo& a : alvos) {
    QAction* guarda = ItemMenu(a.Tag);
    if (!guarda) continue;
    // The trips hang below their entry, which becomes a submenu.
    QMenu* sub = guarda->menu();
    // The submenu is created the first time only; later calls empty it and fill it again.
    if (!sub) {
      sub = new QMenu(guarda->text(), this);
      guarda->setMenu(sub);
    }
    sub->clear();
    guarda->setEnabled(Historicos.Count() > 0 && guarda->isVisible());
    for (int k = 0; k < Historicos.Count(); ++k) {
      QAction* item = sub->addAction(QStringLiteral("%1ª Viagem").arg(k + 1));
      item->setProperty("Tag", k);
      // Copied from the array's element because the connection outlives this method's local array.
      const auto acao = a.Acao;
      connect(item, &QAction::triggered, this, [this, k, acao] { (this->*acao)(k); });
    }
  }
}

// The trips after the removed one move down a position, so trip 3 of the menu becomes trip 2; the
// menus are rebuilt at the end to give the items their new numbers.
void TfrmRastreamentoVeiculoWeb::EliminarViagem(int indice) {
  if (indice < 0 || indice >= Historicos.Count()) return;
  JS("removerViagem", Json::array({indice}));
  // Done while the trip still exists, as its address is the key.
  Sentidos.erase(Historicos.GetItem(indice));
  Historicos.Itens.erase(Historicos.Itens.begin() + indice);
  MontarMenusViagens();
}

void TfrmRastreamentoVeiculoWeb::ExportarViagemShape(int indice) {
  if (indice < 0 || indice >= Historicos.Count()) return;
#ifdef NORVALE_CLIENTE_GIS
  gis::TfrmExportarHistorico dlg(this);
  // The dialog gets a pointer to the trip's own points, not a copy, so the trip must stay in place
  // while exec runs.
  dlg.Pontos = &Historicos.GetItem(indice)->Pontos;
  dlg.exec();
#endif
}

void TfrmRastreamentoVeiculoWeb::ExportarViagemXML(int indice) {
  if (indice < 0 || indice >= Historicos.Count()) return;
  // When this function is set it supplies the path instead of the file dialog; an empty path means
  // the export was cancelled.
  const QString arquivo = EscolherArquivoXML
                              ? EscolherArquivoXML()
                              : QFileDialog::getSaveFileName(this, QStringLiteral("Exportação de Histórico"), QString(),
                                                             QStringLiteral("Arquivo XML (*.xml)"));
  if (arquivo.isEmpty()) return;
  const QFileInfo info(arquivo);
  if (info.fileName().contains(QRegularExpression(R"([\\/:*?"<>|])"))) {
    cliente::Alerta(QStringLiteral("O nome do arquivo não pode conter qualquer um dos seguintes caracteres:\r"
                                   "\\ / : * ? \" < > |"),
                    this);
    return;
  }
  try {
    if (info.exists()) {
      if (!PerguntarSimNao(QStringLiteral("Já existe um arquivo com este nome!\rDeseja Realmente sobrescrever o "
                                          "arquivo?"),
                           this))
        return;
      // The overwritten file is deleted before the new one is built. If the deletion fails it
      // throws, and the handler below reports it like any other failure.
      std::filesystem::remove(info.filesystemFilePath());
    }
    const web::GArrayLatLng& pontos = Historicos.GetItem(indice)->Pontos;
    const auto data = [](TDateTime d) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d); };
    pugi::xml_document doc;
    pugi::xml_node raiz = doc.append_child("historico");
    raiz.append_attribute("veiculo").set_value(Placa.toStdString().c_str());
    // The temporary text from data() lives until the end of the statement, and pugixml copies it
    // during set_value, so passing its pointer is enough. A trip without points gets empty dates.
    raiz.append_attribute("inicio").set_value(pontos.Count() ? data(pontos.First().DataHora).c_str() : "");
    raiz.append_attribute("fim").set_value(pontos.Count() ? data(pontos.Last().DataHora).c_str() : "");
    // Runs on from the start of the trip, so each point carries the distance covered up to it.
    // Each stretch is rounded before it is added: three of 10.4 metres give 30, not 31.
    long long distancia = 0;
    for (int i = 0; i < pontos.Count(); ++i) {
      const web::GLatLng p = pontos.GetItems(i);
      if (i > 0) distancia += std::llround(web::DistanciaLatLng(pontos.GetItems(i - 1), p));
      pugi::xml_node n = raiz.append_child("ponto");
      // Written with up to 15 significant digits and with a dot, whatever the system's locale.
      n.append_child("latitude").text().set(QString::number(p.Latitude, 'g', 15).toStdString().c_str());
      n.append_child("longitude").text().set(QString::number(p.Longitude, 'g', 15).toStdString().c_str());
      n.append_child("datahora").text().set(data(p.DataHora).c_str());
      n.append_child("velocidade").text().set(p.Velocidade);
      n.append_child("distancia").text().set(distancia);
    }
    // save_file reports failure by returning false, so it is turned into an exception to share the
    // log and the warning below.
    if (!doc.save_file(info.filesystemFilePath().c_str(), "  ")) throw Exception("arquivo não gravado");
    cliente::Mensagem(QStringLiteral("Histórico exportado com sucesso para a pasta:\r%1").arg(info.absolutePath()),
                      this);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "Erro em ExportarHistóricoXML", false);
    cliente::Alerta(QStringLiteral("Houve um erro ao exportar o histórico"), this);
  }
}

// Builds the balloon's text by finding again, among the trip's whole points, the two ends that the
// page sent, and then measuring everything between them. Negative indexes give an empty text, and
// indexes past the end give a text that says which limit was exceeded.
QString TfrmRastreamentoVeiculoWeb::InfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni,
                                                  double latFim, double lngFim) {
  if (indexHistorico < 0 || indexSegmento < 0) return {};
  if (indexHistorico > Historicos.Count() - 1)
    return QStringLiteral("IndexHistorico > Historicos.Count-1 -> %1 > %2")
        .arg(indexHistorico)
        .arg(Historicos.Count() - 1);
  const web::GArrayLatLng& p = Historicos.GetItem(indexHistorico)->Pontos;
  if (indexSegmento > p.Count() - 1)
    return QStringLiteral("IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> %1 > %2")
        .arg(indexSegmento)
        .arg(p.Count() - 1);
  const auto igual = [&](int i, double lat, double lng) {
    const web::GLatLng g = p.GetItems(i);
    // An exact comparison, so the page has to send back the same coordinates it was given.
    return g.Latitude == lat && g.Longitude == lng;
  };
  // The search takes the first point at the end coordinates whose next point lies elsewhere, which
  // is the last of a run of equal positions. If there is none, the trip's last point stands.
  int fim = p.Count() - 1;
  bool fimNoUltimo = true;
  for (int i = 0; i < p.Count() - 1; ++i)
    if (igual(i, latFim, lngFim) && !igual(i + 1, latFim, lngFim)) {
      fim = i;
      fimNoUltimo = false;
      break;
    }
  int ini = 0;
  bool iniAchado = false, iniNoPrimeiro = false;
  // The start is sought backwards from the end, so if the vehicle passed the same place more than
  // once, the passage closest before the end is taken.
  for (int i = fim - 1; i >= 0; --i)
    if (igual(i, latIni, lngIni)) {
      ini = i;
      iniAchado = i != 0;
      iniNoPrimeiro = i == 0;
      break;
    }
  if (fim < indexSegmento && fim + 1 < p.Count()) {
    ++ini;
    ++fim;
  }
  double metros = 0, duracao = 0, data = 0;
  int maxima = 0;
  if (!fimNoUltimo && iniAchado) {
    // The line drawn is simplified, so one segment may cover several recorded points; distance and
    // top speed go through all of them. The speed at the starting point is not counted.
    for (int l = ini + 1; l <= fim; ++l) {
      metros += web::DistanciaLatLng(p.GetItems(l - 1), p.GetItems(l));
      maxima = std::max(maxima, p.GetItems(l).Velocidade);
    }
    duracao = p.GetItems(fim).DataHora - p.GetItems(ini).DataHora;
    // The time shown is that of the point after the start; the minimum keeps the index from going
    // past the end.
    data = p.GetItems(std::min(ini + 1, fim)).DataHora;
  } else if (fimNoUltimo || iniNoPrimeiro) {
    const int ponto = fimNoUltimo ? fim : ini;
    maxima = p.GetItems(ponto).Velocidade;
    data = p.GetItems(ponto).DataHora;
  } else {
    return {};
  }
  const long long segundos = std::llround(duracao * 86400);
  const QString tempo =
      segundos > 0 ? QString::asprintf("%02lldm%02llds", segundos / 60 % 60, segundos % 60) : QStringLiteral("00s");
  return QStringLiteral(
             "<b>Informações do trajeto %1</b><br/>Data e Hora: <b>%2</b><br/>Velocidade Máxima: <b>%3Km/h"
             "</b><br/>Distância: <b>%4</b><br/>Tempo: <b>%5</b>")
      .arg(indexSegmento)
      .arg(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", data)))
      .arg(maxima)
      .arg(FormatarDistancia(metros), tempo);
}

QFuture<QString> TfrmRastreamentoVeiculoWeb::GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni,
                                                              double lngIni, double latFim, double lngFim) {
  // The text is worked out at once, in the caller's thread, and the future returned is already
  // finished.
  return QtFuture::makeReadyFuture(InfoHistorico(indexHistorico, indexSegmento, latIni, lngIni, latFim, lngFim));
}

// ------------------------------------------------------------------ the two map layers' forms

bool TfrmRastreamentoVeiculoWeb::TemAreasCorrecao() const {
  // dynamic_cast gives null both when there is no correction object and when it is of another
  // kind, so both cases count as having no areas.
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  return areas && areas->Areas.Count() > 0;
}

web::GArrayLatLng TfrmRastreamentoVeiculoWeb::Corrigidos(const web::GArrayLatLng& pontos, const char* tipoMapa) const {
  // Without areas the points come back as a plain copy, which is costly for a long track;
  // MontarTrajetoJS tests for that case first.
  if (const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao()); areas && areas->Areas.Count())
    return std::move(*areas->CorrigirPontos(pontos, tipoMapa));
  return pontos;
}

Json TfrmRastreamentoVeiculoWeb::MontarTrajetoJS(web::GHistorico& h) const {
  // The balloon's segment indexes are those of the whole points; the line drawn is simplified.
  if (!h.PontosExibidos) h.PontosExibidos = h.Pontos.Simplificar(3);
  // Set as soon as the JSON is built, so whoever calls this must also send the result to the page;
  // DesenharHistoricos will not offer the trip again.
  h.Exibido = true;
  Json j = Json::object();
  if (!TemAreasCorrecao()) {
    // No correction area: both layers show the points as they are (no copies of a long track).
    j["pontos"] = h.Pontos.ToJSON();
    j["linha"] = h.PontosExibidos->ToJSON();
    // Null for the second layer means that it uses the same points as the first; the same
    // convention is followed when the correction turns out equal for both layers.
    j["pontosS"] = nullptr;
    j["linhaS"] = nullptr;
    return j;
  }
  const web::GArrayLatLng v = Corrigidos(h.Pontos, "V");
  const web::GArrayLatLng s = Corrigidos(h.Pontos, "S");
  j["pontos"] = v.ToJSON();
  // Simplified after the correction, so the line drawn is taken from the same corrected points
  // that are sent beside it.
  j["linha"] = v.Simplificar(3)->ToJSON();
  if (v.Igual(s)) {
    j["pontosS"] = nullptr;
    j["linhaS"] = nullptr;
  } else {
    j["pontosS"] = s.ToJSON();
    j["linhaS"] = s.Simplificar(3)->ToJSON();
  }
  return j;
}

Json TfrmRastreamentoVeiculoWeb::MontarParadasJS(const web::GListaPontosParada* paradas) const {
  // The same stops' argument as the alarm pages' tracks.
  return ParadasToString(paradas, dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao()));
}

Json TfrmRastreamentoVeiculoWeb::MontarSentidosJS(const web::GArrayLatLng& setas) const {
  const web::GArrayLatLng v = Corrigidos(setas, "V");
  const web::GArrayLatLng s = Corrigidos(setas, "S");
  // When both layers have the arrows in the same places, they are sent only once.
  return Json::array({v.ToJSON(), v.Igual(s) ? Json(nullptr) : s.ToJSON()});
}

// The texts already carry their quotes, so arrows of 81 and 15 become ["81","15"], and an empty
// list becomes []. The caller parses the result as JSON.
std::string TfrmRastreamentoVeiculoWeb::SentidosToString(const web::GArrayLatLng& setas) {
  std::string r = "[";
  for (size_t i = 0; i < setas.Items.size(); ++i) r += (i ? "," : "") + setas.Items[i].Texto;
  return r + "]";
}

// ------------------------------------------------------------------ the points' information values

void TfrmRastreamentoVeiculoWeb::SetarInformacaoHistorico(double inicio, double fim) {
  try {
    // A copy of one record's values, needed because the table moves on to the next record; null
    // texts become empty ones.
    struct TLeitura {
      bool Nulo = true;
      int32_t Valor = 0;
      std::string Descricao, Unidade;
    };
    const auto ler = [](const tabelas::Tabela& t) {
      TLeitura l;
      const tabelas::Valor& v = t.ValorCampo("VALOR");
      l.Nulo = v.Nulo();
      if (!l.Nulo) l.Valor = static_cast<int32_t>(v.ComoInteiro());
      const tabelas::Valor& d = t.ValorCampo("DESCRICAO");
      const tabelas::Valor& u = t.ValorCampo("UN_MEDIDA");
      l.Descricao = d.Nulo() ? std::string() : d.ComoTexto();
      l.Unidade = u.Nulo() ? std::string() : u.ComoTexto();
      return l;
    };
    const auto abrir = [&](tabelas::Tabela& t, bool periodo) {
      AbrirLeituras(t, inicio, periodo ? std::optional(fim) : std::nullopt);
    };
    // Marks a point without a value. It is also recognised when it arrives as the value of a
    // reading.
    constexpr int32_t kSemLeitura = -99999;
    tabelas::Tabela leituras("RastreamentoVeiculo.HistoricoPesos", dm_.RemoteAdapterDB());
    abrir(leituras, true);
    // Readings by history point code; a repeated code keeps the last record read.
    std::map<int64_t, TLeitura> porPonto;
    for (leituras.Primeiro(); !leituras.Eof(); leituras.Proximo())
      porPonto[leituras.ValorCampo("CODIGOHISTORICO").ComoInteiro()] = ler(leituras);
    int32_t anterior = kSemLeitura;
    std::string descricao, unidade;
    if (!porPonto.empty()) {
      // The first point without a reading of its own shows the last one before the period.
      tabelas::Tabela antes("RastreamentoVeiculo.HistoricoPesosAnterior", dm_.RemoteAdapterDB());
      abrir(antes, false);
      if (!antes.Vazia()) {
        const TLeitura l = ler(antes);
        if (!l.Nulo && l.Valor != kSemLeitura) {
          anterior = l.Valor;
          descricao = l.Descricao;
          unidade = l.Unidade;
        }
      }
    }
    for (int h = 0; h < Historicos.Count(); ++h) {
      web::GArrayLatLng& pontos = Historicos.GetItem(h)->Pontos;
      for (auto& p : pontos.Items) {
        // A null reading changes nothing, so the point repeats the values before it. A reading
        // that holds the "none" mark renews the description and the unit but keeps the earlier
        // value.
        if (const auto it = porPonto.find(p.Codigo); it != porPonto.end() && !it->second.Nulo) {
          if (it->second.Valor != kSemLeitura) anterior = it->second.Valor;
          descricao = it->second.Descricao;
          unidade = it->second.Unidade;
        }
        // Each point gets its own copy of the values in force, so the balloon does not have to
        // look for an earlier reading.
        p.ValorInformacao = anterior;
        p.DescricaoInformacao = descricao;
        p.UnidadeInformacao = unidade;
      }
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoVeiculoWeb.SetarInformacaoHistorico -> ") + e.what(),
                        false, {}, stError);
  }
}

// ------------------------------------------------------------------ history options

QString TfrmRastreamentoVeiculoWeb::ChamarEsperando(const char* funcao, const Json& argumentos) {
  // Waits half a second longer than the page's own time limit, so the call's own timeout can come
  // first and end the wait.
  return web::AguardarChamada(ExecJSBrowser(QString::fromLatin1(funcao), argumentos),
                              TempoLimitePagina + std::chrono::milliseconds(500));
}

void TfrmRastreamentoVeiculoWeb::AtualizarCompressao() {
  // The page tells its tolerance through GetCompressao while the call runs; a refused value
  // keeps the one before.
  ChamarEsperando("getCompress", Json::array());
}

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoInicioExecute() { JS("mostrarSegmento", Json::array({0, 1})); }

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoFimExecute() {
  if (Historicos.Count() == 0) return;
  AtualizarCompressao();
  // The simplified track ends where the track does: its last point.
  JS("mostrarSegmento", Json::array({Historicos.Count() - 1, std::max(0, Historicos.Last()->Pontos.Count() - 1)}));
}

// Returns the trip and the point for an instant, taking the first trip whose first and last points
// enclose it. An instant that falls between two trips belongs to neither and gives nothing, for
// example 09:30 with trips from 08:00 to 09:00 and from 10:00 to 11:00.
std::optional<std::pair<int, int>> TfrmRastreamentoVeiculoWeb::LocalizarDataHora(const web::GArrayHistorico& historicos,
                                                                                 double instante, int compressao) {
  for (int k = 0; k < historicos.Count(); ++k) {
    const web::GArrayLatLng& pontos = historicos.GetItem(k)->Pontos;
    if (pontos.Count() == 0 || pontos.First().DataHora > instante) continue;
    if (pontos.Last().DataHora < instante) continue;
    // The first point the map's simplified line keeps at or after the instant, as its index in
    // the whole track (the page's segments are those of the whole points).
    const auto simples = pontos.Simplificar(compressao);
    // Starts at the trip's last point, which holds if the simplified line offers no later match.
    double alvo = pontos.Last().DataHora;
    for (const auto& p : simples->Items)
      if (p.DataHora >= instante) {
        alvo = p.DataHora;
        break;
      }
    // Points at 08:00, 08:01, 08:02 and 08:05, simplified to 08:00 and 08:05: for the instant
    // 08:01 the target is 08:05, and the index returned is 3, counted in the whole track.
    for (int i = 0; i < pontos.Count(); ++i)
      if (pontos.Items[static_cast<size_t>(i)].DataHora >= alvo) return std::pair(k, i);
    return std::pair(k, pontos.Count() - 1);
  }
  return std::nullopt;
}

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoDatahoraExecute() {
  if (Historicos.Count() == 0 || Historicos.GetItem(0)->Pontos.Count() == 0) return;
  const double primeiro = Historicos.GetItem(0)->Pontos.First().DataHora;
  std::optional<double> instante;
  // When this function is set it supplies the instant, starting from the date of the first point,
  // and no dialog opens.
  if (EscolherDataHora) {
    instante = EscolherDataHora(primeiro);
  } else {
    setores::TfrmLocalizarPosicaoRastreamento dlg(this);
    dlg.edtDataVisita->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", primeiro)));
    // The hour of the first point, at its whole hour.
    dlg.edtHoraInicioVisita->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:00:00", primeiro)));
    if (dlg.exec() == QDialog::Accepted) instante = dlg.GetDataHora();
  }
  if (!instante) return;
  // The search must simplify with the tolerance the page is using at this moment, so the page is
  // asked just before.
  AtualizarCompressao();
  if (const auto achado = LocalizarDataHora(Historicos, *instante, Compressao))
    JS("mostrarSegmento", Json::array({achado->first, achado->second}));
  else
    cliente::Mensagem(QStringLiteral("Nenhum histórico encontrado no período."), this);
}

// Joins consecutive qualifying points into one line each, led by the point before them so that the
// stretch entering the excess is drawn too. With a limit of 80 and speeds 60, 85, 90, 70, 82, the
// lines are points 0 to 2 and points 3 to 4.
web::GArrayPolyline TfrmRastreamentoVeiculoWeb::ExcessosVelocidade(const web::GArrayHistorico& historicos, int limite,
                                                                   bool maior) {
  const std::string opcoes =
      "{strokeColor:\"blue\", strokeOpacity:0.5, strokeWeight:8, zIndex: POLYLINE_ZINDEX, geodesic: "
      "POLYLINE_GEODESIC}";
  web::GArrayPolyline r;
  std::unique_ptr<web::GPolyline> aberta;
  for (int k = 0; k < historicos.Count(); ++k) {
    const web::GArrayLatLng& pontos = historicos.GetItem(k)->Pontos;
    // Must be -2 and not -1: at point 0 the test below compares with -1, and an equal value would
    // continue the line left open by the previous trip.
    int anterior = -2;  // the last qualifying point of this track (none yet)
    for (int i = 0; i < pontos.Count(); ++i) {
      const int v = pontos.GetItems(i).Velocidade;
      // The limit itself qualifies in both directions: with 80, a speed of exactly 80 is marked
      // for "greater" and for "less".
      if (maior ? v < limite : v > limite) continue;
      if (!aberta || anterior != i - 1) {
        // A finished line is stored only when the next one opens; the last one is stored after the
        // loops.
        if (aberta) r.Add(std::move(aberta));
        aberta = std::make_unique<web::GPolyline>(web::GArrayLatLng(), opcoes);
        aberta->Pontos.Add(pontos.GetItems(i > 0 ? i - 1 : i));
        // Point 0 has no point before it and was already added as the line's start, so it must not
        // be added a second time.
        if (i == 0) {
          anterior = i;
          continue;
        }
      }
      aberta->Pontos.Add(pontos.GetItems(i));
      anterior = i;
    }
  }
  if (aberta) r.Add(std::move(aberta));
  return r;
}

void TfrmRastreamentoVeiculoWeb::actOpcoesHistoricoExcessosVelocidadeExecute() {
  const int limite = LerIniRastreamentoInteiro(QStringLiteral("ExcessoVelocidade"), 50);
  // 0 marks speeds at or above the limit and 1 those at or below it; any other stored number is
  // treated as 0 by the dialog.
  const int operador = LerIniRastreamentoInteiro(QStringLiteral("ExcessoOperador"), 0);
  std::optional<std::pair<int, int>> escolha;
  if (EscolherExcesso) {
    escolha = EscolherExcesso(limite, operador);
  } else {
    setores::TfrmFiltroVelocidade dlg(this);
    dlg.edtVelocidade->setValue(limite);
    if (QAbstractButton* b = dlg.RgOperador->button(operador == 1 ? 1 : 0)) b->setChecked(true);
    if (dlg.exec() == QDialog::Accepted)
      escolha = std::pair(dlg.edtVelocidade->value(), dlg.RgOperador->checkedId() == 1 ? 1 : 0);
  }
  if (!escolha) return;
  // Saved as soon as it is confirmed, so the next opening starts from this choice.
  GravarIniRastreamento(QStringLiteral("ExcessoVelocidade"), escolha->first);
  GravarIniRastreamento(QStringLiteral("ExcessoOperador"), escolha->second);
  web::GArrayPolyline excessos = ExcessosVelocidade(Historicos, escolha->first, escolha->second == 0);
  JS("addExcessosVelocidade", Json::array({excessos.ToJSON()}));
}

std::unique_ptr<web::GListaPontosParada> TfrmRastreamentoVeiculoWeb::CalcularPontosParada(
    const web::GArrayLatLng& pontos, bool maior, double tempo) {
  // The trip calculator's rule, which made the stops of the plot.
  return setores::TFrmCalculoViagens::CalcularPontosParada(pontos, maior, tempo);
}

void TfrmRastreamentoVeiculoWeb::actVisualizarPontosParadaExecute() {
  std::optional<std::pair<double, QString>> escolha;
  if (EscolherParada) {
    escolha = EscolherParada(TempoPadraoParada, OperadorPadraoParada);
  } else {
    setores::TfrmFiltrarHistoricoPontosParada dlg(this);
    dlg.SetTempoParada(TempoPadraoParada);
    if (QAbstractButton* b = dlg.RgOperador->button(OperadorPadraoParada == ">" ? 0 : 1)) b->setChecked(true);
    if (dlg.exec() == QDialog::Accepted) escolha = std::pair(dlg.GetTempoParada(), dlg.GetOperador());
  }
  if (escolha) {
    // The criterion stays in the members after the dialog closes, because the statistics describe
    // and count the stops by it.
    TempoPadraoParada = escolha->first;
    // Whatever is not "<" becomes ">", so the rest of the code meets only these two values.
    OperadorPadraoParada = escolha->second == "<" ? QStringLiteral("<") : QStringLiteral(">");
    for (int k = 0; k < Historicos.Count(); ++k) {
      web::GHistorico* h = Historicos.GetItem(k);
      // Recalculated from the trip's whole points, so the stops excluded by an earlier criterion
      // can come back.
      h->Paradas = CalcularPontosParada(h->Pontos, OperadorPadraoParada == ">", TempoPadraoParada);
      Json paradas = MontarParadasJS(h->Paradas.get());
      JS("alterarPontosParada", Json::array({k, std::move(paradas[0]), std::move(paradas[1])}));
    }
  }
  if (TemposParadaVisiveis) {
    // Clearing the flag makes the toggle below switch the labels on again for the current stops.
    // This also runs when the choice was cancelled.
    TemposParadaVisiveis = false;
    actLabelTempoParadaExecute();
  }
}

void TfrmRastreamentoVeiculoWeb::actLabelTempoParadaExecute() {
  if (TemposParadaVisiveis) {
    JS("removerTempoPontosParadasLabel", Json::array());
    TemposParadaVisiveis = false;
  } else {
    // Only trips already on the page can receive labels; DesenharHistoricos calls this again after
    // adding new ones.
    for (int k = 0; k < Historicos.Count(); ++k)
      if (Historicos.GetItem(k)->Exibido) JS("MostrarTempoPontosParadaLabel", Json::array({k}));
    TemposParadaVisiveis = true;
  }
  if (QAction* a = ItemMenu(100)) {
    // Without the block, setChecked would announce the change and could start the menu's action a
    // second time.
    const QSignalBlocker bloqueio(a);
    a->setChecked(TemposParadaVisiveis);
  }
}

void TfrmRastreamentoVeiculoWeb::actMostrarEsconderHistoricoExecute() {
  HistoricoVisivel = !HistoricoVisivel;
  JS("mostrarEsconderHistoricos", Json::array({HistoricoVisivel}));
  // The entry's text names what the next click will do, the opposite of the current state.
  if (QAction* a = ItemMenu(160))
    a->setText(HistoricoVisivel ? QStringLiteral("Esconder Histórico") : QStringLiteral("Mostrar Histórico"));
}

void TfrmRastreamentoVeiculoWeb::actUltimoPeriodicoExecute() {
  if (!UltimoPeriodico) {
    cliente::Mensagem(QStringLiteral("Veículo ainda não enviou nenhum periódico."), this);
    return;
  }
  const auto& p = *UltimoPeriodico;
  // Used both in the balloon and in the marker's label, so the two show the same speed.
  const std::string velocidade = std::to_string(p.Velocidade);
  const std::string html = "<div style=\"padding:5px\"><b>Periódico</b><br/>Data e Hora: <b>" +
                           web::EscaparHTML(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", p.DataHora)) +
                           "</b><br/>Velocidade: <b>" + velocidade + " Km/h</b></div>";
  const std::string rotulo = plataforma::FormatarDataHora("dd/mm hh:nn", p.DataHora) + " " + velocidade + " Km/h";
  // The position comes in millionths of a degree and is divided before it goes to the page. The
  // last argument tells whether the vehicle was standing still.
  JS("atualizarPeriodico",
     Json::array({web::PosicaoJSON(p.Latitude / 1000000.0, p.Longitude / 1000000.0), html, rotulo, p.Velocidade == 0}));
  JS("setCenter", Json::array({p.Latitude / 1000000.0, p.Longitude / 1000000.0}));
}

}  // namespace cliente
