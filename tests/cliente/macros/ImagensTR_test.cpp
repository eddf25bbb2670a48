// The terminal image editor and its node dialogs through the process's one PonteCliente (demo
// seed, loopback, offscreen): a new image's first proposal, the save's checks and what it stores,
// moves that renumber the siblings with their subtrees, a delete that leaves the gap, an insert at
// a taken place, refused positions, the field dialog's two steps over the company's registry
// tables, the dialogs' limits, the menu, and the pick the alarm configuration uses. A grab of the
// editor is written for a look (NORVALE_CAPTURAS).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/imagens/uImagensTR.h"
#include "cliente/macros/imagens/unImagensTREdita.h"
#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"
#include "cliente/macros/imagens/unImagensTRParametrosEdita.h"
#include "cliente/macros/imagens/unImagensTRValorValidoEdita.h"
#ifdef NORVALE_IMAGENSTR_ALARMES
#include "cliente/alarmes/regras/unAbasRegras.h"
#endif
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmImagensTREdita;
using cliente::TfrmImagensTRFuncoesEdita;
using cliente::TfrmImagensTRNoEdita;
using cliente::TfrmImagensTRParametrosEdita;
using cliente::TfrmImagensTRValorValidoEdita;
using tabelas::Valor;

// Operation 9421 of the demonstration company with image 9431: functions 01 and 02, fields 0201 to
// 0205 under 02 (0204 with a valid value 020401), and under 01 the fields 0101 to 0105. The
// demonstration company's registry table 9441 "PESSOAS" with field 9451 "Nome" of type Texto;
// another company's table 9442 with a field 9452.
class ImagensTR : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_imagens_tr"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {"INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9421, 'IMAGENS', 1, 'F')",
                "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9422, 'ALHEIA', 2, 'F')",
                "INSERT INTO TABELAS_CAD (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (9441, 1, 'PESSOAS', 'F')",
                "INSERT INTO TABELAS_CAD (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (9442, 2, 'ALHEIA', 'F')",
                "INSERT INTO TABELAS_CAD_CAMPOS (CODIGO, CODIGO_TABELAS_CAD, DESCRICAO, TIPO_DADO, APAGADO) "
                "VALUES (9451, 9441, 'Nome', 'Texto', 'F')",
                "INSERT INTO TABELAS_CAD_CAMPOS (CODIGO, CODIGO_TABELAS_CAD, DESCRICAO, TIPO_DADO, APAGADO) "
                "VALUES (9452, 9442, 'Segredo', 'Texto', 'F')"});
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Limpar();
    std::vector<std::string> lote = {
        "INSERT INTO IMAGENS_TR (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, APAGADO) "
        "VALUES (9431, 'COLETA', 9421, 'V1', 'F')",
        "INSERT INTO IMAGENS_TR (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, APAGADO) "
        "VALUES (9432, 'ALHEIA', 9422, 'V1', 'F')",
        "INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, DESCRICAO, APAGADO) "
        "VALUES (94700, 9432, '01', 'FN', 'ALHEIA', 'F')"};
    int codigo = 94600;
    auto no = [&](const std::string& posicao, const char* tipo, const std::string& descricao) {
      lote.push_back(
          fmt::format("INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, DESCRICAO, "
                      "TIPO_DADO, APAGADO) VALUES ({}, 9431, '{}', '{}', '{}', 'Texto', 'F')",
                      ++codigo, posicao, tipo, descricao));
    };
    no("01", "FN", "INICIO");
    no("02", "FN", "PESAGEM");
    for (int i = 1; i <= 5; ++i) {
      no(fmt::format("010{}", i), "CP", fmt::format("A{}", i));
      no(fmt::format("020{}", i), "CP", fmt::format("B{}", i));
    }
    no("020401", "VV", "CHEIO");
    teste_cli::ExecutarLote(texto, lote);
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    delete tela.data();
    Limpar();
    Nucleo::TearDown();
  }
  void Limpar() {
    teste_cli::ExecutarLote(texto, {"DELETE FROM IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR IN (SELECT CODIGO FROM "
                                    "IMAGENS_TR WHERE CODIGO_OPERACAO IN (9421, 9422))",
                                    "DELETE FROM IMAGENS_TR WHERE CODIGO_OPERACAO IN (9421, 9422)"});
  }
  void Abrir(int codigo, int modo) {
    tela = new TfrmImagensTREdita(nullptr, *dm, codigo, modo);
    tela->CodigoOperacao = 9421;
    tela->MostrarDialogo = [this](TfrmImagensTRNoEdita& d) { return responder ? responder(d) : false; };
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Folhas().empty(); }));
  }
  // The positions of the image's live nodes as stored, with their descriptions.
  std::string Guardado(int imagem = 9431) {
    return Texto(
        fmt::format("SELECT LIST(POSICAO || ':' || DESCRICAO, ',') FROM (SELECT POSICAO, DESCRICAO FROM "
                    "IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = {} AND APAGADO = 'F' ORDER BY POSICAO)",
                    imagem));
  }
  // The positions shown, in tree order, with descriptions.
  std::string Mostrado() const {
    std::string r;
    for (const auto& f : tela->Folhas()) {
      if (f->Posicao == "00") continue;
      if (!r.empty()) r += ',';
      r += f->Posicao.toStdString() + ":" + f->Descricao.toStdString();
    }
    return r;
  }
  // Answers the next node dialog with this description and position (dotted as typed).
  void Responder(const QString& descricao, const QString& posicao,
                 std::function<void(TfrmImagensTRNoEdita&)> mais = {}) {
    responder = [=, this](TfrmImagensTRNoEdita& d) {
      proposta = d.edtPosicao->text();
      origem = d.lblOrigem->text();
      limite = d.Limite;
      d.edtDescricao->setText(descricao);
      if (!posicao.isEmpty()) d.edtPosicao->setText(posicao);
      if (mais) mais(d);
      return true;
    };
  }
  void Salvar() {
    const auto n = caixas_.Textos().size();
    tela->btnSalvar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
    EXPECT_EQ(caixas_.Textos().size(), n) << caixas_.Textos().join("|").toStdString();
  }
  QPointer<TfrmImagensTREdita> tela;
  std::function<bool(TfrmImagensTRNoEdita&)> responder;
  QString proposta, origem, limite;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(ImagensTR);

