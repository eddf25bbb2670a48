// The chained hash table: its hash rule, replaced values keeping their place, removals that
// close the gap in the value order, iterators that keep the values as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/base/uHashTable.h"

using cliente::THashTable;

namespace {

std::vector<std::string> Valores(const THashTable<const char*>& t) {
  std::vector<std::string> r;
  auto it = t.Iterator();
  for (it->Reset(); !it->Fim(); it->Proximo()) r.emplace_back(it->Atual());
  return r;
}

}  // namespace

TEST(HashTable, HashGiraDoisBitsECombinaCadaByte) {
  THashTable<int> t(256);
  const struct {
    const char* chave;
    uint32_t hash;
  } casos[] = {{"", 0},
               {"a", 97},
               {"abc", 2043},
               {"N0000001", 1081329},
               // Long enough for the rotation to carry the high bits around.
               {"ABCDEFGHIJKLMNOPQRSTU", 2388337988u}};
  for (const auto& c : casos) EXPECT_EQ(t.Hash(c.chave), c.hash) << c.chave;
  EXPECT_EQ(t.Hash("abc") % 256, 251u);
}

TEST(HashTable, SubstituirMantemALugarEChavesDiferenciamCaixa) {
  THashTable<const char*> t(256);
  t.Put("1", "x");
  t.Put("7", "a");
  t.Put("9", "z");
  t.Put("7", "b");
  EXPECT_EQ(t.Count(), 3u);
  EXPECT_STREQ(t.Get("7"), "b");
  EXPECT_EQ(Valores(t), (std::vector<std::string>{"x", "b", "z"}));
  EXPECT_EQ(t.Get("ausente"), nullptr);
  t.Put("Abc", "maiuscula");
  EXPECT_EQ(t.Get("abc"), nullptr);
  t.Put("abc", "minuscula");
  EXPECT_STREQ(t.Get("Abc"), "maiuscula");
  EXPECT_STREQ(t.Get("abc"), "minuscula");
}

TEST(HashTable, RemoverFechaOBuracoDaOrdem) {
  THashTable<const char*> t(256);
  t.Put("1", "um");
  t.Put("2", "dois");
  t.Put("3", "tres");
  t.Remove("1");
  t.Remove("nada");  // absent: nothing happens
  t.Put("2", "DOIS");
  EXPECT_EQ(Valores(t), (std::vector<std::string>{"DOIS", "tres"}));
  t.Remove("3");
  EXPECT_EQ(Valores(t), (std::vector<std::string>{"DOIS"}));
  EXPECT_EQ(t.Get("3"), nullptr);
  // Positions stay right after removals: a later replace lands on its own value.
  t.Put("4", "quatro");
  t.Put("4", "QUATRO");
  EXPECT_EQ(Valores(t), (std::vector<std::string>{"DOIS", "QUATRO"}));
}

// Many keys in few buckets: chains, removals from the middle of a chain, positions kept.
TEST(HashTable, CadeiasLongasEmPoucosBaldes) {
  THashTable<int> t(4);
  for (int i = 0; i < 200; ++i) t.Put(std::to_string(i), i + 1);
  for (int i = 0; i < 200; i += 2) t.Remove(std::to_string(i));
  ASSERT_EQ(t.Count(), 100u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(t.Get(std::to_string(i)), i % 2 ? i + 1 : 0) << i;
  auto it = t.Iterator();
  int esperado = 2;
  for (it->Reset(); !it->Fim(); it->Proximo(), esperado += 2) EXPECT_EQ(it->Atual(), esperado);
  t.Put("199", -1);
  auto it2 = t.Iterator();
  int ultimo = 0;
  for (it2->Reset(); !it2->Fim(); it2->Proximo()) ultimo = it2->Atual();
  EXPECT_EQ(ultimo, -1);
}

TEST(HashTable, IteradorGuardaOsValoresDeQuandoFoiFeito) {
  THashTable<const char*> t(256);
  t.Put("a", "A");
  t.Put("b", "B");
  auto it = t.Iterator();
  t.Put("c", "C");
  t.Remove("a");
  t.Put("b", "novo");
  std::vector<std::string> vistos;
  for (it->Reset(); !it->Fim(); it->Proximo()) vistos.emplace_back(it->Atual());
  EXPECT_EQ(vistos, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(it->Fim());
  EXPECT_FALSE(it->Proximo());
  EXPECT_TRUE(it->Fim());
  it->Reset();
  EXPECT_STREQ(it->Atual(), "A");
}
