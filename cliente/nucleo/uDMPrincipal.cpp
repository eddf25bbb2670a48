#include "cliente/nucleo/uDMPrincipal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Async.h"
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

constexpr int kTamanhoMinimoSenha = 5;

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The machine's current local IPv4 address: the first interface that is up and not loopback,
// else the loopback's.
std::string EnderecoLocal() {
  std::string r = "127.0.0.1";
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) return r;
  for (auto* a = lista; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char texto[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, texto, sizeof texto);
    if (std::string(texto).rfind("127.", 0) == 0) continue;
    r = texto;
    break;
  }
  freeifaddrs(lista);
  return r;
}

std::string NomeMaquina() {
  char nome[256] = {};
  if (gethostname(nome, sizeof nome - 1) != 0) return "localhost";
  return nome;
}

std::string ParteNome(const std::string& nome) {
  const auto p = nome.find('%');
  return p == std::string::npos ? nome : nome.substr(0, p);
}

}  // namespace

TdmPrincipal::TdmPrincipal(TOpcoesDM opcoes, QObject* parent) : QObject(parent), fOpcoes(std::move(opcoes)) {
  sdb::Registrar();
  ServidorNomes_Intf::Registrar();
  if (fOpcoes.PastaPrograma.empty()) fOpcoes.PastaPrograma = fOpcoes.ArquivoConfiguracao.parent_path();
  fLog.SetDiretorio((fOpcoes.PastaPrograma / "Logs" / "Cliente").string() + "/");
  fLog.SetPrefixo("log_");
  fLog.SetMaximoDias(60);
  fLog.SetMaximoLinhasTela(1000);
  fLog.SetMultiThread(true);
  fLog.SetLogLevel(stError);
  fTmAtualizacao.setSingleShot(true);
  fTmAtualizacao.setInterval(1000);
  connect(&fTmAtualizacao, &QTimer::timeout, this, [this] { tmAtualizacaoTimer(); });
  fTmrAtualizarNomes.setSingleShot(true);
  connect(&fTmrAtualizarNomes, &QTimer::timeout, this, [this] {
    try {
      tmrAtualizarNomesTimer();
    } catch (const std::exception& e) {
      TratarExcecao(e);
    }
  });
}

TdmPrincipal::~TdmPrincipal() {
  fEncerrando = true;
  fTmAtualizacao.stop();
  fTmrAtualizarNomes.stop();
  if (fCanalDB) {
    fCanalDB->AoMudarConexao(nullptr);
    // Destruction never fails: what the server does not hear now it learns from the lost link.
    if (fCanalDB->Conectado()) {
      DesRegistrarEventoRastreamento();
      fCanalDB->Desconectar();
    }
  }
  fEventoRastreamento.reset();
}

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

