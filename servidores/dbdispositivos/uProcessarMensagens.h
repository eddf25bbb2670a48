#pragma once
// TProcessarMensagens: the text messages between drivers and dispatchers ("AdicionarMensagemHistorico"
// from the keypad server). Each message gets its vehicle, the vehicle's active travel plan (status
// 2) and that plan's driver, and the operator's name; it is stored in MENSAGENS and, once
// committed, handed to the command-status outlet, which sends it to the application server
// ("InformarNovasMensagens" to "DBClient"). A message whose serial leads to no vehicle is neither
// stored nor sent. A message's broker message is acknowledged once its row is committed (or it is
// dropped for good); a lost database leaves the cycle's messages queued, unacknowledged.
// A message that comes again (the store or the keypad server stopped before acknowledging it)
// carries the identifier of its send (IdentificadorEnvio): one already stored under it is neither
// stored nor sent again.
#include <memory>
#include <string>
#include <vector>

#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

struct TMensagemHistorico {
  std::string NumeroSerie, Tecnologia, Origem, Mensagem, ResultadoComando;
  int32_t CodigoUsuario = 0;
  std::shared_ptr<void> Conclusao;
  std::string IdentificadorEnvio;  // empty: nothing tells a copy from another send
};

class TProcessarMensagens : public TProcessar {
public:
  TProcessarMensagens(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarMensagens() override;
  void AdicionarMensagemHistorico(const std::string& numeroSerie, const std::string& tecnologia,
                                  const std::string& origem, const std::string& mensagem,
                                  const std::string& resultadoComando, int32_t codigoUsuario,
                                  std::shared_ptr<void> conclusao = {}, std::string identificadorEnvio = {});
  uint64_t MensagensGravadas() const { return gravadas_.load(); }
  // Copies of a send already stored, set aside.
  uint64_t MensagensRepetidas() const { return repetidas_.load(); }

protected:
  void Processar() override;
  void AoPerderConexao() override;

private:
  void ProcessarMensagemHistorico();
  std::vector<TMensagemHistorico> fila_;  // SecaoCritica
  std::unique_ptr<plataforma::bd::TComando> insercao_, operador_, veiculo_, envio_;
  std::atomic<uint64_t> gravadas_{0}, repetidas_{0};
};

}  // namespace dbd
