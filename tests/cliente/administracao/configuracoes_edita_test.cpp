// The configuration group editor against a real PonteCliente (demo seed, loopback, Qt offscreen):
// the default bands, the band rules as typed, the parameter tree and its activation, the save's
// checks, and the vehicle refresh — new CRCs stored and the refresh asked only once the group is
// stored, never after a refused save, and never for a vehicle that overrides what changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "cliente/administracao/unConfiguracoesEdita.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmConfiguracoesEdita;

constexpr const char* kDuplicada =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";

// A group of the company with its three band tables, its tracker CRC and three vehicles (the
// third overriding the first speed band); a vehicle parameter of the tracker for the consultancy
// profile; a group of another company. The tests change them on the process's one server: each
// starts from these rows again, the groups the tests made gone.
class ConfiguracoesEdita : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_configuracoes_edita"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    PrepararBanco();
  }
  void PrepararBanco() override {
    const std::string grupos =
        "SELECT CODIGO FROM CG_GERAL WHERE CODIGO IN (9400, 9401, 9402) OR (CODIGO_EMPRESA = 1 AND DESCRICAO IN "
        "('GRUPO NOVO', 'GRUPO OUTRA'))";
    std::vector<std::string> lote;
    for (const char* t :
         {"CG_GERAL_GRUPOS", "CG_GERAL_FAIXAVELOCIDADE", "CG_GERAL_FAIXAHORARIOMOV", "CG_GERAL_FAIXAGIROMOTOR"})
      lote.push_back(fmt::format("DELETE FROM {} WHERE CODIGO_CG_GERAL IN ({})", t, grupos));
    lote.push_back("DELETE FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG IN (" + grupos + ")");
    lote.push_back("UPDATE VEICULOS SET CODIGO_GRUPO_CG = NULL WHERE CODIGO_GRUPO_CG IN (" + grupos + ")");
    lote.push_back("DELETE FROM CG_GERAL WHERE CODIGO IN (" + grupos + ")");
    lote.push_back("DELETE FROM VEICULOS_CG_CRC WHERE CODIGO IN (9451, 9452, 9453)");
    lote.push_back("DELETE FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGO = 9460");
    lote.push_back("DELETE FROM TIPOS_DISPOSITIVOS_CG WHERE CODIGO = 9470");
    teste_cli::ExecutarLote(texto, lote);
    for (
        const char* s : {
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9400, 'GRUPO EDITA', 1, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9401, 'GRUPO EXISTENTE', 1, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9402, 'GRUPO OUTRA', 2, 'F')",
            "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9410, 9400, "
            "'LENTA', 0)",
            "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9411, 9400, "
            "'MEDIA', 40)",
            "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9412, 9400, "
            "'ERRADA', -1)",
            "INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9420, 9400, "
            "'MEIO DIA', '12:00:00')",
            "INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (9430, 9400, "
            "'BAIXO', 500)",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9440, 9400, "
            "'00', 111)",
            "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 9400 WHERE CODIGO IN (1, 2, 3)",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9451, 1, "
            "'00', 4660)",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9452, 2, "
            "'00', 4660)",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9453, 3, "
            "'00', 4660)",
            "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR, CODIGO_FAIXA_GRUPO_CG) "
            "VALUES (9460, 3, 'LENTA', '10', 9410)",
            "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, POSICAO, ESCALA, "
            "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, TELEMETRIA, INVISIVEL_PLANOVIAGEM, CG_VEICULO, PERFIL_ACESSO, "
            "INTERVALOMINIMO, INTERVALOMAXIMO) VALUES (9470, 1, 'TEMPO PERIODICO', 1, ':', NULL, 2, 'I', 'F', 'F', "
            "'T', 'PC', 0, 3600)",
        })
      Executar(s);
  }
  void TearDown() override {
    editor.reset();
    cliente::ServicosListas() = {};
    Nucleo::TearDown();
  }

  // Logged in as the administrator with the consultancy profile, the editor shown.
  void Abrir(int codigo, int modo) {
    ASSERT_TRUE(EntrarComo("ADMIN"));
    cliente::ConectarListas(*dm);
    const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado())->PermissaoCG = "C";
    editor = std::make_unique<TfrmConfiguracoesEdita>(nullptr);
    editor->SetCodigo(codigo);
    editor->SetModo(modo);
    {
      // Showing says nothing: an error while loading would.
      teste_cliente::TRespondedor respondedor;
      editor->show();
      ASSERT_EQ(respondedor.Textos().join("\n").toStdString(), "");
    }
    ASSERT_TRUE(editor->qryConfiguracoes().Ativa());
  }
  // Types a band cell as the grid does; the cell's text afterwards.
  QString Digitar(QTableView* grade, int linha, const QString& campo, const QVariant& valor) {
    auto* m = grade->model();
    int coluna = -1;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == campo) coluna = c;
    EXPECT_GE(coluna, 0) << campo.toStdString();
    m->setData(m->index(linha, coluna), valor, Qt::EditRole);
    return m->data(m->index(linha, coluna)).toString();
  }
  // The parameter node of the vehicle tree with that description.
  QTreeWidgetItem* NoParametro(const QString& descricao) {
    QTreeWidgetItemIterator it(editor->trvCG);
    for (; *it; ++it)
      if ((*it)->text(0).startsWith(descricao)) return *it;
    return nullptr;
  }
  std::string CRCs() {
    return Texto(
        "SELECT LIST(CODIGO_VEICULO || ':' || CRC, ',') FROM (SELECT CODIGO_VEICULO, CRC FROM VEICULOS_CG_CRC "
        "WHERE CODIGO IN (9451, 9452, 9453) ORDER BY CODIGO_VEICULO)");
  }

  std::unique_ptr<TfrmConfiguracoesEdita> editor;
};
TESTE_CLI_COMPARTILHADA(ConfiguracoesEdita);

