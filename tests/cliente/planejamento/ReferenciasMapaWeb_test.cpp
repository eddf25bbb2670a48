// The placement map offscreen on its page, opened on the customer and reference editors against
// the process's one PonteCliente (demo seed plus a small fixture: a customer with a macro-sector
// area, one without, one whose name holds quotes, a script end and a line break, a reference and
// a stored location): the entity's marker after the announcement, a switch asked before it done
// when it comes, the routing point kept inside the area or radius and snapped back outside it, the
// company overlay drawn only inside the reported rectangle and hidden when it leaves it, names
// shown literally, the editors' OK and the location import with its undo on Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uRegrasClientes.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/planejamento/clientes/unLocalizacaoBuscar.h"
#include "cliente/planejamento/clientes/unReferenciasMapaWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::IMapaCliRef;
using cliente::TfrmReferenciasMapaWeb;
using tabelas::Valor;

// Each test opens an editor on a seeded record with Editor, builds the map from it with AbrirMapa,
// and then compares three views of the same data: the map object, the page's answer through Dados,
// and the editor's record after AplicarMapa. Iniciar has to come first, and the page can be
// questioned once Pronta holds.
class ReferenciasMapaWeb : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_referencias_mapa"; }
  // Coordinates are stored as whole micro-degrees, so -23550520 stands for -23.55052. The four
  // vertices run round the square from its north-west corner, 1000 micro-degrees to every side of
  // customer 96761. Customers 96761 and 96764 are tied to that area through CLIENTES_AREAS; 96763
  // has no such row and lies about 1 km further south. The tests repeat these numbers, so a row
  // moved here changes their expectations.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, GARAGEM, APAGADO) VALUES (96762, 1, "
         "'AREA DO MAPA', 'AM', 255, 'F', 'F')",
         "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (9676201, 96762, "
         "-23549520, -46634334)",
         "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (9676202, 96762, "
         "-23549520, -46632334)",
         "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (9676203, 96762, "
         "-23551520, -46632334)",
         "INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (9676204, 96762, "
         "-23551520, -46634334)",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, RAIO, LATITUDE, LONGITUDE, "
         "TIPO_PESSOA, APAGADO) VALUES (96761, 1, 20001, 'MAPA COM AREA', 100, -23550520, -46633334, 'J', 'F')",
         "INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES (96761, "
         "96761, 0, 96762, 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, RAIO, LATITUDE, LONGITUDE, "
         "TIPO_PESSOA, APAGADO) VALUES (96763, 1, 20001, 'MAPA SEM AREA', 100, -23560000, -46640000, 'J', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, RAIO, LATITUDE, LONGITUDE, "
         "TIPO_PESSOA, APAGADO) VALUES (96764, 1, 20001, 'ASPAS \"X\" </script>' || ASCII_CHAR(10) || 'FIM', 50, "
         "-23550000, -46633000, 'J', 'F')",
         "INSERT INTO CLIENTES_AREAS (CODIGO, CODIGOCLIENTE, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) VALUES (96764, "
         "96764, 0, 96762, 'F')",
         "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, CONTATO, RAIO, LATITUDE, "
         "LONGITUDE, APAGADO) VALUES (96765, 1, 20003, 'REFERENCIA DO MAPA', NULL, 80, -23555000, -46636000, 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CONTATO, TELEFONE, LATITUDE, LONGITUDE, "
         "CODIGOEMPRESA, APAGADO) VALUES (96766, 'LOC96766', 'LOCAL GUARDADO', 'JOANA', '1133334444', -23540000, "
         "-46620000, 1, 'F')"});
  }
  // The base step comes first because it provides the working folder and the client's settings
  // file. A fatal assertion inside it returns from the base method alone, hence the check before
  // going on.
  void SetUp() override {
    TelaCadastros::SetUp();
    if (HasFatalFailure()) return;
    // Copied without an overwrite option, so a page file already in the destination makes this
    // throw: the folder has to be fresh for each test.
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    fs::create_directories(pasta / "satelite");
    // Host receives a folder path here, the copied pages, and the satellite tiles point to an
    // existing but empty folder. Both must be saved before a test creates its map.
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", (pasta / "satelite").string());
    dat.Salvar();
  }
  // The map goes before the editors because an editor is its owner: an editor deleted first would
  // take the map with it and leave the mapa pointer to delete it again. Left to themselves the
  // members would be destroyed in reverse order of declaration, editors first, so these resets
  // can't be dropped.
  void TearDown() override {
    mapa.reset();
    editorCliente.reset();
    editorReferencia.reset();
    TelaCadastros::TearDown();
  }

  // Code and mode are set before CarregarDados, which loads according to them. The tests use mode
  // 1 with the code of a stored record, and mode 0 with code 0 for a new one.
  template <class E>
  std::unique_ptr<E> Editor(int codigo, int modo) {
    auto d = std::make_unique<E>(nullptr);
    d->SetCodigo(codigo);
    d->SetModo(modo);
    d->CarregarDados();
    d->show();
    return d;
  }
  // The map as the editor's "Mapa" makes it: through the factory, owned by the editor.
  template <class E>
  TfrmReferenciasMapaWeb* AbrirMapa(E& editor) {
    // Runs at every call, several times within one test when it loops over cases, so registering
    // again has to be harmless.
    cliente::RegistrarTelaReferenciasMapaWeb(*programa.DM);
    IMapaCliRef* m = nullptr;
    auto tela = cliente::CriarMapaCliRef(&editor, m);
    // EXPECT with a manual return, since gtest's ASSERT macros need a function returning void;
    // callers assert on the null pointer instead.
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    // The returned pointer and m are two views of one object: ownership moves to the fixture here,
    // and the cast from the interface below gives the concrete type the tests work with.
    mapa.reset(tela.release());
    auto* r = dynamic_cast<TfrmReferenciasMapaWeb*>(m);
    // The editor fills the map with its entity before the map is shown, so the data is already
    // there when the page announces itself.
    editor.PrepararMapa(*m);
    r->resize(900, 650);
    return r;
  }
  static bool Pronta(TfrmReferenciasMapaWeb* m) {
    return teste_cliente::Aguardar([m] { return m->PaginaAtiva(); }, 60s);
  }
  // What the page holds, from the page itself.
  QJsonObject Dados(TfrmReferenciasMapaWeb* m) { return Chamar(m, "dadosCliRef", "[]").toObject(); }
  // The page answers asynchronously, so the call is turned into a wait of up to 30 s. On a timeout
  // the result is a null value, which Dados turns into an empty object in which no marker is
  // found.
  QJsonValue Chamar(TfrmReferenciasMapaWeb* m, const char* funcao, const QString& argumentos) {
    std::optional<QString> resposta;
    m->Pagina()->Chamar(funcao, argumentos).then(m, [&](const QString& r) { resposta = r; });
    if (!teste_cliente::Aguardar([&] { return resposta.has_value(); }, 30s)) return {};
    // Qt's parser takes an array or an object at the top level, while a page function may answer a
    // bare string, as textoDica does. Wrapped in brackets, "abc" becomes ["abc"] and its first
    // element is the answer.
    return QJsonDocument::fromJson(("[" + *resposta + "]").toUtf8()).array().at(0);
  }
  // Gives a copy of the entry, or nothing when the code isn't in the list; a missing list reads as
  // an empty array. The position in the list plays no part.
  static std::optional<QJsonObject> Marcador(const QJsonObject& dados, const char* tipo, int codigo) {
    for (const auto& v : dados[tipo].toArray())
      if (v.toObject()["codigo"].toInt() == codigo) return v.toObject();
    return std::nullopt;
  }

  // A raw pointer from AbrirMapa is valid until this is reset or replaced.
  std::unique_ptr<cliente::TfrmFormSkin> mapa;
  std::unique_ptr<cliente::TfrmClientesEdita> editorCliente;
  std::unique_ptr<cliente::TfrmReferenciasEdit> editorReferencia;
};
TESTE_CLI_COMPARTILHADA(ReferenciasMapaWeb);

