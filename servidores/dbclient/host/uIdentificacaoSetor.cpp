// Sector identification and nonconformity checks: which registered sector an event names, the day
// its execution counts for, its opening state, and the sectors finished for inactivity or marked
// for a vehicle that left the garage without one.
#include <fmt/format.h>

#include <cmath>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/host/uEventosSetor.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace ServidorDataBase_Intf;
using plataforma::FormatarDataHora;

namespace {
constexpr const char* kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
}

bool TProcessarSetores::IdentificarSetor(TEvento& ev) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  const auto& v = s.GetVeiculo();
  log.InicioProcedimento(
      fmt::format("IdentificarSetor: Descricao[{}] Tipo [{}] Veículo[{}]", s.Descricao, s.Tipo, v.Codigo), false);
  struct Fechar {
    TNorvaleLogger& l;
    ~Fechar() { l.TerminoProcedimento(false); }
  } fechar{log};
  int32_t empresa = 0;
  {
    plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_IdentificarEmpresa);
    q.SetInteger("CODIGO", v.Codigo);
    q.Executar();
    if (q.Proximo()) empresa = q.Campo(0u).AsInteger();
  }
  {
    plataforma::bd::TComando q(Transacao(), sqlsetor::RastreamentoSetores_IdentificarSetor);
    q.SetString("IDENTIFICADOR", s.Descricao);
    q.SetString("TIPO", s.Tipo);
    q.SetInteger("CODIGOEMPRESA", empresa);
    q.Executar();
    if (!q.Proximo()) {
      s.StatusAbertura = 3;
      log.Adicionar(fmt::format("Veiculo[{}] SetorChaveEstrangeira[{}] Tipo[{}]: Não foi possível Identificar o Setor "
                                "na Empresa [{}] - StatusAbertura = 3",
                                v.Codigo, s.Descricao, s.Tipo, empresa),
                    false, {}, stWarning);
      return false;
    }
    s.Codigo = q.Campo("CODIGO").AsInteger();
    ev.Empresa = q.Campo("CODIGOEMPRESA").AsInteger();
    log.Adicionar(fmt::format("Encontrou -> CodigoSetor[{}] Empresa [{}]", s.Codigo, ev.Empresa), false, {}, stDebug);
  }
  if (s.DataHoraPrevisto == 0) {
    s.DataHoraPrevisto = VerificarDataHora(ev, s.Codigo, v.DataHora, s.GetStatus().Codigo);
    log.Adicionar(
        fmt::format("Setando data de execução para: {} - Dia da Semana[{}]",
                    FormatarDataHora("dd/mm/yyyy", s.DataHoraPrevisto), plataforma::DiaDaSemana(s.DataHoraPrevisto)),
        false, {}, stDebug);
  } else {
    log.Adicionar(
        fmt::format("Data de execução informada: {} - Dia da Semana[{}]",
                    FormatarDataHora("dd/mm/yyyy", s.DataHoraPrevisto), plataforma::DiaDaSemana(s.DataHoraPrevisto)),
        false, {}, stDebug);
  }
  const int dia = plataforma::DiaDaSemana(s.DataHoraPrevisto);  // 1 = Sunday
  plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_VerificarAgenda);
  q.SetInteger("CODIGOSETOR", s.Codigo);
  for (int d = 1; d <= 7; ++d) q.SetString(kDias[d - 1], d == dia ? "T" : "F");
  q.Executar();
  if (!q.Proximo()) {
    s.StatusAbertura = 1;
    log.Adicionar(fmt::format("Veiculo[{}] SetorChaveEstrangeira[{}]: Não foi Encontrada Agenda -> StatusAbertura = 1",
                              v.Codigo, s.Descricao),
                  false, {}, stWarning);
  } else {
    log.Adicionar(fmt::format("Veiculo[{}] SetorChaveEstrangeira[{}]: Agenda Encontrada com Sucesso -> "
                              "StatusAbertura = {}",
                              v.Codigo, s.Descricao, s.StatusAbertura),
                  false, {}, stWarning);
  }
  return true;
}

TDateTime TProcessarSetores::VerificarDataHora(TEvento& ev, int32_t codigoSetor, TDateTime dataHora, int32_t status) {
  auto& log = *ev.Log;
  log.Adicionar(
      fmt::format("VerificandoDataPrevista CodigoSetor({}) CodigoVeiculo({}) CodigoStatus({}) DataHora({})",
                  codigoSetor, ev.Setor.GetVeiculo().Codigo, status, FormatarDataHora("dd.mm hh:nn:ss", dataHora)),
      false, {}, stDebug);
  TDateTime data = std::floor(dataHora);
  plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_VerificarDataHora);
  q.SetInteger("CODIGOSTATUS", status);
  q.Executar();
  if (q.Proximo() && !q.Campo(0u).IsNull()) {
    // The operation's day starts at HORA_MACRO: an event before it belongs to the day before.
    const double horaMacro = q.Campo(0u).AsDateTime();
    const double hora = dataHora - std::floor(dataHora);
    const double limite = horaMacro - std::floor(horaMacro);
    if (std::llround(hora * 86400000.0) < std::llround(limite * 86400000.0)) data -= 1;
  }
  log.Adicionar(fmt::format("|-> Data Prevista ({})", FormatarDataHora("dd/mm", data)), false, {}, stDebug);
  return data;
}

