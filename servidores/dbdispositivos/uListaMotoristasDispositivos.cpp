/*
 * Builds numbered batches from pending badge changes, company by company, then answers the batch
 * reports of readers with a command holding either the differences or the whole list. A cycle of
 * Processar runs both halves in that order, so a report handled in it is compared with batches
 * just committed. Reports arrive through a queue guarded by SecaoCritica; the command output has
 * its own lock, mSaida_. Both halves work on the transaction behind Transacao(), which each opens
 * and ends itself. A lost connection is thrown on to the caller of Processar, while other errors
 * are logged and the worker goes on.
 */
#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"

#include <algorithm>
#include <set>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using namespace plataforma::bd;

namespace {

// Lowers A to Z only; accented letters and other bytes stay as they are. The result serves as a
// key for ordering and comparing badges, while the text sent to a reader keeps its stored
// spelling.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Companies are copied into this record so that the query and its transaction can end before the
// first company's own transaction opens.
struct TEmpresa {
  int32_t Codigo = 0;
  int32_t Lote = 0;  // the batch this pass makes
};

}  // namespace

TListaMotoristasDispositivos::TListaMotoristasDispositivos(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TListaMotoristasDispositivos", std::move(contexto), tempoEspera) {}

// The thread has to end here: by the time the base destructor runs, the queue and this class's
// Processar override no longer exist.
TListaMotoristasDispositivos::~TListaMotoristasDispositivos() { EncerrarThread(); }

void TListaMotoristasDispositivos::InicializarVariaveisBD() { TProcessar::InicializarVariaveisBD(); }

// Queues the report and returns, with no database work on the calling thread. Two reports of one
// reader are both kept and answered in turn. The weak pointer keeps a waiting report from holding
// its worker alive.
void TListaMotoristasDispositivos::ValidarEnvioLote(const TVeiculoPeriferico& veiculo, int32_t lote,
                                                    std::weak_ptr<TProcessarPeriferico> origem) {
  std::lock_guard g(SecaoCritica);
  fila_.push_back({veiculo, lote, std::move(origem)});
  QtdeNaFila = static_cast<int>(fila_.size());
}

void TListaMotoristasDispositivos::DefinirSaidaComandos(TSaidaComandos saida) {
  std::lock_guard g(mSaida_);
  saida_ = std::move(saida);
}

// The function is copied under the lock and called outside it, so a slow output does not block
// DefinirSaidaComandos, and an output that calls it does not deadlock.
void TListaMotoristasDispositivos::Enviar(const DBDispositivos_Intf::TEnvioComandos& c) {
  TSaidaComandos saida;
  {
    std::lock_guard g(mSaida_);
    saida = saida_;
  }
  if (saida)
    saida(c);
  else if (auto envio = Registro().EnvioComandos())
    envio->AdicionarComando(c);
}

// Example: b2, A1, a1, x"y gives A1,b2,"x""y". Sorting by the lowered text puts equal badges side
// by side, but the sort is not stable, so either spelling, A1 or a1, may be the one kept.
std::string TListaMotoristasDispositivos::TextoCrachas(std::vector<std::string> crachas) {
  std::sort(crachas.begin(), crachas.end(),
            [](const std::string& a, const std::string& b) { return Minusculas(a) < Minusculas(b); });
  std::set<std::string> vistos;
  std::string r;
  for (const auto& c : crachas) {
    if (!vistos.insert(Minusculas(c)).second) continue;
    // An empty badge sorts first and leaves r empty, so it adds neither text nor a comma.
    if (!r.empty()) r += ',';
    if (c.find_first_of(" ,\"") == std::string::npos) {
      r += c;
      continue;
    }
    r += '"';
    for (char ch : c) {
      if (ch == '"') r += '"';
      r += ch;
    }
    r += '"';
  }
  return r;
}

void TListaMotoristasDispositivos::Processar() {
  std::string passo = "Setar Tempo Timeout";
  try {
    passo = "AtualizarLoteMotoristas";
    AtualizarLoteMotoristas();
    std::vector<TItem> local;
    {
      std::lock_guard g(SecaoCritica);
      // The swap empties the shared queue in one short step; reports that arrive while these are
      // handled wait for the next cycle instead of waiting for the database.
      local.swap(fila_);
      QtdeNaFila = 0;
    }
    for (auto& item : local) {
      passo = fmt::sprintf("VerificarEnviarLote(Veiculo=%s, LoteInformadoDispositivo=%d)", item.Veiculo.NumeroSerie,
                           item.Lote);
      ValidarLote(item);
    }
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarErroCritico(&e, "AvaliarEnvioListaDisp." + passo, false);
  }
}

// Returns at once until proximaPassagem_ is reached. The interval is in minutes and accepted from
// 1 to 30; a setting of 0 or 45 counts as 1. Dates are in days, hence the division by 1440: 5
// minutes adds 5/1440. The interval runs from the start of the pass, not from its end.
void TListaMotoristasDispositivos::AtualizarLoteMotoristas() {
  const TDateTime agora = plataforma::Agora();
  if (agora < proximaPassagem_.load()) return;
  int intervalo = ConfigPerifericos().TempoMaximoEsperaRFID.load();
  if (intervalo < 1 || intervalo > 30) intervalo = 1;
  auto& log = LogProcessador();
  std::string passo = "Iniciar Transação";
  try {
    AbrirTransacao();
    passo = "Empresas";
    std::vector<TEmpresa> empresas;
    {
      TComando q(Transacao(),
                 "SELECT CODIGO, LOTE_RFID FROM EMPRESAS WHERE CODIGO_TABVERTICAL_MOT_RFID IS NOT NULL AND "
                 "CODIGO_TABVERTICAL_MOT_STATUS IS NOT NULL AND CODIGO_TABVERTICAL_MOT_APAGADO IS NOT NULL "
                 "ORDER BY CODIGO");
      q.Executar();
      while (q.Proximo()) {
        const int32_t atual = q.Campo(1u).IsNull() ? 0 : q.Campo(1u).AsInteger();
        // NULL or 0 gives 1, 65534 gives 65535, and 65535 goes back to 1. Zero is skipped because
        // ValidarLote reads it as a reader that needs the whole list.
        empresas.push_back({q.Campo(0u).AsInteger(), atual < 0xFFFF ? atual + 1 : 1});
      }
    }
    // Nothing was written; this ends the reading transaction so that each company can open its
    // own.
    Transacao().Rollback();
    if (empresas.empty())
      log.Adicionar("Nenhuma empresa habilitada para o processo!", false, {}, stDebug);
    else
      log.AdicionarFmt("Nº de Empresas habilitadas: %d", false, stDebug, static_cast<int>(empresas.size()));
    for (const auto& e : empresas) {
      passo = fmt::format("Empresa {}", e.Codigo);
      log.AdicionarFmt("Verificando Pendencias para o Lote[%d] para a empresa: %d", false, stDebug, e.Lote, e.Codigo);
      // One transaction per company: a batch that fails part-way leaves the batch tables, the
      // status marks and the company's batch number as they were.
      AbrirTransacao();
      // The drivers' rows move server-side in one statement: a batch of thousands of drivers
      // costs about what its own queries cost, not three round trips per driver.
      const std::string pendentes =
          "FROM EMPRESAS E "
          "JOIN TAB_VERT_REPOSITORIO S ON S.CODIGO_CAMPO = E.CODIGO_TABVERTICAL_MOT_STATUS AND S.VALOR_STRING <> 'T' "
          "JOIN TAB_VERT_REPOSITORIO R ON R.CODIGO_GRUPO = S.CODIGO_GRUPO AND R.CODIGO_CAMPO = "
          "E.CODIGO_TABVERTICAL_MOT_RFID "
          "WHERE E.CODIGO = :EMPRESA";
      // A driver is pending when the status text is set and is not 'T'; a NULL status does not
      // satisfy the <> and is left out. The same text feeds this count and the block below, so
      // both select by one rule.
      int64_t quantidade = 0;
      {
        TComando q(Transacao(), "SELECT COUNT(*) " + pendentes);
        q.SetInteger("EMPRESA", e.Codigo);
        q.Executar();
        if (q.Proximo()) {
          quantidade = q.Campo(0u).AsInt64();
          q.Fechar();
        }
      }
      // Without changes no batch is made and the company's number stays, so readers already at
      // that number remain up to date.
      if (quantidade == 0) {
        Transacao().Rollback();
        log.AdicionarFmt("Não foram encontradas alterações pendentes! Empresa: %d", false, stDebug, e.Codigo);
        continue;
      }
      // Generator values are not given back by a rollback: a batch that fails leaves a gap in
      // CODIGO, which is harmless, since the number readers compare is LOTE.
      const int64_t controle = Transacao().Banco().ProximoValorGerador(Transacao(), "GEN_RFID_CONTROLE", 1);
      log.Adicionar("Criando lote de integração", false, {}, stDebug);
      {
        TComando c(Transacao(), "INSERT INTO RFID_CONTROLE (CODIGO, LOTE, CODIGO_EMPRESA) VALUES (:C, :L, :E)");
        c.SetInt64("C", controle);
        c.SetInteger("L", e.Lote);
        c.SetInteger("E", e.Codigo);
        c.Executar();
      }
      log.AdicionarFmt("qryBuscarMotoristasDisp.RecordCount [%d]", false, stDebug, static_cast<int>(quantidade));
      {
        // Each pending change: its batch item, the badge's history rows without a batch, and the
        // status marked done unless it changed again since it was read (then it stays pending for
        // the next batch).
        TComando c(Transacao(),
                   "EXECUTE BLOCK (C INTEGER = :C, EMPRESA INTEGER = :EMPRESA) RETURNS (N INTEGER) AS "
                   "DECLARE R BIGINT; DECLARE ST BIGINT; DECLARE V VARCHAR(250); "
                   "BEGIN N = 0; "
                   "FOR SELECT R.CODIGO, S.CODIGO, S.VALOR_STRING " +
                       pendentes +
                       " ORDER BY S.CODIGO INTO :R, :ST, :V DO BEGIN "
                       "INSERT INTO RFID_MOTORISTAS (CODIGO_CONTROLE, CODIGO_TAB_VERT_REP, TIPO) VALUES (:C, :R, :V); "
                       "UPDATE RFID_HISTORICO_ALT SET CODIGO_RFID_CONTROLE = :C WHERE CODIGO_RFID = :R AND "
                       "CODIGO_RFID_CONTROLE IS NULL; "
                       "UPDATE TAB_VERT_REPOSITORIO SET VALOR_STRING = 'T' WHERE CODIGO = :ST AND VALOR_STRING = :V; "
                       "N = N + 1; END "
                       "SUSPEND; END");
        c.SetInt64("C", controle);
        c.SetInteger("EMPRESA", e.Codigo);
        c.Executar();
        // The block yields a single row, whose N is the number of pending rows turned into batch
        // items.
        if (c.Proximo()) {
          log.AdicionarFmt("Liberando registros tabela vertical [%d]", false, stDebug, c.Campo(0u).AsInteger());
          c.Fechar();
        }
      }
      log.Adicionar("Atualizando número de lote da empresa", false, {}, stDebug);
      {
        // ValidarLote gives this number to a reader together with a whole list, so it must become
        // visible in the same commit as the items and marks it stands for.
        TComando c(Transacao(), "UPDATE EMPRESAS SET LOTE_RFID = :L WHERE CODIGO = :E");
        c.SetInteger("L", e.Lote);
        c.SetInteger("E", e.Codigo);
        c.Executar();
      }
      Transacao().Commit();
      log.Adicionar("Lote incluído com sucesso!!!", false, {}, stDebug);
    }
    ++passagens_;
  } catch (const std::exception& e) {
    // Undoes the company being worked on. Those committed before it keep their batches, and those
    // after it wait for the next pass.
    ReverterTransacao(&Transacao());
    // Set before the rethrow, so that a failing pass also waits out the interval instead of being
    // tried again at every cycle.
    proximaPassagem_ = agora + intervalo / 1440.0;
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarErroCritico(&e, "TListaMotoristasDispositivos.AtualizarLoteMotoristas - " + passo, false);
    return;
  }
  proximaPassagem_ = agora + intervalo / 1440.0;
}

// Compares the reader's batch l with the highest batch m found for its company. With l = 12, m =
// 15 and 3 changes, an "ALR" goes out with batch 15; with l = 15, m = 15 and no changes, nothing
// is sent. When the feature is switched off, the report is dropped before any database work.
void TListaMotoristasDispositivos::ValidarLote(TItem& item) {
  const TVeiculoPeriferico& v = item.Veiculo;
  auto& log = LogProcessador();
  // Counted when the report is done with, whatever its outcome (tests wait on it).
  struct TContar {
    std::atomic<uint64_t>& n;
    ~TContar() { ++n; }
  } contar{validacoes_};
  if (!ConfigPerifericos().EnvioListaMotoristasMifareRFID.load()) {
    log.Adicionar("Envio de Lote de Motorista Desabilitado", false, {}, stDebug);
    return;
  }
  int32_t l = item.Lote;
  std::string passo = "Iniciar Transação";
  try {
    AbrirTransacao();
    log.AdicionarFmt("CodigoEmpresa[%d]: Último lote Conhecido[%d]", false, stDebug, v.CodigoEmpresa, v.Lote);
    passo = "Alterações";
    struct TAlteracao {
      std::string Cracha, Tipo;
    };
    std::vector<TAlteracao> alteracoes;
    int32_t m = 0;
    bool temMaior = false;
    // A reader at batch 0 gets the whole list whatever changed; otherwise one change past the
    // most an "ALR" carries is enough to know the whole list goes.
    if (l != 0) {
      TComando q(Transacao(), fmt::format("SELECT FIRST {} MAIORLOTE, CRACHA, TIPO FROM "
                                          "RFID_MOTORISTAS_LOTES(:LOTE, :CODIGO_EMPRESA)",
                                          kMaximoAlteracoes + 1));
      q.SetInteger("LOTE", l);
      q.SetInteger("CODIGO_EMPRESA", v.CodigoEmpresa);
      q.Executar();
      while (q.Proximo()) {
        // The batch number comes from the first row that has one. A row without a badge can still
        // supply it, which is how an up-to-date reader is told from one whose batch is unknown.
        if (!q.Campo(0u).IsNull() && !temMaior) {
          m = q.Campo(0u).AsInteger();
          temMaior = true;
        }
        if (!q.Campo(1u).IsNull()) alteracoes.push_back({q.Campo(1u).AsString(), q.Campo(2u).AsString()});
      }
    }
    log.AdicionarFmt("Atualizações de motorista após LoteEncontrado[%d]: %d", false, stDebug, m,
                     static_cast<int>(alteracoes.size()));
    // The reader is ahead of the company, for example at 70 with m = 12, at 65535 after the
    // numbering went back to 1, or at any number when no row came (m = 0). No difference can be
    // worked out, so l = 0 forces the whole list.
    if (m < l) {
      log.AdicionarFmt("Zerar Lista %s: BD[%d]", false, stDebug, v.Tipo, v.Lote);
      l = 0;
    }
    if (alteracoes.empty() && l != 0) {
      log.Adicionar("Dispositivo já atualizado!", false, {}, stDebug);
    } else {
      // 40 changes still go as differences; the 41st row, the last the query may return, switches
      // to the whole list.
      const bool completa = alteracoes.size() > kMaximoAlteracoes || l == 0;
      log.AdicionarFmt("Enviar Lista Completa de Motoristas: %s", false, stDebug, completa ? "True" : "False");
      DBDispositivos_Intf::TEnvioComandos c;
      if (completa) {
        passo = "Lista completa";
        std::vector<std::string> crachas;
        TComando q(Transacao(),
                   "SELECT R.VALOR_STRING, E.LOTE_RFID FROM EMPRESAS E "
                   "JOIN TAB_VERT_REPOSITORIO R ON R.CODIGO_CAMPO = E.CODIGO_TABVERTICAL_MOT_RFID "
                   "JOIN TAB_VERT_REPOSITORIO A ON A.CODIGO_GRUPO = R.CODIGO_GRUPO AND A.CODIGO_CAMPO = "
                   "E.CODIGO_TABVERTICAL_MOT_APAGADO AND A.VALOR_STRING = 'F' "
                   "WHERE E.CODIGO = :E AND R.VALOR_STRING IS NOT NULL AND R.VALOR_STRING <> '' ORDER BY 1");
        q.SetInteger("E", v.CodigoEmpresa);
        q.Executar();
        // The whole list takes its batch from the company's LOTE_RFID, not from the changes query.
        // With no badge to list, m stays 0 and the text is empty.
        m = 0;
        while (q.Proximo()) {
          crachas.push_back(q.Campo(0u).AsString());
          m = q.Campo(1u).IsNull() ? 0 : q.Campo(1u).AsInteger();
        }
        c.TipoComando = "ELR";
        c.Descricao = "Envio Lista Motorista - " + v.Tipo;
        c.VersaoFW = TextoCrachas(std::move(crachas));
      } else {
        std::vector<std::string> inclusoes, exclusoes;
        std::set<std::string> inc, exc;
        // Both sets are filled before the lists are built because the opposite change may come in
        // a later row. A badge with an "R" row and a row of another type, even in different case,
        // goes into neither list.
        for (const auto& a : alteracoes) (a.Tipo == "R" ? exc : inc).insert(Minusculas(a.Cracha));
        for (const auto& a : alteracoes) {
          const std::string k = Minusculas(a.Cracha);
          if (inc.count(k) && exc.count(k)) continue;  // added and removed within the range
          (a.Tipo == "R" ? exclusoes : inclusoes).push_back(a.Cracha);
        }
        c.TipoComando = "ALR";
        c.Descricao = "Altera Lista Motorista - " + v.Tipo;
        c.VersaoFW = TextoCrachas(std::move(inclusoes));
        c.VersaoHW = TextoCrachas(std::move(exclusoes));
      }
      // The version fields carry the list: VersaoFW the badges to add or the whole list, VersaoHW
      // the badges to remove ("ALR" only), and VersaoFW_Key the batch number m.
      c.VersaoFW_Key = std::to_string(m);
      c.NumeroSerie = v.NumeroSerie;
      c.CodigoDispositivo = v.CodigoDispositivo;
      c.CodigoVeiculo = v.CodigoVeiculo;
      c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
      c.IdentificadorDispositivo = v.IdentificadorTipoDispositivo;
      c.IdentificadorTecnologia = "10";
      c.TunelOrigem = "00";
      c.CRC = v.CgVeiculoCrc;
      c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
      c.UltimoSerial = 0;
      c.Ultima_DataHora = 0;
      Enviar(c);
    }
    ReverterTransacao(&Transacao());
    // Reached only if Enviar did not throw, so a failed request leaves the worker's known batch as
    // it was. If that worker is gone, the number is dropped.
    if (auto origem = item.Origem.lock()) origem->DefinirLote(v.NumeroSerie, v.CodigoDispositivo, m);
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    log.AdicionarErroCritico(
        &e, fmt::sprintf("TListaMotoristasDispositivos.ValidarLote(%s, %d) - %s", v.NumeroSerie, item.Lote, passo),
        false);
  }
}

}  // namespace dbd
