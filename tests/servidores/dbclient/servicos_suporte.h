#pragma once
// What the client-service tests share: PonteCliente on a database of the local Firebird server
// with its client services registered (no broker), desktop clients over loopback TCP, and a
// small registry: the two companies of operacoes_frota_test.h with their users and alarms.
//
//   company 1 "EMPRESA1": OPERADOR1 (user 1, type 2, level 2), ADMIN1 (user 2, type 1, level 0),
//                         both in control group 1 (vehicle 10 with units 100 and 101, op. 1);
//   company 2 "EMPRESA2": OUTRO (user 3, type 3, level 0).
//   Every password is "Senha Ção". Alarm set 1 of operation link 11: event 7 (level 2, shown on
//   vehicle tracking and the alarm screen), event 8 (level 0, vehicle tracking).
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/servidores/dbclient/operacoes_frota_test.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

namespace teste_srv {

using namespace std::chrono_literals;
namespace sdb = ServidorDataBase_Intf;

// "Senha Ção", 1000 iterations (see senha_test.cpp).
inline constexpr const char* kHash =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
inline constexpr const char* kSenha = "Senha Ção";

inline std::vector<std::string> Cadastro() {
  auto v = teste_dbc::FrotaDuasEmpresas();
  const std::vector<std::string> mais = {
      "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (1, 'EMPRESA UM', 'EMPRESA1', 'F')",
      "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (2, 'EMPRESA DOIS', 'EMPRESA2', 'F')",
      "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (3, 'ADM2', 0, 2, "
      "'F')",
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO, "
                  "SENHA_DATASUL) VALUES (1, 'OPERADOR1', '{}', 1, 2, 'F', 'segredo-erp')",
                  kHash),
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                  "VALUES (2, 'ADMIN1', '{}', 1, 1, 'F')",
                  kHash),
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                  "VALUES (3, 'OUTRO', '{}', 2, 3, 'F')",
                  kHash),
      "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (1, 1, 1)",
      "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (2, 2, 1)",
      "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'PADRAO', 1, 11, "
      "'F')",
      "UPDATE ALARMES_EVENTOS SET CODIGOALARME = 1, CODIGOTIPOUSUARIO = 2, NOTIFICAR_RAST_ALARMES = 'T', "
      "NOTIFICAR_RAST_SETORES = 'F' WHERE CODIGO = 7",
      "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, DESCRICAO_USUARIO, "
      "NOTIFICAR_RAST_GERAL, NOTIFICAR_RAST_SETORES, NOTIFICAR_RAST_ALARMES) VALUES (8, 1, 70, 1, 1, 'GRAVE', 'T', "
      "'F', 'F')",
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 0, TOTAL_RAST_SETORES = 0, STATUS = 'P'",
      "INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, NIVEL_USUARIO, TOTAL_RAST_GERAL, "
      "TOTAL_RAST_SETORES, STATUS) VALUES (10, 100, 1, 2, 0, 0, 'P')",
  };
  v.insert(v.end(), mais.begin(), mais.end());
  return v;
}

// The report windows' menu items (TIPOMENU 'T' under a "Relatórios" menu, tagged with the window
// codes of cliente/principal/README.md), held by the user types `tipos`: the report suites' users
// open every report window, as a type configured for reports does.
inline std::vector<std::string> PermissoesRelatorios(std::initializer_list<int> tipos) {
  static const int kJanelas[] = {145, 146, 147, 121, 44,  144, 45,  256, 226, 227, 42,  39,  138,
                                 46,  125, 37,  140, 47,  180, 139, 38,  36,  213, 152, 176, 186,
                                 177, 222, 205, 223, 224, 225, 257, 259, 293, 294, 260};
  std::vector<std::string> v = {
      "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (9000, 0, 'Relatórios', "
      "9000, 'T', 'F')"};
  for (int j : kJanelas)
    v.push_back(
        fmt::format("INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES ({}, "
                    "9000, 'Relatório {}', {}, 'T', 'F')",
                    9000 + j, j, j));
  for (int t : tipos)
    v.push_back(
        fmt::format("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT {}, CODIGO FROM PERFIL "
                    "WHERE CODIGO >= 9000",
                    t));
  return v;
}

