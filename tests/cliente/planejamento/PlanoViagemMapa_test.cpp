// The plan editor's map tab end to end: CentralFrota's program block with the real main window
// against the process's shared PonteCliente (demonstration database plus a plan of vehicle 12 of
// its own), the map page offscreen: posts created with F7, refused under a repeated description,
// saved in micro-degrees and moved; fences drawn click by click under the vertex rules, closed,
// saved with their vertices and a new entry script, deleted with their scripts; routes with their
// width; the view mode; a vertex edit that breaks a rule undone and a page call for an unknown
// shape that changes nothing; posts made in bulk from the company's references and customers
// through the picker, and one post filled from a reference.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "cliente/planejamento/planos/unCercaEletronicaEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#include "cliente/planejamento/planos/unPostoControleEdita.h"
#include "cliente/planejamento/planos/unProgramarHorario.h"
#include "cliente/planejamento/planos/unProgramarTurnos.h"
#include "cliente/planejamento/planos/unReferenciasSelecionar.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "cliente/programa/uTelasPrograma.h"
#include "cliente/base/unFormSkinMDI.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmPlanoViagemEdita;
using cliente::TPlanoViagemMapa;
using teste_cliente::Aguardar;

constexpr int kPlano = 9781;

using teste_cliente::TVigiaModal;

// The tracker of vehicle 12 with no events of its own: the entities' scripts use its commands.
std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> Perifericos() {
  auto l = std::make_unique<ServidorDataBase_Intf::ListaPerifericos>();
  auto& p = l->Add();
  p.Codigo = 12;
  p.Descricao = "RASTREADOR";
  p.Identificador = "01";
  auto& c = p.GetComandos().Add();
  c.IdentificadorComando = "C1";
  c.Descricao = "BUZINA";
  c.IndicePeriferico = 12;
  return l;
}

// The map service the application server asks for the address finder's geocoding.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

class PlanoViagemMapa : public teste_cli::NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_plano_mapa"; }
  bool PonteCompartilhada() const override { return true; }
  // The screens the program registers before its login (centralfrota_main), for a suite that asks.
  bool telasDoPrograma_ = false;
  QStringList registradasAntes_;
  void AoCriarModulo(cliente::TdmPrincipal& d) override {
    if (!telasDoPrograma_) return;
    registradasAntes_ = cliente::TfrmFormSkinMDI::ClassesRegistradas();
    cliente::RegistrarTelasSessao(d);
  }
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat");
    Executar(fmt::format(
        "UPDATE OR INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_CRIACAO, "
        "CODIGOPLANOSSTATUS, APAGADO, CODIGOOPERACOES, CODIGOEMPRESA) VALUES ({}, 'TESTE MAPA', 12, 12, "
        "CURRENT_TIMESTAMP, 1, 'F', 1, 1) MATCHING (CODIGO)",
        kPlano));
    // References of the operation (two with schedules), one of another company that must not
    // show; customers of a type of the operation: one in area 97821 with its shift and schedule
    // there, one chosen under its type, one already a post of the plan.
    constexpr const char* ref =
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, DESCRICAO, CIDADE, LATITUDE, "
        "LONGITUDE, RAIO, CHECKPOINT, NUMERO, APAGADO) VALUES ({}, {}, 1, '{}', 'CIDADE PLANO', {}, -46600000, 75, "
        "'T', {}, 'F') "
        "MATCHING (CODIGO)";
    Executar(fmt::format(fmt::runtime(ref), 97801, 1, "REF PLANO A", -23500000, 3));
    Executar(fmt::format(fmt::runtime(ref), 97802, 1, "REF PLANO B", -23510000, 2));
    Executar(fmt::format(fmt::runtime(ref), 97803, 1, "REF PLANO C", -23520000, 1));
    Executar(fmt::format(fmt::runtime(ref), 97804, 2, "REF PLANO OUTRA", -23530000, 4));
    constexpr const char* hora =
        "UPDATE OR INSERT INTO REFERENCIAS_PROGRAMACAOHORARIO (CODIGO, CODIGOREFERENCIAS, DATAHORA_CHEGADA, "
        "PERMANENCIA, TOLERANCIA, DOMINGO, SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO) VALUES ({}, {}, "
        "'2026-01-05 08:30:00', 0.01, 0.02, 'F', 'T', '{}', 'F', 'F', 'F', 'F') MATCHING (CODIGO)";
    Executar(fmt::format(fmt::runtime(hora), 978011, 97801, "T"));
    Executar(fmt::format(fmt::runtime(hora), 978012, 97801, "F"));
    Executar(fmt::format(fmt::runtime(hora), 978021, 97802, "T"));
    Executar(
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (97841, "
        "'TIPO PLANO', 1, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES "
        "(97842, 97841, 1) MATCHING (CODIGO)");
    constexpr const char* cli =
        "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CIDADE, LATITUDE, "
        "LONGITUDE, RAIO, APAGADO) VALUES ({}, 1, 97841, '{}', 'CIDADE PLANO', -23540000, -46610000, 50, 'F') "
        "MATCHING (CODIGO)";
    Executar(fmt::format(fmt::runtime(cli), 97811, "CLI PLANO AREA"));
    Executar(fmt::format(fmt::runtime(cli), 97812, "CLI PLANO TIPO"));
    Executar(fmt::format(fmt::runtime(cli), 97813, "CLI PLANO JA"));
    Executar(
        "UPDATE OR INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES "
        "(97821, 'AREA PLANO', 1, 1, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO TURNO (CODIGO, DESCRICAO, INICIO, DURACAO, FREQUENCIA, PERMANENCIA_MINIMA, "
        "CODIGOEMPRESA, APAGADO) VALUES (97831, 'TURNO PLANO', '2026-01-01 07:00:00', 45, 3, 0.25, 1, 'F') "
        "MATCHING (CODIGO)");
    for (int c : {97811, 97812})
      Executar(
          fmt::format("UPDATE OR INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE, CODIGOTURNO, "
                      "APAGADO) VALUES ({}, 97821, {}, 97831, 'F') MATCHING (CODIGO)",
                      c + 100, c));
    Executar(
        "UPDATE OR INSERT INTO CLIENTES_PROGRAMACAOHORARIO (CODIGO, CODIGOCLIENTES, DATAHORA_CHEGADA, "
        "PERMANENCIA, TOLERANCIA, DOMINGO, SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, CODIGOAREA) VALUES "
        "(978111, 97811, '2026-01-05 10:00:00', 0.01, 0.02, 'T', 'F', 'F', 'F', 'F', 'F', 'T', 97821) "
        "MATCHING (CODIGO)");
  }
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    for (const std::string& sql :
         {fmt::format("DELETE FROM PLANOS_TURNOS WHERE CODIGOPONTOVIRTUAL IN (SELECT CODIGO FROM "
                      "PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {})",
                      kPlano),
          fmt::format("DELETE FROM PLANOS_PROGRAMACAOHORARIO WHERE CODIGOPLANOSPONTOS IN (SELECT CODIGO FROM "
                      "PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {})",
                      kPlano),
          fmt::format("DELETE FROM PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {}", kPlano),
          fmt::format("DELETE FROM PLANOS_CERCASPONTOS WHERE CODIGOCERCA IN (SELECT CODIGO FROM PLANOS_CERCAS WHERE "
                      "CODIGOPLANOVIAGEM = {})",
                      kPlano),
          fmt::format("DELETE FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = {}", kPlano),
          fmt::format("DELETE FROM PLANOS_ROTASPONTOS WHERE CODIGOPLANOROTA IN (SELECT CODIGO FROM PLANOS_ROTAS WHERE "
                      "CODIGOPLANO = {})",
                      kPlano),
          fmt::format("DELETE FROM PLANOS_ROTAS WHERE CODIGOPLANO = {}", kPlano),
          fmt::format("DELETE FROM SCRIPTS_COMANDOS WHERE CODIGOSCRIPT IN (SELECT CODIGO FROM SCRIPTS WHERE "
                      "CODIGOPLANOVIAGEM = {})",
                      kPlano),
          fmt::format("DELETE FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = {}", kPlano)})
      Executar(sql);
    fs::remove_all(pasta / "paginas");
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  void TearDown() override {
    editor.reset();
    NucleoPrograma::TearDown();
  }

  // The editor as the plan list opens it (the program's factory gives it its map), on its map tab
  // once the page has drawn the plan.
  void Abrir(int modo = 1) {
    editor.reset();
    cliente::TfrmPlanoViagemEdita::FontePerifericos() = [](bool, int, int, int, const std::string&) {
      return Perifericos();
    };
    ASSERT_TRUE(cliente::FabricaPlanoViagemEdita());
    auto* f = cliente::FabricaPlanoViagemEdita()(programa.Principal.get(), kPlano, {1, 1}, modo);
    editor.reset(qobject_cast<TfrmPlanoViagemEdita*>(f));
    ASSERT_NE(editor, nullptr);
    mapa = editor->findChild<TPlanoViagemMapa*>("PlanoViagemMapa");
    ASSERT_NE(mapa, nullptr);
    ASSERT_NE(mapa->wbMapa, nullptr);
    editor->resize(1000, 700);
    editor->show();
    ASSERT_TRUE(Aguardar([&] { return editor->qryPlanos->Ativa() && !editor->Aguarde->isVisible(); }, 30s));
    editor->pgcPlano->setCurrentWidget(editor->tsMapa);
    ASSERT_TRUE(Aguardar([&] { return mapa->Desenhado(); }, 60s));
  }
  // A function of the page with its JSON arguments; its answer.
  QJsonValue Pagina(const QString& funcao, const QJsonArray& argumentos = {}) {
    std::optional<QString> r;
    mapa->wbMapa->Chamar(funcao, QString::fromUtf8(QJsonDocument(argumentos).toJson(QJsonDocument::Compact)))
        .then(mapa, [&](const QString& s) { r = s; })
        .onFailed(mapa, [&](const cliente::web::EErroPagina& e) { r = QString("\"ERRO: %1\"").arg(e.what()); });
    if (!Aguardar([&] { return r.has_value(); }, 30s)) return {};
    return QJsonDocument::fromJson(("[" + *r + "]").toUtf8()).array().at(0);
  }
  QJsonObject Camadas() { return Pagina("camadasPlano").toObject(); }
  // A click on the page, as the mouse gives it; waits for the page to answer.
  void Clicar(double lat, double lng, bool shift = false) {
    Pagina("clique", {lat, lng, QJsonObject{{"shift", shift}}});
  }
  // An event as the page reports it, numbered after the page's own.
  void Relatar(QJsonObject evento) {
    evento["seq"] = 100000 + ++relatos_;
    Pagina("definirCampo", {"evento", QString::fromUtf8(QJsonDocument(evento).toJson(QJsonDocument::Compact))});
  }
  void Salvar() {
    editor->actGravar->trigger();
    ASSERT_TRUE(Aguardar([&] { return editor->result() == QDialog::Accepted; }, 30s));
  }
  // A fence row with its vertices and entry and exit scripts.
  void Cerca(int codigo, double lat, double lng, int entrada, int saida) {
    for (int s : {entrada, saida})
      Executar(
          fmt::format("INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) "
                      "VALUES ({}, {}, 'CE', '01')",
                      s, kPlano));
    Executar(
        fmt::format("INSERT INTO PLANOS_CERCAS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, COR, COR_FONTE, "
                    "CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) VALUES ({}, {}, 'CERCA {}', '255', 'clBlue', {}, {})",
                    codigo, kPlano, codigo, entrada, saida));
    const double d = 0.01;
    int k = 0;
    for (auto [a, b] : {std::pair{lat, lng}, {lat + d, lng}, {lat + d, lng + d}, {lat, lng + d}})
      Executar(fmt::format("INSERT INTO PLANOS_CERCASPONTOS (CODIGO, CODIGOCERCA, X, Y) VALUES ({}, {}, {}, {})",
                           codigo * 10 + k++, codigo, std::llround(b * 1e6), std::llround(a * 1e6)));
  }

  std::unique_ptr<TfrmPlanoViagemEdita> editor;
  TPlanoViagemMapa* mapa = nullptr;
  int relatos_ = 0;
};
TESTE_CLI_COMPARTILHADA(PlanoViagemMapa);

