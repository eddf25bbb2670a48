/*
 * Turns a vehicle's events into stop rows and sums them per sector. DepurarEventos must run before
 * ClassificarEventos in logistic mode, because there an unsynchronised start takes the event right
 * after it as its end. FiltrarMinimo then drops short rows, while TotalizarParadas applies the
 * minimum itself and adds to a list that can grow over several vehicles. VerificarPedido supplies
 * the period and the minimum, in days, and the remaining functions serve the form's controls and
 * texts.
 */
#include "cliente/relatorios/operacionais/uPontosParada.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/uVerificacaoPeriodo.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::pontosparada {

namespace {

// Folds ASCII letters alone, so accented characters must match byte for byte. The size test comes
// first because std::equal would otherwise read past a shorter b.
bool IgualSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto baixa = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return baixa(x) == baixa(y);
         });
}

// A null setor leaves the sector fields at their defaults, which marks a row tied to no sector.
// Saida is left to the caller.
TParada Linha(const TEvento& e, const TVeiculo& v, const TSetor* setor, bool logistico) {
  TParada p;
  p.CodigoEvento = e.Codigo;
  p.CodigoVeiculo = v.Codigo;
  p.CodigoOperacao = e.CodigoOperacao;
  p.Chegada = e.DataHoraAlarme;
  p.Identificador = v.Identificador;
  p.Placa = v.Placa;
  p.GrupoControle = v.GrupoControle;
  p.Operacao = e.Operacao;
  p.Logradouro = e.Logradouro;
  p.Latitude = e.Latitude;
  p.Longitude = e.Longitude;
  p.Origem = logistico ? 'A' : 'H';
  if (setor) {
    p.CodigoSetor = setor->Codigo;
    p.CodigoMacroSetor = setor->CodigoMacroSetor;
    p.ApelidoSetor = setor->Apelido;
    p.MacroSetor = setor->MacroSetor;
    p.Turno = setor->Turno;
    p.Frequencia = setor->Frequencia;
    p.DescricaoSetor = setor->Descricao;
  }
  return p;
}

}  // namespace

// Start A, start B, end C, end D, none synchronised, becomes B, C: the later start and the earlier
// end survive. A synchronised start stays even when another follows, since it carries its own end.
void DepurarEventos(std::vector<TEvento>& eventos) {
  std::string anterior;
  for (size_t i = 0; i < eventos.size();) {
    if (eventos[i].TipoEvento == anterior) {
      if (anterior == "NPI") {
        // Two starts in a row: the earlier goes unless the unit reported it whole.
        if (!eventos[i - 1].Sincronizado) {
          eventos.erase(eventos.begin() + static_cast<std::ptrdiff_t>(i - 1));
          // The erase moved the newer start down one place, so the index follows it. There is a
          // previous element here because anterior becomes "NPI" only after a kept event.
          --i;
        }
      } else {
        eventos.erase(eventos.begin() + static_cast<std::ptrdiff_t>(i));
        // The index already names the next event and anterior is unchanged, so a third repeat is
        // removed as well.
        continue;
      }
    }
    anterior = eventos[i].TipoEvento;
    ++i;
  }
}

std::vector<TParada> ClassificarEventos(const std::vector<TEvento>& eventos, const std::vector<TSetor>& setores,
                                        const TOpcoes& opcoes, const TVeiculo& veiculo, const TContemSetor& contem) {
  std::vector<TParada> r;
  for (size_t i = 0; i < eventos.size(); ++i) {
    const TEvento& e = eventos[i];
    // An end gives no row of its own; it matters just as the departure of the start before it.
    if (e.TipoEvento == "NPF") continue;
    // The stop's end: the next event for a logistic start, the reported end for a synchronised
    // one, the departure for a history stop; none, no row.
    bool temFim = true;
    TDateTime saida = 0;
    bool consome = false;
    if (!opcoes.Logistico) {
      saida = e.DataHoraAlarmeFim;
    } else if (e.Sincronizado) {
      temFim = e.DataHoraFim != 0;
      saida = e.DataHoraFim;
    } else {
      // A start that closes the list has no known end and yields no row.
      temFim = i + 1 < eventos.size();
      if (temFim) saida = eventos[i + 1].DataHoraAlarme;
      consome = true;
    }
    bool achou = false, naJanela = false, inseriu = false;
    const double lat = e.Latitude / 1e6, lon = e.Longitude / 1e6;
    const auto inserir = [&](const TSetor* s) {
      // Leaves inseriu false, so the event after a start without a row is still examined.
      if (!temFim) return;
      auto p = Linha(e, veiculo, s, opcoes.Logistico);
      p.Saida = saida;
      r.push_back(std::move(p));
      inseriu = true;
    };
    for (const TSetor& s : setores) {
      // Without a containment function every stop counts as outside all sectors.
      const bool dentro = contem && contem(s.Codigo, lat, lon);
      bool janela = false;
      if (opcoes.Vigencia) {
        janela =
            e.DataHoraAlarme >= s.Inicio && s.Fim >= e.DataHoraAlarme && e.CodigoOperacao == veiculo.CodigoOperacao;
        // Remembers that some sector was in force at the stop, whether or not the stop lies inside
        // it.
        naJanela = naJanela || janela;
      }
      if ((dentro && !opcoes.Vigencia) || (opcoes.Vigencia && janela && dentro)) {
        // Set even when Dentro is off, so a stop inside a sector isn't listed as outside. The loop
        // goes on after a match: a stop inside two overlapping sectors can give two rows.
        achou = true;
        if ((!opcoes.Vigencia && opcoes.Dentro) || janela) inserir(&s);
      }
    }
    // With Vigencia, a stop made while a sector was in force but inside none of those gets a row
    // without sector data. Without it, naJanela stays false and Fora alone decides.
    if (!achou && (opcoes.Fora || naJanela)) inserir(nullptr);
    // The end a row took is not a stop of its own.
    if (consome && inseriu) ++i;
  }
  return r;
}

