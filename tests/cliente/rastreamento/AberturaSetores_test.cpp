// The fleet release panel against the process's one PonteCliente on the local Firebird server
// (demo seed, loopback) and a customer integration service of this process that the server asks
// for the day's exported work orders: waiting mode with the agenda's copy, export mode with a work
// order without a sector painted red and left out of the count, a silent service giving waiting
// mode at the time-out, the opened sectors the pump hands over, "Apoio" and "Tratar" treated by
// the server, a period holding a quote filtering its own rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "cliente/base/ModeloTabela.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unAberturaSetores.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/base/suporte_integrador.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace std::chrono_literals;
using cliente::TfrmAberturaSetores;
namespace sdb = ServidorDataBase_Intf;

// The work orders one exports: vehicle identifier, control, sector code and shift.
struct TOrdem {
  std::string veiculo, controle;
  int32_t setor;
  std::string turno;
};

struct IntegradorFalso : IntegradorVarrel_Intf::IServicoIntegrador {
  std::mutex m;
  std::vector<TOrdem> ordens;
  std::chrono::milliseconds demora{0};
  std::atomic<int> chamadas{0}, terminadas{0};
  std::unique_ptr<sdb::TSetor> GetSetor(const std::string&, const std::string&) override { return nullptr; }
  std::string GetMotorista(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<sdb::TVeiculo> GetVeiculo(const std::string&, TDateTime, const std::string&) override {
    return nullptr;
  }
  // The work orders' sectors the service knows, by control: description and type key.
  std::map<std::string, std::pair<std::string, std::string>> dadosSetores;
  std::unique_ptr<sdb::TSetor> GetDadosSetor(const std::string& Controle, TDateTime) override {
    std::lock_guard g(m);
    const auto i = dadosSetores.find(Controle);
    if (i == dadosSetores.end()) return nullptr;
    auto s = std::make_unique<sdb::TSetor>();
    s->Controle = Controle;
    s->Descricao = i->second.first;
    s->Tipo = i->second.second;
    return s;
  }
  std::unique_ptr<sdb::TListaSetores> GetSetoresPainel(int32_t, TDateTime Data) override {
    ++chamadas;
    std::vector<TOrdem> copia;
    std::chrono::milliseconds espera;
    {
      std::lock_guard g(m);
      copia = ordens;
      espera = demora;
    }
    if (espera.count() > 0) std::this_thread::sleep_for(espera);  // the silent service
    auto l = std::make_unique<sdb::TListaSetores>();
    for (const auto& o : copia) {
      auto* s = &l->Add();
      s->Codigo = o.setor;
      s->Controle = o.controle;
      s->Descricao = o.setor ? "SETOR " + std::to_string(o.setor) : std::string("SEM SETOR");
      s->Turno = o.turno;
      s->DataHoraPrevisto = std::floor(Data);
      s->GetVeiculo().Identificador = o.veiculo;
      s->GetVeiculo().Placa = o.setor ? "AAA0001" : "";
    }
    ++terminadas;
    return l;
  }
  bool TemNovaExportacao() override { return false; }
  void Definir(std::vector<TOrdem> novas, std::chrono::milliseconds espera = {},
               std::map<std::string, std::pair<std::string, std::string>> setores = {}) {
    std::lock_guard g(m);
    ordens = std::move(novas);
    demora = espera;
    dadosSetores = std::move(setores);
  }
};

using Integrador = teste_cliente::ServicoIntegrador<IntegradorFalso>;

class AberturaSetores : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_abertura_setores"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("AcessoRemoto", "PortaIntegrador", std::to_string(Integrador::Do().servidor->Porta()));
    dat.Salvar();
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Executar("DELETE FROM SETORES_ATIVOS WHERE CONTROLE STARTING WITH '978'");
    Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO BETWEEN 97800 AND 97899");
    ASSERT_TRUE(EntrarComo("ADMIN"));
    // A vehicle of the user's that opened nothing today.
    tabelas::Tabela abertos("PainelAbertura.SetoresAbertos", dm->RemoteAdapterDB());
    abertos.DefinirParametro("DATA", std::floor(plataforma::Agora()));
    abertos.Abrir();
    tabelas::Tabela v("PainelAbertura.VeiculosUsuario", dm->RemoteAdapterDB());
    v.Abrir();
    for (v.Primeiro(); !v.Eof(); v.Proximo())
      if (!abertos.Localizar("VEICULO", {v.ValorCampo("IDENTIFICADOR")})) break;
    ASSERT_FALSE(v.Eof());
    veiculo = v.ValorCampo("IDENTIFICADOR").ComoTexto();
    codigoVeiculo = static_cast<int32_t>(v.ValorCampo("CODIGO").ComoInteiro());
  }
  void TearDown() override {
    delete tela.data();
    // A late answer of the silent service is over before the next test asks.
    auto& f = *Integrador::Do().falso;
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.terminadas.load() == f.chamadas.load(); }, 30s));
    Integrador::Do().falso->Definir({});
    Executar("DELETE FROM SETORES_ATIVOS WHERE CONTROLE STARTING WITH '978'");
    Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO BETWEEN 97800 AND 97899");
    Nucleo::TearDown();
  }
  void Abrir(std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    tela = new TfrmAberturaSetores(nullptr, *dm);
    tela->TempoLimiteExportacao = limite;
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Iniciando && tela->qryAgendaPendente.Ativa(); }));
  }
  std::string Aba(QTabWidget* abas, QWidget* aba) { return abas->tabText(abas->indexOf(aba)).toStdString(); }
  // The first agenda sector: its code and name.
  std::pair<int32_t, std::string> SetorDaAgenda() {
    auto& a = tela->qryAgendaPendente;
    a.Primeiro();
    return {static_cast<int32_t>(a.ValorCampo("CODIGOSETOR").ComoInteiro()), a.ValorCampo("SETOR").ComoTexto()};
  }
  std::unique_ptr<sdb::TSetor> Abertura(int32_t setor, const std::string& controle, int status) {
    auto p = std::make_unique<sdb::TSetor>();
    auto& s = *p;
    s.Codigo = setor;
    s.Descricao = "SETOR " + std::to_string(setor);
    s.Controle = controle;
    s.StatusAbertura = status;
    s.DataHoraPrevisto = std::floor(plataforma::Agora());
    s.GetVeiculo().Codigo = codigoVeiculo;
    s.GetVeiculo().Identificador = veiculo;
    return p;
  }
  QPointer<TfrmAberturaSetores> tela;
  std::string veiculo;
  int32_t codigoVeiculo = 0;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(AberturaSetores);

