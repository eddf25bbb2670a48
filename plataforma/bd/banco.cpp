/*
 * Wraps Firebird's object interface for attaching, running transactions and executing SQL with
 * named parameters. An attachment serves a transaction, and a command prepared in that transaction
 * keeps one input and one output message buffer. Setters convert values into the input buffer,
 * executing sends it, Proximo fills the output buffer, and field objects decode it on demand. Blob
 * text waits in the command until execution, because it needs a live transaction. Failed calls
 * leave their details in a status object, which LancarErro turns into an exception. The
 * transaction must be active for preparing, executing and reading blobs.
 */
#include "plataforma/bd/banco.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <limits>

#include "plataforma/base/texto.h"

using namespace Firebird;

namespace plataforma::bd {
namespace {

// The three accessors keep their interface in a function-local static, so it is obtained once, on
// first use, and Util and Despachante can rely on Mestre whatever runs first.
IMaster* Mestre() {
  static IMaster* m = fb_get_master_interface();
  return m;
}
IUtil* Util() {
  static IUtil* u = Mestre()->getUtilInterface();
  return u;
}
// One dispatcher for the process; it routes each attachment to the remote or embedded provider.
IProvider* Despachante() {
  static IProvider* p = Mestre()->getDispatcher();
  return p;
}

// A status wrapper over an object's own status, cleared before each call: no allocation per call.
struct St {
  // Building an St wipes the status beneath it, so an error has to be reported before another St
  // is made over the same status.
  CheckStatusWrapper w;
  explicit St(IStatus* s) : w(s) { s->init(); }
  // Lets `&st` be passed straight to the API, which expects a pointer to the wrapper rather than
  // to this struct.
  CheckStatusWrapper* operator&() { return &w; }
  // Tests the error bit alone; a status that carries just warnings counts as success.
  bool Erro() const { return (w.getState() & IStatus::STATE_ERRORS) != 0; }
};

// An owned IStatus for the layer's short-lived calls.
struct StatusProprio {
  // Disposed at scope exit, also when LancarErro throws: by then the message and codes have been
  // copied into the exception.
  IStatus* s = Mestre()->getStatus();
  ~StatusProprio() { s->dispose(); }
};

constexpr int kDiasIscAte1899 = 15018;  // 1858-11-17 (ISC day 0) to 1899-12-30 (TDateTime day 0)
// One day in ISC_TIME units of 1/10000 second: 24 * 3600 * 10000.
constexpr double kDecimosMilesimosPorDia = 864000000.0;

// Example: day 15017 with hora 216000000 gives dias = -1 and frac = 0.25, so the result is -1.25,
// which is 1899-12-29 at 06:00. Adding the fraction instead would give -0.75, a different day.
TDateTime DeIsc(int data, unsigned hora) {
  const double dias = data - kDiasIscAte1899;
  const double frac = hora / kDecimosMilesimosPorDia;
  return dias >= 0 ? dias + frac : dias - frac;  // TDateTime counts the time forward on negative days
}

// Inverse of DeIsc, at millisecond precision. For -1.25, trunc gives -1 and the distance to it is
// 0.25 day, so data is 15017 and hora 216000000. Taking the absolute value keeps the time of day
// positive on negative dates.
void ParaIsc(TDateTime dt, ISC_DATE& data, ISC_TIME& hora) {
  double dias = std::trunc(dt);
  long long ms = std::llround(std::fabs(dt - dias) * kMsPorDia);
  // Rounding can reach a full day: 0.9999999999 becomes 86400000 ms, which is not a valid time of
  // day. It is carried as one day away from zero, leaving midnight.
  if (ms >= 86400000LL) {
    ms -= 86400000LL;
    dias += dt < 0 ? -1 : 1;
  }
  data = static_cast<ISC_DATE>(dias) + kDiasIscAte1899;
  // Milliseconds to units of 1/10000 second.
  hora = static_cast<ISC_TIME>(ms * 10);
}

constexpr int64_t kPot10[] = {1LL,
                              10LL,
                              100LL,
                              1000LL,
                              10000LL,
                              100000LL,
                              1000000LL,
                              10000000LL,
                              100000000LL,
                              1000000000LL,
                              10000000000LL,
                              100000000000LL,
                              1000000000000LL,
                              10000000000000LL,
                              100000000000000LL,
                              1000000000000000LL,
                              10000000000000000LL,
                              100000000000000000LL,
                              1000000000000000000LL};

// Ignores the sign of the scale, so the caller decides whether to multiply or divide. 10^18 is the
// largest power of ten an int64_t holds, hence the limit of 18.
int64_t Pot10(int escala) {
  const int e = escala < 0 ? -escala : escala;
  if (e > 18) throw EConvertError(fmt::format("escala fora do alcance: {}", escala));
  return kPot10[e];
}

// Accepts an ASCII letter followed by letters, digits, '_' or '$', at most 63 characters.
// ProximoValorGerador pastes the name into SQL text, where it cannot be a parameter, so quotes,
// blanks and punctuation must be refused here.
bool NomeIdentificador(std::string_view nome) {
  if (nome.empty() || nome.size() > 63) return false;
  auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letra(nome[0])) return false;
  for (char c : nome)
    if (!letra(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
  return true;
}

// Formats with integer arithmetic, so no digit is lost to floating point. With v = -1205 and
// escala = -2, a is 1205 and p is 100, giving "-12.05"; the remainder is zero-padded to the number
// of decimals.
std::string TextoEscalado(int64_t v, int escala) {
  if (escala >= 0) return std::to_string(v * Pot10(escala));
  const int64_t p = Pot10(escala);
  // The sign is written separately because the whole part may be zero: -5 at scale -2 must give
  // "-0.05".
  const bool neg = v < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
  // counterpart does not fit the signed type.
  const uint64_t a = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return fmt::format("{}{}.{:0{}}", neg ? "-" : "", a / p, a % p, -escala);
}

double LerDoubleTexto(std::string_view s) {
  // strtod needs a terminated string, which a string_view does not promise, so the trimmed text is
  // copied.
  const std::string t = Aparar(s);
  char* fim = nullptr;
  const double v = std::strtod(t.c_str(), &fim);
  // strtod stops at the first character it can't use, so the end pointer must have reached the
  // terminator: "12abc" is refused, and so is blank text.
  if (t.empty() || *fim != '\0') throw EConvertError(fmt::format("'{}' não é um número válido", t));
  return v;
}

// Tries a pure integer first, which keeps all the digits of large values that a double would
// round. Other numeric text goes through double and is rounded half away from zero: "12.6" gives
// 13.
int64_t LerInt64Texto(std::string_view s) {
  long long v = 0;
  if (LerInteiro(s, v)) return v;
  return std::llround(LerDoubleTexto(s));
}

// Copies the layout of a message into plain structs, so later reads and writes index a vector
// instead of calling the API per value. The offsets hold just for buffers laid out by this same
// metadata.
std::vector<TComando::Posicao> LerPosicoes(IMessageMetadata* meta, IStatus* status, bool nomes) {
  std::vector<TComando::Posicao> r;
  St st(status);
  const unsigned n = meta->getCount(&st);
  if (st.Erro()) LancarErro(status, "metadados");
  r.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    auto& p = r[i];
    // The low bit of a Firebird SQL type flags nullability; clearing it lets the type be compared
    // directly with the SQL_ constants.
    p.Tipo = meta->getType(&st, i) & ~1u;
    p.Escala = meta->getScale(&st, i);
    p.SubTipo = meta->getSubType(&st, i);
    p.Tamanho = meta->getLength(&st, i);
    p.Deslocamento = meta->getOffset(&st, i);
    p.DeslocamentoNulo = meta->getNullOffset(&st, i);
    p.CharSet = meta->getCharSet(&st, i);
    // Names are the column aliases and are requested for output alone; input positions are found
    // through params_.
    if (nomes) p.Nome = meta->getAlias(&st, i);
    if (st.Erro()) LancarErro(status, "metadados");
  }
  return r;
}

template <class T>
T Le(const unsigned char* b) {
  // Message buffers are plain bytes, so values are copied in and out with memcpy instead of being
  // read through a cast pointer, which could break alignment and aliasing rules.
  T v;
  std::memcpy(&v, b, sizeof v);
  return v;
}
template <class T>
void Grava(unsigned char* b, T v) {
  std::memcpy(b, &v, sizeof v);
}

// Character set of binary strings, whose trailing blanks are data; see TCampo::AsString.
constexpr short kCharSetOctets = 1;

}  // namespace

// ---------------------------------------------------------------- errors

bool EBancoDados::ConflitoBloqueio() const noexcept {
  // Looks at the one main code, unlike ConexaoPerdida, which searches the whole list.
  return codigoGds_ == isc_lock_conflict || codigoGds_ == isc_update_conflict || codigoGds_ == isc_deadlock;
}

bool EBancoDados::ConexaoPerdida() const noexcept {
  // A connection failure may be reported beneath a more general code, so one match anywhere in the
  // list is enough.
  for (long c : codigosGds_) switch (c) {
      case isc_network_error:
      case isc_net_read_err:
      case isc_net_write_err:
      case isc_net_connect_err:
      case isc_net_connect_listen_err:
      case isc_net_init_error:
      case isc_net_server_shutdown:
      case isc_conn_lost:
      case isc_lost_db_connection:
      case isc_att_shutdown:
      case isc_shutdown:
      case isc_shutinprog:
      case isc_bad_db_handle:
      case isc_unavailable:
      case isc_connect_reject:
      case isc_io_error: return true;
      default: break;
    }
  return false;
}

namespace {
// The GDS codes of a status vector, in order (strings and numbers between them skipped).
std::vector<long> CodigosDoStatus(const ISC_STATUS* v) {
  // The vector is a run of tagged clusters ending in isc_arg_end. A cluster takes two slots, tag
  // and value, except isc_arg_cstring, which takes three: tag, length and pointer. Advancing by
  // the wrong size would make a value be read as a tag.
  std::vector<long> r;
  if (!v) return r;
  // The cap bounds the walk to 40 clusters if no end tag turns up.
  for (int i = 0; i < 40 && v[0] != isc_arg_end; ++i) {
    switch (v[0]) {
      case isc_arg_gds:
        r.push_back(static_cast<long>(v[1]));
        v += 2;
        break;
      case isc_arg_cstring: v += 3; break;
      default: v += 2; break;
    }
  }
  return r;
}
}  // namespace

// Does not return. The text, SQL code and GDS codes are gathered before the throw, since unwinding
// may dispose of the status. The context, often the SQL text, is appended in brackets unless
// empty.
void LancarErro(IStatus* status, std::string_view contexto) {
  char buf[2048];
  Util()->formatStatus(buf, sizeof buf, status);
  std::string msg(buf);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
  const ISC_STATUS* v = status->getErrors();
  const int sqlcode = v ? static_cast<int>(isc_sqlcode(v)) : 0;
  if (!contexto.empty()) msg = fmt::format("{} [{}]", msg, contexto);
  throw EBancoDados(msg, sqlcode, CodigosDoStatus(v));
}

// ---------------------------------------------------------------- connection

bool BancoEmbarcado(std::string_view banco) {
  // "/dados/a.fdb" and the bare alias "vendas" count as embedded; "servidor:/dados/a.fdb" does
  // not, because of the colon.
  if (!banco.empty() && banco[0] == '/') return true;
  return banco.find(':') == std::string_view::npos;
}

ParametrosConexao ParametrosDeTextoConexao(const DadosTextoConexao& d, std::string_view role) {
  ParametrosConexao p;
  // Builds Firebird's "server:path" form; with no server, the path alone remains.
  p.Banco = d.Servidor.empty() ? d.Caminho : d.Servidor + ":" + d.Caminho;
  p.Usuario = d.Usuario;
  p.Senha = d.Senha;
  // The role is dropped unless the connection data asks for it, even when the caller supplies one.
  if (d.UsaRole) p.Role = role;
  return p;
}

// Builds the parameter block and attaches. A failure throws, so a constructed object holds an
// attachment.
TBancoDados::TBancoDados(const ParametrosConexao& p) : banco_(p.Banco) {
  StatusProprio s;
  // The context names database, user and role for error messages, and leaves the password out.
  const std::string contexto = fmt::format("conexão com {} usuário [{}] role [{}]", p.Banco, p.Usuario, p.Role);
  if (p.Banco.empty()) throw EBancoDados("Banco de dados não informado na conexão");
  St st(s.s);
  IXpbBuilder* dpb = Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  if (st.Erro()) LancarErro(s.s, contexto);
  struct Descartar {
    IXpbBuilder* b;
    // Frees the builder on the normal path and when an error throws. Its buffer is handed to
    // attachDatabase, so it has to live until that call is over.
    ~Descartar() { b->dispose(); }
  } descartar{dpb};
  if (!p.Usuario.empty()) dpb->insertString(&st, isc_dpb_user_name, p.Usuario.c_str());
  if (!p.Senha.empty()) dpb->insertString(&st, isc_dpb_password, p.Senha.c_str());
  if (!p.Role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.Role.c_str());
  // Text crosses the connection as UTF-8, so lengths in the buffers are counted in UTF-8 bytes.
  dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
  dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
  // Zero or a negative value leaves the timeout entry out, so the client's own setting applies.
  if (p.TempoLimiteConexaoSeg > 0) dpb->insertInt(&st, isc_dpb_connect_timeout, p.TempoLimiteConexaoSeg);
  // A plain path must open the file in this process, never reach a server by accident.
  if (Embarcado()) dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
  if (st.Erro()) LancarErro(s.s, contexto);
  anexo_ = Despachante()->attachDatabase(&st, p.Banco.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
  if (st.Erro()) LancarErro(s.s, contexto);
}

TBancoDados::~TBancoDados() {
  if (!anexo_) return;
  StatusProprio s;
  St st(s.s);
  // A successful detach gives up the interface as well; when it fails, the reference is still held
  // and is released by hand. Rollback, cursor close and statement free follow the same pattern.
  // The error is swallowed because a destructor must not throw.
  anexo_->detach(&st);
  if (st.Erro()) anexo_->release();
}

// GEN_ID adds the increment and returns the new value, so an increment of 0 reads the current one.
// Generators stand outside transaction control: a rollback does not give the number back.
int64_t TBancoDados::ProximoValorGerador(TTransacao& tra, std::string_view nome, int64_t incremento) {
  if (!NomeIdentificador(nome)) throw EBancoDados(fmt::format("Nome de gerador inválido: '{}'", nome));
  TComando c(tra, fmt::format("SELECT GEN_ID({}, {}) FROM RDB$DATABASE", nome, incremento));
  c.Executar();
  if (!c.Proximo()) throw EBancoDados("GEN_ID sem resultado");
  // Must be read before Fechar, which discards the current row.
  const int64_t v = c.Campo(0u).AsInt64();
  c.Fechar();
  return v;
}

void TBancoDados::ExecutarDireto(TTransacao& tra, std::string_view sql) {
  StatusProprio s;
  St st(s.s);
  // Runs the text once, with no parameters and no output. Its length is passed along, so it need
  // not be null-terminated.
  anexo_->execute(&st, tra.Handle(), static_cast<unsigned>(sql.size()), sql.data(), SQL_DIALECT_V6, nullptr, nullptr,
                  nullptr, nullptr);
  if (st.Erro()) LancarErro(s.s, sql);
}

// ---------------------------------------------------------------- transactions

TTransacao::TTransacao(TBancoDados& banco, const OpcoesTransacao& o) : banco_(banco) {
  // Read committed with record versions: a reader gets the latest committed version of a row
  // instead of being stopped by an uncommitted change.
  tpb_ = {isc_tpb_version3, static_cast<unsigned char>(o.SomenteLeitura ? isc_tpb_read : isc_tpb_write),
          isc_tpb_read_committed, isc_tpb_rec_version,
          static_cast<unsigned char>(o.Esperar ? isc_tpb_wait : isc_tpb_nowait)};
  // A lock timeout has meaning just for a waiting transaction, so it is skipped with nowait. The
  // value follows as a length byte and four bytes, lowest first: 10 seconds becomes 4, 10, 0, 0,
  // 0.
  if (o.Esperar && o.TempoLimiteBloqueioSeg > 0) {
    const uint32_t t = static_cast<uint32_t>(o.TempoLimiteBloqueioSeg);
    tpb_.push_back(isc_tpb_lock_timeout);
    tpb_.push_back(4);
    for (int k = 0; k < 4; ++k) tpb_.push_back(static_cast<unsigned char>((t >> (8 * k)) & 0xFF));
  }
  Iniciar();
}

TTransacao::~TTransacao() {
  if (!tra_) return;
  StatusProprio s;
  St st(s.s);
  // A transaction still active when the object dies is rolled back, so work is kept only by an
  // explicit commit.
  tra_->rollback(&st);
  if (st.Erro()) tra_->release();
}

void TTransacao::Iniciar() {
  // Starting over an active transaction would lose its handle, so it is refused.
  if (tra_) throw EBancoDados("Transação já ativa");
  StatusProprio s;
  St st(s.s);
  tra_ = banco_.Anexo()->startTransaction(&st, static_cast<unsigned>(tpb_.size()), tpb_.data());
  if (st.Erro()) {
    tra_ = nullptr;
    LancarErro(s.s, "iniciar transação");
  }
}

// Gate for the calls that need a live transaction: it throws instead of passing a null handle to
// the API.
ITransaction* TTransacao::Handle() const {
  if (!tra_) throw EBancoDados("Transação não está ativa");
  return tra_;
}

void TTransacao::Commit() {
  StatusProprio s;
  St st(s.s);
  Handle()->commit(&st);
  if (st.Erro()) LancarErro(s.s, "commit");
  // Cleared after success alone. If the commit fails, the transaction is still held, so the caller
  // can roll back, as the destructor would.
  tra_ = nullptr;
}

void TTransacao::CommitRetaining() {
  // Commits the work but keeps the same transaction, so tra_ stays valid and no Iniciar is needed.
  StatusProprio s;
  St st(s.s);
  Handle()->commitRetaining(&st);
  if (st.Erro()) LancarErro(s.s, "commit retaining");
}

void TTransacao::Rollback() {
  StatusProprio s;
  St st(s.s);
  Handle()->rollback(&st);
  if (st.Erro()) LancarErro(s.s, "rollback");
  tra_ = nullptr;
}

// ---------------------------------------------------------------- statements

TComando::TComando(TTransacao& tra, std::string_view sql) : tra_(tra), sqlOriginal_(sql) {
  status_ = Mestre()->getStatus();
  try {
    const SqlTraduzido t = TraduzirParametros(sql);
    // Groups the positions by name, so that setting a parameter once fills every place it appears.
    // Names A, B, A give A the positions 0 and 2, and B the position 1. A position without a name
    // gets an entry of its own.
    for (size_t i = 0; i < t.Posicoes.size(); ++i) {
      const std::string& nome = t.Posicoes[i];
      ParametroNomeado* alvo = nullptr;
      if (!nome.empty())
        for (auto& p : params_)
          if (p.Nome == nome) alvo = &p;
      if (!alvo) alvo = &params_.emplace_back(ParametroNomeado{nome, {}});
      alvo->Posicoes.push_back(static_cast<uint16_t>(i));
    }
    St st(status_);
    stmt_ = tra.Banco().Anexo()->prepare(&st, tra.Handle(), static_cast<unsigned>(t.Sql.size()), t.Sql.c_str(),
                                         SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    if (st.Erro()) LancarErro(status_, sqlOriginal_);
    // Decides the path in Executar: a cursor for row sets, a single execute for the rest.
    temCursor_ = (stmt_->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;

    // Input: the statement's own description, with CHAR parameters taken as VARCHAR of the same
    // size so that values need no padding.
    IMessageMetadata* entrada = stmt_->getInputMetadata(&st);
    if (st.Erro()) LancarErro(status_, sqlOriginal_);
    entradas_ = LerPosicoes(entrada, status_, false);
    bool mudar = false;
    for (auto& p : entradas_) mudar |= p.Tipo == SQL_TEXT;
    // A VARCHAR carries a two-byte length before its text, so changing a type can move the offsets
    // after it. The positions are therefore read again from the new metadata, and the old offsets
    // must not be used.
    if (mudar) {
      IMetadataBuilder* b = entrada->getBuilder(&st);
      for (unsigned i = 0; i < entradas_.size() && !st.Erro(); ++i)
        if (entradas_[i].Tipo == SQL_TEXT) b->setType(&st, i, SQL_VARYING);
      IMessageMetadata* nova = st.Erro() ? nullptr : b->getMetadata(&st);
      b->release();
      entrada->release();
      if (st.Erro()) LancarErro(status_, sqlOriginal_);
      entrada = nova;
      entradas_ = LerPosicoes(entrada, status_, false);
    }
    metaEntrada_ = entrada;
    bufEntrada_.assign(metaEntrada_->getMessageLength(&st), 0);
    // The positions in params_ come from the translated text and index entradas_ without further
    // checks, so both counts must agree.
    if (entradas_.size() != t.Posicoes.size())
      throw EBancoDados(fmt::format("O comando tem {} parâmetros e o texto {}: {}", entradas_.size(), t.Posicoes.size(),
                                    sqlOriginal_));
    blobsPendentes_.resize(entradas_.size());
    for (unsigned i = 0; i < entradas_.size(); ++i)
      if (entradas_[i].Tipo == SQL_BLOB) posicoesBlob_.push_back(static_cast<uint16_t>(i));
    // Parameters start as NULL, so one that is left unset is sent as NULL.
    LimparParametros();

    metaSaida_ = stmt_->getOutputMetadata(&st);
    if (st.Erro()) LancarErro(status_, sqlOriginal_);
    campos_ = LerPosicoes(metaSaida_, status_, true);
    bufSaida_.assign(metaSaida_->getMessageLength(&st), 0);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what was acquired so
    // far is released here.
    Liberar();
    throw;
  }
}

TComando::~TComando() { Liberar(); }

// Copes with a partly built command and with a second call, since handles are tested and then
// cleared. The cursor goes before its statement, and the status last, because the calls before it
// report into it.
void TComando::Liberar() noexcept {
  if (status_) {
    St st(status_);
    if (cursor_) {
      cursor_->close(&st);
      if (st.Erro()) cursor_->release();
      cursor_ = nullptr;
    }
    if (stmt_) {
      St st2(status_);
      stmt_->free(&st2);
      if (st2.Erro()) stmt_->release();
      stmt_ = nullptr;
    }
    if (metaEntrada_) metaEntrada_->release();
    if (metaSaida_) metaSaida_->release();
    metaEntrada_ = metaSaida_ = nullptr;
    status_->dispose();
    status_ = nullptr;
  }
}

// Returns an index into params_, so a caller that executes in a loop can look the name up once and
// reuse the result. Unnamed parameters are skipped and an unknown name throws.
TParametro TComando::Parametro(std::string_view nome) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (!params_[i].Nome.empty() && IgualAsciiSemCaixa(params_[i].Nome, nome))
      return TParametro{static_cast<uint16_t>(i)};
  throw EBancoDados(fmt::format("Parâmetro '{}' não existe no comando: {}", nome, sqlOriginal_));
}

// Shared core of the value setters: for each position of the parameter it clears the NULL
// indicator and lets the callback convert the value to that position's own type. One name may thus
// feed, say, an INTEGER and a VARCHAR.
template <class Escritor>
void TComando::ParaCada(TParametro p, Escritor&& escrever) {
  if (p.Indice >= params_.size()) throw EBancoDados(fmt::format("Parâmetro {} fora do alcance", p.Indice));
  for (uint16_t i : params_[p.Indice].Posicoes) {
    const Posicao& pos = entradas_[i];
    unsigned char* b = bufEntrada_.data();
    Grava<int16_t>(b + pos.DeslocamentoNulo, 0);
    if (pos.Tipo == SQL_NULL) continue;  // "? IS NULL": only the indicator matters
    escrever(pos, b + pos.Deslocamento, i);
  }
}

namespace {

// Declared ahead because the two numeric writers call each other. The integer writer handles
// integer and text types and hands on the rest; the double writer hands back just the integer
// types, so the calls end.
void EscreverInteiroEscalado(const TComando::Posicao& pos, unsigned char* d, int64_t v, int escalaOrigem);

void EscreverTextoVarying(const TComando::Posicao& pos, unsigned char* d, std::string_view v) {
  // Tamanho is in bytes, not characters: "ação" needs 6 in UTF-8. Longer text throws instead of
  // being cut.
  if (v.size() > pos.Tamanho)
    throw EBancoDados(fmt::format("Texto de {} bytes não cabe no parâmetro de {} bytes", v.size(), pos.Tamanho));
  // VARCHAR layout: a two-byte length, then the bytes, with no padding or terminator.
  Grava<uint16_t>(d, static_cast<uint16_t>(v.size()));
  std::memcpy(d + 2, v.data(), v.size());
}

void EscreverDoubleEm(const TComando::Posicao& pos, unsigned char* d, double v) {
  switch (pos.Tipo) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT: Grava<double>(d, v); return;
    case SQL_FLOAT: Grava<float>(d, static_cast<float>(v)); return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const double m = static_cast<double>(Pot10(pos.Escala));
      const double escalado = pos.Escala < 0 ? v * m : v / m;  // NUMERIC(15,2): 12.34 -> 1234
      // Written as a negated comparison so that NaN fails too. The bound keeps llround within
      // int64_t.
      if (!(std::fabs(escalado) < 9.2e18)) throw EConvertError(fmt::format("{} fora do alcance", v));
      // The value is already at the position's scale, so passing that same scale as its origin
      // skips rescaling and leaves the check against the column's range.
      EscreverInteiroEscalado(pos, d, std::llround(escalado), pos.Escala);
      return;
    }
    case SQL_BOOLEAN: Grava<unsigned char>(d, v != 0); return;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
      ISC_DATE data;
      ISC_TIME hora;
      ParaIsc(v, data, hora);
      // A timestamp is the date in four bytes followed by the time in four bytes; the other two
      // types keep one half and drop the other.
      if (pos.Tipo == SQL_TIMESTAMP) {
        Grava(d, data);
        Grava(d + 4, hora);
      } else if (pos.Tipo == SQL_TYPE_DATE)
        Grava(d, data);
      else
        Grava(d, hora);
      return;
    }
    case SQL_VARYING: EscreverTextoVarying(pos, d, fmt::format("{}", v)); return;
    default: throw EConvertError(fmt::format("Parâmetro do tipo {} não aceita número", pos.Tipo));
  }
}

// v already carries `escalaOrigem` (v * 10^-escalaOrigem is the value); stored at the position's scale.
void EscreverInteiroEscalado(const TComando::Posicao& pos, unsigned char* d, int64_t v, int escalaOrigem) {
  switch (pos.Tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int64_t x = v;
      // More decimals at the target: 5 at scale 0 for a scale of -2 gives m = 100 and stores 500.
      // The limits are divided by m beforehand, since testing after the multiplication would be
      // too late.
      if (pos.Escala < escalaOrigem) {
        const int64_t m = Pot10(escalaOrigem - pos.Escala);
        if (x > std::numeric_limits<int64_t>::max() / m || x < std::numeric_limits<int64_t>::min() / m)
          throw EConvertError(fmt::format("{} fora do alcance", v));
        x *= m;
      } else if (pos.Escala > escalaOrigem) {
        const int64_t m = Pot10(pos.Escala - escalaOrigem);
        // Fewer decimals at the target: half of m is added away from zero before the truncating
        // division. From scale -3 to -2, 12345 becomes 1235 and -12345 becomes -1235.
        x = (x >= 0 ? x + m / 2 : x - m / 2) / m;
      }
      // The range is checked on the scaled number, the one stored: 400 fits a SMALLINT, but at
      // scale -2 it becomes 40000 and is refused.
      if (pos.Tipo == SQL_SHORT) {
        if (x < -32768 || x > 32767) throw EConvertError(fmt::format("{} fora do alcance de SMALLINT", v));
        Grava<int16_t>(d, static_cast<int16_t>(x));
      } else if (pos.Tipo == SQL_LONG) {
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
          throw EConvertError(fmt::format("{} fora do alcance de INTEGER", v));
        Grava<int32_t>(d, static_cast<int32_t>(x));
      } else {
        Grava<int64_t>(d, x);
      }
      return;
    }
    case SQL_VARYING: EscreverTextoVarying(pos, d, TextoEscalado(v, escalaOrigem)); return;
    // Floating, boolean and date types take the real value, with its scale undone.
    default: EscreverDoubleEm(pos, d, static_cast<double>(v) / static_cast<double>(Pot10(escalaOrigem)));
  }
}

}  // namespace

