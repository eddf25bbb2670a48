#include "cliente/macros/grupos/unGruposMacrosDialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cliente/comum/unMacrosStatusSetores.h"
#include "cliente/macros/grupos/uGruposMacros.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Texto(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int32_t Inteiro(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() || v.ComoTexto().empty() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

// A typed text is folded when the input is left.
QLineEdit* Entrada(QWidget* pai, const char* nome, int tamanho) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  if (tamanho > 0) e->setMaxLength(tamanho);
  QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
    const QString d = Q(macros::DobrarTexto(e->text().toStdString()));
    if (d != e->text()) e->setText(d);
  });
  return e;
}
void Dobrar(QLineEdit* e) { e->setText(Q(macros::DobrarTexto(e->text().toStdString()))); }

QCheckBox* Marca(QWidget* pai, const char* nome, const char* texto) {
  auto* c = new QCheckBox(texto, pai);
  c->setObjectName(nome);
  return c;
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setAutoDefault(false);
  return b;
}

// The dialog's content goes above the base form's buttons.
void Conteudo(QDialog* d, QWidget* w) { static_cast<QVBoxLayout*>(d->layout())->insertWidget(0, w, 1); }

QValidator* SoDigitos(QObject* dono) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dono);
}

}  // namespace

bool AplicarLigacoes(Tabela& ligacoes, QWidget* pai) {
  try {
    if (ligacoes.AlteracoesPendentes()) ligacoes.AplicarAtualizacoes();
    return true;
  } catch (const std::exception& e) {
    ligacoes.CancelarAlteracoes();
    Mensagem(QString::fromStdString(e.what()), pai);
    return false;
  }
}

// ---------------------------------------------------------------- blocked functions

TBloqueiosFuncoes::TBloqueiosFuncoes(QWidget* dono, Tabela* ligacoes, const char* campoDono, int32_t codigoDono)
    : QObject(dono), ligacoes_(ligacoes), campoDono_(campoDono), codigoDono_(codigoDono), dono_(dono) {
  Caixa = new QGroupBox("Visibilidade", dono);
  Caixa->setObjectName("gbVisibilidade");
  auto* h = new QHBoxLayout(Caixa);
  auto coluna = [&](const char* titulo, const char* nome) {
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel(titulo, Caixa));
    auto* l = new QListWidget(Caixa);
    l->setObjectName(nome);
    v->addWidget(l);
    h->addLayout(v, 1);
    return l;
  };
  grdVisiveis = coluna("Funções Selecionadas", "grdVisiveis");
  auto* meio = new QVBoxLayout;
  btnSelecionar = Botao(Caixa, "btnSelecionar", "<");
  btnRemover = Botao(Caixa, "btnRemover", ">");
  meio->addStretch();
  meio->addWidget(btnSelecionar);
  meio->addWidget(btnRemover);
  meio->addStretch();
  h->addLayout(meio);
  grdDisponiveis = coluna("Funções Disponíveis", "grdDisponiveis");
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
}

void TBloqueiosFuncoes::Preencher(const std::vector<TFuncaoDisponivel>& funcoes) {
  grdVisiveis->clear();
  grdDisponiveis->clear();
  for (const auto& f : funcoes) {
    bool bloqueada = false;
    if (ligacoes_)
      for (ligacoes_->Primeiro(); !ligacoes_->Eof() && !bloqueada; ligacoes_->Proximo())
        bloqueada = Inteiro(*ligacoes_, campoDono_.c_str()) == codigoDono_ &&
                    Inteiro(*ligacoes_, "CODIGOFUNCOES_BLOQUEIO") == f.CodigoFuncao;
    auto* item = new QListWidgetItem(Q(f.Descricao));
    item->setData(Qt::UserRole, f.CodigoFuncao);
    item->setData(Qt::UserRole + 1, f.CodigoMacro);
    (bloqueada ? grdVisiveis : grdDisponiveis)->addItem(item);
  }
  if (grdDisponiveis->count() > 0) grdDisponiveis->setCurrentRow(0);
  if (grdVisiveis->count() > 0) grdVisiveis->setCurrentRow(0);
}

