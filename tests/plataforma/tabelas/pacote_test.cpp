// The wire forms of tables, open requests, deltas and apply answers: every value comes back as
// it went (blobs byte for byte, doubles bit for bit), and a damaged packet gives one clear error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/plataforma/tabelas/fonte_memoria.h"

using namespace tabelas;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

std::string Icone() {
  std::string b(30720, '\0');
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131) ^ (i >> 8));
  return b;
}

Pacote Exemplo() {
  Pacote p;
  p.Nome = "Norvale.IconesClientes";
  DefCampo codigo = Campo("CODIGO", TipoCampo::Inteiro);
  codigo.Chave = codigo.Obrigatorio = true;
  codigo.Rotulo = "Código";
  codigo.Largura = 0;
  DefCampo nome = Campo("NOME", TipoCampo::Texto);
  nome.Tamanho = 64;
  nome.SomenteExibicao = nome.SomenteLeitura = true;
  nome.RegistrarAlteracao = false;
  nome.Formato = "@!";
  DefCampo valor = Campo("VALOR", TipoCampo::Decimal);
  valor.Formato = "#,##0.00";
  valor.Largura = 90;
  p.Campos = {codigo,
              nome,
              valor,
              Campo("ATIVO", TipoCampo::Booleano),
              Campo("QUANDO", TipoCampo::DataHora),
              Campo("ICONE", TipoCampo::Blob)};
  p.Linhas = {
      {1, "AÇÃO Ltda", 0.1, true, plataforma::CodificarDataHora(2024, 2, 29, 23, 59, 59, 999), Icone()},
      {std::numeric_limits<long long>::min(), "", -23.5, false, 0.0, std::string("\0\xff", 2)},
      {std::numeric_limits<long long>::max(), nullptr, 1e300, nullptr, nullptr, nullptr},
      {nullptr, "O'BRIEN", std::numeric_limits<double>::denorm_min(), true, -700000.25, ""},
  };
  return p;
}

void EsperarIguais(const std::vector<DefCampo>& a, const std::vector<DefCampo>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Nome, b[i].Nome);
    EXPECT_EQ(a[i].Tipo, b[i].Tipo);
    EXPECT_EQ(a[i].Tamanho, b[i].Tamanho);
    EXPECT_EQ(a[i].Chave, b[i].Chave);
    EXPECT_EQ(a[i].Obrigatorio, b[i].Obrigatorio);
    EXPECT_EQ(a[i].SomenteExibicao, b[i].SomenteExibicao);
    EXPECT_EQ(a[i].RegistrarAlteracao, b[i].RegistrarAlteracao);
    EXPECT_EQ(a[i].SomenteLeitura, b[i].SomenteLeitura);
    EXPECT_EQ(a[i].Rotulo, b[i].Rotulo);
    EXPECT_EQ(a[i].Largura, b[i].Largura);
    EXPECT_EQ(a[i].Formato, b[i].Formato);
  }
}

std::vector<Delta> Deltas() {
  const Pacote p = Exemplo();
  Delta mestre{"Clientes", p.Campos, {}, "", {}, {}};
  mestre.Linhas.push_back({7, TipoAlteracao::Insercao, {}, p.Linhas[0]});
  mestre.Linhas.push_back({8, TipoAlteracao::Alteracao, p.Linhas[1], p.Linhas[2]});
  mestre.Linhas.push_back({-9, TipoAlteracao::Exclusao, p.Linhas[3], {}});
  Delta detalhe{"Contatos", {Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOCLIENTE", TipoCampo::Inteiro)},
                {},         "Clientes",
                {"CODIGO"}, {"CODIGOCLIENTE"}};
  detalhe.Linhas.push_back({1, TipoAlteracao::Insercao, {}, {-1, -1}});
  return {mestre, detalhe};
}

}  // namespace

