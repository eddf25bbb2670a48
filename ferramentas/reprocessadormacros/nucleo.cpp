#include "ferramentas/reprocessadormacros/nucleo.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"

namespace reprocessador {

namespace {
constexpr const char* kAplicacao = "ReprocessadorMacros";
constexpr const char* kMarcaCorpo = " - Texto[";

std::string LerArquivoBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary | std::ios::ate);
  if (!f) return {};
  // One read of the whole file: a log of hundreds of megabytes read character by character
  // would cost more than filtering it.
  std::string r(static_cast<size_t>(f.tellg()), '\0');
  f.seekg(0);
  f.read(r.data(), static_cast<std::streamsize>(r.size()));
  r.resize(static_cast<size_t>(f.gcount()));
  return r;
}
}  // namespace

std::string LerArquivo(const std::filesystem::path& arquivo) { return LerArquivoBytes(arquivo); }

bool SepararLinha(const std::string& linha, std::string& tempo, std::string& corpo) {
  std::string_view l(linha);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  const auto p = l.find(kMarcaCorpo);
  if (p == std::string_view::npos || l.empty()) return false;
  tempo = std::string(l.substr(0, 22));
  const auto ini = p + std::char_traits<char>::length(kMarcaCorpo);
  corpo = ini < l.size() ? std::string(l.substr(ini, l.size() - 1 - ini)) : std::string();
  return true;
}

TdmPrincipal::TdmPrincipal(TOpcoes opcoes) : opcoes_(opcoes) {
  Mobile_Intf::Registrar();
  DBDispositivos_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  log_.SetDiretorio("Logs\\ReprocessadorMacros\\");
  log_.SetPrefixo("log_");
  log_.SetMaximoDias(60);
  log_.SetLogLevel(stDebug);
  log_.SetMaximoLinhasTela(1000);
  log_.SetMultiThread(true);
  logEscritor_.SetDiretorio("Logs\\ActiveMQ\\Escritor\\");
  logEscritor_.SetPrefixo("log_");
  logEscritor_.SetMaximoDias(15);
  logEscritor_.SetMultiThread(true);
  const auto pasta = plataforma::config::PastaPrograma();
  try {
    const auto con = pasta / "GravadorDispositivos.con";
    if (std::filesystem::exists(con)) banco_.TextoConexao = LerArquivoBytes(con);
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    // VerificaTrocaTeclado is read by the macro worker itself from the same file.
    banco_.Role = dat.LerTexto("Configuracoes", "RoleBD", std::string(dbd::kRoleStorePadrao));
    LerConfiguracaoActiveMQ(dat, stomp_);
    stomp_.Ip = dat.LerTexto("ActiveMQ", "IP", "127.0.0.1");
    stomp_.Porta = static_cast<int32_t>(dat.LerInteiro("ActiveMQ", "Porta", 61613));
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TdmPrincipal.DataModuleCreate", false);
  }
  stomp_.TempoEspera = 300;
  stomp_.Aplicacao = kAplicacao;
  stomp_.IdentificadorDestinatario = kAplicacao;
  stomp_.LogEscritor = &logEscritor_;
  dbd::DefinirCanalNotificacoes(&gerente_.Canal());
}

TdmPrincipal::~TdmPrincipal() {
  destruindo_ = true;
  auto& r = dbd::Registro();
  std::vector<std::shared_ptr<dbd::TProcessar>> ws{r.MacrosInformarDados(), r.CMD(), r.EnvioComandos()};
  for (auto& w : ws)
    if (w) w->Finalizar();
  for (auto& w : ws)
    if (w) w->AguardarTermino();
  r.Definir(std::shared_ptr<dbd::TProcessarMacrosInformarDados>());
  r.Limpar();
  gerente_.Encerrar();
  dbd::DefinirCanalNotificacoes(nullptr);
}

std::chrono::milliseconds TdmPrincipal::LigarServidor() {
  using namespace std::chrono_literals;
  if (destruindo_) return 0ms;
  bool falhou = false;
  try {
    auto& r = dbd::Registro();
    dbd::TContextoProcessar ctx;
    ctx.Banco = banco_;
    ctx.LogPrincipal = &log_;
    auto criar = [&](const char* nome, auto atual, auto fabricar) {
      if (atual && !atual->Encerrado()) return;
      if (atual) r.Remover(atual.get());
      std::this_thread::sleep_for(opcoes_.PausaCriacao);
      log_.Adicionar(std::string("Criando ") + nome, false, {}, stDebug);
      auto p = fabricar();
      r.Definir(p);
      p->Iniciar();
    };
    {
      auto atual = r.MacrosInformarDados();
      if (!atual || atual->Encerrado()) {
        if (atual) r.Definir(std::shared_ptr<dbd::TProcessarMacrosInformarDados>());
        criar("thrProcessarMacros2", std::shared_ptr<dbd::TProcessarMacrosInformarDados>(),
              [&] { return std::make_shared<dbd::TProcessarMacrosInformarDados>(ctx, 0); });
      }
    }
    criar("thrProcessarCMD_DBC", r.CMD(),
          [&] { return std::shared_ptr<dbd::TProcessarCMD>(std::make_shared<dbd::TProcessarCMD_DBC>(ctx, 1000)); });
    criar("thrProcessarEnvioComandos", r.EnvioComandos(),
          [&] { return std::make_shared<dbd::TProcessarEnvioComandos>(ctx, 0); });
    if (!gerente_.GerenciamentoIniciado()) {
      log_.Adicionar("Iniciando Gerenciamento ActiveMQ", false, {}, stDebug);
      bool ok = false;
      try {
        gerente_.IniciarGerenciamentoEscrita(stomp_);
        ok = gerente_.GerenciamentoIniciado();
      } catch (...) {
        log_.Adicionar("Gerenciamento ActiveMQ Falhou", false, {}, stDebug);
        throw;
      }
      log_.Adicionar(std::string("Gerenciamento ActiveMQ ") + (ok ? "Ok" : "Falhou"), false, {}, stDebug);
      falhou = !ok;
    }
  } catch (const std::exception& e) {
    falhou = true;
    log_.AdicionarErroCritico(&e, "LigarServidor.", false);
  }
  return falhou ? 3000ms : 10000ms;
}

