#include "servidores/processos/alarmes/uControleRegrasAlarmes.h"

#include <chrono>

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include <fmt/args.h>
#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>

namespace processos::regras {

using plataforma::bd::TComando;
using plataforma::bd::TTransacao;
using ServidorDataBase_Intf::ListaAvisoNovosAlarmes;
using ServidorDataBase_Intf::TAvisoNovosAlarmes;

namespace {

const char* BoolStr(bool b) { return b ? "True" : "False"; }

std::string DataHoraStr(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }

// The log keeps debug lines: the rules run for every position and configuration, so their debug
// lines are built only when they are written.
bool Depurando(const TNorvaleLogger& log) { return log.LogLevel() == stDebug; }

// A rule flag: the letter "T" in a text column; the flag columns the schema keeps as numbers count
// when they hold a value other than 0.
bool Flag(const TComando& q, const char* nome, const char* letra = "T") {
  const auto c = q.Campo(nome);
  if (c.IsNull()) return false;
  const std::string s = c.AsString();
  if (s == letra) return true;
  char* fim = nullptr;
  const double v = std::strtod(s.c_str(), &fim);
  return fim != s.c_str() && *fim == '\0' && v != 0;
}

struct TPontoMicro {
  int32_t Latitude;
  int32_t Longitude;
};

GPolygon PoligonoDe(TComando& q) {
  std::vector<TPontoMicro> pontos;
  while (q.Proximo()) pontos.push_back({q.Campo("LATITUDE").AsInteger(), q.Campo("LONGITUDE").AsInteger()});
  return GPolygon(pontos, L"");
}

}  // namespace

// Opens the engine's transaction when none is active and commits (or, on an error, rolls back)
// only what it opened itself.
class TControleRegrasAlarmes::TTransacaoLocal {
public:
  explicit TTransacaoLocal(TConexao& c) : fConexao(c), fIniciou(!c.Ativa()) {
    if (fIniciou) fConexao.Iniciar();
  }
  ~TTransacaoLocal() {
    if (fIniciou && !fConcluida) ReverterTransacao(&fConexao);
  }
  void Concluir() {
    if (fIniciou && fConexao.Ativa()) fConexao.Commit();
    fConcluida = true;
  }

private:
  TConexao& fConexao;
  bool fIniciou;
  bool fConcluida = false;
};

struct TControleRegrasAlarmes::TTimerAlarme {
  int32_t CodigoEmpresa = 0;
  int32_t CodigoOperacao = 0;
  TVeiculoRegra Veiculo;
  std::shared_ptr<const TConfigAlarme> Config;
  TDateTime Tempo = 0;
  std::atomic<bool> Terminado{false};
  std::unique_ptr<asio::steady_timer> Timer;

