#pragma once
// TfrmPostoControleEdita ("Edição de Posto de Controle"): one control post of the plan map, new or
// existing: its description (unique among the plan's posts, trimmed), position, radius, colours,
// flags, operator notes and entry and exit scripts. It reads and writes only the post it is given;
// the plan editor saves the plan.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "contrato/ServidorDataBase_Intf.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cliente {

class TfrmPlanoViagemEdita;
class TPainelCorPlano;

// A control post as the plan map keeps it (colours as Windows values, times as fractions of a day).
struct TPostoPlano {
  long long Codigo = 0;  // the row's code, or a negative temporary one until saved
  std::string Descricao;
  double Latitude = 0, Longitude = 0;
  int Raio = 25;
  long long CorPonto = 0x00FFFF, CorFonte = 0xFF0000;
  long long ScriptEntrada = 0, ScriptSaida = 0;
  bool PontoParada = false, CheckPoint = false, NotificarEntradaSaida = false;
  std::string Observacao;
  std::string Tipo = "P";
  long long CodigoTipo = 0;
  int Duracao = 0, Frequencia = 0;
  double Permanencia = 0, Inicio = 0;
};

// The plan's next temporary post code: -1, -2, ... (the server gives the real ones on save).
int ProximoCodigoTemporario(TfrmPlanoViagemEdita& editor);

// The post's shift ("Programação de Turnos"), editable only outside view mode and for a post that
// is not a customer's (a customer's shift comes from the customer): OK takes the four values,
// "Apagar" clears all but the start, anything else keeps them.
void ProgramarTurnos(TfrmPlanoViagemEdita& editor, long long codigo, const std::string& tipo, int& duracao,
                     int& frequencia, double& permanencia, double& inicio);

class TfrmPostoControleEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmPostoControleEdita(TfrmPlanoViagemEdita& editor);

  QLineEdit *edtDescricao, *edtLatitude, *edtLongitude;
  QComboBox* cbRaio;  // 25 ... 775 metres
  TPainelCorPlano *pnlCorPonto, *pnlCorFonte;
  QCheckBox *chkPontoParada, *chkCheckPoint, *chkNotificar;
  QPlainTextEdit* memObservacao;
  QPushButton *btnEventos, *btnImportarReferencia, *btnProgramacaoHorarios, *btnProgramacaoTurnos, *btnOK, *btnCancelar;

  // Held while open.
  long long Codigo = 0;
  std::string Tipo = "P";
  int Duracao = 0, Frequencia = 0;
  double Permanencia = 0, Inicio = 0;
  long long ScriptEntrada = 0, ScriptSaida = 0;
  double PosicaoLatitude = 0, PosicaoLongitude = 0;
  QString DescricaoOriginal;
  ServidorDataBase_Intf::ListaPerifericos Perifericos;
  // "Programação Horários": the plan's time programming of this post (code, kind); none: disabled.
  std::function<void(long long codigo, const std::string& tipo)> AoProgramarHorario;
  // "Importar Referência": fills the dialog from a reference; none: disabled.
  std::function<void(TfrmPostoControleEdita&)> AoImportarReferencia;
  long long CodigoTipo = 0;  // the reference's or customer's code of an "R" or "C" post

  void HabilitarCampos(bool editavel);
  // Takes tipo only when it is one of "R", "P", "C".
  void SetTipo(const std::string& tipo);
  // Fills the dialog from posto (a new one when null) at the point, shows it, and on OK writes
  // the post back (a new one into novo). `postos` are the plan's posts, for the unique description.
  int CarregarPosto(double latitude, double longitude, const std::vector<TPostoPlano>& postos, TPostoPlano* posto,
                    TPostoPlano* novo);

protected:
  void done(int resultado) override;

private:
  TfrmPlanoViagemEdita& editor_;
  const std::vector<TPostoPlano>* postos_ = nullptr;
};

}  // namespace cliente
