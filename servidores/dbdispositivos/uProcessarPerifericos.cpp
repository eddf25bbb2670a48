/*
 * Runs the work shared by the peripheral workers: a vehicle list held in memory and indexed by
 * serial, and three queues for firmware reports, configuration checks and event batches. Callers
 * append under a lock per queue and wake the thread; Processar reloads the list when asked, then
 * serves firmware, checks and batches in that order. A batch is accepted only if it continues the
 * unit's packet sequence, is forced or belongs to a replicated unit, and its events commit
 * together with the new last packet. Otherwise a download is requested. The registry at the end
 * holds the running workers and creates the driver-list worker on demand.
 */
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

#include <algorithm>
#include <set>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarAPC.h"
#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarIgnicao.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "servidores/dbdispositivos/uProcessarSerial.h"

namespace dbd {

using namespace plataforma::bd;

namespace {

// Changes only the ASCII letters, whatever the locale; accented bytes stay as they are.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// With no data module the answer is false, and the normal sequence check applies.
bool Replicado(const std::string& numeroSerie) {
  auto* dm = dmPrincipal();
  return dm && dm->VerificarReplicado(numeroSerie);
}

const char* Booleano(bool b) { return b ? "True" : "False"; }

}  // namespace

std::string Aparar(const std::string& s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  // A text of nothing but blanks has no first character to keep, and substr would throw on npos.
  // For " 12\r\n", i is 1 and f is 2, which gives substr(1, 2), "12".
  if (i == std::string::npos) return {};
  const auto f = s.find_last_not_of(" \t\r\n");
  return s.substr(i, f - i + 1);
}

// Leaves the copying of the alarms to CopiarBaixaAlarmes and moves only its alarm list into the
// batch. Conclusao is not set here, so a caller that wants the acknowledgement tied to the batch
// has to attach it.
TLotePeriferico CopiarLoteAlarmes(const std::string& numeroSerie, const std::string& tecnologia,
                                  const std::string& identificadorDispositivo, bool tipoBaixa,
                                  const DBDispositivos_Intf::Lista_AlarmesV2& alarmes) {
  auto b = CopiarBaixaAlarmes(numeroSerie, tecnologia, tipoBaixa, alarmes, identificadorDispositivo);
  TLotePeriferico l;
  l.NumeroSerie = numeroSerie;
  l.Tecnologia = tecnologia;
  l.IdentificadorDispositivo = identificadorDispositivo;
  l.TipoBaixa = tipoBaixa;
  l.Alarmes = std::move(b.Alarmes);
  return l;
}

TLotePeriferico CopiarLoteAPC(const std::string& numeroSerie, const std::string& tecnologia,
                              const std::string& identificadorDispositivo, bool tipoBaixa,
                              const DBDispositivos_Intf::ListaAPCEventos& eventos) {
  TLotePeriferico l;
  l.NumeroSerie = numeroSerie;
  l.Tecnologia = tecnologia;
  l.IdentificadorDispositivo = identificadorDispositivo;
  l.TipoBaixa = tipoBaixa;
  l.Eventos.reserve(static_cast<size_t>(eventos.GetCount()));
  for (int i = 0; i < eventos.GetCount(); ++i) {
    const auto* e = eventos.GetItems(i);
    // Null entries are skipped, so the batch can hold fewer events than the list counts, even
    // none; ExecutarEventos discards an empty batch.
    if (!e) continue;
    TEventoAPC c;
    c.DataHora = e->DataHora;
    c.DataHoraGMT = e->DataHoraGMT;
    c.Hodometro = e->Hodometro;
    c.Horimetro = e->Horimetro;
    c.Latitude = e->Latitude;
    c.Longitude = e->Longitude;
    c.QtdePessoas = e->QtdePessoas;
    c.Serial_Sincronizacao = e->Serial_Sincronizacao;
    c.Motorista = e->Motorista;
    const auto& portas = e->GetInformacoes_Dinamicas();
    for (int k = 0; k < portas.GetCount(); ++k)
      if (const auto* p = portas.GetItems(k)) c.Portas.push_back({p->Porta, p->QtdeEntrada, p->QtdeSaida});
    l.Eventos.push_back(std::move(c));
  }
  return l;
}

// Decides whether a batch follows the last stored packet. With 41 stored, only a batch starting at
// 42 passes; 41 and 43 are both refused. After 65535 the count starts again at 1, not 0. A forced
// batch passes before anything else is looked at, even after a failure, while FalhaLote refuses
// every normal one. The comparison is made in 64 bits so that adding 1 cannot overflow.
bool LotePerifericoEmSequencia(const TVeiculoPeriferico& v, int32_t primeiro, bool tipoBaixa) {
  if (tipoBaixa) return true;
  if (v.FalhaLote) return false;
  if (v.IDPacote == 65535 && primeiro == 1) return true;
  return static_cast<int64_t>(primeiro) == static_cast<int64_t>(v.IDPacote) + 1;
}

// ------------------------------------------------------------------------------------------------

TProcessarPeriferico::TProcessarPeriferico(std::string nomeClasse, TDescricaoPeriferico descricao,
                                           TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar(std::move(nomeClasse), std::move(contexto), tempoEspera),
      desc_(std::move(descricao)),
      esperaOriginal_(TempoEspera()) {}

// Does not stop the thread: by now the derived part with its overrides is gone, so a derived class
// has to do it in its own destructor, as TProcessarMifare does.
TProcessarPeriferico::~TProcessarPeriferico() = default;

void TProcessarPeriferico::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  // The list is not read here; the flag makes the first Processar load it.
  recarregar_ = true;
  LogProcessador().Adicionar("Criando seções críticas", false, {}, stDebug);
}

// The prepared commands belong to the lost connection. Comando builds them again when next asked,
// and references it returned earlier are invalid from here on.
void TProcessarPeriferico::AoPerderConexao() { comandos_.clear(); }

// Positional reading for queries that start with the serial and the vehicle. LerColunasLeitor
// expects another column order, so a query must be paired with the right one of the two. Last
// packet and date are not read in this layout.
void TProcessarPeriferico::LerColunasPeriferico(plataforma::bd::TComando& q, TVeiculoPeriferico& v) {
  v.NumeroSerie = q.Campo(0u).AsString();
  v.CodigoVeiculo = q.Campo(1u).AsInteger();
  v.CodigoPeriferico = q.Campo(2u).AsInteger();
  v.CodigoDispositivo = q.Campo(3u).AsInteger();
  v.CodigoTipoDispositivo = q.Campo(4u).IsNull() ? 0 : q.Campo(4u).AsInteger();
  v.Placa = q.Campo(5u).AsString();
  v.CodigoGrupoCgVeiculo = q.Campo(6u).IsNull() ? 0 : q.Campo(6u).AsInteger();
  v.CgVeiculoCrc = q.Campo(7u).IsNull() ? 0 : q.Campo(7u).AsInteger();
  v.IdentificadorTipoDispositivo = q.Campo(8u).AsString();
}

// Positional reading for the card readers' queries. Column 0 is the unit whose last packet is kept
// and column 3 the reader attached to it. A null last packet becomes 0, so the first batch
// expected is the one starting at 1.
void TProcessarPeriferico::LerColunasLeitor(plataforma::bd::TComando& q, TVeiculoPeriferico& v) {
  v.CodigoDispositivo = q.Campo(0u).AsInteger();
  v.NumeroSerie = q.Campo(1u).AsString();
  v.CodigoVeiculo = q.Campo(2u).AsInteger();
  v.CodigoPeriferico = q.Campo(3u).AsInteger();
  v.DataHoraBaixaHistorico = q.Campo(4u).IsNull() ? 0 : q.Campo(4u).AsDateTime();
  v.IDPacote = q.Campo(5u).IsNull() ? 0 : q.Campo(5u).AsInteger();
  v.CodigoGrupoCgVeiculo = q.Campo(6u).IsNull() ? 0 : q.Campo(6u).AsInteger();
  v.CgVeiculoCrc = q.Campo(7u).IsNull() ? 0 : q.Campo(7u).AsInteger();
  v.IdentificadorTipoDispositivo = q.Campo(8u).AsString();
  v.CodigoTipoDispositivo = q.Campo(9u).AsInteger();
  v.Placa = q.Campo(10u).AsString();
}

// Keeps one prepared command per role. The SQL counts only on the first call for a role; later
// calls get the stored command whatever text they pass, so a role must stand for one statement
// within an object. The reference holds until AoPerderConexao clears the map.
TComando& TProcessarPeriferico::Comando(const std::string& papel, const std::string& sql) {
  auto& c = comandos_[papel];
  if (!c) c = std::make_unique<TComando>(Transacao(), sql);
  return *c;
}

void TProcessarPeriferico::LogPasso(const std::string& formato, const std::string& texto) {
  auto& log = LogProcessador();
  if (log.LogLevel() < stDebug) return;
  log.AdicionarFmt(formato, false, stDebug, texto);
}

// Firmware reports and checks have locks of their own, so adding them does not compete with the
// batches under SecaoCritica. They are not counted in QtdeNaFila, which follows the batches alone.
void TProcessarPeriferico::AdicionarFirmware(TFirmwarePeriferico f) {
  {
    std::lock_guard g(mFirmware_);
    firmware_.push_back(std::move(f));
  }
  Acordar();
}

void TProcessarPeriferico::AdicionarVerificacaoCG(TVerificacaoCG c) {
  {
    std::lock_guard g(mCG_);
    cg_.push_back(std::move(c));
  }
  Acordar();
}

void TProcessarPeriferico::AdicionarLote(TLotePeriferico l) {
  {
    std::lock_guard g(SecaoCritica);
    lotes_.push_back(std::move(l));
    QtdeNaFila = static_cast<int>(lotes_.size());
  }
  Acordar();
}

// Counts waiting batches only; those ExecutarEventos has already taken out are not included.
size_t TProcessarPeriferico::NaFila() {
  std::lock_guard g(SecaoCritica);
  return lotes_.size();
}

// A function set here takes the place of the registry's outlet in Enviar; an empty one brings that
// outlet back.
void TProcessarPeriferico::DefinirSaidaComandos(TSaidaComandos saida) {
  std::lock_guard g(mSaida_);
  saida_ = std::move(saida);
}

// Takes effect at the next load and does not ask for one. The replacement must return its columns
// in the order LerVeiculo reads them; an empty text brings back the query of the description.
void TProcessarPeriferico::DefinirSqlVeiculos(std::string sql) {
  std::lock_guard g(mSql_);
  sqlVeiculos_ = std::move(sql);
}

void TProcessarPeriferico::DefinirLote(const std::string& numeroSerie, int32_t codigoDispositivo, int32_t lote) {
  std::lock_guard g(mCache_);
  auto it = indice_.find(numeroSerie);
  // The device code is compared as well, because a reload may have given the serial to another
  // device since the batch number was requested. An answer that no longer matches is ignored.
  if (it != indice_.end() && lista_[it->second].CodigoDispositivo == codigoDispositivo) lista_[it->second].Lote = lote;
}

// Returns a copy made under the lock, so a reload or a new packet cannot change it in the caller's
// hands.
std::optional<TVeiculoPeriferico> TProcessarPeriferico::Veiculo(const std::string& numeroSerie) {
  std::lock_guard g(mCache_);
  auto it = indice_.find(numeroSerie);
  if (it == indice_.end()) return std::nullopt;
  return lista_[it->second];
}

size_t TProcessarPeriferico::VeiculosEmCache() {
  std::lock_guard g(mCache_);
  return lista_.size();
}

void TProcessarPeriferico::Enviar(const DBDispositivos_Intf::TEnvioComandos& c) {
  TSaidaComandos saida;
  {
    std::lock_guard g(mSaida_);
    // Copied so that the call runs without the lock: a slow outlet does not block
    // DefinirSaidaComandos, and one that calls it does not deadlock.
    saida = saida_;
  }
  if (saida)
    saida(c);
  else if (auto envio = Registro().EnvioComandos())
    envio->AdicionarComando(c);
}

// Turns a badge into the driver's registration, or returns the trimmed badge when none is found. A
// badge read as " 77 " is searched as "77"; if the table gives "1234" that is the result,
// otherwise "77". It runs in the caller's transaction, so an error here also fails the batch being
// stored.
std::string TProcessarPeriferico::ProcuraMotorista(const std::string& motorista) {
  const std::string cracha = Aparar(motorista);
  // A badge longer than the vertical table's text column belongs to no driver.
  if (cracha.empty() || cracha.size() > 250) return cracha;
  // The driver table's layout (application APP_SINOTICO_MOTORISTA, table TB_MOTORISTAS_VERT) gives
  // the vertical table and its badge, registration and deleted fields; the badge is a bound value.
  auto& q = Comando(
      "motorista",
      "SELECT FIRST 1 M.VALOR_STRING FROM CONFIG_APP CA "
      "JOIN CONFIG_APP_TABELAS CT ON CT.CODIGO_CONFIG_APP = CA.CODIGO AND CT.IDENTIFICADOR = 'TB_MOTORISTAS_VERT' "
      "JOIN CONFIG_APP_TABELAS_CAMPOS CR ON CR.CODIGO_CONFIG_APP_TABELAS = CT.CODIGO AND CR.IDENTIFICADOR = 'CPO_RFID' "
      "JOIN CONFIG_APP_TABELAS_CAMPOS CM ON CM.CODIGO_CONFIG_APP_TABELAS = CT.CODIGO AND CM.IDENTIFICADOR = "
      "'CPO_MATRICULA' "
      "JOIN CONFIG_APP_TABELAS_CAMPOS CP ON CP.CODIGO_CONFIG_APP_TABELAS = CT.CODIGO AND CP.IDENTIFICADOR = "
      "'CPO_APAGADO' "
      "JOIN TAB_VERT_REPOSITORIO R ON R.CODIGO_TABELA = CT.CODIGO_TABELAS_VERTICAIS AND R.CODIGO_CAMPO = "
      "CR.CODIGO_CAMPO_TABELA_VERTICAL AND R.VALOR_STRING = :CRACHA "
      "JOIN TAB_VERT_REPOSITORIO P ON P.CODIGO_TABELA = CT.CODIGO_TABELAS_VERTICAIS AND P.CODIGO_GRUPO = "
      "R.CODIGO_GRUPO AND P.CODIGO_CAMPO = CP.CODIGO_CAMPO_TABELA_VERTICAL AND P.VALOR_STRING = 'F' "
      "JOIN TAB_VERT_REPOSITORIO M ON M.CODIGO_TABELA = CT.CODIGO_TABELAS_VERTICAIS AND M.CODIGO_GRUPO = "
      "R.CODIGO_GRUPO AND M.CODIGO_CAMPO = CM.CODIGO_CAMPO_TABELA_VERTICAL "
      "WHERE CA.IDENTIFICADOR = 'APP_SINOTICO_MOTORISTA' AND M.VALOR_STRING <> ''");
  q.LimparParametros();
  q.SetString("CRACHA", cracha);
  q.Executar();
  std::string matricula;
  if (q.Proximo()) {
    matricula = q.Campo(0u).AsString();
    q.Fechar();
  }
  return matricula.empty() ? cracha : matricula;
}

// Builds list and index aside and puts them in place only after the commit, so readers see either
// the whole old list or the whole new one. A refused query returns false; a lost connection is
// thrown on.
bool TProcessarPeriferico::CarregarVeiculos() {
  std::string sql;
  {
    std::lock_guard g(mSql_);
    sql = sqlVeiculos_.empty() ? desc_.SqlVeiculos : sqlVeiculos_;
  }
  std::vector<TVeiculoPeriferico> lista;
  std::unordered_map<std::string, size_t> indice;
  std::string passo = "Iniciar Transação";
  auto& log = LogProcessador();
  try {
    AbrirTransacao();
    passo = "Abrir DataSet";
    TComando q(Transacao(), sql);
    q.Executar();
    passo = "Fetch";
    while (q.Proximo()) {
      TVeiculoPeriferico v;
      LerVeiculo(q, v);
      if (log.LogLevel() >= stDebug)
        log.AdicionarFmt("CarregarVeiculos [Identificar Veiculo e Dispositivo [%.4d - %.4d] - [%s]]", false, stDebug,
                         v.CodigoVeiculo, v.CodigoDispositivo, v.NumeroSerie);
      // The first row of a serial wins, as a search from the top would find it.
      if (!indice.count(v.NumeroSerie)) indice.emplace(v.NumeroSerie, lista.size());
      // A repeated serial still takes a place in the list. Rows A, B, A give three records but an
      // index with A at 0 and B at 1, so VeiculosEmCache can exceed the number of distinct
      // serials.
      lista.push_back(std::move(v));
    }
    log.AdicionarFmt("CarregarVeiculos [Total de registros: %.3d]", false, stDebug, static_cast<int>(lista.size()));
    passo = "Commit";
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    // The previous list stays; the reload is tried again a second later.
    ++cargasFalhas_;
    RegistrarErro("CarregarVeiculos [" + passo + "]", e);
    // Only shortens the wait: one already below a second stays as it is, and the next successful
    // load restores the original.
    if (TempoEspera() > 1000) SetTempoEspera(1000);
    return false;
  }
  {
    std::lock_guard g(mCache_);
    // What the driver-list worker handed back survives a reload of the same device.
    for (auto& v : lista)
      if (auto it = indice_.find(v.NumeroSerie);
          it != indice_.end() && lista_[it->second].CodigoDispositivo == v.CodigoDispositivo && v.Lote == 0)
        v.Lote = lista_[it->second].Lote;
    // Apart from the batch number carried over above, the records are as just read, with the last
    // packet the database holds.
    lista_ = std::move(lista);
    indice_ = std::move(indice);
  }
  // Stays set from the first good load on, so a later failed reload does not stop checks and
  // batches; they go on with the old list.
  carregados_ = true;
  SetTempoEspera(esperaOriginal_ == INFINITE ? 0 : esperaOriginal_);
  return true;
}

void TProcessarPeriferico::Processar() {
  // The flag is taken before the load, not cleared after it, so a request that arrives while the
  // list is being read causes another load. A load that fails or throws sets it again.
  if (recarregar_.exchange(false)) {
    LogProcessador().Adicionar("Atualizar Lista Veiculos", false, {}, stDebug);
    try {
      if (!CarregarVeiculos()) recarregar_ = true;
    } catch (...) {
      recarregar_ = true;
      throw;
    }
  }
  bool firmware, cg;
  {
    std::lock_guard g(mFirmware_);
    firmware = !firmware_.empty();
  }
  // Firmware reports need no vehicle record, so they are stored even before the first list has
  // loaded.
  if (firmware) ExecutarAtualizacaoVersaoFirmware();
  // Checks and batches wait for a vehicle list: without one an unknown serial cannot be told.
  if (!carregados_) return;
  {
    std::lock_guard g(mCG_);
    cg = !cg_.empty();
  }
  if (cg) ExecutarEnvioCG();
  ExecutarEventos();
}

// Writes all waiting reports in one transaction. Depending on the description, the key is either
// the pair of unit and reader serial, settled by the database, or the unit serial alone, settled
// against the serials already stored.
void TProcessarPeriferico::ExecutarAtualizacaoVersaoFirmware() {
  const std::string fmtPasso = "ExecutarAtualizacaoVersaoFirmware - %s";
  std::vector<TFirmwarePeriferico> local;
  {
    std::lock_guard g(mFirmware_);
    local.swap(firmware_);
  }
  LogPasso(fmtPasso, "Copiar Lista: " + std::to_string(local.size()));
  std::string passo = "Iniciar Transação";
  try {
    AbrirTransacao();
    const std::string& t = desc_.TabelaFirmware;
    if (desc_.FirmwarePorPar) {
      // One row per unit and reader serial: a repeat of a pair updates its version.
      auto& c = Comando("fw_upsert", "UPDATE OR INSERT INTO " + t +
                                         " (NUMERO_SERIE, VERSAO, SERIAL) VALUES (:NUMERO_SERIE, :VERSAO, :SERIAL) "
                                         "MATCHING (NUMERO_SERIE, SERIAL)");
      passo = "Processar ListaEnvio";
      for (const auto& f : local) {
        LogProcessador().AdicionarFmt("Inserindo/Atualizando informação de firmware %s[%s] - %s", false, stDebug,
                                      desc_.Nome, f.NumeroSerie, f.Versao);
        c.LimparParametros();
        // Trimmed because these values form the matching key: a stray blank would create a second
        // row for the same pair.
        c.SetString("NUMERO_SERIE", Aparar(f.NumeroSerie));
        c.SetString("VERSAO", Aparar(f.Versao));
        c.SetString("SERIAL", Aparar(f.Serial));
        c.Executar();
      }
    } else {
      passo = "Abrir qryConsultarFirmware";
      // Read once per pass and then kept up to date in memory, which spares a lookup for each
      // report.
      std::set<std::string> existentes;  // lower case
      {
        TComando q(Transacao(), "SELECT NUMERO_SERIE FROM " + t);
        q.Executar();
        while (q.Proximo()) existentes.insert(Minusculas(q.Campo(0u).AsString()));
      }
      // The column and its parameter appear or vanish together; the binding further down follows
      // the same flag.
      const std::string origem = desc_.FirmwareOrigem ? ", ORIGEM_RFID" : "";
      const std::string pOrigem = desc_.FirmwareOrigem ? ", :ORIGEM_RFID" : "";
      auto& ins = Comando("fw_ins", "INSERT INTO " + t + " (NUMERO_SERIE, VERSAO, SERIAL" + origem +
                                        ") VALUES (:NUMERO_SERIE, :VERSAO, :SERIAL" + pOrigem + ")");
      // Compares without regard to case, as the set of known serials does; otherwise a serial
      // known in other letters would update no row.
      auto& upd = Comando("fw_upd", "UPDATE " + t + " SET VERSAO = :VERSAO, SERIAL = :SERIAL" +
                                        (desc_.FirmwareOrigem ? ", ORIGEM_RFID = :ORIGEM_RFID" : "") +
                                        " WHERE UPPER(NUMERO_SERIE) = UPPER(:NUMERO_SERIE)");
      passo = "Processar ListaEnvio";
      for (const auto& f : local) {
        const std::string chave = Minusculas(f.NumeroSerie);
        // A serial is the same whatever the case of its letters: a second report of a new serial
        // in this pass updates the row the first inserted.
        const bool inserir = existentes.insert(chave).second;
        auto& c = inserir ? ins : upd;
        LogProcessador().AdicionarFmt(
            inserir ? "Inserindo informação de firmware %s[%s] - %s" : "Atualizando informação de firmware %s[%s] - %s",
            false, stDebug, desc_.Nome, f.NumeroSerie, f.Versao);
        c.LimparParametros();
        c.SetString("NUMERO_SERIE", f.NumeroSerie);
        c.SetString("VERSAO", f.Versao);
        c.SetString("SERIAL", f.Serial);
        if (desc_.FirmwareOrigem) c.SetString("ORIGEM_RFID", f.Origem ? "T" : "F");
        c.Executar();
      }
    }
    passo = "Commitar";
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      std::lock_guard g(mFirmware_);
      // The reports go ahead of those that arrived meanwhile. Order matters, since a later report
      // of a serial overwrites an earlier one.
      DevolverAFrente(firmware_, local);
      throw;
    }
    // The pass's reports are dropped: a report the table refuses would fail every pass again.
    RegistrarErro("ExecutarAtualizacaoVersaoFirmware - " + passo, e);
  }
}

