#pragma once
// TListaMotoristasDispositivos: keeps the driver lists of the RFID and Mifare readers current.
// On a timer it turns each company's pending driver changes into a numbered batch (RFID_CONTROLE
// with its items in RFID_MOTORISTAS, EMPRESAS.LOTE_RFID moved on, 65535 then 1), one transaction
// per company; when a reader reports the batch it holds, it asks the command builder for the
// changes since then ("ALR") or the whole list ("ELR": batch 0, a batch the company never made,
// or more than 40 changes).
//
// A reader's report carries a copy of the reporting worker's record: this worker never reads
// another worker's list, and hands the reader's new batch back to that worker by codes.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TListaMotoristasDispositivos : public TProcessar {
public:
  // Most changes sent as an "ALR"; more go as the whole list.
  static constexpr size_t kMaximoAlteracoes = 40;

  TListaMotoristasDispositivos(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TListaMotoristasDispositivos() override;

  void ValidarEnvioLote(const TVeiculoPeriferico& veiculo, int32_t lote, std::weak_ptr<TProcessarPeriferico> origem);
  // Where the command requests go; default: the command builder (none there: nothing).
  void DefinirSaidaComandos(TSaidaComandos saida);
  // The next batch-building pass runs at the next cycle (tests).
  void AnteciparPassagem() { proximaPassagem_ = 0; }
  uint64_t Passagens() const { return passagens_.load(); }
  uint64_t Validacoes() const { return validacoes_.load(); }

  // The badges as a reader's list text: sorted without regard to case, each once, comma
  // separated; a badge with a blank, comma or double quote is quoted (inner quotes doubled).
  static std::string TextoCrachas(std::vector<std::string> crachas);

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;

private:
  struct TItem {
    TVeiculoPeriferico Veiculo;
    int32_t Lote = 0;
    std::weak_ptr<TProcessarPeriferico> Origem;
  };
  void AtualizarLoteMotoristas();
  void ValidarLote(TItem& item);
  void Enviar(const DBDispositivos_Intf::TEnvioComandos& c);

  std::vector<TItem> fila_;  // SecaoCritica
  std::atomic<TDateTime> proximaPassagem_{0};
  std::mutex mSaida_;
  TSaidaComandos saida_;
  std::atomic<uint64_t> passagens_{0}, validacoes_{0};
};

}  // namespace dbd
