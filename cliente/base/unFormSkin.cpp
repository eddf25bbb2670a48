#include "cliente/base/unFormSkin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <system_error>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/uTextosCoordenadas.h"
#include "plataforma/remoto/quadro.h"

namespace cliente {

namespace {

QString& Folha() {
  static QString folha;
  return folha;
}

// The server's refusal of a user's call ("Usuário sem permissão ..."), told once per screen:
// the screen that got it may show it itself beside the common handling of its errors, and a
// screen's timer would repeat it. The screen is the nearest one the box's owner lies in.
bool RecusaJaDita(QWidget* pai, const QString& texto) {
  if (!texto.startsWith(QStringLiteral("Usuário sem permissão"))) return false;
  QWidget* tela = pai;
  while (tela && !qobject_cast<TfrmFormSkin*>(tela)) tela = tela->parentWidget();
  if (!tela) return false;
  if (tela->property("norvaleRecusaDita").toBool()) return true;
  tela->setProperty("norvaleRecusaDita", true);
  return false;
}

// One box of the common look: its title, its text and its buttons with the captions the
// screens show, the first button being the default.
int Caixa(QWidget* pai, QMessageBox::Icon icone, const QString& titulo, const QString& texto,
          const std::vector<std::pair<QString, int>>& botoes) {
  if (RecusaJaDita(pai, texto)) return botoes.front().second;
  QMessageBox caixa(icone, titulo, texto, QMessageBox::NoButton, pai);
  caixa.setObjectName("bsMessage");
  if (!Folha().isEmpty()) caixa.setStyleSheet(Folha());
  std::vector<std::pair<QAbstractButton*, int>> mapa;
  for (const auto& [legenda, resultado] : botoes) {
    auto* b =
        caixa.addButton(legenda, resultado == 1 || resultado == 6 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    mapa.emplace_back(b, resultado);
  }
  caixa.setDefaultButton(static_cast<QPushButton*>(mapa.front().first));
  caixa.exec();
  for (const auto& [b, resultado] : mapa)
    if (caixa.clickedButton() == b) return resultado;
  // Closed by its frame: the last button's answer (Cancel, No).
  return mapa.back().second;
}

// Lets only digits, backspace and the editing keys reach the edit.
class TFiltroInteiros : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const QString texto = k->text();
    if (texto.isEmpty()) return false;  // arrows, delete, shortcuts
    const QChar c = texto.front();
    if (c.unicode() == 8 || k->key() == Qt::Key_Backspace) return false;
    if (c.unicode() < 32) return false;  // Enter, Tab, Esc: the form's keys
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
  }
};

}  // namespace

TGanchosSessao& GanchosSessao() {
  static TGanchosSessao ganchos;
  return ganchos;
}

void RegistrarErroCritico(const std::string& texto) {
  if (GanchosSessao().LogCritico) GanchosSessao().LogCritico(texto);
}

const QString& FolhaEstilo() { return Folha(); }
void DefinirFolhaEstilo(const QString& folha) { Folha() = folha; }

void AplicarSkin(QWidget* formulario) {
  if (formulario && !Folha().isEmpty()) formulario->setStyleSheet(Folha());
}

void Mensagem(const QString& texto, QWidget* pai) {
  Caixa(pai, QMessageBox::Information, "Informação", texto, {{"OK", 1}});
}

void MensagemFmt(const QString& formato, const QStringList& argumentos, QWidget* pai) {
  Mensagem(Formatar(formato, argumentos), pai);
}

int Confirmar(const QString& texto, QWidget* pai) {
  return Caixa(pai, QMessageBox::Question, "Confirmar", texto, {{"OK", 1}, {"Cancelar", 2}});
}

void Alerta(const QString& texto, QWidget* pai) { Caixa(pai, QMessageBox::Warning, "Alerta", texto, {{"OK", 1}}); }

bool PerguntarSimNao(const QString& texto, QWidget* pai) {
  return Caixa(pai, QMessageBox::Question, "Confirmar", texto, {{"&Sim", 6}, {"&Não", 7}}) == 6;
}

