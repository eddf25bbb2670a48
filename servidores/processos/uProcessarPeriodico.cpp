#include "servidores/processos/uProcessarPeriodico.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <random>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "servidores/processos/uFuncoesServProcessos.h"

namespace processos {

using namespace plataforma::bd;
using TipoGeoReferenciamento_Intf::ListaPontoPeriodico;
using TipoGeoReferenciamento_Intf::TPontoPeriodico;

namespace {
constexpr double kSegundo = 1.0 / 86400.0;
constexpr double kMinuto = 1.0 / 1440.0;

// Whole seconds between two times (never negative).
long long SegundosEntre(TDateTime de, TDateTime ate) {
  return std::max<long long>(0, static_cast<long long>(std::floor((ate - de) * 86400.0 + 1e-6)));
}

// The buffer in key order, straight from its table (its primary key gives the order without
// sorting the whole buffer); the insert-or-update flags are the pending view's rule, read again per
// position when it is written. The link is found through the unit's index alone (see the write).
const char* kLerBuffer =
    "SELECT T.CODIGO, CASE WHEN RP.CODIGO IS NULL THEN 'T' ELSE 'F' END AS INSERIR_PERIODICO, "
    "COALESCE(RP.CODIGO, 0) AS CODIGOULTIMOPERIODICO, T.CODIGOVEICULO, T.CODIGODISPOSITIVO, T.DATAHORA, "
    "T.DATAHORA_GMT, T.LONGITUDE, T.LATITUDE, D.NUMERO_SERIE, V.PLACA, T.SINALGPS, T.SINALCELULAR, T.VELOCIDADE, "
    "T.HODOMETRO, T.HODOMETRO_SOBRA, T.HORIMETRO, T.PARADO, T.DIRECAO, T.TIPO "
    "FROM RASTREAMENTO_PERIODICO_TEMP T "
    "LEFT JOIN VEICULOS V ON V.CODIGO = T.CODIGOVEICULO "
    "LEFT JOIN DISPOSITIVOS D ON D.CODIGO = T.CODIGODISPOSITIVO "
    "LEFT JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO + 0 = T.CODIGOVEICULO "
    "AND VD.CODIGODISPOSITIVO = T.CODIGODISPOSITIVO AND VD.REMOVIDO = 'F' "
    "LEFT JOIN VEICULOSDISPOSITIVOS_PERIODICO VDP ON VDP.CODIGO = VD.CODIGO "
    "LEFT JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO = VDP.CODIGOULTIMOPERIODICO "
    "WHERE T.CODIGO > :ULTIMO ORDER BY T.CODIGO ROWS :LIMITE";

// Positions moved per round trip, and the slices between commits (500 positions).
constexpr size_t kFatia = 50;
constexpr size_t kFatiasPorCommit = 10;
// A batch is written by this many transactions side by side, each on its own attachment, each
// taking the positions of its own vehicles (vehicle code modulo the count) in buffer order: the
// database does the per-position work of one transaction on one core, and the mover must keep up
// with a store that writes in bulk. Vehicles never share a writer, so no two transactions touch
// the same position row or link row.
constexpr size_t kEscritores = 3;
// Batches whose writers' transactions stay open for the next one (see TProcessarPeriodico::Encadear),
// and how long such transactions may stay open (far below the transactions' time-out).
constexpr int kLotesPorTransacao = 4;
constexpr auto kTempoAberto = std::chrono::seconds(2);

// One slice of buffered positions written server-side, each buffer row read again (it is still
// there: nothing else takes it) and its unit's last-position row looked up at that moment (so a
// row made by an earlier position of the same batch is seen), and each buffer row deleted by its
// own key in the same transaction. The slice's smallest and largest keys bound the walk of the
// buffer's key index: in key order with only the list of keys, the database walks the whole index
// (every row of a long buffer, and the entries of rows moved but not yet collected) for each
// slice. The lookup is the pending view's rule (a live link of the vehicle and unit, and the row
// it points at) taken table by table: through the view each position paid for its ordering and its
// other joins, half of the mover's writing time. A position already written (the same vehicle, unit and
// GMT time) is matched, not written again; the vehicle's row takes a position only when it is not
// older than what the row holds (a copy delivered again late never puts the vehicle back in
// time); a row the link points at that is gone gets a new one. The buffer row is deleted by the record
// key its read gave (not looked up again through the buffer's key index), and the link is found through the unit's
// index alone (a unit has few links; intersecting it with the vehicle's index cost a second index
// walk per position): about 5 page fetches less per position.
std::string SqlMoverFatia() {
  std::string cab, lista;
  for (size_t i = 1; i <= kFatia; ++i) {
    cab += fmt::format("{}C{:02} BIGINT = :C{:02}", i > 1 ? ", " : "", i, i);
    lista += fmt::format("{}:C{:02}", i > 1 ? ", " : "", i);
  }
  return "EXECUTE BLOCK (" + cab +
         ", MENOR BIGINT = :MENOR, MAIOR BIGINT = :MAIOR) "
         "RETURNS (INSERIDOS INTEGER, ATUALIZADOS INTEGER, APAGADOS INTEGER) AS "
         "DECLARE C BIGINT; DECLARE VINCULO INTEGER; DECLARE INSERIR VARCHAR(1); DECLARE ULTIMO BIGINT; DECLARE V INTEGER; "
         "DECLARE D INTEGER; DECLARE DH TIMESTAMP; DECLARE GMT TIMESTAMP; DECLARE LON INTEGER; DECLARE LAT INTEGER; "
         "DECLARE SGPS INTEGER; DECLARE SCEL INTEGER; DECLARE VEL INTEGER; DECLARE HOD INTEGER; DECLARE HODS INTEGER; "
         "DECLARE HOR INTEGER; DECLARE PAR VARCHAR(1); DECLARE DIR INTEGER; DECLARE TIPO VARCHAR(10); "
         "DECLARE CHAVE CHAR(8) CHARACTER SET OCTETS; "
         "BEGIN INSERIDOS = 0; ATUALIZADOS = 0; APAGADOS = 0; "
         "FOR SELECT CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, LONGITUDE, LATITUDE, "
         "SINALGPS, SINALCELULAR, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, PARADO, DIRECAO, TIPO, "
         "RDB$DB_KEY FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGO BETWEEN :MENOR AND :MAIOR AND CODIGO IN (" +
         lista +
         ") ORDER BY CODIGO "
         "INTO :C, :V, :D, :DH, :GMT, :LON, :LAT, :SGPS, :SCEL, :VEL, :HOD, :HODS, :HOR, :PAR, :DIR, :TIPO, :CHAVE DO "
         "BEGIN "
         "VINCULO = NULL; ULTIMO = NULL; "
         "SELECT FIRST 1 CODIGO FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO + 0 = :V AND CODIGODISPOSITIVO = :D "
         "AND REMOVIDO = 'F' INTO :VINCULO; "
         "IF (VINCULO IS NOT NULL) THEN SELECT CODIGOULTIMOPERIODICO FROM VEICULOSDISPOSITIVOS_PERIODICO "
         "WHERE CODIGO = :VINCULO INTO :ULTIMO; "
         "INSERIR = 'F'; "
         "IF (COALESCE(ULTIMO, 0) = 0) THEN INSERIR = 'T'; "
         "ELSE IF (INSERIR = 'F') THEN BEGIN "
         "UPDATE RASTREAMENTO_PERIODICO SET CODIGOVEICULO = :V, CODIGODISPOSITIVO = :D, DATAHORA = :DH, "
         "DATAHORA_GMT = :GMT, LONGITUDE = :LON, LATITUDE = :LAT, VELOCIDADE = :VEL, SINALCELULAR = :SCEL, "
         "SINALGPS = :SGPS, PARADO = :PAR, DIRECAO = :DIR, HODOMETRO = :HOD, HODOMETRO_SOBRA = :HODS, "
         "HORIMETRO = :HOR, TIPO = :TIPO WHERE CODIGO = :ULTIMO AND (DATAHORA_GMT IS NULL OR DATAHORA_GMT <= :GMT); "
         "IF (ROW_COUNT > 0) THEN ATUALIZADOS = ATUALIZADOS + 1; "
         "ELSE IF (NOT EXISTS (SELECT 1 FROM RASTREAMENTO_PERIODICO WHERE CODIGO = :ULTIMO)) THEN INSERIR = 'T'; "
         "END "
         "IF (INSERIR = 'T') THEN BEGIN "
         "UPDATE OR INSERT INTO RASTREAMENTO_PERIODICO (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
         "LONGITUDE, LATITUDE, SINALGPS, SINALCELULAR, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, PARADO, "
         "DIRECAO, UF, CIDADE, BAIRRO, ENDERECO, TIPO) VALUES (:V, :D, :DH, :GMT, :LON, :LAT, :SGPS, :SCEL, :VEL, "
         ":HOD, :HODS, :HOR, :PAR, :DIR, '', '', NULL, '', :TIPO) "
         "MATCHING (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_GMT); "
         "INSERIDOS = INSERIDOS + 1; END "
         "DELETE FROM RASTREAMENTO_PERIODICO_TEMP WHERE RDB$DB_KEY = :CHAVE; "
         "APAGADOS = APAGADOS + ROW_COUNT; "
         "END "
         "SUSPEND; END";
}

const char* kApagarVencidos = "SELECT TOTAL_REMOVIDOS FROM APAGAR_PERIODICOS_VENCIDOS(:CODIGOVEICULO)";

int Inteiro(const TComando& q, const char* nome) { return q.Campo(nome).AsInteger(); }

// The announcement of a transaction's positions could not be confirmed: the transaction is rolled
// back and its positions stay in the buffer.
NORVALE_EXCECAO(EAnuncioNaoConfirmado, Exception);

// The completion of one announcement: its token goes when the broker has confirmed the message
// (or its send failed, which marks it failed first). Shared with the token's deleter, so that a
// worker that stopped waiting leaves nothing dangling behind.
struct TConfirmacaoAnuncio {
  std::mutex Trava;
  std::condition_variable Sinal;
  bool Fim = false;
  std::shared_ptr<TControleConfirmacao> Controle = std::make_shared<TControleConfirmacao>();

