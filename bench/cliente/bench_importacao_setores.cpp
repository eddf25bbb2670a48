// The importer's sector run against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server): 2,000 sector shapes of 3 parts of 40 vertices through
// TImportadorSetores (each shape matched among the company's sectors, inserted, its old areas
// cleared, its areas and vertices written, its reload asked, one shape per apply as the window
// runs it) beside the same rows applied through the remote-table client one shape per apply (the
// sector, then its areas with their vertices), in the same run. The sectors are removed between
// passes (outside the time); the sides alternate first. Prints shapes per second of both and the
// median ratio. Goal: at least 70 %.
//
//   bench_importacao_setores [runs=3] [shapes=2000]
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/gis/uImportacaoSetores.h"
#include "cliente/gis/uRegrasGis.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;
using tabelas::Tabela;
using tabelas::Valor;
namespace g = cliente::gis;

namespace {

const std::string kSenha = "bancada-importacao-setores";
// Codes of the type and macro-sector rows that main inserts. The macro-sector code is also how the
// cleanup finds the sectors to delete, so both sides must store their sectors under it.
constexpr int kTipo = 76901, kMacro = 76901;
constexpr int kPartes = 3, kVertices = 40;

g::TShapeImportacao Shape(int formas) {
  g::TShapeImportacao s;
  s.Tipo = g::TTipoShapeImportacao::Poligono;
  s.Atributos = {{"NOME", g::TTipoAtributo::Texto, 64}, {"MACRO", g::TTipoAtributo::Texto, 64}};
  for (int i = 0; i < formas; ++i) {
    g::TFormaShape f;
    f.Numero = i + 1;
    for (int k = 0; k < kPartes; ++k) {
      std::vector<g::TPontoShape> parte;
      for (int v = 0; v < kVertices; ++v)
        parte.push_back({-46.7 + 0.001 * (i % 200) + 0.0001 * v, -23.6 + 0.001 * (i / 200) + 0.0002 * k});
      f.Partes.push_back(std::move(parte));
    }
    // Same order as Atributos. DiretoPelasTabelas takes the name from position 0, while the
    // importer is given the attribute names; the macro-sector text must equal the DESCRICAO
    // inserted in main.
    f.Valores = {fmt::format("BANCADA {}", i), std::string("BANCADA MACRO")};
    s.Formas.push_back(std::move(f));
  }
  return s;
}

// Degrees to whole millionths. Rounding matters because a product may fall just short of the whole
// number, and a plain cast would then lose one unit: -23.5988 must give -23598800.
int64_t Micro(double g) { return static_cast<int64_t>(std::llround(g * 1e6)); }

// The same rows as the importer writes, one shape per apply, nothing read first.
void DiretoPelasTabelas(cliente::TdmPrincipal& dm, const g::TShapeImportacao& s) {
  const auto db = dm.RemoteAdapterDB();
  for (const auto& f : s.Formas) {
    Tabela setor("Importador.Setores.Edit", db);
    setor.DefinirParametro("CODIGOSETOR", Valor(0));
    setor.Abrir();
    setor.Acrescentar();
    setor.DefinirValor("CODIGO", Valor(setor.ProximaChaveTemporaria()));
    setor.DefinirValor("DESCRICAO", Valor(*f.Valores[0]));
    setor.DefinirValor("CODIGOMACROSETOR", Valor(kMacro));
    setor.DefinirValor("CODIGOTIPO", Valor(kTipo));
    setor.Gravar();
    setor.AplicarAtualizacoes();
    // Read after the apply, because until then the field holds the temporary key; the areas below
    // need the stored code.
    const int64_t codigo = setor.ValorCampo("CODIGO").ComoInteiro();
    Tabela areas("Importador.Setores.Areas", db), pontos("Importador.Setores.Areas.Coordenadas", db);
    // Ties CODIGOAREA of the points to CODIGO of the current area. That is why the loop below
    // never sets CODIGOAREA, and why each area is posted before its points are appended.
    pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
    areas.DefinirParametro("CODIGOSETOR", Valor(codigo));
    areas.Abrir();
    int n = 0;
    for (const auto& parte : f.Partes) {
      areas.Acrescentar();
      areas.DefinirValor("CODIGO", Valor(areas.ProximaChaveTemporaria()));
      areas.DefinirValor("DESCRICAO", Valor(fmt::format("áREA: {}", ++n)));
      areas.DefinirValor("CODIGOSETOR", Valor(codigo));
      areas.Gravar();
      for (const auto& p : parte) {
        pontos.Acrescentar();
        pontos.DefinirValor("CODIGO", Valor(pontos.ProximaChaveTemporaria()));
        pontos.DefinirValor("LATITUDE", Valor(Micro(p.Y)));
        pontos.DefinirValor("LONGITUDE", Valor(Micro(p.X)));
        pontos.Gravar();
      }
    }
    // One apply for the shape's 3 areas and 120 points; pontos has no apply of its own and goes
    // with its master. With the sector's own apply, each shape costs two.
    areas.AplicarAtualizacoes();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int formas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
  // Line buffering shows each run's figures as it ends, even when the output goes to a pipe or a
  // file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_importacao_setores", kSenha);
    bancada::ExecutarSql(b.Texto, fmt::format("INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                                              "VALUES ({}, 1, 'BANCADA TIPO', 'F')",
                                              kTipo));
    // The importer is given only the text "BANCADA MACRO" and must find this row by it, while the
    // direct side writes the code itself.
    bancada::ExecutarSql(b.Texto, fmt::format("INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
                                              "VALUES ({}, 1, 'BANCADA MACRO', 'F')",
                                              kMacro));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    const auto shape = Shape(formas);
    // Selects every shape, in file order, for the importer.
    std::vector<size_t> indices(shape.Formas.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    g::TOpcoesSetores o;
    o.CampoDescricao = "NOME";
    o.CampoMacro = "MACRO";
    o.CodigoTipo = kTipo;
    o.Inserir = true;
    o.Alterar = true;
    const std::string setores = fmt::format("SELECT CODIGO FROM SETORES WHERE CODIGOMACROSETOR = {}", kMacro);
    // Counts through the server with a newly opened table, so it sees what was stored and not what
    // a client table still holds. Both sides write kTipo, so one query serves both.
    const auto contar = [&] {
      Tabela t("Importador.Setores", dm->RemoteAdapterDB());
      t.DefinirParametro("CODIGOTIPO", Valor(kTipo));
      t.Abrir();
      return t.QuantidadeRegistros();
    };
    // Deletes from the vertices up to the sectors, because each step finds its rows through the
    // level above. With the sectors gone first, the subqueries would match nothing and the areas
    // and vertices would stay behind.
    const auto limpar = [&] {
      bancada::ExecutarSql(b.Texto,
                           "DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA IN (SELECT CODIGO FROM "
                           "SETORES_AREAS WHERE CODIGOSETOR IN (" +
                               setores + "))");
      bancada::ExecutarSql(b.Texto, "DELETE FROM SETORES_AREAS WHERE CODIGOSETOR IN (" + setores + ")");
      bancada::ExecutarSql(b.Texto, "DELETE FROM SETORES WHERE CODIGOMACROSETOR = " + std::to_string(kMacro));
    };

    std::vector<double> taxaImportador, taxaDireto, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msImportador = 0, msDireto = 0;
      for (int lado = 0; lado < 2; ++lado) {
        const auto a = Relogio::now();
        // Run 0 takes the importer first and the direct side second; run 1 swaps them, so neither
        // side always gains from a warmed-up server.
        if ((lado == 0) == (r % 2 == 0)) {
          g::TImportadorSetores importador(dm->RemoteAdapterDB(),
                                           [&](int64_t c) { dm->SolicitarRecarregarSetor(static_cast<int32_t>(c)); });
          const auto res = importador.Processar(shape, indices, o);
          msImportador = bancada::Ms(a, Relogio::now());
          // Expects inserts only. A sector left from an earlier pass could be matched and altered
          // instead, and the count would then fall short of formas.
          if (!res.Interrupcao.empty() || res.Inseridos != formas)
            throw Exception(
                fmt::format("the importer wrote {} sectors: {}{}", res.Inseridos, res.Interrupcao, res.Erros));
        } else {
          DiretoPelasTabelas(*dm, shape);
          msDireto = bancada::Ms(a, Relogio::now());
        }
        // Checks either side's result before it is deleted; a pass that stored too few or too many
        // sectors ends the benchmark instead of giving a false speed.
        if (const int n = contar(); n != formas) throw Exception(fmt::format("{} sectors stored", n));
        limpar();
        // Handles the events already queued here, outside the timing, so they don't weigh on the
        // side that runs next.
        QCoreApplication::processEvents();
      }
      // Shapes per second from milliseconds: 2,000 shapes in 4,000 ms give 500.
      taxaImportador.push_back(formas * 1000.0 / msImportador);
      taxaDireto.push_back(formas * 1000.0 / msDireto);
      razoes.push_back(taxaImportador.back() / taxaDireto.back());
      fmt::print("run {}: importer {:.1f} shapes/s, one shape per apply {:.1f} shapes/s ({:.1f} %)\n", r + 1,
                 taxaImportador.back(), taxaDireto.back(), razoes.back() * 100);
    }
    fmt::print(
        "Sector import of {} shapes x {} parts x {} vertices: importer median {:.1f} shapes/s, one shape per apply "
        "{:.1f} shapes/s; median ratio {:.1f} % (goal >= 70 %)\n",
        formas, kPartes, kVertices, bench::Mediana(taxaImportador), bench::Mediana(taxaDireto),
        bench::Mediana(razoes) * 100);
    // The client goes before the bridge it is connected to, and both before laco, which the bridge
    // was started with.
    dm.reset();
    ponte.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_importacao_setores: %s\n", e.what());
    return 1;
  }
  return 0;
}
