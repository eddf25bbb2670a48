// Tables opened through a source: parameters and where conditions, refresh keeping order and
// row, and the apply of a master with its cascading details (server keys replacing temporary
// ones, all or nothing).
#include <gtest/gtest.h>

#include "plataforma/tabelas/tabela.h"
#include "tests/plataforma/tabelas/fonte_memoria.h"

using namespace tabelas;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo, bool chave = false) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Chave = chave;
  return c;
}

std::shared_ptr<teste::FonteMemoria> Servidor() {
  auto s = std::make_shared<teste::FonteMemoria>();
  DefCampo exibicao = Campo("CIDADE", TipoCampo::Texto);
  exibicao.SomenteExibicao = true;
  s->tabelas["Clientes.Browse"] = Pacote{
      "Clientes.Browse",
      {Campo("CODIGO", TipoCampo::Inteiro, true), Campo("CODIGOEMPRESA", TipoCampo::Inteiro),
       Campo("NOME", TipoCampo::Texto), exibicao},
      {{1, 3, "ANA", "Curitiba"}, {2, 3, "BRUNO", "Londrina"}, {3, 7, "CARLA", "Maringá"}, {4, 3, "DANIEL", nullptr}}};
  s->tabelas["Clientes.Contatos"] =
      Pacote{"Clientes.Contatos",
             {Campo("CODIGO", TipoCampo::Inteiro, true), Campo("CODIGOCLIENTE", TipoCampo::Inteiro),
              Campo("TELEFONE", TipoCampo::Texto)},
             {{10, 1, "1111"}, {11, 1, "2222"}, {12, 2, "3333"}}};
  s->chaves = {{"Clientes.Browse", "CODIGO"}, {"Clientes.Contatos", "CODIGO"}};
  return s;
}

std::vector<int64_t> Codigos(Tabela& t, const char* campo = "CODIGO") {
  std::vector<int64_t> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo(campo).I());
  return r;
}

}  // namespace

TEST(TabelaRemota, AbreComParametrosECondicoes) {
  auto s = Servidor();
  Tabela t("Clientes.Browse", s);
  t.DefinirParametro("CODIGOEMPRESA", 3);
  t.AdicionarCondicao("NOME", OperadorWhere::Contem, "N");
  t.Abrir();
  EXPECT_EQ(Codigos(t), (std::vector<int64_t>{1, 2, 4}));
  ASSERT_EQ(s->pedidos.size(), 1u);
  EXPECT_EQ(s->pedidos[0].Tabela, "Clientes.Browse");
  ASSERT_EQ(s->pedidos[0].Parametros.size(), 1u);
  EXPECT_EQ(s->pedidos[0].Parametros[0].Conteudo, Valor(3));
  ASSERT_EQ(s->pedidos[0].Condicoes.size(), 1u);
  EXPECT_EQ(s->pedidos[0].Condicoes[0].Operador, OperadorWhere::Contem);

  // The list of conditions is cleared, refilled and sent at the next open.
  t.LimparCondicoes();
  t.AdicionarCondicao("NOME", OperadorWhere::ComecaCom, "B");
  t.AdicionarCondicao("c.NOME", OperadorWhere::Diferente, "X");
  EXPECT_EQ(Codigos(t), (std::vector<int64_t>{1, 2, 4}));
  t.Reabrir();
  EXPECT_EQ(Codigos(t), (std::vector<int64_t>{2}));
  t.DefinirParametro("codigoempresa", 7);
  t.LimparCondicoes();
  t.Reabrir();
  EXPECT_EQ(Codigos(t), (std::vector<int64_t>{3}));
  EXPECT_EQ(t.Parametro("CODIGOEMPRESA"), Valor(7));
  // A field name from outside cannot carry anything else into the server's statement.
  for (const char* ruim : {"NOME = 'x' OR 1=1", "NOME;", "", "a..b"})
    EXPECT_THROW(t.AdicionarCondicao(ruim, OperadorWhere::Igual, 1), EDatabaseError) << ruim;
  EXPECT_TRUE(t.Condicoes().empty());

  Tabela semFonte("Nada");
  EXPECT_THROW(semFonte.Abrir(), EDatabaseError);
}

