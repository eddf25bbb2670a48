#pragma once
// What the operation registry screens need of the operation editor that opens them, so that they
// never reach into its class: its operation, its customers' display mode, whether it has a visit
// period, and its tabs. The editor implements it; tests use a stand-in screen named
// "frmOperacoesEdit".
#include <QObject>
#include <QString>

namespace cliente {

class IOperacaoDona {
public:
  virtual ~IOperacaoDona() = default;
  virtual int CodigoOperacao() const = 0;
  // MODO_VISUALIZACAO_CLIENTES ("R": customers' names only).
  virtual QString ModoVisualizacao() const = 0;
  virtual bool SemPeriodoVisita() const = 0;
  // Whether the current tab is "Períodos de Visitas" (else the period screens edit delivery windows).
  virtual bool AbaPeriodosVisitas() const = 0;
  virtual void RepintarAbaAtual() = 0;
  virtual void IrParaPeriodosVisitas() = 0;
  // The technology row current in the editor's technologies (0 when none) and the operation's
  // description: the sector-status lists made from the macro tabs show that technology's flags.
  virtual int CodigoTecnologia() const { return 0; }
  virtual QString DescricaoOperacao() const { return {}; }
};

// The operation editor among the object and its owners; null when none is.
IOperacaoDona* OperacaoDona(const QObject* objeto);

}  // namespace cliente
