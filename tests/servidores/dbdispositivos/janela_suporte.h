#pragma once
// The server windows' tests: the program's loop and the window share the test's main thread, as
// in window mode, so waiting runs both the loop's handlers and the window's events.
#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "tests/suporte/espera.h"

namespace teste_janela {

using namespace std::chrono_literals;

class LacoComJanela {
public:
  LacoComJanela() : trabalho_(asio::make_work_guard(io_)) {}
  asio::io_context& Io() { return io_; }
  // One turn: the loop's ready handlers, then the window's pending events.
  void Girar() {
    io_.poll();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  bool Aguardar(const std::function<bool()>& condicao, std::chrono::milliseconds limite = 30s) {
    return teste::Esperar(
        [&] {
          Girar();
          return condicao();
        },
        limite, 5ms);
  }

private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> trabalho_;
};

// Each page of the window in turn, saved as <pasta>/<nome>_<n>.png (looked at by hand).
template <class Abas>
void SalvarPaginas(QWidget& janela, Abas& abas, const std::filesystem::path& pasta, const std::string& nome) {
  for (int i = 0; i < abas.count(); ++i) {
    abas.setCurrentIndex(i);
    QCoreApplication::processEvents();
    const auto arquivo = pasta / (nome + "_" + std::to_string(i) + ".png");
    EXPECT_TRUE(janela.grab().save(QString::fromStdString(arquivo.string()))) << arquivo;
  }
  abas.setCurrentIndex(0);
}

}  // namespace teste_janela

// gtest's main on a QApplication (offscreen in ctest).
// Listing the tests needs no screen.
#define NORVALE_MAIN_JANELA                                                       \
  int main(int argc, char** argv) {                                               \
    ::testing::InitGoogleTest(&argc, argv);                                       \
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();                \
    QApplication app(argc, argv);                                                 \
    DefinirThreadPrincipal();                                                     \
    DefinirTratadorMensagensPendentes([] { QCoreApplication::processEvents(); }); \
    return RUN_ALL_TESTS();                                                       \
  }
