#pragma once
// A small chained hash table from a text key to a value that it does not own, keeping the values
// in the order their keys were first put so that callers can walk them. The fleet grid, the
// display table's column caches and the map's vehicle markers look keys up thousands of times a
// minute; the bucket count is fixed when the table is made (the callers use 256).
#include <algorithm>
#include <iterator>
#include <cstdint>
#include <deque>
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
    const uint32_t h = Hash(chave);
    if (THashItem* item = Procurar(chave, h)) {
      item->Valor = valor;
      fValores[item->Posicao] = valor;
      return;
    }
    THashItem* novo;
    if (!fLivres.empty()) {
      novo = fLivres.back();
      fLivres.pop_back();
    } else {
      novo = &fNos.emplace_back();
    }
    novo->Chave.assign(chave);
    novo->Valor = valor;
    novo->Posicao = fValores.size();
    // The chain's head is the back of its bucket's list.
    fBuckets[h % Baldes()].push_back({h, novo});
    fValores.push_back(valor);
  }

  V Get(std::string_view chave) const {
    const THashItem* item = Procurar(chave, Hash(chave));
    return item ? item->Valor : V{};
  }

  bool Contem(std::string_view chave) const { return Procurar(chave, Hash(chave)) != nullptr; }

  void Remove(std::string_view chave) {
    const uint32_t h = Hash(chave);
    auto& cadeia = fBuckets[h % Baldes()];
    auto elo = cadeia.rbegin();
    while (elo != cadeia.rend() && !(elo->HashChave == h && elo->Item->Chave == chave)) ++elo;
    if (elo == cadeia.rend()) return;
    THashItem* item = elo->Item;
    cadeia.erase(std::next(elo).base());
    const size_t posicao = item->Posicao;
    fValores.erase(fValores.begin() + static_cast<std::ptrdiff_t>(posicao));
    for (const auto& c : fBuckets)
      for (const TElo& e : c)
        if (e.Item->Posicao > posicao) --e.Item->Posicao;
    item->Chave.clear();
    item->Valor = V{};
    fLivres.push_back(item);
  }

  std::unique_ptr<TIterator<V>> Iterator() const { return std::make_unique<TIterator<V>>(fValores); }

  size_t Count() const { return fValores.size(); }

  void Clear() {
    for (auto& c : fBuckets) c.clear();
    fNos.clear();
    fLivres.clear();
    fValores.clear();
  }

private:
  struct THashItem {
    std::string Chave;
    V Valor{};
    size_t Posicao = 0;
  };
  // A chain's link: the key's full hash beside its entry, so that a walk compares keys only
  // when the hashes agree and touches the entries of no other key.
  struct TElo {
    uint32_t HashChave;
    THashItem* Item;
  };

  uint32_t Baldes() const { return static_cast<uint32_t>(fBuckets.size()); }

  THashItem* Procurar(std::string_view chave, uint32_t h) const {
    const auto& cadeia = fBuckets[h % Baldes()];
    for (auto e = cadeia.rbegin(); e != cadeia.rend(); ++e)
      if (e->HashChave == h && e->Item->Chave == chave) return e->Item;
    return nullptr;
  }

  // Each bucket's chain, newest first from its back; the entries live together in fNos, the
  // removed ones wait in fLivres for the next key.
  std::vector<std::vector<TElo>> fBuckets;
  std::deque<THashItem> fNos;
  std::vector<THashItem*> fLivres;
  std::vector<V> fValores;
};

}  // namespace cliente
