// The desktop client's main data module against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server):
//  - pushed tracking events: AoReceberListaPeriodicos of 100 positions through the data module
//    into a recording pump, events per second, beside the remote-call layer's bare event
//    delivery (a receiver and a sink of its own) on a second session, in the same run;
//  - login to a usable session (VerificarUsuario: login, session loads, permissions; then the
//    menu permissions and the notices the main window reads) beside the bare Login call of the
//    same user in the same run. Passwords are stored as the server stores them (210,000 rounds).
//
//   bench_cliente [runs=5]
#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;

namespace {

// Each Taxa call sends this many lists and waits for all of them, so with kPosicoes at 100 one
// measurement moves 200,000 positions to a single session.
constexpr int kEventos = 2000;
constexpr int kPosicoes = 100;
// The database update in main stores the hash of this password for every user, so the OPERADOR and
// ADMIN logins below both use it.
const std::string kSenha = "bancada-cliente";

// The salt is fixed (bytes 0, 7, 14 and so on up to 105), so the stored hash is the same on every
// run. It starts with a zero byte, which is kept because the string is built by length and not as
// C text.
std::string Hash(const std::string& senha) {
  std::string sal;
  for (int i = 0; i < 16; ++i) sal += static_cast<char>(i * 7);
  return plataforma::HashSenha(senha, sal, 210000);
}

// Opens a connection of its own for one statement and commits it, so the change is visible to the
// server's connections started later. If the statement throws, Commit is not reached.
void Executar(const std::string& texto, const std::string& sql) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  plataforma::bd::TTransacao t(b);
  b.ExecutarDireto(t, sql);
  t.Commit();
}

// Waits while the GUI thread's events run.
template <class C>
bool Esperar(C&& c, std::chrono::seconds limite = 120s) {
  // The condition is tested before the deadline, so one that already holds returns true at once,
  // without processing any event. A false result means the limit passed with the condition still
  // unmet.
  const auto fim = Relogio::now() + limite;
  while (!c()) {
    if (Relogio::now() > fim) return false;
    // The caller blocks the GUI thread here, so events queued to that thread run only through this
    // call; without it a delivery that depends on them would never be counted.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(100us);
  }
  return true;
}

struct Contador {
  // Taxa polls this count while deliveries may raise it from another thread, hence the atomics. It
  // is never reset and grows over all runs.
  std::atomic<int> listas{0};
  std::atomic<long> posicoes{0};
};

// The data module's pump: counts what it is handed.
struct BombaGravadora : cliente::IBombaEventosVeiculos {
  Contador c;
  // The empty handlers satisfy the interface and leave the counter alone, so no other kind of
  // event can end a wait in Taxa early.
  void AoAlterarDadosOperacao() override {}
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos*) override {}
  void AoAtualizarComandos(const sdb::ListaNovasPendencias*) override {}
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo*) override {}
  void AoAtualizarPlanos() override {}
  void AoAtualizarSetor(const sdb::TListaSetores*) override {}
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo*) override {}
  void AoFinalizarSetor(const sdb::TListaSetores*) override {}
  void AoIniciarSetor(const sdb::TListaSetores*) override {}
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes*) override {}
  void AoReceberListaPeriodicos(const tgr::ListaPontoPeriodico* l) override {
    // Positions are added before the list is counted, so whoever sees the new list count also
    // finds that list's positions included.
    c.posicoes += l->GetCount();
    ++c.listas;
  }
  void AoReceberMensagem(const sdb::ListaMensagens*) override {}
  void AoReceberPeriodicos(const tgr::TPontoPeriodico*) override {}
  void AoTratarMsg(const DataAbstract_Intf::StringArray*) override {}
  void AoAbrirSetor(const sdb::TListaSetores*) override {}
  void AoReceberNovaExportacao() override {}
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman*) override {}
  void AoAtualizarParciaisSetores(const sdb::TListaParciais*) override {}
};

// The bare layer: its own receiver with a sink that counts.
struct SinkNu : sdb::IEventosRastreamento {
  // The counting is the same as in BombaGravadora, so the handler costs the same on both sides and
  // the difference between the rates comes from the path to it.
  Contador c;
  void AoAlterarDadosOperacao() override {}
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos*) override {}
  void AoAlterarVeiculoOperacao() override {}
  void AoAtualizarComandos(const sdb::ListaNovasPendencias*) override {}
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo*) override {}
  void AoAtualizarPlanos() override {}
  void AoAtualizarSetor(const sdb::TListaSetores*) override {}
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo*) override {}
  void AoFinalizarSetor(const sdb::TListaSetores*) override {}
  void AoIniciarSetor(const sdb::TListaSetores*) override {}
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes*) override {}
  void AoReceberListaPeriodicos(const tgr::ListaPontoPeriodico* l) override {
    c.posicoes += l->GetCount();
    ++c.listas;
  }
  void AoReceberMensagem(const sdb::ListaMensagens*) override {}
  void AoReceberPeriodicos(const tgr::TPontoPeriodico*) override {}
  void AoTratarMsg(const DataAbstract_Intf::StringArray*) override {}
  void AoAbrirSetor(const sdb::TListaSetores*) override {}
  void AoReceberNovaExportacao() override {}
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman*) override {}
  void AoAtualizarParciaisSetores(const sdb::TListaParciais*) override {}
};

