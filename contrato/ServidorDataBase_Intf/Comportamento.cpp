#include "Comportamento.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plataforma/base/datahora.h"

namespace ServidorDataBase_Intf {

// ---- Fences -----------------------------------------------------------------------------------

void PreencherGeometriaCerca(TCercaEletronica& cerca, const std::vector<PontoCercaXY>& pontos) {
  // The starting values bound the corners; they are the editor's, kept so that stored plans
  // encode the same way.
  int64_t refLon = 100000000, refLat = 100000000, maiorLon = 0, maiorLat = 0;
  for (const auto& p : pontos) {
    const int64_t x = -int64_t{p.X}, y = -int64_t{p.Y};
    refLon = std::min(refLon, x);
    refLat = std::min(refLat, y);
    maiorLon = std::max(maiorLon, x);
    maiorLat = std::max(maiorLat, y);
  }
  auto& ref = cerca.GetAbsolutoReferencia();
  ref.Longitude = static_cast<int32_t>(refLon);
  ref.Latitude = static_cast<int32_t>(refLat);
  auto& maior = cerca.GetMaiorAbsoluto();
  maior.Longitude = static_cast<int32_t>(maiorLon);
  maior.Latitude = static_cast<int32_t>(maiorLat);
  cerca.NumeroLados = static_cast<int32_t>(pontos.size()) - 1;
  auto& vertices = cerca.GetPontos();
  vertices.Clear();
  for (const auto& p : pontos) {
    auto& v = vertices.Add();
    v.Longitude = static_cast<int32_t>(-int64_t{p.X} - refLon);
    v.Latitude = static_cast<int32_t>(-int64_t{p.Y} - refLat);
  }
}

// ---- Letters ----------------------------------------------------------------------------------

ResultadoPendencia ResultadoPendenciaDaLetra(std::string_view letra) {
  if (letra == "F") return ResultadoPendencia_rpFalha;
  if (letra == "C") return ResultadoPendencia_rpCancelada;
  if (letra == "D") return ResultadoPendencia_rpDesconectado;
  return ResultadoPendencia_rpSucesso;
}

ResultadoPendencia ResultadoMensagemDaLetra(std::string_view letra) {
  if (letra == "S") return ResultadoPendencia_rpSucesso;
  if (letra == "F") return ResultadoPendencia_rpFalha;
  if (letra == "C") return ResultadoPendencia_rpCancelada;
  return ResultadoPendencia_rpDesconectado;
}

StatusPendencia StatusPendenciaDaLetra(std::string_view letra) {
  if (letra == "C") return StatusPendencia_spCarregado;
  if (letra == "E") return StatusPendencia_spExecutando;
  if (letra == "X") return StatusPendencia_spExecutado;
  return StatusPendencia_spAguardando;
}

// ---- Web-map correction -----------------------------------------------------------------------

PosicaoMapa AplicarCorrecao(const TGoogle_Correcoes_Coordenadas& c, double latitude, double longitude) {
  double x = longitude - c.B_LONGITUDE;
  double y = c.B_LATITUDE - latitude;
  double nx = c.COS_BA * x + c.SEN_BA * y;
  double ny = -c.SEN_BA * x + c.COS_BA * y;
  x = nx;
  y = ny;
  // A zero scale means "no division", never a division by zero.
  if (c.ESCALA_LONGITUDE != 0) x = x / c.ESCALA_LONGITUDE;
  y = y - c.ESCALA_LATITUDE * x;
  nx = c.COS_MENOSRELATIVO * x + c.SEN_MENOSRELATIVO * y;
  ny = -c.SEN_MENOSRELATIVO * x + c.COS_MENOSRELATIVO * y;
  x = nx;
  y = ny;
  PosicaoMapa r;
  r.Latitude = c.M_LATITUDE - y;
  r.Longitude = (c.COS_M + x) / std::cos(r.Latitude / 10800.0 * std::numbers::pi);
  return r;
}

PosicaoMapa AplicarCorrecaoInversa(const TGoogle_Correcoes_Coordenadas& c, double latitude, double longitude) {
  const PosicaoMapa d = AplicarCorrecao(c, latitude, longitude);
  return {latitude + (latitude - d.Latitude), longitude + (longitude - d.Longitude)};
}

// ---- Sectors ----------------------------------------------------------------------------------

std::string TurnoDoHorario(TDateTime horario) {
  const auto p = plataforma::Decodificar(horario);
  const long ms = ((p.hora * 60L + p.minuto) * 60L + p.segundo) * 1000L + p.milissegundo;
  constexpr long kInicio = 4L * 3600000L, kFim = 17L * 3600000L;
  return (ms >= kInicio && ms <= kFim) ? "DIURNO" : "NOTURNO";
}

std::string TurnoPrevisto(TDateTime previsto, TDateTime agora) {
  return TurnoDoHorario(previsto != 0 ? previsto : agora);
}

std::string TextoStatusAbertura(int32_t status) {
  switch (status) {
    case 1: return "RD digitada errada";
    case 2: return "RD não exportada";
    case 3: return "Setor não encontrado";
    case 4: return "Setor já aberto por outro motorista";
    case 5: return "Setor aberto fora da garagem";
    default: return "Abertura com sucesso";
  }
}

// ---- Map-vendor gateway texts -----------------------------------------------------------------

void PreencherEnderecoDaResposta(TEndereco& e, std::string_view resposta, bool google) {
  std::string limpo;
  limpo.reserve(resposta.size());
  for (char ch : resposta)
    if (ch != '}' && ch != '"') limpo += ch;
  std::vector<std::string> valores;
  std::size_t ini = 0;
  while (ini <= limpo.size()) {
    std::size_t fim = limpo.find(',', ini);
    if (fim == std::string::npos) fim = limpo.size();
    const std::string_view entrada(limpo.data() + ini, fim - ini);
    const auto dp = entrada.find(':');
    valores.emplace_back(dp == std::string_view::npos ? std::string_view{} : entrada.substr(dp + 1));
    ini = fim + 1;
  }
  auto valor = [&](std::size_t i) { return i < valores.size() ? valores[i] : std::string{}; };
  e.Endereco = valor(0);
  e.Numero = valor(1);
  e.Cep = valor(2);
  e.Cidade = valor(3);
  e.Estado = valor(4);
  e.Bairro = valor(5);
  if (google) e.Pais = valor(6);
}

std::string TextoGeocode(const TEndereco& e) {
  return fmt::format("{},{},{},{}", e.Estado, e.Cidade, e.Endereco, e.Numero);
}

// fmt ignores the C locale unless asked ("L"), so the decimal separator is always a point.
std::string TextoDadosVeiculo(const TDadosVeiculo& d) {
  return fmt::format("{},{:.2f},{},{},{},{:.2f},{};", d.Categoria, d.ConsumoMedio, d.VelocidadeMedia, d.TipoRoterizacao,
                     d.Otimizado, d.PrecoCombustivel, d.CapacidadeTanque);
}

std::string TextoCidade(const TCidades& c) {
  std::string nome;
  for (char ch : c.Descricao)
    if (ch != ',') nome += ch;
  return fmt::format("{},{},{};", nome, c.Lat / 1000000.0, c.Lon / 1000000.0);
}

std::string TextoRotaRodoviaria(const TDadosVeiculo& dados, const ListaCidades& cidades) {
  std::string r = TextoDadosVeiculo(dados);
  for (int32_t i = 0; i < cidades.GetCount(); ++i) {
    const TCidades* c = cidades.GetItems(i);
    r += c ? TextoCidade(*c) : TextoCidade(TCidades{});
  }
  return r;
}

std::string LetraTipoPonto(TipoPontoRoterizacao tipo) { return tipo == TipoPontoRoterizacao_Cliente ? "C" : "R"; }

int32_t MilionesimosDeGrau(double graus) { return static_cast<int32_t>(std::nearbyint(graus * 1000000.0)); }

}  // namespace ServidorDataBase_Intf
