// The tracking tools (Qt offscreen, no server), each beside a plain baseline in the same run:
//   1. trip cutting of 100,000 positions with stops (ProcessarHistorico) beside a plain loop of
//      the same consecutive DistanciaLatLng calls: points per second;
//   2. the vehicle finder's "Próximo" through every match of a 5,000 x 30 fleet table beside a
//      plain scan of the same cells for the same text: rows per second;
//   3. the history export of a 50,000-point trip as polylines beside OGR writing the same
//      features directly: shapes per second;
//   4. reading a 20 MB scrambled street layer through the unscrambling handler beside the same
//      layer read plain: bytes per second.
// The link and stop settings of (1) come from a source in the process that answers the three
// tables with one row each, so the figure is the cut's own.
//
//   bench_rastreamento [runs=5]
#include <stdexcept>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/base/uVirtualTable.h"
#include "cliente/mapa/uEscritorShape.h"
#include "cliente/mapa/uVisorMapa.h"
#include "cliente/mapa/unExportarHistorico.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unLocalizarVeiculos.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/fonte.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using tabelas::DefCampo;
using tabelas::TipoCampo;

// Fills the definition by member name, so the table layouts below do not depend on the member
// order of DefCampo. The size stays 0 for types that need no length.
DefCampo Campo(const std::string& nome, TipoCampo tipo, int tamanho = 0) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  return c;
}

// The operation's link time, link distance and stop settings, one row per table.
class TFonteLigacao : public tabelas::FonteDados {
public:
  // Chooses the answer by table name alone and ignores the rest of the request. Any name other
  // than the first two receives the stop settings, so a further table needs its own branch.
  std::vector<tabelas::Pacote> Abrir(const tabelas::PedidoAbertura& p) override {
    tabelas::Pacote r;
    r.Nome = p.Tabela;
    if (p.Tabela == "Historico.TempoDeLigacao") {
      r.Campos = {Campo("CODIGO", TipoCampo::Inteiro), Campo("OPERACAO", TipoCampo::Inteiro),
                  Campo("LIGACAOTRAJETO", TipoCampo::Texto, 8)};
      // One hour of link time sits between the two intervals Viagens builds: 30 seconds inside a
      // trip and two hours between trips.
      r.Linhas = {{tabelas::Valor(1), tabelas::Valor(1), tabelas::Valor("01:00:00")}};
    } else if (p.Tabela == "Historico.DistanciaTrajeto") {
      r.Campos = {Campo("CODIGO", TipoCampo::Inteiro), Campo("OPERACAO", TipoCampo::Inteiro),
                  Campo("DISTANCIATRAJETO", TipoCampo::Inteiro)};
      r.Linhas = {{tabelas::Valor(1), tabelas::Valor(1), tabelas::Valor(500)}};
    } else {
      r.Campos = {Campo("CODIGO", TipoCampo::Inteiro), Campo("TEMPOPARADA", TipoCampo::Texto, 8),
                  Campo("OPERADOR", TipoCampo::Texto, 1)};
      r.Linhas = {{tabelas::Valor(1), tabelas::Valor("00:02:00"), tabelas::Valor("T")}};
    }
    return {r};
  }
  // The source is read-only in effect: changes are dropped and no table is answered.
  std::vector<tabelas::RespostaTabela> Aplicar(const std::vector<tabelas::Delta>&) override { return {}; }
};

// Runs the callable once and returns the elapsed wall time in milliseconds: 3,500,000 ns become
// 3.5. Setup that should not count has to stay outside the callable.
template <class F>
double Ms(F&& f) {
  const auto i = bench::AgoraNs();
  f();
  return (bench::AgoraNs() - i) / 1e6;
}

// Collects the rounds of one comparison; the same index in the three vectors is the same round. A
// is the tool being measured and B its baseline, so the order of the arguments matters: 200 ms for
// A and 100 ms for B give 0.5, which is printed as 50%.
struct Resultado {
  std::vector<double> a, b, razao;
  void Par(double msA, double msB) {
    a.push_back(msA);
    b.push_back(msB);
    razao.push_back(msB / msA);  // speed of A as a share of B's
  }
};

// ---------------------------------------------------------------- 1. trip cutting

