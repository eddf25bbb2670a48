// Sector events: each event becomes the realized, active and collection rows of its execution
// (vehicle, control, pointing unit) and the client lists of the sector worker.
#include "servidores/dbclient/host/uEventosSetor.h"

#include <fmt/format.h>

#include <cmath>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace ServidorDataBase_Intf;
using plataforma::FormatarDataHora;

namespace sqlsetor {

int32_t ControleNumero(const std::string& controle) {
  const std::string t = plataforma::Aparar(controle);
  if (t.empty()) throw EConvertError("Controle vazio");
  size_t fim = 0;
  long long v = 0;
  try {
    v = std::stoll(t, &fim);
  } catch (const std::exception&) {
    throw EConvertError("'" + t + "' is not a valid integer value");
  }
  if (fim != t.size() || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError("'" + t + "' is not a valid integer value");
  return static_cast<int32_t>(v);
}

void DefinirControleEsperado(plataforma::bd::TComando& c, const std::string& texto) {
  if (texto.empty())
    c.SetNull("CONTROLE_ESPERADO");
  else
    c.SetString("CONTROLE_ESPERADO", texto);
}

}  // namespace sqlsetor

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
const char* truefalse(bool v) { return v ? "true" : "false"; }

// The execution key of an event on a statement.
void Chave(plataforma::bd::TComando& c, const TSetor& s) {
  c.SetInteger("CODIGOVEICULO", s.GetVeiculo().Codigo);
  c.SetInteger("CONTROLE", sqlsetor::ControleNumero(s.Controle));
  c.SetInteger("APONTAMENTO", s.GetVeiculo().CodigoDispositivoApontamento);
}
}  // namespace

// ---- Buffer -----------------------------------------------------------------------------------

void TProcessarSetores::CarregarBufferSetores() {
  if (!Conexao) return;
  std::lock_guard g(fSecao);
  auto& log = DM().LogSetores();
  TListaSetores lista;
  std::vector<int64_t> codigos;
  bool aberto = false;
  try {
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresAtivos_Buffer);
      q.Executar();
      while (q.Proximo()) {
        auto& s = lista.Add();
        s.Descricao = q.Campo("SETOR").AsString();
        s.Tipo = q.Campo("TIPO").AsString();
        s.Controle = q.Campo("CONTROLE").AsString();
        auto& v = s.GetVeiculo();
        v.Codigo = q.Campo("CODIGO_VEICULO").AsInteger();
        v.CodigoDispositivoApontamento = q.Campo("CODIGODISPOSITIVOAPONTAMENTO").AsInteger();
        v.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
        v.Identificador = q.Campo("IDENTIFICADOR_VEICULO").AsString();
        v.DataHora = q.Campo("DATAHORA").AsDateTime();
        v.DataHoraGMT = q.Campo("DATAHORA_GMT").AsDateTime();
        v.Latitude = q.Campo("LATITUDE").AsInteger();
        v.Longitude = q.Campo("LONGITUDE").AsInteger();
        s.GetStatus().Codigo = q.Campo("CODIGO_STATUS").AsInteger();
        s.Codigo = -1;
        codigos.push_back(q.Campo("CODIGO").AsInt64());
      }
    }
    // The reading transaction wrote nothing.
    Rollback();
    if (lista.GetCount() == 0) return;
    log.InicioProcedimento(fmt::format("CarregarBufferSetores {} registros", lista.GetCount()), false);
    aberto = true;
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      log.Adicionar(
          fmt::format("TProcessarSetores.CarregarBufferSetores - {}", "Adicionando a lista de setores abertos"), false,
          {}, stDebug);
    // Only the rows processed in this pass are announced: a failed row stays in the buffer and is
    // announced once, by the pass that processes it (announced on every failed pass, the
    // processing server would get the same macro once a cycle while the fault lasts).
    TListaSetores processados;
    for (int32_t i = 0; i < lista.GetCount(); ++i) {
      TSetor& s = *lista[i];
      log.Adicionar(fmt::format("Enviando para processamento - Setor[{} - {}] Identicador Veículo[{}] Data[{}]",
                                s.Codigo, s.Descricao, s.GetVeiculo().Identificador,
                                FormatarDataHora("dd/mm/yyyy hh:nn:ss", s.GetVeiculo().DataHora)),
                    false, {}, stDebug);
      // A row whose processing failed stays unprocessed: it is tried again on a later cycle.
      if (!ProcessarSetor(s, true)) {
        log.Adicionar(fmt::format("Buffer não atualizado (falha no processamento) - Id[{}]", codigos[i]), false, {},
                      stError);
        continue;
      }
      log.Adicionar(fmt::format("Update buffer para processado - Id[{}]", codigos[i]), false, {}, stDebug);
      plataforma::bd::TComando u(Transacao(), sqlsetor::SetorBuffer_UpdateCodigo);
      u.SetInt64("CODIGO", codigos[i]);
      u.Executar();
      Commit();
      processados.Add().Assign(s);
    }
    log.Adicionar("Avisa Servidor de Processos", false, {}, stDebug);
    if (processados.GetCount() > 0) DM().NotificarMacros(processados);
    log.Adicionar("Limpando lista de setores", false, {}, stDebug);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.CarregarBufferSetores", false);
    Rollback();
  }
  if (aberto) log.TerminoProcedimento(false);
}

