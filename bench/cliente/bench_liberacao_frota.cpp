// The fleet release panel's opening against PonteCliente on the local Firebird server (demo seed
// plus 2,000 sectors more on the user's agenda for today and 500 refused openings) and a customer
// integration service of this process exporting 2,000 work orders: the whole opening (the eight
// tables, the export list with its wait, the agenda's periods, the realised rows taken out, one
// sector look-up per nonconformity, the filter combos and the counters), beside the raw fetches
// and calls of the same rows in the same run (the same tables opened, the export list asked, one
// GetSetorControle per nonconformity). Medians of the runs with each run's ratio (goal: at most
// 1.5x).
//
//   bench_liberacao_frota [runs=5]
#include <QApplication>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/rastreamento/unAberturaSetores.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/IntegradorVarrel_Invk.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/ambiente.h"

namespace {

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;
// Starts an integration service inside the process, writes its port into the server's settings,
// and seeds agenda sectors, exports and refused openings whose codes fit together. Each run then
// times the panel being made and shown, and the same tables and calls made by hand, in alternating
// order. The order of the set-up matters: the integrator's port must be known before the server
// starts, and the user's vehicles must be loaded before an export list is asked for, since its
// rows are spread over them. The seeded counts decide how much work both sides do.
constexpr int kAgenda = 2000, kExportados = 2000, kInconformidades = 500;
const std::string kSenha = "bancada-liberacao";

// Answers the server's integration calls from memory. Only GetDadosSetor and GetSetoresPainel
// return data; the other look-ups return null or empty text. One instance is shared by all calls,
// and main fills its fields after the service has started.
struct Integrador : IntegradorVarrel_Intf::IServicoIntegrador {
  std::vector<std::string> veiculos;  // the user's vehicles' identifiers
  // Code of the first exported sector; main sets it to the first code of the seeded agenda
  // sectors.
  int primeiroSetor = 0;
  std::unique_ptr<sdb::TSetor> GetSetor(const std::string&, const std::string&) override { return nullptr; }
  std::string GetMotorista(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<sdb::TVeiculo> GetVeiculo(const std::string&, TDateTime, const std::string&) override {
    return nullptr;
  }
  // Any control gets an answer with a description made from it, so a look-up that arrives here is
  // never met with null.
  std::unique_ptr<sdb::TSetor> GetDadosSetor(const std::string& Controle, TDateTime) override {
    auto s = std::make_unique<sdb::TSetor>();
    s->Descricao = "SETOR " + Controle;
    s->Tipo = "1";
    return s;
  }
  // Builds a new list on each call, with sector codes from primeiroSetor up and controls from
  // 880000 to 881999. The vehicles take turns: with three of them, row 4 gets index 4 % 3 = 1.
  // veiculos must not be empty, or the remainder would divide by zero.
  std::unique_ptr<sdb::TListaSetores> GetSetoresPainel(int32_t, TDateTime Data) override {
    auto l = std::make_unique<sdb::TListaSetores>();
    for (int i = 0; i < kExportados; ++i) {
      auto& s = l->Add();
      s.Codigo = primeiroSetor + i;
      s.Controle = std::to_string(880000 + i);
      s.Descricao = fmt::format("BANCADA {}", i);
      s.Turno = i % 2 ? "MANHA" : "TARDE";
      // Drops the time of day, so each sector is planned for midnight of the date asked.
      s.DataHoraPrevisto = std::floor(Data);
      s.GetVeiculo().Identificador = veiculos[static_cast<size_t>(i) % veiculos.size()];
      s.GetVeiculo().Placa = "BCD0001";
    }
    return l;
  }
  bool TemNovaExportacao() override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Has to be set before QApplication is constructed, because Qt chooses its platform plugin
  // there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    // Held by a shared pointer that the service's factory also captures, so the vehicles and first
    // sector set further down are seen by later calls.
    auto falso = std::make_shared<Integrador>();
    remoto::Servidor integrador{remoto::ConfigServidor{}};
    auto svc = IntegradorVarrel_Intf::TServicoIntegrador_Invoker::Servico([falso](remoto::Chamada&) { return falso; });
    svc.Padrao = remoto::PoliticaSessao::Abre;
    integrador.RegistrarServico(std::move(svc));
    integrador.Iniciar();

    const auto b = bancada::PrepararBancoCliente("bench_liberacao_frota", kSenha);
    {
      // The port is read after Iniciar and saved before IniciarPonteCliente, so that the server
      // finds the integrator's address details in place when it starts.
      plataforma::config::ArquivoIni dat(b.Pasta / "servidor" / "PonteCliente.dat");
      dat.GravarTexto("AcessoRemoto", "PortaIntegrador", std::to_string(integrador.Porta()));
      dat.Salvar();
    }
    // The user follows the demonstration's control group (its vehicles).
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "SELECT 88000, CODIGO, 1 FROM USUARIOS WHERE NOME = 'ADMIN' AND CODIGOEMPRESA = 1");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();