QString Formatar(const QString& formato, const QStringList& argumentos) {
  QString saida;
  int arg = 0;
  for (int i = 0; i < formato.size(); ++i) {
    if (formato[i] != QLatin1Char('%') || i + 1 >= formato.size()) {
      saida += formato[i];
      continue;
    }
    if (formato[i + 1] == QLatin1Char('%')) {
      saida += QLatin1Char('%');
      ++i;
      continue;
    }
    // %[width][.precision]letter: the argument comes already formatted.
    int j = i + 1;
    while (j < formato.size() && (formato[j].isDigit() || formato[j] == QLatin1Char('.'))) ++j;
    if (j < formato.size() && formato[j].isLetter()) {
      saida += arg < argumentos.size() ? argumentos[arg] : QString();
      ++arg;
      i = j;
    } else {
      saida += formato[i];
    }
  }
  return saida;
}

QString TextoAplicacaoExterna(const QString& aplicacao, const QString& ajuste, const QString& detalhe) {
  QString t =
      QString::fromUtf8("Esta tela mostra %1, uma aplicação externa que esta instalação não tem.").arg(aplicacao);
  if (!detalhe.isEmpty()) t += "\r" + detalhe;
  return t + QString::fromUtf8("\r\rPara usá-la, o administrador informa o endereço em %1 no arquivo de configuração.")
                 .arg(ajuste);
}

void MensagemTamanhoArquivo(int64_t tamanho, int64_t limiteBytes, QWidget* pai) {
  // The size as the user reads it: two decimals in the screens' notation, six wide.
  auto kb = [](int64_t bytes) {
    return QString("%1").arg(QString::number(bytes / 1024.0, 'f', 2).replace('.', QChar(SeparadoresExibicao().Decimal)),
                             6);
  };
  Alerta(Formatar("Tamanho do arquivo selecionado (%6.2fKb) não pode exceder %6.2fKb.", {kb(tamanho), kb(limiteBytes)}),
         pai);
}

bool VerificarTamanhoArquivo(const std::filesystem::path& caminho, int64_t limiteBytes, QWidget* pai) {
  std::error_code erro;
  if (!std::filesystem::is_regular_file(caminho, erro)) return false;
  const auto tamanho = static_cast<int64_t>(std::filesystem::file_size(caminho, erro));
  if (erro) return false;
  if (tamanho / 1024 <= limiteBytes / 1024) return true;
  MensagemTamanhoArquivo(tamanho, limiteBytes, pai);
  return false;
}

void edtKeyPressValoresInteiros(QLineEdit* edit) { edit->installEventFilter(new TFiltroInteiros(edit)); }

// ---------------------------------------------------------------------------------------------

TfrmFormSkin::TfrmFormSkin(QWidget* dono, const QString& nomeClasse) : QDialog(dono), nomeClasse_(nomeClasse) {
  setObjectName(nomeClasse.mid(1));
  AplicarSkin(this);
}

QMdiSubWindow* TfrmFormSkin::SubJanela() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void TfrmFormSkin::TratarErroConexao(const std::exception& e) {
  // The server refused the call: the user is told (once for the screen, whoever shows it first),
  // not left before an empty screen with the reason in the log; the screen stays with what it may
  // show.
  if (const QString texto = QString::fromUtf8(e.what()); texto.startsWith(QStringLiteral("Usuário sem permissão"))) {
    Mensagem(texto, this);
    return;
  }
  if (!dynamic_cast<const ERONetworkError*>(&e)) return;
  Mensagem("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!", this);
  auto& g = GanchosSessao();
  if (!(g.ReconexaoEmAndamento && g.ReconexaoEmAndamento()) && g.IniciarReconexao) g.IniciarReconexao();
  close();
}

void TfrmFormSkin::AoFechar() {
  if (auto* principal = TfrmFormSkinMDI::Principal()) principal->RemoverFormulario(this);
}

namespace {
const char* const kDialogoEmExecucao = "norvaleDialogoEmExecucao";
}

int ExecutarDialogo(QDialog& dialogo) {
  dialogo.setProperty(kDialogoEmExecucao, true);
  const int resultado = dialogo.exec();
  dialogo.setProperty(kDialogoEmExecucao, false);
  return resultado;
}

