/*
 * Runs the chat window between the operator and the vehicles. AdicionarVeiculosOperacoes lists the
 * vehicles that can take text messages, and MostrarChatVeiculo and ReceberMensagem open
 * conversations from that list. Each open conversation has a TChat in fListaChat and a button at
 * the same index in Botoes, and both must grow and shrink together. SelecionarChat copies the
 * conversation's stored text into the one visible pane and makes it fChatAtual, which sending
 * works on. A sent command is kept as UltimoComando, and AtualizarStatusMensagem moves the
 * progress bar by it.
 */
#include "cliente/rastreio/unChat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace {

constexpr const char* kFormatoDataHora = "dd/mm/yyyy hh:nn:ss";
// Set on a document once it holds a line. An empty document already has one block, so the first
// line must not insert another.
constexpr const char* kPropriedadeLinhas = "norvaleTemLinhas";
// The button property that holds the image index: 2 is the unread mark, -1 none.
constexpr const char* kPropriedadeImagem = "ImageIndex";

QString Qs(const std::string& s) { return QString::fromStdString(s); }

QString DataHoraTexto(TDateTime dt) { return Qs(plataforma::FormatarDataHora(kFormatoDataHora, dt)); }

// The suffix of a stored result ("S" none, the others a line of their own).
QString SufixoResultado(const std::string& r) {
  if (r == "F") return QStringLiteral("\n Falha");
  if (r == "C") return QStringLiteral("\n Cancelada");
  if (r == "D") return QStringLiteral("\n Desconectado");
  if (r == "Q") return QStringLiteral("\n Queda da Conexão");
  if (r == "E") return QStringLiteral("\n Erro");
  return {};
}

// The live form of the suffix: results without a case, success included, add nothing.
QString SufixoResultado(sdb::ResultadoPendencia r) {
  switch (r) {
    case sdb::ResultadoPendencia_rpFalha: return QStringLiteral("\n Falha");
    case sdb::ResultadoPendencia_rpCancelada: return QStringLiteral("\n Cancelada");
    case sdb::ResultadoPendencia_rpDesconectado: return QStringLiteral("\n Desconectado");
    default: return {};
  }
}

// The flag has to go with the text, or the next line would start below an empty block.
void Limpar(QTextEdit* editor) {
  editor->clear();
  editor->document()->setProperty(kPropriedadeLinhas, false);
}

void Pintar(QTextDocument* documento, int de, int ate, const QColor& cor) {
  if (ate <= de) return;
  QTextCursor c(documento);
  c.setPosition(de);
  // characterCount counts the closing paragraph mark, so the last position a cursor can take is
  // one less; a longer range is cut to it. An empty or reversed range has already returned.
  c.setPosition(std::min(ate, documento->characterCount() - 1), QTextCursor::KeepAnchor);
  QTextCharFormat f;
  f.setForeground(cor);
  c.mergeCharFormat(f);
}

// An empty document counts one character, which gives 0 here.
int TamanhoTexto(const QTextDocument* documento) { return documento->characterCount() - 1; }

void CaretNoFim(QTextEdit* editor) {
  QTextCursor c = editor->textCursor();
  c.movePosition(QTextCursor::End);
  editor->setTextCursor(c);
}

// A store holds text and colours only: a bare document, never laid out, so that writing to the
// conversations in the background costs no text layout.
std::unique_ptr<QTextDocument> Armazem() {
  auto d = std::make_unique<QTextDocument>();
  d->setUndoRedoEnabled(false);
  d->setProperty(kPropriedadeLinhas, false);
  return d;
}

}  // namespace

void AcrescentarLinha(QTextDocument* documento, const QString& linha, const QColor& cor, bool comVazia) {
  QTextCursor c(documento);
  c.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setForeground(cor);
  if (documento->property(kPropriedadeLinhas).toBool())
    c.insertBlock(QTextBlockFormat(), f);
  else
    documento->setProperty(kPropriedadeLinhas, true);
  c.setCharFormat(f);
  if (!linha.isEmpty()) c.insertText(linha, f);
  // The empty block leaves a blank line between messages: "a" then "b", both with comVazia, give
  // the blocks "a", "", "b", "".
  if (comVazia) c.insertBlock(QTextBlockFormat(), f);
}

// ------------------------------------------------------------------ TChat

TChat::TChat(const TListaComandosChat& entrada)
    : CodigoDispositivo(entrada.CodigoDispositivo),
      Veiculo(entrada.Veiculo),
      Comando(entrada.Comando),
      IdentificadorTecnologia(entrada.TipoDispositivo ? entrada.TipoDispositivo->IdentificadorTecnologia : ""),
      IdentificadorDispositivo(entrada.TipoDispositivo ? entrada.TipoDispositivo->Identificador : ""),
      HistoricoChat(Armazem()),
      MensagemChat(Armazem()) {}