// A new image: the root alone, "01" offered for its first function, "0103" for a function's third
// child; the save refuses a missing version and stores nothing, then stores the header with the
// operation and the nodes (never a root row).
TEST_F(ImagensTR, NovaImagemPropoeA01ERecusaSemVersaoDepoisGrava) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  ASSERT_EQ(tela->Folhas().size(), 1u);
  EXPECT_EQ(tela->Folhas().front()->No->text(0).toStdString(), "PRINCIPAL");
  const int codigo = tela->CodigoImagem();
  EXPECT_GT(codigo, 0);
  ASSERT_TRUE(tela->Selecionar("00"));
  Responder("COLETA", "", [](TfrmImagensTRNoEdita& d) {
    static_cast<TfrmImagensTRFuncoesEdita&>(d).cbxTipoEvento->setCurrentIndex(1);
  });
  tela->miInserirFuncaoClick();
  EXPECT_EQ(proposta.toStdString(), "01");
  EXPECT_EQ(Mostrado(), "01:COLETA");
  ASSERT_TRUE(tela->Selecionar("01"));
  for (const char* d : {"NOME", "PLACA", "PESO"}) {
    Responder(d, "");
    tela->miInserirValorValidoClick();
  }
  EXPECT_EQ(proposta.toStdString(), "01.03");
  EXPECT_EQ(origem.toStdString(), "PRINCIPAL");
  EXPECT_EQ(Mostrado(), "01:COLETA,0101:NOME,0102:PLACA,0103:PESO");
  EXPECT_EQ(tela->Folha("0101")->No->text(0).toStdString(), "01.01 - VALOR VÁLIDO: NOME");
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) tela->grab().save(QString(pasta) + "/imagens_tr_nova.png");

  tela->edtDescricao->setText("NOVA IMAGEM");
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "O campo \"Versão\" deve ser preenchido.");
  EXPECT_TRUE(tela->isVisible());
  EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM IMAGENS_TR WHERE CODIGO = {}", codigo)), "0");

  tela->edtVersao->setText("V2");
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_EQ(Texto(fmt::format("SELECT DESCRICAO || '/' || VERSAO || '/' || CODIGO_OPERACAO || '/' || APAGADO FROM "
                              "IMAGENS_TR WHERE CODIGO = {}",
                              codigo)),
            "NOVA IMAGEM/V2/9421/F");
  EXPECT_EQ(Guardado(codigo), "01:COLETA,0101:NOME,0102:PLACA,0103:PESO");
  EXPECT_EQ(Texto(fmt::format("SELECT TIPO || '/' || TIPO_FUNCAO || '/' || CAMPO_OS FROM IMAGENS_TR_CONF WHERE "
                              "CODIGO_IMAGEM_TR = {} AND POSICAO = '01'",
                              codigo)),
            "FN/1/F");
  EXPECT_EQ(
      Texto(fmt::format("SELECT COUNT(*) FROM IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = {} AND POSICAO = '00'", codigo)),
      "0");
}

