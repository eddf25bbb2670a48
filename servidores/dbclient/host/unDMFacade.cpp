// TdmPrincipal: the worker slots and the operations through which the services, the broker
// handler and the window reach the workers, plus the short database operations of their own.
#include <asio/post.hpp>
#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/texto.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "servidores/dbclient/host/NotificarServidores.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/uComandosBD.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace std::chrono_literals;

// ---- Worker slots ----

void TdmPrincipal::RegistrarTrabalhador(std::string nome, std::string rotulo,
                                        std::function<std::shared_ptr<ITrabalhador>()> criar) {
  TSlotTrabalhador s;
  s.Nome = std::move(nome);
  s.Rotulo = std::move(rotulo);
  s.Criar = std::move(criar);
  std::unique_lock g(mTrabalhadores_);
  trabalhadores_.push_back(std::move(s));
}

void TdmPrincipal::CriarRotaComandos() {
  std::lock_guard g(mRotaComandos_);
  if (rotaComandos_) {
    rotaComandos_->Vigiar();  // a worker whose thread ended is made again
    return;
  }
  TOpcoesComandos o;
  o.Relogio = [this] { return Agora(); };
  o.ObterConexao = [this] {
    if (!pool_) throw EBancoDados("Nenhum banco de dados foi configurado");
    return pool_->Obter();
  };
  o.Canal = [this]() -> TCanalComunicacao* { return gerente_ ? &gerente_->Canal() : nullptr; };
  o.Servidor = [this]() -> remoto::Servidor* {
    std::lock_guard s(mServidor_);
    return servidor_.get();
  };
  o.NumeroComandos = [this] { return NumeroComandos(); };
  o.Log = Log_.get();
  o.LogComandos = LogComandos_.get();
  o.logConexoes = logConexoes_.get();
  o.ArquivoConfiguracao = opcoes_.Pasta / (opcoes_.Programa + ".dat");
  o.TimeOutLista = config_.TimeOutListaComandoSeg / 86400.0;
  if (const auto d = LerHora(config_.DeltaTimeOutComando)) o.DeltaTimeOut = *d;
  if (opcoes_.AjustarComandos) opcoes_.AjustarComandos(o);
  auto rota = std::make_shared<TRotaComandos>(std::move(o));
  rota->Iniciar();
  rotaComandos_ = std::move(rota);
}

std::shared_ptr<TRotaComandos> TdmPrincipal::RotaComandos() const {
  std::lock_guard g(mRotaComandos_);
  return rotaComandos_;
}

void TdmPrincipal::RecriarThreadComandos() {
  try {
    if (auto r = RotaComandos()) r->RecriarThreadComandos();
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.RecriarThreadComandos", false);
  }
  AtivarServidores();
}

TEntradasComandos TdmPrincipal::EntradasDaRota() {
  // Each entry finds the road when it runs: none yet (before the first pass) is a missing worker.
  TEntradasComandos e;
  e.EnviarComandosDispositivos = [this](const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& l,
                                        std::shared_ptr<remoto::Sessao> s) {
    auto r = RotaComandos();
    if (r) r->EnviarComandosDispositivos(s.get(), l);
    return r != nullptr;
  };
  e.ComandosTempoReal = [this](int32_t veiculo, bool status) {
    auto r = RotaComandos();
    if (r) r->AdicionarPedidoTempoReal(veiculo, status);
    return r != nullptr;
  };
  e.AdicionarComando = [this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c, const std::string& guid) {
    auto r = RotaComandos();
    if (r) r->AdicionarComando(c, guid);
    return r != nullptr;
  };
  e.AtualizarStatusCliente = [this](const TipoGeoReferenciamento_Intf::ListaStatusComando& l) {
    auto r = RotaComandos();
    if (r) r->AtualizarStatusCliente(l);
    return r != nullptr;
  };
  e.AtualizarStatusPendencia = [this](int64_t codigo, const std::string& status, const std::string& tecnologia,
                                      const std::string& dispositivo, const std::string& serie, TDateTime reconexao) {
    auto r = RotaComandos();
    if (r) r->AtualizarStatusCliente(codigo, status, tecnologia, dispositivo, serie, reconexao);
    return r != nullptr;
  };
  e.CancelarComandos = [this](const ServidorDataBase_Intf::ListaComandosaCancelar& l) {
    auto r = RotaComandos();
    if (!r) return false;
    std::vector<int64_t> codigos;
    for (int32_t i = 0; i < l.GetCount(); ++i) codigos.push_back(l.GetItems(i));
    r->CancelarComandos(codigos);
    return true;
  };
  e.AtualizarStatusVeiculos = [this](const ServidorDataBase_Intf::ListaStatusVeiculo& l) {
    auto r = RotaComandos();
    if (r) r->ProcessarLoginAVL(l);
    return r != nullptr;
  };
  e.QuantidadeComandos = [this]() -> std::optional<int> {
    auto r = RotaComandos();
    if (!r || !r->ThreadComandos()) return std::nullopt;
    return static_cast<int>(r->QuantidadeComandos());
  };
  return e;
}

