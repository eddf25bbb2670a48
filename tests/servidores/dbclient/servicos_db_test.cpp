// The database service's batch, control-group, user-operation, layout and plan calls over
// loopback TCP on a database of the local Firebird server.
#include <atomic>
#include <barrier>
#include <thread>

#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

// ADMIN1 is a server account: it brings the partner services' news.
class ServicoBanco : public Servicos {
protected:
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("ChamadaRemota", "ContasServidor", "ADMIN1");
  }
};

TEST_F(ServicoBanco, OperacoesSaoAsDoChamadorEDaoDireitoAsPosicoesDosSeusVeiculos) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // The code of user 3 (who has no control group) is ignored: the caller's operations come back.
  auto ops = c.db.GetOperacoes(3);
  ASSERT_TRUE(ops);
  ASSERT_EQ(ops->GetCount(), 1);
  auto s = SessaoDe(c);
  EXPECT_TRUE(s->TemValor("PERIODICO_10_100"));
  EXPECT_TRUE(s->TemValor("PERIODICO_10_101"));
  EXPECT_FALSE(s->TemValor("PERIODICO_20_200"));

  c.login.EventoRastreamento(true);
  // The positions come from a server account; the session gets only its vehicles'.
  auto& servidor = NovoCliente();
  ASSERT_TRUE(servidor.Entrar("ADMIN1%SRV", "EMPRESA1"));
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico pos;
  pos.Add().CodigoVeiculo = 20;  // company 2's vehicle: not this session's
  pos.GetItems(0)->CodigoAVL = 200;
  auto& p = pos.Add();
  p.CodigoVeiculo = 10;
  p.CodigoAVL = 100;
  servidor.alarme.InformarNovosPeriodicos(&pos);
  ASSERT_TRUE(teste::Esperar([&] { return c.Periodicos() == 1; }));
  std::lock_guard g(c.m);
  EXPECT_EQ(c.periodicos[0], "10/100");
}

TEST_F(ServicoBanco, UsuarioSemGruposNaoTemOperacoes) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  EXPECT_FALSE(c.db.GetOperacoes(1));  // user 1's code gives nothing of user 1
}

TEST_F(ServicoBanco, GruposControleDaEmpresaDaSessao) {
  Executar("INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (3, 'A PRIMEIRO', 1, 'F')");
  Executar("INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (4, 'APAGADO', 1, 'T')");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto g = c.db.GetGruposControle(2);  // company 2 asked for, company 1 answered
  ASSERT_TRUE(g);
  ASSERT_EQ(g->GetCount(), 2);
  EXPECT_EQ(g->GetItems(0)->Descricao, "A PRIMEIRO");
  EXPECT_EQ(g->GetItems(1)->Codigo, 1);
  Executar("UPDATE GRUPOSCONTROLE SET APAGADO = 'T' WHERE CODIGOEMPRESA = 1");
  EXPECT_FALSE(c.db.GetGruposControle(1));
}

TEST_F(ServicoBanco, LotesDispositivosInstaladosERemocao) {
  // The batch is the session's company's: the batch operations act on no other.
  Executar("INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (5, 'LOTE', 1, 'F')");
  Executar("UPDATE DISPOSITIVOS SET CODIGOLOTE = 5 WHERE CODIGO IN (100, 101)");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_TRUE(c.db.HaDispositivosInstaladosLote(5));
  EXPECT_FALSE(c.db.HaDispositivosInstaladosLote(6));
  c.db.RemoverDispositivosLote(5);
  EXPECT_EQ(Texto("SELECT REMOVIDO FROM VEICULOS_DISPOSITIVOS ORDER BY CODIGO"), "T,T,F");
  EXPECT_FALSE(c.db.HaDispositivosInstaladosLote(5));
  c.db.RemoverDispositivosLote(5);  // nothing left to change
  EXPECT_EQ(Texto("SELECT REMOVIDO FROM VEICULOS_DISPOSITIVOS ORDER BY CODIGO"), "T,T,F");
  c.db.RemoverAssociacaoDispositivoLote_GrupoControle(100);
  EXPECT_EQ(Texto("SELECT CODIGODISPOSITIVO FROM GRUPOSCONTROLE_VEICULOS ORDER BY CODIGO"), "101,200");
}

TEST_F(ServicoBanco, NovoCodigoLayoutsPlanoEModelo) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  const int32_t a = c.db.getCodigoUsuariosGruposControle();
  EXPECT_GT(a, 0);
  EXPECT_EQ(c.db.getCodigoUsuariosGruposControle(), a + 1);

  // A layout is saved for the caller, whatever user the record names; once per user and form.
  sdb::TUsuarios_Formularios f;
  f.Codigo_Usuario = 2;
  f.Nome_Formulario = "frmVeiculos";
  f.Descricao_Campos = "PLACA;DESCRICAO";
  f.Tamanho_Campos = "10;40";
  c.db.Usuarios_Formularios(&f);
  f.Tamanho_Campos = "12;30";
  c.db.Usuarios_Formularios(&f);
  EXPECT_EQ(Texto("SELECT CODIGO_USUARIO || ':' || TAMANHO_CAMPOS FROM USUARIOS_FORMULARIOS"), "1:12;30");

  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (11, 'ONZE', 1, 'F')");
  Executar("INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (1, 'P1', 10, 1)");
  Executar("INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (2, 'P2', 20, 2)");
  c.db.AlterarVeiculoPlanoViagem(1, 11);
  c.db.AlterarVeiculoPlanoViagem(2, 11);  // another company's plan
  c.db.AlterarVeiculoPlanoViagem(1, 20);  // another company's vehicle
  EXPECT_EQ(Texto("SELECT CODIGOVEICULO FROM PLANOS ORDER BY CODIGO"), "11,20");
  EXPECT_EQ(c.db.TornarModeloPlanoViagem(1), 0);
}

