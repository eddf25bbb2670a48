// The reference's macro flags dialog offscreen (no server: the caller fills and reads it): the
// duplicate of a group refused with its positions, the gap question answered both ways, the read
// back closing the gap, the Delete key emptying a list, unknown names ignored.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "cliente/comum/unReferenciasFlagTecnologias.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using cliente::TfrmReferenciasFlagTecnologias;
using teste_cliente::TRespondedor;

void Flags(tabelas::Tabela& t) {
  t.CriarLocal({{.Nome = "CODIGO", .Tipo = tabelas::TipoCampo::Inteiro},
                {.Nome = "DESCRICAO", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 64}});
  for (int i = 1; i <= 4; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", i);
    t.DefinirValor("DESCRICAO", "FLAG " + std::to_string(i));
    t.Gravar();
  }
}

TEST(ReferenciasFlagTecnologias, DuplicadosBuracosELeitura) {
  tabelas::Tabela flags("Flags");
  Flags(flags);
  const struct {
    std::vector<std::pair<const char*, int64_t>> valores;
    std::deque<QString> respostas;
    QStringList mensagens;
    bool aceito;
    std::vector<int64_t> entrada, saida;
  } casos[] = {
      {{{"cbxEntrada01", 1}, {"cbxEntrada03", 3}},
       {"&Sim"},
       {"Existem buracos entre as ordens dos scripts.\rDeseja que o sistema ajuste automaticamente?"},
       true,
       {1, 3},
       {}},
      {{{"cbxEntrada01", 1}, {"cbxEntrada03", 3}},
       {"&Não"},
       {"Existem buracos entre as ordens dos scripts.\rDeseja que o sistema ajuste automaticamente?"},
       false,
       {1, 3},
       {}},
      {{{"cbxSaida01", 1}, {"cbxSaida02", 2}, {"cbxSaida03", 2}},
       {},
       {"Flags de Saida 02ª e 03ª estão duplicados"},
       false,
       {},
       {1, 2, 2}},
      // The same flag in both groups is allowed; an unknown name changes nothing.
      {{{"cbxEntrada01", 4}, {"cbxSaida01", 4}, {"cbxOutro01", 2}}, {}, {}, true, {4}, {4}},
  };
  for (const auto& c : casos) {
    TfrmReferenciasFlagTecnologias d(nullptr);
    d.SetDataSet(flags);
    for (const auto& [nome, codigo] : c.valores) d.SetValorComponente(nome, codigo);
    d.show();
    TRespondedor r(c.respostas);
    d.btnSalvarClick();
    EXPECT_EQ(r.Textos(), c.mensagens);
    EXPECT_EQ(d.result() == QDialog::Accepted, c.aceito) << c.mensagens.join("|").toStdString();
    EXPECT_EQ(d.FlagsEntrada(), c.entrada);
    EXPECT_EQ(d.FlagsSaida(), c.saida);
  }
}

TEST(ReferenciasFlagTecnologias, DeleteEsvaziaALista) {
  tabelas::Tabela flags("Flags");
  Flags(flags);
  TfrmReferenciasFlagTecnologias d(nullptr);
  d.SetDataSet(flags);
  d.SetValorComponente("cbxEntrada02", 2);
  ASSERT_EQ(d.cbxEntrada[1]->currentText(), "FLAG 2");
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(d.cbxEntrada[1], &tecla);
  EXPECT_TRUE(d.FlagsEntrada().empty());
}

}  // namespace
