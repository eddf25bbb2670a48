#include "cliente/roteirizacao/uRoteirizacaoColaborador.h"

#include <algorithm>
#include <cmath>

#include "cliente/roteirizacao/uCircuitosServicos.h"

namespace cliente::roteirizacao::distribuicao {

using namespace unRoteirizadorServico;

double FatorDesvio(double km) {
  if (km < 5) return 1.35;
  if (km < 10) return 1.30;
  if (km < 15) return 1.25;
  if (km < 20) return 1.20;
  return 1.15;
}

double DistanciaDestinos(double lat1, double lng1, double lat2, double lng2) {
  const double x = DistanciaMetros(lat1, lng1, lat2, lng2) / 1000;
  return x * FatorDesvio(x);
}

TArrayDistanciasVelocidade TabelaVelocidades() {
  TArrayDistanciasVelocidade v;
  v.Add(20, 5);
  v.Add(30, 10);
  v.Add(40, 20);
  v.Add(50, 40);
  v.Add(60, 0);
  return v;
}

std::pair<int, int> LimitesBusca(int n) {
  if (n <= 6) return {5, 4};
  if (n <= 9) return {4, 3};
  if (n <= 12) return {3, 2};
  if (n <= 15) return {2, 2};
  return {1, 1};
}

TItinerarioColaborador RoteirizarColaborador(const TCircuitoColaborador& c) {
  TItinerarioColaborador res;
  if (c.Visitas.empty()) return res;
  const double data = std::floor(c.DataProgramacao);
  auto destinos = std::make_unique<TArrayDestinos>();
  destinos->AddNovo(kCodigoEncontro, 0, 0, 0, 0, 0, 0, c.EncontroLat, c.EncontroLng, "R", "Ponto de Encontro",
                    "Ponto de Encontro");
  int n = 0;
  for (const auto& v : c.Visitas)
    destinos->AddNovo(v.Id, 0, v.TempoMaxAtend - std::floor(v.TempoMaxAtend), data + c.HoraInicio, v.DataHoraIndicador,
                      0, 0, v.Lat, v.Lng, "R", "Visita " + std::to_string(++n), std::to_string(v.Id));
  destinos->AddNovo(kCodigoBase, 0, 0, 0, 0, 0, 0, c.BaseLat, c.BaseLng, "R", "Colaborador " + c.Matricula,
                    c.Matricula);
  const auto velocidades = TabelaVelocidades();
  const int total = destinos->Count();
  for (int a = 0; a < total - 1; ++a) {
    TDestino* origem = destinos->Items(a);
    GravarLog("referencia " + origem->Nome +
              " permanencia: " + plataforma::FormatarDataHora("hh:nn", origem->Permanencia));
    for (int b = 0; b < total; ++b) {
      if (a == b || (a == 0 && b == total - 1)) continue;
      TDestino* alvo = destinos->Items(b);
      TDistanciaDestino d;
      d.Distancia = DistanciaDestinos(origem->Latitude, origem->Longitude, alvo->Latitude, alvo->Longitude);
      d.Velocidade = velocidades.BuscarVelocidade(d.Distancia);
      d.Tempo = d.Distancia / d.Velocidade / 24;
      d.Destino = alvo;
      origem->AdicionarDistancia(d);
    }
  }
  const auto [filhos, nos] = LimitesBusca(static_cast<int>(c.Visitas.size()));
  const double tolerancia = plataforma::CodificarHora(0, 20, 0);
  auto finder = TPathFinder::Create(std::move(destinos), data + c.HoraInicio, tolerancia, tolerancia, 0,
                                    plataforma::CodificarHora(23, 59, 59), filhos, nos);
  if (auto rota = finder->Roteirizar()) {
    res.Roteirizado = true;
    for (int i = 0; i < rota->Count(); ++i) {
      const TDestino* d = rota->Items(i);
      res.Caminho.emplace_back(d->Latitude, d->Longitude);
      if (i > 0 && i < rota->Count() - 1)
        res.Visitas.push_back({d->Codigo, d->Latitude, d->Longitude, i, d->ChegadaPrevista});
    }
    return res;
  }
  GravarLog("Não foi possível roteirizar serviços do colaborador: " + c.Matricula);
  res.Caminho.emplace_back(c.EncontroLat, c.EncontroLng);
  for (const auto& v : c.Visitas) res.Caminho.emplace_back(v.Lat, v.Lng);
  res.Caminho.emplace_back(c.BaseLat, c.BaseLng);
  std::vector<TVisitaCircuito> porPrazo = c.Visitas;
  std::stable_sort(porPrazo.begin(), porPrazo.end(),
                   [](const auto& x, const auto& y) { return x.DataHoraIndicador < y.DataHoraIndicador; });
  int ordem = 0;
  for (const auto& v : porPrazo) res.Visitas.push_back({v.Id, v.Lat, v.Lng, ++ordem, std::nullopt});
  return res;
}

}  // namespace cliente::roteirizacao::distribuicao
