#pragma once
// The itinerary instructions report's lines without Qt: the lines read from a routed route (a
// heading per in-route stop, one line per step with an instruction), the selected-only view's
// "..." lines standing for each run of hidden lines, the marking (one line, a Shift range, all),
// the printed texts and the choices written back into the route.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cliente::roteirizacao {

class TRota;

struct TLinhaInstrucao {
  int32_t CodigoCliente = 0;  // the stop's Codigo
  bool Selecionado = false;
  int32_t Posicao = 0;
  std::string Instrucao, CidadeEstado, Pedagio;
  // The step of the stop's segment the line was read from; -1 for the stop's heading. Steps
  // without an instruction have no line, so a line's order among its stop's lines is not its step.
  int32_t Ponto = -1;
  bool Reticencias() const { return Instrucao == "..."; }
};

inline constexpr const char* kNenhumaInstrucao = "Não foi escolhido nenhuma instrução para imprimir.";

class TInstrucoesItinerario {
public:
  // Every in-route stop's heading ("TipoParada : Descricao") and its steps with an instruction
  // ("<instrução> ( 0.00 Km )", a toll "<name>  - R$ 0.00"), numbered 0, 1, 2 ...
  void CarregarInstrucoes(const TRota& rota);

  // The lines in Posicao order, all or only the selected ones.
  std::vector<const TLinhaInstrucao*> Visiveis(bool somenteSelecionadas) const;
  // Each run of unselected lines between two selected ones shows as one "..." line (selected,
  // Posicao the next shown line's − 1); RemoverReticencias takes them out.
  void InserirReticencias();
  void RemoverReticencias();

  // A click on a line's mark: alone it toggles (not a "..." line); with Shift every line from the
  // last clicked one to it is marked. Either way it becomes the range's anchor. The line is the one
  // the view shows at that position (in the selected-only view a "..." stands for hidden ones).
  void Clicar(int32_t posicao, bool shift, bool somenteSelecionadas = false);
  void MarcarTodos(bool marcar);

  // The printed lines ("[CIDADE - UF]  " + instruction + "  -  " + toll), selected ones only, in
  // order; nothing when none is selected (the screen shows kNenhumaInstrucao).
  std::optional<std::vector<std::string>> LinhasImpressao() const;

  // "&Salvar": for each in-route stop before the last, its heading marks the stop and every other
  // line the step it was read from; the last line marks the last stop.
  void Aplicar(TRota& rota) const;

  std::vector<TLinhaInstrucao>& Linhas() { return linhas_; }
  int32_t UltimaPosicao = 0;

private:
  TLinhaInstrucao* Linha(int32_t posicao, bool somenteSelecionadas);
  std::vector<TLinhaInstrucao> linhas_;
};

}  // namespace cliente::roteirizacao
