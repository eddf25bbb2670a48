#pragma once
// The road-show file and what an import makes of it, without the screen's tables: the import
// screen feeds its matching tables in through the two lookups and writes what comes back into its
// itineraries, stops and divergences.
//
// The file: Windows-1252 text, lines ending CR LF or LF, one stop a line, fixed columns (1-based):
// 1-9 the customer's or reference's key, 10-11 the stop's position, 12-18 the vehicle's plate,
// 19 not read, 20-23 and 24-27 the window's start and end as HHMM. A line whose position or times
// are not numbers, or that is short of its columns, stops the import there (ERoadShow names it).
//
//   auto linhas = LinhasRoadShow(bytesDoArquivo);
//   TResultadoRoadShow r = ImportarRoadShow(linhas, veiculoDaPlaca, pontoDaChave);
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cliente::roteirizacao {

class ERoadShow : public std::runtime_error {
public:
  ERoadShow(int linha, const std::string& texto) : std::runtime_error(texto), Linha(linha) {}
  int Linha;
};

struct TLinhaRoadShow {
  std::string Chave;
  int Posicao = 0;
  std::string Placa;
  double Inicio = 0, Termino = 0;  // times of day, fractions of a day
};

// The file's lines, as UTF-8 (the last line may lack its end).
std::vector<std::string> LinhasRoadShow(std::string_view bytes);
// One line cut into its fields; `numero` (from 1) names it in the error.
TLinhaRoadShow LerLinhaRoadShow(std::string_view linha, int numero);
// The plate without its first "-" (ABC-1234 becomes ABC1234), as the file writes plates.
std::string PlacaSemHifen(std::string placa);
// The end of an itinerary from its day and window: a day later when the window ends before it
// starts (22:00 to 02:00 ends the next day). Date-times in days.
double TerminoItinerario(double data, double inicio, double termino);

struct TPontoRoadShow {
  int Codigo = 0;
  bool Referencia = false;  // a reference point, else a customer
  std::string Descricao;
};
struct TParadaRoadShow {
  int Codigo = 0;
  bool Referencia = false;
  std::string Descricao;
  int Posicao = 0;
  double JanelaInicio = 0, JanelaTermino = 0, Permanencia = 0;
};
struct TItinerarioRoadShow {
  std::string Placa;
  int CodigoVeiculo = 0;
  std::vector<TParadaRoadShow> Paradas;
};
struct TDivergenciaRoadShow {
  std::string Codigo;     // the plate or the key
  std::string Descricao;  // "Veículo Não Encontrado", "Cliente Não Encontrado"
};
struct TResultadoRoadShow {
  std::vector<TItinerarioRoadShow> Itinerarios;
  std::vector<TDivergenciaRoadShow> Divergencias;
  int Linhas = 0, Paradas = 0;
  // A line that could not be read ended the import there: its number and the message naming it
  // (what came before it is kept); 0 and empty when every line was read.
  int LinhaErro = 0;
  std::string Erro;
};

// Every line in order: a vehicle (plate -> code, -1 unknown) and a point (key -> the caller's
// point, null unknown) for each; an unknown one is one divergence per plate or key and its line is skipped; a
// new itinerary whenever the plate differs from the last itinerary's; a point once per plate; a
// stop whose position repeats the last stop's of the same plate takes the next one. A line that
// cannot be read ends the run there (LinhaErro, Erro).
TResultadoRoadShow ImportarRoadShow(const std::vector<std::string>& linhas,
                                    const std::function<int(const std::string& placa)>& veiculo,
                                    const std::function<const TPontoRoadShow*(const std::string& chave)>& ponto);

}  // namespace cliente::roteirizacao
