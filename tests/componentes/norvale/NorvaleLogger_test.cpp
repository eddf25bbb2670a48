#include "componentes/norvale/NorvaleLogger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>
#include <unistd.h>

#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using plataforma::Agora;
using plataforma::CarimboDia;

namespace {

std::string LerBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Linhas(const std::string& bytes) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t f = bytes.find("\r\n", i);
    if (f == std::string::npos) f = bytes.size();
    r.push_back(bytes.substr(i, f - i));
    i = f + 2;
  }
  return r;
}

class LoggerTeste : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("logger");
    plataforma::config::DefinirPastaPrograma(pasta);
  }
  void TearDown() override { plataforma::config::DefinirPastaPrograma({}); }

  // A logger in Logs/<sub>/ without time stamps, so lines compare exactly.
  std::unique_ptr<TNorvaleLogger> Novo(const std::string& sub, bool dataHora = false) {
    auto l = std::make_unique<TNorvaleLogger>();
    l->SetDiretorio("Logs\\" + sub);
    l->SetMostrarDataHora(dataHora);
    return l;
  }
  // The lines after the divider, banner, divider.
  static std::vector<std::string> Corpo(const TNorvaleLogger& l) {
    auto v = Linhas(LerBytes(l.CalcularNomeArquivo()));
    return v.size() >= 3 ? std::vector<std::string>(v.begin() + 3, v.end()) : std::vector<std::string>{};
  }

  fs::path pasta;
};

TEST_F(LoggerTeste, ArquivoDoDiaComBannerMesmoQuandoAPrimeiraLinhaEFiltrada) {
  auto l = Novo("Geral", true);
  l->SetLogLevel(stError);
  l->Adicionar("descartada", false, {}, stDebug);

  const fs::path esperado = pasta / "Logs" / "Geral" / ("log_" + CarimboDia(Agora()) + ".log");
  EXPECT_EQ(l->Caminho(), (pasta / "Logs" / "Geral").string() + "/");
  EXPECT_EQ(l->Diretorio(), "Logs\\Geral\\");
  ASSERT_TRUE(fs::exists(esperado));
  const auto v = Linhas(LerBytes(esperado));
  ASSERT_EQ(v.size(), 3u);
  const std::string stamp = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d : )";
  EXPECT_TRUE(std::regex_match(v[0], std::regex(stamp + std::string(40, '-'))));
  // " Início do log (1.0.0.0) " has 25 characters: 8 dashes each side; "í" in Windows-1252.
  EXPECT_TRUE(std::regex_match(v[1], std::regex(stamp + "-------- In\xED"
                                                        "cio do log \\(1\\.0\\.0\\.0\\) --------")))
      << v[1];
  EXPECT_EQ(v[2].substr(v[2].size() - 40), std::string(40, '-'));

  // The banner is due once per logger, not once per file.
  l->Adicionar("segunda", false, {}, stError);
  EXPECT_EQ(Linhas(LerBytes(esperado)).size(), 4u);
}

TEST_F(LoggerTeste, SemDiretorioEscreveNaPastaAtual) {
  const fs::path antes = fs::current_path();
  fs::current_path(pasta);
  {
    TNorvaleLogger l;
    EXPECT_EQ(l.Caminho(), "");
    l.Adicionar("x");
  }
  fs::current_path(antes);
  EXPECT_TRUE(fs::exists(pasta / ("log_" + CarimboDia(Agora()) + ".log")));
}

TEST_F(LoggerTeste, FiltroDeNivel) {
  struct Caso {
    TLogLevel logLevel, nivel;
    bool escrito;
  };
  const Caso casos[] = {
      {stError, stError, true},   {stError, stWarning, false},  {stError, stDebug, false},
      {stWarning, stError, true}, {stWarning, stWarning, true}, {stWarning, stDebug, false},
      {stDebug, stError, true},   {stDebug, stWarning, true},   {stDebug, stDebug, true},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(fmt::format("LogLevel {} linha {}", NomeLogLevel(c.logLevel), NomeLogLevel(c.nivel)));
    auto l = Novo("Nivel" + std::to_string(n++));
    std::vector<std::string> tela;
    l->SetStringsTela(&tela);
    l->SetLogLevel(c.logLevel);
    l->Adicionar("linha", true, {}, c.nivel);
    EXPECT_EQ(Corpo(*l), c.escrito ? std::vector<std::string>{"linha"} : std::vector<std::string>{});
    EXPECT_EQ(tela, c.escrito ? std::vector<std::string>{"linha"} : std::vector<std::string>{});
  }
}

