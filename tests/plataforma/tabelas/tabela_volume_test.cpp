// The engine over many rows: a detail's view under a moving master checked against a plain walk
// of the same rows after every step of a long mixed run (appends, inserts in the middle, link
// edits, deletes, master key changes, cancels), the field look-up by name against the walk over
// the fields, and posts of rows found by their marks after inserts in the middle.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plataforma/base/texto.h"
#include "plataforma/tabelas/tabela.h"

using namespace tabelas;

namespace {

DefCampo Campo(std::string nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = std::move(nome);
  c.Tipo = tipo;
  return c;
}

std::vector<int64_t> Codigos(Tabela& t) {
  std::vector<int64_t> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo("CODIGO").I());
  return r;
}

// The detail rows of the master's current row, found by walking every row of a cursor with no
// master over the same rows, in their natural order.
std::vector<int64_t> Esperados(Tabela& mestre, Tabela& todos, const char* ligacao) {
  std::vector<int64_t> r;
  if (mestre.Vazia()) return r;
  const Valor chave = mestre.ValorCampo("CODIGO");
  if (chave.Nulo()) return r;
  for (todos.Primeiro(); !todos.Eof(); todos.Proximo()) {
    const Valor& v = todos.ValorCampo(ligacao);
    if (!v.Nulo() && v.ComoDecimal() == chave.ComoDecimal()) r.push_back(todos.ValorCampo("CODIGO").I());
  }
  return r;
}

}  // namespace

// Integer and decimal links (a master's integer key against a detail's decimal field compares by
// value), with and without the change log.
TEST(TabelaVolume, DetalheSegueOMestreEmMuitasLinhas) {
  for (const TipoCampo tipoLigacao : {TipoCampo::Inteiro, TipoCampo::Decimal})
    for (const bool registrar : {true, false}) {
      SCOPED_TRACE(std::string(NomeTipo(tipoLigacao)) + (registrar ? " logged" : " unlogged"));
      Tabela mestre("M");
      mestre.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto)});
      Tabela det("D");
      det.CriarLocal(
          {Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOM", tipoLigacao), Campo("TEXTO", TipoCampo::Texto)});
      det.DefinirMestre(mestre, "CODIGO", "CODIGOM");
      mestre.DefinirRegistrarAlteracoes(registrar);
      det.DefinirRegistrarAlteracoes(registrar);
      auto todos = det.Clonar();
      auto outroMestre = mestre.Clonar();

      int64_t proximoMestre = 1, proximoDetalhe = 1;
      auto novoMestre = [&] {
        mestre.Acrescentar();
        mestre.DefinirValor("CODIGO", proximoMestre++);
        mestre.DefinirValor("NOME", "M");
        mestre.Gravar();
      };
      for (int i = 0; i < 20; ++i) novoMestre();

      std::mt19937 sorte(7);
      auto dado = [&](int n) { return static_cast<int>(sorte() % static_cast<unsigned>(n)); };
      for (int passo = 0; passo < 4000; ++passo) {
        const int acao = dado(100);
        if (acao < 12) {
          mestre.IrParaRegistro(1 + dado(mestre.QuantidadeRegistros()));
        } else if (acao < 55) {
          det.Acrescentar();
          det.DefinirValor("CODIGO", proximoDetalhe++);
          det.DefinirValor("TEXTO", "x");
          det.Gravar();
        } else if (acao < 65) {
          if (!det.Vazia()) det.IrParaRegistro(1 + dado(det.QuantidadeRegistros()));
          det.Inserir();
          det.DefinirValor("CODIGO", proximoDetalhe++);
          det.Gravar();
        } else if (acao < 72 && !det.Vazia()) {
          // The row goes to another master row: it leaves this view and shows under that one.
          det.IrParaRegistro(1 + dado(det.QuantidadeRegistros()));
          det.Editar();
          det.DefinirValor("CODIGOM", 1 + dado(static_cast<int>(proximoMestre)));
          det.Gravar();
        } else if (acao < 78 && !det.Vazia()) {
          det.IrParaRegistro(1 + dado(det.QuantidadeRegistros()));
          det.Excluir();
        } else if (acao < 81) {
          novoMestre();
        } else if (acao < 84 && !mestre.Vazia()) {
          // A key change reaches the detail's link fields.
          mestre.Editar();
          mestre.DefinirValor("CODIGO", proximoMestre++);
          mestre.Gravar();
        } else if (acao < 86 && mestre.QuantidadeRegistros() > 3) {
          mestre.Excluir();
        } else if (acao < 90 && !mestre.Vazia()) {
          // The master's row changed through another cursor: the detail reads its key again.
          outroMestre->IrParaRegistro(mestre.NumeroRegistro());
          outroMestre->Editar();
          outroMestre->DefinirValor("NOME", "N" + std::to_string(passo));
          outroMestre->Gravar();
        } else if (acao < 91 && registrar) {
          mestre.CancelarAlteracoes();
          if (mestre.Vazia()) novoMestre();
        } else if (acao < 93 && !todos->Vazia()) {
          // A detail row edited through a cursor that has no master.
          todos->IrParaRegistro(1 + dado(todos->QuantidadeRegistros()));
          todos->Editar();
          todos->DefinirValor("CODIGOM", 1 + dado(static_cast<int>(proximoMestre)));
          todos->Gravar();
        }
        ASSERT_EQ(Codigos(det), Esperados(mestre, *todos, "CODIGOM")) << "step " << passo << " action " << acao;
      }
    }
}

