/*
 * Reads vector layers through GDAL into memory and paints them in a Qt widget that the mouse can
 * drag and zoom. Open copies geometries and field values into shapes, so drawing needs no open
 * dataset. The view is a centre plus fUnidadesPorPixel, the degrees covered by one pixel; at 0 or
 * less there is no view and just the background is painted. Pintar walks the layers in list order,
 * PintarCamada picks the visible shapes and runs the layer's rules, and PintarForma and
 * PintarRotulo do the painting. The input handlers change the view and request a repaint.
 */
#include "cliente/mapa/uVisorMapa.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWheelEvent>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <mutex>
#include <optional>

#include "cliente/mapa/uCamadaEmbaralhada.h"
#include "plataforma/config/ini.h"

namespace cliente::gis {

namespace {

// Metres of one degree along the equator: the ground length behind a map unit of the view.
constexpr double kMetrosPorGrau = 111319.49;
// A pixel of the screen, in metres (96 pixels per inch).
constexpr double kMetrosPorPixelTela = 0.0254 / 96.0;

void RegistrarGdal() {
  // Registers the GDAL drivers once per process, whichever layer is opened first.
  static std::once_flag f;
  std::call_once(f, [] { GDALAllRegister(); });
}

// Copies the geometry's own vertices as X and Y; heights are dropped.
QPolygonF Pontos(OGRGeometryH g) {
  QPolygonF p;
  const int n = OGR_G_GetPointCount(g);
  p.reserve(n);
  for (int i = 0; i < n; ++i) p.append(QPointF(OGR_G_GetX(g, i), OGR_G_GetY(g, i)));
  return p;
}

// Parts of any point, line or area geometry (rings of an area each a part).
void LerGeometria(OGRGeometryH g, TGIS_Shape& s) {
  // wkbFlatten removes the Z and M variants, so a 3D line matches the plain line case.
  const auto tipo = wkbFlatten(OGR_G_GetGeometryType(g));
  switch (tipo) {
    case wkbPoint:
      s.Tipo = TTipoForma::Ponto;
      s.Partes.push_back(Pontos(g));
      return;
    case wkbLineString:
      s.Tipo = TTipoForma::Linha;
      s.Partes.push_back(Pontos(g));
      return;
    case wkbPolygon:
      s.Tipo = TTipoForma::Area;
      // Outer ring and holes become equal parts; the odd-even fill in PintarForma later turns the
      // inner rings into holes.
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) s.Partes.push_back(Pontos(OGR_G_GetGeometryRef(g, i)));
      return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      // Recursion flattens the members into one part list. Tipo is overwritten by each member, so
      // a mixed collection ends with the type of its last recognised one.
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) LerGeometria(OGR_G_GetGeometryRef(g, i), s);
      return;
    default: return;
  }
}

QVariant ValorCampo(OGRFeatureH f, int i) {
  // An unset or null field gives an invalid QVariant, which the paint rules then read as an empty
  // text or 0.
  if (!OGR_F_IsFieldSetAndNotNull(f, i)) return QVariant();
  switch (OGR_Fld_GetType(OGR_F_GetFieldDefnRef(f, i))) {
    case OFTInteger: return QVariant(OGR_F_GetFieldAsInteger(f, i));
    case OFTInteger64: return QVariant(static_cast<qlonglong>(OGR_F_GetFieldAsInteger64(f, i)));
    case OFTReal: return QVariant(OGR_F_GetFieldAsDouble(f, i));
    // Other types, dates among them, arrive as GDAL's text form.
    default: return QVariant(QString::fromUtf8(OGR_F_GetFieldAsString(f, i)));
  }
}

QColor ComTransparencia(QColor c, int transparencia) {
  // Transparency is a percentage: 30 gives an alpha of 0.7, and values above 100 are clamped to
  // fully transparent. At 0 the colour keeps its own alpha.
  if (transparencia > 0) c.setAlphaF(std::clamp(1.0 - transparencia / 100.0, 0.0, 1.0));
  return c;
}

}  // namespace

QVariant TGIS_Shape::GetField(const QString& nome) const {
  // Names are compared without regard to case and the first match wins; an unknown name gives the
  // same invalid value as a null field.
  for (const auto& [n, v] : Campos)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
  return QVariant();
}

