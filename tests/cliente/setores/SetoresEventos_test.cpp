// What the sector screen's pushed updates change on its grid: the day of a pushed run and the
// events of another day's run set aside, the fulfilment of the shown day at any hour with the
// grid's filter, order and row kept, the ignition and alarm texts, one alert window per alarm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/uSetoresEventos.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::Valor;

// A whole-day value, so the fractions added to it below are hours: + 0.5 is noon of that day, -
// 0.5 is noon of the day before.
const TDateTime kHoje = plataforma::CodificarData(2026, 12, 19);

// Veiculo 0 and an empty Controle describe a sector without a run: Grade leaves those fields unset
// rather than writing 0 or an empty text.
struct TLinha {
  int Setor, Veiculo;
  const char* Controle;
  const char* Situacao;
  const char* Nome;
};

std::unique_ptr<Tabela> Grade(const std::vector<TLinha>& linhas) {
  auto t = std::make_unique<Tabela>("cdsSetores");
  t->CriarLocal(CamposSetores());
  for (const TLinha& l : linhas) {
    t->Acrescentar();
    t->DefinirValor("Codigo", t->QuantidadeRegistros());
    t->DefinirValor("CodigoSetor", l.Setor);
    if (l.Veiculo) t->DefinirValor("CodigoVeiculo", l.Veiculo);
    if (*l.Controle) t->DefinirValor("Controle", l.Controle);
    t->DefinirValor("Situacao", l.Situacao);
    t->DefinirValor("Setor", l.Nome);
    // The same start value in each row lets a test tell the rows an update reached (62.5) from
    // those it left alone (10).
    t->DefinirValor("Concluído", 10.0);
    t->Gravar();
  }
  return t;
}

struct TCorrida {
  int Veiculo;
  const char* Controle;
  TDateTime Previsto;
  std::unique_ptr<sdb::TSetor> Setor() const {
    auto s = std::make_unique<sdb::TSetor>();
    s->GetVeiculo().Codigo = Veiculo;
    s->Controle = Controle;
    s->DataHoraPrevisto = Previsto;
    return s;
  }
};

