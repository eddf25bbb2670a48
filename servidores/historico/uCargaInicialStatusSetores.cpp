/*
 * Runs the SQL that loads and updates sectors, statuses, history points and control rows, on a
 * connection and transaction that are either lent by the caller or opened on first use. The load
 * and update methods share one path: CriarConexao opens or joins the transaction, Comando hands
 * out a cached statement, rows go to a list, a struct or a callback, and Commit closes the level.
 * An error goes to Falhar, which logs, rolls back and rethrows. Calls nest on one counter, so each
 * successful CriarConexao needs its Commit, and only the outermost one commits.
 */
#include "servidores/historico/uCargaInicialStatusSetores.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "plataforma/bd/reconexao.h"

namespace alim {

using plataforma::bd::EBancoDados;
using plataforma::bd::TComando;
using ServidorTramix_Intf::HistoricoTramix_dbDisp;

namespace {
std::string Texto(const TComando& c, const char* nome) { return c.Campo(nome).AsString(); }
TDateTime Data(const TComando& c, const char* nome) { return c.Campo(nome).AsDateTime(); }
void DataOuNulo(TComando& c, const char* nome, TDateTime v) {
  // A time never set is stored as NULL, not as the date-time origin.
  if (v > 0)
    c.SetDateTime(nome, v);
  else
    c.SetNull(nome);
}
}  // namespace

// Nothing is opened here: the connection waits for the first CriarConexao. A given banco or
// compartilhada is borrowed, not owned, so it has to outlive this object.
TCargaInicialStatusSetores::TCargaInicialStatusSetores(TNorvaleLogger* log, plataforma::bd::TBancoDados* banco,
                                                       std::string numeroSerie, int32_t codigoVeiculo,
                                                       const dbd::TConfigBanco* config,
                                                       plataforma::bd::TTransacao* compartilhada)
    : log_(log),
      banco_(banco),
      numeroSerie_(std::move(numeroSerie)),
      codigoVeiculo_(codigoVeiculo),
      compartilhada_(compartilhada) {
  // The settings are copied, so the caller's config may go away afterwards. They are needed only
  // when no banco was lent; with neither, CriarConexao throws.
  if (config) {
    config_ = *config;
    temConfig_ = true;
  }
}

// Work not yet committed on the object's own transaction is lost here. A shared transaction is
// left as it is, since it may hold the work of other vehicles. Errors are logged and swallowed
// because an exception leaving a destructor would end the program.
TCargaInicialStatusSetores::~TCargaInicialStatusSetores() {
  try {
    Depurar(Log(),
            [&] { return std::string(fmt::sprintf("Finalizando TConexaoBD [%s, %d]", numeroSerie_, codigoVeiculo_)); });
    dbd::ReverterTransacao(transacao_.get());
    // The order follows the dependencies: statements were prepared on the transaction and the
    // transaction was made on the connection, so they go first and the connection last.
    EsquecerTransacao();
    bancoProprio_.reset();
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TCargaInicialStatusSetores.Destroy", false);
  }
}

// Statements are cached by their exact SQL text, so a text that differs by one space is prepared
// separately. CriarConexao must have run before, because a new statement is built on the current
// transaction. The reference holds until the cache is cleared by EsquecerTransacao or
// TratarErroConexao. If preparing throws, the entry stays empty and the next call tries again.
TComando& TCargaInicialStatusSetores::Comando(const std::string& sql) {
  auto& c = comandos_[sql];
  if (!c) c = std::make_unique<TComando>(*Tra(), sql);
  return *c;
}

// The cache is emptied before the transaction goes, as its statements were built on it. The next
// CriarConexao then makes a new transaction and each statement is prepared again on demand.
void TCargaInicialStatusSetores::EsquecerTransacao() {
  comandos_.clear();
  transacao_.reset();
}

// The lent connection wins over the own one. Without a lent one, CriarConexao must already have
// created bancoProprio_, otherwise a null pointer is dereferenced.
plataforma::bd::TBancoDados& TCargaInicialStatusSetores::Banco() {
  if (banco_) return *banco_;
  return *bancoProprio_;
}

// Opens what is still lacking and enters one transaction level. The caller's passo is overwritten
// on the way, so that a failure in here is logged with the exact stage it reached.
void TCargaInicialStatusSetores::CriarConexao(std::string& passo) {
  if (!banco_ && !bancoProprio_) {
    passo = "Criando Conexão com o BD";
    if (!temConfig_) throw Exception("Sem conexão com o banco de dados");
    bancoProprio_ = dbd::CriarDatabase(config_, log_);
  }
  if (!Tra()) {
    passo = "Criando Transação";
    transacao_ = dbd::CriarConexao(Banco());  // made started
    niveis_ = 1;
    return;
  }
  // Joins the open transaction instead of starting another. For example, if the callback of
  // BuscarSetoresRealizadosAbertos (level 1) calls CargaInicialSetoresColeta, the level goes to 2,
  // the inner Commit brings it back to 1 without committing, and the outer Commit commits and
  // leaves 0. A shared transaction may already be active at level 0, because others use it too.
  if (Tra()->Ativa() && (niveis_ > 0 || compartilhada_)) {
    passo = "Transação já existente";
    ++niveis_;
  } else {
    passo = "Iniciando Transação";
    // Restarting the same transaction object after a commit, rather than making a new one, is what
    // lets the cached statements outlive each commit.
    if (!Tra()->Ativa()) Tra()->Iniciar();
    niveis_ = 1;
  }
}

// Leaves one level and commits only when it is the outermost one. At level 0, as after a rollback,
// it does nothing.
void TCargaInicialStatusSetores::Commit() {
  // A shared transaction is the worker's to commit.
  if (niveis_ == 1 && !compartilhada_ && transacao_ && transacao_->Ativa()) transacao_->Commit();
  if (niveis_ > 0) --niveis_;
}

// Commits the object's own transaction whatever the nesting depth. The Commit calls still due from
// outer levels then find level 0 and do nothing.
void TCargaInicialStatusSetores::ConfirmarTodas() {
  if (!compartilhada_ && transacao_ && transacao_->Ativa()) transacao_->Commit();
  niveis_ = 0;
}

// Passes a plain exception that matches none of the error cases, so only the cached statements and
// the pending work are dropped; the connection and the transaction object stay for the next call.
void TCargaInicialStatusSetores::Rollback() { TratarErroConexao("Rollback", Exception("Rollback")); }

// Undoes the whole transaction, not just the failing level, and then decides how much to throw
// away: nothing more, the transaction, or the connection as well. What is dropped here is rebuilt
// by the next CriarConexao.
void TCargaInicialStatusSetores::TratarErroConexao(const std::string& passo, const std::exception& e) {
  // A statement may have been left with an open cursor: all are prepared again.
  comandos_.clear();
  dbd::ReverterTransacao(Tra());
  // The work of the outer levels was rolled back too. With the level at 0, an outer method that
  // swallowed the error and went on to its Commit would commit nothing.
  niveis_ = 0;
  const bool erroBanco = dynamic_cast<const EBancoDados*>(&e) != nullptr;
  if (passo.find("CriarConexao") != std::string::npos || erroBanco) {
    if (bancoProprio_) {
      Depurar(Log(), [&] { return std::string("Removendo conexões e transação"); });
      EsquecerTransacao();
      // Only a lost connection costs the reconnect; after any other database error, such as a
      // rejected statement, the connection is kept and just the transaction is made anew.
      if (plataforma::bd::ErroDeConexao(e)) bancoProprio_.reset();
    } else {
      // The worker's connection is the worker's to rebuild (it sees the same error).
      Depurar(Log(), [&] { return std::string("Interrompendo conexão e Removendo transação"); });
      EsquecerTransacao();
    }
  } else if (std::string(e.what()).find("Invalid transaction handle") != std::string::npos) {
    Depurar(Log(), [&] { return std::string("Removendo transações"); });
    EsquecerTransacao();
  }
}

// Common end of the catch blocks: logs the error with serial number, vehicle and step, then cleans
// up. It must be called from inside a catch block, since the bare throw at the end rethrows the
// exception being handled and would terminate the program if there were none.
void TCargaInicialStatusSetores::Falhar(const std::string& prefixo, const std::string& passo, const std::exception& e) {
  const std::string onde = fmt::sprintf("[NS:%s | V:%d] %s", numeroSerie_, codigoVeiculo_, passo);
  Log().AdicionarErroCritico(&e, prefixo + onde, false);
  TratarErroConexao(passo, e);
  throw;
}

// Builds the WHERE clause from up to two conditions. With both, the result is "WHERE CODIGOVEICULO
// = :CODIGOVEICULO AND DATAHORA_INICIO = :DATAHORA_INICIO"; with neither it is empty and the query
// covers every vehicle. The start time is matched exactly, not as a lower bound.
std::string TCargaInicialStatusSetores::MontarFiltro(bool porVeiculo, int32_t codigoVeiculo, TDateTime inicio) {
  std::string f;
  // The vehicle is a bound parameter like every other value.
  (void)codigoVeiculo;
  if (porVeiculo) f = "CODIGOVEICULO = :CODIGOVEICULO";
  if (inicio > 0) f = fmt::sprintf("%s DATAHORA_INICIO = :DATAHORA_INICIO", f.empty() ? f : f + " AND");
  if (!f.empty()) f = "WHERE " + f;
  return f;
}

// Makes sure the vehicle has its control row. MATCHING finds an existing row by vehicle, so a
// repeated call adds no second one and leaves its other columns, such as the last point sent,
// unchanged.
void TCargaInicialStatusSetores::InicializarControleVeiculo() {
  // In each method passo names the step under way, so the catch block can report where it failed;
  // it has to be set before the step, not after.
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "CriarQuery";
    TComando& q = Comando(
        "UPDATE OR INSERT INTO SETORES_REALIZADOS_CONTROLE_VEI (CODIGOVEICULO)   VALUES (:CODIGOVEICULO)   "
        "MATCHING (CODIGOVEICULO)");
    passo = "Parametrizar";
    q.SetInteger("CODIGOVEICULO", codigoVeiculo_);
    passo = "Executar";
    q.Executar();
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar(fmt::sprintf("InicializarControleVeiculo [%d] >> [%s]", codigoVeiculo_, passo), passo, e);
  }
}

