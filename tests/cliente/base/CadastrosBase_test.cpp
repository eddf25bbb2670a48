// The registry screens' shared pieces that need no server: the CNPJ and CPF check digits, the
// colour texts the screens store, the route-planning starting values on the table engine's own
// tables, and the dual-list editor base on a test subclass (offscreen).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uDocumentos.h"
#include "cliente/base/uNomesCores.h"
#include "cliente/base/uParametrosRoteirizacao.h"
#include "cliente/base/unFormSkinEditDualList.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace tabelas;

namespace {

TEST(Documentos, DigitosVerificadores) {
  struct TCaso {
    const char* texto;
    bool cnpj;  // else CPF
    bool valido;
  };
  const TCaso casos[] = {
      {"11222333000181", true, true},      // the issue's example, bare
      {"11.222.333/0001-81", true, true},  // punctuated
      {"11 222 333 0001 81", true, true},  // blanks
      {"11222333000182", true, false},     // second check digit wrong
      {"11222333000171", true, false},     // first check digit wrong
      {"1122233300018", true, false},      // 13 digits
      {"112223330001811", true, false},    // 15 digits (the company editor drops one before)
      {"1122233300018A", true, false},     // a letter
      {"", true, false},                   // empty: each screen decides before
      {"52998224725", false, true},        // a valid CPF
      {"529.982.247-25", false, true},
      {"52998224724", false, false},  // second check digit wrong
      {"52998224715", false, false},  // first check digit wrong
      {"5299822472", false, false},   // 10 digits
      {"11144477735", false, true},
  };
  for (const auto& c : casos) {
    const std::string limpo = LimparDocumento(c.texto);
    EXPECT_EQ(c.cnpj ? DigitosCNPJValidos(limpo) : DigitosCPFValidos(limpo), c.valido) << c.texto;
  }
  EXPECT_TRUE(DigitosCNPJValidos("11444777000161"));
  // Repeated digits pass the arithmetic: the company editor refuses them on its own.
  EXPECT_TRUE(DigitosCNPJValidos("00000000000000"));
  EXPECT_EQ(LimparDocumento("  12.345/67-8 "), "12345678");
  EXPECT_EQ(LimparDocumento(" 12 345 ", false), "12 345");
}

DefCampo Campo(const char* nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

// What one screen stores another reads back as the same colour: names for the standard colours,
// "$00BBGGRR" for the others; a text that is no colour reads as nothing.
TEST(TextosCores, NomesHexadecimalEDecimal) {
  struct TCaso {
    const char* texto;
    std::optional<unsigned> valor;
  };
  const TCaso casos[] = {
      {"clYellow", 0x00FFFF},    {" CLRED ", 0x0000FF},        {"$00BBGGRR", std::nullopt},
      {"$00C08040", 0xC08040},   {"$c08040", 0xC08040},        {"255", 0x0000FF},
      {"$", std::nullopt},       {"$123456789", std::nullopt}, {"", std::nullopt},
      {"verde", std::nullopt},   {"-1", std::nullopt},         {"12a", std::nullopt},
      {"$1FFFFFFF", 0x1FFFFFFF}, {"4294967296", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(ValorDoTextoCor(c.texto), c.valor) << c.texto;
  for (unsigned v : {0x00FFFFu, 0xFFFF00u, 0xC08040u, 0x000001u, 0x1FFFFFFFu}) {
    const std::string t = TextoDoValorCor(v);
    EXPECT_EQ(ValorDoTextoCor(t), v) << t;
  }
  EXPECT_EQ(TextoDoValorCor(0x00FFFF), "clYellow");
  EXPECT_EQ(TextoDoValorCor(0xC08040), "$00C08040");
  EXPECT_EQ(CorDoValorCor(0xC08040), QColor(0x40, 0x80, 0xC0));
  EXPECT_EQ(ValorCorDe(QColor(0x40, 0x80, 0xC0)), 0xC08040u);
}

TEST(ParametrosRoteirizacao, FaixasNaTabelaVazia) {
  Tabela t("Faixas");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto),
                Campo("DISTANCIA_PERCORRIDA", TipoCampo::Inteiro), Campo("VELOCIDADE_MEDIA", TipoCampo::Inteiro),
                Campo("DELTA_DISTANCIA", TipoCampo::Decimal)});
  PreencherFaixasDistancia(t);
  EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
  ASSERT_EQ(t.QuantidadeRegistros(), 5);
  struct TFaixa {
    const char* descricao;
    int distancia, velocidade;
  };
  const TFaixa esperadas[] = {
      {"0-5 Km", 5, 20}, {"5-10 Km", 10, 30}, {"10-15 Km", 15, 40}, {"15-20 Km", 20, 50}, {"+20 Km", 9999, 60}};
  t.Primeiro();
  for (const auto& f : esperadas) {
    EXPECT_EQ(t.ValorCampo("DESCRICAO").ComoTexto(), f.descricao);
    EXPECT_EQ(t.ValorCampo("DISTANCIA_PERCORRIDA").ComoInteiro(), f.distancia);
    EXPECT_EQ(t.ValorCampo("VELOCIDADE_MEDIA").ComoInteiro(), f.velocidade);
    EXPECT_DOUBLE_EQ(t.ValorCampo("DELTA_DISTANCIA").ComoDecimal(), 35.0);
    t.Proximo();
  }
  // A second call adds five more: the callers call it only on an empty table.
  PreencherFaixasDistancia(t);
  EXPECT_EQ(t.QuantidadeRegistros(), 10);
}

TEST(ParametrosRoteirizacao, ConfiguracaoNaTabelaVazia) {
  // The stored table's kinds: the waits as day fractions, the window as times of day.
  Tabela t("Configuracao");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("DISTANCIA_BUFFER", TipoCampo::Inteiro),
                Campo("TAMANHO_BUFFER", TipoCampo::Inteiro), Campo("TEMPO_PERMANENCIA_DEFAULT", TipoCampo::Decimal),
                Campo("TEMPO_TOLERANCIA", TipoCampo::Decimal), Campo("TEMPO_MAXIMO_ESPERA", TipoCampo::Decimal),
                Campo("HORA_INICIO_DESLOCAMENTO", TipoCampo::DataHora),
                Campo("HORA_TERMINO_DESLOCAMENTO", TipoCampo::DataHora),
                Campo("MAX_NOS_PESQUISADOS", TipoCampo::Inteiro), Campo("MAX_FILHOS_PESQUISADOS", TipoCampo::Inteiro)});
  CarregarParametrosRoteirizacao(t);
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
  EXPECT_EQ(t.ValorCampo("DISTANCIA_BUFFER").ComoInteiro(), 0);
  EXPECT_EQ(t.ValorCampo("TAMANHO_BUFFER").ComoInteiro(), 10);
  const double minuto = 1.0 / 1440;
  EXPECT_NEAR(t.ValorCampo("TEMPO_PERMANENCIA_DEFAULT").ComoDecimal(), 15 * minuto, 1e-9);
  EXPECT_NEAR(t.ValorCampo("TEMPO_TOLERANCIA").ComoDecimal(), 5 * minuto, 1e-9);
  EXPECT_NEAR(t.ValorCampo("TEMPO_MAXIMO_ESPERA").ComoDecimal(), 30 * minuto, 1e-9);
  EXPECT_NEAR(t.ValorCampo("HORA_INICIO_DESLOCAMENTO").ComoDecimal(), 7.0 / 24, 1e-9);
  EXPECT_NEAR(t.ValorCampo("HORA_TERMINO_DESLOCAMENTO").ComoDecimal(), 20.0 / 24, 1e-9);
  EXPECT_EQ(t.ValorCampo("MAX_FILHOS_PESQUISADOS").ComoInteiro(), 3);
  EXPECT_EQ(t.ValorCampo("MAX_NOS_PESQUISADOS").ComoInteiro(), 2);

  // A table kept as texts gets the times as texts.
  Tabela texto("ConfiguracaoTexto");
  texto.CriarLocal({Campo("DISTANCIA_BUFFER", TipoCampo::Inteiro), Campo("TAMANHO_BUFFER", TipoCampo::Inteiro),
                    Campo("TEMPO_PERMANENCIA_DEFAULT", TipoCampo::Texto), Campo("TEMPO_TOLERANCIA", TipoCampo::Texto),
                    Campo("TEMPO_MAXIMO_ESPERA", TipoCampo::Texto), Campo("HORA_INICIO_DESLOCAMENTO", TipoCampo::Texto),
                    Campo("HORA_TERMINO_DESLOCAMENTO", TipoCampo::Texto),
                    Campo("MAX_NOS_PESQUISADOS", TipoCampo::Inteiro),
                    Campo("MAX_FILHOS_PESQUISADOS", TipoCampo::Inteiro)});
  CarregarParametrosRoteirizacao(texto);
  EXPECT_EQ(texto.ValorCampo("TEMPO_PERMANENCIA_DEFAULT").ComoTexto(), "00:15:00");
  EXPECT_EQ(texto.ValorCampo("HORA_INICIO_DESLOCAMENTO").ComoTexto(), "07:00:00");
  EXPECT_EQ(texto.ValorCampo("HORA_TERMINO_DESLOCAMENTO").ComoTexto(), "20:00:00");

  // A table without one of the fields: the call raises and leaves no half-filled row.
  Tabela falta("SemCampo");
  falta.CriarLocal({Campo("DISTANCIA_BUFFER", TipoCampo::Inteiro)});
  EXPECT_THROW(CarregarParametrosRoteirizacao(falta), EDatabaseError);
  EXPECT_EQ(falta.QuantidadeRegistros(), 0);
  EXPECT_EQ(falta.Estado(), EstadoTabela::Navegacao);
}

