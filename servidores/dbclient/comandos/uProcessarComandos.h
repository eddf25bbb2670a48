#pragma once
// TProcessarComandos: the list of device commands in flight. It gives each unit at most one
// command at a time, in code order, and sends the chosen ones as "ReceberComandos" to the device
// server that the command's device identifier names; sends a command again when no answer came
// within the list time-out or when its unit logs in again; holds a command its device server
// could not deliver (the unit away) until the unit is back; drops commands whose own time-out
// passed or that were cancelled; stops real-time tracking a while after it was started; reads
// the open commands of the last two days back at start; and applies the status reports of the
// device servers, telling the session that asked through AoAtualizarComandos.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/comandos/uListasServidor.h"
#include "servidores/dbclient/comandos/uOpcoesComandos.h"

namespace dbclient {

class TProcessarComandos : public TTrabalhadorComandos {
public:
  using TComandoDispositivo = TipoGeoReferenciamento_Intf::TComandoDispositivo;
  using TStatusComando = TipoGeoReferenciamento_Intf::TStatusComando;

  struct TServidor {
    std::string NomeFila;       // the device server's application name
    std::string Identificador;  // the device identifier it serves
  };
  // One command in flight, as tests and the benchmark see it.
  struct TSituacao {
    int64_t Codigo = 0;
    std::string Status;
    TDateTime ProximoEnvio = 0;
    TDateTime DataHoraTimeOut = 0;
    std::string IdSessao;
    std::string RespostaComando;
  };

  TProcessarComandos(const TOpcoesComandos& opcoes, TListaComandosServidor& janela);
  ~TProcessarComandos() override;

  // A copy of the command joins the list (a code already there is dropped).
  void InformarComando(const TComandoDispositivo& comando, const std::string& idSessao);
  size_t QuantidadeComandos() const { return fQuantidade.load(); }
  // Units that reported their status: those connected get their sent commands again.
  void ProcessarLoginAVL(const ServidorDataBase_Intf::ListaStatusVeiculo& lista);
  void CancelarComandos(const std::vector<int64_t>& codigos);
  // A command the list still holds waiting, never chosen for a device server, leaves it at once
  // (true); one already handed to a device server keeps its place (false): the unit may hold it
  // and its reports still have to find it. A code the list does not hold: true (nothing will
  // send it).
  bool RetirarNaoEntregue(int64_t codigo);
  // [Servidores] of the settings file (the eight defaults written when Total is missing).
  void MontarListaServidores();
  std::string NomeFilaServidor(int indice);
  std::vector<TServidor> Servidores();
  bool LeituraBanco();
  void SetarLeituraBanco(bool valor);

  // Status reports (any thread): queued, applied at the next wake-up.
  void AtualizarStatusCliente(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista);
  // `reconexao`: the moment a device server gives with an "X" it could not deliver (its unit was
  // away or never answered) to say when to try again. Such a command is not done: it waits ("A")
  // and goes out again when its unit logs in or after the list time-out, like one unanswered
  // (real-time tracking excepted: its start and stop keep their own course).
  void AtualizarStatusCliente(int64_t codigo, const std::string& status, const std::string& tecnologia,
                              const std::string& dispositivo, const std::string& numeroSerie, TDateTime reconexao = 0);
  size_t StatusNaFila();

  std::vector<TSituacao> Situacao();
  // The one pause after the first login is under way (the list stays free meanwhile).
  bool EmPausa() const { return fEmPausa.load(); }
  // "ReceberComandos" messages sent so far.
  uint64_t MensagensEnviadas() const { return fMensagens.load(); }

protected:
  void Inicializar() override;
  void ProcessarTimeOut() override;
  void Processar() override;

private:
  struct TComandoServidor {
    std::string IdSessao;
    std::unique_ptr<TComandoDispositivo> Comando;
    TDateTime ProximoEnvio = 0;
    bool ParadaSemCatalogoLogada = false;
    bool FinalizadoNoBanco = false;  // its row was finished with its status report
    bool Entregue = false;           // chosen for a device server at least once
  };
  struct TStatusFila {
    std::unique_ptr<TStatusComando> Status;
    int Tentativas = 0;
    TDateTime Reconexao = 0;  // the device server's time to try again
  };
  struct TLogin {
    std::string NumeroSerie, Tecnologia, Conectado;
  };

  void InicializarComandos();
  void LimpezaDiaria(TDateTime agora);
  void ProcessarLogins(TDateTime agora);
  void EnviarComandoServidor(TDateTime agora);
  void ProcessarCancelarComandos();
  void InformarClient(std::vector<TStatusFila> lista);
  // The entries a report concerns: by code, or every command of its device when it has none.
  std::vector<int64_t> Alvos(const TStatusComando& r);
  // The codes whose rows a report finishes.
  void Finalizados(const TStatusComando& r, std::set<int64_t>& codigos);
  // Applies a report whose database step is done: the list, the window, the bridge, the event.
  void InformarStatus(const TStatusComando& r, TDateTime agora);
  void FinalizarTempoReal(const TComandoDispositivo& t);
  void MontarComandoPararTempoReal(TComandoServidor& s);
  void EnviarComandoDispositivo(TComandoDispositivo& c);
  void Remover(std::map<int64_t, TComandoServidor>::iterator it);
  // A connection for the status work when there is none yet.
  void Conectar(TPoolConexoes::TConexaoPool& c);
  void NotificarSessao(const std::string& idSessao, const ServidorDataBase_Intf::TNovaPendencia& p);

  TListaComandosServidor& fJanela;
  std::recursive_mutex fTravaLista;            // the list in flight and the login queue
  std::map<int64_t, TComandoServidor> fLista;  // code order: 999 before 1000
  std::atomic<size_t> fQuantidade{0};
  std::vector<TLogin> fLogins;
  std::mutex fTravaStatus;
  std::vector<TStatusFila> fFilaStatus;
  std::mutex fTravaCancelar;  // CancelarComandos
  std::vector<int64_t> fCancelar;
  std::mutex fTravaServidores;  // ListaServidoresComandos
  std::vector<TServidor> fServidores;
  std::mutex fTravaFlag;
  bool fLeituraBanco = true;
  std::vector<std::unique_ptr<TComandoDispositivo>> fParar;  // real-time stops built by the time-out walk
  bool fPausaPendente = true;
  std::atomic<bool> fEmPausa{false};
  TDateTime fProximaLimpeza = 0;
  std::atomic<uint64_t> fMensagens{0};
};

}  // namespace dbclient
