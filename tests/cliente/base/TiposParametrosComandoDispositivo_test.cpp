// The masks of device-command parameters: kind and edit mask of each sort of mask, the values of
// a list, the check of a typed value, the vehicle variables of a text parameter and the
// date-time reading.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace teste_cliente;

TEST(TiposParametros, TipoEMascaraDeEdicaoDeCadaMascara) {
  const struct {
    QString mascara;
    int tipo;
    QString edicao;
  } casos[] = {
      {"", 1, "99/99/9999;1; "},  // nothing is left once "$DATA" is taken out
      {"$DATA", 1, "99/99/9999;1; "},
      {"$DATAHORA", 2, "99/99/9999 99:99;1; "},
      {"[ABC]", 3, "! "},
      {"[AZ]", 3, "! "},
      {"$HORA", 4, "00:00;1; "},
      {"$CENTRAL", 5, "! "},
      {"$CELULAR $DISPOSITIVO", 5, "! "},
      {"999", 6, "999"},
      {"9 9", 6, "9 9"},
      {"#8", 7, "cccccccc;1; "},
      {"%PLACA#8", 7, "cccccccc;1; "},
      {"%PLACA # %CODIGOVEICULO 3", 7, "ccc;1; "},
      {"$TELEFONE", 8, "(99)99999999"},
      // Only the first occurrence of a word is taken out.
      {"$DATA$DATA", 0, "! "},
      {"$HORA$HORA", 0, "! "},
      {"[AB", 0, "! "},
      {"]A[", 0, "! "},
      {"[A]B", 0, "! "},
      {"#", 0, "! "},
      {"#-1", 0, "! "},
      {"ABC", 0, "! "},
      {"$HORA ", 0, "! "},
  };
  for (const auto& c : casos) {
    const std::string m = c.mascara.toStdString();
    EXPECT_EQ(TipoParametro(c.mascara), c.tipo) << '"' << m << '"';
    EXPECT_EQ(MascaraParametro(c.mascara), c.edicao) << '"' << m << '"';
    EXPECT_EQ(EhParametroLista(c.mascara), c.tipo == 3) << '"' << m << '"';
  }
}

// The toolkit's input mask of every edit mask the kinds give: the registry's 0 (a digit that
// must be typed) and 9 (one that may stay blank) are the toolkit's 9 and 0.
TEST(TiposParametros, MascaraDeEntradaDeCadaMascaraDeEdicao) {
  const struct {
    QString edicao, entrada;
  } casos[] = {
      {"99/99/9999;1; ", "00/00/0000; "},
      {"99/99/9999 99:99;1; ", "00/00/0000 00:00; "},
      {"00:00;1; ", "99:99; "},
      {"999", "000; "},
      {"9 9", "0 0; "},
      {"cccccccc;1; ", "xxxxxxxx; "},
      {"ccc;1; ", "xxx; "},
      {"(99)99999999", "(00)00000000; "},
      {"! ", ""},
      {"!99/99/0000;1; ", "00/00/9999; "},
      {"!90:00;1;_", "09:99;_"},
  };
  for (const auto& c : casos) EXPECT_EQ(MascaraEntrada(c.edicao), c.entrada) << c.edicao.toStdString();
  // Each kind's edit mask gives an edit whose required digits must be typed.
  QLineEdit hora;
  hora.setInputMask(MascaraEntrada(MascaraParametro("$HORA")));
  hora.setText("1");
  EXPECT_FALSE(hora.hasAcceptableInput());
  hora.setText("1230");
  EXPECT_TRUE(hora.hasAcceptableInput());
  EXPECT_EQ(hora.text(), "12:30");
  QLineEdit data;
  data.setInputMask(MascaraEntrada(MascaraParametro("$DATA")));
  data.setText("01022025");
  EXPECT_EQ(data.displayText(), "01/02/2025");
}

TEST(TiposParametros, ValoresDaLista) {
  const struct {
    QString mascara;
    QStringList valores;
  } casos[] = {
      {"[ABC]", {"A", "B", "C"}},
      {"[ A B ]", {"A", " ", "B"}},
      {"[]", {}},
      {"[12]", {"1", "2"}},
  };
  for (const auto& c : casos) EXPECT_EQ(ListaValoresParametro(c.mascara), c.valores) << c.mascara.toStdString();
}

