#pragma once
// TdmPrincipal: the desktop client's main data module. One instance lives from the program's
// start to its end; it owns everything that connects the client to the servers: the settings
// file, the remote-call channel to the application server (CanalTCP_DB) with the six service
// proxies and five data adapters on it, the channel to the name service, the event receiver of
// the pushed events, the client's logger and the session (the logged user, the permissions).
//
// Threads: everything here runs on the GUI thread but the event-sink methods, which the event
// receiver calls on the channel's event thread; they never touch widgets: what the main window
// must do travels as a queued signal (the signals below are emitted on the GUI thread).
//
// The main window never owns the module: the program block creates both and hands the module to
// the window; the window reads the user, asks for permissions and connects to the signals.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/web/uSessaoWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "plataforma/config/ini.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

class QWidget;
class QProgressDialog;

namespace cliente::gis {
class TGIS_ViewerWnd;
}

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

// Where the tracking events go: the event thread of the tracking screens fills this in when it
// exists; without one the events are dropped. Called on the event receiver's thread: an
// implementation copies what it keeps (the lists are freed when the call returns).
class IBombaEventosVeiculos {
public:
  virtual ~IBombaEventosVeiculos() = default;
  virtual void AoAlterarDadosOperacao() = 0;
  virtual void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* ListaAlarmes) = 0;
  virtual void AoAtualizarComandos(const sdb::ListaNovasPendencias* ListaPendencias) = 0;
  virtual void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) = 0;
  virtual void AoAtualizarPlanos() = 0;
  virtual void AoAtualizarSetor(const sdb::TListaSetores* Setores) = 0;
  virtual void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo* Status) = 0;
  virtual void AoFinalizarSetor(const sdb::TListaSetores* Setores) = 0;
  virtual void AoIniciarSetor(const sdb::TListaSetores* Setores) = 0;
  virtual void AoReceberAlarmes(const sdb::ListaAlarmesPendentes* ListaAlarmes) = 0;
  virtual void AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) = 0;
  virtual void AoReceberMensagem(const sdb::ListaMensagens* Mensagens) = 0;
  virtual void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico* Periodico) = 0;
  virtual void AoTratarMsg(const DataAbstract_Intf::StringArray* ListaMsgTratada) = 0;
  virtual void AoAbrirSetor(const sdb::TListaSetores* Setores) = 0;
  virtual void AoReceberNovaExportacao() = 0;
  virtual void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman* Lista) = 0;
  virtual void AoAtualizarParciaisSetores(const sdb::TListaParciais* ListaParciais) = 0;
};

class TdmPrincipal;

// One sector status of the company (its colours, messages and sounds, inside and outside the
// sector). The sounds stay empty here: the sector tracking screen loads one the first time it
// plays it and keeps it in the status.
struct TSetorStatus {
  int32_t Codigo = 0;
  std::string Descricao;
  bool FinalizaSetor = false;
  int32_t Cor = 0;
  bool MostraMsg = false, TocaSom = false;
  std::optional<std::string> Som;
  int32_t TempoSom = 0;
  bool VerificaPeriodicoFora = false;
  int32_t CorPeriodicoFora = 0;
  bool MostraMsgFora = false, TocaSomFora = false;
  std::optional<std::string> SomFora;
  int32_t TempoSomFora = 0;
  bool VerificaPeriodicoDentro = false;
  int32_t CorPeriodicoDentro = 0;
  bool MostraMsgDentro = false, TocaSomDentro = false;
  std::optional<std::string> SomDentro;
  int32_t TempoSomDentro = 0;
};

// A screen's list of the company's sector statuses. The statuses are shared with the module's
// master list and every other screen's list: dropping one list frees none of them while another
// list still holds them.
class TListaSetorStatus {
public:
  // The first status with that code, or nullptr.
  TSetorStatus* Localizar(int32_t Codigo) const;
  int Count() const { return static_cast<int>(fItens.size()); }
  TSetorStatus* Items(int i) const { return fItens.at(static_cast<size_t>(i)).get(); }
  void Add(std::shared_ptr<TSetorStatus> s) { fItens.push_back(std::move(s)); }

private:
  std::vector<std::shared_ptr<TSetorStatus>> fItens;
};

// The message boxes the module shows (the tests record them instead).
enum class TTipoCaixa { Informacao, Erro, Confirmacao };

