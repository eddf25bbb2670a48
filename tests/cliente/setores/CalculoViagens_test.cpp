// Trip cutting through the real remote tables of a PonteCliente (demo seed, loopback): the link
// time and distance of vehicle 7's operation as its user sees it, the trip colours, the stop rule
// of the operation's stop settings, and the contract entry points.
#include <gtest/gtest.h>

#include "cliente/rastreio/unCalculoViagens.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::setores::TFrmCalculoViagens;
using cliente::web::GArrayHistorico;

constexpr double kMetroLatitude = 1.0 / 111195.0;  // about one metre of latitude, in degrees
constexpr TDateTime kMinuto = 1.0 / 1440.0;
constexpr TDateTime kInicio = 46000.5;  // a day at noon

// One history row: metres north of the first point, minutes after it, stopped for that many
// seconds (the loader takes a stopped row's duration from the next row's time).
struct TPonto {
  double Metros;
  double Minutos;
  bool Parado = false;
};

class CalculoViagens : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_calculo_viagens"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Ligacao("'01:00:00'", "500");
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  // Vehicle 7's operation (through its technology link) and its settings.
  std::string Operacao() {
    return Texto(
        "SELECT FIRST 1 OT.CODIGOOPERACOES FROM GRUPOSCONTROLE_VEICULOS GV JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = "
        "GV.CODIGOOPERACOES WHERE GV.CODIGOVEICULO = 7 ORDER BY GV.CODIGO");
  }
  void Ligacao(const std::string& tempo, const std::string& distancia) {
    Executar("UPDATE OPERACOES SET LIGACAOTRAJETO = " + tempo + ", DISTANCIATRAJETO = " + distancia +
             " WHERE CODIGO = " + Operacao());
  }
  void Parada(const std::string& tempo, const std::string& operador) {
    Executar("UPDATE OPERACOES SET TEMPOPARADA = '" + tempo + "', OPERADOR = '" + operador +
             "' WHERE CODIGO = " + Operacao());
  }
  void Historico(const std::vector<TPonto>& pontos) {
    tabela = std::make_unique<tabelas::Tabela>("Historico");
    const auto campo = [](const char* nome, tabelas::TipoCampo tipo) {
      tabelas::DefCampo c;
      c.Nome = nome;
      c.Tipo = tipo;
      return c;
    };
    tabela->CriarLocal({campo("CODIGO", tabelas::TipoCampo::Inteiro), campo("LATITUDE", tabelas::TipoCampo::Inteiro),
                        campo("LONGITUDE", tabelas::TipoCampo::Inteiro),
                        campo("DATAHORA", tabelas::TipoCampo::DataHora),
                        campo("VELOCIDADE", tabelas::TipoCampo::Inteiro), campo("PARADO", tabelas::TipoCampo::Texto),
                        campo("TEMPOMOVIMENTO", tabelas::TipoCampo::DataHora)});
    int codigo = 1;
    for (const auto& p : pontos) {
      tabela->Acrescentar();
      tabela->DefinirValor("CODIGO", codigo++);
      tabela->DefinirValor("LATITUDE", static_cast<int64_t>((-23.55 + p.Metros * kMetroLatitude) * 1e6));
      tabela->DefinirValor("LONGITUDE", static_cast<int64_t>(-46.63 * 1e6));
      tabela->DefinirValor("DATAHORA", kInicio + p.Minutos * kMinuto);
      tabela->DefinirValor("VELOCIDADE", 30);
      tabela->DefinirValor("PARADO", p.Parado ? "T" : "F");
      tabela->DefinirValor("TEMPOMOVIMENTO", 0.0);
      tabela->Gravar();
    }
  }
  // The trips' point counts, "2+1".
  static std::string Viagens(const GArrayHistorico& lista) {
    std::string r;
    for (const auto& h : lista.Itens) r += (r.empty() ? "" : "+") + std::to_string(h->Pontos.Count());
    return r;
  }
  GArrayHistorico* Processar(TFrmCalculoViagens& c, GArrayHistorico& lista) {
    return c.ProcessarHistorico(*tabela, &lista, dm->CodigoUsuario(), 7, std::stoi(Operacao()));
  }

  std::unique_ptr<tabelas::Tabela> tabela;
};
TESTE_CLI_COMPARTILHADA(CalculoViagens);

