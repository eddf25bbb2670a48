/*
 * Keeps the client's session with the application server: it reads the settings, builds the two
 * channels with the proxies and table adapters over them, logs the user in, loads what the session
 * needs and brings it back when the link is lost. Iniciar has to run before VerificarUsuario,
 * because the channels and proxies come into being there. Channel news and session events are
 * queued to the GUI thread, while tracking events go straight to the event pump. One single-shot
 * timer renews the server's address, another runs reconnections and the server's time-out checks.
 * fEncerrar (the program is to end) and fEncerrando (the module is being destroyed) stop the waits
 * and the retries.
 */
#include "cliente/nucleo/uDMPrincipal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Async.h"
#ifdef NORVALE_ATUALIZACAO_CLIENTE
#include "cliente/base/uAtualizacao.h"
#endif
#include "cliente/nucleo/unLoginSistema.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using plataforma::config::ArquivoIni;

namespace {

// The [Webservice] keys and the path each takes after the name service's host when empty.
const std::pair<const char*, const char*> kPaginas[] = {
    {"IP", ":8093/Bin"},
    {"EditorRota", ":8092/editorrotas/newEditorRotasTestPage.aspx"},
    {"StartUp", ":8092/Client/StartupTestPage.aspx"},
    {"TabelasVerticais", ":8092/Client/CadastroTabelasVerticaisTestPage.aspx"},
    {"AssociacaoTabelas", ":8092/Client/CadastroAssociacaoTabelasTestPage.aspx"},
    {"CadastroEntidades", ":8092/Client/CadastroEntidades.aspx"},
    {"Formas", ":8092/Client/CadastroFormasTestPage.aspx"},
    {"Linhas", ":8092/Client/CadastroLinhas.aspx"},
    {"QuadroSinotico", ":8092/Client/PainelGestaoLinhas.aspx"},
    {"PainelDetalhesFCV", ":8092/Client/PainelDetalhesLinhas.aspx"},
    {"CadastroJustificativas", ":8092/Client/CadastroJustificativasAlarme.aspx"},
    {"ConfiguracaoVinculacoes", ":8092/Client/ConfiguracaoVinculacoes.aspx"},
    {"CadastroVinculacoes", ":8092/Client/CadastroVinculacoes.aspx"},
    {"PainelPlanejamento", ":8092/Client/PainelDeFrotas.aspx"},
};

// Checked only once a login has succeeded, so a shorter password leads to the obligatory change
// and not to a refusal. It is held against the size in bytes: in UTF-8 an accented letter counts
// as two.
constexpr int kTamanhoMinimoSenha = 5;

// Goes through unsigned char because tolower is undefined for the negative values a plain char can
// hold.
std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The machine's current local IPv4 address: the first interface that is up and not loopback,
// else the loopback's.
std::string EnderecoLocal() {
  // Stays the answer when the interfaces cannot be listed or none of them qualifies, so the caller
  // gets a usable text in any case.
  std::string r = "127.0.0.1";
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) return r;
  for (auto* a = lista; a; a = a->ifa_next) {
    // An interface can come without an address, so the pointer is tested before the family is
    // read; IPv6 and link-layer entries are passed over.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char texto[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, texto, sizeof texto);
    // The whole 127 block counts as loopback, recognised by how the text starts.
    if (std::string(texto).rfind("127.", 0) == 0) continue;
    r = texto;
    break;
  }
  // The loop leaves by break and not by return, so that each way out after a successful getifaddrs
  // frees the list.
  freeifaddrs(lista);
  return r;
}

std::string NomeMaquina() {
  // gethostname need not write the ending zero when it cuts a long name; the buffer starts zeroed
  // and the call is told one byte less, so the text ends in any case.
  char nome[256] = {};
  if (gethostname(nome, sizeof nome - 1) != 0) return "localhost";
  return nome;
}

// Undoes what TextoUsuarioLogin adds: "maria%..." gives "maria". A name without "%" comes back
// whole.
std::string ParteNome(const std::string& nome) {
  const auto p = nome.find('%');
  return p == std::string::npos ? nome : nome.substr(0, p);
}

}  // namespace

// Prepares only the log and the timers; settings are read and channels built in Iniciar, so until
// then fCanalDB and the proxies are null and the methods that use them have to test for it or come
// later.
TdmPrincipal::TdmPrincipal(TOpcoesDM opcoes, QObject* parent) : QObject(parent), fOpcoes(std::move(opcoes)) {
  sdb::Registrar();
  ServidorNomes_Intf::Registrar();
  // Has to come before the log folder is worked out below, which is built on this folder, as is
  // the pages folder of GetUrlPaginasWeb.
  if (fOpcoes.PastaPrograma.empty()) fOpcoes.PastaPrograma = fOpcoes.ArquivoConfiguracao.parent_path();
  // The logger places its folder below the process's program folder; the module's own may be
  // another (a test's), so it is named from there.
  const auto pastaLog = std::filesystem::absolute(fOpcoes.PastaPrograma / "Logs" / "Cliente");
  // Both paths are made absolute because lexically_relative gives an empty path when only one of
  // them is. With the module in /a/m and the process's program in /a/b the logger gets
  // "../m/Logs/Cliente/".
  const auto base = std::filesystem::absolute(plataforma::config::PastaPrograma());
  fLog.SetDiretorio(pastaLog.lexically_relative(base).string() + "/");
  fLog.SetPrefixo("log_");
  fLog.SetMaximoDias(60);
  fLog.SetMaximoLinhasTela(1000);
  fLog.SetMultiThread(true);
  fLog.SetLogLevel(stError);
  // Single shot, since a reconnection lasts far longer than the second and runs event loops in
  // which a repeating timer would keep firing. Starting it while it runs only begins the second
  // again, so requests close together end in one run.
  fTmAtualizacao.setSingleShot(true);
  fTmAtualizacao.setInterval(1000);
  connect(&fTmAtualizacao, &QTimer::timeout, this, [this] { tmAtualizacaoTimer(); });
  fTmrAtualizarNomes.setSingleShot(true);
  // An exception must not leave a slot for the event loop, so it is caught here; the methods that
  // call tmrAtualizarNomesTimer directly catch for themselves.
  connect(&fTmrAtualizarNomes, &QTimer::timeout, this, [this] {
    try {
      tmrAtualizarNomesTimer();
    } catch (const std::exception& e) {
      TratarExcecao(e);
    }
  });
}

TdmPrincipal::~TdmPrincipal() {
  // Set before anything else: it keeps a late disconnection notice from scheduling a reconnection,
  // ends a running wait, and stops DesRegistrarEventoRastreamento from registering the session
  // handler again.
  fEncerrando = true;
  // The chat leaves the screens' registry while the module is whole.
  fChat.reset();
  fTmAtualizacao.stop();
  fTmrAtualizarNomes.stop();
  if (fCanalDB) {
    // The notice is taken off before the channel is disconnected, so that the channel no longer
    // calls into a module that is going away.
    fCanalDB->AoMudarConexao(nullptr);
    // Destruction never fails: what the server does not hear now it learns from the lost link.
    // Only a session that logged in has events to give back: without one the call only made
    // the server log an error for a session that never existed.
    if (fCanalDB->Conectado() && fUsuarioLogado) {
      DesRegistrarEventoRastreamento();
      fCanalDB->Desconectar();
    }
  }
  // The receiver was built over the channel, so it is released while the channel still exists,
  // whatever the order of the members.
  fEventoRastreamento.reset();
}

// Each call opens the file anew and gives the caller an object of its own: what one caller writes
// is seen by the next only after it has been saved.
std::unique_ptr<ArquivoIni> TdmPrincipal::AbrirArquivoConfiguracao() const {
  try {
    return std::make_unique<ArquivoIni>(fOpcoes.ArquivoConfiguracao);
  } catch (const std::exception& e) {
    // An unreadable file yields the defaults; it is replaced by the next write.
    std::fprintf(stderr, "CentralFrota: %s: %s\n", fOpcoes.ArquivoConfiguracao.c_str(), e.what());
    auto ini = std::make_unique<ArquivoIni>();
    ini->CarregarBytes("");
    return std::make_unique<ArquivoIni>(std::move(*ini));
  }
}

