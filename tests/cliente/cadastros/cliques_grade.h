#pragma once
// A grid used as the user uses it: clicks on a cell or a column title, and the rows it marks.

#include <QHeaderView>
#include <QTableView>
#include <QtTest/QTest>

#include <vector>

namespace teste_cadastros {

// A click in the grid's cell, as the user makes it.
inline void ClicarCelula(QTableView& grade, int linha, int coluna) {
  const QRect r = grade.visualRect(grade.model()->index(linha, coluna));
  QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, r.center());
}

// A click on a column title; a title out of the grid's width is brought into view first, as a
// user scrolls to it.
inline void ClicarTitulo(QTableView& grade, int coluna) {
  if (grade.model()->rowCount() > 0) grade.scrollTo(grade.model()->index(0, coluna));
  auto* h = grade.horizontalHeader();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2));
}

// The first column the grid shows.
inline int PrimeiraVisivel(const QTableView& grade) {
  for (int c = 0; c < grade.model()->columnCount(); ++c)
    if (!grade.isColumnHidden(c)) return c;
  return -1;
}

// The grid rows whose first shown column carries a check mark.
inline std::vector<int> Marcadas(const QTableView& grade) {
  std::vector<int> r;
  const int c = PrimeiraVisivel(grade);
  for (int l = 0; l < grade.model()->rowCount(); ++l)
    if (grade.model()->index(l, c).data(Qt::CheckStateRole).toInt() == Qt::Checked) r.push_back(l);
  return r;
}

}  // namespace teste_cadastros
