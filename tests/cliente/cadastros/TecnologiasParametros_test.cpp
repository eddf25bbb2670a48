// The technology editor's parameters end to end against PonteCliente on the demonstration
// database (loopback, Qt offscreen): the fixed value as it is kept; the event and command
// parameters' dialog (an event's hidden defaults, the integer check only for numeric masks); the
// CG parameters' dialog (a device-address mask that asks no value, the "W" 64-bit rule, the
// identifier unique whatever the case) and their trees; and the CG propagation of a save, with the
// server's own broker: the vehicles that take a changed fixed value from their device type get a
// new CRC (a vehicle with its own or its group's value keeps its CRC, a vehicle without a CG group
// is never considered), one entry per vehicle, a parameter the save creates included, and the
// server is told the technology changed.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/comum/uCadastrosComum.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_cli;
using cliente::TfrmInformarComandoParametro;
using cliente::TfrmInformarDispositivoParametro;
using cliente::TfrmTecnologiaEdit;
using teste_cadastros::NoEditor;
using teste_cliente::TRespondedor;

// Technology 9601 with a device type of identifier "96", an event, a command and three CG
// parameters (two of the device, one of the vehicle); four vehicles with that device: 9641 in CG
// group 9641 with no values of its own, 9642 in the same group with its own value of 9631, 9643
// in group 9642, which has a value of 9631, and 9644 without a CG group. Their CRCs start at
// 99999, which no drawn CRC reaches. Vehicle 9645, of company 9645 ("OUTRAP", whose administrator
// is ADMOUTRA) and its CG group 9643, carries the same device and no values of its own.
constexpr int kOutra = 9645;
std::vector<std::string> ComandosTecnologia() {
  std::vector<std::string> sql = {
      "DELETE FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO BETWEEN 9641 AND 9645",
      "DELETE FROM VEICULOS_CG WHERE CODIGO_VEICULO BETWEEN 9641 AND 9645",
      "DELETE FROM CG_GERAL_GRUPOS WHERE CODIGO_CG_GERAL IN (9641, 9642, 9643)",
      "DELETE FROM CG_GERAL WHERE CODIGO IN (9641, 9642, 9643)",
      "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO BETWEEN 9641 AND 9645",
      "DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO BETWEEN 9641 AND 9645",
      "DELETE FROM DISPOSITIVOS WHERE CODIGO BETWEEN 9641 AND 9645",
      "DELETE FROM VEICULOS WHERE CODIGO BETWEEN 9641 AND 9645",
      fmt::format("UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, VISIBILIDADE, CODIGOPAIS, "
                  "GMT_DEFAULT, USAR_GMT_OPERACAO, APAGADO) VALUES ({0}, 'OUTRA P', 'OUTRAP', 'T', 'T', 1, -3, 'F', "
                  "'F') MATCHING (CODIGO)",
                  kOutra),
      fmt::format("UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                  "VALUES ({0}, 'ADMINISTRADOR', 0, {0}, 'F') MATCHING (CODIGO)",
                  kOutra),
      teste_cli::ComandoUsuario(kOutra, "ADMOUTRA", kOutra, kOutra),
      "DELETE FROM DISPOSITIVOS_EVENTOS_PARAM WHERE CODIGODISPOSITIVOEVENTOS = 9611",
      "DELETE FROM DISPOSITIVOS_COMANDOS_PARAM WHERE CODIGODISPOSITIVOCOMANDO = 9621",
      "DELETE FROM DISPOSITIVOS_EVENTOS WHERE CODIGOTIPODISPOSITIVO = 9601",
      "DELETE FROM DISPOSITIVOS_COMANDOS WHERE CODIGOTIPODISPOSITIVO = 9601",
      "DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGOTIPO_DISPOSITIVO = 9601",
      "DELETE FROM TIPOS_DISPOSITIVOS WHERE CODIGO = 9601",
      "DELETE FROM TECNOLOGIAS WHERE CODIGO = 9601",
      "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, ENVIAR_PLANOVIAGEM, TEMPOREAL_INTELIGENTE, APAGADO) "
      "VALUES (9601, 'TEC PARAMETROS', '96', 'F', 'F', 'F')",
      "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APELIDO, RASTREADOR, POSICAO, "
      "IDENTIFICADOR, INATIVO, APAGADO) VALUES (9601, 9601, 'RASTREADOR P', 'RP', 'T', 0, '96', 'F', 'F')",
      "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, "
      "ENDERECO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES (9611, 9601, '40', 'EVENTO P', 'DIN', '40', "
      "'F', 0, 'F', 'F')",
      "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, RESPOSTACOMANDO, "
      "EXCLUSIVO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, AGUARDAR_RECONEXAO, TIMEOUT_RECONEXAO, INATIVO, "
      "APAGADO) VALUES (9621, 9601, '41', 'COMANDO P', 'DIN', 'T', 'A', 'V', 0, 'F', '00:00', 'F', 'F')",
      "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9641, 'GRUPO P1', 1, 'F')",
      "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9642, 'GRUPO P2', 1, 'F')",
      "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9643, 'GRUPO P3', 9645, 'F')",
      "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) VALUES (9641, "
      "9642, 9631, '70', 'T')"};
  const char* cg[][5] = {{"9631", "VELOCIDADE", "VEL", "80", "F"},
                         {"9632", "ROTACAO", "RPM", "3000", "F"},
                         {"9633", "HODOMETRO", "HOD", "0", "T"}};
  for (int i = 0; i < 3; ++i)
    sql.push_back(fmt::format(
        "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO, VALORFIXO, "
        "MASCARA, POSICAO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, INTERVALOMINIMO, "
        "INTERVALOMAXIMO, TIPO_CAMPO, TELEMETRIA, CG_VEICULO) VALUES ({}, 9601, '{}', '{}', '{}', '9999', {}, 'F', "
        "'001:001', 'T', 2, 0, 9999, 'B', 'F', '{}')",
        cg[i][0], cg[i][1], cg[i][2], cg[i][3], i, cg[i][4]));
  for (int v = 9641; v <= kOutra; ++v) {
    const std::string grupo = v == kOutra ? "9643" : v == 9644 ? "NULL" : v == 9643 ? "9642" : "9641";
    sql.push_back(
        fmt::format("INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
                    "CODIGO_GRUPO_CG, APAGADO) VALUES ({}, 'VEICULO P{}', 'PRM{}', 1, {}, {}, 'F')",
                    v, v, v, v == kOutra ? kOutra : 1, grupo));
    sql.push_back(
        fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                    "VALUES ({}, 'P{}', 9601, 'F')",
                    v, v));
    sql.push_back(
        fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                    "REMOVIDO, CODIGOAVLS) VALUES ({}, {}, {}, 'F', 0)",
                    v, v, v));
    // In the demonstration's operation, so that the session holds them.
    if (v != kOutra)
      sql.push_back(
          fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                      "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({}, 1, {}, {}, 1)",
                      v, v, v));
    sql.push_back(
        fmt::format("INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) "
                    "VALUES ({}, {}, '96', 99999)",
                    v, v));
  }
  sql.push_back(
      "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) VALUES (9641, 9642, "
      "9631, '60', 'T')");
  return sql;
}

