#include "cliente/administracao/unUsuariosEdita.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/config/ini.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

// "Administrador" in upper case: the administrator user and type.
const char* kAdministrador = "ADMINISTRADOR";

bool Permitido(QChar c) { return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }

struct CursorEspera {
  CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

QTableView* Grade(QWidget* pai, const QString& nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

}  // namespace

bool ValidarEmail(const QString& texto) {
  const QString e = texto.trimmed().toUpper().left(64);
  if (e.isEmpty()) return false;
  if (e[0] == '@' || e[0] == '.' || e[0] == '-') return false;
  const int arroba = e.indexOf('@');
  if (arroba < 0 || e.count('@') != 1) return false;
  if (arroba == 0 || arroba + 1 >= e.size() || !Permitido(e[arroba - 1]) || !Permitido(e[arroba + 1])) return false;
  for (int i = 1; i < e.size(); ++i)
    if ((e[i] == '-' || e[i] == '.') && (e[i - 1] == '.' || e[i - 1] == '-')) return false;
  const int ultimoPonto = e.lastIndexOf('.');
  if (ultimoPonto < 0 || e.endsWith('.') || (e.size() >= 2 && e[e.size() - 2] == '.')) return false;
  const QString dominio = e.mid(arroba + 1);
  const int pontos = dominio.count('.');
  const int final = static_cast<int>(e.size()) - ultimoPonto - 1;
  if (pontos == 1 && (final < 2 || final > 3)) return false;
  if (pontos == 2 && final != 2) return false;
  if (pontos < 1 || pontos > 2) return false;
  return ultimoPonto > 0 && Permitido(e[ultimoPonto - 1]) && Permitido(e[ultimoPonto + 1]);
}

std::optional<std::string> SenhaInicialUsuario(TdmPrincipal& dm) {
  const std::string s = dm.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaInicialUsuario", "");
  if (s.empty()) return std::nullopt;
  return s;
}

TfrmUsuariosEdita::TfrmUsuariosEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo)
    : TfrmFormSkinEdit(dono, "TfrmUsuariosEdita", codigo, {}, modo), dm_(dm) {
  setWindowTitle("Edição de Usuário");
  auto fonte = dm_.RemoteAdapterDB();
  qryUsuarios_ = std::make_unique<Tabela>("Usuarios.Edita", fonte);
  qryUsuariosGruposControle_ = std::make_unique<Tabela>("Usuarios.GruposControle", fonte);
  qryUsuariosGruposControle_->DefinirMestre(*qryUsuarios_, "CODIGO", "CODIGOUSUARIO", true);
  qryDisponivel_ = std::make_unique<Tabela>("Usuarios.GruposControleDisponiveis", fonte);
  qryPresente_ = std::make_unique<Tabela>("Usuarios.GruposControlePresente", fonte);
  qryTiposUsuarios_ = std::make_unique<Tabela>("Usuarios.TiposUsuariosEmpresa", fonte);
  qryVerificaUsuario_ = std::make_unique<Tabela>("Usuarios.VerificarUsuarioUnicoEmpresa", fonte);
  qrySetoresSelecionados_ = std::make_unique<Tabela>("Usuarios.GruposSetoresSelecionados", fonte);
  qrySetoresDisponiveis_ = std::make_unique<Tabela>("Usuarios.GruposSetoresDisponiveis", fonte);
  DefinirTabela(qryUsuarios_.get());
  // A new user row takes a temporary key, so that its control-group links can name it until
  // the server gives the real one.
  qryUsuarios_->AoNovoRegistro = [](Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };

  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  edtNome = new QLineEdit(corpo);
  edtNome->setObjectName("edtNome");
  edtNome->setMaxLength(250);
  cbxTiposUsuarios = new QComboBox(corpo);
  cbxTiposUsuarios->setObjectName("cbxTiposUsuarios");
  edtEmail = new QLineEdit(corpo);
  edtEmail->setObjectName("edtEmail");
  edtEmail->setMaxLength(64);
  for (QLineEdit* e : {edtNome, edtEmail})
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    });
  form->addRow("Nome", edtNome);
  form->addRow("Tipo de Usuário", cbxTiposUsuarios);
  form->addRow("E-mail", edtEmail);
  chkAlarmesSetores = new QCheckBox("Recebe Alarmes de Setores", corpo);
  chkAlarmesVeiculos = new QCheckBox("Recebe Alarmes de Veículos", corpo);
  chkMensagensChat = new QCheckBox("Recebe Mensagens de Chat", corpo);
  for (QCheckBox* c : {chkAlarmesSetores, chkAlarmesVeiculos, chkMensagensChat}) {
    c->setChecked(true);
    form->addRow(c);
  }
  chkAlarmesSetores->setObjectName("chkAlarmesSetores");
  chkAlarmesVeiculos->setObjectName("chkAlarmesVeiculos");
  chkMensagensChat->setObjectName("chkMensagensChat");

  pcGrupos = new QTabWidget(corpo);
  pcGrupos->setObjectName("pcGrupos");
  auto pagina = [&](const QString& titulo, QTableView*& presentes, QTableView*& disponiveis, QPushButton*& incluir,
                    QPushButton*& retirar, const QString& nomeIncluir, const QString& nomeRetirar) {
    auto* p = new QWidget(pcGrupos);
    auto* g = new QGridLayout(p);
    g->addWidget(new QLabel("Grupos Presentes", p), 0, 0);
    g->addWidget(new QLabel("Grupos Disponiveis", p), 0, 2);
    presentes = Grade(p, "grdPresentes" + nomeIncluir);
    disponiveis = Grade(p, "grdDisponiveis" + nomeIncluir);
    auto* botoes = new QVBoxLayout;
    incluir = new QPushButton("<", p);
    incluir->setObjectName(nomeIncluir);
    retirar = new QPushButton(">", p);
    retirar->setObjectName(nomeRetirar);
    botoes->addStretch();
    botoes->addWidget(incluir);
    botoes->addWidget(retirar);
    botoes->addStretch();
    g->addWidget(presentes, 1, 0);
    g->addLayout(botoes, 1, 1);
    g->addWidget(disponiveis, 1, 2);
    pcGrupos->addTab(p, titulo);
  };
  pagina("Grupos de Controle", grdPresentes, grdDisponiveis, btnCopiar, btnRetirar, "btnCopiar", "btnRetirar");
  pagina("Grupos de Setor", grdSetoresSelecionados, grdSetoresDisponiveis, btnAdicionarGrupoSetor, btnRemoverGrupoSetor,
         "btnAdicionarGrupoSetor", "btnRemoverGrupoSetor");
  form->addRow(pcGrupos);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);

  mPresentes_ = std::make_unique<ModeloTabela>(*qryPresente_, this);
  mDisponiveis_ = std::make_unique<ModeloTabela>(*qryDisponivel_, this);
  mSetoresSelecionados_ = std::make_unique<ModeloTabela>(*qrySetoresSelecionados_, this);
  mSetoresDisponiveis_ = std::make_unique<ModeloTabela>(*qrySetoresDisponiveis_, this);
  grdPresentes->setModel(mPresentes_.get());
  grdDisponiveis->setModel(mDisponiveis_.get());
  grdSetoresSelecionados->setModel(mSetoresSelecionados_.get());
  grdSetoresDisponiveis->setModel(mSetoresDisponiveis_.get());
  // The grids' current row is the table's current row.
  const std::pair<QTableView*, Tabela*> grades[] = {{grdPresentes, qryPresente_.get()},
                                                    {grdDisponiveis, qryDisponivel_.get()},
                                                    {grdSetoresSelecionados, qrySetoresSelecionados_.get()},
                                                    {grdSetoresDisponiveis, qrySetoresDisponiveis_.get()}};
  for (auto [grade, tabela] : grades) {
    connect(grade, &QTableView::clicked, this, [tabela](const QModelIndex& i) {
      if (tabela->Ativa() && i.isValid()) tabela->IrParaRegistro(i.row() + 1);
    });
  }
  connect(btnCopiar, &QPushButton::clicked, this, [this] { actInserirGrupoControleExecute(); });
  connect(btnRetirar, &QPushButton::clicked, this, [this] { actRemoverGruposControleExecute(); });
  connect(grdDisponiveis, &QTableView::doubleClicked, this, [this] { actInserirGrupoControleExecute(); });
  connect(btnAdicionarGrupoSetor, &QPushButton::clicked, this, [this] { btnAdicionarGrupoSetorClick(); });
  connect(btnRemoverGrupoSetor, &QPushButton::clicked, this, [this] { btnRemoverGrupoSetorClick(); });
  connect(grdSetoresDisponiveis, &QTableView::doubleClicked, this, [this] { btnAdicionarGrupoSetorClick(); });
  // The user's own text and e-mail reach the row as typed.
  connect(edtNome, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!qryUsuarios_->Ativa() || (qryUsuarios_->Vazia() && !EmEdicao(*qryUsuarios_))) return;
    if (qryUsuarios_->ValorCampo("NOME").ComoTexto() == t.toStdString()) return;
    qryUsuarios_->Editar();
    qryUsuarios_->DefinirValor("NOME", t.toStdString());
  });
  connect(edtEmail, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!qryUsuarios_->Ativa() || (qryUsuarios_->Vazia() && !EmEdicao(*qryUsuarios_))) return;
    if (qryUsuarios_->ValorCampo("EMAIL").ComoTexto() == t.toStdString()) return;
    qryUsuarios_->Editar();
    qryUsuarios_->DefinirValor("EMAIL", t.toStdString());
  });
  connect(cbxTiposUsuarios, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!qryUsuarios_->Ativa() || i < 0) return;
    const Valor v(static_cast<long long>(cbxTiposUsuarios->itemData(i).toInt()));
    if (qryUsuarios_->ValorCampo("CODIGOTIPOUSUARIO") == v) return;
    qryUsuarios_->Editar();
    qryUsuarios_->DefinirValor("CODIGOTIPOUSUARIO", v);
  });
}

