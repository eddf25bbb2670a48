// The banded engine over fixture templates (modelos/): a 1,500-row table in three groups, each on
// its own pages numbered from 1; a group kept together; three 95 mm columns across an A4
// landscape page with silver and white rows, a label turned 90°, a 600-character memo pushing the
// next band down and the logo centred. The PDFs are read back with poppler's tools (pdftotext,
// pdfinfo, pdftoppm); the spreadsheet with libzip and pugixml. Bad templates give one clear error
// naming the template; relatorio-check passes the fixtures and names each fault of bad ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/relatorios/suporte_relatorios.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using cliente::TRelatorioBandas;

namespace {

const fs::path kModelos = fs::path(NORVALE_MODELOS_TESTE) / "TfrmTesteRelatorios";

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

// GRUPO A, B, C in runs of `porGrupo`; LINHA "Linha 0001"..; VALOR 1.5 each.
void Linhas(tabelas::Tabela& t, const std::vector<int>& porGrupo) {
  t.CriarLocal({Campo("GRUPO", tabelas::TipoCampo::Texto), Campo("LINHA", tabelas::TipoCampo::Texto),
                Campo("VALOR", tabelas::TipoCampo::Decimal)});
  int n = 0;
  for (size_t g = 0; g < porGrupo.size(); ++g)
    for (int i = 0; i < porGrupo[g]; ++i) {
      t.Acrescentar();
      t.DefinirValor("GRUPO", std::string(1, static_cast<char>('A' + g)));
      char linha[32];
      std::snprintf(linha, sizeof linha, "Linha %04d", ++n);
      t.DefinirValor("LINHA", std::string(linha));
      t.DefinirValor("VALOR", 1.5);
      t.Gravar();
    }
}

std::string Executar(const std::string& comando) {
  std::string saida;
  if (FILE* p = ::popen(comando.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

std::string Aspas(const fs::path& p) { return "'" + p.string() + "'"; }

int PaginasPdf(const fs::path& pdf) {
  const std::string info = Executar("pdfinfo " + Aspas(pdf));
  const auto p = info.find("Pages:");
  return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
}

// The words of a PDF with their boxes in millimetres, page by page (pdftotext -bbox).
struct Palavra {
  int pagina;
  double x0, y0, x1, y1;
  QString texto;
};
std::vector<Palavra> Palavras(const fs::path& pdf) {
  const QString html = QString::fromStdString(Executar("pdftotext -bbox " + Aspas(pdf) + " -"));
  std::vector<Palavra> r;
  static const QRegularExpression word(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
  int pagina = 0;
  for (const QString& parte : html.split("<page ")) {
    for (auto it = word.globalMatch(parte); it.hasNext();) {
      const auto m = it.next();
      const double k = 25.4 / 72;
      r.push_back({pagina, m.captured(1).toDouble() * k, m.captured(2).toDouble() * k, m.captured(3).toDouble() * k,
                   m.captured(4).toDouble() * k, m.captured(5)});
    }
    ++pagina;
  }
  return r;
}

const Palavra* Achar(const std::vector<Palavra>& ps, const QString& t, int pagina = 1) {
  for (const auto& p : ps)
    if (p.texto == t && p.pagina == pagina) return &p;
  return nullptr;
}

QByteArray Modelo(const char* nome) {
  QFile f(QString::fromStdString((kModelos / nome).string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
  return f.readAll();
}

TEST(RelatorioBandas, GruposComPaginasProprias) {
  const auto pasta = teste::PastaTemporaria("bandas-grupos");
  tabelas::Tabela t("cdsLinhas");
  Linhas(t, {500, 500, 500});
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioGrupos.json");
  r->VincularPipeline("pplLinhas", t);
  // 56 rows a page under the header (12 mm) and the group's header (7 mm) above the 10 mm footer:
  // 500 rows are 9 pages, each group on its own.
  ASSERT_EQ(r->Paginas(), 27);
  cliente::GerarPDF(*r, pasta / "grupos.pdf");
  EXPECT_EQ(PaginasPdf(pasta / "grupos.pdf"), 27);

  const std::string texto = Executar("pdftotext -layout " + Aspas(pasta / "grupos.pdf") + " -");
  std::vector<std::string> paginas;
  std::stringstream s(texto);
  for (std::string p; std::getline(s, p, '\f');) paginas.push_back(p);
  ASSERT_GE(paginas.size(), 27u);
  // Every row once and in order.
  int esperada = 1;
  size_t pos = 0;
  while ((pos = texto.find("Linha ", pos)) != std::string::npos) {
    EXPECT_EQ(std::stoi(texto.substr(pos + 6, 4)), esperada) << "at offset " << pos;
    ++esperada;
    pos += 10;
  }
  EXPECT_EQ(esperada, 1501);
  // Each group starts a page numbered 01; the pages after it go on from there.
  for (const auto& [linha, pagina, grupo] :
       {std::tuple{"Linha 0001", 0, "A"}, {"Linha 0501", 9, "B"}, {"Linha 1001", 18, "C"}}) {
    const std::string& p = paginas[static_cast<size_t>(pagina)];
    EXPECT_TRUE(QString::fromStdString(p).contains(QRegularExpression(QString("Grupo: +") + grupo + "\\s"))) << linha;
    const auto primeira = p.find("Linha ");
    EXPECT_EQ(p.substr(primeira, 10), linha) << "the group starts its page";
    EXPECT_NE(p.find("Pág. 01"), std::string::npos) << linha;
  }
  EXPECT_NE(paginas[1].find("Pág. 02"), std::string::npos);
  EXPECT_NE(paginas[17].find("Pág. 09"), std::string::npos);
  EXPECT_TRUE(QString::fromStdString(paginas[1]).contains(QRegularExpression("Grupo: +A\\s")))
      << "the group's header again on its later pages";
  EXPECT_NE(paginas[8].find("750,00"), std::string::npos) << "the group's sum, reset at each group";
  EXPECT_EQ(texto.find("1.500,00"), std::string::npos);
}

TEST(RelatorioBandas, CabecalhoDoGrupoSemRepeticao) {
  tabelas::Tabela t("cdsLinhas");
  Linhas(t, {100});
  auto r = TRelatorioBandas::DeTexto(
      Modelo("ppRelatorioGrupos.json")
          .replace("\"reiniciarPagina\": true", "\"reiniciarPagina\": true, \"repetirCabecalho\": false"),
      "ppSemRepetir");
  r->VincularPipeline("pplLinhas", t);
  ASSERT_EQ(r->Paginas(), 2);
  auto tem = [&](int p) {
    for (const auto& x : r->Textos(p))
      if (x.Texto == "Grupo:") return true;
    return false;
  };
  EXPECT_TRUE(tem(1));
  EXPECT_FALSE(tem(2));
}

TEST(RelatorioBandas, GrupoMantidoJuntoComecaNaProximaPagina) {
  // The same template, the groups kept together instead of each on a new page: A (40 rows) fits
  // page 1 and B (30 rows) does not fit what is left, so it starts page 2; without keeping it
  // together it starts on page 1.
  QByteArray modelo = Modelo("ppRelatorioGrupos.json");
  const struct {
    const char* opcao;
    int paginaDeB;
  } casos[] = {{"\"manterJunto\": true", 2}, {"\"manterJunto\": false", 1}};
  for (const auto& c : casos) {
    tabelas::Tabela t("cdsLinhas");
    Linhas(t, {40, 30});
    auto r = TRelatorioBandas::DeTexto(QByteArray(modelo).replace("\"novaPagina\": true", c.opcao), "manter");
    r->VincularPipeline("pplLinhas", t);
    const int paginas = r->Paginas();
    int pagina = 0;
    for (int p = 1; p <= paginas && !pagina; ++p)
      for (const auto& tx : r->Textos(p))
        if (tx.Texto == "Linha 0041") pagina = p;
    EXPECT_EQ(pagina, c.paginaDeB) << c.opcao;
  }
}

TEST(RelatorioBandas, ColunasRotuloGiradoMemoLogoEZebra) {
  const auto pasta = teste::PastaTemporaria("bandas-colunas");
  tabelas::Tabela t("cdsRanking");
  t.CriarLocal({Campo("DESCRICAO", tabelas::TipoCampo::Texto), Campo("PONTOS", tabelas::TipoCampo::Decimal)});
  for (int i = 1; i <= 91; ++i) {
    t.Acrescentar();
    t.DefinirValor("DESCRICAO", "Motorista " + std::to_string(i));
    t.DefinirValor("PONTOS", 100.0 - i / 3.0);
    t.Gravar();
  }
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioColunas.json");
  r->VincularPipeline("pplRanking", t);
  int linhas = 0;
  r->Registrar("ppRegion1Print", [&](cliente::TEvento& e) {
    ++linhas;
    e.Cor = linhas % 2 ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);  // the first row silver
  });
  QString memo;
  for (int i = 0; i < 60; ++i) memo += QString("palavra%1 ").arg(i % 10);  // 600 characters
  r->Registrar("ppMemo1GetText", [&](cliente::TEvento& e) { e.Texto = memo; });
  // Each lay-out starts the stripes again: laid out once before the PDF (91 rows, an odd count),
  // the PDF's first row is still silver.
  r->Registrar("ppRelatorioColunasBeforePrint", [&](cliente::TEvento&) { linhas = 0; });
  ASSERT_EQ(r->Paginas(), 2);
  QImage logo(400, 100, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  logo.save(&b, "PNG");
  r->DefinirLogo(png);

  EXPECT_EQ(r->Layout().orientation(), QPageLayout::Landscape);
  cliente::GerarPDF(*r, pasta / "colunas.pdf");
  const auto palavras = Palavras(pasta / "colunas.pdf");
  ASSERT_FALSE(palavras.empty());

  // Rows flow down the first column, then into the next: the three columns' first numbers.
  std::vector<double> esquerdas;
  const Palavra* depois = Achar(palavras, "DEPOIS");
  ASSERT_TRUE(depois);
  std::map<int, const Palavra*> topo;  // per column, the first position under the column header
  for (const auto& p : palavras)
    if (p.pagina == 1 && p.y0 > depois->y1 && p.y1 < 210 - 6 - 8 &&
        QRegularExpression("^\\d\\d$").match(p.texto).hasMatch()) {
      const int coluna = p.x0 < 100 ? 0 : p.x0 < 195 ? 1 : 2;
      if (!topo.count(coluna) || p.y0 < topo[coluna]->y0) topo[coluna] = &p;
    }
  ASSERT_EQ(topo.size(), 3u);
  const double bordas[] = {6, 101, 196};
  int c = 0;
  for (const auto& [x, p] : topo) {
    EXPECT_NEAR(p->x0, bordas[c], 0.5) << p->texto.toStdString();
    ++c;
  }
  EXPECT_EQ(topo.begin()->second->texto, "01");
  const int porColuna = std::next(topo.begin())->second->texto.toInt() - 1;
  EXPECT_EQ(std::prev(topo.end())->second->texto.toInt(), 2 * porColuna + 1);

  // The turned label reads vertically: a box taller than wide.
  const Palavra* vertical = Achar(palavras, "VERTICAL");
  ASSERT_TRUE(vertical);
  EXPECT_GT(vertical->y1 - vertical->y0, 3 * (vertical->x1 - vertical->x0));
  // The memo grew past its 5 mm and pushed the column header below its last line.
  double fimMemo = 0;
  for (const auto& p : palavras)
    if (p.pagina == 1 && p.texto.startsWith("palavra")) fimMemo = std::max(fimMemo, p.y1);
  EXPECT_GT(fimMemo, 6 + 16 + 30.0);  // below the title band's own 30 mm
  EXPECT_GT(depois->y0, fimMemo);

  // Page 1 as a picture: the logo 12.435 mm high and centred, zebra rows silver then white.
  const std::string prefixo = (pasta / "pagina").string();
  Executar("pdftoppm -r 254 -png -f 1 -l 1 " + Aspas(pasta / "colunas.pdf") + " '" + prefixo + "'");
  QImage pagina;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".png") pagina.load(QString::fromStdString(e.path().string()));
  ASSERT_FALSE(pagina.isNull());
  if (const QString capturas = qEnvironmentVariable("NORVALE_CAPTURAS"); !capturas.isEmpty())
    pagina.save(capturas + "/colunas.png");
  int x0 = pagina.width(), x1 = -1, y0 = pagina.height(), y1 = -1;
  for (int y = 0; y < pagina.height() / 4; ++y)
    for (int x = 0; x < pagina.width(); ++x) {
      const QColor cor = pagina.pixelColor(x, y);
      if (cor.red() > 200 && cor.green() < 60 && cor.blue() < 60) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  const double mm = 254 / 25.4;  // pixels per millimetre
  EXPECT_NEAR((y1 - y0 + 1) / mm, 12.435, 0.2);
  EXPECT_NEAR((x1 - x0 + 1) / mm, 12.435 * 4, 0.3);
  EXPECT_NEAR(x0 / mm, std::trunc(297 / 2.0 - 12.435 * 2), 0.2);
  const Palavra* n1 = topo.begin()->second;
  const Palavra* n2 = Achar(palavras, "02");
  ASSERT_TRUE(n2);
  auto fundo = [&](const Palavra* p) {
    return pagina.pixelColor(static_cast<int>((p->x0 + 50) * mm), static_cast<int>((p->y0 + p->y1) / 2 * mm));
  };
  EXPECT_EQ(fundo(n1), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(fundo(n2), QColor(Qt::white));
}

TEST(RelatorioBandas, SemDadosESemPipeline) {
  // No rows: one page with the header and footer and no detail.
  tabelas::Tabela vazia("cdsLinhas");
  Linhas(vazia, {});
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioGrupos.json");
  r->VincularPipeline("pplLinhas", vazia);
  ASSERT_EQ(r->Paginas(), 1);
  QStringList textos;
  for (const auto& t : r->Textos(1)) textos << t.Texto;
  EXPECT_TRUE(textos.contains("RELATÓRIO DE GRUPOS"));
  EXPECT_TRUE(textos.contains("Pág. 01"));
  EXPECT_FALSE(textos.join(' ').contains("Linha")) << textos.join('|').toStdString();
  // A template with no pipeline prints its detail once.
  auto unica = TRelatorioBandas::DeTexto(R"({"nome": "ppUnica", "detalhe": {"altura": 5, "elementos": [
      {"tipo": "rotulo", "x": 0, "y": 0, "largura": 50, "altura": 5, "texto": "uma vez"}]}})",
                                         "ppUnica");
  ASSERT_EQ(unica->Paginas(), 1);
  ASSERT_EQ(unica->Textos(1).size(), 1u);
  EXPECT_EQ(unica->Textos(1)[0].Texto, "uma vez");
}

// The texts of every page in order, pages separated by "|".
QStringList TodosTextos(TRelatorioBandas& r) {
  QStringList t;
  const int paginas = r.Paginas();
  for (int p = 1; p <= paginas; ++p) {
    if (p > 1) t << "|";
    for (const auto& x : r.Textos(p)) t << x.Texto;
  }
  return t;
}

TEST(RelatorioBandas, SubRelatorioLigadoAoMestre) {
  // Three vehicles, each with its events linked by PK; the third's 40 events do not fit what the
  // first page leaves, so its sub-report (kept together) starts page 2 under its vehicle.
  tabelas::Tabela veiculos("cdsVeiculos"), eventos("cdsEventos");
  veiculos.CriarLocal({Campo("PK", tabelas::TipoCampo::Inteiro), Campo("PLACA", tabelas::TipoCampo::Texto)});
  eventos.CriarLocal({Campo("PK", tabelas::TipoCampo::Inteiro), Campo("EVENTO", tabelas::TipoCampo::Texto)});
  const int quantos[] = {20, 0, 40};
  for (int v = 1; v <= 3; ++v) {
    veiculos.Acrescentar();
    veiculos.DefinirValor("PK", v);
    veiculos.DefinirValor("PLACA", "PLACA-" + std::to_string(v));
    veiculos.Gravar();
  }
  for (int v = 3; v >= 1; --v)  // stored out of the master's order: linked by the field, not by position
    for (int i = 1; i <= quantos[v - 1]; ++i) {
      eventos.Acrescentar();
      eventos.DefinirValor("PK", v);
      eventos.DefinirValor("EVENTO", "evento " + std::to_string(v) + "." + std::to_string(i));
      eventos.Gravar();
    }
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioVeiculos.json");
  r->VincularPipeline("pplVeiculos", veiculos);
  r->VincularPipeline("pplEventos", eventos);
  // Each vehicle's picture, as the screen reads it for the row: vehicle 2 has none.
  r->Registrar("ppImage1Print", [&](cliente::TEvento& e) {
    const QString placa = e.Relatorio->Campo("pplVeiculos", "PLACA");
    if (placa == "PLACA-2") return;
    e.Imagem = QImage(40, 20, QImage::Format_RGB32);
    e.Imagem.fill(placa == "PLACA-1" ? Qt::green : Qt::blue);
  });
  ASSERT_EQ(r->Paginas(), 2);
  auto textos = [&](int p) {
    QStringList t;
    for (const auto& x : r->Textos(p)) t << x.Texto;
    return t;
  };
  const QStringList p1 = textos(1), p2 = textos(2);
  EXPECT_EQ(p1.mid(0, 4), (QStringList{"PLACA-1", "Eventos", "evento 1.1", "evento 1.2"}));
  EXPECT_EQ(p1.count("Eventos"), 2) << "the second vehicle's sub-report prints its header without rows";
  EXPECT_FALSE(p1.join('|').contains("evento 2."));
  EXPECT_TRUE(p1.contains("PLACA-3"));
  EXPECT_FALSE(p1.join('|').contains("evento 3."));
  EXPECT_EQ(p2.mid(0, 2), (QStringList{"Eventos", "evento 3.1"}));
  EXPECT_EQ(p2.back(), "evento 3.40");
  ASSERT_EQ(r->Imagens(1).size(), 2u);
  EXPECT_EQ(r->Imagens(1)[0].Imagem.pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(r->Imagens(1)[1].Imagem.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(r->Imagens(2).empty());

  // As sections, each vehicle's sub-report starts a page of its own after its vehicle's line.
  auto secao = TRelatorioBandas::DeTexto(
      Modelo("ppRelatorioVeiculos.json").replace("\"modo\": \"filho\"", "\"modo\": \"secao\""), "ppSecao");
  secao->VincularPipeline("pplVeiculos", veiculos);
  secao->VincularPipeline("pplEventos", eventos);
  secao->Registrar("ppImage1Print", [](cliente::TEvento&) {});
  EXPECT_EQ(TodosTextos(*secao)
                .join(' ')
                .replace(QRegularExpression("(evento \\d)\\.\\d+( evento \\d\\.\\d+)*"), "\\1.*")
                .toStdString(),
            "PLACA-1 | Eventos evento 1.* PLACA-2 | Eventos PLACA-3 | Eventos evento 3.*");

  // The linked rows follow the detail as it is when each master row prints: a handler that adds a
  // row and filters one out before the third vehicle is reached changes what that vehicle lists.
  auto mudanca = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioVeiculos.json");
  mudanca->VincularPipeline("pplVeiculos", veiculos);
  mudanca->VincularPipeline("pplEventos", eventos);
  mudanca->Registrar("ppImage1Print", [&](cliente::TEvento& e) {
    if (e.Relatorio->Campo("pplVeiculos", "PLACA") != "PLACA-2" || eventos.Filtrado()) return;
    eventos.Acrescentar();
    eventos.DefinirValor("PK", 3);
    eventos.DefinirValor("EVENTO", std::string("evento 3.41"));
    eventos.Gravar();
    eventos.DefinirFiltro("EVENTO <> 'evento 3.2'");
    eventos.DefinirFiltrado(true);
  });
  const QStringList todos = TodosTextos(*mudanca);
  EXPECT_TRUE(todos.contains("evento 1.2"));
  EXPECT_TRUE(todos.contains("evento 3.41"));
  EXPECT_FALSE(todos.contains("evento 3.2"));
  eventos.DefinirFiltrado(false);
}

TEST(RelatorioBandas, GruposAninhadosColunaPorChaveEDuasPassagens) {
  tabelas::Tabela t("cdsDias");
  t.CriarLocal({Campo("G1", tabelas::TipoCampo::Texto), Campo("G2", tabelas::TipoCampo::Texto),
                Campo("L", tabelas::TipoCampo::Texto)});
  const char* linhas[][3] = {{"A", "x", "r1"}, {"A", "x", "r2"}, {"A", "y", "r3"}, {"B", "y", "r4"}};
  for (const auto& l : linhas) {
    t.Acrescentar();
    for (int c = 0; c < 3; ++c)
      t.DefinirValor(std::string(1, "GGL"[c]) + (c < 2 ? std::to_string(c + 1) : ""), std::string(l[c]));
    t.Gravar();
  }
  auto banda = [](const char* nome, const char* texto, const char* campo) {
    return QString(
               R"({"nome": "%1", "altura": 5, "elementos": [{"tipo": "%2", "%3": "%4", "x": 0, "y": 0, "largura": 40, "altura": 5}]})")
        .arg(nome, campo ? "texto" : "rotulo", campo ? "campo" : "texto", campo ? campo : texto);
  };
  const QString grupos = QString(R"("grupos": [
      {"nome": "ppGroup1", "campo": "G1", "cabecalho": %1, "rodape": %2},
      {"nome": "ppGroup2", "campo": "G2", "cabecalho": %3, "rodape": %4}],)")
                             .arg(banda("H1", nullptr, "G1"), banda("F1", "fim 1", nullptr), banda("H2", nullptr, "G2"),
                                  banda("F2", "fim 2", nullptr));
  const QString base =
      R"({"nome": "ppAninhado", "pipeline": "pplDias", "pipelines": {"pplDias": {"campos": ["G1", "G2", "L"]}},
      %1 "detalhe": %2, "rodape": {"altura": 6, "elementos": [
      {"tipo": "pagina", "x": 0, "y": 0, "largura": 30, "altura": 5, "formato": "#00"},
      {"tipo": "pagina", "total": true, "texto": "de ", "x": 40, "y": 0, "largura": 30, "altura": 5, "formato": "#00"}]} %3})";
  // Nested groups: the inner group closes and opens again under the outer one.
  auto aninhado = TRelatorioBandas::DeTexto(base.arg(grupos, banda("D", nullptr, "L"), "").toUtf8(), "ppAninhado");
  aninhado->VincularPipeline("pplDias", t);
  EXPECT_EQ(TodosTextos(*aninhado), (QStringList{"A", "x", "r1", "r2", "fim 2", "y", "r3", "fim 2", "fim 1", "B", "y",
                                                 "r4", "fim 2", "fim 1", "01", "de 00"}));
  // Each footer reads its own group's last row (r2 closes x under A, r3 closes y and A), not the
  // next group's first row.
  const QString rodapesComCampo = QString(R"("grupos": [
      {"nome": "ppGroup1", "campo": "G1", "cabecalho": %1, "rodape": %2},
      {"nome": "ppGroup2", "campo": "G2", "cabecalho": %3, "rodape": %4}],)")
                                      .arg(banda("H1", nullptr, "G1"), banda("F1", nullptr, "L"),
                                           banda("H2", nullptr, "G2"), banda("F2", nullptr, "L"));
  auto rodapes =
      TRelatorioBandas::DeTexto(base.arg(rodapesComCampo, banda("D", nullptr, "L"), "").toUtf8(), "ppRodapes");
  rodapes->VincularPipeline("pplDias", t);
  EXPECT_EQ(TodosTextos(*rodapes).join(' ').toStdString(), "A x r1 r2 r2 y r3 r3 r3 B y r4 r4 r4 01 de 00");
  // Two passes: the page count is known when the footer prints.
  auto duas =
      TRelatorioBandas::DeTexto(base.arg(grupos, banda("D", nullptr, "L"), R"(, "passes": 2)").toUtf8(), "ppDuas");
  duas->VincularPipeline("pplDias", t);
  EXPECT_EQ(TodosTextos(*duas).back(), "de 01");
  // A column per key: each G2 value starts the next column.
  const QString colunas =
      R"("colunas": {"quantidade": 2, "largura": 90, "esquerdas": [10, 110], "novaColunaPor": "G2"},)";
  auto porDia = TRelatorioBandas::DeTexto(base.arg(colunas, banda("D", nullptr, "L"), "").toUtf8(), "ppPorDia");
  porDia->VincularPipeline("pplDias", t);
  ASSERT_EQ(porDia->Paginas(), 1);
  std::map<QString, QRectF> caixa;
  for (const auto& x : porDia->Textos(1)) caixa[x.Texto] = x.Retangulo;
  EXPECT_DOUBLE_EQ(caixa["r1"].left(), 10);
  EXPECT_DOUBLE_EQ(caixa["r2"].left(), 10);
  EXPECT_DOUBLE_EQ(caixa["r3"].left(), 110);
  EXPECT_DOUBLE_EQ(caixa["r3"].top(), caixa["r1"].top()) << "the new column starts at the top";
  EXPECT_DOUBLE_EQ(caixa["r4"].left(), 110);
}

// A sub-report's items grouped inside it: master rows M1 and M2, their items by G1 and G2.
struct SubAgrupado {
  tabelas::Tabela mestre{"cdsMestre"}, itens{"cdsItens"};
  explicit SubAgrupado(const std::vector<std::array<const char*, 4>>& linhas) {
    mestre.CriarLocal({Campo("PK", tabelas::TipoCampo::Inteiro), Campo("NOME", tabelas::TipoCampo::Texto)});
    itens.CriarLocal({Campo("PK", tabelas::TipoCampo::Inteiro), Campo("G1", tabelas::TipoCampo::Texto),
                      Campo("G2", tabelas::TipoCampo::Texto), Campo("L", tabelas::TipoCampo::Texto)});
    for (int m = 1; m <= 2; ++m) {
      mestre.Acrescentar();
      mestre.DefinirValor("PK", m);
      mestre.DefinirValor("NOME", "M" + std::to_string(m));
      mestre.Gravar();
    }
    for (const auto& l : linhas) {
      itens.Acrescentar();
      itens.DefinirValor("PK", std::stoi(l[0]));
      itens.DefinirValor("G1", std::string(l[1]));
      itens.DefinirValor("G2", std::string(l[2]));
      itens.DefinirValor("L", std::string(l[3]));
      itens.Gravar();
    }
  }
  // `grupos` goes into the sub-report as its "grupos" list.
  std::unique_ptr<TRelatorioBandas> Relatorio(const QString& grupos) {
    const QString modelo = QString(R"({"nome": "ppSubAgrupado", "pipeline": "pplMestre",
      "pipelines": {"pplMestre": {"campos": ["PK", "NOME"]},
                    "pplItens": {"campos": ["PK", "G1", "G2", "L"], "mestre": "pplMestre", "ligacao": {"PK": "PK"}}},
      "detalhe": {"nome": "D", "altura": 5, "elementos": [
        {"tipo": "texto", "campo": "NOME", "x": 0, "y": 0, "largura": 40, "altura": 5},
        {"tipo": "subrelatorio", "pipeline": "pplItens", "modo": "filho",
         "cabecalho": {"altura": 5, "elementos": [{"tipo": "rotulo", "texto": "itens", "x": 0, "y": 0, "largura": 40, "altura": 5}]},
         "detalhe": {"altura": 5, "elementos": [{"tipo": "texto", "campo": "L", "x": 0, "y": 0, "largura": 40, "altura": 5}]},
         "rodape": {"altura": 5, "elementos": [{"tipo": "rotulo", "texto": "fim itens", "x": 0, "y": 0, "largura": 40, "altura": 5}]},
         "grupos": %1}]}})")
                               .arg(grupos);
    auto r = TRelatorioBandas::DeTexto(modelo.toUtf8(), "ppSubAgrupado");
    r->VincularPipeline("pplMestre", mestre);
    r->VincularPipeline("pplItens", itens);
    return r;
  }
};

// A group band of the sub-report: a header with the key's field, a footer with a label and the
// last row's L.
QString BandaSub(const char* nome, const char* campo, const char* rotulo = nullptr) {
  return QString(
             R"({"nome": "%1", "altura": 5, "elementos": [{"tipo": "%2", "%3": "%4", "x": 0, "y": 0, "largura": 40, "altura": 5}%5]})")
      .arg(nome, rotulo ? "rotulo" : "texto", rotulo ? "texto" : "campo", rotulo ? rotulo : campo,
           rotulo ? R"(, {"tipo": "texto", "campo": "L", "x": 50, "y": 0, "largura": 40, "altura": 5})" : "");
}

TEST(RelatorioBandas, GruposDentroDoSubRelatorio) {
  // Nested groups inside the sub-report: the inner group closes and opens again under the outer
  // one, each footer reads its group's last row, and each master row starts its groups afresh
  // (M2's only item has the keys M1 ended with).
  SubAgrupado dados({{"1", "A", "x", "r1"},
                     {"1", "A", "x", "r2"},
                     {"1", "A", "y", "r3"},
                     {"1", "B", "y", "r4"},
                     {"2", "B", "y", "r5"}});
  const QString grupos =
      QString(R"([{"nome": "ppGrupoG1", "campo": "G1", "cabecalho": %1, "rodape": %2},
                                      {"nome": "ppGrupoG2", "campo": "G2", "cabecalho": %3, "rodape": %4}])")
          .arg(BandaSub("H1", "G1").replace("\"H1\",", R"("H1", "eventos": {"BeforePrint": "H1BeforePrint"},)"),
               BandaSub("F1", nullptr, "fim1"), BandaSub("H2", "G2"), BandaSub("F2", nullptr, "fim2"));
  auto r = dados.Relatorio(grupos);
  QStringList cabecalhos;
  r->Registrar("H1BeforePrint", [&](cliente::TEvento& e) { cabecalhos << e.Relatorio->Campo("pplItens", "L"); });
  EXPECT_EQ(TodosTextos(*r).join(' ').toStdString(),
            "M1 itens A x r1 r2 fim2 r2 y r3 fim2 r3 fim1 r3 B y r4 fim2 r4 fim1 r4 fim itens "
            "M2 itens B y r5 fim2 r5 fim1 r5 fim itens");
  EXPECT_EQ(cabecalhos, (QStringList{"r1", "r4", "r5"})) << "the header's handler sees the group's first row";
  const auto nomes = r->Manipuladores();
  EXPECT_NE(std::find(nomes.begin(), nomes.end(), "H1BeforePrint"), nomes.end());

