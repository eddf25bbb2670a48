#include "cliente/setores/gis/unSelecionarSetores.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/unGIS.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

TfrmSelecionarSetores::TfrmSelecionarSetores(QWidget* pai, TdmPrincipal& dm, IDonoSelecaoSetores* dono,
                                             tabelas::Tabela& selecionados)
    : TfrmSelecionarSetores(
          pai, dm, QStringLiteral("TfrmSelecionarSetores"), "Gis.Setores.Busca", QStringLiteral("Selecionar Setores"),
          [dono](int codigo) {
            if (dono) dono->AdicionarSetor(codigo);
          },
          [dono](int codigo) {
            if (dono) dono->EsconderSetor(codigo);
          },
          selecionados) {}

void AcrescentarSetorSelecionado(tabelas::Tabela& selecionados, int codigo, const tabelas::Tabela& setor) {
  selecionados.Acrescentar();
  selecionados.DefinirValor("Codigo", codigo);
  selecionados.DefinirValor("CodigoMacroSetor", setor.ValorCampo("CODIGOMACROSETOR"));
  selecionados.DefinirValor("CodigoTipo", setor.ValorCampo("CODIGOTIPO"));
  selecionados.DefinirValor("Apelido", setor.ValorCampo("APELIDO"));
  selecionados.DefinirValor("Descricao", setor.ValorCampo("DESCRICAO"));
  selecionados.DefinirValor("Cor",
                            web::ColorToHTMLAspas(static_cast<web::TColor>(setor.ValorCampo("COR").ComoInteiro())));
  selecionados.DefinirValor("Tipo", setor.ValorCampo("TIPO"));
  selecionados.DefinirValor("NrRotas", setor.ValorCampo("NR_ROTAS"));
  selecionados.Gravar();
}

TfrmSelecionarMacroSetores::TfrmSelecionarMacroSetores(QWidget* pai, TdmPrincipal& dm,
                                                       std::function<void(int)> adicionar,
                                                       std::function<void(int)> remover, tabelas::Tabela& selecionados)
    : TfrmSelecionarSetores(pai, dm, QStringLiteral("TfrmSelecionarMacroSetores"), "Gis.MacroSetores.Busca",
                            QStringLiteral("Selecionar Macro Setores"), std::move(adicionar), std::move(remover),
                            selecionados) {}

