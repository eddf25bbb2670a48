// The sector tracking screen offscreen on its page, against the process's one PonteCliente (demo
// seed and the sector group of suporte_setores_dia.h): the day's rows of the user's groups under
// the weekday's caption, the type tabs without sectors gone, the tab filtering the grid, the date
// reload, and the three refusals that close the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QtTest/QTest>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/unRastreamentoSetores.h"
#include "cliente/setores/unSetoresAtividades.h"
#include "cliente/setores/unPesquisarSetor.h"
#include "cliente/som/unThreadTocador.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/ModeloTabela.h"
#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/uTrabalhadores.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#ifdef NORVALE_TESTE_MONITOR_ALARMES
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#endif
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_som.h"
#include "tests/cliente/rastreamento/suporte_telas.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoSetores;
using tabelas::Valor;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace web = cliente::web;

const TDateTime kHoje = std::floor(plataforma::Agora());

class TelaRastreamentoSetores : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_rastreamento_setores"; }
  bool PonteCompartilhada() const override { return true; }
  // The suite's server asks its streets of the process's fake map gateway (127.0.0.1).
  void PrepararBanco() override {
    teste_rastreamento::Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat", "4000");
    // The ignition's colours are the markers of vehicles whose type has no icon of its own: the
    // demonstration truck type's icon is set aside for this suite.
    Executar("UPDATE TIPOS_VEICULOS SET ICONE = NULL WHERE CODIGO = 1");
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    for (const auto& sql : teste_setores::ComandosSetoresDia(kHoje)) Executar(sql);
    for (const auto& sql : teste_setores::ComandosAreasSetores()) Executar(sql);
    // A type of the company without any sector.
    Executar(
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (71001, 1, "
        "'TIPO S71 VAZIO', 'F') MATCHING (CODIGO)");
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  void TearDown() override {
    if (dm) dm->DefinirBombaEventos(nullptr);
    tela.reset();
    for (const auto& sql : desfazer) Executar(sql);
    Nucleo::TearDown();
  }
  void Abrir() {
    tela = std::make_unique<TfrmRastreamentoSetores>(nullptr, *dm);
    tela->resize(900, 700);
    tela->show();
  }
  QStringList Abas() const {
    QStringList r;
    for (int i = 0; i < tela->tabTipos->count(); ++i) r << tela->tabTipos->tabText(i);
    return r;
  }
  // The apelidos of the fixture's sectors the grid shows, in its order.
  std::string Apelidos() {
    std::string r;
    auto& t = tela->cdsSetores;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      if (t.ValorCampo("CodigoGrupo").ComoInteiro() == 71001)
        r += (r.empty() ? "" : " ") + t.ValorCampo("Apelido").ComoTexto();
    return r;
  }

  // The screen open with its page calls recorded, once its first drawing is over.
  void AbrirDesenhada() {
    ASSERT_NO_FATAL_FAILURE(Abrir());
    Gravar();
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return tela->MapaPronto() && tela->VeiculosInicializados() && !tela->Desenhando(); }, 60s))
        << "map ready " << tela->MapaPronto() << ", vehicles " << tela->VeiculosInicializados() << ", drawing "
        << tela->Desenhando() << ", objects " << tela->Setores.Count();
  }
  // ADMIN follows the demonstration group (vehicles 1 to 100): the server pushes their events.
  void SeguirVeiculosDemonstracao() {
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (71001, 1, "
        "1) MATCHING (CODIGO)");
  }
  // The screen's page calls in order; each notes whether the event loop ran since the call before
  // (a paced pass sends one object per tick).
  struct TChamada {
    QString funcao;
    QJsonArray argumentos;
    bool depoisDoLaco;
  };
  // A call made after the event loop ran, or in another timer's tick than the call before. On a
  // loaded machine two of the screen's timers can be due in one pass of the loop, before the
  // posted marker is delivered: the tick count tells their calls apart.
  void Gravar() {
    for (QTimer* t : tela->findChildren<QTimer*>())
      QObject::connect(t, &QTimer::timeout, tela.get(), [this] { ++ticks; });
    QObject::connect(
        tela.get(), &TfrmRastreamentoSetores::scriptEnviado, tela.get(), [this](const QString& f, const QString& a) {
          chamadas.push_back({f, QJsonDocument::fromJson(a.toUtf8()).array(), lacoRodou || ticks != ticksChamada});
          lacoRodou = false;
          ticksChamada = ticks;
          QTimer::singleShot(0, tela.get(), [this] { lacoRodou = true; });
        });
  }
  // The fixture's sectors (codes 71001 to 71004) sent with addSetor, in order.
  std::vector<int> SetoresEnviados() const {
    std::vector<int> r;
    for (const auto& c : chamadas)
      if (c.funcao == "addSetor") {
        const int codigo = c.argumentos[0].toArray()[0].toObject()["codigo"].toInt();
        if (codigo >= 71001 && codigo <= 71004) r.push_back(codigo);
      }
    return r;
  }
  qsizetype Quantas(const char* funcao) const {
    return std::count_if(chamadas.begin(), chamadas.end(), [&](const TChamada& c) { return c.funcao == funcao; });
  }
  // What the page shows (its estadoSetores) of one entry of a list, found by its code; empty when
  // the page has none.
  QJsonObject NaPagina(const char* lista, const char* chave, int codigo) {
    auto f = tela->Pagina()->Chamar("estadoSetores", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    for (const auto& v : QJsonDocument::fromJson(f.result().toUtf8()).object()[lista].toArray())
      if (v.toObject()[chave].toInt() == codigo) return v.toObject();
    return {};
  }
  // A vehicle's marker: {id, visivel, icone, lat, lng}.
  QJsonObject VeiculoNaPagina(int codigo) { return NaPagina("veiculos", "id", codigo); }
  // A sector: {codigo, visivel, nivel, poligonos, cor}.
  QJsonObject SetorNaPagina(int codigo) { return NaPagina("setores", "codigo", codigo); }

  std::unique_ptr<TfrmRastreamentoSetores> tela;
  std::vector<std::string> desfazer;
  std::vector<TChamada> chamadas;
  bool lacoRodou = true;
  long ticks = 0, ticksChamada = 0;
};
TESTE_CLI_COMPARTILHADA(TelaRastreamentoSetores);

TEST_F(TelaRastreamentoSetores, DiaDoUsuarioComAbasEDataRecarrega) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->btnFiltrar->isEnabled(); }, 30s));
  EXPECT_EQ(tela->windowTitle(), "Setores");
  EXPECT_EQ(tela->grbGrid->title(), QString::fromStdString(cliente::setores::LegendaDiaSemana(kHoje)));
  EXPECT_TRUE(Abas().contains("COLETA"));
  EXPECT_TRUE(Abas().contains("VARRICAO"));
  EXPECT_FALSE(Abas().contains("TIPO S71 VAZIO"));

  // The first tab filters the grid; the other shows its own type.
  tela->tabTipos->setCurrentIndex(Abas().indexOf("COLETA"));
  EXPECT_EQ(Apelidos(), "S1 S3");
  EXPECT_EQ(tela->grdSetores->model()->rowCount(), tela->cdsSetores.QuantidadeRegistros());
  ASSERT_TRUE(tela->cdsSetores.Localizar("Apelido", {Valor("S1")}));
  EXPECT_EQ(tela->cdsSetores.ValorCampo("Situacao").ComoTexto(), "ATIVO");
  EXPECT_EQ(tela->cdsSetores.ValorCampo("Concluído").ComoDecimal(), 37.5);
  tela->tabTipos->setCurrentIndex(Abas().indexOf("VARRICAO"));
  EXPECT_EQ(Apelidos(), "S2");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->MapaPronto(); }, 60s));
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    tela->tabTipos->setCurrentIndex(Abas().indexOf("COLETA"));
    tela->grab().save(destino + "/rastreamento_setores.png");
  }

  // Tomorrow: the rows of that day, S4 among them, and none running.
  tela->tabTipos->setCurrentIndex(Abas().indexOf("COLETA"));
  const auto amanha = plataforma::Decodificar(kHoje + 1);
  tela->edtData->setDate(QDate(amanha.ano, amanha.mes, amanha.dia));
  EXPECT_EQ(Apelidos(), "S1 S3 S4");
  EXPECT_EQ(tela->grbGrid->title(), QString::fromStdString(cliente::setores::LegendaDiaSemana(kHoje + 1)));
  for (auto& t = tela->cdsSetores; !t.Eof(); t.Proximo()) EXPECT_NE(t.ValorCampo("Situacao").ComoTexto(), "ATIVO");
}

// The titles fit their widths as drawn without a selection; a selected row must not draw them
// another way (styles draw the titles of a selection's columns in bold, wider, and cut them).
TEST_F(TelaRastreamentoSetores, LinhaSelecionadaNaoMudaOsTitulos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->btnFiltrar->isEnabled(); }, 30s));
  auto* grade = tela->grdSetores;
  ASSERT_GT(grade->model()->rowCount(), 0);
  grade->clearSelection();
  // The selection may bring the vertical scroll bar in and narrow the header: the titles up to
  // the narrower width are compared.
  auto* cabecalho = grade->horizontalHeader();
  const QImage semSelecao = cabecalho->grab().toImage();
  grade->selectRow(0);
  ASSERT_TRUE(grade->selectionModel()->hasSelection());
  const QImage comSelecao = cabecalho->grab().toImage();
  const QRect comum(0, 0, std::min(semSelecao.width(), comSelecao.width()), semSelecao.height());
  EXPECT_EQ(comSelecao.copy(comum), semSelecao.copy(comum));
}

TEST_F(TelaRastreamentoSetores, OperacoesDaTelaParaOChat) {
  // The session's chat window takes the vehicles that can chat from the screen's operations.
  respostas.push_back({"DEMO", "ADMIN", teste_cli::kSenha});
  NovoCliente();
  dm->CriarChat = cliente::FabricaChat();
  ASSERT_TRUE(dm->VerificarUsuario(1));
  auto* chat = qobject_cast<cliente::TfrmChat*>(dm->Chat());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->LocalizarChat(7), nullptr);
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // The demonstration vehicles 1 to 10 carry a keypad of the type that takes "EMM".
  for (int v = 1; v <= 10; ++v) {
    const cliente::TListaComandosChat* e = chat->LocalizarChat(v);
    ASSERT_NE(e, nullptr) << v;
    EXPECT_EQ(e->Comando->RespostaComando, "EMM");
  }
}

