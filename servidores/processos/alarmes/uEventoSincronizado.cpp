/*
 * Pairs an alarm with the later event that ends it. Open alarms wait in fLista under the key of
 * IdentificadorSincronizado and are mirrored in VEICULOS_ALARMES_CTRL_SINCR, from which
 * MontarListaEspera can fill the list again. VerificaEventoConcatenado looks up an incoming event,
 * writes the end data into the alarm's row and removes the entry from both places.
 * VerificarLimpezaConcatenado drops old rows once a day. DefinirConexao must supply a connection
 * before any method reaches the database.
 */
#include "servidores/processos/alarmes/uEventoSincronizado.h"

#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/texto.h"

namespace processos {

using plataforma::bd::TComando;

namespace {

std::string Aparado(const std::string& s) {
  const auto i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

}  // namespace

// Gives both ends of a pair the same key: the opening alarm contributes the identifier of the
// event that will end it, and the ending event, having none, its own. Vehicle 10, device T,
// operation 3, identifier 25 and synchronizer 7 give "10-T-3-25-7" from either side. With neither
// identifier the key is empty.
std::string IdentificadorSincronizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& a) {
  std::string x = Aparado(a.IdentificadorEventoConcatenado);
  if (x.empty()) x = a.IdentificadorEvento;
  if (x.empty()) return {};
  return fmt::format("{}-{}-{}-{}-{}", a.CodigoVeiculo, a.TipoDispositivo, a.CodigoOperacao, x, a.SincronizadorEvento);
}

TEventosSincronizados::TEventosSincronizados(TNorvaleLogger& log,
                                             std::function<bool(int32_t, const std::string&)> temEventoFim)
    : fLog(&log), fTemEventoFim(std::move(temEventoFim)) {}

// The cached commands are bound to the old connection's transaction, so they are destroyed before
// the switch. Null is accepted and makes Cmd throw until a connection is set.
void TEventosSincronizados::DefinirConexao(TConexao* conexao) {
  fComandos.clear();
  fConexao = conexao;
}

// Keeps one command per SQL text and resets it on each use. Clearing matters for optional
// parameters, which would otherwise keep the value of an earlier call. The reference should be
// used up before the same SQL is asked for again, since that closes it.
TComando& TEventosSincronizados::Cmd(const char* sql) {
  if (!fConexao) throw Exception("EventosSincronizados sem conexão com o banco");
  auto& c = fComandos[sql];
  if (!c) c = std::make_unique<TComando>(fConexao->Transacao(), sql);
  c->Fechar();
  c->LimparParametros();
  return *c;
}

void TEventosSincronizados::RemoverBD(int64_t codigoAlarme) {
  auto& c = Cmd("DELETE FROM VEICULOS_ALARMES_CTRL_SINCR WHERE CODIGOALARME = :CODIGOALARME");
  c.SetInt64("CODIGOALARME", codigoAlarme);
  c.Executar();
}

// deDoBanco tells that the alarm was read from the control table: its row exists already, so it is
// not inserted again, and it is deleted if the alarm is turned down.
void TEventosSincronizados::AdicionarEventoListaEsperaConcatenado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& a,
                                                                  bool deDoBanco) {
  const std::string fim = Aparado(a.IdentificadorEventoConcatenado);
  const std::string chave = IdentificadorSincronizado(a);
  // With no ending identifier, or none known for this operation, nothing could ever close the
  // entry, so it is not kept waiting.
  if (fim.empty() || !fTemEventoFim || !fTemEventoFim(a.CodigoOperacao, fim)) {
    if (deDoBanco) RemoverBD(a.CodigoAlarmeVeiculo);
    fLog->Adicionar(
        fmt::format("* * * * * AdicionarEventoLista NÃO GERADO -> [Veículo-TipoDispositivo-Operação-"
                    "IdentificadorEventoConcatenado-Sincronizador-Código] = ['{}'-{}]",
                    chave, a.CodigoAlarmeVeiculo));
    return;
  }
  auto [ini, fimIt] = fLista.equal_range(chave);
  // The newest alarm replaces those waiting under the same key and origin. One with the same key
  // but another origin stays, so an "S" and a "D" entry can wait side by side.
  for (auto it = ini; it != fimIt;) {
    if (it->second.OrigemEvento != a.OrigemEvento) {
      ++it;
      continue;
    }
    fLog->Adicionar(
        fmt::format("* * * * * RemoverEventoLista por ter igual ID -> [{}-{}] [Antigo Sinc-Cod = {}-{}] "
                    "[Novo Sinc-Cod = {}-{}]",
                    chave, it->second.OrigemEvento, it->second.SincronizadorEvento, it->second.CodigoAlarmeVeiculo,
                    a.SincronizadorEvento, a.CodigoAlarmeVeiculo));
    RemoverBD(it->second.CodigoAlarmeVeiculo);
    // erase returns the next position; advancing the erased iterator would be invalid.
    it = fLista.erase(it);
  }
  fLog->Adicionar(fmt::format("* * * * * AdicionarEventoLista -> [{}->{}]", chave, a.CodigoAlarmeVeiculo));
  // Both the control row and the later update refer to the alarm by its code, so one without a
  // positive code cannot wait.
  if (!chave.empty() && a.CodigoAlarmeVeiculo > 0) {
    fLista.emplace(chave, TEntrada{a.CodigoAlarmeVeiculo, a.SincronizadorEvento, a.OrigemEvento});
    if (!deDoBanco) {
      auto& c = Cmd("INSERT INTO VEICULOS_ALARMES_CTRL_SINCR (CODIGOALARME) VALUES (:CODIGOALARME)");
      c.SetInt64("CODIGOALARME", a.CodigoAlarmeVeiculo);
      c.Executar();
    }
  }
}

