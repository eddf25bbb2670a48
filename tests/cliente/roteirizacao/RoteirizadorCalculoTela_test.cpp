// The route calculation window against the process's shared PonteCliente (demonstration database,
// loopback, Qt offscreen), as OPERADOR: the planner's stop rows of seeded itineraries whose every
// pair is in the server's distance cache, so neither the route page nor the map service is asked.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWebEnginePage>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/roteirizacao/unRoteirizadorCalculo.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRoteirizadorCalculo;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// A customer of the demonstration company at its own place.
std::string Cliente(int codigo) {
  return fmt::format(
      "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
      "VALUES ({0}, 1, 'CALCULO {0}', {1}, {2}, 'F') MATCHING (CODIGO)",
      codigo, -23500000 - (codigo - 8400) * 1000, -46600000 - (codigo - 8400) * 700);
}
// A stop row of an itinerary for a customer (or a derived point without one), all day open.
std::string Parada(int codigo, int itinerario, int posicao, int cliente, const char* tipo = "C") {
  return fmt::format(
      "EXECUTE BLOCK AS BEGIN DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGO = {0}; "
      "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO, "
      "TIPO_PONTO, CODIGOCLIENTE, LATITUDE, LONGITUDE, JANELA_INICIO, JANELA_TERMINO, PERMANENCIA, COR) "
      "SELECT {0}, {1}, {2}, 'PARADA {0}', '{3}', {4}, C.LATITUDE, C.LONGITUDE, TIMESTAMP '2026-02-10 00:00:00', "
      "TIMESTAMP '2026-02-10 23:59:00', 0, 'green' FROM CLIENTES C WHERE C.CODIGO = {5}; END",
      codigo, itinerario, posicao, tipo, cliente > 0 ? std::to_string(cliente) : "NULL", cliente > 0 ? cliente : 8415);
}
std::string Itinerario(int codigo, const char* descricao) {
  return fmt::format(
      "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, ROTEIRIZADO, CODIGOVEICULO, CODIGOOPERACAO, "
      "TIPO_ITINERARIO, DATA, APAGADO) VALUES ({0}, '{1}', 'F', 8410, 1, 'D', DATE '2026-02-10', 'F') "
      "MATCHING (CODIGO)",
      codigo, descricao);
}
// Every ordered pair of customers from..to cached: `distancia` km for the pairs `curtos` lists
// (origin, destination), else 5 km plus a little by the pair; `tempo` s each (0: not known).
std::string Cache(int de, int ate, int tempo, const std::string& curtos) {
  return fmt::format(
      "EXECUTE BLOCK AS DECLARE I INTEGER; DECLARE J INTEGER; BEGIN "
      "DELETE FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM BETWEEN {0} AND {1}; "
      "I = {0}; WHILE (I <= {1}) DO BEGIN J = {0}; WHILE (J <= {1}) DO BEGIN "
      "IF (I <> J) THEN INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, "
      "TIPO_DESTINO, DISTANCIA, TEMPO) VALUES (NEXT VALUE FOR GEN_ROTERIZACAO_DISTANCIA, :I, 'C', :J, 'C', "
      "IIF(POSITION(('|' || :I || '-' || :J || '|') IN '{3}') > 0, 1, 5 + MOD(:I * 7 + :J * 13, 40)), {2}); "
      "J = J + 1; END I = I + 1; END END",
      de, ate, tempo, curtos);
}

// The map gateway of the process's shared server, on loopback.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