TEST_F(ReferenciasMapaWeb, MarcadorDoClienteETrocaPedidaAntesDaPagina) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorCliente = Editor<cliente::TfrmClientesEdita>(96761, 1);
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->ModoCliente());
  EXPECT_EQ(m->windowTitle(), QStringLiteral("Localize o Cliente"));
  EXPECT_EQ(m->miPosicionarCliRef->text(), QStringLiteral("Posicionar no Cliente"));
  // Asked before the page is up: it waits for the announcement.
  m->btTrocaMapaClick();
  // The request is only recorded at this point: the window hasn't been shown, so there is no page
  // to carry it out.
  EXPECT_TRUE(m->TrocaPendente());
  m->show();
  ASSERT_TRUE(Pronta(m));
  EXPECT_FALSE(m->TrocaPendente());
  EXPECT_EQ(m->TipoMapa(), 'S');
  // The map object changes its type at once, but the page's own state arrives later, so this one
  // is waited for.
  EXPECT_TRUE(teste_cliente::Aguardar([m] { return m->Pagina()->Estado().TipoMapa == "S"; }, 30s));
  const QJsonObject dados = Dados(m);
  const auto c = Marcador(dados, "clientes", 96761);
  ASSERT_TRUE(c.has_value()) << QJsonDocument(dados).toJson().toStdString();
  // The stored -23550520 and -46633334 divided by a million.
  EXPECT_DOUBLE_EQ((*c)["lat"].toDouble(), -23.55052);
  EXPECT_DOUBLE_EQ((*c)["lng"].toDouble(), -46.633334);
  EXPECT_EQ((*c)["raio"].toInt(), 100);
  EXPECT_EQ((*c)["area"].toInt(), 4);  // the macro-sector's square
  EXPECT_TRUE((*c)["visivel"].toBool());
  EXPECT_TRUE(teste_cliente::Aguardar([m] { return m->Pagina()->Estado().Zoom == 17; }, 30s));
}

