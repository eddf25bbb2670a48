// The sector-status editor's save when its equipment flag changes and 200 trees of 300 nodes in
// force carry the status, against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen): TfrmOperacoesStatusSetoresEdita's save
// (the checks, the read of the company's trees, the 200 revisions through
// TdmPrincipal::ClonarMacro2, the status with its flags stored) beside the same 200 ClonarMacro2
// calls made alone over clone sources already open, in the same run. The revisions are removed
// between passes (outside the time). Paired passes, alternated; the ratio is the median of the
// paired ratios. Goal: at most 1.2x.
//
//   bench_status_revisoes [runs=5]
#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/comum/unFlags.h"
#include "cliente/macros/arvore/uFontesClonagemMacros2.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/macros/direitos_macros2.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

constexpr int kArvores = 200;
constexpr int kNosPorArvore = 300;
constexpr int kStatus = 90441;
const std::string kSenha = "bancada-status-revisoes";
const std::string kRevisoes = "SELECT CODIGO FROM MACROS WHERE VERSAO BETWEEN 9001 AND 9200 AND CRC > 1";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Each run's line shows as it ends (a run takes minutes).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_status_revisoes", kSenha);
    for (const auto& sql : teste_macros2::DireitosAbaMacros2()) bancada::ExecutarSql(b.Texto, sql);
    // Technology 90142's equipment flag released for operation 1; status 90441 of operation 1;
    // trees 90001-90200 in force (versions 9001-9200), each of 20 functions with 14 fields, whose
    // function 02 carries the status.
    for (const std::string& sql : std::vector<std::string>{
             "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
             "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (90400, 90142, 'NICHO', '01', 0, 0, NULL, 'F', 'F')",
             "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
             "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (90401, 90142, 'SUB', '0101', 0, 0, NULL, 'F', 'F')",
             "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
             "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (90403, 90142, 'EQUIPAMENTO', '010101', 2, 0, 0, 'T', 'F')",
             "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (90403, 1, 90403, 'F')",
             fmt::format("INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR, "
                         "COR) VALUES ({}, 1, 'BANCADA STATUS', 'F', 255)",
                         kStatus),
             fmt::format(
                 "EXECUTE BLOCK AS DECLARE M INTEGER = 1; DECLARE F INTEGER; DECLARE C INTEGER; DECLARE N INTEGER; "
                 "BEGIN WHILE (M <= {0}) DO BEGIN INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, "
                 "STATUS, APAGADO, ALTERADO) VALUES (90000 + :M, 'BANCADA ' || :M, 1, 9000 + :M, 1, 'V', 'F', 'F'); "
                 "N = 1000000 + :M * 1000; F = 1; WHILE (F <= 20) DO BEGIN N = N + 1; INSERT INTO MACROS_ARVORE "
                 "(CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, STATUS, NOVA_VISIBILIDADE, APAGADO) VALUES (:N, "
                 "90000 + :M, LPAD(:F, 2, '0'), 'F', 'FUNCAO ' || :F, IIF(:F = 2, {1}, NULL), IIF(:F = 1, 'T', 'F'), "
                 "'F'); C = 1; WHILE (C <= 14) DO BEGIN N = N + 1; INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, "
                 "POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (:N, 90000 + :M, LPAD(:F, 2, '0') || LPAD(:C, 2, '0'), "
                 "'C', 'CAMPO ' || :C, 'F'); C = C + 1; END F = F + 1; END M = M + 1; END END",
                 kArvores, kStatus)})
      bancada::ExecutarSql(b.Texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    // The editor's question and its summary answered as a user would (the first button).
    teste_cliente::TRespondedor respostas;
    auto limpar = [&] {
      bancada::ExecutarSql(b.Texto, "DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + kRevisoes + ")");
      bancada::ExecutarSql(b.Texto, "DELETE FROM MACROS WHERE CODIGO IN (" + kRevisoes + ")");
      // Each save releases the flag anew.
      bancada::ExecutarSql(b.Texto, fmt::format("DELETE FROM FLAGS_STATUS WHERE CODIGO_STATUS = {}", kStatus));
    };
    auto contar = [&] {
      Tabela t("Macros2.Edita", dm->RemoteAdapterDB());
      t.DefinirParametro("CODIGO", Valor(0));
      t.Abrir();
      int n = 0;
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        if (t.ValorCampo("CRC").ComoInteiro() == 2 && t.ValorCampo("VERSAO").ComoInteiro() > 9000) ++n;
      return n;
    };

    std::vector<double> tSalvar, tClonar, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msSalvar = 0, msClonar = 0, msLeitura = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          // The status opened, its equipment flag switched (outside the time), then the save.
          auto tela =
              std::make_unique<cliente::TfrmOperacoesStatusSetoresEdita>(nullptr, *dm, kStatus, QVariantList{}, 1);
          tela->CodigoTecnologia = 90142;
          tela->show();
          if (!teste_cliente::Aguardar([&] { return tela->Flags() && tela->Flags()->Folha("010101"); }))
            throw Exception("the status editor did not show its flags");
          auto* flags = tela->Flags();
          flags->Selecionar("010101");
          flags->miHabilitarClick();
          const auto s0 = Relogio::now();
          tela->btnSalvar->click();
          const auto s1 = Relogio::now();
          if (tela->isVisible()) throw Exception("the save did not end");
          msSalvar = bancada::Ms(s0, s1);
        } else {
          // The read the save makes first, timed apart (outside the comparison): what of the
          // difference it explains.
          const auto l0 = Relogio::now();
          cliente::TFontesClonagemMacros2 clone(dm->RemoteAdapterDB());
          msLeitura = bancada::Ms(l0, Relogio::now());
          const auto c0 = Relogio::now();
          for (int m = 1; m <= kArvores; ++m) {
            const auto res = clone.Clonar(*dm, 90000 + m, "", 1);
            if (!res.Sucesso) throw Exception("a revision failed: " + res.Erro);
          }
          const auto c1 = Relogio::now();
          msClonar = bancada::Ms(c0, c1);
        }
        if (const int n = contar(); n != kArvores) throw Exception(fmt::format("{} revisions made", n));
        limpar();
        QCoreApplication::processEvents();
      }
      tSalvar.push_back(msSalvar);
      tClonar.push_back(msClonar);
      razoes.push_back(msSalvar / msClonar);
      fmt::print(
          "run {}: status save {:.0f} ms, ClonarMacro2 alone {:.0f} ms ({:.2f}x); the clone sources' read {:.0f} ms\n",
          r + 1, msSalvar, msClonar, msSalvar / msClonar, msLeitura);
    }
    fmt::print(
        "Status save revising {} trees of {} nodes: median {:.0f} ms, the ClonarMacro2 calls alone {:.0f} ms; median "
        "ratio {:.2f}x (goal <= 1.2x)\n",
        kArvores, kNosPorArvore, bench::Mediana(tSalvar), bench::Mediana(tClonar), bench::Mediana(razoes));
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_status_revisoes: {}\n", e.what());
    return 1;
  }
  return 0;
}