// An ordered detail: the rows of one master row come in the order's sequence, ties in natural order.
TEST(TabelaVolume, DetalheOrdenadoEmMuitasLinhas) {
  Tabela mestre("M");
  mestre.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro)});
  Tabela det("D");
  det.CriarLocal(
      {Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOM", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto)});
  det.DefinirMestre(mestre, "CODIGO", "CODIGOM");
  det.OrdenarPor("NOME", true);
  const char* nomes[] = {"b", "a", "c", "a"};
  int64_t codigo = 1;
  for (int m = 1; m <= 30; ++m) {
    mestre.Acrescentar();
    mestre.DefinirValor("CODIGO", m);
    mestre.Gravar();
    for (int k = 0; k < 4; ++k) {
      det.Acrescentar();
      det.DefinirValor("CODIGO", codigo++);
      det.DefinirValor("NOME", nomes[k]);
      det.Gravar();
    }
  }
  for (int m : {3, 30, 1, 17}) {
    mestre.IrParaRegistro(m);
    const int64_t b = (m - 1) * 4;
    EXPECT_EQ(Codigos(det), (std::vector<int64_t>{b + 3, b + 1, b + 2, b + 4})) << m;
  }
}

// The look-up by name answers what the walk over the fields answers: any letter case, unknown
// names, the first of two fields of one name.
TEST(TabelaVolume, CampoPorNomeComoAVarredura) {
  std::vector<DefCampo> campos;
  for (int i = 0; i < 40; ++i) campos.push_back(Campo("Campo_" + std::to_string(i), TipoCampo::Inteiro));
  campos.push_back(Campo("campo_7", TipoCampo::Texto));  // a second "CAMPO_7"
  campos.push_back(Campo("ÁREA", TipoCampo::Texto));
  Tabela t("T");
  t.CriarLocal(campos);
  std::vector<std::string> nomes = {"", "CAMPO_", "Campo_40", "campo_77", "área", "ÁREA", "Área", "x"};
  for (const auto& c : campos) {
    nomes.push_back(c.Nome);
    std::string maiusculas = c.Nome, minusculas = c.Nome;
    for (char& ch : maiusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : minusculas) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    nomes.push_back(maiusculas);
    nomes.push_back(minusculas);
  }
  for (const auto& n : nomes) EXPECT_EQ(t.IndiceCampo(n), IndiceCampo(campos, n)) << n;
  EXPECT_EQ(t.IndiceCampo("CAMPO_7"), 7);
  EXPECT_EQ(t.IndiceCampo("ÁREA"), 41);
  EXPECT_EQ(t.IndiceCampo("área"), -1);  // only A-Z fold
}

// Rows inserted in the middle, then edited and posted from a cursor whose view went stale
// (another cursor changed the rows meanwhile): each post reaches its own row.
TEST(TabelaVolume, GravarAchaALinhaPeloMarcador) {
  Tabela t("T");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("N", TipoCampo::Inteiro)});
  for (int i = 1; i <= 200; ++i) {
    if (i % 3 == 0) t.IrParaRegistro(1 + i / 2);
    (i % 3 == 0 ? std::function<void()>([&] { t.Inserir(); }) : [&] { t.Acrescentar(); })();
    t.DefinirValor("CODIGO", i);
    t.DefinirValor("N", 0);
    t.Gravar();
  }
  auto outro = t.Clonar();
  for (int i = 1; i <= 200; i += 7) {
    ASSERT_TRUE(t.Localizar("CODIGO", {i}));
    const Marcador m = t.MarcadorAtual();
    t.Editar();
    t.DefinirValor("N", i * 10);
    // The other cursor posts a change first.
    outro->Ultimo();
    outro->Editar();
    outro->DefinirValor("N", outro->ValorCampo("N").I() + 1);
    outro->Gravar();
    t.Gravar();
    ASSERT_TRUE(outro->IrParaMarcador(m));
    EXPECT_EQ(outro->ValorCampo("N").I(), i * 10) << i;
    EXPECT_EQ(outro->ValorCampo("CODIGO").I(), i);
  }
  EXPECT_EQ(t.QuantidadeRegistros(), 200);
}

