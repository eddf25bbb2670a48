#pragma once
// The masks of device-command parameters. A parameter stored with a command (device technologies,
// operations, travel plans, scripts, configuration groups) carries a mask text that says how its
// value is asked for: a date, a date and time, a list of letters, a time, one of the device's
// addresses, a number of so many digits, a text with vehicle variables or a telephone.
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace cliente {

// The kind of a mask, the first test that holds winning: 1 date ("$DATA"), 2 date and time
// ("$DATAHORA"), 3 bracketed list ("[ABC]"), 4 time ("$HORA"), 5 device addresses ("$CENTRAL",
// "$CELULAR", "$DISPOSITIVO"), 6 number (nines only), 7 text of n characters ("#n", with
// "%PLACA" and "%CODIGOVEICULO" beside it), 8 telephone ("$TELEFONE"), 0 none of them.
int TipoParametro(const QString& mascara);
// The mask is a bracketed list of values (the test of kind 3).
bool EhParametroLista(const QString& mascara);
// The edit mask of the mask's kind, in the "mask;save literals;blank" form the registry keeps:
// kind 1 "99/99/9999;1; ", 2 "99/99/9999 99:99;1; ", 4 "00:00;1; ", 6 the mask itself, 7 "c"
// n times and ";1; ", 8 "(99)99999999", "! " for every other kind.
QString MascaraParametro(const QString& mascara);
// The toolkit's input mask of an edit mask in the registry's "mask;save literals;blank" form:
// the registry's '0' (a digit that must be typed) and '9' (a digit that may be left blank) are
// the toolkit's '9' and '0'; literals are always kept. "" for a mask that asks nothing ("! ").
QString MascaraEntrada(const QString& mascara);
// The values of a list mask: its first "[" and first "]" taken out, the rest trimmed, one value
// per character left.
QStringList ListaValoresParametro(const QString& mascara);
// No range (the trimmed minimum equals the trimmed maximum), or minimum <= valor <= maximum as
// numbers; false when one of them is blank or not a number.
bool ValoresIguais(const QString& minimo, const QString& maximo, const QString& valor);
// The check of a typed value against its mask: a list value must be in the list, a number must
// pass validador (when given, called with dono) and lie in its range; every other kind passes.
// A refusal other than validador's is told to the user (boxes over pai).
bool ValidarValorParametro(const QString& mascara, const QString& minimo, const QString& maximo,
                           const std::function<bool(QObject*)>& validador, QObject* dono, const QString& valor,
                           QWidget* pai = nullptr);
// The text a kind-7 parameter sends: the value, the plate and the vehicle code, each where the
// mask has "#", "%PLACA" and "%CODIGOVEICULO", in the order they stand there, joined by " : ".
QString SubstituirVariaveisComando(const QString& mascara, const QString& valor, const QString& placa,
                                   const QString& codigoVeiculo);
// The value reads as a date and time as the screens write them ("dd/mm/yyyy", "dd/mm/yyyy hh:nn",
// "dd/mm/yyyy hh:nn:ss", "hh:nn", "hh:nn:ss"); the other arguments play no part.
bool EhDataHoraValida(const QString& minimo, const QString& maximo, const QString& valor, const QString& escala);

}  // namespace cliente
