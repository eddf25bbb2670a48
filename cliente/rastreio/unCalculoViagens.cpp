/*
 * Cuts a vehicle's points into trips and hands them back as tracks in the caller's list. An entry
 * point loads the points from a table or a contract object, LerLigacao reads the link time and
 * distance, and Cortar walks the points, filling fPontosViagem until a cut, when GuardarViagem
 * turns it into a track. The link settings must be read before the cut, and the stop settings
 * before the stops are computed. TPasso tells the shared steps which options, stops and list order
 * the view needs. The list stays the caller's and is added to, not emptied.
 */
#include "cliente/rastreio/unCalculoViagens.h"

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace {

// Equal to the list's last colour: index 9 takes it from the list, index 10 and on, or a negative
// one, from here.
constexpr const char* kCorExcedente = "#666666";

// "hh:nn:ss" as a time of day; a text that is none raises, as the operation's settings must be.
TDateTime LerTempo(const std::string& texto) {
  const auto t = plataforma::LerDataHora("hh:nn:ss", texto);
  if (!t) throw EConvertError(fmt::format("'{}' is not a valid time", texto));
  return *t;
}

}  // namespace

// The tables are built from fFonte, not from the moved parameter, which relies on fFonte being
// declared before them. They are opened later, by the steps that read them.
TFrmCalculoViagens::TFrmCalculoViagens(std::shared_ptr<tabelas::FonteDados> fonte)
    : fFonte(std::move(fonte)),
      fTempoDeLigacao(std::make_unique<tabelas::Tabela>("Historico.TempoDeLigacao", fFonte)),
      fDistanciaTrajeto(std::make_unique<tabelas::Tabela>("Historico.DistanciaTrajeto", fFonte)),
      fTempoParadaOperador(std::make_unique<tabelas::Tabela>("Operacoes.TempoParadaOperador", fFonte)),
      fPontosViagem(std::make_unique<GArrayLatLng>()) {}

// Defined here because the header only forward-declares Tabela, and unique_ptr needs the full type
// to delete it.
TFrmCalculoViagens::~TFrmCalculoViagens() = default;

const std::vector<std::string>& TFrmCalculoViagens::ListaCores() {
  static const std::vector<std::string> cores{"red",     "blue",    "green", "#FF69B4", "#00FFFF",
                                              "#7CFC00", "#FFA500", "black", "yellow",  "#666666"};
  return cores;
}

// The list is made once and never changes, so a new one would equal it: making it is reading it.
void TFrmCalculoViagens::CriarCoresHistorico() { (void)ListaCores(); }

std::string TFrmCalculoViagens::CorViagem(int indice) {
  const auto& cores = ListaCores();
  if (indice < 0 || indice >= static_cast<int>(cores.size())) return kCorExcedente;
  return cores[static_cast<size_t>(indice)];
}

// ---------------------------------------------------------------- steps

void TFrmCalculoViagens::CriarArraysPontos(tabelas::Tabela& Tabela) {
  fPontosHistorico = std::make_unique<GArrayLatLng>(Tabela);
  // Starting a new open trip with each load keeps points of an earlier run out of the first trip.
  CriarArrayNovosPontos();
}

void TFrmCalculoViagens::CriarArraysPontosHistorico(tabelas::Tabela& Tabela) {
  fPontosHistorico = std::make_unique<GArrayLatLng>();
  fPontosHistorico->CarregarHistorico(Tabela);
  CriarArrayNovosPontos();
}

void TFrmCalculoViagens::CriarArrayNovosPontos() { fPontosViagem = std::make_unique<GArrayLatLng>(); }

void TFrmCalculoViagens::VerificarTempoLigacaoTrajeto(int CodigoUsuario, int CodigoVeiculo) {
  auto& t = *fTempoDeLigacao;
  // Closed before the parameters change and opened after, so the step can run again and read the
  // row of this user and vehicle.
  t.Fechar();
  t.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
  t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo);
  t.Abrir();
  // "00:60:00" is how the operation screen once stored an hour; an operation that never set
  // its link time (null) has the same hour as one without a row, rather than an error in every
  // history view of its vehicles.
  const std::string texto = t.Vazia() ? std::string() : t.ValorCampo("LIGACAOTRAJETO").ComoTexto();
  // These cases bypass LerTempo, which raises on text that is no time of day. A text such as
  // "00:05:00" is read as it stands, and a silence of more than five minutes can then cut.
  if (texto.empty() || texto == "00:60:00")
    fTempoLigacao = plataforma::CodificarHora(1, 0, 0);
  else
    fTempoLigacao = LerTempo(texto);
}