TEST_F(TelaRastreamentoSetores, MapaUmSetorPorTickEVeiculosDoDia) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());

  struct Caso {
    const char* nome;
    TDateTime data;
    std::vector<int> enviados;  // the fixture's sectors that reach the page
    bool veiculos;              // "inicializarVeiculos" follows them
  };
  const Caso casos[] = {
      {"today: the running sector only, then its vehicle", kHoje, {71001}, true},
      {"yesterday: every sector of the day, no vehicles", kHoje - 1, {71001, 71002, 71003}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.data != kHoje) {
      chamadas.clear();
      const auto d = plataforma::Decodificar(c.data);
      tela->edtData->setDate(QDate(d.ano, d.mes, d.dia));
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Desenhando() && tela->edtData->isEnabled(); }, 60s));
      ASSERT_GE(chamadas.size(), 3u);
      EXPECT_EQ(chamadas[0].funcao, "removerIdentificarVeiculo");
      EXPECT_EQ(chamadas[1].funcao, "removerVeiculos");
      EXPECT_EQ(chamadas[2].funcao, "removerSetores");
    }
    std::vector<int> enviados = SetoresEnviados();
    std::sort(enviados.begin(), enviados.end());
    EXPECT_EQ(enviados, c.enviados);
    // One sector per tick; the vehicles once, after the last sector.
    int ultimoSetor = -1, inicializacao = -1;
    for (int i = 0; i < static_cast<int>(chamadas.size()); ++i) {
      if (chamadas[i].funcao == "addSetor") {
        EXPECT_TRUE(chamadas[i].depoisDoLaco)
            << "addSetor " << i << " in the same tick as the call before (" << chamadas[i - 1].funcao.toStdString()
            << " " << QJsonDocument(chamadas[i - 1].argumentos).toJson(QJsonDocument::Compact).left(80).toStdString()
            << ")";
        ultimoSetor = i;
      }
      if (chamadas[i].funcao == "inicializarVeiculos") inicializacao = i;
    }
    EXPECT_EQ(Quantas("inicializarVeiculos"), c.veiculos ? 1 : 0);
    if (c.veiculos) {
      EXPECT_GT(inicializacao, ultimoSetor);
      bool temVeiculo7 = false;
      for (const auto& v : chamadas[inicializacao].argumentos[0].toArray())
        if (v.toObject()["id"].toInt() == 7) {
          temVeiculo7 = true;
          EXPECT_TRUE(QStringList({"gray", "green", "red"}).contains(v.toObject()["icone"].toString()));
        }
      EXPECT_TRUE(temVeiculo7);
    }
    // The page holds them, each with its one polygon, shown when the tab's filter keeps it.
    const QString aba = tela->tabTipos->tabText(tela->tabTipos->currentIndex());
    for (int codigo : c.enviados) {
      const QJsonObject s = SetorNaPagina(codigo);
      EXPECT_EQ(s["poligonos"].toInt(), 1) << codigo;
      EXPECT_EQ(s["visivel"].toBool(), aba == (codigo == 71002 ? "VARRICAO" : "COLETA")) << codigo;
    }
    EXPECT_TRUE(SetorNaPagina(71004).isEmpty());
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
      tela->grab().save(destino + QString("/rastreamento_setores_mapa_%1.png").arg(c.data == kHoje ? "hoje" : "ontem"));
  }
}

TEST_F(TelaRastreamentoSetores, SetorSemCorNaCorPadraoEUmSetorRuimNaoParaODesenho) {
  // S1 runs in a status without a colour and without the outside check: its row has no colour.
  Executar("UPDATE OPERACOES_STATUS_SETORES SET COR = NULL, VERIFICA_PERIODICO_FORA = 'F' WHERE CODIGO = 20002");
  desfazer.push_back(
      "UPDATE OPERACOES_STATUS_SETORES SET COR = 65280, VERIFICA_PERIODICO_FORA = 'T' WHERE CODIGO = 20002");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  ASSERT_TRUE(tela->cdsSetores.Localizar("Apelido", {Valor("S1")}));
  ASSERT_EQ(tela->cdsSetores.ValorCampo("Situacao").ComoTexto(), "ATIVO");
  ASSERT_EQ(tela->cdsSetores.ValorCampo("Cor").ComoTexto(), "");
  // Every sector object reached the page, S1 in its default colour (the sector's own, 255).
  const auto codigosEnviados = [&] {
    std::set<int> r;
    for (const auto& c : chamadas)
      if (c.funcao == "addSetor") r.insert(c.argumentos[0].toArray()[0].toObject()["codigo"].toInt());
    return r;
  };
  const auto codigosObjetos = [&] {
    std::set<int> r;
    for (int i = 0; i < tela->Setores.Count(); ++i) r.insert(tela->Setores.Item(i)->Objeto.Codigo);
    return r;
  };
  EXPECT_EQ(codigosEnviados(), codigosObjetos());
  EXPECT_EQ(SetorNaPagina(71001)["cor"].toString().toUpper(), "#FF0000");

  // Yesterday's reload, its first sector's options spoilt before the first tick: the others are
  // drawn all the same.
  chamadas.clear();
  const auto ontem = plataforma::Decodificar(kHoje - 1);
  tela->edtData->setDate(QDate(ontem.ano, ontem.mes, ontem.dia));
  ASSERT_GT(tela->Setores.Count(), 1);
  cliente::setores::TSetorMapa* ruim = tela->Setores.Item(0);
  ASSERT_FALSE(ruim->Objeto.Areas.Itens.empty());
  for (auto& a : ruim->Objeto.Areas.Itens) a->Opcoes = "{fillColor:,clickable:1}";
  const int codigoRuim = ruim->Objeto.Codigo;
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Desenhando() && tela->edtData->isEnabled(); }, 60s));
  std::set<int> esperados = codigosObjetos();
  esperados.erase(codigoRuim);
  EXPECT_EQ(codigosEnviados(), esperados);
}

TEST_F(TelaRastreamentoSetores, InfoDoSetorMostraOsTextosLiteralmente) {
  // S2 named with markup; yesterday every sector has its object.
  desfazer = {"UPDATE SETORES SET DESCRICAO = 'S2 D''AGUA' WHERE CODIGO = 71002"};
  Executar("UPDATE SETORES SET DESCRICAO = 'S2 </script><b>x' WHERE CODIGO = 71002");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  const auto d = plataforma::Decodificar(kHoje - 1);
  tela->edtData->setDate(QDate(d.ano, d.mes, d.dia));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Desenhando(); }, 60s));
  auto f = tela->GetInfoSetor(71002);
  ASSERT_TRUE(f.isFinished());
  const QString info = f.result();
  EXPECT_TRUE(info.startsWith("Setor: <b>S2 &lt;/script&gt;&lt;b&gt;x</b><br/>")) << info.toStdString();
  EXPECT_TRUE(info.contains("Apelido: <b>S2</b><br/>")) << info.toStdString();
  EXPECT_TRUE(info.contains("Operação: <b>")) << info.toStdString();
  EXPECT_TRUE(tela->GetInfoSetor(-1).result().isEmpty());
}

TEST_F(TelaRastreamentoSetores, MoverOMapaPausaARecargaERetoma) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // Yesterday's reload sends every sector one per tick; after the third the map is panned, as
  // the dispatcher would, and the page reports its new area.
  chamadas.clear();
  bool moveu = false;
  int durante = 0;       // sectors added while a refresh was under way
  int semProgresso = 0;  // sectors added with the drawing's gauge hidden
  QObject::connect(tela.get(), &TfrmRastreamentoSetores::scriptEnviado, tela.get(), [&](const QString& f) {
    if (f == "addSetor" && tela->tmrAtualizarTela->isActive()) ++durante;
    if (f == "addSetor" && !tela->progressoSetores->isVisible()) ++semProgresso;
    if (f != "addSetor" || moveu || Quantas("addSetor") < 3) return;
    moveu = true;
    tela->Pagina()->Chamar("setCenter", "[-23.495, -46.595]");
  });
  const auto d = plataforma::Decodificar(kHoje - 1);
  tela->edtData->setDate(QDate(d.ano, d.mes, d.dia));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return moveu && !tela->Desenhando(); }, 60s));

  // No sector was added while a refresh ran, and the reload went on after the refresh to the
  // last sector.
  EXPECT_EQ(durante, 0);
  // The gauge showed the drawing's progress to its end, and went with it.
  EXPECT_EQ(semProgresso, 0);
  EXPECT_FALSE(tela->progressoSetores->isVisible());
  int ultima = -1;
  for (int i = 0; i < static_cast<int>(chamadas.size()); ++i)
    if (chamadas[i].funcao == "mostrarSetor" || chamadas[i].funcao == "esconderSetor") ultima = i;
  ASSERT_GE(ultima, 0) << "no refresh of the visible area";
  int depois = 0;
  for (int i = ultima + 1; i < static_cast<int>(chamadas.size()); ++i) depois += chamadas[i].funcao == "addSetor";
  EXPECT_GT(depois, 0) << "the reload did not go on after the refresh";
  std::vector<int> enviados = SetoresEnviados();
  std::sort(enviados.begin(), enviados.end());
  EXPECT_EQ(enviados, (std::vector<int>{71001, 71002, 71003}));
}

TEST_F(TelaRastreamentoSetores, FecharDuranteODesenhoEsperaOFimDoTick) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // The dispatcher closes the screen while the first sector goes to the page.
  bool pedido = false, visivelDepoisDoPedido = false;
  QObject::connect(tela.get(), &TfrmRastreamentoSetores::scriptEnviado, tela.get(), [&](const QString& f) {
    if (f != "addSetor" || pedido) return;
    pedido = true;
    tela->close();
    visivelDepoisDoPedido = tela->isVisible();
  });
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return pedido; }, 60s));
  EXPECT_TRUE(visivelDepoisDoPedido) << "closed in the middle of the tick";
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }, 30s)) << "never closed after the tick";
}

TEST_F(TelaRastreamentoSetores, PosicaoEmpurradaMoveOVeiculoEmQualquerCoordenada) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  // The program's pump: every 5 s it hands what the session pushed to the open screens.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  const web::TVeiculoGoogle* marcador = tela->Veiculos.Buscar(7);
  ASSERT_NE(marcador, nullptr);
  double latitude = marcador->Latitude, longitude = marcador->Longitude;

  const struct {
    const char* nome;
    double norte, leste;  // degrees
  } casos[] = {{"due north", 0.001, 0}, {"due east", 0, 0.002}, {"north-west", 0.003, -0.001}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    chamadas.clear();
    // The same place first: it moves nothing; then the move.
    for (double passo : {0.0, 1.0}) {
      tgr::ListaPontoPeriodico lista;
      auto& ponto = lista.Add();
      ponto.CodigoVeiculo = 7;
      ponto.CodigoAVL = 7;
      ponto.Latitude = static_cast<int32_t>(std::llround((latitude + passo * c.norte) * 1e6));
      ponto.Longitude = static_cast<int32_t>(std::llround((longitude + passo * c.leste) * 1e6));
      ponto.DataHora = plataforma::Agora();
      ponte->Dm().InformarNovosPeriodicos(lista);
    }
    latitude += c.norte;
    longitude += c.leste;
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return Quantas("atualizarVeiculo") > 0; }, 60s))
        << "client events delivered: " << dm->EventosEntregues();
    EXPECT_EQ(Quantas("atualizarVeiculo"), 1);
    const QJsonObject v = VeiculoNaPagina(7);
    EXPECT_NEAR(v["lat"].toDouble(), latitude, 1e-6);
    EXPECT_NEAR(v["lng"].toDouble(), longitude, 1e-6);
    ASSERT_TRUE(tela->cdsSetores.Localizar("CodigoVeiculo", {Valor(7)}));
    EXPECT_NEAR(tela->cdsSetores.ValorCampo("Latitude").ComoDecimal(), latitude, 1e-6);
    EXPECT_NEAR(tela->cdsSetores.ValorCampo("Longitude").ComoDecimal(), longitude, 1e-6);
    // The screen's grid is its own: the edits of a shift leave no change log behind to grow.
    EXPECT_TRUE(tela->cdsSetores.Alteracoes().empty()) << tela->cdsSetores.Alteracoes().size();
  }
}

