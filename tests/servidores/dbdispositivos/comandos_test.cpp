// The device command kinds of the store's command builder, against a real embedded database
// seeded with the demonstration fleet.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

using namespace dbd;
using namespace teste_dbd;
using namespace plataforma::bd;
using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

namespace {

class Comandos : public ::testing::Test {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbd_cmd");
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado("dbd_cmd");
    Semear(arquivo.string());
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    ctx.LogPrincipal = &logPrincipal;
    logPrincipal.SetDiretorio("Logs/DBDispositivos/");
    banco = CriarDatabase(ctx.Banco, nullptr);
  }
  void TearDown() override {
    construtor.reset();
    Registro().Limpar();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }

  void Iniciar() {
    construtor = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
    construtor->DefinirSaida([this](const TComandoDispositivo& c) {
      std::lock_guard g(m);
      saida.push_back(std::make_unique<TComandoDispositivo>());
      saida.back()->Assign(c);
    });
    construtor->Iniciar();
  }

  // A request as the processors queue it: unit n of the demonstration fleet (vehicle n).
  static std::unique_ptr<TEnvioComandos> Pedido(const char* tipo, int dispositivo) {
    auto r = std::make_unique<TEnvioComandos>();
    auto& p = *r;
    p.TipoComando = tipo;
    p.CodigoDispositivo = dispositivo;
    p.CodigoVeiculo = dispositivo;
    p.NumeroSerie = fmt::format("N{:07}", dispositivo);
    p.IdentificadorDispositivo = "00";
    p.IdentificadorTecnologia = "10";
    p.Descricao = fmt::format("pedido {}", dispositivo);
    p.TunelOrigem = "00";
    return r;
  }

  // Waits until `n` commands came out; a copy of what came out.
  std::vector<std::shared_ptr<TComandoDispositivo>> Saida(size_t n) {
    EXPECT_TRUE(Aguardar([&] {
      std::lock_guard g(m);
      return saida.size() >= n;
    })) << "esperados "
        << n;
    std::lock_guard g(m);
    std::vector<std::shared_ptr<TComandoDispositivo>> r;
    for (auto& c : saida) {
      r.push_back(std::make_shared<TComandoDispositivo>());
      r.back()->Assign(*c);
    }
    return r;
  }
  void Adicionar(const std::unique_ptr<TEnvioComandos>& p) { construtor->AdicionarComando(*p); }

  std::filesystem::path pasta, arquivo;
  TNorvaleLogger logPrincipal;
  TContextoProcessar ctx;
  std::unique_ptr<TBancoDados> banco;
  std::shared_ptr<TProcessarEnvioComandos> construtor;
  std::mutex m;
  std::vector<std::unique_ptr<TComandoDispositivo>> saida;
};

using TSaida = std::vector<std::shared_ptr<TComandoDispositivo>>;
const TComandoDispositivo* DaSerie(const TSaida& v, const std::string& serie) {
  auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c->NumeroSerie == serie; });
  return it == v.end() ? nullptr : it->get();
}

// The download kinds fill the command from the registry's template and write their own data in
// the texts the device server reads back at fixed places.
TEST_F(Comandos, BaixasDeAlarmesEEstatisticos) {
  Iniciar();
  auto bal = Pedido("BAL", 1);
  bal->UltimoSerial = 37;
  Adicionar(bal);
  auto best = Pedido("BEST", 2);
  best->VersaoFW = "h77";
  Adicionar(best);
  auto best2 = Pedido("BEST", 3);
  best2->VersaoFW = "h78";
  best2->Ultima_DataHora = plataforma::CodificarDataHora(2026, 12, 3, 14, 5, 9);
  Adicionar(best2);
  auto balNegativo = Pedido("BAL", -4);  // an unknown unit: no download asked
  balNegativo->NumeroSerie = "N0000004";
  Adicionar(balNegativo);
  auto bestSemVeiculo = Pedido("BEST", 5);
  bestSemVeiculo->CodigoVeiculo = -1;
  Adicionar(bestSemVeiculo);
  Adicionar(Pedido("BAL", 6));  // the last: once it is out, the others are done
  auto v = Saida(4);
  ASSERT_EQ(v.size(), 4u);
  struct Caso {
    const char* serie;
    const char* informacao;
    const char* resposta;
    const char* identificador;
  };
  for (Caso c : {Caso{"N0000001", "Serial=37", "BAL", "250"},
                 Caso{"N0000002", "Versao=h77DataInicial=01/01/2000 00:00:00", "EST", "251"},
                 Caso{"N0000003", "Versao=h78DataInicial=03/12/2026 14:05:09", "EST", "251"},
                 Caso{"N0000006", "Serial=0", "BAL", "250"}}) {
    SCOPED_TRACE(c.serie);
    auto* cmd = DaSerie(v, c.serie);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->InformacaoAdicional, c.informacao);
    EXPECT_EQ(cmd->RespostaComando, c.resposta);
    EXPECT_EQ(cmd->IdentificadorComando, c.identificador);
    EXPECT_EQ(cmd->TunelOrigem, "00");
    EXPECT_EQ(cmd->Status, "P");
    EXPECT_EQ(cmd->IdentificadorDispositivo, "00");
    EXPECT_EQ(cmd->Parametros, "TimeOut=00:05\rTotalParametros=0");
    EXPECT_EQ(cmd->CodigoAVL, cmd->CodigoDispositivo);
  }
}

}  // namespace
