// TServidorPlanoViagem: sending a travel plan and recording a unit's alarm patterns.
#include "servidores/dbclient/servicos/ServidorPlanoViagem_Impl.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>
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
    // The start and end go to the unit itself: without its type's identifier the dispatcher
    // matches no device server and the sending never leaves the application server.
    {
      TComando q(t, scs::PlanoViagem_IdentificadorTipoDispositivo);
      q.SetInteger("CODIGO", CodigoDispositivo);
      q.Executar();
      if (q.Proximo() && !q.Campo("IDENTIFICADOR").IsNull())
        k.IdentificadorDispositivo = q.Campo("IDENTIFICADOR").AsString();
      q.Fechar();
    }
    TComando ins(t, sql::Comandos_InserirPendencias);
    ins.SetInt64("CODIGO", k.Codigo);
    ins.SetInteger("CODIGODISPOSITIVO", CodigoDispositivo);
    ins.SetInteger("CODIGOPLANO", CodigoPlanoViagem);
    ins.SetString("IDENTIFICADOR_DISPOSITIVO", k.IdentificadorDispositivo);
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
      q.SetDateTime("AGORA", fDM.Agora());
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
    log.Adicionar(
        fmt::format("Erro ao tentar Programar Dados [{}] para o dispositivo {}", Descricao, CodigoDispositivo), true,
        {}, stDebug);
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
        q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
        q.Executar();
        while (q.Proximo()) retirar.Add(q.Campo("CODIGO").AsInt64());
        q.Fechar();
      }
      TComando u(t, scs::PlanoViagem_CancelarComandosPlanoViagem);
      u.SetInteger("CODIGOPLANO", CodigoPlanoViagem);
      u.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      u.Executar();
      c.Commit();
    } catch (const std::exception& e) {
      log.Adicionar(
          fmt::format("Erro ao tentar cancelar os comandos de envio do plano de viagem [{} ].", CodigoPlanoViagem),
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
  RegistrarPadroes(CodigoPlano, CodigoVeiculo);
  log.TerminoProcedimento(false, stDebug);
}

namespace {

struct TPadrao {
  std::string identificador, tipo;
  int32_t tipoDispositivo;
};

std::vector<TPadrao> LerPadroes(plataforma::bd::TTransacao& t, const char* sqlTexto, int32_t dispositivo,
                                int32_t veiculo, const char* campoIdentificador, const char* campoTipo) {
  std::vector<TPadrao> r;
  TComando q(t, sqlTexto);
  q.SetInteger("CODIGOVEICULO", veiculo);
  q.SetInteger("CODIGODISPOSITIVO", dispositivo);
  q.Executar();
  while (q.Proximo())
    r.push_back({q.Campo(campoIdentificador).IsNull() ? std::string() : q.Campo(campoIdentificador).AsString(),
                 q.Campo(campoTipo).IsNull() ? std::string() : q.Campo(campoTipo).AsString(),
                 q.Campo("CODIGOTIPODISPOSITIVO").IsNull() ? 0 : q.Campo("CODIGOTIPODISPOSITIVO").AsInteger()});
  q.Fechar();
  return r;
}

}  // namespace

void TServidorPlanoViagem::RegistrarPadroes(int32_t CodigoPlano, int32_t CodigoVeiculo) {
  auto& log = fDM.Log();
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    const auto padroes = LerPadroes(t, scs::PlanoViagem_PlanosAlarmesVeiculo, CodigoPlano, CodigoVeiculo,
                                    "IDENTIFICADOR", "TIPO_ALARMES");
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
}

bool TServidorPlanoViagem::ComandoPadraoAlarmes(int32_t dispositivo, int32_t veiculo, int32_t tipo) {
  auto& log = fDM.Log();
  log.Adicionar("Inserir comando de alterar padrão de alarme do dispositivo", false, {}, stDebug);
  tgr::TComandoDispositivo k;
  std::string descricao;
  TConexaoServico c(fDM);
  auto& t = c.Transacao();
  std::string parametros, identificador, timeout;
  int32_t comando = 0;
  {
    TComando q(t, scs::PlanoViagem_ComandoConfiguracao);
    q.SetInteger("CODIGOTIPODISPOSITIVO", tipo);
    q.Executar();
    std::string linhas;
    int n = 0;
    const auto texto = [&](const char* campo) {
      return q.Campo(campo).IsNull() ? std::string() : q.Campo(campo).AsString();
    };
    while (q.Proximo()) {
      if (n == 0) {
        comando = q.Campo("CODIGOCOMANDO").AsInteger();
        descricao = texto("DESCRICAO");
        identificador = texto("IDENTIFICADOR");
        timeout = texto("TIMEOUT_RECONEXAO");
      }
      ++n;
      linhas += "ESCALA=" + texto("ESCALA") + "\r" + "ARREDONDAMENTO=" + texto("ARREDONDAMENTO") + "\r" +
                "TAMANHOBYTES=" + texto("TAMANHOBYTES") + "\r" + "TIPO_CAMPO=" + texto("TIPO_CAMPO") + "\r" +
                "VALOR=" + texto("VALORFIXO") + "\r";
    }
    q.Fechar();
    if (n == 0) return false;
    parametros = "TimeOut=" + timeout + "\r" + fmt::format("TotalParametros={}\r", n) + linhas;
  }
  // The unit's patterns of that type: the events, then the history ones not already events.
  std::vector<std::string> eventos, historico;
  for (const auto& p :
       LerPadroes(t, scs::PlanoViagem_PlanosAlarmesVeiculo, dispositivo, veiculo, "IDENTIFICADOR", "TIPO_ALARMES")) {
    if (p.tipoDispositivo != tipo) continue;
    (p.tipo == "E" ? eventos : historico).push_back(p.identificador);
  }
  if (eventos.empty() && historico.empty()) return false;
  std::erase_if(historico,
                [&](const std::string& h) { return std::find(eventos.begin(), eventos.end(), h) != eventos.end(); });
  std::string dados = fmt::format("TotalAlarmes={}\r", eventos.size());
  for (const auto& e : eventos) dados += "EVENTO=" + e + "\r";
  dados += fmt::format("TotalAlarmes={}\r", historico.size());
  for (const auto& h : historico) dados += "EVENTO=" + h + "\r";
  {
    TComando q(t, scs::PlanoViagem_IdentificarDispositivo);
    q.SetInteger("CODIGOVEICULO", veiculo);
    q.SetInteger("CODIGOTIPODISPOSITIVO", tipo);
    q.Executar();
    if (!q.Proximo()) return false;
    k.CodigoDispositivo = q.Campo("CODIGO").AsInteger();
    k.IdentificadorDispositivo = q.Campo("IDENTIFICADOR_DISPOSITIVO").AsString();
    k.IdentificadorTecnologia =
        q.Campo("INDETIFICADOR_TECNOLOGIA").IsNull() ? std::string() : q.Campo("INDETIFICADOR_TECNOLOGIA").AsString();
    const int32_t avl = q.Campo("CODIGOAVLS").IsNull() ? 0 : q.Campo("CODIGOAVLS").AsInteger();
    k.CodigoAVL = avl != 0 ? avl : k.CodigoDispositivo;
    k.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
    q.Fechar();
  }
  c.Commit();
  try {
    auto& t2 = c.Transacao();
    k.Codigo = ProximoCodigo(t2);
    if (k.Codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
    k.CodigoUsuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
    TComando ins(t2, sql::Comandos_InserirPendencias);
    ins.SetInt64("CODIGO", k.Codigo);
    ins.SetInteger("CODIGODISPOSITIVO", k.CodigoDispositivo);
    ins.SetInteger("CODIGOUSUARIO", k.CodigoUsuario);
    ins.SetInteger("CODIGOCOMANDO", comando);
    ins.SetString("DESCRICAO", descricao);
    ins.SetString("IDENTIFICADOR_DISPOSITIVO", k.IdentificadorDispositivo);
    ins.SetString("IDENTIFICADOR_COMANDO", identificador);
    ins.SetString("IDENTIFICADOR_TECNOLOGIA", k.IdentificadorTecnologia);
    ins.SetString("PARAMETROS", parametros);
    ins.SetString("RESPOSTACOMANDO", "AAE");
    ins.SetString("STATUS", "P");
    ins.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
    ins.Executar();
    TComando cmd(t2, sql::Comandos_InserirPendenciasCMD);
    cmd.SetInt64("CODIGO", k.Codigo);
    cmd.SetString("PARAMETROS_PV", dados);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    log.Adicionar(
        fmt::format("Erro ao tentar inserir a pendencia {} para o dispositivo {}", descricao, k.CodigoDispositivo),
        true, {}, stDebug);
    log.AdicionarErroCritico(&e, "VerificarPadraoAlarmes", false);
    c.Falhou(e);
    return false;
  }
  k.CodigoComando = comando;
  k.Descricao = descricao;
  k.IdentificadorComando = identificador;
  k.Parametros = parametros;
  k.InformacaoAdicional = dados;
  k.RespostaComando = "AAE";
  k.Status = "P";
  fDM.AdicionarComando(k, fSessao->Id());
  return true;
}

void TServidorPlanoViagem::VerificarPadraoAlarmes(int32_t CodigoOperacao) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("VerificarPadraoAlarmes [Operacao : {}]", CodigoOperacao), false);
  struct TFimProcedimento {
    TNorvaleLogger& l;
    ~TFimProcedimento() { l.TerminoProcedimento(false, stDebug); }
  } fim{log};
  struct TUnidade {
    int32_t dispositivo, veiculo;
  };
  std::vector<TUnidade> unidades;
  {
    TConexaoServico c(fDM);
    auto& t = c.Transacao();
    {
      // Only an operation of the caller's company.
      TComando q(t, scs::CG_OperacaoDaEmpresa);
      q.SetInteger("CODIGO", CodigoOperacao);
      q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      q.Executar();
      if (!q.Proximo()) {
        log.Adicionar(fmt::format("VerificarPadraoAlarmes: operação [{}] não é da empresa da sessão", CodigoOperacao),
                      false, {}, stError);
        return;
      }
      q.Fechar();
    }
    TComando q(t, scs::PlanoViagem_AlarmesPlanoAtivo);
    q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
    q.Executar();
    while (q.Proximo())
      unidades.push_back({q.Campo("CODIGODISPOSITIVO").AsInteger(), q.Campo("CODIGOVEICULO").AsInteger()});
    q.Fechar();
    c.Commit();
  }
  for (const auto& u : unidades) {
    // The device types whose patterns differ from those the unit was sent, in ascending order.
    std::vector<int32_t> tipos;
    {
      TConexaoServico c(fDM);
      auto& t = c.Transacao();
      const auto atuais = LerPadroes(t, scs::PlanoViagem_PlanosAlarmesVeiculo, u.dispositivo, u.veiculo,
                                     "IDENTIFICADOR", "TIPO_ALARMES");
      const auto enviados = LerPadroes(t, scs::PlanoViagem_AlarmesEnviados, u.dispositivo, u.veiculo,
                                       "IDENTIFICADOR_EVENTO", "TIPO_LISTA");
      c.Commit();
      const auto conjunto = [](const std::vector<TPadrao>& v, int32_t tipo) {
        std::set<std::pair<std::string, std::string>> r;
        for (const auto& p : v)
          if (p.tipoDispositivo == tipo) r.emplace(p.tipo, p.identificador);
        return r;
      };
      std::set<int32_t> todos;
      for (const auto& p : atuais) todos.insert(p.tipoDispositivo);
      for (const auto& p : enviados) todos.insert(p.tipoDispositivo);
      for (int32_t tipo : todos)
        if (conjunto(atuais, tipo) != conjunto(enviados, tipo)) tipos.push_back(tipo);
    }
    for (int32_t tipo : tipos)
      if (ComandoPadraoAlarmes(u.dispositivo, u.veiculo, tipo)) RegistrarPadroes(u.dispositivo, u.veiculo);
  }
}

