// The travel-plan editor's map saving a new plan of 500 control posts, 100 fences of 100 vertices
// and 100 routes of 50 points into the editor's tables (posts, fences and routes with their vertex
// rows under their masters, each row's fields converted as the save writes them), beside plain
// appends of the same rows and values into tables of the same fields without masters, in the same
// run. No server: the editor's tables are local ones of the fields the save writes.
//
//   bench_plano_mapa_salvar [runs=9] [divisor=1]
#include <QApplication>
#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

int kPostos = 500, kCercas = 100, kVertices = 100, kRotas = 100, kPontosRota = 50;

DefCampo C(const char* nome, TipoCampo t = TipoCampo::Inteiro) {
  DefCampo d;
  d.Nome = nome;
  d.Tipo = t;
  if (t == TipoCampo::Texto) d.Tamanho = 64;
  return d;
}

std::vector<DefCampo> CamposPostos() {
  return {C("CODIGO"),
          C("CODIGOPLANOVIAGEM"),
          C("APAGADO", TipoCampo::Texto),
          C("DESCRICAO", TipoCampo::Texto),
          C("LATITUDE"),
          C("LONGITUDE"),
          C("RAIO"),
          C("CORFONTE"),
          C("CORPONTO"),
          C("PONTOPARADA", TipoCampo::Texto),
          C("CHECKPOINT", TipoCampo::Texto),
          C("NOTIFICACAO_ENTRADASAIDA", TipoCampo::Texto),
          C("OBSERVACAO", TipoCampo::Texto),
          C("TIPO", TipoCampo::Texto),
          C("CODIGOTIPO"),
          C("CODIGOSCRIPTENTRADA"),
          C("CODIGOSCRIPTSAIDA")};
}
std::vector<DefCampo> CamposCercas() {
  return {C("CODIGO"),
          C("CODIGOPLANOVIAGEM"),
          C("DESCRICAO", TipoCampo::Texto),
          C("COR", TipoCampo::Texto),
          C("COR_FONTE", TipoCampo::Texto),
          C("CODIGOSCRIPTENTRADA"),
          C("CODIGOSCRIPTSAIDA")};
}
std::vector<DefCampo> CamposRotas() {
  return {C("CODIGO"),   C("CODIGOPLANO"), C("DESCRICAO", TipoCampo::Texto), C("COR", TipoCampo::Texto), C("CORFONTE"),
          C("CORBORDA"), C("LARGURA"),     C("CODIGOSCRIPTENTRADA"),         C("CODIGOSCRIPTSAIDA")};
}
std::vector<DefCampo> CamposVertices(const char* ligacao) { return {C("CODIGO"), C(ligacao), C("X"), C("Y")}; }

// A new plan's collections: every post, fence and route not yet written.
void Encher(cliente::TPlanoViagemMapa& m) {
  m.Postos.clear();
  m.Cercas.clear();
  m.Rotas.clear();
  for (int i = 0; i < kPostos; ++i) {
    cliente::TPostoMapa p;
    p.Codigo = -(i + 1);
    p.Descricao = fmt::format("POSTO {}", i);
    p.Latitude = -23.6 + (i % 25) * 0.008;
    p.Longitude = -46.7 + (i / 25) * 0.008;
    p.Raio = 25 + (i % 31) * 25;
    m.Postos.push_back(p);
  }
  for (int c = 0; c < kCercas; ++c) {
    cliente::TFormaPlano f;
    f.Id = c + 1;
    f.Descricao = fmt::format("CERCA {}", c);
    const double lat = -23.6 + (c % 10) * 0.02, lng = -46.7 + (c / 10) * 0.02;
    for (int v = 0; v < kVertices; ++v) {
      const double a = v * 6.283185307179586 / kVertices;
      f.Pontos.push_back({lat + 0.008 * std::sin(a), lng + 0.008 * std::cos(a)});
    }
    m.Cercas.push_back(std::move(f));
  }
  for (int r = 0; r < kRotas; ++r) {
    cliente::TFormaPlano f;
    f.Id = r + 1;
    f.Descricao = fmt::format("ROTA {}", r);
    f.Largura = 50 + (r % 10) * 50;
    for (int k = 0; k < kPontosRota; ++k) f.Pontos.push_back({-23.6 + r * 0.002, -46.7 + k * 0.004});
    m.Rotas.push_back(std::move(f));
  }
}