TEST_F(ConfiguracoesEdita, NovoGrupoTemAsFaixasPadraoEGravaComADescricao) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  EXPECT_EQ(editor->windowTitle(), "Cadastro de Configurações");
  EXPECT_EQ(editor->qryFaixaGiroMotor().QuantidadeRegistros(), 5);
  EXPECT_EQ(editor->qryFaixaHorarioMov().QuantidadeRegistros(), 4);
  EXPECT_EQ(editor->qryFaixaVelocidade().QuantidadeRegistros(), 6);
  EXPECT_EQ(editor->grdVelocidade->model()->rowCount(), 6);
  // No row is added from the grid's side.
  editor->qryFaixaVelocidade().Acrescentar();
  EXPECT_EQ(editor->qryFaixaVelocidade().QuantidadeRegistros(), 6);
  // The tracker's parameter shows under its device for the profile, and cannot be edited yet.
  auto* no = NoParametro("TEMPO PERIODICO");
  ASSERT_NE(no, nullptr);
  editor->trvCG->setCurrentItem(no);
  {
    teste_cliente::TRespondedor respondedor;
    editor->actEditarExecute();
    // An empty description is refused before anything is sent.
    editor->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(), (QStringList{"Salve a configuração antes de informar parâmetros.",
                                                 "Informar valor para o campo: \"Descrição\""}));
  }
  QTest::keyClicks(editor->edtDescricao, "GRUPO NOVO");
  editor->actGravarExecute();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  const std::string codigo = Texto("SELECT CODIGO FROM CG_GERAL WHERE DESCRICAO = 'GRUPO NOVO' AND CODIGO_EMPRESA = 1");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(std::to_string(editor->Codigo), codigo);
  EXPECT_EQ(Texto("SELECT (SELECT COUNT(*) FROM CG_GERAL_FAIXAGIROMOTOR WHERE CODIGO_CG_GERAL = " + codigo +
                  ") || '/' || (SELECT COUNT(*) FROM CG_GERAL_FAIXAHORARIOMOV WHERE CODIGO_CG_GERAL = " + codigo +
                  ") || '/' || (SELECT COUNT(*) FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO_CG_GERAL = " + codigo +
                  ") FROM RDB$DATABASE"),
            "5/4/6");
  EXPECT_EQ(Texto("SELECT LIST(DESCRICAO || '=' || VALOR, ',') FROM (SELECT DESCRICAO, VALOR FROM "
                  "CG_GERAL_FAIXAHORARIOMOV WHERE CODIGO_CG_GERAL = " +
                  codigo + " ORDER BY CODIGO)"),
            "00:00-06:00=00:00,06:00-12:00=06:00,12:00-18:00=12:00,18:00-00:00=18:00");
  // One CRC per device type of the technology.
  EXPECT_EQ(
      Texto("SELECT COUNT(DISTINCT DISPOSITIVO_IDENTIFICADOR) FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG = " + codigo),
      Texto("SELECT COUNT(*) FROM TIPOS_DISPOSITIVOS WHERE CODIGOTECNOLOGIA = 1 AND APAGADO = 'F'"));
}

