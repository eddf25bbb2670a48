// The feeder's own reader of "ReceberHistoricos" bodies reads every body it takes exactly as the
// generic reader does, and gives the rest back to it.
#include <gtest/gtest.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "servidores/historico/uLeitorHistoricos.h"

namespace {

using namespace ServidorTramix_Intf;

std::string Escrever(const ArrayOfVeiculoTramix_dbDisp& a) { return ArraysToString({}, {}, {"Mensagem"}, {&a}, false); }

std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> Generico(const std::string& corpo) {
  const auto j = plataforma::json::Analisar(corpo);
  return JsonToObjetoRO<ArrayOfVeiculoTramix_dbDisp>(plataforma::json::Membro(j, "Mensagem"));
}

TEST(LeitorHistoricos, LeComoOLeitorGenerico) {
  Registrar();
  ArrayOfVeiculoTramix_dbDisp a;
  for (int v = 0; v < 2; ++v) {
    auto& x = a.Add();
    x.Codigo = 10 + v;
    x.CodigoDispositivoAVL = 20;
    x.CodigoEmpresa = -3;
    x.DataUltimoPeriodicoConhecido = 46000.25;
    x.DataUltimoPeriodicoConhecidoGMT = 46000.375;
    x.NumeroSerieAVL = "N000000" + std::to_string(v);
    x.HistoricoPeriodico =
        v ? EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet : EHistoricoPeriodicoNet_dbDisp_HistoricoNet;
    for (int i = 0; i < 3; ++i) {
      auto& p = x.GetListaHistoricosBus().Add();
      p.AberturaPorta = "T";
      p.Chuva = "F";
      p.Codigo = 5000000001 + i;  // history keys are 64-bit
      p.Consumo = "áé \"aspas\" \\ /";
      p.DataHora = 46000.1 + i;
      p.DataExecucaoSetor = 46000;
      p.DataHoraGMT = 46000.225 + i / 86400.0;
      p.DataHoraGeracao = 46001.5;
      p.DataHoraAberturaSetorRealizado = 45999.75;
      p.FechamentoPorta = "F";
      p.Hodometro = 123456789;
      p.HodometroSobra = 7;
      p.Horimetro = -1;
      p.Ignicao = "T";
      p.Latitude = -23550520;
      p.Longitude = -46633308;
      if (i != 1) p.GetListaRFID().Add("TAG-" + std::to_string(i));
      p.Parado = "F";
      p.SequencialControleVeiculo = i + 1;
      p.Velocidade = 88;
      p.TempoMovimento = 0.0123;
      p.EmColeta = "T";
      p.InfoSetor = "H";
      p.ApelidoSetor = "S1";
      p.CodigoSetor = 5;
      p.CodigoSetorRealizado = 3000000009;
      p.Trena = 3;
      p.TrenaDelta = -2;
      p.ConsumoAbsoluto = 44;
      p.ControleMacro = "MB1";
    }
  }
  const std::string corpo = Escrever(a);
  auto rapido = alim::LerReceberHistoricos(corpo);
  ASSERT_TRUE(rapido);
  EXPECT_EQ(Escrever(*rapido), Escrever(*Generico(corpo)));
  EXPECT_EQ(Escrever(*rapido), corpo);
  // An unknown member (any kind) is skipped as the generic reader skips it.
  std::string extra = corpo;
  extra.insert(1, R"("Outro":{"a":[1,{"b":null}]},)");
  const auto pos = extra.find("\"Codigo\":5000000001");
  extra.insert(pos, R"("Novo":"x","Lista":[true],)");
  auto r2 = alim::LerReceberHistoricos(extra);
  ASSERT_TRUE(r2);
  EXPECT_EQ(Escrever(*r2), Escrever(*Generico(extra)));
}

TEST(LeitorHistoricos, DevolveAoGenericoOQueNaoEDaFormaSimples) {
  const char* casos[] = {
      R"({"Mensagem":[{"Codigo":"7","NumeroSerieAVL":"N1"}]})",      // number as text
      R"({"Mensagem":[{"Codigo":7,"NumeroSerieAVL":5}]})",           // text as number
      R"({"Mensagem":[{"Codigo":7,"Codigo":8}]})",                   // member twice
      R"({"Mensagem":[{"ListaHistoricosBus":null}]})",               // list null
      R"({"Mensagem":[{"Codigo":1e12}]})",                           // out of range
      R"({"Mensagem":[{"ListaHistoricosBus":[{"Codigo":1e19}]}]})",  // out of a key's range
      R"({"Mensagem":{"Codigo":7}})",                                // not a list
      R"({"Outro":1})",                                              // no Mensagem
      R"({"Mensagem":[]} lixo)",                                     // not JSON
      R"({"Mensagem":[{"HistoricoPeriodico":"HistoricoNet"}]})",     // enumeration by name
  };
  for (const char* c : casos) EXPECT_FALSE(alim::LerReceberHistoricos(c)) << c;
  auto vazio = alim::LerReceberHistoricos(R"({"Mensagem":[]})");
  ASSERT_TRUE(vazio);
  EXPECT_EQ(vazio->GetCount(), 0);
}

}  // namespace

namespace {

TEST(LeitorHistoricos, EscreveComoOEscritorGenericoParaAPonte) {
  ServidorTramix_Intf::Registrar();
  ArrayOfVeiculoTramix_dbDisp a;
  auto& x = a.Add();
  x.Codigo = 10;
  x.CodigoEmpresa = -3;
  x.DataUltimoPeriodicoConhecido = 46000.999999999;  // a hair before midnight
  x.NumeroSerieAVL = "N0000001";
  x.HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet;
  const double datas[] = {0, 46000.5, 46000.0000115, 45999.99999, -1.25, 2.5e6, 46001.123456};
  int i = 0;
  for (double d : datas) {
    auto& p = x.GetListaHistoricosBus().Add();
    p.Codigo = i;
    p.Consumo = "áé \"aspas\" \\ / \x01";
    p.DataHora = d;
    p.DataExecucaoSetor = d + 0.25;
    p.DataHoraGMT = d - 0.125;
    p.DataHoraGeracao = d;
    p.DataHoraAberturaSetorRealizado = d;
    p.Latitude = -23550520;
    if (i % 2) p.GetListaRFID().Add("TAG/" + std::to_string(i));
    p.TempoMovimento = 0.0123456789012345678;
    p.SequencialControleVeiculo = 2147483647;
    p.Trena = -2147483647 - 1;
    p.ControleMacro = "MB1";
    ++i;
  }
  auto& vazio = a.Add();  // a vehicle without points
  vazio.NumeroSerieAVL = "N0000002";
  EXPECT_EQ(alim::EscreverRecebeHistoricos(a), ArraysToString({}, {}, {"Mensagem"}, {&a}, true));
}

}  // namespace