  static std::shared_ptr<TConclusaoMensagem> Token(const std::shared_ptr<TConfirmacaoAnuncio>& estado) {
    const uint64_t seq = estado->Controle->Registrar("InformarNovosPeriodicos");
    return {new TConclusaoMensagem(estado->Controle, seq), [estado](TConclusaoMensagem* c) {
              delete c;
              {
                std::lock_guard g(estado->Trava);
                estado->Fim = true;
              }
              estado->Sinal.notify_all();
            }};
  }
};

void Copiar(const std::vector<const TPontoPeriodico*>& pontos, ListaPontoPeriodico& lista) {
  for (const auto* p : pontos) {
    auto c = std::make_unique<TPontoPeriodico>();
    c->Assign(*p);
    lista.Add(std::move(c));
  }
}
}  // namespace

// ------------------------------------------------------------------------------------------------

TAgendaApagarPeriodico::TAgendaApagarPeriodico(int32_t codigoVeiculo, int minutosLimpeza, TDateTime agora)
    : fCodigoVeiculo(codigoVeiculo) {
  AgendarProximaAtualizacao(minutosLimpeza, agora);
}

void TAgendaApagarPeriodico::AgendarProximaAtualizacao(int minutosLimpeza, TDateTime agora) {
  thread_local std::mt19937 g{std::random_device{}()};
  const int l = std::clamp(minutosLimpeza, 5, 40);
  fProximaAtualizacao = agora + (l + std::uniform_int_distribution<int>(0, l - 1)(g)) * kMinuto;
}

std::string TAgendaApagarPeriodico::ProximaAtualizacaoStr() const {
  return plataforma::FormatarDataHora("dd.mm hh:nn:ss", fProximaAtualizacao);
}

// ------------------------------------------------------------------------------------------------

TProcessarPeriodico::TProcessarPeriodico(TNorvaleLogger& log, TContextoProcessar contexto, THostPeriodico host)
    : TProcessar("TProcessarPeriodico", log, std::move(contexto)), host_(std::move(host)) {
  try {
    const TDateTime agora = Agora();
    fUltimoReinicioLista = agora + 1.0 / 24.0;
    fProximaLimpezaPeriodicos = agora;
    Iniciar();
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TProcessarPeriodico.Create", false);
    throw;
  }
}

TProcessarPeriodico::~TProcessarPeriodico() {
  PararEAguardar();
  Log().Adicionar("* * * * * DESTROY", false, {}, stDebug);
}

size_t TProcessarPeriodico::EmEspera() {
  std::lock_guard g(SecaoCritica);
  return ListaEmEspera.size();
}

size_t TProcessarPeriodico::VeiculosAgendados() {
  std::lock_guard g(mAgenda_);
  return ListaAgendaPeriodico.size();
}

void TProcessarPeriodico::PrepararComandos() {
  auto& t = Conexao().Transacao();
  qryBuffer = std::make_unique<TComando>(t, kLerBuffer);
  cmdMoverFatia = std::make_unique<TComando>(t, SqlMoverFatia());
  parametrosFatia.clear();
  for (size_t i = 1; i <= kFatia; ++i) parametrosFatia.push_back(cmdMoverFatia->Parametro(fmt::format("C{:02}", i)));
  parametrosFatia.push_back(cmdMoverFatia->Parametro("MENOR"));
  parametrosFatia.push_back(cmdMoverFatia->Parametro("MAIOR"));
  qryApagarPeriodicosVencidos = std::make_unique<TComando>(t, kApagarVencidos);
  Conexao().Commit();
}

struct TProcessarPeriodico::TEscritor {
  std::unique_ptr<TBancoDados> Banco;
  std::unique_ptr<TConexao> Conexao;
  std::unique_ptr<TComando> Comando;
  std::vector<TParametro> Parametros;
};

void TProcessarPeriodico::PrepararEscritores() {
  while (escritores_.size() + 1 < kEscritores) {
    auto e = std::make_unique<TEscritor>();
    e->Banco = std::make_unique<TBancoDados>(ParametrosConexaoProcessos(contexto_.Banco));
    e->Conexao = CriarConexao("ThrTProcessarPeriodico", *e->Banco, contexto_.Banco.TimeOutTransacaoSeg);
    e->Conexao->Iniciar();
    e->Comando = std::make_unique<TComando>(e->Conexao->Transacao(), SqlMoverFatia());
    for (size_t i = 1; i <= kFatia; ++i) e->Parametros.push_back(e->Comando->Parametro(fmt::format("C{:02}", i)));
    e->Parametros.push_back(e->Comando->Parametro("MENOR"));
    e->Parametros.push_back(e->Comando->Parametro("MAIOR"));
    e->Conexao->Commit();
    escritores_.push_back(std::move(e));
  }
}

size_t TProcessarPeriodico::EscreverParte(TConexao& cx, TComando& cmd, const std::vector<TParametro>& params,
                                          const std::vector<TItem>& lote, const std::vector<size_t>& indices,
                                          std::vector<char>& confirmado, TContagem& contagem) {
  size_t escritos = 0, confirmados = 0;  // a stop between slices leaves the rest in the buffer
  auto confirmar = [&] {
    std::vector<const TPontoPeriodico*> pontos;
    for (size_t k = confirmados; k < escritos; ++k) pontos.push_back(lote[indices[k]].Ponto.get());
    if (!Anunciar(pontos)) throw EAnuncioNaoConfirmado("Anúncio de periódicos não confirmado");
    cx.Commit();
    for (; confirmados < escritos; ++confirmados) confirmado[indices[confirmados]] = 1;
  };
  for (size_t i = 0, fatia = 0; i < indices.size(); i += kFatia, ++fatia) {
    cx.Iniciar();
    const size_t fim = std::min(indices.size(), i + kFatia);
    cmd.LimparParametros();
    int64_t menor = lote[indices[i]].CodigoBuffer, maior = menor;
    for (size_t k = i; k < fim; ++k) {
      const int64_t c = lote[indices[k]].CodigoBuffer;
      cmd.SetInt64(params[k - i], c);
      menor = std::min(menor, c);
      maior = std::max(maior, c);
    }
    cmd.SetInt64(params[kFatia], menor);
    cmd.SetInt64(params[kFatia + 1], maior);
    cmd.Executar();
    if (cmd.Proximo()) {
      contagem.Inseridos += cmd.Campo("INSERIDOS").AsInteger();
      contagem.Atualizados += cmd.Campo("ATUALIZADOS").AsInteger();
      contagem.Apagados += cmd.Campo("APAGADOS").AsInteger();
      cmd.Fechar();
    }
    escritos = fim;
    if ((fatia + 1) % kFatiasPorCommit == 0 && fim < indices.size()) confirmar();
    if (Terminada()) break;
  }
  return escritos;
}

void TProcessarPeriodico::ReverterEscritores() noexcept {
  for (auto& e : escritores_) ReverterTransacao(e->Conexao.get());
}

void TProcessarPeriodico::AoPerderConexao() {
  AbandonarAbertos();
  DescartarLeitura();
  leitor_.reset();
  escritores_.clear();
  qryBuffer.reset();
  cmdMoverFatia.reset();
  qryApagarPeriodicosVencidos.reset();
  // What waited in memory is still in the buffer: it is read again on the next attachment.
  std::lock_guard g(SecaoCritica);
  ListaEmEspera.clear();
  FUltimaVerificacao = 0;
  leituraAberta_ = false;
}

void TProcessarPeriodico::AoEncerrar() {
  // What the broker already has commits; the rest stays buffered for the next worker.
  try {
    ConcluirAbertos();
  } catch (const std::exception&) {
    AbandonarAbertos();
    ReverterTransacao(&Conexao());
    ReverterEscritores();
  }
  DescartarLeitura();
  leitor_.reset();
  escritores_.clear();
  // The agenda goes with the worker (as at the daily reset).
  fUltimoReinicioLista = 0;
  ApagarPeriodicos();
  Log().Adicionar("Fechar ProcessarPeriodico.Execute", false, {}, stDebug);
}

bool TProcessarPeriodico::LeituraDevida() {
  const int minutos = host_.TempoMaximoEsperaPeriodico();
  const long long s = SegundosEntre(FUltimaVerificacao, Agora());
  if (minutos == 0 || maisLinhas_) return s > 15;
  return s >= static_cast<long long>(minutos) * 60;
}

void TProcessarPeriodico::Ciclo() {
  bool esperando;
  {
    std::lock_guard g(SecaoCritica);
    esperando = !ListaEmEspera.empty();
  }
  if (esperando || leituraAberta_ || EmAberto() || LeituraDevida())
    ProcessarLote();
  else
    ApagarPeriodicos();
}

void TProcessarPeriodico::BuscarFatia(TConexao& cx, TComando& q, int64_t ultimo, int64_t limite,
                                      std::vector<TItem>& itens) {
  cx.Iniciar();
  q.LimparParametros();
  q.SetInt64("ULTIMO", ultimo);
  q.SetInt64("LIMITE", limite);
  q.Executar();
  while (q.Proximo()) {
    if (Terminada()) {
      q.Fechar();
      break;
    }
    TItem it;
    it.Ponto = std::make_unique<TPontoPeriodico>();
    TPontoPeriodico& p = *it.Ponto;
    it.CodigoBuffer = q.Campo("CODIGO").AsInt64();
    p.CodigoVeiculo = Inteiro(q, "CODIGOVEICULO");
    p.CodigoAVL = Inteiro(q, "CODIGODISPOSITIVO");
    p.Identificador = fmt::format("{}_{}", p.CodigoVeiculo, p.CodigoAVL);
    p.CodigoUltimoPeriodico = q.Campo("CODIGOULTIMOPERIODICO").AsInt64();
    p.InserirPeriodico = q.Campo("INSERIR_PERIODICO").AsString();
    p.DataHora = q.Campo("DATAHORA").AsDateTime();
    p.DataHoraGMT = q.Campo("DATAHORA_GMT").AsDateTime();
    p.Longitude = Inteiro(q, "LONGITUDE");
    p.Latitude = Inteiro(q, "LATITUDE");
    p.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
    p.Placa = q.Campo("PLACA").AsString();
    p.SinalGPS = Inteiro(q, "SINALGPS");
    p.SinalCelular = Inteiro(q, "SINALCELULAR");
    p.Velocidade = Inteiro(q, "VELOCIDADE");
    it.HodometroNulo = q.Campo("HODOMETRO").IsNull();
    p.Hodometro = q.Campo("HODOMETRO").AsDouble();
    p.HodometroSobra = Inteiro(q, "HODOMETRO_SOBRA");
    p.Horimetro = Inteiro(q, "HORIMETRO");
    p.Parado = q.Campo("PARADO").AsString();
    p.Direcao = Inteiro(q, "DIRECAO");
    p.Tipo = q.Campo("TIPO").AsString();
    itens.push_back(std::move(it));
  }
  cx.Commit();
}

void TProcessarPeriodico::LerBuffer(std::vector<TItem>& lote, size_t n) {
  const auto inicio = std::chrono::steady_clock::now();
  const bool continuacao = leituraAberta_;
  if (!continuacao) {
    FUltimaVerificacao = Agora();
    ultimoLido_ = 0;
  }
  // One read takes in the whole buffer as it stands, in slices of up to ten batches: a buffer that grew
  // during an outage does not all come into memory at once; the next slice (the keys after the
  // last one read) is fetched while these are written (AnteciparLeitura), as part of the same read.
  // The read's first slice is one batch: nothing is written while it is fetched, and ten batches
  // with their joins took as long as writing four (the slices after it grow, AnteciparLeitura).
  std::vector<TItem> itens;
  const int64_t limite = static_cast<int64_t>(n) * (continuacao ? 10 : 1);
  ultimaFatia_ = limite;
  BuscarFatia(Conexao(), *qryBuffer, ultimoLido_, limite, itens);
  AceitarFatia(std::move(itens), lote, n, limite, continuacao,
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio).count());
}

