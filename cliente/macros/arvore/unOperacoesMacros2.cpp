#include "cliente/macros/arvore/unOperacoesMacros2.h"

#include "cliente/cadastros/operacao/uOperacaoDona.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/arvore/unMacros2NosEdita.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"
#include "cliente/administracao/unInformarDescricao.h"
#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/principal/unConfirmarSenhaTecnologia.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }

}  // namespace

TfrmOperacoesMacros2::TfrmOperacoesMacros2(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmOperacoesMacros2"), dm_(dm) {
  setWindowFlags(Qt::Widget);
  MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  lista_ = std::make_unique<Tabela>("Macros2.Browse", dm_.RemoteAdapterDB());
  alarmes_ = std::make_unique<Tabela>("Operacoes.Macros2", dm_.RemoteAdapterDB());
  auto* v = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  auto botao = [&](const char* nome, const QString& texto, void (TfrmOperacoesMacros2::*acao)()) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
    barra->addWidget(b);
  };
  botao("btnNovoMacro2", "Novo", &TfrmOperacoesMacros2::actNovoMacro2Execute);
  botao("btnEditaMacro2", "Editar", &TfrmOperacoesMacros2::actEditaMacro2Execute);
  botao("btnMostraMacro2", "Detalhes", &TfrmOperacoesMacros2::actMostraMacro2Execute);
  botao("btnApagaMacro2", "Apagar", &TfrmOperacoesMacros2::actApagaMacro2Execute);
  botao("btnClonarMacros2", "Clonar", &TfrmOperacoesMacros2::btnClonarMacros2Click);
  botao("btnEnviarMacro", "Enviar", &TfrmOperacoesMacros2::btnEnviarMacroClick);
  botao("bsSkinSpeedButton11", "Cadastrar Status", &TfrmOperacoesMacros2::bsSkinSpeedButton11Click);
  edtProcurarMacro2 = new QLineEdit(this);
  edtProcurarMacro2->setObjectName("edtProcurarMacro2");
  edtProcurarMacro2->setMaxLength(250);
  connect(edtProcurarMacro2, &QLineEdit::returnPressed, this, [this] { Buscar(edtProcurarMacro2->text()); });
  barra->addWidget(edtProcurarMacro2, 1);
  v->addLayout(barra);
  pgcMacros2 = new QTabBar(this);
  pgcMacros2->setObjectName("pgcMacros2");
  pgcMacros2->addTab("Em Edição");
  pgcMacros2->addTab("Em Vigência");
  connect(pgcMacros2, &QTabBar::currentChanged, this, [this] { pgcMacros2Change(); });
  v->addWidget(pgcMacros2);
  grdOperacoesMacros2 = new QTableWidget(this);
  grdOperacoesMacros2->setObjectName("grdOperacoesMacros2");
  grdOperacoesMacros2->setColumnCount(4);
  grdOperacoesMacros2->setHorizontalHeaderLabels({"Descrição", "Versão", "CRC", "Data Ativação"});
  grdOperacoesMacros2->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdOperacoesMacros2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdOperacoesMacros2->horizontalHeader()->setStretchLastSection(true);
  auto* ativar = new QAction("Ativar Macro", this);
  ativar->setObjectName("acAtivaMacro");
  ativar->setShortcut(QKeySequence("Ctrl+Alt+A"));
  ativar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(ativar);
  connect(ativar, &QAction::triggered, this, [this] { acAtivaMacroExecute(); });
  connect(grdOperacoesMacros2, &QTableWidget::cellDoubleClicked, this, [this] { actEditaMacro2Execute(); });
  v->addWidget(grdOperacoesMacros2, 1);
  // Made inside the operation editor's tab, it lists that operation's trees straight away.
  if (auto* dona = OperacaoDona(this); dona && dona->CodigoOperacao() > 0) AbrirOperacao(dona->CodigoOperacao());
}

