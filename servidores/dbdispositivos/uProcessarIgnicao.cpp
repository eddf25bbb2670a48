/*
 * Keeps the units' ignition, login, keypad, UBT and odometer calibration records in the database
 * in line with what the units report, and passes the resulting status on. Callers put records in
 * five queues, each with its own mutex, and Processar empties them one after another. The steps
 * share the unit list, which CarregarVeiculos replaces whole and mCache_ guards for readers on
 * other threads; no queue is touched before one load has succeeded. A lost connection is rethrown
 * after the rollback so that Processar can put the interrupted records back, while other database
 * errors are logged and the record is not retried.
 */
#include "servidores/dbdispositivos/uProcessarIgnicao.h"

#include <algorithm>
#include <cmath>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

using namespace plataforma::bd;

namespace {

// CarregarVeiculos reads the columns by position, so their order is a contract: 0 is the serial, 4
// the vehicle code, 9 the last connection, 10 to 15 the six sensors. A query given to
// DefinirSqlVeiculos must return the same sixteen in the same order. The LEFT JOINs keep units
// that have no vehicle or no sensor row.
constexpr const char* kSqlVeiculos =
    "SELECT D.NUMERO_SERIE, D.CODIGO, D.CONECTADO, D.STATUS_IGNICAO, VD.CODIGOVEICULO, D.VERSAO_FW, D.VERSAO_HW, "
    "D.VERSAO_FW_KEY, D.SERIAL_CHIP_GSM, D.DATAHORA_ULTIMACONEXAO, DSS.STATUS_SENSOR1, DSS.STATUS_SENSOR2, "
    "DSS.STATUS_SENSOR3, DSS.STATUS_SENSOR4, DSS.STATUS_SENSOR5, DSS.STATUS_SENSOR6 "
    "FROM DISPOSITIVOS D "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
    "LEFT JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
    "LEFT JOIN DISPOSITIVOS_STATUS_SENSORES DSS ON DSS.CODIGODISPOSITIVO = D.CODIGO "
    "WHERE D.APAGADO = 'F'";

// Turns a null column into an empty string, so a null sensor state and an empty one look the same
// in the cached list.
std::string Texto(const TCampo& c) { return c.IsNull() ? std::string() : c.AsString(); }

std::string Aparado(const std::string& s) { return Aparar(s); }

}  // namespace

TInfoLoginTeclado CopiarLoginTeclado(const std::string& numeroSerie, const std::string& tecnologia,
                                     const DBDispositivos_Intf::TLoginTeclado& i) {
  TInfoLoginTeclado l;
  l.NumeroSerie = numeroSerie;
  l.Tecnologia = tecnologia;
  l.Versao_FW = i.Versao_FW;
  l.Serial_Equipamento = i.Serial_Equipamento;
  l.Fuso_Horario = i.Fuso_Horario;
  l.Versao_Arvore_Macro = i.Versao_Arvore_Macro;
  l.Macro = i.Macro;
  l.Chat = i.Chat;
  l.Numerico = i.Numerico;
  l.Asterisco = i.Asterisco;
  l.BT_Visivel = i.BT_Visivel;
  l.BT_MacAddress = i.BT_MacAddress;
  l.KmCal = i.KmCal;
  l.Pulsos = i.Pulsos;
  l.Fator = i.Fator;
  return l;
}

TProcessarIgnicao::TProcessarIgnicao(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarIgnicao", std::move(contexto), tempoEspera) {}

// The thread has to end here and not in the base class: by the time the base destructor runs, the
// queues and the cache are destroyed and the overrides of this class can no longer be reached.
TProcessarIgnicao::~TProcessarIgnicao() { EncerrarThread(); }

// Only asks for the load; the next Processar carries it out, so a failure there is retried like
// that of any other reload.
void TProcessarIgnicao::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  recarregar_ = true;
}

void TProcessarIgnicao::AdicionarStatusIgnicao(TVeiculoIgnicao v) {
  std::lock_guard g(mStatus_);
  status_.push_back(std::move(v));
}

void TProcessarIgnicao::AdicionarVeiculoLogado(TVeiculoIgnicao v) {
  std::lock_guard g(mLogado_);
  logados_.push_back(std::move(v));
}

// Disconnections go through the same queue as the logins, so a unit that logs in and then drops is
// handled in that order. The versions, chip serial and IMEI are not filled in, which makes
// SetarVeiculoLogado keep the known ones.
void TProcessarIgnicao::DesconectarVeiculos(const std::vector<std::string>& numerosSerie,
                                            const std::string& tecnologia) {
  std::lock_guard g(mLogado_);
  for (const auto& ns : numerosSerie) {
    TVeiculoIgnicao v;
    v.NumeroSerie = ns;
    v.Tecnologia = tecnologia;
    v.Logado = false;
    logados_.push_back(std::move(v));
  }
}

