// The vehicle editor's periods without telemetry end to end (CentralFrota's program block against
// the suite's PonteCliente, loopback, Qt offscreen): the period editor's checks, a new period
// ignoring the odometer marks the vehicle's statistics of its interval through the server, an
// unchanged save reprocesses nothing, and deleting one counts its interval again.
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include "cliente/cadastros/veiculos/unPeriodoNaoTelemetriaEdita.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmPeriodoNaoTelemetriaEdita;
using cliente::TfrmVeiculoEdita;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Fixture and single test for the period editor opened from the vehicle editor. The vehicle, its
// alarm set and its group row are inserted once in PrepararBanco, while SetUp puts the statistics
// and periods back to a known state before the test body. The test then runs one chain on a single
// open vehicle editor: refused intervals, a stored period, an unchanged save, a deletion. Each
// link needs the one before it, since the code of the period stored first is what later steps
// locate, reopen and delete. Marcas reads the outcome straight from the database, not from the
// screen.
class VeiculosPeriodos : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_veiculos_periodos"; }
  // Vehicle 9650 in the demonstration group with alarm set 9650, which watches event "E96" with
  // telemetry on ("E97" is concatenated by "E98", so it is left out); its statistics 9650-9652
  // lie in 10/03/2026 10:00-12:00, 9653 after it; its period 9650 runs 11/03/2026 08:00-10:00.
  // The vehicle and its group row before the server starts: a session holds the vehicles the
  // server read at its start.
  void PrepararBanco() override {
    // Event "E97" has telemetry on in the alarm set just like "E96", so only its being named in
    // the EVENTO_CONCATENADO of "E98" can keep it off the editor's list. "E98" itself has
    // telemetry off, which keeps it off too.
    ExecutarLote(
        texto,
        {"INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES "
         "(9650, 'NVT9650', 'X', 'VOLVO', 'FH', 1, 1, 'F')",
         "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "EVENTO_CONCATENADO, APAGADO) "
         "SELECT 9650, 1, 'E96', 'EXCESSO', NULL, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9651, 1, 'E97', 'PARTE', NULL, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9652, 1, 'E98', 'JUNTO', 'E97', 'F' FROM RDB$DATABASE",
         "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
         "(9650, 'PADRAO NVT', 1, 1, 'F')",
         "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, DESCRICAO_USUARIO, ATIVAR_TELEMETRIA) "
         "SELECT 9650, 9650, 9650, 'EXCESSO DO USUARIO', 'T' FROM RDB$DATABASE UNION ALL "
         "SELECT 9651, 9650, 9651, '', 'T' FROM RDB$DATABASE UNION ALL "
         "SELECT 9652, 9650, 9652, '', 'F' FROM RDB$DATABASE",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
         "(9650, 'NVT9650A', 1, 1, 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(9650, 9650, 9650, 'F', 0)",
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
         "CODIGOOPERACOES, CODIGOALARMES) VALUES (9650, 1, 9650, 9650, 1, 9650)"});
  }
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so without this check
    // the script would run against a database that may not be ready.
    if (HasFatalFailure()) return;
    // The event rows go before their periods because they are found through a subselect on the
    // periods; in the other order they would be left behind. Statistics 9650 and 9652 sit exactly
    // on 10:00 and 12:00 and 9653 one minute later, so the marks show that both ends of an
    // interval belong to it.
    ExecutarLote(
        texto, {"DELETE FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 9650",
                "DELETE FROM VEICULOS_PERIODO_IGNORA_EVEN WHERE CODIGOIGNORATELE IN (SELECT CODIGO FROM "
                "VEICULOS_PERIODO_IGNORA_TELE WHERE CODIGO_VEICULO = 9650)",
                "DELETE FROM VEICULOS_PERIODO_IGNORA_TELE WHERE CODIGO_VEICULO = 9650",
                "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, DATAHORA, NAOTELEMETRIA) "
                "SELECT 9650, 9650, TIMESTAMP '2026-03-10 10:00:00', 'F' FROM RDB$DATABASE UNION ALL "
                "SELECT 9651, 9650, TIMESTAMP '2026-03-10 11:00:00', 'F' FROM RDB$DATABASE UNION ALL "
                "SELECT 9652, 9650, TIMESTAMP '2026-03-10 12:00:00', 'F' FROM RDB$DATABASE UNION ALL "
                "SELECT 9653, 9650, TIMESTAMP '2026-03-10 12:01:00', 'F' FROM RDB$DATABASE",
                "INSERT INTO VEICULOS_PERIODO_IGNORA_TELE (CODIGO, CODIGO_VEICULO, DATA_INICIAL, DATA_FINAL, APAGADO) "
                "VALUES (9650, 9650, TIMESTAMP '2026-03-11 08:00:00', TIMESTAMP '2026-03-11 10:00:00', 'F')"});
  }
  // One text for the whole vehicle, as code:mark:period joined by commas, for example "9653:F:0".
  // The COALESCE is needed because a null period would turn the whole concatenated row null.
  std::string Marcas() {
    return Texto(
        "SELECT CODIGO || ':' || NAOTELEMETRIA || ':' || COALESCE(CODIGO_VEIC_PER_IGNORA_TELE, 0) FROM "
        "ESTATISTICOS_ZORO WHERE CODIGOVEICULO = 9650 ORDER BY CODIGO");
  }
  // The end date is written again after the start date, so it holds the wanted day whatever
  // setting the start does to it. The hours go in as text, which lets a case pass an impossible
  // one such as "25:00".
  static void Periodo(TfrmPeriodoNaoTelemetriaEdita& d, QDate dia1, const char* hora1, QDate dia2, const char* hora2) {
    d.edtDataFim->setDate(dia2);
    d.edtDataInicio->setDate(dia1);
    d.edtDataFim->setDate(dia2);
    d.edtHoraInicio->setText(hora1);
    d.edtHoraFim->setText(hora2);
  }
};
TESTE_CLI_COMPARTILHADA(VeiculosPeriodos);

TEST_F(VeiculosPeriodos, NovoEditadoEApagado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The session takes the user's vehicles as the client reads its operations.
  ASSERT_TRUE(programa.DM->VerificarUsuarioGrupoControle());
  TRespondedor respondedor;
  TfrmVeiculoEdita e(nullptr);
  e.SetCodigo(9650);
  e.SetModo(1);
  e.show();
  // Exactly one row is awaited: the seeded period 9650, which the overlap cases below collide
  // with.
  ASSERT_TRUE(
      Aguardar([&] { return e.qryNaoTelemetria().Ativa() && e.qryNaoTelemetria().QuantidadeRegistros() == 1; }));
  const QDate dia10(2026, 3, 10), dia11(2026, 3, 11);
  std::string codigo;
  {
    // This must be in place before the action is triggered, because the action is what opens the
    // editor the lambda drives.
    teste_cadastros::NoEditor<TfrmPeriodoNaoTelemetriaEdita> editor([&](TfrmPeriodoNaoTelemetriaEdita& d) {
      // The odometer first, then the watched event by the user's description; "E97" left out.
      QStringList eventos;
      for (d.cdsEventos().Primeiro(); !d.cdsEventos().Eof(); d.cdsEventos().Proximo())
        eventos << QString::fromStdString(d.cdsEventos().ValorCampo("EVENTO").ComoTexto() + "/" +
                                          d.cdsEventos().ValorCampo("IDENTIFICADOR").ComoTexto() + "/" +
                                          d.cdsEventos().ValorCampo("SELECIONADO").ComoTexto());
      EXPECT_EQ(eventos, (QStringList{"Hodometro/HD/F", "EXCESSO DO USUARIO/E96/F"}));
      struct TCaso {
        QDate dia1;
        const char* hora1;
        QDate dia2;
        const char* hora2;
        QString mensagem;
      };
      // The first two cases only touch the stored 08:00-10:00 at one end, so a shared instant
      // already counts as an intersection. In the last, 25:00 also lies after 10:00, so the
      // expected text shows the format being checked before the order.
      const TCaso casos[] = {
          {dia11, "06:00", dia11, "08:00",
           "O período possui interseção com o período já cadastrado de intervalo 11/03/2026 08:00:00 até "
           "11/03/2026 10:00:00.Por favor altere o intervalo e tente novamente."},
          {dia11, "10:00", dia11, "12:00",
           "O período possui interseção com o período já cadastrado de intervalo 11/03/2026 08:00:00 até "
           "11/03/2026 10:00:00.Por favor altere o intervalo e tente novamente."},
          {dia10, "12:00", dia10, "10:00", "Período Inicial não pode ser maior ou igual ao Período Final."},
          {dia10, "25:00", dia10, "10:00",
           "O horário inicial está com formato incorreto, por favor corrija e tente novamente."},
      };
      for (const auto& c : casos) {
        Periodo(d, c.dia1, c.hora1, c.dia2, c.hora2);
        // The count before the save is the index of the next message. If none appears, value()
        // gives an empty text and the comparison fails instead of reading out of range.
        const int antes = respondedor.Textos().size();
        d.actGravarExecute();
        EXPECT_EQ(respondedor.Textos().value(antes).toStdString(), c.mensagem.toStdString()) << c.hora1;
        EXPECT_TRUE(d.isVisible());
      }
      Periodo(d, dia10, "10:00", dia10, "12:00");
      // Row 0 is the odometer, as the list read above shows.
      d.MarcarEvento(0);
      d.actGravarExecute();
      // One entry of three statistics: 10:00, 11:00 and 12:00, with 12:01 outside.
      EXPECT_EQ(d.Reprocessados, (std::vector<int>{3}));
    });
    e.actNovoPeriodoNaoTelemetria->trigger();
    // Without this count, an editor that never opened would skip all the expectations in the
    // lambda unnoticed.
    EXPECT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_PERIODO_IGNORA_TELE WHERE CODIGO_VEICULO = 9650 AND APAGADO = 'F'"),
            "2");
  // The new period is found by its interval, as its code is not known beforehand. An empty result
  // must stop the test, since the code is pasted into SQL and given to stoll.
  codigo = Texto(
      "SELECT CODIGO FROM VEICULOS_PERIODO_IGNORA_TELE WHERE CODIGO_VEICULO = 9650 AND DATA_INICIAL = '2026-03-10 "
      "10:00:00' AND DATA_FINAL = '2026-03-10 12:00:00'");
  ASSERT_FALSE(codigo.empty());
  // "HD" followed by "F" and nothing more: the unmarked "E96" left no row.
  EXPECT_EQ(Texto("SELECT IDENTIFICADOR_EVENTO || APAGADO FROM VEICULOS_PERIODO_IGNORA_EVEN WHERE CODIGOIGNORATELE = " +
                  codigo),
            "HDF");
  EXPECT_EQ(Marcas(), "9650:T:" + codigo + ",9651:T:" + codigo + ",9652:T:" + codigo + ",9653:F:0");

  // Saved again unchanged: nothing reprocessed (a mark put by hand stays).
  Executar("UPDATE ESTATISTICOS_ZORO SET NAOTELEMETRIA = 'X' WHERE CODIGO = 9651");
  // The list also holds period 9650, so the cursor is put on the new one before the edit action.
  ASSERT_TRUE(e.qryNaoTelemetria().Localizar("CODIGO", {tabelas::Valor(std::stoll(codigo))}));
  {
    teste_cadastros::NoEditor<TfrmPeriodoNaoTelemetriaEdita> editor([&](TfrmPeriodoNaoTelemetriaEdita& d) {
      EXPECT_EQ(d.cdsEventos().ValorCampo("SELECIONADO").ComoTexto(), "T");
      EXPECT_EQ(d.edtHoraInicio->text(), "10:00");
      d.actGravarExecute();
      EXPECT_TRUE(d.Reprocessados.empty());
    });
    e.actEditaPeriodoNaoTelemetria->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  // A reprocessing would have replaced the "X" with a "T".
  EXPECT_EQ(Texto("SELECT NAOTELEMETRIA FROM ESTATISTICOS_ZORO WHERE CODIGO = 9651"), "X");

  // Deleted: marked, and its whole interval counted again.
  ASSERT_TRUE(e.qryNaoTelemetria().Localizar("CODIGO", {tabelas::Valor(std::stoll(codigo))}));
  e.actApagaPeriodoNaoTelemetria->trigger();
  // The row stays in the table, only flagged.
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS_PERIODO_IGNORA_TELE WHERE CODIGO = " + codigo), "T");
  // Even 9651, marked "X" by hand, returns to "F" with no period.
  EXPECT_EQ(Marcas(), "9650:F:0,9651:F:0,9652:F:0,9653:F:0");
  EXPECT_EQ(e.qryNaoTelemetria().QuantidadeRegistros(), 1);
  // The vehicle itself is never saved here, so all that was checked above was stored by the period
  // actions alone.
  e.reject();
}

}  // namespace
