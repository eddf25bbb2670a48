// The client's common routines: script texts, time and date checks, the mandatory-field box,
// duration texts, address texts, and the duplicate check against a real PonteCliente (local
// Firebird server, loopback TCP) carrying values with quotes as plain values.
#include <QApplication>
#include <QLineEdit>

#include <asio.hpp>

#include "cliente/base/FuncoesAuxiliares.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

// Gives the tests one QApplication for the whole run and checks the client's helper routines in
// two groups. The first group needs no database: it feeds tables of texts and values to pure
// functions, passes a callback in place of a message box, and uses a silent local port for the
// time-out. The second group uses the Duplicidade fixture, where rows are inserted first, a client
// then logs in, and the duplicate checks run over that client's connection.
class AmbienteQt : public ::testing::Environment {
public:
  void SetUp() override {
    // A platform already chosen in the environment wins; otherwise the tests run without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast SetUp; static storage does that.
    static int argc = 1;
    static char nome[] = "funcoes";
    static char* argv[] = {nome, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app.reset(); }
  std::unique_ptr<QApplication> app;
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] auto* const kAmbiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

TEST(FuncoesAuxiliares, TextosSimples) {
  // Each CR LF pair becomes one blank and the double quotes vanish, but a lone LF stays, which is
  // why the result ends in a blank and a line feed.
  EXPECT_EQ(cliente::LimparTextoJS("a\r\nb \"c\"\r\n\n"), "a b c \n");
  EXPECT_EQ(cliente::SemHifen("ABC"), "ABC");
  // A hyphen anywhere empties the whole text; it is not just cut out.
  EXPECT_EQ(cliente::SemHifen("AB-C"), "");
  const struct {
    const char* texto;
    bool hora, data;
  } casos[] = {{"  :  ", false, false},     {"8:05", false, false},      {"08:05", true, false},
               {"08 : 05", true, false},    {"08:05:09", true, false},   {"25:00", false, false},
               {"1/2/2024", false, false},  {"01/02/2024", false, true}, {"31/02/2024", false, false},
               {"01/02/2024 ", false, true}};
  // Each text goes through both checks, so a valid time must also fail as a date and the reverse.
  // Blanks around the colon or at the end are tolerated, but "8:05" and "1/2/2024" fail for want
  // of two digits.
  for (const auto& c : casos) {
    EXPECT_EQ(cliente::ValidaHora(c.texto), c.hora) << c.texto;
    EXPECT_EQ(cliente::ValidaData(c.texto), c.data) << c.texto;
  }
}

TEST(FuncoesAuxiliares, TemposEDuracoes) {
  const struct {
    double valor;
    const char *tempo, *duracao;
  } casos[] = {{5.0 / 86400, "05s", "05s"},
               {1.0 / 24, "01h 00s", "01h 00s"},
               {(2 * 3600 + 3 * 60 + 4) / 86400.0, "02h 03m 04s", "02h 03m 04s"},
               {2.5, "12h 00s", "2d 12h 00s"},
               {1.0, "00s", "00s"},
               {3.0, "00s", "3d "},
               {1.9, "21h 36m 00s", "1d 21h 36m 00s"}};
  for (const auto& c : casos) {
    // Values are in days, and FormatarTempo gets only the fraction. For 1.9 that is 0.9 of a day,
    // or 77760 seconds: 21h 36m 00s. In floating point the difference falls just below 0.9, so
    // cutting instead of rounding the seconds would give 21h 35m 59s.
    EXPECT_EQ(cliente::FormatarTempo(c.valor - std::trunc(c.valor)), c.tempo) << c.valor;
    EXPECT_EQ(cliente::FormatarDuracao(c.valor), c.duracao) << c.valor;
  }
}

TEST(FuncoesAuxiliares, TextoDoEndereco) {
  ServidorDataBase_Intf::TEndereco e;
  e.Endereco = "Rua A";
  e.Numero = "10";
  EXPECT_EQ(cliente::TextoEndereco(&e, true, "SP"), "Rua A, 10 - SP");
  // An empty street is reported as not located even with the flag false, and the number 10 is then
  // left out. "Sem nome" and the socket error below are replaced when the flag is true.
  e.Endereco = "";
  EXPECT_EQ(cliente::TextoEndereco(&e, false, "SP"), "Endereço não localizado - SP");
  e.Endereco = "Sem nome";
  EXPECT_EQ(cliente::TextoEndereco(&e, true, "SP"), "Endereço não localizado - SP");
  e.Endereco = "Socket Error # 10061";
  EXPECT_EQ(cliente::TextoEndereco(&e, true, "SP"), "Endereço não localizado - SP");
  EXPECT_EQ(cliente::TextoEndereco(&e, false, "SP"), "Socket Error # 10061, 10 - SP");  // not examined
  e.Endereco = "Error E:Connection Closed Gracefully..";
  // The flag does not catch every error text: this one passes through as if it were a street.
  EXPECT_EQ(cliente::TextoEndereco(&e, true, "SP"), "Error E:Connection Closed Gracefully.., 10 - SP");
}

TEST(FuncoesAuxiliares, CampoObrigatorio) {
  QLineEdit outro, edit;
  QStringList caixas;
  // Collects the texts in place of a real box, so the test can count them and never waits for a
  // click.
  auto informar = [&](const QString& t) { caixas << t; };
  // Blanks alone count as no value, while the blanks around "x" further down do no harm.
  edit.setText("   ");
  EXPECT_FALSE(cliente::ValidaCampoObrigatorio(&edit, "Descrição", informar));
  ASSERT_EQ(caixas.size(), 1);
  EXPECT_EQ(caixas[0], "Informar valor para o campo: \"Descrição\"");
  edit.setText(" x ");
  EXPECT_TRUE(cliente::ValidaCampoObrigatorio(&edit, "Descrição", informar));
  EXPECT_EQ(caixas.size(), 1);
}

// A map service that never answers: the address wait ends at the request time-out with its error
// instead of holding the screen for ever.
TEST(FuncoesAuxiliares, EnderecoSemRespostaTerminaNoLimite) {
  asio::io_context io;
  // Port 0 lets the system pick a free port. The listening socket lets connections complete
  // although nobody accepts them, so the wait is for an answer and not for a connection.
  asio::ip::tcp::acceptor mudo(io, {asio::ip::make_address("127.0.0.1"), 0});
  remoto::Canal canal(
      {.Host = "127.0.0.1", .Porta = mudo.local_endpoint().port(), .TempoLimite = std::chrono::milliseconds(300)});
  // Both passes share the channel, so the second also shows that an earlier time-out does not
  // change how the next request ends.
  for (bool primeiro : {true, false}) {
    try {
      cliente::BuscarEnderecoCoordenada(canal, primeiro, "SP", "Teste", -23.5, -46.6);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Timeout waiting for response");
    }
  }
}

class Duplicidade : public Servicos {
protected:
  const char* Nome() const override { return "cli_funcoes_dup"; }
  // The control-group list (menu item 16) for company 1's administrator type.
  void PrepararBanco() override {
    Executar(
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (17, 0, 'Grupos', 16, 'T', 'F')");
    // CODIGOPERFIL must match the CODIGO of the PERFIL row above, 17, which is not the same as its
    // TAG, 16.
    Executar("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 17)");
  }
};

TEST_F(Duplicidade, PedidoFixoComValoresLigados) {
  // The doubled quote is SQL's way of writing one, so the stored text is D'AGUA.
  Executar("INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (3, 'D''AGUA', 1, 'F')");
  Executar(
      "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (4, 'OUTRA EMPRESA', 2, 'F')");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // The last number is the code of the record being edited: D'AGUA is in row 3, so it is a
  // duplicate for code 0 but not for code 3. The value with OR 1=1 would match every row if it
  // were pasted into the SQL text; bound as a value, it matches none.
  const struct {
    const char *tabela, *coluna, *valor;
    int empresa, codigo;
    bool duplicado;
  } casos[] = {
      {"GRUPOSCONTROLE", "DESCRICAO", "D'AGUA", 1, 0, true},   // a quote is a plain value
      {"GRUPOSCONTROLE", "DESCRICAO", "D'AGUA", 1, 3, false},  // its own row
      {"GRUPOSCONTROLE", "DESCRICAO", "d'agua", 0, 0, false},  // exact comparison
      {"GRUPOSCONTROLE", "UPPER(DESCRICAO)", "D'AGUA", 0, 0, true},
      {"GRUPOSCONTROLE", "DESCRICAO", "' OR 1=1 --", 0, 0, false},
      {"TABELA_QUE_NAO_HA", "DESCRICAO", "X", 0, 0, false},           // not listed: nothing runs
      {"DISPOSITIVOS", "NUMERO_SERIE", "N0000100", 1, 0, false},      // no company column: not checked
      {"GRUPOSCONTROLE", "DESCRICAO", "OUTRA EMPRESA", 1, 0, false},  // another company's row
  };
  for (const auto& k : casos)
    EXPECT_EQ(cliente::VerificarDuplicidade(c.db, k.tabela, k.coluna, k.valor, k.empresa, k.codigo), k.duplicado)
        << k.coluna << " " << k.valor << " " << k.codigo;
}

TEST_F(Duplicidade, DescricaoDuplicadaNaTabelaRemotaFiltradaAqui) {
  Executar("INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (3, 'D''AGUA', 1, 'F')");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  auto db = std::make_shared<tabelas::RemoteAdapterDB>(c.canal);
  // Here the record's code comes before the company, the reverse of VerificarDuplicidade: 0, 1
  // means no record of its own in company 1, and 3, 1 leaves out row 3.
  EXPECT_TRUE(cliente::DescricaoDuplicada(db, "GruposControle.Browse", "D'AGUA", 0, 1));
  EXPECT_FALSE(cliente::DescricaoDuplicada(db, "GruposControle.Browse", "D'AGUA", 3, 1));
  // If its quotes ended the text inside a filter, CODIGO > '0' would match row 3 and the result
  // would be true.
  EXPECT_FALSE(cliente::DescricaoDuplicada(db, "GruposControle.Browse", "X' OR CODIGO > '0", 0, 1));
}

}  // namespace
}  // namespace teste_srv
