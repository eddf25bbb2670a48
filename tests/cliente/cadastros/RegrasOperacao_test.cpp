// The rules of the operation registry and roster screens that need no window: the day grid of a
// period set, the customers' line and filter of the area and route editors, the month calendar,
// times and programming rows of a driver, and the month roster's save checks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cliente/cadastros/escalas/uRegrasEscalas.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace cliente;

// Days as "1000100" (Monday first).
std::string Texto(const operacao::DiasAgenda& d) {
  std::string r;
  for (bool b : d.Dias) r += b ? '1' : '0';
  return r;
}
// Needs seven characters, as each index is read without a check. The two flags are derived from
// the days: a row with any day set is Selecionado, and one with none is Apagado, the state that
// CliqueDia must also leave behind.
operacao::DiasAgenda Dias(const std::string& s) {
  operacao::DiasAgenda d;
  for (size_t i = 0; i < 7; ++i) d.Dias[i] = s[i] == '1';
  d.Selecionado = d.Algum();
  d.Apagado = !d.Algum();
  return d;
}

// Column 0 acts on the whole row at its first click, with Monday deciding the direction: if Monday
// is set everything is cleared, otherwise everything is set, even when other days are on. Columns
// 1 to 7 are the days, and a click toggles one only when the previous click was in the same
// column.
TEST(RegrasPeriodos, CliqueNaGradeDeDias) {
  struct Caso {
    const char* caso;
    const char* antes;
    std::vector<int> cliques;  // the columns clicked, in order
    int anterior;              // the previous click's column before the first
    const char* depois;
    bool selecionado, apagado;
  } casos[] = {
      {"column 0 on a row whose Monday is set clears all seven", "1001000", {0}, 0, "0000000", false, true},
      {"column 0 on a row whose Monday is clear sets all seven", "0101010", {0}, 3, "1111111", true, false},
      {"a first click in a day column only selects the cell", "0000000", {1}, 0, "0000000", false, true},
      {"a second click in the same column toggles the day", "0000000", {1, 1}, 0, "1000000", true, false},
      {"the previous click of another editor's grid counts", "0000000", {4}, 4, "0001000", true, false},
      {"Monday and Thursday, each clicked twice", "0000000", {1, 1, 4, 4}, 0, "1001000", true, false},
      {"clearing the last day deletes the row", "0010000", {3}, 3, "0000000", false, true},
      {"a third click toggles back", "0000000", {2, 2, 2}, 0, "0000000", false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    auto d = Dias(c.antes);
    int anterior = c.anterior;
    // Each click returns the column to pass as the previous one to the next click. For {1, 1} from
    // 0, the first click only returns 1, and the second finds 1 equal to its own column and sets
    // Monday.
    for (int col : c.cliques) anterior = operacao::CliqueDia(d, col, anterior);
    EXPECT_EQ(Texto(d), c.depois);
    EXPECT_EQ(d.Selecionado, c.selecionado);
    EXPECT_EQ(d.Apagado, c.apagado);
    EXPECT_EQ(anterior, c.cliques.back());
  }
  // Each editor kind keeps its own previous column.
  operacao::ColunaAnterior(operacao::TipoEditorPeriodo::Visita) = 5;
  // ColunaAnterior gives a reference to a stored value, so an assignment here outlives the call.
  // The Visita column must still read 5 after Entrega is set to 2.
  operacao::ColunaAnterior(operacao::TipoEditorPeriodo::Entrega) = 2;
  EXPECT_EQ(operacao::ColunaAnterior(operacao::TipoEditorPeriodo::Visita), 5);
  EXPECT_TRUE(operacao::DescricaoVazia("   "));
  EXPECT_FALSE(operacao::DescricaoVazia(" A "));
}

TEST(RegrasAreas, LinhaDoClienteEFiltroDosDisponiveis) {
  struct Linha {
    const char* modo;
    const char* chave;
    const char* esperado;
  } linhas[] = {
      {"R", "K1", "JOAO"},
      {"C", "K1", "K1 - JOAO"},
      {"", "K1", "K1 - JOAO"},
      {"C", "", "JOAO"},
  };
  // Only mode "R" shows the name alone; the others, an empty mode included, put the key before it.
  // An empty key drops the " - " as well, so the line never starts with a bare separator.
  for (const auto& l : linhas) EXPECT_EQ(operacao::TextoVisualizacao(l.modo, l.chave, "JOAO"), l.esperado) << l.modo;

  // The filter on a list of customers: name contained (case as typed) or key equal; a type
  // chosen narrows; typed quotes and wildcards are text.
  tabelas::Tabela t;
  auto campo = [](const char* n, tabelas::TipoCampo tipo) {
    tabelas::DefCampo c;
    c.Nome = n;
    c.Tipo = tipo;
    c.Tamanho = 64;
    return c;
  };
  t.CriarLocal({campo("CODIGO", tabelas::TipoCampo::Inteiro), campo("DESCRICAO", tabelas::TipoCampo::Texto),
                campo("CHAVEESTRANGEIRA", tabelas::TipoCampo::Texto),
                campo("CODIGOCLIENTETIPOS", tabelas::TipoCampo::Inteiro)});
  const struct {
    int codigo;
    const char* nome;
    const char* chave;
    int tipo;
  } clientes[] = {{1, "PADARIA CENTRAL", "P1", 1},
                  {2, "MERCADO CENTRAL", "M1", 2},
                  {3, "O'BRIEN BAR", "B1", 1},
                  {4, "LOJA 50% OFF", "CENTRAL", 2},
                  {5, "LOJA 500", "L5", 1}};
  // The rows are chosen to tell the rules apart: "CENTRAL" is in two names and is also the key of
  // customer 4, so the search finds 1, 2 and 4. "50%" must find only customer 4; if the percent
  // sign worked as a wildcard, "LOJA 500" would match too.
  for (const auto& c : clientes) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(c.codigo)));
    t.DefinirValor("DESCRICAO", tabelas::Valor(c.nome));
    t.DefinirValor("CHAVEESTRANGEIRA", tabelas::Valor(c.chave));
    t.DefinirValor("CODIGOCLIENTETIPOS", tabelas::Valor(static_cast<long long>(c.tipo)));
    t.Gravar();
  }
  struct Caso {
    const char* texto;
    std::optional<long long> tipo;
    const char* codigos;
  } casos[] = {
      {"CENTRAL", std::nullopt, "1,2,4"}, {"  CENTRAL  ", 1, "1"},    {"central", std::nullopt, ""},
      {"O'BRIEN", std::nullopt, "3"},     {"50%", std::nullopt, "4"}, {"", 2, "2,4"},
      {"", std::nullopt, "1,2,3,4,5"},    {"B1", std::nullopt, "3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string f = operacao::FiltroDisponiveis(c.texto, c.tipo);
    t.DefinirFiltro(f);
    // With no text and no type the filter is empty, and filtering is turned off so that all five
    // rows show. Setting it on each pass also keeps one case from leaving its filter to the next.
    t.DefinirFiltrado(!f.empty());
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r += (r.empty() ? "" : ",") + t.ValorCampo("CODIGO").ComoTexto();
    EXPECT_EQ(r, c.codigos);
  }
}

