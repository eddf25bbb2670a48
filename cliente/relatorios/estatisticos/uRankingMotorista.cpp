/*
 * Turns the report service's answer into the two local tables the driver ranking prints. For each
 * statistics detail, the shared scoring functions classify the events, derive the driver's
 * efficiency and score the excesses. The excess rows are batched at once, while the statistics
 * rows wait in a vector, because their places are known only after every detail has been scored.
 * Sorting that vector then yields the order and the POSICAO written to `cdsEstatisticos`.
 * `Impressa` and `TextoPontuacao` keep no state and work on values the caller passes in.
 */
#include "cliente/relatorios/estatisticos/uRankingMotorista.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace est = estatistica;
using tabelas::TipoCampo;

TMontagemRanking::TMontagemRanking() : cdsEstatisticos("cdsEstatisticos"), cdsExcessos("cdsExcessos") {
  cdsEstatisticos.CriarLocal({{"POSICAO", TipoCampo::Inteiro},
                              {"ANALISEFAIXAVERDE", TipoCampo::DataHora},
                              {"DENTROFAIXAVERDE", TipoCampo::DataHora},
                              {"PFV", TipoCampo::Decimal},
                              {"PONTUACAO", TipoCampo::Decimal},
                              {"PK", TipoCampo::Inteiro},
                              {"MOTORISTA", TipoCampo::Texto, 150},
                              {"DATAHORA_INICIO", TipoCampo::DataHora},
                              {"DATAHORA_TERMINO", TipoCampo::DataHora}});
  cdsExcessos.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                          {"POSICAO", TipoCampo::Inteiro},
                          {"IDENTIFICADOR", TipoCampo::Texto, 120},
                          {"TOTAL", TipoCampo::Inteiro},
                          {"PERCENTUAL", TipoCampo::Decimal},
                          {"PESO", TipoCampo::Inteiro},
                          {"REGISTRADO", TipoCampo::DataHora},
                          {"PERMITIDO", TipoCampo::DataHora},
                          {"EXCEDIDO", TipoCampo::DataHora},
                          {"DESCONTO", TipoCampo::Decimal},
                          {"PK", TipoCampo::Inteiro}});
}

void TMontagemRanking::Esvaziar() { EsvaziarLocais({&cdsEstatisticos, &cdsExcessos}); }

// Both tables are emptied first, so a second call replaces the previous ranking instead of adding
// to it. Null entries, entries without a statistics list and null details are skipped; a skipped
// entry still uses up its index `p`, so PK may have gaps.
bool TMontagemRanking::MontarRanking(const sdb::ListaEstatisticos& resposta, TDateTime inicio, TDateTime fim) {
  Esvaziar();
  const auto& v = est::VarianteRanking();
  struct TLinha {
    int32_t Pk;
    std::string Motorista;
    TDateTime Analise, Dentro;
    double Pfv, Pontuacao;
  };
  // Rows are held here in answer order, one per detail, so a driver with two details takes two
  // places in the ranking.
  std::vector<TLinha> linhas;
  TLote excessos(cdsExcessos);
  for (int32_t p = 0; p < resposta.GetCount(); ++p) {
    const sdb::TEstatistico* ent = resposta.GetItems(p);
    if (!ent || !ent->Estatisticos) continue;
    for (int32_t k = 0; k < ent->Estatisticos->GetCount(); ++k) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(k);
      if (!d) continue;
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      // A detail without any event keeps the one blank excess row ClassificarEventos gives it.
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      // Each statistics row is scored from its own excess rows only.
      const double pontos = est::Pontuar(c.Excessos, c.AnaliseFaixaVerde, pfv, v);
      // `Pontuar` must already have run, since it fills the allowed, exceeded and discounted
      // values of these rows. The size is read before the push below, so it equals the index this
      // detail's row is about to take: 0 for the first, counted across all entries.
      AcrescentarExcessos(excessos, c.Excessos, static_cast<int64_t>(linhas.size()), p);
      linhas.push_back({p, ent->Motorista, c.AnaliseFaixaVerde, c.DentroFaixaVerde, pfv, pontos});
    }
  }
  excessos.Carregar();
  // Indices are sorted rather than the rows. Scores 80, 95, 80 give the order 1, 0, 2 and so the
  // places 1, 2, 3: a tie keeps the answer's order but does not share a place.
  std::vector<size_t> ordem(linhas.size());
  std::iota(ordem.begin(), ordem.end(), size_t{0});
  std::stable_sort(ordem.begin(), ordem.end(),
                   [&](size_t a, size_t b) { return linhas[a].Pontuacao > linhas[b].Pontuacao; });
  TLote estatisticos(cdsEstatisticos);
  int posicao = 0;
  for (size_t i : ordem) {
    const TLinha& l = linhas[i];
    estatisticos.Acrescentar();
    estatisticos.DefinirValor("POSICAO", ++posicao);
    estatisticos.DefinirValor("ANALISEFAIXAVERDE", l.Analise);
    estatisticos.DefinirValor("DENTROFAIXAVERDE", l.Dentro);
    estatisticos.DefinirValor("PFV", l.Pfv);
    estatisticos.DefinirValor("PONTUACAO", l.Pontuacao);
    estatisticos.DefinirValor("PK", l.Pk);
    // Cut to the 150 declared for the MOTORISTA field.
    estatisticos.DefinirValor("MOTORISTA", l.Motorista.size() > 150 ? l.Motorista.substr(0, 150) : l.Motorista);
    estatisticos.DefinirValor("DATAHORA_INICIO", inicio);
    estatisticos.DefinirValor("DATAHORA_TERMINO", fim);
  }
  estatisticos.Carregar();
  // Leaves the table on the first place, ready to be read from the top.
  cdsEstatisticos.Primeiro();
  return !linhas.empty();
}

// With `top` 10, place 10 can print and place 11 cannot. The zero test applies to the unrounded
// score, so 0.001 still counts as above zero although it prints as zero.
bool TMontagemRanking::Impressa(int posicao, double pontuacao, int top, bool desconsiderarZerados) {
  if (posicao > top) return false;
  return !desconsiderarZerados || pontuacao > 0;
}

std::string TMontagemRanking::TextoPontuacao(double pontuacao) { return plataforma::FormatFloat("#0.00", pontuacao); }

}  // namespace cliente
