// The core and the dispatcher in one process: what each unit message sends to the stores (read
// from the send queue), store-call bodies, the connected-device list and the replica rule.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using Json = nlohmann::ordered_json;

namespace {
std::string H(std::string_view hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  return HexParaBytes(s);
}

struct Enviada {
  std::string destino, funcao;
  Json corpo;
};

class Despachante : public ::testing::Test {
protected:
  void SetUp() override {
    auto pasta = teste::PastaTemporaria("avl_nucleo");
    plataforma::config::DefinirPastaPrograma(pasta);
    TOpcoesDM o;
    o.ArquivoDat = pasta / "PortaAVL.dat";
    dm = std::make_unique<TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->Canal().Fila()->DefinirEscritor(1);
    proc = std::make_unique<TProcessar>(*dm);
  }
  void TearDown() override {
    proc.reset();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::vector<Enviada> Processar(const std::string& payload) {
    TItemProcessar it;
    it.Sender = "Tunel1";
    it.NumeroSerie = "A0000001";
    it.Mensagem = payload;
    proc->ProcessarItem(it);
    return Enviadas();
  }
  std::vector<Enviada> Enviadas() {
    auto& f = *dm->Canal().Fila();
    auto lote = f.ProximoLote(1000, 1u << 30);
    f.Confirmar(lote.size());
    std::vector<Enviada> r;
    for (auto& i : lote)
      r.push_back({i->TopicoEscrita, i->NomeFuncao,
                   i->MensagemEnviada.empty() ? Json::object() : Json::parse(i->MensagemEnviada)});
    return r;
  }
  static std::vector<std::string> Funcoes(const std::vector<Enviada>& v) {
    std::vector<std::string> r;
    for (auto& e : v) r.push_back(e.funcao);
    return r;
  }
  std::unique_ptr<TDMPrincipal> dm;
  std::unique_ptr<TProcessar> proc;
};

const std::string kPos = H("0C 22 38 01 05 18") + IntParaBytes(27600000, 4) + IntParaBytes(14100000, 4);
}  // namespace

TEST_F(Despachante, PeriodicoEHistorico) {
  // 19 bytes: the position only
  auto v = Processar(H("5B 62") + kPos + H("32 03 07"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"InformarDadosPeriodico"});
  EXPECT_EQ(v[0].corpo["PossuiHistorico"], false);
  // version 0, offset 19 = 0x0B: packet 5, build flag, N = 0 below the minimum 1 -> 99999
  v = Processar(H("5B 62") + kPos + H("32 03 07 0B 0000 00"));
  ASSERT_EQ(Funcoes(v), (std::vector<std::string>{"InformarDadosPeriodico", "AtualizarIDPacote"}));
  EXPECT_EQ(v[0].corpo["PossuiHistorico"], true);
  EXPECT_EQ(v[1].corpo["IDPacote"], 99999);
  EXPECT_EQ(v[1].destino, "DBDispositivosHistorico");
  // build flag clear and N = 0: the packet id
  v = Processar(H("5B 62") + kPos + H("32 03 07 0A 0000"));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].corpo["IDPacote"], 5);
  // zero coordinates: no position, the history block still goes on
  v = Processar(H("5B 62 0C 22 38 01 05 18 00000000 00000000 32 03 07 0A 0000"));
  EXPECT_EQ(Funcoes(v), std::vector<std::string>{"AtualizarIDPacote"});
}

TEST_F(Despachante, EventoComTemperatura) {
  struct Caso {
    const char* bytes;
    const char* info;
  };
  for (const Caso& c : {Caso{"FF38", "-20.00"}, Caso{"FEFF", "-25.70"}, Caso{"00FA", "25.00"}}) {
    auto v = Processar(H("5B 61") + kPos + H("32 03 07 09") + H(c.bytes));
    ASSERT_EQ(Funcoes(v), std::vector<std::string>{"InserirEvento"});
    EXPECT_EQ(v[0].corpo["IdentificadorEvento"], "9");
    EXPECT_EQ(v[0].corpo["InformacaoAdicional"], c.info);
  }
  auto v = Processar(H("5B 61") + kPos + H("32 03 07 01 00"));
  EXPECT_EQ(Funcoes(v), (std::vector<std::string>{"AtualizarStatusIgnicao", "InserirEvento"}));
  EXPECT_TRUE(Processar(H("5B 61") + kPos + H("32")).empty());  // 19 bytes or fewer: logged, nothing sent
}