TEST_F(LoggerTeste, LimpezaApagaSoOQuePassaDeMaximoDias) {
  auto l = Novo("Limpeza");
  l->SetMaximoDias(60);
  const fs::path dir = pasta / "Logs" / "Limpeza";
  const TDateTime hoje = Agora();
  const fs::path dia60 = dir / ("log_" + CarimboDia(hoje - 60) + ".log");
  const fs::path dia61 = dir / ("log_" + CarimboDia(hoje - 61) + ".log");
  const fs::path outro = dir / ("log_Escritor" + CarimboDia(hoje - 90) + ".log");  // another logger's prefix
  const fs::path dataRuim = dir / "log_991399.log";
  const fs::path alheio = dir / ("xlog_" + CarimboDia(hoje - 90) + ".log");
  for (const fs::path& p : {dia60, dia61, outro, dataRuim, alheio}) std::ofstream(p) << "x";

  l->Adicionar("abre o arquivo e limpa");

  EXPECT_TRUE(fs::exists(dia60));
  EXPECT_FALSE(fs::exists(dia61));
  EXPECT_TRUE(fs::exists(outro));
  EXPECT_TRUE(fs::exists(dataRuim));
  EXPECT_TRUE(fs::exists(alheio));

  // The folder is read once a day, not at each reopening of the day's file (every 100 lines,
  // under the lock every writing thread waits on), and again when the limit changes.
  std::ofstream(dia61) << "x";
  for (int i = 0; i < 150; ++i) l->Adicionar("linha " + std::to_string(i));
  EXPECT_TRUE(fs::exists(dia61));
  l->SetMaximoDias(60);
  for (int i = 0; i < 100; ++i) l->Adicionar("linha " + std::to_string(i));
  EXPECT_FALSE(fs::exists(dia61));
}

TEST_F(LoggerTeste, ReabreOArquivoACada100Linhas) {
  auto l = Novo("Reabre");
  for (int i = 1; i <= 96; ++i) l->Adicionar("antes " + std::to_string(i));  // 3 banner lines + 96 = 99
  fs::remove(l->CalcularNomeArquivo());
  l->Adicionar("perdida");  // line 100, still on the deleted file's handle
  l->Adicionar("depois");   // line 101 counted from the opening: reopened, a fresh file
  EXPECT_EQ(Linhas(LerBytes(l->CalcularNomeArquivo())), std::vector<std::string>{"depois"});
}

TEST_F(LoggerTeste, IndentacaoLimitadaA300Caracteres) {
  auto l = Novo("Indent");
  for (int i = 0; i < 160; ++i) l->InicioProcedimento("p" + std::to_string(i));
  EXPECT_EQ(l->Endentador(), 320u);
  EXPECT_EQ(l->EndentadorAtual(), ConstIdentador);
  EXPECT_EQ(ConstIdentador.size(), 300u);
  l->Adicionar("fundo");
  const auto corpo = Corpo(*l);
  EXPECT_EQ(corpo[0], "-> p0");
  EXPECT_EQ(corpo[1], " |-> p1");
  EXPECT_EQ(corpo.back(), ConstIdentador + "fundo");
  for (int i = 0; i < 160; ++i) l->TerminoProcedimento();
  EXPECT_EQ(l->Endentador(), 0u);
  EXPECT_EQ(Corpo(*l).back(), "<- p0");
}

TEST_F(LoggerTeste, TerminoSemProcedimentoAbertoEscreveSetaSozinha) {
  auto l = Novo("Seta");
  std::thread([&] {
    l->TerminoProcedimento();
    l->InicioProcedimento("oculto", true, false);  // no entry line, no indentation
    l->TerminoProcedimento();                      // pops it silently
  }).join();
  EXPECT_EQ(Corpo(*l), std::vector<std::string>{"<- "});
  EXPECT_EQ(l->Endentador(), 0u);
}

