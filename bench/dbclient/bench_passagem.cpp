// The database service's passage control and sector fulfilment check over loopback TCP on a
// database of the local Firebird server (scripts/database.sh start), each beside the wrapper's raw
// selects of the same rows in the same run:
//  - GetHistoricoVeiculo over 100,000 positions of a vehicle, the 40,000 of a period in the box
//    (100,000 rows take 4.6 MB in one answer): rows per second to the client;
//  - VerificarCumprimentoSetor, 10 passes of 2,500 positions each over 50,000 positions of the day
//    (50,000 points in one answer would take 3.2 MB): time per call.
//
//   bench_passagem [runs=5]
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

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
#include "servidores/dbclient/servicos/uComandosAdministracao.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "tests/servidores/dbclient/operacoes_frota_test.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
namespace sdb = ServidorDataBase_Intf;
namespace bd = plataforma::bd;

namespace {

// Fills a fresh database, starts the service on a free port and times two of its calls through a
// logged-in client. Banco keeps a connection of its own to the same database: it first runs the
// seed statements, then repeats the calls' selects without the service. Each run times the service
// call and then the raw selects, and a row count other than the seeded one throws, so the printed
// figures compare equal work. The settings files and all the rows are written before the service
// starts.
constexpr int kPosicoesPassagem = 100000;
constexpr int kPosicoesPeriodo = 40000;
constexpr int kPosicoesSetor = 50000;

// One connection serves both the seeding and the raw selects. Each method opens its own
// transaction and commits it before returning, so no measurement starts with work left pending by
// the one before.
class Banco {
public:
  explicit Banco(const std::string& texto) : fBanco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(texto))) {}
  // With a commit per statement the rows become visible to the service's own connections, and a
  // statement that fails leaves the earlier ones stored.
  void Executar(const std::string& sql) {
    bd::TTransacao t(fBanco);
    bd::TComando(t, sql).Executar();
    t.Commit();
  }
  // The passage select alone, every field of every row read. Answers the rows.
  size_t Passagem(TDateTime ini, TDateTime fim) {
    bd::TTransacao t(fBanco);
    bd::TComando q(t, dbclient::sql::passagem::Verificar);
    q.SetDateTime("DATAHORA_INI", ini);
    q.SetDateTime("DATAHORA_FIM", fim);
    // The seeded passage rows lie 0 to 99 above -23000000 in latitude and 0 to 76 above -46000000
    // in longitude, so a margin of 180 takes them all in and the period alone decides how many
    // come back. The centre has to stay the one main passes to GetHistoricoVeiculo.
    q.SetInt64("LATITUDE_MIN", -23000000 - 180);
    q.SetInt64("LATITUDE_MAX", -23000000 + 180);
    q.SetInt64("LONGITUDE_MIN", -46000000 - 180);
    q.SetInt64("LONGITUDE_MAX", -46000000 + 180);
    // User 1 and company 1 are the rows Registro inserts and main logs in with, so both sides of
    // the comparison ask as the same user.
    q.SetInteger("CODIGOUSUARIO", 1);
    q.SetInteger("CODIGOEMPRESA", 1);
    q.Executar();
    size_t n = 0;
    int64_t soma = 0;
    while (q.Proximo()) {
      soma += q.Campo(0u).AsInteger() + q.Campo(1u).AsInteger() + q.Campo(3u).AsInteger() + q.Campo(4u).AsInteger();
      soma += static_cast<int64_t>(q.Campo(2u).AsDateTime());
      ++n;
    }
    t.Commit();
    // Both arms answer n; soma only gives the fields read a use and never reaches the caller.
    return soma ? n : n;
  }
  // The fulfilment check's own selects: the passes, the latest position, each pass's track.
  size_t Setor(TDateTime dia) {
    namespace sqc = dbclient::sql::cumprimento;
    bd::TTransacao t(fBanco);
    struct Viagem {
      TDateTime ini, fim;
    };
    // The passes are copied out first, so their command is already destroyed when the track
    // selects run in the same transaction.
    std::vector<Viagem> vs;
    {
      bd::TComando q(t, sqc::VerificarViagensColeta);
      q.SetInteger("CODIGOSETOR", 5);
      q.SetDateTime("DATA", dia);
      q.SetInteger("CODIGOVEICULO", 10);
      q.Executar();
      while (q.Proximo()) vs.push_back({q.Campo("DATAHORA_INICIO").AsDateTime(), q.Campo("DATAHORA_FIM").AsDateTime()});
    }
    {
      bd::TComando q(t, sqc::UltimoPontoRastreamento);
      q.SetInteger("CODIGOVEICULO", 10);
      q.Executar();
      // Only the first row is fetched, and it is dropped: the statement counts for its cost and
      // does not limit the tracks read below.
      q.Proximo();
      q.Fechar();
    }
    size_t n = 0;
    for (const auto& v : vs) {
      // A new command for each pass puts the command's set-up into the measured time once per
      // track.
      bd::TComando q(t, sqc::Rastreamento);
      q.SetInteger("CODIGOVEICULO", 10);
      // Both ends belong to the pass: one from second 0 to second 2499 has to give 2,500 rows, or
      // the total compared in main no longer agrees.
      q.SetDateTime("INICIO", v.ini);
      q.SetDateTime("FIM", v.fim);
      q.Executar();
      while (q.Proximo()) {
        (void)q.Campo(0u).AsInteger();
        (void)q.Campo(1u).AsInteger();
        (void)q.Campo(2u).AsDateTime();
        (void)q.Campo(3u).AsInteger();
        (void)q.Campo(4u).AsDouble();
        (void)q.Campo(5u).AsString();
        ++n;
      }
    }
    t.Commit();
    return n;
  }

