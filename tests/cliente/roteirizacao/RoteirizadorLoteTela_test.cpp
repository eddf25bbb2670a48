// The distribution screen offscreen on its page, against the process's one PonteCliente (demo
// seed plus the suite's rows: a collaborator group naming macro-sector 8501 with sectors S01-S03,
// two collaborators, one batch of 8 orders on 12 November 2026 and another company's batch): the
// batch message, the batch dialog for two batches, no enabled group closing the screen, and the
// loading the page reports (meeting points, collaborators, sectors, services).
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QGroupBox>
#include <QImage>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "cliente/roteirizacao/uDistribuicaoServicos.h"
#include "cliente/roteirizacao/unRoteirizadorLote.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRoteirizadorLote;

// The process's map gateway on 127.0.0.1, which the shared server is pointed at before it starts.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

class RoteirizadorLoteTela : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_distribuidor"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat", "4000");
    std::vector<std::string> c = {
        // The demonstration's team and waiting batch stand aside: these tests distribute their own
        // (DistribuicaoDaDemonstracao puts them back for its run).
        "UPDATE GRUPOSCOLABORADORES SET APAGADO = 'T' WHERE CODIGO = 20001",
        "UPDATE ROTEIRIZADOR_LOTES SET APAGADO = 'T' WHERE CODIGO = 20002",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (8501, 1, "
        "'CIDADE LOTE', 'ML', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (8599, 'OUTRA LOTE', "
        "'OUTRALT', 'T', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (8599, 8599, "
        "'CIDADE ALHEIA', 'MA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (85199, 8599, "
        "'Z01', 'LZ01', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) VALUES "
        "(85301, 1, 'ENCONTRO LOTE', -23490000, -46590000, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (8511, "
        "'G LOTE', 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOMACROSETOR, TIPO_AREA) VALUES "
        "(8511, 8511, 8501, 'MACROSETOR') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_ENCONTRO (CODIGO, CODIGOGRUPO, CODIGOREFERENCIA) VALUES (8511, "
        "8511, 85301) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, MATRICULA) VALUES (85401, "
        "8511, 'LC1') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_MOTORISTA (CODIGO, CODIGOENCONTRO, MATRICULA) VALUES (85402, "
        "8511, 'LC2') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO TIPOS_SERVICO (CODIGO_TIPO_SERVICO, DESCRICAO) VALUES (851, 'LIGACAO LOTE') MATCHING "
        "(CODIGO_TIPO_SERVICO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_MOT_SERV (CODIGO, CODIGOMOTORISTA, CODIGOSERVICO, "
        "NR_ATENDIMENTOS) VALUES (85401, 85401, 851, 3) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_MOT_SERV (CODIGO, CODIGOMOTORISTA, CODIGOSERVICO, "
        "NR_ATENDIMENTOS) VALUES (85402, 85402, 851, 0) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO, CODIGOEMPRESA) "
        "VALUES (8561, '2026-11-12', 8, 'F', 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO, CODIGOEMPRESA) "
        "VALUES (8562, '2026-11-12', 1, 'F', 8599) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, AREA, APAGADO, "
        "INCONFORMIDADE) VALUES (85699, 8562, 'ALHEIA', 'RUA Z', 'LZ01', 'F', 0) MATCHING (CODIGO)",
    };
    // Sectors S01-S03, side by side, each a square of 0.01 degree.
    for (int i = 0; i < 3; ++i) {
      const int setor = 85101 + i, area = 85201 + i;
      const int sul = -23500000, oeste = -46600000 + i * 10000;
      c.push_back(
          fmt::format("UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, "
                      "CENTRO_LATITUDE, CENTRO_LONGITUDE, APAGADO) VALUES ({}, 8501, 'L0{}', 'L0{}', {}, {}, "
                      "'F') MATCHING (CODIGO)",
                      setor, i + 1, i + 1, sul + 5000, oeste + 5000));
      c.push_back(fmt::format(
          "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES ({}, {}) MATCHING (CODIGO)", area, setor));
      int v = 0;
      for (auto [lat, lng] :
           {std::pair{sul, oeste}, {sul + 10000, oeste}, {sul + 10000, oeste + 10000}, {sul, oeste + 10000}})
        c.push_back(
            fmt::format("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, "
                        "LONGITUDE) VALUES ({}, {}, {}, {}) MATCHING (CODIGO)",
                        area * 10 + v++, area, lat, lng));
    }
    // Eight orders: six in L01 (one stored "RUA SILVA, JOSE DA", one without deadline), one in L02,
    // one of a sector no group names.
    for (int i = 0; i < 8; ++i) {
      const char* area = i < 6 ? "L01" : (i == 6 ? "L02" : "L09");
      const char* endereco = i == 0 ? "RUA SILVA, JOSE DA" : "RUA DO LOTE";
      const std::string prazo = i == 1 ? "NULL" : fmt::format("'2026-11-12 {:02}:00'", 8 + i);
      c.push_back(
          fmt::format("UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, "
                      "NUMERO, AREA, TIPO_SERVICO, LATITUDE, LONGITUDE, DATAHORA_INDICADOR, APAGADO, "
                      "INCONFORMIDADE) VALUES ({}, 8561, 'OS{}', '{}', '{}', '{}', 851, {}, {}, {}, 'F', 0) "
                      "MATCHING (CODIGO)",
                      85601 + i, i, endereco, i == 2 ? "S/N" : "10", area, -23495000 + i * 100,
                      i == 6 ? -46585000 : -46595000, prazo));
    }
    // A failure the save meets on the server while GEN_FALHA_DISTRIBUIDOR is above 0: the
    // summary rows of sector L02 are refused.
    for (const char* sql : {
             "CREATE SEQUENCE GEN_FALHA_DISTRIBUIDOR",
             "CREATE OR ALTER EXCEPTION E_FALHA_DISTRIBUIDOR 'resumo recusado'",
             "CREATE OR ALTER TRIGGER BI_FALHA_DISTRIBUIDOR FOR TAB_REP_RESUMO ACTIVE BEFORE INSERT POSITION 9 AS "
             "BEGIN IF (NEW.SETOR = 'L02' AND GEN_ID(GEN_FALHA_DISTRIBUIDOR, 0) > 0) THEN EXCEPTION "
             "E_FALHA_DISTRIBUIDOR; END",
             "GRANT USAGE ON SEQUENCE GEN_FALHA_DISTRIBUIDOR TO TRIGGER BI_FALHA_DISTRIBUIDOR",
             "GRANT USAGE ON EXCEPTION E_FALHA_DISTRIBUIDOR TO TRIGGER BI_FALHA_DISTRIBUIDOR",
             "GRANT USAGE ON EXCEPTION E_FALHA_DISTRIBUIDOR TO PUBLIC",
         })
      c.push_back(sql);
    teste_cli::ExecutarLote(texto, c);
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive | fs::copy_options::skip_existing);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  void TearDown() override {
    tela.reset();
    Nucleo::TearDown();
  }
  void Criar() {
    tela = std::make_unique<TfrmRoteirizadorLote>(nullptr, *dm);
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->resize(900, 700);
  }
  QJsonObject Desenho() {
    std::optional<QString> resposta;
    tela->Pagina()->Chamar("desenhoDistribuidor", "[]").then(tela.get(), [&](const QString& r) { resposta = r; });
    if (!teste_cliente::Aguardar([&] { return resposta.has_value(); }, 30s)) return {};
    return QJsonDocument::fromJson(resposta->toUtf8()).object();
  }
  // A page function's answer, as JSON text (empty when it did not come).
  QString Resposta(const char* funcao, const std::string& argumentos) {
    std::optional<QString> r;
    tela->Pagina()
        ->Chamar(funcao, QString::fromStdString(argumentos))
        .then(tela.get(), [&](const QString& v) { r = v; })
        .onFailed(tela.get(), [&](const cliente::web::EErroPagina& e) { r = "erro: " + QString::fromUtf8(e.what()); });
    if (!teste_cliente::Aguardar([&] { return r.has_value(); }, 30s)) return {};
    return *r;
  }
  // Waits (for a screen capture) until the page's frame holds a pixel of that colour and two
  // grabs in a row are the same (no fade under way).
  void ComCor(QRgb cor) {
    Resposta("quadros", "[20]");
    QImage antes;
    teste_cliente::Aguardar(
        [&] {
          const QImage img = tela->Pagina()->grab().toImage();
          const bool estavel = img == antes;
          antes = img;
          if (!estavel) return false;
          for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
              if (img.pixel(x, y) == cor) return true;
          return false;
        },
        10s);
  }
  std::unique_ptr<TfrmRoteirizadorLote> tela;
};
TESTE_CLI_COMPARTILHADA(RoteirizadorLoteTela);

