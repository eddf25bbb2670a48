// Logger throughput: 8 threads (MultiThread on) writing lines through TNorvaleLogger, against a
// baseline in the same run: the same number of threads writing the same lines with one raw
// write(2) each to an O_APPEND file. Several runs; medians and their ratio.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <thread>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/pasta_programa.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

int Arg(int argc, char** argv, const std::string& nome, int padrao) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == nome) return std::atoi(argv[i + 1]);
  return padrao;
}

std::string Texto(int t, int i) {
  return fmt::format("Thread {} linha {} Processando posição do veículo 12345 setor 67", t, i);
}

double RodarLogger(const fs::path& pasta, int threads, int linhas) {
  plataforma::config::DefinirPastaPrograma(pasta);
  TNorvaleLogger log;
  log.SetDiretorio("Logs\\Bench\\");
  log.SetMultiThread(true);
  log.Adicionar("aquecimento", false);
  const auto inicio = Relogio::now();
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < linhas; ++i) log.Adicionar(Texto(t, i), false, {}, stDebug);
    });
  for (auto& t : ts) t.join();
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  return threads * static_cast<double>(linhas) / s;
}

double RodarWrite(const fs::path& pasta, int threads, int linhas) {
  const fs::path arq = pasta / "bruto.log";
  const int fd = ::open(arq.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  const auto inicio = Relogio::now();
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < linhas; ++i) {
        // The same line the logger writes: stamp, text, CRLF (left in UTF-8: two bytes longer).
        const std::string linha = "16/12/26 21:17:38.057 : " + Texto(t, i) + "\r\n";
        if (::write(fd, linha.data(), linha.size()) < 0) std::abort();
      }
    });
  for (auto& t : ts) t.join();
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  ::close(fd);
  return threads * static_cast<double>(linhas) / s;
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = Arg(argc, argv, "--threads", 8);
  const int linhas = Arg(argc, argv, "--linhas", 50000);
  const int execucoes = Arg(argc, argv, "--execucoes", 5);
  const fs::path base = fs::temp_directory_path() / fmt::format("norvale-bench-logger-{}", ::getpid());

  std::vector<double> logger, bruto;
  for (int r = 0; r < execucoes; ++r) {
    const fs::path pasta = base / std::to_string(r);
    fs::create_directories(pasta);
    // Alternate the order so that neither side always runs on a warmer page cache.
    if (r % 2 == 0) {
      logger.push_back(RodarLogger(pasta, threads, linhas));
      bruto.push_back(RodarWrite(pasta, threads, linhas));
    } else {
      bruto.push_back(RodarWrite(pasta, threads, linhas));
      logger.push_back(RodarLogger(pasta, threads, linhas));
    }
    fmt::print("run {}: logger {:.0f} lines/s, raw write(2) {:.0f} lines/s\n", r + 1, logger.back(), bruto.back());
    fs::remove_all(pasta);
  }
  fs::remove_all(base);
  const double ml = Mediana(logger), mb = Mediana(bruto);
  fmt::print("{} threads x {} lines, {} runs\n", threads, linhas, execucoes);
  fmt::print("median logger:         {:.0f} lines/s\n", ml);
  fmt::print("median raw write(2):   {:.0f} lines/s\n", mb);
  fmt::print("ratio logger / raw:    {:.2f}\n", ml / mb);
  return 0;
}
