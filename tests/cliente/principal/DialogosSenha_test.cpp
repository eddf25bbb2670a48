// The change-password dialog over a small in-memory source standing for the application server
// (which refuses a wrong current password with "Senha inválida!") and the lock dialog with the
// operation editor's activation fields.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "cliente/principal/unTrocarSenha.h"
#include "plataforma/remoto/quadro.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace teste_cliente;
using namespace tabelas;

namespace {

// Only name, type and key flag are set; whatever else DefCampo holds keeps its default. A key
// field has to spell out its type too, since the flag is the third argument: Campo("CODIGO",
// TipoCampo::Inteiro, true).
DefCampo Campo(const char* nome, TipoCampo tipo = TipoCampo::Texto, bool chave = false) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Chave = chave;
  return c;
}

// The user's row as the server gives it (no stored password), and the changes it receives.
class TServidorSenhas : public FonteDados {
public:
  // Goes into the USAR_DATASUL column when the row is opened. A test that wants the ERP tab sets
  // "T" before building the dialog, because DatasulVisivel() is already settled once the
  // constructor returns.
  std::string usarDatasul = "F";
  // Compared character by character, so "Atual1" is refused as surely as an empty text.
  std::string senhaCorreta = "atual1";
  // Holds accepted changes only: Aplicar throws before it reaches the insert, so an empty vector
  // proves that nothing was stored.
  std::vector<Delta> recebidos;

  // Picks the columns by table name; a name other than "TrocarSenha.Usuarios" gets the ERP user's
  // columns. One row comes back in both cases, so the dialog has a record to edit.
  std::vector<Pacote> Abrir(const PedidoAbertura& pedido) override {
    Pacote p;
    p.Nome = pedido.Tabela;
    if (pedido.Tabela == "TrocarSenha.Usuarios") {
      p.Campos = {Campo("CODIGO", TipoCampo::Inteiro, true), Campo("NOME"), Campo("SENHA"), Campo("SENHA_ATUAL"),
                  Campo("USAR_DATASUL")};
      // Values match p.Campos by position: the fifth one is USAR_DATASUL. A column added to one
      // list needs its value at the same place in the other.
      p.Linhas.push_back({Valor(2), Valor("OPERADOR"), Valor(""), Valor(""), Valor(usarDatasul)});
    } else {
      p.Campos = {Campo("CODIGO", TipoCampo::Inteiro, true), Campo("USUARIO_DATASUL"), Campo("SENHA_DATASUL"),
                  Campo("SENHA_ATUAL")};
      p.Linhas.push_back({Valor(2), Valor(""), Valor(""), Valor("")});
    }
    return {p};
  }
  // Checks the whole batch before recording it, so one wrong password in the second delta also
  // keeps the first out of recebidos. The delta's name selects the refusal text, which lets a test
  // tell which of the two tables was refused.
  std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas) override {
    for (const auto& d : deltas) {
      // A delta is expected to carry its change in the first row; at() throws on an empty one
      // instead of reading past the end.
      const auto& l = d.Linhas.at(0);
      for (size_t i = 0; i < d.Campos.size(); ++i)
        if (d.Campos[i].Nome == "SENHA_ATUAL" && l.Novos[i].ComoTexto() != senhaCorreta)
          throw EROServerException("EDatabaseError",
                                   d.Nome == "TrocarSenha.Usuarios" ? "Senha inválida!" : "Senha Norvale inválida");
    }
    recebidos.insert(recebidos.end(), deltas.begin(), deltas.end());
    return {};
  }
  // Looks up the new value of a field in the i-th accepted delta. "?" means that the field was not
  // sent, which keeps it apart from a field sent empty.
  std::string Enviado(size_t i, const char* campo) const {
    const auto& d = recebidos.at(i);
    for (size_t k = 0; k < d.Campos.size(); ++k)
      if (d.Campos[k].Nome == campo) return d.Linhas.at(0).Novos[k].ComoTexto();
    return "?";
  }
};

// exec() blocks, so the steps are queued first and run inside the dialog's own event loop once it
// is visible. The steps must end by closing the dialog, or exec() does not return; its result
// tells an accepted dialog from a cancelled one.
int Executar(TfrmTrocarSenha& dlg, std::function<void()> passos) {
  QTimer::singleShot(0, &dlg, [&dlg, passos] {
    Aguardar([&] { return dlg.isVisible(); });
    passos();
  });
  return dlg.exec();
}

