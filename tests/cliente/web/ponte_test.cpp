// The page bridge: its 67 methods in their order with their argument kinds, calls from the page
// answered by the owner screen or with "" by one that does not serve them, conversion and kind
// errors failing the page's promise with their message, and the address answers' cleaning.
#include "tests/cliente/web/paginas_suporte.h"

#include <QMetaMethod>

#include <QWebChannel>

#include <sstream>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/tabelas/tabela.h"

namespace teste_paginas {
namespace {

using cliente::web::kMetodosExternal;
using cliente::web::TMyExternal;

TEST(PonteExternal, MetodosNaOrdemComSeusArgumentos) {
  const QMetaObject& mo = TMyExternal::staticMetaObject;
  std::vector<QMetaMethod> metodos;
  for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
    if (mo.method(i).methodType() == QMetaMethod::Method) metodos.push_back(mo.method(i));
  ASSERT_EQ(metodos.size(), 67u);
  std::set<int> dispids;
  for (size_t k = 0; k < metodos.size(); ++k) {
    EXPECT_EQ(metodos[k].name().toStdString(), kMetodosExternal[k].Nome) << k;
    EXPECT_EQ(static_cast<size_t>(metodos[k].parameterCount()), std::strlen(kMetodosExternal[k].Argumentos))
        << kMetodosExternal[k].Nome;
    dispids.insert(kMetodosExternal[k].DispId);
  }
  EXPECT_EQ(dispids.size(), 67u);
  EXPECT_EQ(std::string(kMetodosExternal[25].Nome), "MostrarMsg");
  EXPECT_EQ(kMetodosExternal[25].DispId, 27);
  EXPECT_EQ(std::string(kMetodosExternal[65].Argumentos), "RRI");
  EXPECT_EQ(std::string(kMetodosExternal[64].Nome), "ajustarJanelaGeocode");
}

TEST(PonteExternal, LimpezaDoEndereco) {
  const struct {
    const char* resposta;
    const char* limpo;
  } casos[] = {
      {"", "null"},
      {"Rua A, 10", "Rua A, 10"},
      {"000{\"a\":10}", "{\"a\":10}"},
      {"0012{\"a\":0}", "{\"a\":0}"},
      {"R0a0{0}", "Ra{0}"},
      {"a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd"},
      {"0 km", "0 km"},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::web::LimparEndereco(c.resposta), c.limpo) << c.resposta;
}

// Called from the page itself (its promise's outcome comes back through a page function).
TEST(PonteExternal, DonoAtendeOuRespondeVazioEErrosRejeitam) {
  TDonoTeste dono;
  TPaginaCarregada p(&dono);
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Externo("GetInfoVeiculo", "[\"7\"]").Json().toString(), "<b>Veículo 7</b>");
  EXPECT_EQ(p.Externo("GetInfoVeiculo", "[7]").Json().toString(), "<b>Veículo 7</b>");
  dono.ServeVeiculos = false;
  EXPECT_EQ(p.Externo("GetInfoVeiculo", "[\"7\"]").Json().toString(), "");
  const struct {
    const char* metodo;
    const char* args;
    bool ok;
    const char* texto;  // the answer's text, or the message
  } casos[] = {
      {"GetInfoVeiculo", R"(["abc"])", false, "'abc' is not a valid integer value"},
      {"GetInfoVeiculo", R"([""])", false, "'' is not a valid integer value"},
      {"GetInfoVeiculo", R"([{"a":1}])", false, "GetInfoVeiculo: argumento 1 deve ser um texto"},
      {"GetInfoVeiculo", R"([null])", false, "GetInfoVeiculo: argumento 1 deve ser um texto"},
      {"GetInfoVeiculo", R"([])", false, "GetInfoVeiculo: 1 argumento(s) esperado(s), 0 recebido(s)"},
      {"AbrirVeiculo", R"(["abc"])", false, "'abc' is not a valid integer value"},
      {"GetInfoAlarme", R"([1.5])", false, "GetInfoAlarme: argumento 1 deve ser um inteiro"},
      {"GetInfoAlarme", R"(["x"])", false, "'x' is not a valid integer value"},
      {"GetInfoAlarme", R"([3])", true, ""},
      {"CoordenadasMouse", R"(["a", 1])", false, "'a' is not a valid floating point value"},
      {"CoordenadasMouse", R"([-23.5, -46.6])", true, ""},
      {"RetornoBoolean", R"(["talvez"])", false, "'talvez' is not a valid boolean value"},
      {"RetornoBoolean", R"(["0"])", true, ""},
      {"BuscarNivelRef", R"([])", true, ""},
      {"BuscarNivelCirculoRef", R"([])", true, ""},
      {"BuscarFocus", R"([])", true, "false"},
      {"AdicionarPonto", R"(["1", "2"])", true, ""},
      {"SalvarEdicaoRota", R"([])", true, ""},
      {"BuscarReferencias", R"(["1", "2", "0", "0"])", true, "null"},  // no reference table
      // No server channel here: the address and route searches answer their failure texts.
      {"BuscarEndereco", R"(["-23,5", "-46.6"])", true, "null"},
      {"BuscarEndereco", R"(["abc", "-46.6"])", true, "null"},
      {"BuscarRota", R"(["1", "2", "3", "4", "S"])", true, "null"},
      {"BuscarEnderecoGoogle", R"([1, 2, 1])", true, ""},
  };
  for (const auto& c : casos) {
    const TResposta r = p.Externo(c.metodo, c.args);
    EXPECT_EQ(r.Ok, c.ok) << c.metodo << c.args << " -> " << r.Texto.toStdString();
    EXPECT_EQ((r.Ok ? r.Json().toString() : r.Texto).toStdString(), c.texto) << c.metodo << c.args;
  }
  // The page keeps working after the rejections.
  EXPECT_EQ(p.Externo("GetInfoVeiculo", "[\"8\"]").Json().toString(), "");
}

// An owner whose balloon comes later (as after a server call): the page's promise waits for it.
class TDonoAdiado : public TDonoTeste {
public:
  std::shared_ptr<QPromise<QString>> promessa;
  QFuture<QString> GetInfoVeiculo(int codigo) override {
    promessa = std::make_shared<QPromise<QString>>();
    promessa->start();
    return promessa->future();
  }
};

TEST(PonteExternal, RespostaAdiadaDoDonoChegaAPagina) {
  TDonoAdiado dono;
  TPaginaCarregada p(&dono);
  ASSERT_TRUE(p.Pronta());
  auto f = p.pagina.Chamar("externo", R"(["GetInfoVeiculo", ["9"]])");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dono.promessa != nullptr; }));
  EXPECT_FALSE(f.isFinished());
  dono.promessa->addResult("mais tarde");
  dono.promessa->finish();
  EXPECT_EQ(Aguardar(f).Json().toString(), "mais tarde");
  // A failure of the owner's work fails the page's promise with its message.
  auto g = p.pagina.Chamar("externo", R"(["GetInfoVeiculo", ["9"]])");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dono.promessa && !dono.promessa->future().isFinished(); }));
  dono.promessa->setException(std::make_exception_ptr(std::runtime_error("servidor fora")));
  dono.promessa->finish();
  const TResposta r = Aguardar(g);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Texto, "servidor fora");
}

}  // namespace
}  // namespace teste_paginas