class ParametrosBase : public teste_cadastros::TelaCadastros {
protected:
  // Before the server starts, which reads the vehicles once.
  void PrepararBanco() override { teste_cli::ExecutarLote(texto, ComandosTecnologia()); }
  std::unique_ptr<TfrmTecnologiaEdit> Abrir() {
    auto e = std::make_unique<TfrmTecnologiaEdit>(nullptr);
    e->SetCodigo(9601);
    e->SetModo(1);
    e->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return e->trvDispositivos->topLevelItemCount() > 0; }));
    return e;
  }
  static void Selecionar(QTreeWidget* t, QTreeWidgetItem* no) {
    t->setCurrentItem(no);
    no->setSelected(true);
  }
  // The device type's node of a CG tab, that tab made the active one.
  static QTreeWidgetItem* TipoCg(TfrmTecnologiaEdit& e, QTreeWidget* arvore) {
    e.pgDispositivos->setCurrentWidget(arvore);
    return arvore->topLevelItem(0)->child(0);
  }
  // A CG parameter's value changed through its dialog.
  static void MudarValor(TfrmTecnologiaEdit& e, QTreeWidgetItem* no, const QString& valor) {
    Selecionar(e.trvCg, no);
    NoEditor<TfrmInformarDispositivoParametro> d([valor](TfrmInformarDispositivoParametro& d) {
      d.edtValorFixo->setText(valor);
      d.btnSalvar->click();
    });
    ASSERT_TRUE(e.MostrarMenuCg());
    e.actEditarParametroCg->trigger();
    ASSERT_EQ(d.vezes, 1);
  }
  std::string Crcs() {
    return Texto(
        "SELECT LIST(R, ',') FROM (SELECT CODIGO_VEICULO || ':' || TRIM(IIF(CRC = 99999, 'antigo', 'novo')) AS R FROM "
        "VEICULOS_CG_CRC WHERE CODIGO_VEICULO BETWEEN 9641 AND 9645 ORDER BY CODIGO_VEICULO)");
  }
};

