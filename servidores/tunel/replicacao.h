#pragma once
// Where the tunnel posts: the communication manager's queue (main broker) and, for every extra
// broker of section [ReplicacaoAMQ], a writer of its own with its own queue, so a broker that
// is down costs only its own copy. A writer that keeps failing is tried again after a growing
// wait (2, 3, 5, 8, 13, 21, then every 30 minutes).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "servidores/tunel/envio.h"

namespace tunel {

struct TConfigReplica {
  std::string Host;
  int32_t Porta = 0;
  std::string Nome;
};

class TTempoEsperaRecriarReplicacao {
public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;
  explicit TTempoEsperaRecriarReplicacao(std::chrono::milliseconds minuto = std::chrono::minutes(1),
                                         Relogio relogio = {});
  bool Expirou();
  std::chrono::steady_clock::time_point ProximaTentativa() const { return fProxima; }
  // The next try as the server's local date and time ("dd/mm/yyyy hh:nn:ss").
  std::string ProximaTentativaTexto() const;

private:
  std::chrono::steady_clock::time_point Agora() const;
  int fAnterior = 1, fIntervalo = 2;
  std::chrono::steady_clock::time_point fProxima{};
  std::chrono::milliseconds fMinuto;
  Relogio fRelogio;
};

class TPublicadorTunel : public IPublicador {
public:
  TPublicadorTunel(TGerenteComunicacao& gerente, std::string identificador, std::string login, std::string senha,
                   TNorvaleLogger* logReplica);
  ~TPublicadorTunel() override;

  bool Conectado() override { return fGerente.GerenciamentoIniciado(); }
  void Publicar(const std::string& topico, const std::string& funcao, const std::string& corpo) override;
  // The token rides on the main broker's copy only: a replica that is down costs only its own copy.
  void PublicarComConclusao(const std::string& topico, const std::string& funcao, const std::string& corpo,
                            std::shared_ptr<TConclusaoMensagem> conclusao) override;
  // Waits for the main broker's confirmation only: a replica that is down costs only its own copy.
  bool PublicarConfirmado(const std::string& topico, const std::string& funcao, const std::string& corpo,
                          std::chrono::milliseconds limite) override;
  // An answer to one requester: main broker and replicas alike.
  void Responder(const std::string& destinatario, const std::string& topico, const std::string& funcao,
                 const std::string& corpo);

  // Makes sure the replica's writer exists: true when it does or was made, false when the wait
  // after a failure forbids a try now (or another try is under way); raises when making it fails.
  // The connection is made outside the lock every post takes, so a replica that does not answer
  // holds up only this call.
  bool CriarReplicacao(const std::string& host, int32_t porta);
  void RemoverReplicacao(const std::string& host, int32_t porta);
  // "Desconhecido"; "Conectado - Desde: <date-time>"; "Desconectado", with " - Próx. Tentativa:
  // <date-time>" while a failed replica waits for its next try.
  std::string StatusReplicacao(const std::string& host, int32_t porta);
  // Every configured replica, as the start-up watchdog does on each pass; false when one failed.
  bool ManterReplicas(const std::vector<TConfigReplica>& replicas);
  void Encerrar();

private:
  struct TReplica {
    std::shared_ptr<TFilaStomp> Fila = std::make_shared<TFilaStomp>();
    std::unique_ptr<TConexaoStomp> Escritor;
    std::unique_ptr<TTempoEsperaRecriarReplicacao> Espera;
    bool Criando = false;  // a connection is being made (outside the lock)
    double Desde = 0;      // when the writer connected (server's local time)
  };
  static std::string Chave(const std::string& host, int32_t porta);
  // Queues the message for every running replica.
  void EnfileirarReplicas(const std::string& destinatario, const std::string& topico, const std::string& funcao,
                          const std::string& corpo);

  TGerenteComunicacao& fGerente;
  std::string fIdentificador, fLogin, fSenha;
  TNorvaleLogger* fLog;
  std::mutex fTrava;
  std::map<std::string, TReplica> fReplicas;
};

}  // namespace tunel
