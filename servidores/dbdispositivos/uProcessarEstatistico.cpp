/*
 * Turns uploads of statistics packets into database rows in batches, keeping each unit's last
 * packet, odometer and consumption so that the next packet can be checked and differenced. Callers
 * queue uploads, download requests and firmware versions under locks; the worker swaps the queues
 * out, decides whether an upload follows the stored one, gathers rows in a shared EXECUTE BLOCK
 * and acknowledges after the commit. Unit records in memory move before that block runs, so the
 * failure paths put back saved copies. A second worker consumes the marks left for real-time
 * operation and fills in each packet's operation.
 */
#include "servidores/dbdispositivos/uProcessarEstatistico.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using namespace plataforma::bd;
using namespace DBDispositivos_Intf;

namespace {

const char* TextoTipoBaixa(TTipoBaixa t) {
  switch (t) {
    case TTipoBaixa_BaixaOk: return "Sim";
    case TTipoBaixa_BaixaParcial: return "Parcial";
    // A normal upload, which is no download at all, falls here too.
    default: return "Não";
  }
}

// Characters 2 to 8 of a unit's serial number are its number: units whose serial has none are
// not tracked by this worker.
bool SerialNumerico(const std::string& s) {
  // The size test comes first because substr(1, 7) throws on an empty string. For "Z0012345" the
  // digits tested are "0012345"; a shorter "Z1" also passes with "1", and characters from the
  // ninth on are not looked at.
  if (s.size() < 2) return false;
  const std::string n = s.substr(1, 7);
  return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The time cut to the whole second, as a count of seconds (exact, unlike a double compare).
int64_t Segundos(TDateTime t) { return static_cast<int64_t>(std::floor(t * 86400.0 + 1e-6)); }

std::string Texto(const TDateTime t) { return DateTimeToStrSec(t); }

const char* TextoBool(bool b) { return b ? "True" : "False"; }

}  // namespace

// ------------------------------------------------------------------------------------------------
// An upload's rows gathered into EXECUTE BLOCK statements: one round trip carries up to
// kPacotesPorBloco packets with all their rows (statistics, bands, events, marks, counters). The
// block reserves its packets' keys with one generator call and numbers them in order. Statements
// are prepared once per shape and kept.
class TBlocoEstatistico {
public:
  // The order of these values is the index into the SQL type names in Valor, so both lists change
  // together.
  enum TTipo { Bigint, Inteiro, Real, Texto, DataHora };
  // A parameter of the block; its reference in the body. A text is declared at its column's
  // length: the block's input message then holds what the columns can take, not 250 characters
  // per text (a longer value is refused as the column would refuse it).
  std::string Valor(TTipo tipo, std::optional<int64_t> i, double d = 0, std::string t = {}, int tamanho = 0) {
    static const char* tipos[] = {"BIGINT", "INTEGER", "DOUBLE PRECISION", "VARCHAR", "TIMESTAMP"};
    // The name is the value's position in valores_: the first is P0, the next P1. Executar looks
    // the parameters up by the same numbering, so nothing may be added to valores_ without its
    // declaration.
    const std::string nome = "P" + std::to_string(valores_.size());
    // An integer added first declares "P0 INTEGER = :P0"; a text of length 10 added fourth
    // declares ", P3 VARCHAR(10) = :P3". The text after the equals sign is the statement's outer
    // parameter, and the returned ":P3" is the variable inside the body.
    declaracao_ += fmt::format("{}{} {}{} = :{}", valores_.empty() ? "" : ", ", nome, tipos[tipo],
                               tipo == Texto ? fmt::format("({})", tamanho) : "", nome);
    // Just the two integer types can be marked null, and then by an empty optional. Nulls of the
    // other types are written by the callers as the word NULL in the body, which makes a different
    // statement text and so a separate cached statement.
    valores_.push_back({tipo, !i && tipo != Real && tipo != Texto && tipo != DataHora, i.value_or(0), d, std::move(t)});
    return ":" + nome;
  }
  std::string Int(int64_t v) { return Valor(Inteiro, v); }
  // Zero means "no value" here and becomes a literal NULL without taking up a parameter.
  std::string IntOuNulo(int64_t v) { return v == 0 ? "NULL" : Int(v); }
  std::string Big(int64_t v) { return Valor(Bigint, v); }
  std::string Dbl(double v) { return Valor(Real, 0, v); }
  std::string Txt(std::string v, int tamanho) { return Valor(Texto, 0, 0, std::move(v), tamanho); }
  // A date travels in the same double field as a real number; the type tag decides in Executar
  // which setter receives it.
  std::string Dh(TDateTime v) { return Valor(DataHora, 0, v); }
  // Starts a packet's rows: its key is the next of the block's reservation.
  void NovoPacote() {
    ++pacotes_;
    // K keeps this value until the next packet starts, so each child row written with :K in
    // between belongs to this packet. Rows of two packets must not be interleaved.
    Linha("K = K + 1");
  }
  void Linha(const std::string& sql) {
    corpo_ += sql;
    corpo_ += ";\n";
  }
  int Pacotes() const { return pacotes_; }
  bool Vazio() const { return corpo_.empty(); }
  void Executar(TTransacao& t) {
    // Nothing gathered means no round trip and no key reserved.
    if (corpo_.empty()) return;
    // K: the packet's key; G and R: the customer record's group and reference point.
    const std::string sql = fmt::format(
        "EXECUTE BLOCK ({}) AS DECLARE K BIGINT; DECLARE G BIGINT; DECLARE R VARCHAR(64); BEGIN\n"
        "K = GEN_ID(GEN_ESTATISTICOS_ZORO, {}) - {};\n{}END",
        declaracao_, pacotes_, pacotes_, corpo_);
    // The whole text is the cache key. Since values are parameters, two blocks with the same rows,
    // null columns and text lengths share one prepared statement, and an equal text also
    // guarantees the same number and types of parameters.
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      if (cache_.size() >= 256) cache_.clear();  // odd shapes: start over rather than grow
      TPreparado novo;
      novo.Comando = std::make_unique<TComando>(t, sql);
      // The parameter handles are resolved once, in P order, so that entry i of Parametros matches
      // entry i of valores_ on each later run.
      for (size_t i = 0; i < valores_.size(); ++i)
        novo.Parametros.push_back(novo.Comando->Parametro("P" + std::to_string(i)));
      it = cache_.emplace(sql, std::move(novo)).first;
    }
    auto& c = it->second;
    for (size_t i = 0; i < valores_.size(); ++i) {
      const auto& v = valores_[i];
      const TParametro p = c.Parametros[i];
      if (v.Nulo)
        c.Comando->SetNull(p);
      else if (v.Tipo == Bigint)
        c.Comando->SetInt64(p, v.I);
      else if (v.Tipo == Inteiro)
        c.Comando->SetInteger(p, static_cast<int32_t>(v.I));
      else if (v.Tipo == Real)
        c.Comando->SetDouble(p, v.D);
      else if (v.Tipo == Texto)
        c.Comando->SetString(p, v.S);
      else
        c.Comando->SetDateTime(p, v.D);
    }
    // The rows are cleared after a successful run. When this throws they stay gathered, and the
    // caller has to call Limpar before it gathers anything else, or the failed rows would go out
    // again with the next block.
    c.Comando->Executar();
    Limpar();
  }
  // Drops the gathered rows but keeps the prepared statements, which the next block of the same
  // shape uses again.
  void Limpar() {
    declaracao_.clear();
    corpo_.clear();
    valores_.clear();
    pacotes_ = 0;
  }
  // The attachment went: its statements go with it.
  void Esquecer() {
    Limpar();
    cache_.clear();
  }

private:
  struct TValorBloco {
    TTipo Tipo;
    bool Nulo;
    int64_t I;
    double D;
    std::string S;
  };
  struct TPreparado {
    std::unique_ptr<TComando> Comando;
    std::vector<TParametro> Parametros;
  };
  // declaracao_ and valores_ grow together in Valor, one entry each per parameter, while corpo_
  // grows per statement.
  std::string declaracao_, corpo_;
  std::vector<TValorBloco> valores_;
  int pacotes_ = 0;
  // Each statement is created on the transaction passed at that moment, so a block is to be run
  // with the same transaction object for as long as its cache lives.
  std::unordered_map<std::string, TPreparado> cache_;
};

// The worker's statements on its transaction.
struct TProcessarEstatistico::TComandos {
  // It reads each period that ends after the given time, not just the one that holds it, so one
  // read can serve the later packets of the same unit. The order by CODIGO matters to
  // AtualizaOperacao, where the last matching period wins.
  explicit TComandos(TTransacao& t)
      : HistoricoOperacao(t,
                          "SELECT CODIGOOPERACAO, DATAHORA_INI, DATAHORA_FIM FROM GRUPOSCONTROLE_VEICULOS_HIST_OP "
                          "WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA_FIM > :DATAHORA ORDER BY CODIGO") {}
  TComando HistoricoOperacao;
  TBlocoEstatistico Bloco;
};