void TProcessarIgnicao::AdicionarLoginTeclado(TInfoLoginTeclado l) {
  std::lock_guard g(mTeclado_);
  teclados_.push_back(std::move(l));
}

void TProcessarIgnicao::AdicionarLoginUBT(TInfoLoginTeclado l) {
  std::lock_guard g(mUBT_);
  ubts_.push_back(std::move(l));
}

// The request carries the message's completion token, held until the unit's calibration has been
// dealt with. Acordar comes after the inner block so that the worker does not wake up only to wait
// for this mutex. The other queues here do not wake the worker; their records wait for its next
// cycle.
void TProcessarIgnicao::AdicionarFatorCalibragem(const std::string& numeroSerie, std::shared_ptr<void> conclusao) {
  {
    std::lock_guard g(mCalibragem_);
    calibragens_.push_back({numeroSerie, std::move(conclusao)});
  }
  Acordar();
}

void TProcessarIgnicao::DefinirSaidaStatus(std::function<void(const ServidorDataBase_Intf::TStatusVeiculo&)> saida) {
  std::lock_guard g(mSaida_);
  saida_ = std::move(saida);
}

void TProcessarIgnicao::DefinirSqlVeiculos(std::string sql) {
  std::lock_guard g(mSql_);
  sqlVeiculos_ = std::move(sql);
}

// Returns a copy made under the lock, because the worker may change the entry or replace the whole
// list as soon as the lock is released.
std::optional<TVeiculoBaixaIgnicao> TProcessarIgnicao::Veiculo(const std::string& numeroSerie) {
  std::lock_guard g(mCache_);
  auto it = indice_.find(numeroSerie);
  if (it == indice_.end()) return std::nullopt;
  return lista_[it->second];
}

size_t TProcessarIgnicao::VeiculosEmCache() {
  std::lock_guard g(mCache_);
  return lista_.size();
}

// Takes no lock: it is for the worker, which is also the one that changes the list. The pointer
// leads into lista_ and is good until the next CarregarVeiculos, which Processar runs before it
// takes any record. An unknown serial gives nullptr.
TVeiculoBaixaIgnicao* TProcessarIgnicao::Buscar(const std::string& numeroSerie) {
  auto it = indice_.find(numeroSerie);
  return it == indice_.end() ? nullptr : &lista_[it->second];
}

// Builds the new list and index aside and swaps them in under the lock only after the commit, so
// readers see the old list or the new one, never a half-filled one. Returns false on an ordinary
// database error and throws on a lost connection; Processar sets the reload flag again in both
// cases.
bool TProcessarIgnicao::CarregarVeiculos() {
  std::string sql;
  {
    std::lock_guard g(mSql_);
    sql = sqlVeiculos_.empty() ? kSqlVeiculos : sqlVeiculos_;
  }
  std::vector<TVeiculoBaixaIgnicao> lista;
  std::unordered_map<std::string, size_t> indice;
  // Follows the progress of the load so that the logged error tells which stage failed.
  std::string passo = "Iniciar Transação";
  try {
    AbrirTransacao();
    passo = "Abrir";
    TComando q(Transacao(), sql);
    q.Executar();
    while (q.Proximo()) {
      TVeiculoBaixaIgnicao v;
      v.NumeroSerie = Texto(q.Campo(0u));
      v.CodigoDispositivo = q.Campo(1u).AsInteger();
      v.Conectado = Texto(q.Campo(2u)) == "T";
      v.StatusIgnicao = Texto(q.Campo(3u));
      // Code 0 stands for a unit without a vehicle; AtualizarStatusIgnicao tests for it before it
      // writes sensor history.
      v.CodigoVeiculo = q.Campo(4u).IsNull() ? 0 : q.Campo(4u).AsInteger();
      v.VersaoFW = Texto(q.Campo(5u));
      v.VersaoHW = Texto(q.Campo(6u));
      v.Versao_FW_KEY = Texto(q.Campo(7u));
      v.SerialChipGSM = Texto(q.Campo(8u));
      v.DataHoraBaixaHistorico = q.Campo(9u).IsNull() ? 0 : q.Campo(9u).AsDateTime();
      for (unsigned i = 0; i < 6; ++i) v.StatusSensor[i] = Texto(q.Campo(10u + i));
      // The index stores the position the row is about to take, so this must come before the
      // push_back, which also empties v. When a serial comes twice, say at positions 3 and 7, both
      // rows stay in the list but lookups find position 3, and VeiculosEmCache counts both.
      if (!indice.count(v.NumeroSerie)) indice.emplace(v.NumeroSerie, lista.size());
      lista.push_back(std::move(v));
    }
    LogProcessador().AdicionarFmt("Total de Veículos carregados: %d", false, stDebug, static_cast<int>(lista.size()));
    passo = "Commit";
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    // The rollback comes first, then a lost connection goes up to the caller; swallowing it here
    // would let the cycle go on to the queues with a dead connection.
    if (ErroDeConexao(e)) throw;
    // The previous list stays; the next cycle (a second later) tries again.
    ++cargasFalhas_;
    RegistrarErro("CarregarVeiculos [" + passo + "]", e);
    return false;
  }
  std::lock_guard g(mCache_);
  lista_ = std::move(lista);
  indice_ = std::move(indice);
  // Never goes back to false here: after the first good load, a failed reload leaves the worker
  // going on with the list it has.
  carregados_ = true;
  return true;
}

