// The vehicle editor's units and configuration group end to end (CentralFrota's program block
// against the suite's PonteCliente on the demonstration database, loopback, Qt offscreen):
// mounting a tracker and a CAN under it through the editor's checks, taking a unit off (only its
// link stored at once), and the save keeping the vehicle's CRC rows in step with its group.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmVeiculoEdita;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class VeiculosDispositivos : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_veiculos_dispositivos"; }
  // Company 9630 has a covenant with the demonstration company, 9631 none (its batch 9631 holds
  // NVT9631O, its vehicle is 9631). Batch 9610 of the company: tracker NVT9610A, CANs NVT9611C and NVT9612C, RFID readers
  // NVT9613R (free) and NVT9614R (on vehicle 9611), one RFID contracted. Vehicle 9610 carries
  // nothing; vehicle 9620 carries tracker NVT9620A and CAN NVT9621C under it, in no group; CG
  // group 9620 has the CRCs 111 ("00") and 222 ("12").
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ExecutarLote(
        texto,
        {"DELETE FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO IN (9610, 9611, 9620)",
         "DELETE FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9620",
         "DELETE FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = 9620",
         "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (9610, 9611, 9620)",
         "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO IN (9610, 9611, 9620) OR CODIGODISPOSITIVO = 9622",
         "DELETE FROM VEICULOS WHERE CODIGO IN (9610, 9611, 9620)",
         "DELETE FROM DISPOSITIVOS WHERE CODIGO BETWEEN 9610 AND 9622",
         "DELETE FROM LOTES WHERE CODIGO = 9610",
         "DELETE FROM EMPRESAS_TIPOSDISPOSITIVOS WHERE CODIGO BETWEEN 9610 AND 9612",
         "DELETE FROM EMPRESAS_DISP_CONTRATADOS WHERE CODIGO = 9610",
         "DELETE FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG = 9620",
         "DELETE FROM CG_GERAL WHERE CODIGO = 9620",
         "DELETE FROM VEICULOS_AUTORIZADOS WHERE CODIGOVEICULO IN (9610, 9631)",
         "DELETE FROM VEICULOS WHERE CODIGO = 9631",
         "DELETE FROM DISPOSITIVOS WHERE CODIGO = 9631",
         "DELETE FROM LOTES WHERE CODIGO = 9631",
         "DELETE FROM EMPRESAS_AUTORIZADAS WHERE CODIGO = 9630",
         "DELETE FROM EMPRESAS WHERE CODIGO IN (9630, 9631)",
         "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, APELIDO, CNPJ, ATIVA, APAGADO) "
         "SELECT 9630, 'NVT CONVENIADA', 'NVT CONVENIADA', 'NVTC', '11', 'T', 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9631, 'NVT OUTRA', 'NVT OUTRA', 'NVTO', '22', 'T', 'F' FROM RDB$DATABASE",
         "INSERT INTO EMPRESAS_AUTORIZADAS (CODIGO, CODIGOEMPRESA, CODIGOAUTORIZADA) VALUES (9630, 1, 9630)",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
         "(9631, 'LOTE OUTRA', '9631', 1, 9631, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
         "(9631, 'NVT9631O', 1, 9631, 'F')",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES "
         "(9631, 'NVT9631', 'X', 'VOLVO', 'FH', 9631, 1, 'F')",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
         "(9610, 'LOTE NVT', '9610', 1, 1, 'F')",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
         "SELECT 9610, 'NVT9610A', 1, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9611, 'NVT9611C', 4, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9612, 'NVT9612C', 4, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9613, 'NVT9613R', 5, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9614, 'NVT9614R', 5, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9620, 'NVT9620A', 1, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9621, 'NVT9621C', 4, 9610, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9622, 'NVT9622T', 2, 9610, 'F' FROM RDB$DATABASE",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) "
         "SELECT 9610, 'NVT9610', 'X', 'VOLVO', 'FH', 1, 1, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9611, 'NVT9611', 'X', 'VOLVO', 'FH', 1, 1, 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9620, 'NVT9620', 'X', 'VOLVO', 'FH', 1, 1, 'F' FROM RDB$DATABASE",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
         "SELECT 9614, 9611, 9614, 'F', 0 FROM RDB$DATABASE UNION ALL "
         "SELECT 9620, 9620, 9620, 'F', 0 FROM RDB$DATABASE UNION ALL "
         "SELECT 9621, 9620, 9621, 'F', 9620 FROM RDB$DATABASE",
         "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) "
         "SELECT 9610, 1, 1 FROM RDB$DATABASE UNION ALL SELECT 9611, 1, 4 FROM RDB$DATABASE UNION ALL "
         "SELECT 9612, 1, 5 FROM RDB$DATABASE",
         "INSERT INTO EMPRESAS_DISP_CONTRATADOS (CODIGO, CODIGO_EMPRESA, CODIGO_TIPO_DISPOSITIVO, "
         "QUANTIDADE_CONTRATADA) VALUES (9610, 1, 5, 1)",
         "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9620, 'CG NVT', 1, 'F')",
         "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) "
         "SELECT 9620, 9620, '00', 111 FROM RDB$DATABASE UNION ALL SELECT 9621, 9620, '12', 222 FROM RDB$DATABASE"});
  }

  // The editor of a stored vehicle, shown (the dialog's loop is not needed: its loading runs at
  // the first show).
  std::unique_ptr<TfrmVeiculoEdita> Editor(int codigo) {
    auto e = std::make_unique<TfrmVeiculoEdita>(nullptr);
    e->SetCodigo(codigo);
    e->SetModo(1);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryVeiculo().Ativa() && !e->qryVeiculo().Vazia(); }));
    return e;
  }
  static bool Disponivel(TfrmVeiculoEdita& e, const char* serie) {
    return e.qryDispositivosDisponiveis().Localizar("NUMERO_SERIE", {tabelas::Valor(serie)});
  }
  static QStringList Arvore(const QTreeWidget& t) {
    QStringList nos;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&t)); *it; ++it)
      nos << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
    return nos;
  }
  static QStringList Envio(const TfrmVeiculoEdita& e) {
    QStringList l;
    for (const auto& x : e.UltimoEnvioCG)
      l << QString::fromStdString(x.IdentificadorDispositivo + ":" + x.NumeroSerie + ":" + x.NovoCRC);
    return l;
  }
  std::string CRCs(int veiculo) {
    return Texto("SELECT DISPOSITIVO_IDENTIFICADOR || ':' || CRC FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO = " +
                 std::to_string(veiculo) + " ORDER BY DISPOSITIVO_IDENTIFICADOR");
  }
  static void Digitar(QLineEdit* e, const char* texto) {
    e->selectAll();
    QTest::keyClicks(e, texto);
  }
};
TESTE_CLI_COMPARTILHADA(VeiculosDispositivos);

