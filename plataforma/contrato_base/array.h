#pragma once
// Contract arrays: an ordered, growable list of one element kind that owns its struct elements.
// Generated array classes derive from ArrayStruct<Self, Element> or ArraySimples<Self, T>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

// (included from plataforma/contrato_base/contrato.h)

namespace contrato {

class TROArray : public TROComplexType {
public:
  virtual int32_t GetCount() const = 0;
  virtual const TipoDado& GetItemType() const = 0;
  virtual const ClasseInfo* GetItemClass() const { return nullptr; }
  virtual int32_t GetItemSize() const = 0;
  // Struct arrays: the element as TROComplexType* (may be null); simple arrays: the slot's
  // address (int32_t*, std::string*, Variant*, ... by the element kind), read and written in place.
  virtual void* GetItemRef(int32_t indice) = 0;
  // Struct arrays store the object like SetItems; simple arrays ignore the call.
  virtual void SetItemRef(int32_t indice, std::unique_ptr<TROComplexType> obj) {}
  virtual void Resize(int32_t n) = 0;
  virtual void Delete(int32_t indice) = 0;
  virtual void Clear() = 0;
  // First element from inicio whose field (name without regard to case) equals the value,
  // compared as variants or, with comoTexto, as exact texts; -1 when none. Simple arrays: -1.
  virtual int32_t GetIndex(std::string_view campo, const Variant& valor, int32_t inicio = 0, bool comoTexto = false) {
    return -1;
  }
  // Length of the storage (the spare slots after appends included).
  virtual int32_t GetCapacity() const = 0;

protected:
  virtual void Grow() = 0;
  static void VerificarIndice(int32_t indice, int32_t count) {
    if (indice < 0 || indice >= count) throw EROException(fmt::format("Array index out of bounds ({}).", indice));
  }
  static void VerificarDelete(int32_t indice, int32_t count) {
    if (indice < 0 || indice >= count) throw EROException(fmt::format("Invalid index {}", indice));
  }
  void VerificarAssign(const TROComplexType& origem) const { VerificarAtribuicao(*this, origem); }
};

template <class Self, class Slot>
class ArrayComum : public TROArray {
public:
  const ClasseInfo& ClassInfo() const override { return Self::StaticClassInfo(); }
  const TipoDado& GetItemType() const override { return Self::StaticClassInfo().Item; }
  int32_t GetCount() const override { return fCount; }
  int32_t GetCapacity() const override { return static_cast<int32_t>(fItens.size()); }

  void Clear() override {
    fItens.clear();
    fCount = 0;
  }
  void Delete(int32_t indice) override {
    VerificarDelete(indice, fCount);
    fItens.erase(fItens.begin() + indice);
    fItens.resize(static_cast<size_t>(fCount - 1));
    --fCount;
  }

protected:
  void Grow() override {
    size_t c = fItens.size();
    size_t n = c > 64 ? c + c / 4 : (c > 8 ? c + 16 : c + 4);
    fItens.resize(n);
  }
  size_t Anexar(Slot&& v) {
    int32_t i = fCount;
    if (static_cast<size_t>(fCount) == fItens.size()) Grow();
    fItens[static_cast<size_t>(i)] = std::move(v);
    ++fCount;
    return static_cast<size_t>(i);
  }
  void VerificarResize(int32_t n) const {
    if (n < 0) throw EROException(fmt::format("Invalid index {}", n));
  }

  std::vector<Slot> fItens;  // its length is the capacity
  int32_t fCount = 0;
};

// Arrays of Integer, Int64, Double, TDateTime, text, Boolean, enumerations and Variant.
template <class Self, class T>
class ArraySimples : public ArrayComum<Self, T> {
  using Base = ArrayComum<Self, T>;

public:
  T GetItems(int32_t i) const {
    TROArray::VerificarIndice(i, this->fCount);
    return this->fItens[static_cast<size_t>(i)];
  }
  void SetItems(int32_t i, const T& v) {
    TROArray::VerificarIndice(i, this->fCount);
    T& atual = this->fItens[static_cast<size_t>(i)];
    if (!(atual == v)) atual = v;
  }
  int32_t Add(const T& v) { return static_cast<int32_t>(this->Anexar(T(v))); }
  T operator[](int32_t i) const { return GetItems(i); }

