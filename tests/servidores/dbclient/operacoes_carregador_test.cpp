// PonteCliente's operation loader on an embedded database: a session's operations from memory
// (its company only, its level's commands, the vehicle values written into it), the reloads after
// a registry change (a two-device vehicle keeps both entries), the status update, the map areas,
// travel plans and the queries the workers use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <asio/post.hpp>

#include <fstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/servidor.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/servidores/dbclient/operacoes_frota_test.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace dbclient;
using namespace std::chrono_literals;
using ServidorDataBase_Intf::ListaOperacoesCliente;

namespace {

class Carregador : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_carregador");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_carregador"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    std::ofstream(pasta / "PonteCliente.dat")
        << "[Servidor]\nPortaServer=" << teste::PortaLivre() << "\nEndereco=127.0.0.1\n"
        << teste::LinhasTlsServidor() << "[Log]\nLevel=stDebug\n";
    for (const auto& s : teste_dbc::FrotaDuasEmpresas()) Executar(s);
    Executar(
        "INSERT INTO GOOGLE_AREAS (CODIGO, DESCRICAO, COR, TIPO_MAPA, APAGADO) VALUES (1, 'A1', 'clRed', 'G', 'F')");
    Executar("INSERT INTO GOOGLE_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LAT, LON) VALUES (1, 1, -23.5, -46.6)");
    // An active plan of vehicle 10's first tracker: one control point in place, one without.
    Executar(
        "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOPLANOSSTATUS, APAGADO) "
        "VALUES (5, 'PLANO CINCO', 10, 100, 2, 'F')");
    Executar(
        "INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
        "VALUES (1, 5, 'PC1', -23500000, -46600000, 'F')");
    Executar(
        "INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
        "VALUES (2, 5, 'PC2', 0, -46600000, 'F')");
    // The vehicle's last real-time record and last message, keyed past 2^31 as those tables get.
    Executar(
        "INSERT INTO RASTREAMENTO_TEMPOREAL (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, LATITUDE, LONGITUDE) "
        "VALUES (3000000001, 10, 100, -23500000, -46600000)");
    Executar("INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, MENSAGEM) VALUES (3000000002, 10, 'M')");
    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 1h;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] {
      auto c = dm->CarregadorOperacoes();
      return dm->ServidorAtivo() && c && c->Carregado();
    }));
  }
  void TearDown() override {
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }
  void Executar(const std::string& sql) { teste_dbc::Executar(texto, sql); }
  // A session logged in for a company at a level.
  std::shared_ptr<remoto::Sessao> Sessao(const std::string& id, int empresa, int nivel, bool login = true) {
    auto s = dm->ServidorRemoto()->Sessoes().ProcurarOuCriar(id);
    s->DefinirValor("LOGIN", contrato::Variant(login));
    s->DefinirValor("CODIGOEMPRESA", contrato::Variant(int32_t{empresa}));
    s->DefinirValor("NIVELACESSO", contrato::Variant(int32_t{nivel}));
    return s;
  }
  // Runs one change pass after `pedido` asks for it.
  template <class F>
  void Recarregar(F&& pedido) {
    auto c = dm->CarregadorOperacoes();
    const auto antes = c->Passagens();
    pedido(*c);
    ASSERT_TRUE(teste::Esperar([&] { return c->Passagens() > antes; }));
  }
  // "vehicle/device" of every vehicle entry of the operation, in order.
  static std::string Veiculos(const ServidorDataBase_Intf::TOperacoesClientes& o) {
    std::string r;
    for (int32_t i = 0; i < o.GetListaVeiculos().GetCount(); ++i) {
      const auto* v = o.GetListaVeiculos().GetItems(i);
      r += (i ? " " : "") + std::to_string(v->Codigo) + "/" + std::to_string(v->CodigoAVL);
    }
    return r;
  }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_F(Carregador, OperacoesDaSessaoComVeiculosValoresEComandosDoNivel) {
  auto s = Sessao("s1", 1, 1);
  // Operation 2 belongs to company 2 and 3 is deleted: asking for them gives nothing.
  auto l = dm->RetornarListaOperacoesDoCliente(*s, {1, 2, 3});
  ASSERT_TRUE(l);
  ASSERT_EQ(l->GetCount(), 1);
  const auto& o = *l->GetItems(0);
  EXPECT_EQ(o.Codigo, 1);
  EXPECT_EQ(o.Descricao, "B OPERACAO UM");
  EXPECT_EQ(Veiculos(o), "10/100 10/101");
  EXPECT_DOUBLE_EQ(o.TempoLigacaoTrajeto, 1.0 / 24);  // "00:60:00" is an hour
  EXPECT_DOUBLE_EQ(o.TempoPadraoParada, 5.0 / 1440);
  EXPECT_EQ(o.OperadorPadraoParada, 1);
  EXPECT_FALSE(o.UtilizarEscalaPadraoParada);
  EXPECT_EQ(o.Tempo_Min_AlarmePeriodico, 21600);
  EXPECT_EQ(o.Tempo_Max_AlarmePeriodico, 86400);
  EXPECT_EQ(o.Cor_Min_AlarmePeriodico, "clYellow");
  EXPECT_EQ(o.Cor_Max_AlarmePeriodico, "clRed");
  // Level 1: command 1 (level 0) is not admitted, command 2 (level 2) is; device type 2 is not
  // listed by the operation.
  const auto& tipos = o.GetTecnologia().GetListaDispositivos();
  ASSERT_EQ(tipos.GetCount(), 1);
  EXPECT_EQ(tipos.GetItems(0)->Codigo, 1);
  EXPECT_EQ(tipos.GetItems(0)->IdentificadorTecnologia, "10");
  ASSERT_EQ(tipos.GetItems(0)->GetListaComandos().GetCount(), 1);
  const auto* c = tipos.GetItems(0)->GetListaComandos().GetItems(0);
  EXPECT_EQ(c->Identificador, "C2");
  ASSERT_EQ(c->GetListaDeParametros().GetCount(), 1);
  EXPECT_EQ(c->GetListaDeParametros().GetItems(0)->IntervaloMaximo, 600);
  // The plan of vehicle 10's first tracker, without its control point at latitude 0.
  const auto* v = o.GetListaVeiculos().GetItems(0);
  EXPECT_EQ(v->GetPlanoViagem().Codigo, 5);
  ASSERT_EQ(v->GetPlanoViagem().GetListaPC().GetCount(), 1);
  EXPECT_EQ(v->GetPlanoViagem().GetListaPC().GetItems(0)->Descricao, "PC1");
  EXPECT_EQ(v->GetListaDispositivos().GetCount(), 2);

  struct Valor {
    const char* nome;
    std::string texto;
  };
  const Valor valores[] = {
      {"CODIGOVEICULO_10", "True"},
      {"PERIODICO_10_100", "True"},
      {"PERIODICO_10_101", "True"},
      {"AVL_10_100", "T"},
      {"AVL_10_101", "F"},
      {"IGNICAO_10_100", "F"},
      {"AlarmeNotificado_10_100", "77"},
      {"AlarmeNotificado_10_101", "0"},
      {"TR_10_100", "3000000001"},
      {"UltimaMensagem_10_100", "3000000002"},
      {"PlanoAtual_10_100", "5"},
      {"PlanoAtual_10_101", "0"},
      {"TratandoAlarmes_10_100", "False"},
      {"AlarmeNovo_10_101", "-1"},
      {"CODIGOVEICULO_20", ""},
      {"PERIODICO_20_200", ""},
  };
  for (const auto& x : valores) {
    const auto val = s->Valor(x.nome);
    EXPECT_EQ(val.SemValor() ? std::string() : val.Texto(), x.texto) << x.nome;
  }

  // Level 0 sees both commands of device type 1.
  auto adm = Sessao("s0", 1, 0);
  auto la = dm->RetornarListaOperacoesDoCliente(*adm, {1});
  ASSERT_EQ(la->GetCount(), 1);
  EXPECT_EQ(la->GetItems(0)->GetTecnologia().GetListaDispositivos().GetItems(0)->GetListaComandos().GetCount(), 2);
}

