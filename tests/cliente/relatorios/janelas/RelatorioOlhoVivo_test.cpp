// The equipment health report end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): per unit its first and last health record of the range
// and every record whose flags changed, written straight into a spreadsheet (read back) whose
// name never replaces an earlier one, and the keypad listing limited to the checked vehicles.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <zip.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioOlhoVivo.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

namespace fs = std::filesystem;
using cliente::TfrmRelatorioOlhoVivo;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// LinhasMantidas takes (unit, flags) pairs and answers the positions to keep. Within a unit a row
// stays when it is the first, the last, or differs from the row directly before it, not from the
// last one kept or the first. For the flags T F F T T that gives 0 (first), 1 (changed), 3
// (changed back) and 4 (last); row 2 repeats row 1 and drops out.
TEST(HistoricoDeSaude, RegistrosMantidosPorUnidade) {
  using L = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* caso;
    L linhas;
    // Zero-based positions in linhas, in rising order; the vectors are compared whole, so an
    // extra, missing or misplaced position fails the case.
    std::vector<size_t> mantidas;
  } casos[] = {
      {"one record", {{"A", "TF"}}, {0}},
      {"three unchanged: first and last", {{"A", "TF"}, {"A", "TF"}, {"A", "TF"}}, {0, 2}},
      {"a changed middle one: all three", {{"A", "TF"}, {"A", "FF"}, {"A", "TF"}}, {0, 1, 2}},
      {"back to the old flags is a change too",
       {{"A", "T"}, {"A", "F"}, {"A", "F"}, {"A", "T"}, {"A", "T"}},
       {0, 1, 3, 4}},
      {"every unit alike, the last one too",
       {{"A", "T"}, {"A", "T"}, {"B", "T"}, {"C", "F"}, {"C", "F"}},
       {0, 1, 2, 3, 4}},
      {"a unit's first row is not compared with the unit before",
       {{"A", "T"}, {"A", "T"}, {"A", "T"}, {"B", "F"}, {"B", "F"}, {"B", "F"}},
       {0, 2, 3, 5}},
  };
  for (const auto& c : casos) EXPECT_EQ(TfrmRelatorioOlhoVivo::LinhasMantidas(c.linhas), c.mantidas) << c.caso;
}

TEST(HistoricoDeSaude, NomeDoArquivoNuncaSubstituiOAnterior) {
  // The name depends on what is already on disk, so the folder starts empty: a file left by an
  // interrupted run would turn the first expected name into the one ending in -2.
  const fs::path pasta = fs::temp_directory_path() / "norvale_olho_vivo_nomes";
  fs::remove_all(pasta);
  fs::create_directories(pasta);
  EXPECT_EQ(TfrmRelatorioOlhoVivo::NomeLivre(pasta, "X-1903101010"), pasta / "X-1903101010.xlsx");
  // The temporary stream closes at the end of the statement, so the file exists before the next
  // call looks for it. The plain name counts as the first, which is why the numbering starts at 2.
  std::ofstream(pasta / "X-1903101010.xlsx") << "1";
  EXPECT_EQ(TfrmRelatorioOlhoVivo::NomeLivre(pasta, "X-1903101010"), pasta / "X-1903101010-2.xlsx");
  std::ofstream(pasta / "X-1903101010-2.xlsx") << "2";
  EXPECT_EQ(TfrmRelatorioOlhoVivo::NomeLivre(pasta, "X-1903101010"), pasta / "X-1903101010-3.xlsx");
  fs::remove_all(pasta);
}