TEST_F(AberturaSetores, SemExportacaoAguardaComACopiaDaAgenda) {
  Integrador::Do().falso->Definir({});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_FALSE(tela->ModoExportacao);
  // The start's wait is gone once the panel is up.
  for (auto* espera : tela->findChildren<cliente::TfrmAguarde*>()) EXPECT_FALSE(espera->isVisible());
  const int agenda = tela->qryAgendaPendente.QuantidadeRegistros();
  ASSERT_GT(agenda, 0);
  EXPECT_EQ(tela->qryExportadoPendente.QuantidadeRegistros(), agenda);
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsExportacao), "Aguardando - " + std::to_string(agenda));
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsAgenda), "Agenda - " + std::to_string(agenda));
  EXPECT_EQ(tela->gbExportacao->title().toStdString(), std::to_string(agenda) + " Setores Aguardando");
  EXPECT_EQ(Aba(tela->spcPainel, tela->stsChegada),
            "Em Execução - " + std::to_string(tela->qrySetoresAbertos.QuantidadeRegistros()));
  auto* m = static_cast<cliente::ModeloTabela*>(tela->sdgExportacao->model());
  for (const char* c : {"CONTROLE", "VEICULO", "PLACA"})
    EXPECT_TRUE(tela->sdgExportacao->isColumnHidden(m->Coluna(c))) << c;
  EXPECT_EQ(tela->windowTitle().toStdString(), "Liberação de Frota");
}