void TdmPrincipal::CriarTrabalhadores() {
  CriarRotaComandos();
  std::vector<std::shared_ptr<ITrabalhador>> encerrados;  // joined outside the lock
  std::unique_lock g(mTrabalhadores_);
  for (auto& s : trabalhadores_) {
    // An ended worker is as good as none: its queue is no longer served.
    if (s.Objeto && !s.Objeto->Terminado()) continue;
    Log_->Adicionar(s.Rotulo, false, {}, stError);
    if (s.Objeto) encerrados.push_back(std::move(s.Objeto));
    s.Objeto = s.Criar();
  }
}

void TdmPrincipal::PararTrabalhadores() {
  {
    std::shared_ptr<TRotaComandos> rota;
    {
      std::lock_guard g(mRotaComandos_);
      rota = std::move(rotaComandos_);
    }
    if (rota) rota->Parar();
  }
  std::vector<std::shared_ptr<ITrabalhador>> todos;
  {
    std::unique_lock g(mTrabalhadores_);
    for (auto& s : trabalhadores_)
      if (s.Objeto) todos.push_back(std::move(s.Objeto));
  }
  for (auto& t : todos) t->Finalizar();
  todos.clear();  // each destruction waits for its thread
}

std::shared_ptr<ITrabalhador> TdmPrincipal::RetirarTrabalhador(const std::string& nome) {
  std::shared_ptr<ITrabalhador> t;
  {
    std::unique_lock g(mTrabalhadores_);
    for (auto& s : trabalhadores_)
      if (s.Nome == nome) t = std::move(s.Objeto);
  }
  if (t) t->Finalizar();
  return t;
}

void TdmPrincipal::AtivarServidores() {
  if (fTerminarExecucao) return;
  if (ativacaoPedida_.exchange(true)) return;  // a pass is on its way
  Log_->Adicionar("Ligando timer para ativar serviços", false, {}, stDebug);
  asio::post(io_, [this, vivo = vivo_] {
    if (vivo->load() && !fTerminarExecucao) Agendar(0ms);
  });
}

void TdmPrincipal::TrabalhadorAusente(const std::string& nome, bool ativar) {
  Log_->Adicionar("ERRO ::: Thread " + nome + " não encontrada", false, {}, stError);
  if (ativar) AtivarServidores();
}

void TdmPrincipal::DefinirEntradasComandos(TEntradasComandos rota) {
  std::lock_guard g(mEntradas_);
  entradas_ = std::move(rota);
}

std::vector<std::shared_ptr<remoto::Sessao>> TdmPrincipal::ListaSessoes() const {
  std::lock_guard g(mServidor_);
  return servidor_ ? servidor_->Sessoes().Lista() : std::vector<std::shared_ptr<remoto::Sessao>>{};
}

std::shared_ptr<remoto::Sessao> TdmPrincipal::ProcurarSessao(const std::string& id) const {
  std::lock_guard g(mServidor_);
  return servidor_ ? servidor_->Sessoes().Procurar(id) : nullptr;
}

remoto::RepositorioEventos* TdmPrincipal::EventosClient() const {
  std::lock_guard g(mServidor_);
  return servidor_ ? &servidor_->Eventos() : nullptr;
}