// The rule under test: a customer with an area is checked against its outline, one without against
// its radius of 100 m. A refused point isn't dropped; the routing point is placed on the customer
// itself.
TEST_F(ReferenciasMapaWeb, PontoDeRoteirizacaoForaDaAreaOuDoRaioVoltaAoCliente) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  struct Caso {
    const char* nome;
    int cliente;
    double lat, lng;
    bool mantido;
  };
  // The square spans latitudes -23.55152 to -23.54952 and longitudes -46.634334 to -46.632334. The
  // first point is within both ranges; the second, at -46.6346, lies west of it. Customer 96763 is
  // at -23.56/-46.64: the third point is 0.0003 degrees south, about 33 m, and the fourth 0.005
  // degrees, about 550 m.
  const Caso casos[] = {
      {"inside the area", 96761, -23.5510, -46.6340, true},
      {"outside the area, though within the radius", 96761, -23.5500, -46.6346, false},
      {"no area, within the radius", 96763, -23.5603, -46.6400, true},
      {"no area, beyond the radius", 96763, -23.5650, -46.6400, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    editorCliente = Editor<cliente::TfrmClientesEdita>(c.cliente, 1);
    TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
    ASSERT_NE(m, nullptr);
    m->show();
    ASSERT_TRUE(Pronta(m));
    // Stands in for a click on the map: the actions read the position from PontoClicado.
    cliente::web::SetarGLatLng(m->PontoClicado, c.lat, c.lng);
    m->actSetarPontoRoteirizacaoExecute();
    const double esperadaLat = c.mantido ? c.lat : m->Entidade()->Latitude;
    const double esperadaLng = c.mantido ? c.lng : m->Entidade()->Longitude;
    // Marked in the refused cases too, because snapping back still sets a routing point.
    EXPECT_TRUE(m->PontoRoteirizacaoMarcado());
    EXPECT_DOUBLE_EQ(m->PontoRoteirizacao().Latitude, esperadaLat);
    EXPECT_DOUBLE_EQ(m->PontoRoteirizacao().Longitude, esperadaLng);
    const QJsonObject r = Dados(m)["pontoRoteirizacao"].toObject();
    // A small tolerance, as these values have been through JSON and the page.
    EXPECT_NEAR(r["lat"].toDouble(), esperadaLat, 1e-9);
    EXPECT_NEAR(r["lng"].toDouble(), esperadaLng, 1e-9);
    // OK: the editor takes the position and this routing point.
    editorCliente->AplicarMapa(*m, QDialog::Accepted);
    auto& t = editorCliente->qryClientes();
    // The expectation goes through the same truncation as the stored value. A decimal such as
    // -23.551 has no exact double, so a literal could differ by one micro-degree.
    EXPECT_EQ(t.ValorCampo("LATITUDE_ROTERIZACAO").ComoInteiro(), cliente::MicroGrausTruncados(esperadaLat));
    EXPECT_EQ(t.ValorCampo("LONGITUDE_ROTERIZACAO").ComoInteiro(), cliente::MicroGrausTruncados(esperadaLng));
    // Map before editor, as in TearDown: the next round assigns a new editor, which would destroy
    // the old one while its map still existed.
    mapa.reset();
    editorCliente.reset();
  }
}