// ---- Plan copies ----

int32_t TServidorPlanoViagem::Clonar(const char* nome, const char* erro, int32_t plano, int32_t veiculo,
                                     int32_t dispositivo, bool modelo) {
  auto& log = fDM.Log();
  log.InicioProcedimento(nome, false);
  struct TFimProcedimento {
    TNorvaleLogger& l;
    ~TFimProcedimento() { l.TerminoProcedimento(false, stDebug); }
  } fim{log};
  // A copy goes only to a vehicle, and a device, the session holds.
  if (veiculo >= 1 && !SessaoDetemVeiculo(*fSessao, veiculo)) {
    fDM.LogComandos().Adicionar(
        fmt::format("{} » Veículo recusado [{}] Usuario[{}]", nome, veiculo, LerSessaoInteiro("CODIGOUSUARIO", 0)),
        false, {}, stError);
    return 0;
  }
  if (dispositivo >= 1 && !DispositivoDaSessao(nome, dispositivo)) return 0;
  int32_t novo = 0;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    {
      TComando q(t, scs::PlanoViagem_DaEmpresa);
      q.SetInteger("CODIGO", plano);
      q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      q.Executar();
      if (!q.Proximo()) throw Exception(fmt::format("plano {} não é da empresa da sessão", plano));
      q.Fechar();
    }
    TComando q(t, modelo ? scs::PlanoViagem_ClonarPlanoModelo : scs::PlanoViagem_ClonarPlano);
    q.SetInteger("PLANOATUAL", plano);
    if (!modelo) {
      if (veiculo >= 1) q.SetInteger("CODIGONOVOVEICULO", veiculo);
      if (dispositivo >= 1) q.SetInteger("CODIGONOVODISPOSITIVO", dispositivo);
    }
    q.Executar();
    if (q.Proximo() && !q.Campo("NOVOPLANO").IsNull()) novo = q.Campo("NOVOPLANO").AsInteger();
    q.Fechar();
    c.Commit();
  } catch (const std::exception& e) {
    log.Adicionar(fmt::format("{}{}", erro, e.what()), true, {}, stDebug);
    log.AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
    return 0;
  }
  return novo;
}