// What the program block (and a test) chooses before the module starts.
struct TOpcoesDM {
  // The settings file: <program folder>/CentralFrota.dat.
  std::filesystem::path ArquivoConfiguracao;
  // Folder of Logs/Cliente/, imagens/ and locale/.
  std::filesystem::path PastaPrograma;
  // The executable's own folder, where the build and an installation put the map pages ("html");
  // empty, or without them there: the pages are looked for in PastaPrograma.
  std::filesystem::path PastaExecutavel;
  std::string NomeExecutavel = "CentralFrota";
  // The reconnection wait: steps of the gauge and the time of one step (100 x 200 ms).
  int PassosReconexao = 100;
  std::chrono::milliseconds IntervaloPassoReconexao{200};
  // Makes the tracking screens' event pump when the module starts (filled by the program once
  // those screens exist; without it tracking events are dropped).
  std::function<std::shared_ptr<IBombaEventosVeiculos>(TdmPrincipal&)> CriarBomba;
  // The self-update ([ServidorNomes] Utiliza "S"): the running executable (empty: this process's
  // own file) and how a new one takes this process's place (empty: re-executed with the same
  // arguments).
  std::filesystem::path Executavel;
  std::function<void(const std::filesystem::path&)> Reexecutar;
};

// What the login window gives back.
struct TDadosLogin {
  std::string Empresa, Usuario, Senha;
};

class TdmPrincipal : public QObject, public sdb::IEventoLogin, public sdb::IEventosRastreamento, public ISessaoWeb {
  Q_OBJECT

public:
  explicit TdmPrincipal(TOpcoesDM opcoes, QObject* parent = nullptr);
  ~TdmPrincipal() override;

  // ---- start and settings
  // DataModuleCreate: settings, channels, the first server look-up. Errors of the look-up are
  // logged (the login looks up again).
  void Iniciar();
  // A new settings object on the module's file; the caller saves it when it wrote.
  std::unique_ptr<plataforma::config::ArquivoIni> AbrirArquivoConfiguracao() const override;
  const TOpcoesDM& Opcoes() const { return fOpcoes; }
  TNorvaleLogger& Log() override { return fLog; }

  // ---- login (three tries) and the session loads; false: cancelled, refused three times or no
  // connection (the program ends).
  bool VerificarUsuario(int Tentativa = 1);
  // Hooks the tests fill; by default the login window and message boxes.
  std::function<std::optional<TDadosLogin>(const TDadosLogin& ultimo)> PedirLogin;
  std::function<int(TTipoCaixa tipo, const QString& texto)> Caixa;
  // Shows the change-password dialog in must-change mode (the main window's part fills it).
  std::function<void(const std::string& senhaAtual)> TrocarSenhaObrigatoria;

  // ---- the logged user (nullptr before the login)
  const sdb::TUsuarioLogado* UsuarioLogado() const override { return fUsuarioLogado.get(); }
  bool Logado() const override { return fUsuarioLogado != nullptr; }
  int CodigoUsuario() const override;
  std::string NomeUsuario() const;  // the plain name, never the address suffix
  std::string NomeEmpresa() const;
  int CodigoEmpresa() const override;
  int CodigoTipoUsuario() const;
  std::string TipoUsuario() const;
  int NivelAcesso() const;
  // The user's company is the application server's operating company (the server says so at
  // login): what the system keeps for that company shows by this, never by the company's name.
  bool EmpresaOperadora() const;

  // ---- permissions (the user type's profile entries, loaded at login)
  // The user type holds the menu item with that tag.
  bool VerificarPermissao(int Tag);
  // The menu item holds it and, with a functionality, that functionality is below the item.
  bool TemPermissao(int codigo, int funcionalidade = 0);
  // Tags directly below the menu item (nullopt: no such item or nothing below it).
  std::optional<std::vector<std::string>> TagsFilhas(int Tag);
  std::vector<std::string> TagsFilhasMenu(int TagMenu, int TagFuncionalidade);
  std::vector<std::string> TagsFuncionalidades(int CodigoPai);
  void RecarregarPermissoes();

