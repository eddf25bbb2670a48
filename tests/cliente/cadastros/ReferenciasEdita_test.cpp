// The reference editor against the suite's PonteCliente on the demonstration database (loopback,
// Qt offscreen, the map gateway's stand-in): a new reference's defaults and the type check, the
// position truncated for an operation's point and rounded at a map point, the routing point taken
// from the position, the operations' caches, the outside key of another reference, the password
// of a collaborator's type never read back and kept by an empty edit, and the macro flag rows.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/gateway_falso.h"

namespace {

using cliente::TfrmReferenciasEdit;
using tabelas::Valor;
using teste_cliente::TRespondedor;

// Built on the first call, which PrepararBanco makes when it asks for the port, and kept until the
// process ends. The port written to the configuration is therefore the one on which the map test
// later sets its replies.
teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}

// Saved rows are found again by their DESCRICAO, so a new case needs a description that no other
// row uses. The fixed codes inserted in PrepararBanco are repeated as plain numbers in the tests
// and must change together with them.
class ReferenciasEdita : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_referencias_edita"; }
  void PrepararBanco() override {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", Gateway().Porta());
    dat.GravarTexto("MapLink", "TempoLimite", "4000");
    dat.Salvar();
    // 96741 owns the outside key that another reference will try to take. 96742 is a type of
    // category 2, for which the editor must ask a password, and 96743 is a reference of that type
    // with a password already stored. 96744 and 96745 start with the same flags, so that one can
    // grow and the other shrink.
    std::vector<std::string> lote = {
        "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) "
        "VALUES (96741, 1, 20003, 'CENTRO', 'CTR96741', 'F')",
        "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CORFONTE, CORPONTO, CATEGORIA, APAGADO) "
        "VALUES (96742, 'COLABORADOR 96742', 1, 0, 0, 2, 'F')",
        "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, SENHA, RAIO, LATITUDE, "
        "LONGITUDE, APAGADO) VALUES (96743, 1, 96742, 'COM SENHA', 'segredo96743', 50, -23500000, -46600000, 'F')",
        "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, RAIO, NAVEGADOR, APAGADO) "
        "VALUES (96744, 1, 20003, 'COM FLAGS', 50, 'T', 'F')",
        "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, RAIO, NAVEGADOR, APAGADO) "
        "VALUES (96745, 1, 20003, 'COM UMA FLAG', 50, 'T', 'F')"};
    // Gives flags 96751 to 96755, with tree positions '91' to '95'.
    for (int f = 1; f <= 5; ++f)
      lote.push_back(
          "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, APAGADO) "
          "VALUES (9675" +
          std::to_string(f) + ", 1, 'FLAG " + std::to_string(f) + "', '9" + std::to_string(f) + "', 'F')");
    // The row code is the reference times ten plus the position: 96744 gets 967441 to 967443 and
    // 96745 gets 967451 to 967453, holding flags 96751 to 96753 in that order. The flag test
    // recognises surviving rows by these codes.
    for (int referencia : {96744, 96745})
      for (int p = 1; p <= 3; ++p)
        lote.push_back(
            "INSERT INTO REFERENCIAS_FLAG_TECNOLOGIA (CODIGO, CODIGOREFERENCIA, CODIGOFLAG, POSICAO, TIPO) "
            "VALUES (" +
            std::to_string(referencia * 10 + p) + ", " + std::to_string(referencia) + ", 9675" + std::to_string(p) +
            ", " + std::to_string(p) + ", 'E')");
    teste_cli::ExecutarLote(texto, lote);
  }
  // The editor as the list opens it, loaded and shown.
  std::unique_ptr<TfrmReferenciasEdit> Abrir(int codigo, int modo) {
    auto d = std::make_unique<TfrmReferenciasEdit>(nullptr);
    d->SetCodigo(codigo);
    d->SetModo(modo);
    d->CarregarDados();
    d->show();
    return d;
  }
  // Setting the index from code does not emit the combo's activated signal as a user's choice
  // would, so the change handler is called directly. A failed assertion leaves only this helper;
  // the calling test goes on without the type.
  static void EscolherTipo(TfrmReferenciasEdit& d, const QString& tipo) {
    const int i = d.cmbTipoReferencias->findText(tipo);
    ASSERT_GE(i, 0) << tipo.toStdString();
    d.cmbTipoReferencias->setCurrentIndex(i);
    d.TipoReferenciaAlterado();
  }
  // Longitude comes before latitude, then the routing pair in the same order, the radius and the
  // company. In SQL, joining a null with || gives null, so a matching text also proves that none
  // of the six columns is null.
  std::string Linha(const std::string& descricao) {
    return Texto(
        "SELECT LONGITUDE || '/' || LATITUDE || '/' || LONGITUDE_ROTERIZACAO || '/' || LATITUDE_ROTERIZACAO || "
        "'/' || RAIO || '/' || CODIGOEMPRESA FROM REFERENCIAS WHERE DESCRICAO = '" +
        descricao + "'");
  }
};
TESTE_CLI_COMPARTILHADA(ReferenciasEdita);