// Asks for the configuration group with the checksum the vehicle should have. The technology comes
// from the worker's description, since a check request does not supply one here, whereas
// EnviarBaixa takes it from the batch.
void TProcessarPeriferico::EnviarCG(const TVeiculoPeriferico& v) {
  DBDispositivos_Intf::TEnvioComandos c;
  c.CodigoDispositivo = v.CodigoDispositivo;
  c.CodigoVeiculo = v.CodigoVeiculo;
  c.TunelOrigem = "00";
  c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
  c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
  c.CRC = v.CgVeiculoCrc;
  c.TipoComando = "ECG";
  c.Descricao = "AEV";
  c.IdentificadorTecnologia = desc_.TecnologiaCG;
  c.IdentificadorDispositivo = v.IdentificadorTipoDispositivo;
  c.VersaoFW = std::to_string(v.CodigoGrupoCgVeiculo);
  c.NumeroSerie = v.NumeroSerie;
  c.Ultima_DataHora = 0;
  c.UltimoSerial = v.IDPacote;
  Enviar(c);
}

// Does nothing by default, so only a worker that deals with driver lists has to override it.
void TProcessarPeriferico::ValidarLote(const TVeiculoPeriferico&, int32_t) {}

// Serves checksum comparisons and batch checks from one queue. Requests are taken out once and not
// queued again, whatever the outcome.
void TProcessarPeriferico::ExecutarEnvioCG() {
  std::vector<TVerificacaoCG> local;
  {
    std::lock_guard g(mCG_);
    local.swap(cg_);
  }
  auto& log = LogProcessador();
  log.AdicionarFmt("ExecutarEnvioCG - Copiar Lista: %d", false, stDebug, static_cast<int>(local.size()));
  try {
    for (size_t i = 0; i < local.size(); ++i) {
      const auto& r = local[i];
      log.AdicionarFmt("Processando [%s] lista [%d/%d]", false, stDebug, r.NumeroSerie, static_cast<int>(i + 1),
                       static_cast<int>(local.size()));
      std::optional<TVeiculoPeriferico> v;
      {
        std::lock_guard g(mCache_);
        // Copied so that the sending and the batch check run without mCache_, which DefinirLote
        // also needs.
        if (auto it = indice_.find(r.NumeroSerie); it != indice_.end()) v = lista_[it->second];
      }
      if (!v) {
        log.AdicionarFmt(desc_.SemVeiculo, false, stError, r.NumeroSerie);
        continue;
      }
      if (r.VerificarLote) {
        log.AdicionarFmt("ValidarEnvioLote: %d", false, stDebug, r.Lote);
        ValidarLote(*v, r.Lote);
        // A batch check ends here; its request is not meant for the checksum comparison below.
        continue;
      }
      log.AdicionarFmt("CRC_%s (%d) <> NovoCRC(%d)", false, stDebug, desc_.Nome, r.CRC, v->CgVeiculoCrc);
      // A unit reporting 500 while the vehicle has 620 gets the command; equal values send
      // nothing. A vehicle without a stored checksum compares as 0.
      if (r.CRC != v->CgVeiculoCrc) EnviarCG(*v);
    }
  } catch (const std::exception& e) {
    RegistrarErro("ExecutarEnvioCG", e);
  }
}

