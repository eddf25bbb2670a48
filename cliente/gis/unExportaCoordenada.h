#pragma once
// The customer export layouts ("Exportar Dados de Clientes", tag 6): the list of the company's
// layouts over "ExportaClientes.Browse" ("Novo Layout", "Editar Layout", "Exportar"), the layout
// editor (customer columns and fixed texts, each at a width, in order) and the export run of one
// layout (uExportacaoCoordenadas.h) to a fixed-width text file the user chooses.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/gis/uExportacaoCoordenadas.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace cliente {

class TfrmExportaCoordenadaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmExportaCoordenadaBrowse(QWidget* dono);
  // "Exportar": the export run of the current layout.
  void Exportar();

protected:
  // The printed list is titled after the layouts, not after the window.
  void showEvent(QShowEvent* e) override;
};

// A customer column the layout may name.
struct TCampoDisponivel {
  QString Label, Nome;
};

class TfrmExportaCoordenadaEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmExportaCoordenadaEdit(QWidget* dono);
  ~TfrmExportaCoordenadaEdit() override;

  QComboBox* cbxCamposDisponiveis;
  QSpinBox *edtTamanhoCampo, *edtTamanhoFixo;
  QLineEdit *edtValorFixo, *edtNomeLayout;
  QListWidget* lbCamposSelecionados;
  QPushButton *btnAdicionarCampo, *btnRemoverCampo, *btnAdicionarFixo, *btnRemoverFixo;

  std::vector<TCampoDisponivel> CamposDisponiveis;
  std::vector<gis::TCampoExportacao> CamposLayout;
  tabelas::Tabela& qryLayout() { return *layout_; }

  void FormShow();
  void btnAdicionarCampoClick();
  void btnRemoverCampoClick();
  void btnAdicionarFixoClick();
  void btnRemoverFixoClick();
  void actGravarExecute() override;
  // The label (and column name) of a fixed text: "Campo Fixo 'ABC')", its quotes doubled.
  static std::string LabelFixo(const std::string& valor);

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override;

private:
  std::unique_ptr<tabelas::Tabela> layout_, itens_;
  bool mostrado_ = false, alterado_ = false;
};

class TfrmExportaCoordenadaExport : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmExportaCoordenadaExport(QWidget* dono);
  ~TfrmExportaCoordenadaExport() override;

  QLineEdit *edtDataInicio, *edtDataFim, *edtArquivo, *edtNomeLayout;
  QPushButton *btnProcura, *btnDetalheLayout;
  std::vector<gis::TCampoExportacao> CamposLayout;
  // The file dialog; it is given the proposed name ("" when cancelled).
  std::function<QString(const QString& proposto)> EscolherArquivo;

  // "Clientes_yyyy_mm_dd.txt" of today.
  static QString NomeProposto();
  void FormShow();
  void btnProcuraClick();
  // Leaving a date edit: an inverted period empties the edit left.
  void VerificarPeriodo(QLineEdit* deixado);
  gis::PeriodoExportacao Periodo() const;
  void actExportarExecute();
  void actGravarExecute() override { actExportarExecute(); }

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override { return true; }
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  bool mostrado_ = false;
};

void RegistrarTelasExportaCoordenada();

}  // namespace cliente
