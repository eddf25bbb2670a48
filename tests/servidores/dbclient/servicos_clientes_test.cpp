// The technology and stay-time services and the database service's map areas, sector location,
// information texts and macro-answer cleaning, over loopback TCP on the local Firebird server.
#include "plataforma/tabelas/pacote.h"
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

// Dates and durations travel as a count of days in a double, so an hour is a 24th of a unit: a
// stay of 2 hours is 2 * kHora, about 0.0833.
constexpr double kHora = 1.0 / 24;

// Base fixture for the tests over the client services, and parent of the three fixtures that add
// their own rows further down. It adds nothing but the two logins; which one a test picks decides
// what the service lets it do, since cloning and DeletarMacros refuse the operator.
class ServicoClientes : public Servicos {
protected:
  // Logged in as the plain operator of company 1 (or as its administrator).
  Cliente& Operador() {
    auto& c = NovoCliente();
    // A fatal assertion needs a function that returns void, and this one returns a reference, so a
    // failed login is recorded and the test carries on with a client that has no session.
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    return c;
  }
  Cliente& Administrador() {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
    return c;
  }
};

// Pins the layout of the technology answer: eight tables packed into one block of bytes, in a
// fixed order with Tecnologias last. The asked code filters that last table and nothing else, so
// an unknown code still brings the device tables.
TEST_F(ServicoClientes, TecnologiaEmUmPacoteDeOitoTabelas) {
  Executar(
      "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, INTERVALOMINIMO) "
      "VALUES (5, 1, 'INTERVALO', 2.5)");
  Executar("INSERT INTO DISPOSITIVOS_TIPOS_COMANDOS (CODIGO, DESCRICAO) VALUES (3, 'CONFIG')");
  auto& c = Operador();
  sdb::TServiceTecnologias_Proxy tec(c.canal);

  // One asked code and the rows expected in the last packet: code 1 exists and gives one, code 99
  // does not and gives none.
  struct Caso {
    int32_t codigo;
    size_t linhasTecnologias;
  };
  for (const Caso caso : {Caso{1, 1}, Caso{99, 0}}) {
    SCOPED_TRACE(caso.codigo);
    auto bytes = tec.getTecnologias(caso.codigo);
    ASSERT_TRUE(bytes);
    const auto pacotes = tabelas::DecodificarPacotes(*bytes);
    std::string nomes;
    // Joining the names with a semicolon lets a single comparison check the names, their number
    // and their order, and a failure prints the whole sequence.
    for (const auto& p : pacotes) nomes += p.Nome + ";";
    EXPECT_EQ(nomes,
              "TipoDispositivoConfiguracoesGerais;TiposDispositivosTiposComandos;TiposDispositivosComandosParam;"
              "TiposDispositivosComandos;TiposDispositivosEventos_Param;TiposDispositivosEventos;"
              "Tecnologia_TiposDispositivos;Tecnologias;");
    // Fatal, because the lines below index up to packet 7 and the name comparison above does not
    // stop the test when it fails.
    ASSERT_EQ(pacotes.size(), 8u);
    EXPECT_EQ(pacotes[7].Linhas.size(), caso.linhasTecnologias);
    // The device tables come whole, whatever technology is asked for.
    ASSERT_EQ(pacotes[0].Linhas.size(), 1u);
    // The cell is read by position, so this also holds the column order: INTERVALOMINIMO must stay
    // the twelfth field of the packet. A new column placed before it breaks this line.
    EXPECT_EQ(pacotes[0].Linhas[0][11].ComoDecimal(), 2.5);
    EXPECT_EQ(pacotes[1].Linhas.size(), 1u);
    EXPECT_EQ(pacotes[6].Linhas.size(), 2u);
    // With code 99 the table has no first row to read, so the description is checked for the
    // existing code alone.
    if (caso.linhasTecnologias) {
      EXPECT_EQ(pacotes[7].Linhas[0][1].ComoTexto(), "TEC");
    }
  }
}

// The two services' own tables through the generic table operations, for a logged session only,
// read only.
TEST_F(ServicoClientes, TabelasDosServicosDeTecnologiaEPermanencia) {
  // A second technology makes the filter visible: the unfiltered GUI_Tecnologias case below must
  // give two rows, while Tecnologias with CODIGO 2 must give just this one.
  Executar("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (2, 'SEGUNDA', '20', 'F')");
  Executar(
      "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, INTERVALOMINIMO) "
      "VALUES (5, 1, 'INTERVALO', 2.5)");
  Executar(
      "INSERT INTO CLIENTES_PERMANENCIAS (CODIGOCLIENTE, TEMPO_PERMANENCIA, DATAHORA_VISITA) "
      "VALUES (7, 0.5, '2026-03-01 10:00:00')");
  // Does by hand what a remote dataset does to open a table: the request is encoded as one binary
  // argument, sent to GetData of the named service, and the first packet of the answer is
  // returned. The at(0) throws if the answer decodes to no packet, where plain indexing would be
  // undefined.
  const auto abrir = [](Cliente& c, const char* servico, tabelas::PedidoAbertura p) {
    remoto::EscritorValores w;
    w.Binario(tabelas::CodificarPedido(p));
    auto r = c.canal.Chamar(sdb::kBiblioteca, servico, "GetData", w);
    return tabelas::DecodificarPacotes(r.Leitor().Binario().value_or("")).at(0);
  };
  // The same moment as the stay stored above for customer 7. The customer query finds that visit,
  // while the reference query with the same code and time finds nothing, which shows that the two
  // kinds are kept apart.
  const tabelas::Valor dia = plataforma::CodificarDataHora(2026, 3, 1, 10, 0);
  // One table opening and what must come back. Campo and Primeiro describe the first row and are
  // looked at only when Linhas is not zero; in the empty cases they are fillers.
  struct Caso {
    const char* Servico;
    tabelas::PedidoAbertura Pedido;
    size_t Linhas;
    const char* Campo;
    std::string Primeiro;
  } casos[] = {
      {"ServiceTecnologias", {.Tabela = "GUI_Tecnologias"}, 2, "DESCRICAO", "TEC"},
      {"ServiceTecnologias", {.Tabela = "Tecnologias", .Parametros = {{"CODIGO", 2}}}, 1, "DESCRICAO", "SEGUNDA"},
      {"ServiceTecnologias", {.Tabela = "Tecnologias", .Parametros = {{"CODIGO", 99}}}, 0, "DESCRICAO", ""},
      {"ServiceTecnologias", {.Tabela = "Tecnologia_TiposDispositivos"}, 2, "CODIGOTECNOLOGIA", "1"},
      {"ServiceTecnologias", {.Tabela = "TipoDispositivoConfiguracoesGerais"}, 1, "DESCRICAO", "INTERVALO"},
      {"ServidorRoterizador",
       {.Tabela = "VerificarDadosClientes", .Parametros = {{"CODIGO", 7}, {"DATAHORA", dia}}},
       1,
       "CODIGO",
       "7"},
      {"ServidorRoterizador",
       {.Tabela = "VerificarDadosReferencias", .Parametros = {{"CODIGO", 7}, {"DATAHORA", dia}}},
       0,
       "CODIGO",
       ""},
  };
  auto& c = Operador();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.Pedido.Tabela);
    const auto p = abrir(c, caso.Servico, caso.Pedido);
    // Fatal, because the first row is read further down; a wrong count must end the test before
    // that index is used.
    ASSERT_EQ(p.Linhas.size(), caso.Linhas);
    if (!caso.Linhas) continue;
    // The field is found by name, so these cases do not depend on column order. A negative index
    // means the packet has no such field, and the assertion stops before it is used as a
    // subscript.
    const int i = tabelas::IndiceCampo(p.Campos, caso.Campo);
    ASSERT_GE(i, 0);
    EXPECT_EQ(p.Linhas[0][i].ComoTexto(), caso.Primeiro);
  }
  // Without a login nothing is read; the tables are never written through these services.
  auto& anonimo = NovoCliente();
  EXPECT_ANY_THROW(abrir(anonimo, "ServiceTecnologias", {.Tabela = "GUI_Tecnologias"}));
  // Each service has its own check of the session, so the refusal is tried on both; one passing
  // says nothing about the other.
  EXPECT_ANY_THROW(abrir(anonimo, "ServidorRoterizador", {.Tabela = "VerificarDadosClientes"}));
  for (const char* servico : {"ServiceTecnologias", "ServidorRoterizador"}) {
    remoto::EscritorValores w;
    // An empty set of changes is enough: the refusal must come from the operation itself, even for
    // a logged session, and not from the contents of some change.
    w.Binario(tabelas::CodificarDeltas({}));
    EXPECT_ANY_THROW(c.canal.Chamar(sdb::kBiblioteca, servico, "UpdateData", w)) << servico;
  }
}

// Calls that need a session must raise an error for a client that never logged in, across three
// services: technologies, stays and the database service.
TEST_F(ServicoClientes, SemSessaoTecnologiasEPermanenciasSaoRecusadas) {
  auto& c = NovoCliente();  // never logged in
  sdb::TServiceTecnologias_Proxy tec(c.canal);
  sdb::TServidorRoterizador_Proxy rot(c.canal);
  EXPECT_ANY_THROW(tec.getTecnologias(1));
  sdb::ListaDadosPermanencia l;
  auto& d = l.Add();
  d.Codigo = 1;
  d.Tipo = "C";
  // A day count from 30 December 1899, the base Posicoes adds to further down; 46000 is 9 December
  // 2025. Code, kind and arrival are all filled in, so the row looks like a real stay.
  d.DataHoraChegada = 46000;
  EXPECT_ANY_THROW(rot.InformarTempoPermanencia(&l));
  // The exception alone would not show that nothing was written first, so the table itself is
  // checked after the refused call.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES_PERMANENCIAS"), "0");
  EXPECT_ANY_THROW(c.db.GetInfoCliente(1));
  EXPECT_ANY_THROW(c.db.DeletarMacros());
}