std::vector<std::string_view> FiltrarLinhas(std::string_view bytes, const std::string& numeroSerie,
                                            size_t* totalLinhas) {
  static constexpr std::string_view kFuncao = "Funcao[InformarListaDadosMacro]";
  auto contem = [](std::string_view l, std::string_view parte) {
    return parte.empty() || memmem(l.data(), l.size(), parte.data(), parte.size()) != nullptr;
  };
  std::vector<std::string_view> r;
  size_t n = 0;
  const char* p = bytes.data();
  const char* const fim = p + bytes.size();
  while (p < fim) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(fim - p)));
    const char* f = nl ? nl : fim;
    const std::string_view l(p, static_cast<size_t>(f - p));
    ++n;
    // The function marker first: most lines of a store's log are other functions.
    if (contem(l, kFuncao) && contem(l, numeroSerie)) r.push_back(l);
    p = f + 1;
  }
  if (totalLinhas) *totalLinhas = n;
  return r;
}

void TdmPrincipal::ProcessarArquivo(const std::filesystem::path& arquivo, const std::string& numeroSerie) {
  const std::string bytes = LerArquivoBytes(arquivo);
  size_t total = 0;
  const auto mantidas = FiltrarLinhas(bytes, numeroSerie, &total);
  log_.Adicionar(fmt::sprintf("Tamanho do arquivo: %d linhas", static_cast<int>(total)), true, {}, stDebug);
  log_.Adicionar(fmt::sprintf("Tamanho do log Eqpt [%s]: %d linhas", numeroSerie, static_cast<int>(mantidas.size())),
                 true, {}, stDebug);
  for (const auto& l : mantidas) {
    // The store's logs are Windows-1252; the bodies were UTF-8 JSON on the wire.
    std::string tempo, corpo;
    if (!SepararLinha(std::string(l), tempo, corpo)) continue;
    ReprocessarLinha(plataforma::Cp1252ParaUtf8(tempo), plataforma::Cp1252ParaUtf8(corpo));
  }
}

TLinhaMacro LerCorpo(const std::string& corpoOriginal) {
  std::string corpo = corpoOriginal;
  for (size_t p = corpo.find(":null,"); p != std::string::npos; p = corpo.find(":null,", p + 4))
    corpo.replace(p, 6, ":\"\",");
  TLinhaMacro r;
  try {
    const auto o = plataforma::json::Json::parse(corpo);
    if (!o.is_object()) throw EConvertError("a mensagem não é um objeto JSON");
    r.Dispositivo = plataforma::json::LerTexto(o, "Dispositivo");
    r.Tecnologia = plataforma::json::LerTexto(o, "Tecnologia");
    r.TunelOrigem = plataforma::json::LerTexto(o, "TunelOrigem");
    r.TipoBaixa = plataforma::json::LerBooleano(o, "TipoBaixa");
    auto it = o.find("ListaDados");
    r.Lista = JsonToObjetoRO<Mobile_Intf::ListaMobile>(it == o.end() ? nullptr : &*it);
  } catch (const EConvertError&) {
    throw;
  } catch (const std::exception& e) {
    throw EConvertError(e.what());
  }
  return r;
}

void TdmPrincipal::ReprocessarLinha(const std::string& tempo, const std::string& corpo) {
  TLinhaMacro linha;
  try {
    linha = LerCorpo(corpo);
  } catch (const std::exception& e) {
    log_.Adicionar(fmt::format("Linha de log [{}] ilegível: {}", tempo, e.what()), true, {}, stError);
    throw EConvertError(fmt::format("Linha de log [{}] ilegível: {}", tempo, e.what()));
  }
  const auto& lista = linha.Lista;
  const bool tipoBaixa = linha.TipoBaixa;
  const std::string &dispositivo = linha.Dispositivo, &tecnologia = linha.Tecnologia, &tunel = linha.TunelOrigem;
  if (!tipoBaixa || !lista) return;
  const int32_t n = lista->GetCount();
  log_.InicioProcedimento(fmt::sprintf("HorárioLog: <%s> TotalBaixa: <%d>", tempo, n), true, true, stDebug);
  if (n > 0 && (*lista)[0] && (*lista)[n - 1]) {
    const auto& a = *(*lista)[0];
    const auto& b = *(*lista)[n - 1];
    log_.Adicionar(fmt::sprintf(" |-> De [0] Pct: %d DhGMT: %s até [%d] Pct: %d DhGMT: %s", a.IDPacote,
                                plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", a.DataHoraGMT), n - 1, b.IDPacote,
                                plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", b.DataHoraGMT)),
                   true, {}, stDebug);
  }
  auto w = dbd::Registro().MacrosInformarDados();
  if (!w) {
    log_.TerminoProcedimento(true, stDebug);
    throw EConvertError("Processador de macros não iniciado");
  }
  w->AdicionarListaDadosMacro(*lista, dispositivo, tecnologia, tipoBaixa, tunel);
  ++entregues_;
  log_.TerminoProcedimento(true, stDebug);
}

}  // namespace reprocessador
