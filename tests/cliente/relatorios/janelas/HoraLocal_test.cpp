// The report windows' proposed days and hours on the configured zone's clock, against the
// process's one PonteCliente on the demonstration database (loopback, Qt offscreen). The process
// starts as the client does on a machine whose zone (TZ) is Asia/Tokyo, thirteen hours from the
// one of the client's settings (America/Manaus), applied before the application object. A window that read the machine's clock would propose Tokyo's hour.
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uLocalizacao.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/base/fuso.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

constexpr const char* kFusoConfigurado = "America/Manaus";

// What the configured zone's clock reads now, in the windows' formats.
QString Agora(const char* formato) {
  return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(kFusoConfigurado)).toString(formato);
}

class HoraLocal : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_hora_local"; }
  // The fixture applies its client's settings as the program does at start: they name the zone.
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Configuracoes", "FusoHorario", kFusoConfigurado);
  }
  std::unique_ptr<QWidget> Abrir(const char* classe) {
    return std::unique_ptr<QWidget>(cliente::TfrmFormSkinMDI::Criar(classe, programa.Principal.get()));
  }
};
TESTE_CLI_COMPARTILHADA(HoraLocal);

// One window's field and the configured clock's reading it must hold when the window opens.
struct CampoProposto {
  const char* classe;
  const char* campo;
  const char* formato;  // of the configured clock; "H" for a spin box's hour
};

TEST_F(HoraLocal, JanelasPropoemDiaEHoraDoFusoConfigurado) {
  ASSERT_EQ(plataforma::FusoHorarioAtual(), kFusoConfigurado);
  ASSERT_TRUE(Iniciar("ADMIN"));
  const CampoProposto casos[] = {
      {"TfrmRelatorioHistorico", "edtDiaDataIni", "dd/MM/yyyy"},
      {"TfrmRelatorioHistorico", "spnDiaHoraFim", "H"},
      {"TfrmRelatorioPeriodico", "edtDiaDataIni", "dd/MM/yyyy"},
      {"TfrmRelatorioPeriodico", "spnDiaHoraFim", "H"},
      {"TfrmRelatorioAlarmes", "edtDataFinal", "dd/MM/yyyy"},
      {"TfrmRelatorioAlarmes", "edtHoraFinal", "hh:mm"},
      {"TfrmRelatorioChat", "edtDataFinal", "dd/MM/yyyy"},
      {"TfrmRelatorioChat", "edtHoraFinal", "hh:mm"},
      {"TfrmRelatorioVeiculosEmClienteReferencia", "edtHoraFinal", "hh:mm"},
      {"TfrmRelVeiculoesEmClientesReferenciasHistorico", "edtData", "dd/MM/yyyy"},
      {"TfrmRelVeiculoesEmClientesReferenciasHistorico", "edtHora", "hh:mm"},
      {"TfrmRelatorioOSTecnico", "edtData", "dd/MM/yyyy"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.classe) + "." + c.campo);
    // The clock may turn while the window opens: either reading is right.
    const QString antes = Agora(c.formato);
    auto j = Abrir(c.classe);
    ASSERT_TRUE(j);
    const QString depois = Agora(c.formato);
    QString valor;
    if (auto* s = j->findChild<QSpinBox*>(c.campo))
      valor = QString::number(s->value());
    else if (auto* e = j->findChild<QLineEdit*>(c.campo))
      valor = e->text();
    else
      FAIL() << "no field";
    EXPECT_TRUE(valor == antes || valor == depois) << valor.toStdString() << " / " << antes.toStdString();
  }
}

// The setting's absence is the servers' default; an unknown name, whatever it would reach,
// keeps the default and says why.
TEST(FusoHorarioCliente, OConfiguradoOuOPadrao) {
  const auto pasta = teste::PastaTemporaria("cli_fuso_configurado");
  const auto dat = pasta / "CentralFrota.dat";
  EXPECT_EQ(cliente::FusoHorarioConfigurado(pasta / "nenhum.dat"), "America/Sao_Paulo");
  plataforma::config::ArquivoIni ini(dat);
  ini.GravarTexto("Login", "IDIOMA", "");
  ini.Salvar();
  EXPECT_EQ(cliente::FusoHorarioConfigurado(dat), "America/Sao_Paulo");
  ini.GravarTexto("Configuracoes", "FusoHorario", "Europe/Lisbon");
  ini.Salvar();
  EXPECT_EQ(cliente::FusoHorarioConfigurado(dat), "Europe/Lisbon");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  // The client's start: its settings' zone before the application object. An unknown name
  // first, then the configured one, as two starts of the program would read them.
  const auto pasta = teste::PastaTemporaria("cli_hora_local_inicio");
  const auto dat = pasta / "CentralFrota.dat";
  {
    plataforma::config::ArquivoIni ini(dat);
    ini.GravarTexto("Configuracoes", "FusoHorario", "../../etc/passwd");
    ini.Salvar();
  }
  std::string aviso;
  if (cliente::AplicarFusoHorario(dat, &aviso) != "America/Sao_Paulo" || aviso.empty() ||
      plataforma::FusoHorarioAtual() != "America/Sao_Paulo") {
    std::fprintf(stderr, "an unknown zone did not leave the default in force (%s)\n", aviso.c_str());
    return 1;
  }
  {
    plataforma::config::ArquivoIni ini(dat);
    ini.GravarTexto("Configuracoes", "FusoHorario", kFusoConfigurado);
    ini.Salvar();
  }
  aviso.clear();
  if (cliente::AplicarFusoHorario(dat, &aviso) != kFusoConfigurado || !aviso.empty()) {
    std::fprintf(stderr, "the configured zone was not applied (%s)\n", aviso.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