  // A group key that is not a field of the sub-report's pipeline.
  try {
    dados.Relatorio(R"([{"nome": "ppGrupoX", "campo": "NOME"}])");
    ADD_FAILURE() << "loaded";
  } catch (const cliente::EModeloRelatorio& e) {
    EXPECT_NE(std::string(e.what()).find("NOME"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("pplItens"), std::string::npos) << e.what();
  }
}

TEST(RelatorioBandas, GrupoDoSubRelatorioEntrePaginas) {
  // Group A (40 items) fits page 1, group B (30) does not fit what is left: kept together it
  // starts page 2; otherwise it starts on page 1 and its header is printed again over the rest
  // of its items on page 2, unless told not to.
  std::vector<std::array<const char*, 4>> linhas;
  static std::vector<std::string> nomes;
  nomes.clear();
  for (int i = 1; i <= 70; ++i) nomes.push_back((i <= 40 ? "a" : "b") + std::to_string(i <= 40 ? i : i - 40));
  for (int i = 0; i < 70; ++i) linhas.push_back({"1", i < 40 ? "A" : "B", "-", nomes[static_cast<size_t>(i)].c_str()});
  SubAgrupado dados(linhas);
  const struct {
    const char* opcoes;
    int paginaB;          // the page where B's header first prints
    bool repetidoNaDois;  // page 2 opens with B's header
  } casos[] = {{R"("manterJunto": true)", 2, true},
               {R"("manterJunto": false)", 1, true},
               {R"("repetirCabecalho": false)", 1, false}};
  for (const auto& c : casos) {
    auto r = dados.Relatorio(
        QString(R"([{"nome": "ppGrupoG1", "campo": "G1", %1, "cabecalho": %2}])").arg(c.opcoes, BandaSub("H1", "G1")));
    ASSERT_EQ(r->Paginas(), 2) << c.opcoes;
    QStringList p1, p2;
    for (const auto& x : r->Textos(1)) p1 << x.Texto;
    for (const auto& x : r->Textos(2)) p2 << x.Texto;
    EXPECT_EQ(p1.contains("B") ? 1 : 2, c.paginaB) << c.opcoes;
    EXPECT_EQ(p2.value(0) == "B", c.repetidoNaDois) << c.opcoes << ": " << p2.mid(0, 3).join(' ').toStdString();
    EXPECT_EQ(p1.count("A") + p2.count("A"), 1) << c.opcoes << ": A ends on page 1, never repeated";
    EXPECT_EQ(p2.back(), "fim itens") << c.opcoes;
  }
}

TEST(RelatorioBandas, TextoRicoSoNoSubconjuntoSeguro) {
  const struct {
    const char* memo;
    const char* impresso;  // what the display list reads
  } casos[] = {
      {"<b>negrito</b> e <i>itálico</i><br><font color=\"#ff0000\">vermelho</font><ul><li>item</li></ul>",
       "negrito e itálico\nvermelho\nitem"},
      {"<img src=\"http://127.0.0.1/x.png\">foto", "<img src=\"http://127.0.0.1/x.png\">foto"},
      {"<script>alert(1)</script>texto", "<script>alert(1)</script>texto"},
      {"<a href=\"file:///etc/passwd\">ligação</a>", "<a href=\"file:///etc/passwd\">ligação</a>"},
      {"<b onclick=\"x()\">b</b>", "<b onclick=\"x()\">b</b>"},
  };
  for (const auto& c : casos) {
    auto r = TRelatorioBandas::DeTexto(R"({"nome": "ppRico", "detalhe": {"altura": 5, "cresce": true, "elementos": [
        {"tipo": "memo", "nome": "ppMemo1", "rico": true, "x": 0, "y": 0, "largura": 150, "altura": 5,
         "eventos": {"GetText": "ppMemo1GetText"}}]}})",
                                       "ppRico");
    r->Registrar("ppMemo1GetText", [&](cliente::TEvento& e) { e.Texto = QString::fromUtf8(c.memo); });
    ASSERT_EQ(r->Paginas(), 1);
    ASSERT_EQ(r->Textos(1).size(), 1u);
    EXPECT_EQ(r->Textos(1)[0].Texto.replace(QChar(0x2028), '\n').replace(QChar(0x2029), '\n').trimmed().toStdString(),
              c.impresso)
        << c.memo;
  }
}

