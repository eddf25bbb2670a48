// Device command builds/s of the store's command builder with a warm template cache: the
// configuration-group command ("ECG": 3 definitions, 2 speed and 3 engine-speed ranges, speed
// factor, checksum, alarm patterns) and the whole driver list ("ELR" of 800 cards: the list and its
// closing command), on a database made from the schema and seeded, behind the Firebird server
// (TCP, 127.0.0.1:3050) and embedded. A round queues the
// requests at once and counts the time until the last command is handed over. The template
// queries run during the measured rounds are counted: a cache hit runs none.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;
using DBDispositivos_Intf::TEnvioComandos;

namespace {

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Executar(TBancoDados& banco, const std::string& sql) {
  TTransacao t(banco);
  banco.ExecutarDireto(t, sql);
  t.Commit();
}

// Group 1 for every vehicle of the fleet, the tracker type's definitions and ranges, and one
// alarm event watched by every vehicle.
void Cadastro(TBancoDados& banco) {
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'GRUPO', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1");
  for (const char* d : {"101, 1, '$10', '5', 1, '01:01', 'T', 1, 'B'", "102, 1, '$20', '7', 2, '01:01', 'T', 1, 'B'",
                        "103, 1, '$51', '512', 3, '01:01', 'T', 2, 'W'"})
    Executar(banco, std::string("INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO, "
                                "VALORFIXO, POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO) VALUES (") +
                        d + ")");
  Executar(banco,
           "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) "
           "VALUES (1, 1, 101, '6', 'T')");
  Executar(banco,
           "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) "
           "SELECT CODIGO, CODIGO, 103, '1024', 'T' FROM VEICULOS");
  for (const char* f : {"1, 1, 60", "2, 1, 80"})
    Executar(banco,
             std::string("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, VALOR) VALUES (") + f + ")");
  for (const char* f : {"1, 1, 10", "2, 1, 20", "3, 1, 30"})
    Executar(banco,
             std::string("INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, VALOR) VALUES (") + f + ")");
  Executar(banco,
           "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
           "(1, 'ALARME', 1, 1, 'F')");
  Executar(banco, "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 1");
  Executar(banco,
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
           "VALUES (5, 1, '5', 'CINCO', 'F')");
  Executar(banco, "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME) VALUES (1, 1, 5, 1)");
}

std::unique_ptr<TEnvioComandos> PedidoCG(int unidade) {
  auto p = std::make_unique<TEnvioComandos>();
  p->TipoComando = "ECG";
  p->Descricao = "AEV";
  p->CodigoDispositivo = unidade;
  p->CodigoVeiculo = unidade;
  p->NumeroSerie = fmt::format("N{:07}", unidade);
  p->IdentificadorDispositivo = "00";
  p->IdentificadorTecnologia = "10";
  p->CodigoGrupoCRC = 1;
  p->CodigoTipoDispositivo = 1;
  p->CRC = 4660;
  p->TunelOrigem = "00";
  return p;
}

std::unique_ptr<TEnvioComandos> PedidoLista(int unidade, const std::string& cartoes) {
  auto p = std::make_unique<TEnvioComandos>();
  p->TipoComando = "ELR";
  p->Descricao = "Lista";
  p->CodigoDispositivo = unidade;
  p->CodigoVeiculo = unidade;
  p->NumeroSerie = fmt::format("N{:07}", unidade);
  p->IdentificadorDispositivo = "13";
  p->VersaoFW = cartoes;
  p->VersaoFW_Key = "1";
  p->TunelOrigem = "00";
  return p;
}

}  // namespace

int Medir(const std::string& textoConexao, int pedidosCG, int pedidosLista, int rodadas);