private:
  bd::TBancoDados fBanco;
};

// List order is execution order: the fleet rows, then company, user and sector, then the passes,
// which refer to execution 100. The two position blocks number their rows from 1 and from 1000001,
// so the 100,000 codes of the first cannot run into those of the second.
void Registro(Banco& b) {
  auto v = teste_dbc::FrotaDuasEmpresas();
  const std::vector<std::string> mais = {
      "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')",
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) VALUES "
                  "(1, 'USUARIO', '{}', 1, 2, 'F')",
                  dbclient::HashSenha("Senha de Bancada", 1000)),
      "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (1, 1, 1)",
      "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'M1')",
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (5, 1, 'S5')",
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
      "DATAHORA_FIM) VALUES (100, 5, 10, '2026-03-10', '2026-03-10 00:00', '2026-03-10 23:00')",
      // 100,000 positions of vehicle 10 in the passage box, one a second from 2026-03-11; 50,000
      // on 2026-03-10 for the sector, out of the box.
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                  "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                  "VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (:I + 1, 10, DATEADD(:I SECOND TO TIMESTAMP "
                  "'2026-03-11 00:00:00'), -23000000 + MOD(:I, 100), -46000000 + MOD(:I, 77), 30, 'F', 0); "
                  "I = I + 1; END END",
                  kPosicoesPassagem),
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                  "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                  "VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (:I + 1000001, 10, DATEADD(:I SECOND TO TIMESTAMP "
                  "'2026-03-10 00:00:00'), -22000000, -45000000, 20, 'F', 0); I = I + 1; END END",
                  kPosicoesSetor),
  };
  v.insert(v.end(), mais.begin(), mais.end());
  // Ten passes of 2,500 positions each, one every 5,000 positions.
  for (int k = 0; k < 10; ++k)
    v.push_back(fmt::format(
        "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) "
        "VALUES ({}, 100, DATEADD({} SECOND TO TIMESTAMP '2026-03-10 00:00:00'), DATEADD({} SECOND TO TIMESTAMP "
        "'2026-03-10 00:00:00'), 'F')",
        k + 1, k * 5000, k * 5000 + 2499));
  // Pass k = 3 covers seconds 15000 to 17499 of the day, and seconds 17500 to 19999 belong to no
  // pass. The last one, k = 9, ends at second 47499, still inside the 50,000 seeded seconds.
  for (const auto& s : v) b.Executar(s);
}

}  // namespace

