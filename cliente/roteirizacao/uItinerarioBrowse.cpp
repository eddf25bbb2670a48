#include "cliente/roteirizacao/uItinerarioBrowse.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "plataforma/tabelas/filtro.h"

#include <fmt/format.h>

namespace cliente::roteirizacao::uItinerarioBrowse {

const char* const kPerguntaDadosVeiculo =
    "Os campos \"Consumo Médio\" e \"Velocidade Média\" devem estar preenchidos no cadastro do veículo. Deseja "
    "informá-los agora?";
const char* const kSemPermissaoVeiculo = "Você não tem permissão para alterar os dados deste veículo!";

std::string DataPrevista(std::optional<int> diaSemana, TDateTime dataHoraInicio) {
  static const char* const kDias[] = {"Todo Domingo", "Toda Segunda", "Toda Terça", "Toda Quarta",
                                      "Toda Quinta",  "Toda Sexta",   "Todo Sábado"};
  if (diaSemana) return *diaSemana >= 0 && *diaSemana <= 6 ? kDias[*diaSemana] : "";
  return plataforma::FormatarDataHora("dd/mm/yyyy", dataHoraInicio);
}

std::string RotuloVeiculo(const std::string& identificador, const std::string& placa, const std::string& descricao) {
  return fmt::format("[{}] {} - {}", identificador, placa, descricao);
}

TAbertura AberturaPorTipo(const std::string& tipo) {
  if (tipo == "R" || tipo == "D" || tipo == "S") return TAbertura::Roteirizador;
  if (tipo == "U" || tipo == "I") return TAbertura::RoteirizadorUrbano;
  return TAbertura::Nada;
}

bool FaltamDadosVeiculo(std::optional<double> consumoMedio, std::optional<double> velocidadeMedia) {
  return !consumoMedio || !velocidadeMedia || !(*consumoMedio > 0) || !(*velocidadeMedia > 0);
}

std::string HoraRelatorio(TDateTime t) {
  const plataforma::PartesDataHora p = plataforma::Decodificar(t);
  return fmt::format("{:02}h{:02}m", p.hora, p.minuto);
}

std::string PermanenciaRelatorio(double permanencia) {
  const plataforma::PartesDataHora p = plataforma::Decodificar(permanencia);
  if (permanencia >= 1.0 / 24) return fmt::format("{:02}h{:02}m", p.hora, p.minuto);
  return fmt::format("{:02}m{:02}s", p.minuto, p.segundo);
}

namespace {

// The first `n` characters of a UTF-8 text (whole characters, never a cut one).
std::string Primeiros(const std::string& s, size_t n, bool& cortado) {
  size_t i = 0, caracteres = 0;
  while (i < s.size() && caracteres < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    ++caracteres;
  }
  if (i > s.size()) i = s.size();
  cortado = i < s.size();
  return s.substr(0, i);
}

}  // namespace

std::string LinhaEndereco(const std::string& rua, int numero, const std::string& bairro, const std::string& cidade,
                          const std::string& estado) {
  std::string linha;
  if (!rua.empty()) linha += rua + (numero > 0 ? ", " + std::to_string(numero) : std::string()) + " ";
  if (!bairro.empty()) linha += bairro + " ";
  if (!cidade.empty() || !estado.empty()) linha += " " + cidade + " - " + estado;
  bool cortado = false;
  std::string texto = Primeiros(linha, 85, cortado);
  if (cortado) texto += " ... ";
  return "(" + texto + ")";
}

std::string DobrarAcentos(const std::string& texto) {
  // Each accented letter and the plain one it becomes.
  static constexpr std::pair<std::string_view, char> kTroca[] = {
      {"à", 'a'}, {"â", 'a'}, {"ê", 'e'}, {"ô", 'o'}, {"û", 'u'}, {"ã", 'a'}, {"õ", 'o'},
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"ü", 'u'},
      {"À", 'A'}, {"Â", 'A'}, {"Ê", 'E'}, {"Ô", 'O'}, {"Û", 'U'}, {"Ã", 'A'}, {"Õ", 'O'},
      {"Á", 'A'}, {"É", 'E'}, {"Í", 'I'}, {"Ó", 'O'}, {"Ú", 'U'}, {"Ç", 'C'}, {"Ü", 'U'}};
  std::string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    bool trocou = false;
    if (static_cast<unsigned char>(texto[i]) >= 0x80)
      for (const auto& [de, para] : kTroca)
        if (texto.compare(i, de.size(), de) == 0) {
          r += para;
          i += de.size();
          trocou = true;
          break;
        }
    if (!trocou) r += texto[i++];
  }
  return r;
}

std::string FiltroLocalidades(int estado, const std::string& texto) {
  std::string filtro;
  if (estado != -1) filtro = "(CODIGOESTADO = " + std::to_string(estado) + ")";
  std::string t = texto;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  t.erase(0, i);
  if (!t.empty()) {
    const std::string condicao = "(DESCRICAOSEMACENTO LIKE " + tabelas::CitarContem(DobrarAcentos(t)) + ")";
    filtro = filtro.empty() ? condicao : filtro + " AND " + condicao;
  }
  return filtro;
}

}  // namespace cliente::roteirizacao::uItinerarioBrowse
