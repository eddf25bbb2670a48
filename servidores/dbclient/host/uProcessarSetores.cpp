#include "servidores/dbclient/host/uProcessarSetores.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/GUIDUtils.h"
#include "servidores/dbclient/host/uEventosSetor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace ServidorDataBase_Intf;

namespace {
constexpr uint64_t kUmaHoraMs = 3600000;

const char* Booleano(bool v) { return v ? "true" : "false"; }

template <class T>
std::unique_ptr<T> Copia(const T& o) {
  auto c = std::make_unique<T>();
  c->Assign(o);
  return c;
}

// The same execution for the client lists: vehicle and control.
bool MesmaExecucao(const TSetor& a, const TSetor& b) {
  return a.GetVeiculo().Codigo == b.GetVeiculo().Codigo && a.Controle == b.Controle;
}
}  // namespace

bool NumeroSerieSeguro(const std::string& numeroSerie) {
  if (numeroSerie.empty() || numeroSerie == "." || numeroSerie.find("..") != std::string::npos) return false;
  for (unsigned char c : numeroSerie)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || c == ':') return false;
  return true;
}

std::string PeriodoDoHorario(TDateTime dataHora) {
  // Compared in whole milliseconds: 04:00 and 17:00 sharp must not fall to the other side by a
  // rounding of the day fraction.
  const long long ms = std::llround((dataHora - std::floor(dataHora)) * 86400000.0);
  constexpr long long kQuatro = 4LL * 3600000, kDezessete = 17LL * 3600000;
  return (ms < kQuatro || ms > kDezessete) ? "N" : "D";
}

std::string TurnoDoHorario(TDateTime dataHora) { return PeriodoDoHorario(dataHora) == "D" ? "DIURNO" : "NOTURNO"; }

TProcessarSetores::TProcessarSetores(TdmPrincipal& dm) : TProcessarSetores(dm, TOpcoes{}) {}

TProcessarSetores::TProcessarSetores(TdmPrincipal& dm, TOpcoes opcoes) : TProcessar(dm, true), fOpcoes(opcoes) {
  RecarregarInformado = false;
  UltimaRecomposicao = plataforma::ContadorMs();
  PrimeiraExecucao = true;
  if (fOpcoes.PortaIntegrador != 0) {
    remoto::ConfigCanal cc;
    cc.Host = "127.0.0.1";
    cc.Porta = fOpcoes.PortaIntegrador;
    cc.TempoLimite = fOpcoes.TempoLimiteIntegrador;
    cc.TempoConexao = std::chrono::milliseconds(2000);
    cc.ReconexaoAutomatica = false;
    fCanalIntegrador = std::make_unique<remoto::Canal>(cc);
  }
  Iniciar();
}

TProcessarSetores::~TProcessarSetores() {
  DM().LogSetores().Adicionar("Finalizar", false, {}, stDebug);
  Parar();
}

// ---- Connection -------------------------------------------------------------------------------

bool TProcessarSetores::ObterConexao() {
  if (Conexao) return true;
  auto* pool = DM().Pool();
  if (!pool) return false;
  try {
    Conexao = pool->Obter();
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ObterConexao", false);
  }
  return static_cast<bool>(Conexao);
}

void TProcessarSetores::DescartarConexao(const std::exception* causa) {
  if (!Conexao) return;
  if (causa)
    Conexao.Perdida(*causa);
  else
    Conexao.Devolver();
  Conexao = {};
}

TTransacao& TProcessarSetores::Transacao() {
  if (!Conexao) throw EBancoDados("TProcessarSetores: sem conexão com o banco de dados");
  return Conexao.Transacao();
}

void TProcessarSetores::Commit() {
  if (Conexao) Conexao.Commit();
}

void TProcessarSetores::Rollback() noexcept {
  if (!Conexao) return;
  try {
    auto& t = Conexao.Transacao();
    if (t.Ativa()) t.Rollback();
  } catch (const std::exception& e) {
    // A rollback that fails leaves nothing to undo on a connection that is going: drop it.
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.Rollback", false);
    DescartarConexao(&e);
  }
}

// ---- Unit logs --------------------------------------------------------------------------------