// The mounting checks in their order, each leaving the tree as it was; what passes is stored
// with the save: the tracker's link with CODIGOAVLS 0, the CAN's naming the tracker.
TEST_F(VeiculosDispositivos, MontagemConfereEGravaOsVinculos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto e = Editor(9610);
  EXPECT_EQ(e->pgcVeiculo->tabText(0), "Dispositivos");
  EXPECT_EQ(e->trvDispositivos->topLevelItemCount(), 0);
  // No unit and no technology: the free units stay closed.
  EXPECT_FALSE(e->qryDispositivosDisponiveis().Ativa());
  e->btnBuscarNumeroSerie->click();
  EXPECT_EQ(respondedor.Textos().value(0), "Você deve informar primeiro a Tecnologia");
  e->cbxTecnologia->setCurrentIndex(e->cbxTecnologia->findText("NORVALE AVL"));
  ASSERT_TRUE(e->qryDispositivosDisponiveis().Ativa());
  struct TCaso {
    const char* serie;
    QString mensagem;  // "" mounted
  };
  const TCaso casos[] = {
      {"NVT9611C", "Você deve selecionar o rastreador ao qual o dispositivo irá se conectar"},
      {"NVT9610A", ""},
      {"NVT9611C", ""},
      {"NVT9612C", "Já existe um CAN adicionado."},
      {"NVT9613R",
       "Há somente 1 LEITOR RFID contratados pela empresa.\rNão é possível efetuar a associação do "
       "dispositivo. Verificar o cadastro de Empresas."},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(Disponivel(*e, c.serie)) << c.serie;
    const int antes = respondedor.Textos().size();
    e->actAdicionarRegistroExecute();
    EXPECT_EQ(respondedor.Textos().value(antes).toStdString(), c.mensagem.toStdString()) << c.serie;
    EXPECT_EQ(Disponivel(*e, c.serie), !c.mensagem.isEmpty()) << c.serie;
  }
  EXPECT_EQ(Arvore(*e->trvDispositivos), (QStringList{"RASTREADOR AVL [NVT9610A]", "  CAN [NVT9611C]"}));
  // The serial search narrows the free units of the technology; typed text never breaks the filter.
  auto livres = [&] {
    QStringList l;
    auto& d = e->qryDispositivosDisponiveis();
    for (d.Primeiro(); !d.Eof(); d.Proximo()) l << QString::fromStdString(d.ValorCampo("NUMERO_SERIE").ComoTexto());
    return l;
  };
  for (const auto& [texto, esperado] : std::vector<std::pair<const char*, QStringList>>{
           {"9612", {"NVT9612C"}}, {"o'x", {}}, {"", {"NVT9612C", "NVT9613R", "NVT9622T"}}}) {
    e->edtNumeroSerie->setText(texto);
    e->btnBuscarNumeroSerie->click();
    EXPECT_EQ(livres(), esperado) << texto;
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    e->resize(900, 700);
    e->grab().save(destino + "/veiculo_dispositivos.png");
  }
  // Nothing is stored before the save.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = 9610"), "0");
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT D.NUMERO_SERIE || ':' || VD.CODIGOAVLS || ':' || VD.REMOVIDO || "
                  "IIF(VD.DATAHORA_ATIVACAO IS NULL, '-', '+') FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON "
                  "D.CODIGO = VD.CODIGODISPOSITIVO WHERE VD.CODIGOVEICULO = 9610 ORDER BY D.NUMERO_SERIE"),
            "NVT9610A:0:F+,NVT9611C:9610:F+");
}