void TProcessarPeriodico::AceitarFatia(std::vector<TItem>&& itens, std::vector<TItem>& lote, size_t n, int64_t limite,
                                       bool continuacao, int64_t duracaoNs) {
  const size_t linhas = itens.size();
  if (!itens.empty()) ultimoLido_ = itens.back().CodigoBuffer;
  {
    std::lock_guard g(SecaoCritica);
    for (auto& it : itens) {
      if (lote.size() < n)
        lote.push_back(std::move(it));
      else
        ListaEmEspera.push_back(std::move(it));
    }
    TotalExecutando = static_cast<int>(lote.size());
    TotalEspera = static_cast<int>(ListaEmEspera.size());
  }
  if (!continuacao) ++leituras_;
  ++fatiasLidas_;
  const long long ms = duracaoNs / 1000000;
  Log().AdicionarFmt("Encontrado %.4d Periódicos em %.2d:%.2d.%.3d", false, stWarning, static_cast<int>(linhas),
                     static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  if (linhas == 0) Log().Adicionar("Buffer Vazio", false, {}, stDebug);
  // A full slice: the buffer holds more; they are fetched next, without waiting for the read rule.
  const bool cheia = static_cast<int64_t>(linhas) >= limite;
  maisLinhas_ = linhas > n || (cheia && linhas > 0) || continuacao;
  leituraAberta_ = cheia && linhas > 0 && !Terminada();
  // The read's clock is set when it starts; a read of several slices ends on the clock the full
  // batches before its last slice left (the next read a second after a full batch), not on the
  // moment its last slice came in.
  if (!leituraAberta_ && !continuacao) FUltimaVerificacao = Agora();
  tempoLeituraNs_ += duracaoNs;
}

void TProcessarPeriodico::AnteciparLeitura(size_t n) {
  if (!leitor_) {
    auto e = std::make_unique<TEscritor>();
    e->Banco = std::make_unique<TBancoDados>(ParametrosConexaoProcessos(contexto_.Banco));
    e->Conexao = CriarConexao("ThrTProcessarPeriodico", *e->Banco, contexto_.Banco.TimeOutTransacaoSeg);
    e->Conexao->Iniciar();
    e->Comando = std::make_unique<TComando>(e->Conexao->Transacao(), kLerBuffer);
    e->Conexao->Commit();
    leitor_ = std::move(e);
  }
  antecipada_ = std::make_unique<TFatiaAntecipada>();
  TFatiaAntecipada& f = *antecipada_;
  // Each slice twice the one before, up to ten batches: a slice is fetched in about the time half
  // its batches take to be written, so the next one is in by the time they are.
  const int64_t limite = std::min<int64_t>(static_cast<int64_t>(n) * 10, std::max<int64_t>(1, 2 * ultimaFatia_));
  ultimaFatia_ = limite;
  f.Limite = limite;
  const int64_t ultimo = ultimoLido_;
  f.Leitura = std::jthread([this, &f, ultimo, limite] {
    const auto inicio = std::chrono::steady_clock::now();
    try {
      BuscarFatia(*leitor_->Conexao, *leitor_->Comando, ultimo, limite, f.Itens);
    } catch (...) {
      f.Erro = std::current_exception();
      ReverterTransacao(leitor_->Conexao.get());
    }
    f.DuracaoNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicio).count();
  });
}

