#pragma once
// An alarm event's weights with their validity ("Adicionar" of the weight page) on the page's
// table of "OperacoesAlarmes.AlarmePesoVigente" (newest validity first): a weight of the chosen
// day replaces the one of that day when the user agrees, the open weight before it is closed at
// the chosen day, and later weights are either all deactivated or kept with the new one fitted
// between them. The questions go to the caller; nothing reaches the server here (the dialog's
// "Salvar" applies the table).
#include <functional>
#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente::alarmes {

enum class TRespostaPosteriores { Sim, Nao, Cancelar };

struct TPerguntasPeso {
  // " O peso já existe para o dia ." ... "Deseja substituir ?": true for "Sim".
  std::function<bool(const std::string& texto)> SubstituirDia;
  // The question about the weights valid from the chosen day on.
  std::function<TRespostaPosteriores(const std::string& texto)> SubstituirPosteriores;
  std::function<void(const std::string& texto)> Mensagem;
};

// The texts of the two questions for a date text ("01/03/2024").
std::string TextoSubstituirDia(const std::string& data);
std::string TextoSubstituirPosteriores(const std::string& data);

// Adds the weight valid from `dia` (a whole day) entered at `agora`; false when the weight text is
// refused or the user abandoned the addition (the rows then keep what the answers before
// changed, as the page does). The table ends sorted newest validity first and filtered to the
// active rows.
bool AdicionarPeso(tabelas::Tabela& pesos, int codigoAlarmeEvento, double dia, double agora, const std::string& peso,
                   const std::string& permitido, const TPerguntasPeso& perguntas);

}  // namespace cliente::alarmes
