// The single-vehicle screen on its page, offscreen, against the process's one PonteCliente (demo
// seed, loopback, a fake map gateway on 127.0.0.1): opened from the fleet screen (centred on the
// last position at zoom 17, brought forward when opened again, older pushed positions ignored,
// the open flag kept while another vehicle screen is open), and its pending alarms (the count,
// treatment taken and refused, one validated with the fleet's counts, the balloon escaped, the
// rest given back on leaving).
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemModel>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QJsonArray>
#include <QRadioButton>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/web/correcao/uCorrecaoSessao.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_som.h"
#include "tests/cliente/rastreamento/suporte_telas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoVeiculoWeb;

using teste_rastreamento::Gateway;

class TelaRastreamentoVeiculo : public teste_rastreamento::TelaComGateway {
protected:
  const char* Nome() const override { return "cli_rastreamento_veiculo"; }
  void TearDown() override {
    std::vector<QPointer<TfrmRastreamentoVeiculoWeb>> telas;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* t = qobject_cast<TfrmRastreamentoVeiculoWeb*>(w)) telas.emplace_back(t);
    for (auto& t : telas) delete t.data();
    geral.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
    if (!alarmes.empty()) Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO IN (" + alarmes + ")");
    Nucleo::TearDown();
    principal.reset();
  }
  // The sectors the screen's page holds, by code (empty when the page gives no answer).
  static std::map<int, QJsonObject> SetoresNaPagina(TfrmRastreamentoVeiculoWeb& t) {
    std::map<int, QJsonObject> r;
    auto f = t.Pagina()->Chamar("dadosSetores", "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return r;
    for (const auto& v : QJsonDocument::fromJson(f.result().toUtf8()).array())
      r[v.toObject()["codigo"].toInt()] = v.toObject();
    return r;
  }
  // comCorrecao: the session makes its correction areas' object at login, as the program does.
  void AbrirGeral(const char* usuario, bool comCorrecao = false) {
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.GravarTexto("Mapa", "TilesSatelite", "");
      dat.Salvar();
    }
    if (comCorrecao) {
      principal = std::make_unique<QWidget>();
      respostas.push_back({"DEMO", usuario, teste_cli::kSenha});
      NovoCliente();
      dm->CriarCorrecao = cliente::web::FabricaCorrecao(*principal);
      ASSERT_TRUE(dm->VerificarUsuario(1));
    } else {
      ASSERT_TRUE(EntrarComo(usuario));
    }
    cliente::RegistrarTelaRastreamentoVeiculo(*dm);
    geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
    geral->resize(1000, 700);
    geral->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  }
  // The fleet row of the unit N0000007.
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* Linha7() {
    for (const auto& l : geral->Linhas())
      if (l.NumeroSerie == "N0000007") return &l;
    ADD_FAILURE() << "N0000007 is not in the fleet";
    return nullptr;
  }
  TfrmRastreamentoVeiculoWeb* AbrirVeiculo(int codigo) {
    geral->CriarTelaRastreamentoVeiculo(codigo, 0);
    TfrmRastreamentoVeiculoWeb* t = TfrmRastreamentoVeiculoWeb::Tela(codigo);
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    t->resize(900, 650);
    t->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return t->PaginaAtiva(); }, 60s));
    return t;
  }
  QJsonObject Pagina(TfrmRastreamentoVeiculoWeb* t, const QString& funcao) {
    auto f = t->Pagina()->Chamar(funcao, "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject();
  }
  void Posicao(int veiculo, int unidade, double lat, double lng, double dataHora) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico lista;
    auto& p = lista.Add();
    p.CodigoVeiculo = veiculo;
    p.CodigoAVL = unidade;
    p.Latitude = static_cast<int32_t>(std::lround(lat * 1e6));
    p.Longitude = static_cast<int32_t>(std::lround(lng * 1e6));
    p.DataHora = dataHora;
    geral->AdicionarPeriodicos(lista);
  }
  // Alarms of the vehicle's unit, pending, at a place; their codes.
  std::vector<std::string> CriarAlarmes(const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo& l, int n,
                                        int latitude = -25430000) {
    const std::string evento = Texto(
        "SELECT FIRST 1 AE.CODIGO FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME JOIN "
        "OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = "
        "AE.CODIGOTIPOUSUARIO WHERE AE.NOTIFICAR_RAST_GERAL = 'T' AND OT.CODIGOOPERACOES = " +
        std::to_string(l.CodigoOperacao) + " AND COALESCE(TU.NIVEL_ACESSO, 0) >= 1 ORDER BY AE.CODIGO");
    EXPECT_FALSE(evento.empty());
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) {
      const std::string codigo = Texto("SELECT NEXT VALUE FOR GEN_VEICULOS_ALARMES FROM RDB$DATABASE");
      Executar(
          fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                      "CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME, LATITUDE, LONGITUDE) VALUES ({}, {}, {}, 1, "
                      "{}, 'P', CURRENT_TIMESTAMP, {}, -49270000)",
                      codigo, l.Codigo, l.CodigoAVL, evento, latitude));
      alarmes += (alarmes.empty() ? "" : ",") + codigo;
      r.push_back(codigo);
    }
    return r;
  }

  // History points of the unit from `inicio` (a timestamp text), a minute apart, with `lacuna`
  // minutes of silence before point `apos`; numbered from `de` (the place follows the number).
  void InserirPontos(const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo& l, int de, int ate, const char* inicio,
                     int apos, int lacuna) {
    const std::string minuto = fmt::format(":I + IIF(:I >= {}, {}, 0)", apos, lacuna);
    Executar(
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = {}; BEGIN WHILE (I < {}) DO BEGIN "
                    "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, PARADO) VALUES (NEXT VALUE FOR "
                    "GEN_RASTREAMENTO_HISTORICO, {}, {}, DATEADD(MINUTE, {}, TIMESTAMP '{}'), DATEADD(MINUTE, {} + "
                    "180, TIMESTAMP '{}'), -25430000 + :I * 1000, -49270000, 30, 'F'); I = I + 1; END END",
                    de, ate, l.Codigo, l.CodigoAVL, minuto, inicio, minuto, inicio));
  }
  // The operation's link time at one hour without a link distance while alive; then its own back
  // and the test's points gone.
  struct TLigacaoUmaHora {
    TelaRastreamentoVeiculo& f;
    std::string operacao, ligacao, distancia;
    TLigacaoUmaHora(TelaRastreamentoVeiculo& f_, int codigoOperacao) : f(f_), operacao(std::to_string(codigoOperacao)) {
      ligacao = f.Texto("SELECT LIGACAOTRAJETO FROM OPERACOES WHERE CODIGO = " + operacao);
      distancia = f.Texto("SELECT DISTANCIATRAJETO FROM OPERACOES WHERE CODIGO = " + operacao);
      f.Executar("UPDATE OPERACOES SET LIGACAOTRAJETO = '01:00:00', DISTANCIATRAJETO = NULL WHERE CODIGO = " +
                 operacao);
    }
    ~TLigacaoUmaHora() {
      const auto nulo = [](const std::string& v) { return v.empty() || v == "<null>"; };
      f.Executar(
          "UPDATE OPERACOES SET LIGACAOTRAJETO = " + (nulo(ligacao) ? std::string("NULL") : "'" + ligacao + "'") +
          ", DISTANCIATRAJETO = " + (nulo(distancia) ? std::string("NULL") : distancia) +
          " WHERE CODIGO = " + operacao);
      f.Executar("DELETE FROM RASTREAMENTO_HISTORICO WHERE DATAHORA >= TIMESTAMP '2031-01-01 00:00:00'");
    }
  };

  std::unique_ptr<QWidget> principal;
  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
  std::string alarmes;
};
TESTE_CLI_COMPARTILHADA(TelaRastreamentoVeiculo);

// The demonstration's OPERADOR, a dispatcher, holds "Abrir Veículo" below "Rastreamento Geral" in
// the menu tree and, below it, the vehicle screen's alarm treatment: F9 on the fleet's chosen row
// opens the vehicle's screen, which offers the treatment.
TEST_F(TelaRastreamentoVeiculo, OperadorAbreOVeiculoComF9) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("OPERADOR"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(geral->actAbrirVeiculo->isVisible());
  ASSERT_TRUE(geral->actAbrirVeiculo->isEnabled());
  EXPECT_TRUE(geral->btnDetalhes->isVisibleTo(geral.get()));
  const int linha = geral->LinhaGrade(l->Codigo);
  ASSERT_GE(linha, 0);
  geral->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(geral.get()));
  geral->grdVeiculos->setFocus();
  geral->grdVeiculos->setCurrentCell(linha, 1);
  QTest::keyClick(geral->grdVeiculos, Qt::Key_F9);
  TfrmRastreamentoVeiculoWeb* t = nullptr;
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return (t = TfrmRastreamentoVeiculoWeb::Tela(l->Codigo)) != nullptr; }));
  t->show();
  EXPECT_TRUE(t->btnTratarAlarmes->isVisibleTo(t));
  EXPECT_TRUE(t->btnAdicionarChat->isVisibleTo(t));
  // Its map menu by the type's rights below "Abrir Veículo": the unit's commands, history and real
  // time are the dispatcher's; the customer registry's changes are not.
  for (const auto& [tag, nome, tem] : {std::tuple{85, "Iniciar Tempo Real", true},
                                       {87, "Obter Localização Atual", true},
                                       {89, "Obter Histórico", true},
                                       {91, "Obter Histórico > Últimos 100 Pontos", true},
                                       {174, "Obter Periódicos > Últimos 100 Pontos", true},
                                       {49, "Ferramentas", true},
                                       {154, "Cadastrar", false},
                                       {52, "Editar Cliente", false}}) {
    QAction* a = t->ItemMenu(tag);
    ASSERT_NE(a, nullptr) << nome;
    EXPECT_EQ(a->isVisible(), tem) << nome;
  }
}

TEST_F(TelaRastreamentoVeiculo, AbertaDaFrotaCentradaNaUltimaPosicao) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo, unidade = l->CodigoAVL;
  // A known position for the unit, newer than any in the seed.
  const double agora = l->DataHora + 1;
  Posicao(codigo, unidade, -25.43, -49.27, agora);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->Linha(codigo, unidade)->Latitude == -25430000; }));
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->objectName(), QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(codigo));
  EXPECT_EQ(t->CodigoAVL(), unidade);
  // The page got the reference levels, the icon and the position, and is centred there at 17.
  QJsonObject d = Pagina(t, "dadosVeiculo");
  EXPECT_TRUE(d.contains("niveis"));
  // The vehicle's type icon, as the fleet screen's marker has it.
  EXPECT_EQ(d["icone"].toString().toStdString(), geral->IconeTipoVeiculo(codigo));
  EXPECT_EQ(d["lat"].toDouble(), -25.43);
  EXPECT_EQ(d["lng"].toDouble(), -49.27);
  QJsonObject e = Pagina(t, "estado");
  EXPECT_EQ(e["zoom"].toInt(), 17);
  EXPECT_EQ(e["lat"].toDouble(), -25.43);
  EXPECT_EQ(e["lng"].toDouble(), -49.27);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    t->grab().save(destino + "/rastreamento_veiculo.png");
  }
  // Opening it again brings the same screen forward.
  geral->CriarTelaRastreamentoVeiculo(codigo, 0);
  int telas = 0;
  for (QWidget* w : QApplication::allWidgets()) telas += qobject_cast<TfrmRastreamentoVeiculoWeb*>(w) != nullptr;
  EXPECT_EQ(telas, 1);
  EXPECT_EQ(TfrmRastreamentoVeiculoWeb::Tela(codigo), t);
  // A pushed position older than the newest moves nothing; a newer one moves the vehicle.
  Posicao(codigo, unidade, -10, -10, agora - 1.0 / 24);
  EXPECT_EQ(Pagina(t, "dadosVeiculo")["lat"].toDouble(), -25.43);
  Posicao(codigo, unidade, -25.5, -49.3, agora + 1.0 / 24);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosVeiculo")["lat"].toDouble() == -25.5; }));
  // The open flag stays while another vehicle screen is open.
  int outro = 0, unidadeOutro = 0;
  double dataOutro = 0;
  for (const auto& o : geral->Linhas())
    if (o.Codigo != codigo && o.Latitude != 0 && o.DataHora != 0)
      outro = o.Codigo, unidadeOutro = o.CodigoAVL, dataOutro = o.DataHora;
  ASSERT_NE(outro, 0);
  TfrmRastreamentoVeiculoWeb* t2 = AbrirVeiculo(outro);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(dm->TelasRastreamento.Veiculos.size(), 2u);
  delete t2;
  EXPECT_TRUE(dm->TelaRastreamentoVeiculoAberta);
  EXPECT_EQ(dm->TelasRastreamento.TelaRastreamentoVeiculo(codigo, unidade), t);
  delete t;
  EXPECT_FALSE(dm->TelaRastreamentoVeiculoAberta);
  EXPECT_TRUE(dm->TelasRastreamento.Veiculos.empty());
}

// Closing the fleet screen with two vehicle screens open asks first: "Não" keeps all three, and a
// pushed position still moves a vehicle screen's marker; "Sim" closes the vehicle screens with it.
TEST_F(TelaRastreamentoVeiculo, FecharAFrotaPerguntaEFechaAsTelasDosVeiculos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo, unidade = l->CodigoAVL;
  int outro = 0, unidadeOutro = 0;
  double dataOutro = 0;
  for (const auto& o : geral->Linhas())
    if (o.Codigo != codigo && o.Latitude != 0 && o.DataHora != 0)
      outro = o.Codigo, unidadeOutro = o.CodigoAVL, dataOutro = o.DataHora;
  ASSERT_NE(outro, 0);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  TfrmRastreamentoVeiculoWeb* t2 = AbrirVeiculo(outro);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t2, nullptr);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Liberado && t2->Liberado; }, 60s));
  const QString pergunta = "Realmente deseja encerrar todas as janelas de rastreamento ?";
  {
    teste_cliente::TRespondedor respondedor({"&Não"});
    geral->close();
    EXPECT_EQ(respondedor.Textos(), QStringList{pergunta});
  }
  EXPECT_TRUE(geral->isVisible());
  EXPECT_TRUE(t->isVisible());
  EXPECT_TRUE(t2->isVisible());
  EXPECT_EQ(dm->TelasRastreamento.Veiculos.size(), 2u);
  Posicao(codigo, unidade, -25.61, -49.11, l->DataHora + 1);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosVeiculo")["lat"].toDouble() == -25.61; }));
  // The session still takes the tracking events: positions the server pushes move both vehicle
  // screens' markers.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico lista;
    for (const auto& [veiculo, avl, lat, quando] : {std::tuple{codigo, unidade, -25.62, l->DataHora + 2},
                                                    std::tuple{outro, unidadeOutro, -25.63, dataOutro + 2}}) {
      auto& p = lista.Add();
      p.CodigoVeiculo = veiculo;
      p.CodigoAVL = avl;
      p.Latitude = static_cast<int32_t>(std::lround(lat * 1e6));
      p.Longitude = static_cast<int32_t>(std::lround(-49.11 * 1e6));
      p.DataHora = quando;
    }
    ponte->Dm().InformarNovosPeriodicos(lista);
  }
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        return Pagina(t, "dadosVeiculo")["lat"].toDouble() == -25.62 &&
               Pagina(t2, "dadosVeiculo")["lat"].toDouble() == -25.63;
      },
      60s))
      << "client events delivered: " << dm->EventosEntregues();
  // Pictures of the fleet screen and both vehicle screens kept open, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    // The browser paints on its own time: the pictures are taken once it had a moment to.
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    geral->grab().save(destino + "/frota_nao_fechada.png");
    t->grab().save(destino + "/veiculo_1_apos_nao.png");
    t2->grab().save(destino + "/veiculo_2_apos_nao.png");
  }
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});
    geral->close();
    EXPECT_EQ(respondedor.Textos(), QStringList{pergunta});
  }
  EXPECT_FALSE(geral->isVisible());
  EXPECT_FALSE(t->isVisible());
  EXPECT_FALSE(t2->isVisible());
  EXPECT_TRUE(dm->TelasRastreamento.Veiculos.empty());
  EXPECT_FALSE(dm->TelaRastreamentoVeiculoAberta);
}

// Opened from the fleet, the screen counts the vehicle's alarms as the fleet's row of its
// operation holds them, pending and in treatment together, in the colour of their priority.
TEST_F(TelaRastreamentoVeiculo, AberturaContaPendentesEEmTratamento) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo;
  const auto criados = CriarAlarmes(*l, 3);
  Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T' WHERE CODIGO = " + criados[0]);
  ServidorDataBase_Intf::ListaAlarmesNovos lista;
  auto& a = lista.Add();
  a.CodigoVeiculo = codigo;
  a.CodigoAVL = l->CodigoAVL;
  a.Prioridade = "30";
  geral->AtualizacaoAlarmes(lista);
  ASSERT_EQ(geral->Linha(codigo)->AlarmesPendentes, 2);
  ASSERT_EQ(geral->Linha(codigo)->AlarmesTratamento, 1);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->TotalAlarmes, 3);
  EXPECT_EQ(t->lblAlarmes->text(), "3 Alarmes");
  EXPECT_TRUE(t->actTratarAlarmes->isEnabled());
  EXPECT_EQ(t->lblAlarmes->styleSheet(), QStringLiteral("color: %1;").arg(geral->Contexto().CorAlto.name()));
}