class TecnologiasParametros : public ParametrosBase {
protected:
  const char* Nome() const override { return "cli_tecnologias_parametros"; }
  // Each test on the rows as they were made.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(texto, ComandosTecnologia());
  }
};
TESTE_CLI_COMPARTILHADA(TecnologiasParametros);

TEST(AjustarValorFixo, DatasImpossiveisSomemETelefoneSemParenteses) {
  struct TCaso {
    const char *Mascara, *Valor, *Guardado;
  } casos[] = {{"$DATA", "31/02/2024", ""},
               {"$DATA", "29/02/2024", "29/02/2024"},
               {"$HORA", "25:10", ""},
               {"$HORA", "23:59", "23:59"},
               {"$DATAHORA", "31/04/2024 10:00", ""},
               {"$DATAHORA", "30/04/2024 10:00", "30/04/2024 10:00"},
               {"$TELEFONE", "(11)32345678", "1132345678"},
               {"99", "(12)", "(12)"}};
  for (const auto& c : casos)
    EXPECT_EQ(cliente::AjustarValorFixo(c.Mascara, c.Valor).toStdString(), c.Guardado) << c.Mascara << " " << c.Valor;
}

// A new event parameter keeps the command fields' defaults it does not show; a command parameter's
// fixed value is checked as a whole number only under a numeric mask.
TEST_F(TecnologiasParametros, ParametrosDeEventoEComando) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir();
  QTreeWidgetItem* tipo = e->trvDispositivos->topLevelItem(0)->child(0);
  QTreeWidgetItem* evento = tipo->child(0)->child(0);
  QTreeWidgetItem* comando = tipo->child(1)->child(0);
  ASSERT_TRUE(evento && comando);
  Selecionar(e->trvDispositivos, evento);
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actInserirParametro->isVisible());
  {
    NoEditor<TfrmInformarComandoParametro> d([](TfrmInformarComandoParametro& d) {
      EXPECT_FALSE(d.edtMascara->isVisible());
      EXPECT_TRUE(d.cbTempo->isVisible());
      QTest::keyClicks(d.edtDescricao, "Tempo parado");
      d.cbTempo->setChecked(true);
      d.btnSalvar->click();
    });
    e->actInserirParametroExecute();
    ASSERT_EQ(d.vezes, 1);
  }
  ASSERT_EQ(evento->childCount(), 1);
  EXPECT_EQ(evento->child(0)->text(0), "Tempo parado : 99 » Visível para o usuário");
  // The command's parameter: what the integer check says of each fixed value.
  struct TCaso {
    const char *Mascara, *Valor;
    bool Aceito;
  } casos[] = {{"$DATA", "01/02/2024", true},
               {"$HORA", "10:30", true},
               {"[ABC]", "B", true},
               {"$TELEFONE", "(11)32345678", true},
               {"9999999999", "3000000000", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Mascara);
    Selecionar(e->trvDispositivos, comando);
    TRespondedor respondedor;
    bool aceito = false;
    NoEditor<TfrmInformarComandoParametro> d([&](TfrmInformarComandoParametro& d) {
      EXPECT_TRUE(d.edtMascara->isVisible());
      d.edtDescricao->setText(QString("P ") + c.Mascara);
      d.edtMascara->setText(c.Mascara);
      d.cbxInvisivelPV->click();
      d.ckTeto->setChecked(true);
      d.edtValorFixo->setText(c.Valor);
      d.Salvar();
      aceito = d.result() == QDialog::Accepted && !d.isVisible();
      if (!aceito) d.btnCancelar->click();
    });
    e->actInserirParametroExecute();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(aceito, c.Aceito) << respondedor.Textos().join("|").toStdString();
    if (!c.Aceito)
      EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
                "3000000000 não é um inteiro válido. O número não pode ser superior a 2147483647");
  }
  {
    // A minimum of letters: the keys are filtered out, and one set past the filter is refused with
    // the integer message; the dialog stays and nothing is added.
    Selecionar(e->trvDispositivos, comando);
    TRespondedor respondedor;
    NoEditor<TfrmInformarComandoParametro> d([&](TfrmInformarComandoParametro& d) {
      d.edtDescricao->setText("P MINIMO");
      d.edtMascara->setText("99");
      d.edtValorFixo->setText("5");
      d.EdtTamanho->setText("1");
      d.EdtTipoCampo->setText("B");
      d.ckTeto->setChecked(true);
      d.EdtMim->clear();
      QTest::keyClicks(d.EdtMim, "abc");
      EXPECT_EQ(d.EdtMim->text(), "");
      d.EdtMim->setText("abc");
      d.EdtMax->setText("10");
      d.Salvar();
      EXPECT_TRUE(d.isVisible());
      d.btnCancelar->click();
    });
    const int antes = comando->childCount();
    e->actInserirParametroExecute();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
              "abc não é um inteiro válido. O número não pode ser superior a 2147483647");
    EXPECT_EQ(comando->childCount(), antes);
  }
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT MASCARA || ':' || TAMANHOBYTES || ':' || TIPO_CAMPO || ':' || CAST(INTERVALOMINIMO AS "
                  "INTEGER) || ':' || CAST(INTERVALOMAXIMO AS INTEGER) || ':' || ESCALA || ':' || "
                  "CAST(TEMPO_VALIDACAO AS INTEGER) || ':' || APAGADO FROM DISPOSITIVOS_EVENTOS_PARAM WHERE "
                  "CODIGODISPOSITIVOEVENTOS = 9611"),
            "99:1:B:1:255:001:001:1:F");
  EXPECT_EQ(Texto("SELECT LIST(R, ',') FROM (SELECT MASCARA || '=' || VALORFIXO AS R FROM DISPOSITIVOS_COMANDOS_PARAM "
                  "WHERE CODIGODISPOSITIVOCOMANDO = 9621 ORDER BY POSICAO)"),
            "$DATA=01/02/2024,$HORA=10:30,[ABC]=B,$TELEFONE=1132345678");
}

