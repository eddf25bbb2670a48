#pragma once
// TfrmServidorProcessos: the processing server's window on the main thread beside its data
// module: the main log, the settings the data module reads (applied at once), reloading the
// operations or the sectors, and the workers' progress.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>

#include "servidores/dbdispositivos/janela/comum_janela.h"
#include "servidores/processos/uDMPrincipal.h"

namespace janela_servidores {

// Status labels of the Debug tab, in the order they are shown.
enum TRotuloProcessos : int {
  rpPeriodico,
  rpReprocessamento,
  rpAlarmes,
  rpPacMan,
  rpColetor,
  rpServidor,
  rpCumprimentos,
  rpRotas,
  rpSetores,
  rpSetoresMacros,
  rpSetoresPeriodicos,
  rpCmdMotoristas,
  rpTotalRotulos
};

class TfrmServidorProcessos : public QWidget {
public:
  TfrmServidorProcessos(processos::TdmPrincipal& dm, std::filesystem::path arquivoDat, QWidget* pai = nullptr);
  ~TfrmServidorProcessos() override;

  // Closing the window ends the program (window mode).
  std::function<void()> AoFechar;

  void FormShow();
  void btnAplicarClick();
  void btnRecarregarOperacoesClick();
  void btnRecarregarSetoresClick();
  void btnVerificarThreadsClick();
  void tmrResumoTimer();
  void AlternarDebug();
  // The settings as the data module holds them, into the fields.
  void MostrarConfiguracoes();

  QTabWidget* Abas() const { return abas_; }
  QTimer& TimerResumo() { return tmrResumo_; }
  QLabel* Rotulo(int i) const { return rotulos_[static_cast<size_t>(i)]; }
  TPaginaLog* PaginaLog() const { return memo_; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Montar();
  void Marcar();

  processos::TdmPrincipal& dm_;
  std::filesystem::path arquivoDat_;
  QTabWidget* abas_ = nullptr;
  TPaginaLog* memo_ = nullptr;
  QWidget *abaConfig_ = nullptr, *abaDebug_ = nullptr;
  std::array<QRadioButton*, 3> rgLog_{};
  QLineEdit *edtIPServidorAMQ_ = nullptr, *edtPortaAMQ_ = nullptr, *edtIdentificador_ = nullptr,
            *edtItinerarioAguardaProcessamento_ = nullptr;
  QComboBox* cbxNivelLog_ = nullptr;
  QSpinBox *edtTempoAlarme_ = nullptr, *edtTempoPeriodico_ = nullptr, *edtMaxPeriodicoSimultaneos_ = nullptr,
           *edtTempoLimpezaPeriodico_ = nullptr, *edtItinerarioTimeoutBaixa_ = nullptr, *edtDeltaFimColeta_ = nullptr;
  QPushButton *btnAplicar_ = nullptr, *btnRecarregarOperacoes_ = nullptr, *btnRecarregarSetores_ = nullptr,
              *btnVerificarThreads_ = nullptr;
  QLineEdit* edtIntervalo_ = nullptr;
  std::array<QLabel*, rpTotalRotulos> rotulos_{};
  QLabel *lblUltimaVerificacao_ = nullptr, *lblInfoAlarmes_ = nullptr;
  QTimer tmrResumo_;
  bool monitor_ = false;  // the timer's tag
  bool preenchendo_ = false;
};

}  // namespace janela_servidores
