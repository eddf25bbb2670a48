/*
 * Turns a JSON template of bands into laid-out pages and draws them. Loading checks the template
 * against the pipelines and fields it declares, and the caller then binds tables and named
 * handlers to it. `Gerar` runs a `Paginador` that walks the rows, calls the handlers and stores
 * finished items in paper millimetres. Drawing and the text and image listings read only those
 * items, so they need no current row. `gerado_` marks the pages as usable: binding a table, a
 * handler or a logo clears it, and `Paginas` always lays out again.
 */
#include "cliente/impressao/motor/uRelatorioBandas.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using json = nlohmann::json;

// ---- the model ------------------------------------------------------------------------------

enum class TipoElemento {
  Rotulo,
  Texto,
  // Unlike a plain text, a memo always prints wrapped from the top of its box, and its box reaches
  // down to the band's foot.
  Memo,
  Imagem,
  Linha,
  Moldura,
  // A filled area that stretches down to its band's foot, so it covers a band that has grown.
  Regiao,
  Variavel,
  DataHora,
  Pagina,
  Grafico,
  SubRelatorio
};

// Declared ahead because the types are recursive: an element may hold a sub-report, whose bands
// hold elements.
struct SubRelatorio;

// One flat record for every kind of element; `LerElemento` fills it and `TextoElemento` and
// `Emitir` read just the fields that its kind uses.
struct Elemento {
  TipoElemento tipo = TipoElemento::Rotulo;
  QString nome;
  QRectF r;  // millimetres within the band (x from the printable area's or the column's left edge)
  QString texto, pipeline, campo, formato, variavel;
  QFont fonte;
  int alinhamento = Qt::AlignLeft;
  int rotacao = 0;
  // `rico` is only a request: the text is treated as rich when `RicoPermitido` also accepts it.
  // `logo` prefers the report's logo to the template's picture.
  bool quebra = false, rico = false, logo = false;
  bool total = false;  // a page element printing the page count (with two passes)
  // `fundo` starts as an invalid colour, which means no fill.
  QColor cor = Qt::black, fundo;
  double espessura = 0.2;
  QImage imagem;
  QString grafico;                                  // "pizza" | "barras"
  std::vector<std::pair<QString, QColor>> legenda;  // a chart's series names and colours
  // A shared pointer can name a type that is still incomplete here, and copies of the element
  // share the one sub-report.
  std::shared_ptr<SubRelatorio> sub;
  // Event name to handler name. The handler itself is looked up when the event fires.
  std::map<QString, QString> eventos;
};

struct Banda {
  QString nome;
  double altura = 0;
  // `existe` tells a band missing from the template from one with zero height; a missing one
  // measures 0 and most callers skip it.
  bool cresce = false, existe = false;
  std::vector<Elemento> elementos;
  std::map<QString, QString> eventos;
};

struct Grupo {
  QString nome, campo;
  // `reiniciarPagina` is read for the report's own groups; in a sub-report's groups it keeps its
  // default.
  bool novaPagina = false, manterJunto = false, reiniciarPagina = false, repetirCabecalho = true;
  Banda cabecalho, rodape;
};

// A sub-report over a detail pipeline: printed under the band that holds it ("filho"), or from a
// new page ("secao"), its bands once per row of its pipeline linked to the master's current row.
// Its groups, keyed on fields of its own pipeline, break its linked rows as the report's groups
// break the main rows.
struct SubRelatorio {
  QString pipeline;
  bool secao = false, manterJunto = false;
  Banda cabecalho, detalhe, rodape;
  std::vector<Grupo> grupos;
};

struct DefVariavel {
  // A "soma" adds up `campo`; a "contagem" adds 1 per main row and ignores it.
  QString nome, tipo, campo, reinicio;  // tipo "soma" | "contagem"; reinicio "nunca" | "pagina" | group name
};

// What the template declares about a table. The table itself is bound later by `VincularPipeline`,
// which checks that it has these fields.
struct Pipeline {
  QStringList campos;
  QString mestre;                                    // a detail pipeline's master
  std::vector<std::pair<QString, QString>> ligacao;  // master field, detail field
};

struct TRelatorioBandas::Modelo {
  QString nome, origem, documento;
  QSizeF papel{210, 297};
  // Left, top, right and bottom, in millimetres, the same order as in the template's list.
  QMarginsF margens{6.35, 6.35, 6.35, 6.35};
  QString pipeline;
  std::map<QString, Pipeline> pipelines;
  int colunas = 1;
  double larguraColuna = 0;
  QString novaColunaPor;  // a field: each new value starts the next column (a column per day)
  int passes = 1;         // 2: laid out twice, the second knowing the page count
  // One left edge per column, in millimetres from the paper's edge and not from the margin:
  // `Emitir` adds it directly to an element's x.
  std::vector<double> esquerdas;
  Banda titulo, cabecalho, cabecalhoColunas, detalhe, sumario, rodape;
  std::vector<Grupo> grupos;
  std::vector<DefVariavel> variaveis;
  std::map<QString, QString> eventos;
};

// What the painter knows how to draw. One element can become several items: a frame with a
// background gives a fill and then an outline.
enum class TipoItem { Texto, Rico, Imagem, Linha, Moldura, Preenchimento, Grafico };

// A finished piece of a page, with its text, colour and picture already resolved. Nothing here
// points back to a table or to the template, so a page can be drawn after the rows have moved on.
struct Item {
  TipoItem tipo = TipoItem::Texto;
  QRectF r;  // millimetres on the paper
  QString texto;
  QFont fonte;
  int alinhamento = 0;
  int rotacao = 0;
  bool quebra = false;
  QColor cor;
  double espessura = 0.2;
  QImage imagem;
  QString grafico;
  std::vector<TPontoGrafico> pontos;
  std::vector<std::pair<QString, QColor>> legenda;
};

struct TRelatorioBandas::Pagina {
  std::vector<Item> itens;
};