void TFrmCalculoViagens::VerificarDistanciaTrajeto(int CodigoUsuario, int CodigoVeiculo) {
  auto& t = *fDistanciaTrajeto;
  t.Fechar();
  t.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
  t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo);
  t.Abrir();
  // No row, a null or a 0 all end with fSemDistanciaLigacao true, which makes the silence alone
  // decide the cut. Without the flag, a distance of 0 would still ask for a jump.
  if (t.Vazia()) {
    fDistanciaLigacao = 0;
    fSemDistanciaLigacao = true;
    return;
  }
  const auto& v = t.ValorCampo("DISTANCIATRAJETO");
  fDistanciaLigacao = v.Nulo() ? 0 : static_cast<double>(v.ComoInteiro());
  fSemDistanciaLigacao = fDistanciaLigacao == 0;
}

void TFrmCalculoViagens::InicializarVariaveisOperacao(int CodigoOperacao) {
  auto& t = *fTempoParadaOperador;
  t.Fechar();
  t.DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  t.Abrir();
  // Without a row the settings keep their values. On a new instance these are 0 and an empty
  // operator, with which CalcularPontosParada lets no positive duration through; a row whose time
  // cannot be read raises.
  if (t.Vazia()) return;
  fTempoParadaOperacao = LerTempo(t.ValorCampo("TEMPOPARADA").ComoTexto());
  fOperadorParada = t.ValorCampo("OPERADOR").ComoTexto() == "T" ? ">" : "<";
}

void TFrmCalculoViagens::LerLigacao(int CodigoUsuario, int CodigoVeiculo) {
  VerificarTempoLigacaoTrajeto(CodigoUsuario, CodigoVeiculo);
  VerificarDistanciaTrajeto(CodigoUsuario, CodigoVeiculo);
}

// ---------------------------------------------------------------- the cut

// The points move into their trips: a moved point keeps its position and time, which is all the
// cut reads of the point before the current one.
void TFrmCalculoViagens::Cortar(GArrayLatLng& pontos, GArrayHistorico& lista, TPasso passo, int operacao) {
  auto& p = pontos.Items;
  const size_t n = p.size();
  if (n == 0) return;
  // The first point starts as its own predecessor, which makes its gap zero, so no silence is
  // found before it. The pointer stays valid through the loop because p is not resized while its
  // points move out.
  const web::GLatLng* anterior = &p[0];
  for (size_t i = 0; i < n; ++i) {
    // Without a link distance the silence alone starts a trip (the itinerary screen's rule):
    // measuring the threshold against the jump itself would never cut anything. The jump is
    // measured only across a silence.
    const bool lacuna = p[i].DataHora - anterior->DataHora > fTempoLigacao;
    // With a link time of one hour and no distance, points at 10:00, 10:05, 12:00 and 12:05 give
    // two trips of two points: 12:00 comes 115 minutes after its predecessor and cuts. The last
    // point always cuts, since no later pass would store the open trip.
    const bool corte =
        (lacuna && (fSemDistanciaLigacao || web::DistanciaLatLng(*anterior, p[i]) > fDistanciaLigacao)) || i + 1 >= n;
    if (corte) {
      // The last point goes into the open trip before it is stored; any other cutting point waits
      // and opens the next trip.
      if (i + 1 == n) fPontosViagem->Items.push_back(std::move(p[i]));
      GuardarViagem(lista, passo, operacao);
      // GuardarViagem moves the points out of fPontosViagem, so a fresh array is needed before the
      // next point is pushed.
      CriarArrayNovosPontos();
      if (i + 1 < n) fPontosViagem->Items.push_back(std::move(p[i]));
    } else {
      fPontosViagem->Items.push_back(std::move(p[i]));
    }
    anterior = &p[i];
  }
}

