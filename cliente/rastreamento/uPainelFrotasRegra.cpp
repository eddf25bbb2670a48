/*
 * Computes the fleet panel's totals in one pass over the sector table, leaving out executed
 * sectors. CalcularQuatroTotais sets the filter, then feeds each row to four TAcumulador objects,
 * which use TMapaChaves to find a key's position in their list of totals. The filter, the
 * filtering switch and the cursor belong to the table passed in, so these functions change them
 * for its other users. The remaining functions build the combo filter, test a row's day and find a
 * started sector.
 */
#include "cliente/rastreamento/uPainelFrotasRegra.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "plataforma/tabelas/filtro.h"

namespace cliente::rastreamento {

namespace {

struct TChave {
  int64_t Codigo, Operacao;
  bool operator==(const TChave&) const = default;
};

// Key to position in the totals, open addressing: a pushed event recomputes the four totals over
// the whole day, and the keys are few, so the probe stays in one cache line or two.
class TMapaChaves {
public:
  // The size must stay a power of two, because the probe wraps with a mask of size minus 1;
  // Crescer keeps this by doubling.
  TMapaChaves() : celulas_(64) {}
  // The position of the key, or `nova` when it was not there (then stored as `nova`).
  size_t Buscar(const TChave& k, size_t nova) {
    // Growing before the search keeps the table at most half full, so the probe below always meets
    // a free cell and ends. With 64 cells, the first call made with 32 keys stored doubles it.
    if ((usadas_ + 1) * 2 > celulas_.size()) Crescer();
    size_t i = Hash(k) & (celulas_.size() - 1);
    while (celulas_[i].Usada) {
      if (celulas_[i].Chave == k) return celulas_[i].Posicao;
      i = (i + 1) & (celulas_.size() - 1);
    }
    celulas_[i] = {k, nova, true};
    ++usadas_;
    return nova;
  }

private:
  struct TCelula {
    TChave Chave{};
    size_t Posicao = 0;
    bool Usada = false;
  };
  static size_t Hash(const TChave& k) {
    uint64_t h = static_cast<uint64_t>(k.Codigo) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.Operacao);
    // The shift folds high bits into the low ones, which are the bits the mask keeps.
    return static_cast<size_t>(h ^ (h >> 29));
  }
  void Crescer() {
    std::vector<TCelula> antigas(celulas_.size() * 2);
    antigas.swap(celulas_);
    // Buscar counts each key again as it is put back, so the count restarts at zero. The doubled
    // table is at most a quarter full at that point, so this cannot grow again midway.
    usadas_ = 0;
    for (const auto& c : antigas)
      if (c.Usada) Buscar(c.Chave, c.Posicao);
  }
  std::vector<TCelula> celulas_;
  size_t usadas_ = 0;
};

std::string FiltroNaoExecutado(const std::string& filtro) {
  const std::string naoExecutado = "SITUACAO <> " + tabelas::Citar(kSituacaoExecutado);
  // The parentheses keep an OR inside the caller's filter from escaping the executed condition.
  return filtro.empty() ? naoExecutado : "(" + filtro + ") AND " + naoExecutado;
}

}  // namespace

std::string FiltroPainelFrotas(std::optional<int64_t> operacao, const std::optional<std::string>& agenda,
                               const std::optional<std::string>& turno, std::optional<int64_t> macroSetor) {
  std::vector<std::string> partes;
  if (operacao) partes.push_back(fmt::format("CODIGOOPERACAO={}", *operacao));
  if (agenda) partes.push_back("AGENDA=" + tabelas::Citar(*agenda));
  if (turno) partes.push_back("TURNO=" + tabelas::Citar(*turno));
  if (macroSetor) partes.push_back(fmt::format("CODIGOMACROSETOR={}", *macroSetor));
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " and ") + p;
  return r;
}

namespace {

// One of the four groupings: a total per key (with the operation but for 'O'), in the order the
// keys are first met.
class TAcumulador {
public:
  // Field indexes are looked up once here, so the same table must be passed to Somar. A letter
  // other than O, S or P means the control group.
  TAcumulador(const tabelas::Tabela& t, char tipo)
      : tipo_(tipo),
        chave_(t.IndiceCampo(tipo == 'O'   ? "CODIGOOPERACAO"
                             : tipo == 'S' ? "CODIGOSTATUS"
                             : tipo == 'P' ? "CODIGOPREFEITURA"
                                           : "CODIGOGRUPOCONTROLE")),
        descricao_(t.IndiceCampo(tipo == 'O'   ? "OPERACAO"
                                 : tipo == 'S' ? "STATUS"
                                 : tipo == 'P' ? "SUB_PREFEITURA"
                                               : "GRUPOCONTROLE")),
        nomeOperacao_(t.IndiceCampo("OPERACAO")) {}