// Rewrites the three fields together, so nothing typed for one case leaks into the next.
void Preencher(TfrmTrocarSenha& dlg, const char* atual, const char* nova, const char* confirma) {
  dlg.edtSenhaAtual->setText(atual);
  dlg.edtNovaSenha->setText(nova);
  dlg.edtConfirmaSenha->setText(confirma);
}

TEST(TrocarSenha, TrocaObrigatoriaSoFechaComSenhaNovaAceita) {
  auto servidor = std::make_shared<TServidorSenhas>();
  // The second argument 1 selects the must-change mode, where ObrigarTroca holds the dialog open
  // until a change succeeds; the other tests pass 0, as the menu does.
  TfrmTrocarSenha dlg(nullptr, 1, {servidor, nullptr});
  EXPECT_EQ(dlg.windowTitle(), "Informe a nova senha");
  EXPECT_FALSE(dlg.DatasulVisivel());
  TRespondedor respostas;
  const int resultado = Executar(dlg, [&] {
    EXPECT_FALSE(dlg.pgcTipos->tabBar()->isVisible()) << "no ERP: no tab headers";
    EXPECT_EQ(dlg.height(), 185);
    dlg.btnCancelar->click();
    EXPECT_TRUE(dlg.isVisible()) << "must-change mode refuses to close";
    // One row per refusal, in the order of the messages expected below: blank, mismatch, four
    // characters where five are needed, then two wrong current passwords. The last two pass the
    // checks on the new password and get the server's message.
    const struct {
      const char* atual;
      const char* nova;
      const char* confirma;
    } recusadas[] = {{"atual1", "", ""},
                     {"atual1", "nova123", "nova124"},
                     {"atual1", "abcd", "abcd"},
                     {"Atual1", "nova123", "nova123"},
                     {"", "nova123", "nova123"}};
    for (const auto& r : recusadas) {
      Preencher(dlg, r.atual, r.nova, r.confirma);
      dlg.btnSalvar->click();
      EXPECT_TRUE(dlg.isVisible()) << r.atual << "/" << r.nova;
    }
    EXPECT_TRUE(servidor->recebidos.empty());
    Preencher(dlg, "atual1", "nova123", "nova123");
    dlg.btnSalvar->click();
  });
  EXPECT_EQ(resultado, QDialog::Accepted);
  EXPECT_FALSE(dlg.ObrigarTroca);
  // Seven texts for seven clicks: one for the refused cancel, five for the refused rows and one
  // for the success. A check that ran in another order, or two messages for one click, would show
  // up here.
  EXPECT_EQ(respostas.Textos(),
            (QStringList{"É necessário alterar a senha!", "O campo \"Nova senha\" não pode estar em branco",
                         "Os campos \"Nova senha\" e \"Confirmar nova senha\" precisam ser iguais",
                         "A senha deve ter no mínimo 5 caracteres!", "Senha inválida!", "Senha inválida!",
                         "Senha alterada com sucesso"}));
  ASSERT_EQ(servidor->recebidos.size(), 1u);
  EXPECT_EQ(servidor->Enviado(0, "SENHA"), "nova123");
  EXPECT_EQ(servidor->Enviado(0, "SENHA_ATUAL"), "atual1") << "the typed current password goes with the change";
}

TEST(TrocarSenha, PeloMenuFechaSemPerguntar) {
  auto servidor = std::make_shared<TServidorSenhas>();
  TfrmTrocarSenha dlg(nullptr, 0, {servidor, nullptr});
  TRespondedor respostas;
  // The same button that was refused in must-change mode closes the dialog here, with no message
  // and nothing sent.
  EXPECT_EQ(Executar(dlg, [&] { dlg.btnCancelar->click(); }), QDialog::Rejected);
  EXPECT_TRUE(respostas.Textos().isEmpty());
  EXPECT_TRUE(servidor->recebidos.empty());
}