QRectF TGIS_Layer::Extensao() const {
  QRectF r;
  for (const auto& s : fFormas) r = r.isNull() ? s.Extensao : r.united(s.Extensao);
  return r;
}

void TGIS_LayerPalvox::Open() {
  // Has to run first, because the test on Chave below decides how the file is opened.
  CarregarChaveCamada();
  RegistrarGdal();
  // A scrambled set is read through the unscrambling file system while its key is registered.
  std::optional<TRegistroChave> registro;
  std::string caminho = Path.string();
  if (!Chave.empty()) {
    registro.emplace(Path, Chave);
    caminho = kPrefixoEmbaralhado + caminho;
  }
  GDALDatasetH ds = GDALOpenEx(caminho.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds || GDALDatasetGetLayerCount(ds) < 1) {
    if (ds) GDALClose(ds);
    throw EGIS("Não foi possível abrir a camada " + Path.string());
  }
  std::unique_ptr<void, decltype(&GDALClose)> guarda(ds, &GDALClose);
  OGRLayerH l = GDALDatasetGetLayer(ds, 0);
  OGR_L_ResetReading(l);
  // Cleared after the file has opened, so a failed reopening leaves the earlier shapes in place.
  fFormas.clear();
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(l);
  const int nCampos = OGR_FD_GetFieldCount(defn);
  std::vector<QString> nomes;
  for (int i = 0; i < nCampos; ++i)
    nomes.push_back(QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i))));
  while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
    TGIS_Shape s;
    // Shapes are numbered from 1, in file order.
    s.Uid = OGR_F_GetFID(f) + 1;
    // The geometry still belongs to the feature, so its points and the field values are copied
    // before OGR_F_Destroy.
    if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) LerGeometria(g, s);
    for (int i = 0; i < nCampos; ++i) s.Campos.emplace_back(nomes[static_cast<size_t>(i)], ValorCampo(f, i));
    OGR_F_Destroy(f);
    for (const auto& parte : s.Partes)
      s.Extensao = s.Extensao.isNull() ? parte.boundingRect() : s.Extensao.united(parte.boundingRect());
    // Features with no readable geometry are left out, together with their values.
    if (!s.Partes.empty()) fFormas.push_back(std::move(s));
  }
}

TGIS_ShapePintura::TGIS_ShapePintura(TGIS_ViewerWnd& visor, TGIS_Layer& camada, const TGIS_Shape& forma,
                                     QPainter* pintor)
    : Params(camada.Params), fVisor(visor), fCamada(camada), fForma(forma), fPintor(pintor) {}

void TGIS_ShapePintura::Desenhar() {
  // Repeated calls from one rule draw and count the shape once.
  if (fDesenhada) return;
  fDesenhada = true;
  ++fVisor.fFormasDesenhadas;
  // PintarCamada passes no painter to label rules, so a call made from there marks the shape but
  // paints nothing.
  if (fPintor) fVisor.PintarForma(*fPintor, fForma, Params);
}

TGIS_ViewerWnd::TGIS_ViewerWnd(QWidget* dono) : QWidget(dono) {}
TGIS_ViewerWnd::~TGIS_ViewerWnd() = default;

void TGIS_ViewerWnd::Add(std::unique_ptr<TGIS_Layer> camada) { fCamadas.push_back(std::move(camada)); }

void TGIS_ViewerWnd::Delete(int i) { fCamadas.erase(fCamadas.begin() + i); }

QRectF TGIS_ViewerWnd::Extent() const {
  QRectF r;
  for (const auto& c : fCamadas) {
    if (!c->Active) continue;
    const QRectF e = c->Extensao();
    if (!e.isNull()) r = r.isNull() ? e : r.united(e);
  }
  return r;
}

void TGIS_ViewerWnd::RecalcExtent() {
  // Fits the map just when no view is set yet, so adding layers later does not move the user's
  // view.
  if (fUnidadesPorPixel <= 0) FullExtent();
}

void TGIS_ViewerWnd::FullExtent() {
  const QRectF r = Extent();
  if (r.isNull() || width() <= 0 || height() <= 0) {
    // With nothing to show or no window size, the view is marked unset, which RecalcExtent can
    // later replace.
    fUnidadesPorPixel = 0;
    return;
  }
  fCentro = r.center();
  const double ux = r.width() / width(), uy = r.height() / height();
  // The larger ratio makes the whole extent fit. An extent of 10 x 4 degrees in 1000 x 800 pixels
  // gives 0.01 and 0.005, so 0.01 is used. The floor keeps the scale above zero.
  fUnidadesPorPixel = std::max({ux, uy, 1e-9});
}