TNorvaleLogger& TProcessarSetores::LogDispositivo(const std::string& numeroSerie) {
  const std::string serie = plataforma::Aparar(numeroSerie);
  if (serie.empty()) return DM().LogSetores();
  std::lock_guard g(SecaoLogs);
  if (!NumeroSerieSeguro(serie)) {
    // A name from outside never picks a folder: such a unit writes to the sector log.
    if (fSeriesRecusadas.emplace(serie, true).second)
      DM().LogSetores().Adicionar(
          fmt::format("TProcessarSetores.LogDispositivo: número de série recusado [{}]", plataforma::Aparar(serie)),
          false, {}, stError);
    return DM().LogSetores();
  }
  auto it = ListaLogs.find(serie);
  if (it == ListaLogs.end()) {
    std::string passo;
    auto l = CriarLogger("Logs/DBClient/ProcessarSetor/" + serie + "/", "TProcessarSetores_", passo);
    l->SetMaximoDias(60);
    it = ListaLogs.emplace(serie, std::move(l)).first;
  }
  it->second->SetLogLevel(DM().LogSetores().LogLevel());
  return *it->second;
}

std::string TProcessarSetores::TextoSetor(const TSetor& s, bool sinalizar) const {
  const auto& v = s.GetVeiculo();
  return fmt::format(
      "Setor {{ Código[{}] Apelido[{}] Descricao[{}] Controle[{}]) }} - Veículo {{ Código[{}}} NumeroSerie[{}] "
      "Identificador [{}] DataHora [{}] }} - Status {{ Código [{}] Descrição [{}] }} - StatusAbertura[{}] -> "
      "Sinalizar[{}]",
      s.Codigo, s.Apelido, s.Descricao, s.Controle, v.Codigo, v.NumeroSerie, v.Identificador,
      plataforma::FormatarDataHora("dd:mm hh:nn:ss", v.DataHora), s.GetStatus().Codigo, s.GetStatus().Descricao,
      s.StatusAbertura, Booleano(sinalizar));
}

// ---- Queue operations -------------------------------------------------------------------------

void TProcessarSetores::AdicionarSetoresProcessar(const TListaSetores& lista) {
  try {
    std::lock_guard g(fSecao);
    DM().LogSetores().Adicionar(fmt::format("AdicionarSetoresProcessar({})", lista.GetCount()), false, {}, stDebug);
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (auto* s = lista[i]) ListaSetoresProcessar.push_back(Copia(*s));
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.AdicionarSetoresProcessar", false);
  }
  Acordar();
}

void TProcessarSetores::AdicionarMsgTratada(const std::string& id) {
  try {
    std::lock_guard g(fSecao);
    DM().LogSetores().Adicionar("AdicionarMsgTratada", false, {}, stDebug);
    ListaMsgTratadas.push_back(id);
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.AdicionarMsgTratada", false);
  }
  Acordar();
}

void TProcessarSetores::AtualizarCumprimentoSetores(const TSetorCumprimentoPacman& item) {
  try {
    std::lock_guard g(fSecao);
    DM().LogSetores().Adicionar("AtualizarCumprimentoSetores", false, {}, stDebug);
    ListaCumprimentoSetores.push_back(Copia(item));
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.AtualizarCumprimentoSetores", false);
  }
  Acordar();
}

void TProcessarSetores::AtualizarParciaisSetores(const TParciais& item) {
  try {
    std::lock_guard g(fSecao);
    DM().LogSetores().Adicionar("AtualizarParciaisSetores", false, {}, stDebug);
    ListaParciais.push_back(Copia(item));
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.AtualizarParciaisSetores", false);
  }
  Acordar();
}

void TProcessarSetores::IniciarSetor(const TSetor& setor, int32_t /*empresa*/, bool sinalizar) {
  if (!sinalizar) return;
  try {
    std::lock_guard g(fSecao);
    ListaSetoresIniciar.push_back(Copia(setor));
    LogDispositivo(setor.GetVeiculo().NumeroSerie)
        .Adicionar("AMQ - Adicionando Lista \"AdicionarSetor\" - " + TextoSetor(setor, sinalizar), false, {}, stDebug);
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.IniciarSetor", false);
  }
  Acordar();
}

