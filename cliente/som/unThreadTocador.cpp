#include "cliente/som/unThreadTocador.h"

#include <QElapsedTimer>
#include <QTimer>

#include "cliente/som/uSom.h"

namespace cliente::som {

namespace {

class TRelogioSistema : public IRelogioSom {
public:
  TRelogioSistema() { fDesde.start(); }
  int64_t AgoraMs() override { return fDesde.elapsed(); }
  std::shared_ptr<void> Agendar(int64_t ms, std::function<void()> acao) override {
    auto t = std::make_shared<QTimer>();
    t->setSingleShot(true);
    QObject::connect(t.get(), &QTimer::timeout, t.get(), std::move(acao));
    t->start(static_cast<int>(ms));
    return t;
  }

private:
  QElapsedTimer fDesde;
};

}  // namespace

std::shared_ptr<IRelogioSom> RelogioSistema() { return std::make_shared<TRelogioSistema>(); }

TTocadorSom::TTocadorSom(const QByteArray& Som, int Segundos, TReprodutorSom& reprodutor,
                         std::shared_ptr<IRelogioSom> relogio)
    : fSom(Som),
      fSegundos(Segundos),
      fReprodutor(reprodutor),
      fRelogio(std::move(relogio)),
      fInicio(fRelogio->AgoraMs()) {
  Passo();
}

TTocadorSom::~TTocadorSom() = default;

// A play, then the minute's pause; after it the limit is looked at and the next play follows.
void TTocadorSom::Passo() {
  if (fTerminado) return;
  ++fTocadas;
  if (!fReprodutor.TocarMemoria(fSom)) {
    Encerrar();
    return;
  }
  fAgenda = fRelogio->Agendar(kPausaMs, [this] {
    fAgenda.reset();
    if (fSegundos > 0 && fRelogio->AgoraMs() - fInicio > static_cast<int64_t>(fSegundos) * 1000) {
      Encerrar();
      return;
    }
    Passo();
  });
}

void TTocadorSom::Terminate() { Encerrar(); }

void TTocadorSom::Encerrar() {
  if (fTerminado) return;
  fTerminado = true;
  fAgenda.reset();
  emit Terminou();
}

}  // namespace cliente::som
