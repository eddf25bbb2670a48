// The route calculation window over 30 points whose 870 pairs are all in the distance cache, from
// "Iniciar" to the search's start (the derived rows looked for, the search built, the server's
// matrix asked and read, the earlier pairs taken, the times filled, the thread started), beside
// the bare Roterizar call of the same points in the same run. Against PonteCliente in this process
// (loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen).
//
//   bench_roteirizador_calculo [runs=7]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/roteirizacao/unRoteirizadorCalculo.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

// 30 points give 30 * 29 = 870 ordered pairs, and the seed below writes a cached row for each of
// them.
constexpr int kPontos = 30;
constexpr int kPrimeiro = 9000;  // customers kPrimeiro .. kPrimeiro + kPontos - 1
const std::string kSenha = "bancada-calculo";

// The customer rows, the stop rows and the bare request all take their coordinates from these two
// functions, so the three always describe the same places.
int32_t Latitude(int i) { return -23500000 - i * 1300; }
// Scatters the points east and west instead of in a line. 7919 leaves 14 when divided by 31, so i
// = 1, 2, 3 give 14, 28, 11 steps of 900. As 31 is prime, no two of the 30 points share a
// longitude.
int32_t Longitude(int i) { return -46600000 - (i * 7919 % 31) * 900; }

