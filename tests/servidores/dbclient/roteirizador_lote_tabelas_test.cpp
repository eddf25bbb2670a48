// The service distribution's remote tables end to end: PonteCliente on a database of the local
// Firebird server, desktop clients over loopback TCP. Sectors, groups and collaborators are the
// session company's; batches and their orders are listed and written only for the company the
// batch belongs to (filled by the orders' trigger when the importer leaves it empty), and an order
// takes only the columns the distribution writes; summary rows belong to their batch's company.
#include "tests/servidores/dbclient/tabelas_remotas.h"

#include "cliente/roteirizacao/uRoteirizadorLote.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace {

using namespace teste_srv;
using namespace tabelas;

// The fixture gives both companies matching data, so each test can aim at a row of the other
// company as well as at its own. Codes set here reappear in the tests' expected strings, so a
// changed row needs a changed expectation. Both writing tests start from batch 61 unprocessed and
// summary row 82 not yet replaced, so they need these rows untouched by one another.
class RoteirizadorLoteTabelas : public TabelasRemotas {
protected:
  const char* Nome() const override { return "dbc_roteirizador_lote"; }
  // Batches 61 and 62 go in without a company, which they get from an order's AREA: order 71 names
  // S01 under macro-sector 10, so batch 61 becomes company 1's; order 72 names X01 under
  // macro-sector 20, so batch 62 becomes company 2's. Sectors and batches therefore have to be
  // stored before the orders.
  void PrepararBanco() override {
    // The statements run one at a time in list order, and the order matters near the end: the
    // trigger body reads FALHA_RESUMO and raises E_FALHA_RESUMO, so the table and the exception
    // come first, and the grants to the trigger come after it. With FALHA_RESUMO empty the trigger
    // lets every row through, so only a test that inserts a registration there sees the refusal.
    for (const char* s : {
             // "Distribuidor" held by company 1's administrator type and company 2's type; not by
             // the operator type.
             "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (63, 0, "
             "'Distribuidor', 209, 'T', 'F')",
             "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 63)",
             "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 63)",
             // Company 1: macro-sector 10 with S01-S03; company 2: macro-sector 20 with X01.
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (10, 1, "
             "'CIDADE UM', 'M1', 'F')",
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (20, 2, "
             "'CIDADE DOIS', 'M2', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, CENTRO_LATITUDE, CENTRO_LONGITUDE, "
             "APAGADO) VALUES (101, 10, 'S01', 'S01', -23500000, -46600000, 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (102, 10, 'S02', "
             "'S02', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (103, 10, 'S03', "
             "'S03', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (201, 20, 'X01', "
             "'X01', 'F')",
             "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (1001, 101)",
             "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (2001, 201)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (1, 1001, "
             "-23500000, -46600000)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (2, 1001, "
             "-23510000, -46600000)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (3, 2001, "
             "-22000000, -45000000)",
             "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) VALUES (301, "
             "1, 'ENCONTRO UM', -23400000, -46500000, 'F')",
             "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) VALUES (302, "
             "2, 'ENCONTRO DOIS', -22100000, -45100000, 'F')",
             // Group 11 names S01, group 13 the whole macro-sector, group 12 is deleted; group 21
             // is company 2's.
             "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (11, 'G UM', 1, "
             "'F')",
             "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (12, 'G APAGADO', "
             "1, 'T')",
             "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (13, 'G TODOS', 1, "
             "'F')",
             "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (21, 'G DOIS', 2, "
             "'F')",
             "INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOSETOR, TIPO_AREA) VALUES (1, 11, "
             "101, 'SETOR')",
             "INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOSETOR, TIPO_AREA) VALUES (2, 12, "
             "102, 'SETOR')",
             "INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOMACROSETOR, TIPO_AREA) VALUES (3, "
             "13, 10, 'MACROSETOR')",
             "INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOSETOR, TIPO_AREA) VALUES (4, 21, "
             "201, 'SETOR')",
             // A sector of company 2 named in company 1's group reads nothing.
             "INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOSETOR, TIPO_AREA) VALUES (5, 11, "
             "201, 'SETOR')",
             "INSERT INTO GRUPOSCOLABORADORES_ENCONTRO (CODIGO, CODIGOGRUPO, CODIGOREFERENCIA) VALUES (31, 11, 301)",
             "INSERT INTO GRUPOSCOLABORADORES_ENCONTRO (CODIGO, CODIGOGRUPO, CODIGOREFERENCIA) VALUES (34, 21, 302)",
             "INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, MATRICULA, JORNADA_INICIO, "
             "JORNADA_FIM) VALUES (41, 31, 'M1', '07:00', '17:00')",
             "INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, MATRICULA) VALUES (42, 31, 'M2')",
             "INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, MATRICULA) VALUES (43, 34, 'X1')",
             "INSERT INTO GRUPOSCOLABORADORES_MOT_FOLGA (CODIGO, CODIGOMOTORISTA, DATA) VALUES (1, 42, "
             "'2026-11-13')",
             "INSERT INTO TIPOS_SERVICO (CODIGO_TIPO_SERVICO, DESCRICAO) VALUES (1, 'LIGACAO')",
             "INSERT INTO GRUPOSCOLABORADORES_MOT_SERV (CODIGO, CODIGOMOTORISTA, CODIGOSERVICO, NR_ATENDIMENTOS) "
             "VALUES (51, 41, 1, 3)",
             "INSERT INTO GRUPOSCOLABORADORES_MOT_SERV (CODIGO, CODIGOMOTORISTA, CODIGOSERVICO, NR_ATENDIMENTOS) "
             "VALUES (52, 43, 1, 5)",
             // Batches as the outside importer writes them, without company: their orders' sectors
             // give it. Batch 63 is company 1's and already processed.
             "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO) VALUES (61, "
             "'2026-11-12', 8, 'F')",
             "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO) VALUES (62, "
             "'2026-11-12', 1, 'F')",
             "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO, PROCESSADO, "
             "CODIGOEMPRESA) VALUES (63, '2026-11-11', 1, 'F', 'T', 1)",
             "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, AREA, TIPO_SERVICO, "
             "LATITUDE, LONGITUDE, APAGADO, INCONFORMIDADE) VALUES (71, 61, 'OS1', 'RUA UM', 'S01', 1, 0, 0, 'F', 0)",
             "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, AREA, TIPO_SERVICO, "
             "APAGADO, INCONFORMIDADE) VALUES (72, 62, 'OS2', 'RUA DOIS', 'X01', 1, 'F', 0)",
             "INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO, CODIGO_LOTE) VALUES (81, "
             "'X1', '2026-11-12', 'X01', 'F', 62)",
             "INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO, CODIGO_LOTE) VALUES (82, "
             "'M1', '2026-11-12', 'S01', 'F', 61)",
             "ALTER SEQUENCE GEN_TAB_REP_RESUMO RESTART WITH 900",
             // A failure the save meets on the server while FALHA_RESUMO has a row: the second
             // collaborator's summary row is refused.
             "CREATE TABLE FALHA_RESUMO (MATRICULA VARCHAR(64))",
             "CREATE EXCEPTION E_FALHA_RESUMO 'summary refused'",
             "CREATE TRIGGER BI_FALHA_RESUMO FOR TAB_REP_RESUMO ACTIVE BEFORE INSERT POSITION 9 AS BEGIN IF (EXISTS "
             "(SELECT 1 FROM FALHA_RESUMO F WHERE F.MATRICULA = NEW.MATRICULA)) THEN EXCEPTION E_FALHA_RESUMO; END",
             "GRANT SELECT ON FALHA_RESUMO TO TRIGGER BI_FALHA_RESUMO",
             "GRANT USAGE ON EXCEPTION E_FALHA_RESUMO TO TRIGGER BI_FALHA_RESUMO",
             "GRANT USAGE ON EXCEPTION E_FALHA_RESUMO TO PUBLIC",
         })
      Executar(s);
  }
};

// Runs each table as a row of data: log in, open with parameters, compare one column. For the
// sectors, group 11 yields 101 and group 13, which names macro-sector 10, yields 101, 102 and 103,
// hence four rows with 101 twice. Only group 11 has a meeting point, reference 301, so only its
// row shows latitude -23400000.
TEST_F(RoteirizadorLoteTabelas, LeiturasSoDaEmpresaDaSessao) {
  // A refused read is not an exception here: a code of the other company, such as sector 201 or
  // batch 62 asked for by ADMIN1, is expected to open normally and bring no rows, which shows as
  // an empty Esperado.
  const struct {
    const char* Usuario;
    const char* Empresa;
    const char* Tabela;
    // The client-side filters of the opening, with dates passed as day/month/year text. The loop
    // adds CODIGOEMPRESA to them, so a case must not list it itself.
    std::vector<std::pair<std::string, Valor>> Parametros;
    const char* Campo;
    // The column's values in row order, separated by commas, with nulls as <null>, so row order is
    // part of the expectation. Times read as fractions of a day: M1's 17:00 is 17/24 =
    // 0.7083333333333334, and M2, stored without hours, gets 0.75, which is 18:00.
    const char* Esperado;
  } casos[] = {
      // One row per group and sector; the deleted group and the other company's sector are not
      // there; a group without a meeting point has no meeting position.
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Setores", {}, "CODIGOSETOR", "101,101,102,103"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Setores", {}, "CODIGOGRUPO", "11,13,13,13"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Setores", {}, "LATITUDE", "-23400000,<null>,<null>,<null>"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores",
       {},
       "MUNICIPIO",
       "CIDADE UM,CIDADE UM,CIDADE UM,CIDADE UM"},
      {"OUTRO%PC1", "EMPRESA2", "RoteirizadorLote.Setores", {}, "IDENTIFICADOR", "X01"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Setores.Areas", {{"CODIGOSETOR", Valor(101)}}, "CODIGO", "1001"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Setores.Areas", {{"CODIGOSETOR", Valor(201)}}, "CODIGO", ""},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Areas.Coordenadas",
       {{"CODIGOAREA", Valor(1001)}},
       "LATITUDE",
       "-23500000,-23510000"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Areas.Coordenadas",
       {{"CODIGOAREA", Valor(2001)}},
       "LATITUDE",
       ""},
      // The collaborators working that day, their base the meeting point's, their working day.
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores",
       {{"CODIGOGRUPO", Valor(11)}, {"DATA", Valor("12/11/2026")}},
       "MATRICULA",
       "M1,M2"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores",
       {{"CODIGOGRUPO", Valor(11)}, {"DATA", Valor("13/11/2026")}},
       "MATRICULA",
       "M1"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores",
       {{"CODIGOGRUPO", Valor(11)}, {"DATA", Valor("12/11/2026")}},
       "LONGITUDE",
       "-46500000,-46500000"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores",
       {{"CODIGOGRUPO", Valor(11)}, {"DATA", Valor("12/11/2026")}},
       "JORNADA_FIM",
       "0.7083333333333334,0.75"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores",
       {{"CODIGOGRUPO", Valor(21)}, {"DATA", Valor("12/11/2026")}},
       "MATRICULA",
       ""},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores.Servicos",
       {{"CODIGOMOTORISTA", Valor(41)}},
       "DESCRICAO",
       "LIGACAO"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Setores.Colaboradores.Servicos",
       {{"CODIGOMOTORISTA", Valor(43)}},
       "DESCRICAO",
       ""},
      // Each company lists its own waiting batch only.
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Lote", {}, "CODIGO", "61"},
      {"OUTRO%PC1", "EMPRESA2", "RoteirizadorLote.Lote", {}, "CODIGO", "62"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Lote.OS", {{"CODIGOLOTE", Valor(61)}}, "TIPO_SERVICO", "LIGACAO"},
      {"ADMIN1%PC1", "EMPRESA1", "RoteirizadorLote.Lote.OS", {{"CODIGOLOTE", Valor(62)}}, "CODIGO", ""},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Resumo",
       {{"MATRICULA", Valor("M1")}, {"DATA_EXECUCAO", Valor("12/11/2026")}},
       "CODIGO",
       "82"},
      {"ADMIN1%PC1",
       "EMPRESA1",
       "RoteirizadorLote.Resumo",
       {{"MATRICULA", Valor("X1")}, {"DATA_EXECUCAO", Valor("12/11/2026")}},
       "CODIGO",
       ""},
  };
  // One logged-in client per user, reused by all of that user's cases. The key is the user alone,
  // so a user listed with two companies would keep the session of the first one.
  std::map<std::string, Cliente*> clientes;
  for (const auto& k : casos) {
    SCOPED_TRACE(fmt::format("{} {} {}", k.Usuario, k.Tabela, k.Campo));
    // A reference into the map: the first lookup creates a null pointer, and the assignment below
    // fills that same slot for later cases.
    auto& c = clientes[k.Usuario];
    if (!c) {
      c = &NovoCliente();
      // A failed login ends the whole test, since no read after it would mean anything.
      ASSERT_TRUE(c->Entrar(k.Usuario, k.Empresa));
    }
    // Copied because the case is const and gains one more parameter below; the case's own list
    // stays as written.
    auto ps = k.Parametros;
    // The company the client names is not the one read: the session's is.
    ps.emplace_back("CODIGOEMPRESA", Valor(k.Empresa == std::string("EMPRESA1") ? 2 : 1));
    PedidoAbertura p{.Tabela = k.Tabela};
    for (auto& [n, v] : ps) p.Parametros.push_back({n, v});
    EXPECT_EQ(Coluna(Abrir(*c, p), k.Campo), k.Esperado);
  }
  // A user type without "Distribuidor" reads none of them.
  auto& operador = NovoCliente();
  // OPERADOR1 belongs to the same company as ADMIN1, so the company filter cannot be what stops
  // these reads; what differs is the missing permission for profile 63. Here the opening itself
  // must throw, unlike the empty results above.
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC2", "EMPRESA1"));
  for (const char* t : {"RoteirizadorLote.Setores", "RoteirizadorLote.Lote", "RoteirizadorLote.Lote.OS"})
    EXPECT_ANY_THROW(Abrir(operador, {.Tabela = t})) << t;
}

