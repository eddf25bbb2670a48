// Manual sector opening and the command sender against a real PonteCliente (demo seed,
// loopback, Qt offscreen): the proposed control number, the sector opened on the server with the
// typed times, a blank time stopping the save before anything is sent; the raw command's bytes and
// description, the pending command stored with the session's user, the guards that send nothing.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/administracao/uLotesUnidadesBrowse.h"
#include "cliente/administracao/uLotesUnidadesEdit.h"
#include "cliente/base/uRegrasConfiguracoesCG.h"
#include "cliente/administracao/unAberturaSetoresManual.h"
#include "cliente/administracao/unConfiguracoesBrowse.h"
#include "cliente/administracao/unEnvioComandos.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "plataforma/base/excecoes.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmAberturaSetor;
using cliente::TfrmEnvioComandos;

TEST(AberturaSetorControle, AnoMesEDiaSemZerosAEsquerdaSeguidosDe01) {
  const std::vector<std::pair<QDate, QString>> casos = {
      {QDate(2026, 11, 12), "2026111201"}, {QDate(2026, 2, 1), "20262101"}, {QDate(2026, 3, 5), "20263501"}};
  for (const auto& [dia, esperado] : casos)
    EXPECT_EQ(cliente::ControlePadrao(dia), esperado) << dia.toString().toStdString();
}

TEST(AberturaSetorControle, DataEHoraDigitadasOuErroDeConversao) {
  EXPECT_DOUBLE_EQ(cliente::DataHoraDigitada("12/11/2026", "06:30"),
                   plataforma::CodificarDataHora(2026, 11, 12, 6, 30));
  for (const auto& [data, hora] : std::vector<std::pair<QString, QString>>{
           {"12/11/2026", "  :  "}, {"  /  /    ", "06:00"}, {"31/02/2026", "06:00"}, {"12/11/2026", "25:00"}})
    EXPECT_THROW(cliente::DataHoraDigitada(data, hora), EConvertError)
        << data.toStdString() << " " << hora.toStdString();
}

TEST(EnvioComandosBytes, CabecalhoEParesHexadecimais) {
  EXPECT_EQ(cliente::DadosComando("~", "0A"), std::string("~\x0A"));
  // An odd last digit is left out.
  EXPECT_EQ(cliente::DadosComando("~", "0A1"), std::string("~\x0A"));
  EXPECT_EQ(cliente::DadosComando("~", "0A0B0C"), std::string("~\x0A\x0B\x0C"));
  EXPECT_THROW(cliente::DadosComando("~", "0G"), EConvertError);
  // The description: the tracker's K, any other device's P, the first two bytes only.
  EXPECT_EQ(cliente::DescricaoComando("00", "~\x0A"), "Cmd Sem K (7E0A)");
  EXPECT_EQ(cliente::DescricaoComando("10", "~\x0A"), "Cmd Sem P (7E0A)");
  EXPECT_EQ(cliente::DescricaoComando("00", "~\x0A\x0B"), "Cmd Sem K (7E0A)");
  EXPECT_EQ(cliente::DescricaoComando("00", "~"), "Cmd Sem K (7E)");
}

TEST(GrupoCGRegras, ValoresDasFaixasComoDigitados) {
  struct Caso {
    int64_t novo, antigo, esperado;
  };
  for (const auto& c : std::vector<Caso>{{-5, 40, 40}, {-5, -1, 0}, {60, 40, 60}, {0, 40, 0}})
    EXPECT_EQ(cliente::ValorFaixaNumerica(c.novo, c.antigo), c.esperado) << c.novo << " " << c.antigo;
  const std::vector<std::tuple<QString, QString, QString>> horarios = {
      {"6:00", "12:00:00", "06:00:00"},    {"24:00", "12:00:00", "24:00:00"}, {"25:00", "12:00:00", "12:00:00"},
      {"6:61", "12:00:00", "12:00:00"},    {"x", "12:00:00", "12:00:00"},     {"", "12:00:00", "12:00:00"},
      {"18:30:15", "12:00:00", "18:30:15"}};
  for (const auto& [novo, antigo, esperado] : horarios)
    EXPECT_EQ(cliente::ValorFaixaHorario(novo, antigo), esperado) << novo.toStdString();
}