TEST_F(TelaRastreamentoSetores, IgnicaoMudaOTextoEACorDoVeiculo) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  const auto ignicao = [&] {
    auto& t = tela->cdsSetores;
    const bool filtrado = t.Filtrado();
    t.DefinirFiltrado(false);
    const std::string r = t.Localizar("CodigoVeiculo", {Valor(7)}) ? t.ValorCampo("StatusIgnicao").ComoTexto() : "";
    t.DefinirFiltrado(filtrado);
    return r;
  };
  const struct {
    const char *conectado, *ignicao, *texto, *cor;
  } casos[] = {{"T", "D", "Desligada", "red"}, {"F", "L", "Desconhecida", "gray"}, {"T", "L", "Ligada", "green"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    ServidorDataBase_Intf::ListaStatusVeiculo lista;
    auto& st = lista.Add();
    st.CodigoVeiculo = 7;
    st.CodigoAVL = 7;
    st.Conectado = c.conectado;
    st.Ignicao = c.ignicao;
    ponte->Dm().InformarNovoStatusVeiculo(lista);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return ignicao() == c.texto; }, 60s)) << ignicao();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return VeiculoNaPagina(7)["icone"].toString() == c.cor; }, 30s))
        << VeiculoNaPagina(7)["icone"].toString().toStdString();
  }
}

TEST_F(TelaRastreamentoSetores, CumprimentoDoDiaEmQualquerHora) {
  // The server sends a sector's fulfilment to the sessions holding a vehicle that runs it: S1 on
  // vehicle 7 among the active sectors.
  SeguirVeiculosDemonstracao();
  desfazer = {"DELETE FROM SETORES_ATIVOS WHERE CODIGO = 71001"};
  Executar(
      "UPDATE OR INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS, "
      "DATA_EXECUCAO, CODIGOSETOR_REALIZADO) VALUES (71001, 1, 71001, 7, 7101, 20002, " +
      teste_setores::Data(kHoje) + ", 71001) MATCHING (CODIGO)");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->MapaPronto() && !tela->Desenhando(); }, 60s));
  auto setores = ponte->Dm().Trabalhador<dbclient::IThreadSetores>(dbclient::trabalhador::ThreadSetores);
  ASSERT_TRUE(setores) << "the server's sector worker is not running";

  const auto concluido = [&] {
    auto& t = tela->cdsSetores;
    const bool filtrado = t.Filtrado();
    t.DefinirFiltrado(false);
    const double r = t.Localizar("CodigoSetor", {Valor(71001)}) ? t.ValorCampo("Concluído").ComoDecimal() : -1;
    t.DefinirFiltrado(filtrado);
    return r;
  };
  ASSERT_DOUBLE_EQ(concluido(), 37.5);
  // S1's record of today at 14:00 (the shown day is today from midnight).
  ServidorDataBase_Intf::TSetorCumprimentoPacman c;
  c.CodigoSetor = 71001;
  c.Porcentagem = 62.5;
  c.DataHora = kHoje + 14.0 / 24;
  c.Descricao = "S1";
  setores->InformaCumprimentoSetor(c);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return concluido() == 62.5; }, 60s)) << concluido();
}

TEST_F(TelaRastreamentoSetores, RecusasFechamATela) {
  teste_cliente::TRespondedor caixas;
  struct Caso {
    const char* nome;
    std::vector<std::string> preparar, desfazer;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"no permitted sector",
       {"UPDATE USUARIOS_GRUPOS_SETOR SET CODIGOUSUARIO = -2 WHERE CODIGOUSUARIO = 2"},
       {"UPDATE USUARIOS_GRUPOS_SETOR SET CODIGOUSUARIO = 2 WHERE CODIGOUSUARIO = -2"},
       "Não há nenhum setor habilitado para seu usuário."},
      {"no sector visited today",
       {"UPDATE USUARIOS_GRUPOS_SETOR SET CODIGOUSUARIO = -2 WHERE CODIGOUSUARIO = 2",
        "UPDATE OR INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (71002, 1, 'S4 SO', "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (71005, 71002, "
        "71004) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (71002, 71002, 2) "
        "MATCHING (CODIGO)"},
       {"DELETE FROM USUARIOS_GRUPOS_SETOR WHERE CODIGO = 71002",
        "UPDATE USUARIOS_GRUPOS_SETOR SET CODIGOUSUARIO = 2 WHERE CODIGOUSUARIO = -2"},
       "Não há nenhum setor agendado para o dia de hoje. Verifique os grupos de setor liberados para seu usuário."},
      {"no sector status in the company",
       {"UPDATE OPERACOES_STATUS_SETORES SET CODIGOOPERACAO = -CODIGOOPERACAO WHERE CODIGOOPERACAO IN (SELECT CODIGO "
        "FROM OPERACOES WHERE CODIGOEMPRESA = 1)"},
       {"UPDATE OPERACOES_STATUS_SETORES SET CODIGOOPERACAO = -CODIGOOPERACAO WHERE CODIGOOPERACAO < 0"},
       "Não há nenhum status de setores cadastrado para esta empresa."},
  };
  int mensagens = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    desfazer = c.desfazer;
    for (const auto& sql : c.preparar) Executar(sql);
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    ASSERT_NO_FATAL_FAILURE(Abrir());
    ++mensagens;
    EXPECT_TRUE(
        teste_cliente::Aguardar([&] { return caixas.Textos().size() == static_cast<qsizetype>(mensagens); }, 30s));
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }, 30s));
    EXPECT_TRUE(tela->MarcadoParaFechar());
    if (!caixas.Textos().isEmpty()) {
      EXPECT_EQ(caixas.Textos().back(), QString::fromUtf8(c.mensagem));
    }
    tela.reset();
    for (const auto& sql : desfazer) Executar(sql);
    desfazer.clear();
    dm.reset();
  }
}

}  // namespace

namespace {

// A run as the server's sector worker sends it to the sessions holding its vehicle.
std::unique_ptr<ServidorDataBase_Intf::TSetor> Corrida(int32_t setor, int32_t veiculo, const std::string& controle,
                                                       TDateTime dia) {
  auto p = std::make_unique<ServidorDataBase_Intf::TSetor>();
  auto& s = *p;
  s.Codigo = setor;
  s.Descricao = "S" + std::to_string(setor - 71000);
  s.Controle = controle;
  s.CodigoOperacao = 1;
  s.DataHoraPrevisto = dia;
  s.GUID = "corrida-" + controle;
  s.GetVeiculo().Codigo = veiculo;
  s.GetVeiculo().DataHora = plataforma::Agora();
  s.GetStatus().Codigo = 20002;
  return p;
}

}  // namespace

TEST_F(TelaRastreamentoSetores, InicioEmpurradoPreencheALinhaEOMarcador) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // S2's run on vehicle 9, control 77, among the active runs of today once the screen shows S2
  // waiting: the server holds it as the push announces it.
  desfazer = {"DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 71009"};
  Executar(
      "UPDATE OR INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, "
      "DATA_EXECUCAO, DATAHORA_INICIO) VALUES (71009, 71002, 9, 20002, 77, " +
      teste_setores::Data(kHoje) + ", " + teste_setores::Momento(kHoje + 0.3) + ") MATCHING (CODIGO)");
  auto setores = std::dynamic_pointer_cast<dbclient::TProcessarSetores>(
      ponte->Dm().Trabalhador<dbclient::IThreadSetores>(dbclient::trabalhador::ThreadSetores));
  ASSERT_TRUE(setores) << "the server's sector worker is not running";
  const auto linhaDoSetor = [&](int32_t setor) {
    auto& t = tela->cdsSetores;
    const bool filtrado = t.Filtrado();
    t.DefinirFiltrado(false);
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      if (t.ValorCampo("CodigoSetor").ComoInteiro() == setor)
        r += (r.empty() ? "" : " | ") + t.ValorCampo("Situacao").ComoTexto() + " " +
             std::to_string(t.ValorCampo("CodigoVeiculo").ComoInteiro()) + " " + t.ValorCampo("Controle").ComoTexto();
    t.DefinirFiltrado(filtrado);
    return r;
  };

  // The starts that change nothing come first; the last one is taken. Each is followed by a
  // position of vehicle 7, so its handling is known to be over when that position reached the page.
  const struct {
    const char* nome;
    int32_t setor, veiculo;
    const char* controle;
    TDateTime dia;
    bool muda;
  } casos[] = {
      {"sector outside the user's groups", 71099, 9, "77", 0, false},
      {"run of another day", 71002, 9, "77", kHoje - 1, false},
      {"run the server does not hold active", 71002, 9, "78", 0, false},
      {"waiting sector started", 71002, 9, "77", 0, true},
  };
  const int32_t empresa = 1;
  // "Auto-Centralizar" checked: the sector a start brings fits the map with the others.
  tela->miAutoCentralizar->setChecked(true);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    chamadas.clear();
    setores->IniciarSetor(*Corrida(c.setor, c.veiculo, c.controle, c.dia), empresa, true);
    if (c.muda) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return Quantas("addVeiculo") > 0; }, 60s))
          << "client events delivered: " << dm->EventosEntregues();
    } else {
      // A position of vehicle 7 after the start: once it moved the marker, the start was handled.
      tgr::ListaPontoPeriodico lista;
      auto& ponto = lista.Add();
      ponto.CodigoVeiculo = 7;
      ponto.CodigoAVL = 7;
      const web::TVeiculoGoogle* m7 = tela->Veiculos.Buscar(7);
      ASSERT_NE(m7, nullptr);
      ponto.Latitude = static_cast<int32_t>(std::llround((m7->Latitude + 0.001) * 1e6));
      ponto.Longitude = static_cast<int32_t>(std::llround(m7->Longitude * 1e6));
      ponto.DataHora = plataforma::Agora();
      ponte->Dm().InformarNovosPeriodicos(lista);
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return Quantas("atualizarVeiculo") > 0; }, 60s));
    }
    EXPECT_EQ(linhaDoSetor(71002), c.muda ? "ATIVO 9 77" : "AGUARDANDO 0 ");
    EXPECT_EQ(Quantas("addVeiculo"), c.muda ? 1 : 0);
    EXPECT_EQ(Quantas("zoomBounds"), c.muda ? 1 : 0);
    EXPECT_EQ(tela->Veiculos.Buscar(9) != nullptr, c.muda);
  }
  // S2's type is not the shown tab: its new object and the marker went to the page hidden.
  const auto addVeiculo =
      std::find_if(chamadas.begin(), chamadas.end(), [](const TChamada& c) { return c.funcao == "addVeiculo"; });
  EXPECT_EQ(addVeiculo->argumentos[0].toObject()["id"].toInt(), 9);
  EXPECT_EQ(addVeiculo->argumentos[1].toInt(), 0);
  EXPECT_EQ(SetoresEnviados(), std::vector<int>{71002});
  EXPECT_FALSE(VeiculoNaPagina(9).isEmpty());
  EXPECT_FALSE(SetorNaPagina(71002).isEmpty());
  // A second start of the same run keeps one marker for the vehicle (and its sector, already on
  // the map, moves nothing).
  chamadas.clear();
  setores->IniciarSetor(*Corrida(71002, 9, "77", 0), empresa, true);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Quantas("addVeiculo") > 0; }, 60s));
  EXPECT_EQ(linhaDoSetor(71002), "ATIVO 9 77");
  EXPECT_EQ(Quantas("zoomBounds"), 0);
  tela->miAutoCentralizar->setChecked(false);
  int marcadores9 = 0;
  for (int i = 0; i < tela->Veiculos.Count(); ++i) marcadores9 += tela->Veiculos.GetItem(i)->Codigo == 9;
  EXPECT_EQ(marcadores9, 1);

  // The run's end: no vehicle left on S2, which is executed in the dark colour.
  chamadas.clear();
  setores->FinalizarSetor(*Corrida(71002, 9, "77", 0), true);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Quantas("removerVeiculo") > 0; }, 60s));
  EXPECT_EQ(linhaDoSetor(71002), "EXECUTADO 9 77");
  EXPECT_EQ(tela->Veiculos.Buscar(9), nullptr);
  EXPECT_TRUE(VeiculoNaPagina(9).isEmpty());
  EXPECT_EQ(SetorNaPagina(71002)["cor"].toString(), "#696969");
}