// Each case makes one write and then reads the database directly, so a refusal is proved by the
// stored value as well as by the exception. The cases share one database and run in order: batch
// 61 is already processed when the summary row is added to it, and that insert must still be
// accepted.
TEST_F(RoteirizadorLoteTabelas, EscritasSoDaEmpresaDoLote) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // The field lists fix the position of each value in a change row, so the same list has to serve
  // as Campos and as the layout for Antigos and Novos.
  const auto os = Campos("RoteirizadorLote.Lote.OS");
  const auto lote = Campos("RoteirizadorLote.Lote");
  const auto resumo = Campos("RoteirizadorLote.Resumo");
  // Sends an update of one order with only the named columns filled; the others stay as default
  // Valor objects. The old row carries just the key, which is what identifies the order. The key
  // goes into the list first, so a case naming CODIGO again would override it in the new row.
  auto ordem = [&](int codigo, std::initializer_list<std::pair<const char*, Valor>> novos) {
    std::vector<std::pair<const char*, Valor>> n = {{"CODIGO", codigo}};
    n.insert(n.end(), novos.begin(), novos.end());
    // The row has to be as wide as the field list, because values are matched to columns by
    // position.
    std::vector<Valor> linha(os.size());
    // at() throws on an index beyond the row, so a wrong position cannot write outside it.
    for (auto& [nome, v] : n) linha.at(IndiceCampo(os, nome)) = v;
    Aplicar(c, {{.Nome = "RoteirizadorLote.Lote.OS",
                 .Campos = os,
                 .Linhas = {{.Id = 1,
                             .Tipo = TipoAlteracao::Alteracao,
                             .Antigos = Linha(os, {{"CODIGO", codigo}}),
                             .Novos = linha}}}});
  };
  // Sends user 1 while the expected row for batch 61 holds 2, so a server that stored the client's
  // value would fail the case.
  auto processar = [&](int codigo) {
    Aplicar(c, {{.Nome = "RoteirizadorLote.Lote",
                 .Campos = lote,
                 .Linhas = {{.Id = 1,
                             .Tipo = TipoAlteracao::Alteracao,
                             .Antigos = Linha(lote, {{"CODIGO", codigo}}),
                             .Novos = Linha(lote, {{"CODIGO", codigo}, {"PROCESSADO", "T"}, {"CODIGOUSUARIO", 1}})}}}});
  };
  // Inserts a summary row under the provisional key -1. The server replaces it: the sequence was
  // restarted at 900, the first generated key is 901, and the case's query lists the codes from
  // 900 up, so it also proves that exactly one row was added.
  auto novoResumo = [&](int codigoLote) {
    return Aplicar(
        c, {{.Nome = "RoteirizadorLote.Resumo",
             .Campos = resumo,
             .Linhas = {{.Id = 1,
                         .Tipo = TipoAlteracao::Insercao,
                         .Novos = Linha(resumo,
                                        {{"CODIGO", -1},
                                         {"MATRICULA", "M1"},
                                         {"DATA_EXECUCAO", Valor(plataforma::CodificarDataHora(2026, 11, 12, 0, 0, 0))},
                                         {"SETOR", "S01"},
                                         {"APAGADO", "F"},
                                         {"CODIGO_LOTE", codigoLote},
                                         {"INCONFORMIDADE", 0}})}}}});
  };
  // The row as the client holds it, marked replaced.
  auto apagarResumo = [&](int codigo, const char* matricula, int codigoLote) {
    // Replacement is an update that sets APAGADO to 'T', not a deletion, so the row stays in the
    // table. The new values include the batch code because ownership of a summary row comes from
    // its batch: 82 is in batch 61 and passes, 81 is in batch 62 and is refused.
    Aplicar(c,
            {{.Nome = "RoteirizadorLote.Resumo",
              .Campos = resumo,
              .Linhas = {{.Id = 1,
                          .Tipo = TipoAlteracao::Alteracao,
                          .Antigos = Linha(resumo, {{"CODIGO", codigo}}),
                          .Novos = Linha(resumo, {{"CODIGO", codigo},
                                                  {"MATRICULA", matricula},
                                                  {"DATA_EXECUCAO", Valor(plataforma::CodificarDataHora(2026, 11, 12))},
                                                  {"APAGADO", "T"},
                                                  {"CODIGO_LOTE", codigoLote}})}}}});
  };
  // Consulta runs whether or not the write was accepted, so for a refused write Esperado is the
  // value the setup stored. The writes capture the client and the field lists by reference, which
  // holds because these locals outlive the array.
  const struct {
    const char* Nome;
    std::function<void()> Escrita;
    bool Aceita;
    const char* Consulta;
    const char* Esperado;
  } casos[] = {
      {"the distribution's columns of the company's order",
       [&] {
         // Six columns are joined into one string by the query. In SQL a null operand makes the
         // whole concatenation null, so the expected text also proves that none of the six was
         // left unset. The server converts the timestamp inside the join, hence its year-first
         // format.
         ordem(71, {{"LATITUDE", -23505000},
                    {"LONGITUDE", -46601000},
                    {"INCONFORMIDADE", 1},
                    {"ORDEMEXEC", 3},
                    {"CODIGO_TAB_REP_RESUMO", 82},
                    {"DATA_HORA_PREVISTA", Valor(plataforma::CodificarDataHora(2026, 11, 12, 9, 30, 0))}});
       },
       true,
       "SELECT LATITUDE || ';' || LONGITUDE || ';' || INCONFORMIDADE || ';' || ORDEMEXEC || ';' || "
       "CODIGO_TAB_REP_RESUMO || ';' || DATA_HORA_PREVISTA FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 71",
       "-23505000;-46601000;1;3;82;2026-11-12 09:30:00.0000"},
      // A column the distribution does not write keeps what the importer stored.
      {"the order's address is not written",
       [&] {
         // This write is accepted and has no effect: the client gets no error, and both columns
         // keep the importer's RUA UM and S01. Turning it into a refusal would break the case.
         ordem(71, {{"ENDERECO", "OUTRA"}, {"AREA", "S02"}});
       },
       true, "SELECT ENDERECO || ';' || AREA FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 71", "RUA UM;S01"},
      {"another company's order",
       [&] {
         // Order 72 is in batch 62, which is company 2's, so its INCONFORMIDADE must stay at the 0
         // stored by the setup.
         ordem(72, {{"INCONFORMIDADE", 7}});
       },
       false, "SELECT INCONFORMIDADE FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 72", "0"},
      {"another company's batch", [&] { processar(62); }, false,
       "SELECT COALESCE(PROCESSADO, 'F') FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 62", "F"},
      // The user recorded is the session's (ADMIN1, 2), whatever the client names.
      {"the company's batch processed", [&] { processar(61); }, true,
       "SELECT PROCESSADO || ';' || CODIGOUSUARIO || ';' || CODIGOEMPRESA FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 61",
       "T;2;1"},
      {"a summary row of the company's batch takes its generated key", [&] { novoResumo(61); }, true,
       "SELECT LIST(CODIGO) FROM TAB_REP_RESUMO WHERE CODIGO >= 900", "901"},
      {"a summary row of another company's batch", [&] { novoResumo(62); }, false,
       "SELECT COUNT(*) FROM TAB_REP_RESUMO WHERE CODIGO_LOTE = 62", "1"},
      {"the company's older summary row marked replaced", [&] { apagarResumo(82, "M1", 61); }, true,
       "SELECT APAGADO FROM TAB_REP_RESUMO WHERE CODIGO = 82", "T"},
      {"another company's summary row", [&] { apagarResumo(81, "X1", 62); }, false,
       "SELECT APAGADO FROM TAB_REP_RESUMO WHERE CODIGO = 81", "F"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Nome);
    // Stays true unless the write throws, so a write that should be refused but returns quietly
    // fails the comparison below.
    bool aceita = true;
    try {
      k.Escrita();
    } catch (const std::exception& e) {
      aceita = false;
      // Reports the server's message for an unexpected refusal; the comparison after it would show
      // only true against false.
      if (k.Aceita) ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(aceita, k.Aceita);
    EXPECT_EQ(Texto(k.Consulta), k.Esperado);
  }
  // An order cannot be deleted nor a new one inserted by the client.
  EXPECT_ANY_THROW(
      Aplicar(c, {{.Nome = "RoteirizadorLote.Lote.OS",
                   .Campos = os,
                   .Linhas = {{.Id = 1, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(os, {{"CODIGO", 71}})}}}}));
  // Confirms that the refused deletion left the row in place.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 71"), "1");
  EXPECT_ANY_THROW(Aplicar(c, {{.Nome = "RoteirizadorLote.Lote.OS",
                                .Campos = os,
                                .Linhas = {{.Id = 1,
                                            .Tipo = TipoAlteracao::Insercao,
                                            .Novos = Linha(os, {{"CODIGO", 79}, {"INCONFORMIDADE", 0}})}}}}));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 79"), "0");
}