// ">" on a unit with peripherals is refused; on a peripheral, after its question, only the link
// is stored at once (marked removed, with the time): the plate typed meanwhile is not.
TEST_F(VeiculosDispositivos, RemocaoGravaSoOVinculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto e = Editor(9620);
  ASSERT_EQ(Arvore(*e->trvDispositivos), (QStringList{"RASTREADOR AVL [NVT9620A]", "  CAN [NVT9621C]"}));
  Digitar(e->edtPlaca, "NVT9699");
  auto* tracker = e->trvDispositivos->topLevelItem(0);
  e->trvDispositivos->setCurrentItem(tracker);
  e->actRemoverRegistroExecute();
  EXPECT_EQ(respondedor.Textos().value(0), "Você deve primeiro remover os dispositivos associados.");
  e->trvDispositivos->setCurrentItem(tracker->child(0));
  e->actRemoverRegistroExecute();
  EXPECT_EQ(respondedor.Textos().value(1), "Ao realizar essa operação, as alterações serão salvas.\rDeseja Continuar?");
  EXPECT_EQ(Arvore(*e->trvDispositivos), (QStringList{"RASTREADOR AVL [NVT9620A]"}));
  EXPECT_TRUE(Disponivel(*e, "NVT9621C"));
  EXPECT_EQ(Texto("SELECT REMOVIDO || IIF(DATAHORA_REMOCAO IS NULL, '-', '+') FROM VEICULOS_DISPOSITIVOS WHERE "
                  "CODIGO = 9621"),
            "T+");
  EXPECT_EQ(Texto("SELECT REMOVIDO FROM VEICULOS_DISPOSITIVOS WHERE CODIGO = 9620"), "F");
  EXPECT_EQ(Texto("SELECT PLACA FROM VEICULOS WHERE CODIGO = 9620"), "NVT9620");
  e->actCancelarExecute();
}

