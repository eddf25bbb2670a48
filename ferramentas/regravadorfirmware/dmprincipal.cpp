#include "ferramentas/regravadorfirmware/dmprincipal.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "plataforma/base/senha.h"

namespace firmware {

namespace {
constexpr const char* kAplicacao = "AtualizadorFirmware";
constexpr const char* kPrograma = "RegravadorFirmware";

std::string Base64(const std::vector<uint8_t>& d) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (size_t i = 0; i < d.size(); i += 3) {
    uint32_t v = d[i] << 16;
    if (i + 1 < d.size()) v |= d[i + 1] << 8;
    if (i + 2 < d.size()) v |= d[i + 2];
    s.push_back(t[(v >> 18) & 63]);
    s.push_back(t[(v >> 12) & 63]);
    s.push_back(i + 1 < d.size() ? t[(v >> 6) & 63] : '=');
    s.push_back(i + 2 < d.size() ? t[v & 63] : '=');
  }
  return s;
}

// "hh:nn:ss" (or an old decimal number of days) in milliseconds; -1 when unreadable.
int64_t LerTempo(const std::string& texto) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(texto.c_str(), "%d:%d:%d", &h, &m, &s) == 3) return ((h * 60LL + m) * 60 + s) * 1000;
  return -1;
}
std::string Tempo(std::chrono::milliseconds t) {
  const int64_t s = t.count() / 1000;
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i <= texto.size()) {
    size_t f = texto.find(',', i);
    if (f == std::string::npos) f = texto.size();
    std::string p = texto.substr(i, f - i);
    p.erase(0, p.find_first_not_of(" \t"));
    p.erase(p.find_last_not_of(" \t") + 1);
    if (!p.empty()) r.push_back(p);
    i = f + 1;
  }
  return r;
}
}  // namespace

std::string HashSenha(const std::string& senha, uint32_t iteracoes) {
  std::random_device rd;
  std::string sal(16, '\0');
  for (auto& c : sal) c = static_cast<char>(rd() & 0xFF);
  const auto h = plataforma::Pbkdf2Sha256(senha, sal, iteracoes, 32);
  return fmt::format("pbkdf2_sha256${}${}${}", iteracoes, Base64(std::vector<uint8_t>(sal.begin(), sal.end())),
                     Base64(h));
}

bool SenhaEmHash(const std::string& valor) { return valor.rfind("pbkdf2_sha256$", 0) == 0; }

// ------------------------------------------------------------------------------------------------

namespace {
class TProcessarSolicitacoesFirmware : public TProcessarSolicitacoes {
public:
  TProcessarSolicitacoesFirmware(const TParametrosProcessarSolicitacoes& p, TdmPrincipal& dm)
      : TProcessarSolicitacoes(p), dm_(dm) {}

protected:
  void ProcessarRespostaComando() override { dm_.Tratar(Funcao(), UsuarioBroker(), Sender(), Mensagem()); }

private:
  TdmPrincipal& dm_;
};
}  // namespace