TEST(PacoteTabela, IdaEVoltaSemPerda) {
  const Pacote p = Exemplo();
  Pacote vazio;
  vazio.Nome = "Vazio";
  const auto volta = DecodificarPacotes(CodificarPacotes({p, vazio}));
  ASSERT_EQ(volta.size(), 2u);
  EXPECT_EQ(volta[0].Nome, p.Nome);
  EsperarIguais(volta[0].Campos, p.Campos);
  EXPECT_EQ(volta[0].Linhas, p.Linhas);
  EXPECT_EQ(std::signbit(volta[0].Linhas[1][4].D()), false);
  EXPECT_EQ(volta[0].Linhas[3][2].D(), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(volta[0].Linhas[0][5].T(), Icone());
  EXPECT_TRUE(volta[1].Campos.empty() && volta[1].Linhas.empty());

  // A table's own packet opens another table on the same rows.
  Tabela t("T");
  t.CarregarPacote(volta[0]);
  Tabela u("U");
  u.CarregarPacote(DecodificarPacotes(CodificarPacotes({t.ParaPacote()}))[0]);
  EXPECT_EQ(u.ParaPacote().Linhas, p.Linhas);
  EXPECT_EQ(u.QuantidadeRegistros(), 4);
}

TEST(PacoteTabela, PedidoDeltasERespostaIdaEVolta) {
  PedidoAbertura pedido{"Clientes.Browse",
                        {{"CODIGOEMPRESA", 3}, {"NOME", "ANA"}, {"LIMITE", 2.5}, {"ATIVO", true}, {"X", nullptr}},
                        {{"c.NOME", OperadorWhere::ComecaCom, "AB"}, {"CODIGO", OperadorWhere::Diferente, 5}},
                        {"Clientes.Contatos"}};
  const PedidoAbertura p = DecodificarPedido(CodificarPedido(pedido));
  EXPECT_EQ(p.Tabela, pedido.Tabela);
  ASSERT_EQ(p.Parametros.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(p.Parametros[i].Nome, pedido.Parametros[i].Nome);
    EXPECT_EQ(p.Parametros[i].Conteudo, pedido.Parametros[i].Conteudo);
  }
  ASSERT_EQ(p.Condicoes.size(), 2u);
  EXPECT_EQ(p.Condicoes[0].Campo, "c.NOME");
  EXPECT_EQ(p.Condicoes[0].Operador, OperadorWhere::ComecaCom);
  EXPECT_EQ(p.Condicoes[1].Conteudo, Valor(5));
  EXPECT_EQ(p.Detalhes, pedido.Detalhes);

  const auto deltas = Deltas();
  const auto d = DecodificarDeltas(CodificarDeltas(deltas));
  ASSERT_EQ(d.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(d[k].Nome, deltas[k].Nome);
    EXPECT_EQ(d[k].Mestre, deltas[k].Mestre);
    EXPECT_EQ(d[k].CamposMestre, deltas[k].CamposMestre);
    EXPECT_EQ(d[k].CamposDetalhe, deltas[k].CamposDetalhe);
    EsperarIguais(d[k].Campos, deltas[k].Campos);
    ASSERT_EQ(d[k].Linhas.size(), deltas[k].Linhas.size());
    for (size_t i = 0; i < d[k].Linhas.size(); ++i) {
      EXPECT_EQ(d[k].Linhas[i].Id, deltas[k].Linhas[i].Id);
      EXPECT_EQ(d[k].Linhas[i].Tipo, deltas[k].Linhas[i].Tipo);
      EXPECT_EQ(d[k].Linhas[i].Antigos, deltas[k].Linhas[i].Antigos);
      EXPECT_EQ(d[k].Linhas[i].Novos, deltas[k].Linhas[i].Novos);
    }
  }

  const std::vector<RespostaTabela> resposta = {
      {"Clientes", {"CODIGO", "NOME"}, {{7, {1001, "ANA"}}, {8, {1002, nullptr}}}}, {"Contatos", {}, {}}};
  const auto r = DecodificarResposta(CodificarResposta(resposta));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Nome, "Clientes");
  EXPECT_EQ(r[0].Campos, resposta[0].Campos);
  EXPECT_EQ(r[0].Linhas, resposta[0].Linhas);
  EXPECT_TRUE(r[1].Linhas.empty());
}

