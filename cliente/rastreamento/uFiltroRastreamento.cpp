#include "cliente/rastreamento/uFiltroRastreamento.h"

#include <algorithm>
#include <charconv>

namespace cliente::rastreamento {

std::vector<int> LerCodigosSelecao(std::string_view texto) {
  std::vector<int> codigos;
  size_t inicio = 0;
  // The comparison includes the end so that an empty last item is still visited; it fails to parse
  // and is dropped. With no comma left, `fim` is the text's size and the next start passes it,
  // ending the loop.
  while (inicio <= texto.size()) {
    const size_t fim = std::min(texto.find(',', inicio), texto.size());
    std::string_view item = texto.substr(inicio, fim - inicio);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    int codigo = 0;
    const auto [p, erro] = std::from_chars(item.data(), item.data() + item.size(), codigo);
    // A number too large for int reports an error and is left out as well.
    if (erro == std::errc() && p != item.data()) codigos.push_back(codigo);
    inicio = fim + 1;
  }
  return codigos;
}

std::string JuntarCodigos(const std::vector<int>& codigos) {
  std::string texto;
  for (int c : codigos) {
    if (!texto.empty()) texto += ',';
    texto += std::to_string(c);
  }
  return texto;
}

std::string FiltroTabela(TModoFiltro modo, const std::vector<int>& codigos) {
  if (codigos.empty()) return {};
  return std::string(modo == TModoFiltro::Operacoes ? "CODIGOOPERACAO" : "CODIGOGRUPOCONTROLE") + " IN (" +
         JuntarCodigos(codigos) + ")";
}

bool MarcadorPassa(bool filtrando, TModoFiltro modo, const std::vector<int>& selecionados,
                   const std::vector<int>& operacoesVeiculo, int grupoVeiculo) {
  // With filtering on and nothing selected, no marker passes in either mode.
  if (!filtrando) return true;
  auto selecionado = [&](int c) {
    return std::find(selecionados.begin(), selecionados.end(), c) != selecionados.end();
  };
  if (modo == TModoFiltro::GruposControle) return selecionado(grupoVeiculo);
  return std::any_of(operacoesVeiculo.begin(), operacoesVeiculo.end(), selecionado);
}

void AplicarCliqueTodos(std::vector<bool>& marcados, bool& todosMarcados) {
  if (marcados.empty()) return;
  if (marcados[0] && !todosMarcados) {
    std::fill(marcados.begin(), marcados.end(), true);
    todosMarcados = true;
  } else if (!marcados[0] && todosMarcados) {
    std::fill(marcados.begin(), marcados.end(), false);
    todosMarcados = false;
  }
  if (marcados[0] && std::find(marcados.begin() + 1, marcados.end(), false) != marcados.end()) {
    marcados[0] = false;
    todosMarcados = false;
  }
}

}  // namespace cliente::rastreamento
