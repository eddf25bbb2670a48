// The screens' demonstration (scripts/database.sh demo) on a fresh seeded database: today has
// sector runs in every state with their compliance, forecast and active rows, pending and treated
// alarms, itineraries with stops and customers; the screens' own datasets read rows of it; the
// position generator drove ten vehicles through working days whose collection times agree with
// the burnt pacman points; and loading again changes nothing but the days still missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "servidores/dbclient/host/uEventosSetor.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {
namespace fs = std::filesystem;
using plataforma::bd::TBancoDados;
using plataforma::bd::TComando;
using plataforma::bd::TTransacao;

std::string Aspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// The local date the demonstration takes as today: the company's day (teste::HojeDemonstracao,
// the date scripts/database.sh hands the seed), never the database clock's.
std::string Hoje() { return "CAST('" + teste::HojeDemonstracao() + "' AS DATE)"; }

class Demonstracao : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    banco_ = new fs::path(teste::NovoBancoEmbarcado("demonstracao"));
    var_ = new fs::path(teste::PastaTemporaria("demonstracao-var"));
    Script("seed");
    // The moment of loading, as the demonstration reads the clock: the company's local time, asked
    // of the same date as scripts/database.sh asks.
    {
      FILE* f = ::popen("TZ=America/Sao_Paulo date '+%Y-%m-%d %H:%M:%S'", "r");
      ASSERT_NE(f, nullptr);
      char texto[64] = {};
      const size_t n = std::fread(texto, 1, sizeof texto - 1, f);
      ::pclose(f);
      std::string agora(texto, n);
      while (!agora.empty() && (agora.back() == '\n' || agora.back() == '\r')) agora.pop_back();
      carga_ = new std::string(agora);
    }
    Script("demo", 1);
  }
  static void TearDownTestSuite() {
    delete banco_;
    delete var_;
    delete carga_;
  }
  // database.sh on the suite's database; embedded, so no connection of the test may be open.
  static void Script(const std::string& acao, int dias = -1) {
    std::string cmd = "FB_DIR=" + Aspas(var_->string()) + " " +
                      Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " " + acao + " " +
                      Aspas(banco_->string());
    if (dias >= 0) cmd += " " + std::to_string(dias);
    cmd += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static TBancoDados Abrir() {
    return TBancoDados(plataforma::bd::ParametrosDeTextoConexao(
        plataforma::bd::LerTextoConexao(teste::TextoConexaoEmbarcado(*banco_))));
  }
  // Each query's first column of its first row as text ("" when there is no row).
  static std::vector<std::string> Valores(const std::vector<std::string>& consultas) {
    std::vector<std::string> r;
    TBancoDados b = Abrir();
    TTransacao t(b);
    for (const auto& sql : consultas) {
      TComando q(t, sql);
      q.Executar();
      r.push_back(q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsString() : "");
      q.Fechar();
    }
    t.Commit();
    return r;
  }
  static int64_t Numero(const std::string& sql) { return std::stoll(Valores({sql}).at(0)); }

  static fs::path* banco_;
  static fs::path* var_;
  static std::string* carga_;
};
fs::path* Demonstracao::banco_ = nullptr;
fs::path* Demonstracao::var_ = nullptr;
std::string* Demonstracao::carga_ = nullptr;

// Today's runs of the demonstration, one row each: executed (ended), active (collecting, part of
// its points burnt) and waiting (opened, nothing collected); each with today's compliance.
TEST_F(Demonstracao, SetoresDeHojeEmCadaEstado) {
  const std::string hoje = Hoje();
  const std::string runs =
      "SELECT SR.CODIGO, IIF(SR.DATAHORA_FIM IS NOT NULL, 'E', IIF(SC.CODIGO IS NULL, 'W', 'A')) AS ESTADO, "
      "(SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN P WHERE P.CODIGOCUMPRIMENTO = SR.CODIGO_SETORES_CUMPRIMENTO "
      "AND P.CUMPRIDO = 'T') AS QUEIMADOS, (SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN P WHERE "
      "P.CODIGOCUMPRIMENTO = SR.CODIGO_SETORES_CUMPRIMENTO) AS PONTOS FROM SETORES_REALIZADOS SR "
      "JOIN SETORES_CUMPRIMENTO C ON C.CODIGO = SR.CODIGO_SETORES_CUMPRIMENTO AND C.CODIGOSETOR = SR.CODIGOSETOR "
      "AND C.DATA_CUMPRIMENTO = SR.DATA_EXECUCAO LEFT JOIN SETORES_COLETA SC ON SC.CODIGOSETORREALIZADO = SR.CODIGO "
      "WHERE SR.DATA_EXECUCAO = " +
      hoje;
  const auto v = Valores({
      "SELECT COUNT(*) FROM (" + runs + ") WHERE ESTADO = 'E' AND QUEIMADOS > 0",
      "SELECT COUNT(*) FROM (" + runs + ") WHERE ESTADO = 'A' AND QUEIMADOS > 0 AND QUEIMADOS < PONTOS",
      "SELECT COUNT(*) FROM (" + runs + ") WHERE ESTADO = 'W' AND QUEIMADOS = 0 AND PONTOS > 0",
      "SELECT COUNT(*) FROM (" + runs + ")",
      // Open runs are the active sectors, on the statuses that open and start a collection.
      "SELECT COUNT(*) FROM SETORES_ATIVOS SA JOIN SETORES_REALIZADOS SR ON SR.CODIGO = SA.CODIGOSETOR_REALIZADO "
      "AND SR.DATAHORA_FIM IS NULL AND SR.CONTROLE = SA.CONTROLE JOIN OPERACOES_STATUS_SETORES S ON "
      "S.CODIGO = SA.CODIGOSTATUS AND (S.INICIA_SETOR = 'T' OR S.INICIA_COLETA = 'T') WHERE SA.DATA_EXECUCAO = " +
          hoje,
      // Collections that began have a forecast; an executed one closed its four partials.
      "SELECT COUNT(*) FROM SETORES_REALIZADOS SR JOIN SETORES_CUMPRIMENTO_PREVISAO F ON "
      "F.CODIGO_SETOR_CUMPRIMENTO = SR.CODIGO_SETORES_CUMPRIMENTO WHERE SR.DATA_EXECUCAO = " +
          hoje + " AND SR.DATAHORA_FIM IS NOT NULL AND F.PARCIAL4_FECHADA = 'T'",
      // The sectors' weekday agenda holds today for every run (a conforming opening).
      "SELECT COUNT(*) FROM SETORES_REALIZADOS SR WHERE SR.DATA_EXECUCAO = " + hoje +
          " AND SR.STATUS_ABERTURA = '0' AND EXISTS (SELECT 1 FROM OPERACOES_SETORES OS JOIN PERIODOS_VISITA_AGENDA A "
          "ON A.CODIGOPERIODOVISITA = OS.CODIGOAGENDA WHERE OS.CODIGOSETOR = SR.CODIGOSETOR AND "
          "DECODE(EXTRACT(WEEKDAY FROM SR.DATA_EXECUCAO), 0, A.DOMINGO, 1, A.SEGUNDA, 2, A.TERCA, 3, A.QUARTA, "
          "4, A.QUINTA, 5, A.SEXTA, A.SABADO) = 'T')",
  });
  EXPECT_EQ(v[0], "3") << "executed";
  EXPECT_EQ(v[1], "4") << "active";
  EXPECT_EQ(v[2], "2") << "waiting";
  EXPECT_EQ(v[3], "9");
  EXPECT_EQ(v[4], "6") << "active sectors";
  EXPECT_EQ(v[5], "3") << "forecasts with closed partials";
  EXPECT_EQ(v[6], "9") << "scheduled for today";

  // The application server's panel of a company's active sectors lists the open runs (it needs
  // each vehicle's last position and the drivers' status events of the control).
  TBancoDados b = Abrir();
  TTransacao t(b);
  TComando q(t, dbclient::sqlsetor::SetoresAtivos_ListaPorEmpresa);
  q.SetInteger("CODIGOEMPRESA", 1);
  q.Executar();
  int linhas = 0;
  while (q.Proximo()) ++linhas;
  q.Fechar();
  t.Commit();
  EXPECT_EQ(linhas, 6);
}