// The planner's stop rows as the window reads them: the first and the last the bases.
void PreencherParadas(tabelas::Tabela& t) {
  auto campo = [](const char* nome, tabelas::TipoCampo tipo) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    return c;
  };
  using TC = tabelas::TipoCampo;
  // A local table with its fields declared by hand. Each field written in the loop below has to be
  // declared here first.
  t.CriarLocal({campo("CODIGO", TC::Inteiro), campo("POSICAO", TC::Inteiro), campo("TIPO_PONTO", TC::Texto),
                campo("DESCRICAO", TC::Texto), campo("CODIGOCLIENTE", TC::Inteiro), campo("LATITUDE", TC::Inteiro),
                campo("LONGITUDE", TC::Inteiro), campo("JANELA_INICIO", TC::DataHora),
                campo("JANELA_TERMINO", TC::DataHora), campo("PERMANENCIA", TC::Decimal)});
  for (int i = 0; i < kPontos; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", kPrimeiro + i);
    t.DefinirValor("POSICAO", i);
    // The same type as the 'C' of the cached pairs; together with the customer code it is what
    // ties a stop to its rows in the distance cache.
    t.DefinirValor("TIPO_PONTO", "C");
    t.DefinirValor("DESCRICAO", fmt::format("CLIENTE {}", i));
    t.DefinirValor("CODIGOCLIENTE", kPrimeiro + i);
    t.DefinirValor("LATITUDE", Latitude(i));
    t.DefinirValor("LONGITUDE", Longitude(i));
    // Hours are fractions of a day: 0 to 0.999 runs from midnight to about 23:58, so the windows
    // hardly limit the order of the stops. The stay below is 10 minutes.
    t.DefinirValor("JANELA_INICIO", 0.0);
    t.DefinirValor("JANELA_TERMINO", 0.999);
    t.DefinirValor("PERMANENCIA", 10.0 / 1440);
    t.Gravar();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_roteirizador_calculo", kSenha);
    // All the customers go in as one block, so a single statement is sent however many points
    // there are.
    std::string sql = "EXECUTE BLOCK AS BEGIN ";
    for (int i = 0; i < kPontos; ++i)
      sql += fmt::format(
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) VALUES ({}, 1, "
          "'CLIENTE {}', {}, {}, 'F'); ",
          kPrimeiro + i, i, Latitude(i), Longitude(i));
    sql += "END";
    bancada::ExecutarSql(b.Texto, sql);
    // Every ordered pair: a distance and a time.
    bancada::ExecutarSql(
        b.Texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER; DECLARE J INTEGER; BEGIN I = {0}; "
                             "WHILE (I < {1}) DO BEGIN J = {0}; WHILE (J < {1}) DO BEGIN IF (I <> J) THEN "
                             "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, "
                             "TIPO_DESTINO, DISTANCIA, TEMPO) VALUES (NEXT VALUE FOR GEN_ROTERIZACAO_DISTANCIA, :I, "
                             "'C', :J, 'C', 1 + MOD(:I * 7 + :J * 13, 40), 60 + MOD(:I * 11 + :J * 3, 900)); "
                             "J = J + 1; END I = I + 1; END END",
                             kPrimeiro, kPrimeiro + kPontos));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The request of the bare call: the same points, end base first as the window asks.
    sdb::ListaPontos consulta;
    // Swaps the two ends and keeps the rest: k = 0 takes point 29, k = 29 takes point 0, and k = 5
    // takes point 5. The list still holds each point once.
    for (int k = 0; k < kPontos; ++k) {
      const int i = k == 0 ? kPontos - 1 : k == kPontos - 1 ? 0 : k;
      auto& p = consulta.Add();
      p.Chave = kPrimeiro + i;
      p.Codigo = kPrimeiro + i;
      p.Tipo = sdb::TipoPontoRoterizacao_Cliente;
      p.Latitude = Latitude(i);
      p.Longitude = Longitude(i);
    }

    // Made outside the loop because each run's window is handed only a pointer to it; it must
    // outlive all of them. Its single row is all the speed data they get.
    tabelas::Tabela velocidades;
    {
      tabelas::DefCampo d, v;
      d.Nome = "DISTANCIA_PERCORRIDA";
      d.Tipo = tabelas::TipoCampo::Inteiro;
      v.Nome = "VELOCIDADE_MEDIA";
      v.Tipo = tabelas::TipoCampo::Inteiro;
      velocidades.CriarLocal({d, v});
      velocidades.Acrescentar();
      velocidades.DefinirValor("DISTANCIA_PERCORRIDA", 100);
      velocidades.DefinirValor("VELOCIDADE_MEDIA", 40);
      velocidades.Gravar();
    }

    std::vector<double> tJanela, tBare, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // The bare call.
      const auto b0 = Relogio::now();
      // The bare call comes first in every run, so whatever the server warms up on the first
      // request is paid here and not by the window.
      auto m = dm->ServidorMapLink().Roterizar(&consulta, "bench");
      const auto b1 = Relogio::now();
      // A null or short answer would make the bare time meaningless, so it stops the program
      // instead of entering the medians.
      if (!m || m->GetCount() != kPontos) throw Exception("the matrix lacks points");

      // The window, from "Iniciar" to the search started.
      tabelas::Tabela paradas;
      // The stops, the matrix and the window are made anew in each run, so the window can't find
      // results left by the run before. The first two are declared ahead of the window and so
      // outlive it.
      PreencherParadas(paradas);
      sdb::ListaPontosRoterizado matriz;
      const TDateTime dia = 46063;
      // Day fractions again: the span runs from 06:00 on dia to 06:00 ten days later.
      auto j = std::make_unique<cliente::TfrmRoteirizadorCalculo>(nullptr, *dm, paradas, dia + 0.25, dia + 10.25, dia,
                                                                  false, 1.0, matriz);
      // The speed table and the two limits, 30 and 5 minutes as fractions of a day, are set before
      // the click so that they are in place when the calculation begins.
      j->TabelaVelocidades = &velocidades;
      j->TempoMaximoEspera = 30.0 / 1440;
      j->TempoTolerancia = 5.0 / 1440;
      const auto j0 = Relogio::now();
      // The handler is called directly, with no button event in between, so the span is exactly
      // this call: it returns once the search has been started.
      j->btnIniciarClick();
      const auto j1 = Relogio::now();
      // The search runs on its own thread and may already be over by this check, so either state
      // counts as started.
      if (!j->BuscaEmAndamento() && !j->BuscaConcluida()) throw Exception("the search did not start");
      // Both must be zero: a pair asked of the service or the page would mean the cache missed it,
      // and the time would include that request.
      if (j->PedidosServico() != 0 || !j->PedidosPagina().empty()) throw Exception("a pair was asked");
      // The window fills the matrix passed to its constructor; a full count shows that it did the
      // same fetch as the bare call.
      if (matriz.GetCount() != kPontos) throw Exception("the window's matrix lacks points");
      // The search may still be running here. It is aborted before the window is destroyed, so it
      // doesn't take processor time from the next run's measurements.
      j->btnAbortarClick();
      j.reset();
      QCoreApplication::processEvents();

      const double ms = std::chrono::duration<double, std::milli>(j1 - j0).count();
      const double msBare = std::chrono::duration<double, std::milli>(b1 - b0).count();
      tJanela.push_back(ms);
      tBare.push_back(msBare);
      // Each ratio sets the window against the bare call of its own run, so a slow moment of the
      // machine tends to touch both.
      razoes.push_back(ms / msBare);
      fmt::print("run {}: \"Iniciar\" to the search's start {:.2f} ms, bare Roterizar {:.2f} ms ({:.2f}x)\n", r + 1, ms,
                 msBare, ms / msBare);
    }
    fmt::print(
        "{} points, {} pairs cached: \"Iniciar\" to the search's start median {:.2f} ms, bare Roterizar {:.2f} ms; "
        "median ratio {:.2f}x (goal <= 1.5x)\n",
        kPontos, kPontos * (kPontos - 1), bench::Mediana(tJanela), bench::Mediana(tBare), bench::Mediana(razoes));
    // Taken down from the client's side inwards: the shared services, the data module, and then
    // the bridge, stopped through the loop it was started with.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_roteirizador_calculo: {}\n", e.what());
    // A failed check in any run ends here with code 1 and without the median line, so a bad run
    // can't be mistaken for a result.
    return 1;
  }
  return 0;
}