    // Today's flags, the user's vehicles and one agenda sector to copy.
    static const char* const kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the others,
    // which matches kDias. A Wednesday gives 3, QUARTA.
    const int dia = QDate::currentDate().dayOfWeek() % 7;
    // Sets the user and seven day flags, with 'T' for today alone. The raw side uses it to open
    // the pending agenda.
    auto agenda = [&](tabelas::Tabela& t) {
      t.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
      for (int i = 0; i < 7; ++i) t.DefinirParametro(kDias[i], std::string(i == dia ? "T" : "F"));
    };
    // Read once, outside the clocks: the identifiers go to the exported rows and the codes to the
    // refused openings below.
    tabelas::Tabela veiculos("PainelAbertura.VeiculosUsuario", fonte);
    veiculos.Abrir();
    std::vector<int64_t> codigos;
    for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo()) {
      falso->veiculos.push_back(veiculos.ValorCampo("IDENTIFICADOR").ComoTexto());
      codigos.push_back(veiculos.ValorCampo("CODIGO").ComoInteiro());
    }
    // Both uses of the vehicles take a remainder by their number, so an empty list has to stop the
    // bench here.
    if (codigos.empty()) throw Exception("the user has no vehicle");
    // The same base as the sectors inserted next, so the 2,000 exports carry the codes of the
    // 2,000 sectors left waiting on the agenda.
    falso->primeiroSetor = 880000;
    // A sector group of the user's with 2,500 sectors of one operation on an agenda of every day; the
    // last 500 were refused today (so 2,000 wait on the agenda).
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE O INTEGER; DECLARE T INTEGER; BEGIN "
            "SELECT FIRST 1 CODIGO FROM OPERACOES ORDER BY CODIGO INTO O; "
            "SELECT FIRST 1 CODIGO FROM SETORES_TIPO ORDER BY CODIGO INTO T; "
            "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (88000, {0}, "
            "'BANCADA', 'F'); "
            "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (88000, 88000, {1}); "
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (88000, {0}, "
            "'MACRO BANCADA', 'F'); "
            "INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, CODIGOEMPRESA, APAGADO) VALUES (88000, "
            "'MANHA', TIMESTAMP '2024-01-01 06:00:00', TIME '12:00:00', {0}, 'F'); "
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (88000, "
            "'DIARIA BANCADA', {0}, 'F'); "
            "INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, SEGUNDA, TERCA, "
            "QUARTA, QUINTA, SEXTA, SABADO, DOMINGO, APAGADO) VALUES (88000, 88000, 88000, 'T', 'T', 'T', "
            "'T', 'T', 'T', 'T', 'F'); "
            "WHILE (I < {2}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES "
            "(880000 + :I, 88000, :T, 'BANCADA ' || :I, 'B' || :I, 'F'); "
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES "
            "(880000 + :I, :O, 880000 + :I, 88000); "
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES "
            "(880000 + :I, 88000, 880000 + :I); "
            "I = I + 1; END END",
            dm->CodigoEmpresa(), dm->CodigoUsuario(), kAgenda + kInconformidades));
    // The refused sectors follow the waiting ones: i = 0 is sector 880000 + 2000 = 882000 and i =
    // 499 is 882499. Their controls start at 890000, clear of the exported ones. DATA_EXECUCAO is
    // today at midnight, the value the tables opened by DATA are asked for.
    for (int i = 0; i < kInconformidades; ++i)
      bancada::ExecutarSql(
          b.Texto,
          fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, "
                      "DATA_EXECUCAO, DATAHORA_INICIO, STATUS_ABERTURA) VALUES ({}, {}, {}, '{}', "
                      "CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP, '1')",
                      890000 + i, 880000 + kAgenda + i, codigos[static_cast<size_t>(i) % codigos.size()], 890000 + i));

    std::vector<double> tPainel, tBruto, razoes;
    int linhasAgenda = 0, linhasExportacao = 0;
    for (int r = 0; r < rodadas; ++r) {
      double msPainel = 0, msBruto = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // True for the first side on even runs and for the second on odd ones, so the panel and
        // the raw calls take turns at going first.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto a = Relogio::now();
          // The clock covers the constructor and show(). No events are processed before it stops,
          // so only work done by the time show() returns is counted.
          auto tela = std::make_unique<cliente::TfrmAberturaSetores>(nullptr, *dm);
          tela->show();
          const auto z = Relogio::now();
          msPainel = bancada::Ms(a, z);
          // Read after the clock, and overwritten in each run: the summary shows the counts of the
          // last panel opened.
          linhasAgenda = tela->qryAgendaPendente.QuantidadeRegistros();
          linhasExportacao = tela->qryExportadoPendente.QuantidadeRegistros();
        } else {
          const auto a = Relogio::now();
          const double hoje = std::floor(plataforma::Agora());
          tabelas::Tabela tipos("PainelAbertura.TiposSetores", fonte), vu("PainelAbertura.VeiculosUsuario", fonte),
              abertos("PainelAbertura.SetoresAbertos", fonte), realizados("PainelAbertura.SetoresRealizados", fonte),
              pendentes("PainelAbertura.SetoresPendentes", fonte), inc("PainelAbertura.SetoresInconformidades", fonte);
          tipos.Abrir();
          vu.Abrir();
          abertos.DefinirParametro("DATA", hoje);
          abertos.Abrir();
          realizados.DefinirParametro("DATA", hoje);
          realizados.Abrir();
          // Needs the same user and day flags as the agenda seeded above, or a different number of
          // rows would be fetched.
          agenda(pendentes);
          pendentes.Abrir();
          auto lista = dm->ServidorDB().GetSetoresExportadosPainel(dm->CodigoEmpresa(), plataforma::Agora());
          inc.DefinirParametro("DATA", hoje);
          inc.Abrir();
          // One remote call per row of the nonconformities table, made one after another with the
          // results dropped; the round trips are what is being timed.
          for (inc.Primeiro(); !inc.Eof(); inc.Proximo())
            dm->ServidorDB().GetSetorControle(inc.ValorCampo("CONTROLE").ComoTexto(), hoje);
          msBruto = bancada::Ms(a, Relogio::now());
          // Checked after the clock. The list is tested for null first, and -1 in the message
          // means that no list came back.
          if (!lista || lista->GetCount() != kExportados)
            throw Exception(fmt::format("the export list has {} rows", lista ? lista->GetCount() : -1));
        }
      }
      tPainel.push_back(msPainel);
      tBruto.push_back(msBruto);
      razoes.push_back(msPainel / msBruto);
    }
    // The ratio is the median of the runs' own ratios, not one median over the other. Runs of
    // 30/20, 40/40 and 50/25 ms give 1.50x, while the medians 40 and 25 would give 1.60x.
    std::printf(
        "release panel opening (%d agenda rows, %d exports, %d nonconformities): %.1f ms; raw fetches and calls "
        "%.1f ms; ratio %.2fx (medians of %d runs; goal <= 1.5x)\n",
        linhasAgenda, linhasExportacao, kInconformidades, bench::Mediana(tPainel), bench::Mediana(tBruto),
        bench::Mediana(razoes), rodadas);
    // Stops the integrator explicitly; the client and then the server are released when the block
    // ends, in reverse order of their declaration.
    integrador.Parar();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_liberacao_frota: %s\n", e.what());
    return 1;
  }
  return 0;
}