TEST_F(Despachante, LocalizacaoEStatus) {
  std::string p = H("5B 0A") + kPos + H("32 03 07 04");
  p.resize(70, '\0');
  p[5] = static_cast<char>(0xC1);   // calibration state 11: nothing
  p[20] = 0x10;                     // ignition on
  p[56] = static_cast<char>(0xC0);  // bit 7 wins: download wanted
  p[68] = 0x05;
  auto v = Processar(p);
  ASSERT_EQ(Funcoes(v), (std::vector<std::string>{"InformarDadosPeriodico", "AtualizarStatusIgnicao",
                                                  "InserirPendenciaBaixaHistorico"}));
  EXPECT_EQ(v[0].corpo["Status"], true);
  EXPECT_EQ(v[0].corpo["Posicao"]["Tipo"], "S");
  EXPECT_EQ(v[1].corpo["StatusIgnicao"], 0);
  EXPECT_EQ(v[1].corpo["StatusSensor1"], "L");
  EXPECT_EQ(v[1].corpo["StatusSensor2"], "D");
  EXPECT_EQ(v[1].corpo["StatusSensor3"], "L");
}

TEST_F(Despachante, TempoRealEEntradasRuins) {
  std::string tr = H("5B 09");
  for (int i = 0; i < 3; ++i)
    tr += H("0A 0B 0C") + IntParaBytes(27600000, 4) + IntParaBytes(14100000, 4) + H("28 10 09");
  EXPECT_EQ(Processar(tr + H("01 02 03")).size(), 3u);
  for (const std::string& ruim : {H("5B 32 00"), H("5B"), std::string(), H("41 62"), H("5B 64 81"),
                                  H("5B 66 00 00 00 50"), H("5B 0F 01"), H("5B 03 00 09 01")})
    EXPECT_TRUE(Processar(ruim).empty());
}

// The core's settings: times are "hh:nn:ss" texts, read and written back as such, with their limits.
TEST(ConfiguracaoDoNucleo, TemposELimites) {
  struct Caso {
    std::vector<std::pair<std::string, std::string>> chaves;  // [Configuracao] / [HorarioVerao] keys
    double timeOutMin, timeOutDBMin;
    const char* timeOutGravado;  // nullptr: left as it was
    int fuso, tempoConsulta;
  };
  const Caso casos[] = {
      {{}, 5, 1, "00:05:00", -3, 1},
      {{{"TimeOut", "00:10:00"}, {"TimeOutDB", "00:00:30"}}, 10, 0.5, "00:10:00", -3, 1},
      {{{"TimeOut", "00:45:00"}, {"TimeOutDB", "00:10:00"}}, 30, 5, nullptr, -3, 1},
      {{{"TimeOut", "00:07"}, {"FusoHorarioPadrao", "12"}, {"TempoConsulta", "0"}}, 7, 1, "00:07:00", 12, 1},
      {{{"TimeOut", "0.00625"}, {"FusoHorarioPadrao", "13"}, {"TempoConsulta", "100"}}, 9, 1, "00:09:00", -3, 48},
      {{{"TimeOut", "dez minutos"}, {"TimeOutDB", "00:99"}}, 5, 1, "00:05:00", -3, 1},
  };
  for (const Caso& c : casos) {
    auto pasta = teste::PastaTemporaria("avl_config");
    plataforma::config::DefinirPastaPrograma(pasta);
    {
      plataforma::config::ArquivoIni ini(pasta / "PortaAVL.dat");
      for (auto& [k, v] : c.chaves) ini.GravarTexto(k == "TempoConsulta" ? "HorarioVerao" : "Configuracao", k, v);
      ini.Salvar();
    }
    {
      TOpcoesDM o;
      o.ArquivoDat = pasta / "PortaAVL.dat";
      TDMPrincipal dm(o);
      dm.DataModuleCreate();
      EXPECT_NEAR(dm.timeOut, c.timeOutMin / 1440, 1e-9) << c.chaves.size();
      EXPECT_NEAR(dm.timeOutDB, c.timeOutDBMin / 1440, 1e-9);
      EXPECT_EQ(dm.fusoHorarioPadrao, c.fuso);
      EXPECT_EQ(dm.tempoConsulta, c.tempoConsulta);
    }
    plataforma::config::ArquivoIni ini(pasta / "PortaAVL.dat");
    if (c.timeOutGravado)
      EXPECT_EQ(ini.LerTexto("Configuracao", "TimeOut"), c.timeOutGravado);
    else
      EXPECT_EQ(ini.LerTexto("Configuracao", "TimeOut"), "00:45:00");
    EXPECT_EQ(ini.LerInteiro("Configuracao", "FusoHorarioPadrao", 99), c.fuso);
    plataforma::config::DefinirPastaPrograma({});
  }
}

