#include "servidores/dbclient/comandos/uListasServidor.h"

#include <algorithm>

namespace dbclient {

std::string ChaveComando(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                         const std::string& respostaComando) {
  return numeroSerie + "-" + identificadorDispositivo + "-" + respostaComando;
}

void TListaComandosServidor::Adicionar(TListaComandos entrada) {
  std::lock_guard g(fTrava);
  fChaves.insert(ChaveComando(entrada.NumeroSerie, entrada.IdentificadorDispositivo, entrada.RespostaComando));
  fEntradas.push_back(std::move(entrada));
}

void TListaComandosServidor::AtualizarStatus(const std::string& codigo, const std::string& status) {
  std::lock_guard g(fTrava);
  auto it = std::find_if(fEntradas.begin(), fEntradas.end(), [&](auto& e) { return e.Codigo == codigo; });
  if (it != fEntradas.end()) it->Status = status;
}

void TListaComandosServidor::Remover(const std::string& codigo) {
  std::lock_guard g(fTrava);
  auto it = std::find_if(fEntradas.begin(), fEntradas.end(), [&](auto& e) { return e.Codigo == codigo; });
  if (it == fEntradas.end()) return;
  auto k = fChaves.find(ChaveComando(it->NumeroSerie, it->IdentificadorDispositivo, it->RespostaComando));
  if (k != fChaves.end()) fChaves.erase(k);
  fEntradas.erase(it);
}

void TListaComandosServidor::Limpar() {
  std::lock_guard g(fTrava);
  fEntradas.clear();
  fChaves.clear();
}

std::set<std::string> TListaComandosServidor::ChavesExecutando() const {
  std::lock_guard g(fTrava);
  return {fChaves.begin(), fChaves.end()};
}

std::vector<TListaComandosServidor::TListaComandos> TListaComandosServidor::Entradas() const {
  std::lock_guard g(fTrava);
  return fEntradas;
}

size_t TListaComandosServidor::Quantidade() const {
  std::lock_guard g(fTrava);
  return fEntradas.size();
}

void TListaUsuariosLogados::Adicionar(const std::string& codigo, const std::string& empresa, const std::string& usuario,
                                      TDateTime agora) {
  std::lock_guard g(fTrava);
  // A new login replaces the user's entry: it starts without events, as a new one does.
  fUsuarios[codigo] = TUsuarioLogado{codigo, agora, empresa, false, usuario};
}

void TListaUsuariosLogados::Remover(const std::string& codigo) {
  std::lock_guard g(fTrava);
  fUsuarios.erase(codigo);
}

void TListaUsuariosLogados::Atualizar(const std::string& codigo, bool recebeEventos) {
  std::lock_guard g(fTrava);
  if (auto it = fUsuarios.find(codigo); it != fUsuarios.end()) it->second.RecebeEventos = recebeEventos;
}

std::vector<TListaUsuariosLogados::TUsuarioLogado> TListaUsuariosLogados::Copia() const {
  std::lock_guard g(fTrava);
  std::vector<TUsuarioLogado> r;
  for (auto& [k, u] : fUsuarios) r.push_back(u);
  return r;
}

}  // namespace dbclient