namespace {

TEvento Evento(const QString& objeto, const QString& nome) {
  TEvento e;
  e.Objeto = objeto;
  e.Nome = nome;
  return e;
}

Item Forma(TipoItem tipo, const QRectF& r, const QColor& cor, double espessura = 0.2) {
  Item it;
  it.tipo = tipo;
  it.r = r;
  it.cor = cor;
  it.espessura = espessura;
  return it;
}

// Marked as never returning, so code after a check can use the iterator or value that was checked.
[[noreturn]] void Falha(const QString& origem, const QString& motivo) {
  throw EModeloRelatorio(("Modelo de relatório " + origem + ": " + motivo).toStdString());
}

// A key that is missing or holds another JSON type answers the default instead of failing. A
// caller that can't do without the value checks the answer, as `DeTexto` does with "nome". `N` and
// `B` follow the same rule.
QString Q(const json& j, const char* chave, const QString& padrao = {}) {
  auto i = j.find(chave);
  return i != j.end() && i->is_string() ? QString::fromStdString(i->get<std::string>()) : padrao;
}
double N(const json& j, const char* chave, double padrao = 0) {
  auto i = j.find(chave);
  return i != j.end() && i->is_number() ? i->get<double>() : padrao;
}
bool B(const json& j, const char* chave, bool padrao = false) {
  auto i = j.find(chave);
  return i != j.end() && i->is_boolean() ? i->get<bool>() : padrao;
}

// A handler name that isn't text makes `get` throw, and `DeTexto` turns that into a template
// error.
std::map<QString, QString> Eventos(const json& j) {
  std::map<QString, QString> r;
  if (auto i = j.find("eventos"); i != j.end() && i->is_object())
    for (auto& [evento, nome] : i->items())
      r[QString::fromStdString(evento)] = QString::fromStdString(nome.get<std::string>());
  return r;
}

// The template's spelling of each kind. The lookup is exact, so "Texto" with a capital is refused.
const std::map<std::string, TipoElemento> kTipos = {
    {"rotulo", TipoElemento::Rotulo},     {"texto", TipoElemento::Texto},
    {"memo", TipoElemento::Memo},         {"imagem", TipoElemento::Imagem},
    {"linha", TipoElemento::Linha},       {"moldura", TipoElemento::Moldura},
    {"regiao", TipoElemento::Regiao},     {"variavel", TipoElemento::Variavel},
    {"dataHora", TipoElemento::DataHora}, {"pagina", TipoElemento::Pagina},
    {"grafico", TipoElemento::Grafico},   {"subrelatorio", TipoElemento::SubRelatorio},
};

const QStringList kEventos = {"BeforePrint", "GetText", "Print", "AfterPrint", "StartPage", "BeforeGenerate"};

// Declared ahead because the two readers call each other: a band reads its elements, and a
// sub-report element reads its bands.
Banda LerBanda(const json& j, const TRelatorioBandas::Modelo& m, const char* chave, const QString& pipelinePadrao);

// Reads one element and checks it against the pipelines already in `m`, so these must have been
// read first. Mistakes are thus reported on loading, with the element's name, instead of in the
// middle of a print.
Elemento LerElemento(const json& j, const TRelatorioBandas::Modelo& m, const QString& pipelinePadrao) {
  Elemento e;
  const std::string tipo = j.value("tipo", std::string());
  auto t = kTipos.find(tipo);
  if (t == kTipos.end()) Falha(m.origem, "tipo de elemento desconhecido \"" + QString::fromStdString(tipo) + "\"");
  e.tipo = t->second;
  e.nome = Q(j, "nome");
  e.r = QRectF(N(j, "x"), N(j, "y"), N(j, "largura"), N(j, "altura"));
  e.texto = Q(j, "texto");
  // An element reads from its band's pipeline unless it names another.
  e.pipeline = Q(j, "pipeline", pipelinePadrao);
  e.campo = Q(j, "campo");
  e.formato = Q(j, "formato");
  e.variavel = Q(j, "variavel");
  e.fonte = QFont(Q(j, "fonte", "Arial"));
  e.fonte.setPointSizeF(N(j, "tamanho", 8));
  e.fonte.setBold(B(j, "negrito"));
  e.fonte.setItalic(B(j, "italico"));
  e.fonte.setUnderline(B(j, "sublinhado"));
  const QString alinhamento = Q(j, "alinhamento", "esquerda");
  e.alinhamento = alinhamento == "direita"  ? Qt::AlignRight
                  : alinhamento == "centro" ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
  // The fraction is cut before the check: 90.4 passes as 90, while 45 is refused.
  e.rotacao = static_cast<int>(N(j, "rotacao"));
  if (e.rotacao != 0 && e.rotacao != 90)
    Falha(m.origem, e.nome + ": rotação " + QString::number(e.rotacao) + " (0 ou 90)");
  e.quebra = B(j, "quebra", e.tipo == TipoElemento::Memo);
  e.rico = B(j, "rico");
  e.logo = B(j, "logo");
  e.total = B(j, "total");
  // The colours are replaced only when the template gives them, which keeps black for the ink and
  // no fill for the background.
  if (j.contains("cor")) e.cor = QColor(Q(j, "cor"));
  if (j.contains("fundo")) e.fundo = QColor(Q(j, "fundo"));
  e.espessura = N(j, "espessura", 0.2);
  if (const QString recurso = Q(j, "recurso"); !recurso.isEmpty()) {
    // Only the program's own pictures: a resource, never a path from outside.
    if (!recurso.startsWith(":/")) Falha(m.origem, e.nome + ": imagem fora dos recursos do programa");
    e.imagem = QImage(recurso);
  }
  if (e.tipo == TipoElemento::Grafico) {
    e.grafico = Q(j, "grafico");
    if (e.grafico != "pizza" && e.grafico != "barras")
      Falha(m.origem, e.nome + ": gráfico \"" + e.grafico + "\" (pizza ou barras)");
    if (j.contains("legenda")) {
      if (!j["legenda"].is_array()) Falha(m.origem, e.nome + ": legenda deve ser uma lista");
      for (const auto& l : j["legenda"]) {
        if (!l.is_object()) Falha(m.origem, e.nome + ": cada item da legenda tem texto e cor");
        // The colour is checked here because the legend is painted with it as it stands, without a
        // fallback.
        const QColor cor(Q(l, "cor"));
        if (Q(l, "texto").isEmpty() || !cor.isValid())
          Falha(m.origem, e.nome + ": cada item da legenda tem texto e cor");
        e.legenda.emplace_back(Q(l, "texto"), cor);
      }
    }
  }
  // A sub-report needs a pipeline with a master, because `LinhasLigadas` picks its rows by the
  // values of the master's current row. Its bands take that pipeline as their default, and its
  // groups may break only on that pipeline's own fields.
  if (e.tipo == TipoElemento::SubRelatorio) {
    auto sub = std::make_shared<SubRelatorio>();
    sub->pipeline = e.pipeline;
    auto p = m.pipelines.find(sub->pipeline);
    if (p == m.pipelines.end() || p->second.mestre.isEmpty())
      Falha(m.origem, e.nome + ": o sub-relatório precisa de um pipeline de detalhe declarado com seu mestre");
    sub->secao = Q(j, "modo", "filho") == "secao";
    sub->manterJunto = B(j, "manterJunto");
    sub->cabecalho = LerBanda(j, m, "cabecalho", sub->pipeline);
    sub->detalhe = LerBanda(j, m, "detalhe", sub->pipeline);
    sub->rodape = LerBanda(j, m, "rodape", sub->pipeline);
    for (const auto& g : j.value("grupos", json::array())) {
      Grupo grupo;
      grupo.nome = Q(g, "nome");
      grupo.campo = Q(g, "campo");
      if (!p->second.campos.contains(grupo.campo))
        Falha(m.origem,
              e.nome + "/" + grupo.nome + ": o campo \"" + grupo.campo + "\" não é do pipeline " + sub->pipeline);
      grupo.novaPagina = B(g, "novaPagina");
      grupo.manterJunto = B(g, "manterJunto");
      grupo.repetirCabecalho = B(g, "repetirCabecalho", true);
      grupo.cabecalho = LerBanda(g, m, "cabecalho", sub->pipeline);
      grupo.rodape = LerBanda(g, m, "rodape", sub->pipeline);
      sub->grupos.push_back(std::move(grupo));
    }
    e.sub = std::move(sub);
  }
  e.eventos = Eventos(j);
  for (const auto& [evento, nome] : e.eventos)
    if (!kEventos.contains(evento)) Falha(m.origem, e.nome + ": evento desconhecido \"" + evento + "\"");
  // An element without a field prints its fixed text and needs no declared pipeline. One with a
  // field must name a field that its pipeline declares.
  if (!e.campo.isEmpty()) {
    auto p = m.pipelines.find(e.pipeline);
    if (p == m.pipelines.end()) Falha(m.origem, e.nome + ": pipeline \"" + e.pipeline + "\" não declarado");
    if (!p->second.campos.contains(e.campo))
      Falha(m.origem, e.nome + ": o campo \"" + e.campo + "\" não é do pipeline " + e.pipeline);
  }
  return e;
}

// A key that is missing or null gives a band with `existe` false. A band without a name of its own
// takes its key, such as "detalhe", which is what its handlers receive as the object's name.
Banda LerBanda(const json& j, const TRelatorioBandas::Modelo& m, const char* chave, const QString& pipelinePadrao) {
  Banda b;
  auto i = j.find(chave);
  if (i == j.end() || i->is_null()) return b;
  b.existe = true;
  b.nome = Q(*i, "nome", chave);
  b.altura = N(*i, "altura");
  b.cresce = B(*i, "cresce");
  b.eventos = Eventos(*i);
  if (auto el = i->find("elementos"); el != i->end())
    for (const auto& e : *el) b.elementos.push_back(LerElemento(e, m, pipelinePadrao));
  return b;
}

// The rich-text subset a memo may carry: bold, italic, underline, colour, line breaks, lists.
bool RicoPermitido(const QString& html) {
  // Each tag is compared whole with the short list below, so one tag outside it, or an attribute
  // on a listed one, refuses the entire text: "<b>" passes and "<b class=x>" doesn't. A refused
  // memo is printed as plain text, with its tags visible.
  static const QRegularExpression tag("<[^>]*>");
  static const QRegularExpression permitida(
      "^(</?(b|i|u|ul|ol|li|p)>|<br\\s*/?>|<font\\s+color\\s*=\\s*\"(#[0-9a-fA-F]{6}|[a-zA-Z]+)\"\\s*>|</font>)$",
      QRegularExpression::CaseInsensitiveOption);
  for (auto it = tag.globalMatch(html); it.hasNext();)
    if (!permitida.match(it.next().captured()).hasMatch()) return false;
  // Catches brackets that don't pair up: "a < b" has one opening and no closing bracket and is
  // refused, while "a > b" has no opening one and passes.
  return !html.contains('<') || html.count('<') == html.count('>');
}

// Text is measured at a fine resolution, independent of the screen.
QPaintDevice& Medida() {
  // Built once, on first use. Only its resolution matters, 1200 dots per inch, or 47244 per metre;
  // nothing is painted on its 8 by 8 pixels.
  static QImage img = [] {
    QImage i(8, 8, QImage::Format_RGB32);
    i.setDotsPerMeterX(static_cast<int>(std::lround(1200 / 0.0254)));
    i.setDotsPerMeterY(static_cast<int>(std::lround(1200 / 0.0254)));
    return i;
  }();
  return img;
}
// About 47.24 pixels per millimetre, used both to turn widths into pixels and to turn heights
// back.
constexpr double kPxPorMmMedida = 1200 / 25.4;

// Answers in millimetres the height of the text wrapped at `largura`, also in millimetres. The
// font is tied to the measuring device so that its points follow that resolution: 8 points become
// about 133 pixels.
double AlturaTexto(const QString& texto, const QFont& fonte, double largura, bool rico) {
  if (rico) {
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&Medida());
    doc.setDefaultFont(QFont(fonte, &Medida()));
    // Qt's default margin would add to the height. `DesenharPagina` removes it as well, so the
    // measured and the drawn text agree.
    doc.setDocumentMargin(0);
    doc.setHtml(texto);
    doc.setTextWidth(largura * kPxPorMmMedida);
    return doc.size().height() / kPxPorMmMedida;
  }
  const QFontMetricsF fm(QFont(fonte, &Medida()), &Medida());
  // The box is made far taller than a text needs, so only the width makes it wrap.
  return fm.boundingRect(QRectF(0, 0, largura * kPxPorMmMedida, 1e7), Qt::TextWordWrap, texto).height() /
         kPxPorMmMedida;
}

}  // namespace

// ---- loading --------------------------------------------------------------------------------

TRelatorioBandas::TRelatorioBandas() : modelo_(std::make_unique<Modelo>()) {}
// Defined here because `Modelo` and `Pagina` are complete types only in this file.
TRelatorioBandas::~TRelatorioBandas() = default;