void TfrmUsuariosEdita::FormShow() {
  carregado_ = true;
  CursorEspera cursor;
  if (Modo == 2)
    for (QPushButton* b : {btnCopiar, btnRetirar, btnAdicionarGrupoSetor, btnRemoverGrupoSetor}) b->setEnabled(false);
  // The types this user may give: his own level or a less privileged one, never the
  // administrator type.
  qryTiposUsuarios_->Fechar();
  qryTiposUsuarios_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryTiposUsuarios_->DefinirFiltro(
      fmt::format("NIVEL_ACESSO >= {} AND DESCRICAO <> {}", dm_.NivelAcesso(), tabelas::Citar(kAdministrador)));
  qryTiposUsuarios_->DefinirFiltrado(true);
  qryTiposUsuarios_->Abrir();
  qryTiposUsuarios_->OrdenarPor("DESCRICAO");
  {
    const QSignalBlocker b(cbxTiposUsuarios);
    cbxTiposUsuarios->clear();
    for (qryTiposUsuarios_->Primeiro(); !qryTiposUsuarios_->Eof(); qryTiposUsuarios_->Proximo())
      cbxTiposUsuarios->addItem(QString::fromStdString(qryTiposUsuarios_->ValorCampo("DESCRICAO").ComoTexto()),
                                static_cast<int>(qryTiposUsuarios_->ValorCampo("CODIGO").ComoInteiro()));
    cbxTiposUsuarios->setCurrentIndex(-1);
  }

  qryUsuarios_->Fechar();
  qryUsuarios_->DefinirParametro("CODIGO", Codigo);
  qryUsuariosGruposControle_->DefinirParametro("USUARIO", Codigo);
  qryUsuarios_->Abrir();
  if (Modo == 0) {
    qryUsuarios_->Acrescentar();
    const auto senha = SenhaInicialUsuario(dm_);
    if (senha && qryUsuarios_->ValorCampo("SENHA").ComoTexto().empty()) qryUsuarios_->DefinirValor("SENHA", *senha);
    for (const char* c : {"VISUALIZA_MSG_SETORES", "VISUALIZA_MSG_CHAT", "VISUALIZA_ALARMES_VEICULOS"})
      if (qryUsuarios_->ValorCampo(c).Nulo()) qryUsuarios_->DefinirValor(c, "T");
  }
  Recarregar();
  qryUsuariosGruposControle_->OrdenarPor({{"CODIGOUSUARIO", false, false}, {"CODIGOGRUPOCONTROLE", false, false}});

  {
    const QSignalBlocker b1(edtNome), b2(edtEmail), b3(cbxTiposUsuarios);
    edtNome->setText(QString::fromStdString(qryUsuarios_->ValorCampo("NOME").ComoTexto()));
    edtEmail->setText(QString::fromStdString(qryUsuarios_->ValorCampo("EMAIL").ComoTexto()));
    const Valor tipo = qryUsuarios_->ValorCampo("CODIGOTIPOUSUARIO");
    cbxTiposUsuarios->setCurrentIndex(tipo.Nulo() ? -1
                                                  : cbxTiposUsuarios->findData(static_cast<int>(tipo.ComoInteiro())));
  }
  if (edtNome->isEnabled()) edtNome->setFocus();
  chkAlarmesSetores->setChecked(qryUsuarios_->ValorCampo("VISUALIZA_MSG_SETORES").ComoTexto() == "T");
  chkAlarmesVeiculos->setChecked(qryUsuarios_->ValorCampo("VISUALIZA_ALARMES_VEICULOS").ComoTexto() == "T");
  chkMensagensChat->setChecked(qryUsuarios_->ValorCampo("VISUALIZA_MSG_CHAT").ComoTexto() == "T");
}