namespace {

// New alarms for vehicle 7 (S1): the row counts the vehicle's pending alarms this screen follows;
// an alarm of today raises one alert window and rings (its event's path "../x.exe" is no ".wav"
// file: the built-in sound); the same code again raises nothing, yesterday's only counts; a vehicle
// without a row changes nothing.
TEST_F(TelaRastreamentoSetores, AlarmesNovosContamEAlertamUmaVezSoHoje) {
  SeguirVeiculosDemonstracao();
  desfazer = {"DELETE FROM VEICULOS_ALARMES WHERE CODIGO IN (71921, 71922)",
              "DELETE FROM ALARMES_EVENTOS WHERE CODIGO = 71911", "DELETE FROM ALARMES WHERE CODIGO = 71901",
              "DELETE FROM SETORES_ATIVOS WHERE CODIGO = 71001"};
  Executar(
      "UPDATE OR INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS, "
      "DATA_EXECUCAO, CODIGOSETOR_REALIZADO) VALUES (71001, 1, 71001, 7, 7101, 20002, " +
      teste_setores::Data(kHoje) + ", 71001) MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) VALUES "
      "(71901, 'S71 ALARMES', 1, 'F', 1, 'F') MATCHING (CODIGO)");
  // Of ADMIN's own user type: the count is at the session's access level.
  const std::string tipoAdmin =
      Texto("SELECT CODIGOTIPOUSUARIO FROM USUARIOS WHERE UPPER(NOME) = 'ADMIN' AND CODIGOEMPRESA = 1");
  Executar(
      "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME, CODIGOTIPOUSUARIO, DESCRICAO_USUARIO, "
      "NOTIFICAR_RAST_SETORES, SOM_NO_BD, SOM_CAMINHO) VALUES (71911, 71901, 30, " +
      tipoAdmin + ", 'S71 VELOCIDADE', 'T', 'F', '../x.exe') MATCHING (CODIGO)");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  std::vector<QByteArray> tocados, embutido;
  tela->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  cliente::som::TReprodutorSom(std::make_unique<teste_rastreamento::TSaidaGravada>(&embutido)).TocarAlarme();
  ASSERT_EQ(embutido.size(), 1u);
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;

  auto& t = tela->cdsSetores;
  t.DefinirFiltrado(false);
  ASSERT_TRUE(t.Localizar("CodigoSetor;CodigoVeiculo", {Valor(71001), Valor(7)}));
  const int unidade = static_cast<int>(t.ValorCampo("CodigoDispositivo").ComoInteiro());
  const auto alarmes = [&] {
    t.Localizar("CodigoSetor;CodigoVeiculo", {Valor(71001), Valor(7)});
    return t.ValorCampo("Alarmes").ComoTexto();
  };
  const auto pendente = [&](int codigo) {
    Executar(
        "UPDATE OR INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
        "CODIGOALARMEEVENTO, DATAHORA_ALARME, STATUS) VALUES (" +
        std::to_string(codigo) + ", 7, " + std::to_string(unidade) +
        ", 1, 71911, CURRENT_TIMESTAMP, 'P') MATCHING (CODIGO)");
  };
  const auto janelas = [] {
    int n = 0;
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w) && !w->property("s71Contada").toBool()) ++n;
    return n;
  };
  // The windows counted are marked, so that each case sees only those it raised.
  const auto marcar = [] {
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w)) w->setProperty("s71Contada", true);
  };
  const auto novo = [&](int veiculo, int64_t codigo, TDateTime quando) {
    ServidorDataBase_Intf::ListaAlarmesNovos lista;
    auto& n = lista.Add();
    n.CodigoVeiculo = veiculo;
    n.CodigoAVL = unidade;
    auto& a = n.GetListaDeAlarmesNovos().Add();
    a.Codigo = codigo;
    a.CodigoVeiculo = veiculo;
    a.CodigoAlarmeEvento = 71911;
    a.Prioridade = 30;
    a.DataHora = quando;
    a.Descricao = "Velocidade";
    a.Veiculo = "007";
    a.Motorista = "Joao";
    a.Alerta = a.NotificarRastSetores = a.Ringar = true;
    tela->AdicionarAlarmesNovos(lista);
  };
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  marcar();
  const struct {
    const char* nome;
    int veiculo;
    int64_t codigo;
    TDateTime quando;
    int pendenteNovo;  // a pending alarm stored before the push (0: none)
    const char* texto;
    int janelas;
  } casos[] = {
      {"today's", 7, 719301, plataforma::Agora(), 71921, "1 Pendentes", 1},
      {"the same code again", 7, 719301, plataforma::Agora(), 0, "1 Pendentes", 0},
      {"yesterday's", 7, 719302, plataforma::Agora() - 1, 71922, "2 Pendentes", 0},
      {"a vehicle without a row", 99999, 719303, plataforma::Agora(), 0, "2 Pendentes", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    if (c.pendenteNovo) pendente(c.pendenteNovo);
    tocados.clear();
    novo(c.veiculo, c.codigo, c.quando);
    EXPECT_EQ(alarmes(), c.texto);
    EXPECT_EQ(janelas(), c.janelas);
    EXPECT_EQ(tocados, c.janelas ? embutido : std::vector<QByteArray>{});
    marcar();
  }
  // Another screen takes vehicle 7's alarms into treatment, then gives them back; another
  // operation's treatment leaves the row.
  t.Localizar("CodigoSetor;CodigoVeiculo", {Valor(71001), Valor(7)});
  const auto operacao = static_cast<int32_t>(t.ValorCampo("CodigoOperacao").ComoInteiro());
  const struct {
    int32_t operacao;
    bool tratando;
    const char* texto;
  } tratamentos[] = {
      {operacao, true, "2 Em Tratamento"}, {operacao + 1, false, "2 Em Tratamento"}, {operacao, false, "2 Pendentes"}};
  for (const auto& c : tratamentos) {
    SCOPED_TRACE(c.texto);
    tela->AtualizarAlarmesVeiculo(7, c.operacao, c.tratando);
    EXPECT_EQ(alarmes(), c.texto);
  }
}

}  // namespace

namespace {

// Vehicle 7's info window: its street asked once for its position time and shown as text (a
// street with markup); asked again at the same time, the kept street without a request; the street
// also reaches the page once; a vehicle without a marker has no window.
// The page's script result as text (the page's own objects, as a dispatcher's click reaches them).
QString Script(cliente::web::PaginaMapa& pagina, const QString& codigo) {
  QString r;
  bool pronto = false;
  pagina.page()->runJavaScript(codigo, [&](const QVariant& v) {
    r = v.toString();
    pronto = true;
  });
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return pronto; }, 30s)) << codigo.toStdString();
  return r;
}

// The links between the grid and the page: a polygon click moves the grid to the sector, a grid
// row that rests is highlighted on the page, a double-click zooms to it, the sector's balloon tells
// its situation and who runs it, and a vehicle marker's click brings the vehicle's balloon.
TEST_F(TelaRastreamentoSetores, GradeEPaginaSeguemUmaAOutraEOsBaloesContamQuemExecuta) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  auto& t = tela->cdsSetores;
  // A running sector of the day and another sector of the grid.
  int32_t ativo = 0, outro = 0;
  std::string placa;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const auto codigo = static_cast<int32_t>(t.ValorCampo("CodigoSetor").ComoInteiro());
    if (!tela->Setores.Buscar(codigo)) continue;
    if (!ativo && t.ValorCampo("Situacao").ComoTexto() == "ATIVO") {
      ativo = codigo;
      placa = t.ValorCampo("Placa").ComoTexto();
    }
  }
  // A grid row of another sector, where the grid stands before the click.
  int linhaOutra = -1;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo("CodigoSetor").ComoInteiro() != ativo) {
      linhaOutra = t.NumeroRegistro() - 1;
      outro = static_cast<int32_t>(t.ValorCampo("CodigoSetor").ComoInteiro());
    }
  ASSERT_NE(ativo, 0) << "no running sector in the grid";
  ASSERT_GE(linhaOutra, 0) << "the grid holds one sector only";
  ASSERT_FALSE(placa.empty());

  const QString balao = tela->GetInfoSetor(ativo).result();
  EXPECT_TRUE(balao.contains("Situação: <b>ATIVO</b><br/>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("Sendo Executado Por:<br/><br/>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains(QString::fromStdString("&nbsp;&nbsp;&nbsp;Veículo: <b>" + placa + "</b><br/>")))
      << balao.toStdString();
  EXPECT_TRUE(balao.contains("&nbsp;&nbsp;&nbsp;Atividade: <b>")) << balao.toStdString();

  // The polygon clicked on the page: the grid's current row is the sector's.
  ASSERT_EQ(Script(*tela->Pagina(), QStringLiteral("(function () { const s = NorvaleMapa.funcao('estadoSetores')(); "
                                                   "return String(s.setores.some((x) => x.codigo === %1)); })()")
                                        .arg(ativo)),
            "true");
  tela->grdSetores->selectRow(linhaOutra);
  ASSERT_EQ(tela->SetorSelecionado, outro);
  // What the polygon's click handler calls through the page's bridge.
  Script(*tela->Pagina(), QStringLiteral("NorvaleMapa.external.AreaSelecionada(%1); 'ok'").arg(ativo));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->SetorSelecionado == ativo; }, 30s));
  const int linha = tela->grdSetores->currentIndex().row();
  ASSERT_GE(linha, 0);
  t.IrParaRegistro(linha + 1);
  EXPECT_EQ(t.ValorCampo("CodigoSetor").ComoInteiro(), ativo);
  // The grid's row rests: the page draws that sector highlighted.
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        return Script(*tela->Pagina(), "String(NorvaleMapa.funcao('estadoSetores')().selecionado)") ==
               QString::number(ativo);
      },
      30s));
  // A double-click zooms the page to it.
  chamadas.clear();
  emit tela->grdSetores->doubleClicked(tela->grdSetores->currentIndex());
  EXPECT_EQ(Quantas("zoomBounds"), 1);

  // A vehicle marker clicked on the page brings the vehicle's balloon.
  auto& gateway = teste_rastreamento::Gateway();
  gateway.Mudo = false;
  gateway.Responder("e:Rua do Teste,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  ASSERT_NE(tela->Veiculos.Buscar(7), nullptr);
  Script(*tela->Pagina(), "NorvaleMapa.camada('veiculos').marcadores.get('7').fire('click'); 'ok'");
  QString conteudo;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        conteudo = Script(*tela->Pagina(),
                          "String(NorvaleMapa.camada('veiculos').marcadores.get('7').getPopup().getContent())");
        return conteudo.startsWith("Veículo: <b>");
      },
      30s))
      << conteudo.toStdString();
  // Asked for (NORVALE_CAPTURAS names a folder): the screen with the sector's balloon open.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    Script(*tela->Pagina(), QStringLiteral("(function () { const g = NorvaleMapa.camada('setores').grupo.getLayers()"
                                           ".find((l) => l.getPopup && l.getPopup()); if (g) g.fire('click'); "
                                           "return 'ok'; })()"));
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/setores_baloes.png");
  }
}