TEST(GrupoCGRegras, CRCsDeUmGeradorSemeadoUmaVezNaoSeRepetem) {
  // Many draws in the same instant: a generator reseeded from the clock before each draw gives
  // them all the same value.
  cliente::TGeradorCRC gerador;
  std::set<int32_t> vistos;
  for (int i = 0; i < 200; ++i) {
    const int32_t crc = gerador.Proximo();
    ASSERT_GE(crc, 0);
    ASSERT_LE(crc, 64999);
    vistos.insert(crc);
  }
  EXPECT_GT(vistos.size(), 190u);
}

TEST(GrupoCGRegras, FaixaAlteradaDuasVezesFicaUmaVezComOUltimoValor) {
  cliente::TItensAlterados itens;
  itens.Registrar({7, "VELOCIDADE", "", "", "40"});
  itens.Registrar({3, "PARAMETROS", "10", "T", "1"});
  itens.Registrar({7, "VELOCIDADE", "", "", "45"});
  itens.Registrar({7, "GIROMOTOR", "", "", "900"});
  ASSERT_EQ(itens.Itens().size(), 3u);
  EXPECT_EQ(itens.Itens()[0].Codigo, 7);
  EXPECT_EQ(itens.Itens()[0].Valor, "45");
  EXPECT_EQ(itens.Itens()[2].Tipo, "GIROMOTOR");
  EXPECT_TRUE(itens.TemIdentificador("10"));
  EXPECT_FALSE(itens.TemIdentificador("00"));
}