TProcessarEstatistico::TProcessarEstatistico(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarEstatistico", std::move(contexto), tempoEspera) {}

// The thread is stopped before this class's members go, since the running step uses the queues,
// the unit list and the prepared blocks.
TProcessarEstatistico::~TProcessarEstatistico() { EncerrarThread(); }

void TProcessarEstatistico::DefinirVerificarReplicado(std::function<bool(const std::string&)> f) {
  // The worker may be inside Replicado at this moment, so the function is exchanged under the same
  // lock that it is called under.
  std::lock_guard g(mReplicado_);
  verificarReplicado_ = std::move(f);
}

bool TProcessarEstatistico::Replicado(const std::string& numeroSerie) {
  {
    // An installed function has the last word; the data module is asked when there is none,
    // outside the lock, and without a data module the answer is false. The installed function runs
    // with mReplicado_ held, so a slow one also holds up whoever wants to replace it.
    std::lock_guard g(mReplicado_);
    if (verificarReplicado_) return verificarReplicado_(numeroSerie);
  }
  auto* dm = dmPrincipal();
  return dm && dm->VerificarReplicado(numeroSerie);
}

void TProcessarEstatistico::LogPasso(const std::string& serial, const std::string& passo) {
  if (Depurando()) LogProcessador().AdicionarFmt("Processar [%s] - %s", false, stDebug, serial, passo);
}

void TProcessarEstatistico::AdicionarEstatistico(const ListaEstatisticosZORO& estatistico,
                                                 const std::string& numeroSerie, TTipoBaixa tipoBaixa,
                                                 const std::string& tecnologia,
                                                 const std::string& identificadorDispositivo,
                                                 std::shared_ptr<void> conclusao) {
  // The envelope is filled before the queue's lock is taken, which keeps the critical section down
  // to a push and some counting. Conclusao travels with the data, and the worker releases it once
  // the upload is committed or refused for good.
  TEnvio envio;
  envio.Dados = std::make_unique<TEstatistico>();
  envio.Dados->GetEstatistico().Assign(estatistico);
  envio.Dados->NumeroSerie = numeroSerie;
  envio.Dados->TipoBaixa = tipoBaixa;
  envio.Dados->Tecnologia = tecnologia;
  envio.Dados->IdentificadorDispositivo = identificadorDispositivo;
  envio.Conclusao = std::move(conclusao);
  bool acordar;
  {
    std::lock_guard g(SecaoCritica);
    const size_t antes = pacotesNaFila_;
    // An upload without packets counts as one, so that a queue of empty uploads still adds up to a
    // wake-up. The recount after a failed step uses the same rule and has to stay equal to it.
    pacotesNaFila_ += static_cast<size_t>(std::max(1, envio.Dados->GetEstatistico().GetCount()));
    ListaEstatisticos.push_back(std::move(envio));
    QtdeNaFila = static_cast<int>(ListaEstatisticos.size());
    constexpr auto kCommit = static_cast<size_t>(kPacotesPorCommit);
    // True just for the upload that crosses the limit. With a limit of, say, 500, going from 490
    // to 510 wakes the worker and going from 510 to 530 does not, as that wake-up has already been
    // given. The worker sets the count back to zero when it takes the queue.
    acordar = antes < kCommit && pacotesNaFila_ >= kCommit;
  }
  // The worker looks once a second; a queue that already fills a commit (counted in packets, an
  // upload may carry many) does not wait for it.
  if (acordar) Acordar();
  LogProcessador().AdicionarFmt("InserirComandoEstatistico[%s]", false, stDebug, "Entrando Estatístico");
}

int64_t TProcessarEstatistico::InserirBaixaEstatistico(const std::string& numeroSerie,
                                                       const std::string& identificadorDispositivo,
                                                       const std::string& descricao,
                                                       const std::string& identificadorTecnologia) {
  // passo names the step under way, so that the error line tells where the call failed.
  std::string passo = "Criar Obj";
  try {
    TPedidoBaixa p{numeroSerie, identificadorDispositivo, identificadorTecnologia, descricao};
    passo = "Enter SeçãoCrítica";
    {
      std::lock_guard g(SecaoCriticaComandos);
      passo = "Add Obj na Lista";
      // The request waits for the worker, which alone touches the unit records. It carries no
      // code: the number returned below is drawn separately, and when that fails the caller gets
      // -1 with the request still in the queue.
      ListaComandosPendentes.push_back(std::move(p));
    }
    passo = "getCodigoComandoDispositivo";
    const int64_t codigo = getCodigoComandoDispositivo();
    passo = "Sair SecaoCritica";
    return codigo;
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEstatistico.InserirBaixaEstatistico." + passo, false);
    throw;
  }
}

int64_t TProcessarEstatistico::getCodigoComandoDispositivo() {
  int64_t codigo = -1;
  // Held for the whole call, since the connection is shared by the calling threads. While the
  // database is away, callers queue up behind the one that is waiting.
  std::lock_guard g(mChaves_);
  try {
    // Made on the first call and kept. It is separate from the worker's own connection, so a key
    // can be drawn while a step is running its transaction.
    if (!conexaoChaves_)
      conexaoChaves_ = std::make_unique<TConexaoResiliente>(
          TConexaoResiliente::Opcoes{ParametrosConexaoStore(contexto_.Banco), contexto_.EstadoBanco});
    // A dispatcher thread waits for this answer: a database that is away gets a few seconds.
    conexaoChaves_->Executar(
        [&](TBancoDados& banco) {
          // A short transaction of its own. Generator values do not roll back, so an attempt that
          // fails after drawing one leaves a gap in the numbers and no duplicate.
          auto t = CriarConexao(banco);
          codigo = banco.ProximoValorGerador(*t, "GEN_COMANDOS_DISPOSITIVOS");
          t->Commit();
          return 0;
        },
        {}, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEstatistico.getCodigoComandoDispositivo", false);
    LogProcessador().AdicionarErroCritico(&e, "getCodigoComandoDispositivo", false);
  }
  // Still -1 when the key could not be drawn; the failure has been logged and is not thrown.
  return codigo;
}

void TProcessarEstatistico::AtualizarVersaoFW(const std::string& numeroSerie, const std::string& versao) {
  std::lock_guard g(SecaoCriticaVersoes);
  LogProcessador().AdicionarFmt("AtualizarVersaoFW(%s, %s)", false, stDebug, numeroSerie, versao);
  // Kept by serial number until the unit's next upload, where Processar applies it before it
  // judges the sequence. A second report before that replaces the first.
  ListaVersaoFW[numeroSerie] = versao;
}

void TProcessarEstatistico::AtualizarVersaoFW_Key(const std::string& numeroSerie, const std::string& versao) {
  std::lock_guard g(SecaoCriticaVersoes);
  // Waits for the unit's next upload like the tracker's firmware, but an empty text is dropped
  // there instead of being applied.
  ListaVersaoFW_Key[numeroSerie] = versao;
}

void TProcessarEstatistico::InicializarVariaveisBD() { TProcessar::InicializarVariaveisBD(); }

void TProcessarEstatistico::AoPerderConexao() {
  comandos_.reset();  // its statements and prepared blocks go with the attachment
  // The periods are read again on the next attachment, so an entry whose reading was cut off
  // cannot be taken for a whole one.
  ListaHistoricoOperacao.clear();
}

void TProcessarEstatistico::CarregarVeiculos() {
  auto passo = [&](const std::string& t) {
    LogProcessador().AdicionarFmt("TProcessarEstatistico.CarregarVeiculos [%s]", false, stDebug, t);
  };
  std::string etapa = "Limpar Lista de Identificação de veículos";
  // List and index are built on the side and take the members' place after the commit, so a load
  // that fails half way leaves the previous records in use.
  std::vector<TVeiculoEstatistico> lista;
  std::unordered_map<std::string, size_t> indice;
  try {
    passo(etapa);
    etapa = "Iniciar Transação";
    passo(etapa);
    AbrirTransacao();
    // The inner joins decide which units exist for this worker: active links of tracker types
    // whose type has the '$51' configuration and whose vehicle has a live configuration group.
    // Other units get "Veículo não identificado" in Processar. The calibration comes from the
    // newest odometer row, and PARCIAL_ANTERIOR tells whether the last stored packet was a partial
    // one.
    etapa = "CreateAndOpenDataSet";
    passo(etapa);
    // The counters row and the configuration value may be missing: a unit without them starts
    // from nothing (no stored packet, no calibration factor).
    TComando q(Transacao(),
               "SELECT DISTINCT D.NUMERO_SERIE, VD.CODIGODISPOSITIVO, VD.CODIGOVEICULO, DIE.ULTIMO_PACOTE_ESTATISTICO, "
               "DIE.DATAHORA_ULTPACOTE_ESTATISTICO AS MAIOR_DATA, D.VERSAO_FW, D.VERSAO_HW, D.VERSAO_FW_KEY, "
               "V.IDENTIFICADOR, E.APELIDO, V.CHAVE_ESTRANGEIRA, GCV.CODIGOOPERACAOPRIMARIA AS CODIGOOPERACAO, "
               "GCV.DATAHORA_INI_OPERACAOPRIMARIA, E.UTILIZA_OPERACAO_TEMPOREAL AS EMPRESA_OPERACAO_TEMPOREAL, "
               "V.UTILIZA_OPERACAO_TEMPOREAL AS VEICULO_OPERACAO_TEMPOREAL, DIE.ULTIMO_HODOMETRO, "
               "DIE.ULTIMO_HODOMETRO_SOBRA, DIE.ULTIMO_CONSUMO_ABSOLUTO, DIE.ULTIMO_DISPOSITIVO_ID, "
               "D.HODOMETROCALIBRADO, VCG.VALOR AS FATOR, "
               "(SELECT FIRST 1 VH.HODOMETRO FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = VD.CODIGOVEICULO "
               "ORDER BY VH.DATAHORA DESC) AS CAL_HODOMETRO, "
               "(SELECT FIRST 1 VH.PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = "
               "VD.CODIGOVEICULO ORDER BY VH.DATAHORA DESC) AS CAL_PULSOS, "
               "(SELECT FIRST 1 EZ.ESTATISTICO_PARCIAL FROM ESTATISTICOS_ZORO EZ WHERE EZ.CODIGOVEICULO = "
               "VD.CODIGOVEICULO AND EZ.DATAHORA_GMT = DIE.DATAHORA_ULTPACOTE_ESTATISTICO AND EZ.CODIGODISPOSITIVO = "
               "VD.CODIGODISPOSITIVO ORDER BY EZ.CODIGO DESC) AS PARCIAL_ANTERIOR "
               "FROM VEICULOS_DISPOSITIVOS VD "
               "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
               "JOIN EMPRESAS E ON E.CODIGO = V.CODIGOEMPRESA AND E.APAGADO = 'F' "
               "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
               "LEFT JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGOVEICULO = VD.CODIGOVEICULO AND "
               "GCV.CODIGODISPOSITIVO = VD.CODIGODISPOSITIVO "
               "LEFT JOIN DISPOSITIVOS_INFO_ESTATISTICOS DIE ON DIE.CODIGODISPOSITIVO = D.CODIGO "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
               "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
               "JOIN TIPOS_DISPOSITIVOS_CG TDC ON TDC.CODIGOTIPO_DISPOSITIVO = TD.CODIGO AND TDC.IDENTIFICAO = '$51' "
               "JOIN CG_GERAL CG ON CG.CODIGO = V.CODIGO_GRUPO_CG AND CG.APAGADO = 'F' "
               "LEFT JOIN VEICULOS_CG VCG ON VCG.CODIGO_VEICULO = V.CODIGO AND VCG.CODIGO_CG_DISPOSITIVO = TDC.CODIGO "
               "AND VCG.ATIVO = 'T' "
               "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE");
    q.Executar();
    while (q.Proximo()) {
      TVeiculoEstatistico v;
      v.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
      v.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      v.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      if (!SerialNumerico(v.NumeroSerie)) {
        LogProcessador().AdicionarFmt("Desconsiderar Veiculo e Dispositivo [%.4d - %.4d] - [%s]", false, stDebug,
                                      v.CodigoVeiculo, v.CodigoDispositivo, v.NumeroSerie);
        continue;
      }
      // With nothing stored the record holds -1, so the sequence test expects packet 0. A first
      // normal packet with another number fails that test and leads to a download request.
      v.IDPacote =
          q.Campo("ULTIMO_PACOTE_ESTATISTICO").IsNull() ? -1 : q.Campo("ULTIMO_PACOTE_ESTATISTICO").AsInteger();
      v.DataHoraBaixaHistorico = q.Campo("MAIOR_DATA").IsNull() ? 0 : q.Campo("MAIOR_DATA").AsDateTime();
      // Three characters, the length of "h77" and "h78", with which the version is compared as
      // text further on.
      v.VersaoFW = q.Campo("VERSAO_FW").AsString().substr(0, 3);
      v.VersaoHW = q.Campo("VERSAO_HW").AsString();
      v.Versao_FW_KEY = q.Campo("VERSAO_FW_KEY").AsString();
      v.Identificador_Veiculo = q.Campo("IDENTIFICADOR").AsString();
      v.Empresa = q.Campo("APELIDO").AsString();
      v.Chave_Estrangeira = q.Campo("CHAVE_ESTRANGEIRA").AsString();
      v.CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
      v.DataHora_UltimaInconformidade = q.Campo("DATAHORA_INI_OPERACAOPRIMARIA").AsDateTime();
      v.EmpresaOperacaoTempoReal = q.Campo("EMPRESA_OPERACAO_TEMPOREAL").AsString();
      v.VeiculoOperacaoTempoReal = q.Campo("VEICULO_OPERACAO_TEMPOREAL").AsString();
      v.HodometroAnterior = q.Campo("ULTIMO_HODOMETRO").AsInt64();
      v.HodometroAnteriorSobra = q.Campo("ULTIMO_HODOMETRO_SOBRA").AsInteger();
      v.ConsumoAbsolutoAnterior = q.Campo("ULTIMO_CONSUMO_ABSOLUTO").AsInteger();
      // The stored number goes back to its two-digit text: 0 gives "00" and 12 gives "12". Empty
      // means that no upload has been stored for the unit yet, and the late-download check passes
      // over it.
      v.IdentificadorTipoDispositivo = q.Campo("ULTIMO_DISPOSITIVO_ID").IsNull()
                                           ? ""
                                           : fmt::format("{:02}", q.Campo("ULTIMO_DISPOSITIVO_ID").AsInteger());
      // The column holds 1 when the unit already sends metres.
      v.Calibracao_HodometroCalibrado = q.Campo("HODOMETROCALIBRADO").AsInteger() == 1 ? "T" : "F";
      // The configuration value is a text of the registry: one that is not a number leaves the
      // factor undefined (the packets then get odometer 0 and a failure row), never a failed load.
      const std::string fator = plataforma::Aparar(q.Campo("FATOR").AsString());
      // strtod leaves fim at the first character it could not use, so the text counts as a number
      // only when that is its end. "1280000" gives 1280000 / 256 = 5000 pulses per kilometre;
      // "12a", an empty text, "inf" and "nan" give 0, which means undefined.
      char* fim = nullptr;
      const double f = fator.empty() ? 0 : std::strtod(fator.c_str(), &fim);
      v.Calibracao_FatorCalibragem = fim && *fim == '\0' && std::isfinite(f) ? f / 256.0 : 0;
      v.Calibracao_Hodometro = q.Campo("CAL_HODOMETRO").AsInt64();
      v.Calibracao_PulsosAcumulados = q.Campo("CAL_PULSOS").AsInteger();
      v.EstatisticoParcial = q.Campo("PARCIAL_ANTERIOR").AsString();
      v.DataHoraUltimaInformacao = ProximaVerificacao();
      if (indice.count(v.NumeroSerie)) continue;  // the first row of a serial wins
      LogProcessador().AdicionarFmt("Adicionar Veiculo e Dispositivo [%.4d - %.4d] - [%s]", false, stDebug,
                                    v.CodigoVeiculo, v.CodigoDispositivo, v.NumeroSerie);
      indice.emplace(v.NumeroSerie, lista.size());
      lista.push_back(std::move(v));
    }
    LogProcessador().AdicionarFmt("Total de Veículos carregados: %d", false, stDebug, static_cast<int>(lista.size()));
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    // A lost connection is not logged here, but it goes up like any other error, so that the
    // caller keeps its queue and tries again.
    if (!ErroDeConexao(e)) {
      LogPrincipal().AdicionarErroCritico(&e, "TProcessarEstatistico.CarregarVeiculos." + etapa, false);
      LogProcessador().AdicionarErroCritico(&e, "CarregarVeiculos." + etapa, false);
    }
    throw;
  }
  // From here on, pointers handed out by BuscarVeiculo before are invalid. The load runs at the
  // start of a step, before any upload has taken one.
  ListaVeiculos = std::move(lista);
  indiceVeiculos_ = std::move(indice);
  qtdeVeiculos_ = ListaVeiculos.size();
}

TVeiculoEstatistico* TProcessarEstatistico::BuscarVeiculo(const std::string& numeroSerie) {
  auto it = indiceVeiculos_.find(numeroSerie);
  // The pointer goes into ListaVeiculos and holds until the next load; nothing adds or removes
  // records in between.
  return it == indiceVeiculos_.end() ? nullptr : &ListaVeiculos[it->second];
}

void TProcessarEstatistico::AoTerminarCiclo() {
  // Times are in days, so 30.0 / 1440.0 is half an hour. Only the flag is set; the load itself
  // happens in the next step.
  if (plataforma::Agora() - UltimaCargaVeiculos > 30.0 / 1440.0) RecarregarVeiculos = true;
}

void TProcessarEstatistico::VerificarBaixasAtrasadas() {
  const TDateTime agora = plataforma::Agora();
  for (auto& v : ListaVeiculos) {
    // Units without a stored upload have no device identifier to address, and the units of a
    // replica are not asked for anything.
    if (v.IdentificadorTipoDispositivo.empty() || Replicado(v.NumeroSerie)) continue;
    // The small addition keeps rounding from costing a minute: exactly 150 minutes, stored as a
    // fraction of a day, can come back as 149.9999999999 and would be cut to 149. A request that
    // goes out moves DataHoraUltimaInformacao on, so the unit is not asked again in each cycle.
    if (std::floor((agora - v.DataHoraUltimaInformacao) * 1440.0 + 1e-9) >= 150)
      InserirComandoBaixaEstatistico(v, "Baixa Estatistico - Timeout Informação", "10", v.IdentificadorTipoDispositivo);
  }
  TProcessar::VerificarBaixasAtrasadas();
}

void TProcessarEstatistico::EnviarBest(const TVeiculoEstatistico& v, const std::string& descricao,
                                       const std::string& tecnologia, const std::string& identificador) {
  // Without a registered command sender the request is dropped silently.
  auto envio = Registro().EnvioComandos();
  if (!envio) return;
  TEnvioComandos c;
  c.CodigoDispositivo = v.CodigoDispositivo;
  c.CodigoVeiculo = v.CodigoVeiculo;
  c.TunelOrigem = "00";
  c.CodigoTipoDispositivo = 0;
  c.CodigoGrupoCRC = 0;
  c.CRC = 0;
  c.TipoComando = "BEST";
  c.Descricao = descricao;
  c.IdentificadorTecnologia = tecnologia;
  c.IdentificadorDispositivo = identificador;
  c.VersaoFW_Key = v.Versao_FW_KEY;
  c.VersaoHW = v.VersaoHW;
  c.VersaoFW = v.VersaoFW;
  c.NumeroSerie = v.NumeroSerie;
  // The time of the last stored packet goes with the request, 0 when there is none. UltimoSerial
  // is always 0.
  c.Ultima_DataHora = v.DataHoraBaixaHistorico;
  c.UltimoSerial = 0;
  envio->AdicionarComando(c);
}

void TProcessarEstatistico::InserirComandoBaixaEstatistico(TVeiculoEstatistico& v, std::string descricao,
                                                           const std::string& tecnologia, std::string identificador) {
  if (descricao.empty()) descricao = "Baixa Estatistico";
  if (identificador.empty()) identificador = v.IdentificadorTipoDispositivo;
  // Closes the numeric sequence: 100000 would be the next number, beyond the 255 or 1023 at which
  // the counters turn, so in that branch of DecidirProcessar normal packets are refused until a
  // download has been stored. It is set even when no sender is registered. The counters row is not
  // touched, so a reload brings the stored number back.
  v.IDPacote = 99999;
  // Leaving before the time below is moved means that a timeout request that could not be sent is
  // tried again at the next check.
  if (!Registro().EnvioComandos()) return;
  EnviarBest(v, descricao, tecnologia, identificador);
  v.DataHoraUltimaInformacao = ProximaVerificacao();
}

void TProcessarEstatistico::ProcessarComandosPendentes() {
  std::vector<TPedidoBaixa> local;
  {
    // The list is swapped out so that callers of InserirBaixaEstatistico do not wait while the
    // commands go out.
    std::lock_guard g(SecaoCriticaComandos);
    local.swap(ListaComandosPendentes);
  }
  for (auto& p : local) {
    auto* v = BuscarVeiculo(p.NumeroSerie);
    // A request for a serial that is not in the unit list is dropped with an error line; it does
    // not go back to the queue.
    if (!v) {
      LogProcessador().AdicionarFmt(
          "ComandosPendentes [%s] - Comando não foi inserido pois veículo não foi identificado", false, stError,
          p.NumeroSerie);
      continue;
    }
    LogProcessador().AdicionarFmt("ProcessarComandosPendentes [%s] - %s", false, stDebug, p.NumeroSerie,
                                  "Inserindo Comando de Baixa - " + p.Descricao);
    v->IDPacote = 800;
    EnviarBest(*v, p.Descricao, p.IdentificadorTecnologia, p.IdentificadorDispositivo);
  }
}

// Says whether the upload may be stored; false makes Processar ask the unit for a download. Just
// the first packet is judged, and the caller has to make sure that there is one and that it is not
// null.
bool TProcessarEstatistico::DecidirProcessar(TVeiculoEstatistico& v, const TEstatistico& e) {
  const TEstatisticoZORO& p = *e.GetEstatistico()[0];
  const std::string& ns = v.NumeroSerie;
  auto log = [&](const std::string& t) {
    LogProcessador().Adicionar(fmt::format("[{}] {}", ns, t), false, {}, stDebug);
  };
  // A comparison of texts: "h78" is above "h77". These units number their packets, so the number
  // decides here; older units are judged by time and interval below.
  if (v.VersaoFW > "h77" && !Replicado(ns)) {
    // The counter turns to 1, not to 0. From packet version 8 on, packet 1 follows 1023; before
    // that it follows 255. With 41 stored, a normal upload that begins at 42 is taken and one that
    // begins at 43 is refused, while a download beginning at 43 is taken, as downloads skip the
    // number check.
    const int32_t volta = p.Versao >= 8 ? 1023 : 255;
    if (p.Versao < 8) log(fmt::format("Estatistico[0].IDPacote - {} - Veiculo.IDPacote - {}", p.IDPacote, v.IDPacote));
    return p.IDPacote == v.IDPacote + 1 || e.TipoBaixa != TTipoBaixa_Normal || (p.IDPacote == 1 && v.IDPacote == volta);
  }
  // A replica takes what arrives, whatever its order.
  if (Replicado(ns)) return true;
  LogProcessador().AdicionarFmt("Intervalo: %.2d - DataHora Estatístico(GMT): %s -  DataHoraUltimoEstatítico: %s",
                                false, stDebug, p.Intervalo, Texto(p.DataHoraGMT), Texto(v.DataHoraBaixaHistorico));
  if (p.Intervalo == 0) return true;
  log(std::string("Tipo Baixa - ") + TextoTipoBaixa(e.TipoBaixa));
  if (e.TipoBaixa != TTipoBaixa_Normal) return true;
  log("Veiculo.DataHoraBaixaHistorico - " + Texto(v.DataHoraBaixaHistorico));
  // Nothing stored yet, so there is no time to compare with.
  if (v.DataHoraBaixaHistorico == 0) return true;
  const auto a = plataforma::Decodificar(p.DataHoraGMT), b = plataforma::Decodificar(v.DataHoraBaixaHistorico);
  log(fmt::format("YearOf(Estatistico[0].DataHoraGMT) = YearOf(Veiculo.DataHoraBaixaHistorico) - {}",
                  TextoBool(a.ano == b.ano)));
  if (a.ano != b.ano) return false;
  log(fmt::format("MonthOf(Estatistico[0].DataHoraGMT) = MonthOf(Veiculo.DataHoraBaixaHistorico) - {}",
                  TextoBool(a.mes == b.mes)));
  if (a.mes != b.mes) return true;
  log(fmt::format("--Ultimo-- - {} {}", a.dia, b.dia));
  // Within a month the packet has to be of the day of the last one or of the day after it.
  if (a.dia != b.dia && a.dia != b.dia + 1) return false;
  // The new packet's hour has to be the last one's hour plus the interval. A last packet at 22h
  // and an interval of 2 give 24, read as 0h: a packet of 0h is taken, one of 1h leads to a
  // download request.
  int somaHoras = b.hora + p.Intervalo;
  if (somaHoras == 24) somaHoras = 0;
  log(fmt::format("SomaHoras - {}", somaHoras));
  log(fmt::format("if SomaHoras = HourOf(Estatistico[0].DataHoraGMT) - {}", TextoBool(somaHoras == a.hora)));
  return somaHoras == a.hora;
}

std::optional<int32_t> TProcessarEstatistico::AtualizaOperacao(TVeiculoEstatistico& v, TDateTime dataHora) {
  // Creates an empty entry on the unit's first call. The cache lives across uploads; it is dropped
  // on a reload, on a lost connection and when a packet newer than the current operation's start
  // arrives.
  auto& h = ListaHistoricoOperacao[v.NumeroSerie];
  const std::string cab = fmt::format("[{} - {}]", v.CodigoVeiculo, Texto(dataHora));
  try {
    // Desde is the earliest time the cached periods cover. Read for 10:00, they also serve a
    // packet of 11:00; one of 09:00 needs a new read, because a period that ended at 09:30 was
    // left out of the first.
    if (h.Desde == 0 || dataHora < h.Desde) {
      h.Desde = dataHora;
      h.Periodos.clear();
      auto& q = comandos_->HistoricoOperacao;
      q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
      q.SetDateTime("DATAHORA", dataHora);
      q.Executar();
      while (q.Proximo())
        h.Periodos.push_back(
            {q.Campo(0u).AsInteger(), q.Campo(0u).IsNull(), q.Campo(1u).AsDateTime(), q.Campo(2u).AsDateTime()});
    }
    // An empty list is remembered as well, so a unit without history costs one query and not one
    // per packet.
    if (h.Periodos.empty()) {
      LogProcessador().AdicionarFmt("* * * %s - Não existe histórico de Operação Primária", false, stDebug, cab);
      return std::nullopt;
    }
    std::optional<int32_t> r;
    // The periods are in CODIGO order, so when two of them hold the time the one with the highest
    // CODIGO is used. A packet at the exact start of a period is outside it.
    const TPeriodoOperacao* achado = nullptr;
    for (const auto& p : h.Periodos)
      if (p.Inicio < dataHora && p.Fim >= dataHora) achado = &p;  // the last one wins
    if (achado) {
      // A period without an operation is logged as found but still answers "none", which leaves
      // the packet's operation null.
      if (!achado->OperacaoNula) r = achado->CodigoOperacao;
      LogProcessador().AdicionarFmt(
          "%s - THistoricoOperacao.AtualizaOperacao: %s", false, stDebug, cab,
          fmt::format("Dado Recebido {} encontrado operacao {} entre {} e {}", Texto(dataHora), achado->CodigoOperacao,
                      Texto(achado->Inicio), Texto(achado->Fim)));
    } else {
      LogProcessador().AdicionarFmt("%s - THistoricoOperacao.AtualizaOperacao: %s", false, stDebug, cab,
                                    "Operação não encontrado para registro da data " + Texto(dataHora));
    }
    return r;
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarFmt("THistoricoOperacao.AtualizaOperacao.%s - %s", false, stError, cab, e.what());
    // Desde was set before the query ran, so an entry left after a failure would pass for a
    // complete read. Without it the next packet reads the history again; this one is stored
    // without an operation.
    ListaHistoricoOperacao.erase(v.NumeroSerie);
    return std::nullopt;
  }
}

// The production record the customer "MIRALD" reads from its vertical table 10: seven rows of one
// group (the group code is the first row's key) with the vehicle, the packet's time, the reference
// point of the vehicle's first position from that time on, event 28's count and event 16's time.
void TProcessarEstatistico::RegistroCliente(TBlocoEstatistico& b, const TVeiculoEstatistico& v,
                                            const TEstatisticoZORO& p) {
  // When an event number occurs twice in the packet, the last occurrence counts; a missing one
  // leaves 0.
  int32_t quantidade28 = 0, tempo16 = 0;
  for (int j = 0, ne = p.GetEventos().GetCount(); j < ne; ++j) {
    const auto* ev = p.GetEventos()[j];
    if (!ev) continue;
    if (ev->Identificador == 28) quantidade28 = ev->Quantidade;
    if (ev->Identificador == 16) tempo16 = static_cast<int32_t>(ev->Tempo);
  }
  // One parameter, used both in the search below and in the row of field 53.
  const std::string dataHora = b.Dh(p.DataHora);
  // A SELECT ... INTO that finds no row leaves its variable as it was. The block may hold several
  // packets, so without this line a packet without a position would take the reference point of
  // the one before.
  b.Linha("R = NULL");
  // The match is a square, as latitude and longitude are tested apart, and among several matching
  // references the lowest CODIGO wins. The outer query takes the first position at or after the
  // packet's time, so R stays null if that position is near no reference.
  b.Linha(fmt::format(
      "SELECT FIRST 1 (SELECT FIRST 1 RF.CHAVEESTRANGEIRA FROM REFERENCIAS RF WHERE RF.APAGADO = 'F' AND "
      "ABS(RF.LATITUDE - RP.LATITUDE) <= RF.RAIO * 9 AND ABS(RF.LONGITUDE - RP.LONGITUDE) <= RF.RAIO * 9 ORDER BY "
      "RF.CODIGO) FROM RASTREAMENTO_PERIODICO RP WHERE RP.CODIGOVEICULO = {} AND RP.CODIGODISPOSITIVO = {} AND "
      "RP.DATAHORA >= {} ORDER BY RP.DATAHORA INTO :R",
      b.Int(v.CodigoVeiculo), b.Int(v.CodigoDispositivo), dataHora));
  b.Linha("G = GEN_ID(GEN_TAB_VERT_REPOSITORIO, 1)");
  // The first row uses G as its own key and the others draw new ones, while all of them carry G as
  // group. With G = 500, field 52 has CODIGO 500, and the other six rows have keys of their own
  // and CODIGO_GRUPO 500.
  auto linha = [&](bool primeira, int campo, const char* coluna, const std::string& valor) {
    b.Linha(
        fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, {}) "
                    "VALUES ({}, :G, 10, {}, {})",
                    coluna, primeira ? ":G" : "GEN_ID(GEN_TAB_VERT_REPOSITORIO, 1)", campo, valor));
  };
  linha(true, 52, "VALOR_STRING",
        b.Txt("PROD - " + v.Identificador_Veiculo + " - " +
                  plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", p.DataHora),
              250));
  linha(false, 53, "VALOR_DATETIME", dataHora);
  // The block's own variable, filled by the search above, not a parameter.
  linha(false, 54, "VALOR_STRING", ":R");
  linha(false, 55, "VALOR_STRING",
        b.Txt(v.Identificador_Veiculo + " - " + plataforma::FormatarDataHora("yyyy-mm-dd", p.DataHora), 250));
  linha(false, 56, "VALOR_INTEIRO", b.Int(quantidade28));
  linha(false, 57, "VALOR_INTEIRO", b.Int(tempo16));
  linha(false, 51, "VALOR_STRING", b.Txt(v.Chave_Estrangeira, 250));
}