// Has the database delete old sensor history through a stored procedure that returns how many rows
// went. It is called with a SELECT but it changes data, so the commit is what makes the deletion
// last.
void TProcessarIgnicao::LimparSensores() {
  LogProcessador().Adicionar("Preparando para Limpar Sensores", false, {}, stDebug);
  try {
    AbrirTransacao();
    TComando q(Transacao(), "SELECT TOTAL FROM APAGAR_SENSORES_HISTORICO(:DIAS)");
    // At least one day is kept: a setting of 0 or -5 is sent as 1, while 30 is sent as 30.
    q.SetInteger("DIAS", std::max(1, ConfigPerifericos().DiasHistoricoSensores.load()));
    q.Executar();
    int total = 0;
    if (q.Proximo()) {
      total = q.Campo(0u).IsNull() ? 0 : q.Campo(0u).AsInteger();
      q.Fechar();
    }
    LogProcessador().AdicionarFmt("%.2d removidos HistoricoSensores", false, stError, total);
    Transacao().Commit();
    // Cleared only after the commit, so that a cleanup that fails is still pending in the next
    // cycle.
    limparSensores_ = false;
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    // The flag stays: the next cycle tries again.
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarIgnicao.LimparSensores", false);
    LogProcessador().AdicionarErroCritico(&e, "LimparSensores", false);
  }
}

// Sends the cached state of the unit to the output set by DefinirSaidaStatus or, when there is
// none, to the command processor. Errors are logged and go no further, since the callers have
// finished their database work by then and a failed notification must not disturb it. When neither
// destination exists the status is dropped.
void TProcessarIgnicao::InformarNovoStatus(const TVeiculoBaixaIgnicao& v, std::shared_ptr<void> conclusao) {
  try {
    ServidorDataBase_Intf::TStatusVeiculo s;
    s.CodigoVeiculo = v.CodigoVeiculo;
    s.CodigoAVL = v.CodigoDispositivo;
    s.Conectado = v.Conectado ? "T" : "F";
    s.Ignicao = v.StatusIgnicao;
    s.NumeroSerie = v.NumeroSerie;
    s.Tecnologia = "10";
    s.StatusSensor1 = v.StatusSensor[0];
    s.StatusSensor2 = v.StatusSensor[1];
    s.StatusSensor3 = v.StatusSensor[2];
    s.StatusSensor4 = v.StatusSensor[3];
    s.StatusSensor5 = v.StatusSensor[4];
    s.StatusSensor6 = v.StatusSensor[5];
    LogProcessador().AdicionarFmt("InformarNovoStatus.NovoStatus : %d", false, stDebug, v.CodigoVeiculo);
    std::function<void(const ServidorDataBase_Intf::TStatusVeiculo&)> saida;
    {
      // The function is copied under the lock and called outside it, so a slow output does not
      // hold up DefinirSaidaStatus, and an output that calls DefinirSaidaStatus itself does not
      // block on this mutex.
      std::lock_guard g(mSaida_);
      saida = saida_;
    }
    if (saida)
      saida(s);
    else if (auto cmd = Registro().CMD())
      cmd->ProcessarStatus(s, std::move(conclusao));
  } catch (const std::exception& e) {
    RegistrarErro("InformarNovoStatus", e);
  }
}