// Stores the view without repainting; the caller requests that.
void TGIS_ViewerWnd::DefinirVista(QPointF centro, double unidadesPorPixel) {
  fCentro = centro;
  fUnidadesPorPixel = unidadesPorPixel;
}

double TGIS_ViewerWnd::Zoom() const {
  if (fUnidadesPorPixel <= 0) return 0;
  // Screen metres over ground metres. At 0.001 degree per pixel, a pixel covers about 111 m and
  // the scale is 2.4e-06, roughly 1:421,000. The equator's degree length is used at each latitude.
  return kMetrosPorPixelTela / (fUnidadesPorPixel * kMetrosPorGrau);
}

QPointF TGIS_ViewerWnd::ScreenToMap(QPointF p) const {
  // Screen y grows downwards and latitude upwards, hence the minus sign on y, mirrored in
  // MapToScreen.
  return {fCentro.x() + (p.x() - width() / 2.0) * fUnidadesPorPixel,
          fCentro.y() - (p.y() - height() / 2.0) * fUnidadesPorPixel};
}

QPointF TGIS_ViewerWnd::MapToScreen(QPointF p) const {
  // Avoids dividing by zero when no view is set.
  if (fUnidadesPorPixel <= 0) return {};
  return {width() / 2.0 + (p.x() - fCentro.x()) / fUnidadesPorPixel,
          height() / 2.0 - (p.y() - fCentro.y()) / fUnidadesPorPixel};
}

double TGIS_ViewerWnd::Pixels(int tamanho) const {
  // Negative sizes are pixels and positive ones twips, at 15 twips to the pixel: -5 gives 5, and
  // 30 gives 2.
  if (tamanho < 0) return -tamanho;
  return tamanho * 96.0 / 1440.0;
}

// Paints into an image along the same path as the widget, but without looking at the lock.
QImage TGIS_ViewerWnd::Renderizar() {
  QImage img(size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Color);
  QPainter p(&img);
  Pintar(p);
  return img;
}

void TGIS_ViewerWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Color);
  // While locked, the widget shows its background alone, so half-loaded layers are not painted.
  if (fTrava > 0) return;
  Pintar(p);
}

void TGIS_ViewerWnd::Lock() { ++fTrava; }

void TGIS_ViewerWnd::Unlock() {
  // Locks are counted: a surplus Unlock is ignored, and the repaint waits for the one that matches
  // the first Lock.
  if (fTrava <= 0) return;
  if (--fTrava == 0) update();
}

bool TGIS_ViewerWnd::IsEmpty() const { return fCamadas.empty() || Extent().isNull(); }

void TGIS_ViewerWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || fUnidadesPorPixel <= 0) return QWidget::mousePressEvent(e);
  fInicioArrasto = e->position();
  // The drag is measured from this saved centre, so rounding does not build up from one move event
  // to the next.
  fCentroArrasto = fCentro;
}

void TGIS_ViewerWnd::mouseMoveEvent(QMouseEvent* e) {
  if (fInicioArrasto && fModo == TModo::Arrastar) {
    const QPointF d = e->position() - *fInicioArrasto;
    // The map follows the pointer: moving 100 pixels right at 0.001 degree per pixel shifts the
    // centre 0.1 degree west.
    fCentro = {fCentroArrasto.x() - d.x() * fUnidadesPorPixel, fCentroArrasto.y() + d.y() * fUnidadesPorPixel};
    update();
  }
  QWidget::mouseMoveEvent(e);
}