// Alarm configurations of operation 1 (a fence, a speed limit, an itinerary rule) applying to the
// demonstration's vehicles, and today's alarms: pending ones and treated ones with a justification.
TEST_F(Demonstracao, AlarmesEConfiguracoes) {
  const std::string hoje = Hoje();
  const auto v = Valores({
      "SELECT COUNT(*) FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME AND A.APAGADO = 'F' "
      "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES AND OT.CODIGOOPERACOES = 1 "
      "JOIN TIPOSUSUARIOS_EVENTOS TUE ON TUE.CODIGOOPERACOES = A.CODIGOOPERACOES AND "
      "TUE.CODIGODISPOSITIVOEVENTO = AE.CODIGOEVENTO WHERE (AE.ENTIDADE_SAINDO = 'T' AND EXISTS (SELECT 1 FROM "
      "ALARMES_EVENTOS_ENTIDADES E JOIN CERCASELETRONICAS C ON C.CODIGO = E.CODIGOVALOR WHERE "
      "E.CODIGOALARMESEVENTOS = AE.CODIGO AND E.CODIGOCATEGORIA = 1 AND E.CODIGOSUBCATEGORIA = 1)) OR "
      "AE.DESCRICAO_USUARIO LIKE 'VELOCIDADE%' OR (AE.ITINERARIO_TIPO >= 1 AND AE.ITINERARIO_VALOR >= 1)",
      "SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOALARMES IN (SELECT CODIGO FROM ALARMES "
      "WHERE CODIGOOPERACOES = 1)",
      "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'P' AND CAST(DATAHORA_ALARME AS DATE) = " + hoje,
      "SELECT COUNT(*) FROM VEICULOS_ALARMES A WHERE STATUS = 'F' AND CAST(DATAHORA_ALARME AS DATE) = " + hoje +
          " AND A.DATAHORA_TERMINO IS NOT NULL AND EXISTS (SELECT 1 FROM VEICULOS_ALARMES_JUSTIFICATIVA J "
          "WHERE J.CODIGOVEICULOSALARMES = A.CODIGO)",
  });
  EXPECT_EQ(v[0], "3") << "fence, speed and itinerary configurations";
  EXPECT_EQ(v[1], "10");
  EXPECT_GE(std::stoi(v[2]), 1) << "pending today";
  EXPECT_GE(std::stoi(v[3]), 1) << "treated today";
}

// The alarm configurations carry the levels the client knows (10, 20, 30): the panic button and
// the speeding are high, leaving the collection area medium, a point left behind low; the alarm
// monitor's level column reads them so.
TEST_F(Demonstracao, NiveisDosAlarmes) {
  std::vector<std::string> consultas;
  for (int codigo = 20001; codigo <= 20004; ++codigo)
    consultas.push_back("SELECT ALARME FROM ALARMES_EVENTOS WHERE CODIGO = " + std::to_string(codigo));
  EXPECT_EQ(Valores(consultas), (std::vector<std::string>{"20", "30", "10", "30"}))
      << "leaving the area, speeding, a point left behind, panic";
}

