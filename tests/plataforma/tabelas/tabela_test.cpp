// The table engine: local tables, navigation, filter, indexes, locate, clone cursors, the change
// log and the apply of a master with its details through a source.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "plataforma/base/texto.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/plataforma/tabelas/fonte_memoria.h"

using namespace tabelas;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  return c;
}

// The values of one field down this cursor's view, as text ("-" for null).
std::vector<std::string> Coluna(Tabela& t, const char* campo) {
  std::vector<std::string> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const Valor& v = t.ValorCampo(campo);
    r.push_back(v.Nulo() ? "-" : v.ComoTexto());
  }
  return r;
}

void Linha(Tabela& t, std::vector<std::pair<const char*, Valor>> valores) {
  t.Acrescentar();
  for (auto& [c, v] : valores) t.DefinirValor(c, v);
  t.Gravar();
}

// A local table of vehicles: code, plate, sector, description, icon, and a calculated label.
std::unique_ptr<Tabela> Veiculos() {
  auto t = std::make_unique<Tabela>("Veiculos");
  DefCampo rotulo = Campo("ROTULO", TipoCampo::Texto);
  rotulo.Calculado = true;
  t->CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("PLACA", TipoCampo::Texto, 8),
                 Campo("SETOR", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto),
                 Campo("ICONE", TipoCampo::Blob, 30720), rotulo});
  t->DefinirCalculo([](LinhaCalculo& l) {
    if (!l["PLACA"].Nulo()) l.Definir("ROTULO", l["PLACA"].T() + "/" + l["SETOR"].ComoTexto());
  });
  Linha(*t, {{"CODIGO", 1}, {"PLACA", "ABC1234"}, {"SETOR", 5}, {"DESCRICAO", "caminhão"}});
  Linha(*t, {{"CODIGO", 2}, {"PLACA", "XYZ9876"}, {"SETOR", 7}, {"DESCRICAO", "Caçamba"}});
  Linha(*t, {{"CODIGO", 3}, {"PLACA", "abc0001"}, {"SETOR", 5}, {"DESCRICAO", "Coletor"}});
  Linha(*t, {{"CODIGO", 4}, {"PLACA", "KLM5555"}, {"SETOR", 6}, {"DESCRICAO", "CAMINHÃO"}});
  t->ConfirmarAlteracoes();
  return t;
}

}  // namespace

TEST(TabelaLocal, CamposCalculadosBlobsEInsercoes) {
  auto t = Veiculos();
  EXPECT_EQ(Coluna(*t, "ROTULO"), (std::vector<std::string>{"ABC1234/5", "XYZ9876/7", "abc0001/5", "KLM5555/6"}));
  EXPECT_FALSE(t->AlteracoesPendentes());

  // A 30,720-byte icon with every byte value is kept whole; one byte more is refused.
  std::string icone(30720, '\0');
  for (size_t i = 0; i < icone.size(); ++i) icone[i] = static_cast<char>(i * 7);
  t->Primeiro();
  t->Editar();
  t->DefinirValor("ICONE", icone);
  EXPECT_THROW(t->DefinirValor("ICONE", icone + "x"), EDatabaseError);
  EXPECT_THROW(t->DefinirValor("ROTULO", "x"), EDatabaseError);
  t->DefinirValor("SETOR", 9);
  EXPECT_EQ(t->ValorCampo("ROTULO").T(), "ABC1234/9");  // recalculated while editing
  t->Gravar();
  EXPECT_EQ(t->ValorCampo("ICONE").T(), icone);

  // Insert goes before the current row, append at the end; a handler may refuse an insert.
  t->IrParaRegistro(2);
  t->Inserir();
  t->DefinirValor("CODIGO", "10");  // converted to the field's type
  t->Gravar();
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 10);
  EXPECT_EQ(t->NumeroRegistro(), 2);
  int chamadas = 0;
  t->AntesDeInserir = [&](Tabela&) { return ++chamadas > 1; };
  t->AoNovoRegistro = [](Tabela& x) { x.DefinirValor("SETOR", 1); };
  t->Acrescentar();
  EXPECT_EQ(t->Estado(), EstadoTabela::Navegacao);
  t->Acrescentar();
  EXPECT_EQ(t->Estado(), EstadoTabela::Insercao);
  EXPECT_EQ(t->ValorCampo("SETOR").I(), 1);
  t->DefinirValor("CODIGO", 11);
  t->Gravar();
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "10", "2", "3", "4", "11"}));

  DefCampo obrigatorio = Campo("NOME", TipoCampo::Texto);
  obrigatorio.Obrigatorio = true;
  Tabela r("Local");
  r.CriarLocal({obrigatorio});
  r.Acrescentar();
  EXPECT_THROW(r.Gravar(), EDatabaseError);
  EXPECT_EQ(r.Estado(), EstadoTabela::Insercao);
  EXPECT_THROW(r.DefinirValor("OUTRO", 1), EDatabaseError);
}

