// Insert rate into the position buffer and the history table, with their indexes in place and with
// the secondary indexes switched off, embedded and through the local server.
//   bench_bdschema [--linhas N] [--rodadas R] [--so-embarcado]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <fmt/core.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using namespace plataforma::bd;

namespace {

std::string Aspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

void CriarBanco(const std::string& alvo) {
  const std::string cmd =
      Aspas(std::string(NORVALE_SOURCE_DIR_PADRAO) + "/scripts/database.sh") + " create " + Aspas(alvo) + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) throw Exception("cannot create " + alvo);
}

std::string SenhaServidor() {
  std::ifstream f(std::string(NORVALE_VAR_DIR_PADRAO) + "/firebird/sysdba.password");
  std::string s;
  std::getline(f, s);
  return s;
}

struct Tabela {
  const char* nome;
  const char* insercao;
};

const Tabela kTabelas[] = {
    {
        "RASTREAMENTO_PERIODICO_TEMP",
        "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, LONGITUDE, "
        "LATITUDE, VELOCIDADE, SINALCELULAR, SINALGPS, PARADO, DIRECAO, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, TIPO) "
        "VALUES (:CODIGOVEICULO, :CODIGODISPOSITIVO, :DATAHORA, :DATAHORA_GMT, :LONGITUDE, :LATITUDE, :VELOCIDADE, "
        ":SINALCELULAR, :SINALGPS, :PARADO, :DIRECAO, :HODOMETRO, :HODOMETRO_SOBRA, :HORIMETRO, :TIPO)",
    },
    {
        "RASTREAMENTO_HISTORICO",
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
        "LONGITUDE, LATITUDE, VELOCIDADE, SINALCELULAR, SINALGPS, PARADO, EM_COLETA, HODOMETRO, HODOMETRO_SOBRA, "
        "HORIMETRO) VALUES (:CODIGO, :CODIGOVEICULO, :CODIGODISPOSITIVO, :DATAHORA, :DATAHORA_GMT, :LONGITUDE, "
        ":LATITUDE, :VELOCIDADE, :SINALCELULAR, :SINALGPS, :PARADO, :EM_COLETA, :HODOMETRO, :HODOMETRO_SOBRA, "
        ":HORIMETRO)",
    },
};

std::vector<std::string> IndicesSecundarios(TBancoDados& banco, const std::string& tabela) {
  TTransacao t(banco);
  TComando c(t,
             "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = :T "
             "AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  c.SetString("T", tabela);
  c.Executar();
  std::vector<std::string> r;
  while (c.Proximo()) r.push_back(c.Campo(0).AsString());
  t.Commit();
  return r;
}

void Indices(TBancoDados& banco, const std::vector<std::string>& nomes, bool ativos) {
  TTransacao t(banco);
  for (const auto& n : nomes) banco.ExecutarDireto(t, "ALTER INDEX " + n + (ativos ? " ACTIVE" : " INACTIVE"));
  t.Commit();
}

// Inserts `linhas` rows spread over 100 vehicles, committing every 500 as the servers do; rows/s.
double Medir(TBancoDados& banco, const Tabela& tab, int linhas, int64_t& proximo) {
  TTransacao t(banco);
  TComando c(t, tab.insercao);
  const bool historico = std::string(tab.nome) == "RASTREAMENTO_HISTORICO";
  const auto inicio = std::chrono::steady_clock::now();
  int64_t base = historico ? banco.ProximoValorGerador(t, "GEN_RASTREAMENTO_HISTORICO", linhas) - linhas + 1 : 0;
  for (int i = 0; i < linhas; ++i) {
    const int veiculo = 1 + i % 100;
    const double dh = 45000.0 + (proximo + i) / 86400.0;
    if (historico) c.SetInt64("CODIGO", base + i);
    c.SetInteger("CODIGOVEICULO", veiculo);
    c.SetInteger("CODIGODISPOSITIVO", veiculo);
    c.SetDateTime("DATAHORA", dh - 0.125);
    c.SetDateTime("DATAHORA_GMT", dh);
    c.SetInteger("LONGITUDE", -46633309 + i);
    c.SetInteger("LATITUDE", -23550520 - i);
    c.SetInteger("VELOCIDADE", i % 120);
    c.SetInteger("SINALCELULAR", 20);
    c.SetInteger("SINALGPS", 9);
    c.SetString("PARADO", i % 7 ? "F" : "T");
    if (historico)
      c.SetString("EM_COLETA", "F");
    else {
      c.SetInteger("DIRECAO", i % 360);
      c.SetString("TIPO", "P");
    }
    c.SetInteger("HODOMETRO", 1000 + i / 1000);
    c.SetInteger("HODOMETRO_SOBRA", i % 1000);
    c.SetInteger("HORIMETRO", i);
    c.Executar();
    if ((i + 1) % 500 == 0) t.CommitRetaining();
  }
  t.Commit();
  proximo += linhas;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  return linhas / s;
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int linhas = 20000, rodadas = 5;
  bool soEmbarcado = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--linhas" && i + 1 < argc)
      linhas = std::atoi(argv[++i]);
    else if (a == "--rodadas" && i + 1 < argc)
      rodadas = std::atoi(argv[++i]);
    else if (a == "--so-embarcado")
      soEmbarcado = true;
    else {
      std::fprintf(stderr, "usage: %s [--linhas N] [--rodadas R] [--so-embarcado]\n", argv[0]);
      return 2;
    }
  }
  const fs::path pasta = fs::temp_directory_path() / ("bench-bdschema-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  struct Modo {
    const char* nome;
    std::string alvo;
    ParametrosConexao p;
  };
  std::vector<Modo> modos;
  modos.push_back({"embarcado", (pasta / "embarcado.fdb").string(), {}});
  if (!soEmbarcado) modos.push_back({"tcp", "127.0.0.1:" + (pasta / "tcp.fdb").string(), {}});
  fmt::print("{} rows per measure, {} rounds, commit every 500 rows; median rows/s\n", linhas, rodadas);
  fmt::print("{:<10} {:<28} {:>12} {:>12} {:>8}\n", "mode", "table", "indexes", "no 2nd idx", "ratio");
  int rc = 0;
  for (auto& m : modos) {
    CriarBanco(m.alvo);
    m.p.Banco = m.alvo;
    if (std::string(m.nome) == "tcp") m.p.Senha = SenhaServidor();
    TBancoDados banco(m.p);
    for (const auto& tab : kTabelas) {
      const auto secundarios = IndicesSecundarios(banco, tab.nome);
      std::vector<double> com, sem;
      int64_t proximo = 0;
      Medir(banco, tab, linhas / 4, proximo);  // warm-up
      for (int r = 0; r < rodadas; ++r) {
        Indices(banco, secundarios, true);
        com.push_back(Medir(banco, tab, linhas, proximo));
        Indices(banco, secundarios, false);
        sem.push_back(Medir(banco, tab, linhas, proximo));
      }
      Indices(banco, secundarios, true);
      const double mc = Mediana(com), ms = Mediana(sem), razao = mc / ms;
      fmt::print("{:<10} {:<28} {:>12.0f} {:>12.0f} {:>7.2f}{}\n", m.nome, tab.nome, mc, ms, razao,
                 razao < 0.70 ? "  (indexes cost over 30%)" : "");
      if (razao < 0.70) rc = 1;
    }
  }
  fs::remove_all(pasta);
  return rc;
}
