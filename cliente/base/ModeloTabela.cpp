#include "cliente/base/ModeloTabela.h"

#include <QDateTime>
#include <QHeaderView>
#include <QStyle>
#include <QSize>
#include <QTableView>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "0.00", "#,##0.00", "0.0#": digits after the point (at least the zeros, at most every
// placeholder) and whether thousands are grouped.
std::string FormatarDecimal(double v, const std::string& formato) {
  const size_t ponto = formato.find('.');
  int minimo = 0, maximo = 0;
  if (ponto != std::string::npos)
    for (size_t i = ponto + 1; i < formato.size() && (formato[i] == '0' || formato[i] == '#'); ++i) {
      ++maximo;
      if (formato[i] == '0') minimo = maximo;
    }
  std::string s = fmt::format("{:.{}f}", v, maximo);
  size_t fim = s.find('.');
  if (fim != std::string::npos) {
    size_t corte = s.size();
    while (corte > fim + 1 + static_cast<size_t>(minimo) && s[corte - 1] == '0') --corte;
    if (corte == fim + 1) --corte;  // no digits left after the point
    s.resize(corte);
  }
  if (formato.find(',') != std::string::npos && formato.find(',') < ponto) {
    const size_t inicio = s[0] == '-' ? 1 : 0;
    size_t inteiros = s.find('.');
    if (inteiros == std::string::npos) inteiros = s.size();
    for (size_t i = inteiros; i > inicio + 3; i -= 3) s.insert(i - 3, 1, ',');
  }
  return s;
}

}  // namespace

QString TextoExibicao(const Valor& valor, const DefCampo& campo) {
  if (valor.Nulo()) return {};
  switch (campo.Tipo) {
    case TipoCampo::DataHora:
      // The catalogue writes its date formats by the reports' rules: letters in either case, an m right
      // after an h is minutes, quoted text stands for itself.
      if (!campo.Formato.empty() && valor.PD()) return Q(plataforma::FormatDateTime(campo.Formato, valor.D()));
      break;
    case TipoCampo::Decimal:
      if (!campo.Formato.empty() && valor.PD()) {
        // A duration kept as a fraction of a day with a time format ("hh:nn") reads as the time
        // it is, not as a number the format's letters cannot describe.
        if (campo.Formato.find_first_of("0#") == std::string::npos &&
            campo.Formato.find_first_of("hHnNdDyY") != std::string::npos)
          return Q(plataforma::FormatDateTime(campo.Formato, valor.D()));
        return Q(FormatarDecimal(valor.D(), campo.Formato));
      }
      break;
    case TipoCampo::Blob: return {};  // bytes: a screen shows them its own way (an icon, a logo)
    default: break;
  }
  return Q(tabelas::TextoDoCampo(valor, campo.Tipo));
}

ModeloTabela::ModeloTabela(tabelas::Tabela& tabela, QObject* pai) : QAbstractTableModel(pai), tabela_(tabela) {}

int ModeloTabela::rowCount(const QModelIndex& pai) const {
  if (pai.isValid() || !tabela_.Ativa()) return 0;
  return tabela_.QuantidadeRegistros();
}

int ModeloTabela::columnCount(const QModelIndex& pai) const {
  if (pai.isValid()) return 0;
  return static_cast<int>(tabela_.Campos().size());
}

QVariant ModeloTabela::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
  const DefCampo& campo = tabela_.Campos()[indice.column()];
  const Valor& v = tabela_.ValorNaLinha(indice.row() + 1, indice.column());
  switch (papel) {
    case Qt::DisplayRole: return campo.Tipo == TipoCampo::Booleano ? QVariant() : QVariant(TextoExibicao(v, campo));
    case Qt::CheckStateRole:
      if (campo.Tipo != TipoCampo::Booleano) return {};
      return !v.Nulo() && v.ComoBooleano() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (campo.Tipo == TipoCampo::Inteiro || campo.Tipo == TipoCampo::Decimal)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      return {};
    case Qt::EditRole:
      if (v.Nulo()) return {};
      switch (campo.Tipo) {
        case TipoCampo::Inteiro: return QVariant::fromValue<qlonglong>(v.ComoInteiro());
        case TipoCampo::Decimal: return v.ComoDecimal();
        case TipoCampo::Booleano: return v.ComoBooleano();
        case TipoCampo::Blob: return QByteArray::fromStdString(v.T());
        default: return Q(tabelas::TextoDoCampo(v, campo.Tipo));
      }
    default: return {};
  }
}

QVariant ModeloTabela::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao == Qt::Vertical) return papel == Qt::DisplayRole ? QVariant(secao + 1) : QVariant();
  if (secao < 0 || secao >= columnCount()) return {};
  const DefCampo& campo = tabela_.Campos()[secao];
  if (papel == Qt::DisplayRole) {
    if (auto t = titulos_.find(QString::fromStdString(campo.Nome)); t != titulos_.end()) return t.value();
    return Q(campo.Rotulo.empty() ? campo.Nome : campo.Rotulo);
  }
  // No size hint here: the header would take its height from it (a zero-height title row);
  // the widths come through ConfigurarColunas.
  return {};
}

