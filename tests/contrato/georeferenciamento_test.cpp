// The fulfilled-sector types as the sector thread uses them: both field orders of the serializer,
// sub-objects that exist as soon as they are read, and copies that share nothing with their source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contrato/GeoReferenciamento_Intf.h"
#include "gravador.h"

using namespace GeoReferenciamento_Intf;

namespace {

std::vector<std::string> Escritos(const contrato::TROComplexType& obj, bool estrita) {
  Gravador g(estrita);
  obj.WriteComplex(g);
  return g.log;
}

TEST(GeoReferenciamento, OrdemEstritaDeclaradaEOrdemDeNomes) {
  TSetorColeta coleta;
  EXPECT_EQ(Escritos(coleta, true), (std::vector<std::string>{"class:TSetorColeta", "w:DataInicio", "w:DataFim",
                                                              "w:DataHistorico", "w:Codigo"}));
  EXPECT_EQ(Escritos(coleta, false),
            (std::vector<std::string>{"w:Codigo", "w:DataFim", "w:DataHistorico", "w:DataInicio"}));

  TParcial parcial;
  const auto ordenados = Escritos(parcial, false);
  ASSERT_EQ(ordenados.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(ordenados.begin(), ordenados.begin() + 5),
            (std::vector<std::string>{"w:Parcial1_Distancia", "w:Parcial1_FECHADA", "w:Parcial1_Tempo",
                                      "w:Parcial1_Velocidade", "w:Parcial2_Distancia"}));
  const auto estritos = Escritos(parcial, true);
  EXPECT_EQ(std::vector<std::string>(estritos.begin(), estritos.begin() + 3),
            (std::vector<std::string>{"class:TParcial", "w:Parcial1_Tempo", "w:Parcial2_Tempo"}));

  // The fulfilled sector is declared in name order: both orders agree but for the class notice.
  TSetorRealizado setor;
  auto estrita = Escritos(setor, true);
  ASSERT_FALSE(estrita.empty());
  EXPECT_EQ(estrita.front(), "class:TSetorRealizado");
  estrita.erase(estrita.begin());
  const auto porNome = Escritos(setor, false);
  EXPECT_EQ(estrita, porNome);
  ASSERT_EQ(porNome.size(), 39u);
  EXPECT_EQ(porNome.front(), "w:Apelido");
  EXPECT_EQ(porNome[22], "w:ListaColeta");
  EXPECT_EQ(porNome.back(), "w:VerificaInconformidade");

  TTrechoRota trecho;
  EXPECT_EQ(Escritos(trecho, false),
            (std::vector<std::string>{"w:Codigo", "w:Fim", "w:Inicio", "w:ListaPontos", "w:PossuiGeocode", "w:PT_Fim",
                                      "w:PT_Inicio", "w:Rua", "w:Sequencia"}));
}

TEST(GeoReferenciamento, SubObjetosExistemAoLerECopiaProfundaIndependente) {
  TSetorRealizado novo;
  EXPECT_EQ(novo.GetListaColeta().GetCount(), 0);
  EXPECT_EQ(novo.GetListaColetaProcessada().GetCount(), 0);
  EXPECT_FALSE(novo.GetParciaisPrevistas().Parcial4_FECHADA);
  EXPECT_EQ(novo.GetParciaisExecutadas().Parcial1_Distancia, 0);

  TSetorRealizado origem;
  origem.CodigoSetor = 12;
  origem.Descricao = "Centro";
  origem.GetListaColeta().Add().Codigo = 7;
  origem.GetParciaisPrevistas().Parcial2_Distancia = 1500;
  TSetorRealizado copia;
  copia.Assign(origem);
  EXPECT_EQ(copia.CodigoSetor, 12);
  EXPECT_EQ(copia.Descricao, "Centro");
  ASSERT_EQ(copia.GetListaColeta().GetCount(), 1);
  EXPECT_EQ(copia.GetListaColeta()[0]->Codigo, 7);
  EXPECT_EQ(copia.GetParciaisPrevistas().Parcial2_Distancia, 1500);
  copia.GetListaColeta()[0]->Codigo = 8;
  copia.GetListaColeta().Add();
  copia.GetParciaisPrevistas().Parcial2_Distancia = 1;
  EXPECT_EQ(origem.GetListaColeta().GetCount(), 1);
  EXPECT_EQ(origem.GetListaColeta()[0]->Codigo, 7);
  EXPECT_EQ(origem.GetParciaisPrevistas().Parcial2_Distancia, 1500);

  TRota rota;
  auto& trecho = rota.GetListaTrechos().Add();
  trecho.GetListaPontos().Add().Latitude = -23.5;
  TRota rotaCopia;
  rotaCopia.Assign(rota);
  rotaCopia.GetListaTrechos()[0]->GetListaPontos()[0]->Latitude = 0;
  EXPECT_EQ(rota.GetListaTrechos()[0]->GetListaPontos()[0]->Latitude, -23.5);
}

}  // namespace