// Checks the packets, gathers their rows and moves the unit's record on packet by packet, as each
// one is differenced against the one before; it answers how many were gathered. With isolado it
// also runs the statements, otherwise EnviarBloco does so later. The record is already changed
// when it throws, so the caller keeps a copy to put back. processado turns false after a partial
// download that stored something.
int TProcessarEstatistico::ProcessarPacotes(TVeiculoEstatistico& v, const TEstatistico& e, bool& processado,
                                            std::string& passo, bool isolado) {
  auto& lista = e.GetEstatistico();
  const int n = lista.GetCount();
  TBlocoEstatistico& b = comandos_->Bloco;
  if (isolado) b.Limpar();
  passo = "ProcessarPacotesEstatisticos";
  LogPasso(v.NumeroSerie, passo);
  // An upload that needs more than one block runs inside a savepoint, so that a failing block
  // takes back the upload's earlier ones too (a single statement is undone whole by itself).
  bool savepoint = false;
  auto executar = [&] {
    passo = "Executar CmdEstatistico";
    b.Executar(Transacao());
  };
  try {
    const TEstatisticoZORO* ultimo = nullptr;
    int escritos = 0;
    for (int k = 0; k < n; ++k) {
      const TEstatisticoZORO* pp = lista[k];
      if (!pp) continue;
      const TEstatisticoZORO& p = *pp;
      if (Depurando())
        LogProcessador().AdicionarFmt(
            "{%d / %d} [IdPacote = %d] DataHora Estatístico GMT = %s | [IdPacote = %d] DataHora Ultimo Estatítico = %s",
            false, stDebug, k + 1, n, p.IDPacote, Texto(p.DataHoraGMT), v.IDPacote, Texto(v.DataHoraBaixaHistorico));
      // Whole seconds are compared, so rounding in the stored time cannot make one packet look
      // older than itself. sv does not move inside the loop: each packet is measured against the
      // last one stored before this upload.
      const int64_t sp = Segundos(p.DataHoraGMT), sv = Segundos(v.DataHoraBaixaHistorico);
      if (sp < sv) {
        LogProcessador().Adicionar("- - - -> Horário Duplicado", false, {}, stDebug);
        // Skipped packets leave no trace in the record. An upload made of nothing else gathers no
        // rows, leaves the counters alone and is still acknowledged as handled.
        continue;
      }
      if (sp == sv) {
        // Same second as the stored packet: only the partial packet that follows a final one.
        if (Depurando())
          LogProcessador().AdicionarFmt("Tipo Atual - Parcial[%s] - Estatístico Anterior - Parcial[%s]", false, stDebug,
                                        TextoBool(p.Parcial), v.EstatisticoParcial);
        // With a final packet stored at 10:00:00, a partial one of 10:00:00 is taken and a second
        // final one is not. Once the partial one is in, the record says "T" and a further partial
        // of that second is skipped too.
        if (!(p.Parcial && v.EstatisticoParcial == "F")) {
          LogProcessador().Adicionar("Data do pacote igual a anterior e tipo incorreto", false, {}, stDebug);
          continue;
        }
      }
      // Tested before a new packet is started, so the last batch stays gathered and goes out
      // together with the counters row. An upload that fits in one block therefore gets no
      // savepoint.
      if (isolado && b.Pacotes() == kPacotesPorBlocoIsolado) {
        if (!savepoint) {
          Banco().ExecutarDireto(Transacao(), "SAVEPOINT ESTATISTICO");
          savepoint = true;
        }
        executar();
      }
      passo = "Parametrizar CmdEstatistico";
      b.NovoPacote();
      int64_t metros;
      std::string bk = "NULL";
      // "T" means that the unit sends metres, which are stored as they come. Otherwise the reading
      // is in pulses and is converted.
      if (v.Calibracao_HodometroCalibrado == "T") {
        metros = p.HodometroAcumulado;
      } else {
        if (v.Calibracao_FatorCalibragem > 0) {
          // Pulses since the calibration become kilometres, the calibrated odometer is added and
          // the sum is turned into metres. With 5000 pulses per kilometre, 1000000 pulses and 200
          // km at the calibration, a reading of 1012500 gives 12500 / 5000 + 200 = 202.5 km, which
          // is 202500 m.
          metros = static_cast<int64_t>((static_cast<double>(p.HodometroAcumulado - v.Calibracao_PulsosAcumulados) /
                                             v.Calibracao_FatorCalibragem +
                                         static_cast<double>(v.Calibracao_Hodometro)) *
                                        1000.0);
          if (Depurando())
            LogProcessador().AdicionarFmt(
                "Hodômetro original[%d](Último hodômetro[%d] Pulsos acumulados[%d] Fator[%s]) = Hodômetro convertido[%d]",
                false, stDebug, p.HodometroAcumulado, v.Calibracao_Hodometro, v.Calibracao_PulsosAcumulados,
                fmt::format("{:.3f}", v.Calibracao_FatorCalibragem), metros);
        } else {
          LogProcessador().Adicionar("FatorK não definido!", false, {}, stDebug);
          metros = 0;
          b.Linha(
              fmt::format("INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, TELEMETRIA) "
                          "VALUES ({}, {}, {}, 'T')",
                          b.Int(v.CodigoVeiculo), b.Int(v.CodigoDispositivo), b.Dh(p.DataHora)));
        }
        // The raw reading is kept beside the converted one. Its column takes 32 signed bits, so a
        // reading above 2147483647 is stored by its bit pattern: 3000000000 becomes -1294967296.
        // For a unit that sends metres the column stays null.
        bk = b.Int(static_cast<int32_t>(static_cast<uint32_t>(p.HodometroAcumulado)));
      }
      // Metres at the previous packet, read before the record is moved on further down.
      const int64_t anterior = v.HodometroAnterior * 1000 + v.HodometroAnteriorSobra;
      const int64_t km = metros / 1000;
      const int32_t sobra = static_cast<int32_t>(metros % 1000);
      // The distance since the previous packet, split like the odometer into kilometres and
      // metres. From 202300 m to 202500 m it is 200, stored as 0 and 200. It is negative when the
      // odometer went back, and then both parts are: -1500 gives -1 and -500.
      const int32_t parcial = static_cast<int32_t>(metros - anterior);
      // Both the company and the vehicle must use real-time operation. The operation is then left
      // null here and a mark is written, which TProcessarEstatisticoOpTempoReal picks up.
      const bool tempoReal = v.EmpresaOperacaoTempoReal == "T" && v.VeiculoOperacaoTempoReal == "T";
      std::string operacao = "NULL";
      if (!tempoReal) {
        // A packet later than the start of the current primary operation gets that operation, null
        // if its code is below 1. An older one, typically from a download, is looked up in the
        // history. The cached periods are dropped in the first case, so the next old packet reads
        // them afresh.
        if (p.DataHora > v.DataHora_UltimaInconformidade) {
          if (v.CodigoOperacao >= 1) operacao = b.Int(v.CodigoOperacao);
          ListaHistoricoOperacao.erase(v.NumeroSerie);
        } else if (auto op = AtualizaOperacao(v, p.DataHora)) {
          operacao = b.Int(*op);
        }
      }
      // Units below "h78", again compared as text, store their interval and leave the type and
      // driver columns null; newer ones do the reverse.
      const bool antigo = v.VersaoFW < "h78";
      // Who drove: the badge as the unit sent it, trimmed.
      b.Linha(fmt::format(
          "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
          "INTERVALO, HODOMETRO, HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, "
          "ESTATISTICO_PARCIAL, TIPO, MOTORISTA, HODOMETRO_PARCIAL, HODOMETRO_PARCIAL_SOBRA, CODIGOOPERACAO, "
          "LONGITUDE, LATITUDE, CONSUMO_ABSOLUTO, CONSUMO_PARCIAL, HODOMETRO_SOBRA, VERSAO, SEQUENCIAL, "
          "DISTANCIA_FRENAGEM, PERC_INTENSIDADE_ALTA, PERC_INTENSIDADE_MEDIA, PERC_INTENSIDADE_BAIXA) VALUES (:K, "
          "{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, '{}', {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "
          "{})",
          b.Int(v.CodigoVeiculo), b.Int(v.CodigoDispositivo), b.Dh(p.DataHora), b.Dh(p.DataHoraGMT),
          antigo ? b.Dbl(p.Intervalo) : "NULL", b.Big(km), bk, b.Dbl(p.TempoMovimento), b.Int(p.VelocidadeMaxima),
          b.Int(p.QtdeFreioPe), p.Parcial ? "T" : "F", antigo ? "NULL" : b.Txt(std::to_string(p.Tipo), 10),
          antigo ? "NULL" : b.Txt(plataforma::Aparar(p.Motorista), 64), b.Int(parcial / 1000), b.Int(parcial % 1000),
          operacao, b.Int(p.Longitude), b.Int(p.Latitude), b.Int(p.ConsumoAbsoluto),
          b.Int(static_cast<int32_t>(static_cast<uint32_t>(p.ConsumoAbsoluto) -
                                     static_cast<uint32_t>(v.ConsumoAbsolutoAnterior))),
          b.Int(sobra), b.Txt(std::to_string(p.Versao), 20), b.Int(p.IDPacote), b.Int(p.DistanciaFrenagem),
          b.Dbl(p.PercIntensidadeAlta), b.Dbl(p.PercIntensidadeMedia), b.Dbl(p.PercIntensidadeBaixa)));
      // The odometer went back. The quantity is the negative difference: 202500 m before and
      // 202300 m now store -200. :K ties the row to the packet inserted just above.
      if (anterior > metros)
        b.Linha(
            fmt::format("INSERT INTO INCONFORMIDADES_EQUIPAMENTOS (CODIGO_VEICULO, DATA_HORA, "
                        "CODIGO_ESTATISTICOS_ZORO, QUANTIDADE_EXCEDIDA) VALUES ({}, {}, :K, {})",
                        b.Int(v.CodigoVeiculo), b.Dh(p.DataHora), b.Dbl(static_cast<double>(metros - anterior))));
      // These three become the "previous" values of the next packet, and may move only once the
      // rows above have used the old ones. The partial consumption is taken modulo 2^32, so a
      // counter that passes the 32-bit limit still gives the right step: from -6 (4294967290
      // unsigned) to 10 it is 16.
      v.ConsumoAbsolutoAnterior = p.ConsumoAbsoluto;
      v.HodometroAnterior = km;
      v.HodometroAnteriorSobra = sobra;
      // The mark for the real-time operation worker; a failure of it alone leaves the packet
      // written without its mark (the worker's log keeps the miss).
      if (tempoReal)
        b.Linha(
            "BEGIN INSERT INTO ESTAT_ZORO_OPTEMPOREAL (CODIGO_ESTATISTICOS_ZORO, TIPOINSERCAO) VALUES (:K, 'T'); "
            "WHEN ANY DO BEGIN END END");
      for (int j = 0, ne = p.GetEventos().GetCount(); j < ne; ++j) {
        const auto* ev = p.GetEventos()[j];
        // An event with neither count nor time gets no row. If just one of the two is zero, the
        // row is written with that column null.
        if (!ev || (ev->Quantidade == 0 && ev->Tempo == 0)) continue;
        if (Depurando())
          LogProcessador().AdicionarFmt("InserindoEventos [%d - %d]", false, stDebug, ev->Identificador,
                                        ev->Quantidade);
        b.Linha(
            fmt::format("INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
                        "QUANTIDADE, TEMPO) VALUES (:K, {}, {}, {})",
                        b.Txt(std::to_string(ev->Identificador), 10), b.IntOuNulo(ev->Quantidade),
                        ev->Tempo == 0 ? "NULL" : b.Dbl(ev->Tempo)));
      }
      // Band rows only when they carry data; zero bands stay null.
      auto faixas = [&](const char* tabela, const char* coluna, std::initializer_list<int32_t> valores,
                        const char* texto, bool real) {
        if (std::all_of(valores.begin(), valores.end(), [](int32_t x) { return x == 0; })) return;
        LogPasso(v.NumeroSerie, texto);
        std::string colunas = "CODIGO_ESTATISTICO_ZORO", vals = ":K";
        // The columns are numbered from 1 after the common prefix. Values 0, 12, 0, 0, 3 for
        // FAIXAGIRO write 12 to FAIXAGIRO2 and 3 to FAIXAGIRO5, with NULL in the others.
        int i = 1;
        for (int32_t x : valores) {
          colunas += fmt::format(", {}{}", coluna, i++);
          vals += ", " + (x == 0 ? std::string("NULL") : real ? b.Dbl(x) : b.Int(x));
        }
        b.Linha(fmt::format("INSERT INTO {} ({}) VALUES ({})", tabela, colunas, vals));
      };
      const auto& g = p.GetTempoFaixaGiro();
      faixas("ESTATISTICOS_ZORO_FAIXAGIRO", "FAIXAGIRO",
             {g.TempoFaixaGiro1, g.TempoFaixaGiro2, g.TempoFaixaGiro3, g.TempoFaixaGiro4, g.TempoFaixaGiro5},
             "InserindoFaixaGiro", false);
      const auto& fv = p.GetTempoFaixaVelocidade();
      faixas("ESTATISTICOS_ZORO_FAIXAVEL", "FAIXAVELOCIDADE",
             {fv.TempoFaixaVelocidade1, fv.TempoFaixaVelocidade2, fv.TempoFaixaVelocidade3, fv.TempoFaixaVelocidade4,
              fv.TempoFaixaVelocidade5, fv.TempoFaixaVelocidade6},
             "InserindoFaixaVelocidade", false);
      const auto& pa = p.GetTempoPedalAcelerador();
      faixas("ESTATISTICOS_ZORO_PEDALACEL", "TEMPOPEDALACEL",
             {pa.TempoPedalAcelerador1, pa.TempoPedalAcelerador2, pa.TempoPedalAcelerador3, pa.TempoPedalAcelerador4,
              pa.TempoPedalAcelerador5},
             "InserindoAcionamentoPedalAcelerador", true);
      // Needs both the company's short name and a foreign key on the vehicle, since the key itself
      // is the value of field 51.
      if (v.Empresa == kEmpresaRegistroCliente && !v.Chave_Estrangeira.empty()) RegistroCliente(b, v, p);
      ultimo = &p;
      ++escritos;
      // The stored packet's kind is what the next packet of the same second is checked against.
      v.EstatisticoParcial = p.Parcial ? "T" : "F";
    }
    // Stays null when each packet was skipped; counters, sequence and times are then left as they
    // were.
    if (ultimo) {
      int32_t pacote = ultimo->IDPacote;
      // After a complete download of packets below version 8 the stored number is 0, so the next
      // normal packet expected is 1. In other cases it is the last packet's own number.
      if (e.TipoBaixa == TTipoBaixa_BaixaOk && ultimo->Versao < 8) pacote = 0;
      // After a partial download the time is set 120 minutes back, so the 150-minute check can ask
      // again in 30 minutes. This counts when the request that follows at once cannot be sent, as
      // a request that is sent sets the time anew.
      v.DataHoraUltimaInformacao =
          e.TipoBaixa == TTipoBaixa_BaixaParcial ? plataforma::Agora() - 120.0 / 1440.0 : plataforma::Agora();
      passo = "Atualizar controlador Estatistico";
      LogPasso(v.NumeroSerie, passo);
      // The counters row is made when the unit has none yet, so that a unit registered after the
      // seed keeps its sequence across restarts too.
      b.Linha(
          fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_INFO_ESTATISTICOS (CODIGODISPOSITIVO, "
                      "ULTIMO_PACOTE_ESTATISTICO, DATAHORA_ULTPACOTE_ESTATISTICO, ULTIMO_HODOMETRO, "
                      "ULTIMO_HODOMETRO_SOBRA, ULTIMO_CONSUMO_ABSOLUTO, ULTIMO_DISPOSITIVO_ID) VALUES ({}, {}, {}, "
                      "{}, {}, {}, {}) MATCHING (CODIGODISPOSITIVO)",
                      b.Int(v.CodigoDispositivo), b.Int(pacote), b.Dh(ultimo->DataHoraGMT), b.Big(v.HodometroAnterior),
                      b.Int(v.HodometroAnteriorSobra), b.Int(v.ConsumoAbsolutoAnterior),
                      b.Int(std::atoi(e.IdentificadorDispositivo.c_str()))));
      // The last packets and the counters row go out in one statement. In the shared case both
      // wait in the block, again together, so the stored number cannot get ahead of the packets.
      if (isolado) executar();
      if (Depurando())
        LogProcessador().AdicionarFmt("Exec Controlador: CodigoDispositivo[%d] MaiorData[%s] IdPacote[%d]", false,
                                      stDebug, v.CodigoDispositivo, Texto(ultimo->DataHoraGMT), pacote);
      // In the shared case the record moves although nothing has been written yet. A later upload
      // of the same unit in this step is therefore judged against this one, and ReenviarIsolados
      // has to rewind the record if the block fails.
      v.IdentificadorTipoDispositivo = e.IdentificadorDispositivo;
      v.DataHoraBaixaHistorico = ultimo->DataHoraGMT;
      v.IDPacote = pacote;
      if (e.TipoBaixa == TTipoBaixa_BaixaParcial) {
        // This changes the record in memory only; the counters row keeps the real number in
        // pacote.
        v.IDPacote = 99999;
        processado = false;  // a partial download is followed at once by a new request
      }
    }
    if (savepoint) Banco().ExecutarDireto(Transacao(), "RELEASE SAVEPOINT ESTATISTICO ONLY");
    return escritos;
  } catch (const std::exception& ex) {
    // A shared block also holds the rows of other uploads, so it is not cleared here; the caller
    // does that in ReenviarIsolados, which writes those uploads again.
    if (isolado) b.Limpar();
    if (savepoint && !ErroDeConexao(ex)) {
      // Rolling back to a savepoint undoes the work but keeps the savepoint, hence the release
      // after it. With the connection lost neither statement could run, and the transaction is
      // gone anyway.
      Banco().ExecutarDireto(Transacao(), "ROLLBACK TO SAVEPOINT ESTATISTICO");
      Banco().ExecutarDireto(Transacao(), "RELEASE SAVEPOINT ESTATISTICO ONLY");
    }
    throw;
  }
}