TEST_F(AberturaSetores, ExportacaoSemSetorEmVermelhoEForaDaContagem) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto [setor, nome] = SetorDaAgenda();
  delete tela.data();
  Integrador::Do().falso->Definir({{veiculo, "97801", setor, "MANHÃ"}, {veiculo, "97802", 0, "MANHÃ"}});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(tela->ModoExportacao);
  EXPECT_EQ(tela->qryExportadoPendente.QuantidadeRegistros(), 2);
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsExportacao), "Exportação - 1");
  EXPECT_EQ(tela->gbExportacao->title().toStdString(), "1 RDs na Exportação");
  auto* m = tela->sdgExportacao->model();
  auto* mt = static_cast<cliente::ModeloTabela*>(m);
  const int cSetor = mt->Coluna("SETOR"), cControle = mt->Coluna("CONTROLE");
  for (int r = 0; r < m->rowCount(); ++r) {
    const bool semSetor = m->index(r, cControle).data().toString() == "97802";
    EXPECT_EQ(m->index(r, cSetor).data(Qt::BackgroundRole).value<QColor>() == QColor(Qt::red), semSetor) << r;
  }
  // The truck opens the exported sector: an arrival row, the work order gone, the agenda row kept
  // and marked.
  const int chegadas = tela->qrySetoresAbertos.QuantidadeRegistros();
  const int agenda = tela->qryAgendaPendente.QuantidadeRegistros();
  tela->ProcessarEventoAbertura(*Abertura(setor, "97801", 0));
  EXPECT_EQ(tela->qrySetoresAbertos.QuantidadeRegistros(), chegadas + 1);
  EXPECT_FALSE(tela->qryExportadoPendente.Localizar("CONTROLE", {"97801"}));
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsExportacao), "Exportação - 0");
  EXPECT_EQ(tela->qryAgendaPendente.QuantidadeRegistros(), agenda);
  ASSERT_TRUE(tela->qryAgendaPendente.Localizar("CODIGOSETOR", {setor}));
  EXPECT_EQ(tela->qryAgendaPendente.ValorCampo("PENDENTE").ComoTexto(), "F");
  // Again by the same truck: no second arrival row.
  tela->ProcessarEventoAbertura(*Abertura(setor, "97801", 0));
  EXPECT_EQ(tela->qrySetoresAbertos.QuantidadeRegistros(), chegadas + 1);
  // Another company's vehicle (not the user's) changes nothing.
  auto alheio = Abertura(setor, "97803", 4);
  alheio->GetVeiculo().Codigo = -5;
  const int inconformidades = tela->qryInconformidades.QuantidadeRegistros();
  tela->ProcessarEventoAbertura(*alheio);
  EXPECT_EQ(tela->qryInconformidades.QuantidadeRegistros(), inconformidades);
  // A picture of the panel for whoever asks for one (NORVALE_CAPTURAS names the folder).
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    tela->resize(1200, 700);
    tela->grab().save(QString::fromStdString(std::string(pasta) + "/liberacao_frota.png"), "PNG");
  }
  // Finishing takes the truck's arrival row away.
  tela->ProcessarEventoFechamento(*Abertura(setor, "97801", 0));
  EXPECT_FALSE(tela->qrySetoresAbertos.Localizar("VEICULO", {veiculo}));
}

TEST_F(AberturaSetores, ServicoMudoDaModoDeEsperaNoTempoLimite) {
  Integrador::Do().falso->Definir({{veiculo, "97801", 1, "MANHÃ"}}, 3s);
  const int chamadas = Integrador::Do().falso->chamadas.load();
  ASSERT_NO_FATAL_FAILURE(Abrir(500ms));
  EXPECT_EQ(Integrador::Do().falso->chamadas.load(), chamadas + 1);
  EXPECT_FALSE(tela->ModoExportacao);
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsExportacao).rfind("Aguardando - ", 0), 0u);
}