// Reads each key with its default and writes several defaults back, so that they can be seen and
// edited in the file; the save at the end covers those writes together. Must run before
// CriarCanal, which copies the hosts, ports, waits and limits into the channels' settings.
void TdmPrincipal::LerConfiguracoes() {
  auto ini = AbrirArquivoConfiguracao();
  fHostNomes = ini->LerTexto("ServidorNomes", "PrimarioIP", "localhost");
  const auto portaNomes = ini->LerInteiro("ServidorNomes", "PrimarioPorta", 10100);
  // The range is tested before the value is narrowed to 16 bits: 70000 would otherwise turn into
  // port 4464. The database port below follows the same rule.
  fPortaNomes = (portaNomes > 0 && portaNomes <= 65535) ? static_cast<uint16_t>(portaNomes) : 10100;
  fRede = ini->LerTexto("ServidorNomes", "Rede", "Local");
  // No name service runs beside the system: "N" keeps the server of [ServidorDB].
  fUtilizaNomes = ini->LerTexto("ServidorNomes", "Utiliza", "N", true) == "S";
  fHostDB = ini->LerTexto("ServidorDB", "Host", "localhost", true);
  const auto portaDB = ini->LerInteiro("ServidorDB", "Porta", 10103, true);
  fPortaDB = (portaDB > 0 && portaDB <= 65535) ? static_cast<uint16_t>(portaDB) : 10103;
  // Reports of a whole day for many vehicles come in one answer: the client takes as much as
  // the server sends by default, while what it sends stays small.
  fTamanhoMaximoResposta = remoto::LimiteDeConfiguracao(
      ini->LerInteiro("ServidorDB", "TamanhoMaximoResposta", remoto::kTamanhoMaximoPadrao, true));
  fCertificadoServidor = ini->LerTexto("ServidorDB", "CertificadoServidor", "", true);
  fSemTLS = ini->LerBooleano("ServidorDB", "SemTLS", false, true);
  fCertificadoNomes = ini->LerTexto("ServidorNomes", "CertificadoServidor", "", true);
  fSemTLSNomes = ini->LerBooleano("ServidorNomes", "SemTLS", false, true);
  fPastaMapas = ini->LerTexto("Mapa", "Caminho", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\");
  {
    std::string mapa = ini->LerTexto("Mapa", "MapaInicial", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\parana.dmf");
    // Both separators are accepted because the path may be a Windows one: "C:\Mapas\parana.dmf"
    // and "Mapas/parana.dmf" both leave "parana.dmf". A path that ends in a separator leaves an
    // empty name.
    const auto p = mapa.find_last_of("\\/");
    fArquivoMapaInicial = p == std::string::npos ? mapa : mapa.substr(p + 1);
  }
  fDebug = ini->LerBooleano("Config", "Debug", false);
  fLog.SetLogLevel(fDebug ? stDebug : stError);
  {
    // Asked before the key is written, because the write creates the section; a file that already
    // has the section is left as it is.
    const bool tinhaSecao = ini->ExisteSecao("TimeOut");
    // The settings dialog writes seconds as a decimal number.
    double lido = ini->LerReal("TimeOut", "Tempo", 15000);
    // Written as a negated range so that NaN, for which both comparisons are false, takes the
    // default too. It also keeps the conversion below within what a long long holds.
    if (!(lido > -1e9 && lido < 1e9)) lido = 15000;
    // Below 1000 the value counts as seconds, from there on as milliseconds: 15 gives 15000, 2.5
    // gives 2500 and 15000 stays 15000.
    long long tempo = static_cast<long long>(lido < 1000 ? lido * 1000 : lido);
    if (!tinhaSecao) ini->GravarInteiro("TimeOut", "Tempo", 15000);
    if (tempo <= 0) tempo = 15000;  // a negative or zero wait would never connect
    fTempoConexao = std::chrono::milliseconds(tempo);
  }
  {
    long long intervalo = ini->LerInteiro("ServidorNomes", "IntervaloServidorNomes", 360000);
    // Here 1000 itself still counts as seconds: 360 gives 360000 and 1000 gives 1000000. Zero is
    // kept and means that no periodic look-up is armed.
    if (std::llabs(intervalo) <= 1000) intervalo *= 1000;
    if (intervalo < 0) intervalo = 360000;
    fIntervaloNomes = std::chrono::milliseconds(intervalo);
  }
  fLog.Adicionar("Inicio Cliente", false, {}, stDebug);
  fPaginas.clear();
  for (const auto& [chave, caminho] : kPaginas) {
    std::string v = ini->LerTexto("Webservice", chave, "");
    if (v.empty()) {
      // The default is the name service's host followed by the page's port and path. Once written,
      // the key no longer follows a change of that host.
      v = fHostNomes + caminho;
      ini->GravarTexto("Webservice", chave, v);
    }
    // The scheme is added only to the copy in memory; a value in the file has to be written
    // without it, or the address would carry it twice.
    fPaginas.emplace_back(chave, "http://" + v);
  }
  // Writes back the value just read: an absent key appears in the file with 0, a present one keeps
  // its number.
  ini->GravarInteiro("Rastreamento", "MostrarTemperatura", ini->LerInteiro("Rastreamento", "MostrarTemperatura", 0));
  // The beta program has a pages folder of its own. It is recognised by the executable's name in
  // any letter case, with or without ".exe".
  fPastaPaginas = Minusculas(fOpcoes.NomeExecutavel) == "centralfrota_beta" ||
                          Minusculas(fOpcoes.NomeExecutavel) == "centralfrota_beta.exe"
                      ? "html_beta"
                      : "html";
  ini->SalvarSeModificado();
}

// Builds all that talks to the application server over one channel. The channel comes first
// because the proxies, the adapters and the event receiver are constructed on it, and it is told
// about its notices last, when everything the handlers may reach exists.
void TdmPrincipal::CriarCanal() {
  remoto::ConfigCanal c;
  c.Host = fHostDB;
  c.Porta = fPortaDB;
  c.TempoLimite = std::chrono::milliseconds(360000);
  c.TempoConexao = fTempoConexao;
  c.ReconexaoAutomatica = false;  // the module reconnects on its own terms (wait, look-up, session)
  c.TamanhoMaximoQuadro = fTamanhoMaximoResposta;
  c.Tls = TlsDoCanal(fCertificadoServidor, fSemTLS, "ServidorDB");
  fCanalDB = std::make_unique<remoto::Canal>(c);
  fServidorDB = std::make_unique<sdb::TServidorDB_Proxy>(*fCanalDB);
  fServiceLogin = std::make_unique<sdb::TServiceLogin_Proxy>(*fCanalDB);
  fServidorAlarme = std::make_unique<sdb::TServidorAlarme_Proxy>(*fCanalDB);
  fServidorPlanoViagem = std::make_unique<sdb::TServidorPlanoViagem_Proxy>(*fCanalDB);
  fServidorRelatorio = std::make_unique<sdb::TServidorRelatorio_Proxy>(*fCanalDB);
  fServidorMapLink = std::make_unique<sdb::TServidorMapLink_Proxy>(*fCanalDB);
  fAdapterDB = std::make_shared<tabelas::RemoteAdapterDB>(*fCanalDB);
  fAdapterLogin = std::make_shared<tabelas::RemoteAdapterLogin>(*fCanalDB);
  fAdapterAlarmes = std::make_shared<tabelas::RemoteAdapterAlarmes>(*fCanalDB);
  fAdapterPlanoViagem = std::make_shared<tabelas::RemoteAdapterPlanoViagem>(*fCanalDB);
  fAdapterRelatorios = std::make_shared<tabelas::RemoteAdapterRelatorios>(*fCanalDB);
  fEventoRastreamento = std::make_unique<remoto::ReceptorEventos>(*fCanalDB);
  // The channel's news arrive on its network thread; the handlers run on the GUI thread.
  fCanalDB->AoMudarConexao([this](bool conectado) {
    // The state is captured by value and tells the moment of the notice, not that of the handler's
    // run. With the module as context object, Qt drops a call still queued when the module is
    // destroyed.
    QMetaObject::invokeMethod(
        this, [this, conectado] { conectado ? CanalTCP_DBConnected() : CanalTCP_DBDisconnected(); },
        Qt::QueuedConnection);
  });

  // The name service gets a channel of its own with its own TLS settings; only the two waits are
  // the same. It is built even when the look-up is switched off, and it has no connection handler,
  // so its loss does not start a reconnection.
  remoto::ConfigCanal n;
  n.Host = fHostNomes;
  n.Porta = fPortaNomes;
  n.TempoLimite = std::chrono::milliseconds(360000);
  n.TempoConexao = fTempoConexao;
  n.ReconexaoAutomatica = false;
  n.Tls = TlsDoCanal(fCertificadoNomes, fSemTLSNomes, "ServidorNomes");
  fCanalNomes = std::make_unique<remoto::Canal>(n);
  fServidorNomes = std::make_unique<ServidorNomes_Intf::TServidorNomes_Proxy>(*fCanalNomes);
}

// Gives the TLS settings of one channel, or nothing when its section switches TLS off. That case
// is logged as an error because stError is the level kept when Debug is off, so the notice reaches
// the log of an ordinary run.
std::optional<remoto::TlsCliente> TdmPrincipal::TlsDoCanal(const std::string& confiado, bool semTls,
                                                           const char* secao) {
  if (semTls) {
    fLog.Adicionar(
        fmt::format("AVISO: conexão sem TLS ([{}] SemTLS=T): o que vai ao servidor cruza a rede em claro", secao),
        false, {}, stError);
    return std::nullopt;
  }
  // What NormalizarImpressao recognises and an absolute path go on as written. Any other text
  // names a file beside the settings file, so "servidor.pem" is looked for in that folder and not
  // in the process's current one.
  if (confiado.empty() || !remoto::NormalizarImpressao(confiado).empty() ||
      std::filesystem::path(confiado).is_absolute())
    return remoto::TlsCliente{confiado};
  return remoto::TlsCliente{(std::filesystem::path(fOpcoes.ArquivoConfiguracao).parent_path() / confiado).string()};
}

// The order is fixed: the settings, the channels made from them, the update, which needs the name
// service's proxy, and then the pump and the timer. A failed first look-up is handled here and
// does not stop the start, since VerificarUsuario looks up again.
void TdmPrincipal::Iniciar() {
  fReconexaoPendente = false;
  fVerificacaoTimeOutPendente = false;
  LerConfiguracoes();
  CriarCanal();
  if (fUtilizaNomes) AtualizarCliente();
  // Made once: a pump that is already there, set from outside or by an earlier call, is kept.
  if (fOpcoes.CriarBomba && !Bomba()) DefinirBombaEventos(fOpcoes.CriarBomba(*this));
  fTmrAtualizarNomes.stop();
  // QTimer takes an int of milliseconds, so a longer interval is capped at INT32_MAX, a little
  // under 25 days.
  fTmrAtualizarNomes.setInterval(static_cast<int>(std::min<long long>(fIntervaloNomes.count(), INT32_MAX)));
  // From here on a lost connection schedules a new attempt, until EncerrarConexao or
  // AoDestruirSessao takes this back.
  fReconexaoHabilitada = true;
  if (!fUtilizaNomes) {
    fTextoServidor = QString::fromStdString(fmt::format("Servidor: {}", fHostDB));
    return;
  }
  try {
    tmrAtualizarNomesTimer();
  } catch (const std::exception& e) {
    TratarExcecao(e);
  }
}

// Does nothing unless the program was built with the update switch. With it, a false from
// Executar, a request to end or an exception sets fEncerrar, and VerificarUsuario then returns
// before showing its window.
void TdmPrincipal::AtualizarCliente() {
#ifdef NORVALE_ATUALIZACAO_CLIENTE
  TOpcoesAtualizacao o;
  o.Pasta = fOpcoes.PastaPrograma;
  std::error_code ec;
  // When no executable is given, the running one is found through /proc/self/exe; this overload
  // reports a failure in ec and returns an empty path instead of throwing.
  o.Executavel = fOpcoes.Executavel.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec) : fOpcoes.Executavel;
  o.ChavePublica = AbrirArquivoConfiguracao()->LerTexto("Atualizacao", "ChavePublica", "");
  o.PastaPaginas = fPastaPaginas;
  o.ArquivoVersoes =
      (fOpcoes.ArquivoConfiguracao.empty() ? fOpcoes.PastaPrograma : fOpcoes.ArquivoConfiguracao.parent_path()) /
      "VersoesAtualizacao.dat";
  try {
    TAtualizadorCliente a(*fServidorNomes, o);
    a.Log = [this](const std::string& t) { fLog.Adicionar(t, false, {}, stDebug); };
    a.Mensagem = [this](const std::string& t) { MostrarCaixa(TTipoCaixa::Informacao, QString::fromStdString(t)); };
    a.Aguarde = [this](const std::string& t) { Aguarde(QString::fromStdString(t), 0); };
    a.Progresso = [this](const std::string& texto, int64_t valor, int64_t maximo) {
      fLog.Adicionar(texto, false, {}, stDebug);
      emit ProgressoAtualizacao(QString::fromStdString(texto), valor, maximo);
      // The log and the signal go out in any case; the window exists only after Aguarde has made
      // it, which it does not do without a QApplication.
      if (!fAguarde) return;
      fAguarde->setMaximum(static_cast<int>(std::min<int64_t>(maximo, INT32_MAX)));
      fAguarde->setValue(static_cast<int>(std::min<int64_t>(valor, INT32_MAX)));
      // Keeps the label's first line and puts the progress below it, so that calls replace the
      // second line instead of piling up: "Atualizando\n10%" becomes "Atualizando\n20%".
      fAguarde->setLabelText(fAguarde->labelText().section('\n', 0, 0) + "\n" + QString::fromStdString(texto));
      // The update holds this thread, so the window repaints only if events are processed here.
      QCoreApplication::processEvents();
    };
    if (fOpcoes.Reexecutar) a.Reexecutar = fOpcoes.Reexecutar;
    const bool ok = a.Executar();
    if (!ok || a.EncerramentoPedido()) fEncerrar = true;
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "AtualizarCliente", false);
    fEncerrar = true;
  }
  // Reached after success and after an exception alike, so the wait window does not outlive the
  // update.
  EsconderAguarde();
#endif
}