TEST(RelatorioBandas, VisualizacaoDoModelo) {
  // The preview of the 1,500-row fixture: "N de M", the search of a row moving to its page, and one
  // numbered PNG per page.
  const auto pasta = teste::PastaTemporaria("bandas-visualizar");
  tabelas::Tabela t("cdsLinhas");
  Linhas(t, {500, 500, 500});
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioGrupos.json");
  r->VincularPipeline("pplLinhas", t);
  teste_relatorios::TRestaurarSaidas restaurar;
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString&, const QString&) {
    return QString::fromStdString((pasta / "grupos.png").string());
  };
  teste_relatorios::NaVisualizacao(
      [&] { cliente::VisualizarRelatorio(*r, nullptr); },
      [&](QWidget& w) {
        auto* pagina = w.findChild<QLabel*>("lblPagina");
        EXPECT_EQ(pagina->text(), "1 de 27");
        w.findChild<QPushButton*>("btnUltima")->click();
        EXPECT_EQ(pagina->text(), "27 de 27");
        w.findChild<QLineEdit*>("edtProcurar")->setText("Linha 0501");
        w.findChild<QPushButton*>("btnProcurar")->click();
        EXPECT_EQ(pagina->text(), "10 de 27");
        EXPECT_EQ(w.findChild<QLabel*>("lblBusca")->text(), "1 de 1");
        w.findChild<QLineEdit*>("edtProcurar")->setText("Linha 05");
        w.findChild<QPushButton*>("btnProcurar")->click();  // Linha 0500 (page 9), then 0501..
        EXPECT_EQ(pagina->text(), "9 de 27");
        w.findChild<QPushButton*>("btnProcurar")->click();
        EXPECT_EQ(pagina->text(), "10 de 27");
        w.findChild<QPushButton*>("btnPNG")->click();
      });
  for (int i = 1; i <= 27; ++i) EXPECT_TRUE(fs::exists(pasta / ("grupos_" + std::to_string(i) + ".png"))) << i;
  EXPECT_FALSE(fs::exists(pasta / "grupos_28.png"));
}