// F7 opens a new post at the point with a temporary code, kind "P" and radius 25; a description
// equal (trimmed) to another post's is refused; the page draws the post's 25 m circle; the save
// stores the rounded micro-degrees, and a move with Alt stores the new ones.
// "Localizar Rua/Avenida/Cidade/Trajeto" opens the program's address finder over the editor,
// near the point under the menu; the match the user clicks is shown on the plan's own map.
TEST_F(PlanoViagemMapa, LocalizarMostraOEnderecoNoMapaDoPlano) {
  telasDoPrograma_ = true;
  registradasAntes_ = cliente::TfrmFormSkinMDI::ClassesRegistradas();
  // The later suites find the factory as they had it.
  struct Restaurar {
    QStringList& antes;
    ~Restaurar() {
      for (const QString& c : cliente::TfrmFormSkinMDI::ClassesRegistradas())
        if (!antes.contains(c)) cliente::TfrmFormSkinMDI::RemoverClasse(c);
    }
  } restaurar{registradasAntes_};
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(mapa->actLocalizar->isEnabled());
  mapa->PontoAtual = std::make_pair(-23.55, -46.63);
  mapa->actLocalizar->trigger();
  QPointer<cliente::TfrmLocalizarLogradouros> f;
  ASSERT_TRUE(Aguardar([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<cliente::TfrmLocalizarLogradouros*>(w); l && l->isVisible()) f = l;
    return f && f->cmbCidades->count() > 0;
  }));
  EXPECT_EQ(f->parentWidget(), editor.get());
  EXPECT_EQ(f->cmbCidades->currentText(), "São Paulo");
  Gateway().Responder("Geo", "RUA A,10,-46.61,-23.51,x,SAO PAULO,SP;");
  f->EdtLoc->setText("RUA A");
  f->edtNum->setValue(10);
  f->btnLocalizar->click();
  ASSERT_TRUE(Aguardar([&] { return f->lstPontos->count() == 1; }, 30s));
  f->lstPontos->setCurrentRow(0);
  f->lstPontosListBoxClick();
  EXPECT_TRUE(Aguardar(
      [&] {
        const auto& e = mapa->wbMapa->Estado();
        return e.Zoom == 17 && std::abs(e.Latitude + 23.51) < 1e-4 && std::abs(e.Longitude + 46.61) < 1e-4;
      },
      30s))
      << mapa->wbMapa->Estado().Zoom << " " << mapa->wbMapa->Estado().Latitude;
  f->close();
  EXPECT_TRUE(Aguardar([&] { return f.isNull(); }));
}