// The CG trees, and the CG dialog's rules: an impossible date kept as none, a device-address mask
// that needs no value, the "W" 64-bit rule and the identifier unique whatever the case.
TEST_F(TecnologiasParametros, ParametrosDeCG) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir();
  QTreeWidgetItem* tipoCg = TipoCg(*e, e->trvCg);
  ASSERT_EQ(tipoCg->childCount(), 2);
  EXPECT_EQ(tipoCg->child(0)->text(0), "VELOCIDADE [VEL] : 9999 = 80 » Visível para o usuário");
  QTreeWidgetItem* tipoVeiculo = TipoCg(*e, e->trvVeiculoOperacao);
  ASSERT_EQ(tipoVeiculo->childCount(), 1);
  EXPECT_EQ(tipoVeiculo->child(0)->text(0), "HODOMETRO [HOD] : 9999 = 0 » Visível para o usuário");
  tipoCg = TipoCg(*e, e->trvCg);
  struct TCaso {
    const char *Identificador, *Mascara, *Valor, *Tamanho, *Tipo, *Minimo, *Maximo;
    const char* Mensagem;  // "": saved
  } casos[] = {
      {"DTA", "$DATA", "31/02/2024", "4", "B", "", "", ""},
      {"CEN", "$CENTRAL", "", "1", "B", "", "", ""},
      {"GRD", "9999999999", "3000000000", "4", "W", "0", "4000000000", ""},
      {"PEQ", "9999999999", "3000000000", "2", "W", "0", "4000000000",
       "3000000000 não é um inteiro válido. O número não pode ser superior a 2147483647"},
      {"vel", "99", "10", "1", "B", "1", "255",
       "Já existe um cadastro com o \"Identificador\" informado! Por favor use um Identificador diferente."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Identificador);
    Selecionar(e->trvCg, tipoCg);
    ASSERT_TRUE(e->MostrarMenuCg());
    EXPECT_TRUE(e->actInserirParametroCg->isVisible());
    EXPECT_FALSE(e->actApagarParametroCg->isVisible());
    TRespondedor respondedor;
    NoEditor<TfrmInformarDispositivoParametro> d([&](TfrmInformarDispositivoParametro& d) {
      EXPECT_FALSE(d.btnSalvar->isEnabled());
      QTest::keyClicks(d.edtIdentificador, c.Identificador);
      d.edtDescricao->setText(QString("CG ") + c.Identificador);
      d.edtMascara->setText(c.Mascara);
      d.edtValorFixo->setText(c.Valor);
      d.EdtTamanho->setText(c.Tamanho);
      d.EdtTipoCampo->setText(c.Tipo);
      d.EdtMim->setText(c.Minimo);
      d.EdtMax->setMaxLength(20);
      d.EdtMax->setText(c.Maximo);
      d.ckTeto->setChecked(true);
      d.AtualizarSalvar();
      EXPECT_TRUE(d.btnSalvar->isEnabled());
      d.btnSalvar->click();
      if (d.isVisible()) d.btnCancelar->click();
    });
    e->actInserirParametroExecute();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), c.Mensagem);
  }
  ASSERT_EQ(tipoCg->childCount(), 5);
  // A picture of the CG tab for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    e->trvCg->expandAll();
    e->grab().save(destino + "/tecnologia_cg.png");
  }
  EXPECT_EQ(tipoCg->child(2)->text(0), "CG DTA  [DTA] : $DATA » Visível para o usuário");
  {
    // The new parameter with a fixed value reaches every vehicle of a CG group, none of which has a
    // value of it, whatever its company: the request for their CG is taken.
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "");
  }
  EXPECT_EQ(Crcs(), "9641:novo,9642:novo,9643:novo,9644:antigo,9645:novo");
  EXPECT_EQ(Texto("SELECT LIST(R, ',') FROM (SELECT IDENTIFICAO || '=' || COALESCE(VALORFIXO, 'null') || ':' || "
                  "CG_VEICULO || ':' || INTERVALOMAXIMO AS R FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGOTIPO_DISPOSITIVO "
                  "= 9601 AND CODIGO NOT IN (9631, 9632, 9633) ORDER BY POSICAO)"),
            "DTA=:F:0,CEN=:F:0,GRD=3000000000:F:4000000000");
}

