// The macro reprocessor beside a store's folder: the store's own macro worker, run by the tool
// against a database served by the Firebird server, takes the terminal's lists found in a
// reader log; the tool's broker link is a private broker. The window on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include "ferramentas/reprocessadormacros/janela.h"
#include "plataforma/base/datahora.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

using namespace reprocessador;
using namespace teste_dbd;
using nlohmann::json;

namespace {

// The time holds colons of its own, so the line is not cut at its first colon. The space before
// the separator stays in `tempo`, the `]` closing the inner array does not end the body, and a
// trailing carriage return is dropped.
TEST(ReprocessadorLinha, SeparaHorarioECorpo) {
  std::string tempo, corpo;
  ASSERT_TRUE(SepararLinha("17/12/26 12:50:37.539 : Msg: Sender[A] Funcao[F] DataHora[x] - Texto[{\"a\":[1]}]\r", tempo,
                           corpo));
  EXPECT_EQ(tempo, "17/12/26 12:50:37.539 ");
  EXPECT_EQ(corpo, "{\"a\":[1]}");
  // A line with no `Texto[...]` part is refused through the return value.
  EXPECT_FALSE(SepararLinha("17/12/26 12:50:37.539 : sem corpo", tempo, corpo));
}

class Reprocessador : public GravadorComBroker<Reprocessador> {
protected:
  void SetUp() override {
    PrepararBanco("reprocessador_macros");
    Mobile_Intf::Registrar();
    // Vehicle 4 (unit N0000004) sends macros; terminal M0000001 is registered. Tree version 7,
    // checksum 4321: function 01 with the text field 0101.
    Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
    // Ties vehicle 4 to the group inserted just above, so that row has to exist first.
    Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO = 4");
    Executar(*banco,
             "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES "
             "(9701, 1, 'FATOR K', '$51')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR) "
             "VALUES (4, 3, TIMESTAMP '2026-12-16 10:00:00')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9501, "
             "'M0000001', 3, 'F')");
    // The stored packet starts at 7, above the 6 the first test expects at the end. That result
    // therefore needs a real write, and one that accepts a lower number.
    Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR) VALUES (9501, 7)");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (9701, 'STRING')");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS (CODIGO, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (9701, 'T', 9701)");
    // Version 7 and checksum 4321 are the pair that `Resposta` puts in VersaoArvore and CRC;
    // change them together.
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9701, 7, 4321, 'F', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO, STATUS, "
             "CAMPO_TABELA, VALOR) VALUES (9701, 9701, '01', 'F', 'ENTREGA', 'F', NULL, NULL, NULL)");
    // Position 0101 lies under function 01 and is the IdCampo sent by `Resposta`. Its field is of
    // type STRING through the two 9701 rows above, and the tests look for the typed text in
    // VALOR_STRING.
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO, STATUS, "
             "CAMPO_TABELA, VALOR) VALUES (9702, 9701, '0101', 'C', 'NOME CLIENTE', 'F', NULL, 9701, NULL)");
    // The broker's credentials, port and address are written and saved before the data module is
    // created and the server started.
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.Salvar();
    TOpcoes o;
    o.PausaCriacao = std::chrono::milliseconds(0);
    frm = std::make_unique<TfrmPrincipal>();
    // The window takes ownership of the data module, so resetting `frm` ends both.
    frm->DefinirDM(std::make_unique<TdmPrincipal>(o));
    // A fatal failure here or in the wait below makes GoogleTest skip the test body, while
    // TearDown still runs.
    ASSERT_EQ(frm->DM()->LigarServidor(), std::chrono::milliseconds(10000));
    // Startup finishes in the background. The worker is fetched again on each poll because it may
    // not be registered yet, and lists are processed only once it is connected and has loaded at
    // least one vehicle.
    ASSERT_TRUE(Aguardar([&] {
      auto w = dbd::Registro().MacrosInformarDados();
      return w && w->Conectado() && w->QuantidadeVeiculos() >= 1;
    }));
  }
  void TearDown() override {
    // The window and its data module go before the base's teardown, since they work with the
    // database and broker that the base provides.
    frm.reset();
    GravadorComBroker<Reprocessador>::TearDown();
  }
  // One answer of terminal `mobile` behind N0000004, download number `baixa`, typing `nome`.
  static json Resposta(const std::string& mobile, int baixa, const std::string& nome) {
    // Each download number adds one minute, a day having 1440: number 6 gives 10:06 GMT, and
    // DataHora, three hours earlier, 07:06. IDPacote is 7 + `baixa`, so it differs from IDBaixa
    // and a check can tell which of the two was stored.
    const double t = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0) + baixa / 1440.0;
    return {{"NumeroSerieAVL", "N0000004"},
            {"NumeroSerieMobile", mobile},
            {"VersaoArvore", "7"},
            {"CRC", 4321},
            {"IDFuncao", "01"},
            {"IDPacote", 7 + baixa},
            {"IDBaixa", baixa},
            {"DataHora", t - 3.0 / 24},
            {"DataHoraGMT", t},
            {"Latitude", -23500000},
            {"Longitude", -46600000},
            {"Hodometro", 0},
            {"Sessao", "42"},
            {"ListaCampos", json::array({{{"IdCampo", "0101"}, {"ValorCampo", nome}}})}};
  }
  // A reader log line of the store as its broker reader writes it.
  static std::string Linha(const std::string& funcao, const json& corpo) {
    // The text before the first " : " is what the tool reports as the log time, trailing space
    // included. The function name and the body vary because the tool filters on them.
    return "16/12/26 10:05:00.123 : Msg: Sender[TecladoQuorel] ID[0001] TempoLeituraStomp[001] "
           "TopicoResposta[TecladoQuorel] Funcao[" +
           funcao + "] DataHora[2026-12-16 10:05:00.100] - Texto[" + corpo.dump() + "]\r\n";
  }
  // `respostas` is normally an array; the line for the other function passes a single object,
  // which does not matter because that line is ignored.
  static json Lista(bool tipoBaixa, const json& respostas) {
    return {{"Dispositivo", "10"},
            {"Tecnologia", "10"},
            {"TunelOrigem", "01"},
            {"TipoBaixa", tipoBaixa},
            {"ListaDados", respostas}};
  }
  int64_t Repositorio() { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO = 4"); }
  std::string TextoLog() { return teste_msg::LerLogs(pasta / "Logs"); }

  std::unique_ptr<TfrmPrincipal> frm;
};