void TProcessarPeriodico::ReceberLeitura(std::vector<TItem>& lote, size_t n) {
  std::unique_ptr<TFatiaAntecipada> f = std::move(antecipada_);
  f->Leitura.join();
  if (f->Erro) {
    leitor_.reset();  // made again for the next slice
    std::rethrow_exception(f->Erro);
  }
  AceitarFatia(std::move(f->Itens), lote, n, f->Limite, true, f->DuracaoNs);
}

void TProcessarPeriodico::DescartarLeitura() noexcept {
  if (!antecipada_) return;
  antecipada_->Leitura.join();
  if (antecipada_->Erro) leitor_.reset();
  antecipada_.reset();  // its rows are still in the buffer: the read starts again from the first key
}

bool TProcessarPeriodico::Anunciar(const std::vector<const TPontoPeriodico*>& pontos) {
  if (pontos.empty()) return true;
  ListaPontoPeriodico lista;
  Copiar(pontos, lista);
  try {
    Log().Adicionar(fmt::format("EnviandoListaPeriodicos({})", lista.GetCount()), false, {}, stDebug);
    if (host_.Enviar) {
      host_.Enviar(lista);
      return true;
    }
    if (!host_.ComBroker()) return true;
    auto estado = std::make_shared<TConfirmacaoAnuncio>();
    if (!InformarNovosPeriodicos(lista, TConfirmacaoAnuncio::Token(estado))) return false;
    // While the broker is away the message waits in the writer's queue and this wait with it
    // (the worker's transactions stay open); a stop gives up, and the positions stay buffered.
    std::unique_lock l(estado->Trava);
    while (!estado->Sinal.wait_for(l, std::chrono::milliseconds(200), [&] { return estado->Fim; }))
      if (Terminada()) return false;
    return !estado->Controle->Falhou();
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "ProcessarPeriodico.EnviarListaProcessada", false);
    return false;
  }
}

