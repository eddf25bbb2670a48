// The schema in bd/: a fresh database holds every listed object, the central roads read and write,
// text survives a UTF8 connection, and migrations leave an up-to-date database alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {
namespace fs = std::filesystem;

std::string Aspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

struct Resultado {
  int rc;
  std::string saida;
};

Resultado Executar(const std::string& comando, const std::string& entrada) {
  const fs::path arquivo = teste::PastaTemporaria("bd-sql") / ("entrada-" + std::to_string(std::rand()) + ".sql");
  std::ofstream(arquivo) << entrada;
  Resultado r{0, {}};
  FILE* f = ::popen((comando + " < " + Aspas(arquivo.string()) + " 2>&1").c_str(), "r");
  if (!f) return {-1, "popen"};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.saida.append(buf, n);
  r.rc = ::pclose(f);
  return r;
}

// Runs SQL through isql-fb on an embedded database, connection character set UTF8.
std::string Sql(const fs::path& banco, const std::string& sql) {
  const auto r = Executar("ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8 " + Aspas(banco.string()), sql);
  EXPECT_EQ(r.rc, 0) << r.saida;
  return r.saida;
}

std::string ComandoScript(const std::string& argumentos) {
  return Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " " + argumentos;
}

[[maybe_unused]] std::string Script(const std::string& argumentos) {
  const auto r =
      Executar(Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " " + argumentos, "");
  EXPECT_EQ(r.rc, 0) << r.saida;
  return r.saida;
}

// Non-empty lines of isql output in SET LIST ON form, trimmed: "NAME value".
std::vector<std::string> Linhas(const std::string& saida) {
  std::vector<std::string> r;
  std::istringstream in(saida);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    if (l.empty()) continue;
    std::string compacta;
    bool espaco = false;
    for (char c : l) {
      if (c == ' ') {
        espaco = true;
        continue;
      }
      if (espaco && !compacta.empty()) compacta += ' ';
      espaco = false;
      compacta += c;
    }
    r.push_back(compacta);
  }
  return r;
}

std::set<std::string> Catalogo(const fs::path& banco) {
  const std::string sql =
      "SET LIST ON;\n"
      "SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 'TABELA ' ELSE 'VISAO ' END || TRIM(RDB$RELATION_NAME) AS O "
      "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;\n"
      "SELECT 'GERADOR ' || TRIM(RDB$GENERATOR_NAME) AS O FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;\n"
      "SELECT 'PROCEDIMENTO ' || TRIM(RDB$PROCEDURE_NAME) AS O FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;\n"
      "SELECT 'PAPEL ' || TRIM(RDB$ROLE_NAME) AS O FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;\n";
  std::set<std::string> r;
  for (const auto& l : Linhas(Sql(banco, sql)))
    if (l.rfind("O ", 0) == 0) r.insert(l.substr(2));
  return r;
}

TEST(EsquemaBd, CatalogoIgualALista) {
  const auto banco = teste::NovoBancoEmbarcado("catalogo");
  std::set<std::string> esperado;
  std::ifstream lista(teste::DiretorioFontes() / "bd" / "catalogo.txt");
  for (std::string l; std::getline(lista, l);)
    if (!l.empty() && l[0] != '#') esperado.insert(l);
  ASSERT_GT(esperado.size(), 500u);
  const auto real = Catalogo(banco);
  for (const auto& o : esperado) EXPECT_TRUE(real.count(o)) << "missing in database: " << o;
  for (const auto& o : real) EXPECT_TRUE(esperado.count(o)) << "not in bd/catalogo.txt: " << o;
}

// One road per case: the writes its programs make, then a read whose rows must come back as listed.
struct Estrada {
  const char* nome;
  const char* escrita;
  const char* leitura;
  std::vector<std::string> esperado;
};
void PrintTo(const Estrada& e, std::ostream* os) { *os << e.nome; }

const char* const kCadastro =
    "INSERT INTO VEICULOS (CODIGO, PLACA, CODIGOEMPRESA, APAGADO) VALUES (7, 'ABC1234', 1, 'F');\n"
    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, APAGADO) VALUES (70, 'NV000070', 'F');\n"
    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
    "VALUES (700, 7, 70, 'F', 0);\n";

class EstradaBd : public ::testing::TestWithParam<Estrada> {};

