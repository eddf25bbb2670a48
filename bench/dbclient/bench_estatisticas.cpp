// The report service's unit statistics (MontarRelatorioEstatisticoSintetico) over loopback TCP on
// a database of the local Firebird server (scripts/database.sh start): 100 vehicles x 30 days of
// hourly records, each with its rpm and speed band rows and an event row every third hour. The
// call's record rate is quoted beside the rate of the raw select of the same records (the listing
// statement, every row read, on one connection) in the same run; the goal is at least 30% of it.
// The statements the call opened are read from its debug line: a fixed number per vehicle.
//
//   bench_estatisticas [runs=5]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kVeiculos = 100, kDias = 30, kHoras = kDias * 24;
constexpr const char* kSenha = "Senha de Bancada 1";

TDateTime Inicio() { return plataforma::CodificarDataHora(2026, 3, 1); }

// The listing of every vehicle's window, run raw and read to the end: rows read.
size_t Listagens(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  bd::TComando q(t, tabelas::InserirWhere(cat.Dataset("Estatisticos_ZORO.Listagem")->Sql, tabelas::kWhereSempreVerdadeiro));
  size_t linhas = 0;
  for (int v = 1; v <= kVeiculos; ++v) {
    q.SetInteger("CODIGOVEICULO", v);
    q.SetInteger("CODIGODISPOSITIVO", 1000 + v);
    q.SetDateTime("DATAINICIO", Inicio());
    q.SetDateTime("DATAFIM", Inicio() + kDias);
    q.SetInteger("CODIGOEMPRESA", 1);
    q.Executar();
    while (q.Proximo()) linhas += q.Campo("HODOMETRO").AsInt64() >= 0;
  }
  t.Commit();
  return linhas;
}

// Every statement of the call, prepared once and run raw for each vehicle, rows read: the time
// of each, to see where a call spends it.
void TodasAsConsultas(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  for (const char* nome : {"Estatisticos_ZORO.Listagem", "Estatisticos_ZORO.Eventos.Janela", "Estatisticos_ZORO.FaixaGiro.Janela",
                           "Estatisticos_ZORO.FaixaVelocidade.Janela", "Estatisticos_ZORO.EventosNomes",
                           "Estatisticos_ZORO.DescricaoFaixaHorarios", "Estatisticos_ZORO_CG.DescricaoFaixaHorarios",
                           "Estatisticos_ZORO.DescricaoFaixaGiro", "Estatisticos_ZORO_CG.DescricaoFaixaGiro"}) {
    const long long t0 = bench::AgoraNs();
    bd::TComando q(t, tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro));
    const long long t1 = bench::AgoraNs();
    size_t linhas = 0;
    for (int v = 1; v <= kVeiculos; ++v) {
      for (const auto& p : cat.Dataset(nome)->Parametros) {
        if (p.Nome == "CODIGOVEICULO") q.SetInteger("CODIGOVEICULO", v);
        if (p.Nome == "CODIGODISPOSITIVO") q.SetInteger("CODIGODISPOSITIVO", 1000 + v);
        if (p.Nome == "DATAINICIO") q.SetDateTime("DATAINICIO", Inicio());
        if (p.Nome == "DATAFIM") q.SetDateTime("DATAFIM", Inicio() + kDias);
        if (p.Nome == "CODIGOEMPRESA") q.SetInteger("CODIGOEMPRESA", 1);
        if (p.Nome == "CODIGO_OPERACAO") q.SetInteger("CODIGO_OPERACAO", 1);
        if (p.Nome == "CODIGOOPERACAO") q.SetInteger("CODIGOOPERACAO", 1);
      }
      q.Executar();
      while (q.Proximo()) ++linhas;
    }
    std::printf("    %-45s prepare %.2f ms, %d runs %.1f ms, %zu rows\n", nome, (t1 - t0) / 1e6, kVeiculos,
                (bench::AgoraNs() - t1) / 1e6, linhas);
  }
  t.Commit();
}

