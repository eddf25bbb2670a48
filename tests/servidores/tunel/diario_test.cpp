// The sending journal on its own: records read back whole, after a cut and past damage; what one
// run leaves is given back to the next; a segment leaves the disk once its messages are settled
// (by the broker's confirmation or by the sending side), never before; the size limit. The
// program on the real broker is diario_broker_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/protocolo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/log_teste.h"

using namespace tunel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

TEnviaServidores Mensagem(int n) {
  TEnviaServidores e;
  e.IDThread = 0x1234567890LL + n;
  e.NumeroSerie = fmt::format("N{:07d}", n);
  e.Rem = n % 2 ? 12 : 0;
  e.Mensagem = fmt::format("[a{:05d}", n) + std::string("\x00\xff\r\n", 4);
  e.CodigoComando = -33 + n;
  e.Informacao = n % 3 ? "" : "2 de 3";
  e.Tipo = n % 3 ? tmDados : tmDadosLongos;
  e.InicioMensagem = n % 3 ? "" : "[a";
  e.IdentificadorEnvio = n % 2 ? "" : fmt::format("diario:{{5B1E}}:{}", n);
  return e;
}

void Igual(const TEnviaServidores& a, const TEnviaServidores& b) {
  EXPECT_EQ(a.IDThread, b.IDThread);
  EXPECT_EQ(a.NumeroSerie, b.NumeroSerie);
  EXPECT_EQ(a.Rem, b.Rem);
  EXPECT_EQ(a.Mensagem, b.Mensagem);
  EXPECT_EQ(a.CodigoComando, b.CodigoComando);
  EXPECT_EQ(a.Informacao, b.Informacao);
  EXPECT_EQ(a.Tipo, b.Tipo);
  EXPECT_EQ(a.InicioMensagem, b.InicioMensagem);
  EXPECT_EQ(a.IdentificadorEnvio, b.IdentificadorEnvio);
}

std::vector<int> Numeros(const std::vector<TEnviaServidores>& v) {
  std::vector<int> r;
  for (auto& e : v) r.push_back(std::stoi(e.NumeroSerie.substr(1)));
  return r;
}