// Asks the channel once there is one, because tmrAtualizarNomesTimer gives the address it found to
// the channel and leaves fHostDB as read from the file.
std::string TdmPrincipal::HostServidor() const { return fCanalDB ? fCanalDB->Config().Host : fHostDB; }
uint16_t TdmPrincipal::PortaServidor() const { return fCanalDB ? fCanalDB->Config().Porta : fPortaDB; }

// Asks the name service for the servers of the configured network and points the database channel
// at the "ServidorDB" entry. Besides the timer, Iniciar, VerificarUsuario and Reconectar call it,
// and a failed look-up is thrown to them. With the name service switched off it returns at once
// and the channel keeps the configured address.
void TdmPrincipal::tmrAtualizarNomesTimer() {
  if (!fUtilizaNomes) return;
  fTmrAtualizarNomes.stop();
  fLog.InicioProcedimento("Buscando Nomes", false);
  try {
    fServidoresDisponiveis = fServidorNomes->GetServidoresDisponiveisPorRede(fRede);
  } catch (...) {
    // The log's procedure is closed before the exception goes on, so that its beginnings and ends
    // stay paired.
    fLog.TerminoProcedimento(false);
    throw;
  }
  // The answer may be null, and an entry without an address or a valid port is passed over,
  // leaving the channel's address as it was. The loop does not stop at a match: of two usable
  // "ServidorDB" entries the last one stands.
  for (int32_t i = 0; fServidoresDisponiveis && i < fServidoresDisponiveis->GetCount(); ++i) {
    const auto* s = fServidoresDisponiveis->GetItems(i);
    if (!s || s->Nome != "ServidorDB") continue;
    const auto& enderecos = s->GetEnderecos();
    if (enderecos.GetCount() == 0) continue;
    const auto* e = enderecos.GetItems(0);
    if (!e) continue;
    if (e->Porta <= 0 || e->Porta > 65535) continue;  // no port to connect to
    fCanalDB->DefinirEndereco(e->IP, static_cast<uint16_t>(e->Porta));
    fTextoServidor = QString::fromStdString(fmt::format("Servidor: {}", e->IP));
    emit ServidorAlterado(fTextoServidor);
  }
  fLog.TerminoProcedimento(false);
  // The timer is single shot, so each look-up arms the next one; an interval of 0 arms none.
  if (fIntervaloNomes.count() > 0) fTmrAtualizarNomes.start();
}

// ---------------------------------------------------------------- user

int TdmPrincipal::CodigoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->CodigoUsuario : 0; }
// Cut at the "%", since the name sent at login carries the address and the machine after it. With
// nobody logged in these readers answer an empty text, 0 or false, so screens may ask at any time.
std::string TdmPrincipal::NomeUsuario() const {
  return fUsuarioLogado ? ParteNome(fUsuarioLogado->NomeUsuario) : std::string();
}
std::string TdmPrincipal::NomeEmpresa() const { return fUsuarioLogado ? fUsuarioLogado->NomeEmpresa : std::string(); }
int TdmPrincipal::CodigoEmpresa() const { return fUsuarioLogado ? fUsuarioLogado->CodigoEmpresa : 0; }
int TdmPrincipal::CodigoTipoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->CodigoTipoUsuario : 0; }
std::string TdmPrincipal::TipoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->TipoUsuario : std::string(); }
int TdmPrincipal::NivelAcesso() const { return fUsuarioLogado ? fUsuarioLogado->NivelAcesso : 0; }
bool TdmPrincipal::EmpresaOperadora() const { return fUsuarioLogado && fUsuarioLogado->EmpresaOperadora; }

// Builds the user text sent at login and when the session is re-created: "maria" becomes "maria%",
// the local address, " - " and the machine's name. ParteNome comes first so that a name already
// extended is not extended twice.
std::string TdmPrincipal::TextoUsuarioLogin(const std::string& nome) const {
  return ParteNome(nome) + "%" + EnderecoLocal() + " - " + NomeMaquina();
}

// ---------------------------------------------------------------- login

void TdmPrincipal::Aguarde(const QString& texto, int passos) {
  fLog.Adicionar(texto.toStdString(), false, {}, stDebug);
  // Widgets need a QApplication; in a run without one the text is only logged.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A positive passos starts a new window with that many steps. Zero moves the present window one
  // step on, or opens one of ten steps when there is none.
  if (passos > 0 || !fAguarde) {
    fAguarde = std::make_unique<QProgressDialog>();
    fAguarde->setWindowTitle(QApplication::applicationName());
    fAguarde->setCancelButton(nullptr);
    fAguarde->setRange(0, passos > 0 ? passos : 10);
    fAguarde->setMinimumDuration(0);
    // Reaching the last step neither closes nor resets the window: it stays until EsconderAguarde,
    // when the work has really ended.
    fAguarde->setAutoClose(false);
    fAguarde->setAutoReset(false);
    fAguarde->setValue(0);
  } else {
    // Held at the maximum, since there may be more messages than steps.
    fAguarde->setValue(std::min(fAguarde->value() + 1, fAguarde->maximum()));
  }
  fAguarde->setLabelText(texto);
  fAguarde->show();
  // The work that follows holds this thread, so the window has to be painted now. This also runs
  // whatever else is queued, such as the channel's notices.
  QCoreApplication::processEvents();
}

void TdmPrincipal::EsconderAguarde() { fAguarde.reset(); }

