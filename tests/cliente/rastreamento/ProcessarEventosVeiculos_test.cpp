// The tracking screens' event pump with recording screens: what reaches which screen in which
// cycle, fed from another thread as the event receiver does. The cycle's wait is long and each
// test wakes the pump itself, waiting for the cycle to end.
#include <QApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "tests/cliente/rastreamento/espera_qt.h"
#include "tests/suporte/ambiente.h"

namespace {

using teste_rastreamento::EsperarQt;

namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
using cliente::rastreamento::TProcessarEventosVeiculos;

// Every screen kind at once, writing down each call it gets ("<screen>.<call> <detail>").
struct TTelaGravadora : cliente::IRecebedorFrota,
                        cliente::IRecebedorSetores,
                        cliente::IRecebedorPainelFrotas,
                        cliente::IRecebedorLiberacaoFrota,
                        cliente::IRecebedorVeiculo,
                        cliente::IRecebedorChat {
  std::vector<std::string> chamadas;
  std::vector<std::vector<std::pair<int, double>>> listasPeriodicos;  // (vehicle, latitude) per delivery
  bool lancar = false;

  void Gravar(const std::string& s) {
    if (lancar) throw std::runtime_error("tela falhou");
    chamadas.push_back(s);
  }
  // fleet
  void AdicionarPeriodicos(const tgr::ListaPontoPeriodico& l) override {
    std::vector<std::pair<int, double>> v;
    for (int i = 0; i < l.GetCount(); ++i) v.emplace_back(l.GetItems(i)->CodigoVeiculo, l.GetItems(i)->Latitude);
    Gravar("frota.AdicionarPeriodicos " + std::to_string(l.GetCount()));
    listasPeriodicos.push_back(v);
  }
  void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos& l) override {
    Gravar("frota.AtualizacaoAlarmes " + std::to_string(l.GetCount()));
  }
  void AdicionarStatus(const sdb::ListaStatusVeiculo& l) override {
    Gravar("frota.AdicionarStatus " + std::to_string(l.GetCount()));
  }
  void RecarregarOperacoes() override { Gravar("frota.RecarregarOperacoes"); }
  void AtualizarPlanosViagem() override { Gravar("frota.AtualizarPlanosViagem"); }
  void CriarTelaRastreamentoVeiculo(int32_t v, int32_t o) override {
    Gravar("frota.CriarTelaRastreamentoVeiculo " + std::to_string(v) + " " + std::to_string(o));
  }
  // sectors
  bool MapaPronto() const override { return true; }
  void AtualizarPosicaoVeiculo(const tgr::TPontoPeriodico& p) override {
    Gravar("setores.AtualizarPosicaoVeiculo " + std::to_string(p.CodigoVeiculo));
  }
  void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& l) override {
    Gravar("setores.AdicionarAlarmesNovos " + std::to_string(l.GetCount()));
  }
  void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo&) override { Gravar("setores.AtualizarStatusVeiculos"); }
  void RemoverMensagemSetor(const std::string& c) override { Gravar("setores.RemoverMensagemSetor " + c); }
  void AdicionarSetor(const sdb::TSetor& s) override { Gravar("AdicionarSetor " + std::to_string(s.Codigo)); }
  void AtualizarStatusSetor(const sdb::TSetor& s) override {
    Gravar("AtualizarStatusSetor " + std::to_string(s.Codigo));
  }
  void RemoverSetor(const sdb::TSetor& s) override { Gravar("RemoverSetor " + std::to_string(s.Codigo)); }
  void AtualizarCumprimento(const sdb::TSetorCumprimentoPacman&) override { Gravar("setores.AtualizarCumprimento"); }
  void LocalizarVeiculo(int32_t v) override { Gravar("setores.LocalizarVeiculo " + std::to_string(v)); }
  // release panel
  void ProcessarEventoFechamento(const sdb::TSetor& s) override {
    Gravar("liberacao.ProcessarEventoFechamento " + std::to_string(s.Codigo));
  }
  void ProcessarEventoAbertura(const sdb::TSetor& s) override {
    Gravar("liberacao.ProcessarEventoAbertura " + std::to_string(s.Codigo));
  }
  void RecarregarSetoresExportacao() override { Gravar("liberacao.RecarregarSetoresExportacao"); }
  // vehicle screen of vehicle 7, unit 70
  int32_t CodigoVeiculo() const override { return 7; }
  int32_t CodigoAVL() const override { return 70; }
  int32_t CodigoTeclado() const override { return 71; }
  void MontarAlarmes(const sdb::TAlarme&) override { Gravar("veiculo.MontarAlarmes"); }
  void AtualizarPendenciasInternas(const sdb::TNovaPendencia& p) override {
    Gravar("veiculo.AtualizarPendenciasInternas " + p.RespostaComando);
  }
  void RecarregarHistoricoBaixado() override { Gravar("veiculo.RecarregarHistoricoBaixado"); }
  void ExecJSBrowser(const std::string& f, const nlohmann::ordered_json& a) override {
    Gravar("veiculo." + f + " " + a.dump());
  }
  // chat
  void AtualizarStatusMensagem(const sdb::ListaNovasPendencias& l) override {
    Gravar("chat.AtualizarStatusMensagem " + std::to_string(l.GetCount()));
  }
  void ReceberMensagem(const sdb::ListaMensagens&) override { Gravar("chat.ReceberMensagem"); }
};

