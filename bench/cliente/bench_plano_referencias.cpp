// "Inserir Referências" on the travel-plan editor's map with 2,000 chosen references (a quarter of
// them with a time programming): the step after the picker's OK, from the picker's tables to the
// page's answer once every new post is drawn (the posts made from the rows, their programming read,
// each sent to the page, the trees and combos made again), beside creating the same posts straight
// into the map's collection from values held in vectors and the page's own function called with
// the same JSON as ready text, in the same run. No server: the picker's two tables read from a
// source in this file; the editor's loading fails with no server and its box is answered.
//
//   bench_plano_referencias [runs=7] [references=2000]
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/cliente/bench_plano_editor.h"
#include "bench/comum/medidas.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#include "cliente/planejamento/planos/unReferenciasSelecionar.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/fonte.h"

namespace {

using tabelas::DefCampo;
using tabelas::TipoCampo;
using tabelas::Valor;

int kReferencias = 2000;

DefCampo C(const char* nome, TipoCampo t = TipoCampo::Inteiro) {
  DefCampo d;
  d.Nome = nome;
  d.Tipo = t;
  if (t == TipoCampo::Texto) d.Tamanho = 64;
  return d;
}

struct TReferencia {
  long long codigo, latitude, longitude, raio;
  std::string descricao;
  bool programada;
};

// The operation's references and their time programming, as the server's tables answer them.
class TFonteReferencias : public tabelas::FonteDados {
public:
  explicit TFonteReferencias(const std::vector<TReferencia>& refs) : refs_(refs) {}
  std::vector<tabelas::Pacote> Abrir(const tabelas::PedidoAbertura& pedido) override {
    tabelas::Pacote p;
    p.Nome = pedido.Tabela;
    if (pedido.Tabela == "SelecionarReferencia.Referencias") {
      p.Campos = {C("CODIGO"),
                  C("DESCRICAO", TipoCampo::Texto),
                  C("PONTO_PARADA", TipoCampo::Texto),
                  C("CHECKPOINT", TipoCampo::Texto),
                  C("NOTIFICACAO_ENTRADASAIDA", TipoCampo::Texto),
                  C("LONGITUDE"),
                  C("LATITUDE"),
                  C("RAIO"),
                  C("CORFONTE"),
                  C("CORPONTO"),
                  C("OBSERVACAO", TipoCampo::Texto)};
      for (const auto& r : refs_)
        p.Linhas.push_back({Valor(r.codigo), Valor(r.descricao), Valor("T"), Valor("F"), Valor("T"), Valor(r.longitude),
                            Valor(r.latitude), Valor(r.raio), Valor(), Valor(), Valor()});
      return {std::move(p)};
    }
    if (pedido.Tabela != "SelecionarReferencia.ProgramacaoHorario") {
      // The picker's other lists (types, areas, routes, customers): none here.
      p.Campos = {C("CODIGO"), C("DESCRICAO", TipoCampo::Texto)};
      return {std::move(p)};
    }
    p.Campos = {C("CODIGO"),
                C("DATAHORA_CHEGADA", TipoCampo::Decimal),
                C("PERMANENCIA", TipoCampo::Decimal),
                C("TOLERANCIA", TipoCampo::Decimal),
                C("DOMINGO", TipoCampo::Texto),
                C("SEGUNDA", TipoCampo::Texto),
                C("TERCA", TipoCampo::Texto),
                C("QUARTA", TipoCampo::Texto),
                C("QUINTA", TipoCampo::Texto),
                C("SEXTA", TipoCampo::Texto),
                C("SABADO", TipoCampo::Texto)};
    long long codigo = 0;
    for (const auto& par : pedido.Parametros)
      if (par.Nome == "CODIGOREFERENCIAS") codigo = par.Conteudo.ComoInteiro();
    if (codigo > 0 && codigo <= static_cast<long long>(refs_.size()) && refs_[codigo - 1].programada)
      p.Linhas.push_back({Valor(codigo), Valor(0.5), Valor(0.01), Valor(0.005), Valor("F"), Valor("T"), Valor("F"),
                          Valor("T"), Valor("F"), Valor("T"), Valor("F")});
    return {std::move(p)};
  }
  std::vector<tabelas::RespostaTabela> Aplicar(const std::vector<tabelas::Delta>&) override {
    throw Exception("read only");
  }

private:
  const std::vector<TReferencia>& refs_;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  if (argc > 2 && std::atoi(argv[2]) > 0) kReferencias = std::atoi(argv[2]);
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  bench_plano::TEditorSemServidor plano("bench_plano_referencias");
  cliente::TfrmPlanoViagemEdita& editor = plano.editor;
  cliente::TPlanoViagemMapa* mapa = plano.mapa;
  if (!plano.Pronto()) {
    fmt::print(stderr, "the page never came up\n");
    return 1;
  }
  cliente::web::PaginaMapa& pagina = *mapa->wbMapa;