TEST(TabelaLocal, NavegacaoMarcadoresENumeros) {
  auto t = Veiculos();
  Tabela vazia("Vazia");
  vazia.CriarLocal({Campo("A", TipoCampo::Inteiro)});
  EXPECT_TRUE(vazia.Eof() && vazia.Bof());
  EXPECT_EQ(vazia.NumeroRegistro(), 0);
  EXPECT_THROW(vazia.ValorCampo("A"), EDatabaseError);

  t->Primeiro();
  EXPECT_TRUE(t->Bof());
  EXPECT_FALSE(t->Eof());
  t->Ultimo();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->NumeroRegistro(), 4);
  t->Proximo();
  EXPECT_EQ(t->NumeroRegistro(), 4);
  t->Anterior();
  EXPECT_EQ(t->NumeroRegistro(), 3);
  const Marcador m = t->MarcadorAtual();
  t->Primeiro();
  EXPECT_TRUE(t->IrParaMarcador(m));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 3);
  t->IrParaRegistro(2);
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 2);

  // Deleting the current row makes the next one current; a deleted row's mark leads nowhere.
  const Marcador dois = t->MarcadorAtual();
  t->Excluir();
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 3);
  EXPECT_FALSE(t->IrParaMarcador(dois));
  // Moving posts a pending edit.
  t->Editar();
  t->DefinirValor("DESCRICAO", "novo");
  t->Proximo();
  EXPECT_EQ(t->Estado(), EstadoTabela::Navegacao);
  t->Anterior();
  EXPECT_EQ(t->ValorCampo("DESCRICAO").T(), "novo");
}

TEST(TabelaLocal, FiltroMantidoNaEdicaoEContagem) {
  auto t = Veiculos();
  t->DefinirFiltro("SETOR = 5 OR DESCRICAO LIKE 'Ca%'");
  EXPECT_EQ(t->QuantidadeRegistros(), 4);  // not on until switched on
  t->DefinirFiltrado(true);
  EXPECT_EQ(t->QuantidadeRegistros(), 3);
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "2", "3"}));

  // An edited row that stops matching leaves the view when posted; the filter stays on.
  t->Primeiro();
  t->Editar();
  t->DefinirValor("SETOR", 8);
  EXPECT_EQ(t->QuantidadeRegistros(), 3);
  t->Gravar();
  EXPECT_TRUE(t->Filtrado());
  EXPECT_EQ(t->QuantidadeRegistros(), 2);
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 2);
  // A new row that matches joins it.
  Linha(*t, {{"CODIGO", 5}, {"SETOR", 5}});
  Linha(*t, {{"CODIGO", 6}, {"SETOR", 1}});
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"2", "3", "5"}));

  // A wrong expression is refused and the old one kept.
  EXPECT_THROW(t->DefinirFiltro("SETOR = "), EDatabaseError);
  EXPECT_EQ(t->Filtro(), "SETOR = 5 OR DESCRICAO LIKE 'Ca%'");
  EXPECT_EQ(t->QuantidadeRegistros(), 3);

  t->DefinirFiltroSemCaixa(true);
  t->DefinirFiltro("DESCRICAO LIKE '%caminhão%'");
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "4"}));
  t->DefinirFiltro("DESCRICAO = 'CAMINHÃO'");
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "4"}));
  t->DefinirFiltrado(false);
  EXPECT_EQ(t->QuantidadeRegistros(), 6);
}