// Writes the ignition state and, for a unit with a vehicle, a sensor history row in one
// transaction, then sends the status on. The cache is changed before the database, so the
// notification carries the new state even when the write fails.
void TProcessarIgnicao::AtualizarStatusIgnicao(TVeiculoIgnicao& r) {
  TVeiculoBaixaIgnicao* v = Buscar(r.NumeroSerie);
  if (!v) {
    LogProcessador().Adicionar("Veiculo não encontrado: " + r.NumeroSerie, false, {}, stError);
    return;
  }
  // 0 gives "L", 1 gives "D" and every other value, such as 2 or -1, gives "I".
  const std::string letra = r.StatusIgnicao == 0 ? "L" : r.StatusIgnicao == 1 ? "D" : "I";
  try {
    {
      std::lock_guard g(mCache_);
      v->StatusIgnicao = letra;
    }
    AbrirTransacao();
    {
      TComando c(Transacao(),
                 "UPDATE DISPOSITIVOS SET STATUS_IGNICAO = :S, CONECTADO = 'T' WHERE APAGADO = 'F' AND NUMERO_SERIE = "
                 ":NS");
      c.SetString("S", letra);
      c.SetString("NS", r.NumeroSerie);
      c.Executar();
    }
    if (v->CodigoVeiculo != 0) {
      LogProcessador().Adicionar("StatusSensor: " + r.StatusSensor[0], false, {}, stDebug);
      // "A" in the first sensor: the unit sent no sensor states; the previous ones stay.
      if (r.StatusSensor[0] != "A") {
        {
          // The lock covers only the copy into the cache, not the database work that follows, so
          // readers of the list do not wait for the insert.
          std::lock_guard g(mCache_);
          for (int i = 0; i < 6; ++i) v->StatusSensor[i] = r.StatusSensor[i];
        }
        // A status delivered again lands on the history row it made the first time.
        TComando c(Transacao(),
                   "INSERT INTO DISPOSITIVOS_STATUS_SENSOR_HIST (CODIGODISPOSITIVO, CODIGOVEICULO, DATAHORA, "
                   "DATAHORA_GMT, STATUS_SENSOR1, STATUS_SENSOR2, STATUS_SENSOR3, STATUS_SENSOR4, STATUS_SENSOR5, "
                   "STATUS_SENSOR6) SELECT CAST(:D AS INTEGER), CAST(:V AS INTEGER), CAST(:DH AS TIMESTAMP), CAST(:DG "
                   "AS TIMESTAMP), CAST(:S1 AS VARCHAR(10)), CAST(:S2 AS VARCHAR(10)), CAST(:S3 AS VARCHAR(10)), "
                   "CAST(:S4 AS VARCHAR(10)), CAST(:S5 AS VARCHAR(10)), CAST(:S6 AS VARCHAR(10)) FROM RDB$DATABASE "
                   "WHERE NOT EXISTS (SELECT 1 FROM DISPOSITIVOS_STATUS_SENSOR_HIST H WHERE H.CODIGOVEICULO = :V AND "
                   "H.DATAHORA_GMT = :DG AND H.CODIGODISPOSITIVO = :D AND H.STATUS_SENSOR1 IS NOT DISTINCT FROM :S1 "
                   "AND H.STATUS_SENSOR2 IS NOT DISTINCT FROM :S2 AND H.STATUS_SENSOR3 IS NOT DISTINCT FROM :S3 AND "
                   "H.STATUS_SENSOR4 IS NOT DISTINCT FROM :S4 AND H.STATUS_SENSOR5 IS NOT DISTINCT FROM :S5 AND "
                   "H.STATUS_SENSOR6 IS NOT DISTINCT FROM :S6)");
        // RDB$DATABASE has exactly one row, so the statement inserts one row or, when an equal one
        // exists, none. IS NOT DISTINCT FROM treats two nulls as equal, where "=" would not match
        // them and would let a duplicate in. The casts are there because Firebird cannot tell the
        // type of a bare parameter in a select list.
        c.SetInteger("D", v->CodigoDispositivo);
        c.SetInteger("V", v->CodigoVeiculo);
        c.SetDateTime("DH", r.DataHora);
        c.SetDateTime("DG", r.DataHoraGMT);
        const char* nomes[6] = {"S1", "S2", "S3", "S4", "S5", "S6"};
        for (int i = 0; i < 6; ++i) c.SetString(nomes[i], r.StatusSensor[i]);
        c.Executar();
      }
    } else {
      LogProcessador().Adicionar("Não possui veículo associado!", false, {}, stDebug);
    }
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      // The status goes out at once although the database is lost, but without the completion
      // token: the record returns to the queue still holding it, and the retry hands it over. The
      // same status may therefore be sent twice.
      InformarNovoStatus(*v);
      throw;
    }
    // The cache already holds the state the database refused; reading the list again brings the
    // two back together.
    recarregar_ = true;
    RegistrarErro("AtualizarStatusIgnicao[" + r.NumeroSerie + "]", e);
  }
  InformarNovoStatus(*v, r.Conclusao);
}

