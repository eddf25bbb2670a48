// Recomposition of sectorless executions and the customer integration service (route sheets).
// Every integration call is made only while its channel answers; a failure costs the row (or the
// event) its lookup, never the cycle.
#include <fmt/format.h>

#include <cmath>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/uEventosSetor.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using namespace ServidorDataBase_Intf;
using plataforma::FormatarDataHora;
using Integrador = IntegradorVarrel_Intf::TServicoIntegrador_Proxy;

bool TProcessarSetores::BuscarSetorIntegracao(TEvento& ev) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  auto& v = s.GetVeiculo();
  const bool conectado = IntegradorConectado();
  if (conectado) {
    try {
      log.Adicionar(fmt::format("BuscarSetorIntegracao Veiculo[{}] Controle[{}] no IntegradorVarrel", v.Identificador,
                                s.Controle),
                    false, {}, stDebug);
      Integrador p(*fCanalIntegrador);
      auto rd = p.GetSetor(s.Controle, v.Identificador);
      const TDateTime base = s.DataHoraPrevisto != 0 ? s.DataHoraPrevisto : DM().Agora();
      const std::string turno = TurnoDoHorario(base);
      if (rd && rd->Turno != turno) rd.reset();
      log.Adicionar(fmt::format("Encontrado NovoSetor[{}] -> Periodo[{}]", rd ? "true" : "false", turno), false, {},
                    stDebug);
      if (!rd) log.Adicionar("Não encontrou a RD para este veículo na tabela de integração", false, {}, stDebug);
      if (rd) {
        log.Adicionar(fmt::format("Encontrou a RD na tabela de integração -> Setor[{}] Tipo[{}] DataExecucao[{}]",
                                  rd->Descricao, rd->Tipo, FormatarDataHora("dd/mm/yyyy", rd->DataHoraPrevisto)),
                      false, {}, stDebug);
        s.Descricao = rd->Descricao;
        s.Tipo = rd->Tipo;
        s.DataHoraPrevisto = rd->DataHoraPrevisto;
        s.Turno = rd->Turno;
        return true;
      }
    } catch (const std::exception& e) {
      log.AdicionarErroCritico(&e, "TProcessarSetores.BuscarSetorIntegracao", false);
      DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.BuscarSetorIntegracao", false);
    }
  }
  if (s.DataHoraPrevisto == 0) s.DataHoraPrevisto = VerificarDataHora(ev, 0, v.DataHora, s.GetStatus().Codigo);
  if (conectado) s.StatusAbertura = TratarInconformidadeVarrel(ev, s.Controle, v.Identificador, v.DataHora);
  return false;
}

