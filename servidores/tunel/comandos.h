#pragma once
// The broker functions the device servers call on the tunnel ("Solicitar", "Escrever",
// "EscreverRegiaoDispositivo", "InformarTimeOutServidor", "PedirListaAVLConectado"): the
// request handler, one exchange thread per request, and the manager that watches and frees them.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/replicacao.h"

namespace tunel {

class TGerenciadorIntegracaoTunelStomp;

// What the handlers and exchanges reach: the links, the way out, the manager.
struct TContextoTunel {
  TServidorTunel* Servidor = nullptr;
  TPublicadorTunel* Publicador = nullptr;
  TGerenciadorIntegracaoTunelStomp* Gerenciador = nullptr;
  TNorvaleLogger* Log = nullptr;
  std::function<void()> AplicarConfiguracoesGerais;
  // Broker users whose "Escrever", "EscreverRegiaoDispositivo", "Solicitar" and
  // "InformarTimeOutServidor" reach the units
  // ([ActiveMQ] UsuariosComandos), checked against the user the broker vouches for, never the
  // Sender text.
  std::vector<std::string> UsuariosComandos = ListaUsuariosBroker(kUsuariosComandosTunel);
};

class TIntegracaoTunelStomp {
public:
  TIntegracaoTunelStomp(TContextoTunel& ctx, std::string identificador, std::string numeroSerie, int64_t codigo);
  virtual ~TIntegracaoTunelStomp();
  void Iniciar();
  virtual const char* ClassName() const = 0;
  virtual int SegundosLimite() const { return 59; }
  virtual bool Expirou() = 0;
  bool Finalizada() const { return fFim.load(); }
  void Aguardar();
  std::string Descricao() const;
  const std::string& NumeroSerie() const { return fNumeroSerie; }
  int64_t CodigoComando() const { return fCodigoComando; }
  std::chrono::steady_clock::time_point Limite;
  // The manager asked for the link to close after expiry (once: the exchange then ends by itself).
  bool DesconexaoPedida = false;

protected:
  virtual void Executar() = 0;
  bool IniciadaHaMaisDe(int segundos) const;
  TContextoTunel& fCtx;
  std::string fIdentificador;
  std::string fNumeroSerie;
  int64_t fCodigoComando;  // the application server's BIGINT key
  TDateTime fCriacao;
  std::atomic<TDateTime> fInicio{0};
  std::atomic<bool> fComecou{false};
  std::chrono::steady_clock::time_point fInicioRel;
  std::atomic<bool> fFim{false};
  std::thread fThread;
};

class TIntegracaoTunelStompConectados : public TIntegracaoTunelStomp {
public:
  TIntegracaoTunelStompConectados(TContextoTunel& ctx, std::string id, std::string receiver, std::string topico,
                                  std::string funcao);
  const char* ClassName() const override { return "TIntegracaoTunelStompConectados"; }
  bool Expirou() override { return IniciadaHaMaisDe(59); }

protected:
  void Executar() override;
  std::string fReceiver, fTopico, fFuncao;
};

class TIntegracaoTunelStompTimeOut : public TIntegracaoTunelStomp {
public:
  using TIntegracaoTunelStomp::TIntegracaoTunelStomp;
  const char* ClassName() const override { return "TIntegracaoTunelStompTimeOut"; }
  bool Expirou() override { return IniciadaHaMaisDe(59); }

protected:
  void Executar() override;
};

class TIntegracaoTunelStompEscrever : public TIntegracaoTunelStomp {
public:
  TIntegracaoTunelStompEscrever(TContextoTunel& ctx, std::string id, std::string numeroSerie, int64_t codigo,
                                std::string mensagem, int destinatario, bool regiao, std::string receiver,
                                std::string topico, std::string funcao);
  const char* ClassName() const override { return "TIntegracaoTunelStompEscrever"; }
  int SegundosLimite() const override { return 120; }
  bool Expirou() override;

protected:
  void Executar() override;
  std::string fMensagem;
  int fDestinatario;
  bool fRegiao;
  std::string fReceiver, fTopico, fFuncao;
};

class TIntegracaoTunelStompSolicitar : public TIntegracaoTunelStomp {
public:
  TIntegracaoTunelStompSolicitar(TContextoTunel& ctx, std::string id, std::string numeroSerie, int64_t codigo,
                                 int tipoComando, std::string receiver, std::string topico, std::string funcao);
  const char* ClassName() const override { return "TIntegracaoTunelStompSolicitar"; }
  bool Expirou() override { return IniciadaHaMaisDe(SegundosLimite()); }

protected:
  void Executar() override;
  int fTipoComando;
  std::string fReceiver, fTopico, fFuncao;
};

class TGerenciadorIntegracaoTunelStomp {
public:
  explicit TGerenciadorIntegracaoTunelStomp(TContextoTunel& ctx);
  ~TGerenciadorIntegracaoTunelStomp();
  void Adicionar(std::unique_ptr<TIntegracaoTunelStomp> t);
  size_t TotalComandos();
  // Passes of the watch loop so far (tests wait on it).
  uint64_t Passadas() const { return fPassadas.load(); }

private:
  void Executar(std::stop_token parar);
  TContextoTunel& fCtx;
  std::mutex fTrava;
  std::vector<std::unique_ptr<TIntegracaoTunelStomp>> fLista;
  std::atomic<uint64_t> fPassadas{0};
  std::jthread fThread;
};

class TProcessarSolicitacoesTunel : public TProcessarSolicitacoes {
public:
  TProcessarSolicitacoesTunel(const TParametrosProcessarSolicitacoes& p, TContextoTunel& ctx)
      : TProcessarSolicitacoes(p), fCtx(ctx) {}

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  TContextoTunel& fCtx;
};

TClasseProcessarSolicitacoes ClasseTunel(TContextoTunel& ctx);

}  // namespace tunel