// Today's itineraries with their stops (customers), the operation's own itineraries, and the
// customers of the operation's types, each in a sector.
TEST_F(Demonstracao, ItinerariosEClientes) {
  const std::string hoje = Hoje();
  const auto v = Valores({
      "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS I WHERE I.APAGADO = 'F' AND CAST(I.DATA AS DATE) = " + hoje +
          " AND (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CLIENTES C JOIN CLIENTES X ON X.CODIGO = C.CODIGOCLIENTE "
          "WHERE C.CODIGOVEICULOITINERARIO = I.CODIGO) >= 3",
      "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CLIENTES C JOIN VEICULOS_ITINERARIOS I ON "
      "I.CODIGO = C.CODIGOVEICULOITINERARIO WHERE CAST(I.DATA AS DATE) = " +
          hoje + " AND C.DATAHORA_CHEGADA IS NOT NULL",
      "SELECT COUNT(*) FROM ITINERARIOS I WHERE I.CODIGOOPERACOES = 1 AND EXISTS (SELECT 1 FROM ITINERARIOS_CLIENTES C "
      "WHERE C.CODIGOITINERARIO = I.CODIGO)",
      "SELECT COUNT(*) FROM CLIENTES C JOIN OPERACOES_TIPOSCLIENTES OT ON OT.CODIGOTIPOCLIENTES = C.CODIGOCLIENTETIPOS "
      "AND OT.CODIGOOPERACOES = 1 JOIN CLIENTES_AREAS A ON A.CODIGOCLIENTE = C.CODIGO JOIN SETORES S ON "
      "S.CODIGO = A.CODIGOSETOR WHERE C.APAGADO = 'F' AND C.CODIGOEMPRESA = 1",
  });
  EXPECT_EQ(v[0], "2") << "today's itineraries with three stops or more";
  EXPECT_GE(std::stoi(v[1]), 1) << "stops already visited";
  EXPECT_EQ(v[2], "2");
  EXPECT_EQ(v[3], "30");
}

// Partner types and customers name their kind of person by one letter, "F" or "J": the main
// window's partner guard and the partner list ask for exactly that, so a spelled-out kind reads as
// no partner type at all.
TEST_F(Demonstracao, TipoPessoaPorUmaLetra) {
  const auto v = Valores({
      "SELECT COUNT(*) FROM TIPOS_PARCEIROS WHERE CODIGOEMPRESA = 1 AND APAGADO = 'F' AND TIPO_PESSOA = 'F'",
      "SELECT COUNT(*) FROM TIPOS_PARCEIROS WHERE CODIGOEMPRESA = 1 AND APAGADO = 'F' AND TIPO_PESSOA = 'J'",
      "SELECT COUNT(*) FROM TIPOS_PARCEIROS WHERE TIPO_PESSOA NOT IN ('F', 'J')",
      "SELECT COUNT(*) FROM CLIENTES WHERE TIPO_PESSOA NOT IN ('F', 'J')",
  });
  EXPECT_GE(std::stoi(v[0]), 1) << "natural-person partner types";
  EXPECT_GE(std::stoi(v[1]), 1) << "legal-person partner types";
  EXPECT_EQ(v[2], "0");
  EXPECT_EQ(v[3], "0");
}

// Every demonstration vehicle has what the screens ask of it: a calibration factor from before its
// first position (fleet statistics), average consumption and speed (route planner), and a type
// with a PNG map icon (fleet map). The operating company is not the demonstration customer and
// has an administrator of its own with a password.
TEST_F(Demonstracao, FrotaComOQueAsTelasPedem) {
  const auto v = Valores({
      "SELECT COUNT(*) FROM VEICULOS V WHERE V.CODIGOEMPRESA = 1 AND V.PLACA STARTING WITH 'NVD' AND NOT EXISTS "
      "(SELECT 1 FROM VEICULOS_FATORCALIBRAGEM F WHERE F.CODIGOVEICULO = V.CODIGO AND F.FATORCALIBRAGEM > 0 AND "
      "F.DATAHORA <= TIMESTAMP '2024-01-01 00:00:00')",
      "SELECT COUNT(*) FROM VEICULOS V WHERE V.CODIGOEMPRESA = 1 AND V.PLACA STARTING WITH 'NVD' AND "
      "(COALESCE(V.CONSUMOMEDIO, 0) <= 0 OR COALESCE(V.VELOCIDADEMEDIA, 0) <= 0)",
      "SELECT COUNT(*) FROM VEICULOS V LEFT JOIN TIPOS_VEICULOS T ON T.CODIGO = V.CODIGOTIPO WHERE V.CODIGOEMPRESA = "
      "1 AND V.PLACA STARTING WITH 'NVD' AND (T.ICONE IS NULL OR CAST(SUBSTRING(T.ICONE FROM 1 FOR 8) AS "
      "VARCHAR(8) CHARACTER SET OCTETS) <> x'89504E470D0A1A0A')",
      "SELECT COUNT(*) FROM VEICULOS WHERE CODIGOEMPRESA = 1 AND PLACA STARTING WITH 'NVD'",
      "SELECT E.CODIGO FROM USUARIOS U JOIN EMPRESAS E ON E.CODIGO = U.CODIGOEMPRESA JOIN TIPOS_USUARIOS T ON "
      "T.CODIGO = U.CODIGOTIPOUSUARIO WHERE E.APELIDO = 'NORVALE' AND U.NOME = 'ADMNORVALE' AND T.NIVEL_ACESSO = 0 AND "
      "U.SENHA IS NOT NULL",
  });
  EXPECT_EQ(v[0], "0") << "vehicles without a calibration factor";
  EXPECT_EQ(v[1], "0") << "vehicles without average consumption or speed";
  EXPECT_EQ(v[2], "0") << "vehicles whose type has no PNG icon";
  EXPECT_EQ(v[3], "100");
  EXPECT_EQ(v[4], "4000") << "the operating company's administrator";
}

