#include "ferramentas/disparadorcomandos/nucleo.h"

#include <fmt/format.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"

namespace disparador {

const std::vector<TDispositivo>& Dispositivos() {
  static const std::vector<TDispositivo> lista{
      {"ZORO", "00"}, {"Teclado", "10"}, {"CAN", "12"}, {"RFID", "13"}, {"Mifare", "31"}};
  return lista;
}

namespace {
int Digito(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Aparar(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\r\n");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(ini, fim - ini + 1));
}
}  // namespace

std::string MontarParametros(int indiceDispositivo, std::string_view hexadecimal) {
  if (indiceDispositivo < 0 || indiceDispositivo >= static_cast<int>(Dispositivos().size()))
    throw EConvertError(fmt::format("Dispositivo inválido: {}", indiceDispositivo));
  std::string r(1, indiceDispositivo == 0 ? 'k' : 'p');
  for (size_t i = 0; i + 1 < hexadecimal.size(); i += 2) {
    const int a = Digito(hexadecimal[i]), b = Digito(hexadecimal[i + 1]);
    if (a < 0 || b < 0)
      throw EConvertError(fmt::format("'{}' não é um valor hexadecimal válido", hexadecimal.substr(i, 2)));
    r.push_back(static_cast<char>(a * 16 + b));
  }
  return r;
}

TDMPrincipal::TDMPrincipal() {
  log_.SetDiretorio("Logs\\Quorel\\QuorelEnviadorComandos\\");
  log_.SetPrefixo("log_");
  log_.SetMaximoDias(60);
  log_.SetLogLevel(stWarning);
  log_.SetMultiThread(true);
  logLeitor_.SetDiretorio("Logs\\ActiveMQ\\Leitor\\");
  logEscritor_.SetDiretorio("Logs\\ActiveMQ\\Escritor\\");
  for (auto* l : {&logLeitor_, &logEscritor_}) {
    l->SetPrefixo("log_");
    l->SetMaximoDias(15);
    l->SetMultiThread(true);
  }
  try {
    CarregarConexoesAMQ();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "Create.CarregarConexoesAMQ", false);
  }
}

TDMPrincipal::~TDMPrincipal() { gerente_.Encerrar(); }

void TDMPrincipal::CarregarConexoesAMQ() {
  if (!config_.Ip.empty()) return;
  plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PortaAVL.dat");
  TConfigServidoresStomp c;
  // The broker user of the AVL server's settings; its password is never logged.
  LerConfiguracaoActiveMQ(ini, c);
  c.Aplicacao = kIdentificador;
  c.IdentificadorDestinatario = kIdentificador;
  c.TempoEspera = kTempoEspera;
  c.Porta = static_cast<int32_t>(ini.LerInteiro("ActiveMQ", "Porta", 61613));
  c.LogEscritor = &logEscritor_;
  c.LogLeitor = &logLeitor_;
  const TLogLevel nivel = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug"));
  logLeitor_.SetLogLevel(nivel);
  logEscritor_.SetLogLevel(nivel);
  c.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1");
  config_ = std::move(c);
}

std::string TDMPrincipal::InformacaoConexao() const {
  if (config_.Ip.empty()) return "Sem Conexão com AMQ";
  return fmt::format("AMQ Conectado em {}:{}", config_.Ip, config_.Porta);
}

std::chrono::milliseconds TDMPrincipal::VerificarConexao() {
  try {
    if (!gerente_.GerenciamentoIniciado()) {
      CarregarConexoesAMQ();
      log_.Adicionar("Iniciando gerenciamento ActiveMQ", false, {}, stWarning);
      bool ok = false;
      try {
        gerente_.IniciarGerenciamentoEscrita(config_);
        ok = gerente_.GerenciamentoIniciado();
      } catch (...) {
        log_.Adicionar("Gerenciamento de ActiveMQ FALHOU", false, {}, stWarning);
        throw;
      }
      log_.Adicionar(fmt::format("Gerenciamento de ActiveMQ {}", ok ? "OK" : "FALHOU"), false, {}, stWarning);
    }
    return std::chrono::milliseconds(10000);
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "Iniciar comunicação com o ActiveMQ", false);
    // The next tick reads the settings again.
    config_.Ip.clear();
    return std::chrono::milliseconds(3000);
  }
}

void TDMPrincipal::EnviarComando(const std::string& numeroSerie, int indiceDispositivo, const std::string& comando) {
  if (numeroSerie.empty() || comando.empty()) throw EConvertError("Favor preencher corretamente os campos");
  const std::string parametros = MontarParametros(indiceDispositivo, comando);
  gerente_.Canal().SolicitarInformacao(
      "", "DBDispositivos", "InserirPendencia",
      {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "Comando", "Parametros"},
      {contrato::Variant(Aparar(numeroSerie)),
       contrato::Variant(std::string(Dispositivos()[static_cast<size_t>(indiceDispositivo)].Identificador)),
       contrato::Variant(std::string("10")), contrato::Variant(std::string()), contrato::Variant(parametros)});
}

}  // namespace disparador