TEST_F(TelaRastreamentoVeiculo, AlarmesEmTratamentoValidadosEDevolvidos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo;
  const auto criados = CriarAlarmes(*l, 3);
  // The instruction of the alarm event, shown as text in the balloon.
  const std::string evento = Texto("SELECT CODIGOALARMEEVENTO FROM VEICULOS_ALARMES WHERE CODIGO = " + criados[0]);
  const std::string instrucaoAntes = Texto("SELECT OBSERVACAO FROM ALARMES_EVENTOS WHERE CODIGO = " + evento);
  Executar("UPDATE ALARMES_EVENTOS SET OBSERVACAO = '<script>x()</script>' WHERE CODIGO = " + evento);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  t->TempoLimiteEndereco = 2000ms;
  t->AtualizarTotalAlarmes(3);
  EXPECT_EQ(t->lblAlarmes->text(), "3 Alarmes");
  EXPECT_TRUE(t->actTratarAlarmes->isEnabled());

  t->actTratarAlarmes->trigger();
  ASSERT_TRUE(t->ModoTratamentoAlarmes);
  EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 3);
  EXPECT_EQ(geral->Linha(codigo)->AlarmesTratamento, 3);
  EXPECT_EQ(geral->Linha(codigo)->AlarmesPendentes, 0);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'T' AND CODIGO IN (" + alarmes + ")"), "3");
  // The street the map service finds for the alarm is kept in its row as it reads, and the next
  // balloon shows it escaped once.
  Gateway().Responder("e:Rua Sant'Ana & <Filhos>,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const QString balao = t->GetInfoAlarmeTexto();
  EXPECT_TRUE(balao.contains("&lt;script&gt;x()&lt;/script&gt;")) << balao.toStdString();
  EXPECT_FALSE(balao.contains("<script>"));
  EXPECT_NE(balao.toStdString().find("Logradouro: <b>PR -> Curitiba -> Rua Sant&#39;Ana &amp; &lt;Filhos&gt;</b>"),
            std::string::npos)
      << balao.toStdString();
  EXPECT_EQ(t->qryAlarmes->ValorCampo("LOGRADOURO").ComoTexto(), "PR -> Curitiba -> Rua Sant'Ana & <Filhos>");
  const QString deNovo = t->GetInfoAlarmeTexto();
  EXPECT_NE(
      deNovo.toStdString().find("Logradouro: <b>PR -&gt; Curitiba -&gt; Rua Sant&#39;Ana &amp; &lt;Filhos&gt;</b>"),
      std::string::npos)
      << deNovo.toStdString();

  // An alarm pushed while treating joins the grid once; one already there changes nothing.
  {
    ServidorDataBase_Intf::TAlarme novo;
    novo.Codigo = 900000001;
    novo.Descricao = "Novo";
    novo.DataHora = 60000;  // newer than the others: first in the table
    novo.Prioridade = 20;
    novo.Latitude = -25430000;
    novo.Longitude = -49270000;
    // The grid's views hear of the new row's cells (so that a shown grid paints them).
    std::vector<std::pair<QModelIndex, QModelIndex>> avisos;
    const auto conexao =
        QObject::connect(t->grdAlarmesPendentes->model(), &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& a, const QModelIndex& b) { avisos.emplace_back(a, b); });
    t->MontarAlarmes(novo);
    QObject::disconnect(conexao);
    EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 4);
    const int colunas = t->grdAlarmesPendentes->columnCount();
    std::vector<bool> avisadas(static_cast<size_t>(colunas), false);
    for (const auto& [a, b] : avisos)
      for (int c = a.column(); c <= b.column(); ++c)
        if (a.row() <= 0 && b.row() >= 0 && c >= 0 && c < colunas) avisadas[static_cast<size_t>(c)] = true;
    EXPECT_EQ(std::count(avisadas.begin(), avisadas.end(), true), colunas);
    // The grid's rows follow the table's (a click goes to the row of its number).
    for (int r = 0; r < 4; ++r) {
      t->qryAlarmes->IrParaRegistro(r + 1);
      EXPECT_EQ(t->grdAlarmesPendentes->item(r, 5)->text().toStdString(),
                t->qryAlarmes->ValorCampo("DESCRICAO").ComoTexto())
          << r;
    }
    t->MontarAlarmes(novo);
    novo.Codigo = std::stoll(criados[1]);
    t->MontarAlarmes(novo);
    EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 4);
    ASSERT_TRUE(t->qryAlarmes->Localizar("CODIGO", {tabelas::Valor(int64_t{900000001})}));
    t->qryAlarmes->Excluir();
    std::erase(t->AlarmesPendentes, int64_t{900000001});
    t->qryAlarmes->Primeiro();
  }
  // The first validated with the description as shown: 'F', and the fleet reads 2 in treatment.
  t->Justificar = [](const QString& d, const QString& o, QString& nd, QString& no) {
    nd = d;
    no = o;
    return true;
  };
  t->StatusTratamentoAlarme = "F";
  const std::string primeiro = std::to_string(t->qryAlarmes->ValorCampo("CODIGO").ComoInteiro());
  t->actTratarAlarme->trigger();
  EXPECT_EQ(Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = " + primeiro), "F");
  // The description left as shown goes as none: no justification row.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES_JUSTIFICATIVA WHERE CODIGOVEICULOSALARMES = " + primeiro),
            "0");
  EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 2);
  EXPECT_EQ(t->lblAlarmes->text(), "2 Alarmes");
  EXPECT_EQ(t->lblAlarmes->styleSheet(), "color: red;");
  EXPECT_EQ(geral->Linha(codigo)->AlarmesTratamento, 2);
  EXPECT_EQ(geral->Linha(codigo)->AlarmesPendentes, 0);
  // The fleet's row reads it too.
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return teste_rastreamento::CelulaVeiculo(*geral, codigo, "Alarmes") == "2 Em Tratamento"; }, 15s))
      << teste_rastreamento::CelulaVeiculo(*geral, codigo, "Alarmes").toStdString();

  // Leaving the mode gives the rest back.
  t->actTratarAlarmes->trigger();
  EXPECT_FALSE(t->ModoTratamentoAlarmes);
  EXPECT_TRUE(t->actTratarAlarmes->isEnabled());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'P' AND CODIGO IN (" + alarmes + ")"), "2");
  Executar("UPDATE ALARMES_EVENTOS SET OBSERVACAO = " +
           (instrucaoAntes.empty() || instrucaoAntes == "<null>" ? std::string("NULL") : "'" + instrucaoAntes + "'") +
           " WHERE CODIGO = " + evento);
}

TEST_F(TelaRastreamentoVeiculo, ValidacaoRecusadaMantemALinha) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo;
  CriarAlarmes(*l, 2);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  t->AtualizarTotalAlarmes(2);
  t->actTratarAlarmes->trigger();
  ASSERT_TRUE(t->ModoTratamentoAlarmes);
  ASSERT_EQ(t->grdAlarmesPendentes->rowCount(), 2);
  t->Justificar = [](const QString& d, const QString& o, QString& nd, QString& no) {
    nd = d;
    no = o;
    return true;
  };
  // The server refuses: an alarm another operator closed meanwhile, a status that finishes nothing.
  struct Caso {
    const char* nome;
    const char* status;
    bool fechar;
    const char* mensagem;
  };
  const Caso casos[] = {{"fechado por outro", "F", true, "não está aberto nesta empresa"},
                        {"status inválido", "X", false, "Status inválido"}};
  for (const Caso& c : casos) {
    const std::string atual = std::to_string(t->qryAlarmes->ValorCampo("CODIGO").ComoInteiro());
    if (c.fechar) Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'F' WHERE CODIGO = " + atual);
    teste_cliente::TRespondedor respostas;
    t->StatusTratamentoAlarme = c.status;
    t->actTratarAlarme->trigger();
    // The server's message shows; the row, the count and the fleet's reading stay.
    bool mostrada = false;
    for (const QString& m : respostas.Textos()) mostrada = mostrada || m.contains(QString::fromUtf8(c.mensagem));
    EXPECT_TRUE(mostrada) << c.nome << ": " << respostas.Textos().join(" | ").toStdString();
    EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 2) << c.nome;
    EXPECT_EQ(t->lblAlarmes->text(), "2 Alarmes") << c.nome;
    EXPECT_TRUE(t->qryAlarmes->Localizar("CODIGO", {tabelas::Valor(std::stoll(atual))})) << c.nome;
    EXPECT_EQ(geral->Linha(codigo)->AlarmesTratamento, 2) << c.nome;
    if (c.fechar) Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T' WHERE CODIGO = " + atual);
  }
}

TEST_F(TelaRastreamentoVeiculo, AlarmeNovoAlertaETocaComOSomDaOperacaoDoVeiculo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->CodigoOperacao, 0);
  std::vector<QByteArray> tocados;
  geral->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;
  // The vehicle's operation plays a stored sound for high alarms.
  const std::string operacao = std::to_string(l->CodigoOperacao);
  const std::string somAntes = Texto("SELECT COALESCE(SOM_NO_BD, '') FROM OPERACOES WHERE CODIGO = " + operacao);
  const QByteArray wav = teste_rastreamento::WavMono8(QByteArray("\x50\x60\x70\x80", 4));
  Executar("UPDATE OPERACOES SET SOM_NO_BD = 'T', SOM_ALARME_ALTO = x'" + wav.toHex().toStdString() +
           "' WHERE CODIGO = " + operacao);
  geral->RecarregarOperacoes();
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const auto alerta = [] {
    for (auto* w : QApplication::allWidgets())
      if (auto* j = qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w); j && j->isVisible()) return j;
    return static_cast<cliente::alarmes::TfrmAlertaAlarme*>(nullptr);
  };
  // The alarm names no operation: the sound is that of the vehicle's row.
  const auto empurrar = [&](int64_t codigo) {
    ServidorDataBase_Intf::TAlarme a;
    a.Codigo = codigo;
    a.CodigoVeiculo = l->Codigo;
    a.Descricao = "Alarme <b>novo</b>";
    a.Motorista = "Joao";
    a.Veiculo = "NVD0007";
    a.Prioridade = 30;
    a.Alerta = a.Ringar = true;
    t->MontarAlarmes(a);
  };
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  empurrar(900000011);
  ASSERT_EQ(tocados.size(), 1u);
  EXPECT_EQ(tocados[0], QByteArray("\x50\x60\x70\x80", 4));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return alerta() != nullptr; }));
  EXPECT_EQ(alerta()->windowTitle(), "NVD0007");
  EXPECT_EQ(alerta()->Texto()->text(), "Alarme <b> / Joao\nnovo</b>");
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return alerta() == nullptr; }));
  // Not in treatment the grid stays as it is; the same alarm again neither alerts nor rings.
  EXPECT_EQ(t->grdAlarmesPendentes->rowCount(), 0);
  empurrar(900000011);
  EXPECT_EQ(tocados.size(), 1u);
  // With the option off: no alert, no sound.
  dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
  empurrar(900000012);
  EXPECT_EQ(tocados.size(), 1u);
  EXPECT_EQ(alerta(), nullptr);
  Executar("UPDATE OPERACOES SET SOM_ALARME_ALTO = NULL, SOM_NO_BD = " +
           (somAntes.empty() ? std::string("NULL") : "'" + somAntes + "'") + " WHERE CODIGO = " + operacao);
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 15s;
}

TEST_F(TelaRastreamentoVeiculo, UmAlarmeUmSomComATelaDoVeiculoAberta) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo, unidade = l->CodigoAVL;
  std::vector<QByteArray> tocados;
  geral->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  // The program's pump routes the session's two events of one alarm: the changed alarms to the
  // fleet screen, the pending alarm to the vehicle's screen.
  auto bomba = cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm);
  dm->DefinirBombaEventos(bomba);
  const auto empurrar = [&](int64_t alarme) {
    ServidorDataBase_Intf::ListaAlarmesNovos novos;
    auto& a = novos.Add();
    a.CodigoVeiculo = codigo;
    a.CodigoAVL = unidade;
    ServidorDataBase_Intf::ListaAlarmesPendentes pendentes;
    for (auto* lista : {&a.GetListaDeAlarmesNovos(), &pendentes}) {
      auto& n = lista->Add();
      n.Codigo = alarme;
      n.CodigoVeiculo = codigo;
      n.CodigoAVL = unidade;
      n.Descricao = "Alarme";
      n.Veiculo = "NVD0007";
      n.Prioridade = 40;
      n.Alerta = n.Ringar = n.NotificarRastGeral = true;
    }
    bomba->AoAlterarStatusAlarme(&novos);
    bomba->AoReceberAlarmes(&pendentes);
  };
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  empurrar(900000021);
  // The pump hands the changed alarms over before the pending ones: once the vehicle's screen
  // has the alarm, the fleet screen's round is over too.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        return std::find(t->AlarmesPendentes.begin(), t->AlarmesPendentes.end(), 900000021) !=
               t->AlarmesPendentes.end();
      },
      60s));
  EXPECT_EQ(tocados.size(), 1u);
  // The vehicle's screen closed: the fleet screen rings the next alarm, once.
  delete t;
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelasRastreamento.Veiculos.empty(); }));
  empurrar(900000022);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return tocados.size() == 2u; }, 60s)) << tocados.size();
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 15s;
}

TEST_F(TelaRastreamentoVeiculo, TratamentoSemAlarmesDevolveELiberaAAcao) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  // An alarm without a place: the server holds it in treatment, the grid does not show it.
  const auto criado = CriarAlarmes(*l, 1, 0);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->AtualizarTotalAlarmes(1);
  teste_cliente::TRespondedor respostas;
  t->actTratarAlarmes->trigger();
  EXPECT_FALSE(t->ModoTratamentoAlarmes);
  EXPECT_TRUE(t->actTratarAlarmes->isEnabled());
  EXPECT_TRUE(respostas.Textos().contains(QStringLiteral("Já há um operador tratando estes alarmes.")));
  // Given back at once.
  EXPECT_EQ(Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = " + criado[0]), "P");
}

TEST_F(TelaRastreamentoVeiculo, OutroOperadorTratandoRecusaEMantemOsAlarmesComEle) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("OPERADOR"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  // Two alarms ADMIN holds in treatment, as his TratarAlarme leaves them.
  const auto criados = CriarAlarmes(*l, 2);
  const std::string admin = Texto("SELECT CODIGO FROM USUARIOS WHERE NOME = 'ADMIN' AND CODIGOEMPRESA = 1");
  ASSERT_FALSE(admin.empty());
  Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T', CODIGOUSUARIO = " + admin +
           ", NIVELACESSO = 0 WHERE CODIGO IN (" + alarmes + ")");
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->AtualizarTotalAlarmes(2);
  EXPECT_EQ(t->lblAlarmes->text(), "2 Alarmes");
  teste_cliente::TRespondedor respostas;
  t->actTratarAlarmes->trigger();
  EXPECT_TRUE(respostas.Textos().contains(QStringLiteral("Já há um operador tratando estes alarmes.")))
      << respostas.Textos().join(" | ").toStdString();
  EXPECT_FALSE(t->ModoTratamentoAlarmes);
  EXPECT_TRUE(t->actTratarAlarmes->isEnabled());
  // OPERADOR's giving back leaves ADMIN's treatment as it is.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'T' AND CODIGOUSUARIO = " + admin +
                  " AND CODIGO IN (" + alarmes + ")"),
            "2");
}

TEST_F(TelaRastreamentoVeiculo, FinalizarTodosEmLotesDeCem) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  CriarAlarmes(*l, 250);
  // The unit's counters for the fleet screen, at a level above every user's (so the finishing's
  // level reaches it), gone with the test.
  const std::string chave = fmt::format(
      "CODIGOVEICULO = {} AND CODIGOAVL = {} AND CODIGOOPERACAO = {} AND "
      "NIVEL_USUARIO = 999",
      l->Codigo, l->CodigoAVL, l->CodigoOperacao);
  Executar(
      fmt::format("INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, "
                  "NIVEL_USUARIO, TOTAL_RAST_GERAL, TOTAL_RAST_SETORES, STATUS) VALUES ({}, {}, {}, 999, 250, "
                  "0, 'T')",
                  l->Codigo, l->CodigoAVL, l->CodigoOperacao));
  struct TApagar {
    std::function<void()> apagar;
    ~TApagar() { apagar(); }
  } apagar{[&] { Executar("DELETE FROM VEICULOS_ALARMES_RESUMO WHERE " + chave); }};
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->AtualizarTotalAlarmes(250);
  t->actTratarAlarmes->trigger();
  ASSERT_TRUE(t->ModoTratamentoAlarmes);
  t->Justificar = [](const QString&, const QString&, QString& nd, QString& no) {
    nd = "lote";
    no.clear();
    return true;
  };
  std::vector<std::pair<int, QString>> lotes;
  t->OnLoteAlarmes = [&](int n, const QString& m) { lotes.emplace_back(n, m); };
  teste_cliente::TRespondedor respostas({"&Sim"});
  t->StatusTratamentoAlarme = "F";
  t->actTratarTodosAlarmes->trigger();
  ASSERT_EQ(lotes.size(), 3u);
  const std::pair<int, QString> esperados[] = {{100, "Aguarde... finalizando 100 de 250 alarmes"},
                                               {100, "Aguarde... finalizando 200 de 250 alarmes"},
                                               {50, "Aguarde... finalizando 250 de 250 alarmes"}};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lotes[i], esperados[i]) << i;
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'F' AND CODIGO IN (" + alarmes + ")"), "250");
  EXPECT_EQ(geral->Linha(l->Codigo)->AlarmesTratamento, 0);
  // The alarm event notifies the fleet screen: its counter went down by the 250 finished.
  EXPECT_EQ(Texto("SELECT TOTAL_RAST_GERAL FROM VEICULOS_ALARMES_RESUMO WHERE " + chave), "0");
}

TEST_F(TelaRastreamentoVeiculo, ComandoDoMenuComPendenciaEUnidadeDesconectada) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  // A "DIN" command of the operation, as an item of its device type's submenu.
  QAction* item = nullptr;
  for (QMenu* m : t->pmMenu->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (!item && a->property("Comando").toBool()) item = a;
  ASSERT_NE(item, nullptr) << "no DIN command in the operation";
  const auto pendencias = [&] {
    return Texto(
        "SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO IN (SELECT CODIGODISPOSITIVO FROM "
        "VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = " +
        std::to_string(l->Codigo) + ")");
  };
  int perguntas = 0;
  bool aceitar = true;
  t->PrepararComando = [&](const cliente::setores::TComandosDispositivos&, const QString&, QString& parametros) {
    ++perguntas;
    parametros = "5";
    return aceitar;
  };
  const std::string antes = pendencias();
  teste_cliente::TRespondedor respostas;
  // The fleet screen hands a pushed status of the vehicle's unit to its screen: disconnected, the
  // ignition is not known; connected again, the ignition shows.
  const auto status = [&](const char* conectado, const char* ignicao) {
    ServidorDataBase_Intf::ListaStatusVeiculo lista;
    auto& s = lista.Add();
    s.CodigoVeiculo = l->Codigo;
    s.CodigoAVL = l->CodigoAVL;
    s.Conectado = conectado;
    s.Ignicao = ignicao;
    geral->AdicionarStatus(lista);
  };
  status("F", "L");
  EXPECT_EQ(t->Conectado, "F");
  EXPECT_EQ(t->lblConectado->text(), "Desconectado");
  EXPECT_EQ(t->lblIgnicao->text(), QStringLiteral("Ig: Indisponível"));
  status("T", "L");
  EXPECT_EQ(t->lblConectado->text(), "Conectado");
  EXPECT_EQ(t->lblIgnicao->text(), "Ig: Ligada");
  // Disconnected: the message, nothing asked, nothing stored.
  status("F", "");
  EXPECT_EQ(t->StatusIgnicao, "L");
  t->ExecutarComandoMenu(item);
  EXPECT_EQ(perguntas, 0);
  EXPECT_EQ(pendencias(), antes);
  EXPECT_TRUE(respostas.Textos().contains(
      QStringLiteral("O comando não pode ser enviado para o dispositivo!\rO dispositivo está desconectado!")))
      << respostas.Textos().join(" | ").toStdString();
  // Connected, the dialog cancelled: nothing stored.
  t->AtualizarStatusConexao("T", "L");
  aceitar = false;
  t->ExecutarComandoMenu(item);
  EXPECT_EQ(perguntas, 1);
  EXPECT_EQ(pendencias(), antes);
  // Sent: a 'P' row with the parameter text and its status window, which follows the unit.
  aceitar = true;
  t->ExecutarComandoMenu(item);
  const auto janelas = t->findChildren<cliente::setores::TfrmPendenciasStatus*>();
  ASSERT_EQ(janelas.size(), 1);
  const int64_t codigo = janelas[0]->CodigoPendencia;
  EXPECT_EQ(
      Texto("SELECT STATUS || '/' || PARAMETROS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = " + std::to_string(codigo)),
      "P/5");
  EXPECT_EQ(janelas[0]->sgProgressoStatus->format(), "Pendente");
  ASSERT_EQ(t->NovasPendencias.size(), 1u);
  struct Passo {
    ServidorDataBase_Intf::StatusPendencia status;
    int64_t codigo;
    const char* texto;
  };
  const Passo passos[] = {{ServidorDataBase_Intf::StatusPendencia_spCarregado, codigo, "Processando"},
                          {ServidorDataBase_Intf::StatusPendencia_spExecutando, codigo + 100000, "Processando"},
                          {ServidorDataBase_Intf::StatusPendencia_spExecutando, codigo, "Executando"}};
  for (const Passo& p : passos) {
    ServidorDataBase_Intf::TNovaPendencia e;
    e.Codigo = p.codigo;
    e.CodigoVeiculo = l->Codigo;
    e.CodigoDispositivo = l->CodigoAVL;
    e.Status = p.status;
    e.Mensagem = "Comando";
    t->AtualizarPendenciasInternas(e);
    EXPECT_EQ(janelas[0]->sgProgressoStatus->format(), p.texto) << p.codigo;
  }
  // A command the server refuses (no such command for the unit: it answers -1) is not sent: 0, no window.
  EXPECT_EQ(t->EnviarComandoServidor(0, 0, "", "DIN", "00:00", "F", "5", "", "", "", "Nenhum"), 0);
  EXPECT_EQ(t->findChildren<cliente::setores::TfrmPendenciasStatus*>().size(), 1);
  // A server that does not answer within the wait: 0, no window, no pendency kept.
  t->TempoLimiteServidor = std::chrono::milliseconds(0);
  t->NovasPendencias.clear();
  const auto& din = *t->ComandosMenu.at(static_cast<size_t>(item->property("Tag").toInt()));
  EXPECT_EQ(t->EnviarComandoServidor(din.CodigoDispositivo, din.CodigoComando, "", din.RespostaComando,
                                     din.TimeOutReconexao, din.AguardarReconexao, "5", din.IdentificadorTecnologia,
                                     din.IdentificadorDispositivo, din.IdentificadorComando, item->text()),
            0);
  EXPECT_EQ(t->findChildren<cliente::setores::TfrmPendenciasStatus*>().size(), 1);
  EXPECT_TRUE(t->NovasPendencias.empty());
  t->TempoLimiteServidor.reset();
  // Stopping real time goes out while the unit is disconnected.
  const QVariant ttr = t->actPararTempoReal->property("Indice");
  ASSERT_TRUE(ttr.isValid()) << "no TTR command in the operation";
  const auto& k = *t->ComandosAcoes.at(static_cast<size_t>(ttr.toInt()));
  t->AtualizarStatusConexao("F", "D");
  EXPECT_GT(t->EnviarComandoServidor(k.CodigoDispositivo, k.CodigoComando, "", k.RespostaComando, k.TimeOutReconexao,
                                     k.AguardarReconexao, "", k.IdentificadorTecnologia, k.IdentificadorDispositivo,
                                     k.IdentificadorComando, t->actPararTempoReal->text()),
            0);
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO >= " + std::to_string(codigo));
}

