#pragma once
// What the customer type and reference type editors share: a description, the marker and label
// colours, a PNG map icon of at most 10,240 bytes (the form's default icon when none is chosen),
// and the tab "Empresas" that releases the type to the companies the user's company is authorised
// for. A company move stores the new type first, so that the released rows carry its code;
// withdrawing a company also deletes that company's operation links to the type when it is
// saved. A new type the editor stored and that is then abandoned (Esc, "Cancelar" or the window's
// close) is marked deleted, so no half-made type stays active.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace cliente {

class ModeloTabela;
class TPainelCor;
class TImagemClicavel;

// The tables and names of one kind of type.
struct TDefinicaoTipoIcone {
  const char* Tabela;                // "ClientesTipos.Tipos"
  const char* TabelaBanco;           // "CLIENTES_TIPOS": the duplicate check
  const char* Liberadas;             // released companies
  const char* Disponiveis;           // available companies
  const char* LigacoesOperacao;      // operation links of a company
  const char* CampoTipoLiberada;     // "CODIGOTIPOSCLIENTES"
  const char* ParametroTipoLigacao;  // "TIPOCLIENTE"
  int TamanhoDescricao;
};

class TfrmTipoIconeEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  static constexpr int kTamanhoMaximoIcone = 10240;

  TfrmTipoIconeEdit(QWidget* dono, const QString& nomeClasse, const TDefinicaoTipoIcone& definicao);
  ~TfrmTipoIconeEdit() override;

  QTabWidget* pgcTipos;
  QWidget *tsDados, *tsEmpresas;
  QLineEdit* edtDescricao;
  TPainelCor *pnlCorPonto, *pnlCorFonte;
  TImagemClicavel* imgIcone;
  QTableView *grdLiberadas, *grdDisponiveis;
  QPushButton *btnLiberar, *btnRetirar;  // "<" and ">"

  tabelas::Tabela& qryTipo() { return *qryTipo_; }
  tabelas::Tabela& cdsLiberadas() { return *liberadas_; }
  tabelas::Tabela& cdsDisponiveis() { return *disponiveis_; }

  // The file chosen for the icon ("" when cancelled) and the colour chosen from a preset one
  // (invalid when cancelled); tests replace them.
  std::function<QString()> EscolherArquivo;
  std::function<QColor(const QColor&)> EscolherCor;

  // The form's default icon (PNG bytes).
  static const QByteArray& IconePadrao();

  void FormShow();
  void imgIconeClick();
  void CorClick(TPainelCor* painel, const char* campo);
  void btnLiberarClick();
  void btnRetirarClick();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;
  // The reference type's additions: its boxes shown from the row, and its fields set before saving.
  virtual void ExibirExtras() {}
  virtual void GravarExtras() {}
  // Whether the company moves do nothing in this mode.
  virtual bool MovimentosBloqueados() const { return false; }
  void Logar(const std::string& onde, const std::exception& e);

private:
  void MostrarIcone();
  // The type stored, so that its code is the server's.
  void GarantirCodigo();

  TDefinicaoTipoIcone def_;
  std::unique_ptr<tabelas::Tabela> qryTipo_, liberadas_, disponiveis_;
  std::unique_ptr<ModeloTabela> modeloLiberadas_, modeloDisponiveis_;
  // The operation links to delete on save, one table per withdrawn company.
  std::vector<std::unique_ptr<tabelas::Tabela>> ligacoes_;
  bool mostrado_ = false;
};

}  // namespace cliente
