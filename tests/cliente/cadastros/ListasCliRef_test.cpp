// The customer and reference lists against the suite's PonteCliente on the demonstration
// database (loopback, Qt offscreen): the delete marks the row and takes it out of the caches of
// its type's operations, the printout composes the address from the parts present, a new
// reference from the list gets the current row's operation, and the georeferencing behind its
// lock on Ctrl+Alt+R.
#include <QAction>
#include <QApplication>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/clientes/unClientesBrowse.h"
#include "cliente/cadastros/clientes/unClientesGeoreferenciar.h"
#include "cliente/cadastros/referencias/unReferenciasBrowse.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/impressao/uListagem.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmClientesBrowse;
using cliente::TfrmFormSkinBrowse;
using cliente::TfrmReferenciasBrowse;
using tabelas::Valor;
using teste_cadastros::NoEditor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Fixture for both lists. Its helpers open a window, move to a record by code and inspect the
// cached lists, so each test names only the codes it needs.
class ListasCliRef : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_listas_cliref"; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The lock is configured with the hash, while the georeferencing test answers with kSenha; the
    // two constants have to stay a matching pair.
    dat.GravarTexto("Seguranca", "SenhaGeoreferenciamento", teste_cli::kHash);
  }
  // Customers 96761 and 96762 serve the printout, one with every address part and one without
  // number and district. Customer 96764 and reference 96763 are used up by the delete test, so no
  // other test should count on them.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, ENDERECO, NUMERO, BAIRRO, "
         "CIDADE, UF, CHAVEESTRANGEIRA, TIPO_PESSOA, APAGADO) VALUES (96761, 1, 20002, 'AAA LISTA COMPLETO', "
         "'RUA A', 12, 'CENTRO', 'SAO PAULO', 'SP', 'K96761', 'J', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, ENDERECO, CIDADE, UF, "
         "TIPO_PESSOA, APAGADO) VALUES (96762, 1, 20002, 'AAA LISTA SEM NUMERO', 'RUA B', 'SAO PAULO', 'SP', 'J', "
         "'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, TIPO_PESSOA, APAGADO) VALUES "
         "(96764, 1, 20002, 'AAA LISTA APAGAR', 'J', 'F')",
         "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, CODIGOTIPOREFERNCIA, DESCRICAO, ENDERECO, "
         "NUMERO, CIDADE, APAGADO) VALUES (96763, 1, 2, 20001, 'AAA REFERENCIA APAGAR', 'RUA C', 7, 'SAO PAULO', "
         "'F')"});
  }
  // Returns the window even when the table never became active, because EXPECT_TRUE records the
  // failure without leaving the function. Callers therefore assert on Em before acting on a row.
  template <class L>
  std::unique_ptr<L> Abrir() {
    auto l = std::make_unique<L>(nullptr);
    l->show();
    EXPECT_TRUE(Aguardar([&] { return l->tblLista().Ativa(); }));
    return l;
  }
  // Besides telling whether the code is listed, this makes its row the current one, which is the
  // row the delete and new actions then work on.
  static bool Em(TfrmFormSkinBrowse& l, int codigo) {
    return l.tblLista().Localizar("CODIGO", {Valor(static_cast<long long>(codigo))});
  }
  static bool NaLista(const ServidorDataBase_Intf::ListaCliRef& lista, int codigo) {
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (lista.GetItems(i)->Codigo == codigo) return true;
    return false;
  }
  // Codigo is what NaLista compares; the description is only filler.
  static std::unique_ptr<ServidorDataBase_Intf::TCliRef> CliRef(int codigo) {
    auto c = std::make_unique<ServidorDataBase_Intf::TCliRef>();
    c->Codigo = codigo;
    c->Descricao = "NO CACHE";
    return c;
  }
};
TESTE_CLI_COMPARTILHADA(ListasCliRef);

TEST_F(ListasCliRef, RegistradasNaFabrica) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  for (const char* classe : {"TfrmClientesBrowse", "TfrmReferenciasBrowse"}) {
    SCOPED_TRACE(classe);
    // The caller owns the created form. A null result fails the check below too, since
    // qobject_cast of null gives null.
    std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar(classe, nullptr));
    EXPECT_NE(qobject_cast<TfrmFormSkinBrowse*>(f.get()), nullptr);
  }
}