TEST(SetoresEventos, DiaDaCorridaEEventosDeOutroDia) {
  // A forecast time of 0 falls back to the day of the second argument, with the hour dropped:
  // kHoje + 0.4 gives kHoje.
  EXPECT_EQ(DiaDaCorrida(*TCorrida{7, "77", 0}.Setor(), kHoje + 0.4), kHoje);
  EXPECT_EQ(DiaDaCorrida(*TCorrida{7, "77", kHoje - 1 + 0.9}.Setor(), kHoje), kHoje - 1);

  const struct {
    const char* nome;
    TCorrida corrida;
    TDateTime dataTela;
    bool ignorado;
  } casos[] = {
      {"a run of the shown day", {7, "99", kHoje + 0.5}, kHoje, false},
      {"another day, the vehicle's row runs another control", {7, "99", kHoje - 1}, kHoje, true},
      {"another day, the vehicle's row runs this control", {7, "77", kHoje - 1}, kHoje, false},
      {"another day, the vehicle has no row", {5, "99", kHoje - 1}, kHoje, false},
      {"no forecast time counts as today", {7, "99", 0}, kHoje - 1, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Vehicle 7 runs control 77 here. In the last case the missing forecast puts the run on kHoje
    // while the screen shows kHoje - 1, and control 99 differs from 77, so the event is set aside.
    auto g = Grade({{1, 0, "", "AGUARDANDO", "S1"}, {2, 7, "77", "ATIVO", "S2"}, {3, 8, "78", "ATIVO", "S3"}});
    // Parks the grid on S3, whose vehicle 8 no case asks for, so a lookup that fails to restore
    // the row shows up below.
    g->Ultimo();
    EXPECT_EQ(EventoDeOutroDia(*g, *c.corrida.Setor(), c.dataTela, kHoje), c.ignorado);
    EXPECT_EQ(g->ValorCampo("Setor").ComoTexto(), "S3");  // the grid's row is kept
  }
}

TEST(SetoresEventos, CumprimentoDoDiaMostradoEmQualquerHoraMantendoAGrade) {
  const struct {
    const char* nome;
    TDateTime dataHora;
    int linhas;
  } casos[] = {
      {"14:00 today", kHoje + 14.0 / 24, 3},  // the sector's rows the filter hides too
      {"midnight today", kHoje, 3},
      {"yesterday", kHoje - 0.5, 0},
      {"tomorrow", kHoje + 1, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Sector 1 has the rows B, A and D, and the filter hides D: a result of 3 proves that D was
    // updated too.
    auto g = Grade({{1, 7, "77", "ATIVO", "B"},
                    {2, 8, "78", "ATIVO", "C"},
                    {1, 9, "79", "EXECUTADO", "A"},
                    {1, 0, "", "AGUARDANDO", "D"}});
    g->DefinirFiltro("Situacao <> 'AGUARDANDO'");
    g->DefinirFiltrado(true);
    DefinirOrdem(*g, "Setor", false);
    // C belongs to sector 2, so the update must come back to a row it does not change.
    ASSERT_TRUE(g->Localizar("Setor", {Valor("C")}));
    sdb::TSetorCumprimentoPacman cumprimento;
    cumprimento.CodigoSetor = 1;
    cumprimento.Porcentagem = 62.5;
    cumprimento.DataHora = c.dataHora;
    cumprimento.Descricao = "S1";
    std::vector<std::string> log;
    // The current moment is 07:12, earlier than the 14:00 message, which still updates its rows:
    // the day is compared, not the hour.
    EXPECT_EQ(AtualizarCumprimentoGrade(*g, cumprimento, kHoje + 0.3, [&](const std::string& s) { log.push_back(s); }),
              c.linhas);
    EXPECT_EQ(log.size(), 2u * c.linhas);
    EXPECT_EQ(g->Filtro(), "Situacao <> 'AGUARDANDO'");
    EXPECT_EQ(g->Indice(), "idxSetor");
    EXPECT_EQ(g->QuantidadeRegistros(), 3);
    EXPECT_EQ(g->ValorCampo("Setor").ComoTexto(), "C");
    std::string concluidos;
    // This walk moves the current row, so it has to follow the check for C. D stays out of the
    // text because the filter is still on.
    for (g->Primeiro(); !g->Eof(); g->Proximo())
      concluidos += g->ValorCampo("Setor").ComoTexto() + "=" + g->ValorCampo("Concluído").ComoTexto() + " ";
    EXPECT_EQ(concluidos, c.linhas ? "A=62.5 B=62.5 C=10 " : "A=10 B=10 C=10 ");
  }
}

TEST(SetoresEventos, TextosDeIgnicaoEAlarmes) {
  EXPECT_EQ(TextoIgnicaoVeiculo("F", "L"), "Desconhecida");
  EXPECT_EQ(TextoIgnicaoVeiculo("T", "L"), "Ligada");
  EXPECT_EQ(TextoIgnicaoVeiculo("T", "D"), "Desligada");
  EXPECT_EQ(TextoIgnicaoVeiculo("", ""), "Desligada");
  EXPECT_EQ(TextoAlarmesLinha(0, true), "Normal");
  EXPECT_EQ(TextoAlarmesLinha(1, false), "1 Pendentes");
  EXPECT_EQ(TextoAlarmesLinha(3, true), "3 Em Tratamento");
}

TEST(SetoresEventos, UmaJanelaDeAlertaPorAlarmeESoDeHoje) {
  // One object serves the whole test, so the order of the calls matters: a code noted by one call
  // silences the later ones.
  TAlertasAlarmes a;
  EXPECT_TRUE(a.Alertar(1, kHoje + 0.5, kHoje + 0.6, true));
  EXPECT_FALSE(a.Alertar(1, kHoje + 0.5, kHoje + 0.6, true));  // the same code again
  EXPECT_FALSE(a.Alertar(2, kHoje - 0.5, kHoje + 0.6, true));  // yesterday's: noted, no window
  EXPECT_FALSE(a.Alertar(2, kHoje + 0.5, kHoje + 0.6, true));
  // Refused without noting code 3, which is why the next call with the same code still opens a
  // window.
  EXPECT_FALSE(a.Alertar(3, kHoje + 0.5, kHoje + 0.6, false));  // the user does not follow vehicle events
  EXPECT_TRUE(a.Alertar(3, kHoje + 0.5, kHoje + 0.6, true));
}

}  // namespace
