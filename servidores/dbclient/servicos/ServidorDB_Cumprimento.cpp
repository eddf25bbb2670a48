// TServidorDB: sector fulfilment and partials for the sector thread, a sector opened or finished by
// hand, collection passes marked processed, the trips and tracks with which a vehicle served a
// sector on a day, and the imported points and stretches of a route cleared. The company is the
// session's; sectors and routes must be of it, vehicles ones the session holds.
#include <fmt/format.h>

#include <cmath>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosAdministracao.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace sqc = sql::cumprimento;

void TServidorDB::InformaCumprimentoSetor(double Porcentagem, int32_t CodigoSetor, TDateTime DataHora,
                                          const std::string& Descricao) {
  ExigirSessao();
  std::string passo = "Conferir setor";
  try {
    if (!RegistroDaEmpresa("InformaCumprimentoSetor", sqc::SetorDaEmpresa, CodigoSetor)) return;
    passo = "Criar TSetorPacman";
    sdb::TSetorCumprimentoPacman s;
    s.Porcentagem = Porcentagem;
    s.CodigoSetor = CodigoSetor;
    s.DataHora = DataHora;
    s.Descricao = Descricao;
    fDM.InformaCumprimentoSetor(s);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.InformaCumprimentoSetor (" + passo + ")", false);
  }
}

void TServidorDB::AtualizarParciais(const sdb::TParciais* Parciais) {
  ExigirSessao();
  if (!Parciais) return;
  if (!RegistroDaEmpresa("AtualizarParciais", sqc::SetorDaEmpresa, Parciais->CodigoSetor)) return;
  sdb::TParciais copia;
  copia.Assign(*Parciais);
  fDM.AtualizarParciais(copia);
}

void TServidorDB::AbrirSetorManual(int32_t /*CodigoEmpresa*/, int32_t Setor, int32_t Veiculo,
                                   const std::string& Controle, TDateTime HoraInicial, TDateTime HoraFinal,
                                   int32_t Status) {
  ExigirSessao();
  // The company is the caller's own, whatever the call names.
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  if (!VeiculoDaSessao("AbrirSetorManual", Veiculo)) return;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, sqc::SetorDaEmpresa, Setor)) {
      fDM.Log().Adicionar(fmt::format("AbrirSetorManual: setor [{}] de outra empresa (usuário [{}])", Setor,
                                      LerSessaoInteiro("CODIGOUSUARIO", 0)),
                          false, {}, stError);
      c.Desfazer();
      return;
    }
    bool finaliza = false;
    {
      TComando q(t, sqc::FinalizarStatus);
      q.SetInteger("CODIGOSTATUS", Status);
      q.Executar();
      finaliza = q.Proximo();
      q.Fechar();
    }
    if (finaliza) {
      TComando cmd(t, sqc::DeletarSetorAtivo);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.SetInteger("CODIGOSETOR", Setor);
      cmd.SetString("CONTROLE", Controle);
      cmd.Executar();
    } else {
      int64_t chave = 0;
      {
        TComando q(t, sqc::GerarChaveSetoresRealizados);
        q.Executar();
        if (q.Proximo()) chave = q.Campo(0u).AsInt64();
        q.Fechar();
      }
      const TDateTime dia = std::floor(HoraInicial);
      {
        TComando cmd(t, sqc::InserirSetorRealizado);
        cmd.SetInt64("CODIGO", chave);
        cmd.SetInteger("CODIGOSETOR", Setor);
        cmd.SetInteger("CODIGOVEICULO", Veiculo);
        cmd.SetString("CONTROLE", Controle);
        cmd.SetDateTime("DATAHORA_INICIO", HoraInicial);
        cmd.SetDateTime("DATAHORA_FIM", HoraFinal);
        cmd.SetDateTime("DATA_EXECUCAO", dia);
        cmd.SetInteger("CODIGOSTATUS", Status);
        cmd.Executar();
      }
      TComando cmd(t, sqc::InserirSetorAtivo);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.SetInteger("CODIGOSETOR", Setor);
      cmd.SetInteger("CODIGOVEICULO", Veiculo);
      cmd.SetInteger("CODIGOSTATUS", Status);
      cmd.SetString("CONTROLE", Controle);
      cmd.SetDateTime("DATAHORA_ATIVACAO", HoraInicial);
      cmd.SetDateTime("DATA_EXECUCAO", dia);
      cmd.SetInt64("CODIGOSETOR_REALIZADO", chave);
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.AbrirSetorManual", false);
    c.Falhou(e);
  }
}

void TServidorDB::SetSetoresColetaProcessado(int32_t CodigoSetor, TDateTime DataHora) {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, sqc::SetorDaEmpresa, CodigoSetor)) {
      fDM.Log().Adicionar(fmt::format("SetSetoresColetaProcessado: setor [{}] de outra empresa (usuário [{}])",
                                      CodigoSetor, LerSessaoInteiro("CODIGOUSUARIO", 0)),
                          false, {}, stError);
      c.Desfazer();
      return;
    }
    TComando cmd(t, sqc::SetoresColetaProcessado);
    cmd.SetInteger("CODIGOSETOR", CodigoSetor);
    cmd.SetDateTime("DATAHORA", DataHora);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.SetSetoresColetaProcessado", false);
    c.Falhou(e);
  }
}

