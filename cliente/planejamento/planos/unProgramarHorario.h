#pragma once
// TfrmProgramacaoHorario ("Programação de Horários do PC"): the times a vehicle is expected at a
// control post, each with a tolerance and a permanence: specific dates and times ("Data/Hora
// Específica"), or times of day repeated on the weekdays of their set ("Lista de Horários"). The
// plan editor hands it a post's entries and takes a new list back on "Confirmar".
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "cliente/base/unFormSkin.h"

class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace cliente {

// One schedule entry of a post (times as day fractions; the arrival a full date and time).
struct TProgramacaoHorarios {
  long long Codigo = 0;  // the post's code
  bool Domingo = false, Segunda = false, Terca = false, Quarta = false, Quinta = false, Sexta = false, Sabado = false;
  bool MostrarDataHora = false;  // a specific date and time, not a time of day on weekdays
  double Chegada = 0, Tolerancia = 0, Permanencia = 0;
};
using TListaProgramacao = std::vector<TProgramacaoHorarios>;

class TfrmProgramacaoHorario : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmProgramacaoHorario(QWidget* dono);

  // A weekday set: the grid's columns in order 2ª, 3ª, 4ª, 5ª, 6ª, S, D.
  struct TDias {
    int CODIGO = 0;
    std::array<bool, 7> Dias{true, true, true, true, true, true, true};
  };
  struct THorario {
    double DATAHORA_CHEGADA = 0, TOLERANCIA = 0, PERMANENCIA = 0;
    std::array<bool, 7> Dias{};
    int CODIGODIAS = 0;
  };
  std::vector<TDias> cdsDiasSemana;
  std::vector<THorario> cdsProgramacaoHorarios;

  QRadioButton *rbxDataHoraEspecifica, *rbxListaHorarios;
  QWidget* pnlDiasSemana;
  QTableWidget *gridDiasSemana, *gridProgramacaoHorario;
  QPushButton *btnApagarDias, *btnApagarHorario, *btnOk, *btnCancelar;

  void HabilitarCampos(bool editavel);
  void CarregarProgramacao(bool editavel, const TListaProgramacao* lista);
  TListaProgramacao GetProgramacao(long long codigo) const;

  bool Especifica() const;
  // The current weekday set (list mode), by its row in the grid.
  int DiaAtual() const;
  void SelecionarDia(int linha);
  // A click on a day cell toggles that day of the set and of its times.
  void AlternarDia(int linha, int coluna);
  void AdicionarDias();
  // A time typed in the current set (or among the specific ones): false, and nothing kept, when
  // the arrival is not a date and time of the mode's format, or a tolerance or permanence not
  // "hh:nn".
  bool AdicionarHorario(const QString& chegada, const QString& tolerancia = QString(),
                        const QString& permanencia = QString());
  void btnApagarHorarioClick();
  void btnApagarDiasClick();
  void btnOkClick();

  // "dd/mm/yy hh:nn" (specific) or "hh:nn" (list) read; none when it is not one.
  static std::optional<double> LerChegada(const QString& texto, bool especifica);
  static std::optional<double> LerHora(const QString& texto);

private:
  void Desenhar();
  void MudarModo();
  std::vector<int> HorariosVisiveis() const;
  int proximoCodigo_ = 0;
  bool desenhando_ = false;
};

}  // namespace cliente
