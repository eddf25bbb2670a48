// The user accesses window end to end against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): the user grid's literal search and checks,
// the accesses wholly inside the period (an end hour of 24 is 23:59:59 of that day), their
// durations and each user's total on the user's own page, the checks emptied by every print, and
// the refusal of a user type without the window's code.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelAcessoUsuarios.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelUsuarios;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_janelas::TextoPdf;

class RelatoriosAcessos : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_acessos"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // OPERADOR's type loses "Usuários" of the reports (entry 98, code 222); ADMINISTRADOR keeps it.
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 98");
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 98) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // OPERADOR (2): 1 h 30, 26 h, one without logout, 30 min, and one that ends at 00:00 of the
    // 12th; ADMIN (1): 10 min.
    Executar("DELETE FROM USUARIOS_ACESSO WHERE DATAHORA_LOGIN BETWEEN '2009-03-09' AND '2009-03-13'");
    for (const char* valores :
         {"(2, '2009-03-10 08:00:00', '2009-03-10 09:30:00')", "(2, '2009-03-10 10:00:00', '2009-03-11 12:00:00')",
          "(2, '2009-03-10 20:00:00', NULL)", "(2, '2009-03-11 23:00:00', '2009-03-11 23:30:00')",
          "(2, '2009-03-11 23:40:00', '2009-03-12 00:00:00')", "(1, '2009-03-10 07:00:00', '2009-03-10 07:10:00')"})
      Executar(std::string("INSERT INTO USUARIOS_ACESSO (CODIGO_USUARIO, DATAHORA_LOGIN, DATAHORA_LOGOUT) VALUES ") +
               valores);
  }
  TfrmRelUsuarios* Abrir() {
    QAction* item = programa.Principal->Item("Usuarios2");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelUsuarios* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelUsuarios*>(programa.Principal->Formulario("frmRelUsuarios"));
      return j && j->isVisible() && j->ModeloUsuarios().rowCount() > 0;
    }));
    return j;
  }
  // Checks the one user the search finds.
  static void Marcar(TfrmRelUsuarios& j, const char* nome) {
    j.edtBusca->setText(nome);
    j.btnFiltrarVeiculo->click();
    ASSERT_EQ(j.ModeloUsuarios().rowCount(), 1) << nome;
    j.grdUsuariosCellClick(0, 0);
    j.edtBusca->clear();
    j.btnFiltrarVeiculo->click();
  }
};
TESTE_CLI_COMPARTILHADA(RelatoriosAcessos);

TEST_F(RelatoriosAcessos, AcessosDoPeriodoComDuracoesETotalPorUsuario) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Acessos de Usuários");
  TRespondedor respondedor;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  bool mostrado = false;
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { mostrado = true; };
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains("É necessário informar ao menos um usuário para exibição do relatório");
  }));
  EXPECT_FALSE(mostrado);

  // The search matches literally.
  for (const char* busca : {"AD'M%", "%"}) {
    j->edtBusca->setText(busca);
    j->btnFiltrarVeiculo->click();
    EXPECT_EQ(j->ModeloUsuarios().rowCount(), 0) << busca;
  }

  // A day whose start hour is above its end hour is refused, and the checks are gone.
  Marcar(*j, "OPERADOR");
  j->edtDia->setText("10/03/2009");
  j->edtDiaHoraIni->setValue(10);
  j->edtDiaHoraFim->setValue(9);
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Data inicial não pode ser maior do que a data final!"); }));
  EXPECT_EQ(j->UsuariosMarcados(), 0);

  // OPERADOR checked before ADMIN still prints after him (by code), each on a page.
  Marcar(*j, "OPERADOR");
  Marcar(*j, "ADMIN");
  ASSERT_EQ(j->UsuariosMarcados(), 2);
  j->crbPeriodoDatas->setChecked(true);
  j->edtDataIni->setText("10/03/2009");
  j->edtDataFim->setText("11/03/2009");
  j->edtPeriodoHoraIni->setValue(0);
  j->edtPeriodoHoraFim->setValue(24);
  const auto pdf = pasta / "acessos.pdf";
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->btnImprimir->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  ASSERT_TRUE(std::filesystem::exists(pdf)) << respondedor.Textos().join(" | ").toStdString();
  const std::string texto = TextoPdf(pdf);
  for (const char* esperado :
       {"RELATÓRIO DE ACESSOS DE USUÁRIOS", "10/03/2009 00:00:00", "11/03/2009 23:59:59", "00:10:00", "01:30:00",
        "1d 02:00:00", "00:30:00", "1d 04:00:00", "Tempo Total dos Acessos"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Not listed: the access without logout, and the one ending at 00:00 of the next day.
  for (const char* ausente : {"10/03/2009 20:00:00", "11/03/2009 23:40:00"})
    EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente << "\n" << texto;
  const auto admin = texto.find("ADMIN"), operador = texto.find("OPERADOR"), pagina = texto.find('\f');
  EXPECT_LT(admin, pagina);
  EXPECT_GT(operador, pagina);
  // After the print no user is checked.
  EXPECT_EQ(j->UsuariosMarcados(), 0);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "acessos.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(RelAcessoUsuarios, Duracoes) {
  struct Caso {
    double horas;
    const char* texto;
  };
  for (const Caso& k : {Caso{1.5, "01:30:00"}, Caso{26, "1d 02:00:00"}, Caso{24, "1d 00:00:00"}, Caso{0, "00:00:00"}})
    EXPECT_EQ(TfrmRelUsuarios::TextoDuracao(k.horas / 24), k.texto) << k.horas;
}

TEST_F(RelatoriosAcessos, SemOCodigoNaoHaItemEOServidorRecusa) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  QAction* item = programa.Principal->Item("Usuarios2");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->isVisible());
  tabelas::Tabela acessos("AcessoUsuarios.Relatorio", programa.DM->RemoteAdapterRelatorios());
  acessos.DefinirParametro("CODIGO", 2);
  acessos.DefinirParametro("DATAHORAINICIO", 0.0);
  acessos.DefinirParametro("DATAHORAFIM", 100000.0);
  EXPECT_ANY_THROW(acessos.Abrir());
}

}  // namespace
