// The macro tree's position code and renumbering: moves, inserts and deletes keep every node with
// its subtree and every visibility rule on the node it aimed at.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cliente/macros/uArvoreMacros2.h"
#include "tests/cliente/macros/suporte_macros2.h"

namespace {

using namespace cliente::macros;

using teste_macros2::No;

TEST(PosicaoMacro2, FormasDaPosicao) {
  struct Caso {
    std::string posicao, pontuada;
  };
  for (const Caso& c : std::vector<Caso>{{"03", "03"}, {"030204", "03.02.04"}, {"03020", "03.02"}, {"", ""}}) {
    EXPECT_EQ(FormatarPosicao(c.posicao), c.pontuada) << c.posicao;
    if (c.posicao.size() % 2 == 0) {
      EXPECT_EQ(LerPosicaoDigitada(c.pontuada), c.posicao);
    }
  }
  struct Desloca {
    std::string posicao;
    int k;
    std::string resultado;
  };
  for (const Desloca& c : std::vector<Desloca>{
           {"0309", 1, "0310"}, {"0310", -1, "0309"}, {"00", 1, "01"}, {"98", 1, "99"}, {"020599", -98, "020501"}})
    EXPECT_EQ(DeslocarPosicao(c.posicao, c.k), c.resultado) << c.posicao << " " << c.k;
  // A hundredth child and a level below "01" have no name.
  EXPECT_THROW(DeslocarPosicao("0299", 1), EPosicaoMacro);
  EXPECT_THROW(DeslocarPosicao("0201", -1), EPosicaoMacro);
  for (const char* p : {"01", "0299", "00"}) EXPECT_TRUE(PosicaoValida(p)) << p;
  for (const char* p : {"", "1", "0200", "9999x", "02a1"}) EXPECT_FALSE(PosicaoValida(p)) << p;
  EXPECT_EQ(PosicaoPai("0302"), "03");
  EXPECT_EQ(PosicaoPai("03"), "00");
}

// Functions 01..n, each function f with children f01..fm, each child with one valid value
// (f0x01); codes numbered in that order. One rule on node "01" per node, aimed at it.
struct Arvore {
  TArvoreMacros2 a;
  std::map<std::string, int64_t> codigo;        // original position -> code
  std::map<int64_t, std::string> alvoOriginal;  // rule code -> original target

  Arvore(int funcoes, int filhos) {
    int64_t c = 0;
    auto add = [&](const std::string& p, TipoNoMacro2 t) {
      a.AdicionarNo(No(++c, p, t));
      codigo[p] = c;
    };
    for (int f = 1; f <= funcoes; ++f) {
      const std::string pf = DeslocarPosicao("00", f);
      add(pf, TipoNoMacro2::Funcao);
      for (int k = 1; k <= filhos; ++k) {
        const std::string pc = DeslocarPosicao(pf + "00", k);
        add(pc, TipoNoMacro2::Campo);
        add(pc + "01", TipoNoMacro2::ValorValido);
      }
    }
    int64_t r = 1000;
    for (const auto& [p, cod] : codigo) {
      if (p == "01") continue;
      a.AdicionarRegra({++r, codigo["01"], p, false});
      alvoOriginal[r] = p;
    }
  }
  std::map<int64_t, std::string> Posicoes() const {
    std::map<int64_t, std::string> r;
    for (const auto& no : a.Nos()) r[no.Codigo] = no.Posicao;
    return r;
  }
  // Every rule still aims at the node it aimed at before.
  void ConferirRegras() const {
    const auto pos = Posicoes();
    for (const auto& regra : a.Regras()) {
      const int64_t alvo = codigo.at(alvoOriginal.at(regra.Codigo));
      EXPECT_EQ(regra.PosicaoAlvo, pos.at(alvo)) << "rule aimed at " << alvoOriginal.at(regra.Codigo);
    }
  }
};

TEST(ArvoreMacros2, UltimaPosicaoFilha) {
  TArvoreMacros2 vazia;
  EXPECT_EQ(vazia.UltimaPosicaoFilha("00"), "00");
  EXPECT_EQ(vazia.PosicaoProposta("00"), "01");
  Arvore t(3, 4);
  EXPECT_EQ(t.a.UltimaPosicaoFilha("00"), "03");
  EXPECT_EQ(t.a.UltimaPosicaoFilha("02"), "0204");
  EXPECT_EQ(t.a.UltimaPosicaoFilha("0204"), "020401");
  EXPECT_EQ(t.a.UltimaPosicaoFilha("020401"), "02040100");
  EXPECT_EQ(t.a.PosicaoProposta("020401"), "02040101");
}

TEST(ArvoreMacros2, MoverEntreIrmaos) {
  struct Caso {
    std::string de, para;
    std::map<std::string, std::string> esperado;  // original -> final, for the siblings that move
  };
  const std::vector<Caso> casos = {
      {"0204", "0202", {{"0202", "0203"}, {"0203", "0204"}, {"0204", "0202"}}},
      {"0202", "0204", {{"0203", "0202"}, {"0204", "0203"}, {"0202", "0204"}}},
      {"0203", "0203", {}},
      {"0201", "0205", {{"0201", "0205"}, {"0202", "0201"}, {"0203", "0202"}, {"0204", "0203"}, {"0205", "0204"}}},
      {"03", "01", {{"01", "02"}, {"02", "03"}, {"03", "01"}}},
      {"02", "05", {{"02", "05"}, {"03", "02"}, {"04", "03"}, {"05", "04"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.de + " -> " + c.para);
    Arvore t(5, 5);
    std::map<int64_t, std::string> avisados;
    t.a.DefinirAoMudarPosicao([&](int64_t codigo, const std::string& p) { avisados[codigo] = p; });
    t.a.Mover(c.de, c.para);
    const auto pos = t.Posicoes();
    for (const auto& [original, cod] : t.codigo) {
      // A node follows its own moved ancestor at its level, else stays.
      std::string final = original;
      for (const auto& [de, para] : c.esperado)
        if (original.compare(0, de.size(), de) == 0) final = para + original.substr(de.size());
      EXPECT_EQ(pos.at(cod), final) << original;
      if (final != original) {
        EXPECT_EQ(avisados[cod], final) << original;
      }
    }
    t.ConferirRegras();
    EXPECT_TRUE(t.a.Ajustes().empty());
  }
}

TEST(ArvoreMacros2, RegistroDasMudancasLigaOInicioAoFim) {
  Arvore t(2, 5);
  t.a.MoverPosicao("0202", "0204", "02");
  // The moved node passed through the parking place; its pair names only where it began and ended.
  std::map<std::string, std::string> pares;
  for (const auto& a : t.a.Ajustes()) pares[a.PosicaoAntiga] = a.NovaPosicao;
  EXPECT_EQ(pares.at("0202"), "0204");
  EXPECT_EQ(pares.at("020201"), "020401");
  EXPECT_EQ(pares.at("0203"), "0202");
  EXPECT_EQ(pares.count("0206"), 0U);
  const auto reescritas = t.a.AjustarPosicoesVisibilidade();
  EXPECT_EQ(reescritas.size(), 6U);  // three nodes with one valid value each
  t.ConferirRegras();
}

TEST(ArvoreMacros2, InserirNaPosicaoDigitada) {
  Arvore t(3, 3);
  EXPECT_EQ(t.a.Inserir(No(500, "", TipoNoMacro2::Campo), "02", "0201"), "0201");
  const auto pos = t.Posicoes();
  EXPECT_EQ(pos.at(500), "0201");
  EXPECT_EQ(pos.at(t.codigo["0201"]), "0202");
  EXPECT_EQ(pos.at(t.codigo["020301"]), "020401");
  t.ConferirRegras();
  // Without a typed place it stays last.
  EXPECT_EQ(t.a.Inserir(No(501, "", TipoNoMacro2::ValorValido), "0201", ""), "020101");
}

TEST(ArvoreMacros2, CentesimoFilhoRecusado) {
  Arvore t(99, 0);
  EXPECT_THROW(t.a.PosicaoProposta("00"), EPosicaoMacro);
  EXPECT_THROW(t.a.Inserir(No(900, "", TipoNoMacro2::Funcao), "00", "05"), EPosicaoMacro);
  EXPECT_EQ(t.a.QuantidadeNos(), 99U);
}

TEST(ArvoreMacros2, MoverComNoventaENoveIrmaos) {
  Arvore t(99, 2);
  t.a.Mover("01", "99");
  const auto pos = t.Posicoes();
  EXPECT_EQ(pos.at(t.codigo["01"]), "99");
  EXPECT_EQ(pos.at(t.codigo["010201"]), "990201");
  EXPECT_EQ(pos.at(t.codigo["99"]), "98");
  EXPECT_EQ(pos.at(t.codigo["02"]), "01");
  for (const auto& [cod, p] : pos) EXPECT_TRUE(PosicaoValida(p)) << p;
  t.ConferirRegras();
}

TEST(ArvoreMacros2, Apagar) {
  struct Caso {
    std::string apagar, pai;
    std::map<std::string, std::string> renumerados;
  };
  for (const Caso& c : std::vector<Caso>{{"0302", "03", {{"0303", "0302"}, {"0304", "0303"}, {"0305", "0304"}}},
                                         {"03", "00", {{"04", "03"}, {"05", "04"}}},
                                         {"0505", "05", {}}}) {
    SCOPED_TRACE(c.apagar);
    Arvore t(5, 5);
    // A rule of a node inside the deleted subtree goes with it.
    const int64_t dono = t.codigo[c.apagar];
    t.a.AdicionarRegra({9999, dono, "02", false});
    t.alvoOriginal[9999] = "02";
    const auto r = t.a.Apagar(c.apagar);
    EXPECT_EQ(r.PosicaoSelecionar, c.pai);
    std::set<std::string> apagadas;
    for (const auto& no : r.NosApagados) apagadas.insert(t.codigo.count(no.Posicao) ? no.Posicao : "?");
    const auto pos = t.Posicoes();
    for (const auto& [original, cod] : t.codigo) {
      const bool dentro = original.compare(0, c.apagar.size(), c.apagar) == 0;
      EXPECT_EQ(apagadas.count(original), dentro ? 1U : 0U) << original;
      if (dentro) {
        EXPECT_EQ(pos.count(cod), 0U) << original;
        continue;
      }
      std::string final = original;
      for (const auto& [de, para] : c.renumerados)
        if (original.compare(0, de.size(), de) == 0) final = para + original.substr(de.size());
      EXPECT_EQ(pos.at(cod), final) << original;
    }
    for (const auto& regra : t.a.Regras()) {
      EXPECT_NE(regra.Codigo, 9999);
      EXPECT_NE(t.alvoOriginal.at(regra.Codigo).compare(0, c.apagar.size(), c.apagar), 0);
    }
    // One rule (on "01") aimed at each deleted node; the subtree's own rule is not among them.
    EXPECT_EQ(r.RegrasApagadas.size(), r.NosApagados.size());
    t.ConferirRegras();
  }
}

TEST(ArvoreMacros2, PosicoesRecusadas) {
  Arvore t(2, 2);
  EXPECT_THROW(t.a.AdicionarNo(No(77, "0201", TipoNoMacro2::Campo)), EPosicaoMacro);
  EXPECT_THROW(t.a.AdicionarNo(No(77, "9999x", TipoNoMacro2::Campo)), EPosicaoMacro);
  EXPECT_THROW(t.a.Mover("0201", "0200"), EPosicaoMacro);
  EXPECT_THROW(t.a.Apagar("07"), EPosicaoMacro);
  EXPECT_EQ(t.a.NoEm("0201")->Codigo, t.codigo["0201"]);
}

// A place typed under another parent (below the dialog's limit, so the dialog lets it through) is
// refused before anything moves: the siblings keep their numbers and no node lands elsewhere.
TEST(ArvoreMacros2, MoverParaOutroPaiRecusado) {
  for (const auto& [de, para] :
       std::vector<std::pair<std::string, std::string>>{{"0302", "0201"}, {"0302", "0105"}, {"030201", "020101"}}) {
    SCOPED_TRACE(de + " -> " + para);
    Arvore t(3, 3);
    const auto antes = t.Posicoes();
    std::vector<std::string> avisos;
    t.a.DefinirAoMudarPosicao([&](int64_t, const std::string& p) { avisos.push_back(p); });
    EXPECT_THROW(t.a.Mover(de, para), EPosicaoMacro);
    EXPECT_EQ(t.Posicoes(), antes);
    EXPECT_TRUE(avisos.empty());
    EXPECT_THROW(t.a.Inserir(No(600, "", TipoNoMacro2::Campo), PosicaoPai(de), para), EPosicaoMacro);
  }
}

TEST(ArvoreMacros2, NovaTentativaSoNaVersaoRepetida) {
  struct Caso {
    const char* erro;
    int tentativas;
    bool sai;
  };
  for (const Caso& c :
       std::vector<Caso>{{"attempt to store duplicate value in unique index \"UNQ_MACROS_VERSAO_CRC\"", 2, false},
                         {"lock conflict on no wait transaction", 1, true},
                         {nullptr, 1, false}}) {
    int numeros = 0, gravacoes = 0;
    auto numerar = [&] { return TNumeracaoMacro2{0, ++numeros, 1}; };
    auto gravar = [&](const TNumeracaoMacro2& n) {
      ++gravacoes;
      if (c.erro && n.Versao == 1) throw std::runtime_error(c.erro);
    };
    if (c.sai)
      EXPECT_THROW(GravarComNumeracao(numerar, gravar), std::runtime_error);
    else
      EXPECT_NO_THROW(GravarComNumeracao(numerar, gravar));
    EXPECT_EQ(gravacoes, c.tentativas) << (c.erro ? c.erro : "");
    EXPECT_EQ(numeros, c.tentativas);
  }
}

}  // namespace