TEST_F(AberturaSetores, InconformidadeApoioETratar) {
  Integrador::Do().falso->Definir({});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto [setor, nome] = SetorDaAgenda();
  // The refused opening as the server keeps it, and as the pump hands it over.
  Executar(fmt::format(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
      "STATUS_ABERTURA) VALUES (97810, {}, {}, '97810', CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP, '4')",
      setor, codigoVeiculo));
  const int n = tela->qryInconformidades.QuantidadeRegistros();
  tela->ProcessarEventoAbertura(*Abertura(setor, "97810", 4));
  ASSERT_EQ(tela->qryInconformidades.QuantidadeRegistros(), n + 1);
  ASSERT_TRUE(tela->qryInconformidades.Localizar("CONTROLE", {"97810"}));
  EXPECT_EQ(tela->qryInconformidades.ValorCampo("INCONFORMIDADE").ComoTexto(), "Setor já aberto por outro motorista");
  EXPECT_EQ(tela->sgbInconformidades->title().toStdString(), std::to_string(n + 1) + " Inconformidades");
  // The same event again adds nothing.
  tela->ProcessarEventoAbertura(*Abertura(setor, "97810", 4));
  EXPECT_EQ(tela->qryInconformidades.QuantidadeRegistros(), n + 1);

  // A wrong control number ("RD digitada errada"): "Tratar" refuses a blank identifier and keeps
  // the sector chosen, then moves the opening to the sector with the identifier given.
  Executar(fmt::format(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
      "STATUS_ABERTURA) VALUES (97811, {}, {}, '97811', CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP, '1')",
      setor, codigoVeiculo));
  tela->ProcessarEventoAbertura(*Abertura(setor, "97811", 1));
  ASSERT_TRUE(tela->qryInconformidades.Localizar("CONTROLE", {"97811"}));
  tela->pmMenuPopup(tela->sdgInconformidades);
  EXPECT_TRUE(tela->miTratar->isVisible());
  EXPECT_FALSE(tela->miApoio->isVisible());
  tela->pmMenuPopup(tela->sdgChegada);
  EXPECT_FALSE(tela->miTratar->isVisible());
  int escolhido = 0;
  tela->ExibirSelecao = [&](cliente::TfrmSelecionarSetor& d) {
    ASSERT_GT(d.cbxSetores->count(), 1);
    EXPECT_EQ(d.cbxSetores->itemText(0).toStdString(), "Selecione");
    EXPECT_FALSE(d.btnAceitar->isEnabled());
    d.cbxSetores->setCurrentIndex(1);
    EXPECT_TRUE(d.btnAceitar->isEnabled());
    EXPECT_FALSE(d.edtInfAdicional->text().isEmpty());
    escolhido = d.SetorEscolhido()->Codigo;
    d.edtInfAdicional->setText("   ");
    const int caixas = caixas_.Textos().size();
    d.btnAceitar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > caixas; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), "É obrigatório selecionar um Identificador.");
    EXPECT_EQ(d.cbxSetores->currentIndex(), 1);
    EXPECT_EQ(d.result(), 0);
    d.edtInfAdicional->setText("17");
    d.btnAceitar->click();
  };
  tela->miTratarClick();
  ASSERT_NE(escolhido, 0);
  EXPECT_FALSE(tela->qryInconformidades.Localizar("CONTROLE", {"97811"}));
  EXPECT_EQ(Texto("SELECT STATUS_ABERTURA || '/' || CODIGOSETOR FROM SETORES_REALIZADOS WHERE CODIGO = 97811"),
            "0/" + std::to_string(escolhido));
  // "Apoio" on the truck's opening in a sector opened by another driver.
  ASSERT_TRUE(tela->qryInconformidades.Localizar("CONTROLE", {"97810"}));
  tela->pmMenuPopup(tela->sdgInconformidades);
  EXPECT_TRUE(tela->miApoio->isVisible());
  EXPECT_FALSE(tela->miTratar->isVisible());
  const int chegadas = tela->qrySetoresAbertos.QuantidadeRegistros(),
            antes = tela->qryInconformidades.QuantidadeRegistros();
  tela->miApoioClick();
  EXPECT_EQ(tela->qrySetoresAbertos.QuantidadeRegistros(), chegadas + 1);
  EXPECT_EQ(tela->qryInconformidades.QuantidadeRegistros(), antes - 1);
  EXPECT_EQ(Texto("SELECT STATUS_ABERTURA FROM SETORES_REALIZADOS WHERE CODIGO = 97810"), "0");
}