// The group's CRC rows copied at the first save with a group (each sent for the unit of its
// type); only the plate changed: every CRC row renewed from the editor's one generator, in
// order, and sent; "Nenhum": the group and the vehicle's own values go, the CRC rows stay and
// nothing is sent. A save the server refuses leaves the CRCs as they were.
TEST_F(VeiculosDispositivos, GravarMantemCRCsDoGrupo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  {
    auto e = Editor(9620);
    ASSERT_EQ(e->cbxGruposCG->itemText(0), "Nenhum");
    EXPECT_EQ(e->cbxGruposCG->currentIndex(), 0);
    e->cbxGruposCG->setCurrentIndex(e->cbxGruposCG->findText("CG NVT"));
    e->actGravarExecute();
    EXPECT_EQ(CRCs(9620), "00:111,12:222");
    EXPECT_EQ(Texto("SELECT CODIGO_GRUPO_CG FROM VEICULOS WHERE CODIGO = 9620"), "9620");
    EXPECT_EQ(Envio(*e), (QStringList{"00:NVT9620A:111", "12:NVT9620A:222"}));
  }
  {
    auto e = Editor(9620);
    EXPECT_EQ(e->cbxGruposCG->currentText(), "CG NVT");
    // Unchanged: nothing drawn, nothing sent.
    e->actGravarExecute();
    EXPECT_EQ(CRCs(9620), "00:111,12:222");
    EXPECT_TRUE(e->UltimoEnvioCG.empty());
  }
  {
    // A keypad mounted and the plate changed, but the keypad went to another vehicle meanwhile:
    // the server refuses the whole save, and no CRC was renewed for it.
    auto e = Editor(9620);
    Digitar(e->edtPlaca, "NVT9698");
    ASSERT_TRUE(Disponivel(*e, "NVT9622T"));
    e->actAdicionarRegistroExecute();
    ASSERT_FALSE(Disponivel(*e, "NVT9622T"));
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (9622, 9611, 9622, 'F', 0)");
    EXPECT_ANY_THROW(e->actGravarExecute());
    Executar("DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGO = 9622");
    EXPECT_EQ(CRCs(9620), "00:111,12:222");
    EXPECT_EQ(Texto("SELECT PLACA FROM VEICULOS WHERE CODIGO = 9620"), "NVT9620");
    EXPECT_TRUE(e->UltimoEnvioCG.empty());
    e->reject();
  }
  {
    auto e = Editor(9620);
    e->GeradorCRC = cliente::TGeradorCRC(42);
    cliente::TGeradorCRC esperado(42);
    const int32_t a = esperado.Proximo(), b = esperado.Proximo();
    Digitar(e->edtPlaca, "NVT9697");
    e->actGravarExecute();
    EXPECT_EQ(CRCs(9620), "00:" + std::to_string(a) + ",12:" + std::to_string(b));
    EXPECT_EQ(Envio(*e), (QStringList{QString("00:NVT9620A:%1").arg(a), QString("12:NVT9620A:%1").arg(b)}));
  }
  Executar(
      "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
      "DISPOSITIVO_IDENTIFICADOR) VALUES (GEN_ID(GEN_VEICULOS_CG, 1), 9620, 1, '5', 'T', '00')");
  Executar(
      "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR) VALUES "
      "(GEN_ID(GEN_VEICULOS_FAIXAVELOCIDADE, 1), 9620, 'RAPIDO', '80')");
  {
    auto e = Editor(9620);
    const std::string antes = CRCs(9620);
    e->cbxGruposCG->setCurrentIndex(0);
    e->actGravarExecute();
    EXPECT_EQ(Texto("SELECT COALESCE(CODIGO_GRUPO_CG, 0) FROM VEICULOS WHERE CODIGO = 9620"), "0");
    EXPECT_EQ(CRCs(9620), antes);
    EXPECT_TRUE(e->UltimoEnvioCG.empty());
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9620 AND ATIVO = 'T'"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = 9620"), "0");
  }
}

// "<" authorises a covenanted company (stored with the save), ">" takes it back.
TEST_F(VeiculosDispositivos, EmpresasAutorizadas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto linhas = [](tabelas::Tabela& t) {
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r += (r.empty() ? "" : ",") + t.ValorCampo("DESCRICAO").ComoTexto();
    return r;
  };
  {
    auto e = Editor(9610);
    EXPECT_EQ(linhas(e->qryEmpresasConveniadas()), "NVT CONVENIADA");
    EXPECT_EQ(linhas(e->qryEmpresasAutorizadas()), "");
    e->actAutorizarEmpresa->trigger();
    EXPECT_EQ(linhas(e->qryEmpresasAutorizadas()), "NVT CONVENIADA");
    EXPECT_EQ(linhas(e->qryEmpresasConveniadas()), "");
    e->actGravarExecute();
    EXPECT_EQ(Texto("SELECT CODIGOEMPRESA || ':' || CONTROLEATIVO || AUTORIZADO FROM VEICULOS_AUTORIZADOS WHERE "
                    "CODIGOVEICULO = 9610"),
              "9630:FT");
  }
  {
    auto e = Editor(9610);
    EXPECT_EQ(linhas(e->qryEmpresasAutorizadas()), "NVT CONVENIADA");
    e->actRevogarAutorizacao->trigger();
    EXPECT_EQ(linhas(e->qryEmpresasConveniadas()), "NVT CONVENIADA");
    e->actGravarExecute();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_AUTORIZADOS WHERE CODIGOVEICULO = 9610"), "0");
  }
}