TEST_F(LoggerTeste, ErroCriticoNoArquivoENaTela) {
  struct Caso {
    std::string procedimento;
    const std::exception* erro;
    std::string arquivo, tela;
  };
  const EExternalException externa("falhou\r\nna linha 2");
  const std::runtime_error padrao("simples");
  const Caso casos[] = {
      {"X", nullptr, "Erro em (X) = (nil)", "ERRO CRÍTICO! [X]"},
      {"TDm.Abrir", &externa, "Erro em (TDm.Abrir) = (EExternalException) : falhou na linha 2",
       "ERRO CRÍTICO! [TDm.Abrir]"},
      {"  ", &padrao, "Erro em (  ) = (std::exception) : simples", "ERRO CRÍTICO!"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    auto l = Novo("Erro" + std::to_string(n++));
    std::vector<std::string> tela;
    l->SetStringsTela(&tela);
    l->SetLogLevel(stError);
    l->AdicionarErroCritico(c.erro, c.procedimento, true);
    EXPECT_EQ(Corpo(*l), std::vector<std::string>{c.arquivo});
    EXPECT_EQ(tela, std::vector<std::string>{c.tela});
  }
}

TEST_F(LoggerTeste, ErroCriticoComONomeDoProcedimentoAberto) {
  auto l = Novo("ErroProc");
  std::vector<std::string> tela;
  l->SetStringsTela(&tela);
  std::thread([&] { l->AdicionarErroCritico(nullptr, false, false); }).join();
  auto& procs = TNorvaleLogger::ListaProcs();
  procs.clear();
  l->InicioProcedimento("Externo", false);
  l->InicioProcedimento("Interno", false);
  l->AdicionarErroCritico(nullptr, true, false);
  l->AdicionarErroCritico(nullptr, true, true);
  l->TerminoProcedimento(false);
  l->AdicionarErroCritico(nullptr, true, true);  // one open: the last one
  l->TerminoProcedimento(false);
  const auto corpo = Corpo(*l);
  ASSERT_EQ(corpo.size(), 8u);
  EXPECT_EQ(corpo[0], "Erro em (desconhecido) = (nil)");
  EXPECT_EQ(corpo[3], " | |Erro em (Interno) = (nil)");
  EXPECT_EQ(corpo[4], " | |Erro em (Externo) = (nil)");
  EXPECT_EQ(corpo[6], " |Erro em (Externo) = (nil)");
  EXPECT_EQ(tela, (std::vector<std::string>{"ERRO CRÍTICO! [Interno]", "ERRO CRÍTICO! [Externo]",
                                            "ERRO CRÍTICO! [Externo]"}));
}

TEST_F(LoggerTeste, ArquivoEmWindows1252) {
  auto l = Novo("Cp1252");
  l->Adicionar("ação € ok", false, "", stError);
  l->AdicionarFmt("%s=%d", false, stError, std::string("Configuração"), 7);
  EXPECT_EQ(Corpo(*l), (std::vector<std::string>{"a\xE7\xE3o \x80 ok", "Configura\xE7\xE3o=7"}));
}

TEST_F(LoggerTeste, EspelhoSoDaThreadPrincipalELimitado) {
  auto l = Novo("Espelho");
  std::vector<std::string> tela;
  l->SetStringsTela(&tela);
  l->SetMaximoLinhasTela(3);
  std::thread([&] { l->Adicionar("de outra thread"); }).join();
  EXPECT_TRUE(tela.empty());
  for (int i = 1; i <= 5; ++i) l->Adicionar(std::to_string(i));
  EXPECT_EQ(tela, std::vector<std::string>{"5"});  // cleared whole once it held more than 3

  l->SetMostrarDataHora(true);
  l->Adicionar("hora", true, "arquivo");
  ASSERT_EQ(tela.size(), 2u);
  EXPECT_TRUE(std::regex_match(tela[1], std::regex(R"(\d\d:\d\d:\d\d : hora)"))) << tela[1];
  EXPECT_TRUE(std::regex_match(Corpo(*l).back(), std::regex(R"(.* : arquivo)")));
}

TEST_F(LoggerTeste, OitoThreadsNaoPerdemNemMisturamLinhas) {
  auto l = Novo("Threads", true);
  l->SetMultiThread(true);
  constexpr int kThreads = 8, kLinhas = 1500;
  const std::string enchimento(150, 'z');
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < kLinhas; ++i) l->Adicionar(fmt::format("T{} L{} {}", t, i, enchimento), false);
    });
  for (auto& t : ts) t.join();

  const auto corpo = Corpo(*l);
  ASSERT_EQ(corpo.size(), static_cast<size_t>(kThreads * kLinhas));
  const std::regex forma(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d : T(\d) L(\d+) z{150})");
  std::map<int, int> proxima;  // each thread's lines arrive in its own order
  for (const std::string& linha : corpo) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(linha, m, forma)) << linha;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), proxima[t]++);
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(proxima[t], kLinhas);
}

}  // namespace