// Records a login or a disconnection. The row is written only when the connected state differs
// from the cached one, so repeated logins cost no update, but the status is sent on in either
// case.
void TProcessarIgnicao::SetarVeiculoLogado(TVeiculoIgnicao& r) {
  TVeiculoBaixaIgnicao* v = Buscar(r.NumeroSerie);
  if (!v) {
    LogProcessador().Adicionar("Veiculo não encontrado: " + r.NumeroSerie, false, {}, stError);
    return;
  }
  std::string versaoAnterior;
  try {
    if (v->Conectado != r.Logado) {
      AbrirTransacao();
      LogProcessador().AdicionarFmt("Veiculo Encontrado: Cód:%d FW:%s HW:%s", false, stDebug, v->CodigoVeiculo,
                                    v->VersaoFW, v->VersaoHW);
      versaoAnterior = v->VersaoFW;
      TComando c(Transacao(),
                 "UPDATE DISPOSITIVOS SET CONECTADO = :C, VERSAO_FW = :FW, VERSAO_HW = :HW, SERIAL_CHIP_GSM = :GSM, "
                 "DATAHORA_ULTIMACONEXAO = :AGORA, IMEI = COALESCE(:IMEI, IMEI) WHERE CODIGO = :D");
      c.SetString("C", r.Logado ? "T" : "F");
      // An empty value means the unit did not report it, and the known one is written back. With
      // "h80" cached and an empty report, "h80" stays; the IMEI gets the same effect from
      // COALESCE, as it is not in the cache.
      c.SetString("FW", r.VersaoFW.empty() ? v->VersaoFW : r.VersaoFW);
      c.SetString("HW", r.VersaoHW.empty() ? v->VersaoHW : r.VersaoHW);
      c.SetString("GSM", r.SerialChipGSM.empty() ? v->SerialChipGSM : r.SerialChipGSM);
      if (r.Imei.empty())
        c.SetNull("IMEI");
      else
        c.SetString("IMEI", r.Imei);
      c.SetInteger("D", v->CodigoDispositivo);
      c.SetDateTime("AGORA", plataforma::Agora());
      c.Executar();
      Transacao().Commit();
      // The cache follows the commit, so a refused update leaves it as it was. The lock is held to
      // the end of this block and covers all four fields.
      std::lock_guard g(mCache_);
      v->Conectado = r.Logado;
      if (!r.VersaoFW.empty()) v->VersaoFW = r.VersaoFW;
      if (!r.VersaoHW.empty()) v->VersaoHW = r.VersaoHW;
      if (!r.SerialChipGSM.empty()) v->SerialChipGSM = r.SerialChipGSM;
    }
    if (Transacao().Ativa()) Transacao().Commit();
    const std::string nova = Aparado(r.VersaoFW);
    // The comparison uses the version saved before the cache took the new one; against v->VersaoFW
    // a change would no longer show. When the connected state did not change nothing was saved, so
    // any non-blank version is passed on.
    if (!nova.empty() && nova != versaoAnterior)
      if (auto est = Registro().Estatistico()) est->AtualizarVersaoFW(r.NumeroSerie, nova);
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    recarregar_ = true;
    RegistrarErro(fmt::format("SetarVeiculoLogado[{}, {}]", r.NumeroSerie, r.Logado ? "T" : "F"), e);
  }
  LogProcessador().AdicionarFmt("Informar Novo Status : %d", false, stDebug, v->CodigoVeiculo);
  if (v->CodigoDispositivo > 0) InformarNovoStatus(*v, r.Conclusao);
}

