#pragma once
// An installation for the supervision tests: a folder with the table of installed services
// (Servicos.dat) and, per service, a copy of the test program under the system program's name
// with its own configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plataforma/config/ini.h"
#include "plataforma/servico/servico.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace teste_supervisao {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Instalacao {
public:
  explicit Instalacao(const std::string& nome) : fPasta(teste::PastaTemporaria(nome)) {
    fs::create_directories(fPasta / "bin");
  }
  ~Instalacao() {
    // Every instance a test left running goes with it.
    for (const auto& [programa, pasta] : fInstancias) plataforma::servico::PararServico(programa, pasta, 30s);
  }

  const fs::path& Pasta() const { return fPasta; }
  fs::path Tabela() const { return fPasta / "Servicos.dat"; }

  // Lists `servico` in the table: the test program copied as bin/<programa>, configuration
  // folder <pasta>/<pastaConfig> (default: the program's name) with [Teste] settings.
  fs::path Instalar(const std::string& servico, const std::string& programa, int threads = 0, int atrasoParada = 0,
                    const std::string& pastaConfig = {}) {
    const fs::path exe = fPasta / "bin" / programa;
    if (!fs::exists(exe)) fs::copy_file(DAEMON_TESTE, exe);
    const fs::path pasta = fPasta / (pastaConfig.empty() ? programa : pastaConfig);
    fs::create_directories(pasta);
    plataforma::config::ArquivoIni dat(pasta / (programa + ".dat"));
    dat.GravarInteiro("Teste", "Threads", threads);
    dat.GravarInteiro("Teste", "AtrasoParada", atrasoParada);
    dat.Salvar();
    plataforma::config::ArquivoIni tabela(Tabela());
    tabela.GravarTexto(servico, "Executavel", exe.string());
    tabela.GravarTexto(servico, "PastaConfig", pasta.string());
    tabela.Salvar();
    fInstancias.emplace_back(programa, pasta);
    return pasta;
  }

  static int Estado(const std::string& programa, const fs::path& pasta) {
    return plataforma::servico::ServiceGetStatus(programa, pasta);
  }
  static bool AguardarEstado(const std::string& programa, const fs::path& pasta, int estado,
                             std::chrono::milliseconds limite = 30s) {
    return teste::Esperar([&] { return Estado(programa, pasta) == estado; }, limite, 50ms);
  }

private:
  fs::path fPasta;
  std::vector<std::pair<std::string, fs::path>> fInstancias;
};

}  // namespace teste_supervisao