TEST_F(RoteirizadorLoteTela, UmLoteCarregadoNoMapa) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Carregado() || tela->Encerrada(); }, 60s));
  ASSERT_FALSE(tela->Encerrada()) << caixas.Textos().join("|").toStdString();
  EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral("Encontrado lote de 8 serviços para o dia 12/11/2026.")});
  // The other company's batch is not listed.
  EXPECT_EQ(tela->qryLote.QuantidadeRegistros(), 1);
  EXPECT_EQ(tela->CodigoLote, 8561);
  // The day's collaborators were asked of the server at the creation, and the loading read them
  // only once its answer had come.
  EXPECT_TRUE(tela->ColaboradoresRespondidos());

  ASSERT_EQ(tela->Areas.size(), 3u);
  EXPECT_EQ(tela->Areas[0].Total, 6);
  EXPECT_EQ(tela->Areas[1].Total, 1);
  for (const auto& a : tela->Areas) EXPECT_EQ(a.TotalColaboradores, 2) << a.Descricao;
  EXPECT_EQ(tela->Colaboradores.size(), 6u);
  ASSERT_EQ(tela->Servicos.size(), 7u);  // the order of L09 is left out
  const auto os = [&](const char* codigo) {
    for (const auto& s : tela->Servicos)
      if (s.CodigoOS == codigo) return s;
    ADD_FAILURE() << codigo;
    return cliente::roteirizacao::lote::TServicoLote{};
  };
  EXPECT_EQ(os("OS0").Endereco, "RUA JOSE DA SILVA");
  EXPECT_EQ(os("OS1").DataHoraIndicador, "12/11");
  EXPECT_EQ(os("OS2").EnderecoCompletoTexto, "RUA DO LOTE, 0");
  EXPECT_TRUE(os("OS3").Ok && os("OS3").Dentro);
  EXPECT_EQ(os("OS6").AreaCodigo, 85102);
  // No limit (0) allows 99 of the type.
  ASSERT_EQ(tela->TiposColaboradores.size(), 6u);  // each collaborator on each sector
  EXPECT_EQ(tela->TiposColaboradores[0].Max, 3);
  EXPECT_EQ(tela->TiposColaboradores[1].Max, 99);

  QJsonObject d;
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = Desenho();
        return d["clientes"].toArray().size() == 7;
      },
      30s));
  EXPECT_EQ(d["encontros"].toInt(), 3);
  EXPECT_EQ(d["colaboradores"].toArray().size(), 6);  // both collaborators on each of the three sectors
  const QJsonArray setores = d["setores"].toArray();
  ASSERT_EQ(setores.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(setores[i].toObject()["codigo"].toInt(), 85101 + i);
    EXPECT_EQ(setores[i].toObject()["areas"].toInt(), 1);
  }
  // The information window escapes what it shows.
  EXPECT_NE(tela->GetDadosInconformidade(os("OS0").Id).result().indexOf("RUA JOSE DA SILVA, 10"), -1);
  EXPECT_EQ(tela->GetDadosInconformidade(999).result(), QString());
  // `zoomSetores` fits the map to the three sectors (side by side, 0.03 x 0.01 degree), wherever it was.
  std::optional<QString> longe;
  tela->Pagina()->Chamar("setCenter", "[-10, -40]").then(tela.get(), [&](const QString& r) { longe = r; });
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return longe.has_value(); }, 10s));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Pagina()->Estado().Latitude > -11; }, 10s));
  tela->Pagina()->Chamar("zoomSetores", "[]");
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        const auto& e = tela->Pagina()->Estado();
        return std::abs(e.Latitude + 23.495) < 0.003 && std::abs(e.Longitude + 46.585) < 0.008 && e.Zoom >= 13;
      },
      30s))
      << tela->Pagina()->Estado().Latitude << " " << tela->Pagina()->Estado().Longitude << " "
      << tela->Pagina()->Estado().Zoom;
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    ComCor(qRgb(0, 128, 0));  // the green services
    tela->grab().save(QString(pasta) + "/distribuidor_carregado.png");
  }
}

// A user reads the batch's message while the window's page gets ready behind it: once the
// message is closed the sectors, collaborators and services are drawn all the same.
TEST_F(RoteirizadorLoteTela, LoteLidoComAPaginaJaPronta) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  QString texto;
  bool respondida = false;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!caixa || respondida || !tela->PaginaAtiva()) return;
    respondida = true;
    texto = caixa->text();
    caixa->buttons().value(0)->click();
  });
  vigia.start();
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return respondida || tela->Encerrada(); }, 60s));
  EXPECT_EQ(texto, QStringLiteral("Encontrado lote de 8 serviços para o dia 12/11/2026."));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Carregado() || tela->Encerrada(); }, 60s));
  ASSERT_FALSE(tela->Encerrada());
  EXPECT_EQ(tela->Servicos.size(), 7u);
  QJsonObject d;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = Desenho();
        return d["clientes"].toArray().size() == 7 && d["setores"].toArray().size() == 3;
      },
      30s))
      << QJsonDocument(d).toJson().toStdString();
}