TEST_F(ReferenciasEdita, NovaDaListaPedeOTipoEGravaORoteiroDaPosicao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto d = Abrir(0, 0);
  EXPECT_EQ(d->qryReferencias().ValorCampo("RAIO").ComoInteiro(), 50);
  EXPECT_EQ(d->qryReferencias().ValorCampo("LATITUDE").ComoInteiro(), 0);
  EXPECT_EQ(d->qryReferencias().ValorCampo("LONGITUDE").ComoInteiro(), 0);
  EXPECT_EQ(d->cmbTipoReferencias->currentIndex(), -1);
  EXPECT_EQ(d->cbxRaio->currentText(), "50");
  d->edtDescricao->setText("REF SEM POSICAO");
  {
    // The inner scope ends this responder before the second save, so the refusal message is not
    // counted among the messages of the save that must succeed.
    TRespondedor r;
    d->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{"O tipo da referência deve ser informada"});
    EXPECT_FALSE(d->Salvou);
  }
  // The same editor is used again after the refusal: choosing a type is all that was lacking for
  // the save to go through.
  EscolherTipo(*d, "PONTO DE APOIO");
  TRespondedor r;
  d->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_TRUE(d->Salvou);
  // With no position given, both the position and its routing copy are stored as zeros, not nulls,
  // followed by the default radius 50 and company 1.
  EXPECT_EQ(Linha("REF SEM POSICAO"), "0/0/0/0/50/1");
}

TEST_F(ReferenciasEdita, ParaUmaOperacaoNoPontoEmQualquerOrdemDaCarga) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const struct {
    const char* descricao;
    bool cargaAntes;
  } casos[] = {{"OPERACAO CARGA DEPOIS", false}, {"OPERACAO CARGA ANTES", true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.descricao);
    // The list holds longitude, latitude and operation, in that order; MapaInserirReferencia in
    // the next test takes latitude first.
    TfrmReferenciasEdit d(nullptr, 0, QVariantList{-46.63333375, -23.5505196, 1}, 0);
    if (c.cargaAntes) d.CarregarDados();
    d.NovaReferencia();
    d.qryReferencias().DefinirValor("ENDERECO", Valor("RUA DO CHAMADOR"));
    // Here the load follows NovaReferencia and must not wipe the address the caller has just set.
    // In the other case the load came first, and the address must still reach the edit box.
    if (!c.cargaAntes) d.CarregarDados();
    d.show();
    // Checked after show, because a child of a window not yet shown is never visible and the check
    // would pass for the wrong reason.
    EXPECT_FALSE(d.btnLocalizarMapa->isVisible());
    EXPECT_TRUE(d.qryReferencias().ValorCampo("DESCRICAO").Nulo());
    EXPECT_EQ(d.edtEndereco->text(), "RUA DO CHAMADOR");
    EXPECT_EQ(d.CodigoOperacao(), 1);
    d.edtDescricao->setText(c.descricao);
    EscolherTipo(d, "GARAGEM");
    TRespondedor r;
    d.actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
    // Degrees are stored as millionths with the fraction cut off: -46.63333375 becomes
    // -46633333.75 and then -46633333, and -23.5505196 becomes -23550519.6 and then -23550519.
    EXPECT_EQ(Linha(c.descricao), "-46633333/-23550519/-46633333/-23550519/50/1");
    // A count of exactly one shows that the caller's address was stored and that the save did not
    // insert the row twice.
    EXPECT_EQ(
        Texto(std::string("SELECT COUNT(*) FROM REFERENCIAS WHERE ENDERECO = 'RUA DO CHAMADOR' AND DESCRICAO = '") +
              c.descricao + "'"),
        "1");
  }
}