class RoteirizadorCalculoTela : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_roteirizador_calculo"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat");
    std::vector<std::string> c;
    for (int i = 8415; i <= 8448; ++i) c.push_back(Cliente(i));
    for (int i = 8500; i < 8562; ++i) c.push_back(Cliente(i));
    for (int i : {8600, 8601, 8602, 8603, 8610, 8611, 8612, 8613, 8620, 8621, 8622, 8623}) c.push_back(Cliente(i));
    const std::vector<std::string> resto{
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
        "CONSUMOMEDIO, VELOCIDADEMEDIA, APAGADO) VALUES (8410, 'CALCULO', 'CAL8410', 1, 1, 'C84', 8, 60, 'F') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
        "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (8410, 1, 8410, NULL, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (8410, 2, 1) MATCHING (CODIGO)",
        // Start 8415, stops 8422 and 8431, arrival 8416, one kilometre apart in that order; a wait
        // point an earlier calculation left before the arrival.
        Itinerario(8420, "CALCULO QUATRO"),
        Parada(8415, 8420, 0, 8415),
        Parada(8431, 8420, 1, 8431),
        Parada(8422, 8420, 2, 8422),
        Parada(8440, 8420, 3, 0, "DD"),
        Parada(8416, 8420, 4, 8416),
        Cache(8415, 8431, 600, "|8415-8422|8422-8431|8431-8416|"),
        // The same four places with the times unknown, for the speed table.
        Itinerario(8421, "CALCULO SEM TEMPO"),
        Parada(8445, 8421, 0, 8445),
        Parada(8446, 8421, 1, 8446),
        Parada(8447, 8421, 2, 8447),
        Parada(8448, 8421, 3, 8448),
        Cache(8445, 8448, 0, ""),
        // Stops 8442 and 8443 at the very same place, the pairs between them not cached.
        "UPDATE CLIENTES SET LATITUDE = -23542000, LONGITUDE = -46629400 WHERE CODIGO IN (8442, 8443)",
        Cache(8435, 8444, 600, ""),
        "DELETE FROM ROTERIZACAO_DISTANCIA WHERE (CODIGO_ORIGEM = 8442 AND CODIGO_DESTINO = 8443) OR "
        "(CODIGO_ORIGEM = 8443 AND CODIGO_DESTINO = 8442) OR (CODIGO_ORIGEM = 8436 AND CODIGO_DESTINO = 8437)",
        Itinerario(8423, "CALCULO MESMO LUGAR"),
        Parada(8441, 8423, 0, 8441),
        Parada(8442, 8423, 1, 8442),
        Parada(8443, 8423, 2, 8443),
        Parada(8444, 8423, 3, 8444),
        // One pair (8436 to 8437) the cache lacks: the map service is asked (its gateway on loopback).
        Itinerario(8424, "CALCULO FALTA UM"),
        Parada(8435, 8424, 0, 8435),
        Parada(8436, 8424, 1, 8436),
        Parada(8437, 8424, 2, 8437),
        Parada(8438, 8424, 3, 8438),
        // Five of twelve pairs missing, for the route page; another itinerary with one.
        Itinerario(8426, "CALCULO PAGINA"),
        Parada(8600, 8426, 0, 8600),
        Parada(8601, 8426, 1, 8601),
        Parada(8602, 8426, 2, 8602),
        Parada(8603, 8426, 3, 8603),
        Itinerario(8427, "CALCULO PAGINA ZERO"),
        Parada(8610, 8427, 0, 8610),
        Parada(8611, 8427, 1, 8611),
        Parada(8612, 8427, 2, 8612),
        Parada(8613, 8427, 3, 8613),
        // One pair missing, whose first request the page leaves unanswered.
        Itinerario(8428, "CALCULO PAGINA MUDA"),
        Parada(8620, 8428, 0, 8620),
        Parada(8621, 8428, 1, 8621),
        Parada(8622, 8428, 2, 8622),
        Parada(8623, 8428, 3, 8623),
        // Sixty stops: a search far longer than the test waits for.
        Itinerario(8422, "CALCULO LONGO"),
    };
    c.insert(c.end(), resto.begin(), resto.end());
    for (int i = 8500; i < 8562; ++i) c.push_back(Parada(i, 8422, i - 8500, i));
    c.push_back(Cache(8500, 8561, 300, ""));
    c.push_back(Cache(8600, 8613, 600, ""));
    c.push_back(Cache(8620, 8623, 600, ""));
    c.push_back(
        "DELETE FROM ROTERIZACAO_DISTANCIA WHERE (CODIGO_ORIGEM = 8600 AND CODIGO_DESTINO = 8601) OR "
        "(CODIGO_ORIGEM = 8600 AND CODIGO_DESTINO = 8602) OR (CODIGO_ORIGEM = 8601 AND CODIGO_DESTINO = 8603) OR "
        "(CODIGO_ORIGEM = 8602 AND CODIGO_DESTINO = 8601) OR (CODIGO_ORIGEM = 8603 AND CODIGO_DESTINO = 8600) OR "
        "(CODIGO_ORIGEM = 8611 AND CODIGO_DESTINO = 8612)");
    for (const auto& s : c) Executar(s);
  }
  // The built route pages, for the hidden page of the operations that use it.
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("WebGoogle", "Host", NORVALE_PASTA_PAGINAS);
    dat.GravarTexto("WebGoogle", "Utiliza", "S");
  }
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Iniciar("OPERADOR"));
  }

  std::unique_ptr<tabelas::Tabela> Paradas(int itinerario) {
    auto t = std::make_unique<tabelas::Tabela>("Roteirizador.Clientes", cliente::parceiros::Fonte());
    t->DefinirParametro("CODIGOVEICULOITINERARIO", itinerario);
    t->Abrir();
    return t;
  }
  std::unique_ptr<TfrmRoteirizadorCalculo> Janela(tabelas::Tabela& paradas, int filhos = 3, int nos = 2) {
    // Departure 06:00 of the itinerary's day, back within ten days.
    const TDateTime dia = 46063;  // 10/02/2026
    auto j = std::make_unique<TfrmRoteirizadorCalculo>(programa.Principal.get(), *programa.DM, paradas, dia + 0.25,
                                                       dia + 10.25, dia, false, 1.0, matriz);
    j->TempoMaximoEspera = 30.0 / 1440;
    j->TempoTolerancia = 5.0 / 1440;
    j->MaxFilhosPesquisados = filhos;
    j->MaxNosPesquisados = nos;
    j->TabelaVelocidades = &velocidades;
    return j;
  }
  void SetUpVelocidades(std::initializer_list<std::pair<int, int>> faixas) {
    auto campo = [](const char* nome) {
      tabelas::DefCampo c;
      c.Nome = nome;
      c.Tipo = tabelas::TipoCampo::Inteiro;
      return c;
    };
    velocidades.CriarLocal({campo("DISTANCIA_PERCORRIDA"), campo("VELOCIDADE_MEDIA")});
    for (auto [d, v] : faixas) {
      velocidades.Acrescentar();
      velocidades.DefinirValor("DISTANCIA_PERCORRIDA", d);
      velocidades.DefinirValor("VELOCIDADE_MEDIA", v);
      velocidades.Gravar();
    }
  }

  ServidorDataBase_Intf::ListaPontosRoterizado matriz;
  tabelas::Tabela velocidades;
};
TESTE_CLI_COMPARTILHADA(RoteirizadorCalculoTela);

