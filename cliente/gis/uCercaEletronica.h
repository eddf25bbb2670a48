#pragma once
// The electronic fence editor's work without its window: the fence's selected areas (whole
// macro-sectors, or sectors carrying their macro-sector's code), the available macro-sectors and
// sectors with the filter list ("Todos", then the macro-sectors in code order, cut to 32), the
// moves between them, the description checks and the save with the fence's reload.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

struct TAreaCerca {
  int64_t Codigo = 0;  // available lists: the sector's or macro-sector's code
  int64_t CodigoMacroSetor = 0;
  int64_t CodigoSetor = 0;  // 0: a whole macro-sector
  std::string Descricao;
  std::string TipoArea;  // selected rows: "Setor" or "Macro Setor"
  int64_t Tamanho = 0;   // selected rows: the order of the grid
};

struct TFiltroMacro {
  int64_t Codigo = 0;
  std::string Descricao;
};

class TCercaEdicao {
public:
  // codigo: the fence (0: a new one).
  TCercaEdicao(std::shared_ptr<tabelas::FonteDados> db, int64_t empresa, int64_t codigo);

  // Opening: the fence, its areas and the available lists (shown as macro-sectors).
  void Abrir();
  int64_t Codigo() const { return codigo_; }
  // The fence's stored description ("" for a new one).
  std::string Descricao() const;

  bool ModoMacroSetor = true;
  std::vector<TAreaCerca> Selecionadas, MacroSetores, Setores;
  std::vector<TFiltroMacro> Filtro;
  int64_t FiltroAtual = -1;
  // The available rows as shown: macro-sectors, or sectors under the filter.
  std::vector<TAreaCerca> Disponiveis() const;

  void ExibirSetores() { ModoMacroSetor = false; }
  void ExibirMacroSetores() { ModoMacroSetor = true; }
  void FiltrarSetores(int64_t codigo) { FiltroAtual = codigo; }
  // "<" on the available row of that code; a refused area changes nothing and says nothing.
  void SelecionarArea(int64_t codigoDisponivel);
  void SelecionarTodas();
  // ">" on the selected row at that position.
  void RemoverArea(size_t posicao);
  // The length in metres of a macro-sector's outline, first vertex to last, truncated.
  int64_t VerificarTamanhoArea(int64_t codigoMacroSetor);

  // "" when filled, else the message.
  static std::string DescricaoPreenchida(const std::string& descricao);
  bool DescricaoRepetida(const std::string& descricao);
  // Saves the fence with its areas; "" on success, else the message (nothing saved). The reload
  // is asked with the fence's code when the fence or its areas changed.
  std::string Salvar(const std::string& descricao, const std::function<void(int64_t)>& recarregarCerca);

private:
  void IncluirArea(int64_t macro, int64_t setor, const std::string& descricao, int64_t tamanho);
  bool MacroSelecionada(int64_t macro, bool soMacroSetores) const;

  std::shared_ptr<tabelas::FonteDados> db_;
  int64_t empresa_, codigo_;
  tabelas::Tabela edita_, areas_;
  bool alterou_ = false;
};

}  // namespace cliente::gis
