// The vehicle list end to end: CentralFrota's program block with the real main window against
// PonteCliente on the demonstration database (loopback, Qt offscreen): the menu item opens the
// company's vehicles; deleting one tied to nothing asks once; deleting one in a control group and
// carrying a unit names both and asks again, a "Cancelar" keeps it, an "OK" takes it out of the
// group and its unit off it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/veiculos/unVeiculoBrowse.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmVeiculoBrowse;
using cliente::TfrmVeiculoEdita;
using NoEditor = teste_cadastros::NoEditor<TfrmVeiculoEdita>;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class Veiculos : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_veiculos"; }
  // Two vehicles of the tests': 9600 tied to nothing; 9601 in the user's control group 9600 and
  // carrying unit 9600.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(
        texto,
        {"DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (SELECT CODIGO FROM VEICULOS WHERE PLACA = "
         "'NVT9602')",
         "DELETE FROM VEICULOS WHERE PLACA = 'NVT9602'",
         "DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO IN (9600, 9601)",
         "DELETE FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGO = 9600",
         "DELETE FROM GRUPOSCONTROLE WHERE CODIGO = 9600",
         "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO IN (9600, 9601)",
         "DELETE FROM DISPOSITIVOS WHERE CODIGO = 9600",
         "DELETE FROM VEICULOS WHERE CODIGO IN (9600, 9601)",
         "DELETE FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = 'frmVeiculoBrowse'",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES "
         "(9600, 'NVT9600', 'LIVRE', 'VOLVO', 'FH', 1, 1, 'F')",
         "UPDATE VEICULOS SET CHAVE_ESTRANGEIRA = 'abc' WHERE CODIGO = 9600",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES "
         "(9601, 'NVT9601', 'LIGADO', 'SCANIA', 'R450', 1, 1, 'F')",
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
         "(9600, 'GRUPO NVT', 1, 'F', 'F')",
         "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (9600, 1, 9600)",
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO) VALUES (9600, 9600, 9601)",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, APAGADO) VALUES (9600, 'NVT96001', 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
         "VALUES (9600, 9601, 9600, 'F', 0)",
         "DELETE FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO IN (9600, 9601)",
         "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (9600, 9601)",
         "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) VALUES "
         "(9600, 9601, '2026-01-01 10:00:00', 1000, 2000)",
         "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) VALUES "
         "(9601, 9601, '2026-01-02 10:00:00', 1500, 3000)"});
  }
  void PrepararBanco() override { NomearEmpresaOperadora(kOutraEmpresaOperadora); }
  TfrmVeiculoBrowse* AbrirLista() {
    QAction* item = programa.Principal->Item("ListagemdeVeculos1");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    item->trigger();
    TfrmVeiculoBrowse* lista = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      lista = qobject_cast<TfrmVeiculoBrowse*>(programa.Principal->Formulario("frmVeiculoBrowse"));
      return lista && lista->tblLista().Ativa();
    }));
    return lista;
  }
  static bool IrPara(TfrmVeiculoBrowse* l, const char* placa) {
    return l->tblLista().Localizar("PLACA", {tabelas::Valor(placa)});
  }
};
TESTE_CLI_COMPARTILHADA(Veiculos);

TEST_F(Veiculos, ApagarPerguntaPelasLigacoesEDesfazAsLigacoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Veículos");
  ASSERT_TRUE(IrPara(lista, "NVT9601"));
  EXPECT_EQ(lista->tblLista().ValorCampo("NUMERO_SERIE").ComoTexto(), "NVT96001");
  EXPECT_EQ(lista->tblLista().ValorCampo("CG_ALTERADA").ComoTexto(), "Não");

  TRespondedor respondedor({"OK", "OK", "Cancelar", "OK", "OK"});
  // Tied to nothing: one question, then marked deleted.
  ASSERT_TRUE(IrPara(lista, "NVT9600"));
  lista->actApagar->trigger();
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS WHERE CODIGO = 9600"), "T");
  EXPECT_FALSE(IrPara(lista, "NVT9600"));

  // Its group and unit named; "Cancelar" keeps all of it.
  ASSERT_TRUE(IrPara(lista, "NVT9601"));
  lista->actApagar->trigger();
  const QString ligacoes = "Veículo possui dependência com as seguintes associações:\r\nEmpresa: " +
                           QString::fromStdString(Texto("SELECT RAZAOSOCIAL FROM EMPRESAS WHERE CODIGO = 1")) +
                           ", Grupo de Controle: GRUPO NVT\r\nDispositivos: NVT96001\r\n\r\nApagar mesmo assim?";
  EXPECT_EQ(respondedor.Textos().value(2), ligacoes);
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS WHERE CODIGO = 9601"), "F");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO = 9601"), "1");

  // "OK": out of the group, the unit's link marked removed with its time, the vehicle deleted.
  ASSERT_TRUE(IrPara(lista, "NVT9601"));
  lista->actApagar->trigger();
  EXPECT_EQ(respondedor.Textos().value(4), ligacoes);
  EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS WHERE CODIGO = 9601"), "T");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO = 9601"), "0");
  EXPECT_EQ(Texto("SELECT REMOVIDO || IIF(DATAHORA_REMOCAO IS NULL, '-', '+') FROM VEICULOS_DISPOSITIVOS "
                  "WHERE CODIGO = 9600"),
            "T+");
  EXPECT_FALSE(IrPara(lista, "NVT9601"));
}