TEST_F(RoteirizadorCalculoTela, MatrizDoCacheOrdenaSemPedirNada) {
  auto paradas = Paradas(8420);
  ASSERT_EQ(paradas->QuantidadeRegistros(), 5);
  SetUpVelocidades({{10, 30}});
  auto j = Janela(*paradas);
  EXPECT_EQ(j->windowTitle(), "Roteirizador");
  // The lists offer the two stops, not the bases nor the wait point.
  EXPECT_EQ(j->cbxOrdernado->count(), 2);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) j->grab().save(QString(pasta) + "/roteirizador_calculo.png");

  j->btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j->result() == QDialog::Accepted; }, 30s)) << j->lblProgresso->text().toStdString();
  // The wait point is gone from the planner's rows; the route follows the one-kilometre legs.
  EXPECT_FALSE(paradas->Localizar("CODIGO", {tabelas::Valor(8440)}));
  EXPECT_EQ(j->RotaCalculada, "8415*0;8422*0;8431*0;8416*0");
  EXPECT_TRUE(j->PedidosPagina().empty());
  EXPECT_EQ(j->PedidosServico(), 0);
  // The planner keeps the whole matrix: four points, three neighbours each.
  ASSERT_EQ(matriz.GetCount(), 4);
  for (int i = 0; i < matriz.GetCount(); ++i) EXPECT_EQ(matriz.GetItems(i)->GetListaVizinhos().GetCount(), 3);
}

TEST_F(RoteirizadorCalculoTela, PosicaoFixadaAposOInicio) {
  auto paradas = Paradas(8420);
  SetUpVelocidades({{10, 30}});
  auto j = Janela(*paradas);
  // 8431 fixed right after the start, whatever the distances say.
  j->cbxOrdernado->setCurrentIndex(j->cbxOrdernado->findData(8431));
  j->btnInserirClick();
  ASSERT_EQ(j->Ordenados().size(), 1u);
  EXPECT_EQ(j->cbxOrdernado->findData(8431), -1);
  EXPECT_EQ(j->CbxOrdernadoFim->findData(8431), -1);
  j->btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j->result() == QDialog::Accepted; }, 30s));
  EXPECT_EQ(j->RotaCalculada, "8415*0;8431*0;8422*0;8416*0");
}

