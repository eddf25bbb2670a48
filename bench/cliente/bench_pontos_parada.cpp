// The stops report's logistic run, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): 20 vehicles with 200 stop
// events each over a day, every vehicle having fulfilled the same 30 sectors. The window's
// "Visualizar" (the checks, each vehicle's sectors, outlines and events fetched, the events
// cleaned, paired and classified against the outlines, the rows with their placeholder address)
// until the map preview opens, beside the same remote tables opened alone in the same run (each
// vehicle's sectors and events, each sector's outline once), the two sides alternating first. A
// new window for every run, so its outline cache starts empty as the fetches' side does.
//
//   bench_pontos_parada [runs=5]
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioPontosdeParada.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kVeiculos = 20, kEventos = 200, kSetores = 30;
const std::string kSenha = "bancada-paradas";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_pontos_parada", kSenha);
    // Sectors 9801.. of operation 1, squares of 0.001 degree down a column; each fulfilled by
    // vehicles 1..20 on 10/03/2011. Stop events of an alarm set of operation 1: starts and ends in
    // turn every 3 minutes from 06:00, two thirds of the starts inside a sector.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE S INTEGER = 0; DECLARE V INTEGER; DECLARE I INTEGER; BEGIN "
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (9801, 1, "
            "'MACRO BANCADA', 'MBA', 'F'); WHILE (S < {2}) DO BEGIN INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, "
            "DESCRICAO, APELIDO, TURNO, FREQUENCIA, APAGADO) VALUES (9801 + :S, 9801, 'SETOR BANCADA ' || :S, "
            "'SB' || :S, 'MANHA', 'DIARIA', 'F'); INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, "
            "CODIGOSETOR) VALUES (9801 + :S, 1, 9801 + :S); INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, "
            "DESCRICAO) VALUES (9801 + :S, 9801 + :S, 'AREA'); INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, "
            "CODIGOAREA, LATITUDE, LONGITUDE) VALUES (98000 + 4 * :S, 9801 + :S, -23001000 - 2000 * :S, "
            "-46000000); INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(98001 + 4 * :S, 9801 + :S, -23001000 - 2000 * :S, -45999000); INSERT INTO SETORES_AREAS_COORDENADAS "
            "(CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (98002 + 4 * :S, 9801 + :S, -23000000 - 2000 * :S, "
            "-45999000); INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(98003 + 4 * :S, 9801 + :S, -23000000 - 2000 * :S, -46000000); V = 1; WHILE (V <= {0}) DO BEGIN "
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
            "DATAHORA_FIM) VALUES (990000 + 100 * :S + :V, 9801 + :S, :V, TIMESTAMP '2011-03-10 08:00:00', "
            "TIMESTAMP '2011-03-10 06:00:00', TIMESTAMP '2011-03-10 18:00:00'); V = V + 1; END S = S + 1; END "
            "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9801, "
            "'ALARMES BANCADA', 1, 1, 'F'); INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, "
            "TIPOEVENTO, APAGADO) VALUES (9801, '9801', 'INICIO PARADA', 'NPI', 'F'); INSERT INTO "
            "DISPOSITIVOS_EVENTOS (CODIGO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, APAGADO) VALUES (9802, '9802', "
            "'FIM PARADA', 'NPF', 'F'); INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES "
            "(9801, 9801, 9801); INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9802, "
            "9801, 9802); V = 1; WHILE (V <= {0}) DO BEGIN I = 0; WHILE (I < {1}) DO BEGIN INSERT INTO "
            "VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME, "
            "LATITUDE, LONGITUDE) VALUES (9800000 + 1000 * :V + :I, :V, 1, 9801 + MOD(:I, 2), DATEADD(3 * :I "
            "MINUTE TO TIMESTAMP '2011-03-10 06:00:00'), IIF(MOD(:I / 2, 3) = 2, -22500000, -23000500 - 2000 * "
            "MOD(:I / 2, {2})), IIF(MOD(:I / 2, 3) = 2, -46500000, -45999500)); I = I + 1; END V = V + 1; END END",
            kVeiculos, kEventos, kSetores));
    bancada::ExecutarSql(b.Texto,
                         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "VALUES (98999, 1, 1) MATCHING (CODIGO)");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    int linhas = 0;
    cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& p) {
      // Every vehicle's rows, whichever vehicle the preview shows.
      if (auto* d = p.Dados()) {
        const bool filtrado = d->Filtrado();
        d->DefinirFiltrado(false);
        linhas = d->QuantidadeRegistros();
        d->DefinirFiltrado(filtrado);
      }
      return int(QDialog::Rejected);
    };
    const TDateTime ini = plataforma::CodificarDataHora(2011, 3, 10),
                    fim = plataforma::CodificarDataHora(2011, 3, 10, 23, 59);
    const auto abrir = [&](const char* nome, std::initializer_list<std::pair<const char*, tabelas::Valor>> pars) {
      tabelas::Tabela t(nome, dm->RemoteAdapterRelatorios());
      for (const auto& [n, v] : pars) t.DefinirParametro(n, v);
      t.Abrir();
      return t.QuantidadeRegistros();
    };

    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      auto janela = std::make_unique<cliente::TFrmRelPontosDeParada>(nullptr, *dm);
      janela->show();
      janela->cbOperacao->setCurrentIndex(janela->cbOperacao->findText("OPERACAO DEMONSTRACAO"));
      auto& v = janela->Veiculos();
      std::set<std::string> marcados;
      for (int i = 0; i < v.QuantidadeRegistros(); ++i) {
        v.IrParaRegistro(i + 1);
        const auto codigo = v.ValorCampo("CODIGOVEICULO").ComoInteiro();
        const std::string id = v.ValorCampo("IDENTIFICADOR").ComoTexto();
        if (codigo >= 1 && codigo <= kVeiculos && marcados.insert(id).second) janela->grdVeiculosCellClick(i, 0);
      }
      if (janela->Selecionados().QuantidadeRegistros() != kVeiculos)
        throw Exception(
            fmt::format("{} vehicles selected of {}", janela->Selecionados().QuantidadeRegistros(), kVeiculos));
      janela->chkPeriodoDatas->setChecked(true);
      janela->edtDataInicial->setText("10/03/2011");
      janela->EdtHoraInicial->setText("00:00");
      janela->edtDataFinal->setText("10/03/2011");
      janela->EdtHoraFinal->setText("23:59");
      janela->chkParadasLogisticas->setChecked(true);
      janela->chkDentroDoSetor->setChecked(true);
      janela->chkForaDoSetor->setChecked(true);
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        const auto a = Relogio::now();
        if ((lado == 0) == (r % 2 == 0)) {
          linhas = 0;
          janela->BtnImprimir1->click();
          msJanela = bancada::Ms(a, Relogio::now());
          if (linhas != kVeiculos * kEventos / 2)
            throw Exception(fmt::format("{} rows reached the preview of {}", linhas, kVeiculos * kEventos / 2));
        } else {
          int lidas = 0;
          for (int s = 0; s < kSetores; ++s)
            lidas += abrir("RelPontosDeParada.BuscarCoordenadasSetor", {{"CODIGOSETOR", 9801 + s}});
          for (int vei = 1; vei <= kVeiculos; ++vei) {
            lidas +=
                abrir("RelPontosDeParada.SetoresRealizadosVeiculos",
                      {{"CODIGOVEICULO", vei}, {"DATA_EXEC_INI", ini}, {"DATA_EXEC_FIM", fim}, {"CODIGOOPERACAO", 1}});
            lidas += abrir("RelPontosDeParadas.Eventos",
                           {{"CODIGOVEICULO", vei}, {"DATAHORA_INI", ini}, {"DATAHORA_FIM", fim}});
          }
          msSozinho = bancada::Ms(a, Relogio::now());
          const int esperadas = kSetores * 4 + kVeiculos * (kSetores + kEventos);
          if (lidas != esperadas) throw Exception(fmt::format("{} rows fetched of {}", lidas, esperadas));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms, the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msJanela, msSozinho,
                 msJanela / msSozinho);
    }
    fmt::print(
        "Stops of {} vehicles x {} events against {} sectors, \"Visualizar\" to the map preview: median {:.1f} ms, the "
        "same tables fetched alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kVeiculos, kEventos, kSetores, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    cliente::TfrmRelatorioPreview::Modal() = [](cliente::TfrmRelatorioPreview& p) { return p.exec(); };
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_pontos_parada: {}\n", e.what());
    return 1;
  }
  return 0;
}