// Handles a keypad login that arrives under the serial of the tracking unit: the query starts from
// that unit and finds the device linked behind it. The delete, the update and the insert share one
// transaction, so a failure in the insert also brings back the settings row that was deleted.
void TProcessarIgnicao::LoginTeclado(const TInfoLoginTeclado& l) {
  std::string versaoKey;
  try {
    AbrirTransacao();
    TComando q(Transacao(),
               "SELECT FIRST 1 VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, VD.CODIGOAVLS, V.PLACA, D_AVL.MACADDRESS_BT, "
               "D_AVL.VERSAO_FW_KEY, D.CODIGOTIPODISPOSITIVO "
               "FROM DISPOSITIVOS D_AVL "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D_AVL.CODIGOTIPODISPOSITIVO "
               "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = :TEC "
               "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOAVLS = D_AVL.CODIGO AND VD.REMOVIDO = 'F' "
               "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
               "LEFT JOIN TIPOS_DISPOSITIVOS TDK ON TDK.CODIGO = D.CODIGOTIPODISPOSITIVO "
               "LEFT JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO "
               "WHERE D_AVL.APAGADO = 'F' AND D_AVL.NUMERO_SERIE = :NS AND VD.CODIGOAVLS <> 0 "
               // Readers behind the same unit are linked the same way: a keypad's link comes first, the
               // newest when the unit had its keypad replaced.
               "ORDER BY CASE WHEN TDK.IDENTIFICADOR = '10' THEN 0 ELSE 1 END, VD.CODIGO DESC");
    q.SetString("TEC", l.Tecnologia);
    q.SetString("NS", l.NumeroSerie);
    q.Executar();
    if (q.Proximo()) {
      const int32_t teclado = q.Campo(1u).AsInteger(), unidade = q.Campo(2u).AsInteger();
      // Both values are read before the update below overwrites them: the address may have to be
      // written back, and the key version decides after the commit whether the other workers are
      // told.
      const std::string macAtual = Aparado(Texto(q.Campo(4u)));
      versaoKey = Texto(q.Campo(5u));
      q.Fechar();
      {
        TComando d(Transacao(), "DELETE FROM DISPOSITIVOS_INCONFORMIDADES WHERE CODIGODISPOSITIVO = :D");
        d.SetInteger("D", teclado);
        d.Executar();
      }
      {
        const std::string mac = Aparado(l.BT_MacAddress);
        TComando u(Transacao(),
                   "UPDATE DISPOSITIVOS SET VERSAO_FW_KEY = :K, MACADDRESS_BT = :M WHERE CODIGO IN (:T, :U) AND "
                   "APAGADO = 'F'");
        u.SetString("K", Aparado(l.Versao_FW));
        // These two addresses are not stored; the one read from the unit's row is written instead.
        // With "0011AABBCCDD" stored and "000000000000" reported, both rows get "0011AABBCCDD".
        u.SetString("M", mac == "000000000000" || mac == "777777777777" ? macAtual : mac);
        // The keypad and its tracking unit get the same version and address, so the next login can
        // compare against the unit's row alone.
        u.SetInteger("T", teclado);
        u.SetInteger("U", unidade);
        u.Executar();
      }
      TComando i(Transacao(),
                 "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, SERIAL_EQUIPAMENTO, FUSO_HORARIO, "
                 "VERSAO_ARVORE_MACRO, MACRO, CHAT, NUMERICO, ASTERISCO, BT_VISIVEL, KMCAL, PULSOS, FATOR) VALUES "
                 "(:D, :SE, :FH, :VAM, :MA, :CH, :NU, :AS, :BT, :KM, :PU, :FA)");
      i.SetInteger("D", teclado);
      i.SetString("SE", l.Serial_Equipamento);
      i.SetInteger("FH", l.Fuso_Horario);
      i.SetInteger("VAM", l.Versao_Arvore_Macro);
      i.SetString("MA", l.Macro);
      i.SetString("CH", l.Chat);
      i.SetString("NU", l.Numerico);
      i.SetString("AS", l.Asterisco);
      i.SetString("BT", l.BT_Visivel);
      i.SetDouble("KM", l.KmCal);
      i.SetInteger("PU", l.Pulsos);
      i.SetDouble("FA", l.Fator);
      i.Executar();
    }
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    RegistrarErro("LoginTeclado [" + l.NumeroSerie + "]", e);
    return;
  }
  // Reached only after the commit, so the other workers never hear of a version that was rolled
  // back. When no link was found versaoKey is still empty, and any reported version is passed on.
  if (!l.Versao_FW.empty() && l.Versao_FW != versaoKey) {
    LogProcessador().Adicionar("AtualizarVersaoFW_Key:" + l.Versao_FW, false, {}, stDebug);
    if (auto est = Registro().Estatistico()) est->AtualizarVersaoFW_Key(l.NumeroSerie, l.Versao_FW);
    if (auto mac = Registro().MacrosInserirBaixa()) mac->AdicionarFirmwareTeclado(l.NumeroSerie, l.Versao_FW);
  }
}