TEST_F(AberturaSetores, PeriodoComAspasFiltraSuasLinhas) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto [setor, nome] = SetorDaAgenda();
  delete tela.data();
  Integrador::Do().falso->Definir({{veiculo, "97801", setor, "D'ÁGUA"}, {veiculo, "97802", setor, "D"}});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(tela->ModoExportacao);
  const int i = tela->cbxPeriodos->findText("D'ÁGUA");
  ASSERT_GT(i, 0);
  EXPECT_FALSE(tela->btnCancelarFiltro->isVisible());
  tela->cbxPeriodos->setCurrentIndex(i);
  EXPECT_EQ(tela->qryExportadoPendente.QuantidadeRegistros(), 1);
  EXPECT_EQ(tela->qryExportadoPendente.ValorCampo("CONTROLE").ComoTexto(), "97801");
  EXPECT_FALSE(tela->btnCancelarFiltro->isHidden());
  // The nonconformities are never filtered.
  EXPECT_FALSE(tela->qryInconformidades.Filtrado());
  tela->btnCancelarFiltro->click();
  EXPECT_EQ(tela->qryExportadoPendente.QuantidadeRegistros(), 2);
  EXPECT_TRUE(tela->btnCancelarFiltro->isHidden());
  // A title clicked again turns the order.
  auto* m = static_cast<cliente::ModeloTabela*>(tela->sdgExportacao->model());
  const int c = m->Coluna("CONTROLE");
  for (const char* primeiro : {"97801", "97802", "97801"}) {
    tela->OrdenarGrade(tela->sdgExportacao, c);
    tela->qryExportadoPendente.Primeiro();
    EXPECT_EQ(tela->qryExportadoPendente.ValorCampo("CONTROLE").ComoTexto(), primeiro);
  }
}

// Two trucks in a sector outside every agenda: the server gives their arrivals no period and the
// panel derives "SEM AGENDA". A new export reads the arrivals again: the ones the period filter
// shows are still the ones of that period, and ordered by period every row gets its period.
TEST_F(AberturaSetores, PeriodosDasChegadasRelidasComFiltroEOrdem) {
  const std::string setor = Texto(
      "SELECT FIRST 1 S.CODIGO FROM SETORES S WHERE NOT EXISTS (SELECT 1 FROM OPERACOES_SETORES X WHERE "
      "X.CODIGOSETOR = S.CODIGO) ORDER BY S.CODIGO");
  ASSERT_FALSE(setor.empty());
  for (const char* codigo : {"97820", "97821"})
    Executar(
        fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                    "DATAHORA_INICIO, STATUS_ABERTURA) VALUES ({0}, {1}, {2}, '{0}', CAST(CURRENT_DATE AS TIMESTAMP), "
                    "CURRENT_TIMESTAMP, '0')",
                    codigo, setor, codigoVeiculo));
  Integrador::Do().falso->Definir({});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto& chegadas = tela->qrySetoresAbertos;
  const auto periodos = [&] {
    std::map<std::string, std::string> r;
    for (chegadas.Primeiro(); !chegadas.Eof(); chegadas.Proximo())
      if (const std::string c = chegadas.ValorCampo("CONTROLE").ComoTexto(); c == "97820" || c == "97821")
        r[c] = chegadas.ValorCampo("PERIODO").Nulo() ? "<nulo>" : chegadas.ValorCampo("PERIODO").ComoTexto();
    return r;
  };
  const std::map<std::string, std::string> semAgenda{{"97820", "SEM AGENDA"}, {"97821", "SEM AGENDA"}};
  ASSERT_EQ(periodos(), semAgenda);
  const int i = tela->cbxPeriodos->findText("SEM AGENDA");
  ASSERT_GT(i, 0);
  tela->cbxPeriodos->setCurrentIndex(i);
  ASSERT_EQ(periodos(), semAgenda);
  tela->RecarregarSetoresExportacao();
  EXPECT_EQ(periodos(), semAgenda);
  EXPECT_TRUE(chegadas.Filtrado());
  tela->btnCancelarFiltro->click();
  // Ascending by period: the rows without one first.
  auto* m = static_cast<cliente::ModeloTabela*>(tela->sdgChegada->model());
  const int coluna = m->Coluna("PERIODO");
  ASSERT_GE(coluna, 0);
  tela->OrdenarGrade(tela->sdgChegada, coluna);
  if (chegadas.Ordenacao().front().Descendente) tela->OrdenarGrade(tela->sdgChegada, coluna);
  ASSERT_FALSE(chegadas.Ordenacao().front().Descendente);
  tela->RecarregarSetoresExportacao();
  EXPECT_EQ(periodos(), semAgenda);
}

