#pragma once
// A small chained hash table from a text key to a value that it does not own, keeping the values
// in the order their keys were first put so that callers can walk them. The fleet grid, the
// display table's column caches and the map's vehicle markers look keys up thousands of times a
// minute; the bucket count is fixed when the table is made (the callers use 256).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cliente {

// A copy of the values as they were when it was made: later puts and removes do not reach it.
template <class V>
class TIterator {
public:
  explicit TIterator(std::vector<V> valores) : fValores(std::move(valores)) {}
  void Reset() { fPosicao = 0; }
  bool Fim() const { return fPosicao >= fValores.size(); }
  bool Proximo() {
    if (Fim()) return false;
    ++fPosicao;
    return true;
  }
  const V& Atual() const { return fValores[fPosicao]; }

private:
  std::vector<V> fValores;
  size_t fPosicao = 0;
};

// V is a pointer or a small value; an absent key reads as V{} (nil).
template <class V>
class THashTable {
public:
  explicit THashTable(uint32_t buckets = 256) : fBuckets(buckets ? buckets : 1) {}
  virtual ~THashTable() { Clear(); }
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;

  // h := (h rotated left by 2) xor byte, over the key's bytes.
  virtual uint32_t Hash(std::string_view chave) const {
    uint32_t h = 0;
    for (unsigned char b : chave) h = ((h << 2) | (h >> 30)) ^ b;
    return h;
  }

  void Put(std::string_view chave, V valor) {
    if (THashItem* item = Procurar(chave)) {
      item->Valor = valor;
      fValores[item->Posicao] = valor;
      return;
    }
    auto novo = std::make_unique<THashItem>();
    novo->Chave.assign(chave);
    novo->Valor = valor;
    novo->Posicao = fValores.size();
    auto& cabeca = fBuckets[Balde(chave)];
    novo->Proximo = std::move(cabeca);
    cabeca = std::move(novo);
    fValores.push_back(valor);
  }

  V Get(std::string_view chave) const {
    const THashItem* item = Procurar(chave);
    return item ? item->Valor : V{};
  }

  bool Contem(std::string_view chave) const { return Procurar(chave) != nullptr; }

  void Remove(std::string_view chave) {
    std::unique_ptr<THashItem>* elo = &fBuckets[Balde(chave)];
    while (*elo && (*elo)->Chave != chave) elo = &(*elo)->Proximo;
    if (!*elo) return;
    const size_t posicao = (*elo)->Posicao;
    fValores.erase(fValores.begin() + static_cast<std::ptrdiff_t>(posicao));
    for (auto& cabeca : fBuckets)
      for (THashItem* i = cabeca.get(); i; i = i->Proximo.get())
        if (i->Posicao > posicao) --i->Posicao;
    *elo = std::move((*elo)->Proximo);
  }

  std::unique_ptr<TIterator<V>> Iterator() const { return std::make_unique<TIterator<V>>(fValores); }

  size_t Count() const { return fValores.size(); }

  void Clear() {
    for (auto& cabeca : fBuckets) LiberarCadeia(cabeca);
    fValores.clear();
  }

private:
  struct THashItem {
    std::string Chave;
    V Valor{};
    size_t Posicao = 0;
    std::unique_ptr<THashItem> Proximo;
  };

  size_t Balde(std::string_view chave) const { return Hash(chave) % static_cast<uint32_t>(fBuckets.size()); }

  THashItem* Procurar(std::string_view chave) const {
    for (THashItem* i = fBuckets[Balde(chave)].get(); i; i = i->Proximo.get())
      if (i->Chave == chave) return i;
    return nullptr;
  }

  // Long chains are freed link by link, never by recursion.
  static void LiberarCadeia(std::unique_ptr<THashItem>& cabeca) {
    while (cabeca) cabeca = std::move(cabeca->Proximo);
  }

  std::vector<std::unique_ptr<THashItem>> fBuckets;
  std::vector<V> fValores;
};

}  // namespace cliente
