// The alarm report's printout on the banded engine, from built rows: one group per vehicle on its
// own page with the title by kind, the totals over the printed rows, a long address cut, the
// "(*)" interval with its footer note, only the shown entity's rows for "Imprimir Selecionado",
// every row when none is marked; each alarm's title once in its group's header, the time labels
// only on rows with times; PDF, XLSX and CSV written and read back, page 1 as a picture.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uImpressaoRelatorioAlarmes.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace ra = cliente::relalarmes;
namespace fs = std::filesystem;
using plataforma::CodificarDataHora;

constexpr double kHora = 1.0 / 24, kMinuto = 1.0 / 1440;

std::string Saida(const std::string& comando) {
  std::string r;
  if (FILE* p = ::popen(comando.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.append(buf, n);
    ::pclose(p);
  }
  return r;
}

std::string TextoPdf(const fs::path& pdf) { return Saida("pdftotext -layout '" + pdf.string() + "' -"); }
int PaginasPdf(const fs::path& pdf) {
  const std::string s = Saida("pdfinfo '" + pdf.string() + "'");
  const auto i = s.find("Pages:");
  return i == std::string::npos ? 0 : std::stoi(s.substr(i + 6));
}

// Vehicle 7 with two alarms (21 h 10 min in all, one with a 90-character address, one after an
// interval of 1 h 05 min with no distance) and vehicle 8 with one.
ra::TRelatorioAlarmesMontado Montado() {
  const TDateTime t0 = CodificarDataHora(2026, 3, 10, 0);
  ra::TRelatorioAlarmesMontado m;
  m.Veiculos.push_back({7, 1, "007", "AAA0007", "CAMINHAO SETE", "", 2, t0, t0 + 1});
  m.Veiculos.push_back({8, 1, "008", "AAA0008", "CAMINHAO OITO", "", 1, t0, t0 + 1});
  ra::TReferenciaRelatorio a;
  a.CodigoVeiculo = 7;
  a.CodigoReferencia = 701;
  a.Chegada = t0 + kHora;
  a.Saida = t0 + 11 * kHora;
  a.Referencia = "* * EXCESSO DE VELOCIDADE";
  a.Endereco = std::string(85, 'R') + "FINAL";
  a.Motorista = "JOAO";
  a.Distancia = 1500;
  a.Intervalo = -2 * kHora;
  ra::TReferenciaRelatorio b = a;
  b.CodigoReferencia = 702;
  b.Chegada = t0 + 12 * kHora;
  b.Saida = t0 + 23 * kHora + 10 * kMinuto;
  b.Referencia = "* * PARADA INDEVIDA";
  b.Endereco = "Rua Augusta, 100";
  b.Distancia = 0;
  b.Intervalo = kHora + 5 * kMinuto;
  ra::TReferenciaRelatorio c = a;
  c.CodigoVeiculo = 8;
  c.CodigoReferencia = 801;
  c.Referencia = "* * PORTA ABERTA";
  c.Endereco = "Rua Oito";
  c.Saida = t0 + 2 * kHora;
  m.Referencias = {a, b, c};
  m.DistanciaIncompleta = true;
  return m;
}

TEST(ImpressaoRelatorioAlarmes, PdfPorVeiculoComTotaisNotaEEndereco) {
  const auto pasta = teste::PastaTemporaria("impressao_alarmes");
  ra::TOpcoesImpressao o;
  o.NomeDocumento = "Relatório de 10-03-2026";
  ra::TImpressaoAlarmes imp(Montado(), o);
  ASSERT_TRUE(imp.TemDados());
  EXPECT_EQ(imp.Relatorio().NomeDocumento().toStdString(), "Relatório de 10-03-2026");
  const fs::path pdf = pasta / "alarmes.pdf";
  cliente::GerarPDF(imp.Relatorio(), pdf);
  EXPECT_EQ(PaginasPdf(pdf), 2);  // one vehicle per page
  const std::string texto = TextoPdf(pdf);
  EXPECT_NE(texto.find("ALARMES POR VEÍCULO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("21h10m"), std::string::npos) << texto;                       // vehicle 7's total
  EXPECT_NE(texto.find(std::string(85, 'R') + " ..."), std::string::npos) << texto;  // cut at 85
  EXPECT_EQ(texto.find("RFINAL"), std::string::npos);
  EXPECT_NE(texto.find("(*) em 01h05m"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Para obter a distância baixar antes o histórico de rastreamento"), std::string::npos) << texto;
  EXPECT_NE(texto.find("CAMINHAO OITO"), std::string::npos);

  // Page 1 as a picture, for a look.
  const auto imagens = cliente::ExportarImagens(imp.Relatorio(), pasta / "pagina.png", "PNG");
  ASSERT_FALSE(imagens.empty());
  const QImage p1(QString::fromStdString(imagens.front().string()));
  EXPECT_GT(p1.width(), p1.height());  // landscape
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG"))
    fs::copy_file(imagens.front(), fs::path(guardar) / "relatorio_alarmes_pagina1.png",
                  fs::copy_options::overwrite_existing);

  // The spreadsheets hold the same texts.
  cliente::ExportarXLSX(imp.Relatorio().GradeExportacao(), pasta / "alarmes.xlsx");
  EXPECT_NE(Saida("unzip -p '" + (pasta / "alarmes.xlsx").string() + "'").find("CAMINHAO SETE"), std::string::npos);
  cliente::ExportarCSV(imp.Relatorio().GradeExportacao(), pasta / "alarmes.csv");
  std::ifstream csv(pasta / "alarmes.csv");
  std::stringstream s;
  s << csv.rdbuf();
  EXPECT_NE(s.str().find("21h10m"), std::string::npos);
}

// The printed texts of a page, each with its box.
std::vector<cliente::TTextoRelatorio> TextosPagina(ra::TImpressaoAlarmes& imp, int pagina) {
  return imp.Relatorio().Textos(pagina);
}
int Quantas(const std::vector<cliente::TTextoRelatorio>& textos, const QString& t) {
  return static_cast<int>(
      std::count_if(textos.begin(), textos.end(), [&](const cliente::TTextoRelatorio& x) { return x.Texto == t; }));
}
double Topo(const std::vector<cliente::TTextoRelatorio>& textos, const QString& t) {
  for (const auto& x : textos)
    if (x.Texto == t) return x.Retangulo.top();
  return -1;
}

TEST(ImpressaoRelatorioAlarmes, TituloPorGrupoERotulosDeHorarioSoComHorarios) {
  // Vehicle 7: two rows of one alarm (the same code) and one of another; vehicle 8: a row with
  // neither start nor end.
  auto m = Montado();
  ra::TReferenciaRelatorio repetida = m.Referencias[0];
  repetida.Chegada = *repetida.Chegada + 30 * kMinuto;
  repetida.Endereco = "Rua Repetida";
  m.Referencias.insert(m.Referencias.begin() + 1, repetida);
  m.Referencias.back().Chegada.reset();
  m.Referencias.back().Saida.reset();
  ra::TImpressaoAlarmes imp(m, {});
  ASSERT_EQ(imp.Relatorio().Paginas(), 2);

  const auto p1 = TextosPagina(imp, 1), p2 = TextosPagina(imp, 2);
  // One title per alarm group, each above its rows: the repeated alarm's title once.
  EXPECT_EQ(Quantas(p1, "* * EXCESSO DE VELOCIDADE"), 1);
  EXPECT_EQ(Quantas(p1, "* * PARADA INDEVIDA"), 1);
  const double titulo = Topo(p1, "* * EXCESSO DE VELOCIDADE");
  EXPECT_LT(titulo, Topo(p1, "Rua Repetida"));
  EXPECT_LT(Topo(p1, "Rua Repetida"), Topo(p1, "* * PARADA INDEVIDA"));
  // The time labels on each of vehicle 7's three rows, none on vehicle 8's row without times,
  // whose title and texts still print.
  for (const char* rotulo : {"Intervalo", "Início", "Fim", "Duração"}) {
    EXPECT_EQ(Quantas(p1, rotulo), 3) << rotulo;
    EXPECT_EQ(Quantas(p2, rotulo), 0) << rotulo;
  }
  EXPECT_EQ(Quantas(p2, "* * PORTA ABERTA"), 1);
  EXPECT_EQ(Quantas(p2, "Rua Oito"), 1);
  // The period's distance closes the entity's rows; the column heading is on every page.
  EXPECT_GT(Topo(p1, "Km Total do Período"), Topo(p1, "Rua Augusta, 100"));
  EXPECT_GT(Topo(p2, "Km Total do Período"), Topo(p2, "Rua Oito"));
  EXPECT_EQ(Quantas(p1, "Chegada / Saída / Permanência"), 1);
  EXPECT_EQ(Quantas(p2, "Chegada / Saída / Permanência"), 1);

  // The pages as printed, for a look.
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG")) {
    const auto imagens =
        cliente::ExportarImagens(imp.Relatorio(), teste::PastaTemporaria("impressao_alarmes_grupos") / "p.png", "PNG");
    ASSERT_EQ(imagens.size(), 2u);
    for (size_t i = 0; i < imagens.size(); ++i)
      fs::copy_file(imagens[i], fs::path(guardar) / ("relatorio_alarmes_grupos_p" + std::to_string(i + 1) + ".png"),
                    fs::copy_options::overwrite_existing);
  }
}

// The analysed period of each entity; a report of one visit day names, beside the end, the
// operation of the entity's operation's first visit period (nothing when it has none).
TEST(ImpressaoRelatorioAlarmes, PeriodoAnalisadoComAOperacaoDoDiaDeVisita) {
  auto m = Montado();
  m.Veiculos[1].CodigoOperacao = 2;
  {
    ra::TImpressaoAlarmes imp(m, {});
    const auto p1 = TextosPagina(imp, 1);
    EXPECT_EQ(Quantas(p1, "10/03/2026 - 00:00"), 1);
    EXPECT_EQ(Quantas(p1, "11/03/2026 - 00:00"), 1);
  }
  ra::TOpcoesImpressao o;
  o.OperacoesPeriodoVisita.emplace()[1] = "OPERACAO UM";
  ra::TImpressaoAlarmes imp(m, o);
  const auto p1 = TextosPagina(imp, 1), p2 = TextosPagina(imp, 2);
  EXPECT_EQ(Quantas(p1, "10/03/2026 - 00:00"), 1);
  EXPECT_EQ(Quantas(p1, "11/03/2026 - 00:00   [OPERAÇÃO - OPERACAO UM]"), 1);
  EXPECT_EQ(Quantas(p2, "11/03/2026 - 00:00   [OPERAÇÃO - ]"), 1);
}

TEST(ImpressaoRelatorioAlarmes, SelecionadoEMarcasDefinemAsLinhasEOsTotais) {
  const auto pasta = teste::PastaTemporaria("impressao_alarmes_sel");
  {
    // "Imprimir Selecionado" on vehicle 8: its rows; vehicle 7 keeps its header and totals.
    ra::TOpcoesImpressao o;
    o.SomenteEntidade = 8;
    ra::TImpressaoAlarmes imp(Montado(), o);
    cliente::GerarPDF(imp.Relatorio(), pasta / "sel.pdf");
    const std::string texto = TextoPdf(pasta / "sel.pdf");
    EXPECT_NE(texto.find("PORTA ABERTA"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("PARADA INDEVIDA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("CAMINHAO SETE"), std::string::npos);
    EXPECT_NE(texto.find("21h10m"), std::string::npos);
  }
  {
    // One row marked: only it prints and counts.
    auto m = Montado();
    for (auto& d : m.Referencias) d.Imprimir = d.CodigoReferencia == 702;
    ra::TOpcoesImpressao o;
    o.Filtro.AlgumMarcado = true;
    ra::TImpressaoAlarmes imp(m, o);
    cliente::GerarPDF(imp.Relatorio(), pasta / "marcado.pdf");
    const std::string texto = TextoPdf(pasta / "marcado.pdf");
    EXPECT_NE(texto.find("PARADA INDEVIDA"), std::string::npos);
    EXPECT_EQ(texto.find("EXCESSO DE VELOCIDADE"), std::string::npos);
    // Vehicle 7's total is the marked row's duration alone, not both rows'.
    EXPECT_NE(texto.find("11h10m"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("21h10m"), std::string::npos) << texto;
  }
  {
    // Treated alarms only, none treated: nothing to print.
    ra::TOpcoesImpressao o;
    o.Filtro.SomenteTratados = true;
    ra::TImpressaoAlarmes imp(Montado(), o);
    EXPECT_FALSE(imp.TemDados());
  }
  // The titles by kind.
  ra::TOpcoesImpressao o;
  o.Tipo = ra::TTipoImpressao::Vinculacao;
  o.Pai = "VEICULOS";
  o.Filho = "MOTORISTAS";
  EXPECT_EQ(ra::TituloRelatorio(o), "ALARMES POR VINCULAÇÃO - VEICULOS x MOTORISTAS");
  o.Tipo = ra::TTipoImpressao::Grupo1;
  o.DescricaoAgrupamento1 = "Regional";
  EXPECT_EQ(ra::TituloRelatorio(o), "ALARMES POR REGIONAL");
}

}  // namespace