void TProcessarSetores::ProcessarListaSetores(TListaSetores& lista) {
  auto& log = DM().LogSetores();
  log.InicioProcedimento(fmt::format("ProcessarSetores({})", lista.GetCount()), false);
  try {
    // A failed event is announced by the buffer pass that processes it later, not now as well.
    TListaSetores processados;
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (auto* s = lista[i]; s && ProcessarSetor(*s, true)) processados.Add().Assign(*s);
    log.Adicionar("TProcessarSetores.ProcessarSetores - Avisa Servidor de Processos", false, {}, stDebug);
    if (processados.GetCount() > 0) DM().NotificarMacros(processados);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetores", false);
  }
  log.TerminoProcedimento(false);
}

// ---- One event --------------------------------------------------------------------------------

bool TProcessarSetores::ProcessarSetor(TSetor& setor, bool sinalizar) {
  std::lock_guard g(fSecao);
  TEvento ev(setor);
  auto& v = setor.GetVeiculo();
  ev.Log = &LogDispositivo(v.NumeroSerie);
  auto& log = *ev.Log;
  std::string passo = "Início";
  // The procedures opened on the unit's log close whichever way the event ends.
  struct TProcedimentos {
    TNorvaleLogger& Log;
    int Abertos = 0;
    ~TProcedimentos() {
      while (Abertos-- > 0) Log.TerminoProcedimento(false);
    }
  } procedimentos{log};
  auto abrir = [&](const std::string& nome) {
    log.InicioProcedimento(nome, false);
    ++procedimentos.Abertos;
  };
  // A failed step ends the event: what follows would build on a row that is not there, and the
  // event is done again on a later cycle (its buffer row stays unprocessed).
  auto falhou = [&] {
    if (!ev.Falha) return false;
    Rollback();
    return true;
  };
  try {
    if (!Conexao) throw EBancoDados("Conexão não disponível");
    abrir(
        fmt::format("ProcessarSetor CodigoVeiculo[{}] NumeroSerie[{}] DataHoraVeiculo[{}] Controle[{}] Setor[{}] "
                    "Tipo[{}] CodigoSetorStatus[{}] DispApont[{}]",
                    v.Codigo, v.NumeroSerie, FormatarDataHora("dd/mm hh:nn:ss", v.DataHora), setor.Controle,
                    setor.Descricao, setor.Tipo, setor.GetStatus().Codigo, v.CodigoDispositivoApontamento));
    // A control the tables cannot hold is refused before anything is written.
    passo = "Validar Controle";
    sqlsetor::ControleNumero(setor.Controle);
    passo = "VerificarStatus";
    VerificarStatus(ev);
    if (falhou()) return false;
    passo = "Identificar Setor Ativo";
    bool ativo = false;
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::RastreamentoSetores_VerificarAtivo);
      Chave(q, setor);
      q.Executar();
      ativo = q.Proximo();
    }
    abrir(fmt::format("Tratar SetorAtivo = {}", truefalse(ativo)));
    if (ativo) {
      passo = "UpdateStatusControle";
      try {
        log.Adicionar(fmt::format("Atualizar Status SetoresAtivos - CodigoVeiculo[{}] Controle[{}] Status [{}] "
                                  "DispApont[{}]",
                                  v.Codigo, setor.Controle, setor.GetStatus().Codigo, v.CodigoDispositivoApontamento),
                      false, {}, stDebug);
        plataforma::bd::TComando u(Transacao(), sqlsetor::SetorAtivo_Update);
        Chave(u, setor);
        u.SetInteger("CODIGOSTATUS", setor.GetStatus().Codigo);
        u.Executar();
        Commit();
      } catch (const std::exception& e) {
        log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.UpdateStatusControle", false);
        DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.UpdateStatusControle", false);
        Rollback();
        ev.Falha = true;
      }
      if (falhou()) return false;
      passo = "CarregarSetorAtivo";
      CarregarSetorAtivo(ev);
      if (falhou()) return false;
      passo = "VerificarColeta";
      VerificarColeta(ev);
      if (falhou()) return false;
      passo = "VerificarFinalizaSetor";
      if (!VerificarFinalizaSetor(ev, sinalizar) && ev.Novo) AtualizarSetor(*ev.Novo, sinalizar);
    } else {
      passo = "FecharSetoresAtivos";
      FecharSetoresAtivos(ev, sinalizar);
      if (falhou()) return false;
      passo = "Identificar";
      bool encontrou = !setor.Descricao.empty() && !setor.Tipo.empty();
      if (!encontrou) encontrou = BuscarSetorIntegracao(ev);
      const bool identificado = IdentificarSetor(ev) && encontrou;
      log.Adicionar(fmt::format("EncontrouIntegracao [{}] AND IdentificarSetor [{}]", TrueFalse(encontrou),
                                TrueFalse(identificado)),
                    false, {}, stDebug);
      if (falhou()) return false;
      if (identificado) {
        if (setor.Controle.find('A') != std::string::npos)
          setor.StatusAbertura = ValidarAberturaRepetida(ev, setor.Codigo, v.Codigo);
        if (falhou()) return false;
        passo = "qryRealizados";
        std::vector<int64_t> linhas;
        {
          plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresRealizados_VerificarAtivos);
          Chave(q, setor);
          q.Executar();
          while (q.Proximo()) linhas.push_back(q.Campo("CODIGO").AsInt64());
        }
        if (linhas.empty()) {
          RegistrarSetorRealizado(ev, setor.Codigo);
          log.Adicionar(fmt::format("CodigoVeiculo[{}] Controle[{}] DispApont[{}] -> CodigoRealizado [{}]", v.Codigo,
                                    setor.Controle, v.CodigoDispositivoApontamento, ev.CodigoRealizado),
                        false, {}, stDebug);
        } else {
          for (int64_t c : linhas) {
            ev.CodigoRealizado = c;
            log.Adicionar(fmt::format("Atualizando Setor Realizado -> Código [{}] CódigoSetor [{}] DataExecução [{}] "
                                      "StatusAbertura[0]",
                                      c, setor.Codigo, FormatarDataHora("dd/mm/yyyy", setor.DataHoraPrevisto)),
                          false, {}, stDebug);
            plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_UpdateSetor);
            u.SetInteger("CODIGOSETOR", setor.Codigo);
            u.SetDateTime("DATA_EXECUCAO", std::floor(setor.DataHoraPrevisto));
            u.SetInt64("CODIGO", c);
            u.Executar();
          }
          Commit();
          if (ev.IniciaSetor) {
            RegistrarSetorRealizado(ev, setor.Codigo);
            log.Adicionar(fmt::format("CodigoVeiculo [{}] Controle [{}] DispApont [{}] -> SETOR_REALIZADO -> "
                                      "CodigoRealizado [{}]",
                                      v.Codigo, setor.Controle, v.CodigoDispositivoApontamento, ev.CodigoRealizado),
                          false, {}, stDebug);
          }
        }
        if (falhou()) return false;
        passo = "RegistrarSetorAtivo";
        RegistrarSetorAtivo(ev, setor.Codigo);
        if (falhou()) return false;
        passo = "CarregarSetorAtivo";
        CarregarSetorAtivo(ev);
        if (falhou()) return false;
        passo = "VerificarColeta";
        VerificarColeta(ev);
        if (falhou()) return false;
        passo = "VerificarFinalizaSetor";
        if (!VerificarFinalizaSetor(ev, sinalizar) && ev.Novo) {
          IniciarSetor(*ev.Novo, ev.Empresa, sinalizar);
          ev.Novo->StatusAbertura = setor.StatusAbertura;
          AbrirSetor(*ev.Novo, true);
        }
      } else {
        passo = "qryRealizados";
        std::vector<std::pair<int64_t, bool>> linhas;  // code, still open
        {
          plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresRealizados_Verificar);
          Chave(q, setor);
          q.Executar();
          while (q.Proximo()) linhas.emplace_back(q.Campo("CODIGO").AsInt64(), q.Campo("DATAHORA_FIM").IsNull());
        }
        bool semLinha = false;
        if (linhas.empty()) {
          if (ev.IniciaSetor) {
            RegistrarSetorRealizado(ev, 0);
          } else {
            // Nothing to act on: no sectorless execution and no start. Logged, nothing written.
            log.Adicionar(fmt::format("Não foi possível Verificar SetoresRealizados - CodigoVeiculo({}) Controle({}) "
                                      "StatusFinalizaSetor({})",
                                      v.Codigo, setor.Controle, TrueFalse(ev.FinalizaSetor)),
                          false, {}, stWarning);
            semLinha = true;
          }
        } else {
          log.Adicionar(fmt::format("AtualizarStatusInconformidade: CodigoRealizado[{}] StatusAbertura[{}] "
                                    "CodigoStatus [{}]",
                                    linhas.front().first, setor.StatusAbertura, setor.GetStatus().Codigo),
                        false, {}, stDebug);
          for (auto& [codigo, aberta] : linhas) {
            ev.CodigoRealizado = codigo;
            if (!aberta) continue;
            plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_UpdateStatusInconformidade);
            u.SetString("STATUS_ABERTURA", std::to_string(setor.StatusAbertura));
            u.SetInteger("CODIGOSTATUS", setor.GetStatus().Codigo);
            u.SetNull("CONTROLE_ESPERADO");
            u.SetInt64("CODIGO", codigo);
            u.Executar();
          }
          Commit();
        }
        if (falhou()) return false;
        passo = "CarregarDadosVeiculo";
        log.Adicionar(fmt::format("Carregar Dados do Veículo [{}] {} ", v.Codigo, v.Identificador), false, {}, stDebug);
        {
          plataforma::bd::TComando q(Transacao(), sqlsetor::RastreamentoSetores_IdentificarVeiculo);
          q.SetInteger("CODIGO", v.Codigo);
          q.Executar();
          if (q.Proximo()) {
            v.Placa = q.Campo("PLACA").AsString();
            if (!q.Campo("NUMERO_SERIE").IsNull()) v.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
            v.Identificador = q.Campo("IDENTIFICADOR").AsString();
          } else {
            log.Adicionar("|-> Veículo não encontrado.", false, {}, stDebug);
          }
        }
        // Without a realized row there is no collection or finish to record.
        if (ev.CodigoRealizado != 0) {
          passo = "VerificarColeta";
          VerificarColeta(ev);
          if (falhou()) return false;
          passo = "VerificarFinalizaSetor";
          if (!VerificarFinalizaSetor(ev, sinalizar) && !ev.Falha && !semLinha) AbrirSetor(setor, true);
        }
      }
    }
    passo = "AtualizarBuffer";
    if (!ev.Falha) AtualizarBuffer(ev);
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor." + passo, false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor." + passo, false);
    Rollback();
    ev.Falha = true;
  }
  return !ev.Falha;
}