// Every company's vehicles for the CG only for administrators of the operating company; the
// configuration-group editor's own company's rows for anyone it is granted to.
TEST_F(TecnologiasParametros, VeiculosDeTodasAsEmpresasSoParaAdministradores) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  tabelas::Tabela t("CG_Geral.AtualizarVeiculosCG", cliente::FonteCadastros());
  t.DefinirParametro("TODAS", tabelas::Valor(1));
  EXPECT_ANY_THROW(t.Abrir());
  EXPECT_TRUE(teste_msg::AguardarLog(pastaServidor / "Logs", "veículos de todas as empresas recusados"));
}

// An administrator of a company other than the operating one renews and sends the CG of his
// company's vehicles only: another company's vehicle is refused and logged, whatever he names.
TEST_F(TecnologiasParametros, CgDeOutraEmpresaSoParaAdministradoresDaOperadora) {
  ASSERT_TRUE(Iniciar("ADMOUTRA", "OUTRAP"));
  ASSERT_EQ(programa.DM->CodigoEmpresa(), kOutra);
  auto& servidor = programa.DM->ServidorDB();
  servidor.AlteraCRCVeiculoCG(9641, 1234, "96");
  servidor.AlteraCRCVeiculoCG(kOutra, 1234, "96");
  EXPECT_EQ(Crcs(), "9641:antigo,9642:antigo,9643:antigo,9644:antigo,9645:novo");
  EXPECT_TRUE(teste_msg::AguardarLog(pastaServidor / "Logs", "AlteraCRCVeiculoCG: veículo [9641] não é da empresa"));
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
  auto& v = lista.Add();
  v.CodigoVeiculo = 9641;
  v.IdentificadorDispositivo = "96";
  v.NovoCRC = "1234";
  EXPECT_FALSE(programa.DM->SolicitarAtualizarVeiculosCG(lista));
  EXPECT_TRUE(teste_msg::AguardarLog(pastaServidor / "Logs", "AtualizarVeiculosCG » Veículo recusado [9641]"));
}

