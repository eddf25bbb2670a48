/*
 * Stores vehicle alarms in ALARMES_TEMPOREAL through two workers, and gives the registry its part
 * for alarm and message workers. Callers push work into ListaEventos under SecaoCritica; Processar
 * swaps the list out, writes with the lock released, and puts uncommitted work back ahead of the
 * queue. The first worker inserts single events. The second takes whole downloads: it checks the
 * packet sequence against its vehicle list, converts driver, odometer and dynamic values, writes
 * rows in blocks, and asks for a new download when a packet is missing. Its vehicle records change
 * before the commit, so undo copies accompany each open transaction.
 */
#include "servidores/dbdispositivos/uProcessarAlarmes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/DBDispositivos_Intf/ArvoreAlarmes.h"
#include "plataforma/base/texto.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarMensagens.h"

namespace dbd {

using namespace plataforma::bd;

namespace {

// Called after a commit, so that the rows are visible to other transactions when the flag goes up.
// Without a data module it does nothing.
void SinalizarAlarmesNovos() {
  if (auto* dm = dmPrincipal()) dm->AlarmesNovos = true;
}

bool Replicado(const std::string& numeroSerie) {
  auto* dm = dmPrincipal();
  return dm && dm->VerificarReplicado(numeroSerie);
}

// A time cut to the whole second (the database keeps tenths of milliseconds).
int64_t Segundos(TDateTime d) { return static_cast<int64_t>(std::floor(d * 86400.0 + 1e-6)); }

// Changes only the letters A to Z and leaves the other bytes as they are. Both Adicionar and
// Buscar of the event tree use it, so a technology is found whatever the case of its identifier.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// An empty result keeps text that is not a whole number apart from a real 0, a difference the
// odometer and event code paths depend on.
std::optional<int64_t> Inteiro(const std::string& texto) {
  long long v = 0;
  if (!plataforma::LerInteiro(texto, v)) return std::nullopt;
  return static_cast<int64_t>(v);
}

// Size of the next block of a statement of at most `maximo` rows: full blocks, then 16, 4 and 1,
// so that few statement shapes get prepared.
int TamanhoBloco(size_t restantes, int maximo) {
  // With a maximum of 32, 55 rows go as 32, 16, 4, 1, 1 and 1, and the statements for those sizes
  // are reused later. No rows left would still give 1, so the callers' loops must stop at zero.
  const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(maximo), restantes));
  return n >= maximo ? maximo : n >= 16 ? 16 : n >= 4 ? 4 : 1;
}

// Columns a version-2 alarm writes (DIRECAO and INFORMACAO_ADICIONAL stay null).
constexpr int kCamposAlarme = 18;
// The order here is the order of the indexes p[0] to p[17] in GravarAlarmes and of the types in
// kTiposAlarme. A new column has to be added to all three, and kCamposAlarme raised.
// HODOMETRO_SOBRA is at 17, apart from its HODOMETRO at 12.
constexpr const char* kColunasAlarme[kCamposAlarme] = {"CODIGO",
                                                       "IDENTIFICADOR_TECNOLOGIA",
                                                       "IDENTIFICADOR_EVENTO",
                                                       "IDENTIFICADOR_DISPOSITIVO",
                                                       "NUMERO_SERIE",
                                                       "DATAHORA",
                                                       "DATAHORA_GMT",
                                                       "LONGITUDE",
                                                       "LATITUDE",
                                                       "VELOCIDADE",
                                                       "SINALGPS",
                                                       "MOTORISTA",
                                                       "HODOMETRO",
                                                       "HODOMETRO_BK",
                                                       "HORIMETRO",
                                                       "SINCRONIZADOR_EVENTO",
                                                       "TEMPO_VALIDACAO",
                                                       "HODOMETRO_SOBRA"};
constexpr const char* kTiposAlarme[kCamposAlarme] = {
    "BIGINT",    "VARCHAR(10)", "VARCHAR(10)", "VARCHAR(10)", "VARCHAR(64)",      "TIMESTAMP",
    "TIMESTAMP", "INTEGER",     "INTEGER",     "INTEGER",     "INTEGER",          "VARCHAR(64)",
    "INTEGER",   "INTEGER",     "INTEGER",     "INTEGER",     "DOUBLE PRECISION", "INTEGER"};
constexpr int kCamposTexto = 2;
constexpr const char* kColunasTexto[kCamposTexto] = {"CODIGO_ALARMES_TEMPOREAL", "INFORMACAO"};
constexpr const char* kTiposTexto[kCamposTexto] = {"BIGINT", "VARCHAR(250)"};

// n rows into `tabela` in one round trip: a plain insert for one row, an EXECUTE BLOCK for more
// (parameters C<column>_<row>).
std::string SqlInsercao(const char* tabela, const char* const* colunas, const char* const* tipos, int campos, int n) {
  std::string lista;
  for (int c = 0; c < campos; ++c) lista += fmt::format("{}{}", c ? ", " : "", colunas[c]);
  auto valores = [&](int r) {
    std::string v;
    for (int c = 0; c < campos; ++c) v += fmt::format("{}:C{}_{}", c ? ", " : "", c, r);
    return v;
  };
  // For two rows of two columns the parameters are C0_0, C1_0, C0_1 and C1_1, the column first and
  // then the row. The block form must declare a type for each input parameter, which is why the
  // types are passed in; the plain insert does not use them.
  if (n == 1) return fmt::format("INSERT INTO {} ({}) VALUES ({})", tabela, lista, valores(0));
  std::string cab = "EXECUTE BLOCK (", corpo;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < campos; ++c)
      cab += fmt::format("{}C{}_{} {} = :C{}_{}", (r || c) ? ", " : "", c, r, tipos[c], c, r);
    corpo += fmt::format("INSERT INTO {} ({}) VALUES ({});\n", tabela, lista, valores(r));
  }
  return cab + ") AS BEGIN\n" + corpo + "END";
}

// CarregarVeiculos reads these columns by position. The inner join on DISPOSITIVOS_INFO_ALARMES
// leaves out a unit without a row there, while the CAN counters and the calibration come through
// left joins and may be null.
constexpr const char* kSqlVeiculos =
    "SELECT D.NUMERO_SERIE, VD.CODIGODISPOSITIVO, VD.CODIGOVEICULO, DIA.ULTIMO_PACOTE_ALARME, "
    "DIA.DATAHORA_ULTIMO_PACOTE_ALARME AS MAIOR_DATA, DIA_CAN.ULTIMO_PACOTE_ALARME AS ULTIMO_PACOTE_ALARME_CAN, "
    "DIA_CAN.DATAHORA_ULTIMO_PACOTE_ALARME AS MAIOR_DATA_CAN, D.VERSAO_FW, D.VERSAO_HW, D.VERSAO_FW_KEY, "
    "D.HODOMETROCALIBRADO, CAST(VCG.VALOR AS NUMERIC(15, 3)) / 256 AS FATORCALIBRAGEM, "
    "(SELECT FIRST 1 VH.HODOMETRO FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = VD.CODIGOVEICULO "
    "ORDER BY VH.DATAHORA DESC) AS HODOMETRO, "
    "(SELECT FIRST 1 VH.PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = VD.CODIGOVEICULO "
    "ORDER BY VH.DATAHORA DESC) AS PULSOS_ACUMULADOS "
    "FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "JOIN DISPOSITIVOS_INFO_ALARMES DIA ON DIA.CODIGODISPOSITIVO = D.CODIGO "
    "LEFT JOIN DISPOSITIVOS_INFO_ALARMESCAN DIA_CAN ON DIA_CAN.CODIGODISPOSITIVO = D.CODIGO "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
    "JOIN TIPOS_DISPOSITIVOS_CG TDCG ON TDCG.CODIGOTIPO_DISPOSITIVO = TD.CODIGO AND TDCG.IDENTIFICAO = '$51' "
    "JOIN CG_GERAL CG ON CG.CODIGO = V.CODIGO_GRUPO_CG AND CG.APAGADO = 'F' "
    "LEFT JOIN VEICULOS_CG VCG ON VCG.CODIGO_VEICULO = VD.CODIGOVEICULO AND VCG.CODIGO_CG_DISPOSITIVO = TDCG.CODIGO "
    "AND VCG.ATIVO = 'T' "
    "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE";

