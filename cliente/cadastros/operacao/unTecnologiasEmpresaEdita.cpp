#include "cliente/cadastros/operacao/unTecnologiasEmpresaEdita.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cliente/comum/unInformarObservacao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace tecnologias_empresa {

namespace {

constexpr const char* kSeparadorTipo = " » ";

Valor Inteiro(long long v) { return Valor(v); }

}  // namespace

TInterface::TInterface(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* formulario, tabelas::Tabela* tabela)
    : Codigo(codigo), Tabela(tabela), Formulario(formulario), Descricao(std::move(descricao)) {
  if (!Tabela->Ativa()) Tabela->Abrir();
}

void TInterface::LerAtivacao() {
  Ativo = Localizar();
  CodigoTipoUsuario = Ativo && Tabela->IndiceCampo("CODIGOTIPOUSUARIO") >= 0
                          ? static_cast<int>(Tabela->ValorCampo("CODIGOTIPOUSUARIO").ComoInteiro())
                          : 0;
}

bool TInterface::Localizar() { return Tabela->Localizar(NomeCampo(), {Inteiro(Codigo)}); }

void TInterface::Desativar() {
  if (!Localizar()) return;
  Tabela->Excluir();
  Ativo = false;
}

QString TInterface::DescricaoTipoUsuario() const {
  auto& tipos = Formulario->qryTiposUsuarios();
  auto clone = tipos.Clonar();
  if (!clone->Localizar("CODIGO", {Inteiro(CodigoTipoUsuario)})) return {};
  return kSeparadorTipo + QString::fromStdString(clone->ValorCampo("DESCRICAO").ComoTexto());
}

QString TInterface::Texto() const {
  if (Ativo && CodigoTipoUsuario > 0) return Descricao + DescricaoTipoUsuario();
  return Descricao;
}

TEvento::TEvento(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* f, tabelas::Tabela* t)
    : TInterface(codigo, std::move(descricao), f, t) {
  LerAtivacao();
}

void TEvento::Ativar() {
  Tabela->Acrescentar();
  Tabela->DefinirValor("CODIGO", Inteiro(Tabela->ProximaChaveTemporaria()));
  Tabela->DefinirValor("CODIGODISPOSITIVOEVENTO", Inteiro(Codigo));
  Tabela->DefinirValor("CODIGOOPERACOES", Inteiro(CodigoOperacoes));
  Tabela->DefinirValor("CODIGOEMPRESA", Inteiro(EmpresaAtual()));
  Tabela->Gravar();
  Ativo = true;
  CodigoTipoUsuario = 0;
}

TComando::TComando(int codigo, QString descricao, TfrmTecnologiasEmpresaEdita* f, tabelas::Tabela* t)
    : TInterface(codigo, std::move(descricao), f, t) {
  LerAtivacao();
}

void TComando::Ativar() {
  TfrmInformarTipoUsuario dlg(Formulario);
  dlg.DefinirTiposUsuarios(Formulario->qryTiposUsuarios());
  if (dlg.exec() != QDialog::Accepted || dlg.CodigoTipoUsuario() <= 0) return;
  Tabela->Acrescentar();
  Tabela->DefinirValor("CODIGO", Inteiro(Tabela->ProximaChaveTemporaria()));
  Tabela->DefinirValor("CODIGODISPOSITIVOCOMANDO", Inteiro(Codigo));
  Tabela->DefinirValor("CODIGOTIPOUSUARIO", Inteiro(dlg.CodigoTipoUsuario()));
  Tabela->DefinirValor("CODIGOOPERACOES", Inteiro(CodigoOperacoes));
  Tabela->DefinirValor("DESCRICAO_USUARIO", Valor(dlg.EdtDescricao->text().toStdString()));
  Tabela->DefinirValor("CODIGOEMPRESA", Inteiro(EmpresaAtual()));
  Tabela->Gravar();
  Ativo = true;
  CodigoTipoUsuario = dlg.CodigoTipoUsuario();
  DescricaoUsuario = dlg.EdtDescricao->text();
}

