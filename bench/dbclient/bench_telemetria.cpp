// The telemetry report (MontarRelatorioTelemetria, per vehicle) over loopback TCP on a database of
// the local Firebird server (scripts/database.sh start): 100 vehicles x 30 days of hourly records,
// each with its rpm and speed band rows and an event row every third hour. The call's time is
// quoted beside the time of its raw selects in the same run (per vehicle: the listing, the event
// and the two band statements, every row read, on one connection); the goal is at most 3x.
//
//   bench_telemetria [runs=5]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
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

// The report's own selects for every vehicle, run raw and read to the end: listing rows read.
size_t Listagens(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  size_t linhas = 0;
  for (const char* nome : {"Relatorios.Telemetria.Listagem.Veiculos", "Relatorios.Telemetria.Eventos.Veiculos",
                           "Relatorios.Telemetria.FaixaGiro.Veiculos", "Relatorios.Telemetria.FaixaVelocidade.Veiculos"}) {
    bd::TComando q(t, tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro));
    const bool listagem = std::string(nome) == "Relatorios.Telemetria.Listagem.Veiculos";
    for (int v = 1; v <= kVeiculos; ++v) {
      for (const auto& p : cat.Dataset(nome)->Parametros) {
        if (p.Nome == "CODIGOVEICULO") q.SetInteger("CODIGOVEICULO", v);
        if (p.Nome == "CODIGODISPOSITIVO") q.SetInteger("CODIGODISPOSITIVO", 1000 + v);
        if (p.Nome == "DATAINICIO") q.SetDateTime("DATAINICIO", Inicio());
        if (p.Nome == "DATAFIM") q.SetDateTime("DATAFIM", Inicio() + kDias);
        if (p.Nome == "CODIGOEMPRESA") q.SetInteger("CODIGOEMPRESA", 1);
        if (p.Nome == "CODIGO_OPERACAO") q.SetInteger("CODIGO_OPERACAO", 1);
      }
      q.Executar();
      while (q.Proximo()) linhas += listagem ? 1 : 0;
    }
  }
  t.Commit();
  return linhas;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_telemetria");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_telemetria"));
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
          "TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL, HODOMETRO_PARCIAL, NAOTELEMETRIA) VALUES (:C, :V, 1000 + :V, "
          "DATEADD(:H HOUR TO TIMESTAMP '2026-03-01 00:00:00'), 1, :H * 100, MOD(:H, 7) * 300, MOD(:H, 90), MOD(:H, 3), 'F', 100, 'F'); "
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
    sdb::TTelemetria pedido;
    pedido.TipoRelatorio = sdb::TipoRelatorioTelemetria_Veiculo;
    pedido.DataHoraIni = Inicio();
    pedido.DataHoraFim = Inicio() + kDias;
    pedido.CodigoOperacao = 1;
    pedido.GetTipoProcessamento().analitico = true;
    for (int v = 1; v <= kVeiculos; ++v) pedido.GetItensTelemetria().Add().codigoVeiculo = v;

    std::vector<double> chamada, consultas, razoes;
    size_t registros = 0;
    double km = 0;
    rel.MontarRelatorioTelemetria(&pedido);  // warm-up: connections, plans, caches
    Listagens(banco);
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      auto r = rel.MontarRelatorioTelemetria(&pedido);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      if (r->GetCount() != kVeiculos) throw Exception(fmt::format("the report gave {} rows", r->GetCount()));
      km = r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal;
      const long long t1 = bench::AgoraNs();
      registros = Listagens(banco);
      const double raw = (bench::AgoraNs() - t1) / 1e6;
      chamada.push_back(ms);
      consultas.push_back(raw);
      razoes.push_back(ms / raw);
    }
    if (registros != static_cast<size_t>(kVeiculos) * kHoras) throw Exception(fmt::format("raw select read {} rows", registros));
    std::printf("MontarRelatorioTelemetria: %d vehicles x %d days of hourly records (%zu records), first km %.1f\n", kVeiculos,
                kDias, registros, km);
    std::printf("  call over TCP        median %.1f ms\n  raw selects          median %.1f ms\n"
                "  call time / raw time median %.2fx (goal <= 3x), %d runs\n",
                bench::Mediana(chamada), bench::Mediana(consultas), bench::Mediana(razoes), rodadas);
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_telemetria: %s\n", e.what());
    return 1;
  }
}
