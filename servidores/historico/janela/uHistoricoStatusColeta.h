#pragma once
// TfrmHistoricoStatusColeta: the collection-status feeder's window on the main thread beside its
// data module: the main log, the broker and time-out settings (applied at once) and the monitor
// of the per-vehicle workers.
#include <QCheckBox>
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
#include "servidores/historico/uAlimentadorStatusColeta.h"

namespace janela_servidores {

class TfrmHistoricoStatusColeta : public QWidget {
public:
  TfrmHistoricoStatusColeta(alim::TDMPrincipal& dm, std::filesystem::path arquivoDat, QWidget* pai = nullptr);
  ~TfrmHistoricoStatusColeta() override;

  // Closing the window ends the program (window mode).
  std::function<void()> AoFechar;

  void FormShow();
  void AtualizarVariaveis();
  void btnVerificarThreadsClick();
  void tmrThreadsTimer();
  void AlternarDebug();

  QTabWidget* Abas() const { return abas_; }
  QTimer& TimerThreads() { return tmrThreads_; }
  QLabel* Historicos(int i) const { return lblHistoricos_[static_cast<size_t>(i)]; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Montar();
  void MostrarConfiguracoes();
  void Marcar();

  alim::TDMPrincipal& dm_;
  std::filesystem::path arquivoDat_;
  QTabWidget* abas_ = nullptr;
  TPaginaLog* memo_ = nullptr;
  QWidget* abaDebug_ = nullptr;
  std::array<QRadioButton*, 3> rgLog_{};  // "  Error", "  Warning", "  Debug"
  QLineEdit *edtHost_ = nullptr, *edtPorta_ = nullptr, *edtIdentificador_ = nullptr;
  QComboBox* cbxLogAMQ_ = nullptr;
  QCheckBox* cbEnvioQueue_ = nullptr;
  QSpinBox *edtTimeoutHistorico_ = nullptr, *edtTimeoutMacro_ = nullptr;
  QPushButton *btnAplicar_ = nullptr, *btnVerificarThreads_ = nullptr;
  QLineEdit* edtIntervalo_ = nullptr;
  std::array<QLabel*, 10> lblHistoricos_{};
  QLabel* lblUltimaVerificacao_ = nullptr;
  QTimer tmrThreads_;
  bool monitor_ = false;
  bool preenchendo_ = false;
};

}  // namespace janela_servidores