TEST(TabelaLocal, IndicesOrdenacaoELocalizar) {
  auto t = Veiculos();
  t->AdicionarIndice("PorSetorPlaca", "SETOR;PLACA",
                     {.Descendente = false, .CamposDescendentes = "SETOR", .SemCaixa = false, .CamposSemCaixa = ""});
  t->AdicionarIndice("PorPlaca", "PLACA",
                     {.Descendente = false, .CamposDescendentes = "", .SemCaixa = true, .CamposSemCaixa = ""});
  t->DefinirIndice("PorSetorPlaca");
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"2", "4", "1", "3"}));
  t->DefinirIndice("porplaca");
  EXPECT_EQ(Coluna(*t, "PLACA"), (std::vector<std::string>{"abc0001", "ABC1234", "KLM5555", "XYZ9876"}));
  EXPECT_THROW(t->DefinirIndice("Nenhum"), EDatabaseError);

  // A row posted into a sorted view lands in its place.
  Linha(*t, {{"CODIGO", 5}, {"PLACA", "Bcd0000"}, {"SETOR", 5}});
  t->Primeiro();
  t->Editar();
  t->DefinirValor("PLACA", "ZZZ0000");
  t->Gravar();
  EXPECT_EQ(Coluna(*t, "PLACA"), (std::vector<std::string>{"ABC1234", "Bcd0000", "KLM5555", "XYZ9876", "ZZZ0000"}));
  EXPECT_EQ(t->Indice(), "PorPlaca");

  // Column click: by one field, descending; remembered and restored as a list.
  t->OrdenarPor("CODIGO", true);
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_TRUE(t->Ordenacao()[0].Descendente);
  const auto ordem = t->Ordenacao();
  t->DefinirIndice("");
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  t->OrdenarPor(ordem);
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 5);
  EXPECT_THROW(t->OrdenarPor("NADA"), EDatabaseError);
  EXPECT_EQ(t->Ordenacao().size(), 1u);

  // Locate: several fields, letter case, start of a text; only rows the cursor shows.
  EXPECT_TRUE(t->Localizar("SETOR;PLACA", {5, "ABC1234"}));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 1);
  EXPECT_FALSE(t->Localizar("PLACA", {"xyz9876"}));
  EXPECT_TRUE(t->Localizar("PLACA", {"xyz9876"}, {.SemCaixa = true}));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 2);
  EXPECT_TRUE(t->Localizar("descricao", {"caç"}, {.SemCaixa = true, .Parcial = true}));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 2);
  EXPECT_TRUE(t->Localizar("DESCRICAO", {nullptr}));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 5);
  t->DefinirFiltro("SETOR <> 7");
  t->DefinirFiltrado(true);
  EXPECT_FALSE(t->Localizar("CODIGO", {2}));
  EXPECT_THROW(t->Localizar("CODIGO;SETOR", {2}), EDatabaseError);
}

TEST(TabelaLocal, CloneFiltradoMoveSeAParte) {
  auto t = Veiculos();
  auto c = t->Clonar();
  c->DefinirFiltro("SETOR = 5");
  c->DefinirFiltrado(true);
  c->OrdenarPor("PLACA", true);
  t->Ultimo();
  c->Primeiro();
  EXPECT_EQ(c->QuantidadeRegistros(), 2);
  EXPECT_EQ(t->QuantidadeRegistros(), 4);
  EXPECT_EQ(c->ValorCampo("CODIGO").I(), 3);
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 4);
  c->Proximo();
  EXPECT_EQ(c->ValorCampo("CODIGO").I(), 1);
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 4);

  // Rows are shared: an edit through the source shows in the clone, and the other way round.
  t->Editar();
  t->DefinirValor("SETOR", 5);
  t->Gravar();
  EXPECT_EQ(c->QuantidadeRegistros(), 3);
  EXPECT_EQ(c->ValorCampo("CODIGO").I(), 1);  // the clone stays on its row
  c->Editar();
  c->DefinirValor("DESCRICAO", "pelo clone");
  c->Gravar();
  EXPECT_TRUE(t->Localizar("CODIGO", {1}));
  EXPECT_EQ(t->ValorCampo("DESCRICAO").T(), "pelo clone");
  EXPECT_EQ(t->Alteracoes().size(), 2u);
  EXPECT_EQ(t->Filtro(), "");
}