TEST_F(Carregador, SessaoNaoLogadaRecebeListaVaziaESemValores) {
  auto s = Sessao("s1", 1, 0, false);
  auto l = dm->RetornarListaOperacoesDoCliente(*s, {1});
  ASSERT_TRUE(l);
  EXPECT_EQ(l->GetCount(), 0);
  EXPECT_TRUE(s->Valor("CODIGOVEICULO_10").SemValor());
  EXPECT_TRUE(dm->CarregadorOperacoes()->SessoesDoVeiculo(10).empty());
}

TEST_F(Carregador, VeiculoRecarregadoMantemUmaEntradaPorDispositivo) {
  auto c = dm->CarregadorOperacoes();
  ASSERT_EQ(c->QuantidadeVeiculos(), 3u);
  Executar("UPDATE VEICULOS SET DESCRICAO = 'CAMINHAO DEZ NOVO' WHERE CODIGO = 10");
  Recarregar([&](TOperacaoLoader&) { dm->RecarregarVeiculos(10); });
  EXPECT_EQ(c->QuantidadeVeiculos(), 3u);
  EXPECT_EQ(c->QuantidadeVeiculosPorOperacao(), 3u);
  EXPECT_EQ(c->DispositivosDoVeiculo(10), (std::vector<int32_t>{100, 101}));
  auto s = Sessao("s1", 1, 0);
  auto l = dm->RetornarListaOperacoesDoCliente(*s, {1});
  ASSERT_EQ(l->GetCount(), 1);
  EXPECT_EQ(Veiculos(*l->GetItems(0)), "10/100 10/101");
  EXPECT_EQ(l->GetItems(0)->GetListaVeiculos().GetItems(1)->Descricao, "AAA0010 - CAMINHAO DEZ NOVO");
  EXPECT_TRUE(s->Valor("PERIODICO_10_101").Booleano());
  // The plan comes back with the vehicle.
  EXPECT_EQ(l->GetItems(0)->GetListaVeiculos().GetItems(0)->GetPlanoViagem().Codigo, 5);
}