void TBloqueiosFuncoes::btnSelecionarClick() {
  if (grdDisponiveis->count() == 0 || !ligacoes_) {
    Mensagem("Não há itens a adicionar", dono_);
    return;
  }
  const int linha = std::max(0, grdDisponiveis->currentRow());
  QListWidgetItem* item = grdDisponiveis->takeItem(linha);
  ligacoes_->Acrescentar();
  ligacoes_->DefinirValor("CODIGO", Valor(static_cast<long long>(ligacoes_->ProximaChaveTemporaria())));
  ligacoes_->DefinirValor("CODIGOMACRO", Valor(item->data(Qt::UserRole + 1).toInt()));
  ligacoes_->DefinirValor(campoDono_, Valor(codigoDono_));
  ligacoes_->DefinirValor("CODIGOFUNCOES_BLOQUEIO", Valor(item->data(Qt::UserRole).toInt()));
  ligacoes_->Gravar();
  grdVisiveis->addItem(item);
  grdVisiveis->setCurrentItem(item);
}

void TBloqueiosFuncoes::btnRemoverClick() {
  if (grdVisiveis->count() == 0 || !ligacoes_) {
    Mensagem("Não há itens a remover", dono_);
    return;
  }
  const int linha = std::max(0, grdVisiveis->currentRow());
  const int funcao = grdVisiveis->item(linha)->data(Qt::UserRole).toInt();
  // Only this owner's link: another function or value blocking the same function keeps its own.
  for (ligacoes_->Primeiro(); !ligacoes_->Eof(); ligacoes_->Proximo())
    if (Inteiro(*ligacoes_, campoDono_.c_str()) == codigoDono_ &&
        Inteiro(*ligacoes_, "CODIGOFUNCOES_BLOQUEIO") == funcao) {
      grdDisponiveis->addItem(grdVisiveis->takeItem(linha));
      ligacoes_->Excluir();
      return;
    }
}

// ---------------------------------------------------------------- function

TfrmMacrosEdita::TfrmMacrosEdita(QWidget* dono, Tabela* ligacoes, int32_t codigoFuncao)
    : TfrmFormSkinEdit(dono, "TfrmMacrosEdita"), CodigoFuncao(codigoFuncao), ligacoes_(ligacoes) {
  setWindowTitle("Função");
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* caixa = new QGroupBox("Função", corpo);
  auto* f = new QFormLayout(caixa);
  lblTipo = new QLabel(caixa);
  lblTipo->setObjectName("lblTipo");
  edtDescricao = Entrada(caixa, "edtDescricao", 16);
  cmbAtalho = new QComboBox(caixa);
  cmbAtalho->setObjectName("cmbAtalho");
  f->addRow("Tipo", lblTipo);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Atalho", cmbAtalho);
  v->addWidget(caixa);
  if (ligacoes) {
    Bloqueios = std::make_unique<TBloqueiosFuncoes>(this, ligacoes, "CODIGOMACROS_FUNCOES", codigoFuncao);
    v->addWidget(Bloqueios->Caixa, 1);
  } else {
    // The root edits the group's main entry: no blocked functions, a shorter dialog.
    resize(width(), 257);
  }
  Conteudo(this, corpo);
}

