// The stops report's rules: logistic events cleaned of repeated starts and ends, each start paired
// with its end and classified inside, outside or within a sector's execution window, the
// minimum-stop filter, the synthetic totals and the stay text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uPontosParada.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

namespace pp = cliente::pontosparada;
using plataforma::CodificarDataHora;
using plataforma::CodificarHora;

// Times are fractions of a day and a day has 1440 minutes, so 10 * kMinuto is a ten-minute span
// that can be compared with the difference of two times.
const double kMinuto = 1.0 / 1440;

// All the times fall on one date, so the events and the sector windows can be compared with each
// other directly.
TDateTime Hora(int h, int m) { return CodificarDataHora(2011, 2, 16, h, m); }

// Coordinates are integers in millionths of a degree. The default position is latitude -23, which
// Contem places outside both sectors, so an event is outside unless a test passes another
// latitude.
pp::TEvento Evento(int64_t codigo, const char* tipo, TDateTime quando, int32_t lat = -23000000,
                   int32_t lon = -46000000) {
  pp::TEvento e;
  e.Codigo = codigo;
  e.TipoEvento = tipo;
  e.DataHoraAlarme = quando;
  e.Latitude = lat;
  e.Longitude = lon;
  e.CodigoOperacao = 1;
  e.Operacao = "OPERACAO DEMONSTRACAO";
  return e;
}

const pp::TVeiculo kVeiculo{30, 1, "030", "NVD0030", "FROTA DEMONSTRACAO"};

// Sector 11 holds latitude -22.x, sector 12 as well; nothing holds -23.
bool Contem(int32_t setor, double lat, double) { return (setor == 11 || setor == 12) && lat > -23 + 1e-9; }

// The two sectors accept the same positions in Contem and differ in their windows, 07:00 to 08:30
// and 10:00 to 11:00. That way a test can tell whether a sector was chosen by outline, which gives
// both, or by window, which gives at most one. The gap between the windows is where the 09:00 stop
// falls.
std::vector<pp::TSetor> Setores() {
  pp::TSetor a;
  a.Codigo = 11;
  a.CodigoMacroSetor = 5;
  a.Apelido = "S11";
  a.Inicio = Hora(7, 0);
  a.Fim = Hora(8, 30);
  pp::TSetor b = a;
  b.Codigo = 12;
  b.Apelido = "S12";
  b.Inicio = Hora(10, 0);
  b.Fim = Hora(11, 0);
  return {a, b};
}

