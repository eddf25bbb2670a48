#include "supervisao/ControleServicos.h"

#include <cmath>

#include <fmt/format.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"

namespace supervisao {
namespace fs = std::filesystem;
using plataforma::config::ArquivoIni;

namespace {

template <class R>
struct TCampo {
  bool R::*Campo;
  const char* Chave;    // INI key
  const char* Entrada;  // broker member read
  const char* Saida;    // broker member written
};

const TCampo<TConfigNorvaleServers> kServidores[] = {
    {&TConfigNorvaleServers::APC, "APC", "APC", "APC"},
    {&TConfigNorvaleServers::BUS, "BUS", "BUS", "BUS"},
    {&TConfigNorvaleServers::CAN, "CAN", "CAN", "CAN"},
    {&TConfigNorvaleServers::DBD_AlarmeV1, "ALARME_V1", "DBD_AlarmeV1", "DBD_AlarmeV1"},
    {&TConfigNorvaleServers::DBD_EstatisticoTR, "ESTATISTICO_TR", "DBD_EstatisticoTR", "DBD_EstatisticoTR"},
    {&TConfigNorvaleServers::DBD_MacroV1, "MACRO_V1", "DBD_MacroV1", "DBD_MacroV1"},
    {&TConfigNorvaleServers::DBD_MacroMobile, "Mobile", "DBD_MacroMobile", "DBD_MacroMobile"},
    {&TConfigNorvaleServers::EnvioHistoricos, "ENVIO_HISTORICOS", "EnvioHistoricos", "EnvioHistoricos"},
    {&TConfigNorvaleServers::HistoricoStatusColeta, "HistoricoStatusColeta", "HistoricoStatusColeta",
     "HistoricoStatusColeta"},
    {&TConfigNorvaleServers::IntegradorMacros, "INTEGRADOR_MACROS", "IntegradorMacros", "IntegradorMacros"},
    {&TConfigNorvaleServers::MapLink, "MAPLINK", "MapLink", "MapLink"},
    {&TConfigNorvaleServers::Mifare, "MIFARE", "Mifare", "Mifare"},
    {&TConfigNorvaleServers::Minerador, "MINERADOR", "Minerador", "Minerador"},
    {&TConfigNorvaleServers::RFID, "RFID", "RFID", "RFID"},
    {&TConfigNorvaleServers::Rotas, "ROTAS", "Rotas", "Rotas"},
    {&TConfigNorvaleServers::Setores, "SETORES", "Setores", "Setores"},
    {&TConfigNorvaleServers::Serial, "SERIAL", "Serial", "Serial"},
    {&TConfigNorvaleServers::RidurUdura, "RIDURUDURA", "RidurUdura", "RidurUdura"},
    {&TConfigNorvaleServers::Teclado, "TECLADO", "Teclado", "Teclado"},
    {&TConfigNorvaleServers::Tunel, "TUNEL", "Tunel", "Tunel"},
};

const TCampo<TConfigExecuteServers> kExecucao[] = {
    {&TConfigExecuteServers::APC, "APC", "APC", "APC"},
    {&TConfigExecuteServers::ZORO, "ZORO", "AVL", "ZORO"},
    {&TConfigExecuteServers::BUS, "BUS", "BUS", "BUS"},
    {&TConfigExecuteServers::CAN, "CAN", "CAN", "CAN"},
    {&TConfigExecuteServers::DBClient, "DBC", "DBClient", "DBClient"},
    {&TConfigExecuteServers::DBClientWeb, "DBCWEB", "DBClientWeb", "DBClientWeb"},
    {&TConfigExecuteServers::DBDispositivos, "DBD", "DBDispositivos", "DBDispositivos"},
    {&TConfigExecuteServers::DBDispositivosHistorico, "DBH", "DBDispositivosHistorico", "DBDispositivosHistorico"},
    {&TConfigExecuteServers::HistoricoStatusColeta, "HistoricoStatusColeta", "HistoricoStatusColeta",
     "HistoricoStatusColeta"},
    {&TConfigExecuteServers::IntegradorMacros, "INTEGRADOR_MACROS", "IntegradorMacros", "IntegradorMacros"},
    {&TConfigExecuteServers::MapLink, "MAPLINK", "MapLink", "MapLink"},
    {&TConfigExecuteServers::Mifare, "MIFARE", "Mifare", "Mifare"},
    {&TConfigExecuteServers::Minerador, "MINERADOR", "Minerador", "Minerador"},
    {&TConfigExecuteServers::RFID, "RFID", "RFID", "RFID"},
    {&TConfigExecuteServers::Serial, "SERIAL", "Serial", "Serial"},
    {&TConfigExecuteServers::ServidorProcessos, "PROC", "ServidorProcessos", "ServidorProcessos"},
    {&TConfigExecuteServers::RidurUdura, "RIDURUDURA", "RidurUdura", "RidurUdura"},
    {&TConfigExecuteServers::Teclado, "TECLADO", "Teclado", "Teclado"},
    {&TConfigExecuteServers::Tunel, "TUNEL", "Tunel", "Tunel"},
};

const TCampo<TConfigRestartServers> kRestart[] = {
    {&TConfigRestartServers::APC, "APC", "APC", "APC"},
    {&TConfigRestartServers::AVL, "ZORO", "AVL", "AVL"},
    {&TConfigRestartServers::CAN, "CAN", "CAN", "CAN"},
    {&TConfigRestartServers::DBClient, "DBC", "DBClient", "DBClient"},
    {&TConfigRestartServers::DBDispositivos, "DBD", "DBDispositivos", "DBDispositivos"},
    {&TConfigRestartServers::DBDispositivosHistorico, "DBH", "DBDispositivosHistorico", "DBDispositivosHistorico"},
    {&TConfigRestartServers::HistoricoStatusColeta, "HistoricoStatusColeta", "HistoricoStatusColeta",
     "HistoricoStatusColeta"},
    {&TConfigRestartServers::MapLink, "MAPLINK", "MapLink", "MapLink"},
    {&TConfigRestartServers::Mifare, "MIFARE", "Mifare", "Mifare"},
    {&TConfigRestartServers::RFID, "RFID", "RFID", "RFID"},
    {&TConfigRestartServers::Serial, "SERIAL", "Serial", "Serial"},
    {&TConfigRestartServers::ServidorNome, "SrvNome", "ServidorNome", "ServidorNome"},
    {&TConfigRestartServers::ServidorProcessos, "PROC", "ServidorProcessos", "ServidorProcessos"},
    {&TConfigRestartServers::RidurUdura, "RIDURUDURA", "RidurUdura", "RidurUdura"},
    {&TConfigRestartServers::Teclado, "KEYB", "Teclado", "Teclado"},
};

const char* const kDias[7] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
const char* const kMembrosDias[7] = {"DiasSemana.Domingo", "DiasSemana.Segunda", "DiasSemana.Terca",
                                     "DiasSemana.Quarta",  "DiasSemana.Quinta",  "DiasSemana.Sexta",
                                     "DiasSemana.Sabado"};

constexpr const char* kSecaoServidores = "HABILITADO";
constexpr const char* kSecaoExecucao = "Conexao";
constexpr const char* kSecaoRestart = "RESTART";

// A member that is missing or not a JSON boolean reads as false; a missing number as 0.
bool Booleano(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}
double Numero(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool LerChave(ArquivoIni& ini, const char* secao, const char* chave, bool padrao) {
  return ini.LerTexto(secao, chave, padrao ? "T" : "F") == "T";
}

std::optional<TDateTime> LerData(const std::string& texto) {
  if (auto d = plataforma::LerDataHora("dd/mm/yyyy", texto)) return d;
  if (auto d = plataforma::LerDataHora("dd/mm/yyyy hh:nn:ss", texto)) return std::floor(*d);
  return std::nullopt;
}

}  // namespace

std::string TextoData(TDateTime data) { return plataforma::FormatarDataHora("dd/mm/yyyy", data); }
std::string TextoHora(TDateTime hora) { return plataforma::FormatarDataHora("hh:nn:ss", hora); }

std::optional<TDateTime> LerHora(const std::string& texto) {
  int h = 0, m = 0, s = 0;
  char resto = 0;
  const int n = std::sscanf(texto.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &resto);
  if (n == 2) {
    char r2 = 0;
    if (std::sscanf(texto.c_str(), "%2d:%2d%c", &h, &m, &r2) != 2) return std::nullopt;
    s = 0;
  } else if (n != 3) {
    return std::nullopt;
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return plataforma::CodificarHora(h, m, s);
}

void CorrigirNames(ArquivoIni& ini, const std::string& secao, const std::string& novo, const std::string& antigo) {
  if (!ini.ExisteChave(secao, antigo)) return;
  const std::string valor = ini.LerTexto(secao, antigo, "F");
  ini.GravarTexto(secao, novo, valor);
  ini.ApagarChave(secao, antigo);
}

fs::path TControleServicesClass::ResolverCaminho(const fs::path& nome) {
  if (nome.empty()) {
    fs::path exe = plataforma::config::ArquivoExecutavel();
    return plataforma::config::PastaPrograma() / (exe.stem().string() + ".dat");
  }
  return nome.is_absolute() ? nome : plataforma::config::PastaPrograma() / nome;
}

// ---- servers settings ---------------------------------------------------------------------

TControleConfigNorvaleServers::TControleConfigNorvaleServers(const fs::path& arquivo) {
  fCaminho = ResolverCaminho(arquivo);
  Inicializar();
  Carregar();
}
TControleConfigNorvaleServers::TControleConfigNorvaleServers(const TConfigNorvaleServers& valores)
    : fSituacaoServicos(valores) {}
TControleConfigNorvaleServers::TControleConfigNorvaleServers(const TControleConfigNorvaleServers& outro)
    : TControleServicesClass() {
  Assign(outro);
}

void TControleConfigNorvaleServers::Carregar() {
  ArquivoIni ini(fCaminho);
  for (const auto& c : kServidores)
    fSituacaoServicos.*c.Campo = LerChave(ini, kSecaoServidores, c.Chave, c.Campo == &TConfigNorvaleServers::Tunel);
  for (const char* obsoleta :
       {"CONTROLE_VISITAS", "MONITOR_MEMORIA", "INTEGRADOR_VISITAS", "OLHO_VIVO", "SERVIDOR_QUOREL"})
    ini.ApagarChave(kSecaoServidores, obsoleta);
  ini.SalvarSeModificado();
}

void TControleConfigNorvaleServers::Inicializar() {
  if (fs::exists(fCaminho)) return;
  ArquivoIni ini(fCaminho);
  for (const auto& c : kServidores) ini.GravarTexto(kSecaoServidores, c.Chave, "F");
  ini.Salvar();
}

std::unique_ptr<TControleServicesClass> TControleConfigNorvaleServers::Clonar() const {
  return std::make_unique<TControleConfigNorvaleServers>(*this);
}

void TControleConfigNorvaleServers::Assign(const TControleServicesClass& outro) {
  fSituacaoServicos = dynamic_cast<const TControleConfigNorvaleServers&>(outro).fSituacaoServicos;
}

void TControleConfigNorvaleServers::Save() {
  if (fCaminho.empty()) throw Exception("TControleConfigNorvaleServers.Save: registro sem arquivo");
  ArquivoIni ini(fCaminho);
  for (const auto& c : kServidores)
    ini.GravarTexto(kSecaoServidores, c.Chave, BooleanToStr(fSituacaoServicos.*c.Campo));
  ini.Salvar();
}

TConfigNorvaleServers TControleConfigNorvaleServers::DeMensagem(const nlohmann::ordered_json& corpo) {
  TConfigNorvaleServers r;
  for (const auto& c : kServidores) r.*c.Campo = Booleano(corpo, c.Entrada);
  return r;
}

TMembros TControleConfigNorvaleServers::Membros() const {
  TMembros m;
  for (const auto& c : kServidores) m.Add(c.Saida, fSituacaoServicos.*c.Campo);
  return m;
}

// ---- execution flags ----------------------------------------------------------------------

TControleExecuteServers::TControleExecuteServers(const fs::path& arquivo) {
  fCaminho = ResolverCaminho(arquivo);
  Inicializar();
  Carregar();
}
TControleExecuteServers::TControleExecuteServers(const TConfigExecuteServers& valores)
    : fConfigExecuteServers(valores) {}
TControleExecuteServers::TControleExecuteServers(const TControleExecuteServers& outro) : TControleServicesClass() {
  Assign(outro);
}

void TControleExecuteServers::Carregar() {
  ArquivoIni ini(fCaminho);
  if (ini.ExisteChave(kSecaoExecucao, "DB")) {
    CorrigirNames(ini, kSecaoExecucao, "DBD", "DB");
    CorrigirNames(ini, kSecaoExecucao, "INTEGRADOR_MACROS", "MACROS");
    CorrigirNames(ini, kSecaoExecucao, "TECLADO", "KEYB");
  }
  for (const auto& c : kExecucao) fConfigExecuteServers.*c.Campo = ini.LerInteiro(kSecaoExecucao, c.Chave, 0) != 0;
  for (const char* obsoleta :
       {"CTRVST", "INTEGRACAO_DATASUL", "QUOREL", "MEM", "MOBILE", "OLHOVIVO", "PV", "SEAT", "TUNELMOBILE", "VST"})
    ini.ApagarChave(kSecaoExecucao, obsoleta);
  ini.SalvarSeModificado();
}

void TControleExecuteServers::Inicializar() {
  if (fs::exists(fCaminho)) return;
  ArquivoIni ini(fCaminho);
  for (const auto& c : kExecucao) ini.GravarTexto(kSecaoExecucao, c.Chave, "0");
  ini.Salvar();
}

std::unique_ptr<TControleServicesClass> TControleExecuteServers::Clonar() const {
  return std::make_unique<TControleExecuteServers>(*this);
}

void TControleExecuteServers::Assign(const TControleServicesClass& outro) {
  fConfigExecuteServers = dynamic_cast<const TControleExecuteServers&>(outro).fConfigExecuteServers;
}

void TControleExecuteServers::Save() {
  if (fCaminho.empty()) throw Exception("TControleExecuteServers.Save: registro sem arquivo");
  ArquivoIni ini(fCaminho);
  for (const auto& c : kExecucao) ini.GravarTexto(kSecaoExecucao, c.Chave, fConfigExecuteServers.*c.Campo ? "1" : "0");
  ini.Salvar();
}

TConfigExecuteServers TControleExecuteServers::DeMensagem(const nlohmann::ordered_json& corpo) {
  TConfigExecuteServers r;
  for (const auto& c : kExecucao) r.*c.Campo = Booleano(corpo, c.Entrada);
  return r;
}

TMembros TControleExecuteServers::Membros() const {
  TMembros m;
  for (const auto& c : kExecucao) m.Add(c.Saida, fConfigExecuteServers.*c.Campo);
  return m;
}

// ---- restart schedule ---------------------------------------------------------------------

TControleRestartServers::TControleRestartServers(const fs::path& arquivo) {
  fCaminho = ResolverCaminho(arquivo);
  Inicializar();
  Carregar();
}
TControleRestartServers::TControleRestartServers(const TConfigRestartServers& valores)
    : fConfigRestartServers(valores) {}
TControleRestartServers::TControleRestartServers(const TControleRestartServers& outro) : TControleServicesClass() {
  fConfigRestartServers = outro.fConfigRestartServers;
}

void TControleRestartServers::Carregar() {
  ArquivoIni ini(fCaminho);
  auto& r = fConfigRestartServers;
  // In memory: the first date on which a restart may run (the day after the stored one; an
  // unreadable date counts as now, so nothing restarts on the day of loading).
  const auto data = LerData(ini.LerTexto(kSecaoRestart, "DATAHORA"));
  r.DataHoraUltimoReinicio = (data ? *data : plataforma::Agora()) + 1;
  for (int d = 0; d < 7; ++d) r.DiasSemana[d] = LerHora(ini.LerTexto(kSecaoRestart, kDias[d])).value_or(0);
  for (const auto& c : kRestart) r.*c.Campo = LerChave(ini, kSecaoRestart, c.Chave, false);
}

void TControleRestartServers::Inicializar() {
  const bool existe = fs::exists(fCaminho);
  ArquivoIni ini(fCaminho);
  if (existe && ini.ExisteChave(kSecaoRestart, "SrvKbd")) {
    static const std::pair<const char*, const char*> kRenomear[] = {
        {"DBH", "DBDH"},           {"HistoricoStatusColeta", "HSC"},
        {"APC", "SrvAPC"},         {"ZORO", "SrvZoro"},
        {"CAN", "SrvCan"},         {"KEYB", "SrvKbd"},
        {"MAPLINK", "SrvMapLink"}, {"MIFARE", "SrvMifare"},
        {"PROC", "SrvProc"},       {"RFID", "SrvRfid"},
        {"SERIAL", "SrvSerial"},   {"RIDURUDURA", "SrvRidurUdura"}};
    for (const auto& [novo, antigo] : kRenomear) CorrigirNames(ini, kSecaoRestart, novo, antigo);
    for (const char* obsoleta : {"IntVisita", "CtrVisita", "SrvMobile"}) ini.ApagarChave(kSecaoRestart, obsoleta);
    ini.Salvar();
  } else if (!existe) {
    ini.GravarTexto(kSecaoRestart, "DATAHORA",
                    plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", plataforma::Agora()));
    for (const char* dia : kDias) ini.GravarTexto(kSecaoRestart, dia, TextoHora(0));
    for (const auto& c : kRestart) ini.GravarTexto(kSecaoRestart, c.Chave, "F");
    ini.Salvar();
  }
}

std::unique_ptr<TControleServicesClass> TControleRestartServers::Clonar() const {
  return std::make_unique<TControleRestartServers>(*this);
}

void TControleRestartServers::Assign(const TControleServicesClass& outro) {
  const auto& o = dynamic_cast<const TControleRestartServers&>(outro).fConfigRestartServers;
  const TDateTime maisRecente = std::max(fConfigRestartServers.DataHoraUltimoReinicio, o.DataHoraUltimoReinicio);
  fConfigRestartServers = o;
  fConfigRestartServers.DataHoraUltimoReinicio = maisRecente;
}

void TControleRestartServers::Save() {
  if (fCaminho.empty()) throw Exception("TControleRestartServers.Save: registro sem arquivo");
  ArquivoIni ini(fCaminho);
  const auto& r = fConfigRestartServers;
  ini.GravarTexto(kSecaoRestart, "DATAHORA", TextoData(r.DataHoraUltimoReinicio));
  for (int d = 0; d < 7; ++d) ini.GravarTexto(kSecaoRestart, kDias[d], TextoHora(r.DiasSemana[d]));
  for (const auto& c : kRestart) ini.GravarTexto(kSecaoRestart, c.Chave, BooleanToStr(r.*c.Campo));
  ini.Salvar();
}

void TControleRestartServers::AtualizarProximoReinicio(TDateTime agora) {
  fConfigRestartServers.DataHoraUltimoReinicio = std::floor(agora);
  Save();
  fConfigRestartServers.DataHoraUltimoReinicio = std::floor(agora) + 1;
}

TConfigRestartServers TControleRestartServers::DeMensagem(const nlohmann::ordered_json& corpo) {
  TConfigRestartServers r;
  for (int d = 0; d < 7; ++d) {
    // A time of day only: whole days or a negative value would never match the clock.
    const double v = Numero(corpo, kMembrosDias[d]);
    r.DiasSemana[d] = v > 0 && v < 1 ? v : 0;
  }
  for (const auto& c : kRestart) r.*c.Campo = Booleano(corpo, c.Entrada);
  return r;
}

TMembros TControleRestartServers::Membros() const {
  TMembros m;
  const auto& r = fConfigRestartServers;
  m.Add("DataHoraUltimoReinicio", r.DataHoraUltimoReinicio);
  for (int d = 0; d < 7; ++d) m.Add(kMembrosDias[d], r.DiasSemana[d]);
  for (const auto& c : kRestart) m.Add(c.Saida, r.*c.Campo);
  return m;
}

}  // namespace supervisao