// Three lists of the terminal, one of them not a download: the two downloads reach the macro
// worker and are stored as when the store takes them (a ":null," member read as an empty text);
// another function and another terminal are ignored. A second line of the same answer is not
// needed to prove the order: the packet row ends at the last download.
TEST_F(Reprocessador, ListasDoTerminalChegamAoProcessadorDeMacros) {
  std::string primeira =
      Linha("InformarListaDadosMacro",
            Lista(true, json::array({Resposta("M0000001", 1, "UM"), Resposta("M0000001", 2, "DOIS")})));
  // The search relies on `dump()` writing no spaces and sorting the keys, which puts a comma after
  // Sessao. Only the first match, in download 1, is changed; the 14 replaced characters are the
  // whole member with its comma.
  const auto p = primeira.find("\"Sessao\":\"42\",");
  ASSERT_NE(p, std::string::npos);
  primeira.replace(p, 14, "\"Sessao\":null,");
  const auto arquivo = pasta / "leitor.log";
  teste::GravarArquivo(
      arquivo, primeira + Linha("InformarListaDadosMacro", Lista(false, json::array({Resposta("M0000001", 3, "X")}))) +
                   Linha("InformarDadosMacro", Lista(true, Resposta("M0000001", 4, "Y"))) +
                   Linha("InformarListaDadosMacro", Lista(true, json::array({Resposta("M0000002", 5, "Z")}))) +
                   Linha("InformarListaDadosMacro", Lista(true, json::array({Resposta("M0000001", 6, "SEIS")}))));
  frm->edtCaminho->setText(QString::fromStdString(arquivo.string()));
  frm->edtNumeroSerie->setText("M0000001");
  EXPECT_EQ(frm->Processar().toStdString(), "");
  EXPECT_EQ(frm->DM()->ListasEntregues(), 2u);
  const std::string memo = frm->memLog->toPlainText().toStdString();
  EXPECT_NE(memo.find("Tamanho do arquivo: 5 linhas"), std::string::npos) << memo;
  EXPECT_NE(memo.find("Tamanho do log Eqpt [M0000001]: 3 linhas"), std::string::npos) << memo;
  EXPECT_NE(memo.find("TotalBaixa: <2>"), std::string::npos) << memo;
  EXPECT_EQ(teste_msg::ContarOcorrencias(memo, "-> HorárioLog: <16/12/26 10:05:00.123 >"), 2u) << memo;
  // Delivery and storage are asynchronous, so the rows are awaited: two from the first list and
  // one from the last.
  ASSERT_TRUE(Aguardar([&] { return Repositorio() == 3; })) << TextoLog();
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_REPOSITORIO R JOIN TABELAS_REPOSITORIO_CAMPOS C ON "
                   "C.CODIGO_TABELAS_REPOSITORIO = R.CODIGO WHERE R.CODIGOVEICULO = 4 AND R.CODIGODISPOSITIVO_MOBILE = "
                   "9501 AND C.VALOR_STRING IN ('UM', 'DOIS', 'SEIS')"),
            3);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS WHERE VALOR_STRING IN ('X', 'Y', 'Z')"), 0);
  // The stored number is the IDBaixa of the last download, 6, and not its IDPacote, which is 13.
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_TR FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 9501"), 6);
}