std::string LerLogs(const std::filesystem::path& pasta) {
  std::string r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs")) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path());
    std::stringstream s;
    s << f.rdbuf();
    r += s.str();
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_estatisticas");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_estatisticas"));
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      // The debug lines carry the statement count of each call.
      dat.GravarTexto("Log", "Level", "stDebug");
      dat.Salvar();
    }
    bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(texto)));
    {
      bd::TTransacao t(banco);
      auto exec = [&](const std::string& s) { bd::TComando(t, s).Executar(); };
      exec("INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')");
      exec("INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPE', 2, 1, 'F')");
      exec(fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) VALUES (1, "
                       "'USUARIO', '{}', 1, 1, 'F')",
                       dbclient::HashSenha(kSenha, 1000)));
      exec("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'TEC', '10', 'F')");
      exec("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPERACAO', 1, 'F')");
      exec("INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (11, 1, 1)");
      exec("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'A', 1, 11, 'F')");
      for (auto [codigo, id, pos] : std::vector<std::tuple<int, const char*, int>>{{916, "16", 2}, {940, "40", 1}}) {
        exec(fmt::format("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
                         "APAGADO) VALUES ({}, 1, '{}', 'EVENTO {}', {}, 'F')",
                         codigo, id, id, pos));
        exec(fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES ({}, 1, "
                         "{}, 'T')",
                         codigo, codigo));
      }
      // The records are made inside the server: one statement instead of 300,000 round trips.
      exec(fmt::format(
          "EXECUTE BLOCK AS DECLARE V INTEGER = 1; DECLARE H INTEGER; DECLARE C BIGINT = 0; BEGIN "
          "WHILE (V <= {0}) DO BEGIN "
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (:V, 'V' || :V, "
          "'P' || :V, 1, :V, 'F'); "
          "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (:V, :V, 10, "
          "TIMESTAMP '2026-01-01 00:00:00'); "
          "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) "
          "VALUES (:V, :V, 1000 + :V, TIMESTAMP '2026-02-28 00:00:00', 1000, 0); "
          "H = 1; WHILE (H <= {1}) DO BEGIN C = C + 1; "
          "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
          "TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) VALUES (:C, :V, 1000 + :V, "
          "DATEADD(:H HOUR TO TIMESTAMP '2026-03-01 00:00:00'), 1, :H * 100, MOD(:H, 7) * 300, MOD(:H, 90), MOD(:H, 3), 'F'); "
          "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, FAIXAGIRO4, "
          "FAIXAGIRO5) VALUES (:C, 600, 1200, 900, 300, 0); "
          "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
          "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (:C, 900, 900, 600, 600, 300, 300); "
          "IF (MOD(:H, 3) = 0) THEN INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
          "QUANTIDADE, TEMPO) VALUES (:C, IIF(MOD(:H, 2) = 0, '16', '40'), 1, 30); "
          "H = H + 1; END V = V + 1; END END",
          kVeiculos, kHoras));
      t.Commit();
    }

    teste::LacoPrincipal laco;
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.IntervaloEventosClient = 1h;
    auto dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
    dm->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) { dbclient::RegistrarServicosCliente(s, d, {}); };
    asio::post(laco.Io(), [&] { dm->Iniciar(); });
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!dm->ServidorAtivo() && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(10ms);
    if (!dm->ServidorAtivo()) throw Exception("server did not start");

    remoto::Canal canal({.Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 300s});
    sdb::TServiceLogin_Proxy login(canal);
    if (!login.Login("USUARIO%BANCADA", kSenha, "EMPRESA1")) throw Exception("login refused");
    sdb::TServidorRelatorio_Proxy rel(canal);
    sdb::ListaVeiculosEstatistico entradas;
    for (int v = 1; v <= kVeiculos; ++v) {
      auto& e = entradas.Add();
      e.CodigoVeiculo = v;
      e.CodigoDispositivo = 1000 + v;
      e.TVeiculosEstatistico::CodigoOperacao = 1;
      e.DataHoraInicio = Inicio();
      e.DataHoraFim = Inicio() + kDias;
    }

    std::vector<double> chamada, consultas, razoes;
    size_t registros = 0;
    double km = 0;
    rel.MontarRelatorioEstatisticoSintetico(&entradas, false);  // warm-up: connections, plans, caches
    Listagens(banco);
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      auto r = rel.MontarRelatorioEstatisticoSintetico(&entradas, false);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      km = r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal;
      const long long t1 = bench::AgoraNs();
      registros = Listagens(banco);
      const double raw = (bench::AgoraNs() - t1) / 1e6;
      chamada.push_back(ms);
      consultas.push_back(raw);
      razoes.push_back(raw / ms);
    }
    if (registros != static_cast<size_t>(kVeiculos) * kHoras) throw Exception(fmt::format("raw select read {} rows", registros));
    // The statements of the last run, from its debug line.
    std::string consultasCall = "not in the log";
    {
      const std::string logs = LerLogs(pasta);
      std::regex re("MontarRelatorioEstatisticoSintetico Consultas\\((\\d+)\\)");
      for (std::sregex_iterator it(logs.begin(), logs.end(), re), fim; it != fim; ++it) consultasCall = (*it)[1];
    }
    const double linhas = static_cast<double>(registros);
    std::printf("MontarRelatorioEstatisticoSintetico: %d vehicles x %d days of hourly records (%zu records), first km %.1f\n",
                kVeiculos, kDias, registros, km);
    std::printf("  call over TCP   median %.1f ms (%.0f records/s)\n  raw select      median %.1f ms (%.0f records/s)\n"
                "  call rate / raw rate median %.0f%% (goal >= 30%%), %d runs\n  statements of one call: %s (%d vehicles)\n",
                bench::Mediana(chamada), linhas / bench::Mediana(chamada) * 1000, bench::Mediana(consultas),
                linhas / bench::Mediana(consultas) * 1000, bench::Mediana(razoes) * 100, rodadas, consultasCall.c_str(),
                kVeiculos);
    std::printf("  the call's statements, run raw once:\n");
    TodasAsConsultas(banco);
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_estatisticas: %s\n", e.what());
    return 1;
  }
}
