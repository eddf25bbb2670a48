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
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::Valor;

const TDateTime kHoje = std::floor(plataforma::Agora());
using teste_setores::Data;
using teste_setores::Momento;

constexpr int kA = 81001, kB = 81002, kC = 81003, kD = 81004;

std::vector<std::string> ComandosPrevisao() {
  std::vector<std::string> v = {
      "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (81009, 9998, "
      "'OUTRA', 'F') MATCHING (CODIGO)",
  };
  struct Corrida {
    int Codigo, Veiculo;
    const char* Descricao;
    bool Fechada;
    double Atrasos[4];
    int DistPrev, DistExec;
  };
  const Corrida corridas[] = {
      {kA, 7, "PREVISAO A DE NOME BEM LONGO", false, {-0.25, 0.25, 0, 0}, 5200, 6000},
      {kB, 8, "PREVISAO B", true, {0, 0, 0, 0}, 5200, 5200},
      {kC, 6, "PREVISAO C", false, {1.1, 0, 0, 0}, 0, 300},
      {kD, 5, "PREVISAO D", false, {0, 0, 0, 0}, 5200, 100},
  };
  for (const Corrida& c : corridas) {
    const std::string k = std::to_string(c.Codigo);
    for (const char* t : {"SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO",
                          "SETORES_COLETA WHERE CODIGOSETORREALIZADO", "SETORES_REALIZADOS WHERE CODIGO",
                          "SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO", "SETORES_CUMPRIMENTO WHERE CODIGO"})
      v.push_back(std::string("DELETE FROM ") + t + " = " + k);
    v.push_back(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, "
        "TOLERANCIA_TPO_MIN, TOLERANCIA_TPO_MAX, COR_TPO_MIN, COR_TPO_MAX, APAGADO) VALUES (" +
        k + ", 20001, " + (c.Codigo == kD ? "81009" : "20001") + ", '" + c.Descricao +
        "', 'P', 255, 1.0 / 48, 1.0 / 12, 'clYellow', 'clRed', 'F') MATCHING (CODIGO)");
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO, ENCERRADO) VALUES (" +
        k + ", " + k + ", " + k + ", " + Data(kHoje) + ", 'T', 'F')");
    v.push_back(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES (" +
        k + ", " + k + ", " + std::to_string(c.Veiculo) + ", " + k + ", " + Data(kHoje) + ", " + Momento(kHoje + 0.25) +
        ", " + (c.Fechada ? Momento(kHoje + 0.3) : std::string("NULL")) + ", " + k + ")");
    std::string atrasos;
    for (double a : c.Atrasos) atrasos += ", " + std::to_string(a);
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO, CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
        "PARCIAL1_DISTPREV, PARCIAL1_DISTEXEC, PARCIAL1_FECHADA, PARCIAL2_FECHADA, PARCIAL3_FECHADA, "
        "PARCIAL4_FECHADA, TPO_TOTAL_CALC, TPO_TOTAL_EXEC, DIST_TOTAL_PREV, DIST_TOTAL_EXEC, ULTIMA_ATUALIZACAO, "
        "ATRASO_TEMPO1, ATRASO_TEMPO2, ATRASO_TEMPO3, ATRASO_TEMPO4) VALUES (" +
        k + ", " + k + ", 1.0 / 24, 1300, 1300, 'T', 'T', 'F', 'F', " + std::to_string(45000 + 8.0 / 24 + 5.0 / 1440) +
        ", 1.0 / 24, " + std::to_string(c.DistPrev) + ", " + std::to_string(c.DistExec) + ", " + Momento(kHoje + 0.3) +
        atrasos + ")");
  }
  // Run A: two collection periods (the second open), eight stretches of one point each, and
  // pacman points of both kinds.
  v.push_back(
      "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (81011, " +
      std::to_string(kA) + ", " + Momento(kHoje + 0.26) + ", " + Momento(kHoje + 0.27) + ")");
  v.push_back("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO) VALUES (81012, " +
              std::to_string(kA) + ", " + Momento(kHoje + 0.28) + ")");
  v.push_back("DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, APAGADO) VALUES (" +
              std::to_string(kA) + ", " + std::to_string(kA) + ", 'ROTA A', 'T', 'F') MATCHING (CODIGO)");
  for (int s = 1; s <= 8; ++s) {
    const std::string t = std::to_string(81100 + s);
    v.push_back("INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (" + t +
                ", " + std::to_string(kA) + ", " + std::to_string(9 - s) + ", 'DS', 650)");
    v.push_back(
        "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
        "LONGITUDE) VALUES (" +
        t + ", " + t + ", " + std::to_string(kA) + ", 1, -23500000, " + std::to_string(-46600000 + s * 1000) + ")");
    v.push_back(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, LATITUDE, LONGITUDE, RAIO) "
        "VALUES (" +
        t + ", " + std::to_string(kA) + ", " + std::to_string(s) + ", " + (s % 2 ? "'DS'" : "'DN'") +
        ", -23500000, -46600000, 20)");
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, LONGITUDE, "
        "CUMPRIDO) VALUES (" +
        std::to_string(kA) + ", " + t + ", -23500000, -46600000, " + (s <= 2 ? "'T'" : "'F'") + ")");
  }
  return v;
}

class PrevisaoServidor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_previsao"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& sql : ComandosPrevisao()) Executar(sql);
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

  for (const auto& sql : teste_setores::ComandosAreasSetores()) Executar(sql);
  Executar("UPDATE SETORES_AREAS SET CODIGOSETOR = " + std::to_string(kA) + " WHERE CODIGO = 71001");
  auto areas = Abrir("RastreamentoPrevisao.Setores.Areas", {{"CODIGOSETOR", kA}});
  ASSERT_EQ(areas->QuantidadeRegistros(), 1);
  auto pontos = Abrir("RastreamentoPrevisao.Setores.Areas.Coordenadas", {{"CODIGOAREA", 71001}});
  EXPECT_EQ(pontos->QuantidadeRegistros(), 4);
  Executar("UPDATE SETORES_AREAS SET CODIGOSETOR = 71001 WHERE CODIGO = 71001");
  EXPECT_NO_THROW(Abrir("RastreamentoPrevisao.IconesVeiculos", {}));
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
  EXPECT_EQ(Abrir("RastreamentoPrevisaoSetor.Rotas.Trechos.Pontos", {{"CODIGOTRECHO", 81101}})->QuantidadeRegistros(),
            1);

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