// The nonconformities ordered by sector name: read again at a new export, each takes the name
// and type the integration service gives for its work order, and the one of an unknown type goes.
TEST_F(AberturaSetores, InconformidadesRelidasNaOrdemDoSetor) {
  Integrador::Do().falso->Definir({});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto [setor, nome] = SetorDaAgenda();
  const std::string chave = Texto(
      "SELECT FIRST 1 CHAVE_ESTRANGEIRA FROM SETORES_TIPO WHERE CODIGOEMPRESA = 1 AND COALESCE(APAGADO, 'F') = 'F' "
      "AND CHAVE_ESTRANGEIRA IS NOT NULL AND CHAVE_ESTRANGEIRA <> '' ORDER BY CODIGO");
  ASSERT_FALSE(chave.empty());
  for (const char* codigo : {"97830", "97831", "97832"})
    Executar(
        fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                    "DATAHORA_INICIO, STATUS_ABERTURA) VALUES ({0}, {1}, {2}, '{0}', CAST(CURRENT_DATE AS TIMESTAMP), "
                    "CURRENT_TIMESTAMP, '1')",
                    codigo, setor, codigoVeiculo));
  // Ascending by sector: the three rows share the agenda sector's name until they are read again.
  auto& inconformidades = tela->qryInconformidades;
  tela->RecarregarSetoresExportacao();
  auto* m = static_cast<cliente::ModeloTabela*>(tela->sdgInconformidades->model());
  const int coluna = m->Coluna("SETOR");
  ASSERT_GE(coluna, 0);
  tela->OrdenarGrade(tela->sdgInconformidades, coluna);
  if (inconformidades.Ordenacao().front().Descendente) tela->OrdenarGrade(tela->sdgInconformidades, coluna);
  ASSERT_FALSE(inconformidades.Ordenacao().front().Descendente);
  Integrador::Do().falso->Definir(
      {}, {}, {{"97830", {"ZZ SETOR 97830", chave}}, {"97831", {"ZZ SETOR 97831", chave}}, {"97832", {"X", "?"}}});
  tela->RecarregarSetoresExportacao();
  std::map<std::string, std::string> setores;
  for (inconformidades.Primeiro(); !inconformidades.Eof(); inconformidades.Proximo())
    if (const std::string c = inconformidades.ValorCampo("CONTROLE").ComoTexto(); c.rfind("9783", 0) == 0)
      setores[c] = inconformidades.ValorCampo("SETOR").ComoTexto();
  EXPECT_EQ(setores, (std::map<std::string, std::string>{{"97830", "ZZ SETOR 97830"}, {"97831", "ZZ SETOR 97831"}}));
}

TEST_F(AberturaSetores, BombaEntregaAberturasENovaExportacao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  const auto [setor, nome] = SetorDaAgenda();
  delete tela.data();
  Integrador::Do().falso->Definir({{veiculo, "97801", setor, "MANHÃ"}, {veiculo, "97802", setor, "MANHÃ"}});
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(tela->qryExportadoPendente.QuantidadeRegistros(), 2);
  // The pump as the data module's event handlers feed it, on a short cycle.
  cliente::rastreamento::TProcessarEventosVeiculos bomba(*dm, 100ms, [](const std::string&) {});
  sdb::TListaSetores abertos;
  abertos.Add(Abertura(setor, "97801", 0));
  bomba.AoAbrirSetor(&abertos);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->qryExportadoPendente.Localizar("CONTROLE", {"97801"}); }));
  EXPECT_TRUE(tela->qrySetoresAbertos.Localizar("VEICULO", {veiculo}));
  // A new export announced: the list is asked again and replaces the rows.
  Integrador::Do().falso->Definir(
      {{veiculo, "97802", setor, "MANHÃ"}, {veiculo, "97803", setor, "MANHÃ"}, {veiculo, "97804", setor, "MANHÃ"}});
  bomba.AoReceberNovaExportacao();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->qryExportadoPendente.QuantidadeRegistros() == 3; }));
  EXPECT_EQ(Aba(tela->spcLiberacao, tela->stsExportacao), "Exportação - 3");
}

}  // namespace