// Rows of one technology need not come together: the tree merges them (TArvoreEventos).
constexpr const char* kSqlTecnologias =
    "SELECT DISTINCT T.IDENTIFICADOR AS TECNOLOGIA, TD.IDENTIFICADOR AS DISPOSITIVO, DE.IDENTIFICADOR AS EVENTO, "
    "DEP.POSICAO, DEP.TEMPO_VALIDACAO, DEP.ESCALA "
    "FROM TECNOLOGIAS T "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGOTECNOLOGIA = T.CODIGO AND TD.APAGADO = 'F' "
    "JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGOTIPODISPOSITIVO = TD.CODIGO AND DE.APAGADO = 'F' "
    "JOIN DISPOSITIVOS_EVENTOS_PARAM DEP ON DEP.CODIGODISPOSITIVOEVENTOS = DE.CODIGO AND DEP.APAGADO = 'F' "
    "WHERE T.APAGADO = 'F' ORDER BY 1, 2, 3, 4";

}  // namespace

// ------------------------------------------------------------------------------------------------
// Version 1

TProcessarAlarmes::TProcessarAlarmes(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarAlarmes", std::move(contexto), tempoEspera) {}

TProcessarAlarmes::~TProcessarAlarmes() { EncerrarThread(); }

void TProcessarAlarmes::AdicionarEvento(const std::string& numeroSerie, const std::string& tecnologia,
                                        const std::string& informacaoAdicional,
                                        const DBDispositivos_Intf::TLocalizacaoZORO& p,
                                        const std::string& identificadorEvento,
                                        const std::string& identificadorDispositivo, std::shared_ptr<void> conclusao) {
  TEventoRecebido e;
  e.NumeroSerie = numeroSerie;
  e.Tecnologia = tecnologia;
  e.InformacaoAdicional = informacaoAdicional;
  e.IdentificadorEvento = identificadorEvento;
  e.IdentificadorDispositivo = identificadorDispositivo;
  e.DataHora = p.DataHora;
  e.Direcao = p.Direcao;
  e.Latitude = p.Latitude;
  e.Longitude = p.Longitude;
  e.Velocidade = p.Velocidade;
  e.SinalGPS = p.SinalGPS;
  e.Conclusao = std::move(conclusao);
  {
    // The queue and its published count change under one lock, so the count matches the list at
    // each change. The completion token moves in with the event and lives as long as the event
    // does.
    std::lock_guard g(SecaoCritica);
    ListaEventos.push_back(std::move(e));
    QtdeNaFila = static_cast<int>(ListaEventos.size());
  }
  // The first event ends the unlimited wait: from then on the worker looks once a second.
  if (TempoEspera() > 1000) {
    SetTempoEspera(1000);
    // The worker may be asleep on the old unlimited wait, and it reads the new time only when its
    // next wait begins, so it has to be woken once.
    Acordar();
  }
}

void TProcessarAlarmes::Processar() {
  std::vector<TEventoRecebido> local;
  {
    std::lock_guard g(SecaoCritica);
    // The swap takes the whole queue at once and leaves an empty list, so callers can go on adding
    // events while the database is being written.
    local.swap(ListaEventos);
    QtdeNaFila = 0;
  }
  if (local.empty()) return;
  auto& log = LogProcessador();
  auto etapa = [&](const char* s) { log.AdicionarFmt("TProcessarAlarmes.Processar - %s", false, stDebug, s); };
  std::string passo = "Abrindo Transação";
  bool inseriu = false;
  size_t confirmados = 0;  // events committed (retaining) so far
  size_t i = 0;
  try {
    etapa(passo.c_str());
    AbrirTransacao();
    passo = "CriarComando";
    // The statement is prepared once and kept for later cycles. The duplicate test uses IS NOT
    // DISTINCT FROM for the identifiers because two nulls are not equal under "=", and such an
    // event would be inserted again.
    if (!insercao_)
      insercao_ = std::make_unique<TComando>(
          Transacao(),
          // The same event delivered again (the unit's frame sent twice on its way) is the row
          // already there: same unit, device, event and time.
          "INSERT INTO ALARMES_TEMPOREAL (CODIGO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_EVENTO, "
          "IDENTIFICADOR_DISPOSITIVO, NUMERO_SERIE, DATAHORA, LONGITUDE, LATITUDE, VELOCIDADE, SINALGPS, DIRECAO, "
          "INFORMACAO_ADICIONAL, MOTORISTA, HODOMETRO, HORIMETRO) SELECT NEXT VALUE FOR GEN_ALARMES_TEMPOREAL, "
          "CAST(:IDENTIFICADOR_TECNOLOGIA AS VARCHAR(10)), CAST(:IDENTIFICADOR_EVENTO AS VARCHAR(10)), "
          "CAST(:IDENTIFICADOR_DISPOSITIVO AS VARCHAR(10)), CAST(:NUMERO_SERIE AS VARCHAR(64)), CAST(:DATAHORA AS "
          "TIMESTAMP), CAST(:LONGITUDE AS INTEGER), CAST(:LATITUDE AS INTEGER), CAST(:VELOCIDADE AS INTEGER), "
          "CAST(:SINALGPS AS INTEGER), CAST(:DIRECAO AS INTEGER), CAST(:INFORMACAO_ADICIONAL AS VARCHAR(1250)), "
          "CAST(:MOTORISTA AS VARCHAR(64)), CAST(:HODOMETRO AS INTEGER), CAST(:HORIMETRO AS INTEGER) FROM "
          "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM ALARMES_TEMPOREAL A WHERE A.NUMERO_SERIE = :NUMERO_SERIE "
          "AND A.DATAHORA = :DATAHORA AND A.IDENTIFICADOR_EVENTO IS NOT DISTINCT FROM :IDENTIFICADOR_EVENTO AND "
          "A.IDENTIFICADOR_DISPOSITIVO IS NOT DISTINCT FROM :IDENTIFICADOR_DISPOSITIVO AND "
          "A.IDENTIFICADOR_TECNOLOGIA IS NOT DISTINCT FROM :IDENTIFICADOR_TECNOLOGIA)");
    for (; i < local.size(); ++i) {
      QtdeEmProcessamento = static_cast<int>(local.size() - i);
      const auto& e = local[i];
      passo = "Parametrizar";
      // The clearing matters for INFORMACAO_ADICIONAL, which is set only when there is text:
      // without it, the text of an earlier event would be stored with this one.
      insercao_->LimparParametros();
      insercao_->SetString("IDENTIFICADOR_TECNOLOGIA", e.Tecnologia);
      insercao_->SetString("IDENTIFICADOR_EVENTO", e.IdentificadorEvento);
      insercao_->SetString("IDENTIFICADOR_DISPOSITIVO", e.IdentificadorDispositivo);
      insercao_->SetString("NUMERO_SERIE", e.NumeroSerie);
      insercao_->SetDateTime("DATAHORA", e.DataHora);
      insercao_->SetInteger("LONGITUDE", e.Longitude);
      insercao_->SetInteger("LATITUDE", e.Latitude);
      insercao_->SetInteger("VELOCIDADE", e.Velocidade);
      insercao_->SetInteger("SINALGPS", e.SinalGPS);
      insercao_->SetInteger("DIRECAO", e.Direcao);
      if (!e.InformacaoAdicional.empty()) insercao_->SetString("INFORMACAO_ADICIONAL", e.InformacaoAdicional);
      passo = "ExecutarComando";
      insercao_->Executar();
      inseriu = true;
      // The first partial commit comes at index 500 and covers 501 events, the next at index 1000.
      // The retaining form keeps the transaction going, so the prepared statement can be used for
      // the rest.
      if (i > 0 && i % 500 == 0) {
        passo = "CommitRetaining";
        Transacao().CommitRetaining();
        confirmados = i + 1;
      }
    }
    passo = "Commit";
    Transacao().Commit();
    // Counts the events dealt with, including those whose row was already in the table.
    gravados_ += local.size();
  } catch (const std::exception& ex) {
    ReverterTransacao(&Transacao());
    QtdeEmProcessamento = 0;
    gravados_ += confirmados;
    // What was not committed goes back ahead of the queue, unacknowledged; an event the table
    // refuses is refused for good (logged, its message done), so that it does not block the rest.
    const bool conexao = ErroDeConexao(ex);
    // With 501 events committed and a failure at index 700, event 700 is dropped and the others
    // from 501 on go back to the queue. When the final commit fails, the index equals the list
    // size, so no single event is blamed and none is dropped.
    if (!conexao && i >= confirmados && i < local.size()) local.erase(local.begin() + static_cast<std::ptrdiff_t>(i));
    {
      std::lock_guard g(SecaoCritica);
      DevolverAFrente(ListaEventos, local, confirmados);
      QtdeNaFila = static_cast<int>(ListaEventos.size());
    }
    if (inseriu && confirmados > 0) SinalizarAlarmesNovos();
    // A connection error goes up to Execute, which reconnects before the next cycle. Other errors
    // end here: they are logged and the worker is woken to retry what went back at once.
    if (conexao) throw;
    RegistrarErro(passo, ex);
    Acordar();
    return;
  }
  QtdeEmProcessamento = 0;
  if (inseriu) {
    etapa("ProcessarAlarmesNovos");
    SinalizarAlarmesNovos();
  }
}

// ------------------------------------------------------------------------------------------------
// Pieces of version 2

TEventosRecebidosV2 CopiarBaixaAlarmes(const std::string& numeroSerie, const std::string& tecnologia, bool tipoBaixa,
                                       const DBDispositivos_Intf::Lista_AlarmesV2& alarmes,
                                       const std::string& identificadorDispositivo) {
  // Makes a full copy, so the download can wait in the queue after the received message is gone.
  // The order of the alarms is kept, because ProcessarBaixa tests the sequence with the first one
  // and takes the new counter from the last one it stores.
  TEventosRecebidosV2 b;
  b.NumeroSerie = numeroSerie;
  b.Tecnologia = tecnologia;
  b.TipoBaixa = tipoBaixa;
  b.IdentificadorDispositivo = identificadorDispositivo;
  b.Alarmes.reserve(static_cast<size_t>(alarmes.GetCount()));
  for (int i = 0; i < alarmes.GetCount(); ++i) {
    const auto* a = alarmes.GetItems(i);
    // Null entries are skipped, so the copy may hold fewer alarms than GetCount reports.
    if (!a) continue;
    TAlarmeV2 c;
    c.DataHora = a->DataHora;
    c.DataHoraGMT = a->DataHoraGMT;
    c.Evento = a->Evento;
    c.Hodometro = a->Hodometro;
    c.Horimetro = a->Horimetro;
    c.Motorista = a->Motorista;
    c.Latitude = a->Latitude;
    c.Longitude = a->Longitude;
    c.Precisao_GPS = a->Precisao_GPS;
    c.Serial_Sincronizacao = a->Serial_Sincronizacao;
    c.Sincronizador_Evento = a->Sincronizador_Evento;
    c.Velocidade = a->Velocidade;
    const auto& din = a->GetInformacoes_Dinamicas();
    c.Informacoes_Dinamicas.reserve(static_cast<size_t>(din.GetCount()));
    for (int k = 0; k < din.GetCount(); ++k) c.Informacoes_Dinamicas.push_back(din.GetItems(k));
    b.Alarmes.push_back(std::move(c));
  }
  return b;
}

THodometroConvertido ConverterHodometro(const TVeiculoAlarme& v, int64_t leitura) {
  THodometroConvertido r;
  // A calibrated unit's reading is taken as it is, and no raw copy is kept. Both spellings are
  // accepted because the callers pass the column's text, or a "T" or "F" of their own.
  if (v.Calibracao_HodometroCalibrado == "T" || v.Calibracao_HodometroCalibrado == "1") {
    r.Metros = leitura;
  } else {
    // Example: reading 6005, 1000 accumulated pulses, factor 10 and base odometer 50 give 5005 /
    // 10 + 50 = 550.5, which is 550500 in Metros. A factor of zero or less would make the division
    // meaningless, so SemFator is set instead and only the raw reading is of use.
    if (v.Calibracao_FatorCalibragem > 0)
      r.Metros = static_cast<int64_t>(
          std::trunc(((static_cast<double>(leitura) - static_cast<double>(v.Calibracao_PulsosAcumulados)) /
                          v.Calibracao_FatorCalibragem +
                      static_cast<double>(v.Calibracao_Hodometro)) *
                     1000.0));
    else
      r.SemFator = true;
    r.TemBK = true;
    r.BK = leitura;
  }
  // 550500 splits into 550 and a remainder of 500. Both parts are stored, so the precision lost in
  // the whole number is not lost in the table.
  r.Hodometro = r.Metros / 1000;
  r.Sobra = r.Metros % 1000;
  return r;
}

bool PacoteEmSequencia(int32_t armazenado, int32_t primeiro) {
  // A negative value means that no packet is on record, so no download counts as the next one and
  // the caller asks for a new one unless the processing is forced.
  if (armazenado < 0) return false;
  // The counter goes from 65535 back to 1. The subtraction below would give -65534 for that step
  // and refuse it, so it needs a test of its own. In the ordinary case, with 40 stored, 40 and 41
  // are accepted while 39 and 42 are not.
  if (armazenado == 65535 && primeiro == 1) return true;
  // The same packet again or the next one; anything older or further on wraps to a large number.
  return static_cast<uint32_t>(static_cast<int64_t>(primeiro) - armazenado) < 2;
}

bool TArvoreEventos::Adicionar(const std::string& tecnologia, const std::string& dispositivo, const std::string& evento,
                               TParametroEvento parametro) {
  // The event code becomes a number, so "07" and "7" share one entry. Text that is not a whole
  // number, or lies outside 32 bits, is refused before the tree is touched.
  const auto numero = Inteiro(evento);
  if (!numero || *numero < std::numeric_limits<int32_t>::min() || *numero > std::numeric_limits<int32_t>::max())
    return false;
  auto& parametros = tecnologias_[Minusculas(tecnologia)][dispositivo][static_cast<int32_t>(*numero)];
  // Inserting at the upper bound keeps the list sorted by Posicao as it grows, and parameters with
  // the same Posicao stay in the order they were added.
  auto pos = std::upper_bound(parametros.begin(), parametros.end(), parametro.Posicao,
                              [](int32_t p, const TParametroEvento& e) { return p < e.Posicao; });
  parametros.insert(pos, parametro);
  return true;
}

const std::vector<TParametroEvento>* TArvoreEventos::Buscar(const std::string& tecnologia,
                                                            const std::string& dispositivo, int32_t evento) const {
  // Looks up with find at each level, so a search creates no empty branches. Null means that the
  // event has no parameters. The pointer leads into the tree itself and must not be kept beyond a
  // reload.
  auto t = tecnologias_.find(Minusculas(tecnologia));
  if (t == tecnologias_.end()) return nullptr;
  auto d = t->second.find(dispositivo);
  if (d == t->second.end()) return nullptr;
  auto e = d->second.find(evento);
  return e == d->second.end() ? nullptr : &e->second;
}

int32_t AplicarParametrosEvento(const TArvoreEventos& arvore, const std::string& tecnologia,
                                const std::string& identificador, TAlarmeV2& alarme, char separador, std::string* log) {
  auto& valores = alarme.Informacoes_Dinamicas;
  if (valores.empty()) return 0;
  const auto* parametros = arvore.Buscar(tecnologia, identificador, alarme.Evento);
  if (!parametros) return 0;
  const bool juntar = log && (alarme.Evento == 54 || alarme.Evento == 55);
  std::string texto;
  if (juntar) texto = fmt::sprintf("[%d]: ", alarme.Evento);
  int32_t tempoValidacao = 0;
  // Values and parameters are paired by their rank in the two lists, not by the number in Posicao:
  // with positions 1 and 3, the second value takes the parameter of position 3. Values beyond the
  // last parameter stay as received.
  for (size_t i = 0; i < valores.size() && i < parametros->size(); ++i) {
    const auto& p = (*parametros)[i];
    if (juntar) texto += fmt::sprintf("Aplicar escala [%03.2f] no Valor [%s]: ", p.Escala, valores[i]);
    double numero = 0;
    // A scale of 1 leaves the text exactly as the unit sent it. Otherwise the number is multiplied
    // and written back into the alarm, so the scaled text is what reaches the table: 12.5 with a
    // scale of 2 becomes 25.
    if (p.Escala != 1.0 && DBDispositivos_Intf::LerReal(valores[i], separador, numero)) {
      const double novo = numero * p.Escala;
      valores[i] = DBDispositivos_Intf::FormatarDuasCasas(novo, separador);
      if (juntar) texto += fmt::sprintf(" Novo valor [%03.2f]", novo);
    } else if (juntar) {
      texto += " Não Aplicado";
    }
    // The time is read from the value after scaling. If several parameters carry the mark, the
    // last one decides, and a text that is no 32-bit whole number gives 0.
    if (p.TempoValidacao) {
      const auto v = Inteiro(valores[i]);
      tempoValidacao = v && *v >= std::numeric_limits<int32_t>::min() && *v <= std::numeric_limits<int32_t>::max()
                           ? static_cast<int32_t>(*v)
                           : 0;
    }
  }
  if (juntar) *log = texto;
  return tempoValidacao;
}

// ------------------------------------------------------------------------------------------------
// Version 2

struct TProcessarAlarmes_V2::TLinhaAlarme {
  int64_t Codigo = 0;
  // These two pointers lead into the download being processed, so a line is valid only while that
  // download lives and its alarm list keeps its size.
  const TEventosRecebidosV2* Baixa = nullptr;
  const TAlarmeV2* Alarme = nullptr;
  std::string Motorista;
  bool TemHodometro = false, TemHorimetro = false;
  THodometroConvertido Hodometro;
  int64_t Horimetro = 0;
  int32_t TempoValidacao = 0;
  size_t PrimeiroTexto = 0, FimTextos = 0;  // its dynamic texts in the download's text list
};

TProcessarAlarmes_V2::TProcessarAlarmes_V2(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarAlarmes_V2", std::move(contexto), tempoEspera) {}

TProcessarAlarmes_V2::~TProcessarAlarmes_V2() { EncerrarThread(); }

// The base opens the connection and must run first. The lists are not read here: the two flags
// make the first Processar load them, where a failure can be retried in the next cycle without
// ending the thread.
void TProcessarAlarmes_V2::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  if (auto* dm = dmPrincipal()) separador_ = dm->SeparadorDecimal();
  RecarregarVeiculos = true;
  RecarregarTecnologias = true;
}

void TProcessarAlarmes_V2::AoPerderConexao() {
  // All these statements belong to the attachment being dropped. Each is made again at its first
  // use on the new one, because the code that uses them tests for an empty pointer.
  blocosAlarmes_.clear();
  blocosTextos_.clear();
  reservaChaves_.reset();
  contadoresAVL_.reset();
  contadoresCAN_.reset();
  falhaHodometro_.reset();
  jaGravados_.reset();
  buscaMotorista_.reset();
}

std::string TProcessarAlarmes_V2::BuscarMotorista(const std::string& cracha, const std::string& prefixo) {
  // A badge longer than the vertical table's text column belongs to no driver.
  if (cracha.size() > 250) return cracha;
  Log(prefixo, "Procurar Motorista - Buscar Motorista");
  // The driver table's layout (application APP_SINOTICO_MOTORISTA, table TB_MOTORISTAS_VERT) gives
  // the vertical table and its badge, registration and deleted fields; the badge is a bound value.
  if (!buscaMotorista_)
    buscaMotorista_ = std::make_unique<TComando>(
        Transacao(),
        "SELECT FIRST 1 M.VALOR_STRING FROM CONFIG_APP CA "
        "JOIN CONFIG_APP_TABELAS CT ON CT.CODIGO_CONFIG_APP = CA.CODIGO AND CT.IDENTIFICADOR = 'TB_MOTORISTAS_VERT' "
        "JOIN CONFIG_APP_TABELAS_CAMPOS CR ON CR.CODIGO_CONFIG_APP_TABELAS = CT.CODIGO AND CR.IDENTIFICADOR = "
        "'CPO_RFID' "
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
  // The kept statement is used again for each badge, so the old value is cleared and the cursor is
  // closed once the one wanted row has been read.
  buscaMotorista_->LimparParametros();
  buscaMotorista_->SetString("CRACHA", cracha);
  buscaMotorista_->Executar();
  std::string matricula;
  if (buscaMotorista_->Proximo()) {
    matricula = buscaMotorista_->Campo(0u).AsString();
    buscaMotorista_->Fechar();
  }
  // When no driver matches, or the driver is marked as deleted, the alarm keeps the badge itself,
  // so who was driving can still be traced.
  if (matricula.empty()) return cracha;
  Log(prefixo, fmt::sprintf("Procurar Motorista - Identificado Motorista. Trocar [%s] para [%s]", cracha, matricula));
  return matricula;
}

void TProcessarAlarmes_V2::DefinirSaidaComandos(std::function<void(const DBDispositivos_Intf::TEnvioComandos&)> s) {
  std::lock_guard g(mSaida_);
  saidaComandos_ = std::move(s);
}

std::optional<TVeiculoAlarme> TProcessarAlarmes_V2::Veiculo(const std::string& numeroSerie) {
  // Hands out a copy taken under the lock, so that a caller on another thread holds no reference
  // into a list that CarregarVeiculos may replace.
  std::lock_guard g(mVeiculos_);
  auto it = indiceVeiculos_.find(numeroSerie);
  if (it == indiceVeiculos_.end()) return std::nullopt;
  return ListaVeiculos[it->second];
}

void TProcessarAlarmes_V2::AdicionarBaixaAlarmes(TEventosRecebidosV2 baixa) {
  // The serial number is copied first because the download is moved into the queue before the log
  // line needs it.
  const std::string ns = baixa.NumeroSerie;
  size_t n;
  {
    std::lock_guard g(SecaoCritica);
    ListaEventos.push_back(std::move(baixa));
    n = ListaEventos.size();
    QtdeNaFila = static_cast<int>(n);
  }
  LogProcessador().AdicionarFmt("InserirComandoAlarmeV2[%s] LISTAEVENTOS.COUNT = %d", false, stDebug, ns,
                                static_cast<int>(n));
  if (TempoEspera() > 1000) SetTempoEspera(1000);
  // A download goes at once: what comes while the worker writes waits for the next step and
  // shares its transaction, so a busy road makes fewer, larger commits.
  Acordar();
}

void TProcessarAlarmes_V2::Log(const std::string& prefixo, const std::string& texto) {
  auto& log = LogProcessador();
  if (log.LogLevel() < stDebug) return;  // the lines of every alarm cost nothing unless asked for
  log.Adicionar(prefixo + "Processar AlarmeV2 - " + texto, false, {}, stDebug);
}

void TProcessarAlarmes_V2::CarregarVeiculos() {
  // The new list and its index are built in local variables and put in place only after the
  // commit, so a failure halfway leaves the records in use as they were.
  std::vector<TVeiculoAlarme> lista;
  std::unordered_map<std::string, size_t> indice;
  std::string passo = "Iniciar Transação";
  auto& log = LogProcessador();
  try {
    AbrirTransacao();
    passo = "Abrir";
    TComando q(Transacao(), kSqlVeiculos);
    q.Executar();
    const bool desenvolvimento = AmbienteDesenvolvimentoAtivo();
    while (q.Proximo()) {
      TVeiculoAlarme v;
      v.NumeroSerie = q.Campo(0u).AsString();
      v.CodigoDispositivo = q.Campo(1u).AsInteger();
      v.CodigoVeiculo = q.Campo(2u).AsInteger();
      // The seven characters after the first must form a number: "A1234567" is tested as 1234567.
      // The length comes first because taking a part from position 1 of an empty text would throw.
      if (v.NumeroSerie.size() < 2 || !Inteiro(v.NumeroSerie.substr(1, 7))) {
        log.AdicionarFmt("CarregarVeiculos [Desconsiderar Veiculo e Dispositivo [%.4d - %.4d] - [%s]]", false, stDebug,
                         v.CodigoVeiculo, v.CodigoDispositivo, v.NumeroSerie);
        continue;
      }
      // A null counter becomes -1, which PacoteEmSequencia never accepts, so the first download of
      // such a unit goes through only when it is forced.
      v.IDPacote = q.Campo(3u).IsNull() ? -1 : q.Campo(3u).AsInteger();
      v.DataHoraBaixaHistorico = q.Campo(4u).IsNull() ? 0 : q.Campo(4u).AsDateTime();
      v.IDPacoteCan = q.Campo(5u).IsNull() ? -1 : q.Campo(5u).AsInteger();
      v.DataHoraBaixaHistoricoCan = q.Campo(6u).IsNull() ? 0 : q.Campo(6u).AsDateTime();
      v.Calibracao_HodometroCalibrado = q.Campo(10u).IsNull() ? "F" : q.Campo(10u).AsString();
      v.Calibracao_FatorCalibragem = q.Campo(11u).IsNull() ? 0 : q.Campo(11u).AsDouble();
      v.Calibracao_Hodometro = q.Campo(12u).IsNull() ? 0 : q.Campo(12u).AsInt64();
      v.Calibracao_PulsosAcumulados = q.Campo(13u).IsNull() ? 0 : q.Campo(13u).AsInt64();
      // The random time ahead spreads the load: a unit that stays silent becomes overdue 151 to
      // 175 minutes after this load, not at the same moment as all the others. In development the
      // time lies a day back, so the first check finds the unit overdue.
      v.DataHoraUltimaInformacao = desenvolvimento ? plataforma::Agora() - 1 : ProximaVerificacao();
      // The late check asks for one kind of download per vehicle, the one with the more recent
      // history. Equal dates, as when both are null, give "12".
      v.IdentificadorTipoDispositivo = v.DataHoraBaixaHistorico > v.DataHoraBaixaHistoricoCan ? "00" : "12";
      log.AdicionarFmt("CarregarVeiculos [Identificar Veiculo e Dispositivo [%.4d - %.4d] - [%s]]", false, stDebug,
                       v.CodigoVeiculo, v.CodigoDispositivo, v.NumeroSerie);
      // The index is taken before the push, so it matches the position the record is about to get.
      // If a serial number comes twice, the first row is the one that downloads find.
      if (!indice.count(v.NumeroSerie)) indice.emplace(v.NumeroSerie, lista.size());
      lista.push_back(std::move(v));
    }
    passo = "Commit";
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (!ErroDeConexao(e)) RegistrarErro("CarregarVeiculos." + passo, e);
    throw;
  }
  std::lock_guard g(mVeiculos_);
  ListaVeiculos = std::move(lista);
  indiceVeiculos_ = std::move(indice);
  qtdeVeiculos_ = ListaVeiculos.size();
  veiculosCarregados_ = true;
}

void TProcessarAlarmes_V2::CarregarTecnologias() {
  TArvoreEventos nova;
  try {
    AbrirTransacao();
    TComando q(Transacao(), kSqlTecnologias);
    q.Executar();
    while (q.Proximo()) {
      TParametroEvento p;
      p.Posicao = q.Campo(3u).IsNull() ? 0 : q.Campo(3u).AsInteger();
      const std::string tv = q.Campo(4u).IsNull() ? std::string() : plataforma::Aparar(q.Campo(4u).AsString());
      double tvNumero = 0;
      // The column may hold "T" or a number, and a number other than zero counts as true. It is
      // read with a point as decimal separator, whatever separator the units' values use.
      p.TempoValidacao = tv == "T" || (DBDispositivos_Intf::LerReal(tv, '.', tvNumero) && tvNumero != 0);
      try {
        // A null scale becomes 1, which AplicarParametrosEvento treats as no change.
        p.Escala = q.Campo(5u).IsNull() ? 1.0 : RazaoTexto(q.Campo(5u).AsString());
      } catch (const std::exception&) {
        p.Escala = 1.0;  // "n:0": a registry slip must not stop every alarm
      }
      nova.Adicionar(q.Campo(0u).AsString(), q.Campo(1u).AsString(), q.Campo(2u).AsString(), p);
    }
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (!ErroDeConexao(e)) RegistrarErro("RecarregarTecnologia", e);
    throw;
  }
  ListaTecnologias = std::move(nova);
}

TProcessarAlarmes_V2::TBloco& TProcessarAlarmes_V2::Bloco(std::unordered_map<int, TBloco>& blocos, int n,
                                                          bool alarmes) {
  // One prepared statement is kept for each block size. Its parameter handles are looked up once
  // and stored row after row, so column 5 of alarm row 2 is at 2 * 18 + 5 = 41, and filling a
  // block needs no search by name.
  auto& b = blocos[n];
  if (!b.Comando) {
    const int campos = alarmes ? kCamposAlarme : kCamposTexto;
    b.Comando = std::make_unique<TComando>(
        Transacao(), alarmes ? SqlInsercao("ALARMES_TEMPOREAL", kColunasAlarme, kTiposAlarme, campos, n)
                             : SqlInsercao("ALARMES_TEMPOREAL_INF_DIN", kColunasTexto, kTiposTexto, campos, n));
    b.Parametros.clear();
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < campos; ++c) b.Parametros.push_back(b.Comando->Parametro(fmt::format("C{}_{}", c, r)));
  }
  return b;
}

void TProcessarAlarmes_V2::GravarAlarmes(const TLinhaAlarme* linhas, size_t total) {
  for (size_t i = 0; i < total;) {
    const int n = TamanhoBloco(total - i, kAlarmesPorBloco);
    TBloco& b = Bloco(blocosAlarmes_, n, true);
    TComando& c = *b.Comando;
    for (int r = 0; r < n; ++r) {
      const TLinhaAlarme& l = linhas[i + static_cast<size_t>(r)];
      const TAlarmeV2& a = *l.Alarme;
      const TParametro* p = &b.Parametros[static_cast<size_t>(r) * kCamposAlarme];
      c.SetInt64(p[0], l.Codigo);
      c.SetString(p[1], l.Baixa->Tecnologia);
      c.SetString(p[2], fmt::sprintf("%0.2d", a.Evento));
      c.SetString(p[3], l.Baixa->IdentificadorDispositivo);
      c.SetString(p[4], l.Baixa->NumeroSerie);
      c.SetDateTime(p[5], a.DataHora);
      c.SetDateTime(p[6], a.DataHoraGMT);
      c.SetInteger(p[7], a.Longitude);
      c.SetInteger(p[8], a.Latitude);
      c.SetInteger(p[9], a.Velocidade);
      c.SetInteger(p[10], a.Precisao_GPS);
      // Each optional column is either set or nulled on every row: the block's statement is used
      // again without clearing, and a column left alone would carry the value of an earlier block.
      if (l.Motorista.empty())
        c.SetNull(p[11]);
      else
        c.SetString(p[11], l.Motorista);
      if (l.TemHodometro) {
        c.SetInt64(p[12], l.Hodometro.Hodometro);
        c.SetInt64(p[17], l.Hodometro.Sobra);
      } else {
        c.SetNull(p[12]);
        c.SetNull(p[17]);
      }
      if (l.TemHodometro && l.Hodometro.TemBK)
        c.SetInt64(p[13], l.Hodometro.BK);
      else
        c.SetNull(p[13]);
      if (l.TemHorimetro)
        c.SetInt64(p[14], l.Horimetro);
      else
        c.SetNull(p[14]);
      c.SetInteger(p[15], a.Sincronizador_Evento);
      c.SetInteger(p[16], l.TempoValidacao);
    }
    c.Executar();
    i += static_cast<size_t>(n);
  }
}

void TProcessarAlarmes_V2::GravarTextos(const std::pair<int64_t, const std::string*>* textos, size_t total) {
  for (size_t i = 0; i < total;) {
    const int n = TamanhoBloco(total - i, kTextosPorBloco);
    TBloco& b = Bloco(blocosTextos_, n, false);
    for (int r = 0; r < n; ++r) {
      const auto& t = textos[i + static_cast<size_t>(r)];
      // Two handles per row: the alarm's code and its text. The alarm rows of the same lot are
      // written before this call, so the code refers to a row that exists in the transaction.
      b.Comando->SetInt64(b.Parametros[static_cast<size_t>(r) * 2], t.first);
      b.Comando->SetString(b.Parametros[static_cast<size_t>(r) * 2 + 1], *t.second);
    }
    b.Comando->Executar();
    i += static_cast<size_t>(n);
  }
}

void TProcessarAlarmes_V2::InserirComandoBaixaAlarmes(TVeiculoAlarme& v, std::string descricao,
                                                      std::string identificador, const std::string& tecnologia) {
  if (descricao.empty()) descricao = "Baixa Alarmes";
  if (identificador.empty()) identificador = v.IdentificadorTipoDispositivo;
  const bool avl = identificador == "00";
  DBDispositivos_Intf::TEnvioComandos c;
  c.CodigoDispositivo = v.CodigoDispositivo;
  c.CodigoVeiculo = v.CodigoVeiculo;
  c.TunelOrigem = "00";
  c.TipoComando = "BAL";
  c.Descricao = descricao;
  c.IdentificadorTecnologia = tecnologia;
  c.IdentificadorDispositivo = identificador;
  c.NumeroSerie = v.NumeroSerie;
  // The command carries the last stored time and serial of the channel asked for. "00" takes the
  // unit's own counters and any other identifier takes the CAN ones.
  c.Ultima_DataHora = avl ? v.DataHoraBaixaHistorico : v.DataHoraBaixaHistoricoCan;
  c.UltimoSerial = avl ? v.IDPacote : v.IDPacoteCan;
  std::function<void(const DBDispositivos_Intf::TEnvioComandos&)> saida;
  {
    std::lock_guard g(mSaida_);
    // The output function is copied out and called without the lock, so it may take its time, or
    // even replace the output, without blocking on mSaida_.
    saida = saidaComandos_;
  }
  if (saida) {
    saida(c);
  } else if (auto envio = Registro().EnvioComandos()) {
    envio->AdicionarComando(c);
  } else {
    // With nowhere to send the command the vehicle's time is left as it is, so the late check
    // still finds it overdue and tries again.
    return;
  }
  std::lock_guard g(mVeiculos_);
  // Putting the time 1 to 25 minutes ahead keeps the late check from asking for the same vehicle
  // again for at least 150 minutes.
  v.DataHoraUltimaInformacao = ProximaVerificacao();
}

size_t TProcessarAlarmes_V2::ProcessarBaixa(TEventosRecebidosV2& b, const std::string& prefixo) {
  // Selects the set of counters used throughout: stored packet, stored time and table to update.
  // An identifier other than "00" is handled as CAN.
  const bool avl = b.IdentificadorDispositivo == "00";
  auto it = indiceVeiculos_.find(b.NumeroSerie);
  if (it == indiceVeiculos_.end()) {
    LogProcessador().AdicionarFmt("%sProcessar AlarmeV2 - Veículo não identificado", false, stError, prefixo);
    return 0;
  }
  TVeiculoAlarme& v = ListaVeiculos[it->second];
  // The record follows what this transaction wrote; a rollback puts the copy back.
  desfazer_.push_back({it->second, v});
  const int32_t armazenado = avl ? v.IDPacote : v.IDPacoteCan;
  {
    std::lock_guard g(mVeiculos_);
    v.IdentificadorTipoDispositivo = avl ? "00" : "12";
  }
  Log(prefixo, fmt::format("Qtde Alarmes = {}", b.Alarmes.size()));
  bool processar = false;
  if (b.Alarmes.empty()) {
    Log(prefixo, "Veículo sem Alarmes");
  } else {
    const int32_t primeiro = b.Alarmes.front().Serial_Sincronizacao;
    Log(prefixo, fmt::sprintf("Validando Pacotes: %d", armazenado));
    if (armazenado < 0)
      Log(prefixo, fmt::sprintf("DiferençasPacotes : Recebido [%d] No Banco [%d]", primeiro, armazenado));
    else
      Log(prefixo, fmt::format("ValidandoPacotes - {} - {}", armazenado, primeiro));
    processar = PacoteEmSequencia(armazenado, primeiro);
    const bool replicado = Replicado(b.NumeroSerie);
    // A forced or replicated download skips the sequence test, but its alarms still pass the date
    // and duplicate tests below.
    if (b.TipoBaixa || replicado) {
      Log(prefixo, fmt::sprintf("Forçar Processamento: TipoBaixa [%s] OR Replicado[%s]", b.TipoBaixa ? "True" : "False",
                                replicado ? "True" : "False"));
      processar = true;
    }
  }
  Log(prefixo, std::string("Processar [") + (processar ? "True" : "False") + "]");
  if (!processar) {
    LogProcessador().AdicionarFmt(
        "* * * * * Adicionando Comando Baixa Alarmes [%s] - Falta de Pacote - NumeroSerie = %s", false, stDebug,
        b.IdentificadorDispositivo, b.NumeroSerie);
    // The download that left a gap is not kept. Its message is done with the group's commit, and
    // its alarms have to come again through the download requested here.
    InserirComandoBaixaAlarmes(v, "Baixa Alarmes - Falta de Pacote", b.IdentificadorDispositivo, b.Tecnologia);
    return 0;
  }

  // A download that starts at the stored packet (or is forced) may hold alarms already stored: the
  // broker delivers a message again when the store stopped between its commit and the
  // acknowledgement, and a unit may send the stored packet again. An alarm of the same unit, time
  // (to the second) and event as a stored row is that row, and is not stored twice; new alarms of
  // the packet still are.
  const int64_t segundoArmazenado = Segundos(avl ? v.DataHoraBaixaHistorico : v.DataHoraBaixaHistoricoCan);
  std::set<std::pair<int64_t, int64_t>> gravados;
  const int32_t primeiro = b.Alarmes.front().Serial_Sincronizacao;
  // The table is searched only when stored alarms can turn up again. A download that starts at the
  // next packet skips the query, which is the usual case for a unit in sequence.
  if (primeiro == armazenado || b.TipoBaixa || Replicado(b.NumeroSerie)) {
    TDateTime ate = 0;
    for (const auto& a : b.Alarmes) ate = std::max(ate, a.DataHoraGMT);
    if (!jaGravados_)
      jaGravados_ = std::make_unique<TComando>(
          Transacao(),
          "SELECT DATAHORA_GMT, IDENTIFICADOR_EVENTO FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = :NUMERO_SERIE "
          "AND IDENTIFICADOR_DISPOSITIVO = :IDENTIFICADOR_DISPOSITIVO AND DATAHORA_GMT >= :DE AND DATAHORA_GMT < :ATE");
    jaGravados_->LimparParametros();
    jaGravados_->SetString("NUMERO_SERIE", b.NumeroSerie);
    jaGravados_->SetString("IDENTIFICADOR_DISPOSITIVO", b.IdentificadorDispositivo);
    // The search starts at the stored second because older alarms are discarded below anyway. The
    // upper end is exclusive and one second past the newest alarm: for 10:00:05.4 it is 10:00:06,
    // so the whole last second is covered.
    jaGravados_->SetDateTime("DE", static_cast<double>(segundoArmazenado) / 86400.0);
    jaGravados_->SetDateTime("ATE", static_cast<double>(Segundos(ate) + 1) / 86400.0);
    jaGravados_->Executar();
    while (jaGravados_->Proximo())
      if (const auto evento = Inteiro(jaGravados_->Campo(1u).AsString()))
        gravados.emplace(Segundos(jaGravados_->Campo(0u).AsDateTime()), *evento);
    jaGravados_->Fechar();
  }

  // Keys: one generator call for the whole download.
  const int64_t quantidade = static_cast<int64_t>(b.Alarmes.size());
  if (!reservaChaves_)
    reservaChaves_ = std::make_unique<TComando>(
        Transacao(), " SELECT GEN_ID(GEN_ALARMES_TEMPOREAL, COALESCE(:QUANTIDADE, 0)) AS CODIGO    FROM RDB$DATABASE ");
  reservaChaves_->SetInt64("QUANTIDADE", quantidade);
  reservaChaves_->Executar();
  if (!reservaChaves_->Proximo()) throw Exception("GEN_ALARMES_TEMPOREAL não respondeu");
  // The generator returns the last key of the reserved range: with 5 alarms and a result of 1005
  // the keys start at 1001. Skipped alarms take no key, so unused ones remain at the end of the
  // range.
  int64_t chave = reservaChaves_->Campo(0u).AsInt64() - quantidade + 1;
  reservaChaves_->Fechar();

  std::vector<TLinhaAlarme> linhas;
  linhas.reserve(b.Alarmes.size());
  std::vector<std::pair<int64_t, const std::string*>> textos;
  // Stays at -1 when every alarm is skipped, and the counters are then left alone.
  int32_t ultimoSerial = -1;
  TDateTime maiorData = 0;
  const char separador = separador_.load();
  for (size_t j = 0; j < b.Alarmes.size(); ++j) {
    TAlarmeV2& a = b.Alarmes[j];
    // Compares whole seconds, so an alarm in the same second as the stored time is not dropped
    // here. The duplicate test below decides about it.
    if (Segundos(a.DataHoraGMT) < segundoArmazenado) {
      LogProcessador().AdicionarFmt(
          "%sPacote [%d] Descartado devido a diferença de datas do pacote (GMT) [%s] e BD [%s]", false, stDebug,
          prefixo, a.Serial_Sincronizacao, DateTimeToStrSec(a.DataHoraGMT),
          DateTimeToStrSec(avl ? v.DataHoraBaixaHistorico : v.DataHoraBaixaHistoricoCan));
      continue;
    }
    // The set holds only rows found in the table. Two alarms of this download with the same second
    // and event are both stored.
    if (gravados.count({Segundos(a.DataHoraGMT), a.Evento})) {
      LogProcessador().AdicionarFmt("%sPacote [%d] já gravado (GMT) [%s] Evento [%0.2d]: ignorado", false, stDebug,
                                    prefixo, a.Serial_Sincronizacao, DateTimeToStrSec(a.DataHoraGMT), a.Evento);
      continue;
    }
    TLinhaAlarme l;
    l.Codigo = chave++;
    l.Baixa = &b;
    l.Alarme = &a;
    Log(prefixo, fmt::sprintf("Parametrizar alarme [%d]: T[%s] D[%s] E[%0.2d]", static_cast<int>(j), b.Tecnologia,
                              b.IdentificadorDispositivo, a.Evento));
    l.Motorista = plataforma::Aparar(a.Motorista);
    if (!l.Motorista.empty()) l.Motorista = BuscarMotorista(l.Motorista, prefixo);
    if (!a.Hodometro.empty()) {
      if (const auto leitura = Inteiro(a.Hodometro)) {
        l.TemHodometro = true;
        // A missing factor costs the alarm nothing but its converted value: a note goes to
        // HODOMETROFALHAS, and the row is stored with the raw reading in HODOMETRO_BK.
        l.Hodometro = ConverterHodometro(v, *leitura);
        if (l.Hodometro.SemFator) {
          LogProcessador().Adicionar(prefixo + "FatorK não definido!", false, {}, stDebug);
          if (!falhaHodometro_)
            falhaHodometro_ = std::make_unique<TComando>(
                Transacao(),
                " INSERT INTO HODOMETROFALHAS    (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, ALARME)  "
                "VALUES    (:CODIGOVEICULO, :CODIGODISPOSITIVO, :DATAHORA, :DATAHORA_GMT, :ALARME) ");
          falhaHodometro_->LimparParametros();
          falhaHodometro_->SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
          falhaHodometro_->SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
          falhaHodometro_->SetDateTime("DATAHORA", a.DataHora);
          falhaHodometro_->SetDateTime("DATAHORA_GMT", a.DataHoraGMT);
          falhaHodometro_->SetString("ALARME", "T");
          falhaHodometro_->Executar();
        } else if (l.Hodometro.TemBK) {
          Log(prefixo, fmt::sprintf("ZORO[%s] Hodômetro original[%d](Último hodômetro[%d] Pulsos acumulados[%d] "
                                    "Fator[%.3f]) = Hodômetro convertido[%d]",
                                    v.NumeroSerie, *leitura, v.Calibracao_Hodometro, v.Calibracao_PulsosAcumulados,
                                    v.Calibracao_FatorCalibragem, l.Hodometro.Metros));
        }
      } else {
        LogProcessador().AdicionarFmt("%sHodômetro não numérico [%s]: não gravado", false, stError, prefixo,
                                      a.Hodometro);
      }
    }
    if (!a.Horimetro.empty()) {
      if (const auto h = Inteiro(a.Horimetro)) {
        l.TemHorimetro = true;
        l.Horimetro = *h;
      }
    }
    std::string log54;
    l.TempoValidacao =
        AplicarParametrosEvento(ListaTecnologias, b.Tecnologia, b.IdentificadorDispositivo, a, separador, &log54);
    if (!log54.empty()) LogProcessador().Adicionar(log54, true, {}, stError);
    // Marks where this alarm's texts begin in the shared list, and FimTextos marks one past their
    // end, so an alarm without texts has two equal marks. Empty texts are not stored.
    l.PrimeiroTexto = textos.size();
    for (const auto& t : a.Informacoes_Dinamicas)
      if (!t.empty()) textos.emplace_back(l.Codigo, &t);
    l.FimTextos = textos.size();
    ultimoSerial = a.Serial_Sincronizacao;
    maiorData = a.DataHoraGMT;
    linhas.push_back(std::move(l));
  }

  // The rows go in blocks of kAlarmesPorBloco alarms and kTextosPorBloco texts per round trip.
  constexpr size_t kPorLote = 512;
  // 1300 alarms go in lots of 512, 512 and 276. The texts were collected in the order of the
  // lines, so those of a lot lie side by side, from the first line's start to the last line's end.
  for (size_t inicio = 0; inicio < linhas.size(); inicio += kPorLote) {
    const size_t n = std::min(kPorLote, linhas.size() - inicio);
    Log(prefixo, fmt::sprintf("ExecutarComando - Pacote[%d] Data[%s]", linhas[inicio].Alarme->Serial_Sincronizacao,
                              DateTimeToStrSec(linhas[inicio].Alarme->DataHora)));
    GravarAlarmes(&linhas[inicio], n);
    const size_t t0 = linhas[inicio].PrimeiroTexto, t1 = linhas[inicio + n - 1].FimTextos;
    Log(prefixo, fmt::format("Informações Dinâmicas: {}", t1 - t0));
    if (t1 > t0) GravarTextos(&textos[t0], t1 - t0);
  }

  // A serial below 1 is not taken as a position in the sequence. The alarms are stored all the
  // same, but the counters stay where they were.
  if (ultimoSerial < 1) {
    Log(prefixo, "Ultimo Serial não identificado - Informação não atualizada");
  } else {
    Log(prefixo,
        fmt::sprintf("Atualizando Identificador [%s] CodigoDispositivo [%d] MaiorData[%s] Controle[%d]",
                     b.IdentificadorDispositivo, v.CodigoDispositivo, DateTimeToStrSec(maiorData), ultimoSerial));
    // The counters are updated in the same transaction as the alarms, so a rollback undoes both
    // and the next download is still measured against what is really stored.
    auto& contadores = avl ? contadoresAVL_ : contadoresCAN_;
    if (!contadores)
      contadores = std::make_unique<TComando>(
          Transacao(), fmt::format("UPDATE {} SET ULTIMO_PACOTE_ALARME = :ULTIMO_PACOTE_ALARME, "
                                   "DATAHORA_ULTIMO_PACOTE_ALARME = :MAIOR_DATA WHERE CODIGODISPOSITIVO = "
                                   ":CODIGODISPOSITIVO",
                                   avl ? "DISPOSITIVOS_INFO_ALARMES" : "DISPOSITIVOS_INFO_ALARMESCAN"));
    contadores->LimparParametros();
    contadores->SetInteger("ULTIMO_PACOTE_ALARME", ultimoSerial);
    contadores->SetDateTime("MAIOR_DATA", maiorData);
    contadores->SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
    contadores->Executar();
  }
  // The record moves before the commit because another download of the same unit may follow in
  // this group and must be compared with this one. If the group fails, Desfazer puts the old
  // values back.
  if (ultimoSerial >= 1) {
    std::lock_guard g(mVeiculos_);
    if (avl) {
      v.IDPacote = ultimoSerial;
      v.DataHoraBaixaHistorico = maiorData;
    } else {
      v.IDPacoteCan = ultimoSerial;
      v.DataHoraBaixaHistoricoCan = maiorData;
    }
    v.DataHoraUltimaInformacao = plataforma::Agora();
  }
  return linhas.size();
}

void TProcessarAlarmes_V2::Desfazer(size_t marca) {
  std::lock_guard g(mVeiculos_);
  // Goes from the newest copy to the oldest, so a vehicle changed twice ends at its first state:
  // with packets 40, 41 and 42 the copies hold 40 and 41, and 40 is restored last. Copies up to
  // the given mark are kept.
  while (desfazer_.size() > marca) {
    ListaVeiculos[desfazer_.back().first] = std::move(desfazer_.back().second);
    desfazer_.pop_back();
  }
}

void TProcessarAlarmes_V2::Processar() {
  // The flag is cleared before the load, so a request that arrives while the tables are being read
  // is not lost. A failed load sets it again, and the downloads stay queued meanwhile.
  if (RecarregarTecnologias.exchange(false)) {
    try {
      CarregarTecnologias();
    } catch (...) {
      RecarregarTecnologias = true;
      throw;
    }
  }
  if (RecarregarVeiculos.exchange(false)) {
    try {
      CarregarVeiculos();
    } catch (...) {
      RecarregarVeiculos = true;
      throw;  // the downloads wait for a vehicle list
    }
  }
  if (!veiculosCarregados_) return;
  std::vector<TEventosRecebidosV2> local;
  {
    std::lock_guard g(SecaoCritica);
    local.swap(ListaEventos);
    QtdeNaFila = 0;
  }
  if (local.empty()) return;
  Log("", fmt::sprintf("Percorrer %d itens", static_cast<int>(local.size())));
  // The downloads of a step share a transaction, committed when it holds kAlarmesPorCommit
  // alarms and at the end (a commit is a forced write: one per download would bound the road by
  // the disk). A download the tables refuse undoes the transaction: it is dropped (logged) and
  // the others of the transaction go back ahead of the queue, to be written again at once.
  size_t i = 0, confirmados = 0;  // local[0, confirmados) committed (or refused): acknowledged
  size_t alarmesNoGrupo = 0;
  // Closes the group up to the given index, which is exclusive. The undo copies and completion
  // tokens go only after the commit has returned: if it throws, both are still there for the outer
  // handler to restore and queue again.
  auto confirmar = [&](size_t ate) {
    if (Transacao().Ativa()) {
      Log("", "Comitando Transação 01");
      Transacao().Commit();
    }
    desfazer_.clear();
    gravados_ += alarmesNoGrupo;
    if (alarmesNoGrupo > 0) {
      Log("", "Processando Alarmes Novos");
      SinalizarAlarmesNovos();
    }
    alarmesNoGrupo = 0;
    for (; confirmados < ate; ++confirmados) local[confirmados].Conclusao.reset();
  };
  try {
    for (; i < local.size(); ++i) {
      QtdeEmProcessamento = static_cast<int>(local.size() - i);
      auto& b = local[i];
      const std::string prefixo = "[" + b.NumeroSerie + "]";
      Log(prefixo,
          fmt::format("Identificador = {} Item ListaInterna = {}/{}", b.IdentificadorDispositivo, i + 1, local.size()));
      Log(prefixo, "Abrindo Transação");
      // Starts a transaction only for the first download of a group; the later ones join the one
      // already active.
      AbrirTransacao();
      try {
        alarmesNoGrupo += ProcessarBaixa(b, prefixo);
      } catch (const std::exception& e) {
        if (ErroDeConexao(e)) throw;
        // Refused for good (a row the tables refuse): logged, its message done; the vehicle list
        // is read again at the next step.
        ReverterTransacao(&Transacao());
        Desfazer(0);
        alarmesNoGrupo = 0;
        RecarregarVeiculos = true;
        RegistrarErro(fmt::format("Processar AlarmeV2 [{}]", b.NumeroSerie), e);
        b.Conclusao.reset();
        // With 3 downloads confirmed and a failure at index 5, number 5 is removed and 3, 4 and
        // those from 6 on go back to the queue. Numbers 3 and 4 must be written again because the
        // rollback took their rows too.
        if (i >= confirmados) local.erase(local.begin() + static_cast<std::ptrdiff_t>(i));
        {
          std::lock_guard g(SecaoCritica);
          DevolverAFrente(ListaEventos, local, confirmados);
          QtdeNaFila = static_cast<int>(ListaEventos.size());
        }
        QtdeEmProcessamento = 0;
        Acordar();
        return;
      }
      // Downloads that stored nothing add nothing to the count, so they wait for the commit of a
      // later one or for the one at the end.
      if (alarmesNoGrupo >= kAlarmesPorCommit) confirmar(i + 1);
    }
    confirmar(local.size());
  } catch (const std::exception&) {
    // The database went away: what was not committed is undone in the records and waits again,
    // unacknowledged, ahead of what came meanwhile.
    ReverterTransacao(&Transacao());
    Desfazer(0);
    alarmesNoGrupo = 0;
    {
      std::lock_guard g(SecaoCritica);
      DevolverAFrente(ListaEventos, local, confirmados);
      QtdeNaFila = static_cast<int>(ListaEventos.size());
    }
    QtdeEmProcessamento = 0;
    // A commit that fails for another reason also ends here. The work is already back in the
    // queue, and Execute decides from the error whether to reconnect or only to log.
    throw;
  }
  QtdeEmProcessamento = 0;
}

void TProcessarAlarmes_V2::VerificarBaixasAtrasadas() {
  const TDateTime agora = plataforma::Agora();
  for (auto& v : ListaVeiculos) {
    const std::string id = v.IdentificadorTipoDispositivo;
    if (id.empty() || Replicado(v.NumeroSerie)) continue;
    // Counts whole minutes since the last news, and the small addition keeps a rounding error from
    // turning 150 into 149. A time set ahead by ProximaVerificacao gives a negative number and is
    // skipped.
    if (std::trunc((agora - v.DataHoraUltimaInformacao) * 1440.0 + 1e-9) < 150) continue;
    TDateTime ultima;
    if (id == "12")
      ultima = v.DataHoraBaixaHistoricoCan;
    else if (id == "00")
      ultima = v.DataHoraBaixaHistorico;
    else
      continue;
    // The days are cut to whole numbers, so a unit last downloaded 5.9 days ago is still asked,
    // and from 6 days on it is left alone.
    if (std::trunc(agora - ultima) > 5) continue;
    InserirComandoBaixaAlarmes(v, "Baixa Alarmes - Timeout", id, "10");
  }
  // The time is marked at the end, so a check that throws halfway is run again in the next cycle
  // without waiting out the interval.
  MarcarVerificacao();
}

}  // namespace dbd