// A stay is identified by its kind, code and arrival time. Sending the same arrival again neither
// adds a row nor changes the stored time, and the mean is taken over all the stored stays of that
// point.
TEST_F(ServicoClientes, PermanenciaGravadaUmaVezEMediaDeTodas) {
  auto& c = Operador();
  sdb::TServidorRoterizador_Proxy rot(c.canal);
  sdb::ListaDadosPermanencia l;
  struct Linha {
    int32_t codigo;
    const char* tipo;
    // The arrival is a day count, so .25 is 06:00 and .5 is noon; the stay is given in hours here
    // and turned into a fraction of a day when the list is filled.
    double chegada, horas;
  };
  // Customer 7 four stays (1, 2, 3, 2 h), one of them sent twice with another time; "c" and "R"
  // are references.
  for (const Linha x :
       {Linha{7, "C", 46000.25, 1}, Linha{7, "C", 46001.25, 2}, Linha{7, "C", 46002.25, 3}, Linha{7, "C", 46003.25, 2},
        Linha{7, "C", 46003.25, 9}, Linha{7, "c", 46000.5, 4}, Linha{7, "R", 46000.5, 5}}) {
    auto& d = l.Add();
    d.Codigo = x.codigo;
    d.Tipo = x.tipo;
    d.DataHoraChegada = x.chegada;
    d.TempoPermanencia = x.horas * kHora;
  }
  rot.InformarTempoPermanencia(&l);
  // Five rows were sent with kind "C", but two share the arrival 46003.25, so four remain. The
  // first of the pair wins: keeping the 9 hours as a fifth row would move the mean to 3.4 hours,
  // and overwriting the 2 hours would move it to 3.75.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES_PERMANENCIAS WHERE CODIGOCLIENTE = 7"), "4");
  // The "c" and "R" rows share code 7 and arrival 46000.5, and both count as references, so the
  // second is a repeat of the first and one row stays. The kind is compared with its case:
  // lower-case "c" is not a customer.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM REFERENCIAS_PERMANENCIAS WHERE CODIGOREFERENCIA = 7"), "1");
  rot.InformarTempoPermanencia(&l);  // all stored already
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES_PERMANENCIAS"), "4");

  // The four stored stays give (1 + 2 + 3 + 2) / 4 = 2 hours. The tolerance is there because a
  // 24th of a day has no exact binary form.
  EXPECT_NEAR(c.db.TempoMedioPermanencia(7, "C"), 2 * kHora, 1e-9);
  // The single stored reference stay is the first one sent, 4 hours; with the second in its place
  // the answer would be 5.
  EXPECT_NEAR(c.db.TempoMedioPermanencia(7, "X"), 4 * kHora, 1e-9);  // any other kind: references
  // A point with no stays answers exactly 0, not an error and not a division by zero rows.
  EXPECT_EQ(c.db.TempoMedioPermanencia(8, "C"), 0);
}

// Sector type 1 of company 1: sector 1 a square (0..1 degrees) with a second area over its
// lower half, sector 2 a square farther east; company 2 has sector 3 on the same spot.
class LocalizacaoSetor : public ServicoClientes {
protected:
  void SetUp() override {
    ServicoClientes::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // inserts below would run on a base that was not set up.
    if (HasFatalFailure()) return;
    // Parents come before the rows that name them. The group does not list sectors directly: user
    // 1 is in group 1, whose rows name entries of OPERACOES_SETORES, which in turn tie operation 1
    // to sectors 1 and 2. The look-ups by user or by area go through that chain, while
    // LocalizarSetor finds company 2's sector 3, which has no such entry.
    for (
        const char* s : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'M1', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'M2', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (1, 1, 1, 'S1', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (2, 1, 1, 'S2', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (3, 2, 1, 'S3', 'F')",
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (11, 1, 'A')",
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (12, 1, 'B')",
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (21, 2, 'C')",
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (31, 3, 'D')",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 1)",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (2, 1, 2)",
            "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'G', 'F')",
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (1, 1, 1)",
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (2, 1, 2)",
            "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (1, 1, 1)",
        })
      Executar(s);
    // Corners are stored as whole millionths of a degree, so 1000000 is 1 degree. The fourth
    // argument is the first of four consecutive row codes, spaced by a hundred so that the squares
    // sharing a table never collide.
    Quadrado("SETORES_AREAS_COORDENADAS", "CODIGOAREA", 11, 100, 0, 0, 1000000, 1000000);
    Quadrado("SETORES_AREAS_COORDENADAS", "CODIGOAREA", 12, 200, 0, 0, 500000, 1000000);
    Quadrado("SETORES_AREAS_COORDENADAS", "CODIGOAREA", 21, 300, 0, 2000000, 1000000, 3000000);
    Quadrado("SETORES_AREAS_COORDENADAS", "CODIGOAREA", 31, 400, 0, 0, 1000000, 1000000);
    Quadrado("MACROSETORES_COORDENADAS", "CODIGOMACROSETOR", 1, 500, 0, 0, 1000000, 3000000);
    // Both macro sectors cover the same rectangle, so only the company of the session can decide
    // which of them a point answers.
    Quadrado("MACROSETORES_COORDENADAS", "CODIGOMACROSETOR", 2, 600, 0, 0, 1000000, 3000000);
  }
  // Stores a rectangle as four corner rows with codes primeiro to primeiro + 3, under the parent
  // named by the column `pai`. It serves both coordinate tables, which differ only in their name
  // and in that parent column.
  void Quadrado(const std::string& tabela, const std::string& pai, int codigo, int primeiro, int lat0, int lng0,
                int lat1, int lng1) {
    // The corners go round the edge, each one sharing a side with the next. Swapping two of them
    // would make the sides cross, and a polygon test would then see two triangles in place of the
    // square.
    const int v[4][2] = {{lat0, lng0}, {lat1, lng0}, {lat1, lng1}, {lat0, lng1}};
    for (int i = 0; i < 4; ++i)
      Executar(fmt::format("INSERT INTO {} (CODIGO, {}, LATITUDE, LONGITUDE) VALUES ({}, {}, {}, {})", tabela, pai,
                           primeiro + i, codigo, v[i][0], v[i][1]));
  }
  // Turns a list into text such as "1,2", keeping two outcomes apart: a null list prints as a
  // marker while an empty list prints as nothing. The expectations below rely on that difference.
  static std::string Lista(const std::unique_ptr<sdb::ListaSetores>& l) {
    if (!l) return "<none>";
    std::string r;
    for (int32_t i = 0; i < l->GetCount(); ++i) r += (r.empty() ? "" : ",") + std::to_string(l->GetItems(i));
    return r;
  }
};

// A point on the lower edge of a square is outside and one on its upper edge is inside. Beside
// that rule, the test checks that the company and the user sent by the client are ignored in
// favour of those of the session.
TEST_F(LocalizacaoSetor, SetoresNoPontoPelaRegraSemiAberta) {
  auto& c = Operador();
  struct Caso {
    // Degrees, as the client sends them, against the millionths in the tables: 0.25 falls at
    // 250000, inside both areas of sector 1, and 2.5 falls between 2000000 and 3000000, inside
    // sector 2.
    double lat, lng;
    const char* setores;  // LocalizarSetor with company 2 sent (ignored)
    const char* area;     // VerificarPontoArea for operation 1 with user 3 sent (ignored)
  };
  for (const Caso x : {
           Caso{0.25, 0.5, "1", "1"},                            // inside both areas of sector 1: listed once
           Caso{0.75, 0.5, "1", "1"}, Caso{0.5, 0.5, "1", "1"},  // on the second area's upper edge: counted
           Caso{0.0, 0.5, "", ""},                               // on the lower vertex row: not crossed
           Caso{0.5, 2.5, "2", "2"}, Caso{5.0, 5.0, "", ""},     // in no polygon: an empty list
       }) {
    SCOPED_TRACE(fmt::format("{},{}", x.lat, x.lng));
    // Sector 3 of company 2 lies on the same square as sector 1, so honouring the company sent
    // would turn the "1" of the first case into "3".
    EXPECT_EQ(Lista(c.db.LocalizarSetor(2, 1, x.lat, x.lng)), x.setores);
    EXPECT_EQ(Lista(c.db.VerificarPontoArea(1, x.lat, x.lng, 3)), x.area);
  }
  EXPECT_EQ(Lista(c.db.LocalizarSetor(1, 2, 0.25, 0.5)), "");    // another sector type
  EXPECT_EQ(Lista(c.db.LocalizarMacroSetor(2, 0.5, 0.5)), "1");  // company 1's, not 2's

  auto l = c.db.LocalizarSetorPorUsuario(3, 1, 0.25, 0.5);  // the caller's groups, not user 3's
  ASSERT_TRUE(l);
  ASSERT_EQ(l->GetCount(), 1);
  EXPECT_EQ(l->GetItems(0)->CodigoSetor, 1);
  EXPECT_EQ(l->GetItems(0)->CodigoOperacao, 1);

  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC2", "EMPRESA2"));
  // The mirror of the cases above: this user sends company 1 and still gets the sector of his own
  // company 2.
  EXPECT_EQ(Lista(outro.db.LocalizarSetor(1, 1, 0.25, 0.5)), "3");
  EXPECT_EQ(Lista(outro.db.VerificarPontoArea(1, 0.25, 0.5, 1)), "");  // no sector groups of his own
}

// A look-up that fails part way answers the sectors found before the failure, not nothing: here
// sector 4's area has a key the service cannot read.
TEST_F(LocalizacaoSetor, FalhaNoMeioRespondeOQueJaAchou) {
  Executar("ALTER TABLE SETORES_AREAS DROP CONSTRAINT PK_SETORES_AREAS");
  // The key inserted below, 5000000000, is beyond the 2147483647 that a 32-bit integer holds. The
  // column has to be widened for the row to be stored at all, and reading it back into a 32-bit
  // code is what then fails.
  Executar("ALTER TABLE SETORES_AREAS ALTER COLUMN CODIGO TYPE BIGINT");
  // Sector 4 is also added to operation 1 and to the user's group, so that all three look-ups
  // tried below meet its area.
  for (const char* s : {
           "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (4, 1, 1, 'S4', 'F')",
           "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (5000000000, 4, 'E')",
           "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (3, 1, 4)",
           "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (3, 1, 3)",
       })
    Executar(s);
  auto& c = Operador();
  // Sector 1 was accepted before the row of sector 4 was reached, and it is still answered
  // although the look-up ended in an error.
  EXPECT_EQ(Lista(c.db.LocalizarSetor(1, 1, 0.25, 0.5)), "1");
  auto l = c.db.LocalizarSetorPorUsuario(1, 1, 0.25, 0.5);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->GetCount(), 1);
  EXPECT_EQ(l->GetItems(0)->CodigoSetor, 1);
  // Its areas are all read before any is tried: nothing found yet, an empty list.
  EXPECT_EQ(Lista(c.db.VerificarPontoArea(1, 0.25, 0.5, 1)), "");
}