// A pendency event reaches only the status windows of its pendency; a finished stop of real
// time reaches the start's windows too; a window gone is passed over.
TEST_F(TelaRastreamentoVeiculo, EventoDePendenciaSoNasSuasJanelas) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  namespace sdb = ServidorDataBase_Intf;
  using cliente::setores::TfrmPendenciasStatus;
  auto* din = new TfrmPendenciasStatus(t, "DIN", 910000001, "Dados Instantaneos");
  auto* outro = new TfrmPendenciasStatus(t, "DIN", 910000002, "Outro Comando");
  auto* itr = new TfrmPendenciasStatus(t, "ITR", 910000003, "Iniciar Tempo Real");
  for (auto* w : {din, outro, itr}) t->EmbutirStatusPendencia(w);
  const auto evento = [&](int64_t codigo, sdb::StatusPendencia status, const char* resposta, const char* mensagem,
                          const char* pacotes = "",
                          sdb::ResultadoPendencia resultado = sdb::ResultadoPendencia_rpSucesso) {
    sdb::TNovaPendencia e;
    e.Codigo = codigo;
    e.CodigoVeiculo = l->Codigo;
    e.Status = status;
    e.RespostaComando = resposta;
    e.Mensagem = mensagem;
    e.Pacotes = pacotes;
    e.Resultado = resultado;
    t->AtualizarPendenciasInternas(e);
  };
  struct Caso {
    const char* mensagem;
    const char* pacotes;
    QString formato, texto;
  };
  // The same message after the packets' text shows again.
  const Caso casos[] = {{"Executando agora", "", "Executando", "Executando agora"},
                        {"Executando agora", "1 de 4", "Recebendo", "Dados Instantaneos\nPacotes 1 de 4"},
                        {"Executando agora", "", "Executando", "Executando agora"}};
  for (const Caso& c : casos) {
    evento(910000001, sdb::StatusPendencia_spExecutando, "DIN", c.mensagem, c.pacotes);
    EXPECT_EQ(din->sgProgressoStatus->format(), c.formato) << c.pacotes;
    EXPECT_EQ(din->lblComando->toPlainText(), c.texto) << c.pacotes;
  }
  EXPECT_EQ(outro->sgProgressoStatus->format(), "Pendente");
  EXPECT_EQ(outro->lblComando->toPlainText(), "Outro Comando");
  // The stop of real time failed: the start's window loses its gauge, the others keep theirs.
  evento(910000099, sdb::StatusPendencia_spExecutado, "TTR", "Comando", "", sdb::ResultadoPendencia_rpFalha);
  EXPECT_TRUE(itr->sgProgressoStatus->isHidden());
  EXPECT_FALSE(din->sgProgressoStatus->isHidden());
  EXPECT_FALSE(outro->sgProgressoStatus->isHidden());
  // A window gone (its panel closed with it) is passed over; the other one still follows its events.
  QPointer<TfrmPendenciasStatus> fora(din);
  delete din->parentWidget();
  ASSERT_TRUE(fora.isNull());
  evento(910000001, sdb::StatusPendencia_spCarregado, "DIN", "Comando");
  evento(910000002, sdb::StatusPendencia_spCarregado, "DIN", "Comando");
  EXPECT_EQ(outro->sgProgressoStatus->format(), "Processando");
}

TEST_F(TelaRastreamentoVeiculo, HistoricoDoPeriodoPerguntasBaixaERecarga) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  // Ten stored points on 02/01/2031, a minute apart, 65 minutes of silence after the fifth: two trips
  // under a link time of one hour.
  TLigacaoUmaHora ligacao(*this, l->CodigoOperacao);
  InserirPontos(*l, 0, 10, "2031-01-02 10:00:00", 5, 65);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const double dia = plataforma::CodificarDataHora(2031, 1, 2, 0, 0, 0, 0);
  TfrmRastreamentoVeiculoWeb::TPedidoHistorico pedido;
  t->EscolherPeriodo = [&] { return std::optional(pedido); };
  QStringList parametrosBaixa;
  t->PrepararComando = [&](const cliente::setores::TComandosDispositivos&, const QString&, QString& p) {
    p.clear();
    parametrosBaixa << p;
    return true;
  };
  // The 4-day question: exactly 4 days asks, 3 days 23 hours does not ("&Não" ends there).
  struct Caso {
    double dias;
    bool pergunta;
  };
  for (const Caso& c : {Caso{4, true}, Caso{3 + 23.0 / 24, false}}) {
    teste_cliente::TRespondedor respostas({"&Não"});
    pedido = {dia - c.dias + 0.5, dia + 0.5, true, true, false};
    t->actHistoricoPeriodoExecute();
    EXPECT_EQ(respostas.Textos().contains(QStringLiteral("O processamento deste histórico irá demorar alguns minutos "
                                                         "devido a quantidade de informações!\rDeseja continuar "
                                                         "assim mesmo?")),
              c.pergunta)
        << c.dias;
  }
  // Stored history covering the period, download allowed: shown without a question.
  {
    teste_cliente::TRespondedor respostas;
    t->AtualizarStatusConexao("T", "L");
    pedido = {dia + 10.0 / 24, dia + 10.05 / 24, true, false, false};
    t->actHistoricoPeriodoExecute();
    EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join(" | ").toStdString();
    EXPECT_EQ(t->Historicos.Count(), 1);
    EXPECT_EQ(t->PendenciaBaixa, 0);
    // Asked again without clearing: added to the track shown, which is not drawn twice.
    pedido.Limpar = false;
    t->actHistoricoPeriodoExecute();
    EXPECT_EQ(t->Historicos.Count(), 2);
    auto f = t->Pagina()->Chamar("dadosHistorico", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    EXPECT_EQ(QJsonDocument::fromJson(f.result().toUtf8()).array().size(), 2);
  }
  // Past the last stored point: a disconnected unit is told, then the stored points show.
  {
    teste_cliente::TRespondedor respostas({"&Sim"});
    t->AtualizarStatusConexao("F", "D");
    pedido = {dia + 10.0 / 24, dia + 1, true, false, false};
    t->actHistoricoPeriodoExecute();
    EXPECT_TRUE(respostas.Textos().contains(QStringLiteral(
        "O comando não pode ser enviado para o dispositivo!\rO dispositivo está desconectado!\r\nDeseja visualizar os "
        "pontos já baixados?")))
        << respostas.Textos().join(" | ").toStdString();
    EXPECT_EQ(t->Historicos.Count(), 2);
  }
  // Connected: the download goes from the last stored point to the end.
  const std::string antes = Texto("SELECT COALESCE(MAX(CODIGO), 0) FROM COMANDOS_DISPOSITIVOS");
  {
    teste_cliente::TRespondedor respostas;
    t->AtualizarStatusConexao("T", "L");
    t->actHistoricoPeriodoExecute();
    ASSERT_GT(t->PendenciaBaixa, 0) << respostas.Textos().join(" | ").toStdString();
    EXPECT_EQ(
        Texto("SELECT RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = " + std::to_string(t->PendenciaBaixa)),
        "BHR");
    EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = " +
                    std::to_string(t->PendenciaBaixa)),
              "DataInicial=02/01/2031 11:14:00\rDataFinal=03/01/2031 00:00:00");
  }
  // The finished download draws the period once: three more points on the second trip, no copies.
  InserirPontos(*l, 10, 13, "2031-01-02 10:00:00", 0, 65);
  for (int vez = 0; vez < 2; ++vez) {
    t->RecarregarHistoricoBaixado();
    ASSERT_EQ(t->Historicos.Count(), 2) << vez;
    EXPECT_EQ(t->Historicos.GetItem(1)->Pontos.Count(), 8) << vez;
    auto f = t->Pagina()->Chamar("dadosHistorico", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    EXPECT_EQ(QJsonDocument::fromJson(f.result().toUtf8()).array().size(), 2) << vez;
  }
  // Statistics: from the first point to the last, at a steady pace.
  const auto linhas = t->LinhasEstatisticas();
  ASSERT_EQ(linhas.size(), 12u);
  EXPECT_EQ(linhas[2].second, "01h17m");
  EXPECT_NE(linhas[5].second, "0 Km/h");
  // A cut track of two places at the same instant: no moving time, the speeds read 0.
  {
    cliente::web::GArrayLatLng pontos;
    pontos.AddPonto(-25.43, -49.27, dia, 0, 0, "", "");
    pontos.AddPonto(-25.44, -49.27, dia, 0, 0, "", "");
    t->Historicos.Itens.clear();
    t->Historicos.Add(std::make_unique<cliente::web::GHistorico>(std::move(pontos), "{}"));
    t->HistoricoRecortado = true;
    const auto parado = t->LinhasEstatisticas();
    EXPECT_EQ(parado[5].second, "0 Km/h");
    EXPECT_EQ(parado[11].second, "0 Km/h");
  }
  Executar("DELETE FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO > " + antes);
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " + antes);
}

TEST_F(TelaRastreamentoVeiculo, BaixaDeUnidadeSemHistoricoComecaEm2000) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  // A unit of the demonstration fleet that never stored a point.
  const cliente::TfrmRastreamentoGeralWeb::TLinhaVeiculo* l = nullptr;
  for (const auto& o : geral->Linhas())
    if (!l && Texto("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = " +
                    std::to_string(o.CodigoAVL)) == "0")
      l = &o;
  ASSERT_NE(l, nullptr) << "every unit has history";
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->actHistoricoPeriodo->property("Indice").isValid()) << "no BHR in the vehicle's operation";
  t->PrepararComando = [](const cliente::setores::TComandosDispositivos&, const QString&, QString& p) {
    p.clear();
    return true;
  };
  const double dia = plataforma::CodificarDataHora(2031, 1, 5, 0, 0, 0, 0);
  t->EscolherPeriodo = [&] {
    return std::optional(TfrmRastreamentoVeiculoWeb::TPedidoHistorico{dia, dia + 0.5, true, false, false});
  };
  const std::string antes = Texto("SELECT COALESCE(MAX(CODIGO), 0) FROM COMANDOS_DISPOSITIVOS");
  teste_cliente::TRespondedor respostas;
  t->AtualizarStatusConexao("T", "L");
  t->actHistoricoPeriodoExecute();
  ASSERT_GT(t->PendenciaBaixa, 0) << respostas.Textos().join(" | ").toStdString();
  EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = " +
                  std::to_string(t->PendenciaBaixa)),
            "DataInicial=01/01/2000 00:00:00\rDataFinal=05/01/2031 12:00:00");
  // Nothing stored yet: no track, no question.
  EXPECT_EQ(t->Historicos.Count(), 0);
  EXPECT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join(" | ").toStdString();
  Executar("DELETE FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO > " + antes);
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " + antes);
}

TEST_F(TelaRastreamentoVeiculo, TemperaturasEPesosDoHistorico) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TLigacaoUmaHora ligacao(*this, l->CodigoOperacao);
  // A point at 09:50 with a reading of -5, then five points from 10:00; readings of 20 on the
  // second, 99 (not valid) on the third and 25 on the fifth.
  InserirPontos(*l, 0, 1, "2031-01-03 09:50:00", 1, 0);
  InserirPontos(*l, 1, 6, "2031-01-03 09:59:00", 6, 0);
  const auto codigo = [&](const char* hora) {
    return Texto(std::string("SELECT CODIGO FROM RASTREAMENTO_HISTORICO WHERE DATAHORA = TIMESTAMP '2031-01-03 ") +
                 hora + "' AND CODIGOVEICULO = " + std::to_string(l->Codigo));
  };
  const std::pair<const char*, const char*> leituras[] = {
      {"09:50:00", "-5"}, {"10:01:00", "20"}, {"10:02:00", "99"}, {"10:04:00", "25"}};
  for (const auto& [hora, valor] : leituras)
    Executar("INSERT INTO RASTREAMENTO_HISTORICO_TEMP (CODIGOHISTORICO, SENSOR1) VALUES (" + codigo(hora) + ", " +
             valor + ")");
  // Weights: 1200 before the start, 1500 on the second point, no number on the third, -99999 (no
  // reading) on the fourth, 900 on the fifth.
  const std::pair<const char*, const char*> pesos[] = {
      {"09:50:00", "1200"}, {"10:01:00", "1500"}, {"10:02:00", "x"}, {"10:03:00", "-99999"}, {"10:04:00", "900"}};
  for (const auto& [hora, valor] : pesos)
    Executar(
        "INSERT INTO RASTREAMENTO_HISTORICO_INFO (CODIGOHISTORICO, IDENTIFICADOR, VALOR, UNIDADE_MEDIDA_ID) "
        "VALUES (" +
        codigo(hora) + ", 'PESO', '" + valor + "', 'kg')");
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->MostrarTemperatura = true;
  const double dia = plataforma::CodificarDataHora(2031, 1, 3, 0, 0, 0, 0);
  t->EscolherPeriodo = [&] {
    return std::optional(TfrmRastreamentoVeiculoWeb::TPedidoHistorico{dia + 10.0 / 24, dia + 11.0 / 24, true, true});
  };
  t->actHistoricoPeriodoExecute();
  ASSERT_EQ(t->Historicos.Count(), 1);
  const auto& pontos = t->Historicos.GetItem(0)->Pontos;
  ASSERT_EQ(pontos.Count(), 5);
  const double esperados[] = {-5, 20, 20, 20, 25};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pontos.GetItems(i).Temperatura1, esperados[i]) << i;
  EXPECT_EQ(pontos.GetItems(0).Temperatura2, -999);
  const int32_t pesosEsperados[] = {1200, 1500, 1500, 1500, 900};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pontos.GetItems(i).ValorInformacao, pesosEsperados[i]) << i;
    EXPECT_EQ(pontos.GetItems(i).UnidadeInformacao, "kg") << i;
  }
  for (const char* tabela : {"RASTREAMENTO_HISTORICO_TEMP", "RASTREAMENTO_HISTORICO_INFO"})
    Executar(std::string("DELETE FROM ") + tabela +
             " WHERE CODIGOHISTORICO IN (SELECT CODIGO FROM RASTREAMENTO_HISTORICO WHERE DATAHORA >= TIMESTAMP "
             "'2031-01-01 00:00:00')");
}

TEST_F(TelaRastreamentoVeiculo, OpcoesDoHistoricoENasDuasCamadas) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN", true));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TLigacaoUmaHora ligacao(*this, l->CodigoOperacao);
  InserirPontos(*l, 0, 10, "2031-01-04 10:00:00", 5, 65);
  // A satellite correction area over the first trip's points moves them 0.001 degrees north.
  auto* areas = dynamic_cast<cliente::web::TAreasCorrecaoGoogle*>(dm->Correcao());
  ASSERT_NE(areas, nullptr);
  cliente::web::GArrayLatLng seis;
  for (const auto& [lat, lng] : {std::pair(-25.40, -49.30), std::pair(-25.45, -49.25), std::pair(-25.42, -49.20)}) {
    seis.AddPonto(lat, lng, 0, 0, 0, "", "");
    seis.AddPonto(lat + 0.001, lng, 0, 0, 0, "", "");
  }
  cliente::web::GCalibrador calibrador;
  calibrador.Calcular(seis);
  constexpr int kArea = 990066;
  auto area = std::make_unique<cliente::web::TAreaGoogle>(kArea, "red", "teste", "S");
  for (const auto& [x, y] : {std::pair(-49.28, -25.4305), std::pair(-49.26, -25.4305), std::pair(-49.26, -25.4255),
                             std::pair(-49.28, -25.4255)})
    area->AdicionarPonto(x, y);
  area->Correcao = std::make_unique<cliente::web::TCorrecaoGoogle>(calibrador, "teste");
  areas->Areas.Add(std::move(area));
  struct Remover {
    cliente::web::TAreasCorrecaoGoogle* a;
    ~Remover() { a->Areas.Remover(kArea); }
  } remover{areas};

  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const double dia = plataforma::CodificarDataHora(2031, 1, 4, 0, 0, 0, 0);
  t->EscolherPeriodo = [&] {
    return std::optional(TfrmRastreamentoVeiculoWeb::TPedidoHistorico{dia + 10.0 / 24, dia + 12.0 / 24, true, true});
  };
  t->actHistoricoPeriodoExecute();
  ASSERT_EQ(t->Historicos.Count(), 2);
  const auto historico = [&] {
    auto f = t->Pagina()->Chamar("dadosHistorico", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).array() : QJsonArray();
  };
  // The vector map shows the points as stored; the satellite the first trip moved, the second
  // (outside the area) as stored.
  QJsonArray v = historico();
  ASSERT_EQ(v.size(), 2);
  EXPECT_NEAR(v[0].toObject()["primeiro"].toObject()["lat"].toDouble(), -25.43, 1e-6);
  ASSERT_TRUE(t->Pagina()->Chamar("setMapType", "[\"S\"]").isValid());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "estado")["tipo"].toString() == "S"; }));
  QJsonArray sat = historico();
  ASSERT_EQ(sat.size(), 2);
  EXPECT_NEAR(sat[0].toObject()["primeiro"].toObject()["lat"].toDouble(), -25.429, 1e-5);
  EXPECT_NEAR(sat[1].toObject()["primeiro"].toObject()["lat"].toDouble(),
              v[1].toObject()["primeiro"].toObject()["lat"].toDouble(), 1e-9);
  // Only a track (or stops) the area moves carries the satellite's form.
  EXPECT_FALSE(t->MontarTrajetoJS(*t->Historicos.GetItem(0))["pontosS"].is_null());
  EXPECT_TRUE(t->MontarTrajetoJS(*t->Historicos.GetItem(1))["pontosS"].is_null());
  {
    cliente::web::GListaPontosParada paradas(0, 1);
    auto p = std::make_unique<cliente::web::GPontoParada>();
    p->Latitude = -25.43;
    p->Longitude = -49.27;
    p->Inicio = 0.5;
    paradas.Adicionar(p);
    const auto j = t->MontarParadasJS(&paradas);
    EXPECT_NEAR(j[1][0]["latlng"]["lat"].get<double>(), -25.429, 1e-5);
    paradas.Itens[0]->Latitude = -25.0;
    EXPECT_TRUE(t->MontarParadasJS(&paradas)[1].is_null());
  }
  Pagina(t, "setMapType");  // no argument: back to the vector map
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "estado")["tipo"].toString() == "V"; }));

  // The page's tolerance comes through GetCompressao; a value that is no number fails the page's
  // promise and keeps it.
  t->Compressao = -1;
  t->AtualizarCompressao();
  EXPECT_GT(t->Compressao, 0);
  const int compressao = t->Compressao;
  t->Pagina()->page()->runJavaScript(
      "NorvaleMapa.external.GetCompressao('x').then(() => NorvaleMapa.definirCampo('c', 'aceito'), "
      "() => NorvaleMapa.definirCampo('c', 'recusado'))");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !t->Pagina()->Estado().Campo("c").isEmpty(); }));
  EXPECT_EQ(t->Pagina()->Estado().Campo("c"), "recusado");
  EXPECT_EQ(t->Compressao, compressao);

  // "Localizar Fim" centres the last point of the last trip.
  t->actOpcoesHistoricoFimExecute();
  const auto& ultimo = t->Historicos.Last()->Pontos.Last();
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    const QJsonObject e = Pagina(t, "estado");
    return std::fabs(e["lat"].toDouble() - ultimo.Latitude) < 1e-6;
  }));
  // "Localizar Data Hora" in the silence between the trips: the message, nothing moves.
  {
    teste_cliente::TRespondedor respostas;
    t->EscolherDataHora = [&](double) { return std::optional(dia + 10.5 / 24); };
    t->actOpcoesHistoricoDatahoraExecute();
    EXPECT_TRUE(respostas.Textos().contains(QStringLiteral("Nenhum histórico encontrado no período.")));
  }

  // Speed excesses: the dialog starts from the settings (50, above), the choice is kept; a
  // cancelled dialog draws nothing.
  std::vector<std::pair<int, int>> perguntas;
  std::optional<std::pair<int, int>> resposta;
  t->EscolherExcesso = [&](int limite, int operador) {
    perguntas.emplace_back(limite, operador);
    return resposta;
  };
  const auto excessos = [&] { return Pagina(t, "dadosCamadas")["excessos"].toObject()["polylines"].toInt(); };
  t->actOpcoesHistoricoExcessosVelocidadeExecute();
  resposta = std::pair(30, 0);
  t->actOpcoesHistoricoExcessosVelocidadeExecute();
  t->actOpcoesHistoricoExcessosVelocidadeExecute();
  EXPECT_EQ(perguntas, (std::vector<std::pair<int, int>>{{50, 0}, {50, 0}, {30, 0}}));
  EXPECT_EQ(excessos(), 2);  // every point at 30, one run per trip
  t->actRemoverExcessosVelocidadeExecute();
  EXPECT_EQ(excessos(), 0);

  // Hiding the history takes its layers off the map; showing brings them back.
  t->actMostrarEsconderHistoricoExecute();
  EXPECT_FALSE(t->HistoricoVisivel);
  EXPECT_EQ(t->ItemMenu(160)->text(), QStringLiteral("Mostrar Histórico"));
  t->actMostrarEsconderHistoricoExecute();
  EXPECT_TRUE(t->HistoricoVisivel);
}

