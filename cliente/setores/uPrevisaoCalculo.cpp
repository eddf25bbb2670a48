#include "cliente/setores/uPrevisaoCalculo.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace cliente::setores {

namespace {

constexpr int64_t kMsDia = 86400000;

// The magnitude in whole milliseconds, as a date-time's time is read (rounded to the millisecond,
// so 1/24 of a day is one hour and not 59 minutes and some).
int64_t Milissegundos(double dias) {
  if (!std::isfinite(dias)) return 0;
  return std::llround(std::fabs(dias) * static_cast<double>(kMsDia));
}

std::string HorasMinutos(int64_t ms) {
  const int64_t minutos = ms / 60000;
  return fmt::format("{:02}:{:02}", minutos / 60, minutos % 60);
}

}  // namespace

std::string TextoAtraso(double dias) { return (dias < 0 ? "-" : "") + HorasMinutos(Milissegundos(dias)); }

std::string TextoAtrasoTotal(double dias) { return (dias > 0 ? "" : "-") + HorasMinutos(Milissegundos(dias)); }

std::string TextoTempo(double dias) {
  const int64_t minutos = (Milissegundos(dias) % kMsDia) / 60000;
  return fmt::format("{:02}h{:02}m", minutos / 60, minutos % 60);
}

std::string SituacaoPrevisao(std::string_view situacao) {
  if (situacao == "ATIVO") return "ABERTO";
  return std::string(situacao);
}

double PorcentagemDistancia(double percorrida, double prevista) {
  if (!(prevista > 0)) return 0;
  const double p = percorrida / prevista * 100;
  return p >= 100 ? 100 : p;
}

int CalcularParcialAtual(bool fechado, const std::array<bool, 4>& f) {
  if (fechado) return 0;
  if (f[0] && !f[1]) return 2;
  if (f[0] && f[1] && !f[2]) return 3;
  if (f[0] && f[1] && f[2] && !f[3]) return 4;
  if (f[0] && f[1] && f[2] && f[3]) return 0;
  return 1;
}

std::string TextoParcialAtual(int parcial) {
  if (parcial == 0) return "Finalizado";
  return std::to_string(parcial) + "ª";
}

int64_t CorSetor(const TCoresPrevisao& cores, double atrasoTotal, bool fechado) {
  if (fechado) return cores.Fechado;
  if (!(atrasoTotal > 0)) return cores.Padrao;
  // The delay as its text reads it (whole minutes), against the tolerances' times of day.
  const int64_t atraso = Milissegundos(atrasoTotal) / 60000 * 60000;
  const auto tolerancia = [](double t) { return Milissegundos(t) % kMsDia; };
  if (atraso > tolerancia(cores.TolerTmpMax)) return cores.TmpMax;
  if (atraso > tolerancia(cores.TolerTmpMin)) return cores.TmpMin;
  return cores.Padrao;
}

std::string EstimativaParcial(double distExec, double distCalc, double parcial1TmpCalc) {
  if (!(distCalc > 0)) return "00:00";
  const double estimativa = (1 - distExec / distCalc) * parcial1TmpCalc;
  if (!(estimativa >= 0)) return "00:00";
  return HorasMinutos(Milissegundos(estimativa) % kMsDia);
}

std::array<std::string, 4> TextosAtrasoParciais(const TParciaisPrevisao& p) {
  std::array<std::string, 4> textos;
  for (size_t k = 0; k < 4; ++k)
    textos[k] = p.Fechado && !p.Fechada[k] ? EstimativaParcial(p.DistExec[k], p.DistCalc[k], p.TmpCalc[0])
                                           : TextoAtraso(p.Atraso[k]);
  return textos;
}

std::array<TLinhaParcial, 4> LinhasParciais(const TParciaisPrevisao& p) {
  const auto atrasos = TextosAtrasoParciais(p);
  std::array<TLinhaParcial, 4> linhas;
  bool anterioresFechadas = true;
  for (size_t k = 0; k < 4; ++k) {
    TLinhaParcial& l = linhas[k];
    l.Parcial = static_cast<int>(k) + 1;
    l.Atraso = atrasos[k];
    if (p.Fechada[k])
      l.Situacao = p.Atrasada[k] ? "Finalizada Atrasada" : "Finalizada";
    else
      l.Situacao = !p.Fechado && anterioresFechadas ? "Em Execução" : "Não Executada";
    anterioresFechadas = anterioresFechadas && p.Fechada[k];
    if (k == 0) {
      l.TmpExec = p.TmpExec[0];
      l.TmpCalc = p.TmpCalc[0];
    } else {
      l.TmpExec = p.TmpExec[k - 1] >= p.TmpExec[k] ? p.TmpExec[k] : p.TmpExec[k] - p.TmpExec[k - 1];
      l.TmpCalc = p.TmpCalc[k] - p.TmpCalc[k - 1];
    }
    l.DistCalc = p.DistCalc[k];
    l.DistExec = p.DistExec[k];
  }
  return linhas;
}

std::vector<std::optional<int>> LerLarguras(std::string_view texto) {
  std::vector<std::optional<int>> larguras;
  size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] == ' ' || texto[i] == ',' || texto[i] == '\t') {
      ++i;
      continue;
    }
    size_t fim = i;
    while (fim < texto.size() && texto[fim] != ' ' && texto[fim] != ',' && texto[fim] != '\t') ++fim;
    int valor = 0;
    const auto [p, erro] = std::from_chars(texto.data() + i, texto.data() + fim, valor);
    if (erro == std::errc() && p == texto.data() + fim && valor > 0)
      larguras.emplace_back(valor);
    else
      larguras.emplace_back(std::nullopt);
    i = fim;
  }
  return larguras;
}

std::string EscreverLarguras(const std::vector<int>& larguras) {
  std::string texto;
  for (int l : larguras) texto += " " + std::to_string(l);
  return texto;
}

}  // namespace cliente::setores
