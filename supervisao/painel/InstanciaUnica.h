#pragma once
// One copy of the window per desktop: the first copy listens on a local socket named after the
// program and the user; a second copy finds it, asks it to show its window and ends.
#include <QLocalServer>
#include <QString>

#include <functional>
#include <memory>

namespace supervisao::painel {

class TInstanciaUnica {
public:
  // nome: the socket's name; empty: "PainelServicos-<uid>".
  explicit TInstanciaUnica(QString nome = {});
  ~TInstanciaUnica();

  // True when this is the first copy (it now listens and calls `mostrar` whenever another copy
  // starts); false when another copy answered and was asked to show its window.
  bool Assumir(std::function<void()> mostrar);

private:
  QString fNome;
  std::unique_ptr<QLocalServer> fServidor;
  std::function<void()> fMostrar;
};

}  // namespace supervisao::painel
