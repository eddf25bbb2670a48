#pragma once
// The base of every window the client defines: the common look (a style sheet stands for the
// skin), the message boxes every screen uses, the reaction to a lost server, digit-only edits,
// the file-size check of the pickers, the refresh event, and a close that takes the screen out
// of the main window's registry of open screens (unFormSkinMDI.h).
//
// A screen is a QDialog: shown modally by its caller (exec) or as a tab of the main window's
// MDI area. Its object name is its class name without the leading "T" (TfrmEmpresaBrowse ->
// frmEmpresaBrowse), which is the registry's key.
#include <QDialog>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QMdiSubWindow;

namespace cliente {

// Events a screen posts to itself: the editor's data loading and the screen's refresh.
inline const QEvent::Type kEventoCarregarDados = static_cast<QEvent::Type>(QEvent::User + 1);
inline const QEvent::Type kEventoAtualizarTela = static_cast<QEvent::Type>(QEvent::User + 2);

// What the forms ask of the session (the main data module fills these at start; unset hooks do
// nothing): the client's log of critical errors, and the reconnection.
struct TGanchosSessao {
  std::function<void(const std::string&)> LogCritico;
  std::function<bool()> ReconexaoEmAndamento;
  std::function<void()> IniciarReconexao;
};
TGanchosSessao& GanchosSessao();
void RegistrarErroCritico(const std::string& texto);

// The look every window shares; "" is the toolkit's own.
const QString& FolhaEstilo();
void DefinirFolhaEstilo(const QString& folha);
void AplicarSkin(QWidget* formulario);

// The message boxes (titles "Informação", "Confirmar", "Alerta"; buttons "OK", "Cancelar",
// "&Sim", "&Não"). The object name of each box is "bsMessage", for the screens' tests.
void Mensagem(const QString& texto, QWidget* pai = nullptr);
// Each %s, %d or %6.2f of the format takes the next argument, already as text.
void MensagemFmt(const QString& formato, const QStringList& argumentos, QWidget* pai = nullptr);
// 1 for OK, 2 for Cancel or a box closed by its frame.
int Confirmar(const QString& texto, QWidget* pai = nullptr);
void Alerta(const QString& texto, QWidget* pai = nullptr);
// The editor's question: true for "&Sim".
bool PerguntarSimNao(const QString& texto, QWidget* pai = nullptr);
// The formatting of MensagemFmt.
QString Formatar(const QString& formato, const QStringList& argumentos);

// What a screen of an outside application says when this installation does not have it: the
// user's words first (which application the screen shows and that it is not here, then the
// detail), the setting that would name it second, e.g. "[Webservice] DashBoard".
QString TextoAplicacaoExterna(const QString& aplicacao, const QString& ajuste, const QString& detalhe = {});

// The size message of VerificarTamanhoArquivo, for a check of its own (to the byte, say).
void MensagemTamanhoArquivo(int64_t tamanho, int64_t limiteBytes, QWidget* pai = nullptr);
// A file the user chose may be used when its whole kilobytes do not exceed the limit's; a
// warning otherwise; false without a message when the file does not exist.
bool VerificarTamanhoArquivo(const std::filesystem::path& caminho, int64_t limiteBytes, QWidget* pai = nullptr);

// The edit takes only the digits 0-9 (and backspace, and the editing keys).
void edtKeyPressValoresInteiros(QLineEdit* edit);

// Runs a dialog's own loop (a report's preview, say). While it runs, the screen that owns it
// refuses to close: closing would free the dialog under its loop, and the screen's code that
// waits on it would go on in a freed screen.
int ExecutarDialogo(QDialog& dialogo);

class TfrmFormSkin : public QDialog {
  Q_OBJECT

public:
  // nomeClasse: the screen's class name ("TfrmEmpresaBrowse").
  TfrmFormSkin(QWidget* dono, const QString& nomeClasse);

  const QString& NomeClasse() const { return nomeClasse_; }

  // Refresh of the screen's data; empty here.
  virtual void AtualizarTela() {}

  // A screen's caught exception: a lost server shows "Não foi possível estabelecer uma conexão
  // com o servidor! Tente novamente!", starts the reconnection unless it runs already and
  // closes the screen. Any other error is left alone.
  void TratarErroConexao(const std::exception& e);

  // The window that holds the screen inside the main window, when it is a tab there.
  QMdiSubWindow* SubJanela() const;
  // True once the screen has agreed to close (it may still exist until its window goes).
  bool Encerrado() const { return encerrado_; }

  void done(int resultado) override;

protected:
  // Whether the screen may close now (the editors' question); true here.
  virtual bool PodeFechar() { return true; }
  // The screen's own end, once it may close; the base takes it out of the registry.
  virtual void AoFechar();

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  bool Encerrar();

  QString nomeClasse_;
  bool encerrado_ = false;
};

// The wait dialog: a message, a gauge and an optional button; its Mostrar/Esconder calls nest.
class TfrmAguarde : public TfrmFormSkin {
  Q_OBJECT

public:
  // depuracao: an ordinary window instead of one kept on top ([Config] Debug).
  explicit TfrmAguarde(QWidget* dono, bool depuracao = false);

  void Mostrar(int maximo);
  void Esconder();
  void Fechar();
  void Incrementar();
  void SetMensagem(const QString& texto);
  void MostrarBotaoCancelar(const QString& legenda);
  void SetPermitirFechar(bool valor) { permitirFechar_ = valor; }

  int Contador() const { return contador_; }
  bool PermitirFechar() const { return permitirFechar_; }
  QLabel* lblMensagem;
  QProgressBar* Progresso;
  QPushButton* btnCancelar;

protected:
  bool PodeFechar() override { return permitirFechar_; }

private:
  int contador_ = 0;
  bool permitirFechar_ = true;
};

}  // namespace cliente