int TProcessarSetores::TratarInconformidadeVarrel(TEvento& ev, const std::string& controle, const std::string& veiculo,
                                                  TDateTime dataHora) {
  auto& log = *ev.Log;
  auto& s = ev.Setor;
  int resultado = 2;
  log.Adicionar(fmt::format("TratarInconformidadeVarrel (RD[{}] Veiculo[{}] Data[{}]", controle, veiculo,
                            FormatarDataHora("dd.mm hh:nn:ss", dataHora)),
                false, {}, stDebug);
  if (!IntegradorConectado()) return resultado;
  try {
    const TDateTime agora = DM().Agora();
    const TDateTime data = (agora - dataHora < 1.0 / 24.0) ? std::floor(dataHora) : std::floor(dataHora) + 1;
    const std::string periodo = PeriodoDoHorario(dataHora), turno = TurnoDoHorario(dataHora);
    Integrador p(*fCanalIntegrador);
    auto rdVeiculo = p.GetVeiculo(veiculo, data, periodo);
    log.Adicionar(
        std::string("TratarInconformidadeVarrel -> Buscar veículo: ") + (rdVeiculo ? "encontrou" : "não encontrou"),
        false, {}, stDebug);
    auto rdControle = p.GetDadosSetor(controle, data);
    log.Adicionar(
        std::string("TratarInconformidadeVarrel -> Buscar RD: ") + (rdControle ? "encontrou" : "não encontrou"), false,
        {}, stDebug);
    s.ControleEsperado.clear();
    if (!rdVeiculo && !rdControle) return resultado;
    resultado = 1;
    if (rdVeiculo) {
      s.ControleEsperado = "RD " + rdVeiculo->Identificador;
      if (auto d = p.GetDadosSetor(rdVeiculo->Identificador, data)) {
        s.Descricao = d->Descricao;
        s.Tipo = d->Tipo;
      }
    } else if (rdControle->Controle == controle && rdControle->GetVeiculo().Identificador != veiculo) {
      s.Descricao = rdControle->Descricao;
      s.Tipo = rdControle->Tipo;
      s.ControleEsperado = "Veiculo " + rdControle->GetVeiculo().Identificador;
    } else if (rdControle->GetVeiculo().Identificador == veiculo && rdControle->Turno != turno) {
      s.Descricao = rdControle->Descricao;
      s.Tipo = rdControle->Tipo;
      s.ControleEsperado = "Turno Errado";
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.TratarInconformidadeVarrel", false);
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.TratarInconformidadeVarrel", false);
    ev.Falha = true;
  }
  return resultado;
}

std::unique_ptr<TSetor> TProcessarSetores::GetSetor(int32_t status, int32_t empresa, TDateTime data,
                                                    const std::string& veiculo, const std::string& controle,
                                                    const std::string& chave) {
  std::string passo = "Criar qryLocalizarSetor";
  try {
    plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_LocalizarSetor);
    passo = "Abrir qryLocalizarSetor";
    q.SetString("CHAVE_ESTRANGEIRA", chave);
    q.SetInteger("CODIGOEMPRESA", empresa);
    q.Executar();
    if (!q.Proximo()) return nullptr;
    passo = "Preencher campos de Resultado";
    auto s = std::make_unique<TSetor>();
    s->Codigo = q.Campo("CODIGO").AsInteger();
    s->CodigoEmpresa = empresa;
    s->Descricao = q.Campo("DESCRICAO").AsString();
    s->Apelido = q.Campo("APELIDO").AsString();
    s->Controle = controle;
    s->Tipo = q.Campo("TIPO").AsString();
    s->CodigoTipo = q.Campo("CODIGOTIPO").AsInteger();
    s->DataHoraPrevisto = data;
    s->DataExecucao = data;
    s->GetStatus().Codigo = status;
    s->GetVeiculo().Identificador = veiculo;
    return s;
  } catch (const std::exception& e) {
    DM().LogSetores().AdicionarErroCritico(&e, "TProcessarSetores.GetSetor (" + passo + ")", false);
    return nullptr;
  }
}

