// The stops report's tables against the process's one PonteCliente on the local Firebird server
// (demo seed plus this suite's rows, loopback): the sectors a vehicle fulfilled with their
// execution windows, a sector's outline, the vehicle's stop events (the report's mode and the
// other events left out), the last start before a time and the position history with its stored
// address; another company's vehicle and sector give nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "tests/cliente/relatorios/janelas/suporte_tabelas_relatorio.h"

namespace {

using plataforma::CodificarData;
using plataforma::CodificarDataHora;

// The base class supplies the connection and the helpers the tests call; this class adds only the
// name, the other company's code and the rows. Its own rows use codes from 92201 to 92292, with
// 92290 as the other company, so an expected code in a test can be traced straight to one
// statement below.
class PontosParadaTabelas : public teste_janelas::TabelasRelatorio {
protected:
  const char* Nome() const override { return "cli_pontos_parada_tabelas"; }
  int EmpresaAlheia() const override { return 92290; }
  // Each statement but the address pair near the end is an UPDATE OR INSERT matched on CODIGO, so
  // a second run on the same database rewrites the rows instead of failing on them or doubling
  // them. Parents come before children (company, vehicle, macro sector, sector, area, then the
  // rows that point to them), and a new row should keep that order so that its references already
  // exist when it is written.
  void PrepararBanco() override {
    std::vector<std::string> lote = {
        // Vehicle 92230 of the demo company; vehicle 92292 of company 92290.
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES "
        "(92230, 'CAMINHAO PARADAS', 'PAR9223', 1, 'P30', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (92290, "
        "'OUTRA PARADAS', 'OUTRAPAR', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES "
        "(92292, 'OUTRO PARADAS', 'OUT9229', 92290, 'Q92', 'F') MATCHING (CODIGO)",
        // Sector 92211 of operation 1 with a square outline, fulfilled by 92230 on 16/02/2011
        // from 08:00 to 10:00 (and once more with start equal to end); another company's sector
        // 92219 fulfilled by 92230 as well.
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (92201, 1, "
        "'MACRO PARADAS', 'MPA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (92209, "
        "92290, 'MACRO ALHEIO', 'MAL', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, TURNO, FREQUENCIA, APAGADO) "
        "VALUES (92211, 92201, 'SETOR PARADAS', 'SPA', 'MANHA', 'DIARIA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (92219, 92209, "
        "'SETOR ALHEIO', 'SAL', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (92212, 1, 92211) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (92213, 92211, 'AREA PARADAS') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (92218, 92219, 'AREA ALHEIA') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (92218, "
        "92218, 1, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (92221, 92211, 92230, TIMESTAMP '2011-02-16 00:00:00', TIMESTAMP '2011-02-16 08:00:00', "
        "TIMESTAMP '2011-02-16 10:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (92222, 92211, 92230, TIMESTAMP '2011-02-16 00:00:00', TIMESTAMP '2011-02-16 11:00:00', "
        "TIMESTAMP '2011-02-16 11:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (92229, 92219, 92230, TIMESTAMP '2011-02-16 00:00:00', TIMESTAMP '2011-02-16 06:00:00', "
        "TIMESTAMP '2011-02-16 12:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (92228, 92211, 92292, TIMESTAMP '2011-02-16 00:00:00', TIMESTAMP '2011-02-16 06:00:00', "
        "TIMESTAMP '2011-02-16 12:00:00') MATCHING (CODIGO)",
        // The alarm set of operation 1 (its technology link 1): stop start and end, the start again
        // in the report's mode "D", and another event.
        "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (92231, "
        "'ALARMES PARADAS', 1, 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES "
        "(92232, '9201', 'INICIO PARADA', 'NPI', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES "
        "(92233, '9202', 'FIM PARADA', 'NPF', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES "
        "(92234, '9203', 'OUTRO', 'XYZ', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92235, 92231, 92232) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92236, 92231, 92233) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME_RELATORIO) VALUES (92237, "
        "92231, 92232, 'D') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92238, 92231, 92234) "
        "MATCHING (CODIGO)",
    };
    // Here evento is a CODIGO of ALARMES_EVENTOS, not of DISPOSITIVOS_EVENTOS: 92235 is the stop
    // start, 92236 the stop end, 92237 the same start in mode "D" and 92238 the event of type XYZ.
    struct Alarme {
      int codigo, veiculo, evento;
      const char *quando, *endereco;
    };
    // Each row is there for one expectation. 92240 lies on the day before and is the earlier start
    // looked up on its own; 92241 and 92242 are the pair the events table must return; 92243 and
    // 92244 fall inside the same day and must be left out for their mode and their type; 92249
    // belongs to the other company's vehicle.
    const Alarme alarmes[] = {
        {92240, 92230, 92235, "2011-02-15 07:00:00", "RUA ANTES"},
        {92241, 92230, 92235, "2011-02-16 08:00:00", "RUA A"},
        {92242, 92230, 92236, "2011-02-16 08:20:00", ""},
        {92243, 92230, 92237, "2011-02-16 08:30:00", ""},
        {92244, 92230, 92238, "2011-02-16 08:40:00", ""},
        {92249, 92292, 92235, "2011-02-16 08:00:00", ""},
    };
    // The literal 1 after the vehicle puts company 1 on every alarm, 92249 included, so that row's
    // own CODIGOEMPRESA does not set it apart from the demo company's rows. The texts go between
    // the quotes as they stand, so an address added to the list must hold no apostrophe.
    for (const auto& a : alarmes)
      lote.push_back(
          "UPDATE OR INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
          "DATAHORA_ALARME, LATITUDE, LONGITUDE, ENDERECO) VALUES (" +
          std::to_string(a.codigo) + ", " + std::to_string(a.veiculo) + ", 1, " + std::to_string(a.evento) +
          ", TIMESTAMP '" + a.quando + "', -23000000, -46000000, '" + a.endereco + "') MATCHING (CODIGO)");
    // The integer divisions walk round the square corner by corner. For i = 0, 1, 2, 3 the
    // latitude offset is 0, 0, 1000, 1000 and the longitude offset 0, 1000, 1000, 0, so
    // consecutive codes 92214 to 92217 are neighbouring corners and reading them in code order
    // gives an outline that does not cross itself.
    for (int i = 0; i < 4; ++i)
      lote.push_back(
          "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
          std::to_string(92214 + i) + ", 92213, " + std::to_string(-23000000 + (i / 2) * 1000) + ", " +
          std::to_string(-46000000 + ((i + 1) / 2 % 2) * 1000) + ") MATCHING (CODIGO)");
    // History: three points of 92230 (the second stopped, with its address), one of 92292.
    for (const auto& [codigo, veiculo, hora, parado] :
         std::vector<std::tuple<int, int, const char*, const char*>>{{92251, 92230, "09:00:00", "F"},
                                                                     {92252, 92230, "09:05:00", "T"},
                                                                     {92253, 92230, "09:30:00", "F"},
                                                                     {92259, 92292, "09:00:00", "T"}})
      lote.push_back(
          "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
          "PARADO) VALUES (" +
          std::to_string(codigo) + ", " + std::to_string(veiculo) + ", TIMESTAMP '2011-02-16 " + hora +
          "', -23000000, -46000000, '" + parado + "') MATCHING (CODIGO)");
    // The address row is written by a plain INSERT with no MATCHING, so what an earlier run left
    // must go first; otherwise a second run would either fail or leave point 92252 with two
    // addresses. The range covers all the history codes used above.
    lote.push_back("DELETE FROM RASTREAMENTO_HISTORICO_END WHERE CODIGOHIST BETWEEN 92251 AND 92259");
    lote.push_back(
        "INSERT INTO RASTREAMENTO_HISTORICO_END (CODIGOHIST, LOGRADOURO, CIDADE, UF) VALUES (92252, "
        "'RUA PARADA', 'CIDADE', 'SP')");
    // Everything is only collected up to this point; this one call hands the whole list over in
    // the order it was built.
    teste_cli::ExecutarLote(texto, lote);
  }
  // Midnight at the start of the day the rows are about. A TDateTime counts days, so dia + 1 is
  // the next midnight and the pair makes a full-day window, while the tables that take execution
  // dates get dia at both ends.
  const TDateTime dia = CodificarData(2011, 2, 16);
};
TESTE_CLI_COMPARTILHADA(PontosParadaTabelas);

// The four blocks read the same seeded executions through different tables, and the tables do not
// agree on which rows count: the first two leave out the other company's sector 92219, the third
// takes its execution window in.
TEST_F(PontosParadaTabelas, SetoresEJanelas) {
  {
    auto t = Abrir("RelPontosDeParada.SetoresRealizadosVeiculos",
                   {{"CODIGOVEICULO", 92230}, {"DATA_EXEC_INI", dia}, {"DATA_EXEC_FIM", dia}, {"CODIGOOPERACAO", 1}});
    // Two executions of 92211 match the day, 92221 and 92222, yet the sector must come out in one
    // row. Execution 92229 is by the same vehicle on the same day, so only its sector's company
    // can keep 92219 out.
    EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92211"})) << "once, and never the other company's";
    EXPECT_EQ(Coluna(*t, "MACROSETOR"), (std::vector<std::string>{"MPA"}));
    EXPECT_EQ(Coluna(*t, "TURNO"), (std::vector<std::string>{"MANHA"}));
    // The only link seeded for sector 92211 is row 92212, to operation 1, so asking for operation
    // 2 with the same vehicle and day must find nothing.
    EXPECT_TRUE(Abrir("RelPontosDeParada.SetoresRealizadosVeiculos",
                      {{"CODIGOVEICULO", 92230}, {"DATA_EXEC_INI", dia}, {"DATA_EXEC_FIM", dia}, {"CODIGOOPERACAO", 2}})
                    ->Vazia());
  }
  {
    auto t = Abrir("RelPontosDeParada.SetoresRealizadosVeiculos.Vigencia",
                   {{"CODIGOVEICULO", 92230}, {"DATA_EXEC_INI", dia}, {"DATA_EXEC_FIM", dia}});
    // Unlike the sector list, this table gives one row per window, so 92222 (11:00 to 11:00) would
    // show as a second 92211 if it were not filtered. The check is an ASSERT because the reads
    // below need the row to exist.
    ASSERT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92211"})) << "start equal to end left out";
    // The cursor is put on the first row explicitly, so the field reads do not depend on where
    // reading the column left it.
    t->Primeiro();
    EXPECT_DOUBLE_EQ(t->ValorCampo("DATAHORA_INICIO").ComoDecimal(), CodificarDataHora(2011, 2, 16, 8));
    EXPECT_DOUBLE_EQ(t->ValorCampo("DATAHORA_FIM").ComoDecimal(), CodificarDataHora(2011, 2, 16, 10));
  }
  {
    // The widest span over the vehicle's executions. Of 08:00 to 10:00, 11:00 to 11:00 and 06:00
    // to 12:00, the last supplies both ends, and that is row 92229 of the other company's sector;
    // the expected 6 and 12 therefore show that this table looks at the vehicle and not at the
    // sector's company.
    auto t = Abrir("RelPontosDeParadas.SetorVigencia.MinMax",
                   {{"CODIGOVEICULO", 92230}, {"DATAHORA_INICIO", dia}, {"DATAHORA_FIM", dia + 1}});
    ASSERT_FALSE(t->Vazia());
    EXPECT_DOUBLE_EQ(t->ValorCampo("DATAHORA_INICIAL").ComoDecimal(), CodificarDataHora(2011, 2, 16, 6));
    EXPECT_DOUBLE_EQ(t->ValorCampo("DATAHORA_FINAL").ComoDecimal(), CodificarDataHora(2011, 2, 16, 12));
    auto alheio = Abrir("RelPontosDeParadas.SetorVigencia.MinMax",
                        {{"CODIGOVEICULO", 92292}, {"DATAHORA_INICIO", dia}, {"DATAHORA_FIM", dia + 1}});
    // A minimum and maximum over no rows can come back as one row of nulls rather than as no row,
    // so either form counts as nothing found. Vehicle 92292 does have execution 92228 on this day,
    // so the emptiness is not for want of data.
    EXPECT_TRUE(alheio->Vazia() || alheio->ValorCampo("DATAHORA_INICIAL").Nulo());
  }
  {
    auto t = Abrir("RelPontosDeParada.BuscarCoordenadasSetor", {{"CODIGOSETOR", 92211}});
    // The order matters as much as the contents, since the corners only form the square when read
    // in the sequence they were stored.
    EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92214", "92215", "92216", "92217"}));
    // Sector 92219 has area 92218 with one coordinate, so an empty answer here comes from the
    // company and not from a sector without an outline.
    EXPECT_TRUE(Abrir("RelPontosDeParada.BuscarCoordenadasSetor", {{"CODIGOSETOR", 92219}})->Vazia());
  }
}

TEST_F(PontosParadaTabelas, VeiculosEOperacoesDoUsuario) {
  auto v = Abrir("RelPontosDeParada.Veiculos", {{"CODIGOUSUARIO", 1}});
  // The field names are joined by ";" and the values follow in the same order. It is an ASSERT
  // because the next three reads use the row this search stops on.
  ASSERT_TRUE(v->Localizar("IDENTIFICADOR;CODIGOOPERACAO", {std::string("030"), 1}));
  EXPECT_EQ(v->ValorCampo("SELECIONADO").ComoTexto(), "F");
  EXPECT_EQ(v->ValorCampo("GRUPOCONTROLE").ComoTexto(), "FROTA DEMONSTRACAO");
  EXPECT_EQ(v->ValorCampo("OPERACAO").ComoTexto(), "OPERACAO DEMONSTRACAO");
  // Q92 is the identifier given to vehicle 92292 of company 92290, which user 1 must not see in
  // the list.
  EXPECT_FALSE(v->Localizar("IDENTIFICADOR", {std::string("Q92")}));
  auto o = Abrir("RelPontosDeParada.ListarOperacoesControle", {{"CODIGOUSUARIO", 1}});
  EXPECT_TRUE(o->Localizar("CODIGO", {1}));
}

TEST_F(PontosParadaTabelas, EventosInicioAnteriorEHistorico) {
  {
    auto t = Abrir("RelPontosDeParadas.Eventos",
                   {{"CODIGOVEICULO", 92230}, {"DATAHORA_INI", dia}, {"DATAHORA_FIM", dia + 1}});
    // Of the five alarms of vehicle 92230, 92240 falls before the window, 92243 is the start in
    // mode "D" and 92244 has type XYZ, which leaves the 08:00 start and the 08:20 end in time
    // order.
    EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92241", "92242"}));
    EXPECT_EQ(Coluna(*t, "TIPOEVENTO"), (std::vector<std::string>{"NPI", "NPF"}));
    EXPECT_EQ(Coluna(*t, "LOGRADOURO"), (std::vector<std::string>{"RUA A", ""}));
    EXPECT_EQ(Coluna(*t, "CODIGOOPERACOES"), (std::vector<std::string>{"1", "1"}));
    // Alarm 92249 is an ordinary start at 08:00 in this window, so only the vehicle being another
    // company's can remove it.
    EXPECT_TRUE(Abrir("RelPontosDeParadas.Eventos",
                      {{"CODIGOVEICULO", 92292}, {"DATAHORA_INI", dia}, {"DATAHORA_FIM", dia + 1}})
                    ->Vazia());
  }
  {
    // The time asked for is exactly that of start 92241. An inclusive comparison would return that
    // row, so the expected 92240 of the previous morning also shows that the search is not
    // confined to the same day.
    auto t =
        Abrir("RelPontosDeParada.NPI", {{"CODIGOVEICULO", 92230}, {"DATAHORA", CodificarDataHora(2011, 2, 16, 8)}});
    EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92240"})) << "strictly before";
    EXPECT_EQ(Coluna(*t, "LOGRADOURO"), (std::vector<std::string>{"RUA ANTES"}));
  }
  {
    auto t = Abrir("RelPontosDeParada.HistoricoRastreamento",
                   {{"CODIGOVEICULO", 92230}, {"DATAHORA_INICIO", dia}, {"DATAHORA_FIM", dia + 1}});
    EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"92251", "92252", "92253"}));
    EXPECT_EQ(Coluna(*t, "PARADO"), (std::vector<std::string>{"F", "T", "F"}));
    // Only point 92252 has an address row. The other two must still be listed, with an empty text,
    // so the address must not act as a condition for the point to appear.
    EXPECT_EQ(Coluna(*t, "LOGRADOURO"), (std::vector<std::string>{"", "RUA PARADA", ""}));
    // The other vehicle has point 92259 at 09:00 in this window, so the check would fail if the
    // company were not taken into account.
    EXPECT_TRUE(Abrir("RelPontosDeParada.HistoricoRastreamento",
                      {{"CODIGOVEICULO", 92292}, {"DATAHORA_INICIO", dia}, {"DATAHORA_FIM", dia + 1}})
                    ->Vazia());
  }
}

}  // namespace
