// The importer's and the coordinate export's rules without a screen: the attribute filter read
// back by the table engine over a local attribute table, the HTML colours, the upper-casing,
// the elapsed time and the export file's fixed-width fields and coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <fmt/format.h>

#include "cliente/base/uNomesCores.h"
#include "cliente/gis/uExportacaoCoordenadas.h"
#include "cliente/gis/uRegrasGis.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace cliente::gis;

const std::vector<CampoAtributo> kCampos = {
    {"NOME", true}, {"FREQ", false}, {"MACRO", true}, {"X'Y", true}, {"COR", true}};

TEST(RegrasGis, FiltroDoTextoNosCamposDeTextoCitadoELidoPelaTabela) {
  EXPECT_EQ(FiltroDoTexto(kCampos, "  abc "), " (NOME like '%ABC%') or (MACRO like '%ABC%') or (COR like '%ABC%')");
  EXPECT_EQ(FiltroDoTexto(kCampos, "ab'c"), " (NOME like '%AB''C%') or (MACRO like '%AB''C%') or (COR like '%AB''C%')");
  EXPECT_EQ(FiltroDoTexto(kCampos, "   "), "");
  EXPECT_EQ(MontarFiltro({{"FREQ", false}}, "%A%"), "");
  EXPECT_EQ(MontarFiltro({{"NOME", true}}, "R1"), " (NOME like 'R1')");

  // The attribute table, one row per shape, filtered by the engine's grammar (lower-case like/or).
  tabelas::Tabela info;
  tabelas::DefCampo nome{.Nome = "NOME", .Tamanho = 64}, macro{.Nome = "MACRO", .Tamanho = 64},
      cor{.Nome = "COR", .Tamanho = 16};
  info.CriarLocal({nome, macro, cor});
  struct Linha {
    const char *nome, *macro;
  };
  for (const Linha l :
       {Linha{"CENTRO", "NORTE"}, Linha{"ABC'S", "SUL"}, Linha{"LESTE", "XABCX"}, Linha{"OESTE", "SUL"}}) {
    info.Acrescentar();
    info.DefinirValor("NOME", tabelas::Valor(l.nome));
    info.DefinirValor("MACRO", tabelas::Valor(l.macro));
    info.DefinirValor("COR", tabelas::Valor("#00FF00"));
    info.Gravar();
  }
  const auto linhas = [&](const std::string& filtro) {
    info.DefinirFiltro(filtro);
    info.DefinirFiltrado(!filtro.empty());
    std::string r;
    for (info.Primeiro(); !info.Eof(); info.Proximo()) r += info.ValorCampo("NOME").ComoTexto() + ";";
    return r;
  };
  const std::vector<CampoAtributo> campos = {{"NOME", true}, {"MACRO", true}, {"COR", true}};
  EXPECT_EQ(linhas(FiltroDoTexto(campos, "abc")), "ABC'S;LESTE;");
  EXPECT_EQ(linhas(FiltroDoTexto(campos, "c'")), "ABC'S;");
  EXPECT_EQ(linhas(FiltroDoTexto(campos, "")), "CENTRO;ABC'S;LESTE;OESTE;");
}

TEST(RegrasGis, CorHtmlMaiusculasEDuracao) {
  struct Caso {
    const char* valor;
    std::optional<int32_t> cor;
  };
  for (const Caso k :
       {Caso{"#00FF00", 65280}, Caso{"#FF0000", 255}, Caso{"#ff8000", 0x0080FF}, Caso{"0000FF", 0xFF0000},
        Caso{"#GG0000", std::nullopt}, Caso{"verde", std::nullopt}, Caso{"", std::nullopt}}) {
    SCOPED_TRACE(k.valor);
    EXPECT_EQ(CorHtml(k.valor), k.cor);
  }
  // The alarm colours are stored as the shared colour text.
  EXPECT_EQ(cliente::TextoDoValorCor(0x00FFFF), "clYellow");
  EXPECT_EQ(cliente::TextoDoValorCor(0x0000FF), "clRed");
  EXPECT_EQ(cliente::TextoDoValorCor(0x123456), "$00123456");

  EXPECT_EQ(MaiusculasAZ("área: 1 sem denominação"), "áREA: 1 SEM DENOMINAçãO");
  EXPECT_EQ(TextoDuracao(65), "00h01m05s");
  EXPECT_EQ(TextoDuracao(3 * 3600 + 7), "03h00m07s");
}