TEST(RelatorioBandas, GraficosDePizzaEBarras) {
  const auto pasta = teste::PastaTemporaria("bandas-graficos");
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioGraficos.json");
  const double eficiencia = 61.666;
  r->Registrar("chrtEficienciaMotoristaPrint", [&](cliente::TEvento& e) {
    e.Pontos = {{"% Eficiência", plataforma::RoundTo(eficiencia, -2), QColor(0x80, 0x80, 0x80)},
                {"% Ineficiência", plataforma::RoundTo(100 - eficiencia, -2), QColor(Qt::red)}};
  });
  r->Registrar("chrtVelocidadePrint", [&](cliente::TEvento& e) {
    const char* faixas[] = {"0-5", "5-10", "10-15", "15-20", "20-25"};
    const double valores[] = {12, 30, 44, 25, 7};
    for (int i = 0; i < 5; ++i) e.Pontos.push_back({faixas[i], valores[i], QColor(Qt::blue)});
  });
  cliente::GerarPDF(*r, pasta / "graficos.pdf");
  const auto palavras = Palavras(pasta / "graficos.pdf");
  QStringList textos;
  for (const auto& p : palavras) textos << p.texto;
  // The slices' shares, the bars' labels and values, and the value axis rounded up to 60 in steps of 20.
  for (const char* t : {"61,67", "38,33", "15-20", "0-5", "44", "20", "60"})
    EXPECT_TRUE(textos.contains(t)) << t << " in " << textos.join(' ').toStdString();
  EXPECT_FALSE(textos.contains("Ineficiência")) << "no legend";
  Executar("pdftoppm -r 100 -png -f 1 -l 1 " + Aspas(pasta / "graficos.pdf") + " " + Aspas(pasta / "graficos"));
  if (const QString capturas = qEnvironmentVariable("NORVALE_CAPTURAS"); !capturas.isEmpty())
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.path().extension() == ".png")
        fs::copy_file(e.path(), capturas.toStdString() + "/graficos.png", fs::copy_options::overwrite_existing);
}