// Rows and columns count from 0 and Sunday is column 0. January 2027 starts on a Friday, column 5,
// so day 31 is cell 5 + 30 = 35, which is row 5, column 0, and the month needs six rows.
TEST(RegrasEscalas, CalendarioDoMes) {
  struct Caso {
    int ano, mes, dias, linhas;
    int dia;
    int linha, coluna;
  } casos[] = {
      {2027, 1, 31, 6, 31, 5, 0},                               // starts on a Friday: the 31st on a sixth row, a Sunday
      {2027, 1, 31, 6, 1, 0, 5},   {2026, 2, 28, 4, 28, 3, 6},  // starts on a Sunday: four rows
      {2028, 2, 29, 5, 29, 4, 2},                               // leap year
      {2026, 12, 31, 5, 31, 4, 4},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes));
    EXPECT_EQ(escalas::DiasNoMes(c.ano, c.mes), c.dias);
    EXPECT_EQ(escalas::LinhasCalendario(c.ano, c.mes), c.linhas);
    const auto p = escalas::PosicaoDia(c.ano, c.mes, c.dia);
    EXPECT_EQ(p.Linha, c.linha);
    EXPECT_EQ(p.Coluna, c.coluna);
    // DiaNaCelula must undo PosicaoDia, so the same row and column lead back to the day. A cell
    // outside the month gives 0, as the two checks after the loop show.
    EXPECT_EQ(escalas::DiaNaCelula(c.ano, c.mes, c.linha, c.coluna), c.dia);
  }
  EXPECT_EQ(escalas::DiaNaCelula(2027, 1, 0, 0), 0);  // before the 1st
  EXPECT_EQ(escalas::DiaNaCelula(2027, 1, 5, 1), 0);  // after the 31st
  EXPECT_EQ(escalas::NomeMes(3), "Março");
  EXPECT_EQ(escalas::NomeMes(13), "");
  // Starting with day 2 already chosen shows that the call adds days and does not toggle them: two
  // calls with true still leave the 14 even days of February 2026. With false the 14 odd days are
  // added and the even ones stay, which makes 28.
  std::set<int> dias{2};
  escalas::SelecionarPares(dias, 2026, 2, true);
  escalas::SelecionarPares(dias, 2026, 2, true);
  EXPECT_EQ(dias.size(), 14u);
  escalas::SelecionarPares(dias, 2026, 2, false);
  EXPECT_EQ(dias.size(), 28u);
}

