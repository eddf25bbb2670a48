#pragma once
// Fixture and helpers of the generated conformance tests: a server on a free loopback port with
// the echo services, one channel with a live session, and the record of what the echoes got.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "contrato/Unidades.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/remoto/servidor.h"

namespace conf {

// A test object with its plain fields set from k (so that two positions never look alike).
void Preencher(contrato::TROComplexType& o, int k);
template <class T>
std::unique_ptr<T> Objeto(int k) {
  auto o = std::make_unique<T>();
  Preencher(*o, k);
  return o;
}

class Registro {
public:
  void Adicionar(std::string nome, std::vector<std::string> valores) {
    {
      std::lock_guard l(fMutex);
      fItens.emplace_back(std::move(nome), std::move(valores));
    }
    fCv.notify_all();
  }
  // The last call recorded must be this one with exactly these values, in this order.
  void Conferir(const std::string& nome, const std::vector<std::string>& valores) {
    std::lock_guard l(fMutex);
    ASSERT_FALSE(fItens.empty()) << nome << " reached no implementation";
    EXPECT_EQ(fItens.back().first, nome);
    EXPECT_EQ(fItens.back().second, valores) << nome << ": values differ in content or order";
  }
  void ConferirSequencia(const std::vector<std::pair<std::string, std::vector<std::string>>>& esperados) {
    std::unique_lock l(fMutex);
    fCv.wait_for(l, std::chrono::seconds(20), [&] { return fItens.size() >= esperados.size(); });
    ASSERT_EQ(fItens.size(), esperados.size());
    for (size_t i = 0; i < esperados.size(); ++i) {
      EXPECT_EQ(fItens[i].first, esperados[i].first);
      EXPECT_EQ(fItens[i].second, esperados[i].second) << esperados[i].first;
    }
  }

private:
  std::mutex fMutex;
  std::condition_variable fCv;
  std::vector<std::pair<std::string, std::vector<std::string>>> fItens;
};

}  // namespace conf

class ConformidadeRemota : public ::testing::Test {
protected:
  ConformidadeRemota() {
    // Each test registers only its own unit: two units declare classes of the same name, and
    // the binary message names a class without its unit.
    remoto::ConfigServidor c;
    c.PermitirSemSessao = true;
    fServidor = std::make_unique<remoto::Servidor>(c);
  }
  void Iniciar() {
    fServidor->Iniciar();
    remoto::ConfigCanal cc;
    cc.Porta = fServidor->Porta();
    cc.TempoLimite = std::chrono::seconds(20);
    fCanal = std::make_unique<remoto::Canal>(cc);
    fServidor->Sessoes().ProcurarOuCriar(fCanal->ClientId());
  }
  ~ConformidadeRemota() override {
    fCanal.reset();
    fServidor.reset();
  }
  remoto::Servidor& Servidor() { return *fServidor; }
  remoto::Canal& Canal() { return *fCanal; }
  conf::Registro& Registro() { return fRegistro; }

private:
  conf::Registro fRegistro;
  std::unique_ptr<remoto::Servidor> fServidor;
  std::unique_ptr<remoto::Canal> fCanal;
};
