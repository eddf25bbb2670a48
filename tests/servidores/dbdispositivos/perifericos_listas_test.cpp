// The driver lists of the card readers against a seeded database: company batches built from
// the pending changes, and the "ALR" / "ELR" decision for a reader's reported batch.
#include <gtest/gtest.h>

#include <mutex>

#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

namespace {

using namespace teste_dbd;
using namespace dbd;
using DBDispositivos_Intf::TEnvioComandos;

// Company 1 keeps its drivers in the vertical table with badge field 501, status field 502 and
// deleted field 503; each driver is a group of three rows.
class ListasMotoristas : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_listas");
    logPrincipal.SetLogLevel(stDebug);
    Executar(*banco,
             "UPDATE EMPRESAS SET CODIGO_TABVERTICAL_MOT_RFID = 501, CODIGO_TABVERTICAL_MOT_STATUS = 502, "
             "CODIGO_TABVERTICAL_MOT_APAGADO = 503, LOTE_RFID = 0 WHERE CODIGO = 1");
  }
  void TearDown() override {
    if (w) w->EncerrarThread();
    w.reset();
    TrabalhadorComBanco::TearDown();
  }
  // A driver with badge `cracha` whose status is `status` ('T': no pending change).
  void Motorista(int grupo, const std::string& cracha, const std::string& status, const char* apagado = "F") {
    Executar(*banco, fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES ({}, {}, 501, '{}')",
                                 grupo * 10 + 1, grupo, cracha));
    Executar(*banco, fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES ({}, {}, 502, '{}')",
                                 grupo * 10 + 2, grupo, status));
    Executar(*banco, fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_STRING) "
                                 "VALUES ({}, {}, 503, '{}')",
                                 grupo * 10 + 3, grupo, apagado));
  }
  void MudarStatus(int grupo, const std::string& status) {
    Executar(*banco, fmt::format("UPDATE TAB_VERT_REPOSITORIO SET VALOR_STRING = '{}' WHERE CODIGO = {}", status,
                                 grupo * 10 + 2));
  }
  void Iniciar(bool esperarPassagem = true) {
    w = std::make_shared<TListaMotoristasDispositivos>(ctx, 50);
    w->DefinirSaidaComandos([this](const TEnvioComandos& c) {
      std::lock_guard g(m);
      comandos.push_back(c.TipoComando + "|" + c.VersaoFW + "|" + c.VersaoHW + "|" + c.VersaoFW_Key);
    });
    w->Iniciar();
    if (esperarPassagem) ASSERT_TRUE(Aguardar([&] { return w->Passagens() >= 1; }));
  }
  // One more batch-building pass.
  void Passagem() {
    const auto antes = w->Passagens();
    w->AnteciparPassagem();
    ASSERT_TRUE(Aguardar([&] { return w->Passagens() > antes; }));
  }
  // A reader of company 1 that reports batch `lote`; the command it got ("" for none).
  std::string Validar(int32_t lote) {
    {
      std::lock_guard g(m);
      comandos.clear();
    }
    TVeiculoPeriferico v;
    v.NumeroSerie = "N0000001";
    v.CodigoDispositivo = 1;
    v.CodigoVeiculo = 1;
    v.CodigoEmpresa = 1;
    v.IdentificadorTipoDispositivo = "13";
    v.Tipo = "RFID";
    const auto antes = w->Validacoes();
    w->ValidarEnvioLote(v, lote, {});
    EXPECT_TRUE(Aguardar([&] { return w->Validacoes() > antes; }));
    std::lock_guard g(m);
    return comandos.empty() ? "" : comandos.back();
  }
  int64_t N(const std::string& sql) { return Contar(*banco, sql); }

  std::shared_ptr<TListaMotoristasDispositivos> w;
  std::mutex m;
  std::vector<std::string> comandos;
};

TEST_F(ListasMotoristas, LoteDaEmpresaComAsAlteracoesPendentes) {
  Motorista(1, "AA01", "I");
  Motorista(2, "AA02", "R");
  Motorista(3, "AA03", "T");
  Executar(*banco, "INSERT INTO RFID_HISTORICO_ALT (CODIGO_RFID) VALUES (11)");
  Iniciar();
  EXPECT_EQ(N("SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_CONTROLE WHERE LOTE = 1 AND CODIGO_EMPRESA = 1"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_MOTORISTAS M JOIN RFID_CONTROLE C ON C.CODIGO = M.CODIGO_CONTROLE WHERE "
              "(M.CODIGO_TAB_VERT_REP = 11 AND M.TIPO = 'I') OR (M.CODIGO_TAB_VERT_REP = 21 AND M.TIPO = 'R')"),
            2);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_MOTORISTAS"), 2);
  EXPECT_EQ(N("SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO WHERE CODIGO_CAMPO = 502 AND VALOR_STRING <> 'T'"), 0);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_HISTORICO_ALT WHERE CODIGO_RFID_CONTROLE IS NOT NULL"), 1);
  // Nothing pending: no batch, the number stays.
  Passagem();
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_CONTROLE"), 1);
  EXPECT_EQ(N("SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1"), 1);
  // After 65535 comes 1.
  Executar(*banco, "UPDATE EMPRESAS SET LOTE_RFID = 65535 WHERE CODIGO = 1");
  MudarStatus(3, "I");
  Passagem();
  EXPECT_EQ(N("SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_CONTROLE WHERE LOTE = 1"), 2);
}