TEST_F(CalculoViagens, LacunaDeTempoEDistanciaCortaAViagem) {
  struct Caso {
    const char* nome;
    std::string tempo, distancia;
    double metros, minutos;
    std::string viagens;
  };
  const std::vector<Caso> casos{
      {"61 min e 800 m", "'01:00:00'", "500", 800, 61, "1+2"},
      {"61 min e 300 m", "'01:00:00'", "500", 300, 61, "3"},
      {"59 min e 800 m", "'01:00:00'", "500", 800, 59, "3"},
      {"sem distância: só o tempo", "'01:00:00'", "NULL", 10, 61, "1+2"},
      {"distância zero: só o tempo", "'01:00:00'", "0", 10, 61, "1+2"},
      {"sem distância, 59 min", "'01:00:00'", "NULL", 10, 59, "3"},
      // A vehicle that stood still through the silence starts a trip too when only time decides.
      {"sem distância, sem sair do lugar", "'01:00:00'", "NULL", 0, 61, "1+2"},
      {"com distância, sem sair do lugar", "'01:00:00'", "500", 0, 61, "3"},
      {"00:60:00 é uma hora", "'00:60:00'", "500", 800, 61, "1+2"},
      {"sem tempo de ligação: uma hora", "NULL", "500", 800, 61, "1+2"},
      {"meia hora", "'00:30:00'", "500", 800, 31, "1+2"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Ligacao(c.tempo, c.distancia);
    Historico({{0, 0}, {c.metros, c.minutos}, {c.metros + 10, c.minutos + 1}});
    TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
    GArrayHistorico lista;
    ASSERT_EQ(Processar(calculo, lista), &lista);
    EXPECT_EQ(Viagens(lista), c.viagens);
    EXPECT_DOUBLE_EQ(calculo.DataHoraInicial, kInicio);
    EXPECT_DOUBLE_EQ(calculo.DataHoraFinal, kInicio + (c.minutos + 1) * kMinuto);
  }
}

TEST_F(CalculoViagens, ViagemDaLacunaComecaNoPontoSeguinteEOUltimoFechaAUltima) {
  Historico({{0, 0}, {800, 61}, {810, 62}, {1700, 130}});
  TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
  GArrayHistorico lista;
  ASSERT_TRUE(Processar(calculo, lista));
  // The last point closes the last trip even after a gap: it is never a trip of its own.
  ASSERT_EQ(Viagens(lista), "1+3");
  EXPECT_DOUBLE_EQ(lista.GetItem(1)->Pontos.First().DataHora, kInicio + 61 * kMinuto);
  EXPECT_EQ(lista.GetItem(1)->PontosExibidos->Count(), 3);  // the exact copy: tolerance 0
}

TEST_F(CalculoViagens, CoresDasViagensEDepoisDaDecimaCinza) {
  std::vector<TPonto> pontos;
  for (int i = 0; i < 12; ++i) pontos.push_back({i * 800.0, i * 61.0});
  Historico(pontos);
  TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
  GArrayHistorico lista;
  ASSERT_TRUE(Processar(calculo, lista));
  ASSERT_EQ(lista.Count(), 11);
  const auto opcoes = [](const std::string& cor) {
    return "{clickable:1,strokeColor:\"" + cor + "\", zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC}";
  };
  EXPECT_EQ(lista.GetItem(0)->Opcoes, opcoes("red"));
  EXPECT_EQ(lista.GetItem(1)->Opcoes, opcoes("blue"));
  EXPECT_EQ(lista.GetItem(8)->Opcoes, opcoes("yellow"));
  EXPECT_EQ(lista.GetItem(9)->Opcoes, opcoes("#666666"));
  EXPECT_EQ(lista.GetItem(10)->Opcoes, opcoes("#666666"));
  // The polyline cut draws with its own options, colours from the same list.
  GArrayHistorico polylines;
  TFrmCalculoViagens outro(dm->RemoteAdapterDB());
  ASSERT_TRUE(outro.ProcessarHistoricoPolyline(*tabela, &polylines, dm->CodigoUsuario(), 7));
  EXPECT_EQ(polylines.GetItem(2)->Opcoes, "{add:0,color:\"green\"}");
  EXPECT_FALSE(polylines.GetItem(2)->Paradas);
}

TEST_F(CalculoViagens, ParadasPeloTempoEOperadorDaOperacao) {
  // A stop of 90 s (row 2 to row 3) and one of 5 min (row 4 to row 5), all in one trip.
  Historico({{0, 0}, {50, 1, true}, {50, 2.5}, {100, 4, true}, {100, 9}, {150, 10}});
  struct Caso {
    const char* operador;
    double duracaoSegundos;
  };
  for (const auto& c : std::vector<Caso>{{"F", 90}, {"T", 300}}) {
    SCOPED_TRACE(c.operador);
    Parada("00:02:00", c.operador);
    TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
    GArrayHistorico lista;
    ASSERT_TRUE(Processar(calculo, lista));
    ASSERT_EQ(lista.Count(), 1);
    const auto& paradas = *lista.GetItem(0)->Paradas;
    ASSERT_EQ(paradas.Count(), 1);
    EXPECT_NEAR(paradas.GetItem(0)->Tempo * 86400, c.duracaoSegundos, 0.01);
    EXPECT_NEAR((paradas.GetItem(0)->Fim - paradas.GetItem(0)->Inicio) * 86400, c.duracaoSegundos, 0.01);
  }
}

TEST_F(CalculoViagens, HistoricoVazioNaoTocaALista) {
  Historico({});
  TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
  GArrayHistorico lista;
  lista.Add(std::make_unique<cliente::web::GHistorico>());
  EXPECT_EQ(Processar(calculo, lista), nullptr);
  EXPECT_EQ(lista.Count(), 1);
}

TEST_F(CalculoViagens, VeiculoForaDosGruposDoUsuarioNaoTemLigacao) {
  // A vehicle no control group of the user holds: both settings fall back (one hour, no
  // distance), so the time alone cuts.
  Historico({{0, 0}, {10, 61}, {20, 62}});
  TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
  GArrayHistorico lista;
  ASSERT_TRUE(calculo.ProcessarHistorico(*tabela, &lista, dm->CodigoUsuario(), 987654, 0));
  EXPECT_TRUE(calculo.SemDistanciaLigacao());
  EXPECT_DOUBLE_EQ(calculo.TempoLigacao(), 1.0 / 24);
  EXPECT_EQ(Viagens(lista), "1+2");
}

TEST_F(CalculoViagens, PontosDoContratoDosSetores) {
  ServidorDataBase_Intf::RastreamentoPontosObjeto pontos;
  const auto ponto = [&](double metros, double minutos, int velocidade) {
    auto& p = pontos.Add();
    p.Latitude = static_cast<int32_t>((-23.55 + metros * kMetroLatitude) * 1e6);
    p.Longitude = static_cast<int32_t>(-46.63 * 1e6);
    p.DataHora = kInicio + minutos * kMinuto;
    p.Velocidade = velocidade;
  };
  ponto(900, 70, 40);
  ponto(910, 71, 41);
  TFrmCalculoViagens calculo(dm->RemoteAdapterDB());
  // A track already there starting between the new ones' starts: ordered insertion puts the
  // first new trip before it.
  GArrayHistorico lista;
  cliente::web::GArrayLatLng meio;
  meio.AddPonto(-23.55, -46.63, kInicio + 80 * kMinuto, 0, 0, "", "");
  lista.Add(std::make_unique<cliente::web::GHistorico>(meio, ""));
  ASSERT_TRUE(calculo.AdicionarPontosHistoricoSetores(pontos, &lista, dm->CodigoUsuario(), 7, std::stoi(Operacao()),
                                                      "NVD0007", 2, ""));
  ASSERT_EQ(lista.Count(), 2);
  const auto& nova = *lista.GetItem(0);
  EXPECT_EQ(nova.Pontos.Count(), 2);
  EXPECT_EQ(nova.Opcoes,
            "{add:0,clickable:1, zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,strokeColor:\"blue\"}");
  EXPECT_EQ(nova.Pontos.Items[1].Informacao,
            "<b>3ª Viagem</b><br/>Veículo: <b>NVD0007</b><br/>Data e Hora: <b>" +
                plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", kInicio + 71 * kMinuto) +
                "</b><br/>Velocidade Máxima: <b>41Km/h</b><br/>");
  // "HistCompleto" leaves the balloons out.
  GArrayHistorico completo;
  ASSERT_TRUE(calculo.AdicionarPontosHistoricoSetores(pontos, &completo, dm->CodigoUsuario(), 7, 1, "NVD0007", 0,
                                                      "HistCompleto"));
  EXPECT_EQ(completo.GetItem(0)->Pontos.Items[0].Informacao, "");
  // An empty run: the pacman entry stores one empty track, the sectors' entry refuses it.
  ServidorDataBase_Intf::RastreamentoPontosObjeto vazio;
  GArrayHistorico pacman;
  calculo.AdicionarPontosHistoricoPacman(vazio, &pacman, dm->CodigoUsuario(), 7);
  ASSERT_EQ(pacman.Count(), 1);
  EXPECT_EQ(pacman.GetItem(0)->Pontos.Count(), 0);
  EXPECT_THROW(calculo.AdicionarPontosHistoricoSetores(vazio, &pacman, dm->CodigoUsuario(), 7, 1, "", 0, ""),
               EROException);
}

}  // namespace