void Viagens(int rodadas) {
  // Has to stay a multiple of 5,000, because kPontos / 5000 is the number of trips expected at the
  // end.
  constexpr int kPontos = 100000;
  tabelas::Tabela t("Historico");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("LATITUDE", TipoCampo::Inteiro),
                Campo("LONGITUDE", TipoCampo::Inteiro), Campo("DATAHORA", TipoCampo::DataHora),
                Campo("VELOCIDADE", TipoCampo::Inteiro), Campo("PARADO", TipoCampo::Texto, 1),
                Campo("TEMPOMOVIMENTO", TipoCampo::DataHora)});
  // The fixed seed gives the same walk each time the program runs, so figures from different runs
  // describe the same track.
  std::mt19937 g(3);
  std::uniform_int_distribution<int> passo(-150, 150);
  int lat = -23550000, lng = -46630000;
  double hora = 46000.25;
  for (int i = 0; i < kPontos; ++i) {
    // A stop every 50 points, a long silence and a jump of about a kilometre (a new trip) every 5,000.
    hora += (i % 5000 == 0 ? 2.0 / 24 : 30.0 / 86400);
    // i = 0 takes the gap and the jump too, but has no position before it to be cut from. The
    // breaks at 5,000 to 95,000 are 19, hence 20 trips.
    if (i % 5000 == 0) lat += 10000;
    lat += passo(g);
    lng += passo(g);
    t.Acrescentar();
    t.DefinirValor("CODIGO", i + 1);
    t.DefinirValor("LATITUDE", lat);
    t.DefinirValor("LONGITUDE", lng);
    t.DefinirValor("DATAHORA", hora);
    t.DefinirValor("VELOCIDADE", 30);
    // A stop is a single position, including the first of each trip. It must not open a new trip,
    // which the trip count checked below would reveal.
    t.DefinirValor("PARADO", i % 50 == 0 ? "T" : "F");
    t.DefinirValor("TEMPOMOVIMENTO", 0.0);
    t.Gravar();
  }
  // Converted once, outside the clock, so the plain loop measures distances only and no table
  // access.
  const cliente::web::GArrayLatLng pontos(t);
  auto fonte = std::make_shared<TFonteLigacao>();
  Resultado r;
  // The sum is checked after the rounds, which keeps the compiler from dropping the baseline loop
  // as work without a result.
  double soma = 0;
  int viagens = 0;
  for (int k = 0; k <= rodadas; ++k) {
    // The calculator and the list are created inside the clock, so each round starts from an empty
    // result and pays for its own construction.
    const double corte = Ms([&] {
      cliente::setores::TFrmCalculoViagens c(fonte);
      cliente::web::GArrayHistorico lista;
      c.ProcessarHistorico(t, &lista, 1, 7, 1);
      viagens = lista.Count();
    });
    const double laco = Ms([&] {
      for (size_t i = 1; i < pontos.Items.size(); ++i)
        soma += cliente::web::DistanciaLatLng(pontos.Items[i - 1], pontos.Items[i]);
    });
    if (k > 0) r.Par(corte, laco);  // the first is the warm-up
  }
  // A wrong trip count ends the program before any speed is printed, since the figure would belong
  // to a different cut.
  if (viagens != kPontos / 5000 || soma <= 0) {
    fmt::print(stderr, "cut {} trips, expected {}\n", viagens, kPontos / 5000);
    std::exit(1);
  }
  fmt::print(
      "Trip cutting, {} positions with stops ({} trips): median {:.0f} points/s; plain DistanciaLatLng loop {:.0f} "
      "points/s; ratio {:.0f}% (goal >= 40%), {} runs\n",
      kPontos, viagens, kPontos / bench::Mediana(r.a) * 1000, kPontos / bench::Mediana(r.b) * 1000,
      100 * bench::Mediana(r.razao), rodadas);
}

// ---------------------------------------------------------------- 2. "Próximo"