struct TProcessarPeriodico::TAnuncio {
  std::vector<TItem> Itens;
  std::string Ponto;  // the savepoint before the batch in every writer's transaction
  bool Ok = false;
  std::jthread Fio;  // last: joined before the rest goes
};

void TProcessarPeriodico::Aguardar(TAnuncio& a) noexcept {
  if (a.Fio.joinable()) a.Fio.join();
}

bool TProcessarPeriodico::Anunciar(const TAnuncio& a) {
  std::vector<const TPontoPeriodico*> pontos;
  for (const auto& it : a.Itens) pontos.push_back(it.Ponto.get());
  return Anunciar(pontos);
}

bool TProcessarPeriodico::EmAberto() const { return anuncio_ != nullptr || !abertos_.empty(); }

void TProcessarPeriodico::ExecutarNosEscritores(const std::string& sql, bool iniciar) {
  auto executar = [&](TConexao& cx) {
    if (iniciar) cx.Iniciar();
    if (cx.Ativa()) cx.Banco().ExecutarDireto(cx.Transacao(), sql);
  };
  executar(Conexao());
  for (auto& e : escritores_) executar(*e->Conexao);
}

void TProcessarPeriodico::Encadear(std::vector<TItem>& lote, const std::vector<size_t>* partes, const size_t* escritos,
                                   const std::exception_ptr* erros, const std::string& ponto) {
  std::exception_ptr erro;
  for (size_t p = 0; p < kEscritores && !erro; ++p) erro = erros[p];
  std::vector<char> escrito(lote.size(), 0);
  for (size_t p = 0; p < kEscritores; ++p) {
    if (erros[p]) {
      // A failed writer's part of this batch is undone (the rest of its transaction stays); the
      // other writers' parts are announced and everything committed, then the error goes on.
      TConexao& cx = p == 0 ? Conexao() : *escritores_[p - 1]->Conexao;
      try {
        cx.Banco().ExecutarDireto(cx.Transacao(), "ROLLBACK TO SAVEPOINT " + ponto);
      } catch (...) {
        AbandonarAbertos();
        throw;
      }
      continue;
    }
    for (size_t k = 0; k < escritos[p]; ++k) escrito[partes[p][k]] = 1;
  }
  auto proximo = std::make_unique<TAnuncio>();
  proximo->Ponto = ponto;
  for (size_t k = 0; k < lote.size(); ++k)
    if (escrito[k]) proximo->Itens.push_back(std::move(lote[k]));
  lote.clear();
  // The batch before goes to the broker while this one was written: it must be confirmed before
  // this one is sent (the messages keep the buffer's order).
  if (anuncio_) {
    Aguardar(*anuncio_);
    if (!anuncio_->Ok) {
      // Refused: that batch and this one are undone, what was confirmed before them commits.
      proximo.reset();
      ConcluirAbertos();  // throws EAnuncioNaoConfirmado
    }
    for (auto& it : anuncio_->Itens) abertos_.push_back(std::move(it));
    anuncio_.reset();
  }
  ++lotesAbertos_;
  if (erro) {
    if (!proximo->Itens.empty()) {
      proximo->Ok = Anunciar(*proximo);
      anuncio_ = std::move(proximo);
    }
    ConcluirAbertos();
    std::rethrow_exception(erro);
  }
  if (proximo->Itens.empty()) return;
  Log().Adicionar(fmt::format("Enviando {} Periódicos", proximo->Itens.size()), false, {}, stDebug);
  TAnuncio& a = *proximo;
  anuncio_ = std::move(proximo);
  a.Fio = std::jthread([this, &a] { a.Ok = Anunciar(a); });
}