// The save over the server's tables: one summary row per collaborator of each sector (also one
// without itinerary), older rows of the day marked replaced, the itinerary's orders with their
// summary, position, order and arrival, dropped orders keeping their code, orders of a sector
// never distributed 7, the batch processed by the session's user. A failure half-way leaves what
// was sent; the same save run again completes the work.
TEST_F(RoteirizadorLoteTabelas, SalvarDistribuicaoCompletaDepoisDeUmaFalha) {
  namespace lote = cliente::roteirizacao::lote;
  // With order 71 from the setup, batch 61 now has five orders: 71, 73, 75 and 76 in S01 and 74 in
  // S02. The last statement arms the trigger for M2, so the first save is refused at that
  // collaborator's summary row.
  for (const char* s : {
           "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, AREA, APAGADO, INCONFORMIDADE) VALUES "
           "(73, 61, 'OS3', 'S01', 'F', 0)",
           "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, AREA, APAGADO, INCONFORMIDADE) VALUES "
           "(74, 61, 'OS4', 'S02', 'F', 0)",
           "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, AREA, APAGADO, INCONFORMIDADE) VALUES "
           "(75, 61, 'OS5', 'S01', 'F', 0)",
           "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, AREA, APAGADO, INCONFORMIDADE) VALUES "
           "(76, 61, 'OS6', 'S01', 'F', 0)",
           "INSERT INTO FALHA_RESUMO (MATRICULA) VALUES ('M2')",
       })
    Executar(s);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // The three tables share one adapter over the client's channel, so they all work in the session
  // of ADMIN1.
  auto db = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  tabelas::Tabela os("RoteirizadorLote.Lote.OS", db), lotes("RoteirizadorLote.Lote", db),
      resumo("RoteirizadorLote.Resumo", db);
  // The batch has to be set before the opening, which uses it to choose the orders that are
  // loaded.
  os.DefinirParametro("CODIGOLOTE", Valor(61));
  os.Abrir();
  lotes.Abrir();
  // Midnight of the batch's day, used both for the default deadlines and as the distribution's
  // date.
  const double dia = plataforma::CodificarDataHora(2026, 11, 12);
  // The loading's deadline default travels with the save.
  lote::AplicarPrazosPadrao(os, dia);

  // The distribution as the screen would hand it over: S01 has collaborators and S02 has none,
  // which is what makes order 74 one of a sector never distributed.
  lote::TDadosSalvar d;
  d.DataProgramacao = dia;
  d.CodigoLote = 61;
  d.CodigoUsuario = 2;
  d.Setores.resize(2);
  d.Setores[0].Codigo = 101;
  d.Setores[0].Descricao = d.Setores[0].Identificador = "S01";
  d.Setores[1].Codigo = 102;
  d.Setores[1].Descricao = d.Setores[1].Identificador = "S02";
  // M1 comes before M2, and the checks after the failure count on that: M1's summary row is
  // already stored when M2's is refused.
  d.Colaboradores = {{101, "M1"}, {101, "M2"}};
  // M2 is left out on purpose of the case: a collaborator without itinerary still has to receive a
  // summary row.
  d.MatriculasComItinerario = {"M1"};
  // Builds one order with coordinates derived from its code, so each stored position can be told
  // apart: code 71 gives -23.5 - 0.0071 = -23.5071, stored as -23507100. Arrival is 08:00 plus ten
  // minutes per position, so position 1 is 08:10; from position 6 on the minutes would pass 59. An
  // order not allocated gets no arrival.
  auto servico = [](int codigo, int area, const char* matricula, bool alocado, int ordem, int inconformidade) {
    lote::TServicoLote s;
    s.Codigo = codigo;
    s.AreaCodigo = area;
    s.Matricula = matricula;
    s.Alocado = alocado;
    s.Ordem = ordem;
    s.Inconformidade = inconformidade;
    s.Lat = -23.5 - codigo / 1e4;
    s.Lng = -46.6;
    if (alocado) s.DataHoraPrevista = plataforma::CodificarDataHora(2026, 11, 12, 8, ordem * 10);
    return s;
  };
  // Covers each outcome: 71 and 73 are on M1's itinerary in reverse order of code, 75 and 76 are
  // dropped with a code of their own, and 74 carries 0 although its sector was not distributed. 71
  // carries 1, yet its row is expected to hold 0 after the save.
  d.Servicos = {servico(71, 101, "M1", true, 2, 1), servico(73, 101, "M1", true, 1, 0),
                servico(75, 101, "", false, 0, lote::kInconformidadeExcesso),
                servico(76, 101, "", false, 0, lote::kInconformidadeEndereco), servico(74, 102, "", false, 0, 0)};
  d.Excessos = {
      {.Area = "S01", .CodigoArea = 101, .Servico = "LIGACAO", .TipoInconformidade = "Excesso de Serviço", .Qtde = 1}};

  // Remains empty if the save does not throw, and the search for the message below then fails, so
  // a save that wrongly succeeds is caught too.
  std::string erro;
  try {
    lote::SalvarDistribuicao(d, os, lotes, resumo);
  } catch (const std::exception& e) {
    erro = e.what();
  }
  // Looks for the text of E_FALHA_RESUMO, which shows that the armed trigger stopped the save and
  // not some other error.
  EXPECT_NE(erro.find("summary refused"), std::string::npos) << erro;
  // What went before the failure stays: M1's summary and orders; the batch is not processed.
  EXPECT_EQ(Texto("SELECT LIST(APAGADO, ',') FROM (SELECT APAGADO FROM TAB_REP_RESUMO WHERE MATRICULA = 'M1' "
                  "ORDER BY CODIGO)"),
            "T,F");
  // COALESCE is needed because the setup stores batch 61 without PROCESSADO.
  EXPECT_EQ(Texto("SELECT COALESCE(PROCESSADO, 'F') FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 61"), "F");

  // Disarms the trigger. The second save uses the same data and the same open tables, with
  // whatever state the interrupted one left in them.
  Executar("DELETE FROM FALHA_RESUMO");
  lote::SalvarDistribuicao(d, os, lotes, resumo);
  EXPECT_EQ(Texto("SELECT LIST(APAGADO || ':' || SETOR || ':' || CODIGO_LOTE || ':' || INCONFORMIDADE, ',') FROM "
                  "(SELECT * FROM TAB_REP_RESUMO WHERE MATRICULA = 'M1' AND APAGADO = 'F')"),
            "F:S01:61:1");
  // The two replaced rows are 82 from the setup and the one the interrupted save had inserted;
  // only the row of the second save is still active.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TAB_REP_RESUMO WHERE MATRICULA = 'M1' AND APAGADO = 'T'"), "2");
  // One row and not two, because the first attempt's insert for M2 was refused.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TAB_REP_RESUMO WHERE MATRICULA = 'M2' AND APAGADO = 'F'"), "1");
  // The key is read back because the interrupted save already used generated codes. Orders 71 and
  // 73 must point to this row, not to the one from the first attempt.
  const std::string m1 = Texto("SELECT CODIGO FROM TAB_REP_RESUMO WHERE MATRICULA = 'M1' AND APAGADO = 'F'");
  // Each order reads as code, summary row, position, INCONFORMIDADE and latitude. The dropped
  // orders 75 and 76 keep 5 and 6, and 74 changes from 0 to 7. Their latitude stays 0 although the
  // data carried one, since only allocated orders get a position.
  EXPECT_EQ(Texto("SELECT LIST(CODIGO || ':' || COALESCE(CODIGO_TAB_REP_RESUMO, 0) || ':' || COALESCE(ORDEMEXEC, 0) "
                  "|| ':' || INCONFORMIDADE || ':' || COALESCE(LATITUDE, 0), ',') FROM (SELECT * FROM "
                  "ROTEIRIZADOR_LOTES_OS WHERE CODIGOLOTE = 61 ORDER BY CODIGO)"),
            fmt::format("71:{0}:2:0:-23507100,73:{0}:1:0:-23507300,74:0:0:7:0,75:0:0:5:0,76:0:0:6:0", m1));
  // Order 73 is first on the itinerary, so 08:00 plus 10 minutes. Read alone and not joined to
  // text by the query, the timestamp comes day first.
  EXPECT_EQ(Texto("SELECT DATA_HORA_PREVISTA FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 73"), "12/11/2026 08:10:00");
  // Order 74 was inserted without a deadline, so this end of day comes from the defaults applied
  // to the loaded rows, and it must reach the database even for an order that was not distributed.
  EXPECT_EQ(Texto("SELECT DATAHORA_INDICADOR FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 74"), "12/11/2026 23:59:59");
  EXPECT_EQ(Texto("SELECT PROCESSADO || ';' || CODIGOUSUARIO FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 61"), "T;2");
}

}  // namespace
