/*
 * Adds a category group to the shared icon type editor, which gets its table, queries and field
 * names from kReferenciasTipos. The base owns the record and the page; this class adds six
 * exclusive boxes, sets them in ExibirExtras and turns them back into a code in GravarExtras. The
 * order of the boxes is the link between screen and stored code, so Categorias(), the constructor
 * and Caixas() must agree on it.
 */
#include "cliente/cadastros/unTiposReferenciaEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>

#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

namespace {
// Passed to the base constructor; it is what makes the shared editor work on reference types.
const TDefinicaoTipoIcone kReferenciasTipos{.Tabela = "ReferenciasTipos.Edita",
                                            .TabelaBanco = "REFERENCIAS_TIPO",
                                            .Liberadas = "ReferenciasTipos.EmpresasSelecionadas",
                                            .Disponiveis = "ReferenciasTipos.EmpresasDisponiveis",
                                            .LigacoesOperacao = "OperacoesTiposRef.Lista",
                                            .CampoTipoLiberada = "CODIGOTIPOSREFERENCIAS",
                                            .ParametroTipoLigacao = "TIPOREFERENCIA",
                                            .TamanhoDescricao = 250};
// The first category a box stands for.
constexpr int kPrimeiraCategoria = 2;
}  // namespace

const QStringList& TfrmTiposReferenciaEdit::Categorias() {
  // The position is the stored code, so a new name belongs at the end. Codes 0 and 1 have no box
  // in this editor.
  static const QStringList c = {"Cliente", "Referência", "Colaborador",   "Ponto de Encontro",
                                "Garagem", "Aterro",     "Abastecimento", "Transbordo"};
  return c;
}

TfrmTiposReferenciaEdit::TfrmTiposReferenciaEdit(QWidget* dono)
    : TfrmTipoIconeEdit(dono, "TfrmTiposReferenciaEdit", kReferenciasTipos) {
  setWindowTitle("Cadastro de Tipos de Referencias");
  // The page tsDados comes from the base, whose constructor has run by now.
  auto* grupo = new QGroupBox("Categoria", tsDados);
  grupo->setObjectName("gbCategoria");
  auto* g = new QGridLayout(grupo);
  const char* nomes[] = {"ckColaborador", "ckPontoEncontro", "ckGaragem",
                         "ckAterro",      "ckAbastecimento", "ckTransbordo"};
  QCheckBox* caixas[6];
  for (int i = 0; i < 6; ++i) {
    // Box 0 takes name 2, "Colaborador", and box 5 takes name 7, "Transbordo". Three boxes fit in
    // a row: box 4 goes to row 1, column 1.
    caixas[i] = new QCheckBox(Categorias()[kPrimeiraCategoria + i], grupo);
    caixas[i]->setObjectName(nomes[i]);
    g->addWidget(caixas[i], i / 3, i % 3);
  }
  // Must precede the connect loop below, because Caixas() reads these members.
  ckColaborador = caixas[0];
  ckPontoEncontro = caixas[1];
  ckGaragem = caixas[2];
  ckAterro = caixas[3];
  ckAbastecimento = caixas[4];
  ckTransbordo = caixas[5];
  if (auto* l = qobject_cast<QGridLayout*>(tsDados->layout())) l->addWidget(grupo, 2, 0, 1, 4);
  // One group: ticking a box unticks the others; a click on the ticked one leaves none.
  for (QCheckBox* c : Caixas())
    connect(c, &QCheckBox::toggled, this, [this, c](bool marcada) {
      // Unticking the others fires this handler for them too; returning here ends that chain.
      if (!marcada) return;
      for (QCheckBox* outra : Caixas())
        if (outra != c) outra->setChecked(false);
      if (!qryTipo().Ativa() || (qryTipo().Vazia() && !EmEdicao(qryTipo()))) return;
      GarantirEdicao(qryTipo());
    });
}

// In code order: the box at position i stands for category i + 2.
std::vector<QCheckBox*> TfrmTiposReferenciaEdit::Caixas() const {
  return {ckColaborador, ckPontoEncontro, ckGaragem, ckAterro, ckAbastecimento, ckTransbordo};
}

void TfrmTiposReferenciaEdit::ExibirExtras() {
  if (qryTipo().Vazia() && !EmEdicao(qryTipo())) return;
  const auto& v = qryTipo().ValorCampo("CATEGORIA");
  // Null becomes -1, which matches no box. A stored 4 ticks position 2, ckGaragem; a stored 0 or 1
  // ticks none.
  const int categoria = v.Nulo() ? -1 : static_cast<int>(v.ComoInteiro());
  const auto caixas = Caixas();
  for (size_t i = 0; i < caixas.size(); ++i)
    caixas[i]->setChecked(categoria == kPrimeiraCategoria + static_cast<int>(i));
  if (Modo == 2)
    for (QCheckBox* c : caixas) c->setEnabled(false);
}

void TfrmTiposReferenciaEdit::GravarExtras() {
  // Stays null unless a ticked box is found. With ckAterro ticked, position 3, the stored category
  // is 5.
  tabelas::Valor categoria;
  const auto caixas = Caixas();
  for (size_t i = 0; i < caixas.size(); ++i)
    if (caixas[i]->isChecked()) {
      categoria = tabelas::Valor(kPrimeiraCategoria + static_cast<int>(i));
      break;
    }
  qryTipo().DefinirValor("CATEGORIA", categoria);
}

}  // namespace cliente
