#pragma once
// The sound of a new alarm, one rule for every tracking screen that rings them (the fleet screen,
// the sector screen): the event's WAV stored in the database, else its file when that is a
// regular ".wav" file, else the operation's sound of the alarm's priority (10 low, 20 medium, 30
// high; its file, else its WAV stored), else the built-in sound; the first that plays wins. A path
// from the database is never played unless it names a regular ".wav" file.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace tabelas {
struct RemoteAdapterDB;
}

namespace cliente {

class TdmPrincipal;
namespace som {
class TReprodutorSom;
}

class TSonsAlarmes {
public:
  explicit TSonsAlarmes(TdmPrincipal& dm) : dm_(dm) {}

  // An operation's alarm sounds ("RastreamentoGeral.OperacoesRasteamento"), low, medium and high.
  struct TOperacoesSom {
    int Codigo = 0;
    bool SomNoBD = false;
    std::array<QByteArray, 3> Som;
    std::array<std::string, 3> Caminho;
  };
  // An alarm event's sound as "RastreamentoGeral.SomAlarme" held it the first time the event rang;
  // kept (never read again) while the screen is open.
  struct TAlarmeEventoSom {
    int CodigoAlarmeEvento = 0;
    QByteArray Som;
    bool SomNoBD = false;
    std::string Caminho;
  };

  // The user's operations' sounds read again (errors logged, none kept then).
  void CarregarOperacoes();
  // Plays the alarm's sound on `reprodutor` by the rule above; the event's sound is read the first
  // time it rings.
  void Tocar(som::TReprodutorSom& reprodutor, int CodigoAlarmeEvento, int CodigoOperacao = 0, int Prioridade = 0);

  std::vector<TOperacoesSom> Operacoes;
  std::map<int, TAlarmeEventoSom> Eventos;

private:
  TdmPrincipal& dm_;
};

// A path from the database plays only when it names a regular ".wav" file.
bool ArquivoWavRegular(const std::string& caminho);

// One event's sound read and played on its own (the forecast screens ring it this way).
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
