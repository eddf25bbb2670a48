// TServidorRelatorio: the executions of a sector on a day with their tracks.
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr TDateTime kDozeHoras = 12.0 / 24;

// Closes the log procedure whatever way the operation ends.
struct ProcedimentoLog {
  TNorvaleLogger& log;
  ProcedimentoLog(TNorvaleLogger& l, const char* nome) : log(l) { log.InicioProcedimento(nome, false, true, stDebug); }
  ~ProcedimentoLog() { log.TerminoProcedimento(false, stDebug); }
};

}  // namespace

TDateTime TServidorRelatorio::UltimaPosicao(int32_t veiculo) {
  auto u = Dataset("Pacman.UltimoPontoRastreamento");
  u.Param("CODIGOVEICULO", veiculo);
  u.Abrir();
  TDateTime r = 0;
  bool primeira = true;
  while (u.Proximo())
    if (primeira) {
      r = u.Campo("DATAHORA").AsDateTime();
      primeira = false;
    }
  return r;
}

void TServidorRelatorio::LerRastreamento(int32_t veiculo, TDateTime inicio, TDateTime fim,
                                         sdb::RastreamentoPontosObjeto& pontos) {
  auto q = Dataset("Pacman.Rastreamento");
  q.Param("CODIGOVEICULO", veiculo).Param("DATAHORA_INI", inicio).Param("DATAHORA_FIM", fim);
  q.Abrir();
  while (q.Proximo()) {
    auto& p = pontos.Add();
    p.Latitude = q.Campo("LATITUDE").AsInteger();
    p.Longitude = q.Campo("LONGITUDE").AsInteger();
    p.DataHora = q.Campo("DATAHORA").AsDateTime();
    p.Velocidade = q.Campo("VELOCIDADE").AsInteger();
    p.TempoMovimento = q.Campo("TEMPOMOVIMENTO").AsDouble();
    p.Parado = q.Campo("PARADO").AsString();
  }
  // A stopped position lasts until the next one; the last one, 0.
  const int32_t n = pontos.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    auto* p = pontos.GetItems(i);
    if (p->Parado == "T") p->TempoParado = i + 1 < n ? pontos.GetItems(i + 1)->DataHora - p->DataHora : 0;
  }
}

std::unique_ptr<sdb::ListaRastreamentoVeiculo> TServidorRelatorio::GetRastreamentoEmColeta(int32_t CodigoSetor,
                                                                                           TDateTime Data) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  auto& log = fDM.Log();
  ProcedimentoLog proc(log, "GetRastreamentoEmColeta");
  log.Adicionar(fmt::format("Setor({}) Data({})", CodigoSetor, plataforma::FormatarDataHora("dd/mm/yyyy", Data)), true,
                {}, stDebug);
  std::unique_ptr<sdb::ListaRastreamentoVeiculo> r;
  try {
    auto coleta = Dataset("Setores.VerificarColeta");
    coleta.Param("CODIGOSETOR", CodigoSetor).Param("DATA_EXECUCAO", std::floor(Data));
    coleta.Abrir();
    struct Linha {
      int32_t Veiculo;
      std::string Identificador, Placa, Motorista;
      TDateTime Inicio, Fim;
    };
    std::vector<Linha> linhas;
    while (coleta.Proximo())
      linhas.push_back({coleta.Campo("CODIGOVEICULO").AsInteger(), coleta.Campo("IDENTIFICADOR").AsString(),
                        coleta.Campo("PLACA").AsString(), coleta.Campo("CODIGOMOTORISTA").AsString(),
                        coleta.Campo("DATAHORA_INICIO").AsDateTime(), coleta.Campo("DATAHORA_FIM").AsDateTime()});
    if (linhas.empty()) {
      log.Adicionar("Nenhum veículo executou este setor neste dia", true, {}, stDebug);
      fConexao.Commit();
      return nullptr;
    }
    r = std::make_unique<sdb::ListaRastreamentoVeiculo>();
    for (const auto& l : linhas) {
      const TDateTime ultima = UltimaPosicao(l.Veiculo);
      if (l.Inicio > ultima) continue;
      auto& item = r->Add();
      item.CodigoVeiculo = l.Veiculo;
      item.Identificador = l.Identificador;
      item.Placa = l.Placa;
      item.Inicio = l.Inicio;
      item.Fim = l.Fim;
      item.CodigoMotorista = l.Motorista != "Sem Motorista" && !l.Motorista.empty() ? l.Motorista : "0";
      if (item.Fim == 0) item.Fim = item.Inicio + kDozeHoras;
      if (ultima < item.Fim) item.Fim = ultima;
      LerRastreamento(l.Veiculo, item.Inicio, item.Fim, item.GetRastreamento());
    }
    log.Adicionar(fmt::format("Este setor foi executado em {} viagens", linhas.size()), true, {}, stDebug);
    fConexao.Commit();
    LogTempo(fmt::format("TServidorRelatorio.GetRastreamentoEmColeta CodigoSetor({}) Data({})", CodigoSetor,
                         TextoDataHoraLog(Data)));
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "VerificarCumprimentoSetor -> ", false);
    fConexao.Falhou(e);
  }
  return r;
}