void TProcessarSetores::AbrirSetor(const TSetor& setor, bool sinalizar) {
  std::lock_guard g(fSecao);
  LogDispositivo(setor.GetVeiculo().NumeroSerie)
      .Adicionar("AMQ - Adicionando Lista \"AbrirSetores\" - " + TextoSetor(setor, sinalizar), false, {}, stDebug);
  ListaSetoresAbertos.push_back(Copia(setor));
}

void TProcessarSetores::AtualizarSetor(const TSetor& setor, bool sinalizar) {
  try {
    std::lock_guard g(fSecao);
    auto& log = LogDispositivo(setor.GetVeiculo().NumeroSerie);
    std::erase_if(ListaSetoresAtualizar, [&](const std::unique_ptr<TSetor>& s) {
      if (!MesmaExecucao(*s, setor) || !(s->GetVeiculo().DataHora < setor.GetVeiculo().DataHora)) return false;
      log.Adicionar("AMQ - Removendo Lista \"AtualizarStatusSetor\" - " + TextoSetor(*s, sinalizar), false, {},
                    stDebug);
      return true;
    });
    if (sinalizar) {
      auto c = Copia(setor);
      c->GUID = GerarGUID22();
      log.Adicionar("AMQ - Adicionando Lista \"AtualizarStatusSetor\" - " + TextoSetor(*c, sinalizar), false, {},
                    stDebug);
      ListaSetoresAtualizar.push_back(std::move(c));
    }
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.AtualizarSetor", false);
  }
  if (sinalizar) Acordar();
}

void TProcessarSetores::FinalizarSetor(const TSetor& setor, bool sinalizar) {
  try {
    std::lock_guard g(fSecao);
    auto& log = LogDispositivo(setor.GetVeiculo().NumeroSerie);
    log.Adicionar(fmt::format("FinalizarSetor(Setor(Codigo[{}], Apelido[{}], Descricao[{}], Controle[{}]), "
                              "Sinalizar({}))",
                              setor.Codigo, setor.Apelido, setor.Descricao, setor.Controle, Booleano(sinalizar)),
                  false, {}, stDebug);
    auto remover = [&](std::vector<std::unique_ptr<TSetor>>& lista, const char* nome) {
      std::erase_if(lista, [&](const std::unique_ptr<TSetor>& s) {
        if (!MesmaExecucao(*s, setor)) return false;
        log.Adicionar(fmt::format("AMQ - Removendo Lista \"{}\" - {}", nome, TextoSetor(*s, sinalizar)), false, {},
                      stDebug);
        return true;
      });
    };
    remover(ListaSetoresIniciar, "AdicionarSetor");
    remover(ListaSetoresAtualizar, "AtualizarStatusSetor");
    if (sinalizar) {
      ListaSetoresFinalizar.push_back(Copia(setor));
      log.Adicionar("AMQ - Adicionando Lista \"RemoverSetor\" - " + TextoSetor(setor, sinalizar), false, {}, stDebug);
    }
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.FinalizarSetor", false);
  }
  if (sinalizar) Acordar();
}

std::vector<size_t> TProcessarSetores::TamanhoFilas() {
  std::lock_guard g(fSecao);
  return {ListaSetoresIniciar.size(),   ListaCumprimentoSetores.size(), ListaParciais.size(),
          ListaSetoresAtualizar.size(), ListaSetoresFinalizar.size(),   ListaSetoresAbertos.size(),
          ListaMsgTratadas.size(),      ListaSetoresProcessar.size()};
}

// ---- Active sectors of a company ---------------------------------------------------------------

