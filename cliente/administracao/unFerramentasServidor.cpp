#include "cliente/administracao/unFerramentasServidor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/administracao/unConsultaSQL.h"
#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

// A failed call goes to the client's log of critical errors; the screen carries on.
template <class F>
void Chamar(TfrmFormSkin* tela, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Houve um erro. (") + e.what() + ")");
    tela->TratarErroConexao(e);
  }
}

// The selection column: a check box drawn by the row's selection, on a blank cell.
class TDelegadoSelecao : public QStyledItemDelegate {
public:
  TDelegadoSelecao(TfrmUsuarios* tela) : QStyledItemDelegate(tela), tela_(tela) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override {
    p->fillRect(opcao.rect, opcao.palette.base());
    const auto& t = tela_->cdsUsuarios();
    if (i.row() >= t.QuantidadeRegistros()) return;
    const int codigo = static_cast<int>(t.ValorNaLinha(i.row() + 1, t.IndiceCampo("CODIGO")).ComoInteiro());
    QStyleOptionButton caixa;
    const int lado = 13;
    caixa.rect = QRect(opcao.rect.left() + 2, opcao.rect.top() + (opcao.rect.height() - lado) / 2, lado, lado);
    caixa.state = QStyle::State_Enabled | (tela_->Selecionado(codigo) ? QStyle::State_On : QStyle::State_Off);
    tela_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, p);
  }

private:
  TfrmUsuarios* tela_;
};

}  // namespace

// ---- explorer ---------------------------------------------------------------------------------

TfrmNorvaleExplorer::TfrmNorvaleExplorer(QWidget* dono) : TfrmFormSkin(dono, "TfrmNorvaleExplorer") {
  setWindowTitle("Norvale Explorer");
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Caminho", this));
  edtCaminho = new QLineEdit(this);
  edtCaminho->setObjectName("edtCaminho");
  linha->addWidget(edtCaminho, 1);
  btnConsultar = new QPushButton("Consultar", this);
  btnConsultar->setDefault(true);
  linha->addWidget(btnConsultar);
  v->addLayout(linha);
  auto* listas = new QHBoxLayout;
  lbxDiretorios = new QListWidget(this);
  lbxDiretorios->setObjectName("lbxDiretorios");
  lbxArquivos = new QListWidget(this);
  lbxArquivos->setObjectName("lbxArquivos");
  listas->addWidget(lbxDiretorios);
  listas->addWidget(lbxArquivos);
  v->addLayout(listas, 1);
  memVisualiza = new QPlainTextEdit(this);
  memVisualiza->setObjectName("memVisualiza");
  memVisualiza->setReadOnly(true);
  v->addWidget(memVisualiza, 1);
  tmrMaximizar = new QTimer(this);
  tmrMaximizar->setInterval(100);
  connect(tmrMaximizar, &QTimer::timeout, this, [this] {
    tmrMaximizar->stop();
    showMaximized();
  });
  connect(btnConsultar, &QPushButton::clicked, this, [this] { btnConsultarClick(); });
  connect(edtCaminho, &QLineEdit::returnPressed, this, [this] { btnConsultarClick(); });
  connect(lbxDiretorios, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* i) { lbxDiretoriosDblClick(i->text()); });
  connect(lbxArquivos, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* i) { lbxArquivosDblClick(i->text()); });
}

void TfrmNorvaleExplorer::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  tmrMaximizar->start();
}

void TfrmNorvaleExplorer::btnConsultarClick() {
  lbxDiretorios->clear();
  lbxArquivos->clear();
  Chamar(this, [&] {
    auto* dm = Modulo();
    if (!dm) return;
    const auto lista = dm->ServidorDB().ConsultarDiretorio(edtCaminho->text().toStdString(), true);
    if (!lista) return;
    for (int32_t i = 0; i < lista->GetDiretorios().GetCount(); ++i)
      lbxDiretorios->addItem(QString::fromStdString(lista->GetDiretorios().GetItems(i)));
    for (int32_t i = 0; i < lista->GetArquivos().GetCount(); ++i)
      lbxArquivos->addItem(QString::fromStdString(lista->GetArquivos().GetItems(i)));
  });
}

