// The itineraries' summary layout printed from the rules' rows: a page for each date of a weekly itinerary,
// the names with the source, the vehicle's data, the stop counts and times, tolls and fuel as the
// summary texts give them.
#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uItinerarios.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

namespace it = cliente::itinerarios;

// Runs pdftotext on the file and returns its standard output, read in 4096-byte blocks. When the
// pipe cannot be opened the result is an empty string, which fails the callers' searches for
// expected text. The -layout option keeps words of one printed row on one text row, so a phrase
// can be searched for whole.
std::string TextoPdf(const std::filesystem::path& pdf) {
  std::string saida;
  if (FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

// Builds one itinerary, turns it into two summary rows, prints them to a PDF and searches the
// PDF's text, so the rules, the layout and the drawing are checked together.
TEST(ResumoItinerarios, UmaPaginaPorDataComOsTextosDoResumo) {
  // Times are fractions of a day: h is one hour and m one minute, the unit TDateTime counts in.
  const double h = 1.0 / 24, m = h / 60;
  it::TItinerario r;
  r.Codigo = 5;
  r.NomeItinerario = "ROTA NORTE";
  r.NomeVeiculo = "CAMINHAO 30";
  r.Identificador = "030";
  r.NomeOperacao = "OPERACAO DEMONSTRACAO";
  r.Categoria = 7;
  r.PrecoCombustivel = 12.5;
  r.TipoItinerario = "S";
  // One day plus 2.5 hours, expected in print as "1 dia 02h30m"; the 45 minutes of service time
  // below print as "45m00s".
  r.TempoTotal = 1 + 2.5 * h;
  it::TContagem c;
  c.Clientes = 1;
  c.Referencias = 1;
  c.Localidades = 1;
  c.Descansos = 1;
  c.TempoAtendimento = 45 * m;
  tabelas::Tabela resumos;
  resumos.CriarLocal(it::CamposResumo());
  resumos.DefinirRegistrarAlteracoes(false);
  // The first date of the weekly itinerary. The loop adds 7 * k days, so the two rows fall on
  // 20/02/2011 and 27/02/2011, both searched for in the text.
  const TDateTime domingo = plataforma::CodificarData(2011, 2, 20);
  for (int k = 0; k < 2; ++k)
    it::AcrescentarResumo(resumos, it::GerarResumo(r, c, it::TFonteTempo::Google, k + 1, domingo + 7 * k));
  // After the appends the cursor stands on the last row; it goes back to the first before the
  // table is bound to the report.
  resumos.Primeiro();
  auto rel = cliente::TRelatorioBandas::DoRecurso("TfrmRelatorioItinerarios", "pprTodosResumos");
  rel->VincularPipeline("pplTodosResumos", resumos);
  // Registers a handler that does nothing under the layout's BeforePrint event name, so printing
  // here depends on the bound rows alone.
  rel->Registrar("pprTodosResumosBeforePrint", [](cliente::TEvento&) {});
  // The process id in the folder name keeps simultaneous runs from writing over each other's PDF.
  const auto pasta = std::filesystem::temp_directory_path() / ("resumo_itinerarios_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const auto pdf = pasta / "resumo.pdf";
  cliente::GerarPDF(*rel, pdf);
  EXPECT_EQ(rel->Paginas(), 2) << "a page per date";
  const std::string texto = TextoPdf(pdf);
  // These are EXPECT checks rather than ASSERT, so a missing text does not end the test before the
  // folder is removed. Each failure shows the whole extracted text. Values left unset on the
  // itinerary are covered too, as in "0.00 Km" and "R$ 0.00".
  for (const char* esperado :
       {"Itinerário (Resumo)", "ROTA NORTE - Google", "030 - CAMINHAO 30", "OPERACAO DEMONSTRACAO", "20/02/2011",
        "27/02/2011", "Caminhão leve, furgão e cavalo mecânico (dois eixos duplos)", "Velocidade Média Urbana",
        "R$ 12.50", "0.0 Km/L", "0.00 Km", "R$ 0.00", "1 dia 02h30m", "45m00s", "0.00 L"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // With CAPTURAS_RELATORIOS set, the PDF is kept in that folder for viewing. The folder must
  // already exist, since copy_file does not create it, and the copy has to come before remove_all
  // deletes the source.
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "resumo_itinerarios.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(pasta);
}

TEST(ResumoItinerarios, InstrucoesComoTextoRicoSeguro) {
  // An instruction's markup: the safe subset is drawn; with a script or an outside picture the
  // instruction prints as the text it is, nothing run or fetched.
  tabelas::Tabela inst;
  // The instruction table is built by hand: one loop adds the integer fields and the next the text
  // fields, each text up to 500 characters.
  std::vector<tabelas::DefCampo> campos;
  for (const char* c : {"CODIGO_ITINERARIO", "CODIGO", "CODIGOCLIENTEITINERARIO", "POSICAO", "ITINERARIO",
                        "CODIGOVEICULO", "CODIGOOPERACAO"})
    campos.push_back({.Nome = c, .Tipo = tabelas::TipoCampo::Inteiro});
  for (const char* c : {"INSTRUCAO", "DESCRICAO", "VEICULO", "PLACA", "OPERACAO"})
    campos.push_back({.Nome = c, .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 500});
  inst.CriarLocal(campos);
  inst.DefinirRegistrarAlteracoes(false);
  // The first instruction leaves its div unclosed and must still be drawn as rich text. The second
  // mixes harmless italics with a script and a picture address, which makes the whole of it plain
  // text.
  const char* instrucoes[] = {
      "<div class=\"google_impnote\">Siga pela <b>Rua Um</b>",
      "Vire <i>\u00e0 direita</i><script>alert(1)</script><img src=\"http://127.0.0.1:9/x.png\">"};
  int codigo = 0;
  for (const char* i : instrucoes) {
    inst.Acrescentar();
    inst.DefinirValor("CODIGO", ++codigo);
    inst.DefinirValor("ITINERARIO", 5);
    // The markup passes through TextoInstrucao before it is stored, so the report receives the
    // converted text and not the raw instruction.
    inst.DefinirValor("INSTRUCAO", it::TextoInstrucao(i));
    inst.DefinirValor("DESCRICAO", std::string("ROTA NORTE"));
    inst.DefinirValor("VEICULO", std::string("CAMINHAO 30"));
    inst.DefinirValor("PLACA", std::string("NVD0030"));
    inst.DefinirValor("OPERACAO", std::string("OPERACAO DEMONSTRACAO"));
    inst.Gravar();
  }
  inst.Primeiro();
  auto rel = cliente::TRelatorioBandas::DoRecurso("TfrmRelatorioItinerarios", "pprTodasInstrucoes");
  rel->VincularPipeline("pplTodasInstrucoes", inst);
  rel->Registrar("pprTodasInstrucoesBeforePrint", [](cliente::TEvento&) {});
  const auto pasta = std::filesystem::temp_directory_path() / ("instrucoes_itinerarios_" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  cliente::GerarPDF(*rel, pasta / "instrucoes.pdf");
  const std::string texto = TextoPdf(pasta / "instrucoes.pdf");
  for (const char* esperado : {"Itinerários (Instruções)", "NVD0030", "- Siga pela Rua Um"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // This absence means something only together with the loop above, which has shown that the words
  // inside the bold markup did reach the page.
  EXPECT_EQ(texto.find("<b>"), std::string::npos) << "the safe markup is drawn, not printed";
  // Markup beyond the safe subset: the whole instruction prints as plain text.
  EXPECT_NE(texto.find("<script>alert(1)</script>"), std::string::npos) << texto;
  std::filesystem::remove_all(pasta);
}

}  // namespace
