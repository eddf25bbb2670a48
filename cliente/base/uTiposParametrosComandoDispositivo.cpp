#include "cliente/base/uTiposParametrosComandoDispositivo.h"

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/valor.h"

#include <algorithm>
#include <array>
#include <optional>

namespace cliente {

namespace {

// A word of the mask is taken out where it first stands only.
QString SemPrimeira(QString texto, const QString& palavra) {
  const int i = texto.indexOf(palavra);
  if (i >= 0) texto.remove(i, palavra.size());
  return texto;
}

bool EhData(const QString& m) { return SemPrimeira(m, "$DATA").isEmpty(); }
bool EhDataHora(const QString& m) { return SemPrimeira(m, "$DATAHORA").isEmpty(); }
bool EhHora(const QString& m) { return SemPrimeira(m, "$HORA").isEmpty(); }
bool EhEndereco(const QString& m) {
  return SemPrimeira(SemPrimeira(SemPrimeira(m, "$CENTRAL"), "$CELULAR"), "$DISPOSITIVO").trimmed().isEmpty();
}
bool EhNumero(const QString& m) { return QString(m).remove('9').trimmed().isEmpty(); }
bool EhTelefone(const QString& m) { return SemPrimeira(m, "$TELEFONE").isEmpty(); }

// The n of a "#n" mask, when it is one.
std::optional<int> TamanhoTexto(const QString& m) {
  if (!m.contains('#')) return std::nullopt;
  const QString resto = SemPrimeira(SemPrimeira(SemPrimeira(m, "%PLACA"), "%CODIGOVEICULO"), "#").trimmed();
  bool ok = false;
  const int n = resto.toInt(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

std::optional<double> LerNumero(const QString& texto) {
  const QString t = texto.trimmed();
  bool ok = false;
  double v = t.toDouble(&ok);
  if (!ok) v = QString(t).replace(',', '.').toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

bool EhParametroLista(const QString& mascara) {
  const int abre = mascara.indexOf('[');
  const int fecha = mascara.indexOf(']');
  if (abre < 0 || fecha <= abre) return false;
  return QString(mascara).remove(abre, fecha - abre + 1).isEmpty();
}

int TipoParametro(const QString& mascara) {
  if (EhData(mascara)) return 1;
  if (EhDataHora(mascara)) return 2;
  if (EhParametroLista(mascara)) return 3;
  if (EhHora(mascara)) return 4;
  if (EhEndereco(mascara)) return 5;
  if (EhNumero(mascara)) return 6;
  if (TamanhoTexto(mascara)) return 7;
  if (EhTelefone(mascara)) return 8;
  return 0;
}

QString MascaraParametro(const QString& mascara) {
  if (EhData(mascara)) return "99/99/9999;1; ";
  if (EhDataHora(mascara)) return "99/99/9999 99:99;1; ";
  if (EhHora(mascara)) return "00:00;1; ";
  if (EhNumero(mascara)) return mascara;
  if (const auto n = TamanhoTexto(mascara)) return QString(*n, 'c') + ";1; ";
  if (EhTelefone(mascara)) return "(99)99999999";
  return "! ";
}

QStringList ListaValoresParametro(const QString& mascara) {
  const QString resto = SemPrimeira(SemPrimeira(mascara, "["), "]").trimmed();
  QStringList valores;
  for (const QChar c : resto) valores << QString(c);
  return valores;
}

bool ValoresIguais(const QString& minimo, const QString& maximo, const QString& valor) {
  if (minimo.trimmed() == maximo.trimmed()) return true;
  const auto mi = LerNumero(minimo), ma = LerNumero(maximo), v = LerNumero(valor);
  if (!mi || !ma || !v) return false;
  return *mi <= *v && *v <= *ma;
}

bool ValidarValorParametro(const QString& mascara, const QString& minimo, const QString& maximo,
                           const std::function<bool(QObject*)>& validador, QObject* dono, const QString& valor,
                           QWidget* pai) {
  switch (TipoParametro(mascara)) {
    case 3:
    case 5:
      // A value found only at the mask's first character (its "[") is not one of the list.
      if (mascara.trimmed() == "[AZ]" || mascara.indexOf(valor) > 0) return true;
      MensagemFmt("O valor \"%s\" não está na lista da máscara \"%s\"", {valor, mascara}, pai);
      return false;
    case 6:
      if (validador && !validador(dono)) return false;
      if (ValoresIguais(minimo, maximo, valor)) return true;
      MensagemFmt("Valor \"%s\" deve estar entre os valores mínimo \"%s\" e máximo \"%s\"", {valor, minimo, maximo},
                  pai);
      return false;
    default: return true;
  }
}

QString SubstituirVariaveisComando(const QString& mascara, const QString& valor, const QString& placa,
                                   const QString& codigoVeiculo) {
  struct Lugar {
    int posicao;
    const QString* texto;
  };
  std::array<Lugar, 3> lugares{{{static_cast<int>(mascara.indexOf('#')), &valor},
                                {static_cast<int>(mascara.indexOf("%PLACA")), &placa},
                                {static_cast<int>(mascara.indexOf("%CODIGOVEICULO")), &codigoVeiculo}}};
  std::stable_sort(lugares.begin(), lugares.end(),
                   [](const Lugar& a, const Lugar& b) { return a.posicao < b.posicao; });
  QStringList partes;
  for (const auto& l : lugares)
    if (l.posicao >= 0) partes << *l.texto;
  return partes.join(" : ").trimmed();
}

bool EhDataHoraValida(const QString&, const QString&, const QString& valor, const QString&) {
  const std::string texto = valor.trimmed().toStdString();
  double dt = 0;
  if (tabelas::LerDataHoraTexto(texto, dt)) return true;
  return plataforma::LerDataHora("hh:nn:ss", texto).has_value() || plataforma::LerDataHora("hh:nn", texto).has_value();
}

// The registry keeps edit masks as "mask;save literals;blank" with the digit and character
// letters of its first editor ('0' a digit that must be typed, '9' one that may be left blank,
// 'c' any character that may be left blank); the toolkit's input masks say it the other way
// round. Literals are always kept, so the edit's text has the mask's length.
QString MascaraEntrada(const QString& mascara) {
  const QStringList partes = mascara.split(';');
  const QString branco = partes.size() >= 3 && !partes[2].isEmpty() ? partes[2].left(1) : QString(" ");
  QString qt;
  const QString& m = partes[0];
  for (int i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    switch (c.unicode()) {
      case '!':  // leading blanks trimmed: nothing to say to the toolkit
        break;
      case '0': qt += '9'; break;
      case '9': qt += '0'; break;
      case 'c': qt += 'x'; break;
      case 'C': qt += 'X'; break;
      case 'L': qt += 'A'; break;
      case 'l': qt += 'a'; break;
      case 'A': qt += 'N'; break;
      case 'a': qt += 'n'; break;
      case '#': qt += '#'; break;
      case '>':
      case '<': qt += c; break;
      case '\\':
        if (i + 1 < m.size()) qt += QString("\\") + m[++i];
        break;
      default:
        if (QString("AaNnXx90Dd#HhBb><![]{}\\").contains(c)) qt += '\\';
        qt += c;
    }
  }
  // "! " asks nothing: no input mask rather than one fixed blank.
  if (qt.trimmed().isEmpty()) return {};
  return qt + ';' + branco;
}

}  // namespace cliente
