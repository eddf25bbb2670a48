// The forecast screens' tables through the suite's PonteCliente, as ADMIN of the demo company,
// over forecasts of today: run A open on vehicle 7 (partial delays -0.25 and 0.25 days, a total of
// 0, travelled beyond its plan, two collection periods, a route of eight stretches, pacman points
// of two kinds), run B ended, run C late by 1.1 days without a planned distance, and run D of a
// sector of another company; the rows filled as the forecast screen fills its grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/setores/uSetoresMapa.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/setores/suporte_previsao.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::Valor;

const TDateTime kHoje = std::floor(plataforma::Agora());
using teste_setores::Data;
using teste_setores::Momento;

using namespace teste_previsao;

class PrevisaoServidor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_previsao"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& sql : ComandosPrevisao(kHoje)) Executar(sql);
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  std::unique_ptr<Tabela> Abrir(const char* nome, std::vector<std::pair<const char*, Valor>> parametros) {
    auto t = std::make_unique<Tabela>(nome, dm->RemoteAdapterDB());
    for (auto& [p, v] : parametros) t->DefinirParametro(p, v);
    t->Abrir();
    return t;
  }
  // The fixture's runs of today as the forecast screen's grid holds them.
  void Carregar(Tabela& setores) {
    // A company the client names is ignored: the session's is taken.
    auto dia = Abrir("RastreamentoPrevisao.Setores", {{"DATA", kHoje}, {"CODIGOEMPRESA", 9998}});
    setores.CriarLocal(CamposPrevisao());
    for (dia->Primeiro(); !dia->Eof(); dia->Proximo()) {
      const int64_t codigo = dia->ValorCampo("CODIGO").ComoInteiro();
      if (codigo < kA || codigo > kD) continue;
      setores.Acrescentar();
      PreencherLinhaPrevisao(setores, *dia);
      setores.DefinirValor("CorAtual", CorSetorLinha(setores));
      setores.Gravar();
    }
  }
};

TEST_F(PrevisaoServidor, CorridasDoDiaDaEmpresaComTextosCoresEPorcentagem) {
  Tabela s("cdsSetores");
  Carregar(s);
  ASSERT_EQ(s.QuantidadeRegistros(), 3);  // run D's sector is another company's
  EXPECT_FALSE(s.Localizar("Codigo", {Valor(kD)}));

  ASSERT_TRUE(s.Localizar("Codigo", {Valor(kA)}));
  EXPECT_EQ(s.ValorCampo("Setor").ComoTexto(), "PREVISAO A DE NOME B");  // cut at 20
  EXPECT_EQ(s.ValorCampo("Situacao").ComoTexto(), "ABERTO");
  EXPECT_EQ(s.ValorCampo("Atraso1").ComoTexto(), "-06:00");
  EXPECT_EQ(s.ValorCampo("Atraso2").ComoTexto(), "06:00");
  EXPECT_EQ(s.ValorCampo("Atraso").ComoTexto(), "-00:00");
  EXPECT_EQ(s.ValorCampo("ParcialAtual").ComoTexto(), "3ª");
  EXPECT_DOUBLE_EQ(s.ValorCampo("PorcDist").ComoDecimal(), 100);
  EXPECT_EQ(TextoTempo(s.ValorCampo("TempoTotalCalc").ComoDecimal()), "08h05m");
  EXPECT_EQ(s.ValorCampo("CodigoVeiculo").ComoInteiro(), 7);
  EXPECT_EQ(s.ValorCampo("CodigoRota").ComoInteiro(), kA);
  EXPECT_EQ(s.ValorCampo("CorAtual").ComoTexto(), CorPadraoPrevisao());

  ASSERT_TRUE(s.Localizar("Codigo", {Valor(kB)}));
  EXPECT_EQ(s.ValorCampo("Situacao").ComoTexto(), "FECHADO");
  EXPECT_EQ(s.ValorCampo("ParcialAtual").ComoTexto(), "Finalizado");
  EXPECT_EQ(s.ValorCampo("CorAtual").ComoTexto(), CorFechadoPrevisao());

  ASSERT_TRUE(s.Localizar("Codigo", {Valor(kC)}));
  EXPECT_EQ(s.ValorCampo("Atraso").ComoTexto(), "26:24");
  EXPECT_DOUBLE_EQ(s.ValorCampo("PorcDist").ComoDecimal(), 0);
  EXPECT_EQ(s.ValorCampo("CorAtual").ComoTexto(), s.ValorCampo("CorTmpMax").ComoTexto());
  EXPECT_EQ(s.ValorCampo("CorTmpMax").ComoTexto(), "255");  // clRed
}

