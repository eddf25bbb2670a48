#pragma once
// An alarm event's sound as the tracking screens play it: read once from
// "RastreamentoGeral.SomAlarme" (its file path, or its WAV kept in the database) and played from
// the file unless the sound lies in the database, else from the stored WAV.
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

namespace tabelas {
struct RemoteAdapterDB;
}

namespace cliente {
namespace som {
class TReprodutorSom;
}

struct TAlarmeEventoSom {
  int CodigoAlarmeEvento = 0;
  QByteArray Som;
  bool SomNoBD = false;
  std::string Caminho;
};

// The event's row of the company (an event without one gives an empty record).
TAlarmeEventoSom LerSomAlarmeEvento(const std::shared_ptr<tabelas::RemoteAdapterDB>& adaptador, int codigoAlarmeEvento,
                                    int codigoEmpresa);
// A path names a regular ".wav" file.
bool ArquivoWav(const std::string& caminho);
// The event's file unless its sound lies in the database, else its WAV of more than 1 byte:
// true when one played (the caller falls back to the built-in sound otherwise).
bool TocarSomAlarmeEvento(som::TReprodutorSom& reprodutor, const TAlarmeEventoSom& som);

}  // namespace cliente