bool TdmPrincipal::UsuarioComandos(const std::string& usuarioBroker) const {
  const auto& u = config_.UsuariosComandos;
  return !usuarioBroker.empty() && std::find(u.begin(), u.end(), usuarioBroker) != u.end();
}

// ---- Hand-over to the workers ----

namespace {
// Copies the hook under the lock and runs it outside.
template <class F>
F Copiar(std::mutex& m, const F& f) {
  std::lock_guard g(m);
  return f;
}
}  // namespace

void TdmPrincipal::AvisarNovoAlarme(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) {
  try {
    if (auto t = Trabalhador<IProcessarNovosAlarmes>(trabalhador::ProcessarNovosAlarmes))
      t->AvisarNovoAlarme(lista);
    else
      TrabalhadorAusente(trabalhador::ProcessarNovosAlarmes);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "Erro em TdmPrincipal.AvisarNovoAlarme [LISTA]", false);
  }
}

void TdmPrincipal::AvisarNovoAlarme(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) {
  try {
    if (auto t = Trabalhador<IProcessarNovosAlarmes>(trabalhador::ProcessarNovosAlarmes))
      t->AvisarNovoAlarme(alarme);
    else
      TrabalhadorAusente(trabalhador::ProcessarNovosAlarmes);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "Erro em TdmPrincipal.AvisarNovoAlarme [UNICO]", false);
  }
}

void TdmPrincipal::AvisarAlarmeFinalizado(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) {
  try {
    if (auto t = Trabalhador<IProcessarNovosAlarmes>(trabalhador::ProcessarNovosAlarmes))
      t->AvisarAlarmeFinalizado(lista);
    else
      TrabalhadorAusente(trabalhador::ProcessarNovosAlarmes);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.AvisarAlarmeFinalizado -> ListaAlarme", false);
  }
}

void TdmPrincipal::AvisarAlarmeFinalizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) {
  try {
    if (auto t = Trabalhador<IProcessarNovosAlarmes>(trabalhador::ProcessarNovosAlarmes))
      t->AvisarAlarmeFinalizado(alarme);
    else
      TrabalhadorAusente(trabalhador::ProcessarNovosAlarmes);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.AvisarAlarmeFinalizado -> Alarme", false);
  }
}

void TdmPrincipal::InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) {
  if (auto t = Trabalhador<IProcessarNovosPeriodicos>(trabalhador::ProcessarNovosPeriodicos))
    t->Adicionar(lista);
  else
    TrabalhadorAusente(trabalhador::ProcessarNovosPeriodicos);
}

void TdmPrincipal::InformarNovasMensagens(const ServidorDataBase_Intf::ListaMensagens& lista) {
  if (auto t = Trabalhador<IProcessarNovasMensagens>(trabalhador::ProcessarNovasMensagens))
    t->Adicionar(lista);
  else
    TrabalhadorAusente(trabalhador::ProcessarNovasMensagens);
}

void TdmPrincipal::InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) {
  if (auto t = Trabalhador<IProcessarNovosStatus>(trabalhador::ProcessarNovosStatus))
    t->Adicionar(lista);
  else
    TrabalhadorAusente(trabalhador::ProcessarNovosStatus);
  const auto f = Copiar(mEntradas_, entradas_.AtualizarStatusVeiculos);
  if (!f)
    LogComandos_->Adicionar("AtualizarStatusVeiculos não implementado", false, {}, stError);
  else if (!f(lista))
    TrabalhadorAusente(trabalhador::ProcessarComandos);
  if (auto t = Trabalhador<ICarregadorOperacoes>(trabalhador::CarregadorOperacoes)) t->AtualizarStatusVeiculos(lista);
}

void TdmPrincipal::AdicionarComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando,
                                    const std::string& guid) {
  const auto f = Copiar(mEntradas_, entradas_.AdicionarComando);
  if (!f)
    LogComandos_->Adicionar("AdicionarComando não implementado", false, {}, stError);
  else if (!f(comando, guid))
    TrabalhadorAusente(trabalhador::ProcessarComandos);
}

