// PonteCliente's live data paths, on an embedded database and loopback remote-call clients (no
// broker: the bridge messages are skipped, as with the broker down).
//
// 1. Positions fanned out: 300 client sessions in 10 companies of 30, each company's sessions
//    holding its 500 of 5,000 vehicles ("PERIODICO_" values); one batch of 5,000 positions (one
//    per vehicle) through the position notifier, i.e. 150,000 deliveries, timed until the clients
//    have all of them. Beside it, in the same run, the remote-call layer's raw fan-out of the same
//    deliveries: one event writer call per position aimed at the 30 sessions of its company.
// 2. getOperacoes of one operation of 10,000 vehicles: latency of one call (the session values
//    written included); then a status list of 1,000 vehicles through the loader's write lock,
//    alone and while 50 threads run getOperacoes without pause.
//
//   bench_notificadores [runs=5]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/uNotificadores.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/servidores/dbclient/operacoes_frota_test.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kSessoes = 300, kEmpresas = 10, kVeiculosFanout = 5000, kFrota = 10000;
constexpr int kPrimeiroVeiculo = 1000, kPrimeiroDispositivo = 100000;

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}
double Mediana(std::vector<double> v) { return Percentil(std::move(v), 0.5); }
double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Executar(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  plataforma::bd::TComando c(t, sql);
  c.Executar();
  t.Commit();
}

// A desktop client: its session, counting the tracking events it receives.
struct Cliente {
  explicit Cliente(uint16_t porta, std::atomic<long>& contador)
      : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 30s, .Tls = teste::TlsTeste()}), receptor(canal) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
    try {
      login.TimeOutSessao();  // opens the session; the answer does not matter here
    } catch (const std::exception&) {
    }
    receptor.RegistrarManipulador("EventosRastreamento",
                                  [&contador](const std::string&, remoto::LeitorValores&) { ++contador; });
    receptor.Ativar();
  }
  remoto::Canal canal;
  remoto::ReceptorEventos receptor;
};

