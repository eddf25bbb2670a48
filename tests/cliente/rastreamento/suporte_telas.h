#pragma once
// What the tracking screens' suites share: the process's fake map gateway on 127.0.0.1, which the
// shared server is pointed at before it starts, and each test's copy of the map pages.
#include <filesystem>

#include "plataforma/config/ini.h"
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
  void PrepararBanco() override {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", Gateway().Porta());
    // Longer than the screens' wait in these tests: a silent gateway is the client's time-out.
    dat.GravarTexto("MapLink", "TempoLimite", "4000");
    dat.GravarBooleano("GeoCode", "Zenthar", true);
    dat.Salvar();
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", std::filesystem::copy_options::recursive);
  }
};

}  // namespace teste_rastreamento