void TdmPrincipal::AtualizarStatusCliente(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista) {
  Log_->Adicionar("AtualizarStatusCliente", false, {}, stDebug);
  const auto f = Copiar(mEntradas_, entradas_.AtualizarStatusCliente);
  if (!f)
    LogComandos_->Adicionar("AtualizarStatusCliente não implementado", false, {}, stError);
  else if (!f(lista))
    TrabalhadorAusente(trabalhador::ProcessarComandos);
}

void TdmPrincipal::AtualizarStatusPendencia(int64_t codigoPendencia, const std::string& status,
                                            const std::string& identificadorTecnologia,
                                            const std::string& identificadorDispositivo, const std::string& numeroSerie,
                                            TDateTime reconexao) {
  const auto f = Copiar(mEntradas_, entradas_.AtualizarStatusPendencia);
  if (!f)
    LogComandos_->Adicionar("AtualizarStatusPendencia não implementado", false, {}, stError);
  else if (!f(codigoPendencia, status, identificadorTecnologia, identificadorDispositivo, numeroSerie, reconexao))
    TrabalhadorAusente(trabalhador::ProcessarComandos);
}

void TdmPrincipal::CancelarComandos(const ServidorDataBase_Intf::ListaComandosaCancelar& lista) {
  const auto f = Copiar(mEntradas_, entradas_.CancelarComandos);
  if (!f)
    LogComandos_->Adicionar("CancelarComandos não implementado", false, {}, stError);
  else if (!f(lista))
    TrabalhadorAusente(trabalhador::ProcessarComandos);
}

void TdmPrincipal::EnviarComandosDispositivos(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista,
                                              std::shared_ptr<remoto::Sessao> sessao) {
  try {
    const auto f = Copiar(mEntradas_, entradas_.EnviarComandosDispositivos);
    if (!f)
      LogComandos_->Adicionar("EnviarComandosDispositivos não implementado", false, {}, stError);
    else if (!f(lista, std::move(sessao)))
      TrabalhadorAusente(trabalhador::ProcessarPrepararComandos);
  } catch (const std::exception& e) {
    LogComandos_->AdicionarErroCritico(&e, "EnviarComandosDispositivos", false);
  }
}

void TdmPrincipal::ComandosTempoReal(int32_t codigoVeiculo, bool status) {
  const auto f = Copiar(mEntradas_, entradas_.ComandosTempoReal);
  if (!f)
    LogComandos_->Adicionar("ComandosTempoReal não implementado", false, {}, stError);
  else if (!f(codigoVeiculo, status))
    TrabalhadorAusente(trabalhador::ProcessarPrepararComandos);
}

// ---- Notifications to the other servers ----
// They leave at the next pass of the sending worker; without it they are not queued.

namespace {
bool Notificador(const TdmPrincipal& dm) {
  return dm.Trabalhador<TProcessarNotificacoes>(trabalhador::NotificarServidores) != nullptr;
}
}  // namespace

void TdmPrincipal::AtualizarEmails() {
  if (!Notificador(*this)) return TrabalhadorAusente(trabalhador::NotificarServidores);
  notificacoes_->Adicionar(TTipoNotificacao::Email);
}

void TdmPrincipal::AtualizarListaCRC() {
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::AtualizarListaCRC);
}

void TdmPrincipal::AtualizarVeiculoDBD() {
  try {
    if (!Notificador(*this)) return;
    notificacoes_->Adicionar(TTipoNotificacao::Operacoes);
    notificacoes_->Adicionar(TTipoNotificacao::AtualizarVeiculo);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "AtualizarVeiculoDBD", false);
  }
}

void TdmPrincipal::AtualizarTecnologia() {
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::AtualizarTecnologia);
}

void TdmPrincipal::TestarConexaoDBC() {
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::TestarConexaoDB);
}

void TdmPrincipal::PingDBClient() {
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::Ping);
}

bool TdmPrincipal::RecarregarConfigAlarmesOperacao(int32_t codigoOperacao) {
  Log_->Adicionar(fmt::format("RecarregarConfigAlarmesOperacao({})", codigoOperacao), false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::AlarmesOperacao, codigoOperacao);
  return true;
}

void TdmPrincipal::RecarregarCercasOperacao(int32_t codigoOperacao) {
  Log_->Adicionar(fmt::format("RecarregarCercasOperacao({})", codigoOperacao), false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::CercasOperacao, codigoOperacao);
}

