// The route map's drawing (Qt WebEngine, offscreen, no server): a routed route of 100 stops of 50
// steps each drawn on the route map's page by the route itself (IniciarMapa and DesenharParadas,
// one PaginaMapa::Chamar per drawing call, the client going on without waiting), beside the page
// applying the same calls' JSON in one call ("lote") in the same run: the time until the page has
// drawn everything, and the one-call time's share of it (goal: at least 50%).
//
//   bench_rota_pagina [runs=5]
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/excecoes.h"

using namespace cliente::roteirizacao;
using bench_paginas::Esperar;
using bench_paginas::Mediana;
using bench_paginas::Resultado;

namespace {

constexpr int kParadas = 100;
constexpr int kPassos = 50;

// The route's page through PaginaMapa: drawing calls go and the last one is kept, so the run ends
// when the page has answered it (calls are answered in order).
struct TelaPagina : ITelaRota {
  explicit TelaPagina(cliente::web::PaginaMapa& p) : pagina(p) {}
  cliente::web::PaginaMapa& pagina;
  QFuture<QString> ultima;
  int chamadas = 0;
  // When set, the calls are only written down (for the one-call form).
  QJsonArray* lote = nullptr;

  void Enviar(const std::string& funcao, const std::string& argumentos) override {
    ++chamadas;
    if (lote) {
      lote->append(QJsonArray{QString::fromStdString(funcao),
                              QJsonDocument::fromJson(QByteArray::fromStdString(argumentos)).array()});
      return;
    }
    ultima = pagina.Chamar(QString::fromStdString(funcao), QString::fromStdString(argumentos));
  }
  std::optional<std::string> Chamar(const std::string& funcao, const std::string& argumentos) override {
    Enviar(funcao, argumentos);
    return std::nullopt;
  }
};

void Montar(TRota& rota) {
  for (int i = 0; i < kParadas; ++i) {
    auto p = std::make_unique<TPontoParadaRota>();
    p->Codigo = i + 1;
    p->PosicaoRota = i;
    p->Descricao = fmt::format("CLIENTE {}", i + 1);
    p->TipoPonto = "S";
    p->Cor = "green";
    p->Raio = 100;
    p->Latitude = p->LatitudeRoteirizacao = -25.43 + i * 0.002;
    p->Longitude = p->LongitudeRoteirizacao = -49.27;
    if (i + 1 < kParadas) {
      p->Segmento = std::make_unique<TSegmentoRota>();
      for (int j = 0; j < kPassos; ++j) {
        TPontoRota pt;
        pt.Instrucao = fmt::format("Siga pela Rua {}", j);
        pt.TipoPonto = "R";
        pt.Distancia = 0.04;
        pt.Tempo = 5.0 / 86400;
        pt.Latitude = p->Latitude + j * 0.00004;
        pt.Longitude = -49.27;
        pt.Polyline = "~ylnC~pl{Gn}@?";
        pt.Levels = "BB";
        p->Segmento->Adicionar(pt);
      }
      p->Roteirizado = true;
    }
    rota.AdicionarParada(std::move(p));
  }
  rota.Roteirizado = true;
  rota.Parada(0).DataHoraSaida = 46000 + 8.0 / 24;
  rota.RecalcularHorarios();
  rota.NomearParadas();
}

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bench_paginas::TPastaPaginas pasta("bench_rota_pagina", {});
  try {
    cliente::web::TExternalContainer container(nullptr, nullptr, nullptr, nullptr);
    cliente::web::PaginaMapa pagina(pasta.Html(), {}, nullptr, container.External());
    pagina.resize(1024, 768);
    pagina.show();
    pagina.Carregar("frmRoteirizadorMapa");
    if (!Esperar([&] { return pagina.Pronta(); })) throw Exception("page not ready");
    TelaPagina tela(pagina);
    TRota rota(tela);
    Montar(rota);

    std::vector<double> porChamada, umaChamada, partes;
    for (int r = 0; r < execucoes; ++r) {
      tela.chamadas = 0;
      const auto t0 = std::chrono::steady_clock::now();
      const std::string iniciar = rota.IniciarMapa();
      tela.Enviar("iniciar", iniciar);
      rota.DesenharParadas();
      Resultado(tela.ultima);
      const double sChamadas = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const int n = tela.chamadas;

      QJsonArray lote;
      tela.lote = &lote;
      tela.Enviar("iniciar", rota.IniciarMapa());
      rota.DesenharParadas();
      tela.lote = nullptr;
      const QString texto = QString::fromUtf8(QJsonDocument(QJsonArray{lote}).toJson(QJsonDocument::Compact));
      const auto t1 = std::chrono::steady_clock::now();
      Resultado(pagina.Chamar("lote", texto));
      const double sLote = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      porChamada.push_back(sChamadas * 1000);
      umaChamada.push_back(sLote * 1000);
      partes.push_back(sLote / sChamadas);
      fmt::print("run {}: {} calls in {:.0f} ms, the same JSON in one call {:.0f} ms\n", r + 1, n, sChamadas * 1000,
                 sLote * 1000);
    }
    fmt::print(
        "route of {} stops x {} steps drawn: median {:.0f} ms by calls, {:.0f} ms in one call; median share "
        "{:.0f}% (goal >= 50%)\n",
        kParadas, kPassos, Mediana(porChamada), Mediana(umaChamada), Mediana(partes) * 100);
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rota_pagina: {}\n", e.what());
    return 1;
  }
  return 0;
}