void TfrmMacrosEdita::actGravarExecute() {
  Dobrar(edtDescricao);
  if (edtDescricao->isEnabled() && edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  if (cmbAtalho->currentIndex() < 0 || !cmbAtalho->currentData().isValid()) {
    Mensagem("O campo \"Atalho\" deve ser preenchido!", this);
    return;
  }
  if (ligacoes_ && SalvarLigacoesAoConfirmar && !AplicarLigacoes(*ligacoes_, this)) return;
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------- field

TfrmParametrosMacros::TfrmParametrosMacros(QWidget* dono, TdmPrincipal& dm, bool chaveEAutoIncremento)
    : TfrmFormSkinEdit(dono, "TfrmParametrosMacros"), dm_(dm) {
  setWindowTitle("Campo de Função");
  qryTabelas_ = std::make_unique<Tabela>("Macros.Parametros.Tabela", dm.RemoteAdapterDB());
  qryCampos_ = std::make_unique<Tabela>("Macros.Parametros.CamposTabela", dm.RemoteAdapterDB());
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  lblOrigem = new QLabel(corpo);
  lblOrigem->setObjectName("lblOrigem");
  lblOrigem->setVisible(false);
  pgcPaginas = new QStackedWidget(corpo);
  pgcPaginas->setObjectName("pgcPaginas");
  auto* p1 = new QWidget(pgcPaginas);
  auto* f1 = new QFormLayout(p1);
  cbTabela = new QComboBox(p1);
  cbTabela->setObjectName("cbTabela");
  cbCamposTabela = new QComboBox(p1);
  cbCamposTabela->setObjectName("cbCamposTabela");
  bsSkinButton1 = Botao(p1, "bsSkinButton1", "Limpar");
  f1->addRow("Tabela", cbTabela);
  f1->addRow("Campo", cbCamposTabela);
  f1->addRow(QString(), bsSkinButton1);
  auto* p2 = new QWidget(pgcPaginas);
  auto* f2 = new QFormLayout(p2);
  edtDescricao = Entrada(p2, "edtDescricao", 16);
  cbTipo = new QComboBox(p2);
  cbTipo->setObjectName("cbTipo");
  cbTipo->addItems({"VARCHAR", "INTEGER", "DECIMAL"});
  cbTipo->setCurrentIndex(-1);
  edtMascara = Entrada(p2, "edtMascara", 64);
  chkCampoLivre = Marca(p2, "chkCampoLivre", "Campo Livre");
  edtValorDefault = Entrada(p2, "edtValorDefault", 16);
  edtChaveEstrangeira = Entrada(p2, "edtChaveEstrangeira", 16);
  spnTamanhoMinimo = new QSpinBox(p2);
  spnTamanhoMinimo->setObjectName("spnTamanhoMinimo");
  spnTamanhoMinimo->setRange(-999, 9999);
  spnTamanhoMinimo->setValue(1);
  cbCampoChave = Marca(p2, "cbCampoChave", "Campo Chave");
  cbAutoIncremento = Marca(p2, "cbAutoIncremento", "Auto-Incremento");
  cbDigitoVerificador = Marca(p2, "cbDigitoVerificador", "Dígito Verificador");
  cbCampoAtividade = Marca(p2, "cbCampoAtividade", "Campo Atividade");
  cbLeituraAD = Marca(p2, "cbLeituraAD", "Leitura A/D");
  cbApontamentoParada = Marca(p2, "cbApontamentoParada", "Apontamento por Parada");
  cbCampoRD = Marca(p2, "cbCampoRD", "Campo RD");
  cbCampoChave->setVisible(chaveEAutoIncremento);
  cbAutoIncremento->setVisible(chaveEAutoIncremento);
  auto* lblTipo = new QLabel("Tipo", p2);
  auto* lblMascara = new QLabel("Máscara", p2);
  f2->addRow("Descrição", edtDescricao);
  f2->addRow(lblTipo, cbTipo);
  f2->addRow(lblMascara, edtMascara);
  f2->addRow(QString(), chkCampoLivre);
  f2->addRow("Valor Default", edtValorDefault);
  f2->addRow("Chave Estrangeira", edtChaveEstrangeira);
  f2->addRow("Tamanho Mínimo", spnTamanhoMinimo);
  for (QCheckBox* c : {cbCampoChave, cbAutoIncremento, cbDigitoVerificador, cbCampoAtividade, cbLeituraAD,
                       cbApontamentoParada, cbCampoRD})
    f2->addRow(QString(), c);
  pgcPaginas->addWidget(p1);
  pgcPaginas->addWidget(p2);
  v->addWidget(lblOrigem);
  v->addWidget(pgcPaginas, 1);
  auto* navegacao = new QHBoxLayout;
  btnAnterior = Botao(corpo, "btnAnterior", "Anterior");
  btnProximo = Botao(corpo, "btnProximo", "Próximo");
  navegacao->addStretch();
  navegacao->addWidget(btnAnterior);
  navegacao->addWidget(btnProximo);
  v->addLayout(navegacao);
  Conteudo(this, corpo);
  btnSalvar->setText("&OK");
  btnAnterior->setEnabled(false);
  btnSalvar->setEnabled(false);
  connect(btnProximo, &QPushButton::clicked, this, [this] { btnProximoClick(); });
  connect(btnAnterior, &QPushButton::clicked, this, [this] { btnAnteriorClick(); });
  connect(bsSkinButton1, &QPushButton::clicked, this, [this] { Limpar(); });
  connect(cbTipo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) edtMascara->setText("999999");
  });
  connect(chkCampoLivre, &QCheckBox::toggled, this, [this, lblTipo, lblMascara](bool livre) {
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipo, edtMascara, lblTipo, lblMascara}) w->setEnabled(!livre);
  });
  connect(spnTamanhoMinimo, &QSpinBox::valueChanged, this, [this](int n) {
    if (n <= 0) spnTamanhoMinimo->setValue(1);
  });
  connect(cbTabela, &QComboBox::currentIndexChanged, this, [this] { CarregarCampos(); });
  for (QLineEdit* e : {edtMascara, edtValorDefault, edtChaveEstrangeira}) e->installEventFilter(this);
  // The company's table aliases, the session's company filled by the server.
  try {
    qryTabelas_->Abrir();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmParametrosMacros.Create", false);
  }
  Limpar();
}

