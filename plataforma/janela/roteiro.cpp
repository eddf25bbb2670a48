/*
 * Drives live windows from text commands. A background thread does nothing but read; it queues
 * each line to the application's thread, where Executar acts on the widgets and returns a result,
 * and the answer is printed there. A standard exception thrown on the way becomes an error answer.
 * Keys, screenshots and visibility depend on the window passed at installation, other commands on
 * object names or the open dialog.
 */
#include "plataforma/base/excecoes.h"
#include "plataforma/janela/roteiro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <iostream>
#include <string>
#include <thread>

namespace plataforma::janela {

namespace {

// Turns null when the window is destroyed, so the commands that need it test it first.
QPointer<QWidget> gJanela;

QWidget* Achar(const QString& nome) {
  for (auto* t : QApplication::topLevelWidgets()) {
    // findChild looks at descendants only, so the window's own name is tested apart. The first
    // match wins and the window order is not fixed, so names should be unique.
    if (t->objectName() == nome) return t;
    if (auto* w = t->findChild<QWidget*>(nome)) return w;
  }
  return nullptr;
}

QDialog* DialogoAberto() {
  for (auto* t : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(t); d && d->isVisible()) return d;
  return nullptr;
}

QString Texto(QWidget* w) {
  if (auto* x = qobject_cast<QLabel*>(w)) return x->text();
  if (auto* x = qobject_cast<QLineEdit*>(w)) return x->text();
  if (auto* x = qobject_cast<QAbstractButton*>(w)) return x->text();
  if (auto* x = qobject_cast<QPlainTextEdit*>(w)) return x->toPlainText();
  if (auto* x = qobject_cast<QComboBox*>(w)) return x->currentText();
  if (auto* x = qobject_cast<QSpinBox*>(w)) return x->text();
  // A widget of another kind answers with its window title, which serves windows and dialogs named
  // directly.
  return w->windowTitle();
}

QString Itens(QWidget* w) {
  QStringList l;
  if (auto* x = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < x->count(); ++i) l << x->itemText(i);
  if (auto* x = qobject_cast<QListWidget*>(w))
    for (int i = 0; i < x->count(); ++i) l << x->item(i)->text();
  if (auto* x = qobject_cast<QTreeWidget*>(w))
    for (int i = 0; i < x->topLevelItemCount(); ++i) {
      // Columns are joined by tabs and rows by line breaks; child rows are left out.
      QStringList c;
      for (int j = 0; j < x->columnCount(); ++j) c << x->topLevelItem(i)->text(j);
      l << c.join('\t');
    }
  return l.join('\n');
}

bool Visivel(QWidget* w) {
  // A page of a tab widget is visible when its tab is.
  if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget()))
    if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) return abas->isTabVisible(abas->indexOf(w));
  // Asks whether anything between the widget and its window hides it; the window itself need not
  // be on screen.
  return gJanela && w->isVisibleTo(w->window());
}

QKeySequence Sequencia(const QString& s) { return QKeySequence::fromString(s, QKeySequence::PortableText); }