TEST_F(PrevisaoServidor, UmaCorridaSeusAtrasosAreasEOutraEmpresaNada) {
  for (const char* nome : {"RastreamentoPrevisao.Setor", "RastreamentoPrevisaoSetor.Setor"}) {
    auto um = Abrir(nome, {{"CODIGOSETOR", kB}, {"CODIGOSETORCUMPRIMENTO", kB}});
    ASSERT_EQ(um->QuantidadeRegistros(), 1) << nome;
    EXPECT_EQ(um->ValorCampo("SITUACAO").ComoTexto(), "FECHADO");
    EXPECT_EQ(std::floor(um->ValorCampo("DATA_CUMPRIMENTO").ComoDecimal()), kHoje);
    EXPECT_EQ(Abrir(nome, {{"CODIGOSETOR", kD}, {"CODIGOSETORCUMPRIMENTO", kD}})->QuantidadeRegistros(), 0) << nome;
  }
  auto atraso = Abrir("RastreamentoPrevisaoSetor.Atraso", {{"CODIGO_SETOR_CUMPRIMENTO", kC}});
  ASSERT_EQ(atraso->QuantidadeRegistros(), 1);
  EXPECT_DOUBLE_EQ(atraso->ValorCampo("ATRASO_TEMPO1").ComoDecimal(), 1.1);
  EXPECT_EQ(Abrir("RastreamentoPrevisaoSetor.Atraso", {{"CODIGO_SETOR_CUMPRIMENTO", kD}})->QuantidadeRegistros(), 0);

  auto areas = Abrir("RastreamentoPrevisao.Setores.Areas", {{"CODIGOSETOR", kA}});
  ASSERT_EQ(areas->QuantidadeRegistros(), 1);
  EXPECT_EQ(Abrir("RastreamentoPrevisao.Setores.Areas.Coordenadas", {{"CODIGOAREA", kA}})->QuantidadeRegistros(), 4);
  EXPECT_EQ(Abrir("RastreamentoPrevisao.Setores.Areas", {{"CODIGOSETOR", kD}})->QuantidadeRegistros(), 0);
  EXPECT_EQ(Abrir("RastreamentoPrevisao.Setores.Areas.Coordenadas", {{"CODIGOAREA", kD}})->QuantidadeRegistros(), 0);
  EXPECT_NO_THROW(Abrir("RastreamentoPrevisao.IconesVeiculos", {}));

  // The areas of every sector of the day in one request, as the screen opens: run A's sector with
  // the same polygon as its own tables give, the other company's sector D not at all.
  auto doDia = Abrir("RastreamentoPrevisao.Setores.AreasDia", {{"DATA", kHoje}, {"CODIGOEMPRESA", 9998}});
  TAreasSetores cache;
  cache.Carregar(*doDia);
  cliente::web::GSetor umPedido, proprio;
  umPedido.Codigo = proprio.Codigo = static_cast<int32_t>(kA);
  ASSERT_TRUE(cache.LerAreas(umPedido, OpcoesPoligono("\"#00FF00\"")));
  auto coordenadas = std::make_unique<Tabela>("RastreamentoPrevisao.Setores.Areas.Coordenadas", dm->RemoteAdapterDB());
  coordenadas->DefinirMestre(*areas, "CODIGO", "CODIGOAREA");
  areas->Fechar();
  areas->Abrir();
  LerAreas(proprio, *areas, *coordenadas, OpcoesPoligono("\"#00FF00\""));
  ASSERT_EQ(proprio.Areas.Count(), 1);
  EXPECT_EQ(umPedido.ToJSON(0).dump(), proprio.ToJSON(0).dump());
  EXPECT_FALSE(cache.Contem(static_cast<int32_t>(kD)));
  // Another day without runs of these sectors has none of them.
  auto outroDia = Abrir("RastreamentoPrevisao.Setores.AreasDia", {{"DATA", kHoje - 400}});
  TAreasSetores vazio;
  vazio.Carregar(*outroDia);
  EXPECT_FALSE(vazio.Contem(static_cast<int32_t>(kA)));
}