// A subclass over two local lists of names; "<" moves the available row to the chosen list.
class TfrmDualTeste : public TfrmFormSkinEditDualList {
public:
  explicit TfrmDualTeste(QWidget* dono) : TfrmFormSkinEditDualList(dono, "TfrmDualTeste") {
    for (auto* t : {&disponiveis, &selecionados})
      t->CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto)});
    for (int i = 1; i <= 4; ++i) {
      disponiveis.Acrescentar();
      disponiveis.DefinirValor("CODIGO", i);
      disponiveis.DefinirValor("DESCRICAO", "ITEM " + std::to_string(i));
      disponiveis.Gravar();
    }
    disponiveis.Primeiro();
    DefinirDisponiveis(&disponiveis);
    DefinirSelecionados(&selecionados);
    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
      ++movidos;
      selecionados.Acrescentar();
      selecionados.DefinirValor("CODIGO", disponiveis.ValorCampo("CODIGO"));
      selecionados.DefinirValor("DESCRICAO", disponiveis.ValorCampo("DESCRICAO"));
      selecionados.Gravar();
      disponiveis.Excluir();
      ModeloDisponiveis()->Recarregar();
      ModeloSelecionados()->Recarregar();
    });
  }
  void Filtrar() override {
    ++filtrados;
    textoFiltrado = EdtFiltroNome->text();
  }
  int LinhaDisponivel() const { return grdDisponiveis->currentIndex().row(); }

  Tabela disponiveis{"Disponiveis"}, selecionados{"Selecionados"};
  int filtrados = 0, movidos = 0;
  QString textoFiltrado;
};

