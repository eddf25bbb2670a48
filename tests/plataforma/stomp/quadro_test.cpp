// Frame building and cutting, without a broker: the byte-level rules the broker relies on.
#include "plataforma/stomp/quadro.h"

#include <gtest/gtest.h>

#include "plataforma/stomp/excecoes_stomp.h"

using namespace plataforma::stomp;
using namespace std::string_literals;

TEST(QuadroStomp, ValoresComBarraInvertidaSaemEscapados) {
  struct Caso {
    std::string valor, esperado;
  } casos[] = {
      {"sem barra", "sem barra"},
      {R"(C:\temp\x)", R"(C:\\temp\\x)"},
      {R"(a\nb)", R"(a\\nb)"},  // would arrive as a real line break if sent raw
      {R"(a\cb)", R"(a\\cb)"},  // would arrive as "a:b"
      {R"(\\)", R"(\\\\)"},
      {"", ""},
      {"São João: 12:34", "São João: 12:34"},
  };
  for (const auto& c : casos) {
    std::string f;
    AcrescentarCabecalho(f, "X", c.valor);
    EXPECT_EQ(f, "X:" + c.esperado + "\n") << c.valor;
  }
}

TEST(QuadroStomp, CabecalhoInvalidoRecusadoComONome) {
  struct Caso {
    std::string nome, valor;
  } casos[] = {
      {"Funcao", "a\rb"}, {"Funcao", "a\nb"}, {"Funcao", "fim\r\n"}, {"Funcao", "a\0b"s}, {"Fun\ncao", "x"},
      {"Fun:cao", "x"},   {"", "x"},
  };
  for (const auto& c : casos) {
    std::string f = "SEND\n";
    try {
      AcrescentarCabecalho(f, c.nome, c.valor);
      ADD_FAILURE() << "accepted " << c.nome;
    } catch (const EStompCabecalhoInvalido& e) {
      EXPECT_NE(std::string(e.what()).find("STOMP header"), std::string::npos);
      if (c.nome == "Funcao") {
        EXPECT_NE(std::string(e.what()).find("\"Funcao\""), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(f, "SEND\n");  // nothing appended
  }
}

TEST(QuadroStomp, ContentLengthSoQuandoOCorpoTemNul) {
  std::string f;
  FecharQuadro(f, "{\"a\":1}");
  EXPECT_EQ(f, "\n{\"a\":1}\0"s);
  f.clear();
  FecharQuadro(f, "ab\0cd"s);
  EXPECT_EQ(f, "content-length:5\n\nab\0cd\0"s);
  f.clear();
  FecharQuadro(f, "");
  EXPECT_EQ(f, "\n\0"s);
}

namespace {
// Feeds the stream in pieces of `passo` bytes and collects the frames.
std::vector<Quadro> Cortar(const std::string& fluxo, std::size_t passo) {
  DecodificadorQuadros d;
  std::vector<Quadro> r;
  for (std::size_t i = 0; i < fluxo.size(); i += passo) {
    d.Acrescentar(std::string_view(fluxo).substr(i, passo));
    while (auto q = d.Proximo()) r.push_back(std::move(*q));
  }
  EXPECT_EQ(d.Pendentes(), 0u);
  return r;
}
}  // namespace

TEST(QuadroStomp, FluxoCortadoEmQuadrosEmQualquerDivisao) {
  const std::string grande(70000, 'x');
  const std::string fluxo =
      "\n\nMESSAGE\ndestination:/topic/a\nDataHoraEnvio:16.12.2026 21:10:00.123\nX-Dup:um\nX-Dup:dois\n"
      "Caminho:C:\\temp\n\n{\"nome\":\"São João\"}\0\n"s +  // trailing EOL and heart-beats between frames
      "\nMESSAGE\ncontent-length:5\n\nab\0cd\0"s +
      "RECEIPT\r\nreceipt-id:r1\r\n\r\n\0"s + "MESSAGE\ndestination:/topic/b\n\n\0"s + "MESSAGE\n\n" + grande + "\0"s;
  for (std::size_t passo : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}, fluxo.size()}) {
    SCOPED_TRACE(passo);
    auto q = Cortar(fluxo, passo);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].Comando, "MESSAGE");
    EXPECT_EQ(q[0].Cabecalho("destination"), "/topic/a");
    EXPECT_EQ(q[0].Cabecalho("DataHoraEnvio"), "16.12.2026 21:10:00.123");  // split at the first colon
    EXPECT_EQ(q[0].Cabecalho("X-Dup"), "um");                               // first one wins
    EXPECT_EQ(q[0].Cabecalho("Caminho"), "C:\\temp");                       // taken raw
    EXPECT_EQ(q[0].Corpo, "{\"nome\":\"São João\"}");
    EXPECT_EQ(q[1].Corpo, "ab\0cd"s);
    EXPECT_EQ(q[2].Comando, "RECEIPT");
    EXPECT_EQ(q[2].Cabecalho("receipt-id"), "r1");
    EXPECT_TRUE(q[3].Corpo.empty());
    EXPECT_FALSE(q[3].TemCabecalho("content-length"));
    EXPECT_EQ(q[4].Corpo, grande);
  }
}

TEST(QuadroStomp, FluxoQueNaoEQuadroELevantaErro) {
  const std::string casos[] = {
      "MESSAGE\ncontent-length:3\n\nabcd\0"s,  // body longer than announced
      "MESSAGE\ncontent-length:x\n\nab\0"s,
      "MESSAGE\ncontent-length:99999999999\n\n"s,
      "MESSAGE\nsem dois pontos\n\n\0"s,
  };
  for (const auto& c : casos) {
    DecodificadorQuadros d;
    d.Acrescentar(c);
    EXPECT_THROW(d.Proximo(), EStompProtocolo) << c;
  }
}