// The data module (no server), the recording screen and a pump whose cycles the test starts.
struct Bomba : ::testing::Test {
  std::unique_ptr<cliente::TdmPrincipal> dm;
  TTelaGravadora tela;
  std::mutex mLog;
  std::vector<std::string> log;
  std::unique_ptr<TProcessarEventosVeiculos> bomba;

  void SetUp() override {
    const auto pasta = teste::PastaTemporaria("cli_bomba_eventos");
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
    o.PastaPrograma = pasta;
    dm = std::make_unique<cliente::TdmPrincipal>(o);
    bomba = std::make_unique<TProcessarEventosVeiculos>(*dm, std::chrono::hours(1), [this](const std::string& s) {
      std::lock_guard l(mLog);
      log.push_back(s);
    });
  }
  void TearDown() override { bomba.reset(); }

  // One whole cycle: started now, its steps served here.
  void Ciclo() {
    const int antes = bomba->Ciclos();
    bomba->Acordar();
    ASSERT_TRUE(EsperarQt([&] { return bomba->Ciclos() > antes; })) << "the cycle did not end";
  }
  // Runs f on another thread, as the event receiver calls the entries.
  template <typename F>
  static void DeOutraThread(F&& f) {
    std::thread(std::forward<F>(f)).join();
  }
  bool Registrado(const std::string& linha) {
    std::lock_guard l(mLog);
    return std::find(log.begin(), log.end(), linha) != log.end();
  }
  static std::unique_ptr<sdb::TListaSetores> Setores(std::initializer_list<int> codigos) {
    auto l = std::make_unique<sdb::TListaSetores>();
    for (int c : codigos) l->Add().Codigo = c;
    return l;
  }
};

TEST_F(Bomba, PosicoesDoMesmoVeiculoEUnidadeFicamSoAUltima) {
  dm->TelasRastreamento.Frota = &tela;
  dm->TelaRastreamentoGeralAberta = true;
  DeOutraThread([&] {
    tgr::ListaPontoPeriodico lista;
    // (vehicle, unit, latitude): vehicle 7 twice on unit 70, vehicle 8, then vehicle 7 on another unit.
    const int casos[][3] = {{7, 70, -1}, {8, 80, -3}, {7, 70, -2}, {7, 72, -4}};
    for (const auto& c : casos) {
      auto& p = lista.Add();
      p.CodigoVeiculo = c[0];
      p.CodigoAVL = c[1];
      p.Latitude = c[2];
      p.Longitude = -1;
    }
    bomba->AoReceberListaPeriodicos(&lista);
    lista.Clear();  // the caller frees its list at once: the pump kept copies
  });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  ASSERT_EQ(tela.listasPeriodicos.size(), 1u);
  const std::vector<std::pair<int, double>> esperado = {{8, -3}, {7, -2}, {7, -4}};
  EXPECT_EQ(tela.listasPeriodicos[0], esperado);
  // Delivered once: the next cycle has nothing.
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_EQ(tela.listasPeriodicos.size(), 1u);
}