void TProcessarPeriodico::ConcluirAbertos() {
  if (!EmAberto()) return;
  bool recusado = false;
  if (anuncio_) {
    Aguardar(*anuncio_);
    if (anuncio_->Ok) {
      for (auto& it : anuncio_->Itens) abertos_.push_back(std::move(it));
    } else {
      recusado = true;
      ExecutarNosEscritores("ROLLBACK TO SAVEPOINT " + anuncio_->Ponto, false);
    }
    anuncio_.reset();
  }
  // The writers commit side by side: each commit waits for its pages on disk.
  {
    std::exception_ptr falhas[kEscritores];
    {
      std::vector<std::jthread> outros;
      for (size_t p = 1; p < kEscritores && p <= escritores_.size(); ++p)
        outros.emplace_back([&, p] {
          try {
            escritores_[p - 1]->Conexao->Commit();
          } catch (...) {
            falhas[p] = std::current_exception();
          }
        });
      try {
        Conexao().Commit();
      } catch (...) {
        falhas[0] = std::current_exception();
      }
    }
    for (auto& f : falhas)
      if (f) {
        AbandonarAbertos();
        std::rethrow_exception(f);
      }
  }
  lotesAbertos_ = 0;
  if (!recusado && aguardandoAnuncio_) {
    aguardandoAnuncio_ = false;
    Log().Adicionar("Anúncio de periódicos confirmado: o buffer volta a andar", false, {}, stError);
  }
  std::vector<TItem> movidos = std::move(abertos_);
  abertos_.clear();
  std::vector<const TPontoPeriodico*> pontos;
  for (const auto& it : movidos) pontos.push_back(it.Ponto.get());
  Entregar(pontos);
  if (recusado) throw EAnuncioNaoConfirmado("Anúncio de periódicos não confirmado");
}

void TProcessarPeriodico::AbandonarAbertos() noexcept {
  if (anuncio_) Aguardar(*anuncio_);
  anuncio_.reset();
  abertos_.clear();  // their rows are rolled back with the transactions: still in the buffer
  lotesAbertos_ = 0;
}

void TProcessarPeriodico::Entregar(const std::vector<const TPontoPeriodico*>& movidos) {
  if (movidos.empty()) return;
  // The sector and alarm workers take what moved, once: a batch that stays buffered (the
  // broker away) is read again every second and must not reach them every time.
  ListaPontoPeriodico lista;
  Copiar(movidos, lista);
  if (auto s = host_.Setores()) {
    try {
      LogPrincipal().Adicionar(fmt::format("Adicionando {} periodicos em Setores", lista.GetCount()), false, {},
                               stDebug);
      s->AdicionarPeriodico(lista);
    } catch (const std::exception& e) {
      Log().AdicionarErroCritico(&e, "Inserção de Periodicos nos setores", false);
    }
  }
  if (auto a = host_.Alarme()) a->GerarAlarmesPeriodico(lista);
}