  int32_t GetItemSize() const override { return std::is_same_v<T, Variant> ? 16 : 4; }
  void* GetItemRef(int32_t i) override {
    TROArray::VerificarIndice(i, this->fCount);
    return &this->fItens[static_cast<size_t>(i)];
  }
  void Resize(int32_t n) override {
    this->VerificarResize(n);
    if (n == this->fCount) return;
    // Spare slots past the count already hold the empty value.
    this->fItens.resize(static_cast<size_t>(n));
    for (int32_t k = this->fCount; k < n; ++k) this->fItens[static_cast<size_t>(k)] = T{};
    this->fCount = n;
  }

  void Assign(const TROComplexType& origem) override {
    if (&origem == this) return;
    this->VerificarAssign(origem);
    auto& o = static_cast<const ArraySimples&>(origem);
    this->Clear();
    this->Resize(o.fCount);
    for (int32_t i = 0; i < o.fCount; ++i) this->fItens[static_cast<size_t>(i)] = o.fItens[static_cast<size_t>(i)];
  }

  void ReadComplex(Serializador& s) override {
    const TipoDado& t = this->GetItemType();
    for (int32_t i = 0; i < this->fCount; ++i) {
      T& v = this->fItens[static_cast<size_t>(i)];
      std::string_view nome = s.NomeElemento(t, &v);
      LerValor(s, t, nome, v, i);
    }
  }
  void WriteComplex(Serializador& s) const override {
    const TipoDado& t = this->GetItemType();
    for (int32_t i = 0; i < this->fCount; ++i) {
      const T& v = this->fItens[static_cast<size_t>(i)];
      std::string_view nome = s.NomeElemento(t, &v);
      EscreverValor(s, t, nome, v, i);
    }
  }

private:
  static void LerValor(Serializador& s, const TipoDado& t, std::string_view nome, T& v, int32_t i) {
    if constexpr (std::is_same_v<T, int32_t>)
      s.LerInteiro(nome, v, i);
    else if constexpr (std::is_same_v<T, int64_t>)
      s.LerInt64(nome, v, i);
    else if constexpr (std::is_same_v<T, double>) {
      if (t.tipo == Tipo::DateTime)
        s.LerDataHora(nome, v, i);
      else
        s.LerDouble(nome, v, i);
    } else if constexpr (std::is_same_v<T, std::string>)
      s.LerTexto(nome, t.tipo, v, i);
    else if constexpr (std::is_same_v<T, Variant>)
      s.LerVariant(nome, v, i);
    else if constexpr (std::is_same_v<T, bool>) {
      uint8_t o = v ? 1 : 0;
      s.LerEnum(nome, kTipoBoolean, o, i);
      v = o != 0;
    } else {
      uint8_t o = static_cast<uint8_t>(v);
      s.LerEnum(nome, *t.Enum, o, i);
      if (o >= t.Enum->Valores.size()) throw ERangeError("Range check error");
      v = static_cast<T>(o);
    }
  }
  static void EscreverValor(Serializador& s, const TipoDado& t, std::string_view nome, const T& v, int32_t i) {
    if constexpr (std::is_same_v<T, int32_t>)
      s.EscreverInteiro(nome, v, i);
    else if constexpr (std::is_same_v<T, int64_t>)
      s.EscreverInt64(nome, v, i);
    else if constexpr (std::is_same_v<T, double>) {
      if (t.tipo == Tipo::DateTime)
        s.EscreverDataHora(nome, v, i);
      else
        s.EscreverDouble(nome, v, i);
    } else if constexpr (std::is_same_v<T, std::string>)
      s.EscreverTexto(nome, t.tipo, v, i);
    else if constexpr (std::is_same_v<T, Variant>)
      s.EscreverVariant(nome, v, i);
    else if constexpr (std::is_same_v<T, bool>)
      s.EscreverEnum(nome, kTipoBoolean, v ? 1 : 0, i);
    else
      s.EscreverEnum(nome, *t.Enum, static_cast<uint8_t>(v), i);
  }
};

// Arrays of struct elements. The array owns every element; a slot may hold none.
template <class Self, class E>
class ArrayStruct : public ArrayComum<Self, std::unique_ptr<E>> {
  using Base = ArrayComum<Self, std::unique_ptr<E>>;

public:
  // The stored element itself (may be null); the array keeps owning it.
  E* GetItems(int32_t i) const {
    TROArray::VerificarIndice(i, this->fCount);
    return this->fItens[static_cast<size_t>(i)].get();
  }
  E* operator[](int32_t i) const { return GetItems(i); }
  // Takes the object over and frees the one it replaces; the object already held changes nothing.
  void SetItems(int32_t i, std::unique_ptr<E> obj) {
    TROArray::VerificarIndice(i, this->fCount);
    auto& atual = this->fItens[static_cast<size_t>(i)];
    if (atual.get() == obj.get()) {
      obj.release();  // the same object: it stays where it is, owned once
      return;
    }
    atual = std::move(obj);
  }
  void SetItemRef(int32_t i, std::unique_ptr<TROComplexType> obj) override {
    TROArray::VerificarIndice(i, this->fCount);
    std::unique_ptr<E> e;
    if (obj) {
      E* p = dynamic_cast<E*>(obj.get());
      if (!p) throw EInvalidCast("Invalid class typecast");
      obj.release();
      e.reset(p);
    }
    SetItems(i, std::move(e));
  }
  E& Add() {
    auto e = std::make_unique<E>();
    E& r = *e;
    this->Anexar(std::move(e));
    return r;
  }
  int32_t Add(std::unique_ptr<E> obj) { return static_cast<int32_t>(this->Anexar(std::move(obj))); }