TEST_F(ConfiguracoesEdita, GrupoComFaixasNaoRecebePadraoEAsFaixasSeguemAsRegras) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 1));
  EXPECT_EQ(editor->edtDescricao->text(), "GRUPO EDITA");
  EXPECT_EQ(editor->qryFaixaGiroMotor().QuantidadeRegistros(), 1);
  EXPECT_EQ(editor->qryFaixaHorarioMov().QuantidadeRegistros(), 1);
  EXPECT_EQ(editor->qryFaixaVelocidade().QuantidadeRegistros(), 3);
  // Speed: a negative value gives way to the old one, or to 0 when the old one is negative.
  EXPECT_EQ(Digitar(editor->grdVelocidade, 1, "Valor", -5), "40");
  EXPECT_EQ(Digitar(editor->grdVelocidade, 2, "Valor", -5), "0");
  EXPECT_EQ(Digitar(editor->grdGiroMotor, 0, "Valor", -7), "500");
  EXPECT_EQ(Digitar(editor->grdGiroMotor, 0, "Valor", 700), "700");
  // Time: the full time of day, or the old value back.
  EXPECT_EQ(Digitar(editor->grdHorarioMov, 0, "Valor", "25:00"), "12:00:00");
  EXPECT_EQ(Digitar(editor->grdHorarioMov, 0, "Valor", "x"), "12:00:00");
  EXPECT_EQ(Digitar(editor->grdHorarioMov, 0, "Valor", "6:00"), "06:00:00");
  // A description another band of the group has (whatever the case) is refused; an empty one too.
  {
    teste_cliente::TRespondedor respondedor;
    EXPECT_EQ(Digitar(editor->grdVelocidade, 1, "Descrição", "lenta"), "MEDIA");
    EXPECT_EQ(Digitar(editor->grdVelocidade, 1, "Descrição", QVariant()), "MEDIA");
    EXPECT_EQ(Digitar(editor->grdVelocidade, 1, "Descrição", "RAPIDA"), "RAPIDA");
    EXPECT_EQ(respondedor.Textos(), QStringList{kDuplicada});
  }
  // Each changed band once, whatever times it changed; a refused value lists nothing.
  std::vector<std::string> tipos;
  for (const auto& i : editor->cdsParametrosFaixasAlterados().Itens()) tipos.push_back(i.Tipo + ":" + i.Valor);
  EXPECT_EQ(tipos, (std::vector<std::string>{"VELOCIDADE:0", "GIROMOTOR:700", "HORARIOMOV:06:00:00"}));
}

TEST_F(ConfiguracoesEdita, ModoVisualizacaoDesabilitaEditarEDesativa) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 2));
  EXPECT_FALSE(editor->actEditar->isEnabled());
  EXPECT_FALSE(editor->actDesativar->isEnabled());
  editor->trvCG->setCurrentItem(NoParametro("TEMPO PERIODICO"));
  editor->actEditarExecute();
  EXPECT_TRUE(editor->cdsParametrosFaixasAlterados().Itens().empty());
}

TEST_F(ConfiguracoesEdita, DescricaoRepetidaOuDeOutraEmpresaNaoSeMisturam) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  QTest::keyClicks(editor->edtDescricao, "GRUPO EXISTENTE");
  {
    teste_cliente::TRespondedor respondedor;
    editor->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{kDuplicada});
  }
  EXPECT_NE(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CG_GERAL WHERE DESCRICAO = 'GRUPO EXISTENTE'"), "1");
  // Another company's name is free; another company's group is never opened.
  editor->edtDescricao->clear();
  QTest::keyClicks(editor->edtDescricao, "GRUPO OUTRA");
  editor->actGravarExecute();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CG_GERAL WHERE DESCRICAO = 'GRUPO OUTRA' AND CODIGO_EMPRESA = 1"), "1");
  editor = std::make_unique<TfrmConfiguracoesEdita>(nullptr);
  editor->SetCodigo(9402);
  editor->SetModo(1);
  editor->show();
  EXPECT_EQ(editor->edtDescricao->text(), "");
  EXPECT_EQ(editor->qryFaixaVelocidade().QuantidadeRegistros(), 6);
}

