#pragma once
// Driving the client's windows in tests: waiting on a condition while the event loop runs, and
// answering the message boxes a call brings, in order, by their buttons' captions.
#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>

#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"

namespace teste_cliente {

using namespace std::chrono_literals;

template <class C>
bool Aguardar(C&& condicao, std::chrono::milliseconds limite = 20s) {
  return teste::Esperar(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Closed windows go away through deferred deletes, which a bare processEvents leaves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condicao();
      },
      limite, 2ms);
}

// While alive, runs acao on each new visible modal window of type T (once per window) while the
// caller's modal loop runs.
template <class T>
class TVigiaModal {
public:
  explicit TVigiaModal(std::function<void(T&)> acao) : acao_(std::move(acao)) {
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      auto* j = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!j || !j->isVisible() || j->property("visto").toBool()) return;
      j->setProperty("visto", true);
      ++vezes;
      acao_(*j);
    });
    vigia_.start();
  }
  int vezes = 0;

private:
  std::function<void(T&)> acao_;
  QTimer vigia_;
};

// While alive, answers each box that opens with the next caption of the queue (none left: the
// box's first button) and keeps the boxes' texts.
class TRespondedor {
public:
  explicit TRespondedor(std::deque<QString> respostas = {}) : respostas_(std::move(respostas)) {
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] { Responder(); });
    vigia_.start();
  }
  void Acrescentar(const QString& resposta) { respostas_.push_back(resposta); }
  const QStringList& Textos() const { return textos_; }

private:
  void Responder() {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caixa || !caixa->isVisible() || caixa->property("respondida").toBool()) return;
    caixa->setProperty("respondida", true);
    textos_ << caixa->text();
    QString resposta;
    if (!respostas_.empty()) {
      resposta = respostas_.front();
      respostas_.pop_front();
    }
    QAbstractButton* alvo = caixa->buttons().value(0);
    for (auto* b : caixa->buttons())
      if (!resposta.isEmpty() && b->text() == resposta) alvo = b;
    alvo->click();
  }

  QTimer vigia_;
  std::deque<QString> respostas_;
  QStringList textos_;
};

// The demonstration's today as a date (teste::HojeDemonstracao): the day its rows fall on, which
// is not the machine's between midnight and 03:00 UTC.
inline QDate DiaDemonstracao() {
  return QDate::fromString(QString::fromStdString(teste::HojeDemonstracao()), "yyyy-MM-dd");
}

}  // namespace teste_cliente