// Edits that move: 0204 to 0202 and 0102 to 0104 renumber the siblings between, each subtree
// following its node; the description typed in the same edit is kept; a save stores it.
TEST_F(ImagensTR, MoverRenumeraOsIrmaosComSuasSubarvores) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  ASSERT_TRUE(tela->Selecionar("0204"));
  Responder("B4 MOVIDO", "02.02");
  tela->miEditarClick();
  EXPECT_EQ(proposta.toStdString(), "02.04");
  EXPECT_EQ(limite.toStdString(), "02.05");
  Responder("A2", "01.04");
  ASSERT_TRUE(tela->Selecionar("0102"));
  tela->miEditarClick();
  const std::string esperado =
      "01:INICIO,0101:A1,0102:A3,0103:A4,0104:A2,0105:A5,02:PESAGEM,0201:B1,0202:B4 MOVIDO,020201:CHEIO,0203:B2,"
      "0204:B3,0205:B5";
  EXPECT_EQ(Mostrado(), esperado);
  ASSERT_TRUE(tela->Folha("020201"));
  EXPECT_EQ(tela->Folha("020201")->Pai, tela->Folha("0202"));
  EXPECT_EQ(tela->NoSelecionado(), tela->Folha("0104"));
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Guardado(), esperado);
}

// Deleting 02 among 01 to 03 takes its subtree and leaves 01 and 03 where they were; the next
// function is offered after the last, at 04. The stored rows are marked deleted, so an alarm that
// names one still finds it.
TEST_F(ImagensTR, ExcluirDeixaALacunaEMarcaOsNosApagados) {
  teste_cli::ExecutarLote(texto, {"INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, DESCRICAO, "
                                  "APAGADO) VALUES (94690, 9431, '03', 'FN', 'DESCARGA', 'F')"});
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  ASSERT_TRUE(tela->Selecionar("02"));
  caixas_.Acrescentar("OK");
  tela->miExcluirClick();
  ASSERT_FALSE(caixas_.Textos().isEmpty());
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Deseja apagar o registro: Função ?\r");
  EXPECT_EQ(Mostrado(), "01:INICIO,0101:A1,0102:A2,0103:A3,0104:A4,0105:A5,03:DESCARGA");
  EXPECT_EQ(tela->NoSelecionado(), tela->Folha("00"));
  Responder("NOVA", "");
  tela->miInserirFuncaoClick();
  EXPECT_EQ(proposta.toStdString(), "04");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Guardado(), "01:INICIO,0101:A1,0102:A2,0103:A3,0104:A4,0105:A5,03:DESCARGA,04:NOVA");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = 9431 AND APAGADO = 'T' AND "
                  "POSICAO STARTING WITH '02'"),
            "7");
}

