// The vehicle's own configuration ("Personalizar" and TfrmVeiculoGrupoCG) end to end: CentralFrota's
// program block against the suite's PonteCliente on the demonstration database (loopback, Qt
// offscreen). The profile lock, the trees as the vehicle's, the group's and the fixed values
// give them, the bands kept only where they differ from the group's, the CRCs renewed for what
// changed and sent only after the store, and "Voltar CG Grupo".
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "cliente/base/unAutenticarCG.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "cliente/cadastros/veiculos/unVeiculoGrupoCG.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmVeiculoGrupoCG;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class VeiculosCG : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_veiculos_cg"; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Seguranca", "SenhaPerfilSuporteProduto", teste_cli::Hash("Produto 1"));
    dat.GravarTexto("Seguranca", "SenhaPerfilInstalacao", teste_cli::Hash("Instala 1"));
  }
  // Vehicle 9680 carries tracker NVT9680A ("00") in CG group 9680 and has the CRCs "00" 1000 and
  // "12" 1200. The group: engine speed "BAIXO" 500, time "MANHA" 06:00:00, speeds "LENTA" 20 and
  // "RAPIDA" 80, a value 30 for parameter 9691. The vehicle: its own 7 for 9692 and a speed band
  // of no group band (gone at loading). Tracker parameters of the product profile: 9690 with a
  // fixed 5, 9691, 9692, 9693 (telemetry); 9694 of the CAN is an equipment parameter.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    std::vector<std::string> lote;
    for (const char* t : {"VEICULOS_FAIXAGIROMOTOR", "VEICULOS_FAIXAHORARIOMOV", "VEICULOS_FAIXAVELOCIDADE"})
      lote.push_back(std::string("DELETE FROM ") + t + " WHERE CODIGOVEICULO = 9680");
    for (const char* t :
         {"CG_GERAL_FAIXAGIROMOTOR", "CG_GERAL_FAIXAHORARIOMOV", "CG_GERAL_FAIXAVELOCIDADE", "CG_GERAL_GRUPOS"})
      lote.push_back(std::string("DELETE FROM ") + t + " WHERE CODIGO_CG_GERAL = 9680");
    for (
        const char* s : {
            "DELETE FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9680",
            "DELETE FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO = 9680",
            "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = 9680",
            "DELETE FROM VEICULOS WHERE CODIGO = 9680",
            "DELETE FROM DISPOSITIVOS WHERE CODIGO = 9680",
            "DELETE FROM LOTES WHERE CODIGO = 9680",
            "DELETE FROM CG_GERAL WHERE CODIGO = 9680",
            "DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO BETWEEN 9690 AND 9694",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9680, 'CG NVP', 1, 'F')",
            "INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9681, 9680, "
            "'BAIXO', 500)",
            "INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9682, 9680, "
            "'MANHA', '06:00:00')",
            "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) SELECT 9683, 9680, "
            "CAST('LENTA' AS VARCHAR(64)), 20 FROM RDB$DATABASE UNION ALL SELECT 9684, 9680, 'RAPIDA', 80 FROM "
            "RDB$DATABASE",
            "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
            "DISPOSITIVO_IDENTIFICADOR) VALUES (9681, 9680, 9691, '30', 'T', '00')",
            "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
            "(9680, 'LOTE NVP', '9680', 1, 1, 'F')",
            "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
            "(9680, 'NVT9680A', 1, 9680, 'F')",
            "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, APAGADO, "
            "CODIGO_GRUPO_CG) VALUES (9680, 'NVP9680', 'X', 'VOLVO', 'FH', 1, 1, 'F', 9680)",
            "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
            "VALUES (9680, 9680, 9680, 'F', 0)",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) SELECT 9680, 9680, "
            "'00', 1000 FROM RDB$DATABASE UNION ALL SELECT 9681, 9680, '12', 1200 FROM RDB$DATABASE",
            "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
            "DISPOSITIVO_IDENTIFICADOR) VALUES (9680, 9680, 9692, '7', 'T', '00')",
            "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR, CODIGO_FAIXA_GRUPO_CG) "
            "VALUES (9680, 9680, 'SOLTA', '55', 0)",
            "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, POSICAO, ESCALA, "
            "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, TELEMETRIA, INVISIVEL_PLANOVIAGEM, CG_VEICULO, PERFIL_ACESSO, "
            "INTERVALOMINIMO, INTERVALOMAXIMO, VALORFIXO, MASCARA) "
            "SELECT 9690, 1, CAST('NVP FIXO' AS VARCHAR(64)), 990, '1', 'T', 2, 'I', 'F', 'F', 'T', 'P', 0, 99, '5', '99' FROM "
            "RDB$DATABASE UNION ALL "
            "SELECT 9691, 1, CAST('NVP GRUPO' AS VARCHAR(64)), 991, '1', 'T', 2, 'I', 'F', 'F', 'T', 'P', 0, 99, NULL, '99' FROM "
            "RDB$DATABASE UNION ALL "
            "SELECT 9692, 1, CAST('NVP PROPRIO' AS VARCHAR(64)), 992, '1', 'T', 2, 'I', 'F', 'F', 'T', 'P', 0, 99, NULL, '99' FROM "
            "RDB$DATABASE UNION ALL "
            "SELECT 9693, 1, CAST('NVP TELEMETRIA' AS VARCHAR(64)), 993, '1', 'T', 2, 'I', 'T', 'F', 'T', 'P', 0, 99, NULL, '99' FROM "
            "RDB$DATABASE UNION ALL "
            "SELECT 9694, 4, CAST('NVP CAN' AS VARCHAR(64)), 994, '1', 'T', 2, 'I', 'F', 'F', 'F', 'P', 0, 99, NULL, '99' FROM "
            "RDB$DATABASE",
        })
      lote.push_back(s);
    ExecutarLote(texto, lote);
  }
  void TearDown() override {
    tela.reset();
    TelaCadastros::TearDown();
  }

  // The screen for vehicle 9680 and group 9680 under the product profile, loaded; its sends
  // are recorded.
  void Abrir() {
    const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(programa.DM->UsuarioLogado())->PermissaoCG = "P";
    tela = std::make_unique<TfrmVeiculoGrupoCG>(nullptr, QVariantList{1, 9680, 1, 9680});
    tela->SolicitarAtualizacao = [this](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& l) {
      for (int i = 0; i < l.GetCount(); ++i)
        envios << QString::fromStdString(l[i]->IdentificadorDispositivo + ":" + l[i]->NumeroSerie + ":" +
                                         l[i]->NovoCRC);
      return true;
    };
    TRespondedor respondedor;
    tela->show();
    ASSERT_TRUE(Aguardar([&] { return tela->qryVeiculosCG().Ativa(); }));
    ASSERT_EQ(respondedor.Textos().join("\n").toStdString(), "");
  }
  QTreeWidgetItem* No(QTreeWidget* arvore, const QString& descricao) {
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
      if ((*it)->text(0).startsWith(descricao)) return *it;
    return nullptr;
  }
  // Chooses the node on the tree of the page shown and runs the action, the dialog answering.
  void Editar(QTreeWidget* arvore, const QString& descricao, std::optional<QString> resposta) {
    QTreeWidgetItem* no = No(arvore, descricao);
    ASSERT_NE(no, nullptr) << descricao.toStdString();
    tela->PedirParametro = [resposta](QWidget*, const cliente::veiculocg::TParametrosCG_Operacao&) { return resposta; };
    arvore->setCurrentItem(no);
    tela->actEditarExecute();
  }
  static QStringList Faixas(tabelas::Tabela& t) {
    QStringList l;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      l << QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto() + "=" + t.ValorCampo("VALOR").ComoTexto());
    return l;
  }
  std::string CRC(const char* identificador) {
    return Texto(std::string("SELECT CRC FROM VEICULOS_CG_CRC WHERE CODIGO_VEICULO = 9680 AND "
                             "DISPOSITIVO_IDENTIFICADOR = '") +
                 identificador + "'");
  }
  // Types a band cell as the grid does; the cell's text afterwards.
  static QString Digitar(QTableView* grade, int linha, const QString& campo, const QVariant& valor) {
    auto* m = grade->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == campo) coluna = c;
    EXPECT_GE(coluna, 0) << campo.toStdString();
    m->setData(m->index(linha, coluna), valor, Qt::EditRole);
    return m->data(m->index(linha, coluna)).toString();
  }

  std::unique_ptr<TfrmVeiculoGrupoCG> tela;
  QStringList envios;
};
TESTE_CLI_COMPARTILHADA(VeiculosCG);