void TProcessarSetores::VerificarStatus(TEvento& ev) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  const int32_t status = s.GetStatus().Codigo;
  log.InicioProcedimento(fmt::format("Verificar Status: {:03} ", status), false);
  std::string passo = "SetorVeiculo.UsaMacro2";
  try {
    bool macro2 = false;
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::SetorVeiculo_UsaMacro2);
      q.SetInteger("CODIGO", s.GetVeiculo().Codigo);
      q.Executar();
      macro2 = q.Proximo() && q.Campo(0u).AsString() == "T";
    }
    if (macro2) {
      log.Adicionar(fmt::format("Veículo utiliza Macros 2 [CodigoStatus={}]", status), false, {}, stWarning);
      passo = "Setores.VerificaStatusMacros2";
      plataforma::bd::TComando q(Transacao(), sqlsetor::Setores_VerificaStatusMacros2);
      q.SetInteger("CODIGO", status);
      q.Executar();
      while (q.Proximo()) {
        const std::string f = plataforma::Aparar(q.Campo("TIPO_FLAG").AsString());
        if (f == "COL") ev.IniciaColeta = true;
        if (f == "FIM") ev.FinalizaSetor = true;
        if (f == "INI") ev.IniciaSetor = true;
      }
    } else {
      log.Adicionar(fmt::format("Veículo utiliza Macros 1 - - - - ->  DESATUALIZADO [CodigoStatus={}]", status), false,
                    {}, stWarning);
      passo = "Setores.VerificaStatus";
      plataforma::bd::TComando q(Transacao(), sqlsetor::Setores_VerificaStatus);
      q.SetInteger("CODIGO", status);
      q.Executar();
      if (q.Proximo()) {
        ev.IniciaColeta = q.Campo("INICIA_COLETA").AsString() == "T";
        ev.FinalizaSetor = q.Campo("FINALIZA_SETOR").AsString() == "T";
        ev.IniciaSetor = q.Campo("INICIA_SETOR").AsString() == "T";
      }
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarStatus -> (" + passo + ")", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarStatus -> (" + passo + ")",
                                           false);
    Rollback();
    ev.Falha = true;
  }
  try {
    if (ev.IniciaSetor || status == 2) {
      log.Adicionar("Status: INICIA_SETOR", false, {}, stDebug);
      plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRelizadoSemSetor_UpdateFechamento);
      u.SetInteger("CODIGOVEICULO", s.GetVeiculo().Codigo);
      u.SetDateTime("DATAHORA_FIM", s.GetVeiculo().DataHora);
      u.Executar();
      FinalizarSetor(s, true);
      Commit();
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarStatus -> (UpdateFechamento)", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarStatus -> (UpdateFechamento)",
                                           false);
    Rollback();
    ev.Falha = true;
  }
  log.Adicionar(fmt::format("VerificarStatus [{}]: StatusIniciaColeta [{}] StatusFinalizaSetor [{}] "
                            "StatusIniciaSetor [{}]",
                            status, TrueFalse(ev.IniciaColeta), TrueFalse(ev.FinalizaSetor), TrueFalse(ev.IniciaSetor)),
                false, {}, stDebug);
  log.TerminoProcedimento(false);
}

