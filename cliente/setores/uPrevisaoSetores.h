#pragma once
// The forecast screen's sector row (cdsSetores) apart from its widgets: its fields, a row filled
// from a forecast row of "RastreamentoPrevisao.Setores" or "RastreamentoPrevisao.Setor" with the
// derived values, the partial figures and delays a push or a delay fetch brings, and the colour
// rule on the current row.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cliente/setores/uPrevisaoCalculo.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

// Texts of the row hold at most this many characters (longer ones are cut).
inline constexpr int kTamanhoTextoPrevisao = 20;

// The row's 69 fields; the twelve shown carry their grid captions and formats, in grid order.
std::vector<tabelas::DefCampo> CamposPrevisao();

// Fills the row being inserted or edited in `setores` from the current forecast row `origem`:
// every field the load fills and the derived values (situation, ignition, percentage, delay texts,
// total delay, partial in progress). `CorAtual` and the vehicle's time are left alone.
void PreencherLinhaPrevisao(tabelas::Tabela& setores, const tabelas::Tabela& origem);

// The current row's delays from a delay row ("RastreamentoPrevisaoSetor.Atraso": ATRASO_TEMPO1 to
// 4, days): the four texts, the total and its text, and the partial in progress.
void AplicarAtrasos(tabelas::Tabela& setores, const std::array<double, 4>& atrasos);

// The current row's partial figures as a push brings them (times in days, distances in metres).
struct TParciaisPush {
  double TempoExecutado = 0;
  double DistanciaPercorrida = 0;  // metres
  std::array<double, 4> Tempo{};
  std::array<double, 4> Distancia{};  // metres
  std::array<bool, 4> Atrasada{};
  std::array<bool, 4> Fechada{};
};
void AplicarParciais(tabelas::Tabela& setores, const TParciaisPush& p);

// The colour rule's inputs of the current row, and the rule's result as a decimal RGB text.
TCoresPrevisao CoresDaLinha(const tabelas::Tabela& setores);
std::string CorSetorLinha(const tabelas::Tabela& setores);
// The current row's partial in progress (0 to 4).
int ParcialAtualLinha(const tabelas::Tabela& setores);
// The dark colour of ended runs, and the default one, as decimal RGB texts.
std::string CorFechadoPrevisao();
std::string CorPadraoPrevisao();

// The balloons of the current row, data values escaped. The sector's: the head (its "Setor" and
// "Veículo" lines), situation, last update, the four partials (a closed one early or late by the
// sign of its delay text), the whole route, times and distances. The vehicle's: title, plate,
// time, the sector it runs and the four partials (a closed one early or late by its late flag).
std::string InfoSetorPrevisao(const tabelas::Tabela& setores, const std::string& cabecalho);
std::string InfoVeiculoPrevisao(const tabelas::Tabela& setores, const std::string& titulo, const std::string& placa);

// The active route cut into its four planned partials: one point per stretch (the first its
// points offer), taken in stretch order; partials 1 to 3 take stretches while their planned
// distance (km) is above the length drawn so far (metres, rounded; tested before a point joins,
// so a partial may end one stretch beyond its plan), partial 4 takes the rest. The stretch a
// partial stops at is the next one's first: a partial planned at 0 km stays empty. `primeiros`
// holds each stretch's first point in stretch order (a stretch without points gives none).
std::array<web::GArrayLatLng, 4> CortarRotaParciais(const std::vector<web::GLatLng>& primeiros,
                                                    const std::array<double, 4>& distCalcKm);
// The partials' colours: "clGreen", "clPurple", "clBlue", "clAqua" as quoted HTML colours.
std::string CorParcialRota(int parcial);

}  // namespace cliente::setores
