/*
 * Marks which of a sector's points were burnt, counts them, and works out the distances, periods
 * and texts printed with them. The codes LerQueimaDoDia collects have the form MarcarQueimados
 * takes; that one writes QUEIMADO, the field ContarPontos counts by, so counting has to come after
 * marking. Tables are changed in place, filter and cursor included. The other functions work on
 * plain values and keep nothing between calls.
 */
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::cumprimento {

// Both counts come from the same table under two successive filters, so a filter the caller had
// set is lost.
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

// The set is closed before its parameters change and again after reading, so each call queries
// afresh. The time of day is dropped from the date. A row not fulfilled still sets Registrada, so
// a day can be registered with an empty list.
TQueimaDoDia LerQueimaDoDia(tabelas::Tabela& queimados, int32_t setor, TDateTime dia, int32_t empresa) {
  TQueimaDoDia r;
  queimados.Fechar();
  queimados.DefinirParametro("CODIGOSETOR", setor);
  queimados.DefinirParametro("DATA_EXECUCAO", std::floor(dia));
  queimados.DefinirParametro("CODIGOEMPRESA", empresa);
  queimados.Abrir();
  std::set<int32_t> vistos;
  for (queimados.Primeiro(); !queimados.Eof(); queimados.Proximo()) {
    r.Registrada = true;
    if (queimados.ValorCampo("CUMPRIDO").ComoTexto() != "T") continue;
    const auto codigo = static_cast<int32_t>(queimados.ValorCampo("CODIGOPACMAN").ComoInteiro());
    // Two executions sharing a compliance list its points twice.
    if (vistos.insert(codigo).second) r.Queimados.push_back(codigo);
  }
  queimados.Fechar();
  return r;
}

void MarcarQueimados(tabelas::Tabela& pacman, tabelas::Tabela* visitados, const std::vector<int32_t>& queimados) {
  const std::set<int32_t> conjunto(queimados.begin(), queimados.end());
  std::set<int32_t> presentes;
  // The filter ContarPontos leaves would hide the burnt rows from this loop, and their marks could
  // not be reset.
  pacman.DefinirFiltrado(false);
  pacman.DefinirFiltro("");
  for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo()) {
    const auto codigo = static_cast<int32_t>(pacman.ValorCampo("CODIGO").ComoInteiro());
    const bool queimado = conjunto.count(codigo) > 0;
    if (queimado) presentes.insert(codigo);
    // Rows already carrying the right mark are not written again.
    if ((pacman.ValorCampo("QUEIMADO").ComoTexto() == "T") == queimado) continue;
    pacman.Editar();
    pacman.DefinirValor("QUEIMADO", queimado ? "T" : "F");
    pacman.Gravar();
  }
  if (visitados) {
    const int campo = visitados->IndiceCampo("Codigo");
    const std::string nome = campo >= 0 ? std::string("Codigo") : visitados->Campos().at(0).Nome;
    for (int32_t codigo : queimados) {
      // A burnt code with no row in this table is not passed on to the visited list.
      if (!presentes.count(codigo)) continue;
      visitados->Acrescentar();
      visitados->DefinirValor(nome, codigo);
      visitados->Gravar();
    }
  }
  pacman.Primeiro();
}

// Counting finishes before anything is unchosen, and the counts are not lowered afterwards;
// otherwise the last of two open runs would stay. One closed and one open run leave the closed
// one; two closed runs both stay.
void DesmarcarDuplicados(std::vector<TExecucaoEscolhida>& execucoes) {
  std::map<std::pair<int32_t, std::string>, int> vezes;
  for (const auto& e : execucoes)
    if (e.Escolhida) ++vezes[{e.CodigoSetor, e.Veiculo}];
  for (auto& e : execucoes)
    if (e.Escolhida && e.SemFim && vezes[{e.CodigoSetor, e.Veiculo}] > 1) e.Escolhida = false;
}

// One index runs through the lengths across all periods: counts {2, 1} with lengths {1500, 500,
// 3000} give 2.0 and 3.0 km. A period without pieces gets 0, which keeps the result aligned with
// the periods.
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
  // Only a negative duration gets here: 22:00 with -0.75 gives 04:00 of the same day, moved to the
  // next. A positive one crosses midnight by the sum alone.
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
  // The weekday number counts from 1 for Sunday, hence the shift to the array's index.
  return plataforma::FormatDateTime("dd/mm/yyyy", dia) + " - " + kDias[plataforma::DiaDaSemana(dia) - 1];
}

// Leftover seconds are cut, not rounded: 3659 gives "01:00". Negative counts read as zero.
std::string HorasMinutos(int64_t segundos) {
  if (segundos < 0) segundos = 0;
  return fmt::format("{:02}:{:02}", segundos / 3600, (segundos % 3600) / 60);
}

TTextosLeituras TextosLeituras(const TLeiturasExecucao& l) {
  TTextosLeituras t;
  bool naoFinalizado = false;
  if (l.Fator > 0) {
    // With 15000 pulses, 10000 accumulated, a factor of 1000 and a setting of 250 km, the reading
    // is 255 km. The factor test above also keeps this from dividing by zero.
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
  // Without a factor the flag stays false, so the end engine time is printed even when the end
  // odometer is 0.
  t.HorimetroFim = naoFinalizado ? "Não Finalizado" : HorasMinutos(l.HorimetroFim);
  return t;
}

}  // namespace cliente::cumprimento