TEST_F(PlanoViagemMapa, PostoCriadoMovidoESalvo) {
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor respondedor;
  struct Caso {
    const char* descricao;
    double lat, lng;
  };
  const Caso casos[] = {{"POSTO NORTE", -23.5500004, -46.6300006}, {" POSTO NORTE ", -23.56, -46.64}};
  std::vector<long long> codigos;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricao);
    mapa->PontoAtual = std::make_pair(c.lat, c.lng);
    bool recusado = false;
    TVigiaModal<cliente::TfrmPostoControleEdita> vigia([&](cliente::TfrmPostoControleEdita& d) {
      EXPECT_EQ(d.windowTitle(), "Edição de Posto de Controle");
      EXPECT_LT(d.Codigo, 0);
      EXPECT_EQ(d.Tipo, "P");
      EXPECT_EQ(d.cbRaio->currentText(), "25");
      EXPECT_EQ(d.edtLatitude->text().toStdString(), cliente::FormatarLatitude(c.lat));
      EXPECT_EQ(d.edtLongitude->text().toStdString(), cliente::FormatarLongitude(c.lng));
      EXPECT_TRUE(d.btnImportarReferencia->isVisibleTo(&d));
      EXPECT_FALSE(d.btnProgramacaoTurnos->isVisibleTo(&d));
      codigos.push_back(d.Codigo);
      d.edtDescricao->setText(c.descricao);
      d.btnOK->click();
      // A refused description keeps the dialog open: it is cancelled then.
      if (d.isVisible()) {
        recusado = true;
        d.btnCancelar->click();
      }
    });
    mapa->miCriarPC->trigger();
    EXPECT_EQ(vigia.vezes, 1);
    EXPECT_EQ(recusado, &c != &casos[0]);
  }
  EXPECT_EQ(respondedor.Textos().join("|"),
            "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  ASSERT_EQ(mapa->Postos.size(), 1u);
  EXPECT_EQ(codigos, (std::vector<long long>{-1, -2}));
  QJsonArray postos;
  ASSERT_TRUE(Aguardar([&] { return (postos = Camadas()["postos"].toArray()).size() == 1; }));
  EXPECT_EQ(postos[0].toObject()["raio"].toDouble(), 25);
  EXPECT_EQ(postos[0].toObject()["rotulo"].toString(), "POSTO NORTE");
  EXPECT_EQ(mapa->cbPontos->itemText(0), "POSTO NORTE");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto(fmt::format("SELECT LATITUDE || '/' || LONGITUDE || '/' || RAIO || '/' || TIPO || '/' || "
                              "COALESCE(CODIGOTIPO, 0) || '/' || COALESCE(CODIGOSCRIPTENTRADA, 0) FROM "
                              "PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {}",
                              kPlano)),
            "-23550000/-46630001/25/P/0/0");

  // Alt-drag: the page reports the post moved to the release point.
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(mapa->Postos.size(), 1u);
  const long long codigo = mapa->Postos[0].Codigo;
  EXPECT_GT(codigo, 0);
  Relatar({{"tipo", "movido"},
           {"alvo", "posto"},
           {"id", static_cast<double>(codigo)},
           {"pontos", QJsonArray{QJsonValue(QJsonArray{-23.6012344, -46.7012346})}}});
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto(fmt::format("SELECT LATITUDE || '/' || LONGITUDE || '/' || DESCRICAO FROM PLANOS_PONTOSVIRTUAIS "
                              "WHERE CODIGOPLANOVIAGEM = {}",
                              kPlano)),
            "-23601234/-46701235/POSTO NORTE");
}

// The vertex rules while drawing: the 101st click and a click 1.8° away are refused with their
// messages; Esc on a one-point fence cancels it.
TEST_F(PlanoViagemMapa, RegrasDosVerticesAoDesenhar) {
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor respondedor;
  mapa->actCriarCercaEletronica->setChecked(true);
  for (int i = 0; i < 101; ++i) Clicar(-23.5 + 0.001 * (i % 10), -46.6 + 0.001 * (i / 10));
  ASSERT_TRUE(Aguardar([&] { return respondedor.Textos().size() == 1; }));
  EXPECT_EQ(respondedor.Textos()[0],
            "Não é possível criar um novo ponto. O número de pontos ultrapassou o limite permitido.");
  EXPECT_EQ(Camadas()["desenho"].toArray().size(), 100);

  mapa->actCriarCercaEletronica->setChecked(false);
  EXPECT_TRUE(Camadas()["desenho"].isNull());
  mapa->actCriarCercaEletronica->setChecked(true);
  Clicar(-23.5, -46.6);
  Clicar(-23.5, -46.6 + 1.8);
  ASSERT_TRUE(Aguardar([&] { return respondedor.Textos().size() == 2; }));
  EXPECT_EQ(respondedor.Textos()[1],
            "Não é possível criar um novo ponto. A distância Ultrapassou o limite do tamanho permitido.");
  EXPECT_EQ(Camadas()["desenho"].toArray().size(), 1);

  // Esc on the one point left: the drawing is cancelled and its action unchecked.
  mapa->actLimparUltimoVertice->trigger();
  ASSERT_TRUE(Aguardar([&] { return !mapa->actCriarCercaEletronica->isChecked(); }));
  EXPECT_TRUE(Camadas()["desenho"].isNull());
  EXPECT_TRUE(mapa->Cercas.empty());
}