void TfrmOperacoesMacros2::AbrirOperacao(int codigoOperacao) {
  codigoOperacao_ = codigoOperacao;
  lista_->Fechar();
  lista_->DefinirParametro("CODIGO_OPERACAO", Valor(codigoOperacao));
  lista_->Abrir();
  pgcMacros2->setCurrentIndex(0);
  pgcMacros2Change();
}

void TfrmOperacoesMacros2::pgcMacros2Change() {
  busca_.clear();
  Buscar({});
}

void TfrmOperacoesMacros2::Buscar(const QString& texto) {
  busca_ = texto;
  std::string filtro = pgcMacros2->currentIndex() == 1 ? "STATUS = 'V'" : "STATUS = 'E'";
  // The typed text joins the filter only quoted.
  if (!texto.trimmed().isEmpty())
    filtro += " AND DESCRICAO LIKE " + tabelas::CitarContem(texto.toUpper().toStdString());
  lista_->DefinirFiltro(filtro);
  lista_->DefinirFiltrado(true);
  Preencher();
}

void TfrmOperacoesMacros2::Preencher() {
  const int atual = CodigoAtual();
  grdOperacoesMacros2->setColumnHidden(3, pgcMacros2->currentIndex() != 1);
  grdOperacoesMacros2->setRowCount(0);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo()) {
    const int r = grdOperacoesMacros2->rowCount();
    grdOperacoesMacros2->insertRow(r);
    int c = 0;
    for (const char* campo : {"DESCRICAO", "VERSAO", "CRC", "DATAHORA_ATIVACAO"}) {
      auto* item = new QTableWidgetItem(Q(lista_->ValorCampo(campo)));
      item->setData(Qt::UserRole, static_cast<qlonglong>(lista_->ValorCampo("CODIGO").ComoInteiro()));
      grdOperacoesMacros2->setItem(r, c++, item);
    }
  }
  if (!SelecionarMacro(atual) && grdOperacoesMacros2->rowCount() > 0) grdOperacoesMacros2->selectRow(0);
}

int TfrmOperacoesMacros2::CodigoAtual() const {
  const int r = grdOperacoesMacros2->currentRow();
  if (r < 0 || !grdOperacoesMacros2->item(r, 0)) return 0;
  return grdOperacoesMacros2->item(r, 0)->data(Qt::UserRole).toInt();
}

bool TfrmOperacoesMacros2::SelecionarMacro(int codigo) {
  for (int r = 0; r < grdOperacoesMacros2->rowCount(); ++r)
    if (codigo != 0 && grdOperacoesMacros2->item(r, 0)->data(Qt::UserRole).toInt() == codigo) {
      grdOperacoesMacros2->selectRow(r);
      return true;
    }
  return false;
}

bool TfrmOperacoesMacros2::AbrirEditor(int codigo, int modo, const QString& descricao) {
  TfrmMacros2Edita editor(this, dm_, codigoOperacao_, codigo, modo, descricao);
  const bool ok = MostrarDialogo(editor);
  lista_->Fechar();
  lista_->Abrir();
  Buscar(busca_);
  return ok;
}

void TfrmOperacoesMacros2::actNovoMacro2Execute() {
  std::vector<std::string> nomes;
  lista_->DefinirFiltrado(false);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo())
    nomes.push_back(Q(lista_->ValorCampo("DESCRICAO")).toStdString());
  lista_->DefinirFiltrado(true);
  TfrmMacros2MacroEdita nome(this, std::move(nomes), {});
  if (!MostrarDialogo(nome)) return;
  pgcMacros2->setCurrentIndex(0);
  AbrirEditor(0, 0, nome.edtDescricao->text());
}

void TfrmOperacoesMacros2::actEditaMacro2Execute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  if (pgcMacros2->currentIndex() == 1) {
    // A tree in force whose version has a revision in edition: the edits reach only this one.
    const std::string versao = lista_->ValorCampo("VERSAO").ComoTexto();
    lista_->DefinirFiltro("STATUS = 'E' AND VERSAO = " + versao);
    const bool emEdicao = !lista_->Vazia();
    Buscar(busca_);
    SelecionarMacro(codigo);
    if (emEdicao) Mensagem("As alterações efetuadas não serão replicadas na macro em Edição.", this);
  }
  AbrirEditor(codigo, 1, {});
}

