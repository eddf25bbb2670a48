#pragma once
// The pickers of a server event's generating event or of a comparison event, by origin ("MAC" the
// macro group editor, "TER" the terminal image editor, "MC2" the Macro 2 editor). The alarm rule
// dialog asks them; the screens that offer a pick register theirs here, below both, so that neither
// family includes the other. Until one is registered, its origin's pick buttons are disabled.
#include <QString>

#include <functional>
#include <map>
#include <utility>

class QWidget;

namespace cliente {

// What a picker answers: the chosen leaf of a macro group or a Macro 2 tree, an item of a
// terminal image, or (origin "Eventos") an alarm event of the same alarm.
struct TEventoEscolhido {
  // The leaf's or item's code; for "Eventos" the alarm event's CODIGO, -1 when it has no row.
  int Codigo = 0;
  // "M", "P", "VV" (macro group); "FN", "CP", "VV" (image item); "F", "C", "V" (Macro 2); empty for "Eventos".
  QString Tipo;
  // The valid value's own value, shown in brackets; may be empty.
  QString Marca;
  QString Descricao;
};

// The source (macro, image or tree code) and the operation in, the chosen leaf out; false when
// cancelled.
using SeletorOrigem = std::function<bool(QWidget* dono, int fonte, int codigoOperacao, TEventoEscolhido& escolha)>;

inline std::map<QString, SeletorOrigem>& SeletoresOrigem() {
  static std::map<QString, SeletorOrigem> s;
  return s;
}

// An empty picker takes the origin's away.
inline void RegistrarSeletorOrigem(const QString& origem, SeletorOrigem seletor) {
  SeletoresOrigem()[origem] = std::move(seletor);
}

// The origin's picker, or null when none is registered.
inline const SeletorOrigem* SeletorOrigemRegistrado(const QString& origem) {
  auto it = SeletoresOrigem().find(origem);
  return it == SeletoresOrigem().end() || !it->second ? nullptr : &it->second;
}

}  // namespace cliente
