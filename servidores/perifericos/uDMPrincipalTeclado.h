#pragma once
// The keypad server (PortaTeclado): the device-server core with the keypad's identity, its
// settings, the identification registry through which the store's answer "which vehicle is
// behind this keypad" reaches the decoder that asked, and its broker handler.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "servidores/avl/uDMControleDispositivo.h"
#include "servidores/avl/uProcessarSolicitacoesPeriferico.h"

namespace teclado {

class TdmTunelMQ;

// What the settings page shows and gives back (time-outs in minutes).
struct TConfiguracoesJanela {
  std::string Host, Identificador;
  int Porta = 61613;
  int NivelLogMQ = 0;  // 0 stError, 1 stWarning, 2 stDebug (the list's items)
  TLogLevel NivelLog = stError;
  double TimeOutTunelMinutos = 5, TimeOutDBMinutos = 1;
  bool Replicado = false;
  double TempoConsulta = 1;  // hours
};

class TProcessarSolicitacoesTeclado : public TProcessarSolicitacoesPeriferico {
public:
  using TProcessarSolicitacoesPeriferico::TProcessarSolicitacoesPeriferico;

protected:
  void ProcessarRespostaComando() override;
  void Acumular(const plataforma::json::Json& c) override;
  void InformarPacotesEnviados(const plataforma::json::Json& c) override;
  void Processar(const plataforma::json::Json& c) override;
};

class TDMPrincipal : public TDMControleDispositivo {
public:
  explicit TDMPrincipal(TOpcoesDM opcoes);
  ~TDMPrincipal() override;
  void DataModuleCreate() override;

  std::unique_ptr<TThreadProcessador> ClasseThreadProcessador() override;
  std::string GetIdentificadorDispositivo() const override { return "10"; }
  std::string GetIdentificadorTecnologia() const override { return "10"; }
  TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() override {
    return ::ClasseProcessarSolicitacoes<TProcessarSolicitacoesTeclado>();
  }
  std::string TopicoLeitura() const override { return "TecladoQuorel"; }

  // One "Processar" message (a keypad frame): the handler of its header code. idBroker is the
  // broker's message-id of that message (the same when it is delivered again).
  void ProcessarQuadro(const std::string& sender, int64_t idThread, const std::string& numeroSerie,
                       const std::string& payload, const std::string& tunelOrigem, const std::string& idBroker = {});
  // One "Acumular" message (a relayed download packet).
  void AcumularTunel(const std::string& numeroSerie, const std::string& tunelOrigem, const std::string& informacao,
                     int64_t codigoComando, const std::string& mensagem, int32_t periferico);

  // Identification registry.
  void RegistrarIdentificacao(const std::string& guid, std::weak_ptr<TdmTunelMQ> espera);
  void InformarIdentificacao(const std::string& guid, const DBDispositivos_Intf::TVeiculoBaixaHistorico& veiculo);
  void RemoverIdentificacao(const std::string& guid);
  size_t IdentificacoesRegistradas();

  // The settings page. Validation errors ("Favor informar uma porta maior do que 1024!", ...)
  // are given to `aviso`; a changed identifier or broker address asks `confirmar`.
  bool AplicarConfiguracoes(const TConfiguracoesJanela& c, const std::function<void(const std::string&)>& aviso = {},
                            const std::function<bool(const std::string&)>& confirmar = {});
  TConfiguracoesJanela MostrarConfiguracoes() const;
  bool ValidarConfiguracaoServidor(const std::string& identificador, const std::string& endereco, int porta,
                                   const std::function<void(const std::string&)>& aviso,
                                   const std::function<bool(const std::string&)>& confirmar) const;

  std::atomic<bool> EnvioAutomatico{false};
  std::atomic<bool> CalibracaoManual{false};
  std::string HostOlhoVivo = "127.0.0.1";
  int PortaOlhoVivo = 15000;
  int TempoLimiteOlhoVivoMs = 5000;
  std::filesystem::path ArquivoDat() const { return fOpcoes.ArquivoDat; }

private:
  std::mutex fSemaforoIdentificacao;  // "ListaThreadRepostaBaixa"
  std::map<std::string, std::weak_ptr<TdmTunelMQ>> fListaIdentificacao;
};

}  // namespace teclado
