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

// Acrescentar and DefinirValor as on the table; Carregar replaces the table's rows with the built
// ones. The values go straight into the rows the table will keep, none copied at the load.
class TLote {
public:
  explicit TLote(tabelas::Tabela& t) : lote_(t), campos_(lote_.Campos()) {}
  void Acrescentar() { lote_.Acrescentar(); }
  void DefinirValor(std::string_view campo, tabelas::Valor v) { lote_.Definir(Indice(campo), std::move(v)); }
  template <class T>
  void DefinirValor(std::string_view campo, T&& v) {
    lote_.Definir(Indice(campo), std::forward<T>(v));
  }
  // A field's number looked up once, for rows written by number in a loop.
  size_t Campo(std::string_view campo) const { return static_cast<size_t>(tabelas::IndiceCampo(campos_, campo)); }
  void DefinirNo(size_t campo, tabelas::Valor v) { lote_.Definir(campo, std::move(v)); }
  // A number or a text of the field's own kind goes into the row as it is.
  template <class T>
  void DefinirNo(size_t campo, T&& v) {
    lote_.Definir(campo, std::forward<T>(v));
  }
  size_t Atual() const { return lote_.Quantidade() - 1; }
  void DefinirEm(size_t linha, std::string_view campo, tabelas::Valor v) {
    lote_.DefinirEm(linha, Indice(campo), std::move(v));
  }
  void Carregar() { lote_.Carregar(); }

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
  tabelas::LoteLinhas lote_;
  std::vector<tabelas::DefCampo> campos_;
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
  if (excessos.empty()) return;
  const size_t cCodigo = t.Campo("CODIGOESTATISTICO"), cPk = t.Campo("PK"), cIdentificador = t.Campo("IDENTIFICADOR"),
               cTotal = t.Campo("TOTAL"), cPosicao = t.Campo("POSICAO"), cPercentual = t.Campo("PERCENTUAL"),
               cPeso = t.Campo("PESO"), cRegistrado = t.Campo("REGISTRADO"), cPermitido = t.Campo("PERMITIDO"),
               cExcedido = t.Campo("EXCEDIDO"), cDesconto = t.Campo("DESCONTO");
  for (const estatistica::TExcesso& x : excessos) {
    t.Acrescentar();
    t.DefinirNo(cCodigo, codigo);
    t.DefinirNo(cPk, pk);
    t.DefinirNo(cIdentificador, x.Descricao.size() > 120 ? x.Descricao.substr(0, 120) : x.Descricao);
    t.DefinirNo(cTotal, x.Total);
    if (x.EmBranco()) continue;
    t.DefinirNo(cPosicao, x.Posicao);
    t.DefinirNo(cPercentual, x.Percentual);
    t.DefinirNo(cPeso, x.Peso);
    t.DefinirNo(cRegistrado, x.Registrado);
    t.DefinirNo(cPermitido, x.Permitido);
    t.DefinirNo(cExcedido, x.Excedido);
    t.DefinirNo(cDesconto, x.Desconto);
  }
}

// The bands of a statistics row (engine speed, speed or movement hours). `pk`: the tables that
// carry the answer row's index; `inicio`: for the movement hours, the start whose time of day
// places each band.
template <class Lista>
void AcrescentarFaixas(TLote& t, const Lista* lista, int64_t codigo, std::optional<int32_t> pk,
                       std::optional<TDateTime> inicio) {
  if (!lista || lista->GetCount() == 0) return;
  const size_t cCodigo = t.Campo("CODIGOESTATISTICO"), cDescricao = t.Campo("DESCRICAO"), cMinimo = t.Campo("MINIMO"),
               cMaximo = t.Campo("MAXIMO"), cTempo = t.Campo("TEMPO");
  const size_t cPk = pk ? t.Campo("PK") : 0, cPosicao = inicio ? t.Campo("POSICAO") : 0;
  for (int32_t b = 0; b < lista->GetCount(); ++b) {
    const auto* f = lista->GetItems(b);
    t.Acrescentar();
    t.DefinirNo(cCodigo, codigo);
    if (pk) t.DefinirNo(cPk, *pk);
    t.DefinirNo(cDescricao, f->Descricao.size() > 120 ? f->Descricao.substr(0, 120) : f->Descricao);
    t.DefinirNo(cMinimo, f->Minimo);
    t.DefinirNo(cMaximo, f->Maximo);
    t.DefinirNo(cTempo, f->TempoTotal);
    if (inicio) t.DefinirNo(cPosicao, estatistica::PosicaoFaixaHorario(f->Minimo, *inicio));
  }
}

}  // namespace cliente