// The company's sector, macro-sector and statuses (one opens, one finishes); the tracker's raw
// command (no identifier) allowed to the administrators in the demonstration operation; an
// administrator of the suite's own, whose pending commands the tests read.
class Configuracoes : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_configuracoes"; }
  bool PonteCompartilhada() const override { return true; }
  static constexpr int kUsuario = 9130;
  // What the tests change on the process's one server goes back to what PrepararBanco left: the
  // fleet's company and units, the sector's runs, the entries and the groups, the user's commands.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(
        texto,
        {"UPDATE VEICULOS SET CODIGOEMPRESA = 1 WHERE CODIGO BETWEEN 1 AND 100 AND CODIGOEMPRESA <> 1",
         "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'F' WHERE CODIGO BETWEEN 1 AND 100 AND REMOVIDO <> 'F'",
         "UPDATE VEICULOS SET CODIGO_GRUPO_CG = NULL WHERE CODIGO_GRUPO_CG IS NOT NULL",
         "DELETE FROM SETORES_ATIVOS WHERE CODIGOSETOR = 9101",
         "DELETE FROM SETORES_REALIZADOS WHERE CODIGOSETOR = 9101",
         fmt::format("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGOUSUARIO = {}", kUsuario),
         "DELETE FROM LOTES_UNIDADES_MICRO WHERE CODIGO_LOTE_UNIDADE_MACRO IN (SELECT CODIGO FROM LOTES_UNIDADES_MACRO "
         "WHERE DESCRICAO = 'COLETA SUL')",
         "DELETE FROM LOTES_UNIDADES_MACRO WHERE DESCRICAO = 'COLETA SUL'",
         "UPDATE OR INSERT INTO LOTES_UNIDADES_MICRO (CODIGO, CODIGO_LOTE_UNIDADE_MACRO, DESCRICAO) VALUES (9202, 9200, "
         "'BASE B') MATCHING (CODIGO)",
         "UPDATE LOTES_UNIDADES_MACRO SET APAGADO = 'F' WHERE CODIGO IN (9200, 9210)",
         "DELETE FROM CG_GERAL WHERE CODIGO_EMPRESA = 1 AND CODIGO NOT IN (9300, 9301)",
         "UPDATE CG_GERAL SET APAGADO = 'F' WHERE CODIGO IN (9300, 9301)"});
  }
  void PrepararBanco() override {
    Executar(teste_cli::ComandoUsuario(kUsuario, "CONFIGURADOR", 1));
    for (
        const char* s : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9100, 1, 'MACRO MANUAL', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APAGADO) VALUES (9101, 9100, 'SETOR MANUAL', 'F')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, INICIA_SETOR, FINALIZA_SETOR) "
            "VALUES (9102, 1, 'EM COLETA', 'T', 'F')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, INICIA_SETOR, FINALIZA_SETOR) "
            "VALUES (9103, 1, 'FINALIZADO', 'F', 'T')",
            "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
            "RESPOSTACOMANDO, POSICAO, INSTANCIAVISIBILIDADE, INATIVO, APAGADO) VALUES (9110, 1, NULL, 'COMANDO LIVRE', "
            "'DIN', 99, 'A', 'F', 'F')",
            "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, CODIGOEMPRESA, "
            "CODIGOOPERACOES) VALUES (9111, 1, 9110, 1, 1)",
            // The administrator holds the demonstration fleet's control group.
            "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (9120, 9130, 1)",
            // An entry whose first unit three devices refer to, and an entry without devices.
            "INSERT INTO LOTES_UNIDADES_MACRO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9200, 'COLETA NORTE', 1, 'F')",
            "INSERT INTO LOTES_UNIDADES_MICRO (CODIGO, CODIGO_LOTE_UNIDADE_MACRO, DESCRICAO) VALUES (9201, 9200, 'BASE A')",
            "INSERT INTO LOTES_UNIDADES_MICRO (CODIGO, CODIGO_LOTE_UNIDADE_MACRO, DESCRICAO) VALUES (9202, 9200, 'BASE B')",
            "UPDATE DISPOSITIVOS SET CODIGOLOTEUNIDADEMICRO = 9201 WHERE CODIGO IN (1, 2, 3)",
            "INSERT INTO LOTES_UNIDADES_MACRO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9210, 'SEM DISPOSITIVOS', 1, 'F')",
            // Two configuration groups of the company.
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9300, 'GRUPO A', 1, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9301, 'GRUPO B', 1, 'F')",
        })
      Executar(s);
  }
  // The consultancy profile's password as the installation keeps it: a salted hash.
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Seguranca", "SenhaPerfilConsultoria", teste_cli::Hash("Consulta 1"));
  }
  void TearDown() override {
    configuracoes.reset();
    // A refused command says why in the server's command log.
    if (HasFailure()) {
      std::istringstream linhas(teste_dbc::TodosOsLogs(pastaServidor));
      for (std::string l; std::getline(linhas, l);)
        if (l.find("recusado") != std::string::npos) std::fprintf(stderr, "%s\n", l.c_str());
    }
    abertura.reset();
    envio.reset();
    lista.reset();
    editor.reset();
    cliente::ServicosListas() = {};
    TfrmAberturaSetor::Hoje() = [] { return QDate::currentDate(); };
    Nucleo::TearDown();
  }
  static void Escolher(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
  }
  // The pending commands of the suite's administrator.
  std::string Pendentes() {
    return Texto(fmt::format(
        "SELECT CODIGODISPOSITIVO || '|' || CODIGOCOMANDO || '|' || CODIGOUSUARIO || '|' || STATUS || '|' || "
        "DESCRICAO || '|' || IDENTIFICADOR_DISPOSITIVO || '|' || RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS "
        "WHERE CODIGOUSUARIO = {} ORDER BY CODIGO",
        kUsuario));
  }
  std::string Parametros() {
    return Texto(
        fmt::format("SELECT PARAMETROS FROM COMANDOS_DISPOSITIVOS WHERE CODIGOUSUARIO = {} ORDER BY CODIGO", kUsuario));
  }
  // How many times the server's logs say so.
  size_t NoLog(const std::string& texto) {
    const auto logs = teste_dbc::TodosOsLogs(pastaServidor);
    size_t n = 0;
    for (auto i = logs.find(texto); i != std::string::npos; i = logs.find(texto, i + 1)) ++n;
    return n;
  }

  std::unique_ptr<TfrmAberturaSetor> abertura;
  std::unique_ptr<TfrmEnvioComandos> envio;
  std::unique_ptr<cliente::TfrmLotesUnidadesBrowse> lista;
  std::unique_ptr<cliente::TfrmLotesUnidadeEdit> editor;
  std::unique_ptr<cliente::TfrmConfiguracoesBrowse> configuracoes;

  void AbrirConfiguracoes() {
    cliente::ConectarListas(*dm);
    configuracoes = std::make_unique<cliente::TfrmConfiguracoesBrowse>(nullptr);
    configuracoes->show();
    ASSERT_TRUE(teste_cli::EsperarQt([&] { return configuracoes->tblLista().Ativa(); }));
  }
  // The lock answered with the profile at that position (-1: none picked) and that password.
  void Responder(int perfil, const QString& senha) {
    configuracoes->ExecutarAutenticacao = [this, perfil, senha](cliente::TfrmAutenticarCG& d) {
      ++autenticacoes;
      d.cbxTipo->setCurrentIndex(perfil);
      if (perfil < 0) d.cbxTipo->setEditText("Instalação");
      d.edtSenha->setText(senha);
      return static_cast<int>(QDialog::Accepted);
    };
  }
  // The clone dialog answered with the original group and the new name, then its "Clonar".
  void Clonar(const QString& original, const QString& novo) {
    configuracoes->ExecutarClonagem = [original, novo](cliente::TfrmClonagemGrupoCG& d) {
      d.cmbGrupo->setCurrentIndex(d.cmbGrupo->findText(original));
      d.edtNovoGrupo->setText(novo);
      d.btnClonarClick();
      return d.result();
    };
    configuracoes->btnClonarClick();
  }
  int autenticacoes = 0;
  bool Entrar() { return EntrarComo("CONFIGURADOR"); }

  void AbrirEditor(int codigo, int modo) {
    editor = std::make_unique<cliente::TfrmLotesUnidadeEdit>(nullptr);
    editor->SetCodigo(codigo);
    editor->SetModo(modo);
    editor->show();
  }
  std::string Unidades(int entrada) {
    return Texto(fmt::format(
        "SELECT DESCRICAO FROM LOTES_UNIDADES_MICRO WHERE CODIGO_LOTE_UNIDADE_MACRO = {} ORDER BY CODIGO", entrada));
  }
};