TEST(TiposParametros, FaixaDeValores) {
  const struct {
    QString minimo, maximo, valor;
    bool aceito;
  } casos[] = {
      {"0", "0", "qualquer", true},  // no range
      {" 5", "5 ", "", true},       {"1", "10", "1", true},  {"1", "10", "10", true},
      {"1", "10", "11", false},     {"1", "10", "0", false}, {"1", "10", "", false},
      {"", "10", "5", false},       {"1", "10", "x", false}, {"0,5", "1,5", "1", true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ValoresIguais(c.minimo, c.maximo, c.valor), c.aceito)
        << c.minimo.toStdString() << ".." << c.maximo.toStdString() << " " << c.valor.toStdString();
}

TEST(TiposParametros, ValidarValorPorTipo) {
  const struct {
    QString mascara, minimo, maximo, valor;
    bool validadorAceita;
    bool aceito;
    QString mensagem;
  } casos[] = {
      {"[ABC]", "", "", "B", true, true, ""},
      {"[ABC]", "", "", "D", true, false, "O valor \"D\" não está na lista da máscara \"[ABC]\""},
      // The mask's own first character is not a value of the list.
      {"[ABC]", "", "", "[", true, false, "O valor \"[\" não está na lista da máscara \"[ABC]\""},
      {"[AZ]", "", "", "Q", true, true, ""},
      {"999", "1", "10", "5", true, true, ""},
      {"999", "1", "10", "11", true, false, "Valor \"11\" deve estar entre os valores mínimo \"1\" e máximo \"10\""},
      {"999", "1", "10", "5", false, false, ""},  // the caller's check refuses on its own
      {"999", "0", "0", "123456", true, true, ""},
      {"$DATA", "1", "10", "lixo", true, true, ""},
      {"ABC", "1", "10", "lixo", true, true, ""},
  };
  for (const auto& c : casos) {
    TRespondedor r;
    QObject dono;
    QObject* recebido = nullptr;
    const bool resultado = ValidarValorParametro(
        c.mascara, c.minimo, c.maximo,
        [&](QObject* o) {
          recebido = o;
          return c.validadorAceita;
        },
        &dono, c.valor);
    const std::string nome = c.mascara.toStdString() + " " + c.valor.toStdString();
    EXPECT_EQ(resultado, c.aceito) << nome;
    EXPECT_EQ(r.Textos(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem}) << nome;
    if (TipoParametro(c.mascara) == 6) {
      EXPECT_EQ(recebido, &dono) << nome;
    }
  }
  // Without a check of the caller's only the range counts.
  EXPECT_TRUE(ValidarValorParametro("99", "1", "10", nullptr, nullptr, "7"));
}

TEST(TiposParametros, VariaveisDoVeiculoNaOrdemDaMascara) {
  const struct {
    QString mascara, esperado;
  } casos[] = {
      {"%PLACA#%CODIGOVEICULO", "ABC1234 : valor : 77"},
      {"%CODIGOVEICULO #8", "77 : valor"},
      {"#8", "valor"},
      {"#8 %PLACA", "valor : ABC1234"},
      {"nada", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(SubstituirVariaveisComando(c.mascara, "valor", "ABC1234", "77"), c.esperado) << c.mascara.toStdString();
}

TEST(TiposParametros, DataHoraValida) {
  const struct {
    QString valor;
    bool valida;
  } casos[] = {
      {"12/05/2024", true},
      {"12/05/2024 10:30", true},
      {"12/05/2024 10:30:59", true},
      {"10:30", true},
      {"31/02/2024", false},
      {"12/05/20", false},
      {"  /  /    ", false},
      {"", false},
      {"12/05/2024 25:00", false},
      {"12/05/2024 10:3 ", false},
      {"lixo", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(EhDataHoraValida("x", "y", c.valor, "z"), c.valida) << '"' << c.valor.toStdString() << '"';
}