TdmPrincipal::TdmPrincipal() {
  log_.SetDiretorio("Logs\\Quorel\\Firmware\\");
  log_.SetPrefixo("LogServidorFirmware_");
  log_.SetMaximoDias(60);
  logLeitor_.SetDiretorio("Logs\\ActiveMQ\\Leitor\\");
  logEscritor_.SetDiretorio("Logs\\ActiveMQ\\Escritor\\");
  for (auto* l : {&logLeitor_, &logEscritor_}) {
    l->SetPrefixo("log_");
    l->SetMaximoDias(15);
  }
  for (auto* l : {&log_, &logLeitor_, &logEscritor_}) {
    l->SetLogLevel(stDebug);
    l->SetMultiThread(true);
    l->SetMaximoLinhasTela(1000);
  }
  const auto pasta = plataforma::config::PastaPrograma();
  plataforma::config::ArquivoIni ini(pasta / (std::string(kPrograma) + ".dat"));
  try {
    const auto con = pasta / (std::string(kPrograma) + ".con");
    if (std::filesystem::exists(con)) {
      std::ifstream f(con, std::ios::binary);
      const std::string texto((std::istreambuf_iterator<char>(f)), {});
      // The operator tools' database user holds only the tools' role, not the application's.
      banco_ = plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto),
                                                        ini.LerTexto("Configuracao", "RoleBD", "ferramentas", true));
    }
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "Create.Conexao", false);
  }
  log_.InicioProcedimento("Configurando servidor do Dispositivo", false, true, stDebug);
  {
    const auto to = ini.Valor("Configuracao", "TimeOut"), tt = ini.Valor("Configuracao", "TimeOutTunel");
    int64_t a = to ? LerTempo(*to) : -1, b = tt ? LerTempo(*tt) : -1;
    bool gravar = !to || !tt;
    auto faixa = [&](int64_t& v, int64_t padrao, int64_t min, int64_t max) {
      if (v < 0) {
        v = padrao;
        gravar = true;
      }
      const int64_t c = std::clamp(v, min, max);
      if (c != v) gravar = true;
      v = c;
    };
    faixa(a, 120000, 60000, 300000);
    faixa(b, 1200000, 420000, 3600000);
    timeOut_ = std::chrono::milliseconds(a);
    timeOutTunel_ = std::chrono::milliseconds(b);
    if (gravar) {
      ini.GravarTexto("Configuracao", "TimeOut", Tempo(timeOut_));
      ini.GravarTexto("Configuracao", "TimeOutTunel", Tempo(timeOutTunel_));
    }
    log_.Adicionar(
        fmt::sprintf("Tempo de Timeout utilizados: DBD[%s] Tunel[%s]", Tempo(timeOut_), Tempo(timeOutTunel_)), false,
        {}, stDebug);
  }
  LerConfiguracaoActiveMQ(ini, stomp_);
  stomp_.Aplicacao = kAplicacao;
  stomp_.TempoEspera = 1000;
  stomp_.IdentificadorDestinatario = ini.LerTexto("ActiveMQ", "Identificador", "");
  stomp_.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1");
  stomp_.Porta = static_cast<int32_t>(ini.LerInteiro("ActiveMQ", "Porta", 61613));
  if (stomp_.IdentificadorDestinatario.empty()) {
    stomp_.IdentificadorDestinatario = kAplicacao;
    ini.GravarTexto("ActiveMQ", "Identificador", stomp_.IdentificadorDestinatario);
    ini.GravarTexto("ActiveMQ", "IP", stomp_.Ip);
    ini.GravarInteiro("ActiveMQ", "Porta", stomp_.Porta);
  }
  // Who may answer: the broker users of the tunnel, the device servers and the stores.
  usuariosRespostas_ =
      Lista(ini.LerTexto("ActiveMQ", "UsuariosRespostas", std::string(kUsuariosRespostasFirmware), true));
  identificadorServidor_ = ini.LerTexto("Configuracao", "Identificador", kAplicacao);
  nivelThread_ = LeitorNivelLog(ini.LerTexto("Log", "Level", "stError"));
  // The send password is kept only as a salted hash: a plain value found here is replaced.
  senhaHash_ = ini.LerTexto("Configuracao", "SenhaEnvio", "");
  if (!senhaHash_.empty() && !SenhaEmHash(senhaHash_)) {
    senhaHash_ = HashSenha(senhaHash_);
    ini.GravarTexto("Configuracao", "SenhaEnvio", senhaHash_);
  }
  try {
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "Create.Salvar", false);
  }
  log_.TerminoProcedimento(false, stDebug);
  stomp_.LogEscritor = &logEscritor_;
  stomp_.LogLeitor = &logLeitor_;
  stomp_.ClasseProcessarLeitura = [this](const TParametrosProcessarSolicitacoes& p) {
    return std::unique_ptr<TProcessarSolicitacoes>(std::make_unique<TProcessarSolicitacoesFirmware>(p, *this));
  };
}

TdmPrincipal::~TdmPrincipal() {
  {
    std::lock_guard g(mAtualizador_);
    atualizador_.reset();
  }
  gerente_.Encerrar();
}

bool TdmPrincipal::RegistrarServidorMQ() {
  try {
    gerente_.IniciarGerenciamentoComunicacao(stomp_);
    if (!gerente_.GerenciamentoIniciado()) throw Exception("Gerenciamento ActiveMQ não inicializado");
    return true;
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "Iniciar comunicação com o ActiveQM", false);
    return false;
  }
}

void TdmPrincipal::DefinirAtualizador(std::shared_ptr<TAtualizadorFirmware> a) {
  std::shared_ptr<TAtualizadorFirmware> velho;
  {
    std::lock_guard g(mAtualizador_);
    velho = std::move(atualizador_);
    atualizador_ = std::move(a);
  }
}

std::shared_ptr<TAtualizadorFirmware> TdmPrincipal::Atualizador() {
  std::lock_guard g(mAtualizador_);
  return atualizador_;
}

TConfirmacaoSenha TdmPrincipal::ConfirmarSenha(const std::string& digitada) const {
  if (senhaHash_.empty()) return TConfirmacaoSenha::NaoConfigurada;
  return plataforma::VerificarSenha(digitada, senhaHash_) ? TConfirmacaoSenha::Ok : TConfirmacaoSenha::Invalida;
}