TESTE_CLI_COMPARTILHADA(Configuracoes);

TEST_F(Configuracoes, AberturaManualPropoeOControleDoDiaEAbreOSetorNoServidor) {
  TfrmAberturaSetor::Hoje() = [] { return QDate(2026, 11, 12); };
  ASSERT_TRUE(Entrar());
  ASSERT_TRUE(dm->VerificarUsuarioGrupoControle());
  abertura = std::make_unique<TfrmAberturaSetor>(nullptr, *dm);
  EXPECT_EQ(abertura->windowTitle(), "Abertura Setor");
  EXPECT_EQ(abertura->edtControle->text(), "2026111201");
  EXPECT_EQ(abertura->edtDataInicial->text(), "12/11/2026");
  EXPECT_EQ(abertura->edtDataFinal->text(), "12/11/2026");
  // The company's lists, nothing chosen.
  EXPECT_EQ(abertura->cbVeiculo->count(), 100);
  EXPECT_EQ(abertura->cbSetor->currentIndex(), -1);
  ASSERT_NO_FATAL_FAILURE(Escolher(abertura->cbSetor, "SETOR MANUAL"));
  ASSERT_NO_FATAL_FAILURE(Escolher(abertura->cbVeiculo, "007"));
  ASSERT_NO_FATAL_FAILURE(Escolher(abertura->cbStatus, "EM COLETA"));

  // The time mask left blank: the conversion error, nothing sent, the dialog still open.
  abertura->show();
  EXPECT_THROW(abertura->actGravarExecute(), EConvertError);
  EXPECT_TRUE(abertura->isVisible());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CODIGOSETOR = 9101"), "0");

  QTest::keyClicks(abertura->edtHoraInicial, "0630");
  QTest::keyClicks(abertura->edtHoraFinal, "1800");
  abertura->actGravarExecute();
  EXPECT_EQ(abertura->result(), QDialog::Accepted);
  EXPECT_EQ(Texto("SELECT CODIGOSETOR || '|' || CODIGOVEICULO || '|' || CODIGOSTATUS || '|' || CONTROLE || '|' || "
                  "DATAHORA_ATIVACAO FROM SETORES_ATIVOS WHERE CODIGOVEICULO = 7 AND CONTROLE = 2026111201"),
            "9101|7|9102|2026111201|2026-11-12 06:30:00.0000");
  EXPECT_EQ(Texto("SELECT CONTROLE || '|' || DATAHORA_INICIO || '|' || DATAHORA_FIM FROM SETORES_REALIZADOS "
                  "WHERE CODIGOSETOR = 9101"),
            "2026111201|2026-11-12 06:30:00.0000|2026-11-12 18:00:00.0000");
}