void TComando::SetInt64(TParametro p, int64_t v) {
  ParaCada(p, [&](const Posicao& pos, unsigned char* d, uint16_t i) {
    // A 64-bit column without scale needs neither conversion nor range check. A blob just keeps
    // the text for EscreverBlobsPendentes.
    if (pos.Tipo == SQL_INT64 && pos.Escala == 0)
      Grava<int64_t>(d, v);
    else if (pos.Tipo == SQL_BLOB)
      blobsPendentes_[i] = std::to_string(v), haBlobPendente_ = true;
    else
      EscreverInteiroEscalado(pos, d, v, 0);
  });
}

void TComando::SetInteger(TParametro p, int32_t v) {
  ParaCada(p, [&](const Posicao& pos, unsigned char* d, uint16_t i) {
    if (pos.Tipo == SQL_LONG && pos.Escala == 0)
      Grava<int32_t>(d, v);  // the common case, kept short
    else if (pos.Tipo == SQL_BLOB)
      blobsPendentes_[i] = std::to_string(v), haBlobPendente_ = true;
    else
      EscreverInteiroEscalado(pos, d, v, 0);
  });
}

void TComando::SetDouble(TParametro p, double v) {
  ParaCada(p, [&](const Posicao& pos, unsigned char* d, uint16_t i) {
    if (pos.Tipo == SQL_BLOB)
      blobsPendentes_[i] = fmt::format("{}", v), haBlobPendente_ = true;
    else
      EscreverDoubleEm(pos, d, v);
  });
}