QString Executar(const QString& linha) {
  // "digitar edtNome Ana Maria" splits into cmd "digitar", nome "edtNome" and arg "Ana Maria";
  // resto keeps everything after the command for those that take no widget.
  const QString cmd = linha.section(' ', 0, 0);
  const QString resto = linha.section(' ', 1);
  const QString nome = resto.section(' ', 0, 0);
  const QString arg = resto.section(' ', 1);
  auto widget = [&]() -> QWidget* {
    QWidget* w = Achar(nome);
    if (!w) throw Exception("sem widget " + nome.toStdString());
    return w;
  };
  if (cmd == "texto") return Texto(widget());
  if (cmd == "itens") return Itens(widget());
  if (cmd == "visivel") return Visivel(widget()) ? "1" : "0";
  if (cmd == "habilitado") return widget()->isEnabled() ? "1" : "0";
  if (cmd == "marcado") {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    return b && b->isChecked() ? "1" : "0";
  }
  if (cmd == "clicar") {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    if (!b) throw Exception("não é botão");
    // click() on a disabled button does nothing, so without this test the command would answer OK.
    if (!b->isEnabled()) throw Exception("botão desabilitado");
    b->click();
    return {};
  }
  if (cmd == "marcar") {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    if (!b) throw Exception("não é botão");
    if (!b->isEnabled()) throw Exception("desabilitado");
    // Clicks only on a difference, and through click() so that clicked handlers run. The answer is
    // the state reached: unchecking the selected radio button of an exclusive group still answers
    // 1.
    if (b->isChecked() != (arg == "1")) b->click();
    return b->isChecked() ? "1" : "0";
  }
  if (cmd == "digitar") {
    QWidget* w = widget();
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    // Spin boxes and editable combo boxes are typed into through their inner line edit.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) e = s->findChild<QLineEdit*>();
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) e = c->lineEdit();
    if (!e) throw Exception("não é campo de texto");
    e->selectAll();
    e->del();
    // Key events pass through validators and emit textEdited, which setText would not.
    QTest::keyClicks(e, arg);
    // Commits the typed text to the value now instead of at Enter or loss of focus.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->interpretText();
    return e->text();
  }
  if (cmd == "escolher") {
    QWidget* w = widget();
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      const int i = c->findText(arg);
      if (i < 0) throw Exception("sem item");
      c->setCurrentIndex(i);
      // setCurrentIndex does not emit activated, the signal a user's choice gives, so it is sent
      // by hand for handlers such as those of LigarAlteracoes.
      emit c->activated(i);
      return c->currentText();
    }
    throw Exception("não é lista");
  }
  if (cmd == "marcar_linha") {
    auto* t = qobject_cast<QTreeWidget*>(widget());
    if (!t) throw Exception("não é grade");
    const int i = arg.section(' ', 0, 0).toInt();
    // Rows count from 0: with three rows, 2 is the last valid one.
    if (i < 0 || i >= t->topLevelItemCount()) throw Exception("sem linha");
    t->topLevelItem(i)->setCheckState(0, arg.section(' ', 1, 1) == "1" ? Qt::Checked : Qt::Unchecked);
    return {};
  }
  if (cmd == "aba") {
    QWidget* w = widget();
    // A page's parent is the tab widget's inner stack, whose own parent is the tab widget.
    auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
    if (!abas) throw Exception("não é aba");
    abas->setCurrentWidget(w);
    return {};
  }
  if (cmd == "tecla" || cmd == "pressionar" || cmd == "soltar") {
    if (!gJanela) throw Exception("sem janela");
    // Keys go to the window as an operator's would: it is the active one (shortcuts need it).
    if (!DialogoAberto() && QApplication::activeWindow() != gJanela) {
      gJanela->activateWindow();
      QApplication::setActiveWindow(gJanela);
    }
    QWidget* alvo = QApplication::focusWidget();
    // With no focus, or focus in another window, the key goes to the main window itself.
    if (!alvo || alvo->window() != gJanela) alvo = gJanela;
    const QKeySequence k = Sequencia(resto);
    if (k.isEmpty()) throw Exception("tecla inválida");
    // Just the first chord is sent: "Ctrl+K, Ctrl+C" gives Ctrl+K.
    const auto c = k[0];
    if (cmd == "tecla")
      QTest::keyClick(alvo, c.key(), c.keyboardModifiers());
    else if (cmd == "pressionar")
      QTest::keyPress(alvo, c.key(), c.keyboardModifiers());
    else
      QTest::keyRelease(alvo, c.key(), c.keyboardModifiers());
    return {};
  }
  if (cmd == "dialogo") {
    QDialog* d = DialogoAberto();
    // No dialog is an empty OK answer, not an error, so a script can poll for one.
    if (!d) return {};
    if (auto* m = qobject_cast<QMessageBox*>(d)) return m->windowTitle() + "\n" + m->text();
    if (auto* i = qobject_cast<QInputDialog*>(d)) return i->windowTitle() + "\n" + i->labelText();
    return d->windowTitle();
  }
  if (cmd == "responder") {
    auto* m = qobject_cast<QMessageBox*>(DialogoAberto());
    // Casting a null dialog gives null too, so this covers both no dialog and one of another kind.
    if (!m) throw Exception("nenhuma caixa de mensagem");
    QMessageBox::StandardButton b = QMessageBox::NoButton;
    if (resto == "Yes") b = QMessageBox::Yes;
    if (resto == "No") b = QMessageBox::No;
    if (resto == "Cancel") b = QMessageBox::Cancel;
    if (resto == "Ok") b = QMessageBox::Ok;
    // An unknown word leaves NoButton, which finds no button, just like an answer the box does not
    // offer.
    auto* botao = m->button(b);
    if (!botao) throw Exception("sem botão");
    botao->click();
    return {};
  }
  if (cmd == "responder_texto" || cmd == "cancelar_texto") {
    auto* i = qobject_cast<QInputDialog*>(DialogoAberto());
    if (!i) throw Exception("nenhum diálogo de texto");
    if (cmd == "cancelar_texto") {
      i->reject();
    } else {
      // The text goes in before accept(), because the finished handler of PedirTexto reads it.
      i->setTextValue(resto);
      i->accept();
    }
    return {};
  }
  if (cmd == "png") {
    if (!gJanela) throw Exception("sem janela");
    // Draws the window alone, without dialogs above it; resto is the whole path, so spaces are
    // allowed.
    if (!gJanela->grab().save(resto, "PNG")) throw Exception("não gravou");
    return {};
  }
  throw Exception("comando desconhecido");
}

}  // namespace

void InstalarRoteiro(QWidget* janela) {
  gJanela = janela;
  // Detached, since a thread blocked in getline cannot be asked to stop; it ends when the input
  // closes.
  std::thread([] {
    std::string linha;
    while (std::getline(std::cin, linha)) {
      // Widgets may be touched only on the application's thread. The reader does not wait for the
      // answer, so several lines can be queued at once.
      QMetaObject::invokeMethod(
          qApp,
          [l = QString::fromStdString(linha)] {
            QString r;
            try {
              // Backslashes are doubled first; the other order would also double the one in the
              // new \n.
              r = "@@ OK " + Executar(l).replace('\\', "\\\\").replace('\n', "\\n");
            } catch (const std::exception& e) {
              r = "@@ ERRO " + QString::fromStdString(e.what());
            }
            // endl flushes, so a reader on a pipe sees the answer at once.
            std::cout << r.toStdString() << std::endl;
          },
          Qt::QueuedConnection);
    }
  }).detach();
}

}  // namespace plataforma::janela
