#pragma once
// TEnviadorEmail: mails new alarms to the users who asked for them (ALARMES_USUARIOS) through the
// SMTP server registered for each recipient's company. One thread; the recipients and the SMTP
// settings are read from the database at start, every hour and after "AtualizarEmails".
//
// Mail always travels over TLS 1.2 or later with the server's certificate and name checked:
// implicit TLS when the company asks for SSL, STARTTLS (required) otherwise, authentication or
// not. SMTP passwords are used as stored and never written to a log. Every value of the HTML body
// is escaped.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "servidores/processos/uInterfacesProcessos.h"
#include "servidores/processos/uProcessar.h"

namespace processos {

struct TNovoAlarmeEmail {
  int32_t CodigoEmpresa = 0;
  int32_t CodigoAlarmeEvento = 0;
  std::string Identificador, Placa, Operacao, DescricaoAlarme;
  TDateTime DataHora = 0;
  double Lat = 0, Lng = 0;  // micro-degrees
};

// "%.3d_%.3d_%s": company, alarm event, plate.
std::string GeraChave(int32_t codigoEmpresa, int32_t codigoAlarmeEvento, const std::string& placa);
// HTML text of a value: & < > " ' escaped.
std::string EscaparHtml(const std::string& texto);
// The message body, one line per element; urlMapa is the map page ("https://host/maps").
std::vector<std::string> MontarHTML(const TNovoAlarmeEmail& a, const std::string& urlMapa);

struct TEmpresaSMTP {
  std::string Servidor;
  int Porta = 0;
  bool Autenticacao = false;
  std::string Usuario;
  std::string Senha;  // as stored; never logged
  std::string Remetente;
  bool TlsImplicito = false;  // else STARTTLS, required
};

// The company's SMTP settings turned into a client configuration; empty (with one log line) when
// the server or port is missing, or authentication is asked without user name or password.
std::optional<TEmpresaSMTP> CriarSMTP(TNorvaleLogger& log, const std::string& servidor, int porta, bool autenticacao,
                                      const std::string& usuario, const std::string& senha, bool ssl,
                                      const std::string& metodoSsl, const std::string& remetente);

struct THostEmail {
  std::string UrlMapa = "https://www.google.com/maps";
  std::string ArquivoCA;  // certificate authorities to trust; empty: the system's
  std::chrono::seconds TempoLimite{20};
  std::chrono::minutes IntervaloRecarga{60};
};

class TEnviadorEmail : public IEnviadorEmail {
public:
  TEnviadorEmail(TNorvaleLogger& log, TContextoProcessar contexto, THostEmail host);
  ~TEnviadorEmail() override;

  void InformarNovoAlarme(const TNovoAlarmeEmail& alarme);
  void AtualizarListaEmail() override;
  void Finalizar() override;
  bool Encerrado() const override { return fEncerrado.load(); }

  // Tests: mails sent, failed, and rebuilds that succeeded.
  uint64_t Enviados() const { return fEnviados.load(); }
  uint64_t Falhas() const { return fFalhas.load(); }
  uint64_t Recargas() const { return fRecargas.load(); }

private:
  struct TDestinatarios {
    std::string Destinatarios;  // ";"-separated
    int32_t CodigoEmpresa = 0;
  };
  struct TLista {
    std::map<std::string, TDestinatarios> Destinatarios;
    std::map<int32_t, TEmpresaSMTP> Servidores;
  };
  void Execute(std::stop_token parada);
  std::unique_ptr<TLista> MontarListaEmail();
  void Enviar(const TLista& lista, const TNovoAlarmeEmail& a);

  TNorvaleLogger* fLog;
  TContextoProcessar fContexto;
  THostEmail fHost;
  std::mutex scEmail;
  std::condition_variable fEvento;
  std::deque<TNovoAlarmeEmail> fListaNovosEventos;
  std::atomic<bool> fAtualizarLista{true};
  std::atomic<bool> fEncerrado{false};
  std::atomic<uint64_t> fEnviados{0}, fFalhas{0}, fRecargas{0};
  std::unique_ptr<TLista> fEmail;
  std::jthread fThread;
};

}  // namespace processos
