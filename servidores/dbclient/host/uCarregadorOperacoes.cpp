#include "servidores/dbclient/host/uCarregadorOperacoes.h"

#include <fmt/format.h>

#include <algorithm>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace ServidorDataBase_Intf;
using plataforma::bd::TComando;
using plataforma::bd::TTransacao;

namespace sql {

// Technologies used by some operation (neither deleted).
inline constexpr const char* Operacoes_Tecnologia =
    "SELECT DISTINCT OT.CODIGOTECNOLOGIA, T.IDENTIFICADOR FROM OPERACOES_TECNOLOGIA OT "
    "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = OT.CODIGOTECNOLOGIA AND T.APAGADO = 'F' "
    "ORDER BY OT.CODIGOTECNOLOGIA";

// The commands of a technology's device types that some user type of an operation of that
// technology may use, by device type and position.
inline constexpr const char* Operacoes_Comandos =
    "SELECT DISTINCT DC.CODIGOTIPODISPOSITIVO, DC.POSICAO, DC.CODIGO, DC.DESCRICAO, DC.IDENTIFICADOR, "
    "DC.RESPOSTACOMANDO, DC.AGUARDAR_RECONEXAO, DC.TIMEOUT_RECONEXAO, TD.IDENTIFICADOR AS IDENTIFICADOR_DISPOSITIVO, "
    "TD.DESCRICAO AS DISPOSITIVO FROM DISPOSITIVOS_COMANDOS DC "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO "
    "WHERE TD.CODIGOTECNOLOGIA = :CODIGOTECNOLOGIA AND DC.APAGADO = 'F' AND COALESCE(DC.INATIVO, 'F') = 'F' "
    "AND DC.INSTANCIAVISIBILIDADE IN ('O', 'A') AND EXISTS (SELECT 1 FROM TIPOSUSUARIOS_COMANDOS TC "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = TC.CODIGOOPERACOES "
    "WHERE TC.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND OT.CODIGOTECNOLOGIA = :TECNOLOGIA_OPERACAO) "
    "ORDER BY DC.CODIGOTIPODISPOSITIVO, DC.POSICAO, DC.CODIGO";

inline constexpr const char* Operacoes_Parametros =
    "SELECT CODIGO, DESCRICAO, VALORFIXO, MASCARA, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, "
    "INTERVALOMINIMO, INTERVALOMAXIMO, TIPO_CAMPO FROM DISPOSITIVOS_COMANDOS_PARAM "
    "WHERE CODIGODISPOSITIVOCOMANDO = :CODIGOCOMANDO AND APAGADO = 'F' ORDER BY POSICAO, CODIGO";

inline constexpr const char* Operacoes_ListaOperacoes =
    "SELECT DISTINCT O.DESCRICAO, O.CODIGO, O.CODIGOEMPRESA, OT.CODIGOTECNOLOGIA, O.LIGACAOTRAJETO, O.TEMPOPARADA, "
    "O.OPERADOR, O.CLIENTES_VISUALIZARBAIXA, O.REFERENCIAS_VISUALIZARBAIXA, O.MODO_VISUALIZACAO_CLIENTES, "
    "O.NIVELREFGOOGLE, O.NIVELCIRCULOGOOGLE, O.TEMPO_MIN_ALARMEPERIODICO, O.TEMPO_MAX_ALARMEPERIODICO, "
    "O.COR_MIN_ALARMEPERIODICO, O.COR_MAX_ALARMEPERIODICO FROM OPERACOES O "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGOOPERACOES = O.CODIGO WHERE O.APAGADO = 'F' "
    "ORDER BY O.DESCRICAO, O.CODIGO";

// Which user level may use which command of an operation, by device type.
inline constexpr const char* Operacoes_DispositivosComando =
    "SELECT DC.CODIGOTIPODISPOSITIVO, TU.NIVEL_ACESSO, TC.CODIGODISPOSITIVOCOMANDO FROM TIPOSUSUARIOS_COMANDOS TC "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = TC.CODIGOOPERACOES "
    "JOIN DISPOSITIVOS_COMANDOS DC ON DC.CODIGO = TC.CODIGODISPOSITIVOCOMANDO "
    "JOIN TIPOS_USUARIOS TU ON TU.CODIGO = TC.CODIGOTIPOUSUARIO "
    "WHERE OT.CODIGOOPERACOES = :CODIGOOPERACOES ORDER BY DC.CODIGOTIPODISPOSITIVO, TC.CODIGO";

// Every vehicle with each installed device. The last real-time position and the last message
// come from one grouped read of each table, not one per vehicle.
#define NORVALE_VEICULO_E_OPERACOES_CAMPOS                                                                     \
  "SELECT V.CODIGO, V.IDENTIFICADOR, V.PLACA, COALESCE(V.PLACA, '') || ' - ' || COALESCE(V.DESCRICAO, '') AS " \
  "DESCRICAO, D.CODIGO AS CODIGOAVLS, D.NUMERO_SERIE AS NUMEROSERIE, D.STATUS_IGNICAO, D.CONECTADO, "          \
  "D.CODIGOTIPODISPOSITIVO, TD.IDENTIFICADOR AS IDENTIFICADOR_DISPOSITIVO, "
#define NORVALE_VEICULO_E_OPERACOES_JUNCAO                                                              \
  "FROM VEICULOS V JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' " \
  "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "                         \
  "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
inline constexpr const char* Operacoes_VeiculoEOperacoes = NORVALE_VEICULO_E_OPERACOES_CAMPOS
    "TR.ULTIMO AS ULTIMO_TEMPOREAL, M.ULTIMA AS ULTIMA_MENSAGEM " NORVALE_VEICULO_E_OPERACOES_JUNCAO
    "LEFT JOIN (SELECT CODIGOVEICULO, CODIGODISPOSITIVO, MAX(CODIGO) AS ULTIMO FROM RASTREAMENTO_TEMPOREAL "
    "WHERE LATITUDE <> 0 AND LONGITUDE <> 0 GROUP BY CODIGOVEICULO, CODIGODISPOSITIVO) TR "
    "ON TR.CODIGOVEICULO = V.CODIGO AND TR.CODIGODISPOSITIVO = D.CODIGO "
    "LEFT JOIN (SELECT CODIGOVEICULO, MAX(CODIGO) AS ULTIMA FROM MENSAGENS GROUP BY CODIGOVEICULO) M "
    "ON M.CODIGOVEICULO = V.CODIGO "
    "WHERE V.APAGADO = 'F' ORDER BY V.CODIGO, D.CODIGOTIPODISPOSITIVO, D.CODIGO";
// The same for one vehicle.
inline constexpr const char* Operacoes_VeiculoEOperacoesVeiculo = NORVALE_VEICULO_E_OPERACOES_CAMPOS
    "(SELECT MAX(RT.CODIGO) FROM RASTREAMENTO_TEMPOREAL RT WHERE RT.CODIGOVEICULO = V.CODIGO "
    "AND RT.CODIGODISPOSITIVO = D.CODIGO AND RT.LATITUDE <> 0 AND RT.LONGITUDE <> 0) AS ULTIMO_TEMPOREAL, "
    "(SELECT MAX(MS.CODIGO) FROM MENSAGENS MS WHERE MS.CODIGOVEICULO = V.CODIGO) AS ULTIMA_MENSAGEM " NORVALE_VEICULO_E_OPERACOES_JUNCAO
    "WHERE V.APAGADO = 'F' AND V.CODIGO = :CODIGOVEICULO ORDER BY V.CODIGO, D.CODIGOTIPODISPOSITIVO, D.CODIGO";
#undef NORVALE_VEICULO_E_OPERACOES_CAMPOS
#undef NORVALE_VEICULO_E_OPERACOES_JUNCAO

// The operations each vehicle and device reach through their control groups, with the last
// alarm of the summary.
#define NORVALE_VEICULO_OPERACOES                                                                              \
  "SELECT DISTINCT GV.CODIGOVEICULO, GV.CODIGODISPOSITIVO, OT.CODIGOOPERACOES AS CODIGOOPERACAO, "             \
  "(SELECT MAX(R.CODIGOULTIMOALARME) FROM VEICULOS_ALARMES_RESUMO R WHERE R.CODIGOVEICULO = GV.CODIGOVEICULO " \
  "AND R.CODIGOAVL = GV.CODIGODISPOSITIVO AND R.CODIGOOPERACAO = OT.CODIGOOPERACOES) AS ULTIMO_ALARME "        \
  "FROM GRUPOSCONTROLE_VEICULOS GV "                                                                           \
  "JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE AND G.APAGADO = 'F' "                            \
  "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GV.CODIGOOPERACOES "                                            \
  "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
inline constexpr const char* Operacoes_VeiculoOperacoes = NORVALE_VEICULO_OPERACOES "ORDER BY 1, 2, 3";
inline constexpr const char* Operacoes_VeiculoOperacoesVeiculo =
    NORVALE_VEICULO_OPERACOES "WHERE GV.CODIGOVEICULO = :CODIGOVEICULO ORDER BY 1, 2, 3";
#undef NORVALE_VEICULO_OPERACOES

inline constexpr const char* Operacoes_PlanoVeiculosOperacao =
    "SELECT CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO FROM PLANOS "
    "WHERE APAGADO = 'F' AND CODIGOPLANOSSTATUS = 2 ORDER BY CODIGO";
inline constexpr const char* Operacoes_PlanoViagemCercas =
    "SELECT CODIGO, DESCRICAO, COR, COR_FONTE FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = :CODIGOPLANO "
    "ORDER BY CODIGO";
inline constexpr const char* Operacoes_PlanoViagemCercasPontos =
    "SELECT X, Y FROM PLANOS_CERCASPONTOS WHERE CODIGOCERCA = :CODIGOCERCA ORDER BY CODIGO";
inline constexpr const char* Operacoes_PlanoViagemRotas =
    "SELECT CODIGO, DESCRICAO, COR, CORFONTE, CORBORDA, LARGURA FROM PLANOS_ROTAS WHERE CODIGOPLANO = :CODIGOPLANO "
    "ORDER BY CODIGO";
inline constexpr const char* Operacoes_PlanoViagemRotasPontos =
    "SELECT X, Y FROM PLANOS_ROTASPONTOS WHERE CODIGOPLANOROTA = :CODIGOROTA ORDER BY CODIGO";
inline constexpr const char* Operacoes_PlanoViagemPCs =
    "SELECT CODIGO, DESCRICAO, CORFONTE, CORPONTO, TIPO, RAIO, PONTOPARADA, OBSERVACAO, LATITUDE, LONGITUDE "
    "FROM PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = :CODIGOPLANO AND APAGADO = 'F' ORDER BY CODIGO";

inline constexpr const char* Buffer_Cidades =
    "SELECT CODIGO, CODIGOESTADO, DESCRICAO, DESCRICAO_SEM_ACENTO, LATITUDE, LONGITUDE, TEM_GEOCODE, TEM_ROTEAMENTO "
    "FROM CIDADES ORDER BY CODIGO";
inline constexpr const char* Buffer_Estados = "SELECT CODIGO, DESCRICAO, UF FROM ESTADOS ORDER BY CODIGO";

inline constexpr const char* Google_Areas =
    "SELECT CODIGO, DESCRICAO, DATA, COR, TIPO_MAPA FROM GOOGLE_AREAS WHERE APAGADO = 'F' ORDER BY CODIGO";
inline constexpr const char* Google_Areas_Coordenadas =
    "SELECT C.CODIGO, C.CODIGOAREA, C.LAT, C.LON FROM GOOGLE_AREAS_COORDENADAS C "
    "JOIN GOOGLE_AREAS A ON A.CODIGO = C.CODIGOAREA AND A.APAGADO = 'F' ORDER BY C.CODIGOAREA, C.CODIGO";
inline constexpr const char* Google_Correcoes =
    "SELECT CODIGO, DESCRICAO, DATA, TIPO_MAPA FROM GOOGLE_CORRECOES WHERE APAGADO = 'F' ORDER BY CODIGO";
// The table keeps the base point as LATITUDE_ORIGEM and LONGITUDE_ORIGEM and has no key of its own.
inline constexpr const char* Google_Correcoes_Coordenadas =
    "SELECT C.CODIGO_CORRECAO, C.LONGITUDE_ORIGEM, C.LATITUDE_ORIGEM, C.COS_BA, C.SEN_BA, C.ESCALA_LONGITUDE, "
    "C.ESCALA_LATITUDE, C.COS_MENOSRELATIVO, C.SEN_MENOSRELATIVO, C.M_LATITUDE, C.COS_M "
    "FROM GOOGLE_CORRECOES_COORDENADAS C JOIN GOOGLE_CORRECOES G ON G.CODIGO = C.CODIGO_CORRECAO "
    "AND G.APAGADO = 'F' ORDER BY C.CODIGO_CORRECAO";
inline constexpr const char* Google_RelacionamentoAreaCorrecao =
    "SELECT CODIGO, CODIGO_AREA, CODIGO_CORRECAO, TIPO_MAPA FROM GOOGLE_CORRECAO_AREA WHERE APAGADO = 'F' "
    "ORDER BY CODIGO";

}  // namespace sql

