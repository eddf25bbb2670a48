/*
 * Reads the settings from an INI object, saves part of them back and maps them to connection
 * parameters. A fresh structure supplies the defaults, since LerConfiguracao passes its fields'
 * initial values as fallbacks for their keys.
 */
#include "ferramentas/leitorlogs/configuracao.h"

namespace leitorlogs {

TConfiguracaoLeitorLogs LerConfiguracao(plataforma::config::ArquivoIni& ini) {
  TConfiguracaoLeitorLogs c;
  c.CaminhoBanco = ini.LerTexto("Principal", "CaminhoBanco", c.CaminhoBanco, true);
  c.CaminhoLogs = ini.LerTexto("Principal", "CaminhoLogs", c.CaminhoLogs, true);
  c.Usuario = ini.LerTexto("Principal", "Usuario", c.Usuario, true);
  // Read without the final true of the other calls, so a missing password is not written to the
  // file.
  c.Senha = ini.LerTexto("Principal", "Senha", "");
  c.Role = ini.LerTexto("Principal", "RoleBD", c.Role, true);
  c.DataIni = ini.LerTexto("Principal", "DataIni", c.DataIni, true);
  c.DataFim = ini.LerTexto("Principal", "DataFim", c.DataFim, true);
  // Just an exact "T" turns the check on; "t" or "1" leaves it off.
  c.VerificaServicos = ini.LerTexto("Principal", "VerificaServicos", "T", true) == "T";
  c.SeparadorDecimal = ini.LerTexto("Principal", "SeparadorDecimal", c.SeparadorDecimal, true);
  c.TabelaServicos = ini.LerTexto("Principal", "TabelaServicos", c.TabelaServicos, true);
  c.Programa7z = ini.LerTexto("Principal", "Programa7z", c.Programa7z, true);
  c.TempoLimite7zSeg = static_cast<int>(ini.LerInteiro("Principal", "TempoLimite7z", c.TempoLimite7zSeg, true));
  // The fallback 99 is outside -12..12, so a missing key takes the same path as a bad value: -3 is
  // used and replaces it in the file. The range test comes before the cast to int.
  const long long fuso = ini.LerInteiro("Configuracao", "FusoHorarioPadrao", 99, true);
  if (fuso < -12 || fuso > 12) {
    c.FusoHorarioPadrao = -3;
    ini.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
  } else {
    c.FusoHorarioPadrao = static_cast<int>(fuso);
  }
  return c;
}

void GravarConfiguracao(plataforma::config::ArquivoIni& ini, const TConfiguracaoLeitorLogs& c) {
  ini.GravarTexto("Principal", "CaminhoBanco", c.CaminhoBanco);
  ini.GravarTexto("Principal", "CaminhoLogs", c.CaminhoLogs);
  ini.GravarTexto("Principal", "DataIni", c.DataIni);
  ini.GravarTexto("Principal", "DataFim", c.DataFim);
  // Written just when absent, so a user name already in the file survives a save.
  if (!ini.ExisteChave("Principal", "Usuario")) ini.GravarTexto("Principal", "Usuario", c.Usuario);
}

plataforma::bd::ParametrosConexao ParametrosBanco(const TConfiguracaoLeitorLogs& c) {
  plataforma::bd::ParametrosConexao p;
  p.Banco = c.CaminhoBanco;
  p.Usuario = c.Usuario;
  p.Senha = c.Senha;
  p.Role = c.Role;
  return p;
}

}  // namespace leitorlogs