// What the page draws after the balancing: each sector in its loading colour, filled in its
// capacity's colour and labelled with it, the current sector outlined, only its services shown
// in green (inside) with the current one's balloon open; while L01's excess is treated its
// services can be dragged: one dropped on L02 moves there (the screen's counters follow), one
// dropped outside every sector changes nothing, and dragged back from L02 both sectors are as
// they were.
TEST_F(RoteirizadorLoteTela, PaginaDesenhaEArrastaServicos) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
  ASSERT_EQ(tela->Areas.size(), 3u);
  std::vector<int> l01;
  for (const auto& s : tela->Servicos)
    if (s.AreaCodigo == 85101) l01.push_back(s.Id);
  ASSERT_EQ(l01.size(), 6u);
  const auto json = [](const QString& t) { return QJsonDocument::fromJson(t.toUtf8()).object(); };
  QJsonObject d;
  const auto visiveis = [&] {
    std::set<int> r;
    for (const auto& v : d["visiveis"].toArray()) r.insert(v.toInt());
    return r;
  };
  // The first sector's services, the first one's balloon open with the screen's text.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = json(Resposta("desenhoDistribuidor", "[]"));
        return visiveis() == std::set<int>(l01.begin(), l01.end()) && d["balaoAberto"].isString();
      },
      30s))
      << QJsonDocument(d).toJson().toStdString();
  EXPECT_NE(d["balaoAberto"].toString().indexOf("Chamado: OS"), -1) << d["balaoAberto"].toString().toStdString();
  const QJsonObject cores = d["coresSetores"].toObject();
  const char* carga[] = {"blue", "green", "yellow"};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject c = cores[QString::number(85101 + i)].toObject();
    SCOPED_TRACE(85101 + i);
    EXPECT_EQ(c["cor"].toString(), QString(carga[i]));
    const double capacidade = tela->Areas[static_cast<size_t>(i)].Capacidade;
    EXPECT_EQ(c["preenchimento"].toString().toStdString(),
              cliente::roteirizacao::distribuicao::CorCapacidade(capacidade));
    EXPECT_EQ(c["rotulo"].toString().toStdString(), fmt::format("{:.0f}%", capacidade));
    EXPECT_EQ(c["destaque"].toBool(), i == 0);
  }
  EXPECT_EQ(cores["85103"].toObject()["preenchimento"].toString(), QStringLiteral("gray"));
  for (int id : l01)
    EXPECT_EQ(d["exibicao"].toObject()["cores"].toObject()[QString::number(id)].toString(), QStringLiteral("green"));
  EXPECT_TRUE(d["arrastaveis"].toArray().isEmpty());
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    ComCor(qRgb(0, 128, 0));
    tela->grab().save(QString(pasta) + "/distribuidor_balanceado.png");
  }

  struct Foto {
    int TotalOk;
    double Jornada;
  };
  const auto foto = [&](size_t i) { return Foto{tela->Areas[i].TotalOk, tela->Areas[i].JornadaUtilizada}; };
  const auto servico = [&](int id) {
    for (const auto& s : tela->Servicos)
      if (s.Id == id) return s;
    ADD_FAILURE() << id;
    return cliente::roteirizacao::lote::TServicoLote{};
  };
  const Foto antes01 = foto(0), antes02 = foto(1);
  const auto tratar = [&](int linha) {
    tela->grdTop->setCurrentCell(linha, 0);
    tela->PrepararMenu(tela->grdTop);
    ASSERT_TRUE(tela->miTratarInconformidade->isVisible());
    tela->miTratarInconformidade->trigger();
    ASSERT_TRUE(tela->TratandoExcesso);
  };
  const auto confirmar = [&] {
    tela->PrepararMenu(tela->grdTop);
    ASSERT_TRUE(tela->miConfirmarTratamento->isVisible());
    tela->miConfirmarTratamento->trigger();
  };
  const auto arrastaveis = [&] {
    std::set<int> r;
    for (const auto& v : d["arrastaveis"].toArray()) r.insert(v.toInt());
    return r;
  };
  ASSERT_NO_FATAL_FAILURE(tratar(0));
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = json(Resposta("desenhoDistribuidor", "[]"));
        return arrastaveis() == std::set<int>(l01.begin(), l01.end());
      },
      30s))
      << QJsonDocument(d).toJson().toStdString();
  const int movido = l01[3], outro = l01[4];
  // Outside every sector: nothing moves.
  EXPECT_EQ(Resposta("arrastarCliente", fmt::format("[{}, [-23.6, -46.7]]", outro)), QStringLiteral("true"));
  EXPECT_EQ(tela->Areas[0].TotalOk, antes01.TotalOk);
  EXPECT_EQ(servico(outro).AreaCodigo, 85101);
  // Onto L02: the screen moves it, the page takes it off L01's services.
  EXPECT_EQ(Resposta("arrastarCliente", fmt::format("[{}, [-23.495, -46.585]]", movido)), QStringLiteral("true"));
  EXPECT_EQ(servico(movido).AreaCodigo, 85102);
  EXPECT_EQ(tela->Areas[0].TotalOk, antes01.TotalOk - 1);
  EXPECT_EQ(tela->Areas[1].TotalOk, antes02.TotalOk + 1);
  // The grids as they now stand: L01 one service fewer, the moved one no longer listed.
  EXPECT_EQ(tela->grdTop->item(0, 2)->text(), QString::number(antes01.TotalOk - 1));
  EXPECT_EQ(tela->grdMid->rowCount(), 5);
  for (int i = 0; i < tela->grdMid->rowCount(); ++i)
    EXPECT_NE(tela->grdMid->item(i, 0)->data(Qt::UserRole).toInt(), movido);
  d = json(Resposta("desenhoDistribuidor", "[]"));
  EXPECT_FALSE(visiveis().count(movido));
  EXPECT_EQ(d["tratamento"].toObject()["movidos"].toArray().size(), 1);
  EXPECT_EQ(d["clientes"].toArray()[movido].toObject()["lat"].toDouble(), servico(movido).Lat);
  const QJsonObject cap02 =
      json(Resposta("distribuicaoDistribuidor", "[]"))["capacidades"].toObject()["85102"].toObject();
  EXPECT_EQ(cap02["capacidade"].toString().toStdString(), fmt::format("{:.0f}%", tela->Areas[1].Capacidade));
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    ComCor(qRgb(0, 128, 0));
    tela->grab().save(QString(pasta) + "/distribuidor_excesso.png");
  }
  ASSERT_NO_FATAL_FAILURE(confirmar());
  // Not while no excess is treated.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = json(Resposta("desenhoDistribuidor", "[]"));
        return arrastaveis().empty();
      },
      30s));
  EXPECT_EQ(Resposta("arrastarCliente", fmt::format("[{}, [-23.495, -46.585]]", outro)), QStringLiteral("false"));

  // Back from L02 onto L01.
  ASSERT_NO_FATAL_FAILURE(tratar(1));
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = json(Resposta("desenhoDistribuidor", "[]"));
        return arrastaveis().count(movido) == 1;
      },
      30s))
      << QJsonDocument(d).toJson().toStdString();
  EXPECT_EQ(Resposta("arrastarCliente", fmt::format("[{}, [-23.495, -46.595]]", movido)), QStringLiteral("true"));
  ASSERT_NO_FATAL_FAILURE(confirmar());
  EXPECT_EQ(servico(movido).AreaCodigo, 85101);
  for (size_t i : {0u, 1u}) {
    const Foto f = foto(i), a = i == 0 ? antes01 : antes02;
    EXPECT_EQ(f.TotalOk, a.TotalOk) << i;
    EXPECT_NEAR(f.Jornada, a.Jornada, 1e-9) << i;
  }
}

// The demonstration as a dispatcher finds it (these tests' own team and batch set aside): tomorrow's
// batch of the north zone's team, each collaborator on both sectors, and after "Processar" every
// collaborator's itinerary starting at the beginning of his working day (COL0101 07:00, COL0102
// 09:00), not at the 08:00 a collaborator without a day of his own gets.
TEST_F(RoteirizadorLoteTela, DistribuicaoDaDemonstracao) {
  const auto trocar = [&](const char* suite, const char* demonstracao) {
    Executar(std::string("UPDATE GRUPOSCOLABORADORES SET APAGADO = '") + suite + "' WHERE CODIGO = 8511");
    Executar(std::string("UPDATE ROTEIRIZADOR_LOTES SET APAGADO = '") + suite + "' WHERE CODIGO = 8561");
    Executar(std::string("UPDATE GRUPOSCOLABORADORES SET APAGADO = '") + demonstracao + "' WHERE CODIGO = 20001");
    Executar(std::string("UPDATE ROTEIRIZADOR_LOTES SET APAGADO = '") + demonstracao + "' WHERE CODIGO = 20002");
  };
  trocar("T", "F");
  struct Volta {
    std::function<void()> f;
    ~Volta() { f(); }
  } volta{[&] {
    tela.reset();
    trocar("F", "T");
  }};
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
  ASSERT_FALSE(tela->Encerrada()) << caixas.Textos().join("|").toStdString();
  const QString amanha = teste_cliente::DiaDemonstracao().addDays(1).toString("dd/MM/yyyy");
  EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral("Encontrado lote de 6 serviços para o dia %1.").arg(amanha)});
  EXPECT_EQ(tela->CodigoLote, 20002);
  // The sector grid: both sectors with the team's two collaborators and their orders.
  ASSERT_EQ(tela->grdTop->rowCount(), 2);
  const struct {
    const char* area;
    const char* servicos;
  } setores[] = {{"COLETA 01 - ZONA NORTE", "4"}, {"COLETA 02 - ZONA NORTE", "2"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(tela->grdTop->item(i, 0)->text(), QString::fromUtf8(setores[i].area)) << i;
    EXPECT_EQ(tela->grdTop->item(i, 1)->text(), QStringLiteral("2")) << i;
    EXPECT_EQ(tela->grdTop->item(i, 2)->text(), QString::fromUtf8(setores[i].servicos)) << i;
  }
  // Each collaborator's day as the seed gives it, less the two hours the distribution keeps.
  const std::map<std::string, std::pair<int, int>> jornadas = {{"COL0101", {7, 15}}, {"COL0102", {9, 17}}};
  ASSERT_EQ(tela->ColaboradoresSetor.size(), 4u);
  for (const auto& c : tela->ColaboradoresSetor) {
    ASSERT_TRUE(jornadas.count(c.Matricula)) << c.Matricula;
    const auto [inicio, fim] = jornadas.at(c.Matricula);
    EXPECT_NEAR(c.JornadaInicio, inicio / 24.0, 1e-6) << c.Matricula;
    EXPECT_NEAR(c.JornadaTermino, fim / 24.0, 1e-6) << c.Matricula;
  }

  tela->btnProcessar->click();
  ASSERT_TRUE(tela->Distribuido);
  // Every itinerary listed, its first visit's forecast within the first hour of its collaborator's day.
  int itinerarios = 0;
  for (int s = 0; s < tela->grdTop->rowCount(); ++s) {
    tela->grdTop->setCurrentCell(s, 0);
    tela->MostrarSetor();
    for (int m = 0; m < tela->grdMid->rowCount(); ++m) {
      tela->grdMid->setCurrentCell(m, 0);
      tela->MostrarServico();
      const std::string matricula = tela->grdMid->item(m, 0)->text().toStdString();
      ASSERT_TRUE(jornadas.count(matricula)) << matricula;
      ASSERT_GT(tela->grdBottom->rowCount(), 0) << matricula;
      EXPECT_EQ(tela->grdBottom->horizontalHeaderItem(3)->text(), QStringLiteral("Previsão"));
      const QTime primeira = QTime::fromString(tela->grdBottom->item(0, 3)->text(), "hh:mm");
      ASSERT_TRUE(primeira.isValid()) << matricula << " " << tela->grdBottom->item(0, 3)->text().toStdString();
      const auto [inicio, fim] = jornadas.at(matricula);
      EXPECT_GE(primeira, QTime(inicio, 0)) << matricula;
      EXPECT_LT(primeira, QTime(inicio + 1, 0)) << matricula;
      for (int l = 0; l < tela->grdBottom->rowCount(); ++l)
        EXPECT_LE(QTime::fromString(tela->grdBottom->item(l, 3)->text(), "hh:mm"), QTime(fim, 0)) << matricula;
      ++itinerarios;
    }
  }
  EXPECT_GT(itinerarios, 0);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    teste_cliente::Aguardar([&] { return tela->grdMid->isEnabled(); }, 30s);
    tela->grdTop->setCurrentCell(0, 0);
    tela->MostrarSetor();
    tela->grab().save(QString(pasta) + "/distribuidor_demonstracao.png");
  }
}