TEST_F(ConfiguracoesEdita, ParametroAtivadoFicaGravadoEChegaAosVeiculosDoGrupo) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 1));
  auto* no = NoParametro("TEMPO PERIODICO");
  ASSERT_NE(no, nullptr);
  editor->trvCG->setCurrentItem(no);
  editor->mnCGPopup();
  EXPECT_TRUE(editor->actEditar->isVisible());
  EXPECT_FALSE(editor->actDesativar->isVisible());
  QString pedido;
  editor->PedirParametro = [&](QWidget*, const cliente::TParametrosCG_Operacao& p) -> std::optional<QString> {
    pedido = QString("%1|%2|%3|%4").arg(p.Codigo).arg(p.Descricao, p.Escala, p.Arredondamento);
    return QString("CODIGO=9470\nVALOR=30\nTIPO=I\n");
  };
  std::vector<std::tuple<int32_t, std::string>> crcs;
  editor->AlterarCRCVeiculo = [&, real = editor->AlterarCRCVeiculo](int32_t v, int32_t crc, const std::string& id) {
    crcs.emplace_back(v, id);
    real(v, crc, id);
  };
  editor->SolicitarAtualizacao = [](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&) { return true; };
  editor->actEditarExecute();
  EXPECT_EQ(pedido, "9470|TEMPO PERIODICO|01:01|T");
  EXPECT_EQ(no->text(0), "TEMPO PERIODICO » 30");
  EXPECT_TRUE(no->font(0).bold());
  editor->mnCGPopup();
  EXPECT_FALSE(editor->actEditar->isVisible());
  EXPECT_TRUE(editor->actDesativar->isVisible());
  editor->actGravarExecute();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT CODIGO_CG_DISPOSITIVO || '|' || ATIVO || '|' || VALOR || '|' || DISPOSITIVO_IDENTIFICADOR "
                  "FROM CG_GERAL_GRUPOS WHERE CODIGO_CG_GERAL = 9400"),
            "9470|T|30|00");
  // No vehicle overrides the parameter: each is refreshed once, for the tracker.
  EXPECT_EQ(crcs, (std::vector<std::tuple<int32_t, std::string>>{{1, "00"}, {2, "00"}, {3, "00"}}));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE CODIGO IN (9451, 9452, 9453) AND CRC <> 4660"), "3");
}

TEST_F(ConfiguracoesEdita, FaixaAlteradaChegaAosVeiculosSemValorProprioDepoisDeOGrupoSerGravado) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 1));
  EXPECT_EQ(Digitar(editor->grdVelocidade, 0, "Valor", 5), "5");
  EXPECT_EQ(Digitar(editor->grdVelocidade, 0, "Valor", 10), "10");
  // What the server holds when each call arrives: the group's band must already be stored.
  std::vector<std::string> vistos;
  std::map<int32_t, int32_t> novos;
  editor->AlterarCRCVeiculo = [&, real = editor->AlterarCRCVeiculo](int32_t v, int32_t crc, const std::string& id) {
    vistos.push_back("CRC " + std::to_string(v) + " " + id + " " +
                     Texto("SELECT VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO = 9410"));
    novos[v] = crc;
    real(v, crc, id);
  };
  std::vector<std::string> pedidos;
  editor->SolicitarAtualizacao =
      [&, real = editor->SolicitarAtualizacao](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista) {
        vistos.push_back("PEDIDO " + Texto("SELECT VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO = 9410"));
        for (int i = 0; i < lista.GetCount(); ++i) {
          const auto* v = lista.GetItems(i);
          pedidos.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}", v->CodigoVeiculo, v->CodigoGrupoCGVeiculo,
                                        v->CodigoDispositivo, v->CodigoTipoDispositivo, v->NumeroSerie,
                                        v->IdentificadorDispositivo,
                                        v->NovoCRC == std::to_string(novos[v->CodigoVeiculo])));
        }
        return real(lista);
      };
  {
    // ADMIN administers the operating company: the server takes the request for every vehicle of
    // the group and queues it for the broker, so no "could not send" box appears.
    teste_cliente::TRespondedor respondedor;
    editor->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{});
  }
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(vistos, (std::vector<std::string>{"CRC 1 00 10", "CRC 2 00 10", "PEDIDO 10"}));
  EXPECT_EQ(pedidos, (std::vector<std::string>{"1|9400|1|1|N0000001|00|true", "2|9400|2|1|N0000002|00|true"}));
  // The new CRCs reached the database; the vehicle with its own speed band kept its CRC.
  EXPECT_EQ(CRCs(), fmt::format("1:{},2:{},3:4660", novos[1], novos[2]));
  // The tracker's group CRC renewed, still one row; the other device types got theirs.
  EXPECT_EQ(Texto("SELECT COUNT(*) || '|' || MIN(CRC) FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG = 9400 AND "
                  "DISPOSITIVO_IDENTIFICADOR = '00'")
                .substr(0, 2),
            "1|");
  EXPECT_NE(Texto("SELECT CRC FROM CG_GRUPO_CRC WHERE CODIGO = 9440"), "111");
}

