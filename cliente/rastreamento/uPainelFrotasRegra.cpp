#include "cliente/rastreamento/uPainelFrotasRegra.h"

#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "plataforma/tabelas/filtro.h"

namespace cliente::rastreamento {

namespace {

struct TChave {
  int64_t Codigo, Operacao;
  bool operator==(const TChave&) const = default;
};
struct THashChave {
  size_t operator()(const TChave& k) const noexcept {
    return std::hash<int64_t>()(k.Codigo) * 1000003u ^ std::hash<int64_t>()(k.Operacao);
  }
};

std::string FiltroNaoExecutado(const std::string& filtro) {
  const std::string naoExecutado = "SITUACAO <> " + tabelas::Citar(kSituacaoExecutado);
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

std::vector<TTotalPainel> CalcularTotaisPainel(tabelas::Tabela& setores, char tipo, const std::string& filtro) {
  const char* campoChave = tipo == 'O'   ? "CODIGOOPERACAO"
                           : tipo == 'S' ? "CODIGOSTATUS"
                           : tipo == 'P' ? "CODIGOPREFEITURA"
                                         : "CODIGOGRUPOCONTROLE";
  const char* campoDescricao = tipo == 'O'   ? "OPERACAO"
                               : tipo == 'S' ? "STATUS"
                               : tipo == 'P' ? "SUB_PREFEITURA"
                                             : "GRUPOCONTROLE";
  std::vector<TTotalPainel> r;
  std::unordered_map<TChave, size_t, THashChave> posicoes;
  setores.DefinirFiltro(FiltroNaoExecutado(filtro));
  setores.DefinirFiltrado(true);
  const int iChave = setores.IndiceCampo(campoChave), iDescricao = setores.IndiceCampo(campoDescricao),
            iOperacao = setores.IndiceCampo("CODIGOOPERACAO"), iNomeOperacao = setores.IndiceCampo("OPERACAO");
  for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
    const int64_t operacao = setores.ValorCampo(iOperacao).ComoInteiro();
    const TChave k{setores.ValorCampo(iChave).ComoInteiro(), tipo == 'O' ? 0 : operacao};
    auto [it, novo] = posicoes.try_emplace(k, r.size());
    if (!novo) {
      ++r[it->second].Total;
      continue;
    }
    TTotalPainel t;
    t.Codigo = k.Codigo;
    t.CodigoOperacao = operacao;
    t.Descricao = setores.ValorCampo(iDescricao).ComoTexto();
    if (tipo != 'O') t.Descricao += " - " + setores.ValorCampo(iNomeOperacao).ComoTexto();
    t.Total = 1;
    r.push_back(std::move(t));
  }
  setores.DefinirFiltrado(false);
  return r;
}

int ContarEmOperacao(tabelas::Tabela& setores, const std::string& filtro) {
  setores.DefinirFiltro(FiltroNaoExecutado(filtro));
  setores.DefinirFiltrado(true);
  const int n = setores.QuantidadeRegistros();
  setores.DefinirFiltrado(false);
  return n;
}

bool SetorNaDataDoPainel(double dataHoraPrevisto, double dataPainel, double hoje) {
  const double dia = std::floor(dataPainel);
  return dataHoraPrevisto == 0 ? std::floor(hoje) == dia : std::floor(dataHoraPrevisto) == dia;
}

bool LocalizarSetorIniciado(tabelas::Tabela& programacao, int64_t codigoSetor, int64_t codigoVeiculo) {
  if (programacao.Localizar("CODIGOSETOR;CODIGOVEICULO", {tabelas::Valor(codigoSetor), tabelas::Valor(codigoVeiculo)}))
    return true;
  return programacao.Localizar("CODIGOSETOR", {tabelas::Valor(codigoSetor)});
}

}  // namespace cliente::rastreamento