// A bar chart's legend, as the compactor's hour meters name their two series: each name over the
// plot, left of the other in the template's order, above every bar's value; a legend item
// without its colour is refused by name.
TEST(RelatorioBandas, LegendaDasBarras) {
  const auto pasta = teste::PastaTemporaria("bandas-legenda");
  QByteArray texto = Modelo("ppRelatorioGraficos.json");
  texto.replace("\"nome\": \"chrtVelocidade\", \"grafico\": \"barras\",",
                "\"nome\": \"chrtVelocidade\", \"grafico\": \"barras\", \"legenda\": [{\"texto\": \"Ignição\", "
                "\"cor\": \"#000000\"}, {\"texto\": \"Motor\", \"cor\": \"#808080\"}],");
  auto r = TRelatorioBandas::DeTexto(texto, "ppRelatorioGraficos");
  r->Registrar("chrtEficienciaMotoristaPrint", [](cliente::TEvento&) {});
  r->Registrar("chrtVelocidadePrint", [](cliente::TEvento& e) {
    e.Pontos = {{"08:00", 40, QColor(0, 0, 0)},
                {"08:00", 25, QColor(128, 128, 128)},
                {"09:00", 55, QColor(0, 0, 0)},
                {"09:00", 50, QColor(128, 128, 128)}};
  });
  cliente::GerarPDF(*r, pasta / "legenda.pdf");
  const auto palavras = Palavras(pasta / "legenda.pdf");
  const Palavra* ignicao = Achar(palavras, QString::fromUtf8("Ignição"));
  const Palavra* motor = Achar(palavras, "Motor");
  const Palavra* valor = Achar(palavras, "55");
  ASSERT_TRUE(ignicao && motor && valor);
  EXPECT_LT(ignicao->x1, motor->x0);
  EXPECT_NEAR(ignicao->y0, motor->y0, 0.5);
  EXPECT_LT(ignicao->y1, valor->y0);

  QByteArray semCor = texto;
  semCor.replace("\"cor\": \"#808080\"", "\"corx\": \"#808080\"");
  try {
    TRelatorioBandas::DeTexto(semCor, "ppRelatorioGraficos");
    ADD_FAILURE() << "a legend item without its colour";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("chrtVelocidade"), std::string::npos) << e.what();
  }
}

