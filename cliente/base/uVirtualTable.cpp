/*
 * Holds the fleet grid's rows as text cells and serves lookups, searches, column layout and
 * in-place updates on them. The constructor copies the source once and links serial numbers to
 * their rows; later updates reach rows through that index or by a scan, and show in the grid at
 * the next StringGridPlot. Column names and titles are resolved against the first row, through two
 * caches that Ordenar empties because it moves the cells. One row cursor, fAtual, is shared by the
 * walks, the relative searches and calls that name no row. Cell readers and column setters turn a
 * failure into a log line and a neutral result, while AtualizarPosicao lets a missing column
 * raise.
 */
#include "cliente/base/uVirtualTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QString>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace {

// These names are compared as text later: "ftDateTime" decides in TextoExibicao and StringGridPlot
// whether a value is reformatted, so renaming it here alone would leave dates in their stored
// form.
const char* NomeTipoVirtual(tabelas::TipoCampo t) {
  using tabelas::TipoCampo;
  switch (t) {
    case TipoCampo::Texto: return "ftString";
    case TipoCampo::DataHora: return "ftDateTime";
    case TipoCampo::Decimal: return "ftFloat";
    case TipoCampo::Inteiro: return "ftInteger";
    case TipoCampo::Booleano: return "ftBoolean";
    case TipoCampo::Blob: return "ftBlob";
  }
  return "ftUnknown";
}