int TProcessarSetores::ValidarAberturaRepetida(TEvento& ev, int32_t codigoSetor, int32_t veiculo) {
  try {
    plataforma::bd::TComando q(Transacao(), sqlsetor::PainelAbertura_SetorAtivo);
    q.SetInteger("CODIGOSETOR", codigoSetor);
    q.Executar();
    while (q.Proximo()) {
      const int32_t outro = q.Campo("CODIGOVEICULO").AsInteger();
      if (outro == veiculo) continue;
      ev.Log->Adicionar(fmt::format("Setor já está aberto por outro motorista - CodigoVeiculo [{}] CodigoStatus [{}] "
                                    "InicioColeta [{}] = StatusAbertura = 4",
                                    outro, q.Campo("CODIGOSTATUS").AsInteger(),
                                    FormatarDataHora("dd.mm hh:nn:ss", q.Campo("DATAHORA_INICIO_COLETA").AsDateTime())),
                        false, {}, stDebug);
      return 4;
    }
    return 0;
  } catch (const std::exception& e) {
    ev.Log->AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.ValidarAberturaRepetida", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.ValidarAberturaRepetida", false);
    ev.Falha = true;
    return 0;
  }
}

void TProcessarSetores::FinalizarSetoresInativos() {
  std::lock_guard g(fSecao);
  auto& log = DM().LogSetores();
  log.InicioProcedimento("FinalizarSetoresInativos", false);
  try {
    struct TLinha {
      int32_t Veiculo, Controle, Apontamento;
      std::string Identificador;
      TDateTime UltimoEvento;
    };
    std::vector<TLinha> inativos;
    const TDateTime agora = DM().Agora();
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresAtivos_Lista);
      q.Executar();
      while (q.Proximo()) {
        // An execution with no macro event at all has nothing to count from: it stays until its
        // own finish or its next event (an inactivity measured from nothing would end every
        // sector opened through another road the moment it appears).
        if (q.Campo("ULTIMO_EVENTO").IsNull()) continue;
        const TDateTime ultimo = q.Campo("ULTIMO_EVENTO").AsDateTime();
        if (!(agora - ultimo > 3.0)) continue;
        inativos.push_back({q.Campo("CODIGOVEICULO").AsInteger(), q.Campo("CONTROLE").AsInteger(),
                            q.Campo("CODIGODISPOSITIVOAPONTAMENTO").AsInteger(), q.Campo("ID_VEICULO").AsString(),
                            ultimo});
      }
    }
    for (auto& l : inativos) {
      log.Adicionar(
          fmt::format("Finalizando setor inativo Controle={} Veiculo={} UltimoEvento={} DispUltApont={}", l.Controle,
                      l.Identificador, FormatarDataHora("dd/mm/yyyy hh:nn:ss", l.UltimoEvento), l.Apontamento),
          false, {}, stDebug);
      plataforma::bd::TComando d(Transacao(), sqlsetor::SetorAtivo_Delete);
      d.SetInteger("CODIGOVEICULO", l.Veiculo);
      d.SetInteger("CONTROLE", l.Controle);
      d.SetInteger("APONTAMENTO", l.Apontamento);
      d.Executar();
      log.Adicionar("Setor ativo finalizado", false, {}, stDebug);
      TSetor s;
      s.GetVeiculo().Codigo = l.Veiculo;
      s.Controle = std::to_string(l.Controle);
      FinalizarSetor(s, true);
      log.Adicionar("FinalizarSetor", false, {}, stDebug);
    }
    Commit();
  } catch (const std::exception& e) {
    Rollback();
    log.AdicionarErroCritico(&e, "FinalizarSetoresInativos", false);
  }
  log.TerminoProcedimento(false);
}

void TProcessarSetores::VerificarForaGaragem() {
  if (!Conexao) {
    DM().LogSetores().Adicionar("TProcessarSetores.VerificarForaGaragem.Conexão não identificada", false, {}, stError);
    return;
  }
  std::lock_guard g(fSecao);
  std::string passo = "Abrindo Transação";
  try {
    struct TLinha {
      int64_t Codigo;
      int32_t Veiculo;
      TDateTime DataHora;
      bool ComRealizado;
    };
    std::vector<TLinha> linhas;
    passo = "Abrir qryVerificarForaGaragem";
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_ForaGaragem);
      q.Executar();
      while (q.Proximo())
        linhas.push_back({q.Campo("CODIGO").AsInt64(), q.Campo("CODIGOVEICULO").AsInteger(),
                          q.Campo("DATAHORA").AsDateTime(), !q.Campo("CODIGOREALIZADO").IsNull()});
    }
    if (linhas.empty()) {
      Commit();
      return;
    }
    for (auto& l : linhas) {
      DM().LogSetores().Adicionar(fmt::format("Verificando veículo ({}) veiculo_status({})", l.Veiculo, l.Codigo),
                                  false, {}, stDebug);
      if (!l.ComRealizado) {
        passo = "Executar InsertInconformidade";
        plataforma::bd::TComando i(Transacao(), sqlsetor::SetorRealizado_InsertInconformidade);
        i.SetInteger("CODIGOVEICULO", l.Veiculo);
        i.SetDateTime("DATAHORA_INICIO", l.DataHora);
        i.SetDateTime("DATA_EXECUCAO", std::floor(l.DataHora));
        i.Executar();
      }
      passo = fmt::format("Atualizar código de status veículo ({})", l.Veiculo);
      plataforma::bd::TComando u(Transacao(), sqlsetor::VeiculosStatus_Update);
      u.SetInt64("CODIGO", l.Codigo);
      u.Executar();
    }
    passo = "atualizar UltimaVerificacaoForaGaragem";
    Commit();
  } catch (const std::exception& e) {
    Rollback();
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.VerificarForaGaragem (" + passo + ")", false);
    DescartarConexao(&e);
  }
}

}  // namespace dbclient