TEST(RelatorioBandas, PlanilhaECsvDaGrade) {
  const auto pasta = teste::PastaTemporaria("bandas-planilha");
  tabelas::Tabela t("cdsLinhas");
  Linhas(t, {60, 10});
  auto r = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioGrupos.json");
  r->VincularPipeline("pplLinhas", t);
  const auto grade = r->GradeExportacao();
  // The first data row on the grid: its row and the columns of its two texts.
  size_t linha = 0, coluna = 0;
  for (size_t l = 0; l < grade.Linhas.size() && !linha; ++l)
    for (size_t c = 0; c < grade.Linhas[l].size(); ++c)
      if (grade.Linhas[l][c].Texto == "Linha 0001") linha = l, coluna = c;
  ASSERT_GT(linha, 0u);
  size_t colunaValor = 0;
  for (size_t c = coluna + 1; c < grade.Linhas[linha].size(); ++c)
    if (!grade.Linhas[linha][c].Texto.isEmpty()) colunaValor = c;
  EXPECT_EQ(grade.Linhas[linha][colunaValor].Texto, "1,50");
  // The printed figure is a number in the format it was printed in; the label stays text.
  EXPECT_TRUE(grade.Linhas[linha][colunaValor].Numero);
  EXPECT_DOUBLE_EQ(grade.Linhas[linha][colunaValor].Valor, 1.5);
  EXPECT_EQ(grade.Linhas[linha][colunaValor].Formato, "0.00");
  EXPECT_FALSE(grade.Linhas[linha][coluna].Numero);

  cliente::ExportarXLSX(grade, pasta / "grupos.xlsx");
  int erro = 0;
  zip_t* z = zip_open((pasta / "grupos.xlsx").c_str(), ZIP_RDONLY, &erro);
  ASSERT_TRUE(z);
  auto membro = [&](const char* nome) {
    std::string r;
    if (zip_file_t* f = zip_fopen(z, nome, 0)) {
      char buf[8192];
      zip_int64_t n;
      while ((n = zip_fread(f, buf, sizeof buf)) > 0) r.append(buf, static_cast<size_t>(n));
      zip_fclose(f);
    }
    return r;
  };
  EXPECT_TRUE(membro("xl/worksheets/sheet2.xml").empty()) << "one sheet for all pages";
  pugi::xml_document folha, textos, estilos;
  ASSERT_TRUE(folha.load_string(membro("xl/worksheets/sheet1.xml").c_str()));
  ASSERT_TRUE(textos.load_string(membro("xl/sharedStrings.xml").c_str()));
  ASSERT_TRUE(estilos.load_string(membro("xl/styles.xml").c_str()));
  zip_close(z);
  std::vector<std::string> compartilhados;
  for (auto si : textos.child("sst").children("si")) compartilhados.push_back(si.child("t").text().get());
  auto celula = [&](size_t l, size_t c) {
    std::string ref;
    for (size_t n = c + 1; n > 0; n = (n - 1) / 26) ref.insert(ref.begin(), static_cast<char>('A' + (n - 1) % 26));
    ref += std::to_string(l + 1);
    for (auto row : folha.child("worksheet").child("sheetData").children("row"))
      for (auto cel : row.children("c"))
        if (ref == cel.attribute("r").value()) {
          if (std::string(cel.attribute("t").value()) == "s") return compartilhados.at(cel.child("v").text().as_uint());
          // A number: its value and the format code of its style.
          size_t s = cel.attribute("s").as_uint(), i = 0;
          std::string codigo = "General";
          for (auto x : estilos.child("styleSheet").child("cellXfs").children("xf"))
            if (i++ == s)
              if (auto f = estilos.child("styleSheet")
                               .child("numFmts")
                               .find_child_by_attribute("numFmt", "numFmtId", x.attribute("numFmtId").value()))
                codigo = f.attribute("formatCode").value();
          return std::string("n:") + cel.child("v").text().get() + " " + codigo;
        }
    return std::string("<none at ") + ref + ">";
  };
  EXPECT_EQ(celula(linha, coluna), "Linha 0001");
  EXPECT_EQ(celula(linha, colunaValor), "n:1.5 0.00");

  cliente::ExportarCSV(grade, pasta / "grupos.csv");
  std::ifstream csv(pasta / "grupos.csv", std::ios::binary);
  std::string l;
  for (size_t i = 0; i <= linha; ++i) std::getline(csv, l);
  QStringList campos = QString::fromStdString(l).remove('\r').split(';');
  EXPECT_EQ(campos.value(static_cast<int>(coluna)), "Linha 0001");
  EXPECT_EQ(campos.value(static_cast<int>(colunaValor)), "1,50");
}