// An insert at a taken place shifts that sibling and the later ones, each with its subtree; a
// free place is taken as typed. Refused positions change nothing and say why.
TEST_F(ImagensTR, InserirEmPosicaoOcupadaDeslocaOsSeguintesEPosicoesRecusadas) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  ASSERT_TRUE(tela->Selecionar("02"));
  Responder("NOVO", "02.04");
  tela->miInserirValorValidoClick();
  EXPECT_EQ(Mostrado(),
            "01:INICIO,0101:A1,0102:A2,0103:A3,0104:A4,0105:A5,02:PESAGEM,0201:B1,0202:B2,0203:B3,"
            "0204:NOVO,0205:B4,020501:CHEIO,0206:B5");
  const std::string antes = Mostrado();
  struct Caso {
    const char* posicao;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"0A", "Posição inválida: \"0A\""},
      {"02.0A", "Posição inválida: \"02.0A\""},
      {"01.07", "A posição \"01.07\" deve ficar sob \"02\"."},
      {"02.00", "Posição inválida: \"02.00\""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.posicao);
    ASSERT_TRUE(tela->Selecionar("02"));
    Responder("RECUSADO", c.posicao);
    const auto n = caixas_.Textos().size();
    tela->miInserirValorValidoClick();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
    EXPECT_EQ(Mostrado(), antes);
  }
  // An edit that names another parent keeps the node where it was.
  ASSERT_TRUE(tela->Selecionar("0201"));
  Responder("B1", "01.06");
  tela->miEditarClick();
  ASSERT_TRUE(
      teste_cliente::Aguardar([&] { return caixas_.Textos().size() == static_cast<qsizetype>(casos.size()) + 1; }));
  EXPECT_EQ(Mostrado(), antes);
}