TEST_F(RoteirizadorLoteTela, DoisLotesAbremAEscolhaECancelarFecha) {
  Executar(
      "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, DATA_PROGRAMACAO, NR_SERVICOS, APAGADO, CODIGOEMPRESA) "
      "VALUES (8563, '2026-11-13', 2, 'F', 1) MATCHING (CODIGO)");
  teste_cliente::TRespondedor caixas;
  bool dialogo = false;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* d = qobject_cast<cliente::TfrmDistribuidorLotes*>(QApplication::activeModalWidget());
    if (!d || dialogo) return;
    dialogo = true;
    EXPECT_EQ(d->grd1->rowCount(), 2);
    EXPECT_EQ(d->grd1->horizontalHeaderItem(2)->text(), QStringLiteral("Nr. Serviços"));
    EXPECT_EQ(d->grd1->item(1, 0)->text(), QStringLiteral("13/11/2026"));
    EXPECT_EQ(d->grd1->item(1, 2)->text(), QStringLiteral("2"));
    d->btnCancelar->click();
  });
  vigia.start();
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  const bool encerrou = teste_cliente::Aguardar([&] { return tela->Encerrada(); }, 30s);
  Executar("DELETE FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 8563");
  ASSERT_TRUE(encerrou);
  EXPECT_TRUE(dialogo);
  EXPECT_EQ(caixas.Textos(),
            QStringList{QStringLiteral(
                "Há mais de um lote a ser importado. Por favor escolha qual você deseja distribuir agora.")});
  EXPECT_FALSE(tela->Carregado());
}

TEST_F(RoteirizadorLoteTela, SemGrupoHabilitadoFecha) {
  Executar("UPDATE GRUPOSCOLABORADORES SET APAGADO = 'T' WHERE CODIGOEMPRESA = 1");
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  const bool encerrou = teste_cliente::Aguardar([&] { return tela->Encerrada(); }, 30s);
  Executar("UPDATE GRUPOSCOLABORADORES SET APAGADO = 'F' WHERE CODIGO = 8511");
  ASSERT_TRUE(encerrou);
  EXPECT_EQ(caixas.Textos(), QStringList{QStringLiteral("Não há nenhum grupo de colaboradores habilitado.")});
}

// The loaded batch balanced at once (every position accepted), "Processar" routing each
// collaborator's circuit and "Salvar" writing it all; the batch is put back afterwards for the
// other tests of the process.
TEST_F(RoteirizadorLoteTela, ProcessarESalvar) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
  ASSERT_TRUE(tela->btnProcessar->isVisible());
  EXPECT_FALSE(tela->btnSalvar->isVisible());
  // L01's six services on its two collaborators, L02's one; L03 has none.
  int alocados = 0;
  for (const auto& s : tela->Servicos) alocados += s.Alocado;
  EXPECT_EQ(alocados, 7);
  EXPECT_GT(tela->Areas[0].Capacidade, 0);
  tela->btnProcessar->click();
  ASSERT_TRUE(tela->Distribuido);
  EXPECT_TRUE(tela->btnSalvar->isVisible());
  // The distribution's grids: the sectors, the first one's itineraries and their services.
  EXPECT_EQ(tela->gbTop->title(), QStringLiteral("3 Áreas » 7 Serviços"));
  EXPECT_TRUE(tela->gbMid->title().startsWith(QStringLiteral("L01 » "))) << tela->gbMid->title().toStdString();
  EXPECT_GT(tela->grdMid->rowCount(), 0);
  EXPECT_FALSE(tela->gbBottom->isHidden());
  EXPECT_GT(tela->grdBottom->rowCount(), 0);
  EXPECT_EQ(tela->grdBottom->item(0, 0)->text(), QStringLiteral("1"));
  ASSERT_FALSE(tela->Itinerarios.empty());
  std::set<int> ordens;
  for (const auto& s : tela->Servicos) {
    if (s.AreaCodigo != 85101) continue;
    EXPECT_FALSE(s.Matricula.empty()) << s.CodigoOS;
    EXPECT_GT(s.Ordem, 0) << s.CodigoOS;
    EXPECT_TRUE(s.DataHoraPrevista.has_value()) << s.CodigoOS;
  }
  // Each itinerary drawn by the page with its services.
  std::optional<QString> resposta;
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        resposta.reset();
        tela->Pagina()->Chamar("distribuicaoDistribuidor", "[]").then(tela.get(), [&](const QString& r) {
          resposta = r;
        });
        if (!teste_cliente::Aguardar([&] { return resposta.has_value(); }, 10s)) return false;
        return QJsonDocument::fromJson(resposta->toUtf8()).object()["itinerarios"].toArray().size() ==
               static_cast<int>(tela->Itinerarios.size());
      },
      30s));
  const QJsonObject estado = QJsonDocument::fromJson(resposta->toUtf8()).object();
  EXPECT_EQ(estado["capacidades"].toObject()["85103"].toObject()["cor"].toString(), QStringLiteral("gray"));
  int servicosDesenhados = 0;
  for (const auto& i : estado["itinerarios"].toArray()) servicosDesenhados += i.toObject()["servicos"].toArray().size();
  EXPECT_EQ(servicosDesenhados, 7);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    teste_cliente::Aguardar([&] { return tela->grdMid->isEnabled(); }, 30s);
    ComCor(qRgb(13, 71, 161));  // the itinerary shown
    tela->grab().save(QString(pasta) + "/distribuidor_distribuido.png");
  }
  // A service of the itinerary shown, clicked: the page opens its balloon at that visit.
  ASSERT_GT(tela->grdBottom->rowCount(), 1);
  const int clicado = tela->grdBottom->item(1, 0)->data(Qt::UserRole).toInt();
  std::string osClicada;
  for (const auto& s : tela->Servicos)
    if (s.Id == clicado) {
      EXPECT_EQ(s.Ordem, 2);
      osClicada = s.CodigoOS;
    }
  emit tela->grdBottom->cellClicked(1, 0);
  QJsonObject d;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        d = Desenho();
        return d["exibicao"].toObject()["itinerario"].toInt() == 2 && d["balaoAberto"].isString();
      },
      30s));
  EXPECT_EQ(d["exibicao"].toObject()["cliente"].toInt(), clicado);
  EXPECT_NE(d["balaoAberto"].toString().indexOf(QString::fromStdString("Chamado: " + osClicada)), -1)
      << d["balaoAberto"].toString().toStdString();

  // A failure half-way: its message, "Salvar" enabled again; the second one completes.
  ASSERT_EQ(Texto("SELECT GEN_ID(GEN_FALHA_DISTRIBUIDOR, 1) FROM RDB$DATABASE"), "1");
  tela->btnSalvar->click();
  EXPECT_EQ(Texto("SELECT GEN_ID(GEN_FALHA_DISTRIBUIDOR, -1) FROM RDB$DATABASE"), "0");
  ASSERT_FALSE(caixas.Textos().isEmpty());
  EXPECT_TRUE(caixas.Textos().last().startsWith(QStringLiteral("Ocorreu o seguinte erro: ")))
      << caixas.Textos().last().toStdString();
  EXPECT_NE(caixas.Textos().last().indexOf("resumo recusado"), -1) << caixas.Textos().last().toStdString();
  EXPECT_TRUE(tela->btnSalvar->isVisible() && tela->btnSalvar->isEnabled());
  EXPECT_EQ(Texto("SELECT COALESCE(PROCESSADO, 'F') FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 8561"), "F");
  tela->btnSalvar->click();
  EXPECT_TRUE(caixas.Textos().contains(QStringLiteral("Lote salvo com sucesso.")))
      << caixas.Textos().join("|").toStdString();
  EXPECT_FALSE(tela->btnSalvar->isVisible());
  // The gauge went through the collaborators' summaries.
  EXPECT_TRUE(tela->Aguarde->lblMensagem->text().startsWith(QStringLiteral("Salvando Itinerário (")))
      << tela->Aguarde->lblMensagem->text().toStdString();
  const std::string processado =
      Texto("SELECT PROCESSADO || ';' || CODIGOUSUARIO FROM ROTEIRIZADOR_LOTES WHERE CODIGO = 8561");
  const std::string semItinerario = Texto("SELECT INCONFORMIDADE FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 85608");
  const std::string ordenados = Texto(
      "SELECT COUNT(*) FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGOLOTE = 8561 AND ORDEMEXEC > 0 AND "
      "CODIGO_TAB_REP_RESUMO IS NOT NULL AND DATA_HORA_PREVISTA IS NOT NULL");
  const std::string resumos = Texto("SELECT COUNT(*) FROM TAB_REP_RESUMO WHERE CODIGO_LOTE = 8561 AND APAGADO = 'F'");
  Executar("DELETE FROM TAB_REP_RESUMO WHERE CODIGO_LOTE = 8561");
  Executar("UPDATE ROTEIRIZADOR_LOTES SET PROCESSADO = NULL, CODIGOUSUARIO = NULL WHERE CODIGO = 8561");
  Executar(
      "UPDATE ROTEIRIZADOR_LOTES_OS SET CODIGO_TAB_REP_RESUMO = NULL, ORDEMEXEC = NULL, DATA_HORA_PREVISTA = NULL, "
      "INCONFORMIDADE = 0 WHERE CODIGOLOTE = 8561");
  EXPECT_EQ(processado, "T;1");
  EXPECT_EQ(semItinerario, "7");
  EXPECT_EQ(ordenados, "7");
  // One current summary per collaborator (each is on the three sectors; the last sector's is current).
  EXPECT_EQ(resumos, "2");
}

