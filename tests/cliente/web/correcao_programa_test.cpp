// CentralFrota's program block against PonteCliente on the demonstration database: after the
// login the module holds the session's correction object, made from the areas the server
// answered, and the main window carries the action that opens its screen behind the lock.
#include <QAction>
#include <QApplication>

#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

class ProgramaCorrecao : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_programa_correcao"; }
  // One area of the server, related to its calibration: written before the server starts, as it
  // reads its areas at start.
  void PrepararBanco() override {
    for (const char* s : {"INSERT INTO GOOGLE_AREAS (CODIGO, DESCRICAO, TIPO_MAPA, COR, APAGADO) VALUES "
                          "(501, 'Centro', 'V', '#FF0000', 'F')",
                          "INSERT INTO GOOGLE_CORRECOES (CODIGO, DESCRICAO, TIPO_MAPA, APAGADO) VALUES "
                          "(601, 'Cal', 'V', 'F')",
                          "INSERT INTO GOOGLE_CORRECAO_AREA (CODIGO, CODIGO_AREA, CODIGO_CORRECAO, TIPO_MAPA, APAGADO) "
                          "VALUES (701, 501, 601, 'V', 'F')"})
      Executar(s);
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Nucleo::TearDown();
  }
  cliente::TProgramaCentralFrota programa;
};

}  // namespace

TEST_F(ProgramaCorrecao, LoginFazOObjetoDeCorrecaoEAAcaoDaJanela) {
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = ArquivoCliente();
  o.PastaPrograma = pasta / "cliente";
  ASSERT_TRUE(programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
    d.PedirLogin = [](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
      return cliente::TDadosLogin{"DEMO", "OPERADOR", teste_cli::kSenha};
    };
    d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
      caixas.push_back(t.toStdString());
      return 1;
    };
  }));
  auto* correcao = qobject_cast<cliente::web::TFrmRelacionarAreaCorrecao*>(programa.DM->Correcao());
  ASSERT_NE(correcao, nullptr);
  EXPECT_EQ(cliente::web::CorrecaoSessao(), correcao);
  ASSERT_NE(correcao->Areas.Buscar(501), nullptr);
  EXPECT_EQ(correcao->qryRelacionarCorrecao_Area.QuantidadeRegistros(), 1);
  auto* acao = programa.Principal->findChild<QAction*>("actMostrarTelaAreasCorrecoes");
  ASSERT_NE(acao, nullptr);
  EXPECT_EQ(acao->shortcut(), QKeySequence("Ctrl+Shift+Alt+F7"));
}

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