  TTimerAlarme(TVeiculoRegra v) : Veiculo(std::move(v)) {}
  // This timer may be ended by that event: same vehicle, device and alarm set, the event's
  // configuration named by a relation row, and within the limit of the start.
  bool Verificar(const TVeiculoRegra& v, const TConfigAlarme& c) const {
    if (v.CodigoVeiculo() != Veiculo.CodigoVeiculo() || v.CodigoDispositivo() != Veiculo.CodigoDispositivo() ||
        v.CodigoAlarme() != Veiculo.CodigoAlarme())
      return false;
    if (!Config->ValidarRegrasLimite(c.Codigo())) return false;
    return DentroDoLimite(Veiculo.Posicao().DataHora, v.Posicao().DataHora, Tempo);
  }
};

bool TAreasRegra::Contem(const GLatLng& p) const {
  return std::any_of(Areas.begin(), Areas.end(), [&](const GPolygon& a) { return a.Contem(p); });
}

std::shared_ptr<TConfigAlarme> TOperacao::EventoExiste(int32_t codigoConfiguracao) const {
  for (const auto& c : ConfigAlarmes)
    if (c->Codigo() == codigoConfiguracao) return c;
  return nullptr;
}

std::shared_ptr<TVeiculoRegra> TOperacao::BuscarVeiculo(int32_t codigoVeiculo, int32_t codigoAlarme) const {
  for (const auto& v : Veiculos)
    if (v->CodigoVeiculo() == codigoVeiculo && v->CodigoAlarme() == codigoAlarme) return v;
  return nullptr;
}

TControleRegrasAlarmes::TControleRegrasAlarmes(TNorvaleLogger& log, TNorvaleLogger& logPeriodico, THostRegras host,
                                               int deltaHoras)
    : fLog(&log), fLogPeriodico(&logPeriodico), fHost(std::move(host)), fGuardaTimers(fIoTimers.get_executor()) {
  SetarDeltaReinicializacao(deltaHoras);
  fThreadTimers = std::jthread([this] { fIoTimers.run(); });
}

TControleRegrasAlarmes::~TControleRegrasAlarmes() {
  // Timers still waiting are cancelled: nothing fires into a processor that is going away.
  for (auto& t : fTimers) t->Terminado.store(true);
  fGuardaTimers.reset();
  fIoTimers.stop();
  if (fThreadTimers.joinable()) fThreadTimers.join();
  PararGravador();
  fBlocos.clear();
  fComandos.clear();
}

void TControleRegrasAlarmes::DefinirConexao(TConexao* conexao) {
  // Rows still waiting belonged to the old connection's transaction, and so did the writer's.
  PararGravador();
  fAguardando.clear();
  fOrdem.clear();
  fBlocos.clear();
  fComandos.clear();
  fConexao = conexao;
}

TComando& TControleRegrasAlarmes::Comando(const std::string& sql) {
  if (!fConexao) throw Exception("RegrasAlarmes sem conexão com o banco");
  auto& c = fComandos[sql];
  if (!c) c = std::make_unique<TComando>(fConexao->Transacao(), sql);
  c->Fechar();
  c->LimparParametros();
  return *c;
}

TComando& TControleRegrasAlarmes::Abrir(const std::string& sql) {
  auto& c = Comando(sql);
  return c;
}

bool TControleRegrasAlarmes::DeveInicializar() const {
  const uint64_t proxima = fProximaReinicializacao.load();
  return proxima == 0 || (fDeltaReinicializacao != 0 && proxima < plataforma::ContadorMs());
}

// ------------------------------------------------------------------------------------------------
// Loading

void TControleRegrasAlarmes::Inicializar() {
  std::string passo = "StartTransaction";
  fLog->InicioProcedimento("TControleRegrasAlarmes.Inicializar");
  fInicializando = true;
  try {
    TTransacaoLocal tr(*fConexao);
    // Fences first: loading an operation sets each vehicle's inside-or-outside state at its last
    // stored position, which needs them (without them every vehicle would start outside every fence).
    passo = "Carregando Cercas";
    std::map<int32_t, std::unique_ptr<TAreasRegra>> cercas;
    {
      std::vector<int32_t> codigos;
      auto& q = Comando("SELECT CODIGO, DESCRICAO FROM CERCASELETRONICAS WHERE APAGADO = 'F'");
      q.Executar();
      while (q.Proximo()) codigos.push_back(q.Campo("CODIGO").AsInteger());
      fLog->AdicionarFmt("Carregando %d cercas", true, stDebug, static_cast<int>(codigos.size()));
      for (int32_t c : codigos) cercas[c] = CarregarCerca(c);
    }
    fCercas = std::move(cercas);
    passo = "Carregando Operacoes";
    std::vector<std::shared_ptr<TOperacao>> operacoes;
    std::unordered_map<int32_t, int32_t> empresas;
    bool periodico = fExisteRegrasPeriodico;
    {
      std::vector<std::tuple<int32_t, int32_t, std::string>> linhas;
      auto& q = Comando("SELECT CODIGO, DESCRICAO, CODIGOEMPRESA FROM OPERACOES WHERE APAGADO = 'F' ORDER BY CODIGO");
      q.Executar();
      while (q.Proximo())
        linhas.emplace_back(q.Campo("CODIGO").AsInteger(), q.Campo("CODIGOEMPRESA").AsInteger(),
                            q.Campo("DESCRICAO").AsString());
      fLog->AdicionarFmt("Carregando %d Operacoes", true, stDebug, static_cast<int>(linhas.size()));
      for (const auto& [codigo, empresa, descricao] : linhas) {
        auto op = CarregarOperacao(codigo, empresa, descricao);
        periodico = periodico || op->ExisteRegrasPeriodico;
        operacoes.push_back(std::move(op));
      }
    }
    passo = "Carregando Comandos";
    {
      auto& q = Comando(
          "SELECT DC.CODIGO, DCP.ESCALA, DCP.ARREDONDAMENTO, DCP.TAMANHOBYTES, DCP.TIPO_CAMPO, DCP.VALORFIXO, "
          "DC.TIMEOUT_RECONEXAO AS TIMEOUT FROM DISPOSITIVOS_COMANDOS DC "
          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '10' "
          "JOIN DISPOSITIVOS_COMANDOS_PARAM DCP ON DCP.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND DCP.APAGADO = 'F' "
          "AND DCP.INATIVO = 'F' WHERE DC.IDENTIFICADOR = :IDENTIFICADOR AND DC.RESPOSTACOMANDO = 'EMM' "
          "ORDER BY DCP.POSICAO");
      q.SetString("IDENTIFICADOR", "11");
      q.Executar();
      std::vector<std::string> linhas;
      std::string timeout;
      int32_t codigo = 0;
      while (q.Proximo()) {
        if (linhas.empty()) timeout = q.Campo("TIMEOUT").AsString();
        codigo = q.Campo("CODIGO").AsInteger();
        linhas.push_back("ESCALA=" + q.Campo("ESCALA").AsString());
        linhas.push_back("ARREDONDAMENTO=" + q.Campo("ARREDONDAMENTO").AsString());
        linhas.push_back("TAMANHOBYTES=" + q.Campo("TAMANHOBYTES").AsString());
        linhas.push_back("TIPO_CAMPO=" + q.Campo("TIPO_CAMPO").AsString());
        linhas.push_back("VALOR=" + q.Campo("VALORFIXO").AsString());
      }
      if (!linhas.empty()) {
        std::string texto = "TimeOut=" + timeout + "\rTotalParametros=" + std::to_string(linhas.size() / 5);
        for (const auto& l : linhas) texto += "\r" + l;
        fParametrosAlerta = texto;
        fCodigoComandoAlerta = codigo;
      }
    }
    for (const auto& op : operacoes)
      for (const auto& v : op->Veiculos) empresas[v->CodigoVeiculo()] = v->Dados().CodigoEmpresa;
    passo = "Commit";
    tr.Concluir();
    // Replaced as a whole: vehicles still held by a timer or a caller stay valid (shared).
    fOperacoes = std::move(operacoes);
    fEmpresaVeiculo = std::move(empresas);
    fExisteRegrasPeriodico = periodico;
    fInicializando = false;
    fProximaReinicializacao.store(plataforma::ContadorMs() + fDeltaReinicializacao);
    if (fProximaReinicializacao.load() == 0) fProximaReinicializacao.store(1);
    fLog->Adicionar(" * * Inicialização Iniciada com Sucesso!! * * ", true, {}, stError);
    fLog->TerminoProcedimento();
  } catch (const std::exception& e) {
    fInicializando = false;
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.Inicializar(" + passo + ")");
    fLog->TerminoProcedimento();
    Reinicializar();
    throw;
  }
}

std::shared_ptr<TOperacao> TControleRegrasAlarmes::CarregarOperacao(int32_t codigo, int32_t codigoEmpresa,
                                                                    const std::string& descricao) {
  auto op = std::make_shared<TOperacao>();
  op->Codigo = codigo;
  op->CodigoEmpresa = codigoEmpresa;
  op->Descricao = descricao;
  CarregarCercasOperacao(*op);
  CarregarVeiculos(*op);
  CarregarConfigAlarmes(*op);
  return op;
}

void TControleRegrasAlarmes::CarregarCercasOperacao(TOperacao& op) {
  op.Cercas.clear();
  auto& q = Comando(
      "SELECT OC.CODIGO, OC.CODIGOOPERACOES, OC.CODIGOCERCA FROM OPERACOES_CERCAS OC "
      "WHERE OC.CODIGOOPERACOES = :CODIGOOPERACAO ORDER BY OC.CODIGO");
  q.SetInteger("CODIGOOPERACAO", op.Codigo);
  q.Executar();
  while (q.Proximo()) op.Cercas.push_back(q.Campo("CODIGOCERCA").AsInteger());
  fLog->Adicionar(fmt::format("{} cercas associadas", op.Cercas.size()));
}

void TControleRegrasAlarmes::CarregarVeiculos(TOperacao& op) {
  op.Veiculos.clear();
  auto& q = Comando(
      "SELECT DISTINCT V.IDENTIFICADOR, D.NUMERO_SERIE, GV.CODIGOVEICULO, GV.CODIGODISPOSITIVO, "
      "VT.CODIGODISPOSITIVO AS CODIGOVISOR, GV.CODIGOGRUPOCONTROLE, GV.CODIGOALARMES, RP.DATAHORA, RP.LATITUDE, "
      "RP.LONGITUDE, V.MACRO2, V.PLACA, V.CODIGOEMPRESA FROM OPERACOES_TECNOLOGIA OT "
      "JOIN GRUPOSCONTROLE_VEICULOS GV ON GV.CODIGOOPERACOES = OT.CODIGO "
      "JOIN VEICULOS V ON V.CODIGO = GV.CODIGOVEICULO "
      "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = GV.CODIGOVEICULO AND VD.CODIGODISPOSITIVO = "
      "GV.CODIGODISPOSITIVO "
      "LEFT JOIN VEICULOS_DISPOSITIVOS VT ON VT.CODIGOVEICULO = GV.CODIGOVEICULO AND VT.CODIGOAVLS <> 0 AND "
      "VT.REMOVIDO = 'F' "
      "JOIN DISPOSITIVOS D ON D.CODIGO = GV.CODIGODISPOSITIVO "
      "LEFT JOIN VEICULOSDISPOSITIVOS_PERIODICO VDP ON VDP.CODIGO = VD.CODIGO "
      "LEFT JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO = VDP.CODIGOULTIMOPERIODICO "
      "WHERE OT.CODIGOOPERACOES = :CODIGOOPERACAO ORDER BY RP.DATAHORA DESC");
  q.SetInteger("CODIGOOPERACAO", op.Codigo);
  q.Executar();
  while (q.Proximo()) {
    TVeiculoRegra::TDados d;
    d.Descricao = q.Campo("IDENTIFICADOR").AsString();
    d.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
    d.Placa = q.Campo("PLACA").AsString();
    d.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
    d.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
    d.CodigoVisor = q.Campo("CODIGOVISOR").AsInteger();
    d.CodigoGrupo = q.Campo("CODIGOGRUPOCONTROLE").AsInteger();
    d.CodigoAlarme = q.Campo("CODIGOALARMES").AsInteger();
    d.UsaMacro2 = q.Campo("MACRO2").AsString() == "T";
    d.CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
    if (op.BuscarVeiculo(d.CodigoVeiculo, d.CodigoAlarme)) continue;
    op.Veiculos.push_back(std::make_shared<TVeiculoRegra>(d, q.Campo("LATITUDE").AsInteger() / 1000000.0,
                                                          q.Campo("LONGITUDE").AsInteger() / 1000000.0,
                                                          q.Campo("DATAHORA").AsDateTime()));
  }
  fLog->Adicionar(fmt::format("{} veículos associados", op.Veiculos.size()));
  SetarStatusVeiculos(op);
}

void TControleRegrasAlarmes::CarregarConfigAlarmes(TOperacao& op) {
  std::string passo = "Criar Novo qry";
  try {
    std::vector<TDadosConfigAlarme> dados;
    auto& q = Comando(
        "SELECT AE.CODIGO, AE.CODIGOALARME, DE.IDENTIFICADOR AS ID_EVENTO, DE.DESCRICAO AS EVENTO, "
        "AE.DESCRICAO_USUARIO, A.DESCRICAO AS PADRAO_ALARME, TD.IDENTIFICADOR AS ID_DISPOSITIVO, "
        "TD.DESCRICAO AS DISPOSITIVO, DE.INSTANCIAEXECUCAO, AE.ORIGEM_EVENTO, COALESCE(AE.ALARME, 0) AS PRIORIDADE, "
        "COALESCE(TU.NIVEL_ACESSO, 0) AS NIVEL_ACESSO, AE.ALARME_RELATORIO, AE.ATIVAR_STATUS, AE.PERSISTENTE, "
        "AE.VALIDAR_TODAS, AE.ENTIDADE_DENTRO, AE.ENTIDADE_FORA, AE.ENTIDADE_ENTRANDO, AE.ENTIDADE_SAINDO, "
        "AE.DISTANCIA_CALCULADA, AE.DISTANCIA_FIXA, AE.DISTANCIA_MAIOR, AE.DISTANCIA_VALOR, "
        "AE.TEMPOTRANSCORRIDO_SLA, AE.TEMPOTRANSCORRIDO_FIXO, AE.TEMPOTRANSCORRIDO_MAIOR, "
        "AE.TEMPOTRANSCORRIDO_VALOR, AE.TEMPOLIMITE_SLA, AE.TEMPOLIMITE_FIXO, AE.TEMPOLIMITE_VALOR, "
        "AE.PERIODO_DENTRO AS HORARIO_DENTRO, AE.PERIODO_FORA AS HORARIO_FORA, AE.CODIGOMACRO, AE.CODIGOFUNCAO, "
        "AE.CODIGOCAMPO, AE.CODIGOVALOR, AE.CODIGOTR, AE.CODIGOSTATUS, AE.ITINERARIO_TIPO, AE.ITINERARIO_VALOR, "
        "AE.CUMPRIMENTO_VALOR, AE.NOTIFICARVEICULO_AOVALIDAR, AE.NOTIFICARVEICULO_AONAOVALIDAR, "
        "AE.TEXTO_AOVALIDAR, AE.TEXTO_AONAOVALIDAR, AE.TRATAMENTO_AUTOMATICO "
        "FROM ALARMES_EVENTOS AE JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO "
        "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DE.CODIGOTIPODISPOSITIVO "
        "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME AND A.APAGADO = 'F' "
        "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES "
        "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES "
        "JOIN TIPOSUSUARIOS_EVENTOS TUE ON TUE.CODIGOOPERACOES = A.CODIGOOPERACOES AND "
        "TUE.CODIGODISPOSITIVOEVENTO = AE.CODIGOEVENTO "
        "LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = AE.CODIGOTIPOUSUARIO "
        "WHERE O.CODIGO = :CODIGOOPERACAO AND (AE.ALARME > 0 OR AE.ALARME_RELATORIO = 'H' OR AE.ATIVAR_STATUS = 'T') "
        "AND TD.IDENTIFICADOR <> '70' ORDER BY DE.IDENTIFICADOR, AE.CODIGO");
    passo = "Parametrizar e Abrir";
    q.SetInteger("CODIGOOPERACAO", op.Codigo);
    q.Executar();
    passo = "Correr Lista de Qry";
    while (q.Proximo()) {
      TDadosConfigAlarme d;
      d.Codigo = q.Campo("CODIGO").AsInteger();
      if (!dados.empty() &&
          std::any_of(dados.begin(), dados.end(), [&](const auto& x) { return x.Codigo == d.Codigo; }))
        continue;  // the user-type join repeats a row per user type
      d.CodigoAlarme = q.Campo("CODIGOALARME").AsInteger();
      d.NivelUsuario = q.Campo("NIVEL_ACESSO").AsInteger();
      d.IdEvento = q.Campo("ID_EVENTO").AsString();
      d.Evento = q.Campo("EVENTO").AsString();
      d.Descricao = q.Campo("DESCRICAO_USUARIO").AsString();
      d.PadraoAlarme = q.Campo("PADRAO_ALARME").AsString();
      d.IdDispositivo = q.Campo("ID_DISPOSITIVO").AsString();
      d.Dispositivo = q.Campo("DISPOSITIVO").AsString();
      d.InstanciaExecucao = q.Campo("INSTANCIAEXECUCAO").AsString();
      d.OrigemEvento = q.Campo("ORIGEM_EVENTO").AsString();
      d.TextoAoValidar = q.Campo("TEXTO_AOVALIDAR").AsString();
      d.TextoAoNaoValidar = q.Campo("TEXTO_AONAOVALIDAR").AsString();
      d.EnviarOperador = q.Campo("PRIORIDADE").AsInteger() > 0;
      d.SalvarRelatorio = Flag(q, "ALARME_RELATORIO", "H");
      d.AlterarStatus = Flag(q, "ATIVAR_STATUS");
      d.Persistente = Flag(q, "PERSISTENTE");
      d.ValidaTodas = Flag(q, "VALIDAR_TODAS");
      d.EntidadeDentro = Flag(q, "ENTIDADE_DENTRO");
      d.EntidadeFora = Flag(q, "ENTIDADE_FORA");
      d.EntidadeEntrando = Flag(q, "ENTIDADE_ENTRANDO");
      d.EntidadeSaindo = Flag(q, "ENTIDADE_SAINDO");
      d.DistanciaCalculada = Flag(q, "DISTANCIA_CALCULADA");
      d.DistanciaFixa = Flag(q, "DISTANCIA_FIXA");
      d.DistanciaMaior = Flag(q, "DISTANCIA_MAIOR");
      d.DistanciaValor = q.Campo("DISTANCIA_VALOR").AsInteger();
      d.TempoSLA = Flag(q, "TEMPOTRANSCORRIDO_SLA");
      d.TempoFixo = Flag(q, "TEMPOTRANSCORRIDO_FIXO");
      d.TempoMaior = Flag(q, "TEMPOTRANSCORRIDO_MAIOR");
      d.TempoValor = q.Campo("TEMPOTRANSCORRIDO_VALOR").AsDouble();
      d.LimiteSLA = Flag(q, "TEMPOLIMITE_SLA");
      d.LimiteFixo = Flag(q, "TEMPOLIMITE_FIXO");
      d.LimiteValor = q.Campo("TEMPOLIMITE_VALOR").AsDouble();
      d.DentroHorario = Flag(q, "HORARIO_DENTRO");
      d.ForaHorario = Flag(q, "HORARIO_FORA");
      d.CodigoMacro = q.Campo("CODIGOMACRO").AsInteger();
      d.CodigoFuncao = q.Campo("CODIGOFUNCAO").AsInteger();
      d.CodigoCampo = q.Campo("CODIGOCAMPO").AsInteger();
      d.CodigoValor = q.Campo("CODIGOVALOR").AsInteger();
      d.CodigoTR = q.Campo("CODIGOTR").AsInteger();
      d.CodigoStatus = q.Campo("CODIGOSTATUS").AsInteger();
      d.ItinerarioTipo = q.Campo("ITINERARIO_TIPO").AsInteger();
      d.ItinerarioValor = q.Campo("ITINERARIO_VALOR").AsInteger();
      d.Cumprimento = q.Campo("CUMPRIMENTO_VALOR").AsInteger();
      d.NotificarAoValidar = Flag(q, "NOTIFICARVEICULO_AOVALIDAR");
      d.NotificarAoNaoValidar = Flag(q, "NOTIFICARVEICULO_AONAOVALIDAR");
      d.TratamentoAutomatico = Flag(q, "TRATAMENTO_AUTOMATICO");
      dados.push_back(std::move(d));
    }
    passo = "Adicionar a lista de alarmes";
    std::vector<std::shared_ptr<TConfigAlarme>> configs;
    for (auto& d : dados) {
      auto c = std::make_shared<TConfigAlarme>(std::move(d));
      if (c->PossuiRegrasHorario()) {
        auto& p = Comando(
            "SELECT P.INICIO, P.FIM, AEP.DOMINGO, AEP.SEGUNDA, AEP.TERCA, AEP.QUARTA, AEP.QUINTA, AEP.SEXTA, AEP.SABADO "
            "FROM ALARMES_EVENTOS_PERIODOS AEP JOIN PERIODOS P ON P.CODIGO = AEP.CODIGOPERIODO "
            "WHERE AEP.CODIGOALARMEEVENTO = :CODIGO AND P.APAGADO = 'F' ORDER BY AEP.CODIGO");
        p.SetInteger("CODIGO", c->Codigo());
        p.Executar();
        static const char* kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
        while (p.Proximo()) {
          std::array<bool, 7> dias{};
          for (size_t i = 0; i < 7; ++i) dias[i] = p.Campo(kDias[i]).AsString() == "T";
          c->ConfigHorario().AddPeriodo(TPeriodo(p.Campo("INICIO").AsDateTime(), p.Campo("FIM").AsDateTime(), dias));
        }
      }
      if (c->PossuiRegrasEntidade()) {
        auto& e = Comando(
            "SELECT AEE.CODIGO, AEE.CODIGOCATEGORIA, AEE.CODIGOSUBCATEGORIA, AEE.CODIGOTIPO, AEE.CODIGOSUBTIPO, "
            "AEE.CODIGOVALOR, AEE.DISTANCIA FROM ALARMES_EVENTOS_ENTIDADES AEE "
            "WHERE AEE.CODIGOALARMESEVENTOS = :CODIGO AND AEE.APAGADO = 'F' ORDER BY AEE.CODIGO");
        e.SetInteger("CODIGO", c->Codigo());
        e.Executar();
        while (e.Proximo()) {
          TEntidade ent;
          ent.Codigo = e.Campo("CODIGO").AsInteger();
          ent.Categoria = e.Campo("CODIGOCATEGORIA").AsInteger();
          ent.SubCategoria = e.Campo("CODIGOSUBCATEGORIA").AsInteger();
          ent.Tipo = e.Campo("CODIGOTIPO").AsInteger();
          ent.SubTipo = e.Campo("CODIGOSUBTIPO").AsInteger();
          ent.Valor = e.Campo("CODIGOVALOR").AsInteger();
          ent.Distancia = e.Campo("DISTANCIA").AsInteger();
          ent.Especie = ClassificarEntidade(ent.Categoria, ent.SubCategoria, ent.Tipo, ent.SubTipo, ent.Valor);
          c->Entidades().push_back(ent);
        }
      }
      if (c->PossuiRegrasDistancia() || c->PossuiRegrasTempo() || c->PossuiRegrasLimite()) {
        auto& r = Comando(
            "SELECT REGRA, CODIGOMACRO, CODIGOFUNCAO, CODIGOCAMPO, CODIGOVALOR, CODIGOTR FROM ALARMES_EVENTOS_RELACAO "
            "WHERE CODIGOALARMEEVENTO = :CODIGO ORDER BY CODIGO");
        r.SetInteger("CODIGO", c->Codigo());
        r.Executar();
        while (r.Proximo())
          c->EventosRelacao().push_back({r.Campo("CODIGOMACRO").AsInteger(), r.Campo("CODIGOFUNCAO").AsInteger(),
                                         r.Campo("CODIGOCAMPO").AsInteger(), r.Campo("CODIGOVALOR").AsInteger(),
                                         r.Campo("CODIGOTR").AsInteger(), r.Campo("REGRA").AsString()});
      }
      if (!op.ExisteRegrasPeriodico) op.ExisteRegrasPeriodico = c->RegraPeriodico();
      configs.push_back(std::move(c));
    }
    op.ConfigAlarmes = std::move(configs);
    fLog->AdicionarFmt("%.2d alarmes associados", true, stDebug, static_cast<int>(op.ConfigAlarmes.size()));
    passo = "SetarStatusVeiculos";
    SetarStatusVeiculos(op);
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TOperacao.CarregarConfigAlarmes." + passo);
    throw;
  }
}

void TControleRegrasAlarmes::SetarStatusVeiculos(TOperacao& op) {
  if (op.Veiculos.empty() || op.ConfigAlarmes.empty()) return;
  for (const auto& v : op.Veiculos) {
    for (const auto& c : op.ConfigAlarmes) {
      if (c->CodigoAlarme() != v->CodigoAlarme()) continue;
      if (c->PossuiRegrasEntidade()) {
        v->IniciarStatusEntidade(c->Codigo(), false);
        GLatLng relacao;
        bool entrando = false, saindo = false, dentro = false;
        VerificarEstadoEntidade(op, *v, *c, relacao, entrando, saindo, dentro);
      }
      if (!c->Persistente()) v->IniciarStatus(c->Codigo(), false);
    }
  }
}

std::unique_ptr<TAreasRegra> TControleRegrasAlarmes::CarregarSetor(int32_t codigo) {
  auto s = std::make_unique<TAreasRegra>();
  s->Codigo = codigo;
  std::vector<int32_t> areas;
  auto& q = Comando("SELECT SA.CODIGO FROM SETORES_AREAS SA WHERE SA.CODIGOSETOR = :CODIGO ORDER BY SA.CODIGO");
  q.SetInteger("CODIGO", codigo);
  q.Executar();
  while (q.Proximo()) areas.push_back(q.Campo("CODIGO").AsInteger());
  for (int32_t a : areas) {
    auto& c = Comando(
        "SELECT LATITUDE, LONGITUDE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA = :CODIGOAREA ORDER BY CODIGO");
    c.SetInteger("CODIGOAREA", a);
    c.Executar();
    s->Areas.push_back(PoligonoDe(c));
  }
  return s;
}

std::unique_ptr<TAreasRegra> TControleRegrasAlarmes::CarregarCerca(int32_t codigo) {
  try {
    auto cerca = std::make_unique<TAreasRegra>();
    cerca->Codigo = codigo;
    std::vector<std::pair<int32_t, int32_t>> areas;  // sector, macro-sector
    auto& q = Comando(
        "SELECT CA.CODIGO, CA.CODIGOSETOR, CA.CODIGOMACROSETOR FROM CERCASELETRONICAS_AREAS CA "
        "WHERE CA.CODIGOCERCA = :CODIGO ORDER BY CA.CODIGO");
    q.SetInteger("CODIGO", codigo);
    q.Executar();
    while (q.Proximo()) areas.emplace_back(q.Campo("CODIGOSETOR").AsInteger(), q.Campo("CODIGOMACROSETOR").AsInteger());
    for (const auto& [setor, macro] : areas) {
      if (setor != 0) {
        auto s = CarregarSetor(setor);
        for (auto& a : s->Areas) cerca->Areas.push_back(std::move(a));
      } else {
        auto& c = Comando(
            "SELECT LATITUDE, LONGITUDE FROM MACROSETORES_COORDENADAS WHERE CODIGOMACROSETOR = :CODIGO ORDER BY CODIGO");
        c.SetInteger("CODIGO", macro);
        c.Executar();
        cerca->Areas.push_back(PoligonoDe(c));
      }
    }
    return cerca;
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TCercaEletronica.Create");
    throw;
  }
}

// ------------------------------------------------------------------------------------------------
// Queries of the model

int32_t TControleRegrasAlarmes::GetCodigoEmpresa(int32_t codigoVeiculo) const {
  const auto it = fEmpresaVeiculo.find(codigoVeiculo);
  return it == fEmpresaVeiculo.end() ? -1 : it->second;
}

std::shared_ptr<TOperacao> TControleRegrasAlarmes::GetOperacao(int32_t codigoOperacao) const {
  for (const auto& op : fOperacoes)
    if (op->Codigo == codigoOperacao) return op;
  return nullptr;
}

bool TControleRegrasAlarmes::TemEventoFim(int32_t codigoOperacao, const std::string& idEvento) const {
  const auto op = GetOperacao(codigoOperacao);
  if (!op) return false;
  return std::any_of(op->ConfigAlarmes.begin(), op->ConfigAlarmes.end(),
                     [&](const auto& c) { return c->Dados().IdEvento == idEvento; });
}

namespace {

bool NovePontos(const GLatLng& p, const std::function<bool(const GLatLng&)>& contem) {
  constexpr double d = 0.000150208;
  constexpr double e = 0.000106227;
  const double desl[9][2] = {{0, 0}, {d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, -e}, {-e, e}, {e, -e}};
  for (const auto& x : desl) {
    GLatLng q;
    q.Lat = p.Lat + x[0];
    q.Lng = p.Lng + x[1];
    if (contem(q)) return true;
  }
  return false;
}

}  // namespace

bool TControleRegrasAlarmes::CercaContem(const GLatLng& p, int32_t codigoCerca) {
  const auto it = fCercas.find(codigoCerca);
  if (it == fCercas.end() || !it->second) return false;
  const TAreasRegra& cerca = *it->second;
  return NovePontos(p, [&](const GLatLng& q) { return cerca.Contem(q); });
}

bool TControleRegrasAlarmes::SetorContem(const GLatLng& p, int32_t codigoSetor) {
  auto& s = fSetores[codigoSetor];
  if (!s) {
    TTransacaoLocal tr(*fConexao);
    s = CarregarSetor(codigoSetor);
    if (!fInicializando) tr.Concluir();
  }
  const TAreasRegra& setor = *s;
  return NovePontos(p, [&](const GLatLng& q) { return setor.Contem(q); });
}

std::shared_ptr<TVeiculoRegra> TControleRegrasAlarmes::GetVeiculo(TOperacao& op, int32_t codigoVeiculo,
                                                                  const TConfigAlarme& config, double lat, double lng,
                                                                  TDateTime dataHora, bool periodico) {
  auto v = op.BuscarVeiculo(codigoVeiculo, config.CodigoAlarme());
  if (!v) return nullptr;
  if (lat != 0 || lng != 0) {
    v->AtualizarPosicao(lat, lng, dataHora);
    if (periodico && dataHora > v->PosicaoPeriodico().DataHora) {
      if (Depurando(*fLogPeriodico))
        fLogPeriodico->Adicionar(fmt::format("Veiculo[{}] Periodico {} -> {}", codigoVeiculo, DataHoraStr(dataHora),
                                             DataHoraStr(v->PosicaoPeriodico().DataHora)));
      v->AtualizarPosicaoPeriodico(lat, lng, dataHora);
    }
  } else if (dataHora != 0) {
    v->AtualizarDataHora(dataHora);
    if (periodico && dataHora > v->PosicaoPeriodico().DataHora) v->AtualizarDataHoraPeriodico(dataHora);
  } else {
    fLog->Adicionar(fmt::format("Veiculo[{}] - Posição e DataHora zeradas", codigoVeiculo));
  }
  const std::string& origem = config.Dados().OrigemEvento;
  if ((origem != "MAC" && origem != "MC2") || (origem == "MC2" && v->Dados().UsaMacro2) ||
      (origem == "MAC" && !v->Dados().UsaMacro2))
    return v;
  fLog->Adicionar(
      fmt::format("Veiculo[{}] - Origem Evento não identificado: {} - Retorna Nulo", codigoVeiculo, origem));
  return nullptr;
}

// ------------------------------------------------------------------------------------------------
// Checks that read the database or the fences

bool TControleRegrasAlarmes::VerificarEstadoEntidade(TOperacao& op, TVeiculoRegra& v, const TConfigAlarme& c,
                                                     GLatLng& relacao, bool& entrando, bool& saindo, bool& dentro) {
  const bool anterior = v.GetStatusEntidade(c.Codigo());
  bool estaDentro = false;
  bool avaliado = true;
  const GLatLng& p = v.Posicao();
  const auto lat = static_cast<int32_t>(p.Lat * 1000000.0);
  const auto lng = static_cast<int32_t>(p.Lng * 1000000.0);
  TTransacaoLocal tr(*fConexao);
  auto total = [&](const std::string& sql, const std::function<void(TComando&)>& parametros) {
    auto& q = Comando(sql);
    q.SetInteger("LATITUDE", lat);
    q.SetInteger("LONGITUDE", lng);
    parametros(q);
    ++fConsultas;
    q.Executar();
    const bool r = q.Proximo() && q.Campo("TOTAL").AsInteger() > 0;
    q.Fechar();
    return r;
  };
  for (const auto& e : c.Entidades()) {
    switch (e.Especie) {
      case TTipoEntidade::QualquerReferencia:
        estaDentro = total("SELECT TOTAL FROM COORDENADA_EM_REFERENCIA (:LATITUDE, :LONGITUDE, :CODIGOOPERACAO)",
                           [&](TComando& q) { q.SetInteger("CODIGOOPERACAO", op.Codigo); });
        break;
      case TTipoEntidade::ReferenciaTipo: {
        auto& q =
            Comando("SELECT CODIGO, DESCRICAO FROM COORDENADA_EM_REFERENCIATIPO (:LATITUDE, :LONGITUDE, :CODIGOTIPO)");
        q.SetInteger("LATITUDE", lat);
        q.SetInteger("LONGITUDE", lng);
        q.SetInteger("CODIGOTIPO", e.Valor);
        ++fConsultas;
        q.Executar();
        if (q.Proximo() && q.Campo("CODIGO").AsInteger() > 0) {
          estaDentro = true;
          relacao.CodigoReferencia = q.Campo("CODIGO").AsInteger();
          fLog->Adicionar(
              fmt::format("ReferenciaTipo({}) Encontrou Referencia: {}", e.Valor, q.Campo("DESCRICAO").AsString()));
        }
        q.Fechar();
        break;
      }
      case TTipoEntidade::ReferenciaFixa:
        estaDentro = total("SELECT TOTAL FROM COORDENADA_EM_REFERENCIAFIXA (:LATITUDE, :LONGITUDE, :CODIGOREFERENCIA)",
                           [&](TComando& q) { q.SetInteger("CODIGOREFERENCIA", e.Valor); });
        break;
      case TTipoEntidade::ReferenciaColaborador:
      case TTipoEntidade::ReferenciaEncontro:
        if (v.Matricula.empty()) {
          avaliado = false;
          break;
        }
        estaDentro = total(e.Especie == TTipoEntidade::ReferenciaColaborador
                               ? "SELECT TOTAL FROM COORDENADA_EM_REF_COLABORADOR (:LATITUDE, :LONGITUDE, "
                                 ":CODIGOOPERACAO, :MATRICULA)"
                               : "SELECT TOTAL FROM COORDENADA_EM_REF_PONTOENCONTRO (:LATITUDE, :LONGITUDE, "
                                 ":CODIGOOPERACAO, :MATRICULA)",
                           [&](TComando& q) {
                             q.SetInteger("CODIGOOPERACAO", op.Codigo);
                             q.SetString("MATRICULA", v.Matricula);
                           });
        break;
      case TTipoEntidade::ReferenciaItinerario:
        if (v.OS.empty() || v.Matricula.empty()) {
          avaliado = false;
          break;
        }
        estaDentro = total(
            "SELECT COUNT(TRO.CODIGO) AS TOTAL FROM TAB_REP_RESUMO TRR JOIN TAB_REP_OS TRO ON "
            "TRO.CODIGO_TAB_REP_RESUMO = TRR.CODIGO AND TRO.CODIGO_OS = :OS AND TRO.LATITUDE BETWEEN "
            "CAST(:LATITUDE AS INTEGER) - :DISTANCIA * 9 AND CAST(:LATITUDE AS INTEGER) + :DISTANCIA * 9 AND "
            "TRO.LONGITUDE BETWEEN CAST(:LONGITUDE AS INTEGER) - :DISTANCIA * 9 AND CAST(:LONGITUDE AS INTEGER) + "
            ":DISTANCIA * 9 WHERE TRR.CODIGO_VEICULO = :CODIGOVEICULO AND TRR.MATRICULA = :MATRICULA AND "
            "TRR.DATA_EXECUCAO = :DATA_EXECUCAO",
            [&](TComando& q) {
              q.SetString("OS", v.OS);
              q.SetInteger("DISTANCIA", e.Distancia);
              q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo());
              q.SetString("MATRICULA", v.Matricula);
              q.SetDateTime("DATA_EXECUCAO", std::floor(p.DataHora));
            });
        break;
      case TTipoEntidade::SetorAtivo: {
        int32_t setor = 0;
        if (PossuiSetorAtivo(v, setor)) estaDentro = SetorContem(p, setor);
        break;
      }
      case TTipoEntidade::QualquerCerca:
        for (int32_t cerca : op.Cercas)
          if ((estaDentro = CercaContem(p, cerca))) break;
        break;
      case TTipoEntidade::CercaEspecifica: estaDentro = CercaContem(p, e.Valor); break;
      case TTipoEntidade::Nenhuma: break;
    }
    if (estaDentro) break;
  }
  tr.Concluir();
  entrando = false;
  saindo = false;
  dentro = estaDentro;
  if (avaliado) {
    if (v.AlterouStatusEntidade(c.Codigo(), estaDentro)) {
      entrando = estaDentro;
      saindo = anterior;
    }
    if (Depurando(*fLog))
      fLog->Adicionar(fmt::format("EstadoAntigo({}) EstadoAtual({}) EstaEntrando({}) EstaSaindo({})",
                                  anterior ? "Dentro" : "Fora", estaDentro ? "Dentro" : "Fora", BoolStr(entrando),
                                  BoolStr(saindo)));
  }
  return avaliado;
}