// The vehicle screen of a running sector's vehicle treats its alarms: the sector screen's row shows
// them in treatment and pending again when the treatment ends, and finalising them all clears the
// row's count, without the sector screen being opened again.
TEST_F(TelaRastreamentoSetores, TratamentoNaTelaDoVeiculoChegaALinhaDoSetor) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  auto& t = tela->cdsSetores;
  ASSERT_TRUE(t.Localizar("CodigoVeiculo", {Valor(7)}));
  const int32_t operacao = static_cast<int32_t>(t.ValorCampo("CodigoOperacao").ComoInteiro());
  const int32_t unidade = static_cast<int32_t>(t.ValorCampo("CodigoDispositivo").ComoInteiro());
  const auto linha = [&](const char* campo) {
    return t.Localizar("CodigoVeiculo", {Valor(7)}) ? t.ValorCampo(campo).ComoTexto() : std::string("<none>");
  };
  // Two pending alarms of vehicle 7 that notify both screens.
  const std::string evento = Texto(
      "SELECT FIRST 1 AE.CODIGO FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME JOIN "
      "OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = "
      "AE.CODIGOTIPOUSUARIO WHERE AE.NOTIFICAR_RAST_GERAL = 'T' AND AE.NOTIFICAR_RAST_SETORES = 'T' AND "
      "OT.CODIGOOPERACOES = " +
      std::to_string(operacao) + " AND COALESCE(TU.NIVEL_ACESSO, 0) >= 1 ORDER BY AE.CODIGO");
  ASSERT_FALSE(evento.empty());
  std::string codigos;
  for (int i = 0; i < 2; ++i) {
    const std::string codigo = Texto("SELECT NEXT VALUE FOR GEN_VEICULOS_ALARMES FROM RDB$DATABASE");
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, CODIGOALARMEEVENTO, STATUS, "
        "DATAHORA_ALARME, LATITUDE, LONGITUDE) VALUES ({}, 7, {}, 1, {}, 'P', CURRENT_TIMESTAMP, -25430000, "
        "-49270000)",
        codigo, unidade, evento));
    codigos += (codigos.empty() ? "" : ",") + codigo;
  }
  desfazer.push_back("DELETE FROM VEICULOS_ALARMES WHERE CODIGO IN (" + codigos + ")");
  // The row counts them.
  tela->AtualizarTotalAlarmesVeiculo(7, operacao, 2);
  EXPECT_EQ(linha("Alarmes"), "2 Pendentes");

  cliente::RegistrarTelaRastreamentoVeiculo(*dm);
  auto geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  geral->CriarTelaRastreamentoVeiculo(7, 0);
  QPointer<cliente::TfrmRastreamentoVeiculoWeb> v = cliente::TfrmRastreamentoVeiculoWeb::Tela(7);
  ASSERT_TRUE(v);
  v->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return v->PaginaAtiva(); }, 60s));
  struct Fechar {
    QPointer<cliente::TfrmRastreamentoVeiculoWeb>& v;
    ~Fechar() { delete v.data(); }
  } fechar{v};

  v->actTratarAlarmes->trigger();
  ASSERT_TRUE(v->ModoTratamentoAlarmes);
  EXPECT_EQ(linha("TratandoAlarme"), "T");
  EXPECT_EQ(linha("Alarmes"), "2 Em Tratamento");
  v->actTratarAlarmes->trigger();
  ASSERT_FALSE(v->ModoTratamentoAlarmes);
  EXPECT_EQ(linha("TratandoAlarme"), "F");
  EXPECT_EQ(linha("Alarmes"), "2 Pendentes");

  v->actTratarAlarmes->trigger();
  ASSERT_TRUE(v->ModoTratamentoAlarmes);
  v->Justificar = [](const QString& d, const QString& o, QString& nd, QString& no) {
    nd = d + " finalizado";
    no = o;
    return true;
  };
#ifdef NORVALE_TESTE_MONITOR_ALARMES
  // The alarm monitor open beside them lists both; the finalisation takes them off its lists.
  auto monitor = std::make_unique<cliente::TfrmRastreamentoAlarmes>(nullptr, *dm);
  monitor->resize(900, 700);
  monitor->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelaRastreamentoAlarmesAberta.load(); }, 60s));
  const auto noMonitor = [&] {
    int n = 0;
    for (const std::string& c : {codigos.substr(0, codigos.find(',')), codigos.substr(codigos.find(',') + 1)})
      n += monitor->qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(std::stoll(c))});
    return n;
  };
  ASSERT_EQ(noMonitor(), 2);
#endif
  {
    teste_cliente::TRespondedor respondedor({"&Sim"});
    v->actTratarTodosAlarmes->trigger();
  }
  EXPECT_EQ(v->grdAlarmesPendentes->rowCount(), 0);
  EXPECT_EQ(linha("Alarmes"), "Normal");
  EXPECT_EQ(linha("NrAlarmes"), "0");
#ifdef NORVALE_TESTE_MONITOR_ALARMES
  // Read again at the finalisation, not when the screen is opened again.
  EXPECT_EQ(noMonitor(), 0);
#endif
}

TEST_F(TelaRastreamentoSetores, InfoDoVeiculoUmPedidoPorHoraComARuaEscapada) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  ASSERT_NE(tela->Veiculos.Buscar(7), nullptr);
  auto& gateway = teste_rastreamento::Gateway();
  gateway.Mudo = false;
  gateway.Responder("e:</script><b>x,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const size_t pedidos = gateway.Payloads().size();
  chamadas.clear();
  const QString rua = "Logradouro: <b>PR -> Curitiba -> &lt;/script&gt;&lt;b&gt;x</b><br />";
  for (const char* vez : {"first", "again at the same position time"}) {
    SCOPED_TRACE(vez);
    auto f = tela->GetInfoVeiculo(7);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    const QString balao = f.result();
    EXPECT_TRUE(balao.startsWith("Veículo: <b>")) << balao.toStdString();
    EXPECT_TRUE(balao.endsWith(rua)) << balao.toStdString();
    EXPECT_FALSE(balao.contains("</script>"));
    EXPECT_EQ(gateway.Payloads().size(), pedidos + 1);
  }
  EXPECT_EQ(Quantas("atualizarLogradouro"), 1);
  auto nenhum = tela->GetInfoVeiculo(99999);
  ASSERT_TRUE(nenhum.isFinished());
  EXPECT_EQ(nenhum.result(), QString());
}

}  // namespace

namespace {

// "Atividades" of S2's run on vehicle 9 (control 77): the dialog from the screen's factory lists the
// opening and the run's two activities 40 minutes and 2,520 odometer units apart (the factor 100:
// 25 km), totals the time in operation; a click on the activity with a position plots it on the
// screen's page with its balloon, a double click centres the page on it, the activity without a
// position does neither; the page's activity goes when the dialog closes.
TEST_F(TelaRastreamentoSetores, AtividadesDaCorridaNoMapaDaTela) {
  SeguirVeiculosDemonstracao();
  const double minuto = 1.0 / 1440;
  desfazer = {"DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 71009",
              "DELETE FROM TABELAS_REPOSITORIO WHERE CODIGO BETWEEN 71001 AND 71002"};
  for (const auto& sql : desfazer) Executar(sql);
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO) VALUES (71009, 71002, 9, 20002, 77, " +
      teste_setores::Data(kHoje) + ", " + teste_setores::Momento(kHoje + 0.25) + ")");
  // Vehicle 9 reports by the second macro generation (the demonstration's vehicles do).
  for (int i = 0; i < 2; ++i)
    Executar(
        "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, ID_FUNCAO, SESSAO, LATITUDE, "
        "LONGITUDE) VALUES (" +
        std::to_string(71001 + i) + ", 9, " + teste_setores::Momento(kHoje + 0.25 + (10 + 40 * i) * minuto) + ", " +
        (i ? "3520" : "1000") + ", 20002, '77', " + (i ? "NULL, NULL" : "-23495000, -46585000") + ")");
  // Without a calibration factor of its own (the demonstration's removed) the screen divides by 100.
  Executar("DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 9");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::RegistrarTelaRastreamentoSetores(*dm);
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());

  // S2's row selected on its tab.
  tela->tabTipos->setCurrentIndex(Abas().indexOf("VARRICAO"));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->tmrAplicarFiltro->isActive(); }, 30s));
  int linha = -1;
  for (int r = 0; r < tela->grdSetores->model()->rowCount(); ++r) {
    tela->cdsSetores.IrParaRegistro(r + 1);
    if (tela->cdsSetores.ValorCampo("CodigoSetor").ComoInteiro() == 71002) linha = r;
  }
  ASSERT_GE(linha, 0);
  tela->grdSetores->setCurrentIndex(tela->grdSetores->model()->index(linha, 1));
  ASSERT_EQ(tela->SetorSelecionado, 71002);
  ASSERT_EQ(tela->cdsSetores.ValorCampo("Controle").ComoTexto(), "77");
  tela->pmMenuPopup();
  EXPECT_TRUE(tela->miAtividades->isVisible());

  struct {
    QString titulo, operacao, fora;
    std::vector<std::string> linhas;  // DESCRICAO DURACAO DISTANCIA as shown
    QStringList depoisDoClique;
  } visto;
  chamadas.clear();
  QTimer::singleShot(0, tela.get(), [&] {
    if (!teste_cliente::Aguardar(
            [&] { return cliente::frmSetoresAtividades && cliente::frmSetoresAtividades->isVisible(); }, 30s))
      return;
    cliente::TfrmSetoresAtividades* d = cliente::frmSetoresAtividades;
    visto.titulo = d->windowTitle();
    visto.operacao = d->lblTempoOperacao->text();
    visto.fora = d->lblTempoForaOperacao->text();
    auto* m = dynamic_cast<cliente::ModeloTabela*>(d->grdAtividades->model());
    if (m)
      for (int r = 0; r < m->rowCount(); ++r) {
        std::string l;
        for (const char* c : {"DESCRICAO", "DURACAO", "DISTANCIA"}) {
          const QString t = m->data(m->index(r, m->Coluna(c))).toString();
          l += (l.empty() ? "" : " ") + (t.isEmpty() ? std::string("-") : t.toStdString());
        }
        visto.linhas.push_back(l);
      }
    // The activity without a position, then the one with it: a click, a double click.
    d->grdAtividadesCellClick(2);
    d->grdAtividadesDblClick(2);
    d->grdAtividadesCellClick(1);
    d->grdAtividadesDblClick(1);
    for (const auto& c : chamadas) visto.depoisDoClique.push_back(c.funcao);
    d->done(QDialog::Accepted);
  });
  tela->miAtividades->trigger();

  EXPECT_EQ(visto.titulo, "Atividades » Veículo NVD0009 » Controle 77");
  ASSERT_EQ(visto.linhas.size(), 3u);
  EXPECT_EQ(visto.linhas[0], "Abertura - -");
  EXPECT_TRUE(visto.linhas[1].ends_with(" 00h40m 25.00")) << visto.linhas[1];
  EXPECT_TRUE(visto.linhas[2].ends_with(" - -")) << visto.linhas[2];
  EXPECT_EQ(visto.operacao + " | " + visto.fora, "Tempo em Operação: 00h40m | Tempo fora de operação: 00h00m");
  EXPECT_EQ(visto.depoisDoClique, (QStringList{"plotarAtividade", "setCenter", "setZoom"}));
  ASSERT_GE(chamadas.size(), 4u);
  const auto& plotar = chamadas[0].argumentos;
  EXPECT_DOUBLE_EQ(plotar[0].toObject()["lat"].toDouble(), -23.495);
  EXPECT_DOUBLE_EQ(plotar[0].toObject()["lng"].toDouble(), -46.585);
  EXPECT_TRUE(plotar[1].toString().startsWith("Veículo: <b>NVD0009</b><br/>Atividade: <b>"))
      << plotar[1].toString().toStdString();
  EXPECT_EQ(chamadas[2].argumentos[0].toInt(), 17);
  EXPECT_EQ(chamadas.back().funcao, "esconderAtividade");
  EXPECT_EQ(cliente::frmSetoresAtividades, nullptr);
}

}  // namespace