namespace teste_paginas {
namespace {

// An owner with a reference table: two references inside the rectangle (one hidden from the
// single-vehicle form), one outside.
class TDonoReferencias : public TDonoTeste {
public:
  TDonoReferencias() {
    using tabelas::DefCampo;
    using tabelas::TipoCampo;
    std::vector<DefCampo> campos;
    for (const auto& [nome, tipo] :
         std::initializer_list<std::pair<const char*, TipoCampo>>{{"CODIGO", TipoCampo::Inteiro},
                                                                  {"LATITUDE", TipoCampo::Decimal},
                                                                  {"LONGITUDE", TipoCampo::Decimal},
                                                                  {"RAIO", TipoCampo::Inteiro},
                                                                  {"CORRAIO", TipoCampo::Texto},
                                                                  {"TIPO", TipoCampo::Texto},
                                                                  {"DESCRICAO", TipoCampo::Texto},
                                                                  {"CONTATO", TipoCampo::Texto},
                                                                  {"TELEFONE", TipoCampo::Texto},
                                                                  {"OBSERVACAO", TipoCampo::Texto},
                                                                  {"MOSTRAR", TipoCampo::Booleano}}) {
      DefCampo d;
      d.Nome = nome;
      d.Tipo = tipo;
      campos.push_back(d);
    }
    tabela.CriarLocal(campos);
  }
  void Acrescentar(int codigo, double lat, double lng, const std::string& descricao, bool mostrar) {
    tabela.Acrescentar();
    tabela.DefinirValor("CODIGO", codigo);
    tabela.DefinirValor("LATITUDE", lat);
    tabela.DefinirValor("LONGITUDE", lng);
    tabela.DefinirValor("RAIO", 50);
    tabela.DefinirValor("CORRAIO", "#FF0000");
    tabela.DefinirValor("TIPO", "C");
    tabela.DefinirValor("DESCRICAO", descricao);
    tabela.DefinirValor("CONTATO", "Ana");
    tabela.DefinirValor("TELEFONE", "4133");
    tabela.DefinirValor("OBSERVACAO", "obs " + std::to_string(codigo));
    tabela.DefinirValor("MOSTRAR", mostrar);
    tabela.Gravar();
  }
  tabelas::Tabela* TabelaReferencias() override { return &tabela; }
  bool ReferenciasDoVeiculo() override { return doVeiculo; }
  tabelas::Tabela tabela;
  bool doVeiculo = false;
};

TEST(PonteExternal, ReferenciasNoRetanguloComoJSON) {
  TDonoReferencias dono;
  TPaginaCarregada p(&dono);
  ASSERT_TRUE(p.Pronta());
  // No rows: "r=[]" without filtering.
  EXPECT_EQ(p.Externo("BuscarReferencias", R"(["-25", "-49", "-26", "-50"])").Json().toString(), "r=[]");
  dono.Acrescentar(1, -25.5, -49.5, "Padaria \"A&B\" </script>", true);
  dono.Acrescentar(2, -25.6, -49.6, "Oculta", false);
  dono.Acrescentar(3, -20.0, -40.0, "Fora", true);
  auto linhas = [&](const char* args) {
    const QString r = p.Externo("BuscarReferencias", args).Json().toString();
    EXPECT_TRUE(r.startsWith("r=")) << r.toStdString();
    return QJsonDocument::fromJson(r.mid(2).toUtf8()).array();
  };
  QJsonArray a = linhas(R"(["-25", "-49", "-26", "-50"])");
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[0].toObject()["cod"].toString(), "1");
  EXPECT_EQ(a[0].toObject()["descricao"].toString(), "Padaria \"A&B\" </script>");  // "&" kept
  EXPECT_DOUBLE_EQ(a[0].toObject()["posicao"].toObject()["latV"].toDouble(), -25.5);
  EXPECT_FALSE(a[0].toObject().contains("obs"));
  // A decimal comma reads as a point.
  EXPECT_EQ(linhas(R"(["-25,55", "-49", "-26", "-50"])").size(), 1);
  // The single-vehicle form: rows to show only, with their observation.
  dono.doVeiculo = true;
  a = linhas(R"(["-25", "-49", "-26", "-50"])");
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].toObject()["obs"].toString(), "obs 1");
  // Texts that are not numbers never reach the filter: "r=[]"; the filter is always cleared.
  EXPECT_EQ(p.Externo("BuscarReferencias", R"(["0) OR (1=1", "-49", "-26", "-50"])").Json().toString(), "r=[]");
  EXPECT_FALSE(dono.tabela.Filtrado());
  EXPECT_EQ(dono.tabela.Filtro(), "");
  EXPECT_EQ(dono.tabela.QuantidadeRegistros(), 3);
}

}  // namespace
}  // namespace teste_paginas

