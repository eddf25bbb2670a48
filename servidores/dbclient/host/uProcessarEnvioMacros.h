#pragma once
// Macro trees to the drivers' terminals (the records themselves are built by TProcessarMacros,
// uMontarMacros.h).
//
// TProcessarEnvioMacros is the worker that decides when a terminal must receive a tree and sends
// it: a terminal reporting the version and CRC it holds (broker "EnviarMacro") gets the tree the
// database holds for it when that is another one; a vehicle whose macro changed gets it always.
// The commands go to the command road with no session.
//
// Terminal limits: a text of more than 255 bytes, a minimum size outside 0..255, or more than
// 65,535 bytes or entries where the record has two bytes for them do not fit the record; such a
// macro is refused as a whole (one log line) and nothing of it is queued.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "contrato/macros/uMontarMacros.h"
#include "servidores/dbclient/host/Processar.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "servidores/dbclient/host/uTipoSolicitacaoEnvioMacro.h"
#include "servidores/dbclient/host/uTrabalhadores.h"

class TNorvaleLogger;

namespace dbclient {

class TProcessarEnvioMacros : public TProcessar, public IEnvioMacro {
public:
  explicit TProcessarEnvioMacros(TdmPrincipal& dm);
  ~TProcessarEnvioMacros() override;
  std::string NomeClasse() const override { return "TProcessarEnvioMacros"; }

  // A terminal's report (broker "EnviarMacro").
  void EnviarMacro(const std::string& origem, const std::string& dispositivo, int32_t crc,
                   const std::string& versao) override;
  // A vehicle's macro changed; a code of 0 or less queues nothing.
  void InformarEnvioMacro(const std::string& origem, int32_t veiculo, int32_t macro) override;
  // Several requests under one queue lock: the next pass takes them together.
  void InformarEnvioMacros(std::vector<TSolicitacaoEnvioMacro> lista);
  // Requests waiting for a pass.
  size_t Pendentes();

protected:
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  // The terminal as the identification procedures give it.
  struct TIdentificacao {
    int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoOperacao = 0;
    std::string IdentificadorDispositivo, IdentificadorTecnologia, NumeroSerie;
    std::optional<int32_t> VersaoArvore, CRC;
  };
  struct TEnvio {
    std::string NumeroSerie, Versao, Origem;
    int32_t CRC = 0;
  };
  bool InicializarDataSets();
  std::optional<TEnvio> IdentificarSolicitacaoKBD(const TTipoSolicitacaoEnvioMacro& r);
  std::optional<TEnvio> IdentificarSolicitacaoGIS(const TTipoSolicitacaoEnvioMacroClient& r);
  void EnviarMacro(const TEnvio& envio);
  TIdentificacao LerIdentificacao(plataforma::bd::TComando& q, bool comSerie);
  std::optional<TModeloComandoMacro> LerModelo(plataforma::bd::TComando& q);
  void Desfazer();
  void Adicionar(TSolicitacaoEnvioMacro s);

  TNorvaleLogger& fLog;
  std::vector<TSolicitacaoEnvioMacro> fFila;  // under TravaFila()
  TPoolConexoes::TConexaoPool fConexao;
  // The statements, prepared on the connection (none while it is missing).
  std::unique_ptr<plataforma::bd::TComando> qryArvore, qryArvoreStatus, qryComando, qryComandoParametros,
      qryIdentificaKBD, qryIdentificaDBC, qryVisibilidade, qryVisibilidadeRegras, qryComandoFim;
  std::optional<TIdentificacao> fIdentificacao;  // the current identification
};

}  // namespace dbclient