void TdmPrincipal::RecarregarCerca(int32_t codigoCerca) {
  Log_->Adicionar(fmt::format("RecarregarCerca({})", codigoCerca), false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::Cercas, codigoCerca);
}

void TdmPrincipal::RecarregarSetor(int32_t codigoSetor) {
  Log_->Adicionar(fmt::format("RecarregarSetor({})", codigoSetor), false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::Setor, codigoSetor);
}

void TdmPrincipal::RecarregarMacroSetor(int32_t codigoMacroSetor) {
  Log_->Adicionar(fmt::format("RecarregarMacroSetor({})", codigoMacroSetor), false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::MacroSetor, codigoMacroSetor);
}

void TdmPrincipal::NotificarMacros(const ServidorDataBase_Intf::TListaSetores& lista) {
  Log_->Adicionar("NotificarMacros", false, {}, stDebug);
  if (Notificador(*this)) notificacoes_->Adicionar(TTipoNotificacao::Macros, lista);
}

bool TdmPrincipal::AtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
  if (!Notificador(*this)) {
    Log_->Adicionar("AtualizarVeiculosCG - NÃO ENVIADO", false, {}, stWarning);
    return false;
  }
  try {
    Log_->Adicionar(fmt::format("AtualizarVeiculosCG {} veículos", lista.GetCount()), false, {}, stDebug);
    notificacoes_->Adicionar(TTipoNotificacao::AtualizarVeiculosCG, lista);
  } catch (const std::exception& e) {
    LogComandos_->AdicionarErroCritico(&e, "AtualizarVeiculosCG", false);
  }
  return true;
}

void TdmPrincipal::RecarregarVeiculos() {
  // The operation loader keeps no vehicles of its own yet: only the stores are told.
  AtualizarVeiculoDBD();
}

void TdmPrincipal::AlterouVeiculosOperacao() {
  if (auto c = CarregadorOperacoes()) c->AtualizarVeiculosOperacao();
  AtualizarVeiculoDBD();
}

void TdmPrincipal::AlterouTecnologia() {
  if (const auto f = Copiar(mEntradas_, entradas_.RecarregarTabelasComandos)) f();
  AtualizarTecnologia();
}

// ---- Operation loader ----

std::shared_ptr<TOperacaoLoader> TdmPrincipal::CarregadorOperacoes() const {
  return Trabalhador<TOperacaoLoader>(trabalhador::CarregadorOperacoes);
}

std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> TdmPrincipal::RetornarListaOperacoesDoCliente(
    remoto::Sessao& sessao, const std::vector<int32_t>& codigos) {
  try {
    if (auto c = CarregadorOperacoes()) return c->getOperacoes(sessao, codigos);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "unDmPrincipal.RetornarListaOperacoesDoCliente", false);
  }
  return nullptr;
}

std::unique_ptr<ServidorDataBase_Intf::ListaGoogle> TdmPrincipal::RetornarListaGoogle() {
  if (auto c = CarregadorOperacoes()) return c->GetGoogle();
  return nullptr;
}

std::unique_ptr<ServidorDataBase_Intf::BufferCidades> TdmPrincipal::RetornarCidades() {
  if (auto c = CarregadorOperacoes()) return c->GetCidades();
  return std::make_unique<ServidorDataBase_Intf::BufferCidades>();
}

std::unique_ptr<ServidorDataBase_Intf::BufferEstados> TdmPrincipal::RetornarEstados() {
  if (auto c = CarregadorOperacoes()) return c->GetEstados();
  return std::make_unique<ServidorDataBase_Intf::BufferEstados>();
}

void TdmPrincipal::RecarregarAreasGoogle() {
  if (auto c = CarregadorOperacoes()) c->AtualizarGoogle();
}

void TdmPrincipal::AlterouOperacao(int32_t codigoOperacao) {
  if (auto c = CarregadorOperacoes()) c->AtualizarOperacoes(codigoOperacao);
}

void TdmPrincipal::AlterouPlanoViagem(int32_t codigoVeiculo) {
  if (auto c = CarregadorOperacoes()) c->AtualizarPlanoViagem(codigoVeiculo);
}

