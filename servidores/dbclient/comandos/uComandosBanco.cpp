#include "servidores/dbclient/comandos/uComandosBanco.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/comandos/uComandosSQL.h"
#include "servidores/dbclient/comandos/uOpcoesComandos.h"

namespace dbclient {

using namespace plataforma::bd;

int64_t GerarCodigoComando(TPoolConexoes::TConexaoPool& c) {
  TComando q(c.Transacao(), sql::Comandos_GetCodigoComandoDispositivo);
  q.Executar();
  int64_t codigo = -1;
  if (q.Proximo()) codigo = q.Campo("CODIGO").AsInt64();
  q.Fechar();
  if (codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
  return codigo;
}

void InserirPendencia(TPoolConexoes::TConexaoPool& c, const TipoGeoReferenciamento_Intf::TComandoDispositivo& cmd,
                      TDateTime agora) {
  TComando ins(c.Transacao(), sql::Comandos_InserirPendencias);
  ins.LimparParametros();
  ins.SetInt64("CODIGO", cmd.Codigo);
  ins.SetInteger("CODIGOCOMANDO", cmd.CodigoComando);
  ins.SetInteger("CODIGODISPOSITIVO", cmd.CodigoDispositivo);
  if (cmd.CodigoUsuario != 0) ins.SetInteger("CODIGOUSUARIO", cmd.CodigoUsuario);
  ins.SetString("DESCRICAO", cmd.Descricao + " | " + std::to_string(cmd.CodigoUsuario));
  ins.SetString("IDENTIFICADOR_COMANDO", cmd.IdentificadorComando);
  ins.SetString("IDENTIFICADOR_DISPOSITIVO", cmd.IdentificadorDispositivo);
  ins.SetString("IDENTIFICADOR_TECNOLOGIA", cmd.IdentificadorTecnologia);
  if (!cmd.PacoteDados.empty()) ins.SetString("PACOTES_RECEBIDOS", cmd.PacoteDados);
  ins.SetString("PARAMETROS", cmd.Parametros);
  ins.SetString("RESPOSTACOMANDO", cmd.RespostaComando);
  ins.SetString("STATUS", cmd.Status.empty() ? std::string("P") : cmd.Status);
  ins.SetDateTime("DATAHORA_PEDIDO", agora);
  ins.Executar();
  if (!cmd.InformacaoAdicional.empty()) {
    TComando cmdPv(c.Transacao(), sql::Comandos_InserirPendenciasCMD);
    cmdPv.SetInt64("CODIGO", cmd.Codigo);
    cmdPv.SetString("PARAMETROS_PV", cmd.InformacaoAdicional);
    cmdPv.Executar();
  }
}

void FinalizarPendencia(TPoolConexoes::TConexaoPool& c, int64_t codigo) {
  TComando f(c.Transacao(), sql::FinalizarPendencias);
  f.SetInt64("CODIGO", codigo);
  f.Executar();
}

TComandoCatalogo LerComandoCatalogo(TPoolConexoes::TConexaoPool& c, const char* sqlComando,
                                    const std::string& tecnologia, const std::string& respostaComando) {
  TComandoCatalogo r;
  {
    TComando q(c.Transacao(), sqlComando);
    q.SetString("TECNOLOGIA", tecnologia);
    if (!respostaComando.empty()) q.SetString("RESPOSTACOMANDO", respostaComando);
    q.Executar();
    if (q.Proximo()) {
      r.Codigo = q.Campo("CODIGO").AsInteger();
      r.Identificador = q.Campo("IDENTIFICADOR").AsString();
      r.TextoTimeOut = q.Campo("TIMEOUT_RECONEXAO").IsNull() ? "23:59" : q.Campo("TIMEOUT_RECONEXAO").AsString();
      r.Parametros = "TimeOut=" + r.TextoTimeOut;
    }
    q.Fechar();
  }
  if (r.Codigo > 0) {
    TComando p(c.Transacao(), sql::TempoReal_Parametroscomando);
    p.SetInteger("CODIGO", r.Codigo);
    p.Executar();
    std::string linhas;
    int n = 0;
    auto texto = [&](const char* campo) {
      auto f = p.Campo(campo);
      return f.IsNull() ? std::string() : f.AsString();
    };
    while (p.Proximo()) {
      ++n;
      linhas += "\rESCALA=" + texto("ESCALA") + "\rARREDONDAMENTO=" + texto("ARREDONDAMENTO") +
                "\rTAMANHOBYTES=" + texto("TAMANHOBYTES") + "\rTIPO_CAMPO=" + texto("TIPO_CAMPO") +
                "\rVALOR=" + texto("VALORFIXO");
    }
    r.Parametros += "\rTotalParametros=" + std::to_string(n) + linhas;
  }
  return r;
}

}  // namespace dbclient