void TGIS_ViewerWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (!fInicioArrasto || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  const QPointF inicio = *fInicioArrasto;
  fInicioArrasto.reset();
  // In the drag mode the move events have already placed the map, so ending the drag is enough.
  if (fModo != TModo::Zoom) return;
  const QRectF r = QRectF(inicio, e->position()).normalized();
  // Under 4 pixels on either side counts as a click, which centres on the pointer and doubles the
  // scale.
  if (r.width() < 4 || r.height() < 4) {
    DefinirVista(ScreenToMap(e->position()), fUnidadesPorPixel / 2);
  } else {
    const QPointF a = ScreenToMap(r.topLeft()), b = ScreenToMap(r.bottomRight());
    const double upp =
        std::max(std::abs(b.x() - a.x()) / std::max(width(), 1), std::abs(b.y() - a.y()) / std::max(height(), 1));
    // The larger ratio keeps the whole rectangle in view: 200 x 100 pixels of an 800 x 600 window
    // give 0.25 and 0.17, so the map is enlarged four times.
    DefinirVista((a + b) / 2, std::max(upp, 1e-9));
  }
  update();
}

void TGIS_ViewerWnd::wheelEvent(QWheelEvent* e) {
  if (fUnidadesPorPixel <= 0 || e->angleDelta().y() == 0) return;
  // The map point under the pointer stays under it.
  const QPointF antes = ScreenToMap(e->position());
  // The factors are inverses (0.8 x 1.25 = 1), so a step in and a step out restore the scale.
  fUnidadesPorPixel *= e->angleDelta().y() > 0 ? 0.8 : 1.25;
  const QPointF depois = ScreenToMap(e->position());
  fCentro += antes - depois;
  update();
}

void TGIS_ViewerWnd::Pintar(QPainter& p) {
  // Advanced before any layer is painted, since LarguraPintura watches the drawing's number to
  // know when to measure again.
  ++fPasso;
  fFormasDesenhadas = fRotulosDesenhados = 0;
  if (fUnidadesPorPixel <= 0) return;
  const double escala = Zoom();
  for (auto& c : fCamadas)
    if (c->Active && escala >= c->MinScale && escala <= c->MaxScale) PintarCamada(p, *c);
}

void TGIS_ViewerWnd::PintarCamada(QPainter& p, TGIS_Layer& camada) {
  const QRectF visivel(ScreenToMap(QPointF(0, 0)), ScreenToMap(QPointF(width(), height())));
  // The top of the screen has the higher latitude, which makes the raw rectangle's height
  // negative; normalising it makes the comparisons below valid.
  const QRectF janela = visivel.normalized();
  std::vector<std::pair<const TGIS_Shape*, TEstiloCamada>> rotulos;
  for (const auto& s : camada.Formas()) {
    if (s.Oculta) continue;
    // Inclusive on every side: a horizontal or vertical line has an empty bounding rectangle.
    const QRectF& e = s.Extensao;
    if (e.right() < janela.left() || e.left() > janela.right() || e.bottom() < janela.top() ||
        e.top() > janela.bottom())
      continue;
    TGIS_ShapePintura sp(*this, camada, s, &p);
    if (camada.PaintShapeEvent)
      camada.PaintShapeEvent(*this, sp);
    else
      sp.Desenhar();
    // A shape that its paint rule left undrawn gets no label either.
    if (!sp.Desenhada() || !camada.Params.RotuloVisivel) continue;
    TGIS_ShapePintura rot(*this, camada, s, nullptr);
    if (camada.PaintLabelEvent && !camada.PaintLabelEvent(*this, rot)) continue;
    // Keeps the style as the paint rule left it. The shape is held by pointer, so the layer's
    // shape list must not change during the loop.
    rotulos.emplace_back(&s, std::move(sp.Params));
  }
  // Labels above the layer's shapes, in the style the shape rule left.
  for (const auto& [s, e] : rotulos) PintarRotulo(p, *s, e);
}