TEST(FormatosRastreamentoVeiculo, SentidosACada200Metros) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<double, double>> passos;  // degrees added to the last point
    std::vector<std::string> setas;
  };
  const Caso casos[] = {
      {"norte", {{0.01, 0}}, {"\"0\""}},   {"sul", {{-0.01, 0}}, {"\"60\""}},
      {"oeste", {{0, -0.01}}, {"\"30\""}}, {"quase norte", {{0.01, -0.0002}}, {"\"0\""}},
      {"curto", {{0.001, 0}}, {}},         {"soma de passos", {{0.001, 0}, {0.001, 0}, {0.001, 0}}, {"\"0\""}},
  };
  for (const Caso& c : casos) {
    cliente::web::GArrayLatLng pontos;
    double lat = -25, lng = -49;
    pontos.AddPonto(lat, lng, 0, 0, 0, "", "");
    for (const auto& [dlat, dlng] : c.passos) pontos.AddPonto(lat += dlat, lng += dlng, 0, 0, 0, "", "");
    const auto setas = TfrmRastreamentoVeiculoWeb::CalcularSentidos(pontos, 200);
    std::vector<std::string> textos;
    for (const auto& p : setas.Items) textos.push_back(p.Texto);
    EXPECT_EQ(textos, c.setas) << c.nome;
  }
}

// Tracks of points a minute apart from the given speeds, one track per list.
cliente::web::GArrayHistorico Trilhas(const std::vector<std::vector<int>>& velocidades, double inicio = 10) {
  cliente::web::GArrayHistorico r;
  int n = 0;
  for (const auto& v : velocidades) {
    cliente::web::GArrayLatLng pontos;
    for (int x : v) {
      pontos.AddPonto(-25 + n * 0.001, -49, inicio + n / 1440.0, x, 0, "", "");
      ++n;
    }
    r.Add(std::make_unique<cliente::web::GHistorico>(std::move(pontos), "{}"));
    n += 60;  // an hour between tracks
  }
  return r;
}

TEST(FormatosRastreamentoVeiculo, ExcessosDeVelocidade) {
  struct Caso {
    const char* nome;
    std::vector<std::vector<int>> velocidades;
    int limite;
    bool maior;
    std::vector<std::vector<int>> linhas;  // the speeds of each polyline's points
  };
  const Caso casos[] = {
      {"no limite conta", {{40, 50, 40}}, 50, true, {{40, 50}}},
      {"duas corridas", {{60, 60, 10, 70}}, 50, true, {{60, 60}, {10, 70}}},
      {"desde o primeiro ponto", {{60, 60, 10}}, 50, true, {{60, 60}}},
      {"uma por trilha", {{10, 60}, {60, 10}}, 50, true, {{10, 60}, {60}}},
      {"abaixo", {{60, 20, 30, 60}}, 30, false, {{60, 20, 30}}},
      {"nenhum", {{10, 20}}, 50, true, {}},
  };
  for (const Caso& c : casos) {
    const auto trilhas = Trilhas(c.velocidades);
    auto linhas = TfrmRastreamentoVeiculoWeb::ExcessosVelocidade(trilhas, c.limite, c.maior);
    std::vector<std::vector<int>> obtidas;
    for (const auto& l : linhas.Itens) {
      obtidas.emplace_back();
      for (const auto& p : l->Pontos.Items) obtidas.back().push_back(p.Velocidade);
      EXPECT_NE(l->Opcoes.find("strokeColor:\"blue\""), std::string::npos) << c.nome;
    }
    EXPECT_EQ(obtidas, c.linhas) << c.nome;
  }
}

TEST(FormatosRastreamentoVeiculo, LocalizarDataHoraEPontosDeParada) {
  // Two tracks: 10:00-10:04 and 11:05-11:09 (days from 10).
  const auto trilhas = Trilhas({{30, 30, 30, 30, 30}, {30, 30, 30, 30, 30}});
  const double t0 = 10, minuto = 1 / 1440.0;
  struct Caso {
    const char* nome;
    double instante;
    std::optional<std::pair<int, int>> achado;
  };
  const Caso casos[] = {{"primeiro ponto", t0, std::pair(0, 0)},
                        {"meio da primeira", t0 + 2.5 * minuto, std::pair(0, 3)},
                        {"primeiro da segunda", t0 + 65 * minuto, std::pair(1, 0)},
                        {"na lacuna", t0 + 30 * minuto, std::nullopt},
                        {"depois do fim", t0 + 200 * minuto, std::nullopt},
                        {"antes do início", t0 - minuto, std::nullopt}};
  for (const Caso& c : casos)
    EXPECT_EQ(TfrmRastreamentoVeiculoWeb::LocalizarDataHora(trilhas, c.instante, 0), c.achado) << c.nome;

  // Stops of 5, 10 and 20 minutes: "greater" takes those of at least the time, "smaller" those
  // of at most it; a moving point is never one.
  cliente::web::GArrayLatLng pontos;
  const double paradas[] = {0, 5, 10, 20, 0};
  for (int i = 0; i < 5; ++i)
    pontos.AddPonto(-25 + i * 0.01, -49, t0 + i * 30 * minuto, 0, paradas[i] * minuto, "", "");
  const auto tempos = [&](bool maior) {
    std::vector<long long> r;
    const auto lista = TfrmRastreamentoVeiculoWeb::CalcularPontosParada(pontos, maior, 10 * minuto);
    for (const auto& p : lista->Itens) r.push_back(std::llround(p->Tempo / minuto));
    return r;
  };
  EXPECT_EQ(tempos(true), (std::vector<long long>{10, 20}));
  EXPECT_EQ(tempos(false), (std::vector<long long>{5, 10}));
}

TEST(FormatosRastreamentoVeiculo, DistanciaEIntervalo) {
  struct Caso {
    double metros;
    const char* texto;
  };
  for (const Caso& c : {Caso{0, "0m"}, Caso{-3, "0m"}, Caso{999.6, "1000m"}, Caso{1000, "1000m"}, Caso{1001, "1.00Km"},
                        Caso{12345, "12.35Km"}})
    EXPECT_EQ(TfrmRastreamentoVeiculoWeb::FormatarDistancia(c.metros).toStdString(), c.texto) << c.metros;
  struct Intervalo {
    double dias;
    const char* texto;
  };
  for (const Intervalo& c : {Intervalo{25.5 / 24, "01d01h30m"}, Intervalo{0, ""}, Intervalo{1, "24h"},
                             Intervalo{59.0 / 1440, "59m"}, Intervalo{-(2.0 + 5.0 / 86400), "02d05s"}})
    EXPECT_EQ(TfrmRastreamentoVeiculoWeb::FormatarIntervalo(10, 10 + c.dias).toStdString(), c.texto) << c.dias;
}

TEST_F(TelaRastreamentoVeiculo, UltimosPontosEmDuasViagensBalaoEExportacao) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  // The unit's last 100 points: 50 a minute apart, 61 minutes of silence, 50 more; the 21st and
  // the 71st stopped for the minute up to the next point, a stop under the operation's 30 s.
  TLigacaoUmaHora ligacao(*this, l->CodigoOperacao);
  InserirPontos(*l, 0, 100, "2031-01-01 10:00:00", 50, 61);
  Executar(
      fmt::format("UPDATE RASTREAMENTO_HISTORICO SET PARADO = 'T' WHERE CODIGOVEICULO = {} AND DATAHORA >= "
                  "TIMESTAMP '2031-01-01 00:00:00' AND LATITUDE IN (-25410000, -25360000)",
                  l->Codigo));
  const std::string operacao = std::to_string(l->CodigoOperacao);
  const std::string parada = Texto(
      "SELECT COALESCE(TEMPOPARADA, '') || ';' || COALESCE(OPERADOR, '') FROM "
      "OPERACOES WHERE CODIGO = " +
      operacao);
  Executar("UPDATE OPERACOES SET TEMPOPARADA = '00:00:30', OPERADOR = 'T' WHERE CODIGO = " + operacao);
  struct TVolta {
    std::function<void()> f;
    ~TVolta() { f(); }
  } volta{[&] {
    const auto p = parada.find(';');
    const auto campo = [](const std::string& v) { return v.empty() ? std::string("NULL") : "'" + v + "'"; };
    Executar("UPDATE OPERACOES SET TEMPOPARADA = " + campo(parada.substr(0, p)) +
             ", OPERADOR = " + campo(parada.substr(p + 1)) + " WHERE CODIGO = " + operacao);
  }};
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->actHistoricoUltimosPontosExecute();
  ASSERT_EQ(t->Historicos.Count(), 2);
  EXPECT_EQ(t->Historicos.GetItem(0)->Pontos.Count(), 50);
  // Each trip has its own stop, on the page too.
  for (int k = 0; k < 2; ++k) {
    const auto* paradas = t->Historicos.GetItem(k)->Paradas.get();
    ASSERT_NE(paradas, nullptr) << k;
    ASSERT_EQ(paradas->Count(), 1) << k;
    EXPECT_NEAR(paradas->Itens[0]->Latitude, k == 0 ? -25.41 : -25.36, 1e-9) << k;
  }
  auto f = t->Pagina()->Chamar("dadosHistorico", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  const QJsonArray trilhas = QJsonDocument::fromJson(f.result().toUtf8()).array();
  ASSERT_EQ(trilhas.size(), 2);
  EXPECT_EQ(trilhas[0].toObject()["cor"].toString(), "red");
  EXPECT_EQ(trilhas[1].toObject()["cor"].toString(), "blue");
  for (int k = 0; k < 2; ++k) {
    const QJsonObject o = trilhas[k].toObject();
    EXPECT_EQ(o["paradas"].toInt(), 1) << k;
    EXPECT_NEAR(o["primeiraParada"].toObject()["lat"].toDouble(), k == 0 ? -25.41 : -25.36, 1e-9) << k;
  }
  // The trips' panel lists both in their colours, each line coloured as its trip; the wait
  // message shown while drawing is gone.
  const auto painel = [&] {
    auto r = t->Pagina()->Chamar("dadosPainelViagens", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return r.isFinished(); }, 30s));
    return r.isFinished() ? QJsonDocument::fromJson(r.result().toUtf8()).object() : QJsonObject();
  };
  {
    const QJsonObject p = painel();
    EXPECT_TRUE(p["visivel"].toBool());
    EXPECT_TRUE(p["mensagem"].isNull()) << p["mensagem"].toString().toStdString();
    const QJsonArray v = p["viagens"].toArray();
    ASSERT_EQ(v.size(), 2);
    const char* cores[] = {"red", "blue"};
    for (int k = 0; k < 2; ++k) {
      const QJsonObject o = v[k].toObject();
      EXPECT_TRUE(o["texto"].toString().startsWith(QStringLiteral("%1ª Viagem ").arg(k + 1))) << k;
      EXPECT_TRUE(o["texto"].toString().contains("Km")) << o["texto"].toString().toStdString();
      EXPECT_EQ(o["cor"].toString(), cores[k]);
      EXPECT_EQ(o["linha"].toString(), cores[k]);
      EXPECT_TRUE(o["visivel"].toBool());
    }
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    t->grab().save(destino + "/rastreamento_veiculo_viagens.png");
  }
  // The balloon of a segment of the first trip, and of indexes the tracks do not have.
  const auto p = [&](int i) { return t->Historicos.GetItem(0)->Pontos.GetItems(i); };
  const QString balao = t->InfoHistorico(0, 3, p(2).Latitude, p(2).Longitude, p(3).Latitude, p(3).Longitude);
  EXPECT_TRUE(balao.startsWith("<b>Informações do trajeto 3</b><br/>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("Velocidade Máxima: <b>30Km/h</b>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("Tempo: <b>01m00s</b>")) << balao.toStdString();
  EXPECT_EQ(t->InfoHistorico(2, 0, 0, 0, 0, 0), "IndexHistorico > Historicos.Count-1 -> 2 > 1");
  EXPECT_EQ(t->InfoHistorico(0, 50, 0, 0, 0, 0),
            "IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> 50 > 49");
  EXPECT_EQ(t->InfoHistorico(-1, 0, 0, 0, 0, 0), "");

  // XML of the second trip: the plate, one point each, a running distance.
  teste_cliente::TRespondedor respostas;
  const fs::path xml = pasta / "viagem.xml";
  t->EscolherArquivoXML = [&] { return QString::fromStdString(xml.string()); };
  t->ExportarViagemXML(1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(xml.c_str()));
  const pugi::xml_node raiz = doc.child("historico");
  EXPECT_EQ(std::string(raiz.attribute("veiculo").value()), l->Placa);
  EXPECT_EQ(std::string(raiz.attribute("inicio").value()), "01/01/2031 11:51:00");
  int pontos = 0;
  long long anterior = -1;
  for (pugi::xml_node n : raiz.children("ponto")) {
    const long long d = n.child("distancia").text().as_llong();
    EXPECT_GE(d, anterior);
    if (pontos == 0) EXPECT_EQ(d, 0);
    anterior = d;
    ++pontos;
  }
  EXPECT_EQ(pontos, 50);
  EXPECT_GT(anterior, 5000);
  // A name holding "?" is refused before anything is written.
  const fs::path ruim = pasta / "viagem?.xml";
  t->EscolherArquivoXML = [&] { return QString::fromStdString(ruim.string()); };
  t->ExportarViagemXML(1);
  EXPECT_FALSE(fs::exists(ruim));
  EXPECT_TRUE(respostas.Textos().contains(
      QStringLiteral("O nome do arquivo não pode conter qualquer um dos seguintes caracteres:\r\\ / : * ? \" < > |")))
      << respostas.Textos().join(" | ").toStdString();

  // Removing the first trip leaves the blue one, first in the menus.
  t->EliminarViagem(0);
  EXPECT_EQ(t->Historicos.Count(), 1);
  auto g = t->Pagina()->Chamar("dadosHistorico", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return g.isFinished(); }, 30s));
  EXPECT_EQ(QJsonDocument::fromJson(g.result().toUtf8()).array().size(), 1);
  {
    const QJsonArray v = painel()["viagens"].toArray();
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v[0].toObject()["texto"].toString().startsWith(QStringLiteral("1ª Viagem ")));
    EXPECT_EQ(v[0].toObject()["cor"].toString(), "blue");
  }
  QAction* xmlMenu = t->ItemMenu(172);
  ASSERT_NE(xmlMenu, nullptr);
  ASSERT_NE(xmlMenu->menu(), nullptr);
  ASSERT_EQ(xmlMenu->menu()->actions().size(), 1);
  EXPECT_EQ(xmlMenu->menu()->actions()[0]->text(), QStringLiteral("1ª Viagem"));

  // The cut: a polygon of 2 points is refused; one around the trip's middle, dropping what is
  // inside, leaves its end with the point before it.
  const auto edicao = [&](const QString& texto) {
    auto e = t->Pagina()->Chamar("definirEdicao",
                                 QString::fromStdString(nlohmann::json::array({texto.toStdString()}).dump()));
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return e.isFinished() && t->Pagina()->Estado().BufferEdicao == texto; }));
  };
  t->actEliminarHistoricoDentroExecute();
  ASSERT_NO_FATAL_FAILURE(edicao("-25.4005,-49.28;-25.3595,-49.26"));
  t->actAplicarEliminacaoExecute();
  EXPECT_TRUE(
      respostas.Textos().contains(QStringLiteral("Para criar um polígono é necessário ter no mínimo 3 pontos.")));
  EXPECT_EQ(t->Historicos.GetItem(0)->Pontos.Count(), 50);
  ASSERT_NO_FATAL_FAILURE(edicao("-25.4005,-49.28;-25.4005,-49.26;-25.3595,-49.26;-25.3595,-49.28"));
  t->actAplicarEliminacaoExecute();
  ASSERT_EQ(t->Historicos.Count(), 1);
  EXPECT_EQ(t->Historicos.GetItem(0)->Pontos.Count(), 30);
  EXPECT_NEAR(t->Historicos.GetItem(0)->Pontos.First().Latitude, -25.36, 1e-9);
  EXPECT_TRUE(t->HistoricoRecortado);
  auto h = t->Pagina()->Chamar("dadosHistorico", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return h.isFinished(); }, 30s));
  const QJsonArray cortado = QJsonDocument::fromJson(h.result().toUtf8()).array();
  ASSERT_EQ(cortado.size(), 1);
  EXPECT_EQ(cortado[0].toObject()["cor"].toString(), "red");
  EXPECT_EQ(cortado[0].toObject()["pontos"].toInt(), 30);
  // The cut's trip in the panel, in its colour.
  const QJsonArray v = painel()["viagens"].toArray();
  ASSERT_EQ(v.size(), 1);
  EXPECT_EQ(v[0].toObject()["linha"].toString(), "red");
}

}  // namespace