int32_t TServidorPlanoViagem::ClonarPlanoModelo(int32_t CodigoPlanoModelo) {
  ExigirSessao();
  return Clonar("ClonarPlanoViagemModelo", "Erro ao clonar plano modelo : ", CodigoPlanoModelo, 0, 0, true);
}

int32_t TServidorPlanoViagem::ClonarPlanoViagem(int32_t PlanoAtual, int32_t CodigoNovoVeiculo,
                                                int32_t CodigoNovoDispositivo) {
  ExigirSessao();
  return Clonar("ClonarPlanoViagem", "Erro ao clonar plano : ", PlanoAtual, CodigoNovoVeiculo, CodigoNovoDispositivo,
                false);
}

// ---- Peripheral lists ----

template <class F>
std::unique_ptr<sdb::ListaPerifericos> TServidorPlanoViagem::ListaPerifericos(const char* nome,
                                                                              const char* sqlPerifericos,
                                                                              int32_t operacao, F&& parametros) {
  auto& log = fDM.Log();
  log.InicioProcedimento(nome, false);
  auto lista = std::make_unique<sdb::ListaPerifericos>();
  // The company is the caller's own, whatever the call names.
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    const auto texto = [](TComando& q, const char* campo) {
      return q.Campo(campo).IsNull() ? std::string() : q.Campo(campo).AsString();
    };
    const auto inteiro = [](TComando& q, const char* campo) {
      return q.Campo(campo).IsNull() ? 0 : static_cast<int32_t>(q.Campo(campo).AsInt64());
    };
    const auto sim = [&](TComando& q, const char* campo) { return texto(q, campo) == "T"; };
    const auto parametro = [&](TComando& q, sdb::TParametro& p) {
      p.Codigo = inteiro(q, "CODIGO");
      p.Indice = inteiro(q, "POSICAO");
      p.Descricao = texto(q, "DESCRICAO");
      p.Mascara = texto(q, "MASCARA");
      p.InvisivelPV = sim(q, "INVISIVEL_PLANOVIAGEM");
      p.Escala = texto(q, "ESCALA");
      p.Arredondamento = texto(q, "ARREDONDAMENTO");
      p.TamanhoBytes = inteiro(q, "TAMANHOBYTES");
      p.TipoCampo = texto(q, "TIPO_CAMPO");
    };
    TComando perifericos(t, sqlPerifericos);
    parametros(perifericos, empresa);
    perifericos.Executar();
    struct TLinha {
      int32_t codigo, tipo;
      std::string descricao, apelido, identificador;
    };
    std::vector<TLinha> linhas;
    while (perifericos.Proximo())
      linhas.push_back({inteiro(perifericos, "CODIGO"), inteiro(perifericos, "CODIGOTIPODISPOSITIVO"),
                        texto(perifericos, "DESCRICAO"), texto(perifericos, "APELIDO"),
                        texto(perifericos, "IDENTIFICADOR")});
    perifericos.Fechar();
    TComando eventos(t, scs::ListaPerifericoVeiculo_ListaPerifericosEventos);
    TComando eventosParam(t, scs::ListaPerifericoVeiculo_ListaPerifericosEventosParam);
    TComando comandos(t, scs::ListaPerifericoVeiculo_ListaPerifericosComandos);
    TComando comandosParam(t, scs::ListaPerifericoVeiculo_ListaPerifericosComandosParam);
    for (const auto& l : linhas) {
      auto p = std::make_unique<sdb::TPeriferico>();
      p->Codigo = l.codigo;
      p->TipoDispositivo = l.tipo;
      p->Descricao = l.descricao;
      p->Apelido = l.apelido;
      p->Identificador = l.identificador;
      std::vector<std::pair<int32_t, sdb::TEvento*>> comParametros;
      eventos.LimparParametros();
      eventos.SetInteger("CODIGOEMPRESA", empresa);
      eventos.SetInteger("CODIGOOPERACAO", operacao);
      eventos.SetInteger("CODIGOTIPODISPOSITIVO", l.tipo);
      eventos.Executar();
      while (eventos.Proximo()) {
        auto& e = p->GetEventos().Add();
        e.Codigo = inteiro(eventos, "CODIGO");
        e.Identificador = texto(eventos, "IDENTIFICADOR");
        e.Descricao = texto(eventos, "DESCRICAO");
        e.VisivelCercas = sim(eventos, "VISIVEL_PLANOVIAGEM_CES");
        e.VisivelEventos = sim(eventos, "VISIVEL_PLANOVIAGEM_EVENTOS");
        e.VisivelPCs = sim(eventos, "VISIVEL_PLANOVIAGEM_PC");
        e.VisivelRotas = sim(eventos, "VISIVEL_PLANOVIAGEM_RTS");
        comParametros.emplace_back(e.Codigo, &e);
      }
      eventos.Fechar();
      for (auto& [codigo, e] : comParametros) {
        eventosParam.LimparParametros();
        eventosParam.SetInteger("CODIGODISPOSITIVOEVENTOS", codigo);
        eventosParam.Executar();
        while (eventosParam.Proximo()) {
          auto& par = e->GetParametros().Add();
          parametro(eventosParam, par);
          par.Valor = texto(eventosParam, "VALORFIXO");
        }
        eventosParam.Fechar();
      }
      std::vector<std::pair<int32_t, sdb::TComando*>> cmds;
      comandos.LimparParametros();
      comandos.SetInteger("CODIGOEMPRESA", empresa);
      comandos.SetInteger("CODIGOOPERACAO", operacao);
      comandos.SetInteger("CODIGOTIPODISPOSITIVO", l.tipo);
      comandos.Executar();
      while (comandos.Proximo()) {
        auto& k = p->GetComandos().Add();
        k.IndicePeriferico = p->Codigo;
        k.IdentificadorPeriferico = p->Identificador;
        k.IndiceComando = inteiro(comandos, "CODIGO");
        k.IdentificadorComando = texto(comandos, "IDENTIFICADOR");
        k.Descricao = texto(comandos, "DESCRICAO");
        k.Intercambiavel = texto(comandos, "EXCLUSIVO") == "F";
        k.InstanciaVisibilidade = texto(comandos, "INSTANCIAVISIBILIDADE");
        k.InstanciaExecucao = texto(comandos, "INSTANCIAEXECUCAO");
        k.VisivelCercas = sim(comandos, "VISIVEL_PLANOVIAGEM_CES");
        k.VisivelEventos = sim(comandos, "VISIVEL_PLANOVIAGEM_EVENTOS");
        k.VisivelPCs = sim(comandos, "VISIVEL_PLANOVIAGEM_PC");
        k.VisivelRotas = sim(comandos, "VISIVEL_PLANOVIAGEM_RTS");
        cmds.emplace_back(k.IndiceComando, &k);
      }
      comandos.Fechar();
      for (auto& [codigo, k] : cmds) {
        comandosParam.LimparParametros();
        comandosParam.SetInteger("CODIGODISPOSITIVOCOMANDO", codigo);
        comandosParam.Executar();
        while (comandosParam.Proximo()) {
          auto& par = k->GetParametros().Add();
          parametro(comandosParam, par);
          par.IntervaloMinimo = inteiro(comandosParam, "INTERVALOMINIMO");
          par.IntervaloMaximo = comandosParam.Campo("INTERVALOMAXIMO").IsNull()
                                    ? 0
                                    : static_cast<int32_t>(comandosParam.Campo("INTERVALOMAXIMO").AsInt64());
          // A fixed value of blanks only is no value for a command.
          const std::string v = texto(comandosParam, "VALORFIXO");
          if (v.find_first_not_of(' ') != std::string::npos) par.Valor = v;
        }
        comandosParam.Fechar();
      }
      lista->Add(std::move(p));
    }
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
  }
  log.TerminoProcedimento(false, stDebug);
  return lista;
}

