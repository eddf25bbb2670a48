#include "cliente/roteirizacao/uDistribuicaoServicos.h"

#include <algorithm>
#include <cctype>

namespace cliente::roteirizacao::distribuicao {

namespace {

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

TColaboradorBalanco* Colaborador(TBalanceamento& b, int area, const std::string& matricula) {
  for (auto& c : b.Colaboradores)
    if (c.CodigoArea == area && IguaisSemCaixa(c.Matricula, matricula)) return &c;
  return nullptr;
}

TSetorBalanco* Setor(TBalanceamento& b, int codigo) {
  for (auto& s : b.Setores)
    if (s.Codigo == codigo) return &s;
  return nullptr;
}

}  // namespace

double CustoServico(double tempoMaxAtend) { return tempoMaxAtend + 1.0 / 180; }

int MaximoAtendimentos(int nrAtendimentos) { return nrAtendimentos == 0 ? 99 : nrAtendimentos; }

std::string CorCapacidade(double capacidade) {
  if (capacidade > 100) return "red";
  if (capacidade > 80) return "green";
  if (capacidade > 50) return "yellow";
  if (capacidade > 0) return "#FFA500";
  return "gray";
}

void BalancearServicos(TBalanceamento& b) {
  for (auto& s : b.Setores) {
    if (s.TotalOk <= 0) continue;
    for (const auto& c : b.Colaboradores)
      if (c.CodigoArea == s.Codigo) s.JornadaTotal += c.JornadaPeriodo;
  }

  for (auto& servico : b.Servicos) {
    if (!servico.Ok) continue;
    const double custo = CustoServico(servico.TempoMaxAtend);
    // The type rows of the sector and type, in the index's order as it stands now (the counts
    // change with every booking); equal keys keep the rows' order.
    std::vector<TTipoColaborador*> linhas;
    for (auto& t : b.Tipos)
      if (t.CodigoArea == servico.AreaCodigo && t.Servico == servico.TipoServico) linhas.push_back(&t);
    std::stable_sort(linhas.begin(), linhas.end(), [](const TTipoColaborador* x, const TTipoColaborador* y) {
      if (x->Max != y->Max) return x->Max < y->Max;
      if (x->Qtde != y->Qtde) return x->Qtde < y->Qtde;
      return x->Total < y->Total;
    });
    TTipoColaborador* escolhida = nullptr;
    TColaboradorBalanco* colaborador = nullptr;
    for (auto* t : linhas) {
      auto* c = Colaborador(b, t->CodigoArea, t->Matricula);
      if (c && c->JornadaPeriodo >= custo) {
        escolhida = t;
        colaborador = c;
        break;
      }
    }
    TSetorBalanco* setor = Setor(b, servico.AreaCodigo);
    if (setor) setor->JornadaUtilizada += custo;
    if (escolhida) {
      servico.Alocado = true;
      servico.Matricula = colaborador->Matricula;
      colaborador->QtdeServicos += 1;
      colaborador->JornadaPeriodo -= custo;
      escolhida->Qtde += 1;
      escolhida->TempoDisponivel -= custo;
      for (auto& t : b.Tipos)
        if (t.Matricula == colaborador->Matricula) t.Total = colaborador->QtdeServicos;
    }
    const bool resta = std::any_of(linhas.begin(), linhas.end(), [](const auto* t) { return t->Qtde < t->Max; });
    if (resta) continue;
    auto e = std::find_if(b.Excessos.begin(), b.Excessos.end(), [&](const TExcesso& x) {
      return x.CodigoArea == servico.AreaCodigo && IguaisSemCaixa(x.Servico, servico.TipoServico);
    });
    if (e != b.Excessos.end())
      e->Qtde += 1;
    else
      b.Excessos.push_back(
          {setor ? setor->Descricao : std::string(), servico.AreaCodigo, servico.TipoServico, "Excesso de Serviço", 1});
  }

  for (auto& s : b.Setores)
    if (s.JornadaUtilizada > 0 && s.JornadaTotal > 0) s.Capacidade = s.JornadaUtilizada / s.JornadaTotal * 100;
}

}  // namespace cliente::roteirizacao::distribuicao