// Closing: a three-vertex fence with a new entry script is saved with its vertices in drawing
// order, its entry field holding the script's server code and its exit field null; a two-vertex
// fence is kept on the map but not saved; a one-point route is saved.
TEST_F(PlanoViagemMapa, CercasERotasFechadasESalvas) {
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  struct Caso {
    const char* descricao;
    std::vector<std::pair<double, double>> pontos;
    bool script;
  };
  const Caso casos[] = {
      {"CERCA TRIANGULO", {{-23.5, -46.6}, {-23.51, -46.6}, {-23.51, -46.61}}, true},
      {"CERCA DUAS", {{-23.4, -46.5}, {-23.41, -46.5}}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricao);
    TVigiaModal<cliente::TfrmCercaEletronicaEdita> vigia([&](cliente::TfrmCercaEletronicaEdita& d) {
      d.edtDescricao->setText(c.descricao);
      // As the script editor leaves it: one command on "Ao Entrar".
      if (c.script) {
        auto& cmd = d.Perifericos[0]->GetEventos()[0]->GetScript().GetComandos().Add();
        cmd.IdentificadorComando = "C1";
        cmd.IdentificadorPeriferico = "01";
      }
      d.btnOK->click();
    });
    mapa->actCriarCercaEletronica->setChecked(true);
    for (const auto& [lat, lng] : c.pontos) Clicar(lat, lng);
    mapa->actFecharCerca->trigger();
    ASSERT_TRUE(Aguardar([&] { return vigia.vezes == 1; }));
  }
  ASSERT_EQ(mapa->Cercas.size(), 2u);
  ASSERT_TRUE(Aguardar([&] { return Camadas()["cercas"].toArray().size() == 2; }));
  EXPECT_EQ(mapa->cbCercas->count(), 2);

  TVigiaModal<cliente::TfrmRotaEdita> rota([&](cliente::TfrmRotaEdita& d) {
    EXPECT_EQ(d.windowTitle(), "Edição de Rotas");
    d.edtDescricao->setText("ROTA PONTO");
    d.btnOK->click();
  });
  mapa->actCriarRota->setChecked(true);
  Clicar(-23.3, -46.4);
  mapa->actFecharRota->trigger();
  ASSERT_TRUE(Aguardar([&] { return rota.vezes == 1; }));
  ASSERT_EQ(mapa->Rotas.size(), 1u);
  EXPECT_EQ(mapa->Rotas[0].Largura, 50);
  // A picture of the plan's shapes for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    mapa->PontoAtual = std::make_pair(-23.45, -46.55);
    TVigiaModal<cliente::TfrmPostoControleEdita> posto([](cliente::TfrmPostoControleEdita& d) {
      d.edtDescricao->setText("POSTO <B>");
      d.cbRaio->setCurrentIndex(30);
      d.btnOK->click();
    });
    mapa->miCriarPC->trigger();
    Pagina("zoomBounds", {QJsonObject{{"sw", QJsonObject{{"lat", -23.52}, {"lng", -46.62}}},
                                      {"ne", QJsonObject{{"lat", -23.44}, {"lng", -46.54}}}}});
    Aguardar([] { return false; }, 1500ms);
    editor->grab().save(destino + "/plano_viagem_formas.png");
    mapa->Postos.clear();
  }

  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(DESCRICAO) FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = {}", kPlano)),
            "CERCA TRIANGULO");
  const std::string entrada = Texto(fmt::format(
      "SELECT COALESCE(C.CODIGOSCRIPTENTRADA, 0) || '/' || COALESCE(C.CODIGOSCRIPTSAIDA, 0) || '/' || S.DESCRICAO "
      "FROM PLANOS_CERCAS C JOIN SCRIPTS S ON S.CODIGO = C.CODIGOSCRIPTENTRADA WHERE C.CODIGOPLANOVIAGEM = {}",
      kPlano));
  EXPECT_NE(entrada.substr(0, 2), "0/");
  EXPECT_NE(entrada.find("/0/CE : CERCA TRIANGULO » AoEntrar"), std::string::npos) << entrada;
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(P.Y || ':' || P.X, ';') FROM (SELECT X.* FROM PLANOS_CERCASPONTOS X JOIN "
                              "PLANOS_CERCAS C ON C.CODIGO = X.CODIGOCERCA WHERE C.CODIGOPLANOVIAGEM = {} ORDER BY "
                              "X.CODIGO) P",
                              kPlano)),
            "-23500000:-46600000;-23510000:-46600000;-23510000:-46610000");
  EXPECT_EQ(Texto(fmt::format("SELECT R.DESCRICAO || '/' || R.LARGURA || '/' || P.Y || ':' || P.X FROM PLANOS_ROTAS R "
                              "JOIN PLANOS_ROTASPONTOS P ON P.CODIGOPLANOROTA = R.CODIGO WHERE R.CODIGOPLANO = {}",
                              kPlano)),
            "ROTA PONTO/50/-23300000:-46400000");
}

// Two fences selected (the second with Shift) are deleted with their rows and scripts; a route
// of 130 m opens on the 150 m item and is saved as 150.
TEST_F(PlanoViagemMapa, ApagarCercasSelecionadasELarguraDaRota) {
  ASSERT_TRUE(Iniciar());
  Cerca(97811, -23.5, -46.6, 97811, 97812);
  Cerca(97812, -23.6, -46.7, 97813, 97814);
  Cerca(97813, -23.7, -46.8, 97815, 97816);
  Executar(
      fmt::format("INSERT INTO PLANOS_ROTAS (CODIGO, CODIGOPLANO, DESCRICAO, COR, CORBORDA, CORFONTE, LARGURA) "
                  "VALUES (97811, {}, 'ROTA LARGA', '65280', 255, 0, 130)",
                  kPlano));
  Executar(
      "INSERT INTO PLANOS_ROTASPONTOS (CODIGO, CODIGOPLANOROTA, X, Y) VALUES (97811, 97811, -46500000, -23500000)");
  Executar(
      "INSERT INTO PLANOS_ROTASPONTOS (CODIGO, CODIGOPLANOROTA, X, Y) VALUES (97812, 97811, -46510000, -23510000)");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(mapa->Cercas.size(), 3u);
  EXPECT_EQ(mapa->Cercas[1].CorFonte, 0xFF0000);  // "clBlue"
  Clicar(-23.495, -46.595);
  Clicar(-23.595, -46.695, true);
  ASSERT_TRUE(Aguardar([&] { return Camadas()["selecao"].toObject()["cercas"].toArray().size() == 2; }));
  mapa->actApagarCercaSelecionada->trigger();
  ASSERT_TRUE(Aguardar([&] { return Camadas()["cercas"].toArray().size() == 1; }));

  TVigiaModal<cliente::TfrmRotaEdita> vigia([&](cliente::TfrmRotaEdita& d) {
    EXPECT_EQ(d.cbLargura->currentText(), "150m");
    EXPECT_EQ(d.edtDescricao->text(), "ROTA LARGA");
    d.btnOK->click();
  });
  mapa->EditarRota(97811);
  EXPECT_EQ(vigia.vezes, 1);
  EXPECT_EQ(mapa->Rotas[0].Largura, 150);
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(CODIGO) FROM PLANOS_CERCAS WHERE CODIGOPLANOVIAGEM = {}", kPlano)), "97813");
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM SCRIPTS WHERE CODIGOPLANOVIAGEM = {} "
                              "ORDER BY CODIGO)",
                              kPlano)),
            "97815,97816");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_CERCASPONTOS WHERE CODIGOCERCA IN (97811, 97812)"), "0");
  EXPECT_EQ(Texto("SELECT LARGURA FROM PLANOS_ROTAS WHERE CODIGO = 97811"), "150");
}