// The types as an installation would hold them: the demonstration's OPERADOR is a dispatcher
// (tracking, the vehicle's screen and its alarm treatment, the alarm monitor's treatment, reports;
// no "Sistema", no user registry), its ADMIN holds all but "Sistema", and the operating company's
// administrator holds "Sistema" too.
TEST_F(Demonstracao, TiposComAsFuncionalidadesDoRastreamento) {
  const std::string abrirVeiculo =
      "F.TIPOMENU = 'F' AND F.TAG = 2 AND F.CODIGOPAI IN (SELECT CODIGO FROM PERFIL WHERE TIPOMENU = 'T' AND TAG = 25)";
  const std::string tratarNoVeiculo =
      "F.TIPOMENU = 'F' AND F.TAG = 2 AND F.CODIGOPAI IN (SELECT A.CODIGO FROM PERFIL A JOIN PERFIL Q ON Q.CODIGO = "
      "A.CODIGOPAI WHERE A.TIPOMENU = 'F' AND A.TAG = 2 AND Q.TIPOMENU = 'T' AND Q.TAG = 25)";
  const auto menu = [](int tag) { return "F.TIPOMENU = 'T' AND F.TAG = " + std::to_string(tag); };
  const auto coluna = [](int tag) {
    return "F.TIPOMENU = 'F' AND F.TAG = " + std::to_string(tag) +
           " AND F.CODIGOPAI IN (SELECT C.CODIGO FROM PERFIL C JOIN PERFIL Q ON Q.CODIGO = C.CODIGOPAI WHERE "
           "C.TIPOMENU = 'F' AND C.TAG = 0 AND Q.TIPOMENU = 'T' AND Q.TAG = 122)";
  };
  const auto funcao = [](int item, int tag) {
    return "F.TIPOMENU = 'F' AND F.TAG = " + std::to_string(tag) +
           " AND F.CODIGOPAI IN (SELECT CODIGO FROM PERFIL WHERE TIPOMENU = 'T' AND TAG = " + std::to_string(item) +
           ")";
  };
  struct Caso {
    const char *empresa, *usuario;
    std::string entrada;
    const char* nome;
    bool tem;
  } casos[] = {
      {"DEMO", "OPERADOR", abrirVeiculo, "Abrir Veículo", true},
      {"DEMO", "OPERADOR", tratarNoVeiculo, "the vehicle screen's Tratar Alarmes", true},
      {"DEMO", "OPERADOR", menu(242), "Tratar Alarmes deste Veículo", true},
      {"DEMO", "OPERADOR", menu(35), "Relatórios", true},
      {"DEMO", "OPERADOR", menu(48), "Sistema", false},
      {"DEMO", "OPERADOR", menu(12), "Cadastro de Usuários", false},
      {"DEMO", "ADMIN", tratarNoVeiculo, "the vehicle screen's Tratar Alarmes", true},
      {"DEMO", "ADMIN", menu(242), "Tratar Alarmes deste Veículo", true},
      {"DEMO", "ADMIN", menu(12), "Cadastro de Usuários", true},
      {"DEMO", "ADMIN", menu(48), "Sistema", false},
      {"NORVALE", "ADMNORVALE", menu(48), "Sistema", true},
      {"NORVALE", "ADMNORVALE", abrirVeiculo, "Abrir Veículo", true},
      // The vehicle screen's map menu: its commands, history and real time for the dispatcher, the
      // customer registry's changes for the administrators only.
      {"DEMO", "OPERADOR", menu(85), "the vehicle screen's Iniciar Tempo Real", true},
      {"DEMO", "OPERADOR", menu(87), "the vehicle screen's Obter Localização Atual", true},
      {"DEMO", "OPERADOR", menu(90), "the vehicle screen's Obter Histórico > Do Período", true},
      {"DEMO", "OPERADOR", menu(50), "the vehicle screen's Novo Cliente", false},
      {"DEMO", "ADMIN", menu(50), "the vehicle screen's Novo Cliente", true},
      {"DEMO", "ADMIN", menu(172), "the vehicle screen's Exportar Histórico > para XML", true},
      {"NORVALE", "ADMNORVALE", menu(85), "the vehicle screen's Iniciar Tempo Real", true},
      // The sector screen's grid columns below its "Colunas", its items, and passage control's.
      {"DEMO", "OPERADOR", coluna(9), "the sector grid's Placa column", true},
      {"DEMO", "OPERADOR", coluna(15), "the sector grid's Turno e Motorista column", true},
      {"DEMO", "ADMIN", coluna(17), "the sector grid's Manutenção column", true},
      {"NORVALE", "ADMNORVALE", coluna(1), "the sector grid's Situação column", true},
      {"DEMO", "OPERADOR", menu(126), "the sector screen's Visualizar Todos", true},
      {"DEMO", "OPERADOR", menu(311), "passage control's Verificar Passagem", true},
      {"DEMO", "OPERADOR", menu(310), "passage control's Remover Área", false},
      // The dispatcher's registries: read, not changed.
      {"DEMO", "OPERADOR", menu(4), "Cadastro de Cliente", true},
      {"DEMO", "OPERADOR", menu(15), "Cadastro de Veículos", true},
      {"DEMO", "OPERADOR", funcao(4, 4), "Cadastro de Cliente's Imprimir", true},
      {"DEMO", "OPERADOR", funcao(4, 1), "Cadastro de Cliente's Novo", false},
      {"DEMO", "OPERADOR", funcao(2, 2), "Empresas' Editar", false},
      {"DEMO", "ADMIN", funcao(2, 2), "Empresas' Editar", true},
  };
  std::vector<std::string> consultas;
  for (const auto& c : casos)
    consultas.push_back(
        "SELECT COUNT(*) FROM PERMISSOES P JOIN USUARIOS U ON U.CODIGOTIPOUSUARIO = "
        "P.CODIGOTIPOUSUARIO JOIN EMPRESAS E ON E.CODIGO = U.CODIGOEMPRESA JOIN PERFIL F ON F.CODIGO "
        "= P.CODIGOPERFIL WHERE E.APELIDO = '" +
        std::string(c.empresa) + "' AND U.NOME = '" + c.usuario + "' AND " + c.entrada);
  const auto v = Valores(consultas);
  for (size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(v[i], casos[i].tem ? "1" : "0")
        << casos[i].usuario << " of " << casos[i].empresa << ": " << casos[i].nome;
}

// Each entry of the menu tree once below its parent: a second copy of an entry is a second place a
// type's right may sit or be missing, and a screen that looks its functionalities up below its
// entry finds whichever copy comes first.
TEST_F(Demonstracao, MenuSemEntradasRepetidas) {
  EXPECT_EQ(Valores({"SELECT COALESCE(LIST(CODIGOPAI || '/' || TIPOMENU || TAG, ' '), '') FROM (SELECT CODIGOPAI, "
                     "TIPOMENU, TAG FROM PERFIL WHERE COALESCE(APAGADO, 'F') = 'F' GROUP BY 1, 2, 3 HAVING "
                     "COUNT(*) > 1)"})
                .at(0),
            "");
}

// The datasets the screens open on the demonstration answer rows for the company and its users.
TEST_F(Demonstracao, DatasetsDasTelasTemLinhas) {
  const auto& cat = tabelas::Catalogo::Embutido();
  struct Caso {
    const char* dataset;
    std::map<std::string, int> parametros;
    int minimo;
  };
  const std::vector<Caso> casos = {
      {"RastreamentoSetores.SetoresPermitidos", {{"CODIGOUSUARIO", 1}}, 20},
      {"RastreamentoSetores.SetoresPermitidos", {{"CODIGOUSUARIO", 2}}, 20},
      {"RastreamentoSetores.StatusSetores2", {{"CODIGOEMPRESA", 1}}, 9},
      {"AberturaManual.Setor", {{"CODIGOEMPRESA", 1}}, 20},
      {"AberturaManual.Status", {{"CODIGOEMPRESA", 1}}, 9},
      {"Clientes.Browse", {{"CODIGOEMPRESA", 1}}, 30},
  };
  TBancoDados b = Abrir();
  TTransacao t(b);
  for (const auto& c : casos) {
    const auto* d = cat.Dataset(c.dataset);
    ASSERT_NE(d, nullptr) << c.dataset;
    std::string sql = d->Sql;
    const auto w = sql.find("{Where}");
    if (w != std::string::npos) sql.replace(w, 7, "1 = 1");
    TComando q(t, sql);
    for (const auto& [nome, valor] : c.parametros) q.SetInteger(nome, valor);
    q.Executar();
    int linhas = 0;
    while (q.Proximo()) ++linhas;
    q.Fechar();
    EXPECT_GE(linhas, c.minimo) << c.dataset;
  }
  t.Commit();
}

// Today's runs name their driver alike in the sector verification and in every compliance report
// and screen: the demonstration's vehicles use the newer macro model, so the compliance reports
// read the driver from the field of the run's opening whose status carries the driver flag; the
// verification reads the older model's driver entry of the same opening.
TEST_F(Demonstracao, MotoristaDoSetorIgualEmTodasAsListas) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  TBancoDados b = Abrir();
  TTransacao t(b);
  TDateTime hoje = 0;
  std::map<int, std::string> motorista;  // vehicle -> its driver
  std::vector<int> setores;
  {
    TComando q(t, "SELECT CAST(" + Hoje() + " AS TIMESTAMP) FROM RDB$DATABASE");
    q.Executar();
    ASSERT_TRUE(q.Proximo());
    hoje = q.Campo(0u).AsDateTime();
    q.Fechar();
    TComando r(t, "SELECT CODIGOVEICULO, CODIGOSETOR FROM SETORES_REALIZADOS WHERE DATA_EXECUCAO = " + Hoje());
    r.Executar();
    while (r.Proximo()) {
      const int v = r.Campo(0u).AsInteger();
      motorista[v] = std::to_string(2 * v - 1);
      setores.push_back(r.Campo(1u).AsInteger());
    }
    r.Fechar();
  }
  ASSERT_EQ(motorista.size(), 9u);
  struct Caso {
    const char* dataset;
    const char* coluna;
    size_t veiculos;  // the runs each lists
  };
  for (const Caso& c :
       {Caso{"VerificacaoSetores.Listagem", "MOTORISTA", 9}, Caso{"CumprimentoSetor.Lista", "MOTORISTA", 9},
        Caso{"EntradaSaida.ListaSetores", "MOTORISTA", 3}, Caso{"Setores.VerificarColeta", "CODIGOMOTORISTA", 7}}) {
    const auto* d = cat.Dataset(c.dataset);
    ASSERT_NE(d, nullptr) << c.dataset;
    std::string sql = d->Sql;
    const auto w = sql.find("{Where}");
    if (w != std::string::npos) sql.replace(w, 7, "1 = 1");
    const bool porSetor = sql.find(":CODIGOSETOR") != std::string::npos;
    std::map<int, std::string> vistos;
    for (int setor : porSetor ? setores : std::vector<int>{0}) {
      TComando q(t, sql);
      q.SetInteger("CODIGOEMPRESA", 1);
      q.SetDateTime("DATA_EXECUCAO", hoje);
      if (porSetor)
        q.SetInteger("CODIGOSETOR", setor);
      else
        q.SetInteger("CODIGOUSUARIO", 1);
      q.Executar();
      while (q.Proximo()) {
        const int v = q.Campo("CODIGOVEICULO").AsInteger();
        const std::string m = q.Campo(c.coluna).AsString();
        EXPECT_EQ(m, motorista[v]) << c.dataset << ": vehicle " << v;
        vistos[v] = m;
      }
      q.Fechar();
    }
    EXPECT_EQ(vistos.size(), c.veiculos) << c.dataset;
  }
  t.Commit();
}