  // ---- channels, services and adapters
  remoto::Canal& CanalTCP_DB() { return *fCanalDB; }
  remoto::Canal& CanalTCP_Nomes() { return *fCanalNomes; }
  sdb::TServidorDB_Proxy& ServidorDB() override { return *fServidorDB; }
  sdb::TServiceLogin_Proxy& ServiceLogin() { return *fServiceLogin; }
  sdb::TServidorAlarme_Proxy& ServidorAlarme() { return *fServidorAlarme; }
  sdb::TServidorPlanoViagem_Proxy& ServidorPlanoViagem() { return *fServidorPlanoViagem; }
  sdb::TServidorRelatorio_Proxy& ServidorRelatorio() { return *fServidorRelatorio; }
  sdb::TServidorMapLink_Proxy& ServidorMapLink() { return *fServidorMapLink; }
  ServidorNomes_Intf::TServidorNomes_Proxy& ServidorNomes() { return *fServidorNomes; }
  std::shared_ptr<tabelas::RemoteAdapterDB> RemoteAdapterDB() override { return fAdapterDB; }
  std::shared_ptr<tabelas::RemoteAdapterLogin> RemoteAdapterLogin() { return fAdapterLogin; }
  std::shared_ptr<tabelas::RemoteAdapterAlarmes> RemoteAdapterAlarmes() { return fAdapterAlarmes; }
  std::shared_ptr<tabelas::RemoteAdapterPlanoViagem> RemoteAdapterPlanoViagem() { return fAdapterPlanoViagem; }
  std::shared_ptr<tabelas::RemoteAdapterRelatorios> RemoteAdapterRelatorios() { return fAdapterRelatorios; }
  // "Servidor: <host>" or the error text, as the server panel shows it now.
  QString TextoServidor() const { return fTextoServidor; }
  std::string HostServidor() const;
  uint16_t PortaServidor() const;

  // ---- server choice (name service)
  void tmrAtualizarNomesTimer();
  bool UtilizaServidorNomes() const { return fUtilizaNomes; }
  std::chrono::milliseconds IntervaloServidorNomes() const { return fIntervaloNomes; }
  std::chrono::milliseconds TempoConexao() const { return fTempoConexao; }
  // Largest answer taken from the application server ([ServidorDB] TamanhoMaximoResposta).
  uint32_t TamanhoMaximoResposta() const { return fTamanhoMaximoResposta; }
  bool Debug() const { return fDebug; }
  std::string PastaMapas() const { return fPastaMapas; }
  std::string ArquivoMapaInicial() const { return fArquivoMapaInicial; }
  std::string Rede() const { return fRede; }

  // ---- session
  void IniciarReconexao();
  // The program's own end of the link (the main window closing): neither an error nor a
  // reconnection follows it.
  void EncerrarConexao();
  bool ReconexaoAgendada() const { return fTmAtualizacao.isActive(); }
  void RegistrarEventoRastreamento();
  void DesRegistrarEventoRastreamento();
  // Whether a screen that takes the session's tracking events is open (a closing screen clears its
  // own flag first): the fleet, sector, alarm, forecast, fleet panel, release, garage and
  // itinerary screens and any single-vehicle screen.
  bool TelaRastreamentoAberta() const;
  // What a closing tracking screen calls: the events stop only once no screen takes them.
  void LiberarEventoRastreamento();
  void SetAcessoDatasul(bool Valor);
  // The company's notices ("Principal.Informativos"), in table order.
  std::vector<std::string> Informativos();

