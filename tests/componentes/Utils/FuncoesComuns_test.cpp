#include "componentes/Utils/FuncoesComuns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;

namespace {

TEST(FuncoesComuns, CasosDeBorda) {
  using Resultado = std::variant<std::string, double, TLogLevel>;
  struct Caso {
    const char* descricao;
    std::function<Resultado()> chamada;
    Resultado esperado;
  };
  const std::string trinta(30, 'x');
  const Caso casos[] = {
      {"LeitorNivelLog capitals", [] { return LeitorNivelLog("STWARNING"); }, stWarning},
      {"LeitorNivelLog stError", [] { return LeitorNivelLog("sterror"); }, stError},
      {"LeitorNivelLog empty", [] { return LeitorNivelLog(""); }, stDebug},
      {"LeitorNivelLog other", [] { return LeitorNivelLog(" stError"); }, stDebug},
      {"CompletarComPontos 30", [&] { return CompletarComPontos(trinta); }, trinta},
      {"CompletarComPontos empty", [] { return CompletarComPontos(""); }, std::string(25, '.')},
      {"CompletarComPontos accents", [] { return CompletarComPontos("Ação"); }, "Ação" + std::string(21, '.')},
      {"RazaoTexto 1:4", [] { return RazaoTexto("1:4"); }, 0.25},
      {"RazaoTexto 01:01", [] { return RazaoTexto(" 01:01 "); }, 1.0},
      {"RazaoTexto no colon", [] { return RazaoTexto("abc"); }, 1.0},
      {"RazaoTexto bad left", [] { return RazaoTexto("x:8"); }, 0.125},
      {"RazaoTexto bad right", [] { return RazaoTexto("3:y"); }, 3.0},
      {"RazaoTexto 9 chars", [] { return RazaoTexto("1:0000000041"); }, 0.25},
      {"GetBuildInfo 1.2.3.0", [] { return FormatarBuildInfo("1.2.3.0"); }, "[ActiveMQ] 1.2.3"},
      {"GetBuildInfo 1.2.3.4", [] { return FormatarBuildInfo("1.2.3.4"); }, "[ActiveMQ] 1.2.3.4"},
      // The project's version as the build states it, so a version bump does not break the test.
      {"GetBuildInfo running", [] { return GetBuildInfo(); }, FormatarBuildInfo(NORVALE_VERSAO_PROJETO ".0")},
      {"BooleanToStr true", [] { return BooleanToStr(true); }, "T"},
      {"BooleanToStr false", [] { return BooleanToStr(false); }, "F"},
      {"IfThenLevel", [] { return IfThenLevel(false, stError, stWarning); }, stWarning},
      {"StringsIguais", [] { return std::string(StringsIguais("AÇÃO", "ação") ? "igual" : "diferente"); }, "igual"},
      {"DateTimeToStrSec", [] { return DateTimeToStrSec(plataforma::CodificarDataHora(2024, 2, 9, 7, 5, 3, 999)); },
       "09/02/2024 07:05:03"},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.chamada(), c.esperado) << c.descricao;
  EXPECT_THROW(RazaoTexto("3:0"), EZeroDivide);
}

TEST(FuncoesComuns, CriarLoggerPoeAPastaSobLogs) {
  const fs::path pasta = teste::PastaTemporaria("criarlogger");
  plataforma::config::DefinirPastaPrograma(pasta);
  struct Caso {
    const char* pasta;
    const char* diretorio;
    fs::path caminho;
  } casos[] = {
      {"DBDispositivos\\Macros\\X\\", ".\\Logs\\DBDispositivos\\Macros\\X\\", "Logs/DBDispositivos/Macros/X"},
      {"ActiveMQ/Leitor", ".\\Logs\\ActiveMQ\\Leitor\\", "Logs/ActiveMQ/Leitor"},
      {"\\Logs\\Geral", ".\\Logs\\Geral\\", "Logs/Geral"},
      {".\\Logs\\Ja", ".\\Logs\\Ja\\", "Logs/Ja"},
      {"", ".\\Logs\\", "Logs"},
  };
  for (const Caso& c : casos) {
    std::string passo = "Iniciar: ";
    auto l = CriarLogger(c.pasta, "logLeitorX_", passo);
    EXPECT_EQ(l->Diretorio(), c.diretorio) << c.pasta;
    EXPECT_EQ(l->Caminho(), (pasta / c.caminho).string() + "/") << c.pasta;
    EXPECT_TRUE(fs::is_directory(pasta / c.caminho)) << c.pasta;
    EXPECT_EQ(l->Prefixo(), "logLeitorX_");
    EXPECT_EQ(l->LogLevel(), stDebug);
    EXPECT_TRUE(l->MultiThread());
    EXPECT_EQ(passo, "Iniciar: SetarComponente MultiThread");
  }
  EXPECT_EQ(getCaminhoConfigServers(), (pasta / "ConfigNorvaleServers.dat").string());
  plataforma::config::DefinirPastaPrograma({});
}

TEST(FuncoesComuns, PosicionarTelaEAmbiente) {
  struct Tela : ITelaPosicionavel {
    int topo = 99, esquerda = 99;
    void DefinirTopo(int t) override { topo = t; }
    void DefinirEsquerda(int e) override { esquerda = e; }
  };
  int mensagens = 0;
  DefinirTratadorMensagensPendentes([&] { ++mensagens; });
  Tela t;
  PosicionarTela(t, -1, -1);
  EXPECT_EQ(t.topo, 99);
  EXPECT_EQ(mensagens, 0);
  PosicionarTela(t, -1, 40);
  EXPECT_EQ(t.topo, 0);
  EXPECT_EQ(t.esquerda, 40);
  EXPECT_EQ(mensagens, 1);
  Aguarde(1);
  EXPECT_EQ(mensagens, 2);
  std::thread([] { Aguarde(1); }).join();  // not the main thread: no window messages
  EXPECT_EQ(mensagens, 2);
  DefinirTratadorMensagensPendentes(nullptr);

  ::unsetenv("NORVALE_DESENVOLVIMENTO");
  EXPECT_FALSE(AmbienteDesenvolvimentoAtivo());
  ::setenv("NORVALE_DESENVOLVIMENTO", "1", 1);
  EXPECT_TRUE(AmbienteDesenvolvimentoAtivo());
  ::unsetenv("NORVALE_DESENVOLVIMENTO");
}

}  // namespace
