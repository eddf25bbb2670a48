// The main window after a real login to PonteCliente on the demonstration database: "&Sistema"
// follows the operating company the server's setting names, whatever the companies are called.
#include <QApplication>

#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;

// Beside the demonstration company (1, "NORVALE DEMONSTRACAO") and the seed's operating company (4000,
// "NORVALE"), a third company called "PALVOX" with its own administrator.
class EmpresaOperadora : public Nucleo {
protected:
  const char* Nome() const override { return "cli_empresa_operadora"; }
  void PrepararBanco() override {
    for (const std::string& s : {
             std::string(
                 "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, APELIDO, ATIVA, VISIBILIDADE, "
                 "CODIGOPAIS, GMT_DEFAULT, USAR_GMT_OPERACAO, APAGADO) VALUES (9601, 'PALVOX', 'Palvox', "
                 "'PALVOX', 'T', 'T', 1, -3, 'F', 'F') MATCHING (CODIGO)"),
             std::string(
                 "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                 "VALUES (9601, 'ADMINISTRADOR', 0, 9601, 'F') MATCHING (CODIGO)"),
             fmt::format("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, "
                         "APAGADO) VALUES (9601, 'ADMPALVOX', '{}', 9601, 9601, 'F') MATCHING (CODIGO)",
                         kHash),
         })
      Executar(s);
  }
  void TearDown() override {
    Fechar();
    Nucleo::TearDown();
  }
  void Fechar() {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
  }
  // The program logged in as that user of that company, with its real main window.
  bool Iniciar(const std::string& apelido, const std::string& usuario) {
    respostas.push_back({apelido, usuario, kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
  }
  cliente::TProgramaCentralFrota programa;
};

TEST_F(EmpresaOperadora, SistemaPeloAjusteDoServidorNuncaPeloNome) {
  struct Caso {
    int operadora;  // [ConsultaSQL] EmpresaOperadora; 0: not written (the default, company 1)
    const char *apelido, *usuario;
    bool sistema;
  } casos[] = {
      {0, "DEMO", "ADMIN", true},
      {0, "PALVOX", "ADMPALVOX", false},  // a company named "PALVOX" is not the operating one
      {9601, "PALVOX", "ADMPALVOX", true},
      {9601, "DEMO", "ADMIN", false},
      // The seed's operating company, as a run names it: its administrator has "Sistema", the
      // demonstration customer's does not.
      {4000, "NORVALE", "ADMNORVALE", true},
      {4000, "DEMO", "ADMIN", false},
      {4000, "DEMO", "OPERADOR", false},  // a dispatcher of the customer
  };
  for (const auto& c : casos) {
    if (c.operadora) NomearEmpresaOperadora(c.operadora);
    ASSERT_TRUE(Iniciar(c.apelido, c.usuario)) << c.usuario;
    auto& f = *programa.Principal;
    ASSERT_NE(f.Item("miSistema"), nullptr);
    EXPECT_EQ(f.Item("miSistema")->isVisible(), c.sistema) << c.usuario << " with setting " << c.operadora;
    EXPECT_EQ(programa.DM->EmpresaOperadora(), c.sistema) << c.usuario;
    Fechar();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
