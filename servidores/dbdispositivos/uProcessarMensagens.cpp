/*
 * Takes text messages from callers into a queue and stores them from the worker's cycle, one
 * transaction for the whole queue at a time. AdicionarMensagemHistorico appends under SecaoCritica
 * and wakes the worker; Processar calls ProcessarMensagemHistorico, which swaps the queue out,
 * looks up vehicle, plan, driver and operator, inserts the rows and commits. The finished records
 * wait in a local list until the commit and are handed on after it. The acknowledgement handles
 * travel inside the queue entries, so the lifetime of the local copy decides when they are
 * released.
 */
#include "servidores/dbdispositivos/uProcessarMensagens.h"

#include "plataforma/base/datahora.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using namespace plataforma::bd;

namespace {
// Any text other than the three letters, the empty one included, counts as disconnected. Only the
// record handed on uses this value; the table receives the text as it came.
ServidorDataBase_Intf::ResultadoPendencia Resultado(const std::string& r) {
  if (r == "S") return ServidorDataBase_Intf::ResultadoPendencia_rpSucesso;
  if (r == "F") return ServidorDataBase_Intf::ResultadoPendencia_rpFalha;
  if (r == "C") return ServidorDataBase_Intf::ResultadoPendencia_rpCancelada;
  return ServidorDataBase_Intf::ResultadoPendencia_rpDesconectado;
}
}  // namespace

