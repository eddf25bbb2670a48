// The vehicle editor's "Calibração" tab end to end (CentralFrota's program block against the
// suite's PonteCliente on the demonstration database, loopback, Qt offscreen): the status request
// of N0000012's vehicle queued on the server under the session's user, its status events through
// the data module (as the event receiver hands them, from its own thread), the odometer of the
// day's newest periodic report, and the calibration stored at once.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmVeiculoEdita;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

constexpr const char* kDesconectado = "Não é possível solicitar Status.\rEquipamento desconectado.";

class VeiculosCalibracao : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_veiculos_calibracao"; }
  // The tracker's status command "230" with its fixed parameter (read by the server at its start).
  void PrepararBanco() override {
    ExecutarLote(
        texto,
        {"INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, POSICAO, INSTANCIAVISIBILIDADE, INATIVO, "
         "APAGADO) VALUES (9695, 1, '230', 'SOLICITAR STATUS', 'NTR', '00:05', 'F', 98, 'A', 'F', 'F')",
         "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, MASCARA, "
         "VALORFIXO, POSICAO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, INTERVALOMINIMO, "
         "INTERVALOMAXIMO, TIPO_CAMPO, APAGADO) VALUES (9695, 9695, 'TIPO', '9', '1', 1, 'F', '1', 'T', 1, 0, "
         "9, 'I', 'F')",
         // The administrators' type may send it on the demonstration operation.
         "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, "
         "CODIGOEMPRESA, CODIGOOPERACOES) SELECT FIRST 1 9695, 1, 9695, 1, CODIGO FROM OPERACOES_TECNOLOGIA WHERE "
         "CODIGOOPERACOES = 1"});
  }
  // Vehicle 12 (NVD0012, tracker 12 N0000012) with no calibration, a periodic report of today with
  // odometer 12345 and an older one.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ExecutarLote(texto, {"DELETE FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 12",
                         "DELETE FROM RASTREAMENTO_PERIODICO WHERE CODIGO IN (9695, 9696)",
                         "UPDATE DISPOSITIVOS SET CONECTADO = 'T' WHERE CODIGO = 12",
                         "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                         "LATITUDE, LONGITUDE, HODOMETRO) SELECT 9695, 12, 12, CURRENT_DATE + TIME '00:00:01', "
                         "-23500000, -46600000, 12345 FROM RDB$DATABASE UNION ALL SELECT 9696, 12, 12, "
                         "CAST(CURRENT_DATE - 1 AS TIMESTAMP), -23500001, -46600001, 99999 FROM RDB$DATABASE"});
  }
  void TearDown() override {
    // A refused command says why in the server's command log.
    if (HasFailure()) {
      std::istringstream linhas(teste_dbc::TodosOsLogs(pastaServidor));
      for (std::string l; std::getline(linhas, l);)
        if (l.find("recusado") != std::string::npos) std::fprintf(stderr, "%s\n", l.c_str());
    }
    TelaCadastros::TearDown();
  }
  std::unique_ptr<TfrmVeiculoEdita> Editor(int codigo) {
    auto e = std::make_unique<TfrmVeiculoEdita>(nullptr);
    e->SetCodigo(codigo);
    e->SetModo(1);
    e->EsperaHodometroMs = 20;
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryVeiculo().Ativa() && !e->qryVeiculo().Vazia(); }));
    return e;
  }
  // A command status as the event receiver hands it: on a thread of its own.
  void Status(int64_t pendencia, ServidorDataBase_Intf::StatusPendencia status) {
    std::thread([&] {
      ServidorDataBase_Intf::ListaNovasPendencias l;
      auto& p = l.Add();
      p.Codigo = pendencia;
      p.Status = status;
      programa.DM->AoAtualizarComandos(&l);
    }).join();
  }
};
TESTE_CLI_COMPARTILHADA(VeiculosCalibracao);

// A tracker that is not connected, or a vehicle without one, is not asked; nothing is queued.
TEST_F(VeiculosCalibracao, DesconectadoNaoPedeStatus) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar("UPDATE DISPOSITIVOS SET CONECTADO = 'F' WHERE CODIGO = 12");
  const std::string antes = Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS");
  auto e = Editor(12);
  TRespondedor respondedor;
  e->btnSolicitarStatus->click();
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(), kDesconectado);
  EXPECT_EQ(e->UltimaPendencia(), 0);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), antes);
  EXPECT_FALSE(e->btnCalibrar->isEnabled());
}

