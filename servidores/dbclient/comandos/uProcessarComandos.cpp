#include "servidores/dbclient/comandos/uProcessarComandos.h"

#include <fmt/format.h>

#include <cmath>
#include <random>
#include <set>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/excecoes.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/remoto/servidor.h"
#include "servidores/dbclient/comandos/uComandosBanco.h"
#include "servidores/dbclient/comandos/uComandosSQL.h"

namespace dbclient {

using namespace plataforma::bd;
using ServidorDataBase_Intf::TNovaPendencia;
using TipoGeoReferenciamento_Intf::ListaComandoDispositivo;
using TipoGeoReferenciamento_Intf::ListaStatusComando;

namespace {

constexpr const char* kServidoresPadrao[8][2] = {{"AvlQuorel", "00"},     {"CanQuorel", "12"},  {"MifareQuorel", "31"},
                                                 {"MobileQuorel", "11"},  {"RfidQuorel", "13"}, {"SerialQuorel", "14"},
                                                 {"TecladoQuorel", "10"}, {"APCQuorel", "28"}};
// Stands in for a missing name: no program of the system reads under it.
constexpr const char* kFilaSemNome = "ServidorNaoConfigurado";

// No connection could be had for a report: it waits, however many passes that takes.
NORVALE_EXCECAO(ESemConexaoComandos, Exception);

bool EmAndamento(const std::string& s) { return s == "A" || s == "C" || s == "DBD" || s == "E"; }
bool TempoReal(const std::string& r) { return r == "ITR" || r == "TTR"; }

int Marca() {
  thread_local std::mt19937 g{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 99998)(g);
}

ServidorDataBase_Intf::StatusPendencia StatusCliente(const std::string& s) {
  using namespace ServidorDataBase_Intf;
  if (s == "C") return StatusPendencia_spCarregado;
  if (s == "E") return StatusPendencia_spExecutando;
  if (s == "X") return StatusPendencia_spExecutado;
  return StatusPendencia_spAguardando;
}

ServidorDataBase_Intf::ResultadoPendencia ResultadoCliente(const std::string& r) {
  using namespace ServidorDataBase_Intf;
  if (r == "F") return ResultadoPendencia_rpFalha;
  if (r == "C") return ResultadoPendencia_rpCancelada;
  if (r == "D") return ResultadoPendencia_rpDesconectado;
  return ResultadoPendencia_rpSucesso;
}

void Desfazer(TPoolConexoes::TConexaoPool& c, const std::exception& e) noexcept {
  if (!c) return;
  try {
    if (ErroDeConexao(e)) {
      c.Perdida(e);
      return;
    }
    if (c.Banco().Anexo()) c.Transacao().Rollback();
  } catch (...) {
    // The failure that brought us here is logged by the caller; a rollback on a broken attachment
    // fails too and adds nothing.
  }
}

}  // namespace

TProcessarComandos::TProcessarComandos(const TOpcoesComandos& opcoes, TListaComandosServidor& janela)
    : TTrabalhadorComandos(opcoes, "TProcessarComandos"), fJanela(janela) {}

TProcessarComandos::~TProcessarComandos() { Parar(); }

void TProcessarComandos::Inicializar() {
  // Yesterday: the clean-up runs on the first pass.
  fProximaLimpeza = std::floor(Agora()) - 1;
  Acordar();
}

// ---- entry ----------------------------------------------------------------------------------

void TProcessarComandos::InformarComando(const TComandoDispositivo& comando, const std::string& idSessao) {
  auto& log = *fOpcoes.LogComandos;
  try {
    std::lock_guard g(fTravaLista);
    if (fLista.count(comando.Codigo)) {
      log.Adicionar(fmt::format("* [{}.{}] Novo Comando Descartado por já estar na lista | Usuario[{}] Lista[{}]",
                                comando.NumeroSerie, comando.Codigo, comando.CodigoUsuario, fLista.size()),
                    false, {}, stDebug);
      return;
    }
    auto copia = std::make_unique<TComandoDispositivo>();
    copia->Assign(comando);
    // The command carries its own time-out as a duration; from now on it is a moment.
    if (copia->DataHoraTimeOut != 0) copia->DataHoraTimeOut = Agora() + fOpcoes.DeltaTimeOut + copia->DataHoraTimeOut;
    fJanela.Adicionar({std::to_string(copia->Codigo), copia->Descricao, copia->NumeroSerie,
                       copia->IdentificadorDispositivo, copia->DataHoraTimeOut, copia->Status, copia->RespostaComando});
    const int usuario = copia->CodigoUsuario;
    TComandoServidor s;
    s.IdSessao = idSessao;
    s.Comando = std::move(copia);
    fLista.emplace(comando.Codigo, std::move(s));
    fQuantidade = fLista.size();
    log.Adicionar(fmt::format("* [{}.{}] Novo Comando adicionado | Usuario[{}] Lista[{}]", comando.NumeroSerie,
                              comando.Codigo, usuario, fLista.size()),
                  false, {}, stDebug);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, fmt::format("InformarComando({}, {})", comando.NumeroSerie, comando.Codigo), false);
  }
}

