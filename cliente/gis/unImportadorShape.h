#pragma once
// TfrmImportadorShape ("Importador GIS", tag 141): the dispatcher opens an ESRI shapefile, sees its
// shapes on the map and its attribute table, narrows them with a text filter, maps attribute
// fields on one of six pages (sectors, macro-sectors, routes, references, customers, plain
// areas) and presses "Processar": the page's kind (uImportacaoSetores.h, uImportacaoRotas.h,
// uImportacaoPontos.h) writes the shapes that pass the filter through the application server's
// tables and the processing server reloads what changed.
//
// The file is read strictly (uShapeImportacao.h): attributes in their code page, coordinates in
// WGS 84 degrees; any refusal shows "Não foi possível abrir o arquivo selecionado." and leaves
// "Processar" disabled. The filter is evaluated by the table engine over the attribute table
// (`cdsInfo`, one row per shape), so what the grid shows and what a run walks are the same rows.
#include <QColor>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/gis/uImportacaoSetores.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;

namespace cliente::gis {
class TGIS_ViewerWnd;
class TGIS_Layer;
}  // namespace cliente::gis

namespace cliente {

class TdmPrincipal;
class ModeloTabela;
using gis::TGIS_Layer;
using gis::TGIS_ViewerWnd;

class TfrmImportadorShape : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmImportadorShape(QWidget* dono, TdmPrincipal& dm);
  ~TfrmImportadorShape() override;

  // The open dialog's choice; a test gives the path directly (empty: cancelled).
  std::function<QString()> EscolherArquivo;
  // The colour dialog (`bsCores`); nothing when cancelled.
  std::function<std::optional<QColor>(QColor)> EscolherCor;

  void AbrirShape(const QString& caminho);
  void btnAbrirClick();
  void btnAplicarClick();
  void btnProcessarClick();
  void LimparMapeamentos();
  void cbxSetorOperacaoChange();
  void rgEstruturaClick();
  void pgcTipoChange();
  // The alarm colours: 0 minimum time, 1 maximum time, 2 minimum distance, 3 maximum distance.
  void EscolherCorAlarme(int qual);
  QColor CorAlarme(int qual) const { return fCores[qual]; }
  void Ajustar1Click();

  // The run frame the kinds share.
  void IniciarProgresso(int maximo);
  void AvancarProgresso(int n);
  void TextoProgresso(const QString& texto);
  void FinalizarProgresso();
  void RegistrarLog(const QString& texto);

  // The kinds.
  void ProcessarMacroSetores();
  void ProcessarSetores();
  void ProcessarAreas();
  void ProcessarRotas();
  void ProcessarReferencias();
  void ProcessarClientes();

  int QtdeShapes() const { return fQtdeShapes; }
  const QString& FiltroShapes() const { return fFiltroShapes; }
  bool EstruturaFormas() const { return fEstruturaFormas; }
  const cliente::gis::TShapeImportacao* Shape() const { return fShape ? &*fShape : nullptr; }
  // The closing box of the last run (the kinds' summary), for the log and the tests.
  const QString& UltimaMensagem() const { return fUltimaMensagem; }
  // Positions in the shape list of the shapes that pass the filter, in the layer's order.
  std::vector<size_t> IndicesFiltrados();

