#pragma once
// PortaRFID and PortaMifare: the driver-card reader servers on the device-server core. Each
// "Processar" frame is decoded on its broker handler thread (the message is acknowledged once
// what it produced is with the broker); commands run in TThreadRFID / TThreadMifare threads;
// downloads are collected by TdmTunelMQ.
#include <memory>
#include <string>

#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uDMControleDispositivo.h"
#include "servidores/avl/uProcessarSolicitacoesPeriferico.h"
#include "servidores/perifericos/uDMPrincipalLeitor.h"
#include "servidores/perifericos/uThreadPeriferico.h"

namespace cartoes {

enum class TTipoLeitor { RFID, Mifare };

// What differs between the two readers, in one place.
struct TLeitor {
  TTipoLeitor Tipo;
  const char* Nome;             // "RFID" / "Mifare" (log labels, class names)
  const char* Dispositivo;      // "13" / "31"
  const char* Topico;           // "RfidQuorel" / "MifareQuorel"
  const char* PastaLog;         // "Logs/Quorel/Rfid" / "Logs/Quorel/Mifare"
  const char* PastaLogComando;  // "Logs/Rfid" / "Logs/Mifare"
};
const TLeitor& Leitor(TTipoLeitor t);

// The per-command log module: its level from [Log] Level of the program's settings.
class TDMCartao : public TDMDispositivo {
public:
  TDMCartao(const TLeitor& leitor, const std::string& nivelConfigurado, bool nivelPresente);
};

class TThreadCartao : public TThreadPeriferico {
public:
  TThreadCartao(TDMControleDispositivo& dm, const TLeitor& leitor) : TThreadPeriferico(dm), fLeitor(leitor) {}

protected:
  void ProcessarComando() override;
  void ProcessarResposta() override;
  std::unique_ptr<TDMDispositivo> CriarDMDispositivo() override;

private:
  void ProcessarEstatistico();
  void ProcessarAlarme();
  const TLeitor& fLeitor;
};

class TThreadRFID : public TThreadCartao {
public:
  explicit TThreadRFID(TDMControleDispositivo& dm) : TThreadCartao(dm, Leitor(TTipoLeitor::RFID)) {}
};
class TThreadMifare : public TThreadCartao {
public:
  explicit TThreadMifare(TDMControleDispositivo& dm) : TThreadCartao(dm, Leitor(TTipoLeitor::Mifare)) {}
};

// One reader frame through its decoder (the work of the servers' TProcessar).
struct TFrameCartao {
  std::string Sender;
  int64_t IDThread = 0;
  std::string NumeroSerie;
  int32_t Periferico = 0;
  std::string Mensagem;
  int64_t CodigoComando = 0;
};
void ProcessarFrame(TDMControleDispositivo& dm, const TLeitor& leitor, const TFrameCartao& frame);

class TProcessarSolicitacoesCartao : public TProcessarSolicitacoesPeriferico {
public:
  using TProcessarSolicitacoesPeriferico::TProcessarSolicitacoesPeriferico;

protected:
  virtual const TLeitor& LeitorMensagem() const = 0;
  void Acumular(const plataforma::json::Json& c) override;
  void InformarPacotesEnviados(const plataforma::json::Json& c) override;
  void Processar(const plataforma::json::Json& c) override;
};
class TProcessarSolicitacoesRfid : public TProcessarSolicitacoesCartao {
public:
  using TProcessarSolicitacoesCartao::TProcessarSolicitacoesCartao;

protected:
  const TLeitor& LeitorMensagem() const override { return Leitor(TTipoLeitor::RFID); }
};
class TProcessarSolicitacoesMifare : public TProcessarSolicitacoesCartao {
public:
  using TProcessarSolicitacoesCartao::TProcessarSolicitacoesCartao;

protected:
  const TLeitor& LeitorMensagem() const override { return Leitor(TTipoLeitor::Mifare); }
};

class TDMPrincipal : public perifericos::TDMPrincipalLeitor {
public:
  TDMPrincipal(TOpcoesDM opcoes, TTipoLeitor tipo);
  ~TDMPrincipal() override;
  void DataModuleCreate() override;

  std::unique_ptr<TThreadProcessador> ClasseThreadProcessador() override;
  std::string GetIdentificadorDispositivo() const override { return fLeitor.Dispositivo; }
  std::string GetIdentificadorTecnologia() const override { return "10"; }
  TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() override;
  std::string TopicoLeitura() const override { return fLeitor.Topico; }
  const TLeitor& LeitorServidor() const { return fLeitor; }
  // [Log] Level as written in the settings (empty and false when missing).
  std::string NivelLogConfigurado;
  bool NivelLogPresente = false;

private:
  const TLeitor& fLeitor;
};

}  // namespace cartoes
