/*
 * Builds the "BHR" history-download commands and sends them on, in two workers that each empty a
 * locked queue. TProcessarEnvioComandos takes requests and notices of finished downloads from
 * other threads; its Processar applies the notices first, then has BaixaHistorico complete a
 * cached template for each request and pass it to the enviar_ callback. A deadline per serial
 * number keeps a repeated request from producing a second command while the first is running.
 * TProcessarCMD_DBC gathers finished commands and sends them as one batch. Connection errors are
 * rethrown out of Processar, while other errors are logged and the work goes on.
 */
#include "servidores/historico/uProcessarEnvioComandos.h"

#include <algorithm>
#include <cstdio>

#include "componentes/Utils/FuncoesComuns.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/historico/uProcessarHistorico.h"

namespace hist {

using namespace plataforma;
using namespace plataforma::bd;
using dbd::ReverterTransacao;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

void TTemposComandosBaixaHistorico::Inicializar(int64_t codigo, TDateTime timeOut, TDateTime dataInicial) {
  CodigoComando = codigo;
  TimeOut = timeOut;
  DataInicial = dataInicial;
  // A TDateTime counts days, so the time-out is added directly: 5 minutes are 5/1440, and a
  // command made at 10:00 holds its serial until 10:05.
  Prazo = Agora() + timeOut;
}

void TTemposComandosBaixaHistorico::AtualizarPacote(int64_t codigo) {
  // Ends the wait at once when the finished command is the registered one or a newer one. With 120
  // registered, a late notice for 119 changes nothing, while 120 frees the serial.
  if (codigo >= CodigoComando) Prazo = Agora();
}

TProcessarEnvioComandos::TProcessarEnvioComandos(dbd::TContextoProcessar contexto, TEnviar enviar, uint32_t tempoEspera)
    : TProcessar("TProcessarEnvioComandos", std::move(contexto), tempoEspera), enviar_(std::move(enviar)) {
  LogProcessador().SetDiretorio(kPastaLogs);
}

// The thread has to end here: once this body is left, the queues and the Processar override it
// uses are destroyed before the base destructor runs.
TProcessarEnvioComandos::~TProcessarEnvioComandos() { EncerrarThread(); }

void TProcessarEnvioComandos::ProcessarComando(const DBDispositivos_Intf::TEnvioComandos& e) {
  {
    std::lock_guard g(SecaoCritica);
    auto& log = LogProcessador();
    auto l = [&](const std::string& s) {
      log.AdicionarFmt("ProcessarComando[%s].%s", false, stDebug, e.NumeroSerie, s);
    };
    l(fmt::format("CodigoDispositivo={}", e.CodigoDispositivo));
    l(fmt::format("CodigoVeiculo={}", e.CodigoVeiculo));
    l("Ultima_DataHora=" + DateTimeToStrSec(e.Ultima_DataHora));
    l("NumeroSerie=" + e.NumeroSerie);
    l("IdentificadorDispositivo=" + e.IdentificadorDispositivo);
    l("IdentificadorTecnologia=" + e.IdentificadorTecnologia);
    l("Descricao=" + e.Descricao);
    l("TipoComando=" + e.TipoComando);
    auto c = std::make_unique<DBDispositivos_Intf::TEnvioComandos>();
    c->Assign(e);
    // The template query in BaixaHistorico filters by this field, so an empty one gets a default
    // before it is queued.
    if (c->IdentificadorTecnologia.empty()) c->IdentificadorTecnologia = "10";
    listaComandos_.push_back(std::move(c));
    QtdeNaFila = static_cast<int>(listaComandos_.size());
  }
  // Called after the lock is released, so the woken worker does not run straight into a mutex
  // still held here.
  Acordar();
}

void TProcessarEnvioComandos::RegistrarFinalizacaoBHR(const std::string& numeroSerie, int64_t codigoComando) {
  {
    std::lock_guard g(mFinalizacoes_);
    listaFinalizacoesBHR_.emplace_back(numeroSerie, codigoComando);
  }
  Acordar();
}

int64_t TProcessarEnvioComandos::getCodigoComandoDispositivo() {
  try {
    AbrirTransacao();
    return Banco().ProximoValorGerador(Transacao(), "GEN_COMANDOS_DISPOSITIVOS", 1);
  } catch (const std::exception& e) {
    // A lost connection must reach Processar, which puts the requests back; other failures become
    // -1, which BaixaHistorico treats as no command.
    if (ErroDeConexao(e)) throw;
    RegistrarErro("getCodigoComandoDispositivo", e);
    return -1;
  }
}

void TProcessarEnvioComandos::Processar() {
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> envio;
  std::string passo = "Verificar Lista de Comandos";
  try {
    {
      std::lock_guard g(SecaoCritica);
      LogProcessador().Adicionar(fmt::format("ListaComandos.Count={}", listaComandos_.size()), false, {}, stDebug);
      // Swapping empties the queue in one short step, and the database work below runs without
      // blocking the threads that add requests.
      envio.swap(listaComandos_);
      QtdeNaFila = 0;
    }
    std::vector<std::pair<std::string, int64_t>> fin;
    {
      std::lock_guard g(mFinalizacoes_);
      fin.swap(listaFinalizacoesBHR_);
    }
    // Notices are applied even when no request waits, and before the requests, so a finished
    // download can free its serial for a request of the same pass. A serial with no registered
    // command is passed over.
    std::sort(fin.begin(), fin.end());
    for (auto& [ns, codigo] : fin)
      if (auto it = listaTemposComandos_.find(ns); it != listaTemposComandos_.end())
        it->second->AtualizarPacote(codigo);
    if (envio.empty()) return;
    passo = "AbrirTransação";
    AbrirTransacao();
    for (size_t i = 0; i < envio.size(); ++i) {
      LogProcessador().Adicionar(fmt::format("Montando Comando={}: {}", i, envio[i]->TipoComando), false, {}, stDebug);
      // Requests of other types are logged above and then dropped with the batch.
      if (envio[i]->TipoComando == "BHR") BaixaHistorico(*envio[i]);
    }
    passo = "Comitando Transação";
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      // Requests not built yet wait for the new attachment.
      std::lock_guard g(SecaoCritica);
      DevolverAFrente(listaComandos_, envio);
      throw;
    }
    LogPrincipal().AdicionarErroCritico(&e, "TPRocessarEnvioComandos." + passo, false);
    LogProcessador().AdicionarErroCritico(&e, passo, false);
  }
}