namespace {

// A single-sector screen as the factory would make it: it only keeps what it was given.
std::vector<QPointer<cliente::TfrmFormSkin>>& TelasDeSetor() {
  static std::vector<QPointer<cliente::TfrmFormSkin>> telas;
  return telas;
}
void RegistrarTelaDeSetorGravadora() {
  TelasDeSetor().clear();
  cliente::TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoSetor", [](QWidget* dono) -> cliente::TfrmFormSkin* {
    auto* t = new cliente::TfrmFormSkin(dono, QStringLiteral("TfrmRastreamentoSetor"));
    TelasDeSetor().emplace_back(t);
    return t;
  });
}
// "sector/operation" of each single-sector screen opened, in order.
std::string SetoresAbertos() {
  std::string r;
  for (const auto& t : TelasDeSetor())
    if (t)
      r += (r.empty() ? "" : " ") + std::to_string(t->property("CodigoSetor").toInt()) + "/" +
           std::to_string(t->property("CodigoOperacao").toInt());
  return r;
}

// "Pesquisar Setor": the dialog lists every permitted sector at once with an empty count; a search
// (typed in lower case, with a quote) keeps S2 on its operation and Enter in the grid picks it, its
// single-sector screen opens with that operation; a search without rows cannot be confirmed.
TEST_F(TelaRastreamentoSetores, PesquisarSetorAbreOEscolhidoComSuaOperacao) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::RegistrarTelaRastreamentoSetores(*dm);
  RegistrarTelaDeSetorGravadora();
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  tela->pmMenuPopup();
  EXPECT_TRUE(tela->miPesquisarSetor->isVisible());

  struct {
    int todas = 0, semResultado = -1;
    std::string contagemInicial, nenhum, mensagem, um;
  } visto;
  const auto dialogo = [&] {
    cliente::TfrmPesquisarSetor* d = nullptr;
    teste_cliente::Aguardar(
        [&] { return (d = tela->findChild<cliente::TfrmPesquisarSetor*>()) != nullptr && d->isVisible(); }, 30s);
    return d;
  };
  QTimer::singleShot(0, tela.get(), [&] {
    cliente::TfrmPesquisarSetor* d = dialogo();
    if (!d) return;
    visto.todas = d->grdDisponiveis->model()->rowCount();
    visto.contagemInicial = d->lblResultado->text().toStdString();
    d->edtFiltro->setFocus();
    QTest::keyClicks(d->edtFiltro, "nada assim");
    QTest::keyClick(d->edtFiltro, Qt::Key_Return);
    visto.nenhum = d->lblResultado->text().toStdString();
    visto.semResultado = d->grdDisponiveis->model()->rowCount();
    d->btnSalvarClick();
    teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }, 30s);
    visto.mensagem = caixas.Textos().value(0).toStdString();
    d->edtFiltro->clear();
    QTest::keyClicks(d->edtFiltro, " s2 d'agua ");
    QTest::keyClick(d->edtFiltro, Qt::Key_Return);
    visto.um = d->lblResultado->text().toStdString();
    QTest::keyClick(d->grdDisponiveis, Qt::Key_Return);
    // Not confirmed: the dialog goes anyway, so the test ends.
    if (d->isVisible()) d->done(QDialog::Rejected);
  });
  tela->miPesquisarSetor->trigger();

  EXPECT_GT(visto.todas, 3);
  EXPECT_EQ(visto.contagemInicial, "");
  EXPECT_EQ(visto.nenhum, "Nenhum setor encontrado");
  EXPECT_EQ(visto.semResultado, 0);
  EXPECT_EQ(visto.mensagem, "É obrigatório selecionar um setor.");
  EXPECT_EQ(visto.um, "1 setor encontrado");
  EXPECT_EQ(SetoresAbertos(), "71002/1");
  ASSERT_EQ(TelasDeSetor().size(), 1u);
  EXPECT_EQ(TelasDeSetor()[0]->parent(), tela.get());
  // Opened again, the open screen comes forward and no other is made.
  tela->AbrirFormSetor(71002);
  EXPECT_EQ(TelasDeSetor().size(), 1u);
  // With the program's main window, the sector screen stands among its screens (as a small
  // floating window it stood over the frame), and opened again it is that same screen.
  {
    cliente::TfrmFormSkinMDI frame;
    frame.resize(1200, 800);
    frame.show();
    TelasDeSetor().clear();
    auto* aberta = tela->AbrirFormSetor(71003);
    ASSERT_NE(aberta, nullptr);
    ASSERT_NE(aberta->SubJanela(), nullptr);
    EXPECT_EQ(aberta->SubJanela()->mdiArea(), frame.AreaMDI());
    EXPECT_EQ(tela->AbrirFormSetor(71003), aberta);
    EXPECT_EQ(TelasDeSetor().size(), 1u);
    aberta->close();
  }
  cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRastreamentoSetor");
}

// F3 through the screen's own action: grouped by operation, the address search takes the current
// row's operation (its default city); grouped otherwise, the operation is left as it was.
TEST_F(TelaRastreamentoSetores, LocalizarEnderecoPelaOperacaoDaLinha) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // The finder F3 opened goes; the action comes back when it is gone.
  const auto fecharLocalizadores = [&] {
    QList<QWidget*> abertos;
    for (QWidget* w : tela->findChildren<QWidget*>())
      if (w->inherits("cliente::TfrmLocalizarLogradouros")) abertos << w;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("cliente::TfrmLocalizarLogradouros") && !abertos.contains(w)) abertos << w;
    for (QWidget* w : abertos) w->deleteLater();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return tela->actLocalizarEndereco->isEnabled(); }));
  };
  ASSERT_TRUE(tela->actLocalizarEndereco->isEnabled());
  const int operacao = tela->cbxFiltrarPor->findText(QStringLiteral("OPERAÇÃO"));
  const int macro = tela->cbxFiltrarPor->findText(QStringLiteral("MACRO SETOR"));
  ASSERT_GE(operacao, 0);
  ASSERT_GE(macro, 0);
  ASSERT_FALSE(tela->cdsSetores.Vazia());
  const int daLinha = static_cast<int>(tela->cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro());
  ASSERT_GT(daLinha, 0);

  tela->cbxFiltrarPor->setCurrentIndex(macro);
  tela->CodigoOperacao = 0;
  tela->actLocalizarEndereco->trigger();
  fecharLocalizadores();
  EXPECT_EQ(tela->CodigoOperacao, 0);

  tela->cbxFiltrarPor->setCurrentIndex(operacao);
  tela->actLocalizarEndereco->trigger();
  fecharLocalizadores();
  EXPECT_EQ(tela->CodigoOperacao, daLinha);
}

// "Abrir Setor Neste Ponto" of type COLETA: a point inside loaded S1 opens S1 without asking the
// server (S15, of the user's groups but not of today, lies under the point too); a point inside
// S4 and S15 only, neither loaded, opens both with their operations after the count's message;
// a point under no sector says so.
TEST_F(TelaRastreamentoSetores, AbrirSetorNestePontoCarregadoPrimeiroDepoisOServidor) {
  teste_cliente::TRespondedor caixas;
  desfazer = {"DELETE FROM SETORES_GRUPOS_SETORES WHERE CODIGO = 71015",
              "DELETE FROM OPERACOES_SETORES WHERE CODIGO = 71015",
              "DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA IN (71014, 71015)",
              "DELETE FROM SETORES_AREAS WHERE CODIGO IN (71014, 71015)", "DELETE FROM SETORES WHERE CODIGO = 71015"};
  for (const auto& sql : desfazer) Executar(sql);
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES (71015, "
      "20001, 20001, 'S15', 'S15', 255, 'F')");
  Executar(
      "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (71015, 2, 71015, "
      "71001)");
  Executar(
      "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (71015, 71001, 71015)");
  // S4 east of S3; S15 over the whole strip from S1 to S4.
  const struct { int area, oeste, leste; } areas[] = {{71014, -46560000, -46550000}, {71015, -46600000, -46550000}};
  for (const auto& a : areas) {
    Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + std::to_string(a.area) + ", " +
             std::to_string(a.area == 71014 ? 71004 : 71015) + ", 'AREA')");
    const int pontos[4][2] = {{-23500000, a.oeste}, {-23500000, a.leste}, {-23490000, a.leste}, {-23490000, a.oeste}};
    for (int p = 0; p < 4; ++p)
      Executar("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
               std::to_string(a.area * 10 + p) + ", " + std::to_string(a.area) + ", " + std::to_string(pontos[p][0]) +
               ", " + std::to_string(pontos[p][1]) + ")");
  }
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::RegistrarTelaRastreamentoSetores(*dm);
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  tela->tabTipos->setCurrentIndex(Abas().indexOf("COLETA"));

  const struct {
    const char* nome;
    double lng;
    bool itemVisivel;
    const char* abertos;
    const char* mensagem;
  } casos[] = {
      {"inside loaded S1", -46.595, false, "71001/1", ""},
      {"inside S4 and S15", -46.555, true, "71004/1 71015/2", "Encontrados 2 setores neste ponto."},
      {"under no sector", -46.3, true, "", "Nenhum setor \"Tipo COLETA\" neste ponto."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (auto& t : TelasDeSetor()) delete t.data();
    RegistrarTelaDeSetorGravadora();
    const qsizetype antes = caixas.Textos().size();
    tela->PontoClicado.Latitude = -23.495;
    tela->PontoClicado.Longitude = c.lng;
    tela->pmMenuPopup();
    EXPECT_EQ(tela->miLocalizarSetor->menuAction()->isVisible(), c.itemVisivel);
    QAction* coleta = nullptr;
    for (QAction* a : tela->miLocalizarSetor->actions())
      if (a->text() == "Tipo COLETA") coleta = a;
    ASSERT_NE(coleta, nullptr);
    coleta->trigger();
    EXPECT_EQ(SetoresAbertos(), c.abertos);
    if (*c.mensagem) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas.Textos().size() > antes; }, 30s));
      EXPECT_EQ(caixas.Textos().back().toStdString(), c.mensagem);
    } else {
      EXPECT_EQ(caixas.Textos().size(), antes);
    }
  }
  for (auto& t : TelasDeSetor()) delete t.data();
  cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRastreamentoSetor");
}

}  // namespace

