// The web GIS editor against PonteCliente (in this process, loopback TCP, a demo-seeded database
// of the local Firebird server, Qt offscreen), two measurements in the same run:
// - AdicionarSetor of 500 sectors of 4 areas x 200 points each (read from the server, sent to the
//   page) until the page answers the next call with all 2,000 polygons drawn, beside the page
//   adding the same polygons from its own script (one script carrying their points) on a screen
//   of the same kind (goal: at most 2x).
// - Saving a macro-sector's edited polygon of 2,000 vertices ("Salvar Edição": the page's
//   vertices read, the stored coordinates replaced, applied), beside the remote-table layer doing
//   the same alone: the macro-sector opened with its coordinates, the rows replaced by the same
//   points and applied (goal: at most 1.5x).
//
//   bench_gis_editor [runs=5]
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>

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
#include "cliente/setores/gis/unGIS.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kSetores = 500;
constexpr int kAreas = 4;
constexpr int kPontosArea = 200;
constexpr int kPrimeiroSetor = 30001;  // sector s has areas s * 10 + 1 .. s * 10 + 4
constexpr int kMacroSetores = 30000;   // the sectors' macro-sector
constexpr int kMacroGrande = 30900;    // the macro-sector of 2,000 vertices
constexpr int kVertices = 2000;
constexpr int kTipo = 30001;
const std::string kSenha = "bancada-gis";

// The micro-degree point k of a circle of 200 around the centre of area a of sector s.
std::pair<int, int> Ponto(int s, int a, int k) {
  const int i = s - kPrimeiroSetor;
  const double lat = -23.0 - (i / 25) * 0.01 - a * 0.002, lng = -46.0 - (i % 25) * 0.01;
  const double ang = 2 * 3.14159265358979 * k / kPontosArea;
  return {static_cast<int>(std::lround((lat + 0.0009 * std::sin(ang)) * 1e6)),
          static_cast<int>(std::lround((lng + 0.0009 * std::cos(ang)) * 1e6))};
}

// The same point as the statements store it (the SQL's rounding of the same expression).
std::string SqlPonto(const char* s, const char* a, const char* k, bool latitude) {
  return latitude ? fmt::format(
                        "CAST((-23.0 - TRUNC(({0} - {3}) / 25) * 0.01 - {1} * 0.002 + 0.0009 * SIN(2 * PI() * "
                        "{2} / {4})) * 1000000 AS INTEGER)",
                        s, a, k, kPrimeiroSetor, kPontosArea)
                  : fmt::format(
                        "CAST((-46.0 - MOD({0} - {3}, 25) * 0.01 + 0.0009 * COS(2 * PI() * {2} / {4})) * "
                        "1000000 AS INTEGER)",
                        s, a, k, kPrimeiroSetor, kPontosArea);
}

QJsonValue Resposta(QFuture<QString> f) {
  if (!bench_paginas::Esperar([&] { return f.isFinished(); })) throw Exception("the page did not answer");
  return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0);
}

std::unique_ptr<cliente::TfrmGIS> AbrirTela(cliente::TdmPrincipal& dm) {
  auto t = std::make_unique<cliente::TfrmGIS>(nullptr, dm);
  t->resize(800, 600);
  t->show();
  if (!bench_paginas::Esperar([&] { return t->PaginaAtiva() && t->LerCampoPagina("area") == "0"; }))
    throw Exception("the editor's page did not start");
  return t;
}

