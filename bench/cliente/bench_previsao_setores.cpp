// The forecast screen's load of a day with 1,000 runs (each sector one area of four vertices),
// against PonteCliente (in this process, loopback TCP, a demo-seeded database of the local
// Firebird server, Qt offscreen): TfrmRastreamentoPrevisao's IniciarSetores (the rows with their
// derived values, one map object per sector with its areas and the run's marker) beside fetching
// the same day table and each sector's areas and vertices alone through the same adapter, in the
// same run. Goal: at most 2x.
//
//   bench_previsao_setores [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/unRastreamentoPrevisao.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kCorridas = 1000;
const std::string kSenha = "bancada-previsao";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_previsao_setores", kSenha);
    const std::string& texto = b.Texto;
    const std::string hoje = plataforma::FormatarDataHora("yyyy-mm-dd", std::floor(plataforma::Agora()));
    // 1,000 sectors of the company with one square area each, and today's run of each on one of
    // the demonstration's vehicles with its forecast.
    bancada::ExecutarSql(
        texto,
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (90000, "
        "1, 'BANCADA', 'F') MATCHING (CODIGO)");
    bancada::ExecutarSql(
        texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {0}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, TOLERANCIA_TPO_MIN, "
            "TOLERANCIA_TPO_MAX, COR_TPO_MIN, COR_TPO_MAX, APAGADO) VALUES (90000 + :I, NULL, 90000, 'BANCADA ' || "
            "LPAD(:I, 4, '0'), 'B', 255, 0.02, 0.08, 'clYellow', 'clRed', 'F'); "
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (90000 + :I, 90000 + :I); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900000 + 4 * :I, 90000 + :I, -23500000 + :I * 100, -46600000); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900001 + 4 * :I, 90000 + :I, -23500000 + :I * 100, -46599900); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900002 + 4 * :I, 90000 + :I, -23499900 + :I * 100, -46599900); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900003 + 4 * :I, 90000 + :I, -23499900 + :I * 100, -46600000); "
            "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO) VALUES "
            "(90000 + :I, 90000 + :I, 90000 + :I, DATE '{1}', 'T'); "
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
            "DATAHORA_INICIO, CODIGO_SETORES_CUMPRIMENTO) VALUES (90000 + :I, 90000 + :I, 1 + MOD(:I, 100), :I, "
            "DATE '{1}', TIMESTAMP '{1} 08:00:00', 90000 + :I); "
            "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO, CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_FECHADA, "
            "TPO_TOTAL_CALC, DIST_TOTAL_PREV, DIST_TOTAL_EXEC, ATRASO_TEMPO1) VALUES (90000 + :I, 90000 + :I, 'T', "
            "0.2, 5200, 2600, MOD(:I, 7) * 0.01 - 0.03); "
            "I = I + 1; END END",
            kCorridas, hoje));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          // A screen of its own each round (its load skips the rows it holds); made outside the time.
          auto tela = std::make_unique<cliente::TfrmRastreamentoPrevisao>(nullptr, *dm);
          tela->qryIcones->DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
          tela->qryIcones->Abrir();
          const auto e0 = Relogio::now();
          tela->IniciarSetores();
          const auto e1 = Relogio::now();
          if (tela->Setores.Count() < kCorridas)
            throw Exception(fmt::format("the screen built {} sectors", tela->Setores.Count()));
          msTela = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          tabelas::Tabela dia("RastreamentoPrevisao.Setores", fonte);
          dia.DefinirParametro("DATA", std::floor(plataforma::Agora()));
          dia.Abrir();
          tabelas::Tabela areas("RastreamentoPrevisao.Setores.Areas", fonte);
          tabelas::Tabela pontos("RastreamentoPrevisao.Setores.Areas.Coordenadas", fonte);
          pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
          long long vertices = 0;
          for (dia.Primeiro(); !dia.Eof(); dia.Proximo()) {
            areas.Fechar();
            areas.DefinirParametro("CODIGOSETOR", dia.ValorCampo("CODIGO").ComoInteiro());
            areas.Abrir();
            for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) vertices += pontos.QuantidadeRegistros();
            areas.Fechar();
          }
          const auto s1 = Relogio::now();
          if (vertices < 4 * kCorridas) throw Exception(fmt::format("{} vertices alone", vertices));
          msSozinho = bancada::Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: IniciarSetores {:.1f} ms, the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msTela, msSozinho,
                 msTela / msSozinho);
    }
    fmt::print(
        "Forecast screen load, {} runs: median {:.1f} ms, the fetches alone {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 2x)\n",
        kCorridas, bench::Mediana(tTela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_previsao_setores: {}\n", e.what());
    return 1;
  }
  return 0;
}
