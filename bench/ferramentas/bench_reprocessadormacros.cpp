// Macro reprocessor benchmark: a store reader log of --mb megabytes (one line in --razao holds a
// list of --respostas macro answers of the terminal, the rest are other functions and terminals)
// filtered and parsed as "Processar" does before the hand-over (line filter, Windows-1252 to
// UTF-8, body split, JSON and contract list), in lines/s of the whole file, beside a plain
// line-by-line read (std::getline) of the same file. --rodadas runs, order alternating; medians.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "contrato/Mobile_Intf.h"
#include "ferramentas/reprocessadormacros/nucleo.h"
#include "plataforma/base/cp1252.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using nlohmann::json;

namespace {

// Builds one CRLF-ended log line whose JSON body lists `respostas` answers. Packet ids and times
// step with `i`, so n = 20 with 5 answers gives ids 20 to 24, one minute apart (1/1440 of a day).
std::string Linha(const std::string& funcao, const std::string& mobile, int n, int respostas) {
  json lista = json::array();
  for (int i = 0; i < respostas; ++i)
    lista.push_back({{"NumeroSerieAVL", "N0000004"},
                     {"NumeroSerieMobile", mobile},
                     {"VersaoArvore", "7"},
                     {"CRC", 4321},
                     {"IDFuncao", "01"},
                     {"IDPacote", n + i},
                     {"IDBaixa", n + i},
                     {"DataHora", 46100.5 + i / 1440.0},
                     {"DataHoraGMT", 46100.625 + i / 1440.0},
                     {"Latitude", -23500000},
                     {"Longitude", -46600000},
                     {"Hodometro", 123456},
                     {"Sessao", "42"},
                     {"ListaCampos", json::array({{{"IdCampo", "0101"}, {"ValorCampo", "CLIENTE ÁGUA"}}})}});
  const json corpo{
      {"Dispositivo", "10"}, {"Tecnologia", "10"}, {"TunelOrigem", "01"}, {"TipoBaixa", true}, {"ListaDados", lista}};
  // The conversion covers the whole line, body included, so the "Á" of the answer leaves here as a
  // single byte. The timed pass then has real Windows-1252 text to turn back into UTF-8 before the
  // JSON is read.
  return plataforma::Utf8ParaCp1252(
      "16/12/26 10:05:00.123 : Msg: Sender[TecladoQuorel] ID[0001] TempoLeituraStomp[001] TopicoResposta[TecladoQuorel] "
      "Funcao[" +
      funcao + "] DataHora[2026-12-16 10:05:00.100] - Texto[" + corpo.dump() + "]\r\n");
}

// Works on its own copy, so the caller's order stays. `v` must hold at least one value; with an
// even count the upper middle one is taken (4 values: index 2).
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = 200;
  int razao = 10, respostas = 5, rodadas = 3;
  fs::path pasta = "/tmp/norvale-bench-reprocessadormacros";
  // Options are read in name and value pairs: a name left without a value at the end is ignored,
  // and an unknown name is skipped together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--mb")
      mb = std::stoul(argv[i + 1]);
    else if (a == "--razao")
      razao = std::stoi(argv[i + 1]);
    else if (a == "--respostas")
      respostas = std::stoi(argv[i + 1]);
    else if (a == "--rodadas")
      rodadas = std::stoi(argv[i + 1]);
    else if (a == "--pasta")
      pasta = argv[i + 1];
  }
  Mobile_Intf::Registrar();
  // The folder is emptied here and deleted at the end, so `--pasta` must name one that holds
  // nothing else.
  fs::remove_all(pasta);
  fs::create_directories(pasta);
  const auto arquivo = pasta / "logLeitorgravadordispositivos.log";
  size_t linhas = 0;
  {
    // The block closes the stream before the first timed read, so no lines are left in its buffer.
    std::ofstream f(arquivo, std::ios::binary);
    const std::string outra = Linha("InformarDadosPeriodico", "X0000001", 1, 1);
    const std::string outroTerminal = Linha("InformarListaDadosMacro", "M0000002", 1, respostas);
    size_t bytes = 0;
    // Megabytes are decimal, and whole lines are written until the target is reached, so the file
    // may pass it by part of a line.
    for (int n = 0; bytes < mb * 1000000; ++n, ++linhas) {
      const std::string l = n % razao == 0   ? Linha("InformarListaDadosMacro", "M0000001", n, respostas)
                            : n % razao == 1 ? outroTerminal
                                             : outra;
      f << l;
      bytes += l.size();
    }
  }
  std::vector<double> reproc, simples;
  size_t mantidas = 0, respostasLidas = 0;
  for (int r = 0; r < rodadas; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool primeiroSimples = (r % 2 == 0);
      // Even rounds run the plain read first and odd rounds the reprocessor, so a file already in
      // the system's cache does not favour the same side each time.
      if ((k == 0) == primeiroSimples) {
        const auto t0 = Relogio::now();
        std::ifstream f(arquivo, std::ios::binary);
        std::string l;
        size_t n = 0, tam = 0;
        while (std::getline(f, l)) {
          ++n;
          tam += l.size();
        }
        simples.push_back(n / std::chrono::duration<double>(Relogio::now() - t0).count());
        if (tam == 0) return 1;
      } else {
        const auto t0 = Relogio::now();
        const std::string bytes = reprocessador::LerArquivo(arquivo);
        size_t total = 0;
        const auto kept = reprocessador::FiltrarLinhas(bytes, "M0000001", &total);
        mantidas = kept.size();
        // Reset each round: the figure printed at the end belongs to one pass, not to the sum of
        // the rounds.
        respostasLidas = 0;
        for (const auto& l : kept) {
          std::string tempo, corpo;
          // A line that can't be split is passed over, yet it still counts in `mantidas`.
          if (!reprocessador::SepararLinha(std::string(l), tempo, corpo)) continue;
          const auto m = reprocessador::LerCorpo(plataforma::Cp1252ParaUtf8(corpo));
          respostasLidas += static_cast<size_t>(m.Lista ? m.Lista->GetCount() : 0);
        }
        // The rate divides the filter's `total`, not the kept lines, so it compares with the plain
        // read, which counts each line of the file.
        reproc.push_back(total / std::chrono::duration<double>(Relogio::now() - t0).count());
      }
    }
  }
  const double a = Mediana(reproc), b = Mediana(simples);
  std::cout << fmt::format("{} lines, {} MB, {} kept, {} answers read\n", linhas, fs::file_size(arquivo) / 1000000,
                           mantidas, respostasLidas);
  std::cout << fmt::format("reprocessor filter+parse: {:.0f} lines/s; plain getline: {:.0f} lines/s; ratio {:.1f}%\n",
                           a, b, 100.0 * a / b);
  fs::remove_all(pasta);
  return 0;
}
