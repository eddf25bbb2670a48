#pragma once
// One keypad message being handled: the decoders of every header code and what they send. Made
// (with std::make_shared) by the request handler for one message and dropped when it returns;
// it is also the requester that waits for the store's answers of that message.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/perifericos/uDMProcessarSolicitacoesPeriferico.h"
#include "servidores/perifericos/uDecodificadorTeclado.h"

namespace teclado {

class TDMPrincipal;

class TdmTunelMQ : public TDMProcessarSolicitacoesPeriferico {
public:
  TdmTunelMQ(TDMPrincipal& dm, std::string sender);

  void ProcessarRespostaRO(const contrato::TROComplexType* resposta) override;

  // The handlers (serial and payload bytes; byte 1 is "[" and byte 2 the header code).
  void ProcessarPeriodico(const std::string& ns, const std::string& payload, const std::string& tunelOrigem);
  void InformarStatus(const std::string& ns, const std::string& payload);
  void InformarStatusNovo(const std::string& ns, const std::string& payload, int codigo, const std::string& tunel);
  void ProcessarSincronizacaoMacros(const std::string& ns, const std::string& payload, int codigo,
                                    const std::string& tunel);
  void ProcessarMacros(const std::string& ns, const std::string& payload, int codigo, const std::string& tunel);
  void ProcessarConsulta(const std::string& ns, const std::string& payload, int codigo, const std::string& tunel);
  void AcumularMacros(const std::string& ns, const std::string& payload, int codigo);
  bool ReceberOlhoVivo(const std::string& ns, const std::string& payload);
  bool CadastrarLocalizacao(const std::string& ns, const std::string& payload);
  bool CalibrarHodometro(const std::string& ns, const std::string& payload);
  // identificadorEnvio: what tells this text's deliveries from another send (the frame's broker
  // message-id); the text carries nothing of the unit's that would.
  void EscreverMensagem(const std::string& ns, const std::string& payload, const std::string& identificadorEnvio = {});
  bool ReceberAlarme(const std::string& ns, const std::string& payload);
  bool ProcessarMacro(const std::string& ns, const std::string& payload);
  void ReceberCalibracaoHodometro(const std::string& ns, const std::string& payload);
  void ProcessarLoginRFID(const std::string& ns, const std::string& payload);
  void LoginTeclado(const std::string& ns, const std::string& payload);
  // A relayed download packet.
  void Acumular(const std::string& ns, const std::string& tunelOrigem, const std::string& informacao,
                int64_t codigoComando, const std::string& mensagem, int32_t periferico);

  // The identification registry's hand-over: the first vehicle stays.
  void GuardarVeiculoIdentificado(const DBDispositivos_Intf::TVeiculoBaixaHistorico& v);
  int32_t CRCArvore() const { return fCRCArvore; }
  int32_t VersaoArvore() const { return fVersaoArvore; }

private:
  TContextoTeclado Contexto(const std::string& ns) const;
  // Registers, asks "IdentificarDispositivoMacro" and waits; none on time-out (logged under `origem`).
  std::unique_ptr<DBDispositivos_Intf::TVeiculoBaixaHistorico> Identificar(const std::string& ns,
                                                                           const std::string& origem);
  void Log(const std::string& texto, TLogLevel nivel = stDebug) const;
  void MontarComando(const std::string& ns, const std::string& tunelOrigem);

  TDMPrincipal& fDM;
  std::string fSender;
  std::mutex fTravaVeiculo;
  std::condition_variable fAvisoVeiculo;  // the vehicle came: the waiting decoder goes on at once
  std::unique_ptr<DBDispositivos_Intf::TVeiculoBaixaHistorico> fVeiculo;
  std::atomic<int32_t> fVersaoArvore{0}, fCRCArvore{0};
};

// Writes the payload and CR LF to host:porta and closes, within `tempoLimiteMs`; raises on failure.
void EnviarOlhoVivo(const std::string& host, int porta, const std::string& payload, int tempoLimiteMs);

}  // namespace teclado