TEST_F(Carregador, OperacaoRecarregadaVaiParaOFimEVeiculosDaOperacao) {
  auto adm1 = Sessao("s1", 1, 0);
  // A new vehicle joins operation 1 through its control group; the operation's name changes.
  Executar(
      "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
      "VALUES (30, 'TRINTA', 'CCC0030', 1, '030', 'F')");
  Executar(
      "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, APAGADO) "
      "VALUES (300, 'N0000300', 1, 'F', 'F')");
  Executar(
      "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
      "VALUES (4, 30, 300, 'F', 0)");
  Executar(
      "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
      "CODIGOOPERACOES) VALUES (4, 1, 30, 300, 11)");
  Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (4, 'A QUATRO', 1, 'F')");
  Executar("INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (14, 4, 1)");
  Executar(
      "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
      "CODIGOOPERACOES) VALUES (5, 1, 30, 300, 14)");
  Executar("UPDATE OPERACOES SET DESCRICAO = 'B OPERACAO UM NOVA' WHERE CODIGO = 1");
  dm->AlterouOperacao(1);
  dm->AlterouOperacao(4);
  // The two changes may be taken by one pass or by two: waits until both are in.
  std::unique_ptr<ListaOperacoesCliente> l;
  auto recarregadas = [&] {
    l = dm->RetornarListaOperacoesDoCliente(*adm1, {1, 4});
    bool nova = false, comTrinta = false;
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      nova = nova || l->GetItems(i)->Descricao == "B OPERACAO UM NOVA";
      comTrinta = comTrinta || Veiculos(*l->GetItems(i)) == "10/100 10/101 30/300";
    }
    return l->GetCount() == 2 && nova && comTrinta;
  };
  ASSERT_TRUE(teste::Esperar(recarregadas));
  // Both reloaded: they follow their description order among themselves.
  EXPECT_EQ(l->GetItems(0)->Descricao, "A QUATRO");
  EXPECT_EQ(l->GetItems(1)->Descricao, "B OPERACAO UM NOVA");
  EXPECT_EQ(Veiculos(*l->GetItems(1)), "10/100 10/101 30/300");
  EXPECT_EQ(Veiculos(*l->GetItems(0)), "30/300");
}