// A kept line whose body is broken stops the file with a message; the lines before it were
// handed over, none after it.
TEST_F(Reprocessador, JsonQuebradoParaOArquivo) {
  const auto arquivo = pasta / "quebrado.log";
  std::string quebrada = Linha("InformarListaDadosMacro", Lista(true, json::array({Resposta("M0000001", 9, "Q")})));
  // The offset 9 is the length of the searched text, so the quote opening the first key becomes
  // two more braces. The JSON no longer parses, but the function name and serial stay readable and
  // the line is still kept by the filter.
  quebrada.replace(quebrada.find("- Texto[{") + 9, 1, "{{");
  teste::GravarArquivo(
      arquivo, Linha("InformarListaDadosMacro", Lista(true, json::array({Resposta("M0000001", 1, "ANTES")}))) +
                   quebrada +
                   Linha("InformarListaDadosMacro", Lista(true, json::array({Resposta("M0000001", 2, "DEPOIS")}))));
  frm->edtCaminho->setText(QString::fromStdString(arquivo.string()));
  frm->edtNumeroSerie->setText("M0000001");
  const std::string msg = frm->Processar().toStdString();
  EXPECT_NE(msg.find("ilegível"), std::string::npos) << msg;
  EXPECT_EQ(frm->DM()->ListasEntregues(), 1u);
  // The list handed over before the failure is still stored; stopping the file does not undo it.
  ASSERT_TRUE(Aguardar([&] { return Repositorio() == 1; })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS WHERE VALOR_STRING = 'DEPOIS'"), 0);
  EXPECT_NE(frm->memLog->toPlainText().toStdString().find("ilegível"), std::string::npos);
}

// The window's checks of a chosen or typed file.
TEST_F(Reprocessador, JanelaConfereOArquivo) {
  const auto txt = pasta / "a.txt";
  teste::GravarArquivo(txt, "x");
  // The upper-case extension shows that the check ignores case, and the one-letter content that
  // choosing a file does not examine its lines.
  const auto log = pasta / "b.LOG";
  teste::GravarArquivo(log, "x");
  EXPECT_EQ(frm->EscolherArquivo(QString::fromStdString((pasta / "nada.log").string())).toStdString(),
            "O seguinte arquivo não foi encontrado:\r" + (pasta / "nada.log").string());
  EXPECT_EQ(frm->EscolherArquivo(QString::fromStdString(txt.string())).toStdString(),
            "O arquivo não possui extensão *.LOG:\r" + txt.string());
  EXPECT_EQ(frm->EscolherArquivo(QString::fromStdString(log.string())).toStdString(), "");
  EXPECT_EQ(frm->edtCaminho->text().toStdString(), log.string());
  // Setting the field directly bypasses `EscolherArquivo`, so `Processar` has to check for the
  // file itself. After that refusal the button must still be enabled for another try.
  frm->edtCaminho->setText(QString::fromStdString((pasta / "nada.log").string()));
  EXPECT_EQ(frm->Processar().toStdString(), (pasta / "nada.log").string() + " \r\rNão Existe");
  EXPECT_TRUE(frm->btnProcessar->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests returns before any Qt setup, so it needs no application object.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
  // before that. The application object in turn must exist before a fixture creates the window.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  return RUN_ALL_TESTS();
}