TEST_F(ReferenciasMapaWeb, TodosOsClientesSoDentroDoRetanguloEOcultosAoSair) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorCliente = Editor<cliente::TfrmClientesEdita>(96761, 1);
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
  ASSERT_NE(m, nullptr);
  m->TamanhoLote = 2;  // several batches even for the few customers in view
  m->show();
  ASSERT_TRUE(Pronta(m));
  m->actTodosClientesExecute();
  EXPECT_TRUE(m->TodosClientes());
  // Around the edited customer: its neighbour 60 m away is drawn, the one 1 km south is not.
  QJsonObject dados;
  // The predicate keeps its last reading in dados, so the checks that follow look at the very
  // snapshot that ended the wait.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        dados = Dados(m);
        return Marcador(dados, "clientes", 96764).has_value();
      },
      60s));
  EXPECT_TRUE((*Marcador(dados, "clientes", 96764))["visivel"].toBool());
  EXPECT_EQ((*Marcador(dados, "clientes", 96764))["area"].toInt(), 4);  // its area, read with its batch
  EXPECT_FALSE(Marcador(dados, "clientes", 96763).has_value());
  EXPECT_FALSE(m->ClientesDesenhados().count(96763));
  // The screen's record of what it drew has to match what the page holds, the edited customer
  // included.
  EXPECT_EQ(dados["clientes"].toArray().size(), static_cast<qsizetype>(m->ClientesDesenhados().size()));
  // A picture of the screen with its overlay for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    // The condition never holds, so this is a plain pause of 1.5 s that gives the browser time to
    // paint.
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    m->grab().save(destino + "/referencias_mapa.png");
  }

  // The map moves south: the far customer comes in, the near ones are hidden.
  m->ExecJSBrowser("setCenter", cliente::web::Json::array({-23.56, -46.64}));
  // The new centre is exactly customer 96763's position. Hiding is not removal: 96764 must still
  // be in the page's list, with its visible flag off.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        dados = Dados(m);
        const auto longe = Marcador(dados, "clientes", 96763);
        const auto perto = Marcador(dados, "clientes", 96764);
        return longe && (*longe)["visivel"].toBool() && perto && !(*perto)["visivel"].toBool();
      },
      60s))
      << QJsonDocument(dados).toJson().toStdString();
  // The edited customer is the dialog's own marker: the overlay leaves it be.
  EXPECT_TRUE((*Marcador(dados, "clientes", 96761))["visivel"].toBool());

  // Toggled off: only the edited customer stays, and a later report draws nothing more.
  m->actTodosClientesExecute();
  EXPECT_FALSE(m->TodosClientes());
  // The corners 0/0 and -90/-180 enclose all the fixture's customers, so an overlay still switched
  // on would have something to draw.
  m->AtualizarCliRef(0, 0, -90, -180);
  dados = Dados(m);
  ASSERT_EQ(dados["clientes"].toArray().size(), 1);
  EXPECT_EQ(dados["clientes"].toArray().at(0).toObject()["codigo"].toInt(), 96761);
}

// The name travels from the database through JSON to the page's script. Quotes or a line break
// could break a string literal on the way, and a script end could close the block it was written
// in.
TEST_F(ReferenciasMapaWeb, NomeComAspasScriptEQuebraDeLinhaAparecemComoTexto) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorCliente = Editor<cliente::TfrmClientesEdita>(96764, 1);
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
  ASSERT_NE(m, nullptr);
  m->show();
  ASSERT_TRUE(Pronta(m));
  // The \n matches the ASCII_CHAR(10) joined into the seeded name.
  const QString nome = QStringLiteral("ASPAS \"X\" </script>\nFIM");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Marcador(Dados(m), "clientes", 96764).has_value(); }, 30s));
  EXPECT_EQ((*Marcador(Dados(m), "clientes", 96764))["descricao"].toString(), nome);
  EXPECT_EQ(Chamar(m, "textoDica", "[\"clientes\", 96764]").toString(), nome);
  // An unsaved entity's balloon escapes every value.
  ServidorDataBase_Intf::TCliRef c;
  c.Descricao = nome.toStdString();
  c.Contato = "<b>";
  const std::string balao = TfrmReferenciasMapaWeb::InfoClienteHTML(c);
  // Quotes and angle brackets become entities while the line break stays as it is. The type line
  // appears even when empty; the balloon expected for the new customer further down shows no
  // contact line when there is no contact.
  EXPECT_EQ(balao,
            "<b>Cliente</b><br/><br/>Descrição: <b>ASPAS &quot;X&quot; &lt;/script&gt;\nFIM</b><br/>Tipo: <b></b><br/>"
            "Contato: <b>&lt;b&gt;</b><br/>");
}

