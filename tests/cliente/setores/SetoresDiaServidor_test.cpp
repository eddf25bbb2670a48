// The sector tracking screen's day table through the suite's PonteCliente (demo seed plus a
// sector group of ADMIN's: S1 running today on vehicle 7 with 3 of its 8 pacman points burnt, S2
// waiting, S3 executed, S4 visited only on tomorrow's weekday), loaded as the screen loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/uSetoresMapa.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::Valor;

// The clock is read once and cut to the whole day, so the seed, the loads and the expected values
// share one date even when a run crosses midnight. Times are added as fractions: kHoje + 0.25 is
// 06:00.
const TDateTime kHoje = std::floor(plataforma::Agora());

using teste_setores::Data;
using teste_setores::Momento;

class SetoresDiaServidor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_setores_dia"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so it has to be asked
    // about here before any SQL is run on a bridge that did not come up.
    if (HasFatalFailure()) return;
    Preparar();
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void Preparar() {
    // The rows are built around kHoje, so "today" and "tomorrow's weekday" hold on whatever date
    // the suite runs.
    for (const auto& sql : teste_setores::ComandosSetoresDia(kHoje)) Executar(sql);
  }

  // The three local tables and the map list live together on the heap, so the references the load
  // and its callback take to them stay valid while Carregar fills them, and the tests get them as
  // one object.
  struct TCarga {
    Tabela setores{"cdsSetores"}, opcoes{"cdsOpcoesFiltro"}, status{"cdsStatus"};
    std::vector<std::string> mapa;
  };
  // The day's rows of the fixture's sectors as the screen loads them.
  std::unique_ptr<TCarga> Carregar(TDateTime data) {
    auto c = std::make_unique<TCarga>();
    Tabela dia("RastreamentoSetores.Setores", dm->RemoteAdapterDB());
    // The day's parameters go in before the opening, because the query runs with the values it has
    // at that moment.
    PrepararDia(dia, data);
    dia.Abrir();
    // CarregarSetores writes into these tables, so their fields have to exist before it is called.
    c->setores.CriarLocal(CamposSetores());
    c->opcoes.CriarLocal(CamposOpcoesFiltro());
    CriarTabelaStatus(c->status);
    // Comparing the dates exactly works since both are whole days. It is the "today" flag that
    // decides which rows ask for map objects. The three empty braces are the callbacks; just
    // GetSetor is filled in below, so the load must run without the other two.
    TCargaSetores carga{dia, c->setores, c->opcoes, c->status, data, data == kHoje, {}, {}, {}};
    // The callback has no arguments: it reads the current row of setores, so the load has to call
    // it while the row it has just handled is still the current one.
    carga.GetSetor = [&] { c->mapa.push_back(c->setores.ValorCampo("Apelido").ComoTexto()); };
    CarregarSetores(carga);
    // Set after the load, so that the load sees the whole day and the tests see just the fixture's
    // group among the demo seed's sectors.
    c->setores.DefinirFiltro("CodigoGrupo = 71001");
    c->setores.DefinirFiltrado(true);
    DefinirOrdem(c->setores, "Setor", false);
    // The map list was collected before the filter and can hold the seed's sectors too.
    // Two-character names starting with S are kept, so a fixture sector called "S10" would be
    // dropped here.
    std::erase_if(c->mapa, [](const std::string& s) { return s.size() != 2 || s[0] != 'S'; });
    return c;
  }
  // Walks the rows the filter lets through, in index order, and leaves the cursor past the last
  // one. A caller has to position the table again, as with Localizar, before reading a field.
  static std::string Apelidos(Tabela& t) {
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r += (r.empty() ? "" : " ") + t.ValorCampo("Apelido").ComoTexto();
    return r;
  }
};

