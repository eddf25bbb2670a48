// One tick of the travel-plan sending monitor (Qt offscreen, no server): 1,000 waiting status
// changes applied to a list of 1,000 commands (one each, the status texts recalculated, the grid's
// model reloaded), beside locating and posting the same rows of a plain table with the same fields
// in a loop, in the same run.
//
//   bench_monitor_envio_plano [runs=7] [rows=1000]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/planejamento/planos/unMonitorEnvioPlanoViagem.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

std::vector<DefCampo> Campos() {
  std::vector<DefCampo> r;
  for (const auto& [nome, tipo] :
       std::vector<std::pair<const char*, TipoCampo>>{{"CODIGO", TipoCampo::Inteiro},
                                                      {"DESCRICAO", TipoCampo::Texto},
                                                      {"MENSAGEM", TipoCampo::Texto},
                                                      {"STATUS", TipoCampo::Texto},
                                                      {"RESULTADO", TipoCampo::Texto},
                                                      {"DATAHORA_PEDIDO", TipoCampo::DataHora},
                                                      {"DATAHORA_INICIO", TipoCampo::DataHora},
                                                      {"DATAHORA_TERMINO", TipoCampo::DataHora}}) {
    DefCampo d;
    d.Nome = nome;
    d.Tipo = tipo;
    if (tipo == TipoCampo::Texto) d.Tamanho = 100;
    r.push_back(d);
  }
  return r;
}

void Preencher(Tabela& t, int linhas) {
  for (int i = 1; i <= linhas; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(i)));
    t.DefinirValor("DESCRICAO", Valor(fmt::format("EPV {}", i)));
    t.DefinirValor("MENSAGEM", Valor(""));
    t.DefinirValor("STATUS", Valor("P"));
    t.DefinirValor("RESULTADO", Valor("E"));
    t.DefinirValor("DATAHORA_PEDIDO", Valor(46000.5));
    t.Gravar();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const int linhas = argc > 2 ? std::atoi(argv[2]) : 1000;

  cliente::TfrmComandosEnvioPlanoViagem m(nullptr, 1, 1, 46000.0);
  m.qryComandosPendentes->CriarLocal(Campos());
  Preencher(*m.qryComandosPendentes, linhas);
  m.AdicionarPendencia(nullptr);  // the grid's model on the filled list
  Tabela simples("Simples");
  simples.DefinirRegistrarAlteracoes(false);
  simples.CriarLocal(Campos());
  Preencher(simples, linhas);

  // Each run moves every row on, so no run finds its values already set; the codes arrive in the
  // reverse order of the list.
  const std::vector<std::pair<sdb::StatusPendencia, sdb::ResultadoPendencia>> passos{
      {sdb::StatusPendencia_spCarregado, sdb::ResultadoPendencia_rpDesconectado},
      {sdb::StatusPendencia_spExecutando, sdb::ResultadoPendencia_rpFalha},
      {sdb::StatusPendencia_spPendente, sdb::ResultadoPendencia_rpCancelada}};
  const char* status[] = {"C", "E", "P"};
  const char* resultado[] = {"D", "F", "C"};
  std::vector<double> tempos, base;
  size_t aplicadas = 0;
  for (int run = 0; run < runs; ++run) {
    const auto& passo = passos[run % passos.size()];
    for (int i = linhas; i >= 1; --i) {
      sdb::TNovaPendencia p;
      p.Codigo = i;
      p.Status = passo.first;
      p.Resultado = passo.second;
      m.AdicionarPendencia(&p);
    }
    long long t0 = bench::AgoraNs();
    m.AtualizarPendencias();
    tempos.push_back((bench::AgoraNs() - t0) / 1e6);
    aplicadas = static_cast<size_t>(linhas) - m.PendenciasRecebidas.size();

    t0 = bench::AgoraNs();
    for (int i = linhas; i >= 1; --i) {
      if (!simples.Localizar("CODIGO", {Valor(static_cast<long long>(i))})) continue;
      simples.Editar();
      simples.DefinirValor("STATUS", Valor(status[run % 3]));
      simples.DefinirValor("RESULTADO", Valor(resultado[run % 3]));
      simples.Gravar();
    }
    base.push_back((bench::AgoraNs() - t0) / 1e6);
  }
  const double a = bench::Mediana(tempos), b = bench::Mediana(base);
  fmt::print("rows {}, pendencies applied per tick {} (last run)\n", linhas, aplicadas);
  fmt::print(
      "monitor tick: median {:.2f} ms over {} runs; plain locate-and-post loop {:.2f} ms; ratio {:.2f}x (goal <= 1.5x)\n",
      a, runs, b, b > 0 ? a / b : 0);
  return aplicadas == static_cast<size_t>(linhas) ? 0 : 1;
}