  // ---- pushed updates
  void DefinirBombaEventos(std::shared_ptr<IBombaEventosVeiculos> bomba);
  // The open vehicle editor's calibration: while registered, the first pendency of each command
  // status list (its code and status) reaches the receiver, on the event receiver's thread (the
  // receiver queues what it does to its window's thread). One editor at a time: the last one
  // registered; an editor removes only its own registration.
  void RegistrarEditorVeiculo(const void* editor, std::function<void(int64_t pendencia, int status)> receptor);
  void RemoverEditorVeiculo(const void* editor);
  // Pushed events handed to the module so far (known sinks), and those dropped as unknown.
  size_t EventosEntregues() const { return fEventoRastreamento ? fEventoRastreamento->Entregues() : 0; }
  size_t EventosDescartados() const { return fEventoRastreamento ? fEventoRastreamento->Descartados() : 0; }
  bool VeiculoEmRastreamento(int CodigoVeiculo) const;
  void AdicionarVeiculoEmRastreamento(int CodigoVeiculo);
  void RemoverVeiculoEmRastreamento(int CodigoVeiculo);
  std::atomic<bool> TelaRastreamentoGeralAberta{false}, TelaRastreamentoSetoresAberta{false},
      TelaRastreamentoAlarmesAberta{false}, TelaRastreamentoVeiculoAberta{false}, TelaPainelFrotasAberta{false},
      TelaLiberacaoFrotaAberta{false}, TelaPrevisaoAberta{false}, TelaGaragemAberta{false},
      TelaItinerariosAberta{false};
  // The open tracking screens the pump hands its batches to (main thread).
  TTelasRastreamento TelasRastreamento;
  // Alarm alert windows stacked on the screen now (main thread).
  int AlertasVisiveis = 0;
  // A travel-plan sending's command status ("EPV"), for the plan sending screen; until that screen
  // fills EnvioPlanoViagem the status is logged and dropped (main thread).
  std::function<void(const sdb::TNovaPendencia&)> EnvioPlanoViagem;
  void AtualizarComandosEnvioPlanoViagem(const sdb::TNovaPendencia& Pendencia);
  bool EventosSetores() const { return fEventosSetores; }
  bool EventosChat() const { return fEventosChat; }
  bool EventosVeiculos() const { return fEventosVeiculos; }
  // The user editor saving one's own user: the switches apply at once, without a new login.
  void DefinirOpcoesEventos(bool setores, bool veiculos, bool chat) {
    fEventosSetores = setores;
    fEventosVeiculos = veiculos;
    fEventosChat = chat;
  }
  std::string PaisEmpresa() const { return fPaisEmpresa; }
  // The company editor saving the user's own company: its login values apply at once.
  void DefinirValoresEmpresa(const std::string& alarmeAlto, const std::string& alarmeMedio,
                             const std::string& alarmeBaixo, const std::string& chaveGoogle, const std::string& pais,
                             const std::string (&sensores)[3][3]);
  // Sensor n (1..3): the column caption, the on-text, the off-text.
  std::string SensorColuna(int n) const;
  std::string SensorAtivo(int n) const;
  std::string SensorInativo(int n) const;

  // ---- other services of the module
  std::string GetUrlPaginasWeb() override;
  std::string UrlPagina(const std::string& chave) const override;  // "http://..." of a [Webservice] key
  // The web pages' token of the session (web/uSessaoWeb.h).
  TTokenWeb TokenWeb;
  TTokenWeb& TokenSessaoWeb() override { return TokenWeb; }
  QObject* ObjetoSessao() override { return this; }
  // Ends the program once the event loop runs (a failed login or session load asked for it).
  bool EncerramentoPedido() const { return fEncerrar; }
  const sdb::ListaGoogle* ListaGoogle() const override { return fListaGoogle.get(); }
  // The correction areas' object, made once at login from ListaGoogle by this factory (the
  // program sets it; unset: none) and kept for the session; its errors end the login.
  std::function<std::unique_ptr<QObject>(TdmPrincipal&)> CriarCorrecao;
  QObject* Correcao() const { return fCorrecao.get(); }
  // The driver chat's window, made once at login by this factory (the program sets it; unset:
  // none) and kept for the session; the window registers itself as the pump's chat receiver.
  std::function<std::unique_ptr<QObject>(TdmPrincipal&)> CriarChat;
  QObject* Chat() const { return fChat.get(); }
  // The company's logo (nullopt: none, or it could not be read).
  std::optional<QByteArray> CarregarLogoEmpresa();
  // The handler of an error that reached the event loop: logged, never shown.
  void TratarExcecao(const std::exception& e);

  // ---- sector statuses and the tracking screens' access checks (main thread)
  // A new list of the company's sector statuses (loaded once per session), owned by the caller.
  std::unique_ptr<TListaSetorStatus> GetListaSetorStatus();
  // Leaves Mensagem as it is when the user may open the sector screens, else the refusal text.
  void VerificaStatusSetoresUsuariosSetores(std::string& Mensagem);
  // False (after telling the user) when no vehicle is associated with the user; true otherwise,
  // also when the check itself failed.
  bool VerificarUsuarioGrupoControle();

