// The fleet panel against the process's one PonteCliente on the local Firebird server (demo seed,
// loopback): it opens on today, its four totals each add up to the vehicles at work, a started
// sector takes its own schedule row, a finished one leaves the count, and "Total" clicked twice
// sorts descending, then ascending.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>

#include <cmath>
#include <cstdlib>

#include "cliente/base/ModeloTabela.h"
#include "cliente/rastreamento/uPainelFrotasRegra.h"
#include "cliente/rastreamento/unPainelFrotas.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmPainelFrotas;
namespace sdb = ServidorDataBase_Intf;

class PainelFrotas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_painel_frotas_tela"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("ADMIN"));
    tela = new TfrmPainelFrotas(nullptr, *dm);
    dataInicial = tela->edtData->date();
    // The panel opens on the machine's today; the demonstration's runs are on its own day.
    tela->edtData->setDate(teste_cliente::DiaDemonstracao());
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->cdsSetores.QuantidadeRegistros() > 0; }));
  }
  void TearDown() override {
    delete tela.data();
    Nucleo::TearDown();
  }
  int Soma(tabelas::Tabela& t) {
    int s = 0;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) s += static_cast<int>(t.ValorCampo("TOTAL").ComoInteiro());
    return s;
  }
  int EmOperacao() { return tela->lblVeiculosemOperacao->text().toInt(); }
  void TotaisSomam(int esperado) {
    for (tabelas::Tabela* t : {&tela->cdsTotalporOperacao, &tela->cdsTotalporStatus, &tela->cdsTotalporSubPrefeitura,
                               &tela->cdsTotalporGrupoControle})
      EXPECT_EQ(Soma(*t), esperado) << t->Nome();
  }
  std::unique_ptr<sdb::TSetor> Setor(int32_t codigo, int32_t veiculo, const std::string& controle) {
    auto s = std::make_unique<sdb::TSetor>();
    s->Codigo = codigo;
    s->Controle = controle;
    const QDate dia = teste_cliente::DiaDemonstracao();
    s->DataHoraPrevisto = plataforma::CodificarData(dia.year(), dia.month(), dia.day());
    s->GetVeiculo().Codigo = veiculo;
    return s;
  }
  QPointer<TfrmPainelFrotas> tela;
  QDate dataInicial;
};
TESTE_CLI_COMPARTILHADA(PainelFrotas);

TEST_F(PainelFrotas, HojeComOsQuatroTotaisDasCorridas) {
  EXPECT_EQ(tela->windowTitle().toStdString(), "Painel de Frotas");
  EXPECT_EQ(dataInicial, QDate::currentDate());
  for (QComboBox* c : {tela->CbxAgenda, tela->CbxMacroSetor, tela->CbxOperacao, tela->CbxTurno})
    EXPECT_EQ(c->itemText(0).toStdString(), "TODOS") << c->objectName().toStdString();
  const int emOperacao = EmOperacao();
  ASSERT_GT(emOperacao, 0);
  TotaisSomam(emOperacao);
  // A picture of the panel for whoever asks for one (NORVALE_CAPTURAS names the folder).
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    tela->resize(1200, 600);
    tela->grab().save(QString::fromStdString(std::string(pasta) + "/painel_frotas.png"), "PNG");
  }

  // A finished run leaves the count; a finish the panel does not hold changes nothing.
  auto& cds = tela->cdsSetores;
  cds.DefinirFiltrado(false);
  ASSERT_TRUE(cds.Localizar("SITUACAO", {"ATIVO"}));
  const auto setor = static_cast<int32_t>(cds.ValorCampo("CODIGOSETOR").ComoInteiro());
  const auto veiculo = static_cast<int32_t>(cds.ValorCampo("CODIGOVEICULO").ComoInteiro());
  const std::string controle = cds.ValorCampo("CONTROLE").ComoTexto();
  ASSERT_FALSE(controle.empty());
  tela->RemoverSetor(*Setor(setor, veiculo, "nenhum"));
  EXPECT_EQ(EmOperacao(), emOperacao);
  tela->RemoverSetor(*Setor(setor, veiculo, controle));
  EXPECT_EQ(EmOperacao(), emOperacao - 1);
  TotaisSomam(emOperacao - 1);
  ASSERT_TRUE(cds.Localizar("CODIGOVEICULO;CONTROLE", {veiculo, controle}));
  EXPECT_EQ(cds.ValorCampo("SITUACAO").ComoTexto(), cliente::rastreamento::kSituacaoExecutado);
  // Another day's sector is not this panel's.
  auto ontem = Setor(setor, veiculo, controle);
  ontem->DataHoraPrevisto -= 1;
  cds.Editar();
  cds.DefinirValor("SITUACAO", std::string("ATIVO"));
  cds.Gravar();
  tela->RemoverSetor(*ontem);
  ASSERT_TRUE(cds.Localizar("CODIGOVEICULO;CONTROLE", {veiculo, controle}));
  EXPECT_EQ(cds.ValorCampo("SITUACAO").ComoTexto(), "ATIVO");
}

