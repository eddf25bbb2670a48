// The operation registry's remote tables end to end: PonteCliente on a database of the local
// Firebird server, a desktop client of company 2 over loopback TCP writing period sets, area
// customers, rosters and technology activations. Every code a row names must be the session's
// company's; the roster list deletes the vehicle roster it shows.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_catalogo.h"

namespace {

using namespace teste_srv;
using namespace tabelas;

class RegistroOperacao : public Servicos {
protected:
  const char* Nome() const override { return "dbc_registro_operacao"; }
  // Gives both companies rows of the same kind, so that each refusal concerns a row that really
  // exists: rosters 5 and 6, customers 31 and 32. The permissions are copied from PERFIL for user
  // type 3 and so must follow the two PERFIL inserts. The sequences restart at 70, and the cases
  // expect the first generated code to be 71.
  void PrepararBanco() override {
    for (const char* s :
         {// The operations list (27) and the rosters (17), held by company 2's type.
          "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (59, 0, 'Operações', 27, "
          "'T', 'F')",
          "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (18, 0, 'Escalas', 17, "
          "'T', 'F')",
          "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 3, CODIGO FROM PERFIL",
          "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, APAGADO) VALUES (5, 20, 2, 'F')",
          "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, APAGADO) VALUES (6, 10, 1, 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (31, 2, 'DA DOIS', 'F')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (32, 1, 'DA UM', 'F')",
          "INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (41, 'AREA', 2, 2, "
          "'F')",
          "ALTER SEQUENCE GEN_PERIODOS_VISITA RESTART WITH 70", "ALTER SEQUENCE GEN_AREAS_CLIENTES RESTART WITH 70",
          "ALTER SEQUENCE GEN_TIPOSUSUARIOS_COMANDOS RESTART WITH 70",
          "ALTER SEQUENCE GEN_ESCALAS_VEICULOS RESTART WITH 70"})
      Executar(s);
  }

