// The alarm monitor's drawing of an executed-sector alarm, against PonteCliente (in this process,
// loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen, the monitor's
// page loaded): five vehicle periods of the sector with 4,000 points each and 2,000 pacman points,
// PlotarAlarme (the sector found, its periods, each period's history made a track with its stops,
// framed, each track in both map forms with its stops, the pacman points with their balloons)
// beside the same fetches alone plus one page call carrying the raw points and pacman rows, in the
// same run.
//
//   bench_setor_executado [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "bench/cliente/bench_paginas.h"
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kVeiculos = 5;
constexpr int kPontosVeiculo = 4000;
constexpr int kPacman = 2000;
constexpr int kPrimeiroVeiculo = 91;
const std::string kSenha = "bancada-setor-executado";

bool Esperar(const std::function<bool()>& condicao, std::chrono::seconds limite) {
  const auto fim = Relogio::now() + limite;
  while (!condicao()) {
    if (Relogio::now() > fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  try {
    const bench_paginas::TPastaPaginas paginas("bench_setor_executado", {});
    sdb::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_setor_executado", kSenha);
    const std::string& texto = bd.Texto;
    const std::string hoje = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    {
      const auto ini = texto.find("DATABASE=") + 9;
      const std::string banco = texto.substr(ini, texto.find(';', ini) - ini);
      const std::string demo = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                               "' demo '127.0.0.1:" + banco + "' 1 >/dev/null 2>&1";
      if (std::system(demo.c_str()) != 0) throw Exception("scripts/database.sh demo failed");
    }
    bancada::ExecutarSql(texto,
                         "UPDATE VEICULOS_ALARMES SET DATAHORA_ALARME = DATEADD(-3 DAY TO DATAHORA_ALARME) "
                         "WHERE DATAHORA_ALARME >= '" +
                             hoje + "'");
    // A sector of its own run today by five vehicles from 20:00, ten minutes apart, each with a
    // point a second; its day's fulfilment with 2,000 pacman points, every third unfulfilled.
    bancada::ExecutarSql(texto,
                         "INSERT INTO SETORES (CODIGO, DESCRICAO, CODIGOMACROSETOR) SELECT 72901, 'BANCADA', "
                         "CODIGOMACROSETOR FROM SETORES WHERE CODIGO = 20001");
    bancada::ExecutarSql(texto,
                         "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, DATA_CUMPRIMENTO, ATIVO) "
                         "VALUES (72901, 72901, '" +
                             hoje + "', 'T')");
    for (int v = 0; v < kVeiculos; ++v) {
      const int veiculo = kPrimeiroVeiculo + v;
      bancada::ExecutarSql(
          texto, fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, "
                             "DATAHORA_INICIO, DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES ({}, 72901, {}, "
                             "'{} 00:00:00', DATEADD({} MINUTE TO TIMESTAMP '{} 20:00:00'), '{} 23:30:00', 72901)",
                             72901 + v, veiculo, hoje, v * 10, hoje, hoje));
      bancada::ExecutarSql(
          texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                             "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                             "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({} + :I, {}, {}, "
                             "DATEADD(:I SECOND TO DATEADD({} MINUTE TO TIMESTAMP '{} 20:00:00')), -23550000 - :I * 7, "
                             "-46630000 + {} * 3000 + MOD(:I, 50) * 11, IIF(MOD(:I, 400) = 0, 0, 30), "
                             "IIF(MOD(:I, 400) = 0, 'T', 'F'), IIF(MOD(:I, 400) = 0, 0.003, 0)); I = I + 1; END END",
                             kPontosVeiculo, 9100000 + v * kPontosVeiculo, veiculo, veiculo, v * 10, hoje, v));
    }
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                           "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
                           "TRANSVERSAL_FIM, LATITUDE, LONGITUDE) VALUES (72901 + :I, :I + 1, 'RUA ' || :I, 'T1', "
                           "'T2', -23550000 - :I * 13, -46629000); "
                           "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, "
                           "LONGITUDE, CUMPRIDO, ORDEM_CUMPRIDO) VALUES (72901, 72901 + :I, -23550000 - :I * 13, "
                           "-46629000, IIF(MOD(:I, 3) = 0, 'F', 'T'), :I + 1); I = I + 1; END END",
                           kPacman));
    bancada::ExecutarSql(
        texto, fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, "
                           "CODIGOEMPRESA, CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
                           "LONGITUDE, VELOCIDADE, STATUS, REGRA_ORIGEM) VALUES (72901, {0}, {0}, {0}, 1, 1, 20001, "
                           "'{1} 23:00:00', -23550000, -46630000, 40, 'P', 7)",
                           kPrimeiroVeiculo, hoje));

    {
      plataforma::config::ArquivoIni dat(bd.Pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
      dat.GravarTexto("Mapa", "TilesSatelite", "");
      dat.Salvar();
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    auto monitor = std::make_unique<cliente::TfrmRastreamentoAlarmes>(nullptr, *dm);
    auto& tela = *monitor;
    tela.PausaContadores = std::chrono::milliseconds(0);
    tela.resize(1106, 680);
    tela.show();
    if (!Esperar([&] { return tela.PaginaAtiva(); }, std::chrono::seconds(60)))
      throw Exception("the monitor's page did not load");
    if (!tela.qryRastreamentoAlarmesAgrupado.Localizar("CODIGOVEICULO", {kPrimeiroVeiculo}))
      throw Exception("the bench's alarm is not listed");
    tela.miTratarAlarmesVeiculoClick();
    if (!tela.FTratando) throw Exception("the vehicle's alarms were not taken into treatment");
    if (!tela.TabelaLista().Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(72901))}))
      throw Exception("the bench's alarm is not in the treated list");
    auto fonte = dm->RemoteAdapterDB();
    int chamadas = 0;
    tela.AoChamarPagina = [&](const QString&, const nlohmann::ordered_json&) { ++chamadas; };

    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          tela.FUltimoAlarmePlotado = 0;
          chamadas = 0;
          const auto m0 = Relogio::now();
          tela.PlotarAlarme();
          const auto m1 = Relogio::now();
          if (tela.FHistoricos.Count() != kVeiculos)
            throw Exception(fmt::format("{} tracks", tela.FHistoricos.Count()));
          msTela = bancada::Ms(m0, m1);
        } else {
          const auto s0 = Relogio::now();
          tabelas::Tabela setor("RastreamentoAlarmes.SetorExecutado", fonte);
          setor.DefinirParametro("CODIGOVEICULO", kPrimeiroVeiculo);
          setor.DefinirParametro("DATAHORA", tela.TabelaLista().ValorCampo("DATAHORA").ComoDecimal());
          setor.Abrir();
          tabelas::Tabela periodos("RastreamentoAlarmes.HistoricoSetor", fonte);
          periodos.DefinirParametro("CODIGOSETOR", setor.ValorCampo("CODIGOSETOR").ComoInteiro());
          periodos.DefinirParametro("DATA_EXECUCAO", setor.ValorCampo("DATA_EXECUCAO").ComoDecimal());
          periodos.Abrir();
          nlohmann::ordered_json objetos = nlohmann::ordered_json::array();
          size_t pontos = 0;
          for (periodos.Primeiro(); !periodos.Eof(); periodos.Proximo()) {
            tabelas::Tabela h("RastreamentoAlarmes.HistoricoVeiculo", fonte);
            h.DefinirParametro("CODIGOVEICULO", periodos.ValorCampo("CODIGOVEICULO").ComoInteiro());
            h.DefinirParametro("CODIGODISPOSITIVO", periodos.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
            h.DefinirParametro("DATAHORA_INICIO", periodos.ValorCampo("DATAHORA_INICIO").ComoDecimal());
            h.DefinirParametro("DATAHORA_FIM", periodos.ValorCampo("DATAHORA_FIM").ComoDecimal());
            h.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
            h.Abrir();
            nlohmann::ordered_json trilha = nlohmann::ordered_json::array();
            for (h.Primeiro(); !h.Eof(); h.Proximo())
              trilha.push_back({{"lat", h.ValorCampo("LATITUDE").ComoInteiro() / 1e6},
                                {"lng", h.ValorCampo("LONGITUDE").ComoInteiro() / 1e6}});
            pontos += trilha.size();
            objetos.push_back(std::move(trilha));
          }
          tabelas::Tabela pacman("RastreamentoAlarmes.Pacman.Cumprimento", fonte);
          pacman.DefinirParametro("CODIGOSETOR", setor.ValorCampo("CODIGOSETOR").ComoInteiro());
          pacman.DefinirParametro("DATA_EXECUCAO", tela.TabelaLista().ValorCampo("DATAHORA").ComoDecimal());
          pacman.Abrir();
          nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
          for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo())
            linhas.push_back({{"lat", pacman.ValorCampo("LATITUDE").ComoInteiro() / 1e6},
                              {"lng", pacman.ValorCampo("LONGITUDE").ComoInteiro() / 1e6},
                              {"codigo", pacman.ValorCampo("CODIGO").ComoInteiro()},
                              {"rua", pacman.ValorCampo("RUA").ComoTexto()}});
          objetos.push_back(std::move(linhas));
          tela.Chamar("clearHistoricos", objetos);
          const auto s1 = Relogio::now();
          if (pontos != static_cast<size_t>(kVeiculos * kPontosVeiculo) || objetos.back().size() != kPacman)
            throw Exception(fmt::format("{} points and {} pacman rows fetched", pontos, objetos.back().size()));
          msSozinho = bancada::Ms(s0, s1);
        }
        Esperar([] { return false; }, std::chrono::seconds(0));
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: draw {:.1f} ms, the fetches and one call {:.1f} ms ({:.2f}x)\n", r + 1, msTela, msSozinho,
                 msTela / msSozinho);
    }
    fmt::print(
        "Executed-sector alarm, {} vehicle periods, {} points, {} pacman points: draw median {:.1f} ms, the raw "
        "fetches plus one call {:.1f} ms; median ratio {:.2f}x (goal <= 2x)\n",
        kVeiculos, kVeiculos * kPontosVeiculo, kPacman, bench::Mediana(tTela), bench::Mediana(tSozinho),
        bench::Mediana(razoes));
    monitor.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_setor_executado: {}\n", e.what());
    return 1;
  }
  return 0;
}
