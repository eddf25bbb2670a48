#pragma once
// The operation editor's tabs build their pick lists from the same parts: a read-only grid that
// selects whole rows and a button that never takes Enter for itself.
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace cliente::operacao {

inline QTableView* GradeLeitura(const char* nome, QWidget* pai) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

inline QPushButton* BotaoAba(const char* nome, const char* legenda, QWidget* pai) {
  auto* b = new QPushButton(legenda, pai);
  b->setObjectName(nome);
  b->setAutoDefault(false);
  return b;
}

}  // namespace cliente::operacao