// "Personalizar": no group, a wrong password, the product password ("P") and any other choice
// against the installation password ("I"); the screen gets technology, vehicle, 1 and group.
TEST_F(VeiculosCG, PersonalizarPassaPelaTravaDoPerfil) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = std::make_unique<cliente::TfrmVeiculoEdita>(nullptr);
  e->SetCodigo(9680);
  e->SetModo(1);
  e->show();
  ASSERT_TRUE(Aguardar([&] { return e->qryVeiculo().Ativa() && !e->qryVeiculo().Vazia(); }));
  struct TCaso {
    int tipo;  // -1: none chosen
    const char* senha;
    const char* mensagem;
    const char* perfil;  // "" when the screen does not open
  };
  const TCaso casos[] = {{0, "Produto 1", "", "P"},
                         {0, "Instala 1", "Acesso Negado!", ""},
                         {2, "Instala 1", "", "I"},
                         {-1, "Instala 1", "", "I"},
                         {1, "Produto 1", "Acesso Negado!", ""}};
  for (const auto& c : casos) {
    const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(programa.DM->UsuarioLogado())->PermissaoCG = "";
    e->ExecutarAutenticacao = [&](cliente::TfrmAutenticarCG& d) {
      if (c.tipo >= 0) d.cbxTipo->setCurrentIndex(c.tipo);
      d.edtSenha->setText(c.senha);
      return int(QDialog::Accepted);
    };
    QVariantList aberta;
    e->ExecutarPersonalizacao = [&](TfrmVeiculoGrupoCG& t) {
      aberta = t.Valores;
      return int(QDialog::Rejected);
    };
    TRespondedor respondedor;
    e->btnPersonalizarCGClick();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), c.mensagem) << c.tipo << c.senha;
    EXPECT_EQ(programa.DM->UsuarioLogado()->PermissaoCG, c.perfil) << c.tipo << c.senha;
    const QVariantList esperada =
        *c.perfil ? QVariantList{e->cbxTecnologia->currentData().toInt(), 9680, 1, 9680} : QVariantList{};
    EXPECT_EQ(aberta, esperada) << c.tipo << c.senha;
  }
  // Without a group nothing is asked.
  e->cbxGruposCG->setCurrentIndex(0);
  bool perguntou = false;
  e->ExecutarAutenticacao = [&](cliente::TfrmAutenticarCG&) {
    perguntou = true;
    return int(QDialog::Rejected);
  };
  TRespondedor respondedor;
  e->btnPersonalizarCGClick();
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Selecione um Grupo de CG para Personalizar");
  EXPECT_FALSE(perguntou);
}