void TfrmNorvaleExplorer::lbxDiretoriosDblClick(const QString& pasta) {
  edtCaminho->setText(edtCaminho->text() + pasta + "\\");
  btnConsultarClick();
}

void TfrmNorvaleExplorer::lbxArquivosDblClick(const QString& arquivo) {
  memVisualiza->clear();
  Chamar(this, [&] {
    auto* dm = Modulo();
    if (!dm) return;
    const auto bytes = dm->ServidorDB().AbrirArquivo((edtCaminho->text() + "\\" + arquivo).toStdString());
    if (bytes) memVisualiza->setPlainText(QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())));
  });
}

// ---- connected users --------------------------------------------------------------------------

TfrmUsuarios::TfrmUsuarios(QWidget* dono) : TfrmFormSkin(dono, "TfrmUsuarios") {
  setWindowTitle("Usuários");
  cdsUsuarios_ = std::make_unique<tabelas::Tabela>();
  auto campo = [](const char* nome, tabelas::TipoCampo tipo, int tamanho, const char* rotulo) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    c.Rotulo = rotulo;
    return c;
  };
  // The check column's title is blank: an empty label would show the field's name.
  cdsUsuarios_->CriarLocal({campo("SELECIONADO", tabelas::TipoCampo::Texto, 1, " "),
                            campo("CODIGO", tabelas::TipoCampo::Inteiro, 0, "Código"),
                            campo("EMPRESA", tabelas::TipoCampo::Texto, 255, "Empresa"),
                            campo("USUARIO", tabelas::TipoCampo::Texto, 255, "Usuário"),
                            campo("CONECTADO", tabelas::TipoCampo::DataHora, 0, "Conectado Desde"),
                            campo("EVENTOS", tabelas::TipoCampo::Texto, 10, "Eventos")});
  auto* v = new QVBoxLayout(this);
  grdUsuarios = new QTableView(this);
  grdUsuarios->setObjectName("grdUsuarios");
  grdUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdUsuarios->verticalHeader()->setVisible(false);
  mdlUsuarios_ = std::make_unique<ModeloTabela>(*cdsUsuarios_);
  grdUsuarios->setModel(mdlUsuarios_.get());
  mdlUsuarios_->ConfigurarColunas(*grdUsuarios);
  grdUsuarios->setItemDelegateForColumn(0, new TDelegadoSelecao(this));
  grdUsuarios->setColumnWidth(0, 20);
  v->addWidget(grdUsuarios, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnDesconectar = new QPushButton("Desconectar", this);
  btnCancelar = new QPushButton("Cancelar", this);
  botoes->addWidget(btnDesconectar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  connect(btnDesconectar, &QPushButton::clicked, this, [this] { btnDesconectarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  connect(grdUsuarios, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) cdsUsuarios_->IrParaRegistro(i.row() + 1);
    if (i.isValid() && i.column() == 0) ClicarSelecao(i.row() + 1);
  });
  connect(grdUsuarios->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ClicarTitulo(c); });
  PerguntarMensagem = [this]() -> std::optional<QString> {
    TfrmInformarDescricao dialogo(this);
    if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
    return dialogo.edtDescricao->text();
  };
  tmrAtualizar = new QTimer(this);
  tmrAtualizar->setInterval(3000);
  connect(tmrAtualizar, &QTimer::timeout, this, [this] { tmrAtualizarTimer(); });
  tmrAtualizar->start();
}

TfrmUsuarios::~TfrmUsuarios() { grdUsuarios->setModel(nullptr); }

void TfrmUsuarios::tmrAtualizarTimer() {
  tmrAtualizar->stop();
  try {
    Atualizar();
  } catch (const std::exception& e) {
    // The refresh stops with its error; the timer runs again only after a refresh that ended.
    RegistrarErroCritico(std::string("Houve um erro. (") + e.what() + ")");
    TratarErroConexao(e);
    return;
  }
  tmrAtualizar->start();
}

