#include "servidores/tunel/replicacao.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <thread>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/datahora.h"

namespace tunel {

TTempoEsperaRecriarReplicacao::TTempoEsperaRecriarReplicacao(std::chrono::milliseconds minuto, Relogio relogio)
    : fMinuto(minuto), fRelogio(std::move(relogio)) {
  Expirou();
}

std::chrono::steady_clock::time_point TTempoEsperaRecriarReplicacao::Agora() const {
  return fRelogio ? fRelogio() : std::chrono::steady_clock::now();
}

std::string TTempoEsperaRecriarReplicacao::ProximaTentativaTexto() const {
  if (fProxima == std::chrono::steady_clock::time_point{}) return {};
  const double falta = std::chrono::duration<double>(fProxima - Agora()).count() / 86400.0;
  return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", plataforma::Agora() + falta);
}

bool TTempoEsperaRecriarReplicacao::Expirou() {
  const auto agora = Agora();
  if (agora <= fProxima) return false;
  fProxima = agora + fMinuto * fIntervalo;
  if (fIntervalo < 30) {
    int novo = fAnterior + fIntervalo;
    fAnterior = fIntervalo;
    fIntervalo = novo;
  }
  fIntervalo = std::min(30, fIntervalo);
  return true;
}

TPublicadorTunel::TPublicadorTunel(TGerenteComunicacao& gerente, std::string identificador, std::string login,
                                   std::string senha, TNorvaleLogger* logReplica)
    : fGerente(gerente),
      fIdentificador(std::move(identificador)),
      fLogin(std::move(login)),
      fSenha(std::move(senha)),
      fLog(logReplica) {}

TPublicadorTunel::~TPublicadorTunel() { Encerrar(); }

void TPublicadorTunel::Encerrar() {
  std::map<std::string, TReplica> r;
  {
    std::lock_guard g(fTrava);
    r.swap(fReplicas);
  }
  r.clear();  // joins the writers
}

std::string TPublicadorTunel::Chave(const std::string& host, int32_t porta) {
  return fmt::sprintf("%s_%5d", host, porta);
}

void TPublicadorTunel::Publicar(const std::string& topico, const std::string& funcao, const std::string& corpo) {
  // Unit data: the broker keeps it on disk until the device server has acknowledged it.
  TEscopoEnvio escopo(nullptr, true);
  Responder("", topico, funcao, corpo);
}

void TPublicadorTunel::PublicarComConclusao(const std::string& topico, const std::string& funcao,
                                            const std::string& corpo, std::shared_ptr<TConclusaoMensagem> conclusao) {
  // The main broker's copy carries the completion token, which the send queue holds until the
  // broker confirms it; the replicas' copies carry none, so none of them is waited for.
  {
    TEscopoEnvio escopo(std::move(conclusao), true);
    fGerente.EnviarMensagemServidores("", topico, funcao, corpo);
  }
  TEscopoEnvio escopo(nullptr, true);
  EnfileirarReplicas("", topico, funcao, corpo);
}

bool TPublicadorTunel::PublicarConfirmado(const std::string& topico, const std::string& funcao,
                                          const std::string& corpo, std::chrono::milliseconds limite) {
  auto controle = std::make_shared<TControleConfirmacao>();
  PublicarComConclusao(topico, funcao, corpo,
                       std::make_shared<TConclusaoMensagem>(controle, controle->Registrar(funcao)));
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (controle->Pendentes() > 0) {
    if (std::chrono::steady_clock::now() >= fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !controle->Falhou();
}

void TPublicadorTunel::Responder(const std::string& destinatario, const std::string& topico, const std::string& funcao,
                                 const std::string& corpo) {
  fGerente.EnviarMensagemServidores(destinatario, topico, funcao, corpo);
  EnfileirarReplicas(destinatario, topico, funcao, corpo);
}

void TPublicadorTunel::EnfileirarReplicas(const std::string& destinatario, const std::string& topico,
                                          const std::string& funcao, const std::string& corpo) {
  std::lock_guard g(fTrava);
  for (auto& [chave, r] : fReplicas) {
    if (!r.Escritor || r.Escritor->Terminada()) continue;
    try {
      EnfileirarMensagem(*r.Fila, fLog, destinatario, topico, fGerente.Canal().AplicacaoAtual(), funcao, corpo, false);
    } catch (const std::exception&) {
      // a replica that cannot take it loses only its own copy
    }
  }
}

bool TPublicadorTunel::CriarReplicacao(const std::string& host, int32_t porta) {
  const std::string chave = Chave(host, porta);
  std::shared_ptr<TFilaStomp> fila;
  std::unique_ptr<TConexaoStomp> velho;  // an ended writer, freed outside the lock
  {
    std::lock_guard g(fTrava);
    auto& r = fReplicas[chave];
    if (r.Escritor && !r.Escritor->Terminada()) return true;
    if (r.Criando) return false;
    velho = std::move(r.Escritor);
    if (r.Espera && !r.Espera->Expirou()) return false;
    r.Criando = true;
    fila = r.Fila;
    // A replica groups its sends as the main broker's writer does.
    const auto& principal = *fGerente.Canal().Fila();
    fila->DefinirLoteTransacao(principal.LoteTransacao(), principal.TempoLoteTransacao());
  }
  velho.reset();
  std::unique_ptr<TConexaoStomp> escritor;
  try {
    escritor = std::make_unique<TConexaoStomp>(fIdentificador, host, porta, fLog, nullptr, true, fila, fLogin, fSenha);
  } catch (const std::exception& e) {
    if (fLog) fLog->Adicionar(fmt::format("Criar conexão com {}:{} -> {}", host, porta, e.what()), false, {}, stError);
    std::lock_guard g(fTrava);
    auto& r = fReplicas[chave];
    r.Criando = false;
    if (!r.Espera) r.Espera = std::make_unique<TTempoEsperaRecriarReplicacao>();
    throw;
  }
  std::lock_guard g(fTrava);
  auto it = fReplicas.find(chave);
  if (it == fReplicas.end()) return false;  // gone while connecting (shut-down): the writer ends here
  auto& r = it->second;
  r.Criando = false;
  r.Escritor = std::move(escritor);
  r.Desde = plataforma::Agora();
  r.Espera.reset();
  return true;
}

void TPublicadorTunel::RemoverReplicacao(const std::string& host, int32_t porta) {
  std::unique_ptr<TConexaoStomp> w;
  {
    std::lock_guard g(fTrava);
    auto it = fReplicas.find(Chave(host, porta));
    if (it == fReplicas.end()) return;
    w = std::move(it->second.Escritor);
    it->second.Espera.reset();
  }
}

std::string TPublicadorTunel::StatusReplicacao(const std::string& host, int32_t porta) {
  std::lock_guard g(fTrava);
  auto it = fReplicas.find(Chave(host, porta));
  if (it == fReplicas.end()) return "Desconhecido";
  const auto& r = it->second;
  if (r.Escritor && !r.Escritor->Terminada())
    return "Conectado - Desde: " + plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", r.Desde);
  if (r.Espera) return "Desconectado - Próx. Tentativa: " + r.Espera->ProximaTentativaTexto();
  return "Desconectado";
}

bool TPublicadorTunel::ManterReplicas(const std::vector<TConfigReplica>& replicas) {
  bool ok = true;
  for (auto& r : replicas) {
    try {
      if (!CriarReplicacao(r.Host, r.Porta)) ok = false;
    } catch (const std::exception&) {
      ok = false;  // the caller reports it; the other replicas are still tried
    }
  }
  return ok;
}

}  // namespace tunel