bool TControleRegrasAlarmes::PossuiSetorAtivo(TVeiculoRegra& v, int32_t& codigoSetor) {
  TTransacaoLocal tr(*fConexao);
  bool achou = false;
  if (!v.MicroArea.empty()) {
    auto& q = Comando(
        "SELECT S.CODIGO AS CODIGOSETOR FROM SETORES S JOIN MACROSETORES MS ON MS.CODIGO = S.CODIGOMACROSETOR AND "
        "MS.APAGADO = 'F' WHERE S.APAGADO = 'F' AND S.CHAVE_ESTRANGEIRA = :CHAVE_ESTRANGEIRA");
    q.SetString("CHAVE_ESTRANGEIRA", v.MicroArea);
    ++fConsultas;
    q.Executar();
    if (q.Proximo()) {
      codigoSetor = q.Campo("CODIGOSETOR").AsInteger();
      achou = true;
    }
    q.Fechar();
  } else {
    auto& q = Comando(
        "SELECT FIRST 1 CODIGOSETOR, DATAHORA_INICIO, DATAHORA_FIM FROM SETORES_REALIZADOS WHERE CODIGOVEICULO = "
        ":CODIGOVEICULO AND CODIGOSETOR IS NOT NULL AND ((CAST(:DATAHORA AS TIMESTAMP) BETWEEN DATAHORA_INICIO AND "
        "DATAHORA_FIM AND DATAHORA_FIM IS NOT NULL) OR (CAST(:DATAHORA AS TIMESTAMP) >= DATAHORA_INICIO AND "
        "DATAHORA_FIM IS NULL)) ORDER BY DATAHORA_INICIO DESC");
    q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo());
    q.SetDateTime("DATAHORA", v.Posicao().DataHora);
    ++fConsultas;
    q.Executar();
    if (q.Proximo()) {
      codigoSetor = q.Campo("CODIGOSETOR").AsInteger();
      achou = true;
    }
    q.Fechar();
  }
  if (!achou) fLog->Adicionar("Nenhum setor associado");
  tr.Concluir();
  return achou;
}

double TControleRegrasAlarmes::CalcularDistancia(const GLatLng& origem, const GLatLng& destino) {
  const double espacial = CalcularDistanciaEspacial(origem, destino);
  if (!fHost.DistanciaRodoviaria) return espacial;
  fLog->Adicionar(
      fmt::format("CalcularDistancia Origem({}) Destino({})", GLatLngToString(origem), GLatLngToString(destino)));
  const auto inicio = std::chrono::steady_clock::now();
  try {
    if (auto d = fHost.DistanciaRodoviaria(origem, destino)) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
      fLog->Adicionar(fmt::format("DistanciaCalculada em {:02}.{:03} Real({:f}) Espacial({:f})", ms.count() / 1000,
                                  ms.count() % 1000, *d / 1000.0, espacial / 1000.0));
      return *d;
    }
    fLog->Adicionar("TOperacao.CalcularDistancia -> Não encontrou distância");
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TOperacao.CalcularDistancia");
  }
  return espacial;
}

