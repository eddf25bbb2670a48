#pragma once
// What the desktop client's benchmarks against PonteCliente share: a new database of the local
// Firebird server seeded with the demonstration company, its users' password set, the server's
// settings on loopback, and the client's main data module logged in as ADMIN with the browse
// lists' hooks connected (a message box is a failure of the bench).
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/senha.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/tls.h"

namespace bancada {

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline void ExecutarSql(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  b.ExecutarDireto(t, sql);
  t.Commit();
}

struct TBancoCliente {
  std::filesystem::path Pasta;  // "servidor" and "cliente" below it
  std::string Texto;            // the database's connection text
  int Porta = 0;                // the server's remote-call port
};

// The folders, the seeded database (every user's password `senha`, hashed as the server keeps it)
// and the server's ".con" and ".dat".
inline TBancoCliente PrepararBancoCliente(const std::string& nome, const std::string& senha) {
  TBancoCliente b;
  b.Pasta = teste::PastaTemporaria(nome);
  std::filesystem::create_directories(b.Pasta / "servidor");
  std::filesystem::create_directories(b.Pasta / "cliente" / "imagens");
  plataforma::config::DefinirPastaPrograma(b.Pasta / "servidor");
  const auto banco = teste::NovoBancoServidor(nome);
  const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                           "' seed '127.0.0.1:" + banco.string() + "' >/dev/null 2>&1";
  if (std::system(seed.c_str()) != 0) throw Exception("scripts/database.sh seed failed");
  b.Texto = teste::TextoConexaoTcp(banco);
  std::string sal;
  for (int i = 0; i < 16; ++i) sal += static_cast<char>(i * 3);
  ExecutarSql(b.Texto, "UPDATE USUARIOS SET SENHA = '" + plataforma::HashSenha(senha, sal, 1000) + "'");
  std::ofstream(b.Pasta / "servidor" / "PonteCliente.con") << b.Texto;
  b.Porta = teste::PortaLivre();
  plataforma::config::ArquivoIni dat(b.Pasta / "servidor" / "PonteCliente.dat");
  dat.GravarTexto("Servidor", "PortaServer", std::to_string(b.Porta));
  teste::GravarTlsServidor(dat);
  dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
  dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
  dat.Salvar();
  return b;
}

// The client's module against the running server, logged in as ADMIN.
inline std::unique_ptr<cliente::TdmPrincipal> ClienteLogado(const TBancoCliente& b, const std::string& senha) {
  {
    plataforma::config::ArquivoIni dat(b.Pasta / "cliente" / "CentralFrota.dat");
    dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
    dat.GravarTexto("ServidorDB", "Porta", std::to_string(b.Porta));
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.Salvar();
  }
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = b.Pasta / "cliente" / "CentralFrota.dat";
  o.PastaPrograma = b.Pasta / "cliente";
  auto dm = std::make_unique<cliente::TdmPrincipal>(o);
  dm->PedirLogin = [senha](const cliente::TDadosLogin&) {
    return std::optional<cliente::TDadosLogin>(cliente::TDadosLogin{"DEMO", "ADMIN", senha});
  };
  dm->Caixa = [](cliente::TTipoCaixa, const QString& t) -> int {
    throw Exception("unexpected message: " + t.toStdString());
  };
  dm->Iniciar();
  if (!dm->VerificarUsuario(1)) throw Exception("the login failed");
  cliente::ConectarListas(*dm);
  return dm;
}

}  // namespace bancada