// Returns true when a waiting alarm was closed, and then leaves that alarm's code in e for the
// caller. Entries of the same origin are removed whether or not the update was possible.
bool TEventosSincronizados::VerificaEventoConcatenado(ServidorDataBase_Intf::TAvisoNovosAlarmes& e) {
  if (e.SincronizadorEvento <= 0) return false;
  const std::string chave = IdentificadorSincronizado(e);
  fLog->Adicionar(fmt::format("Procurar Evento Concatenado na Lista de Espera [{}]", chave));
  bool fechou = false;
  auto [ini, fim] = fLista.equal_range(chave);
  for (auto it = ini; it != fim;) {
    if (it->second.OrigemEvento != e.OrigemEvento) {
      ++it;
      continue;
    }
    const TEntrada entrada = it->second;
    fLog->Adicionar(fmt::format("* * * * * Recuperar Lista Espera -> [{}-{}]", chave, entrada.CodigoAlarmeVeiculo));
    if (entrada.CodigoAlarmeVeiculo > 0 && entrada.SincronizadorEvento == e.SincronizadorEvento) {
      auto& u = Cmd(
          "UPDATE VEICULOS_ALARMES SET LATITUDE_FIM = :LATITUDE_FIM, LONGITUDE_FIM = :LONGITUDE_FIM, DATAHORA_FIM = "
          ":DATAHORA_FIM, DATAHORA_FIM_GMT = :DATAHORA_FIM_GMT, DATAHORA_ORIGINAL_FIM = :DATAHORA_ORIGINAL_FIM, "
          "HODOMETRO_FIM = :HODOMETRO_FIM, HODOMETRO_SOBRA_FIM = :HODOMETRO_SOBRA_FIM WHERE CODIGO = :CODIGO");
      u.SetInt64("CODIGO", entrada.CodigoAlarmeVeiculo);
      u.SetInteger("LATITUDE_FIM", e.Latitude);
      u.SetInteger("LONGITUDE_FIM", e.Longitude);
      u.SetDateTime("DATAHORA_FIM", e.DataHora);
      // A zero date means the event brought none, so the parameter stays cleared instead of
      // storing the calendar's day zero.
      if (e.DataHoraGMT != 0) u.SetDateTime("DATAHORA_FIM_GMT", e.DataHoraGMT);
      if (e.DataHora_Original != 0) u.SetDateTime("DATAHORA_ORIGINAL_FIM", e.DataHora_Original);
      u.SetInteger("HODOMETRO_FIM", e.Hodometro);
      u.SetInteger("HODOMETRO_SOBRA_FIM", e.HodometroSobra);
      u.Executar();
      e.CodigoAlarmeVeiculo = entrada.CodigoAlarmeVeiculo;
      fLog->Adicionar(fmt::format("Atualizado Fim Alarmes: {}", entrada.CodigoAlarmeVeiculo));
      fechou = true;
    } else {
      fLog->Adicionar(fmt::format("Não foi possível recuperar o código do alarme do veículo: {} Sinc.:{}", chave,
                                  e.SincronizadorEvento));
    }
    RemoverBD(entrada.CodigoAlarmeVeiculo);
    it = fLista.erase(it);
  }
  return fechou;
}