// A vertex edit that breaks a rule is undone on the page and in the plan; a page call for a
// shape the page does not hold changes nothing.
TEST_F(PlanoViagemMapa, EdicaoQueQuebraRegraDesfeita) {
  ASSERT_TRUE(Iniciar());
  Cerca(97821, -23.5, -46.6, 97821, 97822);
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor respondedor;
  const auto antes = mapa->Cercas.at(0).Pontos;
  // The shape editor dragged a vertex 2.6° away: the page shows it so, then reports it.
  const QJsonArray longe{QJsonArray{-23.5, -46.6}, QJsonArray{-23.5, -44.0}, QJsonArray{-23.49, -46.6}};
  ASSERT_EQ(Pagina("atualizarCerca", {QJsonObject{{"id", 97821}, {"pontos", longe}}}), QJsonValue(true));
  ASSERT_EQ(Camadas()["cercas"].toArray()[0].toObject()["pontos"].toArray().size(), 3);
  Relatar({{"tipo", "vertices"}, {"alvo", "cerca"}, {"id", 97821.0}, {"pontos", longe}});
  ASSERT_TRUE(Aguardar([&] { return respondedor.Textos().size() == 1; }));
  EXPECT_EQ(respondedor.Textos()[0],
            "Não é possível criar um novo ponto. A distância Ultrapassou o limite do tamanho permitido.");
  EXPECT_EQ(mapa->Cercas.at(0).Pontos, antes);
  EXPECT_TRUE(Aguardar([&] { return Camadas()["cercas"].toArray()[0].toObject()["pontos"].toArray().size() == 4; }));
  // A good edit is taken.
  Relatar({{"tipo", "vertices"},
           {"alvo", "cerca"},
           {"id", 97821.0},
           {"pontos", QJsonArray{QJsonArray{-23.5, -46.6}, QJsonArray{-23.52, -46.6}, QJsonArray{-23.52, -46.62}}}});
  ASSERT_TRUE(Aguardar([&] { return mapa->Cercas.at(0).Pontos.size() == 3; }));

  const QJsonObject antesPagina = Camadas();
  EXPECT_EQ(Pagina("atualizarPosto",
                   {QJsonObject{{"id", 424242}, {"descricao", "X"}, {"lat", 1.0}, {"lng", 1.0}, {"raio", 25}}}),
            QJsonValue(false));
  EXPECT_EQ(Pagina("atualizarCerca", {QJsonObject{{"id", 424242}, {"pontos", QJsonArray{}}}}), QJsonValue(false));
  EXPECT_EQ(Pagina("removerCercas", QJsonArray{QJsonValue(QJsonArray{424242})}).toInt(-1), 0);
  EXPECT_EQ(Camadas(), antesPagina);
  EXPECT_EQ(respondedor.Textos().size(), 1);
}

// View mode: the map cannot draw, move or delete, and the dialogs' "&OK" is disabled.
TEST_F(PlanoViagemMapa, VisualizacaoSoOlha) {
  ASSERT_TRUE(Iniciar());
  Cerca(97831, -23.5, -46.6, 97831, 97832);
  ASSERT_NO_FATAL_FAILURE(Abrir(2));
  for (QAction* a :
       {mapa->miCriarPC, mapa->actCriarCercaEletronica, mapa->actCriarRota, mapa->actLimparCercas,
        mapa->actApagarCercaSelecionada, mapa->actEditarPontos, mapa->actInserirReferencias, mapa->actInserirClientes})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_EQ(Pagina("iniciarDesenho", {"cerca"}), QJsonValue(false));
  EXPECT_EQ(Pagina("moverCerca", {97831, 0.1, 0.1}), QJsonValue(false));
  EXPECT_EQ(Pagina("setZoom", {12}), QJsonValue(12));
  TVigiaModal<cliente::TfrmCercaEletronicaEdita> vigia([&](cliente::TfrmCercaEletronicaEdita& d) {
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.btnCancelar->click();
  });
  mapa->EditarCerca(97831);
  EXPECT_EQ(vigia.vezes, 1);
  // A picture of the tab for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    Pagina("zoomShape", {"cerca", 97831});
    Aguardar([] { return false; }, 1500ms);
    editor->grab().save(destino + "/plano_viagem_mapa.png");
  }
}

}  // namespace

// The shift dialog's four checks in their order, each with its message and the dialog kept open;
// letters never reach the duration; a read-only dialog only closes ("Fechar").
TEST(ProgramarTurnos, ConfirmarVerificaOsQuatroValores) {
  struct Caso {
    const char *duracao, *frequencia, *permanencia, *inicio, *mensagem;
  };
  const Caso casos[] = {
      {"", "2", "00:30", "08:00", "Informe um tempo de duração maior do que 0 (zero)"},
      {"8", "0", "00:30", "08:00", "Informe uma frequência de passagem maior do que 0 (zero)!"},
      {"8", "2", "00:00", "08:00", "Informe uma permanência mínima igual ou superior a 1 minuto!"},
      {"8", "2", "00:01", "00:00", "Informe um horário para o início do turno!"},
      {"8", "2", "00:01", "25:00", "Informe um horário para o início do turno!"},
      {"8", "2", "00:01", "07:30", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.duracao) + "/" + c.frequencia + "/" + c.permanencia + "/" + c.inicio);
    cliente::TfrmProgramarTurnos d(nullptr, 0, 0, 0, 0, true);
    EXPECT_EQ(d.edtInicio->text(), ":");
    d.edtDuracao->setText(c.duracao);
    d.edtFrequencia->setText(c.frequencia);
    d.edtPermanenciaMinima->setText(c.permanencia);
    d.edtInicio->setText(c.inicio);
    teste_cliente::TRespondedor respondedor;
    int resultado = -1;
    QObject::connect(&d, &QDialog::finished, [&](int r) { resultado = r; });
    d.show();
    d.btnOk->click();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), c.mensagem);
    if (*c.mensagem) {
      EXPECT_EQ(resultado, -1);
    } else {
      EXPECT_EQ(resultado, QDialog::Accepted);
      EXPECT_EQ(d.Duracao, 8);
      EXPECT_EQ(d.Frequencia, 2);
      EXPECT_NEAR(d.PermanenciaMinima * 24 * 60, 1, 1e-6);
      EXPECT_NEAR(d.Inicio * 24, 7.5, 1e-6);
    }
  }
  cliente::TfrmProgramarTurnos letras(nullptr, 0, 0, 0, 0, true);
  QTest::keyClicks(letras.edtDuracao, "1a2");
  EXPECT_EQ(letras.edtDuracao->text(), "12");

  cliente::TfrmProgramarTurnos leitura(nullptr, 8, 2, 1.0 / 48, 0.25, false);
  EXPECT_EQ(leitura.edtDuracao->text(), "8");
  EXPECT_EQ(leitura.edtInicio->text(), "06:00");
  EXPECT_EQ(leitura.btnCancelar->text(), "Fechar");
  EXPECT_FALSE(leitura.btnOk->isEnabled());
  EXPECT_FALSE(leitura.btnApagar->isEnabled());
}

