#pragma once
// What every rule tab and the weight page of the rule dialog offer it: the alarm event's row into
// their controls, their controls back into the row, whether their rule is in use, and their
// check of "Salvar" (the message shown and the focus put on the box, false).
namespace tabelas {
class Tabela;
}

namespace cliente {

class IRegraAlarme {
public:
  virtual ~IRegraAlarme() = default;
  virtual void Carregar(const tabelas::Tabela& linha) = 0;
  // The row is in edit state.
  virtual void Gravar(tabelas::Tabela& linha) = 0;
  virtual bool EmUso() const = 0;
  virtual bool Validar() = 0;
};

}  // namespace cliente
