// The macro workers' shared vehicle list, on an embedded seeded database.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "servidores/dbdispositivos/uProcessarMacros.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

using namespace dbd;
using namespace teste_dbd;

namespace {

// A macro worker whose vehicle list is whatever the test puts in `proxima`; a load can be held
// at a gate or made to fail.
class MacrosDeTeste : public TProcessarMacros {
public:
  explicit MacrosDeTeste(TContextoProcessar c) : TProcessarMacros("MacrosDeTeste", std::move(c), 0) {}
  ~MacrosDeTeste() override { EncerrarThread(); }

  std::mutex m;
  std::condition_variable cv;
  bool segurar = false, segurando = false;
  std::vector<std::string> proxima;
  std::atomic<int> falhas{0};
  std::atomic<int> leituras{0};

protected:
  std::vector<PVeiculo> CarregarVeiculos() override {
    ++leituras;
    std::unique_lock l(m);
    segurando = true;
    cv.notify_all();
    cv.wait(l, [&] { return !segurar; });
    segurando = false;
    if (falhas > 0) {
      --falhas;
      throw std::runtime_error("leitura de veículos falhou");
    }
    std::vector<PVeiculo> r;
    int codigo = 0;
    for (const auto& ns : proxima) {
      auto v = std::make_shared<DBDispositivos_Intf::TVeiculoBaixaHistorico>();
      v->NumeroSerie = ns;
      v->CodigoVeiculo = ++codigo;
      r.push_back(v);
    }
    return r;
  }
};

class MacrosBase : public TrabalhadorComBanco {
protected:
  void SetUp() override { PrepararBanco("dbd_macros_base"); }
  void TearDown() override {
    w.reset();
    TrabalhadorComBanco::TearDown();
  }
  void Liberar() {
    std::lock_guard g(w->m);
    w->segurar = false;
    w->cv.notify_all();
  }
  std::unique_ptr<MacrosDeTeste> w;
};

// A record found before a reload stays whole after it (the reload builds new records); the
// lookup is exact, letter case included, and a serial listed twice finds the first.
TEST_F(MacrosBase, RegistroEncontradoSobreviveARecarga) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  w->proxima = {"K0000001", "k0000001", "N0000002", "N0000002"};
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 1; }));
  auto a = w->BuscarVeiculo("K0000001");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->CodigoVeiculo, 1);
  EXPECT_EQ(w->BuscarVeiculo("k0000001")->CodigoVeiculo, 2);
  EXPECT_EQ(w->BuscarVeiculo("N0000002")->CodigoVeiculo, 3);
  EXPECT_FALSE(w->BuscarVeiculo("K000000"));
  {
    std::lock_guard g(w->m);
    w->proxima = {"N0000009", "K0000001"};
  }
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 2; }));
  EXPECT_EQ(a->NumeroSerie, "K0000001");  // still the old record, untouched
  EXPECT_EQ(a->CodigoVeiculo, 1);
  auto b = w->BuscarVeiculo("K0000001");
  ASSERT_TRUE(b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(b->CodigoVeiculo, 2);
  EXPECT_FALSE(w->BuscarVeiculo("N0000002"));
  EXPECT_EQ(w->QuantidadeVeiculos(), 2u);
}

// Requests made while a reload is pending give one more reload, not one each; a request made
// while the list is being read is not lost; a failed reload keeps the old list and is tried
// again at the next wake-up.
TEST_F(MacrosBase, PedidosDeRecargaSeJuntamEFalhaETentadaDeNovo) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  w->proxima = {"N0000001"};
  w->segurar = true;
  w->Iniciar();
  {
    std::unique_lock l(w->m);
    ASSERT_TRUE(w->cv.wait_for(l, 20s, [&] { return w->segurando; }));
  }
  // The first load is being read: two requests now make one more load.
  w->AtualizarVeiculos();
  w->AtualizarVeiculos();
  Liberar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 2; }));
  const auto ciclos = w->Ciclos();
  w->Acordar();
  ASSERT_TRUE(Aguardar([&] { return w->Ciclos() > ciclos; }));
  EXPECT_EQ(w->leituras.load(), 2);

  w->falhas = 1;
  {
    std::lock_guard g(w->m);
    w->proxima = {"N0000002"};
  }
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->leituras.load() == 3; }));
  ASSERT_TRUE(Aguardar([&] { return w->Ciclos() > ciclos + 1; }));
  EXPECT_TRUE(w->BuscarVeiculo("N0000001"));  // the old list stays after a failed read
  w->Acordar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 3; }));
  EXPECT_FALSE(w->BuscarVeiculo("N0000001"));
  EXPECT_TRUE(w->BuscarVeiculo("N0000002"));
}

// Reporting a sector status while the command-status outlet does not run sends nothing and
// does not fail.
TEST_F(MacrosBase, StatusDeSetorSemSaidaNaoFalha) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  EXPECT_NO_THROW(w->InformarStatusSetor(1, 1, 5, -23, -46, 46000, 46000.1, "N0000001", "7", "001", "", ""));
}

}  // namespace