namespace {

int32_t Inteiro(const TComando& q, const char* nome) {
  const auto c = q.Campo(nome);
  if (c.IsNull()) return 0;
  const double v = c.AsDouble();  // integer and floating columns alike
  return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
}
std::string Texto(const TComando& q, const char* nome) {
  const auto c = q.Campo(nome);
  return c.IsNull() ? std::string() : c.AsString();
}
double Real(const TComando& q, const char* nome) {
  const auto c = q.Campo(nome);
  return c.IsNull() ? 0.0 : c.AsDouble();
}
TDateTime DataHora(const TComando& q, const char* nome) {
  const auto c = q.Campo(nome);
  return c.IsNull() ? 0.0 : c.AsDateTime();
}

// A time text "hh:nn[:ss]" as a time of day; "00:60:00" is an hour. Not a time: 0.
double HoraDoTexto(const std::string& t) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  const int n = std::sscanf(t.c_str(), "%d%c%d%c%d", &h, &c1, &m, &c2, &s);
  if (n < 3 || c1 != ':' || (n == 5 && c2 != ':')) return 0;
  if (n < 5) s = 0;
  if (h < 0 || m < 0 || s < 0) return 0;
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

std::string Nome(const char* base, int32_t v, int32_t d) { return fmt::format("{}_{}_{}", base, v, d); }

}  // namespace

// ------------------------------------------------------------------------------------------------

TOperacaoLoader::TOperacaoLoader(TdmPrincipal& dm) : fDM(dm), fGoogle(std::make_unique<TGoogle>()) {
  fThread = std::jthread([this](std::stop_token st) { Execute(st); });
}

TOperacaoLoader::~TOperacaoLoader() {
  Finalizar();
  if (fThread.joinable()) fThread.join();
}

void TOperacaoLoader::Finalizar() {
  fThread.request_stop();
  Acordar();
  // Readers waiting for a first load that will never end are let go.
  std::lock_guard g(fTravaCarga);
  fCargaFeita.notify_all();
}

void TOperacaoLoader::Acordar() {
  {
    std::lock_guard g(fTravaSinal);
    fSinalizado = true;
  }
  fSinal.notify_one();
}

void TOperacaoLoader::Log(const std::string& texto) { fDM.Log().Adicionar(texto, false, {}, stDebug); }

void TOperacaoLoader::EsperarCarga() {
  if (fCarregado) return;
  std::unique_lock l(fTravaCarga);
  fCargaFeita.wait(l, [this] { return fCarregado.load() || fThread.get_stop_token().stop_requested(); });
}

