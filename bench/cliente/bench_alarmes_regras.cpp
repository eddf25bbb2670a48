// Preparing and showing the rule dialog of an alarm event for a company of 2,000 users with an
// e-mail, 200 of them told by the event (the users' list, the stored recipients merged and ticked,
// the dialog's pages loaded and shown), against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen), beside the raw opening of
// the same two tables through the same adapter in the same run.
//
//   bench_alarmes_regras [runs=5]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/alarmes/regras/unAlarmeConfig.h"
#include "cliente/alarmes/unAlarmesEdit.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Recipients are inserted by the same loop as the users, so kDestinatarios must not exceed
// kUsuarios, or fewer would be stored than the checks below expect.
constexpr int kUsuarios = 2000, kDestinatarios = 200;
// The two codes share a number but not a table: one is the row in ALARMES, the other the row in
// ALARMES_EVENTOS that joins that alarm to the event.
constexpr int kAlarme = 9710, kAlarmeEvento = 9710;
const std::string kSenha = "bancada-regras";

double Ms(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Offscreen is only the default: a platform named by the caller stays, for instance to watch the
  // dialog open.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_alarmes_regras", kSenha);
    const std::string& texto = b.Texto;
    // An event of device type 1 as an operator alarm of operation 1, 2,000 users of the
    // company with an e-mail and the first 200 told by the event.
    bancada::ExecutarSql(texto,
                         "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
                         "(9710, 1, 1)");
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                                     "CODIGOOPERACOES, APAGADO) VALUES ({}, 'BANCADA', 1, 1, 'T', 1, 'F')",
                                     kAlarme));
    bancada::ExecutarSql(texto,
                         "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                         "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES (9710, 1, 'BR', 'EVENTO "
                         "BANCADA', 'AVL', 'T', 1, 'F', 'F')");
    bancada::ExecutarSql(texto,
                         "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
                         "CODIGOOPERACOES) VALUES (9710, 9710, 1, 1)");
    // The event code 9710 is written out here and again in the search through the tree further
    // down; the two must stay equal. This row's own code is the one the recipients refer to.
    bancada::ExecutarSql(texto, fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, "
                                            "CODIGOTIPOUSUARIO, ALARME_RELATORIO, ATIVAR_TELEMETRIA) VALUES ({}, {}, "
                                            "9710, 10, 2, 'D', 'T')",
                                            kAlarmeEvento, kAlarme));
    // Users get codes 97101 to 99100, and the first 200 of them, 97101 to 97300, also a recipient
    // row for this alarm and event. All have an e-mail, which the list of e-mail users needs to
    // reach 2,000. The four arguments fill the placeholders in order: loop bound, recipients,
    // alarm, alarm event.
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                           "INSERT INTO USUARIOS (CODIGO, NOME, CODIGOEMPRESA, CODIGOTIPOUSUARIO, EMAIL, APAGADO) "
                           "VALUES (97100 + :I, 'USUARIO BANCADA ' || :I, 1, 2, 'u' || :I || '@bancada.invalid', "
                           "'F'); IF (I <= {}) THEN INSERT INTO ALARMES_USUARIOS (CODIGO, CODIGOUSUARIO, "
                           "CODIGOOPERACAO, CODIGOALARME, CODIGOALARMEEVENTOS, ALARME) VALUES (97100 + :I, 97100 + "
                           ":I, 1, {}, {}, 1); I = I + 1; END END",
                           kUsuarios, kDestinatarios, kAlarme, kAlarmeEvento));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    // Loaded once, before any timing: the runs measure the rule dialog opened from this editor,
    // not the tree behind it.
    cliente::TfrmAlarmeEdita editor(nullptr, kAlarme, QVariantList{1, 1, 1}, 1);
    editor.CarregarDados();
    // Points at an item the tree owns, so it holds only while the tree is not rebuilt; that is why
    // the editor is not loaded again between runs.
    QTreeWidgetItem* panico = nullptr;
    // Null when the tree is empty; the loop tests it, and the search then ends in the exception
    // below.
    QTreeWidgetItem* raiz = editor.trvEventos->topLevelItem(0);
    // The event sits two levels below the root. Finding it ends both loops through !panico, and an
    // item without an entry is passed over because en is tested before it is read.
    for (int t = 0; raiz && t < raiz->childCount() && !panico; ++t)
      for (int i = 0; i < raiz->child(t)->childCount() && !panico; ++i)
        if (auto* en = cliente::TfrmAlarmeEdita::Entrada(raiz->child(t)->child(i)); en && en->CodigoEvento == 9710)
          panico = raiz->child(t)->child(i);
    if (!panico) throw Exception("the tree has not the event");
    std::vector<double> tDialogo, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msDialogo = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // The dialog goes first in runs 0, 2 and 4, the tables in runs 1 and 3, so a warm cache
        // does not favour one side throughout.
        if ((lado == 0) == (r % 2 == 0)) {
          // ConfigurarRegras takes no argument, so the event it is to work on is made the current
          // item beforehand.
          editor.trvEventos->setCurrentItem(panico);
          // The dialog shown: the time is taken and the dialog cancelled from its own loop.
          Relogio::time_point mostrado{};
          // Still 0 if the timer never met the dialog. The check after the call then fails before
          // the unset time in mostrado can be used.
          int marcados = 0, itens = 0;
          // ConfigurarRegras does not return while its dialog is open, so the measuring has to
          // happen inside it. An interval of 0 makes the timer fire on each pass of the dialog's
          // event loop.
          QTimer vigia;
          vigia.setInterval(0);
          QObject::connect(&vigia, &QTimer::timeout, [&] {
            // The cast gives null when there is no modal window or it is of another class. Either
            // way, or if the dialog is not visible yet, the timer simply tries again on the next
            // pass.
            auto* d = qobject_cast<cliente::TfrmAlarmeConfig*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            // The clock is read before anything else, so counting 2,000 items is not charged to
            // the dialog. The timer stops next, so that it cannot fire again while the dialog
            // closes.
            mostrado = Relogio::now();
            vigia.stop();
            itens = d->CkCmbEmailUsuarioGeraAlrm->count();
            for (int i = 0; i < itens; ++i)
              marcados += d->CkCmbEmailUsuarioGeraAlrm->item(i)->checkState() == Qt::Checked ? 1 : 0;
            // Closing the dialog lets ConfigurarRegras return. It is cancelled, not confirmed, as
            // each run expects to find the same 200 recipients again.
            d->btnCancelar->click();
          });
          vigia.start();
          const auto d0 = Relogio::now();
          editor.ConfigurarRegras();
          // The company may have e-mail users of its own besides the seeded ones, hence at least
          // 2,000 listed; the ticked ones must be exactly the 200 stored.
          if (itens < kUsuarios || marcados != kDestinatarios)
            throw Exception(fmt::format("the dialog listed {} users, {} ticked", itens, marcados));
          // Ends at the moment the dialog was seen, not at the return of the call, which leaves
          // out the counting and the closing.
          msDialogo = Ms(d0, mostrado);
        } else {
          const auto s0 = Relogio::now();
          // Both tables are made and opened within the clock, with the company, alarm and event of
          // the seeded rows. Nothing goes through their records here: this is the bare cost of
          // fetching them.
          tabelas::Tabela usuarios("OperacoesAlarmes.Usuarios_Email", fonte);
          usuarios.DefinirParametro("CODIGOEMPRESA", 1);
          usuarios.Abrir();
          tabelas::Tabela destinatarios("OperacoesAlarmes.Alarmes_Usuario.Edita", fonte);
          destinatarios.DefinirParametro("CODIGOOPERACAO", 1);
          destinatarios.DefinirParametro("CODIGOALARME", kAlarme);
          destinatarios.DefinirParametro("CODIGOALARMEEVENTOS", kAlarmeEvento);
          destinatarios.Abrir();
          const auto s1 = Relogio::now();
          // The same bounds as for the dialog, so that both sides are known to have read the same
          // amount of data.
          if (usuarios.QuantidadeRegistros() < kUsuarios || destinatarios.QuantidadeRegistros() != kDestinatarios)
            throw Exception(fmt::format("{} users and {} recipients alone", usuarios.QuantidadeRegistros(),
                                        destinatarios.QuantidadeRegistros()));
          msSozinho = Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tDialogo.push_back(msDialogo);
      tSozinho.push_back(msSozinho);
      // Dialog over tables: what exceeds 1.0 is the merging, ticking, page loading and showing.
      razoes.push_back(msDialogo / msSozinho);
      fmt::print("run {}: dialog {:.1f} ms, the two tables alone {:.1f} ms ({:.2f}x)\n", r + 1, msDialogo, msSozinho,
                 msDialogo / msSozinho);
    }
    fmt::print(
        "Alarm rule dialog, {} e-mail users and {} stored recipients: median {:.1f} ms, the raw open of the same "
        "tables {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kUsuarios, kDestinatarios, bench::Mediana(tDialogo), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The list services are emptied while the client still exists; then the client goes, and the
    // bridge it was connected to is stopped last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // Also catches the exceptions thrown by the checks. No summary is printed then, and the exit
    // code is 1.
    fmt::print(stderr, "bench_alarmes_regras: {}\n", e.what());
    return 1;
  }
  return 0;
}