TEST_P(EstradaBd, EscreveELe) {
  const auto& e = GetParam();
  const auto banco = teste::NovoBancoEmbarcado(std::string("estrada-") + e.nome);
  Sql(banco, std::string(kCadastro) + e.escrita + "COMMIT;\n");
  const auto linhas = Linhas(Sql(banco, std::string("SET LIST ON;\n") + e.leitura));
  EXPECT_EQ(linhas, e.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Estradas, EstradaBd,
    ::testing::Values(
        // Two buffered positions: the first batch inserts (no row yet); once the mover inserted one,
        // the view points at it and the rows left behind go with the clean-up procedure.
        Estrada{
            "posicao",
            "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
            "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, HODOMETRO, HODOMETRO_SOBRA, TIPO) VALUES "
            "(7, 70, '2024-05-01 10:00:00', '2024-05-01 13:00:00', -23550520, -46633309, 40, 'F', 1234, 567, 'P');\n"
            "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
            "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TIPO) VALUES "
            "(7, 70, '2024-05-01 10:01:00', '2024-05-01 13:01:00', -23550000, -46633000, 0, 'T', 'P');\n",
            "SELECT INSERIR_PERIODICO, CODIGOULTIMOPERIODICO, NUMERO_SERIE, PLACA, LATITUDE, HODOMETRO_SOBRA "
            "FROM RASTREAMENTO_PERIODICO_PENDENTE;\n"
            "INSERT INTO RASTREAMENTO_PERIODICO (CODIGOVEICULO, CODIGODISPOSITIVO, LATITUDE, TIPO) VALUES (7, 70, 1, 'P');\n"
            "INSERT INTO RASTREAMENTO_PERIODICO (CODIGOVEICULO, CODIGODISPOSITIVO, LATITUDE, TIPO) VALUES (7, 70, 2, 'P');\n"
            "SELECT FIRST 1 P.INSERIR_PERIODICO, R.LATITUDE FROM RASTREAMENTO_PERIODICO_PENDENTE P "
            "JOIN RASTREAMENTO_PERIODICO R ON R.CODIGO = P.CODIGOULTIMOPERIODICO;\n"
            "SELECT TOTAL_REMOVIDOS FROM APAGAR_PERIODICOS_VENCIDOS(7);\n"
            "SELECT COUNT(*) AS N FROM RASTREAMENTO_PERIODICO;\n",
            {"INSERIR_PERIODICO T", "CODIGOULTIMOPERIODICO 0", "NUMERO_SERIE NV000070", "PLACA ABC1234",
             "LATITUDE -23550520", "HODOMETRO_SOBRA 567", "INSERIR_PERIODICO T", "CODIGOULTIMOPERIODICO 0",
             "NUMERO_SERIE NV000070", "PLACA ABC1234", "LATITUDE -23550000", "HODOMETRO_SOBRA <null>",
             "INSERIR_PERIODICO F", "LATITUDE 2", "TOTAL_REMOVIDOS 1", "N 1"}},
        // A history packet with its info rows, keys reserved in a block.
        Estrada{
            "historico",
            "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE C INTEGER; BEGIN\n"
            "  C = GEN_ID(GEN_RASTREAMENTO_HISTORICO, 2) - 1;\n"
            "  INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
            "LATITUDE, LONGITUDE, PARADO, EM_COLETA, HODOMETRO, HODOMETRO_SOBRA) VALUES (:C, 7, 70, "
            "'2024-05-01 10:00:00', '2024-05-01 13:00:00', 1, 2, 'F', 'T', 10, 20);\n"
            "  INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR, UNIDADE_MEDIDA_ID) "
            "VALUES (:C, 'T1', '21.5', '3');\n"
            "  INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR, UNIDADE_MEDIDA_ID) "
            "VALUES (:C, 'HR', '12', 'Hodometro Relativo');\n"
            "END^\nSET TERM ; ^\n",
            "SELECT H.CODIGOVEICULO, I.IDENTIFICADOR, I.UNIDADE_MEDIDA_ID FROM RASTREAMENTO_HISTORICO H "
            "JOIN RASTREAMENTO_HISTORICO_INFO I ON I.CODIGOHISTORICO = H.CODIGO "
            "WHERE H.CODIGOVEICULO = 7 AND H.DATAHORA_GMT >= '2024-05-01' ORDER BY I.IDENTIFICADOR;\n",
            {"CODIGOVEICULO 7", "IDENTIFICADOR HR", "UNIDADE_MEDIDA_ID Hodometro Relativo", "CODIGOVEICULO 7",
             "IDENTIFICADOR T1", "UNIDADE_MEDIDA_ID 3"}},
        // A unit's alarm with its dynamic values.
        Estrada{"alarme",
                "INSERT INTO ALARMES_TEMPOREAL (CODIGO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_EVENTO, "
                "IDENTIFICADOR_DISPOSITIVO, NUMERO_SERIE, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE) "
                "VALUES (NEXT VALUE FOR GEN_ALARMES_TEMPOREAL, '10', 'E1', '00', 'NV000070', "
                "'2024-05-01 10:00:00', '2024-05-01 13:00:00', 1, 2, 3);\n"
                "INSERT INTO ALARMES_TEMPOREAL_INF_DIN (CODIGO_ALARMES_TEMPOREAL, INFORMACAO) "
                "SELECT CODIGO, '12.5' FROM ALARMES_TEMPOREAL;\n"
                "INSERT INTO ALARMES_TEMPOREAL_INF_DIN (CODIGO_ALARMES_TEMPOREAL, INFORMACAO) "
                "SELECT CODIGO, 'porta' FROM ALARMES_TEMPOREAL;\n",
                "SELECT A.NUMERO_SERIE, CAST(LIST(I.INFORMACAO, '|') AS VARCHAR(100)) AS INFO FROM ALARMES_TEMPOREAL A "
                "JOIN ALARMES_TEMPOREAL_INF_DIN I ON I.CODIGO_ALARMES_TEMPOREAL = A.CODIGO GROUP BY A.NUMERO_SERIE;\n",
                {"NUMERO_SERIE NV000070", "INFO 12.5|porta"}},
        // A sector with a route, one stretch with its points and a pacman point.
        Estrada{
            "setor",
            "INSERT INTO SETORES (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (NEXT VALUE FOR GEN_SETORES, 'SETOR 1', 'S1', 'F');\n"
            "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, DATA_ATIVACAO, APAGADO) "
            "SELECT NEXT VALUE FOR GEN_SETORES_ROTAS, CODIGO, 'ROTA', 'T', '2024-05-01', 'F' FROM SETORES;\n"
            "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TIPO, DISTANCIA, PT_INICIO, PT_FIM) "
            "SELECT NEXT VALUE FOR GEN_SETORES_ROTAS_TRECHOS, CODIGO, 1, 'Rua A', 'DS', 120, 0, 1 FROM SETORES_ROTAS;\n"
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, LONGITUDE) "
            "SELECT NEXT VALUE FOR GEN_ROTAS_TRECHOS_PONTOS, CODIGO, CODIGOROTA, 1, -23000000, -46000000 FROM SETORES_ROTAS_TRECHOS;\n"
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, LONGITUDE) "
            "SELECT NEXT VALUE FOR GEN_ROTAS_TRECHOS_PONTOS, CODIGO, CODIGOROTA, 2, -23000100, -46000100 FROM SETORES_ROTAS_TRECHOS;\n"
            "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, TIPO, LATITUDE, LONGITUDE, RAIO) "
            "SELECT NEXT VALUE FOR GEN_SETORES_ROTAS_PACMAN, CODIGOROTA, CODIGO, 1, 'DS', -23000050, -46000050, 30 "
            "FROM SETORES_ROTAS_TRECHOS;\n"
            "INSERT INTO SETORES_CUMPRIMENTO (CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO) "
            "SELECT CODIGOSETOR, CODIGO, '2024-05-01' FROM SETORES_ROTAS;\n",
            "SELECT S.APELIDO, T.RUA, COUNT(DISTINCT P.CODIGO) AS PONTOS, MIN(PM.ATIVO) AS PACMAN_ATIVO, "
            "MIN(C.ENCERRADO) AS ENCERRADO, MIN(C.CODIGO) AS CUMPRIMENTO "
            "FROM SETORES S JOIN SETORES_ROTAS R ON R.CODIGOSETOR = S.CODIGO "
            "JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGOROTA = R.CODIGO "
            "JOIN SETORES_ROTAS_TRECHOS_PONTOS P ON P.CODIGOTRECHO = T.CODIGO "
            "JOIN SETORES_ROTAS_PACMAN PM ON PM.CODIGOTRECHO = T.CODIGO "
            "JOIN SETORES_CUMPRIMENTO C ON C.CODIGOROTA = R.CODIGO GROUP BY S.APELIDO, T.RUA;\n",
            {"APELIDO S1", "RUA Rua A", "PONTOS 2", "PACMAN_ATIVO T", "ENCERRADO F", "CUMPRIMENTO 1"}},
        // A pending command and its answer in two packets.
        Estrada{
            "comando",
            "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOVEICULO, STATUS, "
            "DATAHORA_PEDIDO, IDENTIFICADOR_COMANDO) VALUES (NEXT VALUE FOR GEN_COMANDOS_DISPOSITIVOS, "
            "'Bloquear', 70, 7, 'P', CURRENT_TIMESTAMP, '05');\n"
            "INSERT INTO COMANDOS_RESPOSTAS (CODIGOCOMANDODISPOSITIVO, RETORNO, PACOTEATUAL) "
            "SELECT CODIGO, 'ABCDE', 1 FROM COMANDOS_DISPOSITIVOS;\n"
            "INSERT INTO COMANDOS_RESPOSTAS (CODIGOCOMANDODISPOSITIVO, RETORNO, PACOTEATUAL) "
            "SELECT CODIGO, 'FGH', 2 FROM COMANDOS_DISPOSITIVOS;\n"
            "UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F', STATUS_CLIENTE = 'O', DATAHORA_TERMINO = CURRENT_TIMESTAMP;\n",
            "SELECT C.STATUS, C.STATUS_CLIENTE, SUM(CHAR_LENGTH(R.RETORNO)) AS TAMANHO FROM COMANDOS_DISPOSITIVOS C "
            "JOIN COMANDOS_RESPOSTAS R ON R.CODIGOCOMANDODISPOSITIVO = C.CODIGO "
            "WHERE C.CODIGODISPOSITIVO = 70 GROUP BY C.STATUS, C.STATUS_CLIENTE;\n",
            {"STATUS F", "STATUS_CLIENTE O", "TAMANHO 8"}},
        // What the writers put in columns that once could not hold it: an odometer failure flagged by
        // the alarm processor, a location with an alphanumeric customer code, macro buffers and report
        // rows with a text service-order number.
        Estrada{
            "colunas",
            "INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, CODIGODISPOSITIVO, ALARME) VALUES (7, 70, 'T');\n"
            "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, CODIGODISPOSITIVO) VALUES (1, 'AB12', 70);\n"
            "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO, CODIGO_OS) VALUES (1, 7, '12A');\n"
            "INSERT INTO TAB_REP_OS (CODIGO, CODIGO_OS) VALUES (1, 'OS-0001/24');\n"
            "INSERT INTO INCONFORMIDADES_EQUIPAMENTOS (CODIGO_VEICULO, CODIGO_RASTREAMENTO_HISTORICO) VALUES (7, 6000000000);\n",
            "SELECT H.ALARME, L.CODIGOSISTEMA, B.CODIGO_OS, T.CODIGO_OS AS OS_RELATORIO, I.CODIGO_RASTREAMENTO_HISTORICO "
            "FROM HODOMETROFALHAS H JOIN LOCALIZACAO L ON L.CODIGODISPOSITIVO = H.CODIGODISPOSITIVO "
            "JOIN TABELAS_BUFFER_PROCESSOS B ON B.CODIGOVEICULO = H.CODIGOVEICULO "
            "JOIN TAB_REP_OS T ON T.CODIGO = B.CODIGO "
            "JOIN INCONFORMIDADES_EQUIPAMENTOS I ON I.CODIGO_VEICULO = H.CODIGOVEICULO;\n",
            {"ALARME T", "CODIGOSISTEMA AB12", "CODIGO_OS 12A", "OS_RELATORIO OS-0001/24",
             "CODIGO_RASTREAMENTO_HISTORICO 6000000000"}},
        // Keys of the tables that grow with traffic pass 2^31 within days of fleet traffic: a
        // position, a history point with its detail row and an alarm with its values above it (a
        // restarted sequence gives the value after the one named).
        Estrada{
            "chaves64",
            "ALTER SEQUENCE GEN_RASTREAMENTO_PERIODICO_TEMP RESTART WITH 2999999999;\n"
            "ALTER SEQUENCE GEN_ALARMES_TEMPOREAL RESTART WITH 3999999999;\n"
            "COMMIT;\n"
            "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_GMT, TIPO) "
            "VALUES (7, 70, '2024-05-01 13:00:00', 'P');\n"
            "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, TIPO) VALUES (5000000000, 7, 70, 'P');\n"
            "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO) VALUES (6000000000, 7, 70);\n"
            "INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR) VALUES (6000000000, 'T1', '1');\n"
            "INSERT INTO ALARMES_TEMPOREAL (CODIGO, NUMERO_SERIE) VALUES (NEXT VALUE FOR GEN_ALARMES_TEMPOREAL, 'NV000070');\n"
            "INSERT INTO ALARMES_TEMPOREAL_INF_DIN (CODIGO_ALARMES_TEMPOREAL, INFORMACAO) SELECT CODIGO, 'x' FROM ALARMES_TEMPOREAL;\n"
            "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO) VALUES (7000000000, 70);\n"
            "INSERT INTO COMANDOS_RESPOSTAS (CODIGO, CODIGOCOMANDODISPOSITIVO, RETORNO) VALUES (7000000001, 7000000000, 'R');\n",
            "SELECT CODIGO, CODIGOULTIMOPERIODICO FROM RASTREAMENTO_PERIODICO_PENDENTE;\n"
            "SELECT I.CODIGOHISTORICO FROM RASTREAMENTO_HISTORICO_INFO I JOIN RASTREAMENTO_HISTORICO H ON H.CODIGO = I.CODIGOHISTORICO;\n"
            "SELECT I.CODIGO_ALARMES_TEMPOREAL FROM ALARMES_TEMPOREAL_INF_DIN I;\n"
            "SELECT R.CODIGOCOMANDODISPOSITIVO FROM COMANDOS_RESPOSTAS R;\n",
            {"CODIGO 3000000000", "CODIGOULTIMOPERIODICO 5000000000", "CODIGOHISTORICO 6000000000",
             "CODIGO_ALARMES_TEMPOREAL 4000000000", "CODIGOCOMANDODISPOSITIVO 7000000000"}}),
    [](const auto& i) { return std::string(i.param.nome); });