TEST_F(SetoresDiaServidor, HojeUmaLinhaPorSetorDoDiaComACorridaSoNaAtiva) {
  auto c = Carregar(kHoje);
  EXPECT_EQ(Apelidos(c->setores), "S1 S2 S3");  // S4 is not visited on today's weekday
  // S3 has a run and a vehicle as well, but it is finished: on today's date the map is asked for
  // the active run alone.
  EXPECT_EQ(c->mapa, std::vector<std::string>{"S1"});

  // ASSERT rather than EXPECT, because the reads below are of the current row and would describe
  // another sector if S1 were not found.
  ASSERT_TRUE(c->setores.Localizar("Apelido", {Valor("S1")}));
  EXPECT_EQ(c->setores.ValorCampo("Situacao").ComoTexto(), "ATIVO");
  // 3 burnt points of 8 are 3 / 8 * 100 = 37.5, a value binary floating point holds exactly, so
  // plain equality is enough.
  EXPECT_EQ(c->setores.ValorCampo("Concluído").ComoDecimal(), 37.5);
  EXPECT_EQ(c->setores.ValorCampo("CodigoVeiculo").ComoInteiro(), 7);
  EXPECT_EQ(c->setores.ValorCampo("Controle").ComoTexto(), "7101");
  EXPECT_FALSE(c->setores.ValorCampo("Status").ComoTexto().empty());
  EXPECT_EQ(c->setores.ValorCampo("Tipo").ComoTexto(), "COLETA");
  EXPECT_EQ(c->setores.ValorCampo("Agenda").ComoTexto(), "DIARIA");
  // The two colours are kept in different forms: the shift's as a decimal number in text, the
  // sector's as HTML text with the double quotes inside the value.
  EXPECT_EQ(c->setores.ValorCampo("CorTurno").ComoTexto(), "65535");
  EXPECT_EQ(c->setores.ValorCampo("CorPadrao").ComoTexto(), "\"#FF0000\"");
  EXPECT_FALSE(c->setores.ValorCampo("Alarmes").ComoTexto().empty());

  ASSERT_TRUE(c->setores.Localizar("Apelido", {Valor("S2")}));
  EXPECT_EQ(c->setores.ValorCampo("Situacao").ComoTexto(), "AGUARDANDO");
  EXPECT_EQ(c->setores.ValorCampo("Tipo").ComoTexto(), "VARRICAO");
  EXPECT_TRUE(c->setores.ValorCampo("Controle").Nulo());
  EXPECT_TRUE(c->setores.ValorCampo("Alarmes").Nulo());
  ASSERT_TRUE(c->setores.Localizar("Apelido", {Valor("S3")}));
  EXPECT_EQ(c->setores.ValorCampo("Situacao").ComoTexto(), "EXECUTADO");
  EXPECT_EQ(c->setores.ValorCampo("CodigoVeiculo").ComoInteiro(), 8);

  // The filter over what came from the server: a quote in the sector name, by situation.
  c->setores.DefinirFiltro(ExpressaoFiltro({"coleta", "", true, {}, false, {"ATIVO", "EXECUTADO"}, "TODOS"}) +
                           " AND CodigoGrupo = 71001 AND Setor LIKE " + tabelas::CitarContem("D'AGUA"));
  EXPECT_EQ(Apelidos(c->setores), "S1 S3");
}

