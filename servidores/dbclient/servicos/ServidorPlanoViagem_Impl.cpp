// TServidorPlanoViagem: sending a travel plan and recording a unit's alarm patterns.
#include "servidores/dbclient/servicos/ServidorPlanoViagem_Impl.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/comandos/uComandosSQL.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace scs = sql::comandos_servicos;

namespace {

int64_t ProximoCodigo(plataforma::bd::TTransacao& t) {
  TComando q(t, sql::Comandos_GetCodigoComandoDispositivo);
  q.Executar();
  const int64_t codigo = q.Proximo() ? q.Campo("CODIGO").AsInt64() : -1;
  q.Fechar();
  return codigo;
}

}  // namespace

void TServidorPlanoViagem::ExigirSessao() const {
  if (!SessaoValida()) throw sdb::ExceptionSession(kSessaoReiniciada);
}

bool TServidorPlanoViagem::DispositivoDaSessao(const char* operacao, int32_t dispositivo, const std::string* serie) {
  bool instalado = false, daSessao = false;
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), scs::PlanoViagem_VeiculosDispositivo);
    q.SetInteger("CODIGODISPOSITIVO", dispositivo);
    q.Executar();
    while (!daSessao && q.Proximo()) {
      instalado = true;
      daSessao = SessaoDetemVeiculo(*fSessao, q.Campo("CODIGOVEICULO").AsInteger()) &&
                 (!serie || plataforma::Aparar(q.Campo("NUMERO_SERIE").AsString()) == plataforma::Aparar(*serie));
    }
    q.Fechar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, std::string(operacao) + " » Verificar dispositivo", false);
    c.Falhou(e);
    return false;
  }
  if (!daSessao)
    fDM.LogComandos().Adicionar(
        fmt::format("{} » Dispositivo recusado [{}] Usuario[{}]: {}", operacao, dispositivo,
                    LerSessaoInteiro("CODIGOUSUARIO", 0),
                    instalado ? "veículo ou número de série não pertence à sessão" : "dispositivo inexistente"),
        false, {}, stError);
  return daSessao;
}

TDateTime TServidorPlanoViagem::IniciarEnvioPV(bool Inicio, int32_t CodigoDispositivo, int32_t CodigoPlanoViagem,
                                               const std::string& IdentificadorTecnologia,
                                               const std::string& NumeroSerie) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("IniciarEnvioPV", false);
  TDateTime resposta = 0;
  if (!DispositivoDaSessao("IniciarEnvioPV", CodigoDispositivo, &NumeroSerie)) {
    log.TerminoProcedimento(false, stDebug);
    return resposta;
  }
  const int32_t usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  const std::string identificador = Inicio ? "IniEnvioPV" : "FimEnvioPV";
  const std::string descricao = fmt::format("{} de envio de Plano de Viagem", Inicio ? "Início" : "Término");
  tgr::TComandoDispositivo k;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    k.Codigo = ProximoCodigo(t);
    if (k.Codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
    TComando ins(t, sql::Comandos_InserirPendencias);
    ins.SetInt64("CODIGO", k.Codigo);
    ins.SetInteger("CODIGODISPOSITIVO", CodigoDispositivo);
    ins.SetInteger("CODIGOPLANO", CodigoPlanoViagem);
    ins.SetInteger("CODIGOUSUARIO", usuario);
    ins.SetString("PARAMETROS", std::to_string(CodigoPlanoViagem));
    ins.SetString("IDENTIFICADOR_COMANDO", identificador);
    ins.SetString("IDENTIFICADOR_TECNOLOGIA", IdentificadorTecnologia);
    ins.SetString("DESCRICAO", descricao);
    ins.SetString("RESPOSTACOMANDO", "EPV");
    ins.SetString("STATUS", "P");
    ins.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
    {
      TComando q(t, scs::PlanoViagem_RetornaDataHoraAtual);
      q.SetInteger("CODIGO", usuario);
      q.Executar();
      if (q.Proximo()) resposta = q.Campo("DATAHORA").AsDateTime();
      q.Fechar();
    }
    ins.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    log.Adicionar(fmt::format("Erro ao solicitar {} do envio de plano de viagem {} para o dispositivo {} ",
                              Inicio ? "início" : "término", CodigoPlanoViagem, CodigoDispositivo),
                  true, {}, stDebug);
    log.AdicionarErroCritico(&e, "IniciarEnvioPV", false);
    c.Falhou(e);
    log.TerminoProcedimento(false, stDebug);
    return resposta;
  }
  k.CodigoAVL = CodigoDispositivo;
  k.CodigoDispositivo = CodigoDispositivo;
  k.CodigoUsuario = usuario;
  k.Descricao = descricao;
  k.IdentificadorComando = identificador;
  k.IdentificadorTecnologia = IdentificadorTecnologia;
  k.NumeroSerie = NumeroSerie;
  k.Parametros = std::to_string(CodigoPlanoViagem);
  k.RespostaComando = "EPV";
  k.Status = "P";
  fDM.AdicionarComando(k, fSessao->Id());
  log.TerminoProcedimento(false, stDebug);
  return resposta;
}

