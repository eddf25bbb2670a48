/*
 * Turns the seven texts into values in two passes, the times first and the whole numbers after,
 * through parsers that give an empty optional for a text they cannot read. Each value goes into a
 * local configuration that is handed out only once the last text has been read, so a refusal
 * carries a message and no values. The other direction formats a day fraction for display, and a
 * separate routine replaces one speed table with the rows of another.
 */
#include "cliente/roteirizacao/uRoteirizadorConfiguracao.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace cliente::roteirizacao::uRoteirizadorConfiguracao {

namespace {

// Blanks and underscores go only from the two ends: "_8" gives "8", while "1_2" keeps its
// underscore and then fails as a number.
std::string Aparado(const std::string& s) {
  const size_t i = s.find_first_not_of(" _");
  if (i == std::string::npos) return {};
  const size_t f = s.find_last_not_of(" _");
  return s.substr(i, f - i + 1);
}

std::optional<int> Inteiro(const std::string& texto) {
  const std::string s = Aparado(texto);
  int v = 0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first foreign character without an error, so the end pointer is
  // compared too; otherwise "12x" would read as 12.
  if (s.empty() || erro != std::errc{} || fim != s.data() + s.size()) return std::nullopt;
  return v;
}

// "hh:nn" (the edits' masks leave blanks or "_" where nothing was typed): hours 0-23, minutes 0-59.
std::optional<double> Hora(const std::string& texto) {
  const std::string s = Aparado(texto);
  const size_t p = s.find(':');
  if (p == std::string::npos) return std::nullopt;
  const std::optional<int> h = Inteiro(s.substr(0, p));
  const std::optional<int> m = Inteiro(s.substr(p + 1));
  // The hour may have one digit but the minutes need two: "8:05" gives 485 / 1440, and "8:5" is
  // refused.
  if (!h || !m || *h < 0 || *h > 23 || *m < 0 || *m > 59 || s.substr(0, p).size() > 2 || s.substr(p + 1).size() != 2)
    return std::nullopt;
  return (*h * 60 + *m) / 1440.0;
}

}  // namespace

TLeitura LerConfiguracao(const TTextosConfiguracao& t) {
  TLeitura r;
  TConfiguracao c;
  // Each row ties a label to its text and, by reference, to the field of `c` it fills, so the loop
  // writes straight into the configuration.
  const struct {
    const char* Rotulo;
    const std::string& Texto;
    double& Destino;
  } horas[] = {{"Horário de Deslocamento", t.HoraInicioDeslocamento, c.HoraInicioDeslocamento},
               {"Horário de Deslocamento (até)", t.HoraTerminoDeslocamento, c.HoraTerminoDeslocamento},
               {"Tempo de Tolerância", t.TempoTolerancia, c.TempoTolerancia},
               {"Tempo Máximo de Espera", t.TempoMaximoEspera, c.TempoMaximoEspera},
               {"Tempo de Permanência Padrão", t.TempoPermanenciaDefault, c.TempoPermanenciaDefault}};
  for (const auto& h : horas) {
    const std::optional<double> v = Hora(h.Texto);
    if (!v) {
      r.Mensagem = fmt::format("{}: \"{}\" não é um horário válido (hh:mm).", h.Rotulo, h.Texto);
      return r;
    }
    h.Destino = *v;
  }
  const struct {
    const char* Rotulo;
    const std::string& Texto;
    int& Destino;
  } inteiros[] = {{"Máx. Nós Filhos Pesquisados", t.MaxFilhosPesquisados, c.MaxFilhosPesquisados},
                  {"Máx. Nós Internos Pesquisados", t.MaxNosPesquisados, c.MaxNosPesquisados}};
  for (const auto& n : inteiros) {
    const std::optional<int> v = Inteiro(n.Texto);
    // A breadth limit below 1 leaves the search no child to follow.
    if (!v || *v < 1) {
      r.Mensagem = fmt::format("{}: \"{}\" não é um número inteiro maior que zero.", n.Rotulo, n.Texto);
      return r;
    }
    n.Destino = *v;
  }
  r.Valores = c;
  return r;
}

std::string TextoHora(double diaFracao) {
  // Rounding to whole minutes comes first, so a fraction stored slightly below 08:05 does not show
  // as 08:04. A value that rounds to 1440 minutes wraps to "00:00".
  const long long minutos = std::llround(diaFracao * 1440);
  return fmt::format("{:02}:{:02}", (minutos / 60) % 24, minutos % 60);
}

// The two vectors must be different objects, because the clear would empty the source before it is
// read.
void CopiarTabelaModelo(const std::vector<TLinhaVelocidade>& modelo, std::vector<TLinhaVelocidade>& itinerario) {
  itinerario.clear();
  for (const TLinhaVelocidade& l : modelo)
    itinerario.push_back({l.Descricao, l.DistanciaPercorrida, l.VelocidadeMedia, l.DeltaDistancia});
}

}  // namespace cliente::roteirizacao::uRoteirizadorConfiguracao
