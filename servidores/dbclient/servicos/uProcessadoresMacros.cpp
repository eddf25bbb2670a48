#include "servidores/dbclient/servicos/uProcessadoresMacros.h"

namespace dbclient {

void AdicionarProcessadoresMacros(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // A clone only adds rows: nothing of a stored macro, status or flag is changed or deleted here.
  for (const char* nome : {"Macros2.Clonar.Lista", "Macros2.Clonar.ListaConf", "Macros2.Clonar.Visibilidade",
                           "Macros2.Clonar.RegrasConsulta", "Macros2.Clonar.TabelaDinamica", "Macros2.Clonar.Status",
                           "Macros2.Clonar.FlagsStatus", "Macros2.Clonar.Flags"})
    p[nome] = {.Nome = std::string("bp_") + nome, .Insere = true, .Altera = false};
  // The alarm event of a macro follows its new tree items; it is never created here.
  p["Operacoes.Macros2"] = {.Nome = "bp_OperacoesMacros2", .Insere = false, .Altera = true};
}

}  // namespace dbclient
