// The report preview's map page on its page runtime (WebEngine offscreen) against the process's
// one PonteCliente on the demonstration database: a locate click adds and shows the event, the
// first locate of a vehicle loads its operation's customers and references once, a pan hides an
// event west of the area, customers appear only once shown, the tracks of a period (red first,
// the same period only shown again, "#666666" from the eleventh) with the operation's stops, a
// switch of map type keeps everything, the event balloon escapes its texts; as the stops report
// the realised sectors are drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/unRelatorioPreviewMapa.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"
#include "tests/cliente/web/gateway_falso.h"

namespace {

namespace fs = std::filesystem;
namespace web = cliente::web;
using namespace std::chrono_literals;
using cliente::TfrmRelatorioPreview;
using cliente::TMapaRelatorioPreview;
using tabelas::TipoCampo;
using tabelas::Valor;
using teste_cliente::Aguardar;

// The alarm report's side of the preview, as the report holds it.
struct TRelatorioAlarmes : cliente::IRelatorioAlarmesPreview {
  std::string filtroImpressao, filtroPreview;
  bool imprimirSelecionados = false;
  tabelas::Tabela& linhas;
  explicit TRelatorioAlarmes(tabelas::Tabela& l) : linhas(l) {}
  std::string& FFiltroImpressao() override { return filtroImpressao; }
  std::string& FFiltroPreview() override { return filtroPreview; }
  bool& FImprimirSelecionados() override { return imprimirSelecionados; }
  tabelas::Tabela& cdsReferencia() override { return linhas; }
  bool AlarmesTratados() const override { return false; }
};

// The map service the shared server asks for the address of a new customer's point.
teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}

