#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Which tunnel holds each unit; queued changes applied every 200 ms by its own thread.
class TThreadListaAVL {
public:
  explicit TThreadListaAVL(std::function<void(const std::vector<std::string>&, const std::string&)> funcao = {});
  ~TThreadListaAVL();
  void AdicionarListaConectados(const std::string& tunel, const std::string& serie) { Enfileirar(0, tunel, serie); }
  void RemoverListaConectados(const std::string& tunel, const std::string& serie) { Enfileirar(1, tunel, serie); }
  void LimparListaConectados() { Enfileirar(2, "", ""); }
  void AddThreadAtiva();
  void DelThreadAtiva();
  int getTotalThreadsAtivas() const { return fThreadsAtivas.load(); }
  std::string getTunel(const std::string& serie);
  std::vector<std::string> Todos();
  // How many tunnels hold at least one unit now.
  size_t TuneisComUnidades();
  // Applies what is queued now (the thread does it every 200 ms; tests call it).
  void TratarListaTemp();

private:
  struct Item {
    int op;
    std::string tunel, serie;
  };
  void Enfileirar(int op, std::string tunel, std::string serie);
  std::mutex csListaTemp, csListaConectados;
  std::vector<Item> ListaTemp;
  std::vector<std::pair<std::string, std::vector<std::string>>> FListaZOROConectados;
  std::atomic<int> fThreadsAtivas{0};
  std::atomic<bool> fContagemAlterada{false};  // the display shows the new count at the next pass
  std::function<void(const std::vector<std::string>&, const std::string&)> FFuncao;
  std::jthread fThread;
};
