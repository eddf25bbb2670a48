// The fleet statistics' "Sintético" template: 100 vehicle pages, each with its five charts (two
// pies, three bar charts), laid out and drawn to PDF, pages per second, beside the same pages with
// the charts hidden in the same run. No server, no database (Qt offscreen).
//
//   bench_estatistico_graficos [runs=5] [copy of the charted PDF]
#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
// Times here are fractions of a day, so 10 * kHora is ten hours and the period total of 1 is the
// full day between the start 46000 and the end 46001.
constexpr double kHora = 1.0 / 24;
constexpr int kVeiculos = 100;

// Fills, in memory, the list that main hands to Montar. The values depend on the vehicle index
// alone, so repeated executions draw the same pages.
std::unique_ptr<sdb::ListaEstatisticos> Resposta() {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  const std::pair<const char*, double> eventos[] = {{"46", 10 * kHora}, {"48", 8 * kHora}, {"16", 9 * kHora},
                                                    {"28", kHora / 6},  {"40", 2 * kHora}, {"38", kHora}};
  for (int v = 0; v < kVeiculos; ++v) {
    auto& e = r->Add();
    e.CodigoVeiculo = 1000 + v;
    e.Placa = fmt::format("BEN{:04d}", v);
    e.Veiculo = fmt::format("CAMINHAO {}", v);
    e.Identificador = fmt::format("{:03d}", v);
    e.DataHoraInicio = 46000;
    e.DataHoraTermino = 46001;
    auto& d = e.GetEstatisticos().Add();
    d.Codigo = 5000 + v;
    d.KmTotal = 100 + v;
    d.HodometroTotal = 50000 + v;
    d.VelocidadeMaxima = 80;
    d.VelocidadeMedia = 40;
    d.TempoTotalMovimento = 5 * kHora;
    d.TempoTotalPeriodo = 1;
    for (const auto& [id, tempo] : eventos) {
      auto& ev = d.GetEventos().Add();
      ev.Identificador = id;
      ev.Descricao = std::string("Evento ") + id;
      ev.Abreviatura = id;
      ev.TempoTotal = tempo;
      // Cycles through 1 to 7: vehicle 0 gets 1, vehicle 6 gets 7, vehicle 7 gets 1 again.
      ev.Total = v % 7 + 1;
      ev.Percentual = 10;
      ev.Peso = 1;
    }
    // Five adjoining bands from 0 to 2500. The time grows with the band and varies by vehicle:
    // band 4 of vehicle 2 gets (4 + 1 + 2) tenths of an hour, 42 minutes.
    for (int b = 0; b < 5; ++b) {
      auto& f = d.GetFaixaGiroMotor().Add();
      f.Minimo = b * 500;
      f.Maximo = (b + 1) * 500;
      f.TempoTotal = (b + 1 + v % 3) * kHora / 10;
    }
    // Six bands of 20 from 0 to 120, with times falling from 36 minutes in the first to 6 in the
    // last.
    for (int b = 0; b < 6; ++b) {
      auto& f = d.GetFaixaVelocidade().Add();
      f.Minimo = b * 20;
      f.Maximo = (b + 1) * 20;
      f.TempoTotal = (6 - b) * kHora / 10;
    }
    // Six four-hour bands cover the whole day; their times repeat 15, 30 and 45 minutes.
    for (int b = 0; b < 6; ++b) {
      auto& f = d.GetFaixaHorarioMov().Add();
      f.Minimo = b * 4 * kHora;
      f.Maximo = (b + 1) * 4 * kHora;
      f.TempoTotal = (b % 3 + 1) * kHora / 4;
    }
  }
  return r;
}

// One PDF of the report, in seconds.
double Gerar(cliente::TMontagemEstatisticoAVL& m, bool graficos, const std::filesystem::path& pdf) {
  // The report is built anew for each PDF, so the handlers that hide the charts in one call don't
  // carry over to the next charted one.
  auto r = cliente::TfrmRelatorioEstatisticoAVL::ModeloSintetico(m, false);
  r->Registrar("ppDBText28GetText", [](cliente::TEvento&) {});
  r->Registrar("pprEstatisticoSinteticoBeforePrint", [](cliente::TEvento&) {});
  if (!graficos)
    for (const char* g : {"chrtEficienciaMotoristaPrint", "chrtEficienciaOperacaoPrint", "chrtMovimentacaoPrint",
                          "chrtVelocidadePrint", "chrtGiroMotorPrint"})
      r->Registrar(g, [](cliente::TEvento& e) { e.Visivel = false; });
  // Both variants share m, so the cursor goes back to the first vehicle before the clock starts.
  // The timed part is GerarPDF alone.
  m.cdsVeiculos.Primeiro();
  const long long t0 = bench::AgoraNs();
  cliente::GerarPDF(*r, pdf);
  return (bench::AgoraNs() - t0) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is being constructed, so the variable has to
  // be set before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto resposta = Resposta();
  cliente::TMontagemEstatisticoAVL m;
  m.Montar(*resposta, cliente::TVarianteEstatisticoAVL::Sintetico, {}, "", [](const std::string&) {});
  const auto pasta = std::filesystem::temp_directory_path() / fmt::format("bench_estatistico_graficos_{}", ::getpid());
  std::filesystem::create_directories(pasta);
  std::vector<double> com, sem, razoes;
  // The two variants run back to back and are compared within the pair. For example, 2 s with
  // charts is 50 pages/s, 1 s without is 100, and the ratio is 50%.
  for (int e = 0; e < execucoes; ++e) {
    com.push_back(kVeiculos / Gerar(m, true, pasta / "com.pdf"));
    sem.push_back(kVeiculos / Gerar(m, false, pasta / "sem.pdf"));
    razoes.push_back(com.back() / sem.back());
  }
  // A copy of the charted PDF to look at, when asked for.
  if (argc > 2)
    std::filesystem::copy_file(pasta / "com.pdf", argv[2], std::filesystem::copy_options::overwrite_existing);
  // Has to stay after the optional copy, which reads com.pdf from this folder.
  std::filesystem::remove_all(pasta);
  fmt::print(
      "synthetic fleet statistics to PDF ({} vehicle pages): median {:.1f} pages/s with the five charts, {:.1f} "
      "pages/s without them; median ratio {:.1f}% (goal >= 30%)\n",
      kVeiculos, bench::Mediana(com), bench::Mediana(sem), bench::Mediana(razoes) * 100);
  return 0;
}
