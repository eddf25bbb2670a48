#pragma once
// Map pages in tests: a pages folder of their own (the built pages plus the tests' page), the
// browser on the offscreen platform, and waits on the page's answers with the event loop running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFuture>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <optional>

#include "cliente/web/UMyExternal.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "tests/cliente/base/qt_suporte.h"

namespace teste_paginas {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A copy of the built pages folder with the tests' page "Teste.html": the base page plus
// teste.js, whose functions reach the bridge from the page ("externo") and would show an
// injected script running ("injetado").
fs::path PastaDeTeste();

// The answer of a Chamar: the JSON text, or the error's message.
struct TResposta {
  bool Ok = false;
  QString Texto;
  QJsonValue Json() const { return QJsonDocument::fromJson(("[" + Texto + "]").toUtf8()).array().at(0); }
};
inline TResposta Aguardar(QFuture<QString> f, std::chrono::milliseconds limite = 30s) {
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, limite)) << "no answer";
  if (!f.isFinished()) return {false, "sem resposta"};
  try {
    return {true, f.result()};
  } catch (const std::exception& e) {
    return {false, QString::fromUtf8(e.what())};
  }
}

// An owner that serves vehicle balloons and records what the page told it.
class TDonoTeste : public cliente::web::IDonoPagina {
public:
  QStringList Ativacoes;
  QStringList Logs;
  bool ServeVeiculos = true;
  QFuture<QString> GetInfoVeiculo(int codigo) override {
    if (!ServeVeiculos) return IDonoPagina::GetInfoVeiculo(codigo);
    return QtFuture::makeReadyFuture(QStringLiteral("<b>Veículo %1</b>").arg(codigo));
  }
  void AtivarBrowser(const QString& tipo) override { Ativacoes << tipo; }
};

// A map page of the tests' folder with its bridge, loaded and ready.
struct TPaginaCarregada {
  explicit TPaginaCarregada(cliente::web::IDonoPagina* dono = nullptr, const std::string& nome = "Teste",
                            cliente::web::TFontesTiles tiles = {}, remoto::Canal* canal = nullptr,
                            TNorvaleLogger* log = nullptr)
      : container(dono, nullptr, canal, nullptr), pagina(PastaDeTeste(), std::move(tiles), log, container.External()) {
    pagina.resize(800, 600);
    pagina.show();
    pagina.Carregar(nome);
  }
  bool Pronta() {
    return teste_cliente::Aguardar([&] { return pagina.Pronta(); }, 60s);
  }
  TResposta Chamar(const QString& funcao, const QString& args) { return Aguardar(pagina.Chamar(funcao, args)); }
  // A bridge method called by the page itself, its promise's outcome.
  TResposta Externo(const QString& metodo, const QString& argsJson) {
    return Chamar("externo", "[\"" + metodo + "\"," + argsJson + "]");
  }

  cliente::web::TExternalContainer container;
  cliente::web::PaginaMapa pagina;
};

}  // namespace teste_paginas
