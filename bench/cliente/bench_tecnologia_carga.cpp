// Opening the technology editor on a technology of 20 device types, each with 100 events of 5
// parameters and 100 commands, against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen): from show() to the three filled trees.
// Beside it, in the same run: the same tables fetched alone (one editor's tables, never shown) and
// QTreeViews over QStandardItemModels filled from those rows with the same nodes (the device
// types with their three folders, the events and their parameters, the commands; the device types
// alone in the two CG tabs).
//
//   bench_tecnologia_carga [runs=5]
#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// These sizes feed both the inserted rows and the expected node count, so the two change together.
constexpr int kTecnologia = 9700, kTipos = 20, kEventos = 100, kParametros = 5, kComandos = 100;
const std::string kSenha = "bancada-tecnologia-carga";

// A null field gives an empty text and is never converted.
QString Texto(tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// The technology's rows: device types 9700.., events 970000.., their parameters and commands.
void PrepararTecnologia(const std::string& texto) {
  bancada::ExecutarSql(texto, fmt::format("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, "
                                          "ENVIAR_PLANOVIAGEM, TEMPOREAL_INTELIGENTE, APAGADO) VALUES ({}, "
                                          "'TEC BANCADA', '97', 'F', 'F', 'F')",
                                          kTecnologia));
  // Codes are computed so that no two rows of a table collide. {tec}00 joins digits, giving
  // 970000, and each type takes a block of 100 events: type 3, event 7 is 970307, and its
  // parameters are 9703070 to 9703074. The factor of 10 leaves room for ten parameters an event;
  // an eleventh of event 970000 would be 9700010, the first of event 970001. Commands use the same
  // numbering in their own table.
  bancada::ExecutarSql(
      texto,
      fmt::format(
          "EXECUTE BLOCK AS DECLARE T INTEGER = 0; DECLARE E INTEGER; DECLARE P INTEGER; DECLARE C INTEGER; "
          "BEGIN WHILE (T < {tipos}) DO BEGIN "
          "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APELIDO, RASTREADOR, POSICAO, "
          "IDENTIFICADOR, INATIVO, APAGADO) VALUES ({tec} + :T, {tec}, 'TIPO ' || :T, 'T' || :T, 'F', :T, "
          "LPAD(:T, 2, '0'), 'F', 'F'); "
          "E = 0; WHILE (E < {eventos}) DO BEGIN "
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, "
          "ENDERECO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES ({tec}00 + :T * {eventos} + :E, {tec} + :T, "
          "LPAD(:E, 4, '0'), 'EVENTO ' || :T || '.' || :E, 'DIN', :E, 'F', :E, 'F', 'F'); "
          "P = 0; WHILE (P < {param}) DO BEGIN "
          "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, DESCRICAO, MASCARA, "
          "VALORFIXO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, INTERVALOMINIMO, "
          "INTERVALOMAXIMO, TIPO_CAMPO, TEMPO_VALIDACAO, INATIVO, APAGADO) VALUES ((({tec}00 + :T * {eventos} + "
          ":E) * 10) + :P, {tec}00 + :T * {eventos} + :E, :P, 'PARAMETRO ' || :P, '9999', '1', 'F', '001:001', "
          "'T', 2, 0, 9999, 'B', 0, 'F', 'F'); P = P + 1; END "
          "E = E + 1; END "
          "C = 0; WHILE (C < {comandos}) DO BEGIN "
          "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
          "RESPOSTACOMANDO, EXCLUSIVO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, AGUARDAR_RECONEXAO, "
          "TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES ({tec}00 + :T * {comandos} + :C, {tec} + :T, LPAD(:C, 4, "
          "'0'), 'COMANDO ' || :T || '.' || :C, 'DIN', 'T', 'A', 'V', :C, 'F', '00:00', 'F', 'F'); C = C + 1; END "
          "T = T + 1; END END",
          fmt::arg("tipos", kTipos), fmt::arg("tec", kTecnologia), fmt::arg("eventos", kEventos),
          fmt::arg("param", kParametros), fmt::arg("comandos", kComandos)));
}

// The three tabs' nodes from the editor's fetched tables, into models shown in tree views.
int PreencherModelos(cliente::TfrmTecnologiaEdit& e, std::array<QStandardItemModel, 3>& modelos,
                     std::array<QTreeView, 3>& vistas) {
  // The loops below apply no filter of their own: they count on each detail table showing just the
  // rows of its parent's current row. The walks must therefore stay nested, with the parent's
  // cursor left in place until its children are read. The caller's check of the returned count
  // would catch a detail table that shows other rows.
  int nos = 0;
  auto& tec = e.qryTecnologias();
  auto& tipos = e.qryTiposDispositivos();
  auto& eventos = e.qryEventos();
  auto& parametros = e.qryEventosParametros();
  auto& comandos = e.qryComandos();
  for (int aba = 0; aba < 3; ++aba) {
    auto& m = modelos[aba];
    m.clear();
    for (tec.Primeiro(); !tec.Eof(); tec.Proximo()) {
      auto* raiz = new QStandardItem(Texto(tec, "DESCRICAO"));
      m.appendRow(raiz);
      ++nos;
      for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
        auto* tipo = new QStandardItem(Texto(tipos, "DESCRICAO") + " [" + Texto(tipos, "APELIDO") + "]");
        raiz->appendRow(tipo);
        ++nos;
        // Tabs 1 and 2 stop at the device types, 1 + 20 = 21 nodes each; only tab 0 goes deeper.
        if (aba != 0) continue;
        // The third folder stays empty but still counts as a node. The items belong to the model
        // once appended.
        std::array<QStandardItem*, 3> pastas{new QStandardItem("Eventos"), new QStandardItem("Comandos"),
                                             new QStandardItem("Envio de Plano de Viagem")};
        for (auto* p : pastas) tipo->appendRow(p);
        nos += 3;
        for (eventos.Primeiro(); !eventos.Eof(); eventos.Proximo()) {
          auto* ev = new QStandardItem(Texto(eventos, "DESCRICAO") + " [" + Texto(eventos, "IDENTIFICADOR") + "]");
          pastas[0]->appendRow(ev);
          ++nos;
          for (parametros.Primeiro(); !parametros.Eof(); parametros.Proximo()) {
            ev->appendRow(new QStandardItem(Texto(parametros, "DESCRICAO") + " : " + Texto(parametros, "MASCARA")));
            ++nos;
          }
        }
        for (comandos.Primeiro(); !comandos.Eof(); comandos.Proximo()) {
          pastas[1]->appendRow(
              new QStandardItem(Texto(comandos, "DESCRICAO") + " [" + Texto(comandos, "IDENTIFICADOR") + "]"));
          ++nos;
        }
      }
    }
    // The view is attached after the fill, so it does not react to each inserted row. Only the
    // root, the single top-level row, is expanded.
    vistas[aba].setModel(&m);
    vistas[aba].expand(m.index(0, 0));
  }
  // Just the first tab's view is shown, and its pending events are handled before returning, so
  // that this work falls within the caller's timed span.
  vistas[0].show();
  QCoreApplication::processEvents();
  return nos;
}