// Follows map areas and corrections through their whole life: insertion, adding to an existing
// correction, linking the two and removal by kind. It checks both the tables and the copy of the
// areas that the server keeps in memory.
TEST_F(ServicoClientes, AreasDoMapaECorrecoes) {
  auto& c = Operador();
  sdb::TGoogle_Areas a;
  a.DESCRICAO = "CENTRO";
  a.TIPO_MAPA = "G";
  a.COR = "#FF0000";
  sdb::Google_ListaAreas_Coordenadas coords;
  // Two points, (-1.5, -3) and (-2.5, -5). Latitude and longitude differ in each, so a swap of the
  // two columns would show up in the stored values.
  for (double d : {1.5, 2.5}) {
    auto& p = coords.Add();
    p.LAT = -d;
    p.LON = -d * 2;
  }
  const int32_t area = c.db.InserirArea(&a, &coords);
  ASSERT_GT(area, 0);
  EXPECT_EQ(Texto(fmt::format("SELECT DESCRICAO || '/' || TIPO_MAPA || '/' || APAGADO FROM GOOGLE_AREAS WHERE "
                              "CODIGO = {}",
                              area)),
            "CENTRO/G/F");
  // Texto joins the rows with commas. Sorted by code they come back in the order sent, which
  // matters because the order of the points is what gives an outline its shape.
  EXPECT_EQ(Texto(fmt::format("SELECT LAT FROM GOOGLE_AREAS_COORDENADAS WHERE CODIGOAREA = {} ORDER BY CODIGO", area)),
            "-1.5,-2.5");
  EXPECT_GT(c.db.InserirArea(&a, nullptr), area);  // an area without coordinates
  // The server's in-memory areas follow: the next GetGoogle of any client sees the change.
  auto areasEmMemoria = [&] {
    // Asks the loader inside the test process, without going through a client, so what is counted
    // is the server's own copy and not something a client holds.
    auto g = dm->CarregadorOperacoes()->GetGoogle();
    size_t n = 0;
    // Areas are counted across all the entries, skipping entries that have none; a null answer
    // counts as zero instead of ending the poll with a crash.
    for (int32_t i = 0; g && i < g->GetCount(); ++i)
      if (g->GetItems(i)->AREAS) n += static_cast<size_t>(g->GetItems(i)->AREAS->GetCount());
    return n;
  };
  // The two areas inserted above, the one without coordinates included. The check waits because
  // the copy in memory need not be up to date at the moment the insert returns.
  EXPECT_TRUE(teste::Esperar([&] { return areasEmMemoria() == 2; }));

  sdb::TGoogle_Correcoes cor;
  cor.DESCRICAO = "AJUSTE";
  sdb::Google_ListaCorrecoes_Coordenadas coef;
  coef.Add().B_LATITUDE = 3.25;
  // Code 0 asks for a new correction and the answer is its key. Passing an existing key, as in the
  // next call, only appends the coefficients to that correction, which is why 3.25 is found twice
  // under one row.
  const int32_t correcao = c.db.InserirCorrecao(0, &cor, &coef);
  ASSERT_GT(correcao, 0);
  EXPECT_EQ(c.db.InserirCorrecao(correcao, &cor, &coef), correcao);  // more coefficients, no new row
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECOES"), "1");
  EXPECT_EQ(Texto(fmt::format("SELECT LATITUDE_ORIGEM FROM GOOGLE_CORRECOES_COORDENADAS WHERE CODIGO_CORRECAO = {}",
                              correcao)),
            "3.25,3.25");
  const int32_t link = c.db.InserirAreaCorrecao(area, correcao, "G");
  ASSERT_GT(link, 0);

  // Lower-case "a" removes nothing and still answers true; "A" marks the area deleted and keeps
  // its coordinates and links; "AC" deletes the link.
  EXPECT_TRUE(c.db.RemoverAreaCorrecao(area, "a"));
  EXPECT_EQ(Texto(fmt::format("SELECT APAGADO FROM GOOGLE_AREAS WHERE CODIGO = {}", area)), "F");
  EXPECT_TRUE(c.db.RemoverAreaCorrecao(area, "A"));
  EXPECT_EQ(Texto(fmt::format("SELECT APAGADO FROM GOOGLE_AREAS WHERE CODIGO = {}", area)), "T");
  // One of the two areas is marked deleted, so the copy in memory falls from 2 to 1 although the
  // table still holds both rows.
  EXPECT_TRUE(teste::Esperar([&] { return areasEmMemoria() == 1; }));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA"), "1");
  // Here the code is the key of the link returned by InserirAreaCorrecao, not that of the area or
  // the correction; the kind decides which table the number refers to.
  EXPECT_TRUE(c.db.RemoverAreaCorrecao(link, "AC"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_AREAS_COORDENADAS"), "2");
}

// A map-area write the database refuses is undone and never answered as done: the inserts raise
// the error (their key would name no row) and the removal answers false, so the client keeps its
// own tables as they were.
TEST_F(ServicoClientes, GravacoesDoMapaRecusadasNaoRespondemSucesso) {
  auto& c = Operador();
  sdb::TGoogle_Areas a;
  a.DESCRICAO = std::string(300, 'X');  // longer than the column
  sdb::Google_ListaAreas_Coordenadas coords;
  // The rejected area carries a coordinate, so a write that was undone only in part would leave a
  // row for the counts below to find.
  coords.Add().LAT = 1;
  EXPECT_ANY_THROW(c.db.InserirArea(&a, &coords));
  sdb::TGoogle_Correcoes cor;
  cor.TIPO_MAPA = std::string(40, 'S');
  sdb::Google_ListaCorrecoes_Coordenadas coef;
  coef.Add().B_LATITUDE = 1;
  EXPECT_ANY_THROW(c.db.InserirCorrecao(0, &cor, &coef));
  EXPECT_ANY_THROW(c.db.InserirAreaCorrecao(1, 1, std::string(40, 'S')));
  // Five counts in one text, taken from RDB$DATABASE, the Firebird system table that holds a
  // single row and so suits a select of plain expressions.
  EXPECT_EQ(Texto("SELECT (SELECT COUNT(*) FROM GOOGLE_AREAS) || '/' || (SELECT COUNT(*) FROM "
                  "GOOGLE_AREAS_COORDENADAS) || '/' || (SELECT COUNT(*) FROM GOOGLE_CORRECOES) || '/' || (SELECT "
                  "COUNT(*) FROM GOOGLE_CORRECOES_COORDENADAS) || '/' || (SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA) "
                  "FROM RDB$DATABASE"),
            "0/0/0/0/0");

  // The same objects with a value that fits are accepted now. This gives one row in each of the
  // three tables, so the removals below have something real to fail on.
  a.DESCRICAO = "CENTRO";
  const int32_t area = c.db.InserirArea(&a, &coords);
  cor.TIPO_MAPA = "S";
  const int32_t correcao = c.db.InserirCorrecao(0, &cor, &coef);
  const int32_t link = c.db.InserirAreaCorrecao(area, correcao, "S");
  Executar("CREATE EXCEPTION E_TESTE_MAPA 'mapa bloqueado'");
  // Removing an area or a correction only marks its row, so the block must be on update; removing
  // a link deletes the row, so its trigger below is on delete. A trigger on the wrong event would
  // let the removal through.
  for (const char* tabela : {"GOOGLE_AREAS", "GOOGLE_CORRECOES"})
    Executar(
        fmt::format("CREATE TRIGGER T_TESTE_{0} FOR {0} BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_MAPA; END", tabela));
  Executar(
      "CREATE TRIGGER T_TESTE_LIGACAO FOR GOOGLE_CORRECAO_AREA BEFORE DELETE AS BEGIN EXCEPTION E_TESTE_MAPA; END");
  // The triggers hold the exception they raise: the application server's role does not.
  for (const char* gatilho : {"T_TESTE_GOOGLE_AREAS", "T_TESTE_GOOGLE_CORRECOES", "T_TESTE_LIGACAO"})
    Executar(fmt::format("GRANT USAGE ON EXCEPTION E_TESTE_MAPA TO TRIGGER {}", gatilho));
  struct Caso {
    int32_t codigo;
    const char* remover;
  };
  for (const Caso caso : {Caso{area, "A"}, Caso{correcao, "C"}, Caso{link, "AC"}}) {
    SCOPED_TRACE(caso.remover);
    // Unlike the inserts, a refused removal must come back as a false answer; an exception
    // reaching the client would fail the test as well.
    EXPECT_FALSE(c.db.RemoverAreaCorrecao(caso.codigo, caso.remover));
  }
  // The inner selects need no filter because each of the two tables holds exactly one row here.
  // The marks are still F and the link is still counted.
  EXPECT_EQ(Texto("SELECT (SELECT APAGADO FROM GOOGLE_AREAS) || '/' || (SELECT APAGADO FROM GOOGLE_CORRECOES) || "
                  "'/' || (SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA) FROM RDB$DATABASE"),
            "F/F/1");
}

// The information texts are built as markup from values typed by users, so the special characters
// of a value must come out escaped while the labels around it stay as markup.
TEST_F(ServicoClientes, TextosDeInformacaoEscapamOsValores) {
  Executar("INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'LOJA', 1, 'F')");
  Executar(
      "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, ENDERECO, COMPLEMENTO, "
      "CIDADE, APAGADO) VALUES (1, 1, 1, 'A <script>x</script> & B', 'RUA 1', 'FUNDOS', 'SANTOS', 'F')");
  Executar("INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'POSTO', 1, 'F')");
  Executar(
      "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, CHAVEESTRANGEIRA, "
      "ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CONTATO, CONTATO_FONE, OBSERVACAO, APAGADO) VALUES (1, 1, 1, 'P1', "
      "'K9', 'AV 2', 15, 'CENTRO', 'SANTOS', 'SP', 'ANA', '1234', 'ABERTO', 'F')");
  auto& c = Operador();
  // The street and its complement are joined with a dash. Columns left null in the insert, such as
  // BAIRRO, get no label in the expected text.
  EXPECT_EQ(c.db.GetInfoCliente(1),
            "<b>Cliente</b><br/><br/>Descrição: <b>A &lt;script&gt;x&lt;/script&gt; &amp; B</b><br/>"
            "Tipo: <b>LOJA</b><br/>Endereço: <b>RUA 1 - FUNDOS</b><br/>Cidade: <b>SANTOS</b><br/>");
  // The identification comes from CHAVEESTRANGEIRA, the house number follows the street after a
  // comma, and the state follows the city after a dash.
  EXPECT_EQ(c.db.GetInfoReferencia(1),
            "<b>Referência</b><br/><br/>Identificação: <b>K9</b><br/>Descrição: <b>P1</b><br/>Tipo: <b>POSTO</b><br/>"
            "Contato: <b>ANA</b><br/>Telefone: <b>1234</b><br/>Endereço: <b>AV 2, 15</b><br/>Bairro: <b>CENTRO</b><br/>"
            "Cidade: <b>SANTOS - SP</b><br/>Obs.: <b>ABERTO</b><br/>");
  // An unknown code is answered with an empty text, not with an error and not with labels that
  // have no values.
  EXPECT_EQ(c.db.GetInfoCliente(99), "");
}

// Checks who may clear the macro answers, and that the clearing is one transaction: either all the
// tables are emptied or none is.
TEST_F(ServicoClientes, DeletarMacrosSoParaAdministrador) {
  for (const char* t : {"MCR_INICIO", "MCR_OBSERVACAO"})
    Executar(fmt::format("INSERT INTO {} (CODIGOFUNCAO) VALUES (1)", t));
  auto& op = Operador();
  EXPECT_ANY_THROW(op.db.DeletarMacros());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_INICIO"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_OBSERVACAO"), "1");
  auto& adm = Administrador();
  // A delete that fails half-way reaches the caller and undoes the ones before it.
  Executar("INSERT INTO MCR_SETORES (CODIGOFUNCAO) VALUES (1)");
  // The trigger works per row, so it fires only because a row was put into MCR_SETORES first. The
  // integer division by zero makes the delete of that table fail.
  Executar("CREATE TRIGGER FALHA_MCR FOR MCR_SETORES BEFORE DELETE AS DECLARE X INTEGER; BEGIN X = 1 / 0; END");
  EXPECT_ANY_THROW(adm.db.DeletarMacros());
  // The row is still there after the failed call, so no delete of that table was left standing on
  // its own.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_INICIO"), "1");
  Executar("DROP TRIGGER FALHA_MCR");
  // With the trigger gone the same session repeats the call and succeeds: the earlier failure did
  // not leave the connection stuck in a broken transaction.
  adm.db.DeletarMacros();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_INICIO"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_SETORES"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_OBSERVACAO"), "0");
}