class RelatorioPreviewMapa : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_preview_mapa"; }
  void PrepararBanco() override { Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat", "4000"); }
  void SetUp() override {
    JanelaRelatorio::SetUp();
    if (HasFatalFailure()) return;
    if (!fs::exists(pasta / "paginas")) fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("RelatorioPreview", "Maximized", "0");
    dat.Salvar();
    ASSERT_TRUE(Iniciar("ADMIN"));
    const QDate d = QDate::currentDate().addDays(-1);
    ontem = plataforma::CodificarData(d.year(), d.month(), d.day());
  }
  void TearDown() override {
    TfrmRelatorioPreview::Modal() = [](TfrmRelatorioPreview& p) { return p.exec(); };
    JanelaRelatorio::TearDown();
  }
  // The report rows: two events of vehicle 7 (one an alarm whose name carries markup) and one of
  // vehicle 8, of operation 1, at the demo's city.
  void Linhas(tabelas::Tabela& t) {
    t.CriarLocal({{"IMPRIMIR", TipoCampo::Texto},
                  {"SELECIONADO", TipoCampo::Texto},
                  {"CODIGOVEICULO", TipoCampo::Inteiro},
                  {"CODIGOOPERACAO", TipoCampo::Inteiro},
                  {"CODIGOEVENTO", TipoCampo::Inteiro},
                  {"CODIGOREFERENCIA", TipoCampo::Inteiro},
                  {"LATITUDE", TipoCampo::Inteiro},
                  {"LONGITUDE", TipoCampo::Inteiro},
                  {"RAIO", TipoCampo::Inteiro},
                  {"REFERENCIA", TipoCampo::Texto},
                  {"TIPO", TipoCampo::Texto},
                  {"PERMANENCIA", TipoCampo::Texto},
                  {"CHEGADA", TipoCampo::DataHora},
                  {"SAIDA", TipoCampo::DataHora},
                  {"GEOREFERENCIADO", TipoCampo::Texto},
                  {"OBSERVACAO", TipoCampo::Texto},
                  {"STATUS", TipoCampo::Texto},
                  {"ENDERECO", TipoCampo::Texto}});
    const struct {
      int veiculo, evento, lat, lng;
      const char *referencia, *tipo, *permanencia;
    } linhas[] = {{7, 9101, -23550000, -46630000, "Excesso <b>velocidade</b>", "A", "00h45m"},
                  {7, 9102, -23552000, -46640000, "Parada longa", "P", ""},
                  {8, 9103, -23560000, -46650000, "Porta aberta", "A", "01h00m"}};
    for (const auto& l : linhas) {
      t.Acrescentar();
      t.DefinirValor("IMPRIMIR", std::string("F"));
      t.DefinirValor("CODIGOVEICULO", l.veiculo);
      t.DefinirValor("CODIGOOPERACAO", 1);
      t.DefinirValor("CODIGOEVENTO", l.evento);
      t.DefinirValor("CODIGOREFERENCIA", l.evento);
      t.DefinirValor("LATITUDE", l.lat);
      t.DefinirValor("LONGITUDE", l.lng);
      t.DefinirValor("RAIO", 0);
      t.DefinirValor("REFERENCIA", std::string(l.referencia));
      t.DefinirValor("TIPO", std::string(l.tipo));
      t.DefinirValor("PERMANENCIA", std::string(l.permanencia));
      t.DefinirValor("CHEGADA", ontem + 0.4);
      t.DefinirValor("SAIDA", ontem + 0.43125);
      t.DefinirValor("GEOREFERENCIADO", std::string("T"));
      t.DefinirValor("STATUS", std::string("P"));
      t.Gravar();
    }
  }
  std::unique_ptr<TfrmRelatorioPreview> Preview(const char* dono, tabelas::Tabela& linhas,
                                                cliente::IRelatorioAlarmesPreview* alarmes) {
    auto p = std::make_unique<TfrmRelatorioPreview>(nullptr, *programa.DM, dono, alarmes);
    p->Preparar(linhas);
    p->DataHoraInicio = ontem;
    p->DataHoraFim = ontem + plataforma::CodificarHora(23, 59, 0);
    for (int v : {7, 8})
      p->AdicionarVeiculo(fmt::format("VEICULO {}", v), v, 1, false, "01:00", "00:05:00", false, "", "", "", "");
    return p;
  }
  // The alarm report's preview over the rows, with its map.
  struct TPreviewAlarmes {
    tabelas::Tabela linhas{"cdsReferencia"};
    TRelatorioAlarmes relatorio{linhas};
    std::unique_ptr<TfrmRelatorioPreview> p;
    TMapaRelatorioPreview* mapa = nullptr;
  };
  std::unique_ptr<TPreviewAlarmes> PreviewAlarmes() {
    auto a = std::make_unique<TPreviewAlarmes>();
    Linhas(a->linhas);
    a->p = Preview("frmRelatorioAlarmes", a->linhas, &a->relatorio);
    a->mapa = dynamic_cast<TMapaRelatorioPreview*>(a->p->Mapa());
    return a;
  }
  static QJsonObject Pagina(TMapaRelatorioPreview& m, const char* funcao) {
    const QString r = web::AguardarChamada(m.wbGoogle->Chamar(funcao, "[]"), 10s);
    const auto doc = QJsonDocument::fromJson(r.toUtf8());
    if (doc.isArray()) return QJsonObject{{"lista", doc.array()}};
    return doc.object();
  }
  static QJsonObject Item(const QJsonObject& dados, const char* camada, int codigo) {
    for (const auto& v : dados[camada].toArray())
      if (v.toObject()["codigo"].toInt() == codigo) return v.toObject();
    return {};
  }
  static int Coluna(TfrmRelatorioPreview& p, const char* campo) {
    for (int c = 0; c < p.Modelo().columnCount(); ++c)
      if (p.Modelo().Campo(c) == campo) return c;
    return -1;
  }
  static int Linha(tabelas::Tabela& t, int evento) {
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      if (t.ValorNaLinha(i, t.IndiceCampo("CODIGOEVENTO")).ComoInteiro() == evento) return i - 1;
    return -1;
  }
  static void Capturar(QWidget& w, const char* nome) {
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
      // The browser paints on its own time: the picture is taken once it had a moment to.
      Aguardar([] { return false; }, 1500ms);
      w.grab().save(destino + "/" + nome);
    }
  }

  double ontem = 0;
};
TESTE_CLI_COMPARTILHADA(RelatorioPreviewMapa);

