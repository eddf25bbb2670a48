/*
 * Builds one vehicle's printable rows from its alarms, references and passages, and counts
 * references visited and not visited. Rows are created first, each visit taking its driver as its
 * passages are read; a per-period vehicle then has all its drivers replaced by one. Only the
 * chronological mode goes on to sort the rows and walk the positions for intervals and distances.
 * That walk relies on the sort and on positions in time order, because it moves forward only.
 */
#include "cliente/relatorios/operacionais/uHistoricoReferencias.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "componentes/Geo/DistanciaGPS.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"

namespace cliente::visitas {

namespace {

// Sunday 0 to Saturday 6.
int DiaDaSemana(TDateTime t) { return (plataforma::DiaDaSemana(t) + 6) % 7; }

// `contadores` runs parallel to the roster and counts the moments each entry was matched to, for
// the choice of the period's driver. Overlapping entries are each counted, though only the last
// one's name stays.
struct TMotoristas {
  const TVeiculoHistorico& v;
  std::vector<int> contadores;

  // The vehicle's own driver; else each roster entry covering the moment (both ends), the last
  // winning; a row left without one takes the last entry's.
  void Nomear(TDateTime t, std::string& motorista) {
    if (!v.Motorista.empty()) {
      motorista = v.Motorista;
      return;
    }
    for (size_t i = 0; i < v.Escalas.size(); ++i)
      if (v.Escalas[i].Inicio <= t && t <= v.Escalas[i].Fim) {
        motorista = v.Escalas[i].Motorista;
        ++contadores[i];
      }
    if (motorista.empty() && !v.Escalas.empty()) {
      motorista = v.Escalas.back().Motorista;
      ++contadores.back();
    }
  }
};

double Trecho(const TPosicaoHistorico& a, const TPosicaoHistorico& b) {
  return DistanciaPontosGPS(a.Longitude / 1e6, a.Latitude / 1e6, b.Longitude / 1e6, b.Latitude / 1e6);
}

}  // namespace

THistoricoVeiculo MontarHistoricoVeiculo(const TVeiculoHistorico& v, bool cronologica) {
  THistoricoVeiculo r;
  TMotoristas motoristas{v, std::vector<int>(v.Escalas.size(), 0)};
  auto& linhas = r.Linhas;
  if (cronologica)
    for (const auto& a : v.Alarmes) {
      TLinhaHistorico l;
      l.Referencia = NomeAlarmeVisita(a.Descricao, a.Velocidade);
      l.Latitude = a.Latitude;
      l.Longitude = a.Longitude;
      l.Chegada = l.Saida = a.DataHora;
      l.Cumprida = true;
      motoristas.Nomear(a.DataHora, l.Motorista);
      linhas.push_back(std::move(l));
    }

  for (const auto& ref : v.Referencias) {
    // Returns an index, not a reference, because a later push_back may move the rows in memory.
    auto nova = [&] {
      TLinhaHistorico l;
      l.CodigoReferencia = ref.Codigo;
      l.CodigoTipo = ref.CodigoTipo;
      l.Tipo = ref.Tipo;
      l.Latitude = ref.Latitude;
      l.Longitude = ref.Longitude;
      l.Referencia = ref.Referencia + " [ " + ref.Regiao + " ]";
      l.Endereco = ref.Endereco;
      linhas.push_back(std::move(l));
      return linhas.size() - 1;
    };
    const bool comPassagens = !ref.Passagens.empty();
    size_t atual = linhas.size();
    // Alarm rows are already in the list in chronological mode; their empty Tipo keeps them from
    // being matched as a reference.
    for (size_t i = 0; i < linhas.size(); ++i)
      if (linhas[i].CodigoReferencia == ref.Codigo && !linhas[i].Tipo.empty() &&
          strcasecmp(linhas[i].Tipo.c_str(), ref.Tipo.c_str()) == 0) {
        atual = i;
        break;
      }
    if (atual < linhas.size()) {
      // Met again: counted once, moved to visited when this appearance brings passages.
      if (comPassagens && !linhas[atual].Cumprida) {
        --r.Nc;
        ++r.Ok;
        linhas[atual].Cumprida = true;
      }
    } else {
      const bool devido = v.TemPeriodo && ref.DiasVisitas[static_cast<size_t>(DiaDaSemana(v.Inicio))];
      // A reference neither visited nor due on the start's weekday gets no row and no count.
      if (!comPassagens && !devido) continue;
      atual = nova();
      linhas[atual].Cumprida = comPassagens;
      ++(comPassagens ? r.Ok : r.Nc);
    }
    for (const auto& p : ref.Passagens) {
      // An entry needs a row with both times free, while an exit needs only a free exit time.
      // Entry 8:00, exit 8:30, exit 9:00, entry 10:00 give three rows: 8:00 to 8:30, an exit alone
      // at 9:00 and an entry alone at 10:00. The extra rows do not change Ok, which counts
      // references and not visits.
      if (p.Tipo == TTipoPassagem::Entrada) {
        if (linhas[atual].Chegada != 0 || linhas[atual].Saida != 0) atual = nova();
        linhas[atual].Chegada = p.DataHora;
        linhas[atual].Cumprida = true;
        motoristas.Nomear(p.DataHora, linhas[atual].Motorista);
      } else if (p.Tipo == TTipoPassagem::Saida) {
        if (linhas[atual].Saida == 0) {
          linhas[atual].Saida = p.DataHora;
          if (linhas[atual].Motorista.empty()) motoristas.Nomear(p.DataHora, linhas[atual].Motorista);
        } else {
          atual = nova();
          linhas[atual].Saida = p.DataHora;
          motoristas.Nomear(p.DataHora, linhas[atual].Motorista);
        }
        linhas[atual].Cumprida = true;
      }
    }
  }

  if (v.PorPeriodo && !v.Escalas.empty()) {
    // On a tie, all counters at 0 included, max_element gives the earliest roster entry.
    const auto maior = std::max_element(motoristas.contadores.begin(), motoristas.contadores.end());
    const std::string& nome = v.Escalas[static_cast<size_t>(maior - motoristas.contadores.begin())].Motorista;
    for (auto& l : linhas) l.Motorista = nome;
  }

  if (!cronologica) return r;
  std::stable_sort(linhas.begin(), linhas.end(), [](const TLinhaHistorico& a, const TLinhaHistorico& b) {
    // Visited rows come first, so the rows without a visit, which have no times, cannot interrupt
    // the sequence of intervals.
    if (a.Cumprida != b.Cumprida) return a.Cumprida;
    if (a.Chegada != b.Chegada) return a.Chegada < b.Chegada;
    return a.Referencia < b.Referencia;
  });
  // Shared by the calls of `caminhar`, so each step between positions is counted once; a position
  // at exactly `t` is left for the next call.
  size_t p = 0;
  auto caminhar = [&](TDateTime t) {
    double d = 0;
    while (p + 1 < v.Posicoes.size() && t > v.Posicoes[p + 1].DataHora) {
      d += Trecho(v.Posicoes[p], v.Posicoes[p + 1]);
      ++p;
    }
    return d;
  };
  TDateTime anterior = 0;
  for (auto& l : linhas) {
    // An interval needs the previous row's exit and this row's arrival. Otherwise the walk does
    // not advance, and its pending steps go to the next call.
    if (anterior != 0 && l.Chegada != 0) {
      l.Intervalo = l.Chegada - anterior;
      l.Distancia = caminhar(l.Saida != 0 ? l.Saida : l.Chegada);
    } else {
      l.Intervalo = 0;
      l.Distancia = 0;
    }
    if (l.Distancia == 0 && l.Intervalo > 0) r.FaltaDistancia = true;
    anterior = l.Saida;
    r.TotalPercorrido += l.Distancia;
  }
  // A moment later than any real date walks the remaining positions, so the total covers the whole
  // track.
  r.TotalPercorrido += caminhar(1e9);
  return r;
}

}  // namespace cliente::visitas
