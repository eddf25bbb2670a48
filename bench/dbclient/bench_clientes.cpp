// The database service's stop verification and sector location:
//  - VerificarParadasRastreamento for one vehicle-day (one position a minute, 40 stops at
//    customers and 10 at no known place) against a route of 500 customers, over loopback TCP on a
//    database of the local Firebird server (scripts/database.sh start), beside the stop
//    procedure's own run (all rows fetched on one connection) in the same run;
//  - the point-in-polygon pass of LocalizarSetor over 1,000 sector polygons, points per second
//    with the bounding-box prefilter (GPolygon) beside testing every polygon edge by edge
//    (TArea), in memory.
//
//   bench_clientes [runs=5]
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "componentes/Geo/unAreas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uLocalizacaoSetor.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Day number counted from 1899-12-30, the base Registro adds it to when it stores the positions.
// The queries ask for kDia to kDia + 1, so positions written with another base or day would fall
// outside the window and the stop counts checked in main would fail.
constexpr double kDia = 46000;  // the day of positions
constexpr int kClientes = 500;

// One sector held in two forms built from the same twelve vertices: g is tested with the box
// prefilter, a edge by edge. Both must describe the same outline, because main rejects a run whose
// two hit counts differ.
struct Poligono {
  GPolygon g;
  dbclient::TArea a{0};
};

// 1,000 twelve-sided sectors of about 1 km scattered over a 1-degree square.
std::vector<Poligono> Poligonos() {
  // A fixed seed gives the same sectors on each execution, so hit counts can be compared between
  // executions.
  std::mt19937 r(7);
  std::uniform_real_distribution<double> centro(0, 1), raio(0.004, 0.009);
  std::vector<Poligono> v(1000);
  for (auto& p : v) {
    const double lat = -23 - centro(r), lng = -46 - centro(r);
    struct Ponto {
      int32_t Latitude, Longitude;
    };
    std::vector<Ponto> pts;
    for (int k = 0; k < 12; ++k) {
      // Vertices go round the centre in steps of 30 degrees, each at its own radius, so the
      // outline is irregular but never crosses itself. For k = 3 the vertex lies due north of the
      // centre, 0.004 to 0.009 degrees away.
      const double ang = k * 3.14159265358979 / 6, rr = raio(r);
      pts.push_back({static_cast<int32_t>((lat + rr * std::sin(ang)) * 1e6),
                     static_cast<int32_t>((lng + rr * std::cos(ang)) * 1e6)});
      // Reads back the truncated integer microdegrees rather than lat and lng. With the
      // untruncated values the two outlines would differ by up to a microdegree, and a point close
      // to an edge could count as a hit in one form only.
      p.a.Adicionar(pts.back().Latitude / 1e6, pts.back().Longitude / 1e6);
    }
    p.g = GPolygon(pts, L"");
  }
  return v;
}

// Points per second through every polygon, with or without the box prefilter.
double PontosPorSegundo(const std::vector<Poligono>& ps, bool caixa, size_t& acertos) {
  std::mt19937 r(11);
  std::uniform_real_distribution<double> d(0, 1);
  constexpr int kPontos = 20000;
  std::vector<GLatLng> pontos(kPontos);
  for (auto& p : pontos) {
    p.Lat = -23 - d(r);
    p.Lng = -46 - d(r);
  }
  // The caller's count is overwritten, not added to. Summing the hits also keeps the results of
  // the tests in use, and lets main compare the variants.
  acertos = 0;
  const auto t0 = bench::AgoraNs();
  for (const auto& p : pontos)
    for (const auto& pol : ps) acertos += caixa ? pol.g.Contem(p) : pol.a.Contem(p.Lat, p.Lng);
  return kPontos / ((bench::AgoraNs() - t0) / 1e9);
}