TfrmSelecionarSetores::TfrmSelecionarSetores(QWidget* pai, TdmPrincipal& dm, const QString& nomeClasse,
                                             const char* busca, const QString& titulo,
                                             std::function<void(int)> adicionar, std::function<void(int)> remover,
                                             tabelas::Tabela& selecionados)
    : TfrmFormSkin(pai, nomeClasse),
      qryBusca(busca, dm.RemoteAdapterDB()),
      adicionar_(std::move(adicionar)),
      remover_(std::move(remover)),
      selecionados_(selecionados) {
  setWindowTitle(titulo);
  setModal(true);
  qryBusca.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  auto* raiz = new QVBoxLayout(this);
  auto* listas = new QHBoxLayout();
  raiz->addLayout(listas, 1);
  const auto grade = [this](const char* nome) {
    auto* g = new QTableView(this);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->installEventFilter(this);
    return g;
  };
  auto* gbSelecionados = new QGroupBox(QStringLiteral("Selecionados"), this);
  auto* ls = new QVBoxLayout(gbSelecionados);
  grdSelecionados = grade("grdSelecionados");
  ls->addWidget(grdSelecionados);
  listas->addWidget(gbSelecionados, 1);
  auto* meio = new QVBoxLayout();
  btnAdicionar = new QPushButton(QStringLiteral("<"), this);
  btnAdicionar->setObjectName("btnAdicionar");
  btnRemover = new QPushButton(QStringLiteral(">"), this);
  btnRemover->setObjectName("btnRemover");
  meio->addStretch(1);
  meio->addWidget(btnAdicionar);
  meio->addWidget(btnRemover);
  meio->addStretch(1);
  listas->addLayout(meio);
  auto* gbDisponiveis = new QGroupBox(QStringLiteral("Disponíveis"), this);
  auto* ld = new QVBoxLayout(gbDisponiveis);
  grdDisponiveis = grade("grdDisponiveis");
  ld->addWidget(grdDisponiveis, 1);
  auto* linha = new QHBoxLayout();
  linha->addWidget(new QLabel(QStringLiteral("Descrição"), gbDisponiveis));
  edtFiltro = new QLineEdit(gbDisponiveis);
  edtFiltro->setObjectName("edtFiltro");
  edtFiltro->installEventFilter(this);
  connect(edtFiltro, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtFiltro->cursorPosition();
    edtFiltro->setText(t.toUpper());
    edtFiltro->setCursorPosition(pos);
  });
  linha->addWidget(edtFiltro, 1);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), gbDisponiveis);
  btnFiltrar->setObjectName("btnFiltrar");
  linha->addWidget(btnFiltrar);
  ld->addLayout(linha);
  listas->addWidget(gbDisponiveis, 1);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName("btnOk");
  auto* rodape = new QHBoxLayout();
  rodape->addStretch(1);
  rodape->addWidget(btnOk);
  raiz->addLayout(rodape);

  modeloSelecionados_ = std::make_unique<ModeloTabela>(selecionados_);
  grdSelecionados->setModel(modeloSelecionados_.get());
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { Adicionar(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { Remover(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(grdDisponiveis->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { OrdenarPeloTitulo(coluna); });
  resize(720, 400);
}

TfrmSelecionarSetores::~TfrmSelecionarSetores() = default;

void TfrmSelecionarSetores::Abrir() {
  qryBusca.Fechar();
  const QString texto = edtFiltro->text().trimmed().toUpper();
  qryBusca.DefinirParametro("BUSCA", texto.isEmpty() ? tabelas::Valor() : tabelas::Valor(texto.toStdString()));
  qryBusca.Abrir();
  if (!modeloDisponiveis_) {
    modeloDisponiveis_ = std::make_unique<ModeloTabela>(qryBusca);
    grdDisponiveis->setModel(modeloDisponiveis_.get());
  }
}

// The sectors the owner holds leave the available list (locally); with a restriction, so do
// the sectors outside it.
void TfrmSelecionarSetores::TirarSelecionados() {
  std::vector<int> escolhidos;
  for (selecionados_.Primeiro(); !selecionados_.Eof(); selecionados_.Proximo())
    escolhidos.push_back(static_cast<int>(selecionados_.ValorCampo("CODIGO").ComoInteiro()));
  const bool registrar = qryBusca.RegistrarAlteracoes();
  qryBusca.DefinirRegistrarAlteracoes(false);
  qryBusca.Primeiro();
  while (!qryBusca.Eof()) {
    const int codigo = static_cast<int>(qryBusca.ValorCampo("CODIGO").ComoInteiro());
    const bool fora = restrito_ && std::find(restricao_.begin(), restricao_.end(), codigo) == restricao_.end();
    if (fora || std::find(escolhidos.begin(), escolhidos.end(), codigo) != escolhidos.end())
      qryBusca.Excluir();
    else
      qryBusca.Proximo();
  }
  qryBusca.DefinirRegistrarAlteracoes(registrar);
  qryBusca.Primeiro();
  if (modeloDisponiveis_) modeloDisponiveis_->Recarregar();
  modeloSelecionados_->Recarregar();
}

void TfrmSelecionarSetores::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  edtFiltro->setFocus();
  if (!abertoNaCriacao_) {
    Abrir();
    TirarSelecionados();
  }
}

void TfrmSelecionarSetores::Filtrar() {
  restrito_ = false;
  Abrir();
  if (!qryBusca.Vazia()) grdDisponiveis->setFocus();
  TirarSelecionados();
}

void TfrmSelecionarSetores::RestringirSetores(const std::vector<int>& codigos) {
  restricao_ = codigos;
  restrito_ = true;
  abertoNaCriacao_ = true;
  Abrir();
  TirarSelecionados();
}

void TfrmSelecionarSetores::Adicionar() {
  if (qryBusca.Vazia()) return;
  if (modeloDisponiveis_ && grdDisponiveis->currentIndex().isValid())
    modeloDisponiveis_->IrParaLinha(grdDisponiveis->currentIndex().row());
  const int codigo = static_cast<int>(qryBusca.ValorCampo("CODIGO").ComoInteiro());
  // One already listed stays as it is.
  if (!selecionados_.Localizar("CODIGO", {codigo})) adicionar_(codigo);
  const bool registrar = qryBusca.RegistrarAlteracoes();
  qryBusca.DefinirRegistrarAlteracoes(false);
  if (qryBusca.Localizar("CODIGO", {codigo})) qryBusca.Excluir();
  qryBusca.DefinirRegistrarAlteracoes(registrar);
  if (modeloDisponiveis_) modeloDisponiveis_->Recarregar();
  modeloSelecionados_->Recarregar();
}

void TfrmSelecionarSetores::Remover() {
  if (selecionados_.Vazia()) return;
  if (grdSelecionados->currentIndex().isValid())
    modeloSelecionados_->IrParaLinha(grdSelecionados->currentIndex().row());
  const int codigo = static_cast<int>(selecionados_.ValorCampo("CODIGO").ComoInteiro());
  remover_(codigo);
  modeloSelecionados_->Recarregar();
  if (restrito_) {
    Abrir();
    TirarSelecionados();
  } else {
    Filtrar();
  }
}

void TfrmSelecionarSetores::OrdenarPeloTitulo(int coluna) {
  if (!modeloDisponiveis_) return;
  const Qt::SortOrder ordem = modeloDisponiveis_->OrdenarPeloTitulo(coluna);
  grdDisponiveis->horizontalHeader()->setSortIndicator(coluna, ordem);
}

void TfrmSelecionarSetores::AoFechar() {
  if (qryBusca.Ativa()) qryBusca.Fechar();
  TfrmFormSkin::AoFechar();
}

bool TfrmSelecionarSetores::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::KeyRelease) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (objeto == edtFiltro) Filtrar();
      if (objeto == grdDisponiveis) Adicionar();
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

}  // namespace cliente
