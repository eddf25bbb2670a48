// The configuration value dialog offscreen: which boxes it asks, the number box's limits and its
// refusal of pasted text, the date checks that hold "Enviar", and the parameter text it makes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cliente/comum/unParametrosRastreamentoGrupoCG.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace teste_cliente;

namespace {

// Indice takes the code as well, and the ranges, scale, rounding, size and field type keep their
// defaults. A test that needs others sets them before it builds the command.
TParametrosComando Parametro(int codigo, const QString& mascara, const QString& valor = {}) {
  TParametrosComando p;
  p.Codigo = codigo;
  p.Indice = codigo;
  p.Descricao = "Parâmetro " + QString::number(codigo);
  p.Mascara = mascara;
  p.Valor = valor;
  return p;
}

// The initializer list copies the parameters, so a change made to one after this call does not
// reach the command. A blank `timeOut` comes out of GerarParametros as "TimeOut=00:00".
TComandosDispositivos Comando(std::initializer_list<TParametrosComando> parametros, const QString& timeOut = {}) {
  auto c = TComandosDispositivos::Create2(1, 2, "ITR", "00", "10", "F", "F", timeOut);
  for (const auto& p : parametros) c.AdicionarParametro2(p);
  return c;
}

// Boxes are found by object name, "gbParam77" for code 77; the result is null when the dialog made
// no such box.
QGroupBox* Caixa(QWidget& d, int codigo) { return d.findChild<QGroupBox*>("gbParam" + QString::number(codigo)); }
// W is part of the search: a control of another class under the same name gives null. The default
// suits text, date and number boxes, and QWidget finds a control of whatever kind.
template <class W = QLineEdit>
W* Controle(QWidget& d, int codigo) {
  return d.findChild<W*>("Param" + QString::number(codigo));
}

}  // namespace

// MontarParametros answers true only when there are parameters and none of them needs asking. A
// value made only of blanks counts as no value, and an empty command gives false, not true.
TEST(ParametrosGrupoCG, ParametrosComValorOuOcultosNaoSaoPerguntados) {
  auto oculto = Parametro(2, "$DATA");
  oculto.InvisivelPV = true;
  const struct {
    const char* nome;
    TComandosDispositivos comando;
    bool semPerguntas;
  } casos[] = {
      {"com valor e oculto", Comando({Parametro(1, "99", "5"), oculto}), true},
      {"valor só de brancos", Comando({Parametro(1, "99", "   ")}), false},
      {"um a perguntar", Comando({Parametro(1, "99", "5"), Parametro(3, "[AB]")}), false},
      {"sem parâmetros", Comando({}), false},
  };
  for (const auto& c : casos) {
    TfrmParametrosRastreamentoGrupoCG d(nullptr);
    EXPECT_EQ(d.MontarParametros(c.comando), c.semPerguntas) << c.nome;
    for (const auto& p : c.comando.Parametros) {
      auto* gb = Caixa(d, p.Codigo);
      ASSERT_NE(gb, nullptr) << c.nome;
      // isHidden() tells the box's own state. isVisible() would be false for each box here, since
      // the dialog is never shown.
      EXPECT_EQ(gb->isHidden(), !p.Valor.trimmed().isEmpty() || p.InvisivelPV) << c.nome << " " << p.Codigo;
      EXPECT_EQ(gb->title(), p.Descricao);
      EXPECT_EQ(gb->height(), 50);
    }
  }
  // Without parameters the dialog still shows, with nothing holding "Enviar".
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  d.MontarParametros(Comando({}));
  d.show();
  EXPECT_TRUE(d.btnSalvar->isEnabled());
}