TEST_F(RoteirizadorCalculoTela, PosicaoFixadaAntesDoDestino) {
  auto paradas = Paradas(8420);
  SetUpVelocidades({{10, 30}});
  auto j = Janela(*paradas);
  // 8422 fixed right before the arrival; removing a fixed stop asks first and offers it again.
  j->CbxOrdernadoFim->setCurrentIndex(j->CbxOrdernadoFim->findData(8431));
  j->BtnInserirFimClick();
  {
    TRespondedor r({"&Sim"});
    j->BtnApagarFimClick();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja retirar o cliente da posição atual?"});
  }
  EXPECT_TRUE(j->OrdenadosFim().empty());
  EXPECT_NE(j->cbxOrdernado->findData(8431), -1);
  j->CbxOrdernadoFim->setCurrentIndex(j->CbxOrdernadoFim->findData(8422));
  j->BtnInserirFimClick();
  j->btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j->result() == QDialog::Accepted; }, 30s));
  EXPECT_EQ(j->RotaCalculada, "8415*0;8431*0;8422*0;8416*0");
}

TEST_F(RoteirizadorCalculoTela, SemFaixaDeVelocidadeUsavelNaoBusca) {
  auto paradas = Paradas(8421);
  // Times missing from the cache and only a band of speed 0: a message and no search.
  SetUpVelocidades({{100, 0}});
  auto j = Janela(*paradas);
  TRespondedor r;
  j->btnIniciarClick();
  ASSERT_EQ(r.Textos().size(), 1);
  EXPECT_FALSE(r.Textos()[0].isEmpty());
  EXPECT_NE(j->result(), QDialog::Accepted);
  EXPECT_FALSE(j->BuscaEmAndamento());
  EXPECT_TRUE(j->RotaCalculada.empty());
  EXPECT_EQ(j->PedidosServico(), 0);
}

TEST_F(RoteirizadorCalculoTela, MesmoLugarSemPedidoAoServico) {
  auto paradas = Paradas(8423);
  SetUpVelocidades({{10, 30}});
  auto j = Janela(*paradas);
  j->btnIniciarClick();
  // Two stops at the same place are 0 km apart without asking; they are never consecutive, so
  // the search ends without a route.
  ASSERT_TRUE(Aguardar([&] { return j->result() == QDialog::Accepted; }, 30s));
  EXPECT_EQ(j->PedidosServico(), 0);
  EXPECT_TRUE(j->RotaCalculada.empty());
  bool zero = false;
  for (int i = 0; i < matriz.GetCount(); ++i) {
    const auto* l = matriz.GetItems(i);
    for (int k = 0; k < l->GetListaVizinhos().GetCount(); ++k) {
      const auto* v = l->GetListaVizinhos().GetItems(k);
      if (l->Chave == 8442 && v->Chave == 8443) zero = v->Distancia == 0;
    }
  }
  EXPECT_TRUE(zero);
}

constexpr const char* kSemPar =
    "DELETE FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8436 AND CODIGO_DESTINO = 8437";

TEST_F(RoteirizadorCalculoTela, ServicoCompletaOParEGuardaNoCache) {
  Executar(kSemPar);
  Gateway().Responder("Dis", "12.5");
  const size_t antes = Gateway().Pedidos().size();
  auto paradas = Paradas(8424);
  SetUpVelocidades({{10, 30}, {50, 60}});
  auto j = Janela(*paradas);
  j->btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j->result() == QDialog::Accepted; }, 30s));
  EXPECT_EQ(j->PedidosServico(), 1);
  const auto pedidos = Gateway().Pedidos();
  ASSERT_EQ(pedidos.size(), antes + 1);
  EXPECT_EQ(pedidos.back().Codigo, "Dis");
  // The learnt pair is in the cache and in the planner's matrix, its time unknown in both: each
  // calculation takes it from the speed table of the moment.
  EXPECT_EQ(Texto("SELECT CAST(DISTANCIA * 10 AS INTEGER) || ';' || CAST(TEMPO AS INTEGER) FROM "
                  "ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8436 AND CODIGO_DESTINO = 8437"),
            "125;0");
  bool achou = false;
  for (int i = 0; i < matriz.GetCount(); ++i) {
    const auto* l = matriz.GetItems(i);
    for (int k = 0; k < l->GetListaVizinhos().GetCount(); ++k) {
      const auto* v = l->GetListaVizinhos().GetItems(k);
      if (l->Chave == 8436 && v->Chave == 8437) {
        achou = true;
        EXPECT_DOUBLE_EQ(v->Distancia, 12.5);
        EXPECT_EQ(v->Tempo, 0);
      }
    }
  }
  EXPECT_TRUE(achou);
  EXPECT_FALSE(j->RotaCalculada.empty());
}