int main(int argc, char** argv) {
  // Zero, a negative number or text that atoi reads as 0 becomes one run, so the medians have at
  // least one value.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_passagem");
    plataforma::config::DefinirPastaPrograma(pasta);
    const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_passagem"));
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the service starts. The same text opens Banco below, which puts both on one database.
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    Banco b(texto);
    Registro(b);
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);
    {
      // The channel and its proxies live in this block, so they are destroyed before the service
      // is stopped further down.
      remoto::Canal canal(
          {.Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 120s, .Tls = teste::TlsTeste()});
      sdb::TServiceLogin_Proxy login(canal);
      sdb::TServidorDB_Proxy db(canal);
      // The user name and the company alias have to match the rows from Registro, whose stored
      // hash is made from this same password.
      if (!login.Login("USUARIO%BANCADA", "Senha de Bancada", "EMPRESA1")) throw Exception("login refused");
      if (!db.GetOperacoes(0)) throw Exception("no operations");

      const TDateTime dia = plataforma::CodificarData(2026, 3, 10);
      // TDateTime counts days, so a second is 1/86400. Positions stand at whole seconds, and an
      // end at 39999.5 s takes in seconds 0 to 39999, exactly 40,000 rows; the half second keeps
      // floating-point rounding from adding or losing one at the edge.
      const TDateTime ini = dia + 1, fim = ini + (kPosicoesPeriodo - 0.5) / 86400.0;
      // ---- Passage control ----
      std::vector<double> servico, bruto, razao;
      for (int r = 0; r < rodadas; ++r) {
        const auto t0 = bench::AgoraNs();
        auto l = db.GetHistoricoVeiculo(ini, fim, -23000000, -46000000, 20);
        // The clock stops once the list is in the client's hands; counting and checking it stay
        // outside the time.
        const double s = (bench::AgoraNs() - t0) / 1e9;
        const size_t n = l ? static_cast<size_t>(l->GetCount()) : 0;
        // A null answer was counted as 0 rows, so it ends the bench here too.
        if (n != kPosicoesPeriodo) throw Exception(fmt::format("GetHistoricoVeiculo answered {} rows", n));
        const auto t1 = bench::AgoraNs();
        const size_t nb = b.Passagem(ini, fim);
        const double sb = (bench::AgoraNs() - t1) / 1e9;
        if (nb != n) throw Exception("the raw select disagrees");
        servico.push_back(n / s);
        bruto.push_back(nb / sb);
        // Rate over rate, so higher is better: 40,000 rows in 0.40 s beside 0.25 s are 100,000 and
        // 160,000 rows/s, a ratio of 0.625. The median is taken over these per-run ratios, not
        // computed from the two median rates.
        razao.push_back((n / s) / (nb / sb));
        fmt::print("run {}: GetHistoricoVeiculo {:.0f} rows/s, the raw select {:.0f} rows/s ({:.0f}%)\n", r + 1, n / s,
                   nb / sb, 100 * (n / s) / (nb / sb));
      }
      fmt::print(
          "GetHistoricoVeiculo, {} of {} positions: median {:.0f} rows/s to the client beside {:.0f} rows/s of the "
          "raw select; median {:.0f}% (goal >= 50%)\n",
          kPosicoesPeriodo, kPosicoesPassagem, bench::Mediana(servico), bench::Mediana(bruto),
          100 * bench::Mediana(razao));

      // ---- Sector fulfilment check ----
      servico.clear();
      // The vectors are reused, and from here they hold milliseconds instead of rows per second.
      bruto.clear();
      razao.clear();
      for (int r = 0; r < rodadas; ++r) {
        const auto t0 = bench::AgoraNs();
        auto l = db.VerificarCumprimentoSetor(5, 10, dia);
        const double ms = (bench::AgoraNs() - t0) / 1e6;
        size_t pontos = 0;
        // Testing l in the condition lets a null answer skip the loop and reach the check below
        // with 0 points; a pass without a track adds 0.
        for (int32_t i = 0; l && i < l->GetCount(); ++i)
          pontos += l->GetItems(i)->Rastreamento ? l->GetItems(i)->Rastreamento->GetCount() : 0;
        // Ten passes of 2,500 make 25,000 points, half of the seeded 50,000, because each gap is
        // as long as a pass.
        if (!l || l->GetCount() != 10 || pontos != kPosicoesSetor / 2)
          throw Exception(fmt::format("VerificarCumprimentoSetor answered {} points", pontos));
        const auto t1 = bench::AgoraNs();
        if (b.Setor(dia) != pontos) throw Exception("the raw selects disagree");
        const double msb = (bench::AgoraNs() - t1) / 1e6;
        servico.push_back(ms);
        bruto.push_back(msb);
        // Time over time, so lower is better, the reverse of the passage ratio: 30 ms beside 25 ms
        // gives 1.20x.
        razao.push_back(ms / msb);
        fmt::print("run {}: VerificarCumprimentoSetor {:.1f} ms, the raw selects {:.1f} ms ({:.2f}x)\n", r + 1, ms, msb,
                   ms / msb);
      }
      fmt::print(
          "VerificarCumprimentoSetor, 10 passes over {} positions: median {:.1f} ms beside {:.1f} ms of the raw "
          "selects; median ratio {:.2f}x (goal <= 1.5x)\n",
          kPosicoesSetor, bench::Mediana(servico), bench::Mediana(bruto), bench::Mediana(razao));
    }
    // The stop is run through laco, and dm is destroyed while laco still exists.
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_passagem: {}\n", e.what());
    return 1;
  }
  return 0;
}
