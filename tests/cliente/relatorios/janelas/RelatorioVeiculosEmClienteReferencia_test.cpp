// Vehicles at customers and references: the stays found from the positions (runs inside a place's
// radius, the vehicles still inside or every run), the day requests of a window, the stay texts and
// the minimum compared as durations; and the window end to end against the process's one
// PonteCliente on the demonstration database (Qt offscreen).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <tuple>
#include <filesystem>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uPermanenciaCliRef.h"
#include "cliente/relatorios/operacionais/unRelatorioVeiculosEmClienteReferencia.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "servidores/dbclient/servicos/uObservadorAberturas.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

namespace cr = cliente::cliref;
using cliente::TfrmRelatorioVeiculosEmClienteReferencia;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

constexpr TDateTime kMinuto = 1.0 / 1440;

// A place of radius 100 m; "D" a position at it, "F" one about 1 km away.
const cr::TLugar kLugar{1, "PRACA", "TIPO", 100, -23550000, -46630000};

// Vehicle v's positions newest first, one a minute back from 12:00, by the letters.
std::vector<cr::TPosicao> Trilha(int32_t v, const std::string& letras) {
  std::vector<cr::TPosicao> r;
  const TDateTime meiodia = plataforma::CodificarDataHora(2009, 3, 10, 12);
  for (size_t i = 0; i < letras.size(); ++i) {
    cr::TPosicao p;
    p.CodigoVeiculo = v;
    p.Identificador = std::to_string(100 + v);
    p.DataHora = meiodia - static_cast<double>(i) * kMinuto;
    p.Latitude = letras[i] == 'D' ? kLugar.Latitude : kLugar.Latitude + 9000;
    p.Longitude = kLugar.Longitude;
    r.push_back(p);
  }
  return r;
}

TEST(PermanenciaCliRef, EstadiasPorVeiculo) {
  const struct {
    const char* caso;
    std::string letras;
    bool somenteNoRaio;
    std::vector<int> minutos;  // each stay's length, newest first
  } casos[] = {
      {"inside the whole window: one stay oldest to newest", "DDDD", true, {3}},
      {"newest outside, only those still inside: none", "FDDD", true, {}},
      {"newest outside, every run: the earlier run", "FDDDF", false, {2}},
      {"still inside: only the latest stay", "DDFDDD", true, {1}},
      {"every run: one row each", "DDFDDD", false, {1, 2}},
      {"a single position lasts nothing", "FDF", false, {0}},
  };
  for (const auto& c : casos) {
    std::vector<int> minutos;
    for (const auto& s : cr::Permanencias(Trilha(1, c.letras), kLugar, c.somenteNoRaio))
      minutos.push_back(static_cast<int>(std::lround(s.Duracao / kMinuto)));
    EXPECT_EQ(minutos, c.minutos) << c.caso;
  }
  // Each vehicle begins afresh; the stay's time is its oldest inside position.
  auto duas = Trilha(1, "DDF");
  for (auto& p : Trilha(2, "DDD")) duas.push_back(p);
  const auto s = cr::Permanencias(duas, kLugar, true);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].CodigoVeiculo, 2);
  EXPECT_NEAR(s[1].Entrada, plataforma::CodificarDataHora(2009, 3, 10, 11, 58), 1e-9);
}

TEST(PermanenciaCliRef, RequisicoesTextosEMinimo) {
  const TDateTime d = plataforma::CodificarDataHora(2009, 3, 10, 14, 30);
  auto horas = [](const std::vector<cr::TIntervalo>& v) {
    std::vector<long> r;
    for (const auto& i : v) r.push_back(std::lround((i.Fim - i.Inicio) * 24));
    return r;
  };
  EXPECT_EQ(horas(cr::Requisicoes(d - 2, d)), (std::vector<long>{24, 24}));
  EXPECT_EQ(horas(cr::Requisicoes(d - 0.25, d)), (std::vector<long>{6}));
  EXPECT_EQ(horas(cr::Requisicoes(d - 2.5, d)), (std::vector<long>{24, 36}));
  EXPECT_EQ(horas(cr::Requisicoes(d - 1.25, d)), (std::vector<long>{30}));
  EXPECT_TRUE(cr::Requisicoes(d, d - 1).empty());

  EXPECT_EQ(cr::TextoDuracao(2 + 1.0 / 24 + 5 * kMinuto), "49h05m00s");
  EXPECT_EQ(cr::TextoDuracao(100.0 / 24 + 7.0 / 86400), "100h00m07s");
  EXPECT_EQ(cr::TextoDuracao(0), "00h00m00s");
  TDateTime minimo = 0;
  ASSERT_TRUE(cr::LerPermanenciaMinima("10:00:00", minimo));
  // A stay of 100 hours is longer than a 10-hour minimum, whatever its text says in text order.
  EXPECT_TRUE(cr::Mantida(100.0 / 24, minimo));
  EXPECT_FALSE(cr::Mantida(9.0 / 24, minimo));
  ASSERT_TRUE(cr::LerPermanenciaMinima("00:00:00", minimo));
  EXPECT_FALSE(cr::Mantida(0, minimo));
  EXPECT_TRUE(cr::Mantida(1.0 / 86400, minimo));
  EXPECT_FALSE(cr::LerPermanenciaMinima("00:61:00", minimo));
}

