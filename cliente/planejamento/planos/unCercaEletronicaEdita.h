#pragma once
// The fence and route dialogs of the plan map ("Edição de Cercas eletrônicas", "Edição de Rotas"):
// the shape's description and colours (a route's width too) and its entry and exit scripts,
// edited through the plan editor's script editor over a working peripheral list whose first
// peripheral is the shape itself with the events "Ao Entrar" and "Ao Sair". On OK the scripts
// are written into the plan ("CE : ..." or "RT : ...") and the plan takes the working list.
#include <QColor>
#include <QLabel>
#include <QString>

#include <string>

#include "cliente/base/unFormSkin.h"
#include "contrato/ServidorDataBase_Intf.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmPlanoViagemEdita;

// Windows colour values (0x00BBGGRR) as the plan tables keep them, and back.
QColor CorDeBGR(long long valor);
long long BGRDeCor(const QColor& cor);
// "#rrggbb" of a Windows colour value, for the page.
std::string CorHtmlDeBGR(long long valor);

// A colour panel: shows its colour and, while enabled, opens the colour dialog on a click.
class TPainelCorPlano : public QLabel {
  Q_OBJECT
public:
  TPainelCorPlano(long long cor, QWidget* pai);
  long long Cor() const { return cor_; }
  void DefinirCor(long long cor);

protected:
  void mousePressEvent(QMouseEvent* e) override;

private:
  long long cor_;
};

class TfrmFormaPlanoEdita : public TfrmFormSkin {
  Q_OBJECT
public:
  QLineEdit* edtDescricao;
  QPushButton *btnOK, *btnCancelar, *btnEventos;
  long long ScriptEntrada = 0, ScriptSaida = 0;
  // The working list the script editor changes (the shape's own peripheral first).
  ServidorDataBase_Intf::ListaPerifericos Perifericos;

  int exec() override;

protected:
  TfrmFormaPlanoEdita(TfrmPlanoViagemEdita& editor, const QString& classe, const QString& titulo, const QString& pseudo,
                      const std::string& prefixo, bool cerca);
  void done(int resultado) override;
  QWidget* corpo_;
  TfrmPlanoViagemEdita& editor_;

private:
  void MontarPerifericos();
  QString pseudo_;
  std::string prefixo_;
  bool cerca_;
};

class TfrmCercaEletronicaEdita : public TfrmFormaPlanoEdita {
  Q_OBJECT
public:
  explicit TfrmCercaEletronicaEdita(TfrmPlanoViagemEdita& editor);
  TPainelCorPlano *pnlCorPoligono, *pnlCorTexto;
  void HabilitarCampos(bool editavel);
  void SetDados(const std::string& descricao, long long cor, long long corTexto, long long entrada, long long saida);
  void GetDados(std::string& descricao, long long& cor, long long& corTexto, long long& entrada,
                long long& saida) const;
};

class TfrmRotaEdita : public TfrmFormaPlanoEdita {
  Q_OBJECT
public:
  explicit TfrmRotaEdita(TfrmPlanoViagemEdita& editor);
  TPainelCorPlano *pnlCorRota, *pnlCorTexto, *pnlCorlargura;
  QComboBox* cbLargura;  // 50 m ... 2000 m
  void HabilitarCampos(bool editavel);
  void SetDados(const std::string& descricao, long long cor, long long corTexto, long long corBorda, long long entrada,
                long long saida, int largura);
  void GetDados(std::string& descricao, long long& cor, long long& corTexto, long long& corBorda, long long& entrada,
                long long& saida, int& largura) const;
};

}  // namespace cliente
