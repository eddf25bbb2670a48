#pragma once
// The services window ("Gerenciador de Servidores"): for every supervised service whether it is
// available at the site, whether the watchdog keeps it running and whether it belongs to the
// weekly restart; the weekday restart times; the general settings the watchdog hands to all
// services. It starts or stops nothing itself: every change goes to the watchdog over the broker
// and every value shown is what the watchdog (or, for the general settings, the device-data
// store) last sent.
//
// Everything here runs on the window's thread. The broker handlers decode on their own threads
// and hand the states over through TEntregaOrdenada; the window drains it in delivery order.
// The controls carry the object names the operators' documentation uses (cbxZORO, edtSegunda,
// btnAplicarExecucao, ...), so they can be found with findChild.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <memory>
#include <thread>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "componentes/norvale/NorvaleSemaphore.h"
#include "supervisao/painel/NucleoPainel.h"

namespace supervisao::painel {

enum TTipoPageControle { tpcPrincipal = 0, tpcConfigReinicio = 1 };

class TfrmGuardian : public QWidget {
public:
  explicit TfrmGuardian(QWidget* pai = nullptr);
  ~TfrmGuardian() override;

  // Appliers of the received states (window thread).
  void LerServicosDisponiveis(const TConfigNorvaleServers& servicos);
  void SetarServidorLigado(const TConfigExecuteServers& servicos);
  void LerRestartServicos(const TConfigRestartServers& servicos);
  void LerConfiguracoesGerais(bool habilitarTela);

  // Operator actions.
  void btnAplicarExecucaoClick();
  void btnAplicaAlteracaoResetClick();
  void btnAplicarDisponibilidadeClick();
  void btnAplicarAlteracaoConfigGeralClick();
  void btnReiniciarUI0Click();
  void MudarPagina();
  // Leaving a weekday field: a text that is no time of day brings the error dialog and "00:00".
  void edtSegundaExit(QLineEdit* campo);

  // One pass of the 1 s timer.
  void tmrVerificacaoTimer();
  bool ProcessoNormal() const { return fTag == 0; }

  TGerenteComunicacao& Gerente() { return fGerente; }
  const TPedidosPainel& Pedidos() const { return fPedidos; }
  // The window's page control and status text.
  QTabWidget* pgcCentral = nullptr;
  QLabel* stbInfo = nullptr;
  QLabel* lblUltimoReset = nullptr;
  QLabel* lblVersaoApp = nullptr;
  QLabel* lblActiveMQ = nullptr;

protected:
  void closeEvent(QCloseEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void CriarPaginaStatus();
  void CriarPaginaReset();
  void CriarPaginaDisponiveis();
  void CriarPaginaConfigGeral();
  void FormCreate();
  void TratarAMQ();
  void Drenar();
  void Enviar(const std::string& funcao, const TMembros& membros);
  void EnviarSemCorpo(const std::string& funcao);
  // The apply buttons' shared frame: the work runs with the timer off; an error reaches the
  // error dialog and leaves the pressed button disabled.
  void Aplicar(QPushButton* botao, const std::function<void()>& trabalho);
  void HabilitarComponentes(QWidget* pagina);
  void MostrarErro(const QString& texto);
  void AtualizarStatus();
  void AjustarLargura();
  TConfigExecuteServers MarcadosExecucao() const;

  TConfigPainel fConfig;
  std::unique_ptr<TNorvaleLogger> fLog, fLogEscritor, fLogLeitor;
  std::unique_ptr<TNorvaleSemaphore> fsmShowInfo;
  TConfigServidoresStomp ConfigServidorStomp;
  std::shared_ptr<TEntregaOrdenada> fEntrega;
  TPedidosPainel fPedidos;
  QTimer tmrVerificacao;
  int fTag = 0;
  bool fDrenando = false;
  bool fBrokerIniciado = false;
  bool ForcarDesligarReinicio = false;

  // Page 0.
  struct TCaixaStatus {
    QCheckBox* Caixa;
    bool TConfigNorvaleServers::*Habilitar;  // nullptr: enabled by every availability state
    bool TConfigExecuteServers::*Campo;
  };
  std::vector<TCaixaStatus> fStatus;
  QCheckBox* cbxTunel = nullptr;
  QPushButton* btnAplicarExecucao = nullptr;
  // Page 1.
  struct TCaixaReset {
    QCheckBox* Caixa;
    bool TConfigRestartServers::*Campo;
    bool TConfigNorvaleServers::*Habilitar;
  };
  std::vector<TCaixaReset> fReset;
  std::array<QLineEdit*, 7> fDias{};  // Sunday first
  QPushButton* btnAplicaAlteracaoReset = nullptr;
  // Page 2.
  struct TCaixaDisponivel {
    QCheckBox* Caixa;
    bool TConfigNorvaleServers::*Campo;
  };
  std::vector<TCaixaDisponivel> fDisponiveis;
  QPushButton* btnAplicarDisponibilidade = nullptr;
  // Page 3.
  QComboBox* cbxLogServicos = nullptr;
  QLineEdit* edtHostAMQ = nullptr;
  QLineEdit* edtPortaAMQ = nullptr;
  QComboBox* cbxLogAMQ = nullptr;
  QCheckBox* chbReplicado = nullptr;
  QPushButton* btnAplicarAlteracaoConfigGeral = nullptr;
  QPushButton* btnReiniciarUI0 = nullptr;

  // The broker: the manager's watchdog restarts the connection on a loop of its own, so the
  // window's thread never waits for it.
  asio::io_context fIo;
  asio::executor_work_guard<asio::io_context::executor_type> fTrabalho;
  std::thread fThreadIo;
  TGerenteComunicacao fGerente;  // after the loop: goes first
};

}  // namespace supervisao::painel