void TdmPrincipal::LogW(const std::string& texto) { log_.Adicionar(texto, false, {}, stWarning); }

void TdmPrincipal::Tratar(const std::string& funcao, const std::string& usuario, const std::string& sender,
                          const std::string& corpo) {
  auto igual = [&](const char* f) { return StringsIguais(funcao, f); };
  static const char* conhecidas[] = {"InformarPacotesEnviados",
                                     "Solicitar",
                                     "Escrever",
                                     "EscreverRegiaoDispositivo",
                                     "SolicitarPendencia",
                                     "StatusBaixaEnvioFirmware",
                                     "InserirPendenciaBaixaHistorico",
                                     "InserirComandoEstatistico",
                                     "SolicitarTunelDestino"};
  if (std::none_of(std::begin(conhecidas), std::end(conhecidas), igual)) {
    LogW(fmt::sprintf("WARNING Função não identificada: [%s]", funcao));
    return;
  }
  // Answers change transfers: only from the tunnel's, the AVL server's and the stores' broker
  // users, as the broker itself names them.
  if (std::find(usuariosRespostas_.begin(), usuariosRespostas_.end(), usuario) == usuariosRespostas_.end()) {
    LogW(fmt::format("{} recusado: usuário do broker [{}] Sender [{}]", funcao, usuario, sender));
    return;
  }
  try {
    const auto o = plataforma::json::Json::parse(corpo);
    auto txt = [&](const char* n) { return plataforma::json::LerTexto(o, n); };
    auto num = [&](const char* n) { return static_cast<int32_t>(plataforma::json::LerNumero(o, n)); };
    // Command keys (the transfer's command, a download's pending command) are BIGINT: read whole.
    auto chave = [&](const char* n) { return plataforma::json::LerInteiroOuTexto(o, n); };
    if (igual("InformarPacotesEnviados")) {
      if (AoPacotesEnviados) AoPacotesEnviados(chave("CodigoComando"), txt("Pacotes"));
      return;
    }
    if (igual("SolicitarPendencia")) {
      if (auto a = Atualizador()) a->InformarPendencia(txt("NumeroSerie"), num("Enviar") == 1);
      return;
    }
    auto a = Atualizador();
    const char* semAtualizador = nullptr;
    if (igual("Solicitar")) {
      if (a) a->ProcessarSolicitar(chave("CodigoComando"), txt("NumeroSerie"), num("Resultado"), sender);
      semAtualizador = "ProcessarSolicitar";
    } else if (igual("Escrever") || igual("EscreverRegiaoDispositivo")) {
      if (a) a->ProcessarEscrever(chave("CodigoComando"), txt("NumeroSerie"), num("Resultado"));
      semAtualizador = "ProcessarEscrever";
    } else if (igual("StatusBaixaEnvioFirmware")) {
      if (a) a->InformarChegadaStatusBaixaHistorico(num("CodigoAVL"), num("Status"));
      semAtualizador = "InformarChegadaStatusBaixaHistorico";
    } else if (igual("InserirPendenciaBaixaHistorico")) {
      if (a) a->ProcessarInserirPendenciaBaixa(txt("NumeroSerie"), chave("Resultado"));
      semAtualizador = "ProcessarInserirPendenciaBaixa";
    } else if (igual("InserirComandoEstatistico")) {
      if (a) a->ProcessarInserirPendenciaBaixaEstatistico(txt("NumeroSerie"), chave("Resultado"));
      semAtualizador = "ProcessarInserirPendenciaBaixaEstatistico";
    } else if (igual("SolicitarTunelDestino")) {
      if (a) a->NotificarTunelDestino(txt("NumeroSerie"), txt("TopicoTunel"));
      semAtualizador = "NotificarTunelDestino";
    }
    if (!a && semAtualizador) LogW(fmt::format("{} - Não encontrou FThreadAtualizador", semAtualizador));
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TProcessarSolicitacoesFirmware." + funcao, false);
  }
}

void TdmPrincipal::EnviarTunel(const std::string& receiver, const std::string& funcao, const std::string& ns,
                               int64_t codigo, int destinatario, const std::string& mensagem) {
  gerente_.Canal().SolicitarInformacao(receiver, "TunelQuorel", funcao,
                                       {"Destinatario", "NumeroSerie", "Mensagem", "CodigoComando"},
                                       {contrato::Variant(static_cast<int32_t>(destinatario)), contrato::Variant(ns),
                                        contrato::Variant(mensagem), contrato::Variant(codigo)});
}

