// PonteCliente's client services under load, over loopback TCP on a database of the local
// Firebird server (scripts/database.sh start), no broker:
//  - logins per second from 16 clients (16 users, warm user cache, passwords stored as PBKDF2-
//    HMAC-SHA256 hashes of 210,000 rounds, the production parameters), beside the remote-call
//    layer's small-call rate (Ping) from the same 16 clients in the same run;
//  - EnviarComandosDispositivo (one command for the client's own vehicle, checked against the
//    session and handed to the command road) from the same 16 clients: its p99 beside Ping's p99
//    in the same run;
//  - FinalizarTodosAlarmes of 1,000 alarms over 100 vehicles (each alarm committed with its
//    counter update), beside a raw update of the same rows and counters on one connection.
//
//   bench_servicos [runs=3] [seconds per login/ping phase=5]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kClientes = 16;
constexpr uint32_t kRodadas = 210000;
constexpr const char* kSenha = "Senha de Bancada 1";

std::string Base64(const std::vector<uint8_t>& d) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  for (size_t i = 0; i < d.size(); i += 3) {
    const uint32_t v = (d[i] << 16) | ((i + 1 < d.size() ? d[i + 1] : 0) << 8) | (i + 2 < d.size() ? d[i + 2] : 0);
    r += a[(v >> 18) & 63];
    r += a[(v >> 12) & 63];
    r += i + 1 < d.size() ? a[(v >> 6) & 63] : '=';
    r += i + 2 < d.size() ? a[v & 63] : '=';
  }
  return r;
}

class Banco {
public:
  explicit Banco(const std::string& texto)
      : fBanco(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto))) {}
  void Executar(const std::string& sql) {
    plataforma::bd::TTransacao t(fBanco);
    plataforma::bd::TComando(t, sql).Executar();
    t.Commit();
  }
  plataforma::bd::TBancoDados& Bd() { return fBanco; }

private:
  plataforma::bd::TBancoDados fBanco;
};

enum class Chamada { Login, Ping, Comando };

struct Medida {
  double porSegundo, mediana, p99;
};

// The command client i sends: the tracker of its own vehicle (3000 + i, device 30000 + i).
void PreencherComando(TipoGeoReferenciamento_Intf::TComandoDispositivo& k, int i) {
  k.CodigoDispositivo = 30000 + i;
  k.CodigoComando = 1;
  k.NumeroSerie = fmt::format("B{:07}", 30000 + i);
  k.IdentificadorComando = "C1";
  k.IdentificadorDispositivo = "00";
  k.IdentificadorTecnologia = "10";
  k.RespostaComando = "AEV";
  k.Descricao = "BANCADA";
}

// Logins, pings or command lists of 16 clients for `duracao`; answers calls per second, the
// median and the p99 latency (ms).
Medida Medir(const std::vector<std::unique_ptr<remoto::Canal>>& canais, Chamada chamada, std::chrono::seconds duracao) {
  std::atomic<long> total{0};
  std::vector<std::vector<double>> latencias(canais.size());
  const auto fim = Relogio::now() + duracao;
  const auto inicio = Relogio::now();
  std::vector<std::thread> ts;
  for (size_t i = 0; i < canais.size(); ++i)
    ts.emplace_back([&, i] {
      sdb::TServiceLogin_Proxy p(*canais[i]);
      sdb::TServidorDB_Proxy db(*canais[i]);
      TipoGeoReferenciamento_Intf::ListaComandoDispositivo comandos;
      PreencherComando(comandos.Add(), static_cast<int>(i));
      const std::string usuario = fmt::format("USUARIO{:02}%BANCADA", i);
      while (Relogio::now() < fim) {
        const auto t0 = bench::AgoraNs();
        if (chamada == Chamada::Login) {
          if (!p.Login(usuario, kSenha, "EMPRESA1")) throw Exception("login refused");
        } else if (chamada == Chamada::Ping) {
          p.Ping();
        } else {
          db.EnviarComandosDispositivo(&comandos);
        }
        latencias[i].push_back((bench::AgoraNs() - t0) / 1e6);
        ++total;
      }
    });
  for (auto& t : ts) t.join();
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  std::vector<double> todas;
  for (auto& l : latencias) todas.insert(todas.end(), l.begin(), l.end());
  return {total / s, bench::Mediana(todas), bench::Percentil(todas, 0.99)};
}

