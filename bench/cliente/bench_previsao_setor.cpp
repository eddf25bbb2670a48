// The forecast sector screen on its page, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen), on the forecast test data of
// today:
// - "Mostrar Rota x Historico" (miRotaClick) for a run whose route has 400 stretches and whose
//   collection track holds 10,000 points, until the page has drawn it, beside sending the same
//   calls with the same JSON arguments through the page's Chamar alone. Goal: at most 1.5x.
// - The first drawing of a sector of 20 areas of 500 points each (from the drawing's first call
//   until the page has drawn it), beside the page adding the same polygons from its own script.
//   Goal: at most 2x.
// Each round times both sides, in alternating order; medians of the rounds.
//
//   bench_previsao_setor [runs=5]
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "bench/cliente/bench_paginas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/unRastreamentoPrevisaoSetor.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/cliente/setores/suporte_previsao.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;
using cliente::TfrmRastreamentoPrevisaoSetor;

namespace {

constexpr int kTrechos = 400, kPontosTrilha = 10000, kAreas = 20, kPontosArea = 500;
const std::string kSenha = "bancada-previsao-setor";

struct TChamada {
  QString funcao, argumentos;
};

// The screen of a run, shown on its page, drawn once; its page calls recorded from then on.
std::unique_ptr<TfrmRastreamentoPrevisaoSetor> AbrirTela(cliente::TdmPrincipal& dm, int corrida,
                                                         std::vector<TChamada>* chamadas,
                                                         Relogio::time_point* inicioDesenho = nullptr) {
  auto t = std::make_unique<TfrmRastreamentoPrevisaoSetor>(nullptr, dm, corrida, corrida, "\"#008000\"");
  QObject::connect(t.get(), &TfrmRastreamentoPrevisaoSetor::scriptEnviado, t.get(),
                   [chamadas, inicioDesenho](const QString& f, const QString& a) {
                     if (inicioDesenho && f == "zoomBounds" && *inicioDesenho == Relogio::time_point{})
                       *inicioDesenho = Relogio::now();
                     if (chamadas) chamadas->push_back({f, a});
                   });
  t->resize(900, 700);
  t->show();
  if (!bench_paginas::Esperar([&] { return t->Desenhado(); }, std::chrono::seconds(300)))
    throw Exception("the forecast sector screen did not draw");
  return t;
}

// Waits until the page has run every call sent before this one (it runs them in order).
void AguardarPagina(cliente::web::PaginaMapa& p) {
  auto f = p.Chamar("estadoPrevisaoSetor", "[]");
  if (!bench_paginas::Esperar([&] { return f.isFinished(); }, std::chrono::seconds(300)))
    throw Exception("the page did not answer");
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_previsao_setor", kSenha);
    const std::string& texto = b.Texto;
    {
      // The screens' demonstration over the seed (the sectors' types and macro-sectors the runs use).
      const auto i = texto.find("DATABASE="), f = texto.find(';', i);
      const std::string banco = texto.substr(i + 9, f - i - 9);
      const std::string demo = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                               "' demo '127.0.0.1:" + banco + "' 1 >/dev/null 2>&1";
      if (std::system(demo.c_str()) != 0) throw Exception("scripts/database.sh demo failed");
    }
    const TDateTime hoje = std::floor(plataforma::Agora());
    for (const auto& sql : teste_previsao::ComandosPrevisao(hoje)) bancada::ExecutarSql(texto, sql);
    using teste_previsao::kA;
    using teste_previsao::kB;
    // Run A: a route of 400 stretches of one point each, and 10,000 points of its vehicle from
    // its first collection period's start on (the second period is open: the track ends now).
    bancada::ExecutarSql(texto, fmt::format("DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA = {}", kA));
    bancada::ExecutarSql(texto, fmt::format("DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = {}", kA));
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {0}) DO BEGIN "
                    "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES "
                    "(8200000 + :I, {1}, :I, 'DS', 13); "
                    "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
                    "LONGITUDE) VALUES (8200000 + :I, 8200000 + :I, {1}, 1, -23500000 + :I * 10, -46600000); "
                    "I = I + 1; END END",
                    kTrechos, kA));
    const double inicioColeta = hoje + 0.26, passo = (plataforma::Agora() - inicioColeta) / (kPontosTrilha + 1);
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {0}) DO BEGIN "
                    "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (82000000 + :I, 7, 7, "
                    "CAST({1} AS TIMESTAMP) + :I * {2}, -23500000 + MOD(:I, 997) * 7, -46600000 + :I * 3, 40, 'F', 0); "
                    "I = I + 1; END END",
                    kPontosTrilha, teste_previsao::Momento(inicioColeta), fmt::format("{:.12f}", passo)));
    // Run B's sector: 20 areas of 500 points each (circles side by side).
    bancada::ExecutarSql(texto,
                         fmt::format("DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA IN (SELECT CODIGO FROM "
                                     "SETORES_AREAS WHERE CODIGOSETOR = {})",
                                     kB));
    bancada::ExecutarSql(texto, fmt::format("DELETE FROM SETORES_AREAS WHERE CODIGOSETOR = {}", kB));
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE A INTEGER = 1; DECLARE P INTEGER; BEGIN WHILE (A <= {0}) DO BEGIN "
                    "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (8300000 + :A, {2}); P = 1; "
                    "WHILE (P <= {1}) DO BEGIN "
                    "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
                    "(83000000 + :A * 1000 + :P, 8300000 + :A, -23500000 + CAST(2000 * SIN(:P * 2 * PI() / {1}) AS "
                    "INTEGER), -46600000 + :A * 5000 + CAST(2000 * COS(:P * 2 * PI() / {1}) AS INTEGER)); "
                    "P = P + 1; END A = A + 1; END END",
                    kAreas, kPontosArea, kB));

    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    const auto paginas = teste::PastaTemporaria("bench_previsao_setor_paginas") / "html";
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, paginas, std::filesystem::copy_options::recursive);
    {
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarTexto("WebGoogle", "Host", paginas.string());
      ini->GravarTexto("Mapa", "TilesSatelite", "");
      ini->Salvar();
    }

    // ---- "Mostrar Rota x Historico" against the same calls sent alone.
    std::vector<TChamada> chamadas;
    auto rota = AbrirTela(*dm, kA, &chamadas);
    std::vector<double> tRota, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        rota->miRemoverHistoricoClick();
        AguardarPagina(*rota->Pagina());
        if ((lado == 0) == (r % 2 == 0)) {
          chamadas.clear();
          const auto e0 = Relogio::now();
          rota->miRotaClick();
          AguardarPagina(*rota->Pagina());
          msTela = bancada::Ms(e0, Relogio::now());
          int rotas = 0, pontos = 0;
          for (const auto& c : chamadas) {
            rotas += c.funcao == "addRota";
            if (c.funcao == "addHistorico")
              pontos = QJsonDocument::fromJson(c.argumentos.toUtf8()).array()[2].toArray().size();
          }
          if (rotas != 4 || pontos < kPontosTrilha / 2)
            throw Exception(fmt::format("the screen sent {} routes and a track of {} points", rotas, pontos));
        } else {
          if (chamadas.empty()) {
            // The calls are known from the screen's first side; the first round takes them here.
            rota->miRotaClick();
            AguardarPagina(*rota->Pagina());
            rota->miRemoverHistoricoClick();
            AguardarPagina(*rota->Pagina());
          }
          const auto s0 = Relogio::now();
          for (const auto& c : chamadas) rota->Pagina()->Chamar(c.funcao, c.argumentos);
          AguardarPagina(*rota->Pagina());
          msSozinho = bancada::Ms(s0, Relogio::now());
        }
      }
      tRota.push_back(msTela);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: Mostrar Rota x Historico {:.1f} ms, the same calls alone {:.1f} ms ({:.2f}x)\n", r + 1,
                 msTela, msSozinho, msTela / msSozinho);
    }
    fmt::print(
        "Mostrar Rota x Historico, {} stretches and {} track points: median {:.1f} ms, the calls alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.5x)\n",
        kTrechos, kPontosTrilha, bench::Mediana(tRota), bench::Mediana(tSozinho), bench::Mediana(razoes));
    rota.reset();

    // ---- The first drawing of 20 areas x 500 points against the page's own script.
    // The polygons as the screen sends them, from a first drawing outside the rounds.
    QString setorJson;
    {
      std::vector<TChamada> desenho;
      auto t = AbrirTela(*dm, kB, &desenho);
      for (const auto& c : desenho)
        if (c.funcao == "addSetor") setorJson = c.argumentos;
      const auto s = QJsonDocument::fromJson(setorJson.toUtf8()).array()[0].toObject();
      if (s.isEmpty()) throw Exception("the screen drew no sector");
    }
    std::vector<double> tDesenho, tScript, razoesDesenho;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msScript = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          Relogio::time_point inicio{};
          auto t = AbrirTela(*dm, kB, nullptr, &inicio);
          AguardarPagina(*t->Pagina());
          msTela = bancada::Ms(inicio, Relogio::now());
        } else {
          // A screen of its own on its page, drawn, and the same polygons (under another code)
          // added by a script of the page, with no call from the client.
          auto t = AbrirTela(*dm, kB, nullptr);
          AguardarPagina(*t->Pagina());
          QJsonArray args = QJsonDocument::fromJson(setorJson.toUtf8()).array();
          QJsonObject s = args[0].toObject();
          s["codigo"] = 9000000 + r;
          args[0] = s;
          const QString script =
              "(function(){ const a = " + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) +
              "; NorvaleMapa.funcao('addSetor')(a[0], a[1]); return 1; })()";
          bool feito = false;
          const auto s0 = Relogio::now();
          t->Pagina()->page()->runJavaScript(script, [&](const QVariant&) { feito = true; });
          if (!bench_paginas::Esperar([&] { return feito; }, std::chrono::seconds(300)))
            throw Exception("the page's script did not end");
          AguardarPagina(*t->Pagina());
          msScript = bancada::Ms(s0, Relogio::now());
        }
      }
      tDesenho.push_back(msTela);
      tScript.push_back(msScript);
      razoesDesenho.push_back(msTela / msScript);
      fmt::print("run {}: first drawing {:.1f} ms, the page's own script {:.1f} ms ({:.2f}x)\n", r + 1, msTela,
                 msScript, msTela / msScript);
    }
    fmt::print(
        "First drawing, {} areas x {} points: median {:.1f} ms, the page's own script {:.1f} ms; median ratio "
        "{:.2f}x (goal <= 2x)\n",
        kAreas, kPontosArea, bench::Mediana(tDesenho), bench::Mediana(tScript), bench::Mediana(razoesDesenho));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_previsao_setor: {}\n", e.what());
    return 1;
  }
  return 0;
}
