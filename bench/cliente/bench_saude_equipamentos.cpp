// The equipment health report's spreadsheet over 100,000 health records of 2,000 units (each unit
// 50 records, a flag changing now and then): the window's walk keeping each unit's first, last
// and changed records, the banded template laid out and written straight to XLSX, beside the same
// walk over plain structs with libxlsxwriter writing the kept rows directly, in the same run.
// No server, no database; Qt offscreen.
//
//   bench_saude_equipamentos [runs=3]
#include <QApplication>

#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/estatisticos/unRelatorioOlhoVivo.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"

namespace {

constexpr const char* kMarcas[] = {"FALHA_CHIP",
                                   "CELULAR_FRACO",
                                   "ANTENA_CORTADA",
                                   "SEM_TACOGRAFO",
                                   "FREIO_ESTACIONAMENTO",
                                   "SEM_LEITURA_FREIO_PEDAL",
                                   "SEM_IGNICAO",
                                   "SEM_GIRO",
                                   "BATERIA",
                                   "AVL_RESET",
                                   "RESET_GPS",
                                   "CARRO_UTILIZADO"};

struct TRegistro {
  std::string Serie, Identificador, Placa;
  std::string Marcas;  // one 'T' or 'F' per mark
  TDateTime Quando;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 3;
  constexpr int kUnidades = 2000, kPorUnidade = 50;
  std::mt19937 g(144);
  std::uniform_int_distribution<int> muda(0, 19), qual(0, 11);
  std::vector<TRegistro> registros;
  const TDateTime inicio = plataforma::CodificarDataHora(2009, 3, 1);
  for (int u = 0; u < kUnidades; ++u) {
    std::string marcas(12, 'F');
    for (int r = 0; r < kPorUnidade; ++r) {
      if (muda(g) == 0) {
        char& m = marcas[static_cast<size_t>(qual(g))];
        m = m == 'T' ? 'F' : 'T';
      }
      registros.push_back({fmt::format("N{:07}", u), fmt::format("{:05}", u), fmt::format("NVD{:04}", u % 10000),
                           marcas, inicio + r / 24.0});
    }
  }
  tabelas::Tabela unidades, local;
  local.CriarLocal(cliente::TfrmRelatorioOlhoVivo::CamposUnidades());
  // The server's answer, as the window's remote table holds it.
  tabelas::Pacote resposta;
  resposta.Campos = cliente::TfrmRelatorioOlhoVivo::CamposUnidades();
  auto indice = [&](const char* nome) {
    for (size_t i = 0; i < resposta.Campos.size(); ++i)
      if (resposta.Campos[i].Nome == nome) return i;
    return resposta.Campos.size();
  };
  for (const auto& r : registros) {
    std::vector<tabelas::Valor> v(resposta.Campos.size());
    v[indice("NUMERO_SERIE")] = tabelas::Valor(r.Serie);
    v[indice("IDENTIFICADOR")] = tabelas::Valor(r.Identificador);
    v[indice("PLACA")] = tabelas::Valor(r.Placa);
    for (size_t m = 0; m < 12; ++m) v[indice(kMarcas[m])] = tabelas::Valor(std::string(1, r.Marcas[m]));
    v[indice("DATAHORA")] = tabelas::Valor(r.Quando);
    resposta.Linhas.push_back(std::move(v));
  }
  unidades.CarregarPacote(std::move(resposta));
  const auto pasta = std::filesystem::temp_directory_path() / "bench_saude_equipamentos";
  std::filesystem::create_directories(pasta);
  cliente::AbridorArquivos() = [](const std::filesystem::path&) {};
  std::vector<double> janela, direta, razoes;
  size_t mantidas = 0;
  for (int e = 0; e < execucoes; ++e) {
    long long t0 = bench::AgoraNs();
    cliente::TfrmRelatorioOlhoVivo::GravarHistorico(unidades, local, pasta / "janela.xlsx");
    long long t1 = bench::AgoraNs();
    std::vector<std::pair<std::string, std::string>> chaves;
    chaves.reserve(registros.size());
    for (const auto& r : registros) chaves.emplace_back(r.Identificador, r.Marcas);
    const auto kept = cliente::TfrmRelatorioOlhoVivo::LinhasMantidas(chaves);
    lxw_workbook* livro = workbook_new((pasta / "direta.xlsx").c_str());
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_row_t linha = 0;
    for (size_t i : kept) {
      const auto& r = registros[i];
      lxw_col_t c = 0;
      worksheet_write_string(folha, linha, c++, r.Serie.c_str(), nullptr);
      worksheet_write_string(folha, linha, c++, r.Placa.c_str(), nullptr);
      worksheet_write_string(folha, linha, c++, r.Identificador.c_str(), nullptr);
      worksheet_write_string(folha, linha, c++, fmt::format("{:.4f}", r.Quando).c_str(), nullptr);
      for (char m : r.Marcas) worksheet_write_string(folha, linha, c++, m == 'T' ? "X" : "", nullptr);
      ++linha;
    }
    workbook_close(livro);
    long long t2 = bench::AgoraNs();
    mantidas = kept.size();
    janela.push_back((t1 - t0) / 1e6);
    direta.push_back((t2 - t1) / 1e6);
    razoes.push_back(janela.back() / direta.back());
  }
  std::filesystem::remove_all(pasta);
  fmt::print(
      "health history ({} records of {} units, {} kept): median {:.0f} ms through the window's template, {:.0f} ms "
      "with libxlsxwriter directly; median ratio {:.2f}x (goal <= 2x)\n",
      registros.size(), kUnidades, mantidas, bench::Mediana(janela), bench::Mediana(direta), bench::Mediana(razoes));
  return 0;
}
