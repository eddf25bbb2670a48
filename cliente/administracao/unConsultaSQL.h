#pragma once
// The query console: an administrator's SELECT on the application server's database (the server
// runs it read only, for administrators of the operating company), the database's tables, and a
// result turned into a script of INSERT statements.
#include <QStringList>

#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;

// The console's hint before a statement is sent: a text holding "INSERT" or "DELETE" (as written,
// anywhere) is refused; the server is what keeps the console to one read-only SELECT.
bool ClausulaPermitida(const std::string& sql);

// The script of a result: per row "INSERT INTO -- (<columns>) VALUES (<values>);" with every
// column's value: Null, numbers as their text, everything else as quoted text (quotes doubled).
QStringList ScriptInsercao(tabelas::Tabela& tabela);

class TfrmConsultaSQL : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmConsultaSQL(QWidget* dono);
  ~TfrmConsultaSQL() override;

  QPlainTextEdit* mmSQL;
  QTableView* grdResultados;
  QLineEdit* edtBuscaTabela;
  QTableView* bsSkinDBGrid2;
  QPlainTextEdit* Memo1;
  QPushButton *btnConsulta, *btnExportar;
  QPushButton *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  QTimer* tmrMaximizar;

  tabelas::Tabela& qryConsulta() { return *qryConsulta_; }
  tabelas::Tabela& qryTabelas() { return *qryTabelas_; }

  void FormShow();
  void edtBuscaTabelaKeyPress();
  void btnConsultaClick();
  void bsSkinDBGrid2DblClick();
  void btnExportarClick();
  void tmrMaximizarTimer();
  void ExecutarConsulta(const std::string& sql);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void Executar(const std::string& sql);

  std::unique_ptr<tabelas::Tabela> qryConsulta_, qryTabelas_;
  std::unique_ptr<ModeloTabela> mdlConsulta_, mdlTabelas_;
  bool mostrado_ = false;
};

}  // namespace cliente