// A field: the dialog lists only the session company's registry tables, "&OK" waits for
// "Próximo", the chosen registry field's type becomes the node's and its caption; its table and
// field codes and "Campo OS" are stored.
TEST_F(ImagensTR, CampoComTabelaDoCadastroDaEmpresa) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  ASSERT_TRUE(tela->Selecionar("01"));
  QStringList tabelas;
  bool okAntes = true;
  responder = [&](TfrmImagensTRNoEdita& d) {
    auto& c = dynamic_cast<TfrmImagensTRParametrosEdita&>(d);
    limite = c.Limite;
    for (int i = 0; i < c.cbTabela->count(); ++i) tabelas << c.cbTabela->itemText(i);
    okAntes = c.bsSkinButton2->isEnabled();
    c.cbTabela->setCurrentIndex(c.cbTabela->findData(qlonglong{9441}));
    c.cbCamposTabela->setCurrentIndex(c.cbCamposTabela->findData(qlonglong{9451}));
    EXPECT_EQ(c.lblTipoDado->text().toStdString(), "[Texto]");
    c.btnProximo->click();
    EXPECT_TRUE(c.bsSkinButton2->isEnabled());
    EXPECT_FALSE(c.btnProximo->isEnabled());
    EXPECT_EQ(c.pgcPaginas->currentWidget(), c.tsCampo);
    c.edtDescricao->setText("Nome");
    c.cbxCampoOS->setChecked(true);
    return true;
  };
  // The field goes to a free place among 0101..0105: the next one.
  tela->miInserirCampoClick();
  EXPECT_EQ(limite.toStdString(), "01.06");
  EXPECT_FALSE(okAntes);
  EXPECT_TRUE(tabelas.contains("PESSOAS"));
  EXPECT_FALSE(tabelas.contains("ALHEIA"));
  ASSERT_TRUE(tela->Folha("0106"));
  EXPECT_EQ(tela->Folha("0106")->No->text(0).toStdString(), "01.06 - CAMPO: Nome [Texto]");
  // Edited again, the dialog shows the stored choice and keeps it.
  ASSERT_TRUE(tela->Selecionar("0106"));
  QString escolha;
  responder = [&](TfrmImagensTRNoEdita& d) {
    auto& c = dynamic_cast<TfrmImagensTRParametrosEdita&>(d);
    escolha = c.cbTabela->currentText() + "/" + c.cbCamposTabela->currentText() + "/" + c.lblTipoDado->text() + "/" +
              (c.cbxCampoOS->isChecked() ? "T" : "F");
    c.btnProximo->click();
    return true;
  };
  tela->miEditarClick();
  EXPECT_EQ(escolha.toStdString(), "PESSOAS/Nome/[Texto]/T");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto("SELECT TIPO || '/' || TABELA || '/' || CAMPO_TABELA || '/' || TIPO_DADO || '/' || CAMPO_OS FROM "
                  "IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = 9431 AND POSICAO = '0106'"),
            "CP/9441/9451/Texto/T");

  // The other company's fields are not answered even when their table is asked for by code.
  tabelas::Tabela campos("ImagensTR.TabelasCadCampos", dm->RemoteAdapterDB());
  campos.DefinirParametro("CODIGO_TABELAS_CAD", Valor(9442));
  campos.Abrir();
  EXPECT_TRUE(campos.Vazia());
  tabelas::Tabela alheia("ImagensTR.Edita", dm->RemoteAdapterDB()), alheios("ImagensTR.Conf", dm->RemoteAdapterDB());
  alheia.DefinirParametro("CODIGO", Valor(9432));
  alheia.Abrir();
  alheios.DefinirParametro("CODIGO_IMAGEM_TR", Valor(9432));
  alheios.Abrir();
  EXPECT_TRUE(alheia.Vazia());
  EXPECT_TRUE(alheios.Vazia());

  // A node that names another company's table, or a field of another table, is refused by the
  // server and nothing of it is stored.
  const std::vector<std::pair<int, int>> recusados = {{9442, 9452}, {9441, 9452}};
  for (const auto& [tabela, campo] : recusados) {
    SCOPED_TRACE(tabela);
    tabelas::Tabela nos("ImagensTR.Conf", dm->RemoteAdapterDB());
    nos.DefinirParametro("CODIGO_IMAGEM_TR", Valor(9431));
    nos.Abrir();
    nos.Acrescentar();
    nos.DefinirValor("CODIGO", Valor(static_cast<long long>(nos.ProximaChaveTemporaria())));
    nos.DefinirValor("CODIGO_IMAGEM_TR", Valor(9431));
    nos.DefinirValor("POSICAO", Valor("0107"));
    nos.DefinirValor("TIPO", Valor("CP"));
    nos.DefinirValor("DESCRICAO", Valor("INTRUSO"));
    nos.DefinirValor("APAGADO", Valor("F"));
    nos.DefinirValor("TABELA", Valor(tabela));
    nos.DefinirValor("CAMPO_TABELA", Valor(campo));
    nos.Gravar();
    EXPECT_THROW(nos.AplicarAtualizacoes(), std::exception);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM IMAGENS_TR_CONF WHERE DESCRICAO = 'INTRUSO'"), "0");
  }
}

// The field dialog confirmed with no registry field stores no type; "Limpar" drops the choice.
TEST_F(ImagensTR, CampoSemCampoDoCadastroFicaSemTipo) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  ASSERT_TRUE(tela->Selecionar("02"));
  responder = [&](TfrmImagensTRNoEdita& d) {
    auto& c = dynamic_cast<TfrmImagensTRParametrosEdita&>(d);
    c.cbTabela->setCurrentIndex(c.cbTabela->findData(qlonglong{9441}));
    c.cbCamposTabela->setCurrentIndex(c.cbCamposTabela->findData(qlonglong{9451}));
    c.btn_Limpar->click();
    EXPECT_EQ(c.cbTabela->currentIndex(), -1);
    EXPECT_EQ(c.cbCamposTabela->count(), 0);
    c.btnProximo->click();
    EXPECT_TRUE(c.lblTipoDado->text().isEmpty());
    c.edtDescricao->setText("LIVRE");
    return true;
  };
  tela->miInserirCampoClick();
  ASSERT_TRUE(tela->Folha("0206"));
  EXPECT_EQ(tela->Folha("0206")->No->text(0).toStdString(), "02.06 - CAMPO: LIVRE []");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto("SELECT COALESCE(TABELA, 0) || '/' || COALESCE(CAMPO_TABELA, 0) || '/' || COALESCE(TIPO_DADO, '') "
                  "FROM IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = 9431 AND POSICAO = '0206'"),
            "0/0/");
}

