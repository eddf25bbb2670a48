// Alarm event rebuild against a real (embedded) database: scaled values with the configured
// separator, the validation time, every dynamic value kept, and nothing doubled on a second run.
#include <gtest/gtest.h>

#include "ferramentas/leitorlogs/alarmes.h"
#include "ferramentas/leitorlogs/armazem.h"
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

// Each pass feeds one packet through the packet store, which decodes it into the unit's Alarmes;
// Processar then turns that list into an SQL script and runs it, and the counts read the resulting
// rows through a second connection.
TEST(ReconstrucaoAlarmes, ValoresEscaladosTempoDeValidacaoESemDuplicar) {
  const auto caminho = teste::NovoBancoEmbarcado("leitorlogs_alarmes");
  bd::ParametrosConexao p;
  p.Banco = caminho.string();
  bd::TBancoDados banco(p);
  teste::Executar(banco, "INSERT INTO TECNOLOGIAS (CODIGO, IDENTIFICADOR) VALUES (1, '10')");
  teste::Executar(banco,
                  "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, IDENTIFICADOR) VALUES (2, 1, '00')");
  // Event 33 is registered and event 12 is not, so the test covers both an event with parameter
  // rows and one without.
  teste::Executar(
      banco, "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR) VALUES (3, 2, '33')");
  teste::Executar(banco,
                  "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, ESCALA) "
                  "VALUES (4, 3, 1, '1:10')");
  // POSICAO counts values from 1: the second value, 45, is the validation time, while the first,
  // 250, is scaled by 1:10 to "25,00". The third, 7, has no parameter row and must still be
  // stored.
  teste::Executar(banco,
                  "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, "
                  "TEMPO_VALIDACAO) VALUES (5, 3, 2, 1)");

  TContextoDecodificacao ctx;
  // The record's 13:00 GMT becomes 10:00 with this fixed -3 zone, the hour the odometer query
  // below looks for.
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
  const std::string r1 = RegistroAlarme(33, 13, 0, 0, 123456, {250, 45, 7});
  const std::string r2 = RegistroAlarme(12, 13, 5, 0, 123999, {});
  const std::string pacote = std::string("[\x67", 2) + Be(r1.size() + r2.size(), 2) + r1 + r2;
  std::vector<std::string> logs;
  auto log = [&](const std::string& s) { logs.push_back(s); };
  TArmazemPacotes armazem(
      ctx, [](double) { return true; }, log);

  TOpcoesReprocessamento o;
  o.HodometroMetros = true;
  o.ExecutarScript = true;
  o.CaminhoLogs = teste::PastaTemporaria("leitorlogs_alarmes");
  std::atomic<bool> cancelar{false};
  // The rebuild runs under the tools' own user and role, while seeding and counting stay on the
  // first connection.
  bd::TBancoDados ferramentas(fixtura::ComoFerramentas(p));
  TReconstrucaoAlarmes a(ferramentas, o, log, cancelar, [] { return CodificarDataHora(2026, 12, 17, 14, 0, 0); });
  TVeiculo v;
  v.NumeroSerie = "N0000001";
  v.CodigoDispositivo = 20;
  // The second pass must again report two events and name a script, yet leave the row counts
  // unchanged.
  for (int volta = 0; volta < 2; ++volta) {
    armazem.AdicionarPacoteEquipamento("N0000001", Hex(pacote), false, {"5B67", "Eventos (Alarmes)"});
    auto* u = armazem.Unidade("N0000001");
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->Alarmes.size(), 2u);
    int n = 0;
    auto arquivo = a.Processar(v, u->Alarmes, n, [](int64_t m) { return m; });
    // Emptied so that the next pass's size check counts only the events decoded in that pass.
    u->Alarmes.clear();
    ASSERT_TRUE(arquivo);
    EXPECT_EQ(arquivo->filename(), "AlarmesTempoReal_N0000001_261217_1400.sql");
    EXPECT_EQ(n, 2);
  }
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL"), 2);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN"), 3);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN WHERE INFORMACAO = '25,00'"), 1);
  EXPECT_EQ(teste::Contar(banco, "SELECT TEMPO_VALIDACAO FROM ALARMES_TEMPOREAL WHERE IDENTIFICADOR_EVENTO = '33'"),
            45);
  EXPECT_EQ(teste::Contar(banco, "SELECT TEMPO_VALIDACAO FROM ALARMES_TEMPOREAL WHERE IDENTIFICADOR_EVENTO = '12'"), 0);
  // The odometer is split into kilometres and leftover metres, 123 and 456 here, so the query
  // joins them again before comparing.
  EXPECT_EQ(teste::Contar(banco,
                          "SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM ALARMES_TEMPOREAL WHERE "
                          "IDENTIFICADOR_EVENTO = '33' AND DATAHORA = '17.12.2026 10:00:00'"),
            123456);
  EXPECT_DOUBLE_EQ(RazaoTexto("1:10"), 0.1);
  // Text without a colon is taken as the number itself, not as a ratio.
  EXPECT_DOUBLE_EQ(RazaoTexto("3"), 3);
}

}  // namespace
