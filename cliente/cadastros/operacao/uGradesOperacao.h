#pragma once
// The operation editor's tabs build their pick lists from the same parts: a read-only grid that
// selects whole rows and a button that never takes Enter for itself.
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include <memory>

#include "cliente/base/ModeloTabela.h"
#include "plataforma/tabelas/tabela.h"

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

// The grid shows the table through a model of its own.
inline void MostrarNaGrade(std::unique_ptr<ModeloTabela>& modelo, tabelas::Tabela& t, QTableView* grade) {
  modelo = std::make_unique<ModeloTabela>(t);
  grade->setModel(modelo.get());
  modelo->ConfigurarColunas(*grade);
}

// The chosen types' grid: "Disponível" shows as a check mark of REFERENCIAVEL = "T", toggled by a
// click on it (the editor's handler), not by the mark itself.
inline void MostrarTiposSelecionados(std::unique_ptr<ModeloTabela>& modelo, tabelas::Tabela& t, QTableView* grade) {
  modelo = std::make_unique<ModeloMarcado>(t, "REFERENCIAVEL", [&t](int linha) {
    const auto& v = t.ValorNaLinha(linha + 1, t.IndiceCampo("REFERENCIAVEL"));
    return !v.Nulo() && v.ComoTexto() == "T";
  });
  grade->setModel(modelo.get());
  modelo->ConfigurarColunas(*grade);
}

// An operation's types (customers' or references'): the selected ones, the available ones (own and
// shared, their operation parameter spelled CODIOGOOPERACOES) and the companies that share theirs,
// listed in `empresas` after an empty item.
inline void AbrirTipos(tabelas::Tabela& selecionados, tabelas::Tabela& disponiveis, tabelas::Tabela& empresas,
                       QComboBox* combo, long long operacao, long long empresa) {
  selecionados.Fechar();
  selecionados.DefinirParametro("CODIGOOPERACOES", tabelas::Valor(operacao));
  selecionados.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(empresa));
  selecionados.Abrir();
  disponiveis.Fechar();
  disponiveis.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(empresa));
  disponiveis.DefinirParametro("CODIOGOOPERACOES", tabelas::Valor(operacao));
  disponiveis.Abrir();
  empresas.Fechar();
  empresas.DefinirParametro("CODIGOEMPRESA", tabelas::Valor(empresa));
  empresas.Abrir();
  const QSignalBlocker b(combo);
  combo->clear();
  combo->addItem(QString(), 0);
  for (empresas.Primeiro(); !empresas.Eof(); empresas.Proximo())
    combo->addItem(QString::fromStdString(empresas.ValorCampo("DESCRICAO").ComoTexto()),
                   static_cast<qlonglong>(empresas.ValorCampo("CODIGO").ComoInteiro()));
}

// The company a "Próprios"/"Terceiros" pair narrows the available types to: the session's for
// "Próprios"; for "Terceiros" the chosen one, or -1 (none) when none is chosen.
inline long long EmpresaDosTipos(bool terceiros, const QComboBox* combo, long long sessao) {
  if (!terceiros) return sessao;
  const long long escolhida = combo->currentIndex() > 0 ? combo->currentData().toLongLong() : 0;
  return escolhida ? escolhida : -1;
}

// "<" of a type pair: the available row joins the selected ones (its code in `campoTipo`, shown as
// "Disponível", its owner kept) and leaves the available list without a change to apply.
inline void SelecionarTipo(tabelas::Tabela& disponiveis, tabelas::Tabela& selecionados, const char* campoTipo,
                           long long operacao) {
  using tabelas::Valor;
  selecionados.Acrescentar();
  selecionados.DefinirValor("CODIGO", Valor(static_cast<long long>(selecionados.ProximaChaveTemporaria())));
  selecionados.DefinirValor(campoTipo, disponiveis.ValorCampo("CODIGO"));
  selecionados.DefinirValor("CODIGOOPERACOES", Valor(operacao));
  selecionados.DefinirValor("DESCRICAO", disponiveis.ValorCampo("DESCRICAO"));
  selecionados.DefinirValor("REFERENCIAVEL", Valor("T"));
  selecionados.DefinirValor("PROPRIETARIO", disponiveis.ValorCampo("CODIGOEMPRESA"));
  selecionados.Gravar();
  disponiveis.DefinirRegistrarAlteracoes(false);
  disponiveis.Excluir();
  disponiveis.DefinirRegistrarAlteracoes(true);
}

// ">" of a type pair: the type returns to the available list; its link goes at the save (one
// added in this session just goes).
inline void DevolverTipo(tabelas::Tabela& selecionados, tabelas::Tabela& disponiveis, const char* campoTipo) {
  disponiveis.DefinirRegistrarAlteracoes(false);
  disponiveis.Acrescentar();
  disponiveis.DefinirValor("CODIGO", selecionados.ValorCampo(campoTipo));
  disponiveis.DefinirValor("DESCRICAO", selecionados.ValorCampo("DESCRICAO"));
  disponiveis.DefinirValor("CODIGOEMPRESA", selecionados.ValorCampo("PROPRIETARIO"));
  disponiveis.Gravar();
  disponiveis.DefinirRegistrarAlteracoes(true);
  selecionados.Excluir();
}

// "Disponível" of the current selected type turned over.
// Whether a click in the grid's model column `coluna` fell on the "Disponível" column: the grid
// keeps its hidden key columns among the model's, so the shown position tells nothing.
inline bool ColunaDisponivel(const tabelas::Tabela& selecionados, int coluna) {
  return coluna >= 0 && coluna == selecionados.IndiceCampo("REFERENCIAVEL");
}

inline void AlternarDisponivel(tabelas::Tabela& selecionados) {
  selecionados.Editar();
  selecionados.DefinirValor("REFERENCIAVEL",
                            tabelas::Valor(selecionados.ValorCampo("REFERENCIAVEL").ComoTexto() == "T" ? "F" : "T"));
  selecionados.Gravar();
}

}  // namespace cliente::operacao