std::unique_ptr<TListaSetores> TProcessarSetores::GetSetoresAtivosPorEmpresa(int32_t empresa) {
  auto lista = std::make_unique<TListaSetores>();
  std::lock_guard g(fSecao);
  auto& log = DM().LogSetores();
  log.InicioProcedimento(fmt::format("GetSetoresAtivosPorEmpresa({})", empresa), false);
  try {
    if (!ObterConexao()) throw EBancoDados("Conexão não disponível");
    plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresAtivos_ListaPorEmpresa);
    q.SetInteger("CODIGOEMPRESA", empresa);
    q.Executar();
    while (q.Proximo()) {
      auto& s = lista->Add();
      s.Codigo = q.Campo("CODIGOSETOR").AsInteger();
      s.Controle = q.Campo("CONTROLE").AsString();
      s.DataHoraUltimoEvento = q.Campo("ULTIMO_EVENTO").AsDateTime();
      s.Apelido = q.Campo("APELIDO_SETOR").AsString();
      s.Descricao = q.Campo("SETOR").AsString();
      s.MacroSetor = q.Campo("MACROSETOR").AsString();
      s.Operacao = q.Campo("OPERACAO").AsString();
      s.CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
      s.CodigoTipo = q.Campo("CODIGOTIPO").AsInteger();
      s.Tipo = q.Campo("TIPO").AsString();
      auto& st = s.GetStatus();
      st.Codigo = q.Campo("CODIGOSTATUS").AsInteger();
      st.Descricao = q.Campo("STATUS").AsString();
      st.Cor = q.Campo("COR").AsInteger();
      st.VerificaPeriodicoFora = q.Campo("VERIFICA_PERIODICO_FORA").AsString() == "T";
      st.CorPeriodicoFora = std::atoi(q.Campo("COR_PERIODICO_FORA").AsString().c_str());
      st.VerificaPeriodicoDentro = q.Campo("VERIFICA_PERIODICO_DENTRO").AsString() == "T";
      st.CorPeriodicoDentro = std::atoi(q.Campo("COR_PERIODICO_DENTRO").AsString().c_str());
      auto& v = s.GetVeiculo();
      v.Codigo = q.Campo("CODIGOVEICULO").AsInteger();
      v.Identificador = q.Campo("ID_VEICULO").AsString();
      v.Placa = q.Campo("PLACA_VEICULO").AsString();
      v.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
      v.Latitude = q.Campo("LATITUDE").AsInteger() / 1000000.0;
      v.Longitude = q.Campo("LONGITUDE").AsInteger() / 1000000.0;
      v.DataHora = q.Campo("DATAHORA").AsDateTime();
      v.Velocidade = q.Campo("VELOCIDADE").AsInteger();
      v.Logradouro = q.Campo("LOGRADOURO").AsString();
      v.Ignicao = q.Campo("STATUS_IGNICAO").AsString() == "L";
    }
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "GetSetoresAtivos", false);
    Rollback();
    lista = std::make_unique<TListaSetores>();
  }
  log.TerminoProcedimento(false);
  return lista;
}

// ---- Cycle ------------------------------------------------------------------------------------

bool TProcessarSetores::IntegradorConectado() {
  if (!fCanalIntegrador) return false;
  if (fCanalIntegrador->Conectado()) {
    fIntegradorNoAr = true;
    return true;
  }
  const uint64_t agora = plataforma::ContadorMs();
  if (fUltimaTentativaIntegrador != 0 &&
      agora - fUltimaTentativaIntegrador < static_cast<uint64_t>(fOpcoes.ReconexaoIntegrador.count()))
    return false;
  fUltimaTentativaIntegrador = agora;
  try {
    fCanalIntegrador->Conectar();
    if (!fIntegradorNoAr || fIntegradorAvisado)
      DM().LogSetores().Adicionar("IntegradorVarrel conectado", false, {}, stError);
    fIntegradorNoAr = true;
    fIntegradorAvisado = false;
    return true;
  } catch (const std::exception& e) {
    fIntegradorNoAr = false;
    // One line per outage: the hourly recomposition from the buffer stands in meanwhile.
    if (!fIntegradorAvisado) {
      fIntegradorAvisado = true;
      DM().LogSetores().AdicionarErroCritico(&e, "ProcessarSetor.Falha na comunicação com o IntegradorVarrel", false);
    }
    return false;
  }
}