// Events per second of kEventos lists sent to `sessao` until `contador` saw them all.
double Taxa(dbclient::TdmPrincipal& ponte, const std::string& sessao, Contador& contador,
            const tgr::ListaPontoPeriodico& lista) {
  // Counters keep growing from run to run, so only the difference counts: in the second run antes
  // is 2000 and the wait ends when listas reaches 4000.
  const int antes = contador.listas;
  const auto t0 = Relogio::now();
  sdb::TEventosRastreamento_Writer w(ponte.ServidorRemoto()->Eventos());
  // Only this session is addressed, so the data module and the bare receiver are measured
  // separately even though both stay connected to the same server.
  w.SessionList = {sessao};
  // All the lists are sent before the wait begins, and no GUI events are processed between sends.
  // The clock is already running, so the sending is part of the measured time.
  for (int i = 0; i < kEventos; ++i) w.AoReceberListaPeriodicos("", &lista);
  if (!Esperar([&] { return contador.listas - antes >= kEventos; }))
    throw Exception(fmt::format("only {} of {} events arrived", contador.listas - antes, kEventos));
  // Reached only when every list arrived, so the rate covers sending and delivery together: 2000
  // lists in 0.5 s give 4000 events per second.
  return kEventos / std::chrono::duration<double>(Relogio::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, so there is always at least
  // one run and the medians have a value to work on.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Has to come before QApplication is constructed, which picks the platform plugin then. A value
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    const auto pasta = teste::PastaTemporaria("bench_cliente");
    std::filesystem::create_directories(pasta / "servidor");
    std::filesystem::create_directories(pasta / "cliente" / "imagens");
    plataforma::config::DefinirPastaPrograma(pasta / "servidor");
    const auto banco = teste::NovoBancoServidor("bench_cliente");
    const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                             "' seed '127.0.0.1:" + banco.string() + "' >/dev/null 2>&1";
    // The script's output is discarded, so its exit status is the only sign of failure, and a
    // database without the demonstration data would make the logins below fail.
    if (std::system(seed.c_str()) != 0) throw Exception("scripts/database.sh seed failed");
    const std::string texto = teste::TextoConexaoTcp(banco);
    Executar(texto, "UPDATE USUARIOS SET SENHA = '" + Hash(kSenha) + "'");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server is started.
    std::ofstream(pasta / "servidor" / "PonteCliente.con") << texto;
    // One port number goes into the server's settings, the client's settings and the bare
    // channels, so all of them meet at the same listener.
    const int porta = teste::PortaLivre();
    {
      plataforma::config::ArquivoIni dat(pasta / "servidor" / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(porta));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
      dat.Salvar();
    }
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, pasta / "servidor");
    {
      plataforma::config::ArquivoIni dat(pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
      dat.GravarTexto("ServidorDB", "Porta", std::to_string(porta));
      dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
      dat.Salvar();
    }
    // Builds an unattended module: the login request is answered with fixed credentials, and a
    // message box becomes an exception, so a run fails instead of waiting for a click. The
    // callbacks are set before Iniciar so that they are in place for whatever it raises.
    auto novoModulo = [&] {
      cliente::TOpcoesDM o;
      o.ArquivoConfiguracao = pasta / "cliente" / "CentralFrota.dat";
      o.PastaPrograma = pasta / "cliente";
      auto dm = std::make_unique<cliente::TdmPrincipal>(o);
      dm->PedirLogin = [](const cliente::TDadosLogin&) {
        return std::optional<cliente::TDadosLogin>(cliente::TDadosLogin{"DEMO", "OPERADOR", kSenha});
      };
      dm->Caixa = [](cliente::TTipoCaixa, const QString& t) {
        throw Exception("unexpected message: " + t.toStdString());
        // Never reached, but it gives the lambda an int result; with the throw alone its return
        // type would be void.
        return 0;
      };
      dm->Iniciar();
      return dm;
    };

    // ---- login to a usable session, beside the bare Login ----
    std::vector<double> tLogin, tNu, razoesLogin;
    for (int r = 0; r < rodadas; ++r) {
      // Created and initialised before the clock starts, so the login time leaves out construction
      // and Iniciar.
      auto dm = novoModulo();
      const auto t0 = Relogio::now();
      if (!dm->VerificarUsuario(1)) throw Exception("the login failed");
      const auto t1 = Relogio::now();
      int itens = 0;
      for (int tag = 1; tag <= 300; ++tag) itens += dm->VerificarPermissao(tag) ? 1 : 0;
      size_t avisos = 0;
      // The request for notices stays inside the measured time even when it fails; the count is
      // then left at 0 and the run goes on.
      try {
        avisos = dm->Informativos().size();
      } catch (const std::exception& e) {
        // A server without the notices' table: the window shows none.
        (void)e;
      }
      const auto t2 = Relogio::now();
      // The module is destroyed after t2 and before the bare login, so its teardown falls in
      // neither time.
      dm.reset();
      remoto::Canal canal(
          {.Host = "127.0.0.1", .Porta = static_cast<uint16_t>(porta), .TempoLimite = 20s, .Tls = teste::TlsTeste()});
      sdb::TServiceLogin_Proxy login(canal);
      // Connecting before n0 keeps the connection setup out of the bare time, which then covers
      // the Login call alone.
      canal.Conectar();
      const auto n0 = Relogio::now();
      if (!login.Login("OPERADOR%127.0.0.1 - bancada", kSenha, "DEMO")) throw Exception("bare login refused");
      const auto n1 = Relogio::now();
      const double ms = std::chrono::duration<double, std::milli>(t2 - t0).count();
      const double msNu = std::chrono::duration<double, std::milli>(n1 - n0).count();
      tLogin.push_back(ms);
      tNu.push_back(msNu);
      // Here a lower ratio is better: 300 ms against a bare 200 ms gives 1.50x, within the goal of
      // 2x.
      razoesLogin.push_back(ms / msNu);
      fmt::print(
          "run {}: login to a usable session {:.1f} ms (VerificarUsuario {:.1f} ms, {} menu items, {} notices), "
          "bare Login {:.1f} ms ({:.2f}x)\n",
          r + 1, ms, std::chrono::duration<double, std::milli>(t1 - t0).count(), itens, avisos, msNu, ms / msNu);
    }

    // ---- pushed positions through the data module, beside the bare layer ----
    tgr::ListaPontoPeriodico lista;
    // The list is filled once and sent by both sides in all runs, so the payload is identical.
    for (int i = 0; i < kPosicoes; ++i) {
      auto& p = lista.Add();
      p.CodigoVeiculo = i + 1;
      p.CodigoAVL = i + 1;
      p.Latitude = -25000000 + i;
      p.Longitude = -49000000 - i;
      p.Velocidade = 40;
      p.Logradouro = "RUA DA BANCADA";
    }
    auto dm = novoModulo();
    if (!dm->VerificarUsuario(1)) throw Exception("the login failed");
    dm->RegistrarEventoRastreamento();
    auto bomba = std::make_shared<BombaGravadora>();
    dm->DefinirBombaEventos(bomba);
    // Read after the login, since this is the session id that Taxa puts in SessionList to reach
    // the module.
    const std::string sessaoDm = dm->CanalTCP_DB().ClientId();

    remoto::Canal canal(
        {.Host = "127.0.0.1", .Porta = static_cast<uint16_t>(porta), .TempoLimite = 20s, .Tls = teste::TlsTeste()});
    remoto::ReceptorEventos receptor(canal);
    SinkNu sink;
    // The sink is registered before the receiver is activated, so the first event already finds
    // its handler.
    sdb::TEventosRastreamento_Invoker::Registrar(receptor, sink);
    sdb::TServiceLogin_Proxy login(canal);
    if (!login.Login("ADMIN%127.0.0.1 - bancada", kSenha, "DEMO")) throw Exception("bare login refused");
    receptor.Ativar();
    const std::string sessaoNu = canal.ClientId();

    std::vector<double> modulo, nu, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // Taxa returns only after all its lists were counted, so no deliveries of this side are left
      // to compete with the bare measurement that follows.
      const double a = Taxa(*ponte, sessaoDm, bomba->c, lista);
      const double b = Taxa(*ponte, sessaoNu, sink.c, lista);
      modulo.push_back(a);
      nu.push_back(b);
      // In this ratio higher is better: 3600 lists per second against 4000 bare gives 90%, above
      // the goal of 80%.
      razoes.push_back(a / b);
      fmt::print("run {}: {:.0f} lists of {} positions/s through the data module, {:.0f} bare ({:.0f}%)\n", r + 1, a,
                 kPosicoes, b, 100 * a / b);
    }
    // The ratio is the median of the per-run ratios and not the quotient of the two medians, so it
    // can differ from what the printed rates suggest.
    fmt::print(
        "AoReceberListaPeriodicos ({} positions): median {:.0f} events/s through the data module, {:.0f} bare; "
        "median ratio {:.0f}% (goal >= 80%)\n",
        kPosicoes, bench::Mediana(modulo), bench::Mediana(nu), 100 * bench::Mediana(razoes));
    fmt::print("Login to a usable session: median {:.1f} ms, bare Login {:.1f} ms; median ratio {:.2f}x (goal <= 2x)\n",
               bench::Mediana(tLogin), bench::Mediana(tNu), bench::Mediana(razoesLogin));
    // The module goes first, while the server still runs, and only then is the server stopped
    // through the same laco it was started with.
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_cliente: {}\n", e.what());
    return 1;
  }
  return 0;
}