// A stop cut down to what the tests compare. Equality is exact on the times too, which works
// because the expected values come from the same Hora calls as the events.
struct Linha {
  int64_t evento;
  int32_t setor;
  TDateTime chegada, saida;
  bool operator==(const Linha&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Linha.
// It prints the length of the stay and not the two times, so a failure can show two rows that look
// alike and differ only in when they begin.
void PrintTo(const Linha& l, std::ostream* os) {
  *os << "{" << l.evento << ", " << l.setor << ", " << pp::FormatarPermanencia(l.saida - l.chegada) << "}";
}

std::vector<Linha> Linhas(const std::vector<pp::TParada>& v) {
  std::vector<Linha> r;
  for (const auto& p : v) r.push_back({p.CodigoEvento, p.CodigoSetor, p.Chegada, p.Saida});
  return r;
}

// The steps run in the order they depend on each other: the repeated events are cleaned first,
// then the survivors are paired and classified, then short stops are removed. The list is taken by
// value because the cleaning changes it in place, which lets a test pass the same constant list
// several times. The minimum applies only to logistic events, and callers that leave Logistico
// alone rely on it starting out true.
std::vector<Linha> Executar(std::vector<pp::TEvento> eventos, pp::TOpcoes o, std::vector<pp::TSetor> setores,
                            double minimo = 0) {
  pp::DepurarEventos(eventos);
  auto r = pp::ClassificarEventos(eventos, setores, o, kVeiculo, Contem);
  if (o.Logistico) pp::FiltrarMinimo(r, minimo);
  return Linhas(r);
}

TEST(PontosParada, ParesLogisticos) {
  pp::TOpcoes fora;
  fora.Fora = true;
  {
    // The first stop lasts 20 minutes and stays; the second, 09:00 to 09:05, is under the
    // ten-minute minimum and goes. A sector of -1 in the result means the stop belongs to none.
    SCOPED_TRACE("outside every sector, minimum 00:10:00");
    const auto r = Executar({Evento(1, "NPI", Hora(8, 0)), Evento(2, "NPF", Hora(8, 20)), Evento(3, "NPI", Hora(9, 0)),
                             Evento(4, "NPF", Hora(9, 5))},
                            fora, Setores(), 10 * kMinuto);
    EXPECT_EQ(r, (std::vector<Linha>{{1, -1, Hora(8, 0), Hora(8, 20)}}));
  }
  {
    // Event 9 stands for the start found before the period and put at the head of the list; with
    // it there, the end at 07:50 has a partner and the stop begins at 07:30, before the first
    // event of the period.
    SCOPED_TRACE("an end first, paired with the start fetched before it");
    const auto r = Executar({Evento(9, "NPI", Hora(7, 30)), Evento(1, "NPF", Hora(7, 50)), Evento(2, "NPI", Hora(8, 0)),
                             Evento(3, "NPF", Hora(8, 10))},
                            fora, {});
    EXPECT_EQ(r, (std::vector<Linha>{{9, -1, Hora(7, 30), Hora(7, 50)}, {2, -1, Hora(8, 0), Hora(8, 10)}}));
  }
  {
    // A blank event holds the head position when no earlier start was found. It must not be paired
    // with the end at 07:50, which would make a stop beginning at date zero, so both disappear and
    // the pairing goes on from event 2.
    SCOPED_TRACE("no start before the first end: the empty row goes");
    const auto r = Executar(
        {pp::TEvento{}, Evento(1, "NPF", Hora(7, 50)), Evento(2, "NPI", Hora(8, 0)), Evento(3, "NPF", Hora(8, 10))},
        fora, {});
    EXPECT_EQ(r, (std::vector<Linha>{{2, -1, Hora(8, 0), Hora(8, 10)}}));
  }
  {
    // Of two starts in a row the later one counts, and of two ends in a row the earlier one, which
    // gives 08:05 to 08:15 and not 08:00 to 08:20. The start at 09:00 has no end after it and
    // makes no row.
    SCOPED_TRACE("two starts, the first not synchronised; two ends");
    const auto r = Executar({Evento(1, "NPI", Hora(8, 0)), Evento(2, "NPI", Hora(8, 5)), Evento(3, "NPF", Hora(8, 15)),
                             Evento(4, "NPF", Hora(8, 20)), Evento(5, "NPI", Hora(9, 0))},
                            fora, {});
    EXPECT_EQ(r, (std::vector<Linha>{{2, -1, Hora(8, 5), Hora(8, 15)}})) << "a last start yields nothing";
  }
  {
    // A synchronised start carries its own end in DataHoraFim. Event 1 has none and is dropped;
    // event 2 closes at its own 08:45, and the separate end at 09:00 must not stretch it. Events 4
    // and 5 show that ordinary pairing resumes afterwards.
    SCOPED_TRACE("synchronised starts");
    auto zero = Evento(1, "NPI", Hora(8, 0));
    zero.Sincronizado = true;
    auto cheio = Evento(2, "NPI", Hora(8, 30));
    cheio.Sincronizado = true;
    cheio.DataHoraFim = Hora(8, 45);
    const auto r = Executar(
        {zero, cheio, Evento(3, "NPF", Hora(9, 0)), Evento(4, "NPI", Hora(9, 10)), Evento(5, "NPF", Hora(9, 20))}, fora,
        {});
    EXPECT_EQ(r, (std::vector<Linha>{{2, -1, Hora(8, 30), Hora(8, 45)}, {4, -1, Hora(9, 10), Hora(9, 20)}}));
  }
}

TEST(PontosParada, DentroForaEVigencia) {
  // Latitude -22.5, which both sectors accept. Only the starts receive it; the ends keep the
  // default outside position, so the results below also show that the start's position decides
  // where a stop took place.
  const int32_t dentro = -22500000;
  const std::vector<pp::TEvento> eventos = {Evento(1, "NPI", Hora(8, 0), dentro),   Evento(2, "NPF", Hora(8, 20)),
                                            Evento(3, "NPI", Hora(9, 0)),           Evento(4, "NPF", Hora(9, 5)),
                                            Evento(5, "NPI", Hora(10, 15), dentro), Evento(6, "NPF", Hora(10, 30))};
  pp::TOpcoes o;
  o.Dentro = true;
  // Inside two sectors: the end is taken once and both sectors get the stop.
  EXPECT_EQ(Executar(eventos, o, Setores()), (std::vector<Linha>{{1, 11, Hora(8, 0), Hora(8, 20)},
                                                                 {1, 12, Hora(8, 0), Hora(8, 20)},
                                                                 {5, 11, Hora(10, 15), Hora(10, 30)},
                                                                 {5, 12, Hora(10, 15), Hora(10, 30)}}));
  // Stops 1 and 5 are inside an outline and are left out, so only the 09:00 one remains.
  o.Dentro = false;
  o.Fora = true;
  EXPECT_EQ(Executar(eventos, o, Setores()), (std::vector<Linha>{{3, -1, Hora(9, 0), Hora(9, 5)}}));
  // The starts at latitude -22.5 count as outside here as well, because there is no sector to test
  // them against.
  EXPECT_EQ(Executar(eventos, o, {}).size(), 3u) << "no fulfilled sector: every stop outside";
  pp::TOpcoes v;
  v.Vigencia = true;
  // 08:00 inside and within sector 11's window; 09:00 in no window: dropped; 10:15 inside and within
  // sector 12's.
  EXPECT_EQ(Executar(eventos, v, Setores()),
            (std::vector<Linha>{{1, 11, Hora(8, 0), Hora(8, 20)}, {5, 12, Hora(10, 15), Hora(10, 30)}}));
  auto fora = eventos;
  // Only event 1 moves out of the outlines. At 08:00 it is still within sector 11's window, so it
  // is kept, but with -1 as its sector.
  fora[0].Latitude = -23000000;
  EXPECT_EQ(Executar(fora, v, Setores()).front(), (Linha{1, -1, Hora(8, 0), Hora(8, 20)}))
      << "in a window, inside no outline: without sector";
  // With no windows there is nothing for a time to fall within, so the validity option gives no
  // rows, the opposite of the outside option, which returns all three stops for the same empty
  // list.
  EXPECT_TRUE(Executar(eventos, v, {}).empty()) << "no executions: nothing";
}

TEST(PontosParada, HistoricoTotaisETexto) {
  pp::TOpcoes h;
  // Stops taken from the history are complete in themselves: each carries its end in
  // DataHoraAlarmeFim and has no NPI or NPF type. They go straight to ClassificarEventos, without
  // the cleaning or the minimum filter that Executar applies to logistic events.
  h.Logistico = false;
  h.Fora = true;
  auto a = Evento(1, "", Hora(8, 0));
  a.DataHoraAlarmeFim = Hora(8, 3);
  auto b = Evento(2, "", Hora(9, 0));
  b.DataHoraAlarmeFim = Hora(9, 1);
  pp::TEvento eventos[] = {a, b};
  const auto r = pp::ClassificarEventos({eventos[0], eventos[1]}, {}, h, kVeiculo, Contem);
  EXPECT_EQ(Linhas(r), (std::vector<Linha>{{1, -1, Hora(8, 0), Hora(8, 3)}, {2, -1, Hora(9, 0), Hora(9, 1)}}))
      << "each history stop, none consumed as an end";
  EXPECT_EQ(r[0].Origem, 'H');

  std::vector<pp::TTotal> totais;
  // The stops last 3 minutes and 1 minute. Against a minimum of 2 minutes only the first enters
  // the totals, and this leaves 3 minutes in the row for the next call to add to.
  pp::TotalizarParadas(totais, r, kVeiculo, 2 * kMinuto);
  ASSERT_EQ(totais.size(), 1u);
  EXPECT_EQ(totais[0].QtdParadas, 1) << "the stop under the minimum counts nowhere";
  auto mais = r;
  // 25 hours plus 7 minutes. Added to the 3 minutes already totalled this gives 25:10:00, which
  // also checks that the hours run past 24 and do not wrap into days.
  mais[1].Saida = mais[1].Chegada + 25.0 / 24 + 7 * kMinuto;
  mais[1].Identificador = "030";
  mais[1].Operacao = "operacao demonstracao";
  // The same totals list is passed again, so the call has to find the existing row and add to it;
  // the operation name in small letters must not open a second one.
  pp::TotalizarParadas(totais, {mais[1]}, kVeiculo, 0);
  ASSERT_EQ(totais.size(), 1u) << "one key, letter case aside";
  EXPECT_EQ(totais[0].QtdParadas, 2);
  EXPECT_EQ(totais[0].TotTempo, "25:10:00");
  pp::TVeiculo outro = kVeiculo;
  // The stops in r belong to operation 1, so with operation 2 selected they add nothing to the
  // existing row.
  outro.CodigoOperacao = 2;
  pp::TotalizarParadas(totais, r, outro, 0);
  EXPECT_EQ(totais[0].QtdParadas, 2) << "another operation's selection totals only its own";

  struct Caso {
    double dias;
    const char* texto;
  };
  // 1.5 days must read 36:00:00. The seven-minute case guards the rounding, since 7/1440 has no
  // exact binary form and simply cutting the fraction could show 00:06:59.
  for (const auto& c : {Caso{1.5, "36:00:00"}, Caso{0, "00:00:00"}, Caso{7 * kMinuto, "00:07:00"},
                        Caso{1 + CodificarHora(2, 5, 9), "26:05:09"}})
    EXPECT_EQ(pp::FormatarPermanencia(c.dias), c.texto) << c.dias;
}

}  // namespace

namespace {

TEST(PontosParada, VerificacoesDaJanela) {
  // A request that passes every check. Each case below spoils one thing in a copy of it, so the
  // message returned can be tied to that one change.
  pp::TPedido base;
  base.Dia = "16/02/2011";
  base.HoraInicio = "22:00";
  base.HoraFim = "06:00";
  base.VeiculoSelecionado = true;
  base.Fora = true;
  base.ParadaMinima = "00:10:00";
  struct Caso {
    const char* nome;
    // A plain function pointer, which the lambdas below convert to only while they capture
    // nothing.
    void (*mudar)(pp::TPedido&);
    const char *mensagem, *campo;
  };
  const Caso casos[] = {
      {"bad day", [](pp::TPedido& p) { p.Dia = "31/02/2011"; }, "Data Inválida!", "edtDataVisita"},
      {"bad end hour", [](pp::TPedido& p) { p.HoraFim = "24:30"; }, "Horário Fim é inválido", "EdtHoraTerminoVisita"},
      {"range, later start on the same date",
       [](pp::TPedido& p) {
         // Clearing NoDia makes the check read the date range and its own pair of hours. On a
         // single date 10:00 to 09:00 is refused, whereas the single-day form takes 22:00 to 06:00
         // as crossing midnight.
         p.NoDia = false;
         p.DataInicial = p.DataFinal = "16/02/2011";
         p.HoraInicial = "10:00";
         p.HoraFinal = "09:00";
       },
       "O horário de início não pode ser maior que o horário de fim da pesquisa", "EdtHoraInicial"},
      {"no vehicle", [](pp::TPedido& p) { p.VeiculoSelecionado = false; },
       "É obrigatório selecionar pelo menos um veículo!", "grdVeiculos"},
      {"no option", [](pp::TPedido& p) { p.Fora = false; }, "É necessário marcar pelo menos um parâmetro de busca!",
       "chkVigenciaSetor"},
      {"bad minimum", [](pp::TPedido& p) { p.ParadaMinima = "00:99:00"; }, "O tempo de parada mínima está incorreto!",
       "EdtPermanencia"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto p = base;
    c.mudar(p);
    const auto v = pp::VerificarPedido(p);
    EXPECT_EQ(v.Mensagem, c.mensagem);
    EXPECT_EQ(v.Campo, c.campo);
  }
  const auto v = pp::VerificarPedido(base);
  EXPECT_EQ(v.Mensagem, "");
  EXPECT_DOUBLE_EQ(v.Inicio, CodificarDataHora(2011, 2, 16, 22));
  EXPECT_DOUBLE_EQ(v.Fim, CodificarDataHora(2011, 2, 17, 6)) << "22:00 to 06:00 runs to the next day";
  EXPECT_NEAR(v.Minimo, 10 * kMinuto, 1e-12);

  // The validity option only with inside and outside unchecked, and the reverse.
  const auto h1 = pp::HabilitarParametrosBusca(false, true, true);
  EXPECT_FALSE(h1.Vigencia);
  EXPECT_TRUE(h1.Dentro && h1.Fora);
  // With nothing checked all three options stay available, so the user can begin with either
  // group; checking one then closes the other.
  const auto h2 = pp::HabilitarParametrosBusca(false, false, false);
  EXPECT_TRUE(h2.Vigencia && h2.Dentro && h2.Fora);
  const auto h3 = pp::HabilitarParametrosBusca(true, false, false);
  EXPECT_TRUE(h3.Vigencia);
  EXPECT_FALSE(h3.Dentro || h3.Fora);

  // The vehicle search run by the table engine: a quote and a "%" stay letters.
  tabelas::Tabela t;
  t.CriarLocal({{.Nome = "CODIGOOPERACAO", .Tipo = tabelas::TipoCampo::Inteiro},
                {.Nome = "PLACA", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 10},
                {.Nome = "IDENTIFICADOR", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 10},
                {.Nome = "VEICULO", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 250},
                {.Nome = "EMPRESA", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 20}});
  t.DefinirRegistrarAlteracoes(false);
  // Two descriptions share the same text with a quote but belong to operations 3 and 4, so a
  // search can be narrowed by text, by operation or by both.
  const struct {
    int operacao;
    const char *placa, *veiculo;
  } linhas[] = {{3, "AAA0001", "D'OESTE 1"}, {3, "AAA0002", "NORTE"}, {4, "AAA0003", "D'OESTE 2"}};
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGOOPERACAO", l.operacao);
    t.DefinirValor("PLACA", std::string(l.placa));
    t.DefinirValor("IDENTIFICADOR", std::string("X"));
    t.DefinirValor("VEICULO", std::string(l.veiculo));
    t.DefinirValor("EMPRESA", std::string("DEMO"));
    t.Gravar();
  }
  struct Busca {
    int operacao;
    const char* texto;
    std::vector<std::string> placas;
  };
  // Operation 0 stands for any operation and an empty text for any vehicle. "D'OESTE" is found in
  // the description and "0003" inside the plate AAA0003, so the search covers more than one field
  // and matches part of a value. The "%" finds nothing because no row contains that character.
  for (const auto& b : {Busca{0, "", {"AAA0001", "AAA0002", "AAA0003"}}, Busca{3, "", {"AAA0001", "AAA0002"}},
                        Busca{3, "D'OESTE", {"AAA0001"}}, Busca{0, "D'OESTE", {"AAA0001", "AAA0003"}},
                        Busca{0, "%", {}}, Busca{4, "0003", {"AAA0003"}}}) {
    SCOPED_TRACE(b.texto);
    const auto filtro = pp::FiltroVeiculos(b.operacao, b.texto);
    t.DefinirFiltro(filtro);
    // With operation 0 and no text the filter is empty, and filtering is switched off so that all
    // three rows are listed.
    t.DefinirFiltrado(!filtro.empty());
    std::vector<std::string> placas;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) placas.push_back(t.ValorCampo("PLACA").ComoTexto());
    EXPECT_EQ(placas, b.placas);
  }
  // The operation name is cut to its first 15 characters, with each accented letter counting as
  // one, and the shift is joined whole after the dash.
  EXPECT_EQ(pp::TextoTurno("OPERAÇÃO DE COLETA NORTE", "MANHÃ"), "OPERAÇÃO DE COL - MANHÃ");
}

}  // namespace