// The trees say whose each value is: the fixed value, the group's (navy) and the vehicle's own
// (red); telemetry and equipment parameters on their pages. The bands start as the group's,
// a vehicle band of no group band gone.
TEST_F(VeiculosCG, CarregaOsValoresEAsFaixasDoVeiculoSobreOsDoGrupo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_EQ(tela->windowTitle(), "Cadastro de Configurações");
  struct TCaso {
    QTreeWidget* arvore;
    const char *descricao, *texto;
    QColor cor;
  };
  const TCaso casos[] = {{tela->trvCG, "NVP FIXO", "NVP FIXO » 5", QColor()},
                         {tela->trvCG, "NVP GRUPO", "NVP GRUPO » 30", QColor(0, 0, 0x80)},
                         {tela->trvCG, "NVP PROPRIO", "NVP PROPRIO » 7", QColor(255, 0, 0)},
                         {tela->trvTelemetria, "NVP TELEMETRIA", "NVP TELEMETRIA", QColor()},
                         {tela->trvEquipamento, "NVP CAN", "NVP CAN", QColor()}};
  for (const auto& c : casos) {
    QTreeWidgetItem* no = No(c.arvore, c.descricao);
    ASSERT_NE(no, nullptr) << c.descricao;
    EXPECT_EQ(no->text(0).toStdString(), c.texto);
    EXPECT_EQ(no->foreground(0).style() == Qt::NoBrush ? QColor() : no->foreground(0).color(), c.cor) << c.descricao;
    EXPECT_EQ(no->font(0).bold(), c.cor.isValid()) << c.descricao;
  }
  EXPECT_EQ(No(tela->trvCG, "NVP TELEMETRIA"), nullptr);
  EXPECT_EQ(No(tela->trvCG, "NVP CAN"), nullptr);
  EXPECT_EQ(Faixas(tela->qryFaixaGiroMotor()), QStringList{"BAIXO=500"});
  EXPECT_EQ(Faixas(tela->qryFaixaHorarioMov()), QStringList{"MANHA=06:00:00"});
  EXPECT_EQ(Faixas(tela->qryFaixaVelocidade()), (QStringList{"LENTA=20", "RAPIDA=80"}));
  // The menu: "Editar" on any parameter, "Desativa" only on the vehicle's own.
  for (auto [descricao, desativa] : {std::pair{"NVP GRUPO", false}, std::pair{"NVP PROPRIO", true}}) {
    tela->trvCG->setCurrentItem(No(tela->trvCG, descricao));
    tela->AjustarMenuCG();
    EXPECT_TRUE(tela->actEditar->isVisible()) << descricao;
    EXPECT_EQ(tela->actDesativar->isVisible(), desativa) << descricao;
  }
  tela->trvCG->setCurrentItem(tela->trvCG->topLevelItem(0));
  tela->AjustarMenuCG();
  EXPECT_FALSE(tela->actEditar->isVisible());
  EXPECT_FALSE(tela->actDesativar->isVisible());
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    tela->grab().save(destino + "/veiculo_grupo_cg.png");
}

