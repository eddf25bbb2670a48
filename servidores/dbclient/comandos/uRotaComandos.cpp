#include "servidores/dbclient/comandos/uRotaComandos.h"

#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uProcessarPrepararComandos.h"

namespace dbclient {

TRotaComandos::TRotaComandos(TOpcoesComandos opcoes) : fOpcoes(std::move(opcoes)) {}

TRotaComandos::~TRotaComandos() { Parar(); }

void TRotaComandos::CriarThreadComandos() {
  fOpcoes.Log->Adicionar("Criando Thread Comandos", false, {}, stDebug);
  fComandos = std::make_unique<TProcessarComandos>(fOpcoes, fJanela);
  fOpcoes.Log->Adicionar("Montando lista de servidores", false, {}, stDebug);
  fComandos->MontarListaServidores();
  fComandos->Iniciar();
}

void TRotaComandos::Iniciar() {
  std::unique_lock g(fTravaThreads);
  fParado = false;
  if (!fComandos)
    CriarThreadComandos();
  else if (!fComandos->Ativo())
    fComandos->Iniciar();  // after Parar: the same list goes on
  if (!fPreparar) {
    fOpcoes.Log->Adicionar("Criar Thread de Processar Novos Comandos", false, {}, stDebug);
    fPreparar = std::make_unique<TProcessarPrepararComandos>(fOpcoes, *this);
  }
  if (!fPreparar->Ativo()) fPreparar->Iniciar();
}

void TRotaComandos::Parar() {
  fParado = true;
  // The preparation hands commands to the dispatch worker: it goes first, without the lock,
  // which its last hand-over may still be waiting for.
  TProcessarPrepararComandos* preparar = nullptr;
  {
    std::shared_lock g(fTravaThreads);
    preparar = fPreparar.get();
  }
  if (preparar) preparar->Parar();
  std::unique_lock g(fTravaThreads);
  if (fComandos) fComandos->Parar();
}

bool TRotaComandos::Vigiar() {
  std::unique_lock g(fTravaThreads);
  bool refeito = false;
  if (fParado) return false;
  if (fComandos && !fComandos->Ativo()) {
    fOpcoes.Log->Adicionar("Thread Comandos terminada: recriando", false, {}, stError);
    fComandos->Parar();
    fJanela.Limpar();
    CriarThreadComandos();
    refeito = true;
  }
  if (fPreparar && !fPreparar->Ativo()) {
    fOpcoes.Log->Adicionar("Thread de Processar Novos Comandos terminada: recriando", false, {}, stError);
    fPreparar->Parar();
    fPreparar->Iniciar();
    refeito = true;
  }
  return refeito;
}

void TRotaComandos::ThreadNaoEncontrada(const char* nome) {
  fOpcoes.Log->Adicionar(std::string("ERRO ::: Thread ") + nome + " não encontrada", false, {}, stError);
}

void TRotaComandos::EnviarComandosDispositivos(const remoto::Sessao* sessao,
                                               const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista) {
  std::shared_lock g(fTravaThreads);
  if (!fPreparar) return ThreadNaoEncontrada("TProcessarPrepararComandos");
  fPreparar->AdicionarLista(sessao, lista);
}

void TRotaComandos::AdicionarPedidoTempoReal(int codigoVeiculo, bool status) {
  std::shared_lock g(fTravaThreads);
  if (!fPreparar) return ThreadNaoEncontrada("TProcessarPrepararComandos");
  fPreparar->AdicionarPedidoTempoReal(codigoVeiculo, status);
}

void TRotaComandos::AdicionarComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando,
                                     const std::string& idSessao) {
  std::shared_lock g(fTravaThreads);
  if (!fComandos) return ThreadNaoEncontrada("TProcessarComandos");
  fComandos->InformarComando(comando, idSessao);
}

void TRotaComandos::CancelarComandos(const std::vector<int64_t>& codigos) {
  std::shared_lock g(fTravaThreads);
  if (!fComandos) return ThreadNaoEncontrada("TProcessarComandos");
  fComandos->CancelarComandos(codigos);
}

bool TRotaComandos::RetirarNaoEntregue(int64_t codigo) {
  std::shared_lock g(fTravaThreads);
  return !fComandos || fComandos->RetirarNaoEntregue(codigo);
}

void TRotaComandos::RecriarThreadComandos() {
  std::unique_lock g(fTravaThreads);
  if (fComandos) fComandos->Parar();
  fComandos.reset();
  // Entries and executing keys go together: keys left behind would make the new worker's
  // commands look like duplicates of commands no longer in flight.
  fJanela.Limpar();
  CriarThreadComandos();
}

void TRotaComandos::AtualizarStatusCliente(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista) {
  std::shared_lock g(fTravaThreads);
  if (!fComandos) return ThreadNaoEncontrada("TProcessarComandos");
  fComandos->AtualizarStatusCliente(lista);
}

void TRotaComandos::AtualizarStatusCliente(int64_t codigo, const std::string& status, const std::string& tecnologia,
                                           const std::string& dispositivo, const std::string& numeroSerie,
                                           TDateTime reconexao) {
  std::shared_lock g(fTravaThreads);
  if (!fComandos) return ThreadNaoEncontrada("TProcessarComandos");
  fComandos->AtualizarStatusCliente(codigo, status, tecnologia, dispositivo, numeroSerie, reconexao);
}

void TRotaComandos::Acumular(int64_t codigo, const std::string& informacao) {
  TipoGeoReferenciamento_Intf::ListaStatusComando l;
  auto& r = l.Add();
  r.Codigo = codigo;
  r.Pacote = informacao;
  AtualizarStatusCliente(l);
}

void TRotaComandos::ProcessarLoginAVL(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) {
  std::shared_lock g(fTravaThreads);
  if (!fComandos) return ThreadNaoEncontrada("TProcessarComandos");
  fComandos->ProcessarLoginAVL(lista);
}

size_t TRotaComandos::QuantidadeComandos() {
  std::shared_lock g(fTravaThreads);
  return fComandos ? fComandos->QuantidadeComandos() : 0;
}

int TRotaComandos::NumeroComandos() const { return fOpcoes.NumeroComandos ? fOpcoes.NumeroComandos() : 15; }

bool TRotaComandos::TamanhoListaComandosOk() { return QuantidadeComandos() < static_cast<size_t>(NumeroComandos()); }

bool TRotaComandos::ListaComandosExcedeu75() {
  return static_cast<double>(QuantidadeComandos()) / NumeroComandos() >= 0.75;
}

TProcessarComandos* TRotaComandos::ThreadComandos() {
  std::shared_lock g(fTravaThreads);
  return fComandos.get();
}

}  // namespace dbclient