// ------------------------------------------------------------------ real time and periodic positions

TEST_F(TelaRastreamentoVeiculo, TempoRealIniciadoParadoEFechado) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int codigo = l->Codigo;
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(codigo);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->ComandoDaAcao(t->actIniciarTempoReal), nullptr) << "no ITR command in the operation";
  ASSERT_NE(t->ComandoDaAcao(t->actPararTempoReal), nullptr) << "no TTR command in the operation";
  const std::string desde = Texto("SELECT GEN_ID(GEN_COMANDOS_DISPOSITIVOS, 0) FROM RDB$DATABASE");
  const auto comandos = [&] {
    const std::string r = Texto(
        "SELECT LIST(RESPOSTACOMANDO, ',') FROM (SELECT RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " +
        desde +
        " AND CODIGODISPOSITIVO IN (SELECT CODIGODISPOSITIVO FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = " +
        std::to_string(codigo) + ") ORDER BY CODIGO)");
    return r == "<null>" ? std::string() : r;
  };

  // Disconnected: start refuses with the two lines, nothing goes out.
  t->AtualizarStatusConexao("F", "D");
  {
    teste_cliente::TRespondedor r;
    t->actTempoRealExecute();
    EXPECT_TRUE(r.Textos().contains(
        QStringLiteral("O comando não pode ser enviado para o dispositivo!\r O dispositivo está desconectado!")))
        << r.Textos().join(" | ").toStdString();
  }
  EXPECT_FALSE(t->TempoRealAtivo);
  // Connected, the confirmation cancelled: nothing.
  t->AtualizarStatusConexao("T", "L");
  {
    teste_cliente::TRespondedor r({"Cancelar"});
    t->actTempoRealExecute();
    ASSERT_EQ(r.Textos().size(), 1);
    EXPECT_TRUE(r.Textos()[0].startsWith("Realmente deseja executar o comando:\r'")) << r.Textos()[0].toStdString();
  }
  EXPECT_FALSE(t->TempoRealAtivo);
  EXPECT_EQ(comandos(), "");
  // Confirmed: an "ITR" goes out and waits among the pendencies.
  {
    teste_cliente::TRespondedor r({"OK"});
    t->actTempoRealExecute();
  }
  EXPECT_TRUE(t->TempoRealAtivo);
  EXPECT_EQ(comandos(), "ITR");
  ASSERT_EQ(t->NovasPendencias.size(), 1u);
  EXPECT_EQ(t->actTempoReal->text(), "Parar Tempo Real");

  // The unit's dense points, as the pump hands them: each one reaches the page.
  ServidorDataBase_Intf::ListaPosicoesAVL pontos;
  for (int i = 0; i < 10; ++i) {
    auto& p = pontos.Add();
    p.Latitude = -25430000 + i * 100;
    p.Longitude = -49270000;
    p.Velocidade = 20;
    p.DataHora = plataforma::CodificarDataHora(2031, 1, 2, 10, 0, i, 0);
  }
  cliente::rastreamento::TProcessarEventosVeiculos::PlotarTempoReal(*t, pontos);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosTempoReal")["pontos"].toInt() == 10; }));
  t->actRemoverTempoRealExecute();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosTempoReal")["pontos"].toInt() == 0; }));

  // Two more starts pending: a stop cancelled keeps everything, a stop confirmed drops only
  // the newest start.
  for (int64_t k : {900000001, 900000002}) {
    ServidorDataBase_Intf::TNovaPendencia p;
    p.Codigo = k;
    p.RespostaComando = "ITR";
    p.Mensagem = "PENDENTE";
    t->AtualizarPendenciasInternas(p);
  }
  ASSERT_EQ(t->NovasPendencias.size(), 3u);
  {
    teste_cliente::TRespondedor r({"Cancelar"});
    t->actTempoRealExecute();
  }
  EXPECT_TRUE(t->TempoRealAtivo);
  EXPECT_EQ(t->NovasPendencias.size(), 3u);
  EXPECT_EQ(comandos(), "ITR");
  {
    teste_cliente::TRespondedor r({"OK"});
    t->actTempoRealExecute();
  }
  EXPECT_FALSE(t->TempoRealAtivo);
  EXPECT_EQ(comandos(), "ITR,TTR");
  // The stop's own pendency joined; of the three starts the newest went.
  std::vector<int64_t> inicios;
  for (const auto& p : t->NovasPendencias)
    if (p->RespostaComando == "ITR") inicios.push_back(p->Codigo);
  ASSERT_EQ(inicios.size(), 2u);
  EXPECT_EQ(inicios[1], 900000001);

  // Stopping while disconnected asks first; "Não" sends nothing.
  t->AtualizarStatusConexao("F", "D");
  {
    teste_cliente::TRespondedor r({"&Não"});
    t->actPararTempoRealExecute();
    ASSERT_FALSE(r.Textos().isEmpty());
    EXPECT_EQ(r.Textos()[0], QStringLiteral("O comando não poderá ser executado imediatamente, dispositivo está "
                                            "desconectado!\r Deseja enviá-lo ?"));
  }
  EXPECT_EQ(comandos(), "ITR,TTR");
  t->AtualizarStatusConexao("T", "L");

  // Closing in real time asks; "Não" keeps the screen, "Sim" sends the stop bound to the
  // action, even when it is not the second of the operation's commands.
  t->TempoRealAtivo = true;
  // A start command second among the operation's: the stop still is the one bound to its action.
  t->ComandosAcoes.insert(t->ComandosAcoes.begin() + 1, std::make_unique<cliente::setores::TComandosDispositivos>(
                                                            *t->ComandoDaAcao(t->actIniciarTempoReal)));
  for (QAction* a : t->findChildren<QAction*>())
    if (a->property("Indice").isValid() && a->property("Indice").toInt() >= 1)
      a->setProperty("Indice", a->property("Indice").toInt() + 1);
  ASSERT_EQ(t->ComandosAcoes[1]->RespostaComando, "ITR");
  ASSERT_EQ(t->ComandoDaAcao(t->actPararTempoReal)->RespostaComando, "TTR");
  QPointer<TfrmRastreamentoVeiculoWeb> vivo(t);
  {
    teste_cliente::TRespondedor r({"&Não"});
    EXPECT_FALSE(t->close());
    ASSERT_EQ(r.Textos().size(), 1);
    EXPECT_EQ(r.Textos()[0],
              QStringLiteral("O veículo está com o tempo real ativo, deseja fechar a tela assim mesmo?"));
  }
  EXPECT_EQ(comandos(), "ITR,TTR");
  {
    teste_cliente::TRespondedor r({"&Sim"});
    t->close();
  }
  EXPECT_EQ(comandos(), "ITR,TTR,TTR");
  Executar("DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " + desde +
           " AND CODIGODISPOSITIVO IN (SELECT CODIGODISPOSITIVO FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = " +
           std::to_string(codigo) + ")");
}

TEST_F(TelaRastreamentoVeiculo, FechamentoSemComandoDeParadaNadaEnvia) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const std::string desde = Texto("SELECT GEN_ID(GEN_COMANDOS_DISPOSITIVOS, 0) FROM RDB$DATABASE");
  // The operation has no stop command bound, whatever the other entries are.
  t->actPararTempoReal->setProperty("Indice", QVariant());
  ASSERT_GT(t->ComandosAcoes.size(), 1u);
  t->TempoRealAtivo = true;
  t->AtualizarStatusConexao("T", "L");
  {
    teste_cliente::TRespondedor r({"&Sim"});
    t->close();
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " + desde +
                  " AND CODIGODISPOSITIVO IN (SELECT CODIGODISPOSITIVO FROM VEICULOS_DISPOSITIVOS WHERE "
                  "CODIGOVEICULO = " +
                  std::to_string(l->Codigo) + ")"),
            "0");
}

TEST_F(TelaRastreamentoVeiculo, PeriodicosDoPeriodoEUltimos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  // Five positions on 02/01/2031 at 10:00 .. 10:04 with speeds 50, 10, 40, 20, 30.
  const int velocidades[] = {50, 10, 40, 20, 30};
  for (int i = 0; i < 5; ++i)
    Executar(fmt::format(
        "INSERT INTO RASTREAMENTO_PERIODICO (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, LATITUDE, "
        "LONGITUDE, VELOCIDADE) VALUES ({}, {}, TIMESTAMP '2031-01-02 10:0{}:00', TIMESTAMP '2031-01-02 13:0{}:00', "
        "{}, -49270000, {})",
        l->Codigo, l->CodigoAVL, i, i, -25430000 + i * 1000, velocidades[i]));
  const auto limpar = [this] {
    Executar("DELETE FROM RASTREAMENTO_PERIODICO WHERE DATAHORA >= TIMESTAMP '2031-01-01 00:00:00'");
  };
  struct Limpeza {
    std::function<void()> f;
    ~Limpeza() { f(); }
  } limpeza{limpar};
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const auto minuto = [](int m) { return plataforma::CodificarDataHora(2031, 1, 2, 10, m, 0, 0); };
  const auto velocidadesDaLista = [&] {
    std::vector<int64_t> r;
    for (t->cdsPeriodicos->Primeiro(); !t->cdsPeriodicos->Eof(); t->cdsPeriodicos->Proximo())
      r.push_back(t->cdsPeriodicos->ValorCampo("Velocidade").ComoInteiro());
    t->cdsPeriodicos->Primeiro();
    return r;
  };

  // A period without positions: the warning with both ends, the list stays hidden.
  std::pair<double, double> periodo{minuto(30), minuto(40)};
  t->EscolherPeriodoPeriodicos = [&] { return std::optional(periodo); };
  {
    teste_cliente::TRespondedor r;
    t->actPeriodicosPeriodoExecute();
    EXPECT_TRUE(r.Textos().contains(QStringLiteral(
        "Nenhum periódico encontrado para esse veículo no período de 02/01/2031 10:30 até 02/01/2031 10:40!")))
        << r.Textos().join(" | ").toStdString();
  }
  EXPECT_FALSE(t->pgAlarmes->isTabVisible(t->pgAlarmes->indexOf(t->tbPeriodicos)));
  // 10:01 to 10:03: only the period's three, newest first, each with the address placeholder.
  periodo = {minuto(1), minuto(3)};
  t->actPeriodicosPeriodoExecute();
  EXPECT_EQ(velocidadesDaLista(), (std::vector<int64_t>{20, 40, 10}));
  EXPECT_EQ(t->grdPeriodicos->rowCount(), 3);
  EXPECT_TRUE(t->pgAlarmes->isTabVisible(t->pgAlarmes->indexOf(t->tbPeriodicos)));
  EXPECT_FALSE(t->btnRemoverPeriodicos->isHidden());
  EXPECT_EQ(t->cdsPeriodicos->ValorCampo("Logradouro").ComoTexto(), "Clique para ver o logradouro");
  EXPECT_EQ(t->grdPeriodicos->item(0, 2)->text(), "02/01/2031 10:03");
  EXPECT_EQ(t->grdPeriodicos->item(0, 3)->text(), "20 Km/h");

  // Title clicks: speed orders by speed, the code column leaves the order as it is.
  t->grdPeriodicosTitleClick(3);
  EXPECT_EQ(velocidadesDaLista(), (std::vector<int64_t>{10, 20, 40}));
  t->grdPeriodicosTitleClick(1);
  t->grdPeriodicosTitleClick(0);
  EXPECT_EQ(velocidadesDaLista(), (std::vector<int64_t>{10, 20, 40}));
  t->grdPeriodicosTitleClick(2);
  EXPECT_EQ(velocidadesDaLista(), (std::vector<int64_t>{20, 40, 10}));

  // A row clicked twice asks its street once, then shows the one kept; the mark follows it.
  Gateway().Responder("e:Rua <b>Um</b>,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const auto enderecos = [] {
    int n = 0;
    // The row of 10:02, the third position.
    for (const auto& p : Gateway().Payloads()) n += p.rfind("-25.428,", 0) == 0;
    return n;
  };
  const int antes = enderecos();
  emit t->grdPeriodicos->cellClicked(1, 2);
  EXPECT_EQ(enderecos(), antes + 1);
  EXPECT_EQ(t->PeriodicoSelecionado, t->cdsPeriodicos->ValorCampo("Codigo").ComoInteiro());
  EXPECT_EQ(t->grdPeriodicos->item(1, 0)->text(), "►");
  EXPECT_EQ(t->cdsPeriodicos->ValorCampo("Logradouro").ComoTexto(), "PR -> Curitiba -> Rua <b>Um</b>");
  emit t->grdPeriodicos->cellClicked(1, 4);
  EXPECT_EQ(enderecos(), antes + 1);
  // The page shows the position with its balloon, the street as text.
  QJsonObject d;
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    d = Pagina(t, "dadosTempoReal");
    return d["periodico"].isObject();
  }));
  EXPECT_EQ(d["periodico"].toObject()["title"].toString(), "02/01 10:02 40 Km/h");
  auto balao = t->Pagina()->Chamar("clickPeriodico", "[]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return balao.isFinished(); }, 30s));
  EXPECT_TRUE(balao.result().contains("Rua <b>Um</b>")) << balao.result().toStdString();

  // Removed: the list, its tab and button go, and the page's marker.
  t->btnRemoverPeriodicos->click();
  EXPECT_TRUE(t->cdsPeriodicos->Vazia());
  EXPECT_FALSE(t->pgAlarmes->isTabVisible(t->pgAlarmes->indexOf(t->tbPeriodicos)));
  EXPECT_TRUE(t->btnRemoverPeriodicos->isHidden());
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosTempoReal")["periodico"].isNull(); }));

  // The latest positions: every one of the unit's, newest first.
  t->actPeriodicosUltimosPontosExecute();
  const auto todas = velocidadesDaLista();
  ASSERT_GE(todas.size(), 5u);
  EXPECT_EQ(std::vector<int64_t>(todas.begin(), todas.begin() + 5), (std::vector<int64_t>{30, 20, 40, 10, 50}));
}

// ------------------------------------------------------------------ customers and references

TEST_F(TelaRastreamentoVeiculo, ClientesPorTipoNaAreaVisivelBalaoEReposicao) {
  // A PNG icon for one customer type (the login writes it under the pages folder), none for
  // another.
  const std::string iconeAntes =
      Texto("SELECT COUNT(*) FROM CLIENTES_TIPOS WHERE CODIGO = 20001 AND ICONE IS NOT NULL");
  Executar(
      "UPDATE CLIENTES_TIPOS SET ICONE = x'89504E470D0A1A0A0000000D4948445200000001000000010806000000"
      "1F15C4890000000D49444154789C6360000002000100E221BC330000000049454E44AE426082' WHERE CODIGO = 20001");
  Executar("UPDATE CLIENTES_TIPOS SET ICONE = NULL WHERE CODIGO = 20002");
  const std::string posicaoAntes = Texto("SELECT LATITUDE || ',' || LONGITUDE FROM CLIENTES WHERE CODIGO = 20001");
  Executar(
      "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE) "
      "VALUES (990001, 999, 20001, 'DE OUTRA EMPRESA', -25430000, -49270000) MATCHING (CODIGO)");
  const auto restaurar = [&, this] {
    if (iconeAntes == "0") Executar("UPDATE CLIENTES_TIPOS SET ICONE = NULL WHERE CODIGO = 20001");
    Executar("DELETE FROM CLIENTES WHERE CODIGO = 990001");
    const auto virgula = posicaoAntes.find(',');
    if (virgula != std::string::npos)
      Executar("UPDATE CLIENTES SET LATITUDE = " + posicaoAntes.substr(0, virgula) +
               ", LONGITUDE = " + posicaoAntes.substr(virgula + 1) + " WHERE CODIGO = 20001");
  };
  struct Restaurar {
    std::function<void()> f;
    ~Restaurar() { f(); }
  } restaurarNoFim{restaurar};
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  EXPECT_TRUE(fs::exists(pasta / "paginas" / "imagens" / "tipo_cliente_20001.png"));
  EXPECT_FALSE(fs::exists(pasta / "paginas" / "imagens" / "tipo_cliente_20002.png"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);

  // One item per type of the company, under its submenu, unchecked.
  ASSERT_NE(t->miSubMenuTiposCli, nullptr);
  QAction* tipo1 = t->miSubMenuTiposCli->findChild<QAction*>("mniSubMenuCli_20001");
  if (!tipo1)
    for (QAction* a : t->miSubMenuTiposCli->actions())
      if (a->objectName() == "mniSubMenuCli_20001") tipo1 = a;
  ASSERT_NE(tipo1, nullptr);
  EXPECT_FALSE(tipo1->isChecked());
  bool temRef = false;
  for (QAction* a : t->miSubMenuTiposRef->actions()) temRef = temRef || a->objectName().startsWith("mniSubMenuRef_");
  EXPECT_TRUE(temRef);

  // The page shows a known area and tells it (its moves report the bounds by themselves).
  for (const char* chamada : {"setZoom", "setCenter"}) {
    auto f = t->Pagina()->Chamar(chamada, std::string_view(chamada) == "setZoom" ? "[12]" : "[-23.55,-46.65]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  }
  const auto& limites = TfrmRastreamentoVeiculoWeb::LimitesCliRef;
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    return t->Pagina()->Estado().Zoom == 12 && std::abs((limites.LatNE + limites.LatSW) / 2 + 23.55) < 1e-3 &&
           std::abs((limites.LngNE + limites.LngSW) / 2 + 46.65) < 1e-3;
  }));
  const TfrmRastreamentoVeiculoWeb::TLimitesCliRef b = limites;
  // Four customers: two of type 20001 inside (one on the west border), one of type 20002
  // inside, one of type 20001 outside.
  t->Clientes = std::make_unique<ServidorDataBase_Intf::ListaCliRef>();
  const auto cliente = [&](int codigo, int tipo, double lat, double lng) {
    ServidorDataBase_Intf::TCliRef& c = t->Clientes->Add();
    c.Codigo = codigo;
    c.CodigoTipo = tipo;
    c.Latitude = lat;
    c.Longitude = lng;
    c.Raio = 50;
    c.Descricao = "CLIENTE " + std::to_string(codigo);
  };
  cliente(20001, 20001, -23.55, -46.65);
  cliente(20003, 20001, -23.55, b.LngSW);
  cliente(20002, 20002, -23.55, -46.64);
  cliente(20004, 20001, b.LatNE + 0.1, -46.65);
  const auto naPagina = [&] {
    std::map<int, QJsonObject> r;
    auto f = t->Pagina()->Chamar("dadosCliRef", "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return r;
    for (const auto& v : QJsonDocument::fromJson(f.result().toUtf8()).object()["clientes"].toArray())
      r[v.toObject()["codigo"].toInt()] = v.toObject();
    return r;
  };
  // Nothing checked: nothing drawn.
  t->AtualizarCliRef(b.LatNE, b.LngNE, b.LatSW, b.LngSW);
  EXPECT_TRUE(naPagina().empty());
  tipo1->trigger();
  EXPECT_TRUE(tipo1->isChecked());
  EXPECT_TRUE(t->miSubMenuTiposCli->menuAction()->isChecked());
  EXPECT_FALSE(t->miSubCliTodas->isChecked());
  EXPECT_EQ(t->ClientesPlotados, (std::vector<int>{20001, 20003}));
  auto p = naPagina();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[20001]["icone"].toString(), "tipo_cliente_20001");
  EXPECT_EQ(p[20001]["descricao"].toString(), "CLIENTE 20001");
  // The seed's customer areas name a sector: drawn with its polygon.
  EXPECT_TRUE(p[20001]["area"].toBool());

  // The map moved east: the one on the old west border leaves the page and the list.
  t->AtualizarCliRef(b.LatNE, b.LngNE, b.LatSW, b.LngSW + 0.001);
  EXPECT_EQ(t->ClientesPlotados, (std::vector<int>{20001}));
  EXPECT_EQ(naPagina().size(), 1u);
  // A second draw of the same code adds nothing.
  t->PlotarCliente(*t->BuscarCliRef("Clientes", 20001));
  EXPECT_EQ(t->ClientesPlotados, (std::vector<int>{20001}));

  // Every type checked checks the submenu's "Todos"; unchecking one clears it; the top "Todos"
  // follows both submenus' "Todos".
  for (QAction* a : t->miSubMenuTiposCli->actions().mid(1))
    if (!a->isChecked()) a->trigger();
  EXPECT_TRUE(t->miSubCliTodas->isChecked());
  EXPECT_FALSE(t->miSubMenuTodos->isChecked());
  EXPECT_EQ(naPagina().size(), 2u);  // 20002 of the other type joined
  t->miSubRefTodas->trigger();
  EXPECT_TRUE(t->miSubRefTodas->isChecked());
  EXPECT_TRUE(t->miSubMenuTodos->isChecked());
  tipo1->trigger();
  EXPECT_FALSE(t->miSubCliTodas->isChecked());
  EXPECT_FALSE(t->miSubMenuTodos->isChecked());
  EXPECT_EQ(t->ClientesPlotados, (std::vector<int>{20002}));
  // The top "Todos" off clears every type of both submenus and the page.
  t->miSubMenuTodos->trigger();
  EXPECT_TRUE(t->miSubMenuTodos->isChecked());
  t->miSubMenuTodos->trigger();
  EXPECT_FALSE(t->miSubMenuTiposCli->menuAction()->isChecked());
  EXPECT_TRUE(t->ClientesPlotados.empty());
  EXPECT_TRUE(naPagina().empty());

  // Balloons only for the session company's customers.
  const auto balao = [&](int codigo) {
    auto f = t->GetInfoCliRef(codigo, "cli");
    return f.result();
  };
  EXPECT_TRUE(balao(20001).startsWith("<b>Cliente</b>")) << balao(20001).toStdString();
  EXPECT_EQ(balao(990001), QString());

  // Repositioning the customer under the right click: the page, the list and the server.
  tipo1->trigger();
  ASSERT_EQ(t->ClientesPlotados, (std::vector<int>{20001}));
  auto e = t->Pagina()->Chamar("definirEdicao", "[\"20001;cli\"]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Pagina()->Estado().BufferEdicao == "20001;cli"; }));
  t->pmMenuPopupVeiculo();
  EXPECT_FALSE(t->actReposicionarReferencia->isVisible());
  cliente::web::SetarGLatLng(t->PontoClicado, -23.5, -46.6);
  t->actReposicionarClienteExecute();
  EXPECT_EQ(t->BuscarCliRef("Clientes", 20001)->Latitude, -23.5);
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    return Texto("SELECT LATITUDE || ',' || LONGITUDE FROM CLIENTES WHERE CODIGO = 20001") == "-23500000,-46600000";
  }));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return naPagina()[20001]["lat"].toDouble() == -23.5; }));
}

