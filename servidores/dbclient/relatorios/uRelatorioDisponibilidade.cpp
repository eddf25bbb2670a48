// Fleet availability: per operation or control group of the caller's company, how many vehicles
// it has and how many worked (engine time over a threshold) in a period, with live progress.
#include "servidores/dbclient/relatorios/uRelatorioDisponibilidade.h"

#include <map>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

namespace {

std::mutex& MutexEtapa() {
  static std::mutex m;
  return m;
}
TEtapaDisponibilidade& EtapaDisponibilidade() {
  static TEtapaDisponibilidade e;
  return e;
}
// Called outside the lock: the step may wait as long as it likes.
void Etapa(int32_t item, int32_t total) {
  TEtapaDisponibilidade e;
  {
    std::lock_guard g(MutexEtapa());
    e = EtapaDisponibilidade();
  }
  if (e) e(item, total);
}

}  // namespace

void DefinirEtapaDisponibilidade(TEtapaDisponibilidade etapa) {
  std::lock_guard g(MutexEtapa());
  EtapaDisponibilidade() = std::move(etapa);
}

TProgressoRelatorios& ProgressoRelatorios(int64_t empresa) {
  static std::mutex m;
  static std::map<int64_t, std::unique_ptr<TProgressoRelatorios>> porEmpresa;
  std::lock_guard g(m);
  auto& p = porEmpresa[empresa];
  if (!p) p = std::make_unique<TProgressoRelatorios>();
  return *p;
}

std::unique_ptr<sdb::ListaRelDisponibilidade> TServidorRelatorio::MontarRelatorioDisponibilidade(
    const sdb::ListadeOperacoesSel* ListagemdeOperacoes, TDateTime DtHrIni, TDateTime DtHrFim, int32_t Tempo_Trabalhado,
    const std::string& TipoRel, int32_t) {
  const int32_t n = ListagemdeOperacoes ? ListagemdeOperacoes->GetCount() : 0;
  const bool porOperacao = TipoRel == "O";
  auto r = std::make_unique<sdb::ListaRelDisponibilidade>();
  Operacao(
      [&] {
        auto& progresso = ProgressoRelatorios(Empresa());
        progresso.TotalProgressoDisponibilidade = n;
        auto total = Dataset(porOperacao ? "RelatorioDisponibilidade.OperacoesQtdeVeiculos"
                                         : "RelatorioDisponibilidade.GrupodeControleQtdeVeiculos");
        auto veiculos = Dataset(porOperacao ? "RelatorioDisponibilidade.VeiculosPorOperacao"
                                            : "RelatorioDisponibilidade.VeiculosPorGrupodeControle");
        auto rodou = Dataset("RelatorioDisponibilidade.VeiculoQueRodouPorOperacao");
        for (int32_t i = 0; i < n; ++i) {
          const auto* item = ListagemdeOperacoes->GetItems(i);
          if (!item) continue;
          progresso.DefinirOperacaoDisponibilidade(item->Descricao);
          progresso.ProgressoDisponibilidade = i;
          Etapa(i, n);
          auto& linha = r->Add();
          linha.CodigoOperacao = item->Codigo;
          linha.Operacao = item->Descricao;
          if (porOperacao) {
            total.Param("CODIGOOPERACAO", item->Codigo);
            total.Abrir();
            while (total.Proximo()) linha.QtdeTotVeiculos = total.Campo("QUANTIDADE_VEICULOS").AsInteger();
          } else {
            total.Abrir();
            while (total.Proximo())
              if (total.Campo("CODIGO").AsInteger() == item->Codigo)
                linha.QtdeTotVeiculos = total.Campo("QTDE").AsInteger();
          }
          std::vector<std::pair<int32_t, int32_t>> pares;
          veiculos.Param(porOperacao ? "CODIGOOPERACAO" : "CODIGOGRUPODECONTROLE", item->Codigo);
          veiculos.Abrir();
          while (veiculos.Proximo())
            pares.emplace_back(veiculos.Campo("CODIGO_VEICULO").AsInteger(),
                               veiculos.Campo("CODIGO_DISPOSITIVO").AsInteger());
          // A vehicle worked when any of its units did: it counts once, however many units it has.
          std::set<int32_t> trabalharam;
          for (const auto& [veiculo, dispositivo] : pares) {
            if (trabalharam.count(veiculo)) continue;
            rodou.Param("TEMPO_TRABALHADO", Tempo_Trabalhado)
                .Param("DATA_INI", DtHrIni)
                .Param("DATA_FIM", DtHrFim)
                .Param("CODIGO_DISPOSITIVOS", dispositivo)
                .Param("CODIGO_VEICULO", veiculo);
            rodou.Abrir();
            bool passou = false;
            while (rodou.Proximo()) passou = passou || rodou.Campo("TEMPO_TOTAL").AsInt64() > 0;
            if (passou) trabalharam.insert(veiculo);
          }
          linha.QtdeVeiculosTrabalharam = static_cast<int32_t>(trabalharam.size());
          linha.Percentual =
              linha.QtdeTotVeiculos >= 1 ? 100.0 * linha.QtdeVeiculosTrabalharam / linha.QtdeTotVeiculos : 0;
          progresso.ProgressoDisponibilidade = i + 1;
        }
      },
      nullptr, "TServidorRelatorio.MontarRelatorioDisponibilidade");
  return r;
}

}  // namespace dbclient