void TProcessarComandos::ProcessarLoginAVL(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) {
  std::lock_guard g(fTravaLista);
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    const auto* v = lista[i];
    if (!v) continue;
    fLogins.push_back({v->NumeroSerie, v->Tecnologia, v->Conectado});
    fOpcoes.LogComandos->Adicionar(fmt::format("* [{}] Processar Login", v->NumeroSerie), false, {}, stDebug);
  }
}

void TProcessarComandos::CancelarComandos(const std::vector<int64_t>& codigos) {
  {
    std::lock_guard g(fTravaCancelar);
    fCancelar.insert(fCancelar.end(), codigos.begin(), codigos.end());
  }
  Acordar();
}

bool TProcessarComandos::RetirarNaoEntregue(int64_t codigo) {
  std::lock_guard g(fTravaLista);
  auto it = fLista.find(codigo);
  if (it == fLista.end()) return true;
  if (it->second.Entregue || it->second.Comando->Status != "P") return false;
  Remover(it);
  return true;
}

void TProcessarComandos::MontarListaServidores() {
  std::lock_guard g(fTravaServidores);
  if (fServidores.size() >= 7) return;
  fOpcoes.LogComandos->Adicionar("MontarListaServidores", false, {}, stDebug);
  try {
    plataforma::config::ArquivoIni ini(fOpcoes.ArquivoConfiguracao);
    long long total = ini.LerInteiro("Servidores", "Total", -1);
    fServidores.assign(8, {});
    if (total == -1) {
      ini.GravarInteiro("Servidores", "Total", 8);
      for (int i = 0; i < 8; ++i) {
        ini.GravarTexto("Servidores", "Nome_Fila_" + std::to_string(i), kServidoresPadrao[i][0]);
        ini.GravarTexto("Servidores", "Identificador_" + std::to_string(i), kServidoresPadrao[i][1]);
        fServidores[i] = {kServidoresPadrao[i][0], kServidoresPadrao[i][1]};
      }
      ini.Salvar();
      return;
    }
    for (long long i = 0; i < std::min<long long>(total, 8); ++i) {
      fServidores[i].NomeFila = ini.LerTexto("Servidores", "Nome_Fila_" + std::to_string(i), kFilaSemNome);
      fServidores[i].Identificador = ini.LerTexto("Servidores", "Identificador_" + std::to_string(i), "");
    }
  } catch (const std::exception& e) {
    fOpcoes.LogComandos->AdicionarErroCritico(&e, "MontarListaServidores", false);
  }
}

std::string TProcessarComandos::NomeFilaServidor(int indice) {
  std::lock_guard g(fTravaServidores);
  if (indice < 0 || indice >= static_cast<int>(fServidores.size())) return {};
  return fServidores[indice].NomeFila;
}

std::vector<TProcessarComandos::TServidor> TProcessarComandos::Servidores() {
  std::lock_guard g(fTravaServidores);
  return fServidores;
}

bool TProcessarComandos::LeituraBanco() {
  std::lock_guard g(fTravaFlag);
  return fLeituraBanco;
}

void TProcessarComandos::SetarLeituraBanco(bool valor) {
  {
    std::lock_guard g(fTravaFlag);
    fLeituraBanco = valor;
  }
  fOpcoes.LogComandos->Adicionar(std::string("SetarLeituraBanco:") + (valor ? "true" : "false"), false, {}, stDebug);
  if (valor) Acordar();
}

void TProcessarComandos::AtualizarStatusCliente(const ListaStatusComando& lista) {
  std::lock_guard g(fTravaStatus);
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    const auto* r = lista[i];
    if (!r) continue;
    if (!r->NumeroSerie.empty() || r->Codigo > 0) {
      auto copia = std::make_unique<TStatusComando>();
      copia->Assign(*r);
      fFilaStatus.push_back({std::move(copia), 0});
      fOpcoes.LogComandos->Adicionar(
          fmt::format("* [{}.{}] A Atualizar Status para {}", r->NumeroSerie, r->Codigo, r->Status), false, {},
          stDebug);
    } else {
      fOpcoes.LogComandos->Adicionar(fmt::format("* [{}.{}] Status não alterado para \"{}\" por falta de Identificação",
                                                 r->NumeroSerie, r->Codigo, r->Status),
                                     false, {}, stDebug);
    }
  }
}