void TProcessarEstatistico::EnviarBloco(std::vector<TNoBloco>& noBloco) {
  // This also covers a step that has nothing but pending requests, in which comandos_ may not
  // exist yet.
  if (noBloco.empty()) return;
  TBlocoEstatistico& b = comandos_->Bloco;
  try {
    b.Executar(Transacao());
  } catch (const std::exception& ex) {
    // A failed Executar keeps its rows, and they have to go before any upload is gathered again.
    b.Limpar();
    if (ErroDeConexao(ex)) throw;
    // The error does not say which upload caused it, so each is tried alone; the good ones get
    // through and just the bad one is lost.
    ReenviarIsolados(noBloco);
  }
  noBloco.clear();
}

void TProcessarEstatistico::ReenviarIsolados(std::vector<TNoBloco>& noBloco) {
  // The block is undone whole: the units go back to where they were before it, and each upload
  // is written again on its own.
  comandos_->Bloco.Limpar();
  // Backwards, because a unit may have two uploads in the block. The copy kept for the second
  // already contains the first, so the oldest copy has to be put back last.
  for (auto it = noBloco.rbegin(); it != noBloco.rend(); ++it) *it->Veiculo = it->Antes;
  for (auto& nb : noBloco) {
    std::string passo;
    // The value that comes back is not used: Processar decides on a download request from the
    // upload's first pass.
    bool processado = true;
    const TVeiculoEstatistico antes = *nb.Veiculo;
    try {
      ProcessarPacotes(*nb.Veiculo, *nb.Envio, processado, passo, true);
    } catch (const std::exception& ex2) {
      *nb.Veiculo = antes;
      if (ErroDeConexao(ex2)) throw;
      // The upload is given up and will be acknowledged with the others. The reload makes the next
      // step start from what the tables really hold.
      RecarregarVeiculos = true;
      LogPrincipal().AdicionarErroCritico(&ex2, "TProcessarEstatistico." + passo, false);
      LogProcessador().AdicionarErroCritico(&ex2, "Processar [" + nb.Envio->NumeroSerie + "] - " + passo, false);
    }
  }
  noBloco.clear();
}

