// PortaCAN's decoder queue thread: made by the command timer, replaced on the next tick once it
// no longer works its queue, and the frames that arrived meanwhile are worked by its successor,
// none dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/perifericos/uCan.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"

namespace {
std::string Logs(const std::filesystem::path& pasta) {
  std::string tudo;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(pasta, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".log") {
      std::ifstream f(it->path(), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      tudo += plataforma::Cp1252ParaUtf8(s.str());
    }
  return tudo;
}
}  // namespace

TEST(FilaCan, ThreadParadaESubstituidaNoProximoTiqueSemPerderQuadros) {
  const auto pasta = teste::PastaTemporaria("can_fila");
  plataforma::config::DefinirPastaPrograma(pasta);
  teste::LacoPrincipal laco;
  TOpcoesDM o;
  o.ArquivoDat = pasta / "PortaCAN.dat";
  o.Io = &laco.Io();
  o.TituloAplicacao = "CanQuorel";
  auto dm = std::make_unique<can::TDMPrincipal>(o);
  dm->DataModuleCreate();
  EXPECT_EQ(dm->ThreadProcessar(), nullptr);

  // A frame before any thread: it waits in the queue and the timer makes the thread.
  TItemProcessar it;
  it.NumeroSerie = "C0000009";
  it.Mensagem = "[";
  dm->AdicionarInfoTunel(it);
  ASSERT_TRUE(teste::Esperar([&] { return dm->ThreadProcessar() != nullptr; }));
  auto* primeira = dm->ThreadProcessar();
  ASSERT_TRUE(teste::Esperar([&] { return Logs(pasta).find("Mensagem descartada: 5B") != std::string::npos; }));

  // The thread stops working its queue: the next frame waits and the next tick replaces it.
  primeira->Terminate();
  ASSERT_TRUE(teste::Esperar([&] { return primeira->Finalizada(); }));
  it.Mensagem = std::string("[\x42", 2);
  dm->AdicionarInfoTunel(it);
  ASSERT_TRUE(teste::Esperar([&] { return dm->ThreadProcessar() != primeira; }));
  ASSERT_TRUE(teste::Esperar([&] { return Logs(pasta).find("Cabeçalho [66] Desconhecido") != std::string::npos; }));
  EXPECT_TRUE(dm->ThreadProcessar()->Ativo());
  laco.Executar([&] { dm.reset(); });
}