// Builds a report from the template's text or throws; a half-read template never reaches the
// caller. The order matters: the pipelines come first, since the columns, bands, groups and
// variables that follow are checked against their fields.
std::unique_ptr<TRelatorioBandas> TRelatorioBandas::DeTexto(const QByteArray& texto, const QString& origem) {
  std::unique_ptr<TRelatorioBandas> r(new TRelatorioBandas);
  Modelo& m = *r->modelo_;
  m.origem = origem;
  json j;
  try {
    j = json::parse(texto.toStdString());
  } catch (const std::exception& e) {
    Falha(origem, QString("JSON malformado: ") + e.what());
  }
  if (!j.is_object()) Falha(origem, "o modelo não é um objeto JSON");
  try {
    m.nome = Q(j, "nome");
    if (m.nome.isEmpty()) Falha(origem, "sem \"nome\"");
    m.documento = Q(j, "documento", m.nome);
    if (auto p = j.find("papel"); p != j.end() && p->is_array() && p->size() == 2)
      m.papel = QSizeF((*p)[0].get<double>(), (*p)[1].get<double>());
    else if (Q(j, "papel", "A4") != "A4")
      Falha(origem, "papel \"" + Q(j, "papel") + "\" (A4 ou [largura, altura] em mm)");
    // Landscape swaps the sides only of a sheet that is taller than wide: 210 by 297 becomes 297
    // by 210, while a sheet given as 300 by 200 stays as it is.
    if (Q(j, "orientacao", "retrato") == "paisagem" && m.papel.width() < m.papel.height()) m.papel.transpose();
    if (auto mg = j.find("margens"); mg != j.end() && mg->is_array() && mg->size() == 4)
      m.margens =
          QMarginsF((*mg)[0].get<double>(), (*mg)[1].get<double>(), (*mg)[2].get<double>(), (*mg)[3].get<double>());
    m.pipeline = Q(j, "pipeline");
    m.passes = static_cast<int>(N(j, "passes", 1));
    if (m.passes != 1 && m.passes != 2) Falha(origem, "passes: 1 ou 2");
    if (auto ps = j.find("pipelines"); ps != j.end())
      for (auto& [nome, p] : ps->items()) {
        Pipeline pl;
        for (const auto& c : p.value("campos", json::array()))
          pl.campos << QString::fromStdString(c.get<std::string>());
        pl.mestre = Q(p, "mestre");
        // Each entry pairs a master field, its key, with a detail field, its value.
        if (auto l = p.find("ligacao"); l != p.end())
          for (auto& [campoMestre, campoDetalhe] : l->items())
            pl.ligacao.emplace_back(QString::fromStdString(campoMestre),
                                    QString::fromStdString(campoDetalhe.get<std::string>()));
        m.pipelines[QString::fromStdString(nome)] = pl;
      }
    // Done after all pipelines are read, so a detail may name a master that comes later in the
    // list. Both ends of each link must be declared fields.
    for (const auto& [nome, pl] : m.pipelines) {
      if (pl.mestre.isEmpty()) continue;
      auto mestre = m.pipelines.find(pl.mestre);
      if (mestre == m.pipelines.end()) Falha(origem, nome + ": mestre \"" + pl.mestre + "\" não declarado");
      if (pl.ligacao.empty()) Falha(origem, nome + ": sem campos de ligação ao mestre");
      for (const auto& [cm, cd] : pl.ligacao)
        if (!mestre->second.campos.contains(cm) || !pl.campos.contains(cd))
          Falha(origem, nome + ": ligação " + cm + " = " + cd + " fora dos campos declarados");
    }
    if (!m.pipeline.isEmpty() && !m.pipelines.count(m.pipeline))
      Falha(origem, "pipeline \"" + m.pipeline + "\" não declarado");
    if (auto c = j.find("colunas"); c != j.end()) {
      m.colunas = static_cast<int>(N(*c, "quantidade", 1));
      m.larguraColuna = N(*c, "largura");
      m.novaColunaPor = Q(*c, "novaColunaPor");
      if (!m.novaColunaPor.isEmpty() && !m.pipelines[m.pipeline].campos.contains(m.novaColunaPor))
        Falha(origem, "colunas: o campo \"" + m.novaColunaPor + "\" não é do pipeline " + m.pipeline);
      for (const auto& x : c->value("esquerdas", json::array())) m.esquerdas.push_back(x.get<double>());
      // `Colocar` picks the left edge by the column's number, so there must be exactly one for
      // each column.
      if (m.colunas < 1 || static_cast<int>(m.esquerdas.size()) != m.colunas)
        Falha(origem, "colunas: \"esquerdas\" deve ter uma borda por coluna");
    }
    m.titulo = LerBanda(j, m, "titulo", m.pipeline);
    m.cabecalho = LerBanda(j, m, "cabecalho", m.pipeline);
    m.cabecalhoColunas = LerBanda(j, m, "cabecalhoColunas", m.pipeline);
    m.detalhe = LerBanda(j, m, "detalhe", m.pipeline);
    m.sumario = LerBanda(j, m, "sumario", m.pipeline);
    m.rodape = LerBanda(j, m, "rodape", m.pipeline);
    for (const auto& g : j.value("grupos", json::array())) {
      Grupo grupo;
      grupo.nome = Q(g, "nome");
      grupo.campo = Q(g, "campo");
      // A main group breaks on a field of the main pipeline, the one whose rows `Executar` walks.
      if (!m.pipelines.count(m.pipeline) || !m.pipelines[m.pipeline].campos.contains(grupo.campo))
        Falha(origem, grupo.nome + ": o campo \"" + grupo.campo + "\" não é do pipeline " + m.pipeline);
      grupo.novaPagina = B(g, "novaPagina");
      grupo.manterJunto = B(g, "manterJunto");
      grupo.reiniciarPagina = B(g, "reiniciarPagina");
      grupo.repetirCabecalho = B(g, "repetirCabecalho", true);
      grupo.cabecalho = LerBanda(g, m, "cabecalho", m.pipeline);
      grupo.rodape = LerBanda(g, m, "rodape", m.pipeline);
      m.grupos.push_back(std::move(grupo));
    }
    for (const auto& v : j.value("variaveis", json::array())) {
      DefVariavel var{Q(v, "nome"), Q(v, "tipo", "soma"), Q(v, "campo"), Q(v, "reinicio", "nunca")};
      if (var.tipo != "soma" && var.tipo != "contagem")
        Falha(origem, var.nome + ": tipo de variável \"" + var.tipo + "\"");
      // A sum is fed once per main row by `Acumular`, so its field must belong to the main
      // pipeline. A count needs no field.
      if (var.tipo == "soma" && !m.pipelines[m.pipeline].campos.contains(var.campo))
        Falha(origem, var.nome + ": o campo \"" + var.campo + "\" não é do pipeline " + m.pipeline);
      m.variaveis.push_back(var);
      r->variaveis_[var.nome] = 0;
    }
    m.eventos = Eventos(j);
  } catch (const nlohmann::json::exception& e) {
    // Type errors thrown by the JSON library are turned into the same exception as the other
    // template mistakes, so callers handle one kind of failure.
    Falha(origem, QString("valor de tipo errado: ") + e.what());
  }
  return r;
}

std::unique_ptr<TRelatorioBandas> TRelatorioBandas::DeArquivo(const std::filesystem::path& arquivo) {
  QFile f(QString::fromStdString(arquivo.string()));
  if (!f.open(QIODevice::ReadOnly)) Falha(f.fileName(), "não foi possível ler o arquivo");
  return DeTexto(f.readAll(), f.fileName());
}

// The window's name is the folder and the report's name the file, so "A" and "B" open
// ":/modelos/A/B.json". Error messages carry the short form "A/B".
std::unique_ptr<TRelatorioBandas> TRelatorioBandas::DoRecurso(const QString& janela, const QString& nome) {
  QFile f(":/modelos/" + janela + "/" + nome + ".json");
  if (!f.open(QIODevice::ReadOnly)) Falha(janela + "/" + nome, "não existe entre os modelos do programa");
  return DeTexto(f.readAll(), janela + "/" + nome);
}

