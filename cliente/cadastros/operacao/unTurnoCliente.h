#pragma once
// "Programação para o Cliente": for one customer row of an area, a route or an itinerary, the
// customer's shift, visit set and delivery set. A set is one of the operation's shared sets, or,
// with "Customizado", the customer's own, made or edited through the set editors ("Customizar").
// "Confirmar" writes the chosen codes into the caller's customer row; the caller saves it.
//
// Calling protocol (the area, route and itinerary editors):
//   TfrmTurnoCliente t(this);
//   t.CodigoTurno = t.CodigoPeriodoVisita = t.CodigoPeriodoEntrega = -1;
//   t.setWindowTitle(t.windowTitle() + " » " + customer name);       // areas and routes
//   t.CodigoTurno = CODIGOTURNO (empty 0); t.ckTurnos->setChecked(t.CodigoTurno != 0);
//   t.CodigoPeriodoVisita = CODIGOPERIODOVISITA; t.ckPrevisao->setChecked(true);
//   t.CodigoPeriodoEntrega = CODIGOPERIODOENTREGA; t.ckEntrega->setChecked(true);
//   t.ckEntregaCustomizado->setChecked(PROGRAMACAOCUSTOMIZADA == "T");
//   t.ckVisitaCustomizado->setChecked(VISITACUSTOMIZADA == "T");
//   t.pnlOpcoes->hide(); t.CodigoOperacao = ...; t.TabelaDestino = &customerRows;
//   t.exec();  // Accepted: the row was written
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace cliente {

class TfrmTurnoCliente : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmTurnoCliente(QWidget* dono);
  ~TfrmTurnoCliente() override;

  int CodigoTurno = -1;
  int CodigoPeriodoVisita = -1;
  int CodigoPeriodoEntrega = -1;
  int CodigoOperacao = 0;
  tabelas::Tabela* TabelaDestino = nullptr;

  QWidget* pnlOpcoes;
  QCheckBox *ckTurnos, *ckPrevisao, *ckEntrega;
  QTabWidget* pgcTurnos;
  QWidget *tsTurnos, *tsVisitas, *tsEntrega, *tsVazia;
  QTableWidget* grdTurnos;
  // One side per set kind: the visit forecast (0) and the delivery windows (1).
  struct TLado {
    QCheckBox* ckCustomizado;
    QPushButton* btnCustomizar;
    QTableWidget* grdConjuntos;
    QWidget* pnlPrevia;
    QTableWidget* grdPeriodos;
    QTableWidget* grdDias;
    std::unique_ptr<tabelas::Tabela> conjuntos, periodos, agenda;
    bool atualizando = true;  // the row-change rule waits while lists open or are updated
    const char* Tipo = "A";   // TIPOPERIODO
  };
  TLado Visita, Entrega;
  QCheckBox *ckVisitaCustomizado, *ckEntregaCustomizado;
  QPushButton *btnCancelar, *btnConfirmar;

  // A click in the shift grid's check column (the only way to choose a shift).
  void ClicarTurno(int linha);
  // A click in the delivery grid's check column.
  void ClicarEntrega(int linha);
  // Moving to a set row (click or keys).
  void IrParaConjunto(TLado& lado, int linha);
  void Customizar(TLado& lado);
  void Confirmar();
  // The chosen code of a side.
  int& Escolhido(TLado& lado) { return &lado == &Visita ? CodigoPeriodoVisita : CodigoPeriodoEntrega; }
  // Whether a row of a grid is drawn checked.
  static bool Marcado(const QTableWidget* grade, int linha);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void MontarLado(TLado& lado, QWidget* pagina, const char* tipo);
  void ClicarOpcao(QCheckBox* box);
  void MudarCustomizado(TLado& lado);
  void MudouLinha(TLado& lado);
  // The set grid: its rows (at the opening) and the chosen set's mark.
  void PreencherConjuntos(TLado& lado, bool linhas = false);
  void PreencherTurnos();
  void Abrir();
  std::unique_ptr<tabelas::Tabela> qryTurnos_;
  bool mostrado_ = false;
};

void RegistrarTurnoCliente();

}  // namespace cliente
