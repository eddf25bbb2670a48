// The equipment listings end to end against the process's one PonteCliente on the demonstration
// database (Qt offscreen), whose company is here a customer company: its administrator lists his
// own company's units only, the unit listing before the keypad one, a health flag "T" as "X" and
// nothing else, the titles on the first page only, and the rows of the first print kept.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unConfiguracaoEqptos.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmConfiguracaoEqptos;
using teste_janelas::ImprimirPdf;

// A row of a listing as pdftotext lays it out: from its first text to the next row's (the layout
// may put one row's cells on two lines).
std::string Registro(const std::string& pdf, const std::string& de, const std::string& ate) {
  const auto p = pdf.find(de);
  if (p == std::string::npos) return {};
  const auto q = pdf.find(ate, p);
  return pdf.substr(p, q == std::string::npos ? std::string::npos : q - p);
}

size_t Ocorrencias(const std::string& t, const std::string& x) {
  size_t n = 0;
  for (auto p = t.find(x); p != std::string::npos; p = t.find(x, p + x.size())) ++n;
  return n;
}

class ConfiguracaoEqptos : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_configuracao_eqptos"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    for (const char* sql : {
             // Another company's unit, which the demonstration company's administrator never lists.
             "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (9201, "
             "'EMPRESA DOS EQUIPAMENTOS', 'EQPTOS', 'T', 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
             "(9201, 'LOTE EQPTOS', 1, 9201, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
             "VALUES (9201, 'Z0009201', 1, 9201, 'F') MATCHING (CODIGO)",
             // N0000012: newest a failed chip, a weak signal mark 'F' and a GPS cut; TEC00001's settings.
             "DELETE FROM DISPOSITIVOS_INCONFORMIDADES WHERE CODIGODISPOSITIVO IN (12, 1031)",
             "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, DATAHORA, FALHA_CHIP, CELULAR_FRACO, "
             "CORTE_GPS) VALUES (12, TIMESTAMP '2009-02-01 00:00:00', 'T', 'F', 3)",
             // An older health record, which the listing does not show.
             "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, DATAHORA, FALHA_CHIP, CELULAR_FRACO, "
             "CORTE_GPS) VALUES (12, TIMESTAMP '2009-01-01 00:00:00', 'F', 'T', 9)",
             "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, SERIAL_EQUIPAMENTO, FUSO_HORARIO) "
             "VALUES (1031, 'SEQ00001', -3)",
         })
      Executar(sql);
  }
  std::unique_ptr<TfrmConfiguracaoEqptos> Abrir() {
    auto* j = qobject_cast<TfrmConfiguracaoEqptos*>(
        cliente::TfrmFormSkinMDI::Criar("TfrmConfiguracaoEqptos", programa.Principal.get()));
    EXPECT_TRUE(j);
    return std::unique_ptr<TfrmConfiguracaoEqptos>(j);
  }
  std::filesystem::path Pdf() const { return pasta / "eqptos.pdf"; }
};
TESTE_CLI_COMPARTILHADA(ConfiguracaoEqptos);

TEST_F(ConfiguracaoEqptos, UnidadesDaPropriaEmpresaComMarcasETitulosSoNaPrimeiraPagina) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_EQ(j->cmbEmpresa->count(), 2);
  EXPECT_EQ(j->cmbEmpresa->itemText(0), "TODAS");
  EXPECT_EQ(j->cmbEmpresa->itemText(1), "NORVALE DEMONSTRACAO");

  // Nothing checked prints nothing.
  EXPECT_TRUE(ImprimirPdf(*j->btnImprimir, Pdf()).empty());

  j->chkAvl->setChecked(true);
  const std::string avl = ImprimirPdf(*j->btnImprimir, Pdf());
  ASSERT_FALSE(avl.empty());
  EXPECT_EQ(avl.find("Z0009201"), std::string::npos);
  const auto paginas = avl.find('\f');
  ASSERT_NE(paginas, std::string::npos) << "a hundred units fill more than one page";
  const std::string primeira = avl.substr(0, paginas), resto = avl.substr(paginas);
  EXPECT_NE(primeira.find("RELATÓRIO DE CONFIGURAÇÕES DOS EQUIPAMENTOS (AVL)"), std::string::npos);
  EXPECT_NE(primeira.find("Identificador"), std::string::npos);
  EXPECT_EQ(resto.find("Identificador"), std::string::npos);
  EXPECT_EQ(resto.find("RELATÓRIO DE CONFIGURA"), std::string::npos);
  const std::string n12 = Registro(avl, "N0000012", "N0000013");
  EXPECT_EQ(Ocorrencias(n12, " X"), 1u) << n12;
  EXPECT_NE(n12.find("NVD0012"), std::string::npos) << n12;
  EXPECT_NE(n12.find(" 3 "), std::string::npos) << "the GPS cut: " << n12;
  EXPECT_EQ(Ocorrencias(Registro(avl, "N0000013", "N0000014"), " X"), 0u);
  EXPECT_EQ(Ocorrencias(avl, "N0000"), 100u) << "one row per unit, its newest health record";
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(Pdf(), std::filesystem::path(capturas) / "configuracao_eqptos.pdf",
                               std::filesystem::copy_options::overwrite_existing);

  // The rows of the first print stay for the window's life.
  Executar(
      "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
      "VALUES (9202, 'N0009202', 1, 1, 'F') MATCHING (CODIGO)");
  j->cmbEmpresa->setCurrentIndex(1);
  const std::string denovo = ImprimirPdf(*j->btnImprimir, Pdf());
  EXPECT_EQ(Ocorrencias(denovo, "N0000"), 100u);
  EXPECT_EQ(denovo.find("N0009202"), std::string::npos);
  Executar("DELETE FROM DISPOSITIVOS WHERE CODIGO = 9202");

  // Both boxes: the units' listing first, then the keypads'.
  j->chkTeclado->setChecked(true);
  std::vector<QString> ordem;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  std::string teclado;
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) {
    auto& b = dynamic_cast<cliente::TRelatorioBandas&>(r);
    ordem.push_back(b.NomeModelo());
    if (b.NomeModelo() == "pprRelatorioConfigEqptoTeclado") {
      cliente::GerarPDF(r, Pdf());
      teclado = teste_janelas::TextoPdf(Pdf());
    }
  };
  j->btnImprimir->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  EXPECT_EQ(ordem, (std::vector<QString>{"pprRelatorioConfigEqpto", "pprRelatorioConfigEqptoTeclado"}));
  EXPECT_NE(teclado.find("RELATÓRIO DE CONFIGURAÇÕES DOS EQUIPAMENTOS (TECLADO)"), std::string::npos);
  const std::string tec1 = Registro(teclado, "NVD0001", "NVD0002");
  EXPECT_NE(tec1.find("N0000001"), std::string::npos) << "the keypad's tracker: " << tec1;
  EXPECT_NE(tec1.find("-3"), std::string::npos) << tec1;
  EXPECT_EQ(Ocorrencias(teclado, "NVD00"), 10u);
}

}  // namespace