void TCargaInicialStatusSetores::MarcarReprocessamento(int64_t setorRealizado) {
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "CriarQuery";
    TComando& q = Comando("UPDATE SETORES_REALIZADOS  SET PROCESSADO = 'R'  WHERE CODIGO = :CODIGO_SETOR_REALIZADO");
    q.SetInt64("CODIGO_SETOR_REALIZADO", setorRealizado);
    passo = "Executar";
    q.Executar();
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar(fmt::sprintf("TCargaInicialStatusSetores.MarcarReprocessamento sr[%d] >> %s", setorRealizado, passo), passo,
           e);
  }
}

// Writes all four columns on every call, so the caller passes the full state: a time of 0 replaces
// a stored one with NULL. The row must already exist, because an UPDATE that matches nothing
// raises no error.
void TCargaInicialStatusSetores::FinalizarControle(int64_t setorRealizado, bool emColeta, bool processado,
                                                   TDateTime ultimoStatus, TDateTime ultimoHistorico) {
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "CriarQuery";
    TComando& q = Comando(
        "UPDATE SETORES_REALIZADOS_CONTROLE  SET DATAHORA_GMT_HISTORICO = :DATAHORA_GMT_HISTORICO,  "
        "DATAHORA_GMT_STATUS_MOBILE = :DATAHORA_GMT_STATUS_MOBILE,  EM_COLETA = :EM_COLETA,  PROCESSADO = "
        ":PROCESSADO  WHERE CODIGO_SETORES_REALIZADOS = :CODIGO_SETORES_REALIZADOS");
    passo = "Parametrizar";
    DataOuNulo(q, "DATAHORA_GMT_HISTORICO", ultimoHistorico);
    DataOuNulo(q, "DATAHORA_GMT_STATUS_MOBILE", ultimoStatus);
    q.SetString("EM_COLETA", emColeta ? "T" : "F");
    q.SetString("PROCESSADO", processado ? "T" : "F");
    q.SetInt64("CODIGO_SETORES_REALIZADOS", setorRealizado);
    passo = "Executar";
    q.Executar();
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("TCargaInicialStatusSetores.FinalizarControle >> ", passo, e);
  }
}

