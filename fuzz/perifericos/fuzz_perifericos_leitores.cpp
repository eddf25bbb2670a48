// libFuzzer over the CAN, RFID and Mifare readers' decoders: every input is a reader payload
// behind "[" and a header code, run through the same paths as a "Processar" message of each
// server (frame fields, card events, download packets, store calls written into the send queue,
// which is drained after each input); the card-event decoder, the progress text and the command
// byte builders also get the raw input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "plataforma/config/pasta_programa.h"
#include "servidores/perifericos/uCan.h"
#include "servidores/perifericos/uCartoes.h"
#include "servidores/perifericos/uCodecPerifericos.h"

namespace {
template <class DM>
void Preparar(DM& dm) {
  dm.DataModuleCreate();
  dm.Logger->SetLogLevel(stError);
  dm.LogProcessar->SetLogLevel(stError);
  dm.Canal().Fila()->DefinirEscritor(1);  // store calls go into the queue, drained below
}

struct Ambiente {
  std::unique_ptr<can::TDMPrincipal> can;
  std::unique_ptr<can::TProcessar> processar;
  std::unique_ptr<cartoes::TDMPrincipal> rfid, mifare;
  Ambiente() {
    auto pasta = std::filesystem::temp_directory_path() / "fuzz_perifericos";
    std::filesystem::create_directories(pasta);
    plataforma::config::DefinirPastaPrograma(pasta);
    TOpcoesDM o;
    o.ArquivoDat = pasta / "PortaCAN.dat";
    can = std::make_unique<can::TDMPrincipal>(o);
    Preparar(*can);
    processar = std::make_unique<can::TProcessar>(*can, std::make_shared<TFilaProcessar>());
    o.ArquivoDat = pasta / "PortaRFID.dat";
    rfid = std::make_unique<cartoes::TDMPrincipal>(o, cartoes::TTipoLeitor::RFID);
    Preparar(*rfid);
    o.ArquivoDat = pasta / "PortaMifare.dat";
    mifare = std::make_unique<cartoes::TDMPrincipal>(o, cartoes::TTipoLeitor::Mifare);
    Preparar(*mifare);
  }
};

template <class DM>
void Drenar(DM& dm) {
  auto& fila = *dm.Canal().Fila();
  auto lote = fila.ProximoLote(100000, 1u << 30);
  fila.Confirmar(lote.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  static Ambiente amb;
  std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  TItemProcessar it;
  it.Sender = "Tunel1";
  it.NumeroSerie = "C0000001";
  it.Mensagem = "[" + bytes;
  amb.processar->ProcessarItem(it);
  cartoes::TFrameCartao f;
  f.Sender = "Tunel1";
  f.NumeroSerie = "R0000001";
  f.Mensagem = "[" + bytes;
  cartoes::ProcessarFrame(*amb.rfid, amb.rfid->LeitorServidor(), f);
  cartoes::ProcessarFrame(*amb.mifare, amb.mifare->LeitorServidor(), f);
  TContextoDecodificacao ctx;
  perifericos::ProcessarEventoRFID(ctx, "R0000001", bytes);
  int32_t a, t;
  perifericos::LerInformacao(bytes, a, t);
  perifericos::DadosAcumular(bytes);
  for (const char* id : {"244", "247", "256c", "256", "257", "258", "259", "m"}) {
    try {
      const std::string s(id);
      if (s == "244") perifericos::MontarPedidoEstatistico("AB", bytes, tamanho % 2);
      if (s == "247") perifericos::TransmitirAlarmes("AB", bytes);
      if (s == "256c") perifericos::EnviarCGCan("AB", bytes);
      if (s == "256") perifericos::EnviarCGCartao("AB", bytes, false);
      if (s == "257") perifericos::EnviarCGCartao("AB", bytes, true);
      if (s == "258") perifericos::AlterarMotoristas("AB", bytes);
      if (s == "259") perifericos::FinalizacaoMotoristas("AB", bytes);
      if (s == "m") {
        std::string x = bytes;
        perifericos::MontarMascaras(x);
      }
    } catch (const std::exception&) {
    }
  }
  Drenar(*amb.can);
  Drenar(*amb.rfid);
  Drenar(*amb.mifare);
  return 0;
}