namespace teste_paginas {
namespace {

// The page's log lines and message box, and its console errors, reach the client as texts.
TEST(PonteExternal, LogMensagemEErrosDaPagina) {
  const fs::path pasta = PastaDeTeste().parent_path() / "log_ponte";
  fs::create_directories(pasta);
  TNorvaleLogger log;
  log.SetDiretorio(pasta.string() + "/");
  log.SetLogLevel(stDebug);
  TDonoTeste dono;
  cliente::web::TExternalContainer container(&dono, nullptr, nullptr, &log);
  cliente::web::PaginaMapa pagina(PastaDeTeste(), {}, &log, container.External());
  pagina.resize(640, 480);
  pagina.show();
  pagina.Carregar("Teste");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return pagina.Pronta(); }, 60s));
  auto chamar = [&](const QString& f, const QString& a) { return Aguardar(pagina.Chamar(f, a)); };

  EXPECT_TRUE(chamar("externo", R"(["AddLog", ["linha da página"]])").Ok);
  QStringList erros;
  QObject::connect(&pagina, &cliente::web::PaginaMapa::erroConsole, [&](const QString& t) { erros << t; });
  EXPECT_TRUE(chamar("erroNoConsole", R"(["falhou <b>aqui</b>"])").Ok);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !erros.isEmpty(); }));
  EXPECT_TRUE(erros.front().startsWith("JavaScript: falhou <b>aqui</b>")) << erros.front().toStdString();
  std::string texto;
  auto ler = [&] {
    texto = (std::stringstream() << std::ifstream(log.CalcularNomeArquivo()).rdbuf()).str();
    return texto.find("falhou <b>aqui</b>") != std::string::npos;
  };
  EXPECT_TRUE(teste_cliente::Aguardar(ler));
  EXPECT_NE(texto.find("JavaScript: linha da p"), std::string::npos) << texto;  // (the log is in Windows-1252)
  EXPECT_NE(texto.find("falhou <b>aqui</b>"), std::string::npos) << texto;

  // The page's message shows in a box as plain text.
  teste_cliente::TRespondedor respondedor;
  const QString hostil = "<img src=x onerror=alert(1)> & \"aspas\"";
  QJsonArray args{"MostrarMsg", QJsonArray{hostil}};
  EXPECT_TRUE(chamar("externo", QJsonDocument(args).toJson(QJsonDocument::Compact)).Ok);
  ASSERT_EQ(respondedor.Textos().size(), 1);
  EXPECT_EQ(respondedor.Textos().front(), hostil);
}

// Pages from elsewhere open in a plain view: no channel, no way to the pages folder.
TEST(PaginasWeb, VisaoExternaSemPonteNemPastaDePaginas) {
  PastaDeTeste();
  std::unique_ptr<QWebEngineView> visao(cliente::web::CriarVisaoExterna(nullptr));
  ASSERT_NE(visao->page(), nullptr);
  EXPECT_EQ(visao->page()->webChannel(), nullptr);
  std::optional<bool> carregou;
  QObject::connect(visao.get(), &QWebEngineView::loadFinished, [&](bool ok) { carregou = ok; });
  visao->load(QUrl("norvale://paginas/MapaBase.html"));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return carregou.has_value(); }, 60s));
  EXPECT_FALSE(*carregou);
}

}  // namespace
}  // namespace teste_paginas