void TfrmUsuariosEdita::Recarregar() {
  const int codigo = static_cast<int>(qryUsuarios_->ValorCampo("CODIGO").ComoInteiro());
  for (Tabela* t : {qryDisponivel_.get(), qryPresente_.get()}) {
    t->Fechar();
    t->DefinirParametro("USUARIO", codigo);
    if (t == qryDisponivel_.get()) t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t->Abrir();
    t->OrdenarPor("DESCRICAO");
  }
  for (Tabela* t : {qrySetoresSelecionados_.get(), qrySetoresDisponiveis_.get()}) {
    t->Fechar();
    t->DefinirParametro("P_CODIGOUSUARIO", codigo);
    t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t->Abrir();
  }
  for (ModeloTabela* m :
       {mPresentes_.get(), mDisponiveis_.get(), mSetoresSelecionados_.get(), mSetoresDisponiveis_.get()})
    m->Recarregar();
  mPresentes_->ConfigurarColunas(*grdPresentes);
  mDisponiveis_->ConfigurarColunas(*grdDisponiveis);
  mSetoresSelecionados_->ConfigurarColunas(*grdSetoresSelecionados);
  mSetoresDisponiveis_->ConfigurarColunas(*grdSetoresDisponiveis);
}

bool TfrmUsuariosEdita::Recusar(const QString& texto, QWidget* foco) {
  Mensagem(texto, this);
  if (foco && foco->isEnabled()) foco->setFocus();
  return false;
}

