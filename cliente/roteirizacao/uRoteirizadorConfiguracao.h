#pragma once
// The route planner settings dialog's rules without its widgets: the seven edits read back as
// times and whole numbers (a text that does not read is refused with a message naming its field,
// and nothing is stored), and the template's speed rows copied into the itinerary's own table when
// the itinerary leaves its template. No Qt.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace cliente::roteirizacao::uRoteirizadorConfiguracao {

// The edits in the dialog's order, as typed ("hh:nn" for the five times).
struct TTextosConfiguracao {
  std::string HoraInicioDeslocamento, HoraTerminoDeslocamento, TempoTolerancia, TempoMaximoEspera,
      TempoPermanenciaDefault, MaxFilhosPesquisados, MaxNosPesquisados;
};

// The values stored in the itinerary's settings row (times as day fractions).
struct TConfiguracao {
  double HoraInicioDeslocamento = 0, HoraTerminoDeslocamento = 0, TempoTolerancia = 0, TempoMaximoEspera = 0,
         TempoPermanenciaDefault = 0;
  int MaxFilhosPesquisados = 0, MaxNosPesquisados = 0;
};

struct TLeitura {
  std::optional<TConfiguracao> Valores;
  std::string Mensagem;  // when refused: which field and why
};
TLeitura LerConfiguracao(const TTextosConfiguracao& t);
// A time as the edits show it ("hh:nn").
std::string TextoHora(double diaFracao);

// A speed row of a template or of the itinerary.
struct TLinhaVelocidade {
  std::string Descricao;
  int DistanciaPercorrida = 0;
  int VelocidadeMedia = 0;
  double DeltaDistancia = 0;
};
// The itinerary's table emptied and given a copy of each template row's values.
void CopiarTabelaModelo(const std::vector<TLinhaVelocidade>& modelo, std::vector<TLinhaVelocidade>& itinerario);

}  // namespace cliente::roteirizacao::uRoteirizadorConfiguracao
