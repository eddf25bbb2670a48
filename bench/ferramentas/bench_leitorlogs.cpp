// LeitorLogs benchmarks.
//   leitura:   a day of unit logs (--unidades units, a periodic packet with a short track every
//              --intervalo minutes and one history download each) read, reassembled and
//              decoded, in MB/s, beside a plain line-by-line read of the same files;
//   historico: --pontos history points rebuilt and applied (filter query, command file,
//              prepared calls of SYS_INSERIRHISTORICO_REPROC in one transaction), in rows/s,
//              beside the database wrapper's raw INSERT of the same rows.
// Each measure runs --rodadas times (order alternating); medians last. Files and databases go
// to --pasta (default /tmp/norvale-bench-leitorlogs, recreated).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "ferramentas/leitorlogs/armazem.h"
#include "ferramentas/leitorlogs/historico.h"
#include "ferramentas/leitorlogs/leitor_linhas.h"
#include "plataforma/base/datahora.h"
#include "tests/suporte/ambiente.h"

// Writes one synthetic log file per unit, then times two ways of reading those same files, and
// afterwards times two ways of filling a database with the same list of points. Ponto and Be build
// the binary packets, Hex turns them into text and Linha wraps that text as a log line. In both
// halves of main, even passes run the LeitorLogs code and odd passes the plain baseline, so each
// gets --rodadas figures. Files, databases and point lists are prepared before the clock starts.
extern char** environ;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;
using namespace leitorlogs;
using Relogio = std::chrono::steady_clock;