TEST_F(RoteirizadorCalculoTela, FalhaDoServicoNaoBusca) {
  Executar(kSemPar);
  Gateway().Responder("Dis", "E:sem rota");
  auto paradas = Paradas(8424);
  SetUpVelocidades({{10, 30}});
  auto j = Janela(*paradas);
  TRespondedor r;
  j->btnIniciarClick();
  // The one missing pair asked of the map service, which fails: the message, and no search.
  ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }, 30s));
  EXPECT_EQ(r.Textos(), QStringList{"Houve uma falha na roteirização. Por favor tente novamente."});
  EXPECT_EQ(j->PedidosServico(), 1);
  EXPECT_FALSE(j->BuscaEmAndamento());
  EXPECT_NE(j->result(), QDialog::Accepted);
  EXPECT_TRUE(j->RotaCalculada.empty());
}

// A route of the gateway: one step of `metros` and `segundos`, then the arrival.
std::string RotaGateway(int metros, int segundos) {
  return fmt::format(
      R"([{{"instrucao": "Siga", "tipo": "R", "metros": {}, "segundos": {}, latS: -23.5, lonS: -46.6, latV: -23.5, )"
      R"(lonV: -46.6}},{{"instrucao": "Fim", "tipo": "D", "metros": 0, "segundos": 0, latS: -23.51, lonS: -46.6, )"
      R"(latV: -23.51, lonV: -46.6}}])",
      metros, segundos);
}

TEST_F(RoteirizadorCalculoTela, PaginaCompletaOsCincoParesQueFaltam) {
  Gateway().Responder("Rot", RotaGateway(1500, 120));
  const size_t antes = Gateway().Pedidos().size();
  auto paradas = Paradas(8426);
  SetUpVelocidades({{10, 30}});
  const TDateTime dia = 46063;
  TfrmRoteirizadorCalculo j(programa.Principal.get(), *programa.DM, *paradas, dia + 0.25, dia + 10.25, dia, true, 1.0,
                            matriz);
  j.TabelaVelocidades = &velocidades;
  ASSERT_TRUE(j.wbGoogle);
  // "Iniciar" waits for the page.
  ASSERT_TRUE(Aguardar([&] { return j.btnIniciar->isEnabled(); }, 60s));
  j.btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j.result() == QDialog::Accepted; }, 60s)) << j.lblProgresso->text().toStdString();
  // One request per missing pair, each answered and stored; the elapsed time shown.
  EXPECT_EQ(j.PedidosPagina().size(), 5u);
  EXPECT_EQ(j.PedidosServico(), 0);
  size_t rotas = 0;
  const auto pedidos = Gateway().Pedidos();
  for (size_t i = antes; i < pedidos.size(); ++i) rotas += pedidos[i].Codigo == "Rot";
  EXPECT_EQ(rotas, 5u);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM BETWEEN 8600 AND 8603 AND "
                  "CODIGO_DESTINO BETWEEN 8600 AND 8603 AND DISTANCIA = 1.5 AND TEMPO = 120"),
            "5");
  EXPECT_TRUE(j.lblTempoCalculado->text().startsWith("Tempo de cálculo: "))
      << j.lblTempoCalculado->text().toStdString();
  EXPECT_FALSE(j.RotaCalculada.empty());
}

