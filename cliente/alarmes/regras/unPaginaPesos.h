#pragma once
// The rule dialog's page "Configurações de Excessos Cometidos": an alarm event's weight and
// permitted percent, the operation data they come from, the loss simulator and the weights with
// their validity (the page's own table of "OperacoesAlarmes.AlarmePesoVigente", applied only by
// the dialog's successful "Salvar"). The arithmetic is uSimuladorPeso's and uPesosVigencia's.
#include <QWidget>

#include <memory>

#include "cliente/alarmes/regras/uPesosVigencia.h"
#include "cliente/alarmes/regras/uRegraAlarme.h"
#include "cliente/alarmes/regras/uSimuladorPeso.h"
#include "plataforma/tabelas/tabela.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cliente {

class ModeloTabela;

class TPaginaPesos : public QWidget, public IRegraAlarme {
  Q_OBJECT

public:
  explicit TPaginaPesos(QWidget* pai);
  ~TPaginaPesos() override;

  QLineEdit *EdtPeso, *EdtPercentual;
  QLineEdit *EdtSimuladorHorasTrabalho, *EdtSimuladorPercentFaixaVerde, *EdtSimuladorDuracaoSegundos;
  QLabel* lblDuracao;
  QSpinBox *edtNOcorrencia, *edtNDias, *edtSimuladorNOcorrencia, *edtSimuladorNDias, *spSimuladorDuracaoQuantidade;
  QLineEdit* EdtPerdaDesejada;
  QRadioButton *rbTempo, *rbQuantidade;  // rgTipoTolerancia
  QLabel *lblFaixaVerde, *lblPerda, *lblTolerancia, *lblPontos;
  QPushButton *BtnCalcularReverso, *BtnCalcularPeso, *btnAdicionar;
  QDateEdit* edtData;
  QTableView* gridPesoVigencia;

  int NumeroOcorrencias = 1, NumeroDias = 1;
  int OcorrenciasPeso = 0;
  alarmes::TResultadoSimulacao Resultado;
  // Questions of "Adicionar" (the page's boxes by default; the tests answer them).
  alarmes::TPerguntasPeso Perguntas;

  // The weights of the alarm event (its CODIGO), read from the server.
  void AbrirPesos(std::shared_ptr<tabelas::FonteDados> fonte, int codigoAlarmeEvento);
  tabelas::Tabela& Pesos() { return *pesos_; }
  // Applies the weights' pending changes (the dialog's "Salvar").
  void AplicarPesos();

  void Carregar(const tabelas::Tabela& linha) override;
  void Gravar(tabelas::Tabela& linha) override;
  bool EmUso() const override { return true; }
  // "Permitido", "Peso" and the period and duration checks of "Salvar".
  bool Validar() override;

  void Simular();
  void BtnCalcularReversoClick();
  void BtnCalcularPesoClick();
  void btnAdicionarClick();
  void rgTipoToleranciaClick();
  bool edtSimuladorHorasTrabalhoExit();
  bool edtSimuladorPercentFaixaVerdeExit();
  bool edtSimuladorDuracaoSegundosExit();
  bool EdtPercentualExit();
  bool EdtPerdaDesejadaExit();

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  alarmes::TEntradaSimulacao Entrada() const;
  bool PeriodoVazio() const;
  bool PeriodoPreenchido();
  std::unique_ptr<tabelas::Tabela> pesos_;
  ModeloTabela* modelo_ = nullptr;
  int codigoAlarmeEvento_ = 0;
  bool carregando_ = false;
};

}  // namespace cliente