TEST(TabelaLocal, RegistroDeAlteracoesECancelamentoExato) {
  auto t = Veiculos();
  const Pacote antes = t->ParaPacote();
  t->AdicionarIndice("Desc", "CODIGO",
                     {.Descendente = true, .CamposDescendentes = "", .SemCaixa = false, .CamposSemCaixa = ""});

  // Edit two fields of row 2, delete row 3.
  ASSERT_TRUE(t->Localizar("CODIGO", {2}));
  t->Editar();
  t->DefinirValor("PLACA", "NEW0001");
  t->DefinirValor("SETOR", 8);
  t->Gravar();
  ASSERT_TRUE(t->Localizar("CODIGO", {3}));
  t->Excluir();
  const auto& log = t->Alteracoes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Tipo, TipoAlteracao::Alteracao);
  ASSERT_EQ(log[0].Campos.size(), 2u);
  EXPECT_EQ(log[0].Campos[0].Campo, "PLACA");
  EXPECT_EQ(log[0].Campos[0].Antigo, Valor("XYZ9876"));
  EXPECT_EQ(log[0].Campos[0].Novo, Valor("NEW0001"));
  EXPECT_EQ(log[0].Campos[1].Campo, "SETOR");
  EXPECT_EQ(log[0].Campos[1].Antigo, Valor(7));
  EXPECT_EQ(log[0].Campos[1].Novo, Valor(8));
  EXPECT_EQ(log[1].Tipo, TipoAlteracao::Exclusao);
  EXPECT_EQ(log[1].Campos[0].Antigo, Valor(3));

  // Revert one cell: the other change stays; reverting the last one leaves the row as read.
  ASSERT_TRUE(t->Localizar("CODIGO", {2}));
  EXPECT_EQ(t->ValorOriginal("PLACA"), Valor("XYZ9876"));
  t->ReverterCampo("PLACA");
  EXPECT_EQ(t->ValorCampo("PLACA").T(), "XYZ9876");
  EXPECT_EQ(t->EstadoRegistroAtual(), EstadoRegistro::Modificado);
  ASSERT_EQ(t->Alteracoes()[0].Campos.size(), 1u);
  EXPECT_EQ(t->Alteracoes()[0].Campos[0].Campo, "SETOR");
  t->ReverterCampo("SETOR");
  EXPECT_EQ(t->EstadoRegistroAtual(), EstadoRegistro::Original);
  EXPECT_EQ(t->Alteracoes().size(), 1u);

  // A row inserted then deleted leaves no trace; cancel restores everything, order included.
  Linha(*t, {{"CODIGO", 9}});
  t->Excluir();
  EXPECT_EQ(t->Alteracoes().size(), 1u);
  t->Primeiro();
  t->Editar();
  t->DefinirValor("DESCRICAO", nullptr);
  t->Gravar();
  Linha(*t, {{"CODIGO", 7}});
  t->Inserir();
  t->DefinirValor("CODIGO", 8);
  t->Gravar();
  EXPECT_EQ(t->Alteracoes().size(), 4u);
  EXPECT_TRUE(t->AlteracoesPendentes());
  t->CancelarAlteracoes();
  EXPECT_FALSE(t->AlteracoesPendentes());
  EXPECT_TRUE(t->Alteracoes().empty());
  const Pacote depois = t->ParaPacote();
  EXPECT_EQ(depois.Linhas, antes.Linhas);
  t->DefinirIndice("Desc");
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"4", "3", "2", "1"}));

  // Without a log, edits become the rows as read.
  t->DefinirRegistrarAlteracoes(false);
  t->Primeiro();
  t->Excluir();
  t->Editar();
  t->DefinirValor("SETOR", 1);
  t->Gravar();
  EXPECT_FALSE(t->AlteracoesPendentes());
  EXPECT_EQ(t->QuantidadeRegistros(), 3);
  EXPECT_EQ(t->AplicarAtualizacoes(), 0);
}

// A named descending index over 10,000 rows: every row in its place, ties in natural order.
TEST(TabelaLocal, IndiceDescendenteDezMilLinhas) {
  Pacote p;
  p.Nome = "Grande";
  p.Campos = {Campo("CODIGO", TipoCampo::Inteiro), Campo("SETOR", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto)};
  uint32_t x = 26;
  for (int i = 0; i < 10000; ++i) {
    x = x * 1103515245u + 12345u;
    std::string nome(1, static_cast<char>((x >> 16) % 2 ? 'a' + (x >> 8) % 26 : 'A' + (x >> 8) % 26));
    p.Linhas.push_back({i, static_cast<int>((x >> 20) % 40), nome});
  }
  Tabela t("Grande");
  t.CarregarPacote(p);
  t.AdicionarIndice("SetorNomeDesc", "SETOR;NOME",
                    {.Descendente = true, .CamposDescendentes = "", .SemCaixa = true, .CamposSemCaixa = ""});
  t.DefinirIndice("SetorNomeDesc");
  ASSERT_EQ(t.QuantidadeRegistros(), 10000);
  int64_t setor = 1 << 30, codigo = -1;
  std::string nome;
  int linhas = 0;
  for (t.Primeiro(); !t.Eof(); t.Proximo(), ++linhas) {
    const int64_t s = t.ValorCampo("SETOR").I(), c = t.ValorCampo("CODIGO").I();
    const std::string n = plataforma::MinusculasPt(t.ValorCampo("NOME").T());
    ASSERT_LE(s, setor) << linhas;
    if (s == setor) {
      ASSERT_LE(n, nome) << linhas;
      if (n == nome) {
        ASSERT_GT(c, codigo) << linhas;
      }
    }
    setor = s, nome = n, codigo = c;
  }
  EXPECT_EQ(linhas, 10000);
}