void TOperacaoLoader::Execute(std::stop_token parar) {
  try {
    PrimeiraCarga(parar);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TOperacaoLoader.PrimeiraCarga", false);
  }
  {
    std::lock_guard g(fTravaCarga);
    fCarregado = true;
  }
  fCargaFeita.notify_all();
  // The host's start-up pass made this loader and keeps running as a watchdog: no pass to ask for.
  while (!parar.stop_requested()) {
    {
      std::unique_lock l(fTravaSinal);
      fSinal.wait(l, parar, [this] { return fSinalizado; });
      fSinalizado = false;
    }
    if (parar.stop_requested()) break;
    try {
      ProcessarAlteracoes();
    } catch (const std::exception& e) {
      std::string m = e.what();
      std::replace(m.begin(), m.end(), '\r', ' ');
      std::replace(m.begin(), m.end(), '\n', ' ');
      fDM.Log().Adicionar(fmt::format("TOperacaoLoader: {} - {}", NomeClasseExcecao(e), m), false, {}, stError);
    }
    ++fPassagens;
  }
  fTerminado = true;
}

void TOperacaoLoader::PrimeiraCarga(std::stop_token parar) {
  Log("Inicializando OperacaoLoader");
  // A load that fails at start (the database busy or not there yet) is tried again a few times:
  // what it leaves out would otherwise stay out of every session until the next change.
  auto tentar = [&](auto&& carga) {
    for (int i = 1; !carga() && i < kTentativasPrimeiraCarga && !parar.stop_requested(); ++i) {
      std::unique_lock l(fTravaSinal);
      fSinal.wait_for(l, parar, kPausaPrimeiraCarga, [] { return false; });
    }
  };
  {
    std::unique_lock g(fTravaGoogle);
    tentar([&] { return CarregarCorrecaoGoogle(); });
  }
  std::unique_lock g(fTrava);
  tentar([&] { return InicializarComandos(); });
  tentar([&] { return InicializarOperacoes(); });
  tentar([&] { return InicializarVeiculos(); });
  tentar([&] { return InicializarPlanos(); });
  tentar([&] { return InicilaizarBufferCidadesEstados(); });
  Reindexar();
}

template <class F>
bool TOperacaoLoader::Carga(const char* nome, F&& f) {
  auto* pool = fDM.Pool();
  TPoolConexoes::TConexaoPool c;
  try {
    if (!pool) throw EBancoDados("Nenhum banco de dados foi configurado");
    c = pool->Obter();
    f(c.Transacao());
    c.Commit();
    return true;
  } catch (const std::exception& e) {
    if (c && ErroDeConexao(e)) c.Perdida(e);
    fDM.Log().AdicionarErroCritico(&e, std::string("ProcessarOperacaoLoader.") + nome, false);
    // The open transaction goes back with the connection.
    return false;
  }
}

bool TOperacaoLoader::CarregarCorrecaoGoogle() {
  return Carga("CarregarCorrecaoGoogle", [&](TTransacao& t) {
    auto novo = std::make_unique<TGoogle>();
    {
      TComando q(t, sql::Google_Areas);
      q.Executar();
      while (q.Proximo()) {
        auto& a = novo->GetAREAS().Add();
        a.CODIGO = Inteiro(q, "CODIGO");
        a.DESCRICAO = Texto(q, "DESCRICAO");
        a.DATA = DataHora(q, "DATA");
        a.COR = Texto(q, "COR");
        a.TIPO_MAPA = Texto(q, "TIPO_MAPA");
      }
    }
    {
      TComando q(t, sql::Google_Areas_Coordenadas);
      q.Executar();
      while (q.Proximo()) {
        auto& a = novo->GetAREAS_COORDENADAS().Add();
        a.CODIGO = Inteiro(q, "CODIGO");
        a.CODIGOAREA = Inteiro(q, "CODIGOAREA");
        a.LAT = Real(q, "LAT");
        a.LON = Real(q, "LON");
      }
    }
    {
      TComando q(t, sql::Google_Correcoes);
      q.Executar();
      while (q.Proximo()) {
        auto& a = novo->GetCORRECOES().Add();
        a.CODIGO = Inteiro(q, "CODIGO");
        a.DESCRICAO = Texto(q, "DESCRICAO");
        a.DATA = DataHora(q, "DATA");
        a.TIPO_MAPA = Texto(q, "TIPO_MAPA");
      }
    }
    {
      TComando q(t, sql::Google_Correcoes_Coordenadas);
      q.Executar();
      while (q.Proximo()) {
        auto& a = novo->GetCORRECOES_COORDENADAS().Add();
        a.CODIGO_CORRECAO = Inteiro(q, "CODIGO_CORRECAO");
        a.B_LONGITUDE = Real(q, "LONGITUDE_ORIGEM");
        a.B_LATITUDE = Real(q, "LATITUDE_ORIGEM");
        a.COS_BA = Real(q, "COS_BA");
        a.SEN_BA = Real(q, "SEN_BA");
        a.ESCALA_LONGITUDE = Real(q, "ESCALA_LONGITUDE");
        a.ESCALA_LATITUDE = Real(q, "ESCALA_LATITUDE");
        a.COS_MENOSRELATIVO = Real(q, "COS_MENOSRELATIVO");
        a.SEN_MENOSRELATIVO = Real(q, "SEN_MENOSRELATIVO");
        a.M_LATITUDE = Real(q, "M_LATITUDE");
        a.COS_M = Real(q, "COS_M");
      }
    }
    {
      TComando q(t, sql::Google_RelacionamentoAreaCorrecao);
      q.Executar();
      while (q.Proximo()) {
        auto& a = novo->GetCORRECAOAREA().Add();
        a.CODIGO = Inteiro(q, "CODIGO");
        a.CODIGO_AREA = Inteiro(q, "CODIGO_AREA");
        a.CODIGO_CORRECAO = Inteiro(q, "CODIGO_CORRECAO");
        a.TIPO_MAPA = Texto(q, "TIPO_MAPA");
      }
    }
    Log(fmt::format("Carregando {} Áreas, {} Correções e {} Relacionamentos Google", novo->GetAREAS().GetCount(),
                    novo->GetCORRECOES().GetCount(), novo->GetCORRECAOAREA().GetCount()));
    fGoogle = std::move(novo);
    Log("Áreas e Correções Google Carregadas");
  });
}

bool TOperacaoLoader::InicializarComandos() {
  return Carga("InicializarComandos", [&](TTransacao& t) {
    std::vector<std::pair<int32_t, std::string>> tecnologias;
    {
      TComando q(t, sql::Operacoes_Tecnologia);
      q.Executar();
      while (q.Proximo()) tecnologias.emplace_back(Inteiro(q, "CODIGOTECNOLOGIA"), Texto(q, "IDENTIFICADOR"));
    }
    Log(fmt::format("Montar comandos de {} Tecnologias", tecnologias.size()));
    TComando cmds(t, sql::Operacoes_Comandos);
    TComando params(t, sql::Operacoes_Parametros);
    for (const auto& [codigo, identificador] : tecnologias) {
      if (std::any_of(fTecnologias.begin(), fTecnologias.end(), [&](const auto& x) { return x->Codigo == codigo; }))
        continue;
      auto tec = std::make_unique<TTecnologiaOperacao>();
      tec->Codigo = codigo;
      cmds.LimparParametros();
      cmds.SetInteger("CODIGOTECNOLOGIA", codigo);
      cmds.SetInteger("TECNOLOGIA_OPERACAO", codigo);
      cmds.Executar();
      TTiposDispositivosOperacao* tipo = nullptr;
      std::vector<TComandosOperacao*> comandos;
      while (cmds.Proximo()) {
        const int32_t codigoTipo = Inteiro(cmds, "CODIGOTIPODISPOSITIVO");
        if (!tipo || tipo->Codigo != codigoTipo) {
          tipo = &tec->GetListaDispositivos().Add();
          tipo->Codigo = codigoTipo;
          tipo->Identificador = Texto(cmds, "IDENTIFICADOR_DISPOSITIVO");
          tipo->IdentificadorTecnologia = identificador;
          tipo->Descricao = Texto(cmds, "DISPOSITIVO");
        }
        auto& c = tipo->GetListaComandos().Add();
        c.Codigo = Inteiro(cmds, "CODIGO");
        c.Descricao = Texto(cmds, "DESCRICAO");
        c.Identificador = Texto(cmds, "IDENTIFICADOR");
        c.RespostaComando = Texto(cmds, "RESPOSTACOMANDO");
        c.AguardarReconexao = Texto(cmds, "AGUARDAR_RECONEXAO");
        c.TimeOutReconexao = Texto(cmds, "TIMEOUT_RECONEXAO");
        comandos.push_back(&c);
      }
      for (auto* c : comandos) {
        params.LimparParametros();
        params.SetInteger("CODIGOCOMANDO", c->Codigo);
        params.Executar();
        while (params.Proximo()) {
          auto& p = c->GetListaDeParametros().Add();
          p.Codigo = Inteiro(params, "CODIGO");
          p.Descricao = Texto(params, "DESCRICAO");
          p.ValorFixo = Texto(params, "VALORFIXO");
          p.Mascara = Texto(params, "MASCARA");
          p.InvisivelPlanoViagem = Texto(params, "INVISIVEL_PLANOVIAGEM");
          p.Escala = Texto(params, "ESCALA");
          p.Arredondamento = Texto(params, "ARREDONDAMENTO");
          p.TamanhoBytes = Inteiro(params, "TAMANHOBYTES");
          p.IntervaloMinimo = Inteiro(params, "INTERVALOMINIMO");
          p.IntervaloMaximo = Inteiro(params, "INTERVALOMAXIMO");
          p.TipoCampo = Texto(params, "TIPO_CAMPO");
        }
      }
      fTecnologias.push_back(std::move(tec));
    }
    Log("Tecnologias Carregadas");
  });
}

