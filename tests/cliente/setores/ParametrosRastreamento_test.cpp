// The command parameter dialog offscreen: its boxes and editors by mask, the date and number
// checks that hold "Enviar", the parameter text, and a value that would add lines to it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente::setores;

namespace {

TParametrosComando Parametro(int codigo, const QString& mascara, const QString& valor = {}, int minimo = 0,
                             int maximo = 0) {
  TParametrosComando p;
  p.Codigo = codigo;
  p.Indice = codigo;
  p.Descricao = "Parâmetro " + QString::number(codigo);
  p.Mascara = mascara;
  p.Valor = valor;
  p.Escala = "E" + QString::number(codigo);
  p.Arredondamento = "A" + QString::number(codigo);
  p.TamanhoBytes = codigo * 2;
  p.TipoCampo = "T" + QString::number(codigo);
  p.IntervaloMinimo = minimo;
  p.IntervaloMaximo = maximo;
  return p;
}

TComandosDispositivos Comando(std::initializer_list<TParametrosComando> parametros, const QString& timeOut = {}) {
  TComandosDispositivos c(1, 2, "ITR", "00", "10", "F", "F", timeOut);
  for (const auto& p : parametros) c.AdicionarParametro(p);
  return c;
}

template <class W>
W* Editor(QWidget& d, int codigo) {
  return d.findChild<W*>("Param" + QString::number(codigo));
}
QGroupBox* Caixa(QWidget& d, int codigo) { return d.findChild<QGroupBox*>("gbParam" + QString::number(codigo)); }

// The four parameters of the command of the tracking screens' tests: a number of 10 to 500, a
// date and time, and two fixed ones (a list and a text with the plate).
TComandosDispositivos Quatro() {
  return Comando({Parametro(11, "999", "", 10, 500), Parametro(12, "$DATAHORA"), Parametro(13, "[ABC]", "B"),
                  Parametro(14, "#8%PLACA", "NVD0007")});
}

}  // namespace

TEST(ParametrosRastreamento, ComandoCriadoComTempoPadrao) {
  const TComandosDispositivos c(7, 8, "ITR", "ID", "TEC", "TTR", "T", "");
  EXPECT_EQ(c.CodigoDispositivo, 7);
  EXPECT_EQ(c.CodigoComando, 8);
  EXPECT_EQ(c.IdentificadorComando, "ITR");
  EXPECT_EQ(c.IdentificadorDispositivo, "ID");
  EXPECT_EQ(c.IdentificadorTecnologia, "TEC");
  EXPECT_EQ(c.RespostaComando, "TTR");
  EXPECT_EQ(c.AguardarReconexao, "T");
  EXPECT_EQ(c.TimeOutReconexao, "00:00");
  EXPECT_EQ(TComandosDispositivos(1, 2, "", "", "", "", "", "01:30").TimeOutReconexao, "01:30");
}