void TProcessarComandos::AtualizarStatusCliente(int64_t codigo, const std::string& status,
                                                const std::string& tecnologia, const std::string& dispositivo,
                                                const std::string& numeroSerie, TDateTime reconexao) {
  if (numeroSerie.empty() && codigo <= 0) {
    ListaStatusComando l;
    auto& r = l.Add();
    r.Codigo = codigo;
    r.Status = status;
    AtualizarStatusCliente(l);  // logged there as unidentified
    return;
  }
  auto r = std::make_unique<TStatusComando>();
  r->Codigo = codigo;
  r->Status = status;
  r->IdentificadorTecnologia = tecnologia;
  r->IdentificadorDispositivo = dispositivo;
  r->NumeroSerie = numeroSerie;
  std::lock_guard g(fTravaStatus);
  fOpcoes.LogComandos->Adicionar(fmt::format("* [{}.{}] A Atualizar Status para {}{}", numeroSerie, codigo, status,
                                             reconexao != 0 ? " (Aguardando Reconexao)" : ""),
                                 false, {}, stDebug);
  fFilaStatus.push_back({std::move(r), 0, reconexao});
}

size_t TProcessarComandos::StatusNaFila() {
  std::lock_guard g(fTravaStatus);
  return fFilaStatus.size();
}

std::vector<TProcessarComandos::TSituacao> TProcessarComandos::Situacao() {
  std::lock_guard g(fTravaLista);
  std::vector<TSituacao> r;
  for (auto& [k, s] : fLista)
    r.push_back(
        {k, s.Comando->Status, s.ProximoEnvio, s.Comando->DataHoraTimeOut, s.IdSessao, s.Comando->RespostaComando});
  return r;
}

void TProcessarComandos::Remover(std::map<int64_t, TComandoServidor>::iterator it) {
  fOpcoes.LogComandos->Adicionar(
      fmt::format("RemoverComandoLista [{}]: {}", it->second.Comando->NumeroSerie, it->first), false, {}, stDebug);
  fJanela.Remover(std::to_string(it->first));
  fLista.erase(it);
  fQuantidade = fLista.size();
}

// ---- time-out pass --------------------------------------------------------------------------

void TProcessarComandos::ProcessarTimeOut() {
  auto& log = *fOpcoes.LogComandos;
  const TDateTime agora = Agora();
  {
    std::lock_guard g(fTravaLista);
    TPoolConexoes::TConexaoPool c;
    std::string passo = "Percorrer Lista";
    try {
      for (auto it = fLista.begin(); it != fLista.end();) {
        auto& s = it->second;
        auto& k = *s.Comando;
        bool remover = false;
        if (k.RespostaComando == "ITR") {
          // A started real-time tracking stops a while after it was executed.
          if (s.ProximoEnvio != 0 && s.ProximoEnvio <= agora) MontarComandoPararTempoReal(s);
        } else {
          remover = k.Status == "F" || (k.DataHoraTimeOut != 0 && k.DataHoraTimeOut < agora);
          // "A" too: the unit may have logged in before its device server gave the command back.
          if (!remover && (k.Status == "C" || k.Status == "DBD" || k.Status == "A") && s.ProximoEnvio <= agora) {
            log.Adicionar(fmt::format("--> [{}] Alterando Status por TimeOut {} de <{}> para <P>", k.NumeroSerie,
                                      k.Codigo, k.Status),
                          false, {}, stDebug);
            k.Status = "P";
            fJanela.AtualizarStatus(std::to_string(k.Codigo), k.Status);
          }
        }
        if (!remover) {
          ++it;
          continue;
        }
        if (k.Status != "X" && !s.FinalizadoNoBanco) {
          passo = "FinalizarPendencias";
          for (int tentativa = 1;; ++tentativa) {
            try {
              if (!c) c = fOpcoes.ObterConexao();
              FinalizarPendencia(c, k.Codigo);
              c.Commit();
              break;
            } catch (const std::exception& e) {
              Desfazer(c, e);
              if (ErroDeConexao(e)) c = {};
              log.Adicionar(fmt::format("<{}.ProcessarTimeout> {} [Tentativa: {}]", Nome(), e.what(), tentativa), false,
                            {}, stError);
              if (tentativa >= 3)
                throw Exception(
                    fmt::format("{} - Excedeu número de tentativas [{}] -> {}", Nome(), tentativa, e.what()));
            }
          }
        }
        auto proximo = std::next(it);
        Remover(it);
        it = proximo;
      }
    } catch (const std::exception& e) {
      if (c) Desfazer(c, e);
      log.AdicionarErroCritico(&e, "ProcessarTimeOut." + passo, false);
    }
  }
  // The stops built above are written and queued once.
  auto parar = std::move(fParar);
  fParar.clear();
  for (auto& cmd : parar) {
    try {
      EnviarComandoDispositivo(*cmd);
    } catch (const std::exception& e) {
      log.AdicionarErroCritico(&e, "EnviarComandoDispositivo", false);
    }
  }
}