bool Esperar(const std::function<bool()>& f, std::chrono::seconds limite) {
  const auto fim = Relogio::now() + limite;
  while (!f())
    if (Relogio::now() > fim)
      return false;
    else
      std::this_thread::sleep_for(1ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  using namespace dbclient;
  ServidorDataBase_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_notificadores");
  plataforma::config::DefinirPastaPrograma(pasta);
  const std::string texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("bench_notificadores"));
  std::ofstream(pasta / "PonteCliente.con") << texto;
  {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.Salvar();
  }
  // The two-company fleet, plus 10,000 vehicles of one device each in operation 1 (company 1).
  for (const auto& s : teste_dbc::FrotaDuasEmpresas()) Executar(texto, s);
  Executar(texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN "
                              "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
                              "VALUES ({1} + :I, 'VEICULO ' || :I, 'P' || :I, 1, 'I' || :I, 'F'); "
                              "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, "
                              "STATUS_IGNICAO, APAGADO) VALUES ({2} + :I, 'S' || :I, 1, 'T', 'F', 'F'); "
                              "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                              "CODIGOAVLS) VALUES ({1} + :I, {1} + :I, {2} + :I, 'F', 0); "
                              "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                              "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({1} + :I, 1, {1} + :I, {2} + :I, 11); "
                              "I = I + 1; END END",
                              kFrota, kPrimeiroVeiculo, kPrimeiroDispositivo));

  teste::LacoPrincipal laco;
  TOpcoesDM o;
  o.Pasta = pasta;
  o.IniciarBroker = false;
  o.PrimeiraPassagem = 10ms;
  o.IntervaloVigia = 200ms;
  o.IntervaloEventosClient = 1h;
  o.TrabalhadoresRemoto = 8;
  auto dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
  asio::post(laco.Io(), [&] { dm->Iniciar(); });
  if (!Esperar(
          [&] {
            auto c = dm->CarregadorOperacoes();
            return dm->ServidorAtivo() && c && c->Carregado() &&
                   dm->Trabalhador<TProcessarPeriodico>(trabalhador::ProcessarNovosPeriodicos);
          },
          120s)) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::printf("vehicles loaded: %zu\n", dm->CarregadorOperacoes()->QuantidadeVeiculos());

  // ---- 1. Positions fanned out to 300 sessions ----
  std::atomic<long> recebidos{0};
  std::vector<std::unique_ptr<Cliente>> clientes;
  std::vector<std::vector<std::string>> idsEmpresa(kEmpresas);
  for (int i = 0; i < kSessoes; ++i) {
    clientes.push_back(std::make_unique<Cliente>(dm->PortaServidor(), recebidos));
    auto s = dm->ServidorRemoto()->Sessoes().Procurar(clientes.back()->canal.ClientId(), false);
    if (!s) {
      std::fprintf(stderr, "session %d missing\n", i);
      return 1;
    }
    const int empresa = i % kEmpresas;
    idsEmpresa[empresa].push_back(s->Id());
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("EventoRastreamento", contrato::Variant(true));
    for (int v = empresa; v < kVeiculosFanout; v += kEmpresas)
      s->DefinirValor(fmt::format("PERIODICO_{}_{}", kPrimeiroVeiculo + v, kPrimeiroDispositivo + v),
                      contrato::Variant(true));
  }
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico posicoes;
  for (int v = 0; v < kVeiculosFanout; ++v) {
    auto& p = posicoes.Add();
    p.CodigoVeiculo = kPrimeiroVeiculo + v;
    p.CodigoAVL = kPrimeiroDispositivo + v;
    p.DataHora = 46000.5;
    p.Latitude = -23500000;
    p.Longitude = -46600000;
  }
  const long porRodada = static_cast<long>(kVeiculosFanout) * (kSessoes / kEmpresas);
  std::vector<double> taxaNotificador, taxaBruta;
  for (int r = 0; r < rodadas; ++r) {
    // The notifier: one batch, every position to its company's 30 sessions.
    long antes = recebidos;
    auto t0 = Relogio::now();
    dm->InformarNovosPeriodicos(posicoes);
    if (!Esperar([&] { return recebidos - antes >= porRodada; }, 300s)) {
      std::fprintf(stderr, "notifier: %ld of %ld deliveries\n", recebidos - antes, porRodada);
      return 1;
    }
    taxaNotificador.push_back(porRodada / std::chrono::duration<double>(Relogio::now() - t0).count());

    // The raw layer: the same deliveries, one writer call per position.
    antes = recebidos;
    t0 = Relogio::now();
    for (int v = 0; v < kVeiculosFanout; ++v) {
      ServidorDataBase_Intf::TEventosRastreamento_Writer w(dm->ServidorRemoto()->Eventos());
      w.SessionList = idsEmpresa[v % kEmpresas];
      w.AoReceberPeriodicos(w.SessionList.front(), posicoes.GetItems(v));
    }
    if (!Esperar([&] { return recebidos - antes >= porRodada; }, 300s)) {
      std::fprintf(stderr, "raw: %ld of %ld deliveries\n", recebidos - antes, porRodada);
      return 1;
    }
    taxaBruta.push_back(porRodada / std::chrono::duration<double>(Relogio::now() - t0).count());
    std::printf("run %d: notifier %.0f deliveries/s, raw fan-out %.0f deliveries/s\n", r + 1, taxaNotificador.back(),
                taxaBruta.back());
  }
  const double mn = Mediana(taxaNotificador), mb = Mediana(taxaBruta);
  std::printf(
      "positions to 300 sessions over 5,000 vehicles: notifier %.0f deliveries/s, raw fan-out %.0f "
      "deliveries/s (medians of %d), ratio %.0f%%\n",
      mn, mb, rodadas, 100.0 * mn / mb);
  clientes.clear();

  // ---- 2. getOperacoes of 10,000 vehicles and the status list through the write lock ----
  auto carregador = dm->CarregadorOperacoes();
  std::atomic<long> ignorados{0};
  std::vector<std::unique_ptr<Cliente>> leitores;
  std::vector<std::shared_ptr<remoto::Sessao>> sessoes;
  for (int i = 0; i < 51; ++i) {
    leitores.push_back(std::make_unique<Cliente>(dm->PortaServidor(), ignorados));
    auto s = dm->ServidorRemoto()->Sessoes().Procurar(leitores.back()->canal.ClientId(), false);
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("EventoRastreamento", contrato::Variant(true));
    s->DefinirValor("CODIGOEMPRESA", contrato::Variant(int32_t{1}));
    s->DefinirValor("NIVELACESSO", contrato::Variant(int32_t{0}));
    sessoes.push_back(std::move(s));
  }
  std::vector<double> latencias;
  size_t veiculosNaLista = 0;
  for (int k = 0; k < rodadas * 4; ++k) {
    const auto t0 = Relogio::now();
    auto l = dm->RetornarListaOperacoesDoCliente(*sessoes[0], {1});
    latencias.push_back(Ms(Relogio::now() - t0));
    if (l && l->GetCount() > 0) veiculosNaLista = l->GetItems(0)->GetListaVeiculos().GetCount();
  }
  std::printf("getOperacoes, 1 operation of %zu vehicles: median %.1f ms, p99 %.1f ms (%zu calls)\n", veiculosNaLista,
              Mediana(latencias), Percentil(latencias, 0.99), latencias.size());

  ServidorDataBase_Intf::ListaStatusVeiculo status;
  for (int v = 0; v < 1000; ++v) {
    auto& s = status.Add();
    s.CodigoVeiculo = kPrimeiroVeiculo + v * 10;
    s.CodigoAVL = kPrimeiroDispositivo + v * 10;
    s.Conectado = "T";
    s.Ignicao = "L";
  }
  auto medirStatus = [&](int vezes) {
    std::vector<double> t;
    for (int k = 0; k < vezes; ++k) {
      const auto t0 = Relogio::now();
      carregador->AtualizarStatusVeiculos(status);
      t.push_back(Ms(Relogio::now() - t0));
      std::this_thread::sleep_for(20ms);
    }
    return t;
  };
  const auto sozinho = medirStatus(rodadas * 4);
  std::atomic<bool> parar{false};
  std::atomic<long> chamadas{0};
  std::vector<std::thread> ts;
  for (int i = 1; i <= 50; ++i)
    ts.emplace_back([&, i] {
      while (!parar) {
        dm->RetornarListaOperacoesDoCliente(*sessoes[i], {1});
        ++chamadas;
      }
    });
  std::this_thread::sleep_for(500ms);
  const long chamadasAntes = chamadas;
  const auto t0 = Relogio::now();
  const auto carregado = medirStatus(rodadas * 4);
  const double segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
  const long feitas = chamadas - chamadasAntes;
  parar = true;
  for (auto& t : ts) t.join();
  std::printf(
      "status list of 1,000 vehicles through the write lock: alone median %.2f ms p99 %.2f ms; with 50 "
      "getOperacoes running median %.2f ms p99 %.2f ms (%.0f getOperacoes/s meanwhile)\n",
      Mediana(sozinho), Percentil(sozinho, 0.99), Mediana(carregado), Percentil(carregado, 0.99), feitas / segundos);

  leitores.clear();
  sessoes.clear();
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
  return 0;
}