TEST_F(ListasCliRef, ApagarTiraDosCachesDasOperacoesDoTipo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& dm = *programa.DM;
  // Customer type 20002 is seen by operations 1 and 2, reference type 20001 likewise.
  for (int operacao : {1, 2}) {
    // Both entries are put in each operation's cache beforehand; otherwise their absence at the
    // end would prove nothing about the delete.
    dm.AdicionarClienteOperacao(*CliRef(96764), operacao);
    dm.AdicionarReferenciaOperacao(*CliRef(96763), operacao);
  }
  {
    auto l = Abrir<TfrmClientesBrowse>();
    ASSERT_TRUE(Em(*l, 96764));
    // Created before the trigger so that it is in place when the confirmation appears during the
    // action.
    TRespondedor r;
    l->actApagar->trigger();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
    EXPECT_FALSE(Em(*l, 96764));
  }
  {
    auto l = Abrir<TfrmReferenciasBrowse>();
    ASSERT_TRUE(Em(*l, 96763));
    TRespondedor r;
    l->actApagar->trigger();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
    EXPECT_FALSE(Em(*l, 96763));
  }
  for (int operacao : {1, 2}) {
    SCOPED_TRACE(operacao);
    EXPECT_FALSE(NaLista(*dm.GetClientesOperacao(operacao), 96764));
    EXPECT_FALSE(NaLista(*dm.GetReferenciasOperacao(operacao), 96763));
  }
  // One string checks both flags: 'T' and 'T' give "TT". A missing row would yield NULL for the
  // whole concatenation and fail as well.
  EXPECT_EQ(Texto("SELECT (SELECT APAGADO FROM CLIENTES WHERE CODIGO = 96764) || (SELECT APAGADO FROM REFERENCIAS "
                  "WHERE CODIGO = 96763) FROM RDB$DATABASE"),
            "TT");
}

TEST_F(ListasCliRef, ImpressaoComOEnderecoDasPartesPresentes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::optional<cliente::TDadosListagem> impresso;
  // The hook copies the listing's data out, because the listing itself is only a reference inside
  // the call.
  cliente::ImpressaoListas() = [&](cliente::TListagem& l) { impresso = l.Dados(); };
  auto l = Abrir<TfrmClientesBrowse>();
  EXPECT_TRUE(l->actImprimir->isEnabled());
  l->actImprimir->trigger();
  // The hook is global and refers to a local variable, so it is cleared before the first ASSERT
  // that could leave the test early.
  cliente::ImpressaoListas() = nullptr;
  ASSERT_TRUE(impresso);
  EXPECT_EQ(impresso->Colunas, (QStringList{"Clientes", "Tipo do Cliente", "Endereço", "Chave Estrangeira"}));
  // Keyed by the customer's name, so row order and other customers don't matter. A name not
  // printed gives an empty list, which fails the comparison instead of crashing.
  std::map<QString, QStringList> linhas;
  for (const auto& linha : impresso->Linhas) linhas[linha.value(0)] = linha;
  EXPECT_EQ(linhas["AAA LISTA COMPLETO"],
            (QStringList{"AAA LISTA COMPLETO", "COMERCIAL", "RUA A, 12 CENTRO SAO PAULO - SP", "K96761"}));
  // With no number there is no ", 12", and with no district no doubled space: "RUA B", then the
  // city, then " - SP".
  EXPECT_EQ(linhas["AAA LISTA SEM NUMERO"].value(2), "RUA B SAO PAULO - SP");
}

TEST_F(ListasCliRef, NovaReferenciaDaListaComAOperacaoDaLinha) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto l = Abrir<TfrmReferenciasBrowse>();
  // The seed's garage of operation 2.
  ASSERT_TRUE(Em(*l, 20002));
  QVariantList valores;
  // Starts at a value other than the expected 0, so the last check can't pass unless the editor
  // really opened.
  int modo = -1;
  // The values are read while the editor is open inside the trigger, then reject closes it so that
  // the trigger can return.
  NoEditor<cliente::TfrmReferenciasEdit> editor([&](cliente::TfrmReferenciasEdit& e) {
    valores = e.Valores;
    modo = e.Modo;
    e.reject();
  });
  // Leaving the new record asks whether to drop it.
  TRespondedor r({"&Sim"});
  l->actNovo->trigger();
  EXPECT_EQ(editor.vezes, 1);
  EXPECT_EQ(valores, (QVariantList{2LL}));
  EXPECT_EQ(modo, 0);
}

TEST_F(ListasCliRef, GeoreferenciamentoNoAtalhoAtrasDaSenha) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto l = Abrir<TfrmClientesBrowse>();
  EXPECT_EQ(l->actGeoreferenciar->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
  // nullopt stands for a cancelled password dialog, which here gets the same refusal message as a
  // wrong password.
  const struct {
    std::optional<QString> senha;
    int janelas;
  } casos[] = {{QString("errada"), 0}, {std::nullopt, 0}, {QString::fromStdString(teste_cli::kSenha), 1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.senha.value_or("(cancelada)").toStdString());
    // Set again on each pass, since the lambda refers to that pass's case.
    l->PedirSenha = [&] { return c.senha; };
    NoEditor<cliente::TfrmClientesGeoreferenciar> janela([](cliente::TfrmClientesGeoreferenciar& j) { j.reject(); });
    TRespondedor r;
    l->actGeoreferenciar->trigger();
    EXPECT_EQ(janela.vezes, c.janelas);
    EXPECT_EQ(r.Textos(), c.janelas ? QStringList{} : QStringList{"Acesso Negado!"});
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin on construction. A value
  // already in the environment is kept, so the tests can also run on a visible display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
