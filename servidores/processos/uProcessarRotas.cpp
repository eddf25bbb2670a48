#include "servidores/processos/uProcessarRotas.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"
#include "plataforma/base/texto.h"
#include "servidores/processos/uFuncoesServProcessos.h"

namespace processos {

using namespace plataforma::bd;

// No address request could be sent (no broker link yet, or the send was refused): the route is
// not saved with empty names; it is tried again later.
NORVALE_EXCECAO(EEnderecoIndisponivel, Exception);

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRaioTerra = 6378.137;
constexpr double kDeslocamentoPerpendicular = 0.00024254505;

double Rad(double g) { return g * kPi / 180.0; }
TPontoRota Meio(const TPontoRota& a, const TPontoRota& b) {
  TPontoRota m;
  m.Latitude = (a.Latitude + b.Latitude) / 2.0;
  m.Longitude = (a.Longitude + b.Longitude) / 2.0;
  return m;
}
}  // namespace

double distancia(const TPontoRota& a, const TPontoRota& b) {
  const double dLat = Rad(b.Latitude - a.Latitude), dLon = Rad(b.Longitude - a.Longitude);
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(Rad(a.Latitude)) * std::cos(Rad(b.Latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return kRaioTerra * 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

double distanciaTotal(const std::vector<TPontoRota>& pontos) {
  double t = 0;
  for (size_t i = 1; i < pontos.size(); ++i) t += distancia(pontos[i - 1], pontos[i]);
  return t;
}

double distanciaPonto(const std::vector<TPontoRota>& pontos, size_t n) {
  double t = 0;
  for (size_t i = 1; i <= n && i < pontos.size(); ++i) t += distancia(pontos[i - 1], pontos[i]);
  return t;
}

std::vector<TPontoRota> pontosPerpendiculares(const TPontoRota& a, const TPontoRota& b) {
  const double inclinacao = a.Latitude == b.Latitude ? 1.0 : (a.Longitude - b.Longitude) / (a.Latitude - b.Latitude);
  const double m = inclinacao == 0 ? 1.0 : -1.0 / inclinacao;
  const double t = std::atan(m);
  const double k = b.Longitude - m * b.Latitude;
  TPontoRota p1, p2;
  p1.Latitude = b.Latitude + std::cos(t) * kDeslocamentoPerpendicular;
  p2.Latitude = b.Latitude - std::cos(t) * kDeslocamentoPerpendicular;
  p1.Longitude = m * p1.Latitude + k;
  p2.Longitude = m * p2.Latitude + k;
  if (inclinacao > 0) return {p1, p2};
  return {p2, p1};
}

double anguloEntreRetas(const TPontoRota& p, const TPontoRota& q, const TPontoRota& r, const TPontoRota& s) {
  const double m1 = p.Latitude == q.Latitude ? 1.0 : (p.Longitude - q.Longitude) / (p.Latitude - q.Latitude);
  const double m2 = s.Latitude == r.Latitude ? -1.0 : (s.Longitude - r.Longitude) / (s.Latitude - r.Latitude);
  const double d = 1 + m1 * m2;
  if (d == 0) return 90.0;  // perpendicular lines
  return std::fabs(std::atan((m2 - m1) / d)) * 180.0 / kPi;
}

TPontoRota PontoRuaPrincipal(const std::vector<TPontoRota>& pontos) {
  if (pontos.empty()) throw Exception("Trecho sem pontos");
  if (pontos.size() == 1) return pontos[0];
  if (pontos.size() == 2) return Meio(pontos[0], pontos[1]);
  const double metade = distanciaTotal(pontos) * 0.5;
  for (size_t l = 1; l < pontos.size(); ++l) {
    if (distanciaPonto(pontos, l) >= metade) {
      TPontoRota p = Meio(pontos[l - 1], pontos[l]);
      if (distanciaPonto(pontos, l - 1) + distancia(pontos[l - 1], p) >= metade)
        p = Meio(p, pontos[l]);
      else
        p = Meio(p, pontos[l - 1]);
      return p;
    }
  }
  return pontos.back();
}

void DefinirTransversaisIniciais(std::vector<TTrechoRota>& trechos, size_t indice) {
  TTrechoRota& t = trechos[indice];
  TTrechoRota& p = trechos[indice - 1];
  if (t.Rua == p.Rua) {
    t.Inicio = p.Fim;
  } else if (t.Rua == p.Fim) {
    // The route turned into the previous segment's end cross street.
    if (!t.Rua.empty() && t.Rua != "SEM NOME") {
      t.Inicio = p.Rua;
    } else if (p.ListaPontos.size() >= 2 && t.ListaPontos.size() >= 2) {
      const auto& a = p.ListaPontos;
      const double angulo = anguloEntreRetas(a[a.size() - 2], a[a.size() - 1], t.ListaPontos[1], t.ListaPontos[0]);
      if (angulo >= 45.0) {
        t.Inicio = p.Rua;
      } else {
        t.Inicio.clear();
        p.Fim.clear();
      }
    }
  } else {
    t.Inicio = p.Fim;
  }
}

// ------------------------------------------------------------------------------------------------

TProcessarRotas::TProcessarRotas(TNorvaleLogger& log, TContextoProcessar contexto, THostRotas host)
    : TProcessar("TProcessarRotas", log, std::move(contexto)), host_(std::move(host)) {
  try {
    Iniciar();
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "Criar thread Rotas", false);
    throw;
  }
}

TProcessarRotas::~TProcessarRotas() {
  PararEAguardar();
  Log().Adicionar("* * * * * DESTROY", false, {}, stDebug);
}

void TProcessarRotas::AcordarThread() { Acordar(); }

void TProcessarRotas::Finalizar() {
  TProcessar::Finalizar();
  cvRetorno_.notify_all();
}

bool TProcessarRotas::ProcessarRespostaMapLink(const ServidorDataBase_Intf::TEndereco& endereco,
                                               const std::string& guid) {
  {
    std::lock_guard g(mRetorno_);
    if (!guidPendente_.empty() && guid == guidPendente_ && !fRetorno) {
      fRetorno.emplace();
      fRetorno->Assign(endereco);
      cvRetorno_.notify_all();
      return true;
    }
  }
  ++descartadas_;
  Log().Adicionar(fmt::format("Endereço descartado: nenhuma solicitação pendente com GUID [{}]", guid), false, {},
                  stError);
  return false;
}

void TProcessarRotas::PrepararComandos() {
  auto& t = Conexao().Transacao();
  qryRotas = std::make_unique<TComando>(
      t,
      "SELECT CODIGO, CODIGOSETOR, DATA_ATIVACAO FROM SETORES_ROTAS WHERE PROCESSADO = 'F' AND APAGADO = 'F' AND "
      "DATA_ATIVACAO <= :DATA ORDER BY DATA_ATIVACAO, CODIGO");
  qryRotasNaoProcessadas = std::make_unique<TComando>(
      t,
      "SELECT RT.CODIGO, RT.DESCRICAO, E.CODIGO AS CODIGOEMPRESA, E.DESCRICAO AS EMPRESA, E.MAPA_INICIAL "
      "FROM ROTAS_TEMP RT JOIN SETORES S ON S.CODIGO = RT.CODIGOSETOR "
      "JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR JOIN EMPRESAS E ON E.CODIGO = M.CODIGOEMPRESA "
      "WHERE RT.AGUARDANDO_PROCESSAMENTO = 'T' AND RT.APAGADO = 'F' AND RT.AGENDAMENTO_GEOCODE <= :DATAHORA "
      "ORDER BY RT.CODIGO");
  qryTrechosRotas = std::make_unique<TComando>(
      t,
      "SELECT CODIGO, TRANSVERSAL_INICIO, TRANSVERSAL_FIM, RUA, PT_INICIO, PT_FIM, SEQUENCIA, POSSUI_GEOCODE "
      "FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = :CODIGOROTA AND POSSUI_GEOCODE = 'F' ORDER BY SEQUENCIA");
  qryPontosTrechosRotas = std::make_unique<TComando>(
      t,
      "SELECT CODIGO, CODIGO_ROTA_TMP, LATITUDE, LONGITUDE, SEQUENCIA FROM ROTAS_PONTOS_TMP "
      "WHERE CODIGO_ROTA_TMP = :CODIGOROTA AND SEQUENCIA BETWEEN :PT_INICIO AND :PT_FIM ORDER BY SEQUENCIA");
  cmdAtualizarGeocode = std::make_unique<TComando>(
      t,
      "UPDATE ROTAS_TRECHOS_TMP SET RUA = :RUA, TRANSVERSAL_INICIO = :TRANSVERSAL_INICIO, "
      "TRANSVERSAL_FIM = :TRANSVERSAL_FIM, POSSUI_GEOCODE = 'T' WHERE CODIGO = :CODIGOTRECHO");
  cmdProcessarRota =
      std::make_unique<TComando>(t, "UPDATE ROTAS_TEMP SET PROCESSANDO_GEOCODE = 'T' WHERE CODIGO = :CODIGOROTA");
  cmdLiberarRota = std::make_unique<TComando>(
      t,
      "UPDATE ROTAS_TEMP SET PROCESSANDO_GEOCODE = 'F', AGENDAMENTO_GEOCODE = NULL, AGUARDANDO_PROCESSAMENTO = 'F' "
      "WHERE CODIGO = :CODIGOROTA");
  cmdAdiarRota = std::make_unique<TComando>(
      t, "UPDATE ROTAS_TEMP SET PROCESSANDO_GEOCODE = 'F', AGENDAMENTO_GEOCODE = :DATAHORA WHERE CODIGO = :CODIGOROTA");
  CmdAtivar = std::make_unique<TComando>(
      t, "UPDATE SETORES_ROTAS SET ATIVO = 'T', PROCESSADO = 'T' WHERE CODIGO = :CODIGOROTA AND DATA_ATIVACAO = :DATA");
  // Versions of a sector's route are rows of the same sector (each row has its own key).
  CmdDesativar = std::make_unique<TComando>(
      t,
      "UPDATE SETORES_ROTAS SET ATIVO = 'F' WHERE CODIGOSETOR = :CODIGOSETOR AND DATA_ATIVACAO < :DATA AND "
      "PROCESSADO = 'T' AND CODIGO <> :CODIGOROTA");
  Conexao().Commit();
}

void TProcessarRotas::AoPerderConexao() {
  for (auto* c : {&qryRotas, &qryRotasNaoProcessadas, &qryTrechosRotas, &qryPontosTrechosRotas, &cmdAtualizarGeocode,
                  &cmdProcessarRota, &cmdLiberarRota, &cmdAdiarRota, &CmdAtivar, &CmdDesativar})
    c->reset();
}

void TProcessarRotas::Ciclo() {
  const TDateTime agora = plataforma::Agora();
  std::string passo = "criarListaRotasAgendamento";
  try {
    std::optional<std::vector<TRota>> lista;
    if (!host_.FazerRequisicaoGeoCode() || host_.ComunicacaoPronta()) lista = criarListaRotasAgendamento(agora);
    if (lista) {
      TotalExecutando = 0;
      TotalEspera = static_cast<int>(lista->size());
      if (lista->empty()) {
        Log().Adicionar("TProcessarRotas.Execute - ListaRotasAgendamento vazia!", false, {}, stDebug);
      } else {
        passo = fmt::format("verificarGeocodeRotas - Count[{}]", lista->size());
        Log().Adicionar("TProcessarRotas.Execute - " + passo, false, {}, stDebug);
        verificarGeocodeRotas(*lista);
      }
    }
    passo = "verificarAtivacao";
    verificarAtivacao(agora);
    TotalExecutando = 0;
    TotalEspera = 0;
    Conexao().Commit();
  } catch (const std::exception& e) {
    TotalExecutando = 0;
    Log().AdicionarErroCritico(&e, "Executar thread. => " + passo, false);
    throw;
  }
}

std::optional<std::vector<TRota>> TProcessarRotas::criarListaRotasAgendamento(TDateTime agora) {
  std::vector<TRota> rotas;
  Conexao().Iniciar();
  auto& q = *qryRotasNaoProcessadas;
  q.LimparParametros();
  q.SetDateTime("DATAHORA", agora);
  q.Executar();
  Log().Adicionar("Buscando Rotas Não Processadas", false, {}, stDebug);
  while (q.Proximo()) {
    TRota r;
    r.Codigo = q.Campo("CODIGO").AsInt64();
    r.Descricao = q.Campo("DESCRICAO").AsString();
    r.CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
    r.Empresa = q.Campo("EMPRESA").AsString();
    r.Modo = q.Campo("MAPA_INICIAL").AsString();
    rotas.push_back(std::move(r));
  }
  if (rotas.empty()) {
    Conexao().Commit();
    return std::nullopt;
  }
  for (auto& r : rotas) {
    cmdProcessarRota->LimparParametros();
    cmdProcessarRota->SetInt64("CODIGOROTA", r.Codigo);
    cmdProcessarRota->Executar();
    Log().Adicionar(fmt::format("Setar Rota({}) - Em processamento", r.Codigo), false, {}, stDebug);
  }
  Conexao().CommitRetaining();
  for (auto& r : rotas) {
    if (Terminada()) break;
    Log().Adicionar(fmt::format("Rota ({}) - Criando Estruturas", r.Codigo), false, {}, stDebug);
    auto& qt = *qryTrechosRotas;
    qt.LimparParametros();
    qt.SetInt64("CODIGOROTA", r.Codigo);
    qt.Executar();
    while (qt.Proximo()) {
      TTrechoRota t;
      t.Codigo = qt.Campo("CODIGO").AsInt64();
      t.PT_Inicio = qt.Campo("PT_INICIO").AsInteger();
      t.PT_Fim = qt.Campo("PT_FIM").AsInteger();
      t.Sequencia = qt.Campo("SEQUENCIA").AsInteger();
      t.PossuiGeocode = qt.Campo("POSSUI_GEOCODE").AsString() == "T";
      r.ListaTrechos.push_back(std::move(t));
    }
    if (!r.ListaTrechos.empty() && r.ListaTrechos.front().PT_Inicio == 0) {
      Log().Adicionar(fmt::format("Pontos deverão ser incrementados - Rota ({})", r.Codigo), false, {}, stDebug);
      for (auto& t : r.ListaTrechos) {
        ++t.PT_Inicio;
        ++t.PT_Fim;
      }
    }
    for (auto& t : r.ListaTrechos) {
      auto& qp = *qryPontosTrechosRotas;
      qp.LimparParametros();
      qp.SetInt64("CODIGOROTA", r.Codigo);
      qp.SetInteger("PT_INICIO", t.PT_Inicio);
      qp.SetInteger("PT_FIM", t.PT_Fim);
      qp.Executar();
      while (qp.Proximo()) {
        TPontoRota p;
        p.Codigo = qp.Campo("CODIGO").AsInt64();
        p.Latitude = qp.Campo("LATITUDE").AsDouble() / 1000000.0;
        p.Longitude = qp.Campo("LONGITUDE").AsDouble() / 1000000.0;
        p.Sequencia = qp.Campo("SEQUENCIA").AsInteger();
        t.ListaPontos.push_back(p);
      }
    }
  }
  Conexao().Commit();
  return rotas;
}

std::string TProcessarRotas::BuscarEndereco(const TPontoRota& p, const char* descricao) {
  const std::string guid = plataforma::NovoGuid();
  {
    std::lock_guard g(mRetorno_);
    fRetorno.reset();
    guidPendente_ = guid;
  }
  Log().AdicionarFmt("Solicitando Endereço do Ponto %s [%2.6f, %2.6f]", false, stDebug, descricao, p.Latitude,
                     p.Longitude);
  if (host_.FazerRequisicaoGeoCode()) {
    try {
      if (host_.Buscar) {
        host_.Buscar(p.Latitude, p.Longitude, guid);
      } else {
        if (!CanalDefinido()) throw Exception("Sem conexão com o ActiveMQ");
        BuscarEnderecoObjetoDBC(p.Latitude, p.Longitude, guid);
      }
    } catch (const std::exception& e) {
      std::lock_guard g(mRetorno_);
      guidPendente_.clear();
      throw EEnderecoIndisponivel(std::string("BuscarEnderecoObjeto não enviado: ") + e.what());
    }
  } else {
    std::lock_guard g(mRetorno_);
    fRetorno.emplace();  // geocoding off: an empty address at once
  }
  std::unique_lock l(mRetorno_);
  cvRetorno_.wait_for(l, host_.PrazoResposta, [&] { return fRetorno.has_value() || Terminada(); });
  guidPendente_.clear();
  if (!fRetorno) throw Exception("Timeout de retorno excedido! [BuscarEnderecoObjeto]");
  Log().Adicionar("Atribuindo Endereço Retornado", false, {}, stDebug);
  std::string rua = plataforma::MaiusculasPt(fRetorno->Endereco);
  fRetorno.reset();
  return rua;
}

void TProcessarRotas::verificarGeocodeRotas(std::vector<TRota>& rotas) {
  const size_t n = rotas.size();
  for (size_t ir = 0; ir < n && !Terminada(); ++ir) {
    TRota& r = rotas[ir];
    Log().InicioProcedimento(fmt::sprintf("[%0.2d de %0.2d] Iniciar Geocode da Rota(%d)", static_cast<int>(ir),
                                          static_cast<int>(n) - 1, static_cast<int>(r.Codigo)),
                             false);
    TotalExecutando = 1;
    TotalEspera = static_cast<int>(n - ir - 1);
    auto& trechos = r.ListaTrechos;
    bool enviado = true;
    try {
      // Pass 1: the street each segment runs along.
      for (auto& t : trechos) {
        if (Terminada()) break;
        if (t.PossuiGeocode) continue;
        try {
          t.Rua = BuscarEndereco(PontoRuaPrincipal(t.ListaPontos), "Médio");
        } catch (const EEnderecoIndisponivel&) {
          throw;
        } catch (const std::exception& e) {
          Log().AdicionarErroCritico(&e, "Buscar endereço ruas principais => " + std::to_string(t.Codigo), false);
        }
      }
      // Pass 2: the cross street where each segment ends.
      for (auto& t : trechos) {
        if (Terminada()) break;
        if (t.PossuiGeocode || t.ListaPontos.size() < 2) continue;
        try {
          const auto& a = t.ListaPontos;
          for (const auto& p : pontosPerpendiculares(a[a.size() - 2], a[a.size() - 1])) {
            const std::string rua = BuscarEndereco(p, "Perpendicular");
            if (!rua.empty() && rua != t.Rua) {
              Log().Adicionar("Endereço Retornado", false, {}, stDebug);
              t.Fim = rua;
              break;
            }
          }
        } catch (const EEnderecoIndisponivel&) {
          throw;
        } catch (const std::exception& e) {
          Log().AdicionarErroCritico(&e, "Buscar endereço fim => " + std::to_string(t.Codigo), false);
        }
      }
      // Pass 3: the cross street where each segment starts.
      for (size_t i = 0; i < trechos.size() && !Terminada(); ++i) {
        TTrechoRota& t = trechos[i];
        if (t.PossuiGeocode) continue;
        try {
          if (t.Sequencia == 1) {
            if (t.ListaPontos.size() < 2) continue;
            for (const auto& p : pontosPerpendiculares(t.ListaPontos[1], t.ListaPontos[0])) {
              const std::string rua = BuscarEndereco(p, "Perpendicular");
              if (!rua.empty() && rua != t.Rua) {
                Log().Adicionar("Endereço Retornado", false, {}, stDebug);
                t.Inicio = rua;
                break;
              }
            }
          } else if (i == 0) {
            Log().Adicionar(fmt::format("Inicio do trecho incorreto. Sequencia = {}", t.Sequencia), false, {}, stDebug);
          } else {
            DefinirTransversaisIniciais(trechos, i);
          }
        } catch (const EEnderecoIndisponivel&) {
          throw;
        } catch (const std::exception& e) {
          Log().AdicionarErroCritico(&e, "Buscar endereço inicio => " + std::to_string(t.Codigo), false);
        }
      }
    } catch (const EEnderecoIndisponivel& e) {
      enviado = false;
      Log().AdicionarErroCritico(&e, "verificarGeocodeRotas => " + std::to_string(r.Codigo), false);
    }
    if (Terminada()) {
      Log().TerminoProcedimento(false);
      break;  // still marked as being processed: the next thread takes it again after its schedule
    }
    // Save. A route whose names could not be saved is not released: it is tried again later.
    const bool salvo = enviado && SalvarRota(r);
    if (!salvo) {
      try {
        Conexao().Iniciar();
        cmdAdiarRota->LimparParametros();
        cmdAdiarRota->SetInt64("CODIGOROTA", r.Codigo);
        cmdAdiarRota->SetDateTime("DATAHORA", plataforma::Agora() + host_.EsperaNovaTentativa.count() / 86400000.0);
        cmdAdiarRota->Executar();
        Conexao().Commit();
        Log().Adicionar(fmt::format("Rota ({}) - Não salva: nova tentativa agendada", r.Codigo), false, {}, stError);
      } catch (const std::exception& e) {
        ReverterTransacao(&Conexao());
        Log().AdicionarErroCritico(&e, "verificarGeocodeRotas.adiar a Rota => " + std::to_string(r.Codigo), false);
        if (ErroDeConexao(e)) throw;
      }
    }
    Log().TerminoProcedimento(false);
  }
}

bool TProcessarRotas::SalvarRota(const TRota& r) {
  try {
    Conexao().Iniciar();
    for (const auto& t : r.ListaTrechos) {
      cmdAtualizarGeocode->LimparParametros();
      cmdAtualizarGeocode->SetInt64("CODIGOTRECHO", t.Codigo);
      cmdAtualizarGeocode->SetString("RUA", t.Rua);
      cmdAtualizarGeocode->SetString("TRANSVERSAL_INICIO", t.Inicio);
      cmdAtualizarGeocode->SetString("TRANSVERSAL_FIM", t.Fim);
      cmdAtualizarGeocode->Executar();
    }
    cmdLiberarRota->LimparParametros();
    cmdLiberarRota->SetInt64("CODIGOROTA", r.Codigo);
    cmdLiberarRota->Executar();
    Conexao().Commit();
    Log().Adicionar(fmt::format("Dados da Rota ({}) - Salvos com sucesso", r.Codigo), false, {}, stDebug);
    Log().Adicionar(fmt::format("Rota ({}) - Liberada com sucesso", r.Codigo), false, {}, stDebug);
    return true;
  } catch (const std::exception& e) {
    ReverterTransacao(&Conexao());
    Log().AdicionarErroCritico(&e, "Salvar dados da Rota => " + std::to_string(r.Codigo), false);
    if (ErroDeConexao(e)) throw;
    return false;
  }
}

void TProcessarRotas::verificarAtivacao(TDateTime agora) {
  Conexao().Iniciar();
  std::vector<TRota> rotas;
  qryRotas->LimparParametros();
  qryRotas->SetDateTime("DATA", agora);
  qryRotas->Executar();
  while (qryRotas->Proximo()) {
    TRota r;
    r.Codigo = qryRotas->Campo("CODIGO").AsInt64();
    r.CodigoSetor = qryRotas->Campo("CODIGOSETOR").AsInteger();
    r.DataAtivacao = qryRotas->Campo("DATA_ATIVACAO").AsDateTime();
    rotas.push_back(r);
  }
  Log().Adicionar(fmt::format("Ativando Rotas a partir de {}", plataforma::FormatarDataHora("dd/mm/yy", agora)), false,
                  {}, stDebug);
  for (const auto& r : rotas) {
    Log().Adicionar(fmt::format("Ativar Rota {} Data => {}", r.Codigo,
                                plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", r.DataAtivacao)),
                    false, {}, stDebug);
    CmdDesativar->LimparParametros();
    CmdDesativar->SetInteger("CODIGOSETOR", r.CodigoSetor);
    CmdDesativar->SetDateTime("DATA", r.DataAtivacao);
    CmdDesativar->SetInt64("CODIGOROTA", r.Codigo);
    CmdDesativar->Executar();
    CmdAtivar->LimparParametros();
    CmdAtivar->SetInt64("CODIGOROTA", r.Codigo);
    CmdAtivar->SetDateTime("DATA", r.DataAtivacao);
    CmdAtivar->Executar();
  }
  Conexao().Commit();
}

}  // namespace processos