// Every cut of a packet, a length of 4 GB, a wrong header, an unknown type and bytes left over
// each give EPacoteInvalido; random damage never gives anything else.
TEST(PacoteTabela, PacoteDanificadoDaUmErroClaro) {
  const std::string bom = CodificarPacotes({Exemplo()});
  for (size_t n = 0; n < bom.size(); n += (n < 2000 ? 1 : 97))
    EXPECT_THROW(DecodificarPacotes(std::string_view(bom).substr(0, n)), EPacoteInvalido) << n;
  const std::string deltas = CodificarDeltas(Deltas());
  for (size_t n = 0; n < deltas.size(); n += (n < 2000 ? 1 : 97))
    EXPECT_THROW(DecodificarDeltas(std::string_view(deltas).substr(0, n)), EPacoteInvalido) << n;

  auto erro = [](auto f, const std::string& dados) -> std::string {
    try {
      f(dados);
    } catch (const EPacoteInvalido& e) {
      return e.what();
    }
    return "accepted";
  };
  const auto pacotes = [](const std::string& d) { DecodificarPacotes(d); };
  // The table name's length (bytes 7..10) set to 4 GB.
  std::string grande = bom;
  grande.replace(7, 4, "\xff\xff\xff\xff");
  EXPECT_NE(erro(pacotes, grande).find("a name of 4294967295 bytes"), std::string::npos) << erro(pacotes, grande);
  // The blob's length in the first row set to 4 GB.
  std::string blob = bom;
  const size_t pos = blob.find(Icone()) - 4;
  blob.replace(pos, 4, "\xff\xff\xff\xff");
  EXPECT_NE(erro(pacotes, blob).find("a text needs 4294967295 bytes"), std::string::npos) << erro(pacotes, blob);
  // A row count of 4 G.
  Pacote um;
  um.Nome = "A";
  um.Campos = {Campo("X", TipoCampo::Inteiro)};
  std::string linhas = CodificarPacotes({um});
  linhas.replace(linhas.size() - 4, 4, "\xff\xff\xff\xff");
  EXPECT_NE(erro(pacotes, linhas).find("4294967295 rows cannot fit"), std::string::npos) << erro(pacotes, linhas);

  EXPECT_NE(erro(pacotes, "NTDE\x01" + bom.substr(5)).find("not a \"NTPA\" packet"), std::string::npos);
  EXPECT_NE(erro(pacotes, "NTPA\x02" + bom.substr(5)).find("version 2"), std::string::npos);
  EXPECT_NE(erro(pacotes, bom + "x").find("1 bytes left over"), std::string::npos);
  std::string tipo = CodificarPacotes({um});
  tipo[5 + 2 + 4 + 1 + 2 + 4 + 1] = 9;  // header, table count, name "A", field count, name "X", type
  EXPECT_NE(erro(pacotes, tipo).find("unknown field type 9"), std::string::npos) << erro(pacotes, tipo);

  std::mt19937 aleatorio(26);
  for (int i = 0; i < 3000; ++i) {
    std::string d = i % 2 ? bom.substr(0, 600) : deltas;
    for (int k = 0; k < 3; ++k) d[aleatorio() % d.size()] = static_cast<char>(aleatorio());
    try {
      if (i % 2)
        DecodificarPacotes(d);
      else
        DecodificarDeltas(d);
    } catch (const EPacoteInvalido&) {
    }
  }
}

// The engine through its wire forms: a master and a detail opened and applied with every request
// and answer encoded and decoded on the way, as they cross a remote call.
TEST(PacoteTabela, MestreEDetalheAtravesDosBytes) {
  auto servidor = std::make_shared<teste::FonteMemoria>();
  servidor->tabelas["Clientes"] =
      Pacote{"Clientes",
             {Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto), Campo("LOGO", TipoCampo::Blob)},
             {{1, "ANA", nullptr}}};
  servidor->tabelas["Contatos"] =
      Pacote{"Contatos", {Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOCLIENTE", TipoCampo::Inteiro)}, {{10, 1}}};
  servidor->chaves = {{"Clientes", "CODIGO"}, {"Contatos", "CODIGO"}};
  int chamadas = 0;
  auto fonte = std::make_shared<FonteBinaria>(
      [&](const std::string& b) {
        ++chamadas;
        return CodificarPacotes(servidor->Abrir(DecodificarPedido(b)));
      },
      [&](const std::string& b) {
        ++chamadas;
        return CodificarResposta(servidor->Aplicar(DecodificarDeltas(b)));
      });
  Tabela clientes("Clientes", fonte), contatos("Contatos", fonte);
  contatos.DefinirMestre(clientes, "CODIGO", "CODIGOCLIENTE");
  clientes.DefinirParametro("CODIGOEMPRESA", 3);
  clientes.Abrir();
  EXPECT_EQ(contatos.QuantidadeRegistros(), 1);
  clientes.Acrescentar();
  clientes.DefinirValor("CODIGO", -1);
  clientes.DefinirValor("NOME", "EVA");
  clientes.DefinirValor("LOGO", Icone());
  contatos.Acrescentar();
  contatos.DefinirValor("CODIGO", -1);
  contatos.Gravar();
  EXPECT_EQ(clientes.AplicarAtualizacoes(), 2);
  EXPECT_EQ(chamadas, 2);
  const Valor chave = clientes.ValorCampo("CODIGO");
  EXPECT_GE(chave.I(), 1000);
  EXPECT_EQ(clientes.ValorCampo("LOGO").T(), Icone());
  EXPECT_EQ(contatos.ValorCampo("CODIGOCLIENTE"), chave);
  EXPECT_EQ(servidor->tabelas["Contatos"].Linhas.back()[1], chave);
  EXPECT_EQ(servidor->tabelas["Clientes"].Linhas.back()[2].T(), Icone());

  // What the other side throws reaches the table, which keeps its changes.
  auto recusa = std::make_shared<FonteBinaria>([](const std::string&) -> std::string { throw EDatabaseError("down"); },
                                               [](const std::string&) -> std::string { return "NTRE"; });
  Tabela t("Clientes", recusa);
  EXPECT_THROW(t.Abrir(), EDatabaseError);
  t.DefinirFonte(fonte);
  t.Abrir();
  t.Editar();
  t.DefinirValor("NOME", "X");
  t.Gravar();
  t.DefinirFonte(recusa);
  EXPECT_THROW(t.AplicarAtualizacoes(), EPacoteInvalido);
  EXPECT_TRUE(t.AlteracoesPendentes());
}
