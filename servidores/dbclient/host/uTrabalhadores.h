#pragma once
// What the host hands to each worker thread. The host keeps its workers by name (see
// TdmPrincipal::RegistrarTrabalhador); a worker class derives from TProcessar and from the
// interface of its role below, and the host's hand-over operations reach it through that
// interface. A worker slot that is empty, ended, or holds a worker without the role's
// interface counts as missing (the hand-over logs it and asks for a start-up pass).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace remoto {
class Sessao;
}

namespace dbclient {

// Worker names (the slots of the host and the "não encontrada" lines).
namespace trabalhador {
inline constexpr const char* ProcessarComandos = "ProcessarComandos";
inline constexpr const char* ProcessarPrepararComandos = "ProcessarPrepararComandos";
inline constexpr const char* ProcessarNovosAlarmes = "ProcessarNovosAlarmes";
inline constexpr const char* ProcessarNovosPeriodicos = "ProcessarNovosPeriodicos";
inline constexpr const char* ProcessarNovasMensagens = "ProcessarNovasMensagens";
inline constexpr const char* ProcessarNovosStatus = "ProcessarNovosStatus";
inline constexpr const char* ThreadSetores = "ThreadSetores";
inline constexpr const char* EnvioMacro = "EnvioMacro";
inline constexpr const char* CarregadorOperacoes = "CarregadorOperacoes";
// The queue of notifications to the other servers, sent once per pass.
inline constexpr const char* NotificarServidores = "NotificarServidores";
}  // namespace trabalhador

// A worker as the host keeps it.
class ITrabalhador {
public:
  virtual ~ITrabalhador() = default;
  // Its thread has left its loop (asked to, or it could not start).
  virtual bool Terminado() const = 0;
  // Asks it to end (does not wait); the worker's destruction waits for its thread.
  virtual void Finalizar() = 0;
};

// Every hand-over copies what it keeps: the caller still owns what it passed.

// The command road (dispatch and preparation) reaches the host through TEntradasComandos
// (unDMPrincipal.h).

class IProcessarNovosAlarmes {
public:
  virtual ~IProcessarNovosAlarmes() = default;
  virtual void AvisarNovoAlarme(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) = 0;
  virtual void AvisarNovoAlarme(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) = 0;
  virtual void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) = 0;
  virtual void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) = 0;
};

class IProcessarNovosPeriodicos {
public:
  virtual ~IProcessarNovosPeriodicos() = default;
  virtual void Adicionar(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) = 0;
};

class IProcessarNovasMensagens {
public:
  virtual ~IProcessarNovasMensagens() = default;
  virtual void Adicionar(const ServidorDataBase_Intf::ListaMensagens& lista) = 0;
};

class IProcessarNovosStatus {
public:
  virtual ~IProcessarNovosStatus() = default;
  virtual void Adicionar(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) = 0;
};

class IThreadSetores {
public:
  virtual ~IThreadSetores() = default;
  virtual void ProcessarSetores(const ServidorDataBase_Intf::TListaSetores& lista) = 0;
  virtual void TratarMsgSetores(const std::string& texto) = 0;
  virtual void UpdateInconformidadeApoio(const ServidorDataBase_Intf::TSetor& setor) = 0;
  virtual void UpdateInconformidadeSetor(const ServidorDataBase_Intf::TSetor& setor, int32_t valor) = 0;
  virtual void InformaCumprimentoSetor(const ServidorDataBase_Intf::TSetorCumprimentoPacman& item) = 0;
  virtual void AtualizarParciais(const ServidorDataBase_Intf::TParciais& item) = 0;
  // A new list owned by the caller.
  virtual std::unique_ptr<ServidorDataBase_Intf::TListaSetores> GetSetoresAtivosPorEmpresa(int32_t empresa) = 0;
};

class IEnvioMacro {
public:
  virtual ~IEnvioMacro() = default;
  virtual void InformarEnvioMacro(const std::string& origem, int32_t veiculo, int32_t macro) = 0;
  virtual void EnviarMacro(const std::string& origem, const std::string& dispositivo, int32_t crc,
                           const std::string& versao) = 0;
};

class ICarregadorOperacoes {
public:
  virtual ~ICarregadorOperacoes() = default;
  virtual void AtualizarStatusVeiculos(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) = 0;
  // Live sessions that were given the vehicle by getOperacoes and still hold it.
  virtual std::vector<std::shared_ptr<remoto::Sessao>> SessoesDoVeiculo(int32_t codigoVeiculo) = 0;
  // Company of the vehicle (of its first operation); none when it is in no operation.
  virtual std::optional<int32_t> EmpresaDoVeiculo(int32_t codigoVeiculo) = 0;
  // Device codes (CodigoAVL) of the vehicle, in load order.
  virtual std::vector<int32_t> DispositivosDoVeiculo(int32_t codigoVeiculo) = 0;
};

}  // namespace dbclient
