#include "cliente/roteirizacao/uResumoItinerario.h"

#include <charconv>
#include <cmath>

namespace cliente::roteirizacao {

namespace {

std::string Aparar(const std::string& t) {
  const auto i = t.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  return t.substr(i, t.find_last_not_of(" \t") - i + 1);
}

// A number with the point as decimal separator, the whole text read and finite.
std::optional<double> Numero(const std::string& texto) {
  const std::string t = Aparar(texto);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> Inteiro(const std::string& texto) {
  const std::string t = Aparar(texto);
  int v = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<TResumoItinerario::TRecusa> TResumoItinerario::ValidarCampos(const std::string& velocidade,
                                                                           const std::string& preco,
                                                                           const std::string& consumo) {
  const auto v = Inteiro(velocidade);
  if (!v || *v <= 0) return TRecusa{TCampo::Velocidade, "Campo \"Velocidade Média\" está em formato inválido."};
  const auto p = Numero(preco);
  if (!p) return TRecusa{TCampo::Preco, "Campo \"Preço Combustível\" está em formato inválido."};
  const auto c = Numero(consumo);
  if (!c || *c <= 0) return TRecusa{TCampo::Consumo, "Campo \"Consumo Médio\" está em formato inválido."};
  if (Simulado) VelocidadeMediaSimulada = *v;
  ConsumoMedio = *c;
  PrecoCombustivel = *p;
  return std::nullopt;
}

std::optional<TResumoItinerario::TRecusa> TResumoItinerario::Simular(const std::string& velocidade,
                                                                     const std::string& preco,
                                                                     const std::string& consumo) {
  Simulado = false;
  if (auto r = ValidarCampos(velocidade, preco, consumo)) return r;
  VelocidadeMediaSimulada = *Inteiro(velocidade);
  const auto s = static_cast<int64_t>(std::trunc(DistanciaTotal / VelocidadeMediaSimulada * 3600));
  TempoMovimentoSimulado = static_cast<double>(s) / 86400;
  ConsumoCombustivel = DistanciaTotal / ConsumoMedio;
  TempoTotalSimulado = TempoMovimentoSimulado + TempoParado;
  CustoCombustivel = ConsumoCombustivel * PrecoCombustivel;
  CustoTotal = CustoPedagio + CustoCombustivel;
  Simulado = true;
  return std::nullopt;
}

}  // namespace cliente::roteirizacao