namespace {

// A status change of S1's run (vehicle 7) to a status that checks the vehicle outside the sector,
// the vehicle outside: the sector takes the outside colour once, the bar shows one button
// "... FORA DO SETOR" whose sound plays at once and again each minute (the test's clock, the
// recording output); a copy of the message (its key the server's) stands for another client's bar. "Sim" tells the server,
// which hands the message's end to the sessions: the copy goes too; the bar is hidden.
TEST_F(TelaRastreamentoSetores, MensagemDeStatusForaTocaECaiQuandoTratada) {
  const QByteArray wav = teste_rastreamento::WavMono8(QByteArray(8, '\x40'));
  desfazer = {"DELETE FROM OPERACOES_STATUS_SETORES WHERE CODIGO = 71050"};
  for (const auto& sql : desfazer) Executar(sql);
  Executar(
      "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, COR, MOSTRA_MSG, "
      "VERIFICA_PERIODICO_FORA, COR_PERIODICO_FORA, MOSTRA_MSG_FORA, TOCA_SOM_FORA, SOM_FORA, TEMPO_SOM_FORA) VALUES "
      "(71050, 1, 'S71 AVISO', 65280, 'F', 'T', '16711680', 'T', 'T', x'" +
      wav.toHex().toStdString() + "', 0)");
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  dm->DefinirOpcoesEventos(true, true, false);
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  std::vector<QByteArray> tocados;
  tela->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  auto relogio = std::make_shared<teste_rastreamento::TRelogioTeste>();
  tela->RelogioSom = relogio;
  auto setores = std::dynamic_pointer_cast<dbclient::TProcessarSetores>(
      ponte->Dm().Trabalhador<dbclient::IThreadSetores>(dbclient::trabalhador::ThreadSetores));
  ASSERT_TRUE(setores) << "the server's sector worker is not running";

  chamadas.clear();
  auto corrida = Corrida(71001, 7, "7101", 0);
  corrida->GetStatus().Codigo = 71050;
  setores->AtualizarSetor(*corrida, true);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Mensagens.Count() > 0; }, 60s))
      << "client events delivered: " << dm->EventosEntregues();
  EXPECT_EQ(Quantas("alterarCorSetor"), 1);
  EXPECT_EQ(SetorNaPagina(71001)["cor"].toString(), "#0000FF");
  ASSERT_EQ(tela->Mensagens.Count(), 1);
  QPushButton* botao = tela->Mensagens.Items(0)->Botao;
  EXPECT_EQ(botao->text(), "S71 AVISO FORA DO SETOR");
  const std::string chave = tela->Mensagens.Items(0)->Chave;
  EXPECT_EQ(botao->toolTip().toStdString(), chave);
  EXPECT_EQ(botao->property("Imagem").toInt(), 0);
  EXPECT_EQ(tela->btnTituloMsg->text(), "1 Mensagem");
  EXPECT_TRUE(tela->pnlMsg->isVisible());
  const auto pcm = cliente::som::LerWav(wav)->Pcm;
  EXPECT_EQ(tocados, std::vector<QByteArray>{pcm});
  relogio->Avancar(60000);
  relogio->Avancar(60000);
  EXPECT_EQ(tocados.size(), 3u);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    tela->grab().save(destino + "/rastreamento_setores_mensagens.png");

  // The copy, then "Sim" on the message's button.
  cliente::TSetorStatus* status = nullptr;
  auto lista = dm->GetListaSetorStatus();
  status = lista->Localizar(71050);
  ASSERT_NE(status, nullptr);
  tela->MostrarMsg(chave, 71001, *status, 7, TfrmRastreamentoSetores::TCasoMensagem::Fora);
  EXPECT_EQ(tela->btnTituloMsg->text(), "2 Mensagens");
  teste_cliente::TRespondedor caixas({"Sim"});
  botao->click();
  EXPECT_EQ(caixas.Textos(), QStringList{"Gostaria de adicionar este setor ao filtro existente?"});
  EXPECT_EQ(tela->SetorSelecionado, 71001);
  EXPECT_EQ(Quantas("selecionarSetor"), 1);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return tela->Mensagens.Count() == 0; }, 60s));
  EXPECT_FALSE(tela->pnlMsg->isVisible());
  // The sounds stopped with their messages: the copy's own first play is the last.
  EXPECT_EQ(tocados.size(), 4u);
  relogio->Avancar(60000);
  EXPECT_EQ(tocados.size(), 4u);
}

}  // namespace

namespace {

// The first show writes [Colunas] Recriado and the 12 default keys without "SETOR"; the grid shows
// those columns and "Setor". Without the column permission 15 the shift and driver columns are
// gone from the grid, the stored keys and "Filtrar por"; a column the user moves is stored.
TEST_F(TelaRastreamentoSetores, ColunasPelosDireitosEOrdemGuardada) {
  const std::string doze =
      "SITUACAO STATUS ULTIMOEVENTO APELIDO MACROSETOR OPERACAO AGENDA CONTROLE DATAHORAVEICULO STATUSIGNICAO ALARMES "
      "NOMEMOTORISTA";
  const std::string permissao15 = Texto(
      "SELECT P.CODIGO FROM PERFIL P JOIN PERFIL C ON C.CODIGO = P.CODIGOPAI AND C.TAG = 0 AND C.CODIGOPAI = 49 "
      "WHERE P.TAG = 15");
  ASSERT_FALSE(permissao15.empty());
  // The dispatcher holds the grid's columns as the administrator does.
  const struct {
    const char* nome;
    bool sem15;
    std::string chaves;
    const char* usuario = "ADMIN";
  } casos[] = {{"every permission", false, doze},
               {"without 15", true, doze.substr(0, doze.size() - 14)},
               {"the dispatcher", false, doze, "OPERADOR"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarBooleano("Colunas", "Recriado", false);
      dat.Salvar();
    }
    desfazer = {"UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, " + permissao15 +
                ") MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)"};
    if (c.sem15) Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 1 AND CODIGOPERFIL = " + permissao15);
    ASSERT_TRUE(EntrarComo(c.usuario));
    ASSERT_NO_FATAL_FAILURE(Abrir());
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->btnFiltrar->isEnabled(); }, 30s));
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    EXPECT_TRUE(dat.LerBooleano("Colunas", "Recriado", false));
    EXPECT_EQ(dat.LerTexto("Colunas", "RastreamentoSetores", ""), c.chaves);
    // The grid's columns in their order.
    auto* m = tela->grdSetores->model();
    auto* titulos = tela->grdSetores->horizontalHeader();
    QStringList mostradas;
    for (int v = 0; v < titulos->count(); ++v) {
      const int col = titulos->logicalIndex(v);
      if (!tela->grdSetores->isColumnHidden(col)) mostradas << m->headerData(col, Qt::Horizontal).toString();
    }
    EXPECT_EQ(mostradas.value(3), "Setor");
    EXPECT_EQ(mostradas.contains("Motorista"), !c.sem15);
    EXPECT_FALSE(mostradas.contains("Turno"));
    EXPECT_EQ(tela->cbxFiltrarPor->findText("TURNO") >= 0, !c.sem15);
    EXPECT_LT(tela->cbxFiltrarPor->findText("GRUPO"), 0);
    if (!c.sem15) {
      // Status moved to the front.
      titulos->moveSection(1, 0);
      plataforma::config::ArquivoIni depois(ArquivoCliente());
      EXPECT_TRUE(depois.LerTexto("Colunas", "RastreamentoSetores", "").starts_with("STATUS SITUACAO ULTIMOEVENTO"));
    }
    tela.reset();
    for (const auto& sql : desfazer) Executar(sql);
    desfazer.clear();
    dm.reset();
  }
}

}  // namespace

namespace {

// The situation list: "ATIVO" on the COLETA tab keeps S1 and leaves S3 out of the grid, the page
// shows S1 (executed S3 has no object there), the status box appears and the choice is kept; nothing checked
// keeps no row (the condition no row passes, never an invalid filter); "EXECUTADO" brings S3 to the
// map. The pass is the filter's, after the grid.
TEST_F(TelaRastreamentoSetores, SituacaoFiltraAGradeEOMapaUmPorTick) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  tela->tabTipos->setCurrentIndex(Abas().indexOf("COLETA"));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->tmrAplicarFiltro->isActive(); }, 30s));
  EXPECT_EQ(Apelidos(), "S1 S3");
  auto* situacoes = static_cast<QStandardItemModel*>(tela->cbxSituacao->model());
  const auto marcar = [&](const char* texto, bool marcado) {
    for (int i = 0; i < situacoes->rowCount(); ++i)
      if (situacoes->item(i)->text() == texto) situacoes->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
  };
  const struct {
    const char* nome;
    bool ativo;
    const char* texto;
    const char* apelidos;
  } casos[] = {{"ATIVO", true, "ATIVO", "S1"}, {"nothing checked", false, "", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    marcar("ATIVO", c.ativo);
    EXPECT_EQ(cliente::TfrmRastreamentoSetores::TextoMarcavel(tela->cbxSituacao), c.texto);
    ASSERT_TRUE(tela->btnFiltrar->isEnabled());
    chamadas.clear();
    tela->btnFiltrar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->tmrAplicarFiltro->isActive(); }, 30s));
    EXPECT_EQ(Apelidos(), c.apelidos);
    EXPECT_EQ(SetorNaPagina(71001)["visivel"].toBool(), c.ativo);
    EXPECT_FALSE(SetorNaPagina(71003)["visivel"].toBool());
    // The running sectors are on the page: kept ones shown again, the others hidden.
    EXPECT_GT(Quantas(c.ativo ? "mostrarSetor" : "esconderSetor"), 0);
    EXPECT_EQ(tela->cbxStatus->isVisible(), c.ativo);
  }
  // Today's executed sector, listed but left off the map by the loading, comes to the map when the
  // filter keeps it, with the marker of the vehicle that ran it.
  ASSERT_EQ(tela->Setores.Buscar(71003), nullptr);
  marcar("EXECUTADO", true);
  chamadas.clear();
  tela->btnFiltrar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->tmrAplicarFiltro->isActive(); }, 30s));
  EXPECT_EQ(Apelidos(), "S3");
  ASSERT_NE(tela->Setores.Buscar(71003), nullptr);
  EXPECT_TRUE(SetorNaPagina(71003)["visivel"].toBool());
  EXPECT_FALSE(SetorNaPagina(71001)["visivel"].toBool());
  EXPECT_FALSE(VeiculoNaPagina(8).isEmpty());
  plataforma::config::ArquivoIni dat(ArquivoCliente());
  EXPECT_EQ(dat.LerTexto("RastreamentoSetores", "Situacao", "TODOS"), "EXECUTADO");
}

}  // namespace

