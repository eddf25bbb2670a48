// Opening an operation in its editor, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): the editor's opening (the record
// with its stop-point scale, bands, technology rows and fences, the technologies still available,
// the alarm models of its technology row with their six counts, the grids and the tabs) for an
// operation with 300 alarm models of 5 events each, beside the same remote fetches made alone in
// the same run.
//
//   bench_operacao_abertura [runs=5]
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
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

constexpr int kModelos = 300;
constexpr int kOperacao = 9731;
const std::string kSenha = "bancada-operacao";

Valor V(long long v) { return Valor(v); }

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_operacao_abertura", kSenha);
    const std::string& texto = bd.Texto;
    for (const std::string& sql :
         {fmt::format("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES ({0}, "
                      "'OPERACAO BANCADA', 1, 'F', 'T')",
                      kOperacao),
          fmt::format("INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES ({0}, {0}, "
                      "1)",
                      kOperacao),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; BEGIN WHILE (I < {0}) DO BEGIN "
                      "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                      "CODIGOOPERACOES, APAGADO) VALUES (97310 + :I, 'PADRAO ' || :I, 1, 1, 'T', {1}, 'F'); J = 0; "
                      "WHILE (J < 5) DO BEGIN INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME) VALUES "
                      "(973100 + :I * 5 + :J, 97310 + :I, :J); J = J + 1; END I = I + 1; END END",
                      kModelos, kOperacao),
          fmt::format("INSERT INTO OPERACOES_PONTOS_PARADA (CODIGO, CODIGOOPERACOES, DISTANCIA_MINIMA, "
                      "DISTANCIA_MAXIMA, INTERVALO) VALUES (9731, {}, 0, 500, '00:05')",
                      kOperacao)})
      bancada::ExecutarSql(texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    auto fonte = dm->RemoteAdapterDB();

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          cliente::TfrmOperacoesEdit editor(nullptr);
          editor.SetCodigo(kOperacao);
          editor.SetModo(1);
          editor.show();
          QCoreApplication::processEvents();
          const auto e1 = Relogio::now();
          if (editor.qryAlarmes().QuantidadeRegistros() != kModelos)
            throw Exception(
                fmt::format("the editor showed {} alarm models", editor.qryAlarmes().QuantidadeRegistros()));
          msEditor = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          Tabela registro("Operacoes.Edita", fonte);
          std::vector<std::unique_ptr<Tabela>> detalhes;
          for (const auto& [nome, campo] : {std::pair{"Operacoes.Tecnologia", "CODIGOOPERACOES"},
                                            std::pair{"Operacoes.PontosParada", "CODIGOOPERACOES"},
                                            std::pair{"Operacoes.FaixaGiroMotor", "CODIGOOPERACAO"},
                                            std::pair{"Operacoes.FaixaHorarioMov", "CODIGOOPERACAO"},
                                            std::pair{"Operacoes.FaixaVelocidade", "CODIGOOPERACAO"},
                                            std::pair{"Operacoes.CercasEletronicas", "CODIGOOPERACOES"}}) {
            detalhes.push_back(std::make_unique<Tabela>(nome, fonte));
            detalhes.back()->DefinirMestre(registro, "CODIGO", campo);
          }
          registro.DefinirParametro("CODIGOEMPRESA", V(1));
          registro.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, V(kOperacao));
          registro.Abrir();
          Tabela disponiveis("Operacoes.EmpresasTecnologiasDisponiveisOperacao", fonte);
          disponiveis.DefinirParametro("CODIGOEMPRESA", V(1));
          disponiveis.DefinirParametro("CODIGOOPERACOES", V(kOperacao));
          disponiveis.Abrir();
          Tabela modelos("Operacoes.Alarmes", fonte);
          modelos.DefinirParametro("CODIGOOPERACOES", detalhes.front()->ValorCampo("CODIGO"));
          modelos.DefinirParametro("CODIGOEMPRESA", V(1));
          modelos.Abrir();
          const auto s1 = Relogio::now();
          if (modelos.QuantidadeRegistros() != kModelos)
            throw Exception(fmt::format("{} alarm models alone", modelos.QuantidadeRegistros()));
          msSozinho = bancada::Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor opening {:.1f} ms, the same fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    fmt::print(
        "Operation editor opening, {} alarm models: median {:.1f} ms, the same remote fetches alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.3x)\n",
        kModelos, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes));
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_operacao_abertura: {}\n", e.what());
    return 1;
  }
  return 0;
}
