// The rebuild of a position-coded editor tree (the macro tree's and the terminal image's) after
// one node's description is edited, beside a QTreeView over a QStandardItemModel holding the same
// nodes and captions, rebuilt in its own view and made fresh; sides alternate from run to run.
#pragma once

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace bancada {

// `tela` has Folhas() (entries with Posicao and the tree item No) and MontarArvore(); `tabela` is
// its node table, where node "150510" is edited before each rebuild.
template <class Tela>
void MedirMontagemArvore(Tela& tela, QTreeWidget* arvore, tabelas::Tabela& tabela, int kNos, int rodadas,
                         const char* titulo) {
  using Relogio = std::chrono::steady_clock;
  const auto limite = Relogio::now() + std::chrono::seconds(60);
  while (static_cast<int>(tela.Folhas().size()) <= kNos && Relogio::now() < limite) QCoreApplication::processEvents();
  if (static_cast<int>(tela.Folhas().size()) != kNos + 1)
    throw Exception(fmt::format("the editor built {} entries", tela.Folhas().size()));
  arvore->expandAll();
  // The same nodes and captions for the plain model.
  struct No {
    QString posicao, legenda;
  };
  std::vector<No> nos;
  for (const auto& f : tela.Folhas()) nos.push_back({f->Posicao, f->No->text(0)});

  // The plain model rebuilt in its own view, as the editor's tree is; and made fresh.
  QTreeView vistaViva;
  QStandardItemModel modeloVivo;
  vistaViva.setModel(&modeloVivo);
  // The view takes the model once its items are in.
  auto preencher = [&](QStandardItemModel& modelo, QTreeView& vista) {
    std::map<QString, QStandardItem*> porPosicao;
    auto* raiz = new QStandardItem(nos.front().legenda);
    modelo.appendRow(raiz);
    porPosicao["00"] = raiz;
    for (size_t i = 1; i < nos.size(); ++i) {
      auto* item = new QStandardItem(nos[i].legenda);
      const QString pai = nos[i].posicao.size() > 2 ? nos[i].posicao.left(nos[i].posicao.size() - 2) : "00";
      porPosicao[pai]->appendRow(item);
      porPosicao[nos[i].posicao] = item;
    }
    if (vista.model() != &modelo) vista.setModel(&modelo);
    vista.expandAll();
    vista.setCurrentIndex(raiz->index());
  };
  preencher(modeloVivo, vistaViva);

  std::vector<double> tTela, tModelo, tNovo, razoes, razoesNovo;
  for (int r = 0; r < rodadas; ++r) {
    double msTela = 0, msModelo = 0, msNovo = 0;
    for (int lado = 0; lado < 2; ++lado) {
      if ((lado == 0) == (r % 2 == 0)) {
        // The edit: one node's description (outside the time), then the rebuild.
        if (!tabela.Localizar("POSICAO", {tabelas::Valor("150510")})) throw Exception("no node 15.05.10");
        tabela.Editar();
        tabela.DefinirValor("DESCRICAO", tabelas::Valor(fmt::format("VALOR EDITADO {}", r)));
        tabela.Gravar();
        const auto e0 = Relogio::now();
        tela.MontarArvore();
        const auto e1 = Relogio::now();
        if (static_cast<int>(tela.Folhas().size()) != kNos + 1) throw Exception("the rebuild lost entries");
        msTela = bancada::Ms(e0, e1);
      } else {
        const auto s0 = Relogio::now();
        // Its quickest rebuild: the view lets go of the model while its items are replaced.
        vistaViva.setModel(nullptr);
        modeloVivo.clear();
        preencher(modeloVivo, vistaViva);
        const auto s1 = Relogio::now();
        msModelo = bancada::Ms(s0, s1);
        {
          const auto n0 = Relogio::now();
          QTreeView vista;
          QStandardItemModel modelo;
          preencher(modelo, vista);
          const auto n1 = Relogio::now();
          msNovo = bancada::Ms(n0, n1);
        }
      }
      QCoreApplication::processEvents();
    }
    tTela.push_back(msTela);
    tModelo.push_back(msModelo);
    tNovo.push_back(msNovo);
    razoes.push_back(msTela / msModelo);
    razoesNovo.push_back(msTela / msNovo);
    fmt::print(
        "run {}: MontarArvore {:.1f} ms, QTreeView over QStandardItemModel rebuilt {:.1f} ms ({:.2f}x), made fresh "
        "{:.1f} ms ({:.2f}x)\n",
        r + 1, msTela, msModelo, msTela / msModelo, msNovo, msTela / msNovo);
  }
  fmt::print(
      "{}, {} nodes: median {:.1f} ms, the plain model rebuilt {:.1f} ms; median ratio {:.2f}x (goal "
      "<= 2x); against a fresh model {:.1f} ms, {:.2f}x\n",
      titulo, kNos, bench::Mediana(tTela), bench::Mediana(tModelo), bench::Mediana(razoes), bench::Mediana(tNovo),
      bench::Mediana(razoesNovo));
}

}  // namespace bancada