// Keeps one row per serial with its version and serial number. The caller owns the map and the
// flag and passes the same ones for all logins of a step, so the table is read once however many
// logins there are, and not at all when no known unit logged in.
void TProcessarIgnicao::LoginUBT(const TInfoLoginTeclado& l,
                                 std::unordered_map<std::string, std::pair<std::string, std::string>>& ubt,
                                 bool& ubtLidos) {
  if (!Buscar(l.NumeroSerie)) return;  // only the known tracking units
  // Lowers only the letters A to Z, so "AB12" and "ab12" share one map key whatever the locale.
  auto minusculas = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  try {
    AbrirTransacao();
    if (!ubtLidos) {
      TComando q(Transacao(), "SELECT NUMERO_SERIE, VERSAO, SERIAL FROM DISPOSITIVOS_UBT");
      q.Executar();
      while (q.Proximo())
        ubt.emplace(minusculas(Texto(q.Campo(0u))), std::make_pair(Texto(q.Campo(1u)), Texto(q.Campo(2u))));
      // Set only after the whole table was read: if the read fails halfway, the next login reads
      // it again, and emplace leaves the entries already there as they are.
      ubtLidos = true;
    }
    const std::string chave = minusculas(l.NumeroSerie);
    auto it = ubt.find(chave);
    // Same version and same serial number: the commit only closes the transaction, and nothing is
    // written.
    if (it != ubt.end() && it->second.first == l.Versao_FW && it->second.second == l.Serial_Equipamento) {
      Transacao().Commit();
      return;
    }
    if (it != ubt.end()) {
      TComando u(Transacao(), "UPDATE DISPOSITIVOS_UBT SET VERSAO = :V, SERIAL = :S WHERE NUMERO_SERIE = :NS");
      u.SetString("V", l.Versao_FW);
      u.SetString("S", l.Serial_Equipamento);
      u.SetString("NS", l.NumeroSerie);
      u.Executar();
    } else {
      TComando i(Transacao(), "INSERT INTO DISPOSITIVOS_UBT (NUMERO_SERIE, VERSAO, SERIAL) VALUES (:NS, :V, :S)");
      i.SetString("NS", l.NumeroSerie);
      i.SetString("V", l.Versao_FW);
      i.SetString("S", l.Serial_Equipamento);
      i.Executar();
    }
    Transacao().Commit();
    // A second login of the same serial in this cycle updates the row just written.
    ubt[chave] = {l.Versao_FW, l.Serial_Equipamento};
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    RegistrarErro("LoginUBT [" + l.NumeroSerie + "]", e);
  }
}

// Resets the odometer calibration of a unit not yet marked as calibrated: it sets the mark,
// returns the vehicle's factor to 1 and adds an odometer row with zeros, all in one transaction.
// Since the mark is set, the same message delivered twice resets only once.
void TProcessarIgnicao::AtualizarFatorCalibragem(const std::string& numeroSerie) {
  LogProcessador().AdicionarFmt("AtualizarFatorCalibragem[%s]", false, stDebug, numeroSerie);
  int32_t dispositivo = 0, veiculo = 0;
  bool calibrado = true, achado = false;
  // This read is outside the try below, so any error in it goes up to Processar, which puts the
  // request back on a lost connection and drops it otherwise.
  AbrirTransacao();
  {
    TComando q(Transacao(),
               "SELECT D.CODIGO, D.HODOMETROCALIBRADO, VD.CODIGOVEICULO FROM DISPOSITIVOS D "
               "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' AND "
               "VD.CODIGOAVLS = 0 WHERE D.APAGADO = 'F' AND D.NUMERO_SERIE = :NS");
    q.SetString("NS", numeroSerie);
    q.Executar();
    if (q.Proximo()) {
      achado = true;
      dispositivo = q.Campo(0u).AsInteger();
      // The column holds 1 for a calibrated odometer; null or anything else is not calibrated.
      calibrado = !q.Campo(1u).IsNull() && q.Campo(1u).AsInteger() == 1;
      veiculo = q.Campo(2u).IsNull() ? 0 : q.Campo(2u).AsInteger();
      q.Fechar();
    }
  }
  // Nothing was written so far; the read's transaction ends here because the writes open their
  // own.
  Transacao().Rollback();
  if (!achado) {
    LogProcessador().Adicionar("Fator de calibragem não encontrado", false, {}, stError);
    return;
  }
  LogProcessador().AdicionarFmt("Verificando status calibração[%s]", false, stDebug, numeroSerie);
  // Already calibrated: no reset and no reload request to the data module.
  if (calibrado) return;
  try {
    AbrirTransacao();
    {
      TComando c(Transacao(), "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1 WHERE NUMERO_SERIE = :NS");
      c.SetString("NS", numeroSerie);
      c.Executar();
    }
    {
      TComando c(Transacao(),
                 "UPDATE VEICULOS_FATORCALIBRAGEM SET FATORCALIBRAGEM = 1, DATAHORA = :AGORA WHERE "
                 "CODIGOVEICULO IN (SELECT VD.CODIGOVEICULO FROM VEICULOS_DISPOSITIVOS VD JOIN VEICULOS V ON "
                 "V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' WHERE VD.CODIGODISPOSITIVO = :D AND VD.REMOVIDO = "
                 "'F')");
      c.SetInteger("D", dispositivo);
      c.SetDateTime("AGORA", plataforma::Agora());
      c.Executar();
    }
    {
      TComando c(Transacao(),
                 "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
                 "LONGITUDE, KM_ACUMULADO, HODOMETRO, PULSOS_ACUMULADOS, TIPO) VALUES (GEN_ID(GEN_VEICULOS_HODOMETRO, "
                 "1), :V, :D, :AGORA, 0, 0, NULL, 0, 0, NULL)");
      c.SetInteger("V", veiculo);
      c.SetInteger("D", dispositivo);
      c.SetDateTime("AGORA", plataforma::Agora());
      c.Executar();
    }
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarErroCritico(&e, "AtualizarFatorCalibragem[" + numeroSerie + "]", false);
  }
  ++recargasPedidas_;
  if (auto* dm = dmPrincipal()) dm->NotificarAtualizarVeiculos();
}

