// Points per second from "InserirBaixaRastreamento" bodies to committed history rows with their
// side rows (the handler's JSON reading, the per-vehicle workers, the store's statements), beside
// the database wrapper's raw insert of the same rows into the same indexed table, in the same run.
// 1,000 vehicles x one 100-point packet a round; every point carries one RFID tag and a collection
// state (an RFID row and an info row beside each history row). Embedded database, 10 workers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

constexpr int kVeiculos = 1000, kPontos = 100, kWorkers = 10;

std::string Corpo(int veiculo, int rodada) {
  DBDispositivos_Intf::ListaPontosBaixaHistorico pontos;
  const TDateTime t0 = CodificarDataHora(2026, 1, 1) + rodada;
  for (int i = 0; i < kPontos; ++i) {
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

double Sistema(dbd::TContextoProcessar& ctx, const std::vector<std::string>& corpos) {
  std::vector<std::unique_ptr<hist::TProcessarHistorico>> w;
  hist::TServicosHistorico s;
  s.ModoDepuracao = [] { return false; };
  s.VerificarReplicado = [](const std::string&) { return false; };
  s.InserirComandoHistorico = [] { return true; };
  s.ServidorTramixLigado = [] { return false; };
  for (int i = 0; i < kWorkers; ++i) w.push_back(std::make_unique<hist::TProcessarHistorico>(i, ctx, s, 50));
  for (auto& x : w) x->Iniciar();
  // The vehicle lists are loaded before the clock starts, as a running store has them.
  std::this_thread::sleep_for(2s);
  const auto t0 = steady_clock::now();
  std::vector<std::thread> leitores;
  std::atomic<int> proximo{0};
  for (int k = 0; k < 2; ++k)
    leitores.emplace_back([&] {
      for (int i; (i = proximo++) < kVeiculos;)
        w[static_cast<size_t>(i % kWorkers)]->ProcessarHistorico({Ler(corpos[static_cast<size_t>(i)]), nullptr});
    });
  for (auto& l : leitores) l.join();
  for (;;) {
    uint64_t n = 0;
    for (auto& x : w) n += x->PacotesConcluidos();
    if (n >= static_cast<uint64_t>(kVeiculos)) break;
    std::this_thread::sleep_for(5ms);
  }
  const double seg = duration<double>(steady_clock::now() - t0).count();
  w.clear();
  return kVeiculos * kPontos / seg;
}

double Bruto(dbd::TContextoProcessar& ctx, int rodada) {
  const auto t0 = steady_clock::now();
  std::vector<std::thread> th;
  for (int k = 0; k < kWorkers; ++k)
    th.emplace_back([&, k] {
      auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
      auto tra = dbd::CriarConexao(*banco);
      bd::TComando ins(*tra,
                       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                       "SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, "
                       "VELOCIDADE, IGNICAO, PARADO) VALUES (:CODIGO, :V, :D, :S, 'T', :DH, :GMT, :LAT, :LON, 30, "
                       "'T', 'F')");
      for (int v = k + 1; v <= kVeiculos; v += kWorkers) {
        const int64_t ultima = banco->ProximoValorGerador(*tra, "GEN_RASTREAMENTO_HISTORICO", kPontos);
        const TDateTime base = CodificarDataHora(2030, 1, 1) + rodada;
        for (int i = 0; i < kPontos; ++i) {
          ins.SetInt64("CODIGO", ultima - kPontos + 1 + i);
          ins.SetInteger("V", v);
          ins.SetInteger("D", v);
          ins.SetInteger("S", i);
          ins.SetDateTime("DH", base + i / 1440.0 - 0.125);
          ins.SetDateTime("GMT", base + i / 1440.0);
          ins.SetInteger("LAT", -23000000 - i * 10);
          ins.SetInteger("LON", -46000000);
          ins.Executar();
        }
        tra->Commit();
        tra->Iniciar();
      }
      tra->Commit();
    });
  for (auto& t : th) t.join();
  return kVeiculos * kPontos / duration<double>(steady_clock::now() - t0).count();
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  DBDispositivos_Intf::Registrar();
  const auto pasta = std::filesystem::temp_directory_path() / "bench_historico";
  std::filesystem::create_directories(pasta);
  config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoEmbarcado("bench_historico");
  const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" +
                           arquivo.string() + "' >/dev/null 2>&1";
  if (std::system(seed.c_str()) != 0) return 1;
  dbd::TContextoProcessar ctx;
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  ctx.LogPrincipal = &log;
  ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
  {
    auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
    teste::Executar(*banco,
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 1000) DO BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES "
                    "(:I, 'BENCH ' || :I, 'NVB' || LPAD(:I, 4, '0'), 1, 1, 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO) VALUES "
                    "(:I, :I, :I, 'F'); INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (:I); "
                    "I = I + 1; END END");
  }
  std::vector<double> sis, bru;
  for (int r = 0; r < rodadas; ++r) {
    std::vector<std::string> corpos;
    for (int v = 1; v <= kVeiculos; ++v) corpos.push_back(Corpo(v, r));
    sis.push_back(Sistema(ctx, corpos));
    bru.push_back(Bruto(ctx, r));
    std::printf("rodada %d: sistema %.0f pontos/s, insert bruto %.0f pontos/s\n", r + 1, sis.back(), bru.back());
  }
  const double ms = Mediana(sis), mb = Mediana(bru);
  std::printf("mediana: sistema %.0f pontos/s, insert bruto %.0f pontos/s, razao %.0f%%\n", ms, mb, 100.0 * ms / mb);
  return 0;
}