class TFrota : public QWidget, public cliente::setores::IDonoLocalizarFrota {
public:
  // Column 1 holds the searched plates ("NVD0007") and the others a filler such as "valor 7 3".
  TFrota(int linhas, int colunas) {
    setObjectName("frmRastreamentoGeralWeb");
    tabelas::Tabela t("Veiculos");
    std::vector<DefCampo> campos;
    for (int c = 0; c < colunas; ++c) campos.push_back(Campo(fmt::format("C{:02}", c), TipoCampo::Texto, 20));
    t.CriarLocal(campos);
    for (int l = 0; l < linhas; ++l) {
      t.Acrescentar();
      for (int c = 0; c < colunas; ++c)
        t.DefinirValor(fmt::format("C{:02}", c),
                       c == 1 ? fmt::format("NVD{:04}", l) : fmt::format("valor {} {}", l, c));
      t.Gravar();
    }
    tabela = std::make_unique<cliente::TVirtualTable>(t);
    // The grid gets only its dimensions and no cell items. The texts are in tabela; the grid
    // serves to hold the current row.
    grade.setRowCount(linhas);
    grade.setColumnCount(colunas);
  }
  cliente::TVirtualTable& TabelaVeiculos() override { return *tabela; }
  QTableWidget& GradeVeiculos() override { return grade; }
  std::unique_ptr<cliente::TVirtualTable> tabela;
  QTableWidget grade;
};

void Proximo(int rodadas) {
  constexpr int kLinhas = 5000, kColunas = 30;
  // The finder keeps working with this object through a pointer, so it is declared first and
  // destroyed last.
  TFrota frota(kLinhas, kColunas);
  cliente::setores::TfrmLocalizarVeiculos d(&frota);
  // Every 100th vehicle matches ("NVD0000", "NVD0100", ...): 50 matches through the table.
  d.edtLocalizar->setText("00");
  Resultado r;
  int achadas = 0;
  for (int k = 0; k <= rodadas; ++k) {
    const double proximo = Ms([&] {
      // The search puts the grid on the first match, which is why the count starts at 1 and not at
      // 0.
      d.Localizar();
      achadas = 1;
      int anterior = frota.grade.currentRow();
      for (;;) {
        d.btnProximoClick();
        // Matches are visited downwards, so a row that is not below the previous one means the
        // search has wrapped. The equality covers a table with a single match, where the row does
        // not move.
        if (frota.grade.currentRow() <= anterior) break;  // back at the first: the pass is over
        anterior = frota.grade.currentRow();
        ++achadas;
      }
    });
    int plano = 0;
    // Compares cell by cell and leaves a row at its first hit, so plano counts rows: row 100
    // already matches in column 0 ("valor 100 0"), row 7 only in column 1 ("NVD0007").
    const double varredura = Ms([&] {
      for (int l = 0; l < kLinhas; ++l)
        for (int c = 0; c < kColunas; ++c)
          if (frota.tabela->Row(l).fFields[static_cast<size_t>(c)].fValue.find("00") != std::string::npos) {
            ++plano;
            break;
          }
    });
    // Reading the count keeps the scan from being optimised away and stops the run if the text was
    // found nowhere.
    if (plano <= 0) std::exit(1);
    if (k > 0) r.Par(proximo, varredura);
  }
  fmt::print(
      "\"Próximo\" through {} rows x {} columns ({} matches): median {:.0f} rows/s; plain scan of the same cells "
      "{:.0f} rows/s; ratio {:.0f}% (goal >= 50%), {} runs\n",
      kLinhas, kColunas, achadas, kLinhas / bench::Mediana(r.a) * 1000, kLinhas / bench::Mediana(r.b) * 1000,
      100 * bench::Mediana(r.razao), rodadas);
}

// ---------------------------------------------------------------- 3. export

