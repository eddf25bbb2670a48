// ContadorTempoReal: the fault drill's stand-in for the application server on the real-time road
// and at the end of the position road. The store does not keep the units' real-time records in
// the database: it forwards them to the application server ("AtualizarStatusComandoListaDBC" on
// DBClient). The processing server keeps only each vehicle's last position in
// RASTREAMENTO_PERIODICO: what it moved out of the buffer shows in what it announces to the
// application server ("InformarNovosPeriodicos"). This program takes that topic through a durable
// subscription of its own (so nothing published while it is away, or while the broker restarts,
// is missed), counts the distinct records and positions (serial and time: a copy delivered twice
// counts once) and keeps the counts in a file.
//
//   ContadorTempoReal --porta <stomp port> --credenciais <file with [ActiveMQ] Login=, Senha=>
//                     --saida <file> [--host 127.0.0.1] [--cliente ensaio-tempo-real]
//
// The output file holds the lines "tempo_real=<n>" and "periodicos=<n>", written beside and renamed
// every half second and at the end (SIGTERM or SIGINT). The password is read from the file, never from the command line.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "plataforma/stomp/excecoes_stomp.h"

namespace {
volatile std::sig_atomic_t gParar = 0;
void Sinal(int) { gParar = 1; }

// Walks the body down to the objects `tomar` takes (it says so by returning true).
template <typename F>
void Percorrer(const nlohmann::json& j, F&& tomar) {
  if (j.is_array()) {
    for (const auto& e : j) Percorrer(e, tomar);
    return;
  }
  if (!j.is_object() || tomar(j)) return;
  for (const auto& [chave, valor] : j.items()) Percorrer(valor, tomar);
}

// Every point of every status in the body: the objects with a serial and a list of points.
void Pontos(const nlohmann::json& corpo, std::unordered_set<std::string>& vistos) {
  Percorrer(corpo, [&](const nlohmann::json& o) {
    const auto ns = o.find("NumeroSerie");
    const auto lista = o.find("ListaPontos");
    if (ns == o.end() || lista == o.end() || !lista->is_array()) return false;
    for (const auto& p : *lista)
      if (p.is_object() && p.contains("DataHora")) vistos.insert(ns->dump() + "|" + p["DataHora"].dump());
    return true;
  });
}

// Every announced position: the objects with a serial and a GMT time.
void Periodicos(const nlohmann::json& corpo, std::unordered_set<std::string>& vistos) {
  Percorrer(corpo, [&](const nlohmann::json& o) {
    const auto ns = o.find("NumeroSerie");
    const auto gmt = o.find("DataHoraGMT");
    if (ns == o.end() || gmt == o.end()) return false;
    vistos.insert(ns->dump() + "|" + gmt->dump());
    return true;
  });
}

bool Gravar(const std::string& arquivo, size_t tempoReal, size_t periodicos) {
  const std::string novo = arquivo + ".novo";
  {
    std::ofstream f(novo, std::ios::trunc);
    f << "tempo_real=" << tempoReal << '\n' << "periodicos=" << periodicos << '\n';
    if (!f.flush()) return false;
  }
  return std::rename(novo.c_str(), arquivo.c_str()) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", credenciais, saida, cliente = "ensaio-tempo-real";
  int porta = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      fmt::print(stderr, "falta o valor de {}\n", a);
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--host")
      host = v;
    else if (a == "--porta")
      porta = std::stoi(v);
    else if (a == "--credenciais")
      credenciais = v;
    else if (a == "--saida")
      saida = v;
    else if (a == "--cliente")
      cliente = v;
    else {
      fmt::print(stderr,
                 "uso: ContadorTempoReal --porta P --credenciais arquivo --saida arquivo [--host H] [--cliente id]\n");
      return 2;
    }
  }
  if (porta <= 0 || credenciais.empty() || saida.empty()) {
    fmt::print(stderr,
               "uso: ContadorTempoReal --porta P --credenciais arquivo --saida arquivo [--host H] [--cliente id]\n");
    return 2;
  }
  plataforma::config::ArquivoIni ini(credenciais);
  const std::string login = ini.LerTexto("ActiveMQ", "Login", ""), senha = ini.LerTexto("ActiveMQ", "Senha", "");
  std::signal(SIGINT, Sinal);
  std::signal(SIGTERM, Sinal);

  std::unordered_set<std::string> vistos, periodicos;
  auto proximaGravacao = std::chrono::steady_clock::now();
  bool avisado = false;
  std::string ultimoErro;
  while (!gParar) {
    plataforma::stomp::ClienteStomp c;
    try {
      c.Conectar(host, porta, login, senha, std::chrono::seconds(5), cliente);
      c.InscreverDuravel("/topic/norvale.DBClient", "tempo-real", 500, std::chrono::seconds(10));
      if (!avisado) fmt::print("inscrito\n");
      avisado = true;
      std::fflush(stdout);
      while (!gParar) {
        if (auto q = c.Receber(std::chrono::milliseconds(200)); q && q->Comando == "MESSAGE") {
          const std::string funcao = q->Cabecalho("Funcao");
          if (funcao == "AtualizarStatusComandoListaDBC" || funcao == "InformarNovosPeriodicos") {
            try {
              const auto corpo = nlohmann::json::parse(q->Corpo);
              if (funcao == "InformarNovosPeriodicos")
                Periodicos(corpo, periodicos);
              else
                Pontos(corpo, vistos);
            } catch (const nlohmann::json::exception& e) {
              fmt::print(stderr, "corpo ilegível: {}\n", e.what());
            }
          }
          c.Confirmar(q->Cabecalho("message-id"));
        }
        if (std::chrono::steady_clock::now() >= proximaGravacao) {
          Gravar(saida, vistos.size(), periodicos.size());
          proximaGravacao = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        }
      }
    } catch (const std::exception& e) {
      // The broker restarting: what it kept for the subscription comes on the next connection.
      // Each new reason is told once, so that a drill that waits in vain for the subscription
      // shows why (another client holding the client id, a refused login).
      if (e.what() != ultimoErro) {
        ultimoErro = e.what();
        fmt::print(stderr, "{}\n", ultimoErro);
        std::fflush(stderr);
      }
      c.Desconectar();
      Gravar(saida, vistos.size(), periodicos.size());
      for (int k = 0; k < 10 && !gParar; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return Gravar(saida, vistos.size(), periodicos.size()) ? 0 : 1;
}
