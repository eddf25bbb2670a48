#pragma once
// The client's own vector map: shape layers read from shapefiles through GDAL/OGR and painted
// with QPainter, into a widget or into a QImage made without a screen (the alarm image
// generator). Layers are drawn in list order, the first at the bottom.
//
// A layer carries one style (TEstiloCamada) in the viewer's own codes, listed in README.md. A
// layer may have a shape paint rule, called for every shape while the layer is drawn, and a
// label paint rule deciding whether each shape's label is drawn. The rule gets the shape with a
// fresh copy of the layer's style, changes it and calls Desenhar (a rule that does not call it
// leaves the shape out).
#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QPainter;

namespace cliente::gis {

// A layer file that cannot be opened or read.
class EGIS : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TTipoForma { Ponto, Linha, Area };

// Sizes: a negative value is that many device pixels; a positive one is in twips (1/1440 inch on
// the screen, 96 pixels per inch).
struct TEstiloCamada {
  // Points.
  int MarcadorEstilo = 0;  // 0 circle, 1 square
  int MarcadorTamanho = -6;
  QColor MarcadorCor = Qt::black;
  // The point's outline; width 0: none.
  QColor MarcadorContornoCor = Qt::black;
  int MarcadorContornoLargura = 0;
  // Lines.
  int LinhaEstilo = 0;  // 0 solid
  QColor LinhaCor = Qt::black;
  int LinhaLargura = -1;
  // Areas.
  QColor AreaCor = Qt::white;
  int AreaPadrao = 0;          // 0 solid fill, 1 no fill
  int AreaContornoEstilo = 0;  // 0 solid outline, 5 no outline
  QColor AreaContornoCor = Qt::black;
  int Transparencia = 0;  // percent of the shape's colours let through
  // Labels.
  bool RotuloVisivel = false;
  QString RotuloCampo;  // a field's value, or
  QString RotuloTexto;  // a template: "<:FIELD>" replaced by the field's value, "\r" a new line
  int RotuloAlinhamento = 0;
  int RotuloPosicao = 16;  // position mask, README.md
  bool RotuloFlag1 = false, RotuloFlag2 = false;
  int RotuloParametro = -1000;
  int FonteTamanho = 8;
  QColor FonteCor = Qt::black;
  bool FonteNegrito = false;
  QColor RotuloCor = Qt::black;
};

class TGIS_ViewerWnd;
class TGIS_Layer;

// One shape of a layer: its geometry in map units (X longitude, Y latitude) and its attributes.
struct TGIS_Shape {
  int64_t Uid = 0;
  TTipoForma Tipo = TTipoForma::Ponto;
  std::vector<QPolygonF> Partes;
  QRectF Extensao;
  std::vector<std::pair<QString, QVariant>> Campos;
  // A hidden shape is not drawn (the importer's filter hides what it leaves out).
  bool Oculta = false;

  // The attribute by name (any letter case); an invalid QVariant when the layer lacks it.
  QVariant GetField(const QString& nome) const;
};

// What a paint rule works on: the shape, its style for this drawing, and the drawing itself.
class TGIS_ShapePintura {
public:
  TGIS_ShapePintura(TGIS_ViewerWnd& visor, TGIS_Layer& camada, const TGIS_Shape& forma, QPainter* pintor);
  const TGIS_Shape& Forma() const { return fForma; }
  TGIS_Layer& Camada() const { return fCamada; }
  QVariant GetField(const QString& nome) const { return fForma.GetField(nome); }
  TEstiloCamada Params;
  // Draws the shape with Params (once; later calls do nothing).
  void Desenhar();
  bool Desenhada() const { return fDesenhada; }

private:
  TGIS_ViewerWnd& fVisor;
  TGIS_Layer& fCamada;
  const TGIS_Shape& fForma;
  QPainter* fPintor;
  bool fDesenhada = false;
};

using TRegraForma = std::function<void(TGIS_ViewerWnd&, TGIS_ShapePintura&)>;
using TRegraRotulo = std::function<bool(TGIS_ViewerWnd&, TGIS_ShapePintura&)>;

class TGIS_Layer {
public:
  virtual ~TGIS_Layer() = default;
  QString Name;
  bool Active = true;
  double MinScale = 0, MaxScale = 1;
  TEstiloCamada Params;
  TRegraForma PaintShapeEvent;
  TRegraRotulo PaintLabelEvent;
  const std::vector<TGIS_Shape>& Formas() const { return fFormas; }
  std::vector<TGIS_Shape>& Formas() { return fFormas; }
  QRectF Extensao() const;

protected:
  std::vector<TGIS_Shape> fFormas;
};

// A layer of one shapefile set (.shp, .shx, .dbf) and its settings file (same name, ".ini",
// section Geral: Visibilidade = the layer's kind, Descricao, Chave). The map maker ships the
// three files scrambled: every block is unscrambled as GDAL reads it, at its file position, with
// the layer's key (the MD5 of the bytes of default key + Chave + default key, in hexadecimal).
// Read plain, with one log line: a layer without a settings file (kind 0, no description), and
// one with no key material at all (no default key and no Chave).
class TGIS_LayerPalvox : public TGIS_Layer {
public:
  std::filesystem::path Path;
  int Visibilidade = 0;
  QString Descricao;
  // The settings file has been read and the key derived (once per layer).
  bool ChaveCarregada = false;
  // The unscrambling key, 16 bytes once derived; empty: the layer is read plain.
  std::string Chave;
  // The map maker's default key ([Mapa] ChaveCamadas, hexadecimal; "" none), set by the loader.
  std::string ChavePadrao;