void TServidorPlanoViagem::ProgramarDados(const std::string& Descricao, int32_t CodigoDispositivo,
                                          int32_t CodigoComando, int32_t CodigoPlano,
                                          const std::string& IdentificadorDispositivo,
                                          const std::string& IdentificadorComando,
                                          const std::string& IdentificadorTecnologia, const std::string& NumeroSerie,
                                          const std::string& Parametros, const std::string& DadosPlanoViagem) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("ProgramarDados", false);
  if (!DispositivoDaSessao("ProgramarDados", CodigoDispositivo, &NumeroSerie)) {
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  const std::string resposta = CodigoPlano != 0 ? "EPV" : "AEV";
  tgr::TComandoDispositivo k;
  k.CodigoUsuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    log.Adicionar("Gerar chave", false, {}, stDebug);
    k.Codigo = ProximoCodigo(t);
    if (k.Codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
    log.Adicionar("Criar comando", false, {}, stDebug);
    TComando ins(t, sql::Comandos_InserirPendencias);
    ins.SetInt64("CODIGO", k.Codigo);
    ins.SetString("DESCRICAO", Descricao);
    ins.SetInteger("CODIGODISPOSITIVO", CodigoDispositivo);
    ins.SetInteger("CODIGOUSUARIO", k.CodigoUsuario);
    ins.SetInteger("CODIGOCOMANDO", CodigoComando);
    if (CodigoPlano != 0) ins.SetInteger("CODIGOPLANO", CodigoPlano);
    ins.SetString("IDENTIFICADOR_DISPOSITIVO", IdentificadorDispositivo);
    ins.SetString("IDENTIFICADOR_COMANDO", IdentificadorComando);
    ins.SetString("IDENTIFICADOR_TECNOLOGIA", IdentificadorTecnologia);
    ins.SetString("PARAMETROS", Parametros);
    ins.SetString("RESPOSTACOMANDO", resposta);
    ins.SetString("STATUS", "P");
    ins.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
    ins.Executar();
    if (!DadosPlanoViagem.empty()) {
      TComando cmd(t, sql::Comandos_InserirPendenciasCMD);
      cmd.SetInt64("CODIGO", k.Codigo);
      cmd.SetString("PARAMETROS_PV", DadosPlanoViagem);
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    log.Adicionar(fmt::format("Erro ao tentar Programar Dados [{}] para o dispositivo {}", Descricao,
                              CodigoDispositivo),
                  true, {}, stDebug);
    log.AdicionarErroCritico(&e, "ProgramarDados", false);
    c.Falhou(e);
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  k.CodigoAVL = CodigoDispositivo;
  k.CodigoComando = CodigoComando;
  k.CodigoDispositivo = CodigoDispositivo;
  k.Descricao = Descricao;
  k.IdentificadorComando = IdentificadorComando;
  k.IdentificadorDispositivo = IdentificadorDispositivo;
  k.IdentificadorTecnologia = IdentificadorTecnologia;
  k.InformacaoAdicional = DadosPlanoViagem;
  k.NumeroSerie = NumeroSerie;
  k.Parametros = Parametros;
  k.RespostaComando = resposta;
  k.Status = "P";
  fDM.AdicionarComando(k, fSessao->Id());
  log.TerminoProcedimento(false, stDebug);
}

void TServidorPlanoViagem::CancelarEnvioPV(int32_t CodigoPlanoViagem, int32_t CodigoDispositivo) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("CancelarEnvioPV", false);
  if (!DispositivoDaSessao("CancelarEnvioPV", CodigoDispositivo)) {
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  // The plan's commands still open are finished here and taken out of the dispatch's list too,
  // so that none of them reaches the unit after the cancel.
  sdb::ListaComandosaCancelar retirar;
  {
    TConexaoServico c(fDM);
    try {
      auto& t = c.Transacao();
      {
        TComando q(t, scs::PlanoViagem_ComandosAbertos);
        q.SetInteger("CODIGOPLANO", CodigoPlanoViagem);
        q.Executar();
        while (q.Proximo()) retirar.Add(static_cast<int32_t>(q.Campo("CODIGO").AsInt64()));
        q.Fechar();
      }
      TComando u(t, scs::PlanoViagem_CancelarComandosPlanoViagem);
      u.SetInteger("CODIGOPLANO", CodigoPlanoViagem);
      u.Executar();
      c.Commit();
    } catch (const std::exception& e) {
      log.Adicionar(fmt::format("Erro ao tentar cancelar os comandos de envio do plano de viagem [{} ].",
                                CodigoPlanoViagem),
                    true, {}, stDebug);
      log.AdicionarErroCritico(&e, "CancelarEnvioPV", false);
      c.Falhou(e);
      retirar.Clear();
    }
  }
  if (retirar.GetCount() > 0) fDM.CancelarComandos(retirar);
  {
    TConexaoServico c(fDM);
    try {
      TComando u(c.Transacao(), scs::PlanoViagem_SetarTerminoPlanoViagemDispositivo);
      u.SetInteger("CODIGO", CodigoDispositivo);
      u.Executar();
      c.Commit();
    } catch (const std::exception& e) {
      log.Adicionar(fmt::format("Erro ao tentar setar o término do envio de plano de viagem para o dispositivo {}",
                                CodigoDispositivo),
                    true, {}, stDebug);
      log.AdicionarErroCritico(&e, "CancelarEnvioPV", false);
      c.Falhou(e);
    }
  }
  log.TerminoProcedimento(false, stDebug);
}

void TServidorPlanoViagem::InformarEventosEnviados(int32_t CodigoPlano, int32_t /*CodigoAlarme*/,
                                                   int32_t CodigoVeiculo) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("InformarEventosEnviados", false);
  // CodigoPlano carries the unit's device code.
  if (!SessaoDetemVeiculo(*fSessao, CodigoVeiculo) || !DispositivoDaSessao("InformarEventosEnviados", CodigoPlano)) {
    if (!SessaoDetemVeiculo(*fSessao, CodigoVeiculo))
      fDM.LogComandos().Adicionar(fmt::format("InformarEventosEnviados » Veículo recusado [{}] Usuario[{}]",
                                              CodigoVeiculo, LerSessaoInteiro("CODIGOUSUARIO", 0)),
                                  false, {}, stError);
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    struct TPadrao {
      std::string identificador, tipo;
      int32_t tipoDispositivo;
    };
    std::vector<TPadrao> padroes;
    {
      TComando q(t, scs::PlanoViagem_PlanosAlarmesVeiculo);
      q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      q.SetInteger("CODIGODISPOSITIVO", CodigoPlano);
      q.Executar();
      while (q.Proximo())
        padroes.push_back({q.Campo("IDENTIFICADOR").AsString(), q.Campo("TIPO_ALARMES").AsString(),
                           q.Campo("CODIGOTIPODISPOSITIVO").AsInteger()});
      q.Fechar();
    }
    {
      TComando d(t, scs::PlanoViagem_EventosEnviados_Apagar);
      d.SetInteger("CODIGODISPOSITIVO", CodigoPlano);
      d.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      d.Executar();
    }
    if (!padroes.empty()) {
      TComando i(t, scs::PlanoViagem_EventosEnviados_Inserir);
      for (const auto& p : padroes) {
        i.SetInteger("CODIGODISPOSITIVO", CodigoPlano);
        i.SetInteger("CODIGOVEICULO", CodigoVeiculo);
        i.SetString("IDENTIFICADOR_EVENTO", p.identificador);
        i.SetInteger("CODIGOTIPODISPOSITIVO", p.tipoDispositivo);
        i.SetString("TIPO_LISTA", p.tipo);
        i.Executar();
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "Erro em InformarEventosEnviados", false);
    c.Falhou(e);
  }
  log.TerminoProcedimento(false, stDebug);
}

}  // namespace dbclient