void TEventosSincronizados::VerificarLimpezaConcatenado(TDateTime agora) {
  if (agora <= fProximaLimpeza) return;
  std::string passo = "Limpar";
  // Commits or rolls back only a transaction begun here; one already active is left for its owner
  // to finish.
  const bool iniciou = !fConexao->Ativa();
  try {
    fConexao->Iniciar();
    auto& c = Cmd("DELETE FROM VEICULOS_ALARMES_CTRL_SINCR WHERE DATAHORA_INSERCAO < CURRENT_DATE - 10");
    c.Executar();
    // Deleted rows may still have entries in memory, so the list is rebuilt from what remains. An
    // empty list takes the same path, which also fills it on a first run.
    if (c.LinhasAfetadas() > 0 || fLista.empty()) {
      fLog->Adicionar("[LimparAntigosEventosConcatenados] Limpando lista de eventos concatenados", true, {}, stWarning);
      LimparListaEspera();
      fLog->Adicionar("[LimparAntigosEventosConcatenados] Montando lista de Eventos Concatenados");
      MontarListaEspera();
    }
    passo = "Commit";
    if (iniciou) fConexao->Commit();
    passo = "Atualizar Data";
    // Dates count in days, so 2.0/24 is two hours: a first run at 45000.6 gives 45000 + 1 +
    // 0.0833, that is 02:00 on the next day. Later runs add exactly one day, so the hour does not
    // drift with the time the cleaning really ran.
    fProximaLimpeza = fProximaLimpeza == 0 ? std::floor(agora) + 1 + 2.0 / 24 : fProximaLimpeza + 1;
    fLog->Adicionar("Limpeza de Concatenados Agendado para " +
                    plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", fProximaLimpeza));
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "LIMPEZA DE EVENTOS CONCATENADOS." + passo);
    if (iniciou) ReverterTransacao(fConexao);
  }
}

void TEventosSincronizados::MontarListaEspera() {
  try {
    auto& q = Cmd(
        "SELECT VA.CODIGO, VA.CODIGOVEICULO, TD.IDENTIFICADOR AS TIPO_DISPOSITIVO, VA.CODIGO_OPERACAO AS "
        "CODIGOOPERACAO, VA.CODIGOALARMEEVENTO, VA.IDENTIFICADOR_DE AS EVENTO, DE.EVENTO_CONCATENADO, "
        "VA.SINCRONIZADOR_EVENTO, AE.ORIGEM_EVENTO FROM VEICULOS_ALARMES VA "
        "JOIN VEICULOS_ALARMES_CTRL_SINCR C ON C.CODIGOALARME = VA.CODIGO "
        "JOIN ALARMES_EVENTOS AE ON AE.CODIGO = VA.CODIGOALARMEEVENTO "
        "JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO AND DE.APAGADO = 'F' AND DE.EVENTO_CONCATENADO "
        "IS NOT NULL JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DE.CODIGOTIPODISPOSITIVO ORDER BY VA.CODIGO");
    q.Executar();
    // All rows are read before any is added, because adding may delete from the very table this
    // query reads.
    std::vector<std::unique_ptr<ServidorDataBase_Intf::TAvisoNovosAlarmes>> lidos;
    while (q.Proximo()) {
      // VerificaEventoConcatenado ignores events without a positive synchronizer, so such an alarm
      // could never be matched.
      if (q.Campo("SINCRONIZADOR_EVENTO").AsInteger() <= 0) continue;
      auto a = std::make_unique<ServidorDataBase_Intf::TAvisoNovosAlarmes>();
      a->CodigoAlarmeVeiculo = q.Campo("CODIGO").AsInt64();
      a->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      a->CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
      a->CodigoAlarmeEvento = q.Campo("CODIGOALARMEEVENTO").AsInteger();
      a->IdentificadorEventoConcatenado = q.Campo("EVENTO_CONCATENADO").AsString();
      a->SincronizadorEvento = q.Campo("SINCRONIZADOR_EVENTO").AsInteger();
      a->TipoDispositivo = q.Campo("TIPO_DISPOSITIVO").AsString();
      // Translated to the one-letter form in which origins are compared; without it no entry
      // loaded here would match an incoming event.
      a->OrigemEvento = q.Campo("ORIGEM_EVENTO").AsString() == "EVT" ? "S" : "D";
      lidos.push_back(std::move(a));
    }
    if (lidos.empty()) fLog->Adicionar("NÃO Montar Lista Espera", true, {}, stWarning);
    // Rows come ordered by alarm code, so among those with the same key and origin the highest
    // code is the one left waiting.
    for (const auto& a : lidos) AdicionarEventoListaEsperaConcatenado(*a, true);
    fLog->Adicionar(fmt::format("Total Lista Espera: {}", fLista.size()));
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "MontarListaEspera");
  }
}

}  // namespace processos