TEST(RegistroDiario, LidoInteiroCortadoEDanificado) {
  constexpr int kN = 6;
  std::string arquivo;
  std::vector<size_t> inicio;  // where each record starts
  for (int i = 1; i <= kN; ++i) {
    inicio.push_back(arquivo.size());
    arquivo += RegistroDiario(Mensagem(i));
  }
  inicio.push_back(arquivo.size());
  const size_t k = 3;  // the record (0-based) a case cuts or damages
  auto le32 = [&](size_t p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(arquivo[p + i])) << (8 * i);
    return v;
  };
  auto poe32 = [](std::string& s, size_t p, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  struct Caso {
    const char* nome;
    std::function<std::string()> bytes;
    std::vector<int> lidos;
    bool cortado;
    uint64_t danificados;
  };
  const std::vector<int> todos{1, 2, 3, 4, 5, 6}, ateK{1, 2, 3}, semK{1, 2, 3, 5, 6};
  const std::vector<Caso> casos = {
      {"inteiro", [&] { return arquivo; }, todos, false, 0},
      {"cortado na marca", [&] { return arquivo.substr(0, inicio[k] + 2); }, ateK, true, 0},
      {"cortado no cabeçalho", [&] { return arquivo.substr(0, inicio[k] + 9); }, ateK, true, 0},
      {"cortado na carga", [&] { return arquivo.substr(0, inicio[k] + 15); }, ateK, true, 0},
      {"cortado no último byte", [&] { return arquivo.substr(0, inicio[k + 1] - 1); }, ateK, true, 0},
      {"soma de verificação errada",
       [&] {
         auto s = arquivo;
         s[inicio[k] + 20] ^= 0x01;
         return s;
       },
       semK, false, 1},
      {"tamanho absurdo",
       [&] {
         auto s = arquivo;
         poe32(s, inicio[k] + 4, 0xFFFFFFF0u);
         return s;
       },
       semK, false, 1},
      {"tamanho que passa do fim",
       [&] {
         auto s = arquivo;
         poe32(s, inicio[k] + 4, le32(inicio[k] + 4) + 100000);
         return s;
       },
       semK, false, 1},
      {"tamanho menor",
       [&] {
         auto s = arquivo;
         poe32(s, inicio[k] + 4, le32(inicio[k] + 4) - 3);
         return s;
       },
       semK, false, 1},
      {"marca errada",
       [&] {
         auto s = arquivo;
         s[inicio[k]] = 'X';
         return s;
       },
       semK, false, 1},
      {"lixo entre registros",
       [&] {
         auto s = arquivo;
         s.insert(inicio[k], "lixo NDi\x01\x02");
         return s;
       },
       todos, false, 1},
      {"vazio", [] { return std::string(); }, {}, false, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto l = LerSegmentoDiario(c.bytes());
    EXPECT_EQ(Numeros(l.Mensagens), c.lidos);
    EXPECT_EQ(l.Cortado, c.cortado);
    EXPECT_EQ(l.Danificados, c.danificados);
    EXPECT_EQ(l.BytesDescartados > 0, c.cortado || c.danificados > 0);
    for (auto& e : l.Mensagens) Igual(e, Mensagem(std::stoi(e.NumeroSerie.substr(1))));
  }
}

// The command key is the application server's BIGINT: a replayed message must still carry it
// whole, or the command's answer is matched to no command.
TEST(RegistroDiario, ChaveDeComandoInteira) {
  std::string arquivo;
  const std::vector<int64_t> chaves{0,
                                    -33,
                                    INT64_C(2147483647),
                                    INT64_C(2147483648),
                                    INT64_C(3000000000),
                                    INT64_C(4294967295),
                                    INT64_C(4294967296),
                                    INT64_C(-2147483649),
                                    std::numeric_limits<int64_t>::max()};
  for (size_t i = 0; i < chaves.size(); ++i) {
    auto e = Mensagem(static_cast<int>(i) + 1);
    e.CodigoComando = chaves[i];
    arquivo += RegistroDiario(e);
  }
  const auto l = LerSegmentoDiario(arquivo);
  ASSERT_EQ(l.Mensagens.size(), chaves.size());
  EXPECT_EQ(l.Danificados, 0u);
  for (size_t i = 0; i < chaves.size(); ++i) EXPECT_EQ(l.Mensagens[i].CodigoComando, chaves[i]) << i;
}

// A message's name comes back from its record, so a replay carries it; a record written before
// messages had names (its payload ends at the message) is still read, without one.
TEST(RegistroDiario, NomeDaMensagemEmRegistroNovoEAntigo) {
  auto e = Mensagem(2);
  ASSERT_FALSE(e.IdentificadorEnvio.empty());
  auto antigo = Mensagem(4);
  auto carga = CodificarRegistroDiario(antigo);
  carga.resize(carga.size() - 4 - antigo.IdentificadorEnvio.size());
  const auto l = LerSegmentoDiario(RegistroDiario(e) + RegistroDiarioDeCarga(carga));
  ASSERT_EQ(l.Mensagens.size(), 2u);
  EXPECT_EQ(l.Danificados, 0u);
  Igual(l.Mensagens[0], e);
  antigo.IdentificadorEnvio.clear();
  Igual(l.Mensagens[1], antigo);
}

class Diario : public ::testing::Test {
protected:
  void SetUp() override {
    base = teste::PastaTemporaria("tunel_diario");
    plataforma::config::DefinirPastaPrograma(base);
    log = std::make_unique<TNorvaleLogger>();
    teste::LogNaPasta(*log, base / "Logs");
    log->SetPrefixo("log_");
    log->SetLogLevel(stDebug);
    log->SetMultiThread(true);
    opcoes.Pasta = base / "diario";
    opcoes.Ciclo = 5ms;
  }
  void TearDown() override {
    diario.reset();
    log.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void Abrir() {
    diario.reset();
    diario = std::make_unique<TDiarioEnvio>(opcoes, log.get());
  }
  size_t Arquivos() {
    size_t n = 0;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(opcoes.Pasta, ec)) n += d.path().extension() == ".dia";
    return n;
  }
  std::string Log() {
    std::string tudo;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(base / "Logs", ec)) {
      std::ifstream f(d.path(), std::ios::binary);
      tudo.append(std::istreambuf_iterator<char>(f), {});
    }
    return plataforma::Cp1252ParaUtf8(tudo);
  }

  fs::path base;
  std::unique_ptr<TNorvaleLogger> log;
  TOpcoesDiario opcoes;
  std::unique_ptr<TDiarioEnvio> diario;
};