  TGIS_ViewerWnd* gis;
  QTabWidget *pgcGIS, *pgcTipo;
  QWidget *pgSetores, *pgMacroSetores, *pgRotas, *pgReferencias, *pgClientes, *pgShape, *pnlConfig;
  QTableView *grdDados, *grdAgenda, *grdRotaTipoTrechos;
  QPushButton *btnAbrir, *btnAplicar, *btnProcessar;
  QLineEdit *edtFiltro, *edtTmpoMin, *edtTmpoMax, *edtDistMin, *edtDistMax;
  QLabel *edtStatus, *lblLat, *lblLng, *lblTipo;
  QProgressBar* pbProgresso;
  QComboBox *cbxSetorDescricao, *cbxSetorApelido, *cbxSetorIdentificador, *cbxSetorFrequencia, *cbxSetorMacro,
      *cbxSetorCor, *cbxSetorTipo, *cbxSetorOperacao;
  QComboBox *cbxMacroDescricao, *cbxMacroApelido, *cbxMacroCor;
  QComboBox *cbxRotaDescricao, *cbxRotaApelido, *cbxRotaSetor, *cbxRotaMacroSetor, *cbxRotaRua, *cbxRotaAnterior,
      *cbxRotaPosterior, *cbxRotaSequencia, *cbxRotaTipo, *cbxRotaTipoSetor;
  QComboBox *cbxReferenciaDescricao, *cbxReferenciaIdentificador, *cbxReferenciaRua, *cbxReferenciaNumero,
      *cbxReferenciaComplemento, *cbxReferenciaBairro, *cbxReferenciaCidade, *cbxReferenciaEstado, *cbxReferenciaCEP,
      *cbxReferenciaContato, *cbxReferenciaTelefone, *cbxReferenciaTipo;
  QComboBox *cbxClienteDescricao, *cbxClienteIdentificador, *cbxClienteRua, *cbxClienteNumero, *cbxClienteComplemento,
      *cbxClienteBairro, *cbxClienteCidade, *cbxClienteEstado, *cbxClienteCep, *cbxClienteContato, *cbxClienteTelefone,
      *cbxClientePessoa, *cbxClienteCnpj, *cbxClienteTipo;
  QComboBox *cbxAreaDescricao, *cbTipo;
  QCheckBox *chkSetorInserir, *chkSetorAlterar, *chkMacroInserir, *chkMacroAlterar, *chkRotaInserir, *chkRotaAlterar,
      *chkRotaPacman, *chkReferenciaInserir, *chkReferenciaAlterar, *chkClienteInserir, *chkClienteAlterar, *cbInserir,
      *cbAlterar;
  QRadioButton *rgEstruturaSetores, *rgEstruturaFormas;
  QSpinBox *edtRotaRaioPacman, *edtReferenciaRaio, *edtClienteRaio;
  QToolButton* pnlCores[4];
  QTimer* tmrMaximize;

  tabelas::Tabela cdsInfo, cdsCampos, cdsAgenda, cdsRotaTipoTrechos, cdsRotas, cdsSetorAreaTemp;
  tabelas::Tabela qryTiposSetores, qryOperacoes, qryPadroesAgenda, qryTiposReferencias, qryTiposClientes;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QComboBox* ComboCampo(const char* nome, bool porCodigo);
  void PreencherCombosCampos();
  void PreencherCombo(QComboBox* c, tabelas::Tabela& t);
  void DesenharCor(int qual);
  void AplicarFiltroShapes(const QString& filtro);
  void Concluir(const cliente::gis::TResultadoSetores& r);
  void Falha(const std::exception& e);
  QString Mapeado(QComboBox* c) const;
  // The sector page's alarm colours and tolerances.
  void PreencherAlarmes(cliente::gis::TOpcoesSetores& o) const;
  // The gauge as the sector, macro-sector, area and point kinds move it.
  cliente::gis::TProgressoShapes Progresso();
  int64_t Chave(QComboBox* c) const;
  TGIS_Layer* Camada() const;

  TdmPrincipal& dm_;
  bool fMostrado = false;
  bool fPreenchendo = false;
  std::optional<cliente::gis::TShapeImportacao> fShape;
  QString fCaminho;
  int fQtdeShapes = 0;
  QString fFiltroShapes;
  bool fEstruturaFormas = false;
  QString fUltimaMensagem;
  QColor fCores[4];
  // The combos over the field list: keyed on the field's position, else on its name.
  std::vector<std::pair<QComboBox*, bool>> fCombosCampos;
  std::unique_ptr<ModeloTabela> fModeloInfo, fModeloAgenda, fModeloTrechos;
};

void RegistrarTelaImportadorShape(TdmPrincipal& dm);

}  // namespace cliente