  // ---- change notices and reload requests to the application server (main thread). The
  // notices are sent without waiting; a failure to send reaches the caller.
  void NotificarAlterouVeiculo(int32_t CodigoVeiculo);
  void NotificarAlterouOperacao(int32_t CodigoOperacao);
  void NotificarAlterouPlanoViagem(int32_t CodigoVeiculo);
  void NotificarAlterouTecnologia(int32_t CodigoTecnologia);
  void NotificarAlterouVeiculosOperacao();
  void NotificarAtualizarEmails();
  void GravarUsuariosFormularios(const sdb::TUsuarios_Formularios& Param);
  void SolicitarRecarregarCercasOperacao(int32_t CodigoOperacao);
  void SolicitarRecarregarCerca(int32_t CodigoCerca);
  void SolicitarRecarregarSetor(int32_t CodigoSetor);
  void SolicitarRecarregarMacroSetor(int32_t CodigoMacroSetor);
  // Waits for the server's answer (steps of IntervaloRecarregarAlarmes, no message processing,
  // ending at the request time-out).
  bool SolicitarRecarregarConfigAlarmesOperacao(int32_t CodigoOperacao);
  bool SolicitarAtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& ListaVeiculos);
  void SolicitarAtualizarOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoOperacaoNew, int32_t CodigoOperacaoOld,
                                          TDateTime DataHoraIniNew, TDateTime DataHoraIniOld, int32_t CodigoMacroNew);
  void SolicitarAtualizarMacroOperacaoPrimaria(int32_t CodigoVeiculo, int32_t CodigoMacroNew);
  std::chrono::milliseconds IntervaloRecarregarAlarmes{1000};

  // ---- customers and references of operations and companies, cities and states, fetched once
  // per session and handed out as copies the caller owns (main thread)
  std::unique_ptr<sdb::BufferCidades> GetCidades();
  std::unique_ptr<sdb::BufferEstados> GetEstados();
  void SolicitarCliRefOperacao(int32_t CodigoOperacao);
  std::unique_ptr<sdb::ListaCliRef> GetClientesOperacao(int32_t CodigoOperacao);
  std::unique_ptr<sdb::ListaCliRef> GetReferenciasOperacao(int32_t CodigoOperacao);
  void SolicitarCliRefEmpresa(int32_t CodigoEmpresa);
  std::unique_ptr<sdb::ListaCliRef> GetClientesEmpresa(int32_t CodigoEmpresa);
  std::unique_ptr<sdb::ListaCliRef> GetReferenciasEmpresa(int32_t CodigoEmpresa);
  void AdicionarClienteOperacao(const sdb::TCliRef& Cliente, int32_t CodigoOperacao);
  void AdicionarReferenciaOperacao(const sdb::TCliRef& Referencia, int32_t CodigoOperacao);
  void AtualizarClienteOperacao(const sdb::TCliRef& Cliente, int32_t CodigoOperacao);
  void AtualizarReferenciaOperacao(const sdb::TCliRef& Referencia, int32_t CodigoOperacao);
  void RecarregarClientesOperacao(int32_t CodigoOperacao);
  void RecarregarReferenciasOperacao(int32_t CodigoOperacao);
  void RemoverClienteOperacao(int32_t CodigoOperacao, int32_t Codigo);
  void RemoverReferenciaOperacao(int32_t CodigoOperacao, int32_t Codigo);
  // Moves a cached customer ("C") or reference (any other Tipo) and tells the server, in
  // integer micro-degrees, without waiting.
  void SolicitarAtualizarPosicionamento(const std::string& Tipo, int32_t Codigo, int32_t CodigoOperacao,
                                        double Latitude, double Longitude);

  // ---- macros (uDMPrincipalMacros.cpp): Descricao empty stores the macro under Macro's cursor
  // as a new revision of its version, else copies it to CodigoOperacao as a new version. Failures
  // are logged and reported in the result, never raised; a (VERSAO, CRC) pair another client
  // stored in between is read again once.
  struct TResultadoClonagemMacro2 {
    bool Sucesso = false;
    std::string Erro;  // what failed, for the caller's message
    int64_t Versao = 0, Crc = 0;
  };
  TResultadoClonagemMacro2 ClonarMacro2(const std::string& Descricao, tabelas::Tabela& Macro, tabelas::Tabela& Arvore,
                                        tabelas::Tabela& Visibilidade, tabelas::Tabela& RegrasConsulta,
                                        tabelas::Tabela& TabelaDinamica, int32_t CodigoOperacao);

  // ---- vector map (cliente/gis, built with GDAL): the map folder's layers into the view; a file
  // that cannot be opened raises gis::EGIS, the layers before it ordered and shown.
  void CarregarMapa(gis::TGIS_ViewerWnd& Viewer);

  // IEventoLogin (event thread)
  void AoDesconectar() override;
  void AoDestruirSessao(const std::string& Mensagem) override;
  void AoVerificarTimeOutSessao() override;
  void AoSalvarInformativo() override;
  // IEventosRastreamento (event thread)
  void AoAlterarDadosOperacao() override;
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* ListaAlarmes) override;
  void AoAlterarVeiculoOperacao() override;
  void AoAtualizarComandos(const sdb::ListaNovasPendencias* ListaPendencias) override;
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) override;
  void AoAtualizarPlanos() override;
  void AoAtualizarSetor(const sdb::TListaSetores* Setores) override;
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo* ListaStatus) override;
  void AoFinalizarSetor(const sdb::TListaSetores* Setores) override;
  void AoIniciarSetor(const sdb::TListaSetores* Setores) override;
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes* ListaAlarmes) override;
  void AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) override;
  void AoReceberMensagem(const sdb::ListaMensagens* Mensagens) override;
  void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico* Periodico) override;
  void AoTratarMsg(const DataAbstract_Intf::StringArray* ListaMsgTratada) override;
  void AoAbrirSetor(const sdb::TListaSetores* Setores) override;
  void AoReceberNovaExportacao() override;
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman* ListaCumprimentoSetores) override;
  void AoAtualizarParciaisSetores(const sdb::TListaParciais* ListaParciais) override;

