// The gate release against the process's one PonteCliente on the local Firebird server (demo seed
// plus the suite's sensor states): the picture each state shows, a vehicle without a state, and
// the state of another company's unit, which the server does not answer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "cliente/roteirizacao/unLiberacaoVeiculosPortaria.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmLiberacaoVeiculosPortaria;

class LiberacaoPortaria : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_portaria"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {
                   // OPERADOR's type holds the gate release (320) and sees the demo fleet's control group.
                   "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
                   "WHERE P.TAG = 320 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
                   "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
                   "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                   "VALUES (77001, 2, 1) MATCHING (CODIGO)",
                   // Unit 5 without a state (the demonstration gives every unit one).
                   "DELETE FROM DISPOSITIVOS_STATUS_SENSORES WHERE CODIGODISPOSITIVO IN (1, 2, 3, 4, 5, 77001)",
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR2) VALUES (1, 'L')",
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR2) VALUES (2, 'D')",
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR2) VALUES (3, 'I')",
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR2) VALUES (4, 'X')",
                   // Another company's vehicle and unit, with a state.
                   "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) "
                   "VALUES (77001, 'OUTRA CLONE', 'OUTRACL', 'T', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
                   "VALUES (77001, 'OUTRA', 'OUT0001', 77001, 'O1', 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                   "VALUES (77001, 'X7700001', 1, 'F') MATCHING (CODIGO)",
                   "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                   "CODIGOAVLS) VALUES (77001, 77001, 77001, 'F', 0) MATCHING (CODIGO)",
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR2) VALUES (77001, 'L')",
               });
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    tela = new TfrmLiberacaoVeiculosPortaria(nullptr, *dm);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->cbxVeiculo->count() > 0; }));
  }
  void TearDown() override {
    delete tela.data();
    Nucleo::TearDown();
  }
  // The picture shown ("" none).
  std::string Imagem() const {
    std::string r;
    for (QLabel* l : {tela->Image, tela->ImageVermelho, tela->ImageAmarelo, tela->ImageVerde})
      if (l->isVisible()) r += l->objectName().toStdString();
    return r;
  }
  void Consultar(const char* identificador) {
    const int i = tela->cbxVeiculo->findText(identificador);
    ASSERT_GE(i, 0) << identificador;
    tela->cbxVeiculo->setCurrentIndex(i);
    tela->btnCalibrar->click();
  }
  QPointer<TfrmLiberacaoVeiculosPortaria> tela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(LiberacaoPortaria);

TEST_F(LiberacaoPortaria, CadaEstadoSuaImagem) {
  EXPECT_EQ(Imagem(), "Image");
  // Only the user's vehicles: the other company's is not listed.
  EXPECT_EQ(tela->cbxVeiculo->findText("O1"), -1);
  struct Caso {
    const char* veiculo;
    const char* imagem;
    bool mensagem;
  };
  const Caso casos[] = {
      {"001", "ImageVermelho", false},
      {"002", "ImageVerde", false},
      {"003", "ImageAmarelo", false},
      {"001", "ImageVermelho", false},
      // Any other state leaves the picture shown.
      {"004", "ImageVermelho", false},
      // No state row.
      {"005", "Image", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.veiculo);
    const int n = caixas_.Textos().size();
    ASSERT_NO_FATAL_FAILURE(Consultar(c.veiculo));
    if (c.mensagem) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
      EXPECT_EQ(caixas_.Textos().back().toStdString(), "Veículo não encontrado");
    } else {
      EXPECT_EQ(caixas_.Textos().size(), n);
    }
    EXPECT_EQ(Imagem(), c.imagem);
  }
}

// The demonstration's units keep their sensors' last states: a vehicle the list offers is found.
TEST_F(LiberacaoPortaria, VeiculosDaDemonstracaoTemEstado) {
  for (const char* veiculo : {"010", "050", "099", "100"}) {
    SCOPED_TRACE(veiculo);
    const int n = caixas_.Textos().size();
    ASSERT_NO_FATAL_FAILURE(Consultar(veiculo));
    EXPECT_EQ(caixas_.Textos().size(), n) << caixas_.Textos().join(" | ").toStdString();
    EXPECT_NE(Imagem(), "Image");
  }
}

TEST_F(LiberacaoPortaria, EstadoDeUnidadeAlheiaNaoResponde) {
  tabelas::Tabela t("LiberacaoPortaria.StatusSensor", dm->RemoteAdapterDB());
  t.DefinirParametro("CODIGODISPOSITIVO", 77001);
  t.Abrir();
  EXPECT_TRUE(t.Vazia());
  t.Fechar();
  t.DefinirParametro("CODIGODISPOSITIVO", 1);
  t.Abrir();
  ASSERT_FALSE(t.Vazia());
  EXPECT_EQ(t.ValorCampo("STATUS_SENSOR2").ComoTexto(), "L");
}

}  // namespace
