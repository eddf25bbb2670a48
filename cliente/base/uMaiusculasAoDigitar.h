#pragma once
// An edit whose typed text is upper-cased as the screens' upper-case fields are: the letters a to
// z only (accented letters keep their case), the cursor kept where it was. The edit is marked, so
// that a record editor's binding stores the text as shown, whichever of the two was set up first.
#include <QLineEdit>
#include <QVariant>

namespace cliente {

inline constexpr const char* kPropriedadeMaiusculas = "norvaleMaiusculas";

inline QString MaiusculasAZ(QString t) {
  for (QChar& c : t)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return t;
}

inline bool EditEmMaiusculas(const QLineEdit* edit) { return edit->property(kPropriedadeMaiusculas).toBool(); }

inline void MaiusculasAoDigitar(QLineEdit* edit) {
  edit->setProperty(kPropriedadeMaiusculas, true);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    const QString m = MaiusculasAZ(t);
    if (m == t) return;
    const int p = edit->cursorPosition();
    edit->setText(m);
    edit->setCursorPosition(p);
  });
}

}  // namespace cliente
