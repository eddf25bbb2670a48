/*
 * Builds and drives the widgets shared by the configuration screens. MontarPainelCG creates three
 * trees as stacked pages with one common menu and returns plain pointers to them; Qt parents own
 * the widgets. The screen then passes that struct to MostrarPaginaCG to switch pages and to
 * SelecionarNoDoClique from its event filter. The remaining functions build a band grid, ask the
 * server about a duplicate description and open the value dialog.
 */
#include "cliente/comum/uPainelCG.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/unParametrosRastreamentoGrupoCG.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TPainelCG MontarPainelCG(QWidget* corpo, QObject* dono, const std::function<void()>& ajustarMenu) {
  TPainelCG p;
  p.Selecao = new QGroupBox("Selecione a CG", corpo);
  auto* ls = new QVBoxLayout(p.Selecao);
  p.Veiculo = new QRadioButton("CG do Veículo", p.Selecao);
  p.Equipamento = new QRadioButton("CG do Equipamento", p.Selecao);
  p.Telemetria = new QRadioButton("CG de Telemetria", p.Selecao);
  p.Veiculo->setChecked(true);
  // Sharing Selecao as parent makes the buttons mutually exclusive. Their signals are not
  // connected to the pages in this function.
  for (auto* r : {p.Veiculo, p.Equipamento, p.Telemetria}) ls->addWidget(r);

  p.Parametros = new QGroupBox("Parâmetros (CG do Veículo)", corpo);
  p.Parametros->setObjectName("gbParam");
  auto* lp = new QVBoxLayout(p.Parametros);
  // Pages without tabs: the radio buttons choose them.
  p.Paginas = new QStackedWidget(p.Parametros);
  lp->addWidget(p.Paginas);
  p.Menu = new QMenu(corpo);
  p.Menu->setObjectName("mnCG");
  p.Desativar = p.Menu->addAction("Desativa");
  p.Editar = p.Menu->addAction("Editar");
  // Both actions start hidden, so a right click opens no menu until ajustarMenu shows one of them.
  p.Desativar->setVisible(false);
  p.Editar->setVisible(false);
  auto arvore = [&](const char* nome) {
    auto* a = new QTreeWidget(p.Paginas);
    a->setObjectName(nome);
    a->setHeaderHidden(true);
    a->setEditTriggers(QAbstractItemView::NoEditTriggers);
    a->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the tree itself would
    // miss the clicks.
    a->viewport()->installEventFilter(dono);
    p.Paginas->addWidget(a);
    // The pointers and ajustarMenu are captured by value because the connection outlives this
    // function and its local `p`.
    QObject::connect(a, &QTreeWidget::customContextMenuRequested, a,
                     [a, menu = p.Menu, editar = p.Editar, desativar = p.Desativar, ajustarMenu](const QPoint& ponto) {
                       ajustarMenu();
                       if (editar->isVisible() || desativar->isVisible())
                         menu->popup(a->viewport()->mapToGlobal(ponto));
                     });
    return a;
  };
  // The creation order fixes the page indexes 0, 1 and 2 that MostrarPaginaCG uses; its titles
  // follow the same order.
  p.ArvoreCG = arvore("trvCG");
  p.ArvoreEquipamento = arvore("trvEquipamento");
  p.ArvoreTelemetria = arvore("trvTelemetria");
  return p;
}

// `pagina` must be 0 to 2, as it indexes the titles directly.
void MostrarPaginaCG(const TPainelCG& p, int pagina) {
  static const char* const titulos[] = {"Parâmetros (CG do Veículo)", "Parâmetros (CG do Equipamento)",
                                        "Parâmetros (CG de Telemetria)"};
  p.Paginas->setCurrentIndex(pagina);
  p.Parametros->setTitle(titulos[pagina]);
}

// The press precedes the menu request, so ajustarMenu can already read the new current node. A
// click on empty space keeps the previous one.
void SelecionarNoDoClique(const TPainelCG& p, QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(e)->button() != Qt::RightButton) return;
  for (QTreeWidget* a : {p.ArvoreCG, p.ArvoreEquipamento, p.ArvoreTelemetria})
    if (alvo == a->viewport())
      if (auto* no = a->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint())) a->setCurrentItem(no);
}

QTableView* CaixaFaixaCG(QWidget* corpo, QGridLayout* grade, int linha, int coluna, const QString& titulo,
                         const char* nome, QAbstractItemModel* modelo) {
  auto* caixa = new QGroupBox(titulo, corpo);
  auto* l = new QVBoxLayout(caixa);
  auto* g = new QTableView(caixa);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view does not take ownership of the model, which must outlive it or be replaced.
  g->setModel(modelo);
  l->addWidget(g);
  grade->addWidget(caixa, linha, coluna);
  return g;
}

bool DescricaoFaixaCGDuplicada(const std::string& tabela, int grupo, const QString& descricao) {
  auto* dm = ServicosListas().Modulo;
  // Without a module there is no server to ask, and the description counts as not duplicated.
  if (!dm) return false;
  const nlohmann::json pedido = {
      {"tipo", "faixa"}, {"tabela", tabela}, {"grupo", grupo}, {"descricao", descricao.toUpper().toStdString()}};
  return dm->ServidorDB().VerificarCampoDuplicado(pedido.dump());
}

std::optional<QString> PedirValorCG(QWidget* pai, const TParametroCG& p) {
  TParametrosComando c;
  c.Codigo = p.Codigo;
  c.Indice = p.Indice;
  c.Descricao = p.Descricao;
  c.Mascara = p.Mascara;
  c.Escala = p.Escala;
  c.Arredondamento = p.Arredondamento;
  c.TamanhoBytes = p.TamanhoBytes;
  c.IntervaloMinimo = p.IntervaloMinimo;
  c.IntervaloMaximo = p.IntervaloMaximo;
  c.TipoCampo = p.TipoCampo;
  return PedirParametroCG(pai, c);
}

}  // namespace cliente
