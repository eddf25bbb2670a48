/*
 * Presents the history store's data module through the interface that the store window expects.
 * Nearly every method forwards straight to the module, so the adapter keeps no settings of its own
 * and the window sees the module's current state. The longer calls are in the .cpp, next to the
 * factory that pairs an adapter with its window.
 */
#pragma once
// The history store's data module as the store's window sees it: the same window, caption
// "Servidor DB - Quorel", with "Inserir Comando Historico" in the operator's hands.
#include <memory>

#include "servidores/dbdispositivos/janela/uPrincipalServidorDB.h"
#include "servidores/historico/uDMPrincipal.h"

namespace janela_servidores {

// Holds the module by reference and does not own it, so the module must outlive the adapter and
// the window using it.
class TNucleoGravadorHistorico : public INucleoServidorDB {
public:
  TNucleoGravadorHistorico(hist::TdmPrincipal& dm, std::filesystem::path arquivoDat)
      : dm_(dm), arquivoDat_(std::move(arquivoDat)) {}
  std::filesystem::path ArquivoDat() override { return arquivoDat_; }
  std::string TituloAplicacao() override { return hist::kAplicacao; }
  TNorvaleLogger& Log() override { return dm_.Log(); }
  void AplicarNivelLog(TLogLevel nivel) override { dm_.Log().SetLogLevel(nivel); }
  bool Replicado() override { return dm_.Replicado(); }
  void AtualizarListaIgnorados(bool replicado, bool forcar) override { dm_.AtualizarReplicacao(replicado, forcar); }
  // True lets the operator change the setting that the next two methods read and write directly on
  // the module, with no copy here.
  bool ComandoHistoricoAlteravel() override { return true; }
  bool InserirComandoHistorico() override { return dm_.InserirComandoHistorico.load(); }
  void DefinirInserirComandoHistorico(bool v) override { dm_.InserirComandoHistorico = v; }
  // Does nothing in this program: the interface requires the method, but this adapter sends no
  // general settings.
  void EnviarConfiguracoesGerais() override {}
  void AtualizarVeiculos() override { dm_.AtualizarVeiculos(); }
  void TestarDBC() override;
  void AplicarConexao(const std::string& identificador, const std::string& ip, int porta, TLogLevel nivel) override;
  std::array<std::optional<std::string>, rtTotalRotulos> Resumos() override;
  std::string InformacaoLeituraStomp() override { return dm_.Gerente().InformacaoLeituraStomp(); }
  bool BusHabilitado() override { return dm_.BusHabilitado(); }
  void AplicarConexaoBus(bool ligado, const std::string& tipo, const std::string& url) override {
    dm_.AplicarConexaoBus(ligado, tipo, url);
  }

private:
  hist::TdmPrincipal& dm_;
  std::filesystem::path arquivoDat_;
};

std::unique_ptr<TfrmPrincipalServidorDB> CriarJanelaGravadorHistorico(hist::TdmPrincipal& dm,
                                                                      const std::filesystem::path& arquivoDat,
                                                                      std::unique_ptr<INucleoServidorDB>& nucleo);

}  // namespace janela_servidores