void TProcessarComandos::MontarComandoPararTempoReal(TComandoServidor& s) {
  const auto& k = *s.Comando;
  for (auto& [codigo, outro] : fLista)
    if (outro.Comando->RespostaComando == "TTR" && outro.Comando->CodigoUsuario == k.CodigoUsuario &&
        outro.Comando->NumeroSerie == k.NumeroSerie)
      return;
  for (auto& p : fParar)
    if (p->CodigoUsuario == k.CodigoUsuario && p->NumeroSerie == k.NumeroSerie) return;
  TPoolConexoes::TConexaoPool c;
  try {
    c = fOpcoes.ObterConexao();
    const TComandoCatalogo cat = LerComandoCatalogo(c, sql::Comandos_GetCodigoComando, k.IdentificadorTecnologia, "");
    c.Commit();
    const auto timeOut = LerHora(cat.TextoTimeOut);
    if (!timeOut)
      throw EConvertError(
          fmt::format("'{}' is not a valid time (TTR of technology {})", cat.TextoTimeOut, k.IdentificadorTecnologia));
    auto t = std::make_unique<TComandoDispositivo>();
    t->CodigoDispositivo = k.CodigoDispositivo;
    t->CodigoAVL = k.CodigoDispositivo;
    t->CodigoVeiculo = k.CodigoVeiculo;
    t->CodigoUsuario = k.CodigoUsuario;
    t->DataHoraTimeOut = *timeOut;
    t->Descricao = "Termino Tempo Real - DBClient";
    t->IdentificadorDispositivo = k.IdentificadorDispositivo;
    t->IdentificadorTecnologia = k.IdentificadorTecnologia;
    t->NumeroSerie = k.NumeroSerie;
    t->IdentificadorComando = cat.Identificador;
    t->Parametros = cat.Parametros;
    t->RespostaComando = "TTR";
    t->Status = "P";
    fParar.push_back(std::move(t));
  } catch (const std::exception& e) {
    Desfazer(c, e);
    // Tried again on every pass while the start stays in flight: logged once.
    if (!s.ParadaSemCatalogoLogada) fOpcoes.LogComandos->AdicionarErroCritico(&e, "MontarComandoPararTempoReal", false);
    s.ParadaSemCatalogoLogada = true;
  }
}

void TProcessarComandos::EnviarComandoDispositivo(TComandoDispositivo& cmd) {
  TPoolConexoes::TConexaoPool c;
  try {
    c = fOpcoes.ObterConexao();
    cmd.Codigo = GerarCodigoComando(c);
    InserirPendencia(c, cmd, Agora());
    c.Commit();
  } catch (const std::exception& e) {
    Desfazer(c, e);
    throw;
  }
  c.Devolver();
  InformarComando(cmd, kSessaoNula);
}

// ---- the pass -------------------------------------------------------------------------------

void TProcessarComandos::Processar() {
  const TDateTime agora = Agora();
  LimpezaDiaria(agora);
  if (LeituraBanco()) {
    fJanela.InformarLeituraBanco(true);
    InicializarComandos();
  }
  ProcessarLogins(agora);
  if (Terminando()) return;
  EnviarComandoServidor(Agora());
  ProcessarCancelarComandos();
  std::vector<TStatusFila> status;
  {
    std::lock_guard g(fTravaStatus);
    status.swap(fFilaStatus);
  }
  if (!status.empty()) InformarClient(std::move(status));
}

void TProcessarComandos::LimpezaDiaria(TDateTime agora) {
  if (agora <= fProximaLimpeza) return;
  TPoolConexoes::TConexaoPool c;
  try {
    c = fOpcoes.ObterConexao();
    TComando f(c.Transacao(), sql::Comandos_FinalizarAntigos);
    f.SetDateTime("INICIO", std::floor(agora) - 3);
    f.SetDateTime("FIM", agora - 2);
    f.Executar();
    c.Commit();
    // Tomorrow at 02:00.
    fProximaLimpeza = std::floor(agora) + 1 + 2.0 / 24;
  } catch (const std::exception& e) {
    Desfazer(c, e);
    fOpcoes.LogComandos->AdicionarErroCritico(&e, "VerificarComandosAbertos", false);
  }
}