TEST(ParametrosGrupoCG, CaixaDeCadaTipoDeMascara) {
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  // Parameter 6 has a value, so its box is hidden, yet its edit is still made and filled like the
  // others.
  d.MontarParametros(
      Comando({Parametro(1, "[XYZ]"), Parametro(2, "$CENTRAL"), Parametro(3, "$HORA"), Parametro(4, "999"),
               Parametro(5, "$DATA"), Parametro(6, "#4", "AB"), Parametro(7, "$TELEFONE"), Parametro(8, "ABC")}));
  auto* lista = Controle<QComboBox>(d, 1);
  ASSERT_NE(lista, nullptr);
  // A bracket mask offers one item per letter, with the first already chosen: "[XYZ]" gives X, Y
  // and Z.
  EXPECT_EQ(lista->count(), 3);
  EXPECT_EQ(lista->currentText(), "X");
  ASSERT_NE(Controle<QComboBox>(d, 2), nullptr);
  EXPECT_EQ(Controle<QComboBox>(d, 2)->count(), 0);
  for (int codigo : {3, 4, 5, 6, 7}) {
    auto* e = Controle(d, codigo);
    ASSERT_NE(e, nullptr) << codigo;
    EXPECT_EQ(e->geometry().topLeft(), QPoint(5, 25)) << codigo;
    EXPECT_EQ(e->width(), 345) << codigo;
    EXPECT_EQ(e->property("Tag").toInt(), codigo);
  }
  EXPECT_EQ(Controle(d, 6)->displayText(), "AB  ");  // the edit keeps its mask's width
  EXPECT_EQ(Controle<QWidget>(d, 8), nullptr);       // a mask of no kind has no box to fill
  EXPECT_NE(Caixa(d, 8), nullptr);
}

// With IntervaloMaximo left unset the limit comes from the mask: "99" allows up to 99, and the box
// takes two characters.
TEST(ParametrosGrupoCG, NumeroSemMaximoTomaAMascara) {
  auto p = Parametro(9, "99");
  p.IntervaloMinimo = 1;
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  d.MontarParametros(Comando({p}));
  auto* spin = Controle(d, 9);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->toolTip(), "Informe um valor entre: 1 e 99 .");
  EXPECT_EQ(spin->text(), "1");  // a blank value is 0, brought into the range
  spin->clear();
  // The third digit is dropped by the length limit, so "100" stays as "10", which lies in the
  // range.
  QTest::keyClicks(spin, "100");
  EXPECT_EQ(spin->text(), "10");  // no more characters than the maximum has
  EXPECT_TRUE(d.ValorInteiroValido());
  const struct {
    QString texto;
    bool valido;
  } casos[] = {{"99", true}, {"1", true}, {"0", false}, {"", false}};
  for (const auto& c : casos) {
    // setText does not pass through a validator, so it can put in values that typing might not.
    // That leaves ValorInteiroValido as the check under test; an empty text fails it too.
    spin->setText(c.texto);
    EXPECT_EQ(d.ValorInteiroValido(), c.valido) << c.texto.toStdString();
  }

  // "Enviar" refuses a value out of range and keeps the dialog open.
  d.show();
  spin->setText("0");
  {
    TRespondedor r;
    d.btnSalvar->click();
    ASSERT_TRUE(Aguardar([&] { return !r.Textos().isEmpty(); }));
    EXPECT_EQ(r.Textos(), QStringList{"Valor inválido (min.: 1 e máx.: 99)!"});
  }
  EXPECT_TRUE(d.isVisible());
  // The maximum itself is accepted, so the range is inclusive, and the same button now closes the
  // dialog.
  spin->setText("99");
  d.btnSalvar->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// A maximum of up to 15 digits wins over the mask, even when it has more digits than the mask:
// 2147483648 with "999" gives a box of 10 characters. From 16 digits on the mask decides, so the
// limit falls back to 999.
TEST(ParametrosGrupoCG, MaximoDeAteQuinzeDigitosMantidoInteiro) {
  const struct {
    int64_t maximo;
    QString mascara;
    QString maximoEfetivo;
  } casos[] = {
      {2147483648LL, "999", "2147483648"},
      {999999999999999LL, "999", "999999999999999"},
      {1000000000000000LL, "999", "999"},  // 16 digits: as if there were no maximum
      {0, "ABC9", "9999"},                 // not a number mask (kind 0 has no box)
      {0, "9999999", "9999999"},
  };
  for (const auto& c : casos) {
    auto p = Parametro(4, c.mascara);
    p.IntervaloMaximo = c.maximo;
    p.TipoCampo = "W";
    p.TamanhoBytes = 8;
    TfrmParametrosRastreamentoGrupoCG d(nullptr);
    d.MontarParametros(Comando({p}));
    auto* spin = Controle(d, 4);
    if (c.mascara == "ABC9") {
      EXPECT_EQ(spin, nullptr);
      continue;
    }
    ASSERT_NE(spin, nullptr) << c.maximo;
    EXPECT_EQ(spin->toolTip(), "Informe um valor entre: 0 e " + c.maximoEfetivo + " .") << c.maximo;
    EXPECT_EQ(spin->maxLength(), c.maximoEfetivo.size()) << c.maximo;
    spin->setText(c.maximoEfetivo);
    EXPECT_TRUE(d.ValorInteiroValido()) << c.maximo;
    // The parameter passed in has no value of its own, so VALOR can only come from what the box
    // holds. It is the last entry and no \r follows it.
    EXPECT_TRUE(d.GerarParametros(Comando({p})).endsWith("\rVALOR=" + c.maximoEfetivo)) << c.maximo;
  }
}

