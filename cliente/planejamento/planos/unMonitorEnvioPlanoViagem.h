#pragma once
// "Comandos do Plano de Viagem": the modal monitor of one travel-plan sending. It lists the
// commands of the plan the user requested since the sending started and applies to them the
// status changes the server pushes, every 2000 ms, until every command has succeeded (OK), the
// user cancels the sending (Cancel) or leaves.
#include <QTimer>

#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmComandosEnvioPlanoViagem : public TfrmFormSkin {
  Q_OBJECT

public:
  // plano, dispositivo: the sending; pedido: the server's time when it started.
  TfrmComandosEnvioPlanoViagem(QWidget* dono, int plano, int dispositivo, double pedido);
  ~TfrmComandosEnvioPlanoViagem() override;

  // The one open monitor, or null.
  static TfrmComandosEnvioPlanoViagem* Instancia();

  // A pushed status change, applied at the next tick; the monitor keeps its own copy (the
  // caller's object lives only as long as the delivery). Null only repaints.
  void AdicionarPendencia(const ServidorDataBase_Intf::TNovaPendencia* pendencia);
  // Every listed command ended with success; an empty list has nothing that succeeded.
  bool TodosComandosSucesso();
  // One tick of the timer.
  void AtualizarPendencias();
  void btnCancelarEnvioClick();
  // Left without a cancel (the window closed): neither OK nor Cancel, so the editor does not
  // report a cancel that never happened.
  static constexpr int kSaiuSemCancelar = 2;
  void done(int resultado) override;

  int PlanoEnviado = 0, DispositivoDestino = 0;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TNovaPendencia>> PendenciasRecebidas;
  bool CancelamentoSolicitado = false;

  std::unique_ptr<tabelas::Tabela> qryComandosPendentes;
  QTableView* grdComandos;
  QPushButton* btnCancelarEnvio;
  QTimer* tmrAtualizar;

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  std::unique_ptr<ModeloTabela> modelo_;
};

}  // namespace cliente