void TProcessarComandos::InicializarComandos() {
  std::lock_guard g(fTravaLista);
  const int marca = Marca();
  fOpcoes.logConexoes->Adicionar(fmt::format("InicializarComandos: {:04}", marca), false, {}, stDebug);
  TPoolConexoes::TConexaoPool c;
  try {
    c = fOpcoes.ObterConexao();
    TComando q(c.Transacao(), sql::Comandos_Inicializar);
    q.SetDateTime("DESDE", Agora() - 2);
    q.Executar();
    auto texto = [&](const char* campo) {
      auto f = q.Campo(campo);
      return f.IsNull() ? std::string() : f.AsString();
    };
    while (q.Proximo()) {
      TComandoDispositivo k;
      k.Codigo = q.Campo("CODIGO").AsInt64();
      k.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").IsNull() ? 0 : q.Campo("CODIGODISPOSITIVO").AsInteger();
      k.CodigoAVL = q.Campo("CODIGOAVL").IsNull() ? k.CodigoDispositivo : q.Campo("CODIGOAVL").AsInteger();
      k.CodigoUsuario = q.Campo("CODIGOUSUARIO").IsNull() ? 0 : q.Campo("CODIGOUSUARIO").AsInteger();
      // Stored as a moment; entering the list again it would be taken for a duration.
      k.DataHoraTimeOut = 0;
      k.Descricao = texto("DESCRICAO");
      k.NumeroSerie = texto("NUMERO_SERIE");
      k.IdentificadorComando = texto("IDENTIFICADOR_COMANDO");
      k.IdentificadorDispositivo = texto("IDENTIFICADOR_DISPOSITIVO");
      k.IdentificadorTecnologia = texto("IDENTIFICADOR_TECNOLOGIA");
      k.Parametros = texto("PARAMETROS");
      k.RespostaComando = texto("RESPOSTACOMANDO");
      k.InformacaoAdicional = texto("INFORMACAO_ADICIONAL");
      k.Status = texto("STATUS");
      const TDateTime timeOut = q.Campo("DATAHORA_TIMEOUT").IsNull() ? 0 : q.Campo("DATAHORA_TIMEOUT").AsDateTime();
      InformarComando(k, kSessaoNula);
      if (timeOut != 0)
        if (auto it = fLista.find(k.Codigo); it != fLista.end()) it->second.Comando->DataHoraTimeOut = timeOut;
    }
    c.Commit();
    SetarLeituraBanco(false);
    fJanela.InformarLeituraBanco(false);
  } catch (const std::exception& e) {
    Desfazer(c, e);
    fOpcoes.LogComandos->AdicionarErroCritico(&e, "InicializarComandos", false);
  }
}

void TProcessarComandos::ProcessarLogins(TDateTime agora) {
  bool pausar = false;
  {
    std::lock_guard g(fTravaLista);
    if (fLogins.empty()) return;
    for (auto& v : fLogins) {
      if (v.Conectado != "T") continue;
      for (auto& [codigo, s] : fLista) {
        auto& k = *s.Comando;
        if (k.NumeroSerie != v.NumeroSerie || k.IdentificadorTecnologia != v.Tecnologia) continue;
        // A command given back for the unit's absence goes out at once: no device server holds it.
        if (k.Status == "A" || (s.ProximoEnvio <= agora && (k.Status == "C" || k.Status == "DBD"))) {
          fOpcoes.LogComandos->Adicionar(
              fmt::format("--> [{}] Alterando Status {} de <{}> para <P>", k.NumeroSerie, k.Codigo, k.Status), false,
              {}, stDebug);
          k.Status = "P";
          fJanela.AtualizarStatus(std::to_string(codigo), k.Status);
        }
      }
    }
    fLogins.clear();
    pausar = fPausaPendente;
    fPausaPendente = false;
  }
  // Once in the worker's life, after the first logins: units coming back together get a moment
  // to report in. The list stays free meanwhile, so commands and reports keep arriving.
  if (pausar) {
    fOpcoes.LogComandos->Adicionar("Esperar por 30s", false, {}, stDebug);
    fEmPausa = true;
    Dormir(fOpcoes.PausaPrimeiroLogin);
    fEmPausa = false;
  }
}