void TdmPrincipal::AlterouTecnologia(int32_t codigoTecnologia) {
  if (auto c = CarregadorOperacoes()) c->AtualizarTecnologia(codigoTecnologia);
  AlterouTecnologia();
}

void TdmPrincipal::RecarregarVeiculos(int32_t codigoVeiculo) {
  if (auto c = CarregadorOperacoes()) c->AtualizarListaVeiculo(codigoVeiculo, true);
  AtualizarVeiculoDBD();
}

// ---- Sector worker and macro sending ----

void TdmPrincipal::ProcessarSetores(const ServidorDataBase_Intf::TListaSetores& lista) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) t->ProcessarSetores(lista);
}

void TdmPrincipal::TratarMsgSetores(const std::string& texto) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) t->TratarMsgSetores(texto);
}

void TdmPrincipal::InformaCumprimentoSetor(const ServidorDataBase_Intf::TSetorCumprimentoPacman& item) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) {
    LogSetores_->Adicionar(fmt::format("Enviando porcentagem ({:f}) do setor ({})", item.Porcentagem, item.Descricao),
                           false, {}, stDebug);
    t->InformaCumprimentoSetor(item);
  } else {
    TrabalhadorAusente(trabalhador::ThreadSetores);
  }
}

void TdmPrincipal::AtualizarParciais(const ServidorDataBase_Intf::TParciais& item) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) {
    LogSetores_->Adicionar(fmt::format("Enviando parciais do setor ({})", item.CodigoSetor), false, {}, stDebug);
    t->AtualizarParciais(item);
  } else {
    TrabalhadorAusente(trabalhador::ThreadSetores);
  }
}

void TdmPrincipal::UpdateInconformidadeApoio(const ServidorDataBase_Intf::TSetor& setor) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) t->UpdateInconformidadeApoio(setor);
}

void TdmPrincipal::UpdateInconformidadeSetor(const ServidorDataBase_Intf::TSetor& setor, int32_t valor) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores)) t->UpdateInconformidadeSetor(setor, valor);
}

std::unique_ptr<ServidorDataBase_Intf::TListaSetores> TdmPrincipal::RetornarListaSetores(int32_t codigoEmpresa) {
  if (auto t = Trabalhador<IThreadSetores>(trabalhador::ThreadSetores))
    return t->GetSetoresAtivosPorEmpresa(codigoEmpresa);
  return nullptr;
}

void TdmPrincipal::EnviarMacro(const std::string& origem, const std::string& dispositivo, int32_t crc,
                               const std::string& versao) {
  if (auto t = Trabalhador<IEnvioMacro>(trabalhador::EnvioMacro)) t->EnviarMacro(origem, dispositivo, crc, versao);
}

// ---- Command counts ----

bool TdmPrincipal::TamanhoListaComandosOk() {
  const auto f = Copiar(mEntradas_, entradas_.QuantidadeComandos);
  const auto q = f ? f() : std::nullopt;
  if (!q) {
    TrabalhadorAusente(trabalhador::ProcessarComandos);
    return false;
  }
  return *q < NumeroComandos();
}

bool TdmPrincipal::ListaComandosExcedeu75() {
  const auto f = Copiar(mEntradas_, entradas_.QuantidadeComandos);
  const auto q = f ? f() : std::nullopt;
  return q && static_cast<double>(*q) / NumeroComandos() >= 0.75;
}

int TdmPrincipal::QuantidadeComandos() {
  const auto f = Copiar(mEntradas_, entradas_.QuantidadeComandos);
  const auto q = f ? f() : std::nullopt;
  return q ? *q : -1;
}

void TdmPrincipal::ListaComandosExecutando(std::vector<std::string>& lista) {
  try {
    lista.clear();
    if (auto r = RotaComandos())
      for (const auto& k : r->ListaComandosExecutando()) lista.push_back(k);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.ListaComandosExecutando", false);
  }
}

std::string TdmPrincipal::MontarChaveAlarme(const std::string& a, const std::string& b, const std::string& c) {
  return fmt::format("{}_{}_{}", a, b, c);
}

// ---- Database operations ----

namespace {
TPoolConexoes::TConexaoPool Conexao(TPoolConexoes* pool) {
  if (!pool) throw EBancoDados("Nenhum banco de dados foi configurado");
  return pool->Obter();
}
}  // namespace

