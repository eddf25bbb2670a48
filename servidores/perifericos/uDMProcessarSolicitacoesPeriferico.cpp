/*
 * Sends requests to the store and blocks the calling thread until the answer is delivered.
 * IdentificarVeiculo and ExecutarQrys register the request, send it through uFuncoesDBD_Macro and
 * stay in Aguardar, while ReceberResposta files the answer and wakes them. fTravaRespostas guards
 * the filed answers, fTravaAviso only the wake-up flag. The query list has to be filled before
 * ExecutarQrys sends it, and the tables are then read from it by name.
 */
#include "servidores/perifericos/uDMProcessarSolicitacoesPeriferico.h"

#include <thread>

#include "plataforma/base/texto.h"
#include "servidores/perifericos/uFuncoesDBD_Macro.h"

using namespace DBDispositivos_Intf;

// --- TListaClientDataSets ----------------------------------------------------------------------
void TListaClientDataSets::AdicionarQuery(const std::string& nome, const std::string& sql,
                                          const std::vector<contrato::Variant>& valores,
                                          const std::vector<std::string>& nomes) {
  auto& q = fLista.Add();
  q.NomeTabela = plataforma::MaiusculasPt(nome);
  q.SQL = sql;
  // A name without a matching value gets an empty Variant and surplus values are dropped: two
  // names with one value bind it to the first name and an empty Variant to the second.
  for (size_t i = 0; i < nomes.size(); ++i) {
    q.GetListaNomeParametros().Add(nomes[i]);
    q.GetListaValorParametros().Add(i < valores.size() ? valores[i] : contrato::Variant());
  }
  // Slot i belongs to query i, so both lists must grow together; a new query also makes the whole
  // set count as not loaded.
  fDataSets.emplace_back();
  fCarregado = false;
}

const TPacoteDados* TListaClientDataSets::DataSet(const std::string& nome) const {
  const std::string n = plataforma::MaiusculasPt(nome);
  for (int32_t i = 0; i < fLista.GetCount(); ++i)
    if (fLista[i]->NomeTabela == n)
      return static_cast<size_t>(i) < fDataSets.size() && fDataSets[i] ? &*fDataSets[i] : nullptr;
  return nullptr;
}

void TListaClientDataSets::CarregarResultados(const ListaResultadoQuery& resultados) {
  for (int32_t r = 0; r < resultados.GetCount(); ++r) {
    const auto* res = resultados[r];
    if (!res) continue;
    const std::string n = plataforma::MaiusculasPt(res->NomeQuery);
    // Only the first query with that name takes the table, just as DataSet looks at the first
    // match.
    for (int32_t i = 0; i < fLista.GetCount(); ++i)
      if (fLista[i]->NomeTabela == n && static_cast<size_t>(i) < fDataSets.size()) {
        fDataSets[i] = TPacoteDados::DeXML(res->XML);
        break;
      }
  }
  // One batch marks the set as loaded even when it filled only some slots; DataSet then gives null
  // for the others and Pendentes lists them.
  fCarregado = true;
}

std::unique_ptr<ListaParametrosQuery> TListaClientDataSets::Pendentes() const {
  auto r = std::make_unique<ListaParametrosQuery>();
  for (int32_t i = 0; i < fLista.GetCount(); ++i)
    if (static_cast<size_t>(i) >= fDataSets.size() || !fDataSets[i]) r->Add().Assign(*fLista[i]);
  return r;
}

void TListaClientDataSets::Limpar() {
  fDataSets.clear();
  fLista.Clear();
  fCarregado = false;
}

// --- TDMProcessarSolicitacoesPeriferico ---------------------------------------------------------
TDMProcessarSolicitacoesPeriferico::TDMProcessarSolicitacoesPeriferico(TOperacoesRegistro registro,
                                                                       TCanalComunicacao& canal,
                                                                       std::chrono::milliseconds espera,
                                                                       std::function<bool()> parar)
    : TdmProcessarSolicitacoes(std::move(registro), espera), fCanal(canal), fParar(std::move(parar)) {}

bool TDMProcessarSolicitacoesPeriferico::Aguardar(const std::function<bool()>& pronto) {
  while (true) {
    if (pronto()) return true;
    if (TempoEsgotado() || (fParar && fParar())) {
      // The registration is dropped first and the condition tested once more, so an answer that
      // arrived just before the deadline still counts.
      DesassociarResposta();
      return pronto();
    }
    // Woken by the answer; the 100 ms steps only look at the deadline and the stop.
    std::unique_lock g(fTravaAviso);
    // fAvisado is set under fTravaAviso, so an answer that lands between pronto() and this wait
    // ends it at once; exchange clears the flag for the next round.
    fAvisoResposta.wait_for(g, kIntervaloConsulta, [this] { return fAvisado.exchange(false); });
  }
}

