// Passage control's verification over a week against PonteCliente (in this process, loopback TCP,
// a demo-seeded database of the local Firebird server, Qt offscreen): 100 vehicles with 2,000
// history points each, every point inside the scan square, each vehicle swinging through the area
// every few hours. "Verificar" (the week's period given to the dialog) until the passages are
// listed and the tracks drawn, beside the same remote work alone in the same run: the
// `GetHistoricoVeiculo` call and the one history fetch per vehicle run the screen makes (goal: at
// most 2x).
//
//   bench_controle_passagem_verificacao [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/unControlePassagem.h"
#include "cliente/setores/unControlePassagemPeriodo.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kVeiculos = 100;                // the seed's vehicles 1..100, all in ADMIN's control group
constexpr int kPontos = 2000;                 // per vehicle, four minutes apart: one run of about 5.6 days
constexpr double kLat = -15.0, kLng = -40.0;  // the area's centre, far from the seed's places
constexpr int kRaioPassagem = 50, kRaioVarredura = 300;
const std::string kSenha = "bancada-passagem";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const bench_paginas::TPastaPaginas paginas("bench_controle_passagem_verificacao", {});
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_controle_passagem_verificacao", kSenha);
    // Point k of vehicle v: k * 4 minutes after the start, north of the centre by 250 m times a
    // sine of period 3 hours (shifted per vehicle), so every point lies in the scan square and the
    // vehicle passes the centre every hour and a half.
    const TDateTime inicio = plataforma::CodificarDataHora(2020, 3, 2, 0, 0, 0);
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE V INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (V <= {0}) DO BEGIN "
            "K = 0; WHILE (K < {1}) DO BEGIN "
            "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
            "PARADO, TEMPOMOVIMENTO) VALUES (:V * 100000 + :K, :V, DATEADD(:K * 4 MINUTE TO TIMESTAMP "
            "'2020-03-02 00:00:00'), CAST(({2} + CAST(250 AS DOUBLE PRECISION) / 111195 * SIN(2 * PI() * (:K * 4 + :V * 7) / 180)) "
            "* 1000000 AS INTEGER), {3}, 'F', 0); K = K + 1; END V = V + 1; END END",
            kVeiculos, kPontos, kLat, std::lround(kLng * 1e6)));
    const TDateTime fim = inicio + 7.0 - 1.0 / 1440;
    // ADMIN follows the vehicles' control group (the bare seed links no user to it).
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 1, "
                         "CODIGO, 1 FROM USUARIOS WHERE NOME = 'ADMIN'");
    {
      plataforma::config::ArquivoIni dat(b.Pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
      dat.GravarTexto("WebGoogle", "Utiliza", "S");
      dat.Salvar();
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    std::vector<double> tTela, tBruto, razoes;
    for (int r = 0; r < rodadas; ++r) {
      auto tela = std::make_unique<cliente::TfrmControlePassagem>(nullptr, *dm);
      tela->MostrarPeriodo = [&](cliente::TfrmControlePassagemPeriodo& d) {
        d.SetInicio(inicio);
        d.SetFim(fim);
        return true;
      };
      tela->resize(1000, 700);
      tela->show();
      if (!bench_paginas::Esperar([&] { return tela->PaginaAtiva(); })) throw Exception("the page did not start");
      cliente::web::SetarGLatLng(tela->PontoClicado, kLat, kLng);
      tela->PerguntarTexto = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QString::number(kRaioPassagem));
      };
      tela->miDefinirAreaClick();
      tela->PerguntarTexto = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QString::number(kRaioVarredura));
      };
      tela->miAlterarRaioVarreduraClick();
      if (!tela->AreaDefinida || tela->RaioVarredura != kRaioVarredura) throw Exception("the area was not set");

      const auto t0 = Relogio::now();
      tela->miVerificarClick();
      const auto t1 = Relogio::now();
      const int passagens = tela->cdsPassagens.QuantidadeRegistros();
      if (tela->Historicos.size() != static_cast<size_t>(kVeiculos))
        throw Exception("the screen drew " + std::to_string(tela->Historicos.size()) + " tracks, " +
                        std::to_string(passagens) + " passages");
      tela->close();
      tela.reset();

      // The same remote work alone: the scan and one history fetch per vehicle run.
      const auto b0 = Relogio::now();
      auto lista = dm->ServidorDB().GetHistoricoVeiculo(inicio, fim, static_cast<int32_t>(std::lround(kLat * 1e6)),
                                                        static_cast<int32_t>(std::lround(kLng * 1e6)), kRaioVarredura);
      std::vector<std::pair<int32_t, std::pair<TDateTime, TDateTime>>> corridas;
      for (int i = 0; lista && i < lista->GetCount(); ++i) {
        const auto* h = lista->GetItems(i);
        if (corridas.empty() || corridas.back().first != h->CODIGOVEICULO)
          corridas.push_back({h->CODIGOVEICULO, {h->DATAHORA, h->DATAHORA}});
        corridas.back().second.second = h->DATAHORA;
      }
      tabelas::Tabela q("ControlePassagem.Rastreamento", dm->RemoteAdapterDB());
      q.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
      q.DefinirParametro("ANTES", 5);
      q.DefinirParametro("DEPOIS", 5);
      size_t lidos = 0;
      for (const auto& [veiculo, periodo] : corridas) {
        q.Fechar();
        q.DefinirParametro("CODIGOVEICULO", veiculo);
        q.DefinirParametro("DATAHORA_INI", periodo.first);
        q.DefinirParametro("DATAHORA_FIM", periodo.second);
        q.Abrir();
        for (q.Primeiro(); !q.Eof(); q.Proximo()) ++lidos;
        q.Fechar();
      }
      const auto b1 = Relogio::now();
      if (corridas.size() != static_cast<size_t>(kVeiculos) || lidos < static_cast<size_t>(kVeiculos * kPontos))
        throw Exception("the raw fetches read " + std::to_string(lidos) + " points of " +
                        std::to_string(corridas.size()) + " runs");
      const double tela_ms = bancada::Ms(t0, t1), bruto_ms = bancada::Ms(b0, b1);
      tTela.push_back(tela_ms);
      tBruto.push_back(bruto_ms);
      razoes.push_back(tela_ms / bruto_ms);
      fmt::print("run {}: Verificar {:.0f} ms ({} passages, {} tracks), scan and fetches alone {:.0f} ms ({:.2f}x)\n",
                 r + 1, tela_ms, passagens, kVeiculos, bruto_ms, tela_ms / bruto_ms);
    }
    fmt::print(
        "7-day verification, {} vehicles x {} points: median {:.0f} ms, scan and fetches alone {:.0f} ms; median "
        "ratio {:.2f}x (goal <= 2x)\n",
        kVeiculos, kPontos, bench::Mediana(tTela), bench::Mediana(tBruto), bench::Mediana(razoes));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_controle_passagem_verificacao: {}\n", e.what());
    return 1;
  }
  return 0;
}