// The login record's texts (firmware, hardware, SIM, IMEI) are the unit's bytes: each becomes its
// Windows-1252 character, so a byte above 0x7F never reaches a JSON body as ill-formed text.
TEST(LoginDaUnidade, TextosDoRegistroComBytesAltos) {
  struct Captura : TProcessarPeriferico {
    void ProcessarItem(const TItemProcessar& i) override { Login(i); }
    void ProcessarLogin(const std::string&, const std::string& s, const std::string& im, int, int64_t,
                        const std::string& c, const std::string& h, const std::string& f) override {
      serie = s, imei = im, chip = c, hw = h, fw = f;
    }
    std::string serie, imei, chip, hw, fw;
  } cap;
  std::string m(67, ' ');
  m.replace(0, 2, H("5B 01"));
  m.replace(2, 8, "N0000001");
  m.replace(11, 4, H("56 91 80 31"));                 // firmware
  m.replace(16, 5, H("48 57 9F 8D 32"));              // hardware
  m.replace(24, 20, std::string(19, '8') + H("A9"));  // SIM
  m.replace(52, 15, std::string(14, '3') + H("81"));  // IMEI
  TItemProcessar it;
  it.Mensagem = m;
  cap.ProcessarItem(it);
  EXPECT_EQ(cap.serie, "N0000001");
  EXPECT_EQ(cap.fw, "V\u2018\u20AC1");
  EXPECT_EQ(cap.hw, "HW\u0178\u008D2");
  EXPECT_EQ(cap.chip, std::string(19, '8') + "\u00A9");
  EXPECT_EQ(cap.imei, std::string(14, '3') + "\u0081");
}

// A peripheral server's command thread inherits the core's encoding: the generic parameter kinds
// become the unit's bytes, and the retry time is read from the text.
TEST_F(Despachante, ComandoPerifericoCodificadoPelaBase) {
  struct ThreadPeriferico : TThreadProcessador {
    using TThreadProcessador::ProcessarComando;
    using TThreadProcessador::TThreadProcessador;
    bool Falhou() const { return fConversaoFalhou; }
  };
  auto param = [](const char* escala, const char* arred, int tamanho, const char* tipo, const char* valor) {
    return fmt::format("ESCALA={}\rARREDONDAMENTO={}\rTAMANHOBYTES={}\rTIPO_CAMPO={}\rVALOR={}\r", escala, arred,
                       tamanho, tipo, valor);
  };
  struct Caso {
    std::string parametros, bytes;
    double minutos;
  };
  const Caso casos[] = {
      {"TimeOut=00:10\rTotalParametros=1\r" + param("1:1", "P", 1, "S", "k16"), H("6B 10"), 10},
      {"TimeOut=00:03\rTotalParametros=2\r" + param("1:1", "P", 1, "S", "a0") + param("1:10", "P", 1, "B", "255"),
       H("61 00 19"), 3},
      {"TimeOut=01:00\rTotalParametros=1\r" + param("1:1", "A", 1, "B", "1:30"), H("5A"), 60},
      {"TimeOut=00:05\rTotalParametros=1\r" + param("2:1", "P", 2, "W", "300"), H("02 58"), 5},
      {"TimeOut=00:05\rTotalParametros=1\r" + param("1:1", "P", 5, "DH", "01/05/2024 12:34:56"), H("0C 22 01 05 18"),
       5},
      {"TimeOut=00:05\rTotalParametros=1\r" + param("1:1", "P", 3, "N", "1234"), H("12 34 FF"), 5},
      {"TimeOut=00:05\rTotalParametros=2\r" + param("1:1", "P", 1, "S", "x0") + param("1:1", "P", 8, "S", "Ação "),
       H("78 00 04") + "Acao", 5},
  };
  for (const Caso& c : casos) {
    ThreadPeriferico t(*dm);
    t.CodigoComando = 77;
    t.Parametros = c.parametros;
    t.ProcessarComando();
    EXPECT_FALSE(t.Falhou()) << c.parametros;
    EXPECT_EQ(BytesParaHex(t.DadosComando), BytesParaHex(c.bytes)) << c.parametros;
    EXPECT_NEAR(t.TempoReconexao, c.minutos / 1440.0, 1e-9) << c.parametros;
  }
  // A text that cannot be converted: nothing to write, and still the retry time.
  ThreadPeriferico t(*dm);
  t.Parametros = "TimeOut=00:07\rTotalParametros=1\r" + param("1:1", "P", 1, "S", "");
  t.ProcessarComando();
  EXPECT_TRUE(t.Falhou());
  EXPECT_TRUE(t.DadosComando.empty());
  EXPECT_NEAR(t.TempoReconexao, 7 / 1440.0, 1e-9);
}