// ------------------------------------------------------------------------------------------------
// The registry's part for the alarm and message workers.

namespace dbd {

std::vector<std::shared_ptr<TProcessar>> TRegistroProcessadores::AlarmesEMensagens() const {
  // The result holds shared references to the workers that exist, so the caller can go on using
  // them after the lock is released, even if they leave the registry meanwhile.
  std::lock_guard g(m_);
  std::vector<std::shared_ptr<TProcessar>> r;
  for (std::shared_ptr<TProcessar> p :
       {std::shared_ptr<TProcessar>(Alarmes_.Processador), std::shared_ptr<TProcessar>(AlarmesV2_.Processador),
        std::shared_ptr<TProcessar>(Mensagens_.Processador)})
    if (p) r.push_back(std::move(p));
  return r;
}

void TRegistroProcessadores::RemoverAlarmesEMensagens(const TProcessar* p) {
  // Declared before the lock guard, so it is destroyed after it. A worker's destructor waits for
  // its thread, and that thread could be waiting for this same lock.
  std::shared_ptr<void> guardar;  // the last reference goes after the lock
  std::lock_guard g(m_);
  // A slot is emptied only if it still holds this very worker, so a late call for an ended worker
  // does not remove the one that replaced it.
  auto limpar = [&](auto& ref) {
    if (ref && ref.get() == p) {
      guardar = ref;
      ref.reset();
    }
  };
  limpar(Alarmes_.Processador);
  limpar(AlarmesV2_.Processador);
  limpar(Mensagens_.Processador);
}

void TRegistroProcessadores::LimparAlarmesEMensagens() {
  // Here too the order of declaration matters: the three references outlive the lock guard, so
  // workers that end with them do so with the lock released.
  std::shared_ptr<void> a, b, c;
  std::lock_guard g(m_);
  a = std::move(Alarmes_.Processador);
  b = std::move(AlarmesV2_.Processador);
  c = std::move(Mensagens_.Processador);
}

}  // namespace dbd