void TProcessarSetores::VerificarColeta(TEvento& ev) {
  auto& log = *ev.Log;
  const TDateTime hora = ev.Setor.GetVeiculo().DataHora;
  log.InicioProcedimento(fmt::format("VerificarColeta -> Status [{}], CodigoRealizado [{}]", truefalse(ev.IniciaColeta),
                                     ev.CodigoRealizado),
                         false);
  // An active row whose realized row is no longer open (ended, or recomposed after its end)
  // leaves no realized row in use: a period under it would belong to no execution.
  if (ev.CodigoRealizado == 0) {
    log.Adicionar("Não foi Encontrado Coleta", false, {}, stDebug);
    log.TerminoProcedimento(false);
    return;
  }
  try {
    std::optional<TDateTime> inicioAberto;
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::RastreamentoSetores_RegistroColeta);
      q.SetInt64("CODIGO", ev.CodigoRealizado);
      q.Executar();
      if (q.Proximo()) inicioAberto = q.Campo("DATAHORA_INICIO").AsDateTime();
    }
    if (ev.IniciaColeta) {
      if (!inicioAberto) {
        log.Adicionar(fmt::format("Registrando Início de Coleta -> [{}]", FormatarDataHora("dd/mm/yyyy hh:nn", hora)),
                      false, {}, stDebug);
        plataforma::bd::TComando i(Transacao(), sqlsetor::SetorColeta_Insert);
        i.SetInt64("CODIGO", ev.CodigoRealizado);
        i.SetDateTime("DATAHORA_INICIO", hora);
        i.Executar();
      } else {
        log.Adicionar(fmt::format("Coleta já iniciado às [{}]", FormatarDataHora("dd/mm/yyyy hh:nn", *inicioAberto)),
                      false, {}, stDebug);
      }
    } else if (inicioAberto) {
      log.Adicionar(fmt::format("Registrando Fim de Coleta -> [{}]", FormatarDataHora("dd/mm/yyyy hh:nn", hora)), false,
                    {}, stDebug);
      plataforma::bd::TComando u(Transacao(), sqlsetor::SetorColeta_Update);
      u.SetInt64("CODIGO", ev.CodigoRealizado);
      u.SetDateTime("DATAHORA_FIM", hora);
      u.Executar();
    } else {
      log.Adicionar("Não foi Encontrado Coleta", false, {}, stDebug);
    }
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarColeta", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarColeta", false);
    Rollback();
    ev.Falha = true;
  }
  log.TerminoProcedimento(false);
}