bool TOperacaoLoader::InicializarOperacoes() {
  return Carga("InicializarOperacoes", [&](TTransacao& t) {
    std::vector<std::unique_ptr<TOperacoes>> lidas;
    {
      TComando q(t, sql::Operacoes_ListaOperacoes);
      q.Executar();
      while (q.Proximo()) {
        const int32_t codigo = Inteiro(q, "CODIGO");
        // An operation linked to two technologies comes twice: the first row stands.
        auto ja = [&](const auto& x) { return x->CodigoOperacao == codigo; };
        if (std::any_of(fOperacoes.begin(), fOperacoes.end(), ja) || std::any_of(lidas.begin(), lidas.end(), ja))
          continue;
        auto o = std::make_unique<TOperacoes>();
        o->CodigoEmpresa = Inteiro(q, "CODIGOEMPRESA");
        o->CodigoOperacao = codigo;
        o->CodigoTecnologia = Inteiro(q, "CODIGOTECNOLOGIA");
        o->Descricao = Texto(q, "DESCRICAO");
        o->TempoLigacaoTrajeto = HoraDoTexto(Texto(q, "LIGACAOTRAJETO"));
        const std::string tempoParada = Texto(q, "TEMPOPARADA");
        o->TempoPadraoParada = HoraDoTexto(tempoParada);
        o->OperadorPadraoParada = Texto(q, "OPERADOR") == "F" ? 1 : 0;
        // No column says whether the default stop time follows the scales; the flag stays off
        // (a stop time is a time, never the text "T").
        o->UtilizarEscalaPadraoParada = false;
        o->TipoVisualizarClientes = Texto(q, "CLIENTES_VISUALIZARBAIXA");
        o->TipoVisualizarReferencias = Texto(q, "REFERENCIAS_VISUALIZARBAIXA");
        o->ModoVisualizacaoClientesEmMapa = Texto(q, "MODO_VISUALIZACAO_CLIENTES");
        o->NivelRefGoogle = Inteiro(q, "NIVELREFGOOGLE");
        o->NivelCirculoGoogle = Inteiro(q, "NIVELCIRCULOGOOGLE");
        o->Tempo_Min_AlarmePeriodico =
            q.Campo("TEMPO_MIN_ALARMEPERIODICO").IsNull() ? 21600 : Inteiro(q, "TEMPO_MIN_ALARMEPERIODICO");
        o->Tempo_Max_AlarmePeriodico =
            q.Campo("TEMPO_MAX_ALARMEPERIODICO").IsNull() ? 86400 : Inteiro(q, "TEMPO_MAX_ALARMEPERIODICO");
        o->Cor_Min_AlarmePeriodico =
            q.Campo("COR_MIN_ALARMEPERIODICO").IsNull() ? "clYellow" : Texto(q, "COR_MIN_ALARMEPERIODICO");
        o->Cor_Max_AlarmePeriodico =
            q.Campo("COR_MAX_ALARMEPERIODICO").IsNull() ? "clRed" : Texto(q, "COR_MAX_ALARMEPERIODICO");
        lidas.push_back(std::move(o));
      }
    }
    Log(fmt::format("Carregando {} Operações", lidas.size()));
    TComando d(t, sql::Operacoes_DispositivosComando);
    for (auto& o : lidas) {
      d.LimparParametros();
      d.SetInteger("CODIGOOPERACOES", o->CodigoOperacao);
      d.Executar();
      TDispositivosOperacao* disp = nullptr;
      while (d.Proximo()) {
        const int32_t tipo = Inteiro(d, "CODIGOTIPODISPOSITIVO");
        if (!disp || disp->CodigoTipoDispositivo != tipo) {
          disp = &o->GetListaDeDispositivos().Add();
          disp->CodigoTipoDispositivo = tipo;
        }
        auto& c = disp->GetListaCodigoComando().Add();
        c.CodigoComando = Inteiro(d, "CODIGODISPOSITIVOCOMANDO");
        c.NivelAcesso = Inteiro(d, "NIVEL_ACESSO");
      }
      Log(fmt::format("Carregou Operação: {}", o->CodigoOperacao));
      fOperacoes.push_back(std::move(o));
    }
    Log("Operações Carregadas");
  });
}

