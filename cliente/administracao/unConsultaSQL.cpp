#include "cliente/administracao/unConsultaSQL.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// The text in single quotes, inner quotes doubled (appended in runs between the quotes).
void Aspas(std::string& saida, std::string_view texto) {
  saida += '\'';
  for (size_t i = 0;;) {
    const size_t q = texto.find('\'', i);
    if (q == std::string_view::npos) {
      saida.append(texto.substr(i));
      break;
    }
    saida.append(texto.substr(i, q + 1 - i));
    saida += '\'';
    i = q + 1;
  }
  saida += '\'';
}

}  // namespace

bool ClausulaPermitida(const std::string& sql) {
  return sql.find("INSERT") == std::string::npos && sql.find("DELETE") == std::string::npos;
}

QStringList ScriptInsercao(tabelas::Tabela& tabela) {
  QStringList linhas;
  if (!tabela.Ativa()) return linhas;
  const auto& campos = tabela.Campos();
  std::string cabecalho = "INSERT INTO -- (";
  for (size_t i = 0; i < campos.size(); ++i) {
    if (i) cabecalho += ',';
    cabecalho += campos[i].Nome;
  }
  cabecalho += ") VALUES ";
  const int n = tabela.QuantidadeRegistros();
  linhas.reserve(n);
  std::string linha;
  for (int r = 1; r <= n; ++r) {
    linha = cabecalho;
    linha += '(';
    for (size_t i = 0; i < campos.size(); ++i) {
      if (i) linha += ',';
      const tabelas::Valor& v = tabela.ValorNaLinha(r, static_cast<int>(i));
      if (v.Nulo()) {
        linha += "Null";
        continue;
      }
      // Every column is written, so each line holds as many values as its header has columns:
      // numbers as they read, any other type as quoted text.
      const tabelas::TipoCampo tipo = campos[i].Tipo;
      if (tipo == tabelas::TipoCampo::Inteiro && v.PI()) {
        char numero[24];
        const auto fim = std::to_chars(numero, numero + sizeof numero, v.I()).ptr;
        linha.append(numero, fim);
      } else if ((tipo == tabelas::TipoCampo::Inteiro || tipo == tabelas::TipoCampo::Decimal) && v.PD()) {
        fmt::format_to(std::back_inserter(linha), "{}", v.D());
      } else if (tipo == tabelas::TipoCampo::Inteiro || tipo == tabelas::TipoCampo::Decimal) {
        linha += v.ComoTexto();
      } else if (const std::string* texto = v.PT()) {
        Aspas(linha, *texto);
      } else if (tipo == tabelas::TipoCampo::DataHora && v.PD()) {
        const auto p = plataforma::Decodificar(v.D());
        fmt::format_to(std::back_inserter(linha), "'{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}'", p.dia, p.mes, p.ano,
                       p.hora, p.minuto, p.segundo);
      } else {
        Aspas(linha, tabelas::TextoDoCampo(v, tipo));
      }
    }
    linha += ");";
    linhas << QString::fromStdString(linha);
  }
  return linhas;
}

TfrmConsultaSQL::TfrmConsultaSQL(QWidget* dono) : TfrmFormSkin(dono, "TfrmConsultaSQL") {
  setWindowTitle("SQL");
  qryConsulta_ = std::make_unique<tabelas::Tabela>("SQL.Consulta", Fonte());
  qryTabelas_ = std::make_unique<tabelas::Tabela>("Empresas.Tabelas", Fonte());

  auto* principal = new QHBoxLayout(this);
  auto* esquerda = new QVBoxLayout;
  mmSQL = new QPlainTextEdit(this);
  mmSQL->setObjectName("mmSQL");
  mmSQL->setPlainText("SELECT * FROM ");
  mmSQL->installEventFilter(this);
  esquerda->addWidget(mmSQL, 1);
  auto* botoes = new QHBoxLayout;
  btnPrimeiro = new QPushButton("|<", this);
  btnAnterior = new QPushButton("<", this);
  btnProximo = new QPushButton(">", this);
  btnUltimo = new QPushButton(">|", this);
  for (auto* b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo}) botoes->addWidget(b);
  botoes->addStretch();
  btnConsulta = new QPushButton("Consulta", this);
  btnConsulta->setObjectName("btnConsulta");
  btnExportar = new QPushButton("Exportar", this);
  btnExportar->setObjectName("btnExportar");
  botoes->addWidget(btnConsulta);
  botoes->addWidget(btnExportar);
  esquerda->addLayout(botoes);
  grdResultados = new QTableView(this);
  grdResultados->setObjectName("grdResultados");
  grdResultados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  esquerda->addWidget(grdResultados, 3);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  esquerda->addWidget(Memo1, 1);
  principal->addLayout(esquerda, 3);

  auto* busca = new QGroupBox("Procurar Tabela", this);
  auto* lb = new QVBoxLayout(busca);
  edtBuscaTabela = new QLineEdit(busca);
  edtBuscaTabela->setObjectName("edtBuscaTabela");
  lb->addWidget(edtBuscaTabela);
  bsSkinDBGrid2 = new QTableView(busca);
  bsSkinDBGrid2->setObjectName("bsSkinDBGrid2");
  bsSkinDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bsSkinDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  bsSkinDBGrid2->verticalHeader()->setVisible(false);
  bsSkinDBGrid2->horizontalHeader()->setStretchLastSection(true);
  lb->addWidget(bsSkinDBGrid2);
  principal->addWidget(busca, 1);

  mdlConsulta_ = std::make_unique<ModeloTabela>(*qryConsulta_);
  mdlTabelas_ = std::make_unique<ModeloTabela>(*qryTabelas_);
  grdResultados->setModel(mdlConsulta_.get());
  bsSkinDBGrid2->setModel(mdlTabelas_.get());

  tmrMaximizar = new QTimer(this);
  tmrMaximizar->setInterval(100);
  connect(tmrMaximizar, &QTimer::timeout, this, [this] { tmrMaximizarTimer(); });
  connect(edtBuscaTabela, &QLineEdit::textChanged, this, [this] { edtBuscaTabelaKeyPress(); });
  connect(btnConsulta, &QPushButton::clicked, this, [this] { btnConsultaClick(); });
  connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
  connect(bsSkinDBGrid2, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) qryTabelas_->IrParaRegistro(i.row() + 1);
  });
  connect(bsSkinDBGrid2, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) qryTabelas_->IrParaRegistro(i.row() + 1);
    bsSkinDBGrid2DblClick();
  });
  auto mover = [this](void (tabelas::Tabela::*passo)()) {
    if (!qryConsulta_->Ativa()) return;
    (qryConsulta_.get()->*passo)();
    grdResultados->selectRow(qryConsulta_->NumeroRegistro() - 1);
  };
  connect(btnPrimeiro, &QPushButton::clicked, this, [mover] { mover(&tabelas::Tabela::Primeiro); });
  connect(btnAnterior, &QPushButton::clicked, this, [mover] { mover(&tabelas::Tabela::Anterior); });
  connect(btnProximo, &QPushButton::clicked, this, [mover] { mover(&tabelas::Tabela::Proximo); });
  connect(btnUltimo, &QPushButton::clicked, this, [mover] { mover(&tabelas::Tabela::Ultimo); });
}

