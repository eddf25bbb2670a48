#pragma once
// The grid column chooser: a check list of the fields a grid may show (fields with a display
// width of 0 are never offered), checked when visible. OK shows the newly checked fields (their
// columns 150 pixels wide) and hides the unchecked ones; closing otherwise changes nothing.
// Keeping the choice is the caller's business (the browse lists store their layout).
#include <functional>

#include <QString>
#include <QStringList>

#include "cliente/base/unFormSkin.h"

class QListWidget;
class QPushButton;
class QLabel;
class QTableView;

namespace tabelas {
struct DefCampo;
}

namespace cliente {

class ModeloTabela;

class TfrmColunasSelecao : public TfrmFormSkin {
  Q_OBJECT

public:
  // What differs between the browse lists' chooser and the tracking grids' one.
  struct TRegras {
    std::function<bool(const tabelas::DefCampo&)> Oferecer;    // fields listed
    std::function<QString(const tabelas::DefCampo&)> Legenda;  // their item texts
    bool ExcluirSemCaixa = true;                               // excluded names compared without letter case
    int LarguraAoMostrar = 150;                                // a newly shown column's width; 0: it keeps its own
  };

  // Excluir: fields never offered (compared without letter case); Titulo is kept, shown nowhere.
  TfrmColunasSelecao(QWidget* dono, ModeloTabela& tabela, QTableView* grade, const QString& titulo,
                     const QStringList& excluir);

  QString ListaMostrar() const;
  QString ListaOcultar() const;
  const QString& Titulo() const { return titulo_; }

  QLabel* bsSkinStdLabel1;
  QListWidget* clbColunas;
  QWidget* pnlOk;
  QPushButton* btnOk;

  QStringList Campos, Estados, Visiveis, Mostrar, Ocultar;

  void btnOkClick();

protected:
  TfrmColunasSelecao(QWidget* dono, const char* nomeObjeto, ModeloTabela& tabela, QTableView* grade,
                     const QString& titulo, const QStringList& excluir, const TRegras& regras);

  void showEvent(QShowEvent* e) override;

private:
  TRegras regras_;
  ModeloTabela& tabela_;
  QTableView* grade_;
  QString titulo_;
};

// Comma text of a list (items with a comma, a blank or a quote are quoted).
QString TextoVirgulas(const QStringList& itens);

}  // namespace cliente
