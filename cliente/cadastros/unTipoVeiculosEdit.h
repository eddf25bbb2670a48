#pragma once
// The vehicle type editor: description, road category (1 to 14) and, optionally, custom map icons
// for tracking, stopped and moving (PNG or SVG bytes; "0" for none). A PNG icon is kept as a file
// beside the program ("imagens/veiculo_<code>_r.png", "_p.png", ".png") for the maps to draw; an
// SVG is only stored and shown as ".SVG".
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace cliente {

class TfrmTipoVeiculosEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmTipoVeiculosEdit(QWidget* dono);
  ~TfrmTipoVeiculosEdit() override;

  // The road categories in their order (CATEGORIA = position + 1).
  static const QStringList& Categorias();
  // The icon file of a type for an icon (tag 0 tracking, 1 stopped, 2 moving).
  static std::filesystem::path ArquivoIcone(const std::filesystem::path& pasta, int codigo, int tag);

  QLineEdit* edtDescricao;
  QComboBox* cbxCategoria;
  QCheckBox* chkIconeCustomizado;
  QLabel *imgIconeRastreamento, *imgIconeParado, *imgIconeDeslocamento;
  QLabel *lblIconeRastreamento, *lblIconeParado, *lblIconeDeslocamento;
  QLabel *lblRast, *lblPar, *lblDes;  // ".SVG" in place of an SVG icon's image

  tabelas::Tabela& qryTiposVeiculosEdita() { return *qry_; }
  // openIcone: the chosen file's path ("" when the user cancels).
  std::function<QString()> EscolherArquivo;

  void FormShow();
  void actGravarExecute() override;
  // A click on an image or its labels: the icon of that tag from a file.
  void imgIconeRastreamentoClick(int tag);
  void chkIconeCustomizadoClick();
  void VerificarTipoIcone();

  enum class TModoIcone { Gravar, Carregar, GravarECarregar };
  // Writes the field's icon to its file (unless empty or "0") and/or shows the file in the image.
  void ArquivoIcone(QLabel* imagem, const char* campo, TModoIcone modo);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  QLabel* Imagem(int tag) const;
  QLabel* RotuloSvg(int tag) const;
  std::filesystem::path PastaIcones() const;
  void Logar(const std::string& onde, const std::exception& e);

  std::unique_ptr<tabelas::Tabela> qry_;
  bool mostrado_ = false;
};

}  // namespace cliente