bool TControleRegrasAlarmes::ValidarRegrasDistancia(TOperacao&, TVeiculoRegra& v, const TConfigAlarme& c,
                                                    GLatLng& relacao) {
  std::string passo = "Veiculo.GetEventoDistancia";
  try {
    const GLatLng inicio = v.GetEventoDistancia(c.Codigo());
    if (inicio.DataHora == 0) {
      fLog->Adicionar("Sem Evento de Relação - DataHora da Ocorrencia esta zerada");
      return false;
    }
    passo = "CompararDataHoraPeriodico";
    if (v.PosicaoPeriodico().DataHora < v.Posicao().DataHora) {
      fLog->Adicionar(fmt::format("DataHoraPeriodico({}) < DataHoraEvento({})",
                                  DataHoraStr(v.PosicaoPeriodico().DataHora), DataHoraStr(v.Posicao().DataHora)));
      return false;
    }
    relacao.Lat = inicio.Lat;
    relacao.Lng = inicio.Lng;
    relacao.DataHora = inicio.DataHora;
    relacao.HTML = inicio.HTML;
    passo = "qryHistorico.Open";
    TTransacaoLocal tr(*fConexao);
    auto& q = Comando(
        "SELECT LATITUDE, LONGITUDE, DATAHORA FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :CODIGOVEICULO AND "
        "CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND DATAHORA BETWEEN :INICIO AND :FIM ORDER BY DATAHORA DESC");
    q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo());
    q.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo());
    q.SetDateTime("INICIO", inicio.DataHora);
    q.SetDateTime("FIM", v.Posicao().DataHora);
    ++fConsultas;
    q.Executar();
    passo = "GArrayLatLng.Create";
    GArrayLatLng historico(q, fLog);
    tr.Concluir();
    if (historico.Count() == 0) {
      fLog->Adicionar(fmt::format("HistoricoVazio CodigoVeiculo({}) CodigoDispositivo({}) Inicio({}) Fim({})",
                                  v.CodigoVeiculo(), v.CodigoDispositivo(), DataHoraStr(inicio.DataHora),
                                  DataHoraStr(v.Posicao().DataHora)));
      return false;
    }
    const int64_t percorrida = historico.Distancia();
    passo = "CalcularDistancia";
    int64_t limite = c.Dados().DistanciaValor;
    if (c.Dados().DistanciaCalculada)
      limite = std::llround(CalcularDistancia(inicio, v.Posicao()) * (c.Dados().DistanciaValor / 100.0 + 1));
    fLog->Adicionar(fmt::format("Pontos({}) Percorrida({:.3f} km) Limite({:.3f} km)", historico.Count(),
                                percorrida / 1000.0, limite / 1000.0));
    passo = "ConfigAlarme.ValidarRegrasDistancia";
    return c.ValidarRegrasDistancia(percorrida, limite);
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("TOperacao.ValidarRegrasDistancia({})", passo));
    return false;
  }
}

bool TControleRegrasAlarmes::ValidarRegrasTempo(TVeiculoRegra& v, const TConfigAlarme& c, GLatLng& relacao) {
  const GLatLng inicio = v.GetEventoTempo(c.Codigo());
  if (inicio.DataHora == 0) return false;
  relacao.Lat = inicio.Lat;
  relacao.Lng = inicio.Lng;
  relacao.DataHora = inicio.DataHora;
  relacao.HTML = inicio.HTML;
  const TDateTime transcorrido = v.Posicao().DataHora - inicio.DataHora;
  const TDateTime aceitavel = c.Dados().TempoSLA ? v.TempoSLA : (c.Dados().TempoFixo ? c.Dados().TempoValor : 0);
  const bool r = c.ValidarRegrasTempo(transcorrido, aceitavel);
  if (Depurando(*fLog)) fLog->Adicionar(std::string("Result = ") + BoolStr(r));
  return r;
}

bool TControleRegrasAlarmes::ValidaCumprimentoSetor(TVeiculoRegra& v, GLatLng& relacao) {
  try {
    TTransacaoLocal tr(*fConexao);
    auto& q = Comando(
        "SELECT SCP.CODIGOSETOR, SCP.DATA_EXECUCAO, SCP.CODIGO_SETORES_CUMPRIMENTO, SCP.CUMPRIDO, SCP.TOTAL, "
        "SCP.TOTAL_VEICULOS FROM TOTAL_PACMANS_CUMPRIDO (:CODIGOVEICULO, :DATAHORA) SCP");
    q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo());
    q.SetDateTime("DATAHORA", v.Posicao().DataHora);
    ++fConsultas;
    q.Executar();
    bool r = true;
    if (!q.Proximo()) {
      fLog->Adicionar("ValidaCumprimentoSetor = Nenhum Registro Encontrado");
    } else {
      const std::string cumprido = q.Campo("CUMPRIDO").AsString();
      const int total = q.Campo("TOTAL").AsInteger();
      if (cumprido == "T" || (cumprido == "F" && total == 0))
        r = true;
      else
        r = q.Campo("TOTAL_VEICULOS").AsInteger() > 0;
      relacao.CodigoSetorCumprimento = q.Campo("CODIGO_SETORES_CUMPRIMENTO").AsInteger();
    }
    q.Fechar();
    tr.Concluir();
    return r;
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("TVeiculoRegra.ValidaCumprimentoSetor({}, {})", v.CodigoVeiculo(),
                                               DataHoraStr(v.Posicao().DataHora)));
    return true;
  }
}

// Codes of VEICULOS_ALARMES are drawn a thousand at a time: one generator call per thousand
// alarms (a generator is outside transactions, so a rolled-back alarm only leaves a gap). The call
// shares the attachment with the writer, and waits for the block it is writing.
int64_t TControleRegrasAlarmes::ProximoCodigoAlarme() {
  constexpr int kReserva = 1000;
  if (fProximoCodigo > fUltimoCodigo) {
    fUltimoCodigo = fConexao->Banco().ProximoValorGerador(fConexao->Transacao(), "GEN_VEICULOS_ALARMES", kReserva);
    fProximoCodigo = fUltimoCodigo - kReserva + 1;
  }
  return fProximoCodigo++;
}

// One VEICULOS_ALARMES row: the values of the insert's parameters (empty: NULL).
struct TControleRegrasAlarmes::TLinhaAlarme {
  int64_t Codigo = 0;
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoAlarmeEvento = 0, CodigoEmpresa = 0;
  int32_t Latitude = 0, Longitude = 0;
  TDateTime DataHora = 0;
  int32_t Velocidade = 0;
  std::string Status;
  int32_t RegraOrigem = 0;
  std::optional<int32_t> CodigoOS, CodigoInconformPacMan;
  std::optional<std::string> Motorista;
  std::optional<int32_t> Hodometro, Horimetro;
  int32_t SincronizadorEvento = 0;
  std::string EventoSincronizado;
  int32_t CodigoOperacao = 0;
  std::string IdentificadorEvento;
  std::string AlarmePanico;
  std::optional<std::string> Observacao;
  std::optional<int32_t> CodigoSetorCumprimento, TipoAtraso;
  std::optional<int32_t> RelacaoLatitude, RelacaoLongitude;
  std::optional<TDateTime> RelacaoDataHora;
  std::optional<int32_t> RelacaoOS, CodigoReferencia;
};

// A row written or waiting, with what follows its write: the operator's notice into its list.
struct TControleRegrasAlarmes::TAlarmeAguardando {
  TLinhaAlarme Linha;
  std::unique_ptr<TAvisoNovosAlarmes> Aviso;  // only for an operator alarm
  ListaAvisoNovosAlarmes* Lista = nullptr;
  bool EnviarOperador = false;
  int RegraOrigem = 0;
  // Set by whoever wrote it (the writer's thread or the engine's), read by the engine's once the
  // writer is idle.
  enum class TEstado { Aguardando, Gravado, Recusado } Estado = TEstado::Aguardando;
  std::exception_ptr Erro;  // why the database refused it
};

// The writer: a thread writing full blocks on the engine's own transaction while the rules go on,
// with the block statements it prepared there.
struct TControleRegrasAlarmes::TGravador {
  TMapaBlocos Blocos;
  std::jthread Fio;  // last: joined before the rest goes
};

namespace {

// The insert's parameters, in the order TLinhaAlarme fills them, with their types for a block.
constexpr int kCamposAlarme = 29;
constexpr const char* kParametrosAlarme[kCamposAlarme][2] = {
    {"CODIGO", "BIGINT"},
    {"CODIGOVEICULO", "INTEGER"},
    {"CODIGODISPOSITIVO", "INTEGER"},
    {"CODIGOALARMEEVENTO", "INTEGER"},
    {"CODIGOEMPRESA", "INTEGER"},
    {"LATITUDE", "INTEGER"},
    {"LONGITUDE", "INTEGER"},
    {"DATAHORA", "TIMESTAMP"},
    {"VELOCIDADE", "INTEGER"},
    {"STATUS", "CHAR(1)"},
    {"REGRA_ORIGEM", "INTEGER"},
    {"CODIGO_OS", "INTEGER"},
    {"CODIGOINCONFORMPACMAN", "INTEGER"},
    {"MOTORISTA", "VARCHAR(64)"},
    {"HODOMETRO", "INTEGER"},
    {"HORIMETRO", "INTEGER"},
    {"SINCRONIZADOR_EVENTO", "INTEGER"},
    {"EVENTO_SINCRONIZADO", "CHAR(1)"},
    {"CODIGO_OPERACAO", "INTEGER"},
    {"IDENTIFICADOR_DE", "VARCHAR(10)"},
    {"ALARME_PANICO", "CHAR(1)"},
    {"OBSERVACAO", "BLOB SUB_TYPE TEXT"},
    {"CODIGOSETORCUMPRIMENTO", "INTEGER"},
    {"TIPOATRASO", "INTEGER"},
    {"EVENTORELACAO_LATITUDE", "INTEGER"},
    {"EVENTORELACAO_LONGITUDE", "INTEGER"},
    {"EVENTORELACAO_DATAHORA", "TIMESTAMP"},
    {"EVENTORELACAO_OS", "INTEGER"},
    {"CODIGOREFERENCIA", "INTEGER"},
};

// The insert, each {k} standing for parameter k (the device is also the unit, UF is empty).
constexpr const char* kInsertAlarme =
    "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOALARMEEVENTO, "
    "CODIGOEMPRESA, LATITUDE, LONGITUDE, DATAHORA_ALARME, VELOCIDADE, STATUS, REGRA_ORIGEM, CODIGO_OS, "
    "CODIGOINCONFORMPACMAN, MOTORISTA, HODOMETRO, HORIMETRO, SINCRONIZADOR_EVENTO, EVENTO_SINCRONIZADO, "
    "CODIGO_OPERACAO, IDENTIFICADOR_DE, ALARME_PANICO, UF, OBSERVACAO, CODIGOSETORCUMPRIMENTO, TIPOATRASO, "
    "EVENTORELACAO_LATITUDE, EVENTORELACAO_LONGITUDE, EVENTORELACAO_DATAHORA, EVENTORELACAO_OS, CODIGOREFERENCIA) "
    "VALUES ({0}, {1}, {2}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}, {14}, {15}, {16}, "
    "{17}, {18}, {19}, {20}, '', {21}, {22}, {23}, {24}, {25}, {26}, {27}, {28})";

// How a block's statement carries its rows' values, its form: the parameters a row may leave
// empty (kOpcionais) that it names, as bits 0-12 (the others are NULL in all its rows), and the
// parameters that come from the rule's configuration rather than the position (kComuns) that it
// takes once for all its rows, as bits 16-23. Each bound parameter costs the server about as much
// as a thirtieth of the row's insert (its transfer, the statement's input copy, the block's
// variable); an alarm fills about half of its 29, and what the configuration gives is mostly the
// same along a block.
constexpr int kOpcionais[] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr int kComuns[] = {4, 9, 10, 16, 17, 18, 19, 20};
constexpr int kDeslocamentoComuns = 16;
constexpr uint32_t kMascaraOpcionais = (1u << std::size(kOpcionais)) - 1;
constexpr uint32_t kFormaCompleta = kMascaraOpcionais;  // every parameter, each row its own

bool Nomeado(int k, uint32_t forma) {
  for (size_t j = 0; j < std::size(kOpcionais); ++j)
    if (kOpcionais[j] == k) return (forma >> j) & 1u;
  return true;
}

bool Comum(int k, uint32_t forma) {
  for (size_t j = 0; j < std::size(kComuns); ++j)
    if (kComuns[j] == k) return (forma >> (kDeslocamentoComuns + j)) & 1u;
  return false;
}

// The parameters of row r that the statement declares (a common one only in the first row).
bool Declarado(int r, int k, uint32_t forma) { return Nomeado(k, forma) && (r == 0 || !Comum(k, forma)); }

// Form a serves rows whose values need form b: it names all that b names and takes once only
// what b may take once.
bool Serve(uint32_t a, uint32_t b) {
  return (b & kMascaraOpcionais & ~a) == 0 && ((a >> kDeslocamentoComuns) & ~(b >> kDeslocamentoComuns)) == 0;
}

// Parameters per row beyond the first.
int ParametrosPorLinha(uint32_t forma) {
  return kCamposAlarme - static_cast<int>(std::size(kOpcionais)) + std::popcount(forma & kMascaraOpcionais) -
         std::popcount(forma >> kDeslocamentoComuns);
}

uint32_t Presentes(const auto& l) {
  const bool tem[] = {l.CodigoOS.has_value(),
                      l.CodigoInconformPacMan.has_value(),
                      l.Motorista.has_value(),
                      l.Hodometro.has_value(),
                      l.Horimetro.has_value(),
                      l.Observacao.has_value(),
                      l.CodigoSetorCumprimento.has_value(),
                      l.TipoAtraso.has_value(),
                      l.RelacaoLatitude.has_value(),
                      l.RelacaoLongitude.has_value(),
                      l.RelacaoDataHora.has_value(),
                      l.RelacaoOS.has_value(),
                      l.CodigoReferencia.has_value()};
  static_assert(std::size(tem) == std::size(kOpcionais));
  uint32_t r = 0;
  for (size_t j = 0; j < std::size(tem); ++j)
    if (tem[j]) r |= 1u << j;
  return r;
}

// The common parameters on which rows a and b agree, as form bits.
uint32_t Iguais(const auto& a, const auto& b) {
  const bool igual[] = {a.CodigoEmpresa == b.CodigoEmpresa,
                        a.Status == b.Status,
                        a.RegraOrigem == b.RegraOrigem,
                        a.SincronizadorEvento == b.SincronizadorEvento,
                        a.EventoSincronizado == b.EventoSincronizado,
                        a.CodigoOperacao == b.CodigoOperacao,
                        a.IdentificadorEvento == b.IdentificadorEvento,
                        a.AlarmePanico == b.AlarmePanico};
  static_assert(std::size(igual) == std::size(kComuns));
  uint32_t r = 0;
  for (size_t j = 0; j < std::size(igual); ++j)
    if (igual[j]) r |= 1u << (kDeslocamentoComuns + j);
  return r;
}

// The insert, `valor(k)` giving the text that stands for parameter k.
std::string InsertAlarme(const std::function<std::string(int)>& valor) {
  fmt::dynamic_format_arg_store<fmt::format_context> args;
  for (int k = 0; k < kCamposAlarme; ++k) args.push_back(valor(k));
  return fmt::vformat(kInsertAlarme, args);
}

const std::string& SqlAlarme() {
  static const std::string sql = InsertAlarme([](int k) { return ":" + std::string(kParametrosAlarme[k][0]); });
  return sql;
}

std::string NomeBloco(int linha, int k) { return fmt::format("P{}", linha * kCamposAlarme + k); }

std::string SqlBlocoAlarmes(int n, uint32_t forma) {
  std::string cab = "EXECUTE BLOCK (", corpo;
  const char* separador = "";
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < kCamposAlarme; ++k) {
      if (!Declarado(r, k, forma)) continue;
      const auto nome = NomeBloco(r, k);
      cab += fmt::format("{}{} {} = :{}", separador, nome, kParametrosAlarme[k][1], nome);
      separador = ", ";
    }
    corpo += InsertAlarme([r, forma](int k) {
               if (!Nomeado(k, forma)) return std::string("NULL");
               return ":" + NomeBloco(Comum(k, forma) ? 0 : r, k);
             }) +
             ";\n";
  }
  return cab + ") AS BEGIN\n" + corpo + "END";
}