// Characters of a UTF-8 text (continuation bytes not counted).
size_t Caracteres(std::string_view s) {
  // A continuation byte has the bits 10xxxxxx, which the mask 0xC0 reduces to 0x80. "São" is four
  // bytes, one of them a continuation, and counts 3.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Column names and titles are keyed in the caches upper-cased; they are plain ASCII.
std::string MaiusculasAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string Maiusculas(std::string_view s) {
  // Goes through QString so that accented letters change too ("ã" to "Ã"), which a byte-wise
  // conversion would leave alone.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

// Whether the value, upper-cased, holds the upper-cased needle. An ASCII value is compared in
// place (its upper case is ASCII's): a search over a grid's cells makes no copies of them.
bool ContemMaiusculas(std::string_view valor, std::string_view agulha) {
  // The needle must arrive already upper-cased; only the value is converted here. One byte of 0x80
  // or more sends the value down the slower path through QString.
  bool ascii = true;
  for (unsigned char c : valor)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (!ascii) return Maiusculas(valor).find(agulha) != std::string::npos;
  const auto igual = [](char a, char b) { return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b; };
  // An empty needle is found at the start of a value that has text, but not in an empty value,
  // where start and end are the same position.
  return std::search(valor.begin(), valor.end(), agulha.begin(), agulha.end(), igual) != valor.end();
}

// Widths are kept in 16 bits, so anything larger stops at 65535; a plain cast would wrap 65540
// round to 4.
uint16_t Largura(size_t pixels) { return static_cast<uint16_t>(std::min<size_t>(pixels, 0xFFFF)); }

}  // namespace

// The stored value is left untouched, so callers that need the full date still read it from
// fValue. A date column whose text can't be read as a date, an empty one for instance, shows that
// text as it is.
std::string TextoExibicao(const TVirtualField& campo) {
  if (campo.fFieldType == "ftDateTime") {
    double dt = 0;
    if (tabelas::LerDataHoraTexto(campo.fValue, dt))
      return plataforma::FormatarDataHora(TVirtualTable::FormatoDataHora, dt);
  }
  return campo.fValue;
}

TVirtualTable::TVirtualTable(const tabelas::Tabela& origem) {
  const auto& campos = origem.Campos();
  const std::string& componente = origem.Nome();
  const int linhas = origem.QuantidadeRegistros();
  // Source rows are numbered from 1 and its columns from 0, as the call to ValorNaLinha shows.
  for (int n = 1; n <= linhas; ++n) {
    auto linha = std::make_unique<TVirtualRow>();
    linha->fFields.reserve(campos.size());
    for (size_t k = 0; k < campos.size(); ++k) {
      const tabelas::DefCampo& def = campos[k];
      TVirtualField f;
      f.fName = def.Nome;
      // A column name that starts with the source's own name loses that prefix: with a source
      // called "Q1", "Q1PLACA" is kept as "PLACA". The later lookups by fixed names such as
      // "NUMEROSERIE" rely on the short form.
      if (!componente.empty() && def.Nome.find(componente) != std::string::npos)
        f.fName = def.Nome.substr(std::min(componente.size(), def.Nome.size()));
      f.fDisplayName = def.Rotulo.empty() ? def.Nome : def.Rotulo;
      f.fFieldType = NomeTipoVirtual(def.Tipo);
      f.fValue = tabelas::TextoDoCampo(origem.ValorNaLinha(n, static_cast<int>(k)), def.Tipo);
      // A source width of 0 marks a hidden column; its cells are still copied and can be read and
      // updated by name.
      f.fVisible = def.Largura != 0;
      // A text column gets 6 pixels per declared character, another type its value's length plus
      // 8, and a title that needs more wins with 8 extra. Text of 10 titled "Placa" gives 60
      // against 30 and stays 60; text of 3 titled "Velocidade" gives 18 against 60 and becomes 68.
      // Outside text columns the result depends on the row's value, so rows may differ;
      // GetFieldSize takes the largest.
      size_t tamanho = def.Tipo == tabelas::TipoCampo::Texto ? static_cast<size_t>(std::max(def.Tamanho, 0)) * 6
                                                             : Caracteres(f.fValue) + 8;
      const size_t titulo = Caracteres(f.fDisplayName) * 6;
      if (titulo > tamanho) tamanho = titulo + 8;
      f.fSize = Largura(tamanho);
      linha->fFields.push_back(std::move(f));
    }
    fRows.push_back(std::move(*linha));
    // The address is taken after the row is in the deque, where adding rows at the end does not
    // move earlier ones. The serial index keeps this pointer for the table's lifetime.
    TVirtualRow* r = &fRows.back();
    for (const auto& f : r->fFields)
      if (f.fName == "NUMEROSERIE") {
        ListaLinhas* lista = fSeriais.Get(f.fValue);
        if (!lista) {
          // The hash table holds only a pointer to the list; the list itself lives in
          // fListasSeriais, a deque for the same reason as fRows. A serial seen again joins the
          // existing list, so both rows receive its events.
          lista = &fListasSeriais.emplace_back();
          fSeriais.Put(f.fValue, lista);
        }
        lista->Acrescentar(r);
      }
  }
  IdxNumeroSerie = IndiceExato("NUMEROSERIE");
  IdxVelocidade = IndiceExato("VELOCIDADE");
  IdxDataHora = IndiceExato("DATAHORA");
  IdxLatitude = IndiceExato("LATITUDE");
  IdxLongitude = IndiceExato("LONGITUDE");
  IdxSinalCelular = IndiceExato("SINALCELULAR");
  IdxLogradouro = IndiceExato("LOGRADOURO");
}

// Clearing here, in the destructor's body, happens while Log and the other members still exist, so
// a failure can be reported.
TVirtualTable::~TVirtualTable() { DataClear(); }

void TVirtualTable::DataClear() {
  // passo names the step in progress, so that the logged text tells where the failure came from.
  const char* passo = "Self.fRows.Delete";
  try {
    fRows.clear();
    passo = "Self.fRows.Destroy";
    fSeriais.Clear();
    fListasSeriais.clear();
    fCacheNomes.Clear();
    fCacheTitulos.Clear();
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.DataClear.") + passo + " -> " + e.what());
  }
}

void TVirtualTable::Erro(const std::string& texto) {
  if (Log) Log(texto);
}

void TVirtualTable::Next() {
  // The cursor may pass the last row, which is how Eof becomes true, but it stops growing at
  // RecordCount() + 1.
  if (fAtual <= RecordCount()) ++fAtual;
}

bool TVirtualTable::Eof() const { return fRows.empty() || fAtual >= RecordCount(); }

int TVirtualTable::IndiceExato(std::string_view nome) const {
  if (fRows.empty()) return -1;
  const auto& campos = fRows.front().fFields;
  for (size_t k = 0; k < campos.size(); ++k)
    if (campos[k].fName == nome) return static_cast<int>(k);
  return -1;
}

// The scan compares the name exactly as given; only the cache key is upper-cased. A name not found
// is not cached, so it is scanned for again next time.
int TVirtualTable::IndiceCampo(std::string_view nome) {
  const std::string chave = MaiusculasAscii(nome);
  // 0 is read as "not cached". The column at index 0 therefore goes through the scan on each call,
  // which ends at its first comparison.
  if (int i = fCacheNomes.Get(chave); i != 0) return i;
  const int i = IndiceExato(nome);
  if (i >= 0) fCacheNomes.Put(chave, i);
  return i;
}

// Works like IndiceCampo but over titles and with a cache of its own, since one column's title may
// be another column's name.
int TVirtualTable::IndiceCampoOrdem(std::string_view titulo) {
  const std::string chave = MaiusculasAscii(titulo);
  if (int i = fCacheTitulos.Get(chave); i != 0) return i;
  if (fRows.empty()) return -1;
  const auto& campos = fRows.front().fFields;
  for (size_t k = 0; k < campos.size(); ++k)
    if (campos[k].fDisplayName == titulo) {
      fCacheTitulos.Put(chave, static_cast<int>(k));
      return static_cast<int>(k);
    }
  return -1;
}

std::string TVirtualTable::NomeCampo(std::string_view titulo) const {
  std::string nome;
  if (!fRows.empty())
    for (const auto& f : fRows.front().fFields)
      if (f.fDisplayName == titulo) nome = f.fName;
  return nome;
}

// The order matters when a text is the name of one column and the title of another: here the name
// wins, in PorTitulo the title does.
int TVirtualTable::PorNome(std::string_view coluna) {
  const int i = IndiceCampo(coluna);
  return i >= 0 ? i : IndiceCampoOrdem(coluna);
}

int TVirtualTable::PorTitulo(std::string_view coluna) {
  const int i = IndiceCampoOrdem(coluna);
  return i >= 0 ? i : IndiceCampo(coluna);
}

// The bounds check behind the cell readers: an unknown column arrives as -1 and raises here, and
// the public callers catch it, log it and return an empty text.
const TVirtualField* TVirtualTable::Celula(int linha, int coluna) const {
  if (linha < 0 || linha >= RecordCount()) throw EListError("Linha fora dos limites: " + std::to_string(linha));
  const auto& campos = fRows[static_cast<size_t>(linha)].fFields;
  if (coluna < 0 || coluna >= static_cast<int>(campos.size()))
    throw EListError("Coluna fora dos limites: " + std::to_string(coluna));
  return &campos[static_cast<size_t>(coluna)];
}

TVirtualField* TVirtualTable::Celula(int linha, int coluna) {
  // The cast only gives back the write access that this overload's non-const object already has,
  // so the bounds checks are written once.
  return const_cast<TVirtualField*>(static_cast<const TVirtualTable*>(this)->Celula(linha, coluna));
}

// A hit also moves the row cursor to the row found, so calls without a row then refer to it; a
// miss leaves the cursor where it was.
int TVirtualTable::IndiceLinha(std::string_view nome, std::string_view valor) {
  const int k = IndiceCampo(nome);
  if (k < 0) return -1;
  for (int r = 0; r < RecordCount(); ++r)
    if (fRows[static_cast<size_t>(r)].fFields[static_cast<size_t>(k)].fValue == valor) {
      fAtual = r;
      return r;
    }
  return -1;
}

std::string TVirtualTable::FieldValue(int linha, std::string_view coluna) {
  try {
    return Celula(linha, PorNome(coluna))->fValue;
  } catch (const std::exception& e) {
    Erro("Erro em TVirtualTable.FieldValue." + std::string(coluna) + " -> " + e.what());
    return {};
  }
}

std::string TVirtualTable::FieldValue(std::string_view coluna) {
  // A cursor past the end, as a finished walk leaves it, gives an empty text without a log entry.
  if (fAtual >= RecordCount()) return {};
  return FieldValue(fAtual, coluna);
}

std::string TVirtualTable::GetFieldValue(std::string_view coluna, int linha) {
  try {
    // A negative row means the current one. The text comes back as the grid shows it, while
    // FieldValue returns the stored value.
    return TextoExibicao(*Celula(Resolver(linha), PorTitulo(coluna)));
  } catch (const std::exception& e) {
    Erro("Erro em TVirtualTable.GetFieldValue." + std::string(coluna) + " -> " + e.what());
    return {};
  }
}

int64_t TVirtualTable::GetFieldValueAsInteger(std::string_view coluna, int linha) {
  try {
    const int k = PorTitulo(coluna);
    // An unknown column gives 0 silently, unlike GetFieldValue, which logs it.
    if (k < 0) return 0;
    const std::string& v = Celula(Resolver(linha), k)->fValue;
    int64_t n = 0;
    const auto [fim, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole text must be a number that fits 64 bits. "120" passes; "12a" stops at the "a", and
    // an empty text or an overflow sets ec. Each of these is logged and returns 0, so a caller
    // can't tell them from a stored 0.
    if (ec != std::errc{} || fim != v.data() + v.size())
      throw EArgumentException("'" + v + "' não é um valor inteiro válido");
    return n;
  } catch (const std::exception& e) {
    Erro("Erro em TVirtualTable.GetFieldValueAsInteger." + std::string(coluna) + " -> " + e.what());
    return 0;
  }
}

double TVirtualTable::GetFieldValueAsDateTime(std::string_view coluna, int linha) {
  try {
    const int k = PorTitulo(coluna);
    if (k < 0) return 0;
    const std::string& v = Celula(Resolver(linha), k)->fValue;
    double dt = 0;
    // Text that can't be read as a date is logged and returns 0, the same result as an unknown
    // column, which is not logged.
    if (!tabelas::LerDataHoraTexto(v, dt)) throw EArgumentException("'" + v + "' não é uma data e hora válida");
    return dt;
  } catch (const std::exception& e) {
    Erro("Erro em TVirtualTable.GetFieldValueAsDateTime." + std::string(coluna) + " -> " + e.what());
    return 0;
  }
}

std::string TVirtualTable::GetFieldColor(std::string_view coluna, int linha) {
  try {
    return Celula(Resolver(linha), PorTitulo(coluna))->fColor;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.GetFieldColor -> ") + e.what());
    return {};
  }
}

void TVirtualTable::SetFieldColor(std::string_view coluna, int linha, std::string_view cor) {
  try {
    if (fAtual >= RecordCount()) return;
    Celula(Resolver(linha), PorTitulo(coluna))->fColor.assign(cor);
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.SetFieldColor -> ") + e.what());
  }
}

void TVirtualTable::SetFieldColor(std::string_view coluna, std::string_view cor) { SetFieldColor(coluna, -1, cor); }

// Widths are stored per cell and may differ between rows, so the column's width is the largest of
// them; StringGridPlot sizes its columns by it.
uint16_t TVirtualTable::GetFieldSize(std::string_view coluna) {
  try {
    const int k = PorNome(coluna);
    if (k < 0) return 0;
    uint16_t maior = 0;
    for (const auto& r : fRows) maior = std::max(maior, r.fFields.at(static_cast<size_t>(k)).fSize);
    return maior;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.GetFieldSize -> ") + e.what());
    return 0;
  }
}

void TVirtualTable::SetFieldSize(std::string_view coluna, uint16_t largura) {
  try {
    const int k = PorNome(coluna);
    if (k < 0) return;
    // Written to all rows, because GetFieldSize takes the maximum and one row left with an older,
    // larger width would win.
    for (auto& r : fRows) r.fFields.at(static_cast<size_t>(k)).fSize = largura;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.SetFieldSize -> ") + e.what());
  }
}

void TVirtualTable::SetFieldOrder(std::string_view coluna, int posicao) {
  try {
    const int k = PorNome(coluna);
    if (k < 0 || fRows.empty()) return;
    const int colunas = static_cast<int>(fRows.front().fFields.size());
    // A position beyond the column count is cut to the count, which also keeps it within what
    // fOrder can hold. Nothing moves until Ordenar runs.
    const auto p = static_cast<int16_t>(std::min(posicao, colunas));
    for (auto& r : fRows) r.fFields.at(static_cast<size_t>(k)).fOrder = p;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.SetFieldOrder -> ") + e.what());
  }
}

// The walks over every row share the row cursor: it ends past the last row.
void TVirtualTable::SetFieldVisibility(std::string_view coluna, bool visivel) {
  try {
    // The column is resolved once, before the walk. An unknown one changes no cell, yet the cursor
    // still ends past the last row.
    const int k = PorNome(coluna);
    for (First(); !Eof(); Next())
      if (k >= 0) fRows[static_cast<size_t>(fAtual)].fFields.at(static_cast<size_t>(k)).fVisible = visivel;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.SetFieldVisibility -> ") + e.what());
  }
}

void TVirtualTable::SetAllFieldsVisibility(bool visivel) {
  try {
    for (First(); !Eof(); Next())
      for (auto& f : fRows[static_cast<size_t>(fAtual)].fFields) f.fVisible = visivel;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.SetAllFieldsVisibility -> ") + e.what());
  }
}

void TVirtualTable::ResetFieldsOrder() {
  try {
    for (First(); !Eof(); Next())
      for (auto& f : fRows[static_cast<size_t>(fAtual)].fFields) f.fOrder = 0;
  } catch (const std::exception& e) {
    Erro(std::string("Erro em TVirtualTable.ResetFieldsOrder -> ") + e.what());
  }
}

// Columns in ascending order of their requested positions, the leftmost first among equals;
// rows keep their places, so the serial index stays valid while the column caches do not.
void TVirtualTable::Ordenar() {
  if (fRows.empty()) return;
  const auto& primeira = fRows.front().fFields;
  std::vector<size_t> ordem(primeira.size());
  // Sorts column indexes rather than cells, so one order, taken from the first row, applies to all
  // rows. Columns A, B, C with positions 2, 0, 1 give the order 1, 2, 0, that is B, C, A.
  for (size_t k = 0; k < ordem.size(); ++k) ordem[k] = k;
  std::stable_sort(ordem.begin(), ordem.end(),
                   [&](size_t a, size_t b) { return primeira[a].fOrder < primeira[b].fOrder; });
  for (auto& r : fRows) {
    std::vector<TVirtualField> novos;
    novos.reserve(r.fFields.size());
    for (size_t k : ordem) {
      // Each index occurs once in ordem, so no cell is moved from twice. This relies on all rows
      // having the first row's columns, as the constructor builds them.
      novos.push_back(std::move(r.fFields[k]));
      // The request is used up: a later Ordenar without new positions keeps the order reached
      // here.
      novos.back().fOrder = 0;
    }
    r.fFields = std::move(novos);
  }
  // Both caches and the position indexes hold column numbers from before the move; kept, they
  // would send reads and tracking updates to the wrong columns.
  fCacheNomes.Clear();
  fCacheTitulos.Clear();
  fPosicaoValida = false;
}

void TVirtualTable::StringGridPlot(QTableWidget* grade, int posicaoRolagem) {
  // With no rows there are no columns to draw from either, so the grid keeps whatever it showed
  // before.
  if (fRows.empty()) return;
  const char* passo = "grdStringGrid.ColCount.first";
  try {
    if (!grade) throw EArgumentException("grade nula");
    grade->setUpdatesEnabled(false);
    // The grid is kept one column ahead of the loop, because a header and a width need an existing
    // column. Three visible columns take the count through 1, 2, 3, 4 and then back to 3; with
    // none visible it ends at 0.
    grade->setColumnCount(1);
    passo = "SetLength";
    std::vector<size_t> visiveis;
    const auto& primeira = fRows.front().fFields;
    visiveis.reserve(primeira.size());
    passo = "for TVirtualRow";
    for (size_t k = 0; k < primeira.size(); ++k) {
      passo = "if TVirtualField";
      if (!primeira[k].fVisible) continue;
      const int col = grade->columnCount() - 1;
      passo = "grdStringGrid.Cells";
      grade->setHorizontalHeaderItem(col, new QTableWidgetItem(QString::fromStdString(primeira[k].fDisplayName)));
      passo = "grdStringGrid.ColWidths";
      grade->setColumnWidth(col, GetFieldSize(primeira[k].fName));
      passo = "grdStringGrid.ColCount.for";
      grade->setColumnCount(col + 2);
      passo = "VisibleFields[NumVisible]";
      // Maps grid column to field index. With fields 0 and 2 visible, grid column 1 reads field 2.
      visiveis.push_back(k);
    }
    passo = "grdStringGrid.ColCount.after";
    grade->setColumnCount(grade->columnCount() - 1);
    passo = "grdStringGrid.RowCount";
    grade->setRowCount(RecordCount());
    // The header's minimum is lowered to the row height if it is larger, and never raised, so that
    // rows of AlturaLinha pixels are within what the header allows.
    grade->verticalHeader()->setMinimumSectionSize(
        std::min(grade->verticalHeader()->minimumSectionSize(), AlturaLinha));
    passo = "for Self.fRows";
    for (int r = 0; r < RecordCount(); ++r) {
      const auto& campos = fRows[static_cast<size_t>(r)].fFields;
      for (size_t c = 0; c < visiveis.size(); ++c) {
        const TVirtualField& f = campos[visiveis[c]];
        passo = "if TVirtualField <> ftDateTime";
        QString texto;
        if (f.fFieldType != "ftDateTime") {
          passo = "grdStringGrid.Cells[K,I+1]";
          texto = QString::fromStdString(f.fValue);
        } else {
          passo = "TryStrToDateTime";
          texto = QString::fromStdString(TextoExibicao(f));
          passo = "grdStringGrid.Cells FormatDateTime";
        }
        passo = "grdStringGrid.Cells TVirtualField";
        // Items that survived the column reset are reused; elsewhere item() is null and a new one
        // is created, which setItem hands over to the grid.
        QTableWidgetItem* item = grade->item(r, static_cast<int>(c));
        if (item)
          item->setText(texto);
        else
          grade->setItem(r, static_cast<int>(c), new QTableWidgetItem(texto));
      }
      passo = "grdStringGrid.RowHeights";
      grade->setRowHeight(r, AlturaLinha);
    }
    // Painting must be on again on the failure path too, which is why the catch repeats this call;
    // otherwise the grid would stay frozen.
    grade->setUpdatesEnabled(true);
    // The scroll bar's range follows the new rows only after a layout pass.
    grade->doItemsLayout();
    grade->verticalScrollBar()->setValue(posicaoRolagem);
  } catch (const std::exception& e) {
    if (grade) grade->setUpdatesEnabled(true);
    Erro(std::string("Erro em TVirtualTable.StringGridPlot.") + passo + " " +
         (grade ? std::to_string(grade->columnCount()) : std::string("nil")) + " -> " + e.what());
  }
}

// Hidden columns don't count, so a hit is in a column the user can see. The stored value is
// searched, not the shortened date that the grid displays.
bool TVirtualTable::Contem(const TVirtualRow& r, const std::string& agulha) const {
  for (const auto& f : r.fFields)
    if (f.fVisible && ContemMaiusculas(f.fValue, agulha)) return true;
  return false;
}

// Searches from the first row and returns an index without moving the cursor; the owner selects
// the row and reports it through DefinirLinhaAtual.
int TVirtualTable::Localizar(std::string_view texto) const {
  const std::string agulha = Maiusculas(texto);
  for (int r = 0; r < RecordCount(); ++r)
    if (Contem(fRows[static_cast<size_t>(r)], agulha)) return r;
  return -1;
}

int TVirtualTable::LocalizarProximo(std::string_view texto) const {
  const std::string agulha = Maiusculas(texto);
  // Starts after the current row and doesn't wrap round; a cursor below -1 is brought up to row 0.
  for (int r = std::max(fAtual + 1, 0); r < RecordCount(); ++r)
    if (Contem(fRows[static_cast<size_t>(r)], agulha)) return r;
  return -1;
}

// A match in the current row itself counts only on the last row (the row the user is on has
// already been seen otherwise).
int TVirtualTable::LocalizarAnterior(std::string_view texto) const {
  const std::string agulha = Maiusculas(texto);
  const int ultima = RecordCount() - 1;
  // With 5 rows and the cursor on 3, row 3 is skipped and 2, 1, 0 are tried. With the cursor on 4,
  // the last row, row 4 is tried first. A cursor left at 5 by a walk starts at row 4 as well.
  for (int r = std::min(fAtual, ultima); r >= 0; --r) {
    if (r == fAtual && fAtual != ultima) continue;
    if (Contem(fRows[static_cast<size_t>(r)], agulha)) return r;
  }
  return -1;
}

void TVirtualTable::AtualizarValor(std::string_view colunaChave, std::string_view valorChave, std::string_view coluna,
                                   std::string_view valor) {
  const int kChave = IndiceExato(colunaChave), k = IndiceExato(coluna);
  if (kChave < 0 || k < 0) return;
  // "MANUTENCAO" is written to all rows with the key, any other column only to the first. For it
  // the key is looked up as a serial number first, so an unknown unit costs no scan of the rows.
  const bool todas = coluna == "MANUTENCAO";
  if (todas && !fSeriais.Contem(valorChave)) return;
  for (auto& r : fRows)
    if (r.fFields[static_cast<size_t>(kChave)].fValue == valorChave) {
      r.fFields[static_cast<size_t>(k)].fValue.assign(valor);
      if (!todas) return;
    }
}

void TVirtualTable::AtualizarAlarmes(int codigo, int codigoZORO, int codigoOperacao, int pendentes, int emTratamento,
                                     std::string_view cor) {
  const int kCodigo = IndiceExato("CODIGO"), kAvls = IndiceExato("CODIGOAVLS"),
            kOperacao = IndiceExato("CODIGOOPERACAO"), kAlarmes = IndiceExato("ALARMES");
  if (kCodigo < 0 || kAvls < 0 || kOperacao < 0 || kAlarmes < 0) return;
  std::string texto = "Normal";
  if (pendentes == 1)
    texto = std::to_string(pendentes) + " Pendente";
  else if (pendentes > 1)
    texto = std::to_string(pendentes) + " Pendentes";
  // Alarms being handled take precedence over pending ones: 3 pending and 2 in handling read "2 Em
  // Tratamento", 3 and 0 read "3 Pendentes", 0 and 0 "Normal".
  if (emTratamento > 0) texto = std::to_string(emTratamento) + " Em Tratamento";
  // Cells hold text, so the codes are turned into text once and compared as such. All three must
  // match, and each matching row is updated.
  const std::string c = std::to_string(codigo), z = std::to_string(codigoZORO), o = std::to_string(codigoOperacao);
  for (auto& r : fRows) {
    auto& f = r.fFields;
    if (f[static_cast<size_t>(kCodigo)].fValue == c && f[static_cast<size_t>(kAvls)].fValue == z &&
        f[static_cast<size_t>(kOperacao)].fValue == o) {
      f[static_cast<size_t>(kAlarmes)].fValue = texto;
      f[static_cast<size_t>(kAlarmes)].fColor.assign(cor);
    }
  }
}

void TVirtualTable::AtualizarStatus(std::string_view numeroSerie, std::string_view conectado, std::string_view ignicao,
                                    std::string_view sensor1, std::string_view sensor2, std::string_view sensor3) {
  const int kSerie = IndiceCampo("NUMEROSERIE");
  const int k[5] = {IndiceCampo("TEXTO_CONECTADO"), IndiceCampo("TEXTO_IGNICAO"), IndiceCampo("TEXTO_SENSOR1"),
                    IndiceCampo("TEXTO_SENSOR2"), IndiceCampo("TEXTO_SENSOR3")};
  // All or nothing: if one of the six columns is missing, no cell is written, so texts and colours
  // can't end up half updated.
  if (kSerie < 0 || std::any_of(std::begin(k), std::end(k), [](int i) { return i < 0; })) return;
  const std::string_view textos[5] = {conectado, ignicao, sensor1, sensor2, sensor3};
  std::string_view cores[5];
  // Unknown is grey for ignition and sensors, but the connection has no grey: anything except
  // "Conectado" is red. A sensor is green when its text equals its own on-text, so with the
  // default "Ligado" a "Desligado" turns red.
  cores[0] = conectado == "Conectado" ? "clGreen" : "clRed";
  cores[1] = ignicao == "Desconhecido" ? "clGray" : ignicao == "Ligada" ? "clGreen" : "clRed";
  for (int s = 0; s < 3; ++s)
    cores[2 + s] = textos[2 + s] == "Desconhecido"                              ? "clGray"
                   : textos[2 + s] == TextosSensorAtivo[static_cast<size_t>(s)] ? "clGreen"
                                                                                : "clRed";
  // The index leads straight to the unit's rows, without a scan of the table; a serial that isn't
  // in the grid is ignored.
  ListaLinhas* linhas = fSeriais.Get(numeroSerie);
  if (!linhas) return;
  linhas->ParaCada([&](TVirtualRow* r) {
    for (int i = 0; i < 5; ++i) {
      auto& f = r->fFields[static_cast<size_t>(k[i])];
      f.fValue.assign(textos[i]);
      f.fColor.assign(cores[i]);
    }
  });
}

bool TVirtualTable::AtualizarPosicao(std::string_view numeroSerie, std::string_view velocidade,
                                     std::string_view dataHora, std::string_view latitude, std::string_view longitude,
                                     std::string_view logradouro) {
  // Nothing to change in an empty table (it has no columns either).
  if (fRows.empty()) return false;
  ListaLinhas* linhas = fSeriais.Get(numeroSerie);
  // The position columns are found again by name after Ordenar moved them; until then the
  // last look-up stands (nothing else moves columns).
  if (!fPosicaoValida) {
    const char* nomes[6] = {"NUMEROSERIE", "VELOCIDADE", "DATAHORA", "LATITUDE", "LONGITUDE", "LOGRADOURO"};
    for (int i = 0; i < 6; ++i)
      if ((fIdxPosicao[static_cast<size_t>(i)] = IndiceCampo(nomes[i])) < 0)
        throw EListError(std::string("Campo não encontrado: ") + nomes[i]);
    fPosicaoValida = true;
  }
  // Skips the serial's own index, which is looked up but not written. From here k[i] pairs with
  // valores[i], so the order of valores must follow nomes from "VELOCIDADE" on.
  const int* k = fIdxPosicao.data() + 1;
  if (!linhas || !linhas->primeira) return false;
  const std::string_view valores[5] = {velocidade, dataHora, latitude, longitude, logradouro};
  linhas->ParaCada([&](TVirtualRow* r) {
    TVirtualField* campos = r->fFields.data();
    for (int i = 0; i < 5; ++i) campos[k[i]].fValue.assign(valores[i]);
  });
  // True means at least one row received the position; false, an empty table or a serial not in
  // it.
  return true;
}

}  // namespace cliente