class DualList : public ::testing::Test {
protected:
  void SetUp() override {
    frm = std::make_unique<TfrmDualTeste>(nullptr);
    frm->setModal(false);
    frm->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return frm->isVisible(); }));
    frm->activateWindow();
    frm->EdtFiltroNome->setFocus();
  }
  std::unique_ptr<TfrmDualTeste> frm;
};

TEST_F(DualList, SetasDoFiltroAndamNaGradeSemSairDasLinhas) {
  // Up on the first row keeps it; down past the last keeps the last.
  QTest::keyClick(frm->EdtFiltroNome, Qt::Key_Up);
  EXPECT_EQ(frm->LinhaDisponivel(), 0);
  EXPECT_EQ(frm->disponiveis.NumeroRegistro(), 1);
  frm->EdtFiltroNome->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(frm->EdtFiltroNome, Qt::Key_Down);
  EXPECT_EQ(frm->LinhaDisponivel(), 3);
  EXPECT_EQ(frm->disponiveis.NumeroRegistro(), 4);
  QTest::keyClick(frm->EdtFiltroNome, Qt::Key_Up);
  EXPECT_EQ(frm->LinhaDisponivel(), 2);
  EXPECT_EQ(frm->disponiveis.ValorCampo("CODIGO").ComoInteiro(), 3);
  // The arrows leave the focus in the grid.
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return frm->grdDisponiveis->hasFocus(); }));
}

TEST_F(DualList, EnterFiltraEEnterNaGradeSeleciona) {
  frm->EdtFiltroNome->setText("ITEM 3");
  QTest::keyClick(frm->EdtFiltroNome, Qt::Key_Return);
  EXPECT_EQ(frm->filtrados, 1);
  EXPECT_EQ(frm->textoFiltrado, "ITEM 3");
  QTest::mouseClick(frm->btnFiltrarDisponiveis, Qt::LeftButton);
  EXPECT_EQ(frm->filtrados, 2);
  EXPECT_TRUE(frm->isVisible());  // the base's Enter neither saved nor left

  // Down to the second row, Enter: that row moves and the focus is back in the filter.
  QTest::keyClick(frm->EdtFiltroNome, Qt::Key_Down);
  QTest::keyClick(frm->grdDisponiveis, Qt::Key_Return);
  EXPECT_EQ(frm->movidos, 1);
  ASSERT_EQ(frm->selecionados.QuantidadeRegistros(), 1);
  EXPECT_EQ(frm->selecionados.ValorCampo("CODIGO").ComoInteiro(), 2);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return frm->EdtFiltroNome->hasFocus(); }));

  // With "<" disabled Enter only gives the focus back.
  frm->btnSelecionar->setEnabled(false);
  frm->grdDisponiveis->setFocus();
  QTest::keyClick(frm->grdDisponiveis, Qt::Key_Return);
  EXPECT_EQ(frm->movidos, 1);
  EXPECT_EQ(frm->selecionados.QuantidadeRegistros(), 1);
  EXPECT_EQ(frm->disponiveis.QuantidadeRegistros(), 3);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return frm->EdtFiltroNome->hasFocus(); }));
}

TEST_F(DualList, ComponentesDaBase) {
  EXPECT_EQ(frm->grbDisponiveis->title(), "Disponíveis");
  EXPECT_EQ(frm->grbSelecionados->title(), "Selecionados");
  EXPECT_EQ(frm->btnSelecionar->text(), "<");
  EXPECT_EQ(frm->btnRemover->text(), ">");
  EXPECT_EQ(frm->btnCustomizar->text(), "Customizar");
  EXPECT_EQ(frm->btnFiltrarDisponiveis->text(), "Filtrar");
  // Both lists open: refreshing leaves the screen as it is.
  frm->AtualizarTela();
  EXPECT_TRUE(frm->isVisible());
}

}  // namespace