// Answers 1 for "yes" and for the boxes that only inform, 0 for "no" or a question closed without
// an answer. When Caixa is set it answers instead, and nothing is shown or logged here.
int TdmPrincipal::MostrarCaixa(TTipoCaixa tipo, const QString& texto) {
  if (Caixa) return Caixa(tipo, texto);
  fLog.Adicionar(texto.toStdString(), false, {}, tipo == TTipoCaixa::Erro ? stError : stDebug);
  const QString titulo = QApplication::applicationName();
  switch (tipo) {
    case TTipoCaixa::Informacao: QMessageBox::information(nullptr, titulo, texto); return 1;
    case TTipoCaixa::Erro: QMessageBox::critical(nullptr, titulo, texto); return 1;
    case TTipoCaixa::Confirmacao:
      return QMessageBox::question(nullptr, titulo, texto, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? 1
                                                                                                                   : 0;
  }
  return 0;
}

// No value means that the user gave up, which ends the login without a message. The company and
// user of the last login are filled in and the password field is left empty. PedirLogin, when set,
// takes the window's place.
std::optional<TDadosLogin> TdmPrincipal::JanelaLogin(const TDadosLogin& ultimo) {
  if (PedirLogin) return PedirLogin(ultimo);
  TfrmLoginSistema janela;
  janela.EdtEmpresa->setText(QString::fromStdString(ultimo.Empresa));
  janela.EdtUsuario->setText(QString::fromStdString(ultimo.Usuario));
  janela.EdtSenha->clear();
  if (janela.exec() != QDialog::Accepted) return std::nullopt;
  return TDadosLogin{janela.EdtEmpresa->text().toStdString(), janela.EdtUsuario->text().toStdString(),
                     janela.EdtSenha->text().toStdString()};
}

// Runs one login try and calls itself for the next. Counted from 1, refused data at tries 1 and 2
// ask again, and at try 3 the test Tentativa > 2 gives false. A connection error ends the login at
// once, whatever the try. True means that the user is set and the session loaded.
bool TdmPrincipal::VerificarUsuario(int Tentativa) {
  // The start already asked for the end (the self-update failed or swapped the executable).
  if (fEncerrar) return false;
  TDadosLogin ultimo;
  {
    auto ini = AbrirArquivoConfiguracao();
    ultimo.Usuario = ini->LerTexto("Login", "Usuario", "");
    ultimo.Empresa = ini->LerTexto("Login", "Empresa", "");
  }
  auto dados = JanelaLogin(ultimo);
  if (!dados) return false;
  Aguarde(tr("Conectando ao banco, aguarde"), 10);
  {
    auto ini = AbrirArquivoConfiguracao();
    // Written before the server has judged the login, so that after a refusal the next window
    // opens with what was just typed. The password is not written.
    ini->GravarTexto("Login", "Usuario", dados->Usuario);
    ini->GravarTexto("Login", "Empresa", dados->Empresa);
    try {
      ini->Salvar();
    } catch (const std::exception& e) {
      fLog.AdicionarErroCritico(&e, "TdmPrincipal.VerificarUsuario", false);  // the login goes on
    }
  }
  std::unique_ptr<sdb::TUsuarioLogado> usuario;
  try {
    Aguarde(tr("Verificando servidores disponíveis"));
    // The address is renewed first, so that the login goes to the server the name service gives
    // now. A failed look-up is treated like a failed connection.
    tmrAtualizarNomesTimer();
    Aguarde(tr("Por favor, aguarde enquanto seu login é verificado"));
    // A null answer means that the server refused the data; trouble on the way comes as an
    // exception, and the two are told apart below.
    usuario = fServiceLogin->Login(TextoUsuarioLogin(dados->Usuario), dados->Senha, dados->Empresa);
    if (dados->Empresa == "LUMARCO") {
      const std::string texto = "Empresa : " + dados->Empresa + " - Usuário : " + dados->Usuario + " - IP : ";
      try {
        // A first failure is logged and the call made again with a note in the text. A second one
        // reaches the outer handler and ends the login as a connection error.
        fServiceLogin->GravarIP(texto);
      } catch (const std::exception& e) {
        fLog.AdicionarErroCritico(&e, "GravarIP", false);
        fServiceLogin->GravarIP(texto + "Usando Proxy");
      }
    }
  } catch (const std::exception& e) {
    EsconderAguarde();
    QString texto = tr("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!");
    // A server refused by the TLS check is not one to try again: the dispatcher must learn why.
    if (std::string_view(e.what()).find("TLS") != std::string_view::npos)
      texto += "\n\n" + QString::fromStdString(e.what());
    MostrarCaixa(TTipoCaixa::Erro, texto);
    fEncerrar = true;
    fLog.AdicionarErroCritico(&e, "TdmPrincipal.VerificarUsuario", false);
    return false;
  }
  if (!usuario) {
    // The wait ends before the box: left open it would stand behind the box, and after the last
    // try behind nothing at all.
    EsconderAguarde();
    // After the last try the program ends: the box says so, rather than the window just vanishing.
    QString texto = tr("Empresa, Usuário ou Senha incorreta");
    if (Tentativa > 2) texto += "\r\r" + tr("Foram três tentativas sem sucesso: o programa será fechado.");
    MostrarCaixa(TTipoCaixa::Erro, texto);
    if (Tentativa > 2) return false;
    return VerificarUsuario(Tentativa + 1);
  }
  // Set before CarregarSessao, which reads it and fills in its empty colours. The bare name is
  // kept apart because Reconectar builds a new user text from it, with the address the machine has
  // by then.
  fUsuarioLogado = std::move(usuario);
  fNomeLogin = ParteNome(fUsuarioLogado->NomeUsuario);
  try {
    CarregarSessao(*dados);
  } catch (const std::exception& e) {
    // The session is half loaded: say why and let the program end rather than run on it.
    EsconderAguarde();
    fLog.AdicionarErroCritico(&e, "TdmPrincipal.VerificarUsuario", false);
    MostrarCaixa(TTipoCaixa::Erro, QString::fromStdString(e.what()));
    fEncerrar = true;
    // Takes the user back so that the readers answer 0 or empty again, Reconectar has nothing to
    // bring back and the destructor does not try to return events.
    fUsuarioLogado.reset();
    return false;
  }
  EsconderAguarde();
  if (dados->Senha.size() < static_cast<size_t>(kTamanhoMinimoSenha)) {
    MostrarCaixa(TTipoCaixa::Informacao, tr("É necessário alterar a senha!") + "\r" +
                                             tr("A senha deve ter no mínimo %1 caracteres!").arg(kTamanhoMinimoSenha));
    // The login stands whatever comes of this call: its outcome is not read.
    if (TrocarSenhaObrigatoria) TrocarSenhaObrigatoria(dados->Senha);
  }
  return true;
}

// Writes each row's icon to the pages' imagens folder as prefix, CODIGO and ".png": with the
// prefix "tipo_cliente_", a row with CODIGO 7 gives tipo_cliente_7.png. CarregarSessao calls it at
// each login, so changed icons reach the pages then.
void TdmPrincipal::GravarIcones(const char* tabela, const char* prefixo) {
  // The map pages read the type icons from their own folder's imagens/ (nothing outside it
  // reaches them), PNG images only; a type without one gets the page's own marker.
  std::string base = GetUrlPaginasWeb();
  base.erase(0, base.find_first_not_of(' '));
  if (base.rfind("file://", 0) == 0) base.erase(0, 7);
  std::error_code erro;
  // Nothing can be written when the pages are switched off (an empty text), lie behind another
  // scheme such as http, or have no folder on this machine; the session then goes on without the
  // icons.
  if (base.empty() || base.find("://") != std::string::npos || !std::filesystem::is_directory(base, erro)) {
    fLog.Adicionar(fmt::format("GravarIcones: sem pasta local de páginas para os ícones de {}", tabela), false, {},
                   stWarning);
    return;
  }
  const auto pasta = std::filesystem::path(base) / "imagens";
  // A folder that cannot be made fails the session's loading, which shows the reason.
  std::filesystem::create_directories(pasta);
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  tabelas::Tabela t(tabela, fAdapterDB);
  t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const auto& icone = t.ValorCampo("ICONE");
    // A null icon becomes an empty text and so fails the test below, which removes the type's
    // file.
    const std::string bytes = icone.Nulo() ? std::string() : icone.ComoTexto();
    const auto codigo = t.ValorCampo("CODIGO").ComoInteiro();
    const auto arquivo = pasta / fmt::format("{}{}.png", prefixo, codigo);
    // The size is tested first so that std::equal does not read past a short value. The bytes are
    // compared as unsigned because 0x89 is negative where char is signed.
    const bool png = bytes.size() >= sizeof kPng &&
                     std::equal(std::begin(kPng), std::end(kPng), bytes.begin(),
                                [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
    if (!png) {
      // An icon of a type that lost it goes too, so the page does not show a stale one.
      std::filesystem::remove(arquivo, erro);
      continue;
    }
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  t.Fechar();
}

// Loads, step by step, what the screens later read from the module, naming each step in the wait
// window. An exception that leaves it makes VerificarUsuario drop the session; only a server that
// does not know the correction list and a failed event registration are settled here.
void TdmPrincipal::CarregarSessao(const TDadosLogin&) {
  emit AcessoDatasulAlterado(fUsuarioLogado->UsarDatasul);
  Aguarde(tr("Verificando tabela de Correção"));
  try {
    fListaGoogle = fServidorDB->GetGoogle();
  } catch (const EROException& e) {
    // An application server without the correction areas yet: the session runs without them
    // (the maps then show positions uncorrected). Any other failure ends the login.
    if (std::string_view(e.what()).find("not implemented") == std::string_view::npos) throw;
    fLog.AdicionarErroCritico(&e, "GetGoogle", false);
  }
  if (!fListaGoogle) {
    // From here on fListaGoogle is not null, so its readers need no test of their own.
    fListaGoogle = std::make_unique<sdb::ListaGoogle>();
    fListaGoogle->Add();  // no areas, no corrections
  }
  // Both factories are optional and run only while their object is missing, so a second login in
  // the same module keeps the objects of the first.
  if (CriarCorrecao && !fCorrecao) fCorrecao = CriarCorrecao(*this);
  if (CriarChat && !fChat) fChat = CriarChat(*this);
  // Empty colours are filled in before a screen can read them, and DefinirValoresEmpresa does not
  // put an empty one back.
  if (fUsuarioLogado->AlarmeNivelAlto.empty()) fUsuarioLogado->AlarmeNivelAlto = "clRed";
  if (fUsuarioLogado->AlarmeNivelMedio.empty()) fUsuarioLogado->AlarmeNivelMedio = "clYellow";
  if (fUsuarioLogado->AlarmeNivelBaixo.empty()) fUsuarioLogado->AlarmeNivelBaixo = "clAqua";

  Aguarde(tr("Verificando permissões do usuário"));
  // The server reads the type of the session's user; the parameter the original sent is not
  // needed (and could not be trusted).
  fPermissoes = std::make_unique<tabelas::Tabela>("PermissaoTipoUsuario", fAdapterDB);
  fPermissoes->Abrir();
  AtualizarCodigosPermissao();

  Aguarde(tr("Carregando icones de clientes"));
  GravarIcones("Norvale.IconesClientes", "tipo_cliente_");
  Aguarde(tr("Carregando icones de referencias"));
  GravarIcones("Norvale.IconesReferencias", "tipo_referencia_");

  Aguarde(tr("Identificando eventos disponíveis"));
  {
    tabelas::Tabela t("OpcoesEventosUsuario", fAdapterDB);
    t.Abrir();
    // Without a row the three kinds of event are off; with one, only the text "T" switches a kind
    // on.
    auto sim = [&](const char* campo) { return !t.Vazia() && t.ValorCampo(campo).ComoTexto() == "T"; };
    fEventosSetores = sim("EVENTOS_SETORES");
    fEventosChat = sim("EVENTOS_CHAT");
    fEventosVeiculos = sim("EVENTOS_VEICULOS");
    t.Fechar();
  }
  Aguarde(tr("Verificando mapa inicial"));
  {
    tabelas::Tabela t("Empresa.Preferencias", fAdapterDB);
    t.Abrir();
    fPaisEmpresa = t.Vazia() || t.ValorCampo("PAIS").Nulo() ? std::string() : t.ValorCampo("PAIS").ComoTexto();
    t.Fechar();
  }
  Aguarde(tr("Verificando mapa inicial"));
  {
    tabelas::Tabela t("Empresas.Sensores", fAdapterDB);
    t.Abrir();
    const QString padraoColuna[3] = {tr("Sensor 1"), tr("Sensor 2"), tr("Sensor 3")};
    // The fields count from 1 and the array from 0: n = 0 reads SENSOR1_COLUNA, SENSOR1_ATIVO and
    // SENSOR1_INATIVO into fSensores[0][0] to [0][2]. A missing row, a null and an empty text take
    // the default alike, so no sensor is left without a label.
    for (int n = 0; n < 3; ++n) {
      auto ler = [&](const char* sufixo, const QString& padrao) {
        const std::string campo = fmt::format("SENSOR{}_{}", n + 1, sufixo);
        std::string v = t.Vazia() || t.ValorCampo(campo).Nulo() ? std::string() : t.ValorCampo(campo).ComoTexto();
        return v.empty() ? padrao.toStdString() : v;
      };
      fSensores[n][0] = ler("COLUNA", padraoColuna[n]);
      fSensores[n][1] = ler("ATIVO", tr("Ligado"));
      fSensores[n][2] = ler("INATIVO", tr("Desligado"));
    }
    t.Fechar();
  }
  try {
    Aguarde(tr("Registrando para receber eventos"));
    // Only the session events are announced at login; the tracking events follow in
    // RegistrarEventoRastreamento. A failure is logged and the login stands.
    sdb::TEventoLogin_Invoker::Registrar(*fEventoRastreamento, *this);
    fEventoRastreamento->Ativar();
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "Registrando para receber eventos", false);
  }
}

// ---------------------------------------------------------------- permissions

bool TdmPrincipal::VerificarPermissao(int Tag) {
  if (!fPermissoes || !fPermissoes->Ativa()) return false;
  // A filter left by another search would hide rows from Localizar. On success the table stands on
  // the row found, and TagsFilhas relies on that. Without an open table the answer is no.
  fPermissoes->DefinirFiltrado(false);
  return fPermissoes->Localizar("TAG;TIPOMENU", {tabelas::Valor(Tag), tabelas::Valor("T")});
}

// A funcionalidade of 0 asks for the menu entry itself; another value asks whether that tag is
// among the entry's direct children. The comparison is made as text because TagsFilhas gives
// texts.
bool TdmPrincipal::TemPermissao(int codigo, int funcionalidade) {
  if (funcionalidade == 0) return VerificarPermissao(codigo);
  auto filhas = TagsFilhas(codigo);
  return filhas && std::find(filhas->begin(), filhas->end(), std::to_string(funcionalidade)) != filhas->end();
}

// No value comes back both when the tag is not permitted and when it is but has no children,
// because the list is made at the first child. A list that does come back therefore has at least
// one tag.
std::optional<std::vector<std::string>> TdmPrincipal::TagsFilhas(int Tag) {
  if (!VerificarPermissao(Tag)) return std::nullopt;
  // Read while the table still stands on the row VerificarPermissao found; the filter below
  // changes the rows shown.
  const auto codigo = fPermissoes->ValorCampo("CODIGO").ComoInteiro();
  std::optional<std::vector<std::string>> r;
  fPermissoes->DefinirFiltro("CODIGOPAI = " + std::to_string(codigo));
  fPermissoes->DefinirFiltrado(true);
  for (fPermissoes->Primeiro(); !fPermissoes->Eof(); fPermissoes->Proximo()) {
    if (!r) r.emplace();
    r->push_back(fPermissoes->ValorCampo("TAG").ComoTexto());
  }
  fPermissoes->DefinirFiltrado(false);
  return r;
}

// Goes down two levels, turning each tag into the CODIGO under which the next is sought. With the
// rows CODIGO 10 (TAG 5, type T), 20 (TAG 7, type F, CODIGOPAI 10) and 30 (TAG 9, type F,
// CODIGOPAI 20), the call (5, 7) finds c1 = 10 and c2 = 20 and gives {"9"}.
std::vector<std::string> TdmPrincipal::TagsFilhasMenu(int TagMenu, int TagFuncionalidade) {
  std::vector<std::string> r;
  if (!fPermissoes || !fPermissoes->Ativa()) return r;
  // Gives 0 when the filter leaves no row, so that no field is read from a row that is not there;
  // the next search then runs with 0 as the parent.
  auto codigoAtual = [this] {
    return fPermissoes->Eof() || fPermissoes->Vazia() ? int64_t{0} : fPermissoes->ValorCampo("CODIGO").ComoInteiro();
  };
  try {
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("T") + " AND TAG = " + std::to_string(TagMenu));
    fPermissoes->DefinirFiltrado(true);
    fPermissoes->Primeiro();
    const auto c1 = codigoAtual();
    // The filter stays on while its text changes, so Primeiro is needed to stand on the first row
    // of the new set before its CODIGO is read.
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("F") + " AND CODIGOPAI=" + std::to_string(c1) +
                               " AND TAG = " + std::to_string(TagFuncionalidade));
    fPermissoes->Primeiro();
    const auto c2 = codigoAtual();
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("F") + " AND CODIGOPAI = " + std::to_string(c2));
    for (fPermissoes->Primeiro(); !fPermissoes->Eof(); fPermissoes->Proximo())
      r.push_back(fPermissoes->ValorCampo("TAG").ComoTexto());
  } catch (...) {
    // The permission queries share one table, and a filter left on after an exception would hide
    // rows from the next user of it.
    fPermissoes->DefinirFiltrado(false);
    throw;
  }
  fPermissoes->DefinirFiltrado(false);
  return r;
}