TEST_F(SetoresDiaServidor, AmanhaSemCorridasEOutroDiaPedeTodosOsObjetos) {
  auto c = Carregar(kHoje + 1);
  EXPECT_EQ(Apelidos(c->setores), "S1 S2 S3 S4");
  // With the "today" flag off, rows ask for their map objects without having a run, so the waiting
  // sectors are in the list too.
  EXPECT_EQ(c->mapa, (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
  // Runs belong to their date: S1 and S3, active and executed today, come back as waiting and
  // without a vehicle.
  for (c->setores.Primeiro(); !c->setores.Eof(); c->setores.Proximo()) {
    EXPECT_EQ(c->setores.ValorCampo("Situacao").ComoTexto(), "AGUARDANDO");
    EXPECT_TRUE(c->setores.ValorCampo("CodigoVeiculo").Nulo());
  }
  ASSERT_TRUE(c->setores.Localizar("Apelido", {Valor("S1")}));
  EXPECT_EQ(c->setores.ValorCampo("Concluído").ComoDecimal(), 0);  // today's burnt points are today's
}

TEST_F(SetoresDiaServidor, TabelasDaTelaRespondemComOsValoresDaSessao) {
  Tabela n("RastreamentoSetores.NiveisCompressao", dm->RemoteAdapterDB());
  n.DefinirParametro("CODIGOEMPRESA", 9999);  // the session's company answers
  n.Abrir();
  EXPECT_EQ(n.QuantidadeRegistros(), 1);
  EXPECT_EQ(n.ValorCampo("CODIGO").ComoInteiro(), 1);

  Tabela p("RastreamentoSetores.PesquisarSetorPorUsuario", dm->RemoteAdapterDB());
  // The term is in lower case and has an apostrophe, so the search must ignore letter case, and
  // the text has to travel as a parameter instead of being pasted into the SQL.
  p.DefinirParametro("BUSCA", "d'agua");
  p.Abrir();
  EXPECT_EQ(Apelidos(p), "S1 S2 S3 S4");
  // A new search value needs the table closed and opened again; the rows already fetched belong to
  // the old one.
  p.Fechar();
  p.DefinirParametro("BUSCA", "varricao");
  p.Abrir();
  EXPECT_TRUE(p.Localizar("APELIDO", {Valor("S2")}));
  EXPECT_FALSE(p.Localizar("APELIDO", {Valor("S1")}));

  Tabela a("RastreamentoSetores.AberturaMacro", dm->RemoteAdapterDB());
  a.DefinirParametro("CODIGOVEICULO", 7);
  a.DefinirParametro("CONTROLE", 7101);
  a.Abrir();
  ASSERT_EQ(a.QuantidadeRegistros(), 1);
  // 06:00, the start of S1's run. The comparison allows a few units of rounding, since the time
  // has been through the database.
  EXPECT_DOUBLE_EQ(a.ValorCampo("DATAHORA_INICIO").ComoDecimal(), kHoje + 0.25);

  for (const char* nome :
       {"RastreamentoSetores.SomStatus", "RastreamentoSetores.SomForaStatus", "RastreamentoSetores.SomDentroStatus"}) {
    Tabela s(nome, dm->RemoteAdapterDB());
    s.DefinirParametro("CODIGOSTATUS", 20002);
    s.Abrir();
    EXPECT_EQ(s.QuantidadeRegistros(), 1) << nome;
  }
  Tabela cal("RastreamentoSetores.CalibragemVeiculo", dm->RemoteAdapterDB());
  cal.DefinirParametro("CODIGOVEICULO", 7);
  // Just the opening is checked here and for the icons below; how many rows come back is left
  // open.
  EXPECT_NO_THROW(cal.Abrir());
  Tabela ic("RastreamentoGeral.IconesVeiculos", dm->RemoteAdapterDB());
  EXPECT_NO_THROW(ic.Abrir());
}

}  // namespace

namespace {

// Writes the same two events into the table of one macro generation and then of the other, and
// expects AbrirAtividades to choose the query by the vehicle's MACRO2 flag and give the same lines
// both times.
TEST_F(SetoresDiaServidor, AtividadesDaCorridaPelaGeracaoDeMacrosDoVeiculo) {
  const double minuto = 1.0 / 1440;
  for (const bool macro2 : {false, true}) {
    SCOPED_TRACE(macro2 ? "second generation" : "first generation");
    const std::string controle = macro2 ? "78" : "77";
    Executar(std::string("UPDATE VEICULOS SET MACRO2 = ") + (macro2 ? "'T'" : "'F'") + " WHERE CODIGO = 9");
    // Without a calibration factor of its own (the demonstration's removed) the screen divides by 100.
    Executar("DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 9");
    // Both passes use the same keys, so what the previous pass, or an earlier run, left has to go
    // before the inserts.
    Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 71009");
    Executar(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
        "DATAHORA_INICIO) VALUES (71009, 71002, 9, 20001, " +
        controle + ", " + Data(kHoje) + ", " + Momento(kHoje + 0.25) + ")");
    // Both event tables are emptied in each pass, so the second generation cannot pick up events
    // written for the first.
    Executar("DELETE FROM MCR_FUNCOES WHERE CODIGO BETWEEN 71001 AND 71002");
    Executar("DELETE FROM TABELAS_REPOSITORIO WHERE CODIGO BETWEEN 71001 AND 71002");
    // With the run starting at 06:00, i = 0 gives 06:10 with odometer 1000 and i = 1 gives 06:50
    // with odometer 3520: 40 minutes and 2,520 apart.
    for (int i = 0; i < 2; ++i) {
      const std::string codigo = std::to_string(71001 + i), quando = Momento(kHoje + 0.25 + (10 + 40 * i) * minuto),
                        odometro = i ? "3520" : "1000", funcao = i ? "20004" : "20002";
      // The run number goes in as quoted text in either event table, while SETORES_REALIZADOS
      // above takes it as a number.
      if (macro2)
        Executar(
            "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, ID_FUNCAO, SESSAO) VALUES (" +
            codigo + ", 9, " + quando + ", " + odometro + ", " + funcao + ", '" + controle + "')");
      else
        Executar(
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGOMACROFUNCOES, DATAHORA, ODOMETRO, "
            "CHAVE_ESTRANGEIRA) VALUES (" +
            codigo + ", 9, " + funcao + ", " + quando + ", " + odometro + ", '" + controle + "')");
    }
    TTotaisAtividades totais;
    auto t = AbrirAtividades(dm->RemoteAdapterDB(), 9, controle, totais);
    EXPECT_EQ(t->Nome(), macro2 ? "RastreamentoSetores.AtividadesMacros2" : "RastreamentoSetores.Atividades");
    std::vector<std::string> linhas;
    for (t->Primeiro(); !t->Eof(); t->Proximo()) {
      const auto& d = t->ValorCampo("DURACAO");
      const auto& k = t->ValorCampo("DISTANCIA");
      linhas.push_back(t->ValorCampo("DESCRICAO").ComoTexto() + " " + (d.Nulo() ? "-" : HorasMinutos(d.ComoDecimal())) +
                       " " + (k.Nulo() ? "-" : std::to_string(k.ComoInteiro())));
    }
    // One line for the opening, which has no event row of its own and comes from the run, plus the
    // two events. The count is asserted because the lines are indexed next.
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0], "Abertura - -");
    // Only the end of the line is compared, so the description registered for the function may be
    // anything.
    EXPECT_TRUE(linhas[1].ends_with(" 00h40m 25")) << linhas[1];  // 2,520 over the factor 100
    EXPECT_TRUE(linhas[2].ends_with(" - -")) << linhas[2];
    // The two totals are added up, so the result does not depend on whether the function counts as
    // in or out of operation.
    EXPECT_EQ(HorasMinutos(totais.EmOperacao + totais.ForaOperacao), "00h40m");
  }
}

}  // namespace