TEST_F(ServicoClientes, DispositivoSoltoDosVeiculos) {
  // The device is in a batch of the session's company.
  Executar("INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (5, 'LOTE', 1, 'F')");
  Executar("UPDATE DISPOSITIVOS SET CODIGOLOTE = 5 WHERE CODIGO = 100");
  auto& c = Operador();
  c.db.DeletaDispositivosLotes(100);
  // The link between vehicle and device is marked as removed, not deleted: three rows remain, and
  // only the first of them changes.
  EXPECT_EQ(Texto("SELECT REMOVIDO FROM VEICULOS_DISPOSITIVOS ORDER BY CODIGO"), "T,F,F");
}

}  // namespace
}  // namespace teste_srv

namespace teste_srv {
namespace {

// Fixture for cloning operations, sectors, routes and macros. Source rows are inserted with small
// fixed codes, the clone draws new ones from the generators, and Falhar plants a database error at
// a chosen table to check that a clone broken half-way is undone as a whole.
class Clonagem : public ServicoClientes {
protected:
  // The registry's rows carry codes of their own: the generators start past them, as they do
  // in a running system.
  void SetUp() override {
    ServicoClientes::SetUp();
    if (HasFatalFailure()) return;
    // The tests insert their source rows with codes up to about a hundred. A generator still near
    // zero could hand one of those codes to a copy and break on the duplicate key. OIC_GEN is not
    // in the list because the calibration test draws the code of its source row from it.
    for (const char* g : {"GEN_OPERACOES_ID",
                          "GEN_OPERACOES_FAIXAGIROMOTOR",
                          "GEN_OPERACOES_FAIXAHORARIOMOV",
                          "GEN_OPERACOES_FAIXAVELOCIDADE",
                          "GEN_OPERACOES_TECNOLOGIA",
                          "GEN_TIPOSUSUARIOS_COMANDOS",
                          "GEN_TIPOSUSUARIOS_EVENTOS",
                          "GEN_ALARMES",
                          "GEN_ALARMES_EVENTOS",
                          "GEN_PERIODO",
                          "GEN_PERIODOS_VISITA",
                          "GEN_AREAS",
                          "GEN_ROTEIROS",
                          "GEN_ROTEIROS_CLIENTES",
                          "GEN_PERIODOS_VISITA_AGENDA",
                          "GEN_SETORES",
                          "GEN_SETORES_AREAS",
                          "GEN_SETORES_AREAS_COORDENADAS",
                          "GEN_SETORES_ROTAS",
                          "GEN_SETORES_ROTAS_PACMAN",
                          "GEN_SETORES_ROTAS_TRECHOS",
                          "GEN_ROTAS_TRECHOS_PONTOS",
                          "GEN_OPERACOESMACROS",
                          "GEN_OPERACOESMACROS_VISIB",
                          "GEN_OPERACOESMACROS_FUNCOES",
                          "GEN_OPERACOESMACROS_PARAMETROS",
                          "GEN_OPERACOESMACROS_VLRVALIDO",
                          "GEN_OPERACOESMACROS_SCRIPS"})
      Executar(fmt::format("ALTER SEQUENCE {} RESTART WITH 1000", g));
  }
  // A failure in the database whenever a row comes to `tabela` (and `condicao` holds).
  void Falhar(const std::string& tabela, const std::string& condicao = "1 = 1") {
    // The condition is pasted into the trigger, so it may use the new row, as in NEW.DESCRICAO =
    // 'R3'. The division by zero is evaluated only when the condition holds; other rows go in
    // normally. The trigger name includes the table, so several tables can be set to fail in one
    // test.
    Executar(
        fmt::format("CREATE TRIGGER FALHA_{0} FOR {0} BEFORE INSERT AS BEGIN IF ({1}) THEN NEW.CODIGO = 1 / 0; END",
                    tabela, condicao));
  }
  // The count stays as text, ready to compare with another count; where arithmetic is needed the
  // caller converts it.
  std::string Linhas(const std::string& tabela) { return Texto("SELECT COUNT(*) FROM " + tabela); }
};

// Covers what a cloned operation always takes along, what must be asked for by name, how child
// rows find their new parent, and that a failure part way leaves nothing behind.
TEST_F(Clonagem, OperacaoComFaixasItinerariosPorChaveEFalhaQueNaoDeixaNada) {
  // Itineraries 50 and 40 are inserted out of code order and their customers alternate between
  // them: 50, 40, 50. Pairing the copies by position would put a customer on the wrong itinerary,
  // so the old key must be mapped to the new one.
  for (
      const char* s : {
          "INSERT INTO OPERACOES_FAIXAGIROMOTOR (CODIGO, CODIGOOPERACAO, DESCRICAO, MINIMO, MAXIMO) VALUES (1, 1, 'G', 0, 9)",
          "INSERT INTO OPERACOES_FAIXAHORARIOMOV (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (1, 1, 'H')",
          "INSERT INTO OPERACOES_FAIXAVELOCIDADE (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (1, 1, 'V')",
          "INSERT INTO OPERACOES_FAIXAVELOCIDADE (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (2, 1, 'V2')",
          // Itineraries read back in an order other than their customers'.
          "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (50, 'R50', 1, 1, 'F')",
          "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (40, 'R40', 1, 1, 'F')",
          "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (60, 'R60', 2, 1, 'F')",
          "INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, APAGADO) VALUES (1, 50, 5, 'F')",
          "INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, APAGADO) VALUES (2, 40, 4, 'T')",
          "INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, APAGADO) VALUES (3, 50, 6, 'F')",
      })
    Executar(s);
  auto& adm = Administrador();
  // Baseline for the two checks of the operation count further down; every successful clone or
  // insert after this point adds one.
  const auto ops = Linhas("OPERACOES");

  DataAbstract_Intf::StringArray nada;
  ASSERT_TRUE(adm.db.ClonarOperacao(1, 2, "COPIA", &nada));  // company 2 sent: the caller's company 1 kept
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA FROM OPERACOES WHERE DESCRICAO = 'COPIA'"), "1");
  const std::string nova = Texto("SELECT CODIGO FROM OPERACOES WHERE DESCRICAO = 'COPIA'");
  // With no group asked for, the three kinds of range are copied all the same. The source has two
  // speed ranges and one of each of the others. Technologies are different: they stay out unless
  // named, as the next check shows.
  for (const char* t : {"OPERACOES_FAIXAGIROMOTOR", "OPERACOES_FAIXAHORARIOMOV", "OPERACOES_FAIXAVELOCIDADE"})
    EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM {} WHERE CODIGOOPERACAO = {}", t, nova)),
              std::string(t) == "OPERACOES_FAIXAVELOCIDADE" ? "2" : "1")
        << t;
  EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM OPERACOES_TECNOLOGIA WHERE CODIGOOPERACOES = {}", nova)), "0");