// One desktop client: its channel and the events it received.
struct Cliente : teste_dbc::EventosIgnorados, sdb::IEventoLogin {
  explicit Cliente(uint16_t porta)
      : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 20s, .Tls = teste::TlsTeste()}),
        receptor(canal),
        login(canal),
        db(canal),
        alarme(canal) {
    sdb::TEventoLogin_Invoker::Registrar(receptor, *this);
    sdb::TEventosRastreamento_Invoker::Registrar(receptor, *this);
  }
  // Logs in and answers the user record (none: refused).
  std::unique_ptr<sdb::TUsuarioLogado> Entrar(const std::string& usuario, const std::string& apelido,
                                              const std::string& senha = kSenha) {
    auto u = login.Login(usuario, senha, apelido);
    if (u) receptor.Ativar();
    return u;
  }

  void AoDesconectar() override { ++desconectado; }
  void AoDestruirSessao(const std::string&) override {}
  void AoVerificarTimeOutSessao() override {}
  void AoSalvarInformativo() override {}
  void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico* p) override {
    std::lock_guard g(m);
    periodicos.push_back(fmt::format("{}/{}", p->CodigoVeiculo, p->CodigoAVL));
  }
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* l) override {
    std::lock_guard g(m);
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      const auto* g = l->GetItems(i);
      finalizados += g->Alarmes_Finalizados;
      for (int32_t k = 0; g->ListaDeAlarmesFinalizados && k < g->ListaDeAlarmesFinalizados->GetCount(); ++k)
        codigos.push_back(g->ListaDeAlarmesFinalizados->GetItems(k)->CodigoAlarmeVeiculo);
    }
  }
  // The finished alarms announced so far, in order, once `ultimo` is among them ("" if it never
  // comes): the notices come in order, so whatever was wrongly announced before it is there too.
  std::string FinalizadosAte(int64_t ultimo) {
    std::string r;
    teste::Esperar([&] {
      std::lock_guard g(m);
      return std::find(codigos.begin(), codigos.end(), ultimo) != codigos.end();
    });
    std::lock_guard g(m);
    for (int64_t c : codigos) r += (r.empty() ? "" : ",") + std::to_string(c);
    return r;
  }
  size_t Periodicos() {
    std::lock_guard g(m);
    return periodicos.size();
  }
  int Finalizados() {
    std::lock_guard g(m);
    return finalizados;
  }

  remoto::Canal canal;
  remoto::ReceptorEventos receptor;
  sdb::TServiceLogin_Proxy login;
  sdb::TServidorDB_Proxy db;
  sdb::TServidorAlarme_Proxy alarme;
  std::atomic<int> desconectado{0};
  std::mutex m;
  std::vector<std::string> periodicos;
  int finalizados = 0;
  std::vector<int64_t> codigos;  // finished alarms announced
};