// A company batch that fails part-way leaves everything as it was.
TEST_F(ListasMotoristas, LoteQueFalhaNaoDeixaNada) {
  Motorista(1, "AA01", "I");
  Motorista(2, "AA02", "TIPO-LONGO-DEMAIS");  // longer than RFID_MOTORISTAS.TIPO: refused
  Executar(*banco, "INSERT INTO RFID_HISTORICO_ALT (CODIGO_RFID) VALUES (11)");
  Iniciar(false);
  ASSERT_TRUE(
      Aguardar([&] { return LinhasDoLog(pasta, "TListaMotoristasDispositivos", "AtualizarLoteMotoristas") > 0; }));
  EXPECT_EQ(N("SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1"), 0);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_CONTROLE"), 0);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_MOTORISTAS"), 0);
  EXPECT_EQ(N("SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO WHERE CODIGO_CAMPO = 502 AND VALOR_STRING = 'I'"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_HISTORICO_ALT WHERE CODIGO_RFID_CONTROLE IS NULL"), 1);
}

// Batch 0 or a batch the company never made: the whole list; up to 40 changes since the reader's
// batch: the changes; 41: the whole list; a badge added and removed within the range: in neither.
TEST_F(ListasMotoristas, AlteracoesOuListaCompleta) {
  Motorista(1, "B001", "I");
  Motorista(2, "b002 x", "I");
  Motorista(3, "B003", "I", "T");  // deleted: not in the whole list
  Iniciar();
  EXPECT_EQ(Validar(0), "ELR|B001,\"b002 x\"||1");
  EXPECT_EQ(Validar(7), "ELR|B001,\"b002 x\"||1");
  EXPECT_EQ(Validar(1), "");  // up to date
  // Batch 2: B004 added, B001 removed; batch 3: B005 added and removed again.
  Motorista(4, "B004", "I");
  MudarStatus(1, "R");
  Passagem();
  Motorista(5, "B005", "I");
  Passagem();
  MudarStatus(5, "R");
  Passagem();
  EXPECT_EQ(Validar(1), "ALR|B004|B001|4");
  EXPECT_EQ(Validar(3), "ALR||B005|4");

  // 40 changes after batch 4 give the changes, 41 the whole list.
  for (int g = 10; g < 49; ++g) Motorista(g, fmt::format("C{:03}", g), "I");
  Passagem();
  EXPECT_EQ(N("SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1"), 5);
  EXPECT_EQ(Validar(4).substr(0, 4), "ALR|");  // 39
  Motorista(49, "C049", "I");
  Passagem();
  EXPECT_EQ(Validar(4).substr(0, 4), "ALR|");  // 40
  Motorista(50, "C050", "I");
  Passagem();
  EXPECT_EQ(Validar(4).substr(0, 4), "ELR|");  // 41
}

// Through the command builder: a reader at batch 0 gets the whole list ('257') and its closing
// command ('259').
TEST_F(ListasMotoristas, ListaCompletaPeloConstrutorDeComandos) {
  for (const char* id : {"257", "259"})
    Executar(*banco,
             fmt::format("INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                         "DESCRICAO, RESPOSTACOMANDO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES ({}, 5, '{}', "
                         "'LISTA', 'DIN', '00:05', 'F', 'F')",
                         9000 + std::stoi(id), id));
  Motorista(1, "0A0B0C0D", "I");
  Motorista(2, "01020304", "I");
  auto envio = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
  RegistrarComandos(*envio);
  std::vector<std::string> construidos;
  envio->DefinirSaida([&](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
    std::lock_guard g(m);
    construidos.push_back(c.IdentificadorComando);
  });
  Registro().Definir(envio);
  envio->Iniciar();
  w = std::make_shared<TListaMotoristasDispositivos>(ctx, 50);
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->Passagens() >= 1; }));
  TVeiculoPeriferico v;
  v.NumeroSerie = "N0000001";
  v.CodigoDispositivo = 1;
  v.CodigoVeiculo = 1;
  v.CodigoEmpresa = 1;
  v.CodigoTipoDispositivo = 5;
  v.IdentificadorTipoDispositivo = "13";
  v.Tipo = "RFID";
  w->ValidarEnvioLote(v, 0, {});
  const bool chegaram = Aguardar([&] {
    std::lock_guard g(m);
    return construidos.size() >= 2;
  });
  envio->EncerrarThread();
  Registro().Definir(std::shared_ptr<TProcessarEnvioComandos>());
  ASSERT_TRUE(chegaram);
  std::lock_guard g(m);
  EXPECT_EQ(construidos, (std::vector<std::string>{"257", "259"}));
}

TEST(TextoCrachas, OrdenadoUnicoEComAspas) {
  EXPECT_EQ(TListaMotoristasDispositivos::TextoCrachas({"b", "A", "a", "c,d", "e\"f", "g h"}),
            "A,b,\"c,d\",\"e\"\"f\",\"g h\"");
  EXPECT_EQ(TListaMotoristasDispositivos::TextoCrachas({}), "");
}

}  // namespace
