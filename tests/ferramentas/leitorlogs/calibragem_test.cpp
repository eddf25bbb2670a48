// The odometers of rebuilt macros and alarm events, on a database of the Firebird server: each
// unit's registration carries the calibration factor the store would read for it, so pulses
// become the metres the store would have stored.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ferramentas/leitorlogs/reprocessamento.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/texto_conexao.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace leitorlogs;
using namespace fixtura;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;
using plataforma::CodificarDataHora;

namespace {

// Every unit's last calibration: 5 km at 1000 pulses; its logs carry a macro at 5000 pulses and
// an alarm event at 7000.
struct Caso {
  const char* nome;
  const char* valor;      // the active "$51" value for the unit's type; null: none
  const char* outro;      // the active "$51" value for another type the vehicle carries; null: none
  bool calibrado;         // the unit sends metres
  int64_t macro, alarme;  // metres stored
};

// The factor is the value divided by 256, and pulses since the calibration divided by it give
// kilometres. With 512 the factor is 2: the macro's 5000 - 1000 = 4000 pulses make 2000 km, plus
// the 5 km already calibrated, 2005000 m. With 768,0 it is 3, and 4000 / 3 gives 1333333 m plus
// 5000. Without a usable factor the odometer is stored as 0, not as raw pulses.
const Caso kCasos[] = {
    {"fator 2", "512", nullptr, false, 2005000, 3005000},
    {"fator 3 com virgula e brancos", " 768,0 ", nullptr, false, 1338333, 2005000},
    {"fator so de outro tipo", nullptr, "512", false, 0, 0},
    {"unidade calibrada", "512", nullptr, true, 5000, 7000},
    {"valor que nao e numero", "abc", nullptr, false, 0, 0},
};

// All units are seeded first, then a single run reads every log folder, and the stored odometers
// are compared case by case. One unit's factor leaking into another would therefore show up as a
// wrong total.
TEST(CalibragemLeitorLogs, MacroEAlarmeComOHodometroQueOGravadorDaria) {
  const auto arquivo = teste::NovoBancoServidor("leitorlogs_calibragem");
  bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(teste::TextoConexaoTcp(arquivo))));
  // Both device types own a "$51" setting, under codes 51 and 52, so a lookup by name alone would
  // also find the other type's value. The macro's version 7, CRC 99 and function 5 repeat what the
  // fixture's packet carries.
  for (const char* sql : {
           "INSERT INTO EMPRESAS (CODIGO) VALUES (1)",
           "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, IDENTIFICADOR, RASTREADOR) VALUES (1, '00', 'T')",
           "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, IDENTIFICADOR, RASTREADOR) VALUES (2, '13', 'F')",
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO) VALUES (51, 1, '$51')",
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO) VALUES (52, 2, '$51')",
           "INSERT INTO MACROS (CODIGO, VERSAO, CRC) VALUES (1, 7, 99)",
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, TIPO, POSICAO, APAGADO) VALUES (50, 1, 'F', '05', 'F')",
       })
    teste::Executar(banco, sql);
  // Each unit's log goes in a subfolder named after its serial, the same name listed in Arquivos.
  const fs::path logs = teste::PastaTemporaria("leitorlogs_calibragem");
  TParametrosExecucao p;
  p.CaminhoLogs = logs;
  p.DataInicio = CodificarDataHora(2026, 12, 17);
  p.DataFim = CodificarDataHora(2026, 12, 17, 23, 59, 59);
  for (auto n : {"Macro", "Eventos (Alarmes)"})
    for (auto& t : TiposDoNome(n)) p.TiposPacote.push_back(t);
  p.HodometroMetros = true;
  p.ExecutarScript = true;
  int i = 0;
  for (const auto& c : kCasos) {
    ++i;
    const std::string serie = fmt::format("N{:07}", i);
    p.Arquivos.push_back(serie);
    // Device, activation and calibration are dated before the packets of the 17th, so they are in
    // force when those arrive. The inactive 2560 would mean a factor of 10 and a macro odometer of
    // 405000 m, a figure no case expects, so using it by mistake fails the test.
    for (const auto& sql : {
             fmt::format("INSERT INTO VEICULOS (CODIGO, CODIGOEMPRESA, IDENTIFICADOR) VALUES ({}, 1, 'CAM-{}')", i, i),
             fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, HODOMETROCALIBRADO) "
                         "VALUES ({}, '{}', 1, {})",
                         i, serie, c.calibrado ? 1 : 0),
             fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES ({}, {}, {}, '01.12.2026 00:00:00', 'F', 0)",
                         i, i, i),
             fmt::format("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, "
                         "PULSOS_ACUMULADOS) VALUES ({}, {}, '01.12.2026 00:00:00', 5, 1000)",
                         i, i),
             // An older value of the unit's own type, no longer active.
             fmt::format("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) "
                         "VALUES ({}, {}, 51, '2560', 'F')",
                         100 + i, i),
         })
      teste::Executar(banco, sql);
    // The offsets 100, 200 and 300 keep the keys of the three kinds of VEICULOS_CG row apart.
    if (c.valor)
      teste::Executar(banco, fmt::format("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, "
                                         "VALOR, ATIVO) VALUES ({}, {}, 51, '{}', 'T')",
                                         200 + i, i, c.valor));
    if (c.outro)
      teste::Executar(banco, fmt::format("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, "
                                         "VALOR, ATIVO) VALUES ({}, {}, 52, '{}', 'T')",
                                         300 + i, i, c.outro));
    // The packets say 13:30 and 13:40 GMT, which the -3 zone turns into the 10:30 and 10:40 of
    // their log lines. Each packet fits in one line, hence part 1 of 1.
    const std::string macro = Macro(1, 30, 5000, 5, {});
    const std::string r = RegistroAlarme(33, 13, 40, 0, 7000, {250});
    const std::string alarme = std::string("[\x67", 2) + Be(r.size(), 2) + r;
    Gravar(logs / serie / fmt::format("avl_{}_261217.log", serie),
           {Linha(CodificarDataHora(2026, 12, 17, 10, 30, 0), true, 0, 1, macro.size(), 1, 1, Hex(macro)),
            Linha(CodificarDataHora(2026, 12, 17, 10, 40, 0), true, 0, 1, alarme.size(), 1, 1, Hex(alarme))});
  }
  TEventosExecucao e;
  std::vector<std::string> linhas;
  e.Log = [&](const std::string& s) { linhas.push_back(s); };
  e.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
  // The run asks whether the store's service is running; the test answers no, whatever the machine
  // is doing.
  e.ServicoGravadorEmExecucao = [] { return false; };
  e.Agora = [] { return CodificarDataHora(2026, 12, 18, 9, 30, 0); };
  TReprocessamento run(banco, p, e);
  ASSERT_TRUE(run.Executar());
  // One macro and one alarm event per unit: five cases make ten.
  EXPECT_EQ(run.TotalProcessados(), 2 * static_cast<int>(std::size(kCasos)));

  // The counter restarts and follows the same order, so it gives back each case's vehicle code and
  // serial.
  i = 0;
  for (const auto& c : kCasos) {
    ++i;
    // Contar returns the query's single number, here the whole odometer in metres. The macro's row
    // is found by vehicle code, the alarm's by serial number.
    EXPECT_EQ(teste::Contar(banco, fmt::format("SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM TABELAS_REPOSITORIO "
                                               "WHERE CODIGOVEICULO = {}",
                                               i)),
              c.macro)
        << c.nome;
    EXPECT_EQ(teste::Contar(banco, fmt::format("SELECT HODOMETRO * 1000 + HODOMETRO_SOBRA FROM ALARMES_TEMPOREAL "
                                               "WHERE NUMERO_SERIE = 'N{:07}'",
                                               i)),
              c.alarme)
        << c.nome;
  }
}

}  // namespace
