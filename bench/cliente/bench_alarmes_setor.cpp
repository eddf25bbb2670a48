// The single-sector screen's "Validar Todos Alarmes" against PonteCliente (in this process,
// loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): 1,000 alarms
// of vehicle 7 in treatment, finalised from the screen (the list read, batches of 100, each
// answer waited for, the grid emptied), beside the same FinalizarTodosAlarmesSetor calls made
// alone with their lists built before the clock starts, in the same run. Each round reserves the
// alarms again; the two sides alternate first. Goal: at most 1.3x.
//
//   bench_alarmes_setor [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/unRastreamentoSetor.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/setores/suporte_setores_dia.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;
using cliente::TfrmRastreamentoSetor;
namespace sdb = ServidorDataBase_Intf;
namespace sda = ServidorDataBase_Async;

namespace {

// Their codes run from 82800001 to 82801000. The reopening and the final count both cover 82800001
// to 82809999, so above 9,999 alarms those two ranges would have to grow as well.
constexpr int kAlarmes = 1000;
const std::string kSenha = "bancada-alarmes-setor";

// The vehicle's alarms pending again, none held.
void Reabrir(const std::string& texto) {
  // Clears the user and the end time along with the status, since the previous side left the
  // alarms treated and finalised. The code range keeps every other alarm out of it.
  bancada::ExecutarSql(texto,
                       "UPDATE VEICULOS_ALARMES SET STATUS = 'P', CODIGOUSUARIO = NULL, DATAHORA_TERMINO = NULL "
                       "WHERE CODIGO BETWEEN 82800001 AND 82809999");
}

// The reservation for the side that works without the screen: the call is sent, its answer awaited
// and then retrieved. False means the server refused, and the caller gives up.
bool Reservar(cliente::TdmPrincipal& dm) {
  auto p = sda::CoServidorAlarme_Async::Create(dm.CanalTCP_DB());
  p->Invoke_TratarAlarmeSetor(7, 7, 1);
  return cliente::AguardarERecuperar(*p, std::chrono::milliseconds(5), cliente::EsperaMensagens::Com,
                                     [](sda::IServidorAlarme_Async& x) { return x.Retrieve_TratarAlarmeSetor(); });
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_alarmes_setor", kSenha);
    const std::string& texto = b.Texto;
    {
      // Cuts the database path out of the connection text: 9 is the length of "DATABASE=". In
      // "X=1;DATABASE=/tmp/b.fdb;Y=2", i is 4 and f is 23, so 10 characters are taken from
      // position 13. If the path is the last item, f is npos and substr takes all that is left.
      const auto i = texto.find("DATABASE="), f = texto.find(';', i);
      const std::string banco = texto.substr(i + 9, f - i - 9);
      // The quotes keep a path with spaces as one argument. The script's output is dropped, so a
      // failure shows only through its exit code and the exception below.
      const std::string demo = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                               "' demo '127.0.0.1:" + banco + "' 1 >/dev/null 2>&1";
      if (std::system(demo.c_str()) != 0) throw Exception("scripts/database.sh demo failed");
    }
    // A TDateTime counts days, with the time of day as the fraction, so floor gives today's
    // midnight: 45000.75 becomes 45000.
    const TDateTime hoje = std::floor(plataforma::Agora());
    for (const auto& sql : teste_setores::ComandosSetoresDia(hoje)) bancada::ExecutarSql(texto, sql);
    // Event 20002 is the one all the alarms inserted below refer to; it is marked here as one that
    // notifies the sector screens.
    bancada::ExecutarSql(texto, "UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_SETORES = 'T' WHERE CODIGO = 20002");
    // Takes the alarms vehicle 7 already had out of the pending ones, so that the treatment holds
    // exactly the 1,000 seeded next. It has to come before that insert, whose rows are pending too
    // and would be caught as well.
    bancada::ExecutarSql(texto, "UPDATE VEICULOS_ALARMES SET STATUS = 'X' WHERE CODIGOVEICULO = 7 AND STATUS = 'P'");
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {0}) DO BEGIN "
                           "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, "
                           "CODIGOEMPRESA, CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, "
                           "VELOCIDADE, STATUS, NIVELACESSO, MOTORISTA) VALUES (82800000 + :I, 7, 7, 7, 1, 1, 20002, "
                           "CURRENT_TIMESTAMP, -23495000, -46595000, 70, 'P', 1, 'MOT'); I = I + 1; END END",
                           kAlarmes));

    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    // The pages are copied to a folder of this bench, and the configuration written below points
    // the client there. It is saved before the screen is built.
    const auto paginas = teste::PastaTemporaria("bench_alarmes_setor_paginas") / "html";
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, paginas, std::filesystem::copy_options::recursive);
    {
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarTexto("WebGoogle", "Host", paginas.string());
      ini->GravarTexto("Mapa", "TilesSatelite", "");
      ini->Salvar();
    }
    // The screen of S1 with vehicle 7's row, as the sector screen hands it over.
    auto tela = std::make_unique<TfrmRastreamentoSetor>(nullptr, *dm);
    tela->setProperty("CodigoSetor", 71001);
    tela->setProperty("CodigoOperacao", 1);
    tela->setProperty("Cor", QStringLiteral("\"#008000\""));
    tela->resize(900, 700);
    tela->show();
    // The map page loads on its own time, so the bench waits, up to 300 seconds, until the screen
    // reports it ready. No run starts on a page still loading.
    if (!bench_paginas::Esperar([&] { return tela->MapaPronto(); }, std::chrono::seconds(300)))
      throw Exception("the single-sector screen did not draw");
    // A local table with one row, in the layout CamposSetores gives, stands in for the sector
    // screen's own. The vehicle object passed with it is moved, so the screen owns it from then
    // on.
    tabelas::Tabela linha("cdsSetores");
    linha.CriarLocal(cliente::setores::CamposSetores());
    linha.Acrescentar();
    linha.DefinirValor("Codigo", 1);
    linha.DefinirValor("CodigoVeiculo", 7);
    linha.DefinirValor("CodigoDispositivo", 7);
    linha.DefinirValor("Identificador", "007");
    linha.DefinirValor("NrAlarmes", kAlarmes);
    linha.Gravar();
    tela->AdicionarVeiculo(linha, std::make_unique<cliente::web::TVeiculoGoogle>(7, 0));
    // Answers the request for a justification at once, keeping the description it is given, so no
    // one has to type during the timed call. The text is the same "BANCADA" that the other side
    // sends.
    tela->Justificar = [](const QString& d) -> std::optional<TfrmRastreamentoSetor::TJustificativa> {
      return TfrmRastreamentoSetor::TJustificativa{d, "BANCADA"};
    };
    teste_cliente::TRespondedor caixas;

    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Each side finalises all the alarms, so they are reopened before every side and not just
        // once per run. This stays outside the clock.
        Reabrir(texto);
        // True for the first side of even runs and the second side of odd ones.
        const bool pelaTela = (lado == 0) == (r % 2 == 0);
        if (pelaTela) {
          // The screen first learns that its vehicle has 1,000 alarms, then takes them into
          // treatment. Both steps come before the clock starts, as the reservation does on the
          // other side.
          tela->AtualizarAlarmesVeiculo(7, kAlarmes, "");
          tela->actTratarAlarmesExecute();
          // With fewer alarms held, the screen would have less to finalise than the plain calls,
          // and the ratio would mean nothing.
          if (!tela->TratandoAlarmes || tela->NrAlarmesTratamento != kAlarmes)
            throw Exception(fmt::format("the treatment holds {} alarms", tela->NrAlarmesTratamento));
          // The same "F" the plain calls send, and the status the count after each side looks for.
          tela->StatusTratamento = "F";
          // Covers the whole action: the screen reads its list and fills its batches within this
          // time, which the other side does beforehand.
          const auto a = Relogio::now();
          tela->actTratarTodosAlarmesExecute();
          msTela = bancada::Ms(a, Relogio::now());
          // Still in treatment here would mean the action came back before finishing, and the time
          // would be too short.
          if (tela->TratandoAlarmes) throw Exception("the treatment did not end");
        } else {
          if (!Reservar(*dm)) throw Exception("TratarAlarmeSetor refused");
          // Read after the reservation and before the clock. Vehicle, unit and operation are those
          // of the seeded alarms.
          tabelas::Tabela lista("RastreamentoSetor.FinalizarAlarmes.ListaAlarmes", dm->RemoteAdapterAlarmes());
          lista.DefinirParametro("CODIGOOPERACAO", 1);
          lista.DefinirParametro("CODIGOVEICULO", 7);
          lista.DefinirParametro("CODIGOAVL", 7);
          lista.Abrir();
          // Owns the batches until all the calls are done; the calls get plain pointers to them.
          std::vector<std::unique_ptr<sdb::ListaAvisoNovosAlarmes>> lotes;
          for (lista.Primeiro(); !lista.Eof(); lista.Proximo()) {
            // Starts a batch when there is none or the last one is full. 1,000 rows make 10
            // batches of 100; a row more would open an eleventh with a single alarm.
            if (lotes.empty() || lotes.back()->GetCount() == 100)
              lotes.push_back(std::make_unique<sdb::ListaAvisoNovosAlarmes>());
            auto& x = lotes.back()->Add();
            x.CodigoVeiculo = 7;
            x.CodigoDispositivo = 7;
            x.CodigoOperacao = 1;
            x.CodigoEmpresa = 1;
            x.CodigoAlarmeVeiculo = lista.ValorCampo("CODIGO").ComoInteiro();
            x.CodigoAlarmeEvento = static_cast<int32_t>(lista.ValorCampo("CODIGOALARMEEVENTO").ComoInteiro());
            x.Prioridade = static_cast<int32_t>(lista.ValorCampo("PRIORIDADE").ComoInteiro());
            x.NivelAcesso = static_cast<int32_t>(lista.ValorCampo("NIVEL_ACESSO").ComoInteiro());
            x.NotificarRastVeiculos = lista.ValorCampo("NOTIFICAR_RAST_GERAL").ComoTexto();
            x.NotificarRastSetores = lista.ValorCampo("NOTIFICAR_RAST_SETORES").ComoTexto();
          }
          auto p = sda::CoServidorAlarme_Async::Create(dm->CanalTCP_DB());
          const auto a = Relogio::now();
          // One batch at a time: each answer is awaited and retrieved before the same proxy sends
          // the next, as the screen does. Sending them together would compare different work.
          for (const auto& l : lotes) {
            p->Invoke_FinalizarTodosAlarmesSetor("", "BANCADA", l.get(), "F");
            cliente::AguardarResposta(*p, std::chrono::milliseconds(100), cliente::EsperaMensagens::Com);
            p->Retrieve_FinalizarTodosAlarmesSetor();
          }
          msSozinho = bancada::Ms(a, Relogio::now());
        }
        {
          // Asks the database itself, over a connection and transaction opened after the side has
          // finished, whether any seeded alarm is not finalised. This covers both sides and is not
          // timed.
          plataforma::bd::TBancoDados bd(
              plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
          plataforma::bd::TTransacao t(bd);
          plataforma::bd::TComando q(t,
                                     "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 82800001 AND "
                                     "82809999 AND STATUS <> 'F'");
          // COUNT gives a single row even when nothing matches, so "0" is the good result;
          // anything else stops the bench with the number left.
          q.Executar();
          if (q.Proximo() && q.Campo(0u).AsString() != "0")
            throw Exception(fmt::format("{} alarms left open", q.Campo(0u).AsString()));
        }
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      // Screen over plain calls within the same run: 1.3 means that reading the list, building the
      // batches and emptying the grid add 30% to the calls.
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: from the screen {:.1f} ms, the calls alone {:.1f} ms ({:.2f}x)\n", r + 1, msTela, msSozinho,
                 msTela / msSozinho);
    }
    fmt::print(
        "Finalising {} alarms: from the screen median {:.1f} ms, the same FinalizarTodosAlarmesSetor calls alone "
        "{:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kAlarmes, bench::Mediana(tTela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The screen was built on *dm and goes first, then the client, and the bridge only once no one
    // is connected through dm.
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // Refused reservations, alarms left open and a failed demo script all end here, with exit code
    // 1 and no summary.
    fmt::print(stderr, "bench_alarmes_setor: {}\n", e.what());
    return 1;
  }
  return 0;
}