TEST_F(Carregador, StatusDoVeiculoEntraNoCacheSoParaEntradasConhecidas) {
  ServidorDataBase_Intf::ListaStatusVeiculo st;
  auto& a = st.Add();
  a.CodigoVeiculo = 10;
  a.CodigoAVL = 101;
  a.Conectado = "T";
  a.Ignicao = "T";
  auto& b = st.Add();  // no such entry
  b.CodigoVeiculo = 10;
  b.CodigoAVL = 999;
  b.Conectado = "T";
  dm->CarregadorOperacoes()->AtualizarStatusVeiculos(st);
  auto s = Sessao("s1", 1, 0);
  dm->RetornarListaOperacoesDoCliente(*s, {1});
  EXPECT_EQ(s->Valor("AVL_10_101").Texto(), "T");
  EXPECT_EQ(s->Valor("IGNICAO_10_101").Texto(), "T");
  EXPECT_EQ(s->Valor("AVL_10_100").Texto(), "T");
  EXPECT_EQ(s->Valor("IGNICAO_10_100").Texto(), "F");
  EXPECT_EQ(dm->CarregadorOperacoes()->QuantidadeVeiculos(), 3u);
}

TEST_F(Carregador, ConsultasDosTrabalhadores) {
  auto c = dm->CarregadorOperacoes();
  auto s1 = Sessao("s1", 1, 0), s2 = Sessao("s2", 2, 0), s3 = Sessao("s3", 1, 0);
  dm->RetornarListaOperacoesDoCliente(*s1, {1});
  dm->RetornarListaOperacoesDoCliente(*s2, {2});
  // s3 never asked for its operations.
  auto ids = [](const std::vector<std::shared_ptr<remoto::Sessao>>& l) {
    std::string r;
    for (const auto& s : l) r += s->Id() + " ";
    return r;
  };
  EXPECT_EQ(ids(c->SessoesDoVeiculo(10)), "s1 ");
  EXPECT_EQ(ids(c->SessoesDoVeiculo(20)), "s2 ");
  EXPECT_EQ(ids(c->SessoesDoVeiculo(99)), "");
  dm->ServidorRemoto()->Sessoes().Remover("s1");
  EXPECT_EQ(ids(c->SessoesDoVeiculo(10)), "");
  EXPECT_EQ(c->EmpresaDoVeiculo(10), 1);
  EXPECT_EQ(c->EmpresaDoVeiculo(20), 2);
  EXPECT_EQ(c->EmpresaDoVeiculo(99), std::nullopt);
  EXPECT_EQ(c->DispositivosDoVeiculo(20), (std::vector<int32_t>{200}));
  EXPECT_TRUE(c->DispositivosDoVeiculo(99).empty());
}

TEST_F(Carregador, AreasGoogleRecarregadasPorInteiro) {
  auto g = dm->RetornarListaGoogle();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->GetCount(), 1);
  EXPECT_EQ(g->GetItems(0)->GetAREAS().GetCount(), 1);
  EXPECT_DOUBLE_EQ(g->GetItems(0)->GetAREAS_COORDENADAS().GetItems(0)->LAT, -23.5);
  Executar("INSERT INTO GOOGLE_AREAS (CODIGO, DESCRICAO, APAGADO) VALUES (2, 'A2', 'F')");
  Executar("UPDATE GOOGLE_AREAS SET APAGADO = 'T' WHERE CODIGO = 1");
  dm->RecarregarAreasGoogle();  // at once, in this thread
  g = dm->RetornarListaGoogle();
  ASSERT_EQ(g->GetItems(0)->GetAREAS().GetCount(), 1);
  EXPECT_EQ(g->GetItems(0)->GetAREAS().GetItems(0)->DESCRICAO, "A2");
  EXPECT_EQ(g->GetItems(0)->GetAREAS_COORDENADAS().GetCount(), 0);
}