void TComando::Editar() {
  if (!Localizar()) return;
  TfrmInformarTipoUsuario dlg(Formulario);
  dlg.DefinirTiposUsuarios(Formulario->qryTiposUsuarios());
  dlg.DefinirCodigoTipoUsuario(CodigoTipoUsuario);
  dlg.EdtDescricao->setText(DescricaoUsuario);
  if (dlg.exec() != QDialog::Accepted || dlg.CodigoTipoUsuario() <= 0) return;
  // The dialog's loop may have moved the table: find the row again.
  if (!Localizar()) return;
  Tabela->Editar();
  Tabela->DefinirValor("CODIGOTIPOUSUARIO", Inteiro(dlg.CodigoTipoUsuario()));
  Tabela->DefinirValor("DESCRICAO_USUARIO", Valor(dlg.EdtDescricao->text().toStdString()));
  Tabela->Gravar();
  CodigoTipoUsuario = dlg.CodigoTipoUsuario();
  DescricaoUsuario = dlg.EdtDescricao->text();
  Ativo = true;
}

}  // namespace tecnologias_empresa

using namespace tecnologias_empresa;

TfrmTecnologiasEmpresaEdita::TfrmTecnologiasEmpresaEdita(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmTecnologiasEmpresaEdita") {
  Montar();
}

TfrmTecnologiasEmpresaEdita::TfrmTecnologiasEmpresaEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmTecnologiasEmpresaEdita", codigo, std::move(valores), modo) {
  Montar();
}

TfrmTecnologiasEmpresaEdita::~TfrmTecnologiasEmpresaEdita() {
  trvTecnologia->clear();
  itens_.clear();
}

void TfrmTecnologiasEmpresaEdita::Montar() {
  setWindowTitle("Edição de Tecnologias e Dispositivos");
  resize(520, 560);
  auto fonte = FonteCadastros();
  auto tabela = [&](const char* nome) { return std::make_unique<tabelas::Tabela>(nome, fonte); };
  qryTecnologias_ = tabela("OperacoesTecnologias.Tecnologias");
  qryTiposDispositivos_ = tabela("OperacoesTecnologias.EmpresasTiposDispositivos");
  qryEventos_ = tabela("OperacoesTecnologias.TiposDispositivosEventos");
  qryComandos_ = tabela("OperacoesTecnologias.TiposDispositivosComandos");
  qryEventosAtivos_ = tabela("OperacoesTecnologias.Edita");
  qryComandosAtivos_ = tabela("OperacoesTecnologias.TiposUsuariosComandos");
  qryTiposUsuarios_ = tabela("OperacoesTecnologias.TiposUsuariosEmpresa");
  DefinirTabela(qryEventosAtivos_.get());

  trvTecnologia = new QTreeWidget(this);
  trvTecnologia->setObjectName("trvTecnologia");
  trvTecnologia->setHeaderHidden(true);
  trvTecnologia->setContextMenuPolicy(Qt::CustomContextMenu);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, trvTecnologia, 1);

  mnTecnologias = new QMenu(this);
  mnTecnologias->setObjectName("mnTecnologias");
  auto acao = [this](const char* texto, void (TfrmTecnologiasEmpresaEdita::*f)()) {
    auto* a = mnTecnologias->addAction(texto);
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    return a;
  };
  actAtivar = acao("Ativar", &TfrmTecnologiasEmpresaEdita::actAtivarExecute);
  actEditar = acao("Editar", &TfrmTecnologiasEmpresaEdita::actEditarExecute);
  actDesativar = acao("Desativar", &TfrmTecnologiasEmpresaEdita::actDesativarExecute);
  aclAtivarTodos = acao("AtivarTodos", &TfrmTecnologiasEmpresaEdita::aclAtivarTodosExecute);
  aclDesativarTodos = acao("Desativar Todos", &TfrmTecnologiasEmpresaEdita::aclDesativarTodosExecute);
  connect(trvTecnologia, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (auto* no = trvTecnologia->itemAt(p)) trvTecnologia->setCurrentItem(no);
    mnTecnologiasPopup();
    mnTecnologias->popup(trvTecnologia->viewport()->mapToGlobal(p));
  });
}

void TfrmTecnologiasEmpresaEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Opened through the factory (plain constructor): the keys were given before the first show.
  if (!carregado_ && !Valores.isEmpty()) CarregarDados();
}

TInterface* TfrmTecnologiasEmpresaEdita::Item(QTreeWidgetItem* no) const {
  auto i = itens_.find(no);
  return i == itens_.end() ? nullptr : i->second.get();
}

void TfrmTecnologiasEmpresaEdita::CarregarDados() {
  if (carregado_) return;
  carregado_ = true;
  TCursorEspera espera;
  CodigoTecnologia = Valores.value(0).toInt();
  CodigoOperacaoTecnologia = Valores.value(1).toInt();
  qryTecnologias_->DefinirParametro("CODIGOTECNOLOGIA", Valor(static_cast<long long>(CodigoTecnologia)));
  qryEventosAtivos_->DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacaoTecnologia)));
  qryComandosAtivos_->DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacaoTecnologia)));
  qryTecnologias_->Abrir();
  qryComandos_->LimparCondicoes();
  qryComandos_->AdicionarCondicao("INSTANCIAVISIBILIDADE", tabelas::OperadorWhere::Diferente, Valor("I"));
  qryTiposDispositivos_->DefinirParametro("CODIGOTECNOLOGIA", Valor(static_cast<long long>(Codigo)));
  qryTiposDispositivos_->Abrir();
  qryTiposUsuarios_->Abrir();
  qryEventosAtivos_->Abrir();
  qryComandosAtivos_->Abrir();

  trvTecnologia->clear();
  itens_.clear();
  auto* raiz = new QTreeWidgetItem(trvTecnologia);
  raiz->setText(0, qryTecnologias_->Vazia()
                       ? QString()
                       : QString::fromStdString(qryTecnologias_->ValorCampo("DESCRICAO").ComoTexto()));
  for (qryTiposDispositivos_->Primeiro(); !qryTiposDispositivos_->Eof(); qryTiposDispositivos_->Proximo()) {
    auto* tipo = new QTreeWidgetItem(raiz);
    tipo->setText(0, QString::fromStdString(qryTiposDispositivos_->ValorCampo("DESCRICAO").ComoTexto()));
    const Valor codigoTipo = qryTiposDispositivos_->ValorCampo("CODIGO");
    auto ramo = [&](const char* titulo, tabelas::Tabela& itens, bool comando) {
      auto* grupo = new QTreeWidgetItem(tipo);
      grupo->setText(0, titulo);
      itens.Fechar();
      itens.DefinirParametro("CODIGOTIPODISPOSITIVO", codigoTipo);
      itens.Abrir();
      itens.OrdenarPor({{"CODIGOTIPODISPOSITIVO"}, {"POSICAO"}});
      for (itens.Primeiro(); !itens.Eof(); itens.Proximo()) {
        const int codigo = static_cast<int>(itens.ValorCampo("CODIGO").ComoInteiro());
        const QString descricao = QString::fromStdString(itens.ValorCampo("DESCRICAO").ComoTexto());
        std::unique_ptr<TInterface> item;
        if (comando) {
          auto c = std::make_unique<TComando>(codigo, descricao, this, qryComandosAtivos_.get());
          if (c->Ativo)
            c->DescricaoUsuario =
                QString::fromStdString(qryComandosAtivos_->ValorCampo("DESCRICAO_USUARIO").ComoTexto());
          item = std::move(c);
        } else {
          item = std::make_unique<TEvento>(codigo, descricao, this, qryEventosAtivos_.get());
        }
        item->CodigoOperacoes = CodigoOperacaoTecnologia;
        auto* no = new QTreeWidgetItem(grupo);
        no->setText(0, item->Texto());
        itens_[no] = std::move(item);
        DesenharNo(no);
      }
    };
    ramo("Eventos", *qryEventos_, false);
    ramo("Comandos", *qryComandos_, true);
  }
  trvTecnologia->expandAll();
  trvTecnologia->setCurrentItem(raiz);
}

