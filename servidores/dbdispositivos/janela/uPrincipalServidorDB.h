#pragma once
// TfrmPrincipalServidorDB: the operator window of the device-data store and of the history
// store. It lives on the main thread beside the data module and reaches it only through
// INucleoServidorDB, which each program implements over its own data module.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbdispositivos/janela/comum_janela.h"

namespace janela_servidores {

// Status labels of the debug tab, in the order they are shown.
enum TRotuloTrabalhador : int {
  rtAlarmesV1,
  rtAlarmesV2,
  rtEstatistico,
  rtPeriodico,
  rtHistorico,
  rtComandosDBC,
  rtComandoStatus,
  rtComandoEnvio,
  rtTotalRotulos
};

// What the window needs of the data module (called on the main thread).
class INucleoServidorDB {
public:
  virtual ~INucleoServidorDB() = default;
  virtual std::filesystem::path ArquivoDat() = 0;
  virtual std::string TituloAplicacao() = 0;
  virtual TNorvaleLogger& Log() = 0;
  // The main log's level and the loggers that follow it.
  virtual void AplicarNivelLog(TLogLevel nivel) = 0;
  virtual bool Replicado() = 0;
  virtual void AtualizarListaIgnorados(bool replicado, bool forcar) = 0;
  // The garbage-collection switch: kept in the settings, nothing else here.
  virtual void DefinirControleGC(bool) {}
  // "Inserir Comando Historico": only the history store lets the operator switch it.
  virtual bool ComandoHistoricoAlteravel() { return false; }
  virtual bool InserirComandoHistorico() { return true; }
  virtual void DefinirInserirComandoHistorico(bool) {}
  virtual bool EnvioListaMotoristas() { return false; }
  virtual void DefinirEnvioListaMotoristas(bool) {}
  virtual void EnviarConfiguracoesGerais() = 0;
  virtual void AtualizarVeiculos() = 0;
  virtual void TestarDBC() = 0;
  // Identifier, host, port and broker log level for the running reader and writer.
  virtual void AplicarConexao(const std::string& identificador, const std::string& ip, int porta, TLogLevel nivel) = 0;
  // "Envio de CG" of the debug tab: the periodic processor sends no control-group data while it
  // is checked.
  virtual void DefinirNaoEnviarCG(bool) {}
  // Status line of each worker label (nothing: the label keeps its text).
  virtual std::array<std::optional<std::string>, rtTotalRotulos> Resumos() = 0;
  virtual std::string InformacaoLeituraStomp() = 0;
  // The partner (bus) connection: the history store writes it and restarts the forwarding thread.
  virtual bool BusHabilitado() { return false; }
  virtual void AplicarConexaoBus(bool ligado, const std::string& tipo, const std::string& url) {}
};

class TfrmPrincipalServidorDB : public QWidget {
public:
  // `legenda`: the window's caption ("GPS_NorvaleDBDispositivo%s - Versão %s" for the store).
  TfrmPrincipalServidorDB(INucleoServidorDB& nucleo, const QString& legenda, QWidget* pai = nullptr);
  ~TfrmPrincipalServidorDB() override;

  // Closing asks first; the frame's stop runs on Yes.
  std::function<void()> AoConfirmarFechamento;

  // Event handlers (public for the window's own tests and the frame).
  void FormShow();
  void rgLogClick(int indice);
  void btnAplicarClick();
  void btnAplicarConexaoClick();
  void btnRecarregarListasClick();
  void btnDBCClick();
  void btnLogThreadsClick();
  void tmrThreadsTimer();
  void tmrDesligarComandoTimer();
  void AlternarDebug();

  QTabWidget* Abas() const { return abas_; }
  QTimer& TimerThreads() { return tmrThreads_; }
  QTimer& TimerDesligarComando() { return tmrDesligarComando_; }
  QLabel* RotuloTrabalhador(int i) const { return rotulos_[static_cast<size_t>(i)]; }
  TPaginaLog* PaginaLog() const { return memo_; }
  // The time the history-command box comes back on by itself.
  QDateTime& HoraReligarComando() { return religar_; }
  bool VerificandoThreads() const { return verificando_; }
  int IndiceLog() const { return indiceLog_; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Montar(const QString& legenda);
  void MarcarConfiguracao();
  void MarcarConexao();
  void AtualizarGrupoBus();

  INucleoServidorDB& nucleo_;
  QTabWidget* abas_ = nullptr;
  TPaginaLog* memo_ = nullptr;
  QWidget *abaConfig_ = nullptr, *abaConexoes_ = nullptr, *abaDebug_ = nullptr;
  std::array<QRadioButton*, 3> rgLog_{};
  QCheckBox *cbInserirComando_ = nullptr, *cbReplicado_ = nullptr, *cbEnvioListaMotoristas_ = nullptr,
            *cbControleAton_ = nullptr;
  QLabel* lblTempoComando_ = nullptr;
  QLineEdit* edtTimeOut_ = nullptr;
  QPushButton *btnDBC_ = nullptr, *btnRecarregarListas_ = nullptr, *btnAplicar_ = nullptr;
  QLineEdit *edtHost_ = nullptr, *edtPorta_ = nullptr, *edtIdentificador_ = nullptr, *edtUrl_ = nullptr;
  QComboBox* cbxLogAMQ_ = nullptr;
  QGroupBox* grpBus_ = nullptr;
  QCheckBox* rbxConexaoBus_ = nullptr;
  QRadioButton *rbnRO_ = nullptr, *rbnAMQ_ = nullptr;
  QPushButton* btnAplicarConexao_ = nullptr;
  std::vector<QCheckBox*> debug_;
  QCheckBox* cbEnvioCG_ = nullptr;
  std::array<QLabel*, rtTotalRotulos> rotulos_{};
  QLabel* lblUltimaVerificacao_ = nullptr;
  QPushButton* btnLogThreads_ = nullptr;
  QLineEdit* edtIntervalo_ = nullptr;
  QLabel *stsInicio_ = nullptr, *stsLeitura_ = nullptr;
  QTimer tmrThreads_, tmrDesligarComando_, tmrEnvioCG_;
  bool verificando_ = false;
  bool mostrando_ = false;  // FormShow filling the fields: no change marks
  int indiceLog_ = 0;
  int minutos_ = 5;
  QDateTime religar_;
};

// 0 "  Error", 1 "  Debug", 2 "  Warning" of the log choice.
int IndiceNivelLog(TLogLevel nivel);
TLogLevel NivelDoIndice(int indice);
const char* TextoNivelIndice(int indice);

}  // namespace janela_servidores
