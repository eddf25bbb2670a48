// "<<" of 2,000 vehicles into a new control group, the patterns wizard answered once, against
// PonteCliente (in this process, loopback TCP, a demo-seeded database of the local Firebird
// server, Qt offscreen): the editor's move of every available vehicle into the selected list
// (each row copied, the plate checked against the selected ones, its unit, pattern and operation
// written), beside plain appends of the same rows, with the same fields, to the same tables in the
// same run. Each run also times the first vehicle's wizard alone (built, its remote tables read
// and answered without the question box or a modal loop), the part of "<<" the appends leave out.
//
//   bench_grupos_todos [runs=5]
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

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
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/grupos/unGruposControleAlarmesEdita.h"
#include "cliente/cadastros/grupos/unGruposControleEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/senha.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kVeiculos = 2000;
const std::string kSenha = "bancada-grupos";

double Ms(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int LinhaCom(QTableWidget* g, const QString& texto) {
  for (int l = 0; l < g->rowCount(); ++l)
    if (g->item(l, 1) && g->item(l, 1)->text() == texto) return l;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_grupos_todos", kSenha);
    const std::string& texto = b.Texto;
    // 2,000 vehicles in no group, each with one tracker; an alarm pattern of the demo operation.
    bancada::ExecutarSql(
        texto,
        "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, "
        "APAGADO) VALUES (9900, 'PADRAO BANCADA', 1, 1, 'T', 1, 'F')");
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, "
                           "APAGADO) VALUES (20000 + :I, 'G' || LPAD(:I, 7, '0'), 1, 1, 'F'); "
                           "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
                           "IDENTIFICADOR, APAGADO) VALUES (20000 + :I, 'BANCADA ' || :I, 'BGR' || LPAD(:I, 4, "
                           "'0'), 1, 1, LPAD(:I, 4, '0'), 'F'); "
                           "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                           "REMOVIDO, CODIGOAVLS) VALUES (20000 + :I, 20000 + :I, 20000 + :I, 'F', 0); "
                           "I = I + 1; END END",
                           kVeiculos));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The question of "<<" answered "&Sim"; the wizard answered once, as a dispatcher does.
    // When the wizard was found shown and when it was answered: the editor's time splits into
    // the way to the wizard (the question, the wizard's own fetches), the wizard and the move.
    Relogio::time_point assistenteVisto{}, assistenteRespondido{};
    QTimer vigia;
    vigia.setInterval(2);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible() || w->property("respondida").toBool()) return;
      w->setProperty("respondida", true);
      if (auto* caixa = qobject_cast<QMessageBox*>(w)) {
        for (auto* b : caixa->buttons())
          if (b->text() == "&Sim") b->click();
      } else if (auto* a = qobject_cast<cliente::TfrmGruposControleAlarmesEdita*>(w)) {
        assistenteVisto = Relogio::now();
        a->MarcarOperacao(a->grdOperacoes, LinhaCom(a->grdOperacoes, "OPERACAO DEMONSTRACAO"));
        a->btnAvancar->click();
        a->EscolherPadraoAlarmes(LinhaCom(a->grdAlarmes, "PADRAO BANCADA"));
        a->btnAvancar->click();
        a->MarcarOperacao(a->grdOperacaoPrimaria, LinhaCom(a->grdOperacaoPrimaria, "OPERACAO DEMONSTRACAO"));
        a->btnAvancar->click();
        a->btnSalvar->click();
        assistenteRespondido = Relogio::now();
      }
    });
    vigia.start();

    std::vector<double> tEditor, tSimples, razoes, tAteAssistente, tMovimento, tAssistente;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSimples = 0;
      for (int lado = 0; lado < 2; ++lado) {
        cliente::TfrmGruposControleEdita editor(nullptr);
        editor.SetModo(0);
        editor.show();
        editor.edtDescricao->setText("GRUPO BANCADA");
        editor.qryGrupo().DefinirValor("DESCRICAO", tabelas::Valor("GRUPO BANCADA"));
        editor.EdtFiltroNome->setText("BGR");
        auto& disp = editor.qryDisponiveis();
        if (disp.QuantidadeRegistros() != kVeiculos)
          throw Exception(fmt::format("{} vehicles available", disp.QuantidadeRegistros()));
        auto& sel = editor.qryVeiculos();
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          editor.btnSelecionarTodos->click();
          const auto e1 = Relogio::now();
          if (sel.QuantidadeRegistros() != kVeiculos)
            throw Exception(fmt::format("{} vehicles moved", sel.QuantidadeRegistros()));
          msEditor = Ms(e0, e1);
          tAteAssistente.push_back(Ms(e0, assistenteVisto));
          tMovimento.push_back(Ms(assistenteRespondido, e1));
        } else {
          // The same rows appended as they are, with the same fields.
          const auto s0 = Relogio::now();
          for (disp.Primeiro(); !disp.Eof(); disp.Proximo()) {
            sel.Acrescentar();
            sel.DefinirValor("CODIGOGRUPOCONTROLE", editor.qryGrupo().ValorCampo("CODIGO"));
            sel.DefinirValor("CODIGOVEICULO", disp.ValorCampo("CODIGO"));
            for (const char* c : {"PLACA", "NUMEROSERIE", "IDENTIFICADOR", "DESCRICAO"})
              sel.DefinirValor(c, disp.ValorCampo(c));
            sel.DefinirValor("PROPRIETARIA", disp.ValorCampo("CODIGOEMPRESA"));
            sel.DefinirValor("CODIGODISPOSITIVO", disp.ValorCampo("CODIGO_DISPOSITIVO"));
            sel.DefinirValor("CODIGOALARMES", 9900);
            sel.DefinirValor("CODIGOOPERACOES", 1);
            sel.DefinirValor("CODIGOOPERACAOPRIMARIA", 1);
            sel.Gravar();
          }
          const auto s1 = Relogio::now();
          if (sel.QuantidadeRegistros() != kVeiculos)
            throw Exception(fmt::format("{} vehicles appended", sel.QuantidadeRegistros()));
          msSimples = Ms(s0, s1);
        }
        if ((lado == 0) == (r % 2 == 0)) {
          // Once per run, after both sides: the first vehicle's wizard alone, built and answered
          // as the bench's watcher answers it, without the question box or the modal loop: what
          // the feature must do that the plain appends leave out.
          auto& v = sel;
          if (!v.Localizar("CODIGOVEICULO", {tabelas::Valor(static_cast<long long>(20001))}))
            throw Exception("first vehicle not selected");
          const auto a0 = Relogio::now();
          {
            cliente::TfrmGruposControleAlarmesEdita a(&editor);
            a.OrigemVeiculos = &v;
            a.CarregarDispositivosVeiculo(20001, 1);
            a.SelecionarDispositivo(static_cast<int>(v.ValorCampo("CODIGODISPOSITIVO").ComoInteiro()));
            a.OperacaoPrimariaEscolhida = 0;
            cliente::GarantirEdicao(v);
            a.MarcarOperacao(a.grdOperacoes, LinhaCom(a.grdOperacoes, "OPERACAO DEMONSTRACAO"));
            a.btnAvancar->click();
            a.EscolherPadraoAlarmes(LinhaCom(a.grdAlarmes, "PADRAO BANCADA"));
            a.btnAvancar->click();
            a.MarcarOperacao(a.grdOperacaoPrimaria, LinhaCom(a.grdOperacaoPrimaria, "OPERACAO DEMONSTRACAO"));
            a.btnAvancar->click();
            a.btnSalvar->click();
          }
          tAssistente.push_back(Ms(a0, Relogio::now()));
          v.Cancelar();
        }
        editor.qryGrupo().CancelarAlteracoes();
        editor.reject();
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSimples.push_back(msSimples);
      razoes.push_back(msEditor / msSimples);
      fmt::print("run {}: \"<<\" {:.1f} ms, plain appends {:.1f} ms ({:.2f}x)\n", r + 1, msEditor, msSimples,
                 msEditor / msSimples);
    }
    fmt::print(
        "\"<<\" of {} vehicles, the wizard answered once: median {:.1f} ms, plain appends of the same rows "
        "{:.1f} ms; median ratio {:.2f}x (goal <= 2x)\n",
        kVeiculos, bench::Mediana(tEditor), bench::Mediana(tSimples), bench::Mediana(razoes));
    fmt::print(
        "of the editor's time: up to the wizard shown {:.1f} ms, from the wizard answered to the end {:.1f} ms "
        "(medians)\n",
        bench::Mediana(tAteAssistente), bench::Mediana(tMovimento));
    fmt::print(
        "the first vehicle's wizard alone (its remote tables and answers, no question box, no modal loop): "
        "{:.1f} ms (median), which the plain appends leave out\n",
        bench::Mediana(tAssistente));
    vigia.stop();
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_grupos_todos: {}\n", e.what());
    return 1;
  }
  return 0;
}