TEST_F(ReferenciasEdita, NoPontoDoMapaArredondadoComOEnderecoEEmCadaOperacaoDoTipo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The first reply has a single number and a postal code, which is stored with a dot added:
  // 01310-100 becomes 01.310-100. In the second, the range 120-130 is not kept as a number and the
  // empty postal code is stored as null; the query shows both as '-'.
  const struct {
    const char* descricao;
    const char* resposta;
    const char* endereco;
  } casos[] = {
      {"MAPA NUMERO", "e:AV PAULISTA,n:1578,c:01310-100,ci:SAO PAULO,es:SP,b:BELA VISTA",
       "AV PAULISTA/1578/01.310-100/BELA VISTA/SAO PAULO/SP"},
      {"MAPA FAIXA", "e:AV PAULISTA,n:120-130,c:,ci:SAO PAULO,es:SP,b:BELA VISTA",
       "AV PAULISTA/-/-/BELA VISTA/SAO PAULO/SP"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.descricao);
    // The reply must be in place before the editor is given the map point, since the address comes
    // from the gateway.
    Gateway().Responder(c.resposta);
    TfrmReferenciasEdit d(nullptr);
    d.MapaInserirReferencia(-23.5505196, -46.63333375);
    d.show();
    EXPECT_TRUE(d.InseridaPeloMapa());
    d.edtDescricao->setText(c.descricao);
    EscolherTipo(d, "GARAGEM");
    TRespondedor r;
    d.actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
    // The same coordinates as in the operation test, but rounded to the nearest millionth:
    // -46633333.75 gives -46633334 and -23550519.6 gives -23550520. The routing point takes the
    // rounded values too.
    EXPECT_EQ(Linha(c.descricao), "-46633334/-23550520/-46633334/-23550520/50/1");
    EXPECT_EQ(
        Texto(std::string("SELECT ENDERECO || '/' || COALESCE(NUMERO, '-') || '/' || COALESCE(CEP, '-') || '/' || "
                          "BAIRRO || '/' || CIDADE || '/' || UF FROM REFERENCIAS WHERE DESCRICAO = '") +
              c.descricao + "'"),
        c.endereco);
    // The garage type belongs to operations 1 and 2: both caches hold the new reference.
    for (int operacao : {1, 2}) {
      SCOPED_TRACE(operacao);
      // The list is read from the running program, not from the database, so this fails if the
      // save stores the row without updating the cache. Matching d.Codigo also requires the editor
      // to hold the new row's code after saving.
      auto lista = programa.DM->GetReferenciasOperacao(operacao);
      bool achou = false;
      for (int32_t i = 0; i < lista->GetCount(); ++i)
        achou = achou || (lista->GetItems(i)->Codigo == d.Codigo && lista->GetItems(i)->Descricao == c.descricao);
      EXPECT_TRUE(achou);
    }
  }
}

TEST_F(ReferenciasEdita, ChaveEstrangeiraDeOutraReferencia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto d = Abrir(0, 0);
    // The key is put in the dataset and ExibirCampos carries it to the edit box, as if it had been
    // typed. The refusal must name the owner, 'CENTRO', and leave the typed key in place.
    d->qryReferencias().DefinirValor("CHAVEESTRANGEIRA", Valor("CTR96741"));
    d->ExibirCampos();
    TRespondedor r;
    EXPECT_FALSE(d->VerificarChaveEstrangeira());
    EXPECT_EQ(r.Textos(), QStringList{"Chave Estrangeira já utilizada pela referência 'CENTRO' !"});
    EXPECT_EQ(d->EdtChaveEstrangeira->text(), "CTR96741");
  }
  // Its own key is not reported.
  auto d = Abrir(96741, 1);
  TRespondedor r;
  EXPECT_TRUE(d->VerificarChaveEstrangeira());
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
}

TEST_F(ReferenciasEdita, SenhaDoColaboradorNuncaLidaEMantidaVazia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto d = Abrir(20004, 2);
    // isHidden tells whether the field itself was hidden, whatever the state of its parents, while
    // isVisible would also depend on them.
    EXPECT_TRUE(d->edtSenha->isHidden());
    EXPECT_FALSE(d->btnSelecionarArea->isEnabled());
    EXPECT_FALSE(d->btnLocalizarMapa->isEnabled());
  }
  auto d = Abrir(96743, 1);
  EXPECT_FALSE(d->edtSenha->isHidden());
  EXPECT_TRUE(d->TipoExigeSenha(96742));
  EXPECT_EQ(d->edtSenha->text(), "");
  // The row does hold a password, so an empty value here means that it does not reach even the
  // dataset, not merely that the edit box leaves it out.
  EXPECT_EQ(d->qryReferencias().ValorCampo("SENHA").ComoTexto(), "");
  d->edtDescricao->setText("COM SENHA ALTERADA");
  TRespondedor r;
  d->actGravarExecute();
  EXPECT_TRUE(d->Salvou) << r.Textos().join("|").toStdString();
  // Only the description was edited. The empty password box must count as no change; writing it as
  // it stands would erase the stored password.
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || SENHA FROM REFERENCIAS WHERE CODIGO = 96743"),
            "COM SENHA ALTERADA/segredo96743");
}