void TProcessarSetores::VerificarNovaExportacao(bool porSessao) {
  bool nova = false;
  try {
    IntegradorVarrel_Intf::TServicoIntegrador_Proxy p(*fCanalIntegrador);
    nova = p.TemNovaExportacao();
  } catch (const std::exception& e) {
    if (!fIntegradorAvisado) {
      fIntegradorAvisado = true;
      DM().LogSetores().AdicionarErroCritico(&e, "ProcessarSetor.Falha na comunicação com o IntegradorVarrel", false);
    }
    fCanalIntegrador->Desconectar();
    fIntegradorNoAr = false;
    return;
  }
  if (!nova) return;
  RecomporSetores();
  auto& log = DM().LogSetores();
  log.InicioProcedimento(porSessao ? "ProcessarSetor.Notificando Nova Exportação" : "Notificando Nova Exportação",
                         false);
  for (size_t i = 0; i < ListaSessao().size(); ++i) {
    try {
      auto s = RetornarSessao(i);
      if (!s || !SessaoValida(s.get())) continue;
      if (auto w = PrepararEventos(*s)) w->AoReceberNovaExportacao(s->Id());
    } catch (const std::exception& e) {
      if (!porSessao) {
        log.TerminoProcedimento(false);
        throw;
      }
      log.AdicionarErroCritico(&e, "ProcessarSetor.Falha ao NotificarNovaExportacao", false);
    }
  }
  log.TerminoProcedimento(false);
}

void TProcessarSetores::ProcessarTimeOut() {
  if (!ObterConexao()) {
    DM().LogSetores().Adicionar("ProcessarSetor.ProcessarTimeOut.Conexão não re-inicializada", false, {}, stError);
    return;
  }
  std::lock_guard g(fSecao);
  if (ListaSetoresProcessar.empty()) CarregarBufferSetores();
  if (IntegradorConectado()) {
    VerificarNovaExportacao(true);
  } else if (plataforma::ContadorMs() - UltimaRecomposicao > kUmaHoraMs) {
    RecomporSetores();
    FinalizarSetoresInativos();
    UltimaRecomposicao = plataforma::ContadorMs();
  }
  VerificarForaGaragem();
}

void TProcessarSetores::InformarRecarregarSetores() {
  if (RecarregarInformado || !DM().Gerente().GerenciamentoIniciado()) return;
  DM().LogSetores().Adicionar("ActiveMQ: Enviando \"RecarregarSetores\"", false, {}, stDebug);
  DM().Gerente().Canal().SolicitarInformacao("", kDestinoBridgeSetores, "RecarregarSetores", std::string());
  RecarregarInformado = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TProcessarSetores::Processar() {
  std::string passo = "Iniciar Conexão";
  try {
    ObterConexao();
    if (PrimeiraExecucao) {
      std::lock_guard g(fSecao);
      DM().LogSetores().Adicionar("Inicializando TProcessarSetores.Processar", false, {}, stDebug);
      if (Conexao) {
        CarregarBufferSetores();
        FinalizarSetoresInativos();
        RecomporSetores();
      }
      PrimeiraExecucao = false;
      return;
    }
    passo = "InformarRecarregarSetores";
    InformarRecarregarSetores();
    passo = "Verificando NovaExportacao";
    {
      std::lock_guard g(fSecao);
      if (IntegradorConectado()) {
        passo = "TemNovaExportacao";
        VerificarNovaExportacao(false);
      } else {
        passo = "Processar.IntegradorVarrel sem comunicação";
        if (plataforma::ContadorMs() - UltimaRecomposicao > kUmaHoraMs) {
          RecomporSetores();
          UltimaRecomposicao = plataforma::ContadorMs();
        }
      }
    }
    passo = "Processamento de Setore";
    TListaSetores copia;
    {
      std::lock_guard g(fSecao);
      for (auto& s : ListaSetoresProcessar) copia.Add(std::move(s));
      ListaSetoresProcessar.clear();
    }
    if (copia.GetCount() > 0) ProcessarListaSetores(copia);
    passo = "Carregar Buffer";
    if (!Terminado()) {
      std::lock_guard g(fSecao);
      if (ListaSetoresProcessar.empty() && Conexao) CarregarBufferSetores();
    }
    passo = "Enviar Listas";
    Difundir();
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.Processar." + passo, false);
    Rollback();
    if (dynamic_cast<const EBancoDados*>(&e)) DescartarConexao(&e);
  }
}

// ---- Broadcasts -------------------------------------------------------------------------------

std::optional<int32_t> TProcessarSetores::EmpresaDoVeiculo(int32_t veiculo,
                                                           std::map<int32_t, std::optional<int32_t>>& cache) {
  if (auto it = cache.find(veiculo); it != cache.end()) return it->second;
  std::optional<int32_t> r;
  if (fOpcoes.EmpresaVeiculo) {
    r = fOpcoes.EmpresaVeiculo(veiculo);
  } else if (Conexao) {
    plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_IdentificarEmpresa);
    q.SetInteger("CODIGO", veiculo);
    q.Executar();
    if (q.Proximo() && !q.Campo(0u).IsNull()) r = q.Campo(0u).AsInteger();
    Commit();
  }
  cache[veiculo] = r;
  return r;
}