TEST_F(Configuracoes, ComandoAoPrimeiroTipoDeDispositivoFicaPendenteComOUsuarioDaSessao) {
  ASSERT_TRUE(Entrar());
  // The session takes hold of its vehicles as the tracking screens do.
  ASSERT_TRUE(dm->VerificarUsuarioGrupoControle());
  envio = std::make_unique<TfrmEnvioComandos>(nullptr, *dm);
  EXPECT_EQ(envio->windowTitle(), "Envio de Comandos");
  EXPECT_EQ(envio->cbxNumeroSerieZORO->count(), 100);
  EXPECT_EQ(envio->cbxNumeroSerieZORO->currentIndex(), -1);
  EXPECT_EQ(envio->edtComando->text(), "0A");

  ASSERT_NO_FATAL_FAILURE(Escolher(envio->cbxNumeroSerieZORO, "N0000007"));
  envio->cbxNumeroSerieZOROChange();
  ASSERT_GE(envio->cbxIdentificador->count(), 2);
  EXPECT_EQ(envio->cbxIdentificador->itemText(0), "RASTREADOR AVL");
  EXPECT_EQ(envio->cbxIdentificador->currentIndex(), -1);
  envio->cbxIdentificador->setCurrentIndex(0);
  envio->cbxIdentificadorChange();

  // Typed in lower case, kept in upper case.
  envio->edtComando->clear();
  QTest::keyClicks(envio->edtComando, "0a");
  EXPECT_EQ(envio->edtComando->text(), "0A");
  envio->btnEnviarComandoClick();
  // The seed's tracker header is "F" (0x46).
  EXPECT_EQ(Pendentes(), "7|9110|9130|P|Cmd Sem K (460A) | 9130|00|DIN");
  EXPECT_EQ(Parametros(), "F\n");
}

TEST_F(Configuracoes, SemSerieOuComandoOuDispositivoNadaEEnviado) {
  ASSERT_TRUE(Entrar());
  ASSERT_TRUE(dm->VerificarUsuarioGrupoControle());
  envio = std::make_unique<TfrmEnvioComandos>(nullptr, *dm);
  {
    teste_cliente::TRespondedor respondedor;
    envio->btnEnviarComandoClick();  // no serial chosen
    ASSERT_NO_FATAL_FAILURE(Escolher(envio->cbxNumeroSerieZORO, "N0000007"));
    envio->cbxNumeroSerieZOROChange();
    envio->cbxIdentificador->setCurrentIndex(0);
    envio->cbxIdentificadorChange();
    envio->edtComando->clear();
    envio->btnEnviarComandoClick();  // no command
    EXPECT_EQ(respondedor.Textos(),
              (QStringList{"Favor preencher corretamente os campos", "Favor preencher corretamente os campos"}));
  }
  // A pair that is not hexadecimal stops the send with the conversion error.
  envio->edtComando->setText("0G");
  EXPECT_THROW(envio->btnEnviarComandoClick(), EConvertError);
  // The unit taken out of the vehicle behind the screen's back: the device is unknown, nothing goes.
  Executar("UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T' WHERE CODIGODISPOSITIVO = 7");
  envio->edtComando->setText("0A");
  envio->btnEnviarComandoClick();
  EXPECT_EQ(Pendentes(), "");

  // Reloading the vehicles clears the choice.
  envio->btnAtualizarVeiculosClick();
  EXPECT_EQ(envio->cbxNumeroSerieZORO->currentIndex(), -1);
  EXPECT_EQ(envio->cbxNumeroSerieZORO->count(), 99);
  EXPECT_EQ(envio->cbxIdentificador->count(), 0);
}

