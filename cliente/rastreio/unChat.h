#pragma once
// The driver chat ("Chat"): one window for the whole session, kept on top of the others and out
// of the main window's tabs, holding one conversation per vehicle whose keypad takes the text
// command ("EMM"). Driver messages and the server's record of the operator's reach it through the
// event pump; the operator's texts leave as device commands.
//
// The entries of the vehicles that can chat are built from the operations the tracking screens
// load, and are the chat's own copies: a screen reloading its operations frees its list, and a
// later call replaces the entries of the vehicles it names instead of stacking a second one.
#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uTelasRastreamento.h"
#include "contrato/ServidorDataBase_Intf.h"

class QAction;
class QProgressBar;
class QPushButton;
class QTextDocument;
class QTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace cliente {

class TdmPrincipal;

// A vehicle that can chat: its device of the keypad type, the vehicle, that device type and the
// type's text command (copies, shared with the conversation opened from it).
class TListaComandosChat {
public:
  int32_t CodigoDispositivo = 0;
  std::shared_ptr<sdb::TVeiculosOperacao> Veiculo;
  std::shared_ptr<sdb::TTiposDispositivosOperacao> TipoDispositivo;
  std::shared_ptr<sdb::TComandosOperacao> Comando;

  bool Conectado() const { return Veiculo && Veiculo->StatusAVL == "T"; }
  void SetConectado(bool valor) {
    if (Veiculo) Veiculo->StatusAVL = valor ? "T" : "F";
  }
};

// One conversation: its button's place, its history (the stored one shown grey) and the text
// typed and not sent yet, each in a rich-text store of its own.
class TChat {
public:
  explicit TChat(const TListaComandosChat& entrada);
  ~TChat();
  TChat(const TChat&) = delete;
  TChat& operator=(const TChat&) = delete;

  // Reads the vehicle's stored messages into the history, only while it is empty.
  void CarregarHistorico(TdmPrincipal& dm);

  int32_t CodigoDispositivo = 0;
  std::shared_ptr<sdb::TVeiculosOperacao> Veiculo;
  std::shared_ptr<sdb::TComandosOperacao> Comando;
  int IndiceBotao = 0;
  int TamanhoCinza = 0;
  std::string IdentificadorTecnologia;
  std::string IdentificadorDispositivo;
  std::unique_ptr<sdb::TNovaPendencia> UltimoComando;
  std::unique_ptr<QTextDocument> HistoricoChat;  // the history store
  std::unique_ptr<QTextDocument> MensagemChat;   // the unsent-text store
};

class TfrmChat : public TfrmFormSkin, public IRecebedorChat {
  Q_OBJECT

public:
  explicit TfrmChat(TdmPrincipal& dm, QWidget* dono = nullptr);
  ~TfrmChat() override;

  // ---- what the other screens call
  void AdicionarVeiculosOperacoes(const sdb::ListaOperacoesCliente& Operacoes);
  // The vehicle's entry, or nullptr (callers then show "Veículo não possui um teclado associado!").
  const TListaComandosChat* LocalizarChat(int32_t CodigoVeiculo) const;
  // Opens (and selects) the vehicle's conversation when it has none; callers show the window.
  void AdicionarVeiculo(const TListaComandosChat& Entrada);
  void MostrarChatVeiculo(int32_t CodigoVeiculo);
  void ReceberMensagem(const sdb::ListaMensagens& Mensagens) override;
  void AtualizarStatusMensagem(const sdb::ListaNovasPendencias& Pendencias) override;
  void AtualizarStatusVeiculo(const sdb::TStatusVeiculo& StatusVeiculo);

  // ---- the window's own handlers
  void SelecionarChat(int indice);
  void btnEnviarClick();
  // Closes the current conversation (the window itself only hides with the last one).
  void FormClose();
  void tmAlterarIconeTimer();

  // ---- state, for the screens and the tests
  const std::vector<TListaComandosChat>& ListaComandosChat() const { return fListaComandosChat; }
  const std::vector<std::unique_ptr<TChat>>& ListaChat() const { return fListaChat; }
  TChat* ChatAtual() const { return fChatAtual; }
  int CodigoVeiculoAtual() const { return fCodigoVeiculoAtual; }
  bool ConectadoAtual() const { return fConectado; }
  // The button's mark: 2 unread lines, -1 none.
  static int ImagemBotao(const QToolButton* botao);
  static QColor CorCinza();
  // The bar rolled up (its buttons hidden); unread lines then keep the mark timer going.
  bool BotoesEnrolados() const { return fBotoesEnrolados; }
  void SetBotoesEnrolados(bool valor);

  QWidget* pnlBotoes;
  QTextEdit* Historico;
  QTextEdit* Mensagem;
  QPushButton* btnEnviar;
  QProgressBar* Progresso;
  QTimer* tmAlterarIcone;
  std::vector<QToolButton*> Botoes;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override {}  // Escape closes nothing: the window lives for the session
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void FormCreate();
  TChat* LocalizaChatVeiculo(int32_t CodigoVeiculo);
  void DeleteChat(int32_t CodigoVeiculo);
  void AtualizarConectados();
  void MostrarStatusComando(sdb::StatusPendencia Status);
  void EscreverMensagens(const sdb::ListaMensagens& Mensagens);
  // The pending-command record of the send, or nullopt when it was refused or failed (the user
  // was told; nothing is to be written).
  std::optional<std::unique_ptr<sdb::TNovaPendencia>> EnviarComandoServidor(const QString& Texto,
                                                                            const QString& Parametros);
  void SetImagemBotao(int indice, int imagem);

  TdmPrincipal& dm_;
  std::vector<TListaComandosChat> fListaComandosChat;
  std::vector<std::unique_ptr<TChat>> fListaChat;
  TChat* fChatAtual = nullptr;
  int fCodigoVeiculoAtual = 0;
  bool fConectado = false;
  bool fBotoesEnrolados = false;
  QVBoxLayout* fLayoutBotoes;
  QIcon fIconeNaoLido;
};

// Appends a line (a paragraph) in that colour at the end of a rich-text document, and with
// `comVazia` an empty line after it; the document's first line goes into its empty first paragraph.
void AcrescentarLinha(QTextDocument* documento, const QString& linha, const QColor& cor = Qt::black,
                      bool comVazia = false);

// Binds a screen's chat action to the session's chat window, on the conversations of the vehicle
// the function names when it fires; false (the action stays off) without a chat window.
bool LigarAcaoChat(QAction* acao, TdmPrincipal& dm, std::function<int32_t()> codigoVeiculo);

// The module's factory of the session's chat window (TdmPrincipal::CriarChat): the window with the
// main window's look, registered as the pump's chat receiver.
std::function<std::unique_ptr<QObject>(TdmPrincipal&)> FabricaChat();

}  // namespace cliente