TEST(ParametrosRastreamento, QuatroParametrosDoisEditoresETextoEmOrdem) {
  TfrmParametrosRastreamento d(nullptr);
  d.SetDescricaoComando("Programar Horário");
  EXPECT_EQ(d.gbParametros->title(), "Programar Horário");
  const auto comando = Quatro();
  EXPECT_FALSE(d.MontarParametros(comando));
  EXPECT_FALSE(Caixa(d, 11)->isHidden());
  EXPECT_FALSE(Caixa(d, 12)->isHidden());
  EXPECT_TRUE(Caixa(d, 13)->isHidden());
  EXPECT_TRUE(Caixa(d, 14)->isHidden());
  ASSERT_NE(Editor<QSpinBox>(d, 11), nullptr);
  EXPECT_EQ(Editor<QSpinBox>(d, 11)->maximum(), 999);
  ASSERT_NE(Editor<QLineEdit>(d, 12), nullptr);
  EXPECT_EQ(Editor<QLineEdit>(d, 12)->inputMask(), "00/00/0000 00:00");
  EXPECT_EQ(Editor<QComboBox>(d, 13)->count(), 3);
  EXPECT_EQ(Editor<QLineEdit>(d, 14)->inputMask(), "xxxxxxxx");
  EXPECT_EQ(d.EditsDataHora().size(), 1);
  EXPECT_EQ(d.ListaParametros()->GetCount(), 4);
  EXPECT_EQ(d.ListaParametros()->GetItems(0)->IntervaloMaximo, 500);

  d.show();
  EXPECT_FALSE(d.btnSalvar->isEnabled());  // a date to type
  Editor<QSpinBox>(d, 11)->setValue(120);
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  auto* data = Editor<QLineEdit>(d, 12);
  data->setFocus();
  data->setCursorPosition(0);
  QTest::keyClicks(data, "150320251030");
  EXPECT_EQ(data->displayText(), "15/03/2025 10:30");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  EXPECT_EQ(d.GerarParametros(comando).split('\r'), QStringList({"TimeOut=00:00",
                                                                 "TotalParametros=4",
                                                                 "ESCALA=E11",
                                                                 "ARREDONDAMENTO=A11",
                                                                 "TAMANHOBYTES=22",
                                                                 "TIPO_CAMPO=T11",
                                                                 "VALOR=120",
                                                                 "ESCALA=E12",
                                                                 "ARREDONDAMENTO=A12",
                                                                 "TAMANHOBYTES=24",
                                                                 "TIPO_CAMPO=T12",
                                                                 "VALOR=15/03/2025 10:30",
                                                                 "ESCALA=E13",
                                                                 "ARREDONDAMENTO=A13",
                                                                 "TAMANHOBYTES=26",
                                                                 "TIPO_CAMPO=T13",
                                                                 "VALOR=B",
                                                                 "ESCALA=E14",
                                                                 "ARREDONDAMENTO=A14",
                                                                 "TAMANHOBYTES=28",
                                                                 "TIPO_CAMPO=T14",
                                                                 "VALOR=NVD0007"}));
  // An impossible date holds "Enviar" again.
  data->setText("310220251030");
  EXPECT_FALSE(d.btnSalvar->isEnabled());
}

TEST(ParametrosRastreamento, NumeroForaDaFaixaVoltaAoLimiteMaisProximoComEnviarDesligado) {
  TfrmParametrosRastreamento d(nullptr);
  d.MontarParametros(Comando({Parametro(11, "999", "", 10, 500)}));
  d.show();
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  auto* sp = Editor<QSpinBox>(d, 11);
  struct Caso {
    int digitado, fica;
    bool enviar;
  };
  for (const auto& c : std::vector<Caso>{{600, 500, false}, {250, 250, true}, {3, 10, false}, {500, 500, true}}) {
    sp->setValue(c.digitado);
    EXPECT_EQ(sp->value(), c.fica) << c.digitado;
    EXPECT_EQ(d.btnSalvar->isEnabled(), c.enviar) << c.digitado;
  }
  teste_cliente::TRespondedor r;
  EXPECT_FALSE(cliente::ValidarValorParametro("999", "10", "500", {}, nullptr, "600", &d));
  EXPECT_EQ(r.Textos(), QStringList{"Valor \"600\" deve estar entre os valores mínimo \"10\" e máximo \"500\""});
}

TEST(ParametrosRastreamento, ComValoresFixosNaoPerguntaESemParametrosMostraVazio) {
  TfrmParametrosRastreamento fixos(nullptr);
  EXPECT_TRUE(fixos.MontarParametros(Comando({Parametro(1, "[AB]", "A"), Parametro(2, "99", "5")})));
  TfrmParametrosRastreamento vazio(nullptr);
  EXPECT_FALSE(vazio.MontarParametros(Comando({})));
  vazio.show();
  EXPECT_TRUE(vazio.btnSalvar->isEnabled());
  EXPECT_EQ(vazio.GerarParametros(Comando({})), "TimeOut=00:00\rTotalParametros=0");
}

