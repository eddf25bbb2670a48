/*
 * Renders one bitmap per alarm, all within the constructor: the map layers are loaded once into a
 * viewer, then GerarImagens asks the source for the alarms and handles them in turn. For each one
 * without an image, DesenharAlarme moves a single marker, sets zoom and view, and leaves the city
 * and district in two shared texts, which GerarImagens paints on the rendered picture. The viewer,
 * the marker layer and those texts are reused from alarm to alarm, so drawing, rendering and
 * saving must finish for one before the next begins.
 */
#include "cliente/relatorios/operacionais/unGerarImagensAlarmes.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "cliente/base/unFormSkin.h"
#include "cliente/mapa/uMapaVetorial.h"
#include "cliente/mapa/uVisorMapa.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::relalarmes {

using gis::TGIS_Layer;
using gis::TGIS_Shape;
using gis::TGIS_ViewerWnd;

namespace {

constexpr double kMicro = 1000000.0;

// Expects red in bits 16 to 23 and blue in the lowest byte: 0xFF8000 gives 255, 128, 0. Higher
// bits are dropped.
QColor DeRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The bounding box discards distant areas cheaply before the polygon test. Parts are tested one by
// one, and lying in one is enough.
bool Contem(const TGIS_Shape& s, QPointF p) {
  if (s.Tipo != gis::TTipoForma::Area || !s.Extensao.contains(p)) return false;
  return std::any_of(s.Partes.begin(), s.Partes.end(),
                     [&](const QPolygonF& parte) { return parte.containsPoint(p, Qt::OddEvenFill); });
}

// With overlapping areas the first in layer order wins. The pointer refers into the layer's own
// list, so it holds only while that list is unchanged.
const TGIS_Shape* FormaEm(const TGIS_Layer& camada, QPointF p) {
  for (const auto& s : camada.Formas())
    if (Contem(s, p)) return &s;
  return nullptr;
}

}  // namespace

TfrmGerarImagensAlarmes::TfrmGerarImagensAlarmes(QWidget* dono,
                                                 const ServidorDataBase_Intf::TRelatorioReferencia& relatorio,
                                                 const std::vector<int64_t>& codigos, TFonteImagens fonte)
    : QWidget(dono), fonte_(std::move(fonte)), veiculo_(relatorio.CodigoVeiculo) {
  setObjectName("frmGerarImagensAlarmes");
  // Only the ends of the list are kept, as the source is asked for a range, so the order of the
  // codes matters.
  if (!codigos.empty()) {
    inicio_ = codigos.front();
    fim_ = codigos.back();
  }
  resize(kLargura, kAltura);
  FAguarde = std::make_unique<TfrmAguarde>(dono);
  FAguarde->SetPermitirFechar(false);
  FAguarde->Mostrar(static_cast<int>(codigos.size()) + 5);
  Aguarde("Carregando Mapas Aguarde...");
  GIS = new TGIS_ViewerWnd(this);
  // The margin test in DesenharAlarme relies on the viewer having exactly this size.
  GIS->resize(kLargura, kAltura);
  try {
    gis::CarregarMapa(*GIS, fonte_.PastaMapas, fonte_.ChavePadrao);
  } catch (const std::exception& e) {
    // The layers loaded before the one that failed are drawn.
    if (gis::LogMapa()) gis::LogMapa()(std::string("TfrmGerarImagensAlarmes.Create: ") + e.what());
  }
  // The names are written on the image, never drawn by the layers.
  for (auto& c : GIS->Items()) {
    const int tipo = gis::TipoCamada(*c);
    if (tipo == 300 || tipo == 600) c->Params.RotuloVisivel = false;
  }
  Aguarde("Carregando Alarmes Aguarde...");
  GerarImagens();
  FAguarde->Fechar();
}

// Defined here because the header only forward-declares TfrmAguarde, and unique_ptr needs the
// complete type to delete it.
TfrmGerarImagensAlarmes::~TfrmGerarImagensAlarmes() = default;

void TfrmGerarImagensAlarmes::Aguarde(const QString& texto) {
  mensagens_.push_back(texto);
  FAguarde->SetMensagem(texto);
  FAguarde->Incrementar();
}

