// The itineraries and idleness reports' tables against the process's one PonteCliente on the
// local Firebird server (demo seed plus this suite's rows, loopback): each returns only the
// session company's itineraries, stops, instructions, shifts and control groups, whatever company
// the client names, and the deleted ones stay out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cliente/relatorios/janelas/suporte_tabelas_relatorio.h"

namespace {

// The suite's own rows have codes from 92001 up, which lets the tests name them exactly beside the
// demo seed. Each kind of record exists for the demo company and for another one, so a missing row
// means it was filtered, not that it was never there.
class ItinerariosTabelas : public teste_janelas::TabelasRelatorio {
protected:
  const char* Nome() const override { return "cli_itinerarios_tabelas"; }
  // Must stay equal to the EMPRESAS row inserted below, the owner of operation 92091, vehicle
  // 92092, shift 92043 and control group 92059.
  int EmpresaAlheia() const override { return 92090; }
  // UPDATE OR INSERT with MATCHING (CODIGO) rewrites a row that already exists, so the batch can
  // run again on the same database without duplicate keys. Parents come before the rows that point
  // to them: type, vehicle, itinerary, stop, instruction. A new row should keep that order.
  void PrepararBanco() override {
    // Stop 92012, at position 1, is inserted before stop 92011, at position 0, so a table that
    // merely returned rows as they were inserted would fail the order checked in the first test.
    teste_cli::ExecutarLote(
        texto,
        {
            // The demo company's vehicle 92030 (type of toll category 7) under operation 1: weekly
            // itinerary 92001 with two stops (the first a client with its outside key) and an
            // instruction, itinerary 92002 deleted.
            "UPDATE OR INSERT INTO TIPOS_VEICULOS (CODIGO, CODIGOEMPRESA, DESCRICAO, CATEGORIA, APAGADO) VALUES "
            "(92003, 1, 'TIPO ITIN', 7, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
            "APAGADO) VALUES (92030, 'CAMINHAO ITIN', 'ITI9203', 92003, 1, 'I30', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES "
            "(92005, 1, 'CLIENTE ITIN', 'CHV-92', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DIA_SEMANA, TIPO_ITINERARIO, PRECO_COMBUSTIVEL, VELOCIDADE_MEDIA, "
            "TEMPO_TOTAL_CALIBRADOR, APAGADO) VALUES (92001, 'ITIN TESTE SEMANAL', 92030, 1, 'T', 'T', 0, 'S', 12.5, "
            "48, 0.125, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, APAGADO) VALUES (92002, 'ITIN TESTE APAGADO', 92030, 1, 'T', 'F', 'T') "
            "MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "POSICAO_ROTA, DESCRICAO, TIPO_PONTO, CODIGOCLIENTE, CODIGOREFERENCIA, PERMANENCIA) VALUES (92012, "
            "92001, 1, 1, 'SEGUNDA PARADA', 'DN', 0, 0, 0.01) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "POSICAO_ROTA, DESCRICAO, TIPO_PONTO, CODIGOCLIENTE, CODIGOREFERENCIA, PERMANENCIA) VALUES (92011, "
            "92001, 0, 0, 'CLIENTE ITIN', 'C', 92005, 0, 0.02) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO) "
            "VALUES (92021, 92011, 0, '<div class=\"google_impnote\">Siga em frente') MATCHING (CODIGO)",
            // Another company's operation, vehicle, itinerary with a stop and an instruction, shift
            // and control group.
            "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (92090, "
            "'OUTRA ITIN', 'OUTRAITI', 'T', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (92091, "
            "'OPERACAO OUTRA ITIN', 92090, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (92091, "
            "92091, 1) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES "
            "(92092, 'OUTRO ITIN', 'OUT9209', 92090, 'O92', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, "
            "ROTEIRIZADO, USAR_DIASSEMANA, DIA_SEMANA, APAGADO) VALUES (92099, 'ITIN OUTRA EMPRESA', 92092, 92091, "
            "'T', 'T', 0, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
            "DESCRICAO) VALUES (92019, 92099, 0, 'PARADA ALHEIA') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO) "
            "VALUES (92029, 92019, 0, 'ALHEIA') MATCHING (CODIGO)",
            // Shifts: one of kind "A" of operation 1, one of another kind, one of the other company.
            "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, "
            "CODIGOOPERACOES, TIPOPERIODO, APAGADO) VALUES (92041, 'TURNO ITIN A', TIMESTAMP '1899-12-30 22:00:00', "
            "TIME '06:00:00', 0.3333333, 1, 1, 'A', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, APAGADO) "
            "VALUES (92042, 'TURNO ITIN B', 1, 1, 'B', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, APAGADO) "
            "VALUES (92043, 'TURNO ITIN ALHEIO', 92090, 92091, 'A', 'F') MATCHING (CODIGO)",
            // ADMIN's control groups: the demo company's 92051 (vehicle 92030 under operation 1)
            // and, wrongly linked, the other company's 92059.
            "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
            "(92051, 'GRUPO ITIN', 1, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
            "(92059, 'GRUPO ITIN ALHEIO', 92090, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
            "CODIGOOPERACOES) VALUES (92052, 92051, 92030, 1) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
            "CODIGOOPERACOES) VALUES (92053, 92059, 92092, 92091) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
            "(92054, 1, 92051) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
            "(92055, 1, 92059) MATCHING (CODIGO)",
        });
  }
};
TESTE_CLI_COMPARTILHADA(ItinerariosTabelas);

// Tables that also return seed rows are checked by membership; those narrowed by parameters to
// this suite's rows are compared as whole lists, which also catches extra or repeated rows.
TEST_F(ItinerariosTabelas, ItinerariosParadasEInstrucoesDaEmpresa) {
  {
    // Opened without parameters, so the session alone decides which company's itineraries come
    // back.
    auto t = Abrir("Itinerarios.Itinerario");
    const auto codigos = Conjunto(*t, "CODIGO");
    EXPECT_TRUE(codigos.count("92001"));
    EXPECT_TRUE(codigos.count("92002")) << "the record is read whole, deleted or not";
    EXPECT_FALSE(codigos.count("92099"));
    // Localizar moves the table to the row that the ValorCampo calls below read. It is asserted
    // because, if it failed, they would read some other row.
    ASSERT_TRUE(t->Localizar("CODIGO", {92001}));
    EXPECT_EQ(t->ValorCampo("PLACA").ComoTexto(), "ITI9203");
    // 12.5 and 0.125 have exact binary forms, so the values can be compared without a wider
    // tolerance.
    EXPECT_DOUBLE_EQ(t->ValorCampo("PRECO_COMBUSTIVEL").ComoDecimal(), 12.5);
    EXPECT_DOUBLE_EQ(t->ValorCampo("TEMPO_TOTAL_CALIBRADOR").ComoDecimal(), 0.125);
    EXPECT_EQ(t->ValorCampo("VELOCIDADE_MEDIA").ComoInteiro(), 48);
  }
  {
    auto t = Abrir("Itinerarios.Itinerario.Clientes", {{"CODIGOVEICULOITINERARIO", 92001}});
    EXPECT_EQ(Coluna(*t, "DESCRICAO"), (std::vector<std::string>{"CLIENTE ITIN", "SEGUNDA PARADA"}));
    // The second stop has client code 0 and therefore no outside key. It must still be listed,
    // with an empty text: a query that required a matching client would lose the stop.
    EXPECT_EQ(Coluna(*t, "CHAVEESTRANGEIRA"), (std::vector<std::string>{"CHV-92", ""}));
    EXPECT_EQ(Coluna(*t, "TIPO_PONTO"), (std::vector<std::string>{"C", "DN"}));
    // Itinerary 92099 does have a stop, 92019, so the empty answer comes from the company and not
    // from a lack of rows.
    EXPECT_TRUE(Abrir("Itinerarios.Itinerario.Clientes", {{"CODIGOVEICULOITINERARIO", 92099}})->Vazia());
  }
  {
    // Here the itinerary's code comes in the column ITINERARIO, not in CODIGO as in the table
    // above.
    auto t = Abrir("Itinerarios.ResumoItinerario");
    EXPECT_FALSE(Conjunto(*t, "ITINERARIO").count("92099"));
    ASSERT_TRUE(t->Localizar("ITINERARIO", {92001}));
    // The category is not on the vehicle: it comes from type 92003, which vehicle 92030 points to
    // through CODIGOTIPO.
    EXPECT_EQ(t->ValorCampo("CATEGORIA").ComoInteiro(), 7);
    EXPECT_EQ(t->ValorCampo("IDENTIFICADOR").ComoTexto(), "I30");
    EXPECT_EQ(t->ValorCampo("NOMEVEICULO").ComoTexto(), "CAMINHAO ITIN");
    EXPECT_EQ(t->ValorCampo("NOMEOPERACAO").ComoTexto(), "OPERACAO DEMONSTRACAO");
    EXPECT_EQ(t->ValorCampo("TIPO_ITINERARIO").ComoTexto(), "S");
  }
  {
    auto t = Abrir("Itinerarios.TodosItinerarios", {{"CODIGOVEICULO", 92030}, {"CODIGOOPERACAO", 1}});
    // Itinerary 92002 has the same vehicle and operation, so the parameters alone would let it in.
    // This table drops deleted itineraries, while Itinerarios.Itinerario returns them.
    EXPECT_EQ(Coluna(*t, "ITINERARIO"), (std::vector<std::string>{"92001"})) << "the deleted one stays out";
    EXPECT_EQ(Coluna(*t, "VEICULO_PLACA"), (std::vector<std::string>{"ITI9203"}));
    EXPECT_EQ(Coluna(*t, "OPERACAO_DESC"), (std::vector<std::string>{"OPERACAO DEMONSTRACAO"}));
    // The pair is a real one, that of itinerary 92099, so naming another company's vehicle and
    // operation together gives nothing.
    EXPECT_TRUE(Abrir("Itinerarios.TodosItinerarios", {{"CODIGOVEICULO", 92092}, {"CODIGOOPERACAO", 92091}})->Vazia());
  }
  {
    // CODIGO is the itinerary's code, not the instruction's 92021: the instruction is reached
    // through its stop, 92011.
    auto t = Abrir("Itinerarios.TodasInstrucoes", {{"CODIGO", 92001}});
    // The text has markup with an unclosed div and must arrive exactly as stored; this table
    // neither strips nor completes it.
    EXPECT_EQ(Coluna(*t, "INSTRUCAO"), (std::vector<std::string>{"<div class=\"google_impnote\">Siga em frente"}));
    EXPECT_EQ(Coluna(*t, "ITINERARIO"), (std::vector<std::string>{"92001"}));
    EXPECT_EQ(Coluna(*t, "PLACA"), (std::vector<std::string>{"ITI9203"}));
    // Instruction 92029 hangs from this itinerary through stop 92019, so here too there was a row
    // to keep out.
    EXPECT_TRUE(Abrir("Itinerarios.TodasInstrucoes", {{"CODIGO", 92099}})->Vazia());
  }
}

// The three shifts differ by kind and by company, and both control groups are linked to user 1, so
// each exclusion below has a row that would otherwise appear.
TEST_F(ItinerariosTabelas, TurnosEGruposDaEmpresa) {
  // The shifts' table under both names, the second as the stops window spells it.
  for (const char* nome : {"RelatorioDisponibilidade.Periodos", "RelPontosdeparada.Periodos"}) {
    // Names the table in a failure, since both passes run the same checks.
    SCOPED_TRACE(nome);
    auto t = Abrir(nome);
    // PERIODO holds the shift's description, not its code.
    const auto turnos = Conjunto(*t, "PERIODO");
    EXPECT_TRUE(turnos.count("TURNO ITIN A"));
    EXPECT_FALSE(turnos.count("TURNO ITIN B")) << "only kind A";
    // This shift is of kind A like the first, so only its company can keep it out.
    EXPECT_FALSE(turnos.count("TURNO ITIN ALHEIO"));
    ASSERT_TRUE(t->Localizar("PERIODO", {std::string("TURNO ITIN A")}));
    EXPECT_EQ(t->ValorCampo("OPERACAO").ComoTexto(), "OPERACAO DEMONSTRACAO");
    EXPECT_EQ(t->ValorCampo("CODIGOOPERACAO").ComoInteiro(), 1);
    // Durations are fractions of a day: 22:00 to 06:00 is 8 hours, or 1/3. The row stores
    // 0.3333333, about 3e-8 away, which is why the comparison has a tolerance.
    EXPECT_NEAR(t->ValorCampo("DURACAO").ComoDecimal(), 1.0 / 3, 1e-6);
  }
  {
    auto t = Abrir("RelatorioDisponibilidade.GrupodeControle", {{"CODIGOUSUARIO", 1}});
    const auto grupos = Conjunto(*t, "DESCRICAO");
    EXPECT_TRUE(grupos.count("GRUPO ITIN"));
    // User 1 is linked to group 92059 by row 92055, so the link alone is not enough: the group
    // must also belong to the session's company.
    EXPECT_FALSE(grupos.count("GRUPO ITIN ALHEIO"));
  }
  {
    // Opened without a user: the rows pair each operation with a control group, as the groups'
    // vehicles connect them.
    auto t = Abrir("RelatorioDisponibilidade.OpecaoesDosGruposDeControle");
    // Kept as pairs because two separate columns would not show which operation goes with which
    // group.
    std::set<std::pair<int64_t, int64_t>> pares;
    for (t->Primeiro(); !t->Eof(); t->Proximo())
      pares.insert({t->ValorCampo("CODIGOOPERACAO").ComoInteiro(), t->ValorCampo("CODIGOGRUPOCONTROLE").ComoInteiro()});
    EXPECT_TRUE(pares.count({1, 92051}));
    // Row 92053 holds exactly this pair, for the other company's vehicle 92092.
    EXPECT_FALSE(pares.count({92091, 92059}));
  }
  {
    // Despite the table's name, DESCRICAO gives operations here, not groups: those reached from
    // the user through the linked groups and their vehicles.
    auto t = Abrir("RelatorioDisponibilidade.GruposControle", {{"CODIGOUSUARIO", 1}});
    const auto operacoes = Conjunto(*t, "DESCRICAO");
    EXPECT_TRUE(operacoes.count("OPERACAO DEMONSTRACAO"));
    // The path from user 1 to this operation exists, by link 92055, group 92059 and row 92053, and
    // it still must not be listed.
    EXPECT_FALSE(operacoes.count("OPERACAO OUTRA ITIN"));
  }
}

}  // namespace
