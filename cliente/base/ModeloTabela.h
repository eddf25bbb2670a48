#pragma once
// A Qt table model over one in-memory table (its filter and order included), for the client's
// grids. One column per field; the catalogue's display metadata gives the title (label, else the
// field's name), the width (0: a hidden column), the format of dates and decimals, and whether a
// cell can be edited. Reading a cell never moves the table's cursor; an edit goes through the
// table (edit, set, post), so it reaches the change log like any other.
//
//   cliente::ModeloTabela modelo(tabela);
//   grade->setModel(&modelo);
//   modelo.ConfigurarColunas(*grade);       // hidden columns and widths
//   grade->setSortingEnabled(true);        // a title click sorts the table
//
// The model lives in the GUI thread with its table. After changing the table through it
// directly (open, apply, a filter), call Recarregar().
#include <QAbstractTableModel>

#include <functional>

#include <QHash>
#include <QString>

#include "plataforma/tabelas/tabela.h"

class QTableView;

namespace cliente {

class ModeloTabela : public QAbstractTableModel {
public:
  explicit ModeloTabela(tabelas::Tabela& tabela, QObject* pai = nullptr);

  tabelas::Tabela& Tabela() const { return tabela_; }

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
  void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

  // A title click of the registry lists: the table sorted by the column's field, descending
  // when the table's first sort field is ascending now, ascending otherwise (no order yet, or
  // descending); then on its first row. Answers the order taken, for the header's indicator.
  Qt::SortOrder OrdenarPeloTitulo(int coluna);

  // The view follows the table again (rows, fields, order and filter may all have changed).
  void Recarregar();
  // The table's local filter ("" off) and named index ("" natural order); the view follows.
  // A filter that does not compile is refused (EDatabaseError) and the view keeps the old one.
  void DefinirFiltro(const QString& expressao);
  void DefinirIndice(const QString& nome);

  // The field shown in a column; the column of a field (-1 when absent).
  QString Campo(int coluna) const;
  int Coluna(const QString& campo) const;
  // The table's current row as a grid row (-1 none), and moving it there (a selection).
  int LinhaAtual() const;
  void IrParaLinha(int linha);

  // A column's title other than the catalogue's (a list whose column changes meaning).
  void DefinirTitulo(const QString& campo, const QString& titulo);

  // Hidden columns (width 0) and the widths the catalogue gives, in pixels or, with `unidade`,
  // in units of that many pixels (a character's width); never narrower than the title.
  void ConfigurarColunas(QTableView& grade, int unidade = 1) const;

  // Why the last edit through setData was refused ("" when it went through).
  const QString& UltimoErro() const { return erro_; }

private:
  tabelas::Tabela& tabela_;
  QString erro_;
  QHash<QString, QString> titulos_;
};

// A list whose selection the dialog keeps itself (one customer, one area): the column of `campo`
// shows a check mark on the rows `marcada` answers true for (grid rows), and no text.
class ModeloMarcado : public ModeloTabela {
public:
  ModeloMarcado(tabelas::Tabela& tabela, QString campo, std::function<bool(int linha)> marcada, QObject* pai = nullptr);
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;

private:
  QString campo_;
  std::function<bool(int)> marcada_;
};

// A stored value as the grid shows it: date-times and decimals in the field's format
// ("dd/mm/yyyy hh:nn:ss", "0.00", "#,##0.00"), others as text.
QString TextoExibicao(const tabelas::Valor& valor, const tabelas::DefCampo& campo);

}  // namespace cliente