// Sizes of the blocks a run of waiting rows is cut into: few statements get prepared.
int TamanhoBloco(size_t restantes) {
  for (int t = TControleRegrasAlarmes::kLinhasPorBloco; t > 1; t /= 2)
    if (restantes >= static_cast<size_t>(t)) return t;
  return 1;
}

template <class T>
void SetOpcional(TComando& c, plataforma::bd::TParametro p, const std::optional<T>& v) {
  if (!v) {
    c.SetNull(p);
  } else if constexpr (std::is_same_v<T, std::string>) {
    c.SetString(p, *v);
  } else if constexpr (std::is_same_v<T, TDateTime>) {
    c.SetDateTime(p, *v);
  } else {
    c.SetInteger(p, *v);
  }
}

// Row r of a statement of form `forma`: the parameters it does not declare are NULL in every row
// of the statement, or taken from its first row.
void Preencher(TComando& c, const plataforma::bd::TParametro* q, const auto& l, uint32_t forma, int r) {
  auto valor = [&](int k, const auto& v) {
    if (!Declarado(r, k, forma)) return;
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, int64_t>)
      c.SetInt64(q[k], v);
    else if constexpr (std::is_same_v<T, int32_t>)
      c.SetInteger(q[k], v);
    else if constexpr (std::is_same_v<T, TDateTime>)
      c.SetDateTime(q[k], v);
    else if constexpr (std::is_same_v<T, std::string>)
      c.SetString(q[k], v);
    else
      SetOpcional(c, q[k], v);
  };
  valor(0, l.Codigo);
  valor(1, l.CodigoVeiculo);
  valor(2, l.CodigoDispositivo);
  valor(3, l.CodigoAlarmeEvento);
  valor(4, l.CodigoEmpresa);
  valor(5, l.Latitude);
  valor(6, l.Longitude);
  valor(7, l.DataHora);
  valor(8, l.Velocidade);
  valor(9, l.Status);
  valor(10, l.RegraOrigem);
  valor(11, l.CodigoOS);
  valor(12, l.CodigoInconformPacMan);
  valor(13, l.Motorista);
  valor(14, l.Hodometro);
  valor(15, l.Horimetro);
  valor(16, l.SincronizadorEvento);
  valor(17, l.EventoSincronizado);
  valor(18, l.CodigoOperacao);
  valor(19, l.IdentificadorEvento);
  valor(20, l.AlarmePanico);
  valor(21, l.Observacao);
  valor(22, l.CodigoSetorCumprimento);
  valor(23, l.TipoAtraso);
  valor(24, l.RelacaoLatitude);
  valor(25, l.RelacaoLongitude);
  valor(26, l.RelacaoDataHora);
  valor(27, l.RelacaoOS);
  valor(28, l.CodigoReferencia);
}

}  // namespace

// The statements and their parameters are made once per connection: building a block's text
// (about 30 KB) for every block would cost more than the round trips it saves. Up to
// kFormasPorTamanho forms are prepared per block size; past that, a block goes in the prepared
// form that serves it with the fewest parameters (the complete form serves every block).
TControleRegrasAlarmes::TBlocoAlarmes& TControleRegrasAlarmes::BlocoAlarmes(TMapaBlocos& blocos, TTransacao& tra, int n,
                                                                            uint32_t forma) {
  if (n == 1) forma = kFormaCompleta;
  if (!blocos.contains({n, forma})) {
    size_t formas = 0;
    for (const auto& [chave, b] : blocos) formas += chave.first == n && chave.second != kFormaCompleta;
    if (formas >= kFormasPorTamanho) {
      uint32_t escolhida = kFormaCompleta;
      for (const auto& [chave, b] : blocos)
        if (chave.first == n && Serve(chave.second, forma) &&
            ParametrosPorLinha(chave.second) < ParametrosPorLinha(escolhida))
          escolhida = chave.second;
      forma = escolhida;
    }
  }
  auto existente = blocos.find({n, forma});
  if (existente == blocos.end()) {
    // Kept only once whole: a statement the server refused to prepare is tried again next time.
    TBlocoAlarmes novo;
    novo.Forma = forma;
    novo.Comando = std::make_unique<TComando>(tra, n == 1 ? SqlAlarme() : SqlBlocoAlarmes(n, forma));
    for (int r = 0; r < n; ++r)
      for (int k = 0; k < kCamposAlarme; ++k)
        novo.Parametros.push_back(!Declarado(r, k, forma) ? plataforma::bd::TParametro{}
                                  : n == 1 ? novo.Comando->Parametro(std::string(kParametrosAlarme[k][0]))
                                           : novo.Comando->Parametro(NomeBloco(r, k)));
    existente = blocos.emplace(std::pair{n, forma}, std::move(novo)).first;
  }
  auto& b = existente->second;
  b.Comando->Fechar();
  b.Comando->LimparParametros();
  return b;
}

void TControleRegrasAlarmes::InserirLinhaAlarme(TMapaBlocos& blocos, TTransacao& tra, const TLinhaAlarme& l) {
  auto& b = BlocoAlarmes(blocos, tra, 1, kFormaCompleta);
  Preencher(*b.Comando, b.Parametros.data(), l, b.Forma, 0);
  b.Comando->Executar();
}

void TControleRegrasAlarmes::InserirBlocoAlarmes(TMapaBlocos& blocos, TTransacao& tra, TAlarmeAguardando* const* linhas,
                                                 int n) {
  uint32_t presentes = 0, iguais = ~0u;
  for (int r = 0; r < n; ++r) {
    presentes |= Presentes(linhas[r]->Linha);
    iguais &= Iguais(linhas[0]->Linha, linhas[r]->Linha);
  }
  auto& b = BlocoAlarmes(blocos, tra, n, presentes | iguais);
  for (int r = 0; r < n; ++r)
    Preencher(*b.Comando, &b.Parametros[static_cast<size_t>(r) * kCamposAlarme], linhas[r]->Linha, b.Forma, r);
  b.Comando->Executar();
}

// Writes rows in blocks on `tra` and records what became of each; it logs nothing, as it also
// runs on the writer's thread (the engine logs in the order of the events once they are done).
void TControleRegrasAlarmes::GravarLinhas(TMapaBlocos& blocos, TTransacao& tra, TAlarmeAguardando* const* linhas,
                                          size_t total) {
  // A block is one statement: when the database refuses one of its rows, none of them stays,
  // and they go again one by one.
  for (size_t i = 0; i < total;) {
    const int n = TamanhoBloco(total - i);
    bool gravou = false;
    if (n > 1) {
      try {
        InserirBlocoAlarmes(blocos, tra, &linhas[i], n);
        gravou = true;
      } catch (const std::exception&) {
        // written again row by row below, each failure kept as its own
      }
    }
    for (int k = 0; k < n; ++k) {
      auto& a = *linhas[i + static_cast<size_t>(k)];
      if (!gravou) {
        try {
          InserirLinhaAlarme(blocos, tra, a.Linha);
        } catch (const std::exception&) {
          a.Estado = TAlarmeAguardando::TEstado::Recusado;
          a.Erro = std::current_exception();
          continue;
        }
      }
      a.Estado = TAlarmeAguardando::TEstado::Gravado;
    }
    i += static_cast<size_t>(n);
  }
}

void TControleRegrasAlarmes::AlarmeGravado(TAlarmeAguardando& a) {
  if (!a.EnviarOperador) return;
  fLog->Adicionar("Enviar mensagem para o operador");
  a.Aviso->CodigoAlarmeVeiculo = a.Linha.Codigo;
  a.Aviso->RegraOrigem = a.RegraOrigem;
  a.Lista->Add(std::move(a.Aviso));
}

// What waits goes on the engine's own transaction, from the engine's thread.
void TControleRegrasAlarmes::GravarAguardando() {
  auto aguardando = std::move(fAguardando);
  fAguardando.clear();
  if (!fConexao) throw Exception("RegrasAlarmes sem conexão com o banco");
  GravarLinhas(fBlocos, fConexao->Transacao(), aguardando.data(), aguardando.size());
}

// A full block goes to the writer, which writes it on the engine's transaction while the rules
// evaluate the next positions; without the writer the engine writes each full block itself.
void TControleRegrasAlarmes::Despachar() {
  const auto bloco = static_cast<size_t>(kLinhasPorBloco);
  if (fAguardando.size() < bloco) return;
  if (!fGravador) {
    GravarAguardando();
    return;
  }
  {
    std::lock_guard g(fmGravador);
    fTarefas.push_back(std::move(fAguardando));
  }
  fAguardando.clear();
  fcvTarefa.notify_one();
}

void TControleRegrasAlarmes::DefinirGravador(bool usar) {
  PararGravador();
  fUsarGravador = usar;
}

void TControleRegrasAlarmes::CriarGravador() {
  if (fGravador || !fUsarGravador || !fConexao) return;
  fPararGravador = false;
  fGravador = std::make_unique<TGravador>();
  fGravador->Fio = std::jthread([this] { ExecutarGravador(); });
}

// The writer's thread. The engine's thread meanwhile runs statements on the same attachment only
// now and then (the alarm codes, status rows); the client library takes the calls one at a time.
void TControleRegrasAlarmes::ExecutarGravador() {
  std::unique_lock g(fmGravador);
  for (;;) {
    fcvTarefa.wait(g, [&] { return fPararGravador || !fTarefas.empty(); });
    if (fPararGravador) return;
    auto tarefa = std::move(fTarefas.front());
    fTarefas.pop_front();
    fGravando = true;
    g.unlock();
    try {
      GravarLinhas(fGravador->Blocos, fConexao->Transacao(), tarefa.data(), tarefa.size());
    } catch (const std::exception&) {
      for (auto* a : tarefa)
        if (a->Estado == TAlarmeAguardando::TEstado::Aguardando) {
          a->Estado = TAlarmeAguardando::TEstado::Recusado;
          a->Erro = std::current_exception();
        }
    }
    g.lock();
    fGravando = false;
    if (fTarefas.empty()) fcvOcioso.notify_all();
  }
}

// Returns once every block handed over is written (or refused): before the transaction's commit
// or rollback, and before its rows are looked at.
void TControleRegrasAlarmes::AguardarGravador() {
  if (!fGravador) return;
  std::unique_lock g(fmGravador);
  fcvOcioso.wait(g, [&] { return !fGravando && fTarefas.empty(); });
}

void TControleRegrasAlarmes::PararGravador() noexcept {
  if (!fGravador) return;
  {
    std::lock_guard g(fmGravador);
    fTarefas.clear();
  }
  AguardarGravador();
  {
    std::lock_guard g(fmGravador);
    fPararGravador = true;
  }
  fcvTarefa.notify_all();
  fGravador.reset();  // joins the thread first
}

void TControleRegrasAlarmes::IniciarLote() {
  fAgrupando = true;
  CriarGravador();
}

void TControleRegrasAlarmes::ConcluirLote() {
  if (!fAguardando.empty()) GravarAguardando();
  AguardarGravador();
  // In the order of the events: the refused rows' errors, the operator alarms into their lists.
  for (auto& a : fOrdem) {
    if (a->Estado == TAlarmeAguardando::TEstado::Gravado) {
      AlarmeGravado(*a);
    } else if (a->Erro) {
      try {
        std::rethrow_exception(a->Erro);
      } catch (const std::exception& e) {
        fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesValido(CriarAlarmeValido)");
      }
    }
  }
  fOrdem.clear();
  fAgrupando = false;
}

void TControleRegrasAlarmes::DescartarLote() {
  if (fGravador) {
    {
      std::lock_guard g(fmGravador);
      fTarefas.clear();
    }
    AguardarGravador();
  }
  fAguardando.clear();
  fOrdem.clear();
  fAgrupando = false;
}

// ------------------------------------------------------------------------------------------------
// The engine