// Each itinerary drawn is measured by the page along the map service's route, leg by leg, and
// its distance and time written on its row; the sector and itinerary grids wait for it, disabled,
// and are enabled again once it comes or, when the map service never answers, after the wait.
TEST_F(RoteirizadorLoteTela, ItinerarioMedidoPelaPagina) {
  struct Caso {
    const char* nome;
    bool mudo;
  } casos[] = {{"the map service answers every leg", false}, {"the map service never answers", true}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    teste_cliente::TRespondedor caixas;
    Gateway().Responder(
        "Rot",
        R"([{"instrucao": "Siga", "tipo": "R", "metros": 1500, "segundos": 120, latS: -23.5, lonS: -46.6, latV: -23.5, )"
        R"(lonV: -46.6},{"instrucao": "Fim", "tipo": "D", "metros": 0, "segundos": 0, latS: -23.51, lonS: -46.6, )"
        R"(latV: -23.51, lonV: -46.6}])");
    Gateway().Mudo = k.mudo;
    ASSERT_TRUE(EntrarComo("ADMIN"));
    ASSERT_NO_FATAL_FAILURE(Criar());
    // The server gives the silent map service up after 4 s (then the page answers without
    // figures); the grids' own wait is shorter here and must come first.
    tela->EsperaItinerario = k.mudo ? 300ms : 60s;
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
    tela->btnProcessar->click();
    ASSERT_TRUE(tela->Distribuido);
    ASSERT_FALSE(tela->Itinerarios.empty());
    // Waiting for the page's measure of the itinerary shown.
    EXPECT_FALSE(tela->grdTop->isEnabled());
    EXPECT_FALSE(tela->grdMid->isEnabled());
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return tela->grdTop->isEnabled() && tela->grdMid->isEnabled(); },
                                        k.mudo ? 2500ms : 60s));
    if (k.mudo) {
      for (const auto& i : tela->Itinerarios) EXPECT_EQ(i.DistanciaPrevista, "") << i.Matricula;
      EXPECT_EQ(tela->grdMid->item(0, 2)->text(), QString());
    } else {
      // Every itinerary: one leg from the meeting point, one per service, the last to the base.
      EXPECT_TRUE(teste_cliente::Aguardar(
          [&] {
            for (const auto& i : tela->Itinerarios)
              if (i.DistanciaPrevista.empty()) return false;
            return true;
          },
          60s));
      for (const auto& i : tela->Itinerarios) {
        const int trechos = static_cast<int>(i.Caminho.size()) - 1;
        EXPECT_EQ(i.DistanciaPrevista, fmt::format("{:.2f} Km", 1.5 * trechos)) << i.Matricula;
        EXPECT_EQ(i.TempoPrevisto, fmt::format("00h{:02}m", 2 * trechos)) << i.Matricula;
      }
      const auto& primeiro = tela->Itinerarios.front();
      ASSERT_GT(tela->grdMid->rowCount(), 0);
      EXPECT_EQ(tela->grdMid->item(0, 2)->text().toStdString(), primeiro.DistanciaPrevista);
      EXPECT_EQ(tela->grdMid->item(0, 3)->text().toStdString(), primeiro.TempoPrevisto);
      EXPECT_TRUE(
          tela->gbBottom->title().startsWith(QString::fromStdString("Colaborador " + primeiro.Matricula + " » ")))
          << tela->gbBottom->title().toStdString();
    }
    Gateway().Mudo = false;
    tela.reset();
  }
}

