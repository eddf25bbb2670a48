#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"

#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::cumprimento {

TContagem ContarPontos(tabelas::Tabela& pacman) {
  TContagem c;
  pacman.DefinirFiltro("TIPO = 'DS'");
  pacman.DefinirFiltrado(true);
  c.Total = pacman.QuantidadeRegistros();
  pacman.DefinirFiltro("TIPO = 'DS' AND QUEIMADO = 'F'");
  c.NaoCumpridos = pacman.QuantidadeRegistros();
  pacman.Primeiro();
  return c;
}

void DesmarcarDuplicados(std::vector<TExecucaoEscolhida>& execucoes) {
  std::map<std::pair<int32_t, std::string>, int> vezes;
  for (const auto& e : execucoes)
    if (e.Escolhida) ++vezes[{e.CodigoSetor, e.Veiculo}];
  for (auto& e : execucoes)
    if (e.Escolhida && e.SemFim && vezes[{e.CodigoSetor, e.Veiculo}] > 1) e.Escolhida = false;
}

std::vector<double> DistanciasPorPeriodo(const std::vector<int>& pecasPorPeriodo,
                                         const std::vector<double>& comprimentos) {
  std::vector<double> km;
  size_t peca = 0;
  for (int n : pecasPorPeriodo) {
    double metros = 0;
    for (int i = 0; i < n && peca < comprimentos.size(); ++i) metros += comprimentos[peca++];
    km.push_back(metros / 1000.0);
  }
  return km;
}

TPeriodoDia PeriodoDoDia(TDateTime dia, TDateTime inicio, double duracao) {
  TPeriodoDia p;
  const double hora = inicio - std::floor(inicio);
  p.Inicio = std::floor(dia) + hora;
  p.Fim = std::floor(dia) + hora + duracao;
  if (p.Fim < p.Inicio) p.Fim += 1;
  return p;
}

std::string TextoPeriodo(const std::string& operacao, const std::string& periodo, TDateTime inicio, double duracao) {
  return operacao.substr(0, 14) + " - " + periodo + " - (" + plataforma::FormatDateTime("hh:nn", inicio) + "-" +
         plataforma::FormatDateTime("hh:nn", inicio + duracao) + ")";
}

std::string TipoPonto(const std::string& tipo) {
  if (tipo == "DS") return "Coleta";
  if (tipo == "DN") return "Desloc.";
  return "Manual";
}

std::string RotuloDia(TDateTime dia) {
  static const char* const kDias[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
  return plataforma::FormatDateTime("dd/mm/yyyy", dia) + " - " + kDias[plataforma::DiaDaSemana(dia) - 1];
}

std::string HorasMinutos(int64_t segundos) {
  if (segundos < 0) segundos = 0;
  return fmt::format("{:02}:{:02}", segundos / 3600, (segundos % 3600) / 60);
}

TTextosLeituras TextosLeituras(const TLeiturasExecucao& l) {
  TTextosLeituras t;
  bool naoFinalizado = false;
  if (l.Fator > 0) {
    const auto km = [&](double pulsos) { return (pulsos - l.PulsosAcumulados) / l.Fator + l.Hodometro; };
    t.HodometroInicio = plataforma::FormatFloat("###,###,##0.000", km(l.Odometro));
    if (l.OdometroFim == 0) {
      naoFinalizado = true;
      t.HodometroFim = "Não Finalizado";
    } else {
      t.HodometroFim = plataforma::FormatFloat("###,###,##0.000", km(l.OdometroFim));
    }
  }
  t.HorimetroInicio = HorasMinutos(l.Horimetro);
  t.HorimetroFim = naoFinalizado ? "Não Finalizado" : HorasMinutos(l.HorimetroFim);
  return t;
}

}  // namespace cliente::cumprimento
