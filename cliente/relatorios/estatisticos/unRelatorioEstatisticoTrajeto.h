#pragma once
// "Estatístico p/ Trajeto": for each chosen vehicle, one line of route statistics over a period
// of up to a month (distance, average and top speed, time in motion, the stops that count by the
// operation's stop time and operator and those that do not, the route's duration and its first
// and last position). The server answers the positions; the statistics are computed here
// (EstatisticaHistorico.h).
#include <map>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioEstatisticoTrajeto : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoTrajeto(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoTrajeto() override;

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicio;
  QLineEdit* edtDataFim;
  QLineEdit* edtHoraFim;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // A start date change takes the end to the next day at the start time.
  void edtDataInicialDateChange();
  // An end before the start moves to the day after the start; an end equal to it one hour on.
  void edtDataFimDateChange();
  // Leaving a time edit: an invalid time is refused; on one day an end not after the start
  // becomes the start plus one hour.
  bool HoraValida(QLineEdit* edit);
  void btnImprimirClick();

  // "999 m" up to three digits of whole metres, else the kilometres as "#.00 km".
  static std::string TextoDistancia(double metros);
  // The average speed over the time not stopped; "00 km/h" with none.
  static std::string TextoVelocidadeMedia(double metros, double segundosSemParada, double mediaEstatistica);

  // The local table the template prints (its last run's rows).
  tabelas::Tabela& Estatistico() { return cdsEstatistico_; }

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  struct TOperacaoCombo {
    std::string TempoParada, Operador;
  };

  TdmPrincipal& dm_;
  tabelas::Tabela cdsEstatistico_;
  std::unique_ptr<tabelas::Tabela> qryTempoLigacao_;
  std::map<int32_t, TOperacaoCombo> operacoes_;
  std::string inicio_, fim_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
