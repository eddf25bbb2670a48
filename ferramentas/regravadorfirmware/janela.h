#pragma once
// The firmware updater's window: device type, firmware file, sending window, limits, the fleet
// tree with its filters, the selection, "Enviar Região" and the statuses while a scheduler runs.
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "ferramentas/regravadorfirmware/regras.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace firmware {

class TFrmPrincipal : public QMainWindow {
  Q_OBJECT
public:
  explicit TFrmPrincipal(TdmPrincipal& dm, QWidget* pai = nullptr);
  ~TFrmPrincipal() override;

  // What the operator is told (a message box by default; tests record it).
  std::function<void(const QString&)> AoMensagem;
  // The password typed in "Informe a Senha" (none: cancelled).
  std::function<std::optional<std::string>()> PedirSenha;

  void SelecionarTipo(int indice);
  const TTipoDispositivo& Tipo() const;
  void CarregarEmpresas();
  void CarregarOperacoes();
  void AtualizarDispositivos();
  // ">" (one, the current node), ">>" (all), "<", "<<".
  void Mover(bool paraSelecao, bool todos);
  void EnviarRegiao();
  bool ConfirmarSenha();
  void Remover(QTreeWidgetItem* item);
  void AtualizarStatus();
  void AtualizarHabilitacao();
  // Called from broker handler threads.
  void MostrarPacotesEnviados(int64_t codigoComando, const std::string& pacotes);
  QString FiltroAplicado() const;
  // The entry of the chosen type on a top-level node (its own, or its first child's).
  std::shared_ptr<TInterface> EntradaDoTipo(QTreeWidgetItem* item) const;

  QButtonGroup* grpTipo = nullptr;
  QLineEdit *edtRegiao = nullptr, *edtArquivo = nullptr, *edtNSDe = nullptr, *edtNSAte = nullptr,
            *edtTentativas = nullptr, *edtSimultaneo = nullptr;
  QPushButton *btnProcurar = nullptr, *btnEnviar = nullptr, *btnAdicionar = nullptr, *btnAdicionarTodos = nullptr,
              *btnRetirar = nullptr, *btnRetirarTodos = nullptr;
  QDateTimeEdit *dtInicio = nullptr, *dtFim = nullptr;
  QComboBox *cbxEmpresa = nullptr, *cbxOperacao = nullptr, *cbxFiltro = nullptr, *cbxTipoLista = nullptr;
  QCheckBox *chkIgnicao = nullptr, *chkTelemetria = nullptr;
  QTreeWidget *trvAVL = nullptr, *trvSelecionados = nullptr;
  QLabel* lblVersao = nullptr;
  QTimer tmrAtualizar;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Mensagem(const QString& texto);
  QTreeWidgetItem* RaizAVL() const;
  QTreeWidgetItem* RaizSelecionados() const;
  QString RotuloSelecao(QTreeWidgetItem* item) const;
  void AtualizarRotulos();
  void DesenharNo(QTreeWidgetItem* item);
  void RegistrarBroker();

  TdmPrincipal& dm_;
  int tipo_ = 1;
  std::map<QTreeWidgetItem*, std::shared_ptr<TInterface>> entradas_;
  std::recursive_mutex trava_;
  QTimer tmrRegistrar_;
};

}  // namespace firmware