bool TOperacaoLoader::InicializarVeiculos(const std::set<int32_t>* apenas) {
  return Carga("InicializarVeiculos", [&](TTransacao& t) {
    const bool primeira = fVeiculos.empty() && !apenas;
    if (primeira) Log("Nova Carga");
    std::map<TChave, TVeiculo*> porChave;
    for (auto& v : fVeiculos) porChave.emplace(TChave{v->Codigo, v->CodigoAVL}, v.get());
    std::vector<TVeiculo*> tocados;  // entries whose operations are read below

    auto lerVeiculos = [&](TComando& q) {
      q.Executar();
      int32_t atual = -1;
      struct TDisp {
        int32_t Codigo, Tipo;
        std::string Serie, Identificador;
      };
      std::vector<TDisp> dispositivos;
      std::vector<TVeiculo*> doVeiculo;
      auto fechar = [&] {
        // Every entry of a vehicle lists all of its devices.
        for (auto* v : doVeiculo) {
          auto& l = v->GetListaDispositivos();
          l.Clear();
          for (const auto& d : dispositivos) {
            auto& x = l.Add();
            x.Codigo = d.Codigo;
            x.CodigoTipoDispositivo = d.Tipo;
            x.NumeroSerie = d.Serie;
            x.Identificador = d.Identificador;
          }
        }
        dispositivos.clear();
        doVeiculo.clear();
      };
      int n = 0;
      while (q.Proximo()) {
        ++n;
        const int32_t codigo = Inteiro(q, "CODIGO");
        const int32_t avl = Inteiro(q, "CODIGOAVLS");
        if (codigo != atual) {
          fechar();
          atual = codigo;
        }
        dispositivos.push_back(
            {avl, Inteiro(q, "CODIGOTIPODISPOSITIVO"), Texto(q, "NUMEROSERIE"), Texto(q, "IDENTIFICADOR_DISPOSITIVO")});
        TVeiculo* v = nullptr;
        if (auto it = porChave.find({codigo, avl}); it != porChave.end()) {
          v = it->second;
          Log(fmt::format("Alterou Veiculo {}", codigo));
          Log(fmt::format("Código AVL Veiculo Alterado {}", avl));
        } else {
          // One entry per vehicle and device, at start and after a change alike.
          auto novo = std::make_unique<TVeiculo>();
          v = novo.get();
          v->Codigo = codigo;
          v->Identificador = Texto(q, "IDENTIFICADOR");
          v->Descricao = Texto(q, "DESCRICAO");
          v->CodigoAVL = avl;
          v->NumeroSerie = Texto(q, "NUMEROSERIE");
          v->StatusIgnicao = Texto(q, "STATUS_IGNICAO");
          v->StatusAVL = Texto(q, "CONECTADO");
          v->UltimoTempoReal = q.Campo("ULTIMO_TEMPOREAL").IsNull() ? 0 : q.Campo("ULTIMO_TEMPOREAL").AsInt64();
          v->UltimaMensagem = q.Campo("ULTIMA_MENSAGEM").IsNull() ? 0 : q.Campo("ULTIMA_MENSAGEM").AsInt64();
          porChave.emplace(TChave{codigo, avl}, v);
          fVeiculos.push_back(std::move(novo));
        }
        doVeiculo.push_back(v);
        tocados.push_back(v);
      }
      fechar();
      return n;
    };

    if (apenas) {
      TComando q(t, sql::Operacoes_VeiculoEOperacoesVeiculo);
      for (int32_t codigo : *apenas) {
        q.LimparParametros();
        q.SetInteger("CODIGOVEICULO", codigo);
        lerVeiculos(q);
      }
    } else {
      TComando q(t, sql::Operacoes_VeiculoEOperacoes);
      const int n = lerVeiculos(q);
      Log(fmt::format("Carregando {} veículos", n));
    }

    // Operations of each (vehicle, device) read: one entry per vehicle, device and operation.
    std::set<std::tuple<int32_t, int32_t, int32_t>> existentes;
    for (const auto& p : fVeiculosPorOperacao)
      existentes.emplace(p->CodigoVeiculo, p->CodigoDispositivo, p->CodigoOperacao);
    std::set<TChave> lidos;
    for (auto* v : tocados) lidos.emplace(v->Codigo, v->CodigoAVL);
    auto lerOperacoes = [&](TComando& q) {
      q.Executar();
      while (q.Proximo()) {
        const TChave chave{Inteiro(q, "CODIGOVEICULO"), Inteiro(q, "CODIGODISPOSITIVO")};
        if (!lidos.count(chave)) continue;
        const int32_t operacao = Inteiro(q, "CODIGOOPERACAO");
        if (!existentes.emplace(chave.first, chave.second, operacao).second) {
          Log(fmt::format("Não adicionou Veiculo: {} em operação", chave.first));
          continue;
        }
        auto p = std::make_unique<TPorOperacao>();
        p->CodigoVeiculo = chave.first;
        p->CodigoDispositivo = chave.second;
        p->CodigoOperacao = operacao;
        p->UltimoAlarme = Inteiro(q, "ULTIMO_ALARME");
        fVeiculosPorOperacao.push_back(std::move(p));
      }
    };
    if (apenas) {
      TComando q(t, sql::Operacoes_VeiculoOperacoesVeiculo);
      for (int32_t codigo : *apenas) {
        q.LimparParametros();
        q.SetInteger("CODIGOVEICULO", codigo);
        lerOperacoes(q);
      }
    } else {
      TComando q(t, sql::Operacoes_VeiculoOperacoes);
      lerOperacoes(q);
    }
    Log("Veículos carregados");
  });
}

bool TOperacaoLoader::InicializarPlanos() {
  return Carga("InicializarPlanos", [&](TTransacao& t) {
    Log("Inicializar Planos de Viagem");
    struct TPlano {
      int32_t Codigo, Veiculo, Dispositivo;
      std::string Descricao;
    };
    std::vector<TPlano> planos;
    {
      TComando q(t, sql::Operacoes_PlanoVeiculosOperacao);
      q.Executar();
      while (q.Proximo())
        planos.push_back({Inteiro(q, "CODIGO"), Inteiro(q, "CODIGOVEICULO"), Inteiro(q, "CODIGODISPOSITIVO"),
                          Texto(q, "DESCRICAO")});
    }
    std::map<TChave, TVeiculo*> porChave;
    for (auto& v : fVeiculos) porChave.emplace(TChave{v->Codigo, v->CodigoAVL}, v.get());
    TComando cercas(t, sql::Operacoes_PlanoViagemCercas);
    TComando cercasPontos(t, sql::Operacoes_PlanoViagemCercasPontos);
    TComando rotas(t, sql::Operacoes_PlanoViagemRotas);
    TComando rotasPontos(t, sql::Operacoes_PlanoViagemRotasPontos);
    TComando pcs(t, sql::Operacoes_PlanoViagemPCs);
    for (const auto& p : planos) {
      auto it = porChave.find({p.Veiculo, p.Dispositivo});
      if (it == porChave.end()) continue;
      auto& plano = it->second->GetPlanoViagem();
      if (plano.Codigo != 0) continue;
      try {
        plano.Codigo = p.Codigo;
        plano.Descricao = p.Descricao;
        plano.CodigoVeiculo = p.Veiculo;
        plano.CodigoDispositivo = p.Dispositivo;
        auto& lc = plano.GetListaCercas();
        lc.Clear();
        cercas.LimparParametros();
        cercas.SetInteger("CODIGOPLANO", p.Codigo);
        cercas.Executar();
        while (cercas.Proximo()) {
          auto& c = lc.Add();
          c.Codigo = Inteiro(cercas, "CODIGO");
          c.Descricao = Texto(cercas, "DESCRICAO");
          c.Cor = Inteiro(cercas, "COR");
          c.CorFonte = Inteiro(cercas, "COR_FONTE");
        }
        for (int32_t i = 0; i < lc.GetCount(); ++i) {
          auto* c = lc.GetItems(i);
          cercasPontos.LimparParametros();
          cercasPontos.SetInteger("CODIGOCERCA", c->Codigo);
          cercasPontos.Executar();
          while (cercasPontos.Proximo()) {
            auto& pt = c->GetListaPontos().Add();
            pt.Latitude = Inteiro(cercasPontos, "X");
            pt.Longitude = Inteiro(cercasPontos, "Y");
          }
        }
        auto& lr = plano.GetListaRotas();
        lr.Clear();
        rotas.LimparParametros();
        rotas.SetInteger("CODIGOPLANO", p.Codigo);
        rotas.Executar();
        while (rotas.Proximo()) {
          auto& r = lr.Add();
          r.Codigo = Inteiro(rotas, "CODIGO");
          r.Descricao = Texto(rotas, "DESCRICAO");
          r.Cor = Inteiro(rotas, "COR");
          r.CorFonte = Inteiro(rotas, "CORFONTE");
          r.CorBorda = Inteiro(rotas, "CORBORDA");
          r.Largura = Inteiro(rotas, "LARGURA");
        }
        for (int32_t i = 0; i < lr.GetCount(); ++i) {
          auto* r = lr.GetItems(i);
          rotasPontos.LimparParametros();
          rotasPontos.SetInteger("CODIGOROTA", r->Codigo);
          rotasPontos.Executar();
          while (rotasPontos.Proximo()) {
            auto& pt = r->GetListaPontos().Add();
            pt.Latitude = Inteiro(rotasPontos, "X");
            pt.Longitude = Inteiro(rotasPontos, "Y");
          }
        }
        auto& lp = plano.GetListaPC();
        lp.Clear();
        pcs.LimparParametros();
        pcs.SetInteger("CODIGOPLANO", p.Codigo);
        pcs.Executar();
        while (pcs.Proximo()) {
          const int32_t lat = Inteiro(pcs, "LATITUDE"), lon = Inteiro(pcs, "LONGITUDE");
          if (lat == 0 || lon == 0) continue;  // a control point without a place is of no use on the map
          auto& pc = lp.Add();
          pc.Codigo = Inteiro(pcs, "CODIGO");
          pc.Descricao = Texto(pcs, "DESCRICAO");
          pc.CorFonte = Inteiro(pcs, "CORFONTE");
          pc.CorPonto = Inteiro(pcs, "CORPONTO");
          pc.Tipo = Texto(pcs, "TIPO");
          pc.Raio = Inteiro(pcs, "RAIO");
          pc.PontoParada = Texto(pcs, "PONTOPARADA");
          pc.Observacao = Texto(pcs, "OBSERVACAO");
          pc.GetListaPontos().Latitude = lat;
          pc.GetListaPontos().Longitude = lon;
        }
      } catch (const EBancoDados& e) {
        if (ErroDeConexao(e)) throw;  // the rest cannot be read either
        fDM.Log().AdicionarErroCritico(
            &e, fmt::format("Erro ao carregar plano de viagem [rastreamento veiculo] = {}", p.Codigo), false);
      }
    }
    Log("Planos Carregados");
  });
}

