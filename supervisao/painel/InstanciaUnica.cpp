#include "supervisao/painel/InstanciaUnica.h"

#include <QLocalSocket>

#include <unistd.h>

namespace supervisao::painel {

namespace {
constexpr const char* kPedidoMostrar = "mostrar\n";
}

TInstanciaUnica::TInstanciaUnica(QString nome)
    : fNome(nome.isEmpty() ? QString("PainelServicos-%1").arg(::getuid()) : std::move(nome)) {}

TInstanciaUnica::~TInstanciaUnica() = default;

bool TInstanciaUnica::Assumir(std::function<void()> mostrar) {
  {
    QLocalSocket outro;
    outro.connectToServer(fNome);
    if (outro.waitForConnected(1000)) {
      outro.write(kPedidoMostrar);
      outro.waitForBytesWritten(1000);
      outro.disconnectFromServer();
      return false;
    }
  }
  fMostrar = std::move(mostrar);
  fServidor = std::make_unique<QLocalServer>();
  // Only this user may ask the window to show itself.
  fServidor->setSocketOptions(QLocalServer::UserAccessOption);
  // Nobody answered: a socket file left by a copy that died is taken over.
  QLocalServer::removeServer(fNome);
  if (!fServidor->listen(fNome)) return true;
  QObject::connect(fServidor.get(), &QLocalServer::newConnection, fServidor.get(), [this] {
    while (QLocalSocket* s = fServidor->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
        if (s->readAll().contains("mostrar") && fMostrar) fMostrar();
      });
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  return true;
}

}  // namespace supervisao::painel