namespace {

// Right 122 ("Rastreamento Setores") taken from OPERADOR's type for the test, given back after.
class SetoresDiaSemDireito : public SetoresDiaServidor {
protected:
  // Calls the base of the base on purpose: the parent's SetUp would log in as ADMIN. The right is
  // removed before the login, so the session starts without it.
  void SetUp() override {
    teste_cli::Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 49");
    ASSERT_TRUE(EntrarComo("OPERADOR"));
  }
  void TearDown() override {
    // UPDATE OR INSERT with MATCHING gives one row whether or not the permission is there, so it
    // can run after a SetUp that stopped early. It comes before the parent's TearDown, while the
    // fixture is still up.
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 49) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    SetoresDiaServidor::TearDown();
  }
};

TEST_F(SetoresDiaSemDireito, ServidorRecusaAsTabelasDaTela) {
  for (const char* nome : {"RastreamentoSetores.Setores", "RastreamentoSetores.NiveisCompressao",
                           "RastreamentoSetores.PesquisarSetorPorUsuario", "RastreamentoSetores.SomStatus"}) {
    Tabela t(nome, dm->RemoteAdapterDB());
    // The day table gets its parameters first, so their absence is not what makes its opening
    // throw.
    if (std::string_view(nome) == "RastreamentoSetores.Setores") PrepararDia(t, kHoje);
    EXPECT_ANY_THROW(t.Abrir()) << nome;
    // A refused table must also be left closed, so that nobody reads it as an empty day.
    EXPECT_FALSE(t.Ativa()) << nome;
  }
}

}  // namespace

