// The three settings records: their files, the migrations of older files and the broker members.
#include <gtest/gtest.h>

#include "plataforma/config/ini.h"
#include "supervisao/ControleServicos.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;
using namespace supervisao;
using plataforma::CodificarData;
using plataforma::config::ArquivoIni;

class ControleServicosTest : public ::testing::Test {
protected:
  fs::path pasta = teste::PastaTemporaria("controle_servicos");
  fs::path Arquivo(const std::string& nome) { return pasta / nome; }
  static void Gravar(const fs::path& arquivo, const std::string& secao,
                     std::initializer_list<std::pair<const char*, const char*>> chaves) {
    ArquivoIni ini(arquivo);
    for (const auto& [k, v] : chaves) ini.GravarTexto(secao, k, v);
    ini.Salvar();
  }
};

TEST_F(ControleServicosTest, ServidoresNovoArquivoTudoDesligadoEChavesAntigasSomem) {
  TControleConfigNorvaleServers novo(Arquivo("novo.dat"));
  EXPECT_FALSE(novo.fSituacaoServicos.Tunel) << "a fresh file is written with every switch off";
  EXPECT_EQ(ArquivoIni(Arquivo("novo.dat")).Chaves("HABILITADO").size(), 20u);

  Gravar(Arquivo("s.dat"), "HABILITADO", {{"TUNEL", "T"}, {"Mobile", "T"}, {"OLHO_VIVO", "T"}, {"CAN", "x"}});
  TControleConfigNorvaleServers s(Arquivo("s.dat"));
  EXPECT_TRUE(s.fSituacaoServicos.Tunel);
  EXPECT_TRUE(s.fSituacaoServicos.DBD_MacroMobile);
  EXPECT_FALSE(s.fSituacaoServicos.CAN) << "only T is on";
  EXPECT_FALSE(ArquivoIni(Arquivo("s.dat")).ExisteChave("HABILITADO", "OLHO_VIVO"));

  Gravar(Arquivo("sem_tunel.dat"), "HABILITADO", {{"CAN", "T"}});
  EXPECT_TRUE(TControleConfigNorvaleServers(Arquivo("sem_tunel.dat")).fSituacaoServicos.Tunel)
      << "a missing TUNEL reads as on";

  s.fSituacaoServicos.RidurUdura = true;
  s.Save();
  EXPECT_EQ(ArquivoIni(Arquivo("s.dat")).LerTexto("HABILITADO", "RIDURUDURA"), "T");
}

TEST_F(ControleServicosTest, ExecucaoMigraChavesAntigas) {
  Gravar(Arquivo("e.dat"), "Conexao",
         {{"DB", "1"}, {"MACROS", "1"}, {"KEYB", "0"}, {"ZORO", "7"}, {"PROC", "x"}, {"OLHOVIVO", "1"}});
  TControleExecuteServers e(Arquivo("e.dat"));
  const auto& r = e.fConfigExecuteServers;
  EXPECT_TRUE(r.DBDispositivos);
  EXPECT_TRUE(r.IntegradorMacros);
  EXPECT_FALSE(r.Teclado);
  EXPECT_TRUE(r.ZORO) << "any non-zero integer is on";
  EXPECT_FALSE(r.ServidorProcessos) << "a non-number is off";
  ArquivoIni ini(Arquivo("e.dat"));
  for (const char* antiga : {"DB", "MACROS", "KEYB", "OLHOVIVO"})
    EXPECT_FALSE(ini.ExisteChave("Conexao", antiga)) << antiga;
  EXPECT_EQ(ini.LerTexto("Conexao", "DBD"), "1");
  e.fConfigExecuteServers.BUS = true;
  e.Save();
  EXPECT_EQ(ArquivoIni(Arquivo("e.dat")).LerTexto("Conexao", "BUS"), "1");
}

