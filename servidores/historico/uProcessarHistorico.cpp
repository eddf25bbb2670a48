/*
 * Takes history packets from a queue in cycles, compares each packet's number with the last one
 * stored for its vehicle, drops points already stored, writes the rest and commits the cycle
 * before its packets are acknowledged. Processar drives the cycle and ProcessarPacote handles one
 * packet, whose writes pass through Escrever. Packets of few points have their writes kept back,
 * so that those of several vehicles can go to the database as one EXECUTE BLOCK; larger packets
 * write at once under a savepoint. The vehicles' state in memory runs ahead of the database, so a
 * cycle that is rolled back sets RecarregarVeiculos. A gap in the numbering becomes a "BHR"
 * download request.
 */
#include "servidores/historico/uProcessarHistorico.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "componentes/Geo/DistanciaGPS.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/texto.h"

namespace hist {

using namespace plataforma;
using namespace plataforma::bd;
using dbd::ReverterTransacao;
using DBDispositivos_Intf::ListaPontosBaixaHistorico;
using DBDispositivos_Intf::THistoricoRastreamento;
using DBDispositivos_Intf::TLocalizacaoZORO;
using DBDispositivos_Intf::TPontosBaixaRastreamento;

namespace {
// The most packets one cycle takes and commits together. ProcessarHistorico wakes the worker when
// the queue reaches exactly this length, and Processar wakes itself again while at least this many
// remain.
constexpr int kMaximoCiclo = 150;
// Minutes without news of a vehicle before VerificarBaixasAtrasadas asks for its history; in debug
// mode one minute is used instead.
constexpr int kMinutosSilencio = 150;

const char* TF(bool b) { return b ? "T" : "F"; }
// Whole seconds of a time. A time that went through JSON keeps about 15 significant digits, so
// 14:05:05 may come back as 14:05:04.999998: the time is first brought to the nearest millisecond
// (far above that noise, far below a unit's one-second resolution) and only then cut to the second.
int64_t Segundos(TDateTime dt) {
  // A TDateTime counts days, so multiplying by the 86,400,000 milliseconds of a day and rounding
  // gives whole milliseconds.
  const auto ms = std::llround(dt * 86400000.0);
  // Integer division cuts towards zero, so negative times need the second form to go down to the
  // earlier second as positive ones do: -1 ms gives -((1 + 999) / 1000) = -1, and -1000 ms gives
  // -(1999 / 1000) = -1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
int AnoDe(TDateTime dt) { return Decodificar(dt).ano; }
std::string Texto(TDateTime dt) { return DateTimeToStrSec(dt); }

// A packet of at most this many points has its writes sent as one statement.
constexpr int kPontosEmUmComando = 8;
// What one statement carries at most: the input message of a block stays far below the
// database's 64 KB.
constexpr size_t kBytesEmUmComando = 40000;
// Block texts kept prepared per worker (the shapes of small packets are few, and a group's text
// is its shape's repeated once per packet).
constexpr size_t kBlocosPreparados = 64;
// Small packets of different vehicles written in one statement at most, and the most text such a
// statement takes (the database refuses a statement past 64 KB of text).
constexpr size_t kPacotesPorGrupo = 16;
constexpr size_t kTextoEmUmComando = 56000;
// Shapes kept in groups at once (a fleet's small packets come in few shapes: with or without an
// event, a tag, a sensor).
constexpr size_t kFormasAgrupadas = 4;

// One parameter value with the setter it needs. Both integer kinds use I, Real and Data use D, and
// Texto uses S. Nulo is the starting state: a column that nobody sets stays that way.
struct TValor {
  enum TTipo : uint8_t { Nulo, Inteiro, Inteiro64, Real, Texto, Data } Tipo = Nulo;
  int64_t I = 0;
  double D = 0;
  std::string S;
};

// A Nulo value leaves the parameter untouched, so the caller must clear the statement's parameters
// first; otherwise a prepared statement would keep the value of its preceding execution. Integers
// of 32 bits are held in the 64-bit field and narrowed here, which loses nothing because
// SetInteger took an int32_t.
void Atribuir(TComando& c, TParametro p, const TValor& v) {
  switch (v.Tipo) {
    case TValor::Nulo: break;
    case TValor::Inteiro: c.SetInteger(p, static_cast<int32_t>(v.I)); break;
    case TValor::Inteiro64: c.SetInt64(p, v.I); break;
    case TValor::Real: c.SetDouble(p, v.D); break;
    case TValor::Texto: c.SetString(p, v.S); break;
    case TValor::Data: c.SetDateTime(p, v.D); break;
  }
}
}  // namespace

// A write's statement, and each parameter's type as a block declares it: the type of the column it
// goes into, so that a value converts, or fails, in a block as it does in the statement alone.
struct TDefEscrita {
  // The statement in its stand-alone form, with ":NOME" parameters; Escrever prepares it as it is
  // and ComoVariaveis rewrites it for a block.
  const char* Sql;
  // The position in this list is the parameter's index everywhere: in TValoresEscrita::Valores, in
  // the block variable's name and in the order EscreverBloco assigns values. It need not follow
  // the order of the parameters in Sql, because those are matched by name.
  std::vector<std::pair<std::string, std::string>> Tipos;
  // An estimate fixed for each statement, added up against kBytesEmUmComando. A column that grows
  // needs a larger number here, since nothing measures the real values.
  size_t Bytes;  // about the most its values take in a message
};

// The values of one write, detached from any prepared statement, so that the write can wait in
// memory and be sent later alone or inside a block. Def is not owned; it points to one of the
// definitions below, which live as long as the program.
class TValoresEscrita {
public:
  TValoresEscrita() = default;
  explicit TValoresEscrita(const TDefEscrita& def) : Def(&def), Valores(def.Tipos.size()) {}
  void SetInteger(std::string_view nome, int32_t v) { Por(nome, TValor::Inteiro).I = v; }
  void SetInt64(std::string_view nome, int64_t v) { Por(nome, TValor::Inteiro64).I = v; }
  void SetDouble(std::string_view nome, double v) { Por(nome, TValor::Real).D = v; }
  void SetDateTime(std::string_view nome, TDateTime v) { Por(nome, TValor::Data).D = v; }
  void SetString(std::string_view nome, std::string_view v) { Por(nome, TValor::Texto).S = v; }