TChat::~TChat() = default;

void TChat::CarregarHistorico(TdmPrincipal& dm) {
  // The text is read once; a conversation that already holds lines is left as it is, so history is
  // not doubled.
  if (TamanhoTexto(HistoricoChat.get()) > 0 || HistoricoChat->property(kPropriedadeLinhas).toBool()) return;
  try {
    tabelas::Tabela qry("Chat.MensagemMotorista", dm.RemoteAdapterDB());
    qry.DefinirParametro("CODIGOVEICULO", tabelas::Valor(Veiculo ? Veiculo->Codigo : 0));
    qry.Abrir();
    const bool temLinhas = !qry.Vazia();
    for (qry.Primeiro(); !qry.Eof(); qry.Proximo()) {
      const auto& dh = qry.ValorCampo("DATAHORA");
      const QString quando = dh.Nulo() ? QString() : DataHoraTexto(dh.ComoDecimal());
      AcrescentarLinha(HistoricoChat.get(),
                       quando + " - " + Qs(qry.ValorCampo("MENSAGEM").ComoTexto()) +
                           SufixoResultado(qry.ValorCampo("RESULTADO").ComoTexto()),
                       Qt::black, true);
    }
    // The dashes close the old messages and are written even when there are none, which also marks
    // the history as loaded for the test above.
    AcrescentarLinha(HistoricoChat.get(), QStringLiteral(" - ").repeated(41), Qt::black, true);
    Pintar(HistoricoChat.get(), 0, TamanhoTexto(HistoricoChat.get()), TfrmChat::CorCinza());
    // Keeps how far the grey reaches, for SelecionarChat to paint the same stretch in the visible
    // pane.
    if (temLinhas) TamanhoCinza = TamanhoTexto(HistoricoChat.get());
    qry.Fechar();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "TChat.CarregarHistorico", false);
  }
}

// ------------------------------------------------------------------ TfrmChat

TfrmChat::TfrmChat(TdmPrincipal& dm, QWidget* dono) : TfrmFormSkin(dono, "TfrmChat"), dm_(dm) {
  FormCreate();
  // Registered only once FormCreate has made the widgets, so whoever finds the screen there finds
  // it complete.
  dm_.TelasRastreamento.Chat = this;
}

TfrmChat::~TfrmChat() {
  // Another chat may have taken the place since; its registration must not be cleared.
  if (dm_.TelasRastreamento.Chat == this) dm_.TelasRastreamento.Chat = nullptr;
  // fChatAtual points into fListaChat, so it goes first.
  fChatAtual = nullptr;
  fListaChat.clear();
}

QColor TfrmChat::CorCinza() { return QApplication::palette().color(QPalette::Disabled, QPalette::Text); }