// One cycle: reload the list if asked, clean the sensor history if pending, then handle the queues
// in the order status, logins, keypads, UBT, calibrations. A queue is taken only when its turn
// comes, so an exception in one leaves the later ones untouched.
void TProcessarIgnicao::Processar() {
  // The flag is cleared before the load, not after it, so a reload asked for while the load is
  // running is kept for the next cycle. A failed load sets it again.
  if (recarregar_.exchange(false)) {
    LogProcessador().Adicionar("Atualizar Lista Veiculos", false, {}, stDebug);
    try {
      if (!CarregarVeiculos()) recarregar_ = true;
    } catch (...) {
      recarregar_ = true;
      throw;
    }
  }
  if (limparSensores_) LimparSensores();
  // Without a list loaded once an unknown serial cannot be told: the requests wait.
  if (!carregados_) return;
  // Takes the whole queue in one short lock, so callers can go on adding while the records are
  // worked through. The clear is needed because a moved-from container is not guaranteed to be
  // empty.
  auto tomar = [](std::mutex& m, auto& fila) {
    std::lock_guard g(m);
    auto r = std::move(fila);
    fila.clear();
    return r;
  };
  // What a lost database interrupts goes back ahead of what came meanwhile.
  auto status = tomar(mStatus_, status_);
  size_t i = 0;
  try {
    for (; i < status.size(); ++i, ++tratados_) AtualizarStatusIgnicao(status[i]);
  } catch (...) {
    std::lock_guard g(mStatus_);
    // i is the record that was interrupted: with five taken and a failure at i = 2, records 2, 3
    // and 4 go back and 0 and 1 are not repeated.
    DevolverAFrente(status_, status, i);
    throw;
  }
  auto logados = tomar(mLogado_, logados_);
  try {
    for (i = 0; i < logados.size(); ++i, ++tratados_) SetarVeiculoLogado(logados[i]);
  } catch (...) {
    std::lock_guard g(mLogado_);
    DevolverAFrente(logados_, logados, i);
    throw;
  }
  auto teclados = tomar(mTeclado_, teclados_);
  try {
    for (i = 0; i < teclados.size(); ++i, ++tratados_) LoginTeclado(teclados[i]);
  } catch (...) {
    std::lock_guard g(mTeclado_);
    DevolverAFrente(teclados_, teclados, i);
    throw;
  }
  auto ubts = tomar(mUBT_, ubts_);
  // Lives for this step only, so changes made to the table by others are seen in the next one.
  std::unordered_map<std::string, std::pair<std::string, std::string>> lidos;
  bool ubtLidos = false;
  try {
    for (i = 0; i < ubts.size(); ++i, ++tratados_) LoginUBT(ubts[i], lidos, ubtLidos);
  } catch (...) {
    std::lock_guard g(mUBT_);
    DevolverAFrente(ubts_, ubts, i);
    throw;
  }
  auto calibragens = tomar(mCalibragem_, calibragens_);
  try {
    for (i = 0; i < calibragens.size(); ++i, ++tratados_) {
      AtualizarFatorCalibragem(calibragens[i].NumeroSerie);
      calibragens[i].Conclusao.reset();  // committed, or refused for good: the message is done
    }
  } catch (const std::exception& e) {
    {
      std::lock_guard g(mCalibragem_);
      // A lost connection returns the current request too, while a refused one is skipped so that
      // it cannot block the queue. With five requests and a failure at i = 2, the first case
      // returns 2, 3 and 4, the second only 3 and 4, which wait for the next cycle.
      DevolverAFrente(calibragens_, calibragens, ErroDeConexao(e) ? i : i + 1);
    }
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    RegistrarErro("Processar.AtualizarFatorCalibragem", e);
  }
  if (Transacao().Ativa()) Transacao().Commit();
}

}  // namespace dbd
