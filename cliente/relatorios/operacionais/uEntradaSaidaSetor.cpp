/*
 * Turns a vehicle's time-ordered points into rows of entries and exits, and formats the values of
 * those rows as text. Percorrer builds the list, DobrarExcursoes may then shorten it in place, and
 * Totalizar sums whatever rows are left. Each row's partial distance and time belong to the
 * stretch that starts at it, so they are filled in only when the next row is found. Folding moves
 * partial values between rows without losing any, so the totals cover the same distance before and
 * after it, though its split between inside and outside can change.
 */
#include "cliente/relatorios/operacionais/uEntradaSaidaSetor.h"

#include <cmath>

#include <fmt/format.h>

#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/formatos.h"

namespace cliente::entrada_saida {

using web::GArrayLatLng;
using web::GLatLng;

namespace {

// Upper case of a to z only, as the report has always written its event names.
std::string MaiusculasAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool EntradaOuSaida(TTipoEvento t) { return t == TTipoEvento::Entrada || t == TTipoEvento::Saida; }

// Whole seconds of a duration, never negative.
int64_t Segundos(TDateTime duracao) {
  // A TDateTime counts days, hence the 86400. Rounding matters because a difference of two moments
  // may come out as 59.9999 seconds, which plain truncation would print as a minute less.
  const double s = std::nearbyint(duracao * 86400.0);
  return s < 0 ? 0 : static_cast<int64_t>(s);
}

std::string Percentual(double parte, double total) {
  // The zero test also keeps the division from running with a total of 0. The ratio is scaled to a
  // percentage here: 3 of 12 gives 25.
  const double p = (parte == 0 || total == 0) ? 0.0 : parte / total * 100.0;
  return plataforma::FormatFloat(" (0.00%)", p);
}

}  // namespace

std::string TextoTipo(TTipoEvento tipo) {
  switch (tipo) {
    case TTipoEvento::Abertura: return MaiusculasAscii("Abertura");
    case TTipoEvento::Entrada: return MaiusculasAscii("Entrada");
    case TTipoEvento::Saida: return MaiusculasAscii("Saída");
    case TTipoEvento::Finalizacao: return MaiusculasAscii("Finalização");
    case TTipoEvento::SemHistorico: break;
  }
  return "Não há histórico";
}

std::vector<TEvento> Percorrer(const GArrayLatLng& pontos, const std::function<bool(const GLatLng&)>& dentro,
                               TDateTime inicio, TDateTime fim) {
  std::vector<TEvento> ev;
  const auto& p = pontos.Items;
  if (p.empty()) {
    ev.push_back({.Tipo = TTipoEvento::SemHistorico});
    return ev;
  }
  bool estaDentro = dentro(p[0]);
  // The current stretch runs from the last change to the point looked at; its length is summed
  // step by step, in whole metres at the change as the point list measures itself.
  double trecho = 0;
  const GLatLng* ultimo = &p[0];
  double acumulado = 0;  // metres
  ev.push_back({.Tipo = TTipoEvento::Abertura, .DataHora = inicio});
  for (size_t k = 1; k < p.size(); ++k) {
    // The step that crosses the border counts whole for the stretch being left, since a change is
    // noticed only at the first point on the other side.
    trecho += DistanciaLatLng(p[k - 1], p[k]);
    ultimo = &p[k];
    const bool d = dentro(p[k]);
    if (d == estaDentro) continue;
    estaDentro = d;
    // Rounding once per stretch and accumulating the rounded value keeps the two columns in step:
    // stretches of 700.7 m and 299.6 m give 0.701 and 0.300 km, accumulated 1.001 km.
    const double metros = std::nearbyint(trecho);
    acumulado += metros;
    // The open row must be completed before the push below, which makes the new event the last
    // one.
    ev.back().DistanciaParcial = metros / 1000.0;
    ev.back().TempoParcial = p[k].DataHora - ev.back().DataHora;
    ev.push_back({.Tipo = d ? TTipoEvento::Entrada : TTipoEvento::Saida,
                  .DataHora = p[k].DataHora,
                  .DistanciaAcumulada = acumulado / 1000.0,
                  .TempoAcumulado = p[k].DataHora - inicio});
    trecho = 0;
  }
  const double metros = std::nearbyint(trecho);
  acumulado += metros;
  ev.back().DistanciaParcial = metros / 1000.0;
  // The last stretch ends at the last point, not at `fim`, so the partial times can add up to less
  // than the closing row's accumulated time.
  ev.back().TempoParcial = ultimo->DataHora - ev.back().DataHora;
  ev.push_back({.Tipo = TTipoEvento::Finalizacao,
                .DataHora = fim,
                .DistanciaAcumulada = acumulado / 1000.0,
                .TempoAcumulado = fim - inicio});
  return ev;
}

void DobrarExcursoes(std::vector<TEvento>& eventos, double minimoKm) {
  if (minimoKm <= 0) return;
  size_t i = 0;
  while (i < eventos.size()) {
    const TEvento& r = eventos[i];
    // Index 0 has no row before it to fold into.
    if (!EntradaOuSaida(r.Tipo) || r.DistanciaParcial >= minimoKm || i == 0) {
      ++i;
      continue;
    }
    TEvento& antes = eventos[i - 1];
    antes.DistanciaParcial += r.DistanciaParcial;
    antes.TempoParcial += r.TempoParcial;
    eventos.erase(eventos.begin() + static_cast<std::ptrdiff_t>(i));
    // The event after a folded one goes with it whatever its own length, so that entries and exits
    // still alternate. With a minimum of 0.5 km, opening 5, exit 0.2, entry 3 and closing become
    // opening 8.2 and closing.
    if (i < eventos.size() && EntradaOuSaida(eventos[i].Tipo)) {
      TEvento& seguinte = eventos[i];
      eventos[i - 1].DistanciaParcial += seguinte.DistanciaParcial;
      eventos[i - 1].TempoParcial += seguinte.TempoParcial;
      // Looked at next: the row after the pair (the row before only grew, so it stays).
      eventos.erase(eventos.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;  // past the opening or closing row that followed
    }
  }
}

TTotais Totalizar(const std::vector<TEvento>& eventos) {
  TTotais t;
  for (const auto& e : eventos) {
    if (e.Tipo == TTipoEvento::Entrada) {
      t.DistanciaDentro += e.DistanciaParcial;
      t.TempoDentro += e.TempoParcial;
    } else {
      t.DistanciaFora += e.DistanciaParcial;
      t.TempoFora += e.TempoParcial;
    }
  }
  return t;
}

std::string TextoDistancia(double km, double totalKm) {
  return plataforma::FormatFloat("0.00 Km", km) + Percentual(km, totalKm);
}

std::string TextoHorasMinutos(TDateTime duracao) {
  const int64_t s = Segundos(duracao);
  // Leftover seconds are dropped, not rounded: 3599 seconds print as "00h59m".
  return fmt::format("{:02}h{:02}m", s / 3600, (s % 3600) / 60);
}

std::string TextoHorasMinutosSegundos(TDateTime duracao) {
  const int64_t s = Segundos(duracao);
  return fmt::format("{:02}h{:02}m{:02}s", s / 3600, (s % 3600) / 60, s % 60);
}

std::string TextoTempo(TDateTime duracao, TDateTime total) {
  return TextoHorasMinutos(duracao) + Percentual(duracao, total);
}

std::string RotuloDia(TDateTime dia, int distanciaMinima) {
  return fmt::format("{} - Distância Mínima: {} metros", cumprimento::RotuloDia(dia), distanciaMinima);
}

}  // namespace cliente::entrada_saida