void TFrmCalculoViagens::GuardarViagem(GArrayHistorico& lista, TPasso passo, int operacao) {
  auto viagem = std::make_unique<web::GHistorico>();
  viagem->Pontos = std::move(*fPontosViagem);
  for (const auto& q : viagem->Pontos.Items) viagem->Bounds.Extend(q);
  viagem->PontosExibidos = viagem->Pontos.Simplificar(passo == TPasso::Historico ? 0 : 3);
  std::string opcoes;
  switch (passo) {
    case TPasso::Historico:
      // The count before adding is the new track's index: with three tracks already in the list it
      // is 3, "#FF69B4". Colours thus run on across calls that share a list.
      opcoes = "clickable:1,strokeColor:\"" + CorViagem(lista.Count()) +
               "\", zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC";
      break;
    case TPasso::Polyline: opcoes = "add:0,color:\"" + CorViagem(lista.Count()) + "\""; break;
    case TPasso::Setores:
      // The colour follows the count the list will have once this track is in.
      opcoes = "add:0,clickable:1, zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,strokeColor:\"" +
               CorViagem(lista.Count()) + "\"";
      break;
    case TPasso::Pacman:
    case TPasso::Cumprimento: break;
  }
  if (!opcoes.empty()) viagem->Opcoes = web::GPolyline::NormalizarOpcoes(opcoes);
  if (passo == TPasso::Historico || passo == TPasso::Setores) {
    // Read first, because the stop filter below uses the operator and time it stores in the
    // instance.
    InicializarVariaveisOperacao(operacao);
    viagem->Paradas = CalcularPontosParada(viagem->Pontos, fOperadorParada == ">", fTempoParadaOperacao);
  }
  // Sector tracks go in by order, so the track just stored need not be the last of the list.
  if (passo == TPasso::Setores)
    lista.AdicionarOrdenado(std::move(viagem), true);
  else
    lista.Add(std::move(viagem));
}

std::unique_ptr<GListaPontosParada> TFrmCalculoViagens::CalcularPontosParada(const GArrayLatLng& Pontos,
                                                                             bool MaiorIgual, TDateTime Tempo) {
  const auto& p = Pontos.Items;
  auto lista =
      std::make_unique<GListaPontosParada>(p.empty() ? 0 : p.front().DataHora, p.empty() ? 0 : p.back().DataHora);
  for (const auto& q : p) {
    // A point with no stop must go before the comparison, or the "at most" case would list it as a
    // stop.
    if (q.TempoParado == 0) continue;
    // Both limits are inclusive. With a Tempo of 5 minutes, "at least" keeps 5 and 7 and drops 3,
    // "at most" keeps 3 and 5 and drops 7.
    if (MaiorIgual ? q.TempoParado < Tempo : q.TempoParado > Tempo) continue;
    auto parada = std::make_unique<web::GPontoParada>();
    parada->Latitude = q.Latitude;
    parada->Longitude = q.Longitude;
    parada->Inicio = q.DataHora;
    parada->Tempo = q.TempoParado;
    parada->Fim = q.DataHora + q.TempoParado;
    parada->Codigo = q.Codigo;
    parada->Logradouro = q.Logradouro;
    lista->Adicionar(parada);
  }
  return lista;
}

GArrayLatLng TFrmCalculoViagens::PontosContrato(const ServidorDataBase_Intf::RastreamentoPontosObjeto& r, TPasso passo,
                                                const TOpcoesSetores* setores) const {
  GArrayLatLng pontos;
  const int32_t n = r.GetCount();
  pontos.Items.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const auto* e = r.GetItems(i);
    web::GLatLng q;
    // A null item still adds a default point, so the result has as many points as the contract.
    if (e) {
      // Micro-degrees to degrees: -23550000 becomes -23.55.
      q.Latitude = e->Latitude / 1e6;
      q.Longitude = e->Longitude / 1e6;
      if (passo != TPasso::Cumprimento) q.DataHora = e->DataHora;
      // setores is read only in this step, so the other steps may pass null.
      if (passo == TPasso::Setores) {
        q.Velocidade = e->Velocidade;
        q.TempoParado = e->TempoParado;
        q.Texto = setores->Veiculo;
        // NumeroViagem counts from 0, so 0 reads "1ª Viagem". The vehicle name is escaped because
        // the balloon text is HTML.
        if (!setores->SemInformacao)
          q.Informacao = "<b>" + fmt::format("{}ª Viagem", setores->NumeroViagem + 1) + "</b><br/>" + "Veículo" +
                         ": <b>" + web::EscaparHTML(setores->Veiculo) + "</b><br/>" + "Data e Hora" + ": <b>" +
                         plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", e->DataHora) + "</b><br/>" +
                         "Velocidade Máxima" + ": <b>" + std::to_string(e->Velocidade) + "Km/h</b><br/>";
      }
    }
    pontos.Items.push_back(std::move(q));
  }
  return pontos;
}

// ---------------------------------------------------------------- entry points

GArrayHistorico* TFrmCalculoViagens::CortarTabela(tabelas::Tabela& Tabela, GArrayHistorico* Lista, int CodigoUsuario,
                                                  int CodigoVeiculo, int CodigoOperacao, TPasso passo, bool historico) {
  // Null tells the caller there was nothing to cut; otherwise the same Lista comes back, not a new
  // one.
  if (Tabela.Vazia()) return nullptr;
  CriarCoresHistorico();
  if (historico)
    CriarArraysPontosHistorico(Tabela);
  else
    CriarArraysPontos(Tabela);
  LerLigacao(CodigoUsuario, CodigoVeiculo);
  if (fPontosHistorico->Count() == 0) return nullptr;
  Cortar(*fPontosHistorico, *Lista, passo, CodigoOperacao);
  if (passo == TPasso::Historico) {
    // Still readable after the cut: Cortar moves the points' contents but leaves the items in the
    // vector, and a moved point keeps its time.
    DataHoraInicial = fPontosHistorico->Items.front().DataHora;
    DataHoraFinal = fPontosHistorico->Items.back().DataHora;
  }
  return Lista;
}

GArrayHistorico* TFrmCalculoViagens::ProcessarHistorico(tabelas::Tabela& Tabela, GArrayHistorico* Lista,
                                                        int CodigoUsuario, int CodigoVeiculo, int CodigoOperacao) {
  return CortarTabela(Tabela, Lista, CodigoUsuario, CodigoVeiculo, CodigoOperacao, TPasso::Historico, false);
}

GArrayHistorico* TFrmCalculoViagens::ProcessarHistoricoPontosParada(tabelas::Tabela& Tabela, GArrayHistorico* Lista,
                                                                    int CodigoUsuario, int CodigoVeiculo,
                                                                    int CodigoOperacao) {
  return CortarTabela(Tabela, Lista, CodigoUsuario, CodigoVeiculo, CodigoOperacao, TPasso::Historico, true);
}

GArrayHistorico* TFrmCalculoViagens::ProcessarHistoricoPolyline(tabelas::Tabela& Tabela, GArrayHistorico* Lista,
                                                                int CodigoUsuario, int CodigoVeiculo) {
  return CortarTabela(Tabela, Lista, CodigoUsuario, CodigoVeiculo, 0, TPasso::Polyline, false);
}

GArrayHistorico* TFrmCalculoViagens::CortarContrato(const ServidorDataBase_Intf::RastreamentoPontosObjeto& r,
                                                    GArrayHistorico* Lista, int CodigoUsuario, int CodigoVeiculo,
                                                    TPasso passo) {
  LerLigacao(CodigoUsuario, CodigoVeiculo);
  CriarArrayNovosPontos();
  // An empty run is one empty track.
  if (r.GetCount() == 0)
    GuardarViagem(*Lista, passo, 0);
  else {
    auto pontos = PontosContrato(r, passo, nullptr);
    Cortar(pontos, *Lista, passo, 0);
  }
  return Lista;
}

GArrayHistorico* TFrmCalculoViagens::AdicionarPontosHistoricoPacman(
    const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento, GArrayHistorico* Lista, int CodigoUsuario,
    int CodigoVeiculo) {
  return CortarContrato(Rastreamento, Lista, CodigoUsuario, CodigoVeiculo, TPasso::Pacman);
}

GArrayHistorico* TFrmCalculoViagens::AdicionarPontosHistoricoSetores(
    const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento, GArrayHistorico* Lista, int CodigoUsuario,
    int CodigoVeiculo, int CodigoOperacao, const std::string& Veiculo, int NumeroViagem, const std::string& Modo) {
  CriarCoresHistorico();
  LerLigacao(CodigoUsuario, CodigoVeiculo);
  CriarArrayNovosPontos();
  // Its callers pass only runs with points; an empty one is the array's own index error.
  (void)Rastreamento.GetItems(0);
  const TOpcoesSetores setores{Veiculo, NumeroViagem, Modo == "HistCompleto"};
  auto pontos = PontosContrato(Rastreamento, TPasso::Setores, &setores);
  Cortar(pontos, *Lista, TPasso::Setores, CodigoOperacao);
  return Lista;
}

GArrayHistorico* TFrmCalculoViagens::AdicionarPontosHistoricoCumprimentoSetores(
    const ServidorDataBase_Intf::RastreamentoPontosObjeto& Rastreamento, GArrayHistorico* Lista, int CodigoUsuario,
    int CodigoVeiculo) {
  return CortarContrato(Rastreamento, Lista, CodigoUsuario, CodigoVeiculo, TPasso::Cumprimento);
}

}  // namespace cliente::setores