// The roles' least rights. Each program connects as its own database user holding one role (the
// schema grants each user its role); a case runs statements on a seeded database as that user and
// role, and either passes or is refused by the rights check (embedded access takes the user name
// as given and checks its grants). What each program's statements need is bd_papeis_test's; these
// cases are what its role must not do.
struct Direito {
  const char* nome;
  const char* usuario;
  const char* papel;  // "" : no role
  const char* sql;
  bool permitido;
};
void PrintTo(const Direito& d, std::ostream* os) { *os << d.nome; }

class DireitosBd : public ::testing::TestWithParam<Direito> {
protected:
  static void SetUpTestSuite() {
    banco_ = new fs::path(teste::NovoBancoEmbarcado("direitos"));
    const std::string var = "FB_DIR=" + Aspas(teste::PastaTemporaria("direitos-var").string()) + " ";
    const auto r = Executar(var + ComandoScript("seed " + Aspas(banco_->string())), "");
    ASSERT_EQ(r.rc, 0) << r.saida;
  }
  static void TearDownTestSuite() { delete banco_; }
  static fs::path* banco_;
};
fs::path* DireitosBd::banco_ = nullptr;

TEST_P(DireitosBd, PapelPodeSoOQueLheFoiDado) {
  const auto& d = GetParam();
  std::string cmd = "ISC_USER=" + std::string(d.usuario) + " isql-fb -q -bail -ch UTF8 ";
  if (*d.papel) cmd += "-role " + std::string(d.papel) + " ";
  // Each case in its own transaction, undone: the cases do not see each other's rows.
  const auto r = Executar(cmd + Aspas(banco_->string()), std::string(d.sql) + "\nROLLBACK;\n");
  const bool recusado = r.saida.find("no permission") != std::string::npos ||
                        r.saida.find("no privilege") != std::string::npos ||
                        r.saida.find("grant option") != std::string::npos;
  if (d.permitido) {
    EXPECT_EQ(r.rc, 0) << r.saida;
    EXPECT_FALSE(recusado) << r.saida;
  } else {
    EXPECT_NE(r.rc, 0) << r.saida;
    EXPECT_TRUE(recusado) << r.saida;
  }
}