void TdmPrincipal::LerConfiguracoes() {
  auto ini = AbrirArquivoConfiguracao();
  fHostNomes = ini->LerTexto("ServidorNomes", "PrimarioIP", "localhost");
  const auto portaNomes = ini->LerInteiro("ServidorNomes", "PrimarioPorta", 10100);
  fPortaNomes = (portaNomes > 0 && portaNomes <= 65535) ? static_cast<uint16_t>(portaNomes) : 10100;
  fRede = ini->LerTexto("ServidorNomes", "Rede", "Local");
  // No name service runs beside the system: "N" keeps the server of [ServidorDB].
  fUtilizaNomes = ini->LerTexto("ServidorNomes", "Utiliza", "N", true) == "S";
  fHostDB = ini->LerTexto("ServidorDB", "Host", "localhost", true);
  const auto portaDB = ini->LerInteiro("ServidorDB", "Porta", 10103, true);
  fPortaDB = (portaDB > 0 && portaDB <= 65535) ? static_cast<uint16_t>(portaDB) : 10103;
  fPastaMapas = ini->LerTexto("Mapa", "Caminho", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\");
  {
    std::string mapa = ini->LerTexto("Mapa", "MapaInicial", "C:\\Projetos\\rastreamento\\Mapas\\DMF\\parana.dmf");
    const auto p = mapa.find_last_of("\\/");
    fArquivoMapaInicial = p == std::string::npos ? mapa : mapa.substr(p + 1);
  }
  fDebug = ini->LerBooleano("Config", "Debug", false);
  fLog.SetLogLevel(fDebug ? stDebug : stError);
  {
    const bool tinhaSecao = ini->ExisteSecao("TimeOut");
    long long tempo = ini->LerInteiro("TimeOut", "Tempo", 15000);
    if (!tinhaSecao) ini->GravarInteiro("TimeOut", "Tempo", 15000);
    if (tempo < 1000) tempo *= 1000;
    if (tempo <= 0) tempo = 15000;  // a negative or zero wait would never connect
    fTempoConexao = std::chrono::milliseconds(tempo);
  }
  {
    long long intervalo = ini->LerInteiro("ServidorNomes", "IntervaloServidorNomes", 360000);
    if (std::llabs(intervalo) <= 1000) intervalo *= 1000;
    if (intervalo < 0) intervalo = 360000;
    fIntervaloNomes = std::chrono::milliseconds(intervalo);
  }
  fLog.Adicionar("Inicio Cliente", false, {}, stDebug);
  fPaginas.clear();
  for (const auto& [chave, caminho] : kPaginas) {
    std::string v = ini->LerTexto("Webservice", chave, "");
    if (v.empty()) {
      v = fHostNomes + caminho;
      ini->GravarTexto("Webservice", chave, v);
    }
    fPaginas.emplace_back(chave, "http://" + v);
  }
  ini->GravarInteiro("Rastreamento", "MostrarTemperatura", ini->LerInteiro("Rastreamento", "MostrarTemperatura", 0));
  fPastaPaginas = Minusculas(fOpcoes.NomeExecutavel) == "centralfrota_beta" ||
                          Minusculas(fOpcoes.NomeExecutavel) == "centralfrota_beta.exe"
                      ? "html_beta"
                      : "html";
  ini->SalvarSeModificado();
}

void TdmPrincipal::CriarCanal() {
  remoto::ConfigCanal c;
  c.Host = fHostDB;
  c.Porta = fPortaDB;
  c.TempoLimite = std::chrono::milliseconds(360000);
  c.TempoConexao = fTempoConexao;
  c.ReconexaoAutomatica = false;  // the module reconnects on its own terms (wait, look-up, session)
  c.TamanhoMaximoQuadro = 2097152;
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
    QMetaObject::invokeMethod(
        this, [this, conectado] { conectado ? CanalTCP_DBConnected() : CanalTCP_DBDisconnected(); },
        Qt::QueuedConnection);
  });

  remoto::ConfigCanal n;
  n.Host = fHostNomes;
  n.Porta = fPortaNomes;
  n.TempoLimite = std::chrono::milliseconds(360000);
  n.TempoConexao = fTempoConexao;
  n.ReconexaoAutomatica = false;
  fCanalNomes = std::make_unique<remoto::Canal>(n);
  fServidorNomes = std::make_unique<ServidorNomes_Intf::TServidorNomes_Proxy>(*fCanalNomes);
}

void TdmPrincipal::Iniciar() {
  fReconexaoPendente = false;
  fVerificacaoTimeOutPendente = false;
  LerConfiguracoes();
  CriarCanal();
  fTmrAtualizarNomes.stop();
  fTmrAtualizarNomes.setInterval(static_cast<int>(std::min<long long>(fIntervaloNomes.count(), INT32_MAX)));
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

std::string TdmPrincipal::HostServidor() const { return fCanalDB ? fCanalDB->Config().Host : fHostDB; }
uint16_t TdmPrincipal::PortaServidor() const { return fCanalDB ? fCanalDB->Config().Porta : fPortaDB; }

void TdmPrincipal::tmrAtualizarNomesTimer() {
  if (!fUtilizaNomes) return;
  fTmrAtualizarNomes.stop();
  fLog.InicioProcedimento("Buscando Nomes", false);
  try {
    fServidoresDisponiveis = fServidorNomes->GetServidoresDisponiveisPorRede(fRede);
  } catch (...) {
    fLog.TerminoProcedimento(false);
    throw;
  }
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
  if (fIntervaloNomes.count() > 0) fTmrAtualizarNomes.start();
}

// ---------------------------------------------------------------- user

int TdmPrincipal::CodigoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->CodigoUsuario : 0; }
std::string TdmPrincipal::NomeUsuario() const {
  return fUsuarioLogado ? ParteNome(fUsuarioLogado->NomeUsuario) : std::string();
}
std::string TdmPrincipal::NomeEmpresa() const { return fUsuarioLogado ? fUsuarioLogado->NomeEmpresa : std::string(); }
int TdmPrincipal::CodigoEmpresa() const { return fUsuarioLogado ? fUsuarioLogado->CodigoEmpresa : 0; }
int TdmPrincipal::CodigoTipoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->CodigoTipoUsuario : 0; }
std::string TdmPrincipal::TipoUsuario() const { return fUsuarioLogado ? fUsuarioLogado->TipoUsuario : std::string(); }
int TdmPrincipal::NivelAcesso() const { return fUsuarioLogado ? fUsuarioLogado->NivelAcesso : 0; }

