// The trees a sector status's flag change revises: one revision per version after one question,
// a tree in edition of the version replaced when the user agrees, a failed revision named in the
// summary and the status then not stored; and the status editor's checks (a description of
// blanks, black, the colours and times each reaction stores).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/macros/uRegrasStatusSetor.h"
#include "cliente/macros/uRevisaoStatusMacros2.h"

namespace {

using namespace cliente::macros;

// Status 5 is carried by trees 10 (version 7), 11 (version 7 too), 12 (version 8, two nodes)
// and status 6 by tree 13; tree 20 is in edition of version 8.
struct Cenario {
  std::vector<TMacroStatus> macros = {{10, "COLETA", 7, "V"},
                                      {11, "COLETA B", 7, "V"},
                                      {12, "VARRICAO", 8, "V"},
                                      {13, "OUTRA", 9, "V"},
                                      {20, "VARRICAO NOVA", 8, "E"}};
  std::vector<TNoStatus> nos = {{12, 5}, {10, 5}, {13, 6}, {12, 5}, {11, 5}};
  std::vector<std::string> perguntas;
  std::vector<int64_t> substituidas, revisadas;
  std::vector<bool> respostas;  // in order; none left: Yes
  int64_t falha = 0;

  TRevisoesStatus Rodar(std::vector<TMudancaFlagStatus> mudancas) {
    TAcoesRevisaoStatus a;
    a.Perguntar = [&](const char* p) {
      perguntas.push_back(p);
      if (respostas.empty()) return true;
      const bool r = respostas.front();
      respostas.erase(respostas.begin());
      return r;
    };
    a.Substituir = [&](const TMacroStatus& m) { substituidas.push_back(m.Codigo); };
    a.Revisar = [&](const TMacroStatus& m) -> std::optional<std::string> {
      if (m.Codigo == falha) return std::string("servidor recusou");
      revisadas.push_back(m.Codigo);
      return std::nullopt;
    };
    return RevisarMacrosDoStatus(mudancas, nos, macros, a);
  }
};

const std::vector<TMudancaFlagStatus> kLiberada = {{5, "T", "F"}, {6, "F", "F"}};

// The trees are read again after each revision, so a revision made in between is seen by the
// later search for a tree in edition; the wait dialog's steps come in order.
TEST(RevisaoStatusMacros2, ArvoresRelidasDepoisDeCadaRevisaoEPassosDoAguarde) {
  Cenario c;
  std::vector<std::string> passos;
  int leituras = 0;
  TAcoesRevisaoStatus a;
  a.Perguntar = [&](const char* p) {
    c.perguntas.push_back(p);
    return true;
  };
  a.Substituir = [&](const TMacroStatus& m) { c.substituidas.push_back(m.Codigo); };
  a.Revisar = [&](const TMacroStatus& m) -> std::optional<std::string> {
    c.revisadas.push_back(m.Codigo);
    return std::nullopt;
  };
  a.Mensagem = [&](const char* m) { passos.push_back(m); };
  // Without tree 20: after 10's revision the read brings a tree in edition of version 8, which
  // 12's revision then replaces.
  c.macros.pop_back();
  a.Reler = [&] {
    ++leituras;
    auto lidas = c.macros;
    lidas.push_back({21, "VARRICAO REVISADA", 8, "E"});
    return lidas;
  };
  const auto r = RevisarMacrosDoStatus(kLiberada, c.nos, c.macros, a);
  EXPECT_TRUE(r.GravarStatus);
  EXPECT_EQ(c.revisadas, (std::vector<int64_t>{10, 12}));
  EXPECT_EQ(leituras, 2);
  EXPECT_EQ(c.substituidas, (std::vector<int64_t>{21}));
  EXPECT_EQ(passos, (std::vector<std::string>{kMensagemVerificando, kMensagemAtualizando, kMensagemAtualizadas,
                                              kMensagemAtualizando, kMensagemAtualizadas}));
}

TEST(RevisaoStatusMacros2, UmaRevisaoPorVersaoDepoisDeUmaPergunta) {
  Cenario c;
  const auto r = c.Rodar(kLiberada);
  EXPECT_FALSE(r.Cancelado);
  EXPECT_TRUE(r.GravarStatus);
  // 11 shares 10's version; 13's status did not change; 20 replaced before 12's revision.
  EXPECT_EQ(c.revisadas, (std::vector<int64_t>{10, 12}));
  EXPECT_EQ(c.substituidas, (std::vector<int64_t>{20}));
  EXPECT_EQ(c.perguntas, (std::vector<std::string>{kPerguntaClonarMacros, kPerguntaSubstituirEdicao}));
  EXPECT_EQ(r.Resumo, "Macros Clonadas :\rCOLETA\rVARRICAO\r");
}

TEST(RevisaoStatusMacros2, RespostasEFalha) {
  struct Caso {
    const char* nome;
    std::vector<bool> respostas;
    int64_t falha;
    std::vector<int64_t> revisadas, substituidas;
    bool cancelado, gravar;
    std::string resumo;
  };
  for (const Caso& k : std::vector<Caso>{
           {"não clonar", {false}, 0, {}, {}, true, false, ""},
           {"não substituir", {true, false}, 0, {10}, {}, false, true, "Macros Clonadas :\rCOLETA\r"},
           {"revisão recusada",
            {},
            12,
            {10},
            {20},
            false,
            false,
            "Macros Clonadas :\rCOLETA\rVARRICAO (falhou: servidor recusou)\r"},
       }) {
    Cenario c;
    c.respostas = k.respostas;
    c.falha = k.falha;
    const auto r = c.Rodar(kLiberada);
    EXPECT_EQ(c.revisadas, k.revisadas) << k.nome;
    EXPECT_EQ(c.substituidas, k.substituidas) << k.nome;
    EXPECT_EQ(r.Cancelado, k.cancelado) << k.nome;
    EXPECT_EQ(r.GravarStatus, k.gravar) << k.nome;
    EXPECT_EQ(r.Resumo, k.resumo) << k.nome;
  }
  // No flag of a used status changed: nothing asked.
  Cenario c;
  const auto r = c.Rodar({{5, "F", "F"}});
  EXPECT_TRUE(c.perguntas.empty());
  EXPECT_TRUE(r.GravarStatus);
  EXPECT_EQ(r.Resumo, "");
}

}  // namespace

namespace {

using namespace cliente::macros;

TEST(RegrasStatusSetor, DescricaoCorETempo) {
  for (const char* d : {"", "   ", "\t "})
    EXPECT_EQ(ConferirDescricaoStatus(d), "O campo \"Descrição\" deve ser preenchido.") << "[" << d << "]";
  EXPECT_EQ(ConferirDescricaoStatus(" SOCORRO "), std::nullopt);
  EXPECT_FALSE(CorDisponivel(0));
  EXPECT_TRUE(CorDisponivel(0x0000FF));
  struct Caso {
    TReacaoStatus reacao;
    int32_t cor, tempo;
  };
  for (const Caso& c : std::vector<Caso>{{{true, 255, true, 7}, 255, 0},
                                         {{false, 255, false, 30}, 0, 30},  // a finishing status: no colour
                                         {{true, 16, false, 29.6}, 16, 30}})
    EXPECT_EQ(std::make_pair(CorGravada(c.reacao), TempoGravado(c.reacao)), std::make_pair(c.cor, c.tempo));
}

}  // namespace