void ModeloTabela::DefinirTitulo(const QString& campo, const QString& titulo) {
  titulos_.insert(campo, titulo);
  const int coluna = Coluna(campo);
  if (coluna >= 0) emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

Qt::ItemFlags ModeloTabela::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const DefCampo& campo = tabela_.Campos()[indice.column()];
  if (campo.SomenteLeitura || campo.Calculado || campo.SomenteExibicao || campo.Tipo == TipoCampo::Blob) return f;
  return f | (campo.Tipo == TipoCampo::Booleano ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool ModeloTabela::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  erro_.clear();
  if (!indice.isValid() || !(flags(indice) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  const DefCampo& campo = tabela_.Campos()[indice.column()];
  Valor v;
  if (papel == Qt::CheckStateRole && campo.Tipo == TipoCampo::Booleano)
    v = valor.value<Qt::CheckState>() == Qt::Checked;
  else if (papel != Qt::EditRole)
    return false;
  else if (valor.isNull() || (campo.Tipo != TipoCampo::Texto && valor.toString().trimmed().isEmpty()))
    v = nullptr;
  else if (valor.typeId() == QMetaType::Bool)
    v = valor.toBool();
  else if (valor.typeId() == QMetaType::Double)
    v = valor.toDouble();
  else if (valor.typeId() == QMetaType::Int || valor.typeId() == QMetaType::LongLong)
    v = static_cast<long long>(valor.toLongLong());
  else
    v = valor.toString().toStdString();  // what the user typed: the table converts it for the field

  const int linha = indice.row() + 1;
  const bool jaEditando = tabela_.Estado() == tabelas::EstadoTabela::Edicao && tabela_.NumeroRegistro() == linha;
  try {
    if (!jaEditando) {
      tabela_.IrParaRegistro(linha);
      tabela_.Editar();
    }
    tabela_.DefinirValor(campo.Nome, std::move(v));
    tabela_.Gravar();
  } catch (const std::exception& e) {
    erro_ = QString::fromUtf8(e.what());
    if (!jaEditando && tabela_.Estado() == tabelas::EstadoTabela::Edicao) tabela_.Cancelar();
    return false;
  }
  // The row may have moved (order) or left the view (filter).
  Recarregar();
  return true;
}

void ModeloTabela::sort(int coluna, Qt::SortOrder ordem) {
  if (coluna < 0 || coluna >= columnCount()) return;
  beginResetModel();
  tabela_.OrdenarPor(tabela_.Campos()[coluna].Nome, ordem == Qt::DescendingOrder);
  endResetModel();
}

Qt::SortOrder ModeloTabela::OrdenarPeloTitulo(int coluna) {
  const auto& ordem = tabela_.Ordenacao();
  const Qt::SortOrder nova = !ordem.empty() && !ordem.front().Descendente ? Qt::DescendingOrder : Qt::AscendingOrder;
  sort(coluna, nova);
  if (tabela_.Ativa()) tabela_.Primeiro();
  return nova;
}

void ModeloTabela::Recarregar() {
  beginResetModel();
  endResetModel();
}

void ModeloTabela::DefinirFiltro(const QString& expressao) {
  beginResetModel();
  try {
    tabela_.DefinirFiltro(expressao.toStdString());
    tabela_.DefinirFiltrado(!expressao.trimmed().isEmpty());
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void ModeloTabela::DefinirIndice(const QString& nome) {
  beginResetModel();
  try {
    tabela_.DefinirIndice(nome.toStdString());
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

QString ModeloTabela::Campo(int coluna) const {
  if (coluna < 0 || coluna >= columnCount()) return {};
  return Q(tabela_.Campos()[coluna].Nome);
}

int ModeloTabela::Coluna(const QString& campo) const { return tabela_.IndiceCampo(campo.toStdString()); }

int ModeloTabela::LinhaAtual() const { return tabela_.Ativa() ? tabela_.NumeroRegistro() - 1 : -1; }

void ModeloTabela::IrParaLinha(int linha) { tabela_.IrParaRegistro(linha + 1); }

namespace {

// The width a title needs in that grid's header: as the grids always did, a column the catalogue
// sizes is never narrower than its title.
int LarguraTitulo(const QTableView& grade, const QString& titulo) {
  const QHeaderView* h = grade.horizontalHeader();
  const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
  return h->fontMetrics().horizontalAdvance(titulo) + 2 * margem + 2;
}

}  // namespace

void ModeloTabela::ConfigurarColunas(QTableView& grade, int unidade) const {
  // The widths below hold the titles as drawn in plain text; a selected row would draw its
  // columns' titles in bold, wider, and cut them.
  grade.horizontalHeader()->setHighlightSections(false);
  for (int c = 0; c < columnCount(); ++c) {
    const DefCampo& campo = tabela_.Campos()[c];
    grade.setColumnHidden(c, campo.Largura == 0);
    if (campo.Largura == 0) continue;
    const int titulo = LarguraTitulo(grade, headerData(c, Qt::Horizontal).toString());
    if (campo.Largura > 0)
      grade.horizontalHeader()->resizeSection(c, std::max(campo.Largura * std::max(unidade, 1), titulo));
    else if (grade.horizontalHeader()->sectionSize(c) < titulo)
      grade.horizontalHeader()->resizeSection(c, titulo);
  }
}

ModeloMarcado::ModeloMarcado(tabelas::Tabela& tabela, QString campo, std::function<bool(int)> marcada, QObject* pai)
    : ModeloTabela(tabela, pai), campo_(std::move(campo)), marcada_(std::move(marcada)) {}

QVariant ModeloMarcado::data(const QModelIndex& indice, int papel) const {
  if (indice.isValid() && Campo(indice.column()) == campo_) {
    if (papel == Qt::CheckStateRole) return marcada_ && marcada_(indice.row()) ? Qt::Checked : Qt::Unchecked;
    if (papel == Qt::DisplayRole || papel == Qt::EditRole) return {};
  }
  return ModeloTabela::data(indice, papel);
}

Qt::ItemFlags ModeloMarcado::flags(const QModelIndex& indice) const {
  auto f = ModeloTabela::flags(indice);
  // The mark follows the dialog's own selection: a click selects, nothing is typed or ticked here.
  if (indice.isValid() && Campo(indice.column()) == campo_) f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  return f;
}

}  // namespace cliente
