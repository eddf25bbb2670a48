#pragma once
// What the store's benchmarks share: medians of rounds, row counts, the extra units beside the
// demonstration fleet, and the store started on a folder whose ".dat" names a broker.
#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "tests/suporte/laco_principal.h"

namespace bench_dbd {

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each round's figure, for the report line.
inline std::string Lista(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += fmt::format("{}{:.0f}", s.empty() ? "" : " ", x);
  return s;
}

inline int64_t Contar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  const int64_t n = q.Proximo() ? q.Campo(0u).AsInt64() : 0;
  q.Fechar();
  t.Commit();
  return n;
}

inline void Executar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  banco.ExecutarDireto(t, sql);
  t.Commit();
}

// Units 101..n beside the demonstration fleet's 100, each a tracker on its own vehicle (none
// when n <= 100). Unit i is device and vehicle i, except where the demonstration already holds
// device code i (its readers and keypads, 1001-1040): that unit's device, and its link to the
// vehicle, take code 200000 + i instead (the units are found by their serial, "N" and i).
inline void AcrescentarUnidades(plataforma::bd::TBancoDados& banco, int n) {
  Executar(banco,
           fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; DECLARE D INTEGER; BEGIN WHILE (I <= {}) DO BEGIN "
                       "D = I; IF (EXISTS (SELECT 1 FROM DISPOSITIVOS WHERE CODIGO = :I) OR EXISTS (SELECT 1 FROM "
                       "VEICULOS_DISPOSITIVOS WHERE CODIGO = :I)) THEN D = 200000 + I; "
                       "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                       "STATUS_EQUIPAMENTO, APAGADO) VALUES (:D, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                       "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                       "VALUES (:I, 'BENCH ' || :I, 'NVB' || LPAD(:I, 5, '0'), 1, 1, 'F'); "
                       "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                       "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (:D, :I, :D, 'RASTREADOR', "
                       "TIMESTAMP '2024-01-01 00:00:00', 'F', 0); I = I + 1; END END",
                       n));
}

// The store's folder: the ".con" (`texto`), the ".dat" with the broker on loopback port `porta`
// and the login of the credentials file `credenciais` (broker log at errors only); then the
// program's folder set to it.
inline void PrepararPasta(const std::filesystem::path& pasta, const std::string& texto,
                          const std::filesystem::path& credenciais, int porta) {
  {
    std::ofstream con(pasta / "GravadorDispositivos.con");
    con << texto;
  }
  plataforma::config::ArquivoIni cred(credenciais);
  plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
  dat.GravarTexto("ActiveMQ", "Porta", std::to_string(porta));
  dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
  dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
  dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
  dat.Salvar();
  plataforma::config::DefinirPastaPrograma(pasta);
}

// The store started on `laco`, waited for (at most two minutes) until its first step ran, its
// broker management is up and `pronto` holds.
inline std::unique_ptr<dbd::TdmPrincipal> IniciarGravador(teste::LacoPrincipal& laco,
                                                          const std::filesystem::path& pasta,
                                                          const std::function<bool()>& pronto) {
  using namespace std::chrono_literals;
  dbd::TOpcoesDM o;
  o.Pasta = pasta;
  o.PrimeiroPasso = 10ms;
  o.PausaEntreCriacoes = 0ms;
  auto dm = std::make_unique<dbd::TdmPrincipal>(laco.Io(), o);
  asio::post(laco.Io(), [d = dm.get()] { d->Iniciar(); });
  const auto prazo = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < prazo) {
    if (dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado() && pronto()) break;
    std::this_thread::sleep_for(100ms);
  }
  return dm;
}

}  // namespace bench_dbd
