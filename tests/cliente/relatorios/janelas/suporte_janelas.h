#pragma once
// What the report windows' tests share: the program block with the real main window against the
// process's one PonteCliente, logged in as the user given; a printed PDF's text; and the print a
// window's button makes, written to a PDF instead of the preview.
#include <QGuiApplication>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace teste_janelas {

// What a command prints.
inline std::string SaidaComando(const std::string& comando) {
  std::string saida;
  if (FILE* p = ::popen(comando.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

// A PDF's text as poppler's pdftotext lays it out.
inline std::string TextoPdf(const std::filesystem::path& pdf) {
  return SaidaComando("pdftotext -layout '" + pdf.string() + "' -");
}

// The PDF's text; empty when the click printed nothing. The preview comes back however the click
// ends (a click whose request fails throws past it).
inline std::string ImprimirPdf(QPushButton& botao, const std::filesystem::path& pdf) {
  std::filesystem::remove(pdf);
  struct Restaurar {
    std::function<void(cliente::IRelatorio&, QWidget*)> apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    ~Restaurar() { cliente::relatorios::ApresentacaoRelatorio() = apresentacao; }
  } restaurar;
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  botao.click();
  return std::filesystem::exists(pdf) ? TextoPdf(pdf) : std::string();
}

// The program fixture on the process's one PonteCliente.
class JanelaRelatorio : public teste_cli::NucleoPrograma {
protected:
  bool PonteCompartilhada() const override { return true; }
};

// A report suite's rows, the client reaching the shared server through a relay of the test's own:
// SemServidor takes the server away from this client before a step, Reconectar gives it back and
// waits until the client, in again, has closed its screens.
template <class Suite>
class ComRele : public Suite {
protected:
  bool ClientePorRele() const override { return true; }
  void AjustarOpcoes(cliente::TOpcoesDM& o) override {
    o.PassosReconexao = 2;
    o.IntervaloPassoReconexao = std::chrono::milliseconds(10);
  }
  void AoCriarModulo(cliente::TdmPrincipal& d) override {
    QObject::connect(&d, &cliente::TdmPrincipal::AguardeReconexao, [this](bool visivel, int posicao, int) {
      if (visivel && posicao == 0) ++this->esperas;
    });
    QObject::connect(&d, &cliente::TdmPrincipal::FecharTelasAbertas, [this] { ++this->telasFechadas; });
  }
  // The step's error, handed to the program's handler as its event loop does; empty when none.
  std::string SemServidor(const std::function<void()>& passo) {
    this->rele->Fechar();
    try {
      passo();
    } catch (const std::exception& e) {
      this->programa.DM->TratarExcecao(e);
      return e.what();
    }
    return {};
  }
  // A runs window's print with the server taken away: an error, nothing printed, the list enabled
  // with its filter and its rows, the window open.
  template <class Janela>
  void ImprimirSemServidor(Janela& j, const std::filesystem::path& pdf) {
    const std::string filtro = j.Lista().Filtro();
    const int linhas = j.ModeloSetores().rowCount();
    const std::string erro = SemServidor([&] { EXPECT_EQ(ImprimirPdf(*j.btnImprimir, pdf), ""); });
    EXPECT_FALSE(erro.empty()) << "the run failed without an error";
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(j.grdSetores->isEnabled());
    EXPECT_EQ(j.Lista().Filtro(), filtro);
    EXPECT_EQ(j.ModeloSetores().rowCount(), linhas);
    EXPECT_TRUE(j.isVisible());
  }
  // A window's print with the server taken away: an error, nothing printed, the normal cursor, the
  // window open.
  void ImprimirSemServidor(QWidget& janela, QPushButton& botao, const std::filesystem::path& pdf) {
    const std::string erro = SemServidor([&] { EXPECT_EQ(ImprimirPdf(botao, pdf), ""); });
    EXPECT_FALSE(erro.empty()) << "the print failed without an error";
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(janela.isVisible());
  }
  void Reconectar() {
    using namespace std::chrono_literals;
    ASSERT_TRUE(teste_cli::EsperarQt([&] { return this->esperas >= 1; }, 30s)) << "the reconnection wait shows";
    this->rele->Abrir();
    ASSERT_TRUE(teste_cli::EsperarQt([&] { return this->telasFechadas >= 1; }, 60s));
  }
};

}  // namespace teste_janelas

namespace teste_cli {
using teste_janelas::ImprimirPdf;
using teste_janelas::TextoPdf;
}  // namespace teste_cli