// CodigoPai is the parent's CODIGO and not its TAG, unlike the arguments of TagsFilhas and
// TagsFilhasMenu, and the parent's own row is not checked.
std::vector<std::string> TdmPrincipal::TagsFuncionalidades(int CodigoPai) {
  std::vector<std::string> r;
  if (!fPermissoes || !fPermissoes->Ativa()) return r;
  try {
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("F") + " AND CODIGOPAI = " + std::to_string(CodigoPai));
    fPermissoes->DefinirFiltrado(true);
    for (fPermissoes->Primeiro(); !fPermissoes->Eof(); fPermissoes->Proximo())
      r.push_back(fPermissoes->ValorCampo("TAG").ComoTexto());
  } catch (...) {
    fPermissoes->DefinirFiltrado(false);
    throw;
  }
  fPermissoes->DefinirFiltrado(false);
  return r;
}

void TdmPrincipal::RecarregarPermissoes() {
  if (!fPermissoes) return;
  // The filter comes off first, because AtualizarCodigosPermissao gathers the rows the table has
  // and must find them all.
  fPermissoes->DefinirFiltrado(false);
  fPermissoes->Reabrir();
  AtualizarCodigosPermissao();
}

// Copies the codes into a plain list, so that TemCodigoPermissao can answer on the event thread
// without touching the table, which the permission queries filter and move. It has to run after
// each opening or reopening of fPermissoes, or the list falls behind.
void TdmPrincipal::AtualizarCodigosPermissao() {
  std::vector<int64_t> codigos;
  for (int i = 1; i <= fPermissoes->QuantidadeRegistros(); ++i)
    codigos.push_back(fPermissoes->ValorNaLinha(i, fPermissoes->IndiceCampo("CODIGO")).ComoInteiro());
  // The list is filled beforehand, so the lock is held only for the exchange and a reader does not
  // wait for the table.
  std::lock_guard l(fMutexCodigos);
  fCodigosPermissao = std::move(codigos);
}

// Looks for a CODIGO, where VerificarPermissao takes a TAG, and may be called from the event
// thread.
bool TdmPrincipal::TemCodigoPermissao(int codigo) const {
  std::lock_guard l(fMutexCodigos);
  return std::find(fCodigosPermissao.begin(), fCodigosPermissao.end(), codigo) != fCodigosPermissao.end();
}

// ---------------------------------------------------------------- session

