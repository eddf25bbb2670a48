#pragma once
// What the tracking screens' suites share: the process's fake map gateway on 127.0.0.1, which the
// shared server is pointed at before it starts, and each test's copy of the map pages.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <filesystem>

#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/gateway_falso.h"

namespace teste_rastreamento {

inline teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}

class TelaComGateway : public teste_cli::Nucleo {
protected:
  bool PonteCompartilhada() const override { return true; }
  // Longer than the screens' wait in these tests: a silent gateway is the client's time-out.
  void PrepararBanco() override { Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat", "4000"); }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", std::filesystem::copy_options::recursive);
  }
};

// What the fleet screen's page holds of a vehicle (its page's dadosVeiculo).
inline QJsonObject DadosVeiculo(cliente::TfrmRastreamentoGeralWeb& geral, int codigo) {
  using namespace std::chrono_literals;
  auto f = geral.Pagina()->Chamar("dadosVeiculo", QString("[%1]").arg(codigo));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject();
}
// The text of the vehicle's grid cell under the column titled `titulo` ("" without one).
inline QString CelulaVeiculo(const cliente::TfrmRastreamentoGeralWeb& geral, int codigo, const char* titulo) {
  const int r = geral.LinhaGrade(codigo);
  for (int c = 0; c < geral.grdVeiculos->columnCount(); ++c)
    if (geral.grdVeiculos->horizontalHeaderItem(c)->text() == QString::fromUtf8(titulo))
      return r < 0 || !geral.grdVeiculos->item(r, c) ? QString() : geral.grdVeiculos->item(r, c)->text();
  return {};
}

}  // namespace teste_rastreamento
