// The application server's command and configuration services under load, over loopback TCP on a
// database of the local Firebird server (scripts/database.sh start), no broker:
//  - ProgramarDados of the travel-plan service from 16 clients (each its own vehicle's unit, the
//    row, its plan data and the dispatch entry), calls per second beside the Firebird wrapper's raw
//    insert of the same rows (16 threads, one commit per command as the service does) in the same
//    run; goal: the service at 30% of the raw rate or more;
//  - ClonarGrupoCG of a group of 200 parameters over 5 device types (with 5 CRC rows and 10 ranges
//    of each kind) beside the raw inserts of the same rows on one connection in one transaction;
//    goal: at most 2x the raw time.
//
//   bench_comandos_servicos [runs=3] [calls per client=200]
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
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
namespace bd = plataforma::bd;

namespace {

// Sets both sides of the ProgramarDados comparison: the seeded users, vehicles and devices, the
// logged channels and the threads of the raw inserts. Index i ties them together, so changing the
// count needs no other edit while the codes 3000 + i and 30000 + i stay free.
constexpr int kClientes = 16;
// One plain password for the seeded users; the database gets its hash and the logins below send
// this text.
constexpr const char* kSenha = "Senha de Bancada 2";

// Keeps only the parsed connection parameters, not an open connection. Executar opens a connection
// and commits for its single statement, which is slow but is used only while seeding, outside the
// timed parts.
class Banco {
public:
  explicit Banco(const std::string& texto) : fParametros(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(texto))) {}
  void Executar(const std::string& sql) {
    bd::TBancoDados b(fParametros);
    bd::TTransacao t(b);
    bd::TComando(t, sql).Executar();
    t.Commit();
  }
  // Returns a copy, so a thread opens its own connection from its own parameters.
  auto Parametros() const { return fParametros; }

private:
  // decltype takes the type from the call without running it, so the empty text is not parsed.
  decltype(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(""))) fParametros;
};