  // Sends one binary argument to the named method of "ServidorDB" and returns the binary reply, or
  // an empty string when the reply holds none.
  static std::string Binario(Cliente& c, const char* op, const std::string& dados) {
    remoto::EscritorValores w;
    w.Binario(dados);
    auto r = c.canal.Chamar(sdb::kBiblioteca, "ServidorDB", op, w);
    return r.Leitor().Binario().value_or("");
  }
  // Taking the fields from the catalogue keeps the layout of the packet equal to the one the
  // dataset declares, rather than repeating it in the test.
  static std::vector<DefCampo> Campos(const char* tabela) {
    return Catalogo::Embutido().Dataset(tabela)->CamposPacote();
  }
  // Builds a full row, one slot per field in packet order. Fields that are not named keep a
  // default Valor, and at() throws if the index found for a name lies outside the row.
  static std::vector<Valor> Linha(const std::vector<DefCampo>& campos,
                                  std::initializer_list<std::pair<const char*, Valor>> vs) {
    std::vector<Valor> l(campos.size());
    for (auto& [n, v] : vs) l.at(IndiceCampo(campos, n)) = v;
    return l;
  }
};

TEST_F(RegistroOperacao, CodigosSoDaEmpresaEListaDeEscalasApagaAEscalaDoVeiculo) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  using V = std::initializer_list<std::pair<const char*, Valor>>;
  // The cases run in order on one database, and each of the four tables with an accepted insert
  // has just one, sent with CODIGO -1 and read back at 71. A second accepted insert in the same
  // table would get a later code, and a refused one placed before it might use up a number, since
  // Firebird sequences do not roll back.
  struct Caso {
    const char* caso;
    const char* tabela;
    TipoAlteracao tipo;
    // Values the client claims, which need not be what gets stored. The shared set names
    // CODIGOEMPRESA 1 but is read back as "2:2", the session's company. Likewise, deleting roster
    // 6 while claiming company 2 is refused, because the stored row belongs to company 1.
    V valores;
    bool aceito;
    // Deleting a roster marks it instead of removing it, so the check reads APAGADO: "T" when
    // accepted, "F" when refused. The refused vehicle roster expects a count of 1 and not 0, as
    // the seeded roster 6 is already on vehicle 10.
    const char* conferir;  // one value the database must then hold
    const char* esperado;
  } casos[] = {
      {"the roster list deletes a roster of the company",
       "EscalasMotoristas.Browse",
       TipoAlteracao::Exclusao,
       {{"CODIGO", 5}, {"CODIGOEMPRESA", 2}},
       true,
       "SELECT APAGADO FROM ESCALAS_VEICULOS WHERE CODIGO = 5",
       "T"},
      {"but not another company's",
       "EscalasMotoristas.Browse",
       TipoAlteracao::Exclusao,
       {{"CODIGO", 6}, {"CODIGOEMPRESA", 2}},
       false,
       "SELECT APAGADO FROM ESCALAS_VEICULOS WHERE CODIGO = 6",
       "F"},
      {"a roster of the company's vehicle",
       "EscalasVeiculos.Edita",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGOVEICULO", 20}, {"APAGADO", "F"}},
       true,
       "SELECT CODIGOVEICULO || ':' || CODIGOEMPRESA FROM ESCALAS_VEICULOS WHERE CODIGO = 71",
       "20:2"},
      {"no roster of another company's vehicle",
       "EscalasVeiculos.Edita",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGOVEICULO", 10}, {"APAGADO", "F"}},
       false,
       "SELECT COUNT(*) FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 10",
       "1"},
      {"a shared set of the company's operation",
       "PrevisaoVisitas.Edita",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1},
        {"DESCRICAO", "SEGUNDA"},
        {"CODIGOOPERACOES", 2},
        {"TIPOPERIODO", "A"},
        {"EXCLUSIVO", "F"},
        {"APAGADO", "F"},
        {"CODIGOEMPRESA", 1}},
       true,
       "SELECT CODIGOOPERACOES || ':' || CODIGOEMPRESA FROM PERIODOS_VISITA WHERE CODIGO = 71",
       "2:2"},
      {"no set of another company's operation",
       "ProgramacaoEntrega.Edita",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1},
        {"DESCRICAO", "ALHEIO"},
        {"CODIGOOPERACOES", 1},
        {"TIPOPERIODO", "P"},
        {"EXCLUSIVO", "F"},
        {"APAGADO", "F"}},
       false,
       "SELECT COUNT(*) FROM PERIODOS_VISITA WHERE DESCRICAO = 'ALHEIO'",
       "0"},
      {"an area customer of the company",
       "Areas.Clientes",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1},
        {"CODIGOCLIENTE", 31},
        {"CODIGOAREAS", 41},
        {"APAGADO", "F"},
        {"VISITACUSTOMIZADA", "F"},
        {"PROGRAMACAOCUSTOMIZADA", "F"}},
       true,
       "SELECT CODIGOCLIENTE FROM AREAS_CLIENTES WHERE CODIGO = 71",
       "31"},
      {"no customer of another company",
       "Areas.Clientes",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGOCLIENTE", 32}, {"CODIGOAREAS", 41}, {"APAGADO", "F"}},
       false,
       "SELECT COUNT(*) FROM AREAS_CLIENTES WHERE CODIGOCLIENTE = 32",
       "0"},
      {"a command for the company's user type",
       "OperacoesTecnologias.TiposUsuariosComandos",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGOTIPOUSUARIO", 3}, {"CODIGODISPOSITIVOCOMANDO", 1}, {"CODIGOOPERACOES", 12}},
       true,
       "SELECT CODIGOTIPOUSUARIO || ':' || CODIGOEMPRESA FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGO = 71",
       "3:2"},
      {"no command for another company's user type",
       "OperacoesTecnologias.TiposUsuariosComandos",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGOTIPOUSUARIO", 1}, {"CODIGODISPOSITIVOCOMANDO", 2}, {"CODIGOOPERACOES", 12}},
       false,
       "SELECT COUNT(*) FROM TIPOSUSUARIOS_COMANDOS WHERE CODIGODISPOSITIVOCOMANDO = 2 AND CODIGOOPERACOES = 12",
       "0"},
      {"no event on another company's operation link",
       "OperacoesTecnologias.Edita",
       TipoAlteracao::Insercao,
       {{"CODIGO", -1}, {"CODIGODISPOSITIVOEVENTO", 1}, {"CODIGOOPERACOES", 11}},
       false,
       "SELECT COUNT(*) FROM TIPOSUSUARIOS_EVENTOS",
       "0"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.caso);
    const auto campos = Campos(k.tabela);
    LinhaDelta linha{.Id = 1, .Tipo = k.tipo};
    // An insertion has just new values and a deletion just old ones, so the same list of values
    // goes to one side or the other according to the type.
    if (k.tipo == TipoAlteracao::Insercao)
      linha.Novos = Linha(campos, k.valores);
    else
      linha.Antigos = Linha(campos, k.valores);
    // Decoding the reply is part of the lambda, so a refusal counts whether it is thrown by the
    // remote call or while the answer is decoded.
    const auto aplicar = [&] {
      return DecodificarResposta(
          Binario(c, "UpdateData", CodificarDeltas({{.Nome = k.tabela, .Campos = campos, .Linhas = {linha}}})));
    };
    if (k.aceito)
      EXPECT_NO_THROW(aplicar());
    else
      EXPECT_ANY_THROW(aplicar());
    // Checked after acceptance and refusal alike: an exception alone would not show that the
    // database was left untouched, nor its absence that the right values were written.
    EXPECT_EQ(Texto(k.conferir), k.esperado);
  }
}

}  // namespace