// The periodic positions report prints the stored address of each position (the map gateway's
// answer the reports keep): the demonstration's positions have theirs, on the streets the vehicle
// drove (its route's stretches, the garage's and the landfill's), in the demonstration's city.
TEST_F(Demonstracao, PosicoesDoRelatorioPeriodicoTemEndereco) {
  const auto* d = tabelas::Catalogo::EmbutidoRelatorio().Dataset("Periodicos.VeiculosPeriodicos");
  ASSERT_NE(d, nullptr);
  std::string sql = d->Sql;
  sql.replace(sql.find("{Where}"), 7, "1 = 1");
  TBancoDados b = Abrir();
  TTransacao t(b);
  std::map<std::string, int> ruas;  // the streets vehicle 1 drives
  {
    TComando q(t,
               "SELECT TRIM(T.RUA) FROM SETORES_ROTAS_TRECHOS T JOIN SETORES_ROTAS R ON R.CODIGO = T.CODIGOROTA AND "
               "R.ATIVO = 'T' WHERE R.CODIGOSETOR = 20001 UNION SELECT TRIM(ENDERECO) FROM REFERENCIAS WHERE CODIGO IN "
               "(20001, 20003)");
    q.Executar();
    while (q.Proximo()) ruas[q.Campo(0u).AsString()] = 0;
    q.Fechar();
  }
  ASSERT_GT(ruas.size(), 3u);
  // Yesterday's whole day and today's up to the loading, of vehicle 1 (its run of today executed).
  TComando p(t, "SELECT CAST(DATEADD(-1 DAY TO " + Hoje() + ") AS TIMESTAMP), CAST('" + *carga_ +
                    "' AS TIMESTAMP) FROM RDB$DATABASE");
  p.Executar();
  ASSERT_TRUE(p.Proximo());
  TComando q(t, sql);
  q.SetInteger("CODIGOEMPRESA", 1);
  q.SetInteger("CODIGO_VEICULO", 1);
  q.SetDateTime("DATA_INI", p.Campo(0u).AsDateTime());
  q.SetDateTime("DATA_FIM", p.Campo(1u).AsDateTime());
  p.Fechar();
  q.Executar();
  int linhas = 0, semEndereco = 0, foraDasRuas = 0;
  while (q.Proximo()) {
    ++linhas;
    const std::string rua = q.Campo("ENDERECO").AsString();
    if (rua.empty() || q.Campo("CIDADE").AsString() != "SAO PAULO" || q.Campo("UF").AsString() != "SP")
      ++semEndereco;
    else if (auto it = ruas.find(rua); it != ruas.end())
      ++it->second;
    else
      ++foraDasRuas;
  }
  q.Fechar();
  t.Commit();
  EXPECT_GT(linhas, 300);
  EXPECT_EQ(semEndereco, 0) << "of " << linhas << " positions";
  EXPECT_EQ(foraDasRuas, 0);
  for (const auto& [rua, n] : ruas) EXPECT_GT(n, 0) << rua;
}