std::string TdmPrincipal::TextoUsuarioLogin(const std::string& nome) const {
  return ParteNome(nome) + "%" + EnderecoLocal() + " - " + NomeMaquina();
}

// ---------------------------------------------------------------- login

bool TdmPrincipal::VerificarUsuario(int Tentativa) {
  return false;  // filled in below by the login
}

bool TdmPrincipal::CarregarSessao(const TDadosLogin&) { return true; }

// ---------------------------------------------------------------- permissions

bool TdmPrincipal::VerificarPermissao(int Tag) {
  if (!fPermissoes || !fPermissoes->Ativa()) return false;
  fPermissoes->DefinirFiltrado(false);
  return fPermissoes->Localizar("TAG;TIPOMENU", {tabelas::Valor(Tag), tabelas::Valor("T")});
}

bool TdmPrincipal::TemPermissao(int codigo, int funcionalidade) {
  if (funcionalidade == 0) return VerificarPermissao(codigo);
  auto filhas = TagsFilhas(codigo);
  return filhas && std::find(filhas->begin(), filhas->end(), std::to_string(funcionalidade)) != filhas->end();
}

std::optional<std::vector<std::string>> TdmPrincipal::TagsFilhas(int Tag) {
  if (!VerificarPermissao(Tag)) return std::nullopt;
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

std::vector<std::string> TdmPrincipal::TagsFilhasMenu(int TagMenu, int TagFuncionalidade) {
  std::vector<std::string> r;
  if (!fPermissoes || !fPermissoes->Ativa()) return r;
  auto codigoAtual = [this] {
    return fPermissoes->Eof() || fPermissoes->Vazia() ? int64_t{0} : fPermissoes->ValorCampo("CODIGO").ComoInteiro();
  };
  try {
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("T") + " AND TAG = " + std::to_string(TagMenu));
    fPermissoes->DefinirFiltrado(true);
    fPermissoes->Primeiro();
    const auto c1 = codigoAtual();
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("F") + " AND CODIGOPAI=" + std::to_string(c1) +
                               " AND TAG = " + std::to_string(TagFuncionalidade));
    fPermissoes->Primeiro();
    const auto c2 = codigoAtual();
    fPermissoes->DefinirFiltro("TIPOMENU = " + tabelas::Citar("F") + " AND CODIGOPAI = " + std::to_string(c2));
    for (fPermissoes->Primeiro(); !fPermissoes->Eof(); fPermissoes->Proximo())
      r.push_back(fPermissoes->ValorCampo("TAG").ComoTexto());
  } catch (...) {
    fPermissoes->DefinirFiltrado(false);
    throw;
  }
  fPermissoes->DefinirFiltrado(false);
  return r;
}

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
  fPermissoes->DefinirFiltrado(false);
  fPermissoes->Reabrir();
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
  fLog.Adicionar("Erro ao conectar ao servidor: " + host, false, {}, stError);
  fTextoServidor = QString::fromStdString(fmt::format("Servidor: Erro ao conectar no servidor: {}", host));
  emit ServidorAlterado(fTextoServidor);
  if (fReconexaoHabilitada && !fEncerrando) {
    fReconexaoPendente = true;
    fTmAtualizacao.start();
  }
}

void TdmPrincipal::IniciarReconexao() {
  fReconexaoPendente = true;
  fTmAtualizacao.start();
}

void TdmPrincipal::tmAtualizacaoTimer() {
  fTmAtualizacao.stop();
  if (fReconexaoPendente) Reconectar();
  if (fVerificacaoTimeOutPendente.exchange(false)) {
    try {
      fServiceLogin->TimeOutSessao();
    } catch (const std::exception& e) {
      TratarExcecao(e);
    }
  }
}

void TdmPrincipal::Reconectar() {}

void TdmPrincipal::RegistrarEventoRastreamento() {}
void TdmPrincipal::DesRegistrarEventoRastreamento() {}

void TdmPrincipal::SetAcessoDatasul(bool Valor) {
  if (fUsuarioLogado) fUsuarioLogado->UsarDatasul = Valor;
  emit AcessoDatasulAlterado(Valor);
}

std::vector<std::string> TdmPrincipal::Informativos() { return {}; }

// ---------------------------------------------------------------- pushed events

void TdmPrincipal::DefinirBombaEventos(std::shared_ptr<IBombaEventosVeiculos> bomba) {
  std::lock_guard l(fMutexBomba);
  fBomba = std::move(bomba);
}