  // Null in a default-built object, as carried by a pending step that has no statement; code that
  // reads Def must check the entry's Comando first.
  const TDefEscrita* Def = nullptr;
  std::vector<TValor> Valores;

private:
  TValor& Por(std::string_view nome, TValor::TTipo tipo) {
    // A linear search is enough: the longest definition, the history row, has 28 parameters.
    for (size_t i = 0; i < Valores.size(); ++i)
      if (Def->Tipos[i].first == nome) {
        Valores[i].Tipo = tipo;
        return Valores[i];
      }
    // A name missing from the definition throws, so a misspelt column cannot end up stored
    // silently as null.
    throw EBancoDados(fmt::format("Parâmetro desconhecido: {}", nome));
  }
};

namespace {
// Parameters named as their columns of `tabela`; `outros`: name and column (or type) where they differ.
std::vector<std::pair<std::string, std::string>> Colunas(
    const char* tabela, std::initializer_list<const char*> iguais,
    std::initializer_list<std::pair<const char*, const char*>> outros = {}) {
  // The parameters named as their columns come first and the differing ones after them, which
  // fixes their indexes. For kRfid this puts RFID at 0 and CODIGO at 1, although the statement
  // names CODIGO first.
  std::vector<std::pair<std::string, std::string>> r;
  for (const char* c : iguais) r.emplace_back(c, fmt::format("TYPE OF COLUMN {}.{}", tabela, c));
  // In the second list, a text with a space in it, or exactly "BIGINT", is taken as a finished
  // type; another text is taken as a column name and wrapped in TYPE OF COLUMN.
  for (const auto& [nome, coluna] : outros)
    r.emplace_back(nome, std::strchr(coluna, ' ') || std::strcmp(coluna, "BIGINT") == 0
                             ? std::string(coluna)
                             : fmt::format("TYPE OF COLUMN {}.{}", tabela, coluna));
  return r;
}

// Parameters that InserirPontos leaves unset go in as null, for example HORIMETRO when the unit
// sent no reading and none can be estimated.
const TDefEscrita kHistorico{
    "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGO_PENDENCIA, "
    "SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, "
    "SINALCELULAR, SINALGPS, TEMPOMOVIMENTO, CONSUMO, IGNICAO, PARADO, CHUVA, ABERTURA_PORTA, FECHAMENTO_PORTA, "
    "TRENA, CONSUMO_ABSOLUTO, FRENAGEM, GIROMOTOR, TEMPERATURA, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO) VALUES "
    "(:CODIGO, :CODIGOVEICULO, :CODIGODISPOSITIVO, :CODIGO_PENDENCIA, :SEQUENCIAL_CONTROLE_VEICULO, :EM_COLETA, "
    ":DATAHORA, :DATAHORA_GMT, :LATITUDE, :LONGITUDE, :VELOCIDADE, :SINALCELULAR, :SINALGPS, :TEMPOMOVIMENTO, "
    ":CONSUMO, :IGNICAO, :PARADO, :CHUVA, :ABERTURA_PORTA, :FECHAMENTO_PORTA, :TRENA, :CONSUMO_ABSOLUTO, "
    ":FRENAGEM, :GIROMOTOR, :TEMPERATURA, :HODOMETRO, :HODOMETRO_SOBRA, :HORIMETRO)",
    Colunas("RASTREAMENTO_HISTORICO", {"CODIGO",
                                       "CODIGOVEICULO",
                                       "CODIGODISPOSITIVO",
                                       "CODIGO_PENDENCIA",
                                       "SEQUENCIAL_CONTROLE_VEICULO",
                                       "EM_COLETA",
                                       "DATAHORA",
                                       "DATAHORA_GMT",
                                       "LATITUDE",
                                       "LONGITUDE",
                                       "VELOCIDADE",
                                       "SINALCELULAR",
                                       "SINALGPS",
                                       "TEMPOMOVIMENTO",
                                       "CONSUMO",
                                       "IGNICAO",
                                       "PARADO",
                                       "CHUVA",
                                       "ABERTURA_PORTA",
                                       "FECHAMENTO_PORTA",
                                       "TRENA",
                                       "CONSUMO_ABSOLUTO",
                                       "FRENAGEM",
                                       "GIROMOTOR",
                                       "TEMPERATURA",
                                       "HODOMETRO",
                                       "HODOMETRO_SOBRA",
                                       "HORIMETRO"}),
    600};
// Written by InserirPontos when the distance from the vehicle's previous position passes
// KMCorteHistorico. It carries the key of the history row it refers to.
const TDefEscrita kInconformidade{
    "INSERT INTO INCONFORMIDADES_EQUIPAMENTOS (CODIGO_VEICULO, DATA_HORA, CODIGO_RASTREAMENTO_HISTORICO, "
    "QUANTIDADE_EXCEDIDA) VALUES (:CODIGO_VEICULO, :DATA_HORA, :CODIGO_RASTREAMENTO_HISTORICO, :QUANTIDADE_EXCEDIDA)",
    Colunas("INCONFORMIDADES_EQUIPAMENTOS",
            {"CODIGO_VEICULO", "DATA_HORA", "CODIGO_RASTREAMENTO_HISTORICO", "QUANTIDADE_EXCEDIDA"}),
    100};
// Readings as identifier and text. InserirPontos adds such a row for values the unit itself sent,
// so they can be told apart from values carried over into the history row.
const TDefEscrita kInfo{
    "INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR, "
    "UNIDADE_MEDIDA_ID) VALUES (:CODIGOHISTORICO, :IDENTIFICADOR, :VALOR, :UNIDADE_MEDIDA_ID)",
    Colunas("RASTREAMENTO_HISTORICO_INFO", {"CODIGOHISTORICO", "IDENTIFICADOR", "VALOR", "UNIDADE_MEDIDA_ID"}), 1600};
const TDefEscrita kRfid{
    "INSERT INTO RASTREAMENTO_HISTORICO_RFID (CODIGO_RASTREAMENTO_HISTORICO, RFID) VALUES (:CODIGO, :RFID)",
    Colunas("RASTREAMENTO_HISTORICO_RFID", {"RFID"}, {{"CODIGO", "CODIGO_RASTREAMENTO_HISTORICO"}}), 300};
// The row's own code comes from the database's sequence, while INFO carries the key of the history
// point as text. The quoted constants in the statement are the reason ComoVariaveis tracks
// literals.
const TDefEscrita kEvento{
    "INSERT INTO ALARMES_TEMPOREAL (CODIGO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_EVENTO, "
    "IDENTIFICADOR_DISPOSITIVO, NUMERO_SERIE, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, SINALGPS, "
    "DIRECAO, INFORMACAO_ADICIONAL, ORIGEM) VALUES (NEXT VALUE FOR GEN_ALARMES_TEMPOREAL, '10', :EVENTO, '00', "
    ":NUMERO_SERIE, :DATAHORA, :DATAHORA_GMT, :LATITUDE, :LONGITUDE, :VELOCIDADE, :SINALGPS, 0, :INFO, 'H')",
    Colunas("ALARMES_TEMPOREAL",
            {"NUMERO_SERIE", "DATAHORA", "DATAHORA_GMT", "LATITUDE", "LONGITUDE", "VELOCIDADE", "SINALGPS"},
            {{"EVENTO", "IDENTIFICADOR_EVENTO"}, {"INFO", "INFORMACAO_ADICIONAL"}}),
    6000};
// One row holds up to five sensors; those without a reading stay null.
const TDefEscrita kTemperatura{
    "INSERT INTO RASTREAMENTO_HISTORICO_TEMP (CODIGOHISTORICO, SENSOR1, SENSOR2, SENSOR3, SENSOR4, SENSOR5) "
    "VALUES (:CODIGOHISTORICO, :SENSOR1, :SENSOR2, :SENSOR3, :SENSOR4, :SENSOR5)",
    Colunas("RASTREAMENTO_HISTORICO_TEMP", {"CODIGOHISTORICO", "SENSOR1", "SENSOR2", "SENSOR3", "SENSOR4", "SENSOR5"}),
    100};
// Columns wrapped in COALESCE keep their stored value when the parameter is null, so a packet
// without points does not touch the last history date. The others are overwritten as given: an
// unset CONSUMO_ABSOLUTO writes null, which CarregarVeiculos reads back as 0.
const TDefEscrita kDispositivo{
    "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = :ULTIMO_PACOTE, DATAHORA_ULTIMOPACOTE = "
    "CURRENT_TIMESTAMP, SINCRONIZACAO_EXPORTACAO = COALESCE(:SINCRONIZA_EXPORTACAO, SINCRONIZACAO_EXPORTACAO), "
    "DATAHORA_ULTIMO_HISTORICO = COALESCE(:DATAHORA_ULTIMO_HISTORICO, DATAHORA_ULTIMO_HISTORICO), "
    "ULTIMO_PERIODICO_CONHECIDO = COALESCE(:ULTIMO_PERIODICO_CONHECIDO, ULTIMO_PERIODICO_CONHECIDO), "
    "ULTIMO_PERIODICO_CONHECIDOGMT = COALESCE(:ULTIMO_PERIODICO_CONHECIDOGMT, ULTIMO_PERIODICO_CONHECIDOGMT), "
    "ULTIMO_HODOMETRO = :HODOMETRO, ULTIMO_HODOMETRO_SOBRA = :HODOMETRO_SOBRA, ULTIMO_HORIMETRO = :HORIMETRO, "
    "ULTIMA_LATITUDE = :LATITUDE, ULTIMA_LONGITUDE = :LONGITUDE, IGNICAO = :IGNICAO, EM_COLETA = :EM_COLETA, "
    "CONSUMO_ABSOLUTO = :CONSUMO_ABSOLUTO, ULTIMA_TRENA_CONHECIDA = COALESCE(CAST(:ULTIMA_TRENA_CONHECIDA AS "
    "BIGINT), ULTIMA_TRENA_CONHECIDA) WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO",
    Colunas("DISPOSITIVOS_INFO_HISTORICOS",
            {"DATAHORA_ULTIMO_HISTORICO", "ULTIMO_PERIODICO_CONHECIDO", "ULTIMO_PERIODICO_CONHECIDOGMT", "IGNICAO",
             "EM_COLETA", "CONSUMO_ABSOLUTO", "CODIGODISPOSITIVO"},
            {{"ULTIMO_PACOTE", "ULTIMO_PACOTE_PERIODICO"},
             {"SINCRONIZA_EXPORTACAO", "SINCRONIZACAO_EXPORTACAO"},
             {"HODOMETRO", "ULTIMO_HODOMETRO"},
             {"HODOMETRO_SOBRA", "ULTIMO_HODOMETRO_SOBRA"},
             {"HORIMETRO", "ULTIMO_HORIMETRO"},
             {"LATITUDE", "ULTIMA_LATITUDE"},
             {"LONGITUDE", "ULTIMA_LONGITUDE"},
             {"ULTIMA_TRENA_CONHECIDA", "BIGINT"}}),
    300};
// Keeps one row per vehicle with the last sequence number handed out, creating the row on first
// use.
const TDefEscrita kControle{
    "UPDATE OR INSERT INTO VEICULOS_CONTROLE_HISTORICO (CODIGOVEICULO, SEQUENCIA) VALUES (:CODIGOVEICULO, "
    ":SEQUENCIA) MATCHING (CODIGOVEICULO)",
    Colunas("VEICULOS_CONTROLE_HISTORICO", {"CODIGOVEICULO", "SEQUENCIA"}), 20};

// The statement's ":NOME" parameters as the block's variables "V<j>_<k>" (write j, parameter k):
// the names themselves with a prefix could pass the database's 31 characters.
std::string Variavel(size_t j, size_t k) { return fmt::format("V{}_{}", j, k); }
// Rewrites a statement's parameters for use as write j of a block. With j = 1, the kRfid values
// ":CODIGO, :RFID" become ":V1_1, :V1_0", since the number after the underscore is the index in
// Tipos and not the place in the text.
std::string ComoVariaveis(const TDefEscrita& d, size_t j) {
  std::string r;
  bool literal = false;
  for (const char* c = d.Sql; *c; ++c) {
    // Text inside quotes is copied unchanged, so a colon in a constant is not mistaken for a
    // parameter. A doubled quote switches the flag twice and so leaves it as it was.
    if (*c == '\'') literal = !literal;
    if (literal || *c != ':' || !(std::isalpha(static_cast<unsigned char>(c[1])) || c[1] == '_')) {
      r += *c;
      continue;
    }
    // Reads the whole name before looking it up, so that a parameter whose name begins with
    // another's, such as DATAHORA_GMT and DATAHORA, is not cut short.
    const char* fim = c + 1;
    while (std::isalnum(static_cast<unsigned char>(*fim)) || *fim == '_' || *fim == '$') ++fim;
    const std::string_view nome(c + 1, static_cast<size_t>(fim - c - 1));
    size_t k = 0;
    while (k < d.Tipos.size() && d.Tipos[k].first != nome) ++k;
    // A parameter in the statement with no declared type cannot be passed to a block, so the
    // mismatch throws here instead of reaching the database.
    if (k == d.Tipos.size()) throw EBancoDados(fmt::format("Parâmetro sem tipo: {}", nome));
    r += ":" + Variavel(j, k);
    // The loop's own increment then lands on the first character after the name.
    c = fim - 1;
  }
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TVeiculoBaixaHistoricoLog::~TVeiculoBaixaHistoricoLog() {
  if (Log) Log->AdicionarFmt("[%s] Finalizando Objeto", false, stDebug, NumeroSerie);
}

// The code held before is saved first, then the reading is replaced; in the other order both codes
// would be equal and the change could not be seen.
void TVeiculoBaixaHistoricoLog::RegistrarTrena(int64_t codigo, int32_t valor, TDateTime local, TDateTime gmt) {
  TrenaCodigoAnterior = UltimaTrena.Codigo;
  UltimaTrena = {codigo, valor, local, gmt};
}

// Sets the base in metres that relative readings are added to. A negative value is refused and
// logged, and the base stays as it was. Callers derive Hodometro and HodometroSobra from it
// themselves: 12,345 m gives 12 and 345.
void TVeiculoBaixaHistoricoLog::AlterarHodometro(int64_t metros) {
  if (metros < 0) {
    if (Log)
      Log->AdicionarFmt("NÃO FOI PERMITIDO A ALTERAÇÃO DE HODOMETRO PARA [%d] - MANTIDO [%d]", false, stError, metros,
                        HodometroBase);
    return;
  }
  HodometroBase = metros;
}

// Says whether the received number directly follows the stored one. In version 0 the accepted
// steps are n to n + 1, 127 to 1 and 255 to 0; in version 1 they are n to n + 1 and 65535 to 0. A
// negative stored number or another version is never in sequence, which leads ProcessarPacote to
// check for a repeat or ask for a download.
bool PacoteEmSequencia(int32_t versao, int32_t armazenado, int32_t recebido) {
  if (armazenado < 0) return false;
  if (versao == 0)
    return (armazenado == 127 && recebido == 1) || (armazenado == 255 && recebido == 0) || recebido == armazenado + 1;
  if (versao == 1) return (armazenado == 65535 && recebido == 0) || recebido == armazenado + 1;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The worker's statements, prepared on its transaction; dropped when the attachment breaks.
struct TProcessarHistorico::TEstado {
  // Each one is created when first needed and reused afterwards, so an empty pointer means not
  // prepared yet.
  std::unique_ptr<TComando> historico, idPacote, controle, evento, temperatura, rfid, info, inconformidade, maior,
      controleParcial, chaves, marca;
  // The current packet's writes not sent yet, in order; an entry without a statement is a step to
  // run once the writes before it are done.
  struct TPendente {
    // Points to the owning pointer inside this same TEstado, not to the command, because the
    // command may not exist when the write is kept; Escrever creates it on first use. It is valid
    // only as long as this TEstado.
    std::unique_ptr<TComando>* Comando = nullptr;
    TValoresEscrita Valores;
    // The step that was current when the write was kept. EscreverUmAUm puts it back, so that a
    // late failure is reported under the step that produced the write.
    std::string Passo;
    // Shared because a later step reads the count after the write has run, when the function that
    // created it has already returned.
    std::shared_ptr<uint64_t> Linhas;  // where the rows it touched go, when asked
    std::function<void()> Depois;
  };
  // While adiando is true, Escrever stores writes instead of running them. blocoEscrito means a
  // block has run without a savepoint of its own, so DesfazerPacote can undo it only by rolling
  // back the whole transaction.
  bool adiando = false, blocoEscrito = false;
  std::vector<TPendente> pendentes;
  size_t bytesPendentes = 0;
  // The kept writes, taken: from here on the packet writes at once.
  std::vector<TPendente> TomarPendentes() {
    // The flag goes off before the writes are handed out: the caller sends them through Escrever
    // again, which would otherwise just queue them once more.
    adiando = false;
    bytesPendentes = 0;
    auto r = std::move(pendentes);
    pendentes.clear();
    return r;
  }
  // Nothing of the packet's writing left for the next statement.
  void EsquecerPacote() {
    TomarPendentes();
    blocoEscrito = false;
  }
  // A prepared block and its parameters, looked up by name once and held in the order the values
  // are assigned: write by write, then by index in Tipos.
  struct TBloco {
    std::unique_ptr<TComando> Comando;
    std::vector<TParametro> Parametros;
  };
  // The key is the full block text. Packets with the same writes in the same number give the same
  // text and so reuse the prepared statement.
  std::unordered_map<std::string, TBloco> blocos;
  // The writes the next block carries, in order (EscreverBloco).
  std::vector<TPendente*> lote;
  // Small packets of other vehicles, processed and kept for one statement together, grouped by
  // the shape of their writes (one prepared text per shape and count): the oldest group first.
  struct TAgrupado {
    // A packet already judged, with the vehicle's memory updated, whose writes have not reached
    // the database. Veiculo and Indice refer to the current vehicle list and the current cycle, so
    // a group must not outlive either.
    std::vector<TPendente> Pendentes;
    TVeiculoBaixaHistoricoLog* Veiculo = nullptr;
    size_t Indice = 0;
    bool Aceito = false;
    TNotificacaoBaixaHistorico Notificacao;
    std::string Passo;
  };
  struct TGrupo {
    // The definitions of the writes in order. Packets share a group only when this sequence is
    // identical, which is what makes one text repeat for each of them.
    std::vector<const TDefEscrita*> Forma;
    std::vector<TAgrupado> Pacotes;
    size_t Bytes = 0, Texto = 0;  // what its values and its text take in a statement
  };
  std::vector<TGrupo> grupos;
  // Drops kept packets without recording them in armazenados_, so they stay unacknowledged and are
  // taken again.
  void LimparGrupos() { grupos.clear(); }
  // Keys drawn and not used yet: proximaChave .. ultimaChave.
  int64_t proximaChave = 0, ultimaChave = -1;
};

TProcessarHistorico::TProcessarHistorico(int32_t numeroThread, dbd::TContextoProcessar contexto,
                                         TServicosHistorico servicos, uint32_t tempoEspera)
    : TProcessar(fmt::sprintf("TProcessarHistorico%.2d", numeroThread), std::move(contexto), tempoEspera),
      numeroThread_(numeroThread),
      servicos_(std::move(servicos)),
      bd_(std::make_unique<TEstado>()) {
  LogProcessador().SetDiretorio(kPastaLogs);
}

// The thread is ended here, while the members its cycle uses still exist; they are destroyed right
// after this body and before the base class.
TProcessarHistorico::~TProcessarHistorico() { EncerrarThread(); }

void TProcessarHistorico::InicializarVariaveisBD() { TProcessar::InicializarVariaveisBD(); }

// A new TEstado drops more than the prepared statements: the pending writes, the groups and the
// rest of the reserved keys go too. The packets themselves are held by Processar, which puts them
// back in the queue.
void TProcessarHistorico::AoPerderConexao() { bd_ = std::make_unique<TEstado>(); }

// Called from outside the worker: queues the packet, puts its vehicle on the silence watch and
// leaves the work to the next cycle. The serial is copied first because the packet is moved away.
void TProcessarHistorico::ProcessarHistorico(TPacoteHistorico pacote) {
  const std::string ns = pacote.Pacote ? pacote.Pacote->NumeroSerie : std::string();
  bool cicloCheio;
  {
    std::lock_guard g(SecaoCritica);
    listaHistorico_.push_back(std::move(pacote));
    totalEspera_ = static_cast<int>(listaHistorico_.size());
    QtdeNaFila = totalEspera_.load();
    // Equality, not "at least", so that a long backlog wakes the worker once and not with every
    // further packet; Processar takes care of what remains after a cycle.
    cicloCheio = listaHistorico_.size() == static_cast<size_t>(kMaximoCiclo);
  }
  AdicionarListaControle(ns, 0);
  // A whole cycle waiting has no reason to wait for the next look at the queue.
  if (cicloCheio) Acordar();
}

// Queues a download request for the start of the next cycle, where ProcessarComandosPendentes
// handles it ahead of the packets.
void TProcessarHistorico::AdicionarComandoPendente(TSolicitacaoBaixaHist solicitacao) {
  const std::string ns = solicitacao.NumeroSerie;
  {
    std::lock_guard g(scListaComandos_);
    listaComandosPendentes_.push_back(std::move(solicitacao));
  }
  AdicionarListaControle(ns, 0);
}

// Trims the serial and takes the lock; a blank serial is ignored. Code that already holds
// scListaControle_ calls PorNaListaControle directly.
void TProcessarHistorico::AdicionarListaControle(const std::string& numeroSerie, TDateTime referencia) {
  const std::string ns = plataforma::Aparar(numeroSerie);
  if (ns.empty()) return;
  std::lock_guard g(scListaControle_);
  PorNaListaControle(ns, referencia);
}

// The caller holds scListaControle_. An unknown serial is ignored, and a vehicle already on the
// list is left alone, its time included: referencia counts only on entry, and 0 keeps the time set
// when the vehicle was loaded.
void TProcessarHistorico::PorNaListaControle(const std::string& numeroSerie, TDateTime referencia) {
  const auto it = porSerie_.find(numeroSerie);
  if (it == porSerie_.end() || !emControle_.insert(it->second).second) return;
  listaControle_.push_back(it->second);
  if (referencia > 0) it->second->DataHoraUltimaInformacao = referencia;
}

// Creates the vehicle's log on first use and limits how many hold their file. With a limit of 2,
// logging for vehicles 1, 2 and 3 releases the file of 1; if 1 logs again it joins at the back and
// 2 is released. The order is that of entry, not of last use. At least one log stays in the list,
// so the one just returned is not released.
TNorvaleLogger& TProcessarHistorico::LogVeiculo(TVeiculoBaixaHistoricoLog& v) {
  if (!v.Log) {
    std::string passo;
    v.Log = CriarLogger("Logs/DBDispositivosHistorico/" + dbd::SerialSeguroParaArquivo(v.NumeroSerie) + "/",
                        "TProcessarHistorico_", passo);
  }
  // Copied on each call, so a change of the worker's log level reaches the vehicles' logs without
  // reopening them.
  v.Log->SetLogLevel(LogProcessador().LogLevel());
  if (!v.LogEmUso) {
    v.LogEmUso = true;
    logsEmUso_.push_back(&v);
    while (logsEmUso_.size() > std::max<size_t>(1, MaximoLogsAbertos)) {
      auto* antigo = logsEmUso_.front();
      logsEmUso_.pop_front();
      antigo->LogEmUso = false;
      if (antigo->Log) antigo->Log->LiberarArquivo();
    }
  }
  return *v.Log;
}

TVeiculoBaixaHistoricoLog* TProcessarHistorico::BuscarVeiculo(const std::string& numeroSerie) {
  // Read without scListaControle_, since the map is changed only by CarregarVeiculos, which runs
  // on this same worker. A serial not found gives null, which callers must check.
  const auto it = porSerie_.find(numeroSerie);
  if (it == porSerie_.end()) return nullptr;
  LogVeiculo(*it->second);
  return it->second;
}

// Rebuilds the vehicle list from the database. The control list, the log list and the serial map
// hold raw pointers into listaVeiculos_, so they are emptied together with it, and the reload runs
// only at the start of a cycle, when no packet in progress refers to a vehicle.
void TProcessarHistorico::CarregarVeiculos() {
  std::lock_guard g(scListaControle_);
  std::vector<std::pair<std::string, TDateTime>> emEspera;
  // The watch survives the reload by serial and time, since the pointers do not;
  // PorNaListaControle puts the entries back at the end and drops serials that are no longer
  // loaded.
  for (auto* v : listaControle_) emEspera.emplace_back(v->NumeroSerie, v->DataHoraUltimaInformacao);
  listaControle_.clear();
  emControle_.clear();
  LogProcessador().AdicionarFmt("Limpar Lista de Identificação de veículos [%.3d itens]", false, stDebug,
                                static_cast<int>(listaVeiculos_.size()));
  logsEmUso_.clear();
  listaVeiculos_.clear();
  porSerie_.clear();
  const bool depuracao = servicos_.ModoDepuracao && servicos_.ModoDepuracao();
  std::string passo = "Abrir Transação";
  try {
    AbrirTransacao();
    passo = "qryIdentificarVeiculo";
    // A device without a row in DISPOSITIVOS_INFO_HISTORICOS is not loaded, because that join is
    // an inner one; the control row and the last trena reading are optional.
    TComando q(Transacao(),
               "SELECT D.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, V.CODIGOEMPRESA, "
               "DIH.ULTIMO_PACOTE_PERIODICO, DIH.DATAHORA_ULTIMO_HISTORICO AS MAIOR_DATA, DIH.ULTIMO_HODOMETRO, "
               "DIH.ULTIMO_HODOMETRO_SOBRA, DIH.ULTIMO_HORIMETRO, DIH.ULTIMA_LATITUDE, DIH.ULTIMA_LONGITUDE, "
               "DIH.ULTIMO_PERIODICO_CONHECIDO, DIH.ULTIMO_PERIODICO_CONHECIDOGMT, DIH.IGNICAO, "
               "COALESCE(DIH.CONSUMO_ABSOLUTO, 0) AS CONSUMO_ABSOLUTO, RH.TRENA, RH.CODIGO AS CODIGOHISTORICO, "
               "RH.DATAHORA AS DATAHORA_TRENA, RH.DATAHORA_GMT AS DATAHORA_TRENAGMT, DIH.EM_COLETA, "
               "VCH.SEQUENCIA AS SEQUENCIAL_CONTROLE_HISTORICO "
               "FROM VEICULOS_DISPOSITIVOS VD "
               "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
               "LEFT JOIN VEICULOS_CONTROLE_HISTORICO VCH ON VCH.CODIGOVEICULO = V.CODIGO "
               "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
               "JOIN DISPOSITIVOS_INFO_HISTORICOS DIH ON DIH.CODIGODISPOSITIVO = D.CODIGO "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
               "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
               "LEFT JOIN RASTREAMENTO_HISTORICO RH ON RH.CODIGO = DIH.ULTIMA_TRENA_CONHECIDA "
               "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE");
    q.Executar();
    auto i32 = [&](const char* c) { return q.Campo(c).IsNull() ? 0 : q.Campo(c).AsInteger(); };
    auto dt = [&](const char* c) { return q.Campo(c).IsNull() ? TDateTime(0) : q.Campo(c).AsDateTime(); };
    int total = 0;
    while (!getTerminated() && q.Proximo()) {
      ++total;
      const std::string ns = q.Campo("NUMERO_SERIE").AsString();
      const int cv = i32("CODIGOVEICULO"), cd = i32("CODIGODISPOSITIVO");
      // The units the store knows have a serial whose characters 2 to 8 (as many as it has) are
      // digits: the rule the device-data store loads its units by, so that a short serial's
      // history is kept as its alarms and statistics are.
      const std::string numero = ns.size() > 1 ? ns.substr(1, 7) : std::string();
      // With this rule "A123" is accepted, since "123" remains after the first character; "7" is
      // refused because nothing remains, and "AB12" because of the B. Characters past the eighth
      // are not looked at.
      const bool valido =
          !numero.empty() && std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!valido) {
        LogProcessador().AdicionarFmt("Desconsiderar Veiculo e Dispositivo [%.4d - %.4d] - [%s]", false, stDebug, cv,
                                      cd, ns);
        continue;
      }
      auto v = std::make_unique<TVeiculoBaixaHistoricoLog>();
      v->NumeroSerie = ns;
      v->CodigoVeiculo = cv;
      v->CodigoDispositivo = cd;
      v->CodigoEmpresa = i32("CODIGOEMPRESA");
      v->DataHoraBaixaHistorico = dt("MAIOR_DATA");
      v->EmColeta = !q.Campo("EM_COLETA").IsNull() && q.Campo("EM_COLETA").AsString() == "T";
      v->Ignicao = !q.Campo("IGNICAO").IsNull() && q.Campo("IGNICAO").AsString() == "T";
      v->Hodometro = i32("ULTIMO_HODOMETRO");
      v->HodometroSobra = i32("ULTIMO_HODOMETRO_SOBRA");
      v->Horimetro = i32("ULTIMO_HORIMETRO");
      v->Latitude = i32("ULTIMA_LATITUDE");
      v->Longitude = i32("ULTIMA_LONGITUDE");
      v->UltimoPeriodicoConhecido.DataHora = dt("ULTIMO_PERIODICO_CONHECIDO");
      v->UltimoPeriodicoConhecido.DataHoraGMT = dt("ULTIMO_PERIODICO_CONHECIDOGMT");
      v->ConsumoAbsolutoAnterior = i32("CONSUMO_ABSOLUTO");
      v->SequencialControle = i32("SEQUENCIAL_CONTROLE_HISTORICO");
      // The database keeps kilometres and leftover metres apart and the base is in metres: 12 and
      // 345 become 12,345.
      v->AlterarHodometro(v->Hodometro * 1000 + v->HodometroSobra);
      // Horimetro is in seconds here and in the device row, whereas the history row holds minutes.
      // This pair of seconds and date is the reading from which InserirPontos estimates until the
      // unit sends a new one.
      v->HorimetroReferenciaSegundos = v->Horimetro;
      v->HorimetroReferenciaData = v->DataHoraBaixaHistorico;
      if (!q.Campo("CODIGOHISTORICO").IsNull())
        v->RegistrarTrena(q.Campo("CODIGOHISTORICO").AsInt64(), i32("TRENA"), dt("DATAHORA_TRENA"),
                          dt("DATAHORA_TRENAGMT"));
      // A device with no stored number gets ConstanteBaixaHistorico, the same value
      // AtualizarPacote writes after a download has been requested.
      v->IDPacote = q.Campo("ULTIMO_PACOTE_PERIODICO").IsNull() ? ConstanteBaixaHistorico
                                                                : q.Campo("ULTIMO_PACOTE_PERIODICO").AsInteger();
      // In debug mode the time is set one day back, that is 1,440 minutes, far past the one-minute
      // limit used there, so the silence watch sees the vehicle as overdue at once.
      v->DataHoraUltimaInformacao = depuracao ? Agora() - 1.0 : ProximaVerificacao();
      LogProcessador().AdicionarFmt(
          "Identificar Veiculo e Dispositivo [%.4d - %.4d] - [%s] : Controle [%.5d] "
          "MaiorData: [%s]",
          false, stDebug, cv, cd, ns, v->IDPacote, Texto(v->DataHoraBaixaHistorico));
      porSerie_.emplace(v->NumeroSerie, v.get());  // the first of a serial is the one found
      listaVeiculos_.push_back(std::move(v));
    }
    LogProcessador().AdicionarFmt("Total de registros: %d", false, stDebug, total);
    Transacao().Commit();
    LogProcessador().AdicionarFmt("Registros Carregados: %d", false, stDebug, static_cast<int>(listaVeiculos_.size()));
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    LogPrincipal().AdicionarErroCritico(&e, fmt::sprintf("%s[%d].%s", NomeClasse(), numeroThread_, passo), false);
    // The error goes on to Processar, where RecarregarVeiculos is still set because it is cleared
    // only after a successful load; the next cycle tries again.
    throw;
  }
  // Runs with the lock still held and after the new map is filled, since the entries are looked up
  // in it.
  for (auto& [ns, ref] : emEspera) PorNaListaControle(ns, ref);
}

// Fixes a reading sent in minutes as the new starting point for estimates: 90 minutes become 5,400
// seconds, dated by the given GMT time.
void TProcessarHistorico::RegistrarHorimetro(TVeiculoBaixaHistoricoLog& v, int32_t minutos, TDateTime gmt) {
  v.Horimetro = minutos * 60;
  v.HorimetroReferenciaSegundos = v.Horimetro;
  v.HorimetroReferenciaData = gmt;
}

// ---------------------------------------------------------------------------------------------
void TProcessarHistorico::Processar() {
  // One cycle: reload if asked, handle the pending requests, take packets, write them, commit,
  // acknowledge, then send the notifications. What is not known to be committed goes back to the
  // queue.
  auto& log = LogProcessador();
  std::vector<TPacoteHistorico> interna;
  try {
    // Comes first because both the requests and the packets look vehicles up. The flag is cleared
    // only after the load succeeds.
    if (RecarregarVeiculos) {
      log.Adicionar("Carregar Lista Veiculos", false, {}, stDebug);
      CarregarVeiculos();
      RecarregarVeiculos = false;
    }
    bool pendentes;
    {
      // Only the check is made under the lock; it is released before the call below, which takes
      // the same mutex itself.
      std::lock_guard g(scListaComandos_);
      pendentes = !listaComandosPendentes_.empty();
    }
    if (pendentes) ProcessarComandosPendentes();
    {
      std::lock_guard g(SecaoCritica);
      log.AdicionarFmt("ListaHistorico.Count = %.2d - ListaInterna.Count = %.2d", false, stDebug,
                       static_cast<int>(listaHistorico_.size()), 0);
      // With 400 packets waiting, 150 are taken and 250 stay. The lock is held just for this move,
      // so callers can queue more while the cycle writes.
      const size_t n = std::min<size_t>(kMaximoCiclo, listaHistorico_.size());
      for (size_t i = 0; i < n; ++i) interna.push_back(std::move(listaHistorico_[i]));
      listaHistorico_.erase(listaHistorico_.begin(), listaHistorico_.begin() + static_cast<long>(n));
      totalEspera_ = static_cast<int>(listaHistorico_.size());
      QtdeNaFila = totalEspera_.load();
    }
    if (!interna.empty()) {
      log.AdicionarFmt("Total de registros a processar: %d", false, stDebug, static_cast<int>(interna.size()));
      TDateTime limite = 0;
      const int n = static_cast<int>(interna.size());
      armazenados_.clear();
      cicloDesfeito_ = false;
      // How many notifications were there before this cycle. Cutting the list back to this length
      // on a failure removes those of packets that were rolled back.
      const size_t notificacoes = listaEnvio_.size();
      pontosRestantesCiclo_ = 0;
      // The sum of points lets ReservarChaves draw the keys of the whole cycle in one request.
      for (const auto& x : interna)
        if (x.Pacote) pontosRestantesCiclo_ += x.Pacote->GetPontosLista().GetCount();
      for (size_t k = 0; k < interna.size() && !getTerminated(); ++k) {
        // Counted beforehand, because RemoverDuplicados may shorten the packet's list while it is
        // processed and the total above was made with the full one.
        const int64_t pontosPacote = interna[k].Pacote ? interna[k].Pacote->GetPontosLista().GetCount() : 0;
        try {
          ProcessarPacote(interna[k], k, n, limite);
          pontosRestantesCiclo_ = std::max<int64_t>(0, pontosRestantesCiclo_ - pontosPacote);
        } catch (const std::exception& e) {
          // Other errors leave for the handler at the end of the function, which counts attempts.
          // A packet the database merely refuses does not get here: ProcessarPacote deals with it.
          if (!ErroDeConexao(e)) throw;
          // The database went away: the cycle's transaction went with it. Its packets go back
          // ahead of the queue, unacknowledged; the vehicles are read again on the new attachment.
          RecarregarVeiculos = true;
          ReverterTransacao(&Transacao());
          listaEnvio_.resize(notificacoes);
          DevolverCiclo(interna);
          throw;
        }
        if (cicloDesfeito_) {
          // The transaction was rolled back whole: what the cycle stored so far is gone, and the
          // vehicles' state in memory with it. Those packets come again, after a reload.
          RecarregarVeiculos = true;
          listaEnvio_.resize(notificacoes);
          armazenados_.clear();
          bd_->LimparGrupos();
          break;
        }
        // Asked to stop in the middle of it: left unacknowledged, delivered again (what was
        // committed of it is then found as duplicates).
        if (getTerminated()) {
          // The last entry is removed only if it belongs to the packet just handled; an earlier
          // packet keeps its place and is committed with the cycle.
          if (!armazenados_.empty() && armazenados_.back().Indice == k) armazenados_.pop_back();
          break;
        }
      }
      // The small packets still kept go before the commit.
      if (!cicloDesfeito_) {
        // Must run before ConcluirCiclo: a packet still in a group is neither written nor recorded
        // as done, so clearing the groups first would send it round again.
        try {
          EscreverGrupos();
        } catch (const std::exception& e) {
          if (!ErroDeConexao(e)) throw;
          RecarregarVeiculos = true;
          ReverterTransacao(&Transacao());
          listaEnvio_.resize(notificacoes);
          DevolverCiclo(interna);
          throw;
        }
        if (cicloDesfeito_) {
          RecarregarVeiculos = true;
          listaEnvio_.resize(notificacoes);
          armazenados_.clear();
        }
      }
      bd_->LimparGrupos();
      bool concluido = false;
      try {
        // Also called when the transaction was rolled back; armazenados_ is then empty and no
        // packet is acknowledged.
        ConcluirCiclo(interna);
        concluido = true;
      } catch (const std::exception& e) {
        // Nothing of the cycle is known to be stored: its packets are taken again.
        RecarregarVeiculos = true;
        ReverterTransacao(&Transacao());
        listaEnvio_.resize(notificacoes);
        DevolverCiclo(interna);
        // The packets are already back in the queue and interna is empty, so the outer handler has
        // nothing of this cycle to return.
        if (ErroDeConexao(e)) throw;
        LogPrincipal().AdicionarErroCritico(
            &e, fmt::sprintf("Thr [%.2d] %s.Commitar Transação", numeroThread_, NomeClasse()), false);
      }
      // Packets not reached, or not kept, stay unacknowledged: they are taken again (the broker
      // delivers them again when the worker stops).
      DevolverCiclo(interna);
      // A committed cycle that left a whole cycle's worth queued is followed at once by the
      // next: waiting for the next look at the queue after each cycle of a backlog held the store
      // to 150 packets per worker per wait, whatever the database's pace. Less than that waits
      // as before and is taken with what comes meanwhile (one commit for more packets).
      if (concluido && !cicloDesfeito_ && !getTerminated()) {
        bool resta;
        {
          std::lock_guard g(SecaoCritica);
          resta = listaHistorico_.size() >= static_cast<size_t>(kMaximoCiclo);
        }
        if (resta) Acordar();
      }
    }
    log.Adicionar("Liberar Variáveis", false, {}, stDebug);
    tentativasExcecao_ = 0;
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) {
      totalExecucao_ = 0;
      throw;
    }
    // Counts failures in a row: a cycle that reaches its end sets it back to 0. The first and
    // second are logged and tried again, and the third ends the thread.
    ++tentativasExcecao_;
    if (tentativasExcecao_ < 3) {
      const std::string t = fmt::sprintf("Thr[%.2d] [%d de 3] Tentativa de tratar exceção: %s", numeroThread_,
                                         tentativasExcecao_, e.what());
      LogPrincipal().Adicionar(t, false, {}, stError);
      log.Adicionar(t, false, {}, stError);
    } else {
      LogPrincipal().Adicionar(
          fmt::sprintf("Thr[%.2d] Finalizando Thread por excesso de exceção: %s", numeroThread_, e.what()), false, {},
          stError);
      Finalizar();
    }
    // The packets taken in this cycle were not written: they are delivered again. What the cycle
    // wrote and did not commit goes, and the vehicles' state in memory with it.
    armazenados_.clear();
    if (bd_) bd_->LimparGrupos();
    RecarregarVeiculos = true;
    ReverterTransacao(&Transacao());
    std::lock_guard g(SecaoCritica);
    for (auto& p : interna)
      if (p.Pacote) listaHistorico_.push_back(std::move(p));
  }
  totalExecucao_ = 0;
  QtdeEmProcessamento = 0;
  // Sent after the commit, so a receiver does not hear of history that was rolled back. An
  // exception stops the sending and is logged, and the list is emptied either way.
  if (!listaEnvio_.empty()) {
    log.AdicionarFmt("Enviando %d notificações de baixa de historico pro servidor de processos", false, stDebug,
                     static_cast<int>(listaEnvio_.size()));
    try {
      for (size_t i = 0; i < listaEnvio_.size(); ++i) {
        log.AdicionarFmt("NotificarTerminoComandoBaixaHistorico [%d de %d]", false, stDebug, static_cast<int>(i),
                         static_cast<int>(listaEnvio_.size()) - 1);
        if (servicos_.NotificarTerminoComandoBaixaHistorico)
          servicos_.NotificarTerminoComandoBaixaHistorico(listaEnvio_[i]);
      }
    } catch (const std::exception& e) {
      LogPrincipal().AdicionarErroCritico(&e, "NotificarTerminoComandoBaixaHistorico", false);
    }
    listaEnvio_.clear();
  }
}

// Judges one packet and writes it, keeps it for a group, or refuses it. Errors other than a lost
// connection end here, so one bad packet does not stop the cycle. Its outcome shows in
// armazenados_, in a group, or in cicloDesfeito_.
void TProcessarHistorico::ProcessarPacote(TPacoteHistorico& item, size_t indice, int n, TDateTime& limite) {
  auto& log = LogProcessador();
  if (!item.Pacote) return;
  const int k = static_cast<int>(indice);
  pacoteMarcado_ = false;
  bd_->EsquecerPacote();
  auto& p = *item.Pacote;
  log.AdicionarFmt("[%.2d de %d] - Registro sendo Processado", false, stDebug, k, n);
  totalExecucao_ = n - k;
  QtdeEmProcessamento = n - k;
  const auto inicio = std::chrono::steady_clock::now();
  std::string passo = "BuscarVeiculo";
  // passo_ points to this local text so that EscreverUmAUm can set it to the step of the write
  // being sent; the handler below then reports that step.
  passo_ = &passo;
  // However the packet ends (a lost connection included), nothing of it is left kept for the next
  // statement outside it.
  struct TFim {
    // Declared after passo and therefore destroyed before it, so passo_ is cleared while the text
    // it points to still exists.
    TProcessarHistorico& w;
    ~TFim() {
      w.passo_ = nullptr;
      w.bd_->EsquecerPacote();
    }
  } fim{*this};
  TVeiculoBaixaHistoricoLog* v = nullptr;
  try {
    log.AdicionarFmt("[%.3d/%.3d] - BuscarVeiculo - %s", false, stDebug, k + 1, n, p.NumeroSerie);
    v = BuscarVeiculo(p.NumeroSerie);
    if (!v) {
      log.AdicionarFmt("[%.3d/%.3d] - BuscarVeiculo [%s]: Não Encontrado", false, stError, k + 1, n, p.NumeroSerie);
      // Recorded without a vehicle: it is acknowledged with the cycle, but nothing is stored and
      // no notification is made.
      armazenados_.push_back({indice, nullptr, false});
      return;
    }
    // The size is taken before duplicates are removed, so it decides the way of writing by what
    // arrived and not by what is left.
    const int npontos = p.GetPontosLista().GetCount();
    // The kept packets go first when this one is of a vehicle among them (its packets are judged
    // and written in their order, one at a time) or writes as it goes.
    if (NoGrupo(v) || npontos > kPontosEmUmComando) {
      EscreverGrupos();
      passo_ = &passo;
      pacoteMarcado_ = false;
      bd_->EsquecerPacote();
      // The transaction went with a refusal in the group: this packet is taken again.
      if (cicloDesfeito_) return;
    }
    auto& logV = LogVeiculo(*v);
    log.AdicionarFmt("[%.3d/%.3d] - Processando [%d] Histórico - %s", false, stDebug, k + 1, n, npontos, p.NumeroSerie);
    logV.InicioProcedimentoFmt("Processamento Histórico [Thr: %.2d]", false, stDebug, numeroThread_);
    passo = "Abrindo Transação";
    AbrirTransacao();
    // With 8 points or fewer the writes are kept and no savepoint is made yet; from 9 on the
    // savepoint is set now and each write runs at once.
    if (npontos <= kPontosEmUmComando)
      bd_->adiando = true;
    else
      MarcarPacote();
    // Just under one day from now. At 10:00:00 on the 5th, points dated 09:59:59 on the 6th or
    // later are refused by InserirPontos, while a clock that is some hours ahead is still
    // accepted.
    limite = Agora() + CodificarHora(23, 59, 59);
    passo = "RecuperarDataHoraBanco";
    // With no date in the device row, the newest stored point is looked up instead; otherwise old
    // points would pass as new. A vehicle without history keeps 0.
    if (v->DataHoraBaixaHistorico == 0) {
      if (!bd_->maior)
        bd_->maior = std::make_unique<TComando>(Transacao(),
                                                "SELECT MAX(RH.DATAHORA_GMT) MAIOR_DATA FROM RASTREAMENTO_HISTORICO RH "
                                                " WHERE RH.CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
      bd_->maior->SetInteger("CODIGODISPOSITIVO", v->CodigoDispositivo);
      bd_->maior->ExecutarLinhaUnica();
      if (bd_->maior->Proximo()) {
        if (!bd_->maior->Campo(0u).IsNull()) v->DataHoraBaixaHistorico = bd_->maior->Campo(0u).AsDateTime();
        bd_->maior->Fechar();
      }
    }
    // Measured from the start of this packet, so writing the waiting groups is included as well as
    // the lookups.
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    if (decorrido >= std::chrono::seconds(10)) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(decorrido).count();
      const std::string t =
          fmt::sprintf("*************************** PROBLEMAS COM O AVL - %s [%.2d:%.2d.%.3d]", p.NumeroSerie,
                       static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
      log.Adicionar(t, false, {}, stError);
      logV.Adicionar(t, false, {}, stError);
    }
    bool aceito = false;
    // A packet without points still carries a number. For a download it is stored directly, as 255
    // in version 0; for a periodic packet ValidarPacoteDispositivo first checks it for a gap.
    if (npontos == 0) {
      passo = "Validando Pacote";
      log.Adicionar("Nenhum registro foi encontrado - Validando Pacote", false, {}, stDebug);
      if (p.TipoBaixa)
        AtualizarPacote(*v, p.Versao == 0 ? 255 : p.IDPacotes, &p.GetUltimaPosicaoConhecida(), 0);
      else
        ValidarPacoteDispositivo(*v, p.IDPacotes, &p.GetUltimaPosicaoConhecida(), p.Tecnologia, p.Dispositivo);
    } else {
      passo = "Validar Sequência";
      // For a replicated serial the numbering is not checked and duplicates are not removed.
      const bool replicado = servicos_.VerificarReplicado && servicos_.VerificarReplicado(p.NumeroSerie);
      const bool sequencia = replicado || ValidarSequencia(*v, p);
      // The packet is not recorded in armazenados_, so it stays unacknowledged and comes again.
      if (getTerminated()) {
        logV.TerminoProcedimento(false);
        DesfazerPacote();
        return;
      }
      // A packet the tunnel delivered again (the last one stored, or an earlier one) brings only
      // points already stored: it is acknowledged and dropped, it is no gap and asks no download.
      const bool repetido = !sequencia && JaGravado(*v, p);
      if (repetido) {
        logV.AdicionarFmt("Pacote repetido: Recebido [%d] NoBanco [%d] - pontos já gravados", false, stDebug,
                          p.IDPacotes, v->IDPacote);
        // JaGravado is true only if no point is later than the last one stored, so this empties
        // the list; aceito stays false and no notification is made.
        RemoverDuplicados(*v, p);
      } else if (sequencia) {
        if (!replicado) RemoverDuplicados(*v, p);
        int inseridos = 0;
        if (p.GetPontosLista().GetCount() > 0) {
          passo = "InserirPontos";
          inseridos = InserirPontos(*v, p, limite);
        } else {
          logV.Adicionar(p.NumeroSerie +
                             " - Não possui pontos de histórico após limpeza de pontos duplicados - Salvo "
                             "ultimas informações conhecidas",
                         false, {}, stDebug);
        }
        aceito = p.GetPontosLista().GetCount() > 0;
        passo = "AtualizarInfoPacote";
        // Runs also when no point was left, since the packet's number must still move forward or
        // the next packet would look like a gap.
        AtualizarInfoPacote(*v, p, inseridos);
      } else {
        // There is a gap, so this packet's points are not stored: the request asks the unit for
        // its history from the last stored date. The packet itself still counts as done.
        passo = "GerarBaixaHistorico";
        const auto& ultimo = *p.GetPontosLista().GetItems(npontos - 1);
        GerarBaixaHistorico(*v, p.Dispositivo, "Baixa Histórico - Falta de Pacote Periódico", ultimo.DataHoraGMT,
                            &p.GetUltimaPosicaoConhecida(), p.Tecnologia);
      }
    }
    // Copied now because a grouped packet is concluded later, when another vehicle's packet is the
    // current one.
    const TNotificacaoBaixaHistorico notificacao{v->CodigoVeiculo, v->CodigoDispositivo, v->DataHoraBaixaHistorico};
    // A whole packet (not one cut short by a stop) whose writes were all kept waits for those of
    // other vehicles' packets.
    if (AgruparPacote(indice, v, aceito, notificacao, passo)) return;
    EscreverPendentes();
    ConcluirPacote(indice, v, aceito, notificacao);
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    RecusarPacote(e, passo, indice, v);
  }
}

// Marks the packet as done within the cycle; nothing is acknowledged before ConcluirCiclo has
// committed.
void TProcessarHistorico::ConcluirPacote(size_t indice, TVeiculoBaixaHistoricoLog* v, bool aceito,
                                         const TNotificacaoBaixaHistorico& notificacao) {
  if (aceito) {
    LogProcessador().Adicionar("Adicionando notificação de baixa de histórico", false, {}, stDebug);
    listaEnvio_.push_back(notificacao);
  }
  // Committed with the rest of the cycle, then sent on (ConcluirCiclo).
  armazenados_.push_back({indice, v, aceito});
  LogVeiculo(*v).TerminoProcedimento(false);
}

// Undoes the packet and records it as done without a vehicle. The reload is needed because the
// vehicle's memory may already hold values of points that were just undone.
void TProcessarHistorico::RecusarPacote(const std::exception& e, const std::string& passo, size_t indice,
                                        TVeiculoBaixaHistoricoLog* v) {
  RecarregarVeiculos = true;
  LogPrincipal().AdicionarErroCritico(&e, fmt::sprintf("Thr [%.2d] %s.%s", numeroThread_, NomeClasse(), passo), false);
  DesfazerPacote();
  // Refused: acknowledged with the cycle, never taken again.
  if (!cicloDesfeito_) armazenados_.push_back({indice, nullptr, false});
  LogProcessador().AdicionarErroCritico(&e, passo, false);
  if (v) {
    // Until that reload, the vehicle stands as if the database held no packet number for it.
    v->IDPacote = ConstanteBaixaHistorico;
    if (v->Log) v->Log->AdicionarErroCritico(&e, passo, false);
  }
}

// Compares vehicles by address. A kept packet has already changed its vehicle's memory, so a
// second one for that vehicle has to wait until the first is written and known to be accepted.
bool TProcessarHistorico::NoGrupo(const TVeiculoBaixaHistoricoLog* v) const {
  for (const auto& g : bd_->grupos)
    for (const auto& a : g.Pacotes)
      if (a.Veiculo == v) return true;
  return false;
}

namespace {
// About the text a write adds to a block: its statement and its parameters' declarations.
size_t TextoDaEscrita(const TDefEscrita& d) {
  // The parameter's name appears twice in its declaration, as in "V0_12 type = :V0_12", hence the
  // two allowances of 8 besides the type; the last 8 covers the punctuation.
  size_t n = std::strlen(d.Sql) + 8;
  for (const auto& [nome, tipo] : d.Tipos) n += tipo.size() + 2 * 8 + 8;
  return n;
}
}  // namespace

bool TProcessarHistorico::AgruparPacote(size_t indice, TVeiculoBaixaHistoricoLog* v, bool aceito,
                                        const TNotificacaoBaixaHistorico& notificacao, const std::string& passo) {
  // Returns true when the caller has nothing more to do: the packet is in a group, or the cycle
  // was rolled back. False means it must be written now, because its writes already started, a
  // stop was asked for, or it has no writes.
  auto& e = *bd_;
  if (!e.adiando || getTerminated()) return false;
  std::vector<const TDefEscrita*> forma;
  size_t bytes = 0, texto = 0;
  for (const auto& p : e.pendentes)
    if (p.Comando) {
      // The definitions are constants, so their addresses identify them and two shapes can be
      // compared as lists of pointers. A one-point packet without side rows estimates 600 + 300 +
      // 20 = 920 bytes; sixteen make 14,720, well below the byte limit.
      forma.push_back(p.Valores.Def);
      bytes += p.Valores.Def->Bytes;
      texto += TextoDaEscrita(*p.Valores.Def);
    }
  if (forma.empty()) return false;
  TEstado::TAgrupado a;
  // The writes are taken out before an older group may be written below, because EscreverGrupo
  // clears and reuses the pending list.
  a.Pendentes = e.TomarPendentes();
  a.Veiculo = v;
  a.Indice = indice;
  a.Aceito = aceito;
  a.Notificacao = notificacao;
  a.Passo = passo;
  // EscreverGrupo points passo_ at its own text and then clears it, so the current packet's
  // pointer is kept and restored.
  auto* atual = passo_;
  size_t g = 0;
  while (g < e.grupos.size() && e.grupos[g].Forma != forma) ++g;
  // A group holds what one statement carries: past it, it is written and this packet starts the next.
  if (g < e.grupos.size() &&
      (e.grupos[g].Pacotes.size() >= kPacotesPorGrupo || e.grupos[g].Bytes + bytes > kBytesEmUmComando ||
       e.grupos[g].Texto + texto > kTextoEmUmComando)) {
    // The full group is removed from the list, so the index no longer holds; the packet starts a
    // new group at the end.
    EscreverGrupo(g);
    g = e.grupos.size();
  } else if (g == e.grupos.size() && e.grupos.size() >= kFormasAgrupadas) {
    // A fifth shape makes room by writing the oldest group, which keeps the number of waiting
    // packets bounded.
    EscreverGrupo(0);
    g = e.grupos.size();
  }
  passo_ = atual;
  // The transaction went with a refusal in a group: this packet is taken again.
  if (cicloDesfeito_) {
    e.LimparGrupos();
    return true;
  }
  if (g == e.grupos.size()) {
    e.grupos.emplace_back();
    e.grupos.back().Forma = std::move(forma);
  }
  auto& grupo = e.grupos[g];
  grupo.Bytes += bytes;
  grupo.Texto += texto;
  grupo.Pacotes.push_back(std::move(a));
  return true;
}

void TProcessarHistorico::EscreverGrupos() {
  auto& e = *bd_;
  // Saved for the same reason as in AgruparPacote; a caller outside a packet has null here and
  // gets null back.
  auto* atual = passo_;
  while (!e.grupos.empty() && !cicloDesfeito_) EscreverGrupo(0);
  // What a refusal that took the transaction left is taken again.
  e.LimparGrupos();
  passo_ = atual;
}

// Sends the group as one block; if the database refuses it, sends its packets one at a time. The
// group leaves the list first, so a failure cannot find it there and write it twice.
void TProcessarHistorico::EscreverGrupo(size_t indice) {
  auto& e = *bd_;
  auto grupo = std::move(e.grupos[indice].Pacotes);
  e.grupos.erase(e.grupos.begin() + static_cast<long>(indice));
  if (grupo.size() > 1) {
    // Only entries with a statement go into the block. The steps to run afterwards stay with their
    // packets and are run once the block is written.
    e.lote.clear();
    for (auto& g : grupo)
      for (auto& p : g.Pendentes)
        if (p.Comando) e.lote.push_back(&p);
    bool escrito;
    try {
      escrito = EscreverBloco();
    } catch (const std::exception& ex) {
      if (ErroDeConexao(ex)) throw;
      // Written, its outputs not read: none of its packets can be undone alone.
      LogPrincipal().AdicionarErroCritico(&ex, fmt::sprintf("Thr [%.2d] %s.EscreverGrupo", numeroThread_, NomeClasse()),
                                          false);
      // Cleared before the rollback, since no written block is left in the transaction that
      // DesfazerPacote would have to account for.
      e.blocoEscrito = false;
      ReverterTransacao(&Transacao());
      cicloDesfeito_ = true;
      return;
    }
    e.blocoEscrito = false;
    if (escrito) {
      for (auto& g : grupo) {
        // Steps run packet by packet, followed by that packet's conclusion, so the logs and
        // notifications keep the order in which the packets were processed.
        for (auto& p : g.Pendentes)
          if (!p.Comando) p.Depois();
        ++emUmComando_;
        ++agrupados_;
        ConcluirPacote(g.Indice, g.Veiculo, g.Aceito, g.Notificacao);
      }
      return;
    }
  }
  // Refused (or a group of one): each packet goes alone, in order, as a small packet always went,
  // so that the one the database refuses is refused alone and the others are stored.
  for (auto& g : grupo) {
    if (cicloDesfeito_) break;  // the rest stay unacknowledged: taken again
    pacoteMarcado_ = false;
    e.EsquecerPacote();
    // The kept writes are put back as the current packet's, and with adiando on EscreverPendentes
    // treats them as if the packet had just been processed.
    e.pendentes = std::move(g.Pendentes);
    e.adiando = true;
    // A copy, because EscreverUmAUm changes the text while sending and RecusarPacote then reports
    // the step it stopped at.
    std::string passo = g.Passo;
    passo_ = &passo;
    try {
      EscreverPendentes();
      ConcluirPacote(g.Indice, g.Veiculo, g.Aceito, g.Notificacao);
    } catch (const std::exception& ex) {
      if (ErroDeConexao(ex)) {
        passo_ = nullptr;
        e.EsquecerPacote();
        throw;
      }
      RecusarPacote(ex, passo, g.Indice, g.Veiculo);
    }
    passo_ = nullptr;
    e.EsquecerPacote();
  }
  pacoteMarcado_ = false;
}

// Setting a savepoint with the same name again moves it to the current point, so one name serves
// the packets in turn. pacoteMarcado_ is set only after the statement succeeds.
void TProcessarHistorico::MarcarPacote() {
  // Prepared once: a savepoint for every packet.
  if (!bd_->marca) bd_->marca = std::make_unique<TComando>(Transacao(), "SAVEPOINT PACOTE_HISTORICO");
  bd_->marca->Executar();
  pacoteMarcado_ = true;
}

void TProcessarHistorico::DesfazerPacote() {
  // Writes kept and not sent are dropped; not marked yet: the packet wrote nothing (a statement
  // that fails leaves nothing of its own).
  const bool escrito = bd_->blocoEscrito;
  // The flag is read before this call because EsquecerPacote clears it.
  bd_->EsquecerPacote();
  if (escrito && Transacao().Ativa()) {
    // Its writes went in one statement and something after them failed: with no savepoint of its
    // own, the packet goes only with the whole transaction.
    ReverterTransacao(&Transacao());
    cicloDesfeito_ = true;
    return;
  }
  // Without a savepoint, or with the transaction already gone, there is nothing of this packet to
  // take back.
  if (!pacoteMarcado_ || !Transacao().Ativa()) return;
  try {
    Banco().ExecutarDireto(Transacao(), "ROLLBACK TO SAVEPOINT PACOTE_HISTORICO");
    return;
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarErroCritico(&e, "DesfazerPacote", false);
  }
  // If the savepoint cannot be reached, the only way to remove the packet's writes is to drop the
  // whole transaction; cicloDesfeito_ tells Processar to take the cycle's packets again.
  ReverterTransacao(&Transacao());
  cicloDesfeito_ = true;
}

// The common way for a packet's writes: kept while adiando is on, run at once otherwise. Callers
// must not count on the row being in the database when this returns, and work that needs it goes
// through DepoisDasEscritas.
void TProcessarHistorico::Escrever(std::unique_ptr<TComando>& comando, TValoresEscrita&& valores,
                                   std::shared_ptr<uint64_t> linhas) {
  auto& e = *bd_;
  // With 39,800 bytes kept, a write of 300 would pass 40,000: the kept ones are sent first and
  // adiando goes off, so this one runs directly below and the order is preserved.
  if (e.adiando && e.bytesPendentes + valores.Def->Bytes > kBytesEmUmComando) EscreverImediato();
  if (e.adiando) {
    e.bytesPendentes += valores.Def->Bytes;
    e.pendentes.push_back({&comando, std::move(valores), passo_ ? *passo_ : std::string(), std::move(linhas), {}});
    return;
  }
  if (!comando) comando = std::make_unique<TComando>(Transacao(), valores.Def->Sql);
  auto& c = *comando;
  // Null values are skipped in the loop, so without clearing, a column missing now would take the
  // value from the preceding execution.
  c.LimparParametros();
  for (size_t i = 0; i < valores.Valores.size(); ++i)
    if (valores.Valores[i].Tipo != TValor::Nulo)
      Atribuir(c, c.Parametro(valores.Def->Tipos[i].first), valores.Valores[i]);
  c.Executar();
  if (linhas) *linhas = c.LinhasAfetadas();
}

// Runs a step in its place among the writes: queued behind those still kept, or at once if nothing
// is being kept. A packet that is refused or dropped takes its queued steps with it.
void TProcessarHistorico::DepoisDasEscritas(std::function<void()> passo) {
  if (bd_->adiando)
    bd_->pendentes.push_back({nullptr, {}, {}, {}, std::move(passo)});
  else
    passo();
}

// Ends the keeping: sets the savepoint first, so that the writes about to go can be undone
// together, and then sends them. Does nothing when writes are not being kept.
void TProcessarHistorico::EscreverImediato() {
  auto& e = *bd_;
  if (!e.adiando) return;
  MarcarPacote();
  EscreverUmAUm();
}

// Sends the kept writes and steps in order. TomarPendentes has switched keeping off, so Escrever
// runs each statement here and does not queue it again.
void TProcessarHistorico::EscreverUmAUm() {
  for (auto& p : bd_->TomarPendentes()) {
    if (!p.Comando) {
      p.Depois();
      continue;
    }
    if (passo_) *passo_ = p.Passo;
    Escrever(*p.Comando, std::move(p.Valores), std::move(p.Linhas));
  }
}

// Finishes a small packet that goes alone. Two or more writes are tried as one block, which the
// database carries out whole or not at all, so no savepoint is needed beforehand.
void TProcessarHistorico::EscreverPendentes() {
  auto& e = *bd_;
  if (!e.adiando) return;
  size_t escritas = 0;
  for (const auto& p : e.pendentes) escritas += p.Comando != nullptr;
  if (escritas < 2) {
    // One statement alone needs no savepoint: it is undone whole when it fails.
    EscreverUmAUm();
    if (escritas == 1) ++emUmComando_;
    return;
  }
  e.lote.clear();
  for (auto& p : e.pendentes)
    if (p.Comando) e.lote.push_back(&p);
  if (!EscreverBloco()) {
    // The block left nothing: the writes go again one by one under the packet's savepoint, where
    // the one that fails fails as it does alone (its step, its message) and is undone with the rest.
    EscreverImediato();
    return;
  }
  for (auto& p : e.TomarPendentes())
    if (!p.Comando) p.Depois();
  ++emUmComando_;
}

// Joins the writes in lote into one EXECUTE BLOCK and runs it. Returns false if the block was
// refused and left nothing; throws if the connection was lost, or if the block ran but its outputs
// could not be read, which callers must not treat as a refusal.
bool TProcessarHistorico::EscreverBloco() {
  auto& e = *bd_;
  std::string texto = "EXECUTE BLOCK (", corpo, saidas;
  size_t j = 0;
  for (const auto* p : e.lote) {
    const auto& d = *p->Valores.Def;
    // The opening text is 15 characters long, so the comma is left out before the first parameter
    // only.
    for (size_t k = 0; k < d.Tipos.size(); ++k)
      texto += fmt::format("{}{} {} = :{}", texto.size() > 15 ? ", " : "", Variavel(j, k), d.Tipos[k].second,
                           Variavel(j, k));
    corpo += ComoVariaveis(d, j) + ";\n";
    if (p->Linhas) {
      saidas += fmt::format("{}L{} BIGINT", saidas.empty() ? "" : ", ", j);
      // ROW_COUNT refers to the statement just run, so it is saved directly after that write and
      // before the next one replaces it.
      corpo += fmt::format("L{} = ROW_COUNT;\n", j);
    }
    ++j;
  }
  texto += ")";
  if (!saidas.empty()) texto += " RETURNS (" + saidas + ")";
  // One row of outputs (the rows each write asked for touched), taken with the execution.
  if (!saidas.empty()) corpo += "SUSPEND;\n";
  texto += " AS BEGIN\n" + corpo + "END";
  TComando* bloco = nullptr;
  try {
    // A new shape arriving when 64 are kept clears them all; the shapes in use are simply prepared
    // again.
    if (!e.blocos.count(texto) && e.blocos.size() >= kBlocosPreparados) e.blocos.clear();
    // If preparing fails, the entry stays with an empty Comando, so the same text is prepared anew
    // next time.
    auto& b = e.blocos[texto];
    if (!b.Comando) {
      // Kept only once whole, its parameters with it.
      auto c = std::make_unique<TComando>(Transacao(), texto);
      std::vector<plataforma::bd::TParametro> parametros;
      j = 0;
      for (const auto* p : e.lote) {
        for (size_t k = 0; k < p->Valores.Def->Tipos.size(); ++k) parametros.push_back(c->Parametro(Variavel(j, k)));
        ++j;
      }
      b.Parametros = std::move(parametros);
      b.Comando = std::move(c);
    }
    auto& c = *b.Comando;
    c.LimparParametros();
    // The index runs on across the writes without starting over, in the same order in which the
    // parameters were collected.
    size_t k = 0;
    for (const auto* p : e.lote)
      for (const auto& v : p->Valores.Valores) Atribuir(c, b.Parametros[k++], v);
    if (saidas.empty())
      c.Executar();
    else
      c.ExecutarLinhaUnica();
    bloco = &c;
  } catch (const std::exception& ex) {
    if (ErroDeConexao(ex)) throw;
    return false;
  }
  // Written: from here on its packets cannot be undone alone (they have no savepoint of their own).
  e.blocoEscrito = true;
  if (!saidas.empty()) {
    // A missing row throws with blocoEscrito already set, so the packet's failure rolls back the
    // transaction instead of sending the same writes again.
    if (!bloco->Proximo()) throw EBancoDados("EXECUTE BLOCK sem resultado");
    j = 0;
    for (auto* p : e.lote) {
      if (p->Linhas) *p->Linhas = static_cast<uint64_t>(bloco->Campo(fmt::format("L{}", j)).AsInt64());
      ++j;
    }
  }
  e.lote.clear();
  return true;
}

// Gives out n consecutive keys and returns the first. If 120 points remain and the generator
// answers 1120, the range is 1001 to 1120; a request for 5 returns 1001 and the next one starts at
// 1006.
int64_t TProcessarHistorico::ReservarChaves(int n) {
  auto& e = *bd_;
  // The starting values 0 and -1 make this count 0, so the first call draws. A remainder smaller
  // than n is given up, because the keys of one packet must be consecutive.
  if (e.ultimaChave - e.proximaChave + 1 < n) {
    // The keys of the rest of the cycle at once; the generator never gives a key twice, and the
    // ones a failure leaves unused are only a gap.
    const int64_t quantidade = std::max<int64_t>(n, pontosRestantesCiclo_);
    if (!e.chaves)
      e.chaves = std::make_unique<TComando>(
          Transacao(), "SELECT GEN_ID(GEN_RASTREAMENTO_HISTORICO, CAST(:QUANTIDADE AS BIGINT)) FROM RDB$DATABASE");
    e.chaves->SetInt64("QUANTIDADE", quantidade);
    e.chaves->ExecutarLinhaUnica();
    if (!e.chaves->Proximo()) throw EBancoDados("GEN_ID sem resultado");
    e.ultimaChave = e.chaves->Campo(0u).AsInt64();
    e.chaves->Fechar();
    e.proximaChave = e.ultimaChave - quantidade + 1;
  }
  const int64_t primeira = e.proximaChave;
  e.proximaChave += n;
  return primeira;
}

// The commit comes before anything is acknowledged or passed on: if it throws, no packet has been
// marked done and DevolverCiclo returns the whole cycle to the queue.
void TProcessarHistorico::ConcluirCiclo(std::vector<TPacoteHistorico>& interna) {
  auto& log = LogProcessador();
  if (Transacao().Ativa())
    Transacao().Commit();
  else
    log.Adicionar("Transação não está aberta", false, {}, stDebug);
  pacoteMarcado_ = false;
  for (const auto& a : armazenados_) {
    auto& item = interna[a.Indice];
    if (a.Veiculo && item.Pacote) NotificarBus(*a.Veiculo, a.Aceito, item.Pacote->GetPontosLista());
    // Done (stored, refused or dropped): acknowledged now, never taken again.
    item.Conclusao.reset();
    // An empty Pacote is the sign that the packet is done; DevolverCiclo puts back the ones that
    // still have theirs.
    item.Pacote.reset();
    ++concluidos_;
  }
  armazenados_.clear();
}

// Returns the unfinished packets ahead of those that arrived meanwhile and empties interna. After
// a successful commit this is usually nothing; before one it is the whole cycle.
void TProcessarHistorico::DevolverCiclo(std::vector<TPacoteHistorico>& interna) {
  armazenados_.clear();
  std::vector<TPacoteHistorico> resto;
  for (auto& p : interna)
    if (p.Pacote) resto.push_back(std::move(p));
  interna.clear();
  if (resto.empty()) return;
  std::lock_guard g(SecaoCritica);
  DevolverAFrente(listaHistorico_, resto);
  totalEspera_ = static_cast<int>(listaHistorico_.size());
  QtdeNaFila = totalEspera_.load();
}

bool TProcessarHistorico::ValidarSequencia(TVeiculoBaixaHistoricoLog& v, const THistoricoRastreamento& p) {
  auto& logV = LogVeiculo(v);
  logV.Adicionar(std::string("Verificar Pacotes | TipoBaixa = ") + TF(p.TipoBaixa), false, {}, stDebug);
  // A download is taken whatever its number, since it is the answer to a gap and not part of the
  // numbering.
  if (p.TipoBaixa) return true;
  if (v.IDPacote < 0) {
    logV.AdicionarFmt("DiferençasPacotes : Recebido [%d] NoBanco [%d]", false, stDebug, p.IDPacotes, v.IDPacote);
    return false;
  }
  if (p.Versao == 0 || p.Versao == 1)
    logV.Adicionar(fmt::format("ValidandoPacotes Versão {} [com pontos] - {} - {}", p.Versao, v.IDPacote, p.IDPacotes),
                   false, {}, stDebug);
  return PacoteEmSequencia(p.Versao, v.IDPacote, p.IDPacotes);
}

// Tells a repeated delivery from a gap: a repeat has no point later than the last one stored. It
// cannot be judged without a stored date and a known packet number, and an empty list is not a
// repeat.
bool TProcessarHistorico::JaGravado(const TVeiculoBaixaHistoricoLog& v, THistoricoRastreamento& p) {
  if (p.TipoBaixa || v.DataHoraBaixaHistorico == 0 || v.IDPacote < 0 || v.IDPacote == ConstanteBaixaHistorico)
    return false;
  auto& lista = p.GetPontosLista();
  const int64_t ultimo = Segundos(v.DataHoraBaixaHistorico);
  for (int i = 0; i < lista.GetCount(); ++i)
    if (Segundos(lista.GetItems(i)->DataHoraGMT) > ultimo) return false;
  return lista.GetCount() > 0;
}

void TProcessarHistorico::RemoverDuplicados(TVeiculoBaixaHistoricoLog& v, THistoricoRastreamento& p) {
  auto& lista = p.GetPontosLista();
  auto& logV = LogVeiculo(v);
  logV.Adicionar(
      fmt::format("Procurar em {} Pontos por Duplicados <= {}", lista.GetCount(), Texto(v.DataHoraBaixaHistorico)),
      false, {}, stDebug);
  // Compared in whole seconds, so a point in the same second as the last stored one counts as a
  // duplicate even if JSON shifted its fraction.
  const int64_t ultimo = Segundos(v.DataHoraBaixaHistorico);
  // Goes from the end so that a deletion does not shift the points still to be looked at.
  for (int i = lista.GetCount() - 1; i >= 0; --i) {
    const auto& pt = *lista.GetItems(i);
    if (Segundos(pt.DataHoraGMT) <= ultimo) {
      logV.AdicionarFmt("[%s] Deletou ponto duplicado: [%s] - GMT [%s]", false, stDebug, v.NumeroSerie,
                        Texto(pt.DataHora), Texto(pt.DataHoraGMT));
      lista.Delete(i);
    }
  }
}

// Saves the vehicle's sequence number, so that after a reload the points continue from it instead
// of using numbers again.
void TProcessarHistorico::GravarControle(TVeiculoBaixaHistoricoLog& v) {
  TValoresEscrita c(kControle);
  c.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
  c.SetInteger("SEQUENCIA", v.SequencialControle);
  Escrever(bd_->controle, std::move(c));
}

// Writes the points and their side rows and returns how many were written. The vehicle's memory
// moves on point by point, and the points are completed with the values stored, since NotificarBus
// passes the same list on after the commit.
int TProcessarHistorico::InserirPontos(TVeiculoBaixaHistoricoLog& v, THistoricoRastreamento& p, TDateTime limite) {
  auto& lista = p.GetPontosLista();
  const int n = lista.GetCount();
  auto& logV = LogVeiculo(v);
  logV.AdicionarFmt("Gerar %d chaves para pontos a serem inseridos", false, stDebug, n);
  auto& e = *bd_;
  // Drawn for the cycle's points at once: a draw per packet was a round trip of its own.
  const int64_t primeira = ReservarChaves(n);
  logV.AdicionarFmt("Inserir %d Pontos", false, stDebug, n);
  if (!e.controleParcial)
    e.controleParcial = std::make_unique<TComando>(
        Transacao(),
        "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET DATAHORA_ULTIMO_HISTORICO = :DATAHORA_ULTIMO_HISTORICO "
        "WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
  // Adds a reading of the point under the given identifier; without a unit that column stays null.
  auto info = [&](int64_t chave, const char* id, const std::string& valor, const std::string* unidade) {
    TValoresEscrita x(kInfo);
    x.SetInt64("CODIGOHISTORICO", chave);
    x.SetString("IDENTIFICADOR", id);
    x.SetString("VALOR", valor);
    if (unidade) x.SetString("UNIDADE_MEDIDA_ID", *unidade);
    Escrever(e.info, std::move(x));
  };
  int inseridos = 0;
  for (int i = 0; i < n && !getTerminated(); ++i) {
    // Keys follow the points' positions, so a point refused below leaves its key unused.
    const int64_t chave = primeira + i;
    auto& pt = *lista.GetItems(i);
    v.IDPacote = p.IDPacotes;
    if (pt.DataHora >= limite) {
      logV.AdicionarFmt(
          "Registro NÃO Inserido :: Registro[%d] Veiculo[%d] Dispositivo[%d] DataHora[%s] Latitude[%d] "
          "Longitude[%d] < Tempo [Tempo]",
          false, stError, i + 1, v.CodigoVeiculo, v.CodigoDispositivo, Texto(pt.DataHora), pt.Latitude, pt.Longitude);
    } else {
      // A point that does not know its state takes the vehicle's last one, which is also what gets
      // stored.
      if (pt.EmColeta != DBDispositivos_Intf::TInfoStatusColeta_Desconhecido)
        v.EmColeta = pt.EmColeta == DBDispositivos_Intf::TInfoStatusColeta_EmColeta;
      if (i % 50 == 0 || i == n - 1)
        logV.AdicionarFmt(
            "%.3dº Registro Inserido : Veiculo[%d] Dispositivo[%d] Chave[%d] DataHora[%s] Latitude[%d] "
            "Longitude[%d] EmColeta[%s]",
            false, stDebug, i + 1, v.CodigoVeiculo, v.CodigoDispositivo, chave, Texto(pt.DataHora), pt.Latitude,
            pt.Longitude, TF(v.EmColeta));
      pt.Codigo = chave;
      // After 2,147,483,647 the count starts again at 1, since one more would overflow the 32-bit
      // column.
      v.SequencialControle = v.SequencialControle >= 2147483647 ? 1 : v.SequencialControle + 1;
      pt.SequencialControleVeiculo = v.SequencialControle;
      TValoresEscrita h(kHistorico);
      h.SetInt64("CODIGO", chave);
      h.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
      h.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
      h.SetInt64("CODIGO_PENDENCIA", p.CodPendencia);
      h.SetInteger("SEQUENCIAL_CONTROLE_VEICULO", v.SequencialControle);
      h.SetString("EM_COLETA", TF(v.EmColeta));
      h.SetDateTime("DATAHORA", pt.DataHora);
      h.SetDateTime("DATAHORA_GMT", pt.DataHoraGMT);
      h.SetInteger("LATITUDE", pt.Latitude);
      h.SetInteger("LONGITUDE", pt.Longitude);
      h.SetInteger("VELOCIDADE", pt.Velocidade);
      h.SetInteger("SINALCELULAR", pt.SinalCelular);
      h.SetInteger("SINALGPS", pt.SinalGPS);
      h.SetDouble("TEMPOMOVIMENTO", pt.TempoMovimento);
      h.SetString("CONSUMO", pt.Consumo);
      h.SetString("IGNICAO", pt.Ignicao);
      h.SetString("PARADO", pt.Parado);
      h.SetString("CHUVA", pt.Chuva);
      h.SetString("ABERTURA_PORTA", pt.AberturaPorta);
      h.SetString("FECHAMENTO_PORTA", pt.FechamentoPorta);
      // A missing reading, sent as a negative value, takes the vehicle's last known one if it has
      // a date; otherwise the column stays null.
      if (pt.Trena >= 0)
        h.SetInteger("TRENA", pt.Trena);
      else if (v.UltimaTrena.DataHoraGMT > 0)
        h.SetInteger("TRENA", v.UltimaTrena.Valor);
      if (pt.ConsumoAbsoluto >= 1)
        h.SetInteger("CONSUMO_ABSOLUTO", pt.ConsumoAbsoluto);
      else if (v.ConsumoAbsolutoAnterior >= 1)
        h.SetInteger("CONSUMO_ABSOLUTO", v.ConsumoAbsolutoAnterior);
      // Negative values here, and a temperature below -40 on the next lines, mean no reading and
      // are left as null.
      if (pt.Frenagem >= 0) h.SetInteger("FRENAGEM", pt.Frenagem);
      if (pt.GiroMotor >= 0) h.SetInteger("GIROMOTOR", pt.GiroMotor);
      if (pt.Temperatura >= -40.0) h.SetDouble("TEMPERATURA", pt.Temperatura);
      // Jump check.
      double d = 0;
      // Coordinates are in millionths of a degree, so -23550000 is -23.55. The distance is taken
      // from the vehicle's previous position, which is replaced only further down; without one it
      // stays 0 and no jump is recorded.
      if (v.Latitude != 0 && v.Longitude != 0)
        d = DistanciaPontosGPS(v.Longitude / 1000000.0, v.Latitude / 1000000.0, pt.Longitude / 1000000.0,
                               pt.Latitude / 1000000.0);
      if (d > servicos_.KMCorteHistorico) {
        TValoresEscrita x(kInconformidade);
        x.SetInteger("CODIGO_VEICULO", v.CodigoVeiculo);
        x.SetDateTime("DATA_HORA", pt.DataHora);
        x.SetInt64("CODIGO_RASTREAMENTO_HISTORICO", chave);
        x.SetDouble("QUANTIDADE_EXCEDIDA", d);
        Escrever(e.inconformidade, std::move(x));
      }
      // Odometer.
      const int64_t hodometroPonto = pt.Hodometro;
      // These copies keep what the unit sent. The point's own fields are later filled with
      // carried-over values, and the side rows must not present those as readings.
      const int32_t horimetroPonto = pt.Horimetro;
      const int32_t trenaPonto = pt.Trena;
      const int32_t consumoPonto = pt.ConsumoAbsoluto;
      const auto emColetaPonto = pt.EmColeta;
      bool usouRelativo = false;
      if (hodometroPonto > 0) {
        // An absolute reading in metres becomes the new base: 12,345 gives 12 km and 345 m over.
        v.AlterarHodometro(hodometroPonto);
        v.Hodometro = v.HodometroBase / 1000;
        v.HodometroSobra = static_cast<int32_t>(v.HodometroBase % 1000);
        v.HodometroDoDispositivo = true;
      } else if (pt.HodometroRelativo >= 0) {
        // The base is not moved, so relative readings count from the last absolute one and not
        // from each other: with a base of 12,000, readings of 300 and then 500 give 12,300 and
        // then 12,500.
        const int64_t total = v.HodometroBase + pt.HodometroRelativo;
        v.Hodometro = total / 1000;
        v.HodometroSobra = static_cast<int32_t>(total % 1000);
        v.HodometroDoDispositivo = true;
        usouRelativo = true;
      } else {
        logV.AdicionarFmt("Cálculo hodômetro: Latitude[%d] Longitude[%d] Hodometro Absoluto[%d]", false, stDebug,
                          v.Latitude, v.Longitude, v.Hodometro);
        // Without a previous position or a known odometer, the value simply stays as it was.
        if (v.Latitude != 0 && v.Longitude != 0 && v.Hodometro > 0) {
          logV.Adicionar("Hodômetro inserido por latitude/ longitude", false, {}, stDebug);
          const int64_t total = v.Hodometro * 1000 + v.HodometroSobra + static_cast<int64_t>(std::floor(d));
          v.Hodometro = total / 1000;
          v.HodometroSobra = static_cast<int32_t>(total % 1000);
        }
      }
      v.Latitude = pt.Latitude;
      v.Longitude = pt.Longitude;
      // An odometer still at 0 is stored as null and not as a reading of 0.
      if (v.Hodometro > 0) {
        h.SetInteger("HODOMETRO", static_cast<int32_t>(v.Hodometro));
        h.SetInteger("HODOMETRO_SOBRA", v.HodometroSobra);
      }
      // Moves the limit for duplicates to this point; JaGravado and RemoverDuplicados compare the
      // next packet with it.
      v.DataHoraBaixaHistorico = pt.DataHoraGMT;
      v.Ignicao = pt.Ignicao == "T";
      // Hour-meter: a point earlier than the reading the estimate starts from gets none (the
      // hours between would be counted backwards as if they had passed).
      if (horimetroPonto >= 1) {
        h.SetInteger("HORIMETRO", horimetroPonto);
        RegistrarHorimetro(v, horimetroPonto, v.DataHoraBaixaHistorico);
      } else if (pt.Latitude != 0 && pt.Longitude != 0 && v.Horimetro >= 1 &&
                 pt.DataHoraGMT >= v.HorimetroReferenciaData) {
        // Counted from the last real reading, so rounding does not add up from point to point. A
        // reading of 5,400 s at 10:00:00 and a point at 10:30:00 give 7,200 s, stored as 120
        // minutes.
        const int64_t seg = Segundos(pt.DataHoraGMT) - Segundos(v.HorimetroReferenciaData);
        v.Horimetro = static_cast<int32_t>(seg + v.HorimetroReferenciaSegundos);
        h.SetInteger("HORIMETRO", v.Horimetro / 60);
      }
      // The history row goes before the side rows, which carry its key.
      Escrever(e.historico, std::move(h));
      ++inseridos;
      // Side rows.
      if (pt.RFIDs)
        for (int r = 0; r < pt.RFIDs->GetCount(); ++r) {
          TValoresEscrita x(kRfid);
          x.SetInt64("CODIGO", chave);
          x.SetString("RFID", pt.RFIDs->GetItems(r));
          Escrever(e.rfid, std::move(x));
        }
      if (pt.Peso && !pt.Peso->Identificador.empty()) {
        const std::string u = std::to_string(pt.Peso->Unidade_Medida);
        info(chave, pt.Peso->Identificador.c_str(), fmt::format("{}", pt.Peso->Valor), &u);
      }
      if (hodometroPonto > 0) {
        // Stored in kilometres with the fraction, so 12,345 m becomes the text 12.345.
        info(chave, "46", fmt::format("{}", hodometroPonto / 1000.0), nullptr);
      } else if (usouRelativo) {
        static const std::string kRelativo = "Hodometro Relativo";
        info(chave, "46+", std::to_string(pt.HodometroRelativo), &kRelativo);
      }
      if (horimetroPonto >= 1) info(chave, "47", std::to_string(horimetroPonto), nullptr);
      if (trenaPonto >= 0) info(chave, "51", std::to_string(trenaPonto), nullptr);
      if (pt.TrenaDelta >= 1) info(chave, "54", std::to_string(pt.TrenaDelta), nullptr);
      if (consumoPonto >= 1) info(chave, "52", std::to_string(consumoPonto), nullptr);
      if (emColetaPonto != DBDispositivos_Intf::TInfoStatusColeta_Desconhecido)
        info(chave, "48", emColetaPonto == DBDispositivos_Intf::TInfoStatusColeta_EmColeta ? "1" : "0", nullptr);
      // The point now carries kilometres and leftover metres apart, no longer the metres the unit
      // sent; from here on the original is available only in hodometroPonto.
      pt.Hodometro = v.Hodometro;
      pt.HodometroSobra = v.HodometroSobra;
      if (horimetroPonto < 1) pt.Horimetro = v.Horimetro / 60;
      if (trenaPonto < 0 && v.UltimaTrena.DataHoraGMT > 0) pt.Trena = v.UltimaTrena.Valor;
      // Registered after the history row is queued under this key, as the device row will refer to
      // that row as the last one with a reading.
      if (trenaPonto >= 0) v.RegistrarTrena(chave, trenaPonto, pt.DataHora, pt.DataHoraGMT);
      if (consumoPonto < 1 && v.ConsumoAbsolutoAnterior >= 1) pt.ConsumoAbsoluto = v.ConsumoAbsolutoAnterior;
      if (consumoPonto >= 1) v.ConsumoAbsolutoAnterior = consumoPonto;
      if (emColetaPonto == DBDispositivos_Intf::TInfoStatusColeta_Desconhecido)
        pt.EmColeta = v.EmColeta ? DBDispositivos_Intf::TInfoStatusColeta_EmColeta
                                 : DBDispositivos_Intf::TInfoStatusColeta_SemColeta;
      if (pt.Eventos && pt.Eventos->GetCount() > 0) {
        logV.Adicionar("SalvarEventos", false, {}, stDebug);
        // One row for each event, all tied to this point by its key in INFO.
        for (int k = 0; k < pt.Eventos->GetCount(); ++k) {
          logV.Adicionar("ExecutarComando.InserirEvento", false, {}, stDebug);
          TValoresEscrita ev(kEvento);
          ev.SetString("EVENTO", std::to_string(pt.Eventos->GetItems(k)));
          ev.SetString("NUMERO_SERIE", p.NumeroSerie);
          ev.SetDateTime("DATAHORA", pt.DataHora);
          ev.SetDateTime("DATAHORA_GMT", pt.DataHoraGMT);
          ev.SetInteger("LATITUDE", pt.Latitude);
          ev.SetInteger("LONGITUDE", pt.Longitude);
          ev.SetInteger("VELOCIDADE", pt.Velocidade);
          ev.SetInteger("SINALGPS", pt.SinalGPS);
          ev.SetString("INFO", std::to_string(chave));
          Escrever(e.evento, std::move(ev));
        }
      }
      if (pt.SensoresTemperatura && pt.SensoresTemperatura->GetCount() > 0) {
        const auto& ls = *pt.SensoresTemperatura;
        logV.AdicionarFmt("[%s] Salvando %d informações de temperatura às %s [ID=%d]", false, stDebug, p.NumeroSerie,
                          ls.GetCount(), Texto(pt.DataHora), chave);
        TValoresEscrita t(kTemperatura);
        t.SetInt64("CODIGOHISTORICO", chave);
        for (int k = 0; k < ls.GetCount(); ++k) {
          const auto& s = *ls.GetItems(k);
          // Sensor values come in tenths of a degree, so 253 is stored as 25.3. Numbers outside 1
          // to 5 have no column and are passed over; without this check SetDouble would throw and
          // the whole packet would be refused.
          if (s.NumeroSensor >= 1 && s.NumeroSensor <= 5)
            t.SetDouble(fmt::format("SENSOR{}", s.NumeroSensor), s.TemperaturaSensor / 10.0);
        }
        Escrever(e.temperatura, std::move(t));
      }
    }
    // Happens after the points at positions 500, 1000 and so on. Position 0 is left out, since it
    // too is divisible by 500.
    if (i >= 1 && i % 500 == 0) {
      // What an intermediate commit makes permanent, the device row knows too: a download
      // delivered again after a crash then finds these points already stored.
      logV.Adicionar("CommitRetaining", false, {}, stDebug);
      // Writes still kept must be in the transaction before it is committed in part; if none are
      // being kept this does nothing.
      EscreverImediato();
      e.controleParcial->SetDateTime("DATAHORA_ULTIMO_HISTORICO", v.DataHoraBaixaHistorico);
      e.controleParcial->SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
      e.controleParcial->Executar();
      GravarControle(v);
      // It commits the cycle's earlier packets too (still acknowledged only with the cycle) and
      // ends their savepoints: this packet's work from here on is marked anew.
      Transacao().CommitRetaining();
      MarcarPacote();
    }
  }
  return inseridos;
}

// Chooses the number to store. In version 0 a download is stored as 255, so that a following
// packet 0 is in sequence; version 1 takes the number as it came. For other versions nothing is
// written.
void TProcessarHistorico::AtualizarInfoPacote(TVeiculoBaixaHistoricoLog& v, const THistoricoRastreamento& p,
                                              int pontos) {
  int32_t numero;
  if (p.Versao == 0)
    numero = p.IDPacotes == ConstanteBaixaHistorico ? ConstanteBaixaHistorico : (p.TipoBaixa ? 255 : p.IDPacotes);
  else if (p.Versao == 1)
    numero = p.IDPacotes;
  else {
    LogVeiculo(v).Adicionar("Não atualizou info Pacote. Versão = " + std::to_string(p.Versao), false, {}, stDebug);
    return;
  }
  AtualizarPacote(v, numero, &p.GetUltimaPosicaoConhecida(), pontos);
  // After ConstanteBaixaHistorico the time is set 120 minutes ahead. The silence watch takes the
  // absolute difference, which falls from 120 to 0 and then grows, so 150 is reached 270 minutes
  // from now.
  v.DataHoraUltimaInformacao = p.IDPacotes == ConstanteBaixaHistorico ? Agora() + 120.0 / 1440.0 : Agora();
}

// Writes the vehicle's state to its device row under the given number and updates the memory to
// match. pontos above 0 also saves the last history date and the sequence number; posicao may be
// null.
void TProcessarHistorico::AtualizarPacote(TVeiculoBaixaHistoricoLog& v, int32_t numero, const TLocalizacaoZORO* posicao,
                                          int pontos) {
  auto& e = *bd_;
  const bool depuracao = servicos_.ModoDepuracao && servicos_.ModoDepuracao();
  auto& logV = LogVeiculo(v);
  auto passo = [&](const std::string& s, bool marcado) {
    if (marcado || depuracao)
      logV.AdicionarFmt("[%s] AtualizarPacote(Dispositivo[%d] IdPacote[%d] DataHora[%s] TevePontos[%s]).%s", false,
                        marcado ? stError : stDebug, v.NumeroSerie, v.CodigoDispositivo, numero,
                        Texto(v.DataHoraBaixaHistorico), TF(pontos > 0), s);
  };
  AbrirTransacao();
  TValoresEscrita c(kDispositivo);
  c.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
  c.SetInteger("ULTIMO_PACOTE", numero);
  if (pontos > 0) {
    c.SetString("SINCRONIZA_EXPORTACAO", "F");
    c.SetDateTime("DATAHORA_ULTIMO_HISTORICO", v.DataHoraBaixaHistorico);
  }
  if (posicao) {
    // Positions without a usable date are recognised by the year; the parameter then stays null
    // and COALESCE keeps the stored date.
    if (AnoDe(posicao->DataHora) > 2000) c.SetDateTime("ULTIMO_PERIODICO_CONHECIDO", posicao->DataHora);
    if (AnoDe(posicao->DataHoraGMT) > 2000) c.SetDateTime("ULTIMO_PERIODICO_CONHECIDOGMT", posicao->DataHoraGMT);
    if (posicao->Tipo == "S") {
      // The odometer of a status position is accepted only if this packet's points brought one
      // from the unit; a negative one is logged and dropped.
      if (posicao->Hodometro > 0 && v.HodometroDoDispositivo) {
        passo(fmt::sprintf("[STATUS] Alterando Hodometro: %d", posicao->Hodometro), true);
        v.AlterarHodometro(posicao->Hodometro);
        v.Hodometro = v.HodometroBase / 1000;
        v.HodometroSobra = static_cast<int32_t>(v.HodometroBase % 1000);
      } else if (posicao->Hodometro < 0) {
        passo(fmt::sprintf("[STATUS] Descartando Hodometro Negativo: %d", posicao->Hodometro), true);
      }
      if (posicao->Horimetro > 0) RegistrarHorimetro(v, posicao->Horimetro, posicao->DataHoraGMT);
    }
  }
  passo("Parametros Gerais", false);
  // Goes back to the base, so relative metres are not saved as the odometer: with a base of 12,000
  // and a last relative reading of 500, the point shows 12,500 while the device row keeps 12 km
  // and 0 m. The flag is cleared so that the next packet starts afresh.
  if (v.HodometroDoDispositivo) {
    v.Hodometro = v.HodometroBase / 1000;
    v.HodometroSobra = static_cast<int32_t>(v.HodometroBase % 1000);
    v.HodometroDoDispositivo = false;
  }
  c.SetInteger("HODOMETRO", static_cast<int32_t>(v.Hodometro));
  c.SetInteger("HODOMETRO_SOBRA", v.HodometroSobra);
  c.SetInteger("HORIMETRO", v.Horimetro);
  c.SetInteger("LATITUDE", v.Latitude);
  c.SetInteger("LONGITUDE", v.Longitude);
  c.SetString("IGNICAO", TF(v.Ignicao));
  c.SetString("EM_COLETA", TF(v.EmColeta));
  // Left null when the reading did not change, so the stored code remains.
  if (v.TrenaAlterada()) c.SetInt64("ULTIMA_TRENA_CONHECIDA", v.UltimaTrena.Codigo);
  if (v.ConsumoAbsolutoAnterior > 0) c.SetInteger("CONSUMO_ABSOLUTO", v.ConsumoAbsolutoAnterior);
  // Filled when the device row is really written, which may be long after this function returns;
  // the step below reads it then.
  const auto linhas = std::make_shared<uint64_t>(0);
  Escrever(e.idPacote, std::move(c), linhas);
  if (pontos > 0) {
    passo("Parametrizar Controle Sequencial Veiculo", false);
    passo("Executar Controle Sequencial Veiculo", false);
    GravarControle(v);
    passo("Executado Controle Sequencial Veiculo", false);
  }
  passo("Verificar Trena", false);
  // Told once the device row is written (with the packet's other writes, when they go together).
  const bool trena = v.TrenaAlterada() && servicos_.NotificarTrena;
  const TUltimaTrena ultimaTrena = v.UltimaTrena;
  // Built now, so that the log line shows the state at this point even if the step runs with a
  // later group.
  const std::string prefixo =
      fmt::sprintf("[%s] AtualizarPacote(Dispositivo[%d] IdPacote[%d] DataHora[%s] TevePontos[%s]).", v.NumeroSerie,
                   v.CodigoDispositivo, numero, Texto(v.DataHoraBaixaHistorico), TF(pontos > 0));
  // The step keeps the vehicle's address. That holds because vehicles are reloaded only at the
  // start of a cycle and the groups are written or dropped before the cycle ends.
  auto* pv = &v;
  DepoisDasEscritas([this, pv, trena, ultimaTrena, prefixo, linhas] {
    auto& logV = LogVeiculo(*pv);
    if (trena) {
      // The rows are already written when this runs, so a failing receiver is only logged; letting
      // the error out would refuse a packet that is stored.
      try {
        servicos_.NotificarTrena(pv->CodigoVeiculo, pv->CodigoDispositivo, ultimaTrena.DataHora,
                                 ultimaTrena.DataHoraGMT, ultimaTrena.Valor);
      } catch (const std::exception& ex) {
        logV.AdicionarErroCritico(&ex, "NotificarTrena", false);
        LogPrincipal().AdicionarFmt("[%s] NotificarTrena", false, stError, pv->NumeroSerie);
      }
    }
    logV.Adicionar(prefixo + fmt::sprintf("%d Registros Atualizados", static_cast<int>(*linhas)), false, {}, stError);
  });
  // The memory is updated before the write is known to succeed; if it fails, RecusarPacote or the
  // end of the cycle asks for a reload.
  v.IDPacote = numero;
  if (posicao && posicao->DataHoraGMT != 0) v.UltimoPeriodicoConhecido.Assign(*posicao);
}

// Handles the number of a periodic packet without points. In sequence, it is stored; equal to the
// stored one, it is a repeat and ignored; if it is ConstanteBaixaHistorico, it is stored without a
// request; otherwise there is a gap and a download is requested.
void TProcessarHistorico::ValidarPacoteDispositivo(TVeiculoBaixaHistoricoLog& v, int32_t idPacote,
                                                   const TLocalizacaoZORO* posicao, const std::string& tecnologia,
                                                   const std::string& dispositivo) {
  auto& logV = LogVeiculo(v);
  auto msg = [&](const std::string& t) {
    logV.Adicionar(fmt::sprintf("[%s] ValidarPacoteDispositivo:  %s", v.NumeroSerie, t), false, {}, stDebug);
  };
  msg(fmt::sprintf("ValidandoPacotes [sem pontos] - [Veiculo.IdPacote = %.3d] x [IdPacote = %.3d]", v.IDPacote,
                   idPacote));
  const bool replicado = servicos_.VerificarReplicado && servicos_.VerificarReplicado(v.NumeroSerie);
  bool emSequencia;
  int32_t recebido = idPacote;
  if (idPacote != -1 && !replicado) {
    // The steps accepted are 127 to 1, 255 to 0 and n to n + 1. The last is not applied while the
    // vehicle holds ConstanteBaixaHistorico, which is no real number to count on from.
    emSequencia = (v.IDPacote == 127 && idPacote == 1) || (v.IDPacote == 255 && idPacote == 0) ||
                  (v.IDPacote != ConstanteBaixaHistorico && idPacote == v.IDPacote + 1);
  } else {
    emSequencia = true;
    // A packet without a number of its own keeps the vehicle's number and just refreshes the other
    // columns.
    if (idPacote == -1) recebido = v.IDPacote;
  }
  if (emSequencia) {
    AbrirTransacao();
    AtualizarPacote(v, recebido, posicao, 0);
  } else if (recebido == v.IDPacote && recebido != ConstanteBaixaHistorico) {
    // The last packet delivered again by the tunnel: already counted, no gap.
    msg(fmt::sprintf("Veiculo.IdPacote[%d] = IdPacote[%d] - Pacote repetido", v.IDPacote, recebido));
  } else if (recebido == ConstanteBaixaHistorico) {
    msg(
        fmt::sprintf("Veiculo.IdPacote[%d] <> IdPacote[%d] - NÃO Pedir Baixa <IdPacote = ConstanteBaixaHistorico> - "
                     "Atualizar Pacote",
                     v.IDPacote, recebido));
    AtualizarPacote(v, ConstanteBaixaHistorico, posicao, 0);
  } else {
    msg(fmt::sprintf("Veiculo.IdPacote[%d] <> IdPacote[%d] - Pedir Baixa", v.IDPacote, recebido));
    GerarBaixaHistorico(v, dispositivo, "Baixa Histórico - ValidarPacoteDispositivo", 0, posicao, tecnologia);
  }
  msg(fmt::sprintf("Liberando Validação(%s - %d)", v.NumeroSerie, recebido));
}

// Builds the "BHR" request, which asks from the date of the vehicle's last stored point. Returns
// false if no service is set or the service did not take it.
bool TProcessarHistorico::ProcessarComando(TVeiculoBaixaHistoricoLog& v, const std::string& descricao,
                                           const std::string& tecnologia, const std::string& dispositivo) {
  if (!servicos_.ProcessarComando) return false;
  DBDispositivos_Intf::TEnvioComandos c;
  c.CodigoDispositivo = v.CodigoDispositivo;
  c.CodigoVeiculo = v.CodigoVeiculo;
  c.TunelOrigem = "00";
  c.CodigoTipoDispositivo = v.CodigoTipoDispositivo;
  c.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
  c.CRC = v.CgVeiculoCrc;
  c.TipoComando = "BHR";
  c.Descricao = descricao;
  c.IdentificadorTecnologia = tecnologia;
  c.IdentificadorDispositivo = dispositivo;
  c.NumeroSerie = v.NumeroSerie;
  c.Ultima_DataHora = v.DataHoraBaixaHistorico;
  c.UltimoSerial = 0;
  return servicos_.ProcessarComando(c);
}

// Asks the unit for missing history and sets the vehicle's number to ConstanteBaixaHistorico.
// Errors other than a lost connection are logged and not passed on, so the packet that showed the
// gap can still be concluded.
void TProcessarHistorico::GerarBaixaHistorico(TVeiculoBaixaHistoricoLog& v, const std::string& dispositivo,
                                              const std::string& motivo, TDateTime recebido,
                                              const TLocalizacaoZORO* posicao, const std::string& tecnologia) {
  auto& logV = LogVeiculo(v);
  auto msg = [&](const std::string& t, TLogLevel nivel = stDebug) {
    logV.Adicionar(fmt::sprintf("GerarBaixaHistorico [%s]:  %s", v.NumeroSerie, t), false, {}, nivel);
  };
  try {
    msg("Iniciando");
    // Data older than what is already stored is no reason for a download, unless the vehicle has
    // no known packet number.
    if (v.DataHoraBaixaHistorico > recebido && v.IDPacote != ConstanteBaixaHistorico) {
      msg(
          fmt::sprintf(" * * * * * Comando não gerado devido Histórico recebido [%s] ser anterior ao último histórico "
                       "conhecido [%s]",
                       Texto(recebido), Texto(v.DataHoraBaixaHistorico)));
    } else if (servicos_.InserirComandoHistorico && !servicos_.InserirComandoHistorico()) {
      msg(" * * * * * Comando não gerado devido configuração do DBDispositivos para não gerar comando de baixa de "
          "histórico");
    } else {
      msg("DataHistorico: " + Texto(v.DataHoraBaixaHistorico) + " | Mensagem: " + motivo + " | TemLog: T");
      // Without a command-building worker (gone, and not made again yet) the request is not
      // taken: the silence watch keeps its time and asks again at its next look.
      if (ProcessarComando(v, motivo, tecnologia, dispositivo))
        v.DataHoraUltimaInformacao = ProximaVerificacao();
      else
        msg(" * * * * * Comando não gerado devido não encontrar Thread para gerar");
    }
    // Skipped if the number is already the constant, as the row would not change in that respect.
    // With 0 points the last history date stays, and the download relies on it.
    if (posicao && v.IDPacote != ConstanteBaixaHistorico) {
      msg("| -> AtualizaPacote [Veiculo.IDPacote]");
      AbrirTransacao();
      AtualizarPacote(v, ConstanteBaixaHistorico, posicao, 0);
    }
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    // Starts the silence period again from now, so the watch does not repeat the failing request
    // at its next look.
    v.DataHoraUltimaInformacao = Agora();
    LogProcessador().AdicionarErroCritico(&e, "GerarBaixaHistorico", false);
    LogPrincipal().AdicionarErroCritico(&e, "GerarBaixaHistorico", false);
    logV.AdicionarErroCritico(&e, "GerarBaixaHistorico", false);
  }
}

// Handles the requests queued by AdicionarComandoPendente: hands each to the command builder and
// resets its vehicle's packet number.
void TProcessarHistorico::ProcessarComandosPendentes() {
  std::vector<TSolicitacaoBaixaHist> local;
  {
    std::lock_guard g(scListaComandos_);
    // Swapping empties the shared list in one step, so the lock is not held during the database
    // work. Requests that arrive meanwhile wait for the next cycle.
    local.swap(listaComandosPendentes_);
  }
  auto& log = LogProcessador();
  if (servicos_.InserirComandoHistorico && !servicos_.InserirComandoHistorico()) {
    log.Adicionar(
        " * * * * * ProcessarComandosPendentes -> Comando não gerado devido configuração do DBDispositivos "
        "para não gerar comando de baixa de histórico",
        false, {}, stError);
    // The list was already taken, so with commands switched off these requests are dropped and not
    // kept for later.
    return;
  }
  for (auto& s : local) {
    log.AdicionarFmt("[%s] Buscar Veiculo", false, stDebug, s.NumeroSerie);
    auto* v = BuscarVeiculo(s.NumeroSerie);
    if (!v) {
      log.AdicionarFmt("[%s] ProcessarComandosPendentes.Veículo não identificado", false, stError, s.NumeroSerie);
      continue;
    }
    auto& logV = LogVeiculo(*v);
    // Whether a command-building worker took the request is known once it was handed over; a
    // failure of the hand-over is dealt with below, inside the vehicle's block.
    bool temWorker = false;
    std::exception_ptr falha;
    try {
      temWorker = ProcessarComando(*v, s.Descricao, s.IdentificadorTecnologia, s.IdentificadorDispositivo);
    } catch (...) {
      falha = std::current_exception();
    }
    logV.InicioProcedimento("ProcessarComandosPendentes [" + s.NumeroSerie +
                                "]. Solicitado Gerar Comando Baixa Histórico [\"" + s.Descricao +
                                "\"]: " + TF(temWorker),
                            false, true, stDebug);
    try {
      if (falha) std::rethrow_exception(falha);
      // Makes AtualizarPacote ignore the odometer of the given position and leave the vehicle's
      // own value as it is.
      v->HodometroDoDispositivo = false;
      logV.AdicionarFmt("Informar AtualizarPacote Hod[%d] AtualizarHod[%s]", false, stDebug,
                        s.UltimaPosicaoConhecida ? s.UltimaPosicaoConhecida->Hodometro : 0, "F");
      // Its own committed transaction: the packets of the cycle come after it.
      AbrirTransacao();
      // No packet is being processed yet, so writes are not kept back and the row is written
      // before the commit that follows.
      AtualizarPacote(*v, ConstanteBaixaHistorico, s.UltimaPosicaoConhecida.get(), 0);
      Transacao().Commit();
      v->DataHoraUltimaInformacao = ProximaVerificacao();
    } catch (const std::exception& e) {
      if (ErroDeConexao(e)) throw;
      // Only this request's work is lost, as the ones before it were committed separately; the
      // loop goes on with the next.
      ReverterTransacao(&Transacao());
      logV.AdicionarErroCritico(&e, "ProcessarComandosPendentes", false);
    }
    logV.TerminoProcedimento(false);
  }
}

// Asks for history of the watched vehicles that have been silent too long. It works on a copy of
// the list, so the lock is not held while commands are built.
void TProcessarHistorico::VerificarBaixasAtrasadas() {
  const bool depuracao = servicos_.ModoDepuracao && servicos_.ModoDepuracao();
  const double limite = depuracao ? 1 : kMinutosSilencio;
  std::vector<TVeiculoBaixaHistoricoLog*> controle;
  {
    std::lock_guard g(scListaControle_);
    controle = listaControle_;
  }
  const TDateTime agora = Agora();
  for (size_t i = 0; i < controle.size() && !getTerminated(); ++i) {
    auto* v = controle[i];
    try {
      if (v->IdentificadorTipoDispositivo.empty()) continue;
      // The small addition makes up for fractions of a day that do not come out exact:
      // 149.9999999999 minutes count as 150 and not as 149.
      const double minutos = std::floor(std::abs(agora - v->DataHoraUltimaInformacao) * 1440.0 + 1e-9);
      // The vehicle's own date is passed as the received one, so the check for older data in
      // GerarBaixaHistorico does not stop the request. Without a position the packet number is
      // left alone.
      if (minutos >= limite)
        GerarBaixaHistorico(*v, "00", "Baixa Histórico - Timeout", v->DataHoraBaixaHistorico, nullptr, "10");
    } catch (const std::exception& e) {
      if (ErroDeConexao(e)) throw;
      LogPrincipal().AdicionarErroCritico(&e,
                                          fmt::sprintf("VerificarBaixasAtrasadas.Verificando %d de %d",
                                                       static_cast<int>(i) + 1, static_cast<int>(controle.size())),
                                          false);
    }
  }
  TProcessar::VerificarBaixasAtrasadas();
}

// Passes a committed packet's points on to the bus, if it is switched on. Called by ConcluirCiclo
// after the commit, with the list completed by InserirPontos.
void TProcessarHistorico::NotificarBus(TVeiculoBaixaHistoricoLog& v, bool aceito,
                                       const ListaPontosBaixaHistorico& pontos) {
  if (!servicos_.ServidorTramixLigado || !servicos_.ServidorTramixLigado()) return;
  auto& logV = LogVeiculo(v);
  auto msg = [&](const std::string& t) {
    logV.Adicionar(fmt::sprintf("[%s] NotificarBus: %s", v.NumeroSerie, t), false, {}, stDebug);
  };
  try {
    msg("Tentar enviar histórico ChannelBus");
    // A packet that stored no points is not passed on while the vehicle's number is
    // ConstanteBaixaHistorico.
    if (v.IDPacote == ConstanteBaixaHistorico && !aceito) return;
    msg("Verificar ThreadBus");
    v.UltimoPeriodicoConhecido.Ignicao = TF(v.Ignicao);
    TInfoVeiculo info{v.CodigoVeiculo, v.CodigoDispositivo, v.CodigoEmpresa, v.NumeroSerie};
    if (servicos_.RecebeHistorico && servicos_.RecebeHistorico(info, pontos, v.UltimoPeriodicoConhecido))
      msg(fmt::sprintf("Enviado Lista ChannelBus: %.2d Pontos", pontos.GetCount()));
    else
      msg("Não foi possível enviar pontos para ServidorBus - Thread não iniciada");
  } catch (const std::exception& e) {
    // Logged and not passed on: the points are already committed, and an error leaving here would
    // make ConcluirCiclo return packets that are stored.
    logV.AdicionarErroCritico(&e, "NotificarBus", false);
    LogProcessador().AdicionarErroCritico(&e, "NotificarBus", false);
    LogPrincipal().AdicionarErroCritico(&e, "NotificarBus", false);
  }
}

}  // namespace hist
