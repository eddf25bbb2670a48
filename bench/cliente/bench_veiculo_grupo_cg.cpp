// Opening a vehicle's configuration personalisation (TfrmVeiculoGrupoCG) for a technology of 5
// device types x 200 CG parameters, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen), beside the same remote
// fetches and a plain fill of the same tree nodes in the same run.
//
//   bench_veiculo_grupo_cg [runs=5]
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/veiculos/unVeiculoGrupoCG.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Seeds one technology, group and vehicle, then times the screen's opening against a hand-written
// equivalent that opens the tables and fills plain trees. Both sides must end with the same number
// of parameter nodes, kTipos * kParametros, or the run stops with an error. The codes of types and
// parameters are computed from kTecnologia, so these constants also fix the key ranges used in the
// database.
constexpr int kTecnologia = 9800;
constexpr int kTipos = 5;
constexpr int kParametros = 200;
constexpr int kVeiculo = 9800;
constexpr int kGrupo = 9800;
const std::string kSenha = "bancada-veiculo-cg";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Has to come before QApplication, which reads the variable when constructed; a platform chosen
  // by the caller is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_veiculo_grupo_cg", kSenha);
    const std::string& texto = bd.Texto;
    // The technology's 5 device types with 200 vehicle CG parameters each (one in ten of them
    // telemetry), every tenth with a group value and every twentieth with the vehicle's own; a
    // group with two bands of each kind.
    for (const std::string& sql : {
             // The order matters, since later statements select from or refer to rows of earlier
             // ones. A parameter's code is 9800 * 1000 + T * 200 + P: type 1 spans 9800201 to
             // 9800400 and type 2 starts at 9800401, so codes never overlap. The part before P is
             // a multiple of 20, so MOD on the code equals MOD on P: group values fall on P = 1,
             // 11, 21 and so on (100 in all), the vehicle's own on P = 2, 22, 42 and so on (50),
             // and no parameter has both.
             fmt::format("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES ({}, "
                         "'TECNOLOGIA BANCADA', '98', 'F')",
                         kTecnologia),
             fmt::format("EXECUTE BLOCK AS DECLARE T INTEGER = 1; DECLARE P INTEGER; BEGIN WHILE (T <= {1}) DO "
                         "BEGIN INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, RASTREADOR, "
                         "POSICAO, IDENTIFICADOR, APAGADO) VALUES ({0} + :T, {0}, 'TIPO ' || :T, 'F', :T, 'B' || :T, "
                         "'F'); P = 1; WHILE (P <= {2}) DO BEGIN INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, "
                         "CODIGOTIPO_DISPOSITIVO, DESCRICAO, POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, "
                         "TIPO_CAMPO, TELEMETRIA, INVISIVEL_PLANOVIAGEM, CG_VEICULO, PERFIL_ACESSO, INTERVALOMINIMO, "
                         "INTERVALOMAXIMO, VALORFIXO, MASCARA) VALUES ({0} * 1000 + :T * {2} + :P, {0} + :T, "
                         "'PARAMETRO ' || :T || '.' || :P, :P, '1', 'T', 2, 'I', IIF(MOD(:P, 10) = 0, 'T', 'F'), 'F', "
                         "'T', 'P', 0, 99, IIF(MOD(:P, 3) = 0, '5', NULL), '99'); P = P + 1; END T = T + 1; END END",
                         kTecnologia, kTipos, kParametros),
             fmt::format("INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES ({}, "
                         "'GRUPO BANCADA', 1, 'F')",
                         kGrupo),
             fmt::format("INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
                         "DISPOSITIVO_IDENTIFICADOR) SELECT P.CODIGO, {}, P.CODIGO, '30', 'T', TD.IDENTIFICADOR FROM "
                         "TIPOS_DISPOSITIVOS_CG P JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = P.CODIGOTIPO_DISPOSITIVO "
                         "WHERE TD.CODIGOTECNOLOGIA = {} AND MOD(P.CODIGO, 10) = 1",
                         kGrupo, kTecnologia),
             fmt::format("INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, "
                         "APAGADO, CODIGO_GRUPO_CG) VALUES ({}, 'BVC9800', 'X', 'VOLVO', 'FH', 1, 1, 'F', {})",
                         kVeiculo, kGrupo),
             fmt::format("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
                         "DISPOSITIVO_IDENTIFICADOR) SELECT P.CODIGO, {}, P.CODIGO, '7', 'T', TD.IDENTIFICADOR FROM "
                         "TIPOS_DISPOSITIVOS_CG P JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = P.CODIGOTIPO_DISPOSITIVO "
                         "WHERE TD.CODIGOTECNOLOGIA = {} AND MOD(P.CODIGO, 20) = 2",
                         kVeiculo, kTecnologia),
         })
      bancada::ExecutarSql(texto, sql);
    for (const char* t : {"CG_GERAL_FAIXAGIROMOTOR", "CG_GERAL_FAIXAHORARIOMOV", "CG_GERAL_FAIXAVELOCIDADE"}) {
      // The hours table takes quoted time literals where the other two take plain numbers, so the
      // values are spliced into the SQL as text, quotes included.
      const bool horario = std::string(t) == "CG_GERAL_FAIXAHORARIOMOV";
      // RDB$DATABASE has exactly one row in Firebird, so each SELECT yields one band and the UNION
      // ALL two. The codes 98001 and 98002 can repeat because each pass writes to a different
      // table.
      bancada::ExecutarSql(texto, fmt::format("INSERT INTO {0} (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) SELECT "
                                              "98001, {1}, 'A', {2} FROM RDB$DATABASE UNION ALL SELECT 98002, {1}, "
                                              "'B', {3} FROM RDB$DATABASE",
                                              t, kGrupo, horario ? "'06:00:00'" : "10", horario ? "'12:00:00'" : "20"));
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // The accessor gives a pointer to const, hence the cast. The value has to match the 'P' seeded
    // in PERFIL_ACESSO and passed by the plain fetches below, and it must be in place before a
    // screen is built.
    const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado())->PermissaoCG = "P";
    auto fonte = dm->RemoteAdapterDB();
    // 5 types of 200 parameters, so 1,000 nodes expected from either side.
    const int esperados = kTipos * kParametros;

    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Alternates which side goes first, so caches warmed by one do not always favour the
        // other. In round r = 0 the screen runs at lado 0 and the plain side at lado 1; in r = 1
        // both comparisons flip and the plain side leads.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto t0 = Relogio::now();
          // Construction and show() are both timed, with no event processing before t1, so only
          // work done synchronously counts; the node count below confirms that the parameters were
          // there by then. The screen is destroyed at the end of this branch, outside the span.
          cliente::TfrmVeiculoGrupoCG tela(nullptr, {kTecnologia, kVeiculo, 1, kGrupo});
          tela.show();
          const auto t1 = Relogio::now();
          int nos = 0;
          // Parametro yields something false for nodes that are not parameters, so technology and
          // device type headings stay out of the sum. Both trees are walked because telemetry
          // parameters hang apart from the others.
          for (QTreeWidget* a : {tela.trvCG, tela.trvTelemetria})
            for (QTreeWidgetItemIterator it(a); *it; ++it) nos += tela.Parametro(*it) ? 1 : 0;
          if (nos != esperados) throw Exception(fmt::format("the screen showed {} parameters", nos));
          msTela = bancada::Ms(t0, t1);
        } else {
          // The same tables opened alone, then the same nodes put in plain trees.
          const auto s0 = Relogio::now();
          // Owns the opened tables until the branch ends, so they are all alive together and
          // closing them is not timed. The variable shares its name with the namespace, which
          // still works because lookup before :: ignores variables.
          std::vector<std::unique_ptr<tabelas::Tabela>> tabelas;
          // Parameters are set before Abrir, which runs the fetch with them. The returned pointer
          // is borrowed and stays valid as the vector grows, because only the unique_ptr moves,
          // not the table.
          auto abrir = [&](const char* nome, std::vector<std::pair<const char*, tabelas::Valor>> parametros) {
            auto t = std::make_unique<tabelas::Tabela>(nome, fonte);
            for (auto& [n, v] : parametros) t->DefinirParametro(n, v);
            t->Abrir();
            tabelas.push_back(std::move(t));
            return tabelas.back().get();
          };
          const tabelas::Valor grupo(static_cast<long long>(kGrupo)), veiculo(static_cast<long long>(kVeiculo));
          const tabelas::Valor tecnologia(static_cast<long long>(kTecnologia));
          for (const char* n : {"CG_Geral.FaixaGiroMotor", "CG_Geral.FaixaHorarioMov", "CG_Geral.FaixaVelocidade"})
            abrir(n, {{"CODIGO_CG_GERAL", grupo}});
          abrir("VeiculosCG.Edita", {{"CODIGO_VEICULO", veiculo}});
          abrir("VeiculosGruposCG.CRC", {{"CODIGO_VEICULO", veiculo}});
          for (const char* n : {"Veiculos.FaixaGiroMotor", "Veiculos.FaixaHorarioMov", "Veiculos.FaixaVelocidade"})
            abrir(n, {{"CODIGOVEICULO", veiculo}});
          // Of the tables opened here, only this one and tipos are read afterwards; the others are
          // opened just so that their fetches count.
          auto* parametros = abrir("CG_Geral.ParametrosCG", {{"PERFIL_ACESSO", tabelas::Valor("P")}});
          abrir("CG_Geral.TiposDispositivosConfiguracoesGerais", {{"PERFIL_ACESSO", tabelas::Valor("P")}});
          abrir("VeiculosCG.GrupoCG", {{"CODIGO_CG_GERAL", grupo}});
          auto* tipos = abrir("CG_Geral.Dispositivo", {{"CODIGOTECNOLOGIA", tecnologia}});
          abrir("CG_Geral.Tecnologias", {{"CODIGOTECNOLOGIA", tecnologia}});
          // The trees are on the stack and own their items, so the bare new calls below need no
          // delete. They are never shown, which leaves painting out of this side's time.
          QTreeWidget veiculoArvore, telemetria, equipamento;
          // Maps a device type's code to its node in the vehicle tree and its node in the
          // telemetry tree.
          std::map<long long, std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> porTipo;
          auto* rv = new QTreeWidgetItem(&veiculoArvore, QStringList{"TECNOLOGIA BANCADA"});
          auto* rt = new QTreeWidgetItem(&telemetria, QStringList{"TECNOLOGIA BANCADA"});
          auto* re = new QTreeWidgetItem(&equipamento, QStringList{"TECNOLOGIA BANCADA"});
          // Must finish before the parameters are walked, as it creates their parents. Type 9801
          // gets one node in each of the three trees; the equipment one is not kept in the map,
          // since nothing is added beneath it.
          for (tipos->Primeiro(); !tipos->Eof(); tipos->Proximo()) {
            const QString d = QString::fromStdString(tipos->ValorCampo("DESCRICAO").ComoTexto());
            new QTreeWidgetItem(re, QStringList{d});
            porTipo[tipos->ValorCampo("CODIGO").ComoInteiro()] = {new QTreeWidgetItem(rv, QStringList{d}),
                                                                  new QTreeWidgetItem(rt, QStringList{d})};
          }
          int nos = 0;
          for (parametros->Primeiro(); !parametros->Eof(); parametros->Proximo()) {
            // Relies on the type being in the map already: operator[] would otherwise add a pair
            // of null parents. With the seeded rows, P = 10 has TELEMETRIA 'T' and goes under the
            // telemetry node, while P = 11 goes under the vehicle one.
            auto& [v, t] = porTipo[parametros->ValorCampo("CODIGOTIPO_DISPOSITIVO").ComoInteiro()];
            new QTreeWidgetItem(parametros->ValorCampo("TELEMETRIA").ComoTexto() == "T" ? t : v,
                                QStringList{QString::fromStdString(parametros->ValorCampo("DESCRICAO").ComoTexto())});
            ++nos;
          }
          // Opens only the root in these two trees, so the types show but the parameters stay
          // folded, whereas the telemetry tree is opened at every level.
          rv->setExpanded(true);
          re->setExpanded(true);
          telemetria.expandAll();
          const auto s1 = Relogio::now();
          // Tested after s1 so as not to be timed. A different total would mean the two sides did
          // unequal work and their ratio said nothing.
          if (nos != esperados) throw Exception(fmt::format("{} parameters alone", nos));
          msSozinho = bancada::Ms(s0, s1);
        }
        // Runs after either side and outside both spans, so events left by one are not charged to
        // the other.
        QCoreApplication::processEvents();
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      // Both times come from the same round, so a slow spell of the machine tends to weigh on
      // both; 150 ms against 100 ms gives 1.5, just within the goal.
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: screen opened {:.1f} ms, the same fetches and a plain tree {:.1f} ms ({:.2f}x)\n", r + 1,
                 msTela, msSozinho, msTela / msSozinho);
    }
    fmt::print(
        "Vehicle CG personalisation, {} device types x {} parameters: median {:.1f} ms, the same fetches and a "
        "plain tree fill {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kTipos, kParametros, bench::Mediana(tTela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // Client-side services and the session are let go while the bridge still runs; it is stopped
    // last, through the same loop object it was started with.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_veiculo_grupo_cg: {}\n", e.what());
    return 1;
  }
  // The goal is only printed, not enforced: 0 means that all rounds completed with the expected
  // node counts, whatever the ratio.
  return 0;
}