// The screens read the areas of all their sectors in one request: every sector of it has the same
// polygons, point by point, as its own area tables give, every sector of the user's groups with
// areas is in it, and no sector outside them.
TEST_F(SetoresDiaServidor, AreasDeTodosOsSetoresNumPedidoIguaisAsDeCadaSetor) {
  Tabela todas("RastreamentoSetores.SetoresAtivos.AreasUsuario", dm->RemoteAdapterDB());
  todas.DefinirParametro("CODIGOUSUARIO", 9999);  // the session's user answers
  todas.DefinirParametro("CODIGOEMPRESA", 9999);
  todas.Abrir();
  TAreasSetores cache;
  cache.Carregar(todas);

  Tabela areas("RastreamentoSetores.SetoresAtivos.Areas", dm->RemoteAdapterDB());
  Tabela coordenadas("RastreamentoSetores.SetoresAtivos.Areas.Coordenadas", dm->RemoteAdapterDB());
  // The coordinates follow the current area: moving through areas feeds its CODIGO to CODIGOAREA,
  // so LerAreas gets the points of the area it stands on.
  coordenadas.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
  // Builds the reference result for one sector the slow way, reopening its own area table. The two
  // tables are shared by all the calls, so the sector is returned by value and complete.
  const auto deCadaSetor = [&](int32_t codigo) {
    cliente::web::GSetor s;
    s.Codigo = codigo;
    areas.Fechar();
    areas.DefinirParametro("CODIGOSETOR", codigo);
    areas.Abrir();
    LerAreas(s, areas, coordenadas, OpcoesPoligono("\"#FF0000\""));
    return s;
  };
  Tabela permitidos("RastreamentoSetores.SetoresPermitidos", dm->RemoteAdapterDB());
  permitidos.Abrir();
  int comAreas = 0;
  for (permitidos.Primeiro(); !permitidos.Eof(); permitidos.Proximo()) {
    const auto codigo = static_cast<int32_t>(permitidos.ValorCampo("CODIGO").ComoInteiro());
    cliente::web::GSetor um = deCadaSetor(codigo);
    cliente::web::GSetor doPedido;
    // The cache is given no code apart from the sector object, so Codigo must be set before
    // LerAreas is called.
    doPedido.Codigo = codigo;
    const bool lido = cache.LerAreas(doPedido, OpcoesPoligono("\"#FF0000\""));
    // A sector without areas must be missing from the single request as well: LerAreas answers
    // false and there is nothing to compare.
    if (um.Areas.Count() == 0) {
      EXPECT_FALSE(lido) << codigo;
      continue;
    }
    ++comAreas;
    ASSERT_TRUE(lido) << codigo;
    // Comparing the serialised text covers the order of the polygons and of their points, besides
    // the values. It is done for two arguments of ToJSON, so both resulting forms have to agree.
    EXPECT_EQ(doPedido.ToJSON(0).dump(), um.ToJSON(0).dump()) << codigo;
    EXPECT_EQ(doPedido.ToJSON(5).dump(), um.ToJSON(5).dump()) << codigo;
  }
  // Without this the test would pass when no permitted sector had areas and every comparison above
  // was skipped.
  EXPECT_GT(comAreas, 0);
  // A sector of the company outside ADMIN's groups.
  const std::string fora = Texto(
      "SELECT FIRST 1 A.CODIGOSETOR FROM SETORES_AREAS A WHERE NOT EXISTS (SELECT 1 FROM SETORES_GRUPOS_SETORES GS "
      "JOIN OPERACOES_SETORES OS ON OS.CODIGO = GS.CODIGOSETOROPERACAO JOIN USUARIOS_GRUPOS_SETOR UG ON "
      "UG.CODIGOGRUPO = GS.CODIGOGRUPO WHERE UG.CODIGOUSUARIO = 1 AND OS.CODIGOSETOR = A.CODIGOSETOR)");
  // The query gives an empty text when every sector with areas is in the user's groups. The check
  // is then skipped, as std::stoi would throw on it.
  if (!fora.empty()) EXPECT_FALSE(cache.Contem(std::stoi(fora)));
}