std::shared_ptr<IBombaEventosVeiculos> TdmPrincipal::Bomba() const {
  std::lock_guard l(fMutexBomba);
  return fBomba;
}

bool TdmPrincipal::VeiculoEmRastreamento(int CodigoVeiculo) const {
  for (const auto& v : fVeiculosEmRastreamento)
    if (std::atoi(v.c_str()) == CodigoVeiculo) return true;
  return false;
}
void TdmPrincipal::AdicionarVeiculoEmRastreamento(int CodigoVeiculo) {
  fVeiculosEmRastreamento.push_back(std::to_string(CodigoVeiculo));
}
void TdmPrincipal::RemoverVeiculoEmRastreamento(int CodigoVeiculo) {
  std::erase_if(fVeiculosEmRastreamento, [&](const std::string& v) { return std::atoi(v.c_str()) == CodigoVeiculo; });
}

std::string TdmPrincipal::SensorColuna(int n) const { return n >= 1 && n <= 3 ? fSensores[n - 1][0] : std::string(); }
std::string TdmPrincipal::SensorAtivo(int n) const { return n >= 1 && n <= 3 ? fSensores[n - 1][1] : std::string(); }
std::string TdmPrincipal::SensorInativo(int n) const {
  return n >= 1 && n <= 3 ? fSensores[n - 1][2] : std::string();
}

void TdmPrincipal::AoDesconectar() {}
void TdmPrincipal::AoDestruirSessao(const std::string&) {}
void TdmPrincipal::AoVerificarTimeOutSessao() {}
void TdmPrincipal::AoSalvarInformativo() {}
void TdmPrincipal::AoAlterarDadosOperacao() {}
void TdmPrincipal::AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos*) {}
void TdmPrincipal::AoAlterarVeiculoOperacao() {}
void TdmPrincipal::AoAtualizarComandos(const sdb::ListaNovasPendencias*) {}
void TdmPrincipal::AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo*) {}
void TdmPrincipal::AoAtualizarPlanos() {}
void TdmPrincipal::AoAtualizarSetor(const sdb::TListaSetores*) {}
void TdmPrincipal::AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo*) {}
void TdmPrincipal::AoFinalizarSetor(const sdb::TListaSetores*) {}
void TdmPrincipal::AoIniciarSetor(const sdb::TListaSetores*) {}
void TdmPrincipal::AoReceberAlarmes(const sdb::ListaAlarmesPendentes*) {}
void TdmPrincipal::AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico*) {}
void TdmPrincipal::AoReceberMensagem(const sdb::ListaMensagens*) {}
void TdmPrincipal::AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico*) {}
void TdmPrincipal::AoTratarMsg(const DataAbstract_Intf::StringArray*) {}
void TdmPrincipal::AoAbrirSetor(const sdb::TListaSetores*) {}
void TdmPrincipal::AoReceberNovaExportacao() {}
void TdmPrincipal::AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman*) {}
void TdmPrincipal::AoAtualizarParciaisSetores(const sdb::TListaParciais*) {}

// ---------------------------------------------------------------- other services

std::string TdmPrincipal::UrlPagina(const std::string& chave) const {
  for (const auto& [k, v] : fPaginas)
    if (k == chave) return v;
  return {};
}

std::string TdmPrincipal::GetUrlPaginasWeb() {
  auto ini = AbrirArquivoConfiguracao();
  const std::string utiliza = ini->LerTexto("WebGoogle", "Utiliza", "");
  std::string host = ini->LerTexto("WebGoogle", "Host", "");
  std::string r;
  auto aparado = host;
  aparado.erase(0, aparado.find_first_not_of(' '));
  if (aparado.find_last_not_of(' ') != std::string::npos) aparado.erase(aparado.find_last_not_of(' ') + 1);
  if (aparado.empty())
    r = (fOpcoes.PastaPrograma / fPastaPaginas).string() + "/";
  else
    r = host;
  if (utiliza.empty()) {
    ini->GravarTexto("WebGoogle", "Utiliza", "S");
    ini->Salvar();
  } else if (utiliza == "N") {
    r.clear();
  }
  return r;
}

std::optional<QByteArray> TdmPrincipal::CarregarLogoEmpresa() { return std::nullopt; }

void TdmPrincipal::TratarExcecao(const std::exception& e) {
  // The channel layer's network error stands for the original's gracefully closed connection.
  if (dynamic_cast<const ERONetworkError*>(&e) && fCanalDB) fCanalDB->Desconectar();
  fLog.AdicionarErroCritico(&e, fmt::format("Houve um erro. ({}, {})", NomeClasseExcecao(e), e.what()), false);
}

}  // namespace cliente