void TfrmOperacoesMacros2::actMostraMacro2Execute() {
  if (const int codigo = CodigoAtual()) AbrirEditor(codigo, 2, {});
}

void TfrmOperacoesMacros2::actApagaMacro2Execute() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  alarmes_->Fechar();
  alarmes_->DefinirParametro("CODIGO_MACRO", Valor(codigo));
  alarmes_->Abrir();
  if (!alarmes_->Vazia()) {
    Mensagem("Macro com alarme associado, não é possível excluir.", this);
    return;
  }
  if (!PerguntarSimNao("Deseja excluir o registro?", this) || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  lista_->Editar();
  lista_->DefinirValor("APAGADO", Valor("T"));
  lista_->Gravar();
  lista_->AplicarAtualizacoes();
  lista_->Fechar();
  lista_->Abrir();
  Buscar(busca_);
}

void TfrmOperacoesMacros2::acAtivaMacroExecute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  TfrmConfirmarSenhaTecnologia d(this);
  d.setWindowTitle("Ativar Macro");
  d.CriarCamposAtivacao();
  d.EdtDataAtivacao->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  d.EdtHoraAtivacao->setText(QTime::currentTime().toString("HH:mm"));
  if (!MostrarDialogo(d)) return;
  // A lock kept in clear, or none, opens nothing.
  const std::string armazenada = dm_.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaAtivarMacro", "");
  if (!SenhaSegurancaConfere(d.EdtSenha->text().toStdString(), armazenada)) {
    Mensagem("Acesso Negado!", this);
    return;
  }
  const QDate data = QDate::fromString(d.EdtDataAtivacao->text().trimmed(), "dd/MM/yyyy");
  if (!data.isValid()) {
    Mensagem("Verificar data de Ativação", this);
    return;
  }
  QTime hora = QTime::fromString(d.EdtHoraAtivacao->text().trimmed(), "HH:mm:ss");
  if (!hora.isValid()) hora = QTime::fromString(d.EdtHoraAtivacao->text().trimmed(), "HH:mm");
  if (!hora.isValid()) {
    Mensagem("Verificar hora de Ativação", this);
    return;
  }
  const Valor quando(data.toString("dd/MM/yyyy").toStdString() + " " + hora.toString("HH:mm:ss").toStdString());
  try {
    if (pgcMacros2->currentIndex() == 0) {
      // The tree in force of the same version is replaced.
      const std::string versao = lista_->ValorCampo("VERSAO").ComoTexto();
      lista_->DefinirFiltro("STATUS = 'V' AND VERSAO = " + versao);
      for (lista_->Primeiro(); !lista_->Eof();) {
        lista_->Editar();
        lista_->DefinirValor("STATUS", Valor("F"));
        lista_->DefinirValor("ALTERADO", Valor("T"));
        lista_->Gravar();  // the row leaves the filter
        lista_->Primeiro();
      }
      lista_->DefinirFiltro("STATUS = 'E'");
      if (!lista_->Localizar("CODIGO", {Valor(codigo)})) return;
      lista_->Editar();
      lista_->DefinirValor("STATUS", Valor("V"));
    } else {
      lista_->Editar();
    }
    lista_->DefinirValor("DATAHORA_ATIVACAO", quando);
    lista_->Gravar();
    lista_->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    lista_->CancelarAlteracoes();
    Buscar(busca_);
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  lista_->Fechar();
  lista_->Abrir();
  pgcMacros2->setCurrentIndex(1);
  Buscar({});
  SelecionarMacro(codigo);
  Enviar(codigo, "");
}