// Ten vehicles worked yesterday's whole day: ignition on and off, moving positions 30 s apart in
// collection and on the way, stops, a growing odometer, the day's statistics; and today's burnt
// points of the active runs lie on the vehicle's positions at their burn times.
TEST_F(Demonstracao, HistoricoDePosicoesComViagens) {
  const std::string ontem = "DATEADD(-1 DAY TO " + Hoje() + ")";
  const std::string dia = "CAST(H.DATAHORA AS DATE) = " + ontem;
  const auto v = Valores({
      "SELECT COUNT(DISTINCT H.CODIGOVEICULO) FROM RASTREAMENTO_HISTORICO H WHERE " + dia,
      // Every vehicle: ignition off at the end, points in collection, moving and stopped ones.
      "SELECT COUNT(*) FROM (SELECT H.CODIGOVEICULO FROM RASTREAMENTO_HISTORICO H WHERE " + dia +
          " GROUP BY H.CODIGOVEICULO HAVING SUM(IIF(H.IGNICAO = 'F', 1, 0)) >= 1 AND SUM(IIF(H.IGNICAO = 'T', 1, 0)) "
          "> 100 AND SUM(IIF(H.EM_COLETA = 'T', 1, 0)) > 40 AND SUM(IIF(H.PARADO = 'T', 1, 0)) >= 5 AND "
          "MAX(H.HODOMETRO) - MIN(H.HODOMETRO) > 5000)",
      // Consecutive moving points of a vehicle are at most 30 s apart.
      "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO H WHERE " + dia +
          " AND H.PARADO = 'F' AND H.INTERVALO * 86400 > 30.5",
      // The odometer never goes back.
      "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO H JOIN RASTREAMENTO_HISTORICO N ON N.CODIGOVEICULO = "
      "H.CODIGOVEICULO AND N.CODIGO = H.CODIGO + 1 WHERE " +
          dia + " AND N.HODOMETRO < H.HODOMETRO",
      "SELECT COUNT(*) FROM ESTATISTICOS_ZORO Z JOIN ESTATISTICOS_ZORO_FAIXAVEL F ON F.CODIGO_ESTATISTICO_ZORO = "
      "Z.CODIGO WHERE CAST(Z.DATAHORA AS DATE) = " +
          ontem + " AND Z.HODOMETRO_PARCIAL > 5000",
      // Today's points burnt before the loading: each on a position of the vehicle at that time.
      "SELECT COUNT(*) || ':' || COALESCE(SUM(IIF(NOT EXISTS (SELECT 1 FROM RASTREAMENTO_HISTORICO H WHERE "
      "H.CODIGOVEICULO = P.CODIGOVEICULO AND H.DATAHORA = P.DATAHORA AND ABS(H.LATITUDE - P.LATITUDE) < 5 AND "
      "ABS(H.LONGITUDE - P.LONGITUDE) < 5), 1, 0)), 0) FROM SETORES_CUMPRIMENTO_PACMAN P JOIN SETORES_CUMPRIMENTO C ON "
      "C.CODIGO = P.CODIGOCUMPRIMENTO WHERE C.DATA_CUMPRIMENTO = " +
          Hoje() +
          " AND P.CUMPRIDO = 'T' "
          "AND P.DATAHORA <= CAST('" +
          *carga_ + "' AS TIMESTAMP)",
      // Each vehicle's last known position points at its newest history point.
      "SELECT COUNT(*) FROM VEICULOS_DISPOSITIVOS VD JOIN VEICULOSDISPOSITIVOS_PERIODICO VP ON VP.CODIGO = VD.CODIGO "
      "JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO = VP.CODIGOULTIMOPERIODICO WHERE VD.CODIGOVEICULO BETWEEN 1 AND 10 "
      "AND RP.DATAHORA_GMT = (SELECT MAX(H.DATAHORA_GMT) FROM RASTREAMENTO_HISTORICO H WHERE H.CODIGOVEICULO = "
      "VD.CODIGOVEICULO)",
  });
  EXPECT_EQ(v[0], "10");
  EXPECT_EQ(v[1], "10") << "trips of every vehicle";
  EXPECT_EQ(v[2], "0") << "moving points further apart than 30 s";
  EXPECT_EQ(v[3], "0") << "odometer going back";
  EXPECT_EQ(v[4], "10") << "yesterday's statistics";
  // (none burnt yet when loaded before the day's work began)
  EXPECT_TRUE(v[5].ends_with(":0")) << "burnt points without the position that burnt them: " << v[5];
  EXPECT_EQ(v[6], "10");
}