TEST_F(ReferenciasEdita, FlagsDeEntradaSobrescrevemAcrescentamEApagam) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Rows are reused by position. 96744 has three and receives five: 967441 to 967443 keep their
  // codes but take flags 96755, 96754 and 96753, and positions 4 and 5 become new rows. 96745
  // receives one flag: 967451 is overwritten, and 967452 and 967453 are deleted.
  const struct {
    int referencia;
    std::vector<int64_t> flags;
    const char* gravado;
  } casos[] = {
      {96744,
       {96755, 96754, 96753, 96752, 96751},
       "967441:1:96755 967442:2:96754 967443:3:96753 novo:4:96752 novo:5:96751 "},
      {96745, {96753}, "967451:1:96753 "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.referencia);
    auto d = Abrir(c.referencia, 1);
    EXPECT_TRUE(d->btnFlagsMacro->isEnabled());
    d->GravarFlagsTecnologia("E", c.flags);
    d->edtDescricao->setText(d->edtDescricao->text());
    TRespondedor r;
    d->actGravarExecute();
    EXPECT_TRUE(d->Salvou) << r.Textos().join("|").toStdString();
    // Codes given to new rows cannot be foreseen, so any code outside 967441 to 967459 is shown as
    // 'novo'. Each item ends with its own space and the separator is empty, which is why the
    // expected texts end with a space.
    EXPECT_EQ(
        Texto(
            "SELECT LIST(IIF(CODIGO BETWEEN 967441 AND 967459, CODIGO, 'novo') || ':' || POSICAO || ':' || CODIGOFLAG || ' ', "
            "'') FROM (SELECT CODIGO, POSICAO, CODIGOFLAG FROM REFERENCIAS_FLAG_TECNOLOGIA WHERE "
            "CODIGOREFERENCIA = " +
            std::to_string(c.referencia) + " AND TIPO = 'E' ORDER BY POSICAO)"),
        c.gravado);
  }
}

TEST_F(ReferenciasEdita, RegistradoNaFabricaEImagem) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar("TfrmReferenciasEdit", nullptr));
  // The cast gives null both when the factory returns nothing and when it returns a form of
  // another class, so one check covers the two.
  EXPECT_NE(qobject_cast<TfrmReferenciasEdit*>(f.get()), nullptr);
  auto d = Abrir(20001, 1);
  d->resize(640, 720);
  // Lets the pending resize and layout events run, so that the image is taken at the new size.
  QApplication::processEvents();
  const auto arquivo = pasta / "referencia_edita.png";
  ASSERT_TRUE(d->grab().save(QString::fromStdString(arquivo.string())));
  // When the variable is set, a second copy goes to the path it names; the result of that save is
  // not checked.
  if (const char* copia = std::getenv("NORVALE_CAPTURA_REFERENCIA")) d->grab().save(copia);
}

TEST_F(ReferenciasEdita, EsperaDesdeACriacaoAteOFimDaCarga) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  struct Caso {
    const char* nome;
    bool carregar;  // the list's way: the load ends it; the plain form's: showing it does
  };
  for (const Caso& c : {Caso{"loaded", true}, Caso{"plain form shown", false}}) {
    SCOPED_TRACE(c.nome);
    auto d = std::make_unique<TfrmReferenciasEdit>(nullptr);
    auto* espera = d->findChild<cliente::TfrmAguarde*>();
    ASSERT_NE(espera, nullptr);
    // Visible although the editor has not been shown, so the wait form is a window of its own and
    // not a widget drawn inside the editor.
    EXPECT_TRUE(espera->isVisible());
    EXPECT_EQ(espera->lblMensagem->text(), QStringLiteral("Aguarde"));
    EXPECT_EQ(espera->Progresso->maximum(), 5);
    // In this case the editor is never shown, so the load alone must close the wait form; in the
    // other nothing is loaded, and showing the editor must do it.
    if (c.carregar) {
      d->SetCodigo(96741);
      d->SetModo(1);
      d->CarregarDados();
    } else {
      d->show();
    }
    EXPECT_FALSE(espera->isVisible());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, whose constructor picks the platform plugin. A value already
  // set by the caller is kept, so the tests can also run on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