namespace {

// The unsigned loop variable matters: with a signed char, bytes from 0x80 up would give negative
// indexes into the digit table. 0x5B gives "5B".
std::string Hex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : b) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}
// Big-endian, the low n bytes of v; higher ones are dropped. Be(45, 2) gives 00 2D.
std::string Be(uint64_t v, int n) {
  std::string r;
  for (int i = n - 1; i >= 0; --i) r.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return r;
}
// One 15-byte point; the last two bytes stay zero. The hour is split over two bytes: h = 13 puts 1
// in the top two bits of r[1], above the seconds, and 5 in the top three bits of r[2], above the
// day 17. Day, month and year are fixed to the date Linha prints.
std::string Ponto(int h, int mi, int s, int32_t lon, int32_t lat) {
  std::string r(15, '\0');
  // Keeps 27 bits of each two's complement coordinate, so negatives survive within about 67.1
  // million either way. r[5] holds the top three bits of both: -1400000 and -1300000 each leave 7,
  // giving 0x77.
  const uint32_t lo = static_cast<uint32_t>(lon) & 0x7FFFFFF, la = static_cast<uint32_t>(lat) & 0x7FFFFFF;
  r[0] = static_cast<char>(mi);
  r[1] = static_cast<char>(((h >> 3) << 6) | s);
  r[2] = static_cast<char>(((h & 7) << 5) | 17);
  r[3] = 12;
  r[4] = 26;
  r[5] = static_cast<char>(((la >> 24) << 4) | (lo >> 24));
  r[6] = static_cast<char>(lo >> 16);
  r[7] = static_cast<char>(lo >> 8);
  r[8] = static_cast<char>(lo);
  r[9] = static_cast<char>(la >> 16);
  r[10] = static_cast<char>(la >> 8);
  r[11] = static_cast<char>(la);
  r[12] = 40;
  return r;
}
// tam is the payload's size in bytes, half the length of hex, and is printed in hexadecimal: 545
// becomes 0221.
std::string Linha(int h, int m, int s, bool in, size_t tam, const std::string& hex) {
  return fmt::format("17/12/26 {:02}:{:02}:{:02}.000 : {}(00002A {} {:04X}) 1/1 {}({})", h, m, s, in ? "IN " : "OUT",
                     in ? "00 01" : "01 00", tam, in ? "" : ">", hex);
}
// Sorts its own copy. With an even count it takes the upper middle value, so 10 and 20 give 20; an
// empty list gives 0.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
// Runs a program with its standard output discarded and returns its exit code, or -1 if it did not
// start or did not exit normally. The first argument must be a path, since posix_spawn does not
// search PATH. argv points into the strings of a, which must not change before the spawn.
int Executar(std::vector<std::string> a) {
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&acoes);
  int st;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int unidades = 1000, intervalo = 5, pontos = 5000, rodadas = 3;
  fs::path pasta = "/tmp/norvale-bench-leitorlogs";
  // Options come in name and value pairs; an unknown name is skipped with its value, and a last
  // name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--unidades") unidades = std::stoi(v);
    if (a == "--intervalo") intervalo = std::stoi(v);
    if (a == "--pontos") pontos = std::stoi(v);
    if (a == "--rodadas") rodadas = std::stoi(v);
    if (a == "--pasta") pasta = v;
  }
  // Deletes the whole tree, so --pasta must not name a folder with anything to keep.
  fs::remove_all(pasta);
  fs::create_directories(pasta);

  // --- a day of unit logs
  std::vector<fs::path> arquivos;
  uint64_t bytes = 0;
  for (int u = 1; u <= unidades; ++u) {
    const std::string serial = fmt::format("N{:07}", u);
    const fs::path f = pasta / "Logs" / serial / ("avl_" + serial + "_261217.log");
    fs::create_directories(f.parent_path());
    std::ofstream o(f, std::ios::binary);
    // The interval must be above zero or the loop never ends; 5 gives 288 packets per unit.
    for (int m = 0; m < 24 * 60; m += intervalo) {
      // Three points ten seconds apart, with the hour three ahead of the log line's, matching the
      // -3 offset given to the decoder. From 21:00 on it is held at 23, because Ponto cannot move
      // to the next day.
      std::string trilha;
      for (int k = 0; k < 3; ++k)
        trilha += Ponto(m / 60 + 3 < 24 ? m / 60 + 3 : 23, m % 60, 10 * k, -1400000 - m, -1300000 - u);
      std::string p(19, '\x11');
      p[0] = '[';
      p[1] = 0x62;
      p[6] = 0;
      p += '\0';
      p += Be(trilha.size(), 2) + trilha;
      o << Linha(m / 60, m % 60, 0, true, p.size(), Hex(p)) << "\r\n";
    }
    // The download: 200 points, one a minute from 12:00 to 15:19, make 3000 bytes, or 3004 with
    // the four-byte header.
    std::string t;
    for (int k = 0; k < 200; ++k) t += Ponto(12 + k / 60, k % 60, 0, -1400000 - k * 50, -1300000);
    const std::string b = std::string("[\x08", 2) + Be(t.size(), 2) + t;
    o << Linha(12, 0, 0, false, 4, "6B080000") << "\r\n";
    // Cuts the download into 545-byte pieces, one second apart: 3004 bytes give five full lines
    // and one of 279. Only the first carries the header.
    for (size_t off = 0, k = 0; off < b.size(); off += 545, ++k)
      o << Linha(12, 0, 1 + static_cast<int>(k), true, std::min<size_t>(545, b.size() - off), Hex(b.substr(off, 545)))
        << "\r\n";
    o << Linha(12, 1, 0, true, 2, "5B5B") << "\r\n";
    // Closed before the size is taken, as text still in the stream's buffer would not be counted.
    o.close();
    bytes += fs::file_size(f);
    arquivos.push_back(f);
  }
  fmt::print("leitura: {} unidades, {:.1f} MB de logs\n", unidades, bytes / 1e6);
  TContextoDecodificacao ctx;
  // A fixed offset and a fixed current time, the day after the logs, keep the decoding independent
  // of when and where the benchmark runs.
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
  ctx.Agora = [] { return plataforma::CodificarDataHora(2026, 12, 18); };
  std::vector<double> proc, puro;
  uint64_t registros = 0;
  for (int r = 0; r < 2 * rodadas; ++r) {
    const auto t0 = Relogio::now();
    if (r % 2 == 0) {
      // Restarted on each decoding pass, so the report shows the points of one pass and not their
      // sum.
      registros = 0;
      // Declared before the reader, whose callback holds a reference to it, so it is destroyed
      // after the reader.
      TArmazemPacotes armazem(ctx, [](double) { return true; }, {});
      TLeitorLinhas leitor(TiposDoNome("Histórico"),
                           {[](double) { return true; },
                            [&](const std::string& s, const std::string& h, bool m, const TTipoPacote& t) {
                              armazem.AdicionarPacoteEquipamento(s, h, m, t);
                            },
                            {},
                            {}});
      for (auto& f : arquivos) {
        const std::string serial = f.parent_path().filename().string();
        leitor.Limpar();
        leitor.VerificarAdicionarArquivo(serial, f, false);
        // Counted before Liberar is called for the unit; a null result adds nothing.
        if (auto* u = armazem.Unidade(serial)) registros += u->Historico.size();
        armazem.Liberar(serial);
      }
      proc.push_back(bytes / 1e6 / std::chrono::duration<double>(Relogio::now() - t0).count());
    } else {
      uint64_t n = 0;
      for (auto& f : arquivos) {
        std::ifstream i(f, std::ios::binary);
        for (std::string l; std::getline(i, l);) n += l.size();
      }
      puro.push_back(bytes / 1e6 / std::chrono::duration<double>(Relogio::now() - t0).count());
      // Zero means no text was read, as with --unidades 0, and the run stops here with code 1.
      if (n == 0) return 1;
    }
  }
  fmt::print(
      "leitura: lido, remontado e decodificado {:.1f} MB/s ({} pontos), leitura linha a linha {:.1f} MB/s: {:.1f}%\n",
      Mediana(proc), registros, Mediana(puro), 100 * Mediana(proc) / Mediana(puro));

  // --- history rows
  if (pontos <= 0) return 0;
  std::vector<double> reconstruidos, brutos;
  for (int r = 0; r < 2 * rodadas; ++r) {
    // Each pass gets its own new database, so rows of an earlier pass cannot affect its time.
    const fs::path banco = pasta / fmt::format("h{}.fdb", r);
    if (Executar({std::string(NORVALE_FONTES) + "/scripts/database.sh", "create", banco.string()}) != 0) {
      fmt::print("scripts/database.sh create {} falhou\n", banco.string());
      return 1;
    }
    bd::ParametrosConexao p;
    p.Banco = banco.string();
    bd::TBancoDados b(p);
    TListaHistorico lista;
    for (int k = 0; k < pontos; ++k) {
      auto x = std::make_unique<DBDispositivos_Intf::TPontosBaixaRastreamento>();
      // Times are in days, so this steps ten seconds per point; 5000 points span almost 14 hours.
      x->DataHoraGMT = plataforma::CodificarDataHora(2026, 12, 1) + k / 86400.0 * 10;
      x->DataHora = x->DataHoraGMT - 3 / 24.0;
      x->Latitude = -23000000 - k;
      x->Longitude = -46000000 - k;
      x->Velocidade = 40;
      x->Hodometro = 100000 + k * 10;
      x->Consumo = x->Ignicao = x->Parado = x->Chuva = x->AberturaPorta = x->FechamentoPorta = "F";
      // std::move is only a cast here: the key is read from x before emplace takes the pointer
      // over.
      lista.emplace(ChaveTempo(x->DataHora), std::move(x));
    }
    const auto t0 = Relogio::now();
    if (r % 2 == 0) {
      TOpcoesReprocessamento o;
      // Local times start at 21:00 on 30 November, three hours before the first GMT time, so the
      // range must open on that day. Its end leaves room for about 260,000 points.
      o.DataInicio = plataforma::CodificarDataHora(2026, 11, 30);
      o.DataFim = plataforma::CodificarDataHora(2026, 12, 31);
      o.HodometroMetros = true;
      o.ExecutarScript = true;
      o.CaminhoLogs = pasta;
      std::atomic<bool> cancelar{false};
      TReconstrucaoHistorico h(b, o, {}, cancelar);
      TVeiculo v;
      v.CodigoVeiculo = 10;
      v.CodigoDispositivo = 20;
      v.NumeroSerie = "N0000001";
      int n = 0;
      h.Processar(v, lista, n);
      // The rate uses the count left in n by Processar, while the baseline divides pontos.
      reconstruidos.push_back(n / std::chrono::duration<double>(Relogio::now() - t0).count());
    } else {
      // One transaction and one command serve all rows, and the commit falls inside the measured
      // time.
      bd::TTransacao t(b);
      bd::TComando q(t,
                     "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                     "CODIGO_PENDENCIA, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, SINALCELULAR, "
                     "SINALGPS, TEMPOMOVIMENTO, CONSUMO, IGNICAO, PARADO, CHUVA, ABERTURA_PORTA, FECHAMENTO_PORTA, "
                     "HODOMETRO, HODOMETRO_SOBRA) VALUES (NEXT VALUE FOR GEN_RASTREAMENTO_HISTORICO, :V, :D, 999, "
                     ":DH, :DG, :LA, :LO, :VE, 0, 0, 0, 'F', 'F', 'F', 'F', 'F', 'F', :H, :HS)");
      for (auto& [k, x] : lista) {
        q.SetInteger("V", 10);
        q.SetInteger("D", 20);
        q.SetDateTime("DH", x->DataHora);
        q.SetDateTime("DG", x->DataHoraGMT);
        q.SetInteger("LA", x->Latitude);
        q.SetInteger("LO", x->Longitude);
        q.SetInteger("VE", x->Velocidade);
        // Splits metres into whole kilometres and the rest: 100010 gives 100 and 10.
        q.SetInt64("H", x->Hodometro / 1000);
        q.SetInt64("HS", x->Hodometro % 1000);
        q.Executar();
      }
      t.Commit();
      brutos.push_back(pontos / std::chrono::duration<double>(Relogio::now() - t0).count());
    }
    fs::remove(banco);
  }
  fmt::print(
      "historico: {} pontos reconstruidos e aplicados {:.0f} linhas/s, insercao direta {:.0f} linhas/s: {:.1f}%\n",
      pontos, Mediana(reconstruidos), Mediana(brutos), 100 * Mediana(reconstruidos) / Mediana(brutos));
}
