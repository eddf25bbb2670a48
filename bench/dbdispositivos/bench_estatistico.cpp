// Statistics packets/s of the device-data store: "InformarDadosEstatisticos" uploads (every band
// and three events per packet) published on a private ActiveMQ until every packet's rows are
// committed (ESTATISTICOS_ZORO, its three band tables and its events, the unit's counters);
// beside it, in the same run and on the same database, the layer's raw multi-row insert of the
// same rows (EXECUTE BLOCK of 8 packets, one transaction).
#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "bench/dbdispositivos/suporte_bench.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

constexpr int kPorBlocoCru = 8;  // packets per raw EXECUTE BLOCK

// Units 101..n beside the demonstration fleet's 100; every unit sends metres, has firmware h80,
// the '$51' item and a configuration group, and stored packet 0.
void PrepararUnidades(TBancoDados& banco, int n) {
  // The statements below have no WHERE clause, so the new units must be added first to be covered
  // together with the seeded ones.
  AcrescentarUnidades(banco, n);
  Executar(banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, VALORFIXO) VALUES "
           "(9051, 1, '$51', '256')");
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9001, 'CG', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 9001");
  Executar(banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1, VERSAO_FW = 'h80'");
  // Gives every device its counters row. The raw insert only updates such rows, so without them
  // its UPDATE would match nothing.
  Executar(banco,
           "INSERT INTO DISPOSITIVOS_INFO_ESTATISTICOS (CODIGODISPOSITIVO, ULTIMO_PACOTE_ESTATISTICO) "
           "SELECT CODIGO, 0 FROM DISPOSITIVOS");
}

// One packet of unit u, the n-th since the start: packet numbers 1..1023 in a ring, one packet
// a minute.
struct TPacote {
  // Gmt is in days with the time as the fraction, and Hodometro is the running total in metres,
  // which the raw insert splits into two columns.
  int Unidade, Id;
  double Gmt;
  int64_t Hodometro;
};

// Only the packet number wraps; time and odometer go on rising. Unit 5 with n = 2 gives packet 3,
// two minutes past 46000 and 2005 m; n = 1022 gives packet 1023 and n = 1023 gives packet 1 again.
TPacote Gerar(int u, int n) { return {u, n % 1023 + 1, 46000.0 + n / 1440.0, 1000LL * n + u}; }

// Builds one upload. The serial number comes from the first packet, so the list must not be empty
// and all its packets must belong to the same unit.
std::string Json(const std::vector<TPacote>& pacotes) {
  std::string s = fmt::format(
      R"({{"NumeroSerie":"N{:07}","IdentificadorDispositivo":"00","Tecnologia":"10","TipoBaixa":0,"Estatistico":[)",
      pacotes.front().Unidade);
  for (size_t i = 0; i < pacotes.size(); ++i) {
    const auto& p = pacotes[i];
    // Everything outside the number, times, odometer and consumption is constant. The raw insert
    // repeats these constants as SQL literals, so a change here needs the same change there.
    s += fmt::format(
        R"({}{{"IDPacote":{},"Versao":8,"Tipo":1,"DataHora":{},"DataHoraGMT":{},"HodometroAcumulado":{},)"
        R"("ConsumoAbsoluto":{},"TempoMovimento":600,"VelocidadeMaxima":80,"QtdeFreioPe":3,"Latitude":-23550000,)"
        R"("Longitude":-46630000,"DistanciaFrenagem":12,"PercIntensidadeAlta":0.25,"PercIntensidadeMedia":0.5,)"
        R"("PercIntensidadeBaixa":0.25,"Motorista":"123",)"
        R"("TempoFaixaGiro":{{"TempoFaixaGiro1":1,"TempoFaixaGiro2":2,"TempoFaixaGiro3":3,"TempoFaixaGiro4":4,)"
        R"("TempoFaixaGiro5":5}},"TempoFaixaVelocidade":{{"TempoFaixaVelocidade1":1,"TempoFaixaVelocidade2":2,)"
        R"("TempoFaixaVelocidade3":3,"TempoFaixaVelocidade4":4,"TempoFaixaVelocidade5":5,"TempoFaixaVelocidade6":6}},)"
        R"("TempoPedalAcelerador":{{"TempoPedalAcelerador1":1,"TempoPedalAcelerador2":2,"TempoPedalAcelerador3":3,)"
        R"("TempoPedalAcelerador4":4,"TempoPedalAcelerador5":5}},)"
        R"("Eventos":[{{"Identificador":16,"Quantidade":1,"Tempo":30}},{{"Identificador":28,"Quantidade":2,"Tempo":0}},)"
        R"({{"Identificador":5,"Quantidade":0,"Tempo":9}}]}})",
        i ? "," : "", p.Id, p.Gmt - 0.125, p.Gmt, p.Hodometro, p.Id * 10);
  }
  // This text does not pass through fmt, so its brace is single; it closes the packet list and the
  // object opened at the top.
  return s + "]}";
}