namespace {
// Whether the session takes the tracking events, as the server hands its flag over ("True" or
// "False", its boolean as text), in the user's words; any other text as it came.
std::string TextoEventos(const std::string& v) {
  if (v == "True" || v == "T" || v == "1") return "Sim";
  if (v == "False" || v == "F" || v == "0") return "Não";
  return v;
}
}  // namespace

void TfrmUsuarios::Atualizar() {
  auto* dm = Modulo();
  if (!dm) return;
  const auto lista = dm->ServidorDB().GetUsuarios();
  std::vector<const sdb::TAdmUsuarios*> entradas;
  if (lista)
    for (int32_t i = 0; i < lista->GetCount(); ++i) entradas.push_back(lista->GetItems(i));
  auto& t = *cdsUsuarios_;
  const int campoCodigo = t.IndiceCampo("CODIGO");
  auto temLinha = [&](int codigo) {
    for (int r = 1; r <= t.QuantidadeRegistros(); ++r)
      if (t.ValorNaLinha(r, campoCodigo).ComoInteiro() == codigo) return true;
    return false;
  };
  if (static_cast<int>(entradas.size()) != t.QuantidadeRegistros())
    for (const auto* u : entradas) {
      if (!u || temLinha(u->Codigo)) continue;
      t.Acrescentar();
      t.DefinirValor("CODIGO", Valor(u->Codigo));
      t.DefinirValor("EMPRESA", Valor(u->Empresa));
      t.DefinirValor("USUARIO", Valor(u->Usuario));
      t.DefinirValor("CONECTADO", Valor(u->Conectado));
      t.DefinirValor("EVENTOS", Valor(TextoEventos(u->Eventos)));
      t.Gravar();
    }
  // Rows of users no longer listed go; the current row stays where it was when it can.
  const int atual = t.Vazia() ? 0 : static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
  for (int r = t.QuantidadeRegistros(); r >= 1; --r) {
    const int codigo = static_cast<int>(t.ValorNaLinha(r, campoCodigo).ComoInteiro());
    const bool listado = std::any_of(entradas.begin(), entradas.end(),
                                     [&](const sdb::TAdmUsuarios* u) { return u && u->Codigo == codigo; });
    if (listado) continue;
    t.IrParaRegistro(r);
    t.Excluir();
  }
  if (atual) t.Localizar("CODIGO", {Valor(atual)});
  mdlUsuarios_->Recarregar();
}

bool TfrmUsuarios::Selecionado(int codigo) const {
  return std::find(Selecao.begin(), Selecao.end(), codigo) != Selecao.end();
}

void TfrmUsuarios::ClicarSelecao(int linha) {
  auto& t = *cdsUsuarios_;
  if (t.Vazia() || linha < 1 || linha > t.QuantidadeRegistros()) return;
  const int codigo = static_cast<int>(t.ValorNaLinha(linha, t.IndiceCampo("CODIGO")).ComoInteiro());
  const auto it = std::find(Selecao.begin(), Selecao.end(), codigo);
  if (it != Selecao.end())
    Selecao.erase(it);
  else
    Selecao.push_back(codigo);
  grdUsuarios->viewport()->update();
}

void TfrmUsuarios::ClicarTitulo(int coluna) {
  auto& t = *cdsUsuarios_;
  const bool todos = static_cast<int>(Selecao.size()) == t.QuantidadeRegistros();
  Selecao.clear();
  if (!todos && coluna == 0)
    for (int r = 1; r <= t.QuantidadeRegistros(); ++r)
      Selecao.push_back(static_cast<int>(t.ValorNaLinha(r, t.IndiceCampo("CODIGO")).ComoInteiro()));
  if (!t.Vazia()) t.Primeiro();
  grdUsuarios->viewport()->update();
}