  const ClasseInfo* GetItemClass() const override { return &E::StaticClassInfo(); }
  int32_t GetItemSize() const override { return 4; }
  void* GetItemRef(int32_t i) override {
    TROArray::VerificarIndice(i, this->fCount);
    return static_cast<TROComplexType*>(this->fItens[static_cast<size_t>(i)].get());
  }
  void Resize(int32_t n) override {
    this->VerificarResize(n);
    if (n == this->fCount) return;
    for (int32_t k = this->fCount - 1; k >= n; --k) this->fItens[static_cast<size_t>(k)].reset();
    this->fItens.resize(static_cast<size_t>(n));
    for (int32_t k = this->fCount; k < n; ++k) this->fItens[static_cast<size_t>(k)] = std::make_unique<E>();
    this->fCount = n;
  }

  void Assign(const TROComplexType& origem) override {
    if (&origem == this) return;
    this->VerificarAssign(origem);
    auto& o = static_cast<const ArrayStruct&>(origem);
    this->Clear();
    Resize(o.fCount);
    for (int32_t i = 0; i < o.fCount; ++i)
      if (const E* src = o.fItens[static_cast<size_t>(i)].get()) this->fItens[static_cast<size_t>(i)]->Assign(*src);
  }

  int32_t GetIndex(std::string_view campo, const Variant& valor, int32_t inicio = 0, bool comoTexto = false) override {
    if (inicio > this->fCount - 1) return -1;
    TROArray::VerificarIndice(inicio, this->fCount);
    const CampoInfo* info = E::StaticClassInfo().ProcurarCampo(campo);
    for (int32_t i = inicio; i < this->fCount; ++i) {
      const E* e = this->fItens[static_cast<size_t>(i)].get();
      if (!e) continue;
      const CampoInfo* f = info;
      if (!f) f = e->ClassInfo().ProcurarCampo(campo);
      if (!f) throw EROException(fmt::format("Property {} does not exist", campo));
      Variant v = ValorCampo(*e, *f);
      if (comoTexto ? v.Texto() == valor.Texto() : v == valor) return i;
    }
    return -1;
  }

  void ReadComplex(Serializador& s) override {
    const TipoDado& t = this->GetItemType();
    const ClasseInfo& ci = E::StaticClassInfo();
    for (int32_t i = 0; i < this->fCount; ++i) {
      auto& slot = this->fItens[static_cast<size_t>(i)];
      std::string_view nome = s.NomeElemento(t, slot.get());
      std::unique_ptr<TROComplexType> obj(slot.release());
      try {
        s.LerObjeto(nome, ci, obj, i);
      } catch (...) {
        TrocarAninhado(slot, obj);
        throw;
      }
      TrocarAninhado(slot, obj);
    }
  }
  void WriteComplex(Serializador& s) const override {
    const TipoDado& t = this->GetItemType();
    const ClasseInfo& ci = E::StaticClassInfo();
    for (int32_t i = 0; i < this->fCount; ++i) {
      const E* e = this->fItens[static_cast<size_t>(i)].get();
      std::string_view nome = s.NomeElemento(t, e);
      s.EscreverObjeto(nome, e, ci, i);
    }
  }
};

}  // namespace contrato