// Requests the missing packets, carrying the last packet known and its time. With 41 stored and a
// batch starting at 45, the command goes out with 41. Called before anything of the batch is
// written, so v still holds the old position.
void TProcessarPeriferico::EnviarBaixa(const TVeiculoPeriferico& v, const TLotePeriferico& lote) {
  LogProcessador().AdicionarFmt("Adicionando Comando %s[%d] - NumeroSerie = %s", false, stError, desc_.DescricaoBaixa,
                                v.IDPacote, lote.NumeroSerie);
  DBDispositivos_Intf::TEnvioComandos c;
  c.CodigoDispositivo = v.CodigoDispositivo;
  c.CodigoVeiculo = v.CodigoVeiculo;
  c.TunelOrigem = "00";
  c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
  c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
  c.CRC = v.CgVeiculoCrc;
  c.TipoComando = desc_.TipoComandoBaixa;
  c.Descricao = desc_.DescricaoBaixa;
  c.IdentificadorTecnologia = lote.Tecnologia;
  c.IdentificadorDispositivo = lote.IdentificadorDispositivo;
  c.NumeroSerie = v.NumeroSerie;
  c.Ultima_DataHora = v.DataHoraBaixaHistorico;
  c.UltimoSerial = v.IDPacote;
  Enviar(c);
}