// Records the last point sent. The key is the control row's own code, as CargaInicialControle
// loads it into Codigo, not the vehicle's code. Under a shared transaction the new point counts
// only once the worker commits.
void TCargaInicialStatusSetores::AtualizarEnvioUltimoHistorico(int32_t codigoControle, int64_t codigoUltimoHistorico,
                                                               TDateTime envio) {
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "CriarQuery";
    TComando& q = Comando(
        "UPDATE SETORES_REALIZADOS_CONTROLE_VEI  SET CODIGOULTIMO_HISTORICO = :CODIGOULTIMO_HISTORICO,  "
        "DATAHORA_ULTIMOENVIO = :DATAHORA_ULTIMOENVIO  WHERE CODIGO = :CODIGO");
    passo = "Parametrizar";
    q.SetInt64("CODIGOULTIMO_HISTORICO", codigoUltimoHistorico);
    DataOuNulo(q, "DATAHORA_ULTIMOENVIO", envio);
    q.SetInteger("CODIGO", codigoControle);
    passo = "Executar";
    q.Executar();
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("TCargaInicialStatusSetores.AtualizarEnvioUltimoHistorico >> ", passo, e);
  }
}

// Returns the collections of one sector in code order, or an empty list if it has none. A failure
// rethrows, so the caller never gets a partly filled list.
std::vector<TSetorColeta> TCargaInicialStatusSetores::CargaInicialSetoresColeta(int64_t setorRealizado) {
  std::string passo = "CriarConexao";
  std::vector<TSetorColeta> r;
  try {
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        " SELECT  SC.CODIGO  , SC.DATAHORA_INICIO  , SC.DATAHORA_FIM  , SC.DATAHORA_HISTORICO  , "
        "SC.PROCESSADO  FROM SETORES_COLETA SC  WHERE SC.CODIGOSETORREALIZADO = :CODIGOSETORREALIZADO  ORDER "
        "BY 1");
    q.SetInt64("CODIGOSETORREALIZADO", setorRealizado);
    passo = "Abrir DataSet";
    q.Executar();
    while (q.Proximo()) {
      TSetorColeta c;
      c.Codigo = q.Campo("CODIGO").AsInt64();
      c.DataInicio = Data(q, "DATAHORA_INICIO");
      c.DataFim = Data(q, "DATAHORA_FIM");
      c.DataHistorico = Data(q, "DATAHORA_HISTORICO");
      r.push_back(c);
    }
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("CargaInicialSetoresColeta >> ", passo, e);
  }
  return r;
}

