#pragma once
// What the map-page benchmarks share: the browser set up offscreen before the application exists,
// a pages folder of their own (the built pages plus the benchmark's page files, removed when it
// goes), waits on the page's answers with the event loop running, and the median.
#include <QApplication>
#include <QFuture>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "cliente/web/uPaginasWeb.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"

namespace bench_paginas {

using namespace std::chrono_literals;

// Call first in main, before the QApplication.
inline void PrepararNavegador() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// /tmp/norvale-testes/<nome>-<pid>/html: the built pages and the benchmark's files.
class TPastaPaginas {
public:
  TPastaPaginas(const std::string& nome, std::initializer_list<const char*> arquivos)
      : raiz_(std::filesystem::path("/tmp/norvale-testes/" + nome + "-") += std::to_string(getpid())) {
    std::filesystem::remove_all(raiz_);
    std::filesystem::create_directories(raiz_);
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, raiz_ / "html", std::filesystem::copy_options::recursive);
    for (const char* f : arquivos)
      std::filesystem::copy_file(std::filesystem::path(NORVALE_BENCH_FONTES) / f, raiz_ / "html" / f);
  }
  ~TPastaPaginas() {
    std::error_code e;
    std::filesystem::remove_all(raiz_, e);
  }
  std::filesystem::path Html() const { return raiz_ / "html"; }

private:
  std::filesystem::path raiz_;
};

inline bool Esperar(const std::function<bool()>& c, std::chrono::seconds limite = 120s) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!c()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

inline QString Resultado(QFuture<QString> f) {
  if (!Esperar([&] { return f.isFinished(); })) throw Exception("no answer");
  return f.result();
}

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench_paginas
