#pragma once
// What the PonteCliente report benchmarks repeat before measuring: a temporary program folder
// with a new database of the local Firebird server and the server's settings (loopback, a free
// port, the log level), company 1 with one user, and a client logged in over loopback TCP.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "bench/comum/ponte_cliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/tls.h"

namespace bancada {

inline constexpr const char* kSenhaBancada = "Senha de Bancada 1";

// The program folder of one run (removed at exit) and the connection text of its new database.
struct PastaPonte {
  std::filesystem::path pasta;
  std::string textoConexao;
};

// `nivelLog` empty keeps the server's default level; the logs stay inside the temporary folder.
// `embarcado`: the database is opened in the process instead of on the local Firebird server.
inline PastaPonte PrepararPonteCliente(const std::string& nome, const std::string& nivelLog = {},
                                       bool embarcado = false) {
  ServidorDataBase_Intf::Registrar();
  PastaPonte r;
  r.pasta = teste::PastaTemporaria(nome);
  plataforma::config::DefinirPastaPrograma(r.pasta);
  r.textoConexao = embarcado ? teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado(nome))
                             : teste::TextoConexaoTcp(teste::NovoBancoServidor(nome));
  std::ofstream(r.pasta / "PonteCliente.con") << r.textoConexao;
  plataforma::config::ArquivoIni dat(r.pasta / "PonteCliente.dat");
  dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
  teste::GravarTlsServidor(dat);
  dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
  if (!nivelLog.empty()) dat.GravarTexto("Log", "Level", nivelLog);
  dat.Salvar();
  return r;
}

inline std::unique_ptr<plataforma::bd::TBancoDados> AbrirBanco(const PastaPonte& p) {
  namespace bd = plataforma::bd;
  return std::make_unique<bd::TBancoDados>(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(p.textoConexao)));
}

// Company 1 ("EMPRESA1"), an operator type and user 1 "USUARIO" with kSenhaBancada (a cheap hash:
// the benchmarks time reports, not logins).
inline void SemearEmpresaUsuario(plataforma::bd::TTransacao& t) {
  auto exec = [&](const std::string& s) { plataforma::bd::TComando(t, s).Executar(); };
  exec("INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')");
  exec(
      "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPE', 2, 1, 'F')");
  exec(
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) VALUES (1, "
                  "'USUARIO', '{}', 1, 1, 'F')",
                  dbclient::HashSenha(kSenhaBancada, 1000)));
}

// The menu item of window `tag` (cliente/principal/README.md) held by the seeded user's type: a
// report operation answers only a user whose type may open a window that runs it.
inline void SemearJanela(plataforma::bd::TTransacao& t, int tag) {
  plataforma::bd::TComando(t, fmt::format("INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) "
                                          "VALUES ({}, 0, 'Janela {}', {}, 'T', 'F')",
                                          9000 + tag, tag, tag))
      .Executar();
  plataforma::bd::TComando(
      t, fmt::format("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, {})", 9000 + tag))
      .Executar();
}

// Users 2 to `ate` of company 1 and the same type, "USUARIO02" ..., with the same password: one
// user for each of that many clients (a newer login of a user ends its older session).
inline void SemearMaisUsuarios(plataforma::bd::TTransacao& t, int ate) {
  for (int i = 2; i <= ate; ++i)
    plataforma::bd::TComando(
        t, fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                       "VALUES ({}, 'USUARIO{:02}', '{}', 1, 1, 'F')",
                       i, i, dbclient::HashSenha(kSenhaBancada, 1000)))
        .Executar();
}

// A client of the started server, logged in as the seeded user.
inline std::unique_ptr<remoto::Canal> ConectarLogado(dbclient::TdmPrincipal& dm,
                                                     std::chrono::milliseconds tempoLimite) {
  auto canal = std::make_unique<remoto::Canal>(remoto::ConfigCanal{
      .Host = "127.0.0.1", .Porta = dm.PortaServidor(), .TempoLimite = tempoLimite, .Tls = teste::TlsTeste()});
  ServidorDataBase_Intf::TServiceLogin_Proxy login(*canal);
  if (!login.Login("USUARIO%BANCADA", kSenhaBancada, "EMPRESA1")) throw Exception("login refused");
  return canal;
}

}  // namespace bancada
