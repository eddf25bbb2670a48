#pragma once
// What the registry screens' tests share: the program block logged in as a demonstration user
// against the suite's PonteCliente (message boxes of the module answered OK and recorded), and a
// watcher that acts once on each dialog of a class that becomes the active modal window.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>

#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace teste_cadastros {

// While alive, runs `acao` once on each dialog of class E that becomes the active modal window,
// and counts them.
template <class E>
class NoEditor {
public:
  explicit NoEditor(std::function<void(E&)> acao) : acao_(std::move(acao)) {
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      auto* e = qobject_cast<E*>(QApplication::activeModalWidget());
      if (!e || !e->isVisible() || e->property("visto").toBool()) return;
      e->setProperty("visto", true);
      ++vezes;
      acao_(*e);
      // A check that failed inside returned before its own close: the dialog goes, so the test
      // ends with its failure instead of waiting for ever.
      if (::testing::Test::HasFailure() && e->isVisible()) e->close();
    });
    vigia_.start();
  }
  int vezes = 0;

private:
  std::function<void(E&)> acao_;
  QTimer vigia_;
};

class TelaCadastros : public teste_cli::Nucleo {
protected:
  bool PonteCompartilhada() const override { return true; }
  bool Iniciar(const std::string& usuario, const std::string& empresa = "DEMO") {
    respostas.push_back({empresa, usuario, teste_cli::kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    teste_cli::Nucleo::TearDown();
  }

  cliente::TProgramaCentralFrota programa;
};

}  // namespace teste_cadastros