// The texts of the first sheet's cells, in order.
std::vector<std::string> CelulasPlanilha(const fs::path& xlsx) {
  std::vector<std::string> r;
  int erro = 0;
  zip_t* z = zip_open(xlsx.c_str(), ZIP_RDONLY, &erro);
  // A workbook that can't be opened gives an empty list, which the caller sees as counts of zero.
  if (!z) return r;
  // Reads a whole member of the archive into memory; a member that can't be opened gives an empty
  // string, and the loops below then find no nodes.
  auto membro = [&](const char* nome) {
    std::string s;
    if (zip_file_t* f = zip_fopen(z, nome, 0)) {
      char buf[8192];
      zip_int64_t n;
      while ((n = zip_fread(f, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
      zip_fclose(f);
    }
    return s;
  };
  pugi::xml_document folha, textos;
  // load_string parses its own copy, so the temporary string may die with the statement and the
  // archive can be closed before the nodes are walked.
  folha.load_string(membro("xl/worksheets/sheet1.xml").c_str());
  textos.load_string(membro("xl/sharedStrings.xml").c_str());
  zip_close(z);
  std::vector<std::string> compartilhados;
  for (auto si : textos.child("sst").children("si")) compartilhados.push_back(si.child("t").text().get());
  for (auto row : folha.child("worksheet").child("sheetData").children("row"))
    for (auto cel : row.children("c")) {
      // A shared text is stored in the cell as its zero-based position in sharedStrings.xml: a v
      // of 2 means the third si. The bound check skips positions past the list.
      const unsigned i = cel.child("v").text().as_uint();
      if (i < compartilhados.size()) r.push_back(compartilhados[i]);
    }
  return r;
}

class RelatorioOlhoVivo : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_olho_vivo"; }
  void PrepararBanco() override {
    // The rows below are plain inserts, so earlier records of these three devices go first;
    // otherwise they would change the counts the test expects.
    Executar("DELETE FROM DISPOSITIVOS_INCONFORMIDADES WHERE CODIGODISPOSITIVO IN (21, 22, 23)");
    // N0000021: three records, flags unchanged; N0000022: three, the middle one changed;
    // N0000023: one record; each with one record outside the range.
    auto saude = [](int d, const char* quando, const char* chip) {
      return std::string(
                 "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, DATAHORA, FALHA_CHIP, BATERIA) "
                 "VALUES (") +
             std::to_string(d) + ", TIMESTAMP '" + quando + "', '" + chip + "', 'F')";
    };
    // The last two rows lie outside the printed range of 01/03 to 05/03/2009 and carry a different
    // chip flag, so letting them in would show: device 21 would keep three records instead of two,
    // and device 22 four instead of three.
    for (const std::string& sql : {saude(21, "2009-03-02 08:00:00", "F"), saude(21, "2009-03-03 08:00:00", "F"),
                                   saude(21, "2009-03-04 08:00:00", "F"), saude(22, "2009-03-02 08:00:00", "F"),
                                   saude(22, "2009-03-03 08:00:00", "T"), saude(22, "2009-03-04 08:00:00", "F"),
                                   saude(23, "2009-03-03 09:00:00", "T"), saude(21, "2009-02-01 08:00:00", "T"),
                                   saude(22, "2009-04-01 08:00:00", "T")})
      Executar(sql);
  }
  // The window is created by class name as a child of the main window, yet the caller owns it:
  // deleting a QObject detaches it from its parent, so it isn't deleted twice.
  std::unique_ptr<TfrmRelatorioOlhoVivo> Abrir() {
    auto* j = qobject_cast<TfrmRelatorioOlhoVivo*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioOlhoVivo", programa.Principal.get()));
    EXPECT_TRUE(j);
    return std::unique_ptr<TfrmRelatorioOlhoVivo>(j);
  }
  // Checks the vehicle the search finds alone.
  static void Marcar(TfrmRelatorioOlhoVivo& j, const char* placa) {
    j.Moldura->edtBuscaVeiculo->setText(placa);
    j.Moldura->btnFiltrarVeiculo->click();
    // The click below goes to row 0, so the search must leave exactly one vehicle. A failure here
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(j.Moldura->ModeloVeiculos().rowCount(), 1) << placa;
    j.Moldura->grdVeiculosCellClick(0, 0);
    // Clearing the search brings the full list back for the next call; vehicles already checked
    // stay checked, so calls add up.
    j.Moldura->edtBuscaVeiculo->clear();
    j.Moldura->btnFiltrarVeiculo->click();
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioOlhoVivo);

TEST_F(RelatorioOlhoVivo, HistoricoNaPlanilhaETecladosDosVeiculosEscolhidos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Configuração de Equipamentos");
  TRespondedor respondedor;
  std::vector<QString> mostrados;
  // The viewer and the file opener are handlers reached by reference and shared by the process.
  // They are saved here and replaced by recorders, so no preview or spreadsheet program opens.
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) {
    mostrados.push_back(dynamic_cast<cliente::TRelatorioBandas&>(r).NomeModelo());
  };
  std::vector<fs::path> abertos;
  const auto abridor = cliente::AbridorArquivos();
  cliente::AbridorArquivos() = [&](const fs::path& a) { abertos.push_back(a); };

  // The checks, in their order.
  j->chkAvl->setChecked(false);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Selecione pelo menos um tipo de equipamento."); }));
  // This check is reached only with an equipment type chosen, and it needs no vehicle checked, so
  // it comes before the first Marcar.
  j->chkAvl->setChecked(true);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar(
      [&] { return respondedor.Textos().contains("Selecione pelo menos um veículo para visualizar o relatório"); }));
  // Leaving the first date after the last moves it to the day before the last.
  j->edtDataFinal->setText("05/03/2009");
  j->edtDataInicial->setText("20/03/2009");
  // Setting the text from code doesn't move the focus, so the exit handler is called directly.
  // With 05/03 as the last date, 20/03 becomes 04/03.
  j->edtDataInicialExit();
  EXPECT_EQ(j->edtDataInicial->text(), "04/03/2009");

  for (const char* placa : {"NVD0021", "NVD0022", "NVD0023"}) Marcar(*j, placa);
  // The corrected 04/03 would leave out the records of 02/03 and 03/03, so the range is widened
  // again.
  j->edtDataInicial->setText("01/03/2009");
  j->btnImprimir->click();
  ASSERT_EQ(abertos.size(), 1u);
  const fs::path primeiro = abertos[0];
  EXPECT_EQ(primeiro.parent_path(), plataforma::config::PastaPrograma() / "Relatórios");
  // rfind limited to position 0 is a prefix test; the rest of the name is left open.
  EXPECT_EQ(primeiro.filename().string().rfind("Configuração de Equipamentos AVL-", 0), 0u) << primeiro;
  EXPECT_EQ(primeiro.extension(), ".xlsx");
  std::map<std::string, int> vezes;
  for (const auto& c : CelulasPlanilha(primeiro)) ++vezes[c];
  EXPECT_EQ(vezes["N0000021"], 2) << "unchanged flags: first and last record";
  EXPECT_EQ(vezes["N0000022"], 3) << "a changed middle record: all three";
  EXPECT_EQ(vezes["N0000023"], 1) << "a single record";
  // Reading a missing key of the map yields 0, so a text absent from the sheet passes here.
  EXPECT_EQ(vezes["RELATÓRIO DE CONFIGURAÇÕES DOS EQUIPAMENTOS (AVL)"], 0) << "the title is hidden";
  EXPECT_TRUE(mostrados.empty()) << "the unit part goes to the file only";

  // A second print never replaces the first file.
  j->btnImprimir->click();
  ASSERT_EQ(abertos.size(), 2u);
  EXPECT_NE(abertos[1], primeiro);
  EXPECT_TRUE(fs::exists(primeiro));

  // Keypads: only those of the checked vehicles, though as many vehicles as the company has keypads
  // are checked.
  j->chkAvl->setChecked(false);
  j->chkTeclado->setChecked(true);
  for (const char* placa : {"NVD0001", "NVD0024", "NVD0025", "NVD0026", "NVD0027", "NVD0028", "NVD0029"})
    Marcar(*j, placa);
  // Three vehicles from the spreadsheet part plus the seven added now.
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 10u);
  j->btnImprimir->click();
  EXPECT_EQ(mostrados, (std::vector<QString>{"pprRelatorioConfigEqptoTeclado"}));
  auto& teclados = j->TecladosImpressos();
  std::vector<std::string> seriais;
  for (teclados.Primeiro(); !teclados.Eof(); teclados.Proximo())
    seriais.push_back(teclados.ValorCampo("NUMERO_SERIE").ComoTexto());
  EXPECT_EQ(seriais, (std::vector<std::string>{"TEC00001"}));

  // Nothing for the checked vehicles: no file, and the keypad part does not run.
  j->chkAvl->setChecked(true);
  j->edtDataInicial->setText("01/01/2008");
  j->edtDataFinal->setText("02/01/2008");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_EQ(abertos.size(), 2u);
  EXPECT_EQ(mostrados.size(), 1u);

  // The recorders refer to locals of this test, so the saved handlers return before those locals
  // go away.
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  cliente::AbridorArquivos() = abridor;
  // The spreadsheets were written to the program's own folder, not to a temporary one, so they are
  // removed one by one.
  for (const auto& a : abertos) fs::remove(a);
}

}  // namespace
