#pragma once
// The three settings records of the supervision programs: which servers and features are on for
// the installation (ConfigNorvaleServers.dat, [HABILITADO]), which services the watchdog keeps
// running (its own ".dat", [Conexao]) and which it restarts at a time per weekday (its own
// ".dat", [RESTART]). The watchdog and the services window use the same classes and the same
// broker member names. Every operation opens the file, works and closes it.
//
// Texts on disk: switches "T"/"F"; execution flags "1"/"0"; DATAHORA "dd/mm/yyyy" (a date and
// time "dd/mm/yyyy hh:nn:ss" is read too); weekday times "hh:nn:ss" ("hh:nn" read too).
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plataforma/base/datahora.h"
#include "plataforma/contrato_base/variant.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace supervisao {

// Named values of a broker body, in order.
struct TMembros {
  std::vector<std::string> Nomes;
  std::vector<contrato::Variant> Valores;
  void Add(std::string nome, contrato::Variant valor) {
    Nomes.push_back(std::move(nome));
    Valores.push_back(std::move(valor));
  }
};

struct TConfigNorvaleServers {
  bool APC = false, BUS = false, CAN = false, DBD_AlarmeV1 = false, DBD_EstatisticoTR = false, DBD_MacroV1 = false,
       DBD_MacroMobile = false, EnvioHistoricos = false, HistoricoStatusColeta = false, IntegradorMacros = false,
       MapLink = false, Mifare = false, Minerador = false, RFID = false, Rotas = false, Setores = false, Serial = false,
       RidurUdura = false, Teclado = false, Tunel = true;
  bool operator==(const TConfigNorvaleServers&) const = default;
};

struct TConfigExecuteServers {
  bool APC = false, ZORO = false, BUS = false, CAN = false, DBClient = false, DBClientWeb = false,
       DBDispositivos = false, DBDispositivosHistorico = false, HistoricoStatusColeta = false, IntegradorMacros = false,
       MapLink = false, Mifare = false, Minerador = false, RFID = false, Serial = false, ServidorProcessos = false,
       RidurUdura = false, Teclado = false, Tunel = false;
  bool operator==(const TConfigExecuteServers&) const = default;
};

// Seven times of day (fractions of a day), Sunday first; 0 means no restart that day.
using THorasSemana = std::array<TDateTime, 7>;

struct TConfigRestartServers {
  TDateTime DataHoraUltimoReinicio = 0;
  THorasSemana DiasSemana{};
  bool APC = false, AVL = false, CAN = false, DBClient = false, DBDispositivos = false, DBDispositivosHistorico = false,
       HistoricoStatusColeta = false, MapLink = false, Mifare = false, RFID = false, Serial = false,
       ServidorNome = false, ServidorProcessos = false, RidurUdura = false, Teclado = false;
  bool operator==(const TConfigRestartServers&) const = default;
};

// When the old key exists: its text (default "F") goes under the new key and the old key goes.
void CorrigirNames(plataforma::config::ArquivoIni& ini, const std::string& secao, const std::string& novo,
                   const std::string& antigo);

class TControleServicesClass {
public:
  virtual ~TControleServicesClass() = default;
  virtual void Carregar() = 0;
  virtual void Inicializar() = 0;
  virtual std::unique_ptr<TControleServicesClass> Clonar() const = 0;
  virtual void Assign(const TControleServicesClass& outro) = 0;
  virtual void Save() = 0;
  const std::filesystem::path& Caminho() const { return fCaminho; }

protected:
  TControleServicesClass() = default;
  TControleServicesClass(const TControleServicesClass&) = default;
  // A relative name lies in the program's folder; an empty one is the program's own ".dat".
  static std::filesystem::path ResolverCaminho(const std::filesystem::path& nome);
  std::filesystem::path fCaminho;
};

class TControleConfigNorvaleServers : public TControleServicesClass {
public:
  explicit TControleConfigNorvaleServers(const std::filesystem::path& arquivo);  // Inicializar, Carregar
  explicit TControleConfigNorvaleServers(const TConfigNorvaleServers& valores);  // no file
  TControleConfigNorvaleServers(const TControleConfigNorvaleServers& outro);     // Assign, no file
  void Carregar() override;
  void Inicializar() override;
  std::unique_ptr<TControleServicesClass> Clonar() const override;
  void Assign(const TControleServicesClass& outro) override;
  void Save() override;

  // "InformarServicosDisponiveis" in; "LerServicosDisponiveis" out.
  static TConfigNorvaleServers DeMensagem(const nlohmann::ordered_json& corpo);
  TMembros Membros() const;

  TConfigNorvaleServers fSituacaoServicos;
};

class TControleExecuteServers : public TControleServicesClass {
public:
  explicit TControleExecuteServers(const std::filesystem::path& arquivo = {});
  explicit TControleExecuteServers(const TConfigExecuteServers& valores);
  TControleExecuteServers(const TControleExecuteServers& outro);
  void Carregar() override;
  void Inicializar() override;
  std::unique_ptr<TControleServicesClass> Clonar() const override;
  void Assign(const TControleServicesClass& outro) override;
  void Save() override;

  // "HabilitarServicos" in (the AVL flag comes as "AVL"); "SetarServidorLigado" out ("ZORO").
  static TConfigExecuteServers DeMensagem(const nlohmann::ordered_json& corpo);
  TMembros Membros() const;

  TConfigExecuteServers fConfigExecuteServers;
};

class TControleRestartServers : public TControleServicesClass {
public:
  explicit TControleRestartServers(const std::filesystem::path& arquivo = {});
  explicit TControleRestartServers(const TConfigRestartServers& valores);
  TControleRestartServers(const TControleRestartServers& outro);
  void Carregar() override;
  void Inicializar() override;
  std::unique_ptr<TControleServicesClass> Clonar() const override;
  // Copies the record and keeps the later of the two DataHoraUltimoReinicio.
  void Assign(const TControleServicesClass& outro) override;
  void Save() override;
  // The file records today, memory holds tomorrow.
  void AtualizarProximoReinicio(TDateTime agora);

  // "InformarReiniciarServicos" in (DataHoraUltimoReinicio 0); "LerRestartServicos" out.
  static TConfigRestartServers DeMensagem(const nlohmann::ordered_json& corpo);
  TMembros Membros() const;

  TConfigRestartServers fConfigRestartServers;
};

// Text forms shared with the services window.
std::string TextoData(TDateTime data);
std::string TextoHora(TDateTime hora);
// Nothing when the text is not a time of day "hh:nn[:ss]" (00:00 to 23:59:59).
std::optional<TDateTime> LerHora(const std::string& texto);

}  // namespace supervisao
