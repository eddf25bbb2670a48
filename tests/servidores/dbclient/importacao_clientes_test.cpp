// The customer import and the georeferencing tables end to end: the client's import work on
// "ImportaClientes.Edita" and "ImportaClientes.Localizacao" through PonteCliente on a database of
// the local Firebird server, over loopback TCP; what reaches the database, what the server keeps
// to the session's company and who may open the tables.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "cliente/cadastros/clientes/uImportacaoClientes.h"
#include "cliente/comum/uRegrasClientes.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/cadastros/arquivo_clientes.h"

namespace {

using namespace teste_srv;

class ImportacaoClientes : public Servicos {
protected:
  const char* Nome() const override { return "dbc_importa_clientes"; }
  void PrepararBanco() override {
    for (
        const char* s : {
            // "Cadastro de Cliente" (4) and "Importar Dados de Clientes" (7) for company 2's type
            // and company 1's administrators; the operator's type holds neither.
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (4, 0, 'Clientes', 4, "
            "'T', 'F')",
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (7, 0, 'Importar', 7, "
            "'T', 'F')",
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT T.CODIGO, P.CODIGO FROM TIPOS_USUARIOS "
            "T, PERFIL P WHERE T.CODIGO IN (1, 3)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, NUMERO, LONGITUDE, APAGADO) "
            "VALUES (1, 2, 'ANTIGO', '00001234', 9, -46000000, 'F')",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (2, 1, 'DA UM', "
            "'00001234', 'F')",
            "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (10, '00001234', "
            "'LOCAL VELHO', 2, 'F')",
            "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (11, '00001234', "
            "'LOCAL DA UM', 1, 'F')",
            "ALTER SEQUENCE GEN_CLIENTES RESTART WITH 50",
        })
      Executar(s);
  }

  static std::string Linha(std::string chave, std::string descricao, std::string numero) {
    return teste_clientes::LinhaArquivoClientes(std::move(chave), std::move(descricao), std::move(numero));
  }
};

TEST_F(ImportacaoClientes, ChaveRepetidaNumeroInvalidoLinhaRecusadaELocalDaEmpresa) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  auto fonte = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  tabelas::Tabela clientes("ImportaClientes.Edita", fonte);
  tabelas::Tabela locais("ImportaClientes.Localizacao", fonte);
  // The client asks for company 1: the session's company answers.
  clientes.DefinirParametro("CODIGOEMPRESA", 1);
  locais.DefinirParametro("CODIGOEMPRESA", 1);
  clientes.Abrir();
  locais.Abrir();
  ASSERT_EQ(clientes.QuantidadeRegistros(), 1);
  ASSERT_EQ(locais.QuantidadeRegistros(), 1);

  cliente::TImportadorClientes imp(clientes, locais, 2);
  const struct {
    std::string linha;
    bool aceita;
  } linhas[] = {
      {Linha("00001234", "PRIMEIRA", "10"), true},
      {Linha("00005678", "NOVA", "12A"), true},
      {Linha("00001234", "SEGUNDA", "20"), true},
      {Linha("", "SEM CHAVE", "1"), false},
      {Linha("00009999", "ENORME", "123456789012345678901"), false},
  };
  int numero = 0;
  for (const auto& l : linhas) EXPECT_EQ(imp.Importar(l.linha, ++numero), l.aceita) << numero;
  imp.Aplicar();

  EXPECT_EQ(imp.Importadas(), 3);
  ASSERT_EQ(imp.Recusadas().size(), 2u);
  EXPECT_EQ(imp.Recusadas()[0].Numero, 4);
  EXPECT_NE(imp.Recusadas()[0].Motivo.find("chave"), std::string::npos);
  EXPECT_EQ(imp.Recusadas()[1].Numero, 5);

  // The shared key holds the second line's values in the customer that had it; "12A" is 0; the
  // new customer is live.
  EXPECT_EQ(Texto("SELECT IIF(CODIGO = 1, 'old', 'new') || ':' || DESCRICAO || ':' || NUMERO || ':' || TIPO_PESSOA "
                  "|| ':' || BAIRRO || ':' || CIDADE || ':' || APAGADO FROM CLIENTES WHERE CODIGOEMPRESA = 2 ORDER BY "
                  "CHAVEESTRANGEIRA"),
            "old:SEGUNDA:20:J:CONSOLAÇÃO:SÃO PAULO:F,new:NOVA:0:J:CONSOLAÇÃO:SÃO PAULO:F");
  // Company 1's customer and location of the same key stay as they were; company 2's location
  // takes the last description.
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CLIENTES WHERE CODIGO = 2"), "DA UM");
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM LOCALIZACAO ORDER BY CODIGO"), "SEGUNDA,LOCAL DA UM");

  // A change of another company's location, forged as if it had been read, is refused.
  auto pacote = locais.ParaPacote();
  pacote.Linhas.at(0).at(tabelas::IndiceCampo(pacote.Campos, "CODIGO")) = tabelas::Valor(11LL);
  tabelas::Tabela forjada("ImportaClientes.Localizacao", fonte);
  forjada.CarregarPacote(pacote);
  forjada.Editar();
  forjada.DefinirValor("DESCRICAO", "TOMADO");
  forjada.Gravar();
  EXPECT_ANY_THROW(forjada.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM LOCALIZACAO WHERE CODIGO = 11"), "LOCAL DA UM");
}

TEST_F(ImportacaoClientes, GeoreferenciarListaOsSemPosicaoEGravaSoAPosicao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  Executar(
      "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, NUMERO, APAGADO) VALUES (3, 2, 'SEM POSICAO', 100, "
      "'F')");
  auto fonte = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  tabelas::Tabela geo("Clientes.Georeferenciar", fonte);
  geo.DefinirParametro("CODIGO", 0);
  geo.Abrir();
  // Customer 1 has a western longitude; customer 2 is company 1's.
  ASSERT_EQ(geo.QuantidadeRegistros(), 1);
  EXPECT_EQ(geo.ValorCampo("CODIGO").ComoInteiro(), 3);
  geo.Editar();
  geo.DefinirValor("LONGITUDE", -46633334);
  geo.DefinirValor("LATITUDE", -23550520);
  geo.DefinirValor("DESCRICAO", "TROCADA");  // shown only: never written
  geo.Gravar();
  geo.AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || LONGITUDE || ':' || LATITUDE FROM CLIENTES WHERE CODIGO = 3"),
            "SEM POSICAO:-46633334:-23550520");
  geo.Fechar();
  geo.Abrir();
  EXPECT_EQ(geo.QuantidadeRegistros(), 0);

  // The operator's type holds neither right.
  auto& operador = NovoCliente();
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto fonteOperador = std::make_shared<tabelas::AdaptadorRemoto>(operador.canal, "ServidorDB", sdb::kBiblioteca);
  for (const char* nome : {"ImportaClientes.Edita", "ImportaClientes.Localizacao", "Clientes.Georeferenciar"}) {
    tabelas::Tabela t(nome, fonteOperador);
    EXPECT_ANY_THROW(t.Abrir()) << nome;
  }
}

// The search dialogs' lists: customers with an outside key and no position, the company's own;
// stored locations of the company only, none under the empty list's condition.
TEST_F(ImportacaoClientes, BuscasDeClienteEDeLocalizacaoSoDaEmpresa) {
  for (const char* sql : {
           "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, APAGADO) "
           "VALUES (20, 2, 'SEM POSICAO', 'K20', 0, NULL, 'F')",
           "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (21, 2, "
           "'SEM CHAVE', '  ', 'F')",
           "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, APAGADO) "
           "VALUES (22, 2, 'COM POSICAO', 'K22', -23550520, -46633334, 'F')",
           "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (23, 1, "
           "'OUTRA EMPRESA', 'K23', 'F')",
           "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (24, 2, "
           "'APAGADO', 'K24', 'T')",
       })
    Executar(sql);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  auto fonte = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  auto codigos = [](tabelas::Tabela& t) {
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r += (r.empty() ? "" : ",") + t.ValorCampo("CODIGO").ComoTexto();
    return r;
  };
  tabelas::Tabela busca("ClienteBusca.Clientes", fonte);
  busca.DefinirParametro("CODIGOEMPRESA", 1);
  busca.Abrir();
  EXPECT_EQ(codigos(busca), "20");

  tabelas::Tabela locais("LocalizacaoBuscar.Localizacao", fonte);
  locais.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, tabelas::Valor(0));
  locais.Abrir();
  EXPECT_EQ(codigos(locais), "");
  locais.Fechar();
  locais.LimparCondicoes();
  for (auto& cond : cliente::CondicoesBuscaLocalizacao("00001234", "", "", "(  )     "))
    locais.AdicionarCondicao(cond.Campo, cond.Operador, cond.Conteudo);
  locais.Abrir();
  EXPECT_EQ(codigos(locais), "10");
}

}  // namespace