bool TProcessarSetores::EnviarBridge(const std::string& funcao, const contrato::TROComplexType& lista,
                                     bool comVerificacao) {
  auto& log = DM().LogSetores();
  if (comVerificacao) log.Adicionar("ActiveMQ: Verificando para enviar \"" + funcao + "\"", false, {}, stDebug);
  if (!DM().Gerente().GerenciamentoIniciado()) {
    // The consumer is told to reload once the broker is back.
    RecarregarInformado = false;
    log.Adicionar("ActiveMQ: Gerenciamento não iniciado", false, {}, stDebug);
    return false;
  }
  log.Adicionar(comVerificacao ? "ActiveMQ: Enviando \"" + funcao + "\"" : "ActiveMQ: Enviar \"AbrirSetor\"", false, {},
                stDebug);
  try {
    DM().Gerente().Canal().SolicitarInformacao("", kDestinoBridgeSetores, funcao, lista);
  } catch (const std::exception& e) {
    RecarregarInformado = false;
    log.AdicionarErroCritico(&e, "TProcessarSetores.EnviarBridge." + funcao, false);
    return false;
  }
  return true;
}

void TProcessarSetores::Difundir() {
  // The lists leave the lock as a whole; a failed send puts them back in front of what came since.
  struct TSnapshot {
    std::vector<std::unique_ptr<TSetor>> Iniciar, Atualizar, Finalizar, Abertos;
    std::vector<std::unique_ptr<TParciais>> Parciais;
    std::vector<std::unique_ptr<TSetorCumprimentoPacman>> Cumprimento;
    std::vector<std::string> Msgs;
  } f;
  // Who may see each item: (company, vehicles).
  using TAlvo = TAlvoDifusao;
  std::vector<TAlvo> alvosIniciar, alvosAtualizar, alvosFinalizar, alvosAbertos, alvosParciais, alvosCumprimento,
      alvosMsgs;
  {
    std::lock_guard g(fSecao);
    f.Iniciar.swap(ListaSetoresIniciar);
    f.Atualizar.swap(ListaSetoresAtualizar);
    f.Finalizar.swap(ListaSetoresFinalizar);
    f.Abertos.swap(ListaSetoresAbertos);
    f.Parciais.swap(ListaParciais);
    f.Cumprimento.swap(ListaCumprimentoSetores);
    f.Msgs.swap(ListaMsgTratadas);
    try {
      std::map<int32_t, std::optional<int32_t>> empresas;
      auto alvosSetores = [&](const std::vector<std::unique_ptr<TSetor>>& l, std::vector<TAlvo>& a) {
        for (auto& s : l) {
          const int32_t v = s->GetVeiculo().Codigo;
          a.push_back({EmpresaDoVeiculo(v, empresas), {v}});
        }
      };
      alvosSetores(f.Iniciar, alvosIniciar);
      alvosSetores(f.Atualizar, alvosAtualizar);
      alvosSetores(f.Finalizar, alvosFinalizar);
      alvosSetores(f.Abertos, alvosAbertos);
      // Fulfilment and partials name a sector: its company's sessions holding a vehicle running it.
      auto alvoSetor = [&](int32_t codigoSetor) {
        TAlvo a;
        if (!Conexao) return a;
        plataforma::bd::TComando q(Transacao(), sqlsetor::Setor_EmpresaEVeiculosAtivos);
        q.SetInteger("CODIGOSETOR", codigoSetor);
        q.Executar();
        while (q.Proximo()) {
          if (!q.Campo("CODIGOEMPRESA").IsNull()) a.Empresa = q.Campo("CODIGOEMPRESA").AsInteger();
          if (!q.Campo("CODIGOVEICULO").IsNull()) a.Veiculos.push_back(q.Campo("CODIGOVEICULO").AsInteger());
        }
        return a;
      };
      for (size_t k = 0; k < f.Atualizar.size(); ++k) {
        const std::string& guid = f.Atualizar[k]->GUID;
        if (guid.empty()) continue;
        if (fAlvosMsg.insert_or_assign(guid, alvosAtualizar[k]).second) fOrdemAlvosMsg.push_back(guid);
        while (fOrdemAlvosMsg.size() > kMaxAlvosMsg) {
          fAlvosMsg.erase(fOrdemAlvosMsg.front());
          fOrdemAlvosMsg.pop_front();
        }
      }
      for (auto& m : f.Msgs) {
        auto it = fAlvosMsg.find(m);
        if (it == fAlvosMsg.end())
          DM().LogSetores().Adicionar(fmt::format("Mensagem tratada [{}] sem setor conhecido: não enviada", m), false,
                                      {}, stWarning);
        alvosMsgs.push_back(it == fAlvosMsg.end() ? TAlvo{} : it->second);
      }
      for (auto& p : f.Parciais) alvosParciais.push_back(alvoSetor(p->CodigoSetor));
      for (auto& c : f.Cumprimento) alvosCumprimento.push_back(alvoSetor(c->CodigoSetor));
      Commit();
    } catch (...) {
      Rollback();
      auto devolver = [](auto& destino, auto& origem) {
        for (auto& x : destino) origem.push_back(std::move(x));
        destino.swap(origem);
      };
      devolver(ListaSetoresIniciar, f.Iniciar);
      devolver(ListaSetoresAtualizar, f.Atualizar);
      devolver(ListaSetoresFinalizar, f.Finalizar);
      devolver(ListaSetoresAbertos, f.Abertos);
      devolver(ListaParciais, f.Parciais);
      devolver(ListaCumprimentoSetores, f.Cumprimento);
      devolver(ListaMsgTratadas, f.Msgs);
      throw;
    }
  }

  // The sessions valid for events, with their company, resolved once for the whole broadcast.
  struct TSessaoAlvo {
    std::shared_ptr<remoto::Sessao> Sessao;
    int32_t Empresa;
  };
  std::vector<TSessaoAlvo> sessoes;
  for (size_t i = 0; i < ListaSessao().size(); ++i) {
    auto s = RetornarSessao(i);
    if (!s || !SessaoValida(s.get())) continue;
    sessoes.push_back({s, LerSessaoInteiro(s.get(), "CODIGOEMPRESA", -1)});
  }
  auto permite = [&](const TSessaoAlvo& s, const TAlvo& a) {
    if (!a.Empresa || *a.Empresa != s.Empresa) return false;
    for (int32_t v : a.Veiculos)
      if (LerSessaoBooleano(s.Sessao.get(), "CODIGOVEICULO_" + std::to_string(v), false)) return true;
    return false;
  };

  auto& log = DM().LogSetores();
  size_t etapa = 0;
  try {
    // Each stage: the bridge message (when it has one), then the event to each entitled session
    // with the items it may see.
    auto estagio = [&](auto& itens, const std::vector<TAlvo>& alvos, auto novaLista, const char* funcao,
                       const char* titulo, auto enviar, bool abertos) {
      if (itens.empty()) return;
      auto todos = novaLista();
      for (auto& x : itens) todos->Add().Assign(*x);
      if (abertos) log.InicioProcedimento(fmt::format("{}{})", titulo, itens.size()), false);
      if (funcao) EnviarBridge(funcao, *todos, !abertos);
      if (!abertos) log.InicioProcedimento(fmt::format("{}{})", titulo, itens.size()), false);
      for (auto& s : sessoes) {
        auto parte = novaLista();
        for (size_t k = 0; k < itens.size(); ++k)
          if (permite(s, alvos[k])) parte->Add().Assign(*itens[k]);
        if (parte->GetCount() == 0) continue;
        if (auto w = PrepararEventos(*s.Sessao)) enviar(*w, s.Sessao->Id(), parte.get());
      }
      log.TerminoProcedimento(false);
      itens.clear();
    };
    using W = ServidorDataBase_Intf::TEventosRastreamento_Writer;
    auto listaSetores = [] { return std::make_unique<TListaSetores>(); };
    estagio(
        f.Iniciar, alvosIniciar, listaSetores, "AdicionarSetor", "Enviando Setores Iniciar (",
        [](W& w, const std::string& id, TListaSetores* l) { w.AoIniciarSetor(id, l); }, false);
    etapa = 1;
    estagio(
        f.Cumprimento, alvosCumprimento, [] { return std::make_unique<TListaSetoresCumprimentoPacman>(); },
        "AtualizarCumprimento", "Enviando Cumprimento Setores (",
        [](W& w, const std::string& id, TListaSetoresCumprimentoPacman* l) { w.AoAtualizarCumprimentoSetores(id, l); },
        false);
    etapa = 2;
    estagio(
        f.Parciais, alvosParciais, [] { return std::make_unique<TListaParciais>(); }, nullptr,
        "Enviando Parciais Setores (",
        [&log](W& w, const std::string& id, TListaParciais* l) {
          log.Adicionar("EnviandoSessao", false, {}, stDebug);
          w.AoAtualizarParciaisSetores(id, l);
        },
        false);
    etapa = 3;
    estagio(
        f.Atualizar, alvosAtualizar, listaSetores, "AtualizarStatusSetor", "Enviando Setores Atualizar (",
        [](W& w, const std::string& id, TListaSetores* l) { w.AoAtualizarSetor(id, l); }, false);
    etapa = 4;
    estagio(
        f.Finalizar, alvosFinalizar, listaSetores, "RemoverSetor", "Enviando Setores Finalizar (",
        [](W& w, const std::string& id, TListaSetores* l) { w.AoFinalizarSetor(id, l); }, false);
    etapa = 5;
    estagio(
        f.Abertos, alvosAbertos, listaSetores, "AbrirSetores", "Enviando Setores Abertos (",
        [](W& w, const std::string& id, TListaSetores* l) { w.AoAbrirSetor(id, l); }, true);
    etapa = 6;
    if (!f.Msgs.empty()) {
      // A treated message reaches the sessions that could see the update it answers.
      log.InicioProcedimento(fmt::format("Enviando Mensagens Tratadas ({})", f.Msgs.size()), false);
      for (auto& s : sessoes) {
        DataAbstract_Intf::StringArray msgs;
        for (size_t k = 0; k < f.Msgs.size(); ++k)
          if (permite(s, alvosMsgs[k])) msgs.Add(f.Msgs[k]);
        if (msgs.GetCount() == 0) continue;
        if (auto w = PrepararEventos(*s.Sessao)) w->AoTratarMsg(s.Sessao->Id(), &msgs);
      }
      log.TerminoProcedimento(false);
      f.Msgs.clear();
    }
  } catch (...) {
    // What was not sent goes back in front of what producers queued meanwhile.
    std::lock_guard g(fSecao);
    auto devolver = [](auto& destino, auto& origem) {
      for (auto& x : destino) origem.push_back(std::move(x));
      destino.swap(origem);
    };
    devolver(ListaSetoresIniciar, f.Iniciar);
    devolver(ListaCumprimentoSetores, f.Cumprimento);
    devolver(ListaParciais, f.Parciais);
    devolver(ListaSetoresAtualizar, f.Atualizar);
    devolver(ListaSetoresFinalizar, f.Finalizar);
    devolver(ListaSetoresAbertos, f.Abertos);
    devolver(ListaMsgTratadas, f.Msgs);
    (void)etapa;
    throw;
  }
}

}  // namespace dbclient