void TProcessarEstatistico::Processar() {
  if (RecarregarVeiculos) {
    // The periods may have changed as well, so they are read anew along with the units.
    ListaHistoricoOperacao.clear();
    CarregarVeiculos();  // a failure goes up: the next cycle tries again, the queue waits
    RecarregarVeiculos = false;
    UltimaCargaVeiculos = plataforma::Agora();
  }
  std::vector<TEnvio> local;
  bool pendentes;
  {
    std::lock_guard g(SecaoCriticaComandos);
    // Just a look at the list: an idle cycle can return without opening a transaction, and a step
    // with nothing but requests still runs.
    pendentes = !ListaComandosPendentes.empty();
  }
  {
    std::lock_guard g(SecaoCritica);
    // The whole queue is taken in one swap, so senders wait no longer than that. The counters go
    // to zero under the same lock, since AdicionarEstatistico compares them to find the moment the
    // limit is crossed.
    local.swap(ListaEstatisticos);
    QtdeNaFila = 0;
    pacotesNaFila_ = 0;
  }
  if (local.empty() && !pendentes) return;
  if (pendentes) ProcessarComandosPendentes();
  if (Depurando())
    LogProcessador().AdicionarFmt("Total de registros a processar: %d", false, stDebug, static_cast<int>(local.size()));
  // Prepared once per attachment and kept between steps; AoPerderConexao drops it.
  if (!comandos_ && !local.empty()) {
    AbrirTransacao();
    comandos_ = std::make_unique<TComandos>(Transacao());
  }
  // Uploads share a transaction: each runs inside a savepoint, so that a failing upload takes
  // back only its own rows, and the transaction is committed once kPacotesPorCommit packets are
  // written (and at the end). A message is acknowledged only after its rows are committed.
  size_t i = 0, naoConfirmado = 0;  // uploads [naoConfirmado, i) are written and not committed
  int pacotesSemCommit = 0;
  std::vector<TNoBloco> noBloco;  // uploads whose rows wait in the shared block
  // A step that ended in an exception may have left rows behind, and its uploads are back in the
  // queue; kept here, those rows would be written twice.
  if (comandos_) comandos_->Bloco.Limpar();
  // Inside a step the commits retain the transaction; the step ends with a full commit, so that
  // the record versions the step leaves behind (a unit's counters row is updated per upload) can
  // be collected once it is over.
  auto confirmar = [&](size_t ate, bool reter) {
    // Rows still waiting in the shared block are not part of the transaction yet. They have to be
    // sent before the commit, or their messages would be acknowledged without having been stored.
    EnviarBloco(noBloco);
    if (Transacao().Ativa()) {
      if (reter)
        Transacao().CommitRetaining();
      else
        Transacao().Commit();
    }
    // ate is the first upload that is not covered. Unknown, empty and refused uploads lie in the
    // range too and are acknowledged here with the rest.
    for (; naoConfirmado < ate; ++naoConfirmado) {
      local[naoConfirmado].Conclusao.reset();  // committed, or refused for good: the message is done
      ++enviosTratados_;
    }
    pacotesSemCommit = 0;
  };
  try {
    for (; i < local.size(); ++i) {
      QtdeEmProcessamento = static_cast<int>(local.size() - i);
      const TEstatistico& e = *local[i].Dados;
      const std::string& ns = e.NumeroSerie;
      std::string passo = "Abrindo Transação";
      LogPasso(ns, passo);
      AbrirTransacao();
      if (Depurando())
        LogProcessador().AdicionarFmt("Item ListaInterna = %d/%d", false, stDebug, static_cast<int>(i + 1),
                                      static_cast<int>(local.size()));
      passo = "BuscarVeiculo";
      LogPasso(ns, passo);
      // An unknown serial leaves processado false, but without a record no request is sent either;
      // the upload is merely acknowledged at the next commit.
      TVeiculoEstatistico* v = BuscarVeiculo(ns);
      bool processado = false;
      if (!v) {
        LogPasso(ns, "Veículo não identificado");
      } else if (e.GetEstatistico().GetCount() == 0 || !e.GetEstatistico()[0]) {
        LogPasso(ns, "Sem pacotes");
        processado = true;  // nothing to write and nothing missing
      } else {
        {
          // Reported versions are applied before the upload is judged, because DecidirProcessar
          // and the columns written depend on the firmware version. Reports for units that send
          // nothing stay in the maps.
          std::lock_guard g(SecaoCriticaVersoes);
          if (auto it = ListaVersaoFW.find(ns); it != ListaVersaoFW.end()) {
            if (Depurando())
              LogProcessador().AdicionarFmt("Atualizar Info de Firmware de AVL de [%s] para [%s]", false, stDebug,
                                            v->VersaoFW, it->second);
            const std::string nova = plataforma::Aparar(it->second);
            if (nova != v->VersaoFW) v->VersaoFW = nova;
            ListaVersaoFW.erase(it);
          }
          if (auto it = ListaVersaoFW_Key.find(ns); it != ListaVersaoFW_Key.end()) {
            const std::string nova = plataforma::Aparar(it->second);
            if (!nova.empty()) {
              if (Depurando())
                LogProcessador().AdicionarFmt("Atualizar Info de Firmware de teclado de [%s] para [%s]", false, stDebug,
                                              v->Versao_FW_KEY, nova);
              v->Versao_FW_KEY = nova;
            }
            ListaVersaoFW_Key.erase(it);
          }
        }
        if (Depurando())
          LogProcessador().AdicionarFmt("Replicado = [%s] - TipoBaixa = [%s] - Versao = [%s]", false, stDebug,
                                        TextoBool(Replicado(ns)), TextoTipoBaixa(e.TipoBaixa), v->VersaoFW);
        processado = DecidirProcessar(*v, e);
        if (Depurando())
          LogProcessador().AdicionarFmt("If Resultado [%s] - CodigoVeiculo [%d] - CodigoDispositivo [%d]", false,
                                        stDebug, TextoBool(processado), v->CodigoVeiculo, v->CodigoDispositivo);
        if (processado && v->CodigoVeiculo != -1 && v->CodigoDispositivo != -1) {
          // Taken after the new versions were applied, so putting it back undoes the packets'
          // changes and keeps the versions.
          const TVeiculoEstatistico antes = *v;
          // An upload that fits in what the shared block has left joins it; a longer one is
          // written on its own, after the block.
          const int n = e.GetEstatistico().GetCount();
          // n also counts null and duplicate entries, so it is an upper bound of what will be
          // gathered. If a block took 32 packets and held 30, an upload of 2 would join it and one
          // of 3 would be written alone.
          const bool isolado = n > kPacotesPorBloco - comandos_->Bloco.Pacotes();
          // The waiting uploads go first, to keep the order of arrival; one of them may belong to
          // this same unit.
          if (isolado) EnviarBloco(noBloco);
          try {
            pacotesSemCommit += ProcessarPacotes(*v, e, processado, passo, isolado);
            if (!isolado) {
              // The pointer to the record stays valid because the unit list is not reloaded inside
              // a step.
              noBloco.push_back({&e, v, antes});
              if (comandos_->Bloco.Pacotes() >= kPacotesPorBloco) EnviarBloco(noBloco);
            }
          } catch (const std::exception& ex) {
            *v = antes;
            if (ErroDeConexao(ex)) throw;
            // The shared block may hold part of this upload: the uploads before it in the block
            // are written again on their own.
            if (!isolado) ReenviarIsolados(noBloco);
            // Refused for good (a row the tables will not take): its rows went, the others stay.
            RecarregarVeiculos = true;
            LogPrincipal().AdicionarErroCritico(&ex, "TProcessarEstatistico." + passo, false);
            LogProcessador().AdicionarErroCritico(&ex, "Processar [" + ns + "] - " + passo, false);
            processado = true;  // no download request for a packet the database will not take
          }
        }
      }
      // Reached when the upload did not follow the stored packet or was a partial download. A
      // refused upload is not kept: its message is acknowledged like the others and the request
      // takes its place.
      if (v && !processado) {
        LogPasso(ns, "Inserindo Comando");
        InserirComandoBaixaEstatistico(*v, "Baixa Estatistico - Falta de Pacote", e.Tecnologia,
                                       e.IdentificadorDispositivo);
      }
      LogPasso(ns, "Liberando variável do veículo");
      // Tested between uploads, so one upload is not split over two commits. i + 1 includes the
      // upload just handled.
      if (pacotesSemCommit >= kPacotesPorCommit) {
        LogPasso(ns, "Commitar Transação");
        confirmar(i + 1, true);
      }
    }
    confirmar(local.size(), false);
  } catch (const std::exception& e) {
    // The database went away (or the transaction cannot go on): what was not committed waits in
    // the queue, its messages unacknowledged, and goes again on the next attachment; the unit
    // records are read again from what was committed.
    ReverterTransacao(&Transacao());
    {
      std::lock_guard g(SecaoCritica);
      // Starts at the first upload that was not committed and puts them ahead of what came in
      // meanwhile, so the packets keep their order.
      DevolverAFrente(ListaEstatisticos, local, naoConfirmado);
      QtdeNaFila = static_cast<int>(ListaEstatisticos.size());
      // Counted afresh, as the queue now mixes returned and new uploads.
      pacotesNaFila_ = 0;
      for (const auto& x : ListaEstatisticos)
        pacotesNaFila_ += static_cast<size_t>(std::max(1, x.Dados->GetEstatistico().GetCount()));
    }
    QtdeEmProcessamento = 0;
    RecarregarVeiculos = true;
    throw;
  }
  LogProcessador().Adicionar("Liberar Variáveis", false, {}, stDebug);
  QtdeEmProcessamento = 0;
  // What came meanwhile goes at once when it already fills a commit.
  {
    std::lock_guard g(SecaoCritica);
    if (pacotesNaFila_ >= static_cast<size_t>(kPacotesPorCommit)) Acordar();
  }
}

