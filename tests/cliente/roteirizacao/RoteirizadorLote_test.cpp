// The distribution screen's loading and address steps: the order rows read into services of
// their sectors, the candidate answers of the page and of the map service, the information
// window's text.
#include "cliente/roteirizacao/uRoteirizadorLote.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace {

using namespace cliente::roteirizacao::lote;
using tabelas::Valor;
using namespace cliente::web;

TEST(RoteirizadorLote, EnderecoNumeroEPrazo) {
  const struct {
    const char* Entrada;
    const char* Esperado;
  } enderecos[] = {
      {"RUA SILVA, JOSE DA", "RUA JOSE DA SILVA"},
      {"AV DAS FLORES", "AV DAS FLORES"},
      {"RUA SOUZA LIMA, MARIA", "RUA MARIA SOUZA LIMA"},
      {"TRAVESSA,", "TRAVESSA"},
      {"", ""},
  };
  for (const auto& k : enderecos) EXPECT_EQ(ReescreverEndereco(k.Entrada), k.Esperado) << k.Entrada;

  const struct {
    Valor Numero;
    int Esperado;
  } numeros[] = {{Valor("120"), 120}, {Valor("S/N"), 0}, {Valor(""), 0},
                 {Valor(), 0},        {Valor("12A"), 0}, {Valor(35), 35}};
  for (const auto& k : numeros) EXPECT_EQ(NumeroEndereco(k.Numero), k.Esperado) << k.Numero.ComoTexto();

  EXPECT_EQ(EnderecoCompleto("RUA UM", 10, "APTO 3"), "RUA UM, 10 APTO 3");
  EXPECT_EQ(EnderecoCompleto("RUA UM", 0, "   "), "RUA UM, 0");

  const double programacao = plataforma::CodificarDataHora(2026, 11, 12);
  const double fimDoDia = plataforma::CodificarDataHora(2026, 11, 12, 23, 59, 59);
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", PrazoPadrao(0, programacao)), "12/11/2026 23:59:59");
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss",
                                         PrazoPadrao(plataforma::CodificarDataHora(2026, 11, 14), programacao)),
            "14/11/2026 23:59:59");
  const double meioDia = plataforma::CodificarDataHora(2026, 11, 12, 10, 30);
  EXPECT_EQ(PrazoPadrao(meioDia, programacao), meioDia);
  EXPECT_EQ(TextoIndicador(fimDoDia), "12/11");
  EXPECT_EQ(TextoIndicador(meioDia), "12/11 10:30");

  EXPECT_TRUE(PosicaoAceita(false, 4999.4));
  EXPECT_FALSE(PosicaoAceita(false, 4999.5));
  EXPECT_FALSE(PosicaoAceita(false, 5000));
  EXPECT_TRUE(PosicaoAceita(true, 90000));

  EXPECT_EQ(TextoContagem(0, "Resultados", "1 Resultado", "Nenhum Resultado"), "Nenhum Resultado");
  EXPECT_EQ(TextoContagem(1, "Resultados", "1 Resultado", "Nenhum Resultado"), "1 Resultado");
  EXPECT_EQ(TextoContagem(2, "Resultados", "1 Resultado", "Nenhum Resultado"), "2 Resultados");
}

std::string Textos(const std::vector<TCandidato>& cs) {
  std::string r;
  for (const auto& c : cs) r += fmt::format("{}[{:.6f},{:.6f}]|", c.Texto, c.Lat, c.Lng);
  return r;
}

TEST(RoteirizadorLote, CandidatosDaPaginaEDoServicoDeMapas) {
  const struct {
    bool Pagina;
    const char* Resposta;
    const char* Esperado;
  } casos[] = {
      // One entry without "%" is one candidate.
      {true, "RUA UM, 10;-23.5;-46.6", "RUA UM, 10[-23.500000,-46.600000]|"},
      {true, "A;-23.5;-46.6%B;-23.6;-46.7", "A[-23.500000,-46.600000]|B[-23.600000,-46.700000]|"},
      // A position that does not read, or out of range, leaves its entry out; the others stay.
      {true, "A;x;-46.6%B;-23.6;-46.7%C;95;10%D;-23.5", "B[-23.600000,-46.700000]|"},
      {true, "", ""},
      {false, "", ""},
      {false, "null", ""},
      // The map service's answer ends with a separator that is dropped.
      {false, "RUA DOIS,20,-46.61,-23.51,X,SAO PAULO,SP;", "RUA DOIS, 20 SAO PAULO-SP[-23.510000,-46.610000]|"},
      {false, "R1,1,-46.61,-23.51,X,C1,SP;R2,2,-46.62,-23.52,X,C2,RJ;",
       "R1, 1 C1-SP[-23.510000,-46.610000]|R2, 2 C2-RJ[-23.520000,-46.620000]|"},
      // A longitude that is not a number, or missing fields: left out, the client carries on.
      {false, "R1,1,abc,-23.51,X,C1,SP;R2,2,-46.62,-23.52;", ""},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.Resposta);
    EXPECT_EQ(Textos(k.Pagina ? CandidatosPagina(k.Resposta) : CandidatosMapLink(k.Resposta)), k.Esperado);
  }
}