bool TfrmUsuariosEdita::NomeLivre() {
  qryVerificaUsuario_->Fechar();
  qryVerificaUsuario_->DefinirParametro("NOME", edtNome->text().trimmed().toStdString());
  qryVerificaUsuario_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryVerificaUsuario_->Abrir();
  if (!qryVerificaUsuario_->Vazia() && qryVerificaUsuario_->ValorCampo("COUNT_OF_CODIGO").ComoInteiro() != 0)
    return Recusar("Usuário já cadastrado para a empresa!", edtNome);
  return true;
}

void TfrmUsuariosEdita::MoverGrupoControle(Tabela& origem, Tabela& destino) {
  if (!origem.Ativa() || origem.Vazia() || origem.NumeroRegistro() == 0) return;
  std::vector<Valor> valores;
  for (size_t i = 0; i < origem.Campos().size(); ++i) valores.push_back(origem.ValorCampo(static_cast<int>(i)));
  destino.Acrescentar();
  for (size_t i = 0; i < valores.size() && i < destino.Campos().size(); ++i)
    destino.DefinirValor(destino.Campos()[i].Nome, valores[i]);
  destino.Gravar();
  const Valor grupo = valores.front();
  Tabela& ligacoes = *qryUsuariosGruposControle_;
  if (&destino == qryPresente_.get()) {
    ligacoes.Acrescentar();
    ligacoes.DefinirValor("CODIGOGRUPOCONTROLE", grupo);
    ligacoes.Gravar();
  } else if (ligacoes.Localizar("CODIGOGRUPOCONTROLE", {grupo}, {.SemCaixa = true})) {
    ligacoes.Excluir();
  }
  origem.Excluir();
}