// ------------------------------------------------------------------------------------------------
// TProcessarEstatisticoOpTempoReal

TProcessarEstatisticoOpTempoReal::TProcessarEstatisticoOpTempoReal(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarEstatisticoOpTempoReal", std::move(contexto), tempoEspera) {}

TProcessarEstatisticoOpTempoReal::~TProcessarEstatisticoOpTempoReal() {
  // A destructor that lets an exception out ends the program, so a failure to stop the thread is
  // just logged.
  try {
    EncerrarThread();
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, " TProcessarEstatisticoOpTempoReal.Destroy ", false);
  }
}

void TProcessarEstatisticoOpTempoReal::Progresso(const std::string& texto) {
  // Kept after logging, because the error lines of Processar use it to tell where the step stood.
  etapa_ = fmt::format("TProcessarEstatisticoOpTempoReal - {}", texto);
  LogProcessador().Adicionar(etapa_, false, {}, stDebug);
}

void TProcessarEstatisticoOpTempoReal::InicializarVariaveisBD() { TProcessar::InicializarVariaveisBD(); }

void TProcessarEstatisticoOpTempoReal::AoPerderConexao() {
  qryOperacaoVeiculo.reset();
  qryOPTempoRealPendentes.reset();
  qryAtualizarOperacao.reset();
  qryApagarPendente.reset();
  transacaoProcedimento_.reset();
}