int main(int argc, char** argv) {
  int pedidosCG = 2000, pedidosLista = 300, rodadas = 3;
  std::string alvo = "ambos";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--ecg") pedidosCG = std::atoi(argv[i + 1]);
    if (a == "--elr") pedidosLista = std::atoi(argv[i + 1]);
    if (a == "--rodadas") rodadas = std::atoi(argv[i + 1]);
    if (a == "--alvo") alvo = argv[i + 1];
  }
  DBDispositivos_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_comandos");
  plataforma::config::DefinirPastaPrograma(pasta);
  for (const std::string nome : {"tcp", "embarcado"}) {
    if (alvo != "ambos" && alvo != nome) continue;
    std::printf("%s\n", nome.c_str());
    const bool tcp = nome == "tcp";
    const auto arquivo = tcp ? teste::NovoBancoServidor("bench_comandos") : teste::NovoBancoEmbarcado("bench_comandos");
    const std::string semear = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" +
                               (tcp ? "127.0.0.1:" : "") + arquivo.string() + "' >/dev/null 2>&1";
    if (std::system(semear.c_str()) != 0) {
      std::fprintf(stderr, "falha ao semear %s\n", arquivo.string().c_str());
      return 1;
    }
    if (Medir(tcp ? teste::TextoConexaoTcp(arquivo) : teste::TextoConexaoEmbarcado(arquivo), pedidosCG, pedidosLista,
              rodadas) != 0)
      return 1;
  }
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}

int Medir(const std::string& textoConexao, int pedidosCG, int pedidosLista, int rodadas) {
  dbd::TContextoProcessar ctx;
  ctx.Banco.TextoConexao = textoConexao;
  TNorvaleLogger logPrincipal;
  logPrincipal.SetDiretorio("Logs/DBDispositivos/");
  ctx.LogPrincipal = &logPrincipal;
  auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
  Cadastro(*banco);

  std::string cartoes;
  for (int i = 1; i <= 800; ++i) cartoes += fmt::format("{}{:X}", i > 1 ? "," : "", 0x1000 + i * 7);

  auto construtor = std::make_shared<dbd::TProcessarEnvioComandos>(ctx, 0);
  construtor->LogProcessador().SetLogLevel(stError);  // the step lines would measure the log
  logPrincipal.SetLogLevel(stError);
  std::atomic<uint64_t> entregues{0};
  construtor->DefinirSaida([&](const TipoGeoReferenciamento_Intf::TComandoDispositivo&) { ++entregues; });
  construtor->Iniciar();

  // One round: `n` requests queued at once, `porPedido` commands each; builds/s of requests.
  auto rodada = [&](auto fazer, int n, int porPedido) {
    const uint64_t alvo = entregues.load() + static_cast<uint64_t>(n) * porPedido;
    std::vector<std::unique_ptr<TEnvioComandos>> pedidos;
    for (int i = 0; i < n; ++i) pedidos.push_back(fazer(i % 100 + 1));
    const auto t0 = Relogio::now();
    for (auto& p : pedidos) construtor->AdicionarComando(*p);
    while (entregues.load() < alvo) {
      if (Relogio::now() - t0 > 300s) {
        std::fprintf(stderr, "comandos faltando: %llu\n", static_cast<unsigned long long>(alvo - entregues.load()));
        std::exit(1);
      }
      std::this_thread::sleep_for(1ms);
    }
    return n / std::chrono::duration<double>(Relogio::now() - t0).count();
  };
  auto medir = [&](const char* nome, auto fazer, int n, int porPedido) {
    rodada(fazer, std::max(1, n / 10), porPedido);  // warm-up: templates cached, statements prepared
    const auto consultas = construtor->ConsultasModelo();
    std::vector<double> taxas;
    for (int r = 0; r < rodadas; ++r) taxas.push_back(rodada(fazer, n, porPedido));
    std::string lista;
    for (double t : taxas) lista += fmt::format("{}{:.0f}", lista.empty() ? "" : " ", t);
    std::printf("%-26s %6d pedidos/rodada  pedidos/s: mediana %.0f  (%s)  consultas de modelo nas rodadas: %llu\n",
                nome, n, Mediana(taxas), lista.c_str(),
                static_cast<unsigned long long>(construtor->ConsultasModelo() - consultas));
  };
  medir("ECG (grupo de configuracao)", PedidoCG, pedidosCG, 1);
  medir(
      "ELR 800 cartoes (+fecho)", [&](int u) { return PedidoLista(u, cartoes); }, pedidosLista, 2);
  auto bal = [](int u) {
    auto p = std::make_unique<TEnvioComandos>();
    p->TipoComando = "BAL";
    p->CodigoDispositivo = u;
    p->CodigoVeiculo = u;
    p->NumeroSerie = fmt::format("N{:07}", u);
    p->IdentificadorDispositivo = "00";
    p->UltimoSerial = 41;
    return p;
  };
  medir("BAL (modelo em cache)", bal, pedidosCG, 1);
  construtor.reset();
  banco.reset();
  return 0;
}