// Allows one running download per serial. A request passes when the serial is new, the deadline is
// over or the start date differs, and it then registers its own code and deadline. The same start
// date asked again two minutes into a five-minute time-out is refused.
bool TProcessarEnvioComandos::PodeGerarComandoBHR(const std::string& ns, int64_t codigo, TDateTime timeOut,
                                                  TDateTime dataInicial) {
  auto it = listaTemposComandos_.find(ns);
  if (it == listaTemposComandos_.end()) {
    listaTemposComandos_[ns] = std::make_unique<TTemposComandosBaixaHistorico>(codigo, timeOut, dataInicial);
    return true;
  }
  auto& t = *it->second;
  if (Agora() > t.Prazo || dataInicial != t.DataInicial) {
    t.Inicializar(codigo, timeOut, dataInicial);
    return true;
  }
  return false;
}

void TProcessarEnvioComandos::BaixaHistorico(const DBDispositivos_Intf::TEnvioComandos& e) {
  auto& log = LogProcessador();
  std::string passo = "Montando Comando";
  // Keeps the current step in passo, so the handler at the end can name where the failure
  // happened.
  auto etapa = [&](const std::string& s) {
    passo = s;
    log.AdicionarFmt("BaixaHistorico[%s].%s", false, stDebug, e.NumeroSerie, s);
  };
  try {
    etapa("Montando Comando");
    if (e.CodigoDispositivo < 0) return;
    etapa("Iniciando Transação");
    AbrirTransacao();
    etapa("CriarResult");
    const int64_t codigo = getCodigoComandoDispositivo();
    if (codigo < 0) {
      etapa("Codigo de Pendencia não foi gerada com sucesso");
      return;
    }
    etapa("Processar Resultado > -1");
    if (e.CodigoVeiculo == -1) {
      etapa(fmt::sprintf("Veiculo NS %s da tecnologia %s não foi identificador", e.NumeroSerie,
                         e.IdentificadorTecnologia));
      return;
    }
    // With no earlier download the history is asked from 01/01/2000. The fixed date also makes
    // repeated requests of this sort compare equal in PodeGerarComandoBHR, which a date taken from
    // the clock would not.
    const TDateTime inicial = e.Ultima_DataHora == 0 ? CodificarData(2000, 1, 1) : e.Ultima_DataHora;
    etapa("Obter data da última baixa de rastreamento: " + DateTimeToStrSec(e.Ultima_DataHora));
    const std::string chave = e.IdentificadorDispositivo + "_BHR";
    TComandoDispositivo cmd;
    // The template is read from the database once per device identifier and copied afterwards. A
    // later change to the catalogue rows does not reach a template already in the map.
    if (auto it = listaComandosBHR_.find(chave); it != listaComandosBHR_.end()) {
      etapa("Copiar Comando");
      cmd.Assign(*it->second);
    } else {
      etapa("Identificar o comando Baixa de Historico");
      TComando q(Transacao(),
                 "SELECT DC.CODIGO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
                 "JOIN TIPOS_DISPOSITIVOS TD ON DC.CODIGOTIPODISPOSITIVO = TD.CODIGO AND TD.APAGADO = 'F' "
                 "JOIN TECNOLOGIAS T ON TD.CODIGOTECNOLOGIA = T.CODIGO AND T.IDENTIFICADOR = :TECNOLOGIA AND "
                 "T.APAGADO = 'F' WHERE DC.RESPOSTACOMANDO = 'BHR' AND DC.APAGADO = 'F' AND DC.INATIVO = 'F' "
                 "ORDER BY DC.CODIGO");
      q.SetString("TECNOLOGIA", e.IdentificadorTecnologia);
      q.Executar();
      // Only the first row, the lowest CODIGO, is used. With no row nothing is cached, so the next
      // request queries again.
      if (!q.Proximo()) return;
      const int32_t codigoModelo = q.Campo(0u).AsInteger();
      const std::string identificador = q.Campo(1u).IsNull() ? std::string() : q.Campo(1u).AsString();
      const std::string timeOut = q.Campo(2u).IsNull() ? std::string("00:05") : q.Campo(2u).AsString();
      q.Fechar();
      if (codigoModelo <= 0) return;
      std::vector<std::string> linhas{"TimeOut=" + timeOut};
      etapa("CreateAndOpenDataSet");
      TComando par(
          Transacao(),
          "SELECT ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, VALORFIXO FROM DISPOSITIVOS_COMANDOS_PARAM "
          "WHERE CODIGODISPOSITIVOCOMANDO = :CODIGO AND APAGADO = 'F' AND INATIVO = 'F' ORDER BY POSICAO");
      par.SetInteger("CODIGO", codigoModelo);
      par.Executar();
      // Collected apart because their count has to stand in front of them: two parameters give
      // TimeOut, TotalParametros=2 and then ten lines, joined below by a carriage return alone.
      std::vector<std::string> parametros;
      int total = 0;
      while (par.Proximo()) {
        parametros.push_back("ESCALA=" + par.Campo("ESCALA").AsString());
        parametros.push_back("ARREDONDAMENTO=" + par.Campo("ARREDONDAMENTO").AsString());
        parametros.push_back("TAMANHOBYTES=" + par.Campo("TAMANHOBYTES").AsString());
        parametros.push_back("TIPO_CAMPO=" + par.Campo("TIPO_CAMPO").AsString());
        parametros.push_back("VALOR=" + par.Campo("VALORFIXO").AsString());
        ++total;
      }
      linhas.push_back(fmt::format("TotalParametros={}", total));
      linhas.insert(linhas.end(), parametros.begin(), parametros.end());
      etapa("Criar Comando");
      auto modelo = std::make_unique<TComandoDispositivo>();
      for (size_t k = 0; k < linhas.size(); ++k) modelo->Parametros += (k ? "\r" : "") + linhas[k];
      modelo->IdentificadorDispositivo = e.IdentificadorDispositivo;
      modelo->IdentificadorTecnologia = e.IdentificadorTecnologia;
      modelo->IdentificadorComando = identificador;
      {
        // "hh:nn"; anything else keeps the 5 minutes a template without its time-out has.
        int hh = 0, nn = 5;
        // sscanf may fill hh and still fail on nn, as with "07", so both are set again. "01:30"
        // gives 90 / 1440 = 0.0625 of a day.
        if (std::sscanf(timeOut.c_str(), "%d:%d", &hh, &nn) != 2 || hh < 0 || nn < 0 || nn > 59) hh = 0, nn = 5;
        modelo->DataHoraTimeOut = (hh * 60 + nn) / 1440.0;
      }
      modelo->Status = "P";
      modelo->RespostaComando = "BHR";
      // Copied before the move, which leaves modelo empty. The request's own fields are later set
      // on cmd alone, so the cached template stays free of one vehicle's data.
      cmd.Assign(*modelo);
      listaComandosBHR_[chave] = std::move(modelo);
    }
    // Comes this late because the time-out is part of the template. A refused request ends here
    // without a command, and the code drawn for it goes unused.
    if (!PodeGerarComandoBHR(e.NumeroSerie, codigo, cmd.DataHoraTimeOut, inicial)) return;
    etapa("Terminar Comando");
    cmd.Descricao = e.Descricao;
    cmd.CodigoDispositivo = e.CodigoDispositivo;
    cmd.CodigoAVL = e.CodigoDispositivo;
    cmd.InformacaoAdicional = "DataInicial=" + FormatarDataHora("dd/mm/yyyy hh:nn", inicial);
    cmd.NumeroSerie = e.NumeroSerie;
    cmd.TunelOrigem = e.TunelOrigem;
    etapa("Enviar Comando DMPrincipal");
    if (enviar_) enviar_(cmd);
    ++gerados_;
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& ex) {
    // Rethrown without a rollback here, since Processar does it. Other errors are rolled back and
    // swallowed, so the remaining requests of the batch still get their turn.
    if (ErroDeConexao(ex)) throw;
    ReverterTransacao(&Transacao());
    LogPrincipal().AdicionarErroCritico(&ex, NomeClasse() + "." + passo, false);
    log.AdicionarErroCritico(&ex, passo, false);
  }
}