void FiltrarMinimo(std::vector<TParada>& paradas, double minimo) {
  // A zero minimum keeps the whole list, stops of no length included.
  if (minimo == 0) return;
  std::erase_if(paradas, [&](const TParada& p) { return p.Permanencia() < minimo; });
}

// Call it once per vehicle with the same totais. Rows of other vehicles or operations are skipped,
// but repeating a call with the same rows counts them twice.
void TotalizarParadas(std::vector<TTotal>& totais, const std::vector<TParada>& paradas, const TVeiculo& veiculo,
                      double minimo) {
  for (const TParada& p : paradas) {
    if (p.CodigoOperacao != veiculo.CodigoOperacao || p.CodigoVeiculo != veiculo.Codigo) continue;
    // A row without departure adds no time, yet with a zero minimum it still counts as a stop.
    const double duracao = p.Saida == 0 ? 0 : p.Saida - p.Chegada;
    if (minimo > duracao) continue;
    // The key is sector, macro sector, identifier and operation. The remaining fields come from
    // the first row of the group and later rows don't change them.
    auto it = std::find_if(totais.begin(), totais.end(), [&](const TTotal& t) {
      return t.CodigoSetor == p.CodigoSetor && t.CodigoMacroSetor == p.CodigoMacroSetor &&
             IgualSemCaixa(t.Identificador, p.Identificador) && IgualSemCaixa(t.Operacao, p.Operacao);
    });
    if (it == totais.end()) {
      TTotal t;
      t.CodigoSetor = p.CodigoSetor;
      t.CodigoMacroSetor = p.CodigoMacroSetor;
      t.Identificador = p.Identificador;
      t.Operacao = p.Operacao;
      t.Placa = p.Placa;
      t.MacroSetor = p.MacroSetor;
      t.Turno = p.Turno;
      t.GrupoControle = p.GrupoControle;
      t.Frequencia = p.Frequencia;
      t.DescricaoSetor = p.DescricaoSetor;
      t.ApelidoSetor = p.ApelidoSetor;
      totais.push_back(std::move(t));
      // push_back may move the elements, so the iterator is taken again.
      it = totais.end() - 1;
    }
    ++it->QtdParadas;
    it->TotalPermanencia += duracao;
    it->TotTempo = FormatarPermanencia(it->TotalPermanencia);
  }
}

std::string FormatarPermanencia(double dias) {
  // Whole milliseconds, so 0.999... of a second does not fall a second short.
  const auto ms = static_cast<int64_t>(std::llround(dias * 86400000.0));
  const int64_t segundos = ms / 1000;
  // Hours run past 24: 1.5 days prints as 36:00:00.
  return fmt::format("{:02}:{:02}:{:02}", segundos / 3600, segundos / 60 % 60, segundos % 60);
}

TVerificacao VerificarPedido(const TPedido& p) {
  TVerificacao v;
  const auto periodo = p.NoDia
                           ? periodos::VerificarDia(p.Dia, p.HoraInicio, p.HoraFim, false)
                           : periodos::VerificarFaixa(p.DataInicial, p.HoraInicial, p.DataFinal, p.HoraFinal, false);
  // Returns the first failure with the field it concerns; the period and minimum are filled in
  // only after all checks pass.
  const auto falha = [&](const std::string& mensagem, const std::string& campo) {
    v.Mensagem = mensagem;
    v.Campo = campo;
    return v;
  };
  if (!periodo.Mensagem.empty()) return falha(periodo.Mensagem, periodo.Campo);
  if (!p.VeiculoSelecionado) return falha("É obrigatório selecionar pelo menos um veículo!", "grdVeiculos");
  if (!p.Vigencia && !p.Dentro && !p.Fora)
    return falha("É necessário marcar pelo menos um parâmetro de busca!", "chkVigenciaSetor");
  const auto minimo = relatorios::LerHora(p.ParadaMinima);
  if (!minimo) return falha("O tempo de parada mínima está incorreto!", "EdtPermanencia");
  v.Inicio = periodo.Inicio;
  v.Fim = periodo.Fim;
  v.Minimo = *minimo;
  return v;
}

THabilitacao HabilitarParametrosBusca(bool vigencia, bool dentro, bool fora) {
  // Vigencia excludes the other two, which can be combined with each other. With nothing marked
  // all three are enabled.
  return {.Vigencia = !dentro && !fora, .Dentro = !vigencia, .Fora = !vigencia};
}

std::string FiltroVeiculos(int32_t operacao, const std::string& busca) {
  const std::string porOperacao = operacao > 0 ? "CODIGOOPERACAO = " + std::to_string(operacao) : "";
  if (busca.empty()) return porOperacao;
  const std::string q = tabelas::CitarContem(busca);
  // The parentheses keep the ORs together, since AND binds tighter: without them the operation
  // would restrict just the PLACA test. Both criteria empty give an empty filter.
  const std::string texto =
      "(PLACA LIKE " + q + " OR IDENTIFICADOR LIKE " + q + " OR VEICULO LIKE " + q + " OR EMPRESA LIKE " + q + ")";
  return porOperacao.empty() ? texto : porOperacao + " AND " + texto;
}

std::string TextoTurno(const std::string& operacao, const std::string& periodo) {
  return visitas::Cortado(operacao, 15) + " - " + periodo;
}

}  // namespace cliente::pontosparada