bool TOperacaoLoader::InicilaizarBufferCidadesEstados() {
  return Carga("InicilaizarBufferCidadesEstados", [&](TTransacao& t) {
    Log("Carregar Cidades e Estados");
    auto cidades = std::make_unique<BufferCidades>();
    auto estados = std::make_unique<BufferEstados>();
    {
      TComando q(t, sql::Buffer_Cidades);
      q.Executar();
      while (q.Proximo()) {
        auto& c = cidades->Add();
        c.Codigo = Inteiro(q, "CODIGO");
        c.CodigoEstado = Inteiro(q, "CODIGOESTADO");
        c.Descricao = Texto(q, "DESCRICAO");
        c.DescricaoSemAcento = Texto(q, "DESCRICAO_SEM_ACENTO");
        c.Latitude = Inteiro(q, "LATITUDE");
        c.Longitude = Inteiro(q, "LONGITUDE");
        c.TemGeocode = Texto(q, "TEM_GEOCODE");
        c.TemRoteamento = Texto(q, "TEM_ROTEAMENTO");
      }
    }
    {
      TComando q(t, sql::Buffer_Estados);
      q.Executar();
      while (q.Proximo()) {
        auto& e = estados->Add();
        e.Codigo = Inteiro(q, "CODIGO");
        e.Descricao = Texto(q, "DESCRICAO");
        e.UF = Texto(q, "UF");
      }
    }
    std::lock_guard g(fTravaBuffers);
    fCidades = std::move(cidades);
    fEstados = std::move(estados);
    Log("Cidades e Estados Carregados");
  });
}

void TOperacaoLoader::Reindexar() {
  fVeiculoPorChave.clear();
  fDispositivosVeiculo.clear();
  for (auto& v : fVeiculos) {
    fVeiculoPorChave.emplace(TChave{v->Codigo, v->CodigoAVL}, v.get());
    fDispositivosVeiculo[v->Codigo].push_back(v->CodigoAVL);
  }
  std::unordered_map<int32_t, int32_t> empresaOperacao;
  for (auto& o : fOperacoes) empresaOperacao.emplace(o->CodigoOperacao, o->CodigoEmpresa);
  fPorOperacao.clear();
  fEmpresaVeiculo.clear();
  for (auto& p : fVeiculosPorOperacao) {
    fPorOperacao[p->CodigoOperacao].push_back(p.get());
    if (auto it = empresaOperacao.find(p->CodigoOperacao); it != empresaOperacao.end())
      fEmpresaVeiculo.emplace(p->CodigoVeiculo, it->second);
  }
}

void TOperacaoLoader::RemoverVeiculos(const std::set<int32_t>& veiculos) {
  std::erase_if(fVeiculos, [&](const auto& v) { return veiculos.count(v->Codigo) != 0; });
  std::erase_if(fVeiculosPorOperacao, [&](const auto& p) { return veiculos.count(p->CodigoVeiculo) != 0; });
}

// ---- Change handling ----

void TOperacaoLoader::ProcessarAlteracoes() {
  Log("Processando ExecuteOperacaoLoader");
  Log("TratarAlteracaoOperacao");
  TratarAlteracaoOperacao();
  Log("TratarAlteracaoPlanos");
  TratarAlteracaoPlanos();
  Log("TratarAlteracaoVeiculo");
  TratarAlteracaoVeiculo();
  Log("TratarAlteracaoVeiculosOperacao");
  TratarAlteracaoVeiculosOperacao();
  Log("TratarAlteracaoTecnologia");
  TratarAlteracaoTecnologia();
}

namespace {
std::set<int32_t> Tomar(std::mutex& m, std::set<int32_t>& fila) {
  std::lock_guard g(m);
  return std::exchange(fila, {});
}
}  // namespace

void TOperacaoLoader::TratarAlteracaoOperacao() {
  const auto codigos = Tomar(fTravaFilaOperacoes, fFilaOperacoes);
  if (codigos.empty()) return;
  std::unique_lock g(fTrava);
  std::erase_if(fOperacoes, [&](const auto& o) { return codigos.count(o->CodigoOperacao) != 0; });
  std::erase_if(fVeiculosPorOperacao, [&](const auto& p) {
    if (!codigos.count(p->CodigoOperacao)) return false;
    Log(fmt::format("Deletou Veiculo: {} - da operação: {}", p->CodigoVeiculo, p->CodigoOperacao));
    return true;
  });
  InicializarOperacoes();
  InicializarVeiculos();
  Reindexar();
}

void TOperacaoLoader::TratarAlteracaoPlanos() {
  const auto codigos = Tomar(fTravaFilaPlanos, fFilaPlanos);
  if (codigos.empty()) return;
  std::unique_lock g(fTrava);
  for (auto& v : fVeiculos)
    if (codigos.count(v->Codigo)) v->GetPlanoViagem().Codigo = 0;
  InicializarPlanos();
}

void TOperacaoLoader::TratarAlteracaoVeiculo() {
  std::unique_lock g(fTrava);
  const auto codigos = std::exchange(fVeiculosAlterados, {});
  if (codigos.empty()) return;
  std::string passo = "Localizar Veículos na Lista";
  try {
    RemoverVeiculos(codigos);
    passo = "InicializarVeiculos";
    InicializarVeiculos(&codigos);
    passo = "InicializarPlanos";
    InicializarPlanos();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Erro em TOperacaoLoader.TratarAlteracaoVeiculo (" + passo + ")", false);
  }
  Reindexar();
}

void TOperacaoLoader::TratarAlteracaoVeiculosOperacao() {
  if (!fVeiculosOperacaoAlterados.exchange(false)) return;
  std::unique_lock g(fTrava);
  fVeiculosPorOperacao.clear();
  InicializarVeiculos();
  Reindexar();
}

void TOperacaoLoader::TratarAlteracaoTecnologia() {
  const auto codigos = Tomar(fTravaFilaTecnologias, fFilaTecnologias);
  if (codigos.empty()) return;
  std::unique_lock g(fTrava);
  std::erase_if(fTecnologias, [&](const auto& x) { return codigos.count(x->Codigo) != 0; });
  std::erase_if(fOperacoes, [&](const auto& o) { return codigos.count(o->CodigoTecnologia) != 0; });
  InicializarComandos();
  InicializarOperacoes();
  Reindexar();
}

// ---- Operations of the callers ----