#define GRAVADOR "NORVALE_GRAVADOR", "NMTSSJ"
#define HISTORICO "NORVALE_HISTORICO", "HISTORICO"
#define STATUS_COLETA "NORVALE_STATUS_COLETA", "STATUS_COLETA"
#define PROCESSOS "NORVALE_PROCESSOS", "PROCESSOS"
#define CLIENTE "NORVALE_CLIENTE", "TERVIA"
#define FERRAMENTAS "NORVALE_FERRAMENTAS", "FERRAMENTAS"
INSTANTIATE_TEST_SUITE_P(
    Papeis, DireitosBd,
    ::testing::Values(
        // The device-data store: its own roads, and only the registry columns it keeps up to date ...
        Direito{"gravador_posicao", GRAVADOR,
                "UPDATE OR INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                "DATAHORA_GMT, LATITUDE, LONGITUDE, TIPO) VALUES (1, 1, '2024-05-01 10:00:00', '2024-05-01 13:00:00', "
                "1, 2, 'P') MATCHING (CODIGODISPOSITIVO, DATAHORA_GMT);",
                true},
        Direito{
            "gravador_colunas_dos_cadastros", GRAVADOR,
            "UPDATE EMPRESAS SET LOTE_RFID = 2 WHERE CODIGO = 1;\n"
            "UPDATE DISPOSITIVOS SET CONECTADO = 'T', VERSAO_FW = '1' WHERE CODIGO = 1;\n"
            "UPDATE CLIENTES SET LATITUDE = 1 WHERE CODIGO = 0;\nUPDATE REFERENCIAS SET LATITUDE = 1 WHERE CODIGO = 0;\n"
            "SELECT NOME FROM CONSULTA_USUARIOS WHERE CODIGO = 1;",
            true},
        // ... and nothing beyond: the registries' other columns, rows and passwords, other programs'
        // tables, generators and procedures, the schema.
        Direito{"gravador_sem_empresas", GRAVADOR, "UPDATE EMPRESAS SET DESCRICAO = 'X' WHERE CODIGO = 1;", false},
        Direito{"gravador_sem_nova_empresa", GRAVADOR, "INSERT INTO EMPRESAS (CODIGO, APELIDO) VALUES (900, 'X');",
                false},
        Direito{"gravador_sem_clientes", GRAVADOR, "DELETE FROM CLIENTES;", false},
        Direito{"gravador_sem_senha_unidade", GRAVADOR, "UPDATE DISPOSITIVOS SET SENHA = 'x';", false},
        Direito{"gravador_sem_senhas", GRAVADOR, "SELECT SENHA FROM USUARIOS;", false},
        Direito{"gravador_sem_veiculos", GRAVADOR, "INSERT INTO VEICULOS (CODIGO, PLACA) VALUES (900, 'X');", false},
        Direito{"gravador_sem_posicoes_movidas", GRAVADOR, "DELETE FROM RASTREAMENTO_PERIODICO;", false},
        Direito{"gravador_sem_comandos", GRAVADOR,
                "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO) VALUES (1, 1);", false},
        Direito{"gravador_sem_gerador_alheio", GRAVADOR, "SELECT GEN_ID(GEN_VEICULOS, 1) FROM RDB$DATABASE;", false},
        Direito{"gravador_sem_procedimento", GRAVADOR, "SELECT TOTAL_REMOVIDOS FROM APAGAR_PERIODICOS_VENCIDOS(1);",
                false},
        Direito{"gravador_sem_ddl", GRAVADOR, "CREATE TABLE INTRUSA (A INTEGER);", false},
        Direito{"gravador_sem_alterar", GRAVADOR, "ALTER TABLE RASTREAMENTO_PERIODICO_TEMP ADD X INTEGER;", false},
        Direito{"gravador_sem_conceder", GRAVADOR, "GRANT SELECT ON USUARIOS TO USER OUTRO;", false},
        // The role is what carries the rights: the same user without it reads nothing.
        Direito{"sem_papel_nada", "NORVALE_GRAVADOR", "", "SELECT COUNT(*) FROM VEICULOS;", false},
        // A user holds its own role only.
        Direito{"papel_alheio_nada", "NORVALE_GRAVADOR", "TERVIA", "SELECT COUNT(*) FROM VEICULOS;", false},
        // The history store: the history tables, not the live positions, the registries or the users.
        Direito{"historico_sem_posicoes", HISTORICO,
                "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, TIPO) VALUES (1, 1, 'P');",
                false},
        Direito{"historico_sem_veiculos", HISTORICO, "UPDATE VEICULOS SET PLACA = 'X';", false},
        Direito{"historico_sem_usuarios", HISTORICO, "SELECT COUNT(*) FROM USUARIOS;", false},
        // The collection-status feeder reads history, never writes it.
        Direito{"status_coleta_sem_historico", STATUS_COLETA,
                "INSERT INTO RASTREAMENTO_HISTORICO (CODIGOVEICULO, CODIGODISPOSITIVO) VALUES (1, 1);", false},
        Direito{"status_coleta_sem_empresas", STATUS_COLETA, "SELECT COUNT(*) FROM EMPRESAS;", false},
        // The processing server: positions and alarms; the users' e-mail through the view only.
        Direito{
            "processos_dados", PROCESSOS,
            "INSERT INTO RASTREAMENTO_PERIODICO (CODIGOVEICULO, CODIGODISPOSITIVO, LATITUDE, TIPO) VALUES (1, 1, 1, 'P');\n"
            "DELETE FROM RASTREAMENTO_PERIODICO_TEMP;\n"
            "SELECT TOTAL_REMOVIDOS FROM APAGAR_PERIODICOS_VENCIDOS(1);\n"
            "SELECT EMAIL FROM CONSULTA_USUARIOS;",
            true},
        Direito{"processos_sem_senhas", PROCESSOS, "SELECT SENHA FROM USUARIOS;", false},
        Direito{"processos_sem_veiculos", PROCESSOS, "INSERT INTO VEICULOS (CODIGO, PLACA) VALUES (900, 'X');", false},
        Direito{"processos_sem_empresas", PROCESSOS, "UPDATE EMPRESAS SET ATIVA = 'F';", false},
        // The application server (role TERVIA): the registries its screens edit and soft-delete,
        // the history it reads; never the stores' buffers, rows deleted outright, the processing
        // server's purge, the schema.
        Direito{"cliente_dados", CLIENTE,
                "INSERT INTO VEICULOS (CODIGO, PLACA) VALUES (900, 'X');\n"
                "UPDATE EMPRESAS SET DESCRICAO = 'X' WHERE CODIGO = 1;\n"
                "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO;",
                true},
        Direito{"cliente_sem_posicoes_do_gravador", CLIENTE,
                "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, TIPO) VALUES (1, 1, 'P');",
                false},
        Direito{"cliente_sem_escrever_historico", CLIENTE, "DELETE FROM RASTREAMENTO_HISTORICO;", false},
        Direito{"cliente_sem_apagar_empresas", CLIENTE, "DELETE FROM EMPRESAS;", false},
        Direito{"cliente_sem_apagar_usuarios", CLIENTE, "DELETE FROM USUARIOS;", false},
        Direito{"cliente_sem_limpeza_dos_processos", CLIENTE,
                "SELECT TOTAL_REMOVIDOS FROM APAGAR_PERIODICOS_VENCIDOS(1);", false},
        Direito{"cliente_sem_ddl", CLIENTE, "DROP TABLE LOGS_EQUIPAMENTOS;", false},
        // The operator tools: the log reprocessor's upserts of what the logs hold, the firmware
        // updater's reading of units; never the registries, the users, the live positions, nor
        // history rows other than through the procedure that adds them.
        Direito{"ferramentas_reprocessamento", FERRAMENTAS,
                "UPDATE OR INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, DATAHORA) VALUES "
                "(GEN_ID(GEN_TABELAS_REPOSITORIO, 1), 1, '2024-05-01 10:00:00') MATCHING (CODIGOVEICULO, DATAHORA);\n"
                "UPDATE ALARMES_TEMPOREAL SET HODOMETRO = HODOMETRO WHERE CODIGO = 0;\n"
                "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO;\n"
                "SELECT CONECTADO, STATUS_IGNICAO FROM DISPOSITIVOS WHERE CODIGO = 1;",
                true},
        Direito{"ferramentas_sem_empresas", FERRAMENTAS, "UPDATE EMPRESAS SET DESCRICAO = 'X' WHERE CODIGO = 1;",
                false},
        Direito{"ferramentas_sem_dispositivos", FERRAMENTAS, "UPDATE DISPOSITIVOS SET VERSAO_FW = '9';", false},
        Direito{"ferramentas_sem_senhas", FERRAMENTAS, "SELECT SENHA FROM USUARIOS;", false},
        Direito{"ferramentas_sem_posicoes", FERRAMENTAS, "DELETE FROM RASTREAMENTO_PERIODICO_TEMP;", false},
        Direito{"ferramentas_sem_apagar_historico", FERRAMENTAS, "DELETE FROM RASTREAMENTO_HISTORICO;", false},
        Direito{"ferramentas_sem_ddl", FERRAMENTAS, "DROP TABLE LOGS_EQUIPAMENTOS;", false}),
    [](const auto& i) { return std::string(i.param.nome); });
