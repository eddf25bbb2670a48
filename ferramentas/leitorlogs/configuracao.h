#pragma once
// LeitorLogs' settings ("LeitorLogs.dat", INI) and its database connection. The password comes
// from the settings alone (no built-in value) and is never logged or shown; the user and the role
// are settings, by default the operator tools' own (NORVALE_FERRAMENTAS, "ferramentas").
#include <filesystem>
#include <string>

#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"

namespace leitorlogs {

struct TConfiguracaoLeitorLogs {
  std::string CaminhoBanco = "127.0.0.1:C:\\BD.FDB";  // host:file
  std::string CaminhoLogs;
  std::string Usuario = "NORVALE_FERRAMENTAS";
  std::string Senha;
  std::string Role = "ferramentas";
  std::string DataIni = "01/01/2014", DataFim = "01/01/2014";
  bool VerificaServicos = true;
  int FusoHorarioPadrao = -3;
  std::string SeparadorDecimal = ",";  // of scaled alarm values, never the process locale
  std::string TabelaServicos;          // installed-services table of the watchdog; empty: Servicos.dat here
  std::string Programa7z = "7z";
  int TempoLimite7zSeg = 60;
};

// Reads the settings, writing back the missing ones with their defaults (never the password)
// and a default offset outside -12..12 as -3.
TConfiguracaoLeitorLogs LerConfiguracao(plataforma::config::ArquivoIni& ini);
// What the window keeps: paths and dates (and the user when missing), never the password.
void GravarConfiguracao(plataforma::config::ArquivoIni& ini, const TConfiguracaoLeitorLogs& c);

plataforma::bd::ParametrosConexao ParametrosBanco(const TConfiguracaoLeitorLogs& c);

}  // namespace leitorlogs