void TProcessarSetores::RecomporSetores() {
  std::lock_guard g(fSecao);
  if (!Conexao) return;
  UltimaRecomposicao = plataforma::ContadorMs();
  auto& logSetores = DM().LogSetores();
  std::string passo = "qryRecomport";
  bool aberto = false;
  try {
    struct TLinha {
      int64_t Codigo;
      int32_t Veiculo, Status, Empresa, Apontamento;
      std::string Controle, Identificador, StatusAbertura, SetorBuffer, NumeroSerie;
      TDateTime Inicio, DataExecucao;
      bool Aberta, ComSetorBuffer;
    };
    std::vector<TLinha> linhas;
    {
      plataforma::bd::TComando q(Transacao(), sqlsetor::SetoresRealizados_ListaRecompor);
      q.SetDateTime("DATAHORA", DM().Agora() - 1.0);
      q.Executar();
      while (q.Proximo())
        linhas.push_back(
            {q.Campo("CODIGO").AsInt64(), q.Campo("CODIGO_VEICULO").AsInteger(), q.Campo("CODIGOSTATUS").AsInteger(),
             q.Campo("CODIGOEMPRESA").AsInteger(), q.Campo("CODIGODISPOSITIVOAPONTAMENTO").AsInteger(),
             q.Campo("CONTROLE").AsString(), q.Campo("IDENTIFICADOR").AsString(), q.Campo("STATUS_ABERTURA").AsString(),
             q.Campo("SETOR").AsString(), q.Campo("NUMERO_SERIE").AsString(), q.Campo("DATAHORA_INICIO").AsDateTime(),
             q.Campo("DATA_EXECUCAO").AsDateTime(), q.Campo("DATAHORA_FIM").IsNull(), !q.Campo("SETOR").IsNull()});
    }
    if (linhas.empty()) {
      Rollback();
      return;
    }
    passo = "Novos Comandos";
    logSetores.InicioProcedimento(fmt::format("TProcessarSetores.RecomporSetores({})", linhas.size()), false);
    aberto = true;
    uint64_t recompostos = 0;
    for (auto& l : linhas) {
      logSetores.Adicionar(fmt::format("Verificando: {}", l.NumeroSerie), false, {}, stDebug);
      auto& log = LogDispositivo(l.NumeroSerie);
      std::unique_ptr<TSetor> setor;
      bool porIntegracao = false;
      const bool conectado = IntegradorConectado();
      if (conectado) {
        log.Adicionar(fmt::format("Buscando Veiculo[{}] Controle[{}] no IntegradorVarrel", l.Identificador, l.Controle),
                      false, {}, stDebug);
        try {
          Integrador p(*fCanalIntegrador);
          setor = p.GetSetor(l.Controle, l.Identificador);
          if (!setor)
            log.Adicionar("Não encontrou a RD na tabela de integração", false, {}, stDebug);
          else
            porIntegracao = true;
        } catch (const std::exception& e) {
          log.AdicionarErroCritico(&e, "Falha na comunicação com o IntegradorVarrel", false);
          logSetores.AdicionarErroCritico(
              &e, fmt::format("[Veículo: {}] Falha na comunicação com o IntegradorVarrel", l.Veiculo), false);
          setor.reset();
        }
      } else {
        log.Adicionar(fmt::format("RecomporSetores - BuscarBuffer: Setor[{}] Controle[{}] Data_Execucao[{}]",
                                  l.SetorBuffer, l.Controle, FormatarDataHora("dd/mm/yyyy", l.DataExecucao)),
                      false, {}, stDebug);
        if (l.ComSetorBuffer && !l.SetorBuffer.empty()) {
          setor = GetSetor(l.Status, l.Empresa, l.DataExecucao, l.Identificador, l.Controle, l.SetorBuffer);
          if (setor) {
            // The recomposed sector carries the realized row's pointing unit and the buffer's serial.
            auto& v = setor->GetVeiculo();
            v.Codigo = l.Veiculo;
            v.CodigoDispositivoApontamento = l.Apontamento;
            v.NumeroSerie = l.NumeroSerie;
          } else {
            log.Adicionar("Não encontrou a RD", false, {}, stDebug);
          }
        }
      }
      try {
        if (setor) {
          log.Adicionar(
              fmt::format("Encontrou a RD na tabela de integração -> Setor[{}] Tipo[{}] DataExecucao[{}]",
                          setor->Descricao, setor->Tipo, FormatarDataHora("dd/mm/yyyy", setor->DataHoraPrevisto)),
              false, {}, stDebug);
          std::optional<std::pair<int32_t, int32_t>> achado;  // sector, company
          {
            plataforma::bd::TComando q(Transacao(), porIntegracao
                                                        ? sqlsetor::RastreamentoSetores_IdentificarSetor
                                                        : sqlsetor::RastreamentoSetores_IdentificarSetorRecomposicao);
            if (porIntegracao) {
              log.Adicionar(fmt::format("Procurando o setor \"{}\" do tipo \"{}\" - SetorIntegração", setor->Descricao,
                                        setor->Tipo),
                            false, {}, stDebug);
              q.SetString("IDENTIFICADOR", setor->Descricao);
              q.SetString("TIPO", setor->Tipo);
            } else {
              log.Adicionar(fmt::format("Procurando o setor \"{}\" do tipo \"{}\" - Recomposição", setor->Codigo,
                                        setor->CodigoTipo),
                            false, {}, stDebug);
              q.SetInteger("CODIGOSETOR", setor->Codigo);
              q.SetInteger("CODIGOTIPO", setor->CodigoTipo);
            }
            q.SetInteger("CODIGOEMPRESA", l.Empresa);
            q.Executar();
            if (q.Proximo()) achado = std::make_pair(q.Campo(0u).AsInteger(), q.Campo(1u).AsInteger());
          }
          auto& v = setor->GetVeiculo();
          v.Codigo = l.Veiculo;
          v.CodigoDispositivoApontamento = l.Apontamento;
          if (v.NumeroSerie.empty()) v.NumeroSerie = l.NumeroSerie;
          if (!achado) {
            const int32_t status = setor->GetStatus().Codigo != 0 ? setor->GetStatus().Codigo : l.Status;
            log.Adicionar(fmt::format("Não encontrou o setor \"{}\" do tipo \"{}\" - CodigoStatus: {}",
                                      setor->Descricao, setor->Tipo, status),
                          false, {}, stDebug);
            plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_UpdateStatusInconformidade);
            u.SetString("STATUS_ABERTURA", "3");
            u.SetInteger("CODIGOSTATUS", status);
            u.SetNull("CONTROLE_ESPERADO");
            u.SetInt64("CODIGO", l.Codigo);
            u.Executar();
            setor->StatusAbertura = 3;
            if (l.Aberta) AbrirSetor(*setor, true);
          } else {
            const auto [codigoSetor, empresa] = *achado;
            log.Adicionar(fmt::format("Encontrou -> CodigoSetor[{}]", codigoSetor), false, {}, stDebug);
            const TDateTime data = std::floor(setor->DataHoraPrevisto != 0 ? setor->DataHoraPrevisto : l.DataExecucao);
            bool temAtivo = false;
            {
              plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_SetorAtivo);
              q.SetInteger("CODIGOSETOR", codigoSetor);
              q.SetDateTime("DATA_EXECUCAO", data);
              q.Executar();
              temAtivo = q.Proximo();
            }
            if (!temAtivo) {
              plataforma::bd::TComando i(Transacao(), sqlsetor::SetorAtivo_Insert);
              i.SetInteger("CODIGOEMPRESA", empresa);
              i.SetInteger("CODIGOSETOR", codigoSetor);
              i.SetInteger("CODIGOVEICULO", l.Veiculo);
              i.SetInteger("CONTROLE", sqlsetor::ControleNumero(l.Controle));
              i.SetInteger("CODIGOSTATUS", l.Status);
              i.SetDateTime("DATA_EXECUCAO", data);
              i.SetDateTime("DATAHORA_ATIVACAO", l.Inicio);
              i.SetInt64("CODIGOSETOR_REALIZADO", l.Codigo);
              i.SetInteger("APONTAMENTO", l.Apontamento);
              i.Executar();
              // CarregarSetorAtivo / CarregarDadosSetor of the recomposition.
              log.Adicionar(fmt::format("CarregarSetorAtivo Controle[{}] CodigoVeiculo [{}]", l.Controle, l.Veiculo),
                            false, {}, stDebug);
              plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_RecomporSetorAtivo);
              q.SetInteger("CODIGOVEICULO", l.Veiculo);
              q.SetInteger("CODIGOSETOR", codigoSetor);
              q.SetInteger("CODIGOSTATUS", l.Status);
              q.Executar();
              if (q.Proximo()) {
                setor->Codigo = q.Campo("CODIGO").AsInteger();
                setor->CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
                setor->Controle = l.Controle;
                setor->CodigoTipo = q.Campo("CODIGOTIPO").AsInteger();
                setor->Tipo = q.Campo("TIPO").AsString();
                setor->Apelido = q.Campo("APELIDO").AsString();
                setor->Descricao = q.Campo("DESCRICAO").AsString();
                setor->MacroSetor = q.Campo("MACROSETOR").AsString();
                setor->Operacao = q.Campo("OPERACAO").AsString();
                setor->CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
                setor->GetStatus().Codigo = l.Status;
                setor->GetStatus().Descricao = q.Campo("STATUS").AsString();
                auto& nv = setor->GetVeiculo();
                nv.Codigo = l.Veiculo;
                nv.Identificador = q.Campo("IDENTIFICADOR").AsString();
                nv.Placa = q.Campo("PLACA").AsString();
                if (!q.Campo("NUMERO_SERIE").IsNull()) nv.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
                nv.Velocidade = q.Campo("VELOCIDADE").AsInteger();
                nv.Logradouro = q.Campo("LOGRADOURO").AsString();
                nv.Ignicao = q.Campo("STATUS_IGNICAO").AsString() == "L";
                // Position: the vehicle's last position and its time, the only ones the
                // recomposition has; the pointing unit stays the realized row's.
                if (!q.Campo("DATAHORA").IsNull()) {
                  nv.Latitude = q.Campo("LATITUDE").AsInteger() / 1000000.0;
                  nv.Longitude = q.Campo("LONGITUDE").AsInteger() / 1000000.0;
                  nv.DataHora = q.Campo("DATAHORA").AsDateTime();
                } else {
                  nv.DataHora = l.Inicio;
                }
              }
            }
            setor->Codigo = codigoSetor;
            setor->StatusAbertura = 0;
            if (l.Aberta) AbrirSetor(*setor, true);
            plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_UpdateSetor);
            u.SetInteger("CODIGOSETOR", codigoSetor);
            u.SetDateTime("DATA_EXECUCAO", data);
            u.SetInt64("CODIGO", l.Codigo);
            u.Executar();
            recompostos += u.LinhasAfetadas();
          }
          continue;
        }
        if (!l.Aberta || !conectado) continue;
        log.Adicionar("ProcessarSetor.RecomporSetor.TratarInconformidadeVarrel", false, {}, stDebug);
        const TDateTime hora = l.Inicio - std::floor(l.Inicio);
        const std::string periodo = std::llround(hora * 86400000.0) == 0 ? std::string() : PeriodoDoHorario(l.Inicio);
        const TDateTime data =
            std::floor(DM().Agora()) > std::floor(l.Inicio) ? std::floor(l.Inicio) + 1 : std::floor(l.Inicio);
        std::string identificador;
        {
          plataforma::bd::TComando q(Transacao(), sqlsetor::ProcessarSetores_LocalizarVeiculo);
          q.SetInteger("CODIGO", l.Veiculo);
          q.Executar();
          if (q.Proximo()) identificador = q.Campo(0u).AsString();
        }
        Integrador p(*fCanalIntegrador);
        auto rd = p.GetVeiculo(identificador, data, periodo);
        log.Adicionar(fmt::format("RecomporSetores -> Buscar veículo: {}", rd ? "encontrou" : "não encontrou"), false,
                      {}, stDebug);
        std::optional<int> novo;
        std::string esperado;
        if (rd) {
          if (l.StatusAbertura != "1") {
            novo = 1;
            esperado = "RD " + rd->Identificador;
          }
        } else if (l.StatusAbertura != "2") {
          novo = 2;
        }
        if (!novo) continue;
        int32_t status = l.Status;
        for (auto& a : ListaSetoresAbertos)
          if (a->GetVeiculo().Codigo == l.Veiculo && a->Controle == l.Controle) {
            a->StatusAbertura = *novo;
            a->ControleEsperado = esperado;
            status = a->GetStatus().Codigo;
            break;
          }
        plataforma::bd::TComando u(Transacao(), sqlsetor::SetorRealizado_UpdateStatusInconformidade);
        u.SetString("STATUS_ABERTURA", std::to_string(*novo));
        u.SetInteger("CODIGOSTATUS", status);
        sqlsetor::DefinirControleEsperado(u, esperado);
        u.SetInt64("CODIGO", l.Codigo);
        u.Executar();
      } catch (const std::exception& e) {
        // One row's failure (a lookup, the integration) leaves the others to go on.
        log.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.RecomporSetores -> " + passo, false);
        logSetores.AdicionarErroCritico(&e, "TProcessarSetores.ProcessarSetor.RecomporSetores -> " + passo, false);
      }
    }
    passo = "qryIdentificar := nil";
    Commit();
    logSetores.Adicionar(fmt::format("{:02} Setores Recompostos", recompostos), false, {}, stDebug);
  } catch (const std::exception& e) {
    logSetores.AdicionarErroCritico(&e, "TProcessarSetores.RecomporSetores ->" + passo, false);
    Rollback();
  }
  if (aberto) logSetores.TerminoProcedimento(false);
}

}  // namespace dbclient
