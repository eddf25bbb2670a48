// The single-vehicle screen's map against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen, the page shown), two
// measurements in the same run:
// - One customer type checked with 5,000 customers of that type inside the visible area
//   (SelCliRefClic: the customers' areas asked of the server in batches and drawn with
//   addClienteLista) until the page answers the next (cheap) call, beside one page call drawing
//   the same 5,000 markers in one batch (goal: at most 2x).
// - 1,000 real-time points of one command answer drawn in one tick (PlotarTempoReal, one
//   atualizarTempoReal per point) until the page answers the next call, beside one page call
//   carrying the same points as markers with their balloons and labels (goal: at most 2x).
//
//   bench_rastreamento_veiculo_mapa [runs=5]
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

#include <algorithm>
#include <chrono>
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
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/formatos.h"
#include "plataforma/config/ini.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kClientes = 5000;
constexpr int kPontosTempoReal = 1000;
constexpr int kVeiculo = 9201;
const std::string kSenha = "bancada-veiculo-mapa";

QJsonObject Objeto(const QString& texto) { return QJsonDocument::fromJson(texto.toUtf8()).object(); }

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const bench_paginas::TPastaPaginas paginas("bench_rastreamento_veiculo_mapa", {});
  try {
    sdb::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_rastreamento_veiculo_mapa", kSenha);
    bancada::ExecutarSql(
        b.Texto,
        fmt::format("EXECUTE BLOCK AS BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES ({0}, 'B{0}', 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                    "APAGADO) VALUES ({0}, 'BANCADA', 'BCD{0}', 1, 1, '{0}', 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES ({0}, {0}, {0}, 'RASTREADOR', "
                    "TIMESTAMP '2024-01-01 00:00:00', 'F', 0); "
                    "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                    "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 1, {0}, {0}, 1); "
                    "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES ({0}, "
                    "'BANCADA', 1, 'F') MATCHING (CODIGO); END",
                    kVeiculo));
    bancada::ExecutarSql(b.Texto,
                         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "VALUES (9201, 1, 1) MATCHING (CODIGO)");
    {
      plataforma::config::ArquivoIni dat(b.Pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
      dat.GravarTexto("Mapa", "TilesSatelite", "");
      dat.Salvar();
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
    auto tela = std::make_unique<cliente::TfrmRastreamentoVeiculoWeb>(
        nullptr, *dm, QStringLiteral("Bancada"), kVeiculo, kVeiculo, 0, dm->CodigoEmpresa(), 1, 0,
        QStringLiteral("BCD"), QStringLiteral("B"), nullptr);
    tela->Inicializar();  // as the fleet screen does: commands, caches, the type menus
    tela->resize(900, 650);
    tela->show();
    if (!bench_paginas::Esperar([&] { return tela->PaginaAtiva(); }, std::chrono::seconds(60)))
      throw Exception("the page did not come up");
    // A known area on the page; its moves report the bounds the customers are drawn within.
    tela->ChamarEsperando("setZoom", Json::array({12}));
    tela->ChamarEsperando("setCenter", Json::array({-23.55, -46.65}));
    const auto& limites = cliente::TfrmRastreamentoVeiculoWeb::LimitesCliRef;
    if (!bench_paginas::Esperar(
            [&] {
              return std::abs((limites.LatNE + limites.LatSW) / 2 + 23.55) < 1e-3 &&
                     std::abs((limites.LngNE + limites.LngSW) / 2 + 46.65) < 1e-3;
            },
            std::chrono::seconds(30)))
      throw Exception("the page did not report its bounds");
    const cliente::TfrmRastreamentoVeiculoWeb::TLimitesCliRef caixa = limites;

    // ---- customers
    // The first customer type of the company's menu.
    QAction* tipo = nullptr;
    int codigoTipo = 0;
    if (tela->miSubMenuTiposCli)
      for (QAction* a : tela->miSubMenuTiposCli->actions())
        if (!tipo && a->objectName().startsWith(QStringLiteral("mniSubMenuCli_"))) {
          tipo = a;
          codigoTipo = a->objectName().mid(14).toInt();
        }
    if (!tipo)
      throw Exception(fmt::format("no customer type in the map menu (submenu {})",
                                  tela->miSubMenuTiposCli ? "present" : "missing"));
    tela->Clientes = std::make_unique<sdb::ListaCliRef>();
    Json marcadores = Json::array(), chamadas = Json::array();
    for (int i = 0; i < kClientes; ++i) {
      sdb::TCliRef& c = tela->Clientes->Add();
      c.Codigo = 700000 + i;
      c.CodigoTipo = codigoTipo;
      c.Latitude = caixa.LatSW + (caixa.LatNE - caixa.LatSW) * ((i % 71) + 0.5) / 71;
      c.Longitude = caixa.LngSW + (caixa.LngNE - caixa.LngSW) * ((i / 71) + 0.5) / (kClientes / 71 + 1);
      c.Raio = 50;
      c.Descricao = "CLIENTE " + std::to_string(c.Codigo);
      Json m = Json::object();
      m["id"] = "b" + std::to_string(c.Codigo);
      m["latlng"] = cliente::web::PosicaoJSON(c.Latitude, c.Longitude);
      m["title"] = c.Descricao;
      marcadores.push_back(std::move(m));
      chamadas.push_back(
          Json::array({cliente::web::PosicaoJSON(c.Latitude, c.Longitude), c.Codigo,
                       "tipo_cliente_" + std::to_string(codigoTipo), 0, 0, c.Raio, c.Descricao, nullptr}));
    }
    const auto clientesNaPagina = [&] {
      return Objeto(tela->ChamarEsperando("dadosCliRef", Json::array()))["clientes"].toArray().size();
    };
    std::vector<double> tSel, tLote, rSel;
    for (int r = 0; r < rodadas; ++r) {
      const auto s0 = Relogio::now();
      tela->SelCliRefClic(tela->miSubMenuTiposCli, tipo);
      // The page has run every call the check queued once it answers a cheap one; the count of
      // what it drew (a list of every customer's state) is read after the clock stops, as the
      // batch call's markers are not read back either.
      tela->ChamarEsperando("dadosCamadas", Json::array());
      const auto s1 = Relogio::now();
      const qsizetype desenhados = clientesNaPagina();
      if (desenhados != kClientes) throw Exception(fmt::format("{} customers on the page", desenhados));
      const auto l0 = Relogio::now();
      const QString n = tela->ChamarEsperando("adicionarMarcadores", Json::array({"bancada", marcadores}));
      const auto l1 = Relogio::now();
      if (n.toInt() != kClientes) throw Exception(fmt::format("{} markers in one call", n.toStdString()));
      // Unchecked: the customers leave the page; the batch's layer is emptied.
      tela->SelCliRefClic(tela->miSubMenuTiposCli, tipo);
      tela->ChamarEsperando("limparCamada", Json::array({"bancada"}));
      if (clientesNaPagina() != 0) throw Exception("the customers stayed on the page");
      // Where the rest goes: the page's own drawing of the same customers in one call.
      const auto c0 = Relogio::now();
      tela->ChamarEsperando("addClienteLista", Json::array({chamadas}));
      const auto c1 = Relogio::now();
      tela->ChamarEsperando("limparClientes", Json::array());
      const double a = bancada::Ms(s0, s1), p = bancada::Ms(l0, l1), c = bancada::Ms(c0, c1);
      tSel.push_back(a);
      tLote.push_back(p);
      rSel.push_back(a / p);
      fmt::print(
          "run {}: SelCliRefClic of {} customers {:.0f} ms, one batch call {:.0f} ms, {:.1f}x (the page's customer "
          "markers alone {:.0f} ms)\n",
          r + 1, kClientes, a, p, a / p, c);
    }

    // ---- real time
    sdb::ListaPosicoesAVL posicoes;
    Json pontos = Json::array();
    const double inicio = plataforma::CodificarDataHora(2031, 1, 2, 10, 0, 0, 0);
    for (int i = 0; i < kPontosTempoReal; ++i) {
      sdb::TPosicaoZORO& p = posicoes.Add();
      p.DataHora = inicio + i / 86400.0;
      p.Latitude = -23550000 + i * 10;
      p.Longitude = -46650000 + i * 10;
      p.Velocidade = 20 + i % 40;
      const std::string velocidade = std::to_string(p.Velocidade);
      Json m = Json::object();
      m["id"] = "t" + std::to_string(i);
      m["latlng"] = cliente::web::PosicaoJSON(p.Latitude / 1e6, p.Longitude / 1e6);
      m["html"] = "<b>Tempo Real</b><br/>Data e Hora: <b>" +
                  plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", p.DataHora) + "</b><br/>Velocidade: <b>" +
                  velocidade + "Km/h</b>";
      m["title"] = plataforma::FormatDateTime("hh:nn:ss", p.DataHora) + " " + velocidade + "Km/h";
      pontos.push_back(std::move(m));
    }
    std::vector<double> tTr, tUma, rTr;
    for (int r = 0; r < rodadas; ++r) {
      tela->ChamarEsperando("removerTempoReal", Json::array());
      const auto t0 = Relogio::now();
      cliente::rastreamento::TProcessarEventosVeiculos::PlotarTempoReal(*tela, posicoes);
      const QJsonObject dados = Objeto(tela->ChamarEsperando("dadosTempoReal", Json::array()));
      const auto t1 = Relogio::now();
      if (dados["pontos"].toInt() != kPontosTempoReal)
        throw Exception(fmt::format("{} real-time points on the page", dados["pontos"].toInt()));
      const auto u0 = Relogio::now();
      const QString n = tela->ChamarEsperando("adicionarMarcadores", Json::array({"bancadaTempoReal", pontos}));
      const auto u1 = Relogio::now();
      if (n.toInt() != kPontosTempoReal) throw Exception(fmt::format("{} points in one call", n.toStdString()));
      tela->ChamarEsperando("limparCamada", Json::array({"bancadaTempoReal"}));
      const double a = bancada::Ms(t0, t1), p = bancada::Ms(u0, u1);
      tTr.push_back(a);
      tUma.push_back(p);
      rTr.push_back(a / p);
      fmt::print("run {}: {} real-time points in one tick {:.0f} ms, one call {:.0f} ms, {:.1f}x\n", r + 1,
                 kPontosTempoReal, a, p, a / p);
    }
    fmt::print(
        "SelCliRefClic of {} customers inside the area: median {:.0f} ms, one batch call {:.0f} ms; median ratio "
        "{:.1f}x (goal <= 2x)\n",
        kClientes, bench::Mediana(tSel), bench::Mediana(tLote), bench::Mediana(rSel));
    fmt::print(
        "{} real-time points in one tick: median {:.0f} ms, one call carrying them {:.0f} ms; median ratio {:.1f}x "
        "(goal <= 2x)\n",
        kPontosTempoReal, bench::Mediana(tTr), bench::Mediana(tUma), bench::Mediana(rTr));
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rastreamento_veiculo_mapa: {}\n", e.what());
    return 1;
  }
  return 0;
}