void TfrmTecnologiasEmpresaEdita::DesenharNo(QTreeWidgetItem* no) {
  // An active item in bold navy (the selection keeps its own text colour); the rest as usual.
  const TInterface* i = Item(no);
  if (!i) return;
  QFont f = no->font(0);
  f.setBold(i->Ativo);
  no->setFont(0, f);
  if (i->Ativo)
    no->setForeground(0, QColor(Qt::darkBlue));
  else
    no->setData(0, Qt::ForegroundRole, QVariant());
}

void TfrmTecnologiasEmpresaEdita::CortarTipoUsuario(QTreeWidgetItem* no) {
  const QString t = no->text(0);
  if (const int p = t.indexOf(QString::fromUtf8(" » ")); p >= 0) no->setText(0, t.left(p));
}

void TfrmTecnologiasEmpresaEdita::mnTecnologiasPopup() {
  QTreeWidgetItem* no = trvTecnologia->currentItem();
  const TInterface* i = Item(no);
  actAtivar->setVisible(i && !i->Ativo);
  actDesativar->setVisible(i && i->Ativo);
  actEditar->setVisible(i && i->Ativo && dynamic_cast<const TComando*>(i));
  const bool grupo = no && !i && (no->text(0) == "Eventos" || no->text(0) == "Comandos");
  aclAtivarTodos->setVisible(grupo);
  aclDesativarTodos->setVisible(grupo);
}

void TfrmTecnologiasEmpresaEdita::actAtivarExecute() {
  QTreeWidgetItem* no = trvTecnologia->currentItem();
  TInterface* i = Item(no);
  if (!i) return;
  i->Ativar();
  if (i->Ativo) no->setText(0, i->Texto());
  DesenharNo(no);
}

void TfrmTecnologiasEmpresaEdita::actEditarExecute() {
  QTreeWidgetItem* no = trvTecnologia->currentItem();
  TInterface* i = Item(no);
  if (!i) return;
  i->Editar();
  no->setText(0, i->Texto());
  DesenharNo(no);
}

void TfrmTecnologiasEmpresaEdita::actDesativarExecute() {
  QTreeWidgetItem* no = trvTecnologia->currentItem();
  TInterface* i = Item(no);
  if (!i) return;
  i->Desativar();
  if (!i->Ativo) CortarTipoUsuario(no);
  DesenharNo(no);
}

void TfrmTecnologiasEmpresaEdita::aclAtivarTodosExecute() {
  TCursorEspera espera;
  AlterarTodos(trvTecnologia->currentItem(), true);
}

void TfrmTecnologiasEmpresaEdita::aclDesativarTodosExecute() {
  TCursorEspera espera;
  AlterarTodos(trvTecnologia->currentItem(), false);
}

void TfrmTecnologiasEmpresaEdita::AlterarTodos(QTreeWidgetItem* no, bool ativar) {
  if (!no) return;
  for (int n = 0; n < no->childCount(); ++n) {
    QTreeWidgetItem* filho = no->child(n);
    TInterface* i = Item(filho);
    if (!i) {
      AlterarTodos(filho, ativar);
      continue;
    }
    if (!ativar) {
      i->Desativar();
      if (!i->Ativo) CortarTipoUsuario(filho);
    } else if (!i->Ativo) {
      i->Ativar();
      // A command whose user type was not confirmed ends the walk of this node.
      if (!i->Ativo && dynamic_cast<TComando*>(i)) {
        DesenharNo(filho);
        return;
      }
      if (i->Ativo) filho->setText(0, i->Texto());
    }
    DesenharNo(filho);
  }
}

void TfrmTecnologiasEmpresaEdita::actGravarExecute() {
  Alterado = qryEventosAtivos_->AlteracoesPendentes() || qryComandosAtivos_->AlteracoesPendentes();
  // The event activations first, then the commands'; the screen ends with OK either way.
  if (qryEventosAtivos_->AlteracoesPendentes()) qryEventosAtivos_->AplicarAtualizacoes();
  if (qryComandosAtivos_->AlteracoesPendentes()) qryComandosAtivos_->AplicarAtualizacoes();
  Salvou = Alterado;
  done(QDialog::Accepted);
}

void RegistrarTecnologiasEmpresaEdita() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTecnologiasEmpresaEdita", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmTecnologiasEmpresaEdita(dono);
  });
}

}  // namespace cliente