TEST_F(RelatorioPreviewMapa, EventosClientesTrajetosETrocaDeMapa) {
  auto a = PreviewAlarmes();
  auto& linhas = a->linhas;
  auto& p = a->p;
  auto* mapa = a->mapa;
  ASSERT_NE(mapa, nullptr);
  std::vector<std::pair<std::string, std::string>> chamadas;
  mapa->AoChamarPagina = [&](const QString& f, const web::Json& a) {
    chamadas.emplace_back(f.toStdString(), a.dump());
  };
  const auto chamou = [&](const std::string& f) {
    return std::count_if(chamadas.begin(), chamadas.end(), [&](const auto& c) { return c.first == f; });
  };
  bool executou = false;
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    executou = true;
    j.resize(1000, 700);
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    // The vehicle's history of the period came with its selection.
    EXPECT_GT(j.qryHistoricoVeiculo.QuantidadeRegistros(), 0);

    // A locate click: the event added, then shown; its vehicle's customers and references asked.
    chamadas.clear();
    const int localizar = Coluna(j, "SELECIONADO");
    j.grdReferenciasCellClick(Linha(linhas, 9101), localizar);
    const auto add =
        std::find_if(chamadas.begin(), chamadas.end(), [](const auto& c) { return c.first == "addAlarme"; });
    EXPECT_TRUE(add != chamadas.end() && add + 1 != chamadas.end() && (add + 1)->first == "mostrarAlarme" &&
                (add + 1)->second == "[9101]")
        << (chamadas.empty() ? "" : chamadas.front().first);
    EXPECT_EQ(mapa->PedidosCliRef(), 1);
    EXPECT_GT(mapa->Clientes() + mapa->Referencias(), 0);
    EXPECT_EQ(j.pgcControl->currentWidget(), j.tsMapas);
    EXPECT_TRUE(Aguardar([&] { return Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9101)["visivel"].toBool(); }));
    EXPECT_EQ(Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9101)["cor"].toString(), "red");
    // Another locate of the same vehicle asks nothing more of the server.
    j.grdReferenciasCellClick(Linha(linhas, 9102), localizar);
    EXPECT_EQ(mapa->PedidosCliRef(), 1);
    EXPECT_TRUE(Aguardar([&] { return Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9102)["cor"] == "yellow"; }));
    // The balloon: the row's texts escaped.
    const QString balao = mapa->GetInfoAlarme(9101).result();
    EXPECT_TRUE(balao.contains("Excesso &lt;b&gt;velocidade&lt;/b&gt;")) << balao.toStdString();
    EXPECT_TRUE(balao.startsWith("<b>Alarme</b>")) << balao.toStdString();

    // Customers and references are drawn only once the dispatcher shows them.
    EXPECT_TRUE(Pagina(*mapa, "dadosRelatorio")["clientes"].toArray().isEmpty());
    EXPECT_EQ(chamou("addCliente") + chamou("addReferencia"), 0);
    mapa->pmGooglePopup();
    EXPECT_EQ(mapa->miMostrarEsconderClientesReferencias->text(), "Mostrar Clientes e Referências");
    mapa->miMostrarEsconderClientesReferenciasClick();
    EXPECT_TRUE(Aguardar([&] {
      const auto d = Pagina(*mapa, "dadosRelatorio");
      return d["clientes"].toArray().size() + d["referencias"].toArray().size() > 0;
    }));
    mapa->pmGooglePopup();
    EXPECT_EQ(mapa->miMostrarEsconderClientesReferencias->text(), "Esconder Clientes e Referências");
    // Hidden, they stay known to the page but leave the map; shown again, they come back.
    const auto todosVisiveis = [&](bool visivel) {
      const auto d = Pagina(*mapa, "dadosRelatorio");
      for (const char* camada : {"clientes", "referencias"})
        for (const auto& o : d[camada].toArray())
          if (o.toObject()["visivel"].toBool() != visivel) return false;
      return true;
    };
    EXPECT_TRUE(Aguardar([&] { return todosVisiveis(true); }));
    mapa->miMostrarEsconderClientesReferenciasClick();
    EXPECT_TRUE(Aguardar([&] { return todosVisiveis(false); }));
    EXPECT_GT(Pagina(*mapa, "dadosRelatorio")["clientes"].toArray().size() +
                  Pagina(*mapa, "dadosRelatorio")["referencias"].toArray().size(),
              0);
    mapa->miMostrarEsconderClientesReferenciasClick();
    EXPECT_TRUE(Aguardar([&] { return todosVisiveis(true); }));

    // A pan that leaves the event west of the view hides it.
    web::AguardarChamada(mapa->wbGoogle->Chamar("setZoom", "[14]"), 10s);
    web::AguardarChamada(mapa->wbGoogle->Chamar("setCenter", "[-23.55, -46.50]"), 10s);
    EXPECT_TRUE(Aguardar([&] { return !Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9101)["visivel"].toBool(); }));

    // "Obter Histórico Período": track 0 in red with the operation's stops; the same period again
    // is only shown.
    const double inicio = ontem, fim = ontem + plataforma::CodificarHora(23, 59, 0);
    mapa->PedirPeriodo = [&] { return TMapaRelatorioPreview::TPeriodoHistorico{inicio, fim, false}; };
    mapa->miMostrarHistoricoClick();
    EXPECT_EQ(mapa->Historicos().Count(), 1);
    EXPECT_TRUE(Aguardar([&] { return Pagina(*mapa, "dadosHistoricos")["lista"].toArray().size() == 1; }));
    auto trilhas = Pagina(*mapa, "dadosHistoricos")["lista"].toArray();
    EXPECT_EQ(trilhas.size(), 1);
    EXPECT_EQ(trilhas.first().toObject()["cor"].toString(), "red");
    const int paradas = mapa->Historicos().GetItem(0)->Paradas->Count();
    EXPECT_GT(paradas, 0);
    EXPECT_EQ(trilhas.first().toObject()["paradas"].toInt(), paradas);
    mapa->miMostrarHistoricoClick();
    EXPECT_EQ(mapa->Historicos().Count(), 1);
    EXPECT_EQ(chamou("mostrarHistoricos"), 1);
    mapa->pmGooglePopup();
    EXPECT_TRUE(mapa->miRemoverHistorico->isVisible());
    // Ten more periods: the eleventh track is grey.
    for (int h = 1; h <= 10; ++h) EXPECT_TRUE(mapa->MostrarHistorico(7, 1, inicio, fim - h / 1440.0)) << h;
    EXPECT_TRUE(Aguardar([&] { return Pagina(*mapa, "dadosHistoricos")["lista"].toArray().size() == 11; }));
    trilhas = Pagina(*mapa, "dadosHistoricos")["lista"].toArray();
    EXPECT_EQ(trilhas.size(), 11);
    EXPECT_EQ(trilhas.at(1).toObject()["cor"].toString(), "blue");
    EXPECT_EQ(trilhas.last().toObject()["cor"].toString(), "#666666");

    // The other map type keeps every object.
    const auto antes = Pagina(*mapa, "dadosRelatorio");
    mapa->btMapas->click();
    EXPECT_EQ(mapa->TipoMapa(), 'S');
    EXPECT_TRUE(Aguardar([&] { return mapa->wbGoogle->Estado().TipoMapa == "S"; }));
    const auto depois = Pagina(*mapa, "dadosRelatorio");
    EXPECT_EQ(depois["alarmes"].toArray().size(), antes["alarmes"].toArray().size());
    EXPECT_EQ(depois["clientes"].toArray().size(), antes["clientes"].toArray().size());
    EXPECT_EQ(Pagina(*mapa, "dadosHistoricos")["lista"].toArray().size(), 11);
    mapa->btMapas->click();
    web::AguardarChamada(mapa->wbGoogle->Chamar("setZoom", "[13]"), 10s);
    web::AguardarChamada(mapa->wbGoogle->Chamar("setCenter", "[-23.552, -46.635]"), 10s);
    mapa->miPermanencia->setChecked(true);
    mapa->miPermanenciaClick();
    Capturar(j, "relatorio_preview_mapa.png");

    // The other vehicle: the tracks hidden, the event list keeps the first vehicle's events.
    j.cbxVeiculo->setCurrentIndex(1);
    EXPECT_TRUE(Aguardar([&] {
      const auto l = Pagina(*mapa, "dadosHistoricos")["lista"].toArray();
      return !l.isEmpty() &&
             std::none_of(l.begin(), l.end(), [](const auto& t) { return t.toObject()["visivel"].toBool(); });
    }));
    EXPECT_EQ(j.Eventos().size(), 3u);
    // Its first locate: the operation's customers and references are loaded already.
    j.grdReferenciasCellClick(Linha(linhas, 9103), localizar);
    EXPECT_EQ(mapa->PedidosCliRef(), 1);
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
  EXPECT_TRUE(executou);
}

