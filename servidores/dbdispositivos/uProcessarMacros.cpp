/*
 * Keeps an in-memory vehicle list with an index by serial, and carries sector notices from the
 * database to the command outlet and back to their deletion. A reload is asked for through a flag;
 * the next cycle builds a new list and index and swaps both in under one lock, so searches never
 * see one without the other. Notices are stored in the caller's transaction, then sent under a
 * shared token. When the last holder lets that token go, their row codes enter a queue shared with
 * the worker, and a later call deletes those rows.
 */
#include "servidores/dbdispositivos/uProcessarMacros.h"

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

TProcessarMacros::TProcessarMacros(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar(std::move(nomeClasse), std::move(contexto), tempoEspera) {
  // Tokens keep this shared block alive after the worker is gone, so they reach the worker only
  // through Dono, under Trava.
  exclusoes_->Dono = this;
}

TProcessarMacros::~TProcessarMacros() {
  // Comes first, so that a token released during destruction finds no owner and does not wake a
  // half-destroyed worker.
  SoltarAvisosSetor();
  try {
    std::lock_guard g(mVeiculos_);
    porSerie_.clear();
    veiculos_.clear();
  } catch (const std::exception& e) {
    if (contexto_.LogPrincipal)
      contexto_.LogPrincipal->AdicionarErroCritico(&e, NomeClasse() + " TProcessarMacros.destroy ", false);
  }
}

void TProcessarMacros::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  // Each initialisation asks for a full read, even if a list is already loaded.
  recarregar_ = true;
}

void TProcessarMacros::Processar() {
  // The request is taken before the read, so that a change of the registry while reading asks
  // for one more reload instead of being lost.
  if (!recarregar_.exchange(false)) return;
  std::vector<PVeiculo> nova;
  try {
    nova = CarregarVeiculos();
  } catch (...) {
    // The request was already taken, so it is put back before the error goes on. The list and
    // index in use are still untouched at this point.
    recarregar_ = true;
    throw;
  }
  // Built outside the lock: searches wait only for the two swaps, not for the database or the
  // hashing.
  std::unordered_map<std::string, PVeiculo> indice;
  indice.reserve(nova.size());
  for (const auto& v : nova)
    if (v) indice.emplace(v->NumeroSerie, v);  // the first of a serial stays
  {
    std::lock_guard g(mVeiculos_);
    veiculos_.swap(nova);
    porSerie_.swap(indice);
  }
  ++recargas_;
  // Called with mVeiculos_ released, because an override that searches the list would otherwise
  // lock the same non-recursive mutex twice.
  AoCarregarVeiculos();
  // The old records go here, unless someone still holds one.
}

TProcessarMacros::PVeiculo TProcessarMacros::BuscarVeiculo(const std::string& numeroSerie) const {
  std::lock_guard g(mVeiculos_);
  if (porSerie_.empty()) return nullptr;
  const auto it = porSerie_.find(numeroSerie);
  return it == porSerie_.end() ? nullptr : it->second;
}

// Counts list entries, not distinct serials: three records of which two share a serial give 3,
// while the index holds 2.
size_t TProcessarMacros::QuantidadeVeiculos() const {
  std::lock_guard g(mVeiculos_);
  return veiculos_.size();
}

std::vector<TProcessarMacros::PVeiculo> TProcessarMacros::Veiculos() const {
  std::lock_guard g(mVeiculos_);
  return veiculos_;
}

void TProcessarMacros::AtualizarVeiculos() {
  // A request still pending covers this one too: five calls before the next cycle wake the worker
  // once and cause one reload.
  if (recarregar_.exchange(true)) return;
  Acordar();
}

void TProcessarMacros::InformarStatusSetor(int32_t codigoVeiculo, int32_t codigoDispositivo, int32_t codigoStatus,
                                           int32_t latitude, int32_t longitude, TDateTime dataHora,
                                           TDateTime dataHoraGMT, const std::string& numeroSerie,
                                           const std::string& controle, const std::string& identificadorVeiculo,
                                           const std::string& descricao, const std::string& tipo,
                                           std::shared_ptr<void> conclusao) {
  ServidorDataBase_Intf::TSetor setor;
  auto& v = setor.GetVeiculo();
  v.Codigo = codigoVeiculo;
  v.CodigoDispositivoApontamento = codigoDispositivo;
  v.Identificador = identificadorVeiculo;
  v.NumeroSerie = numeroSerie;
  v.Latitude = static_cast<double>(latitude);
  v.Longitude = static_cast<double>(longitude);
  v.DataHora = dataHora;
  v.DataHoraGMT = dataHoraGMT;
  setor.Controle = controle;
  setor.GetStatus().Codigo = codigoStatus;
  // An empty description or type leaves the field unset instead of sending an empty text.
  if (!descricao.empty()) setor.Descricao = descricao;
  if (!tipo.empty()) setor.Tipo = tipo;
  if (auto cmd = Registro().CMD()) cmd->ProcessarSetores(setor, std::move(conclusao));
}

