// The sector verification window end to end against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): the day's runs of ADMIN's sector groups with
// their readings (a run without an end reading "Não Finalizado", engine hours past 65,536 kept),
// the literal search, the check title, the checks kept across a change of day and emptied by
// every print, and the printed layout.
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include <set>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unVerificacaoSetores.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmVerificacaoSetores;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class VerificacaoSetores : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_verificacao_setores"; }
  void PrepararBanco() override {
    // Two sectors of a group of ADMIN's on 10/03/2009: "VERIF UM" run by vehicle 97 without an
    // end (factor 10, a setting of 100 km at 2,345 pulses), the deleted "VERIF DOIS" run by 98
    // and closed, its engine at 360,000 s at the end.
    for (
        const char* s : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9001, 1, 'MACRO VERIF', 'F')",
            "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9001, 1, 'COLETA VERIF', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9001, "
            "9001, 9001, 'VERIF UM', 'VU1', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9002, "
            "9001, 9001, 'VERIF DOIS', 'VD2', 'T')",
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (9001, 'SEG-QUA', "
            "1, 1)",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (9001, 1, 9001, "
            "9001)",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (9002, 1, 9002, "
            "9001)",
            "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9001, 1, 'GRUPO VERIF', "
            "'F')",
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (9001, 9001, 9001)",
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (9002, 9001, 9002)",
            "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (9001, 9001, 1)",
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
            "DATAHORA_INICIO) VALUES (9000000001, 9001, 97, 9101, '2009-03-10', '2009-03-10 08:00:00')",
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
            "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9000000002, 9002, 98, 9102, '2009-03-10', '2009-03-10 "
            "09:00:00', '2009-03-10 12:00:00')",
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, ODOMETRO, HORIMETRO, "
            "CHAVE_ESTRANGEIRA) VALUES (9000000011, 97, 97, '2009-03-10 08:00:00', 12345, 3725, '9101')",
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, ODOMETRO, HORIMETRO, "
            "CHAVE_ESTRANGEIRA) VALUES (9000000012, 98, 98, '2009-03-10 09:00:00', 1000, 0, '9102')",
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, ODOMETRO, HORIMETRO, "
            "CHAVE_ESTRANGEIRA) VALUES (9000000013, 98, 98, '2009-03-10 12:00:00', 2000, 360000, '9102')",
            "INSERT INTO MCR_FIM (CODIGOFUNCAO) VALUES (9000000013)",
            // Vehicle 97 with a factor of 10, 98 without one: the demonstration's own factors give way.
            "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (97, 98)",
            "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (9001, 97, "
            "10, '2009-01-01')",
            "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
            "PULSOS_ACUMULADOS) VALUES (9000000001, 97, 97, '2009-03-01', 100, 2345)",
        })
      Executar(s);
  }
  TfrmVerificacaoSetores* Abrir() {
    QAction* item = programa.Principal->Item("VerificaodeSetores1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    TRespondedor respondedor;
    item->trigger();
    TfrmVerificacaoSetores* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmVerificacaoSetores*>(programa.Principal->Formulario("frmVerificacaoSetores"));
      return j && j->isVisible();
    })) << respondedor.Textos().join(" | ").toStdString();
    return j;
  }
  // A column of the rows the grid shows.
  static std::vector<std::string> Coluna(TfrmVerificacaoSetores& j, const char* campo) {
    std::vector<std::string> r;
    auto& m = j.ModeloSetores();
    const int c = m.Coluna(campo);
    for (int i = 0; i < m.rowCount(); ++i) r.push_back(m.data(m.index(i, c)).toString().toStdString());
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(VerificacaoSetores);

TEST_F(VerificacaoSetores, LeiturasMarcasEImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Verificação de Setores");
  j->edtData->setDate(QDate(2009, 3, 10));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 2; }));
  using V = std::vector<std::string>;
  EXPECT_EQ(Coluna(*j, "SETOR"), (V{"VERIF DOIS *Apagado", "VERIF UM"}));
  // The grid's dates read as dates ("dd/MM/yyyy hh:nn"), an open run without an end.
  EXPECT_EQ(Coluna(*j, "DATAHORA_INICIO"), (V{"10/03/2009 09:00", "10/03/2009 08:00"}));
  EXPECT_EQ(Coluna(*j, "DATAHORA_FIM"), (V{"10/03/2009 12:00", ""}));
  EXPECT_EQ(Coluna(*j, "HODOMETRO_CALC_INI"), (V{"", "1.100,000"}));  // 98 has no factor
  EXPECT_EQ(Coluna(*j, "HODOMETRO_CALC_FIM"), (V{"", "Não Finalizado"}));
  EXPECT_EQ(Coluna(*j, "HORIMETRO_CALC_INI"), (V{"00:00", "01:02"}));
  EXPECT_EQ(Coluna(*j, "HORIMETRO_CALC_FIM"), (V{"100:00", "Não Finalizado"}));

  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));

  // The search matches literally.
  for (const char* busca : {"VERIF'%", "%"}) {
    j->edtBuscaSetores->setText(busca);
    j->btnFiltrarSetores->click();
    EXPECT_EQ(j->ModeloSetores().rowCount(), 0) << busca;
  }
  j->edtBuscaSetores->setText("DOIS");
  j->btnFiltrarSetores->click();
  EXPECT_EQ(Coluna(*j, "SETOR"), V{"VERIF DOIS *Apagado"});
  j->edtBuscaSetores->clear();
  j->btnFiltrarSetores->click();
  ASSERT_EQ(j->ModeloSetores().rowCount(), 2);

  // The check title checks every listed run, a second click clears them.
  j->grdSetoresTitleClick(0);
  EXPECT_EQ(j->Marcados(), 2);
  j->grdSetoresTitleClick(0);
  EXPECT_EQ(j->Marcados(), 0);

  // A check survives a change of day and prints.
  j->grdSetoresCellClick(1, 0);  // VERIF UM
  EXPECT_TRUE(j->Marcado(1));
  j->edtData->setDate(QDate(2009, 3, 11));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 0; }));
  EXPECT_EQ(j->Marcados(), 1);
  j->edtData->setDate(QDate(2009, 3, 10));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 2; }));
  j->grdSetoresCellClick(0, 0);  // VERIF DOIS
  EXPECT_EQ(j->Marcados(), 2);

  const auto pdf = pasta / "verificacao.pdf";
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"Relatório de Verificação de Setores", "VERIF UM", "VERIF DOIS *Apagado", "Não Finalizado", "1.100,000",
        "01:02", "100:00", "10/03/2009 08:00", "10/03/2009 12:00", "Sem Motorista", "Pág. 01"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("30/12/1899"), std::string::npos) << texto;
  // No check remains after printing.
  EXPECT_EQ(j->Marcados(), 0);
  EXPECT_FALSE(j->Marcado(0));
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "verificacao.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// The demonstration's own runs of today: their start is kept both as a macro record and as a
// repository record, and each run is listed once, with its dates as dates.
TEST_F(VerificacaoSetores, CadaExecucaoDoDiaUmaVez) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->edtData->setDate(teste_cliente::DiaDemonstracao());
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() > 0; }));
  // One row per run and operation it lies in.
  const auto codigos = Coluna(*j, "CODIGO"), operacoes = Coluna(*j, "CODIGOOPERACAO");
  std::set<std::pair<std::string, std::string>> unicos;
  for (size_t i = 0; i < codigos.size(); ++i) unicos.insert({codigos[i], operacoes[i]});
  EXPECT_EQ(unicos.size(), codigos.size());
  const QRegularExpression data(R"(^\d\d/\d\d/\d{4} \d\d:\d\d$)");
  for (const auto& c : Coluna(*j, "DATAHORA_INICIO"))
    EXPECT_TRUE(data.match(QString::fromStdString(c)).hasMatch()) << c;
  for (const auto& c : Coluna(*j, "DATAHORA_FIM"))
    EXPECT_TRUE(c.empty() || data.match(QString::fromStdString(c)).hasMatch()) << c;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->resize(1400, 500);
    j->grab().save(QString(capturas) + "/janela_verificacao_demo.png");
  }
}

