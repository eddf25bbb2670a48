// Points per second from "InserirBaixaRastreamento" bodies to committed history rows with their
// side rows (the handler's JSON reading, the per-vehicle workers, the store's statements), beside
// the database wrapper's raw insert of the same rows into the same indexed table, in the same run.
// Default shape: 1,000 vehicles x one 100-point packet a round. The load drill's shape is
// `--veiculos 19000 --pontos 1 --pacotes 5`: every vehicle sends several one-point packets in
// sequence, as its unit does once a second. Every point carries one RFID tag and a collection state
// (an RFID row and an info row beside each history row). Embedded database, 10 workers (`--workers N`);
// `--servidor`: the same database reached through the local Firebird server on 127.0.0.1 over TCP,
// as the store of an installation (and of the load drill) reaches it, every statement a round trip.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "servidores/historico/uProcessarHistorico.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace plataforma;
using namespace std::chrono;

namespace {

struct TForma {
  int Veiculos = 1000, Pontos = 100, Pacotes = 1, Rodadas = 3;
  int Workers = 10;  // the store's default ("MaximoThreadsHistoricoSimultaneas"), one attachment each
  bool Servidor = false;
  int Espera = 333;  // ms between a worker's looks at its queue, the program's
  int64_t Linhas() const { return int64_t{Veiculos} * Pontos * Pacotes; }
};
TForma forma;

// The vehicle's and its tracker's code in the seeded fleet.
int Codigo(int veiculo) { return veiculo <= 1000 ? veiculo : 100000 + veiculo; }

// Packet `pacote` of round `rodada`: its points come after every point of the packets before it.
std::string Corpo(int veiculo, int rodada, int pacote) {
  DBDispositivos_Intf::ListaPontosBaixaHistorico pontos;
  const TDateTime t0 = CodificarDataHora(2026, 1, 1) + rodada + static_cast<double>(pacote) * forma.Pontos / 1440.0;
  for (int i = 0; i < forma.Pontos; ++i) {
    auto& p = pontos.Add();
    p.DataHoraGMT = t0 + i / 1440.0;
    p.DataHora = p.DataHoraGMT - 0.125;
    p.Latitude = -23000000 - i * 10;
    p.Longitude = -46000000;
    p.Velocidade = 30;
    p.Ignicao = "T";
    p.Parado = "F";
    p.Temperatura = -99;
    p.Trena = -1;
    p.Frenagem = -1;
    p.GiroMotor = -1;
    p.HodometroRelativo = -1;
    p.EmColeta = DBDispositivos_Intf::TInfoStatusColeta_EmColeta;
    p.GetRFIDs().Add("TAG" + std::to_string(i));
  }
  DBDispositivos_Intf::TLocalizacaoZORO u;
  char ns[16];
  std::snprintf(ns, sizeof ns, "N%07d", veiculo);
  return ArraysToString(
      {"IdPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa", "Versao"},
      {contrato::Variant(0), contrato::Variant(0), contrato::Variant(std::string(ns)),
       contrato::Variant(std::string("00")), contrato::Variant(std::string("10")), contrato::Variant(true),
       contrato::Variant(1)},
      {"Pontos", "UltimaPosicaoConhecida"}, {&pontos, &u}, false);
}

// What the handler does with a body.
std::unique_ptr<DBDispositivos_Intf::THistoricoRastreamento> Ler(const std::string& corpo) {
  const auto o = json::Analisar(corpo);
  auto p = std::make_unique<DBDispositivos_Intf::THistoricoRastreamento>();
  p->NumeroSerie = json::LerTexto(o, "NumeroSerie");
  p->Dispositivo = json::LerTexto(o, "Dispositivo");
  p->Tecnologia = json::LerTexto(o, "Tecnologia");
  p->IDPacotes = static_cast<int32_t>(json::LerNumero(o, "IdPacotes"));
  p->Versao = static_cast<int32_t>(json::LerNumero(o, "Versao"));
  p->TipoBaixa = json::LerBooleano(o, "TipoBaixa");
  if (auto l = JsonToObjetoRO<DBDispositivos_Intf::ListaPontosBaixaHistorico>(json::Membro(o, "Pontos")))
    p->GetPontosLista().Assign(*l);
  return p;
}

// corpos[pacote][veiculo - 1].
double Sistema(dbd::TContextoProcessar& ctx, const std::vector<std::vector<std::string>>& corpos) {
  std::vector<std::unique_ptr<hist::TProcessarHistorico>> w;
  hist::TServicosHistorico s;
  s.ModoDepuracao = [] { return false; };
  s.VerificarReplicado = [](const std::string&) { return false; };
  s.InserirComandoHistorico = [] { return true; };
  s.ServidorTramixLigado = [] { return false; };
  for (int i = 0; i < forma.Workers; ++i)
    w.push_back(std::make_unique<hist::TProcessarHistorico>(i, ctx, s, static_cast<uint32_t>(forma.Espera)));
  for (auto& x : w) x->Iniciar();
  // The vehicle lists are loaded before the clock starts, as a running store has them.
  for (auto& x : w)
    while (x->RecarregarVeiculos) std::this_thread::sleep_for(5ms);
  const auto t0 = steady_clock::now();
  // Each reader feeds its own half of the workers, so a vehicle's packets reach its worker in
  // their order, as the handler's hand-over keeps them.
  std::vector<std::thread> leitores;
  for (int k = 0; k < 2; ++k)
    leitores.emplace_back([&, k] {
      for (const auto& rodada : corpos)
        for (int i = 0; i < forma.Veiculos; ++i)
          if (i % forma.Workers % 2 == k)
            w[static_cast<size_t>(i % forma.Workers)]->ProcessarHistorico(
                {Ler(rodada[static_cast<size_t>(i)]), nullptr});
    });
  for (auto& l : leitores) l.join();
  const auto pacotes = static_cast<uint64_t>(forma.Veiculos) * static_cast<uint64_t>(forma.Pacotes);
  for (;;) {
    uint64_t n = 0;
    for (auto& x : w) n += x->PacotesConcluidos();
    if (n >= pacotes) break;
    std::this_thread::sleep_for(5ms);
  }
  const double seg = duration<double>(steady_clock::now() - t0).count();
  uint64_t emUm = 0, agrupados = 0;
  for (auto& x : w) {
    emUm += x->PacotesEmUmComando();
    agrupados += x->PacotesAgrupados();
  }
  std::printf("pacotes gravados num comando so: %llu de %llu (%llu com pacotes de outros veiculos)\n",
              static_cast<unsigned long long>(emUm), static_cast<unsigned long long>(pacotes),
              static_cast<unsigned long long>(agrupados));
  w.clear();
  return static_cast<double>(forma.Linhas()) / seg;
}

double Bruto(dbd::TContextoProcessar& ctx, int rodada) {
  const auto t0 = steady_clock::now();
  std::vector<std::thread> th;
  for (int k = 0; k < forma.Workers; ++k)
    th.emplace_back([&, k] {
      auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
      auto tra = dbd::CriarConexao(*banco);
      bd::TComando ins(*tra,
                       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                       "SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, "
                       "VELOCIDADE, IGNICAO, PARADO) VALUES (:CODIGO, :V, :D, :S, 'T', :DH, :GMT, :LAT, :LON, 30, "
                       "'T', 'F')");
      // The same rows, at the wrapper's best: one transaction and one key draw per 100 rows.
      constexpr int kLote = 100;
      int64_t ultima = 0;
      int restantes = 0, naTransacao = 0;
      for (int pc = 0; pc < forma.Pacotes; ++pc)
        for (int v = k + 1; v <= forma.Veiculos; v += forma.Workers) {
          const TDateTime base =
              CodificarDataHora(2030, 1, 1) + rodada + static_cast<double>(pc) * forma.Pontos / 1440.0;
          for (int i = 0; i < forma.Pontos; ++i) {
            if (restantes == 0) {
              ultima = banco->ProximoValorGerador(*tra, "GEN_RASTREAMENTO_HISTORICO", kLote);
              restantes = kLote;
            }
            ins.SetInt64("CODIGO", ultima - --restantes);
            ins.SetInteger("V", Codigo(v));
            ins.SetInteger("D", Codigo(v));
            ins.SetInteger("S", pc * forma.Pontos + i);
            ins.SetDateTime("DH", base + i / 1440.0 - 0.125);
            ins.SetDateTime("GMT", base + i / 1440.0);
            ins.SetInteger("LAT", -23000000 - i * 10);
            ins.SetInteger("LON", -46000000);
            ins.Executar();
            if (++naTransacao == kLote) {
              tra->Commit();
              tra->Iniciar();
              naTransacao = 0;
            }
          }
        }
      tra->Commit();
    });
  for (auto& t : th) t.join();
  return static_cast<double>(forma.Linhas()) / duration<double>(steady_clock::now() - t0).count();
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// [rounds] [--veiculos N] [--pontos P] [--pacotes K] [--servidor] [--espera MS] [--workers N]
bool LerOpcoes(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const auto valor = [&](int& destino) {
      if (i + 1 >= argc) return false;
      destino = std::max(1, std::atoi(argv[++i]));
      return true;
    };
    if (std::strcmp(argv[i], "--veiculos") == 0) {
      if (!valor(forma.Veiculos)) return false;
    } else if (std::strcmp(argv[i], "--pontos") == 0) {
      if (!valor(forma.Pontos)) return false;
    } else if (std::strcmp(argv[i], "--pacotes") == 0) {
      if (!valor(forma.Pacotes)) return false;
    } else if (std::strcmp(argv[i], "--espera") == 0) {
      if (!valor(forma.Espera)) return false;
    } else if (std::strcmp(argv[i], "--workers") == 0) {
      if (!valor(forma.Workers)) return false;
    } else if (std::strcmp(argv[i], "--servidor") == 0) {
      forma.Servidor = true;
    } else if (argv[i][0] != '-') {
      forma.Rodadas = std::max(1, std::atoi(argv[i]));
    } else {
      return false;
    }
  }
  // The fleet's serials have seven digits.
  return forma.Veiculos <= 9999999;
}

int main(int argc, char** argv) {
  if (!LerOpcoes(argc, argv)) {
    std::fprintf(
        stderr,
        "uso: bench_historico [rodadas] [--veiculos N] [--pontos P] [--pacotes K] [--servidor] [--espera MS] [--workers N]\n");
    return 2;
  }
  const int rodadas = forma.Rodadas;
  DBDispositivos_Intf::Registrar();
  // The workers' per-vehicle logs (one folder per vehicle) go under this process's folder,
  // removed when the bench ends.
  config::DefinirPastaPrograma(bancada::PastaLogsBancada());
  const auto arquivo =
      forma.Servidor ? teste::NovoBancoServidor("bench_historico") : teste::NovoBancoEmbarcado("bench_historico");
  const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" +
                           arquivo.string() + "' >/dev/null 2>&1";
  if (std::system(seed.c_str()) != 0) return 1;
  dbd::TContextoProcessar ctx;
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  ctx.LogPrincipal = &log;
  ctx.Banco.TextoConexao = forma.Servidor ? teste::TextoConexaoTcp(arquivo) : teste::TextoConexaoEmbarcado(arquivo);
  {
    auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
    // Beyond the first 1,000 the codes start at 101001, clear of the demonstration's readers and
    // keypads (1001 ..), as the load drill grows its fleet.
    teste::Executar(*banco,
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 101; DECLARE C INTEGER; DECLARE P VARCHAR(10); BEGIN "
                    "WHILE (I <= " +
                        std::to_string(forma.Veiculos) +
                        ") DO BEGIN "
                        "IF (I <= 1000) THEN BEGIN C = I; P = 'NVB' || LPAD(I, 4, '0'); END "
                        "ELSE BEGIN C = 100000 + I; P = 'NVB' || LPAD(I, 5, '0'); END "
                        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                        "STATUS_EQUIPAMENTO, APAGADO) VALUES (:C, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES "
                        "(:C, 'BENCH ' || :I, :P, 1, 1, 'F'); "
                        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO) VALUES "
                        "(:C, :C, :C, 'F'); INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (:C); "
                        "I = I + 1; END END");
  }
  std::printf("%d veiculos x %d pacotes de %d pontos por rodada, %d rodadas, %s, espera %d ms\n", forma.Veiculos,
              forma.Pacotes, forma.Pontos, rodadas,
              forma.Servidor ? "banco pelo servidor em 127.0.0.1" : "banco embarcado", forma.Espera);
  std::vector<double> sis, bru;
  for (int r = 0; r < rodadas; ++r) {
    std::vector<std::vector<std::string>> corpos(static_cast<size_t>(forma.Pacotes));
    for (int pc = 0; pc < forma.Pacotes; ++pc)
      for (int v = 1; v <= forma.Veiculos; ++v) corpos[static_cast<size_t>(pc)].push_back(Corpo(v, r, pc));
    sis.push_back(Sistema(ctx, corpos));
    bru.push_back(Bruto(ctx, r));
    std::printf("rodada %d: sistema %.0f pontos/s, insert bruto %.0f pontos/s\n", r + 1, sis.back(), bru.back());
  }
  const double ms = Mediana(sis), mb = Mediana(bru);
  std::printf("mediana: sistema %.0f pontos/s, insert bruto %.0f pontos/s, razao %.0f%%\n", ms, mb, 100.0 * ms / mb);
  return 0;
}
