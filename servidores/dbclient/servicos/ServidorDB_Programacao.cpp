// TServidorDB: programming a unit with a data block, status requests, a vehicle's primary
// operation and macro set, a macro set pushed to an operation's vehicles, the connection test and
// the e-mail settings reload. Every vehicle named must be one the session holds, every operation
// and control group one of the session's company.
#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosAdministracao.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace sqp = sql::programacao;

namespace {

// A macro send refused before anything was read (the operation is another company's).
NORVALE_EXCECAO(EEnvioMacroRecusado, Exception);

}  // namespace

std::string TServidorDB::Origem(const char* operacao) const {
  return fmt::format("{}.{}.{}", operacao, plataforma::Aparar(fSessao->Valor("NOMEEMPRESA").Texto()),
                     plataforma::Aparar(fSessao->Valor("NOMEUSUARIO").Texto()));
}

bool TServidorDB::VeiculoDaSessao(const char* operacao, int32_t CodigoVeiculo) {
  if (SessaoDetemVeiculo(*fSessao, CodigoVeiculo)) return true;
  fDM.Log().Adicionar(fmt::format("{}: veículo [{}] não pertence à sessão do usuário [{}]", operacao, CodigoVeiculo,
                                  LerSessaoInteiro("CODIGOUSUARIO", 0)),
                      false, {}, stError);
  return false;
}

bool TServidorDB::RegistroDaEmpresa(const char* operacao, const char* sqlTexto, int32_t codigo) {
  TConexaoServico c(fDM);
  bool tem = false;
  try {
    tem = DaEmpresa(c.Transacao(), sqlTexto, codigo);
    c.Commit();
  } catch (const std::exception& e) {
    c.Falhou(e);
    throw;
  }
  if (!tem)
    fDM.Log().Adicionar(fmt::format("{}: registro [{}] de outra empresa (usuário [{}])", operacao, codigo,
                                    LerSessaoInteiro("CODIGOUSUARIO", 0)),
                        false, {}, stError);
  return tem;
}

void TServidorDB::ProgramarDados(const std::string& Descricao, int32_t CodigoDispositivo, int32_t CodigoComando,
                                 const std::string& IdentificadorDispositivo, const std::string& IdentificadorComando,
                                 const std::string& IdentificadorTecnologia, const std::string& NumeroSerie,
                                 const std::string& ParametrosComando, const std::string& Parametros) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("ProgramarDados", false);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  tgr::TComandoDispositivo k;
  k.CodigoAVL = CodigoDispositivo;
  k.CodigoDispositivo = CodigoDispositivo;
  k.CodigoComando = CodigoComando;
  k.CodigoUsuario = usuario;
  k.Descricao = Descricao;
  k.IdentificadorComando = IdentificadorComando;
  k.IdentificadorDispositivo = IdentificadorDispositivo;
  k.IdentificadorTecnologia = IdentificadorTecnologia;
  k.NumeroSerie = NumeroSerie;
  k.Parametros = ParametrosComando;
  k.InformacaoAdicional = Parametros;
  k.RespostaComando = "AEV";
  k.Status = "P";
  // The device of a vehicle the session holds, its serial number and identifiers, and a command
  // the user's level may send: the same check as any command from a client.
  std::string motivo;
  if (!ComandoAdmitido(fDM, *fSessao, k, motivo)) {
    log.Adicionar(fmt::format("ProgramarDados » Comando recusado [{}] Dispositivo[{}] Comando[{}] Usuario[{}]: {}",
                              NumeroSerie, CodigoDispositivo, CodigoComando, usuario, motivo),
                  false, {}, stError);
    log.TerminoProcedimento(false);
    return;
  }
  TConexaoServico c(fDM);
  try {
    log.Adicionar("Gerar chave", false, {}, stDebug);
    auto& t = c.Transacao();
    int64_t codigo = -1;
    {
      TComando q(t, "SELECT NEXT VALUE FOR GEN_COMANDOS_DISPOSITIVOS FROM RDB$DATABASE");
      q.Executar();
      if (q.Proximo()) codigo = q.Campo(0u).AsInt64();
      q.Fechar();
    }
    if (codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
    log.Adicionar("Criar comando", false, {}, stDebug);
    {
      TComando cmd(t, sqp::InserirPendencia);
      cmd.SetInt64("CODIGO", codigo);
      cmd.SetString("DESCRICAO", Descricao);
      cmd.SetInteger("CODIGODISPOSITIVO", CodigoDispositivo);
      cmd.SetInteger("CODIGOUSUARIO", usuario);
      cmd.SetInteger("CODIGOCOMANDO", CodigoComando);
      cmd.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
      cmd.SetString("PARAMETROS", ParametrosComando);
      cmd.SetString("IDENTIFICADOR_DISPOSITIVO", IdentificadorDispositivo);
      cmd.SetString("IDENTIFICADOR_COMANDO", IdentificadorComando);
      cmd.SetString("IDENTIFICADOR_TECNOLOGIA", IdentificadorTecnologia);
      cmd.Executar();
    }
    if (!Parametros.empty()) {
      TComando cmd(t, sqp::InserirPendenciaCMD);
      cmd.SetInt64("CODIGO", codigo);
      cmd.SetString("PARAMETROS_PV", Parametros);
      cmd.Executar();
    }
    c.Commit();
    k.Codigo = codigo;
    fDM.AdicionarComando(k, fSessao->Id());
  } catch (const std::exception& e) {
    log.Adicionar(
        fmt::format("Erro ao tentar Programar Dados [{}] para o dispositivo {}", Descricao, CodigoDispositivo), false,
        {}, stError);
    log.AdicionarErroCritico(&e, "ProgramarDados", false);
    c.Falhou(e);
  }
  log.TerminoProcedimento(false);
}