#undef GRAVADOR
#undef HISTORICO
#undef STATUS_COLETA
#undef PROCESSOS
#undef CLIENTE
#undef FERRAMENTAS

// The odometer factor of the vehicle editor: the newest two calibrations of a vehicle the
// company may see, or the reason there is none.
struct CasoFator {
  const char* nome;
  int veiculo;
  const char* esperado;  // RESULTADO x 1000, then MENSAGEM
};
void PrintTo(const CasoFator& c, std::ostream* os) { *os << c.nome; }

class FatorCalibragemBd : public ::testing::TestWithParam<CasoFator> {
protected:
  static void SetUpTestSuite() {
    banco_ = new fs::path(teste::NovoBancoEmbarcado("fator-calibragem"));
    std::string sql;
    // Company 1 sees its own vehicles 11 to 15 and vehicle 16 of company 2 (authorised); not 17.
    for (int v : {11, 12, 13, 14, 15}) sql += Veiculo(v, 1);
    sql += Veiculo(16, 2) + Veiculo(17, 2);
    sql +=
        "INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) VALUES (1, 16, 1, 'T');\n";
    sql +=
        "INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) VALUES (2, 17, 1, 'F');\n";
    int codigo = 0;
    const auto calibracao = [&](int v, const char* quando, int hodometro, int pulsos) {
      sql += "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) VALUES (" +
             std::to_string(++codigo) + ", " + std::to_string(v) + ", '" + quando + "', " + std::to_string(hodometro) +
             ", " + std::to_string(pulsos) + ");\n";
    };
    // 11: an older third calibration is not used; the newest by time was stored first.
    calibracao(11, "2026-01-03 10:00:00", 1500, 3000);
    calibracao(11, "2026-01-02 10:00:00", 1000, 2000);
    calibracao(11, "2026-01-01 10:00:00", 10, 9000);
    calibracao(12, "2026-01-01 10:00:00", 1000, 2000);
    calibracao(13, "2026-01-01 10:00:00", 1000, 2000);
    calibracao(13, "2026-01-02 10:00:00", 1500, 2000);
    calibracao(14, "2026-01-01 10:00:00", 1000, 2000);
    calibracao(14, "2026-01-02 10:00:00", 1000, 3000);
    for (int v : {16, 17}) {
      calibracao(v, "2026-01-01 10:00:00", 0, 0);
      calibracao(v, "2026-01-02 10:00:00", 250, 1000);
    }
    Sql(*banco_, sql + "COMMIT;\n");
  }
  static void TearDownTestSuite() {
    delete banco_;
    banco_ = nullptr;
  }
  static std::string Veiculo(int v, int empresa) {
    return "INSERT INTO VEICULOS (CODIGO, PLACA, CODIGOEMPRESA, APAGADO) VALUES (" + std::to_string(v) + ", 'NVF00" +
           std::to_string(v) + "', " + std::to_string(empresa) + ", 'F');\n";
  }
  static fs::path* banco_;
};
fs::path* FatorCalibragemBd::banco_ = nullptr;

TEST_P(FatorCalibragemBd, FatorOuMotivo) {
  const auto& c = GetParam();
  const auto linhas = Linhas(Sql(*banco_,
                                 "SET LIST ON;\nSELECT CAST(RESULTADO * 1000 AS INTEGER) AS R, MENSAGEM "
                                 "FROM ATUALIZARFATORCALIBRAGEMVEICULO(" +
                                     std::to_string(c.veiculo) + ", 1);\n"));
  std::string r;
  for (const auto& l : linhas) r += (r.empty() ? "" : " | ") + l;
  EXPECT_EQ(r, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FatorCalibragemBd,
    ::testing::Values(
        CasoFator{"DuasMaisNovas", 11, "R 500 | MENSAGEM"},
        CasoFator{"UmaSo", 12,
                  "R 0 | MENSAGEM São necessárias ao menos duas calibrações do hodômetro para calcular o fator."},
        CasoFator{"PulsosParados", 13,
                  "R 0 | MENSAGEM Os pulsos acumulados não aumentaram entre as duas últimas calibrações."},
        CasoFator{"HodometroParado", 14, "R 0 | MENSAGEM O hodômetro não aumentou entre as duas últimas calibrações."},
        CasoFator{"SemCalibracao", 15,
                  "R 0 | MENSAGEM São necessárias ao menos duas calibrações do hodômetro para calcular o fator."},
        CasoFator{"AutorizadoAEmpresa", 16, "R 250 | MENSAGEM"},
        CasoFator{"OutraEmpresaSemAutorizacao", 17, "R 0 | MENSAGEM Veículo não encontrado."}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(EsquemaBd, TextoAcentuadoIdaEVolta) {
  const auto banco = teste::NovoBancoEmbarcado("texto");
  const std::string texto = "Operação São João – €10 “aspas” ÀÉÎÕÜ ç";
  Sql(banco, "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO) VALUES (1, '" + texto + "', 'X');\nCOMMIT;\n");
  const auto linhas = Linhas(Sql(banco,
                                 "SET LIST ON;\nSELECT DESCRICAO, CHAR_LENGTH(DESCRICAO) AS N, "
                                 "OCTET_LENGTH(CAST(DESCRICAO AS VARCHAR(250) CHARACTER SET WIN1252)) AS B "
                                 "FROM EMPRESAS;\n"));
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0], "DESCRICAO " + std::string("Operação São João – €10 “aspas” ÀÉÎÕÜ ç"));
  EXPECT_EQ(linhas[1], "N 39");
  EXPECT_EQ(linhas[2], "B 39");  // one byte per character as stored
}

}  // namespace

