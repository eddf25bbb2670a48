#pragma once
// The LeitorLogs window "Processador de Logs": what to reprocess (the tunnel's logs folder, the
// unit folders, the packet kinds, the period of the information and, optionally, of the files,
// three options), the database path, and the run on a worker thread whose progress the window
// shows on its two bars. Message boxes go through Mensagem/Confirmar (tests replace them).
#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "ferramentas/leitorlogs/configuracao.h"
#include "ferramentas/leitorlogs/reprocessamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace leitorlogs {

class TfrmLeitorLogs : public QDialog {
  Q_OBJECT
public:
  TfrmLeitorLogs(plataforma::config::ArquivoIni& ini, TNorvaleLogger& log, QWidget* pai = nullptr);
  ~TfrmLeitorLogs() override;

  std::function<void(const QString&)> Mensagem;
  std::function<bool(const QString&)> Confirmar;
  // Called on the worker thread before the run starts (tests).
  std::function<void()> AntesDeExecutar;
  // Whether the device-data store runs (tests); default: a GravadorDispositivos process.
  std::function<bool()> ServicoGravadorEmExecucao;

  // Controls the tests drive.
  QLineEdit *edtLogs, *edtFiltro, *edtBanco, *edtDataIni, *edtHoraIni, *edtDataFim, *edtHoraFim, *edtArqIni, *edtArqFim;
  QListWidget* lstPastas;
  QCheckBox *chkTodos, *chkHodometro, *chkOrdenar, *chkExecutar, *chkHabilitarData;
  QCheckBox* chkTipos[4];
  QPushButton *btnSelecionar, *btnTestar, *btnProcessar;
  QProgressBar *barGeral, *barDispositivo;
  QLabel* lblGeral;

  void LerPastasLogs();
  void Filtrar();
  std::vector<TTipoPacote> TiposSelecionados() const;
  void Processar();
  bool EmExecucao() const { return static_cast<bool>(fExecucao); }
  void SalvarConfiguracoes();

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void MostrarPasta();
  bool TestarConexao(bool comMensagens);
  void HabilitarControles(bool habilitar);
  void ProcessamentoTerminado(bool recusado);
  void Aviso(const QString& s) {
    if (Mensagem) Mensagem(s);
  }

  plataforma::config::ArquivoIni& fIni;
  TNorvaleLogger& fLog;
  TConfiguracaoLeitorLogs fCfg;
  QStringList fTodas;
  std::unique_ptr<plataforma::bd::TBancoDados> fBanco;
  std::unique_ptr<TReprocessamento> fExecucao;
  std::thread fThread;
  double fInicio = 0;
};

}  // namespace leitorlogs