void TServidorDB::SolicitarStatusTodosVeiculos(int32_t CodigoGrupoControle) {
  ExigirSessao();
  if (!RegistroDaEmpresa("SolicitarStatusTodosVeiculos", sqp::GrupoControleDaEmpresa, CodigoGrupoControle)) return;
  fDM.SolicitarStatusTodosVeiculos(CodigoGrupoControle, 0);
}

void TServidorDB::SolicitarStatusVeiculo(int32_t CodigoVeiculo) {
  ExigirSessao();
  if (!VeiculoDaSessao("SolicitarStatusVeiculo", CodigoVeiculo)) return;
  fDM.SolicitarStatusTodosVeiculos(0, CodigoVeiculo);
}

void TServidorDB::AtualizarOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoOperacaoNew, int32_t CodigoOperacaoOld,
                                            TDateTime DataHoraIniNew, TDateTime DataHoraIniOld,
                                            int32_t CodigoMacroNew) {
  ExigirSessao();
  if (!VeiculoDaSessao("AtualizarOperacaoPrimaria", CodigoVeiculo)) return;
  fDM.AtualizarOperacaoPrimaria(CodigoVeiculo, CodigoOperacaoNew, Origem("AtualizarOperacaoPrimaria"), CodigoMacroNew,
                                DataHoraIniOld, DataHoraIniNew, CodigoOperacaoOld);
}

void TServidorDB::AtualizarMacroOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoMacroNew) {
  ExigirSessao();
  if (!VeiculoDaSessao("AtualizarMacroOperacaoPrimaria", CodigoVeiculo)) return;
  fDM.AtualizarMacroOperacaoPrimaria(CodigoVeiculo, CodigoMacroNew, Origem("AtualizarMacroOperacaoPrimaria"));
}

void TServidorDB::EnviarMacroVeiculosOperacao(int32_t CodigoOperacaoPrimaria, int32_t CodigoMacro,
                                              const std::string& Veiculos) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("TServidorDB.EnviarMacroVeiculosOperacao({}, {}, {})", CodigoOperacaoPrimaria,
                                     CodigoMacro, Veiculos.substr(0, 30)),
                         false);
  std::string passo = "Abrindo Transação";
  std::vector<int32_t> veiculos;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, sqp::OperacaoDaEmpresa, CodigoOperacaoPrimaria)) {
      log.Adicionar(fmt::format("EnviarMacroVeiculosOperacao: operação [{}] de outra empresa (usuário [{}])",
                                CodigoOperacaoPrimaria, LerSessaoInteiro("CODIGOUSUARIO", 0)),
                    false, {}, stError);
      c.Desfazer();
      log.TerminoProcedimento(false);
      // Refused, and the caller told so: a silent return looked like a send done.
      throw EEnvioMacroRecusado("Operação de outra empresa: a macro não foi enviada.");
    }
    passo = "Montando qry Veículos";
    TComando q(t, sqp::ListarVeiculos);
    passo = "Parametrizando qry Veículos";
    q.SetInteger("CODIGOOPERACAOPRIMARIA", CodigoOperacaoPrimaria);
    q.SetInteger("CODIGOMACRO", CodigoMacro);
    passo = "Abrindo qry Veículos";
    q.Executar();
    passo = "Montando Lista";
    const std::string todos = plataforma::Aparar(Veiculos);
    const std::string lista = ";" + Veiculos + ";";
    while (q.Proximo()) {
      const int32_t veiculo = q.Campo(0u).AsInteger();
      const std::string serie = q.Campo(1u).AsString();
      if (!todos.empty() && lista.find(";" + serie + ";") == std::string::npos) {
        log.Adicionar(fmt::format("{} - DESCARTADO -> {} NÃO É A OPERAÇÃO PRIMÁRIA", serie, CodigoOperacaoPrimaria),
                      false, {}, stDebug);
        continue;
      }
      // Only the vehicles the session holds.
      if (!SessaoDetemVeiculo(*fSessao, veiculo)) {
        log.Adicionar(fmt::format("{} - DESCARTADO -> veículo [{}] não pertence à sessão", serie, veiculo), false, {},
                      stError);
        continue;
      }
      log.Adicionar(fmt::format("{} - Preparando para envio", serie), false, {}, stDebug);
      veiculos.push_back(veiculo);
    }
    passo = "Fechando Lista";
    c.Commit();
    passo = "Notificando Veículos";
    const std::string origem = Origem("AtualizarMacroOperacaoPrimaria");
    for (int32_t v : veiculos) fDM.AtualizarMacroOperacaoPrimaria(v, CodigoMacro, origem);
  } catch (const EEnvioMacroRecusado&) {
    throw;  // logged and undone already
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TServidorDB.EnviarMacroVeiculosOperacao." + passo, false);
    c.Falhou(e);
    log.TerminoProcedimento(false);
    throw;
  }
  log.TerminoProcedimento(false);
}

void TServidorDB::TestarConexaoDB() {
  ExigirSessao();
  fDM.TestarConexao();
}

void TServidorDB::AtualizarEmails() {
  ExigirSessao();
  fDM.AtualizarEmails();
}

}  // namespace dbclient