void TProcessarComandos::EnviarComandoServidor(TDateTime agora) {
  auto& log = *fOpcoes.LogComandos;
  ListaComandoDispositivo escolhidos;
  {
    std::lock_guard g(fTravaLista);
    // A unit is busy while one of its commands is in progress.
    std::set<std::pair<std::string, std::string>> ocupadas, escolhidas;
    for (auto& [codigo, s] : fLista)
      if (EmAndamento(s.Comando->Status)) ocupadas.emplace(s.Comando->NumeroSerie, s.Comando->IdentificadorTecnologia);
    for (auto& [codigo, s] : fLista) {
      auto& k = *s.Comando;
      if (k.Status != "P") continue;
      std::pair unidade{k.NumeroSerie, k.IdentificadorTecnologia};
      if (ocupadas.count(unidade)) {
        log.Adicionar(fmt::format("--> [{}.{}] Aguardar Comando", k.NumeroSerie, codigo), false, {}, stDebug);
        continue;
      }
      if (!escolhidas.insert(unidade).second) continue;
      // Marked while the list is held: the send below runs without it, and a command on its way
      // must not be taken out as if no device server had it.
      s.Entregue = true;
      escolhidos.Add().Assign(k);
      log.Adicionar(fmt::format("--> [{}] Comando {} Adicionado para envio", k.NumeroSerie, codigo), false, {},
                    stDebug);
    }
  }
  if (escolhidos.GetCount() == 0) return;
  try {
    const auto servidores = Servidores();
    if (servidores.empty()) log.Adicionar("Lista de servidores vazia!", false, {}, stError);
    TCanalComunicacao* canal = fOpcoes.Canal ? fOpcoes.Canal() : nullptr;
    for (auto& sv : servidores) {
      if (sv.NomeFila.empty()) continue;
      ListaComandoDispositivo lote;
      for (int32_t i = 0; i < escolhidos.GetCount(); ++i)
        if (escolhidos[i]->IdentificadorDispositivo == sv.Identificador) lote.Add().Assign(*escolhidos[i]);
      if (lote.GetCount() == 0) continue;
      log.Adicionar(fmt::format("Enviando {:02} comandos para fila {}", lote.GetCount(), sv.NomeFila), false, {},
                    stDebug);
      if (!canal) continue;
      canal->SolicitarInformacaoObjetosRO("", sv.NomeFila, "ReceberComandos", {"Comandos"}, {&lote});
      ++fMensagens;
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "EnviarComandoServidor", false);
    log.Adicionar(" * * COMANDOS NÃO ADICIONADOS * *", false, {}, stError);
    return;
  }
  // Marked sent, also those no server matched: they come back to "P" after the list time-out.
  std::lock_guard g(fTravaLista);
  for (int32_t i = 0; i < escolhidos.GetCount(); ++i) {
    auto it = fLista.find(escolhidos[i]->Codigo);
    if (it == fLista.end()) continue;
    auto& s = it->second;
    s.Comando->Status = "C";
    if (s.Comando->RespostaComando != "ITR") s.ProximoEnvio = agora + fOpcoes.TimeOutLista;
    fJanela.AtualizarStatus(std::to_string(it->first), "C");
    log.Adicionar(fmt::format("--> [{}] Status do comando {} alterado para <C>", s.Comando->NumeroSerie, it->first),
                  false, {}, stDebug);
  }
}

void TProcessarComandos::ProcessarCancelarComandos() {
  std::vector<int64_t> codigos;
  {
    std::lock_guard g(fTravaCancelar);
    codigos.swap(fCancelar);
  }
  if (codigos.empty()) return;
  fOpcoes.LogComandos->Adicionar(fmt::format("Cancelando {} comandos", codigos.size()), false, {}, stDebug);
  TPoolConexoes::TConexaoPool c;
  try {
    std::lock_guard g(fTravaLista);
    for (int64_t codigo : codigos) {
      auto it = fLista.find(codigo);
      if (it == fLista.end()) continue;
      if (!c) c = fOpcoes.ObterConexao();
      TComando f(c.Transacao(), sql::FinalizarPendenciasJustificativa);
      f.SetInt64("CODIGO", codigo);
      f.SetString("DESCRICAO", "Comando Finalizado pelo DB-Client");
      f.Executar();
      c.Commit();
      Remover(it);
    }
    Acordar();
  } catch (const std::exception& e) {
    Desfazer(c, e);
    fOpcoes.LogComandos->AdicionarErroCritico(&e, "ProcessarCancelarComandos", false);
  }
}

// ---- status reports -------------------------------------------------------------------------

void TProcessarComandos::InformarClient(std::vector<TStatusFila> lista) {
  auto& log = *fOpcoes.LogComandos;
  std::lock_guard g(fTravaLista);
  fOpcoes.logConexoes->Adicionar(fmt::format("InformarClient: {:04}", Marca()), false, {}, stDebug);
  log.Adicionar(fmt::format("Atualizando Status de {} comandos", lista.size()), false, {}, stDebug);
  // An "X" given with a time to try again did not reach the unit: taken for executed, the command
  // would be finished unsent, and the unit's next commands would follow as if it had arrived. It
  // waits for the unit instead ("A"). Real-time tracking keeps its own course (its stop follows).
  for (auto& r : lista) {
    if (r.Reconexao == 0 || r.Status->Status != "X") continue;
    // A late report for a command finished meanwhile must not bring it back.
    auto it = fLista.find(r.Status->Codigo);
    if (it == fLista.end() || TempoReal(it->second.Comando->RespostaComando) || it->second.Comando->Status == "F")
      continue;
    r.Status->Status = "A";
    log.Adicionar(fmt::format("[{}] Comando {} Aguardando Reconexao", r.Status->NumeroSerie, r.Status->Codigo), false,
                  {}, stDebug);
  }
  // First the database, for the whole batch in one transaction: the rows of the commands the
  // reports finish. Only once that is committed do the reports change the list and reach the
  // clients, so a batch whose database step failed is applied whole at the next pass.
  TPoolConexoes::TConexaoPool c;
  try {
    std::set<int64_t> finalizar;
    for (auto& r : lista) Finalizados(*r.Status, finalizar);
    if (!finalizar.empty()) {
      Conectar(c);
      TComando f(c.Transacao(), sql::FinalizarPendencias);  // prepared once for the batch
      for (int64_t codigo : finalizar) {
        f.SetInt64("CODIGO", codigo);
        f.Executar();
      }
      c.Commit();
    }
  } catch (const std::exception& e) {
    Desfazer(c, e);
    log.AdicionarErroCritico(&e, "ProcessarComandos.InformarClient", false);
    // A database that cannot be reached fails every batch alike: the reports wait as long as it
    // takes, ahead of those queued meanwhile. A batch that keeps failing on its own is given up
    // after its third try.
    const bool semBanco = ErroDeConexao(e) || dynamic_cast<const ESemConexaoComandos*>(&e);
    std::vector<TStatusFila> devolver;
    for (auto& r : lista) {
      if (!semBanco && ++r.Tentativas >= 3) {
        log.Adicionar(fmt::format("[{}] Status {} do comando {} descartado após {} tentativas", r.Status->NumeroSerie,
                                  r.Status->Status, r.Status->Codigo, r.Tentativas),
                      false, {}, stError);
        continue;
      }
      devolver.push_back(std::move(r));
    }
    std::lock_guard gs(fTravaStatus);
    fFilaStatus.insert(fFilaStatus.begin(), std::make_move_iterator(devolver.begin()),
                       std::make_move_iterator(devolver.end()));
    return;
  }
  c.Devolver();
  for (auto& r : lista) {
    try {
      InformarStatus(*r.Status, Agora());
    } catch (const std::exception& e) {
      log.AdicionarErroCritico(&e, "ProcessarComandos.InformarClient.Aplicar", false);
    }
  }
}

