// The report service's vehicle-visits report (MontarRelatorioVeiculosPeriodo) over loopback TCP on
// a database of the local Firebird server (scripts/database.sh start): 20 vehicles over one day,
// each with 2,880 positions (one every 30 s) and 50 alarms (20 stops at customers as entry and exit
// pairs, 10 speed alarms), an operation of 200 customers, 50 of them planned in the vehicles' area.
// The call's rows per second (positions and alarm rows read) are quoted beside the rows per second
// of a raw select of the same rows (the same statements and parameters on one connection, every
// row read to the end) in the same run; the goal is at least 50%. The process's peak resident
// memory (server and client live in it) is reported before and after the calls.
//
// The answer of all 20 vehicles (about 4.7 MB) is past the application server's 2 MiB frame
// limit, which ends such a call with a clear error; the day of the 20 vehicles is therefore asked
// in 5 calls of 4 vehicles, as a client has to, and timed as a whole.
//
//   bench_relatorio_veiculos [runs=7]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kVeiculosPorChamada = 4;
constexpr int kVeiculos = 20, kPosicoes = 2880, kParadas = 20, kVelocidade = 10, kClientes = 200, kPlanejados = 50;

TDateTime Dia(int h = 0, int n = 0) { return plataforma::CodificarDataHora(2026, 3, 10, h, n); }