// Stores the alarms inside the transaction opened by ExecutarEventos, which also commits it. The
// last serial and date go back through the references and come from the last alarm in batch order,
// not from the highest value.
void TProcessarPeriferico::GravarEventos(TLotePeriferico& lote, const TVeiculoPeriferico& v, int32_t& ultimoSerial,
                                         TDateTime& ultimaData) {
  // Card readers: RFID_EVENTOS with the dynamic texts, codes reserved in one generator call.
  const std::string origem = v.IdentificadorTipoDispositivo.empty() ? "13" : v.IdentificadorTipoDispositivo;
  const auto n = static_cast<int64_t>(lote.Alarmes.size());
  // The generator returns the last of the n reserved codes. For three alarms and a returned 110,
  // 110 - 3 + 1 gives 108, and the rows use 108, 109 and 110.
  int64_t codigo = Transacao().Banco().ProximoValorGerador(Transacao(), "GEN_RFID_EVENTOS", n) - n + 1;
  // A batch delivered again (a download is stored whatever its packets) finds its events stored:
  // same reader, time, packet and event; their texts go only with a row written now.
  auto& ins =
      Comando("evt_ins",
              "INSERT INTO RFID_EVENTOS (CODIGO, CODIGOVEICULO, CODIGO_DISPOSITIVO, CODIGO_ZORO, MOTORISTA, "
              "DATAHORA, DATAHORA_GMT, LONGITUDE, LATITUDE, SINCRONIZADOR_EVENTO, ID_PACOTE, ORIGEM) SELECT "
              "CAST(:CODIGO AS BIGINT), CAST(:CODIGOVEICULO AS INTEGER), CAST(:CODIGO_DISPOSITIVO AS INTEGER), "
              "CAST(:CODIGO_ZORO AS BIGINT), CAST(:MOTORISTA AS VARCHAR(64)), CAST(:DATAHORA AS TIMESTAMP), "
              "CAST(:DATAHORA_GMT AS TIMESTAMP), CAST(:LONGITUDE AS INTEGER), CAST(:LATITUDE AS INTEGER), "
              "CAST(:SINCRONIZADOR_EVENTO AS INTEGER), CAST(:ID_PACOTE AS INTEGER), CAST(:ORIGEM AS VARCHAR(10)) "
              "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RFID_EVENTOS E WHERE E.CODIGOVEICULO = "
              ":CODIGOVEICULO AND E.DATAHORA_GMT = :DATAHORA_GMT AND E.CODIGO_DISPOSITIVO = :CODIGO_DISPOSITIVO "
              "AND E.ID_PACOTE = :ID_PACOTE AND E.SINCRONIZADOR_EVENTO = :SINCRONIZADOR_EVENTO)");
  // The EXISTS ties the texts to the insert before it: if the event was already stored, no row
  // bears the new code and the text is not written. The casts give the parameters a type, which a
  // bare parameter in a select list lacks.
  auto& inf = Comando("evt_inf",
                      "INSERT INTO RFID_EVENTOS_INF_DIN (CODIGO_RFID_EVENTOS, INFORMACAO) SELECT CAST(:C AS BIGINT), "
                      "CAST(:INFORMACAO AS VARCHAR(250)) FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM RFID_EVENTOS E "
                      "WHERE E.CODIGO = :C)");
  for (const auto& a : lote.Alarmes) {
    ins.LimparParametros();
    ins.SetInt64("CODIGO", codigo);
    ins.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
    // The reader goes into CODIGO_DISPOSITIVO and the tracking unit into CODIGO_ZORO. Swapping
    // them would also break the search for events already stored, which compares the reader.
    ins.SetInteger("CODIGO_DISPOSITIVO", v.CodigoPeriferico);
    ins.SetInt64("CODIGO_ZORO", v.CodigoDispositivo);
    if (a.Motorista.empty())
      ins.SetNull("MOTORISTA");
    else
      ins.SetString("MOTORISTA", ProcuraMotorista(a.Motorista));
    ins.SetDateTime("DATAHORA", a.DataHora);
    ins.SetDateTime("DATAHORA_GMT", a.DataHoraGMT);
    ins.SetInteger("LONGITUDE", a.Longitude);
    ins.SetInteger("LATITUDE", a.Latitude);
    ins.SetInteger("SINCRONIZADOR_EVENTO", a.Sincronizador_Evento);
    ins.SetInteger("ID_PACOTE", a.Serial_Sincronizacao);
    ins.SetString("ORIGEM", origem);
    ins.Executar();
    for (const auto& texto : a.Informacoes_Dinamicas) {
      if (texto.empty()) continue;
      inf.LimparParametros();
      inf.SetInt64("C", codigo);
      inf.SetString("INFORMACAO", texto);
      inf.Executar();
    }
    // Advances even when the insert found the event stored; the reserved code is then left unused,
    // and the codes stay within the range.
    ++codigo;
    ultimoSerial = a.Serial_Sincronizacao;
    ultimaData = a.DataHoraGMT;
  }
}