TEST_F(Carregador, PlanoAlteradoERecarregado) {
  Executar("UPDATE PLANOS SET CODIGOPLANOSSTATUS = 3 WHERE CODIGO = 5");
  Executar(
      "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOPLANOSSTATUS, APAGADO) "
      "VALUES (6, 'PLANO SEIS', 10, 100, 2, 'F')");
  auto s = Sessao("s1", 1, 0);
  // Until the plan change is reported the vehicle keeps its plan.
  dm->RetornarListaOperacoesDoCliente(*s, {1});
  EXPECT_EQ(s->Valor("PlanoAtual_10_100").Texto(), "5");
  Recarregar([&](TOperacaoLoader&) { dm->AlterouPlanoViagem(10); });
  dm->RetornarListaOperacoesDoCliente(*s, {1});
  EXPECT_EQ(s->Valor("PlanoAtual_10_100").Texto(), "6");
}

}  // namespace

namespace {

// A writer waiting for the cache lock bars the readers that come after it, so a steady flow of
// getOperacoes cannot hold a status update or a reload out; the writer gets in once the readers
// already inside leave.
TEST(TravaCarregador, EscritorEsperandoPassaAFrenteDosNovosLeitores) {
  dbclient::TTravaEscritaPrimeiro trava;
  trava.lock_shared();
  std::atomic<bool> escreveu{false};
  std::thread escritor([&] {
    std::unique_lock g(trava);
    escreveu = true;
  });
  // Until the writer waits, a new reader may still come in (and leaves at once).
  EXPECT_TRUE(teste::Esperar([&] {
    if (!trava.try_lock_shared()) return true;
    trava.unlock_shared();
    return false;
  }));
  EXPECT_FALSE(escreveu);
  trava.unlock_shared();
  EXPECT_TRUE(teste::Esperar([&] { return escreveu.load(); }));
  escritor.join();
  // Free again for readers.
  EXPECT_TRUE(trava.try_lock_shared());
  trava.unlock_shared();
}

}  // namespace

namespace {

std::string LogsDBClient(const std::filesystem::path& pasta) {
  std::string r;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs" / "DBClient", ec))
    if (e.is_regular_file()) {
      std::ifstream f(e.path(), std::ios::binary);
      r.append(std::istreambuf_iterator<char>(f), {});
    }
  return r;
}

// The database not there when the server starts: the loader's first pass fails, is tried again
// and the areas and operations reach the sessions once the database is back, without a change
// in the registry to reload them.
TEST(CarregadorInicio, PrimeiraCargaQueFalhaETentadaDeNovo) {
  ServidorDataBase_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("dbc_carregador_inicio");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoEmbarcado("dbc_carregador_inicio");
  const auto texto = teste::TextoConexaoEmbarcado(arquivo);
  teste_dbc::Executar(
      texto,
      "INSERT INTO GOOGLE_AREAS (CODIGO, DESCRICAO, COR, TIPO_MAPA, APAGADO) VALUES (7, 'A7', 'clRed', 'G', 'F')");
  const auto fora = std::filesystem::path(arquivo).concat(".fora");
  std::filesystem::rename(arquivo, fora);
  std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
  std::ofstream(pasta / "PonteCliente.dat")
      << "[Servidor]\nPortaServer=" << teste::PortaLivre() << "\nEndereco=127.0.0.1\n"
      << teste::LinhasTlsServidor() << "[Log]\nLevel=stDebug\n";
  TOpcoesDM o;
  o.Pasta = pasta;
  o.IniciarBroker = false;
  o.PrimeiraPassagem = 10ms;
  o.IntervaloVigia = 1h;
  o.IntervaloEventosClient = 1h;
  o.TrabalhadoresRemoto = 2;
  teste::LacoPrincipal laco;
  auto dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
  asio::post(laco.Io(), [&] { dm->Iniciar(); });
  ASSERT_TRUE(teste::Esperar(
      [&] { return LogsDBClient(pasta).find("ProcessarOperacaoLoader.CarregarCorrecaoGoogle") != std::string::npos; },
      30s))
      << LogsDBClient(pasta);
  std::filesystem::rename(fora, arquivo);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        auto c = dm->CarregadorOperacoes();
        return c && c->Carregado();
      },
      60s));
  auto g = dm->RetornarListaGoogle();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->GetCount(), 1);
  ASSERT_EQ(g->GetItems(0)->GetAREAS().GetCount(), 1) << LogsDBClient(pasta);
  EXPECT_EQ(g->GetItems(0)->GetAREAS().GetItems(0)->CODIGO, 7);
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