bool TProcessarSetores::VerificarFinalizaSetor(TEvento& ev, bool sinalizar) {
  if (!ev.FinalizaSetor) return false;
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  const auto& v = s.GetVeiculo();
  log.InicioProcedimento(
      fmt::format("Finalizando Setor Ativo. CodigoVeiculo [{}] Controle [{}] CodigoRealizado[{}] "
                  "DataHoraFim [{}] DisApont[{}]",
                  v.Codigo, s.Controle, ev.CodigoRealizado, FormatarDataHora("dd/mm/yyyy hh:nn:ss", v.DataHora),
                  v.CodigoDispositivoApontamento),
      false);
  try {
    plataforma::bd::TComando d(Transacao(), sqlsetor::SetorAtivo_Delete);
    Chave(d, s);
    d.Executar();
    if (d.LinhasAfetadas() == 0)
      log.Adicionar("Nenhum Setor Ativo Encontrado", false, {}, stDebug);
    else
      FinalizarSetor(ev.Novo ? *ev.Novo : s, sinalizar);
    plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizadoSemSetor_Update);
    u.SetInt64("CODIGO", ev.CodigoRealizado);
    u.SetDateTime("DATAHORA_FIM", v.DataHora);
    u.Executar();
    if (u.LinhasAfetadas() > 0)
      log.Adicionar("Setor Realizado em Setor Inexistente foi finalizado", false, {}, stDebug);
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarFinalizaSetor", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.VerificarFinalizaSetor", false);
    Rollback();
    ev.Falha = true;
  }
  log.TerminoProcedimento(false);
  return true;
}