std::unique_ptr<sdb::ListaRastreamentoCompleto> TServidorRelatorio::GetRastreamentoCompleto(int32_t CodigoSetor,
                                                                                            TDateTime Data) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  auto& log = fDM.Log();
  ProcedimentoLog proc(log, "GetRastreamentoCompleto");
  log.Adicionar(fmt::format("Setor -> {} Data -> {}", CodigoSetor, plataforma::FormatarDataHora("dd/mm/yyyy", Data)),
                true, {}, stDebug);
  std::string passo = "Abrindo qryVerificaRealizado";
  std::unique_ptr<sdb::ListaRastreamentoCompleto> r;
  try {
    auto realizado = Dataset("Setores.VerificarRealizado");
    realizado.Param("CODIGOSETOR", CodigoSetor).Param("DATA_EXECUCAO", Data);
    realizado.Abrir();
    struct Linha {
      int32_t Veiculo;
      std::string Controle, Identificador, Placa;
      TDateTime Inicio, Fim;
    };
    std::vector<Linha> linhas;
    while (realizado.Proximo())
      linhas.push_back({realizado.Campo("CODIGOVEICULO").AsInteger(), realizado.Campo("CONTROLE").AsString(),
                        realizado.Campo("IDENTIFICADOR").AsString(), realizado.Campo("PLACA").AsString(),
                        realizado.Campo("DATAHORA_INICIO").AsDateTime(), realizado.Campo("DATAHORA_FIM").AsDateTime()});
    if (linhas.empty()) {
      log.Adicionar("Nenhum veículo executou este setor neste dia", true, {}, stDebug);
      fConexao.Desfazer();
      return nullptr;
    }
    r = std::make_unique<sdb::ListaRastreamentoCompleto>();
    for (const auto& l : linhas) {
      auto& item = r->Add();
      item.CodigoVeiculo = l.Veiculo;
      item.Identificador = l.Identificador;
      item.Placa = l.Placa;
      item.Inicio = l.Inicio;
      item.Fim = l.Fim == 0 ? l.Inicio + kDozeHoras : l.Fim;
      passo = "Abrindo qryUltimoPonto";
      const TDateTime ultima = UltimaPosicao(l.Veiculo);
      if (ultima < item.Inicio) {
        item.GetRastreamento();
        continue;
      }
      if (ultima < item.Fim) item.Fim = ultima;
      passo = "Abrindo qryRastreamento";
      LerRastreamento(l.Veiculo, item.Inicio, item.Fim, item.GetRastreamento());
      passo = "Abrindo qryAtividades";
      auto at = Dataset("Setores.Atividades");
      at.Param("CODIGOVEICULO", l.Veiculo).Param("CONTROLE", l.Controle);
      at.Abrir();
      while (at.Proximo()) {
        auto& a = item.GetAtividades().Add();
        a.Descricao = at.Campo("VALOR").AsString() + " - " + at.Campo("DESCRICAO").AsString();
        a.DataHora = at.Campo("DATAHORA").AsDateTime();
        a.Latitude = at.Campo("LATITUDE").AsInteger();
        a.Longitude = at.Campo("LONGITUDE").AsInteger();
      }
    }
    log.Adicionar(fmt::format("Este setor foi executado em {} viagens", linhas.size()), true, {}, stDebug);
    LogTempo(fmt::format("TServidorRelatorio.GetRastreamentoCompleto CodigoSetor({}) Data({})", CodigoSetor,
                         TextoDataHoraLog(Data)));
    fConexao.Desfazer();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "GetRastreamentoCompleto -> " + passo, false);
    fConexao.Falhou(e);
  }
  return r;
}

}  // namespace dbclient