TEST_F(RoteirizadorCalculoTela, PedidoQueAPaginaNaoRespondeEPedidoDeNovo) {
  Executar("DELETE FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8621 AND CODIGO_DESTINO = 8622");
  Gateway().Responder("Rot", RotaGateway(1500, 120));
  const size_t antes = Gateway().Pedidos().size();
  auto paradas = Paradas(8428);
  SetUpVelocidades({{10, 30}});
  const TDateTime dia = 46063;
  TfrmRoteirizadorCalculo j(programa.Principal.get(), *programa.DM, *paradas, dia + 0.25, dia + 10.25, dia, true, 1.0,
                            matriz);
  j.TabelaVelocidades = &velocidades;
  ASSERT_TRUE(j.wbGoogle);
  ASSERT_TRUE(Aguardar([&] { return j.btnIniciar->isEnabled(); }, 60s));
  // The page loses the first request: it neither searches nor answers.
  bool trocada = false;
  j.wbGoogle->page()->runJavaScript(
      "(function () { const f = NorvaleMapa.funcao('roteirizarResumo'); let n = 0;"
      " NorvaleMapa.registrar('roteirizarResumo', function () { return n++ === 0 ? true : f.apply(this, arguments); });"
      " return true; })()",
      [&](const QVariant& v) { trocada = v.toBool(); });
  ASSERT_TRUE(Aguardar([&] { return trocada; }, 10s));
  j.btnIniciarClick();
  // The supervisor asks the same pair again after its ten seconds; that answer completes the matrix.
  ASSERT_TRUE(Aguardar([&] { return j.result() == QDialog::Accepted; }, 45s)) << j.lblProgresso->text().toStdString();
  ASSERT_EQ(j.PedidosPagina().size(), 2u);
  EXPECT_EQ(j.PedidosPagina()[0], j.PedidosPagina()[1]);
  size_t rotas = 0;
  const auto pedidos = Gateway().Pedidos();
  for (size_t i = antes; i < pedidos.size(); ++i) rotas += pedidos[i].Codigo == "Rot";
  EXPECT_EQ(rotas, 1u);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8621 AND CODIGO_DESTINO = 8622 "
                  "AND DISTANCIA = 1.5 AND TEMPO = 120"),
            "1");
  EXPECT_FALSE(j.RotaCalculada.empty());
}

TEST_F(RoteirizadorCalculoTela, PaginaComZeroMetrosEntreLugaresDiferentesFalha) {
  Executar("DELETE FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8611 AND CODIGO_DESTINO = 8612");
  Gateway().Responder("Rot", RotaGateway(0, 120));
  auto paradas = Paradas(8427);
  SetUpVelocidades({{10, 30}});
  const TDateTime dia = 46063;
  TfrmRoteirizadorCalculo j(programa.Principal.get(), *programa.DM, *paradas, dia + 0.25, dia + 10.25, dia, true, 1.0,
                            matriz);
  j.TabelaVelocidades = &velocidades;
  ASSERT_TRUE(Aguardar([&] { return j.btnIniciar->isEnabled(); }, 60s));
  TRespondedor r;
  j.btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }, 30s));
  EXPECT_TRUE(r.Textos()[0].startsWith("Houve uma falha na roteirização do trecho!")) << r.Textos()[0].toStdString();
  EXPECT_FALSE(j.BuscaEmAndamento());
  EXPECT_NE(j.result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM = 8611 AND CODIGO_DESTINO = 8612"),
            "0");
  j.btnAbortarClick();
}

TEST_F(RoteirizadorCalculoTela, AbortarDuranteABuscaEFecharNaoDeixaNada) {
  auto paradas = Paradas(8422);
  ASSERT_EQ(paradas->QuantidadeRegistros(), 62);
  SetUpVelocidades({{10, 30}});
  // Wide limits: sixty stops take far longer than this test.
  auto j = Janela(*paradas, 12, 12);
  j->btnIniciarClick();
  ASSERT_TRUE(Aguardar([&] { return j->BuscaEmAndamento(); }, 30s));
  j->btnAbortarClick();
  EXPECT_TRUE(j->Abortado());
  EXPECT_EQ(j->result(), QDialog::Rejected);
  // The stop request ends the thread's work without waiting for the window's release.
  EXPECT_TRUE(Aguardar([&] { return j->BuscaConcluida(); }, 5s));
  EXPECT_TRUE(j->RotaCalculada.empty());
  // Freed at once: the thread is joined, nothing comes after.
  QPointer<TfrmRoteirizadorCalculo> guarda(j.get());
  j.reset();
  EXPECT_TRUE(guarda.isNull());
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace
