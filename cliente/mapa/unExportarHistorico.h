#pragma once
// "Exportar Histórico": a list of points (a vehicle trip, or a sector's outline) written to an
// ESRI shapefile the user chooses, as polylines (one shape per step, or one shape for all) or as
// points, simplified by a tolerance in metres, with each point's date and speed and constant
// custom fields. The map view previews the simplified line before saving; the preview lives in
// memory only.
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace cliente {
class ModeloTabela;
}

namespace cliente::gis {

class TGIS_ViewerWnd;

class TfrmExportarHistorico : public TfrmFormSkin {
  Q_OBJECT

public:
  enum class TModoVisor { Arrastar, Zoom };

  explicit TfrmExportarHistorico(QWidget* dono);
  ~TfrmExportarHistorico() override;

  // The points to export (the caller's; set before showing).
  const web::GArrayLatLng* Pontos = nullptr;
  // All points in one shape instead of one shape per step.
  bool ShapeUnico = false;
  // The save dialog: the chosen ".shp" path, "" when cancelled (tests replace it).
  std::function<QString()> EscolherArquivo;

  // The tolerance last applied to the preview (metres).
  int Compressao() const { return fCompressao; }
  // Preview builds so far.
  int Reconstrucoes() const { return fReconstrucoes; }
  TModoVisor ModoVisor() const { return fModo; }

  // Applies the tolerance box now (what the timer and Enter do).
  void AplicarCompressao();
  // The save of "Salvar".
  void btnSalvarClick();

  TGIS_ViewerWnd* GIS;
  QGroupBox* grbOpcoes;
  QRadioButton* chkPolyline;
  QRadioButton* chkPontos;
  QSpinBox* edtCompressao;
  QCheckBox* chkDatahora;
  QCheckBox* chkVelocidade;
  QGroupBox* grbCampos;
  tabelas::Tabela cdsCampos;
  QTableView* grdCampos;
  QLabel* edtPontos;
  QPushButton* btnSalvar;
  QString SalvarHistoricoTitulo = "Exportação de Histórico";
  QTimer* tmrAplicarCompressao;

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void Previsualizar();
  void RemoverPrevia();
  void Salvar(const std::filesystem::path& arquivo);
  void Habilitar(bool sim);

  std::unique_ptr<ModeloTabela> fModeloCampos;
  int fCompressao = 0;
  int fReconstrucoes = 0;
  bool fMostrado = false;
  TModoVisor fModo = TModoVisor::Arrastar;
};

}  // namespace cliente::gis