void PrepararAlarmes(Banco& b) {
  b.Executar("DELETE FROM VEICULOS_ALARMES_JUSTIFICATIVA");
  b.Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T', CODIGOUSUARIO = 1 WHERE CODIGO >= 100000");
  b.Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 20, TOTAL_RAST_SETORES = 20, STATUS = 'T' WHERE "
      "CODIGOVEICULO >= 1000");
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto segundos = std::chrono::seconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_servicos");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_servicos"));
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    Banco b(texto);
    const std::string sal = "sal-de-bancada-16";
    const std::string hash =
        fmt::format("pbkdf2_sha256${}${}${}", kRodadas, Base64(std::vector<uint8_t>(sal.begin(), sal.end())),
                    Base64(plataforma::Pbkdf2Sha256(kSenha, sal, kRodadas, 32)));
    b.Executar("INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')");
    b.Executar(
        "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPE', 2, 1, "
        "'F')");
    for (int i = 0; i < kClientes; ++i)
      b.Executar(
          fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                      "VALUES ({}, 'USUARIO{:02}', '{}', 1, 1, 'F')",
                      i + 1, i, hash));
    // 100 vehicles with 10 alarms each in treatment by user 1, and their counters.
    // A fleet for the commands: one tracker per client in a vehicle of operation 1, which every
    // user sees through control group 1; command 1 is allowed to the users' type there.
    for (const char* sql : {
             "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'TEC', '10', 'F')",
             "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, IDENTIFICADOR, RASTREADOR, "
             "APAGADO) VALUES (1, 1, 'RASTREADOR', '00', 'T', 'F')",
             "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "RESPOSTACOMANDO, POSICAO, INATIVO, APAGADO) VALUES (1, 1, 'C1', 'COMANDO UM', 'AEV', 1, 'F', 'F')",
             "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPERACAO', 1, 'F')",
             "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (11, 1, 1)",
             "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, "
             "CODIGOOPERACOES) VALUES (1, 1, 1, 11)",
             "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'G1', 1, 'F')",
         })
      b.Executar(sql);
    for (int i = 0; i < kClientes; ++i) {
      b.Executar(fmt::format(
          "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES ({}, {}, 1)", i + 1,
          i + 1));
      b.Executar(
          fmt::format("INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, APAGADO) VALUES ({}, "
                      "'BANCADA', 'BNC{:04}', 1, 'F')",
                      3000 + i, i));
      b.Executar(
          fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, "
                      "APAGADO) VALUES ({}, 'B{:07}', 1, 'T', 'F')",
                      30000 + i, 30000 + i));
      b.Executar(
          fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                      "REMOVIDO, CODIGOAVLS) VALUES ({}, {}, {}, 'F', 0)",
                      i + 1, 3000 + i, 30000 + i));
      b.Executar(
          fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                      "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({}, 1, {}, {}, 11)",
                      i + 1, 3000 + i, 30000 + i));
    }
    for (int v = 0; v < 100; ++v) {
      const int veiculo = 1000 + v;
      b.Executar(
          fmt::format("INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, NIVEL_USUARIO, "
                      "TOTAL_RAST_GERAL, TOTAL_RAST_SETORES, STATUS) VALUES ({}, {}, 1, 2, 20, 20, 'T')",
                      veiculo, veiculo * 10));
      for (int k = 0; k < 10; ++k)
        b.Executar(
            fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                        "CODIGOALARMEEVENTO, STATUS, CODIGOUSUARIO, LATITUDE, LONGITUDE) VALUES ({}, {}, {}, 1, "
                        "7, 'T', 1, 1, 1)",
                        100000 + v * 10 + k, veiculo, veiculo * 10));
    }

    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);

    std::vector<std::unique_ptr<remoto::Canal>> canais;
    for (int i = 0; i < kClientes; ++i)
      canais.push_back(std::make_unique<remoto::Canal>(remoto::ConfigCanal{
          .Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 60s, .Tls = teste::TlsTeste()}));
    // Each client logged in and holding the fleet's vehicles (a login starts the session afresh).
    const auto segurarVeiculos = [&] {
      for (auto& c : canais) {
        sdb::TServidorDB_Proxy db(*c);
        if (!db.GetOperacoes(0)) throw Exception("no operations for the session");
      }
    };
    Medir(canais, Chamada::Login, 1s);  // warms the user cache and the connection pool
    segurarVeiculos();
    Medir(canais, Chamada::Comando, 1s);

    // One hash alone, on this thread, for the cost per password check.
    const auto h0 = bench::AgoraNs();
    plataforma::VerificarSenha(kSenha, hash);
    const double custoHash = (bench::AgoraNs() - h0) / 1e6;

    std::vector<double> logins, pings, latLogin, servico, bruto, p99Ping, p99Comando, razoes;
    for (int r = 0; r < rodadas; ++r) {
      const auto login = Medir(canais, Chamada::Login, segundos);
      const auto ping = Medir(canais, Chamada::Ping, segundos);
      segurarVeiculos();
      const auto comando = Medir(canais, Chamada::Comando, segundos);
      logins.push_back(login.porSegundo);
      latLogin.push_back(login.mediana);
      pings.push_back(ping.porSegundo);
      p99Ping.push_back(ping.p99);
      p99Comando.push_back(comando.p99);
      razoes.push_back(comando.p99 / ping.p99);
      fmt::print(
          "run {}: logins/s {:.1f} (median {:.1f} ms), pings/s {:.0f} (median {:.2f} ms, p99 {:.2f} ms), "
          "EnviarComandosDispositivo/s {:.0f} (median {:.2f} ms, p99 {:.2f} ms, {:.2f}x Ping's p99)\n",
          r + 1, login.porSegundo, login.mediana, ping.porSegundo, ping.mediana, ping.p99, comando.porSegundo,
          comando.mediana, comando.p99, razoes.back());
    }

    // The alarm finish: the service against the raw statements, alternating.
    sdb::TServidorAlarme_Proxy alarmes(*canais[0]);
    sdb::TServiceLogin_Proxy login(*canais[0]);
    if (!login.Login("USUARIO00%BANCADA", kSenha, "EMPRESA1")) throw Exception("login refused");
    sdb::ListaAvisoNovosAlarmes lista;
    for (int v = 0; v < 100; ++v)
      for (int k = 0; k < 10; ++k) {
        auto& a = lista.Add();
        a.CodigoAlarmeVeiculo = 100000 + v * 10 + k;
        a.CodigoVeiculo = 1000 + v;
        a.CodigoDispositivo = (1000 + v) * 10;
        a.CodigoOperacao = 1;
        a.CodigoEmpresa = 1;
        a.NivelAcesso = 2;
        a.NotificarRastVeiculos = "T";
        a.NotificarRastSetores = "F";
      }
    for (int r = 0; r < rodadas; ++r) {
      PrepararAlarmes(b);
      auto t0 = Relogio::now();
      alarmes.FinalizarTodosAlarmes("", "BANCADA", &lista, "F");
      servico.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());

      PrepararAlarmes(b);
      t0 = Relogio::now();
      {
        plataforma::bd::TTransacao t(b.Bd());
        plataforma::bd::TComando fin(t,
                                     "UPDATE VEICULOS_ALARMES SET STATUS = 'F', DATAHORA_TERMINO = :D, OBSERVACAO = "
                                     "'BANCADA' WHERE CODIGO = :C AND STATUS IN ('P', 'T')");
        plataforma::bd::TComando res(t,
                                     "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = TOTAL_RAST_GERAL - 1 "
                                     "WHERE CODIGOVEICULO = :V AND CODIGOAVL = :A AND CODIGOOPERACAO = 1 AND "
                                     "NIVEL_USUARIO >= 2");
        for (int32_t i = 0; i < lista.GetCount(); ++i) {
          const auto* a = lista.GetItems(i);
          fin.SetDateTime("D", plataforma::Agora());
          fin.SetInt64("C", a->CodigoAlarmeVeiculo);
          fin.Executar();
          res.SetInteger("V", a->CodigoVeiculo);
          res.SetInteger("A", a->CodigoDispositivo);
          res.Executar();
        }
        t.Commit();
      }
      bruto.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
      fmt::print("run {}: FinalizarTodosAlarmes 1000 alarms {:.0f} ms, raw update {:.0f} ms\n", r + 1, servico.back(),
                 bruto.back());
    }

    const double ml = bench::Mediana(logins), mp = bench::Mediana(pings);
    fmt::print("\nPBKDF2-HMAC-SHA256, {} rounds, 32-byte hash: one check {:.1f} ms on one thread\n", kRodadas,
               custoHash);
    fmt::print(
        "logins/s (16 clients, warm cache, {} cores): median {:.1f}, i.e. {:.1f} ms per login; median login "
        "seen by a client {:.1f} ms\n",
        std::thread::hardware_concurrency(), ml, 1000.0 / ml, bench::Mediana(latLogin));
    fmt::print("small calls/s (Ping, same 16 clients): median {:.0f}; logins are {:.4f} of it\n", mp, ml / mp);
    fmt::print(
        "EnviarComandosDispositivo p99 (16 clients): median {:.2f} ms beside Ping's p99 median {:.2f} ms; "
        "ratio median {:.2f}x (goal <= 3x)\n",
        bench::Mediana(p99Comando), bench::Mediana(p99Ping), bench::Mediana(razoes));
    const double ms = bench::Mediana(servico), mb = bench::Mediana(bruto);
    fmt::print(
        "FinalizarTodosAlarmes 1000 alarms: median {:.0f} ms ({:.0f} alarms/s); raw {:.0f} ms ({:.0f} "
        "alarms/s); service rate = {:.0f}% of raw\n",
        ms, 1000 / (ms / 1000), mb, 1000 / (mb / 1000), 100 * mb / ms);

    canais.clear();
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_servicos: %s\n", e.what());
    return 1;
  }
  return 0;
}