void TfrmParametrosMacros::Limpar() {
  const QSignalBlocker b(cbTabela);
  cbTabela->clear();
  if (qryTabelas_->Ativa())
    for (qryTabelas_->Primeiro(); !qryTabelas_->Eof(); qryTabelas_->Proximo())
      cbTabela->addItem(Q(Texto(*qryTabelas_, "DESCRICAO")), Inteiro(*qryTabelas_, "CODIGO"));
  cbTabela->setCurrentIndex(-1);
  cbCamposTabela->clear();
  TabelaEscolhida.clear();
  CampoEscolhido.clear();
}

void TfrmParametrosMacros::CarregarCampos() {
  cbCamposTabela->clear();
  const int codigo = cbTabela->currentData().isValid() ? cbTabela->currentData().toInt() : 0;
  if (codigo == 0 || !qryTabelas_->Localizar("CODIGO", {Valor(codigo)})) return;
  try {
    qryCampos_->Fechar();
    qryCampos_->DefinirParametro("TABELA", Valor(Texto(*qryTabelas_, "TABELA")));
    qryCampos_->Abrir();
    for (qryCampos_->Primeiro(); !qryCampos_->Eof(); qryCampos_->Proximo())
      cbCamposTabela->addItem(Q(Texto(*qryCampos_, "NOME_COLUNA")));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmParametrosMacros.cbTabelaChange", false);
  }
  cbCamposTabela->setCurrentIndex(-1);
}

void TfrmParametrosMacros::SelecionarTabela(int codigo, const QString& coluna) {
  const int i = cbTabela->findData(codigo);
  cbTabela->setCurrentIndex(i);
  if (i >= 0) cbCamposTabela->setCurrentIndex(cbCamposTabela->findText(coluna));
}

void TfrmParametrosMacros::btnProximoClick() {
  btnAnterior->setEnabled(true);
  btnSalvar->setEnabled(true);
  btnProximo->setEnabled(false);
  pgcPaginas->setCurrentIndex(1);
  CampoEscolhido = cbCamposTabela->currentIndex() >= 0 ? cbCamposTabela->currentText() : QString();
  TabelaEscolhida = cbTabela->currentData().isValid() ? QString::number(cbTabela->currentData().toInt()) : QString();
}

void TfrmParametrosMacros::btnAnteriorClick() {
  btnAnterior->setEnabled(false);
  btnSalvar->setEnabled(false);
  btnProximo->setEnabled(true);
  pgcPaginas->setCurrentIndex(0);
}