void TDMProcessarSolicitacoesPeriferico::IdentificarVeiculo(const std::string& numeroSerie) {
  AssociarResposta();
  {
    std::lock_guard g(fTravaRespostas);
    // ReceberResposta keeps the first vehicle it gets, so an old one must go before the request is
    // sent, or the wait would end at once with it.
    fMacrosVeiculo.reset();
  }
  uFuncoesDBD_Macro::BuscaVeiculoMacro(fCanal, GUID(), numeroSerie);
  if (!Aguardar([this] {
        std::lock_guard g(fTravaRespostas);
        return fMacrosVeiculo != nullptr;
      }))
    GerarExcecaoTimeoutResposta("TDMTunelMQ.IdentificarVeiculo");
}

void TDMProcessarSolicitacoesPeriferico::ExecutarQrys(const std::string& erro, bool todas) {
  // Consultas() takes fTravaRespostas itself and std::mutex is not recursive, so it has to be
  // called before the lock below.
  auto& c = Consultas();
  AssociarResposta();
  {
    std::lock_guard g(fTravaRespostas);
    if (todas) {
      ListaParametrosQuery l;
      l.Assign(c.ListaQuery());
      uFuncoesDBD_Macro::GerarQrysEnvioMacros(fCanal, GUID(), l);
    } else {
      uFuncoesDBD_Macro::GerarQrysEnvioMacros(fCanal, GUID(), *c.Pendentes());
    }
  }
  if (!Aguardar([this] {
        std::lock_guard g(fTravaRespostas);
        return fConsultas && fConsultas->Carregado();
      }))
    GerarExcecaoTimeoutResposta(erro);
}

void TDMProcessarSolicitacoesPeriferico::PrepararConsultas() {
  std::lock_guard g(fTravaRespostas);
  if (!fConsultas)
    fConsultas = std::make_unique<TListaClientDataSets>();
  else
    fConsultas->Limpar();
}

TListaClientDataSets& TDMProcessarSolicitacoesPeriferico::Consultas() {
  std::lock_guard g(fTravaRespostas);
  if (!fConsultas) fConsultas = std::make_unique<TListaClientDataSets>();
  return *fConsultas;
}

std::unique_ptr<TMacros_Veiculo> TDMProcessarSolicitacoesPeriferico::MacrosVeiculo() const {
  std::lock_guard g(fTravaRespostas);
  if (!fMacrosVeiculo) return nullptr;
  auto r = std::make_unique<TMacros_Veiculo>();
  r->Assign(*fMacrosVeiculo);
  return r;
}

void TDMProcessarSolicitacoesPeriferico::ReceberResposta(const contrato::TROComplexType* resposta) {
  if (!resposta) return;
  // avisar is declared before the lock below and so destroyed after it: the waiter is woken once
  // fTravaRespostas is free, and also when a branch throws.
  struct Avisar {
    TDMProcessarSolicitacoesPeriferico& s;
    ~Avisar() {
      {
        std::lock_guard g(s.fTravaAviso);
        s.fAvisado = true;
      }
      s.fAvisoResposta.notify_all();
    }
  } avisar{*this};
  std::lock_guard g(fTravaRespostas);
  if (auto* r = dynamic_cast<const TRetornoConsulta*>(resposta)) {
    if (!fRetornoConsulta) {
      fRetornoConsulta = std::make_unique<TRetornoConsulta>();
      fRetornoConsulta->Assign(*r);
    }
  } else if (auto* d = dynamic_cast<const TDadosVeiculoQuorel*>(resposta)) {
    if (!fDadosVeiculo) {
      fDadosVeiculo = std::make_unique<TDadosVeiculoQuorel>();
      fDadosVeiculo->Assign(*d);
    }
  } else if (auto* v = dynamic_cast<const TMacros_Veiculo*>(resposta)) {
    if (!fMacrosVeiculo) {
      fMacrosVeiculo = std::make_unique<TMacros_Veiculo>();
      fMacrosVeiculo->Assign(*v);
    }
  } else if (auto* l = dynamic_cast<const ListaResultadoQuery*>(resposta)) {
    if (!fConsultas) fConsultas = std::make_unique<TListaClientDataSets>();
    fConsultas->CarregarResultados(*l);
  } else if (auto* p = dynamic_cast<const ParametroRetorno*>(resposta)) {
    if (plataforma::IgualSemCaixa(p->Nome, "getUltimoPacoteMob")) {
      double n = 0;
      // The fraction is cut, so 12.7 is stored as 12; a value that is not a number leaves the old
      // one in place.
      if (p->Valor.ComoNumero(n)) fUltimoPacoteMobile = static_cast<int32_t>(n);
    }
  }
}