// Handles each batch in a transaction of its own, so a refused one does not undo those before it.
// Releasing Conclusao marks a batch as finished, whether stored, discarded or refused; only a lost
// connection leaves it held and the batch queued.
void TProcessarPeriferico::ExecutarEventos() {
  std::vector<TLotePeriferico> local;
  {
    std::lock_guard g(SecaoCritica);
    local.swap(lotes_);
    QtdeNaFila = 0;
  }
  if (local.empty()) return;
  auto& log = LogProcessador();
  log.AdicionarFmt("ListaDeEnvio.Count = %d", false, stDebug, static_cast<int>(local.size()));
  size_t i = 0;
  try {
    for (; i < local.size(); ++i) {
      QtdeEmProcessamento = static_cast<int>(local.size() - i);
      auto& lote = local[i];
      size_t pos;
      {
        std::lock_guard g(mCache_);
        auto it = indice_.find(lote.NumeroSerie);
        // The size of the list stands for not found. The position stays valid after the lock is
        // released, because the list is replaced by CarregarVeiculos, which Processar runs on this
        // same thread before it comes here.
        pos = it == indice_.end() ? lista_.size() : it->second;
      }
      if (pos == lista_.size()) {
        log.AdicionarFmt("Veículo não identificado: %s", false, stError, lote.NumeroSerie);
        lote.Conclusao.reset();
        continue;
      }
      // Checked before PrimeiroSerial, which has no meaning for an empty batch.
      if (lote.Quantidade() == 0) {
        log.AdicionarFmt("Lote sem eventos descartado: %s", false, stError, lote.NumeroSerie);
        lote.Conclusao.reset();
        continue;
      }
      TVeiculoPeriferico& v = lista_[pos];  // only this thread changes the records' packets
      const int32_t primeiro = lote.PrimeiroSerial();
      const bool replicado = Replicado(v.NumeroSerie);
      log.AdicionarFmt("Validando Pacotes: Recebido [%d] No Banco [%d] - Tipo Baixa = [%s] OR [Replicado = %s]", false,
                       stDebug, primeiro, v.IDPacote, Booleano(lote.TipoBaixa), Booleano(replicado));
      if (!LotePerifericoEmSequencia(v, primeiro, lote.TipoBaixa) && !replicado) {
        // A negative vehicle code gets no download command, but its batch is dropped all the same.
        if (v.CodigoVeiculo >= 0) EnviarBaixa(v, lote);
        lote.Conclusao.reset();
        continue;
      }
      // Worked on as copies, so that the record in memory moves only after the commit.
      int32_t ultimoSerial = v.IDPacote;
      TDateTime ultimaData = v.DataHoraBaixaHistorico;
      try {
        AbrirTransacao();
        log.AdicionarFmt("Qtde Eventos = %d", false, stDebug, static_cast<int>(lote.Quantidade()));
        GravarEventos(lote, v, ultimoSerial, ultimaData);
        // Runs in the same transaction as the events: committed apart, a stop between the two
        // would leave events without their packet number or the reverse. The text depends on Nome,
        // which is fixed for the object, so one role is enough. A name other than RFID or APC goes
        // to the Mifare table.
        auto& upd = Comando(
            "pacote", desc_.Nome == "RFID"  ? "UPDATE DISPOSITIVOS_INFO_RFID SET ULTIMO_PACOTE_RFID = :P, "
                                              "DATAHORA_ULTIMO_PACOTE_RFID = COALESCE(:MAIOR_DATA, "
                                              "DATAHORA_ULTIMO_PACOTE_RFID), DATAHORA_ATUALIZACAO = :AGORA "
                                              "WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO"
                      : desc_.Nome == "APC" ? "UPDATE DISPOSITIVOS_INFO_APC SET ULTIMO_PACOTE_APC = :P, "
                                              "DATAHORA_ULTIMO_PACOTE_APC = :MAIOR_DATA, DATAHORA_ATUALIZACAO = "
                                              ":AGORA WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO"
                                            : "UPDATE DISPOSITIVOS_INFO_MIFARE SET ULTIMO_PACOTE_MIFARE = :P, "
                                              "DATAHORA_ULTIMO_PACOTE_MIFARE = :MAIOR_DATA, DATAHORA_ATUALIZACAO = "
                                              ":AGORA WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
        log.AdicionarFmt("CommandIDPacote: %d", false, stDebug, ultimoSerial);
        upd.LimparParametros();
        upd.SetInteger("P", ultimoSerial);
        upd.SetDateTime("MAIOR_DATA", ultimaData);
        upd.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
        upd.SetDateTime("AGORA", plataforma::Agora());
        upd.Executar();
        Transacao().Commit();
      } catch (const std::exception& e) {
        ReverterTransacao(&Transacao());
        // Passes to the outer handler, which queues this batch again; the record in memory has not
        // been changed yet.
        if (ErroDeConexao(e)) throw;
        // Refused for good: its message is done, and the unit stays out of sequence until a
        // forced or replicated download brings what this batch held.
        RegistrarErro("ExecutarEventos [" + lote.NumeroSerie + "]", e);
        {
          std::lock_guard g(mCache_);
          v.IDPacote = desc_.MarcaFalha;
          // This flag does the blocking, not the number above it. For Mifare IDPacote becomes
          // 8000, yet even a batch starting at 8001 is refused. Both are changed in memory only;
          // the rolled-back row keeps its last packet.
          v.FalhaLote = true;
        }
        lote.Conclusao.reset();
        continue;
      }
      {
        std::lock_guard g(mCache_);
        // Under the lock because Veiculo may copy the record from another thread. An accepted
        // batch also lifts an earlier failure mark.
        v.IDPacote = ultimoSerial;
        v.DataHoraBaixaHistorico = ultimaData;
        v.FalhaLote = false;
      }
      eventosGravados_ += lote.Quantidade();
      lote.Conclusao.reset();
    }
  } catch (const std::exception&) {
    // The database went away: this batch and those after it wait again, unacknowledged.
    std::lock_guard g(SecaoCritica);
    // Starts at i, since the batches before it are finished and acknowledged. With five batches
    // and the connection lost at i = 2, batches 2, 3 and 4 go back ahead of newer ones.
    DevolverAFrente(lotes_, local, i);
    QtdeNaFila = static_cast<int>(lotes_.size());
    QtdeEmProcessamento = 0;
    throw;
  }
  QtdeEmProcessamento = 0;
  log.Adicionar("Finalizando com sucesso!", false, {}, stDebug);
}

// ------------------------------------------------------------------------------------------------

TConfigPerifericos& ConfigPerifericos() {
  // Created on first use, which the language makes safe between threads, and shared by all
  // callers.
  static TConfigPerifericos c;
  return c;
}

TRegistroPerifericos& Perifericos() {
  static TRegistroPerifericos r;
  return r;
}

// Returns the running driver-list worker, or creates one if there is none or the last has ended.
// Test and replacement happen under one lock, so two callers at once cannot create two.
std::shared_ptr<TListaMotoristasDispositivos> TRegistroPerifericos::ObterListaMotoristas(
    const TContextoProcessar& contexto) {
  std::shared_ptr<TListaMotoristasDispositivos> p;
  {
    std::lock_guard g(m_);
    if (ListaMotoristas_ && !ListaMotoristas_->Encerrado()) return ListaMotoristas_;
    p = std::make_shared<TListaMotoristasDispositivos>(contexto, 1000);
    ListaMotoristas_ = p;
  }
  // Started after the lock is released, so the new thread can reach the registry without waiting
  // for this call.
  p->Iniciar();
  return p;
}

// Returns a snapshot of owning pointers: callers can go through the workers without the lock, and
// none is destroyed meanwhile. Empty places are left out, and the driver-list worker comes last.
std::vector<std::shared_ptr<TProcessar>> TRegistroPerifericos::Todos() const {
  std::lock_guard g(m_);
  std::vector<std::shared_ptr<TProcessar>> r;
  for (std::shared_ptr<TProcessar> p :
       {std::shared_ptr<TProcessar>(Ignicao_), std::shared_ptr<TProcessar>(CAN_), std::shared_ptr<TProcessar>(RFID_),
        std::shared_ptr<TProcessar>(APC_), std::shared_ptr<TProcessar>(Serial_), std::shared_ptr<TProcessar>(Mifare_),
        std::shared_ptr<TProcessar>(ListaMotoristas_)})
    if (p) r.push_back(std::move(p));
  return r;
}

// Passes the request to the workers present; the driver-list worker is not among them.
void TRegistroPerifericos::AtualizarVeiculos() {
  if (auto p = Ignicao()) p->AtualizarVeiculos();
  if (auto p = CAN()) p->AtualizarVeiculos();
  if (auto p = RFID()) p->AtualizarVeiculos();
  if (auto p = APC()) p->AtualizarVeiculos();
  if (auto p = Serial()) p->AtualizarVeiculos();
  if (auto p = Mifare()) p->AtualizarVeiculos();
}

// Compares the object, not its kind, so a worker that ends late cannot take out the one that has
// already replaced it.
void TRegistroPerifericos::Remover(const TProcessar* p) {
  std::lock_guard g(m_);
  if (Ignicao_.get() == p) Ignicao_.reset();
  if (CAN_.get() == p) CAN_.reset();
  if (RFID_.get() == p) RFID_.reset();
  if (APC_.get() == p) APC_.reset();
  if (Serial_.get() == p) Serial_.reset();
  if (Mifare_.get() == p) Mifare_.reset();
  if (ListaMotoristas_.get() == p) ListaMotoristas_.reset();
}

void TRegistroPerifericos::Limpar() {
  std::lock_guard g(m_);
  Ignicao_.reset();
  CAN_.reset();
  RFID_.reset();
  APC_.reset();
  Serial_.reset();
  Mifare_.reset();
  ListaMotoristas_.reset();
}

}  // namespace dbd