// Yesterday's moving positions carry the time they moved since the one before (a day fraction,
// as units report it) and their gap: the route statistics and the stops read them.
TEST_F(Demonstracao, PosicoesEmMovimentoTemTempoDeMovimento) {
  const std::string dia = "CAST(H.DATAHORA AS DATE) = DATEADD(-1 DAY TO " + Hoje() + ")";
  const auto v = Valores({
      "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO H WHERE " + dia + " AND H.PARADO = 'F' AND H.VELOCIDADE > 0",
      "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO H WHERE " + dia +
          " AND H.PARADO = 'F' AND H.VELOCIDADE > 0 AND NOT (H.TEMPOMOVIMENTO * 86400 BETWEEN 0.5 AND 30.5 AND "
          "ABS(H.INTERVALO - H.TEMPOMOVIMENTO) * 86400 < 0.5)",
      "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO H WHERE " + dia +
          " AND H.PARADO = 'T' AND H.INTERVALO * 86400 > 0.5 AND ABS(H.INTERVALO * 86400 - 300) > 0.5",
  });
  EXPECT_GT(std::stoi(v[0]), 100);
  EXPECT_EQ(v[1], "0") << "moving positions without their moving time";
  EXPECT_EQ(v[2], "0") << "stopped positions 5 minutes apart";
}

// Loading again changes nothing; asking for more days adds only those days; the generators of the
// tables the day's work fills stand past the demonstration's codes.
TEST_F(Demonstracao, CarregarDeNovoNaoMudaNadaEMaisDiasSoAcrescentam) {
  const std::vector<std::string> estado = {
      "SELECT COUNT(*) || ':' || SUM(CODIGO) FROM SETORES",
      "SELECT COUNT(*) || ':' || SUM(CODIGOPACMAN) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CUMPRIDO = 'T'",
      "SELECT COUNT(*) || ':' || MAX(CODIGO) FROM SETORES_REALIZADOS",
      "SELECT COUNT(*) || ':' || SUM(CODIGO) FROM VEICULOS_ALARMES",
      "SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CLIENTES",
      "SELECT COUNT(*) FROM CLIENTES",
      "SELECT COUNT(*) FROM ESCALAS_PROGRAMACAO",
      "SELECT COUNT(*) || ':' || MAX(CODIGO) FROM RASTREAMENTO_HISTORICO",
      "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO",
      "SELECT COUNT(*) FROM ESTATISTICOS_ZORO",
      "SELECT GEN_ID(GEN_VEICULOS_ALARMES, 0) || ':' || GEN_ID(GEN_SETORES_REALIZADOS, 0) || ':' || "
      "GEN_ID(GEN_SETORES_ATIVOS, 0) FROM RDB$DATABASE",
  };
  // Each past day gives every vehicle its start-of-shift macro, keyed by the generator.
  const std::string macros =
      "SELECT COUNT(*) || ':' || IIF(GEN_ID(GEN_MCR_FUNCOES, 0) >= MAX(CODIGO), 'T', 'F') FROM MCR_FUNCOES "
      "WHERE CODIGO > 21000";
  const auto antes = Valores(estado);
  Script("demo", 1);
  EXPECT_EQ(Valores(estado), antes);
  // The generators of the day's tables stand past the demonstration's codes.
  EXPECT_EQ(antes.back(), "20008:20009:20008");
  const std::string macrosAntes = Valores({macros}).at(0);
  EXPECT_EQ(macrosAntes.substr(macrosAntes.find(':')), ":T") << macrosAntes;

  // A day more: the day before yesterday, whole, for every vehicle with its statistics; the rest
  // as it was.
  const std::string dias =
      "SELECT COUNT(DISTINCT CAST(DATAHORA AS DATE)) FROM RASTREAMENTO_HISTORICO WHERE "
      "CODIGOVEICULO = 8";
  const int64_t diasAntes = Numero(dias);
  const int64_t estatisticosAntes = Numero("SELECT COUNT(*) FROM ESTATISTICOS_ZORO");
  Script("demo", 2);
  EXPECT_EQ(Numero(dias), diasAntes + 1);
  // Two statistics records a vehicle and day: at ignition and at the day's end.
  EXPECT_EQ(Numero("SELECT COUNT(*) FROM ESTATISTICOS_ZORO"), estatisticosAntes + 20);
  const std::string macrosDepois = Valores({macros}).at(0);
  EXPECT_EQ(macrosDepois, std::to_string(std::stoi(macrosAntes) + 10) + ":T");
  const auto depois = Valores(estado);
  for (size_t i = 0; i < estado.size(); ++i) {
    if (i == 7 || i == 9) continue;  // the positions and statistics grew
    EXPECT_EQ(depois[i], antes[i]) << estado[i];
  }
}