// Calls linha once per row, not once per status: a status with several flags comes in several
// consecutive rows with the same code. One without a valid flag still comes once, because the
// APAGADO test sits in the join and not in a WHERE. The callback runs with the cursor open, and an
// exception from it rolls back the transaction.
void TCargaInicialStatusSetores::CargaInicialStatusSetores(const std::function<void(const TLinhaStatusSetor&)>& linha) {
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        " SELECT OSS.CODIGO,    OSS.FINALIZA_SETOR,    OSS.INICIA_COLETA,    OSS.INICIA_SETOR,    "
        "FTP.IDENTIFICADOR  FROM OPERACOES_STATUS_SETORES OSS  LEFT JOIN FLAGS_STATUS FS ON FS.CODIGO_STATUS = "
        "OSS.CODIGO AND FS.APAGADO = 'F'  LEFT JOIN FLAGS_TECNOLOGIA FT ON FT.CODIGO = FS.CODIGO_FLAG  LEFT "
        "JOIN FLAGS_TIPOS FTP ON FTP.CODIGO = FT.TIPO  ORDER BY OSS.CODIGO ");
    passo = "Abrir DataSet";
    q.Executar();
    passo = "Calculando total Status Cadastrados";
    while (q.Proximo()) {
      TLinhaStatusSetor l;
      l.Codigo = q.Campo("CODIGO").AsInteger();
      l.FinalizaSetor = Texto(q, "FINALIZA_SETOR");
      l.IniciaColeta = Texto(q, "INICIA_COLETA");
      l.IniciaSetor = Texto(q, "INICIA_SETOR");
      l.Identificador = Texto(q, "IDENTIFICADOR");
      linha(l);
    }
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("CargaInicialStatusSetores >> ", passo, e);
  }
}

