// The checks a macro tree passes before it is saved, and those of its node, name and clone
// dialogs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cliente/macros/uRegrasMacros2.h"
#include "tests/cliente/macros/suporte_macros2.h"

namespace {

using namespace cliente::macros;

using teste_macros2::No;

// A tree that passes: 01 shows function 02; 02 has field 0201 with valid value 020101, which
// shows 03; 03 has field 0301 restoring the previous visibility; every function owns a rule.
struct Arvore {
  TArvoreMacros2 a;
  int64_t regra = 100;
  std::set<std::pair<int64_t, std::string>> flags;  // (status, type)

  Arvore() {
    No(1, "01", TipoNoMacro2::Funcao, "VISIBILIDADE INICIAL");
    No(2, "02", TipoNoMacro2::Funcao, "COLETA");
    No(3, "0201", TipoNoMacro2::Campo, "PESO");
    No(4, "020101", TipoNoMacro2::ValorValido, "LEVE");
    No(5, "03", TipoNoMacro2::Funcao, "FIM");
    No(6, "0301", TipoNoMacro2::Campo, "HORA").RestaurarVisibilidadeAnterior = true;
    Regra(1, "02");
    Regra(2, "0201");
    Regra(4, "03");
    Regra(5, "0301");
  }
  TNoMacro2& No(int64_t c, std::string p, TipoNoMacro2 t, std::string d) {
    a.AdicionarNo(::No(c, p, t, d));
    return const_cast<TNoMacro2&>(*a.NoEm(p));
  }
  void Regra(int64_t dono, std::string alvo) { a.AdicionarRegra({++regra, dono, alvo, false}); }
  std::optional<std::string> Conferir() {
    return ConferirArvoreAntesDeGravar(a, [&](int64_t s, std::string_view t) {
      return flags.count({s, std::string(t)}) > 0;
    });
  }
};

TEST(ConferenciaArvoreMacro2, CadaRegraRecusaComSuaMensagem) {
  struct Caso {
    const char* nome;
    std::function<void(Arvore&)> mudar;
    std::optional<std::string> mensagem;
  };
  const std::vector<Caso> casos = {
      {"passa", [](Arvore&) {}, std::nullopt},
      {"macro nova",
       [](Arvore& t) {
         t.a = TArvoreMacros2();
         t.No(1, "01", TipoNoMacro2::Funcao, "VISIBILIDADE INICIAL");
       },
       "Visibilidade Inicial tem que ter visibilidade para outra Função."},
      {"inicial só para um campo",
       [](Arvore& t) {
         t.a = TArvoreMacros2();
         t.No(1, "01", TipoNoMacro2::Funcao, "VISIBILIDADE INICIAL");
         t.No(2, "02", TipoNoMacro2::Funcao, "COLETA");
         t.No(3, "0201", TipoNoMacro2::Campo, "PESO");
         t.Regra(1, "0201");
       },
       "Visibilidade Inicial tem que ter visibilidade para outra Função."},
      {"sem saída",
       [](Arvore& t) {
         t.No(7, "04", TipoNoMacro2::Funcao, "PRESA");
         t.No(8, "0401", TipoNoMacro2::Campo, "X");
         t.Regra(7, "0401");
         t.Regra(8, "01");  // the initial function is no way out
       },
       "A Função PRESA deve ter um elemento associado a uma flag de logout ou algum elemento com Visibilidade para "
       "outra Função."},
      {"saída por flag de logout",
       [](Arvore& t) {
         t.No(7, "04", TipoNoMacro2::Funcao, "SAIDA");
         t.No(8, "0401", TipoNoMacro2::Campo, "X").Status = 9;
         t.flags.insert({9, "OUT"});
         t.Regra(7, "0401");
       },
       std::nullopt},
      {"521 regras",
       [](Arvore& t) {
         for (int i = 0; i <= 520; ++i) t.Regra(3, "020101");
       },
       "PESO : O número máximo de elementos afetados por uma visibilidade não pode passar de 520."},
      {"81 valores válidos",
       [](Arvore& t) {
         for (int i = 2; i <= 81; ++i) t.No(1000 + i, DeslocarPosicao("020100", i), TipoNoMacro2::ValorValido, "V");
       },
       "PESO : O número máximo de elementos do tipo valor válido não pode passar de 80 por campo."},
      {"80 valores válidos",
       [](Arvore& t) {
         for (int i = 2; i <= 80; ++i) t.No(1000 + i, DeslocarPosicao("020100", i), TipoNoMacro2::ValorValido, "V");
       },
       std::nullopt},
      {"31 funções",
       [](Arvore& t) {
         for (int f = 4; f <= 31; ++f) {
           const std::string p = DeslocarPosicao("00", f);
           t.No(2000 + f, p, TipoNoMacro2::Funcao, "F" + p).RestaurarVisibilidadeAnterior = true;
           t.No(3000 + f, p + "01", TipoNoMacro2::Campo, "C").RestaurarVisibilidadeAnterior = true;
           t.Regra(2000 + f, p + "01");
         }
       },
       "O número máximo de funções dentro de uma Macro não pode passar de 30."},
      {"consulta sem retorno",
       [](Arvore& t) {
         const_cast<TNoMacro2&>(*t.a.NoEm("0201")).Status = 11;
         t.flags.insert({11, "CON"});
       },
       "A Função COLETA possui uma flag de Consulta e deve-se obrigatoriamente existir dentro da mesma Função uma "
       "flag de Retorno da Consulta."},
      {"consulta com retorno",
       [](Arvore& t) {
         const_cast<TNoMacro2&>(*t.a.NoEm("0201")).Status = 11;
         const_cast<TNoMacro2&>(*t.a.NoEm("020101")).Status = 12;
         t.flags.insert({11, "CON"});
         t.flags.insert({12, "RET"});
       },
       std::nullopt},
      {"função sem visibilidade",
       [](Arvore& t) {
         t.No(7, "04", TipoNoMacro2::Funcao, "MUDA");
         t.No(8, "0401", TipoNoMacro2::Campo, "X").RestaurarVisibilidadeAnterior = true;
       },
       "A Função MUDA deve ter uma visibilidade."},
  };
  for (const Caso& c : casos) {
    Arvore t;
    c.mudar(t);
    EXPECT_EQ(t.Conferir(), c.mensagem) << c.nome;
  }
}

TEST(DialogosMacro2, DescricaoPosicaoELimite) {
  EXPECT_EQ(DobrarDescricaoNo("Peso/Tara Ç"), "Peso_Tara C");
  EXPECT_EQ(DobrarDescricaoNo("ação+número-1.5*2\\x"), "acao_numero_1_5_2_x");
  struct Mascara {
    const char* texto;
    const char* mascara;
    const char* resultado;
  };
  for (const Mascara& m : std::vector<Mascara>{{"0203", "00.00", "02.03"},
                                               {" 02.03 ", "00.00", "02.03"},
                                               {"2", "00.00", "20.00"},
                                               {"020304", "00.00.00", "02.03.04"},
                                               {"99999", "00.00", "99.99"}})
    EXPECT_EQ(AplicarMascaraPosicao(m.texto, m.mascara), m.resultado) << m.texto;
  EXPECT_TRUE(PosicaoAcimaDoLimite("02.06", "02.05"));
  EXPECT_TRUE(PosicaoAcimaDoLimite("03.01", "02.05"));
  EXPECT_FALSE(PosicaoAcimaDoLimite("01.09", "02.05"));
  EXPECT_FALSE(PosicaoAcimaDoLimite("02.05", "02.05"));

  struct Funcao {
    const char* descricao;
    const char* posicao;
    std::optional<std::string> mensagem;
  };
  for (const Funcao& f : std::vector<Funcao>{{"", "03", "O campo \"Descrição\" deve ser preenchido."},
                                             {"A", "", "O campo \"Posição\" deve ser preenchido!"},
                                             {"A", "1", "Posição inferior a Função de Visibilidade Inicial!"},
                                             {"A", "07", "Posição superior ao limite de: 5"},
                                             {"A", "5", std::nullopt},
                                             {"A", "02", std::nullopt}})
    EXPECT_EQ(ConferirFuncao(f.descricao, f.posicao, "05"), f.mensagem) << f.posicao;

  const auto campo = ConferirCampo(true, true, "PESO", "999", 5, "02.01", "02.03");
  EXPECT_EQ(campo.Mensagem, "O tamanho mínimo do campo não pode ser maior que o tamanho da máscara.");
  EXPECT_EQ(campo.TamanhoMinimo, 3);
  EXPECT_EQ(ConferirCampo(true, true, "PESO", "999", 3, "02.01", "02.03").Mensagem, std::nullopt);
  EXPECT_EQ(ConferirCampo(true, true, "PESO", "999", 3, "99.99", "02.03").Mensagem,
            "Posição superior ao limite de: 02.03");
  EXPECT_EQ(ConferirCampo(false, true, "PESO", "999", 3, "02.01", "02.03").Mensagem,
            "O campo \"Tabela\" deve ser preenchido!");
  EXPECT_EQ(ConferirCampo(true, true, "PESO", "999", 0, "02.01", "02.03").Mensagem,
            "O campo \"Tamanho Mínimo\" deve ser preenchido!");
  EXPECT_EQ(ConferirValorValido("02.01.01", "", "LEVE", "02.01.02"), "O campo \"Valor\" deve ser preenchido!");
  EXPECT_EQ(ConferirValorValido("02.01.03", "1", "LEVE", "02.01.02"), "Posição superior ao limite de: 02.01.02");

  const std::vector<std::string> nomes = {"COLETA", "Fim de Turno"};
  EXPECT_EQ(ConferirNomeMacro("coleta", "", nomes), "Já existe uma macro com este nome.");
  EXPECT_EQ(ConferirNomeMacro("COLETA", "COLETA", nomes), std::nullopt);
  EXPECT_EQ(ConferirNomeMacro(" ", "", nomes), "O campo \"Descrição\" deve ser preenchido.");
  EXPECT_EQ(ConferirClonagem(false, "X", nomes), "Escolha a macro de origem.");
  EXPECT_EQ(ConferirClonagem(true, "  ", nomes), "Informe o nome da macro destino");
  EXPECT_EQ(ConferirClonagem(true, "FIM DE TURNO", nomes), "Já existe uma macro com este nome.");
  EXPECT_EQ(ConferirClonagem(true, "NOVA", nomes), std::nullopt);
}

}  // namespace