// The importer rebuilds a route only over its cleared stretches and points, so a route left as it
// was must reach the caller as the call's error: a rebuild over undeleted stretches doubles them.
void TServidorDB::ApagarImportacao(const char* nome, std::initializer_list<const char*> sqlTextos, int32_t CodigoRota) {
  ExigirSessao();
  TConexaoServico c(fDM);
  bool daEmpresa = false;
  try {
    auto& t = c.Transacao();
    daEmpresa = DaEmpresa(t, sqc::RotaDaEmpresa, CodigoRota);
    if (daEmpresa) {
      for (const char* texto : sqlTextos) {
        TComando cmd(t, texto);
        cmd.SetInteger("CODIGOROTA", CodigoRota);
        cmd.Executar();
      }
      c.Commit();
    } else {
      c.Desfazer();
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
    throw;
  }
  if (!daEmpresa) {
    fDM.Log().Adicionar(fmt::format("{}: rota [{}] de outra empresa (usuário [{}])", nome, CodigoRota,
                                    LerSessaoInteiro("CODIGOUSUARIO", 0)),
                        false, {}, stError);
    throw Exception(fmt::format("Rota {} não encontrada na empresa", CodigoRota));
  }
}

void TServidorDB::DeleteImportacaoPacman(int32_t CODIGOROTA) {
  ApagarImportacao("CommandDeleteImportacaoPacman", {sqc::DeletePacmans}, CODIGOROTA);
}

void TServidorDB::DeleteImportacaoTrecho(int32_t CODIGOROTA) {
  ApagarImportacao("CommandDeleteImportacaoTrecho", {sqc::DeletePontosTrechos, sqc::DeleteTrechos}, CODIGOROTA);
}

std::unique_ptr<sdb::ListaRastreamentoVeiculo> TServidorDB::VerificarCumprimentoSetor(int32_t CodigoSetor,
                                                                                      int32_t CodigoVeiculo,
                                                                                      TDateTime Data) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("VerificarCumprimentoSetor", false);
  log.Adicionar(fmt::format("Veiculo({}) Setor({}) Data({})", CodigoVeiculo, CodigoSetor,
                            plataforma::FormatarDataHora("dd/mm/yyyy", Data)),
                false, {}, stDebug);
  std::unique_ptr<sdb::ListaRastreamentoVeiculo> lista;
  if (!VeiculoDaSessao("VerificarCumprimentoSetor", CodigoVeiculo)) {
    log.TerminoProcedimento(false);
    return lista;
  }
  std::string passo = "Conferir setor";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, sqc::SetorDaEmpresa, CodigoSetor)) {
      log.Adicionar(fmt::format("VerificarCumprimentoSetor: setor [{}] de outra empresa (usuário [{}])", CodigoSetor,
                                LerSessaoInteiro("CODIGOUSUARIO", 0)),
                    false, {}, stError);
      c.Desfazer();
      log.TerminoProcedimento(false);
      return lista;
    }
    passo = "qryVerificarViagensColeta.Open";
    TComando viagens(t, sqc::VerificarViagensColeta);
    viagens.SetInteger("CODIGOSETOR", CodigoSetor);
    viagens.SetDateTime("DATA", std::floor(Data));
    viagens.SetInteger("CODIGOVEICULO", CodigoVeiculo);
    viagens.Executar();
    // The vehicle's latest stored position: one read serves every pass of the call.
    std::optional<TDateTime> ultimo;
    bool leuUltimo = false;
    passo = "while not qryVerificarViagensColeta.Dataset.Eof do";
    while (viagens.Proximo()) {
      if (!lista) lista = std::make_unique<sdb::ListaRastreamentoVeiculo>();
      const TDateTime inicio = viagens.Campo("DATAHORA_INICIO").AsDateTime();
      if (!leuUltimo) {
        passo = "qryUltimoPonto.open";
        TComando q(t, sqc::UltimoPontoRastreamento);
        q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
        q.Executar();
        if (!q.Proximo()) {
          log.Adicionar("Não encontrou Último ponto.", false, {}, stDebug);
        } else {
          // A vehicle without positions has no latest time: every pass starts after it.
          ultimo = q.Campo(0u).IsNull() ? -1e9 : q.Campo(0u).AsDateTime();
        }
        q.Fechar();
        leuUltimo = true;
      }
      if (!ultimo || inicio > *ultimo) continue;
      auto& r = lista->Add();
      r.CodigoVeiculo = viagens.Campo("CODIGOVEICULO").AsInteger();
      r.Identificador = viagens.Campo("IDENTIFICADOR").AsString();
      r.Placa = viagens.Campo("PLACA").AsString();
      r.Inicio = inicio;
      r.Fim = viagens.Campo("DATAHORA_FIM").IsNull() ? inicio + 0.5 : viagens.Campo("DATAHORA_FIM").AsDateTime();
      if (*ultimo < r.Fim) r.Fim = *ultimo;
      passo = "qryRastreamento.open";
      TComando q(t, sqc::Rastreamento);
      q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      q.SetDateTime("INICIO", r.Inicio);
      q.SetDateTime("FIM", r.Fim);
      q.Executar();
      passo = "while not qryRastreamento.Dataset.Eof do";
      auto& pontos = r.GetRastreamento();
      while (q.Proximo()) {
        auto& p = pontos.Add();
        p.Latitude = q.Campo(0u).AsInteger();
        p.Longitude = q.Campo(1u).AsInteger();
        p.DataHora = q.Campo(2u).AsDateTime();
        p.Velocidade = q.Campo(3u).AsInteger();
        p.TempoMovimento = q.Campo(4u).AsDouble();
        p.Parado = q.Campo(5u).AsString();
      }
      passo = "Rastreamento.Rastreamento := Historico";
    }
    if (!lista) log.Adicionar("Não houve cumprimento do setor por este veículo neste dia", false, {}, stDebug);
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "VerificarCumprimentoSetor -> " + passo, false);
    c.Falhou(e);
  }
  log.TerminoProcedimento(false);
  return lista;
}

}  // namespace dbclient