void TdmPrincipal::CanalTCP_DBConnected() {
  const std::string host = HostServidor();
  fTextoServidor = QString::fromStdString(fmt::format("Servidor: {}", host));
  emit ServidorAlterado(fTextoServidor);
  fLog.Adicionar("Conectado ao Servidor: " + host, false, {}, stDebug);
}

void TdmPrincipal::CanalTCP_DBDisconnected() {
  const std::string host = HostServidor();
  // An end asked for through EncerrarConexao is logged as ordinary and leaves the server's text
  // alone; any other loss is shown as an error.
  if (fConexaoEncerrada) {
    fLog.Adicionar("Desconectado do servidor: " + host, false, {}, stDebug);
    return;
  }
  fLog.Adicionar("Erro ao conectar ao servidor: " + host, false, {}, stError);
  fTextoServidor = QString::fromStdString(fmt::format("Servidor: Erro ao conectar no servidor: {}", host));
  emit ServidorAlterado(fTextoServidor);
  // After AoDestruirSessao the first flag is off, so a session the server ended shows the error
  // but is not brought back.
  if (fReconexaoHabilitada && !fEncerrando) {
    fReconexaoPendente = true;
    fTmAtualizacao.start();
  }
}

void TdmPrincipal::EncerrarConexao() {
  // Both flags are set before the channel is disconnected, because the notice of the disconnection
  // comes later through the event queue and must find them set to count as a wanted end.
  fReconexaoHabilitada = false;
  fConexaoEncerrada = true;
  fTmAtualizacao.stop();
  if (fCanalDB) fCanalDB->Desconectar();
}

// Asks for a reconnection without waiting for the channel to report a loss, and does so even when
// fReconexaoHabilitada is off.
void TdmPrincipal::IniciarReconexao() {
  fReconexaoPendente = true;
  fTmAtualizacao.start();
}

// Serves two requests that share one timer. Reconectar returns only when its attempt is over, so a
// pending time-out check is answered after it.
void TdmPrincipal::tmAtualizacaoTimer() {
  fTmAtualizacao.stop();
  if (fReconexaoPendente) Reconectar();
  // Read and cleared in one step because AoVerificarTimeOutSessao sets the flag from another
  // thread; a request that arrives during the call below stays set for the next run.
  if (fVerificacaoTimeOutPendente.exchange(false)) {
    try {
      fServiceLogin->TimeOutSessao();
    } catch (const std::exception& e) {
      TratarExcecao(e);
    }
  }
}

// Waits through short local event loops, so the windows stay alive and the wait can be ended
// early. Timers and channel notices run in them too, which is why Reconectar guards itself against
// a second call.
void TdmPrincipal::EsperarReconexao() {
  // At least one step, even when the setting gives 0 or less.
  const int passos = std::max(1, fOpcoes.PassosReconexao);
  std::unique_ptr<QDialog> janela;
  QProgressBar* barra = nullptr;
  QPushButton* botao = nullptr;
  // Without a QApplication no window is made, and barra and botao stay null; the loop below tests
  // them, and listeners still get the signals.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    janela = std::make_unique<QDialog>();
    janela->setObjectName("frmAguardeReconexao");
    janela->setWindowTitle(QApplication::applicationName());
    auto* texto = new QLabel(tr("Perda de Conexão com o servidor! Aguarde..."), janela.get());
    barra = new QProgressBar(janela.get());
    barra->setRange(0, passos);
    barra->setValue(0);
    botao = new QPushButton(tr("Encerrar"), janela.get());
    botao->setObjectName("btnCancelar");
    auto* l = new QVBoxLayout(janela.get());
    l->addWidget(texto);
    l->addWidget(barra);
    l->addWidget(botao);
    // The plain pointer holds as long as the connection does: the button is the dialog's child and
    // goes with it.
    connect(botao, &QPushButton::clicked, this, [this, j = janela.get()] {
      EncerrarAplicacao();
      // Confirmed: the wait is over at once, its button cannot be pressed a second time.
      if (fEncerrar) j->hide();
    });
    janela->show();
  }
  fLog.Adicionar("Perda de Conexão com o servidor! Aguarde...", false, {}, stError);
  emit AguardeReconexao(true, 0, passos);
  // The flags are looked at between steps, so a request to end is noticed at most one step later.
  for (int passo = 1; passo <= passos && !fEncerrar && !fEncerrando; ++passo) {
    QEventLoop laco;
    QTimer::singleShot(fOpcoes.IntervaloPassoReconexao, &laco, &QEventLoop::quit);
    laco.exec();
    if (barra) barra->setValue(passo);
    // The last twentieth of the wait cannot be interrupted: the attempt is about to start.
    if (botao) botao->setEnabled(passo * 100 < passos * 95);
    emit AguardeReconexao(true, passo, passos);
  }
  // Sent on an early end as well, so that whoever shows the wait takes it down; the false marks
  // the end.
  emit AguardeReconexao(false, passos, passos);
}

// Asks only once: when the end is already decided it returns without another box, and any answer
// but 1 leaves the program running.
void TdmPrincipal::EncerrarAplicacao() {
  if (fEncerrar) return;
  if (MostrarCaixa(TTipoCaixa::Confirmacao, tr("Realmente deseja encerrar a aplicação?")) != 1) return;
  fTmAtualizacao.stop();
  fEncerrar = true;
  // Goes out before quit, so that listeners act before the event loop is told to end.
  emit EncerramentoSolicitado();
  QCoreApplication::quit();
}

// Makes one whole attempt: the wait, the look-up, the connection and the session re-created for
// the same user. A failure drops the link and starts the timer again, so attempts follow one
// another until one succeeds or the program is to end. Without a logged-in user there is nothing
// to bring back.
void TdmPrincipal::Reconectar() {
  if (!fUsuarioLogado || fReconectando) return;
  // The wait runs event loops in which the timer can fire and call this method again; the flag
  // turns that call away. Each way out has to clear it, or no later loss would be repaired.
  fReconectando = true;
  try {
    // Cleared before the wait, so that a loss reported during the wait sets it anew instead of
    // being wiped out afterwards.
    fReconexaoPendente = false;
    EsperarReconexao();
    if (fEncerrar || fEncerrando) {
      fReconectando = false;
      return;
    }
    // A newer schedule runs its own attempt.
    if (fTmAtualizacao.isActive()) {
      fReconectando = false;
      return;
    }
    tmrAtualizarNomesTimer();
    fCanalDB->Conectar();
    sdb::TUsuarioLogado usuario;
    // Works on a copy: the server gets the name with the present address and machine, while
    // fUsuarioLogado keeps what the login returned.
    usuario.Assign(*fUsuarioLogado);
    usuario.NomeUsuario = TextoUsuarioLogin(fNomeLogin);
    // A refusal is turned into an exception, so that it takes the same path as a lost link:
    // disconnect and try again.
    if (!fServiceLogin->ReCriaSessao(&usuario)) throw Exception("Falha ao tentar recriar sessão");
    // The new session hears the session events again.
    try {
      // The handlers stay registered and only the activation is repeated. A failure here does not
      // undo the session that was just re-created.
      fEventoRastreamento->Ativar();
    } catch (const std::exception& e) {
      fLog.AdicionarErroCritico(&e, "RegistrarClient", false);
    }
    // Sent only after the session is back; failed attempts leave the open screens alone.
    emit FecharTelasAbertas();
    fLog.Adicionar("Sessão recriada", false, {}, stDebug);
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "TdmPrincipal.Reconectar", false);
    fCanalDB->Desconectar();
    if (!fEncerrar && !fEncerrando) {
      // The notice of the disconnection above may start the timer as well, which only begins its
      // second again.
      fReconexaoPendente = true;
      fTmAtualizacao.start();
    }
  }
  fReconectando = false;
}

// Takes the receiver down first and then sets it up for tracking and session events, so that
// repeated calls do not leave a handler registered twice. Errors are logged and not thrown: the
// caller does not learn of them.
void TdmPrincipal::RegistrarEventoRastreamento() {
  fLog.InicioProcedimento("RegistrarClient", false);
  try {
    fLog.Adicionar("Desativando Registro", false, {}, stDebug);
    fEventoRastreamento->DesregistrarManipulador("EventosRastreamento");
    fEventoRastreamento->DesregistrarManipulador("EventoLogin");
    fEventoRastreamento->Desativar();
    fLog.Adicionar("EventoRastreamento", false, {}, stDebug);
    sdb::TServiceLogin_AsyncProxy async(*fCanalDB);
    (void)async.Invoke_EventoRastreamento(true);  // not waited for
    fLog.Adicionar("Ativando Registro", false, {}, stDebug);
    sdb::TEventosRastreamento_Invoker::Registrar(*fEventoRastreamento, *this);
    // The session handler was taken off above together with the tracking one; without this line
    // the server's session notices would no longer be heard while a screen is tracking.
    sdb::TEventoLogin_Invoker::Registrar(*fEventoRastreamento, *this);
    fEventoRastreamento->Ativar();
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "RegistrarClient", false);
  }
  fLog.TerminoProcedimento(false);
}