// Locating by value and going back to a mark over many rows, under an order, a filter, edits,
// inserts in the middle and deletes: the row reached is the view's first with that value (as a
// walk down the view finds it), and a mark reaches its own row.
TEST(TabelaVolume, LocalizarEMarcadoresEmMuitasLinhas) {
  for (const bool ordenada : {false, true}) {
    SCOPED_TRACE(ordenada ? "ordered" : "natural order");
    Tabela t("T");
    t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("GRUPO", TipoCampo::Inteiro),
                  Campo("NOME", TipoCampo::Texto), Campo("VALOR", TipoCampo::Decimal)});
    if (ordenada) t.OrdenarPor("NOME;VALOR");
    std::mt19937 sorte(11);
    auto dado = [&](int n) { return static_cast<int>(sorte() % static_cast<unsigned>(n)); };
    int64_t codigo = 1;
    auto nova = [&](bool meio) {
      if (meio && !t.Vazia()) {
        t.IrParaRegistro(1 + dado(t.QuantidadeRegistros()));
        t.Inserir();
      } else {
        t.Acrescentar();
      }
      t.DefinirValor("CODIGO", codigo++);
      t.DefinirValor("GRUPO", dado(40));
      t.DefinirValor("NOME", std::string(1, static_cast<char>('a' + dado(5))));
      if (dado(4)) t.DefinirValor("VALOR", dado(8) / 2.0);  // some left null
      t.Gravar();
    };
    for (int i = 0; i < 300; ++i) nova(i % 4 == 0);
    t.ConfirmarAlteracoes();  // deletes mark these rows; only new rows go at once
    const int campoGrupo = t.IndiceCampo("GRUPO"), campoValor = t.IndiceCampo("VALOR");
    for (int passo = 0; passo < 3000; ++passo) {
      const int acao = dado(10);
      if (acao == 0) {
        nova(dado(2) == 0);
      } else if (acao == 1 && t.QuantidadeRegistros() > 100) {
        t.IrParaRegistro(1 + dado(t.QuantidadeRegistros()));
        t.Excluir();
      } else if (acao <= 3 && !t.Vazia()) {
        t.IrParaRegistro(1 + dado(t.QuantidadeRegistros()));
        t.Editar();
        if (dado(2))
          t.DefinirValor("GRUPO", dado(40));
        else
          t.DefinirValor("NOME", std::string(1, static_cast<char>('a' + dado(5))));
        t.Gravar();
      } else if (acao == 4) {
        t.DefinirFiltro("GRUPO < " + std::to_string(dado(40)));
        t.DefinirFiltrado(dado(2) == 0);
      }
      // By group (an integer) or by value (a decimal, null included), a few times per change.
      for (int vez = 0; vez < 3; ++vez) {
        const bool porValor = dado(3) == 0;
        const Valor procurado = porValor ? (dado(5) ? Valor(dado(8) / 2.0) : Valor()) : Valor(dado(41));
        const int campo = porValor ? campoValor : campoGrupo;
        int esperado = 0;
        for (int n = 1; n <= t.QuantidadeRegistros() && !esperado; ++n) {
          const Valor& v = t.ValorNaLinha(n, campo);
          if (v.Nulo() ? procurado.Nulo() : !procurado.Nulo() && v.ComoDecimal() == procurado.ComoDecimal())
            esperado = n;
        }
        const bool achou = t.Localizar(porValor ? "VALOR" : "grupo", {procurado});
        ASSERT_EQ(achou, esperado != 0) << "step " << passo;
        if (achou) ASSERT_EQ(t.NumeroRegistro(), esperado) << "step " << passo;
      }

      if (t.Vazia()) continue;
      const int k = 1 + dado(t.QuantidadeRegistros());
      t.IrParaRegistro(k);
      const Marcador m = t.MarcadorAtual();
      t.IrParaRegistro(1 + dado(t.QuantidadeRegistros()));
      ASSERT_TRUE(t.IrParaMarcador(m)) << "step " << passo;
      ASSERT_EQ(t.NumeroRegistro(), k) << "step " << passo;
    }
    // A deleted row's mark reaches nothing; the cursor stays.
    t.DefinirFiltrado(false);
    t.IrParaRegistro(5);
    const Marcador m = t.MarcadorAtual();
    t.Excluir();
    const int aqui = t.NumeroRegistro();
    EXPECT_FALSE(t.IrParaMarcador(m));
    EXPECT_EQ(t.NumeroRegistro(), aqui);
    EXPECT_FALSE(t.IrParaMarcador(0));
  }
}