void TProcessarSetores::RegistrarSetorRealizado(TEvento& ev, int32_t codigoSetor) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  log.InicioProcedimento(
      fmt::format("RegistrarSetorRealizado CodigoSetor[{}] CodigoVeiculo[{}] Controle[{}] "
                  "StatusAbertura[{}] SetorDataHoraPrevisto[{}] DispApont[{}]",
                  codigoSetor, v.Codigo, s.Controle, s.StatusAbertura,
                  FormatarDataHora("dd/mm/yyyy", s.DataHoraPrevisto), v.CodigoDispositivoApontamento),
      false);
  try {
    plataforma::bd::TComando i(Transacao(), sqlsetor::SetorRealizado_Insert);
    i.SetInteger("CODIGOVEICULO", v.Codigo);
    i.SetInteger("APONTAMENTO", v.CodigoDispositivoApontamento);
    if (codigoSetor >= 1)
      i.SetInteger("CODIGOSETOR", codigoSetor);
    else
      i.SetNull("CODIGOSETOR");
    i.SetInteger("CODIGOSTATUS", s.GetStatus().Codigo);
    i.SetInteger("CONTROLE", sqlsetor::ControleNumero(s.Controle));
    if (s.ControleEsperado.empty() && s.StatusAbertura == 0) s.ControleEsperado = s.Controle;
    sqlsetor::DefinirControleEsperado(i, s.ControleEsperado);
    i.SetDateTime("DATAHORA_INICIO", v.DataHora);
    i.SetString("STATUS_ABERTURA", std::to_string(s.StatusAbertura));
    i.SetInteger("LATITUDE", static_cast<int32_t>(std::llround(v.Latitude)));
    i.SetInteger("LONGITUDE", static_cast<int32_t>(std::llround(v.Longitude)));
    if (s.DataHoraPrevisto == 0)
      s.DataHoraPrevisto = VerificarDataHora(ev, codigoSetor, v.DataHora, s.GetStatus().Codigo);
    i.SetDateTime("DATA_EXECUCAO", std::floor(s.DataHoraPrevisto));
    log.Adicionar(fmt::format("DataHoraVeiculo ({}) DataExecucao ({})", FormatarDataHora("dd.mm hh:nn:ss", v.DataHora),
                              FormatarDataHora("dd/mm/yyyy", s.DataHoraPrevisto)),
                  false, {}, stDebug);
    i.Executar();
    ev.CodigoRealizado = i.Campo(0u).AsInt64();
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor.RegistrarSetorRealizado", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor.RegistrarSetorRealizado", false);
    Rollback();
    ev.Falha = true;
  }
  log.TerminoProcedimento(false);
}