// ------------------------------------------------------------------ the search dialog

namespace {
struct TDonoBusca : cliente::IDonoLocalizarCliRef {
  std::vector<std::pair<char, int>> Pedidos;
  void LocalizarCliente(const ServidorDataBase_Intf::TCliRef& c) override { Pedidos.emplace_back('C', c.Codigo); }
  void LocalizarReferencia(const ServidorDataBase_Intf::TCliRef& r) override { Pedidos.emplace_back('R', r.Codigo); }
};
std::unique_ptr<ServidorDataBase_Intf::TCliRef> NovoItem(int codigo, const std::string& descricao,
                                                         const std::string& chave) {
  auto c = std::make_unique<ServidorDataBase_Intf::TCliRef>();
  c->Codigo = codigo;
  c->Descricao = descricao;
  c->Identificador = chave;
  c->Latitude = -23.5;
  c->Longitude = -46.6;
  return c;
}
std::vector<std::string> Descricoes(tabelas::Tabela& t) {
  std::vector<std::string> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo("Descricao").ComoTexto());
  return r;
}
}  // namespace

TEST(LocalizarClienteReferencia, LinhasUnicasFiltroEEscolha) {
  TDonoBusca dono;
  cliente::TfrmLocalizarPostoControle dlg(nullptr, dono);
  EXPECT_EQ(dlg.windowTitle(), "Localizar Cliente ou Referência");
  auto& t = *dlg.cdClientesReferencias;
  dlg.AdicionarCliRef(*NovoItem(7, "PADARIA CENTRAL", "SEM CHAVE"), "C");
  dlg.AdicionarCliRef(*NovoItem(7, "PADARIA CENTRAL", "SEM CHAVE"), "C");
  dlg.AdicionarCliRef(*NovoItem(7, "PONTE 7", "Sem Chave"), "R");
  dlg.AdicionarCliRef(*NovoItem(8, "MERCADO 50% OFF", "K8"), "C");
  ASSERT_EQ(t.QuantidadeRegistros(), 3);
  // "SEM CHAVE" shows no identifier; written otherwise it stays.
  ASSERT_TRUE(t.Localizar("Codigo;Tipo", {tabelas::Valor(int64_t{7}), tabelas::Valor(std::string("C"))}));
  EXPECT_EQ(t.ValorCampo("Fk").ComoTexto(), "");
  EXPECT_EQ(t.ValorCampo("Categoria").ComoTexto(), "Cliente");
  ASSERT_TRUE(t.Localizar("Codigo;Tipo", {tabelas::Valor(int64_t{7}), tabelas::Valor(std::string("R"))}));
  EXPECT_EQ(t.ValorCampo("Fk").ComoTexto(), "Sem Chave");
  EXPECT_EQ(t.ValorCampo("Categoria").ComoTexto(), "Referência");
  // "r": every reference (kind "R") and the descriptions with an r, case ignored.
  dlg.edpesquisa->setText("r");
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"PADARIA CENTRAL", "PONTE 7", "MERCADO 50% OFF"}));
  dlg.edpesquisa->setText("ponte");
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"PONTE 7"}));
  // A percent sign is a character to find, a quote breaks nothing.
  dlg.edpesquisa->setText("0%");
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"MERCADO 50% OFF"}));
  dlg.edpesquisa->setText("k'8");
  EXPECT_TRUE(Descricoes(t).empty());
  dlg.edpesquisa->setText("k8");
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"MERCADO 50% OFF"}));
  // An edit rewrites the description and identifier of its row only.
  dlg.AlterarCliRef(*NovoItem(8, "MERCADO NOVO", "SEM CHAVE"), "C");
  dlg.edpesquisa->setText("");
  EXPECT_EQ(Descricoes(t), (std::vector<std::string>{"PADARIA CENTRAL", "PONTE 7", "MERCADO NOVO"}));
  // The chosen row goes to the owner by its kind; the dialog stays.
  ASSERT_TRUE(t.Localizar("Codigo;Tipo", {tabelas::Valor(int64_t{7}), tabelas::Valor(std::string("R"))}));
  dlg.Localizar();
  t.Primeiro();
  dlg.btnSalvar->click();
  EXPECT_EQ(dono.Pedidos, (std::vector<std::pair<char, int>>{{'R', 7}, {'C', 7}}));
}

TEST_F(TelaRastreamentoVeiculo, NovoClienteComEnderecoDoPontoEEsperaLimitada) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  // The registry editors read through the session's lists, as the program connects them.
  cliente::ConectarListas(*dm);
  // The editors come from their families' makers, registered as the program does at start.
  cliente::RegistrarClientesEdita();
  cliente::RegistrarReferenciasEdit();
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  cliente::web::SetarGLatLng(t->PontoClicado, -23.561, -46.656);
  std::string novo;
  // Only the customers this test made go (their description is the test's own).
  const auto apagar = [this] {
    Executar("DELETE FROM CLIENTES WHERE DESCRICAO = 'CLIENTE DO MAPA' AND CODIGOEMPRESA = 1");
  };
  struct Apagar {
    std::function<void()> f;
    ~Apagar() { f(); }
  } apagarNoFim{apagar};

  // The map service's street with a house-number range and a plain postal code.
  Gateway().Responder("e:Av. Paulista,n:1000-1100,c:01310-100,ci:Sao Paulo,es:SP,b:Bela Vista");
  QString rua, numero, cep;
  bool salvou = false;
  t->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
    auto& editor = dynamic_cast<cliente::TfrmClientesEdita&>(e);
    editor.show();
    rua = editor.edtEndereco->text();
    numero = editor.edtNumero->text();
    cep = editor.edtCEP->text();
    editor.edtDescricao->setText("CLIENTE DO MAPA");
    editor.rbJuridica->setChecked(true);
    editor.edtCNPJ->setText("11222333000181");
    if (editor.cmbTipoClientes->count() > 0) editor.cmbTipoClientes->setCurrentIndex(0);
    teste_cliente::TRespondedor r;
    editor.actGravarExecute();
    salvou = editor.result() == QDialog::Accepted;
    EXPECT_TRUE(salvou) << r.Textos().join(" | ").toStdString();
    return salvou;
  };
  t->actCadastrarClienteExecute();
  // The editor keeps its texts in upper case.
  EXPECT_EQ(rua.toUpper(), "AV. PAULISTA");
  EXPECT_EQ(numero, "");
  EXPECT_EQ(cep, "01.310-100");
  ASSERT_TRUE(salvou);
  ASSERT_TRUE(t->Clientes && t->Clientes->GetCount() > 0);
  const auto* c = t->Clientes->GetItems(t->Clientes->GetCount() - 1);
  ASSERT_NE(c->Codigo, 0);
  novo = std::to_string(c->Codigo);
  EXPECT_EQ(c->Descricao, "CLIENTE DO MAPA");
  EXPECT_NEAR(c->Latitude, -23.561, 1e-6);
  EXPECT_EQ(
      Texto("SELECT UPPER(ENDERECO) || '|' || COALESCE(NUMERO, '') || '|' || CEP FROM CLIENTES WHERE CODIGO = " + novo),
      "AV. PAULISTA||01.310-100");
  // Drawn at once with its new code.
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    auto f = t->Pagina()->Chamar("dadosCliRef", "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return false;
    for (const auto& v : QJsonDocument::fromJson(f.result().toUtf8()).object()["clientes"].toArray())
      if (v.toObject()["codigo"].toInt() == c->Codigo) return true;
    return false;
  }));

  // A silent map service: at the time-out the editor opens with the address empty.
  Gateway().Mudo = true;
  t->TempoLimiteEndereco = std::chrono::milliseconds(1000);
  rua = numero = cep = "x";
  t->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
    auto& editor = dynamic_cast<cliente::TfrmClientesEdita&>(e);
    editor.show();
    rua = editor.edtEndereco->text();
    cep = editor.edtCEP->text();
    return false;
  };
  t->actCadastrarClienteExecute();
  Gateway().Mudo = false;
  EXPECT_EQ(rua, "");
  EXPECT_EQ(cep, "");
}

// ------------------------------------------------------------------ sectors

TEST_F(TelaRastreamentoVeiculo, SetorNestePontoMostradoEscondidoEMostradoDeNovo) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  // A sector of the vehicle's operation with an area, and the middle of its area's points.
  const std::string setor = Texto(
      "SELECT FIRST 1 OS.CODIGOSETOR FROM OPERACOES_SETORES OS JOIN SETORES_AREAS A ON A.CODIGOSETOR = OS.CODIGOSETOR "
      "WHERE OS.CODIGOOPERACAO = " +
      std::to_string(l->CodigoOperacao) +
      " AND EXISTS (SELECT 1 FROM SETORES_AREAS_COORDENADAS C WHERE C.CODIGOAREA = A.CODIGO) ORDER BY OS.CODIGOSETOR");
  ASSERT_FALSE(setor.empty());
  ASSERT_NE(setor, "<null>");
  const std::string centro = Texto(
      "SELECT AVG(CAST(C.LATITUDE AS DOUBLE PRECISION)) || ';' || AVG(CAST(C.LONGITUDE AS DOUBLE PRECISION)) FROM "
      "SETORES_AREAS_COORDENADAS C JOIN SETORES_AREAS A ON A.CODIGO = C.CODIGOAREA WHERE A.CODIGO = (SELECT MIN(CODIGO) "
      "FROM SETORES_AREAS WHERE CODIGOSETOR = " +
      setor + ")");
  const auto ponto = centro.find(';');
  ASSERT_NE(ponto, std::string::npos) << centro;
  const double lat = std::stod(centro.substr(0, ponto)) / 1e6, lng = std::stod(centro.substr(ponto + 1)) / 1e6;
  const auto naPagina = [&] { return SetoresNaPagina(*t); };

  // A point in no sector of the operation: the message, nothing drawn.
  cliente::web::SetarGLatLng(t->PontoClicado, 10.0, 10.0);
  {
    teste_cliente::TRespondedor r;
    t->actSelecionarSetorPontoExecute();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Nenhum setor desta operação contém este ponto do mapa.")});
  }
  EXPECT_TRUE(naPagina().empty());
  // Inside the sector: drawn with its polygons, and it is the one the menu acts on.
  cliente::web::SetarGLatLng(t->PontoClicado, lat, lng);
  {
    teste_cliente::TRespondedor r;
    t->actSelecionarSetorPontoExecute();
  }
  const int codigo = std::stoi(setor);
  auto p = naPagina();
  ASSERT_TRUE(p.count(codigo)) << "sector " << setor << " not drawn";
  EXPECT_GT(p[codigo]["poligonos"].toInt(), 0);
  EXPECT_TRUE(p[codigo]["visivel"].toBool());
  EXPECT_EQ(t->CodigoSetorMenu, t->Setores.GetItem(t->Setores.Count() - 1)->Codigo);
  // Hidden, then shown again without loading it a second time.
  t->CodigoSetorMenu = codigo;
  t->actEsconderSetorExecute();
  EXPECT_FALSE(naPagina()[codigo]["visivel"].toBool());
  const int carregados = t->Setores.Count();
  t->MostrarSetor(codigo);
  EXPECT_EQ(t->Setores.Count(), carregados);
  EXPECT_TRUE(naPagina()[codigo]["visivel"].toBool());

  // A picture of the sector with a customer found through the search, once the page settled.
  if (const char* capturas = std::getenv("NORVALE_CAPTURAS")) {
    ServidorDataBase_Intf::TCliRef c;
    c.Codigo = 20001;
    c.CodigoTipo = 20001;
    c.Latitude = lat;
    c.Longitude = lng;
    c.Raio = 50;
    c.Descricao = "CLIENTE NO SETOR";
    t->LocalizarCliente(c);
    auto z = t->Pagina()->Chamar("setZoom", "[15]");
    teste_cliente::Aguardar([&] { return z.isFinished(); }, 30s);
    QImage ultima = t->grab().toImage();
    int iguais = 0;
    teste_cliente::Aguardar(
        [&] {
          const QImage agora = t->grab().toImage();
          iguais = agora == ultima ? iguais + 1 : 0;
          ultima = agora;
          return iguais >= 50;
        },
        15s);
    t->grab().save(QString::fromUtf8(capturas) + "/rastreamento_veiculo_setor_clientes.png");
  }
}

// "Selecionar Setores": the chooser lists the sectors of the vehicle's operation that the user's
// sector groups hold; the text filter narrows it by description or nickname; a click on the tick
// column draws the sector and a second one hides it; "Remover" > "Setores" empties the map and the
// selection. Another company's operation lists nothing.
TEST_F(TelaRastreamentoVeiculo, EscolhaDeSetoresDesenhaEEscondePeloTique) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  const std::string doUsuario =
      "FROM SETORES S WHERE COALESCE(S.APAGADO, 'F') = 'F' AND EXISTS (SELECT 1 FROM OPERACOES_SETORES OS JOIN "
      "SETORES_GRUPOS_SETORES GS ON GS.CODIGOSETOROPERACAO = OS.CODIGO JOIN USUARIOS_GRUPOS_SETOR UG ON UG.CODIGOGRUPO "
      "= GS.CODIGOGRUPO JOIN USUARIOS U ON U.CODIGO = UG.CODIGOUSUARIO AND U.NOME = 'ADMIN' WHERE OS.CODIGOSETOR = "
      "S.CODIGO AND OS.CODIGOOPERACAO = " +
      std::to_string(l->CodigoOperacao) + ")";
  const int esperados = std::stoi(Texto("SELECT COUNT(*) " + doUsuario));
  ASSERT_GT(esperados, 1);
  const std::string primeiro = Texto("SELECT FIRST 1 S.CODIGO || ';' || S.APELIDO " + doUsuario +
                                     " AND EXISTS (SELECT 1 FROM SETORES_AREAS A WHERE A.CODIGOSETOR = S.CODIGO) ORDER "
                                     "BY S.DESCRICAO, S.CODIGO");
  const int codigo = std::stoi(primeiro.substr(0, primeiro.find(';')));
  const std::string apelido = primeiro.substr(primeiro.find(';') + 1);
  const auto naPagina = [&] { return SetoresNaPagina(*t); };

  int mostrado = 0;
  t->MostrarEscolhaSetores = [&](cliente::setores::TfrmVisualizarAreas& f) {
    ++mostrado;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Escolha os Setores que deseja visualizar"));
    auto* m = f.dsListaAreas();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rowCount(), esperados);
    // The filter takes the nickname typed in lower case as upper case.
    QTest::keyClicks(f.edtFiltro, QString::fromStdString(apelido).toLower());
    EXPECT_EQ(f.edtFiltro->text(), QString::fromStdString(apelido).toUpper());
    ASSERT_GE(m->rowCount(), 1);
    EXPECT_LT(m->rowCount(), esperados);
    int linha = -1;
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, m->Coluna("CODIGO")).data().toInt() == codigo) linha = i;
    ASSERT_GE(linha, 0);
    f.show();
    const QRect celula = f.grdAreas->visualRect(m->index(linha, m->Coluna("SELECIONADO")));
    QTest::mouseClick(f.grdAreas->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_TRUE(f.Selecionado(codigo));
    f.hide();
  };
  t->actSelecionarSetoresExecute();
  EXPECT_EQ(mostrado, 1);
  auto p = naPagina();
  ASSERT_TRUE(p.count(codigo)) << "sector " << codigo << " not drawn";
  EXPECT_TRUE(p[codigo]["visivel"].toBool());

  // Shown again: the whole list (the filter still typed is the dispatcher's), the tick taken off.
  t->MostrarEscolhaSetores = [&](cliente::setores::TfrmVisualizarAreas& f) {
    ++mostrado;
    auto* m = f.dsListaAreas();
    f.show();
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, m->Coluna("CODIGO")).data().toInt() == codigo)
        QTest::mouseClick(f.grdAreas->viewport(), Qt::LeftButton, {},
                          f.grdAreas->visualRect(m->index(i, m->Coluna("SELECIONADO"))).center());
    EXPECT_FALSE(f.Selecionado(codigo));
    f.hide();
  };
  t->actSelecionarSetoresExecute();
  EXPECT_EQ(mostrado, 2);
  EXPECT_FALSE(naPagina()[codigo]["visivel"].toBool());

  // Drawn again by its code, then everything removed.
  t->EscolhaSetores().Adicionar(codigo, true);
  EXPECT_TRUE(naPagina()[codigo]["visivel"].toBool());
  t->actRemoverSetoresExecute();
  EXPECT_TRUE(naPagina().empty());
  EXPECT_TRUE(t->EscolhaSetores().Selecao().empty());
  EXPECT_EQ(t->Setores.Count(), 0);

  // The list is the session company's: another company's operation lists nothing.
  const std::string outra = Texto(
      "SELECT FIRST 1 OS.CODIGOOPERACAO FROM OPERACOES_SETORES OS JOIN OPERACOES O ON O.CODIGO = OS.CODIGOOPERACAO "
      "WHERE O.CODIGOEMPRESA <> (SELECT CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = " +
      std::to_string(l->CodigoOperacao) + ")");
  if (!outra.empty() && outra != "<null>") {
    t->EscolhaSetores().CarregarSetores(std::stoi(outra), 1);
    EXPECT_EQ(t->EscolhaSetores().dsListaAreas()->rowCount(), 0);
  }
}