TEST_F(RelatorioPreviewMapa, ClientesEReferenciasSemRespostaNoTempoLimite) {
  auto a = PreviewAlarmes();
  auto& linhas = a->linhas;
  auto& p = a->p;
  auto* mapa = a->mapa;
  ASSERT_NE(mapa, nullptr);
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    // No answer within the limit: the layers stay empty, the wait is logged, the event is shown.
    mapa->TempoLimiteCliRef = 0ms;
    const int localizar = Coluna(j, "SELECIONADO");
    j.grdReferenciasCellClick(Linha(linhas, 9101), localizar);
    EXPECT_EQ(mapa->PedidosCliRef(), 1);
    EXPECT_EQ(mapa->Clientes() + mapa->Referencias(), 0);
    EXPECT_TRUE(Aguardar([&] { return Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9101)["visivel"].toBool(); }));
    EXPECT_TRUE(Aguardar([&] {
      std::stringstream log;
      log << std::ifstream(programa.DM->Log().CalcularNomeArquivo()).rdbuf();
      return log.str().find("CarregarCliRef: sem resposta do servidor para os clientes e refer") != std::string::npos;
    }));
    // The next vehicle's first locate asks again and gets them.
    mapa->TempoLimiteCliRef.reset();
    j.cbxVeiculo->setCurrentIndex(1);
    j.grdReferenciasCellClick(Linha(linhas, 9103), localizar);
    EXPECT_EQ(mapa->PedidosCliRef(), 2);
    EXPECT_GT(mapa->Clientes() + mapa->Referencias(), 0);
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
}