// Messages a run did not settle come back to the next run in order, whole; those it settled do
// not, once their segment is gone. A damaged segment gives back its sound records and goes when
// they are settled.
TEST_F(Diario, OQueNaoFoiLiquidadoVoltaNaPartidaSeguinte) {
  opcoes.TamanhoSegmento = 600;  // a few records per segment
  Abrir();
  EXPECT_TRUE(diario->Recuperar().empty());
  std::vector<uint64_t> segmento(41);
  for (int i = 1; i <= 40; ++i) segmento[i] = diario->Gravar(Mensagem(i));
  ASSERT_GT(segmento[40], segmento[1]) << "no rotation";
  // The first segment settled whole goes at once; the rest stay.
  const size_t antes = Arquivos();
  for (int i = 1; i <= 40 && segmento[i] == segmento[1]; ++i) diario->Concluir(segmento[i]);
  EXPECT_FALSE(fs::exists(opcoes.Pasta / fmt::format("{:012d}.dia", segmento[1])));
  Abrir();
  auto de = diario->Recuperar();
  std::vector<int> esperado;
  for (int i = 1; i <= 40; ++i)
    if (segmento[i] != segmento[1]) esperado.push_back(i);
  ASSERT_EQ(Numeros(de), esperado);
  for (auto& e : de) Igual(e, Mensagem(std::stoi(e.NumeroSerie.substr(1))));
  EXPECT_EQ(Arquivos(), antes - 1);
  // New records go to new segments, never behind an old one's tail.
  const uint64_t novo = diario->Gravar(Mensagem(99));
  EXPECT_GT(novo, segmento[40]);
  for (auto& e : de) diario->Concluir(e.Diario);
  diario->Concluir(novo);
  EXPECT_TRUE(teste::Esperar([&] { return Arquivos() == 0; }, 10s));

  // A segment cut by a crash: its sound records come back, the cut is logged, the tunnel goes on.
  for (int i = 1; i <= 3; ++i) diario->Gravar(Mensagem(i));
  diario.reset();
  fs::path arquivo;
  for (auto& d : fs::directory_iterator(opcoes.Pasta)) arquivo = d.path();
  fs::resize_file(arquivo, fs::file_size(arquivo) - 5);
  Abrir();
  de = diario->Recuperar();
  EXPECT_EQ(Numeros(de), (std::vector<int>{1, 2}));
  EXPECT_NE(Log().find("termina no meio de um registro"), std::string::npos);
  for (auto& e : de) diario->Concluir(e.Diario);
  EXPECT_FALSE(fs::exists(arquivo));
}

// The broker's confirmation settles a message when the token the send queue held goes; a post
// that failed settles nothing. Left open, a segment is closed by age and goes once settled.
TEST_F(Diario, ConfirmacaoDoBrokerLiquidaFalhaNao) {
  opcoes.DuracaoSegmento = 100ms;
  Abrir();
  const uint64_t s1 = diario->Gravar(Mensagem(1));
  const uint64_t s2 = diario->Gravar(Mensagem(2));
  ASSERT_EQ(s1, s2);
  auto confirmada = diario->Conclusao(s1);
  auto falha = diario->Conclusao(s2);
  diario->Falhou(falha);
  falha.reset();
  confirmada.reset();
  EXPECT_TRUE(teste::Esperar([&] { return diario->Pendentes() == 1; }));
  // Still there after its age: the failed one holds it.
  EXPECT_FALSE(teste::Esperar([&] { return Arquivos() == 0; }, 300ms));
  // The sending side retries it on a new token, which the broker confirms.
  diario->Conclusao(s2).reset();
  EXPECT_TRUE(teste::Esperar([&] { return Arquivos() == 0 && diario->Pendentes() == 0; }));
  EXPECT_EQ(diario->Tamanho(), 0u);
}

// The names a journal gives never repeat, neither in a run nor in the next run on the same folder
// once it emptied (the segment numbers start again at 1 then).
TEST_F(Diario, NomesNaoSeRepetemEntrePartidas) {
  std::set<std::string> nomes;
  for (int partida = 0; partida < 2; ++partida) {
    Abrir();
    EXPECT_TRUE(diario->Recuperar().empty());
    for (int i = 0; i < 100; ++i) {
      const std::string n = diario->NovoIdentificador();
      EXPECT_TRUE(nomes.insert(n).second) << n;
    }
    EXPECT_EQ(Arquivos(), 0u);
  }
}

// At the limit the journal says so (and the links stop reading); settled below it, it says so again.
TEST_F(Diario, LimiteAvisaEVoltaAoLiquidar) {
  opcoes.TamanhoMaximo = 2000;
  Abrir();
  std::vector<uint64_t> s;
  while (!diario->Cheio() && s.size() < 1000) s.push_back(diario->Gravar(Mensagem(static_cast<int>(s.size()))));
  ASSERT_TRUE(diario->Cheio());
  EXPECT_GE(diario->Tamanho(), opcoes.TamanhoMaximo);
  EXPECT_NE(Log().find("Diário de envio cheio"), std::string::npos);
  // Records are still kept past the limit: what a link had read when it stopped is not lost.
  const uint64_t mais = diario->Gravar(Mensagem(5000));
  EXPECT_NE(mais, 0u);
  for (auto n : s) diario->Concluir(n);
  diario->Concluir(mais);
  EXPECT_TRUE(teste::Esperar([&] { return !diario->Cheio(); }, 5s));
  EXPECT_NE(Log().find("Diário de envio abaixo do limite"), std::string::npos);
}

}  // namespace
