#include "cliente/roteirizacao/uRoteirizadorCalculo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "plataforma/base/excecoes.h"

namespace cliente::roteirizacao::uRoteirizadorCalculo {

using unPathFinder::TPathFinder;
using unPathFinder::TPontoCentral;
using unPathFinder::TPontoCliente;

namespace {

const char* const kFalhaTrecho = "Houve uma falha na roteirização do trecho!";
const char* const kFalhaServico = "Houve uma falha na roteirização. Por favor tente novamente.";

double HoraDoDia(TDateTime t) { return t - std::floor(t); }

bool MesmoLugar(const sdb::TmplPonto& a, const sdb::TmplPonto& b) {
  return a.Latitude == b.Latitude && a.Longitude == b.Longitude;
}

// A whole number, the text entire, not negative.
std::optional<long long> Inteiro(std::string_view s) {
  long long v = 0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || erro != std::errc{} || fim != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

bool TipoDerivado(const std::string& tipoPonto) {
  return !tipoPonto.empty() && tipoPonto != "D" && std::string_view("DDNDE").find(tipoPonto) != std::string_view::npos;
}

TSelecao SelecionarParadas(const std::vector<TLinhaParada>& tabela) {
  TSelecao s;
  s.LinhasTabela = static_cast<int>(tabela.size());
  for (const TLinhaParada& l : tabela)
    if (!TipoDerivado(l.TipoPonto)) s.Linhas.push_back(l);
  // The bases are the first and last rows that stay: a derived point left at an end of the table
  // is deleted before the search and cannot be one.
  if (!s.Linhas.empty()) {
    s.ChaveInicio = s.Linhas.front().Codigo;
    s.ChaveFim = s.Linhas.back().Codigo;
  }
  return s;
}

std::vector<const TLinhaParada*> TSelecao::Disponiveis(const std::vector<int>& fixados) const {
  std::vector<const TLinhaParada*> r;
  for (const TLinhaParada& l : Linhas) {
    if (l.Codigo == ChaveInicio || l.Codigo == ChaveFim) continue;
    if (l.Posicao == 0 || l.Posicao == LinhasTabela - 1) continue;
    if (std::find(fixados.begin(), fixados.end(), l.Codigo) != fixados.end()) continue;
    r.push_back(&l);
  }
  // The lists show the stops by description.
  std::stable_sort(r.begin(), r.end(), [](const auto* a, const auto* b) { return a->Descricao < b->Descricao; });
  return r;
}

namespace {

void AdicionarPontoConsulta(sdb::ListaPontos& consulta, const TLinhaParada& l) {
  auto& p = consulta.Add();
  p.Chave = l.Codigo;
  p.Latitude = l.Latitude;
  p.Longitude = l.Longitude;
  if (l.CodigoCliente && *l.CodigoCliente != 0) {
    p.Codigo = *l.CodigoCliente;
    p.Tipo = sdb::TipoPontoRoterizacao_Cliente;
  } else if (l.CodigoReferencia && *l.CodigoReferencia != 0) {
    p.Codigo = *l.CodigoReferencia;
    p.Tipo = sdb::TipoPontoRoterizacao_Referencia;
  } else {
    p.Codigo = 0;
    p.Tipo = sdb::TipoPontoRoterizacao_Localidade;
  }
}

std::vector<int> ChavesFixas(std::vector<TFixo> fixos, const TSelecao& s, bool decrescente) {
  std::stable_sort(fixos.begin(), fixos.end(), [decrescente](const TFixo& a, const TFixo& b) {
    return decrescente ? a.Posicao > b.Posicao : a.Posicao < b.Posicao;
  });
  std::vector<int> r;
  for (const TFixo& f : fixos)
    if (f.Codigo != s.ChaveInicio && f.Codigo != s.ChaveFim) r.push_back(f.Codigo);
  return r;
}

}  // namespace

TBuscaMontada MontarBusca(const TSelecao& selecao, const std::vector<TFixo>& aposInicio,
                          const std::vector<TFixo>& antesDestino, const TConfiguracao& cfg,
                          std::shared_ptr<unPathFinder::TProgresso> progresso) {
  TBuscaMontada m;
  const TDateTime retorno = cfg.RetornoMaximo > cfg.Partida ? cfg.RetornoMaximo : cfg.RetornoMaximo + 1;
  auto linha = [&](int chave) -> const TLinhaParada& {
    for (const TLinhaParada& l : selecao.Linhas)
      if (l.Codigo == chave) return l;
    throw EConvertError(fmt::format("Parada {} não está na lista do itinerário", chave));
  };
  auto central = [&](int chave) {
    const TLinhaParada& l = linha(chave);
    AdicionarPontoConsulta(*m.Consulta, l);
    return std::make_unique<TPontoCentral>(l.Codigo, l.Latitude, l.Longitude, cfg.Partida, retorno, cfg.TempoTolerancia,
                                           cfg.TempoMaximoEspera, progresso, 0, 1, cfg.MaxFilhosPesquisados);
  };
  auto fim = central(selecao.ChaveFim);
  auto inicio = central(selecao.ChaveInicio);
  TPontoCentral* pi = inicio.get();
  TPontoCentral* pf = fim.get();
  m.Busca = std::make_unique<TPathFinder>(std::move(inicio), std::move(fim));
  m.Busca->IgnorarJanelas = cfg.IgnorarJanelas;
  m.Busca->FatorCorrecao = cfg.FatorCorrecao;
  // Position 1 of the end list is the stop visited last, right before the destination.
  const std::vector<int> finais = ChavesFixas(antesDestino, selecao, true);
  pi->AdicionarChavesFinais(finais);
  pf->AdicionarChavesFinais(finais);
  const TDateTime dia = std::floor(cfg.Partida);
  for (const TLinhaParada& l : selecao.Linhas) {
    if (l.Codigo == selecao.ChaveInicio || l.Codigo == selecao.ChaveFim) continue;
    const TDateTime inicioJanela = HoraDoDia(l.JanelaInicio) + dia;
    // A window that ends before it starts ends the next day (22:00-02:00).
    TDateTime fimJanela = HoraDoDia(l.JanelaTermino) + dia;
    if (HoraDoDia(l.JanelaInicio) > HoraDoDia(l.JanelaTermino)) fimJanela += 1;
    m.Busca->AdicionarPonto(std::make_unique<TPontoCliente>(l.Codigo, l.Latitude, l.Longitude, inicioJanela, fimJanela,
                                                            l.Permanencia, pi, pf, finais, cfg.MaxNosPesquisados));
    AdicionarPontoConsulta(*m.Consulta, l);
  }
  m.Busca->DefinirPosicoesIniciais(ChavesFixas(aposInicio, selecao, false));
  return m;
}

namespace {

sdb::TmplPontosDistancia* Procurar(const sdb::ListaPontosRoterizado& matriz, int chave, int vizinho,
                                   const sdb::TmplPontoRoterizado** linha = nullptr) {
  for (int32_t i = 0; i < matriz.GetCount(); ++i) {
    const sdb::TmplPontoRoterizado* l = matriz.GetItems(i);
    if (!l || l->Chave != chave || !l->ListaVizinhos) continue;
    for (int32_t j = 0; j < l->ListaVizinhos->GetCount(); ++j) {
      sdb::TmplPontosDistancia* v = l->ListaVizinhos->GetItems(j);
      if (v && v->Chave == vizinho) {
        if (linha) *linha = l;
        return v;
      }
    }
    return nullptr;
  }
  return nullptr;
}

template <class F>
void CadaPar(const sdb::ListaPontosRoterizado& matriz, F&& f) {
  for (int32_t i = 0; i < matriz.GetCount(); ++i) {
    const sdb::TmplPontoRoterizado* l = matriz.GetItems(i);
    if (!l || !l->ListaVizinhos) continue;
    for (int32_t j = 0; j < l->ListaVizinhos->GetCount(); ++j)
      if (sdb::TmplPontosDistancia* v = l->ListaVizinhos->GetItems(j)) f(TPar{l, v});
  }
}

std::string Letra(sdb::TipoPontoRoterizacao t) { return t == sdb::TipoPontoRoterizacao_Cliente ? "C" : "R"; }

}  // namespace

void AproveitarDistancias(sdb::ListaPontosRoterizado& matriz, const sdb::ListaPontosRoterizado& anterior) {
  if (anterior.GetCount() == 0) return;
  CadaPar(matriz, [&](TPar p) {
    if (p.Vizinho->Distancia > 0) return;
    if (const sdb::TmplPontosDistancia* v = Procurar(anterior, p.Linha->Chave, p.Vizinho->Chave)) {
      p.Vizinho->Distancia = v->Distancia;
      p.Vizinho->Tempo = v->Tempo;
    }
  });
}

void CopiarMatriz(const sdb::ListaPontosRoterizado& origem, sdb::ListaPontosRoterizado& destino) {
  destino.Assign(origem);
}

TFaseDistancias::TFaseDistancias(sdb::ListaPontosRoterizado& matriz, bool pagina) {
  CadaPar(matriz, [&](TPar p) {
    if (pagina) {
      if (p.Vizinho->Distancia > 0 && p.Vizinho->Tempo > 0) return;
      // The cache had the distance but not the time: its row goes, the page's answer replaces it.
      if (p.Vizinho->Distancia > 0 && p.Vizinho->Origem == sdb::TipoOrigemDistancia_BancoDados)
        if (std::optional<TParCache> c = ParaGravar(p)) Apagar.push_back(*c);
    } else if (p.Vizinho->Distancia > 0) {
      return;
    }
    fPendentes.push_back({p, false});
  });
}

bool TFaseDistancias::Completa() const {
  return std::all_of(fPendentes.begin(), fPendentes.end(), [](const TPendente& p) { return p.Completo; });
}

std::optional<TPar> TFaseDistancias::Proximo() const {
  for (const TPendente& p : fPendentes)
    if (!p.Completo) return p.Par;
  return std::nullopt;
}

TFaseDistancias::TPendente* TFaseDistancias::Localizar(int codigo, int proximoCodigo) {
  for (TPendente& p : fPendentes)
    if (p.Par.Linha->Chave == codigo && p.Par.Vizinho->Chave == proximoCodigo) return &p;
  return nullptr;
}

std::optional<TParCache> TFaseDistancias::ParaGravar(const TPar& par) const {
  // Localities have no code of their own: their pairs are never stored.
  if (par.Linha->Tipo == sdb::TipoPontoRoterizacao_Localidade ||
      par.Vizinho->Tipo == sdb::TipoPontoRoterizacao_Localidade)
    return std::nullopt;
  TParCache c;
  c.CodigoOrigem = par.Linha->Codigo;
  c.TipoOrigem = Letra(par.Linha->Tipo);
  c.CodigoDestino = par.Vizinho->Codigo;
  c.TipoDestino = Letra(par.Vizinho->Tipo);
  c.Distancia = par.Vizinho->Distancia;
  c.Tempo = par.Vizinho->Tempo;
  return c;
}

TResposta TFaseDistancias::ResponderPagina(int codigo, int proximoCodigo, const std::string& resposta) {
  TResposta r;
  const size_t doisPontos = resposta.find(':');
  if (doisPontos != std::string::npos && resposta.compare(0, doisPontos, "erro") == 0) {
    r.Tipo = TResposta::Falha;
    r.Mensagem = std::string(kFalhaTrecho) + "\n" + resposta.substr(doisPontos + 1);
    return r;
  }
  const size_t pv = resposta.find(';');
  const std::optional<long long> metros =
      pv == std::string::npos ? std::nullopt : Inteiro(std::string_view(resposta).substr(0, pv));
  const std::optional<long long> segundos =
      pv == std::string::npos ? std::nullopt : Inteiro(std::string_view(resposta).substr(pv + 1));
  if (!metros || !segundos || *segundos > INT32_MAX) {
    r.Tipo = TResposta::Falha;
    r.Mensagem = std::string(kFalhaTrecho) + "\n" + "Resposta não reconhecida: " + resposta;
    return r;
  }
  TPendente* p = Localizar(codigo, proximoCodigo);
  if (!p || p->Completo) return r;  // an answer to nothing asked: nothing changes
  // Nothing lies between two places at the very same spot; anywhere else a leg of no length or no
  // time is a routing that failed, not a distance.
  const bool mesmoLugar = MesmoLugar(*p->Par.Linha, *p->Par.Vizinho);
  if (!mesmoLugar && (*metros == 0 || *segundos == 0)) {
    r.Tipo = TResposta::Falha;
    r.Mensagem = kFalhaTrecho;
    return r;
  }
  p->Par.Vizinho->Distancia = static_cast<double>(*metros) / 1000;
  p->Par.Vizinho->Tempo = static_cast<int32_t>(*segundos);
  p->Completo = true;
  ++fRespondidos;
  if (*metros > 0) r.Gravar = ParaGravar(p->Par);
  return r;
}

void TFaseDistancias::ResolverMesmoLugar() {
  for (TPendente& p : fPendentes)
    if (!p.Completo && MesmoLugar(*p.Par.Linha, *p.Par.Vizinho)) {
      p.Par.Vizinho->Distancia = 0;
      p.Completo = true;
    }
}

TResposta TFaseDistancias::ResponderServico(const TPar& par, const std::string& resposta) {
  TResposta r;
  TPendente* p = Localizar(par.Linha->Chave, par.Vizinho->Chave);
  if (!p || p->Completo) return r;
  std::string texto = resposta;
  std::replace(texto.begin(), texto.end(), ',', '.');
  char* fim = nullptr;
  const double km = texto.empty() ? 0 : std::strtod(texto.c_str(), &fim);
  // "E:" is the service's failure; an empty, unreadable or empty-length answer is no distance
  // either, and searching with it would take the leg as free.
  if (resposta.find("E:") != std::string::npos || texto.empty() || fim != texto.c_str() + texto.size() ||
      !std::isfinite(km) || km <= 0) {
    r.Tipo = TResposta::Falha;
    r.Mensagem = kFalhaServico;
    return r;
  }
  p->Par.Vizinho->Distancia = km;
  p->Completo = true;
  ++fRespondidos;
  r.Gravar = ParaGravar(p->Par);
  if (r.Gravar) r.Gravar->Tempo = 0;
  return r;
}

std::string ChamadaRoteirizarResumo(const TPar& par) {
  using json = nlohmann::json;
  auto grau = [](int32_t micro) { return static_cast<double>(micro) / 1000000; };
  const json args = json::array({par.Linha->Chave, par.Vizinho->Chave,
                                 json::array({grau(par.Linha->Latitude), grau(par.Linha->Longitude)}),
                                 json::array({grau(par.Vizinho->Latitude), grau(par.Vizinho->Longitude)})});
  const std::string s = args.dump();
  return "roteirizarResumo(" + s.substr(1, s.size() - 2) + ")";
}

std::string AtualizarTempos(sdb::ListaPontosRoterizado& matriz, const std::vector<TFaixaVelocidade>& faixas) {
  std::vector<const TFaixaVelocidade*> uteis;
  for (const TFaixaVelocidade& f : faixas)
    if (f.VelocidadeMedia > 0) uteis.push_back(&f);
  std::string erro;
  CadaPar(matriz, [&](TPar p) {
    if (p.Vizinho->Tempo >= 1) return;
    if (uteis.empty()) {
      erro =
          "A tabela de velocidades não tem faixa com velocidade média acima de 0: o tempo dos trechos não pode ser "
          "calculado.";
      return;
    }
    const double km = std::nearbyint(p.Vizinho->Distancia);
    const TFaixaVelocidade* f = uteis.back();
    for (const TFaixaVelocidade* u : uteis)
      if (u->DistanciaPercorrida >= km) {
        f = u;
        break;
      }
    p.Vizinho->Tempo = static_cast<int32_t>(std::nearbyint(p.Vizinho->Distancia / f->VelocidadeMedia * 3600));
  });
  return erro;
}

std::string TextoTempoCalculo(double decorridoMs) {
  return "Tempo de cálculo: " + plataforma::FormatarDataHora("nn.ss.zzz", decorridoMs / plataforma::kMsPorDia);
}

}  // namespace cliente::roteirizacao::uRoteirizadorCalculo