void TfrmOperacoesMacros2::Enviar(int codigo, const std::string& unidades) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    dm_.ServidorDB().EnviarMacroVeiculosOperacao(codigoOperacao_, codigo, unidades);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    // A send that failed says so (it was only logged before, and looked like success).
    dm_.Log().AdicionarErroCritico(&e, "EnviarMacro", false);
    Mensagem(QString::fromStdString(std::string("Erro ao enviar Macro: ") + e.what()), this);
  }
}

void TfrmOperacoesMacros2::btnEnviarMacroClick() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  TfrmInformarDescricao d(this);
  d.setWindowTitle("Informe");
  d.ckTodosDispositivos->setVisible(true);
  if (!MostrarDialogo(d)) return;
  Enviar(codigo, d.ckTodosDispositivos->isChecked() ? std::string() : d.edtDescricao->text().toStdString());
}

void TfrmOperacoesMacros2::btnClonarMacros2Click() {
  auto db = dm_.RemoteAdapterDB();
  Tabela fontes("Macros2.Edita", db), arvore("Macros2.Conf", db), vis("Macros2.Visibilidade", db),
      regras("Macros2.RegrasConsulta", db), dinamicas("Macros2.TabelaDinamica", db);
  arvore.DefinirMestre(fontes, "CODIGO", "CODIGO_MACRO");
  for (Tabela* d : {&vis, &regras, &dinamicas}) d->DefinirMestre(arvore, "CODIGO", "CODIGO_MACRO_ARVORE");
  fontes.DefinirParametro("CODIGO", Valor(0));
  fontes.Abrir();
  std::vector<std::string> nomes;
  lista_->DefinirFiltrado(false);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo())
    nomes.push_back(Q(lista_->ValorCampo("DESCRICAO")).toStdString());
  lista_->DefinirFiltrado(true);
  TfrmClonagemMacros2 d(this, std::move(nomes));
  for (fontes.Primeiro(); !fontes.Eof(); fontes.Proximo())
    d.cmbOriginal->addItem(Q(fontes.ValorCampo("DESCRICAO")) + " - OPERAÇÃO: " + Q(fontes.ValorCampo("OPERACAO")),
                           static_cast<qlonglong>(fontes.ValorCampo("CODIGO").ComoInteiro()));
  d.cmbOriginal->setCurrentIndex(0);
  const bool ok = MostrarDialogo(d);
  if (ok && fontes.Localizar("CODIGO", {Valor(static_cast<long long>(d.cmbOriginal->currentData().toLongLong()))})) {
    const auto r =
        dm_.ClonarMacro2(d.edtNovo->text().toStdString(), fontes, arvore, vis, regras, dinamicas, codigoOperacao_);
    lista_->Fechar();
    lista_->Abrir();
    if (r.Sucesso)
      Mensagem("Clonagem da macro concluída com sucesso.", this);
    else
      Mensagem(QString::fromStdString("Não foi possível clonar a macro: " + r.Erro), this);
  }
  pgcMacros2->setCurrentIndex(0);
  Buscar({});
}

TfrmOperacoesStatusSetoresBrowse* TfrmOperacoesMacros2::StatusSetores() const { return statusSetores_.data(); }

void TfrmOperacoesMacros2::bsSkinSpeedButton11Click() {
  if (!statusSetores_) {
    statusSetores_ = new TfrmOperacoesStatusSetoresBrowse(this, dm_);
    statusSetores_->setWindowFlags(Qt::Window);
    statusSetores_->AbrirOperacao(codigoOperacao_);
    statusSetores_->CodigoTecnologia = CodigoTecnologia;
    statusSetores_->DescricaoOperacao = DescricaoOperacao;
  }
  statusSetores_->show();
  statusSetores_->raise();
}

void RegistrarTelaOperacoesMacros2(TdmPrincipal& dm) {
  TfrmFormSkinMDI::RegistrarClasse(
      "TfrmOperacoesMacros2", [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmOperacoesMacros2(dono, dm); });
  // The sector-status list, for the screens that open it by name (the operation comes after).
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacoesStatusSetoresBrowse", [&dm](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmOperacoesStatusSetoresBrowse(dono, dm);
  });
}

}  // namespace cliente