TEST(RegrasGis, CamposECoordenadasDoArquivoDeExportacao) {
  EXPECT_EQ(CortarTexto("ÁREA DO LAGO", 4), "ÁREA");
  EXPECT_EQ(CortarTexto("AB", 4), "AB");
  EXPECT_EQ(AjustarTamanho("AB", 4), "AB  ");
  EXPECT_EQ(AjustarTamanho("ABCDEF", 3), "ABC");
  EXPECT_EQ(AjustarTamanho("", 2), "  ");
  // One byte a character in the file's code page.
  EXPECT_EQ(AjustarTamanho(plataforma::Utf8ParaCp1252("São"), 4), "S\xE3o ");

  EXPECT_EQ(FormatarLatitude(10.25), "10150000");
  EXPECT_EQ(FormatarLongitude(10.25), "010150000");
  EXPECT_EQ(FormatarLatitude(5.125), "05073000");
  EXPECT_EQ(FormatarLongitude(105.5), "105300000");
  // As the customer table gives them: stored millionths / 1,000,000 + 0.0000001.
  EXPECT_EQ(TextoCoordenadaExportacao(-10250000 / 1e6 + 0.0000001, true), "10145999S");
  EXPECT_EQ(TextoCoordenadaExportacao(10250000 / 1e6 + 0.0000001, false), "010150000L");
  EXPECT_EQ(TextoCoordenadaExportacao(std::nullopt, true), "00000000S");
  EXPECT_EQ(TextoCoordenadaExportacao(std::nullopt, false), "000000000W");
  // The layout AB/4 + UF/3 + LATITUDE/12 of a customer of "SP" at -10250000.
  EXPECT_EQ(AjustarTamanho("AB", 4) + AjustarTamanho("SP", 3) +
                AjustarTamanho(TextoCoordenadaExportacao(-10250000 / 1e6 + 0.0000001, true), 12),
            "AB  SP 10145999S   ");
}

// A customer line's values written straight into the line give the same bytes as each value
// formatted, converted to Windows-1252 and fitted on its own: texts with and without accents cut
// on either side of one, integers, numbers, blanks, and change times (midnight without a time, the
// seconds' rounding at a day's end, a spread of moments).
TEST(RegrasGis, LinhaDoClienteIgualAoValorFormatadoAParte) {
  tabelas::Tabela t;
  t.CriarLocal({{.Nome = "DESCRICAO", .Tamanho = 64},
                {.Nome = "NUMERO", .Tipo = tabelas::TipoCampo::Inteiro},
                {.Nome = "PESO", .Tipo = tabelas::TipoCampo::Decimal},
                {.Nome = "DATAHORA_ULTIMA_ALTERACAO", .Tipo = tabelas::TipoCampo::DataHora}});
  t.DefinirRegistrarAlteracoes(false);
  const auto linha = [&](const char* coluna, int tamanho) {
    return LinhaExportacao({{.NomeColuna = coluna, .Tamanho = tamanho}}, t);
  };
  const auto com = [&](const char* coluna, const tabelas::Valor& v) {
    if (t.Vazia())
      t.Acrescentar();
    else
      t.Editar();
    t.DefinirValor(coluna, v);
    t.Gravar();
  };
  struct TCasoTexto {
    const char* texto;
    int tamanho;
    std::string esperado;
  };
  for (const TCasoTexto& c : std::vector<TCasoTexto>{{"São Paulo", 4, "S\xE3o "},
                                                     {"São Paulo", 12, "S\xE3o Paulo   "},
                                                     {"ABCDÉ", 4, "ABCD"},
                                                     {"ABCDÉ", 5, "ABCD\xC9"},
                                                     {"ABC", 0, ""},
                                                     {"", 3, "   "},
                                                     {"RUA 1", 5, "RUA 1"}}) {
    SCOPED_TRACE(c.texto);
    com("DESCRICAO", tabelas::Valor(std::string(c.texto)));
    EXPECT_EQ(linha("DESCRICAO", c.tamanho), c.esperado);
    EXPECT_EQ(linha("DESCRICAO", c.tamanho), AjustarTamanho(plataforma::Utf8ParaCp1252(c.texto), c.tamanho));
  }
  com("DESCRICAO", tabelas::Valor());
  EXPECT_EQ(linha("DESCRICAO", 3), "   ");
  com("NUMERO", tabelas::Valor(int64_t{-12345}));
  EXPECT_EQ(linha("NUMERO", 8), "-12345  ");
  EXPECT_EQ(linha("NUMERO", 3), "-12");
  com("PESO", tabelas::Valor(1.5));
  EXPECT_EQ(linha("PESO", 5), "1.5  ");
  com("PESO", tabelas::Valor(0.1 + 0.2));
  EXPECT_EQ(linha("PESO", 20), AjustarTamanho(fmt::format("{}", 0.1 + 0.2), 20));

  std::vector<double> momentos{46000.0, 46000.5, 46000 + 86399.6 / 86400, 46000 + 0.4 / 86400, 0.0, 2.25, 73050.75};
  std::mt19937 gerador(80);
  std::uniform_real_distribution<double> faixa(30000.0, 60000.0);
  for (int i = 0; i < 2000; ++i) momentos.push_back(faixa(gerador));
  for (double dt : momentos) {
    SCOPED_TRACE(dt);
    com("DATAHORA_ULTIMA_ALTERACAO", tabelas::Valor(dt));
    const bool meiaNoite = std::fabs(dt - std::floor(dt)) * 86400.0 < 0.5;
    const std::string esperado = plataforma::FormatarDataHora(meiaNoite ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss", dt);
    ASSERT_EQ(linha("DATAHORA_ULTIMA_ALTERACAO", 19), AjustarTamanho(esperado, 19));
    ASSERT_EQ(linha("DATAHORA_ULTIMA_ALTERACAO", 12), AjustarTamanho(esperado, 12));
  }
  com("DATAHORA_ULTIMA_ALTERACAO", tabelas::Valor(46000.0));
  EXPECT_EQ(linha("DATAHORA_ULTIMA_ALTERACAO", 12), "09/12/2025  ");
}

}  // namespace