long long Micro(double g) { return std::llround(g * 1000000.0); }

// The same rows, appended one after another into tables without masters.
struct Simples {
  Tabela postos, cercas, verticesCercas, rotas, verticesRotas;
  long long chave = 0;
  void Criar() {
    postos.CriarLocal(CamposPostos());
    cercas.CriarLocal(CamposCercas());
    verticesCercas.CriarLocal(CamposVertices("CODIGOCERCA"));
    rotas.CriarLocal(CamposRotas());
    verticesRotas.CriarLocal(CamposVertices("CODIGOPLANOROTA"));
  }
  void Gravar(const cliente::TPlanoViagemMapa& m) {
    for (const auto& p : m.Postos) {
      postos.Acrescentar();
      postos.DefinirValor("CODIGO", Valor(--chave));
      postos.DefinirValor("CODIGOPLANOVIAGEM", Valor(1));
      postos.DefinirValor("APAGADO", Valor("F"));
      postos.DefinirValor("LONGITUDE", Valor(Micro(p.Longitude)));
      postos.DefinirValor("LATITUDE", Valor(Micro(p.Latitude)));
      postos.DefinirValor("DESCRICAO", Valor(p.Descricao));
      postos.DefinirValor("RAIO", Valor(p.Raio));
      postos.DefinirValor("CORFONTE", Valor(p.CorFonte));
      postos.DefinirValor("CORPONTO", Valor(p.CorPonto));
      postos.DefinirValor("PONTOPARADA", Valor("F"));
      postos.DefinirValor("CHECKPOINT", Valor("F"));
      postos.DefinirValor("NOTIFICACAO_ENTRADASAIDA", Valor("F"));
      postos.DefinirValor("OBSERVACAO", Valor(p.Observacao));
      postos.DefinirValor("TIPO", Valor("P"));
      postos.DefinirValor("CODIGOTIPO", Valor());
      postos.DefinirValor("CODIGOSCRIPTENTRADA", Valor());
      postos.DefinirValor("CODIGOSCRIPTSAIDA", Valor());
      postos.Gravar();
    }
    const auto formas = [&](const std::vector<cliente::TFormaPlano>& lista, Tabela& t, Tabela& v, const char* mestre,
                            const char* ligacao, bool rota) {
      for (const auto& f : lista) {
        const long long codigo = --chave;
        t.Acrescentar();
        t.DefinirValor("CODIGO", Valor(codigo));
        t.DefinirValor(mestre, Valor(1));
        t.DefinirValor("DESCRICAO", Valor(f.Descricao));
        t.DefinirValor("COR", Valor(std::to_string(f.Cor)));
        if (rota) {
          t.DefinirValor("CORFONTE", Valor(f.CorFonte));
          t.DefinirValor("CORBORDA", Valor(f.CorBorda));
          t.DefinirValor("LARGURA", Valor(f.Largura));
        } else {
          t.DefinirValor("COR_FONTE", Valor(std::to_string(f.CorFonte)));
        }
        t.DefinirValor("CODIGOSCRIPTENTRADA", Valor());
        t.DefinirValor("CODIGOSCRIPTSAIDA", Valor());
        t.Gravar();
        for (const auto& p : f.Pontos) {
          v.Acrescentar();
          v.DefinirValor("CODIGO", Valor(--chave));
          v.DefinirValor(ligacao, Valor(codigo));
          v.DefinirValor("X", Valor(Micro(p[1])));
          v.DefinirValor("Y", Valor(Micro(p[0])));
          v.Gravar();
        }
      }
    };
    formas(m.Cercas, cercas, verticesCercas, "CODIGOPLANOVIAGEM", "CODIGOCERCA", false);
    formas(m.Rotas, rotas, verticesRotas, "CODIGOPLANO", "CODIGOPLANOROTA", true);
  }
};