TEST_F(TelaRastreamentoSetores, TituloOrdenaEAlternaADirecao) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->btnFiltrar->isEnabled(); }, 30s));
  auto& t = tela->cdsSetores;
  t.DefinirFiltrado(false);
  auto* m = tela->grdSetores->model();
  int coluna = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == "Status") coluna = c;
  ASSERT_GE(coluna, 0);
  auto* titulos = tela->grdSetores->horizontalHeader();
  // The rows' (status, colour) in the grid's order, status upper-cased as the index compares it.
  const auto ordem = [&] {
    std::vector<std::pair<std::string, int64_t>> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      r.emplace_back(QString::fromStdString(t.ValorCampo("Status").ComoTexto()).toUpper().toStdString(),
                     t.ValorCampo("CorAtual").ComoInteiro());
    return r;
  };
  const struct {
    const char* nome;
    bool descendente;
  } cliques[] = {{"first click", false}, {"second click", true}};
  for (const auto& c : cliques) {
    SCOPED_TRACE(c.nome);
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2, 5));
    EXPECT_EQ(t.Indice(), "idxStatus");
    auto linhas = ordem();
    ASSERT_GT(linhas.size(), 2u);
    EXPECT_NE(linhas.front().first, linhas.back().first) << "the rows hold one status only";
    if (c.descendente) std::reverse(linhas.begin(), linhas.end());
    EXPECT_TRUE(std::is_sorted(linhas.begin(), linhas.end()));
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    EXPECT_EQ(dat.LerTexto("RastreamentoSetores", "Ordem", ""), "Status");
    EXPECT_EQ(dat.LerBooleano("RastreamentoSetores", "Descending", !c.descendente), c.descendente);
    EXPECT_EQ(tela->grdSetores->currentIndex().row(), 0);
  }
}

namespace {

// The alert window's "Abrir Veiculo": the sector the vehicle runs opens on its single-sector
// screen with the run's operation, even while the filter hides its row; the grid keeps its row
// and filter; a vehicle without a row opens nothing.
TEST_F(TelaRastreamentoSetores, AlertaAbreOSetorDoVeiculo) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::RegistrarTelaRastreamentoSetores(*dm);
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // The VARRICAO tab hides S3 (COLETA, executed by vehicle 8).
  tela->tabTipos->setCurrentIndex(Abas().indexOf("VARRICAO"));
  ASSERT_EQ(Apelidos(), "S2");
  const struct {
    const char* nome;
    int veiculo;
    std::string abertos;
  } casos[] = {{"vehicle 8 ran S3", 8, "71003/1"}, {"a vehicle without a row", 999, ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (auto& t : TelasDeSetor()) delete t.data();
    RegistrarTelaDeSetorGravadora();
    tela->cdsSetores.Primeiro();
    const auto antes = tela->cdsSetores.MarcadorAtual();
    tela->LocalizarVeiculo(c.veiculo);
    EXPECT_EQ(tela->cdsSetores.MarcadorAtual(), antes);
    EXPECT_EQ(SetoresAbertos(), c.abertos);
    EXPECT_EQ(Apelidos(), "S2");
  }
  for (auto& t : TelasDeSetor()) delete t.data();
  cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRastreamentoSetor");
}

}  // namespace

namespace {

// The street column: the current row's vehicle's street is asked of the map gateway once per
// position time and shows in the grid as plain text.
TEST_F(TelaRastreamentoSetores, RuaNaGradeUmPedidoPorHora) {
  SeguirVeiculosDemonstracao();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  ASSERT_NE(tela->Veiculos.Buscar(7), nullptr);
  auto& gateway = teste_rastreamento::Gateway();
  gateway.Mudo = false;
  gateway.Responder("e:</script><b>x,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  const size_t pedidos = gateway.Payloads().size();
  tela->Logradouros.clear();
  auto& t = tela->cdsSetores;
  t.DefinirFiltrado(false);
  for (const char* vez : {"first", "again at the same position time"}) {
    SCOPED_TRACE(vez);
    ASSERT_TRUE(t.Localizar("CodigoVeiculo", {Valor(7)}));
    tela->BuscarLogradouro();
    ASSERT_TRUE(t.Localizar("CodigoVeiculo", {Valor(7)}));
    EXPECT_EQ(t.ValorCampo("Logradouro").ComoTexto(), "PR -> Curitiba -> </script><b>x");
    EXPECT_EQ(gateway.Payloads().size(), pedidos + 1);
  }
}

}  // namespace

namespace {

// "Identificar Veículo": the line from the current row's vehicle to the nearest point of its
// sector's area (S1's square, its north-east corner here), framed; the next filter or date change
// takes it off the page first.
TEST_F(TelaRastreamentoSetores, IdentificarVeiculoLinhaAteOPontoMaisProximo) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  // Vehicle 7's marker north of S1's north-east corner.
  cliente::web::TVeiculoGoogle* v = tela->Veiculos.Buscar(7);
  ASSERT_NE(v, nullptr);
  v->Latitude = -23.48;
  v->Longitude = -46.5905;
  const auto linhas = [&] {
    auto f = tela->Pagina()->Chamar("estadoSetores", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object()["identificar"].toArray();
  };
  const auto identificar = [&] {
    ASSERT_TRUE(tela->cdsSetores.Localizar("Apelido", {Valor("S1")}));
    tela->SetorSelecionado = 71001;
    tela->pmMenuPopup();
    EXPECT_TRUE(tela->miIdentificarVeiculo->isVisible());
    chamadas.clear();
    tela->miIdentificarVeiculo->trigger();
    ASSERT_EQ(Quantas("identificarVeiculo"), 1);
    const QJsonArray l = linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(QJsonDocument(l[0].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              "[[-23.48,-46.5905],[-23.49,-46.59]]");
  };
  const struct {
    const char* nome;
    std::function<void()> mudar;
  } casos[] = {
      {"a filter", [&] { tela->AplicarFiltro(); }},
      {"a date",
       [&] {
         tela->edtData->setDate(tela->edtData->date().addDays(-1));
         ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->Desenhando() && tela->edtData->isEnabled(); }, 60s));
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_NO_FATAL_FAILURE(identificar());
    chamadas.clear();
    c.mudar();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas[0].funcao, "removerIdentificarVeiculo");
    EXPECT_TRUE(linhas().isEmpty());
  }
}

// "C H A T" (child right 1 of the screen): the current row's vehicle's conversation in the
// session's chat window; a row whose vehicle has no keypad says so.
TEST_F(TelaRastreamentoSetores, ChatDoVeiculoDaLinha) {
  respostas.push_back({"DEMO", "ADMIN", teste_cli::kSenha});
  NovoCliente();
  dm->CriarChat = cliente::FabricaChat();
  ASSERT_TRUE(dm->VerificarUsuario(1));
  auto* chat = qobject_cast<cliente::TfrmChat*>(dm->Chat());
  ASSERT_NE(chat, nullptr);
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  EXPECT_TRUE(tela->btnAdicionarChat->isVisible());
  EXPECT_EQ(tela->actChat->text(), "C H A T");
  const struct {
    const char* apelido;
    int veiculo;  // the conversation opened; 0: the message instead
  } casos[] = {{"S1", 7}, {"S2", 0}};
  tela->cdsSetores.DefinirFiltrado(false);  // S2 is of the other type's tab
  for (const auto& c : casos) {
    SCOPED_TRACE(c.apelido);
    ASSERT_TRUE(tela->cdsSetores.Localizar("Apelido", {Valor(c.apelido)}));
    chat->hide();
    teste_cliente::TRespondedor r;
    tela->actChat->trigger();
    if (c.veiculo) {
      EXPECT_TRUE(chat->isVisible());
      EXPECT_EQ(chat->CodigoVeiculoAtual(), c.veiculo);
      EXPECT_TRUE(r.Textos().isEmpty());
    } else {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return !r.Textos().isEmpty(); }, 10s));
      EXPECT_EQ(r.Textos().front(), "Veículo não possui um teclado associado!");
      EXPECT_FALSE(chat->isVisible());
    }
  }
}

}  // namespace

namespace {

// The grid's cells as the dispatcher sees them: S1's row with its ignition on (green) and its
// last activity 3 h ago between the operation's 2 and 4 hours (CorMinMacro, red here), S1 not the
// current row; read from the painted grid (a PNG of it with NORVALE_CAPTURAS).
TEST_F(TelaRastreamentoSetores, CoresDasCelulasPintadasNaGrade) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirDesenhada());
  auto& t = tela->cdsSetores;
  ASSERT_TRUE(t.Localizar("Apelido", {Valor("S1")}));
  t.Editar();
  t.DefinirValor("StatusIgnicao", Valor("Ligada"));
  t.DefinirValor("UltimoEvento", Valor(plataforma::Agora() - 3.0 / 24));
  t.DefinirValor("TempoMinMacro", Valor(2));
  t.DefinirValor("TempoMaxMacro", Valor(4));
  t.DefinirValor("CorMinMacro", Valor("255"));
  t.DefinirValor("CorMaxMacro", Valor("16711680"));
  t.Gravar();
  const tabelas::Marcador s1 = t.MarcadorAtual();
  // Another row current, so S1's cells show their own colours.
  for (t.Primeiro(); !t.Eof() && t.MarcadorAtual() == s1;) t.Proximo();
  ASSERT_NE(t.MarcadorAtual(), s1);
  auto* m = dynamic_cast<cliente::ModeloTabela*>(tela->grdSetores->model());
  ASSERT_NE(m, nullptr);
  m->Recarregar();
  int linha = -1;
  for (int r = 0; r < m->rowCount(); ++r)
    if (t.ValorNaLinha(r + 1, t.IndiceCampo("Apelido")).ComoTexto() == "S1") linha = r;
  ASSERT_GE(linha, 0);
  const auto corDaCelula = [&](const char* campo) -> QColor {
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->Campo(c) == campo) {
        if (tela->grdSetores->isColumnHidden(c)) return {};
        tela->grdSetores->scrollTo(m->index(linha, c));
        QApplication::processEvents();
        const QRect r = tela->grdSetores->visualRect(m->index(linha, c));
        const QImage imagem = tela->grdSetores->viewport()->grab().toImage();
        return imagem.pixelColor(r.left() + 1, r.top() + 1);
      }
    return {};
  };
  EXPECT_EQ(corDaCelula("StatusIgnicao"), QColor(0, 128, 0));
  EXPECT_EQ(corDaCelula("UltimoEvento"), QColor(255, 0, 0));
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    tela->grdSetores->grab().save(destino + "/rastreamento_setores_cores_celulas.png");
}

}  // namespace