TProcessarMensagens::TProcessarMensagens(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarMensagens", std::move(contexto), tempoEspera) {}

// The thread has to end in this destructor: after its body the queue and the commands are
// destroyed and Processar no longer dispatches to this class.
TProcessarMensagens::~TProcessarMensagens() { EncerrarThread(); }

// The commands were built on the connection's transaction, so they go with it; the next cycle
// builds again each one it finds null.
void TProcessarMensagens::AoPerderConexao() {
  insercao_.reset();
  operador_.reset();
  veiculo_.reset();
  envio_.reset();
}

void TProcessarMensagens::AdicionarMensagemHistorico(const std::string& numeroSerie, const std::string& tecnologia,
                                                     const std::string& origem, const std::string& mensagem,
                                                     const std::string& resultadoComando, int32_t codigoUsuario,
                                                     std::shared_ptr<void> conclusao, std::string identificadorEnvio) {
  {
    std::lock_guard g(SecaoCritica);
    fila_.push_back(TMensagemHistorico{numeroSerie, tecnologia, origem, mensagem, resultadoComando, codigoUsuario,
                                       std::move(conclusao), std::move(identificadorEnvio)});
    // Set under the same lock as the queue, so the count matches its contents. Acordar comes after
    // the lock is released, and the woken thread need not wait for it.
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

void TProcessarMensagens::Processar() {
  bool vazia;
  {
    std::lock_guard g(SecaoCritica);
    vazia = fila_.empty();
  }
  if (vazia) return;
  try {
    ProcessarMensagemHistorico();
  } catch (const std::exception& e) {
    // ProcessarMensagemHistorico deals with refused statements itself and lets connection errors
    // through, which must travel on to the caller. What is logged here comes from outside its try
    // block, such as the hand-over after the commit.
    if (ErroDeConexao(e)) throw;
    RegistrarErro("ProcessarMensagemHistorico", e);
  }
}

void TProcessarMensagens::ProcessarMensagemHistorico() {
  auto& log = LogProcessador();
  std::string passo = "Copiar Lista";
  auto etapa = [&](const char* s) {
    passo = s;
    log.AdicionarFmt("ProcessarMensagemHistorico: %s", false, stDebug, s);
  };
  etapa("Copiar Lista");
  std::vector<TMensagemHistorico> local;
  {
    std::lock_guard g(SecaoCritica);
    // The swap empties the queue in one short step, so callers are not held up by the database
    // work. From here local owns the acknowledgement handles, and whatever is still in it when the
    // function returns is released then.
    local.swap(fila_);
    QtdeNaFila = 0;
  }
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TMensagem>> saida;
  // Declared outside the try because the handler uses it to leave one message out of the requeue.
  size_t i = 0;
  try {
    etapa("Abrir Conexão");
    AbrirTransacao();
    if (!insercao_)
      insercao_ = std::make_unique<TComando>(
          Transacao(),
          "INSERT INTO MENSAGENS (CODIGOUSUARIO, CODIGOMOTORISTA, CODIGOPLANOVIAGEM, CODIGOVEICULO, NOME_OPERADOR, "
          "NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM, RESULTADO, IDENTIFICADOR_ENVIO) VALUES (:CODIGOUSUARIO, "
          ":CODIGOMOTORISTA, :CODIGOPLANOVIAGEM, :CODIGOVEICULO, :NOME_OPERADOR, :NOME_MOTORISTA, :DATAHORA, :ORIGEM, "
          ":MENSAGEM, :RESULTADO, :IDENTIFICADOR_ENVIO)");
    if (!envio_)
      envio_ = std::make_unique<TComando>(Transacao(),
                                          "SELECT FIRST 1 CODIGO FROM MENSAGENS WHERE IDENTIFICADOR_ENVIO = :ENVIO");
    if (!operador_)
      operador_ =
          std::make_unique<TComando>(Transacao(), "SELECT CODIGO, NOME FROM CONSULTA_USUARIOS WHERE CODIGO = :CODIGO");
    if (!veiculo_)
      veiculo_ = std::make_unique<TComando>(
          Transacao(),
          "SELECT FIRST 1 VD.CODIGOVEICULO, P.CODIGO AS CODIGOPLANO, P.CODIGOMOTORISTA, PA.DESCRICAO AS NOMEMOTORISTA "
          "FROM DISPOSITIVOS D "
          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.APAGADO = 'F' "
          "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.APAGADO = 'F' "
          "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
          "LEFT JOIN PLANOS P ON P.CODIGOVEICULO = VD.CODIGOVEICULO AND P.CODIGOPLANOSSTATUS = 2 "
          "LEFT JOIN PARCEIROS PA ON PA.CODIGO = P.CODIGOMOTORISTA "
          "WHERE D.APAGADO = 'F' AND D.NUMERO_SERIE = :NUMERO_SERIE AND T.IDENTIFICADOR = :TECNOLOGIA");
    for (; i < local.size(); ++i) {
      QtdeEmProcessamento = static_cast<int>(local.size() - i);
      const auto& m = local[i];
      auto r = std::make_unique<ServidorDataBase_Intf::TMensagem>();
      // Zero stands for no vehicle: it remains when the query gives no row, and the check below
      // then discards the message.
      r->CodigoVeiculo = 0;
      r->Origem = m.Origem;
      r->Mensagem = m.Mensagem;
      passo = "BuscarVeiculo";
      veiculo_->SetString("NUMERO_SERIE", m.NumeroSerie);
      veiculo_->SetString("TECNOLOGIA", m.Tecnologia);
      veiculo_->Executar();
      if (veiculo_->Proximo()) {
        r->CodigoVeiculo = veiculo_->Campo(0u).AsInteger();
        // Plan and driver come through left joins, so a vehicle without an active plan still gives
        // a row with nulls here. They become 0, which later means that the column is not bound. A
        // driver counts only together with a plan.
        r->CodigoPlanoViagem = veiculo_->Campo(1u).IsNull() ? 0 : veiculo_->Campo(1u).AsInteger();
        r->CodigoMotorista =
            veiculo_->Campo(1u).IsNull() || veiculo_->Campo(2u).IsNull() ? 0 : veiculo_->Campo(2u).AsInteger();
        r->NomeMotorista = veiculo_->Campo(3u).IsNull() ? std::string() : veiculo_->Campo(3u).AsString();
        veiculo_->Fechar();
      }
      log.AdicionarFmt("Complemento=NS[%s] Tecno[%s] User[%d] Origem[%s] Msg[%s]", false, stDebug, m.NumeroSerie,
                       m.Tecnologia, m.CodigoUsuario, m.Origem, m.Mensagem);
      if (r->CodigoVeiculo <= 0) {
        log.AdicionarFmt("Mensagem de [%s] Tecno[%s] sem veículo: descartada", false, stError, m.NumeroSerie,
                         m.Tecnologia);
        // The handle stays in local even for a discarded message: if a later step loses the
        // connection, this message is queued again and looked up anew.
        continue;
      }
      if (!m.IdentificadorEnvio.empty()) {
        // Same transaction as the insert: a copy later in this very cycle finds the row too.
        passo = "VerificandoEnvio";
        envio_->SetString("ENVIO", m.IdentificadorEnvio);
        envio_->Executar();
        const bool gravada = envio_->Proximo();
        envio_->Fechar();
        if (gravada) {
          ++repetidas_;
          log.AdicionarFmt("Mensagem de [%s] Tecno[%s] já gravada (envio %s): entregue de novo, descartada", false,
                           stWarning, m.NumeroSerie, m.Tecnologia, m.IdentificadorEnvio);
          continue;
        }
      }
      passo = "VerificandoVeiculo";
      // User, plan, driver and send identifier are bound only when present. Without this clearing,
      // a message lacking one of them would be stored with the value of the message before it.
      insercao_->LimparParametros();
      if (!m.IdentificadorEnvio.empty()) insercao_->SetString("IDENTIFICADOR_ENVIO", m.IdentificadorEnvio);
      insercao_->SetInteger("CODIGOVEICULO", r->CodigoVeiculo);
      if (r->CodigoPlanoViagem != 0) insercao_->SetInteger("CODIGOPLANOVIAGEM", r->CodigoPlanoViagem);
      // The company's local time, as every stored local time (the database host's clock is
      // another zone's).
      r->DataHora = plataforma::Agora();
      insercao_->SetDateTime("DATAHORA", r->DataHora);
      insercao_->SetString("ORIGEM", m.Origem);
      insercao_->SetString("MENSAGEM", m.Mensagem);
      insercao_->SetString("RESULTADO", m.ResultadoComando);
      if (r->CodigoMotorista != 0) {
        insercao_->SetInteger("CODIGOMOTORISTA", r->CodigoMotorista);
        insercao_->SetString("NOME_MOTORISTA", r->NomeMotorista);
      }
      // Code 0 means no operator. A code that finds no row is still stored, with the name left as
      // the new record had it.
      if (m.CodigoUsuario != 0) {
        operador_->SetInteger("CODIGO", m.CodigoUsuario);
        operador_->Executar();
        if (operador_->Proximo()) {
          r->NomeOperador = operador_->Campo(1u).AsString();
          operador_->Fechar();
        }
        insercao_->SetInteger("CODIGOUSUARIO", m.CodigoUsuario);
        insercao_->SetString("NOME_OPERADOR", r->NomeOperador);
      }
      r->Resultado = Resultado(m.ResultadoComando);
      insercao_->Executar();
      // Kept aside until the commit, so that a rollback leaves nothing announced that is not in
      // the table.
      saida.push_back(std::move(r));
    }
    etapa("Commitar");
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    QtdeEmProcessamento = 0;
    // Nothing of the cycle was committed: the messages go back ahead of the queue, unacknowledged;
    // one the table refuses is dropped (logged), so that it does not hold the others back.
    const bool conexao = ErroDeConexao(e);
    std::vector<TMensagemHistorico> volta;
    // With four messages and a refused insert at i = 2, messages 0, 1 and 3 go back, while 2 stays
    // in local and its handle is released on return. On a connection error all four go back.
    for (size_t k = 0; k < local.size(); ++k)
      if (conexao || k != i) volta.push_back(std::move(local[k]));
    {
      std::lock_guard g(SecaoCritica);
      // Messages that arrived during the cycle go behind the returned ones, which keeps the order
      // of arrival.
      volta.insert(volta.end(), std::make_move_iterator(fila_.begin()), std::make_move_iterator(fila_.end()));
      fila_.swap(volta);
      QtdeNaFila = static_cast<int>(fila_.size());
    }
    if (!conexao) {
      RegistrarErro("ProcessarMensagemHistorico." + passo, e);
      // Without this wake-up the returned messages could sit until the next arrival or the end of
      // the wait.
      Acordar();
      return;
    }
    throw;
  }
  QtdeEmProcessamento = 0;
  gravadas_ += saida.size();
  if (!saida.empty()) {
    log.AdicionarFmt("ProcessarMensagemHistorico: %s", false, stDebug, "EnviarMensagemDBClient");
    // The rows are already committed, so with no outlet registered they stay stored and are simply
    // not announced.
    if (auto cmd = Registro().CMD())
      for (const auto& r : saida) cmd->AdicionarMensagem(*r);
  }
}

}  // namespace dbd
