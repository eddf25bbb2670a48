#include "cliente/rastreamento/uRastreamentoItinerariosRegra.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cliente/comum/uRegrasClientes.h"

namespace cliente::rastreamento {

TResultadoAtualizacao AtualizarPorChave(tabelas::Tabela& tela, tabelas::Tabela& servidor, std::string_view chave,
                                        const std::function<void(tabelas::Tabela&)>& aoNovo) {
  TResultadoAtualizacao r;
  const int chaveTela = tela.IndiceCampo(chave), chaveServidor = servidor.IndiceCampo(chave);
  if (chaveTela < 0 || chaveServidor < 0) return r;
  // The fields both copies have, as (screen index, server index), the key left out.
  std::vector<std::pair<int, int>> comuns;
  const auto& campos = tela.Campos();
  for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
    if (i == chaveTela) continue;
    const int j = servidor.IndiceCampo(campos[static_cast<size_t>(i)].Nome);
    if (j >= 0) comuns.emplace_back(i, j);
  }
  const bool filtrado = tela.Filtrado();
  const bool temAtual = tela.NumeroRegistro() > 0;
  const tabelas::Valor atual = temAtual ? tela.ValorCampo(chaveTela) : tabelas::Valor();
  tela.DefinirFiltrado(false);
  // The pairing walks the rows in their natural order (stable while rows are edited, new ones at
  // the end), so a row's number found once stays its number; the screen's order comes back after.
  const std::vector<tabelas::CampoIndice> ordem = tela.Ordenacao();
  const std::string indice = tela.Indice();
  if (!ordem.empty()) tela.OrdenarPor(std::vector<tabelas::CampoIndice>{});
  // The screen's rows by key, read once: a refresh pairs every row of the day, and a search per row
  // would walk the day once for each.
  std::unordered_map<std::string, int> linhas;
  linhas.reserve(static_cast<size_t>(tela.QuantidadeRegistros()));
  for (tela.Primeiro(); !tela.Eof(); tela.Proximo())
    if (const tabelas::Valor& k = tela.ValorCampo(chaveTela); !k.Nulo())
      linhas.emplace(k.ComoTexto(), tela.NumeroRegistro());
  for (servidor.Primeiro(); !servidor.Eof(); servidor.Proximo()) {
    const tabelas::Valor& k = servidor.ValorCampo(chaveServidor);
    if (k.Nulo()) continue;
    const auto achada = linhas.find(k.ComoTexto());
    if (achada != linhas.end()) {
      tela.IrParaRegistro(achada->second);
      bool editando = false;
      for (auto [i, j] : comuns) {
        const tabelas::Valor& novo = servidor.ValorCampo(j);
        if (tela.ValorCampo(i) == novo) continue;
        if (!editando) {
          tela.Editar();
          editando = true;
        }
        tela.DefinirValor(campos[static_cast<size_t>(i)].Nome, novo);
      }
      if (editando) {
        tela.Gravar();
        ++r.Alteradas;
      }
      continue;
    }
    tela.Acrescentar();
    tela.DefinirValor(campos[static_cast<size_t>(chaveTela)].Nome, k);
    for (auto [i, j] : comuns) tela.DefinirValor(campos[static_cast<size_t>(i)].Nome, servidor.ValorCampo(j));
    tela.Gravar();
    linhas.emplace(k.ComoTexto(), tela.NumeroRegistro());
    ++r.Novas;
    if (aoNovo) aoNovo(tela);
  }
  if (!indice.empty())
    tela.DefinirIndice(indice);
  else if (!ordem.empty())
    tela.OrdenarPor(ordem);
  tela.DefinirFiltrado(filtrado);
  if (temAtual && !atual.Nulo()) tela.Localizar(chave, {atual});
  return r;
}

std::optional<TPosicaoMicroGraus> PosicaoDoGeocode(std::string_view resposta) {
  const auto r = cliente::LerRespostaGeocode(resposta);
  if (!r.Unico()) return std::nullopt;
  const auto& c = r.Candidatos.front();
  return TPosicaoMicroGraus{cliente::MicroGrausTruncados(*c.Latitude), cliente::MicroGrausTruncados(*c.Longitude)};
}

}  // namespace cliente::rastreamento