// The demonstration's runs of today as the day left them: every run has its driver and the
// odometer at its start; a closed run has its end readings (neither "Não Finalizado"), past those
// of its start.
TEST_F(VerificacaoSetores, ExecucoesDaDemonstracaoComLeiturasDeInicioEFim) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->edtData->setDate(teste_cliente::DiaDemonstracao());
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() > 0; }));
  const auto numero = [](std::string t) {  // "68.351,120" -> 68351.12
    std::string r;
    for (char c : t)
      if (c != '.') r += c == ',' ? '.' : c;
    return std::stod(r);
  };
  const auto codigos = Coluna(*j, "CODIGO"), fins = Coluna(*j, "DATAHORA_FIM"),
             hodIni = Coluna(*j, "HODOMETRO_CALC_INI"), hodFim = Coluna(*j, "HODOMETRO_CALC_FIM"),
             horIni = Coluna(*j, "HORIMETRO_CALC_INI"), horFim = Coluna(*j, "HORIMETRO_CALC_FIM"),
             motoristas = Coluna(*j, "MOTORISTA");
  int demonstracao = 0, encerradas = 0, adiante = 0;
  const auto instante = [](const std::string& t) {  // "dd/mm/yyyy hh:mm" -> "yyyy-mm-dd hh:mm"
    return t.size() < 16 ? t : t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) + t.substr(10);
  };
  const std::string agora = plataforma::FormatarDataHora("yyyy-mm-dd hh:nn", plataforma::Agora());
  for (size_t i = 0; i < codigos.size(); ++i) {
    const long long codigo = std::stoll(codigos[i]);
    if (codigo < 20001 || codigo > 20099) continue;  // the demonstration's day only
    ++demonstracao;
    SCOPED_TRACE(codigos[i]);
    EXPECT_NE(motoristas[i], "Sem Motorista");
    ASSERT_FALSE(hodIni[i].empty());
    EXPECT_GT(numero(hodIni[i]), 1000.0) << hodIni[i];
    if (fins[i].empty()) continue;
    // Laid in the small hours, the day's runs close ahead of the clock: the positions their end
    // readings come from are not there yet.
    if (instante(fins[i]) > agora) {
      ++adiante;
      continue;
    }
    ++encerradas;
    EXPECT_NE(hodFim[i], "Não Finalizado");
    EXPECT_NE(horFim[i], "Não Finalizado");
    if (hodFim[i] != "Não Finalizado") {
      EXPECT_GT(numero(hodFim[i]), numero(hodIni[i]));
    }
    EXPECT_GT(horFim[i], horIni[i]);  // "hh:mm" of the same width
  }
  EXPECT_GT(demonstracao, 0);
  EXPECT_GE(encerradas + adiante, 3);
}

}  // namespace