class Servicos : public ::testing::Test {
protected:
  void SetUp() override {
    sdb::Registrar();
    pasta = teste::PastaTemporaria(Nome());
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = NovoBanco();
    // The server runs as an installation runs it, on its own user and role: a statement the
    // role's grants do not cover fails here and not first in production.
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      // The partner SOAP listener opens with the services: each suite on a port of its own.
      dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
      ConfigurarServidor(dat);
      dat.Salvar();
    }
    AbrirLote();
    for (const auto& s : Cadastro()) Executar(s);
    PrepararBanco();
    ConfirmarLote();
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 8;
    AjustarDM(o);
    dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
    dm->RegistrarServicos = [opcoes = OpcoesServicos()](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d, opcoes);
    };
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] {
          auto c = dm->CarregadorOperacoes();
          return dm->ServidorAtivo() && c && c->Carregado();
        },
        60s));
  }
  void TearDown() override {
    clientes.clear();
    if (dm) laco.Executar([this] { dm->Parar(); });
    dm.reset();
    loteAberto = false;
    lote.reset();
    conexao.reset();
  }

  // The suite's folder and database name, and the rows it adds to the shared registry before the
  // server starts.
  virtual const char* Nome() const { return "dbc_servicos"; }
  // The connection text of the suite's new database: on the local Firebird server, unless the
  // suite keeps one embedded in the test process.
  virtual std::string NovoBanco() { return teste::TextoConexaoTcp(teste::NovoBancoServidor(Nome())); }
  virtual void PrepararBanco() {}
  // Settings of the suite written into PonteCliente.dat before the server starts.
  virtual void ConfigurarServidor(plataforma::config::ArquivoIni&) {}
  // The server's options before it is made (a suite may turn its broker link on).
  virtual void AjustarDM(dbclient::TOpcoesDM&) {}
  // The services' options (a suite may shorten the re-creation proof's life).
  virtual dbclient::TOpcoesServicos OpcoesServicos() const { return {}; }

  Cliente& NovoCliente() {
    clientes.push_back(std::make_unique<Cliente>(dm->PortaServidor()));
    return *clientes.back();
  }
  // One statement committed in a transaction of its own, on the test's connection. Between
  // AbrirLote() and ConfirmarLote() (a set-up, before the server starts: nobody else reads the
  // database) the rows go in one transaction instead, one commit where dozens cost seconds; it
  // is committed before anything is read, and a statement changing the metadata still commits on
  // its own.
  void AbrirLote() { loteAberto = true; }
  void Executar(const std::string& sql) {
    if (loteAberto && !Metadados(sql)) {
      if (!lote) lote = std::make_unique<plataforma::bd::TTransacao>(Conexao());
      plataforma::bd::TComando(*lote, sql).Executar();
      return;
    }
    ConfirmarLote();
    plataforma::bd::TTransacao t(Conexao());
    plataforma::bd::TComando(t, sql).Executar();
    t.Commit();
  }
  void ConfirmarLote() {
    loteAberto = false;
    if (!lote) return;
    lote->Commit();
    lote.reset();
  }
  static bool Metadados(const std::string& sql) {
    const auto i = sql.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return false;
    std::string palavra;
    for (auto k = i; k < sql.size() && std::isalpha(static_cast<unsigned char>(sql[k])); ++k)
      palavra += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[k])));
    return palavra != "INSERT" && palavra != "UPDATE" && palavra != "DELETE" && palavra != "MERGE" &&
           palavra != "SELECT";
  }
  // The first column of every row, as text ("<null>" for NULL), joined by ",".
  std::string Texto(const std::string& sql) {
    ConfirmarLote();
    plataforma::bd::TTransacao t(Conexao());
    plataforma::bd::TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo()) {
      if (!r.empty()) r += ",";
      r += q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString();
    }
    return r;
  }
  std::string Logs() { return teste_dbc::TodosOsLogs(pasta); }
  size_t Contar(const std::string& trecho) {
    const std::string t = Logs();
    size_t n = 0;
    for (auto p = t.find(trecho); p != std::string::npos; p = t.find(trecho, p + 1)) ++n;
    return n;
  }
  std::shared_ptr<remoto::Sessao> SessaoDe(Cliente& c) {
    return dm->ServidorRemoto()->Sessoes().Procurar(c.canal.ClientId(), false);
  }

  // The test's own attachment to `texto`'s database, made at first use and kept: attaching
  // through the server costs a good part of a second, and the registry alone is dozens of
  // statements. Each statement still commits on its own, as if by another client.
  plataforma::bd::TBancoDados& Conexao() {
    if (!conexao || textoConexao != texto) {
      ConfirmarLote();
      conexao.reset();
      conexao = std::make_unique<plataforma::bd::TBancoDados>(
          plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
      textoConexao = texto;
    }
    return *conexao;
  }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::unique_ptr<dbclient::TdmPrincipal> dm;
  std::vector<std::unique_ptr<Cliente>> clientes;
  std::unique_ptr<plataforma::bd::TBancoDados> conexao;
  std::string textoConexao;
  std::unique_ptr<plataforma::bd::TTransacao> lote;  // the set-up's rows, until the server starts
  bool loteAberto = false;
};

}  // namespace teste_srv