// ------------------------------------------------------------------------------------------------
// Sector notices: kept beside their macro until the broker has them

namespace {
// The token the sends of one macro's sector notices hold: it holds the macro's own token, and
// when the last send lets it go (the broker confirmed them) it hands the notices' rows over to be
// deleted. While the worker is gone nothing is deleted: the macro delivered again finds them.
struct TTokenAvisos {
  // Members are destroyed after the destructor's body, so the row codes are queued before the
  // macro's own token is released.
  std::shared_ptr<void> Conclusao;
  std::function<void()> AoConfirmar;
  ~TTokenAvisos() {
    // An exception leaving a destructor would end the program, so it stops here.
    try {
      if (AoConfirmar) AoConfirmar();
    } catch (...) {
    }
  }
};
}  // namespace

void TProcessarMacros::SoltarAvisosSetor() {
  // The confirmation callback holds the same lock while it uses Dono, so this waits for a running
  // one and later ones see null.
  std::lock_guard g(exclusoes_->Trava);
  exclusoes_->Dono = nullptr;
}

// Does not commit: the rows stand or fall with the caller's transaction, so the codes returned, in
// the order of the notices, count only after its commit.
std::vector<int64_t> TProcessarMacros::GuardarAvisosSetor(plataforma::bd::TTransacao& t, const TOrigemAvisos& o,
                                                          const std::vector<TAvisoSetor>& avisos) {
  std::vector<int64_t> codigos;
  if (avisos.empty()) return codigos;
  plataforma::bd::TComando q(
      t,
      "INSERT INTO MACROS_SETORES_PENDENTES (CODIGO, ORIGEM, CODIGOVEICULO, CODIGODISPOSITIVO, ID_PACOTE, "
      "DATAHORA_GMT, CODIGO_REPOSITORIO, CODIGO_STATUS, CONTROLE, SETOR, TIPO, IDENTIFICADOR_VEICULO) VALUES (NEXT "
      "VALUE FOR GEN_MACROS_SETORES_PENDENTES, :ORIGEM, :VEICULO, :DISPOSITIVO, :PACOTE, :GMT, :REPOSITORIO, :STATUS, "
      ":CONTROLE, :SETOR, :TIPO, :IDENTIFICADOR) RETURNING CODIGO");
  for (const auto& a : avisos) {
    q.LimparParametros();
    q.SetString("ORIGEM", std::string(1, o.Origem));
    q.SetInteger("VEICULO", o.CodigoVeiculo);
    q.SetInteger("DISPOSITIVO", o.CodigoDispositivo);
    q.SetInteger("PACOTE", o.IDPacote);
    q.SetDateTime("GMT", o.DataHora);
    q.SetInt64("REPOSITORIO", o.CodigoRepositorio);
    q.SetInteger("STATUS", a.Status);
    q.SetString("CONTROLE", a.Controle.substr(0, 64));
    q.SetString("SETOR", a.Setor.substr(0, 64));
    q.SetString("TIPO", a.Tipo.substr(0, 10));
    // NULL keeps "no identifier of its own" apart from a given one; on sending, the vehicle's
    // identifier takes its place.
    if (a.Identificador)
      q.SetString("IDENTIFICADOR", a.Identificador->substr(0, 64));
    else
      q.SetNull("IDENTIFICADOR");
    q.Executar();
    codigos.push_back(q.Campo(0u).AsInt64());
  }
  return codigos;
}