std::vector<std::pair<QString, QString>> ModelosCompilados() {
  std::vector<std::pair<QString, QString>> r;
  for (QDirIterator it(":/modelos", {"*.json"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QFileInfo i(it.next());
    // Each pair can be passed back to `DoRecurso`: the folder that holds the file, then the file's
    // name without its last extension.
    r.emplace_back(i.dir().dirName(), i.completeBaseName());
  }
  std::sort(r.begin(), r.end());
  return r;
}

QString TRelatorioBandas::NomeModelo() const { return modelo_->nome; }

std::vector<QString> TRelatorioBandas::Manipuladores() const {
  std::vector<QString> r;
  // A recursive function, since a band's elements may hold sub-reports with bands of their own.
  // The names are gathered from the report, its bands, groups and elements, then sorted and freed
  // of repeats. `Chamar` throws for a name without a handler, so this is the list a screen has to
  // cover.
  std::function<void(const Banda&)> banda = [&](const Banda& b) {
    for (const auto& [ev, nome] : b.eventos) r.push_back(nome);
    for (const auto& e : b.elementos) {
      for (const auto& [ev, nome] : e.eventos) r.push_back(nome);
      if (e.sub) {
        for (const Banda* sb : {&e.sub->cabecalho, &e.sub->detalhe, &e.sub->rodape}) banda(*sb);
        for (const auto& g : e.sub->grupos) {
          banda(g.cabecalho);
          banda(g.rodape);
        }
      }
    }
  };
  const Modelo& m = *modelo_;
  for (const Banda* b : {&m.titulo, &m.cabecalho, &m.cabecalhoColunas, &m.detalhe, &m.sumario, &m.rodape}) banda(*b);
  for (const auto& g : m.grupos) {
    banda(g.cabecalho);
    banda(g.rodape);
  }
  for (const auto& [ev, nome] : m.eventos) r.push_back(nome);
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

// Only the table's address is kept, so the table must outlive the report or be replaced by another
// binding. Its fields are checked now, so a missing one is reported here and not in the middle of
// a page.
void TRelatorioBandas::VincularPipeline(const QString& pipeline, tabelas::Tabela& tabela) {
  auto p = modelo_->pipelines.find(pipeline);
  if (p == modelo_->pipelines.end()) Falha(modelo_->origem, "pipeline \"" + pipeline + "\" não declarado");
  for (const auto& c : p->second.campos)
    if (tabela.IndiceCampo(c.toStdString()) < 0)
      Falha(modelo_->origem, "o campo \"" + c + "\" do pipeline " + pipeline + " falta na tabela");
  pipelines_[pipeline] = &tabela;
  // Pages made from the former table no longer count.
  gerado_ = false;
}

void TRelatorioBandas::Registrar(const QString& nome, TManipulador manipulador) {
  manipuladores_[nome] = std::move(manipulador);
  gerado_ = false;
}

void TRelatorioBandas::DefinirLogo(const QByteArray& bytes) {
  // Empty or undecodable bytes give a null picture, and a logo element then falls back to the
  // template's own.
  logo_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
  gerado_ = false;
}

// An unknown name answers 0 instead of failing.
double TRelatorioBandas::Variavel(const QString& nome) const {
  auto i = variaveis_.find(nome);
  return i == variaveis_.end() ? 0 : i->second;
}

// Meant for handlers during the lay-out. `Executar` sets the variables to zero before it starts,
// so a value set before generating doesn't survive; the report's BeforePrint is the place for a
// starting value. The finished pages aren't marked stale.
void TRelatorioBandas::DefinirVariavel(const QString& nome, double valor) { variaveis_[nome] = valor; }

// Answers an empty text when the pipeline isn't bound, the table is past its end or the field
// doesn't exist, so the grouping code can compare keys without checks of its own.
QString TRelatorioBandas::Campo(const QString& pipeline, const QString& campo) const {
  auto p = pipelines_.find(pipeline);
  if (p == pipelines_.end() || p->second->Eof() || p->second->IndiceCampo(campo.toStdString()) < 0) return {};
  return QString::fromStdString(p->second->ValorCampo(campo.toStdString()).ComoTexto());
}

QString TRelatorioBandas::NomeDocumento() const { return modelo_->documento; }
void TRelatorioBandas::DefinirNomeDocumento(const QString& nome) { modelo_->documento = nome; }

QPageLayout TRelatorioBandas::Layout() const {
  const QSizeF& p = modelo_->papel;
  const bool paisagem = p.width() > p.height();
  // Qt expects the sheet upright and the orientation apart: 297 by 210 goes in as 210 by 297 with
  // landscape. The exact match keeps a custom size from being replaced by a similar standard one.
  const QPageSize tamanho(paisagem ? p.transposed() : p, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return QPageLayout(tamanho, paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, modelo_->margens,
                     QPageLayout::Millimeter);
}

// ---- laying out ------------------------------------------------------------------------------

class TRelatorioBandas::Paginador {
public:
  Paginador(TRelatorioBandas& r) : r_(r), m_(*r.modelo_) {
    // The time is taken once per lay-out, so its pages show the same date and hour.
    impressao_ = plataforma::DeUnixMs(QDateTime::currentMSecsSinceEpoch());
    impressao_ = plataforma::UTCParaLocal(impressao_);
    // The lowest point a band may reach. With A4, a 6.35 mm margin and a 10 mm footer it is 297 -
    // 6.35 - 10 = 280.65 mm.
    fundo_ = m_.papel.height() - m_.margens.bottom() - (m_.rodape.existe ? m_.rodape.altura : 0);
  }

  // Lays out the whole report. For each row it closes the groups that ended, opens those that
  // begin, adds the row to the variables and prints the detail.
  void Executar() {
    tabelas::Tabela* t = nullptr;
    if (!m_.pipeline.isEmpty()) {
      auto p = r_.pipelines_.find(m_.pipeline);
      if (p == r_.pipelines_.end()) Falha(m_.origem, "o pipeline " + m_.pipeline + " não foi ligado a uma tabela");
      t = p->second;
    }
    // On a second pass the variables still hold the first one's totals, so they start again from
    // zero.
    for (auto& [nome, v] : r_.variaveis_) v = 0;
    // Each lay-out starts with the report's BeforePrint (a screen loads its logo, resets its counters).
    if (auto h = m_.eventos.find("BeforePrint"); h != m_.eventos.end()) {
      TEvento e = Evento(m_.nome, "BeforePrint");
      Chamar(h->second, e);
    }
    // The row numbers are listed first because the walk isn't straight: it goes back a row to
    // print footers and runs ahead to measure a group. An inactive table leaves the list empty.
    std::vector<int> linhas;
    if (t && t->Ativa())
      for (t->Primeiro(); !t->Eof(); t->Proximo()) linhas.push_back(t->NumeroRegistro());
    NovaPagina();
    if (!t) {
      Colocar(m_.detalhe, true);  // a template with no pipeline prints its detail once
    } else {
      std::vector<QString> chaves(m_.grupos.size());
      QString coluna;
      for (size_t n = 0; n < linhas.size(); ++n) {
        t->IrParaRegistro(linhas[n]);
        if (!m_.novaColunaPor.isEmpty()) {
          const QString k = r_.Campo(m_.pipeline, m_.novaColunaPor);
          // The first row is already at a fresh column and must not skip it.
          if (n > 0 && k != coluna) ProximaColuna();
          coluna = k;
        }
        // `nivel` becomes the outermost group whose key changed, and the groups inside it restart
        // too, even when their own keys are equal. With groups region and city, going from (A, X)
        // to (B, X) gives 0: both close and both open again. From (A, X) to (A, Y) gives 1, and
        // only the city does. With no change it stays at the number of groups, and nothing opens.
        size_t nivel = m_.grupos.size();
        for (size_t g = 0; g < m_.grupos.size(); ++g) {
          const QString k = r_.Campo(m_.pipeline, m_.grupos[g].campo);
          if ((n == 0 || k != chaves[g]) && nivel == m_.grupos.size()) nivel = g;
          chaves[g] = k;
        }
        if (n > 0 && nivel < m_.grupos.size()) {
          // A footer prints with its group's last row current: its texts and handlers read the
          // group they close, not the next one's first row.
          t->IrParaRegistro(linhas[n - 1]);
          // Footers print from the innermost group outwards. The decrement inside the test lets
          // the unsigned index stop at zero without wrapping.
          for (size_t g = m_.grupos.size(); g-- > nivel;) FecharGrupo(g);
          t->IrParaRegistro(linhas[n]);
        }
        for (size_t g = nivel; g < m_.grupos.size(); ++g) AbrirGrupo(g, *t, linhas, n);
        // Comes after the groups open, which resets their variables, and before the detail, so a
        // running total printed on a row already includes that row.
        Acumular();
        Colocar(m_.detalhe, true);
      }
      // Closes the groups still open after the last row; without rows none is open.
      for (size_t g = abertos_; g-- > 0;) FecharGrupo(g);
    }
    if (m_.sumario.existe) Colocar(m_.sumario, false);
    // `NovaPagina` closes the page before it; the last page has no successor and is closed here.
    FecharPagina();
  }

  int totalPaginas = 0;  // known on a second pass

private:
  void ProximaColuna() {
    if (coluna_ + 1 < m_.colunas) {
      ++coluna_;
      // The next column starts under the headers of the same page, not at the top margin.
      y_ = topoColunas_;
    } else {
      NovaPagina();
    }
  }

  // Closes the current page and starts another with its headers. The footer comes first, while the
  // old page number and the per-page totals are still in place.
  void NovaPagina() {
    if (!r_.paginas_.empty()) FecharPagina();
    r_.paginas_.emplace_back();
    numero_ = reiniciar_ ? 1 : numero_ + 1;
    reiniciar_ = false;
    for (const auto& v : m_.variaveis)
      if (v.reinicio == "pagina") r_.variaveis_[v.nome] = 0;
    if (auto h = m_.eventos.find("StartPage"); h != m_.eventos.end()) {
      TEvento e = Evento("", "StartPage");
      e.Pagina = numero_;
      Chamar(h->second, e);
    }
    y_ = m_.margens.top();
    coluna_ = 0;
    if (m_.cabecalho.existe) Colocar(m_.cabecalho, false);
    // The title prints on the first page only, under the page header.
    if (r_.paginas_.size() == 1 && m_.titulo.existe) Colocar(m_.titulo, false);
    if (m_.cabecalhoColunas.existe) Colocar(m_.cabecalhoColunas, false);
    // Only groups already open have their headers repeated. `AbrirGrupo` keeps `abertos_` low
    // until its own header is placed, or a page made for that header would print it twice.
    for (size_t g = 0; g < abertos_; ++g)
      if (m_.grupos[g].repetirCabecalho && m_.grupos[g].cabecalho.existe) Colocar(m_.grupos[g].cabecalho, false);
    // The open groups of the sub-report being printed, under the main ones (its current row is
    // the one about to print, of the same groups).
    if (sub_)
      for (size_t g = 0; g < subAbertos_; ++g)
        if (sub_->grupos[g].repetirCabecalho && sub_->grupos[g].cabecalho.existe)
          Colocar(sub_->grupos[g].cabecalho, false);
    // Where the rows begin: the top of each further column on this page, and the measure of what a
    // fresh page can hold.
    topoColunas_ = y_;
    // The headers just placed don't count as content, so a group asking for a new page here
    // doesn't leave a blank one behind.
    vazia_ = true;
  }

  void FecharPagina() {
    if (m_.rodape.existe) {
      // The footer is emitted directly at its fixed place. `Colocar` would find no room below
      // `fundo_` and start a new page, which would again close this one.
      y_ = fundo_;
      Emitir(m_.rodape, Altura(m_.rodape), m_.margens.left());
    }
  }

  void AbrirGrupo(size_t g, tabelas::Tabela& t, const std::vector<int>& linhas, size_t n) {
    const Grupo& grupo = m_.grupos[g];
    // Runs after the previous group's footer has printed its total and before the new group's
    // first row is added.
    for (const auto& v : m_.variaveis)
      if (v.reinicio == grupo.nome) r_.variaveis_[v.nome] = 0;
    abertos_ = g;  // the headers of this group and inner ones are not repeated by a new page it makes
    // Set before any page is made, so that a new page takes the number 1 itself. If none is made,
    // the flag is still up below and the current page is renumbered.
    if (grupo.reiniciarPagina) reiniciar_ = true;
    if (grupo.novaPagina && !vazia_) {
      NovaPagina();
    } else if (grupo.manterJunto && !vazia_) {
      // The whole group, measured: when it does not fit in what is left but fits a fresh page.
      double altura = Altura(grupo.cabecalho) + Altura(grupo.rodape);
      const QString chave = r_.Campo(m_.pipeline, grupo.campo);
      for (size_t k = n; k < linhas.size(); ++k) {
        t.IrParaRegistro(linhas[k]);
        if (r_.Campo(m_.pipeline, grupo.campo) != chave) break;
        altura += Altura(m_.detalhe);
      }
      // The measuring moved the table ahead; the header must print with the group's first row
      // current.
      t.IrParaRegistro(linhas[n]);
      // With rows between 30 and 280 mm, a fresh page holds 250. A group of 100 starting at 200
      // moves to the next page. One of 260 fits nowhere whole, so it starts where it is and breaks
      // later.
      if (y_ + altura > fundo_ && altura <= fundo_ - topoColunas_) NovaPagina();
    }
    if (reiniciar_) {
      numero_ = 1;  // the group starts this page: it is its page 1
      reiniciar_ = false;
    }
    if (grupo.cabecalho.existe) Colocar(grupo.cabecalho, false);
    abertos_ = g + 1;
  }

  // The group counts as open until its footer is placed, so if the footer itself needs a new page,
  // the group's header is repeated above it.
  void FecharGrupo(size_t g) {
    if (m_.grupos[g].rodape.existe) Colocar(m_.grupos[g].rodape, false);
    abertos_ = g;
  }

  // Runs once per main row. A sum reads the field as text, and a value that isn't a number adds 0.
  void Acumular() {
    for (const auto& v : m_.variaveis) {
      if (v.tipo == "contagem")
        r_.variaveis_[v.nome] += 1;
      else
        r_.variaveis_[v.nome] += QString(r_.Campo(m_.pipeline, v.campo)).toDouble();
    }
  }

  // A band's height: its own, or as far down as its growing texts reach.
  double Altura(const Banda& b) {
    // A growing band is as tall as its lowest wrapped text: with 5 mm of its own and a memo at 1
    // mm needing 12, it measures 13. The text comes from `TextoElemento`, so a GetText handler
    // runs while measuring and again when printing, and shouldn't count its calls.
    if (!b.existe) return 0;
    double h = b.altura;
    if (!b.cresce) return h;
    for (const auto& e : b.elementos)
      if (e.tipo == TipoElemento::Memo || (e.tipo == TipoElemento::Texto && e.quebra)) {
        const QString t = TextoElemento(e, nullptr);
        const bool rico = e.rico && RicoPermitido(t);
        h = std::max(h, e.r.y() + AlturaTexto(t, e.fonte, e.r.width(), rico));
      }
    return h;
  }

  void Colocar(const Banda& b, bool detalhe) {
    // Places a band at the current height, first making a page or column if it doesn't fit. A
    // handler that hides the band ends everything here: it takes no room, prints no sub-report and
    // fires no AfterPrint.
    for (const char* evento : {"BeforeGenerate", "BeforePrint"})
      if (auto h = b.eventos.find(evento); h != b.eventos.end()) {
        TEvento antes = Evento(b.nome, evento);
        antes.Pagina = numero_;
        Chamar(h->second, antes);
        if (!antes.Visivel) return;
      }
    const double h = Altura(b);
    const bool colunas = detalhe && m_.colunas > 1;
    // The small tolerance keeps rounding in the added heights from pushing out a band that fits
    // exactly. A band moves whole and is tested once, so one taller than a page is still printed
    // on the new one.
    if (y_ + h > fundo_ + 1e-6) {
      if (colunas)
        ProximaColuna();
      else
        NovaPagina();
    }
    // Only details follow the columns; headers, footers and sub-report bands start at the left
    // margin.
    Emitir(b, h, colunas ? m_.esquerdas[static_cast<size_t>(coluna_)] : m_.margens.left());
    y_ += h;
    // A group's header alone keeps the page fresh: an inner group starting on it makes no page.
    if (detalhe || &b == &m_.sumario || EhRodapeGrupo(b)) vazia_ = false;
    // The sub-reports start after `y_` has moved past the band, so they print beneath it, while
    // the master's row is still current. AfterPrint waits for them.
    for (const auto& e : b.elementos)
      if (e.sub) ImprimirSub(*e.sub);
    if (auto ev = b.eventos.find("AfterPrint"); ev != b.eventos.end()) {
      TEvento depois = Evento(b.nome, "AfterPrint");
      Chamar(ev->second, depois);
    }
  }

  // The rows of a detail pipeline that belong to its master's current row, in the table's order.
  // The detail is read once and its rows grouped by their linking values: walking the whole detail
  // for every master row made a master of hundreds of rows over thousands of details quadratic.
  // The grouping is made again when the detail's rows, filter or order have changed since.
  std::vector<int> LinhasLigadas(const QString& pipeline) {
    const Pipeline& pl = m_.pipelines.at(pipeline);
    auto t = r_.pipelines_.find(pipeline);
    if (t == r_.pipelines_.end()) Falha(m_.origem, "o pipeline " + pipeline + " não foi ligado a uma tabela");
    tabelas::Tabela& d = *t->second;
    if (!d.Ativa()) return {};
    std::vector<QString> chave;
    // The wanted key comes from the master's current row, so the master must stand on the right
    // row when this is called.
    for (const auto& [cm, cd] : pl.ligacao) chave.push_back(r_.Campo(pl.mestre, cm));
    Ligacao& l = ligacoes_[pipeline];
    if (!l.Valida(d)) {
      l = Ligacao{};
      l.versao = d.Versao();
      l.quantidade = d.QuantidadeRegistros();
      l.filtro = d.Filtrado() ? d.Filtro() : std::string();
      l.indice = d.Indice();
      l.ordem = d.Ordenacao().size();
      std::vector<int> campos;
      for (const auto& lig : pl.ligacao) campos.push_back(d.IndiceCampo(lig.second.toStdString()));
      // Rows are numbered from 1. Keys are compared as text, so master and detail fields may
      // differ in type, but "7" and "07" don't link.
      for (int n = 1; n <= l.quantidade; ++n) {
        std::vector<QString> k;
        k.reserve(campos.size());
        for (int c : campos) k.push_back(c < 0 ? QString() : QString::fromStdString(d.ValorNaLinha(n, c).ComoTexto()));
        l.linhas[k].push_back(n);
      }
    }
    auto achada = l.linhas.find(chave);
    // A master without details gets an empty list, and its sub-report prints just its header and
    // footer.
    return achada == l.linhas.end() ? std::vector<int>{} : achada->second;
  }

  // The detail's rows grouped by key, with the state of the table when they were read. The count
  // of -1 marks a grouping not made yet.
  struct Ligacao {
    uint64_t versao = 0;
    int quantidade = -1;
    std::string filtro, indice;
    size_t ordem = 0;
    std::map<std::vector<QString>, std::vector<int>> linhas;
    // Any difference makes the grouping stale, since the stored row numbers would then point to
    // other rows. The filter's text counts only while the filter is on; of the ordering, the index
    // and the number of sort fields are compared.
    bool Valida(const tabelas::Tabela& d) const {
      return quantidade >= 0 && versao == d.Versao() && quantidade == d.QuantidadeRegistros() &&
             filtro == (d.Filtrado() ? d.Filtro() : std::string()) && indice == d.Indice() &&
             ordem == d.Ordenacao().size();
    }
  };
  // Belongs to one lay-out: a second pass groups the details again.
  std::map<QString, Ligacao> ligacoes_;

  void ImprimirSub(const SubRelatorio& s) {
    // Called first because it fails with a clear message when the pipeline isn't bound; the `at`
    // that follows can then count on finding it.
    const auto linhas = LinhasLigadas(s.pipeline);
    tabelas::Tabela& d = *r_.pipelines_.at(s.pipeline);
    if (s.secao && !vazia_) {
      NovaPagina();
    } else if (s.manterJunto) {
      // With no fixed keys and from level 0, the measure covers all the linked rows and the bands
      // of their groups.
      const double altura = Altura(s.cabecalho) + Altura(s.rodape) + AlturaLinhasSub(s, d, linhas, 0, 0, 0);
      if (y_ + altura > fundo_ && altura <= fundo_ - topoColunas_) NovaPagina();
    }
    if (s.cabecalho.existe) Colocar(s.cabecalho, false);
    // The outer sub-report is put aside, since a sub-report's band can hold another one. From here
    // `NovaPagina` repeats the headers of this one's open groups, which must start at none.
    const SubRelatorio* externo = sub_;
    const size_t externosAbertos = subAbertos_;
    sub_ = &s;
    subAbertos_ = 0;
    std::vector<QString> chaves(s.grupos.size());
    for (size_t n = 0; n < linhas.size(); ++n) {
      d.IrParaRegistro(linhas[n]);
      size_t nivel = s.grupos.size();
      // The same search for the outermost changed key as in `Executar`, on the sub-report's own
      // rows.
      for (size_t g = 0; g < s.grupos.size(); ++g) {
        const QString k = r_.Campo(s.pipeline, s.grupos[g].campo);
        if ((n == 0 || k != chaves[g]) && nivel == s.grupos.size()) nivel = g;
        chaves[g] = k;
      }
      if (n > 0 && nivel < subAbertos_) {
        // A footer closes on the last row of its group.
        d.IrParaRegistro(linhas[n - 1]);
        for (size_t g = subAbertos_; g-- > nivel;) FecharGrupoSub(s, g);
        d.IrParaRegistro(linhas[n]);
      }
      for (size_t g = nivel; g < s.grupos.size(); ++g) AbrirGrupoSub(s, g, d, linhas, n);
      // Printed as a non-detail, so it starts at the left margin and overflows to a new page, not
      // to the next column. `Colocar` therefore doesn't mark the page as used, and the next line
      // has to.
      Colocar(s.detalhe, false);
      vazia_ = false;
    }
    for (size_t g = subAbertos_; g-- > 0;) FecharGrupoSub(s, g);
    // Restored before the footer, so a page made by the footer repeats no group of a sub-report
    // whose rows are done.
    sub_ = externo;
    subAbertos_ = externosAbertos;
    if (s.rodape.existe) Colocar(s.rodape, false);
  }

  void AbrirGrupoSub(const SubRelatorio& s, size_t g, tabelas::Tabela& d, const std::vector<int>& linhas, size_t n) {
    const Grupo& grupo = s.grupos[g];
    subAbertos_ = g;  // a new page made here repeats only the outer groups' headers
    if (grupo.novaPagina && !vazia_) {
      NovaPagina();
    } else if (grupo.manterJunto && !vazia_) {
      // Moved when it does not fit in what is left but fits a fresh page.
      const double altura = AlturaLinhasSub(s, d, linhas, n, g + 1, g);
      if (y_ + altura > fundo_ && altura <= fundo_ - topoColunas_) NovaPagina();
    }
    if (grupo.cabecalho.existe) Colocar(grupo.cabecalho, false);
    // Counted as open only once its header is placed, so a page made for that header doesn't print
    // it twice.
    subAbertos_ = g + 1;
  }

  // The height of a sub-report's rows from the n-th while the keys of its first `fixos` groups stay
  // those of that row, with the bands of every group from level `desde` opening on the first row
  // and of the inner groups opening on the later ones. The current row is left at the n-th.
  double AlturaLinhasSub(const SubRelatorio& s, tabelas::Tabela& d, const std::vector<int>& linhas, size_t n,
                         size_t fixos, size_t desde) {
    auto chavesLinha = [&] {
      std::vector<QString> k;
      for (const auto& grupo : s.grupos) k.push_back(r_.Campo(s.pipeline, grupo.campo));
      return k;
    };
    double altura = 0;
    std::vector<QString> primeira, anterior;
    // Take groups day and shift, `fixos` 1, `desde` 0 and rows (1, M), (1, M), (1, T), (2, M). The
    // first row adds the bands of both groups, the second none, the third the shift's, and the
    // fourth ends the count because the day changed. Each row counted also adds its detail.
    for (size_t k = n; k < linhas.size(); ++k) {
      d.IrParaRegistro(linhas[k]);
      std::vector<QString> atual = chavesLinha();
      size_t nivel = desde;
      if (k == n) {
        primeira = atual;
      } else {
        // With `fixos` 0 the compared range is empty and always equal, so the walk runs to the
        // last row.
        if (!std::equal(atual.begin(), atual.begin() + static_cast<std::ptrdiff_t>(fixos), primeira.begin())) break;
        nivel = s.grupos.size();
        for (size_t h = fixos; h < s.grupos.size(); ++h)
          if (atual[h] != anterior[h]) {
            nivel = h;
            break;
          }
      }
      for (size_t h = nivel; h < s.grupos.size(); ++h)
        altura += Altura(s.grupos[h].cabecalho) + Altura(s.grupos[h].rodape);
      altura += Altura(s.detalhe);
      anterior = std::move(atual);
    }
    // An empty list has no row to go back to.
    if (n < linhas.size()) d.IrParaRegistro(linhas[n]);
    return altura;
  }

  void FecharGrupoSub(const SubRelatorio& s, size_t g) {
    if (s.grupos[g].rodape.existe) {
      Colocar(s.grupos[g].rodape, false);
      // `Colocar` recognises only the report's own group footers as content, so a sub-report's
      // footer marks the page here.
      vazia_ = false;
    }
    subAbertos_ = g;
  }

  // Compares addresses, not contents: `Colocar` must receive the template's own band and never a
  // copy.
  bool EhRodapeGrupo(const Banda& b) const {
    for (const auto& g : m_.grupos)
      if (&g.rodape == &b) return true;
    return false;
  }

  // Gives the element's text after its GetText handler, which receives the text and may replace
  // it. Measuring passes no event; `Emitir` passes the one its Print handlers will see. Kinds
  // without text start from an empty one.
  QString TextoElemento(const Elemento& e, TEvento* ev) {
    QString t;
    switch (e.tipo) {
      case TipoElemento::Rotulo: t = e.texto; break;
      case TipoElemento::Memo:
      case TipoElemento::Texto: t = e.campo.isEmpty() ? e.texto : TextoCampo(e); break;
      case TipoElemento::Variavel:
        t = QString::fromStdString(plataforma::FormatFloat(e.formato.toStdString(), r_.Variavel(e.variavel)));
        break;
      case TipoElemento::DataHora:
        t = QString::fromStdString(
            plataforma::FormatDateTime(e.formato.isEmpty() ? "c" : e.formato.toStdString(), impressao_));
        break;
      case TipoElemento::Pagina:
        // The total counts the pages laid out and is 0 on the first pass. The page number may
        // start again at 1 with a group, so the two need not belong to the same count.
        t = e.texto + QString::fromStdString(plataforma::FormatFloat(
                          e.formato.isEmpty() ? "0" : e.formato.toStdString(), e.total ? totalPaginas : numero_));
        break;
      default: break;
    }
    if (auto h = e.eventos.find("GetText"); h != e.eventos.end()) {
      TEvento g = Evento(e.nome, "GetText");
      g.Texto = t;
      g.Pagina = numero_;
      Chamar(h->second, g);
      t = g.Texto;
    }
    if (ev) ev->Texto = t;
    return t;
  }

  QString TextoCampo(const Elemento& e) {
    if (e.tipo == TipoElemento::SubRelatorio) return {};
    auto p = r_.pipelines_.find(e.pipeline);
    if (p == r_.pipelines_.end()) Falha(m_.origem, "o pipeline " + e.pipeline + " não foi ligado a uma tabela");
    tabelas::Tabela& t = *p->second;
    // At both ends at once means that the table has no rows.
    if (t.Eof() && t.Bof()) return {};
    const int i = t.IndiceCampo(e.campo.toStdString());
    const tabelas::Valor& v = t.ValorCampo(i);
    if (v.Nulo()) return {};
    const auto tipo = t.Campos()[static_cast<size_t>(i)].Tipo;
    const std::string formato = e.formato.toStdString();
    // Dates and decimals go through the formatter even without a format. An integer does so only
    // when the template gives one, so a plain code prints untouched.
    if (tipo == tabelas::TipoCampo::DataHora)
      return QString::fromStdString(plataforma::FormatDateTime(formato.empty() ? "c" : formato, v.ComoDecimal()));
    if (tipo == tabelas::TipoCampo::Decimal || (tipo == tabelas::TipoCampo::Inteiro && !formato.empty()))
      return QString::fromStdString(plataforma::FormatFloat(formato, v.ComoDecimal()));
    return QString::fromStdString(v.ComoTexto());
  }

  // Turns a band's elements into items on the last page, in the order of the template, which is
  // also the order they are painted in.
  void Emitir(const Banda& b, double altura, double esquerda) {
    auto& itens = r_.paginas_.back().itens;
    for (const auto& e : b.elementos) {
      TEvento ev = Evento(e.nome, "Print");
      ev.Retangulo = e.r;
      // For a region the handler sees and changes the background; for the other kinds, the ink.
      ev.Cor = e.tipo == TipoElemento::Regiao ? e.fundo : e.cor;
      ev.Pagina = numero_;
      const QString texto = TextoElemento(e, &ev);
      // Both events share one record, so Print receives what BeforePrint changed. Visibility is
      // tested after the two.
      for (const char* nome : {"BeforePrint", "Print"})
        if (auto h = e.eventos.find(nome); h != e.eventos.end()) {
          ev.Nome = nome;
          Chamar(h->second, ev);
        }
      if (!ev.Visivel) continue;
      QRectF r = ev.Retangulo.translated(esquerda, y_);
      // The box is stretched to the band's foot: in a band of 20 mm, a memo at 2 mm is at least 18
      // mm high.
      if (e.tipo == TipoElemento::Memo || (b.cresce && e.quebra))
        r.setHeight(std::max(r.height(), altura - ev.Retangulo.y()));
      Item it = Forma(TipoItem::Texto, r, ev.Cor);
      it.texto = ev.Texto;
      it.fonte = e.fonte;
      it.alinhamento = e.alinhamento | Qt::AlignVCenter;
      it.rotacao = e.rotacao;
      it.quebra = e.quebra;
      switch (e.tipo) {
        case TipoElemento::Regiao:
          r.setHeight(std::max(r.height(), altura - ev.Retangulo.y()));
          if (ev.Cor.isValid()) itens.push_back(Forma(TipoItem::Preenchimento, r, ev.Cor));
          // Black is the value left when the template names no colour, so a region gets an outline
          // only when it has another one.
          if (e.espessura > 0 && e.cor != Qt::black) itens.push_back(Forma(TipoItem::Moldura, r, e.cor, e.espessura));
          break;
        case TipoElemento::Linha: itens.push_back(Forma(TipoItem::Linha, r, e.cor, e.espessura)); break;
        case TipoElemento::Moldura:
          if (e.fundo.isValid()) itens.push_back(Forma(TipoItem::Preenchimento, r, e.fundo));
          itens.push_back(Forma(TipoItem::Moldura, r, e.cor, e.espessura));
          break;
        case TipoElemento::Imagem: {
          Item img = Forma(TipoItem::Imagem, r, {});
          if (e.logo && !r_.logo_.isNull()) {
            // The logo: 12.435 mm high, its width in proportion, centred on the paper.
            const double h = 12.435;
            // A logo of 400 by 100 pixels is 49.74 mm wide, and on A4 starts at 105 - 24.87, cut
            // to 80 mm. The element's own x and width don't count. The lower bound on the height
            // avoids dividing by zero.
            const double w = h * r_.logo_.width() / std::max(1, r_.logo_.height());
            img.r = QRectF(std::trunc(m_.papel.width() / 2 - w / 2), r.y(), w, h);
            img.imagem = r_.logo_;
          } else {
            // The template's picture, or the row's one its handler set (read by the screen).
            img.imagem = ev.Imagem.isNull() ? e.imagem : ev.Imagem;
          }
          // Without a picture nothing is stored, so the page has no empty image.
          if (!img.imagem.isNull()) itens.push_back(img);
          break;
        }
        case TipoElemento::SubRelatorio: break;  // printed under the band (ImprimirSub)
        case TipoElemento::Grafico:
          it.tipo = TipoItem::Grafico;
          it.grafico = e.grafico;
          // A chart's points come from its print handlers; the template gives only its kind and
          // legend.
          it.pontos = std::move(ev.Pontos);
          it.legenda = e.legenda;
          it.texto.clear();
          itens.push_back(it);
          break;
        case TipoElemento::Memo:
          it.alinhamento = e.alinhamento | Qt::AlignTop;
          it.quebra = true;
          if (e.rico && RicoPermitido(texto)) {
            it.tipo = TipoItem::Rico;
          }
          itens.push_back(it);
          break;
        default:
          // Wrapped text starts at the top of its box; a single line stays centred in its height.
          if (it.quebra) it.alinhamento = e.alinhamento | Qt::AlignTop;
          itens.push_back(it);
          break;
      }
    }
  }

  // A handler that is missing or empty stops the report instead of being skipped, which would
  // print wrong figures unnoticed. Handlers get the report itself, so they can read fields and set
  // variables.
  void Chamar(const QString& nome, TEvento& e) {
    auto h = r_.manipuladores_.find(nome);
    if (h == r_.manipuladores_.end() || !h->second)
      Falha(m_.origem, "o manipulador " + nome + " não foi registrado pela janela");
    e.Relatorio = &r_;
    h->second(e);
  }

  TRelatorioBandas& r_;
  Modelo& m_;
  TDateTime impressao_ = 0;
  // In millimetres from the paper's top: the next free height, the limit for bands and the start
  // of the rows.
  double y_ = 0, fundo_ = 0, topoColunas_ = 0;
  // The number printed on the page, which a group may restart, so it isn't always the position in
  // `paginas_`.
  int numero_ = 0, coluna_ = 0;
  // How many main groups are open, counted from the outermost.
  size_t abertos_ = 0;
  const SubRelatorio* sub_ = nullptr;  // the sub-report printing its rows, and how many of its groups are open
  size_t subAbertos_ = 0;
  bool reiniciar_ = false, vazia_ = true;
};

void TRelatorioBandas::Gerar() {
  if (gerado_) return;
  paginas_.clear();
  try {
    Paginador p(*this);
    p.Executar();
    // The number of pages is known only after a full lay-out, so the first pass serves to count
    // them. Handlers run in both passes; counters of their own must restart at the report's
    // BeforePrint.
    if (modelo_->passes == 2) {
      const int total = static_cast<int>(paginas_.size());
      paginas_.clear();
      Paginador segundo(*this);
      segundo.totalPaginas = total;
      segundo.Executar();
    }
  } catch (...) {
    // A failure leaves no partial pages and `gerado_` stays false, so the next call tries again
    // from the start.
    paginas_.clear();
    throw;
  }
  gerado_ = true;
}

namespace {

// The charts are drawn straight on the page's painter: a report prints up to five of them on
// each of hundreds of pages, and a chart scene built, laid out and torn down per chart cost ten
// times the page's text. Laid out at the screen's 96 pixels per inch and scaled into the
// element's box. A pie starts at twelve o'clock, runs clockwise and shows each slice's
// percentage outside it on a short arm; bars show their values above them and their labels
// along the axis, under the series' legend when the template names one.
constexpr double kPixelsGrafico = 96 / 25.4;
const QColor kCinzaGrafico(0x60, 0x60, 0x60), kGradeGrafico(0xdc, 0xdc, 0xdc);

void DesenharPizza(QPainter& p, const QFontMetricsF& fm, const QSizeF& tamanho,
                   const std::vector<TPontoGrafico>& pontos) {
  // The labels give each value's share of the sum; the slices are drawn from the positive values
  // alone (an efficiency over 100 % leaves its negative complement without a slice).
  double total = 0, positivo = 0;
  // With values 120 and -20 the sum is 100 and the positive part 120: the labels read 120 % and
  // -20 %, and the first slice fills the circle.
  for (const auto& ponto : pontos) {
    total += ponto.Valor;
    positivo += std::max(0.0, ponto.Valor);
  }
  // Without a positive value there is no slice, and the divisions below would be by zero.
  if (positivo <= 0) return;
  const double margemTexto = fm.horizontalAdvance("100,00 %") + 12;
  // Leaves room on each side for the widest usual label and its arm, above and below for a line of
  // text. A box too small still gets a radius of 4 pixels.
  const double raio =
      std::max(4.0, std::min(tamanho.width() / 2 - margemTexto, tamanho.height() / 2 - fm.height() - 8));
  const QPointF centro(tamanho.width() / 2, tamanho.height() / 2);
  const QRectF caixa(centro.x() - raio, centro.y() - raio, 2 * raio, 2 * raio);
  // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
  double inicio = 90;
  p.setPen(QPen(Qt::white, 1));
  std::vector<std::pair<double, QString>> rotulos;
  for (const auto& ponto : pontos) {
    // A negative span runs clockwise. With 25 of 100 the arc is 90 degrees, drawn from 1440 with a
    // span of -1440 sixteenths.
    const double arco = 360 * std::max(0.0, ponto.Valor) / positivo;
    p.setBrush(ponto.Cor.isValid() ? ponto.Cor : QColor(Qt::darkCyan));
    if (arco > 0)
      p.drawPie(caixa, static_cast<int>(std::lround(inicio * 16)), static_cast<int>(std::lround(-arco * 16)));
    // The label stands at the middle of its slice. The sum can be zero even with a positive value,
    // as with 5 and -5, and the share is then shown as 0.
    rotulos.emplace_back(
        inicio - arco / 2,
        QString::fromStdString(plataforma::FormatFloat("0.00", total ? 100 * ponto.Valor / total : 0)) + " %");
    inicio -= arco;
  }
  p.setBrush(Qt::NoBrush);
  // Drawn after the slices, so none covers a label.
  for (const auto& [meio, texto] : rotulos) {
    const double a = meio * M_PI / 180;
    // The sine is negated because the painter's y grows downwards while the angles run upwards.
    const QPointF dir(std::cos(a), -std::sin(a));
    const QPointF borda = centro + dir * raio, cotovelo = centro + dir * (raio + 8);
    const bool direita = dir.x() >= 0;
    const double largura = fm.horizontalAdvance(texto);
    const QPointF fim = cotovelo + QPointF(direita ? largura + 4 : -largura - 4, 0);
    p.setPen(QPen(kCinzaGrafico, 0.8));
    p.drawLine(borda, cotovelo);
    p.drawLine(cotovelo, fim);
    p.setPen(kCinzaGrafico);
    p.drawText(QPointF(direita ? cotovelo.x() + 2 : fim.x() + 2, cotovelo.y() - fm.descent() - 1), texto);
  }
}

// A step of 1, 2 or 5 times a power of ten that splits `maior` into at most four intervals.
double PassoEixo(double maior) {
  // For 115 the raw step is 28.75 and the power 10; 10 and 20 are too small, so the step is 50.
  // The value must be above zero for the logarithm, and `DesenharBarras` passes 1 when there is
  // nothing positive.
  const double bruto = maior / 4;
  const double potencia = std::pow(10, std::floor(std::log10(bruto)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * potencia >= bruto) return m * potencia;
  return 10 * potencia;
}

// A legend across the chart's top: a square of each series' colour before its name, the entries
// centred on one line. Answers the height it took.
double DesenharLegenda(QPainter& p, const QFontMetricsF& fm, const QSizeF& tamanho,
                       const std::vector<std::pair<QString, QColor>>& legenda) {
  if (legenda.empty()) return 0;
  const double lado = fm.height() * 0.7, folga = 6;
  double largura = 0;
  for (const auto& [texto, cor] : legenda) largura += lado + 3 + fm.horizontalAdvance(texto) + folga;
  // The width counted a gap after the last entry, which is given back before centring. A legend
  // wider than the chart starts at its left edge.
  double x = std::max(0.0, (tamanho.width() - largura + folga) / 2);
  const double meio = 2 + fm.height() / 2;
  for (const auto& [texto, cor] : legenda) {
    p.fillRect(QRectF(x, meio - lado / 2, lado, lado), cor);
    p.setPen(QPen(kCinzaGrafico, 0.5));
    p.drawRect(QRectF(x, meio - lado / 2, lado, lado));
    p.setPen(Qt::black);
    p.drawText(QPointF(x + lado + 3, meio + fm.ascent() / 2 - 1), texto);
    x += lado + 3 + fm.horizontalAdvance(texto) + folga;
  }
  return fm.height() + 4;
}

void DesenharBarras(QPainter& p, const QFontMetricsF& fm, const QSizeF& tamanhoTotal,
                    const std::vector<TPontoGrafico>& pontos, const std::vector<std::pair<QString, QColor>>& legenda) {
  const double topoLegenda = DesenharLegenda(p, fm, tamanhoTotal, legenda);
  // The rest is drawn below the legend in a shorter box. The shift is undone by the `restore` in
  // `DesenharGrafico`.
  p.translate(0, topoLegenda);
  const QSizeF tamanho(tamanhoTotal.width(), tamanhoTotal.height() - topoLegenda);
  // One set of bars per colour, so that two measures of the same label stand side by side (the
  // compactor's ignition and engine hours); the labels along the axis once each, in the order met.
  std::vector<QString> rotulos;
  std::vector<QColor> cores;
  for (const auto& ponto : pontos) {
    if (std::find(rotulos.begin(), rotulos.end(), ponto.Rotulo) == rotulos.end()) rotulos.push_back(ponto.Rotulo);
    if (std::find(cores.begin(), cores.end(), ponto.Cor) == cores.end()) cores.push_back(ponto.Cor);
  }
  if (rotulos.empty()) return;
  double maior = 0;
  for (const auto& ponto : pontos) maior = std::max(maior, ponto.Valor);
  // The axis goes 15 % above the tallest bar to leave room for its value.
  const double passo = PassoEixo(maior > 0 ? maior * 1.15 : 1);
  // With a maximum of 100, 115 at steps of 50 gives a top of 150 and three intervals. The tiny
  // subtraction keeps rounding from adding an interval when the division is exact.
  const double topo = passo * std::ceil((maior > 0 ? maior * 1.15 : 1) / passo - 1e-9);
  int marcas = static_cast<int>(std::lround(topo / passo));
  double larguraEixo = 0;
  for (int i = 0; i <= marcas; ++i)
    larguraEixo = std::max(larguraEixo, fm.horizontalAdvance(QString::asprintf("%.0f", i * passo)));
  const QRectF area(larguraEixo + 8, fm.height() + 6, tamanho.width() - larguraEixo - 14,
                    tamanho.height() - 2 * fm.height() - 12);
  if (area.width() <= 0 || area.height() <= 0) return;
  // Maps 0 to the foot of the area and `topo` to its upper edge.
  auto y = [&](double v) { return area.bottom() - area.height() * v / topo; };
  p.setPen(QPen(kGradeGrafico, 0.8));
  for (int i = 0; i <= marcas; ++i) p.drawLine(QPointF(area.left(), y(i * passo)), QPointF(area.right(), y(i * passo)));
  const double categoria = area.width() / static_cast<double>(rotulos.size());
  for (size_t c = 0; c <= rotulos.size(); ++c)
    p.drawLine(QPointF(area.left() + c * categoria, area.top()), QPointF(area.left() + c * categoria, area.bottom()));
  p.setPen(kCinzaGrafico);
  for (int i = 0; i <= marcas; ++i) {
    const QString t = QString::asprintf("%.0f", i * passo);
    p.drawText(QPointF(area.left() - 4 - fm.horizontalAdvance(t), y(i * passo) + fm.ascent() / 2 - 1), t);
  }
  for (size_t c = 0; c < rotulos.size(); ++c) {
    // A label too long for its share of the axis is cut with an ellipsis, so it doesn't run into
    // its neighbour.
    const QString t = fm.elidedText(rotulos[c], Qt::ElideRight, categoria - 2);
    p.drawText(
        QPointF(area.left() + (c + 0.5) * categoria - fm.horizontalAdvance(t) / 2, area.bottom() + fm.ascent() + 3), t);
  }
  // The bars of a label take half its width, split between the colours.
  const double barra = categoria * 0.5 / static_cast<double>(cores.size());
  for (const auto& ponto : pontos) {
    const size_t c = static_cast<size_t>(std::find(rotulos.begin(), rotulos.end(), ponto.Rotulo) - rotulos.begin());
    const size_t k = static_cast<size_t>(std::find(cores.begin(), cores.end(), ponto.Cor) - cores.begin());
    const double x = area.left() + c * categoria + categoria * 0.25 + k * barra;
    // A negative value gives a bar of no height on the axis, with its number still written.
    const QRectF r(QPointF(x, y(std::max(0.0, ponto.Valor))), QPointF(x + barra, area.bottom()));
    p.fillRect(r, ponto.Cor.isValid() ? ponto.Cor : QColor(Qt::darkCyan));
    const QString valor = QString::number(ponto.Valor);
    p.setPen(Qt::black);
    p.drawText(QPointF(x + barra / 2 - fm.horizontalAdvance(valor) / 2, r.top() - fm.descent() - 2), valor);
  }
}

void DesenharGrafico(QPainter& p, const QRectF& alvo, const Item& it) {
  // The chart is composed in a box of its own pixels, so 127 mm are 480 wide on any device, and
  // the painter's scale then fits it to the target.
  const QSizeF tamanho(it.r.width() * kPixelsGrafico, it.r.height() * kPixelsGrafico);
  if (tamanho.isEmpty() || alvo.isEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(alvo.topLeft());
  const double escala = alvo.width() / tamanho.width();
  p.scale(escala, alvo.height() / tamanho.height());
  QFont fonte("Arial");
  // 7 points on the page: the painter's scale enlarges the font with everything else.
  fonte.setPointSizeF(7 / escala);
  p.setFont(fonte);
  const QFontMetricsF fm(fonte, p.device());
  if (it.grafico == "pizza")
    DesenharPizza(p, fm, tamanho, it.pontos);
  else
    DesenharBarras(p, fm, tamanho, it.pontos, it.legenda);
  p.restore();
}

}  // namespace

// Always lays out again, because a bound table's rows can change without the report being told.
// Drawing and listing afterwards reuse these pages.
int TRelatorioBandas::Paginas() {
  gerado_ = false;
  Gerar();
  return static_cast<int>(paginas_.size());
}

void TRelatorioBandas::DesenharPagina(QPainter& p, int pagina) {
  Gerar();
  // Pages are numbered from 1; a number outside the report draws nothing.
  if (pagina < 1 || pagina > static_cast<int>(paginas_.size())) return;
  // Pixels per millimetre, about 11.8 at 300 dots per inch. The horizontal resolution serves both
  // directions.
  const double k = p.device()->logicalDpiX() / 25.4;
  auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
  for (const auto& it : paginas_[static_cast<size_t>(pagina - 1)].itens) {
    switch (it.tipo) {
      case TipoItem::Preenchimento: p.fillRect(px(it.r), it.cor); break;
      case TipoItem::Linha:
        p.setPen(QPen(it.cor, it.espessura * k));
        // A line is a thin box: taller than wide it runs down its left edge, otherwise along its
        // top.
        p.drawLine(px(it.r).topLeft(), it.r.height() > it.r.width() ? px(it.r).bottomLeft() : px(it.r).topRight());
        break;
      case TipoItem::Moldura:
        p.setPen(QPen(it.cor, it.espessura * k));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px(it.r));
        break;
      case TipoItem::Imagem: p.drawImage(px(it.r), it.imagem); break;
      case TipoItem::Grafico: DesenharGrafico(p, px(it.r), it); break;
      case TipoItem::Rico: {
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(p.device());
        // Set up as in `AlturaTexto`, with the device's font, no margin and the same width, so the
        // text wraps as it was measured.
        doc.setDefaultFont(QFont(it.fonte, p.device()));
        doc.setDocumentMargin(0);
        doc.setHtml(it.texto);
        doc.setTextWidth(it.r.width() * k);
        p.save();
        p.translate(px(it.r).topLeft());
        doc.drawContents(&p, QRectF(0, 0, it.r.width() * k, it.r.height() * k));
        p.restore();
        break;
      }
      case TipoItem::Texto: {
        p.setFont(QFont(it.fonte, p.device()));
        // An invalid colour, such as one the template misspelt, prints as black.
        p.setPen(it.cor.isValid() ? it.cor : QColor(Qt::black));
        const int flags = it.alinhamento | (it.quebra ? Qt::TextWordWrap : 0);
        if (it.rotacao == 90) {
          // Read bottom to top: the box turned a quarter counter-clockwise about its bottom-left corner.
          const QRectF r = px(it.r);
          p.save();
          p.translate(r.bottomLeft());
          p.rotate(-90);
          // Width and height change places: a box 10 wide and 60 high gives the text a line of 60.
          p.drawText(QRectF(0, 0, r.height(), r.width()), flags, it.texto);
          p.restore();
        } else {
          p.drawText(px(it.r), flags, it.texto);
        }
        break;
      }
    }
  }
}

// The texts of one page with their boxes in millimetres, in painting order. Rich text comes back
// without its tags, while chart labels aren't included because they exist only while drawing.
std::vector<TTextoRelatorio> TRelatorioBandas::Textos(int pagina) {
  Gerar();
  std::vector<TTextoRelatorio> r;
  if (pagina < 1 || pagina > static_cast<int>(paginas_.size())) return r;
  for (const auto& it : paginas_[static_cast<size_t>(pagina - 1)].itens) {
    if (it.tipo == TipoItem::Texto) r.push_back({it.r, it.texto, it.fonte, it.alinhamento, it.rotacao});
    if (it.tipo == TipoItem::Rico) {
      QTextDocument doc;
      doc.setHtml(it.texto);
      r.push_back({it.r, doc.toPlainText(), it.fonte, it.alinhamento, 0});
    }
  }
  return r;
}

// The pictures of one page, the logo among them, with their boxes in millimetres. A page outside
// the report gives an empty list.
std::vector<TImagemRelatorio> TRelatorioBandas::Imagens(int pagina) {
  Gerar();
  std::vector<TImagemRelatorio> r;
  if (pagina < 1 || pagina > static_cast<int>(paginas_.size())) return r;
  for (const auto& it : paginas_[static_cast<size_t>(pagina - 1)].itens)
    if (it.tipo == TipoItem::Imagem) r.push_back({it.r, it.imagem});
  return r;
}

}  // namespace cliente
