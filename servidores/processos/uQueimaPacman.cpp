#include "servidores/processos/uQueimaPacman.h"

#include <algorithm>

#include "componentes/Geo/uQueimaCS.h"

namespace {
// Side of a grid cell in micro-degrees (about 57 m of latitude): a stretch of a few tens of metres
// and its margin cover a handful of cells.
constexpr int64_t kLadoCelula = 512;
}  // namespace

int32_t TQueimaPacman::IndiceCelula(int64_t microGraus) {
  // Floor division, so that cells do not fold at the equator or the prime meridian.
  return static_cast<int32_t>(microGraus >= 0 ? microGraus / kLadoCelula : -((-microGraus - 1) / kLadoCelula) - 1);
}

void TQueimaPacman::Carregar(std::vector<TPontoPacman> pontos) {
  fPontos = std::move(pontos);
  fQueimado.assign(fPontos.size(), 0);
  fGrade.clear();
  fGrade.reserve(fPontos.size());
  for (size_t i = 0; i < fPontos.size(); ++i) {
    if (fPontos[i].Processado) continue;
    fGrade[Chave(IndiceCelula(fPontos[i].Latitude), IndiceCelula(fPontos[i].Longitude))].push_back(
        static_cast<uint32_t>(i));
  }
}

void TQueimaPacman::Candidatos(int64_t latMin, int64_t latMax, int64_t lngMin, int64_t lngMax) {
  fCandidatos.clear();
  // Bounds are strict: a point on the widened box's edge is not a candidate.
  auto dentro = [&](uint32_t i) {
    const TPontoPacman& p = fPontos[i];
    return !fQueimado[i] && p.Latitude > latMin && p.Latitude < latMax && p.Longitude > lngMin && p.Longitude < lngMax;
  };
  const int64_t cy0 = IndiceCelula(latMin), cy1 = IndiceCelula(latMax);
  const int64_t cx0 = IndiceCelula(lngMin), cx1 = IndiceCelula(lngMax);
  const uint64_t celulas = static_cast<uint64_t>(cy1 - cy0 + 1) * static_cast<uint64_t>(cx1 - cx0 + 1);
  if (celulas > fGrade.size()) {
    // A long stretch (a gap in the history) covers more cells than hold points: a scan is cheaper.
    for (uint32_t i = 0; i < fPontos.size(); ++i)
      if (!fPontos[i].Processado && dentro(i)) fCandidatos.push_back(i);
    return;
  }
  for (int64_t cy = cy0; cy <= cy1; ++cy)
    for (int64_t cx = cx0; cx <= cx1; ++cx) {
      auto it = fGrade.find(Chave(static_cast<int32_t>(cy), static_cast<int32_t>(cx)));
      if (it == fGrade.end()) continue;
      for (uint32_t i : it->second)
        if (dentro(i)) fCandidatos.push_back(i);
    }
  // Cells are visited in grid order; points burn in route order.
  std::sort(fCandidatos.begin(), fCandidatos.end());
}

size_t TQueimaPacman::QueimarTrecho(const TPontoTrajeto& p1, const TPontoTrajeto& p2, int32_t& ordem,
                                    std::vector<TQueimado>& queimados) {
  const size_t antes = queimados.size();
  Candidatos(static_cast<int64_t>(std::min(p1.Latitude, p2.Latitude)) - kMargem,
             static_cast<int64_t>(std::max(p1.Latitude, p2.Latitude)) + kMargem,
             static_cast<int64_t>(std::min(p1.Longitude, p2.Longitude)) - kMargem,
             static_cast<int64_t>(std::max(p1.Longitude, p2.Longitude)) + kMargem);
  if (fCandidatos.empty()) return 0;
  const TPonto a = AtribuirPonto(p1.Latitude / 1000000.0, p1.Longitude / 1000000.0);
  const TPonto b = AtribuirPonto(p2.Latitude / 1000000.0, p2.Longitude / 1000000.0);
  const TDateTime meio = (p1.DataHora + p2.DataHora) / 2;
  for (uint32_t i : fCandidatos) {
    const TPontoPacman& p = fPontos[i];
    const TPonto alvo = AtribuirPonto(p.Latitude / 1000000.0, p.Longitude / 1000000.0);
    if (DistanciaRetaPonto(a, b, alvo) <= p.Raio) {
      fQueimado[i] = 1;
      TQueimado q;
      q.Indice = i;
      q.Codigo = p.Codigo;
      q.OrdemQueimado = p.Ativo ? ordem++ : 0;
      q.DataHora = meio;
      queimados.push_back(q);
    }
  }
  return queimados.size() - antes;
}