namespace {

std::string Estado(const fs::path& banco) {
  std::string r;
  for (const auto& o : Catalogo(banco)) r += o + "\n";
  for (const auto& l :
       Linhas(Sql(banco, "SET LIST ON;\nSELECT VERSAO, DESCRICAO FROM VERSAO_BANCO ORDER BY VERSAO;\n")))
    r += l + "\n";
  return r;
}

TEST(MigracaoBd, BancoAtualNaoMudaENovaMigracaoEntraUmaVez) {
  const auto banco = teste::NovoBancoEmbarcado("migracao");
  const std::string antes = Estado(banco);
  Script("migrate " + Aspas(banco.string()));
  EXPECT_EQ(Estado(banco), antes);

  const fs::path pasta = teste::PastaTemporaria("migracoes");
  std::ofstream(pasta / "0900_teste.sql") << "CREATE TABLE TESTE_MIGRACAO (CODIGO INTEGER NOT NULL PRIMARY KEY);\n";
  const std::string env = "NORVALE_MIGRACOES=" + Aspas(pasta.string()) + " ";
  const auto r1 = Executar(env + Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " migrate " +
                               Aspas(banco.string()),
                           "");
  ASSERT_EQ(r1.rc, 0) << r1.saida;
  EXPECT_NE(r1.saida.find("applied 0900_teste.sql"), std::string::npos) << r1.saida;
  const std::string depois = Estado(banco);
  EXPECT_NE(depois.find("TABELA TESTE_MIGRACAO"), std::string::npos);
  EXPECT_NE(depois.find("VERSAO 900"), std::string::npos);
  const auto r2 = Executar(env + Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " migrate " +
                               Aspas(banco.string()),
                           "");
  ASSERT_EQ(r2.rc, 0) << r2.saida;
  EXPECT_EQ(Estado(banco), depois);
}

// Everything the catalogue compare does not see: each column's type, length, scale, nullability
// and default (views included), indexes with their columns, key constraints, triggers,
// procedure parameters and the rights granted (to roles, users, triggers and procedures). Two
// databases with equal descriptions hold the same schema.
std::string Descricao(const fs::path& banco) {
  const char* sql =
      "SET LIST ON;\n"
      "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || '/' || "
      "COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || '/' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || '/' || "
      "COALESCE(F.RDB$FIELD_SCALE, 0) || '/' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) || '/' || "
      "COALESCE(CAST(SUBSTRING(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) FROM 1 FOR 100) AS VARCHAR(100)), '-') AS C "
      "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
      "SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || ' ' || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' || "
      "COALESCE(I.RDB$INDEX_TYPE, 0) || ' ' || (SELECT CAST(LIST(TRIM(S.RDB$FIELD_NAME), ',') AS VARCHAR(500)) FROM "
      "(SELECT S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
      "ORDER BY S.RDB$FIELD_POSITION) S) AS I "
      "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
      "SELECT TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) || ' ' || "
      "COALESCE(TRIM(RDB$INDEX_NAME), '-') AS R FROM RDB$RELATION_CONSTRAINTS "
      "WHERE RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') ORDER BY 1;\n"
      "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(TRIM(RDB$RELATION_NAME), '-') || ' ' || RDB$TRIGGER_TYPE || ' ' || "
      "COALESCE(RDB$TRIGGER_INACTIVE, 0) AS T FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
      "SELECT TRIM(P.RDB$PROCEDURE_NAME) || '.' || TRIM(P.RDB$PARAMETER_NAME) || ' ' || P.RDB$PARAMETER_TYPE || ' ' || "
      "F.RDB$FIELD_TYPE AS P FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
      "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;\n"
      "SELECT DISTINCT TRIM(RDB$USER) || ' ' || RDB$USER_TYPE || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || "
      "TRIM(RDB$RELATION_NAME) || ' ' || RDB$OBJECT_TYPE || ' ' || COALESCE(TRIM(RDB$FIELD_NAME), '-') AS D "
      "FROM RDB$USER_PRIVILEGES WHERE RDB$USER <> 'SYSDBA' AND RDB$USER <> 'PUBLIC' ORDER BY 1;\n";
  std::string r;
  for (const auto& l : Linhas(Sql(banco, sql))) r += l + "\n";
  return r;
}

// Lines of `a` missing from `b` ("-") and of `b` missing from `a` ("+"): empty when both say the same.
std::string Diferencas(const std::string& a, const std::string& b) {
  auto conjunto = [](const std::string& t) {
    std::set<std::string> r;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) r.insert(l);
    return r;
  };
  const auto ca = conjunto(a), cb = conjunto(b);
  std::string r;
  for (const auto& l : ca)
    if (!cb.count(l)) r += "-" + l + "\n";
  for (const auto& l : cb)
    if (!ca.count(l)) r += "+" + l + "\n";
  return r;
}

// The schema as it was before the first of the current migrations (version 2), from the
// repository's history; empty when the history is not at hand (an export of the tree).
const char* const kCommitVersao2 = "892a04f27d21cfcb0bccb0235e6afb85fdc9e254";

// The old scripts (bd/ and database.sh of that commit) in a scratch folder, and a copy of a
// database they made: the made database is kept beside the schema templates of the test support,
// since making one takes seconds to minutes on a busy machine. Empty when the history is not at hand.
fs::path EsquemaAntigo(std::string& saida) {
  const fs::path pasta = teste::PastaTemporaria("esquema-antigo");
  const auto r = Executar("(git -C " + Aspas(teste::DiretorioFontes().string()) + " archive " + kCommitVersao2 +
                              " bd scripts/database.sh | tar -x -C " + Aspas(pasta.string()) + ")",
                          "");
  saida = r.saida;
  if (r.rc != 0 || !fs::exists(pasta / "scripts" / "database.sh")) return {};
  return pasta;
}

fs::path BancoAntigo(const fs::path& antigo, const fs::path& destino) {
  const fs::path modelos = fs::temp_directory_path() / "norvale-modelos";
  fs::create_directories(modelos);
  const fs::path modelo = modelos / (std::string("versao2-") + kCommitVersao2 + ".fdb");
  if (!fs::exists(modelo)) {
    const fs::path temp = modelos / ("criando-versao2-" + std::to_string(::getpid()) + ".fdb");
    fs::remove(temp);
    const auto r =
        Executar(Aspas((antigo / "scripts" / "database.sh").string()) + " create " + Aspas(temp.string()), "");
    EXPECT_EQ(r.rc, 0) << r.saida;
    if (r.rc != 0) return {};
    fs::rename(temp, modelo);
  }
  fs::copy_file(modelo, destino);
  return destino;
}

// A database made and seeded by the old scripts, holding rows on the roads the migrations touch,
// ends up, once migrated, with the schema a fresh database has, and keeps its rows.
TEST(MigracaoBd, BancoAntigoComLinhasMigradoIgualAoNovo) {
  std::string saida;
  const fs::path antigo = EsquemaAntigo(saida);
  if (antigo.empty()) GTEST_SKIP() << "repository history not available: " << saida;
  const fs::path banco = BancoAntigo(antigo, teste::PastaTemporaria("migracao-antigo") / "antigo.fdb");
  ASSERT_FALSE(banco.empty());
  const std::string var = "FB_DIR=" + Aspas((teste::PastaTemporaria("migracao-antigo-var")).string()) + " ";
  const auto semear =
      Executar(var + Aspas((antigo / "scripts" / "database.sh").string()) + " seed " + Aspas(banco.string()), "");
  ASSERT_EQ(semear.rc, 0) << semear.saida;
  Sql(banco,
      "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_GMT, TIPO) "
      "VALUES (2147483000, 1, 1, '2024-05-01 13:00:00', 'P');\n"
      "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, TIPO) VALUES (2147483001, 1, 1, 'P');\n"
      "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO) VALUES (2147483002, 1, 1);\n"
      "INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR) VALUES (2147483002, 'T1', '1');\n"
      "INSERT INTO RASTREAMENTO_HISTORICO_RFID (CODIGO_RASTREAMENTO_HISTORICO, RFID) VALUES (2147483002, 'TAG€');\n"
      "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO) VALUES (10, 1);\n"
      "INSERT INTO COMANDOS_RESPOSTAS (CODIGO, CODIGOCOMANDODISPOSITIVO, RETORNO) VALUES (11, 10, 'R');\n"
      "INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, ALARME) VALUES (1, 1);\n"
      "INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, ALARME) VALUES (2, 0);\n"
      "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA) VALUES (1, 123);\n"
      "INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO) VALUES (1, 'V');\n"
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CONTROLE_ESPERADO) VALUES (2147483100, 12);\n"
      "COMMIT;\n");

  const auto r = Executar(ComandoScript("migrate " + Aspas(banco.string())), "");
  ASSERT_EQ(r.rc, 0) << r.saida;
  // "-": as migrated, "+": as made fresh.
  EXPECT_EQ(Diferencas(Descricao(banco), Descricao(teste::NovoBancoEmbarcado("migracao-novo"))), "");
  EXPECT_EQ(Diferencas(Estado(banco), Estado(teste::NovoBancoEmbarcado("migracao-novo-estado"))), "");

  const auto linhas = Linhas(Sql(banco,
                                 "SET LIST ON;\n"
                                 "SELECT CODIGO, CODIGOULTIMOPERIODICO FROM RASTREAMENTO_PERIODICO_PENDENTE;\n"
                                 "SELECT CODIGOHISTORICO FROM RASTREAMENTO_HISTORICO_INFO;\n"
                                 "SELECT RFID FROM RASTREAMENTO_HISTORICO_RFID;\n"
                                 "SELECT CODIGOCOMANDODISPOSITIVO FROM COMANDOS_RESPOSTAS;\n"
                                 "SELECT ALARME FROM HODOMETROFALHAS ORDER BY CODIGOVEICULO;\n"
                                 "SELECT CODIGOSISTEMA FROM LOCALIZACAO;\n"
                                 "SELECT APAGADO FROM VINCULACOES_TABELAS;\n"
                                 "SELECT CONTROLE_ESPERADO FROM SETORES_REALIZADOS WHERE CODIGO = 2147483100;\n"));
  EXPECT_EQ(linhas, (std::vector<std::string>{"CODIGO 2147483000", "CODIGOULTIMOPERIODICO 2147483001",
                                              "CODIGOHISTORICO 2147483002", "RFID TAG€", "CODIGOCOMANDODISPOSITIVO 10",
                                              "ALARME T", "ALARME F", "CODIGOSISTEMA 123", "APAGADO F",
                                              "CONTROLE_ESPERADO 12"}));
  // The widened keys take values past 2^31 after the migration.
  Sql(banco,
      "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGO_PENDENCIA) VALUES (9000000000, 3000000000);\nCOMMIT;\n");
  EXPECT_EQ(Linhas(Sql(banco,
                       "SET LIST ON;\nSELECT CODIGO_PENDENCIA FROM RASTREAMENTO_HISTORICO WHERE CODIGO = "
                       "9000000000;\n")),
            std::vector<std::string>{"CODIGO_PENDENCIA 3000000000"});
  // A tag byte Windows-1252 leaves undefined (0x81, as U+0081) is kept.
  EXPECT_EQ(Linhas(Sql(banco,
                       "INSERT INTO RASTREAMENTO_HISTORICO_RFID (CODIGO_RASTREAMENTO_HISTORICO, RFID) VALUES "
                       "(9000000000, _UTF8 x'C281');\nCOMMIT;\nSET LIST ON;\nSELECT CAST(RFID AS VARCHAR(256) "
                       "CHARACTER SET OCTETS) AS B FROM RASTREAMENTO_HISTORICO_RFID WHERE "
                       "CODIGO_RASTREAMENTO_HISTORICO = 9000000000;\n")),
            std::vector<std::string>{"B C281"});
}