void CriarTabelasEditor(cliente::TfrmPlanoViagemEdita& e) {
  e.qryPlanos->CriarLocal({C("CODIGO")});
  e.qryPlanos->Acrescentar();
  e.qryPlanos->DefinirValor("CODIGO", Valor(1));
  e.qryPlanos->Gravar();
  e.qryPontosVirtuais->CriarLocal(CamposPostos());
  e.qryPlanosProgramacaoHorario->CriarLocal({C("CODIGO"), C("CODIGOPLANOSPONTOS")});
  e.qryPlanosTurnos->CriarLocal({C("CODIGO"), C("CODIGOPONTOVIRTUAL")});
  e.qryPlanosCercas->CriarLocal(CamposCercas());
  e.qryPlanosCercasPontos->CriarLocal(CamposVertices("CODIGOCERCA"));
  e.qryRotas->CriarLocal(CamposRotas());
  e.qryRotasPontos->CriarLocal(CamposVertices("CODIGOPLANOROTA"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (argc > 2 && std::atoi(argv[2]) > 1)
    for (int* n : {&kPostos, &kCercas, &kRotas}) *n = std::max(1, *n / std::atoi(argv[2]));
  QApplication app(argc, argv);
  char modelo[] = "/tmp/bench_plano_mapa_salvar.XXXXXX";
  const char* pasta = mkdtemp(modelo);
  if (!pasta) return 1;
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = std::filesystem::path(pasta) / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  int resultado = 0;
  {
    cliente::TdmPrincipal dm(o);
    cliente::TfrmPlanoViagemEdita editor(nullptr, 0, {1, 1}, 1);
    // The editor's own load from the server is dropped: its tables are made here.
    QCoreApplication::removePostedEvents(&editor, cliente::kEventoCarregarDados);
    editor.qryPlanos->AoNovoRegistro = nullptr;  // the new-plan defaults need the whole plan row
    cliente::TPlanoViagemMapa* mapa = cliente::InstalarMapaPlano(editor, dm);
    Simples simples;
    std::vector<double> salvarMs, simplesMs;
    size_t linhas = 0, linhasSimples = 0;
    for (int r = 0; r < runs; ++r) {
      CriarTabelasEditor(editor);
      Encher(*mapa);
      long long t0 = bench::AgoraNs();
      mapa->SalvarPostos();
      mapa->SalvarCercas();
      mapa->SalvarRotas();
      salvarMs.push_back((bench::AgoraNs() - t0) / 1e6);
      // Every vertex row kept under its own master (the detail shows the current master's rows).
      linhas = editor.qryPontosVirtuais->ParaPacote().Linhas.size() +
               editor.qryPlanosCercas->ParaPacote().Linhas.size() + editor.qryRotas->ParaPacote().Linhas.size();
      for (auto [mestre, detalhe] : {std::pair{editor.qryPlanosCercas, editor.qryPlanosCercasPontos},
                                     std::pair{editor.qryRotas, editor.qryRotasPontos}})
        for (mestre->Primeiro(); !mestre->Eof(); mestre->Proximo())
          for (detalhe->Primeiro(); !detalhe->Eof(); detalhe->Proximo()) ++linhas;

      simples.Criar();
      t0 = bench::AgoraNs();
      simples.Gravar(*mapa);
      simplesMs.push_back((bench::AgoraNs() - t0) / 1e6);
      linhasSimples = simples.postos.ParaPacote().Linhas.size() + simples.cercas.ParaPacote().Linhas.size() +
                      simples.rotas.ParaPacote().Linhas.size() + simples.verticesCercas.ParaPacote().Linhas.size() +
                      simples.verticesRotas.ParaPacote().Linhas.size();
    }
    const double ms = bench::Mediana(salvarMs), mp = bench::Mediana(simplesMs);
    fmt::print("bench_plano_mapa_salvar: {} posts, {} fences x {} vertices, {} routes x {} points, {} runs\n", kPostos,
               kCercas, kVertices, kRotas, kPontosRota, runs);
    fmt::print("  the map's save into the editor's tables: median {:.1f} ms ({} rows)\n", ms, linhas);
    fmt::print("  plain appends of the same rows: median {:.1f} ms ({} rows)\n", mp, linhasSimples);
    fmt::print("  ratio {:.2f}x (goal <= 1.5x)\n", ms / mp);
    if (linhas != linhasSimples) {
      fmt::print(stderr, "the save wrote {} rows, the plain appends {}\n", linhas, linhasSimples);
      resultado = 1;
    }
  }
  std::filesystem::remove_all(pasta);
  return resultado;
}
