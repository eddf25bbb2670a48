// The web pages' token table against the process's one PonteCliente on the local Firebird server:
// a user reads and writes only his own row, whatever his client sends.
#include <gtest/gtest.h>

#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

class UsuariosURL : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_usuarios_url"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {
                   // OPERADOR's type holds "Cadastro de Linhas" (292), one of the pages.
                   "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
                   "WHERE P.TAG = 292 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
                   "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
                   "UPDATE OR INSERT INTO USUARIOS_URL (CODIGO, CODIGOUSUARIO, CODIGOEMPRESA, GUID) "
                   "VALUES (77001, 1, 1, '{ADMIN-TOKEN}') MATCHING (CODIGO)",
               });
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
  }
};
TESTE_CLI_COMPARTILHADA(UsuariosURL);

TEST_F(UsuariosURL, SoALinhaDoProprioUsuario) {
  tabelas::Tabela t("Usuarios.URL", dm->RemoteAdapterDB());
  // ADMIN's row is not OPERADOR's to read, even asking for it.
  t.DefinirParametro("CODIGOUSUARIO", 1);
  t.Abrir();
  EXPECT_TRUE(t.Vazia());

  // A new row naming ADMIN is stored as OPERADOR's.
  t.Acrescentar();
  t.DefinirValor("CODIGOUSUARIO", 1);
  t.DefinirValor("CODIGOEMPRESA", 77001);
  t.DefinirValor("GUID", "{OPERADOR-TOKEN}");
  t.Gravar();
  t.AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || '/' || CODIGOEMPRESA FROM USUARIOS_URL WHERE GUID = '{OPERADOR-TOKEN}'"),
            "2/1");
  t.Reabrir();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.ValorCampo("GUID").ComoTexto(), "{OPERADOR-TOKEN}");

  // A change sent for ADMIN's row, as a client that made it up would send it, is refused.
  tabelas::Tabela forjada("Usuarios.URL", dm->RemoteAdapterDB());
  forjada.Abrir();
  auto pacote = forjada.ParaPacote();
  pacote.Linhas.clear();
  pacote.Linhas.push_back(
      {tabelas::Valor(77001), tabelas::Valor(2), tabelas::Valor(1), tabelas::Valor("{ADMIN-TOKEN}")});
  forjada.CarregarPacote(pacote);
  forjada.Primeiro();
  forjada.Editar();
  forjada.DefinirValor("GUID", "{TOMADO}");
  forjada.Gravar();
  EXPECT_ANY_THROW(forjada.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || '/' || GUID FROM USUARIOS_URL WHERE CODIGO = 77001"), "1/{ADMIN-TOKEN}");
  // Nor deleted.
  t.Primeiro();
  t.Excluir();
  EXPECT_ANY_THROW(t.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_URL WHERE GUID = '{OPERADOR-TOKEN}'"), "1");
}

}  // namespace