bool TfrmParametrosMacros::eventFilter(QObject* alvo, QEvent* e) {
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && cbTipo->currentText() == "INTEGER" &&
      cbTipo->currentIndex() >= 0) {
    // Once set, a restriction stays for the dialog's life.
    if (alvo == edtMascara && !digitosMascara_) {
      digitosMascara_ = true;
      edtMascara->setValidator(SoDigitos(edtMascara));
    } else if ((alvo == edtValorDefault || alvo == edtChaveEstrangeira) && !digitosDefault_) {
      digitosDefault_ = true;
      edtValorDefault->setValidator(SoDigitos(edtValorDefault));
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmParametrosMacros::actGravarExecute() {
  for (QLineEdit* e : {edtDescricao, edtMascara, edtValorDefault, edtChaveEstrangeira}) Dobrar(e);
  if (spnTamanhoMinimo->value() <= 0) spnTamanhoMinimo->setValue(1);
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  if (!chkCampoLivre->isChecked() && edtMascara->text().isEmpty()) {
    Mensagem("O campo \"Máscara\" deve ser preenchido", this);
    return;
  }
  if (cbTipo->currentIndex() >= 0 && cbTipo->currentText() == "DECIMAL")
    if (auto erro = macros::ConferirMascaraDecimal(edtMascara->text().toStdString())) {
      Mensagem(Q(*erro), this);
      return;
    }
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------- valid value

TfrmValorValidoParametrosMacros::TfrmValorValidoParametrosMacros(QWidget* dono, TdmPrincipal& dm, Tabela* bloqueios,
                                                                 Tabela* scripts, int32_t codigoValorValido,
                                                                 int32_t codigoValorScripts, int32_t codigoMacro)
    : TfrmFormSkinEdit(dono, "TfrmValorValidoParametrosMacros"),
      CodigoValorValido(codigoValorValido),
      CodigoValorValidoScripts(codigoValorScripts),
      dm_(dm),
      bloqueios_(bloqueios),
      scripts_(scripts),
      codigoMacro_(codigoMacro) {
  setWindowTitle("Valor Válido de Campo");
  EscolherStatus = [this](int operacao) {
    TfrmStatusSetores d(this);
    d.CodigoOperacao = operacao;
    return d.exec() == QDialog::Accepted ? d.StatusSelecionado() : -1;
  };
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* caixa = new QGroupBox("Valor Válido", corpo);
  auto* f = new QFormLayout(caixa);
  lblNomeParametro = new QLabel(caixa);
  lblNomeParametro->setObjectName("lblNomeParametro");
  edtIdentificador = Entrada(caixa, "edtIdentificador", 64);
  edtDescricao = Entrada(caixa, "edtDescricao", 16);
  edtChaveEstrangeira = Entrada(caixa, "edtChaveEstrangeira", 16);
  cbEstatisticoParcial = Marca(caixa, "cbEstatisticoParcial", "Estatístico Parcial");
  cbApagarAtividadeAtual = Marca(caixa, "cbApagarAtividadeAtual", "Apagar Atividade Atual");
  f->addRow("Parâmetro", lblNomeParametro);
  f->addRow("Valor", edtIdentificador);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Chave Estrangeira", edtChaveEstrangeira);
  f->addRow(QString(), cbEstatisticoParcial);
  f->addRow(QString(), cbApagarAtividadeAtual);
  v->addWidget(caixa);
  pgcValor = new QTabWidget(corpo);
  pgcValor->setObjectName("pgcValor");
  Bloqueios = std::make_unique<TBloqueiosFuncoes>(this, bloqueios, "CODIGOMACROS_VLRVALIDO", codigoValorValido);
  pgcValor->addTab(Bloqueios->Caixa, "Visibilidade");
  auto* pScripts = new QWidget(pgcValor);
  auto* h = new QHBoxLayout(pScripts);
  auto coluna = [&](const char* titulo, const char* nome) {
    auto* c = new QVBoxLayout;
    c->addWidget(new QLabel(titulo, pScripts));
    auto* l = new QListWidget(pScripts);
    l->setObjectName(nome);
    c->addWidget(l);
    h->addLayout(c, 1);
    return l;
  };
  grdScriptsSelecionados = coluna("Scripts Selecionados", "grdScriptsSelecionados");
  auto* meio = new QVBoxLayout;
  bsSkinButton1 = Botao(pScripts, "bsSkinButton1", "<");
  bsSkinButton2 = Botao(pScripts, "bsSkinButton2", ">");
  meio->addWidget(bsSkinButton1);
  meio->addWidget(bsSkinButton2);
  h->addLayout(meio);
  grdScriptsDisponiveis = coluna("Scripts Disponíveis", "grdScriptsDisponiveis");
  pgcValor->addTab(pScripts, "Scripts");
  v->addWidget(pgcValor, 1);
  Conteudo(this, corpo);
  connect(bsSkinButton1, &QPushButton::clicked, this, [this] { AdicionarScript(); });
  connect(bsSkinButton2, &QPushButton::clicked, this, [this] { RemoverScript(); });
  edtIdentificador->installEventFilter(this);
}

void TfrmValorValidoParametrosMacros::LimitarValor(int tamanho) {
  // A free field (no mask) sets no limit.
  edtIdentificador->setMaxLength(tamanho > 0 ? tamanho : 32767);
}

bool TfrmValorValidoParametrosMacros::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtIdentificador && !digitos_ && TipoCampo == "INTEGER" &&
      (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
    digitos_ = true;
    edtIdentificador->setValidator(SoDigitos(edtIdentificador));
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmValorValidoParametrosMacros::PreencherScripts(Tabela& todos) {
  grdScriptsSelecionados->clear();
  grdScriptsDisponiveis->clear();
  for (todos.Primeiro(); !todos.Eof(); todos.Proximo()) {
    const int codigo = Inteiro(todos, "CODIGO");
    bool ligado = false;
    if (scripts_ && CodigoValorValidoScripts != 0)
      for (scripts_->Primeiro(); !scripts_->Eof() && !ligado; scripts_->Proximo())
        ligado = Inteiro(*scripts_, "CODIGOMACROS_VALORVALIDO") == CodigoValorValidoScripts &&
                 Inteiro(*scripts_, "CODIGOMACROS_SCRIPTS") == codigo;
    auto* item = new QListWidgetItem(Q(macros::CortarTexto(Texto(todos, "DESCRICAO"), 20)));
    item->setData(Qt::UserRole, codigo);
    (ligado ? grdScriptsSelecionados : grdScriptsDisponiveis)->addItem(item);
  }
}

void TfrmValorValidoParametrosMacros::AdicionarScript() {
  if (grdScriptsDisponiveis->count() == 0 || !scripts_) {
    Mensagem("Não há itens a adicionar", this);
    return;
  }
  QListWidgetItem* item = grdScriptsDisponiveis->takeItem(std::max(0, grdScriptsDisponiveis->currentRow()));
  scripts_->Acrescentar();
  scripts_->DefinirValor("CODIGO", Valor(static_cast<long long>(scripts_->ProximaChaveTemporaria())));
  scripts_->DefinirValor("CODIGOMACRO", Valor(codigoMacro_));
  // A value still being inserted links with 0; the editor gives the rows the value's key.
  scripts_->DefinirValor("CODIGOMACROS_VALORVALIDO", Valor(CodigoValorValidoScripts));
  scripts_->DefinirValor("CODIGOMACROS_SCRIPTS", Valor(item->data(Qt::UserRole).toInt()));
  grdScriptsSelecionados->addItem(item);
  const int status = EscolherStatus ? EscolherStatus(CodigoOperacao) : -1;
  if (status > 0) scripts_->DefinirValor("CODIGO_STATUS", Valor(status));
  scripts_->Gravar();
}

void TfrmValorValidoParametrosMacros::RemoverScript() {
  if (grdScriptsSelecionados->count() == 0 || !scripts_) {
    Mensagem("Não há itens a remover", this);
    return;
  }
  const int linha = std::max(0, grdScriptsSelecionados->currentRow());
  const int script = grdScriptsSelecionados->item(linha)->data(Qt::UserRole).toInt();
  for (scripts_->Primeiro(); !scripts_->Eof(); scripts_->Proximo())
    if (Inteiro(*scripts_, "CODIGOMACROS_VALORVALIDO") == CodigoValorValidoScripts &&
        Inteiro(*scripts_, "CODIGOMACROS_SCRIPTS") == script) {
      grdScriptsDisponiveis->addItem(grdScriptsSelecionados->takeItem(linha));
      scripts_->Excluir();
      return;
    }
}

void TfrmValorValidoParametrosMacros::actGravarExecute() {
  for (QLineEdit* e : {edtIdentificador, edtDescricao, edtChaveEstrangeira}) Dobrar(e);
  if (edtIdentificador->text().isEmpty()) {
    Mensagem("O campo \"Valor\" deve ser preenchido!", this);
    return;
  }
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  if (bloqueios_ && SalvarLigacoesAoConfirmar && !AplicarLigacoes(*bloqueios_, this)) return;
  done(QDialog::Accepted);
}

}  // namespace cliente