// One running command per unit, whichever way the commands come: a second one for the unit gets
// no thread, and the running one is reported again as running ("E").
TEST_F(Despachante, SegundoComandoDaUnidadeNaoGanhaThread) {
  std::vector<Enviada> todas;
  auto recolher = [&] {
    auto v = Enviadas();
    todas.insert(todas.end(), v.begin(), v.end());
  };
  auto contar = [&](const std::string& funcao, int codigo, const char* status) {
    size_t n = 0;
    for (auto& e : todas)
      if (e.funcao == funcao && e.corpo.value("CodigoPendencia", 0) == codigo &&
          (!status || e.corpo.value("StatusPendencia", "") == status))
        ++n;
    return n;
  };
  auto pendencia = [](int codigo, const char* id) {
    auto l = std::make_unique<DBDispositivos_Intf::ListaNovasPendenciasDispositivos>();
    auto& c = l->Add();
    c.Codigo = codigo;
    c.NumeroSerie = "A0000005";
    c.IdentificadorComando = id;
    c.IdentificadorDispositivo = "00";
    c.Parametros = "TimeOut=00:10\rTotalParametros=0\r";
    return l;
  };
  dm->ProcessarComando(*pendencia(910, "220"), true);
  // running: it told the store and asked the tunnel for the unit
  ASSERT_TRUE(teste::Esperar([&] {
    recolher();
    for (auto& e : todas)
      if (e.funcao == "Solicitar") return true;
    return false;
  }));
  EXPECT_EQ(contar("AtualizarStatusPendencia", 910, "E"), 1u);
  const size_t antes = dm->ThreadsRegistradas();
  dm->ProcessarComando(*pendencia(911, "244"), true);
  recolher();
  EXPECT_EQ(dm->ThreadsRegistradas(), antes);
  EXPECT_EQ(contar("AtualizarStatusPendencia", 910, "E"), 2u);
  EXPECT_EQ(contar("AtualizarStatusPendencia", 911, nullptr), 0u);
  // "246" may run beside it
  dm->ProcessarComando(*pendencia(912, "246"), false);
  EXPECT_EQ(dm->ThreadsRegistradas(), antes + 1);
}

// A history or statistics packet handed over by the dispatcher: never taken by (nor cancelling) a
// running alarm download; on a replica only the unit itself (component 1) makes a local command.
TEST_F(Despachante, PacoteDeBaixaDoDespachante) {
  auto item = [](const std::string& serie, int periferico, const std::string& payload) {
    TItemProcessar it;
    it.Sender = "Tunel1";
    it.NumeroSerie = serie;
    it.Periferico = periferico;
    it.Mensagem = payload;
    it.TunelOrigem = "00";
    return it;
  };
  // an alarm download waiting for its packets on A0000006
  auto alarme = std::make_unique<DBDispositivos_Intf::ListaNovasPendenciasDispositivos>();
  auto& a = alarme->Add();
  a.Codigo = 920;
  a.NumeroSerie = "A0000006";
  a.IdentificadorComando = "246";
  a.IdentificadorDispositivo = "00";
  dm->ProcessarComando(*alarme, false);
  auto t = dm->ExisteComandoAlarme("A0000006");
  ASSERT_TRUE(t);
  proc->ProcessarItem(item("A0000006", 1, H("5B 08 0005 00 00 3C")));
  EXPECT_FALSE(t->CancelarAcumular);
  EXPECT_EQ(t->PacotesRecebidos, 0);

  // a replica for every unit: the packet of component 0 makes no command, of component 1 does
  dm->replicado = true;
  struct Caso {
    const char* serie;
    int periferico, codigo;
    size_t novas;
  };
  for (const Caso& c : {Caso{"A0000007", 0, 8, 0}, Caso{"A0000008", 1, 8, 1}, Caso{"A0000009", 1, 101, 1},
                        Caso{"A0000010", 12, 24, 0}}) {
    SCOPED_TRACE(c.serie);
    const size_t antes = dm->ThreadsRegistradas();
    std::string payload = H("5B") + static_cast<char>(c.codigo) + H("0005 00 00 3C");
    proc->ProcessarItem(item(c.serie, c.periferico, payload));
    EXPECT_EQ(dm->ThreadsRegistradas(), antes + c.novas);
  }
  dm->replicado = false;
}