// A customer's post loads its shift; its shift dialog is read only and "Fechar" keeps the four
// values; on a post of the plan's own "Apagar" clears all but the start; the save writes the shift
// of a customer's post.
TEST_F(PlanoViagemMapa, TurnoDoPostoDeCliente) {
  ASSERT_TRUE(Iniciar());
  Executar(
      fmt::format("INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, "
                  "RAIO, TIPO, CODIGOTIPO, APAGADO) VALUES (97841, {}, 'CLIENTE UM', -23500000, -46600000, 50, "
                  "'C', 20001, 'F')",
                  kPlano));
  Executar(
      "INSERT INTO PLANOS_TURNOS (CODIGO, CODIGOPONTOVIRTUAL, DURACAO, FREQUENCIA, PERMANENCIA_MINIMA, INICIO) "
      "VALUES (97841, 97841, 8, 2, 0.0208333333333333, TIMESTAMP '1899-12-30 06:00:00')");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(mapa->Postos.size(), 1u);
  auto& p = mapa->Postos[0];
  EXPECT_EQ(p.Tipo, "C");
  EXPECT_EQ(p.CodigoTipo, 20001);
  EXPECT_EQ(p.Duracao, 8);
  EXPECT_EQ(p.Frequencia, 2);
  EXPECT_NEAR(p.Inicio * 24, 6, 1e-6);
  struct Caso {
    const char* tipo;
    const char* botao;
    int duracao, frequencia;
    double inicioHoras;
  };
  const Caso casos[] = {{"C", "btnCancelar", 8, 2, 6}, {"P", "btnApagar", 0, 0, 6}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    int duracao = p.Duracao, frequencia = p.Frequencia;
    double permanencia = p.Permanencia, inicio = p.Inicio;
    teste_cliente::TRespondedor respondedor({"&Sim"});
    TVigiaModal<cliente::TfrmProgramarTurnos> vigia([&](cliente::TfrmProgramarTurnos& d) {
      EXPECT_EQ(d.btnOk->isEnabled(), std::string(c.tipo) != "C");
      d.findChild<QPushButton*>(c.botao)->click();
    });
    cliente::ProgramarTurnos(*editor, p.Codigo, c.tipo, duracao, frequencia, permanencia, inicio);
    EXPECT_EQ(vigia.vezes, 1);
    EXPECT_EQ(duracao, c.duracao);
    EXPECT_EQ(frequencia, c.frequencia);
    EXPECT_NEAR(inicio * 24, c.inicioHoras, 1e-6);
  }
  p.Duracao = 5;
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto("SELECT CAST(DURACAO AS INTEGER) || '/' || FREQUENCIA || '/' || EXTRACT(HOUR FROM INICIO) FROM "
                  "PLANOS_TURNOS WHERE CODIGOPONTOVIRTUAL = 97841"),
            "5/2/6");
  EXPECT_EQ(Texto("SELECT TIPO || '/' || CODIGOTIPO FROM PLANOS_PONTOSVIRTUAIS WHERE CODIGO = 97841"), "C/20001");
}

cliente::TProgramacaoHorarios Horario(double hora, bool seg, bool qua, bool dom) {
  cliente::TProgramacaoHorarios h;
  h.Codigo = 7;
  h.Chegada = 46000 + hora / 24;
  h.Tolerancia = 10.0 / 1440;
  h.Permanencia = 5.0 / 1440;
  h.Segunda = seg;
  h.Quarta = qua;
  h.Domingo = dom;
  return h;
}

// Entries of two weekday combinations make two sets (equal combinations share one) and come back
// as they went in, each time of day on today's date; a click on a day cell toggles that day of its
// set and of the set's times, every time; a time that is not one is not kept.
TEST(ProgramacaoHorario, ListaDeHorariosPorDiasDaSemana) {
  const cliente::TListaProgramacao lista{Horario(8.5, true, true, false), Horario(12, false, false, true),
                                         Horario(17, true, true, false)};
  cliente::TfrmProgramacaoHorario d(nullptr);
  d.CarregarProgramacao(true, &lista);
  EXPECT_TRUE(d.rbxListaHorarios->isChecked());
  ASSERT_EQ(d.cdsDiasSemana.size(), 2u);
  EXPECT_EQ(d.gridDiasSemana->rowCount(), 2);
  EXPECT_EQ(d.gridProgramacaoHorario->item(0, 0)->text(), "08:30");
  EXPECT_EQ(d.gridProgramacaoHorario->item(1, 0)->text(), "17:00");
  auto volta = d.GetProgramacao(7);
  ASSERT_EQ(volta.size(), 3u);
  const double hoje = std::floor(plataforma::Agora());
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(volta[i].MostrarDataHora);
    EXPECT_EQ(std::floor(volta[i].Chegada), hoje);
    EXPECT_NEAR(volta[i].Chegada - hoje, lista[i].Chegada - 46000, 1e-9);
    EXPECT_EQ(volta[i].Segunda, lista[i].Segunda);
    EXPECT_EQ(volta[i].Domingo, lista[i].Domingo);
    EXPECT_NEAR(volta[i].Tolerancia, 10.0 / 1440, 1e-9);
  }
  // "2ª" of the first set, clicked twice: off, then on again; its two times follow.
  d.AlternarDia(0, 0);
  volta = d.GetProgramacao(7);
  EXPECT_FALSE(volta[0].Segunda);
  EXPECT_FALSE(volta[2].Segunda);
  EXPECT_FALSE(volta[1].Segunda);
  d.AlternarDia(0, 0);
  EXPECT_TRUE(d.GetProgramacao(7)[2].Segunda);

  // Typed into the set's last row: a time is kept, letters are not.
  d.SelecionarDia(1);
  d.gridProgramacaoHorario->item(d.gridProgramacaoHorario->rowCount() - 1, 0)->setText("ab:cd");
  QApplication::processEvents();
  EXPECT_EQ(d.cdsProgramacaoHorarios.size(), 3u);
  d.gridProgramacaoHorario->item(d.gridProgramacaoHorario->rowCount() - 1, 0)->setText("21:15");
  QApplication::processEvents();
  ASSERT_EQ(d.cdsProgramacaoHorarios.size(), 4u);
  EXPECT_TRUE(d.cdsProgramacaoHorarios.back().Dias[6]);  // the second set's Sunday
  EXPECT_EQ(d.gridProgramacaoHorario->item(1, 0)->text(), "21:15");

  // A post with no list: one set of every day and no times.
  cliente::TfrmProgramacaoHorario vazio(nullptr);
  vazio.CarregarProgramacao(true, nullptr);
  ASSERT_EQ(vazio.cdsDiasSemana.size(), 1u);
  EXPECT_EQ(vazio.cdsDiasSemana[0].Dias, (std::array<bool, 7>{true, true, true, true, true, true, true}));
  EXPECT_TRUE(vazio.GetProgramacao(1).empty());
}

