// The customer and reference rules without the toolkit: the documents the editor refuses, the
// postal code and house number it stores, micro-degrees, the import file's columns and refused
// lines, the geocoder's candidates and failures, the macro flags' order, the location search and the
// batch georeferencing over its local table.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cliente/cadastros/clientes/uGeoreferenciamento.h"
#include "cliente/comum/uRegrasClientes.h"

using namespace cliente;

// The juridica flag picks the rule: a CNPJ when true, a CPF when false, and neither accepts the
// other's number. Blank text counts as valid, so an optional document can stay empty. For
// 111.444.777 the weights 10 down to 2 give 162, and 1620 mod 11 is 3; with that 3 appended, the
// weights 11 down to 2 give 204, and 2040 mod 11 is 5. The check digits are therefore 35, and 36
// is refused.
TEST(RegrasClientes, DocumentoPorTipoDePessoa) {
  const struct {
    const char* documento;
    bool juridica;
    bool valido;
  } casos[] = {
      {"", false, true},
      {"", true, true},
      {"   ", false, true},
      {"111.444.777-35", false, true},
      {"11144477735", false, true},
      {"111.444.777-36", false, false},
      {"111.111.111-11", false, false},  // eleven equal digits, whatever the check digits say
      {"000.000.000-00", false, false},
      {"111.444.777-3", false, false},  // ten digits
      {"11.222.333/0001-81", true, true},
      {"11.222.333/0001-82", true, false},
      {"911222333000181", true, true},  // fifteen: the first one is dropped
      {"11.111.111/1111-11", true, false},
      {"11.222.333/0001-81", false, false},  // a CNPJ is no CPF
      {"111.444.777-35", true, false},
      // Pasted text with other characters is no document, however its digits add up.
      {"111.444.777-35x", false, false},
      {"CPF 111.444.777-35", false, false},
      {"11.222.333/0001-81\t", true, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(DocumentoValido(c.documento, c.juridica), c.valido) << c.documento << " juridica=" << c.juridica;
}

// Display and geocoding treat an empty postal code differently: the display form is empty text,
// while the geocoder form is no value at all. A code already stored with its punctuation must come
// out unchanged, not punctuated twice, and a partial one fills the mask as far as its digits go,
// so "0131" becomes "01.31-".
TEST(RegrasClientes, CEPMostradoENumeroDoGeocoder) {
  const struct {
    const char* guardado;
    const char* exibido;
  } exibicao[] = {
      {"01310100", "01.310-100"},
      {"", ""},
      {"01.310-100", "01.310-100"},
      {"0131", "01.31-"},
  };
  for (const auto& c : exibicao) EXPECT_EQ(CEPExibicao(c.guardado), c.exibido) << c.guardado;

  EXPECT_EQ(CEPGeocoder("01310-100"), std::optional<std::string>("01.310-100"));
  EXPECT_EQ(CEPGeocoder(""), std::nullopt);

  // Presente and Valor are separate so that a caller can tell a missing number from one that
  // cannot be read. "S/N" and "120-130" are present without a value, and so is 99999999999, which
  // is above the 2147483647 that a 32-bit int holds. Surrounding spaces do not matter: " 42 "
  // gives 42.
  const struct {
    const char* numero;
    bool presente;
    std::optional<int> valor;
  } numeros[] = {
      {"", false, std::nullopt},   {"120", true, 120}, {"120-130", true, std::nullopt},
      {"S/N", true, std::nullopt}, {" 42 ", true, 42}, {"99999999999", true, std::nullopt},
  };
  for (const auto& c : numeros) {
    const auto n = NumeroGeocoder(c.numero);
    EXPECT_EQ(n.Presente, c.presente) << c.numero;
    EXPECT_EQ(n.Valor, c.valor) << c.numero;
  }
}

TEST(RegrasClientes, MicroGrausTruncadosOuArredondados) {
  const struct {
    double graus;
    int32_t truncado, arredondado;
  } casos[] = {
      {-46.63333375, -46633333, -46633334}, {-23.5505196, -23550519, -23550520},
      {-46.6333337, -46633333, -46633334},  {0.0, 0, 0},
      {12.0000004, 12000000, 12000000},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(MicroGrausTruncados(c.graus), c.truncado) << c.graus;
    EXPECT_EQ(MicroGrausArredondados(c.graus), c.arredondado) << c.graus;
  }
}

namespace {

// A line of the import file from its fields, each padded to its columns.
std::string Linha(std::string tipo, std::string chave, std::string descricao, std::string endereco, std::string numero,
                  std::string bairro, std::string cep, std::string contato, std::string cidade, std::string uf) {
  // Takes its text by value because resize changes it: a short field is filled with spaces and a
  // long one is cut to n bytes. Widths are counted in bytes, so accented letters must be single
  // Windows-1252 bytes to take one column each.
  auto campo = [](std::string v, size_t n) {
    v.resize(n, ' ');
    return v;
  };
  // The widths add up to 164, and their order fixes where each field starts: the key at byte 1,
  // the description at 9, the address at 29, the number at 63, the district at 84, the postal code
  // at 113, the contact at 121, the city at 146 and the state at 161. Changing one width moves
  // every field after it.
  return campo(tipo, 1) + campo(chave, 8) + campo(descricao, 20) + campo(endereco, 34) + campo(numero, 21) +
         campo(bairro, 29) + campo(cep, 8) + campo(contato, 25) + campo(cidade, 15) + campo(uf, 3);
}

}  // namespace

TEST(RegrasClientes, LinhaDoArquivoDeImportacao) {
  // The accents are written as hex escapes to put raw Windows-1252 bytes in the line, whatever the
  // encoding of this source. Each escape ends at the next character that is not a hex digit, which
  // works here because an O or a backslash follows; a letter from A to F there would be taken into
  // the escape.
  const auto l = Linha("C", "00001234", "PADARIA S\xC3O JOSE", "RUA AUGUSTA", "  1500", "CONSOLA\xC7\xC3O", "01310100",
                       "MARIA", "S\xC3O PAULO", "SP");
  ASSERT_EQ(l.size(), 164u);
  // The added carriage return stands for a CRLF line read up to its line feed. It is byte 165,
  // past the last column, and must not reach any field.
  const auto r = LerLinhaImportacao(l + "\r");
  // An assertion that ends the test, because the checks below dereference Linha, which is empty
  // for a refused line; Motivo then says why.
  ASSERT_TRUE(r.Linha) << r.Motivo;
  EXPECT_EQ(r.Linha->TipoCadastro, "C");
  EXPECT_EQ(r.Linha->ChaveEstrangeira, "00001234");
  // Windows-1252 bytes read as such.
  EXPECT_EQ(r.Linha->Descricao, "PADARIA SÃO JOSE");
  EXPECT_EQ(r.Linha->Endereco, "RUA AUGUSTA");
  EXPECT_EQ(r.Linha->Numero, 1500);
  EXPECT_EQ(r.Linha->Bairro, "CONSOLAÇÃO");
  EXPECT_EQ(r.Linha->Cep, "01310100");
  EXPECT_EQ(r.Linha->Contato, "MARIA");
  EXPECT_EQ(r.Linha->Cidade, "SÃO PAULO");
  EXPECT_EQ(r.Linha->Uf, "SP");

  // A house number that is not a plain whole number does not refuse the line, it is read as 0.
  // "12A" gives 0 and not 12, so a number is never taken from part of the field, and a negative
  // one also ends as 0.
  const struct {
    std::string numero;
    int esperado;
  } numeros[] = {{"12A", 0}, {"", 0}, {"   ", 0}, {"-5", 0}, {"007", 7}};
  for (const auto& c : numeros) {
    const auto n = LerLinhaImportacao(Linha("C", "K1", "X", "R", c.numero, "", "", "", "", ""));
    ASSERT_TRUE(n.Linha) << c.numero;
    EXPECT_EQ(n.Linha->Numero, c.esperado) << c.numero;
  }

  // A short line leaves the columns it lacks empty.
  const auto curta = LerLinhaImportacao("C1234");
  ASSERT_TRUE(curta.Linha);
  EXPECT_EQ(curta.Linha->ChaveEstrangeira, "1234");
  EXPECT_EQ(curta.Linha->Descricao, "");
  EXPECT_EQ(curta.Linha->Endereco, "");
  EXPECT_EQ(curta.Linha->Uf, "");
}

// A refused line has no Linha and carries its reason in Motivo. A missing key refuses the line,
// even when it is cut before the key's columns, as "" and "C" are. The 21-digit number fills its
// field exactly, so nothing is cut, and its size refuses the line where mere letters would have
// been read as 0.
TEST(RegrasClientes, LinhasRecusadasDizemPorque) {
  const struct {
    std::string linha;
    const char* motivo;
  } casos[] = {
      {Linha("C", "", "SEM CHAVE", "RUA", "1", "", "", "", "", ""), "chave"},
      {"", "chave"},
      {"C", "chave"},
      {Linha("C", "K2", "NUMERO GRANDE", "RUA", "123456789012345678901", "", "", "", "", ""), "limite"},
  };
  for (const auto& c : casos) {
    const auto r = LerLinhaImportacao(c.linha);
    EXPECT_FALSE(r.Linha) << c.linha;
    // Only a word of the reason is looked for, so the rest of the sentence can be reworded without
    // touching this test.
    EXPECT_NE(r.Motivo.find(c.motivo), std::string::npos) << r.Motivo;
  }
}

// A candidate's fields are split at commas, with longitude before latitude. The description joins
// the first, second, sixth and seventh fields; the "x" in the fifth does not appear in it.
// Swapping the two coordinates would still parse, so both values are checked.
TEST(RegrasClientes, CandidatosDoGeocoder) {
  // One candidate: the last character (the gateway's terminator) is dropped.
  auto r = LerRespostaGeocode("AV PAULISTA,1000,-46.6333337,-23.5505196,x,SAO PAULO,SP;");
  ASSERT_TRUE(r.Unico());
  EXPECT_EQ(r.Candidatos[0].Descricao, "AV PAULISTA, 1000 SAO PAULO-SP");
  EXPECT_DOUBLE_EQ(*r.Candidatos[0].Longitude, -46.6333337);
  EXPECT_DOUBLE_EQ(*r.Candidatos[0].Latitude, -23.5505196);

  const struct {
    const char* resposta;
    bool falha;
    size_t candidatos;
    bool unico;
  } casos[] = {
      {"A,1,-46.1,-23.1,,C,SP;B,2,-46.2,-23.2,,C,SP;", false, 2, false},
      {";", false, 1, false},                     // the only candidate is empty
      {"", false, 1, false},                      // the service answered nothing
      {"A,1,abc,-23.1,,C,SP;", false, 1, false},  // no numeric position
      {"A,1,-46.1,,,C,SP;", false, 1, false},
      {"E:conexão recusada.", true, 0, false},  // the server's failure form
      {"xx Error yy;", true, 0, false},
      // A leading ";" ends the split: the whole text is one candidate, its numbers still read.
      {";A,1,-46.1,-23.1,,C,SP;", false, 1, true},
  };
  // The number of candidates and Unico() are different questions. An empty candidate, or one whose
  // longitude or latitude cannot be read, still counts as one but is not unique, so a caller must
  // ask Unico() before using the position. A failure leaves no candidates at all, unlike an empty
  // answer, which leaves one.
  for (const auto& c : casos) {
    r = LerRespostaGeocode(c.resposta);
    EXPECT_EQ(r.Falha, c.falha) << c.resposta;
    EXPECT_EQ(r.Candidatos.size(), c.candidatos) << c.resposta;
    EXPECT_EQ(r.Unico(), c.unico) << c.resposta;
  }
}

// A slot holding 0 is empty, so the repeated zeros in {7, 0, 0} are no duplicate. Duplicates are
// sought within each group, and both groups are searched before any gap. A gap is an empty slot
// before a filled one, and Primeira is then the filled slot's position counted from 1: {1, 0, 3}
// gives 3 and {0, 2, 0} gives 2, with Segunda left at 0.
TEST(RegrasClientes, OrdemDasFlagsDeMacro) {
  using T = TProblemaFlags::Tipo;
  const struct {
    TSlotsFlags entrada, saida;
    T problema;
    bool grupoEntrada;
    int primeira, segunda;
    const char* mensagem;
  } casos[] = {
      {{1, 2, 3}, {4, 5, 6}, T::Nenhum, true, 0, 0, ""},
      {{7, 0, 0}, {7, 0, 0}, T::Nenhum, true, 0, 0, ""},  // the same flag in both groups
      {{1, 1, 0}, {0, 0, 0}, T::Duplicado, true, 1, 2, "Flags de Entrada 01ª e 02ª estão duplicados"},
      {{1, 0, 1}, {0, 0, 0}, T::Duplicado, true, 1, 3, "Flags de Entrada 01ª e 03ª estão duplicados"},
      {{0, 0, 0}, {4, 5, 5}, T::Duplicado, false, 2, 3, "Flags de Saida 02ª e 03ª estão duplicados"},
      // A duplicate is found before any gap.
      {{1, 0, 3}, {4, 5, 5}, T::Duplicado, false, 2, 3, "Flags de Saida 02ª e 03ª estão duplicados"},
      {{1, 0, 3}, {0, 0, 0}, T::Buraco, true, 3, 0, "Existem buracos"},
      {{0, 2, 0}, {0, 0, 0}, T::Buraco, true, 2, 0, "Existem buracos"},
      {{1, 2, 0}, {0, 5, 0}, T::Buraco, false, 2, 0, "Existem buracos"},
      // The entry gap is asked first; the exit group's gap is not asked after it.
      {{1, 0, 3}, {0, 5, 0}, T::Buraco, true, 3, 0, "Existem buracos"},
  };
  for (const auto& c : casos) {
    const auto p = VerificarFlags(c.entrada, c.saida);
    SCOPED_TRACE(c.mensagem);
    EXPECT_EQ(p.Problema, c.problema);
    // Without a problem the group and positions have no meaning, so they are not compared.
    if (c.problema == T::Nenhum) continue;
    EXPECT_EQ(p.Entrada, c.grupoEntrada);
    EXPECT_EQ(p.Primeira, c.primeira);
    EXPECT_EQ(p.Segunda, c.segunda);
    // rfind with position 0 succeeds only at the start of the text, so this is a prefix test and
    // the message may go on after the expected words.
    EXPECT_EQ(p.Mensagem.rfind(c.mensagem, 0), 0u) << p.Mensagem;
  }
  // The empty slots are dropped and the order is kept. The extra parentheses keep the preprocessor
  // from splitting the braces at their comma into two macro arguments.
  EXPECT_EQ(FlagsPreenchidas({1, 0, 3}), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(FlagsPreenchidas({0, 0, 0}), std::vector<int64_t>{});
}

TEST(RegrasClientes, CondicoesDaBuscaDeLocalizacao) {
  using tabelas::OperadorWhere;
  // Blank terms add no condition, and a telephone holding only its mask's punctuation and spaces
  // counts as blank. Otherwise an untouched mask would become a search for "(  )".
  EXPECT_TRUE(CondicoesBuscaLocalizacao("", " ", "", "(  )     ").empty());
  // Each term is trimmed or upper-cased before it becomes a condition, accented letters included:
  // "são" gives "SÃO". The telephone keeps its punctuation, so it is sought in the form in which
  // it was typed.
  const auto c = CondicoesBuscaLocalizacao(" X1 ", "padaria são", "jo'ão", "(11) 3333");
  // Stops the test on a wrong count, since the loop below uses the same index for esperado, which
  // has four rows.
  ASSERT_EQ(c.size(), 4u);
  const struct {
    const char* campo;
    OperadorWhere op;
    const char* valor;
  } esperado[] = {
      {"CODIGOSISTEMA", OperadorWhere::Igual, "X1"},
      {"DESCRICAO", OperadorWhere::Contem, "PADARIA SÃO"},
      {"CONTATO", OperadorWhere::Contem, "JO'ÃO"},  // a quote stays a value, bound
      {"TELEFONE", OperadorWhere::Contem, "(11) 3333"},
  };
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].Campo, esperado[i].campo);
    EXPECT_EQ(c[i].Operador, esperado[i].op);
    EXPECT_EQ(c[i].Conteudo.ComoTexto(), esperado[i].valor);
  }
}