  // The same group is named twice in different case. It must count once, otherwise each itinerary
  // would appear twice in the result below.
  DataAbstract_Intf::StringArray rotas;
  rotas.Add("ROTAS");
  rotas.Add("rotas");
  ASSERT_TRUE(adm.db.ClonarOperacao(1, 1, "COM ROTAS", &rotas));
  // Reached through the new operation's name, so the source rows do not count. Customer 4 keeps
  // its deleted mark T, which shows that deleted itinerary customers are copied as they are.
  EXPECT_EQ(Texto("SELECT R.DESCRICAO || ':' || C.CODIGOCLIENTE || C.APAGADO FROM ROTEIROS_CLIENTES C JOIN ROTEIROS R "
                  "ON R.CODIGO = C.CODIGOROTEIRO JOIN OPERACOES O ON O.CODIGO = R.CODIGOOPERACOES "
                  "WHERE O.DESCRICAO = 'COM ROTAS' ORDER BY R.DESCRICAO, C.CODIGOCLIENTE"),
            "R40:4T,R50:5F,R50:6F");  // company 2's itinerary stays behind

  // A failure while copying the alarm events leaves no operation, technology or range.
  Falhar("ALARMES_EVENTOS");
  // Counts taken just before the failing clone; after it they must be the same again, since all
  // those rows would have been written before the alarm events.
  const auto faixas = Linhas("OPERACOES_FAIXAVELOCIDADE"), tecs = Linhas("OPERACOES_TECNOLOGIA"),
             alarmes = Linhas("ALARMES");
  DataAbstract_Intf::StringArray tudo;
  // All four groups are requested so that the clone has several tables to write before it breaks.
  for (const char* g : {"TECNOLOGIA", "ALARMES", "PERIODOS", "ROTAS"}) tudo.Add(g);
  EXPECT_FALSE(adm.db.ClonarOperacao(1, 1, "FALHA", &tudo));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES WHERE DESCRICAO = 'FALHA'"), "0");
  EXPECT_EQ(Linhas("OPERACOES_FAIXAVELOCIDADE"), faixas);
  EXPECT_EQ(Linhas("OPERACOES_TECNOLOGIA"), tecs);
  EXPECT_EQ(Linhas("ALARMES"), alarmes);
  // The two additions are the clones that worked, COPIA and COM ROTAS; FALHA adds nothing.
  EXPECT_EQ(Linhas("OPERACOES"), std::to_string(std::stoi(ops) + 2));
  // Shows that the clone really reached the alarm events. Without this, one refused at the start
  // would pass the unchanged counts just as well.
  EXPECT_GE(Contar("Inserindo tabela AlarmesEventos"), 1u);

  // Plain users clone nothing; nor does anyone clone another company's operation.
  auto& op = Operador();
  // An operator gets an exception from each of the four clone calls, while an administrator who
  // names another company's operation gets false, as shown below.
  EXPECT_ANY_THROW(op.db.ClonarOperacao(1, 1, "DO OPERADOR", &nada));
  EXPECT_ANY_THROW(op.db.ClonarSetor(1, "X", "X"));
  EXPECT_ANY_THROW(op.db.ClonarRota(1, "X", "X"));
  EXPECT_ANY_THROW(op.db.ClonarMacro(1, 1, "X", false));
  Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9, 'DA EMPRESA 2', 2, 'F')");
  EXPECT_FALSE(adm.db.ClonarOperacao(9, 2, "ALHEIA", &nada));
  // One more than before, and it is the row inserted directly for company 2: the refused clone
  // added none.
  EXPECT_EQ(Linhas("OPERACOES"), std::to_string(std::stoi(ops) + 3));
}

// A cloned calibration takes its code from the generator the calibration editor uses, so a
// calibration added afterwards in the editor never meets the copy's code.
TEST_F(Clonagem, CalibragemCopiadaComOGeradorDoEditor) {
  // Made as the editor makes it.
  Executar(
      "INSERT INTO OPERACOES_ITINERARIOS_CONFIG (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (GEN_ID(OIC_GEN, 1), 1, "
      "'CAL')");
  auto& adm = Administrador();
  DataAbstract_Intf::StringArray calibragem;
  calibragem.Add("CALIBRAGEM");
  ASSERT_TRUE(adm.db.ClonarOperacao(1, 1, "COM CALIBRAGEM", &calibragem));
  const std::string copia = Texto(
      "SELECT C.CODIGO FROM OPERACOES_ITINERARIOS_CONFIG C JOIN OPERACOES O ON O.CODIGO = C.CODIGOOPERACAO "
      "WHERE O.DESCRICAO = 'COM CALIBRAGEM'");
  // Converting an empty text to a number throws, so the test stops here if no calibration was
  // copied.
  ASSERT_FALSE(copia.empty());
  // Draws the next code just as the editor would. If the source took 1 and the copy 2, this gives
  // 3. A copy numbered from another source would leave this generator behind, and the editor would
  // sooner or later reach the code the copy holds.
  EXPECT_GT(std::stoll(Texto("SELECT GEN_ID(OIC_GEN, 1) FROM RDB$DATABASE")), std::stoll(copia));
}

// An agenda row belongs to its visit period: cloned with the periods it points at the copies;
// cloned without them (routes only) no agenda row is written, none pointing at code 0.
TEST_F(Clonagem, AgendaSoComOPeriodoDeVisitaCopiado) {
  // Two agenda rows under visit period 8: one tied to period 7 for Monday, the other with no
  // period at all for Tuesday. The second checks that a null period is copied as null and not as
  // code 0.
  for (
      const char* s : {
          "INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (7, 'MANHA', 1, 1, 'F')",
          "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
          "VALUES (8, 'SEMANAL', 1, 1, 'F')",
          "INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, SEGUNDA, APAGADO) "
          "VALUES (1, 8, 7, 'T', 'F')",
          "INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, TERCA, APAGADO) "
          "VALUES (2, 8, NULL, 'T', 'F')",
      })
    Executar(s);
  auto& adm = Administrador();
  const auto agendas = Linhas("PERIODOS_VISITA_AGENDA");
  DataAbstract_Intf::StringArray rotas;
  rotas.Add("ROTAS");
  ASSERT_TRUE(adm.db.ClonarOperacao(1, 1, "SO ROTAS", &rotas));
  EXPECT_EQ(Linhas("PERIODOS_VISITA_AGENDA"), agendas);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERIODOS_VISITA_AGENDA WHERE CODIGOPERIODOVISITA = 0 OR CODIGOPERIODO = 0"),
            "0");

  DataAbstract_Intf::StringArray comPeriodos;
  comPeriodos.Add("ROTAS");
  comPeriodos.Add("PERIODOS");
  ASSERT_TRUE(adm.db.ClonarOperacao(1, 1, "COM PERIODOS", &comPeriodos));
  // The period is joined only if it belongs to the new operation, so an agenda row still pointing
  // at the source's period would show a dash in place of MANHA. The inner ordering puts the row
  // without a period last, which fixes the order of the joined text.
  EXPECT_EQ(
      Texto("SELECT LIST(V.DESCRICAO || ':' || COALESCE(P.DESCRICAO, '-') || ':' || TRIM(COALESCE(A.SEGUNDA, '') || "
            "COALESCE(A.TERCA, '')), ',') FROM (SELECT * FROM PERIODOS_VISITA_AGENDA ORDER BY CODIGOPERIODO "
            "NULLS LAST) A JOIN PERIODOS_VISITA V ON V.CODIGO = A.CODIGOPERIODOVISITA "
            "JOIN OPERACOES O ON O.CODIGO = V.CODIGOOPERACOES AND O.DESCRICAO = 'COM PERIODOS' "
            "LEFT JOIN PERIODOS P ON P.CODIGO = A.CODIGOPERIODO AND P.CODIGOOPERACOES = O.CODIGO"),
      "SEMANAL:MANHA:T,SEMANAL:-:T");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERIODOS_VISITA_AGENDA WHERE CODIGOPERIODOVISITA = 0 OR CODIGOPERIODO = 0"),
            "0");
}