TEST_F(Configuracoes, OutroTipoDeDispositivoVaiPeloProxyAssincronoEOServidorConfereOComando) {
  ASSERT_TRUE(Entrar());
  ASSERT_TRUE(dm->VerificarUsuarioGrupoControle());
  envio = std::make_unique<TfrmEnvioComandos>(nullptr, *dm);
  ASSERT_NO_FATAL_FAILURE(Escolher(envio->cbxNumeroSerieZORO, "N0000007"));
  envio->cbxNumeroSerieZOROChange();
  ASSERT_NO_FATAL_FAILURE(Escolher(envio->cbxIdentificador, "TECLADO"));
  envio->cbxIdentificadorChange();
  const auto recusados = NoLog("Comando recusado [N0000007]");
  envio->btnEnviarComandoClick();
  // The keypad's identifier is not the tracker's: the server refuses it and says why.
  EXPECT_EQ(Pendentes(), "");
  ASSERT_TRUE(teste_cli::EsperarQt([&] { return NoLog("Comando recusado [N0000007]") > recusados; }));
}

TEST_F(Configuracoes, OutraEmpresaNaoVeOsVeiculosNemOsSetores) {
  Executar("UPDATE VEICULOS SET CODIGOEMPRESA = 2 WHERE CODIGO <= 90");
  ASSERT_TRUE(Entrar());
  envio = std::make_unique<TfrmEnvioComandos>(nullptr, *dm);
  EXPECT_EQ(envio->cbxNumeroSerieZORO->count(), 10);
  abertura = std::make_unique<TfrmAberturaSetor>(nullptr, *dm);
  EXPECT_EQ(abertura->cbVeiculo->count(), 10);
}

TEST_F(Configuracoes, EntradaComDispositivosNaoEApagadaDaLista) {
  ASSERT_TRUE(Entrar());
  cliente::ConectarListas(*dm);
  lista = std::make_unique<cliente::TfrmLotesUnidadesBrowse>(nullptr);
  lista->show();
  ASSERT_TRUE(teste_cli::EsperarQt([&] { return lista->tblLista().Ativa(); }));
  EXPECT_EQ(lista->windowTitle(), "Relação Empresas - Unidades");
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {9200}));
  {
    teste_cliente::TRespondedor respondedor;
    lista->actApagarExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Existem 3 dispositivos referentes a Empresas/Unidades COLETA NORTE"});
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES_UNIDADES_MACRO WHERE CODIGO = 9200"), "F");
  // Without devices the base delete goes on (its question answered Yes): marked deleted.
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {9210}));
  {
    teste_cliente::TRespondedor respondedor({"&Sim", "&Sim"});
    lista->actApagarExecute();
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES_UNIDADES_MACRO WHERE CODIGO = 9210"), "T");
}

TEST_F(Configuracoes, UnidadeComDispositivosFicaEASemDispositivosSaiAposAPergunta) {
  ASSERT_TRUE(Entrar());
  cliente::ConectarListas(*dm);
  AbrirEditor(9200, 1);
  EXPECT_EQ(editor->edtDescricao->text(), "COLETA NORTE");
  ASSERT_EQ(editor->qryLotesUnidadesMicro().QuantidadeRegistros(), 2);
  ASSERT_TRUE(editor->qryLotesUnidadesMicro().Localizar("CODIGO", {9201}));
  {
    teste_cliente::TRespondedor respondedor;
    editor->actApagarUnidadeExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Existem 3 dispositivos referentes a unidade BASE A"});
  }
  ASSERT_TRUE(editor->qryLotesUnidadesMicro().Localizar("CODIGO", {9202}));
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});
    editor->actApagarUnidadeExecute();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Deseja remover o registro atual?"});
  }
  editor->actGravarExecute();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Unidades(9200), "BASE A");
}

TEST_F(Configuracoes, NovaEntradaComUnidadeSoGravaDepoisDeAUnidadeSerConfirmada) {
  ASSERT_TRUE(Entrar());
  cliente::ConectarListas(*dm);
  AbrirEditor(0, 0);
  QTest::keyClicks(editor->edtDescricao, "COLETA SUL");
  editor->actInserirUnidadeExecute();
  QTest::keyClicks(editor->edtDescricaoLotesMicro, "BASE C");
  ASSERT_TRUE(editor->UnidadePendente());
  {
    // Saving with the unit being typed asks first; No keeps the editor open on the unit.
    teste_cliente::TRespondedor respondedor({"&Não"});
    editor->actGravarExecute();
    EXPECT_EQ(respondedor.Textos(),
              QStringList{"Alteração na unidade não foi salva.\n\nDeseja cancelar as alterações?"});
  }
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->UnidadePendente());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOTES_UNIDADES_MACRO WHERE DESCRICAO = 'COLETA SUL'"), "0");
  // Enter in the unit edit posts it; the save stores the entry with its unit, in the user's company.
  QTest::keyClick(editor->edtDescricaoLotesMicro, Qt::Key_Return);
  EXPECT_FALSE(editor->UnidadePendente());
  editor->actGravarExecute();
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  const std::string codigo =
      Texto("SELECT CODIGO FROM LOTES_UNIDADES_MACRO WHERE DESCRICAO = 'COLETA SUL' AND CODIGOEMPRESA = 1");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(Unidades(std::stoi(codigo)), "BASE C");
}

