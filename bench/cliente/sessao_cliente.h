#pragma once
// The client benchmarks' session over loopback: PonteCliente in this process (the shared starter of
// bench/comum/ponte_cliente.h) on the database of `texto`, on a free port with the tests' TLS pair,
// and the client's data module (its files under pasta/cliente) logged in as `usuario` of DEMO.
// A message box during the login is an error. Beside it, what those benchmarks also do: a new
// demo-seeded database of the local Firebird server with one password for every user, and
// statements run on it directly.
#include <QString>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/senha.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

namespace bancada {

inline void ExecutarSql(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  b.ExecutarDireto(t, sql);
  t.Commit();
}

// The new database's connection text; every user's password is `senha` (hashed as the server
// keeps it, with fewer rounds).
inline std::string NovoBancoDemo(const std::string& nome, const std::string& senha) {
  const auto banco = teste::NovoBancoServidor(nome);
  const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                           "' seed '127.0.0.1:" + banco.string() + "' >/dev/null 2>&1";
  if (std::system(seed.c_str()) != 0) throw Exception("scripts/database.sh seed failed");
  const std::string texto = teste::TextoConexaoTcp(banco);
  std::string sal;
  for (int i = 0; i < 16; ++i) sal += static_cast<char>(i * 5);
  ExecutarSql(texto, "UPDATE USUARIOS SET SENHA = '" + plataforma::HashSenha(senha, sal, 1000) + "'");
  return texto;
}

struct TSessaoCliente {
  std::unique_ptr<dbclient::TdmPrincipal> Ponte;
  std::unique_ptr<cliente::TdmPrincipal> Dm;
};

inline TSessaoCliente AbrirSessaoCliente(teste::LacoPrincipal& laco, const std::filesystem::path& pasta,
                                         const std::string& texto, const std::string& usuario,
                                         const std::string& senha) {
  std::filesystem::create_directories(pasta / "servidor");
  std::filesystem::create_directories(pasta / "cliente" / "imagens");
  std::ofstream(pasta / "servidor" / "PonteCliente.con") << texto;
  const int porta = teste::PortaLivre();
  {
    plataforma::config::ArquivoIni dat(pasta / "servidor" / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(porta));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
    dat.Salvar();
  }
  TSessaoCliente s;
  s.Ponte = IniciarPonteCliente(laco, pasta / "servidor");
  {
    plataforma::config::ArquivoIni dat(pasta / "cliente" / "CentralFrota.dat");
    dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
    dat.GravarTexto("ServidorDB", "Porta", std::to_string(porta));
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.Salvar();
  }
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "cliente" / "CentralFrota.dat";
  o.PastaPrograma = pasta / "cliente";
  s.Dm = std::make_unique<cliente::TdmPrincipal>(o);
  s.Dm->PedirLogin = [usuario, senha](const cliente::TDadosLogin&) {
    return std::optional<cliente::TDadosLogin>(cliente::TDadosLogin{"DEMO", usuario, senha});
  };
  s.Dm->Caixa = [](cliente::TTipoCaixa, const QString& t) -> int {
    throw Exception("unexpected message: " + t.toStdString());
  };
  s.Dm->Iniciar();
  if (!s.Dm->VerificarUsuario(1)) throw Exception("the login failed");
  return s;
}

}  // namespace bancada