void TdmPrincipal::SolicitarTunel(const std::string& receiver, const std::string& ns, int64_t codigo) {
  gerente_.Canal().SolicitarInformacao(
      receiver, "TunelQuorel", "Solicitar", {"NumeroSerie", "CodigoComando", "TipoComando", "IdentificadorServidor"},
      {contrato::Variant(ns), contrato::Variant(codigo), contrato::Variant(static_cast<int32_t>(2)),
       contrato::Variant(identificadorServidor_)});
}

void TdmPrincipal::SolicitarTunelDestino(const std::string& ns) {
  gerente_.Canal().SolicitarInformacao("", "AvlQuorel", "SolicitarTunelDestino", {"NumeroSerie"},
                                       {contrato::Variant(ns)});
}

void TdmPrincipal::StatusBaixaEnvioFirmware(int64_t codigoBaixa, int32_t codigoAVL, const std::string& tipo) {
  gerente_.Canal().SolicitarInformacao(
      "", "DBDispositivos", "StatusBaixaEnvioFirmware", {"CodigoBaixaRastreamento", "AVL", "TipoComando"},
      {contrato::Variant(codigoBaixa), contrato::Variant(codigoAVL), contrato::Variant(tipo)});
}

void TdmPrincipal::InserirComandoEstatistico(const std::string& ns) {
  gerente_.Canal().SolicitarInformacao(
      "", "DBDispositivos", "InserirComandoEstatistico",
      {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao"},
      {contrato::Variant(ns), contrato::Variant(std::string("00")), contrato::Variant(std::string("10")),
       contrato::Variant(std::string("Baixa Telemetria - Firmware"))});
}

void TdmPrincipal::InserirPendenciaBaixaHistorico(const std::string& ns, const std::string& tipoDispositivo) {
  gerente_.Canal().SolicitarInformacao(
      "", "DBDispositivosHistorico", "InserirPendenciaBaixaHistorico",
      {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao"},
      {contrato::Variant(ns), contrato::Variant(tipoDispositivo), contrato::Variant(std::string("10")),
       contrato::Variant(std::string("Baixa Histórico - Firmware"))});
}

void TdmPrincipal::Consultar(const std::string& sql, const std::vector<std::pair<std::string, int32_t>>& parametros,
                             const std::function<void(const std::vector<std::string>&)>& linha) {
  std::lock_guard g(mBanco_);
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    std::vector<std::vector<std::string>> linhas;
    try {
      if (!conexao_) conexao_ = std::make_unique<plataforma::bd::TBancoDados>(banco_);
      plataforma::bd::TTransacao t(*conexao_);
      plataforma::bd::TComando q(t, sql);
      for (const auto& [nome, valor] : parametros) q.SetInteger(nome, valor);
      q.Executar();
      while (q.Proximo()) {
        std::vector<std::string> l;
        for (unsigned i = 0; i < q.QuantidadeCampos(); ++i) {
          auto c = q.Campo(i);
          l.push_back(c.IsNull() ? std::string() : c.AsString());
        }
        linhas.push_back(std::move(l));
      }
      t.Commit();
    } catch (const plataforma::bd::EBancoDados& e) {
      log_.AdicionarErroCritico(&e, "Consultar", false);
      conexao_.reset();
      if (tentativa == 1) throw;
      continue;
    }
    for (const auto& l : linhas) linha(l);
    return;
  }
}

std::pair<bool, std::string> TdmPrincipal::EstadoDispositivo(int32_t codigo) {
  std::pair<bool, std::string> r{false, "I"};
  Consultar("SELECT CONECTADO, STATUS_IGNICAO FROM DISPOSITIVOS WHERE CODIGO = :CODIGO", {{"CODIGO", codigo}},
            [&](const std::vector<std::string>& l) {
              r = {l.at(0) == "T", l.at(1)};
            });
  return r;
}

std::vector<std::pair<int32_t, std::string>> TdmPrincipal::Empresas() {
  std::vector<std::pair<int32_t, std::string>> r;
  Consultar("SELECT CODIGO, APELIDO FROM EMPRESAS WHERE APAGADO = 'F' ORDER BY APELIDO", {},
            [&](const std::vector<std::string>& l) { r.emplace_back(std::atoi(l.at(0).c_str()), l.at(1)); });
  return r;
}

std::vector<std::pair<int32_t, std::string>> TdmPrincipal::Operacoes(int32_t empresa) {
  std::vector<std::pair<int32_t, std::string>> r;
  Consultar(
      "SELECT CODIGO, DESCRICAO FROM OPERACOES WHERE APAGADO = 'F' AND CODIGOEMPRESA = :CODIGOEMPRESA ORDER BY "
      "DESCRICAO",
      {{"CODIGOEMPRESA", empresa}},
      [&](const std::vector<std::string>& l) { r.emplace_back(std::atoi(l.at(0).c_str()), l.at(1)); });
  return r;
}

std::vector<TLinhaDispositivo> TdmPrincipal::Dispositivos(int32_t empresa, int32_t operacao) {
  std::string sql =
      "SELECT DISTINCT D.CODIGO, D.NUMERO_SERIE, D.CONECTADO, CASE WHEN D.CONECTADO = 'T' THEN D.STATUS_IGNICAO ELSE "
      "'I' END AS STATUS_IGNICAO, D.VERSAO_FW, TD.IDENTIFICADOR, D.VERSAO_FW_KEY FROM DISPOSITIVOS D JOIN "
      "TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' AND TD.CODIGOTECNOLOGIA = "
      "1 WHERE D.APAGADO = 'F' AND EXISTS (SELECT 1 FROM VEICULOS_DISPOSITIVOS VD WHERE VD.CODIGODISPOSITIVO = "
      "D.CODIGO AND VD.REMOVIDO = 'F')";
  std::vector<std::pair<std::string, int32_t>> par;
  if (operacao != 0) {
    log_.Adicionar(fmt::sprintf("Filtrar Operação: %d", operacao), false, {}, stDebug);
    sql +=
        " AND EXISTS (SELECT 1 FROM GRUPOSCONTROLE_VEICULOS G JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = "
        "G.CODIGOOPERACOES WHERE G.CODIGODISPOSITIVO = D.CODIGO AND OT.CODIGOOPERACOES = :CODIGOOPERACAO)";
    par.emplace_back("CODIGOOPERACAO", operacao);
    sql += " ORDER BY D.NUMERO_SERIE";
  } else if (empresa != 0) {
    log_.Adicionar(fmt::sprintf("Filtrar empresa: %d", empresa), false, {}, stDebug);
    sql += " AND EXISTS (SELECT 1 FROM LOTES L WHERE L.CODIGO = D.CODIGOLOTE AND L.CODIGOEMPRESA = :CODIGOEMPRESA)";
    par.emplace_back("CODIGOEMPRESA", empresa);
    sql += " ORDER BY D.NUMERO_SERIE";
  } else {
    log_.Adicionar("Filtrar todas as empresas", false, {}, stDebug);
    sql += " ORDER BY 2, 4";
  }
  std::vector<TLinhaDispositivo> r;
  Consultar(sql, par, [&](const std::vector<std::string>& l) {
    r.push_back({std::atoi(l.at(0).c_str()), l.at(1), l.at(2), l.at(3), l.at(4), l.at(5), l.at(6)});
  });
  return r;
}

std::vector<TInstalado> TdmPrincipal::DispositivosInstaladosAVL(int32_t codigoAVL) {
  std::vector<TInstalado> r;
  Consultar(
      "SELECT VD.CODIGODISPOSITIVO, TD.DESCRICAO, TD.IDENTIFICADOR, D.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VD "
      "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' JOIN TIPOS_DISPOSITIVOS TD ON "
      "TD.CODIGO = D.CODIGOTIPODISPOSITIVO WHERE VD.CODIGOAVLS = :CODIGO AND VD.REMOVIDO = 'F' AND "
      "VD.CODIGODISPOSITIVO <> VD.CODIGOAVLS",
      {{"CODIGO", codigoAVL}}, [&](const std::vector<std::string>& l) {
        r.push_back({std::atoi(l.at(0).c_str()), l.at(1), l.at(2), l.at(3)});
      });
  return r;
}

bool TdmPrincipal::Conectado(int32_t codigo) { return EstadoDispositivo(codigo).first; }

bool TdmPrincipal::IgnicaoDesligada(int32_t codigo) {
  const auto [conectado, ignicao] = EstadoDispositivo(codigo);
  return conectado && ignicao == "D";
}

std::unique_ptr<TNorvaleLogger> TdmPrincipal::CriarLogTransferencia(const std::string& ns) {
  auto l = std::make_unique<TNorvaleLogger>();
  l->SetPrefixo("logFirmware_");
  l->SetMaximoDias(60);
  l->SetMultiThread(true);
  // The serial becomes a folder name: only its plain characters.
  std::string pasta;
  for (char c : ns) pasta.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_');
  l->SetDiretorio("Logs\\Quorel\\Firmware\\" + pasta + "\\");
  l->SetLogLevel(stDebug);
  return l;
}

}  // namespace firmware