// A connection of the bench's own, apart from the server's. Each method opens its own transaction
// and commits it, so seeded rows are visible to the server's connections once Executar returns.
class Banco {
public:
  explicit Banco(const std::string& texto)
      : fBanco(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto))) {}
  void Executar(const std::string& sql) {
    plataforma::bd::TTransacao t(fBanco);
    plataforma::bd::TComando(t, sql).Executar();
    t.Commit();
  }
  // The stop procedure alone: every row fetched. Answers the rows.
  int Paradas() {
    // Opening the transaction and committing it are part of what main times as the procedure's
    // cost.
    plataforma::bd::TTransacao t(fBanco);
    plataforma::bd::TComando q(t,
                               "SELECT CODIGO, TIPO, DESCRICAO, RAIO, LATITUDE, LONGITUDE, DATAHORA, INTERVALO FROM "
                               "PROCESSAR_PARADAS_RASTREAMENTO(1, 10, :I, :F)");
    q.SetDateTime("I", kDia);
    q.SetDateTime("F", kDia + 1);
    q.Executar();
    int n = 0;
    while (q.Proximo()) ++n;
    t.Commit();
    return n;
  }

private:
  plataforma::bd::TBancoDados fBanco;
};

void Registro(Banco& b) {
  for (const std::string& s : {
           std::string(
               "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', "
               "'F')"),
           std::string("INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES "
                       "(1, 'OPE', 2, 1, 'F')"),
           fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) VALUES "
                       "(1, 'USUARIO', '{}', 1, 1, 'F')",
                       dbclient::HashSenha("Senha de Bancada", 1000)),
           std::string("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OP', 1, 'F')"),
           std::string("INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'T', 1, "
                       "'F')"),
           std::string("INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, "
                       "1, 1)"),
           std::string("INSERT INTO ROTEIROS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
                       "VALUES (70, 'ROTA', 'R', 1, 1, 'F')"),
       })
    b.Executar(s);
  // 500 customers 500 m apart on a line, all on the route.
  for (int c = 1; c <= kClientes; ++c) {
    // Latitudes are in microdegrees: customer 1 is at -23004500 and customer 500 at -25250000, all
    // on one meridian.
    b.Executar(
        fmt::format("INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, "
                    "LONGITUDE, RAIO, APAGADO) VALUES ({0}, 1, 1, 'CLIENTE {0}', {1}, -46000000, 50, 'F')",
                    c, -23000000 - c * 4500));
    b.Executar(
        fmt::format("INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, APAGADO) VALUES "
                    "({0}, 70, {0}, 'F')",
                    c));
  }
  // A day of positions, one a minute: every 24 minutes a 10-minute stop, 40 at customers
  // (every 12th) and 10 far from every one; the last ten cycles moving.
  for (int m = 0; m < 1440; ++m) {
    // 1,440 minutes make 60 cycles of 24. Minutes 14 to 23 of cycles 0 to 49 are the stops; minute
    // 38, for example, is cycle 1, phase 14, and starts the second one.
    const int ciclo = m / 24, fase = m % 24;
    const bool parado = ciclo < 50 && fase >= 14;
    // Ten degrees south is far from every customer. Moving positions keep this latitude too, so
    // there only the speed of 0 or 40 tells a stop from movement.
    int32_t lat = -10000000;
    // Every fifth cycle stays away from customers, leaving 40 of the 50 stops at one. Cycle 1
    // stops at customer 13, latitude -23058480, 20 microdegrees (about 2 m) off its centre. The
    // remainder wraps cycle 42 round to customer 5, and no customer is chosen twice within the 50
    // cycles.
    if (parado && ciclo % 5 != 4) lat = -23000000 - ((ciclo * 12) % kClientes + 1) * 4500 + 20;
    b.Executar(
        fmt::format("INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                    "VELOCIDADE) VALUES ({}, 10, CAST('1899-12-30 00:00:00' AS TIMESTAMP) + {:.10f}, {}, "
                    "-46000000, {})",
                    m + 1, kDia + m / 1440.0, lat, parado ? 0 : 40));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, so the medians always have at least
  // one run.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    // ---- Sector location, in memory ----
    const auto ps = Poligonos();
    std::vector<double> comCaixa, semCaixa, razoes;
    for (int r = 0; r < rodadas; ++r) {
      size_t a1 = 0, a2 = 0;
      const double c = PontosPorSegundo(ps, true, a1), s = PontosPorSegundo(ps, false, a2);
      if (a1 != a2) throw Exception(fmt::format("the two tests disagree: {} and {} hits", a1, a2));
      comCaixa.push_back(c);
      semCaixa.push_back(s);
      // The ratio is taken within each run, where both variants ran back to back; its median need
      // not equal the ratio of the two medians.
      razoes.push_back(c / s);
      fmt::print("run {}: {:.0f} points/s with the box prefilter, {:.0f} testing every polygon ({:.1f}x), {} hits\n",
                 r + 1, c, s, c / s, a1);
    }
    fmt::print(
        "LocalizarSetor over 1,000 polygons: median {:.0f} points/s with the prefilter, {:.0f} without; median "
        "ratio {:.1f}x (goal >= 5x)\n",
        bench::Mediana(comCaixa), bench::Mediana(semCaixa), bench::Mediana(razoes));

    // ---- Stop verification over the remote call, beside the stop procedure ----
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_clientes");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_clientes"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts.
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    Banco b(texto);
    // Seeding comes before the server starts, because the start below waits for the operation
    // loader to finish its reading.
    Registro(b);
    // Declared before dm, so the loop outlives the server that runs on it.
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);
    {
      remoto::Canal canal(
          {.Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 120s, .Tls = teste::TlsTeste()});
      sdb::TServiceLogin_Proxy login(canal);
      sdb::TServidorDB_Proxy db(canal);
      if (!login.Login("USUARIO%BANCADA", "Senha de Bancada", "EMPRESA1")) throw Exception("login refused");
      sdb::ListaCodigo rota;
      rota.Add(70);
      // Checks on every call, timed ones included, that exactly the 40 customers with a stop come
      // back as visited. A wrong answer ends the bench instead of being measured as a fast one.
      auto verificar = [&] {
        auto r = db.VerificarParadasRastreamento(1, 10, kDia, kDia + 1, "R", &rota);
        if (!r || !r->ListaVisitadosOk || r->ListaVisitadosOk->GetCount() != 40)
          throw Exception("unexpected stop verification");
        return r->ListaNaoVisitados->GetCount();
      };
      // An untimed call of each side first, so neither first-use cost lands in run 1. The
      // procedure must answer 50 rows: the 40 stops at customers plus the 10 elsewhere.
      verificar();
      if (b.Paradas() != 50) throw Exception("unexpected stops");
      std::vector<double> servico, procedimento, razao;
      for (int r = 0; r < rodadas; ++r) {
        const auto t0 = bench::AgoraNs();
        const int naoVisitados = verificar();
        const double ms = (bench::AgoraNs() - t0) / 1e6;
        const auto t1 = bench::AgoraNs();
        b.Paradas();
        const double msProc = (bench::AgoraNs() - t1) / 1e6;
        servico.push_back(ms);
        procedimento.push_back(msProc);
        // With 30 ms for the service and 25 ms for the procedure this is 1.2, within the printed
        // goal. Goals are only printed; missing one does not change the exit code.
        razao.push_back(ms / msProc);
        fmt::print(
            "run {}: VerificarParadasRastreamento {:.1f} ms ({} planned not visited), the stop procedure "
            "alone {:.1f} ms ({:.2f}x)\n",
            r + 1, ms, naoVisitados, msProc, ms / msProc);
      }
      fmt::print(
          "VerificarParadasRastreamento, one vehicle-day against 500 customers: median {:.1f} ms beside the "
          "procedure's {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
          bench::Mediana(servico), bench::Mediana(procedimento), bench::Mediana(razao));
    }
    // The channel's block has ended by now, so the client is gone before the server is stopped
    // through the loop, where it was also started.
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_clientes: {}\n", e.what());
    return 1;
  }
  return 0;
}