// "Solicitar Status" after its question queues "230" for the tracker under the session's user;
// another status of that pendency reads "Executando Comando", a status of another pendency
// nothing; executed, the odometer of the day's newest report shows and "Calibrar" stores the
// typed value beside it at once. A value below the last calibration asks first.
TEST_F(VeiculosCalibracao, StatusExecutadoLeOHodometroECalibra) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_TRUE(programa.DM->VerificarUsuarioGrupoControle());
  auto e = Editor(12);
  EXPECT_EQ(e->edtStatus->text(), "Status");
  for (QWidget* w : std::initializer_list<QWidget*>{e->edtStatus, e->edtHodometro, e->btnCalibrar})
    EXPECT_FALSE(w->isEnabled());
  {
    TRespondedor respondedor({"OK"});
    e->btnSolicitarStatus->click();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Deseja realmente solicitar o Status do veículo?");
  }
  ASSERT_GT(e->UltimaPendencia(), 0);
  EXPECT_EQ(e->edtStatus->text(), "Solicitação Enviada");
  EXPECT_EQ(Texto("SELECT C.IDENTIFICADOR_COMANDO || ':' || C.CODIGODISPOSITIVO || ':' || U.NOME FROM "
                  "COMANDOS_DISPOSITIVOS C JOIN USUARIOS U ON U.CODIGO = C.CODIGOUSUARIO WHERE C.CODIGO = " +
                  std::to_string(e->UltimaPendencia())),
            "230:12:ADMIN");
  Status(e->UltimaPendencia() + 1, ServidorDataBase_Intf::StatusPendencia_spExecutado);
  Status(e->UltimaPendencia(), ServidorDataBase_Intf::StatusPendencia_spCarregado);
  ASSERT_TRUE(Aguardar([&] { return e->edtStatus->text() == "Executando Comando"; }));
  Status(e->UltimaPendencia(), ServidorDataBase_Intf::StatusPendencia_spExecutado);
  ASSERT_TRUE(Aguardar([&] { return e->btnCalibrar->isEnabled(); }));
  EXPECT_EQ(e->edtStatus->text(), "12345");
  EXPECT_TRUE(e->edtHodometro->isEnabled());

  {
    TRespondedor respondedor;
    e->btnCalibrarClick();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Favor informar Hodômetro");
  }
  QTest::keyClicks(e->edtHodometro, "12x400");
  EXPECT_EQ(e->edtHodometro->text(), "12400");
  e->btnCalibrarClick();
  EXPECT_EQ(Texto("SELECT HODOMETRO || ':' || PULSOS_ACUMULADOS || ':' || LATITUDE || ':' || TIPO FROM "
                  "VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 12 AND CODIGODISPOSITIVO = 12"),
            "12400:12345:-23500000:S");
  EXPECT_EQ(e->qryCalibracaoHodometro().QuantidadeRegistros(), 1);
  e->edtHodometro->setText("100");
  {
    TRespondedor nao({"&Não"});
    e->btnCalibrarClick();
    EXPECT_EQ(nao.Textos().join("|").toStdString(),
              "O valor de hodômetro digitado é menor do que o registrado anteriormente (12400).\rDeseja continuar "
              "assim mesmo?");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 12"), "1");
  // The editor gone, a status reaches nobody.
  const int64_t pendencia = e->UltimaPendencia();
  e.reset();
  Status(pendencia, ServidorDataBase_Intf::StatusPendencia_spExecutado);
}

// A calibration the server refuses (the vehicle is another company's by then) is reported and
// leaves nothing behind: the next "Calibrar", once the server takes it again, stores its own
// value alone, not the refused one beside it.
TEST_F(VeiculosCalibracao, CalibracaoRecusadaNaoVaiComAProxima) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Editor(12);
  const auto devolver = [this] { Executar("UPDATE VEICULOS SET CODIGOEMPRESA = 1 WHERE CODIGO = 12"); };
  struct TAoSair {
    std::function<void()> f;
    ~TAoSair() { f(); }
  } aoSair{devolver};
  Executar(
      "UPDATE VEICULOS SET CODIGOEMPRESA = (SELECT MIN(CODIGO) FROM EMPRESAS WHERE CODIGO <> 1) WHERE CODIGO = 12");
  ASSERT_NE(Texto("SELECT CODIGOEMPRESA FROM VEICULOS WHERE CODIGO = 12"), "1");
  e->edtHodometro->setText("12400");
  EXPECT_THROW(e->btnCalibrarClick(), std::exception);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 12"), "0");
  EXPECT_FALSE(e->qryCalibracaoHodometro().AlteracoesPendentes());
  EXPECT_EQ(e->qryCalibracaoHodometro().QuantidadeRegistros(), 0);

  devolver();
  e->edtHodometro->setText("12500");
  e->btnCalibrarClick();
  EXPECT_EQ(Texto("SELECT LIST(HODOMETRO || '') FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 12"), "12500");
  EXPECT_EQ(e->qryCalibracaoHodometro().QuantidadeRegistros(), 1);
}

}  // namespace
