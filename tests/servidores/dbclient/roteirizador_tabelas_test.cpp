// The route planner's remote tables end to end: PonteCliente on a database of the local Firebird
// server, desktop clients over loopback TCP. Itineraries, their stops, instructions, settings and
// speed rows are read only for vehicles of the session's company or authorised to it, written only
// for the company's own; the vehicle parameters answer such a vehicle only; the customer and
// reference searches keep to the company and the operation's types; distances keep their fractions.
#include "tests/servidores/dbclient/tabelas_remotas.h"

#include "servidores/dbclient/servicos/uDadosRemotos.h"

namespace {

using namespace teste_srv;
using namespace tabelas;

// Fixture whose seeded codes tell a row's owner. In the itinerary (50x), stop (60x), instruction
// (70x) and settings (80x) rows, a last digit of 1 is company 1's vehicle 10 and 2 is company 2's
// vehicle 20; itineraries and stops go on with 3, vehicle 30 authorised to company 2, and 4,
// vehicle 40 whose authorisation is 'F'. Speed rows break the pattern: 901 belongs to itinerary
// 501, and both 902 and 903 to 502. A code in a result is therefore enough to see whose row was
// read.
class RoteirizadorTabelas : public TabelasRemotas {
protected:
  const char* Nome() const override { return "dbc_roteirizador"; }
  // Vehicles 10 and 20 are used here but not inserted, so they must already exist when this runs.
  // The fixed codes are repeated as literals in the tests' expectations; a change to one has to be
  // made in both places.
  void PrepararBanco() override {
    // The statements run in list order, and a row that names another comes after it: vehicle, then
    // authorisation and itinerary, then stop, then instruction. Speed row 903 (distance 50) goes
    // in before 902 (distance 10), so a read that merely followed insertion would return 903,902
    // and fail. The sequences restart above the fixed codes, for instance 550 against itineraries
    // up to 504 and 6000 against cached pairs up to 5002, so generated keys do not collide with
    // them.
    for (const char* s :
         {// The route planner's menu item, held by company 1's administrator type and company 2's
          // type; not by the operator type.
          "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (62, 0, "
          "'Roteirizador', 28, 'T', 'F')",
          "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 62)",
          "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 62)",
          // Vehicle 30 is company 1's, authorised to company 2; vehicle 40 too, its authorisation
          // withdrawn.
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, CONSUMOMEDIO, "
          "VELOCIDADEMEDIA, FATOR_CORRECAO, APAGADO) VALUES (30, 'AUTORIZADO', 'CCC0030', 1, '030', 4.5, 60, 1, "
          "'F')",
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (40, "
          "'RETIRADO', 'DDD0040', 1, '040', 'F')",
          "INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) VALUES (1, 30, 2, "
          "'T')",
          "INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) VALUES (2, 40, 2, "
          "'F')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, APAGADO) VALUES "
          "(501, 'DA UM', 10, 1, 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, APAGADO) VALUES "
          "(502, 'DA DOIS', 20, 2, 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, APAGADO) VALUES "
          "(503, 'AUTORIZADO', 30, 1, 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOOPERACAO, APAGADO) VALUES "
          "(504, 'RETIRADO', 40, 1, 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO) "
          "VALUES (601, 501, 0, 'P UM')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO) "
          "VALUES (602, 502, 0, 'P DOIS')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO) "
          "VALUES (603, 503, 0, 'P AUTORIZADO')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO) "
          "VALUES (604, 504, 0, 'P RETIRADO')",
          "INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO) VALUES "
          "(701, 601, 0, 'I UM')",
          "INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO) VALUES "
          "(702, 602, 0, 'I DOIS')",
          "INSERT INTO VEICULOS_ITINERARIOS_CONFIG (CODIGO, CODIGOVEICULOITINERARIO, HORA_INICIO_DESLOCAMENTO, "
          "HORA_TERMINO_DESLOCAMENTO) VALUES (801, 501, '06:00', '18:00')",
          "INSERT INTO VEICULOS_ITINERARIOS_CONFIG (CODIGO, CODIGOVEICULOITINERARIO, HORA_INICIO_DESLOCAMENTO, "
          "HORA_TERMINO_DESLOCAMENTO) VALUES (802, 502, '06:00', '18:00')",
          "INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DISTANCIA_PERCORRIDA, "
          "VELOCIDADE_MEDIA) VALUES (901, 501, 10, 40)",
          "INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DISTANCIA_PERCORRIDA, "
          "VELOCIDADE_MEDIA) VALUES (903, 502, 50, 70)",
          "INSERT INTO VEICULOS_ITINERARIOS_TABELA (CODIGO, CODIGOVEICULOITINERARIO, DISTANCIA_PERCORRIDA, "
          "VELOCIDADE_MEDIA) VALUES (902, 502, 10, 40)",
          // Customer types 71 (company 2, in operation 2) and 72 (company 2, in no operation);
          // reference type 81 (company 2, in operation 2).
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (71, 'T DOIS', 2, 'F')",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (72, 'T FORA', 2, 'F')",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (73, 'T UM', 1, 'F')",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 71, 2)",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (2, 73, 2)",
          "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (81, 'R DOIS', 2, 'F')",
          "INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES) VALUES (1, 81, 2)",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1101, 2, 71, 'POSTO \"A\" </script>', 'K1', -23500000, "
          "-46600000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1102, 2, 71, 'POSTO SEM LUGAR', 'K2', 0, -46600000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1103, 2, 72, 'POSTO FORA', 'K3', -23500000, -46600000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1104, 1, 73, 'POSTO DA UM', 'K4', -23500000, -46600000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1105, 2, 71, 'OUTRO NOME', 'K5', -23500000, -46600000, 'F')",
          "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, CHAVEESTRANGEIRA, "
          "LATITUDE, LONGITUDE, APAGADO) VALUES (1201, 2, 81, 'BASE', 'R1', -23500000, -46600000, 'F')",
          // Distance cache: a pair of company 2's customers, a pair from company 1's customer to
          // company 2's.
          "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, "
          "DISTANCIA, TEMPO) VALUES (5001, 1101, 'C', 1105, 'C', 2.5, 180)",
          "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, "
          "DISTANCIA, TEMPO) VALUES (5002, 1104, 'C', 1101, 'C', 3, 200)",
          "ALTER SEQUENCE GEN_ROTERIZACAO_DISTANCIA RESTART WITH 6000",
          "ALTER SEQUENCE GEN_VEICULOS_ITINERARIOS RESTART WITH 550", "ALTER SEQUENCE GEN_VIC RESTART WITH 650"})
      Executar(s);
  }
  // Builds one row for Aplicar from name and value pairs. Values are positional, so the row only
  // makes sense together with the same field list it was built from; pass that list as .Campos of
  // the same table. A name given twice keeps the last value.
  static std::vector<Valor> Linha(const std::vector<DefCampo>& campos,
                                  std::initializer_list<std::pair<const char*, Valor>> vs) {
    // One slot for each field of the table. Fields the caller does not name stay
    // default-constructed, which lets the writes below send just the columns they are about.
    std::vector<Valor> l(campos.size());
    // The index comes from the field list, not from the order of the pairs. at() throws on an
    // index outside the row, where operator[] would write out of bounds.
    for (auto& [n, v] : vs) l.at(IndiceCampo(campos, n)) = v;
    return l;
  }
};

// Reads as company 2's user, one table and one parameter at a time. The expected text separates
// the four kinds of vehicle: own (20) and authorised (30) give rows, company 1's (10) and
// withdrawn (40) give none. A withheld row is an empty result, while a user type without the menu
// item gets an exception.
TEST_F(RoteirizadorTabelas, SoVeiculosDaEmpresaOuAutorizadosAEla) {
  auto& c = NovoCliente();
  // Fatal on failure: without a session the reads below would fail for a reason that has nothing
  // to do with ownership.
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  const struct {
    const char* Tabela;
    const char* Parametro;
    // This member hides the type Valor only inside the struct. In the loop, Valor(k.Valor) still
    // builds a Valor from the int.
    int Valor;
    const char* Campo;
    // The column's values in row order, joined by commas; empty where no row may come. Itinerary
    // 502 has two speed rows and so expects "902,903", which checks the order as well as the set.
    const char* Esperado;
  } casos[] = {
      {"Roteirizador.Edita", "CODIGO", 502, "PLACA", "BBB0020"},
      {"Roteirizador.Edita", "CODIGO", 503, "PLACA", "CCC0030"},
      {"Roteirizador.Edita", "CODIGO", 501, "PLACA", ""},
      {"Roteirizador.Edita", "CODIGO", 504, "PLACA", ""},
      {"Roteirizador.Clientes", "CODIGOVEICULOITINERARIO", 502, "CODIGO", "602"},
      {"Roteirizador.Clientes", "CODIGOVEICULOITINERARIO", 503, "CODIGO", "603"},
      {"Roteirizador.Clientes", "CODIGOVEICULOITINERARIO", 501, "CODIGO", ""},
      {"Roteirizador.Clientes", "CODIGOVEICULOITINERARIO", 504, "CODIGO", ""},
      {"Roteirizador.Clientes.Instrucoes", "CODIGOCLIENTEITINERARIO", 602, "CODIGO", "702"},
      {"Roteirizador.Clientes.Instrucoes", "CODIGOCLIENTEITINERARIO", 601, "CODIGO", ""},
      {"Roteirizador.Configuracao", "CODIGOVEICULOITINERARIO", 502, "CODIGO", "802"},
      {"Roteirizador.Configuracao", "CODIGOVEICULOITINERARIO", 501, "CODIGO", ""},
      // The speed rows in ascending distance.
      {"Roteirizador.TabelaVelocidades", "CODIGOVEICULOITINERARIO", 502, "CODIGO", "902,903"},
      {"Roteirizador.TabelaVelocidades", "CODIGOVEICULOITINERARIO", 501, "CODIGO", ""},
      {"RoteirizadorMapa.ParametrosVeiculo", "CODIGOVEICULO", 20, "PLACA", "BBB0020"},
      {"RoteirizadorMapa.ParametrosVeiculo", "CODIGOVEICULO", 30, "CONSUMOMEDIO", "4.5"},
      {"RoteirizadorMapa.ParametrosVeiculo", "CODIGOVEICULO", 10, "PLACA", ""},
      {"RoteirizadorMapa.ParametrosVeiculo", "CODIGOVEICULO", 40, "PLACA", ""},
  };
  // Itinerary 503 traces to vehicle 30, whose authorisation to company 2 is 'T', and gives plate
  // CCC0030. Itinerary 504 traces to vehicle 40, where an authorisation row exists but holds 'F',
  // and gives nothing: the row's existence is not enough.
  for (const auto& k : casos) {
    SCOPED_TRACE(fmt::format("{} {}={}", k.Tabela, k.Parametro, k.Valor));
    // The company the client names is not the one read: the session's is.
    const auto p =
        Abrir(c, {.Tabela = k.Tabela, .Parametros = {{k.Parametro, Valor(k.Valor)}, {"CODIGOEMPRESA", Valor(1)}}});
    // Not fatal, so one wrong table does not hide the result of the others; the trace above tells
    // which case failed.
    EXPECT_EQ(Coluna(p, k.Campo), k.Esperado);
  }
  // A user type without the route planner reads none of them.
  auto& operador = NovoCliente();
  // This user is of company 1, which owns vehicles 10, 30 and 40, and is refused all the same: the
  // right comes from the user type's permission on the menu item, not from owning the vehicle.
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC2", "EMPRESA1"));
  for (const char* t : {"Roteirizador.Edita", "Roteirizador.Clientes", "RoteirizadorMapa.ParametrosVeiculo"})
    EXPECT_ANY_THROW(Abrir(operador, {.Tabela = t})) << t;
}

// Each case tries a write and then checks two things: whether it was accepted, and what the
// database holds afterwards. The cases share one session and one database and run in list order.
// The refused new itinerary must come before the accepted one, because it expects a count of 0 for
// the description 'NOVO' that the accepted one stores.
TEST_F(RoteirizadorTabelas, EscritasSoDaEmpresaComDistanciasFracionadas) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  // The field lists are fetched once and used both for the layout sent and for building the rows,
  // which keeps the positions of the two in step.
  const auto cl = Campos("Roteirizador.Clientes");
  const auto in = Campos("Roteirizador.Clientes.Instrucoes");
  const auto it = Campos("Roteirizador.Edita");
  // Updates a stop's accumulated distance. The itinerary passed in goes into both the old and the
  // new row, so distancia(602, 501, 1.0) claims company 1's itinerary on both sides while the
  // stored stop belongs to 502. That write has to be refused, and the stop must still point at
  // 502.
  auto distancia = [&](int codigo, int itinerario, double km) {
    return Aplicar(c, {{.Nome = "Roteirizador.Clientes",
                        .Campos = cl,
                        .Linhas = {{.Id = 1,
                                    .Tipo = TipoAlteracao::Alteracao,
                                    .Antigos = Linha(cl, {{"CODIGO", codigo}, {"CODIGOVEICULOITINERARIO", itinerario}}),
                                    .Novos = Linha(cl, {{"CODIGO", codigo},
                                                        {"CODIGOVEICULOITINERARIO", itinerario},
                                                        {"DISTANCIA_ACUMULADA", Valor(km)}})}}}});
  };
  // Sends a new itinerary and its first stop in one request. Both use -1 as a provisional code,
  // and the stop's CODIGOVEICULOITINERARIO of -1 refers to the itinerary's CODIGO through the
  // master and detail fields. The accepted case joins the two stored rows on that key, so it
  // passes only if the stop ends up with its itinerary's stored code.
  auto novoItinerario = [&](int veiculo) {
    return Aplicar(
        c,
        {{.Nome = "Roteirizador.Edita",
          .Campos = it,
          .Linhas = {{.Id = 1,
                      .Tipo = TipoAlteracao::Insercao,
                      .Novos = Linha(it, {{"CODIGO", -1},
                                          {"CODIGOVEICULO", veiculo},
                                          {"DESCRICAO", "NOVO"},
                                          {"DISTANCIA_TOTAL", Valor(12.75)}})}}},
         {.Nome = "Roteirizador.Clientes",
          .Campos = cl,
          .Linhas = {{.Id = 2,
                      .Tipo = TipoAlteracao::Insercao,
                      .Novos = Linha(
                          cl,
                          {{"CODIGO", -1}, {"CODIGOVEICULOITINERARIO", -1}, {"POSICAO", 0}, {"DESCRICAO", "INICIO"}})}},
          .Mestre = "Roteirizador.Edita",
          .CamposMestre = {"CODIGO"},
          .CamposDetalhe = {"CODIGOVEICULOITINERARIO"}}});
  };
  // Changes the description alone; the code and vehicle are equal in the old and new rows. The
  // refused case sends the true pair, itinerary 501 of vehicle 10, so what stops it is the
  // ownership and not old values that fail to match.
  auto renomear = [&](int codigo, int veiculo) {
    return Aplicar(
        c, {{.Nome = "Roteirizador.Edita",
             .Campos = it,
             .Linhas = {
                 {.Id = 1,
                  .Tipo = TipoAlteracao::Alteracao,
                  .Antigos = Linha(it, {{"CODIGO", codigo}, {"CODIGOVEICULO", veiculo}}),
                  .Novos = Linha(it, {{"CODIGO", codigo}, {"CODIGOVEICULO", veiculo}, {"DESCRICAO", "RENOMEADO"}})}}}});
  };
  // A deletion carries old values only. The stop's code goes with the instruction's; both cases
  // send pairs that really exist (701 under 601, 702 under 602), so they differ only in the
  // company behind them.
  auto apagarInstrucao = [&](int codigo, int parada) {
    return Aplicar(c,
                   {{.Nome = "Roteirizador.Clientes.Instrucoes",
                     .Campos = in,
                     .Linhas = {{.Id = 1,
                                 .Tipo = TipoAlteracao::Exclusao,
                                 .Antigos = Linha(in, {{"CODIGO", codigo}, {"CODIGOCLIENTEITINERARIO", parada}})}}}});
  };
  const struct {
    const char* Nome;
    // The closures capture the helpers above by reference, so they may only run while this test's
    // scope is alive, as they do in the loop below.
    std::function<void()> Escrita;
    // True when the write must return without an exception, false when it must throw.
    bool Aceita;
    // Read from the database after the write, whether it was accepted or not. The stops are seeded
    // without a distance, so COALESCE turns the null into -1, a value that no case writes.
    const char* Consulta;
    // For the new itinerary this is the stop's description, but the query also requires vehicle 20
    // and a total of exactly 12.75. That equality holds in SQL because 12.75 is a sum of powers of
    // two and has an exact binary form.
    const char* Esperado;
  } casos[] = {
      {"a 250 m step keeps its fraction", [&] { distancia(602, 502, 0.25); }, true,
       "SELECT DISTANCIA_ACUMULADA FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = 602", "0.25"},
      {"another company's stop", [&] { distancia(601, 501, 3.5); }, false,
       "SELECT COALESCE(DISTANCIA_ACUMULADA, -1) FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = 601", "-1"},
      {"a stop moved into another company's itinerary", [&] { distancia(602, 501, 1.0); }, false,
       "SELECT CODIGOVEICULOITINERARIO FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = 602", "502"},
      {"an authorised vehicle's stop is read, not written", [&] { distancia(603, 503, 2.0); }, false,
       "SELECT COALESCE(DISTANCIA_ACUMULADA, -1) FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = 603", "-1"},
      {"a new itinerary of another company's vehicle", [&] { novoItinerario(10); }, false,
       "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE DESCRICAO = 'NOVO'", "0"},
      {"another company's itinerary", [&] { renomear(501, 10); }, false,
       "SELECT DESCRICAO FROM VEICULOS_ITINERARIOS WHERE CODIGO = 501", "DA UM"},
      {"a new itinerary with its first stop", [&] { novoItinerario(20); }, true,
       "SELECT C.DESCRICAO FROM VEICULOS_ITINERARIOS I JOIN VEICULOS_ITINERARIOS_CLIENTES C ON "
       "C.CODIGOVEICULOITINERARIO = I.CODIGO WHERE I.DESCRICAO = 'NOVO' AND I.CODIGOVEICULO = 20 AND "
       "I.DISTANCIA_TOTAL = 12.75",
       "INICIO"},
      {"another company's instruction", [&] { apagarInstrucao(701, 601); }, false,
       "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_INST WHERE CODIGO = 701", "1"},
      {"the company's instruction", [&] { apagarInstrucao(702, 602); }, true,
       "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_INST WHERE CODIGO = 702", "0"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Reset for each case, so that an earlier refusal does not carry over.
    bool aceita = true;
    try {
      k.Escrita();
    } catch (const std::exception&) {
      // Any standard exception counts as a refusal. The query that follows then shows whether the
      // refused write left a trace.
      aceita = false;
    }
    // Acceptance alone would not do: a write could be dropped without an error, or throw after
    // having changed the row. The stored value is checked in both outcomes for that reason.
    EXPECT_EQ(aceita, k.Aceita);
    // Text such as "0.2500000000000000" holds only digits and a point, so it goes through stod and
    // comes out as "0.25". Counts such as "1" have no point and descriptions such as "DA UM" have
    // other characters; both are compared as they are.
    std::string v = Texto(k.Consulta);
    // Doubles come back in Firebird's own text; compare the number.
    if (v.find_first_not_of("-0123456789.") == std::string::npos && v.find('.') != std::string::npos)
      v = fmt::format("{}", std::stod(v));
    EXPECT_EQ(v, k.Esperado);
  }
  // An itinerary is only marked deleted.
  Aplicar(c, {{.Nome = "Roteirizador.Edita",
               .Campos = it,
               .Linhas = {{.Id = 1,
                           .Tipo = TipoAlteracao::Exclusao,
                           .Antigos = Linha(it, {{"CODIGO", 502}, {"CODIGOVEICULO", 20}})}}}});
  // Getting "T" back proves that the row is still there; a row really removed would have no flag
  // to return. This deletion comes after the cases because they write to stop 602, which hangs
  // under this itinerary.
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = 502"), "T");
}

// The road-distance cache: a pair is read, stored and deleted only when both its points are the
// session's company's customers or reference points (a reference typed "R", anything else a
// customer); a stored pair keeps its fraction of a km; pairs are never changed in place.
TEST_F(RoteirizadorTabelas, CacheDeDistanciasSoDaEmpresa) {
  auto& c = NovoCliente();
  // The session is company 2's; customers 1101 and 1105 and reference 1201 are its points, and
  // 1104 is company 1's.
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  const char* const tabela = "RoteirizadorCalculo.DistanciaRoteirizacao";
  const auto ds = Campos(tabela);
  // Reads one pair and returns one column of it. It sends company 1 as CODIGOEMPRESA on each call
  // although the session is company 2's, so every expectation built on it also shows that the
  // company sent has no effect.
  auto ler = [&](int o, const char* to, int d, const char* td, const char* campo) {
    return Coluna(Abrir(c, {.Tabela = tabela,
                            .Parametros = {{"CODIGO_ORIGEM", Valor(o)},
                                           {"TIPO_ORIGEM", Valor(to)},
                                           {"CODIGO_DESTINO", Valor(d)},
                                           {"TIPO_DESTINO", Valor(td)},
                                           {"CODIGOEMPRESA", Valor(1)}}}),
                  campo);
  };
  // Both ends, 1101 and 1105, are customers of company 2, so the pair is found despite the company
  // sent.
  EXPECT_EQ(ler(1101, "C", 1105, "C", "CODIGO"), "5001");
  EXPECT_EQ(ler(1104, "C", 1101, "C", "CODIGO"), "");  // one end is company 1's
  // Opened with no parameters (to append to): nothing is read.
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = tabela}), "CODIGO"), "");

  // Stores a new pair under the provisional code -1. It returns nothing: a refusal reaches the
  // caller as the exception Aplicar throws. The types are parameters because the same number means
  // a different point as "C" or as "R".
  auto gravar = [&](int o, const char* to, int d, const char* td, double km, int s) {
    Aplicar(c, {{.Nome = tabela,
                 .Campos = ds,
                 .Linhas = {{.Id = 1,
                             .Tipo = TipoAlteracao::Insercao,
                             .Novos = Linha(ds, {{"CODIGO", -1},
                                                 {"CODIGO_ORIGEM", o},
                                                 {"TIPO_ORIGEM", to},
                                                 {"CODIGO_DESTINO", d},
                                                 {"TIPO_DESTINO", td},
                                                 {"DISTANCIA", Valor(km)},
                                                 {"TEMPO", s}})}}}});
  };
  // Both types are fixed to "C", so this helper fits customer pairs only, such as 5001 and 5002.
  // The ends are sent with the code and match the stored pair in both uses.
  auto apagar = [&](int codigo, int o, int d) {
    Aplicar(c, {{.Nome = tabela,
                 .Campos = ds,
                 .Linhas = {{.Id = 1,
                             .Tipo = TipoAlteracao::Exclusao,
                             .Antigos = Linha(ds, {{"CODIGO", codigo},
                                                   {"CODIGO_ORIGEM", o},
                                                   {"TIPO_ORIGEM", "C"},
                                                   {"CODIGO_DESTINO", d},
                                                   {"TIPO_DESTINO", "C"}})}}}});
  };
  // Tries to set the distance to 99 on an existing pair, which is easy to tell from the seeded
  // 2.5.
  auto mudar = [&](int codigo) {
    Aplicar(c, {{.Nome = tabela,
                 .Campos = ds,
                 .Linhas = {{.Id = 1,
                             .Tipo = TipoAlteracao::Alteracao,
                             .Antigos = Linha(ds, {{"CODIGO", codigo}}),
                             .Novos = Linha(ds, {{"CODIGO", codigo}, {"DISTANCIA", Valor(99.0)}})}}}});
  };
  // The order matters in two places. Pair 5001 must be tried for a change before it is deleted, or
  // there would be no 2.5 left to read. The first case also leaves a stored pair that the reads
  // after the loop depend on. It has 1201 as destination, so it does not disturb the later count
  // of pairs with 1201 as origin.
  const struct {
    const char* Nome;
    std::function<void()> Escrita;
    bool Aceita;
    const char* Consulta;
    const char* Esperado;
  } casos[] = {
      {"a pair of the company's customer and reference, 4.1 km", [&] { gravar(1101, "C", 1201, "R", 4.1, 250); }, true,
       "SELECT DISTANCIA FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 1101 AND CODIGO_DESTINO = 1201", "4.1"},
      {"to company 1's customer", [&] { gravar(1101, "C", 1104, "C", 1.0, 60); }, false,
       "SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_DESTINO = 1104", "0"},
      {"a reference read as a customer (no such customer)", [&] { gravar(1201, "C", 1101, "C", 1.0, 60); }, false,
       "SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 1201", "0"},
      {"the mixed pair is not deleted", [&] { apagar(5002, 1104, 1101); }, false,
       "SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO = 5002", "1"},
      {"a pair is never changed in place", [&] { mudar(5001); }, false,
       "SELECT DISTANCIA FROM ROTERIZACAO_DISTANCIA WHERE CODIGO = 5001", "2.5"},
      {"the company's pair is deleted", [&] { apagar(5001, 1101, 1105); }, true,
       "SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO = 5001", "0"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    bool aceita = true;
    try {
      k.Escrita();
    } catch (const std::exception&) {
      aceita = false;
    }
    // Checked apart from the stored value, so a failure tells whether the answer or the data was
    // wrong.
    EXPECT_EQ(aceita, k.Aceita);
    std::string v = Texto(k.Consulta);
    // 4.1 has no exact binary form, so Firebird may print it with trailing digits. stod followed
    // by fmt's shortest form brings "4.100000000000000" back to "4.1".
    if (v.find_first_not_of("-0123456789.") == std::string::npos && v.find('.') != std::string::npos)
      v = fmt::format("{}", std::stod(v));
    EXPECT_EQ(v, k.Esperado);
  }
  // The pair stored by the first case, now read through the client: the fraction has to survive
  // the way back as well as the write.
  EXPECT_EQ(ler(1101, "C", 1201, "R", "DISTANCIA"), "4.1");
  EXPECT_EQ(ler(1101, "C", 1201, "R", "TEMPO"), "250");
  // A user type without the route planner does not read the cache.
  auto& operador = NovoCliente();
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC2", "EMPRESA1"));
  // Opened without parameters, as above where a permitted user simply got no rows. The exception
  // therefore comes from the missing right and not from the empty request.
  EXPECT_ANY_THROW(Abrir(operador, {.Tabela = tabela}));
}