TEST_F(Despachante, ChamadasDaLoja) {
  namespace dbd = uFuncoesDBD;
  dbd::DesconectarTodosVeiculos(dm->Canal(), "00", "10");
  dbd::TestarConexao(dm->Canal(), "00");
  DBDispositivos_Intf::TLocalizacaoZORO p;
  dbd::InformarDadosTempoReal(dm->Canal(), "A1", p);
  dbd::InserirComandoEstatistico(dm->Canal(), "A1", "00", "");
  auto v = Enviadas();
  ASSERT_EQ(v.size(), 5u);
  // the store reads the device type of the units to log off from "Mensagem"
  EXPECT_EQ(v[0].corpo["Mensagem"], "00");
  EXPECT_EQ(v[0].corpo["Tecnologia"], "10");
  EXPECT_EQ(v[1].destino, "DBDispositivos");
  EXPECT_EQ(v[2].destino, "DBDispositivosHistorico");
  EXPECT_EQ(v[3].corpo["Tecnologia"], "10");
  EXPECT_EQ(v[3].corpo["IdentificadorComando"], "200");
  EXPECT_EQ(v[4].corpo["Descricao"], "Baixa Estatistico - Status");
  EXPECT_EQ(v[4].corpo["IdentificadorTecnologia"], "10");
}

// The application server's command keys are BIGINTs: past 2^31 and 2^32 they reach the stores
// and the application server whole, or its command is never matched and goes out again.
TEST_F(Despachante, ChavesDeComandoInteirasNasChamadas) {
  namespace dbd = uFuncoesDBD;
  for (int64_t chave : {INT64_C(7), INT64_C(2147483647), INT64_C(2147483648), INT64_C(3000000000), INT64_C(4294967295),
                        INT64_C(4294967296), INT64_C(1) << 53}) {
    SCOPED_TRACE(chave);
    dbd::AtualizarStatusPendencia(dm->Canal(), chave, "E", "PortaAVL", 0, "A1", "00", "10");
    dbd::NotificarFinalizacaoBHR(dm->Canal(), "A1", chave);
    dbd::getDadosMensagem(dm->Canal(), chave);
    auto v = Enviadas();
    ASSERT_EQ(Funcoes(v),
              (std::vector<std::string>{"AtualizarStatusPendencia", "NotificarFinalizacaoBHR", "getDadosMensagem"}));
    EXPECT_EQ(v[0].corpo["CodigoPendencia"].get<int64_t>(), chave);
    EXPECT_EQ(v[1].corpo["CodigoComando"].get<int64_t>(), chave);
    EXPECT_EQ(v[2].corpo["CodigoComandoDispositivo"].get<int64_t>(), chave);
  }
}

TEST_F(Despachante, ListaDeConectadosEReplica) {
  TThreadListaAVL l;
  l.AdicionarListaConectados("T1", "A1");
  l.AdicionarListaConectados("T2", "A1");  // moves to T2
  l.RemoverListaConectados("T1", "A1");    // T1 does not list it: nothing changes
  l.TratarListaTemp();
  EXPECT_EQ(l.getTunel("A1"), "T2");
  EXPECT_EQ(l.Todos(), std::vector<std::string>{"A1"});

  EXPECT_FALSE(dm->VerificarReplicado("A1"));  // not a replica
  dm->replicado = true;
  EXPECT_TRUE(dm->VerificarReplicado("A1"));  // replica without a list: every unit is foreign
  DBDispositivos_Intf::ListaVeiculoCRC lista;
  lista.Add().NumeroSerie = "A1";
  dm->ReceberListaIgnorados(lista);
  EXPECT_FALSE(dm->VerificarReplicado("A1"));
  EXPECT_TRUE(dm->VerificarReplicado("A2"));
}