TEST(SementeBd, FrotaDeDemonstracaoRepetivelESenhasComSal) {
  const auto banco = teste::NovoBancoEmbarcado("semente");
  const fs::path var = teste::PastaTemporaria("semente-var");
  const std::string cmd = "FB_DIR=" + Aspas(var.string()) + " " +
                          Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " seed " +
                          Aspas(banco.string());
  const char* consulta =
      "SET LIST ON;\n"
      "SELECT (SELECT CAST(LIST(IDENTIFICADOR, ',') AS VARCHAR(200)) FROM (SELECT IDENTIFICADOR FROM TIPOS_DISPOSITIVOS ORDER BY 1)) AS TIPOS,\n"
      "  (SELECT COUNT(*) FROM VEICULOS V JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F'\n"
      "     JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO WHERE D.NUMERO_SERIE SIMILAR TO 'N[0-9]{7}'\n"
      "     AND D.NUMERO_SERIE BETWEEN 'N0000001' AND 'N0000100') AS FROTA,\n"
      "  (SELECT COUNT(DISTINCT SENHA) FROM USUARIOS WHERE SENHA STARTING WITH 'pbkdf2_sha256$210000$') AS SENHAS,\n"
      "  (SELECT GEN_ID(GEN_VEICULOS, 0) FROM RDB$DATABASE) AS GERADOR,\n"
      // what the device servers' time-zone table reads: companies on map zones, units through their group
      "  (SELECT COUNT(*) FROM EMPRESAS WHERE APAGADO = 'F' AND USAR_GMT_OPERACAO = 'F' AND GMT_DEFAULT = -3) AS EMPRESAS_FUSO,\n"
      "  (SELECT COUNT(DISTINCT D.NUMERO_SERIE) FROM DISPOSITIVOS D\n"
      "     JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T'\n"
      "     JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F'\n"
      "     JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGODISPOSITIVO = D.CODIGO AND GCV.CODIGOVEICULO = VD.CODIGOVEICULO\n"
      "     JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES\n"
      "     JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F'\n"
      "     JOIN EMPRESAS E ON E.CODIGO = O.CODIGOEMPRESA WHERE D.APAGADO = 'F') AS VEICULOS_FUSO,\n"
      // what the store's real-time cache reads
      "  (SELECT COUNT(*) FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS_INFO_HISTORICOS DIH\n"
      "     ON DIH.CODIGODISPOSITIVO = VD.CODIGODISPOSITIVO WHERE VD.REMOVIDO = 'F') AS TEMPO_REAL,\n"
      "  (SELECT CAST(LIST(RESPOSTACOMANDO, ',') AS VARCHAR(100)) FROM (SELECT DC.RESPOSTACOMANDO FROM DISPOSITIVOS_COMANDOS DC\n"
      "     JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '00'\n"
      "     WHERE DC.APAGADO = 'F' AND DC.INATIVO = 'F' ORDER BY 1)) AS COMANDOS,\n"
      // the menu items each demonstration user's type holds, and whether the operator lacks user admin
      "  (SELECT COUNT(*) FROM PERMISSOES P JOIN PERFIL F ON F.CODIGO = P.CODIGOPERFIL JOIN USUARIOS U\n"
      "     ON U.CODIGOTIPOUSUARIO = P.CODIGOTIPOUSUARIO WHERE U.NOME = 'ADMIN') AS MENUS_ADMIN,\n"
      "  (SELECT COUNT(*) FROM PERMISSOES P JOIN PERFIL F ON F.CODIGO = P.CODIGOPERFIL JOIN USUARIOS U\n"
      "     ON U.CODIGOTIPOUSUARIO = P.CODIGOTIPOUSUARIO WHERE U.NOME = 'OPERADOR' AND F.TIPOMENU = 'T' AND F.TAG IN (24, 12)) AS MENUS_OPERADOR\n"
      "FROM RDB$DATABASE;\n"
      "SELECT NOME, SENHA FROM USUARIOS ORDER BY CODIGO;\n";
  ASSERT_EQ(Executar(cmd, "").rc, 0);
  const std::string primeira = Sql(banco, consulta);
  const auto r = Executar(cmd, "");
  ASSERT_EQ(r.rc, 0) << r.saida;
  EXPECT_EQ(Sql(banco, consulta), primeira);  // a second run changes nothing
  const auto linhas = Linhas(primeira);
  ASSERT_GE(linhas.size(), 4u);
  EXPECT_EQ(linhas[0], "TIPOS 00,10,11,12,13,14,28,31,70");
  EXPECT_EQ(linhas[1], "FROTA 100");
  EXPECT_EQ(linhas[2], "SENHAS 3");  // each user its own salt, the operating company's administrator too
  EXPECT_EQ(linhas[3], "GERADOR 100");
  ASSERT_GE(linhas.size(), 10u);
  EXPECT_EQ(linhas[4], "EMPRESAS_FUSO 1");
  EXPECT_EQ(linhas[5], "VEICULOS_FUSO 100");
  EXPECT_EQ(linhas[6], "TEMPO_REAL 100");
  EXPECT_EQ(linhas[7], "COMANDOS AEV,BAL,CAL,CIM,COM,EMC,EST,OBM");
  // every menu item but "Sistema" (110), the lists' 104 functionalities, the batch editor's entry
  // with its 3 buttons, the tracking screens' 46 entries and the 95 of the vehicle screen's map
  // menu, the sector screen's items and columns and passage control
  EXPECT_EQ(linhas[8], "MENUS_ADMIN 359");
  EXPECT_EQ(linhas[9], "MENUS_OPERADOR 1");  // tracking yes, user registry no
  std::ifstream arquivo(var / "demo.password");
  std::string senha;
  std::getline(arquivo, senha);
  ASSERT_FALSE(senha.empty());
  EXPECT_EQ(primeira.find(senha), std::string::npos);  // never stored in clear
}

}  // namespace