TEST_F(ReferenciasMapaWeb, BotaoMapaDoEditorConfirmaAPosicao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  cliente::RegistrarTelaReferenciasMapaWeb(*programa.DM);
  editorReferencia = Editor<cliente::TfrmReferenciasEdit>(96765, 1);
  // The modal map: once its page is up, the reference is moved to a point and confirmed.
  bool visto = false;
  // The function reschedules itself every 50 ms until the active modal window is the map and its
  // page is up. It captures locals by reference, itself included, which works because the click
  // below doesn't return while the map is open.
  std::function<void()> agir = [&] {
    auto* m = qobject_cast<TfrmReferenciasMapaWeb*>(QApplication::activeModalWidget());
    if (!m || !m->PaginaAtiva()) {
      QTimer::singleShot(50, agir);
      return;
    }
    visto = true;
    EXPECT_FALSE(m->ModoCliente());
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Localize a Referência"));
    cliente::web::SetarGLatLng(m->PontoClicado, -23.5561234, -46.6371234);
    m->actPosicionarReferenciaExecute();
    // Closes the modal map with OK, which lets the editor's click handler go on and take the
    // position.
    m->btnConfirmar->click();
  };
  // Must be queued before the click: the click blocks in the modal map, and the timer fires from
  // the event loop running there.
  QTimer::singleShot(0, agir);
  editorReferencia->btnLocalizarMapa->click();
  // Without this flag, the checks made inside agir could be skipped unnoticed if the map never
  // opened.
  EXPECT_TRUE(visto);
  auto& t = editorReferencia->qryReferencias();
  // The seventh decimal is cut off: -23.5561234 becomes -23556123.
  EXPECT_EQ(t.ValorCampo("LATITUDE").ComoInteiro(), -23556123);
  EXPECT_EQ(t.ValorCampo("LONGITUDE").ComoInteiro(), -46637123);
  // Positioned without a routing point of its own: the routing point is the marker's.
  EXPECT_EQ(t.ValorCampo("LATITUDE_ROTERIZACAO").ComoInteiro(), -23556123);
  EXPECT_EQ(t.ValorCampo("LONGITUDE_ROTERIZACAO").ComoInteiro(), -46637123);
}

TEST_F(ReferenciasMapaWeb, LocalizacaoImportadaDesfeitaNoCancelarDaReferencia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorReferencia = Editor<cliente::TfrmReferenciasEdit>(96765, 1);
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorReferencia);
  ASSERT_NE(m, nullptr);
  m->show();
  ASSERT_TRUE(Pronta(m));
  // A local whose parent is the map: it is destroyed at the end of the test, before TearDown
  // deletes the map.
  cliente::TfrmLocalizacaoBuscar busca(m);
  // The search lists nothing until FiltrarDados has run.
  EXPECT_EQ(busca.qryLocalizacoes().QuantidadeRegistros(), 0);
  busca.edtCodigo->setText("LOC96766");
  busca.FiltrarDados();
  ASSERT_EQ(busca.qryLocalizacoes().QuantidadeRegistros(), 1);
  busca.AlternarSelecao(0);
  busca.actSelecionar->trigger();
  // The import writes straight into the editor's record, before the map is confirmed or cancelled.
  // That is why Cancel has something to undo.
  m->ImportarLocalizacao(busca);
  EXPECT_TRUE(m->Importou());
  auto& t = editorReferencia->qryReferencias();
  EXPECT_EQ(t.ValorCampo("LATITUDE").ComoInteiro(), -23540000);
  EXPECT_EQ(t.ValorCampo("CONTATO").ComoTexto(), "JOANA");
  // The foreign key takes the location's CODIGOSISTEMA, not its numeric code.
  EXPECT_EQ(t.ValorCampo("CHAVEESTRANGEIRA").ComoTexto(), "LOC96766");
  EXPECT_EQ(t.ValorCampo("DESCRICAO").ComoTexto(), "REFERENCIA DO MAPA");  // not empty: kept
  EXPECT_DOUBLE_EQ(m->Posicao().Latitude, -23.54);
  // Positioning after the import keeps the imported position.
  cliente::web::SetarGLatLng(m->PontoClicado, -23.6, -46.7);
  // Unlike in the button test, the clicked point is ignored: once a location has been imported,
  // its position wins.
  m->actPosicionarReferenciaExecute();
  EXPECT_DOUBLE_EQ(m->Posicao().Latitude, -23.54);
  EXPECT_DOUBLE_EQ(m->Posicao().Longitude, -46.62);
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    m->grab().save(destino + "/referencias_mapa_referencia.png");
  }
  // Cancel: the record's values from before the map, a null contact as an empty text.
  editorReferencia->AplicarMapa(*m, QDialog::Rejected);
  EXPECT_EQ(t.ValorCampo("LATITUDE").ComoInteiro(), -23555000);
  EXPECT_EQ(t.ValorCampo("LONGITUDE").ComoInteiro(), -46636000);
  // The seeded contact was NULL, so undoing doesn't bring back the exact original: the field ends
  // up as an empty text.
  EXPECT_FALSE(t.ValorCampo("CONTATO").Nulo());
  EXPECT_EQ(t.ValorCampo("CONTATO").ComoTexto(), "");
  EXPECT_EQ(t.ValorCampo("CHAVEESTRANGEIRA").ComoTexto(), "");
}