// The dialogs' own checks: the limit (text order), the position not lengthened, the messages of
// empty inputs; a refusal keeps the dialog open.
TEST_F(ImagensTR, DialogosConferemLimiteETamanhoDaPosicao) {
  {
    TfrmImagensTRFuncoesEdita d(nullptr);
    d.edtPosicao->setText("01.02");
    d.show();
    EXPECT_EQ(d.edtPosicao->maxLength(), 5);
    EXPECT_EQ(d.cbxTipoEvento->currentIndex(), -1);
    struct Caso {
      const char* descricao;
      const char* posicao;
      const char* mensagem;  // "" accepted
    };
    const std::vector<Caso> casos = {
        {"", "02.01", "O campo \"Descrição\" deve ser preenchido."},
        {"X", "", "O campo \"Posição\" deve ser preenchido!"},
        {"X", "02.04", "Posição superior ao limite de: 02.03"},
        {"X", "02.01", ""},
    };
    d.Limite = "02.03";
    for (const auto& c : casos) {
      SCOPED_TRACE(c.posicao);
      d.setResult(0);
      d.edtDescricao->setText(c.descricao);
      d.edtPosicao->setText(c.posicao);
      const auto n = caixas_.Textos().size();
      d.btnSalvar->click();
      if (*c.mensagem) {
        ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
        EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
        EXPECT_NE(d.result(), QDialog::Accepted);
      } else {
        EXPECT_EQ(d.result(), QDialog::Accepted);
      }
    }
  }
  TfrmImagensTRValorValidoEdita v(nullptr);
  v.Limite = "03";
  v.edtPosicao->setText("04");
  v.show();
  const std::vector<std::pair<std::string, std::string>> pedidos = {
      {"", "O campo \"Valor\" deve ser preenchido!"}, {"1", "O campo \"Descrição\" deve ser preenchido."}};
  for (const auto& [valor, mensagem] : pedidos) {
    v.edtValor->setText(QString::fromStdString(valor));
    const auto n = caixas_.Textos().size();
    v.btnSalvar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), mensagem);
  }
  v.edtDescricao->setText("CHEIO");
  const auto n = caixas_.Textos().size();
  v.btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Posição superior ao limite de: 03");
  EXPECT_NE(v.result(), QDialog::Accepted);
}