std::unique_ptr<sdb::ListaPerifericos> TServidorPlanoViagem::ListaPerifericoTecnologia(int32_t CodigoOperacao,
                                                                                       int32_t CodigoTecnologia,
                                                                                       int32_t /*CodigoEmpresa*/) {
  ExigirSessao();
  return ListaPerifericos("ListaPerifericoTecnologia", scs::PerifericoOperacao_ListaPerifericosTecnologia,
                          CodigoOperacao, [&](TComando& q, int32_t empresa) {
                            q.SetInteger("CODIGOEMPRESA", empresa);
                            q.SetInteger("CODIGOTECNOLOGIA", CodigoTecnologia);
                          });
}

std::unique_ptr<sdb::ListaPerifericos> TServidorPlanoViagem::ListaPerifericoVeiculo(
    int32_t CodigoTecnologia, int32_t CodigoVeiculo, int32_t /*CodigoEmpresa*/, int32_t CodigoOperacao,
    const std::string& /*NumeroSerieAVL*/) {
  ExigirSessao();
  if (!SessaoDetemVeiculo(*fSessao, CodigoVeiculo)) {
    fDM.LogComandos().Adicionar(fmt::format("ListaPerifericoVeiculo » Veículo recusado [{}] Usuario[{}]", CodigoVeiculo,
                                            LerSessaoInteiro("CODIGOUSUARIO", 0)),
                                false, {}, stError);
    return std::make_unique<sdb::ListaPerifericos>();
  }
  return ListaPerifericos("ListaPerifericoVeiculo", scs::ListaPerifericoVeiculo_ListaPerifericosDispositivos,
                          CodigoOperacao, [&](TComando& q, int32_t) {
                            q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
                            q.SetInteger("CODIGOTECNOLOGIA", CodigoTecnologia);
                          });
}

}  // namespace dbclient