// ---------------------------------------------------------------------------------------------
TProcessarCMD_DBC::TProcessarCMD_DBC(dbd::TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarCMD_DBC", std::move(contexto), tempoEspera) {
  LogProcessador().SetDiretorio(kPastaLogs);
}

TProcessarCMD_DBC::~TProcessarCMD_DBC() { EncerrarThread(); }

// Only queues the command and does not wake the worker; what gathers before its next pass leaves
// in one call.
void TProcessarCMD_DBC::EnviarComandoDBC(const TComandoDispositivo& comando) {
  std::lock_guard g(SecaoCritica);
  const int pos = comandos_.GetCount();
  comandos_.Add().Assign(comando);
  LogProcessador().AdicionarFmt("-> Entrando um comando para EnviarComandoDBC [%s.%d] na posição %d", false, stDebug,
                                comando.NumeroSerie, comando.CodigoDispositivo, pos);
  QtdeNaFila = comandos_.GetCount();
}

void TProcessarCMD_DBC::Processar() {
  TipoGeoReferenciamento_Intf::ListaComandoDispositivo envio;
  {
    std::lock_guard g(SecaoCritica);
    if (comandos_.GetCount() == 0) return;
    // The batch is copied and cleared under the lock but sent outside it, so a slow send does not
    // hold up EnviarComandoDBC.
    envio.Assign(comandos_);
    comandos_.Clear();
    QtdeNaFila = 0;
  }
  try {
    dbd::uFuncoesDBClient::EnviarComandosDispositivo(envio);
    // Reached only when the send did not throw, so enviados_ leaves out a failed batch, which is
    // not queued again.
    enviados_ += static_cast<uint64_t>(envio.GetCount());
  } catch (const std::exception& e) {
    // The broker queue is full or stopped: the commands are built again by the next request.
    RegistrarErro("EnviarComandosDispositivo", e);
  }
}

}  // namespace hist