// The same rows as the store writes for `pacotes`, through the layer: EXECUTE BLOCK of 8 packets
// (a statistics row, three band rows, three event rows each), one transaction. Packets/s.
// With `porEnvio` > 0 it also makes the writes the store cannot leave out: the unit's counters row
// updated after each upload of `porEnvio` packets, and a commit (retaining) every 500 packets.
double InsercaoCrua(TBancoDados& banco, const std::vector<TPacote>& pacotes, int porEnvio = 0) {
  constexpr int kPorBloco = kPorBlocoCru;
  // Each entry is a name and a type split at the blank. These seven columns differ from packet to
  // packet, and their order is the one in which the parameters are collected and filled further
  // down.
  const char* colunas[] = {"CODIGO BIGINT",          "CODIGOVEICULO INTEGER", "DATAHORA TIMESTAMP",
                           "DATAHORA_GMT TIMESTAMP", "HODOMETRO INTEGER",     "HODOMETRO_SOBRA INTEGER",
                           "SEQUENCIAL INTEGER"};
  std::string cab = "EXECUTE BLOCK (", corpo;
  for (int r = 0; r < kPorBloco; ++r) {
    for (size_t c = 0; c < std::size(colunas); ++c) {
      std::string nome = colunas[c];
      const std::string campo = nome.substr(0, nome.find(' '));
      // The first entry becomes "CODIGO_0 BIGINT = :CODIGO_0", and each later one gets a comma in
      // front. Eight packets of seven columns make 56 parameters.
      cab +=
          fmt::format("{}{}_{} {} = :{}_{}", (r || c) ? "," : "", campo, r, nome.substr(nome.find(' ') + 1), campo, r);
    }
    // The unit number serves as both vehicle and device code. Zeros in an event are written as
    // NULL: event 28 has no time and event 5 has no quantity, matching the zeros in the JSON.
    corpo += fmt::format(
        "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, HODOMETRO, "
        "HODOMETRO_SOBRA, HODOMETRO_PARCIAL, HODOMETRO_PARCIAL_SOBRA, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, "
        "QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL, TIPO, MOTORISTA, CODIGOOPERACAO, LONGITUDE, LATITUDE, "
        "CONSUMO_ABSOLUTO, CONSUMO_PARCIAL, VERSAO, SEQUENCIAL, DISTANCIA_FRENAGEM, PERC_INTENSIDADE_ALTA, "
        "PERC_INTENSIDADE_MEDIA, PERC_INTENSIDADE_BAIXA) VALUES (:CODIGO_{0}, :CODIGOVEICULO_{0}, :CODIGOVEICULO_{0}, "
        ":DATAHORA_{0}, :DATAHORA_GMT_{0}, :HODOMETRO_{0}, :HODOMETRO_SOBRA_{0}, 1, 0, 600, 80, 3, 'F', '1', '123', "
        "1, -46630000, -23550000, 10, 10, '8', :SEQUENCIAL_{0}, 12, 0.25, 0.5, 0.25);\n"
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO VALUES (:CODIGO_{0}, 1, 2, 3, 4, 5);\n"
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL VALUES (:CODIGO_{0}, 1, 2, 3, 4, 5, 6);\n"
        "INSERT INTO ESTATISTICOS_ZORO_PEDALACEL VALUES (:CODIGO_{0}, 1, 2, 3, 4, 5);\n"
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (:CODIGO_{0}, '16', 1, 30);\n"
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (:CODIGO_{0}, '28', 2, NULL);\n"
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (:CODIGO_{0}, '5', NULL, 9);\n",
        r);
    // The UPDATE follows the last packet of each upload and takes its values. With porEnvio = 2 it
    // is added after r = 1, 3, 5 and 7; with 8, only after r = 7. Uploads must therefore not
    // straddle two blocks.
    if (porEnvio > 0 && (r + 1) % porEnvio == 0)
      corpo += fmt::format(
          "UPDATE DISPOSITIVOS_INFO_ESTATISTICOS SET ULTIMO_PACOTE_ESTATISTICO = :SEQUENCIAL_{0}, "
          "DATAHORA_ULTPACOTE_ESTATISTICO = :DATAHORA_GMT_{0}, ULTIMO_HODOMETRO = :HODOMETRO_{0}, "
          "ULTIMO_HODOMETRO_SOBRA = :HODOMETRO_SOBRA_{0}, ULTIMO_CONSUMO_ABSOLUTO = 10, ULTIMO_DISPOSITIVO_ID = 0 "
          "WHERE CODIGODISPOSITIVO = :CODIGOVEICULO_{0};\n",
          r);
  }
  const std::string sql = cab + ") AS BEGIN\n" + corpo + "END";
  TTransacao t(banco);
  TComando bloco(t, sql);
  std::vector<TParametro> ps;
  // Parameters are looked up by name once, before the clock starts. The names must keep the order
  // of colunas, because the fill loop reaches them by position.
  for (int r = 0; r < kPorBloco; ++r)
    for (const char* c :
         {"CODIGO", "CODIGOVEICULO", "DATAHORA", "DATAHORA_GMT", "HODOMETRO", "HODOMETRO_SOBRA", "SEQUENCIAL"})
      ps.push_back(bloco.Parametro(fmt::format("{}_{}", c, r)));
  const auto inicio = Relogio::now();
  // Reserves keys for all packets in one call and steps back to just before the first. If the
  // generator goes from 0 to 5000, chave starts at 0 and the rows get 1, 2, 3 and so on.
  int64_t chave = banco.ProximoValorGerador(t, "GEN_ESTATISTICOS_ZORO", static_cast<int64_t>(pacotes.size())) -
                  static_cast<int64_t>(pacotes.size());
  // Only full blocks are written: 5004 packets give 5000 in 625 blocks. The rate is computed from
  // n, so the packets left out are not counted.
  const size_t n = pacotes.size() / kPorBloco * kPorBloco;
  for (size_t i = 0; i < n; i += kPorBloco) {
    for (int r = 0; r < kPorBloco; ++r) {
      const auto& p = pacotes[i + r];
      // Slot r starts at r * 7; for r = 2 that is ps[14], the CODIGO of the third packet.
      const TParametro* q = &ps[static_cast<size_t>(r) * 7];
      bloco.SetInt64(q[0], ++chave);
      bloco.SetInteger(q[1], p.Unidade);
      bloco.SetDateTime(q[2], p.Gmt - 0.125);
      bloco.SetDateTime(q[3], p.Gmt);
      // Splits metres into kilometres and the remainder: 2005 m is stored as 2 and 5.
      bloco.SetInt64(q[4], p.Hodometro / 1000);
      bloco.SetInteger(q[5], static_cast<int32_t>(p.Hodometro % 1000));
      bloco.SetInteger(q[6], p.Id);
    }
    bloco.Executar();
    // True when this block has reached or just passed a multiple of 500. After 496 packets the
    // remainder is 496 and nothing happens; after 504 it is 4 and the commit is made. Retaining
    // keeps the transaction open, so the prepared block can go on being used.
    if (porEnvio > 0 && (i + kPorBloco) % 500 < kPorBloco) t.CommitRetaining();
  }
  t.Commit();
  return static_cast<double>(n) / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

// The counters table is not cleared: the units' packet numbers run on from one round to the next,
// and the stored counters have to run on with them.
void Limpar(TBancoDados& banco) {
  for (const char* t : {"ESTATISTICOS_ZORO", "ESTATISTICOS_ZORO_FAIXAGIRO", "ESTATISTICOS_ZORO_FAIXAVEL",
                        "ESTATISTICOS_ZORO_PEDALACEL", "ESTATISTICOS_ZORO_EVENTOS"})
    Executar(banco, std::string("DELETE FROM ") + t);
}

struct TOpcoes {
  std::string Alvo = "tcp";
  int Unidades = 1000, Envios = 5000, PacotesPorEnvio = 1, Rodadas = 3;
};

void Medir(const TOpcoes& op) {
  // Declared first, so it is destroyed last, after the store and the sender that use it.
  teste::BrokerPrivado broker("bench_estat");
  const auto pasta = teste::PastaTemporaria("bench_estat");
  // Any value other than "tcp" selects the embedded database.
  const bool tcp = op.Alvo == "tcp";
  const auto arquivo = tcp ? teste::NovoBancoServidor("bench_estat") : teste::NovoBancoEmbarcado("bench_estat");
  const std::string alvo = tcp ? "127.0.0.1:" + arquivo.string() : arquivo.string();
  const std::string semear =
      "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" + alvo + "' >/dev/null 2>&1";
  // The exception reaches main, which prints it and returns 1; on the way out the private broker
  // object is destroyed.
  if (std::system(semear.c_str()) != 0) throw Exception("seed failed: " + semear);
  const std::string texto = tcp ? teste::TextoConexaoTcp(arquivo) : teste::TextoConexaoEmbarcado(arquivo);
  dbd::TConfigBanco cb;
  cb.TextoConexao = texto;
  auto banco = dbd::CriarDatabase(cb, nullptr);
  PrepararUnidades(*banco, op.Unidades);

  PrepararPasta(pasta, texto, broker.ArquivoCredenciais(), broker.Porta());
  // Setting the variable to any value is enough. The level has to be saved before the store starts
  // below, with this folder as its own.
  if (std::getenv("BENCH_DEBUG")) {
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
  }
  plataforma::config::ArquivoIni cred(broker.ArquivoCredenciais());

  teste::LacoPrincipal laco;
  // The start waits for the statistics worker to exist and to have loaded exactly the expected
  // number of units, so loading them is not part of any round.
  auto dm = IniciarGravador(laco, pasta, [&] {
    auto e = dbd::Registro().Estatistico();
    return e && e->VeiculosCarregados() == static_cast<size_t>(op.Unidades);
  });

  TNorvaleLogger logRemetente;
  bancada::LogDeBancada(logRemetente);
  TConfigServidoresStomp remetente;
  remetente.Ip = "127.0.0.1";
  remetente.Porta = broker.Porta();
  remetente.Aplicacao = "AvlQuorel";
  LerConfiguracaoActiveMQ(cred, remetente);
  remetente.LogEscritor = &logRemetente;
  TOpcoesGerente og;
  og.LimiteFila = static_cast<size_t>(op.Envios) + 1000;
  TGerenteComunicacao gerente(og);
  gerente.IniciarGerenciamentoEscrita(remetente);
  std::this_thread::sleep_for(1s);

  std::vector<double> loja, crua, cruaGravador, envio;
  // Indexed by unit number from 1, so slot 0 stays unused. It lives outside the loop: with 1000
  // units and 5000 single-packet uploads each unit sends 5 per round, and round 1 starts at packet
  // 6.
  std::vector<int> proximo(static_cast<size_t>(op.Unidades) + 1, 0);  // next packet per unit
  const int64_t porRodada = static_cast<int64_t>(op.Envios) * op.PacotesPorEnvio;
  for (int rodada = 0; rodada <= op.Rodadas; ++rodada) {  // round 0 warms up and is not counted
    Limpar(*banco);
    std::vector<std::string> corpos;
    std::vector<TPacote> todos;
    corpos.reserve(static_cast<size_t>(op.Envios));
    for (int i = 0; i < op.Envios; ++i) {
      const int u = i % op.Unidades + 1;
      std::vector<TPacote> ps;
      // The counter advances with each packet, so an upload carries consecutive packets of one
      // unit, and that unit's next upload continues from there.
      for (int k = 0; k < op.PacotesPorEnvio; ++k) ps.push_back(Gerar(u, proximo[static_cast<size_t>(u)]++));
      corpos.push_back(Json(ps));
      // Kept in upload order, so the raw insert gets the very same packets and finds those of one
      // upload side by side.
      todos.insert(todos.end(), ps.begin(), ps.end());
    }
    auto estatistico = dbd::Registro().Estatistico();
    // The worker's count runs over its whole life, so the round is measured as a difference from
    // this value. Without a worker the first wait is skipped and the row count alone decides.
    const uint64_t tratadosAntes = estatistico ? estatistico->EnviosTratados() : 0;
    const auto inicio = Relogio::now();
    for (auto& c : corpos)
      for (;;) {
        // A send that throws is tried again with the same body after 5 ms, so every upload of the
        // round is handed over before the loop ends.
        try {
          gerente.EnviarMensagemServidores("", "DBDispositivos", "InformarDadosEstatisticos", c);
          break;
        } catch (const std::exception&) {
          std::this_thread::sleep_for(5ms);
        }
      }
    const double enviado = std::chrono::duration<double>(Relogio::now() - inicio).count();
    // One deadline for both waits below: time used up waiting for the worker is no longer
    // available to the row count.
    const auto limite = Relogio::now() + 600s;
    // The worker counts an upload once its rows are committed; waiting on that count keeps the
    // round's own queries off the database while the store writes (a COUNT(*) every 50 ms over
    // the growing table competed with the store's blocks). The rows are counted once at the end.
    while (estatistico && estatistico->EnviosTratados() - tratadosAntes < static_cast<uint64_t>(op.Envios) &&
           Relogio::now() < limite)
      std::this_thread::sleep_for(1ms);
    // Read before the row count, so the check that follows does not lower the store's rate.
    const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
    int64_t linhas = 0;
    // An upload's rows are committed together: its statistics row stands for all of them.
    while ((linhas = Contar(*banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO")) < porRodada && Relogio::now() < limite)
      std::this_thread::sleep_for(50ms);
    // Printed for the warm-up round as well, since that round is left only on the next line.
    if (linhas < porRodada) fmt::print("  round {}: only {} packets of {}\n", rodada, linhas, porRodada);
    if (rodada == 0) continue;
    loja.push_back(static_cast<double>(porRodada) / total);
    // Counted in uploads, while the store's rate is in packets. With 4 packets per upload, 1000
    // uploads/s are 4000 packets/s.
    envio.push_back(op.Envios / enviado);
    // The store's rows are removed, so the raw insert also starts from empty tables.
    Limpar(*banco);
    crua.push_back(InsercaoCrua(*banco, todos));
    // Packets of an upload stay in one block only when an upload fits in one (1, 2, 4 or 8).
    if (kPorBlocoCru % op.PacotesPorEnvio == 0) {
      Limpar(*banco);
      cruaGravador.push_back(InsercaoCrua(*banco, todos, op.PacotesPorEnvio));
    }
  }
  // The sender closes before the store stops, so nothing more is published while the worker shuts
  // down. Parar is run through the loop, and dm is released only after that.
  gerente.Encerrar();
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
  plataforma::config::DefinirPastaPrograma({});
  fmt::print(
      "{}: {} units, {} uploads x {} packets: store {:.0f} packets/s [{}], raw multi-row insert {:.0f} packets/s [{}], "
      "store/raw {:.2f}; publishing alone {:.0f} uploads/s\n",
      op.Alvo, op.Unidades, op.Envios, op.PacotesPorEnvio, Mediana(loja), Lista(loja), Mediana(crua), Lista(crua),
      Mediana(loja) / Mediana(crua), Mediana(envio));
  // Empty when an upload does not divide a block evenly, as with 3 or 16 packets, so this
  // comparison is then left out.
  if (!cruaGravador.empty())
    fmt::print(
        "  raw with the counters row per upload and a commit per 500 packets {:.0f} packets/s [{}], store/that "
        "{:.2f}\n",
        Mediana(cruaGravador), Lista(cruaGravador), Mediana(loja) / Mediana(cruaGravador));
}

}  // namespace

int main(int argc, char** argv) {
  TOpcoes op;
  for (int i = 1; i + 1 < argc; i += 2) {
    // The numbers go through atoi, which gives 0 for text, and are then raised to a minimum:
    // "--envios abc" means 1 upload. Units have a minimum of 100, the size of the fleet already in
    // the seeded database.
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--alvo")
      op.Alvo = v;
    else if (a == "--unidades")
      op.Unidades = std::max(100, std::atoi(v.c_str()));
    else if (a == "--envios")
      op.Envios = std::max(1, std::atoi(v.c_str()));
    else if (a == "--pacotes")
      op.PacotesPorEnvio = std::max(1, std::atoi(v.c_str()));
    else if (a == "--rodadas")
      op.Rodadas = std::max(1, std::atoi(v.c_str()));
    else {
      std::fprintf(stderr, "usage: %s [--alvo tcp|embarcado] [--unidades U] [--envios E] [--pacotes P] [--rodadas R]\n",
                   argv[0]);
      return 2;
    }
  }
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  // Failures in setup or measurement arrive here as exceptions and end the program with status 1;
  // wrong arguments return 2 above.
  try {
    Medir(op);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_estatistico: %s\n", e.what());
    return 1;
  }
  return 0;
}