bool TControleRegrasAlarmes::ValidarRegras(TOperacao& op, TVeiculoRegra& v, const TConfigAlarme& c, int& regraOrigem,
                                           GLatLng& relacao) {
  bool result = true;
  regraOrigem = 0;
  relacao.DataHora = 0;
  if (c.NaoPossuiRegras()) {
    fLog->Adicionar("Não possui regras");
    return true;
  }
  const TDateTime ocorrencia = v.GetOcorrenciaEvento(c.Codigo());
  if (ocorrencia != 0 && ocorrencia == v.Posicao().DataHora) {
    fLog->Adicionar("Ocorrencia mesmo horário que posição do veículo");
    return false;
  }
  v.SetOcorrenciaEvento(c.Codigo(), v.Posicao().DataHora);
  const bool todas = c.Dados().ValidaTodas;
  try {
    bool terminou = false;
    auto grupo = [&](bool valido) {
      result = valido;
      terminou = todas ? !valido : valido;
    };
    if (c.PossuiRegrasEntidade()) {
      bool entrando = false, saindo = false, dentro = false;
      const bool avaliado = VerificarEstadoEntidade(op, v, c, relacao, entrando, saindo, dentro);
      const bool r = avaliado && c.ValidarRegrasEntidade(dentro, entrando, saindo);
      if (r && regraOrigem == 0) regraOrigem = 1;
      grupo(r);
    }
    if (!terminou && c.PossuiRegrasHorario()) {
      const bool r = c.ValidarRegrasHorario(c.ConfigHorario().DentroHorario(v.Posicao().DataHora));
      if (r && regraOrigem == 0) regraOrigem = 2;
      grupo(r);
    }
    if (!terminou && c.PossuiRegrasDistancia()) {
      const bool r = ValidarRegrasDistancia(op, v, c, relacao);
      if (r) regraOrigem = 3;
      grupo(r);
    }
    if (!terminou && c.PossuiRegrasTempo()) {
      const bool r = ValidarRegrasTempo(v, c, relacao);
      if (r && regraOrigem == 0) regraOrigem = 4;
      grupo(r);
    }
    if (!terminou) {
      if (c.PossuiRegrasLimite()) {
        result = false;
        // The timer keeps the configuration alive past a reload.
        IniciarTimerVeiculo(op, v, op.EventoExiste(c.Codigo()));
      }
      if (c.PossuiRegrasItinerario()) {
        if (c.Dados().ItinerarioTipo == 1) {
          result = false;
        } else {
          result = !ValidaCumprimentoSetor(v, relacao);
          if (result) regraOrigem = 7;
        }
      }
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.ValidarRegras");
  }
  if (Depurando(*fLog)) fLog->Adicionar(std::string("ValidouRegras = ") + BoolStr(result));
  if (!fInicializando && !c.Persistente()) {
    const bool alterou = v.AlterouStatus(c.Codigo(), result);
    result = alterou && result;
    if (Depurando(*fLog))
      fLog->Adicionar(fmt::format("AlterouStatus={} GerarAlarme={}", BoolStr(alterou), BoolStr(result)));
  }
  if (result && c.Dados().NotificarAoValidar)
    EnviarAlertaMotorista(v.CodigoVeiculo(), v.CodigoDispositivo(), v.Dados().NumeroSerie, v.Dados().Descricao,
                          c.Dados().TextoAoValidar);
  else if (!result && c.Dados().NotificarAoNaoValidar)
    EnviarAlertaMotorista(v.CodigoVeiculo(), v.CodigoDispositivo(), v.Dados().NumeroSerie, v.Dados().Descricao,
                          c.Dados().TextoAoNaoValidar);
  return result;
}

TControleRegrasAlarmes::TValidacao TControleRegrasAlarmes::ValidarAlarme(int32_t codigoOperacao, int32_t codigoVeiculo,
                                                                         int32_t codigoAlarmeEvento, double latitude,
                                                                         double longitude, TDateTime dataHora) {
  TValidacao r;
  std::string passo = "Log";
  fLog->InicioProcedimento(
      fmt::format("ValidarAlarme CodigoOperacao({}) CodigoAlarmeEvento({}) CodigoVeiculo({}) DataHora({})",
                  codigoOperacao, codigoAlarmeEvento, codigoVeiculo, DataHoraStr(dataHora)));
  try {
    if (codigoAlarmeEvento == 0 || codigoVeiculo == 0 || dataHora == 0) {
      fLog->Adicionar("Informações Zeradas - Return False");
    } else {
      passo = "Encontrar Operação";
      std::shared_ptr<TOperacao> op;
      std::shared_ptr<TConfigAlarme> config;
      for (const auto& o : fOperacoes)
        if (o->Codigo == codigoOperacao && (config = o->EventoExiste(codigoAlarmeEvento))) {
          op = o;
          break;
        }
      if (!op) {
        fLog->Adicionar("Evento não encontrado em nenhuma operação");
      } else {
        fLog->Adicionar("Alarme(" + config->DescricaoOuEvento() + ") Operação(" + op->Descricao + ")");
        passo = "Operacao.GetVeiculo";
        auto v = GetVeiculo(*op, codigoVeiculo, *config, latitude, longitude, dataHora, false);
        if (!v) {
          fLog->Adicionar("Veículo não associado a operação");
        } else {
          FinalizarTimerVeiculo(*v, *config);
          passo = "ValidarRegras";
          GLatLng relacao;
          r.Valido = ValidarRegras(*op, *v, *config, r.RegraOrigem, relacao);
          if (r.Valido) r.CodigoReferencia = relacao.CodigoReferencia;
          r.EnviarOperador = config->Dados().EnviarOperador;
          // The vehicle's status keeps the rules' verdict (stored by ValidarRegras); storing the
          // answer here instead would turn a verdict that stays true into an alarm every other event.
        }
      }
    }
    fLog->Adicionar(std::string("ValidouAlarme=") + BoolStr(r.Valido) +
                    (r.Valido ? std::string(" EnviarOperador=") + BoolStr(r.EnviarOperador) : std::string()));
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("TControleRegrasAlarmes.ValidarAlarme({})", passo));
  }
  fLog->TerminoProcedimento();
  return r;
}

void TControleRegrasAlarmes::GerarAlarmeValido(const TConfigAlarme& c, int regraOrigem, const GLatLng& relacao,
                                               std::unique_ptr<TAvisoNovosAlarmes> a, ListaAvisoNovosAlarmes& lista) {
  std::string passo = "StartTransaction";
  try {
    // Rows wait only inside a transaction of the caller's, which the caller commits.
    const bool agrupar = fAgrupando && fConexao && fConexao->Ativa();
    TTransacaoLocal tr(*fConexao);
    const auto& d = c.Dados();
    if (d.AlterarStatus) {
      passo = "AlterarStatusVeiculo";
      auto& s = Comando(
          "INSERT INTO VEICULOS_STATUS (CODIGOALARMEEVENTO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOSTATUS, DATAHORA, "
          "LATITUDE, LONGITUDE) VALUES (:CODIGOALARMEEVENTO, :CODIGOVEICULO, :CODIGODISPOSITIVO, :CODIGOSTATUS, "
          ":DATAHORA, :LATITUDE, :LONGITUDE)");
      s.SetInteger("CODIGOALARMEEVENTO", c.Codigo());
      s.SetInteger("CODIGOVEICULO", a->CodigoVeiculo);
      s.SetInteger("CODIGODISPOSITIVO", a->CodigoDispositivo);
      s.SetInteger("CODIGOSTATUS", d.CodigoStatus);
      s.SetDateTime("DATAHORA", a->DataHora);
      s.SetInteger("LATITUDE", a->Latitude);
      s.SetInteger("LONGITUDE", a->Longitude);
      s.Executar();
    }
    if (d.EnviarOperador || d.SalvarRelatorio) {
      passo = "Abrir Query";
      const int64_t codigo = ProximoCodigoAlarme();
      passo = "CriarAlarmeValido";
      auto aguardando = std::make_unique<TAlarmeAguardando>();
      auto& l = aguardando->Linha;
      l.Codigo = codigo;
      l.CodigoVeiculo = a->CodigoVeiculo;
      l.CodigoDispositivo = a->CodigoDispositivo;
      l.CodigoAlarmeEvento = a->CodigoAlarmeEvento;
      l.CodigoEmpresa = a->CodigoEmpresa;
      l.Latitude = a->Latitude;
      l.Longitude = a->Longitude;
      l.DataHora = a->DataHora;
      l.Velocidade = a->Velocidade;
      l.Status = d.EnviarOperador ? (a->TratamentoAutomatico ? "F" : "P") : "R";
      l.RegraOrigem = regraOrigem;
      if (!a->CodigoOS.empty()) {
        char* fim = nullptr;
        const long os = std::strtol(a->CodigoOS.c_str(), &fim, 10);
        if (fim != a->CodigoOS.c_str() && *fim == '\0') l.CodigoOS = static_cast<int32_t>(os);
      }
      if (a->CodigoInconformPacMan > 0) l.CodigoInconformPacMan = a->CodigoInconformPacMan;
      if (!a->Motorista.empty()) l.Motorista = a->Motorista;
      if (a->Hodometro > 0) l.Hodometro = a->Hodometro;
      if (a->Horimetro > 0) l.Horimetro = a->Horimetro;
      l.SincronizadorEvento = -a->SincronizadorEvento;
      l.EventoSincronizado = a->SincronizadorEvento > 0 ? "T" : "F";
      l.CodigoOperacao = a->CodigoOperacao;
      l.IdentificadorEvento = a->IdentificadorEvento;
      l.AlarmePanico = a->AlarmePanico ? "T" : "F";
      if (!a->Observacao.empty()) l.Observacao = a->Observacao;
      if (a->CodigoSetorCumprimento > 0) {
        l.CodigoSetorCumprimento = a->CodigoSetorCumprimento;
        l.TipoAtraso = a->TipoAtraso;
      }
      if (relacao.DataHora > 0) {
        // The point holds the unit's micro-degrees divided by a million: rounded back, not cut,
        // or some (latitudes near -16.7, longitudes near -65.1) come out a micro-degree off.
        l.RelacaoLatitude = static_cast<int32_t>(std::lround(relacao.Lat * 1000000.0));
        l.RelacaoLongitude = static_cast<int32_t>(std::lround(relacao.Lng * 1000000.0));
        l.RelacaoDataHora = relacao.DataHora;
        char* fim = nullptr;
        const long os = std::strtol(relacao.HTML.c_str(), &fim, 10);
        if (!relacao.HTML.empty() && *fim == '\0') l.RelacaoOS = static_cast<int32_t>(os);
      }
      if (a->CodigoReferencia > 0) l.CodigoReferencia = a->CodigoReferencia;
      aguardando->EnviarOperador = d.EnviarOperador;
      aguardando->RegraOrigem = regraOrigem;
      aguardando->Lista = &lista;
      // Rows with dynamic texts (which refer to the row) go at once, after those waiting, so
      // that the rows and the operator list keep the order of the events.
      const bool textos = a->Informacoes_Dinamicas && a->Informacoes_Dinamicas->GetCount() > 0;
      if (agrupar && !textos) {
        if (d.EnviarOperador) aguardando->Aviso = std::move(a);
        fAguardando.push_back(aguardando.get());
        fOrdem.push_back(std::move(aguardando));
        Despachar();
        tr.Concluir();
        return;
      }
      if (!fAguardando.empty()) GravarAguardando();
      InserirLinhaAlarme(fBlocos, fConexao->Transacao(), l);
      if (textos) {
        auto& inf =
            Comando("INSERT INTO VEICULOS_ALARMES_INF_DIN (CODIGO_VEICULOS_ALARMES, INFORMACAO) VALUES (:C, :I)");
        for (int32_t k = 0; k < a->Informacoes_Dinamicas->GetCount(); ++k) {
          inf.LimparParametros();
          inf.SetInt64("C", codigo);
          inf.SetString("I", (*a->Informacoes_Dinamicas)[k]);
          inf.Executar();
        }
      }
      tr.Concluir();
      if (d.EnviarOperador) aguardando->Aviso = std::move(a);
      if (agrupar) {
        // Its place in the order of the events: it joins its list with the others.
        aguardando->Estado = TAlarmeAguardando::TEstado::Gravado;
        fOrdem.push_back(std::move(aguardando));
      } else {
        AlarmeGravado(*aguardando);
      }
    } else {
      fLog->Adicionar("Não gerou alarmes");
      tr.Concluir();
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("TControleRegrasAlarmes.GerarAlarmesValido({})", passo));
  }
}

std::unique_ptr<TAvisoNovosAlarmes> TControleRegrasAlarmes::NovoRegistro(const TOperacao& op, const TVeiculoRegra& v,
                                                                         const TConfigAlarme& c) {
  auto a = std::make_unique<TAvisoNovosAlarmes>();
  a->CodigoVeiculo = v.CodigoVeiculo();
  a->CodigoDispositivo = v.CodigoDispositivo();
  a->CodigoEmpresa = op.CodigoEmpresa;
  a->CodigoOperacao = op.Codigo;
  a->Operacao = op.Descricao;
  a->CodigoAlarmeEvento = c.Codigo();
  a->DescricaoAlarme = c.DescricaoOuEvento();
  a->Identificador = v.Dados().Descricao;
  a->Placa = v.Dados().Placa;
  a->IdentificadorEvento = c.Dados().IdEvento;
  a->NivelAcesso = c.Dados().NivelUsuario;
  return a;
}

int TControleRegrasAlarmes::Produzir(const TConfigAlarme& c, int regraOrigem, const GLatLng& relacao,
                                     std::unique_ptr<TAvisoNovosAlarmes> a, ListaAvisoNovosAlarmes& lista,
                                     int& operador) {
  TAvisoNovosAlarmes copia;
  copia.Assign(*a);
  GerarAlarmeValido(c, regraOrigem, relacao, std::move(a), lista);
  if (fHost.InformarNovoAlarme) fHost.InformarNovoAlarme(copia);
  if (c.Dados().EnviarOperador) ++operador;
  return (c.Dados().EnviarOperador || c.Dados().SalvarRelatorio) ? 1 : 0;
}

bool TControleRegrasAlarmes::GerarAlarmesPeriodico(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p,
                                                   ListaAvisoNovosAlarmes& lista) {
  int gerados = 0, operador = 0;
  try {
    // A caller that holds a transaction commits a whole batch of positions at once.
    TTransacaoLocal tr(*fConexao);
    const int32_t empresa = GetCodigoEmpresa(p.CodigoVeiculo);
    for (const auto& op : fOperacoes) {
      if (op->CodigoEmpresa != empresa || !op->ExisteRegrasPeriodico) continue;
      // An operation without the vehicle has no configuration for it: its rules are not visited.
      if (std::none_of(op->Veiculos.begin(), op->Veiculos.end(),
                       [&](const auto& v) { return v->CodigoVeiculo() == p.CodigoVeiculo; }))
        continue;
      for (const auto& c : op->ConfigAlarmes) {
        auto v =
            GetVeiculo(*op, p.CodigoVeiculo, *c, p.Latitude / 1000000.0, p.Longitude / 1000000.0, p.DataHora, true);
        if (!v || !c->RegraPeriodico()) continue;
        int origem = 0;
        GLatLng relacao;
        if (!ValidarRegras(*op, *v, *c, origem, relacao)) continue;
        auto a = NovoRegistro(*op, *v, *c);
        a->Latitude = p.Latitude;
        a->Longitude = p.Longitude;
        a->DataHora = p.DataHora;
        a->DataHora_Original = p.DataHora;
        a->Velocidade = p.Velocidade;
        a->CodigoReferencia = relacao.CodigoReferencia;
        gerados += Produzir(*c, origem, relacao, std::move(a), lista, operador);
      }
    }
    tr.Concluir();
  } catch (const std::exception& e) {
    fLogPeriodico->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesPeriodico");
  }
  return gerados > 0;
}