// "Alterar Itinerário": a service moved up takes the first visit and the line is drawn again in the
// new order; a service removed is set aside without collaborator and comes back at the end of the
// itinerary when inserted again.
TEST_F(RoteirizadorLoteTela, AlterarItinerario) {
  teste_cliente::TRespondedor caixas;
  Gateway().Responder(
      "Rot",
      R"([{"instrucao": "Siga", "tipo": "R", "metros": 1000, "segundos": 60, latS: -23.5, lonS: -46.6, latV: -23.5, )"
      R"(lonV: -46.6}])");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
  tela->btnProcessar->click();
  ASSERT_TRUE(tela->Distribuido);
  auto alvo = std::find_if(tela->Itinerarios.begin(), tela->Itinerarios.end(),
                           [](const auto& i) { return i.Servicos.size() >= 3; });
  ASSERT_NE(alvo, tela->Itinerarios.end());
  const int id = alvo->Id;
  const std::string matricula = alvo->Matricula;
  const std::vector<int> antes = alvo->Servicos;
  const auto servico = [&](int sid) -> const cliente::roteirizacao::lote::TServicoLote* {
    for (const auto& s : tela->Servicos)
      if (s.Id == sid) return &s;
    return nullptr;
  };
  const auto desenhados = [&] {
    std::optional<QString> r;
    tela->Pagina()->Chamar("distribuicaoDistribuidor", "[]").then(tela.get(), [&](const QString& t) { r = t; });
    if (!teste_cliente::Aguardar([&] { return r.has_value(); }, 10s)) return std::vector<int>{};
    std::vector<int> ids;
    const QJsonArray a =
        QJsonDocument::fromJson(r->toUtf8()).object()["itinerarios"].toArray()[id].toObject()["servicos"].toArray();
    for (const auto& v : a) ids.push_back(v.toInt());
    return ids;
  };
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return desenhados() == antes; }, 30s));
  const size_t ignorados = tela->Ignorados.size();

  // The second service up, the last one out.
  tela->EditarItinerario = [&](cliente::TfrmDistribuidorItinerario& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Alterar Itinerário » " + matricula);
    EXPECT_EQ(d.gbSelecionados->title().toStdString(), fmt::format("{} Serviços no Itinerário", antes.size()));
    EXPECT_TRUE(d.btnCancelar->isHidden());
    d.grdSelecionados->setCurrentCell(1, 0);
    d.btnMoverBaixo->click();
    EXPECT_EQ(d.grdSelecionados->item(0, 0)->data(Qt::UserRole).toInt(), antes[1]);
    EXPECT_EQ(d.grdSelecionados->currentRow(), 0);
    // The first service up changes nothing.
    d.btnMoverBaixo->click();
    EXPECT_EQ(d.grdSelecionados->item(0, 0)->data(Qt::UserRole).toInt(), antes[1]);
    d.grdSelecionados->setCurrentCell(static_cast<int>(antes.size()) - 1, 0);
    d.btnRemover->click();
    EXPECT_EQ(d.grdSelecionados->rowCount(), static_cast<int>(antes.size()) - 1);
    EXPECT_EQ(d.grdDisponiveis->rowCount(), static_cast<int>(ignorados) + 1);
    d.btnOk->click();
  };
  tela->AlterarItinerario(id);
  std::vector<int> depois = {antes[1], antes[0]};
  for (size_t k = 2; k + 1 < antes.size(); ++k) depois.push_back(antes[k]);
  alvo = std::find_if(tela->Itinerarios.begin(), tela->Itinerarios.end(), [&](const auto& i) { return i.Id == id; });
  EXPECT_EQ(alvo->Servicos, depois);
  ASSERT_TRUE(servico(antes[1]));
  EXPECT_EQ(servico(antes[1])->Ordem, 1);
  EXPECT_EQ(servico(antes[0])->Ordem, 2);
  EXPECT_EQ(servico(antes.back()), nullptr);
  ASSERT_EQ(tela->Ignorados.size(), ignorados + 1);
  EXPECT_EQ(tela->Ignorados.back().Id, antes.back());
  EXPECT_EQ(tela->Ignorados.back().Matricula, "");
  EXPECT_FALSE(tela->Ignorados.back().Alocado);
  EXPECT_EQ(alvo->Caminho.size(), depois.size() + 2);
  EXPECT_TRUE(tela->grdBottom->item(0, 1) && tela->grdBottom->item(0, 0)->data(Qt::UserRole).toInt() == antes[1]);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return desenhados() == depois; }, 30s));
  // Measured again along the new line.
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return alvo->DistanciaPrevista == fmt::format("{:.2f} Km", 1.0 * (depois.size() + 1)); }, 30s))
      << alvo->DistanciaPrevista;

  // The set-aside service inserted again: last, with the collaborator's registration.
  tela->EditarItinerario = [&](cliente::TfrmDistribuidorItinerario& d) {
    d.grdDisponiveis->setCurrentCell(d.grdDisponiveis->rowCount() - 1, 0);
    d.btnInserir->click();
    d.btnOk->click();
  };
  tela->AlterarItinerario(id);
  depois.push_back(antes.back());
  EXPECT_EQ(alvo->Servicos, depois);
  ASSERT_TRUE(servico(antes.back()));
  EXPECT_EQ(servico(antes.back())->Matricula, matricula);
  EXPECT_EQ(servico(antes.back())->Ordem, static_cast<int>(depois.size()));
  EXPECT_TRUE(servico(antes.back())->Alocado);
  EXPECT_EQ(tela->Ignorados.size(), ignorados);
}

// A sector of another group of the company without collaborators, with one order: "Processar"
// asks; No stops the distribution there and "Salvar" stays hidden, Yes sets its services aside.
TEST_F(RoteirizadorLoteTela, SetorSemColaboradores) {
  const std::vector<std::string> extra = {
      "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (8502, 1, "
      "'CIDADE VAZIA', 'MV', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (85104, 8502, "
      "'L04', 'L04', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (85204, 85104) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (852040, "
      "85204, -23400000, -46600000) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (852041, "
      "85204, -23390000, -46600000) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (852042, "
      "85204, -23390000, -46590000) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (8512, "
      "'G VAZIO', 1, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO GRUPOSCOLABORADORES_AREAS (CODIGO, CODIGOGRUPO, CODIGOSETOR, TIPO_AREA) VALUES (8512, "
      "8512, 85104, 'SETOR') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, NUMERO, AREA, "
      "TIPO_SERVICO, LATITUDE, LONGITUDE, DATAHORA_INDICADOR, APAGADO, INCONFORMIDADE) VALUES (85609, 8561, 'OS9', "
      "'RUA L04', '1', 'L04', 851, -23395000, -46597000, '2026-11-12 10:00', 'F', 0) MATCHING (CODIGO)",
  };
  for (const auto& sql : extra) Executar(sql);
  struct Caso {
    const char* Resposta;
    bool Distribuido;
  };
  for (const Caso& k : {Caso{"&Não", false}, Caso{"&Sim", true}}) {
    SCOPED_TRACE(k.Resposta);
    teste_cliente::TRespondedor caixas({QString(), QString::fromUtf8(k.Resposta)});
    ASSERT_TRUE(EntrarComo("ADMIN"));
    ASSERT_NO_FATAL_FAILURE(Criar());
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
    ASSERT_EQ(tela->Areas.size(), 4u);
    tela->btnProcessar->click();
    ASSERT_EQ(caixas.Textos().size(), 2);
    EXPECT_EQ(caixas.Textos()[1], QStringLiteral("Não há colaboradores na área: L04\nDeseja continuar assim mesmo?"));
    EXPECT_EQ(tela->Distribuido, k.Distribuido);
    EXPECT_EQ(tela->btnSalvar->isVisible(), k.Distribuido);
    if (k.Distribuido) {
      ASSERT_EQ(tela->Ignorados.size(), 1u);
      EXPECT_EQ(tela->Ignorados[0].CodigoOS, "OS9");
      EXPECT_EQ(tela->Areas[3].TotalOk, 0);
    }
    tela.reset();
  }
  for (const char* sql : {"DELETE FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 85609",
                          "DELETE FROM GRUPOSCOLABORADORES_AREAS WHERE CODIGO = 8512",
                          "DELETE FROM GRUPOSCOLABORADORES WHERE CODIGO = 8512"})
    Executar(sql);
}