void TfrmUsuarios::btnDesconectarClick() {
  const auto mensagem = PerguntarMensagem ? PerguntarMensagem() : std::nullopt;
  if (mensagem) {
    Chamar(this, [&] {
      auto* dm = Modulo();
      if (!dm) return;
      for (int codigo : Selecao) {
        // Never oneself.
        if (codigo == dm->CodigoUsuario()) continue;
        if (!dm->ServidorDB().DesconectarUsuario(mensagem->toStdString(), codigo)) continue;
        if (cdsUsuarios_->Localizar("CODIGO", {Valor(codigo)})) cdsUsuarios_->Excluir();
      }
    });
    mdlUsuarios_->Recarregar();
  }
  Selecao.clear();
  grdUsuarios->viewport()->update();
}

// ---- services ---------------------------------------------------------------------------------

TfrmServicos::TfrmServicos(QWidget* dono) : TfrmFormSkin(dono, "TfrmServicos") {
  setWindowTitle("Serviços");
  auto* grade = new QGridLayout(this);
  auto botao = [this, grade](const char* nome, const char* legenda, int linha, int coluna) {
    auto* b = new QPushButton(legenda, this);
    b->setObjectName(nome);
    grade->addWidget(b, linha, coluna);
    return b;
  };
  grade->addWidget(new QLabel("Baixar", this), 0, 0);
  btnDBClient = botao("btnDBClient", "DBClient", 0, 1);
  btnDBD = botao("btnDBD", "DBDispositivos", 0, 2);
  btnAVL = botao("btnAVL", "AVL", 0, 3);
  btnTeclado = botao("btnTeclado", "Teclado", 0, 4);
  btnProcessos = botao("btnProcessos", "Processos", 0, 5);
  grade->addWidget(new QLabel("Subir", this), 1, 0);
  btnDBClientSubir = botao("btnDBClientSubir", "DBClient", 1, 1);
  btnDBDSubir = botao("btnDBDSubir", "DBDispositivos", 1, 2);
  btnAVLSubir = botao("btnAVLSubir", "AVL", 1, 3);
  btnTecladoSubir = botao("btnTecladoSubir", "Teclado", 1, 4);
  btnProcessosSubir = botao("btnProcessosSubir", "Processos", 1, 5);
  enum class Op { Baixar, Subir, BaixarESubir };
  auto ligar = [this](QPushButton* b, Op op, const char* servico, const char* executavel) {
    connect(b, &QPushButton::clicked, this, [this, op, servico, executavel] {
      Chamar(this, [&] {
        auto* dm = Modulo();
        if (!dm) return;
        auto& s = dm->ServidorDB();
        if (op == Op::Baixar) s.BaixarServicoDBC(servico, executavel);
        if (op == Op::Subir) s.SubirServicoDBC(servico, executavel);
        if (op == Op::BaixarESubir) s.BaixarESubirServicoDBC(servico, executavel);
      });
    });
  };
  ligar(btnDBClient, Op::BaixarESubir, "PalvoxDBClient", "PonteCliente.exe");
  ligar(btnDBD, Op::Baixar, "PalvoxDBDispositivos", "GravadorDispositivos.exe");
  ligar(btnAVL, Op::Baixar, "PalvoxAVLQuorel", "PortaAVL.exe");
  ligar(btnTeclado, Op::Baixar, "PalvoxTecladoQuorel", "PortaTeclado.exe");
  ligar(btnDBDSubir, Op::Subir, "PalvoxDBDispositivos", "GravadorDispositivos.exe");
  ligar(btnAVLSubir, Op::Subir, "PalvoxAVLQuorel", "PortaAVL.exe");
  ligar(btnTecladoSubir, Op::Subir, "PalvoxTecladoQuorel", "PortaTeclado.exe");
  // "Processos" of both rows and "DBClient" of the start row do nothing.
}

void RegistrarAdministracaoServidor() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmNorvaleExplorer",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmNorvaleExplorer(d); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmUsuarios", [](QWidget* d) -> TfrmFormSkin* { return new TfrmUsuarios(d); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmServicos", [](QWidget* d) -> TfrmFormSkin* { return new TfrmServicos(d); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmConsultaSQL",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmConsultaSQL(d); });
}

}  // namespace cliente