signals:
  // The server panel's text changed ("Servidor: <host>" or the connection error).
  void ServidorAlterado(const QString& texto);
  // The server ended the session: show the text, close every screen, end the program.
  void SessaoEncerrada(const QString& mensagem);
  // A notice was saved: reload the ticker.
  void InformativosAlterados();
  // Close every open screen (after a reconnection: they hold the old session's data).
  void FecharTelasAbertas();
  // Show or hide the menu item "Sistema de Manutenção Datasul".
  void AcessoDatasulAlterado(bool visivel);
  // The reconnection's wait: shown with its text, its gauge advanced, hidden.
  void AguardeReconexao(bool visivel, int posicao, int maximo);
  // A download of the self-update advanced: "A KB  de  B KB", the gauge's value and maximum.
  void ProgressoAtualizacao(const QString& progresso, qint64 valor, qint64 maximo);
  // The user ended the program from the reconnection wait.
  void EncerramentoSolicitado();

private:
  void LerConfiguracoes();
  void CriarCanal();
  // The client's own files brought up to date from the name service; a failure (or a new
  // executable) asks for the program's end.
  void AtualizarCliente();
  void Reconectar();
  void EsperarReconexao();
  void EncerrarAplicacao();
  void tmAtualizacaoTimer();
  void CanalTCP_DBConnected();
  void CanalTCP_DBDisconnected();
  void CarregarSessao(const TDadosLogin& dados);
  std::optional<TDadosLogin> JanelaLogin(const TDadosLogin& ultimo);
  int MostrarCaixa(TTipoCaixa tipo, const QString& texto);
  void Aguarde(const QString& texto, int passos = 0);
  void EsconderAguarde();
  // The type icons under the pages folder's imagens/ (prefixo + code + ".png").
  void GravarIcones(const char* tabela, const char* prefixo);
  void AtualizarCodigosPermissao();
  bool TemCodigoPermissao(int codigo) const;
  std::string TextoUsuarioLogin(const std::string& nome) const;
  std::shared_ptr<IBombaEventosVeiculos> Bomba() const;

  TOpcoesDM fOpcoes;
  TNorvaleLogger fLog;
  std::unique_ptr<remoto::Canal> fCanalDB, fCanalNomes;
  std::unique_ptr<sdb::TServidorDB_Proxy> fServidorDB;
  std::unique_ptr<sdb::TServiceLogin_Proxy> fServiceLogin;
  std::unique_ptr<sdb::TServidorAlarme_Proxy> fServidorAlarme;
  std::unique_ptr<sdb::TServidorPlanoViagem_Proxy> fServidorPlanoViagem;
  std::unique_ptr<sdb::TServidorRelatorio_Proxy> fServidorRelatorio;
  std::unique_ptr<sdb::TServidorMapLink_Proxy> fServidorMapLink;
  std::unique_ptr<ServidorNomes_Intf::TServidorNomes_Proxy> fServidorNomes;
  std::shared_ptr<tabelas::RemoteAdapterDB> fAdapterDB;
  std::shared_ptr<tabelas::RemoteAdapterLogin> fAdapterLogin;
  std::shared_ptr<tabelas::RemoteAdapterAlarmes> fAdapterAlarmes;
  std::shared_ptr<tabelas::RemoteAdapterPlanoViagem> fAdapterPlanoViagem;
  std::shared_ptr<tabelas::RemoteAdapterRelatorios> fAdapterRelatorios;
  std::unique_ptr<remoto::ReceptorEventos> fEventoRastreamento;
  std::mutex fMutexConsulta;  // the chat look-ups on the receiver thread vs. the GUI thread
  std::unique_ptr<tabelas::Tabela> fPermissoes;
  std::unique_ptr<sdb::TUsuarioLogado> fUsuarioLogado;
  std::unique_ptr<sdb::ListaGoogle> fListaGoogle;
  std::unique_ptr<QObject> fCorrecao;
  std::unique_ptr<QObject> fChat;
  std::unique_ptr<QProgressDialog> fAguarde;
  mutable std::mutex fMutexCodigos;
  std::vector<int64_t> fCodigosPermissao;  // the entries' codes, for the receiver thread
  std::string fNomeLogin;                  // the plain user name typed at login

  QTimer fTmAtualizacao, fTmrAtualizarNomes;
  QString fTextoServidor;
  bool fUtilizaNomes = true, fDebug = false;
  std::string fRede = "Local", fHostDB = "localhost", fHostNomes = "localhost";
  std::string fPastaMapas, fArquivoMapaInicial;
  uint16_t fPortaDB = 10103, fPortaNomes = 10100;
  std::chrono::milliseconds fIntervaloNomes{360000}, fTempoConexao{15000};
  uint32_t fTamanhoMaximoResposta = remoto::kTamanhoMaximoPadrao;
  // [ServidorDB] and [ServidorNomes] CertificadoServidor (an authority's PEM file, a relative
  // path the settings folder's, or the server certificate's SHA-256 fingerprint; empty: the
  // system's authorities) and SemTLS (plain TCP, only against a server set the same way).
  std::string fCertificadoServidor, fCertificadoNomes;
  bool fSemTLS = false, fSemTLSNomes = false;
  std::optional<remoto::TlsCliente> TlsDoCanal(const std::string& confiado, bool semTls, const char* secao);
  std::vector<std::pair<std::string, std::string>> fPaginas;
  std::string fPastaPaginas = "html";
  std::unique_ptr<ServidorNomes_Intf::ArrayServidor> fServidoresDisponiveis;

  std::atomic<bool> fReconexaoPendente{false}, fVerificacaoTimeOutPendente{false}, fReconexaoHabilitada{false},
      fEncerrando{false}, fReconectando{false}, fEncerrar{false}, fConexaoEncerrada{false};
  bool fEventosSetores = false, fEventosChat = false, fEventosVeiculos = false;
  std::string fPaisEmpresa;
  std::string fSensores[3][3];

  mutable std::mutex fMutexBomba;
  std::shared_ptr<IBombaEventosVeiculos> fBomba;
  std::mutex fMutexEditorVeiculo;
  const void* fEditorVeiculo = nullptr;
  std::function<void(int64_t, int)> fReceptorEditorVeiculo;
  std::vector<std::string> fVeiculosEmRastreamento;

  // Sector statuses (nullptr until the first request) and the customer and reference caches.
  enum class TPedidoCliRef { Operacao, Empresa };
  sdb::TCliRefLista& CliRefCache(TPedidoCliRef tipo, int32_t codigo);
  void PedirCliRef(TPedidoCliRef tipo, int32_t codigo);
  std::unique_ptr<sdb::TCliRefLista> ReceberCliRef(TPedidoCliRef tipo, int32_t codigo);
  std::unique_ptr<TListaSetorStatus> fListaSetorStatus;
  std::unique_ptr<sdb::BufferCidades> fCidades;
  std::unique_ptr<sdb::BufferEstados> fEstados;
  std::map<int32_t, std::unique_ptr<sdb::TCliRefLista>> fCliRefOperacoes, fCliRefEmpresas;
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> fProxyCliRef;
  // The request the shared proxy carries now (a read takes an answer only for its own code).
  std::optional<std::pair<TPedidoCliRef, int32_t>> fPedidoCliRef;
};

}  // namespace cliente