// A ninth order of L01 without a position, looked up through the map service (the page has no
// geocoder of its own): one candidate fixes it at once (code 1, sent to the server), several wait
// for "Confirmar Endereço" or "Ignorar Todos" (code 6), none parks it at its sector's centre
// (code 2, sent with the save); an entry whose longitude does not read is left out.
TEST_F(RoteirizadorLoteTela, VerificacaoETratamentoDeEnderecos) {
  enum class Acao { Nenhuma, ConfirmarSegundo, IgnorarTodos };
  struct Caso {
    const char* Nome;
    const char* Resposta;
    Acao Tratar;
    size_t Candidatos;         // left to treat after the verification
    int Inconformidade;        // the service's code at the end
    long long Lat, Lng;        // its position at the end, millionths
    const char* GravadoBanco;  // INCONFORMIDADE;LATITUDE in the order row before any save
  };
  const Caso casos[] = {
      {"um", "RUA NOVA,5,-46.5951,-23.4951,x,SAO PAULO,SP;", Acao::Nenhuma, 0, 1, -23495100, -46595100, "1;-23495100"},
      {"longitude ilegivel", "RUA NOVA,5,abc,-23.49,x,SAO PAULO,SP;RUA NOVA,5,-46.5951,-23.4951,x,SAO PAULO,SP;",
       Acao::Nenhuma, 0, 1, -23495100, -46595100, "1;-23495100"},
      {"dois, o segundo", "RUA NOVA,5,-46.5951,-23.4951,x,SAO PAULO,SP;RUA NOVA,7,-46.5852,-23.4952,x,SAO PAULO,SP;",
       Acao::ConfirmarSegundo, 2, 1, -23495200, -46585200, "1;-23495200"},
      {"dois, ignorados", "RUA NOVA,5,-46.5951,-23.4951,x,SAO PAULO,SP;RUA NOVA,7,-46.5852,-23.4952,x,SAO PAULO,SP;",
       Acao::IgnorarTodos, 2, 6, 0, 0, "0;"},
      {"nenhum", "", Acao::Nenhuma, 0, 2, -23495000, -46595000, "0;"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.Nome);
    Executar(
        "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ENDERECO, NUMERO, CIDADE, UF, "
        "AREA, TIPO_SERVICO, LATITUDE, LONGITUDE, DATAHORA_INDICADOR, APAGADO, INCONFORMIDADE) VALUES (85610, 8561, "
        "'OSN', 'RUA <B>NOVA', '5', 'SAO PAULO', 'SP', 'L01', 851, NULL, NULL, '2026-11-12 15:00', 'F', 0) "
        "MATCHING (CODIGO)");
    Gateway().Responder("Geo", k.Resposta);
    teste_cliente::TRespondedor caixas;
    ASSERT_TRUE(EntrarComo("ADMIN"));
    ASSERT_NO_FATAL_FAILURE(Criar());
    tela->show();
    ASSERT_TRUE(
        teste_cliente::Aguardar([&] { return tela->Balanceado || tela->TratandoEnderecos || tela->Encerrada(); }, 60s));
    ASSERT_FALSE(tela->Encerrada());
    const auto nova = [&]() -> const cliente::roteirizacao::lote::TServicoLote* {
      for (const auto& s : tela->Servicos)
        if (s.CodigoOS == "OSN") return &s;
      for (const auto& s : tela->Ignorados)
        if (s.CodigoOS == "OSN") return &s;
      return nullptr;
    };
    ASSERT_NE(nova(), nullptr);
    const int id = nova()->Id;
    // The value is escaped in the information window.
    EXPECT_NE(tela->GetDadosInconformidade(id).result().indexOf("RUA &lt;B&gt;NOVA, 5"), -1);
    EXPECT_EQ(tela->TratandoEnderecos, k.Candidatos > 0);
    EXPECT_EQ(tela->Geocodes.size(), k.Candidatos);
    if (k.Candidatos > 0) {
      // The treatment's grids: the sector to treat, its service, the service's candidates.
      EXPECT_EQ(tela->gbTop->title(), QStringLiteral("Inconformidades de Endereço"));
      ASSERT_EQ(tela->grdTop->rowCount(), 1);
      EXPECT_EQ(tela->grdTop->item(0, 0)->text(), QStringLiteral("L01"));
      EXPECT_EQ(tela->gbMid->title(), QStringLiteral("1 Inconformidade de Endereço"));
      ASSERT_EQ(tela->grdMid->rowCount(), 1);
      EXPECT_EQ(tela->grdMid->item(0, 2)->text(), QStringLiteral("RUA <B>NOVA, 5"));
      EXPECT_FALSE(tela->gbBottom->isHidden());
      EXPECT_EQ(tela->gbBottom->title(), QStringLiteral("2 Resultados"));
      ASSERT_EQ(tela->grdBottom->rowCount(), 2);
      EXPECT_EQ(tela->grdBottom->item(1, 0)->text(), QStringLiteral("RUA NOVA, 7 SAO PAULO-SP"));
      tela->PrepararMenu(tela->grdMid);
      EXPECT_TRUE(tela->miConfirmarLocalizacao->isVisible());
      EXPECT_FALSE(tela->miConfirmarEndereco->isVisible());
      EXPECT_TRUE(tela->miIgnorarTodos->isVisible());
      tela->PrepararMenu(tela->grdBottom);
      EXPECT_TRUE(tela->miConfirmarEndereco->isVisible());
      EXPECT_FALSE(tela->miConfirmarLocalizacao->isVisible());
    }
    if (k.Tratar == Acao::ConfirmarSegundo) {
      EXPECT_EQ(tela->Areas[0].TotalTratar, 1);
      // Clicking the second candidate: the page shows the service's two, the second one marked.
      emit tela->grdBottom->cellClicked(1, 0);
      QJsonObject d;
      EXPECT_TRUE(teste_cliente::Aguardar(
          [&] {
            d = Desenho();
            return d["exibicao"].toObject()["endereco"].toObject()["n"].toInt(-1) == 1;
          },
          30s));
      EXPECT_EQ(d["exibicao"].toObject()["endereco"].toObject()["id"].toInt(), id);
      EXPECT_EQ(QJsonDocument(d["enderecosVisiveis"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
                fmt::format("[[{0},0],[{0},1]]", id));
      if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
        ComCor(qRgb(0xd5, 0, 0));
        tela->grab().save(QString(pasta) + "/distribuidor_enderecos.png");
      }
      tela->grdBottom->setCurrentCell(1, 0);
      tela->miConfirmarEndereco->trigger();
      // The chosen point lies in L02, under 5000 m from L01: accepted outside, L02 named.
      EXPECT_EQ(nova()->AreaGeo, "L02");
      EXPECT_EQ(tela->Areas[0].TotalFora, 1);
    } else if (k.Tratar == Acao::IgnorarTodos) {
      tela->miIgnorarTodos->trigger();
      EXPECT_EQ(tela->Areas[0].Total, 6);
      ASSERT_EQ(tela->Ignorados.size(), 1u);
    }
    EXPECT_TRUE(tela->Balanceado);
    EXPECT_FALSE(tela->TratandoEnderecos);
    EXPECT_TRUE(tela->btnProcessar->isVisible());
    EXPECT_EQ(tela->Areas[0].TotalTratar, 0);
    // The balancing's grids: every sector, the first one's services and its capacity.
    EXPECT_EQ(tela->gbTop->title(), QStringLiteral("Balanceamento de Serviços"));
    EXPECT_EQ(tela->grdTop->rowCount(), 3);
    const int servicosL01 = k.Inconformidade == 6 ? 6 : 7;
    EXPECT_TRUE(tela->gbMid->title().startsWith(QString("%1 Serviços » ").arg(servicosL01)))
        << tela->gbMid->title().toStdString();
    EXPECT_EQ(tela->grdMid->rowCount(), servicosL01);
    EXPECT_TRUE(tela->gbBottom->isHidden());
    ASSERT_NE(nova(), nullptr);
    EXPECT_EQ(nova()->Inconformidade, k.Inconformidade);
    if (k.Inconformidade != 6) {
      EXPECT_TRUE(nova()->Ok);
      EXPECT_EQ(std::llround(nova()->Lat * 1e6), k.Lat);
      EXPECT_EQ(std::llround(nova()->Lng * 1e6), k.Lng);
      EXPECT_TRUE(nova()->Alocado);
    }
    EXPECT_EQ(Texto("SELECT INCONFORMIDADE || ';' || COALESCE(LATITUDE, '') FROM ROTEIRIZADOR_LOTES_OS WHERE "
                    "CODIGO = 85610"),
              k.GravadoBanco);
    // The page was asked first, with the address, number, city and state.
    const QJsonArray consultas = Desenho()["tratamento"].toObject()["consultas"].toArray();
    EXPECT_TRUE(consultas.contains(QStringLiteral("RUA <B>NOVA,5 SAO PAULO-SP")));
    tela.reset();
  }
  Executar("DELETE FROM ROTEIRIZADOR_LOTES_OS WHERE CODIGO = 85610");
}

// After the balancing: a service moved to L02 by the page and back leaves both sectors as they
// were; "Tratar Inconformidade" lists only its sector until "Confirmar Tratamento"; "Transferir
// Serviço" moves the counters and the first collaborators' counts; "Ignorar Chamado" with no
// excess left starts the distribution and keeps code 5 for the save.
TEST_F(RoteirizadorLoteTela, ExcessoTransferenciaEIgnorar) {
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s));
  ASSERT_EQ(tela->Areas.size(), 3u);
  ASSERT_TRUE(tela->Excessos.empty());
  const auto servico = [&](const char* codigo) -> const cliente::roteirizacao::lote::TServicoLote* {
    for (const auto& s : tela->Servicos)
      if (s.CodigoOS == codigo) return &s;
    return nullptr;
  };
  ASSERT_NE(servico("OS3"), nullptr);
  const int id = servico("OS3")->Id;
  struct Foto {
    int TotalOk;
    double Jornada, Capacidade;
  };
  const auto foto = [&](size_t i) {
    return Foto{tela->Areas[i].TotalOk, tela->Areas[i].JornadaUtilizada, tela->Areas[i].Capacidade};
  };
  const Foto l01 = foto(0), l02 = foto(1);

  EXPECT_EQ(tela->AtualizarServico(id, 85102), 0);
  EXPECT_EQ(tela->Areas[0].TotalOk, l01.TotalOk - 1);
  EXPECT_EQ(tela->Areas[1].TotalOk, l02.TotalOk + 1);
  EXPECT_GT(tela->Areas[1].JornadaUtilizada, l02.Jornada);
  EXPECT_EQ(servico("OS3")->AreaCodigo, 85102);
  EXPECT_EQ(servico("OS3")->Area, "L02");
  EXPECT_EQ(tela->AtualizarServico(id, 85101), 0);
  for (size_t i : {0u, 1u}) {
    const Foto f = foto(i), antes = i == 0 ? l01 : l02;
    EXPECT_EQ(f.TotalOk, antes.TotalOk) << i;
    EXPECT_NEAR(f.Jornada, antes.Jornada, 1e-9) << i;
    EXPECT_NEAR(f.Capacidade, antes.Capacidade, 1e-6) << i;
  }
  // An unknown service changes nothing; an unknown sector is a failure code.
  EXPECT_EQ(tela->AtualizarServico(999, 85102), 0);
  EXPECT_NE(tela->AtualizarServico(id, 99999), 0);
  EXPECT_EQ(servico("OS3")->AreaCodigo, 85101);

  // Only the treated sector listed, until confirmed.
  tela->grdTop->setCurrentCell(0, 0);
  tela->PrepararMenu(tela->grdTop);
  EXPECT_TRUE(tela->miTratarInconformidade->isVisible());
  EXPECT_FALSE(tela->miConfirmarTratamento->isVisible());
  tela->miTratarInconformidade->trigger();
  EXPECT_TRUE(tela->TratandoExcesso);
  EXPECT_EQ(tela->grdTop->rowCount(), 1);
  tela->PrepararMenu(tela->grdMid);
  EXPECT_TRUE(tela->miManterChamado->isVisible());
  tela->PrepararMenu(tela->grdTop);
  ASSERT_TRUE(tela->miConfirmarTratamento->isVisible());
  tela->miConfirmarTratamento->trigger();
  EXPECT_FALSE(tela->TratandoExcesso);
  EXPECT_EQ(tela->grdTop->rowCount(), 3);

  // The transfer: L01 to L03 (the service lies in L01, so outside its new sector).
  ASSERT_EQ(tela->miTransferirServico->actions().size(), 3);
  QAction* paraL03 = tela->miTransferirServico->actions()[2];
  EXPECT_EQ(paraL03->data().toInt(), 85103);
  EXPECT_EQ(paraL03->objectName(), QStringLiteral("miTransferirServicoL03"));
  const int qtdeL01 = tela->ColaboradoresSetor[0].QtdeServicos, qtdeL03 = tela->ColaboradoresSetor[4].QtdeServicos;
  ASSERT_EQ(tela->ColaboradoresSetor[4].CodigoArea, 85103);
  int linha = -1;
  for (int i = 0; i < tela->grdMid->rowCount(); ++i)
    if (tela->grdMid->item(i, 0)->text() == QStringLiteral("OS3")) linha = i;
  ASSERT_GE(linha, 0);
  tela->grdMid->setCurrentCell(linha, 0);
  ASSERT_EQ(tela->ServicoAtual(), id);
  paraL03->trigger();
  EXPECT_EQ(tela->Areas[0].Total, 5);
  EXPECT_EQ(tela->Areas[2].Total, 1);
  EXPECT_EQ(tela->Areas[2].TotalFora, 1);
  EXPECT_EQ(servico("OS3")->AreaCodigo, 85103);
  EXPECT_FALSE(servico("OS3")->Dentro);
  EXPECT_EQ(tela->ColaboradoresSetor[0].QtdeServicos, qtdeL01 - 1);
  EXPECT_EQ(tela->ColaboradoresSetor[4].QtdeServicos, qtdeL03 + 1);

  // Ignoring a service with no excess left: out with code 5, and the distribution runs.
  tela->grdTop->setCurrentCell(0, 0);
  tela->MostrarSetor();
  ASSERT_GT(tela->grdMid->rowCount(), 0);
  tela->grdMid->setCurrentCell(0, 0);
  const int ignorado = tela->ServicoAtual();
  tela->PrepararMenu(tela->grdMid);
  ASSERT_TRUE(tela->miIgnorarChamado->isVisible());
  tela->miIgnorarChamado->trigger();
  ASSERT_EQ(tela->Ignorados.size(), 1u);
  EXPECT_EQ(tela->Ignorados[0].Id, ignorado);
  EXPECT_EQ(tela->Ignorados[0].Inconformidade, 5);
  EXPECT_EQ(tela->Areas[0].Total, 4);
  EXPECT_TRUE(tela->Distribuido);
  EXPECT_TRUE(tela->btnSalvar->isVisible());
  ASSERT_TRUE(tela->qryLoteOS.Localizar("CODIGO", {tabelas::Valor(tela->Ignorados[0].Codigo)}));
  EXPECT_EQ(tela->qryLoteOS.ValorCampo("INCONFORMIDADE").ComoInteiro(), 5);
}

