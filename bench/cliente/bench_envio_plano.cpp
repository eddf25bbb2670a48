// Encoding a travel plan's sections for its unit (Qt offscreen, the plan editor's tables in
// memory): the control posts, fences, routes and scripts of a plan of 500 posts, 100 fences of 100
// vertices, 100 routes of 50 points and 200 scripts (two commands of two parameters each), beside a
// plain string builder writing the same lines from the same values held in vectors, in the same run.
//
//   bench_envio_plano [runs=7]
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/planejamento/planos/unEnvioPlanoViagem.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

// Variables and not constants, because the second argument divides them. That has to happen before
// the tables are filled and the vectors are sized from them.
int kPostos = 500, kCercas = 100, kVertices = 100, kRotas = 100, kPontosRota = 50, kScripts = 200;

// Describes one field of a local table, an integer unless told otherwise. Text fields get a size
// of 64, ample for the short values stored here, such as "P500".
DefCampo C(const char* nome, TipoCampo t = TipoCampo::Inteiro) {
  DefCampo d;
  d.Nome = nome;
  d.Tipo = t;
  if (t == TipoCampo::Texto) d.Tamanho = 64;
  return d;
}

// Appends one row, sets the named fields and saves it. The vector is taken by value so that each
// Valor can be moved out of it. Fields left out of the list are not set.
void Linha(Tabela& t, std::vector<std::pair<const char*, Valor>> valores) {
  t.Acrescentar();
  for (auto& [campo, v] : valores) t.DefinirValor(campo, std::move(v));
  t.Gravar();
}

// x comes first and carries the longitude (-46000000), y the latitude (-23000000), the reverse of
// the order in Posto. The brace initialisers below depend on it.
struct Ponto {
  long long x, y;
};
// One control post as the plain builder reads it. The script codes count from 1, and 0 in saida
// means no exit script. The initialiser in main fills the fields by position, so their order
// matters.
struct Posto {
  long long lat, lon, raio, entrada, saida;
  std::string parada, checkpoint, notificacao;
  bool programado;
};