TEST_F(Bomba, SoItinerariosAbertosEsvaziaSemEntregar) {
  dm->TelasRastreamento.Frota = &tela;
  dm->TelaItinerariosAberta = true;
  DeOutraThread([&] {
    tgr::TPontoPeriodico p;
    p.CodigoVeiculo = 7;
    p.Latitude = p.Longitude = -1;
    bomba->AoReceberPeriodicos(&p);
  });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  dm->TelaRastreamentoGeralAberta = true;
  bomba->ForcarPeriodicos = true;
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_TRUE(tela.chamadas.empty());
  EXPECT_FALSE(bomba->ForcarPeriodicos);
}

TEST_F(Bomba, AlarmesDoPrimeiroCicloChegamNoSegundo) {
  dm->TelasRastreamento.Frota = &tela;
  dm->TelaRastreamentoGeralAberta = true;
  DeOutraThread([&] {
    sdb::ListaAlarmesNovos l;
    l.Add().CodigoVeiculo = 7;
    bomba->AoAlterarStatusAlarme(&l);
  });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_TRUE(tela.chamadas.empty());
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_EQ(tela.chamadas, std::vector<std::string>{"frota.AtualizacaoAlarmes 1"});
}

TEST_F(Bomba, PainelDeFrotasAntesDaTelaDeSetores) {
  TTelaGravadora painel;
  dm->TelasRastreamento.PainelFrotas = &painel;
  dm->TelasRastreamento.Setores = &tela;
  dm->TelaPainelFrotasAberta = true;
  dm->TelaRastreamentoSetoresAberta = true;
  DeOutraThread([&] { bomba->AoIniciarSetor(Setores({5}).get()); });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_EQ(painel.chamadas, std::vector<std::string>{"AdicionarSetor 5"});
  EXPECT_EQ(tela.chamadas, std::vector<std::string>{"AdicionarSetor 5"});
  // Emptied after the sector screen.
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_EQ(painel.chamadas.size(), 1u);
  EXPECT_EQ(tela.chamadas.size(), 1u);
}

TEST_F(Bomba, SetoresSemTelaInteressadaNaoSaoGuardados) {
  DeOutraThread([&] { bomba->AoIniciarSetor(Setores({5}).get()); });
  dm->TelasRastreamento.Setores = &tela;
  dm->TelaRastreamentoSetoresAberta = true;
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_TRUE(tela.chamadas.empty());
}

TEST_F(Bomba, PainelDeLiberacaoSozinhoRecebeFinalizadoUmaVez) {
  dm->TelasRastreamento.LiberacaoFrota = &tela;
  dm->TelaLiberacaoFrotaAberta = true;
  DeOutraThread([&] {
    bomba->AoFinalizarSetor(Setores({9}).get());
    bomba->AoAbrirSetor(Setores({4}).get());
  });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  const std::vector<std::string> esperado = {"liberacao.ProcessarEventoFechamento 9",
                                             "liberacao.ProcessarEventoAbertura 4"};
  EXPECT_EQ(tela.chamadas, esperado);
}

