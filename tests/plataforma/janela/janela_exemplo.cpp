// A small program on the service frame with a window, for the tests of window mode. Marks in its
// folder tell the tests what happened: "janela" when its window was made, "ordem" when it stopped
// (whether the window was already gone).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <asio/steady_timer.hpp>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/janela/janela.h"
#include "plataforma/janela/roteiro.h"
#include "plataforma/servico/servico.h"

namespace sv = plataforma::servico;

namespace {

std::thread::id gThreadTimer;
int gTiques = 0;
bool gJanelaViva = false;
std::unique_ptr<asio::steady_timer> gTimer;

void Tique() {
  gThreadTimer = std::this_thread::get_id();
  ++gTiques;
  gTimer->expires_after(std::chrono::milliseconds(5));
  gTimer->async_wait([](asio::error_code ec) {
    if (!ec) Tique();
  });
}

class Janela : public sv::IJanela {
public:
  explicit Janela(sv::Contexto& ctx) {
    std::ofstream(ctx.PastaConfig() / "janela") << "1";
    gJanelaViva = true;
    w_.setObjectName("frmExemplo");
    auto* v = new QVBoxLayout(&w_);
    auto* tiques = new QLabel("0", &w_);
    tiques->setObjectName("lblTiques");
    auto* thread = new QLabel("?", &w_);
    thread->setObjectName("lblThread");
    auto* aguarde = new QLabel("inicial", &w_);
    aguarde->setObjectName("lblAguarde");
    auto* resultado = new QLabel("", &w_);
    resultado->setObjectName("lblResultado");
    auto* btnAguarde = new QPushButton("Aguarde", &w_);
    btnAguarde->setObjectName("btnAguarde");
    auto* btnParar = new QPushButton("Parar", &w_);
    btnParar->setObjectName("btnParar");
    for (QWidget* x : std::initializer_list<QWidget*>{tiques, thread, aguarde, resultado, btnAguarde, btnParar})
      v->addWidget(x);
    QObject::connect(&relogio_, &QTimer::timeout, &w_, [tiques, thread] {
      tiques->setText(QString::number(gTiques));
      thread->setText(gThreadTimer == std::this_thread::get_id() ? "mesma" : "outra");
    });
    relogio_.start(20);
    // A window event queued before Aguarde is served inside it.
    QObject::connect(btnAguarde, &QPushButton::clicked, &w_, [aguarde, resultado] {
      QTimer::singleShot(0, aguarde, [aguarde] { aguarde->setText("processado"); });
      Aguarde(200);
      resultado->setText(aguarde->text());
    });
    QObject::connect(btnParar, &QPushButton::clicked, &w_, [&ctx] { ctx.SolicitarParada(); });
    w_.show();
    plataforma::janela::JanelaCriada(&w_);
  }
  ~Janela() override { gJanelaViva = false; }

private:
  QWidget w_;
  QTimer relogio_;
};

}  // namespace

int main(int argc, char** argv) {
  plataforma::janela::InstalarModoJanela();
  plataforma::janela::DefinirAoCriarJanela(plataforma::janela::InstalarRoteiro);
  sv::DefinicaoServico d;
  d.nome = "JanelaExemplo";
  d.comJanela = true;
  d.iniciar = [](sv::Contexto& ctx) {
    gTimer = std::make_unique<asio::steady_timer>(ctx.Io());
    Tique();
  };
  d.parar = [](sv::Contexto& ctx) {
    std::ofstream(ctx.PastaConfig() / "ordem") << (gJanelaViva ? "janela viva na parada" : "janela antes da parada");
    gTimer.reset();
  };
  d.criarJanela = [](sv::Contexto& ctx) -> std::unique_ptr<sv::IJanela> { return std::make_unique<Janela>(ctx); };
  return sv::ExecutarServico(argc, argv, d);
}