TEST(RegrasEscalas, HorariosProgramacaoEConferencias) {
  struct Hora {
    const char* texto;
    bool valido;
    const char* formatado;
  } horas[] = {{"22:00", true, "22:00"}, {"08:00", true, "08:00"}, {"00:00", true, "00:00"}, {"25:00", false, ""},
               {"08:60", false, ""},     {"abc", false, ""},       {"  :  ", false, ""},     {"", false, ""}};
  for (const auto& h : horas) {
    SCOPED_TRACE(h.texto);
    const auto v = escalas::LerHorario(h.texto);
    // Ends the test on a mismatch. When both agree there is no time, the value is not read.
    ASSERT_EQ(v.has_value(), h.valido);
    if (v) EXPECT_EQ(escalas::FormatarHorario(*v), h.formatado);
  }
  // 22:00 for 08:00 on days 1 and 3 ends at 06:00 of the next day.
  const auto linhas =
      escalas::ProgramacaoDias(2026, 3, {1, 3}, *escalas::LerHorario("22:00"), *escalas::LerHorario("08:00"));
  // The ends are the start plus the duration: 22:00 plus 8 hours is 30 hours, so day 1 ends on day
  // 2 at 06:00 and day 3 on day 4. The count is asserted first because the rows are then read by
  // index.
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", linhas[0].first), "01/03/2026 22:00");
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", linhas[0].second), "02/03/2026 06:00");
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", linhas[1].second), "04/03/2026 06:00");

  struct Ok {
    std::set<int> dias;
    const char* inicio;
    const char* duracao;
    const char* mensagem;
  } oks[] = {
      {{}, "22:00", "08:00", "Ao menos um dia deve ser selecionado"},
      {{1}, "24:00", "08:00", "O campo \"Início Turno\" deve ser preenchido com um horário válido"},
      {{1}, "22:00", "25:00", "O campo \"Duração\" deve ser preenchido com um horário válido"},
      {{1}, "22:00", "08:00", ""},
  };
  // No message means the input is accepted, which value_or turns into the empty text of the last
  // case. Each refused case has a single wrong input, so the message names the field at fault.
  for (const auto& o : oks)
    EXPECT_EQ(escalas::ConferirProgramacao(o.dias, o.inicio, o.duracao).value_or(""), o.mensagem);

  struct Escala {
    const char* ano;
    int mes;
    const char* descricao;
    const char* mensagem;
  } escalas_[] = {
      {"abc", 3, "MARCO", "O campo \"Ano\" deve ser preenchido"},
      {"", 3, "MARCO", "O campo \"Ano\" deve ser preenchido"},
      {"2026", 0, "MARCO", "O campo \"Mês\" deve ser preenchido"},
      {"2026", 3, "   ", "O campo \"Descrição\" deve ser preenchido."},
      {"2026", 3, "MARCO", ""},
  };
  // A year that is not a number gets the same message as an empty one, month 0 is refused as not
  // filled in, and a description of spaces counts as empty. The texts are compared whole, down to
  // the full stop that only the description's message has.
  for (const auto& e : escalas_) EXPECT_EQ(escalas::ConferirEscala(e.ano, e.mes, e.descricao).value_or(""), e.mensagem);
}

}  // namespace