// The plain builder: the same lines, from vectors.
void Add(std::string& s, const char* k, const std::string& v) { ((s += k) += '=') += v, s += '\r'; }
// Numbers go through the text overload, so both kinds end in the same form: RAIO and 104 give
// "RAIO=104" and a carriage return.
void Add(std::string& s, const char* k, long long v) { Add(s, k, std::to_string(v)); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  // A divisor of every size, for a quick look.
  if (argc > 2)
    for (int* n : {&kPostos, &kCercas, &kVertices, &kRotas, &kPontosRota, &kScripts})
      *n = std::max(1, *n / std::atoi(argv[2]));
  // Covers building the editor and filling its tables, which is printed apart and stays out of the
  // encoding times.
  const long long inicio = bench::AgoraNs();

  cliente::TfrmPlanoViagemEdita e(nullptr, 0, QVariantList{1, 1}, 1);
  // Its tables are filled here: the load from the server it posts for itself is dropped.
  QCoreApplication::removePostedEvents(&e, cliente::kEventoCarregarDados);
  e.qryPlanos->AoNovoRegistro = nullptr;  // the new-plan defaults need the whole plan row
  e.qryPlanos->CriarLocal({C("CODIGO")});
  // The single plan has code 1, and the posts, fences, routes and scripts below all point to it.
  Linha(*e.qryPlanos, {{"CODIGO", Valor(1)}});
  e.qryPontosVirtuais->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto), C("LATITUDE"),
                                   C("LONGITUDE"), C("PONTOPARADA", TipoCampo::Texto),
                                   C("CHECKPOINT", TipoCampo::Texto), C("NOTIFICACAO_ENTRADASAIDA", TipoCampo::Texto),
                                   C("RAIO"), C("CODIGOSCRIPTENTRADA"), C("CODIGOSCRIPTSAIDA"), C("POSICAO_AVL")});
  // A post counts as scheduled when a row here points to it through CODIGOPLANOSPONTOS; the plain
  // builder keeps the same fact in Posto::programado.
  e.qryPlanosProgramacaoHorario->CriarLocal({C("CODIGO"), C("CODIGOPLANOSPONTOS")});
  e.qryPlanosCercas->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto),
                                 C("CODIGOSCRIPTENTRADA"), C("CODIGOSCRIPTSAIDA")});
  e.qryPlanosCercasPontos->CriarLocal({C("CODIGO"), C("CODIGOCERCA"), C("X"), C("Y")});
  e.qryRotas->CriarLocal({C("CODIGO"), C("CODIGOPLANO"), C("DESCRICAO", TipoCampo::Texto), C("CODIGOSCRIPTENTRADA"),
                          C("CODIGOSCRIPTSAIDA"), C("LARGURA")});
  e.qryRotasPontos->CriarLocal({C("CODIGO"), C("CODIGOPLANOROTA"), C("X"), C("Y")});
  // Scripts span three tables: commands point to their script and parameters to their command. At
  // full size that is 200 scripts, 400 commands and 800 parameters.
  e.qryScripts->CriarLocal({C("CODIGO"), C("CODIGOPLANOVIAGEM"), C("DESCRICAO", TipoCampo::Texto),
                            C("IDENTIFICADOR_DISPOSITIVO", TipoCampo::Texto)});
  e.qryScriptsComandos->CriarLocal({C("CODIGO"), C("CODIGOSCRIPT"), C("IDENTIFICADOR_COMANDO", TipoCampo::Texto),
                                    C("IDENTIFICADOR_PERIFERICO", TipoCampo::Texto)});
  e.qryScriptsComandosParametros->CriarLocal(
      {C("CODIGO"), C("CODIGOSCRIPTCOMANDO"), C("INDICE"), C("VALOR", TipoCampo::Texto), C("ESCALA", TipoCampo::Texto),
       C("ARREDONDAMENTO", TipoCampo::Texto), C("TAMANHOBYTES"), C("TIPO_CAMPO", TipoCampo::Texto)});

  // The same values, kept for the plain builder too.
  std::vector<Posto> postos;
  // Sized here, after any division of the counts, because the loops below reach the entries by
  // index c - 1 and r - 1.
  std::vector<std::vector<Ponto>> cercas(kCercas), rotas(kRotas);
  // One counter serves both commands and parameters, so codes are unique in each table but not
  // consecutive: script 1 has commands 1 and 4, with parameters 2, 3 and 5, 6.
  long long k = 0;
  for (long long s = 1; s <= kScripts; ++s) {
    // The device text "T69" is the one the filter is given in the timed part, so every script
    // belongs to the device being encoded.
    Linha(*e.qryScripts, {{"CODIGO", Valor(s)},
                          {"CODIGOPLANOVIAGEM", Valor(1)},
                          {"DESCRICAO", Valor(fmt::format("S{}", s))},
                          {"IDENTIFICADOR_DISPOSITIVO", Valor("T69")}});
    for (int c = 0; c < 2; ++c) {
      // Kept apart because k moves on with the parameters, which need their command's code.
      const long long cc = ++k;
      Linha(*e.qryScriptsComandos, {{"CODIGO", Valor(cc)},
                                    {"CODIGOSCRIPT", Valor(s)},
                                    {"IDENTIFICADOR_COMANDO", Valor("BZ")},
                                    {"IDENTIFICADOR_PERIFERICO", Valor("T69")}});
      // The two parameters have index 0 and 1 and values "0" and "7"; the plain builder works out
      // the same p * 7.
      for (int p = 0; p < 2; ++p)
        Linha(*e.qryScriptsComandosParametros, {{"CODIGO", Valor(++k)},
                                                {"CODIGOSCRIPTCOMANDO", Valor(cc)},
                                                {"INDICE", Valor(p)},
                                                {"VALOR", Valor(fmt::format("{}", p * 7))},
                                                {"ESCALA", Valor("1")},
                                                {"ARREDONDAMENTO", Valor("N")},
                                                {"TAMANHOBYTES", Valor(2)},
                                                {"TIPO_CAMPO", Valor("I")}});
    }
  }
  for (long long i = 1; i <= kPostos; ++i) {
    // Post 4 gets latitude -23000004, longitude -46000004, radius 104, entry script 5, no exit
    // script and a schedule. Radii stay between 100 and 149, and the entry script wraps within 1
    // to kScripts. Every third post has exit script 5 and every fourth is scheduled.
    Posto p{-23000000 - i, -46000000 - i, 100 + i % 50, 1 + i % kScripts, i % 3 ? 0 : 5, "F", "T", "F", i % 4 == 0};
    postos.push_back(p);
    // A missing exit script is stored as an empty Valor, not as 0, while the vector keeps the 0.
    Linha(*e.qryPontosVirtuais, {{"CODIGO", Valor(i)},
                                 {"CODIGOPLANOVIAGEM", Valor(1)},
                                 {"DESCRICAO", Valor(fmt::format("P{}", i))},
                                 {"LATITUDE", Valor(p.lat)},
                                 {"LONGITUDE", Valor(p.lon)},
                                 {"PONTOPARADA", Valor(p.parada)},
                                 {"CHECKPOINT", Valor(p.checkpoint)},
                                 {"NOTIFICACAO_ENTRADASAIDA", Valor(p.notificacao)},
                                 {"RAIO", Valor(p.raio)},
                                 {"CODIGOSCRIPTENTRADA", Valor(p.entrada)},
                                 {"CODIGOSCRIPTSAIDA", p.saida ? Valor(p.saida) : Valor()}});
    // At full size 125 of the 500 posts get a schedule row.
    if (p.programado) Linha(*e.qryPlanosProgramacaoHorario, {{"CODIGO", Valor(i)}, {"CODIGOPLANOSPONTOS", Valor(i)}});
  }
  // Restarted for the fence vertices and then carried on into the route points: 1 to 10000, then
  // 10001 to 15000. They lie in separate tables, so only uniqueness within each one matters.
  k = 0;
  for (long long c = 1; c <= kCercas; ++c) {
    // Fence c enters with script c and leaves with script c + 1. The vectors do not keep these
    // codes; the plain builder works them out again from the fence's position.
    Linha(*e.qryPlanosCercas, {{"CODIGO", Valor(c)},
                               {"CODIGOPLANOVIAGEM", Valor(1)},
                               {"DESCRICAO", Valor(fmt::format("C{}", c))},
                               {"CODIGOSCRIPTENTRADA", Valor(c)},
                               {"CODIGOSCRIPTSAIDA", Valor(c + 1)}});
    for (int v = 0; v < kVertices; ++v) {
      cercas[c - 1].push_back({-46000000 - v, -23000000 - v});
      Linha(*e.qryPlanosCercasPontos, {{"CODIGO", Valor(++k)},
                                       {"CODIGOCERCA", Valor(c)},
                                       {"X", Valor(-46000000LL - v)},
                                       {"Y", Valor(-23000000LL - v)}});
    }
  }
  for (long long r = 1; r <= kRotas; ++r) {
    // Routes have an entry script with their own number and no exit script, which the plain
    // builder writes as -1.
    Linha(*e.qryRotas, {{"CODIGO", Valor(r)},
                        {"CODIGOPLANO", Valor(1)},
                        {"DESCRICAO", Valor(fmt::format("R{}", r))},
                        {"CODIGOSCRIPTENTRADA", Valor(r)},
                        {"CODIGOSCRIPTSAIDA", Valor()},
                        {"LARGURA", Valor(30)}});
    for (int v = 0; v < kPontosRota; ++v) {
      rotas[r - 1].push_back({-45000000 - v, -22000000 - v});
      Linha(*e.qryRotasPontos, {{"CODIGO", Valor(++k)},
                                {"CODIGOPLANOROTA", Valor(r)},
                                {"X", Valor(-45000000LL - v)},
                                {"Y", Valor(-22000000LL - v)}});
    }
  }

  fmt::print("plan in memory: {:.0f} ms\n", (bench::AgoraNs() - inicio) / 1e6);
  std::fflush(stdout);
  // Works over the editor's tables, which are complete by now, and serves all the runs.
  cliente::TEnvioPlanoViagem envio(e);
  size_t tamanho = 0, tamanhoSimples = 0;
  std::vector<double> tempos, simples;
  std::vector<double> secoes[4];  // posts (with the scripts' filter), fences, routes, scripts
  for (int run = 0; run < runs; ++run) {
    long long t0 = bench::AgoraNs();
    {
      // The sections are let go before the plain builder runs, and its texts before the next run's
      // sections: each side starts from the memory the other has just freed.
      envio.FiltrarScripts("T69");
      // The four texts live until the end of the block, so freeing one never falls within the time
      // of the next section.
      const std::string a = envio.MontarPostosControle();
      const long long t1 = bench::AgoraNs();
      const std::string b = envio.MontarCercas();
      const long long t2 = bench::AgoraNs();
      const std::string c = envio.MontarRotas();
      const long long t3 = bench::AgoraNs();
      const std::string d = envio.MontarScripts();
      const long long t4 = bench::AgoraNs();
      // The four sections share their boundary readings, so in each run their times add up to this
      // total.
      tempos.push_back((t4 - t0) / 1e6);
      secoes[0].push_back((t1 - t0) / 1e6);
      secoes[1].push_back((t2 - t1) / 1e6);
      secoes[2].push_back((t3 - t2) / 1e6);
      secoes[3].push_back((t4 - t3) / 1e6);
      tamanho = a.size() + b.size() + c.size() + d.size();
    }

    // Read after the block has closed, so freeing the four sections is not charged to the plain
    // builder.
    t0 = bench::AgoraNs();
    // No space is reserved: the strings grow as lines are added, and that growth is part of the
    // plain time.
    std::string s1, s2, s3, s4;
    Add(s1, "Tamanho", static_cast<long long>(postos.size()));
    long long n = 0;
    for (const auto& p : postos) {
      Add(s1, "Posicao", ++n);
      Add(s1, "LATITUDE", p.lat);
      Add(s1, "LONGITUDE", p.lon);
      // A scheduled post is written as a stop whatever its own flag says: post 4 holds "F" and
      // comes out as "T". The notification line follows the same rule.
      Add(s1, "PONTOPARADA", p.programado ? std::string("T") : p.parada);
      Add(s1, "CHECKPOINT", p.checkpoint);
      Add(s1, "NOTIFICACAOENTRADASAIDA", p.programado ? std::string("T") : p.notificacao);
      Add(s1, "RAIO", p.raio);
      // Script codes count from 1 and the lines carry positions from 0, so post 3 writes 3 for its
      // entry script 4 and 4 for its exit script 5. Without an exit script the line is -1.
      Add(s1, "CODIGOSCRIPTENTRADA", p.entrada - 1);
      Add(s1, "CODIGOSCRIPTSAIDA", p.saida ? p.saida - 1 : -1);
    }
    Add(s2, "Tamanho", static_cast<long long>(cercas.size()));
    n = 0;
    for (const auto& f : cercas) {
      Add(s2, "Posicao", ++n);
      // n has already been raised to the fence's number. Fence 7 has scripts 7 and 8, which become
      // positions 6 and 7.
      Add(s2, "CODIGOSCRIPTENTRADA", n - 1);
      Add(s2, "CODIGOSCRIPTSAIDA", n);
      Add(s2, "NumeroPontos", static_cast<long long>(f.size()));
      for (const auto& p : f) {
        // Y goes before X, though Ponto holds them the other way round.
        Add(s2, "Y", p.y);
        Add(s2, "X", p.x);
      }
    }
    Add(s3, "Tamanho", static_cast<long long>(rotas.size()));
    n = 0;
    for (const auto& r : rotas) {
      Add(s3, "Posicao", ++n);
      Add(s3, "CODIGOSCRIPTENTRADA", n - 1);
      Add(s3, "CODIGOSCRIPTSAIDA", -1);
      Add(s3, "LARGURA", 30);
      Add(s3, "TotalPontos", static_cast<long long>(r.size()));
      for (const auto& p : r) {
        Add(s3, "Y", p.y);
        Add(s3, "X", p.x);
      }
    }
    Add(s4, "Periferico", std::string("T69"));
    Add(s4, "TotalScripts", kScripts);
    for (int i = 0; i < kScripts; ++i) {
      // Scripts are numbered from 0 here, unlike "Posicao" in the other sections, which starts at
      // 1.
      Add(s4, "Script", i);
      Add(s4, "TotalComandos", 2);
      for (int c2 = 0; c2 < 2; ++c2) {
        Add(s4, "IDENTIFICADOR_COMANDO", std::string("BZ"));
        Add(s4, "IDENTIFICADOR_PERIFERICO", std::string("T69"));
        Add(s4, "TotalParametros", 2);
        for (int p = 0; p < 2; ++p) {
          // VALOR closes each parameter, although the table holds it ahead of the scale and the
          // rounding.
          Add(s4, "ESCALA", std::string("1"));
          Add(s4, "ARREDONDAMENTO", std::string("N"));
          Add(s4, "TAMANHOBYTES", 2);
          Add(s4, "TIPO_CAMPO", std::string("I"));
          Add(s4, "VALOR", std::to_string(p * 7));
        }
      }
    }
    // Taken before the sizes are added up and the strings freed, so only the writing is measured.
    simples.push_back((bench::AgoraNs() - t0) / 1e6);
    tamanhoSimples = s1.size() + s2.size() + s3.size() + s4.size();
  }
  const double m = bench::Mediana(tempos), ms = bench::Mediana(simples);
  // The two sizes are printed side by side and not compared by the code. A difference tells the
  // reader that the sides did not write the same text.
  fmt::print("sections: {} bytes (plain builder {} bytes)\n", tamanho, tamanhoSimples);
  fmt::print("by section (medians): posts {:.2f} ms, fences {:.2f} ms, routes {:.2f} ms, scripts {:.2f} ms\n",
             bench::Mediana(secoes[0]), bench::Mediana(secoes[1]), bench::Mediana(secoes[2]),
             bench::Mediana(secoes[3]));
  // With a plain time of 0 the ratio is printed as 0 instead of dividing by it.
  fmt::print("encoding: median {:.2f} ms over {} runs; plain builder {:.2f} ms; ratio {:.2f}x (goal <= 1.5x)\n", m,
             runs, ms, ms > 0 ? m / ms : 0);
  return 0;
}