TEST_F(Configuracoes, PerfilDeConfiguracaoSoComASenhaGuardadaDoPerfilEscolhido) {
  ASSERT_TRUE(Entrar());
  ASSERT_NO_FATAL_FAILURE(AbrirConfiguracoes());
  EXPECT_EQ(configuracoes->windowTitle(), "Cadastro de Configurações");
  EXPECT_EQ(configuracoes->tblLista().QuantidadeRegistros(), 2);
  {
    teste_cliente::TRespondedor respondedor;
    Responder(2, "errada");
    EXPECT_FALSE(configuracoes->AutenticarPerfil());
    // A profile without a stored password never opens, not even with an empty one.
    Responder(0, "");
    EXPECT_FALSE(configuracoes->AutenticarPerfil());
    // No profile picked: refused without a word.
    Responder(-1, "Consulta 1");
    EXPECT_FALSE(configuracoes->AutenticarPerfil());
    EXPECT_EQ(respondedor.Textos(), (QStringList{"Acesso Negado!", "Acesso Negado!"}));
  }
  EXPECT_EQ(cliente::PerfilCGSessao(), "");
  Responder(2, "Consulta 1");
  EXPECT_TRUE(configuracoes->AutenticarPerfil());
  EXPECT_EQ(cliente::PerfilCGSessao(), "C");
  // Any key on the grid asks first.
  autenticacoes = 0;
  QTest::keyClick(configuracoes->grdLista, Qt::Key_Down);
  EXPECT_EQ(autenticacoes, 1);
}

TEST_F(Configuracoes, ClonagemRecusaNomeRepetidoSemCaixaOuEmBrancoEOServidorCopia) {
  ASSERT_TRUE(Entrar());
  ASSERT_NO_FATAL_FAILURE(AbrirConfiguracoes());
  {
    teste_cliente::TRespondedor respondedor;
    Clonar("--Escolha--", "GRUPO C");
    Clonar("GRUPO A", "grupo b");
    Clonar("GRUPO A", "   ");
    EXPECT_EQ(respondedor.Textos(), (QStringList{"Escolha a macro de origem.", "Já existe uma macro com este nome!",
                                                 "Informe o nome da macro destino"}));
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CG_GERAL WHERE CODIGO_EMPRESA = 1"), "2");
  {
    teste_cliente::TRespondedor respondedor;
    Clonar("GRUPO A", "GRUPO C");
    EXPECT_EQ(respondedor.Textos(), QStringList{"Clonagem do Grupo de CG concluída com sucesso"});
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO || '|' || CODIGO_EMPRESA FROM CG_GERAL WHERE DESCRICAO = 'GRUPO C'"), "GRUPO C|1");
  EXPECT_EQ(configuracoes->tblLista().QuantidadeRegistros(), 3);

  // Deleting unlinks the group's vehicles on the server first, then marks the group deleted.
  Executar("UPDATE VEICULOS SET CODIGO_GRUPO_CG = 9301 WHERE CODIGO = 5");
  ASSERT_TRUE(configuracoes->tblLista().Localizar("CODIGO", {9301}));
  {
    teste_cliente::TRespondedor respondedor({"OK"});
    configuracoes->actApagarExecute();
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM CG_GERAL WHERE CODIGO = 9301"), "T");
  EXPECT_EQ(Texto("SELECT COALESCE(CODIGO_GRUPO_CG, 0) FROM VEICULOS WHERE CODIGO = 5"), "0");
}

}  // namespace