  void Somar(const tabelas::Tabela& t, int64_t operacao) {
    // For 'O' the operation part is fixed at 0, since the code is already the operation. In the
    // other groupings, status 3 under operations 1 and 2 makes two separate totals.
    const TChave k{t.ValorCampo(chave_).ComoInteiro(), tipo_ == 'O' ? 0 : operacao};
    // The list's size is offered as the new key's position, so an unknown key must be followed by
    // exactly one push_back; otherwise the stored positions no longer match the list.
    const size_t i = posicoes_.Buscar(k, totais.size());
    if (i < totais.size()) {
      ++totais[i].Total;
      return;
    }
    TTotalPainel n;
    n.Codigo = k.Codigo;
    n.CodigoOperacao = operacao;
    // The description comes from the first row met with this key; later rows only raise the total.
    n.Descricao = t.ValorCampo(descricao_).ComoTexto();
    if (tipo_ != 'O') n.Descricao += " - " + t.ValorCampo(nomeOperacao_).ComoTexto();
    n.Total = 1;
    totais.push_back(std::move(n));
  }

  std::vector<TTotalPainel> totais;

private:
  char tipo_;
  int chave_, descricao_, nomeOperacao_;
  TMapaChaves posicoes_;
};

}  // namespace

TTotaisPainel CalcularQuatroTotais(tabelas::Tabela& setores, const std::string& filtro) {
  setores.DefinirFiltro(FiltroNaoExecutado(filtro));
  setores.DefinirFiltrado(true);
  TAcumulador o(setores, 'O'), s(setores, 'S'), p(setores, 'P'), g(setores, 'G');
  const int iOperacao = setores.IndiceCampo("CODIGOOPERACAO");
  TTotaisPainel r;
  for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
    const int64_t operacao = setores.ValorCampo(iOperacao).ComoInteiro();
    o.Somar(setores, operacao);
    s.Somar(setores, operacao);
    p.Somar(setores, operacao);
    g.Somar(setores, operacao);
    // Each row adds one to every grouping, so each of the four lists sums to this count.
    ++r.EmOperacao;
  }
  // Filtering is switched off but the filter text stays set, and an earlier filter is not put
  // back. A caller that needs its own must set it again.
  setores.DefinirFiltrado(false);
  r.Operacao = std::move(o.totais);
  r.Status = std::move(s.totais);
  r.SubPrefeitura = std::move(p.totais);
  r.GrupoControle = std::move(g.totais);
  return r;
}

std::vector<TTotalPainel> CalcularTotaisPainel(tabelas::Tabela& setores, char tipo, const std::string& filtro) {
  // All four groupings are computed to return one, so a caller needing several should use
  // CalcularQuatroTotais directly.
  auto r = CalcularQuatroTotais(setores, filtro);
  return tipo == 'O'   ? std::move(r.Operacao)
         : tipo == 'S' ? std::move(r.Status)
         : tipo == 'P' ? std::move(r.SubPrefeitura)
                       : std::move(r.GrupoControle);
}

int ContarEmOperacao(tabelas::Tabela& setores, const std::string& filtro) {
  setores.DefinirFiltro(FiltroNaoExecutado(filtro));
  setores.DefinirFiltrado(true);
  // The count is taken while the filter is on, which is why filtering is switched off only
  // afterwards.
  const int n = setores.QuantidadeRegistros();
  setores.DefinirFiltrado(false);
  return n;
}

bool SetorNaDataDoPainel(double dataHoraPrevisto, double dataPainel, double hoje) {
  const double dia = std::floor(dataPainel);
  // The floor drops the time of day, so 45000.75 belongs to panel day 45000. A planned time of 0
  // means none is set, and such a sector appears only when the panel shows today.
  return dataHoraPrevisto == 0 ? std::floor(hoje) == dia : std::floor(dataHoraPrevisto) == dia;
}

bool LocalizarSetorIniciado(tabelas::Tabela& programacao, int64_t codigoSetor, int64_t codigoVeiculo) {
  // The exact pair is tried first, because the search by sector alone may stop at a row of another
  // vehicle. After the fallback succeeds, the caller cannot assume the current row has
  // codigoVeiculo.
  if (programacao.Localizar("CODIGOSETOR;CODIGOVEICULO", {tabelas::Valor(codigoSetor), tabelas::Valor(codigoVeiculo)}))
    return true;
  return programacao.Localizar("CODIGOSETOR", {tabelas::Valor(codigoSetor)});
}

}  // namespace cliente::rastreamento