void TProcessarPeriodico::ProcessarLote() {
  const auto inicioCiclo = std::chrono::steady_clock::now();
  const size_t n = static_cast<size_t>(std::max(1, host_.MaxPeriodicosProcessados()));
  TotalExecutando = std::max(1, TotalExecutando.load());
  std::vector<TItem> lote;
  std::string passo = "Mover lista em espera";
  std::vector<char> confirmado;  // per position of the batch: its transaction committed
  size_t tamanho = 0;
  try {
    {
      std::lock_guard g(SecaoCritica);
      while (lote.size() < n && !ListaEmEspera.empty()) {
        lote.push_back(std::move(ListaEmEspera.front()));
        ListaEmEspera.pop_front();
      }
      TotalEspera = static_cast<int>(ListaEmEspera.size());
    }
    // The buffer is read only when nothing read before waits (those rows are still in it); a read
    // whose last slice was full goes on at once, with the slice fetched while the last was written.
    if (lote.empty() && antecipada_) {
      passo = "Ler Buffer";
      ReceberLeitura(lote, n);
    } else if (lote.empty() && (leituraAberta_ || LeituraDevida())) {
      // The worker's attachment reads, and commits its read: the batches still open on it first.
      passo = "Confirmar Periódicos";
      ConcluirAbertos();
      passo = "Ler Buffer";
      LerBuffer(lote, n);
    }
    if (lote.empty() && EmAberto()) {
      passo = "Confirmar Periódicos";
      ConcluirAbertos();
    }
    tamanho = lote.size();
    // The next slice (the keys after the last one read, all still in the buffer and none of them in
    // this batch) is fetched on its own attachment while this slice's batches are written: reading
    // no longer waits for writing.
    if (leituraAberta_ && !antecipada_ && !Terminada()) {
      passo = "Antecipar Leitura";
      AnteciparLeitura(n);
    }
    Log().AdicionarFmt("Total Periódicos Lidos: %d | Total para Executar: %d", false, stDebug,
                       static_cast<int>(lote.size()), static_cast<int>(EmEspera()));
    if (!Terminada() && !lote.empty()) {
      TotalExecutando = static_cast<int>(lote.size());
      Log().Adicionar(fmt::format("Atualizando {} periodicos", lote.size()), false, {}, stDebug);
      const auto inicioEscrita = std::chrono::steady_clock::now();
      std::vector<size_t> partes[kEscritores];
      for (size_t k = 0; k < lote.size(); ++k) {
        AdicionarVeiculoLista(lote[k].Ponto->NumeroSerie, lote[k].Ponto->CodigoVeiculo);
        const auto v = static_cast<uint32_t>(lote[k].Ponto->CodigoVeiculo);
        partes[lote.size() > kFatia ? v % kEscritores : 0].push_back(k);
      }
      confirmado.assign(lote.size(), 0);
      TContagem contagens[kEscritores];
      std::exception_ptr erros[kEscritores];
      size_t escritos[kEscritores] = {};
      // A batch of several writers whose parts each fit in one transaction goes into the
      // transactions left open by the batch before (Encadear); any other is written alone.
      bool encadear = lote.size() > kFatia;
      for (const auto& parte : partes) encadear = encadear && parte.size() <= kFatia * kFatiasPorCommit;
      if (EmAberto() && !encadear) {
        passo = "Confirmar Periódicos";
        ConcluirAbertos();
      }
      passo = "Preparar escritores";
      if (lote.size() > kFatia) PrepararEscritores();
      std::string ponto;
      if (encadear) {
        // Where this batch starts in each writer's transaction: a refused announcement undoes from
        // here, and what came before still commits.
        passo = "Marcar lote";
        if (!EmAberto()) inicioAbertos_ = std::chrono::steady_clock::now();
        ponto = fmt::format("LOTE_{}", ++pontosSalvos_);
        ExecutarNosEscritores("SAVEPOINT " + ponto, true);
      }
      passo = fmt::sprintf("Gravar Periódicos [%.2d]", static_cast<int>(lote.size()));
      {
        std::vector<std::jthread> outros;
        for (size_t p = 1; p < kEscritores; ++p) {
          if (partes[p].empty()) continue;
          outros.emplace_back([&, p] {
            TEscritor& e = *escritores_[p - 1];
            try {
              escritos[p] =
                  EscreverParte(*e.Conexao, *e.Comando, e.Parametros, lote, partes[p], confirmado, contagens[p]);
            } catch (...) {
              erros[p] = std::current_exception();
              if (!encadear) ReverterTransacao(e.Conexao.get());
            }
          });
        }
        try {
          escritos[0] =
              EscreverParte(Conexao(), *cmdMoverFatia, parametrosFatia, lote, partes[0], confirmado, contagens[0]);
        } catch (...) {
          erros[0] = std::current_exception();
        }
      }
      if (encadear) {
        passo = "Anunciar Periódicos";
        Encadear(lote, partes, escritos, erros, ponto);
        int inseridos = 0, atualizados = 0, apagados = 0;
        for (const auto& c : contagens) {
          inseridos += c.Inseridos;
          atualizados += c.Atualizados;
          apagados += c.Apagados;
        }
        Log().AdicionarFmt("Foram inseridos %.2d, atualizados %.2d e %.2d deletados de periodicos temp", false, stDebug,
                           inseridos, atualizados, apagados);
        tempoEscritaNs_ +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicioEscrita)
                .count();
        // The open transactions go on with the next batch when it is already in memory; otherwise
        // (or after a few batches, or when they have been open a while) they commit now.
        const bool seguinte = (EmEspera() > 0 || antecipada_) && lotesAbertos_ < kLotesPorTransacao &&
                              std::chrono::steady_clock::now() - inicioAbertos_ < kTempoAberto && !Terminada();
        if (!seguinte) {
          passo = "Confirmar Periódicos";
          ConcluirAbertos();
        }
      } else {
        // The last transactions of the writers that did not fail are still open: what they moved is
        // announced, and they commit once the broker has it (a failed writer's rest stays buffered).
        passo = "Anunciar Periódicos";
        std::vector<char> escrito(lote.size(), 0);
        for (size_t p = 0; p < kEscritores; ++p)
          if (!erros[p])
            for (size_t k = 0; k < escritos[p]; ++k) escrito[partes[p][k]] = 1;
        std::vector<const TPontoPeriodico*> resto;
        for (size_t k = 0; k < lote.size(); ++k)
          if (escrito[k] && !confirmado[k]) resto.push_back(lote[k].Ponto.get());
        Log().Adicionar(fmt::format("Enviando {} Periódicos", resto.size()), false, {}, stDebug);
        if (!Anunciar(resto)) throw EAnuncioNaoConfirmado("Anúncio de periódicos não confirmado");
        // The writers commit side by side: each commit waits for its pages on disk.
        passo = "Confirmar Periódicos";
        {
          std::exception_ptr falhas[kEscritores];
          {
            std::vector<std::jthread> outros;
            auto confirmar = [&](size_t p) {
              try {
                (p == 0 ? Conexao() : *escritores_[p - 1]->Conexao).Commit();
                for (size_t k = 0; k < escritos[p]; ++k) confirmado[partes[p][k]] = 1;
              } catch (...) {
                falhas[p] = std::current_exception();
              }
            };
            for (size_t p = 1; p < kEscritores; ++p)
              if (!partes[p].empty() && !erros[p]) outros.emplace_back(confirmar, p);
            if (!partes[0].empty() && !erros[0]) confirmar(0);
          }
          for (auto& f : falhas)
            if (f) std::rethrow_exception(f);
        }
        for (size_t p = kEscritores; p-- > 1;)
          if (erros[p]) escritores_.erase(escritores_.begin() + static_cast<long>(p - 1));  // made again next time
        for (auto& e : erros)
          if (e) std::rethrow_exception(e);
        int inseridos = 0, atualizados = 0, apagados = 0;
        for (const auto& c : contagens) {
          inseridos += c.Inseridos;
          atualizados += c.Atualizados;
          apagados += c.Apagados;
        }
        tempoEscritaNs_ +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - inicioEscrita)
                .count();
        Log().AdicionarFmt("Foram inseridos %.2d, atualizados %.2d e %.2d deletados de periodicos temp", false, stDebug,
                           inseridos, atualizados, apagados);
        if (aguardandoAnuncio_) {
          aguardandoAnuncio_ = false;
          Log().Adicionar("Anúncio de periódicos confirmado: o buffer volta a andar", false, {}, stError);
        }
        std::vector<const TPontoPeriodico*> movidos;
        for (size_t k = 0; k < lote.size(); ++k)
          if (confirmado[k]) movidos.push_back(lote[k].Ponto.get());
        Entregar(movidos);
      }
    }
  } catch (const std::exception& e) {
    AbandonarAbertos();
    ReverterTransacao(&Conexao());
    ReverterEscritores();
    DescartarLeitura();
    {
      std::lock_guard g(SecaoCritica);
      ListaEmEspera.clear();  // still in the buffer: read again at once
    }
    FUltimaVerificacao = 0;
    maisLinhas_ = true;
    leituraAberta_ = false;  // read again from the start
    TotalExecutando = 0;
    if (dynamic_cast<const EAnuncioNaoConfirmado*>(&e)) {
      // No broker channel yet, or the send refused: the batch waits in the buffer and is tried
      // again in a second (one line when it starts waiting, one when it moves again).
      espera_ = 1000;
      if (!aguardandoAnuncio_)
        Log().Adicionar("Periódicos aguardam no buffer: anúncio não confirmado", false, {}, stError);
      aguardandoAnuncio_ = true;
      return;
    }
    espera_ = 15;
    Log().AdicionarErroCritico(&e, "TProcessarPeriodico.Execute: " + passo, false);
    throw;
  }
  TotalExecutando = 0;
  const size_t emEspera = EmEspera();
  if (tamanho >= n) FUltimaVerificacao = Agora() - 14 * kSegundo;
  // The next batch already read (waiting in memory or being fetched) goes at once; otherwise the
  // next look at the buffer is soon after a full batch, a second after a short one.
  if (emEspera > 0 || antecipada_ || EmAberto())
    espera_ = 0;
  else
    espera_ = (tamanho >= n || FUltimaVerificacao == 0) ? 15 : 1000;
  duracaoCicloMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicioCiclo).count();
}