// Fills s from the vehicle's control row and the history point it refers to. Without a row, s
// keeps the values it came with. The LEFT JOIN keeps a vehicle that has no last point yet, while
// the INNER JOIN leaves out one that is not in VEICULOS.
void TCargaInicialStatusSetores::CargaInicialControle(TControleVeiculo& s) {
  std::string passo = "CriarConexao";
  try {
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        "SELECT SRCV.CODIGO  , SRCV.CODIGOVEICULO  , RH.CODIGODISPOSITIVO CODIGODIPOSITIVO_AVL  , "
        "V.CODIGOEMPRESA  , SRCV.CODIGOULTIMO_HISTORICO  , RH.DATAHORA_GMT  , RH.DATAHORA  , "
        "SRCV.DATAHORA_ULTIMOENVIO  , RH.SEQUENCIAL_CONTROLE_VEICULO  FROM SETORES_REALIZADOS_CONTROLE_VEI SRCV  "
        "LEFT JOIN RASTREAMENTO_HISTORICO RH ON SRCV.CODIGOULTIMO_HISTORICO = RH.CODIGO  INNER JOIN VEICULOS V "
        "ON V.CODIGO = SRCV.CODIGOVEICULO  WHERE SRCV.CODIGOVEICULO = :CODIGOVEICULO");
    q.SetInteger("CODIGOVEICULO", codigoVeiculo_);
    passo = "Abrir DataSet";
    q.Executar();
    int n = 0;
    while (q.Proximo()) {
      ++n;
      s.Codigo = q.Campo("CODIGO").AsInteger();
      // The column name is the alias as spelt in the SELECT; the two must be changed together.
      s.CodigoDispositivoAVL = q.Campo("CODIGODIPOSITIVO_AVL").AsInteger();
      s.CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
      s.CodigoUltimoHistorico = q.Campo("CODIGOULTIMO_HISTORICO").AsInt64();
      s.DataHoraGMT = Data(q, "DATAHORA_GMT");
      s.DataHora = Data(q, "DATAHORA");
      s.DataHoraUltimoEnvio = Data(q, "DATAHORA_ULTIMOENVIO");
      s.SequencialControleVeiculo = q.Campo("SEQUENCIAL_CONTROLE_VEICULO").AsInteger();
    }
    Depurar(Log(), [&] { return std::string(fmt::sprintf("CargaInicialControle %s: %d", passo, n)); });
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar(fmt::sprintf("TCargaInicialStatusSetores.CargaInicialControle [%d] >> %s", codigoVeiculo_, passo), passo, e);
  }
}