// An own value of a "00" parameter is stored active and renews the "00" CRC once, sent after
// the store with the tracker's serial; the bands equal to the group's are not stored; the "12"
// CRC, of a type nothing changed, stays.
TEST_F(VeiculosCG, ValorProprioGravaERenovaOCRCDoTipo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Editar(tela->trvCG, "NVP GRUPO", QString("TimeOut=0\rVALOR=42")));
  QTreeWidgetItem* no = No(tela->trvCG, "NVP GRUPO");
  EXPECT_EQ(no->text(0).toStdString(), "NVP GRUPO » 42");
  EXPECT_EQ(no->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_TRUE(envios.isEmpty());
  TRespondedor respondedor;
  tela->actGravarExecute();
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "");
  EXPECT_EQ(Texto("SELECT VALOR || ATIVO || DISPOSITIVO_IDENTIFICADOR FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9680 "
                  "AND CODIGO_CG_DISPOSITIVO = 9691"),
            "42T00");
  const std::string novo = CRC("00");
  EXPECT_NE(novo, "1000");
  EXPECT_EQ(CRC("12"), "1200");
  EXPECT_EQ(envios, QStringList{QString::fromStdString("00:NVT9680A:" + novo)});
  EXPECT_FALSE(tela->FaixaAlterada);
  for (const char* t : {"VEICULOS_FAIXAGIROMOTOR", "VEICULOS_FAIXAHORARIOMOV", "VEICULOS_FAIXAVELOCIDADE"})
    EXPECT_EQ(Texto(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CODIGOVEICULO = 9680"), "0") << t;
}

// A band value of its own is stored (the others, equal to the group's, are not) and renews the
// "00" CRC once, also when a "00" parameter was edited too; a cancelled value dialog still counts
// its parameter as changed. The band rules as typed: a negative speed gives the old value back,
// a short time becomes the full one, a description the group has (any case) is refused.
TEST_F(VeiculosCG, FaixaPropriaGravaSoADiferenteERenovaO00UmaVez) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_EQ(Digitar(tela->grdVelocidade, 0, "Valor", "-5"), "20");
  EXPECT_EQ(Digitar(tela->grdHorarioMov, 0, "Valor", "07:30"), "07:30:00");
  {
    TRespondedor respondedor;
    EXPECT_EQ(Digitar(tela->grdVelocidade, 1, "Descrição", "lenta"), "RAPIDA");
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
              "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  }
  ASSERT_NO_FATAL_FAILURE(Editar(tela->trvCG, "NVP FIXO", std::nullopt));
  EXPECT_EQ(No(tela->trvCG, "NVP FIXO")->text(0).toStdString(), "NVP FIXO » 5");
  ASSERT_EQ(tela->cdsParametrosAlterados().Itens().size(), 1u);
  EXPECT_EQ(tela->cdsParametrosAlterados().Itens()[0].IdentificadorTecnologia, "00");
  tela->actGravarExecute();
  EXPECT_TRUE(tela->FaixaAlterada);
  EXPECT_EQ(Texto("SELECT LIST(DESCRICAO || '=' || VALOR || ':' || CODIGO_FAIXA_GRUPO_CG) FROM "
                  "VEICULOS_FAIXAHORARIOMOV WHERE CODIGOVEICULO = 9680"),
            "MANHA=07:30:00:9682");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = 9680"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9680 AND CODIGO_CG_DISPOSITIVO = 9690"),
            "0");
  EXPECT_NE(CRC("00"), "1000");
  EXPECT_EQ(CRC("12"), "1200");
  EXPECT_EQ(envios.size(), 1);
}