// A sector is cloned with its areas, vertices, routes, route points and segments. The test checks
// what is left out of the copy, that one failing route undoes everything, and that rows of another
// company are out of reach.
TEST_F(Clonagem, SetorInteiroOuNada) {
  Executar("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'M1', 'F')");
  Executar("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'M2', 'F')");
  // Sector 8 belongs to company 2 through its macro sector, and route 80 through that sector;
  // neither row names a company itself, so the clone has to follow the chain to refuse them.
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (8, 2, 1, 'S8', "
      "'F')");
  Executar("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (80, 8, 'R80', 'F')");
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, CHAVE_ESTRANGEIRA, COR, APAGADO) "
      "VALUES (1, 1, 1, 'S1', 'K1', 255, 'F')");
  Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (11, 1, 'A')");
  // Three vertices with longitudes 0, 20 and 40, all different, so the copy's order can be read
  // back.
  for (int i = 0; i < 3; ++i)
    Executar(
        fmt::format("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
                    "({}, 11, {}, {})",
                    100 + i, i * 10, i * 20));
  // Four routes alike except that the fourth is marked deleted. Each has one active and one
  // inactive point and a single segment, with the route number in its texts and latitude so that a
  // child attached to the wrong copy is noticed.
  for (int r = 1; r <= 4; ++r) {
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES "
                    "({0}, 1, 'R{0}', 'A{0}', 'T', '{1}')",
                    r, r == 4 ? 'T' : 'F'));
    // The code is the route number followed by a digit: route 3 has points 31 and 32, which keeps
    // the codes unique across routes.
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, ATIVO) VALUES ({0}1, {0}, 1, "
                    "'T')",
                    r));
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, ATIVO) VALUES ({0}2, {0}, 2, "
                    "'F')",
                    r));
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA) VALUES ({0}, {0}, 1, "
                    "'RUA {0}')",
                    r));
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, SEQUENCIA, LATITUDE) "
                    "VALUES ({0}, {0}, 1, {0})",
                    r));
  }
  auto& adm = Administrador();
  ASSERT_TRUE(adm.db.ClonarSetor(1, "COPIA", "C"));
  const std::string s = Texto("SELECT CODIGO FROM SETORES WHERE DESCRICAO = 'COPIA'");
  // The nickname is the one given in the call and the colour is copied, but the foreign key K1 is
  // not: the copy must not answer to the identifier of the source in another system.
  EXPECT_EQ(
      Texto(fmt::format("SELECT APELIDO || COR || COALESCE(CHAVE_ESTRANGEIRA, '-') FROM SETORES WHERE CODIGO = {}", s)),
      "C255-");
  EXPECT_EQ(Texto(fmt::format("SELECT C.LONGITUDE FROM SETORES_AREAS_COORDENADAS C JOIN SETORES_AREAS A ON A.CODIGO = "
                              "C.CODIGOAREA WHERE A.CODIGOSETOR = {} ORDER BY C.CODIGO",
                              s)),
            "0,20,40");
  // Three lines, because the deleted route 4 is not copied. Each has a point count of 1, because
  // inactive points stay behind, and its own segment and latitude, so every child found its new
  // parent.
  EXPECT_EQ(
      Texto(fmt::format("SELECT R.DESCRICAO || ':' || (SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN P WHERE "
                        "P.CODIGOROTA = R.CODIGO) || ':' || T.RUA || ':' || PT.LATITUDE FROM SETORES_ROTAS R "
                        "JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGOROTA = R.CODIGO JOIN SETORES_ROTAS_TRECHOS_PONTOS "
                        "PT ON PT.CODIGOTRECHO = T.CODIGO WHERE R.CODIGOSETOR = {} ORDER BY R.DESCRICAO",
                        s)),
      "R1:1:RUA 1:1,R2:1:RUA 2:2,R3:1:RUA 3:3");

  // A route cloned alone stays in the sector of its source, here sector 1, and brings its segment
  // along.
  ASSERT_TRUE(adm.db.ClonarRota(2, "NOVA", "N"));
  EXPECT_EQ(Texto("SELECT CODIGOSETOR || ':' || (SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS T WHERE T.CODIGOROTA = "
                  "R.CODIGO) FROM SETORES_ROTAS R WHERE DESCRICAO = 'NOVA'"),
            "1:1");

  // The third route fails: no sector, area, route, point or segment of the copy remains.
  const std::string antes = Texto(
      "SELECT (SELECT COUNT(*) FROM SETORES) || '/' || (SELECT COUNT(*) FROM SETORES_AREAS) "
      "|| '/' || (SELECT COUNT(*) FROM SETORES_ROTAS) || '/' || (SELECT COUNT(*) FROM "
      "SETORES_ROTAS_PACMAN) || '/' || (SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS) FROM "
      "RDB$DATABASE");
  // Only the route named R3 fails, so the sector and other rows can already have been written when
  // the error comes; this is the case that a missing rollback would expose.
  Falhar("SETORES_ROTAS", "NEW.DESCRICAO = 'R3'");
  EXPECT_FALSE(adm.db.ClonarSetor(1, "FALHA", "F"));
  EXPECT_EQ(
      Texto("SELECT (SELECT COUNT(*) FROM SETORES) || '/' || (SELECT COUNT(*) FROM SETORES_AREAS) || '/' || "
            "(SELECT COUNT(*) FROM SETORES_ROTAS) || '/' || (SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN) || '/' || "
            "(SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS) FROM RDB$DATABASE"),
      antes);
  // A code that does not exist is answered with false, like the company checks below.
  EXPECT_FALSE(adm.db.ClonarSetor(77, "NENHUM", "N"));
  // Another company's sector or route is not copied.
  EXPECT_FALSE(adm.db.ClonarSetor(8, "ALHEIO", "A"));
  EXPECT_FALSE(adm.db.ClonarRota(80, "ALHEIA", "A"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS WHERE DESCRICAO STARTING WITH 'ALHEI'"), "0");
}

// The rows of a macro point at one another, and the copy must point at its own rows throughout.
// Parameter 20 names valid value 30 as its default while value 30 names parameter 20, so whichever
// is written first cannot yet know the other's new key and has to be completed afterwards.
TEST_F(Clonagem, MacroApontaParaAsNovasLinhas) {
  for (
      const char* s : {
          "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, APAGADO) VALUES (1, 1, 'M', 'F')",
          "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (4, 'DESTINO', 1, 'F')",
          "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO, APAGADO) VALUES (10, 1, 'F1', 'F')",
          "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO, APAGADO) VALUES (11, 1, 'F2', 'F')",
          "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, CODIGOVALORVALIDO, "
          "DESCRICAO, APAGADO) VALUES (20, 1, 10, 30, 'P1', 'F')",
          "INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, CODIGOMACRO, VALOR, APAGADO) "
          "VALUES (30, 20, 1, 'V1', 'F')",
          "INSERT INTO OPERACOESMACROS_SCRIPS (CODIGO, CODIGOMACRO, CODIGOMACROS_VALORVALIDO, CODIGO_STATUS) VALUES "
          "(40, 1, 30, 7)",
          "INSERT INTO OPERACOESMACROS_VISIBILIDADE (CODIGO, CODIGOMACRO, CODIGOMACROS_FUNCOES, "
          "CODIGOMACROS_PARAMETROS, CODIGOMACROS_VLRVALIDO, CODIGOFUNCOES_BLOQUEIO) VALUES (50, 1, 10, 20, 30, 11)",
      })
    Executar(s);
  auto& adm = Administrador();
  EXPECT_FALSE(adm.db.ClonarMacro(1, 2, "ALHEIA", true));  // operation 2 is company 2's
  ASSERT_TRUE(adm.db.ClonarMacro(1, 4, "COPIA", true));
  const std::string m = Texto("SELECT CODIGO FROM OPERACOESMACROS WHERE DESCRICAO = 'COPIA'");
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGO_OPERACAO FROM OPERACOESMACROS WHERE CODIGO = {}", m)), "4");
  // Visibility rule: function, parameter, valid value and blocked function are the copy's.
  EXPECT_EQ(Texto(fmt::format(
                "SELECT F.DESCRICAO || '/' || P.DESCRICAO || '/' || V.VALOR || '/' || B.DESCRICAO FROM "
                "OPERACOESMACROS_VISIBILIDADE X JOIN OPERACOESMACROS_FUNCOES F ON F.CODIGO = X.CODIGOMACROS_FUNCOES "
                "AND F.CODIGOOPERACOESMACROS = {0} JOIN OPERACOESMACROS_PARAMETROS P ON P.CODIGO = "
                "X.CODIGOMACROS_PARAMETROS AND P.CODIGOMACRO = {0} JOIN OPERACOESMACROS_VLRVALIDO V ON V.CODIGO = "
                "X.CODIGOMACROS_VLRVALIDO AND V.CODIGOMACRO = {0} JOIN OPERACOESMACROS_FUNCOES B ON B.CODIGO = "
                "X.CODIGOFUNCOES_BLOQUEIO AND B.CODIGOOPERACOESMACROS = {0} WHERE X.CODIGOMACRO = {0}",
                m)),
            "F1/P1/V1/F2");
  // The parameter's default valid value and the script are the copy's.
  EXPECT_EQ(Texto(fmt::format("SELECT V.VALOR FROM OPERACOESMACROS_PARAMETROS P JOIN OPERACOESMACROS_VLRVALIDO V ON "
                              "V.CODIGO = P.CODIGOVALORVALIDO AND V.CODIGOMACRO = {0} WHERE P.CODIGOMACRO = {0}",
                              m)),
            "V1");
  // The script is reached through its valid value, with that value required to belong to the copy.
  // A script left pointing at value 30 of the source would give no row.
  EXPECT_EQ(
      Texto(fmt::format("SELECT S.CODIGO_STATUS FROM OPERACOESMACROS_SCRIPS S JOIN OPERACOESMACROS_VLRVALIDO V "
                        "ON V.CODIGO = S.CODIGOMACROS_VALORVALIDO AND V.CODIGOMACRO = {0} WHERE S.CODIGOMACRO = {0}",
                        m)),
      "7");
  // The source is untouched; a failure at the scripts leaves no part of a second copy.
  EXPECT_EQ(Texto("SELECT CODIGOMACROS_FUNCOES || '/' || CODIGOVALORVALIDO FROM OPERACOESMACROS_VISIBILIDADE X JOIN "
                  "OPERACOESMACROS_PARAMETROS P ON P.CODIGOMACRO = X.CODIGOMACRO WHERE X.CODIGOMACRO = 1"),
            "10/30");
  // Set only after the good clone, because the trigger refuses every later script row. Functions,
  // parameters and valid values have their own tables, and the count of valid values below shows
  // that they are undone too.
  Falhar("OPERACOESMACROS_SCRIPS");
  const std::string antes = Linhas("OPERACOESMACROS_VLRVALIDO");
  EXPECT_FALSE(adm.db.ClonarMacro(1, 4, "FALHA", true));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS WHERE DESCRICAO = 'FALHA'"), "0");
  EXPECT_EQ(Linhas("OPERACOESMACROS_VLRVALIDO"), antes);
}

}  // namespace
}  // namespace teste_srv