void TdmPrincipal::DesRegistrarEventoRastreamento() {
  fLog.InicioProcedimento("DesRegistrarClient", false);
  // Names the step under way, so that the log line of a failure tells how far the work had come.
  std::string passo = "Criar LoginAsync";
  try {
    sdb::TServiceLogin_AsyncProxy async(*fCanalDB);
    passo = "LoginAsync.Invoke_EventoRastreamento";
    (void)async.Invoke_EventoRastreamento(false);
    passo = "EventoRastreamento.UnregisterEventHandlers";
    fEventoRastreamento->DesregistrarManipulador("EventosRastreamento");
    fEventoRastreamento->DesregistrarManipulador("EventoLogin");
    passo = "EventoRastreamento.Deactivate";
    fEventoRastreamento->Desativar();
    passo = "CanalTCP_DB.Tag";
    // While the module lives, the session events have to go on being heard, so their handler is
    // put back on its own. During destruction nothing is registered again.
    if (!fEncerrando) {
      sdb::TEventoLogin_Invoker::Registrar(*fEventoRastreamento, *this);
      fEventoRastreamento->Ativar();
    }
  } catch (const std::exception& e) {
    fLog.Adicionar(fmt::format("Erro em TdmPrincipal.DesRegistrarEventoRastreamento ({}) -> {}", passo, e.what()),
                   false, {}, stError);
  }
  fLog.TerminoProcedimento(false);
}

// Replaces, in a running session, the company values CarregarSessao loaded. Colours keep their old
// value when empty; the key, the country and the sensor labels are taken as they come, each sensor
// in the order column, active, inactive.
void TdmPrincipal::DefinirValoresEmpresa(const std::string& alarmeAlto, const std::string& alarmeMedio,
                                         const std::string& alarmeBaixo, const std::string& chaveGoogle,
                                         const std::string& pais, const std::string (&sensores)[3][3]) {
  if (fUsuarioLogado) {
    // An empty colour keeps the user's own.
    if (!alarmeAlto.empty()) fUsuarioLogado->AlarmeNivelAlto = alarmeAlto;
    if (!alarmeMedio.empty()) fUsuarioLogado->AlarmeNivelMedio = alarmeMedio;
    if (!alarmeBaixo.empty()) fUsuarioLogado->AlarmeNivelBaixo = alarmeBaixo;
    fUsuarioLogado->ChaveGoogle = chaveGoogle;
  }
  fPaisEmpresa = pais;
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k) fSensores[n][k] = sensores[n][k];
}

void TdmPrincipal::SetAcessoDatasul(bool Valor) {
  if (fUsuarioLogado) fUsuarioLogado->UsarDatasul = Valor;
  // Sent even with nobody logged in, when there is no user to keep the value.
  emit AcessoDatasulAlterado(Valor);
}

// Queried anew at each call. Null messages are passed over and empty ones kept.
std::vector<std::string> TdmPrincipal::Informativos() {
  std::vector<std::string> r;
  tabelas::Tabela t("Principal.Informativos", fAdapterDB);
  t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (!t.ValorCampo("MENSAGEM").Nulo()) r.push_back(t.ValorCampo("MENSAGEM").ComoTexto());
  t.Fechar();
  return r;
}

// ---------------------------------------------------------------- pushed events

void TdmPrincipal::DefinirBombaEventos(std::shared_ptr<IBombaEventosVeiculos> bomba) {
  // A null pump is allowed: from then on tracking events are dropped.
  std::lock_guard l(fMutexBomba);
  fBomba = std::move(bomba);
}

// Hands out a copy of the shared pointer, so a pump exchanged in the middle of an event lives
// until that call ends. The lock covers only the copy, never the pump's own work.
std::shared_ptr<IBombaEventosVeiculos> TdmPrincipal::Bomba() const {
  std::lock_guard l(fMutexBomba);
  return fBomba;
}

// Tells whether anything still needs the tracking events: a screen's flag, the list of vehicle
// screens or a vehicle noted in fVeiculosEmRastreamento is enough.
bool TdmPrincipal::TelaRastreamentoAberta() const {
  return TelaRastreamentoGeralAberta || TelaRastreamentoSetoresAberta || TelaRastreamentoAlarmesAberta ||
         TelaPrevisaoAberta || TelaPainelFrotasAberta || TelaLiberacaoFrotaAberta || TelaGaragemAberta ||
         TelaItinerariosAberta || !TelasRastreamento.Veiculos.empty() || !fVeiculosEmRastreamento.empty();
}

// A closing screen has to clear its own flag or entry before it calls this; otherwise it counts
// itself as open and the events stay registered.
void TdmPrincipal::LiberarEventoRastreamento() {
  if (!TelaRastreamentoAberta()) DesRegistrarEventoRastreamento();
}

bool TdmPrincipal::VeiculoEmRastreamento(int CodigoVeiculo) const {
  for (const auto& v : fVeiculosEmRastreamento)
    if (std::atoi(v.c_str()) == CodigoVeiculo) return true;
  return false;
}
// Does not look for the vehicle first: added twice, it stands in the list twice, and
// RemoverVeiculoEmRastreamento takes both out at once.
void TdmPrincipal::AdicionarVeiculoEmRastreamento(int CodigoVeiculo) {
  fVeiculosEmRastreamento.push_back(std::to_string(CodigoVeiculo));
}
void TdmPrincipal::RemoverVeiculoEmRastreamento(int CodigoVeiculo) {
  std::erase_if(fVeiculosEmRastreamento, [&](const std::string& v) { return std::atoi(v.c_str()) == CodigoVeiculo; });
}

// n counts from 1, as in the table's fields: SensorColuna(1) reads fSensores[0][0]. A number
// outside 1 to 3 gives an empty text instead of reading past the array.
std::string TdmPrincipal::SensorColuna(int n) const { return n >= 1 && n <= 3 ? fSensores[n - 1][0] : std::string(); }
std::string TdmPrincipal::SensorAtivo(int n) const { return n >= 1 && n <= 3 ? fSensores[n - 1][1] : std::string(); }
std::string TdmPrincipal::SensorInativo(int n) const { return n >= 1 && n <= 3 ? fSensores[n - 1][2] : std::string(); }

// The session events only hand work to the GUI thread: the receiver's thread never touches the
// timers or the main window.
void TdmPrincipal::AoDesconectar() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        emit SessaoEncerrada(tr("Você foi desconectado porque foi identificada outra conexão para este usuário!"));
      },
      Qt::QueuedConnection);
}

void TdmPrincipal::AoDestruirSessao(const std::string& Mensagem) {
  // Cleared first, so that the disconnection below does not start a reconnection.
  fReconexaoHabilitada = false;
  if (fCanalDB) fCanalDB->Desconectar();
  // The message is copied into the queued call, because the caller's text may be gone when the GUI
  // thread runs it.
  QMetaObject::invokeMethod(
      this, [this, m = QString::fromStdString(Mensagem)] { emit SessaoEncerrada(m); }, Qt::QueuedConnection);
}

void TdmPrincipal::AoVerificarTimeOutSessao() {
  // Set before the start is queued, so that the timer's run finds it. A QTimer may only be started
  // from its own thread, hence the detour through the event queue.
  fVerificacaoTimeOutPendente = true;
  QMetaObject::invokeMethod(
      this, [this] { fTmAtualizacao.start(); }, Qt::QueuedConnection);
}

void TdmPrincipal::AoSalvarInformativo() {
  QMetaObject::invokeMethod(
      this, [this] { emit InformativosAlterados(); }, Qt::QueuedConnection);
}