TEST(RelatorioBandas, ModelosRuinsDaoUmErroClaro) {
  const QByteArray bom = Modelo("ppRelatorioGrupos.json");
  const struct {
    const char* caso;
    QByteArray texto;
    const char* trecho;
  } casos[] = {
      {"malformed", bom.left(200), "JSON malformado"},
      {"missing field", QByteArray(bom).replace("\"campo\": \"LINHA\"", "\"campo\": \"LINHAS\""), "LINHAS"},
      {"unknown kind", QByteArray(bom).replace("\"tipo\": \"linha\"", "\"tipo\": \"grafico3d\""), "grafico3d"},
      {"outside picture", QByteArray(bom).replace("\"logo\": true", "\"recurso\": \"/etc/passwd\""), ""},
      {"turned 45",
       QByteArray(bom).replace("\"alinhamento\": \"centro\"}", "\"alinhamento\": \"centro\", \"rotacao\": 45}"), "45"},
  };
  for (const auto& c : casos) {
    try {
      TRelatorioBandas::DeTexto(c.texto, "ppModeloRuim");
      if (*c.trecho) ADD_FAILURE() << c.caso << ": loaded";
    } catch (const cliente::EModeloRelatorio& e) {
      EXPECT_NE(std::string(e.what()).find("ppModeloRuim"), std::string::npos) << c.caso << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << c.caso << ": " << e.what();
    }
  }
  // A table without a field the pipeline declares; a handler the window did not register.
  tabelas::Tabela t("cdsLinhas");
  t.CriarLocal({Campo("GRUPO", tabelas::TipoCampo::Texto), Campo("LINHA", tabelas::TipoCampo::Texto)});
  auto r = TRelatorioBandas::DeTexto(bom, "ppRelatorioGrupos");
  EXPECT_THROW(r->VincularPipeline("pplLinhas", t), cliente::EModeloRelatorio);
  auto colunas = TRelatorioBandas::DeArquivo(kModelos / "ppRelatorioColunas.json");
  tabelas::Tabela ranking("cdsRanking");
  ranking.CriarLocal({Campo("DESCRICAO", tabelas::TipoCampo::Texto), Campo("PONTOS", tabelas::TipoCampo::Decimal)});
  colunas->VincularPipeline("pplRanking", ranking);
  try {
    colunas->Paginas();
    ADD_FAILURE() << "printed without its handlers";
  } catch (const cliente::EModeloRelatorio& e) {
    EXPECT_NE(std::string(e.what()).find("ppRelatorioColunasBeforePrint"), std::string::npos) << e.what();
  }
}

