#pragma once
// TfrmExportadorEntidades ("Exportador", tag 231): the company's sectors, macro-sectors or routes
// with a check column, the checked ones written to an ESRI shapefile through the client's writer
// (uEscritorShape.h): sectors and macro-sectors as polygons, routes as one polyline per stretch
// (or one for a route without stretches). Character fields of 30 (TRECHOS, PTINICIO, PTFIM 10)
// in Windows-1252, declared by the .dbf's LDID byte and a ".cpg", and a WGS 84 ".prj". Replacing
// a file removes only its own set (.shp, .shx, .dbf, .prj, .cpg and the editors' "~" copies).
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;

class TfrmExportadorEntidades : public TfrmFormSkin {
  Q_OBJECT

public:
  enum class TTipoEntidade { Setores, MacroSetores, Rotas };

  explicit TfrmExportadorEntidades(QWidget* dono);
  ~TfrmExportadorEntidades() override;

  QComboBox* cbTipo;
  QTableView* grdExportador;
  QPushButton *btExportar, *btFechar;
  QTimer* tmrMaximize;
  // The save dialog's choice ("" cancelled).
  std::function<QString()> EscolherArquivo;

  TTipoEntidade TipoEntidade() const { return tipo_; }
  tabelas::Tabela& TabelaAtual();
  void cbTipoChange(int indice);
  // A click in the check cell of a grid row.
  void grdExportadorCellClick(int linha, int coluna);
  // A click on a column title: the check column marks or clears every row, another sorts.
  void grdExportadorTitleClick(int coluna);
  void btExportarClick();
  void Exportar(const std::filesystem::path& arquivo);
  // A text longer than 30 characters keeps its first 28.
  static std::string CortarTexto(const std::string& texto);

private:
  void ExportarSetores(const std::filesystem::path& arquivo);
  void ExportarMacroSetores(const std::filesystem::path& arquivo);
  void ExportarRotas(const std::filesystem::path& arquivo);
  void Habilitar(bool ligado);

  tabelas::Tabela qrySetores, qryMacroSetores, qryRotas;
  std::unique_ptr<ModeloTabela> modelo_;
  TTipoEntidade tipo_ = TTipoEntidade::Setores;
  bool marcarTodos_ = false;
};

void RegistrarTelaExportadorEntidades();

}  // namespace cliente
