#pragma once
// The keypad server's waiting requester: a handler thread that needs the store's answer (the
// vehicle behind a keypad, the rows of the macro-tree queries) registers under its GUID, sends
// the request and waits until the answer reaches it, the deadline passes or the server stops.
// TListaClientDataSets keeps the named queries of one request and the tables that come back.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "componentes/Utils/uDMProcessarSolicitacoes.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/DBDispositivos_Intf/PacoteDados.h"

class TListaClientDataSets {
public:
  // Appends a query (its name upper-cased) with its parameters, and an empty table slot.
  void AdicionarQuery(const std::string& nomeTabela, const std::string& sql,
                      const std::vector<contrato::Variant>& valores, const std::vector<std::string>& nomes);
  // The table of a query, none while its result has not come (or when the name is unknown).
  const DBDispositivos_Intf::TPacoteDados* DataSet(const std::string& nomeTabela) const;
  // Fills the slots from a batch answer; results of unknown names are skipped. Then loaded.
  void CarregarResultados(const DBDispositivos_Intf::ListaResultadoQuery& resultados);
  // The queries whose slot is still empty.
  std::unique_ptr<DBDispositivos_Intf::ListaParametrosQuery> Pendentes() const;
  void Limpar();
  const DBDispositivos_Intf::ListaParametrosQuery& ListaQuery() const { return fLista; }
  bool Carregado() const { return fCarregado; }
  size_t Slots() const { return fDataSets.size(); }

private:
  DBDispositivos_Intf::ListaParametrosQuery fLista;
  std::vector<std::optional<DBDispositivos_Intf::TPacoteDados>> fDataSets;
  bool fCarregado = false;
};

class TDMProcessarSolicitacoesPeriferico : public TdmProcessarSolicitacoes {
public:
  // `parar` ends every wait early (the server is stopping).
  TDMProcessarSolicitacoesPeriferico(TOperacoesRegistro registro, TCanalComunicacao& canal,
                                     std::chrono::milliseconds espera, std::function<bool()> parar = {});

  // "BuscaVeiculoMacro": raises "TDMTunelMQ.IdentificarVeiculo" when no vehicle came in time.
  void IdentificarVeiculo(const std::string& numeroSerie);
  // "GerarQrysEnvioMacros" with every query (todas) or only those still without a table; raises
  // `erro` when the tables did not come in time.
  void ExecutarQrys(const std::string& erro, bool todas);
  void PrepararConsultas();

  TListaClientDataSets& Consultas();
  // A copy of the vehicle "BuscaVeiculoMacro" found; none before it came.
  std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo> MacrosVeiculo() const;
  int32_t UltimoPacoteMobile() const { return fUltimoPacoteMobile; }

protected:
  // Waits (100 ms steps) until pronto() holds, the deadline passes or the server stops.
  bool Aguardar(const std::function<bool()>& pronto);
  // The answers the requests wait for; other classes are ignored.
  void ReceberResposta(const contrato::TROComplexType* resposta);

  TCanalComunicacao& fCanal;
  std::function<bool()> fParar;
  mutable std::mutex fTravaRespostas;
  std::mutex fTravaAviso;
  std::condition_variable fAvisoResposta;  // an answer came: the waiting request goes on at once
  std::atomic<bool> fAvisado{false};
  std::unique_ptr<DBDispositivos_Intf::TRetornoConsulta> fRetornoConsulta;
  std::unique_ptr<DBDispositivos_Intf::TDadosVeiculoQuorel> fDadosVeiculo;
  std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo> fMacrosVeiculo;
  std::atomic<int32_t> fUltimoPacoteMobile{0};
  std::unique_ptr<TListaClientDataSets> fConsultas;
};
