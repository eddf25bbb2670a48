// The partner-bus history types as a broker body: {"Mensagem":[...]} through the real ActiveMQ,
// the properties in declared order (not the SOAP write order), read back to equal objects.
#include <gtest/gtest.h>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/json/leitor.h"
#include "tests/suporte/mensageria.h"

using namespace teste_msg;
using namespace ServidorTramix_Intf;

namespace {

class TGuardaHistoricos : public TProcessarSolicitacoes {
public:
  TGuardaHistoricos(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Caixa> caixa)
      : TProcessarSolicitacoes(p), caixa_(std::move(caixa)) {}

protected:
  void ProcessarRespostaComando() override {
    if (FuncaoAtual("recebeHistoricos"))
      caixa_->Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    else
      TProcessarSolicitacoes::ProcessarRespostaComando();
  }

private:
  std::shared_ptr<Caixa> caixa_;
};

TEST(HistoricosBroker, CorpoDeVaiEVoltaIgualNaOrdemDeclarada) {
  auto pasta = teste::PastaTemporaria("historicos_broker");
  plataforma::config::DefinirPastaPrograma(pasta);
  Registrar();
  LacoPrincipal laco;
  auto caixa = std::make_shared<Caixa>();
  const std::string appA = Unico("HistA"), appB = Unico("HistB");
  auto classe = [caixa](const TParametrosProcessarSolicitacoes& p) -> std::unique_ptr<TProcessarSolicitacoes> {
    return std::make_unique<TGuardaHistoricos>(p, caixa);
  };
  Programa a(pasta, appA, appA, classe, &laco.Io());
  Programa b(pasta, appB, appB, classe, &laco.Io());
  a.Iniciar();
  b.Iniciar();
  ASSERT_TRUE(a.gerente.GerenciamentoIniciado() && b.gerente.GerenciamentoIniciado());

  ArrayOfVeiculoTramix_dbDisp lista;
  auto& v = lista.Add();
  v.Codigo = 42;
  v.NumeroSerieAVL = "Série-Ω";  // wide text beyond Latin-1
  v.HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet;
  v.DataUltimoPeriodicoConhecido = plataforma::CodificarDataHora(2026, 12, 17, 8, 30, 15);
  auto& h = v.GetListaHistoricosBus().Add();
  h.Codigo = -1;
  h.SequencialControleVeiculo = 9;
  h.Velocidade = 55;
  h.TempoMovimento = 0.25;
  h.EmColeta = "T";
  h.GetListaRFID().Add("TAG-A");
  h.GetListaRFID().Add("TAG-B");

  a.gerente.Canal().SolicitarInformacao(appB, appB, "recebeHistoricos", lista);
  ASSERT_TRUE(caixa->Aguardar("recebeHistoricos", 1));
  const std::string corpo = caixa->Itens().at(0).Mensagem;
  ASSERT_EQ(corpo.rfind("{\"Mensagem\":[", 0), 0u) << corpo;
  // Declared order in the body: the serial number before the enumeration, the sequence number
  // before the speed (the SOAP request has them the other way round).
  EXPECT_LT(corpo.find("\"NumeroSerieAVL\""), corpo.find("\"HistoricoPeriodico\""));
  EXPECT_LT(corpo.find("\"SequencialControleVeiculo\""), corpo.find("\"Velocidade\""));

  auto json = plataforma::json::Analisar(corpo);
  auto lido = JsonToObjetoRO<ArrayOfVeiculoTramix_dbDisp>(plataforma::json::Membro(json, "Mensagem"));
  ASSERT_TRUE(lido);
  ASSERT_EQ(lido->GetCount(), 1);
  const auto& w = *lido->GetItems(0);
  EXPECT_EQ(w.Codigo, 42);
  EXPECT_EQ(w.NumeroSerieAVL, "Série-Ω");
  EXPECT_EQ(w.HistoricoPeriodico, EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet);
  EXPECT_NEAR(w.DataUltimoPeriodicoConhecido, v.DataUltimoPeriodicoConhecido, 1e-8);
  ASSERT_EQ(w.GetListaHistoricosBus().GetCount(), 1);
  const auto& k = *w.GetListaHistoricosBus().GetItems(0);
  EXPECT_EQ(k.Codigo, -1);
  EXPECT_EQ(k.SequencialControleVeiculo, 9);
  EXPECT_EQ(k.Velocidade, 55);
  EXPECT_DOUBLE_EQ(k.TempoMovimento, 0.25);
  EXPECT_EQ(k.EmColeta, "T");
  ASSERT_EQ(k.GetListaRFID().GetCount(), 2);
  EXPECT_EQ(k.GetListaRFID().GetItems(1), "TAG-B");
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