// Counts the node itself and everything below it: a leaf gives 1, an event with its 5 parameters
// 6. The node must not be null.
int Contar(QTreeWidgetItem* no) {
  int n = 1;
  for (int i = 0; i < no->childCount(); ++i) n += Contar(no->child(i));
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one run.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_tecnologia_carga", kSenha);
    PrepararTecnologia(bd.Texto);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // The technology, then for each type itself, 3 folders, 100 events with 5 parameters each and
    // 100 commands: 1 + 20 * (1 + 3 + 600 + 100) = 14,081 nodes.
    const int esperados = 1 + kTipos * (1 + 3 + kEventos * (1 + kParametros) + kComandos);

    std::vector<double> tEditor, tBusca, tModelo, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msBusca = 0, msModelo = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // A new editor for each side, built outside the time, so neither side finds tables the
        // other has already opened. The code and mode are set before show(), which starts the
        // loading.
        cliente::TfrmTecnologiaEdit editor(nullptr);
        editor.SetCodigo(kTecnologia);
        editor.SetModo(1);
        // Even runs time the editor first, odd runs the models first, so that whatever the first
        // side leaves warm does not always favour the same one.
        if ((lado == 0) == (r % 2 == 0)) {
          // The editor: its loading passes run when it is first shown.
          const auto e0 = Relogio::now();
          editor.show();
          QCoreApplication::processEvents();
          const auto e1 = Relogio::now();
          // Checked after the clock stops. A partly loaded tree would make the editor look fast,
          // so a wrong count ends the bench instead of being reported.
          if (editor.trvDispositivos->topLevelItemCount() != 1 ||
              Contar(editor.trvDispositivos->topLevelItem(0)) != esperados)
            throw Exception("the editor's tree is not the technology's");
          msEditor = bancada::Ms(e0, e1);
        } else {
          // The same tables fetched alone, then the models filled from their rows.
          const auto b0 = Relogio::now();
          // The parameter has to be set before the table opens. Only two tables are opened by name
          // here; the device types, events, parameters and commands must come with the technology,
          // or the node count below would not match.
          editor.qryTecnologias().DefinirParametro("CODIGO", tabelas::Valor(kTecnologia));
          editor.qryTecnologias().Abrir();
          editor.qryTipoComando().Abrir();
          const auto b1 = Relogio::now();
          // The models are declared before the views, so the views are destroyed first and never
          // outlive the model they show. Both go after the last clock reading.
          std::array<QStandardItemModel, 3> modelos;
          std::array<QTreeView, 3> vistas;
          const int nos = PreencherModelos(editor, modelos, vistas);
          const auto b2 = Relogio::now();
          // The first tab's 14,081 nodes plus 21 for each of the other two: 14,123.
          if (nos != esperados + 2 * (1 + kTipos)) throw Exception(fmt::format("{} nodes in the models", nos));
          msBusca = bancada::Ms(b0, b1);
          msModelo = bancada::Ms(b1, b2);
        }
      }
      tEditor.push_back(msEditor);
      tBusca.push_back(msBusca);
      tModelo.push_back(msModelo);
      // The editor against fetch and fill together: 300 ms over 100 + 50 ms is 2.00x, just at the
      // goal. The ratio is taken within each run, and the summary gives the median of these
      // ratios, which can differ from the ratio of the medians.
      razoes.push_back(msEditor / (msBusca + msModelo));
      fmt::print("run {}: editor {:.1f} ms; fetch alone {:.1f} ms + models {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msBusca, msModelo, msEditor / (msBusca + msModelo));
      // Shows each run's line as it ends, even when the output goes to a pipe or a file.
      std::fflush(stdout);
    }
    fmt::print(
        "Technology of {} device types x {} events x {} parameters and {} commands ({} nodes): editor median "
        "{:.1f} ms; the same fetch alone {:.1f} ms and the models' fill {:.1f} ms; median ratio {:.2f}x (goal "
        "<= 2x)\n",
        kTipos, kEventos, kParametros, kComandos, esperados, bench::Mediana(tEditor), bench::Mediana(tBusca),
        bench::Mediana(tModelo), bench::Mediana(razoes));
    // Teardown goes from client to server: the list services are reset and dm is destroyed while
    // the bridge is still up, and only then is the bridge stopped, through laco.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_tecnologia_carga: {}\n", e.what());
    return 1;
  }
  return 0;
}