// Measured on the steady clock, so a change of the system time during a run cannot distort the
// result.
double Segundos(Relogio::time_point t0) { return std::chrono::duration<double>(Relogio::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max raises that to 1. With no runs the medians
  // would have no values, and with no calls per client the ratio would become 0 / 0.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int chamadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_comandos_servicos");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_comandos_servicos"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server starts on this folder.
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    Banco b(texto);
    // Hashed once and stored in the 16 user rows, so seeding does not repeat the derivation per
    // user.
    const std::string hash = dbclient::HashSenha(kSenha, 1000);
    // Order matters to a reader: later rows name the codes of earlier ones. Code 11 of
    // OPERACOES_TECNOLOGIA, not code 1 of OPERACOES, is what the vehicle links below store in
    // CODIGOOPERACOES. The model group takes code 1 by hand, so its sequence is moved well past it
    // for the clones.
    for (const char* sql : {
             "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')",
             "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (1, 'ADM', "
             "0, 1, 'F')",
             "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'TEC', '10', 'F')",
             "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, IDENTIFICADOR, RASTREADOR, "
             "APAGADO) VALUES (1, 1, 'RASTREADOR', '00', 'T', 'F')",
             "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPERACAO', 1, 'F')",
             "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (11, 1, 1)",
             "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'G1', 1, 'F')",
             "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'MODELO', 1, 'F')",
             "ALTER SEQUENCE GEN_CG_GERAL RESTART WITH 100",
         })
      b.Executar(sql);
    // Index 3, for example, gives user 4 named USUARIO03, vehicle 3003 and device 30003 with
    // serial B0030003, joined by link rows with code 4. The logins and the ProgramarDados calls
    // rebuild these same names and numbers from i, so the formats must stay in step.
    for (int i = 0; i < kClientes; ++i) {
      b.Executar(
          fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                      "VALUES ({}, 'USUARIO{:02}', '{}', 1, 1, 'F')",
                      i + 1, i, hash));
      b.Executar(fmt::format(
          "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES ({}, {}, 1)", i + 1,
          i + 1));
      b.Executar(fmt::format(
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES ({}, 'B', 1, 'F')", 3000 + i));
      b.Executar(
          fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
                      "({}, 'B{:07}', 1, 'F')",
                      30000 + i, 30000 + i));
      b.Executar(
          fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                      "CODIGOAVLS) VALUES ({}, {}, {}, 'F', 0)",
                      i + 1, 3000 + i, 30000 + i));
      b.Executar(
          fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                      "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({}, 1, {}, {}, 11)",
                      i + 1, 3000 + i, 30000 + i));
    }
    // The model group: 5 device types, 40 parameters each, 10 ranges of each kind.
    {
      // One connection and one transaction for the 235 child rows, instead of Banco's connection
      // and commit per statement.
      bd::TBancoDados banco(b.Parametros());
      bd::TTransacao t(banco);
      // The codes run on across the types while the parameter number starts again at 1. For k = 2
      // the identifier is '20', the CRC is 102, the row codes are 81 to 120 and the parameters are
      // 1 to 40.
      for (int k = 0; k < 5; ++k) {
        bd::TComando(t,
                     fmt::format("INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) "
                                 "VALUES ({}, 1, '{:02}', {})",
                                 k + 1, k * 10, 100 + k))
            .Executar();
        for (int p = 0; p < 40; ++p)
          bd::TComando(t, fmt::format("INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, VALOR, ATIVO, "
                                      "CODIGO_CG_DISPOSITIVO, DISPOSITIVO_IDENTIFICADOR) VALUES ({}, 1, '{}', 'T', {}, "
                                      "'{:02}')",
                                      k * 40 + p + 1, p, p + 1, k * 10))
              .Executar();
      }
      // f stays a single digit, which the '0{}:00' time needs: it gives 00:00 to 09:00. Ten or
      // more would produce texts such as 010:00.
      for (int f = 0; f < 10; ++f) {
        bd::TComando(t, fmt::format("INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                    "VALUES ({}, 1, 'G{}', {})",
                                    f + 1, f, 1000 + f))
            .Executar();
        bd::TComando(t, fmt::format("INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                    "VALUES ({}, 1, 'H{}', '0{}:00')",
                                    f + 1, f, f))
            .Executar();
        bd::TComando(t, fmt::format("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) "
                                    "VALUES ({}, 1, 'V{}', {})",
                                    f + 1, f, 10 * f))
            .Executar();
      }
      // The hand-set codes reach 200 at most, so restarting at 1000 keeps the keys drawn later, by
      // the raw inserts among others, clear of the seeded rows.
      for (const char* g : {"GEN_CG_GRUPO_CRC", "GEN_CG_GERAL_GRUPOS", "GEN_CG_GERAL_FAIXAGIROMOTOR",
                            "GEN_CG_GERAL_FAIXAHORARIOMOV", "GEN_CG_GERAL_FAIXAVELOCIDADE"})
        bd::TComando(t, fmt::format("ALTER SEQUENCE {} RESTART WITH 1000", g)).Executar();
      t.Commit();
    }

    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);

    std::vector<std::unique_ptr<remoto::Canal>> canais;
    for (int i = 0; i < kClientes; ++i) {
      // A channel per client, so the 16 threads do not share a connection. The port is asked of
      // the running server.
      canais.push_back(std::make_unique<remoto::Canal>(remoto::ConfigCanal{
          .Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 60s, .Tls = teste::TlsTeste()}));
      sdb::TServiceLogin_Proxy login(*canais.back());
      if (!login.Login(fmt::format("USUARIO{:02}%BANCADA", i), kSenha, "EMPRESA1")) throw Exception("login refused");
      // Run once per session before any timing, so a session that gets no operations ends the
      // benchmark here and not in the middle of a measurement.
      sdb::TServidorDB_Proxy db(*canais.back());
      if (!db.GetOperacoes(0)) throw Exception("no operations for the session");
    }

    std::vector<double> servico, bruto, razao, clone, cloneBruto, razaoClone;
    for (int r = 0; r < rodadas; ++r) {
      // ProgramarDados: the service.
      auto t0 = Relogio::now();
      {
        std::vector<std::thread> ts;
        // i is captured by value because the loop goes on changing it while the threads run. The
        // rest is captured by reference, which holds because the threads are joined before the
        // block ends.
        for (int i = 0; i < kClientes; ++i)
          ts.emplace_back([&, i] {
            sdb::TServidorPlanoViagem_Proxy pv(*canais[i]);
            for (int k = 0; k < chamadas; ++k)
              pv.ProgramarDados("BANCADA", 30000 + i, 1, 7, "00", "C1", "10", fmt::format("B{:07}", 30000 + i), "P=1\r",
                                "DADOS DO PLANO");
          });
        for (auto& t : ts) t.join();
      }
      // Read after the last join, so the rate is set by the slowest client. Starting the threads
      // counts too, as it does on the raw side.
      const double sServico = Segundos(t0);
      // The same rows raw: 16 threads, the key, the row and its plan data, one commit each.
      t0 = Relogio::now();
      {
        std::vector<std::thread> ts;
        for (int i = 0; i < kClientes; ++i)
          ts.emplace_back([&, i] {
            // Opened once per thread inside the timed part, so its cost is spread over that
            // thread's commits.
            bd::TBancoDados banco(b.Parametros());
            for (int k = 0; k < chamadas; ++k) {
              bd::TTransacao t(banco);
              int64_t codigo = 0;
              {
                // The key is drawn first because both inserts below need it: as the command's
                // CODIGO and as the plan row's reference to it. RDB$DATABASE has exactly one row,
                // so the select yields one value.
                bd::TComando q(t, "SELECT NEXT VALUE FOR GEN_COMANDOS_DISPOSITIVOS FROM RDB$DATABASE");
                q.Executar();
                q.Proximo();
                codigo = q.Campo(0u).AsInt64();
              }
              // The literals repeat the arguments of the service call above, such as plan 7 and
              // '00', 'C1', '10'. The statement is tied to this pass's transaction, so it is built
              // again for each command.
              bd::TComando ins(
                  t,
                  "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOUSUARIO, "
                  "CODIGOCOMANDO, CODIGOPLANO, STATUS, PARAMETROS, IDENTIFICADOR_DISPOSITIVO, "
                  "IDENTIFICADOR_COMANDO, IDENTIFICADOR_TECNOLOGIA, RESPOSTACOMANDO, DATAHORA_PEDIDO) "
                  "VALUES (:C, 'BANCADA', :D, :U, 1, 7, 'P', 'P=1', '00', 'C1', '10', 'EPV', :H)");
              ins.SetInt64("C", codigo);
              ins.SetInteger("D", 30000 + i);
              ins.SetInteger("U", i + 1);
              ins.SetDateTime("H", plataforma::Agora());
              ins.Executar();
              bd::TComando pv(t,
                              "INSERT INTO COMANDOS_PLANOVIAGEM (CODIGOCOMANDODISPOSITIVO, PARAMETROS) VALUES (:C, "
                              "'DADOS DO PLANO')");
              pv.SetInt64("C", codigo);
              pv.Executar();
              t.Commit();
            }
          });
        for (auto& t : ts) t.join();
      }
      const double sBruto = Segundos(t0);
      // With the defaults n is 16 * 200 = 3200. If the service took 4 s and the raw inserts 2 s,
      // the rates would be 800 and 1600 per second and the ratio 0.5, printed as 50%.
      const double n = static_cast<double>(kClientes) * chamadas;
      servico.push_back(n / sServico);
      bruto.push_back(n / sBruto);
      razao.push_back(servico.back() / bruto.back());

      // ClonarGrupoCG against the raw inserts of the same rows.
      sdb::TServidorDB_Proxy db(*canais[0]);
      t0 = Relogio::now();
      // Only the first client's channel is used, with the other 15 idle. The description carries
      // the run number, so the copies have different names.
      if (!db.ClonarGrupoCG(1, fmt::format("COPIA {}", r), 1)) throw Exception("clone refused");
      clone.push_back(Segundos(t0) * 1000);
      t0 = Relogio::now();
      {
        bd::TBancoDados banco(b.Parametros());
        bd::TTransacao t(banco);
        // Set by hand, different in each run and far above the sequence that was restarted at 100,
        // so it does not meet the codes of the clones.
        const int novo = 5000 + r;
        {
          bd::TComando g(t,
                         "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, APAGADO, CODIGO_EMPRESA) VALUES (:C, 'BRUTO', "
                         "'F', 1)");
          g.SetInteger("C", novo);
          g.Executar();
        }
        // Unlike the command inserts above, this statement is prepared once and run again with new
        // values, as are the ones below.
        bd::TComando crc(t,
                         "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES "
                         "(NEXT VALUE FOR GEN_CG_GRUPO_CRC, :C, :D, 1)");
        for (int k = 0; k < 5; ++k) {
          crc.SetInteger("C", novo);
          crc.SetString("D", fmt::format("{:02}", k * 10));
          crc.Executar();
        }
        bd::TComando par(t,
                         "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, DISPOSITIVO_IDENTIFICADOR, VALOR, "
                         "ATIVO, CODIGO_CG_DISPOSITIVO) VALUES (NEXT VALUE FOR GEN_CG_GERAL_GRUPOS, :C, :D, :V, 'T', "
                         ":P)");
        // Rebuilds the model's 5 x 40 layout from one counter: k = 85 gives type '20' (85 / 40 =
        // 2), value '5' and parameter 6.
        for (int k = 0; k < 200; ++k) {
          par.SetInteger("C", novo);
          par.SetString("D", fmt::format("{:02}", (k / 40) * 10));
          par.SetString("V", std::to_string(k % 40));
          par.SetInteger("P", k % 40 + 1);
          par.Executar();
        }
        for (const char* tabela : {"CG_GERAL_FAIXAGIROMOTOR", "CG_GERAL_FAIXAHORARIOMOV", "CG_GERAL_FAIXAVELOCIDADE"}) {
          // A table or sequence name cannot be a bound parameter, so it is formatted in. {0} is
          // used twice, which relies on each sequence being named GEN_ plus its table.
          bd::TComando f(t,
                         fmt::format("INSERT INTO {0} (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (NEXT VALUE "
                                     "FOR GEN_{0}, :C, 'F', '1')",
                                     tabela));
          for (int k = 0; k < 10; ++k) {
            f.SetInteger("C", novo);
            f.Executar();
          }
        }
        // Commits before the clock is read, so the raw time includes making the rows durable.
        t.Commit();
      }
      cloneBruto.push_back(Segundos(t0) * 1000);
      // A ratio of times, so lower is better, while razao is a ratio of rates, where higher is
      // better.
      razaoClone.push_back(clone.back() / cloneBruto.back());
      fmt::print(
          "run {}: ProgramarDados {:.0f} calls/s, raw {:.0f} rows/s ({:.0f}%); ClonarGrupoCG {:.1f} ms, raw "
          "{:.1f} ms ({:.2f}x)\n",
          r + 1, servico.back(), bruto.back(), 100 * razao.back(), clone.back(), cloneBruto.back(), razaoClone.back());
    }
    // The last figure is the median of the per-run ratios, which pairs measurements taken close
    // together. It can therefore differ from the quotient of the two medians printed before it.
    fmt::print(
        "ProgramarDados from 16 clients: median {:.0f} calls/s beside raw {:.0f} rows/s: {:.0f}% (goal >= 30%)\n",
        bench::Mediana(servico), bench::Mediana(bruto), 100 * bench::Mediana(razao));
    fmt::print(
        "ClonarGrupoCG of 200 parameters over 5 device types: median {:.1f} ms beside raw {:.1f} ms: {:.2f}x "
        "(goal <= 2x)\n",
        bench::Mediana(clone), bench::Mediana(cloneBruto), bench::Mediana(razaoClone));
    // The clients disconnect first, then the server is stopped through the main loop, and only
    // then is its object released.
    canais.clear();
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_comandos_servicos: %s\n", e.what());
    return 1;
  }
  // The goals are only printed: a run that misses them still ends with 0, and 1 means that an
  // exception reached the handler above.
  return 0;
}