// Converts text to the type of each position. Dates, times and booleans given as text are refused.
void TComando::SetString(TParametro p, std::string_view v) {
  ParaCada(p, [&](const Posicao& pos, unsigned char* d, uint16_t i) {
    switch (pos.Tipo) {
      case SQL_VARYING: EscreverTextoVarying(pos, d, v); return;
      case SQL_BLOB:
        blobsPendentes_[i].assign(v);
        haBlobPendente_ = true;
        return;
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64:
        // Without scale the text is read as an integer, which keeps large values exact; with scale
        // it goes through double, and "12.34" for NUMERIC(15,2) is stored as 1234.
        if (pos.Escala == 0)
          EscreverInteiroEscalado(pos, d, LerInt64Texto(v), 0);
        else
          EscreverDoubleEm(pos, d, LerDoubleTexto(v));
        return;
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_D_FLOAT: EscreverDoubleEm(pos, d, LerDoubleTexto(v)); return;
      default: throw EConvertError(fmt::format("Parâmetro do tipo {} não aceita texto", pos.Tipo));
    }
  });
}

void TComando::SetDateTime(TParametro p, TDateTime v) {
  ParaCada(p, [&](const Posicao& pos, unsigned char* d, uint16_t i) {
    // Text columns get year-first text with milliseconds, so sorting as text follows time order.
    if (pos.Tipo == SQL_VARYING)
      EscreverTextoVarying(pos, d, FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", v));
    else if (pos.Tipo == SQL_TIMESTAMP || pos.Tipo == SQL_TYPE_DATE || pos.Tipo == SQL_TYPE_TIME ||
             pos.Tipo == SQL_DOUBLE || pos.Tipo == SQL_FLOAT)
      EscreverDoubleEm(pos, d, v);
    else
      throw EConvertError(fmt::format("Parâmetro do tipo {} não aceita data e hora", pos.Tipo));
  });
}

// -1 in the indicator marks NULL; the old value bytes may stay, as they are then ignored. Pending
// blob text is dropped, and EscreverBlobsPendentes skips the position.
void TComando::SetNull(TParametro p) {
  if (p.Indice >= params_.size()) throw EBancoDados(fmt::format("Parâmetro {} fora do alcance", p.Indice));
  for (uint16_t i : params_[p.Indice].Posicoes) {
    Grava<int16_t>(bufEntrada_.data() + entradas_[i].DeslocamentoNulo, -1);
    blobsPendentes_[i].clear();
  }
}

void TComando::LimparParametros() {
  for (size_t i = 0; i < entradas_.size(); ++i) {
    Grava<int16_t>(bufEntrada_.data() + entradas_[i].DeslocamentoNulo, -1);
    blobsPendentes_[i].clear();
  }
  haBlobPendente_ = false;
}

// Creates a blob for each non-NULL blob position and puts its id in the input buffer, so it must
// run before the message is sent. The texts and the flag are kept, so executing again without new
// values creates fresh blobs instead of reusing ids.
void TComando::EscreverBlobsPendentes() {
  IAttachment* att = tra_.Banco().Anexo();
  ITransaction* tra = tra_.Handle();
  for (uint16_t i : posicoesBlob_) {
    const Posicao& pos = entradas_[i];
    unsigned char* b = bufEntrada_.data();
    if (Le<int16_t>(b + pos.DeslocamentoNulo) != 0) continue;
    const std::string& texto = blobsPendentes_[i];
    ISC_QUAD id{};
    St st(status_);
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    if (st.Erro()) LancarErro(status_, "criar blob");
    // Written in pieces of at most 32768 bytes, because a segment's length is limited to 16 bits:
    // 70000 bytes go as 32768, 32768 and 4464. Empty text writes no segment and yields an empty
    // blob, not NULL.
    for (size_t feito = 0; feito < texto.size() && !st.Erro();) {
      const unsigned n = static_cast<unsigned>(std::min<size_t>(32768, texto.size() - feito));
      blob->putSegment(&st, n, texto.data() + feito);
      feito += n;
    }
    if (st.Erro()) {
      blob->release();
      LancarErro(status_, "gravar blob");
    }
    blob->close(&st);
    if (st.Erro()) {
      blob->release();
      LancarErro(status_, "fechar blob");
    }
    // The id is stored after a successful close, when the blob is complete.
    Grava(b + pos.Deslocamento, id);
  }
}

void TComando::AntesDeExecutar() {
  // An earlier result still open is closed first, so a command can be executed again without
  // reading its rows to the end.
  if (cursor_) Fechar();
  // Cleared before anything that may throw, so a failed execution does not leave the previous row
  // readable.
  temLinha_ = linhaPendente_ = false;
  if (haBlobPendente_) EscreverBlobsPendentes();
}

// Returns before a row is fetched when there is a cursor; Proximo must be called to read one.
void TComando::Executar() {
  if (!temCursor_) {
    ExecutarLinhaUnica();
    return;
  }
  AntesDeExecutar();
  St st(status_);
  // The output metadata given here is the one campos_ was read from, so fetched rows match the
  // stored offsets. Without parameters, both input arguments are null.
  cursor_ = stmt_->openCursor(&st, tra_.Handle(), entradas_.empty() ? nullptr : metaEntrada_,
                              entradas_.empty() ? nullptr : bufEntrada_.data(), metaSaida_, 0);
  if (st.Erro()) {
    cursor_ = nullptr;
    LancarErro(status_, sqlOriginal_);
  }
}

void TComando::ExecutarLinhaUnica() {
  AntesDeExecutar();
  IMessageMetadata* in = entradas_.empty() ? nullptr : metaEntrada_;
  void* inBuf = entradas_.empty() ? nullptr : bufEntrada_.data();
  // Output columns without a cursor, as with INSERT ... RETURNING, are delivered by the execute
  // call itself straight into bufSaida_.
  const bool saida = !campos_.empty();
  St st(status_);
  stmt_->execute(&st, tra_.Handle(), in, inBuf, saida ? metaSaida_ : nullptr, saida ? bufSaida_.data() : nullptr);
  if (st.Erro()) LancarErro(status_, sqlOriginal_);
  // The row is readable at once and also pending, so the usual loop over Proximo sees it exactly
  // once.
  temLinha_ = linhaPendente_ = saida;
}

bool TComando::Proximo() {
  // Without a cursor this hands out the pending single row once, then returns false. A finished
  // cursor also ends up here, since Fechar clears it, so calling again after the end returns
  // false.
  if (!cursor_) {
    const bool r = linhaPendente_;
    linhaPendente_ = false;
    return r;
  }
  St st(status_);
  // Overwrites the previous row in the same buffer; values needed later must be copied out first.
  const int r = cursor_->fetchNext(&st, bufSaida_.data());
  if (st.Erro()) {
    temLinha_ = false;
    LancarErro(status_, sqlOriginal_);
  }
  temLinha_ = r == IStatus::RESULT_OK;
  if (!temLinha_) Fechar();
  return temLinha_;
}

// Does nothing without a cursor, so repeated calls are harmless and a row from ExecutarLinhaUnica
// stays readable.
void TComando::Fechar() {
  if (!cursor_) return;
  St st(status_);
  cursor_->close(&st);
  if (st.Erro()) cursor_->release();
  cursor_ = nullptr;
  temLinha_ = false;
}

uint64_t TComando::LinhasAfetadas() {
  St st(status_);
  const uint64_t n = stmt_->getAffectedRecords(&st);
  if (st.Erro()) LancarErro(status_, sqlOriginal_);
  return n;
}

// Matches the column alias, ignoring ASCII case. With duplicate names the first column wins; the
// others are reachable by index.
int TComando::IndiceCampo(std::string_view nome) const {
  for (size_t i = 0; i < campos_.size(); ++i)
    if (IgualAsciiSemCaixa(campos_[i].Nome, nome)) return static_cast<int>(i);
  return -1;
}

TCampo TComando::Campo(std::string_view nome) const {
  const int i = IndiceCampo(nome);
  if (i < 0) throw EBancoDados(fmt::format("Campo '{}' não existe no comando: {}", nome, sqlOriginal_));
  // The field refers back to this command and reads its buffer when asked. It can be kept across
  // calls to Proximo and then shows the new row, but must not outlive the command.
  return TCampo(*this, static_cast<unsigned>(i));
}

TCampo TComando::Campo(unsigned indice) const {
  if (indice >= campos_.size()) throw EBancoDados(fmt::format("Campo {} fora do alcance", indice));
  return TCampo(*this, indice);
}

const TComando::Posicao& TComando::CampoComLinha(unsigned i) const {
  // Stops reads before the first Proximo and after the end, when the buffer holds no row. The As
  // methods pass through here by way of IsNull.
  if (!temLinha_) throw EBancoDados(fmt::format("Sem linha corrente para ler o campo {}", campos_[i].Nome));
  return campos_[i];
}

// The row holds just the blob's id; the content is fetched here, in the command's transaction,
// which must still be active.
std::string TComando::LerBlob(const unsigned char* idBytes) const {
  ISC_QUAD id;
  std::memcpy(&id, idBytes, sizeof id);
  St st(status_);
  IBlob* blob = tra_.Banco().Anexo()->openBlob(&st, tra_.Handle(), &id, 0, nullptr);
  if (st.Erro()) LancarErro(status_, "abrir blob");
  std::string r;
  char buf[32768];
  for (;;) {
    unsigned lidos = 0;
    const int res = blob->getSegment(&st, sizeof buf, buf, &lidos);
    if (st.Erro()) {
      blob->release();
      LancarErro(status_, "ler blob");
    }
    // RESULT_SEGMENT means the buffer filled before the segment ended, so its bytes count and
    // reading goes on; another result ends the loop.
    if (res != IStatus::RESULT_OK && res != IStatus::RESULT_SEGMENT) break;
    r.append(buf, lidos);
  }
  blob->close(&st);
  // The content is complete by now, so a failed close just releases the handle and the text is
  // still returned.
  if (st.Erro()) blob->release();
  return r;
}

// ---------------------------------------------------------------- fields

bool TCampo::IsNull() const {
  const auto& p = c_->CampoComLinha(i_);
  return Le<int16_t>(c_->bufSaida_.data() + p.DeslocamentoNulo) != 0;
}

std::string TCampo::Nome() const { return c_->campos_[i_].Nome; }

int64_t TCampo::AsInt64() const {
  // NULL reads as 0, as in the other conversions, which give 0.0 or empty text; call IsNull to
  // tell them apart.
  if (IsNull()) return 0;
  const auto& p = c_->campos_[i_];
  const unsigned char* d = c_->bufSaida_.data() + p.Deslocamento;
  int64_t v;
  switch (p.Tipo) {
    case SQL_SHORT: v = Le<int16_t>(d); break;
    case SQL_LONG: v = Le<int32_t>(d); break;
    case SQL_INT64: v = Le<int64_t>(d); break;
    case SQL_BOOLEAN: return Le<unsigned char>(d) ? 1 : 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    // Rounded half away from zero, matching the scaled integers below.
    case SQL_D_FLOAT: return std::llround(AsDouble());
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return LerInt64Texto(AsString());
    default: throw EConvertError(fmt::format("Campo {} não é numérico", p.Nome));
  }
  if (p.Escala > 0) return v * Pot10(p.Escala);
  if (p.Escala < 0) {
    const int64_t m = Pot10(p.Escala);
    // For NUMERIC(15,2), 12.50 is held as 1250: (1250 + 50) / 100 gives 13, while 1249 gives 12.
    // Negative values subtract the half, so -1250 gives -13.
    return (v >= 0 ? v + m / 2 : v - m / 2) / m;  // rounded, as a scaled value read as integer
  }
  return v;
}

int32_t TCampo::AsInteger() const {
  const int64_t v = AsInt64();
  // A value outside 32 bits throws instead of being cut.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw EConvertError(fmt::format("Valor {} do campo {} não cabe em inteiro", v, c_->campos_[i_].Nome));
  return static_cast<int32_t>(v);
}

double TCampo::AsDouble() const {
  if (IsNull()) return 0.0;
  const auto& p = c_->campos_[i_];
  const unsigned char* d = c_->bufSaida_.data() + p.Deslocamento;
  // Undoes the scale: 1234 at scale -2 gives 12.34. Dividing by 100 gives the nearest double,
  // which multiplying by an inexact 0.01 might miss.
  auto escalar = [&](int64_t v) {
    return p.Escala < 0 ? static_cast<double>(v) / static_cast<double>(Pot10(p.Escala))
                        : static_cast<double>(v) * static_cast<double>(Pot10(p.Escala));
  };
  switch (p.Tipo) {
    case SQL_SHORT: return escalar(Le<int16_t>(d));
    case SQL_LONG: return escalar(Le<int32_t>(d));
    case SQL_INT64: return escalar(Le<int64_t>(d));
    case SQL_FLOAT: return Le<float>(d);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Le<double>(d);
    case SQL_BOOLEAN: return Le<unsigned char>(d) ? 1.0 : 0.0;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return AsDateTime();
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return LerDoubleTexto(AsString());
    default: throw EConvertError(fmt::format("Campo {} não é numérico", p.Nome));
  }
}

std::string TCampo::AsString() const {
  if (IsNull()) return {};
  const auto& p = c_->campos_[i_];
  const unsigned char* d = c_->bufSaida_.data() + p.Deslocamento;
  switch (p.Tipo) {
    case SQL_TEXT: {
      size_t n = p.Tamanho;
      // Binary CHAR columns keep their trailing blanks, because there a byte of 0x20 may be data.
      if (p.CharSet != kCharSetOctets)
        while (n > 0 && d[n - 1] == ' ') --n;  // CHAR pad blanks are not part of the value
      return std::string(reinterpret_cast<const char*>(d), n);
    }
    // The first two bytes hold the actual length; bytes beyond it are leftovers.
    case SQL_VARYING: return std::string(reinterpret_cast<const char*>(d + 2), Le<uint16_t>(d));
    case SQL_BLOB: return c_->LerBlob(d);
    // Scaled integers keep all their decimals as text: 1250 at scale -2 gives "12.50", not "12.5".
    case SQL_SHORT: return TextoEscalado(Le<int16_t>(d), p.Escala);
    case SQL_LONG: return TextoEscalado(Le<int32_t>(d), p.Escala);
    case SQL_INT64: return TextoEscalado(Le<int64_t>(d), p.Escala);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return fmt::format("{}", AsDouble());
    case SQL_BOOLEAN: return Le<unsigned char>(d) ? "True" : "False";
    // Milliseconds are dropped from the text; AsDateTime keeps them.
    case SQL_TIMESTAMP: return FormatarDataHora("dd/mm/yyyy hh:nn:ss", AsDateTime());
    case SQL_TYPE_DATE: return FormatarDataHora("dd/mm/yyyy", AsDateTime());
    case SQL_TYPE_TIME: return FormatarDataHora("hh:nn:ss", AsDateTime());
    default: throw EConvertError(fmt::format("Campo {} de tipo {} sem leitura como texto", p.Nome, p.Tipo));
  }
}

// Yields days since 1899-12-30. A floating-point column is taken to hold such a number already,
// while text and integers are refused.
TDateTime TCampo::AsDateTime() const {
  if (IsNull()) return 0.0;
  const auto& p = c_->campos_[i_];
  const unsigned char* d = c_->bufSaida_.data() + p.Deslocamento;
  switch (p.Tipo) {
    case SQL_TIMESTAMP: return DeIsc(Le<ISC_DATE>(d), Le<ISC_TIME>(d + 4));
    case SQL_TYPE_DATE: return DeIsc(Le<ISC_DATE>(d), 0);
    // A time alone is a fraction of a day: 06:00 is 216000000 / 864000000 = 0.25.
    case SQL_TYPE_TIME: return Le<ISC_TIME>(d) / kDecimosMilesimosPorDia;
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT: return AsDouble();
    default: throw EConvertError(fmt::format("Campo {} não é data e hora", p.Nome));
  }
}

}  // namespace plataforma::bd