// An order ignoring letter case over texts of ASCII and accented letters: the sequence the full
// folding rule gives, ties in natural order.
TEST(TabelaVolume, OrdemSemCaixaComoARegraCompleta) {
  const char* letras[] = {"a", "A", "b", "B", "z", "Z", "é", "É", "ç", "Ç", "0", " ", "~", "ÿ", "Ÿ"};
  Tabela t("T");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto)});
  std::mt19937 sorte(5);
  for (int i = 1; i <= 400; ++i) {
    std::string nome;
    for (int k = static_cast<int>(sorte() % 5); k >= 0; --k) nome += letras[sorte() % std::size(letras)];
    t.Acrescentar();
    t.DefinirValor("CODIGO", i);
    t.DefinirValor("NOME", nome);
    t.Gravar();
  }
  t.OrdenarPor({{"NOME", false, true}});
  std::string antes;
  int64_t codigoAntes = 0;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const std::string nome = t.ValorCampo("NOME").T();
    const int64_t codigo = t.ValorCampo("CODIGO").I();
    if (codigoAntes) {
      const int c = plataforma::CompararSemCaixa(antes, nome);
      ASSERT_LE(c, 0) << antes << " / " << nome;
      if (c == 0) ASSERT_LT(codigoAntes, codigo) << nome;
    }
    antes = nome;
    codigoAntes = codigo;
  }
}