// Deactivating the vehicle's own value shows the group's again, or the fixed value; "Voltar CG
// Grupo" drops every own value and band on the server and loads the group's again.
TEST_F(VeiculosCG, DesativarEVoltarAoGrupo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar(
      "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
      "DISPOSITIVO_IDENTIFICADOR) VALUES (9681, 9680, 9691, '9', 'T', '00')");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  struct TCaso {
    const char *descricao, *depois;
  };
  for (const auto& c : {TCaso{"NVP GRUPO", "NVP GRUPO » 30"}, TCaso{"NVP PROPRIO", "NVP PROPRIO"}}) {
    QTreeWidgetItem* no = No(tela->trvCG, c.descricao);
    tela->trvCG->setCurrentItem(no);
    tela->actDesativarExecute();
    EXPECT_EQ(no->text(0).toStdString(), c.depois);
  }
  EXPECT_EQ(No(tela->trvCG, "NVP GRUPO")->foreground(0).color(), QColor(0, 0, 0x80));
  Executar(
      "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR, CODIGO_FAIXA_GRUPO_CG) "
      "VALUES (9681, 9680, 'LENTA', '25', 9683)");
  TRespondedor respondedor({"OK", "OK"});
  tela->btnVoltarCGGrupoClick();
  ASSERT_TRUE(Aguardar([&] { return respondedor.Textos().size() == 2; }));
  EXPECT_EQ(respondedor.Textos()[1].toStdString(), "Parâmetros do Grupo de CG retornados com sucesso!");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG WHERE CODIGO_VEICULO = 9680 AND ATIVO = 'T'"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = 9680"), "0");
  EXPECT_NE(CRC("00"), "1000");
  EXPECT_EQ(No(tela->trvCG, "NVP PROPRIO")->text(0).toStdString(), "NVP PROPRIO");
  EXPECT_EQ(No(tela->trvCG, "NVP GRUPO")->text(0).toStdString(), "NVP GRUPO » 30");
  EXPECT_EQ(Faixas(tela->qryFaixaVelocidade()), (QStringList{"LENTA=20", "RAPIDA=80"}));
}

}  // namespace