// The raw select of the rows the call reads per vehicle: its alarms and its positions, every
// column the call reads, on one connection. Rows read.
size_t Consultas(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  auto sql = [&](const char* nome) {
    return tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro);
  };
  bd::TTransacao t(banco);
  bd::TComando a(t, sql("VisitasVeiculos.AlarmesVeiculoOperacao")),
      p(t, sql("VisitasVeiculos.HistoricoRastreamentoPeriodo"));
  size_t linhas = 0;
  for (int v = 0; v < kVeiculos; ++v) {
    a.SetInteger("CODIGOVEICULO", 100 + v);
    a.SetInteger("CODIGOOPERACAO", 1);
    a.SetInteger("CODIGOEMPRESA", 1);
    a.SetDateTime("DATAHORA_INI", Dia());
    a.SetDateTime("DATAHORA_FIM", Dia() + 1);
    a.Executar();
    while (a.Proximo()) {
      linhas += a.Campo("CODIGO").AsInt64() != 0;
      (void)a.Campo("DATAHORA_ALARME").AsDateTime();
      (void)a.Campo("DESCRICAO_USUARIO").AsString();
      (void)a.Campo("ALARME").AsString();
      (void)a.Campo("LATITUDE").AsInteger();
      (void)a.Campo("LONGITUDE").AsInteger();
      (void)a.Campo("TIPOEVENTO").AsString();
      (void)a.Campo("IDENTIFICADOR").AsString();
      (void)a.Campo("EVENTO_CONCATENADO").AsString();
    }
    p.SetInteger("CODIGOVEICULO", 100 + v);
    p.SetInteger("CODIGOEMPRESA", 1);
    p.SetDateTime("DATAHORA_INI", Dia());
    p.SetDateTime("DATAHORA_FIM", Dia() + 1);
    p.Executar();
    while (p.Proximo()) {
      linhas += p.Campo("LATITUDE").AsInteger() != 0;
      (void)p.Campo("DATAHORA").AsDateTime();
      (void)p.Campo("LONGITUDE").AsInteger();
      (void)p.Campo("PARADO").AsString();
      (void)p.Campo("ORIGEM").AsString();
      (void)p.Campo("VELOCIDADE").AsInteger();
      (void)p.Campo("FRENAGEM").IsNull();
      (void)p.Campo("GIROMOTOR").IsNull();
      (void)p.Campo("TEMPERATURA").IsNull();
    }
  }
  t.Commit();
  return linhas;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  try {
    const auto ponte = bancada::PrepararPonteCliente("bench_relatorio_veiculos");
    auto bancoDono = bancada::AbrirBanco(ponte);
    bd::TBancoDados& banco = *bancoDono;
    {
      bd::TTransacao t(banco);
      auto exec = [&](const std::string& s) { bd::TComando(t, s).Executar(); };
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearJanela(t, 36);  // the vehicle-visits report window
      for (
          const std::string& s : {
              std::string(
                  "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'TEC', '10', 'F')"),
              std::string(
                  "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, IDENTIFICADOR, RASTREADOR, "
                  "APAGADO) VALUES (1, 1, 'RASTREADOR', '00', 'T', 'F')"),
              std::string(
                  "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPERACAO', 1, 'F')"),
              std::string(
                  "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (11, 1, 1)"),
              std::string(
                  "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'A', 1, "
                  "11, 'F')"),
              std::string("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                          "TIPOEVENTO, EVENTO_CONCATENADO) VALUES (90, 1, 'NPI', 'PAROU', 'NPI', 'NPF')"),
              std::string("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                          "TIPOEVENTO) VALUES (91, 1, 'NPF', 'SAIU', 'NPF')"),
              std::string("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                          "TIPOEVENTO) VALUES (92, 1, 'VEL', 'VELOCIDADE', 'VEL')"),
              std::string(
                  "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, DESCRICAO_USUARIO) VALUES (90, 1, "
                  "90, 'PARADA')"),
              std::string("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (91, 1, 91)"),
              std::string("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (92, 1, 92)"),
              std::string("INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'LOJAS', 1)"),
              std::string(
                  "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)"),
              std::string(
                  "INSERT INTO AREAS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (1, 'CENTRO', "
                  "'AR1', 1, 1)"),
          })
        exec(s);
      // Customers along a street, 0.001 degree apart, radius 30 m; the first 50 planned.
      bd::TComando c(
          t,
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
          "VALUES (:C, 1, 1, :D, -23500000, :LON, 30)");
      bd::TComando ac(t, "INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE) VALUES (:C, 1, :CLI)");
      for (int i = 0; i < kClientes; ++i) {
        c.SetInteger("C", 1000 + i);
        c.SetString("D", fmt::format("CLIENTE {}", i));
        c.SetInteger("LON", -46600000 + i * 1000);
        c.Executar();
        if (i < kPlanejados) {
          ac.SetInteger("C", i + 1);
          ac.SetInteger("CLI", 1000 + i);
          ac.Executar();
        }
      }
      bd::TComando veic(t,
                        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
                        "VALUES (:C, 'V', :P, 1, :I, 'F')");
      bd::TComando h(
          t,
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
          "VELOCIDADE, PARADO, FRENAGEM, GIROMOTOR, TEMPERATURA) VALUES (:C, :V, :D, :LAT, :LON, 40, 'F', 0, "
          "1500, 20.5)");
      bd::TComando al(
          t,
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
          "DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE) VALUES (:C, :V, 1, :E, :D, -23500000, :LON, 80)");
      long long codigoAlarme = 1;
      for (int v = 0; v < kVeiculos; ++v) {
        const int veiculo = 100 + v;
        veic.SetInteger("C", veiculo);
        veic.SetString("P", fmt::format("AAA{:04}", veiculo));
        veic.SetString("I", fmt::format("{:03}", veiculo));
        veic.Executar();
        for (int i = 0; i < kPosicoes; ++i) {
          h.SetInt64("C", 1000000LL * veiculo + i);
          h.SetInteger("V", veiculo);
          h.SetDateTime("D", Dia() + i / 2880.0);
          h.SetInteger("LAT", -23500000 + (i % 7) * 10);
          h.SetInteger("LON", -46600000 + (i * 70) % 200000);
          h.Executar();
        }
        auto alarme = [&](int evento, TDateTime quando, int lon) {
          al.SetInt64("C", codigoAlarme++);
          al.SetInteger("V", veiculo);
          al.SetInteger("E", evento);
          al.SetDateTime("D", quando);
          al.SetInteger("LON", lon);
          al.Executar();
        };
        for (int k = 0; k < kParadas; ++k) {
          const TDateTime chegada = Dia(6) + k * (30.0 / 1440);
          const int lon = -46600000 + ((v * 7 + k * 3) % kClientes) * 1000;
          alarme(90, chegada, lon);
          alarme(91, chegada + 10.0 / 1440, lon);
        }
        for (int k = 0; k < kVelocidade; ++k) alarme(92, Dia(17) + k * (10.0 / 1440), -46600000 + 500 + k * 1000);
      }
      t.Commit();
    }

    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
    auto canal = bancada::ConectarLogado(*dm, 120s);
    sdb::TServidorRelatorio_Proxy rel(*canal);
    std::vector<sdb::ListaVeiculosPeriodo> lotes(kVeiculos / kVeiculosPorChamada);
    for (int v = 0; v < kVeiculos; ++v) {
      auto& item = lotes[static_cast<size_t>(v / kVeiculosPorChamada)].Add();
      item.CodigoVeiculo = 100 + v;
      item.TVeiculosPeriodo::CodigoOperacao = 1;
      item.TipoCliente = "A";
      item.GetRegioes().Add(1);
      item.CodigoPeriodoVisita = -1;
      item.DataHoraInicial = Dia();
      item.DataHoraFinal = Dia() + 1;
    }
    // The whole day of the 20 vehicles: one call per batch; the answers' totals.
    size_t posicoes = 0, visitas = 0, alarmes = 0;
    auto relatorio = [&] {
      posicoes = visitas = alarmes = 0;
      for (const auto& lote : lotes) {
        auto r = rel.MontarRelatorioVeiculosPeriodo(&lote, 1);
        for (int32_t k = 0; k < r->GetCount(); ++k) {
          posicoes += static_cast<size_t>(r->GetItems(k)->GetListaPosicoes().GetCount());
          visitas += static_cast<size_t>(r->GetItems(k)->GetListaReferencias().GetCount());
          alarmes += static_cast<size_t>(r->GetItems(k)->GetListaAlarmes().GetCount());
        }
      }
    };

    // Rows the call reads from the cursor: positions and alarm rows (closing events included).
    const size_t esperadas = static_cast<size_t>(kVeiculos) * (kPosicoes + 2 * kParadas + kVelocidade);
    const auto [picoAntes, rssAntes] = bench::MemoriaMiB();
    std::vector<double> chamada, consultas, razoes;
    relatorio();  // warm-up: connections, prepared plans, caches
    if (Consultas(banco) != esperadas) throw Exception("raw select read another number of rows");
    for (int i = 0; i < rodadas; ++i) {
      long long t0 = bench::AgoraNs();
      relatorio();
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      t0 = bench::AgoraNs();
      Consultas(banco);
      const double raw = (bench::AgoraNs() - t0) / 1e6;
      chamada.push_back(esperadas / (ms / 1000));
      consultas.push_back(esperadas / (raw / 1000));
      razoes.push_back(raw / ms * 100);
    }
    const auto [picoDepois, rssDepois] = bench::MemoriaMiB();
    std::printf(
        "MontarRelatorioVeiculosPeriodo: %d vehicles (%d calls) x (%d positions, %d alarm rows), %zu rows read; "
        "result %zu positions, %zu places, %zu alarms\n",
        kVeiculos, kVeiculos / kVeiculosPorChamada, kPosicoes, 2 * kParadas + kVelocidade, esperadas, posicoes, visitas,
        alarmes);
    std::printf(
        "  call over TCP     median %.0f rows/s\n  raw select        median %.0f rows/s\n  call / raw median "
        "%.0f%% (goal >= 50%%), %d runs\n",
        bench::Mediana(chamada), bench::Mediana(consultas), bench::Mediana(razoes), rodadas);
    std::printf("  process memory: peak %.1f MiB before the calls, %.1f MiB after (resident %.1f -> %.1f MiB)\n",
                picoAntes, picoDepois, rssAntes, rssDepois);
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_relatorio_veiculos: %s\n", e.what());
    return 1;
  }
}
