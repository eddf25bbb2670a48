#pragma once
// The rows of a local table built apart and loaded in one step: a table takes each posted row in
// a time that grows with the rows it holds, a packet in one pass. The statistical reports shape
// answers of tens of thousands of rows this way.
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

// Acrescentar and DefinirValor as on the table; Carregar replaces the table's rows with the built ones.
class TLote {
public:
  explicit TLote(tabelas::Tabela& t) : t_(t), campos_(t.Campos()) {}
  void Acrescentar() { linhas_.emplace_back(campos_.size()); }
  void DefinirValor(std::string_view campo, tabelas::Valor v) {
    linhas_.back()[static_cast<size_t>(tabelas::IndiceCampo(campos_, campo))] = std::move(v);
  }
  size_t Atual() const { return linhas_.size() - 1; }
  void DefinirEm(size_t linha, std::string_view campo, tabelas::Valor v) {
    linhas_[linha][static_cast<size_t>(tabelas::IndiceCampo(campos_, campo))] = std::move(v);
  }
  void Carregar() {
    tabelas::Pacote p;
    p.Nome = t_.Nome();
    p.Campos = campos_;
    p.Linhas = std::move(linhas_);
    t_.CarregarPacote(std::move(p));
  }

private:
  tabelas::Tabela& t_;
  std::vector<tabelas::DefCampo> campos_;
  std::vector<std::vector<tabelas::Valor>> linhas_;
};

// Empties local tables for a new run: index and filter off, the rows gone at once, the fields and
// the indexes kept.
inline void EsvaziarLocais(std::initializer_list<tabelas::Tabela*> tabelas) {
  for (tabelas::Tabela* t : tabelas) {
    t->DefinirIndice("");
    t->DefinirFiltrado(false);
    const auto campos = t->Campos();
    t->Fechar();
    t->CriarLocal(campos);
  }
}

}  // namespace cliente