TEST_F(ControleServicosTest, RestartMigraChavesAntigasEGuardaAData) {
  Gravar(Arquivo("r.dat"), "RESTART",
         {{"SrvKbd", "T"},
          {"SrvZoro", "F"},
          {"DBDH", "T"},
          {"SrvMobile", "T"},
          {"DATAHORA", "10/05/2020"},
          {"SEGUNDA", "02:00:00"},
          {"TERCA", "lixo"}});
  TControleRestartServers r(Arquivo("r.dat"));
  const auto& c = r.fConfigRestartServers;
  EXPECT_TRUE(c.Teclado);
  EXPECT_FALSE(c.AVL);
  EXPECT_TRUE(c.DBDispositivosHistorico);
  EXPECT_DOUBLE_EQ(c.DataHoraUltimoReinicio, CodificarData(2020, 5, 11));
  EXPECT_NEAR(c.DiasSemana[1], 2.0 / 24, 1e-9);
  EXPECT_EQ(c.DiasSemana[2], 0) << "an unreadable time counts as 0";
  ArquivoIni ini(Arquivo("r.dat"));
  EXPECT_EQ(ini.LerTexto("RESTART", "KEYB"), "T");
  EXPECT_EQ(ini.LerTexto("RESTART", "DBH"), "T");
  EXPECT_FALSE(ini.ExisteChave("RESTART", "SrvKbd"));
  EXPECT_FALSE(ini.ExisteChave("RESTART", "SrvMobile"));

  r.AtualizarProximoReinicio(CodificarData(2020, 5, 12) + 0.3);
  EXPECT_EQ(ArquivoIni(Arquivo("r.dat")).LerTexto("RESTART", "DATAHORA"), "12/05/2020");
  EXPECT_DOUBLE_EQ(c.DataHoraUltimoReinicio, CodificarData(2020, 5, 13));

  // A schedule received by broker carries date 0: the current date stays.
  TControleRestartServers recebido(TConfigRestartServers{});
  r.Assign(recebido);
  EXPECT_DOUBLE_EQ(c.DataHoraUltimoReinicio, CodificarData(2020, 5, 13));
  EXPECT_EQ(c.DiasSemana[1], 0);
}

TEST_F(ControleServicosTest, ExecucaoERestartNoMesmoArquivoNovo) {
  TControleExecuteServers e(Arquivo("Vigia.dat"));
  TControleRestartServers r(Arquivo("Vigia.dat"));
  ArquivoIni ini(Arquivo("Vigia.dat"));
  EXPECT_EQ(ini.Chaves("Conexao").size(), 19u);
  EXPECT_FALSE(ini.ExisteSecao("RESTART")) << "the restart finds the file and writes no defaults";
  EXPECT_GT(r.fConfigRestartServers.DataHoraUltimoReinicio, plataforma::Agora())
      << "nothing restarts on the day of loading";
}

TEST_F(ControleServicosTest, MembrosDoBroker) {
  const auto corpo = nlohmann::ordered_json::parse(
      R"({"AVL":true,"ZORO":false,"Tunel":true,"CAN":"true","DBClient":1,"DiasSemana.Quarta":0.25,"DiasSemana.Sexta":3.5,
          "Teclado":true})");
  const auto e = TControleExecuteServers::DeMensagem(corpo);
  EXPECT_TRUE(e.ZORO) << "the AVL flag arrives as AVL";
  EXPECT_TRUE(e.Tunel);
  EXPECT_FALSE(e.CAN) << "not a JSON boolean";
  EXPECT_FALSE(e.DBClient);
  const auto membros = TControleExecuteServers(e).Membros();
  ASSERT_EQ(membros.Nomes.size(), 19u);
  EXPECT_EQ(membros.Nomes[1], "ZORO");

  const auto r = TControleRestartServers::DeMensagem(corpo);
  EXPECT_EQ(r.DataHoraUltimoReinicio, 0);
  EXPECT_DOUBLE_EQ(r.DiasSemana[3], 0.25);
  EXPECT_EQ(r.DiasSemana[5], 0) << "whole days are no time of day";
  EXPECT_TRUE(r.AVL);
  EXPECT_TRUE(r.Teclado);
  EXPECT_EQ(TControleRestartServers(r).Membros().Nomes.size(), 23u);
  EXPECT_EQ(TControleConfigNorvaleServers(TConfigNorvaleServers{}).Membros().Nomes.size(), 20u);
}

TEST(LerHora, Textos) {
  struct Caso {
    const char* texto;
    std::optional<double> esperado;
  } casos[] = {{"02:00:00", 2.0 / 24},  {"02:00", 2.0 / 24},     {"00:00", 0.0},     {"23:59:59", 86399.0 / 86400},
               {"25:00", std::nullopt}, {"12:60", std::nullopt}, {"", std::nullopt}, {"1:2:3x", std::nullopt}};
  for (const auto& c : casos) {
    const auto v = LerHora(c.texto);
    ASSERT_EQ(v.has_value(), c.esperado.has_value()) << c.texto;
    if (v) {
      EXPECT_NEAR(*v, *c.esperado, 1e-9) << c.texto;
    }
  }
}

}  // namespace