TEST_F(PainelFrotas, SetorIniciadoTomaSuaPropriaLinha) {
  // A row whose sector is not the schedule's first: the started sector and vehicle must take
  // their own values back, not the first row's.
  auto& cds = tela->cdsSetores;
  cds.DefinirFiltrado(false);
  cds.Primeiro();
  const int64_t primeiro = cds.ValorCampo("CODIGOSETOR").ComoInteiro();
  bool achou = false;
  for (cds.Primeiro(); !cds.Eof(); cds.Proximo())
    if (cds.ValorCampo("CODIGOSETOR").ComoInteiro() != primeiro && cds.ValorCampo("SITUACAO").ComoTexto() == "ATIVO") {
      achou = true;
      break;
    }
  ASSERT_TRUE(achou);
  const auto setor = static_cast<int32_t>(cds.ValorCampo("CODIGOSETOR").ComoInteiro());
  const auto veiculo = static_cast<int32_t>(cds.ValorCampo("CODIGOVEICULO").ComoInteiro());
  const std::string nome = cds.ValorCampo("SETOR").ComoTexto();
  cds.Editar();
  cds.DefinirValor("SETOR", std::string("ALTERADO"));
  cds.DefinirValor("SITUACAO", std::string(cliente::rastreamento::kSituacaoExecutado));
  cds.Gravar();
  tela->AtualizarTotais();
  const int antes = EmOperacao();
  tela->AdicionarSetor(*Setor(setor, veiculo, ""));
  ASSERT_TRUE(cds.Localizar("CODIGOSETOR;CODIGOVEICULO", {setor, veiculo}));
  EXPECT_EQ(cds.ValorCampo("SETOR").ComoTexto(), nome);
  EXPECT_EQ(cds.ValorCampo("SITUACAO").ComoTexto(), "ATIVO");
  EXPECT_EQ(EmOperacao(), antes + 1);
  TotaisSomam(antes + 1);
}

TEST_F(PainelFrotas, TotalDuasVezesDescendeEDepoisSobe) {
  auto* g = tela->grdTotalporOperacao;
  auto* m = static_cast<cliente::ModeloTabela*>(g->model());
  auto& t = tela->cdsTotalporOperacao;
  const int c = m->Coluna("TOTAL");
  ASSERT_GE(c, 0);
  auto ordenado = [&](bool descendente) {
    int64_t anterior = descendente ? INT64_MAX : INT64_MIN;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const int64_t v = t.ValorCampo("TOTAL").ComoInteiro();
      if (descendente ? v > anterior : v < anterior) return false;
      anterior = v;
    }
    return true;
  };
  tela->OrdenarTotais(g, c);
  EXPECT_EQ(t.Indice(), "idxTotalDesc");
  EXPECT_TRUE(ordenado(true));
  tela->OrdenarTotais(g, c);
  EXPECT_EQ(t.Indice(), "idxTotalAsc");
  EXPECT_TRUE(ordenado(false));
}

}  // namespace