TEST(RoteirizadorLote, JanelaDeInformacaoEscapaCadaValor) {
  TServicoLote s;
  s.TipoServico = "LIGACAO";
  s.CodigoOS = "OS\"1";
  s.DataHoraIndicador = "12/11";
  s.EnderecoCompletoTexto = "RUA <b>NOVA</b> & CIA, 0";
  EXPECT_EQ(DadosInconformidade(s),
            "<b>LIGACAO</b><br/><br/>Chamado: <b>OS&quot;1</b><br/>Indicador: <b>12/11</b><br/>Endereço: <b>RUA "
            "&lt;b&gt;NOVA&lt;/b&gt; &amp; CIA, 0</b><br/><br/>");
  s.AreaGeo = "S02";
  EXPECT_NE(DadosInconformidade(s).find("Localizado na Área: <b>S02</b><br/>"), std::string::npos);
}

// A square sector of about 1.1 km a side, its south-west corner at (lat, lng).
std::unique_ptr<GSetor> Quadrado(int codigo, const char* nome, double lat, double lng) {
  auto s = std::make_unique<GSetor>();
  s->Codigo = codigo;
  s->Descricao = nome;
  GArrayLatLng pts;
  for (auto [a, b] : {std::pair{lat, lng}, {lat + 0.01, lng}, {lat + 0.01, lng + 0.01}, {lat, lng + 0.01}}) {
    GLatLng p;
    SetarGLatLng(p, a, b);
    pts.Add(p);
  }
  s->Areas.Itens.push_back(std::make_unique<GPolygon>(std::move(pts), "{}"));
  return s;
}

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

TEST(RoteirizadorLote, CarregarServicosDosSetores) {
  using tabelas::TipoCampo;
  tabelas::Tabela os;
  os.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGO_OS", TipoCampo::Texto),
                 Campo("ENDERECO", TipoCampo::Texto), Campo("NUMERO", TipoCampo::Texto),
                 Campo("COMPLEMENTO", TipoCampo::Texto), Campo("CIDADE", TipoCampo::Texto),
                 Campo("UF", TipoCampo::Texto), Campo("ORDEMEXEC", TipoCampo::Inteiro), Campo("AREA", TipoCampo::Texto),
                 Campo("TIPO_SERVICO", TipoCampo::Texto), Campo("TEMPO_MAX_ATENDIMENTO", TipoCampo::Decimal),
                 Campo("LATITUDE", TipoCampo::Inteiro), Campo("LONGITUDE", TipoCampo::Inteiro),
                 Campo("DATAHORA_INDICADOR", TipoCampo::DataHora)});
  const double programacao = plataforma::CodificarDataHora(2026, 11, 12);
  const struct {
    int Codigo;
    const char* OS;
    const char* Endereco;
    const char* Numero;
    const char* Area;
    int Lat, Lng;
    double Prazo;
  } linhas[] = {
      {1, "DENTRO", "RUA SILVA, JOSE DA", "12", "S01", -23495000, -46595000,
       plataforma::CodificarDataHora(2026, 11, 12, 9)},
      // Inside S02's square but named S01, 1 km from it: accepted outside its sector.
      {2, "VIZINHO", "RUA B", "S/N", "S01", -23495000, -46585000, plataforma::CodificarDataHora(2026, 11, 12, 8)},
      // About 11 km from S01: treatment.
      {3, "LONGE", "RUA C", "1", "S01", -23400000, -46595000, 0},
      {4, "SEMGEO", "RUA D", "1", "S01", 0, -46595000, 0},
      {5, "PERDIDO", "RUA E", "1", "S09", -23495000, -46595000, 0},
  };
  for (const auto& l : linhas) {
    os.Acrescentar();
    os.DefinirValor("CODIGO", Valor(l.Codigo));
    os.DefinirValor("CODIGO_OS", Valor(l.OS));
    os.DefinirValor("ENDERECO", Valor(l.Endereco));
    os.DefinirValor("NUMERO", Valor(l.Numero));
    os.DefinirValor("AREA", Valor(l.Area));
    os.DefinirValor("TIPO_SERVICO", Valor("LIGACAO"));
    os.DefinirValor("LATITUDE", Valor(l.Lat));
    os.DefinirValor("LONGITUDE", Valor(l.Lng));
    os.DefinirValor("DATAHORA_INDICADOR", Valor(l.Prazo));
    os.Gravar();
  }
  AplicarPrazosPadrao(os, programacao);

  std::vector<TSetorLote> setores(2);
  setores[0].Codigo = 101;
  setores[0].Descricao = setores[0].Identificador = "S01";
  setores[1].Codigo = 102;
  setores[1].Descricao = setores[1].Identificador = "S02";
  GArraySetor mapa;
  mapa.Itens.push_back(Quadrado(101, "S01", -23.5, -46.6));
  mapa.Itens.push_back(Quadrado(102, "S02", -23.5, -46.59));
  std::vector<std::string> rastro;
  const auto servicos = CarregarServicos(os, setores, mapa, [&](const std::string& t) { rastro.push_back(t); });

  ASSERT_EQ(servicos.size(), 4u);
  // Deadline order: 08:00, 09:00, then the two without deadline (23:59:59) in table order.
  std::string ordem;
  for (const auto& s : servicos) ordem += s.CodigoOS + ";";
  EXPECT_EQ(ordem, "VIZINHO;DENTRO;LONGE;SEMGEO;");
  const auto& vizinho = servicos[0];
  EXPECT_TRUE(vizinho.Ok);
  EXPECT_FALSE(vizinho.Dentro);
  EXPECT_EQ(vizinho.AreaGeo, "S02");
  EXPECT_EQ(vizinho.AreaGeoCodigo, 102);
  EXPECT_EQ(vizinho.EnderecoCompletoTexto, "RUA B, 0");
  const auto& dentro = servicos[1];
  EXPECT_TRUE(dentro.Ok && dentro.Dentro);
  EXPECT_EQ(dentro.Endereco, "RUA JOSE DA SILVA");
  EXPECT_EQ(dentro.DataHoraIndicador, "12/11 09:00");
  EXPECT_EQ(dentro.Id, 1);
  EXPECT_FALSE(servicos[2].Ok);
  EXPECT_EQ(servicos[2].DataHoraIndicador, "12/11");
  EXPECT_TRUE(servicos[3].SemCoordenadas);
  EXPECT_EQ(setores[0].Total, 4);
  EXPECT_EQ(setores[0].TotalOk, 2);
  EXPECT_EQ(setores[0].TotalFora, 1);
  EXPECT_EQ(setores[0].TotalTratar, 2);
  EXPECT_EQ(setores[1].Total, 0);
  EXPECT_EQ(rastro, std::vector<std::string>{"Não foi encontrada a área do serviço PERDIDO » \"S09\""});
  // The deadline defaults stay pending in the order rows for the save.
  ASSERT_TRUE(os.Localizar("CODIGO", {Valor(3)}));
  EXPECT_EQ(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", os.ValorCampo("DATAHORA_INDICADOR").ComoDecimal()),
            "12/11/2026 23:59:59");
}

