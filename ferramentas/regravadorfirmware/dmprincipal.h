#pragma once
// RegravadorFirmware's data module: settings (time-outs kept in range and written back, broker,
// the send password), the device checks on the database, the broker link under the application
// name "AtualizadorFirmware" with its handler (answers of the tunnel, the AVL server and the
// stores, taken only from the entitled broker users), and the running scheduler.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "ferramentas/regravadorfirmware/atualizador.h"
#include "plataforma/bd/banco.h"

namespace firmware {

// "pbkdf2_sha256$<iterations>$<salt>$<hash>" (Base64) of a password, with a new random salt.
std::string HashSenha(const std::string& senha, uint32_t iteracoes = 210000);
bool SenhaEmHash(const std::string& valor);

enum class TConfirmacaoSenha { Ok, Invalida, NaoConfigurada };

// A device row of the fleet lists.
struct TLinhaDispositivo {
  int32_t Codigo = 0;
  std::string NumeroSerie, Conectado, StatusIgnicao, VersaoFW, Identificador, VersaoFWKey;
};
// A device installed on the same vehicle as an AVL unit.
struct TInstalado {
  int32_t Codigo = 0;
  std::string Descricao, Identificador, NumeroSerie;
};

class TdmPrincipal : public IServicosFirmware {
public:
  // Reads "RegravadorFirmware.dat" and ".con" from the program folder. `tempoRegistro` is the
  // broker registration retry (1576 ms).
  TdmPrincipal();
  ~TdmPrincipal() override;
  TdmPrincipal(const TdmPrincipal&) = delete;
  TdmPrincipal& operator=(const TdmPrincipal&) = delete;

  // One tick of the registration timer: starts the broker link. Answers whether it is up (the
  // caller retries after 1576 ms otherwise).
  bool RegistrarServidorMQ();
  TGerenteComunicacao& Gerente() { return gerente_; }

  // The scheduler (the window makes and frees it).
  void DefinirAtualizador(std::shared_ptr<TAtualizadorFirmware> a);
  std::shared_ptr<TAtualizadorFirmware> Atualizador();

  // The operator's password for sends and removals against the salted hash of the settings.
  TConfirmacaoSenha ConfirmarSenha(const std::string& digitada) const;

  // Handler entry points.
  void Tratar(const std::string& funcao, const std::string& usuario, const std::string& sender,
              const std::string& corpo);
  // The window's packet display and pending-request hook (set by the window).
  std::function<void(int64_t, const std::string&)> AoPacotesEnviados;

  // IServicosFirmware
  void EnviarTunel(const std::string& receiver, const std::string& funcao, const std::string& numeroSerie,
                   int64_t codigoComando, int destinatario, const std::string& mensagem) override;
  void SolicitarTunel(const std::string& receiver, const std::string& numeroSerie, int64_t codigoComando) override;
  void SolicitarTunelDestino(const std::string& numeroSerie) override;
  void StatusBaixaEnvioFirmware(int64_t codigoBaixa, int32_t codigoAVL, const std::string& tipo) override;
  void InserirComandoEstatistico(const std::string& numeroSerie) override;
  void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& tipoDispositivo) override;
  bool Conectado(int32_t codigo) override;
  bool IgnicaoDesligada(int32_t codigo) override;
  std::chrono::milliseconds TimeOut() const override { return timeOut_; }
  std::chrono::milliseconds TimeOutTunel() const override { return timeOutTunel_; }
  TNorvaleLogger& Log() override { return log_; }
  std::unique_ptr<TNorvaleLogger> CriarLogTransferencia(const std::string& numeroSerie) override;

  // The window's lists (queries "Empresas", "Operacoes", "TodosDispositivos" / "Dispositivos" /
  // "DispositivosOperacao", "DispositivosInstaladosAVL").
  std::vector<std::pair<int32_t, std::string>> Empresas();
  std::vector<std::pair<int32_t, std::string>> Operacoes(int32_t empresa);
  // Operation when not 0, else company when not 0, else all.
  std::vector<TLinhaDispositivo> Dispositivos(int32_t empresa, int32_t operacao);
  std::vector<TInstalado> DispositivosInstaladosAVL(int32_t codigoAVL);

  const std::string& IdentificadorServidor() const { return identificadorServidor_; }
  const std::vector<std::string>& UsuariosRespostas() const { return usuariosRespostas_; }

private:
  // CONECTADO and STATUS_IGNICAO of a device (false, 'I' when it is not found).
  std::pair<bool, std::string> EstadoDispositivo(int32_t codigo);
  void LogW(const std::string& texto);
  // Runs a query with integer parameters on the program's connection (reconnecting once) and
  // hands each row's columns, as texts, to `linha`.
  void Consultar(const std::string& sql, const std::vector<std::pair<std::string, int32_t>>& parametros,
                 const std::function<void(const std::vector<std::string>&)>& linha);

  TNorvaleLogger log_, logLeitor_, logEscritor_;
  std::chrono::milliseconds timeOut_{120000}, timeOutTunel_{1200000};
  std::string identificadorServidor_ = "AtualizadorFirmware";
  TLogLevel nivelThread_ = stError;
  std::string senhaHash_;
  std::vector<std::string> usuariosRespostas_ = ListaUsuariosBroker(kUsuariosRespostasFirmware);
  std::mutex mBanco_;
  plataforma::bd::ParametrosConexao banco_;
  std::unique_ptr<plataforma::bd::TBancoDados> conexao_;
  std::mutex mAtualizador_;
  std::shared_ptr<TAtualizadorFirmware> atualizador_;
  TConfigServidoresStomp stomp_;
  TGerenteComunicacao gerente_;  // after the loggers: stopped before they go
};

}  // namespace firmware
