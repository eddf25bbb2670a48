#pragma once
// The sector group editor's work without its window: the group's sectors-in-operations and the
// available ones, the moves between them (a sector is in a group once, through whichever
// operation), the three filters on both lists, and the save that stamps every selected row,
// shown or hidden by the filters, with the group's code.
#include <cstdint>
#include <memory>
#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

class TGrupoSetoresEdicao {
public:
  // codigo: the group (0: a new one).
  TGrupoSetoresEdicao(std::shared_ptr<tabelas::FonteDados> db, int64_t empresa, int64_t codigo);
  void Abrir();
  int64_t Codigo() const { return codigo_; }
  // The group's stored description ("" for a new one).
  std::string Descricao() const;

  tabelas::Tabela& Selecionados() { return selecionados_; }
  tabelas::Tabela& Disponiveis() { return disponiveis_; }

  // The current row of one list to the other; "" or the message ("Este setor já faz parte deste
  // grupo!").
  std::string MoverParaGrupo();
  void MoverParaDisponiveis();
  // Every row the filters show.
  void MoverTodosParaGrupo();
  void MoverTodosParaDisponiveis();
  // 0 / "" (or "--- TODOS ---") leave a filter off; the agenda is compared without regard to case.
  void AplicarFiltros(int64_t macroSetor, int64_t tipo, const std::string& agenda);
  // "" on success, else the message (nothing saved).
  std::string Salvar(const std::string& descricao);

private:
  bool NoGrupo(int64_t codigoSetor);
  void Copiar(tabelas::Tabela& de, tabelas::Tabela& para);

  std::shared_ptr<tabelas::FonteDados> db_;
  int64_t empresa_, codigo_;
  tabelas::Tabela edita_, selecionados_, disponiveis_;
};

// Deleting a sector type: the message when sectors use it, else "" after marking it deleted.
std::string ApagarTipoSetor(const std::shared_ptr<tabelas::FonteDados>& db, tabelas::Tabela& lista);

}  // namespace cliente::gis