void TProcessarComandos::Conectar(TPoolConexoes::TConexaoPool& c) {
  if (c) return;
  try {
    c = fOpcoes.ObterConexao();
  } catch (const std::exception& e) {
    throw ESemConexaoComandos(e.what());
  }
}

std::vector<int64_t> TProcessarComandos::Alvos(const TStatusComando& r) {
  std::vector<int64_t> alvos;
  if (r.Codigo != 0) {
    if (fLista.count(r.Codigo)) alvos.push_back(r.Codigo);
  } else if (r.CodigoDispositivo != 0) {
    for (auto& [codigo, s] : fLista)
      if (s.Comando->CodigoDispositivo == r.CodigoDispositivo) alvos.push_back(codigo);
  }
  return alvos;
}

void TProcessarComandos::Finalizados(const TStatusComando& r, std::set<int64_t>& codigos) {
  for (int64_t codigo : Alvos(r)) {
    const auto& k = *fLista.at(codigo).Comando;
    const std::string& status = r.Status.empty() ? k.Status : r.Status;
    if (StatusCliente(status) != ServidorDataBase_Intf::StatusPendencia_spExecutado) continue;
    if (!TempoReal(k.RespostaComando)) {
      codigos.insert(codigo);
    } else if (k.RespostaComando == "TTR") {
      // the stop executed ends the start and the stop of that user and unit
      for (auto& [outro, s] : fLista)
        if (TempoReal(s.Comando->RespostaComando) && s.Comando->CodigoUsuario == k.CodigoUsuario &&
            s.Comando->NumeroSerie == k.NumeroSerie)
          codigos.insert(outro);
    }
  }
}

