#pragma once
// What the command threads of the CAN, RFID and Mifare servers share on top of the core's thread:
// the decoding context and the join of a downloaded alarm (card-event) transfer.
#include <string>

#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uThreadProcessador.h"

class TThreadPeriferico : public TThreadProcessador {
public:
  using TThreadProcessador::TThreadProcessador;

protected:
  TContextoDecodificacao Contexto();
  // Waits a little for the last packets (at most 4 x 500 ms while the current packet is not the
  // total); true when every expected packet arrived.
  bool AguardarPacotes();
  // The alarm packets' data (bytes 11 on of each stored packet) joined; true when the transfer is
  // whole: the last packet's number is the total, the total the stored count, and the lengths the
  // packets announced (bytes 7-8) add up to the joined length.
  bool JuntarAlarmes(std::string& dados);
  // Builds the command bytes with `montar` after the core's generic pass; a text that does not
  // convert leaves nothing to write (the command fails instead of writing half of it).
  template <class F>
  void Montar(const std::string& rotulo, F&& montar) {
    try {
      montar();
    } catch (const std::exception& e) {
      fConversaoFalhou = true;
      DadosComando.clear();
      Log(rotulo + IdentificadorComando + ": " + e.what(), stError);
    }
  }
};