// Hands each open sector to linha in order of start time and returns how many there were. The
// callback may call other methods of this object, whose levels nest inside this one, but not this
// method with the same filter: that would execute again the cached statement still being read.
int TCargaInicialStatusSetores::BuscarSetoresRealizadosAbertos(
    bool porVeiculo, TDateTime inicio, const std::function<void(const TLinhaSetorRealizado&)>& linha) {
  std::string passo = "CriarConexao";
  int n = 0;
  try {
    CriarConexao(passo);
    Depurar(Log(), [&] {
      return std::string(fmt::sprintf("BuscarSetoresRealizadosAbertos: Montando Consulta PerVeiculo [%s]",
                                      porVeiculo ? "True" : "False"));
    });
    passo = "Criando DataSet";
    TComando& q = Comando(
        " SELECT DISTINCT      CODIGOREALIZADO      , EM_COLETA      , CODIGOSETOR      , CONTROLE      , "
        "CODIGODISPOSITIVO_MOBILE      , DATAHORA_GMT_HISTORICO      , DATAHORA_GMT_STATUS_MOBILE      , "
        "CODIGOVEICULO      , PLACA      , IDENTIFICADOR_VEICULO      , NUMERO_SERIE      , CODIGOEMPRESA      , "
        "CODIGODISPOSITIVO      , DATA_EXECUCAO      , DATAHORA_INICIO      , DATAHORA_FIM      , "
        "CHAVE_ESTRANGEIRA      , APELIDO   FROM SETOR_REALIZADO_CONTROLE_ATIVO " +
        MontarFiltro(porVeiculo, codigoVeiculo_, inicio) + " ORDER BY DATAHORA_INICIO");
    // The same two conditions as in MontarFiltro, so that exactly the parameters present in the
    // text are set.
    if (porVeiculo) q.SetInteger("CODIGOVEICULO", codigoVeiculo_);
    if (inicio > 0) {
      passo = "Verifica se houve parametrização";
      Depurar(Log(), [&] { return std::string("BuscarSetoresRealizadosAbertos: Parametrizando Horario Incio"); });
      q.SetDateTime("DATAHORA_INICIO", inicio);
    }
    passo = "Abrindo DataSet";
    q.Executar();
    passo = "Calculando total de setores";
    while (q.Proximo()) {
      ++n;
      TLinhaSetorRealizado l;
      l.CodigoRealizado = q.Campo("CODIGOREALIZADO").AsInt64();
      l.EmColeta = Texto(q, "EM_COLETA");
      l.CodigoSetor = q.Campo("CODIGOSETOR").AsInteger();
      l.Controle = Texto(q, "CONTROLE");
      l.CodigoDispositivoMobile = q.Campo("CODIGODISPOSITIVO_MOBILE").AsInteger();
      l.DataHoraGMTHistorico = Data(q, "DATAHORA_GMT_HISTORICO");
      l.DataHoraGMTStatusMobile = Data(q, "DATAHORA_GMT_STATUS_MOBILE");
      l.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      l.Placa = Texto(q, "PLACA");
      l.IdentificadorVeiculo = Texto(q, "IDENTIFICADOR_VEICULO");
      l.NumeroSerie = Texto(q, "NUMERO_SERIE");
      l.CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
      l.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      l.DataExecucao = Data(q, "DATA_EXECUCAO");
      l.DataHoraInicio = Data(q, "DATAHORA_INICIO");
      l.DataHoraFim = Data(q, "DATAHORA_FIM");
      l.ChaveEstrangeira = Texto(q, "CHAVE_ESTRANGEIRA");
      l.Apelido = Texto(q, "APELIDO");
      linha(l);
    }
    Depurar(Log(), [&] { return std::string(fmt::sprintf("BuscarSetoresRealizadosAbertos: %d", n)); });
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("TCargaInicialStatusSetores.BuscarSetoresRealizadosAbertos >> ", passo, e);
  }
  return n;
}

// Lists the vehicles that have open sectors, whichever they are: unlike the other loads, it does
// not look at this object's own vehicle.
std::vector<TNotificacaoSetorRealizadoHistoricos> TCargaInicialStatusSetores::CargaInicialSetoresRealizadosAbertos() {
  std::string passo = "CriarConexao";
  std::vector<TNotificacaoSetorRealizadoHistoricos> r;
  try {
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        "SELECT DISTINCT     CODIGOVEICULO, NUMERO_SERIE   FROM SETOR_REALIZADO_CONTROLE_ATIVO A  ORDER BY "
        "A.DATAHORA_INICIO ");
    passo = "Abrir DataSet";
    q.Executar();
    while (q.Proximo()) {
      TNotificacaoSetorRealizadoHistoricos n;
      n.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      n.NumeroSerie = Texto(q, "NUMERO_SERIE");
      r.push_back(std::move(n));
    }
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("CargaInicialSetoresRealizadosAbertos >> ", passo, e);
  }
  return r;
}