// What the editor's tables would write beyond the session's company is refused by the server,
// nothing stored: a unit of another company's batch, a unit another vehicle carries, a company
// without a covenant, a CRC row, an own CG value, a band or an authorisation of another
// company's vehicle.
TEST_F(VeiculosDispositivos, ServidorRecusaOQueNaoEDaEmpresa) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  using tabelas::Valor;
  struct TCaso {
    const char *tabela, *mestre;
    long long veiculo;
    std::vector<std::pair<const char*, Valor>> campos;
    std::string contagem;
  };
  const TCaso casos[] = {
      {"Veiculos.Dispositivos",
       "CODIGOVEICULO",
       9610,
       {{"CODIGODISPOSITIVO", Valor(9631LL)}, {"REMOVIDO", Valor("F")}, {"CODIGOAVLS", Valor(0LL)}},
       "SELECT COUNT(*) FROM VEICULOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 9631"},
      {"Veiculos.Dispositivos",
       "CODIGOVEICULO",
       9610,
       {{"CODIGODISPOSITIVO", Valor(9614LL)}, {"REMOVIDO", Valor("F")}, {"CODIGOAVLS", Valor(0LL)}},
       "SELECT COUNT(*) - 1 FROM VEICULOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 9614"},
      {"Veiculos.Autorizados",
       "CODIGOVEICULO",
       9610,
       {{"CODIGOEMPRESA", Valor(9631LL)}, {"CONTROLEATIVO", Valor("F")}, {"AUTORIZADO", Valor("T")}},
       "SELECT COUNT(*) FROM VEICULOS_AUTORIZADOS WHERE CODIGOVEICULO = 9610"},
      {"Veiculos.Autorizados",
       "CODIGOVEICULO",
       9631,
       {{"CODIGOEMPRESA", Valor(9630LL)}, {"CONTROLEATIVO", Valor("F")}, {"AUTORIZADO", Valor("T")}},
       "SELECT COUNT(*) FROM VEICULOS_AUTORIZADOS WHERE CODIGOVEICULO = 9631"},
      {"Veiculos.CG_CRC",
       "CODIGO_VEICULO",
       9631,
       {{"DISPOSITIVO_IDENTIFICADOR", Valor("00")}, {"CRC", Valor(1LL)}},
       "SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO = 9631"},
      {"VeiculosCG.Edita",
       "CODIGO_VEICULO",
       9631,
       {{"CODIGO_INSTANCIA", Valor(9631LL)}, {"CODIGO_CG_DISPOSITIVO", Valor(1LL)}, {"ATIVO", Valor("T")}},
       "SELECT COUNT(*) FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9631"},
      {"Veiculos.FaixaVelocidade",
       "CODIGOVEICULO",
       9631,
       {{"DESCRICAO", Valor("X")}, {"VALOR", Valor(1LL)}, {"CODIGO_FAIXA_GRUPO_CG", Valor(1LL)}},
       "SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = 9631"},
  };
  for (const auto& c : casos) {
    tabelas::Tabela t(c.tabela, cliente::FonteCadastros());
    t.DefinirParametro(c.mestre, Valor(c.veiculo));
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(-1LL));
    if (t.IndiceCampo(c.mestre) >= 0) t.DefinirValor(c.mestre, Valor(c.veiculo));
    for (const auto& [campo, valor] : c.campos) t.DefinirValor(campo, valor);
    t.Gravar();
    EXPECT_ANY_THROW(t.AplicarAtualizacoes()) << c.tabela << " " << c.veiculo;
    EXPECT_EQ(Texto(c.contagem), "0") << c.tabela << " " << c.veiculo;
  }
}

}  // namespace