// The map tab shown without a locate click: the chosen vehicle's events are drawn and the map is
// fitted to them; another vehicle chosen, to its own; after a locate, the located event's view
// stays.
TEST_F(RelatorioPreviewMapa, AbaDoMapaEnquadraOsEventosDoVeiculo) {
  auto a = PreviewAlarmes();
  auto& p = a->p;
  auto* mapa = a->mapa;
  ASSERT_NE(mapa, nullptr);
  // "N;E;S;W" of the page holds every point, in a box no wider than a neighbourhood.
  const auto enquadra = [&](const std::vector<std::pair<double, double>>& pontos) {
    const QStringList l = mapa->wbGoogle->Estado().Limites.split(';');
    if (l.size() != 4) return false;
    const double n = l[0].toDouble(), e = l[1].toDouble(), s = l[2].toDouble(), w = l[3].toDouble();
    if (n - s > 0.05) return false;
    for (const auto& [lat, lng] : pontos)
      if (lat > n || lat < s || lng > e || lng < w) return false;
    return true;
  };
  bool executou = false;
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    executou = true;
    j.resize(1000, 700);
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    EXPECT_EQ(j.VeiculoAtual()->CodigoVeiculo, 7);
    j.pgcControl->setCurrentWidget(j.tsMapas);
    EXPECT_TRUE(Aguardar(
        [&] {
          return enquadra({{-23.550, -46.630}, {-23.552, -46.640}});
        },
        20s))
        << mapa->wbGoogle->Estado().Limites.toStdString();
    EXPECT_TRUE(Aguardar([&] { return Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9101)["visivel"].toBool(); }));
    EXPECT_FALSE(Item(Pagina(*mapa, "dadosRelatorio"), "alarmes", 9102).isEmpty());
    Capturar(j, "preview_mapa_enquadrado.png");
    j.pgcControl->setCurrentWidget(j.tsSelecao);
    j.cbxVeiculo->setCurrentIndex(1);
    EXPECT_EQ(j.VeiculoAtual()->CodigoVeiculo, 8);
    j.pgcControl->setCurrentWidget(j.tsMapas);
    EXPECT_TRUE(Aguardar(
        [&] {
          return enquadra({{-23.560, -46.650}});
        },
        20s))
        << mapa->wbGoogle->Estado().Limites.toStdString();
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
  EXPECT_TRUE(executou);
}

