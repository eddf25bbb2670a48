/*
 * Fills a viewer with the shapefiles of one folder and decides how each kind of layer looks as the
 * view widens or narrows. CarregarMapa opens the files, and the layer's Visibilidade number
 * selects a scale range and a starting style, which for some kinds includes paint and label rules.
 * The viewer calls those rules while drawing: a paint rule adjusts Shape.Params from the shape's
 * fields and the view's width, then calls Desenhar. A shape whose rule returns without that call
 * is neither drawn nor labelled. OrdenarCamadas settles which layers lie underneath.
 */
#include "cliente/mapa/uMapaVetorial.h"

#include <QDir>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "componentes/Geo/DistanciaGPS.h"

namespace cliente::gis {

namespace {

const QColor kPaleta[14] = {{233, 233, 233}, {255, 255, 224}, {233, 249, 233}, {224, 224, 255}, {233, 233, 249},
                            {224, 255, 224}, {255, 224, 224}, {249, 233, 249}, {224, 224, 224}, {249, 249, 233},
                            {255, 224, 255}, {233, 249, 249}, {249, 233, 233}, {224, 255, 255}};

// The view's width for the drawing under way: measured once per drawing, not once per shape.
double LarguraPintura(TGIS_ViewerWnd& v) {
  // thread_local gives each thread its own cache. A change of viewer or of its PassoPintura value
  // forces a new measurement, so a rule called for thousands of shapes pays for one geodesic
  // distance per drawing.
  thread_local const TGIS_ViewerWnd* visor = nullptr;
  thread_local uint64_t passo = 0;
  thread_local double largura = 0;
  if (visor != &v || passo != v.PassoPintura()) {
    visor = &v;
    passo = v.PassoPintura();
    largura = LarguraMapaMetros(v);
  }
  return largura;
}

// A width of so many metres on the ground at the view's scale, in twips.
int LarguraCalculada(TGIS_ViewerWnd& v, double metros) {
  // Positive widths are twips to the viewer. At 0.00001 degree per pixel the scale is about
  // 0.000238, so 50 m gives 674 twips, or 45 pixels, which is 50 m at 1.11 m per pixel.
  return static_cast<int>(std::lround(v.Zoom() * MetrosParaTwips(metros)));
}

// Labels taken from one field. The lowest set bit of posicao picks the label's cell around the
// anchor: 16 is the centre, 1023 the upper left, and 528 (512 + 16) the centre again.
void RotuloComFlags(TEstiloCamada& e, const char* campo, int posicao, int fonte) {
  e.RotuloVisivel = true;
  e.RotuloCampo = QString::fromLatin1(campo);
  e.RotuloAlinhamento = 4;
  e.RotuloPosicao = posicao;
  e.RotuloFlag1 = false;
  e.RotuloFlag2 = true;
  e.FonteTamanho = fonte;
}

// Sets the starting style of a kind; paint rules may change it per shape. Sizes and widths below
// zero are pixels, those above zero twips. A kind without a case keeps the layer's defaults apart
// from the two values set before the switch.
void EstiloDoTipo(TGIS_Layer& c, int tipo) {
  auto& e = c.Params;
  e.RotuloParametro = -1000;
  e.RotuloCor = Qt::black;
  switch (tipo) {
    case 50:
      e.RotuloVisivel = false;
      e.MarcadorEstilo = 1;
      e.MarcadorTamanho = -10;
      e.MarcadorCor = QColor(255, 0, 0);
      break;
    case 90:
    case 95:
    case 100:
      e.MarcadorEstilo = 1;
      e.MarcadorTamanho = -8;
      e.MarcadorCor = tipo == 90 ? QColor(128, 128, 128) : tipo == 95 ? QColor(128, 0, 128) : QColor(0, 255, 0);
      e.RotuloVisivel = true;
      e.RotuloAlinhamento = 2;
      e.RotuloPosicao = 128;
      // Each <:Field> is replaced by the shape's value when the label is drawn, and \r becomes a
      // line break.
      e.RotuloTexto = tipo == 90   ? QStringLiteral(":Polícia: <:Posto>\r<:PRF_24HS>")
                      : tipo == 95 ? QStringLiteral(":Pedágio: <:Pracas>\r<:Tarifa_Car>\r<:Tarifa_Vei>")
                                   : QStringLiteral(":Posto: <:Posto>\r<:Fone>");
      break;
    case 150:
      RotuloComFlags(e, "rodovia1", 16, 8);
      e.LinhaEstilo = 0;
      e.LinhaCor = QColor(0, 127, 0);
      e.LinhaLargura = -5;
      // 30 per cent transparent, so what lies beneath shows through at an alpha of 0.7.
      e.Transparencia = 30;
      c.PaintShapeEvent = PintarRodovia;
      c.PaintLabelEvent = FiltrarImportancia;
      break;
    case 200:
      RotuloComFlags(e, "logradouro", 1023, 7);
      e.RotuloFlag2 = false;
      e.LinhaCor = QColor(220, 224, 194);
      c.PaintShapeEvent = PintarLogradouro;
      c.PaintLabelEvent = FiltrarRodovia;
      break;
    case 300:
      RotuloComFlags(e, "bairro", 528, 7);
      e.RotuloFlag2 = false;
      e.AreaCor = QColor(254, 250, 224);
      e.AreaPadrao = 1;
      e.AreaContornoCor = QColor(128, 128, 128);
      c.PaintShapeEvent = PintarPonto;
      break;
    case 400:
      // Contour style 5 draws no outline; the other values give a one-pixel line.
      e.AreaContornoEstilo = 5;
      e.AreaCor = QColor(192, 192, 192);
      e.Transparencia = 30;
      break;
    case 600:
      RotuloComFlags(e, "nome", 528, 10);
      e.FonteCor = Qt::red;
      e.RotuloCor = QColor(255, 0, 0);
      // Pattern 1 leaves the inside unfilled, so these areas show as outlines over the layers
      // below.
      e.AreaPadrao = 1;
      e.AreaContornoCor = QColor(192, 192, 192);
      break;
    case 700:
      RotuloComFlags(e, "estado", 16, 8);
      e.AreaContornoEstilo = 0;
      e.AreaContornoCor = QColor(192, 192, 192);
      c.PaintShapeEvent = PintarArea;
      break;
    case 800:
      RotuloComFlags(e, "pais", 16, 8);
      e.AreaCor = QColor(254, 250, 224);
      e.AreaContornoEstilo = 0;
      e.AreaContornoCor = QColor(192, 192, 192);
      c.PaintShapeEvent = PintarAreaEstado;
      break;
    default: break;
  }
}

}  // namespace

int TipoCamada(const TGIS_Layer& camada) {
  const auto* p = dynamic_cast<const TGIS_LayerPalvox*>(&camada);
  // The cast yields null for layers of another class, which therefore count as kind 0 and sort
  // after the positive kinds.
  return p ? p->Visibilidade : 0;
}

void EscalaCamada(int Tipo, double& MinScale, double& MaxScale) {
  // Scales are screen length over ground length, so a larger number is a closer view. Kind 200
  // appears from 2.6e-05, about 1:38,500, and kind 400 disappears above that same value.
  MaxScale = 1;
  switch (Tipo) {
    case 50: MinScale = 2e-06; break;
    case 90:
    case 95:
    case 100: MinScale = 6e-07; break;
    case 150: MinScale = 4e-07; break;
    case 200: MinScale = 2.6e-05; break;
    case 300: MinScale = 1e-05; break;
    case 400:
      MinScale = 1.5e-07;
      MaxScale = 2.6e-05;
      break;
    case 600: MinScale = 2e-06; break;
    case 700: MinScale = 3e-08; break;
    default: MinScale = 1e-20; break;
  }
}

void CarregarMapa(TGIS_ViewerWnd& Viewer, const std::filesystem::path& PastaMapas, const std::string& ChavePadrao) {
  Viewer.Units = 20;
  Viewer.IncrementalPaint = true;
  Viewer.Color = Viewer.palette().color(QPalette::Window);
  // The destructor runs on normal exit and when Open throws, so the layers added so far are still
  // ordered, fitted and repainted.
  struct Fim {
    TGIS_ViewerWnd& v;
    ~Fim() {
      OrdenarCamadas(v);
      v.RecalcExtent();
      v.update();
    }
  } fim{Viewer};
  const QDir pasta(QString::fromStdString(PastaMapas.string()));
  for (const QString& nome : pasta.entryList({QStringLiteral("*.shp")}, QDir::Files, QDir::Name)) {
    auto camada = std::make_unique<TGIS_LayerPalvox>();
    camada->Path = PastaMapas / nome.toStdString();
    // The default key must be in place before Open, which settles the layer's key as its first
    // step.
    camada->ChavePadrao = ChavePadrao;
    camada->Open();
    camada->Name = nome;
    // Kind, scales and style are applied after Open has succeeded; a layer that throws is freed by
    // its unique_ptr and does not reach the viewer.
    EscalaCamada(camada->Visibilidade, camada->MinScale, camada->MaxScale);
    EstiloDoTipo(*camada, camada->Visibilidade);
    camada->Active = true;
    Viewer.Add(std::move(camada));
  }
}

void OrdenarCamadas(TGIS_ViewerWnd& Viewer) {
  // Stable: layers of one kind keep the order they were added in.
  std::stable_sort(Viewer.Items().begin(), Viewer.Items().end(),
                   [](const auto& a, const auto& b) { return TipoCamada(*a) > TipoCamada(*b); });
}

double LarguraMapaMetros(TGIS_ViewerWnd& Viewer) {
  if (Viewer.Count() == 0) return 0;
  // Measures from the centre of the window to its lower right corner, so the result depends on the
  // window's shape as well as on the scale.
  const QPointF c = Viewer.ScreenToMap(QPointF(Viewer.width() / 2.0, Viewer.height() / 2.0));
  const QPointF f = Viewer.ScreenToMap(QPointF(Viewer.width(), Viewer.height()));
  return DistanciaPontosGPS(c.x(), c.y(), f.x(), f.y());
}

// Metres to inches (100 / 2.54), then 1440 twips to the inch: 1 m is about 56,693 twips.
double MetrosParaTwips(double Metros) { return Metros * 100.0 / 2.54 * 1440.0; }

void PintarLogradouro(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) {
  const QString tipo = Shape.GetField(QStringLiteral("TIPO")).toString();
  // The value must match in capitals; a missing or different TIPO falls to 25 m.
  const double metros = tipo == QLatin1String("RODOVIA") ? 50 : tipo == QLatin1String("AVENIDA") ? 35 : 25;
  Shape.Params.LinhaLargura = LarguraCalculada(Viewer, metros);
  Shape.Desenhar();
}

void PintarRodovia(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) {
  const double w = LarguraPintura(Viewer);
  // Below 5500 m the line takes the true width of a 50 m road; above it, fixed pixel widths keep
  // the road visible. At exactly 5500 the style's own width stays.
  if (w < 5500) Shape.Params.LinhaLargura = LarguraCalculada(Viewer, 50);
  if (Shape.GetField(QStringLiteral("IMPORTANCI")).toInt() == 1) {
    Shape.Params.LinhaCor = QColor(255, 127, 64);
    if (w > 135000)
      Shape.Params.LinhaLargura = -3;
    else if (w > 5500)
      Shape.Params.LinhaLargura = -5;
  } else {
    // In wide views the roads of other importance are left out. A missing IMPORTANCI reads as 0
    // and is among them.
    if (w > 135000) return;
    Shape.Params.LinhaCor = QColor(0, 127, 0);
    if (w > 5500) Shape.Params.LinhaLargura = -3;
  }
  Shape.Desenhar();
}

void PintarPonto(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) {
  auto& e = Shape.Params;
  e.FonteTamanho = 7;
  e.FonteCor = QColor(0, 0, 255);
  e.FonteNegrito = false;
  e.RotuloCor = QColor(0, 0, 255);
  // Outlines appear in wide views and vanish in close ones.
  if (LarguraPintura(Viewer) >= 5500) {
    e.AreaContornoCor = QColor(128, 128, 128);
    e.AreaContornoEstilo = 0;
  } else {
    e.AreaContornoEstilo = 5;
  }
  Shape.Desenhar();
}

namespace {
void PintarAreaLimite(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape, double limite) {
  // Above the limit, neighbouring numbers get different palette colours. Adding 14 before the
  // second remainder keeps the index in 0..13 for negative numbers too: -1 gives 13, and 15 gives
  // 1.
  if (LarguraPintura(Viewer) > limite)
    Shape.Params.AreaCor = kPaleta[static_cast<size_t>(((Shape.Forma().Uid % 14) + 14) % 14)];
  else
    Shape.Params.AreaCor = QColor(254, 250, 224);
  Shape.Desenhar();
}
}  // namespace

void PintarArea(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) { PintarAreaLimite(Viewer, Shape, 10000); }

void PintarAreaEstado(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) { PintarAreaLimite(Viewer, Shape, 4100000); }

bool FiltrarRodovia(TGIS_ViewerWnd&, TGIS_ShapePintura& Shape) {
  // Streets of type RODOVIA are drawn without a label.
  return Shape.GetField(QStringLiteral("TIPO")).toString() != QLatin1String("RODOVIA");
}

bool FiltrarImportancia(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape) {
  // Hides the labels of importance 2 from 135000 m upwards. PintarRodovia drops those roads just
  // above that width, so the two limits should move together.
  return !(Shape.GetField(QStringLiteral("IMPORTANCI")).toInt() == 2 && LarguraPintura(Viewer) >= 135000);
}

}  // namespace cliente::gis
