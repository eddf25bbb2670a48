// Opening an operation in its editor, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): the editor's opening (the record
// with its stop-point scale, bands, technology rows and fences, the technologies still available,
// the alarm models of its technology row with their six counts, the macro sectors and sectors with
// their sector types, the customer types, the address search's countries, states and cities, the
// grids and the tabs) for an operation with 300 alarm models of 5 events each, 500 sectors and 200
// customer types, beside the same remote fetches made alone in the same run.
//
//   bench_operacao_abertura [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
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
constexpr int kSetores = 500;
// Keep it even: the seed links the types whose index is even, and the checks expect half by
// integer division. With 200, indexes 0 to 198 give 100 links; 201 would link 101 while the checks
// asked for 100.
constexpr int kTiposClientes = 200;
// One code serves the operation, its technology row, its macro sector and their link rows. The
// seeding SQL also holds literals beginning with the same digits (the stop point's 9731, the
// sectors' 9731000 + I), which don't follow a change made here.
constexpr int kOperacao = 9731;
const std::string kSenha = "bancada-operacao";

Valor V(long long v) { return Valor(v); }

}  // namespace

int main(int argc, char** argv) {
  // A zero, negative or non-numeric argument becomes one round, so the medians below always have a
  // value to work on.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Qt picks its platform plugin while QApplication is constructed, so the variable has to be set
  // before that line. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_operacao_abertura", kSenha);
    const std::string& texto = bd.Texto;
    // The rows go in from parent to child, so whatever a row refers to already exists when it is
    // inserted. The large sets are loops inside EXECUTE BLOCK, run by the database in one
    // statement each, instead of a statement per row. Numbered placeholders such as {0} let one
    // argument fill several columns.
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
                      kOperacao),
          // Its macro sector with 500 sectors, all of them the operation's, and 200 customer types
          // of the company, half of them the operation's.
          fmt::format("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES ({0}, 1, "
                      "'MACRO BANCADA', 'MB', 'F')",
                      kOperacao),
          fmt::format("INSERT INTO OPERACOES_MACROSETORES (CODIGO, CODIGOOPERACAO, CODIGOMACROSETOR) VALUES ({0}, {0}, "
                      "{0})",
                      kOperacao),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN INSERT INTO SETORES "
                      "(CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (9731000 + :I, {1}, 'SETOR ' || "
                      ":I, 'S' || :I, 'F'); INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) "
                      "VALUES (9731000 + :I, {1}, 9731000 + :I); I = I + 1; END END",
                      kSetores, kOperacao),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN INSERT INTO "
                      "CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9731000 + :I, 'TIPO ' || "
                      ":I, 1, 'F'); IF (MOD(:I, 2) = 0) THEN INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, "
                      "CODIGOTIPOCLIENTES, CODIGOOPERACOES, REFERENCIAVEL) VALUES (9731000 + :I, 9731000 + :I, {1}, "
                      "'T'); I = I + 1; END END",
                      kTiposClientes, kOperacao)})
      bancada::ExecutarSql(texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // Every table opened alone below reads through this adapter, which comes from dm. Those tables
    // and the editor live inside the loop's scopes, so they are gone before dm is released.
    auto fonte = dm->RemoteAdapterDB();

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Each round runs both sides and swaps which goes first, so neither always profits from
        // what the other has just warmed. In round 0, lado 0 is the editor and lado 1 the fetches;
        // in round 1, lado 0 is the fetches and lado 1 the editor.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          cliente::TfrmOperacoesEdit editor(nullptr);
          editor.SetCodigo(kOperacao);
          editor.SetModo(1);
          editor.show();
          // The clock also covers one pass of the event loop, so events already queued by show()
          // count as part of the opening.
          QCoreApplication::processEvents();
          const auto e1 = Relogio::now();
          // Checked after the clock has stopped. A wrong count throws and ends the benchmark, so
          // an editor that loaded too little can't pass for a fast one.
          if (editor.qrySetoresSelecionados().QuantidadeRegistros() != kSetores ||
              editor.qryTipoClientesSelecionados().QuantidadeRegistros() != kTiposClientes / 2)
            throw Exception(fmt::format("the editor showed {} sectors and {} customer types",
                                        editor.qrySetoresSelecionados().QuantidadeRegistros(),
                                        editor.qryTipoClientesSelecionados().QuantidadeRegistros()));
          if (editor.qryAlarmes().QuantidadeRegistros() != kModelos)
            throw Exception(
                fmt::format("the editor showed {} alarm models", editor.qryAlarmes().QuantidadeRegistros()));
          msEditor = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          Tabela registro("Operacoes.Edita", fonte);
          // Declared after registro, so the details are destroyed before the master they are
          // linked to.
          std::vector<std::unique_ptr<Tabela>> detalhes;
          // Operacoes.Tecnologia has to stay first, because the alarm models below take their
          // parameter from detalhes.front(). The second name is the detail's linking field, which
          // is CODIGOOPERACOES in some tables and CODIGOOPERACAO in others.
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
          // The details were linked beforehand and get no Abrir of their own; the first one's row
          // is read a few lines below, after this call.
          registro.Abrir();
          Tabela disponiveis("Operacoes.EmpresasTecnologiasDisponiveisOperacao", fonte);
          disponiveis.DefinirParametro("CODIGOEMPRESA", V(1));
          disponiveis.DefinirParametro("CODIGOOPERACOES", V(kOperacao));
          disponiveis.Abrir();
          Tabela modelos("Operacoes.Alarmes", fonte);
          // Despite the parameter's name, the value passed is the CODIGO of the technology row,
          // not the operation's. The seed gives both the code 9731, so a mix-up between them would
          // not show in the counts.
          modelos.DefinirParametro("CODIGOOPERACOES", detalhes.front()->ValorCampo("CODIGO"));
          modelos.DefinirParametro("CODIGOEMPRESA", V(1));
          modelos.Abrir();
          // The sectors', customer types' and address search's tables.
          std::vector<std::unique_ptr<Tabela>> abas;
          // The order matters to the checks after the clock: position 0 must be the selected
          // customer types and position 5 the selected sectors. Add new tables at the end, or
          // adjust those indexes.
          for (const auto& [nome, parametros] : std::vector<std::pair<const char*, std::vector<const char*>>>{
                   {"Operacoes.TiposClientesSelecionados", {"CODIGOOPERACOES", "CODIGOEMPRESA"}},
                   {"Operacoes.TiposClientesDisponiveis", {"CODIOGOOPERACOES", "CODIGOEMPRESA"}},
                   {"Operacoes.EmpresasAutorizadasTiposClientes", {"CODIGOEMPRESA"}},
                   {"Operacoes.MacroSetores.Selecionados", {"CODIGOOPERACAO", "CODIGOEMPRESA"}},
                   {"Operacoes.MacroSetores.Disponiveis", {"CODIGOOPERACAO", "CODIGOEMPRESA"}},
                   {"Operacoes.Setores.Selecionados", {"CODIGOOPERACAO", "CODIGOEMPRESA"}},
                   {"Operacoes.Setores.Disponiveis", {"CODIGOOPERACAO", "CODIGOEMPRESA"}},
                   {"Gis.TipoSetores", {"CODIGOEMPRESA"}},
                   {"RoteirizadorParadaEdita.Pais", {}},
                   {"RoteirizadorParadaEdita.Estados", {}},
                   {"RoteirizadorParadaEdita.Cidades", {}}}) {
            abas.push_back(std::make_unique<Tabela>(nome, fonte));
            // The value is chosen by the parameter's name alone: CODIGOEMPRESA gets company 1 and
            // any other name gets the operation's code. A parameter with another meaning would
            // need a case of its own. The string_view makes this a comparison of text, not of
            // pointers.
            for (const char* p : parametros)
              abas.back()->DefinirParametro(p, std::string_view(p) == "CODIGOEMPRESA" ? V(1) : V(kOperacao));
            abas.back()->Abrir();
          }
          const auto s1 = Relogio::now();
          // The same counts are demanded as from the editor, which shows that both sides brought
          // the same sectors and customer types.
          if (abas[5]->QuantidadeRegistros() != kSetores || abas[0]->QuantidadeRegistros() != kTiposClientes / 2)
            throw Exception(fmt::format("{} sectors and {} customer types alone", abas[5]->QuantidadeRegistros(),
                                        abas[0]->QuantidadeRegistros()));
          if (modelos.QuantidadeRegistros() != kModelos)
            throw Exception(fmt::format("{} alarm models alone", modelos.QuantidadeRegistros()));
          msSozinho = bancada::Ms(s0, s1);
        }
        // Events left over by one side are handled here, outside both clocks, so they aren't
        // charged to the side that runs next.
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      // The ratio is taken within the round, where both sides ran back to back under similar load.
      // The median of these ratios can differ from the quotient of the two medians printed at the
      // end.
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor opening {:.1f} ms, the same fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    // The goal is only printed: missing it doesn't change the exit code, whereas a wrong count
    // does.
    fmt::print(
        "Operation editor opening, {} alarm models, {} sectors, {} customer types: median {:.1f} ms, the same remote "
        "fetches alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kModelos, kSetores, kTiposClientes, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // Teardown goes from client to server: the shared list services are emptied, then the client
    // module is released, and only then is the bridge stopped, so the client closes while its
    // server still runs.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // Failures in the setup and count mismatches in either side both end here, with exit code 1
    // and no summary line.
    fmt::print(stderr, "bench_operacao_abertura: {}\n", e.what());
    return 1;
  }
  return 0;
}