// The propagation on a server of its own with the broker, so that the CG is sent and logged.
class TecnologiasPropagacao : public ParametrosBase {
protected:
  const char* Nome() const override { return "cli_tecnologias_propagacao"; }
  bool PonteCompartilhada() const override { return false; }
  bool PonteComBroker() const override { return true; }
  void PrepararBanco() override {
    ParametrosBase::PrepararBanco();
    broker = std::make_unique<teste::BrokerPrivado>("cli_tecnologias_amq");
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", "PonteClienteTeste");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
  }
  void TearDown() override {
    ParametrosBase::TearDown();
    broker.reset();
  }
  std::unique_ptr<teste::BrokerPrivado> broker;
  void Renovar() {
    teste_cli::ExecutarLote(texto,
                            {"UPDATE VEICULOS_CG_CRC SET CRC = 99999 WHERE CODIGO_VEICULO BETWEEN 9641 AND 9645"});
  }
  bool NoLog(const std::string& parte, size_t vezes) {
    return teste_msg::AguardarLog(pastaServidor / "Logs", parte, vezes);
  }
};

TEST_F(TecnologiasPropagacao, ValorFixoAlteradoRenovaACGDosVeiculosQueOTomamDoTipo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The session holds its operations' vehicles once it has asked for them, as its screens do.
  ASSERT_TRUE(programa.DM->ServidorDB().GetOperacoes(0));
  {
    // Only the description changed: no CRC, and the server reloads the technology and tells the
    // device-data store.
    auto e = Abrir();
    e->edtTecnologias->setText("TEC PARAMETROS 2");
    e->actGravarExecute();
    EXPECT_EQ(Crcs(), "9641:antigo,9642:antigo,9643:antigo,9644:antigo,9645:antigo");
    EXPECT_TRUE(NoLog("-> AtualizarTecnologia", 1));
    EXPECT_TRUE(NoLog("[DBDispositivos - AtualizarTecnologia]", 1));
  }
  {
    // The vehicle with its own value and the one whose group has a value keep their CRCs; the one
    // without a group is never considered. Another company's vehicle, which the session does not
    // hold, takes the technology's value too: the server renews and sends its CG for the
    // technologies' keepers.
    auto e = Abrir();
    MudarValor(*e, TipoCg(*e, e->trvCg)->child(0), "90");
    e->actGravarExecute();
    EXPECT_EQ(Crcs(), "9641:novo,9642:antigo,9643:antigo,9644:antigo,9645:novo");
    EXPECT_TRUE(NoLog("AtualizarVeiculosCG 2 veículos", 1));
    EXPECT_EQ(Texto("SELECT VALORFIXO FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO = 9631"), "90");
  }
  Renovar();
  {
    // Two changed parameters of one type: one entry per vehicle.
    auto e = Abrir();
    MudarValor(*e, TipoCg(*e, e->trvCg)->child(0), "95");
    MudarValor(*e, TipoCg(*e, e->trvCg)->child(1), "3500");
    e->actGravarExecute();
    EXPECT_EQ(Crcs(), "9641:novo,9642:novo,9643:novo,9644:antigo,9645:novo");
    EXPECT_TRUE(NoLog("AtualizarVeiculosCG 4 veículos", 1));
  }
  Renovar();
  {
    // A parameter the save creates, with a fixed value: no vehicle has a value of it yet.
    auto e = Abrir();
    QTreeWidgetItem* tipo = TipoCg(*e, e->trvCg);
    Selecionar(e->trvCg, tipo);
    NoEditor<TfrmInformarDispositivoParametro> d([](TfrmInformarDispositivoParametro& d) {
      QTest::keyClicks(d.edtIdentificador, "NOV");
      d.edtDescricao->setText("NOVO");
      d.edtMascara->setText("99");
      d.edtValorFixo->setText("7");
      d.EdtTamanho->setText("1");
      d.EdtTipoCampo->setText("B");
      d.ckTeto->setChecked(true);
      d.btnSalvar->click();
    });
    e->actInserirParametroExecute();
    ASSERT_EQ(d.vezes, 1);
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "");
    EXPECT_EQ(Crcs(), "9641:novo,9642:novo,9643:novo,9644:antigo,9645:novo");
    EXPECT_TRUE(NoLog("AtualizarVeiculosCG 4 veículos", 2));
  }
}

}  // namespace