void Exportar(int rodadas, const std::filesystem::path& pasta) {
  constexpr int kPontos = 50000;
  cliente::web::GArrayLatLng v;
  // Positions are one second apart, and the longitude steps through seven values, so consecutive
  // points always differ. Speeds stay below 90 and fit the three-digit field of the baseline.
  for (int i = 0; i < kPontos; ++i)
    v.AddPonto(-23.55 + i * 1e-5, -46.63 + (i % 7) * 1e-5, 46000.5 + i / 86400.0, i % 90, 0, "", "");
  Resultado r;
  for (int k = 0; k <= rodadas; ++k) {
    // Each round writes to new names, so neither side has to replace or delete files of an earlier
    // one.
    const auto a = pasta / fmt::format("dialogo{}.shp", k), b = pasta / fmt::format("ogr{}.shp", k);
    const double dialogo = Ms([&] {
      cliente::gis::TfrmExportarHistorico d(nullptr);
      // The dialog gets only the address of v, which must outlive it.
      d.Pontos = &v;
      // Stands in for the file prompt, which would otherwise wait for a user.
      d.EscolherArquivo = [&] { return QString::fromStdString(a.string()); };
      d.btnSalvarClick();
      if (d.result() != QDialog::Accepted) std::exit(1);
    });
    const double ogr = Ms([&] {
      // Zero size, zero bands and GDT_Unknown are how GDAL creates a dataset that holds only
      // vector layers.
      GDALDatasetH ds = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), b.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
      // GDAL option lists end with a null pointer.
      const char* op[] = {"ENCODING=CP1252", nullptr};
      OGRLayerH l = GDALDatasetCreateLayer(ds, "ogr", nullptr, wkbLineString, const_cast<char**>(op));
      OGRFieldDefnH f1 = OGR_Fld_Create("DATAHORA", OFTString);
      OGR_Fld_SetWidth(f1, 20);
      OGR_L_CreateField(l, f1, FALSE);
      OGRFieldDefnH f2 = OGR_Fld_Create("VELOCIDADE", OFTInteger);
      OGR_Fld_SetWidth(f2, 3);
      OGR_L_CreateField(l, f2, FALSE);
      // The layer has taken its own copy of both definitions by now, so the caller frees them.
      OGR_Fld_Destroy(f1);
      OGR_Fld_Destroy(f2);
      // Starts at 1 because each shape joins a point to the one before it: 50,000 points give
      // 49,999 shapes. The attributes are those of the later point.
      for (int w = 1; w < kPontos; ++w) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
        OGR_F_SetFieldString(f, 0, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", v.Items[w].DataHora).c_str());
        OGR_F_SetFieldInteger(f, 1, v.Items[w].Velocidade);
        OGRGeometryH g = OGR_G_CreateGeometry(wkbLineString);
        // OGR takes x before y, so longitude comes first.
        OGR_G_AddPoint_2D(g, v.Items[w - 1].Longitude, v.Items[w - 1].Latitude);
        OGR_G_AddPoint_2D(g, v.Items[w].Longitude, v.Items[w].Latitude);
        // This variant hands the geometry over to the feature. Destroying f below frees g as well,
        // and a separate destroy would free it twice.
        OGR_F_SetGeometryDirectly(f, g);
        // The result is kept so that the feature is released before a failure is thrown.
        const OGRErr criado = OGR_L_CreateFeature(l, f);
        OGR_F_Destroy(f);
        if (criado != OGRERR_NONE) throw Exception("the direct OGR baseline could not write a feature");
      }
      // Closing flushes what is still buffered, so it belongs inside the clock.
      GDALClose(ds);
    });
    if (k > 0) r.Par(dialogo, ogr);
  }
  fmt::print(
      "History export, {}-point trip as polylines: median {:.0f} shapes/s; OGR writing the same features {:.0f} "
      "shapes/s; ratio {:.0f}% (goal >= 70%), {} runs\n",
      kPontos, (kPontos - 1) / bench::Mediana(r.a) * 1000, (kPontos - 1) / bench::Mediana(r.b) * 1000,
      100 * bench::Mediana(r.razao), rodadas);
}

// ---------------------------------------------------------------- 4. scrambled layer

