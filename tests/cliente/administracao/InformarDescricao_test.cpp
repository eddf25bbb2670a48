// The description dialog's checks by owner, offscreen, over in-memory lists: the technology editor
// wants a text no other item holds (exactly, its own current one allowed) and not empty; the
// company editor one its table does not hold whatever the case; the operation editor shows the
// "all vehicles" box, which disables the text; any other owner accepts anything.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "cliente/base/unInformarDescricao.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using cliente::TfrmInformarDescricao;
using teste_cliente::TRespondedor;

// A list of items (CODIGO, DESCRICAO), on its row `atual` (1-based).
void Preencher(tabelas::Tabela& t, std::initializer_list<std::pair<int, const char*>> linhas, int atual) {
  t.CriarLocal({{.Nome = "CODIGO", .Tipo = tabelas::TipoCampo::Inteiro, .Chave = true},
                {.Nome = "DESCRICAO", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 64}});
  for (const auto& [c, d] : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", tabelas::Valor(c));
    t.DefinirValor("DESCRICAO", tabelas::Valor(d));
    t.Gravar();
  }
  t.IrParaRegistro(atual);
}

struct TDono {
  explicit TDono(const char* nome) { w.setObjectName(nome); }
  QWidget w;
};

TEST(InformarDescricao, TecnologiaRecusaVazioEOutroItemMasAceitaOProprio) {
  TDono dono("frmTecnologiaEdit");
  tabelas::Tabela lista("Itens", nullptr);
  Preencher(lista, {{1, "IGNICAO"}, {2, "PANICO"}, {3, "Ignicao"}}, 1);
  const struct {
    const char* Texto;
    int Modo;
    bool Aceito;
    const char* Mensagem;
  } casos[] = {
      {"", TfrmInformarDescricao::kModoEdicao, false, "O campo \"Descrição\" deve ser preenchido."},
      {"IGNICAO", TfrmInformarDescricao::kModoEdicao, true, ""},  // its own description
      {"PANICO", TfrmInformarDescricao::kModoEdicao, false,
       "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."},
      {"Ignicao", TfrmInformarDescricao::kModoEdicao, false,
       "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."},
      {"IGNICAO", TfrmInformarDescricao::kModoInsercao, false,
       "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."},
      {"BATERIA", TfrmInformarDescricao::kModoInsercao, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Texto) + " / " + std::to_string(c.Modo));
    TfrmInformarDescricao d(&dono.w);
    d.DefinirLista(&lista, c.Modo);
    d.edtDescricao->setText(c.Texto);
    TRespondedor r;
    d.setResult(-1);
    d.btnSalvarClick();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.Aceito);
    EXPECT_EQ(r.Textos().value(0).toStdString(), c.Mensagem);
    // The list stays on the edited item.
    EXPECT_EQ(lista.ValorCampo("CODIGO").ComoInteiro(), 1);
  }
}

TEST(InformarDescricao, EmpresaIgnoraCaixaOperacaoMostraCaixaOutrosNaoVerificam) {
  tabelas::Tabela tabela("Operacoes", nullptr);
  Preencher(tabela, {{7, "COLETA NORTE"}}, 1);
  {
    TDono dono("frmEmpresaEdita");
    TfrmInformarDescricao d(&dono.w);
    d.DefinirTabela(&tabela);
    d.edtDescricao->setText("coleta norte");
    TRespondedor r;
    d.setResult(-1);
    d.btnSalvarClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(r.Textos().size(), 1);
  }
  {
    TDono dono("frmOperacoesEdit");
    TfrmInformarDescricao d(&dono.w);
    d.show();
    EXPECT_EQ(d.lblDescricao->text(), "Descrição");
    EXPECT_TRUE(d.ckTodosDispositivos->isVisible());
    d.ckTodosDispositivos->click();
    EXPECT_FALSE(d.edtDescricao->isEnabled());
    d.ckTodosDispositivos->click();
    EXPECT_TRUE(d.edtDescricao->isEnabled());
    d.btnSalvarClick();  // no check for this owner
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  {
    TDono dono("frmFerramentasServidor");
    TfrmInformarDescricao d(&dono.w);
    d.DefinirTabela(&tabela);
    d.DefinirLista(&tabela, TfrmInformarDescricao::kModoInsercao);
    d.show();
    EXPECT_FALSE(d.ckTodosDispositivos->isVisible());
    d.edtDescricao->setText("COLETA NORTE");
    d.btnSalvarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
}

}  // namespace
