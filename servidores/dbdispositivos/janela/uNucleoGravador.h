/*
 * Adapts the device store's data module to the interface the window talks to, so the window never
 * handles the module's type. Simple requests are forwarded inline to the module. The bus,
 * garbage-collection and history-command members are not overridden, so the interface's defaults
 * hold: the bus group stays disabled and the history box stays checked and locked.
 */
#pragma once
// The device-data store's data module as its window sees it.
#include <memory>

#include <QString>

#include "servidores/dbdispositivos/janela/uPrincipalServidorDB.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"

namespace janela_servidores {

class TNucleoGravadorDispositivos : public INucleoServidorDB {
public:
  // Keeps a reference to the module, which must therefore outlive this object; the path is taken
  // by value and moved in.
  TNucleoGravadorDispositivos(dbd::TdmPrincipal& dm, std::filesystem::path arquivoDat)
      : dm_(dm), arquivoDat_(std::move(arquivoDat)) {}
  // Hands out a copy, so a caller cannot change the stored path.
  std::filesystem::path ArquivoDat() override { return arquivoDat_; }
  std::string TituloAplicacao() override { return dbd::kAplicacao; }
  TNorvaleLogger& Log() override { return dm_.Log(); }
  void AplicarNivelLog(TLogLevel nivel) override;
  bool Replicado() override { return dm_.Replicado(); }
  void AtualizarListaIgnorados(bool replicado, bool forcar) override { dm_.AtualizarListaIgnorados(replicado, forcar); }
  bool EnvioListaMotoristas() override;
  void DefinirEnvioListaMotoristas(bool v) override;
  void EnviarConfiguracoesGerais() override { dm_.EnviarConfiguracoesGerais(); }
  void AtualizarVeiculos() override { dm_.AtualizarVeiculos(); }
  void TestarDBC() override;
  void AplicarConexao(const std::string& identificador, const std::string& ip, int porta, TLogLevel nivel) override;
  void DefinirNaoEnviarCG(bool v) override;
  std::array<std::optional<std::string>, rtTotalRotulos> Resumos() override;
  std::string InformacaoLeituraStomp() override { return dm_.Gerente().InformacaoLeituraStomp(); }

private:
  // Not owned: nothing here creates or destroys the module.
  dbd::TdmPrincipal& dm_;
  std::filesystem::path arquivoDat_;
};

// The store's window over its data module, caption included.
std::unique_ptr<TfrmPrincipalServidorDB> CriarJanelaGravador(dbd::TdmPrincipal& dm,
                                                             const std::filesystem::path& arquivoDat,
                                                             std::unique_ptr<INucleoServidorDB>& nucleo);

}  // namespace janela_servidores