TEST_F(Bomba, PendenciasConformeRespostaEResultado) {
  struct Caso {
    const char* resposta;
    sdb::ResultadoPendencia resultado;
    sdb::StatusPendencia status;
    std::vector<std::string> esperado;
  };
  const std::string tempoReal =
      R"(veiculo.atualizarTempoRealLista [[[{"lat":-23.5,"lng":-46.6},{"lat":-23.5,"lng":-46.6},)"
      R"("<b>Tempo Real</b><br/>Data e Hora: <b>30/12/1899 00:00:00</b><br/>Velocidade: <b>0Km/h</b>",)"
      R"("00:00:00 0Km/h",true]]])";
  const Caso casos[] = {
      {"ITR",
       sdb::ResultadoPendencia_rpSucesso,
       sdb::StatusPendencia_spExecutado,
       {"veiculo.AtualizarPendenciasInternas ITR", tempoReal, "chat.AtualizarStatusMensagem 1"}},
      {"ITR",
       sdb::ResultadoPendencia_rpFalha,
       sdb::StatusPendencia_spExecutado,
       {"veiculo.AtualizarPendenciasInternas ITR", "chat.AtualizarStatusMensagem 1"}},
      {"BHR",
       sdb::ResultadoPendencia_rpSucesso,
       sdb::StatusPendencia_spExecutado,
       {"veiculo.AtualizarPendenciasInternas BHR", "veiculo.RecarregarHistoricoBaixado",
        "chat.AtualizarStatusMensagem 1"}},
      {"BHR",
       sdb::ResultadoPendencia_rpSucesso,
       sdb::StatusPendencia_spAguardando,
       {"veiculo.AtualizarPendenciasInternas BHR", "chat.AtualizarStatusMensagem 1"}},
      {"EPV", sdb::ResultadoPendencia_rpSucesso, sdb::StatusPendencia_spExecutado, {"chat.AtualizarStatusMensagem 1"}},
  };
  dm->TelasRastreamento.Frota = &tela;
  dm->TelasRastreamento.AdicionarVeiculo(&tela);
  dm->TelasRastreamento.Chat = &tela;
  std::vector<int> planos;
  dm->EnvioPlanoViagem = [&](const sdb::TNovaPendencia& p) { planos.push_back(p.CodigoPlano); };
  for (const Caso& c : casos) {
    tela.chamadas.clear();
    DeOutraThread([&] {
      sdb::ListaNovasPendencias l;
      auto& p = l.Add();
      p.CodigoVeiculo = 7;
      p.CodigoDispositivo = 70;
      p.RespostaComando = c.resposta;
      p.Resultado = c.resultado;
      p.Status = c.status;
      p.CodigoPlano = 3;
      auto& pos = p.GetListaPosicoesZORO().Add();
      pos.Latitude = -23500000;
      pos.Longitude = -46600000;
      bomba->AoAtualizarComandos(&l);
    });
    ASSERT_NO_FATAL_FAILURE(Ciclo());
    EXPECT_EQ(tela.chamadas, c.esperado) << c.resposta << " " << int(c.resultado) << " " << int(c.status);
  }
  EXPECT_EQ(planos, std::vector<int>{3});
}

TEST_F(Bomba, TelaQueFalhaRegistraEOProximoCicloSegue) {
  dm->TelasRastreamento.Frota = &tela;
  dm->TelaRastreamentoGeralAberta = true;
  tela.lancar = true;
  DeOutraThread([&] { bomba->AoAlterarDadosOperacao(); });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_TRUE(Registrado("Erro em TProcessarEventosVeiculos.Execute -> tela falhou"));
  tela.lancar = false;
  DeOutraThread([&] { bomba->AoAtualizarPlanos(); });
  ASSERT_NO_FATAL_FAILURE(Ciclo());
  EXPECT_EQ(tela.chamadas, std::vector<std::string>{"frota.AtualizarPlanosViagem"});
}

// The pump ended from the main thread while its thread waits for a step on that very thread:
// from inside the step, and with a step queued and never served.
struct TelaQueFechaABomba : cliente::IRecebedorFrota {
  std::function<void()> fechar;
  int planos = 0;
  void AdicionarPeriodicos(const tgr::ListaPontoPeriodico&) override {}
  void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos&) override {}
  void AdicionarStatus(const sdb::ListaStatusVeiculo&) override {}
  void RecarregarOperacoes() override { fechar(); }
  void AtualizarPlanosViagem() override { ++planos; }
  void CriarTelaRastreamentoVeiculo(int32_t, int32_t) override {}
};

TEST_F(Bomba, ParadaDuranteUmPassoNaoEsperaPorEle) {
  TelaQueFechaABomba frota;
  frota.fechar = [&] { bomba.reset(); };
  dm->TelasRastreamento.Frota = &frota;
  dm->TelaRastreamentoGeralAberta = true;
  DeOutraThread([&] {
    bomba->AoAlterarDadosOperacao();
    bomba->AoAtualizarPlanos();
  });
  bomba->Acordar();
  ASSERT_TRUE(EsperarQt([&] { return !bomba; })) << "the step that ends the pump never ran";
  QApplication::processEvents();
  EXPECT_EQ(frota.planos, 0);
  EXPECT_TRUE(Registrado("Saindo de TProcessarEventosVeiculos"));
}

TEST_F(Bomba, ParadaComPassoNaFilaNaoEntrega) {
  dm->TelasRastreamento.Frota = &tela;
  dm->TelaRastreamentoGeralAberta = true;
  DeOutraThread([&] { bomba->AoAtualizarPlanos(); });
  bomba->Acordar();
  bomba.reset();
  QApplication::processEvents();
  EXPECT_TRUE(tela.chamadas.empty());
  EXPECT_TRUE(Registrado("Saindo de TProcessarEventosVeiculos"));
}

}  // namespace