TEST(TrocarSenha, SenhaDatasulSozinhaNaoTocaASenhaPropria) {
  auto servidor = std::make_shared<TServidorSenhas>();
  servidor->usarDatasul = "T";
  std::string usuario, senha;
  // The callback hands over the ERP user and password after the change. It writes to locals by
  // reference, so they are declared before the dialog and outlive it.
  TfrmTrocarSenha dlg(nullptr, 0, {servidor, [&](const std::string& u, const std::string& s) {
                                     usuario = u;
                                     senha = s;
                                   }});
  ASSERT_TRUE(dlg.DatasulVisivel());
  TRespondedor respostas;
  const int resultado = Executar(dlg, [&] {
    EXPECT_TRUE(dlg.pgcTipos->tabBar()->isVisible());
    // 50 pixels taller than the 185 of the dialog without the ERP, where the tab headers are
    // hidden.
    EXPECT_EQ(dlg.height(), 235);
    dlg.btnSalvar->click();
    EXPECT_TRUE(dlg.isVisible()) << "nothing to save";
    dlg.edtUsuarioDatasul->setText("joao.erp");
    dlg.edtNovaSenhaDatasul->setText("erp#1");
    dlg.edtConfirmarSenhaDatasul->setText("erp#1");
    // The ERP change is confirmed with the user's own password. The refusal leaves the dialog open
    // with its fields filled, so correcting this one field is enough for the next click to
    // succeed.
    dlg.edtConfirmaSenhaNorvale->setText("errada");
    dlg.btnSalvar->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.edtConfirmaSenhaNorvale->setText("atual1");
    dlg.btnSalvar->click();
  });
  EXPECT_EQ(resultado, QDialog::Accepted);
  EXPECT_EQ(respostas.Textos(), (QStringList{"Nenhum valor para salvar", "Senha Norvale inválida",
                                             "Usuário e senha Datasul alterado com sucesso"}));
  // The password tab was left blank, so a second delta here would mean that saving the ERP user
  // also rewrote the user's own row.
  ASSERT_EQ(servidor->recebidos.size(), 1u) << "the user's own row is not written";
  EXPECT_EQ(servidor->recebidos[0].Nome, "TrocarSenha.UsuarioDatasul");
  EXPECT_EQ(servidor->Enviado(0, "USUARIO_DATASUL"), "joao.erp");
  EXPECT_EQ(usuario, "joao.erp");
  EXPECT_EQ(senha, "erp#1");
}

TEST(ConfirmarSenhaTecnologia, EditorDeOperacoesExigeDataEHoraValidas) {
  QWidget editor;
  // The dialog is told apart by its owner's object name, so this text must match the operation
  // editor's exactly.
  editor.setObjectName("frmOperacoesEdit");
  TfrmConfirmarSenhaTecnologia dlg(&editor);
  EXPECT_EQ(dlg.windowTitle(), "Tecnologias Palvox");
  // Creates EdtDataAtivacao and EdtHoraAtivacao, which the loop below writes to; it has to come
  // before them.
  dlg.CriarCamposAtivacao();
  dlg.show();
  TRespondedor respostas;
  // The first row has a day that February lacks, the second an hour past 23, and the third is
  // valid. Only the last closes the dialog, so it must stay at the end of the list.
  const struct {
    const char* data;
    const char* hora;
    bool fecha;
  } casos[] = {{"31/02/2024", "10:00", false}, {"15/03/2024", "25:00", false}, {"15/03/2024", "10:30", true}};
  for (const auto& c : casos) {
    dlg.EdtDataAtivacao->setText(c.data);
    dlg.EdtHoraAtivacao->setText(c.hora);
    // The dialog was opened with show(), not exec(), so the handler is called directly and the
    // outcome is read from isVisible() and result().
    dlg.btnSalvarClick();
    EXPECT_EQ(dlg.isVisible(), !c.fecha) << c.data << " " << c.hora;
  }
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(respostas.Textos(), (QStringList{"Verificar data de Ativação", "Verificar hora de Ativação"}));

  // Any other owner: no date to check.
  TfrmConfirmarSenhaTecnologia simples(nullptr);
  simples.show();
  simples.EdtSenha->setText("x");
  simples.btnSalvarClick();
  EXPECT_FALSE(simples.isVisible());
}

}  // namespace