bool TControleRegrasAlarmes::GerarAlarmesPacman(int32_t codigoInconformidade,
                                                const TipoGeoReferenciamento_Intf::TPontoPeriodico& p,
                                                ListaAvisoNovosAlarmes& lista) {
  bool result = false;
  int operador = 0;
  try {
    const int32_t empresa = GetCodigoEmpresa(p.CodigoVeiculo);
    for (const auto& op : fOperacoes) {
      if (op->CodigoEmpresa != empresa) continue;
      for (const auto& c : op->ConfigAlarmes) {
        if (c->Dados().InstanciaExecucao != "S" || c->Dados().OrigemEvento != "PER") continue;
        auto v =
            GetVeiculo(*op, p.CodigoVeiculo, *c, p.Latitude / 1000000.0, p.Longitude / 1000000.0, p.DataHora, false);
        if (!v) {
          fLog->Adicionar("Veiculo não identificado");
          continue;
        }
        if (!c->PossuiRegrasItinerario()) continue;
        auto a = NovoRegistro(*op, *v, *c);
        a->Latitude = p.Latitude;
        a->Longitude = p.Longitude;
        a->DataHora = p.DataHora;
        a->DataHora_Original = p.DataHora;
        a->Velocidade = p.Velocidade;
        a->CodigoInconformPacMan = codigoInconformidade;
        a->Observacao = p.Observacao;
        Produzir(*c, 6, GLatLng{}, std::move(a), lista, operador);
        result = true;
      }
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesPacman");
  }
  return result;
}

bool TControleRegrasAlarmes::GerarAlarmesCumprimento(int32_t codigoSetorCumprimento, int32_t codigoVeiculo,
                                                     int32_t codigoDispositivo, int32_t atraso, TDateTime dataHora,
                                                     ListaAvisoNovosAlarmes& lista) {
  bool result = false;
  int operador = 0;
  try {
    const int32_t empresa = GetCodigoEmpresa(codigoVeiculo);
    for (const auto& op : fOperacoes) {
      if (op->CodigoEmpresa != empresa) continue;
      for (const auto& c : op->ConfigAlarmes) {
        if (c->Dados().InstanciaExecucao != "S" || c->Dados().OrigemEvento != "PER") continue;
        auto v = GetVeiculo(*op, codigoVeiculo, *c, 0, 0, 0, false);
        if (!v || c->Dados().Cumprimento != atraso) continue;
        fLog->Adicionar(fmt::format("Alarme SetorCumprimento ({})", codigoSetorCumprimento));
        auto a = NovoRegistro(*op, *v, *c);
        a->CodigoDispositivo = codigoDispositivo != 0 ? codigoDispositivo : a->CodigoDispositivo;
        a->DataHora = dataHora;
        a->DataHora_Original = dataHora;
        a->CodigoSetorCumprimento = codigoSetorCumprimento;
        a->TipoAtraso = atraso;
        Produzir(*c, 7, GLatLng{}, std::move(a), lista, operador);
        result = true;
      }
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesCumprimento");
  }
  return result;
}

void TControleRegrasAlarmes::EnviarAlertaMotorista(int32_t codigoVeiculo, int32_t codigoDispositivo,
                                                   const std::string& numeroSerie, const std::string& identificador,
                                                   const std::string& texto) {
  try {
    if (!fHost.EnviarAlertaMotorista) return;
    TipoGeoReferenciamento_Intf::TComandoDispositivo cmd;
    cmd.CodigoAVL = codigoDispositivo;
    cmd.CodigoDispositivo = codigoDispositivo;
    cmd.CodigoVeiculo = codigoVeiculo;
    cmd.NumeroSerie = numeroSerie;
    cmd.Descricao = "Enviar Alerta " + identificador + " : " + texto;
    cmd.IdentificadorDispositivo = "10";
    cmd.IdentificadorTecnologia = "10";
    cmd.InformacaoAdicional = texto;
    cmd.RespostaComando = "EMM";
    cmd.DataHoraTimeOut = plataforma::CodificarHora(0, 2, 0);
    cmd.IdentificadorComando = "10";
    cmd.Status = "P";
    cmd.CodigoComando = fCodigoComandoAlerta;
    cmd.Parametros = fParametrosAlerta;
    fHost.EnviarAlertaMotorista(cmd);
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.EnviarAlertaMotorista");
  }
}

// ------------------------------------------------------------------------------------------------
// Limit timers

void TControleRegrasAlarmes::IniciarTimerVeiculo(const TOperacao& op, const TVeiculoRegra& veiculo,
                                                 const std::shared_ptr<TConfigAlarme>& config) {
  try {
    if (!config) return;
    const auto& d = config->Dados();
    if ((d.LimiteSLA && veiculo.TempoSLA == 0) || (d.LimiteFixo && d.LimiteValor == 0)) {
      fLog->Adicionar(fmt::format("IniciarTimerVeiculo ({}) -> TempoSLA ou TempoFixo Obrigatório e zerado",
                                  veiculo.CodigoVeiculo()));
      return;
    }
    const TDateTime limite = d.LimiteSLA ? veiculo.TempoSLA : d.LimiteValor;
    const uint32_t segundos = TempoSegundos(limite);
    fLog->Adicionar(fmt::format("IniciarTimer({:02d}h{:02d}m) Veiculo({}) Dispositivo({}) Alarme({})", segundos / 3600,
                                (segundos / 60) % 60, veiculo.Dados().Descricao, veiculo.CodigoDispositivo(),
                                config->DescricaoOuEvento()));
    // The copy carries the mobile terminal's serial (the driver alert goes to it).
    TVeiculoRegra copia = veiculo;
    auto t = std::make_shared<TTimerAlarme>(std::move(copia));
    TVeiculoRegra::TDados dados = t->Veiculo.Dados();
    dados.NumeroSerie = veiculo.NumeroSerieMobile;
    t->Veiculo = TVeiculoRegra(dados, veiculo.Posicao().Lat, veiculo.Posicao().Lng, veiculo.Posicao().DataHora);
    t->Veiculo.OS = veiculo.OS;
    t->Veiculo.TempoSLA = veiculo.TempoSLA;
    t->CodigoEmpresa = op.CodigoEmpresa;
    t->CodigoOperacao = op.Codigo;
    t->Config = config;
    t->Tempo = limite;
    t->Timer = std::make_unique<asio::steady_timer>(fIoTimers);
    t->Timer->expires_after(std::chrono::seconds(segundos));
    std::weak_ptr<TTimerAlarme> fraco = t;
    auto* host = &fHost;
    t->Timer->async_wait([fraco, host](const std::error_code& erro) {
      auto timer = fraco.lock();
      if (!timer || erro || timer->Terminado.load() || !host->GerarAlarmeTimer) return;
      const auto& c = *timer->Config;
      const auto& cd = c.Dados();
      const auto& v = timer->Veiculo;
      ServidorDataBase_Intf::TAlarmeTimer at;
      auto& a = at.GetAlarme();
      a.CodigoVeiculo = v.CodigoVeiculo();
      a.CodigoDispositivo = v.CodigoDispositivo();
      a.CodigoEmpresa = timer->CodigoEmpresa;
      a.CodigoAlarmeEvento = c.Codigo();
      a.CodigoOperacao = timer->CodigoOperacao;
      a.DescricaoAlarme = cd.Descricao;
      a.Latitude = static_cast<int32_t>(std::lround(v.Posicao().Lat * 1000000.0));
      a.Longitude = static_cast<int32_t>(std::lround(v.Posicao().Lng * 1000000.0));
      a.DataHora = v.Posicao().DataHora;
      a.DataHora_Original = v.Posicao().DataHora;
      a.Velocidade = v.Posicao().Velocidade;
      a.CodigoOS = v.OS;
      a.NivelAcesso = cd.NivelUsuario;
      a.IdentificadorEvento = cd.IdEvento;
      a.Identificador = v.Dados().Descricao;
      a.Status = cd.EnviarOperador ? (cd.TratamentoAutomatico ? "F" : "P") : (cd.SalvarRelatorio ? "R" : "S");
      at.NumeroSerie = v.Dados().NumeroSerie;
      at.CodigoVisor = v.Dados().CodigoVisor;
      at.Descricao = v.Dados().Descricao;
      at.Notificar = cd.NotificarAoValidar;
      at.TextoAlerta = cd.TextoAoValidar;
      host->GerarAlarmeTimer(at);
    });
    fTimers.push_back(std::move(t));
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.IniciarTimerVeiculo");
  }
}

void TControleRegrasAlarmes::FinalizarTimerVeiculo(const TVeiculoRegra& veiculo, const TConfigAlarme& config) {
  try {
    for (auto it = fTimers.begin(); it != fTimers.end(); ++it) {
      if (!(*it)->Verificar(veiculo, config)) continue;
      fLog->Adicionar(fmt::format("TTimerAlarme.Terminate({})", (*it)->Config->Codigo()));
      auto t = *it;
      t->Terminado.store(true);
      // The timer object belongs to the timer thread: cancel it there.
      asio::post(fIoTimers, [t] { t->Timer->cancel(); });
      fTimers.erase(it);
      return;
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.FinalizarTimerVeiculo(CorrendoListaTimers)");
  }
}

void TControleRegrasAlarmes::RemoverTimerVeiculo(int32_t codigoAlarmeEvento, int32_t codigoVeiculo,
                                                 int32_t codigoDispositivo) {
  fLog->Adicionar(fmt::format("RemoverTimerVeiculo({}) AlarmeEvento({})", codigoVeiculo, codigoAlarmeEvento));
  for (auto it = fTimers.begin(); it != fTimers.end(); ++it) {
    const auto& t = **it;
    if (t.Config->Codigo() == codigoAlarmeEvento && t.Veiculo.CodigoVeiculo() == codigoVeiculo &&
        t.Veiculo.CodigoDispositivo() == codigoDispositivo) {
      auto timer = *it;
      fTimers.erase(it);
      asio::post(fIoTimers, [timer] { timer->Timer.reset(); });
      return;
    }
  }
}

// ------------------------------------------------------------------------------------------------
// Reloads

void TControleRegrasAlarmes::ApagarCercasOperacao(const TOperacao& op) {
  for (int32_t c : op.Cercas) fCercas.erase(c);
}

void TControleRegrasAlarmes::RecriarCercasOperacao(const TOperacao& op) {
  for (int32_t c : op.Cercas)
    if (!fCercas.count(c)) fCercas[c] = CarregarCerca(c);
}

void TControleRegrasAlarmes::RecarregarConfigAlarmesOperacao(int32_t codigoOperacao) {
  std::string passo = "NovoDataSet";
  try {
    TTransacaoLocal tr(*fConexao);
    auto& q = Comando("SELECT APAGADO, CODIGO, DESCRICAO, CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = :CODIGO");
    q.SetInteger("CODIGO", codigoOperacao);
    q.Executar();
    const bool existe = q.Proximo();
    const bool apagada = !existe || q.Campo("APAGADO").AsString() == "T";
    const std::string descricao = existe ? q.Campo("DESCRICAO").AsString() : std::string();
    const int32_t empresa = existe ? q.Campo("CODIGOEMPRESA").AsInteger() : 0;
    q.Fechar();
    auto it =
        std::find_if(fOperacoes.begin(), fOperacoes.end(), [&](const auto& o) { return o->Codigo == codigoOperacao; });
    if (it != fOperacoes.end()) {
      if (apagada) {
        passo = fmt::format("ExcluirOperacao({})", codigoOperacao);
        // Vehicles of the removed operation held elsewhere stay valid (shared).
        fOperacoes.erase(it);
      } else {
        passo = fmt::format("RecarregarConfigOperacao({})", codigoOperacao);
        CarregarConfigAlarmes(**it);
        fExisteRegrasPeriodico = fExisteRegrasPeriodico || (*it)->ExisteRegrasPeriodico;
        ApagarCercasOperacao(**it);
        CarregarCercasOperacao(**it);
        RecriarCercasOperacao(**it);
      }
    } else if (existe && !apagada) {
      fLog->Adicionar(fmt::format("Adicionando nova Operacao({})", codigoOperacao));
      passo = "CarregarNovaOperacao(" + descricao + ")";
      auto op = CarregarOperacao(codigoOperacao, empresa, descricao);
      for (const auto& v : op->Veiculos) fEmpresaVeiculo[v->CodigoVeiculo()] = v->Dados().CodigoEmpresa;
      fExisteRegrasPeriodico = fExisteRegrasPeriodico || op->ExisteRegrasPeriodico;
      RecriarCercasOperacao(*op);
      fOperacoes.push_back(std::move(op));
    }
    tr.Concluir();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.RecarregarConfigAlarmesOperacao(" + passo + ")");
  }
}

void TControleRegrasAlarmes::RecarregarCercasOperacao(int32_t codigoOperacao) {
  try {
    auto op = GetOperacao(codigoOperacao);
    if (!op) return;
    TTransacaoLocal tr(*fConexao);
    ApagarCercasOperacao(*op);
    CarregarCercasOperacao(*op);
    RecriarCercasOperacao(*op);
    tr.Concluir();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("RecarregarCercasOperacao({})", codigoOperacao));
  }
}

void TControleRegrasAlarmes::RecarregarCerca(int32_t codigoCerca) {
  try {
    TTransacaoLocal tr(*fConexao);
    for (const auto& op : fOperacoes)
      if (std::find(op->Cercas.begin(), op->Cercas.end(), codigoCerca) != op->Cercas.end()) CarregarCercasOperacao(*op);
    fCercas[codigoCerca] = CarregarCerca(codigoCerca);
    tr.Concluir();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("RecarregarCerca({})", codigoCerca));
  }
}

void TControleRegrasAlarmes::RecarregarSetor(int32_t codigoSetor) {
  fLog->Adicionar(fmt::format("RecarregarSetor({})", codigoSetor));
  try {
    TTransacaoLocal tr(*fConexao);
    for (const auto& op : fOperacoes) {
      ApagarCercasOperacao(*op);
      CarregarCercasOperacao(*op);
      RecriarCercasOperacao(*op);
    }
    tr.Concluir();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::format("RecarregarSetor({})", codigoSetor));
  }
}

void TControleRegrasAlarmes::RecarregarMacroSetor(int32_t codigoMacroSetor) {
  fLog->Adicionar(fmt::format("RecarregarMacroSetor({})", codigoMacroSetor));
  RecarregarSetor(codigoMacroSetor);
}

void TControleRegrasAlarmes::RecarregarOperacoes() {
  fLog->Adicionar("RecarregarOperacoes");
  try {
    TTransacaoLocal tr(*fConexao);
    for (const auto& op : fOperacoes) {
      CarregarVeiculos(*op);
      for (const auto& v : op->Veiculos) fEmpresaVeiculo[v->CodigoVeiculo()] = v->Dados().CodigoEmpresa;
    }
    tr.Concluir();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "RecarregarOperacoes");
  }
}

void TControleRegrasAlarmes::AtualizarOcorrenciaReprocessamento(int32_t codigoVeiculo, TDateTime menorData) {
  for (const auto& op : fOperacoes)
    for (const auto& v : op->Veiculos)
      if (v->CodigoVeiculo() == codigoVeiculo) v->AtualizarDataHoraOcorrencias(menorData);
}

// ------------------------------------------------------------------------------------------------
// Collector events and history-download waits

namespace {

bool OrigemColetor(const std::string& o) { return o == "MAC" || o == "MC2" || o == "TER"; }

}  // namespace