TEST(TabelaRemota, AtualizarMantemOrdemELinha) {
  auto s = Servidor();
  Tabela a("Clientes.Browse", s), b("Clientes.Browse", s);
  a.Abrir();
  b.Abrir();
  a.OrdenarPor("NOME", true);
  ASSERT_TRUE(a.Localizar("CODIGO", {2}));
  EXPECT_EQ(a.NumeroRegistro(), 3);

  b.Acrescentar();
  b.DefinirValor("CODIGO", b.ProximaChaveTemporaria());
  b.DefinirValor("CODIGOEMPRESA", 3);
  b.DefinirValor("NOME", "ZECA");
  b.Gravar();
  EXPECT_EQ(b.AplicarAtualizacoes(), 1);

  a.Atualizar();
  EXPECT_EQ(a.QuantidadeRegistros(), 5);
  EXPECT_EQ(a.ValorCampo("CODIGO").I(), 2);
  EXPECT_EQ(a.NumeroRegistro(), 4);
  EXPECT_EQ(Codigos(a), (std::vector<int64_t>{1000, 4, 3, 2, 1}));

  a.Primeiro();
  a.Editar();
  a.DefinirValor("NOME", "Y");
  EXPECT_THROW(a.Atualizar(), EDatabaseError);
}

TEST(TabelaRemota, MestreEDetalheAplicadosComChavesDoServidor) {
  auto s = Servidor();
  Tabela clientes("Clientes.Browse", s), contatos("Clientes.Contatos", s);
  contatos.DefinirMestre(clientes, "CODIGO", "CODIGOCLIENTE");
  clientes.Abrir();
  ASSERT_EQ(s->pedidos.size(), 1u);
  EXPECT_EQ(s->pedidos[0].Detalhes, (std::vector<std::string>{"Clientes.Contatos"}));
  EXPECT_EQ(Codigos(contatos), (std::vector<int64_t>{10, 11}));
  clientes.Proximo();
  EXPECT_EQ(Codigos(contatos), (std::vector<int64_t>{12}));
  clientes.Proximo();
  EXPECT_TRUE(contatos.Vazia());

  // A new client with key -1 and a contact pointing at it.
  clientes.Acrescentar();
  clientes.DefinirValor("CODIGO", clientes.ProximaChaveTemporaria());
  clientes.DefinirValor("CODIGOEMPRESA", 3);
  clientes.DefinirValor("NOME", "EVA");
  clientes.DefinirValor("CIDADE", "Toledo");
  contatos.Acrescentar();  // posts the master first
  EXPECT_EQ(clientes.Estado(), EstadoTabela::Navegacao);
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE").I(), -1);
  contatos.DefinirValor("CODIGO", contatos.ProximaChaveTemporaria());
  contatos.DefinirValor("TELEFONE", "9999");
  contatos.Gravar();
  // A detail with pending changes puts the master in edit state.
  EXPECT_EQ(clientes.Estado(), EstadoTabela::Edicao);
  EXPECT_TRUE(clientes.TemAlteracoesPendentes());

  EXPECT_EQ(clientes.AplicarAtualizacoes(), 2);
  ASSERT_EQ(s->aplicados.size(), 1u);
  const auto& deltas = s->aplicados[0];
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_EQ(deltas[0].Nome, "Clientes.Browse");
  EXPECT_EQ(IndiceCampo(deltas[0].Campos, "CIDADE"), -1);  // display only: never written back
  EXPECT_EQ(deltas[1].Mestre, "Clientes.Browse");
  EXPECT_EQ(deltas[1].CamposDetalhe, (std::vector<std::string>{"CODIGOCLIENTE"}));

  EXPECT_EQ(clientes.Estado(), EstadoTabela::Navegacao);
  EXPECT_FALSE(clientes.TemAlteracoesPendentes());
  const int64_t chave = clientes.ValorCampo("CODIGO").I();
  EXPECT_GE(chave, 1000);
  EXPECT_TRUE(clientes.ValorCampo("CIDADE").Nulo());  // the row as the server read it again
  ASSERT_EQ(contatos.QuantidadeRegistros(), 1);
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE").I(), chave);
  EXPECT_GE(contatos.ValorCampo("CODIGO").I(), 1000);
  // The server holds both rows, linked.
  const Pacote& servidor = s->tabelas["Clientes.Contatos"];
  EXPECT_EQ(servidor.Linhas.back()[1], Valor(chave));

  // Another client sees them after a refresh.
  Tabela outro("Clientes.Browse", s);
  outro.Abrir();
  EXPECT_TRUE(outro.Localizar("CODIGO", {chave}));
  EXPECT_EQ(outro.ValorCampo("NOME").T(), "EVA");
}

