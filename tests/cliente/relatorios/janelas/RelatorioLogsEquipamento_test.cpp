// The device log window end to end against the process's one PonteCliente on the demonstration
// database (Qt offscreen): the three line forms with their byte lengths, the line that cannot be
// built logged and left out, the ten-day limit, the export and its failure, and the log refused
// to a user who is not an administrator.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/estatisticos/unRelatorioLogsEquipamento.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelLogsEquipamentos;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Binary mode keeps the bytes as written, with no line-end translation. A file that cannot be
// opened gives an empty string instead of an exception, so a missing file appears as a failed
// comparison.
std::string Ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class RelatorioLogsEquipamento : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_logs_equipamento"; }
  void PrepararBanco() override {
    // The inserts below carry no code to match on, so without this delete a repeated run would
    // double the lines of the device.
    Executar("DELETE FROM LOGS_EQUIPAMENTOS WHERE PREFIXO = 'N0000012'");
    // 52 hexadecimal digits make 26 bytes, a length that prints as 001A and so shows that the
    // length is written in hexadecimal.
    const std::string bytes26(52, 'A');
    // Each row stands for one case, told apart by its minute: incoming, outgoing, a long message,
    // free text without packets, text that is not hexadecimal, and a message without origin or
    // destination. The closing parenthesis is cut off below so that the PREFIXO can be added to
    // the values.
    for (const std::string& valores : {std::string("('2009-03-01 10:20:30', '01', '02', 'T', 1, 2, '414243')"),
                                       std::string("('2009-03-01 10:21:00', '01', '02', 'F', 1, 2, '414243')"),
                                       std::string("('2009-03-01 10:22:00', '01', '02', 'T', 2, 2, '") + bytes26 + "')",
                                       std::string("('2009-03-01 10:23:00', NULL, NULL, 'T', 0, 0, 'TEXTO LIVRE')"),
                                       std::string("('2009-03-01 10:24:00', '01', '02', 'T', 1, 1, 'NAO E HEX')"),
                                       std::string("('2009-03-01 10:25:00', NULL, NULL, 'F', 1, 1, '0A')")})
      Executar(
          "INSERT INTO LOGS_EQUIPAMENTOS (DATAHORA, ORIGEM, DESTINO, IN_OUT, NUMERO_PACOTE, TOTAL_PACOTES, "
          "MENSAGEM, PREFIXO) VALUES " +
          valores.substr(0, valores.size() - 1) + ", 'N0000012')");
  }
  // The window is made by class name with the main window passed in, not through the menu. The
  // test takes it into a unique_ptr and so destroys it at its end.
  TfrmRelLogsEquipamentos* Abrir() {
    auto* j = qobject_cast<TfrmRelLogsEquipamentos*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelLogsEquipamentos", programa.Principal.get()));
    EXPECT_TRUE(j);
    return j;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioLogsEquipamento);