// Tracking events go to the event thread of the tracking screens when there is one; without it
// they are dropped.
void TdmPrincipal::AoAlterarDadosOperacao() {
  // Holding the copy in b keeps the pump alive during the call; the events below that only pass
  // their argument on follow the same pattern. The call runs on the thread that delivered the
  // event.
  if (auto b = Bomba()) b->AoAlterarDadosOperacao();
}
void TdmPrincipal::AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* ListaAlarmes) {
  if (auto b = Bomba()) b->AoAlterarStatusAlarme(ListaAlarmes);
}
void TdmPrincipal::AoAlterarVeiculoOperacao() {}
// There is one editor at a time, and a newer one takes the place of the earlier. The pointer only
// identifies the editor and is never followed.
void TdmPrincipal::RegistrarEditorVeiculo(const void* editor, std::function<void(int64_t, int)> receptor) {
  {
    std::lock_guard trava(fMutexEditorVeiculo);
    fEditorVeiculo = editor;
    fReceptorEditorVeiculo = std::move(receptor);
  }
  // Command statuses come through the tracking events' sink: without a tracking screen it is
  // announced here (the server sends a session its own command statuses only).
  try {
    // Before Iniciar there is no receiver; the editor is noted all the same.
    if (!fEventoRastreamento) return;
    const auto sinks = fEventoRastreamento->Sinks();
    if (std::find(sinks.begin(), sinks.end(), "EventosRastreamento") != sinks.end()) return;
    sdb::TEventosRastreamento_Invoker::Registrar(*fEventoRastreamento, *this);
    fEventoRastreamento->Ativar();
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "RegistrarEditorVeiculo", false);
  }
}
// An editor that has been replaced meanwhile leaves its successor's receiver alone. An editor has
// to call this before it is destroyed: the lock makes it wait for a status call in progress, and
// none follows afterwards.
void TdmPrincipal::RemoverEditorVeiculo(const void* editor) {
  std::lock_guard trava(fMutexEditorVeiculo);
  if (fEditorVeiculo != editor) return;
  fEditorVeiculo = nullptr;
  fReceptorEditorVeiculo = nullptr;
}
void TdmPrincipal::AoAtualizarComandos(const sdb::ListaNovasPendencias* ListaPendencias) {
  // A null list counts as empty, so the items below are read only when there are some.
  const int n = ListaPendencias ? ListaPendencias->GetCount() : 0;
  fLog.InicioProcedimentoFmt("ExecutouProcedure[0] : %d", false, stDebug, n);
  if (n > 0) {
    // The vehicle editor's status request is answered whether or not a tracking screen is open;
    // the call is made under the lock, so an editor going away waits for it to end.
    std::lock_guard trava(fMutexEditorVeiculo);
    if (fReceptorEditorVeiculo) {
      // The editor gets the first status only; the pump below gets the whole list.
      const auto* p = ListaPendencias->GetItems(0);
      fReceptorEditorVeiculo(p->Codigo, static_cast<int>(p->Status));
    }
  }
  if (auto b = Bomba()) {
    fLog.Adicionar("ProcessouEventos", false, {}, stDebug);
    if (n > 0) {
      const auto* p = ListaPendencias->GetItems(0);
      const auto& posicoes = p->GetListaPosicoesZORO();
      fLog.InicioProcedimentoFmt("AoAtualizarComandos[0] : %d", false, stDebug, posicoes.GetCount());
    }
    b->AoAtualizarComandos(ListaPendencias);
    // The inner log procedure was opened only when there were items, so it is closed under the
    // same condition to keep the pairs matched.
    if (n > 0) fLog.TerminoProcedimento(false);
  }
  fLog.TerminoProcedimento(false);
}
void TdmPrincipal::AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) {
  if (auto b = Bomba()) b->AoAtualizarListaStatusVeiculo(ListaStatus);
}
void TdmPrincipal::AoAtualizarPlanos() {
  if (auto b = Bomba()) b->AoAtualizarPlanos();
}
void TdmPrincipal::AoAtualizarSetor(const sdb::TListaSetores* Setores) {
  if (auto b = Bomba()) {
    fLog.Adicionar(fmt::format("AoAtualizarSetor - Atualizando {} setores", Setores ? Setores->GetCount() : 0), false,
                   {}, stDebug);
    b->AoAtualizarSetor(Setores);
  }
}
void TdmPrincipal::AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo* ListaStatus) {
  if (auto b = Bomba()) b->AoAtualizarStatusVeiculo(ListaStatus);
}
void TdmPrincipal::AoFinalizarSetor(const sdb::TListaSetores* Setores) {
  if (auto b = Bomba()) b->AoFinalizarSetor(Setores);
}
void TdmPrincipal::AoIniciarSetor(const sdb::TListaSetores* Setores) {
  if (auto b = Bomba()) b->AoIniciarSetor(Setores);
}
void TdmPrincipal::AoReceberAlarmes(const sdb::ListaAlarmesPendentes* ListaAlarmes) {
  if (auto b = Bomba()) b->AoReceberAlarmes(ListaAlarmes);
}
void TdmPrincipal::AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) {
  if (auto b = Bomba()) b->AoReceberListaPeriodicos(Lista);
}
void TdmPrincipal::AoReceberMensagem(const sdb::ListaMensagens* Mensagens) {
  // Passes on only the messages of vehicles that the user reaches through an open tracking screen.
  // The tests go from cheap to costly: the flags, then the copied permission codes, then up to two
  // server queries for each message.
  if (!Mensagens || !fEventosChat || !fUsuarioLogado) return;
  const bool geral = TelaRastreamentoGeralAberta, setores = TelaRastreamentoSetoresAberta;
  if (!geral && !setores) return;
  // Both codes are required. They are looked up in the copied list because this runs on the event
  // thread.
  if (!TemCodigoPermissao(221) || !TemCodigoPermissao(223)) return;
  const int usuario = fUsuarioLogado->CodigoUsuario;
  sdb::ListaMensagens aceitas;
  {
    // Lets one thread at a time run these queries; it is released before the pump is called.
    std::lock_guard l(fMutexConsulta);
    // A single row for this user and vehicle is enough for a yes. The table is local to each call,
    // so no cursor is shared with the screens.
    auto temLinha = [&](const char* nome, int veiculo) {
      tabelas::Tabela t(nome, fAdapterDB);
      t.DefinirParametro("CODIGOUSUARIO", tabelas::Valor(usuario));
      t.DefinirParametro("CODIGOVEICULO", tabelas::Valor(veiculo));
      t.Abrir();
      const bool r = !t.Vazia();
      t.Fechar();
      return r;
    };
    for (int32_t i = 0; i < Mensagens->GetCount(); ++i) {
      const auto* m = Mensagens->GetItems(i);
      if (!m) continue;
      // When the first query finds a row the second is not made, and a message that both screens
      // would accept is added once.
      if ((geral && temLinha("Usuarios.ChatVeiculoGrupoControle", m->CodigoVeiculo)) ||
          (setores && temLinha("Usuarios.ChatVeiculoGrupoSetor", m->CodigoVeiculo)))
        aceitas.Add().Assign(*m);
    }
  }
  // The accepted list ends with this method, so the pump has to copy what it wants to keep during
  // the call. With nothing accepted the pump is not called.
  if (aceitas.GetCount() > 0)
    if (auto b = Bomba()) b->AoReceberMensagem(&aceitas);
}
void TdmPrincipal::AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico* Periodico) {
  if (auto b = Bomba()) b->AoReceberPeriodicos(Periodico);
}
void TdmPrincipal::AoTratarMsg(const DataAbstract_Intf::StringArray* ListaMsgTratada) {
  if (auto b = Bomba()) b->AoTratarMsg(ListaMsgTratada);
}
void TdmPrincipal::AoAbrirSetor(const sdb::TListaSetores* Setores) {
  if (auto b = Bomba()) b->AoAbrirSetor(Setores);
}
void TdmPrincipal::AoReceberNovaExportacao() {
  if (auto b = Bomba()) b->AoReceberNovaExportacao();
}
void TdmPrincipal::AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman* ListaCumprimentoSetores) {
  if (auto b = Bomba()) b->AoAtualizarCumprimentoSetores(ListaCumprimentoSetores);
}
void TdmPrincipal::AoAtualizarParciaisSetores(const sdb::TListaParciais* ListaParciais) {
  if (auto b = Bomba()) b->AoAtualizarParciaisSetores(ListaParciais);
}

void TdmPrincipal::AtualizarComandosEnvioPlanoViagem(const sdb::TNovaPendencia& Pendencia) {
  if (EnvioPlanoViagem) {
    EnvioPlanoViagem(Pendencia);
    return;
  }
  fLog.AdicionarFmt("Status de envio de plano de viagem sem tela: veiculo %d, plano %d", false, stDebug,
                    Pendencia.CodigoVeiculo, Pendencia.CodigoPlano);
}

// ---------------------------------------------------------------- other services

std::string TdmPrincipal::UrlPagina(const std::string& chave) const {
  // The key has to match exactly, letter case included; an unknown one, or a call before
  // LerConfiguracoes has filled the list, gives an empty text.
  for (const auto& [k, v] : fPaginas)
    if (k == chave) return v;
  return {};
}

// Answers the configured host as written, else a local pages folder ending in "/", or an empty
// text when the pages are switched off. The file is read at each call, so a saved change counts
// without a restart.
std::string TdmPrincipal::GetUrlPaginasWeb() {
  auto ini = AbrirArquivoConfiguracao();
  const std::string utiliza = ini->LerTexto("WebGoogle", "Utiliza", "");
  std::string host = ini->LerTexto("WebGoogle", "Host", "");
  std::string r;
  // The trimmed copy only decides whether the host is blank; the host itself goes back untrimmed,
  // which is why GravarIcones takes leading blanks off.
  auto aparado = host;
  aparado.erase(0, aparado.find_first_not_of(' '));
  if (aparado.find_last_not_of(' ') != std::string::npos) aparado.erase(aparado.find_last_not_of(' ') + 1);
  if (aparado.empty()) {
    // Beside the executable first: a settings folder elsewhere (--config-dir) holds no pages.
    std::error_code erro;
    const auto junto = fOpcoes.PastaExecutavel / fPastaPaginas;
    // The folder beside the executable is taken only when it exists; the program folder is the
    // fallback and is not checked.
    r = (!fOpcoes.PastaExecutavel.empty() && std::filesystem::is_directory(junto, erro)
             ? junto
             : fOpcoes.PastaPrograma / fPastaPaginas)
            .string() +
        "/";
  } else
    r = host;
  // An absent key is written as "S" and the address is used. Only exactly "N" empties the answer;
  // any other text leaves it.
  if (utiliza.empty()) {
    ini->GravarTexto("WebGoogle", "Utiliza", "S");
    ini->Salvar();
  } else if (utiliza == "N") {
    r.clear();
  }
  return r;
}

std::optional<QByteArray> TdmPrincipal::CarregarLogoEmpresa() {
  // Reports print without a logo when the company has none or it cannot be read.
  try {
    // Without a row, with a null format or image, or after an error there is no value. The format
    // only has to be present: it is not handed to the caller with the bytes.
    tabelas::Tabela t("Norvale.LogoEmpresas", fAdapterDB);
    t.Abrir();
    std::optional<QByteArray> r;
    if (!t.Vazia() && !t.ValorCampo("LOGOTIPO_FORMATO").Nulo() && !t.ValorCampo("LOGOTIPO").Nulo()) {
      const std::string bytes = t.ValorCampo("LOGOTIPO").ComoTexto();
      r = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    t.Fechar();
    return r;
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "CarregarLogoEmpresa", false);
    return std::nullopt;
  }
}

// A network error also drops the channel, so that the loss is noticed and the reconnection can
// begin; any other exception is only logged and leaves the link up.
void TdmPrincipal::TratarExcecao(const std::exception& e) {
  // The channel layer's network error stands for the original's gracefully closed connection.
  if ((dynamic_cast<const ERONetworkError*>(&e) || std::string_view(e.what()) == "Connection Closed Gracefully.") &&
      fCanalDB)
    fCanalDB->Desconectar();
  fLog.AdicionarErroCritico(&e, fmt::format("Houve um erro. ({}, {})", NomeClasseExcecao(e), e.what()), false);
}

}  // namespace cliente