TfrmConsultaSQL::~TfrmConsultaSQL() {
  grdResultados->setModel(nullptr);
  bsSkinDBGrid2->setModel(nullptr);
}

void TfrmConsultaSQL::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmConsultaSQL::FormShow() {
  tmrMaximizar->start();
  try {
    qryTabelas_->Abrir();
    mdlTabelas_->Recarregar();
    mdlTabelas_->ConfigurarColunas(*bsSkinDBGrid2);
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("TfrmConsultaSQL.FormShow: ") + e.what());
    TratarErroConexao(e);
  }
}

void TfrmConsultaSQL::tmrMaximizarTimer() {
  tmrMaximizar->stop();
  showMaximized();
}

void TfrmConsultaSQL::edtBuscaTabelaKeyPress() {
  const std::string texto = edtBuscaTabela->text().toStdString();
  if (texto.empty()) {
    qryTabelas_->DefinirFiltrado(false);
  } else {
    qryTabelas_->DefinirFiltro("NOME_TABELA LIKE " + tabelas::CitarContem(texto));
    qryTabelas_->DefinirFiltrado(true);
  }
  mdlTabelas_->Recarregar();
}

bool TfrmConsultaSQL::eventFilter(QObject* alvo, QEvent* e) {
  // What is typed into the statement goes in upper case (pasted text stays as it is).
  if (alvo == mmSQL && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint() && t != t.toUpper() && !(k->modifiers() & Qt::ControlModifier)) {
      mmSQL->insertPlainText(t.toUpper());
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmConsultaSQL::Executar(const std::string& sql) {
  if (!ClausulaPermitida(sql)) {
    Mensagem("Foram utilizadas cláusulas que não são permitidas", this);
    return;
  }
  try {
    ExecutarConsulta(sql);
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("TfrmConsultaSQL.ExecutarConsulta: ") + e.what());
    TratarErroConexao(e);
    if (!Encerrado()) Mensagem(QString::fromStdString(e.what()), this);
  }
}

void TfrmConsultaSQL::btnConsultaClick() { Executar(mmSQL->toPlainText().toStdString()); }

void TfrmConsultaSQL::bsSkinDBGrid2DblClick() {
  if (!qryTabelas_->Ativa() || qryTabelas_->Vazia()) return;
  Executar("SELECT * FROM " + qryTabelas_->ValorCampo("NOME_TABELA").ComoTexto());
}

void TfrmConsultaSQL::ExecutarConsulta(const std::string& sql) {
  auto* dm = ServicosListas().Modulo;
  // A statement the server refused is not followed by the read: it would show the session's
  // last accepted result as this one's.
  const bool aceita = dm && dm->ServidorDB().ConsultaSQL(sql);
  // The fields come with each result: a table made afresh keeps none of the last statement's.
  grdResultados->setModel(nullptr);
  mdlConsulta_.reset();
  qryConsulta_ = std::make_unique<tabelas::Tabela>("SQL.Consulta", Fonte());
  mdlConsulta_ = std::make_unique<ModeloTabela>(*qryConsulta_);
  grdResultados->setModel(mdlConsulta_.get());
  if (!aceita) throw Exception("O servidor recusou a consulta: apenas uma consulta SELECT é executada.");
  qryConsulta_->Abrir();
  mdlConsulta_->Recarregar();
}

void TfrmConsultaSQL::btnExportarClick() {
  Memo1->clear();
  Memo1->setPlainText(ScriptInsercao(*qryConsulta_).join('\n'));
}

}  // namespace cliente