std::string Itinerario(const TEdicaoItinerario& e) {
  std::string r;
  for (const auto& s : e.Selecionados) r += fmt::format("{}:{}:{};", s.CodigoOS, s.Ordem, s.Matricula);
  r += "|";
  for (const auto& s : e.Disponiveis) r += fmt::format("{}:{}:{};", s.CodigoOS, s.Ordem, s.Matricula);
  return r + fmt::format("|{}", e.Atual);
}

TEST(RoteirizadorLote, AlterarItinerario) {
  auto servico = [](const char* os, int ordem, const char* matricula) {
    TServicoLote s;
    s.CodigoOS = os;
    s.Ordem = ordem;
    s.Matricula = matricula;
    return s;
  };
  TEdicaoItinerario e;
  e.Matricula = "M1";
  e.Selecionados = {servico("A", 1, "M1"), servico("B", 2, "M1"), servico("C", 3, "M1")};
  e.Disponiveis = {servico("X", 0, "")};
  EXPECT_EQ(e.LegendaSelecionados(), "3 Serviços no Itinerário");
  EXPECT_EQ(e.LegendaDisponiveis(), "1 Serviço sem Itinerário");
  // The first one up, and the last one down, change nothing.
  e.Subir();
  EXPECT_EQ(Itinerario(e), "A:1:M1;B:2:M1;C:3:M1;|X:0:;|0");
  e.Atual = 2;
  e.Descer();
  EXPECT_EQ(Itinerario(e), "A:1:M1;B:2:M1;C:3:M1;|X:0:;|2");
  e.Subir();
  EXPECT_EQ(Itinerario(e), "A:1:M1;C:2:M1;B:3:M1;|X:0:;|1");
  e.Descer();
  EXPECT_EQ(Itinerario(e), "A:1:M1;B:2:M1;C:3:M1;|X:0:;|2");
  // Removing renumbers the rest; the one that followed stays selected.
  e.Atual = 0;
  e.Remover();
  EXPECT_EQ(Itinerario(e), "B:1:M1;C:2:M1;|X:0:;A:0:;|0");
  e.Remover();
  e.Remover();
  EXPECT_EQ(Itinerario(e), "|X:0:;A:0:;B:0:;C:0:;|0");
  EXPECT_EQ(e.LegendaSelecionados(), "Nenhum Serviço no Itinerário");
  e.Remover();  // nothing to remove
  EXPECT_EQ(e.Disponiveis.size(), 4u);
  // Inserted into an empty itinerary, a service takes the collaborator's registration.
  e.Inserir(1);
  EXPECT_EQ(Itinerario(e), "A:1:M1;|X:0:;B:0:;C:0:;|0");
  e.Inserir(0);
  EXPECT_EQ(Itinerario(e), "A:1:M1;X:2:M1;|B:0:;C:0:;|1");
  e.Inserir(7);  // no such service
  EXPECT_EQ(e.Selecionados.size(), 2u);
}

}  // namespace