void TProcessarSetores::RegistrarSetorAtivo(TEvento& ev, int32_t codigoSetor) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  log.Adicionar(fmt::format("RegistrarSetorAtivo CodigoSetor[{} - {}], CodigoVeiculo[{}], CodigoStatus[{}], "
                            "DataExecucao[{}] CodigoRealizado[{}] DispApont[{}]",
                            codigoSetor, s.Descricao, v.Codigo, s.GetStatus().Codigo,
                            FormatarDataHora("dd/mm/yyyy", s.DataHoraPrevisto), ev.CodigoRealizado,
                            v.CodigoDispositivoApontamento),
                false, {}, stWarning);
  try {
    plataforma::bd::TComando i(Transacao(), sqlsetor::SetorAtivo_Insert);
    i.SetInteger("CODIGOEMPRESA", ev.Empresa);
    i.SetInteger("CODIGOSETOR", codigoSetor);
    i.SetInteger("CODIGOVEICULO", v.Codigo);
    i.SetInteger("CONTROLE", sqlsetor::ControleNumero(s.Controle));
    i.SetInteger("CODIGOSTATUS", s.GetStatus().Codigo);
    i.SetDateTime("DATA_EXECUCAO", std::floor(s.DataHoraPrevisto));
    i.SetDateTime("DATAHORA_ATIVACAO", v.DataHora);
    i.SetInt64("CODIGOSETOR_REALIZADO", ev.CodigoRealizado);
    i.SetInteger("APONTAMENTO", v.CodigoDispositivoApontamento);
    i.Executar();
    Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.RegistrarSetorAtivo", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.RegistrarSetorAtivo", false);
    Rollback();
    ev.Falha = true;
  }
}

bool TProcessarSetores::CarregarSetorAtivo(TEvento& ev) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  try {
    log.Adicionar(fmt::format("CarregarSetorAtivo Controle[{}] CodigoVeiculo[{}], DispApont[{}]", s.Controle, v.Codigo,
                              v.CodigoDispositivoApontamento),
                  false, {}, stDebug);
    plataforma::bd::TComando q(Transacao(), sqlsetor::RastreamentoSetores_SetoresAtivos);
    Chave(q, s);
    q.Executar();
    if (!q.Proximo()) return false;
    ev.CodigoRealizado = q.Campo("CODIGOREALIZADO").AsInt64();
    log.Adicionar(fmt::format("CodigoVeiculo [{}] Controle [{}] DispApont [{}] -> SETOR_ATIVO -> CodigoRealizado [{}]",
                              v.Codigo, s.Controle, v.CodigoDispositivoApontamento, ev.CodigoRealizado),
                  false, {}, stDebug);
    CarregarDadosNovoSetor(ev, q);
    return true;
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.CarregarSetorAtivo", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.CarregarSetorAtivo", false);
    Rollback();
    ev.Falha = true;
    return false;
  }
}

