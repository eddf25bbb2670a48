#pragma once
// The sector tracking screen as the single-sector screens it opens see it (their parent): the
// columns the user may see, the colour right and the map balloons' texts. The single-sector screen
// asks through this, so that the two screens do not include each other.
#include <QDate>
#include <QFuture>
#include <QString>

#include <cstdint>
#include <string_view>

#include "cliente/setores/uSetoresMapa.h"
#include "cliente/web/modelo/unGoogle.h"

namespace tabelas {
class Tabela;
}

namespace cliente::setores {

class IListaSetores {
public:
  virtual ~IListaSetores() = default;
  // A column with that caption is shown to the user (the single-sector screen's columns follow).
  virtual bool ColunaVisivel(std::string_view rotulo) const = 0;
  // Child right 3: sectors in their status colours.
  virtual bool DireitoCores() const = 0;
  virtual QFuture<QString> GetInfoSetor(int codigo) = 0;
  virtual QFuture<QString> GetInfoVeiculo(int codigo) = 0;
  // The day's sector table read again (the single-sector screen treated alarms of the day).
  virtual void ReabrirSetores() = 0;
  // The sector as the list drew it on its map, or null.
  virtual const TSetorMapa* SetorNoMapa(int32_t codigo) const = 0;
  // The list's rows, one per sector and vehicle of the day.
  virtual tabelas::Tabela& LinhasSetores() = 0;
  // The vehicle's marker on the list's map, or null.
  virtual const web::TVeiculoGoogle* VeiculoNoMapa(int32_t codigo) const = 0;
  // The day the list follows.
  virtual QDate DiaSeguido() const = 0;
  virtual void AtualizarAlarmesVeiculo(int32_t codigoVeiculo, int32_t codigoOperacao, bool emTratamento) = 0;
};

}  // namespace cliente::setores