TEST_F(ConfiguracoesEdita, GravacaoRecusadaNaoMandaNadaAosVeiculos) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 1));
  EXPECT_EQ(Digitar(editor->grdVelocidade, 0, "Valor", 5), "5");
  int chamadas = 0;
  editor->AlterarCRCVeiculo = [&](int32_t, int32_t, const std::string&) { ++chamadas; };
  editor->SolicitarAtualizacao = [&](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&) {
    ++chamadas;
    return true;
  };
  // The group moved to another company meanwhile: the server refuses the whole save.
  Executar("UPDATE CG_GERAL SET CODIGO_EMPRESA = 2 WHERE CODIGO = 9400");
  EXPECT_ANY_THROW(editor->actGravarExecute());
  EXPECT_NE(editor->result(), QDialog::Accepted);
  EXPECT_EQ(chamadas, 0);
  EXPECT_EQ(Texto("SELECT VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO = 9410"), "0");
  EXPECT_EQ(Texto("SELECT CRC FROM CG_GRUPO_CRC WHERE CODIGO = 9440"), "111");
  EXPECT_EQ(CRCs(), "1:4660,2:4660,3:4660");
}

TEST_F(ConfiguracoesEdita, ParametroAtivoApareceComSeuValorEDesativaVoltaAoValorFixo) {
  Executar(
      "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO, "
      "DISPOSITIVO_IDENTIFICADOR) VALUES (9480, 9400, 9470, '20', 'T', '00')");
  ASSERT_NO_FATAL_FAILURE(Abrir(9400, 1));
  // The pages follow the radio buttons, the box's caption too.
  editor->chkCgEquipamento->click();
  EXPECT_EQ(editor->ArvoreVisivel(), editor->trvEquipamento);
  EXPECT_EQ(editor->gbParam->title(), "Parâmetros (CG do Equipamento)");
  editor->chkCgTelemetria->click();
  EXPECT_EQ(editor->gbParam->title(), "Parâmetros (CG de Telemetria)");
  editor->chkCgVeiculo->click();
  EXPECT_EQ(editor->ArvoreVisivel(), editor->trvCG);
  EXPECT_EQ(editor->gbParam->title(), "Parâmetros (CG do Veículo)");
  auto* no = NoParametro("TEMPO PERIODICO");
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->text(0), "TEMPO PERIODICO » 20");
  EXPECT_TRUE(no->font(0).bold());
  // On a device node neither action shows.
  editor->trvCG->setCurrentItem(no->parent());
  editor->mnCGPopup();
  EXPECT_FALSE(editor->actEditar->isVisible());
  EXPECT_FALSE(editor->actDesativar->isVisible());
  editor->trvCG->setCurrentItem(no);
  editor->mnCGPopup();
  EXPECT_TRUE(editor->actDesativar->isVisible());
  editor->actDesativarExecute();
  EXPECT_EQ(no->text(0), "TEMPO PERIODICO");
  EXPECT_FALSE(no->font(0).bold());
  ASSERT_EQ(editor->cdsParametrosFaixasAlterados().Itens().size(), 1u);
  EXPECT_EQ(editor->cdsParametrosFaixasAlterados().Itens()[0].Tipo, "PARAMETROS");
  editor->SolicitarAtualizacao = [](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&) { return true; };
  editor->actGravarExecute();
  EXPECT_EQ(Texto("SELECT ATIVO || '|' || COALESCE(VALOR, '-') FROM CG_GERAL_GRUPOS WHERE CODIGO = 9480"), "F|-");
}

}  // namespace