TProcessarMacros::TAvisosPendentes TProcessarMacros::AvisosSetorPendentes(const TOrigemAvisos& o) {
  AbrirTransacao();
  // Rows written before the origin was kept are the answers'.
  plataforma::bd::TComando q(Transacao(),
                             "SELECT CODIGO, CODIGODISPOSITIVO, CODIGO_STATUS, CONTROLE, SETOR, TIPO, "
                             "IDENTIFICADOR_VEICULO FROM MACROS_SETORES_PENDENTES WHERE CODIGOVEICULO = :VEICULO AND "
                             "DATAHORA_GMT = :GMT AND ID_PACOTE = :PACOTE AND COALESCE(ORIGEM, 'R') = :ORIGEM ORDER BY "
                             "CODIGO");
  q.SetInteger("VEICULO", o.CodigoVeiculo);
  q.SetDateTime("GMT", o.DataHora);
  q.SetInteger("PACOTE", o.IDPacote);
  q.SetString("ORIGEM", std::string(1, o.Origem));
  q.Executar();
  TAvisosPendentes r;
  // The caller's device is the fallback. A row with a device replaces it, and the last such row
  // wins: rows with 7, NULL and 9 give 9.
  r.CodigoDispositivo = o.CodigoDispositivo;
  auto texto = [&](unsigned i) { return q.Campo(i).IsNull() ? std::string() : q.Campo(i).AsString(); };
  while (q.Proximo()) {
    r.Codigos.push_back(q.Campo(0u).AsInt64());
    if (!q.Campo(1u).IsNull()) r.CodigoDispositivo = q.Campo(1u).AsInteger();
    auto& a = r.Avisos.emplace_back();
    a.Status = q.Campo(2u).AsInteger();
    a.Controle = texto(3);
    a.Setor = texto(4);
    a.Tipo = texto(5);
    if (!q.Campo(6u).IsNull()) a.Identificador = q.Campo(6u).AsString();
  }
  return r;
}

void TProcessarMacros::EnviarAvisosSetor(int32_t codigoVeiculo, int32_t codigoDispositivo, int32_t latitude,
                                         int32_t longitude, TDateTime dataHora, TDateTime dataHoraGMT,
                                         const std::string& numeroSerie, const std::string& identificador,
                                         const std::vector<TAvisoSetor>& avisos, std::vector<int64_t> codigos,
                                         std::shared_ptr<void> conclusao) {
  // With no notices the macro's token is simply released on return.
  if (avisos.empty()) return;
  // One token serves all sends. This local reference lasts until the loop ends, so early
  // confirmations cannot queue the codes while notices are still being handed over.
  auto token = std::make_shared<TTokenAvisos>();
  token->Conclusao = std::move(conclusao);
  if (!codigos.empty())
    token->AoConfirmar = [exclusoes = exclusoes_, codigos = std::move(codigos)] {
      // Runs on whichever thread drops the last reference, so it only queues codes and leaves the
      // database to the worker.
      std::lock_guard g(exclusoes->Trava);
      if (!exclusoes->Dono) return;
      exclusoes->Codigos.insert(exclusoes->Codigos.end(), codigos.begin(), codigos.end());
      exclusoes->Dono->Acordar();
    };
  for (const auto& a : avisos)
    InformarStatusSetor(codigoVeiculo, codigoDispositivo, a.Status, latitude, longitude, dataHora, dataHoraGMT,
                        numeroSerie, a.Controle, a.Identificador.value_or(identificador), a.Setor, a.Tipo, token);
}

void TProcessarMacros::ExcluirAvisosSetorConfirmados(const std::function<void()>& antes) {
  std::vector<int64_t> codigos;
  {
    std::lock_guard g(exclusoes_->Trava);
    // Emptying the queue by swap lets tokens add codes while the deletes run without the lock.
    codigos.swap(exclusoes_->Codigos);
  }
  if (codigos.empty()) return;
  try {
    if (antes) antes();
    AbrirTransacao();
    plataforma::bd::TComando q(Transacao(), "DELETE FROM MACROS_SETORES_PENDENTES WHERE CODIGO = :CODIGO");
    for (int64_t codigo : codigos) {
      q.LimparParametros();
      q.SetInt64("CODIGO", codigo);
      q.Executar();
    }
    // One commit covers the whole batch, so a failure on any row undoes them all and the full list
    // goes back.
    Transacao().Commit();
  } catch (const std::exception& ex) {
    // Kept for the next cycle: a row left behind only sends its notice once more should the
    // macro come again.
    ReverterTransacao(&Transacao());
    {
      std::lock_guard g(exclusoes_->Trava);
      // Goes ahead of codes that arrived meanwhile: 5 and 6 taken, 7 added, then a failure leaves
      // 5, 6, 7. A code queued twice does no harm, as its second DELETE matches no row.
      exclusoes_->Codigos.insert(exclusoes_->Codigos.begin(), codigos.begin(), codigos.end());
    }
    LogProcessador().AdicionarErroCritico(&ex, NomeClasse() + ".ExcluirAvisosSetorConfirmados", false);
    // Only a lost connection reaches the caller; other errors end here, logged, with the codes
    // queued again.
    if (plataforma::bd::ErroDeConexao(ex)) throw;
  }
}

}  // namespace dbd