void Script(cliente::TfrmGIS& t, const QString& js) {
  bool feito = false;
  t.wbGoogle->page()->runJavaScript(js + ";\ntrue", [&](const QVariant&) { feito = true; });
  if (!bench_paginas::Esperar([&] { return feito; })) throw Exception("the page's script did not end");
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const bench_paginas::TPastaPaginas paginas("bench_gis_editor", {});
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_gis_editor", kSenha);
    // The sectors' type (the bare seed has none).
    bancada::ExecutarSql(b.Texto, fmt::format("INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                                              "VALUES ({}, 1, 'COLETA', 'F')",
                                              kTipo));
    bancada::ExecutarSql(b.Texto, fmt::format("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, "
                                              "COR, APAGADO) VALUES ({}, 1, 'BANCADA SETORES', 'BS', 255, 'F')",
                                              kMacroSetores));
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE S INTEGER = {0}; DECLARE A INTEGER; DECLARE K INTEGER; BEGIN "
            "WHILE (S < {0} + {1}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES "
            "(:S, {2}, {3}, 'BANCADA ' || :S, 'B' || :S, 65280, 'F'); A = 1; "
            "WHILE (A <= {4}) DO BEGIN "
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (:S * 10 + :A, :S, 'AREA ' || :A); "
            "K = 0; WHILE (K < {5}) DO BEGIN "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(GEN_ID(GEN_SETORES_AREAS_COORDENADAS, 1), :S * 10 + :A, {6}, {7}); K = K + 1; END "
            "A = A + 1; END S = S + 1; END END",
            kPrimeiroSetor, kSetores, kMacroSetores, kTipo, kAreas, kPontosArea, SqlPonto(":S", ":A", ":K", true),
            SqlPonto(":S", ":A", ":K", false)));
    // The macro-sector of 2,000 vertices: a circle.
    bancada::ExecutarSql(b.Texto, fmt::format("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, "
                                              "COR, APAGADO) VALUES ({}, 1, 'BANCADA GRANDE', 'BG', 255, 'F')",
                                              kMacroGrande));
    bancada::ExecutarSql(
        b.Texto,
        fmt::format("EXECUTE BLOCK AS DECLARE K INTEGER = 0; BEGIN WHILE (K < {1}) DO BEGIN "
                    "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES "
                    "(GEN_ID(GEN_MACROSETORES_COORDENADAS, 1), {0}, CAST((-22.5 + 0.05 * SIN(2 * PI() * :K / {1})) * "
                    "1000000 AS INTEGER), CAST((-46.5 + 0.05 * COS(2 * PI() * :K / {1})) * 1000000 AS INTEGER)); "
                    "K = K + 1; END END",
                    kMacroGrande, kVertices));
    {
      plataforma::config::ArquivoIni dat(b.Pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
      dat.GravarTexto("WebGoogle", "Utiliza", "S");
      dat.Salvar();
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The same polygons as one script of the page's own: Leaflet polygons added to the map.
    QString todas = QStringLiteral("[");
    for (int s = kPrimeiroSetor; s < kPrimeiroSetor + kSetores; ++s)
      for (int a = 1; a <= kAreas; ++a) {
        todas += s == kPrimeiroSetor && a == 1 ? "[" : ",[";
        for (int k = 0; k < kPontosArea; ++k) {
          const auto [la, lo] = Ponto(s, a, k);
          todas += QStringLiteral("%1[%2,%3]").arg(k ? "," : "").arg(la / 1e6, 0, 'f', 6).arg(lo / 1e6, 0, 'f', 6);
        }
        todas += "]";
      }
    todas += "]";
    const QString proprio = QStringLiteral(
                                "(() => { const g = L.layerGroup().addTo(NorvaleMapa.mapa()); for (const p of %1) "
                                "g.addLayer(L.polygon(p, {color: 'black', weight: 2, fillOpacity: 0.2})); "
                                "return g.getLayers().length; })()")
                                .arg(todas);

    std::vector<double> tAdicionar, tProprio, rAdicionar, tSalvar, tBruto, rSalvar;
    for (int r = 0; r < rodadas; ++r) {
      // AdicionarSetor x500 on a fresh screen (nothing of the sectors read yet).
      double adicionar = 0;
      {
        auto tela = AbrirTela(*dm);
        tela->Setores1Click();
        const auto a0 = Relogio::now();
        for (int s = kPrimeiroSetor; s < kPrimeiroSetor + kSetores; ++s) tela->AdicionarSetor(s);
        const QJsonObject situacao = Resposta(tela->ExecutarJS("situacaoGIS")).toObject();
        const auto a1 = Relogio::now();
        if (situacao["setores"].toInt() != kSetores * kAreas)
          throw Exception("the page drew " + std::to_string(situacao["setores"].toInt()) + " polygons");
        adicionar = bancada::Ms(a0, a1);
        tela->close();
      }
      double deProprio = 0;
      {
        auto tela = AbrirTela(*dm);
        const auto p0 = Relogio::now();
        Script(*tela, proprio);
        const auto p1 = Relogio::now();
        deProprio = bancada::Ms(p0, p1);
        tela->close();
      }
      tAdicionar.push_back(adicionar);
      tProprio.push_back(deProprio);
      rAdicionar.push_back(adicionar / deProprio);

      // "Salvar Edição" of the 2,000-vertex macro-sector, its polygon in edit on the page.
      auto tela = AbrirTela(*dm);
      tela->AdicionarMacroSetor(kMacroGrande);
      tela->CodigoSelecionado = kMacroGrande;
      tela->miMacroEditaPolyClick();
      if (!bench_paginas::Esperar([&] {
            const QJsonObject e = Resposta(tela->ExecutarJS("situacaoGIS")).toObject()["edicao"].toObject();
            return e["pontos"].toInt() == kVertices;
          }))
        throw Exception("the polygon did not open for editing");
      const auto s0 = Relogio::now();
      tela->miSalvarEdicaoClick();
      const auto s1 = Relogio::now();
      tela->close();
      tela.reset();

      tabelas::Tabela macro("Gis.MacroSetores.Edita", dm->RemoteAdapterDB());
      tabelas::Tabela coordenadas("Gis.MacroSetores.Coordenadas", dm->RemoteAdapterDB());
      coordenadas.DefinirMestre(macro, "CODIGO", "CODIGOMACROSETOR");
      macro.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
      coordenadas.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
      macro.DefinirParametro("CODIGOMACROSETOR", kMacroGrande);
      const auto b0 = Relogio::now();
      macro.Abrir();
      std::vector<std::pair<tabelas::Valor, tabelas::Valor>> pontos;
      for (coordenadas.Primeiro(); !coordenadas.Eof(); coordenadas.Proximo())
        pontos.emplace_back(coordenadas.ValorCampo("LATITUDE"), coordenadas.ValorCampo("LONGITUDE"));
      for (coordenadas.Primeiro(); !coordenadas.Eof();) coordenadas.Excluir();
      for (const auto& [la, lo] : pontos) {
        coordenadas.Acrescentar();
        coordenadas.DefinirValor("CODIGO",
                                 tabelas::Valor(static_cast<long long>(coordenadas.ProximaChaveTemporaria())));
        coordenadas.DefinirValor("LATITUDE", la);
        coordenadas.DefinirValor("LONGITUDE", lo);
        coordenadas.Gravar();
      }
      macro.AplicarAtualizacoes();
      const auto b1 = Relogio::now();
      if (pontos.size() != static_cast<size_t>(kVertices))
        throw Exception("the stored polygon has " + std::to_string(pontos.size()) + " vertices");
      const double salvar = bancada::Ms(s0, s1), bruto = bancada::Ms(b0, b1);
      tSalvar.push_back(salvar);
      tBruto.push_back(bruto);
      rSalvar.push_back(salvar / bruto);
      fmt::print(
          "run {}: AdicionarSetor x{} {:.0f} ms, the page's own script {:.0f} ms ({:.2f}x); save of {} vertices {:.0f} "
          "ms, raw apply {:.0f} ms ({:.2f}x)\n",
          r + 1, kSetores, adicionar, deProprio, adicionar / deProprio, kVertices, salvar, bruto, salvar / bruto);
    }
    fmt::print(
        "AdicionarSetor of {} sectors ({} areas x {} points): median {:.0f} ms, the page's own script {:.0f} ms; "
        "median ratio {:.2f}x (goal <= 2x)\n",
        kSetores, kAreas, kPontosArea, bench::Mediana(tAdicionar), bench::Mediana(tProprio),
        bench::Mediana(rAdicionar));
    fmt::print(
        "Save of a {}-vertex polygon: median {:.0f} ms, raw apply {:.0f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kVertices, bench::Mediana(tSalvar), bench::Mediana(tBruto), bench::Mediana(rSalvar));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_gis_editor: {}\n", e.what());
    return 1;
  }
  return 0;
}