void TGIS_ViewerWnd::PintarForma(QPainter& p, const TGIS_Shape& forma, const TEstiloCamada& e) {
  switch (forma.Tipo) {
    case TTipoForma::Ponto: {
      const double t = Pixels(e.MarcadorTamanho);
      if (e.MarcadorContornoLargura != 0)
        p.setPen(QPen(ComTransparencia(e.MarcadorContornoCor, e.Transparencia),
                      std::max(1.0, Pixels(e.MarcadorContornoLargura))));
      else
        p.setPen(Qt::NoPen);
      p.setBrush(ComTransparencia(e.MarcadorCor, e.Transparencia));
      for (const auto& parte : forma.Partes)
        for (const auto& pt : parte) {
          const QPointF c = MapToScreen(pt);
          const QRectF r(c.x() - t / 2, c.y() - t / 2, t, t);
          if (e.MarcadorEstilo == 1)
            p.drawRect(r);
          else
            p.drawEllipse(r);
        }
      return;
    }
    case TTipoForma::Linha: {
      // At least one pixel wide, so thin roads remain visible when the view is wide.
      QPen caneta(ComTransparencia(e.LinhaCor, e.Transparencia), std::max(1.0, Pixels(e.LinhaLargura)));
      caneta.setStyle(e.LinhaEstilo == 0 ? Qt::SolidLine : Qt::DashLine);
      p.setPen(caneta);
      p.setBrush(Qt::NoBrush);
      for (const auto& parte : forma.Partes) {
        QPolygonF tela;
        tela.reserve(parte.size());
        for (const auto& pt : parte) tela.append(MapToScreen(pt));
        p.drawPolyline(tela);
      }
      return;
    }
    case TTipoForma::Area: {
      // All rings go into one path, because the odd-even rule cuts holes just between rings of the
      // same path.
      QPainterPath caminho;
      caminho.setFillRule(Qt::OddEvenFill);
      for (const auto& parte : forma.Partes) {
        QPolygonF tela;
        tela.reserve(parte.size());
        for (const auto& pt : parte) tela.append(MapToScreen(pt));
        caminho.addPolygon(tela);
      }
      if (e.AreaContornoEstilo == 5)
        p.setPen(Qt::NoPen);
      else
        p.setPen(QPen(ComTransparencia(e.AreaContornoCor, e.Transparencia), 1));
      if (e.AreaPadrao == 1)
        p.setBrush(Qt::NoBrush);
      else
        p.setBrush(ComTransparencia(e.AreaCor, e.Transparencia));
      p.drawPath(caminho);
      return;
    }
  }
}

void TGIS_ViewerWnd::PintarRotulo(QPainter& p, const TGIS_Shape& forma, const TEstiloCamada& e) {
  QString texto;
  // A text template takes precedence over a single label field.
  if (!e.RotuloTexto.isEmpty()) {
    static const QRegularExpression campo("<:([A-Za-z0-9_]+)>");
    texto = e.RotuloTexto;
    QRegularExpressionMatch m;
    // Replaces one field mark per round until none is left; a field the shape lacks becomes an
    // empty text.
    while ((m = campo.match(texto)).hasMatch())
      texto.replace(m.capturedStart(), m.capturedLength(), forma.GetField(m.captured(1)).toString());
    texto.replace('\r', '\n');
  } else if (!e.RotuloCampo.isEmpty()) {
    texto = forma.GetField(e.RotuloCampo).toString();
  }
  if (texto.isEmpty()) return;
  ++fRotulosDesenhados;
  QFont f = p.font();
  f.setPointSize(e.FonteTamanho > 0 ? e.FonteTamanho : 8);
  f.setBold(e.FonteNegrito);
  p.setFont(f);
  p.setPen(e.FonteCor);
  // The anchor: the middle point of a line, the centre of anything else; the position mask picks
  // the first cell of the 3 x 3 grid around it (README.md).
  QPointF ancora = MapToScreen(forma.Extensao.center());
  if (forma.Tipo == TTipoForma::Linha && !forma.Partes.empty() && !forma.Partes.front().isEmpty()) {
    const auto& l = forma.Partes.front();
    // The middle is counted in vertices, not length: five points give the third, and two points
    // give the second.
    ancora = MapToScreen(l[l.size() / 2]);
  }
  int celula = 4;
  for (int b = 0; b < 9; ++b)
    if (e.RotuloPosicao & (1 << b)) {
      celula = b;
      break;
    }
  const QRectF caixa = p.fontMetrics().boundingRect(QRect(0, 0, 400, 200), Qt::AlignCenter, texto);
  // Moves the label by half its size plus 2 pixels, so an outer cell clears the anchor while the
  // middle column and row add no shift.
  const double dx = (celula % 3 - 1) * (caixa.width() / 2 + 2), dy = (celula / 3 - 1) * (caixa.height() / 2 + 2);
  QRectF r(0, 0, caixa.width(), caixa.height());
  r.moveCenter(ancora + QPointF(dx, dy));
  p.drawText(r, Qt::AlignCenter, texto);
}

}  // namespace cliente::gis