TDateTime TControleRegrasAlarmes::UltimoHistoricoGmt(int32_t codigoDispositivo, TDateTime& local) {
  TTransacaoLocal tr(*fConexao);
  auto& q = Comando(
      "SELECT FIRST 1 RH.DATAHORA AS DATAHORA_ULTIMO_HISTORICO, RH.DATAHORA_GMT FROM DISPOSITIVOS_INFO_HISTORICOS DIH "
      "JOIN LISTAGEMVEICULOS LV ON LV.CODIGODISPOSITIVO = DIH.CODIGODISPOSITIVO JOIN RASTREAMENTO_HISTORICO RH ON "
      "RH.CODIGOVEICULO = LV.CODIGOVEICULO AND DIH.DATAHORA_ULTIMO_HISTORICO = RH.DATAHORA_GMT "
      "WHERE DIH.CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
  q.SetInteger("CODIGODISPOSITIVO", codigoDispositivo);
  ++fConsultas;
  q.Executar();
  TDateTime gmt = 0;
  local = 0;
  if (q.Proximo()) {
    local = q.Campo("DATAHORA_ULTIMO_HISTORICO").AsDateTime();
    gmt = q.Campo("DATAHORA_GMT").AsDateTime();
  }
  q.Fechar();
  tr.Concluir();
  return gmt;
}

bool TControleRegrasAlarmes::GerarAlarmesColetor(
    TipoGeoReferenciamento_Intf::TNotificacaoColetor& ev, ListaAvisoNovosAlarmes& lista, bool informado,
    std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TNotificacaoColetor>>& espera) {
  bool result = true;
  int gerados = 0, operador = 0;
  fLog->InicioProcedimento(fmt::format("GerarAlarmesColetor CodigoVeiculo({}) CodigoDispositivo({}) DataHora({})",
                                       ev.CodigoVeiculo, ev.CodigoDispositivo, DataHoraStr(ev.DataHora)));
  try {
    const int32_t empresa = GetCodigoEmpresa(ev.CodigoVeiculo);
    fLog->Adicionar(fmt::format("Veículo({}) da empresa ({})", ev.CodigoVeiculo, empresa));
    for (const auto& op : fOperacoes) {
      if (op->CodigoEmpresa != empresa) continue;
      for (const auto& c : op->ConfigAlarmes) {
        const auto& d = c->Dados();
        if (d.InstanciaExecucao != "S" || !OrigemColetor(d.OrigemEvento)) continue;
        auto v = GetVeiculo(*op, ev.CodigoVeiculo, *c, ev.Latitude / 1000000.0, ev.Longitude / 1000000.0, ev.DataHora,
                            false);
        if (!v) continue;
        v->TempoSLA = ev.TempoSLA / 60.0 / 24.0;
        v->Matricula = ev.Matricula;
        v->MicroArea = ev.Setor;
        v->NumeroSerieMobile = ev.SerieMobile;
        v->CodigoDispositivoMobile = ev.CodigoMobile;
        v->OS = ev.CodigoOS;
        const bool macro = d.OrigemEvento == "MAC" || d.OrigemEvento == "MC2";
        const bool direto = (macro && ((d.CodigoValor != 0 && d.CodigoValor == ev.CodigoValorValido) ||
                                       (d.CodigoCampo != 0 && d.CodigoCampo == ev.CodigoCampo) ||
                                       (d.CodigoFuncao != 0 && d.CodigoFuncao == ev.CodigoFuncao))) ||
                            (d.OrigemEvento == "TER" && d.CodigoTR == ev.CodigoTR);
        if (!direto) {
          const auto regra =
              c->VerificarEventoRelacao(ev.CodigoValorValido, ev.CodigoCampo, ev.CodigoFuncao, ev.CodigoTR);
          if (!regra) continue;
          GLatLng p;
          p.Lat = ev.Latitude / 1000000.0;
          p.Lng = ev.Longitude / 1000000.0;
          p.DataHora = ev.DataHora;
          p.HTML = ev.CodigoOS;
          if (*regra == "D") v->AdicionarEventoDistancia(c->Codigo(), p);
          if (*regra == "TT") v->AdicionarEventoTempo(c->Codigo(), p);
          if (*regra == "TL") FinalizarTimerVeiculo(*v, *c);
          continue;
        }
        if (c->PossuiRegrasItinerario()) {
          TDateTime historicoLocal = 0, historicoGmt = 0;
          if (!informado && v->PosicaoPeriodico().DataHora >= ev.DataHora)
            historicoGmt = UltimoHistoricoGmt(v->CodigoDispositivo(), historicoLocal);
          else
            historicoLocal = v->PosicaoPeriodico().DataHora;
          if (historicoGmt != 0 && historicoLocal != 0) {
            const double horas = std::round((historicoGmt - historicoLocal) * 24.0);
            ev.DataHoraGMT = ev.DataHora + horas / 24.0;
          } else if (ev.DataHoraGMT == 0) {
            // No history point to take the offset from (an informed event, or a unit without
            // history): the server's own zone gives the event's GMT time.
            ev.DataHoraGMT = plataforma::LocalParaUTC(ev.DataHora);
          }
          if (historicoLocal < ev.DataHora) {
            fLog->Adicionar("Ultimo Historico: " + DataHoraStr(historicoLocal) +
                            " < Evento Coletor: " + DataHoraStr(ev.DataHora));
            result = false;
            AdicionarEsperaBaixaHistorico(v, historicoGmt, &ev);
            continue;
          }
        } else if (informado) {
          continue;  // an informed event is only judged again by itinerary rules
        }
        if (!c->PossuiRegrasDistancia() || v->PosicaoPeriodico().DataHora >= ev.DataHora) {
          int origem = 0;
          GLatLng relacao;
          if (!ValidarRegras(*op, *v, *c, origem, relacao)) continue;
          auto a = NovoRegistro(*op, *v, *c);
          a->Latitude = ev.Latitude;
          a->Longitude = ev.Longitude;
          a->DataHora = ev.DataHora;
          a->DataHora_Original = ev.DataHora;
          a->DataHoraGMT = ev.DataHoraGMT;
          a->CodigoOS = ev.CodigoOS;
          a->CodigoReferencia = relacao.CodigoReferencia;
          a->CodigoSetorCumprimento = relacao.CodigoSetorCumprimento;
          gerados += Produzir(*c, origem, relacao, std::move(a), lista, operador);
        } else {
          auto copia = std::make_unique<TipoGeoReferenciamento_Intf::TNotificacaoColetor>();
          copia->Assign(ev);
          espera.push_back(std::move(copia));
          fLog->Adicionar(fmt::format("PossuiRegrasDistancia DataHoraPeriodico({}) menor que DataHoraEvento({})",
                                      DataHoraStr(v->PosicaoPeriodico().DataHora), DataHoraStr(ev.DataHora)));
          if (fHost.PedirBaixaHistorico) {
            fLog->Adicionar(fmt::format("PedirBaixaHistorico Veiculo({}) NumeroSerie({})", v->Dados().Descricao,
                                        v->Dados().NumeroSerie));
            fHost.PedirBaixaHistorico(v->Dados().NumeroSerie);
          }
        }
      }
    }
    fLog->Adicionar(gerados ? fmt::format("{} alarmes gerados {} alarmes operador", gerados, operador)
                            : std::string("Não foram gerados alarmes"));
    if (fConexao && fConexao->Ativa()) fConexao->CommitRetaining();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesColetor");
  }
  fLog->TerminoProcedimento();
  return result;
}

bool TControleRegrasAlarmes::GerarAlarmesDeslocamento(const TipoGeoReferenciamento_Intf::TNotificacaoColetor& ev,
                                                      ListaAvisoNovosAlarmes& lista) {
  bool result = false;
  int operador = 0;
  try {
    const int32_t empresa = GetCodigoEmpresa(ev.CodigoVeiculo);
    for (const auto& op : fOperacoes) {
      if (op->CodigoEmpresa != empresa) continue;
      for (const auto& c : op->ConfigAlarmes) {
        const auto& d = c->Dados();
        if (d.InstanciaExecucao != "S" || !OrigemColetor(d.OrigemEvento)) continue;
        auto v = GetVeiculo(*op, ev.CodigoVeiculo, *c, ev.Latitude / 1000000.0, ev.Longitude / 1000000.0, ev.DataHora,
                            false);
        if (!v || !c->PossuiRegrasDistancia()) continue;
        const bool macro = d.OrigemEvento == "MAC" || d.OrigemEvento == "MC2";
        if (!((macro && (d.CodigoValor == ev.CodigoValorValido || d.CodigoCampo == ev.CodigoCampo ||
                         d.CodigoFuncao == ev.CodigoFuncao)) ||
              (d.OrigemEvento == "TER" && d.CodigoTR == ev.CodigoTR)))
          continue;
        if (v->PosicaoPeriodico().DataHora < ev.DataHora) {
          fLog->Adicionar(fmt::format("DataHoraPeriodico({}) menor que DataHoraEvento({})",
                                      DataHoraStr(v->PosicaoPeriodico().DataHora), DataHoraStr(ev.DataHora)));
          continue;
        }
        TDateTime local = 0;
        const TDateTime gmt = UltimoHistoricoGmt(v->CodigoDispositivo(), local);
        const TDateTime eventoGmt =
            (gmt != 0 && local != 0) ? ev.DataHora + std::round((gmt - local) * 24.0) / 24.0 : ev.DataHoraGMT;
        if (gmt < eventoGmt || gmt == 0) {
          fLog->Adicionar(fmt::format("DataHoraUltimoHistoricoGMT({}) menor que DataHoraEventoGMT({})",
                                      DataHoraStr(gmt), DataHoraStr(eventoGmt)));
          continue;
        }
        result = true;
        int origem = 0;
        GLatLng relacao;
        if (!ValidarRegras(*op, *v, *c, origem, relacao)) continue;
        auto a = NovoRegistro(*op, *v, *c);
        a->Latitude = ev.Latitude;
        a->Longitude = ev.Longitude;
        a->DataHora = ev.DataHora;
        a->DataHora_Original = ev.DataHora;
        a->DataHoraGMT = eventoGmt;
        a->CodigoReferencia = relacao.CodigoReferencia;
        Produzir(*c, origem, relacao, std::move(a), lista, operador);
      }
    }
    if (fConexao && fConexao->Ativa()) fConexao->CommitRetaining();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TControleRegrasAlarmes.GerarAlarmesDeslocamento");
    ReverterTransacao(fConexao);
  }
  return result;
}

void TControleRegrasAlarmes::AdicionarEsperaBaixaHistorico(std::shared_ptr<TVeiculoRegra> veiculo,
                                                           TDateTime ultimoHistoricoGmt,
                                                           TipoGeoReferenciamento_Intf::TNotificacaoColetor* evento) {
  std::lock_guard g(fscVerBaixaHistorico);
  fLog->Adicionar(fmt::format("AdicionarEsperaBaixaHistorico( Veiculo[{}] - UltimoHistoricoGMT[{}] - Coletor [{}])",
                              veiculo->CodigoVeiculo(), DataHoraStr(ultimoHistoricoGmt),
                              DataHoraStr(evento->DataHora)));
  TAguardoBaixaHistorico w;
  w.CodigoVeiculo = evento->CodigoVeiculo;
  w.CodigoDispositivo = evento->CodigoDispositivo;
  w.Identificador = fmt::format("{}-{}", w.CodigoVeiculo, w.CodigoDispositivo);
  w.UltimoDataHoraHistorico = ultimoHistoricoGmt;
  w.EventoColetor = evento;
  w.Veiculo = std::move(veiculo);
  const int minutos = std::min(std::clamp(fHost.ItinerarioTimeOut ? fHost.ItinerarioTimeOut() : 5, 5, 30), 31);
  w.DataHoraTimeOut = plataforma::Agora() + minutos / 1440.0;
  fListaEsperaBaixaHistorico.emplace(w.Identificador, std::move(w));
  fLog->Adicionar(fmt::format("--> Tamanho lista espera: {}", fListaEsperaBaixaHistorico.size()));
}

bool TControleRegrasAlarmes::TemEsperaBaixaHistorico() const {
  std::lock_guard g(fscVerBaixaHistorico);
  return !fListaEsperaBaixaHistorico.empty();
}

void TControleRegrasAlarmes::InformarBaixaHistorico(int32_t codigoVeiculo, int32_t codigoDispositivo,
                                                    TDateTime dataHora) {
  std::lock_guard g(fscVerBaixaHistorico);
  const std::string chave = fmt::format("{}-{}", codigoVeiculo, codigoDispositivo);
  auto [ini, fim] = fListaEsperaBaixaHistorico.equal_range(chave);
  if (ini == fim) return;
  fLog->InicioProcedimento(
      fmt::format("InformarBaixaHistorico({}) [{}]", codigoVeiculo, fListaEsperaBaixaHistorico.size()));
  for (auto it = ini; it != fim;) {
    auto& w = it->second;
    if (fHost.AdicionarPeriodicoSetores) {
      try {
        TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
        auto& p = l.Add();
        p.CodigoAVL = codigoDispositivo;
        p.CodigoVeiculo = codigoVeiculo;
        p.DataHora = dataHora;
        fHost.AdicionarPeriodicoSetores(l);
      } catch (const std::exception& e) {
        fLog->AdicionarErroCritico(&e, "Inserção de Periodicos nos setores");
      }
    }
    if (dataHora <= w.EventoColetor->DataHora) dataHora = w.EventoColetor->DataHora + 10.0 / 86400000.0;
    w.Veiculo->AtualizarDataHoraPeriodico(dataHora);
    w.EventoColetor->DataHoraAgendamento = plataforma::Agora();
    w.EventoColetor->Status = TipoGeoReferenciamento_Intf::StatusNotificacao_Informado;
    fLog->Adicionar(fmt::format(" | -> Veículo {} Liberar Espera", w.CodigoVeiculo), true, {}, stWarning);
    it = fListaEsperaBaixaHistorico.erase(it);
  }
  fLog->TerminoProcedimento();
}

void TControleRegrasAlarmes::VerificarTimeoutHistoricoColeta(TDateTime agora) {
  std::lock_guard g(fscVerBaixaHistorico);
  for (auto it = fListaEsperaBaixaHistorico.begin(); it != fListaEsperaBaixaHistorico.end();) {
    auto& w = it->second;
    if (agora > w.DataHoraTimeOut) {
      const TDateTime nova = w.EventoColetor->DataHora + 10.0 / 86400000.0;
      fLog->Adicionar(fmt::format("Veículo [{}] Liberar Espera por TimeOut (HoraTimeout[{}])", w.CodigoVeiculo,
                                  DataHoraStr(w.DataHoraTimeOut)));
      w.Veiculo->AtualizarDataHoraPeriodico(nova);
      w.EventoColetor->DataHoraAgendamento = 0;
      w.EventoColetor->Status = TipoGeoReferenciamento_Intf::StatusNotificacao_Informado;
      it = fListaEsperaBaixaHistorico.erase(it);
    } else {
      ++it;
    }
  }
}

void TControleRegrasAlarmes::CancelarEspera(const TipoGeoReferenciamento_Intf::TNotificacaoColetor* evento) {
  std::lock_guard g(fscVerBaixaHistorico);
  for (auto it = fListaEsperaBaixaHistorico.begin(); it != fListaEsperaBaixaHistorico.end();)
    it = it->second.EventoColetor == evento ? fListaEsperaBaixaHistorico.erase(it) : std::next(it);
}

}  // namespace processos::regras