void TProcessarComandos::InformarStatus(const TStatusComando& r, TDateTime agora) {
  auto& log = *fOpcoes.LogComandos;
  if (r.Codigo == 0 && r.CodigoDispositivo == 0) {
    log.Adicionar(fmt::format(" * * * [{}] Comando {} - Dispositivo {} - Renvio de Comandos para DBD <Desligado>",
                              r.NumeroSerie, r.Codigo, r.CodigoDispositivo),
                  false, {}, stDebug);
    return;
  }
  const std::vector<int64_t> alvos = Alvos(r);
  if (alvos.empty()) {
    log.Adicionar(fmt::format("[{}] Não encontrado indice do comando: {}", r.NumeroSerie, r.Codigo), false, {},
                  stDebug);
    return;
  }
  for (int64_t codigo : alvos) {
    auto it = fLista.find(codigo);
    if (it == fLista.end()) continue;  // ended by a real-time stop of this same report
    auto& s = it->second;
    auto& k = *s.Comando;
    if (!r.Status.empty()) k.Status = r.Status;
    if (!r.Resultado.empty()) k.Resultado = r.Resultado;
    if (!r.Pacote.empty()) k.PacoteDados = r.Pacote;
    if (!r.Aviso.empty()) k.Mensagem = r.Aviso;
    log.Adicionar(fmt::format("[{}] Atualizar Status Grid: {} = {}", k.NumeroSerie, codigo, k.Status), false, {},
                  stDebug);
    fJanela.AtualizarStatus(std::to_string(codigo), k.Status);

    TNovaPendencia p;
    p.Codigo = k.Codigo;
    p.CodigoDispositivo = k.CodigoDispositivo;
    p.CodigoVeiculo = k.CodigoVeiculo;
    p.Mensagem = k.Mensagem;
    p.Pacotes = k.PacoteDados;
    p.Parametros = k.Parametros;
    p.RespostaComando = k.RespostaComando;
    p.CodigoPlano = 0;
    p.Status = StatusCliente(k.Status);
    p.Resultado = ResultadoCliente(k.Resultado);
    const int32_t pontos = r.ListaPontos ? r.ListaPontos->GetCount() : 0;
    if ((k.RespostaComando == "ITR" || k.RespostaComando == "MPR") && pontos > 0) {
      log.Adicionar(fmt::format("Montando Pontos Tempo real: {}", pontos), false, {}, stDebug);
      for (int32_t j = 0; j < pontos; ++j) {
        const auto* pt = (*r.ListaPontos)[j];
        if (!pt) continue;
        auto& z = p.GetListaPosicoesZORO().Add();
        z.Codigo = pt->Codigo;
        z.Latitude = pt->Latitude;
        z.Longitude = pt->Longitude;
        z.DataHora = pt->DataHora;
        z.Velocidade = pt->Velocidade;
        z.SinalCelular = pt->SinalCelular;
        z.SinalGPS = pt->SinalGPS;
      }
    }
    if (TempoReal(k.RespostaComando)) {
      ServidorDataBase_Intf::TTempoReal tr;
      tr.CodigoVeiculo = k.CodigoVeiculo;
      tr.Status = k.Status;
      tr.RespostaComando = p.RespostaComando;
      for (int32_t j = 0; j < pontos; ++j) {
        const auto* pt = (*r.ListaPontos)[j];
        if (!pt) continue;
        auto& x = tr.GetPosicoes().Add();
        x.DataHora = pt->DataHora;
        x.Lat = pt->Latitude;
        x.Lon = pt->Longitude;
        x.Velocidade = pt->Velocidade;
      }
      try {
        if (TCanalComunicacao* canal = fOpcoes.Canal ? fOpcoes.Canal() : nullptr)
          canal->SolicitarInformacao("", "DBClient.Bridge.StatusComandosTempoReal", "StatusComandosTempoReal", tr);
      } catch (const std::exception& e) {
        log.AdicionarErroCritico(&e, "ProcessarComandos.InformarClient.StatusComandosTempoReal", false);
      }
    }
    NotificarSessao(s.IdSessao, p);
    if (p.Status != ServidorDataBase_Intf::StatusPendencia_spExecutado) continue;
    if (!TempoReal(k.RespostaComando)) {
      log.Adicionar(fmt::format("[{}] Finalizar Pendencias <> TR: {}", k.NumeroSerie, codigo), false, {}, stDebug);
      k.Status = "F";  // the next time-out pass takes it out
      s.FinalizadoNoBanco = true;
      continue;
    }
    if (s.ProximoEnvio == 0) s.ProximoEnvio = agora + fOpcoes.ParadaTempoReal;
    if (k.RespostaComando == "TTR") {
      log.Adicionar(fmt::format("[{}] FinalizarTempoReal: {}", k.NumeroSerie, codigo), false, {}, stDebug);
      TComandoDispositivo t;
      t.Assign(k);
      FinalizarTempoReal(t);
    }
  }
}

void TProcessarComandos::NotificarSessao(const std::string& idSessao, const TNovaPendencia& p) {
  if (idSessao.empty() || idSessao == kSessaoNula || !fOpcoes.Servidor) return;
  remoto::Servidor* srv = fOpcoes.Servidor();
  if (!srv || !srv->Sessoes().Procurar(idSessao, false)) return;  // the session ended: no event
  try {
    ServidorDataBase_Intf::ListaNovasPendencias l;
    l.Add().Assign(p);
    ServidorDataBase_Intf::TEventosRastreamento_Writer w(srv->Eventos());
    w.SessionList = {idSessao};
    w.AoAtualizarComandos(idSessao, &l);
    fOpcoes.LogComandos->Adicionar(fmt::format("Atualizando Status Cliente: {}", l.GetCount()), false, {}, stDebug);
  } catch (const std::exception& e) {
    fOpcoes.LogComandos->AdicionarErroCritico(&e, "ProcessarComandos.InformarClient.Evento", false);
  }
}

void TProcessarComandos::FinalizarTempoReal(const TComandoDispositivo& t) {
  // Their rows were finished with the batch's database step.
  fOpcoes.logConexoes->Adicionar(fmt::format("FinalizarTempoReal: {:04}", Marca()), false, {}, stDebug);
  for (auto it = fLista.begin(); it != fLista.end();) {
    auto& k = *it->second.Comando;
    if (!TempoReal(k.RespostaComando) || k.CodigoUsuario != t.CodigoUsuario || k.NumeroSerie != t.NumeroSerie) {
      ++it;
      continue;
    }
    auto proximo = std::next(it);
    Remover(it);
    it = proximo;
  }
}

}  // namespace dbclient