void TfrmChat::FormCreate() {
  setObjectName("frmChat");
  setWindowTitle(QStringLiteral("Chat"));
  // A window of its own, over the others, never a tab of the main window.
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  resize(560, 420);

  auto* principal = new QVBoxLayout(this);
  auto* corpo = new QHBoxLayout();
  principal->addLayout(corpo, 1);

  pnlBotoes = new QWidget(this);
  pnlBotoes->setObjectName("pnlBotoes");
  pnlBotoes->setWindowTitle(QStringLiteral("Veículos"));
  pnlBotoes->setFixedWidth(115);
  fLayoutBotoes = new QVBoxLayout(pnlBotoes);
  fLayoutBotoes->setContentsMargins(0, 0, 0, 0);
  fLayoutBotoes->setSpacing(1);
  // The stretch stays last and pushes the buttons to the top; AdicionarVeiculo inserts each button
  // before it.
  fLayoutBotoes->addStretch(1);
  corpo->addWidget(pnlBotoes);

  auto* direita = new QVBoxLayout();
  corpo->addLayout(direita, 1);
  Historico = new QTextEdit(this);
  Historico->setObjectName("Historico");
  Historico->setReadOnly(true);
  Historico->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Historico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Historico->document()->setProperty(kPropriedadeLinhas, false);
  direita->addWidget(Historico, 3);
  auto* linhaEnvio = new QHBoxLayout();
  Mensagem = new QTextEdit(this);
  Mensagem->setObjectName("Mensagem");
  Mensagem->setAcceptRichText(false);
  Mensagem->setFixedHeight(60);
  linhaEnvio->addWidget(Mensagem, 1);
  btnEnviar = new QPushButton(QStringLiteral("Enviar"), this);
  btnEnviar->setObjectName("btnEnviar");
  btnEnviar->setAutoDefault(false);
  linhaEnvio->addWidget(btnEnviar);
  direita->addLayout(linhaEnvio);

  Progresso = new QProgressBar(this);
  Progresso->setObjectName("Progresso");
  Progresso->setRange(0, 4);
  Progresso->setValue(0);
  Progresso->setTextVisible(true);
  // An empty format hides the percentage until a status gives its own text.
  Progresso->setFormat(QString());
  principal->addWidget(Progresso);

  tmAlterarIcone = new QTimer(this);
  tmAlterarIcone->setObjectName("tmAlterarIcone");
  // Five seconds, after which the unread mark of the conversation in view is cleared.
  tmAlterarIcone->setInterval(5000);

  connect(btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
  connect(tmAlterarIcone, &QTimer::timeout, this, [this] { tmAlterarIconeTimer(); });
  // Needed for eventFilter to see the keys before the editors do.
  Mensagem->installEventFilter(this);
  Historico->installEventFilter(this);
}

bool TfrmChat::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (alvo == Mensagem || alvo == Historico)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
      static_cast<QTextEdit*>(alvo)->selectAll();
      return true;
    }
    // Enter sends and is consumed; Shift+Enter goes on to the editor, where it breaks the line.
    if (alvo == Mensagem && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        !(k->modifiers() & Qt::ShiftModifier)) {
      btnEnviarClick();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmChat::closeEvent(QCloseEvent* e) {
  // The window stays for the session: its close ends the current conversation.
  e->ignore();
  FormClose();
}

int TfrmChat::ImagemBotao(const QToolButton* botao) {
  const QVariant v = botao ? botao->property(kPropriedadeImagem) : QVariant();
  return v.isValid() ? v.toInt() : -1;
}

void TfrmChat::SetImagemBotao(int indice, int imagem) {
  if (indice < 0 || indice >= static_cast<int>(Botoes.size())) return;
  QToolButton* b = Botoes[static_cast<size_t>(indice)];
  // ImagemBotao gives -1 also for a button that never had an image set, so the property is tested
  // too: the first -1 must be stored.
  if (ImagemBotao(b) == imagem && b->property(kPropriedadeImagem).isValid()) return;
  b->setProperty(kPropriedadeImagem, imagem);
  if (imagem == 2 && fIconeNaoLido.isNull()) fIconeNaoLido = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  b->setIcon(imagem == 2 ? fIconeNaoLido : QIcon());
}

void TfrmChat::SetBotoesEnrolados(bool valor) {
  // Buttons made later read the flag in AdicionarVeiculo, so they follow the rolled state.
  fBotoesEnrolados = valor;
  for (QToolButton* b : Botoes) b->setVisible(!valor);
}

void TfrmChat::AdicionarVeiculosOperacoes(const sdb::ListaOperacoesCliente& Operacoes) {
  for (int32_t o = 0; o < Operacoes.GetCount(); ++o) {
    const sdb::TOperacoesClientes* operacao = Operacoes.GetItems(o);
    // An operation without a technology, device types or vehicles has nothing to list and is
    // passed over, the rest still being read.
    if (!operacao || !operacao->Tecnologia || !operacao->Tecnologia->ListaDispositivos || !operacao->ListaVeiculos)
      continue;
    // The first device type with a text command, and that command, serve the whole operation.
    const sdb::TTiposDispositivosOperacao* tipo = nullptr;
    const sdb::TComandosOperacao* comando = nullptr;
    const auto& tipos = *operacao->Tecnologia->ListaDispositivos;
    for (int32_t t = 0; t < tipos.GetCount() && !comando; ++t) {
      const auto* td = tipos.GetItems(t);
      if (!td || !td->ListaComandos) continue;
      for (int32_t c = 0; c < td->ListaComandos->GetCount(); ++c)
        if (const auto* k = td->ListaComandos->GetItems(c); k && k->RespostaComando == "EMM") {
          tipo = td;
          comando = k;
          break;
        }
    }
    if (!comando) continue;
    // The entries outlive this walk over the caller's list, so they hold copies. One copy of the
    // type and command serves all listed vehicles of the operation.
    auto copiaTipo = std::make_shared<sdb::TTiposDispositivosOperacao>();
    copiaTipo->Assign(*tipo);
    auto copiaComando = std::make_shared<sdb::TComandosOperacao>();
    copiaComando->Assign(*comando);
    for (int32_t v = 0; v < operacao->ListaVeiculos->GetCount(); ++v) {
      const sdb::TVeiculosOperacao* veiculo = operacao->ListaVeiculos->GetItems(v);
      if (!veiculo || !veiculo->ListaDispositivos) continue;
      const sdb::TVeiculoDispositivosOperacao* dispositivo = nullptr;
      // The vehicle's first device of the chosen type becomes the conversation's address; a
      // vehicle without one, or with a code of 0 or less, is not listed.
      for (int32_t d = 0; d < veiculo->ListaDispositivos->GetCount() && !dispositivo; ++d)
        if (const auto* x = veiculo->ListaDispositivos->GetItems(d); x && x->CodigoTipoDispositivo == tipo->Codigo)
          dispositivo = x;
      if (!dispositivo || dispositivo->Codigo <= 0) continue;
      TListaComandosChat entrada;
      entrada.CodigoDispositivo = dispositivo->Codigo;
      entrada.Veiculo = std::make_shared<sdb::TVeiculosOperacao>();
      entrada.Veiculo->Assign(*veiculo);
      entrada.TipoDispositivo = copiaTipo;
      entrada.Comando = copiaComando;
      // A vehicle already listed gets the new entry in its place: one entry per vehicle.
      auto it = std::find_if(fListaComandosChat.begin(), fListaComandosChat.end(), [&](const TListaComandosChat& e) {
        return e.Veiculo && e.Veiculo->Codigo == veiculo->Codigo;
      });
      // Replacing the entry leaves an open conversation alone; AtualizarConectados later carries
      // the connection state over by vehicle code.
      if (it != fListaComandosChat.end())
        *it = std::move(entrada);
      else
        fListaComandosChat.push_back(std::move(entrada));
    }
  }
}

// The pointer goes into the vector, so it lasts only until the list changes; ReceberMensagem works
// on a copy of the entry.
const TListaComandosChat* TfrmChat::LocalizarChat(int32_t CodigoVeiculo) const {
  for (const auto& e : fListaComandosChat)
    if (e.Veiculo && e.Veiculo->Codigo == CodigoVeiculo) return &e;
  return nullptr;
}

TChat* TfrmChat::LocalizaChatVeiculo(int32_t CodigoVeiculo) {
  try {
    for (const auto& c : fListaChat)
      if (c->Veiculo && c->Veiculo->Codigo == CodigoVeiculo) return c.get();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.LocalizaChatVeiculo -> ") + e.what(), false, {}, stError);
  }
  return nullptr;
}

void TfrmChat::AdicionarVeiculo(const TListaComandosChat& Entrada) {
  try {
    // A vehicle already in conversation gets no second button, and the selection does not move.
    if (!Entrada.Veiculo || LocalizaChatVeiculo(Entrada.Veiculo->Codigo)) return;
    auto* botao = new QToolButton(pnlBotoes);
    botao->setText(Qs(Entrada.Veiculo->Identificador));
    botao->setFixedSize(113, 30);
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    botao->setCheckable(true);
    // Exclusive among the buttons of pnlBotoes, so one conversation at a time looks selected.
    botao->setAutoExclusive(true);
    botao->setVisible(!fBotoesEnrolados);
    // The button count before the push is the slot just before the stretch.
    fLayoutBotoes->insertWidget(static_cast<int>(Botoes.size()), botao);
    Botoes.push_back(botao);
    auto chat = std::make_unique<TChat>(Entrada);
    chat->CarregarHistorico(dm_);
    chat->IndiceBotao = static_cast<int>(Botoes.size()) - 1;
    const int indice = chat->IndiceBotao;
    // The position is looked up at the click, not captured, because closing a conversation shifts
    // the buttons after it.
    connect(botao, &QToolButton::clicked, this, [this, botao] {
      const auto it = std::find(Botoes.begin(), Botoes.end(), botao);
      if (it != Botoes.end()) SelecionarChat(static_cast<int>(it - Botoes.begin()));
    });
    fListaChat.push_back(std::move(chat));
    SetImagemBotao(indice, -1);
    // Clicking runs SelecionarChat through the handler above, so the conversation must already be
    // in fListaChat.
    botao->click();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.AdicionarVeiculo -> ") + e.what(), false, {}, stError);
  }
}

void TfrmChat::MostrarChatVeiculo(int32_t CodigoVeiculo) {
  // Copied first: opening a conversation may not touch the list, but the walk must not depend on it.
  std::vector<TListaComandosChat> entradas;
  for (const auto& e : fListaComandosChat)
    if (e.Veiculo && e.Veiculo->Codigo == CodigoVeiculo) entradas.push_back(e);
  // For a conversation already open this only shows the window and brings it to the front.
  for (const auto& e : entradas) {
    show();
    raise();
    AdicionarVeiculo(e);
  }
}

void TfrmChat::SelecionarChat(int indice) {
  if (indice < 0 || indice >= static_cast<int>(fListaChat.size())) return;
  // What was typed for the conversation left behind stays with it.
  if (fChatAtual && !Mensagem->toPlainText().isEmpty()) fChatAtual->MensagemChat->setPlainText(Mensagem->toPlainText());
  TChat* chat = fListaChat[static_cast<size_t>(indice)].get();
  fChatAtual = chat;
  fCodigoVeiculoAtual = chat->Veiculo ? chat->Veiculo->Codigo : 0;
  fConectado = chat->Veiculo && chat->Veiculo->StatusAVL == "T";
  Historico->setHtml(chat->HistoricoChat->toHtml());
  // HTML carries the text and colours but not the property, which the next AcrescentarLinha needs.
  Historico->document()->setProperty(kPropriedadeLinhas, chat->HistoricoChat->property(kPropriedadeLinhas));
  const QString naoEnviado = chat->MensagemChat->toPlainText();
  // Cleared once taken. If the operator then empties the box, leaving the conversation stores
  // nothing, and an old draft would come back.
  chat->MensagemChat->clear();
  Mensagem->setPlainText(naoEnviado);
  setWindowTitle(QStringLiteral("Chat") +
                 (chat->Veiculo ? Qs(chat->Veiculo->Placa + " - " + chat->Veiculo->Descricao) : QString()));
  // A TamanhoCinza of 0 paints nothing, since Pintar returns on an empty range.
  Pintar(Historico->document(), 0, chat->TamanhoCinza, CorCinza());
  if (indice < static_cast<int>(Botoes.size())) {
    Botoes[static_cast<size_t>(indice)]->setChecked(true);
    // An unread mark stays until the timer clears it; otherwise the image is dropped at once.
    if (ImagemBotao(Botoes[static_cast<size_t>(indice)]) == 2)
      tmAlterarIcone->start();
    else
      SetImagemBotao(indice, -1);
  }
  CaretNoFim(Historico);
  Historico->ensureCursorVisible();
  if (isVisible() && Mensagem->isVisible()) Mensagem->setFocus();
  // The bar is shared by all conversations, so it is set again from this one's last command, or
  // emptied.
  if (chat->UltimoComando) {
    MostrarStatusComando(chat->UltimoComando->Status);
  } else {
    Progresso->setFormat(QString());
    Progresso->setValue(0);
  }
  CaretNoFim(Mensagem);
  Historico->verticalScrollBar()->setValue(Historico->verticalScrollBar()->maximum());
}

// Waiting and pending share step 1, loaded is 2 and running 3. Any other status falls to the
// default and empties the bar.
void TfrmChat::MostrarStatusComando(sdb::StatusPendencia Status) {
  switch (Status) {
    case sdb::StatusPendencia_spAguardando:
      Progresso->setValue(1);
      Progresso->setFormat(QStringLiteral("Aguardando Reconexão"));
      break;
    case sdb::StatusPendencia_spPendente:
      Progresso->setValue(1);
      Progresso->setFormat(QStringLiteral("Pendente"));
      break;
    case sdb::StatusPendencia_spCarregado:
      Progresso->setValue(2);
      Progresso->setFormat(QStringLiteral("Processando"));
      break;
    case sdb::StatusPendencia_spExecutando:
      Progresso->setValue(3);
      Progresso->setFormat(QStringLiteral("Executando"));
      break;
    default:
      Progresso->setValue(0);
      Progresso->setFormat(QString());
      break;
  }
}

void TfrmChat::btnEnviarClick() {
  if (Mensagem->toPlainText().isEmpty() || !fChatAtual) return;
  // Kept apart from fChatAtual, so the record stored and the draft cleared at the end belong to
  // the conversation the text was written for.
  TChat* chat = fChatAtual;
  try {
    const QString texto = Qs(dm_.NomeUsuario()) + ": " + Mensagem->toPlainText().trimmed();
    const sdb::TComandosOperacao& k = *chat->Comando;
    setores::TComandosDispositivos comando(chat->CodigoDispositivo, k.Codigo, Qs(k.Identificador),
                                           Qs(chat->IdentificadorDispositivo), Qs(chat->IdentificadorTecnologia),
                                           Qs(k.RespostaComando), Qs(k.AguardarReconexao), Qs(k.TimeOutReconexao));
    if (k.ListaDeParametros)
      for (int32_t p = 0; p < k.ListaDeParametros->GetCount(); ++p) {
        const sdb::TParametrosOperacao* x = k.ListaDeParametros->GetItems(p);
        if (!x) continue;
        setores::TParametrosComando pc;
        pc.Codigo = pc.Indice = x->Codigo;
        pc.Descricao = Qs(x->Descricao);
        pc.Valor = Qs(x->ValorFixo);
        pc.Mascara = Qs(x->Mascara);
        pc.InvisivelPV = x->InvisivelPlanoViagem == "T";
        // A scale of ":" alone becomes "01:01" and an empty rounding becomes "T"; other values
        // pass unchanged.
        pc.Escala = Qs(x->Escala).trimmed() == ":" ? QStringLiteral("01:01") : Qs(x->Escala);
        pc.Arredondamento = x->Arredondamento.empty() ? QStringLiteral("T") : Qs(x->Arredondamento);
        pc.TamanhoBytes = x->TamanhoBytes;
        pc.IntervaloMinimo = x->IntervaloMinimo;
        pc.IntervaloMaximo = x->IntervaloMaximo;
        pc.TipoCampo = Qs(x->TipoCampo);
        comando.AdicionarParametro(pc);
      }
    QString parametros;
    {
      // The dialog lives only in this scope: it is built, filled with the command and asked for
      // the parameter text.
      setores::TfrmParametrosRastreamento dlg(this);
      dlg.MontarParametros(comando);
      parametros = dlg.GerarParametros(comando);
    }
    auto pendencia = EnviarComandoServidor(texto, parametros);
    // Without a record the send failed: the text stays in the box for another try, and no line is
    // written.
    if (pendencia) {
      chat->UltimoComando = std::move(*pendencia);
      // Goes to the visible pane only. The conversation's store gets the operator's line in
      // EscreverMensagens, which does not repeat it in the pane when it succeeded.
      AcrescentarLinha(Historico->document(), DataHoraTexto(plataforma::Agora()) + " - (O) " + texto);
      CaretNoFim(Historico);
      Historico->ensureCursorVisible();
      Mensagem->clear();
      Mensagem->setFocus();
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(
        fmt::format("Erro ao enviar nova mensagem / chat  {} -> {}", pnlBotoes->windowTitle().toStdString(), e.what()),
        false, {}, stError);
  }
  // Clears the stored draft, not the box. Text left by a failed send is stored again when the
  // operator moves to another conversation.
  chat->MensagemChat->clear();
}

std::optional<std::unique_ptr<sdb::TNovaPendencia>> TfrmChat::EnviarComandoServidor(const QString& Texto,
                                                                                    const QString& Parametros) {
  AtualizarConectados();
  TChat* chat = fChatAtual;
  const sdb::TComandosOperacao& k = *chat->Comando;
  // A RespostaComando of "TTR" may go to a disconnected vehicle; the others stop here with a
  // message and a log entry, before the server is called.
  if (k.RespostaComando != "TTR" && !fConectado) {
    cliente::Mensagem(
        QStringLiteral("O comando não pode ser enviado para o dispositivo!\rO dispositivo está desconectado!"), this);
    dm_.Log().Adicionar(fmt::format("Erro ao enviar nova mensagem / chat  {} -> dispositivo desconectado",
                                    pnlBotoes->windowTitle().toStdString()),
                        false, {}, stError);
    return std::nullopt;
  }
  // Two records are filled: p stays with the window to follow the command, and c is what the
  // server receives.
  auto p = std::make_unique<sdb::TNovaPendencia>();
  p->CodigoDispositivo = chat->Veiculo->CodigoAVL;
  p->CodigoVeiculo = fCodigoVeiculoAtual;
  p->Parametros = Parametros.toStdString();
  p->Mensagem = "PENDENTE";
  p->RespostaComando = k.RespostaComando;
  p->Status = sdb::StatusPendencia_spPendente;
  TipoGeoReferenciamento_Intf::TComandoDispositivo c;
  c.CodigoAVL = chat->Veiculo->CodigoAVL;
  c.CodigoComando = k.Codigo;
  // The pending command is filed under the conversation's keypad, the unit the command goes to.
  c.CodigoDispositivo = chat->CodigoDispositivo;
  c.CodigoVeiculo = fCodigoVeiculoAtual;
  // The keypad server reaches the keypad through the tunnel link of the unit that carries its
  // frames: the command names the unit's serial, not the keypad's own.
  c.NumeroSerie = chat->Veiculo->NumeroSerie;
  c.Descricao = windowTitle().toStdString();
  c.IdentificadorComando = k.Identificador;
  c.IdentificadorDispositivo = chat->IdentificadorDispositivo;
  c.IdentificadorTecnologia = chat->IdentificadorTecnologia;
  c.InformacaoAdicional = Texto.toStdString();
  c.Parametros = Parametros.toStdString();
  c.RespostaComando = k.RespostaComando;
  c.Status = "P";
  try {
    // The code returned is what AtualizarStatusMensagem matches later. A refusal comes back as a
    // number, so it is thrown to share the log and message of a failed call.
    p->Codigo = dm_.ServidorDB().EnviarComandoDispositivo(&c);
    // -1: refused (a vehicle or command the session may not use); 0: the server's queue is full.
    if (p->Codigo <= 0) throw Exception(fmt::format("comando recusado pelo servidor ({})", p->Codigo));
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro ao inserir nova pendencia: " + c.Descricao, false, {}, stError);
    dm_.Log().AdicionarErroCritico(&e, "EnviarComandoServidor", false);
    cliente::Mensagem(QStringLiteral("O comando não pode ser enviado para o dispositivo!"), this);
    return std::nullopt;
  }
  Progresso->setValue(1);
  Progresso->setFormat(QStringLiteral("Pendente"));
  return p;
}

void TfrmChat::ReceberMensagem(const sdb::ListaMensagens& Mensagens) {
  try {
    // All conversations are opened first, because EscreverMensagens skips a vehicle that has none.
    // Vehicles not in fListaComandosChat get none here.
    for (int32_t i = 0; i < Mensagens.GetCount(); ++i) {
      const sdb::TMensagem* m = Mensagens.GetItems(i);
      if (!m) continue;
      if (const TListaComandosChat* e = LocalizarChat(m->CodigoVeiculo)) {
        const TListaComandosChat copia = *e;
        AdicionarVeiculo(copia);
      }
    }
    EscreverMensagens(Mensagens);
    // Brings back a window hidden by closing, unless no conversation is open.
    if (!Botoes.empty()) show();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.ReceberMensagem -> ") + e.what(), false, {}, stError);
  }
}

void TfrmChat::EscreverMensagens(const sdb::ListaMensagens& Mensagens) {
  bool escreveu = false;
  // The visible pane is laid out once for the whole list.
  QTextCursor bloco(Historico->document());
  // AcrescentarLinha writes with its own cursor, yet its edits join this block because the block
  // belongs to the document; it must be ended below.
  bloco.beginEditBlock();
  for (int32_t i = 0; i < Mensagens.GetCount(); ++i) {
    const sdb::TMensagem* m = Mensagens.GetItems(i);
    if (!m) continue;
    TChat* chat = LocalizaChatVeiculo(m->CodigoVeiculo);
    if (!chat) continue;
    QString origem;
    if (m->Origem == "O")
      origem = "(O)" + Qs(m->NomeOperador);
    else if (m->Origem == "M")
      origem = "(M)" + Qs(m->NomeMotorista);
    const QString linha =
        DataHoraTexto(m->DataHora) + " - " + origem + ": " + Qs(m->Mensagem) + SufixoResultado(m->Resultado);
    // The store gets the line whatever conversation is in view, so selecting this one later shows
    // it.
    AcrescentarLinha(chat->HistoricoChat.get(), linha, Qt::black, true);
    SetImagemBotao(chat->IndiceBotao, 2);
    escreveu = true;
    // The operator's own text was written when it was sent; only its failure shows again.
    if (m->Origem != "O" || m->Resultado != sdb::ResultadoPendencia_rpSucesso) {
      AcrescentarLinha(Historico->document(), linha, Qt::black, true);
    }
  }
  bloco.endEditBlock();
  if (fBotoesEnrolados && escreveu)
    tmAlterarIcone->start();
  else
    tmAlterarIcone->stop();
}

void TfrmChat::AtualizarStatusMensagem(const sdb::ListaNovasPendencias& Pendencias) {
  try {
    for (int32_t i = 0; i < Pendencias.GetCount(); ++i) {
      const sdb::TNovaPendencia* p = Pendencias.GetItems(i);
      if (!p) continue;
      TChat* chat = LocalizaChatVeiculo(p->CodigoVeiculo);
      // Only the conversation's own last command moves it, not another pendency of the vehicle.
      if (!chat || !chat->UltimoComando || chat->UltimoComando->Codigo != p->Codigo) continue;
      // Kept even when the conversation is not in view, so that SelecionarChat can show it later.
      chat->UltimoComando->Status = p->Status;
      if (p->CodigoVeiculo == fCodigoVeiculoAtual) MostrarStatusComando(p->Status);
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.AtualizarStatusMensagem -> ") + e.what(), false, {}, stError);
  }
}

void TfrmChat::AtualizarStatusVeiculo(const sdb::TStatusVeiculo& StatusVeiculo) {
  // Declared outside the try so that the handler can tell which step and entry failed.
  std::string passo = "inicio for";
  size_t j = 0;
  try {
    for (j = 0; j < fListaComandosChat.size(); ++j) {
      passo = "ListaComandosChat[j].Veiculo.CodigoAVL = StatusVeiculo.CodigoAVL";
      auto& e = fListaComandosChat[j];
      if (e.Veiculo && e.Veiculo->CodigoAVL == StatusVeiculo.CodigoAVL) {
        // Only the first entry with this CodigoAVL is changed. Open conversations get the state
        // from AtualizarConectados.
        e.SetConectado(StatusVeiculo.Conectado == "T");
        break;
      }
    }
  } catch (const std::exception& ex) {
    const bool semEntrada = j >= fListaComandosChat.size();
    std::string t = fmt::format("Erro em TfrmChat.AtualizarStatusVeiculo.{} ListaComandosChat[{}] is nil {}", passo, j,
                                semEntrada ? "true" : "false");
    if (!semEntrada)
      t += fmt::format(" ListaComandosChat[{}].Veiculo is nil {}", j, fListaComandosChat[j].Veiculo ? "false" : "true");
    t += fmt::format(" StatusVeiculo is nil false -> {}", ex.what());
    dm_.Log().Adicionar(t, false, {}, stError);
  }
}

void TfrmChat::AtualizarConectados() {
  try {
    // The list entry holds the latest state and the conversation its own vehicle record; the two
    // are matched by vehicle code. Entries without an open conversation are passed over.
    for (const auto& e : fListaComandosChat)
      if (TChat* chat = e.Veiculo ? LocalizaChatVeiculo(e.Veiculo->Codigo) : nullptr; chat && chat->Veiculo)
        chat->Veiculo->StatusAVL = e.Conectado() ? "T" : "F";
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.AtualizarConectados -> ") + e.what(), false, {}, stError);
  }
}

void TfrmChat::DeleteChat(int32_t CodigoVeiculo) {
  try {
    const auto it = std::find_if(fListaChat.begin(), fListaChat.end(), [&](const std::unique_ptr<TChat>& c) {
      return c->Veiculo && c->Veiculo->Codigo == CodigoVeiculo;
    });
    if (it == fListaChat.end()) return;
    // The pointer would dangle after the erase.
    if (it->get() == fChatAtual) fChatAtual = nullptr;
    fListaChat.erase(it);
    // IndiceBotao must equal the position in both lists, so the entries after the gap are
    // renumbered. Only the conversation goes here; FormClose has removed its button before the
    // call.
    for (size_t i = 0; i < fListaChat.size(); ++i) fListaChat[i]->IndiceBotao = static_cast<int>(i);
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmChat.DeleteChat -> ") + e.what(), false, {}, stError);
  }
}

void TfrmChat::FormClose() {
  // With no conversation in view there is nothing to end, so closing only hides the window.
  if (!fChatAtual) {
    hide();
    tmAlterarIcone->stop();
    return;
  }
  const int codigo = fCodigoVeiculoAtual;
  const int indice = fChatAtual->IndiceBotao;
  if (indice >= 0 && indice < static_cast<int>(Botoes.size())) {
    QToolButton* b = Botoes[static_cast<size_t>(indice)];
    Botoes.erase(Botoes.begin() + indice);
    fLayoutBotoes->removeWidget(b);
    b->hide();
    // deleteLater waits for the event loop, so the button can still finish an event it is
    // handling.
    b->deleteLater();
  }
  if (!Botoes.empty()) {
    DeleteChat(codigo);
    // Null before the click, so SelecionarChat does not try to keep the closed conversation's
    // draft.
    fChatAtual = nullptr;
    // Selects the button before the closed one, or the last when the first was closed: of four,
    // closing index 2 selects 1, and closing 0 selects 2, the last of the three left.
    const int proximo = indice - 1 >= 0 ? indice - 1 : static_cast<int>(Botoes.size()) - 1;
    Botoes[static_cast<size_t>(proximo)]->click();
  } else {
    fChatAtual = nullptr;
    fListaChat.clear();
    fCodigoVeiculoAtual = 0;
    Limpar(Historico);
    Mensagem->clear();
    hide();
  }
  tmAlterarIcone->stop();
}

void TfrmChat::tmAlterarIconeTimer() {
  if (fChatAtual) SetImagemBotao(fChatAtual->IndiceBotao, -1);
  // Stopping the timer here makes it fire once per start.
  tmAlterarIcone->stop();
}

bool LigarAcaoChat(QAction* acao, TdmPrincipal& dm, std::function<int32_t()> codigoVeiculo) {
  // QPointer turns null when the chat is destroyed, so an action that outlives it does nothing.
  QPointer<QObject> chat(dm.Chat());
  if (!acao || !qobject_cast<TfrmChat*>(chat.data())) return false;
  // codigoVeiculo is called at each trigger, so it can give the vehicle selected at that moment.
  // The action is the context, so the link ends with it.
  QObject::connect(acao, &QAction::triggered, acao, [chat, codigoVeiculo = std::move(codigoVeiculo)] {
    if (auto* c = qobject_cast<TfrmChat*>(chat.data())) c->MostrarChatVeiculo(codigoVeiculo());
  });
  return true;
}

std::function<std::unique_ptr<QObject>(TdmPrincipal&)> FabricaChat() {
  return [](TdmPrincipal& dm) -> std::unique_ptr<QObject> {
    auto chat = std::make_unique<TfrmChat>(dm);
    // Applied after construction, when FormCreate has already made the widgets.
    AplicarSkin(chat.get());
    return chat;
  };
}

}  // namespace cliente