// Deleting rows that were never applied takes them out of the shared rows at once: every cursor,
// ordered, filtered or not, and whether it looked after each delete or only after several,
// shows the rest in its order, and the deleting cursor stands on the row after the deleted one.
TEST(TabelaLocal, ExclusoesDeLinhasNovasUmaAUmaEmCadaCursor) {
  auto t = Veiculos();
  for (int c = 5; c <= 10; ++c)
    Linha(*t, {{"CODIGO", c}, {"PLACA", "P" + std::to_string(15 - c)}, {"SETOR", c % 2 ? 5 : 6}});
  auto ordenado = t->Clonar();
  ordenado->OrdenarPor("PLACA", false);
  auto filtrado = t->Clonar();
  filtrado->DefinirFiltro("SETOR = 5");
  filtrado->DefinirFiltrado(true);
  filtrado->OrdenarPor("CODIGO", true);
  auto atrasado = t->Clonar();
  atrasado->OrdenarPor("PLACA", true);
  // By plate, letter case first: ABC1234, KLM5555, P10, P5 ... P9, XYZ9876, abc0001.
  ASSERT_EQ(Coluna(*ordenado, "CODIGO"), (std::vector<std::string>{"1", "4", "5", "10", "9", "8", "7", "6", "2", "3"}));
  ASSERT_EQ(Coluna(*atrasado, "CODIGO").size(), 10u);

  struct Caso {
    int codigo, depois;  // the row deleted, the one the deleting cursor stands on afterwards
    std::vector<std::string> ordenado, filtrado;
  };
  const std::vector<Caso> casos = {
      {7, 8, {"1", "4", "5", "10", "9", "8", "6", "2", "3"}, {"9", "5", "3", "1"}},
      {5, 6, {"1", "4", "10", "9", "8", "6", "2", "3"}, {"9", "3", "1"}},
      {10, 9, {"1", "4", "9", "8", "6", "2", "3"}, {"9", "3", "1"}},  // the last row: the one before
      {9, 8, {"1", "4", "8", "6", "2", "3"}, {"3", "1"}},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    ASSERT_TRUE(t->Localizar("CODIGO", {c.codigo}));
    t->Excluir();
    EXPECT_EQ(t->ValorCampo("CODIGO").I(), c.depois) << c.codigo;
    EXPECT_EQ(Coluna(*ordenado, "CODIGO"), c.ordenado) << c.codigo;
    EXPECT_EQ(Coluna(*filtrado, "CODIGO"), c.filtrado) << c.codigo;
    // This one looks only every second delete.
    if (i % 2 == 1) {
      auto esperado = c.ordenado;
      std::reverse(esperado.begin(), esperado.end());
      EXPECT_EQ(Coluna(*atrasado, "CODIGO"), esperado) << c.codigo;
    }
  }
  EXPECT_EQ(Coluna(*t, "CODIGO"), (std::vector<std::string>{"1", "2", "3", "4", "6", "8"}));
  // The deleted new rows leave no trace in the change log; the two left are still inserts.
  EXPECT_EQ(t->Alteracoes().size(), 2u);
}

// Rows whose fields no longer fit the cursor's order or filter leave the table closed with the
// error, instead of open and showing rows unfiltered.
TEST(TabelaLocal, OrdemOuFiltroSemCampoNaoAbre) {
  Pacote p{"T", {Campo("A", TipoCampo::Inteiro), Campo("B", TipoCampo::Texto)}, {{1, "x"}, {2, "y"}}};
  Pacote semB{"T", {Campo("A", TipoCampo::Inteiro)}, {{1}, {2}}};
  Tabela t("T");
  t.CarregarPacote(p);
  t.DefinirFiltro("B = 'y'");
  t.DefinirFiltrado(true);
  EXPECT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_THROW(t.CarregarPacote(semB), EDatabaseError);
  EXPECT_FALSE(t.Ativa());
  EXPECT_EQ(t.QuantidadeRegistros(), 0);
  t.DefinirFiltro("");
  t.OrdenarPor("B", true);
  t.CarregarPacote(p);
  EXPECT_EQ(t.ValorCampo("A").I(), 2);
  EXPECT_THROW(t.CarregarPacote(semB), EDatabaseError);
  EXPECT_FALSE(t.Ativa());
}