  std::vector<TReferencia> refs;
  for (int i = 1; i <= kReferencias; ++i)
    refs.push_back({i, -23600000 + (i % 50) * 4000, -46700000 + (i / 50) * 4000, 25 + (i % 8) * 25,
                    fmt::format("REFERENCIA {}", i), i % 4 == 0});
  auto fonte = std::make_shared<TFonteReferencias>(refs);
  // The picker's tables take the session's source as it is made: this file's, for it alone.
  auto& servicos = cliente::ServicosListas();
  const auto obterFonte = servicos.ObterFonte;
  const auto fonteSessao = servicos.Fonte;
  servicos.ObterFonte = nullptr;
  servicos.Fonte = fonte;
  cliente::TfrmReferenciasSelecionar picker(&editor);
  servicos.ObterFonte = obterFonte;
  servicos.Fonte = fonteSessao;
  picker.SelecaoUnica = false;
  for (const auto& r : refs) picker.ReferenciasSelecionadas.push_back(r.codigo);

  // The same posts as ready JSON, one page call each, made once.
  std::vector<QString> prontos;
  for (const auto& r : refs)
    prontos.push_back(
        QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{"id", static_cast<double>(-r.codigo)},
                                                               {"descricao", QString::fromStdString(r.descricao)},
                                                               {"lat", r.latitude / 1e6},
                                                               {"lng", r.longitude / 1e6},
                                                               {"raio", static_cast<double>(r.raio)},
                                                               {"corPonto", "#ffff00"},
                                                               {"corFonte", "#0000ff"}}})
                              .toJson(QJsonDocument::Compact)));

  const auto limpar = [&] {
    mapa->Postos.clear();
    mapa->Programacoes.clear();
    const int antes = mapa->Desenhos();
    mapa->AtivarBrowser("google");
    bench_paginas::Esperar([&] { return mapa->Desenhos() > antes; });
  };
  // Page calls run in order: once this one answers, every post sent before it is drawn.
  const auto desenhado = [&] { bench_paginas::Resultado(pagina.Chamar("removerPosto", "[0]")); };
  const auto postosNaPagina = [&] {
    const QString c = bench_paginas::Resultado(pagina.Chamar("camadasPlano", "[]"));
    return QJsonDocument::fromJson(c.toUtf8()).object().value("postos").toArray().size();
  };

  std::vector<double> inserirMs, simplesMs;
  for (int r = 0; r < runs; ++r) {
    limpar();
    long long t0 = bench::AgoraNs();
    mapa->InserirPostosSelecionados(picker, false);
    desenhado();
    long long t1 = bench::AgoraNs();
    inserirMs.push_back((t1 - t0) / 1e6);
    if (static_cast<int>(mapa->Postos.size()) != kReferencias || postosNaPagina() != kReferencias ||
        static_cast<int>(mapa->Programacoes.size()) != kReferencias / 4) {
      fmt::print(stderr, "the insert made {} posts ({} programmed), not {}\n", mapa->Postos.size(),
                 mapa->Programacoes.size(), kReferencias);
      return 1;
    }

    limpar();
    t0 = bench::AgoraNs();
    for (size_t i = 0; i < refs.size(); ++i) {
      cliente::TPostoMapa p;
      p.Codigo = -refs[i].codigo;
      p.Descricao = refs[i].descricao;
      p.Latitude = refs[i].latitude / 1e6;
      p.Longitude = refs[i].longitude / 1e6;
      p.Raio = static_cast<int>(refs[i].raio);
      p.Tipo = "R";
      p.CodigoTipo = refs[i].codigo;
      mapa->Postos.push_back(std::move(p));
      pagina.Chamar("addPosto", prontos[i]);
    }
    desenhado();
    t1 = bench::AgoraNs();
    simplesMs.push_back((t1 - t0) / 1e6);
    if (postosNaPagina() != kReferencias) {
      fmt::print(stderr, "the page alone drew {} posts\n", postosNaPagina());
      return 1;
    }
  }
  const double mi = bench::Mediana(inserirMs), ms = bench::Mediana(simplesMs);
  fmt::print("bench_plano_referencias: {} references ({} with a time programming), {} runs\n", kReferencias,
             kReferencias / 4, runs);
  fmt::print("  inserted as posts, to the drawn map: median {:.1f} ms\n", mi);
  fmt::print("  the same posts into the collection and the page alone: median {:.1f} ms\n", ms);
  fmt::print("  ratio {:.2f}x (goal <= 1.5x)\n", mi / ms);
  return 0;
}