// Both collaborators allowed one service of the type and each L01 service longer than half their
// day: two are booked, the other four stay out and the sector's excess counts five. The middle
// grid lists the four; ignoring one counts down, "Manter Todos" books the rest, ends the excess
// and the distribution runs.
TEST_F(RoteirizadorLoteTela, ExcessoListadoIgnoradoEMantido) {
  Executar("UPDATE GRUPOSCOLABORADORES_MOT_SERV SET NR_ATENDIMENTOS = 1 WHERE CODIGO IN (85401, 85402)");
  Executar("UPDATE ROTEIRIZADOR_LOTES_OS SET TEMPO_MAX_ATENDIMENTO = 0.2 WHERE CODIGOLOTE = 8561 AND AREA = 'L01'");
  teste_cliente::TRespondedor caixas;
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->show();
  const bool balanceado = teste_cliente::Aguardar([&] { return tela->Balanceado || tela->Encerrada(); }, 60s);
  Executar("UPDATE GRUPOSCOLABORADORES_MOT_SERV SET NR_ATENDIMENTOS = 0 WHERE CODIGO = 85402");
  Executar("UPDATE GRUPOSCOLABORADORES_MOT_SERV SET NR_ATENDIMENTOS = 3 WHERE CODIGO = 85401");
  Executar("UPDATE ROTEIRIZADOR_LOTES_OS SET TEMPO_MAX_ATENDIMENTO = NULL WHERE CODIGOLOTE = 8561");
  ASSERT_TRUE(balanceado);
  ASSERT_EQ(tela->Excessos.size(), 1u);
  EXPECT_EQ(tela->Excessos[0].Area, "L01");
  EXPECT_EQ(tela->Excessos[0].Qtde, 5);
  EXPECT_EQ(tela->gbMid->title(), QStringLiteral("4 Serviços Excedentes"));
  ASSERT_EQ(tela->grdMid->rowCount(), 4);
  tela->grdMid->setCurrentCell(0, 0);
  tela->miIgnorarChamado->trigger();
  EXPECT_FALSE(tela->Distribuido);
  EXPECT_EQ(tela->Excessos[0].Qtde, 4);
  EXPECT_EQ(tela->gbMid->title(), QStringLiteral("3 Serviços Excedentes"));
  ASSERT_EQ(tela->grdMid->rowCount(), 3);
  std::vector<int> listados;
  for (int i = 0; i < 3; ++i) listados.push_back(tela->grdMid->item(i, 0)->data(Qt::UserRole).toInt());
  tela->ManterTodos();
  EXPECT_TRUE(tela->Excessos.empty());
  EXPECT_TRUE(tela->Distribuido);
  for (const auto& s : tela->Servicos)
    if (std::find(listados.begin(), listados.end(), s.Id) != listados.end()) EXPECT_TRUE(s.Alocado) << s.CodigoOS;
  ASSERT_EQ(tela->Ignorados.size(), 1u);
  EXPECT_EQ(tela->Ignorados[0].Inconformidade, 5);
}

}  // namespace
