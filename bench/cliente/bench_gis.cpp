// The vector map (Qt offscreen): 50,000 street shapes (two-point lines of three street kinds)
// drawn into a 392 x 293 image with the streets' paint rule, which sets each shape's width from
// its TIPO and the view's scale, beside the same shapes drawn with one fixed style (no rule), in
// the same run. The figure is the rule drawing's speed as a share of the fixed style's.
//
//   bench_gis [runs=5]
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/mapa/uMapaVetorial.h"

namespace {

using namespace cliente::gis;

constexpr int kFormas = 50000;
constexpr double kX = -46.6, kY = -23.5;

std::unique_ptr<TGIS_Layer> Ruas(bool comRegra) {
  auto c = std::make_unique<TGIS_Layer>();
  c->Name = comRegra ? "ruas com regra" : "ruas estilo fixo";
  c->MinScale = 2.6e-05;
  c->Params.LinhaCor = QColor(220, 224, 194);
  c->Params.LinhaLargura = -6;
  if (comRegra) c->PaintShapeEvent = PintarLogradouro;
  std::mt19937 g(7);
  std::uniform_real_distribution<double> d(-0.01, 0.01), passo(-0.0004, 0.0004);
  const char* tipos[] = {"RUA", "AVENIDA", "RODOVIA"};
  for (int i = 0; i < kFormas; ++i) {
    TGIS_Shape s;
    s.Uid = i + 1;
    s.Tipo = TTipoForma::Linha;
    const QPointF a(kX + d(g), kY + d(g) * 0.75);
    s.Partes.push_back(QPolygonF({a, a + QPointF(passo(g), passo(g))}));
    s.Extensao = s.Partes.front().boundingRect();
    s.Campos = {{QStringLiteral("logradouro"), QStringLiteral("RUA %1").arg(i)},
                {QStringLiteral("TIPO"), QString::fromLatin1(tipos[i % 3])}};
    c->Formas().push_back(std::move(s));
  }
  return c;
}

double Medir(TGIS_ViewerWnd& v) {
  const int64_t inicio = bench::AgoraNs();
  const QImage img = v.Renderizar();
  const double ms = (bench::AgoraNs() - inicio) / 1e6;
  if (v.FormasDesenhadas() != kFormas || img.isNull()) {
    fmt::print(stderr, "drew {} shapes, expected {}\n", v.FormasDesenhadas(), kFormas);
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  TGIS_ViewerWnd regras, fixo;
  for (auto* v : {&regras, &fixo}) {
    v->resize(392, 293);
    // About 5.5 m a pixel: the streets' scale range, the whole set in view.
    v->DefinirVista({kX, kY}, 0.00006);
  }
  regras.Add(Ruas(true));
  fixo.Add(Ruas(false));
  Medir(regras);  // warm-up (fonts, pens)
  Medir(fixo);
  std::vector<double> msRegras, msFixo, partes;
  for (int r = 0; r < rodadas; ++r) {
    // Alternate the order so neither side always runs second.
    double a, b;
    if (r % 2) {
      b = Medir(fixo);
      a = Medir(regras);
    } else {
      a = Medir(regras);
      b = Medir(fixo);
    }
    msRegras.push_back(a);
    msFixo.push_back(b);
    partes.push_back(b / a);
  }
  fmt::print(
      "Vector map, {} street shapes into 392x293: paint rule median {:.1f} ms, one fixed style {:.1f} ms; "
      "rule speed median {:.0f}% of the fixed style's (goal >= 70%)\n",
      kFormas, bench::Mediana(msRegras), bench::Mediana(msFixo), 100 * bench::Mediana(partes));
  return 0;
}
