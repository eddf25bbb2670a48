/*
 * Builds the texts and track pieces for a route's stretches: balloon HTML, type word and colour,
 * export file name, and the parts of a track left after a polygon cut. The functions hold no state
 * and work on their arguments alone; TextoTrecho takes its type word from PalavraTipo, and both
 * uppercase through MaiusculasAscii.
 */
#include "cliente/setores/gis/uRotasGIS.h"

#include <algorithm>
#include <cstring>

#include "cliente/web/modelo/unGoogle.h"

namespace cliente::gis {

std::string MaiusculasAscii(std::string texto) {
  for (char& c : texto)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return texto;
}

std::string PalavraTipo(const std::string& tipo) {
  return MaiusculasAscii(tipo == "DS" ? "Coleta" : tipo == "DN" ? "Deslocamento" : "Manual");
}

std::string CorTipo(const std::string& tipo) { return tipo == "DS" ? "blue" : tipo == "DN" ? "red" : "green"; }

std::string TextoTrecho(const std::string& rota, const std::string& rua, const std::string& transversalInicio,
                        const std::string& transversalFim, long long sequencia, const std::string& tipo,
                        long long distancia) {
  const auto linha = [](const char* rotulo, const std::string& valor) {
    return MaiusculasAscii(rotulo) + ": <b>" + web::EscaparHTML(valor) + "</b><br/>";
  };
  return linha("Rota", rota) + linha("Rua", rua) + linha("T. INÍCIO", transversalInicio) +
         linha("T. FIM", transversalFim) + linha("Sequência", std::to_string(sequencia)) +
         linha("Tipo", PalavraTipo(tipo)) + MaiusculasAscii("Distância") + ": <b>" + std::to_string(distancia) +
         " m</b>";
}

std::string NomeArquivoRota(const std::string& apelido, const std::string& descricao) {
  std::string nome = apelido.empty() ? descricao : apelido + " - " + descricao;
  nome.erase(std::remove_if(nome.begin(), nome.end(),
                            [](char c) {
                              // The unsigned cast matters: where char is signed, the bytes of
                              // accented UTF-8 letters are negative and would otherwise count as
                              // control characters and be dropped.
                              return std::strchr("/\\|?*:<>\"", c) != nullptr || static_cast<unsigned char>(c) < 0x20 ||
                                     c == 0x7f;
                            }),
             nome.end());
  // Trimming comes after the removal because that can expose a new leading dot: "?.norte" becomes
  // ".norte", then "norte".
  const size_t inicio = nome.find_first_not_of(". ");
  nome = inicio == std::string::npos ? std::string() : nome.substr(inicio);
  while (!nome.empty() && (nome.back() == ' ' || nome.back() == '.')) nome.pop_back();
  return nome.empty() ? std::string("rota") : nome;
}

std::vector<std::vector<web::GLatLng>> PartesPorPoligono(const std::vector<web::GLatLng>& pontos,
                                                         const web::GPolygon& poligono, bool manterDentro) {
  std::vector<std::vector<web::GLatLng>> partes;
  std::vector<web::GLatLng> atual;
  for (size_t j = 0; j < pontos.size(); ++j) {
    const bool mantido = poligono.Contem(pontos[j]) == manterDentro;
    if (mantido) {
      // With points out0, in1, in2, out3, in4 and manterDentro true, the parts are {0,1,2,3} and
      // {3,4}: a lone outside point closes one part and opens the next. With false they are {0}
      // plus in1, then {3} plus in4.
      if (atual.empty() && j > 0 && manterDentro) atual.push_back(pontos[j - 1]);
      atual.push_back(pontos[j]);
    } else if (!atual.empty()) {
      atual.push_back(pontos[j]);
      partes.push_back(std::move(atual));
      atual.clear();
    }
  }
  if (!atual.empty()) partes.push_back(std::move(atual));
  return partes;
}

}  // namespace cliente::gis