// The button's state follows the edits at each change: it is enabled only while all the asked
// boxes hold a complete, valid value. Parameter 3 has a value, so its "x" does not hold the
// button.
TEST(ParametrosGrupoCG, EnviarEsperaDatasCompletas) {
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  d.MontarParametros(Comando({Parametro(1, "$DATA"), Parametro(2, "$HORA"), Parametro(3, "$DATAHORA", "x")}));
  d.show();
  EXPECT_FALSE(d.btnSalvar->isEnabled());
  auto* data = Controle(d, 1);
  auto* hora = Controle(d, 2);
  QTest::keyClicks(hora, "1230");
  EXPECT_FALSE(d.btnSalvar->isEnabled());  // the date is still blank
  QTest::keyClicks(data, "120520");
  // The mask supplies the slashes and keeps blanks for the digits still to come, so "120520" shows
  // as 12/05/20 plus two blanks and counts as incomplete.
  EXPECT_EQ(data->displayText(), "12/05/20  ");
  EXPECT_FALSE(d.btnSalvar->isEnabled());
  QTest::keyClicks(data, "24");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  // The first pair may pass 23, as 59:59 shows, but 75 in the second pair is refused. A missing
  // digit or an empty box also holds the button.
  const struct {
    QString hora;
    bool aceita;
  } casos[] = {{"12:75", false}, {"12:3", false}, {"59:59", true}, {"", false}, {"00:00", true}};
  for (const auto& c : casos) {
    hora->setText(c.hora);
    EXPECT_EQ(d.btnSalvar->isEnabled(), c.aceita) << c.hora.toStdString();
  }
  // All the digits are there, but February has no day 31, so the calendar is checked too;
  // 29/02/2024 passes because 2024 is a leap year.
  data->setText("31/02/2024");
  EXPECT_FALSE(d.btnSalvar->isEnabled());
  data->setText("29/02/2024");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  // A box with a fixed value is not checked.
  Controle(d, 3)->setText("99/99/9999 99:99");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
}

// A maximum on a date box is no numeric limit: with 1 set, a full date and time is still accepted,
// and one missing minute digit holds the button.
TEST(ParametrosGrupoCG, DataComMaximoPedeDataHoraValida) {
  auto p = Parametro(5, "$DATAHORA");
  p.IntervaloMaximo = 1;
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  d.MontarParametros(Comando({p}));
  d.show();
  auto* e = Controle(d, 5);
  e->setText("12/05/2024 10:30");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  e->setText("12/05/2024 10:3");
  EXPECT_FALSE(d.btnSalvar->isEnabled());
}