class RelatorioVeiculosEmClienteReferencia : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_veiculos_cliref"; }
  void PrepararBanco() override {
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, "
        "LATITUDE_ROTERIZACAO, LONGITUDE_ROTERIZACAO, RAIO, APAGADO) VALUES (9301, 1, 'PATIO DO TESTE DE PERMANENCIA', "
        "'K9301', -23550000, -46630000, -23550000, -46630000, 100, 'F') MATCHING (CODIGO)");
    // Three customers of one type.
    Executar(
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9301, 'TIPO DO "
        "TESTE DE PERMANENCIA', 1, 'F') MATCHING (CODIGO)");
    for (int c = 9301; c <= 9303; ++c)
      Executar(
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, "
          "LONGITUDE, LATITUDE_ROTERIZACAO, LONGITUDE_ROTERIZACAO, RAIO, APAGADO) VALUES (" +
          std::to_string(c) + ", 1, 9301, 'CLIENTE DE PERMANENCIA " + std::to_string(c) +
          "', -23550000, -46630000, -23550000, -46630000, 100, 'F') MATCHING (CODIGO)");
    Executar("DELETE FROM RASTREAMENTO_PERIODICO WHERE CODIGO BETWEEN 930100 AND 930199");
    // N0000031: inside 08:00 to 10:00, then away at 10:30 and 11:00 (so not still inside);
    // N0000032: inside from 09:00 to the end of the day.
    auto posicao = [](int codigo, int veiculo, const char* quando, int lat) {
      return "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
             "LONGITUDE) VALUES (" +
             std::to_string(codigo) + ", " + std::to_string(veiculo) + ", " + std::to_string(veiculo) +
             ", TIMESTAMP '" + quando + "', " + std::to_string(lat) + ", -46630000)";
    };
    int c = 930100;
    for (const char* h : {"2009-03-20 08:00:00", "2009-03-20 09:00:00", "2009-03-20 10:00:00"})
      Executar(posicao(c++, 31, h, -23550000));
    for (const char* h : {"2009-03-20 10:30:00", "2009-03-20 11:00:00"}) Executar(posicao(c++, 31, h, -23560000));
    for (const char* h : {"2009-03-20 09:00:00", "2009-03-20 23:00:00"}) Executar(posicao(c++, 32, h, -23550000));

    // The stays of June 2009, each place about a kilometre from the others: K9311 where N0000033
    // stays 00h30m00s and N0000034 00h29m59s on the 1st, and N0000033 stays twice on the 2nd;
    // K9312 where N0000035 stays 100h00m07s from the 1st and N0000036 12 hours on the 4th; the
    // customers of types T1, T2 and T3, each with a vehicle inside on the 3rd.
    for (const auto& [codigo, chave, lat] : {std::tuple{9311, "K9311", -23600000}, {9312, "K9312", -23610000}})
      Executar(fmt::format(
          "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, "
          "LONGITUDE, LATITUDE_ROTERIZACAO, LONGITUDE_ROTERIZACAO, RAIO, APAGADO) VALUES ({0}, 1, 'PATIO {0} DE "
          "PERMANENCIA', '{1}', {2}, -46630000, {2}, -46630000, 100, 'F') MATCHING (CODIGO)",
          codigo, chave, lat));
    for (const auto& [codigo, tipo, lat] :
         {std::tuple{9311, "T1", -23620000}, {9312, "T2", -23630000}, {9313, "T3", -23640000}}) {
      Executar(
          fmt::format("UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES "
                      "({}, 'TIPO {} DE ESTADIA', 1, 'F') MATCHING (CODIGO)",
                      codigo, tipo));
      Executar(fmt::format(
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, "
          "LATITUDE_ROTERIZACAO, LONGITUDE_ROTERIZACAO, RAIO, APAGADO) VALUES ({0}, 1, {0}, 'CLIENTE {1} DE "
          "ESTADIA', {2}, -46630000, {2}, -46630000, 100, 'F') MATCHING (CODIGO)",
          codigo, tipo, lat));
    }
    Executar("DELETE FROM RASTREAMENTO_PERIODICO WHERE CODIGO BETWEEN 931100 AND 931199");
    const struct {
      int veiculo;
      const char* quando;
      int lat;
    } junho[] = {
        {33, "2009-06-01 08:00:00", -23600000}, {33, "2009-06-01 08:30:00", -23600000},
        {34, "2009-06-01 08:00:00", -23600000}, {34, "2009-06-01 08:29:59", -23600000},
        {33, "2009-06-02 08:00:00", -23600000}, {33, "2009-06-02 09:00:00", -23600000},
        {33, "2009-06-02 10:00:00", -23660000}, {33, "2009-06-02 11:00:00", -23600000},
        {33, "2009-06-02 11:30:00", -23600000}, {35, "2009-06-01 00:00:00", -23610000},
        {35, "2009-06-03 00:00:00", -23610000}, {35, "2009-06-05 04:00:07", -23610000},
        {36, "2009-06-04 12:00:00", -23610000}, {36, "2009-06-05 00:00:00", -23610000},
        {38, "2009-06-03 10:00:00", -23620000}, {38, "2009-06-03 11:00:00", -23620000},
        {39, "2009-06-03 10:00:00", -23630000}, {39, "2009-06-03 12:00:00", -23630000},
        {40, "2009-06-03 10:00:00", -23640000}, {40, "2009-06-03 13:00:00", -23640000},
    };
    c = 931100;
    for (const auto& p : junho) Executar(posicao(c++, p.veiculo, p.quando, p.lat));
  }
  // The window's rows of a run as "PLACA TEMPO TOTAL" lines, in print order.
  static std::vector<std::string> Linhas(TfrmRelatorioVeiculosEmClienteReferencia& j) {
    std::vector<std::string> linhas;
    const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) {
      auto& t = j.Impressao();
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        linhas.push_back(t.ValorCampo("PLACA").ComoTexto() + " " + t.ValorCampo("TEMPO").ComoTexto() + " " +
                         t.ValorCampo("TOTAL").ComoTexto());
    };
    j.btnVisualizar->click();
    cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
    return linhas;
  }
  // The list of the combo's index searched for the text, the rows of the codes given checked.
  static void Marcar(TfrmRelatorioVeiculosEmClienteReferencia& j, int lista, const char* busca,
                     const std::vector<int32_t>& codigos) {
    j.cbxCliRef->setCurrentIndex(lista);
    emit j.cbxCliRef->activated(lista);
    j.edtBusca->setText(busca);
    j.FiltrarGrade();
    for (int i = 0; i < j.ModeloLista().rowCount(); ++i) {
      j.grdResultadoCellClick(i, 0);
      if (std::find(codigos.begin(), codigos.end(), j.Selecao().back().Codigo) == codigos.end())
        j.grdResultadoCellClick(i, 0);
    }
    ASSERT_EQ(j.Selecao().size(), codigos.size()) << busca;
  }
  static void Periodo(TfrmRelatorioVeiculosEmClienteReferencia& j, const char* inicio, const char* fim,
                      const char* minimo) {
    j.crbPeriodoDatas->setChecked(true);
    j.edtDataInicial->setText(inicio);
    j.edtHoraInicial->setText("00:00");
    j.edtDataFinal->setText(fim);
    j.edtHoraFinal->setText("23:59");
    j.edtPermanencia->setText(minimo);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioVeiculosEmClienteReferencia);

TEST_F(RelatorioVeiculosEmClienteReferencia, BuscaDoLugarEEstadiasDoPeriodo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelatorioVeiculosEmClienteReferencia> j(qobject_cast<TfrmRelatorioVeiculosEmClienteReferencia*>(
      cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVeiculosEmClienteReferencia", programa.Principal.get())));
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->FiltrarGrade();
  EXPECT_EQ(j->lblResultado->text(), "Nenhuma referência encontrada");
  j->btnVisualizar->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Escolha pelo menos um cliente ou uma referência."); }));
  // The exact foreign key finds the place; a quote matches itself.
  for (auto [busca, achados] : {std::pair{"K9301", 1}, std::pair{"TESTE DE PERM", 1}, std::pair{"PATIO'", 0}}) {
    j->edtBusca->setText(busca);
    j->FiltrarGrade();
    EXPECT_EQ(j->ModeloLista().rowCount(), achados) << busca;
  }
  j->edtBusca->setText("K9301");
  j->FiltrarGrade();
  EXPECT_EQ(j->lblResultado->text(), "1 referência encontrada");
  j->grdResultadoCellClick(0, 0);
  ASSERT_EQ(j->Selecao().size(), 1u);

  // A time that is none is cleared.
  j->edtHoraInicio->setText("25:00");
  j->ValidarHorario(j->edtHoraInicio);
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Horário de Início é inválido"); }));

  j->crbPeriodoDatas->setChecked(true);
  j->edtDataInicial->setText("20/03/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtDataFinal->setText("20/03/2009");
  j->edtHoraFinal->setText("23:59");
  std::vector<std::string> linhas;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) {
    auto& t = j->Impressao();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      linhas.push_back(t.ValorCampo("PLACA").ComoTexto() + " " + t.ValorCampo("TEMPO").ComoTexto());
  };
  // Only the vehicles still inside: N0000032's 14 hours.
  j->btnVisualizar->click();
  EXPECT_EQ(linhas, (std::vector<std::string>{"NVD0032 14h00m00s"}));
  // Every run: N0000031's two hours too, shortest first.
  linhas.clear();
  j->crbSomenteNoRaio->setChecked(false);
  j->btnVisualizar->click();
  EXPECT_EQ(linhas, (std::vector<std::string>{"NVD0031 02h00m00s", "NVD0032 14h00m00s"}));
  // A minimum of 10 hours keeps the 14-hour stay.
  linhas.clear();
  j->edtPermanencia->setText("10:00:00");
  j->btnVisualizar->click();
  EXPECT_EQ(linhas, (std::vector<std::string>{"NVD0032 14h00m00s"}));
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_veiculos_cliref.png");
    teste_janelas::ImprimirPdf(*j->btnVisualizar, std::filesystem::path(capturas) / "veiculos_cliref.pdf");
  }

  // An end before the start reads nothing.
  j->edtDataFinal->setText("19/03/2009");
  j->btnVisualizar->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
}

// The lists: "Clientes" starts empty and its search lists the customers, the marks of the earlier
// list gone; two title clicks mark every row, then none; a final date before the initial one
// becomes the day after it.
TEST_F(RelatorioVeiculosEmClienteReferencia, ListasMarcasEDataFinal) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelatorioVeiculosEmClienteReferencia> j(qobject_cast<TfrmRelatorioVeiculosEmClienteReferencia*>(
      cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVeiculosEmClienteReferencia", programa.Principal.get())));
  ASSERT_TRUE(j);
  j->edtBusca->setText("K9301");
  j->FiltrarGrade();
  j->grdResultadoCellClick(0, 0);
  ASSERT_EQ(j->Selecao().size(), 1u);
  j->cbxCliRef->setCurrentIndex(2);
  emit j->cbxCliRef->activated(2);
  EXPECT_EQ(j->ModeloLista().rowCount(), 0);
  j->edtBusca->setText("CLIENTE DE PERMANENCIA");
  j->FiltrarGrade();
  EXPECT_EQ(j->lblResultado->text(), "3 clientes encontrados");
  EXPECT_TRUE(j->Selecao().empty());
  const int marca = j->ModeloLista().Coluna("SELECIONADO");
  j->grdResultadoTitleClick(marca);
  EXPECT_EQ(j->Selecao().size(), 3u);
  j->grdResultadoTitleClick(marca);
  EXPECT_TRUE(j->Selecao().empty());

  j->crbPeriodoDatas->setChecked(true);
  j->edtDataInicial->setText("20/03/2009");
  j->edtHoraInicial->setText("10:00");
  j->edtDataFinal->setText("19/03/2009");
  j->edtHoraFinal->setText("23:00");
  j->edtDataFinalDateChange();
  EXPECT_EQ(j->edtDataFinal->text(), "21/03/2009");
}

// The minimum compared as a duration, bounds included; a stay of 100 hours kept by a 10-hour
// minimum and printed after a 12-hour one; each stay of a vehicle counted in its place's total;
// the places of two chosen customer types examined, those of a third left out.
TEST_F(RelatorioVeiculosEmClienteReferencia, MinimoTotaisETiposDeClientes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelatorioVeiculosEmClienteReferencia> j(qobject_cast<TfrmRelatorioVeiculosEmClienteReferencia*>(
      cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVeiculosEmClienteReferencia", programa.Principal.get())));
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->crbSomenteNoRaio->setChecked(false);

  ASSERT_NO_FATAL_FAILURE(Marcar(*j, 0, "K9311", {9311}));
  Periodo(*j, "01/06/2009", "01/06/2009", "00:30:00");
  EXPECT_EQ(Linhas(*j), (std::vector<std::string>{"NVD0033 00h30m00s 1"}));
  Periodo(*j, "01/06/2009", "01/06/2009", "00:29:59");
  EXPECT_EQ(Linhas(*j), (std::vector<std::string>{"NVD0034 00h29m59s 2", "NVD0033 00h30m00s 2"}));

  // Two stays of one vehicle at one place: 2 in "Total de Veículos".
  Periodo(*j, "02/06/2009", "02/06/2009", "00:00:00");
  EXPECT_EQ(Linhas(*j), (std::vector<std::string>{"NVD0033 00h30m00s 2", "NVD0033 01h00m00s 2"}));
  const std::string duas = teste_janelas::ImprimirPdf(*j->btnVisualizar, pasta / "veiculos_cliref_duas.pdf");
  std::smatch total;
  EXPECT_TRUE(std::regex_search(duas, total, std::regex("Total de Veículos:?\\s+2\\b"))) << duas;

  ASSERT_NO_FATAL_FAILURE(Marcar(*j, 0, "K9312", {9312}));
  Periodo(*j, "01/06/2009", "05/06/2009", "10:00:00");
  const std::string longas = teste_janelas::ImprimirPdf(*j->btnVisualizar, pasta / "veiculos_cliref_longas.pdf");
  const auto doze = longas.find("12h00m00s"), cem = longas.find("100h00m07s");
  ASSERT_NE(cem, std::string::npos) << longas;
  ASSERT_NE(doze, std::string::npos) << longas;
  EXPECT_LT(doze, cem) << longas;

  // "Tipos de Clientes": the customers of T1 and T2, not T3's.
  j->crbSomenteNoRaio->setChecked(true);
  ASSERT_NO_FATAL_FAILURE(Marcar(*j, 3, "DE ESTADIA", {9311, 9312}));
  Periodo(*j, "03/06/2009", "03/06/2009", "00:00:00");
  EXPECT_EQ(Linhas(*j), (std::vector<std::string>{"NVD0038 01h00m00s 1", "NVD0039 02h00m00s 1"}));
}

// The positions asked a day at a time, as the server receives the requests: "No dia de" 02/06
// 14:30 with 48 hours makes two of a day each, with 30 hours one; an end before the start none.
TEST_F(RelatorioVeiculosEmClienteReferencia, PesquisasRecebidasPeloServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<TfrmRelatorioVeiculosEmClienteReferencia> j(qobject_cast<TfrmRelatorioVeiculosEmClienteReferencia*>(
      cliente::TfrmFormSkinMDI::Criar("TfrmRelatorioVeiculosEmClienteReferencia", programa.Principal.get())));
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  ASSERT_NO_FATAL_FAILURE(Marcar(*j, 0, "K9311", {9311}));
  std::mutex m;
  std::vector<std::string> recebidas;
  dbclient::ObservarAberturas([&](const tabelas::PedidoAbertura& p) {
    if (p.Tabela != "VeiculosEmClienteReferencia.Pesquisa") return;
    std::string inicio, fim;
    for (const auto& x : p.Parametros) {
      const std::string t = plataforma::FormatDateTime("dd/mm/yyyy hh:nn", x.Conteudo.ComoDecimal());
      if (x.Nome == "DATAHORA_INICIO") inicio = t;
      if (x.Nome == "DATAHORA_FIM") fim = t;
    }
    std::lock_guard g(m);
    recebidas.push_back(inicio + " -> " + fim);
  });
  struct Parar {
    ~Parar() { dbclient::ObservarAberturas(nullptr); }
  } parar;
  auto pedidas = [&] {
    Linhas(*j);
    std::lock_guard g(m);
    return std::exchange(recebidas, {});
  };
  j->crbPeriodoVisita->setChecked(true);
  j->edtData->setText("02/06/2009");
  j->edtHoraInicio->setText("14:30");
  j->edtHoras->setValue(48);
  EXPECT_EQ(pedidas(),
            (std::vector<std::string>{"31/05/2009 14:30 -> 01/06/2009 14:30", "01/06/2009 14:30 -> 02/06/2009 14:30"}));
  j->edtHoras->setValue(30);
  EXPECT_EQ(pedidas(), (std::vector<std::string>{"01/06/2009 08:30 -> 02/06/2009 14:30"}));
  Periodo(*j, "02/06/2009", "01/06/2009", "00:00:00");
  EXPECT_TRUE(pedidas().empty());
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
}

}  // namespace