// Separators belong to the parts they introduce: ", " goes with the number and " - " with the
// state. When a part is missing its separator goes too, so a street and a city alone give "RUA A
// SANTOS" with no stray comma, dash or double space.
TEST(RegrasClientes, EnderecoImpresso) {
  using O = std::optional<std::string>;
  EXPECT_EQ(EnderecoCompleto(O("RUA A"), O("10"), O("CENTRO"), O("SANTOS"), O("SP")), "RUA A, 10 CENTRO SANTOS - SP");
  EXPECT_EQ(EnderecoCompleto(O("RUA A"), std::nullopt, std::nullopt, O("SANTOS"), std::nullopt), "RUA A SANTOS");
  EXPECT_EQ(EnderecoCompleto(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt), "");
}

TEST(RegrasClientes, GeoreferenciamentoEscreveSoCandidatoUnicoEParaNaFalha) {
  using tabelas::TipoCampo;
  const struct {
    const char* numero;  // nullptr: null
    const char* resposta;
    bool geocodificado;
    bool gravado;
  } linhas[] = {
      {"100", "AV PAULISTA,100,-46.6333337,-23.5505196,x,SAO PAULO,SP;", true, true},
      {"0", "A,1,-46.1,-23.1,,C,SP;", false, false},  // number 0: not geocoded
      {nullptr, "A,1,-46.1,-23.1,,C,SP;", false, false},
      {"7", "A,1,-46.1,-23.1,,C,SP;B,2,-46.2,-23.2,,C,SP;", true, false},  // two candidates
      {"8", ";", true, false},                                             // one empty candidate
      {"9", "", true, false},                                              // no answer
  };
  tabelas::Tabela local;
  local.CriarLocal({{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro},
                    {.Nome = "UF", .Tipo = TipoCampo::Texto, .Tamanho = 2},
                    {.Nome = "CIDADE", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                    {.Nome = "ENDERECO", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                    {.Nome = "NUMERO", .Tipo = TipoCampo::Inteiro}});
  // The codes run from 1 to 6 in the order of linhas, so the code 1 written below identifies the
  // first row.
  int codigo = 0;
  for (const auto& l : linhas) {
    local.Acrescentar();
    local.DefinirValor("CODIGO", ++codigo);
    local.DefinirValor("UF", "SP");
    local.DefinirValor("CIDADE", "SAO PAULO");
    local.DefinirValor("ENDERECO", "AV PAULISTA");
    // The field is left unset for nullptr, which makes it null in the table, a different case from
    // the stored 0 of the second row.
    if (l.numero) local.DefinirValor("NUMERO", std::stoi(l.numero));
    local.Gravar();
  }
  std::vector<std::string> pedidos, gravados, status;
  cliente::TGeoreferenciador g{
      .Geocodificar =
          [&](const cliente::TEnderecoGeocode& e) {
            pedidos.push_back(e.Numero);
            // The answer is picked by the table's current record, counted from 1. This relies on
            // Processar keeping the cursor on the row it is geocoding; a cursor moved early would
            // return another row's answer.
            return std::string(linhas[local.NumeroRegistro() - 1].resposta);
          },
      .Gravar = [&](int64_t c, int32_t lon, int32_t lat) { gravados.push_back(fmt::format("{}:{}:{}", c, lon, lat)); },
      .Progresso = [&](int, const std::string& s) { status.push_back(s); }};
  ASSERT_EQ(g.Processar(local), cliente::TFimGeoreferenciamento::Concluido);
  // Rows 2 and 3 never reach the service, while rows 7, 8 and 9 are asked although nothing is
  // written for them.
  EXPECT_EQ(pedidos, (std::vector<std::string>{"100", "7", "8", "9"}));
  // Rounded, not truncated: -46.6333337 is -46633334.
  EXPECT_EQ(gravados, std::vector<std::string>{"1:-46633334:-23550520"});
  EXPECT_EQ(g.Georeferenciados, 1);
  // Progress is reported once per row, skipped rows included. The first text already shows a total
  // of 1 and 5 rows left out of 6, so the report comes after the row's write and counts the rows
  // still to go.
  ASSERT_EQ(status.size(), std::size(linhas));
  EXPECT_EQ(status.front(), "Georreferenciando 5 de 6 registros - Total Georeferenciado 1");
  EXPECT_EQ(status.back(), "Georreferenciando 0 de 6 registros - Total Georeferenciado 1");

  // The server's failure form stops the run at its row: nothing after it is asked or written.
  for (const char* falha : {"E:Tempo esgotado.", "x Error y;"}) {
    // Both lists are cleared because the callbacks of f add to the same vectors, the copied Gravar
    // included. The table is reused where the last run left it, and the single request "100" shows
    // that Processar starts again from the first row.
    pedidos.clear();
    gravados.clear();
    cliente::TGeoreferenciador f{.Geocodificar =
                                     [&](const cliente::TEnderecoGeocode& e) {
                                       pedidos.push_back(e.Numero);
                                       return std::string(falha);
                                     },
                                 .Gravar = g.Gravar};
    EXPECT_EQ(f.Processar(local), cliente::TFimGeoreferenciamento::FalhaComunicacao) << falha;
    EXPECT_EQ(pedidos, std::vector<std::string>{"100"}) << falha;
    EXPECT_TRUE(gravados.empty()) << falha;
  }
}