// The day laid again (DEMO_INICIO) over a database kept from earlier runs, whose history of today
// has the positions of the earlier day laid and a stray one: a point of an earlier live run, hours
// before the runs, from a unit counting far ahead. The runs' odometer and hour-meter readings are
// the unit's at each event, from the day's own positions, never that point's; and no run ends
// below its start. Positions kept from before they carried their address get it.
TEST(DemonstracaoDeNovo, LeiturasDosSetoresSaoAsDasPosicoesDoDia) {
  const fs::path banco = teste::NovoBancoEmbarcado("demonstracao-de-novo");
  const fs::path var = teste::PastaTemporaria("demonstracao-de-novo-var");
  // The company's clock at 23:30 whatever the hour here (its zone as database.sh reads it), so the
  // day's work up to the moments laid below is past and its positions are there.
  const std::time_t agora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&agora, &utc);
  int minutos = 23 * 60 + 30 - (utc.tm_hour * 60 + utc.tm_min);
  if (minutos < 0) minutos += 24 * 60;
  char fuso[32];
  std::snprintf(fuso, sizeof fuso, "DEMO-%02d:%02d", minutos / 60, minutos % 60);
  const auto script = [&](const std::string& acao, const std::string& inicio) {
    std::string cmd = "FB_DIR=" + Aspas(var.string()) + " FUSO_HORARIO=" + Aspas(fuso) +
                      (inicio.empty() ? "" : " DEMO_INICIO=" + inicio) + " " +
                      Aspas((teste::DiretorioFontes() / "scripts" / "database.sh").string()) + " " + acao + " " +
                      Aspas(banco.string()) + (acao == "demo" ? " 1" : "") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  };
  const auto abrir = [&] {
    return TBancoDados(
        plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(teste::TextoConexaoEmbarcado(banco))));
  };
  script("seed", "");
  script("demo", "22:00");
  // Run 1's vehicle: two hours before the run opened, an hour before it opens once laid again an
  // hour earlier. Run 2's: a minute before it opens then, the unit's count at its opening, which
  // the run's later events never read below.
  {
    TBancoDados b = abrir();
    TTransacao t(b);
    TComando q(
        t,
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, EM_COLETA, DATAHORA, "
        "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, IGNICAO, PARADO, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO) "
        "SELECT GEN_ID(GEN_RASTREAMENTO_HISTORICO, 1), SR.CODIGOVEICULO, SR.CODIGOVEICULO, 'F', "
        "DATEADD(X.MINUTOS MINUTE TO SR.DATAHORA_INICIO), DATEADD(X.MINUTOS + 180 MINUTE TO SR.DATAHORA_INICIO), "
        "SR.LATITUDE, SR.LONGITUDE, 0, 'T', 'T', (SELECT MAX(H.HODOMETRO) FROM RASTREAMENTO_HISTORICO H WHERE "
        "H.CODIGOVEICULO = SR.CODIGOVEICULO) + 1000000, 0, (SELECT MAX(H.HORIMETRO) FROM RASTREAMENTO_HISTORICO "
        "H WHERE H.CODIGOVEICULO = SR.CODIGOVEICULO) + 100000 FROM SETORES_REALIZADOS SR JOIN (SELECT 20001 "
        "AS RUN, -120 AS MINUTOS FROM RDB$DATABASE UNION ALL SELECT 20002, -61 FROM RDB$DATABASE) X ON X.RUN = "
        "SR.CODIGO");
    q.Executar();
    // Vehicle 1's positions as a database loaded before they carried their address kept them.
    TComando e(t,
               "DELETE FROM RASTREAMENTO_HISTORICO_END WHERE CODIGOHIST IN (SELECT CODIGO FROM "
               "RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 1)");
    e.Executar();
    t.Commit();
  }
  script("demo", "21:00");
  TBancoDados b = abrir();
  TTransacao t(b);
  // Each run's readings at its opening and at its last event, and the stray point's.
  TComando q(t,
             "SELECT SR.CODIGO, A.ODOMETRO, A.HORIMETRO, Z.ODOMETRO, Z.HORIMETRO, (SELECT MAX(H.HODOMETRO) FROM "
             "RASTREAMENTO_HISTORICO H WHERE H.CODIGOVEICULO = 1) FROM SETORES_REALIZADOS SR JOIN MCR_FUNCOES A ON "
             "A.CODIGO = 20000 + 10 * (SR.CODIGO - 20000) + 1 JOIN MCR_FUNCOES Z ON Z.CODIGO = (SELECT MAX(F.CODIGO) "
             "FROM MCR_FUNCOES F WHERE F.CODIGO BETWEEN A.CODIGO AND A.CODIGO + 2) WHERE SR.CODIGO BETWEEN 20001 AND "
             "20009 ORDER BY SR.CODIGO");
  q.Executar();
  int runs = 0;
  while (q.Proximo()) {
    ++runs;
    const int64_t run = q.Campo(0u).AsInt64();
    ASSERT_FALSE(q.Campo(1u).IsNull() || q.Campo(2u).IsNull() || q.Campo(3u).IsNull() || q.Campo(4u).IsNull())
        << "run " << run;
    EXPECT_GE(q.Campo(3u).AsInt64(), q.Campo(1u).AsInt64()) << "odometer, run " << run;
    EXPECT_GE(q.Campo(4u).AsInt64(), q.Campo(2u).AsInt64()) << "hour meter, run " << run;
    if (run == 20001) EXPECT_LT(q.Campo(1u).AsInt64(), q.Campo(5u).AsInt64()) << "run 1 opens on the stray point";
  }
  q.Fechar();
  // Laid again, the demonstration's own positions of vehicle 1 have their address back; the stray
  // point, another unit's, has none.
  TComando e(t,
             "SELECT SUM(IIF(H.SINALCELULAR = 25, 1, 0)), SUM(IIF(H.SINALCELULAR = 25 AND E.CODIGOHIST IS NULL, 1, "
             "0)), SUM(IIF(H.SINALCELULAR IS NULL AND E.CODIGOHIST IS NOT NULL, 1, 0)) FROM RASTREAMENTO_HISTORICO H "
             "LEFT JOIN RASTREAMENTO_HISTORICO_END E ON E.CODIGOHIST = H.CODIGO WHERE H.CODIGOVEICULO = 1");
  e.Executar();
  ASSERT_TRUE(e.Proximo());
  EXPECT_GT(e.Campo(0u).AsInt64(), 300);
  EXPECT_EQ(e.Campo(1u).AsInt64(), 0) << "positions without their address";
  EXPECT_EQ(e.Campo(2u).AsInt64(), 0) << "the stray point with an address";
  e.Fechar();
  t.Commit();
  EXPECT_EQ(runs, 9);
}

}  // namespace