#include "servidores/dbclient/servicos/uParadas.h"

namespace teste_srv {
namespace {

// A minute as a fraction of a day, 1 / 1440, the same unit as kHora.
constexpr double kMinuto = 1.0 / 1440;

// Operation 1 serves customer type 1: A, B, C on route 70 ("ROTA", nickname "R1"), D off it.
class Paradas : public ServicoClientes {
protected:
  void SetUp() override {
    ServicoClientes::SetUp();
    if (HasFatalFailure()) return;
    Executar("INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'LOJA', 1, 'F')");
    Executar("INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)");
    const char* nomes = "ABCD";
    // Codes 1 to 4 become A to D at latitudes -23.00, -23.01, -23.02 and -23.03 on one meridian.
    // Neighbours are about 1.1 km apart, so a position at one of them cannot be taken for another.
    for (int i = 0; i < 4; ++i)
      Executar(
          fmt::format("INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, "
                      "LONGITUDE, RAIO, APAGADO) VALUES ({}, 1, 1, '{}', {}, -46000000, 100, 'F')",
                      i + 1, nomes[i], -23000000 - i * 10000));
    Executar(
        "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES "
        "(70, 'ROTA', 'R1', 1, 1, 'F')");
    // The loop ends at 3, which leaves customer 4, D, served by the operation but off the route.
    for (int c = 1; c <= 3; ++c)
      Executar(
          fmt::format("INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, APAGADO) VALUES "
                      "({0}, 70, {0}, 'F')",
                      c));
  }
  // Positions of vehicle 10 every minute from `inicio` (minutes after the day's start) for
  // `minutos`, at speed `velocidade`, at the customer `cliente` (0: far from every one).
  void Posicoes(int inicio, int minutos, int velocidade, int cliente) {
    // One row a minute from `inicio` to `inicio` + `minutos` - 1, so 11 rows cover 10 minutes
    // between the first and the last.
    for (int m = 0; m < minutos; ++m) {
      // The time is always computed from the day's start: `inicio` 2 and m 3 give 46000 + 5 /
      // 1440, five past midnight.
      const double dt = kDia + (inicio + m) * kMinuto;
      // A vehicle at a customer is placed 50 millionths of a degree from its centre, about 5.5
      // metres, so it is near the point without matching it exactly. Ten decimals of a day are
      // finer than a millisecond, so the minute is not lost in the text. The code keeps rising
      // across calls, which keeps it unique.
      Executar(fmt::format(
          "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
          "VELOCIDADE) VALUES ({}, 10, CAST('1899-12-30 00:00:00' AS TIMESTAMP) + {:.10f}, {}, {}, {})",
          ++fCodigo, dt, cliente ? -23000000 - (cliente - 1) * 10000 + 50 : -10000000, -46000000, velocidade));
    }
  }
  // Prints each point as kind and code, description and point colour, for example "C1:A:0", with
  // points parted by semicolons. A null list has its own marker, so the tests can tell "no answer"
  // from "an empty answer".
  static std::string Nomes(const std::unique_ptr<sdb::ListaPlanoViagemPCOperacao>& l) {
    if (!l) return "<none>";
    std::string r;
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      const auto* p = l->GetItems(i);
      r += (r.empty() ? "" : ";") + p->Tipo + std::to_string(p->Codigo) + ":" + p->Descricao + ":" +
           std::to_string(p->CorPonto);
    }
    return r;
  }
  static constexpr double kDia = 46000;
  int fCodigo = 0;
};

// Runs one timeline through the stop look-up and checks the four groups it is sorted into: planned
// and visited, planned and not visited, visited but not planned, and stops at no known place. The
// moving positions between the stops are what separates them.
TEST_F(Paradas, ParadasContraARotaEDuracoesAcimaDeUmDia) {
  Posicoes(0, 2, 40, 0);
  Posicoes(2, 11, 0, 1);  // 10 minutes at A
  Posicoes(13, 3, 40, 0);
  Posicoes(16, 3, 0, 2);  // 2 minutes at B: too short to be a stop
  Posicoes(19, 3, 40, 0);
  Posicoes(22, 11, 0, 3);  // at C
  Posicoes(33, 2, 40, 0);
  Posicoes(35, 11, 0, 4);  // at D, not on the route
  Posicoes(46, 2, 40, 0);
  // 26 hours at no known place, up to the next moving position.
  Posicoes(60, 1, 0, 0);
  // The unknown stop begins at minute 60 and ends with this moving position at minute 1620, that
  // is 1560 minutes or 26 hours later. It is still within the three days asked for.
  Posicoes(60 + 26 * 60, 1, 50, 0);

  auto& c = Operador();
  sdb::ListaCodigo rota;
  rota.Add(70);
  auto r = c.db.VerificarParadasRastreamento(1, 10, kDia, kDia + 3, "R", &rota);
  ASSERT_TRUE(r);
  // Planned points carry the nickname of their route in brackets before the description; D, which
  // is on no chosen route, has none.
  EXPECT_EQ(Nomes(r->ListaVisitadosOk), "C1:[R1] A:32768;C3:[R1] C:32768");
  // The vehicle did pass B, but for 2 minutes only, so it counts as not visited.
  EXPECT_EQ(Nomes(r->ListaNaoVisitados), "C2:[R1] B:255");
  EXPECT_EQ(Nomes(r->ListaVisitadosNaoOk), "C4:D:8421504");
  ASSERT_TRUE(r->ListaParadasDesconhecidas);
  ASSERT_EQ(r->ListaParadasDesconhecidas->GetCount(), 1);
  const auto* d = r->ListaParadasDesconhecidas->GetItems(0);
  EXPECT_EQ(d->Descricao, "* PARADA DESCONHECIDA *");
  // Hours keep counting past a day. Formatting the duration as a time of day would give 02 hours
  // here.
  EXPECT_EQ(d->Observacao, "26h00m");
  EXPECT_EQ(d->Raio, 15);
  EXPECT_EQ(d->CorFonte, 16711680);
  EXPECT_EQ(d->CodigoEmpresa, 1);

  // Without plans every recognised stop is grey; another plan kind gives four empty lists.
  r = c.db.VerificarParadasRastreamento(1, 10, kDia, kDia + 3, "R", nullptr);
  ASSERT_TRUE(r);
  // With a null list of plans nothing can be right or wrong, so A, C and D all land in this group
  // in the order visited. B is absent because its stop was too short.
  EXPECT_EQ(Nomes(r->ListaVisitadosNaoOk), "C1:A:8421504;C3:C:8421504;C4:D:8421504");
  r = c.db.VerificarParadasRastreamento(1, 10, kDia, kDia + 3, "X", &rota);
  ASSERT_TRUE(r);
  // Two empty texts around the bar mean that both lists exist and are empty; null lists would have
  // printed their marker.
  EXPECT_EQ(Nomes(r->ListaVisitadosOk) + "|" + Nomes(r->ListaParadasDesconhecidas), "|");
  // A period without stops answers nothing.
  EXPECT_FALSE(c.db.VerificarParadasRastreamento(1, 10, kDia + 5, kDia + 6, "R", &rota));

  // The visited points; the points at a coordinate.
  auto v = c.db.GetCliRefRastreamento(1, 10, kDia, kDia + 3);
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->Clientes);
  // A, C and D: stops on and off the route both count, and the short one at B does not.
  EXPECT_EQ(v->Clientes->GetCount(), 3);
  // The tables hold -23000000 while this answer is in degrees, so the millionths have been divided
  // out.
  EXPECT_DOUBLE_EQ(v->Clientes->GetItems(0)->Latitude, -23.0);
  EXPECT_FALSE(c.db.GetCliRefRastreamento(1, 10, kDia + 5, kDia + 6));
  // The point asked for is 10 millionths of a degree from C, about a metre, and so within its
  // radius. This call takes whole millionths, unlike LocalizarSetor, which takes degrees.
  EXPECT_EQ(Nomes(c.db.VerificarCoordenadas(1, -23020010, -46000000)), "C3:C:0");
  // No point at the coordinate gives a null list, not an empty one.
  EXPECT_EQ(Nomes(c.db.VerificarCoordenadas(1, 0, 0)), "<none>");
}