// Specific dates: one minute in the past blocks "Confirmar" with its message; a date of 31/02 is
// never kept; a future one is confirmed.
TEST(ProgramacaoHorario, DataHoraEspecifica) {
  cliente::TfrmProgramacaoHorario d(nullptr);
  d.CarregarProgramacao(true, nullptr);
  d.rbxDataHoraEspecifica->setChecked(true);
  EXPECT_FALSE(d.AdicionarHorario("31/02/27 10:00"));
  EXPECT_FALSE(d.AdicionarHorario("10:00"));
  EXPECT_TRUE(d.cdsProgramacaoHorarios.empty());
  const double agora = plataforma::Agora();
  ASSERT_TRUE(d.AdicionarHorario(
      QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yy hh:nn", agora - 1.0 / 1440)), "00:10", "00:05"));
  teste_cliente::TRespondedor respondedor;
  int resultado = -1;
  QObject::connect(&d, &QDialog::finished, [&](int r) { resultado = r; });
  d.show();
  d.btnOk->click();
  EXPECT_EQ(respondedor.Textos().join("|"), "Registro com data/hora menor que a hora atual");
  EXPECT_EQ(resultado, -1);
  d.cdsProgramacaoHorarios.clear();
  ASSERT_TRUE(d.AdicionarHorario(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yy hh:nn", agora + 1))));
  d.btnOk->click();
  EXPECT_EQ(resultado, QDialog::Accepted);
  const auto lista = d.GetProgramacao(3);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_TRUE(lista[0].MostrarDataHora);
  EXPECT_FALSE(lista[0].Segunda);
}

// The post's programming is saved as its rows and read back; a reference's post shows it read only.
TEST_F(PlanoViagemMapa, ProgramacaoDoPostoSalvaERelida) {
  ASSERT_TRUE(Iniciar());
  Executar(
      fmt::format("INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, "
                  "RAIO, TIPO, APAGADO) VALUES (97851, {}, 'POSTO HORARIO', -23500000, -46600000, 50, 'P', 'F')",
                  kPlano));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  {
    TVigiaModal<cliente::TfrmProgramacaoHorario> vigia([&](cliente::TfrmProgramacaoHorario& d) {
      EXPECT_TRUE(d.btnOk->isEnabled());
      d.AdicionarHorario("08:30", "00:10", "00:05");
      d.AlternarDia(0, 6);  // not on Sundays
      d.btnOk->click();
    });
    mapa->ProgramarHorario(97851, "P");
    EXPECT_EQ(vigia.vezes, 1);
  }
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(
      Texto("SELECT MOSTRAR_DATAHORA || SEGUNDA || DOMINGO || '/' || EXTRACT(HOUR FROM DATAHORA_CHEGADA) || ':' || "
            "EXTRACT(MINUTE FROM DATAHORA_CHEGADA) || '/' || CAST(ROUND(TOLERANCIA * 1440) AS INTEGER) FROM "
            "PLANOS_PROGRAMACAOHORARIO WHERE CODIGOPLANOSPONTOS = 97851"),
      "FTF/8:30/10");
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(mapa->Programacoes[97851].size(), 1u);
  EXPECT_TRUE(mapa->Programacoes[97851][0].Segunda);
  TVigiaModal<cliente::TfrmProgramacaoHorario> leitura([&](cliente::TfrmProgramacaoHorario& d) {
    EXPECT_FALSE(d.btnOk->isEnabled());
    EXPECT_FALSE(d.gridDiasSemana->isEnabled());
    EXPECT_EQ(d.cdsProgramacaoHorarios.size(), 1u);
    d.btnCancelar->click();
  });
  mapa->ProgramarHorario(97851, "R");
  EXPECT_EQ(leitura.vezes, 1);
}

// "Inserir Referências": the picker lists only the session company's references, filters on the
// typed text as text (upper case, a quote in it finds nothing), and the three chosen become posts
// of kind "R" with codes -1, -2, -3, their references' codes and schedules, drawn on the page and
// saved with their schedule rows.
TEST_F(PlanoViagemMapa, InserirReferenciasComoPostos) {
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(mapa->actInserirReferencias->isEnabled());
  struct Filtro {
    const char* texto;
    int linhas;
  };
  const Filtro filtros[] = {{"plano b", 1}, {"REF PLANO' OR ''='", 0}, {"REF PLANO%", 0}, {"REF PLANO", 3}};
  TVigiaModal<cliente::TfrmReferenciasSelecionar> vigia([&](cliente::TfrmReferenciasSelecionar& d) {
    EXPECT_EQ(d.windowTitle(), "Selecione a referência");
    EXPECT_FALSE(d.PaginaClientes());
    // An empty list until the user filters.
    EXPECT_EQ(d.GridReferencias->rowCount(), 0);
    d.rbTodasOperacoes->setChecked(true);
    for (const Filtro& f : filtros) {
      d.edtDescricao->setText(f.texto);
      d.FiltrarDados();
      EXPECT_EQ(d.GridReferencias->rowCount(), f.linhas) << f.texto;
    }
    for (int i = 0; i < 3; ++i) d.Selecionar(i);
    // A second click takes a reference back; a third chooses it again.
    d.Selecionar(1);
    EXPECT_EQ(d.ReferenciasSelecionadas, (std::vector<long long>{97801, 97803}));
    d.Selecionar(1);
    // A picture of the picker for a person to look at, when asked for.
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
      d.grab().save(destino + "/referencias_selecionar.png");
    d.btnOk->click();
  });
  mapa->actInserirReferencias->trigger();
  ASSERT_EQ(vigia.vezes, 1);
  ASSERT_EQ(mapa->Postos.size(), 3u);
  struct Esperado {
    long long codigo, referencia;
    std::size_t horarios;
  };
  const Esperado esperados[] = {{-1, 97801, 2}, {-2, 97803, 0}, {-3, 97802, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = mapa->Postos[i];
    SCOPED_TRACE(p.Descricao);
    EXPECT_EQ(p.Codigo, esperados[i].codigo);
    EXPECT_EQ(p.Tipo, "R");
    EXPECT_EQ(p.CodigoTipo, esperados[i].referencia);
    EXPECT_EQ(p.Raio, 75);
    EXPECT_TRUE(p.CheckPoint);
    EXPECT_EQ(p.Duracao, 0);
    auto it = mapa->Programacoes.find(p.Codigo);
    EXPECT_EQ(it == mapa->Programacoes.end() ? 0u : it->second.size(), esperados[i].horarios);
  }
  EXPECT_EQ(mapa->Programacoes[-1][0].Segunda, true);
  EXPECT_EQ(mapa->Programacoes[-1][0].Terca, true);
  EXPECT_EQ(mapa->Programacoes[-1][1].Terca, false);
  EXPECT_EQ(mapa->cbPontos->count(), 3);
  ASSERT_TRUE(Aguardar([&] { return Camadas()["postos"].toArray().size() == 3; }));
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto(fmt::format("SELECT LIST(TIPO || CODIGOTIPO, ',') FROM (SELECT TIPO, CODIGOTIPO FROM "
                              "PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {} ORDER BY CODIGOTIPO)",
                              kPlano)),
            "R97801,R97802,R97803");
  EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM PLANOS_PROGRAMACAOHORARIO H JOIN PLANOS_PONTOSVIRTUAIS P ON "
                              "P.CODIGO = H.CODIGOPLANOSPONTOS WHERE P.CODIGOPLANOVIAGEM = {}",
                              kPlano)),
            "3");
}

// "Inserir Clientes": a customer already a post of the plan comes chosen as "X" and is not inserted
// again; one chosen under an area brings its shift and schedule there, one under its type neither.
TEST_F(PlanoViagemMapa, InserirClientesComoPostos) {
  ASSERT_TRUE(Iniciar());
  Executar(
      fmt::format("INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, "
                  "RAIO, TIPO, CODIGOTIPO) VALUES (978130, {}, 'CLI PLANO JA', -23540000, -46610000, 50, 'C', "
                  "97813)",
                  kPlano));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(mapa->Postos.size(), 1u);
  TVigiaModal<cliente::TfrmReferenciasSelecionar> vigia([&](cliente::TfrmReferenciasSelecionar& d) {
    EXPECT_EQ(d.windowTitle(), "Selecione o Cliente");
    EXPECT_TRUE(d.PaginaClientes());
    ASSERT_EQ(d.ClientesSelecionados.count(97813), 1u);
    EXPECT_EQ(d.ClientesSelecionados[97813].Tipo, "X");
    const auto escolher = [&](const char* descricao) {
      d.edtDescricaoCliente->setText(descricao);
      d.FiltrarDados();
      ASSERT_EQ(d.GridReferencias->rowCount(), 1) << descricao;
      d.Selecionar(0);
    };
    d.cbxArea->setChecked(true);
    d.cmbClientesPorArea->setCurrentIndex(d.cmbClientesPorArea->findText("AREA PLANO"));
    escolher("CLI PLANO AREA");
    d.cbxTodos->setChecked(true);
    d.cmbClientesTipos->setCurrentIndex(d.cmbClientesTipos->findText("TIPO PLANO"));
    escolher("CLI PLANO TIPO");
    // Clicked again under the type, the customer chosen under the area stays there.
    escolher("CLI PLANO AREA");
    EXPECT_EQ(d.ClientesSelecionados[97811].Tipo, "A");
    EXPECT_EQ(d.ClientesSelecionados[97811].CodigoGrupo, 97821);
    EXPECT_EQ(d.ClientesSelecionados[97812].Tipo, "T");
    d.btnOk->click();
  });
  mapa->actInserirClientes->trigger();
  ASSERT_EQ(vigia.vezes, 1);
  ASSERT_EQ(mapa->Postos.size(), 3u);
  const auto& area = mapa->Postos[1];
  const auto& tipo = mapa->Postos[2];
  EXPECT_EQ(area.Tipo, "C");
  EXPECT_EQ(area.CodigoTipo, 97811);
  EXPECT_EQ(area.Codigo, -1);
  EXPECT_EQ(area.Duracao, 45);
  EXPECT_EQ(area.Frequencia, 3);
  EXPECT_DOUBLE_EQ(area.Permanencia, 0.25);
  EXPECT_NEAR(area.Inicio, 7.0 / 24, 1e-6);
  ASSERT_EQ(mapa->Programacoes[-1].size(), 1u);
  EXPECT_TRUE(mapa->Programacoes[-1][0].Sabado);
  EXPECT_EQ(tipo.CodigoTipo, 97812);
  EXPECT_EQ(tipo.Duracao, 0);
  EXPECT_EQ(mapa->Programacoes.count(tipo.Codigo), 0u);
}

// "Importar Referência" fills the open post dialog from one reference: its texts, the radius item
// of 75 m (the third), kind "R" and the reference's schedule under the dialog's code.
TEST_F(PlanoViagemMapa, ImportarReferenciaNoPosto) {
  ASSERT_TRUE(Iniciar());
  ASSERT_NO_FATAL_FAILURE(Abrir());
  mapa->PontoAtual = std::make_pair(-23.0, -46.0);
  TVigiaModal<cliente::TfrmReferenciasSelecionar> picker([&](cliente::TfrmReferenciasSelecionar& d) {
    EXPECT_TRUE(d.SelecaoUnica);
    d.rbTodasOperacoes->setChecked(true);
    d.edtDescricao->setText("REF PLANO A");
    d.FiltrarDados();
    d.Selecionar(0);
    d.btnOk->click();
  });
  TVigiaModal<cliente::TfrmPostoControleEdita> vigia([&](cliente::TfrmPostoControleEdita& d) {
    ASSERT_TRUE(d.btnImportarReferencia->isEnabled());
    d.btnImportarReferencia->click();
    EXPECT_EQ(d.edtDescricao->text(), "REF PLANO A");
    EXPECT_EQ(d.cbRaio->currentIndex(), 2);
    EXPECT_EQ(d.Tipo, "R");
    EXPECT_EQ(d.edtLatitude->text().toStdString(), cliente::FormatarLatitude(-23.5));
    d.btnOK->click();
  });
  mapa->miCriarPC->trigger();
  ASSERT_EQ(picker.vezes, 1);
  ASSERT_EQ(mapa->Postos.size(), 1u);
  EXPECT_EQ(mapa->Postos[0].Tipo, "R");
  EXPECT_EQ(mapa->Postos[0].CodigoTipo, 97801);
  EXPECT_DOUBLE_EQ(mapa->Postos[0].Latitude, -23.5);
  EXPECT_EQ(mapa->Programacoes[mapa->Postos[0].Codigo].size(), 2u);
}

// The picker alone: an empty list until filtered, the accessors on the current row, select all
// and its undo, sorting by a column's title, and single selection, where a customer drops the
// reference chosen before and a reference the customer.
TEST_F(PlanoViagemMapa, SeletorDeReferenciasEClientes) {
  ASSERT_TRUE(Iniciar());
  cliente::TfrmReferenciasSelecionar d(programa.Principal.get());
  d.SetOperacao(1);
  d.ConfigurarClientes(false, {});
  EXPECT_EQ(d.GridReferencias->rowCount(), 0);
  EXPECT_FALSE(d.btnOk->isEnabled());
  EXPECT_EQ(d.DescricaoSelecionada(), "");
  d.rbTodasOperacoes->setChecked(true);
  d.edtDescricao->setText("REF PLANO");
  d.FiltrarDados();
  ASSERT_EQ(d.GridReferencias->rowCount(), 3);
  EXPECT_TRUE(d.btnOk->isEnabled());
  d.SelecionarTodos();
  EXPECT_EQ(d.ReferenciasSelecionadas, (std::vector<long long>{97801, 97802, 97803}));
  d.SelecionarTodos();
  EXPECT_TRUE(d.ReferenciasSelecionadas.empty());
  d.OrdenarReferencias(3);  // "Número"
  EXPECT_EQ(d.GridReferencias->item(0, 1)->text(), "REF PLANO C");
  d.OrdenarReferencias(1);
  EXPECT_EQ(d.GridReferencias->item(0, 1)->text(), "REF PLANO A");

  d.SelecaoUnica = true;
  d.Selecionar(0);
  EXPECT_EQ(d.ReferenciasSelecionadas, (std::vector<long long>{97801}));
  EXPECT_EQ(d.DescricaoSelecionada(), "REF PLANO A");
  EXPECT_EQ(d.RaioSelecionado(), 75);
  EXPECT_EQ(d.TipoSelecionado(), "R");
  EXPECT_TRUE(d.CheckPointSelecionado());
  EXPECT_FALSE(d.PontoParadaSelecionado());
  EXPECT_DOUBLE_EQ(d.LatitudeSelecionada(), -23.5);
  d.Selecionar(0);
  EXPECT_TRUE(d.ReferenciasSelecionadas.empty());
  d.Selecionar(1);
  d.ConfigurarClientes(true, {});
  d.edtDescricaoCliente->setText("CLI PLANO TIPO");
  d.FiltrarDados();
  ASSERT_EQ(d.GridReferencias->rowCount(), 1);
  d.Selecionar(0);
  EXPECT_TRUE(d.ReferenciasSelecionadas.empty());
  ASSERT_EQ(d.ClientesSelecionados.size(), 1u);
  EXPECT_EQ(d.ClientesSelecionados.begin()->second.Tipo, "T");
  EXPECT_EQ(d.TipoSelecionado(), "C");
  d.ConfigurarClientes(false, {});
  d.Selecionar(2);
  EXPECT_TRUE(d.ClientesSelecionados.empty());
  EXPECT_EQ(d.ReferenciasSelecionadas, (std::vector<long long>{97803}));
}