TEST_F(RelatorioLogsEquipamento, LinhasDoPeriodoLimiteDeDezDiasEExportacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelLogsEquipamentos> j(Abrir());
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Logs do Equipamento");
  EXPECT_FALSE(j->btnExportar->isEnabled());
  TRespondedor respondedor;

  j->btnExibirRelatorio->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Selecione um equipamento"); }));

  const int n12 = j->cbxPrefixo->findText("N0000012");
  ASSERT_GE(n12, 0);
  j->cbxPrefixo->setCurrentIndex(n12);
  // Ten whole days between the dates, counted either way, are refused.
  int recusas = 0;
  // From 01/03 to 11/03 the difference is 10 days and is refused, in reverse order too. The period
  // used further down, 01/03 to 10/03, differs by 9 and is accepted.
  for (auto [ini, fim] : {std::pair{"01/03/2009", "11/03/2009"}, std::pair{"11/03/2009", "01/03/2009"}}) {
    // Text is planted first so that the empty memo afterwards proves that a refusal clears the
    // earlier report.
    j->MemoDados->setPlainText("anterior");
    j->dteDataIni->setText(ini);
    j->dteDataFim->setText(fim);
    j->btnExibirRelatorio->click();
    ++recusas;
    EXPECT_TRUE(Aguardar([&] {
      // The same message is expected twice, so it is counted; merely looking for it would be
      // satisfied by the first refusal in the second round.
      return respondedor.Textos().count("O período máximo para geração do relatório é de 10 dias.") == recusas;
    })) << ini
        << " " << fim;
    EXPECT_TRUE(j->MemoDados->toPlainText().isEmpty());
  }

  j->dteDataIni->setText("01/03/2009");
  j->dteDataFim->setText("10/03/2009");
  j->btnExibirRelatorio->click();
  const QStringList linhas = j->MemoDados->toPlainText().split('\n');
  // '414243' is 3 bytes, hence 0003, and the 52 digits give 001A. An outgoing line has ">" before
  // the message where an incoming one has a space. Without origin and destination the address and
  // length are left out, as at 10:25, and with zero packets the text stands alone, as at 10:23.
  const QStringList esperadas = {
      "01/03/09 10:20:30.20  : IN (01 02 0003) 1/2 (414243)",
      "01/03/09 10:21:00.21  : OUT(01 02 0003) 1/2>(414243)",
      "01/03/09 10:22:00.22  : IN (01 02 001A) 2/2 (" + QString(52, 'A') + ")",
      "01/03/09 10:23:00.23  : TEXTO LIVRE",
      // 10:24: not hexadecimal where its length is needed, left out.
      "01/03/09 10:25:00.25  : OUT 1/1>(0A)",
  };
  EXPECT_EQ(linhas, esperadas);
  EXPECT_TRUE(j->btnExportar->isEnabled());
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->resize(900, 400);
    j->grab().save(QString(capturas) + "/janela_logs_equipamento.png");
  }
  // The client's log is written in Windows-1252: the line is matched by its plain part.
  EXPECT_NE(Ler(programa.DM->Log().CalcularNomeArquivo()).find(" de Logs de Equipamentos) = "), std::string::npos);

  // The export writes the memo's lines; a file that cannot be written says so.
  const auto pasta = std::filesystem::temp_directory_path() / "norvale_logs_equipamento";
  std::filesystem::create_directories(pasta);
  const auto escolha = cliente::EscolhaArquivoExportacao();
  QString destino = QString::fromStdString((pasta / "n12.txt").string());
  // The lambda returns destino by reference, so changing that variable is enough to send the
  // second export elsewhere. The saved chooser must be put back before destino goes out of scope.
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString&, const QString&) {
    return destino;
  };
  j->btnExportar->click();
  // Joining puts breaks only between the lines; the added one is the break that the export also
  // writes after the last line.
  EXPECT_EQ(Ler(pasta / "n12.txt"), (esperadas.join('\n') + '\n').toStdString());
  // The folder nao_existe is never created, so the file cannot be opened for writing.
  destino = QString::fromStdString((pasta / "nao_existe" / "n12.txt").string());
  j->btnExportar->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().join(' ').contains("Não foi possível gravar o arquivo"); }));
  cliente::EscolhaArquivoExportacao() = escolha;
  std::filesystem::remove_all(pasta);

  // A period without messages leaves nothing to export.
  j->dteDataIni->setText("01/04/2009");
  // A start equal to the end is a valid period. The button was enabled by the March report, so
  // this shows that an empty result disables it again.
  j->dteDataFim->setText("01/04/2009");
  j->btnExibirRelatorio->click();
  EXPECT_TRUE(j->MemoDados->toPlainText().isEmpty());
  EXPECT_FALSE(j->btnExportar->isEnabled());
}

// Calls the server's operation directly, with no window in between, so the refusal has to come
// from the call itself and not from a hidden menu item or a disabled button.
TEST_F(RelatorioLogsEquipamento, OperadorNaoLeOLog) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  try {
    // The dates are one day apart, well inside the ten-day limit, so the period cannot be the
    // reason for the refusal.
    programa.DM->ServidorRelatorio().MontarRelatorioLogsEquipamento("N0000012", plataforma::CodificarData(2009, 3, 1),
                                                                    plataforma::CodificarData(2009, 3, 2));
    // Reached only if the call returns normally; without it the test would pass with no refusal at
    // all.
    ADD_FAILURE() << "an operator read the equipment log";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Usuário sem permissão para esta operação.");
  }
}

}  // namespace