void TfrmGerarImagensAlarmes::GerarImagens() {
  std::error_code ec;
  std::filesystem::create_directories(fonte_.PastaImagens, ec);
  if (!fonte_.Alarmes) return;
  for (const auto& a : fonte_.Alarmes(veiculo_, inicio_, fim_)) {
    Aguarde("Criando mapa para o alarme : " +
            QString::fromStdString(a.DescricaoUsuario.empty() ? a.Descricao : a.DescricaoUsuario));
    // Named from the integer code only: a data text never reaches a path.
    const auto arquivo = fonte_.PastaImagens / NomeImagemAlarme(a.Codigo);
    // Tested after the wait message, so the progress also advances for images that are kept.
    if (std::filesystem::exists(arquivo, ec)) continue;
    if (!DesenharAlarme(a)) continue;
    QImage img = GIS->Renderizar();
    {
      // The inner block ends the painter before the image is saved.
      QPainter p(&img);
      QFont f = p.font();
      f.setBold(true);
      f.setPointSize(8);
      p.setFont(f);
      p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(DeRgb(CorAlarme(std::string("$00C2E0DC"))));
      // drawText places the baseline, so the ascent is added to make 5 and 20 the tops of the two
      // lines.
      const QFontMetrics fm(f);
      p.drawText(QPoint(15, 5 + fm.ascent()), lblCidade.toUpper());
      p.drawText(QPoint(15, 20 + fm.ascent()), lblBairro.toUpper());
    }
    img.save(QString::fromStdString(arquivo.string()), "BMP");
  }
}

bool TfrmGerarImagensAlarmes::DesenharAlarme(const TAlarmeImagem& a) {
  const double lon = a.Longitude / kMicro, lat = a.Latitude / kMicro;
  if (lon == 0 || lat == 0) return false;
  // Created on the first alarm with a position. The viewer takes ownership, and only a plain
  // pointer is kept for the later alarms.
  if (!camadaAlarmes_) {
    auto c = std::make_unique<TGIS_Layer>();
    c->Name = "Alarmes";
    c->MinScale = 0;
    c->MaxScale = 1e30;
    c->Params.MarcadorTamanho = 150;
    camadaAlarmes_ = c.get();
    GIS->Add(std::move(c));
  }
  const QPointF ponto(lon, lat);
  auto& formas = camadaAlarmes_->Formas();
  // Emptied so that each image shows its own marker alone.
  formas.clear();
  TGIS_Shape s;
  s.Uid = a.Codigo;
  s.Tipo = gis::TTipoForma::Ponto;
  s.Partes = {QPolygonF{ponto}};
  s.Extensao = QRectF(ponto, ponto);
  formas.push_back(std::move(s));
  TDesenhoAlarme d;
  d.Codigo = a.Codigo;
  d.Cor = DeRgb(CorAlarme(a.Cor));
  camadaAlarmes_->Params.MarcadorCor = d.Cor;
  if (a.Alarme == 10 || a.Alarme == 20 || a.Alarme == 30) {
    camadaAlarmes_->Params.MarcadorContornoCor = a.Alarme == 10   ? fonte_.NivelBaixo
                                                 : a.Alarme == 20 ? fonte_.NivelMedio
                                                                  : fonte_.NivelAlto;
    camadaAlarmes_->Params.MarcadorContornoLargura = -2;
  }
  // Zoom is the inverse of the viewer's scale: 0.001 degrees per pixel gives 1000 pixels per
  // degree. The test avoids a division by zero.
  d.Zoom = GIS->UnidadesPorPixel() > 0 ? 1.0 / GIS->UnidadesPorPixel() : 0;
  for (auto& c : GIS->Items()) {
    const int tipo = gis::TipoCamada(*c);
    if (tipo == 400) {
      d.Zoom = FormaEm(*c, ponto) ? kZoomDentroArea : kZoomFora;
      // Only the scale changes here. The centre stays, and the check after the loop moves it when
      // needed.
      GIS->DefinirVista(GIS->Centro(), 1.0 / d.Zoom);
    } else if (tipo == 600) {
      if (const auto* f = FormaEm(*c, ponto)) lblCidade = f->GetField("nome").toString();
    } else if (tipo == 300) {
      if (const auto* f = FormaEm(*c, ponto)) lblBairro = f->GetField("bairro").toString();
    }
  }
  // Centred when it falls outside the view shrunk by 50 pixels on each side.
  const QPointF tela = GIS->MapToScreen(ponto);
  // With 392 by 293 pixels, the marker may stay between 50 and 342 across and 50 and 243 down.
  if (!QRectF(50, 50, kLargura - 100, kAltura - 100).contains(tela))
    GIS->DefinirVista(ponto, GIS->UnidadesPorPixel() > 0 ? GIS->UnidadesPorPixel() : 1.0 / kZoomFora);
  d.Cidade = lblCidade;
  d.Bairro = lblBairro;
  desenhados_.push_back(d);
  return true;
}

}  // namespace cliente::relalarmes
