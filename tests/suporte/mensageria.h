#pragma once
// What the tests of programs on the broker share: a main loop on its own thread (the daemon's
// Contexto::Io()), a test program (manager + loggers + a handler that records what it
// receives), unique names, and reading of log files. Waiting is teste::Esperar (espera.h), a
// private broker teste::BrokerPrivado (broker_privado.h).
#include "tests/suporte/laco_principal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/guid.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace teste_msg {

using namespace std::chrono_literals;

// A name no other test process uses.
inline std::string Unico(const std::string& base) {
  std::string g = plataforma::NovoGuid();
  g = g.substr(1, 8);
  return base + "_" + g;
}

// The main loop, run on a thread as the service frame runs it on the main thread.
using teste::LacoPrincipal;

// What a test handler received.
struct Recebido {
  std::string Funcao, Sender, Mensagem, Usuario, Identificador;
};

class Caixa {
public:
  void Guardar(Recebido r) {
    {
      std::lock_guard g(m_);
      itens_.push_back(std::move(r));
    }
    cv_.notify_all();
  }
  std::vector<Recebido> Itens() {
    std::lock_guard g(m_);
    return itens_;
  }
  size_t Contar(const std::string& funcao) {
    std::lock_guard g(m_);
    size_t n = 0;
    for (auto& i : itens_)
      if (i.Funcao == funcao) ++n;
    return n;
  }
  // Waits until `n` messages of the function came (true) or the time passed.
  bool Aguardar(const std::string& funcao, size_t n, std::chrono::milliseconds espera = 15s) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, espera, [&] {
      size_t k = 0;
      for (auto& i : itens_)
        if (i.Funcao == funcao) ++k;
      return k >= n;
    });
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Recebido> itens_;
};

// The whole text of a logger's files (every day file with its prefix), as UTF-8.
inline std::string LerLogs(const std::filesystem::path& pasta) {
  std::string tudo;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(pasta, ec);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file() || it->path().extension() != ".log") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    tudo += plataforma::Cp1252ParaUtf8(s.str());
  }
  return tudo;
}

inline size_t ContarOcorrencias(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Waits until the logs under `pasta` hold `parte` at least `n` times.
inline bool AguardarLog(const std::filesystem::path& pasta, const std::string& parte, size_t n = 1,
                        std::chrono::milliseconds espera = 15s) {
  return teste::Esperar([&] { return ContarOcorrencias(LerLogs(pasta), parte) >= n; }, espera, 100ms);
}

// A test program: its manager, its two broker loggers in its own folder, and its settings.
struct Programa {
  Programa(const std::filesystem::path& pastaBase, const std::string& aplicacao, const std::string& identificador,
           TClasseProcessarSolicitacoes classe, asio::io_context* io, TOpcoesGerente opcoes = {},
           const std::string& usuario = "norvale", int porta = 0)
      : gerente(opcoes) {
    std::string passo;
    // pastaBase is the program folder in force (DefinirPastaPrograma).
    pasta = pastaBase / "Logs" / "ActiveMQ" / identificador;
    logEscritor = CriarLogger("ActiveMQ\\" + identificador + "\\Escritor", "e_", passo);
    logLeitor = CriarLogger("ActiveMQ\\" + identificador + "\\Leitor", "l_", passo);
    const auto cred = teste::Broker(usuario);
    cfg.ClasseProcessarLeitura = std::move(classe);
    cfg.Aplicacao = aplicacao;
    cfg.IdentificadorDestinatario = identificador;
    cfg.Ip = cred.host;
    cfg.Porta = porta ? porta : cred.porta;
    cfg.TempoEspera = 1200;
    cfg.Login = cred.login;
    cfg.Senha = cred.senha;
    cfg.LogEscritor = logEscritor.get();
    cfg.LogLeitor = logLeitor.get();
    gerente.DefinirLacoPrincipal(io);
  }
  ~Programa() { gerente.Encerrar(); }
  void Iniciar() { gerente.IniciarGerenciamentoComunicacao(cfg); }
  std::string Logs() const { return LerLogs(pasta); }

  std::filesystem::path pasta;
  std::unique_ptr<TNorvaleLogger> logEscritor, logLeitor;
  TConfigServidoresStomp cfg;
  TGerenteComunicacao gerente;  // last: goes first, before the loggers
};

}  // namespace teste_msg