namespace {

// Two companies' sectors: S01 and S02 of company 1, S09 of company 2, SX a short name both use,
// and a deleted sector of company 2 named S02.
const char* const kSetoresDuasEmpresas =
    "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (10, 1, 'M1', 'F');\n"
    "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (20, 2, 'M2', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (100, 10, 'S01', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (101, 10, 'S02', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (102, 10, 'SX', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (200, 20, 'S09', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (201, 20, 'SX', 'F');\n"
    "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, APELIDO, APAGADO) VALUES (202, 20, 'S02', 'T');\n";

// One batch per case (its code the case's), its orders' sectors in insertion order.
struct LoteEmpresa {
  int Lote;
  const char* Empresa;  // as written by the importer: "NULL" or a code
  std::vector<const char*> Areas;
  const char* Esperada;  // the batch's company afterwards, "" for none
};
const LoteEmpresa kLotes[] = {
    {1, "NULL", {"S09"}, "2"},
    {2, "NULL", {"NAO_EXISTE", "S02", "S01"}, "1"},  // an unknown sector leaves it for the next order
    {3, "NULL", {"SX"}, ""},                         // two companies' short name: left empty
    {4, "7", {"S01"}, "7"},                          // a company already there is kept
    {5, "NULL", {}, ""},
};

std::string EscreverLotes(bool comEmpresa) {
  std::string sql;
  for (const auto& l : kLotes) {
    sql += "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, PROCESSADO" + std::string(comEmpresa ? ", CODIGOEMPRESA" : "") +
           ") VALUES (" + std::to_string(l.Lote) + ", 'F'" + (comEmpresa ? std::string(", ") + l.Empresa : "") + ");\n";
    for (const char* a : l.Areas)
      sql += "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGOLOTE, AREA) VALUES (" + std::to_string(l.Lote) + ", '" + a +
             "');\n";
  }
  return sql + "COMMIT;\n";
}

std::vector<std::string> EmpresasDosLotes(const fs::path& banco) {
  return Linhas(Sql(banco,
                    "SET LIST ON;\nSELECT CODIGO, COALESCE(CODIGOEMPRESA, '') AS E FROM ROTEIRIZADOR_LOTES "
                    "ORDER BY CODIGO;\n"));
}

std::vector<std::string> Esperadas() {
  std::vector<std::string> r;
  for (const auto& l : kLotes) {
    r.push_back("CODIGO " + std::to_string(l.Lote));
    r.push_back(std::string("E ") + l.Esperada);
    if (r.back() == "E ") r.back() = "E";
  }
  return r;
}

TEST(LotesRoteirizadorBd, PrimeiraOrdemPreencheAEmpresaDoLote) {
  const auto banco = teste::NovoBancoEmbarcado("lotes-empresa");
  Sql(banco, std::string(kSetoresDuasEmpresas) + EscreverLotes(true));
  EXPECT_EQ(EmpresasDosLotes(banco), Esperadas());
}

// Batches imported before the column existed get their company from their orders' sectors, and
// the trigger fills the batches imported after.
TEST(LotesRoteirizadorBd, MigracaoPreencheOsLotesExistentes) {
  const auto banco = teste::NovoBancoEmbarcado("lotes-empresa-migracao");
  Sql(banco,
      "DROP TRIGGER AI_ROTEIRIZADOR_LOTES_OS;\nDROP INDEX IX_ROTEIRIZADOR_LOTES_0;\nCOMMIT;\n"
      "ALTER TABLE ROTEIRIZADOR_LOTES DROP CODIGOEMPRESA;\nDELETE FROM VERSAO_BANCO WHERE VERSAO = 58;\nCOMMIT;\n" +
          std::string(kSetoresDuasEmpresas) + EscreverLotes(false));
  const auto r = Executar(ComandoScript("migrate " + Aspas(banco.string())), "");
  ASSERT_EQ(r.rc, 0) << r.saida;
  EXPECT_NE(r.saida.find("applied 0058_roteirizador_lotes_empresa.sql"), std::string::npos) << r.saida;
  auto esperadas = Esperadas();
  esperadas[7] = "E 1";  // batch 4 had no company column to keep: its order's sector names company 1
  EXPECT_EQ(EmpresasDosLotes(banco), esperadas);

  Sql(banco,
      "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO) VALUES (9);\n"
      "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGOLOTE, AREA) VALUES (9, 'S09');\nCOMMIT;\n");
  EXPECT_EQ(Linhas(Sql(banco, "SET LIST ON;\nSELECT CODIGOEMPRESA FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 9;\n")),
            std::vector<std::string>{"CODIGOEMPRESA 2"});
}

// A database that stored two layouts of one user and screen keeps the newest of each pair, and
// takes no second one after the migration.
TEST(LayoutsBd, MigracaoDeixaOLayoutMaisNovoEUmPorTela) {
  const auto banco = teste::NovoBancoEmbarcado("layouts-migracao");
  Sql(banco,
      "ALTER TABLE USUARIOS_FORMULARIOS DROP CONSTRAINT UQ_USUARIOS_FORMULARIOS;\n"
      "DELETE FROM VERSAO_BANCO WHERE VERSAO = 127;\nCOMMIT;\n"
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, TAMANHO_CAMPOS) VALUES (1, 1, 'frmA', "
      "'velho');\n"
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, TAMANHO_CAMPOS) VALUES (5, 1, 'frmA', "
      "'novo');\n"
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, TAMANHO_CAMPOS) VALUES (3, 1, 'frmA', "
      "'meio');\n"
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, TAMANHO_CAMPOS) VALUES (2, 2, 'frmA', "
      "'outro');\n"
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, TAMANHO_CAMPOS) VALUES (4, 1, 'frmB', "
      "'b');\nCOMMIT;\n");
  const auto r = Executar(ComandoScript("migrate " + Aspas(banco.string())), "");
  ASSERT_EQ(r.rc, 0) << r.saida;
  EXPECT_NE(r.saida.find("applied 0127_layout_unico_por_usuario.sql"), std::string::npos) << r.saida;
  EXPECT_EQ(
      Linhas(Sql(banco,
                 "SET LIST ON;\nSELECT CODIGO, CAST(TAMANHO_CAMPOS AS VARCHAR(20)) AS T FROM USUARIOS_FORMULARIOS "
                 "ORDER BY CODIGO;\n")),
      (std::vector<std::string>{"CODIGO 2", "T outro", "CODIGO 4", "T b", "CODIGO 5", "T novo"}));
  const auto dupla = Executar(
      "ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8 " + Aspas(banco.string()),
      "INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO) VALUES (6, 1, 'frmB');\nCOMMIT;\n");
  EXPECT_NE(dupla.rc, 0);
  EXPECT_NE(dupla.saida.find("UQ_USUARIOS_FORMULARIOS"), std::string::npos) << dupla.saida;
  EXPECT_EQ(Linhas(Sql(banco, "SET LIST ON;\nSELECT COUNT(*) AS N FROM USUARIOS_FORMULARIOS;\n")),
            std::vector<std::string>{"N 3"});
}

}  // namespace
