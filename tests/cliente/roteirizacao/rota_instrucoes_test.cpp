// The instructions report's lines: read from the route, the "..." of the selected-only view,
// marking, the printed texts and the choices written back into the route.
#include <gtest/gtest.h>

#include "cliente/roteirizacao/uRelatorioInstrucoes.h"
#include "tests/cliente/roteirizacao/tela_rota_teste.h"

namespace {

using namespace cliente::roteirizacao;

// Stops A (2 steps, one without text), B out of the route, C (1 toll step), D the last.
struct Rota3 {
  teste_rota::TelaTeste tela;
  TRota rota{tela};
  Rota3() {
    const auto parada = [&](int32_t codigo, const char* tipo, const char* descricao, int32_t posicao) {
      auto p = std::make_unique<TPontoParadaRota>();
      p->Codigo = codigo;
      p->TipoParada = tipo;
      p->Descricao = descricao;
      p->PosicaoRota = posicao;
      p->CidadeEstado = "São Paulo - SP";
      p->Segmento = std::make_unique<TSegmentoRota>();
      auto* r = p.get();
      rota.AdicionarParada(std::move(p));
      return r;
    };
    const auto passo = [](TPontoParadaRota* p, const char* instrucao, double km, bool pedagio = false) {
      TPontoRota pt;
      pt.Instrucao = instrucao;
      pt.Distancia = km;
      pt.CidadeEstado = "Osasco - SP";
      if (pedagio) {
        pt.Pedagio = true;
        pt.PedagioDescricao = "PRAÇA 1";
        pt.PedagioCusto = 6.25;
      }
      p->Segmento->Adicionar(pt);
    };
    auto* a = parada(1, "Início da Rota", "GARAGEM", 0);
    passo(a, "Siga", 1.234);
    passo(a, "", 0.5);
    passo(a, "Vire", 2);
    parada(2, "Parada", "FORA", -2);
    auto* c = parada(3, "Parada 1", "CLIENTE", 1);
    passo(c, "Pedágio", 10, true);
    parada(4, "Fim da Rota", "FIM", 2);
  }
};

TEST(InstrucoesItinerario, LinhasDaRotaReticenciasMarcacaoEImpressao) {
  Rota3 r;
  TInstrucoesItinerario ins;
  ins.CarregarInstrucoes(r.rota);
  std::vector<std::string> textos;
  for (const auto* l : ins.Visiveis(false)) textos.push_back(std::to_string(l->Posicao) + " " + l->Instrucao);
  EXPECT_EQ(textos,
            (std::vector<std::string>{"0 Início da Rota : GARAGEM", "1 Siga ( 1.23 Km )", "2 Vire ( 2.00 Km )",
                                      "3 Parada 1 : CLIENTE", "4 Pedágio ( 10.00 Km )", "5 Fim da Rota : FIM"}));
  EXPECT_EQ(ins.Visiveis(false)[4]->Pedagio, "PRAÇA 1  - R$ 6.25");

  // Nothing selected: nothing to print.
  EXPECT_FALSE(ins.LinhasImpressao().has_value());

  // Lines 0, 1 and 5 selected (one click, then a Shift range from 0 to 1), 2 to 4 hidden: one "...".
  ins.Clicar(0, false);
  ins.Clicar(1, true);
  ins.Clicar(5, false);
  ins.InserirReticencias();
  std::vector<std::string> vistos;
  for (const auto* l : ins.Visiveis(true)) vistos.push_back(std::to_string(l->Posicao) + " " + l->Instrucao);
  EXPECT_EQ(vistos, (std::vector<std::string>{"0 Início da Rota : GARAGEM", "1 Siga ( 1.23 Km )", "4 ...",
                                              "5 Fim da Rota : FIM"}));
  const auto impressas = ins.LinhasImpressao();
  ASSERT_TRUE(impressas.has_value());
  EXPECT_EQ(*impressas,
            (std::vector<std::string>{"[SãO PAULO - SP]  Início da Rota : GARAGEM", "[OSASCO - SP]  Siga ( 1.23 Km )",
                                      "...", "[SãO PAULO - SP]  Fim da Rota : FIM"}));
  // A "..." line is not toggled by a click; in the full view the click is the real line's.
  ins.Clicar(4, false, true);
  EXPECT_EQ(ins.Visiveis(true).size(), 4u);
  ins.RemoverReticencias();
  EXPECT_EQ(ins.Visiveis(false).size(), 6u);
  EXPECT_FALSE(ins.Visiveis(false)[4]->Selecionado);
  ins.Clicar(4, false);
  EXPECT_TRUE(ins.Visiveis(false)[4]->Selecionado);

  // A toll line prints its toll.
  ins.MarcarTodos(false);
  ins.Clicar(4, false);
  EXPECT_EQ(*ins.LinhasImpressao(),
            (std::vector<std::string>{"[OSASCO - SP]  Pedágio ( 10.00 Km )  -  PRAÇA 1  - R$ 6.25"}));

  // "&Salvar": the stop's heading marks the stop, each other line the step it was read from: "Vire"
  // is step 2, past the step without text, which has no line and keeps its flag.
  ins.MarcarTodos(false);
  ins.Clicar(0, false);
  ins.Clicar(2, false);
  ins.Clicar(5, false);
  ins.Aplicar(r.rota);
  EXPECT_TRUE(r.rota.Parada(0).Selecionado);
  EXPECT_FALSE(r.rota.Parada(0).Segmento->Ponto(0).Selecionado);
  EXPECT_FALSE(r.rota.Parada(0).Segmento->Ponto(1).Selecionado);
  EXPECT_TRUE(r.rota.Parada(0).Segmento->Ponto(2).Selecionado);
  EXPECT_FALSE(r.rota.Parada(2).Selecionado);
  EXPECT_TRUE(r.rota.Parada(3).Selecionado);

  // Opened again, the report shows the choices as they were made.
  TInstrucoesItinerario denovo;
  denovo.CarregarInstrucoes(r.rota);
  std::string marcas;
  for (const auto* l : denovo.Visiveis(false)) marcas += l->Selecionado ? 'X' : '.';
  EXPECT_EQ(marcas, "X.X..X");
}

// A step whose instruction names its stop is still a step: only the heading marks the stop.
TEST(InstrucoesItinerario, PassoComONomeDaParadaNaoMarcaAParada) {
  Rota3 r;
  r.rota.Parada(0).Segmento->Ponto(0).Instrucao = "Saia da GARAGEM";
  TInstrucoesItinerario ins;
  ins.CarregarInstrucoes(r.rota);
  ins.Clicar(1, false);
  ins.Aplicar(r.rota);
  EXPECT_FALSE(r.rota.Parada(0).Selecionado);
  EXPECT_TRUE(r.rota.Parada(0).Segmento->Ponto(0).Selecionado);
}

}  // namespace
