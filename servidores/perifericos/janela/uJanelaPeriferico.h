#pragma once
// The peripheral servers' window (PortaTeclado, PortaCAN, PortaRFID, PortaMifare): the main log,
// the settings page over the main data module's apply and show, and the developer test page
// ("Comandos", Ctrl+A) whose commands go to the store as pending commands.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbdispositivos/janela/comum_janela.h"

namespace janela_servidores {

// What the settings page shows and gives back (time-outs in minutes).
struct TConfigPeriferico {
  std::string Host, Identificador;
  int Porta = 61613;
  int NivelLogMQ = 0;  // 0 stError, 1 stWarning, 2 stDebug
  TLogLevel NivelLog = stError;
  double TimeOutTunelMinutos = 5, TimeOutDBMinutos = 1;
  bool Replicado = false;
  int TempoConsulta = 1;  // hours
};

// One program's differences.
struct TPerfilPeriferico {
  QString Legenda;               // caption set at start
  QString TextoStatus;           // the start time as the program shows it
  QString Topico;                // "Tópico de Leitura:"
  std::string Dispositivo;       // device identifier of the test page
  int MaximoTunel = 5;           // tunnel time-out spin, minutes
  bool Sincronizacao = true;     // "Usar Sincronização de Histórico" enabled (not in PortaCAN)
  bool TempoComPrefixo = false;  // PortaCAN reads the time-outs as "00:" + minutes
  QString ErroTunel = "Tempo de TimeOut Tunel é inválido";
  QString BotaoComando = "Comando sem P";
  QString ComandoInicial;
};

// What the window calls on the program's data module (main thread).
struct TOperacoesPeriferico {
  std::filesystem::path ArquivoDat;
  TNorvaleLogger* Log = nullptr;
  std::function<TConfigPeriferico()> Mostrar;
  std::function<bool(const TConfigPeriferico&, const std::function<void(const std::string&)>& aviso)> Aplicar;
  std::function<void()> ForcarPedidoHorarioGMT;
  // "InserirPendencia" to the store: serial, device, technology, command, parameters.
  std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&)>
      InserirPendencia;
  // PortaTeclado's extra buttons (empty elsewhere).
  std::function<void(const std::string&serial, const std::string&mensagem)> EnviarMensagem, EnviarAviso;
  // False when the file does not exist.
  std::function<bool(const std::string& serial, const std::filesystem::path& arquivo, int regiao,
                     const std::string& offset)>
      EnviarRegiao;
  std::function<void()> EnviarListaCG;
  std::function<void(const std::string& serial)> EnviarCGDispositivo;
  // PortaMifare's "Lista Motoristas" (empty elsewhere).
  std::function<void(const std::string& serial)> EnviarListaMotoristas;
  // PortaTeclado asks before closing; closing stops the program (window mode).
  bool ConfirmarFechamento = false;
  std::function<void()> AoFechar;
};

// "Enviar região" reads only a file named "regiao<N>.bin" (N a number) in the program's folder:
// the file field names it, never a path. Empty when the name is not of that form.
std::filesystem::path ArquivoRegiao(const std::filesystem::path& pastaPrograma, const std::string& nome);

class TfrmPeriferico : public QWidget {
public:
  TfrmPeriferico(TPerfilPeriferico perfil, TOperacoesPeriferico operacoes, QWidget* pai = nullptr);
  ~TfrmPeriferico() override;

  void btnAplicarClick();
  void btnRestaurarClick();
  void btnAtualizarListaHorarioVeraoClick();
  void btnEnviarSemKClick();
  void AlternarComandos();
  void btnEnviarMensagemClick();
  void btnAvisoClick();
  void btnEnviarClick();
  void btnEnviarListaCGClick();
  void btnEnviarCGClick();
  void btnListaMotoristasClick();
  // The last message the window showed (errors of the settings page and of the test page).
  const QString& UltimaMensagem() const { return ultimaMensagem_; }
  QTabWidget* Abas() const { return abas_; }
  void DefinirAoFechar(std::function<void()> f) { op_.AoFechar = std::move(f); }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Montar();
  void MontarExtras(QGridLayout* lt);
  void Preencher(const TConfigPeriferico& c);
  void Marcar();
  void Mostrar(const QString& texto, QWidget* foco = nullptr);

  TPerfilPeriferico perfil_;
  TOperacoesPeriferico op_;
  QTabWidget* abas_ = nullptr;
  TPaginaLog* memo_ = nullptr;
  QWidget* abaComandos_ = nullptr;
  QLineEdit *edtHost_ = nullptr, *edtPorta_ = nullptr, *edtIdentificador_ = nullptr, *edtTimeOutTunel_ = nullptr,
            *edtTimeOutDB_ = nullptr, *edtNumeroSerie_ = nullptr, *edtDispositivo_ = nullptr, *edtComando_ = nullptr;
  QComboBox* cbxLogMQ_ = nullptr;
  std::array<QRadioButton*, 3> rgLog_{};  // "  Warning", "  Error", "  Debug"
  QCheckBox *cbReplicado_ = nullptr, *cbDesconectarZoro_ = nullptr;
  QSpinBox* edtTempoConsulta_ = nullptr;
  QRadioButton *rbSincSim_ = nullptr, *rbSincNao_ = nullptr;
  QPushButton *btnAplicar_ = nullptr, *btnRestaurar_ = nullptr, *btnAtualizar_ = nullptr, *btnEnviarSemK_ = nullptr;
  QLineEdit *edtMensagem_ = nullptr, *edtArquivo_ = nullptr, *edtRegiao_ = nullptr, *edtOffset_ = nullptr;
  bool preenchendo_ = false;
  bool fechar_ = false;
  QString ultimaMensagem_;
};

}  // namespace janela_servidores

namespace perifericos {
class TDMPrincipalLeitor;
}
namespace teclado {
class TDMPrincipal;
}

namespace janela_servidores {

enum class TProgramaPeriferico;
TPerfilPeriferico PerfilPeriferico(TProgramaPeriferico programa);
// The window over a reader server's data module (PortaCAN, PortaRFID, PortaMifare).
std::unique_ptr<TfrmPeriferico> NovaJanelaLeitor(perifericos::TDMPrincipalLeitor& dm, TProgramaPeriferico programa,
                                                 const std::filesystem::path& arquivoDat);
// The window over the keypad server's data module.
std::unique_ptr<TfrmPeriferico> NovaJanelaTeclado(teclado::TDMPrincipal& dm, const std::filesystem::path& arquivoDat);

}  // namespace janela_servidores