TEST(RelatorioBandas, VerificacaoDosModelos) {
  const std::string check = NORVALE_RELATORIO_CHECK;
  EXPECT_NE(Executar(check + " " + Aspas(kModelos.parent_path()) + " 2>&1; echo rc=$?").find("0 falhas\nrc=0"),
            std::string::npos);
  EXPECT_NE(Executar(check + " 2>&1; echo rc=$?").find("rc=0"), std::string::npos);  // the compiled-in templates

  const auto pasta = teste::PastaTemporaria("bandas-check");
  fs::create_directories(pasta / "TfrmRuim");
  const QByteArray bom = Modelo("ppRelatorioColunas.json");
  auto escrever = [&](const char* nome, const QByteArray& texto) {
    std::ofstream(pasta / "TfrmRuim" / nome, std::ios::binary) << texto.toStdString();
  };
  escrever("ppTipo.json", QByteArray(bom).replace("\"tipo\": \"regiao\"", "\"tipo\": \"balao\""));
  escrever("ppCampo.json", QByteArray(bom).replace("\"campo\": \"PONTOS\"", "\"campo\": \"NOTA\""));
  escrever("ppManipulador.json", bom);
  std::ofstream(pasta / "TfrmRuim" / "manipuladores.txt") << "ppRegion1Print\n";
  const std::string saida = Executar(check + " " + Aspas(pasta) + " 2>&1; echo rc=$?");
  for (const char* t : {"balao", "NOTA", "ppMemo1GetText", "rc=1"})
    EXPECT_NE(saida.find(t), std::string::npos) << t << " in " << saida;
}

}  // namespace