namespace {

// The node table as the editor holds it, read once (its rows as read), then the case's edits.
TEST(AlteracaoSignificativaMacro2, SoOQueMudaAArvoreDoTeclado) {
  const auto campo = [](const char* nome, tabelas::TipoCampo tipo) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    return c;
  };
  struct Caso {
    const char* nome;
    std::function<void(tabelas::Tabela&)> editar;
    bool regras;
    bool significativa;
  };
  const auto editar = [](const char* campo, tabelas::Valor v) {
    return [=](tabelas::Tabela& t) {
      t.Primeiro();
      t.Editar();
      t.DefinirValor(campo, v);
      t.Gravar();
    };
  };
  const std::vector<Caso> casos = {
      {"nada", [](tabelas::Tabela&) {}, false, false},
      {"só expandir", editar("EXPANDIDO", "F"), false, false},
      {"chave estrangeira", editar("CHAVE_ESTRANGEIRA", "X"), false, false},
      {"descrição", editar("DESCRICAO", "OUTRA"), false, true},
      {"status sem flags de equipamento", editar("STATUS", 8), false, false},
      {"status para um com flag de equipamento", editar("STATUS", 9), false, true},
      {"regras de visibilidade", [](tabelas::Tabela&) {}, true, true},
      {"nó novo",
       [](tabelas::Tabela& t) {
         t.Acrescentar();
         t.DefinirValor("CODIGO", -1);
         t.DefinirValor("POSICAO", "03");
         t.Gravar();
       },
       false, true},
      {"nó apagado",
       [](tabelas::Tabela& t) {
         t.Primeiro();
         t.Excluir();
       },
       false, true},
  };
  for (const Caso& c : casos) {
    tabelas::Tabela t("Nos");
    t.CriarLocal({campo("CODIGO", tabelas::TipoCampo::Inteiro), campo("POSICAO", tabelas::TipoCampo::Texto),
                  campo("DESCRICAO", tabelas::TipoCampo::Texto), campo("STATUS", tabelas::TipoCampo::Inteiro),
                  campo("EXPANDIDO", tabelas::TipoCampo::Texto),
                  campo("CHAVE_ESTRANGEIRA", tabelas::TipoCampo::Texto)});
    t.Acrescentar();
    t.DefinirValor("CODIGO", 1);
    t.DefinirValor("POSICAO", "02");
    t.DefinirValor("DESCRICAO", "COLETA");
    t.DefinirValor("STATUS", 7);
    t.DefinirValor("EXPANDIDO", "T");
    t.Gravar();
    t.ConfirmarAlteracoes();
    c.editar(t);
    EXPECT_EQ(AlteracaoSignificativa(t.Alteracoes(), c.regras, [](int64_t s) { return s == 9; }), c.significativa)
        << c.nome;
  }
}

}  // namespace