void TdmPrincipal::AtualizarMacroOperacaoPrimaria(int32_t codigoVeiculo, int32_t codigoMacro,
                                                  const std::string& origem) {
  Log_->InicioProcedimento(
      fmt::format("AtualizarMacroOperacaoPrimaria V[{}] M[{}] O[{}] ", codigoVeiculo, codigoMacro, origem), false, true,
      stDebug);
  TPoolConexoes::TConexaoPool c;
  try {
    c = Conexao(pool_.get());
    TComando cmd(c.Transacao(), sql::OperacaoPrimaria_UpdateMacro);
    cmd.SetInteger("CODIGOMACRO", codigoMacro);
    cmd.SetInteger("CODIGOMACRO_NOVO", codigoMacro);
    cmd.SetInteger("CODIGOVEICULO", codigoVeiculo);
    cmd.Executar();
    c.Commit();
    if (auto t = Trabalhador<IEnvioMacro>(trabalhador::EnvioMacro)) {
      Log_->Adicionar(fmt::format("InformarEnvioMacro [{}, {}, {}]", origem, codigoVeiculo, codigoMacro), false, {},
                      stDebug);
      t->InformarEnvioMacro(origem, codigoVeiculo, codigoMacro);
    }
  } catch (const std::exception& e) {
    if (c && ErroDeConexao(e)) c.Perdida(e);
    Log_->AdicionarErroCritico(&e, "TServidorDB.AtualizarMacroOperacaoPrimaria.", false);
    Log_->TerminoProcedimento(false, stDebug);
    throw;  // the open transaction goes back with the connection
  }
  Log_->TerminoProcedimento(false, stDebug);
}

void TdmPrincipal::AtualizarOperacaoPrimaria(int32_t codigoVeiculo, int32_t codigoOperacaoNova,
                                             const std::string& origem, int32_t codigoMacroNova,
                                             TDateTime inicioOperacaoAntiga, TDateTime inicioOperacaoNova,
                                             int32_t codigoOperacaoAntiga) {
  Log_->InicioProcedimento(
      fmt::format("AtualizarOperacaoPrimaria V[{}] OpN[{}] OpO[{}], McN[{}] O[{}]", codigoVeiculo, codigoOperacaoNova,
                  codigoOperacaoAntiga, codigoMacroNova, plataforma::Aparar(origem)),
      false, true, stDebug);
  TPoolConexoes::TConexaoPool c;
  std::string passo = "Obter conexão";
  try {
    c = Conexao(pool_.get());
    // One transaction: the history row and the new operation are kept together or not at all.
    passo = "GruposControle.VeiculoEmGruposdeControle";
    std::vector<int32_t> operacoes;
    {
      TComando q(c.Transacao(), sql::GruposControle_VeiculoEmGruposdeControle);
      q.SetInteger("CODIGOVEICULO", codigoVeiculo);
      q.Executar();
      while (q.Proximo())
        operacoes.push_back(q.Campo("CODIGOOPERACAOPRIMARIA").IsNull() ? -1
                                                                       : q.Campo("CODIGOOPERACAOPRIMARIA").AsInteger());
    }
    bool informarMacro = false;
    if (!operacoes.empty()) {
      if (codigoOperacaoAntiga > 0) {
        passo = "OperacaoPrimariaHistorico.Insert";
        TComando h(c.Transacao(), sql::OperacaoPrimariaHistorico_Insert);
        h.SetInteger("CODIGOVEICULO", codigoVeiculo);
        h.SetInteger("CODIGOOPERACAO", codigoOperacaoAntiga);
        h.SetDateTime("DATAHORA_INI", inicioOperacaoAntiga);
        h.SetDateTime("DATAHORA_FIM", inicioOperacaoNova);
        h.Executar();
      }
      // The statement sets every row of the vehicle: once is enough when any row differs.
      if (std::any_of(operacoes.begin(), operacoes.end(), [&](int32_t o) { return o != codigoOperacaoNova; })) {
        passo = "OperacaoPrimaria.Update";
        TComando u(c.Transacao(), sql::OperacaoPrimaria_Update);
        u.SetInteger("CODIGOOPERACAOPRIMARIA", codigoOperacaoNova);
        u.SetDateTime("DATAHORA_INI_OPERACAOPRIMARIA", inicioOperacaoNova);
        if (codigoMacroNova < 1)
          u.SetNull("CODIGOMACRO");
        else
          u.SetInteger("CODIGOMACRO", codigoMacroNova);
        u.SetInteger("CODIGOVEICULO", codigoVeiculo);
        u.Executar();
      }
      informarMacro = true;
    }
    passo = "Commit";
    c.Commit();
    // Only what was committed is handed on to the macro sending.
    if (informarMacro)
      if (auto t = Trabalhador<IEnvioMacro>(trabalhador::EnvioMacro)) {
        Log_->Adicionar(fmt::format("InformarEnvioMacro [{}, {}, {}]", origem, codigoVeiculo, codigoMacroNova), false,
                        {}, stDebug);
        t->InformarEnvioMacro(origem, codigoVeiculo, codigoMacroNova);
      }
  } catch (const std::exception& e) {
    if (c && ErroDeConexao(e)) c.Perdida(e);
    c.Devolver();  // rolls the whole operation back
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.AtualizarOperacaoPrimaria » " + passo, false);
    Log_->TerminoProcedimento(false, stDebug);
    throw;
  }
  Log_->TerminoProcedimento(false, stDebug);
}

