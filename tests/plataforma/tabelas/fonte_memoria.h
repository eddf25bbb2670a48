#pragma once
// A source that keeps its tables in memory, for the engine's tests: it answers opens with the
// rows whose fields equal the parameters of the same name and that meet the where conditions,
// and applies deltas all or nothing, giving keys to rows inserted with negative ones (and to
// the detail rows that point at them) as the application server does.
#include <map>
#include <string>
#include <vector>

#include "plataforma/base/texto.h"
#include "plataforma/tabelas/fonte.h"

namespace teste {

class FonteMemoria : public tabelas::FonteDados {
public:
  std::map<std::string, tabelas::Pacote> tabelas;
  std::map<std::string, std::string> chaves;  // table -> key field
  int64_t proximaChave = 1000;
  bool recusar = false;
  std::vector<tabelas::PedidoAbertura> pedidos;
  std::vector<std::vector<tabelas::Delta>> aplicados;

  std::vector<tabelas::Pacote> Abrir(const tabelas::PedidoAbertura& pedido) override {
    pedidos.push_back(pedido);
    std::vector<tabelas::Pacote> r{Selecionar(pedido)};
    for (const auto& d : pedido.Detalhes) r.push_back(tabelas.at(d));
    return r;
  }

  std::vector<tabelas::RespostaTabela> Aplicar(const std::vector<tabelas::Delta>& deltas) override {
    aplicados.push_back(deltas);
    if (recusar) throw EDatabaseError("refused by the server");
    auto copia = tabelas;  // all or nothing
    std::map<std::pair<std::string, int64_t>, int64_t> novas;
    std::vector<tabelas::RespostaTabela> resposta;
    for (const auto& d : deltas) {
      tabelas::Pacote& t = copia.at(d.Nome);
      const int chave = tabelas::IndiceCampo(t.Campos, chaves.at(d.Nome));
      tabelas::RespostaTabela rt{d.Nome, {}, {}};
      for (const auto& c : t.Campos) rt.Campos.push_back(c.Nome);
      auto linha = [&](const std::vector<tabelas::Valor>& valores) {
        std::vector<tabelas::Valor> l(t.Campos.size());
        for (size_t k = 0; k < d.Campos.size(); ++k) {
          const int i = tabelas::IndiceCampo(t.Campos, d.Campos[k].Nome);
          if (i >= 0) l[i] = valores[k];
        }
        return l;
      };
      auto achar = [&](const tabelas::Valor& k) -> size_t {
        for (size_t i = 0; i < t.Linhas.size(); ++i)
          if (t.Linhas[i][chave] == k) return i;
        throw EDatabaseError("row not found in " + d.Nome);
      };
      for (const auto& l : d.Linhas) {
        if (l.Tipo == tabelas::TipoAlteracao::Insercao) {
          auto nova = linha(l.Novos);
          const int64_t velha = nova[chave].ComoInteiro();
          if (velha < 0) {
            nova[chave] = tabelas::Valor(static_cast<long long>(proximaChave++));
            novas[{d.Nome, velha}] = nova[chave].I();
          }
          for (size_t k = 0; k < d.CamposDetalhe.size(); ++k) {
            const int i = tabelas::IndiceCampo(t.Campos, d.CamposDetalhe[k]);
            if (!nova[i].Nulo() && nova[i].I() < 0)
              nova[i] = tabelas::Valor(static_cast<long long>(novas.at({d.Mestre, nova[i].I()})));
          }
          t.Linhas.push_back(nova);
          rt.Linhas.push_back({l.Id, nova});
        } else if (l.Tipo == tabelas::TipoAlteracao::Alteracao) {
          const size_t i = achar(linha(l.Antigos)[chave]);
          auto nova = linha(l.Novos);
          for (size_t k = 0; k < nova.size(); ++k)
            if (tabelas::IndiceCampo(d.Campos, t.Campos[k].Nome) >= 0) t.Linhas[i][k] = nova[k];
          rt.Linhas.push_back({l.Id, t.Linhas[i]});
        } else {
          t.Linhas.erase(t.Linhas.begin() + static_cast<std::ptrdiff_t>(achar(linha(l.Antigos)[chave])));
        }
      }
      resposta.push_back(std::move(rt));
    }
    tabelas = std::move(copia);
    return resposta;
  }

private:
  tabelas::Pacote Selecionar(const tabelas::PedidoAbertura& p) const {
    tabelas::Pacote t = tabelas.at(p.Tabela);
    std::erase_if(t.Linhas, [&](const std::vector<tabelas::Valor>& l) {
      for (const auto& par : p.Parametros) {
        const int i = tabelas::IndiceCampo(t.Campos, par.Nome);
        if (i >= 0 && !(l[i] == tabelas::Converter(par.Conteudo, t.Campos[i].Tipo))) return true;
      }
      for (const auto& c : p.Condicoes) {
        const auto ponto = c.Campo.find('.');  // "alias.column"
        const int i = tabelas::IndiceCampo(t.Campos, ponto == std::string::npos ? c.Campo : c.Campo.substr(ponto + 1));
        if (i < 0) throw EDatabaseError("unknown field " + c.Campo);
        const std::string v = l[i].ComoTexto(), w = c.Conteudo.ComoTexto();
        switch (c.Operador) {
          case tabelas::OperadorWhere::Igual:
            if (v != w) return true;
            break;
          case tabelas::OperadorWhere::Diferente:
            if (v == w) return true;
            break;
          case tabelas::OperadorWhere::Contem:
            if (v.find(w) == std::string::npos) return true;
            break;
          case tabelas::OperadorWhere::ComecaCom:
            if (!plataforma::ComecaCom(v, w)) return true;
            break;
        }
      }
      return false;
    });
    return t;
  }
};

}  // namespace teste