void TOperacaoLoader::AtualizarGoogle() {
  fDM.Log().InicioProcedimento("AtualizarGoogle", false, true, stDebug);
  EsperarCarga();
  {
    std::unique_lock g(fTravaGoogle);
    CarregarCorrecaoGoogle();
  }
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarListaVeiculo(int32_t codigoVeiculo, bool remover) {
  fDM.Log().InicioProcedimento("AtualizarListaVeiculo", false, true, stDebug);
  {
    std::unique_lock g(fTrava);
    fVeiculosAlterados.insert(codigoVeiculo);
    if (remover) {
      RemoverVeiculos({codigoVeiculo});
      Reindexar();
    }
  }
  Acordar();
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarOperacoes(int32_t codigoOperacao) {
  fDM.Log().InicioProcedimento("AtualizarOperacoes", false, true, stDebug);
  {
    std::lock_guard g(fTravaFilaOperacoes);
    fFilaOperacoes.insert(codigoOperacao);
  }
  Acordar();
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarPlanoViagem(int32_t codigoVeiculo) {
  fDM.Log().InicioProcedimento("AtualizarPlanoViagem", false, true, stDebug);
  {
    std::lock_guard g(fTravaFilaPlanos);
    fFilaPlanos.insert(codigoVeiculo);
  }
  Acordar();
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarTecnologia(int32_t codigoTecnologia) {
  fDM.Log().InicioProcedimento("AtualizarTecnologia", false, true, stDebug);
  {
    std::lock_guard g(fTravaFilaTecnologias);
    fFilaTecnologias.insert(codigoTecnologia);
  }
  Acordar();
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarVeiculosOperacao() {
  fDM.Log().InicioProcedimento("AtualizarVeiculosOperacao", false, true, stDebug);
  fVeiculosOperacaoAlterados = true;
  Acordar();
  fDM.Log().TerminoProcedimento(false, stDebug);
}

void TOperacaoLoader::AtualizarStatusVeiculos(const ListaStatusVeiculo& lista) {
  EsperarCarga();
  std::unique_lock g(fTrava);
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    const auto* s = lista.GetItems(i);
    if (!s) continue;
    if (auto it = fVeiculoPorChave.find({s->CodigoVeiculo, s->CodigoAVL}); it != fVeiculoPorChave.end()) {
      it->second->StatusAVL = s->Conectado;
      it->second->StatusIgnicao = s->Ignicao;
    }
  }
  g.unlock();
  fDM.Log().Adicionar(fmt::format("AtualizarStatusVeiculo {} itens", lista.GetCount()), false, {}, stDebug);
}

std::unique_ptr<ListaGoogle> TOperacaoLoader::GetGoogle() {
  fDM.Log().InicioProcedimento("GetGoogle", false, true, stDebug);
  EsperarCarga();
  auto r = std::make_unique<ListaGoogle>();
  {
    std::shared_lock g(fTravaGoogle);
    r->Add().Assign(*fGoogle);
  }
  fDM.Log().TerminoProcedimento(false, stDebug);
  return r;
}

std::unique_ptr<BufferCidades> TOperacaoLoader::GetCidades() {
  EsperarCarga();
  auto r = std::make_unique<BufferCidades>();
  std::lock_guard g(fTravaBuffers);
  if (fCidades) r->Assign(*fCidades);
  return r;
}

std::unique_ptr<BufferEstados> TOperacaoLoader::GetEstados() {
  EsperarCarga();
  auto r = std::make_unique<BufferEstados>();
  std::lock_guard g(fTravaBuffers);
  if (fEstados) r->Assign(*fEstados);
  return r;
}

std::unique_ptr<ListaOperacoesCliente> TOperacaoLoader::getOperacoes(remoto::Sessao& sessao,
                                                                     const std::vector<int32_t>& codigos) {
  fDM.Log().InicioProcedimento("getOperacoes", false, true, stDebug);
  EsperarCarga();
  auto r = std::make_unique<ListaOperacoesCliente>();
  std::vector<int32_t> entregues;  // vehicles written into the session
  {
    std::shared_lock g(fTrava);
    const int nivel = fDM.LerSessaoInteiro(&sessao, "NIVELACESSO", 0);
    // The company comes from the session: another company's operation is never handed out, whatever
    // codes the caller passes.
    const int empresa = fDM.LerSessaoInteiro(&sessao, "CODIGOEMPRESA", 0);
    const std::set<int32_t> pedidos(codigos.begin(), codigos.end());
    for (const auto& o : fOperacoes) {
      if (!pedidos.count(o->CodigoOperacao) || o->CodigoEmpresa != empresa) continue;
      auto oc = std::make_unique<TOperacoesClientes>();
      oc->Codigo = o->CodigoOperacao;
      oc->Descricao = o->Descricao;
      oc->TempoLigacaoTrajeto = o->TempoLigacaoTrajeto;
      oc->TempoPadraoParada = o->TempoPadraoParada;
      oc->TipoVisualizacaoCliente = o->TipoVisualizarClientes;
      oc->TipoVisualizacaoReferencia = o->TipoVisualizarReferencias;
      oc->UtilizarEscalaPadraoParada = o->UtilizarEscalaPadraoParada;
      oc->OperadorPadraoParada = o->OperadorPadraoParada;
      oc->NivelRefGoogle = o->NivelRefGoogle;
      oc->NivelCirculoGoogle = o->NivelCirculoGoogle;
      oc->Tempo_Min_AlarmePeriodico = o->Tempo_Min_AlarmePeriodico;
      oc->Tempo_Max_AlarmePeriodico = o->Tempo_Max_AlarmePeriodico;
      oc->Cor_Min_AlarmePeriodico = o->Cor_Min_AlarmePeriodico;
      oc->Cor_Max_AlarmePeriodico = o->Cor_Max_AlarmePeriodico;
      oc->ModoVisualizacaoClienteEmMapa = o->ModoVisualizacaoClientesEmMapa;
      auto& veiculos = oc->GetListaVeiculos();
      if (auto it = fPorOperacao.find(o->CodigoOperacao); it != fPorOperacao.end()) {
        for (const TPorOperacao* p : it->second) {
          auto v = fVeiculoPorChave.find({p->CodigoVeiculo, p->CodigoDispositivo});
          if (v == fVeiculoPorChave.end()) continue;
          if (!fDM.ValidarSessao(&sessao)) break;
          const TVeiculo& ve = *v->second;
          veiculos.Add().Assign(ve);
          const int32_t cv = p->CodigoVeiculo, cd = p->CodigoDispositivo;
          sessao.DefinirValor(fmt::format("CODIGOVEICULO_{}", cv), contrato::Variant(true));
          sessao.DefinirValor(Nome("AVL", cv, cd), contrato::Variant(ve.StatusAVL));
          sessao.DefinirValor(Nome("AlarmeNotificado", cv, cd), contrato::Variant(p->UltimoAlarme));
          sessao.DefinirValor(Nome("IGNICAO", cv, cd), contrato::Variant(ve.StatusIgnicao));
          sessao.DefinirValor(Nome("PlanoAtual", cv, cd),
                              contrato::Variant(ve.PlanoViagem ? ve.PlanoViagem->Codigo : int32_t{0}));
          sessao.DefinirValor(Nome("TR", cv, cd), contrato::Variant(ve.UltimoTempoReal));
          sessao.DefinirValor(Nome("UltimaMensagem", cv, cd), contrato::Variant(ve.UltimaMensagem));
          sessao.DefinirValor(Nome("TratandoAlarmes", cv, cd), contrato::Variant(false));
          sessao.DefinirValor(Nome("PERIODICO", cv, cd), contrato::Variant(true));
          sessao.DefinirValor(Nome("AlarmePrioridade", cv, cd), contrato::Variant(int32_t{-1}));
          sessao.DefinirValor(Nome("AlarmeNovo", cv, cd), contrato::Variant(int32_t{-1}));
          sessao.DefinirValor(Nome("AlarmeTratado", cv, cd), contrato::Variant(int32_t{-1}));
          entregues.push_back(cv);
        }
      }
      if (veiculos.GetCount() == 0) continue;
      // The client's copy of the technology: the device types and commands its level may use.
      auto tec = std::find_if(fTecnologias.begin(), fTecnologias.end(),
                              [&](const auto& x) { return x->Codigo == o->CodigoTecnologia; });
      if (tec != fTecnologias.end()) {
        auto& copia = oc->GetTecnologia();
        copia.Assign(**tec);
        auto& tipos = copia.GetListaDispositivos();
        for (int32_t i = tipos.GetCount() - 1; i >= 0; --i) {
          auto* tipo = tipos.GetItems(i);
          const TDispositivosOperacao* visivel = nullptr;
          if (o->ListaDeDispositivos)
            for (int32_t k = 0; k < o->ListaDeDispositivos->GetCount(); ++k)
              if (auto* d = o->ListaDeDispositivos->GetItems(k); d && d->CodigoTipoDispositivo == tipo->Codigo) {
                visivel = d;
                break;
              }
          if (!visivel) {
            tipos.Delete(i);
            continue;
          }
          auto& comandos = tipo->GetListaComandos();
          for (int32_t c = comandos.GetCount() - 1; c >= 0; --c) {
            const int32_t codigo = comandos.GetItems(c)->Codigo;
            bool admitido = false;
            if (visivel->ListaCodigoComando)
              for (int32_t k = 0; k < visivel->ListaCodigoComando->GetCount() && !admitido; ++k) {
                const auto* cv = visivel->ListaCodigoComando->GetItems(k);
                admitido = cv && cv->CodigoComando == codigo && cv->NivelAcesso >= nivel;
              }
            if (!admitido) comandos.Delete(c);
          }
          if (comandos.GetCount() == 0) tipos.Delete(i);
        }
      }
      r->Add(std::move(oc));
      if (r->GetCount() >= static_cast<int32_t>(codigos.size())) break;
    }
  }
  if (!entregues.empty()) {
    std::lock_guard g(fTravaSessoes);
    for (int32_t v : entregues) fSessoesVeiculo[v].insert(sessao.Id());
  }
  fDM.Log().TerminoProcedimento(false, stDebug);
  return r;
}

// ---- Queries ----

std::vector<std::shared_ptr<remoto::Sessao>> TOperacaoLoader::SessoesDoVeiculo(int32_t codigoVeiculo) {
  std::vector<std::shared_ptr<remoto::Sessao>> r;
  const std::string nome = fmt::format("CODIGOVEICULO_{}", codigoVeiculo);
  std::lock_guard g(fTravaSessoes);
  auto it = fSessoesVeiculo.find(codigoVeiculo);
  if (it == fSessoesVeiculo.end()) return r;
  for (auto s = it->second.begin(); s != it->second.end();) {
    auto sessao = fDM.ProcurarSessao(*s);
    if (!sessao) {  // gone: forgotten here too
      s = it->second.erase(s);
      continue;
    }
    const auto v = sessao->Valor(nome);
    if (!v.SemValor() && v.Booleano()) r.push_back(std::move(sessao));
    ++s;
  }
  if (it->second.empty()) fSessoesVeiculo.erase(it);
  return r;
}

std::optional<int32_t> TOperacaoLoader::EmpresaDoVeiculo(int32_t codigoVeiculo) {
  EsperarCarga();
  std::shared_lock g(fTrava);
  if (auto it = fEmpresaVeiculo.find(codigoVeiculo); it != fEmpresaVeiculo.end()) return it->second;
  return std::nullopt;
}

std::string TOperacaoLoader::RecusaComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& k, int nivel,
                                           const std::function<bool(int32_t)>& detem, bool conferirSerie) {
  EsperarCarga();
  const auto igual = [](const std::string& a, const std::string& b) {
    return plataforma::Aparar(a) == plataforma::Aparar(b);
  };
  std::shared_lock g(fTrava);
  // The peripheral servers reach a peripheral (a keypad, say) through the tunnel link of the unit
  // that carries its frames, so a command filed under the peripheral names that unit's serial: the
  // vehicle's entry of the unit (`CodigoAVL` of the command) with that serial.
  const auto serieDaUnidade = [&](int32_t veiculo) {
    if (k.CodigoAVL == k.CodigoDispositivo) return false;
    for (const auto& u : fVeiculos)
      if (u->Codigo == veiculo && u->CodigoAVL == k.CodigoAVL && igual(u->NumeroSerie, k.NumeroSerie)) return true;
    return false;
  };
  bool dispositivo = false, veiculo = false, identificadores = false;
  for (const auto& v : fVeiculos) {
    if (v->CodigoAVL != k.CodigoDispositivo) continue;
    dispositivo = true;
    if (!detem(v->Codigo)) continue;
    veiculo = true;
    const TVeiculoDispositivosOperacao* d = nullptr;
    if (v->ListaDispositivos)
      for (int32_t i = 0; i < v->ListaDispositivos->GetCount() && !d; ++i)
        if (auto* x = v->ListaDispositivos->GetItems(i); x && x->Codigo == k.CodigoDispositivo) d = x;
    if (!d || (conferirSerie && !igual(v->NumeroSerie, k.NumeroSerie) && !serieDaUnidade(v->Codigo))) continue;
    // A command for the unit itself names the unit's identifier; one for a peripheral the unit
    // serves (the keypad's macros, say) is filed under the unit and names the peripheral's device
    // type, one of the same technology, whose commands and rights then apply.
    const bool daUnidade = igual(d->Identificador, k.IdentificadorDispositivo);
    for (const auto& p : fVeiculosPorOperacao) {
      if (p->CodigoVeiculo != v->Codigo) continue;
      for (const auto& o : fOperacoes) {
        if (o->CodigoOperacao != p->CodigoOperacao) continue;
        // The command as the operation's technology lists it for the device type.
        bool doTipo = false;
        int32_t tipoAlvo = d->CodigoTipoDispositivo;
        for (const auto& t : fTecnologias) {
          if (t->Codigo != o->CodigoTecnologia || !t->ListaDispositivos) continue;
          for (int32_t i = 0; i < t->ListaDispositivos->GetCount() && !doTipo; ++i) {
            const auto* tipo = t->ListaDispositivos->GetItems(i);
            if (!tipo || !igual(tipo->IdentificadorTecnologia, k.IdentificadorTecnologia)) continue;
            const bool alvo = daUnidade ? tipo->Codigo == d->CodigoTipoDispositivo
                                        : tipo->Codigo != d->CodigoTipoDispositivo &&
                                              igual(tipo->Identificador, k.IdentificadorDispositivo);
            if (!alvo) continue;
            identificadores = true;
            for (int32_t c = 0; tipo->ListaComandos && c < tipo->ListaComandos->GetCount() && !doTipo; ++c) {
              const auto* cmd = tipo->ListaComandos->GetItems(c);
              doTipo = cmd && cmd->Codigo == k.CodigoComando && igual(cmd->Identificador, k.IdentificadorComando);
            }
            if (doTipo) tipoAlvo = tipo->Codigo;
          }
        }
        if (!doTipo || !o->ListaDeDispositivos) continue;
        // Which levels the operation lets use it.
        for (int32_t i = 0; i < o->ListaDeDispositivos->GetCount(); ++i) {
          const auto* tipo = o->ListaDeDispositivos->GetItems(i);
          if (!tipo || tipo->CodigoTipoDispositivo != tipoAlvo || !tipo->ListaCodigoComando) continue;
          for (int32_t c = 0; c < tipo->ListaCodigoComando->GetCount(); ++c) {
            const auto* cv = tipo->ListaCodigoComando->GetItems(c);
            if (cv && cv->CodigoComando == k.CodigoComando && cv->NivelAcesso >= nivel) return {};
          }
        }
      }
    }
  }
  if (!dispositivo) return "dispositivo inexistente ou não instalado";
  if (!veiculo) return "veículo não pertence à sessão";
  if (!identificadores) return "número de série ou identificadores não são do dispositivo";
  return "comando não permitido ao usuário neste veículo";
}

std::vector<int32_t> TOperacaoLoader::DispositivosDoVeiculo(int32_t codigoVeiculo) {
  EsperarCarga();
  std::shared_lock g(fTrava);
  if (auto it = fDispositivosVeiculo.find(codigoVeiculo); it != fDispositivosVeiculo.end()) return it->second;
  return {};
}

size_t TOperacaoLoader::QuantidadeVeiculos() const {
  std::shared_lock g(fTrava);
  return fVeiculos.size();
}

size_t TOperacaoLoader::QuantidadeVeiculosPorOperacao() const {
  std::shared_lock g(fTrava);
  return fVeiculosPorOperacao.size();
}

}  // namespace dbclient