// The menu by the selected node; a viewer browses the tree with no menu.
TEST_F(ImagensTR, MenuPeloNoSelecionadoEVisualizacaoSemMenu) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 1));
  struct Caso {
    const char* posicao;
    std::vector<QAction*> visiveis;
  };
  // "Inserir Função" shows on the first function only, and keeps its last state on other nodes.
  const std::vector<Caso> casos = {
      {"00", {tela->miInserirFuncao}},
      {"02", {tela->miInserirCampo, tela->miInserirValorValido, tela->miEditar, tela->miExcluir}},
      {"0201", {tela->miInserirValorValido, tela->miEditar, tela->miExcluir}},
      {"01",
       {tela->miInserirFuncao, tela->miInserirCampo, tela->miInserirValorValido, tela->miEditar, tela->miExcluir}},
      {"020401", {tela->miInserirFuncao, tela->miInserirCampo, tela->miEditar, tela->miExcluir}},
  };
  const std::vector<QAction*> todos = {tela->miInserirFuncao, tela->miInserirCampo, tela->miInserirValorValido,
                                       tela->miEditar, tela->miExcluir};
  // Colours by kind; the selected item in white.
  ASSERT_TRUE(tela->Selecionar("00"));
  EXPECT_EQ(tela->Folha("01")->No->foreground(0).color(), QColor(Qt::blue));
  EXPECT_EQ(tela->Folha("0101")->No->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(tela->Folha("020401")->No->foreground(0).color(), QColor(Qt::darkGreen));
  EXPECT_EQ(tela->Folha("00")->No->foreground(0).color(), QColor(Qt::white));
  ASSERT_TRUE(tela->Selecionar("01"));
  EXPECT_EQ(tela->Folha("01")->No->foreground(0).color(), QColor(Qt::white));
  EXPECT_EQ(tela->Folha("00")->No->foreground(0).color(), QColor(Qt::black));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.posicao);
    ASSERT_TRUE(tela->Selecionar(c.posicao));
    EXPECT_TRUE(tela->pmImagemTRPopup_Popup());
    for (QAction* a : todos)
      EXPECT_EQ(a->isVisible(), std::find(c.visiveis.begin(), c.visiveis.end(), a) != c.visiveis.end())
          << a->objectName().toStdString();
  }
  delete tela.data();
  ASSERT_NO_FATAL_FAILURE(Abrir(9431, 2));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folhas().size() > 1; }));
  EXPECT_TRUE(tela->trvImagemTR->isEnabled());
  EXPECT_FALSE(tela->btnSalvar->isEnabled());
  ASSERT_TRUE(tela->Selecionar("02"));
  EXPECT_FALSE(tela->pmImagemTRPopup_Popup());
}

// The pick of the alarm configuration: every item open, the chosen node answered; the root
// answers nothing. The factory makes the editor in selection mode.
TEST_F(ImagensTR, EscolhaDeUmItemDaImagem) {
  QString alvo = "0204";
  bool expandido = false;
  QTimer vigia;
  vigia.setInterval(10);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* e = qobject_cast<TfrmImagensTREdita*>(QApplication::activeModalWidget());
    if (!e || e->Folhas().size() <= 1 || e->property("escolhido").toBool()) return;
    e->setProperty("escolhido", true);
    expandido = e->Folha("02")->No->isExpanded() && e->btnSelecionar->isVisible() && !e->btnSalvar->isVisible();
    e->Selecionar(alvo);
    e->btnSelecionar->click();
  });
  vigia.start();
  TfrmImagensTREdita::TFolhaTR escolhido;
  ASSERT_TRUE(cliente::EscolherItemImagemTR(nullptr, *dm, 9431, 9421, escolhido));
  EXPECT_TRUE(expandido);
  EXPECT_EQ(escolhido.Codigo, std::stoll(Texto("SELECT CODIGO FROM IMAGENS_TR_CONF WHERE CODIGO_IMAGEM_TR = 9431 "
                                               "AND POSICAO = '0204'")));
  EXPECT_EQ(escolhido.Descricao.toStdString(), "B4");
  EXPECT_EQ(escolhido.Tipo, cliente::macros::imagens::TipoNoImagemTR::Campo);
  alvo = "00";
  EXPECT_FALSE(cliente::EscolherItemImagemTR(nullptr, *dm, 9431, 9421, escolhido));
  vigia.stop();

  cliente::RegistrarTelaImagensTREdita(*dm);
  tela = qobject_cast<TfrmImagensTREdita*>(cliente::TfrmFormSkinMDI::Criar("TfrmImagensTREdita", nullptr));
  ASSERT_TRUE(tela);
  tela->SetCodigo(9431);
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folhas().size() > 1; }));
  EXPECT_TRUE(tela->btnSelecionar->isVisible());
  EXPECT_EQ(tela->edtVersao->text().toStdString(), "V1");
#ifdef NORVALE_IMAGENSTR_ALARMES
  // The alarm configuration names a picked item by the kind the editor stores.
  EXPECT_EQ(cliente::PalavraImagem("FN").toStdString(), "Função");
  EXPECT_EQ(cliente::PalavraImagem("CP").toStdString(), "Campo");
  EXPECT_EQ(cliente::PalavraImagem("VV").toStdString(), "Valor Válido");
#endif
}

}  // namespace