void TfrmUsuariosEdita::actInserirGrupoControleExecute() {
  if (Modo == 2) return;
  if (qryUsuarios_->Estado() == EstadoTabela::Insercao) {
    if (!NomeLivre()) return;
    qryUsuarios_->DefinirValor("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryUsuarios_->Gravar();
  }
  MoverGrupoControle(*qryDisponivel_, *qryPresente_);
  mPresentes_->Recarregar();
  mDisponiveis_->Recarregar();
}

void TfrmUsuariosEdita::actRemoverGruposControleExecute() {
  MoverGrupoControle(*qryPresente_, *qryDisponivel_);
  mPresentes_->Recarregar();
  mDisponiveis_->Recarregar();
}

void TfrmUsuariosEdita::MoverGrupoSetor(Tabela& origem, Tabela& destino) {
  if (!origem.Ativa() || origem.Vazia() || origem.NumeroRegistro() == 0) return;
  const Valor grupo = origem.ValorCampo("CODIGOGRUPO"), descricao = origem.ValorCampo("DESCRICAO");
  destino.Inserir();
  destino.DefinirValor("CODIGOGRUPO", grupo);
  destino.DefinirValor("DESCRICAO", descricao);
  destino.Gravar();
  origem.Excluir();
  mSetoresSelecionados_->Recarregar();
  mSetoresDisponiveis_->Recarregar();
}

void TfrmUsuariosEdita::btnAdicionarGrupoSetorClick() {
  MoverGrupoSetor(*qrySetoresDisponiveis_, *qrySetoresSelecionados_);
}

void TfrmUsuariosEdita::btnRemoverGrupoSetorClick() {
  MoverGrupoSetor(*qrySetoresSelecionados_, *qrySetoresDisponiveis_);
}

void TfrmUsuariosEdita::actGravarExecute() {
  if (edtNome->text().trimmed().isEmpty()) {
    Recusar("O campo \"Nome\" deve ser preenchido", edtNome);
    return;
  }
  if (cbxTiposUsuarios->currentIndex() < 0) {
    Recusar("O campo \"Tipo de Usuário\" deve ser preenchido", cbxTiposUsuarios);
    return;
  }
  const QString email = edtEmail->text().trimmed();
  if (!email.isEmpty() && !ValidarEmail(email)) {
    Recusar("O e-mail informado é inválido", edtEmail);
    return;
  }
  Tabela& u = *qryUsuarios_;
  if (u.Estado() == EstadoTabela::Insercao) {
    if (!NomeLivre()) return;
    // A user without the initial password could never log in: refused, saying why.
    const auto senha = SenhaInicialUsuario(dm_);
    if (!senha) {
      Recusar(kSemSenhaInicial, edtNome);
      return;
    }
    u.DefinirValor("CODIGOEMPRESA", dm_.CodigoEmpresa());
    u.DefinirValor("SENHA", *senha);
    u.Gravar();
  } else if (u.ValorCampo("CODIGO").ComoInteiro() < 0 && !SenhaInicialUsuario(dm_)) {
    // Posted locally by a group move, never sent.
    Recusar(kSemSenhaInicial, edtNome);
    return;
  }
  if (!EmEdicao(u)) u.Editar();
  u.DefinirValor("NOME", edtNome->text().trimmed().toUpper().toStdString());
  u.DefinirValor("EMAIL", email.toUpper().toStdString());
  u.DefinirValor("VISUALIZA_MSG_SETORES", chkAlarmesSetores->isChecked() ? "T" : "F");
  u.DefinirValor("VISUALIZA_ALARMES_VEICULOS", chkAlarmesVeiculos->isChecked() ? "T" : "F");
  u.DefinirValor("VISUALIZA_MSG_CHAT", chkMensagensChat->isChecked() ? "T" : "F");
  u.Gravar();
  if (u.ValorCampo("CODIGO").ComoInteiro() == dm_.CodigoUsuario())
    dm_.DefinirOpcoesEventos(chkAlarmesSetores->isChecked(), chkAlarmesVeiculos->isChecked(),
                             chkMensagensChat->isChecked());
  TfrmFormSkinEdit::actGravarExecute();

  Tabela& s = *qrySetoresSelecionados_;
  if (!s.Vazia()) {
    const QSignalBlocker b(grdSetoresSelecionados);
    for (s.Primeiro(); !s.Eof(); s.Proximo()) {
      if (s.ValorCampo("CODIGOUSUARIO").ComoInteiro() == Codigo) continue;
      s.Editar();
      s.DefinirValor("CODIGOUSUARIO", Codigo);
      s.Gravar();
    }
    s.Primeiro();
  }
  s.AplicarAtualizacoes();
}

}  // namespace cliente