// "Inserir Cliente" and "Inserir Referencia" at the point of the page's menu: the editor opens
// there with the point's address and the vehicle's operation, and what it saved is drawn at once;
// a cancelled editor draws nothing.
TEST_F(RelatorioPreviewMapa, ClienteEReferenciaInseridosNoPontoClicado) {
  auto a = PreviewAlarmes();
  auto& p = a->p;
  auto* mapa = a->mapa;
  ASSERT_NE(mapa, nullptr);
  struct Apagar {
    std::function<void()> f;
    ~Apagar() { f(); }
  } apagarNoFim{[this] {
    Executar("DELETE FROM CLIENTES WHERE DESCRICAO = 'CLIENTE DO PREVIEW' AND CODIGOEMPRESA = 1");
    Executar("DELETE FROM REFERENCIAS WHERE DESCRICAO = 'REFERENCIA DO PREVIEW' AND CODIGOEMPRESA = 1");
  }};
  Gateway().Responder("e:Rua Augusta,n:100,c:01305-000,ci:Sao Paulo,es:SP,b:Consolacao");
  std::vector<std::pair<std::string, web::Json>> chamadas;
  mapa->AoChamarPagina = [&](const QString& f, const web::Json& a) { chamadas.emplace_back(f.toStdString(), a); };
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    EXPECT_TRUE(mapa->miInserirCliente->isEnabled());
    EXPECT_TRUE(mapa->miInserirReferencia->isEnabled());
    // The page's right click gives the point.
    emit mapa->wbGoogle->menuContexto(-23.5571, -46.6612);
    mapa->pmGoogle->hide();
    const struct {
      bool cliente;
      QAction* item;
      const char* funcao;
      const char* descricao;
    } casos[] = {{true, mapa->miInserirCliente, "addCliente", "CLIENTE DO PREVIEW"},
                 {false, mapa->miInserirReferencia, "addReferencia", "REFERENCIA DO PREVIEW"}};
    for (const auto& c : casos) {
      SCOPED_TRACE(c.funcao);
      // Cancelled: nothing drawn.
      chamadas.clear();
      QString rua;
      mapa->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
        rua = e.findChild<QLineEdit*>("edtEndereco")->text();
        return false;
      };
      c.item->trigger();
      EXPECT_EQ(rua.toUpper(), "RUA AUGUSTA");
      EXPECT_TRUE(std::none_of(chamadas.begin(), chamadas.end(), [&](const auto& x) { return x.first == c.funcao; }));

      // Saved: drawn at the clicked point with the saved code and description.
      int antes = c.cliente ? mapa->Clientes() : mapa->Referencias();
      mapa->MostrarEditorCliRef = [&](cliente::TfrmFormSkinEdit& e) {
        e.show();
        teste_cliente::TRespondedor r;
        if (auto* cli = dynamic_cast<cliente::TfrmClientesEdita*>(&e)) {
          // The operation's customer types only.
          EXPECT_GT(cli->cmbTipoClientes->count(), 0);
          cli->edtDescricao->setText(c.descricao);
          cli->rbJuridica->setChecked(true);
          cli->edtCNPJ->setText("11222333000181");
          if (cli->cmbTipoClientes->count() > 0) cli->cmbTipoClientes->setCurrentIndex(0);
          cli->actGravarExecute();
        } else {
          auto& ref = dynamic_cast<cliente::TfrmReferenciasEdit&>(e);
          ref.edtDescricao->setText(c.descricao);
          if (ref.cmbTipoReferencias->count() > 0) ref.cmbTipoReferencias->setCurrentIndex(0);
          ref.actGravarExecute();
        }
        const bool salvou = e.result() == QDialog::Accepted;
        EXPECT_TRUE(salvou) << r.Textos().join(" | ").toStdString();
        return salvou;
      };
      chamadas.clear();
      c.item->trigger();
      const std::string codigo = Texto(fmt::format("SELECT CODIGO FROM {} WHERE DESCRICAO = '{}' AND CODIGOEMPRESA = 1",
                                                   c.cliente ? "CLIENTES" : "REFERENCIAS", c.descricao));
      EXPECT_FALSE(codigo.empty());
      if (codigo.empty()) continue;
      EXPECT_EQ(c.cliente ? mapa->Clientes() : mapa->Referencias(), antes + 1);
      const auto add =
          std::find_if(chamadas.begin(), chamadas.end(), [&](const auto& x) { return x.first == c.funcao; });
      EXPECT_TRUE(add != chamadas.end());
      if (add == chamadas.end()) continue;
      const web::Json& args = add->second;
      EXPECT_EQ(std::to_string(args[1].get<int>()), codigo);
      EXPECT_EQ(args[6].get<std::string>(), c.descricao);
      EXPECT_NEAR(args[0]["lat"].get<double>(), -23.5571, 1e-6) << args.dump();
      EXPECT_NEAR(args[0]["lng"].get<double>(), -46.6612, 1e-6) << args.dump();
      const char* camada = c.cliente ? "clientes" : "referencias";
      EXPECT_TRUE(
          Aguardar([&] { return !Item(Pagina(*mapa, "dadosRelatorio"), camada, std::stoi(codigo)).isEmpty(); }));
    }
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
}