// The compliance check of a sector of the test's own: vehicle 7's collection track of a day burns
// the route's points it passes within 25 m (a displacement point too, though only collection
// points are drawn); a second route brings the chooser, and a day without execution asks.
TEST_F(TelaRastreamentoVeiculo, CumprimentoDoSetorQueimaOsPontosDaTrilhaDoDia) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  constexpr int kSetor = 99081;
  const double LC = -25.6, L0 = -49.3;
  const auto micro = [](double g) { return std::to_string(std::llround(g * 1e6)); };
  const auto limpar = [&] {
    for (const char* sql :
         {"DELETE FROM SETORES_COLETA WHERE CODIGO = 99081", "DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 99081",
          "DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA IN (99081, 99082)",
          "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA IN (99081, 99082)",
          "DELETE FROM SETORES_ROTAS WHERE CODIGO IN (99081, 99082)", "DELETE FROM SETORES WHERE CODIGO = 99081",
          "DELETE FROM MACROSETORES WHERE CODIGO = 9908",
          "DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 9908100000 AND 9908100099"})
      Executar(sql);
  };
  limpar();
  Executar(
      "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, APAGADO) VALUES (9908, 1, "
      "'MACRO 9908', 'M9908', 255, 'F')");
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES (99081, "
      "9908, 20001, 'SETOR DO DIA', 'SD', 65280, 'F')");
  Executar(
      "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES (99081, 99081, "
      "'ROTA DIA', 'RD', 'T', 'F')");
  Executar(
      "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (990811, 99081, 1, "
      "'DS', 600)");
  // Collection points 15 m beside the track and on it, two a kilometre away, and a displacement
  // point on it.
  struct Ponto {
    double lat, lng;
    const char* tipo;
  };
  const Ponto pontos[] = {{LC + 0.000135, L0 + 0.0015, "DS"},
                          {LC, L0 + 0.0035, "DS"},
                          {LC - 0.01, L0, "DS"},
                          {LC - 0.01, L0 + 0.002, "DS"},
                          {LC, L0 + 0.0045, "DN"}};
  for (int k = 0; k < 5; ++k)
    Executar(
        fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, TIPO, RAIO, "
                    "LATITUDE, LONGITUDE) VALUES ({}, 99081, 990811, {}, '{}', 25, {}, {})",
                    990810 + k, k + 1, pontos[k].tipo, micro(pontos[k].lat), micro(pontos[k].lng)));
  Executar(fmt::format(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO, DATAHORA_FIM) VALUES (99081, 99081, {}, 20002, 99081, DATE '2021-03-12', "
      "TIMESTAMP '2021-03-12 10:00:00', TIMESTAMP '2021-03-12 10:30:00')",
      l->Codigo));
  Executar(
      "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (99081, "
      "99081, TIMESTAMP '2021-03-12 10:00:00', TIMESTAMP '2021-03-12 10:30:00')");
  for (int k = 0; k <= 6; ++k)
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({}, {}, {}, "
                    "TIMESTAMP '2021-03-12 10:0{}:00', {}, {}, 30, 'F', 0)",
                    9908100001LL + k, l->Codigo, l->CodigoAVL, k + 1, micro(LC), micro(L0 + k * 0.001)));
  struct TLimpar {
    std::function<void()> f;
    ~TLimpar() { f(); }
  } fim{limpar};

  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->MostrarSetor(kSetor);
  t->CodigoSetorMenu = kSetor;
  TDateTime dia = plataforma::CodificarData(2021, 3, 12);
  t->EscolherDiaCumprimento = [&] { return std::optional<TDateTime>(dia); };
  int escolhas = 0;
  t->MostrarEscolhaRotasCumprimento = [&](cliente::setores::TfrmVisualizarRotasAreas& d) {
    ++escolhas;
    // Only the first route stays ticked.
    tabelas::Tabela& r = *d.qryRotas;
    for (r.Primeiro(); !r.Eof(); r.Proximo())
      if (r.ValorCampo("CODIGO").ComoInteiro() != 99081) {
        r.Editar();
        r.DefinirValor("SELECIONADO", "F");
        r.Gravar();
      }
    return true;
  };
  const auto visitados = [&]() -> std::string {
    QStringList c;
    if (!t->cdsVisitados) return {};
    for (t->cdsVisitados->Primeiro(); !t->cdsVisitados->Eof(); t->cdsVisitados->Proximo())
      c << QString::number(t->cdsVisitados->ValorCampo("Codigo").ComoInteiro());
    c.sort();
    return c.join(",").toStdString();
  };
  const auto circulos = [&] { return Pagina(t, "dadosCamadas")["pacman"].toObject()["circulos"].toInt(); };

  // One route: no chooser; the two collection points and the displacement one burnt, the four
  // collection points drawn in two colours.
  for (int vez = 0; vez < 2; ++vez) {
    teste_cliente::TRespondedor r;
    t->actVerificarCumprimentoExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
    EXPECT_EQ(visitados(), "990810,990811,990814") << vez;
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return circulos() == 4; }, 10s)) << vez;
  }
  EXPECT_EQ(escolhas, 0);
  const auto cores = Pagina(t, "dadosCamadas")["pacman"].toObject()["cores"].toObject();
  EXPECT_EQ(cores.size(), 2);
  for (const auto& c : cores) EXPECT_EQ(c.toInt(), 2);

  // A second route: the chooser, and only the ticked one checked.
  Executar(
      "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, ATIVO, APAGADO) VALUES (99082, 99081, "
      "'ROTA OUTRA', 'RO', 'T', 'F')");
  Executar(
      "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, RAIO, LATITUDE, LONGITUDE) VALUES "
      "(990819, 99082, 1, 'DS', 25, " +
      micro(LC) + ", " + micro(L0 + 0.0025) + ")");
  t->actVerificarCumprimentoExecute();
  EXPECT_EQ(escolhas, 1);
  EXPECT_EQ(visitados(), "990810,990811,990814");

  // A day without execution: the question; "no" leaves the map as it was.
  dia = plataforma::CodificarData(2021, 3, 13);
  {
    teste_cliente::TRespondedor r({QStringLiteral("&Não")});
    t->actVerificarCumprimentoExecute();
    ASSERT_EQ(r.Textos().size(), 1);
    EXPECT_EQ(r.Textos()[0], QStringLiteral("Este veículo não executou o setor SETOR DO DIA no dia 13/03/2021. "
                                            "Deseja Continuar?"));
  }
  EXPECT_EQ(visitados(), "990810,990811,990814");
  // "Yes": the tracks on the screen are checked instead of the day's; this one passes only the
  // collection point a kilometre south.
  t->Historicos.Itens.clear();
  t->Historicos.Add(std::make_unique<cliente::web::GHistorico>(
      cliente::web::GArrayLatLng(fmt::format("{},{};{},{}", LC - 0.01, L0 - 0.001, LC - 0.01, L0 + 0.001)), ""));
  {
    teste_cliente::TRespondedor r({QStringLiteral("&Sim")});
    t->actVerificarCumprimentoExecute();
    EXPECT_EQ(r.Textos().size(), 1);
  }
  EXPECT_EQ(visitados(), "990812");
}

// ------------------------------------------------------------------ distances

TEST(FormatosRastreamentoVeiculo, DistanciasETemposDecorridos) {
  struct Caso {
    double metros;
    const char* texto;
  };
  for (const Caso& c : {Caso{0, "0 m"}, Caso{999.9, "999 m"}, Caso{1000, "1,00 km"}, Caso{12345, "12,35 km"}})
    EXPECT_EQ(TfrmRastreamentoVeiculoWeb::DistanciaFmt(c.metros), QString::fromUtf8(c.texto)) << c.metros;
  const double h = 1.0 / 24, m = h / 60, s = m / 60;
  struct Tempo {
    double dia;
    const char* texto;
  };
  for (const Tempo& c : {Tempo{1 + 2 * h + 5 * m, "1 dia 02h05m"}, Tempo{3, "3 dias 00h00m"},
                         Tempo{45 * m + 10 * s, "45m10s"}, Tempo{9 * s, "09s"}, Tempo{2 * h + 5 * m, "02h05m"}})
    EXPECT_EQ(TfrmRastreamentoVeiculoWeb::FormatarTempoDecorrido(c.dia), QString::fromUtf8(c.texto)) << c.texto;
}

TEST_F(TelaRastreamentoVeiculo, DistanciaDosVeiculosMaisProximos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int operacao = l->CodigoOperacao, proprio = l->Codigo;
  // Up to five vehicles of the operation a thousandth of a degree apart north of the origin.
  std::vector<std::pair<int, int>> veiculos;
  for (const auto& v : geral->Linhas())
    if (v.CodigoOperacao == operacao && veiculos.size() < 5) veiculos.emplace_back(v.Codigo, v.CodigoAVL);
  ASSERT_GE(veiculos.size(), 4u);
  const double origemLat = -25.0, origemLng = -49.0;
  // Newer than each vehicle's own (the day laid in the small hours has positions ahead of the
  // clock, and an older one is not taken).
  double quando = plataforma::Agora() - 0.001;
  for (const auto& [c, u] : veiculos) quando = std::max(quando, geral->Linha(c, u)->DataHora + 0.001);
  for (size_t k = 0; k < veiculos.size(); ++k)
    Posicao(veiculos[k].first, veiculos[k].second, origemLat + 0.001 * static_cast<double>(veiculos.size() - k),
            origemLng, quando);
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    for (const auto& [c, u] : veiculos)
      if (geral->Linha(c, u)->Longitude != -49000000) return false;
    return true;
  }));
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(proprio);
  ASSERT_NE(t, nullptr);
  cliente::web::SetarGLatLng(t->PontoClicado, origemLat, origemLng);
  t->MaxRegistrosDistancias = 3;
  t->ObterDistancia("Veiculos");
  // The three nearest, nearest first: the last ones told, about 110 m apart.
  std::vector<int> codigos;
  std::vector<std::string> textos;
  for (t->cdsDistancias->Primeiro(); !t->cdsDistancias->Eof(); t->cdsDistancias->Proximo()) {
    codigos.push_back(static_cast<int>(t->cdsDistancias->ValorCampo("Codigo").ComoInteiro()));
    textos.push_back(t->cdsDistancias->ValorCampo("DistanciaFmt").ComoTexto());
  }
  const size_t n = veiculos.size();
  EXPECT_EQ(codigos, (std::vector<int>{veiculos[n - 1].first, veiculos[n - 2].first, veiculos[n - 3].first}));
  EXPECT_EQ(textos, (std::vector<std::string>{"110 m", "221 m", "332 m"}));
  EXPECT_TRUE(t->pgAlarmes->isTabVisible(t->pgAlarmes->indexOf(t->tbDistancias)));
  EXPECT_EQ(t->pgAlarmes->tabText(t->pgAlarmes->indexOf(t->tbDistancias)), QStringLiteral("Distâncias Veículos"));
  EXPECT_EQ(t->grdDistancias->rowCount(), 3);
  EXPECT_FALSE(t->btnAtualizarPosicoes->isHidden());
  // The page: the origin and the listed vehicles but the screen's own.
  const int outros =
      static_cast<int>(std::count_if(codigos.begin(), codigos.end(), [&](int c) { return c != proprio; }));
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    const QJsonObject d = Pagina(t, "dadosDistancias");
    return d["origem"].isObject() && d["veiculos"].toInt() == outros;
  }));
  // A row clicked draws the line to it and, once, asks its street (kept without markup, as text).
  const int colunaLogradouro = [&] {
    for (int c = 0; c < t->grdDistancias->columnCount(); ++c)
      if (!t->grdDistancias->isColumnHidden(c) &&
          t->grdDistancias->horizontalHeaderItem(c)->text() == QStringLiteral("Endereço"))
        return c;
    return -1;
  }();
  ASSERT_GE(colunaLogradouro, 0);
  EXPECT_EQ(t->grdDistancias->item(0, colunaLogradouro)->text(), QStringLiteral("Clique aqui para ver o logradouro."));
  Gateway().Responder("e:Rua <b>Um</b>,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const auto pedidos = [&] {
    int n = 0;
    for (const auto& p : Gateway().Payloads()) n += p.rfind("-24.99", 0) == 0;
    return n;
  };
  const int antesDoClique = pedidos();
  emit t->grdDistancias->cellClicked(0, 2);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosDistancias")["linhas"].toInt() == 1; }));
  EXPECT_EQ(t->grdDistancias->item(0, colunaLogradouro)->text(), QStringLiteral("PR -> Curitiba -> Rua <b>Um</b>"));
  const int depoisDoClique = pedidos();
  EXPECT_GT(depoisDoClique, antesDoClique);
  emit t->grdDistancias->cellClicked(0, 2);
  EXPECT_EQ(pedidos(), depoisDoClique);
  EXPECT_EQ(t->grdDistancias->item(0, colunaLogradouro)->text(), QStringLiteral("PR -> Curitiba -> Rua <b>Um</b>"));
  // A double click on another vehicle's row opens its balloon on the page.
  int linhaOutro = -1;
  for (int r = 0; r < static_cast<int>(codigos.size()); ++r)
    if (codigos[r] != proprio && linhaOutro < 0) linhaOutro = r;
  ASSERT_GE(linhaOutro, 0);
  EXPECT_TRUE(Pagina(t, "dadosDistancias")["balao"].isNull());
  emit t->grdDistancias->cellDoubleClicked(linhaOutro, 2);
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return Pagina(t, "dadosDistancias")["balao"].toString() == QString::number(codigos[linhaOutro]); }));
  // The distance title orders the other way at its second click.
  t->grdDistanciasTitleClick(5);
  EXPECT_EQ(t->cdsDistancias->Indice(), "idxDistanciaDesc");
  EXPECT_EQ(t->cdsDistancias->ValorCampo("Codigo").ComoInteiro(), veiculos[n - 3].first);
  // The nearest moves far away; "Atualizar posições" takes its newest position and orders again.
  // Newer than the one it replaces, which may lie ahead of the clock (above).
  Posicao(veiculos[n - 1].first, veiculos[n - 1].second, origemLat + 0.01, origemLng,
          std::max(plataforma::Agora(), quando + 0.001));
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return geral->Linha(veiculos[n - 1].first, veiculos[n - 1].second)->Latitude == -24990000; }));
  t->btnAtualizarPosicoes->click();
  codigos.clear();
  for (t->cdsDistancias->Primeiro(); !t->cdsDistancias->Eof(); t->cdsDistancias->Proximo())
    codigos.push_back(static_cast<int>(t->cdsDistancias->ValorCampo("Codigo").ComoInteiro()));
  EXPECT_EQ(codigos, (std::vector<int>{veiculos[n - 2].first, veiculos[n - 3].first, veiculos[n - 1].first}));
  // Without a limit of its own the vehicle keeps up to 10 rows.
  t->MaxRegistrosDistancias = 0;
  t->ObterDistancia("Veiculos");
  EXPECT_EQ(t->cdsDistancias->QuantidadeRegistros(),
            static_cast<int>(std::min<size_t>(10, t->VeiculosOperacao.size())));
  // Removed: rows, tab and buttons go.
  t->btnRemoverDistancias->click();
  EXPECT_TRUE(t->cdsDistancias->Vazia());
  EXPECT_FALSE(t->pgAlarmes->isTabVisible(t->pgAlarmes->indexOf(t->tbDistancias)));
  EXPECT_TRUE(t->btnRemoverDistancias->isHidden());
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosDistancias")["origem"].isNull(); }));
  // A customer row double-clicked: the customer drawn and its balloon open.
  {
    t->Clientes = std::make_unique<ServidorDataBase_Intf::ListaCliRef>();
    auto& c = t->Clientes->Add();
    c.Codigo = 990069;
    c.Descricao = "CLIENTE DA DISTANCIA";
    c.Latitude = origemLat + 0.002;
    c.Longitude = origemLng;
    t->ObterDistancia("Clientes");
    ASSERT_EQ(t->grdDistancias->rowCount(), 1);
    const auto balaoAberto = [&] {
      for (const auto& v : Pagina(t, "dadosCliRef")["clientes"].toArray())
        if (v.toObject()["codigo"].toVariant().toLongLong() == 990069) return v.toObject()["balao"].toBool();
      return false;
    };
    EXPECT_FALSE(balaoAberto());
    emit t->grdDistancias->cellDoubleClicked(0, 2);
    EXPECT_TRUE(teste_cliente::Aguardar(balaoAberto));
    t->btnRemoverDistancias->click();
  }
  // No customers shown: the message, no list.
  t->Clientes = std::make_unique<ServidorDataBase_Intf::ListaCliRef>();
  {
    teste_cliente::TRespondedor r;
    t->ObterDistancia("Clientes");
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Não há clientes associados a esta operação!")});
  }
}

// "Atualizar posições" and the 30-second refresh write the values the list is ordered by (the
// distance, the time since the last position): every row is still refreshed, and every listed
// vehicle drawn again, however far a row moves in the order.
TEST_F(TelaRastreamentoVeiculo, DistanciasRenovadasEmTodasAsLinhasQueMudamDeLugar) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  const int operacao = l->CodigoOperacao, proprio = l->Codigo;
  std::vector<std::pair<int, int>> veiculos;
  for (const auto& v : geral->Linhas())
    if (v.CodigoOperacao == operacao && v.Codigo != proprio && veiculos.size() < 3)
      veiculos.emplace_back(v.Codigo, v.CodigoAVL);
  ASSERT_EQ(veiculos.size(), 3u);
  const double origemLat = -25.0, origemLng = -49.0;
  const auto levar = [&](size_t k, double norte, double dataHora) {
    Posicao(veiculos[k].first, veiculos[k].second, origemLat + norte, origemLng, dataHora);
    const int esperada = static_cast<int>(std::lround((origemLat + norte) * 1e6));
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return geral->Linha(veiculos[k].first, veiculos[k].second)->Latitude == esperada; }));
  };
  // Newer than each vehicle's own: the day laid in the small hours has positions ahead of the
  // clock, and an older one is not taken.
  double base = plataforma::Agora();
  for (const auto& [c, u] : veiculos) base = std::max(base, geral->Linha(c, u)->DataHora + 0.002);
  // About 110, 220 and 330 m north of the origin: the list starts in this order.
  for (size_t k = 0; k < 3; ++k)
    ASSERT_NO_FATAL_FAILURE(levar(k, 0.001 * static_cast<double>(k + 1), base - 0.001 * (k == 2)));
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(proprio);
  ASSERT_NE(t, nullptr);
  cliente::web::SetarGLatLng(t->PontoClicado, origemLat, origemLng);
  t->MaxRegistrosDistancias = 3;
  t->ObterDistancia("Veiculos");
  const auto linhas = [&] {
    std::vector<std::pair<int, double>> r;
    for (t->cdsDistancias->Primeiro(); !t->cdsDistancias->Eof(); t->cdsDistancias->Proximo())
      r.emplace_back(static_cast<int>(t->cdsDistancias->ValorCampo("Codigo").ComoInteiro()),
                     t->cdsDistancias->ValorCampo("Distancia").ComoDecimal());
    return r;
  };
  auto antes = linhas();
  ASSERT_EQ(antes.size(), 3u);
  ASSERT_EQ(antes[0].first, veiculos[0].first);
  // The nearest goes a kilometre away and the second comes within 60 m: the first row written
  // moves to the end of the order.
  ASSERT_NO_FATAL_FAILURE(levar(0, 0.01, std::max(plataforma::Agora(), base + 0.001)));
  ASSERT_NO_FATAL_FAILURE(levar(1, 0.0005, std::max(plataforma::Agora(), base + 0.001)));
  t->btnAtualizarPosicoes->click();
  const auto depois = linhas();
  ASSERT_EQ(depois.size(), 3u);
  EXPECT_EQ(depois[0].first, veiculos[1].first);
  EXPECT_LT(depois[0].second, 60.0);
  EXPECT_EQ(depois[1].first, veiculos[2].first);
  EXPECT_EQ(depois[2].first, veiculos[0].first);
  EXPECT_GT(depois[2].second, 1000.0);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosDistancias")["veiculos"].toInt() == 3; }));
  // Ordered by the time since the last position, nearest first: the refresh makes each row older
  // than the ones it has not reached yet, and still every row gets its new time.
  t->grdDistanciasTitleClick(1);
  ASSERT_EQ(t->cdsDistancias->Indice(), "idxTempoAsc");
  const double escrito = plataforma::Agora();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return plataforma::Agora() > escrito + 2.0 / 86400; }));
  const double inicio = plataforma::Agora();
  t->trmRecalcularDistanciaVeiculosTimer();
  int vistas = 0;
  for (t->cdsDistancias->Primeiro(); !t->cdsDistancias->Eof(); t->cdsDistancias->Proximo(), ++vistas)
    EXPECT_GE(t->cdsDistancias->ValorCampo("Tempo").ComoDecimal(),
              inicio - t->cdsDistancias->ValorCampo("Hora").ComoDecimal() - 1e-9)
        << t->cdsDistancias->ValorCampo("Codigo").ComoInteiro();
  EXPECT_EQ(vistas, 3);
  t->btnRemoverDistancias->click();
}

