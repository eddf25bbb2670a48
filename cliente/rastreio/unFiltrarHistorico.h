#pragma once
// "Filtrar Histórico": the period of history a tracking screen loads, either one day within one
// of the company's visiting periods ("No dia de") or a free span of dates and hours ("No período
// de"), with the load's options. The single-vehicle screen also opens it as "Filtrar Periódicos";
// the alarm report's map preview restricts it to the report's dates.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkin.h"
#include "cliente/rastreio/uSessaoRastreamento.h"
#include "plataforma/base/datahora.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
namespace tabelas {
class Tabela;
}

namespace cliente::setores {

// "dd/mm/yyyy" and "h:nn" (blanks and '_' of the masks ignored) as one date-time; none when either
// is no date or no time.
std::optional<TDateTime> LerDataHoraTela(const QString& data, const QString& hora);

class TfrmFiltrarHistoricoRastreamento : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmFiltrarHistoricoRastreamento(QWidget* dono, TSessaoRastreamento sessao);
  ~TfrmFiltrarHistoricoRastreamento() override;

  bool RestringirDatas = false;
  TDateTime DataMinima = 0;
  TDateTime DataMaxima = 0;

  // The period chosen; EConvertError for a text that is no date and time.
  TDateTime DataHoraInicial() const;
  TDateTime DataHoraFinal() const;
  bool LimparHistoricos() const;
  bool ForcarBaixa() const;

  // "Enviar" and the service option (Ctrl+Shift+Alt+F7).
  void aclEnviarExecute();
  void actPasswordExecute();
  // The password prompt: the typed password, none when cancelled (tests drive the real one).
  std::function<std::optional<QString>()> PedirSenha;

  QRadioButton* crbPeriodoVisita;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtDataVisita;
  QComboBox* cbxPeriodoVisita;
  QLineEdit* edtHoraInicioVisita;
  QLineEdit* edtHoraTerminoVisita;
  QLineEdit* EdtDataInicial;
  QLineEdit* EdtDataFinal;
  QLineEdit* EdtHoraInicial;
  QLineEdit* EdtHoraFinal;
  QCheckBox* ckLimparHistorico;
  QCheckBox* ckSomenteEmBanco;
  QCheckBox* ckForcarBaixa;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;
  std::unique_ptr<tabelas::Tabela> qryPeriodoVisita;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void AbrirPeriodos();
  void HorasDoPeriodo();
  void AlternarModo();
  void AtualizarEnviar();
  bool ModoDia() const;

  TSessaoRastreamento fSessao;
  bool fMostrado = false;
};

// "Filtrar Velocidade": a speed and a comparison the caller presets and reads.
class TfrmFiltroVelocidade : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFiltroVelocidade(QWidget* dono);
  QSpinBox* edtVelocidade;
  QButtonGroup* RgOperador;  // 0 "Maior Igual", 1 "Menor Igual"
  QPushButton* btnAplicar;
  QPushButton* btnCancelar;
  // ">" for item 0, "<" otherwise.
  QString Operador() const;
};

// "Pontos de Parada": the stop time and comparison of the stop points shown.
class TfrmFiltrarHistoricoPontosParada : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFiltrarHistoricoPontosParada(QWidget* dono);
  void SetTempoParada(TDateTime Tempo);
  // EConvertError when the edit holds no time.
  TDateTime GetTempoParada() const;
  QString GetOperador() const;
  void btnAplicarClick();

  QLineEdit* EdtTempoDeParada;
  QButtonGroup* RgOperador;
  QPushButton* btnAplicar;
  QPushButton* btnCancelar;
};

// "Estatísticas do Trecho": the property and value lines a screen computed.
class TfrmRastreamentoEstatisticas : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmRastreamentoEstatisticas(QWidget* dono);
  // A line; two empty texts make a blank separator.
  void AdicionarInformacao(const QString& Propriedade, const QString& Valor);
  QTreeWidget* grdInformacoes;

protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace cliente::setores