TEST(TabelaRemota, RecusaDoServidorMantemAsAlteracoes) {
  auto s = Servidor();
  Tabela clientes("Clientes.Browse", s), contatos("Clientes.Contatos", s);
  contatos.DefinirMestre(clientes, "CODIGO", "CODIGOCLIENTE");
  clientes.Abrir();
  clientes.Acrescentar();
  clientes.DefinirValor("CODIGO", -1);
  clientes.Gravar();
  contatos.Acrescentar();
  contatos.DefinirValor("CODIGO", -1);
  contatos.Gravar();
  s->recusar = true;
  EXPECT_THROW(contatos.AplicarAtualizacoes(), EDatabaseError);  // a detail applies through its master
  EXPECT_EQ(s->aplicados.back().size(), 2u);
  EXPECT_TRUE(clientes.TemAlteracoesPendentes());
  EXPECT_EQ(clientes.Alteracoes().size(), 1u);
  EXPECT_EQ(contatos.Alteracoes().size(), 1u);
  EXPECT_EQ(clientes.ValorCampo("CODIGO").I(), -1);
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE").I(), -1);
  s->recusar = false;
  EXPECT_EQ(contatos.AplicarAtualizacoes(), 2);
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE"), clientes.ValorCampo("CODIGO"));
  EXPECT_FALSE(clientes.TemAlteracoesPendentes());
}

TEST(TabelaRemota, CascataDeExclusaoEDeChave) {
  auto s = Servidor();
  Tabela clientes("Clientes.Browse", s), contatos("Clientes.Contatos", s);
  contatos.DefinirMestre(clientes, "CODIGO", "CODIGOCLIENTE");
  clientes.Abrir();
  ASSERT_TRUE(clientes.Localizar("CODIGO", {1}));
  clientes.Excluir();
  ASSERT_EQ(contatos.Alteracoes().size(), 2u);
  EXPECT_EQ(contatos.Alteracoes()[0].Tipo, TipoAlteracao::Exclusao);
  EXPECT_EQ(clientes.Alteracoes().size(), 1u);
  // Cancel brings master and details back.
  clientes.CancelarAlteracoes();
  EXPECT_FALSE(clientes.TemAlteracoesPendentes());
  ASSERT_TRUE(clientes.Localizar("CODIGO", {1}));
  EXPECT_EQ(Codigos(contatos), (std::vector<int64_t>{10, 11}));

  // A changed master key reaches its details.
  clientes.Editar();
  clientes.DefinirValor("CODIGO", 50);
  clientes.Gravar();
  EXPECT_EQ(Codigos(contatos), (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE").I(), 50);
  clientes.CancelarAlteracoes();

  ASSERT_TRUE(clientes.Localizar("CODIGO", {1}));
  clientes.Excluir();
  EXPECT_EQ(clientes.AplicarAtualizacoes(), 3);
  // The details' deletions reach the source before their master's: a row checked through its
  // master is deleted while the master is still there.
  {
    const auto& deltas = s->aplicados.back();
    auto exclusao = [&](const char* nome) {
      for (size_t i = 0; i < deltas.size(); ++i)
        if (deltas[i].Nome == nome)
          for (const auto& l : deltas[i].Linhas)
            if (l.Tipo == TipoAlteracao::Exclusao) return static_cast<int>(i);
      return -1;
    };
    ASSERT_GE(exclusao("Clientes.Contatos"), 0);
    EXPECT_LT(exclusao("Clientes.Contatos"), exclusao("Clientes.Browse"));
  }
  EXPECT_EQ(s->tabelas["Clientes.Browse"].Linhas.size(), 3u);
  EXPECT_EQ(s->tabelas["Clientes.Contatos"].Linhas.size(), 1u);
  EXPECT_TRUE(contatos.Alteracoes().empty());
}

// Cancelling a detail's changes leaves what the user is typing into the master.
TEST(TabelaRemota, CancelarDetalheMantemEdicaoDoMestre) {
  auto s = Servidor();
  Tabela clientes("Clientes.Browse", s), contatos("Clientes.Contatos", s);
  contatos.DefinirMestre(clientes, "CODIGO", "CODIGOCLIENTE");
  clientes.Abrir();
  contatos.Editar();
  contatos.DefinirValor("TELEFONE", "0000");
  contatos.Gravar();
  ASSERT_EQ(clientes.Estado(), EstadoTabela::Edicao);
  clientes.DefinirValor("NOME", "NOVO");
  contatos.CancelarAlteracoes();
  EXPECT_EQ(contatos.ValorCampo("TELEFONE").T(), "1111");
  EXPECT_EQ(clientes.Estado(), EstadoTabela::Edicao);
  EXPECT_EQ(clientes.ValorCampo("NOME").T(), "NOVO");
  clientes.Gravar();
  EXPECT_EQ(clientes.Alteracoes().size(), 1u);
}
