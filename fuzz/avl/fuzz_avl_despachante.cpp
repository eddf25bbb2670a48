// libFuzzer over the AVL dispatcher: every input is a unit payload behind "[" and a header code,
// run through the same path as a "Processar" message (decoders, history track, store calls
// written into the send queue, which is drained after each input); the alarm, track and
// command-byte decoders also get the raw input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "plataforma/config/pasta_programa.h"
#include "servidores/avl/ControleTrajeto.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/uComandoDispositivo.h"

namespace {
struct Ambiente {
  std::unique_ptr<TDMPrincipal> dm;
  std::unique_ptr<TProcessar> processar;
  Ambiente() {
    auto pasta = std::filesystem::temp_directory_path() / "fuzz_avl";
    std::filesystem::create_directories(pasta);
    plataforma::config::DefinirPastaPrograma(pasta);
    TOpcoesDM o;
    o.ArquivoDat = pasta / "PortaAVL.dat";
    dm = std::make_unique<TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->Logger->SetLogLevel(stError);
    dm->LogProcessar->SetLogLevel(stError);
    dm->Canal().Fila()->DefinirEscritor(1);  // store calls go into the queue, drained below
    processar = std::make_unique<TProcessar>(*dm);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  static Ambiente amb;
  std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  TItemProcessar it;
  it.Sender = "Tunel1";
  it.NumeroSerie = "A0000001";
  it.Mensagem = "[" + bytes;
  amb.processar->ProcessarItem(it);
  it.Mensagem = bytes;
  amb.processar->ProcessarItem(it);
  const auto& ctx = amb.processar->Contexto();
  ProcessarAlarmeV2(ctx, "A0000001", "[" + bytes);
  TTrajetoGPS t(ctx, "A0000001");
  t.Decodificar(bytes);
  t.getListaBaixaRastreamento();
  try {
    CodificarComandoZORO(tamanho % 2 ? "256" : "220", bytes, bytes, tamanho % 3 == 0, nullptr);
  } catch (const std::exception&) {
  }
  auto& fila = *amb.dm->Canal().Fila();
  auto lote = fila.ProximoLote(100000, 1u << 30);
  fila.Confirmar(lote.size());
  return 0;
}