TEST_F(RelatorioPreviewMapa, ClientesDosItinerariosNoModoItinerario) {
  tabelas::Tabela linhas("cdsVisitas");
  Linhas(linhas);
  auto p = Preview("frmRelatorioVisitasVeiculos", linhas, nullptr);
  p->SetParametros(0, 0, ontem, true, {20001});
  auto* mapa = dynamic_cast<TMapaRelatorioPreview*>(p->Mapa());
  ASSERT_NE(mapa, nullptr);
  const int doItinerario =
      std::stoi(Texto("SELECT COUNT(*) FROM ITINERARIOS_CLIENTES WHERE CODIGOITINERARIO = 20001 AND APAGADO = 'F'"));
  ASSERT_GT(doItinerario, 0);
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    j.grdReferenciasCellClick(Linha(linhas, 9101), Coluna(j, "SELECIONADO"));
    // The itinerary's customers, not the operation's.
    EXPECT_EQ(mapa->Clientes(), doItinerario);
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
}

TEST_F(RelatorioPreviewMapa, SetoresRealizadosDasParadas) {
  tabelas::Tabela linhas("cdsParadas");
  Linhas(linhas);
  const int setor = std::stoi(Texto("SELECT MIN(CODIGOSETOR) FROM SETORES_AREAS"));
  tabelas::Tabela realizados("cdsSetores");
  realizados.CriarLocal({{"CODIGO", TipoCampo::Inteiro}, {"CODIGOVEICULO", TipoCampo::Inteiro}});
  for (auto [codigo, veiculo] : {std::pair{setor, 7}, std::pair{setor, 8}}) {
    realizados.Acrescentar();
    realizados.DefinirValor("CODIGO", codigo);
    realizados.DefinirValor("CODIGOVEICULO", veiculo);
    realizados.Gravar();
  }
  auto p = Preview("FrmRelPontosDeParada", linhas, nullptr);
  p->CopiarDados(realizados);
  auto* mapa = dynamic_cast<TMapaRelatorioPreview*>(p->Mapa());
  ASSERT_NE(mapa, nullptr);
  EXPECT_TRUE(mapa->miMostrarSetores->isVisible());
  TfrmRelatorioPreview::Modal() = [&](TfrmRelatorioPreview& j) {
    j.show();
    EXPECT_TRUE(Aguardar([&] { return mapa->PaginaPronta(); }, 60s));
    // The copy follows the vehicle shown: one sector of vehicle 7.
    EXPECT_EQ(j.SetoresRealizados()->QuantidadeRegistros(), 1);
    mapa->miMostrarSetores->setChecked(true);
    mapa->miMostrarSetoresClick();
    EXPECT_TRUE(Aguardar([&] { return Pagina(*mapa, "dadosRelatorio")["setores"].toInt() == 1; }));
    mapa->miMostrarSetores->setChecked(false);
    mapa->miMostrarSetoresClick();
    EXPECT_TRUE(Aguardar([&] { return Pagina(*mapa, "dadosRelatorio")["setores"].toInt() == 0; }));
    j.btnCancelar->click();
    return j.result();
  };
  p->Exibir();
}

}  // namespace
