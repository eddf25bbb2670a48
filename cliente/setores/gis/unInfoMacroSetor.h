#pragma once
// TfrmInfoMacroSetor ("Informações do Macro Setor"): the properties of a macro-sector, a sector or
// a route as the GIS editor stores them: description, nickname, colour and, for a sector, its
// macro-sector, type, identifier, the real-time pacman check with its time and distance
// tolerances and their alarm colours, and the event generation. The opener chooses the kind
// (TipoCadastro), the lists and what is shown, then reads the controls after OK.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkin.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tabelas {
class FonteDados;
}

namespace cliente {

using TColor = int32_t;

// The toolkit's colour text: a standard colour's name ("clYellow"), else "$" and eight
// hexadecimal digits (00, blue, green, red). TextoParaCor reads both; anything else raises
// std::invalid_argument.
QString CorParaTexto(TColor cor);
TColor TextoParaCor(const QString& texto);

class TfrmInfoMacroSetor : public TfrmFormSkin {
  Q_OBJECT

public:
  // db: the source of the duplicate checks; empresa: the session's company.
  TfrmInfoMacroSetor(QWidget* dono, std::shared_ptr<tabelas::FonteDados> db, int32_t empresa);

  // "M" macro-sector, "S" sector, anything else a route.
  QString TipoCadastro = QStringLiteral("M");
  // The record edited (left out of the duplicate checks); 0 for a new one.
  int32_t CodigoRegistro = 0;

  // The lookups' lists (code, description); a list left unset is not checked.
  void DefinirTipos(std::vector<std::pair<int32_t, QString>> tipos);
  void DefinirMacroSetores(std::vector<std::pair<int32_t, QString>> macros);
  void SetarCodigo(int32_t codigoMacroSetor);
  void SetarTipo(int32_t codigoTipo);
  int32_t CodigoMacroSetor() const;
  int32_t CodigoTipo() const;
  // "N" 0, "A" 3, "S" 2, any other letter 1.
  void SetarGeracaoEventos(const QString& codigo);
  // 0 "N", 1 "P", 2 "S", anything else (no selection too) "A".
  QString GeracaoEventos() const;

  TColor Cor() const { return cor_; }
  void SetCor(TColor cor);
  // The four alarm colours: minimum and maximum time, minimum and maximum distance.
  TColor CorAlarme(int i) const { return coresAlarme_[i]; }
  void SetCorAlarme(int i, TColor cor);
  // The colour a colour button asks for (the colour dialog; the tests replace it).
  std::function<std::optional<TColor>(TColor atual)> EscolherCor;

  QLineEdit *edtDescricao, *edtApelido, *edtIdentificador, *edtTmpoMin, *edtTmpoMax, *edtDistMin, *edtDistMax;
  QPushButton *pnlCor, *btnSalvar, *btnCancelar;
  QPushButton* btnCoresAlarme[4];
  QLabel* imgCoresAlarme[4];
  QComboBox *cbxTipo, *cbxMacroSetor, *cbxGeracaoEventos;
  QLabel *lblTipo, *lblMacroSetor, *lblIdentificador, *lblGeracaoEventos;
  QCheckBox* cbPacman;
  QGroupBox *gbTempo, *gbDistancia;

  void btnSalvarClick();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void PintarCor(int i);

  std::shared_ptr<tabelas::FonteDados> db_;
  int32_t empresa_;
  TColor cor_ = 0;
  TColor coresAlarme_[4] = {0x00FFFF, 0x0000FF, 0x00FFFF, 0x0000FF};
  bool tiposDefinidos_ = false, macrosDefinidos_ = false;
};

}  // namespace cliente