TEST_F(PrevisaoServidor, RotaDeOitoTrechosPeriodosDeColetaPacmanETrajeto) {
  auto rota = Abrir("RastreamentoPrevisaoSetor.Rotas", {{"CODIGOROTA", kA}});
  ASSERT_EQ(rota->QuantidadeRegistros(), 1);
  auto trechos = Abrir("RastreamentoPrevisaoSetor.Rotas.Trechos", {{"CODIGOROTA", kA}});
  ASSERT_EQ(trechos->QuantidadeRegistros(), 8);
  std::string ordem;
  for (trechos->Primeiro(); !trechos->Eof(); trechos->Proximo())
    ordem += std::to_string(trechos->ValorCampo("SEQUENCIA").ComoInteiro());
  EXPECT_EQ(ordem, "12345678");
  // The route's points in one reading, in the stretches' order.
  auto pontos = Abrir("RastreamentoPrevisaoSetor.Rotas.Trechos.Pontos", {{"CODIGOROTA", kA}});
  std::string trechosDosPontos;
  for (pontos->Primeiro(); !pontos->Eof(); pontos->Proximo())
    trechosDosPontos += std::to_string(pontos->ValorCampo("CODIGOTRECHO").ComoInteiro() - 81100);
  EXPECT_EQ(trechosDosPontos, "87654321");

  auto coletas = Abrir("RastreamentoPrevisaoSetor.Coletas", {{"CODIGOSETORREALIZADO", kA}});
  ASSERT_EQ(coletas->QuantidadeRegistros(), 2);
  coletas->Ultimo();
  EXPECT_TRUE(coletas->ValorCampo("DATAHORA_FIM").Nulo());  // the second period is open

  auto pacman = Abrir("RastreamentoPrevisao.Pacman", {{"CODIGOCUMPRIMENTO", kA}});
  ASSERT_EQ(pacman->QuantidadeRegistros(), 8);
  int ds = 0, queimados = 0;
  for (pacman->Primeiro(); !pacman->Eof(); pacman->Proximo()) {
    ds += pacman->ValorCampo("TIPO").ComoTexto() == "DS";
    queimados += pacman->ValorCampo("QUEIMADO").ComoTexto() == "T";
  }
  EXPECT_EQ(ds, 4);
  EXPECT_EQ(queimados, 2);
  EXPECT_EQ(Abrir("RastreamentoPrevisao.Pacman", {{"CODIGOCUMPRIMENTO", kD}})->QuantidadeRegistros(), 0);

  Executar("DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 81001 AND 81003");
  for (int p = 1; p <= 3; ++p)
    Executar(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
        "LONGITUDE, VELOCIDADE) VALUES (" +
        std::to_string(81000 + p) + ", 7, 7, " + Momento(kHoje - 2 + p * 0.01) + ", -23500000, -46600000, 10)");
  auto trajeto = Abrir("RastreamentoPrevisaoSetor.HistoricoVeiculo", {{"CODIGOVEICULO", 7},
                                                                      {"CODIGODISPOSITIVO", 7},
                                                                      {"DATAHORA_INICIO", kHoje - 2 + 0.015},
                                                                      {"DATAHORA_FIM", kHoje - 2 + 0.035}});
  EXPECT_EQ(trajeto->QuantidadeRegistros(), 2);
}

}  // namespace