void TdmPrincipal::SolicitarStatusTodosVeiculos(int32_t codigoGrupoControle, int32_t codigoVeiculo) {
  TPoolConexoes::TConexaoPool c;
  try {
    c = Conexao(pool_.get());
    const bool porVeiculo = codigoVeiculo != 0;
    TComando q(c.Transacao(), porVeiculo ? sql::GruposControle_Veiculo : sql::GruposControle_VeiculosPertencentes);
    if (porVeiculo)
      q.SetInteger("CODIGOVEICULO", codigoVeiculo);
    else
      q.SetInteger("CODIGOGRUPOCONTROLE", codigoGrupoControle);
    q.Executar();
    std::vector<std::string> series;
    while (q.Proximo()) series.push_back(q.Campo("NUMERO_SERIE").AsString());
    if (series.empty())
      Log_->Adicionar(
          fmt::format("SolicitarStatusTodosVeiculos: {} {} não foi identificado",
                      porVeiculo ? "Veiculo" : "GrupoControle", porVeiculo ? codigoVeiculo : codigoGrupoControle),
          false, {}, stError);
    for (const auto& serie : series) {
      Log_->Adicionar(fmt::format("Gerando comando Status: [{}]", serie), false, {}, stDebug);
      // The device store queues the status request as a pending command of the unit.
      gerente_->Canal().SolicitarInformacao(
          "", "DBDispositivos", "InserirPendencia",
          {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "Comando", "Parametros"},
          {contrato::Variant(serie), contrato::Variant("00"), contrato::Variant("10"), contrato::Variant(""),
           contrato::Variant(std::string("k\n"))});
    }
  } catch (const std::exception& e) {
    if (c && ErroDeConexao(e)) c.Perdida(e);
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.SolicitarStatusTodosVeiculos", false);
  }
  // Only read: the transaction goes back with the connection.
}

void TdmPrincipal::AlteraCRCVeiculoCG(int32_t codigoVeiculo, int32_t crc, const std::string& identificadorDispositivo) {
  TPoolConexoes::TConexaoPool c;
  try {
    c = Conexao(pool_.get());
    TComando cmd(c.Transacao(), sql::CG_Geral_AlteraVeiculoCRC);
    cmd.SetInteger("CRC", crc);
    cmd.SetInteger("CODIGO_VEICULO", codigoVeiculo);
    cmd.SetString("DISPOSITIVO_IDENTIFICADOR", identificadorDispositivo);
    cmd.Executar();
    c.Commit();
    if (identificadorDispositivo == "00") AtualizarListaCRC();
  } catch (const std::exception& e) {
    if (c && ErroDeConexao(e)) c.Perdida(e);
    Log_->AdicionarErroCritico(&e, "Update CRC Veículos » Altera CRC Veículos CG", false);
  }
}

}  // namespace dbclient
