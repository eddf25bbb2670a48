// The version news and the support portal (Qt offscreen, browser without sandbox): the version
// text with the build number only when it is not 0, the pages' addresses made from the settings
// (nothing without them), the news caption, and the support window kept maximized.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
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
  // Without a site nothing is loaded.
  EXPECT_TRUE(novidades.wbNovidades->url().isEmpty());

  TfrmSuporte suporte(nullptr);
  suporte.show();
  EXPECT_FALSE(suporte.wbSuporte->isVisible());
  EXPECT_TRUE(suporte.lblCarregando->isVisible());
  ASSERT_TRUE(Aguardar([&] { return suporte.isMaximized(); }));
  suporte.showNormal();
  ASSERT_TRUE(Aguardar([&] { return suporte.isMaximized(); }));
}

}  // namespace