void TProcessarPeriodico::AdicionarVeiculoLista(const std::string& numeroSerie, int32_t codigoVeiculo) {
  const std::string chave = numeroSerie.empty() ? fmt::format("#{}", codigoVeiculo) : numeroSerie;
  std::lock_guard g(mAgenda_);
  if (ListaAgendaPeriodico.count(chave)) return;
  auto [it, novo] = ListaAgendaPeriodico.emplace(
      chave, TAgendaApagarPeriodico(codigoVeiculo, host_.TempoMinimoEsperaLimpezaPeriodico(), Agora()));
  Log().AdicionarFmt(" -> Adicionar veículo [%s] e Agendar Limpeza Periódico para %s", false, stDebug, chave,
                     it->second.ProximaAtualizacaoStr());
}

void TProcessarPeriodico::ApagarPeriodicos() {
  const TDateTime agora = Agora();
  if (agora > fUltimoReinicioLista) {
    {
      std::lock_guard g(mAgenda_);
      ListaAgendaPeriodico.clear();
    }
    fUltimoReinicioLista = std::floor(agora) + 1.0 + 2.0 / 24.0;  // 02:00 of the next day
    return;
  }
  if (agora <= fProximaLimpezaPeriodicos) return;
  ++passosLimpeza_;
  std::string passo = "Iniciar";
  Log().InicioProcedimento(
      fmt::format("EXECUTANDO LIMPEZA : {}", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", agora)), false);
  try {
    fProximaLimpezaPeriodicos = agora;
    TotalExecutando = 0;
    TotalEspera = 999;
    const auto inicio = std::chrono::steady_clock::now();
    const auto orcamento = std::chrono::seconds(std::max(60 * host_.TempoMaximoEsperaPeriodico(), 15));
    const int minutosLimpeza = host_.TempoMinimoEsperaLimpezaPeriodico();
    bool noOrcamento = true;
    std::unique_lock g(mAgenda_);
    const size_t total = ListaAgendaPeriodico.size();
    if (fListaAgendaPeriodicoUltimoLido >= total) fListaAgendaPeriodicoUltimoLido = 0;
    Log().AdicionarFmt("Iniciando Verificação (%d de %d)", false, stDebug,
                       static_cast<int>(fListaAgendaPeriodicoUltimoLido), static_cast<int>(total));
    if (total > 0) {
      auto it = std::next(ListaAgendaPeriodico.begin(), static_cast<long>(fListaAgendaPeriodicoUltimoLido));
      for (size_t visitados = 0; visitados < total && !Terminada(); ++visitados) {
        auto& [serial, agenda] = *it;
        if (Agora() > agenda.ProximaAtualizacao()) {
          passo = "Apagar " + serial;
          Log().AdicionarFmt(" -> [%.3d de %.3d] Apagando Periódicos Vencidos do veículo: %s [%s]", false, stDebug,
                             static_cast<int>(fListaAgendaPeriodicoUltimoLido), static_cast<int>(total), serial,
                             agenda.ProximaAtualizacaoStr());
          Conexao().Iniciar();
          qryApagarPeriodicosVencidos->LimparParametros();
          qryApagarPeriodicosVencidos->SetInteger("CODIGOVEICULO", agenda.CodigoVeiculo());
          qryApagarPeriodicosVencidos->Executar();
          const int removidos = qryApagarPeriodicosVencidos->Proximo()
                                    ? qryApagarPeriodicosVencidos->Campo("TOTAL_REMOVIDOS").AsInteger()
                                    : 0;
          qryApagarPeriodicosVencidos->Fechar();
          agenda.AgendarProximaAtualizacao(minutosLimpeza, Agora());
          ++veiculosLimpos_;
          TotalExecutando -= removidos;
          Log().AdicionarFmt(" | -> [%.3d Apagados] Agendando Periódicos Vencidos do veículo: %s para %s", false,
                             stWarning, removidos, serial, agenda.ProximaAtualizacaoStr());
          Conexao().Commit();
        }
        ++it;
        ++fListaAgendaPeriodicoUltimoLido;
        if (it == ListaAgendaPeriodico.end()) {
          it = ListaAgendaPeriodico.begin();
          fListaAgendaPeriodicoUltimoLido = 0;
        }
        if (std::chrono::steady_clock::now() - inicio >= orcamento) {
          // Out of time: the next wake-up goes on from here.
          fProximaLimpezaPeriodicos = 0;
          noOrcamento = false;
          break;
        }
      }
    }
    g.unlock();
    if (noOrcamento) fProximaLimpezaPeriodicos = Agora() + kMinuto;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    if (ms > maiorPassoLimpezaMs_.load()) maiorPassoLimpezaMs_ = ms;
    Conexao().Commit();
  } catch (const std::exception& e) {
    TotalExecutando = 0;
    TotalEspera = 0;
    Log().AdicionarErroCritico(&e, "Apagar Periódicos Vencidos." + passo, false);
    Log().TerminoProcedimento(false);
    throw;
  }
  TotalExecutando = 0;
  TotalEspera = 0;
  Log().TerminoProcedimento(false);
}

}  // namespace processos