TEST_F(Paradas, PontosDaOperacaoPosicaoCorrigidaEInformacaoDoSetor) {
  // Latitude 0 stands for a point with no position: D drops out of the lists below.
  Executar("UPDATE CLIENTES SET LATITUDE = 0 WHERE CODIGO = 4");
  Executar(
      "UPDATE CLIENTES SET NUMERO = 12, ENDERECO = 'RUA', BAIRRO = 'B', CIDADE = 'C', UF = 'SP', CUSTOMIZADO = "
      "'T', CORPONTO = 7 WHERE CODIGO = 1");
  // This customer belongs to company 2 but has type 1, which operation 1 serves. It appears in the
  // operation's list below, yet company 1's operator must not be able to move it.
  Executar(
      "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
      "VALUES (9, 2, 1, 'OUTRA', 1, 1, 'F')");
  auto& c = Operador();
  auto e = c.db.ListaEntidadesOperacao(1);
  ASSERT_TRUE(e);
  // In this list the kind field holds the customer's name, not "C", hence A1 and OUTRA9. Customer
  // 1 is marked as customised and shows its own colour 7; the others get the default.
  EXPECT_EQ(Nomes(e->ListaClientes), "A1:A:7;B2:B:65535;C3:C:65535;OUTRA9:OUTRA:65535");
  // Street and number are joined by a comma, then district, city and state follow with spaces.
  EXPECT_EQ(e->ListaClientes->GetItems(0)->Endereco, "RUA, 12 B C SP");
  EXPECT_EQ(e->ListaClientes->GetItems(0)->CorFonte, 16711680);
  EXPECT_EQ(Nomes(c.db.GetClientesOperacao(1)), Nomes(e->ListaClientes));
  // The operation has no references, and the answer is an empty list, not null.
  EXPECT_EQ(Nomes(c.db.GetReferenciasOperacao(1)), "");

  // Only the caller's company's points move; another kind moves nothing.
  c.db.AtualizarPosicionamento(1, "C", -46100000, -23100000);
  c.db.AtualizarPosicionamento(9, "C", 5, 5);
  c.db.AtualizarPosicionamento(2, "X", 5, 5);
  // The call takes the longitude before the latitude, so -46100000 ends up in LONGITUDE. Customer
  // 2 kept its place because of the unknown kind, and customer 9 because it is another company's.
  EXPECT_EQ(Texto("SELECT LATITUDE || '/' || LONGITUDE FROM CLIENTES WHERE CODIGO IN (1, 2, 9) ORDER BY CODIGO"),
            "-23100000/-46100000,-23010000/-46000000,1/1");

  // Customers only: the references stay absent; "A" shows the key and the description.
  Executar("UPDATE OPERACOES SET MODO_VISUALIZACAO_CLIENTES = 'A' WHERE CODIGO = 1");
  auto l = c.db.GetCliRefPorOperacao(1);
  ASSERT_TRUE(l);
  EXPECT_TRUE(!l->Referencias || l->Referencias->GetCount() == 0);
  ASSERT_TRUE(l->Clientes);
  // Customer 1 has no foreign key, so a fixed text takes the place of the key in front of the
  // description.
  EXPECT_EQ(l->Clientes->GetItems(0)->Descricao, "SEM CHAVE A");
  // The position set by AtualizarPosicionamento above, in degrees, so this answer already reflects
  // the move.
  EXPECT_DOUBLE_EQ(l->Clientes->GetItems(0)->Latitude, -23.1);

  Executar("INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')");
  Executar("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'NORTE', 'F')");
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 1, 1, "
      "'S<1>', 'S1', 'F')");
  Executar("INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 1)");
  // The description's angle brackets are escaped as in the other texts. Unlike a customer's
  // unfilled columns, the frequency keeps its label even with no value.
  EXPECT_EQ(c.db.GetInfoSetor(1, 1),
            "<b>Setor S&lt;1&gt;</b><br/><br/>Apelido: <b>S1</b><br/>Tipo: <b>COLETA</b><br/>"
            "Macro Setor: <b>NORTE</b><br/>Frequência: <b></b><br/>");
  // No row of OPERACOES_SETORES ties this pair of codes together, and then no text is given.
  EXPECT_EQ(c.db.GetInfoSetor(1, 2), "");
}

// The look-ups keyed by an operation (and a vehicle) answer only within the caller's company: a
// user of company 2 naming company 1's operation 1 and its vehicle 10 reads none of its
// customers, their contacts, its sectors or the vehicle's stops, while company 1's operator does.
TEST_F(Paradas, PontosDeOperacaoDeOutraEmpresaNaoSaoLidos) {
  Posicoes(0, 2, 40, 0);
  Posicoes(2, 11, 0, 1);  // 10 minutes at A
  Posicoes(13, 2, 40, 0);
  Executar("UPDATE CLIENTES SET CONTATO = 'JOAO', CONTATO_FONE = '5555' WHERE CODIGO = 1");
  Executar("INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')");
  // The sector has no macro sector, so its company can be known only from its type and its
  // operation. The owner must still be able to read it.
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 1, 'SETOR UM', 'S1', 'F')");
  Executar("INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 1)");
  sdb::ListaCodigo rota;
  rota.Add(70);
  // The answers of five look-ups as plain text, so that the same reading can be made by two users
  // and compared field by field. A field left empty means the look-up gave nothing.
  struct Leitura {
    std::string cliRef, info, coordenadas, rastreamento, paradas;
  };
  // Runs the five look-ups with the same arguments for whichever client is given. Each answer is
  // tested for null before use, since a refused look-up may return no object.
  auto ler = [&](Cliente& c) {
    Leitura r;
    if (auto l = c.db.GetCliRefPorOperacao(1); l && l->Clientes)
      for (int32_t i = 0; i < l->Clientes->GetCount(); ++i)
        r.cliRef += l->Clientes->GetItems(i)->Descricao + "/" + l->Clientes->GetItems(i)->Contato + ";";
    r.info = c.db.GetInfoSetor(1, 1);
    r.coordenadas = Nomes(c.db.VerificarCoordenadas(1, -23000000, -46000000));
    if (auto v = c.db.GetCliRefRastreamento(1, 10, kDia, kDia + 1); v && v->Clientes)
      r.rastreamento = std::to_string(v->Clientes->GetCount());
    if (auto p = c.db.VerificarParadasRastreamento(1, 10, kDia, kDia + 1, "R", &rota); p)
      r.paradas = Nomes(p->ListaVisitadosOk);
    return r;
  };
  // Read first by the owner, to prove that the rows are there and can be found. The empty answers
  // further down then mean a refusal and not a lack of data.
  const Leitura dono = ler(Operador());
  EXPECT_NE(dono.cliRef.find("A/JOAO"), std::string::npos) << dono.cliRef;
  EXPECT_NE(dono.info, "");
  EXPECT_EQ(dono.coordenadas, "C1:A:0");
  EXPECT_EQ(dono.rastreamento, "1");
  EXPECT_EQ(dono.paradas, "C1:[R1] A:32768");

  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC2", "EMPRESA2"));
  const Leitura alheia = ler(outro);
  EXPECT_EQ(alheia.cliRef, "");
  EXPECT_EQ(alheia.info, "");
  // VerificarCoordenadas goes through Nomes without a null check, so a refusal shows as the marker
  // here and as an empty text in the other fields.
  EXPECT_EQ(alheia.coordenadas, "<none>");
  EXPECT_EQ(alheia.rastreamento, "");
  EXPECT_EQ(alheia.paradas, "");
}

// The sorting alone, for what the stop procedure cannot produce (two stops at one second).
TEST(ClassificarParadas, ParadasNoMesmoSegundoEDuracoes) {
  using dbclient::TParada;
  using dbclient::TPontoPlanejado;
  // Builds a stop with only the fields the sorting needs; the start time is the one each case
  // varies.
  auto parada = [](int codigo, const char* tipo, double inicio) {
    TParada p;
    p.Codigo = codigo;
    p.Tipo = tipo;
    p.Descricao = "P" + std::to_string(codigo);
    p.DataHora = inicio;
    return p;
  };
  auto planejado = [](int codigo) {
    TPontoPlanejado p;
    p.Codigo = codigo;
    p.Tipo = "C";
    p.Descricao = "P" + std::to_string(codigo);
    p.NomePai = "[R]";
    return p;
  };
  // Stops 1 and 9 begin at the same instant and only 1 is planned; stop 2 is a reference and
  // planned point 3 has no stop. A sorting that kept stops by their time alone would lose one of
  // the first two.
  const auto r = dbclient::ClassificarParadas({parada(1, "C", 10), parada(9, "C", 10), parada(2, "R", 11)},
                                              {planejado(1), planejado(3)}, false);
  auto codigos = [](const std::vector<dbclient::TPontoMapa>& l) {
    std::string s;
    for (const auto& p : l) s += p.Tipo + std::to_string(p.Codigo) + " ";
    return s;
  };
  // Stop 1 matches its planned point by kind and code, and point 3, never reached, is left for the
  // last list.
  EXPECT_EQ(codigos(r.VisitadosOk), "C1 ");
  EXPECT_EQ(codigos(r.VisitadosNaoOk), "C9 R2 ");  // the unplanned stop of the same second is kept
  EXPECT_EQ(codigos(r.NaoVisitados), "C3 ");

  struct Caso {
    double minutos;
    const char* texto;
  };
  // Below an hour the text shows minutes and seconds, from an hour on hours and minutes, each with
  // at least two digits: 80 minutes is 01h20m and 26 * 60 is 26h00m. The last case is 425 seconds;
  // as a fraction of a day it is inexact, and cutting instead of rounding could show 07m04s.
  for (const Caso c : {Caso{45.5, "45m30s"}, Caso{60, "01h00m"}, Caso{80, "01h20m"}, Caso{26 * 60, "26h00m"},
                       Caso{7 + 5.0 / 60, "07m05s"}})
    EXPECT_EQ(dbclient::TextoDuracao(c.minutos * kMinuto), c.texto) << c.minutos;
}

}  // namespace
}  // namespace teste_srv