void TProcessarEstatisticoOpTempoReal::ReprocessarTelemetria() {
  std::string passo = "Abrir Conexão";
  try {
    // The procedure runs in a transaction of its own, so a failure in it takes nothing from the
    // worker's main transaction. Errors other than a lost connection stay in this method, and
    // Processar carries on with the pending marks.
    if (!transacaoProcedimento_) CriarTransacao(transacaoProcedimento_);
    if (!transacaoProcedimento_->Ativa()) transacaoProcedimento_->Iniciar();
    passo = "Executar Procedure";
    const auto inicio = std::chrono::steady_clock::now();
    // Prepared anew each step: the procedure may be created (or dropped) while the store runs.
    TComando q(*transacaoProcedimento_, "SELECT TOTAL_INSERIDOS, TOTAL_APAGADOS FROM REPROCESSAR_TELE");
    q.Executar();
    int64_t apagados = 0, inseridos = 0;
    if (q.Proximo()) {
      apagados = q.Campo("TOTAL_APAGADOS").AsInt64();
      inseridos = q.Campo("TOTAL_INSERIDOS").AsInt64();
      q.Fechar();
    }
    // The duration is split for the log: 3725042 ms reads "01h 02m 05s.042".
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    LogProcessador().AdicionarFmt(
        "Total Registros Processados: %.3d | Informações Geradas: %.3d em %s", true, stWarning, apagados, inseridos,
        fmt::format("{:02}h {:02}m {:02}s.{:03}", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
    passo = "Commitar Transação";
    if (transacaoProcedimento_->Ativa()) transacaoProcedimento_->Commit();
    // After a success, the same failure counts as new again and gets an error line.
    ultimaFalhaProcedimento_.clear();
  } catch (const std::exception& e) {
    if (transacaoProcedimento_) ReverterTransacao(transacaoProcedimento_.get());
    if (ErroDeConexao(e)) throw;
    // A missing procedure fails every step the same way: its first failure is an error line,
    // the repeats are debug lines, so that the log says it once and the step goes on.
    const std::string texto = e.what();
    if (texto != ultimaFalhaProcedimento_) {
      LogProcessador().AdicionarErroCritico(&e, "ReprocessarTelemetria." + passo, false);
      ultimaFalhaProcedimento_ = texto;
    } else {
      LogProcessador().AdicionarFmt("ReprocessarTelemetria.%s: %s", false, stDebug, passo, texto);
    }
  }
}

void TProcessarEstatisticoOpTempoReal::Processar() {
  Progresso("Iniciando Processamento");
  ReprocessarTelemetria();
  // Counts the marks tried, failed ones included. It paces the commits and decides at the end
  // whether to go on at once.
  int i = 0;
  try {
    AbrirTransacao();
    // The four statements are made and dropped together, so testing one is enough.
    if (!qryOPTempoRealPendentes) {
      // Oldest marks first, and a limited number per step. A mark whose packet, vehicle or company
      // no longer exists does not pass the joins and stays where it is.
      qryOPTempoRealPendentes = std::make_unique<TComando>(
          Transacao(),
          "SELECT EO.CODIGO, EO.CODIGO_ESTATISTICOS_ZORO, EO.TIPOINSERCAO, EA.CODIGOVEICULO, "
          "COALESCE(EA.DATAHORA_GMT, EA.DATAHORA) AS DATAHORA, E.UTILIZA_OPERACAO_TEMPOREAL AS "
          "EMPRESA_OPERACAO_TEMPOREAL, V.UTILIZA_OPERACAO_TEMPOREAL AS VEICULO_OPERACAO_TEMPOREAL "
          "FROM ESTAT_ZORO_OPTEMPOREAL EO "
          "JOIN ESTATISTICOS_ZORO EA ON EA.CODIGO = EO.CODIGO_ESTATISTICOS_ZORO "
          "JOIN VEICULOS V ON V.CODIGO = EA.CODIGOVEICULO "
          "JOIN EMPRESAS E ON E.CODIGO = V.CODIGOEMPRESA "
          "ORDER BY EO.CODIGO ROWS " +
              std::to_string(kLinhasPorPasso));
      // The operation carried out at that time is used, or the company's travel operation when
      // none covers it. RANGEOK is 'T' when some operation ends at or after the time. With
      // operations from 08:00 to 10:00 and from 11:00 to 12:00, a packet of 10:30 gets the travel
      // operation, and one of 13:00 gets 'F' and is not updated.
      qryOperacaoVeiculo = std::make_unique<TComando>(
          Transacao(),
          "SELECT COALESCE(OPV.CODIGO, OPE.CODIGO) AS CODIGOOPERACAO, "
          "CASE WHEN EXISTS (SELECT 1 FROM VEICULOS_OPERACAO_REALIZADA R WHERE R.CODIGO_VEICULO = V.CODIGO AND "
          "R.APAGADO = 'F' AND COALESCE(R.DATA_HORA_FIM, R.DATA_HORA_ULTIMA_ATUALIZACAO) >= :DATAHORA) "
          "THEN 'T' ELSE 'F' END AS RANGEOK "
          "FROM VEICULOS V "
          "JOIN EMPRESAS E ON E.CODIGO = V.CODIGOEMPRESA "
          "JOIN OPERACOES_TECNOLOGIA OPE ON OPE.CODIGOOPERACOES = E.CODIGO_OPERACAO_DESLOCAMENTO "
          "LEFT JOIN VEICULOS_OPERACAO_REALIZADA VRS ON VRS.CODIGO_VEICULO = V.CODIGO AND VRS.APAGADO = 'F' AND "
          "VRS.DATA_HORA_INI <= :DATAHORA AND COALESCE(VRS.DATA_HORA_FIM, VRS.DATA_HORA_ULTIMA_ATUALIZACAO) >= "
          ":DATAHORA "
          "LEFT JOIN OPERACOES_TECNOLOGIA OPV ON OPV.CODIGOOPERACOES = VRS.CODIGO_OPERACAO "
          "WHERE V.CODIGO = :CODIGOVEICULO");
      qryAtualizarOperacao = std::make_unique<TComando>(
          Transacao(), "UPDATE ESTATISTICOS_ZORO SET CODIGOOPERACAO = :CODIGOOPERACAO WHERE CODIGO = :CODIGO");
      qryApagarPendente =
          std::make_unique<TComando>(Transacao(), "DELETE FROM ESTAT_ZORO_OPTEMPOREAL WHERE CODIGO = :CODIGO");
    }
    Progresso("Buscando dados: qryOPTempoRealPendentes.Open");
    auto& q = *qryOPTempoRealPendentes;
    try {
      q.Executar();
      if (!getTerminated()) {
        Progresso("FetchAll");
        // The rows are read to the end before any is handled, so no cursor is open on the marks
        // table while its rows are deleted and committed.
        std::vector<TPendente> lidos;
        while (q.Proximo()) {
          TPendente p;
          p.Codigo = q.Campo(0u).AsInt64();
          p.CodigoEstatistico = q.Campo(1u).AsInt64();
          p.TipoInsercao = q.Campo(2u).AsString();
          p.CodigoVeiculo = q.Campo(3u).AsInteger();
          p.DataHora = q.Campo(4u).AsDateTime();
          p.EmpresaOperacaoTempoReal = q.Campo(5u).AsString();
          p.VeiculoOperacaoTempoReal = q.Campo(6u).AsString();
          lidos.push_back(std::move(p));
        }
        if (!lidos.empty()) {
          Progresso(fmt::format("Dados encontrados: {} - Incluindo em memória", lidos.size()));
          int contagem = 0;
          for (auto& p : lidos) {
            // Stopping here loses nothing, as the marks are still in the table.
            if (getTerminated()) break;
            cdsOPTempoRealPendentes.push_back(std::move(p));
            // Paces the progress lines only; nothing is committed while reading.
            if (++contagem == kLinhasPorCommit) {
              Progresso(fmt::format("Range em memória [{}] até o Código (Pendencia): {}",
                                    cdsOPTempoRealPendentes.size(), cdsOPTempoRealPendentes.back().Codigo));
              contagem = 0;
            }
          }
        }
      }
    } catch (...) {
      q.Fechar();
      throw;
    }
    q.Fechar();
    // The read is over and nothing was written.
    if (Transacao().Ativa()) Transacao().Rollback();
    if (getTerminated() || cdsOPTempoRealPendentes.empty()) {
      Progresso("Não encontrados apontamentos pendentes!");
    } else {
      Progresso(fmt::format("Apontamentos pendentes: {}", cdsOPTempoRealPendentes.size()));
      int atualizados = 0, naoEncontrados = 0;
      size_t linha = 0;
      while (!getTerminated() && linha < cdsOPTempoRealPendentes.size()) {
        const TPendente& p = cdsOPTempoRealPendentes[linha];
        try {
          // Counted before the work, so a row that fails also moves the commit rhythm.
          ++i;
          // Opened for each row, because the row before may have ended the transaction with a
          // commit or a rollback.
          AbrirTransacao();
          if (p.EmpresaOperacaoTempoReal == "T" && p.VeiculoOperacaoTempoReal == "T") {
            try {
              qryOperacaoVeiculo->SetInteger("CODIGOVEICULO", p.CodigoVeiculo);
              qryOperacaoVeiculo->SetDateTime("DATAHORA", p.DataHora);
              qryOperacaoVeiculo->Executar();
              const bool achou = qryOperacaoVeiculo->Proximo();
              const bool rangeOk = achou && qryOperacaoVeiculo->Campo(1u).AsString() == "T";
              const int32_t operacao = achou ? qryOperacaoVeiculo->Campo(0u).AsInteger() : 0;
              // Just the first row is used, so the cursor is closed before the statement is
              // executed for the next mark.
              if (achou) qryOperacaoVeiculo->Fechar();
              if (rangeOk) {
                qryAtualizarOperacao->SetInt64("CODIGO", p.CodigoEstatistico);
                qryAtualizarOperacao->SetInteger("CODIGOOPERACAO", operacao);
                qryAtualizarOperacao->Executar();
                LogProcessador().AdicionarFmt(
                    "TProcessarEstatisticoOpTempoReal[Veículo %d PK Estatístico %d (Tipo: %s)] - Operação "
                    "Atualizada[%d]!",
                    false, stWarning, p.CodigoVeiculo, p.CodigoEstatistico, p.TipoInsercao, operacao);
                ++atualizados;
              } else {
                LogProcessador().AdicionarFmt(
                    "TProcessarEstatisticoOpTempoReal[Veículo %d PK Estatístico %d (Tipo: %s)] - Operação não "
                    "econtrada!",
                    false, stWarning, p.CodigoVeiculo, p.CodigoEstatistico, p.TipoInsercao);
                ++naoEncontrados;
              }
            } catch (...) {
              qryOperacaoVeiculo->Fechar();
              qryOperacaoVeiculo->LimparParametros();
              qryAtualizarOperacao->LimparParametros();
              throw;
            }
            qryOperacaoVeiculo->LimparParametros();
            qryAtualizarOperacao->LimparParametros();
          } else {
            Progresso(fmt::format("Empresa/Veículo não setado para operação em tempo real: Código {} (Tipo: {})",
                                  p.CodigoVeiculo, p.TipoInsercao));
          }
          try {
            // The mark goes whether or not an operation was found, so a packet outside the range
            // is not tried again. Update and delete share the transaction: an operation is not
            // stored with its mark left behind, nor the other way round.
            qryApagarPendente->SetInt64("CODIGO", p.Codigo);
            qryApagarPendente->Executar();
          } catch (...) {
            qryApagarPendente->LimparParametros();
            throw;
          }
          qryApagarPendente->LimparParametros();
          if (i % kLinhasPorCommit == 0 && Transacao().Ativa()) Transacao().Commit();
        } catch (const std::exception& e) {
          // The remaining rows could not be written either. The error goes up, and the uncommitted
          // marks are read again by a later step.
          if (ErroDeConexao(e)) throw;
          // The rows since the last commit go back to the pending table with this one.
          LogProcessador().AdicionarErroCritico(&e, etapa_ + fmt::format(" - Telemetria pendente PK: {}", p.Codigo),
                                                false);
          ReverterTransacao(&Transacao());
        }
        // Also moves on after a failure, so a bad row cannot hold up the loop; its mark is tried
        // again in a later step.
        ++linha;
      }
      Progresso(fmt::format("Apontamento: Atualizados[{}] Não encontrados[{}]", atualizados, naoEncontrados));
      cdsOPTempoRealPendentes.clear();
    }
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    // The list is a member and reading appends to it, so rows left here would be handled twice by
    // the next step.
    cdsOPTempoRealPendentes.clear();
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) throw;
    LogProcessador().AdicionarErroCritico(&e, etapa_, false);
  }
  linhasUltimoPasso_ = i;
  // A step that handled many marks probably left more behind the row limit, so the next one starts
  // without waiting.
  if (i > kLimiteProximoPasso) Acordar();
}

}  // namespace dbd
