// libFuzzer over the keypad's decoders: every input is a keypad payload behind "[" and a header
// code, run through PortaTeclado's dispatcher (store calls written into the send queue, drained
// after each input); the frames that wait for the store's answer (0x03, 0x0A, 0x71) and the
// relayed ones (0x31, 0x32) go through their decoders alone. The command encoders read the
// input as their value lists and the download decoders as joined packets.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "plataforma/config/pasta_programa.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "servidores/perifericos/uDecodificadorTeclado.h"
#include "servidores/perifericos/uThreadKEYB.h"

namespace {
struct Ambiente {
  std::unique_ptr<teclado::TDMPrincipal> dm;
  Ambiente() {
    auto pasta = std::filesystem::temp_directory_path() / "fuzz_teclado";
    std::filesystem::create_directories(pasta);
    plataforma::config::DefinirPastaPrograma(pasta);
    TOpcoesDM o;
    o.ArquivoDat = pasta / "PortaTeclado.dat";
    dm = std::make_unique<teclado::TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->Logger->SetLogLevel(stError);
    dm->LogProcessar->SetLogLevel(stError);
    dm->CalibracaoManual = true;
    dm->EnvioAutomatico = true;
    dm->Canal().Fila()->DefinirEscritor(1);
  }
};

teclado::TContextoTeclado Contexto() {
  teclado::TContextoTeclado c;
  c.NumeroSerie = "K0000001";
  c.Fuso = [](int32_t, int32_t, TDateTime, int) { return -3; };
  return c;
}

template <class F>
void Tentar(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  static Ambiente amb;
  const std::string bytes(reinterpret_cast<const char*>(dados), tamanho);
  const std::string quadro = "[" + bytes;
  const int codigo = tamanho > 0 ? dados[0] : 0;
  const auto ctx = Contexto();
  if (codigo == 0x03 || codigo == 0x0A || codigo == 0x71 || codigo == 0x31 || codigo == 0x32) {
    const teclado::TLeitorQuadro l(quadro);
    Tentar([&] { teclado::LerStatus(l, ctx); });
    Tentar([&] {
      DBDispositivos_Intf::ListaFuncoes f;
      teclado::LerMacros71(l, ctx, f);
    });
  } else {
    amb.dm->ProcessarQuadro("Tunel1", 1, "K0000001", quadro, "00");
  }
  auto& fila = *amb.dm->Canal().Fila();
  fila.Confirmar(fila.ProximoLote(100000, 1u << 30).size());

  const teclado::TLogTeclado log = [](const std::string&) {};
  Tentar([&] { teclado::CodificarCG256(bytes, "K1", log); });
  Tentar([&] { teclado::CodificarConfiguracao290(bytes, log); });
  Tentar([&] { teclado::CodificarTabelaDinamica298(bytes, log); });
  Tentar([&] { teclado::CodificarArvore272(bytes, log); });
  Tentar([&] {
    DBDispositivos_Intf::ListaFuncoes f;
    teclado::LerBaixaMacros280(bytes, ctx, f);
  });
  Tentar([&] {
    Mobile_Intf::ListaMobile m;
    teclado::LerBaixaRota291(bytes, ctx, m);
  });
  Tentar([&] {
    Mobile_Intf::ListaMobile m;
    teclado::LerBaixaRespostas359(bytes, ctx, m);
  });
  return 0;
}