void TProcessarSetores::CarregarDadosNovoSetor(TEvento& ev, const plataforma::bd::TComando& q) {
  auto& s = ev.Setor;
  const auto& v = s.GetVeiculo();
  ev.Log->Adicionar(fmt::format("Carregar Dados Novo Setor - CodigoSetor [{}] Controle [{}] DataExecução [{}] "
                                "StatusAbertura [{}]",
                                q.Campo("CODIGOSETOR").AsInteger(), s.Controle,
                                FormatarDataHora("dd/mm/yyyy", q.Campo("DATA_EXECUCAO").AsDateTime()),
                                q.Campo("CODIGOSTATUS").AsInteger()),
                    false, {}, stDebug);
  auto n = std::make_unique<TSetor>();
  n->Codigo = q.Campo("CODIGOSETOR").AsInteger();
  n->CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
  n->Controle = s.Controle;
  n->ControleEsperado = s.ControleEsperado;
  n->CodigoTipo = q.Campo("CODIGOTIPO").AsInteger();
  n->Tipo = q.Campo("TIPO").AsString();
  n->DataHoraAtivacao = q.Campo("DATAHORA_ATIVACAO").AsDateTime();
  n->DataHoraUltimoEvento = v.DataHora;
  n->Apelido = q.Campo("APELIDO").AsString();
  n->Descricao = q.Campo("DESCRICAO").AsString();
  n->MacroSetor = q.Campo("MACROSETOR").AsString();
  n->Operacao = q.Campo("OPERACAO").AsString();
  n->CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
  n->DataHoraPrevisto = s.DataHoraPrevisto;
  n->Turno = s.Turno;
  n->DataExecucao = q.Campo("DATA_EXECUCAO").AsDateTime();
  n->StatusAbertura = s.StatusAbertura;
  n->GetStatus().Codigo = q.Campo("CODIGOSTATUS").AsInteger();
  n->GetStatus().Descricao = q.Campo("STATUS").AsString();
  auto& nv = n->GetVeiculo();
  nv.Codigo = q.Campo("CODIGOVEICULO").AsInteger();
  nv.Identificador = q.Campo("IDENTIFICADOR").AsString();
  nv.Placa = q.Campo("PLACA").AsString();
  nv.NumeroSerie = q.Campo("NUMERO_SERIE").IsNull() ? v.NumeroSerie : q.Campo("NUMERO_SERIE").AsString();
  nv.Latitude = v.Latitude / 1000000.0;
  nv.Longitude = v.Longitude / 1000000.0;
  nv.DataHora = v.DataHora;
  nv.DataHoraGMT = v.DataHoraGMT;
  nv.Velocidade = q.Campo("VELOCIDADE").AsInteger();
  nv.Logradouro = q.Campo("LOGRADOURO").AsString();
  nv.Ignicao = q.Campo("STATUS_IGNICAO").AsString() == "L";
  nv.CodigoDispositivoApontamento = v.CodigoDispositivoApontamento;
  ev.Empresa = n->CodigoEmpresa != 0 ? n->CodigoEmpresa : ev.Empresa;
  ev.Novo = std::move(n);
}

void TProcessarSetores::FecharSetoresAtivos(TEvento& ev, bool sinalizar) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  log.InicioProcedimento(
      fmt::format("FecharSetoresAtivos - CodigoVeículo [{}] DataHoraFim[{}] Controle[{}] "
                  "DispApontamento[{}]",
                  v.Codigo, FormatarDataHora("dd.mm hh:nn:ss", v.DataHora), s.Controle, v.CodigoDispositivoApontamento),
      false);
  std::string passo = "SetorRealizado.Update";
  try {
    plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_Update);
    Chave(u, s);
    u.SetDateTime("DATAHORA_FIM", v.DataHora);
    u.Executar();
    log.Adicionar(fmt::format("Total SetorRealizado Finalizados: {}", u.LinhasAfetadas()), false, {}, stDebug);
    passo = "SetorAtivo.Delete";
    plataforma::bd::TComando d(Transacao(), sqlsetor::SetorAtivo_Delete);
    Chave(d, s);
    d.Executar();
    log.Adicionar(fmt::format("Total SetoresAtivos Apagados: {}", d.LinhasAfetadas()), false, {}, stDebug);
    Commit();
    FinalizarSetor(s, sinalizar);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor." + passo, false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor." + passo, false);
    Rollback();
    ev.Falha = true;
  }
  log.TerminoProcedimento(false);
}

void TProcessarSetores::AtualizarBuffer(TEvento& ev) {
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    try {
      plataforma::bd::TComando u(Transacao(), sqlsetor::SetorBuffer_UpdateVeiculo);
      u.SetInteger("CODIGO_VEICULO", v.Codigo);
      u.SetInteger("CONTROLE", sqlsetor::ControleNumero(s.Controle));
      u.SetDateTime("DATAHORA", v.DataHora);
      u.SetInteger("CODIGO_STATUS", s.GetStatus().Codigo);
      u.SetInteger("APONTAMENTO", v.CodigoDispositivoApontamento);
      u.Executar();
      Commit();
      ev.Log->Adicionar("BufferAtualizado", false, {}, stDebug);
      ev.Falha = false;
      return;
    } catch (const std::exception& e) {
      ev.Log->AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor.AtualizarBuffer", false);
      DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetor.ProcessarSetor.AtualizarBuffer", false);
      Rollback();
      ev.Falha = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
}

}  // namespace dbclient