// The counterpart of the reference's Cancel: the customer editor keeps the imported position,
// phone and key even when the map is rejected. The map is never shown here, so the import needs no
// page.
TEST_F(ReferenciasMapaWeb, LocalizacaoImportadaFicaNoCancelarDoCliente) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorCliente = Editor<cliente::TfrmClientesEdita>(96763, 1);
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
  ASSERT_NE(m, nullptr);
  cliente::TfrmLocalizacaoBuscar busca(m);
  busca.edtCodigo->setText("LOC96766");
  busca.FiltrarDados();
  ASSERT_EQ(busca.qryLocalizacoes().QuantidadeRegistros(), 1);
  // No row was toggled and no selection triggered, unlike in the reference's test; the single row
  // found is still imported.
  m->ImportarLocalizacao(busca);
  editorCliente->AplicarMapa(*m, QDialog::Rejected);
  auto& t = editorCliente->qryClientes();
  EXPECT_EQ(t.ValorCampo("LATITUDE").ComoInteiro(), -23540000);
  EXPECT_EQ(t.ValorCampo("CONTATO_FONE").ComoTexto(), "1133334444");
  EXPECT_EQ(t.ValorCampo("CHAVEESTRANGEIRA").ComoTexto(), "LOC96766");
}

TEST_F(ReferenciasMapaWeb, NovoClienteSemPosicaoSoApareceAoPosicionar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  editorCliente = Editor<cliente::TfrmClientesEdita>(0, 0);
  editorCliente->edtDescricao->setText("NOVO NO MAPA");
  // The name goes into the edit box and the record alike, so the balloon expected below doesn't
  // depend on which of them the editor passes on.
  editorCliente->qryClientes().DefinirValor("DESCRICAO", Valor("NOVO NO MAPA"));
  TfrmReferenciasMapaWeb* m = AbrirMapa(*editorCliente);
  ASSERT_NE(m, nullptr);
  m->show();
  ASSERT_TRUE(Pronta(m));
  ASSERT_EQ(m->Entidade()->Codigo, 0);
  EXPECT_TRUE(Dados(m)["clientes"].toArray().isEmpty());  // at 0/0: not drawn
  cliente::web::SetarGLatLng(m->PontoClicado, -23.5512345, -46.6312345);
  m->actPosicionarReferenciaExecute();
  // An unsaved customer keeps code 0, and its marker is found in the page under that code.
  const auto c = Marcador(Dados(m), "clientes", 0);
  ASSERT_TRUE(c.has_value());
  // The marker's position is rounded to six decimals, so -23.5512345 shows as -23.551235.
  EXPECT_DOUBLE_EQ((*c)["lat"].toDouble(), -23.551235);
  // The unsaved customer's balloon is the local text, not the server's.
  EXPECT_EQ(m->GetInfoCliRef(0, "cli").result().toStdString(),
            "<b>Cliente</b><br/><br/>Descrição: <b>NOVO NO MAPA</b><br/>Tipo: <b>" +
                editorCliente->cmbTipoClientes->currentText().toStdString() + "</b><br/>");
  editorCliente->AplicarMapa(*m, QDialog::Accepted);
  auto& t = editorCliente->qryClientes();
  // The column is truncated where the marker was rounded: the same -23.5512345 is stored as
  // -23551234, one micro-degree away from what the page shows.
  EXPECT_EQ(t.ValorCampo("LATITUDE").ComoInteiro(), -23551234);
  EXPECT_EQ(t.ValorCampo("LONGITUDE").ComoInteiro(), -46631234);
}

}  // namespace