// Of the five customers just 1101 answers "%POSTO%" in operation 2. 1102 has latitude 0, 1103 is
// of type 72 which the operation lacks, 1104 is company 1's although its type 73 is in the
// operation, and 1105 is named OUTRO NOME.
TEST_F(RoteirizadorTabelas, BuscasDaEmpresaEDosTiposDaOperacao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  const struct {
    const char* Tabela;
    // A key match and a description match each suffice. "K5" with "%POSTO%" brings 1105 by its key
    // and 1101 by its description, and the expected order is 1105 first although 1101 has the
    // lower code and was inserted earlier.
    const char* Chave;
    // The caller supplies the wildcards. An empty description adds no rows: "K4" with an empty one
    // returns nothing, since that key is company 1's customer.
    const char* Descricao;
    const char* Esperado;
  } casos[] = {
      // Only the company's customers of the operation's types, with both positions.
      {"Roteirizador.BuscaCliente", "", "%POSTO%", "1101"},
      {"Roteirizador.BuscaCliente", "K5", "%POSTO%", "1105,1101"},
      {"Roteirizador.BuscaCliente", "K4", "", ""},
      // The typed text is a value, never statement text.
      {"Roteirizador.BuscaCliente", "' OR 1=1 --", "%' OR '1'='1", ""},
      {"Roteirizador.BuscaReferencia", "", "%BA%", "1201"},
  };
  // Operation 2 is sent in each case, so the results differ only by table and typed text.
  for (const auto& k : casos) {
    SCOPED_TRACE(fmt::format("{} {} {}", k.Tabela, k.Chave, k.Descricao));
    const auto p = Abrir(
        c,
        {.Tabela = k.Tabela,
         .Parametros = {{"CHAVE", Valor(k.Chave)}, {"DESCRICAO", Valor(k.Descricao)}, {"CODIGOOPERACOES", Valor(2)}}});
    EXPECT_EQ(Coluna(p, "CODIGO"), k.Esperado);
  }
  // The type lists follow the company and not the operation: 72 is in no operation and is listed,
  // while 73 is in operation 2 but is company 1's and is left out.
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Roteirizador.TiposClientes"}), "CODIGO"), "71,72");
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Roteirizador.TiposReferencias"}), "CODIGO"), "81");
  // The description comes back as it is stored, quotes and markup included.
  const auto p =
      Abrir(c, {.Tabela = "Roteirizador.BuscaCliente",
                .Parametros = {{"CHAVE", Valor("K1")}, {"DESCRICAO", Valor("")}, {"CODIGOOPERACOES", Valor(2)}}});
  EXPECT_EQ(Coluna(p, "DESCRICAO"), "POSTO \"A\" </script>");
  // CODIGO_TIPO is the customer's own type, 71 for customer 1101.
  EXPECT_EQ(Coluna(p, "CODIGO_TIPO"), "71");
}

}  // namespace