TEST(ParametrosGrupoCG, CtrlVNaoColaNoNumero) {
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  // Mask "9999" leaves room for a paste: 12 followed by 77 would be 1277, within both length and
  // range. Only the refusal itself can keep the text at "12".
  d.MontarParametros(Comando({Parametro(6, "9999", "12")}));
  d.show();
  auto* spin = Controle(d, 6);
  QApplication::clipboard()->setText("77");
  // The same keys paste into an ordinary edit.
  QLineEdit comum;
  QTest::keyClick(&comum, Qt::Key_V, Qt::ControlModifier);
  // If the clipboard or the shortcut did not work offscreen, the number box would seem to refuse
  // the paste, so the test stops here first.
  ASSERT_EQ(comum.text(), "77");
  spin->setCursorPosition(2);
  QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(spin, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(spin->text(), "12");
  QTest::keyClicks(spin, "3");
  EXPECT_EQ(spin->text(), "123");
}

// The text has a header with the time-out and the count, then one group per parameter in the order
// they were added, joined by \r with none at the end.
TEST(ParametrosGrupoCG, TextoDosParametros) {
  auto lista = Parametro(10, "[ABC]");
  lista.Escala = "01:01";
  lista.Arredondamento = "T";
  lista.TamanhoBytes = 1;
  lista.TipoCampo = "S";
  auto numero = Parametro(20, "999", "42");
  numero.IntervaloMaximo = 500;
  numero.Escala = "1:10";
  numero.Arredondamento = "F";
  numero.TamanhoBytes = 2;
  numero.TipoCampo = "W";
  // Mask "ABC" makes no control, so this parameter's group has no VALOR entry, though it still
  // counts in TotalParametros.
  auto semTipo = Parametro(30, "ABC");
  semTipo.TipoCampo = "S";
  auto hora = Parametro(40, "$HORA");
  auto texto = Parametro(50, "#4", "AB");
  const auto comando = Comando({lista, numero, semTipo, hora, texto});
  TfrmParametrosRastreamentoGrupoCG d(nullptr);
  EXPECT_FALSE(d.MontarParametros(comando));
  // Index 1 of "[ABC]" is B, the value the text below expects.
  Controle<QComboBox>(d, 10)->setCurrentIndex(1);
  QTest::keyClicks(Controle(d, 40), "1230");
  EXPECT_EQ(d.GerarParametros(comando),
            "TimeOut=00:00\rTotalParametros=5\r"
            "ESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=1\rTIPO_CAMPO=S\rVALOR=B\r"
            "ESCALA=1:10\rARREDONDAMENTO=F\rTAMANHOBYTES=2\rTIPO_CAMPO=W\rVALOR=42\r"
            "ESCALA=\rARREDONDAMENTO=\rTAMANHOBYTES=0\rTIPO_CAMPO=S\r"
            "ESCALA=\rARREDONDAMENTO=\rTAMANHOBYTES=0\rTIPO_CAMPO=\rVALOR=12:30\r"
            "ESCALA=\rARREDONDAMENTO=\rTAMANHOBYTES=0\rTIPO_CAMPO=\rVALOR=AB  ");
  ASSERT_NE(d.LocalizarParametro(20), nullptr);
  EXPECT_EQ(d.LocalizarParametro(20)->Escala, "1:10");
  // The lookup goes by code and gives null for a code that was not added.
  EXPECT_EQ(d.LocalizarParametro(21), nullptr);
}

// The single parameter is asked even though it has a value and is marked InvisivelPV. The time-out
// here reads "0", not the "00:00" of a command with a blank one. Cancelling gives no text at all,
// even after a choice was made in the list.
TEST(ParametrosGrupoCG, PedirParametroCGEnviarECancelar) {
  auto p = Parametro(77, "[XYZ]", "Y");  // the value it had is not offered
  p.InvisivelPV = true;
  p.Escala = "01:01";
  p.Arredondamento = "T";
  p.TamanhoBytes = 1;
  p.TipoCampo = "S";
  const struct {
    const char* botao;
    std::optional<QString> esperado;
  } casos[] = {
      {"btnSalvar", QString("TimeOut=0\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=1\r"
                            "TIPO_CAMPO=S\rVALOR=Z")},
      {"btnCancelar", std::nullopt},
  };
  for (const auto& c : casos) {
    // PedirParametroCG does not return until its dialog closes, so the answer has to come from a
    // timer that runs in the dialog's own event loop.
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TfrmParametrosRastreamentoGrupoCG*>(QApplication::activeModalWidget());
      // The timer may tick before the dialog is up or again after the click; the property limits
      // the answer to one per dialog.
      if (!d || !d->isVisible() || d->property("respondido").toBool()) return;
      d->setProperty("respondido", true);
      EXPECT_EQ(d->windowTitle(), "Parametros do Comando");
      EXPECT_FALSE(Caixa(*d, 77)->isHidden());
      // Index 2 of "[XYZ]" is Z, which differs both from the first item and from the old value Y.
      Controle<QComboBox>(*d, 77)->setCurrentIndex(2);
      d->findChild<QPushButton*>(c.botao)->click();
    });
    vigia.start();
    EXPECT_EQ(PedirParametroCG(nullptr, p), c.esperado) << c.botao;
  }
}
