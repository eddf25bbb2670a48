#include "componentes/Utils/uConfiguracoesGerais.h"

#include "componentes/norvale/NorvaleLogger.h"

TConfigGeral::TConfigGeral() {
  fConfigAMQ.Ip = "localhost";
  fConfigAMQ.Porta = 61613;
}

void TConfigGeral::AjustarParametros(TLogLevel logGeral, const std::string& hostAMQ, int32_t portaAMQ, TLogLevel logAMQ,
                                     bool replicado, bool houveAlteracao) {
  AlterarConfiguracoes(TAlteracaoConfigGeral{logGeral, hostAMQ, portaAMQ, logAMQ, replicado, houveAlteracao});
}

void TConfigGeral::AlterarConfiguracoes(TLogLevel logGeral, const std::string& hostAMQ, int32_t portaAMQ,
                                        TLogLevel logAMQ, bool replicado, bool houveAlteracao) {
  AlterarConfiguracoes(TAlteracaoConfigGeral{logGeral, hostAMQ, portaAMQ, logAMQ, replicado, houveAlteracao});
}

void TConfigGeral::AlterarConfiguracoes(const TAlteracaoConfigGeral& a) {
  std::lock_guard g(fTrava);
  if (a.LogGeral) fLogGeral = *a.LogGeral;
  if (a.HostAMQ) fConfigAMQ.Ip = *a.HostAMQ;
  if (a.PortaAMQ) fConfigAMQ.Porta = *a.PortaAMQ;
  if (a.LogAMQ) fLogAMQ = *a.LogAMQ;
  if (a.Replicado) fReplicado = *a.Replicado;
  if (a.HouveAlteracao) fHouveAlteracao = *a.HouveAlteracao;
  ++fGeracao;
}

void TConfigGeral::SetarConfigurado() {
  std::lock_guard g(fTrava);
  fHouveAlteracao = false;
}

void TConfigGeral::SetarConfigurado(uint64_t geracaoAplicada) {
  std::lock_guard g(fTrava);
  if (fGeracao == geracaoAplicada) fHouveAlteracao = false;
}

TConfigGeral::TValores TConfigGeral::Ler() const {
  std::lock_guard g(fTrava);
  return TValores{fLogGeral, fLogAMQ, fConfigAMQ.Ip, fConfigAMQ.Porta, fReplicado, fHouveAlteracao, fGeracao};
}

TLogLevel TConfigGeral::LogGeral() const { return Ler().LogGeral; }
TLogLevel TConfigGeral::LogAMQ() const { return Ler().LogAMQ; }
std::string TConfigGeral::HostAMQ() const { return Ler().HostAMQ; }
int32_t TConfigGeral::PortaAMQ() const { return Ler().PortaAMQ; }
bool TConfigGeral::Replicado() const { return Ler().Replicado; }
bool TConfigGeral::TemAlteracao() const { return Ler().TemAlteracao; }

TConfigGeral& ConfigGeral() {
  static TConfigGeral instancia;
  return instancia;
}

std::optional<TConfigGeral::TValores> TomarConfiguracoesGerais(std::initializer_list<TNorvaleLogger*> logs,
                                                               TConfigServidoresStomp& broker, TConfigGeral& fonte) {
  auto v = fonte.Ler();
  if (!v.TemAlteracao) return std::nullopt;
  fonte.SetarConfigurado(v.Geracao);
  for (auto* l : logs)
    if (l) l->SetLogLevel(v.LogGeral);
  if (!v.HostAMQ.empty()) broker.Ip = v.HostAMQ;
  if (v.PortaAMQ > 0) broker.Porta = v.PortaAMQ;
  return v;
}
