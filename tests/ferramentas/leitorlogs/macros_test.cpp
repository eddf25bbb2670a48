// Macros: "5B21" and "5B23" decoding (leftover completed by the next packet, a repeat taken
// once) and the rebuild against a real (embedded) database: tree lookups, field rows, the
// last-packet mark, nothing doubled on a second run.
#include <gtest/gtest.h>

#include "ferramentas/leitorlogs/armazem.h"
#include "ferramentas/leitorlogs/macros.h"
#include "plataforma/base/datahora.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace leitorlogs;
using namespace fixtura;
namespace bd = plataforma::bd;
using plataforma::CodificarDataHora;

namespace {

TEST(Macros, BaixaComSobraRepetidoEReconstrucaoNoBanco) {
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
  std::vector<std::string> logs;
  auto log = [&](const std::string& s) { logs.push_back(s); };
  const std::string a = Macro(1, 0, 123456, 5, {{1, "D'Á 12/05", 2, 1}});
  const std::string b = Macro(2, 5, 123999, 5, {{1, "x", 3, 0}});
  const std::string c = Macro(3, 10, 124000, 6, {});
  // The download splits b: its first 2 bytes (after "[") close the first packet.
  const std::string sa = a.substr(1), sb = b.substr(1);
  const std::string p1 = std::string("[\x23\x01\x00\x00\x00\x00", 7) + sa + sb.substr(0, 2);
  const std::string p2 = std::string("[\x23\x02\x00\x00\x00\x00", 7) + sb.substr(2);
  TArmazemPacotes armazem(
      ctx, [](double) { return true; }, log);
  for (auto& p : {p1, p2, p2}) armazem.AdicionarPacoteEquipamento("N0000001", Hex(p), false, {"5B23", "Macro"});
  armazem.AdicionarPacoteEquipamento("N0000001", Hex(c), false, {"5B21", "Macro"});
  auto* u = armazem.Unidade("N0000001");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->Macros.size(), 3u);
  const TMobile& m = *u->Macros.begin()->second;
  EXPECT_EQ(m.IDFuncao, "05");
  EXPECT_EQ(m.Sessao, "SA1");
  EXPECT_EQ(m.VersaoArvore, "7");
  EXPECT_EQ(m.Horimetro, 120);
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", m.DataHora), "17/12/2026 10:00");
  ASSERT_EQ(m.ListaCampos.size(), 1u);
  EXPECT_EQ(m.ListaCampos[0].IdCampo, "01");
  EXPECT_EQ(m.ListaCampos[0].ValorCampo, "D'Á 12/05");
  bool repetido = false;
  for (auto& l : logs) repetido = repetido || l.rfind("Pacote de baixa de macro repetido!", 0) == 0;
  EXPECT_TRUE(repetido);

  const auto caminho = teste::NovoBancoEmbarcado("leitorlogs_macros");
  bd::ParametrosConexao par;
  par.Banco = caminho.string();
  bd::TBancoDados banco(par);
  for (const char* sql : {
           "INSERT INTO MACROS (CODIGO, VERSAO, CRC) VALUES (1, 7, 99)",
           "INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (4, 'String')",
           "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_CAMPO_TIPO) VALUES (3, 4)",
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, TIPO, POSICAO, APAGADO) VALUES (50, 1, 'F', '05', 'F')",
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, TIPO, POSICAO, CAMPO_TABELA, APAGADO) VALUES "
           "(51, 1, 'C', '01', 3, 'F')",
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, TIPO, POSICAO, VALOR, APAGADO) VALUES "
           "(52, 1, 'V', '02', 'D''Á 12/05', 'F')",
           "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, DATAHORA_ULTIMO_PACOTE_TR) VALUES "
           "(20, '01.12.2026 00:00:00')",
       })
    teste::Executar(banco, sql);
  TOpcoesReprocessamento o;
  o.DataInicio = CodificarDataHora(2026, 12, 17);
  o.DataFim = CodificarDataHora(2026, 12, 17, 23, 59, 59);
  o.HodometroMetros = true;
  o.ExecutarScript = true;
  o.CaminhoLogs = teste::PastaTemporaria("leitorlogs_macros");
  std::atomic<bool> cancelar{false};
  bd::TBancoDados ferramentas(fixtura::ComoFerramentas(par));
  TReconstrucaoMacros r(ferramentas, o, log, cancelar, [] { return CodificarDataHora(2026, 12, 17, 15, 0, 0); });
  TVeiculo v;
  v.CodigoVeiculo = 10;
  v.CodigoDispositivo = 20;
  v.NumeroSerie = "N0000001";
  int n = 0;
  auto arquivo = r.Processar(v, u->Macros, n, [](int64_t x) { return x; });
  ASSERT_TRUE(arquivo);
  EXPECT_EQ(arquivo->filename(), "ComandosMacros_N0000001_261217_1500.sql");
  EXPECT_EQ(n, 2);  // the third one's function is not in the tree
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO"), 2);
  EXPECT_EQ(
      teste::Contar(banco, "SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM TABELAS_REPOSITORIO WHERE ID_PACOTE = 1"),
      123456);
  EXPECT_EQ(teste::Contar(banco,
                          "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS WHERE VALOR_STRING = 'D''Á 12/05' "
                          "AND CODIGO_MACROS_ARVORE = 51 AND CODIGO_MACROS_VALORVALIDO = 52"),
            1);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS"), 2);
  EXPECT_EQ(teste::Contar(banco,
                          "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE DATAHORA_ULTIMO_PACOTE_TR = "
                          "'17.12.2026 10:05:00' AND ULTIMO_PACOTE_TR = 800"),
            1);
  bool falhou = false;
  for (auto& l : logs)
    falhou = falhou || l.rfind("Falha ao verificar função - CodigoDispositivo [20] > IDPacote [003]", 0) == 0;
  EXPECT_TRUE(falhou);

  // The same logs again: the stored macros are found and nothing is added.
  for (auto& p : {p1, p2}) armazem.AdicionarPacoteEquipamento("N0000001", Hex(p), false, {"5B23", "Macro"});
  armazem.LimparMacros();
  for (auto& p : {p1, p2}) armazem.AdicionarPacoteEquipamento("N0000001", Hex(p), false, {"5B23", "Macro"});
  int outra = 0;
  r.Processar(v, armazem.Unidade("N0000001")->Macros, outra, [](int64_t x) { return x; });
  EXPECT_EQ(outra, 0);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO"), 2);
}

}  // namespace