bool TfrmFormSkin::Encerrar() {
  if (encerrado_) return true;
  for (const QDialog* d : findChildren<QDialog*>())
    if (d->property(kDialogoEmExecucao).toBool()) return false;
  if (!PodeFechar()) return false;
  encerrado_ = true;
  AoFechar();
  return true;
}

void TfrmFormSkin::done(int resultado) {
  if (!Encerrar()) {
    setResult(0);
    return;
  }
  if (auto* sub = SubJanela()) {
    setResult(resultado);
    sub->close();
    return;
  }
  QDialog::done(resultado);
}

void TfrmFormSkin::closeEvent(QCloseEvent* e) {
  if (!Encerrar()) {
    e->ignore();
    return;
  }
  if (auto* sub = SubJanela()) {
    // The tab goes with the screen (a close of the tab itself comes here through the same call).
    e->accept();
    sub->close();
    return;
  }
  QDialog::closeEvent(e);
}

void TfrmFormSkin::showEvent(QShowEvent* e) {
  encerrado_ = false;
  QDialog::showEvent(e);
}

bool TfrmFormSkin::event(QEvent* e) {
  if (e->type() == kEventoAtualizarTela) {
    AtualizarTela();
    return true;
  }
  return QDialog::event(e);
}

// ---------------------------------------------------------------------------------------------

TfrmAguarde::TfrmAguarde(QWidget* dono, bool depuracao) : TfrmFormSkin(dono, "TfrmAguarde") {
  setWindowTitle("Aguarde...");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 (depuracao ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint));
  auto* layout = new QVBoxLayout(this);
  lblMensagem = new QLabel("Por favor, aguarde enquanto seu login é verificado.", this);
  lblMensagem->setObjectName("lblMensagem");
  lblMensagem->setAlignment(Qt::AlignCenter);
  lblMensagem->setWordWrap(false);
  Progresso = new QProgressBar(this);
  Progresso->setObjectName("Progresso");
  Progresso->setRange(0, 100);
  Progresso->setTextVisible(false);
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->hide();
  layout->addWidget(lblMensagem);
  layout->addWidget(Progresso);
  layout->addWidget(btnCancelar, 0, Qt::AlignCenter);
}

void TfrmAguarde::Mostrar(int maximo) {
  if (contador_ > 0) {
    ++contador_;
  } else {
    Progresso->setMaximum(maximo);
    Progresso->setValue(0);
    SetMensagem("Conectando ao banco, aguarde");
    show();
    contador_ = 1;
  }
  QCoreApplication::processEvents();
}

void TfrmAguarde::Esconder() {
  if (contador_ > 1) {
    --contador_;
    return;
  }
  hide();
  contador_ = 0;
  QCoreApplication::processEvents();
}

void TfrmAguarde::Fechar() {
  contador_ = 0;
  Esconder();
}

void TfrmAguarde::Incrementar() {
  if (Progresso->value() < Progresso->maximum()) Progresso->setValue(Progresso->value() + 1);
}

void TfrmAguarde::SetMensagem(const QString& texto) {
  const int largura = QFontMetrics(lblMensagem->font()).horizontalAdvance(texto);
  const auto* tela = screen();
  const int limite = (tela ? tela->geometry().width() : 1024) - 200;
  lblMensagem->setText(texto);
  if (largura < limite) {
    lblMensagem->setWordWrap(false);
    if (width() < largura + 75) resize(largura + 75, height());
  } else {
    // Wider than the screen allows: the text wraps inside a label of the widest width.
    lblMensagem->setWordWrap(true);
    lblMensagem->setFixedWidth(limite);
  }
  Incrementar();
  // Loops set a text per item (a history of 200,000 points): painting and running the events at
  // every one cost more than the work itself, so the dialog is drawn at most every 50 ms and
  // otherwise only marked for the next paint.
  static std::chrono::steady_clock::time_point pintado;  // the GUI thread's last paint of a wait dialog
  const auto agora = std::chrono::steady_clock::now();
  if (agora - pintado < std::chrono::milliseconds(50)) {
    update();
    return;
  }
  pintado = agora;
  repaint();
  QCoreApplication::processEvents();
}

void TfrmAguarde::MostrarBotaoCancelar(const QString& legenda) {
  btnCancelar->setText(legenda);
  btnCancelar->show();
}

}  // namespace cliente