// Loads the vehicle's points, oldest first by GMT time, from a stored procedure that takes the
// vehicle and the start time. The caller owns the returned points.
std::vector<std::unique_ptr<HistoricoTramix_dbDisp>> TCargaInicialStatusSetores::CargaInicialHistorico(
    TDateTime desde) {
  std::string passo = "CriarConexao";
  std::vector<std::unique_ptr<HistoricoTramix_dbDisp>> r;
  try {
    // Taken once, before the query, so that all points of one load carry the same generation time.
    const TDateTime leitura = plataforma::Agora();
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        "SELECT CODIGO   , DATAHORA   , DATAHORA_GMT   , LATITUDE   , LONGITUDE   , VELOCIDADE   , HODOMETRO   "
        ", HODOMETRO_SOBRA   , INFOSETOR   , TRENA   , ABERTURA_PORTA   , FECHAMENTO_PORTA   , EM_COLETA   , "
        "SEQUENCIAL_CONTROLE_VEICULO   FROM SETORES_REALIZADOS_HISTORICO(:CODIGOVEICULO, :DATA_INI)   ORDER BY "
        "DATAHORA_GMT");
    passo = "Parametrizar";
    q.SetInteger("CODIGOVEICULO", codigoVeiculo_);
    q.SetDateTime("DATA_INI", desde);
    passo = "Abrir DataSet";
    q.Executar();
    while (q.Proximo()) {
      auto p = std::make_unique<HistoricoTramix_dbDisp>();
      p->Codigo = q.Campo("CODIGO").AsInt64();
      p->DataHora = Data(q, "DATAHORA");
      p->DataHoraGMT = Data(q, "DATAHORA_GMT");
      p->Latitude = q.Campo("LATITUDE").AsInteger();
      p->Longitude = q.Campo("LONGITUDE").AsInteger();
      p->Velocidade = q.Campo("VELOCIDADE").AsInteger();
      p->AberturaPorta = Texto(q, "ABERTURA_PORTA");
      p->FechamentoPorta = Texto(q, "FECHAMENTO_PORTA");
      p->Hodometro = q.Campo("HODOMETRO").AsInteger();
      p->HodometroSobra = q.Campo("HODOMETRO_SOBRA").AsInteger();
      p->SequencialControleVeiculo = q.Campo("SEQUENCIAL_CONTROLE_VEICULO").AsInteger();
      p->EmColeta = Texto(q, "EM_COLETA");
      p->Trena = q.Campo("TRENA").AsInteger();
      p->DataHoraGeracao = leitura;
      r.push_back(std::move(p));
    }
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("CargaInicialHistorico: ", passo, e);
  }
  return r;
}

// Looks up the vehicle's position recorded at exactly the given local time; a point even one
// second away is not found. Only times, position and InfoSetor of ponto are changed.
void TCargaInicialStatusSetores::BuscarReferenciaHistorico(HistoricoTramix_dbDisp& ponto, TDateTime local) {
  std::string passo = "CriarConexao";
  try {
    Depurar(Log(), [&] {
      return std::string(fmt::sprintf("Montando Consulta PontoAnteriorApontamento [%s]",
                                      plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", local)));
    });
    CriarConexao(passo);
    passo = "Criando DataSet";
    TComando& q = Comando(
        " SELECT TR.DATAHORA   , TR.DATAHORA_GMT   , TR.LATITUDE   , TR.LONGITUDE  FROM TABELAS_REPOSITORIO TR  "
        "WHERE TR.CODIGOVEICULO = :CODIGOVEICULO  AND TR.DATAHORA = :DATAHORA");
    q.SetInteger("CODIGOVEICULO", codigoVeiculo_);
    q.SetDateTime("DATAHORA", local);
    passo = "Abrir DataSet";
    q.Executar();
    if (q.Proximo()) {
      ponto.DataHora = Data(q, "DATAHORA");
      ponto.DataHoraGMT = Data(q, "DATAHORA_GMT");
      ponto.Latitude = q.Campo("LATITUDE").AsInteger();
      ponto.Longitude = q.Campo("LONGITUDE").AsInteger();
      // Only the first row is used, so the cursor is closed by hand; otherwise it would stay open
      // on the cached statement.
      q.Fechar();
    } else {
      // Zero times and coordinates tell the caller that nothing was found, and clear whatever
      // ponto held before.
      ponto.DataHora = ponto.DataHoraGMT = 0;
      ponto.Latitude = ponto.Longitude = 0;
    }
    // Set whether or not a position was found, so it cannot serve as a sign of success.
    ponto.InfoSetor = "A";
    passo = "Commit";
    Commit();
  } catch (const std::exception& e) {
    Falhar("BuscarReferenciaHistorico >> ", passo, e);
  }
}

}  // namespace alim