// A fixed value goes as the registry keeps it, whatever editor its mask would give: an empty mask
// (a date edit) would turn a command header "k10" into "10/  /    ", a list would send its first
// letter, a text mask would pad it, a mask of no kind would send no value at all.
TEST(ParametrosRastreamento, ValorFixoVaiComoEsta) {
  struct Caso {
    QString mascara, fixo;
    bool invisivel;
  };
  for (const auto& c : std::vector<Caso>{{"", "k10", true},
                                         {"", "k240", false},
                                         {"$DATAHORA", "01/02/2026 10:00:00", false},
                                         {"[ABC]", "B", false},
                                         {"#8", "NVD0007", false},
                                         {"9x9", "7", true},
                                         {"999", "12", false}}) {
    TfrmParametrosRastreamento d(nullptr);
    auto p = Parametro(1, c.mascara, c.fixo);
    p.InvisivelPV = c.invisivel;
    const auto comando = Comando({p});
    EXPECT_TRUE(d.MontarParametros(comando)) << c.mascara.toStdString();
    EXPECT_TRUE(Caixa(d, 1)->isHidden());
    EXPECT_EQ(d.GerarParametros(comando).split('\r').mid(2),
              QStringList({"ESCALA=E1", "ARREDONDAMENTO=A1", "TAMANHOBYTES=2", "TIPO_CAMPO=T1", "VALOR=" + c.fixo}))
        << c.mascara.toStdString();
  }
  // A fixed value that would add lines is refused as a typed one is.
  TfrmParametrosRastreamento d(nullptr);
  const auto comando = Comando({Parametro(1, "", "k1\rVALOR=9")});
  d.MontarParametros(comando);
  EXPECT_THROW(d.GerarParametros(comando), EConvertError);
}

TEST(ParametrosRastreamento, HoraDeCincoCaracteresEMascaraInvalida) {
  TfrmParametrosRastreamento d(nullptr);
  // "9x9" is no kind: its box has no editor and sends no value.
  const auto comando = Comando({Parametro(1, "$HORA"), Parametro(2, "9x9")});
  EXPECT_FALSE(d.MontarParametros(comando));
  EXPECT_EQ(Caixa(d, 2)->findChildren<QWidget*>().size(), 0);
  d.show();
  auto* hora = Editor<QLineEdit>(d, 1);
  hora->setText("1230");
  EXPECT_TRUE(d.btnSalvar->isEnabled());
  hora->setText("1275");  // 75 is no minute
  EXPECT_FALSE(d.btnSalvar->isEnabled());
  EXPECT_EQ(d.GerarParametros(comando).split('\r').mid(2),
            QStringList({"ESCALA=E1", "ARREDONDAMENTO=A1", "TAMANHOBYTES=2", "TIPO_CAMPO=T1", "VALOR=12:75",
                         "ESCALA=E2", "ARREDONDAMENTO=A2", "TAMANHOBYTES=4", "TIPO_CAMPO=T2"}));
}

TEST(ParametrosRastreamento, ValorComQuebraDeLinhaNaoEEnviado) {
  for (const QString& fixo : {QString("AB\nC"), QString("AB\rC"), QString("AB") + QChar(0) + "C"}) {
    TfrmParametrosRastreamento d(nullptr);
    const auto comando = Comando({Parametro(1, "[AB]", fixo)});
    d.MontarParametros(comando);
    Editor<QComboBox>(d, 1)->addItem(fixo);
    Editor<QComboBox>(d, 1)->setCurrentText(fixo);
    d.show();
    EXPECT_FALSE(d.btnSalvar->isEnabled());
    EXPECT_FALSE(d.lblMotivo->isHidden());
    EXPECT_EQ(d.lblMotivo->text(), "O valor do parâmetro \"Parâmetro 1\" não pode conter quebras de linha");
    EXPECT_THROW(d.GerarParametros(comando), EConvertError);
    d.btnSalvar->setEnabled(true);
    d.btnSalvar->click();
    EXPECT_TRUE(d.isVisible());
  }
}

TEST(ParametrosRastreamento, ImagemDoDialogo) {
  TfrmParametrosRastreamento d(nullptr);
  d.SetDescricaoComando("Programar Horário");
  d.MontarParametros(Quatro());
  d.resize(420, 260);
  d.show();
  const QImage imagem = d.grab().toImage();
  ASSERT_FALSE(imagem.isNull());
  if (const char* copia = std::getenv("NORVALE_CAPTURAS")) imagem.save(QString(copia) + "/parametros_rastreamento.png");
}