// The save's checks in their order, each leaving the editor open with nothing stored: a plate
// another vehicle has (case aside), a blank make, an outside key another vehicle has (case
// counts); then the vehicle stored with its description and a factor of 1.0.
// Typed as the user types: the box's text replaced.
void Digitar(QLineEdit* e, const char* texto) {
  e->selectAll();
  if (*texto)
    QTest::keyClicks(e, texto);
  else
    QTest::keyClick(e, Qt::Key_Delete);
}

TEST_F(Veiculos, NovoVeiculoConfereEGravaComFator) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  TRespondedor respondedor;
  {
    NoEditor editor([&](TfrmVeiculoEdita& e) {
      ASSERT_GT(e.cbxTipo->count(), 0);
      e.cbxTipo->setCurrentIndex(0);
      struct TCaso {
        const char *placa, *marca, *chave;
        QString mensagem;
      };
      const TCaso casos[] = {
          // The plate box writes upper case whatever is typed.
          {"nvd0012", "VOLVO", "", "Já foi cadastrado um veículo com a placa NVD0012"},
          {"NVT9602", "", "", "O campo \"Marca\" precisa ser preenchido."},
          {"NVT9602", "VOLVO", "abc", "O veículo com placa NVT9600 já foi cadastrado com a chave estrangeira abc."},
      };
      Digitar(e.edtModelo, "FH");
      Digitar(e.edtCor, "BRANCO");
      Digitar(e.edtFabricacao, "2020");
      for (const auto& c : casos) {
        Digitar(e.edtPlaca, c.placa);
        Digitar(e.edtMarca, c.marca);
        Digitar(e.edtChaveEstrangeira, c.chave);
        const int antes = respondedor.Textos().size();
        e.actGravarExecute();
        EXPECT_TRUE(e.isVisible()) << c.placa;
        EXPECT_EQ(respondedor.Textos().value(antes).toStdString(), c.mensagem.toStdString());
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS WHERE PLACA = 'NVT9602'"), "0");
      }
      // Another key by case only, no factor typed: stored.
      Digitar(e.edtChaveEstrangeira, "ABC");
      try {
        e.actGravarExecute();
      } catch (const std::exception& x) {
        ADD_FAILURE() << x.what();
        e.reject();
      }
    });
    ASSERT_TRUE(IrPara(lista, "NVT9601"));
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  // The list is back on its first row.
  const std::string atual = lista->tblLista().ValorCampo("PLACA").ComoTexto();
  lista->tblLista().Primeiro();
  EXPECT_EQ(atual, lista->tblLista().ValorCampo("PLACA").ComoTexto());
  EXPECT_EQ(
      Texto("SELECT DESCRICAO || '|' || CHAVE_ESTRANGEIRA || '|' || APAGADO FROM VEICULOS WHERE PLACA = 'NVT9602'"),
      "VOLVO FH BRANCO 2020|ABC|F");
  EXPECT_EQ(Texto("SELECT CAST(F.FATORCALIBRAGEM * 1000 AS INTEGER) || IIF(F.DATAHORA IS NULL, '-', '+') FROM "
                  "VEICULOS_FATORCALIBRAGEM F JOIN VEICULOS V ON V.CODIGO = F.CODIGOVEICULO WHERE V.PLACA = 'NVT9602'"),
            "1000+");
}

// "Calcular Fator": the factor of the two newest calibrations into its box and stored with the
// save; a vehicle without calibrations gets the database's reason and its box stays empty.
TEST_F(Veiculos, CalcularFatorDasCalibracoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  TRespondedor respondedor;
  struct TCaso {
    const char* placa;
    std::string mensagem, fator;
  };
  const TCaso casos[] = {
      {"NVT9600", "São necessárias ao menos duas calibrações do hodômetro para calcular o fator.", ""},
      {"NVT9601", "Fator de calibragem gerado com sucesso: 0.5", "0.5000000"},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(IrPara(lista, c.placa));
    TfrmVeiculoEdita e(lista);
    e.SetCodigo(static_cast<int>(lista->tblLista().ValorCampo("CODIGO").ComoInteiro()));
    e.SetModo(1);
    e.show();
    ASSERT_TRUE(Aguardar([&] { return e.qryVeiculo().Ativa() && !e.qryVeiculo().Vazia(); }));
    const int antes = respondedor.Textos().size();
    e.btnFatorCalibragem->click();
    EXPECT_EQ(respondedor.Textos().value(antes).toStdString(), c.mensagem);
    EXPECT_EQ(e.edtFatorCalibragem->text().toStdString(), c.fator);
    if (!c.fator.empty()) e.actGravarExecute();
  }
  EXPECT_EQ(
      Texto("SELECT CAST(FATORCALIBRAGEM * 1000 AS INTEGER) FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 9601"),
      "500");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 9600"), "0");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