void Camada(int rodadas, const std::filesystem::path& pasta) {
  // The same default key must be set when the copy is scrambled and when it is read back.
  const std::string padrao = "00112233445566778899AABBCCDDEEFF00112233445566778899AABB";
  const auto plano = pasta / "plano" / "ruas.shp", embaralhado = pasta / "embaralhado" / "ruas.shp";
  for (const auto& p : {plano, embaralhado}) {
    std::filesystem::create_directories(p.parent_path());
    cliente::gis::TEscritorShape e(p, cliente::gis::TTipoShape::Polilinha,
                                   {{"LOGRADOURO", 'C', 24, 0}, {"TIPO", 'C', 8, 0}});
    // Seeded anew for each path, so both layers hold the same shapes and differ only in the
    // scrambling applied later.
    std::mt19937 g(5);
    std::uniform_real_distribution<double> d(-0.05, 0.05);
    for (int i = 0; i < 100000; ++i) {
      e.NovaForma();
      e.DefinirTexto(0, fmt::format("RUA {}", i));
      e.DefinirTexto(1, "RUA");
      double x = -46.6 + d(g), y = -23.5 + d(g);
      // Each street is a diagonal of eight points; x and y are advanced before they are passed on.
      for (int k = 0; k < 8; ++k) e.AdicionarPonto(x += 1e-4, y += 1e-4);
    }
    e.Salvar();
    // The path is copied first because replace_extension changes the object it is called on.
    std::filesystem::remove(std::filesystem::path(p).replace_extension(".cpg"));
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the layer's key is loaded below. Only the scrambled copy gets one.
  std::ofstream(std::filesystem::path(embaralhado).replace_extension(".ini"))
      << "[Geral]\nVisibilidade=200\nChave=00FF\n";
  {
    cliente::gis::TGIS_LayerPalvox c;
    c.Path = embaralhado;
    c.ChavePadrao = padrao;
    // Needs Path and ChavePadrao set beforehand, and has to run before the first block is
    // transformed.
    c.CarregarChaveCamada();
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
      const auto p = std::filesystem::path(embaralhado).replace_extension(ext);
      std::ifstream f(p, std::ios::binary);
      std::string b((std::istreambuf_iterator<char>(f)), {});
      // The decoding routine is used here to scramble plain files. That works only as long as
      // applying it twice gives the original bytes back. The whole file goes through as one block
      // from offset 0, so positions match those of the later reading.
      c.DecodificarBloco(0, b.size(), reinterpret_cast<uint8_t*>(b.data()));
      std::ofstream(p, std::ios::binary) << b;
    }
  }
  // Measured on the plain layer but valid for both: the scrambling works in place and leaves the
  // file sizes unchanged.
  double bytes = 0;
  for (const char* ext : {".shp", ".shx", ".dbf"})
    bytes += static_cast<double>(std::filesystem::file_size(std::filesystem::path(plano).replace_extension(ext)));
  Resultado r;
  for (int k = 0; k <= rodadas; ++k) {
    // Opens a fresh layer for each reading, so nothing loaded earlier is reused. The shape count
    // confirms that the files were really understood, which a wrong key would prevent.
    const auto ler = [&](const std::filesystem::path& p, const std::string& chave) {
      return Ms([&] {
        cliente::gis::TGIS_LayerPalvox c;
        c.Path = p;
        c.ChavePadrao = chave;
        c.Open();
        if (c.Formas().size() != 100000) std::exit(1);
      });
    };
    double a, b;
    // Odd rounds read the plain layer first, even rounds the scrambled one, so the order does not
    // weigh on one side alone.
    if (k % 2) {
      b = ler(plano, "");
      a = ler(embaralhado, padrao);
    } else {
      a = ler(embaralhado, padrao);
      b = ler(plano, "");
    }
    if (k > 0) r.Par(a, b);
  }
  // Bytes / 1000 / milliseconds is megabytes per second: 22,000,000 bytes in 200 ms are 110 MB/s.
  fmt::print(
      "Street layer of {:.1f} MB (100000 shapes): scrambled through the handler median {:.1f} MB/s; plain {:.1f} "
      "MB/s; ratio {:.0f}% (goal >= 70%), {} runs\n",
      bytes / 1e6, bytes / 1e3 / bench::Mediana(r.a), bytes / 1e3 / bench::Mediana(r.b), 100 * bench::Mediana(r.razao),
      rodadas);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which reads the variable when it starts.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Exportar looks up the shapefile driver by name and would get null without this registration.
  GDALAllRegister();
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The process id keeps two runs at the same time out of each other's files.
  const auto pasta = std::filesystem::temp_directory_path() / fmt::format("bench_rastreamento-{}", getpid());
  std::filesystem::create_directories(pasta);
  Viagens(rodadas);
  Proximo(rodadas);
  Exportar(rodadas, pasta);
  Camada(rodadas, pasta);
  std::filesystem::remove_all(pasta);
  return 0;
}