// ------------------------------------------------------------------ calibration

TEST_F(TelaRastreamentoVeiculo, CalibragemAtrasDaSenhaESeisPontos) {
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN"));
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Seguranca", "SenhaCalibragem", teste_cli::Hash("calib"));
    dat.Salvar();
  }
  // The main window's application-wide action on the same keys.
  QWidget principal;
  auto* geralAcao = new QAction("actMostrarTelaAreasCorrecoes", &principal);
  geralAcao->setObjectName("actMostrarTelaAreasCorrecoes");
  geralAcao->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7));
  geralAcao->setShortcutContext(Qt::ApplicationShortcut);
  principal.addAction(geralAcao);
  principal.setFocusPolicy(Qt::StrongFocus);
  principal.show();
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->actModoCalibragem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7));
  // The vehicle screen focused: its action takes the keys, the main window's steps aside.
  t->setFocusPolicy(Qt::StrongFocus);
  t->activateWindow();
  t->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !geralAcao->isEnabled(); }));
  principal.activateWindow();
  principal.setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return geralAcao->isEnabled(); }));

  // A wrong password: the message, the map menu stays.
  QString senha = "errada";
  t->PedirSenhaCalibragem = [&] { return std::optional(senha); };
  {
    teste_cliente::TRespondedor r;
    t->actModoCalibragemExecute();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Senha inválida!")});
  }
  EXPECT_NE(t->MenuMapaAtual, t->pmCalibragem);
  senha = "calib";
  t->actModoCalibragemExecute();
  EXPECT_EQ(t->MenuMapaAtual, t->pmCalibragem);

  // Five points are not enough; six are.
  t->miIniciarCalibragemClick();
  EXPECT_TRUE(t->EmCalibragem);
  const auto pontos = [&](int n) {
    QStringList p;
    for (int i = 0; i < n; ++i) p << QStringLiteral("-25.4%1,-49.2%1").arg(i);
    const QString texto = p.join(';');
    auto f = t->Pagina()->Chamar("definirCampo", QString("[\"Calibragem\",\"%1\"]").arg(texto));
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return t->Pagina()->Estado().Campo("Calibragem") == texto; }));
  };
  pontos(5);
  {
    teste_cliente::TRespondedor r;
    t->miCalcularCalibragemClick();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Você deve definir 6 pontos para efetuar a correção!")});
  }
  EXPECT_FALSE(t->CalibragemCalculada);
  pontos(6);
  {
    teste_cliente::TRespondedor r;
    t->miCalcularCalibragemClick();
    EXPECT_TRUE(r.Textos().isEmpty());
  }
  EXPECT_TRUE(t->CalibragemCalculada);
  t->miCancelarCalibragemClick();
  EXPECT_FALSE(t->EmCalibragem);

  // With a track drawn, six points that move the map a thousandth of a degree south-west: the
  // track is redrawn through the computed transform, and "Cancelar" draws it as it was.
  auto trilha = std::make_unique<cliente::web::GHistorico>(
      cliente::web::GArrayLatLng(std::string("-25.42,-49.22;-25.43,-49.23;-25.44,-49.22")), "");
  const cliente::web::GLatLng original = trilha->Pontos.Items.front();
  t->Historicos.Add(std::move(trilha));
  t->DesenharHistoricos();
  const auto primeiro = [&] {
    auto f = t->Pagina()->Chamar("dadosHistorico", "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return std::pair<double, double>{0, 0};
    const QJsonArray h = QJsonDocument::fromJson(f.result().toUtf8()).array();
    if (h.size() != 1) return std::pair<double, double>{0, 0};
    const QJsonValue p = h[0].toObject()["primeiro"];
    if (p.isArray()) return std::pair{p.toArray()[0].toDouble(), p.toArray()[1].toDouble()};
    return std::pair{p.toObject()["lat"].toDouble(), p.toObject()["lng"].toDouble()};
  };
  const auto perto = [](std::pair<double, double> a, double lat, double lng) {
    return std::abs(a.first - lat) < 1e-7 && std::abs(a.second - lng) < 1e-7;
  };
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return perto(primeiro(), original.Latitude, original.Longitude); }));
  t->miIniciarCalibragemClick();
  {
    const QString texto = "-25.40,-49.20;-25.401,-49.201;-25.45,-49.20;-25.451,-49.201;-25.40,-49.25;-25.401,-49.251";
    auto f = t->Pagina()->Chamar("definirCampo", QString("[\"Calibragem\",\"%1\"]").arg(texto));
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Pagina()->Estado().Campo("Calibragem") == texto; }));
  }
  t->miCalcularCalibragemClick();
  ASSERT_TRUE(t->Calibrador);
  const cliente::web::GLatLng corrigido = t->Calibrador->Corrigir(original, false);
  EXPECT_GT(std::abs(corrigido.Latitude - original.Latitude) + std::abs(corrigido.Longitude - original.Longitude),
            0.0005);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return perto(primeiro(), corrigido.Latitude, corrigido.Longitude); }))
      << corrigido.Latitude << "," << corrigido.Longitude;
  t->miCancelarCalibragemClick();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return perto(primeiro(), original.Latitude, original.Longitude); }));
}

TEST_F(TelaRastreamentoVeiculo, CalibragemSalvaComOTipoDoMapa) {
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Seguranca", "SenhaCalibragem", teste_cli::Hash("calib"));
    dat.Salvar();
  }
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN", true));
  ASSERT_NE(dynamic_cast<cliente::web::TAreasCorrecaoGoogle*>(dm->Correcao()), nullptr);
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  t->PedirSenhaCalibragem = [] { return std::optional(QString("calib")); };
  {
    teste_cliente::TRespondedor r;
    t->actModoCalibragemExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join('|').toStdString();
  }
  ASSERT_EQ(t->MenuMapaAtual, t->pmCalibragem);
  t->miIniciarCalibragemClick();
  const QString texto = "-25.40,-49.20;-25.401,-49.201;-25.45,-49.20;-25.451,-49.201;-25.40,-49.25;-25.401,-49.251";
  auto f = t->Pagina()->Chamar("definirCampo", QString("[\"Calibragem\",\"%1\"]").arg(texto));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Pagina()->Estado().Campo("Calibragem") == texto; }));
  t->miCalcularCalibragemClick();
  ASSERT_TRUE(t->CalibragemCalculada);
  // "Salvar": the calibration stored under its name with the page's map type; a cancelled name
  // stores nothing and leaves the calibration open.
  const std::string nome = "CALIBRAGEM " + std::to_string(QDateTime::currentMSecsSinceEpoch());
  const std::string contagem = "SELECT COUNT(*) FROM GOOGLE_CORRECOES WHERE DESCRICAO = '" + nome + "'";
  t->PedirNomeCalibragem = [] { return std::optional<QString>(); };
  t->miSalvarCalibragemClick();
  EXPECT_EQ(Texto(contagem), "0");
  EXPECT_TRUE(t->EmCalibragem);
  t->PedirNomeCalibragem = [&] { return std::optional(QString::fromStdString(nome)); };
  {
    teste_cliente::TRespondedor r;
    t->miSalvarCalibragemClick();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Calibragem salva com sucesso!")});
  }
  EXPECT_EQ(Texto("SELECT TIPO_MAPA FROM GOOGLE_CORRECOES WHERE DESCRICAO = '" + nome + "'"),
            t->Pagina()->Estado().TipoMapa == "S" ? "S" : "V");
  EXPECT_FALSE(t->EmCalibragem);
  Executar(
      "DELETE FROM GOOGLE_CORRECOES_COORDENADAS WHERE CODIGO_CORRECAO IN (SELECT CODIGO FROM GOOGLE_CORRECOES "
      "WHERE DESCRICAO = '" +
      nome + "')");
  Executar("DELETE FROM GOOGLE_CORRECOES WHERE DESCRICAO = '" + nome + "'");
}

TEST_F(TelaRastreamentoVeiculo, AreasDeCorrecaoCriadasRelacionadasEMostradas) {
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Seguranca", "SenhaCalibragem", teste_cli::Hash("calib"));
    dat.Salvar();
  }
  ASSERT_NO_FATAL_FAILURE(AbrirGeral("ADMIN", true));
  auto* correcao = dynamic_cast<cliente::web::TFrmRelacionarAreaCorrecao*>(dm->Correcao());
  ASSERT_NE(correcao, nullptr);
  const auto* l = Linha7();
  ASSERT_NE(l, nullptr);
  TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo(l->Codigo);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->TipoMapaCorrecao(), "V");
  t->PedirSenhaCalibragem = [] { return std::optional(QString("calib")); };
  t->actModoCalibragemExecute();
  ASSERT_EQ(t->MenuMapaAtual, t->pmCalibragem);
  t->pmCalibragemPopup();
  EXPECT_TRUE(t->miAreasCalibragem->isVisible());

  const std::string marca = std::to_string(QDateTime::currentMSecsSinceEpoch());
  const std::string nome = "AREA <i>" + marca;
  const std::string calibragem = "CALIB AREA " + marca;
  struct TAoSair {
    std::function<void()> f;
    ~TAoSair() { f(); }
  } limpeza{[&] {
    const std::string areas = "(SELECT CODIGO FROM GOOGLE_AREAS WHERE DESCRICAO = '" + nome + "')";
    const std::string correcoes = "(SELECT CODIGO FROM GOOGLE_CORRECOES WHERE DESCRICAO = '" + calibragem + "')";
    Executar("DELETE FROM GOOGLE_CORRECAO_AREA WHERE CODIGO_AREA IN " + areas);
    Executar("DELETE FROM GOOGLE_AREAS_COORDENADAS WHERE CODIGOAREA IN " + areas);
    Executar("DELETE FROM GOOGLE_AREAS WHERE DESCRICAO = '" + nome + "'");
    Executar("DELETE FROM GOOGLE_CORRECOES_COORDENADAS WHERE CODIGO_CORRECAO IN " + correcoes);
    Executar("DELETE FROM GOOGLE_CORRECOES WHERE DESCRICAO = '" + calibragem + "'");
  }};

  // Far from the demonstration fleet: other sessions logging in meanwhile load these areas too.
  // "Modo Áreas": the areas' menu on the map, offering a new area but not saving one.
  t->miAreasCalibragemClick();
  ASSERT_EQ(t->MenuMapaAtual, t->pmAreasCalibragem);
  ASSERT_TRUE(t->AreasCalibragem);
  t->pmAreasCalibragemPopup();
  EXPECT_TRUE(t->miNovaAreaCalibragem->isVisible());
  EXPECT_TRUE(t->miMostrarAreaCalibragem->isVisible());
  EXPECT_FALSE(t->miSalvarAreaCalibragem->isVisible());
  t->miNovaAreaCalibragemClick();
  EXPECT_TRUE(t->CriandoAreaCalibragem);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Pagina(t, "dadosAreasCalibragem")["desenhando"].toInt(-1) == 0; }));
  t->pmAreasCalibragemPopup();
  EXPECT_TRUE(t->miSalvarAreaCalibragem->isVisible());
  EXPECT_FALSE(t->miNovaAreaCalibragem->isVisible());

  const auto vertices = [&](const QString& texto) {
    auto f = t->Pagina()->Chamar("definirEdicao", QString("[\"%1\"]").arg(texto));
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Pagina()->Estado().BufferEdicao == texto; }));
  };
  const std::string contagem = "SELECT COUNT(*) FROM GOOGLE_AREAS WHERE DESCRICAO = '" + nome + "'";
  // Two vertices are no area.
  vertices("-5.40,-35.20;-5.40,-35.30");
  {
    teste_cliente::TRespondedor r;
    t->miSalvarAreaCalibragemClick();
    EXPECT_EQ(r.Textos(),
              QStringList{QStringLiteral("Para efetuar a criação de uma área é necessário no mínimo 3 pontos!")});
  }
  // Four: the colour asked first; cancelled, nothing is stored and the drawing goes on.
  vertices("-5.40,-35.20;-5.40,-35.30;-5.50,-35.30;-5.50,-35.20");
  {
    teste_cliente::TVigiaModal<QColorDialog> cor([](QColorDialog& d) { d.reject(); });
    t->miSalvarAreaCalibragemClick();
    EXPECT_EQ(cor.vezes, 1);
  }
  EXPECT_EQ(Texto(contagem), "0");
  EXPECT_TRUE(t->CriandoAreaCalibragem);
  // The screen keeps one colour dialog: seen again as a new one.
  t->cdCores->setProperty("visto", false);
  // The colour and the name given: stored with the page's map type, the colour as "#RRGGBB" in
  // quotes and the four vertices; the drawing ends.
  {
    teste_cliente::TVigiaModal<QColorDialog> cor([](QColorDialog& d) {
      d.setCurrentColor(QColor(0x12, 0xAB, 0x34));
      d.accept();
    });
    teste_cliente::TVigiaModal<cliente::web::TFrmNomeCoordenadas> dlgNome([&](cliente::web::TFrmNomeCoordenadas& d) {
      d.edtNome->setText(QString::fromStdString(nome));
      d.btnSalvar->click();
    });
    t->miSalvarAreaCalibragemClick();
    EXPECT_EQ(cor.vezes, 1);
    EXPECT_EQ(dlgNome.vezes, 1);
  }
  ASSERT_EQ(Texto(contagem), "1");
  const std::string codigo = Texto("SELECT CODIGO FROM GOOGLE_AREAS WHERE DESCRICAO = '" + nome + "'");
  EXPECT_EQ(Texto("SELECT TIPO_MAPA || COR FROM GOOGLE_AREAS WHERE CODIGO = " + codigo), "V\"#12AB34\"");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_AREAS_COORDENADAS WHERE CODIGOAREA = " + codigo), "4");
  EXPECT_FALSE(t->CriandoAreaCalibragem);
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    return t->Pagina()->Estado().BufferEdicao.isEmpty() && Pagina(t, "dadosAreasCalibragem")["desenhando"].isNull();
  }));

  // Inside the new area: shown once, its name escaped, no calibration yet; the second time nothing
  // else holds the point.
  const auto areasNaPagina = [&] { return Pagina(t, "dadosAreasCalibragem")["areas"].toArray(); };
  cliente::web::SetarGLatLng(t->PontoClicado, -5.45, -35.25);
  {
    teste_cliente::TRespondedor r;
    t->miMostrarAreaCalibragemClick();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join('|').toStdString();
  }
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return areasNaPagina().size() == 1; }));
  {
    const QJsonObject a = areasNaPagina()[0].toObject();
    EXPECT_EQ(a["id"].toInt(), std::stoi(codigo));
    EXPECT_EQ(a["cor"].toString(), "#12AB34");
    EXPECT_EQ(a["tipo"].toString(), "V");
    EXPECT_EQ(a["vertices"].toInt(), 4);
    EXPECT_EQ(a["html"].toString(),
              QString::fromStdString("Área: <b>AREA &lt;i&gt;" + marca + "</b><br/>Calibragem: <b>Sem Calibragem</b>"));
  }
  {
    teste_cliente::TRespondedor r;
    t->miMostrarAreaCalibragemClick();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Nenhuma área contém esse ponto do mapa.")});
  }
  EXPECT_EQ(areasNaPagina().size(), 1);

  // "Relacionamentos": the session's relations window, modal, lists the new area; relating it
  // there to a calibration makes the area show that calibration's name.
  cliente::web::GCalibrador c;
  c.Calcular(cliente::web::GArrayLatLng(
      std::string("-5.40,-35.20;-5.401,-35.201;-5.45,-35.20;-5.451,-35.201;-5.40,-35.25;-5.401,-35.251")));
  {
    teste_cliente::TRespondedor r;  // "Calibragem salva com sucesso!"
    correcao->SalvarCalibracao(calibragem, "V", c);
  }
  bool modal = false, listada = false;
  {
    teste_cliente::TVigiaModal<cliente::web::TFrmRelacionarAreaCorrecao> vigia(
        [&](cliente::web::TFrmRelacionarAreaCorrecao& j) {
          modal = j.isModal() || j.windowModality() != Qt::NonModal;
          j.rd_Mapa->click();
          for (int r = 0; r < j.grdAreas->model()->rowCount(); ++r)
            for (int k = 0; k < j.grdAreas->model()->columnCount(); ++k)
              if (j.grdAreas->model()->index(r, k).data().toString() == QString::fromStdString(nome)) listada = true;
          j.ComboArea->setCurrentIndex(j.ComboArea->findText(QString::fromStdString(nome)));
          j.ComboCorrecao->setCurrentIndex(j.ComboCorrecao->findText(QString::fromStdString(calibragem)));
          j.btnIncluirAreaCorrecao->click();
          j.btnCancelar->click();
        });
    t->miConfiguracaoCalibragemClick();
    EXPECT_EQ(vigia.vezes, 1);
  }
  EXPECT_TRUE(modal);
  EXPECT_TRUE(listada);
  EXPECT_FALSE(correcao->isVisible());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA WHERE CODIGO_AREA = " + codigo), "1");

  // "Sair do Modo Áreas": the calibration menu again and no area on the page; shown again, the
  // area carries its calibration.
  t->miSairAreasCalibragemClick();
  EXPECT_EQ(t->MenuMapaAtual, t->pmCalibragem);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return areasNaPagina().isEmpty(); }));
  EXPECT_EQ(t->AreasCalibragem->Count(), 0);
  t->miAreasCalibragemClick();
  t->miMostrarAreaCalibragemClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return areasNaPagina().size() == 1; }));
  EXPECT_TRUE(areasNaPagina()[0].toObject()["html"].toString().endsWith(
      QString::fromStdString("Calibragem: <b>" + calibragem + "</b>")));
  // Outside every area.
  cliente::web::SetarGLatLng(t->PontoClicado, -10.0, -40.0);
  {
    teste_cliente::TRespondedor r;
    t->miMostrarAreaCalibragemClick();
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("Nenhuma área contém esse ponto do mapa.")});
  }
}