// First saves of the same screens from several connections of one session at once: one layout
// per screen, each row one save whole, and no save lost to another's insert.
TEST_F(ServicoBanco, PrimeirasGravacoesDoMesmoLayoutAoMesmoTempo) {
  constexpr int kSessoes = 6, kTelas = 10;
  // One login; the other connections speak for the same session (a user's windows closing at once).
  std::vector<Cliente*> clientes{&NovoCliente()};
  ASSERT_TRUE(clientes[0]->Entrar("OPERADOR1%PC1", "EMPRESA1"));
  for (int i = 1; i < kSessoes; ++i) {
    clientes.push_back(&NovoCliente());
    clientes.back()->canal.DefinirClientId(clientes[0]->canal.ClientId());
  }
  std::barrier partida(kSessoes);
  std::atomic<int> falhas{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < kSessoes; ++i)
    ts.emplace_back([&, i] {
      for (int tela = 0; tela < kTelas; ++tela) {
        sdb::TUsuarios_Formularios f;
        f.Nome_Formulario = "frmCorrida" + std::to_string(tela);
        f.Descricao_Campos = "PLACA" + std::to_string(i);
        f.Tamanho_Campos = std::to_string(i);
        partida.arrive_and_wait();
        try {
          clientes[i]->db.Usuarios_Formularios(&f);
        } catch (const std::exception&) {
          ++falhas;
        }
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(falhas, 0);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO STARTING WITH 'frmCorrida'"),
            std::to_string(kTelas));
  EXPECT_EQ(Texto("SELECT COUNT(DISTINCT NOME_FORMULARIO) FROM USUARIOS_FORMULARIOS WHERE CODIGO_USUARIO = 1 AND "
                  "NOME_FORMULARIO STARTING WITH 'frmCorrida'"),
            std::to_string(kTelas));
  // Each row is one session's save, never a mix of two.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO STARTING WITH 'frmCorrida' AND "
                  "DESCRICAO_CAMPOS <> 'PLACA' || TAMANHO_CAMPOS"),
            "0");
  EXPECT_EQ(Contar("Usuarios_Formularios"), 0u) << Logs();
  // The database itself refuses a second row of one user and screen.
  EXPECT_ANY_THROW(
      Executar("INSERT INTO USUARIOS_FORMULARIOS (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO) VALUES (NEXT VALUE FOR "
               "GEN_USUARIOS_FORMULARIOS, 1, 'frmCorrida0')"));
}

// The cities and states the server loaded at its start, each call a copy of its own.
class CidadesEstados : public ServicoBanco {
protected:
  void PrepararBanco() override {
    for (const char* sql : {
             "INSERT INTO ESTADOS (CODIGO, DESCRICAO, UF) VALUES (25, 'São Paulo', 'SP')",
             "INSERT INTO ESTADOS (CODIGO, DESCRICAO, UF) VALUES (19, 'Rio de Janeiro', 'RJ')",
             "INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO, DESCRICAO_SEM_ACENTO, LATITUDE, LONGITUDE, "
             "TEM_GEOCODE, TEM_ROTEAMENTO) VALUES (2, 25, 'Guarulhos', 'Guarulhos', -23454305, -46533620, 'T', 'F')",
             "INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO, DESCRICAO_SEM_ACENTO, LATITUDE, LONGITUDE, "
             "TEM_GEOCODE, TEM_ROTEAMENTO) VALUES (1, 25, 'São Paulo', 'Sao Paulo', -23550520, -46633309, 'T', 'T')",
         })
      Executar(sql);
  }
};

TEST_F(CidadesEstados, ListasCarregadasNaPartidaCadaChamadaUmaCopia) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  const auto cidades = [](const sdb::BufferCidades& l) {
    std::string r;
    for (int32_t i = 0; i < l.GetCount(); ++i) {
      const auto* x = l.GetItems(i);
      r += fmt::format("{}{}:{}:{}:{}:{},{}:{}{}", i ? " | " : "", x->Codigo, x->CodigoEstado, x->Descricao,
                       x->DescricaoSemAcento, x->Latitude, x->Longitude, x->TemGeocode, x->TemRoteamento);
    }
    return r;
  };
  const auto estados = [](const sdb::BufferEstados& l) {
    std::string r;
    for (int32_t i = 0; i < l.GetCount(); ++i)
      r +=
          fmt::format("{}{}:{}:{}", i ? " | " : "", l.GetItems(i)->Codigo, l.GetItems(i)->Descricao, l.GetItems(i)->UF);
    return r;
  };
  auto a = c.db.GetCidades();
  ASSERT_TRUE(a);
  EXPECT_EQ(cidades(*a),
            "1:25:São Paulo:Sao Paulo:-23550520,-46633309:TT | 2:25:Guarulhos:Guarulhos:-23454305,-46533620:TF");
  auto e = c.db.GetEstados();
  ASSERT_TRUE(e);
  EXPECT_EQ(estados(*e), "19:Rio de Janeiro:RJ | 25:São Paulo:SP");
  // Loaded at the start only: a city added later is not listed; a second call is the same list.
  Executar("INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO) VALUES (3, 19, 'Niterói')");
  auto b = c.db.GetCidades();
  ASSERT_TRUE(b);
  EXPECT_EQ(cidades(*b), cidades(*a));
  // Without a login nothing is answered.
  auto& anonimo = NovoCliente();
  EXPECT_ANY_THROW(anonimo.db.GetCidades());
  EXPECT_ANY_THROW(anonimo.db.GetEstados());
}

}  // namespace
}  // namespace teste_srv