  // Reads the settings file and derives the key; EGIS naming the file for a Chave that is not
  // hexadecimal.
  void CarregarChaveCamada();
  // Unscrambles (or scrambles: the transform is its own inverse) a block read at `Posicao`.
  void DecodificarBloco(uint64_t Posicao, size_t Quantidade, uint8_t* Buffer);
  // Reads the settings file and every shape; raises EGIS when the shapefile cannot be read.
  void Open();
};

// The per-byte transform of a block at `posicao` of its file with a 16-byte key.
void DecodificarBloco(uint64_t posicao, size_t quantidade, uint8_t* buffer, const std::string& chave);
// Where the map's notes go (the main data module's log); nothing when unset. Keys never reach it.
std::function<void(const std::string&)>& LogMapa();

class TGIS_ViewerWnd : public QWidget {
public:
  explicit TGIS_ViewerWnd(QWidget* dono = nullptr);
  ~TGIS_ViewerWnd() override;

  int Units = 0;  // 20: decimal degrees (the only units this viewer knows)
  bool IncrementalPaint = false;
  QColor Color = Qt::white;

  // The layer list, drawn first to last.
  std::vector<std::unique_ptr<TGIS_Layer>>& Items() { return fCamadas; }
  int Count() const { return static_cast<int>(fCamadas.size()); }
  void Add(std::unique_ptr<TGIS_Layer> camada);
  void Delete(int i);

  // The whole extent of the layers shown in the view (the view keeps its size).
  void RecalcExtent();
  void FullExtent();
  QRectF Extent() const;
  // The map point at the view's centre and the map units per pixel.
  void DefinirVista(QPointF centro, double unidadesPorPixel);
  QPointF Centro() const { return fCentro; }
  double UnidadesPorPixel() const { return fUnidadesPorPixel; }
  // The ratio of a length on the screen to the same length on the ground (1:Zoom scale).
  double Zoom() const;
  // Only the layers whose scale range holds Zoom() are drawn.
  double Scale() const { return Zoom(); }

  QPointF ScreenToMap(QPointF p) const;
  QPointF MapToScreen(QPointF p) const;

  // Painting is held while the lock count is above zero; the unlock that brings it back to zero
  // repaints once. Locks nest.
  void Lock();
  void Unlock();
  bool Travado() const { return fTrava > 0; }
  // No layer, or an empty extent.
  bool IsEmpty() const;
  // What the left button does: drag the view, or zoom into the dragged rectangle (a click zooms
  // in twice around the point). The wheel zooms around the pointer in both modes.
  enum class TModo { Arrastar, Zoom };
  void DefinirModo(TModo modo) { fModo = modo; }
  TModo Modo() const { return fModo; }

  // Draws the layers into an image of the view's size (made without a screen).
  QImage Renderizar();
  // Counts of one drawing (shapes drawn, labels drawn), for tests and benchmarks.
  int64_t FormasDesenhadas() const { return fFormasDesenhadas; }
  int64_t RotulosDesenhados() const { return fRotulosDesenhados; }
  // Increments once per drawing: a rule may keep what it computed for the current one.
  uint64_t PassoPintura() const { return fPasso; }

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  friend class TGIS_ShapePintura;
  void Pintar(QPainter& p);
  void PintarCamada(QPainter& p, TGIS_Layer& camada);
  void PintarForma(QPainter& p, const TGIS_Shape& forma, const TEstiloCamada& e);
  void PintarRotulo(QPainter& p, const TGIS_Shape& forma, const TEstiloCamada& e);
  double Pixels(int tamanho) const;

  std::vector<std::unique_ptr<TGIS_Layer>> fCamadas;
  QPointF fCentro;
  double fUnidadesPorPixel = 0;
  int64_t fFormasDesenhadas = 0, fRotulosDesenhados = 0;
  uint64_t fPasso = 0;
  int fTrava = 0;
  TModo fModo = TModo::Arrastar;
  std::optional<QPointF> fInicioArrasto;
  QPointF fCentroArrasto;
};

}  // namespace cliente::gis