// A command for a unit whose tunnel is not known asks every tunnel; each answers, and only the
// unit's own says it holds it. One tunnel's "not here" arriving first must not end the command:
// the other's "here" takes it to that tunnel; when every known tunnel says "not here" it is refused.
TEST_F(Despachante, ComandoPerguntadoATodosOsTuneisEsperaODaUnidade) {
  struct Caso {
    const char* nome;
    int codigo;
    bool outroTemAUnidade;
  };
  // Two tunnels hold units, neither of them A0000007 yet.
  dm->AdicionarAVL("TunelA", "A0000091");
  dm->AdicionarAVL("TunelB", "A0000092");
  ASSERT_TRUE(teste::Esperar([&] { return dm->TuneisConhecidos() == 2; }));
  // The refused one first: the other's thread stays waiting for the store's text.
  for (const Caso& c : {Caso{"nenhum túnel tem", 921, false}, Caso{"o segundo túnel tem a unidade", 920, true}}) {
    SCOPED_TRACE(c.nome);
    std::vector<std::pair<std::string, Enviada>> todas;
    auto recolher = [&] {
      auto& f = *dm->Canal().Fila();
      auto lote = f.ProximoLote(1000, 1u << 30);
      f.Confirmar(lote.size());
      for (auto& i : lote)
        todas.push_back(
            {i->Destinatario, Enviada{i->TopicoEscrita, i->NomeFuncao,
                                      i->MensagemEnviada.empty() ? Json::object() : Json::parse(i->MensagemEnviada)}});
    };
    auto enviadas = [&](const std::string& funcao) {
      std::vector<std::string> destinatarios;
      for (auto& [d, e] : todas)
        if (e.funcao == funcao && e.corpo.value("CodigoComando", int64_t{0}) == c.codigo) destinatarios.push_back(d);
      return destinatarios;
    };
    auto l = std::make_unique<DBDispositivos_Intf::ListaNovasPendenciasDispositivos>();
    auto& p = l->Add();
    p.Codigo = c.codigo;
    p.NumeroSerie = "A0000007";
    p.IdentificadorComando = "220";
    p.IdentificadorDispositivo = "00";
    p.Parametros = "TimeOut=00:10\rTotalParametros=0\r";
    dm->ProcessarComando(*l, true);
    ASSERT_TRUE(teste::Esperar([&] {
      recolher();
      return !enviadas("Solicitar").empty();
    }));
    EXPECT_EQ(enviadas("Solicitar"), std::vector<std::string>{""}) << "asked of every tunnel";
    dm->ProcessarSolicitar(c.codigo, "A0000007", false, 10, 1, "TunelA");  // not here
    if (c.outroTemAUnidade) {
      // The other tunnel's answer may come a while after: the command still waits for it.
      EXPECT_FALSE(teste::Esperar([&] { return dm->ThreadsRegistradas() == 0; }, std::chrono::seconds(1)))
          << "the first tunnel's not-here ended the command";
      dm->ProcessarSolicitar(c.codigo, "A0000007", false, 10, 0, "TunelB");  // here, and free
      // Going on: the command's text is asked of the store before it is written to that tunnel.
      ASSERT_TRUE(teste::Esperar([&] {
        recolher();
        for (auto& [d, e] : todas)
          if (e.funcao == "getDadosMensagem" && e.corpo.value("CodigoComandoDispositivo", int64_t{0}) == c.codigo)
            return true;
        return false;
      })) << "the command was not taken on after the other tunnel's answer";
    } else {
      dm->ProcessarSolicitar(c.codigo, "A0000007", false, 10, 1, "TunelB");  // not here either
      // Refused once every known tunnel said so: the thread ends, nothing written.
      ASSERT_TRUE(teste::Esperar(
          [&] {
            recolher();
            return dm->ThreadsRegistradas() == 0;
          },
          std::chrono::seconds(20)));
      recolher();
      EXPECT_TRUE(enviadas("Escrever").empty());
    }
  }
}
