#pragma once
// An edit whose typed text is upper-cased as the screens' upper-case fields are: the letters a to
// z only (accented letters keep their case), the cursor kept where it was.
#include <QLineEdit>

namespace cliente {

inline void MaiusculasAoDigitar(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    QString m = t;
    for (QChar& c : m)
      if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    if (m == t) return;
    const int p = edit->cursorPosition();
    edit->setText(m);
    edit->setCursorPosition(p);
  });
}

}  // namespace cliente
