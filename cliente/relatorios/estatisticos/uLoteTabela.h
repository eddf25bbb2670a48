#pragma once
// The rows of a local table built apart and loaded in one step: a table takes each posted row in
// a time that grows with the rows it holds, a packet in one pass. The statistical reports shape
// answers of tens of thousands of rows this way, their excess and band rows alike.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

// Acrescentar and DefinirValor as on the table; Carregar replaces the table's rows with the built ones.
class TLote {
public:
  explicit TLote(tabelas::Tabela& t) : t_(t), campos_(t.Campos()) {}
  void Acrescentar() { linhas_.emplace_back(campos_.size()); }
  void DefinirValor(std::string_view campo, tabelas::Valor v) { linhas_.back()[Indice(campo)] = std::move(v); }
  size_t Atual() const { return linhas_.size() - 1; }
  void DefinirEm(size_t linha, std::string_view campo, tabelas::Valor v) {
    linhas_[linha][Indice(campo)] = std::move(v);
  }
  void Carregar() {
    tabelas::Pacote p;
    p.Nome = t_.Nome();
    p.Campos = campos_;
    p.Linhas = std::move(linhas_);
    t_.CarregarPacote(std::move(p));
  }

private:
  // A field's number, remembered by where the name's text lies (mostly the same literal on every
  // row): looking a name up walked every field on each value set, a tenth of the shaping. A
  // remembered answer counts only when that field has the name asked, and the fields never change
  // here, so it is the first field of that name, as the walk finds.
  struct TLembrado {
    const char* texto = nullptr;
    size_t tamanho = 0;
    size_t indice = 0;
  };
  size_t Indice(std::string_view campo) {
    TLembrado& l = lembrados_[(reinterpret_cast<uintptr_t>(campo.data()) >> 3) % kLembrados];
    if (l.texto == campo.data() && l.tamanho == campo.size() && l.texto &&
        (campos_[l.indice].Nome == campo || plataforma::IgualAsciiSemCaixa(campos_[l.indice].Nome, campo)))
      return l.indice;
    const int i = tabelas::IndiceCampo(campos_, campo);
    if (i >= 0) l = {campo.data(), campo.size(), static_cast<size_t>(i)};
    return static_cast<size_t>(i);
  }
  static constexpr size_t kLembrados = 64;
  tabelas::Tabela& t_;
  std::vector<tabelas::DefCampo> campos_;
  std::vector<std::vector<tabelas::Valor>> linhas_;
  TLembrado lembrados_[kLembrados];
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

// The excess rows of a statistics row; the placeholder row keeps only its empty name and count 0.
inline void AcrescentarExcessos(TLote& t, const std::vector<estatistica::TExcesso>& excessos, int64_t codigo,
                                int32_t pk) {
  for (const estatistica::TExcesso& x : excessos) {
    t.Acrescentar();
    t.DefinirValor("CODIGOESTATISTICO", codigo);
    t.DefinirValor("PK", pk);
    t.DefinirValor("IDENTIFICADOR", x.Descricao.size() > 120 ? x.Descricao.substr(0, 120) : x.Descricao);
    t.DefinirValor("TOTAL", x.Total);
    if (x.EmBranco()) continue;
    t.DefinirValor("POSICAO", x.Posicao);
    t.DefinirValor("PERCENTUAL", x.Percentual);
    t.DefinirValor("PESO", x.Peso);
    t.DefinirValor("REGISTRADO", x.Registrado);
    t.DefinirValor("PERMITIDO", x.Permitido);
    t.DefinirValor("EXCEDIDO", x.Excedido);
    t.DefinirValor("DESCONTO", x.Desconto);
  }
}

// The bands of a statistics row (engine speed, speed or movement hours). `pk`: the tables that
// carry the answer row's index; `inicio`: for the movement hours, the start whose time of day
// places each band.
template <class Lista>
void AcrescentarFaixas(TLote& t, const Lista* lista, int64_t codigo, std::optional<int32_t> pk,
                       std::optional<TDateTime> inicio) {
  for (int32_t b = 0; lista && b < lista->GetCount(); ++b) {
    const auto* f = lista->GetItems(b);
    t.Acrescentar();
    t.DefinirValor("CODIGOESTATISTICO", codigo);
    if (pk) t.DefinirValor("PK", *pk);
    t.DefinirValor("DESCRICAO", f->Descricao.size() > 120 ? f->Descricao.substr(0, 120) : f->Descricao);
    t.DefinirValor("MINIMO", f->Minimo);
    t.DefinirValor("MAXIMO", f->Maximo);
    t.DefinirValor("TEMPO", f->TempoTotal);
    if (inicio) t.DefinirValor("POSICAO", estatistica::PosicaoFaixaHorario(f->Minimo, *inicio));
  }
}

}  // namespace cliente
