// The version news and the support portal (Qt offscreen, browser without sandbox): the version
// text with the build number only when it is not 0, the pages' addresses made from the settings
// (nothing without them), the news caption, and the support window kept maximized.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>

#include "cliente/administracao/unNovidadesSuporte.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using namespace cliente;
using teste_cliente::Aguardar;

TEST(NovidadesSuporte, TextoDaVersaoEEnderecos) {
  EXPECT_EQ(TextoVersaoCliente("4.1.0.0"), "[Padrão] 4.1.0");
  EXPECT_EQ(TextoVersaoCliente("4.1.0.7"), "[Padrão] 4.1.0.7");
  EXPECT_TRUE(EnderecoNovidades("", "[Padrão] 4.1.0").isEmpty());
  EXPECT_EQ(EnderecoNovidades("http://127.0.0.1:8080/site", "4.1.0").toString(),
            "http://127.0.0.1:8080/site/Versoes/4.1.0.htm");
  EXPECT_TRUE(EnderecoSuporte("", "77").isEmpty());
  EXPECT_EQ(EnderecoSuporte("http://127.0.0.1:8080/", "77").toString(),
            "http://127.0.0.1:8080/sserv/login.jsp?orgId=77");
}

TEST(NovidadesSuporte, LegendaDaVersaoESuporteSempreMaximizado) {
  QCoreApplication::setApplicationVersion("4.1.0.7");
  TfrmNovidades novidades(nullptr);
  novidades.show();
  EXPECT_EQ(novidades.windowTitle(), "Versão [Padrão] 4.1.0.7");
  // Without a site nothing is loaded, and the window says why in the user's words, the setting
  // after them (a blank window said nothing).
  EXPECT_TRUE(novidades.wbNovidades->url().isEmpty());
  EXPECT_FALSE(novidades.wbNovidades->isVisible());
  ASSERT_TRUE(novidades.lblSemPagina->isVisible());
  const QString semSite = novidades.lblSemPagina->text();
  EXPECT_TRUE(
      semSite.startsWith("Esta tela mostra as notas desta versão no site do fabricante, uma aplicação externa "
                         "que esta instalação não tem."))
      << semSite.toStdString();
  EXPECT_GT(semSite.indexOf("[Ajuda] SiteFabricante"), 0) << semSite.toStdString();

  TfrmSuporte suporte(nullptr);
  suporte.show();
  EXPECT_FALSE(suporte.wbSuporte->isVisible());
  EXPECT_TRUE(suporte.lblCarregando->isVisible());
  // No portal: never "Carregando...", but what the window would show and the setting that names it.
  EXPECT_TRUE(suporte.lblCarregando->text().startsWith("Esta tela mostra o portal de atendimento ao cliente"))
      << suporte.lblCarregando->text().toStdString();
  EXPECT_GT(suporte.lblCarregando->text().indexOf("[Ajuda] PortalSuporte"), 0);
  EXPECT_FALSE(suporte.tmrEspera->isActive());
  ASSERT_TRUE(Aguardar([&] { return suporte.isMaximized(); }));
  suporte.showNormal();
  ASSERT_TRUE(Aguardar([&] { return suporte.isMaximized(); }));
}

// A portal that takes the connection and never answers: "Carregando..." gives way to a message
// once the wait is over, instead of standing for ever.
TEST(NovidadesSuporte, PortalQueNaoRespondeDizPorQue) {
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
  std::vector<QTcpSocket*> conexoes;
  QObject::connect(&mudo, &QTcpServer::newConnection, [&] {
    while (auto* s = mudo.nextPendingConnection()) conexoes.push_back(s);
  });
  TfrmSuporte suporte(nullptr);
  suporte.show();
  suporte.tmrEspera->setInterval(2000);
  suporte.Carregar(EnderecoSuporte(QString("http://127.0.0.1:%1/").arg(mudo.serverPort()), "77"));
  EXPECT_EQ(suporte.lblCarregando->text(), "Carregando...");
  ASSERT_TRUE(Aguardar([&] { return !conexoes.empty(); }));
  ASSERT_TRUE(Aguardar([&] { return suporte.lblCarregando->text() != "Carregando..."; }));
  const QString texto = suporte.lblCarregando->text();
  EXPECT_TRUE(texto.startsWith("O portal de atendimento não respondeu em 2 segundos")) << texto.toStdString();
  EXPECT_GT(texto.indexOf("[Ajuda] PortalSuporte"), 0) << texto.toStdString();
  EXPECT_FALSE(suporte.wbSuporte->isVisible());
  EXPECT_TRUE(suporte.lblCarregando->isVisible());
}

}  // namespace
