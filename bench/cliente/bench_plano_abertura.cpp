// Opening a travel plan in its editor, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): a model plan of 500 control
// posts (a quarter with a time programming), 100 fences of 100 vertices, 100 routes of 50 points
// and 200 scripts of two commands with two parameters each, from the editor's construction to its
// loading's end (the plan with its fourteen details in one answer, the lookups, the general
// settings against their templates, the technology's peripherals, the scripts associated and the
// event trees built), beside the same remote fetches made alone in the same run. The map tab's
// page is not part of it (its drawing has a benchmark of its own).
//
//   bench_plano_abertura [runs=5]
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using Relogio = std::chrono::steady_clock;
using tabelas::Tabela;
using tabelas::Valor;

constexpr const char* kSenha = "senha";
constexpr int kPlano = 69501, kOperacao = 1, kTecnologia = 1;
constexpr int kPostos = 500, kCercas = 100, kVertices = 100, kRotas = 100, kPontosRota = 50, kScripts = 200;

Valor V(long long v) { return Valor(v); }

std::vector<std::string> Plano() {
  return {
      fmt::format("INSERT INTO PLANOS (CODIGO, DESCRICAO, DATAHORA_CRIACAO, CODIGOPLANOSSTATUS, APAGADO, "
                  "CODIGOOPERACOES, CODIGOEMPRESA, UTILIZAR_ESCALAS) VALUES ({}, 'PLANO BANCADA', CURRENT_TIMESTAMP, "
                  "0, 'F', {}, 1, 'T')",
                  kPlano, kOperacao),
      // Scripts 6950000.., their commands 6960000.. (two each), parameters 6970000.. (two each).
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C INTEGER; DECLARE P INTEGER; BEGIN WHILE (I < {1}) "
                  "DO BEGIN INSERT INTO SCRIPTS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, IDENTIFICADOR_DISPOSITIVO) "
                  "VALUES (6950000 + :I, {0}, 'S' || :I, '00'); C = 0; WHILE (C < 2) DO BEGIN INSERT INTO "
                  "SCRIPTS_COMANDOS (CODIGO, CODIGOSCRIPT, IDENTIFICADOR_COMANDO, IDENTIFICADOR_PERIFERICO) VALUES "
                  "(6960000 + :I * 2 + :C, 6950000 + :I, 'BZ', '00'); P = 0; WHILE (P < 2) DO BEGIN INSERT INTO "
                  "SCRIPTS_COMANDOS_PARAMETROS (CODIGO, CODIGOSCRIPTCOMANDO, INDICE, VALOR, ESCALA, ARREDONDAMENTO, "
                  "TAMANHOBYTES, TIPO_CAMPO) VALUES (6970000 + (:I * 2 + :C) * 2 + :P, 6960000 + :I * 2 + :C, :P, "
                  "'7', '1', 'N', 2, 'I'); P = P + 1; END C = C + 1; END I = I + 1; END END",
                  kPlano, kScripts),
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {1}) DO BEGIN INSERT INTO "
                  "PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, RAIO, APAGADO, "
                  "PONTOPARADA, CHECKPOINT, NOTIFICACAO_ENTRADASAIDA, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) VALUES "
                  "(6950000 + :I, {0}, 'POSTO ' || :I, -23600000 + MOD(:I, 25) * 8000, -46700000 + (:I / 25) * 8000, "
                  "25 + MOD(:I, 31) * 25, 'F', 'F', 'T', 'F', 6950000 + MOD(:I, {2}), NULL); IF (MOD(:I, 4) = 0) "
                  "THEN INSERT INTO PLANOS_PROGRAMACAOHORARIO (CODIGO, CODIGOPLANOSPONTOS, PERMANENCIA, TOLERANCIA) "
                  "VALUES (6950000 + :I, 6950000 + :I, 10, 5); I = I + 1; END END",
                  kPlano, kPostos, kScripts),
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; BEGIN WHILE (I < {1}) DO BEGIN INSERT "
                  "INTO PLANOS_CERCAS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA) "
                  "VALUES (6950000 + :I, {0}, 'CERCA ' || :I, 6950000 + :I, NULL); J = 0; WHILE (J < {2}) DO BEGIN "
                  "INSERT INTO PLANOS_CERCASPONTOS (CODIGO, CODIGOCERCA, X, Y) VALUES (69500000 + :I * {2} + :J, "
                  "6950000 + :I, -46700000 + :J * 100, -23600000 + :I * 100); J = J + 1; END I = I + 1; END END",
                  kPlano, kCercas, kVertices),
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; BEGIN WHILE (I < {1}) DO BEGIN INSERT "
                  "INTO PLANOS_ROTAS (CODIGO, CODIGOPLANO, DESCRICAO, CODIGOSCRIPTENTRADA, CODIGOSCRIPTSAIDA, LARGURA) "
                  "VALUES (6950000 + :I, {0}, 'ROTA ' || :I, NULL, 6950000 + :I, 100); J = 0; WHILE (J < {2}) DO "
                  "BEGIN INSERT INTO PLANOS_ROTASPONTOS (CODIGO, CODIGOPLANOROTA, X, Y) VALUES (69500000 + :I * {2} "
                  "+ :J, 6950000 + :I, -46600000 + :J * 400, -23500000 + :I * 200); J = J + 1; END I = I + 1; END END",
                  kPlano, kRotas, kPontosRota),
  };
}

// The editor's fetches, made alone: the plan with its details in one answer, the lookups, the
// technology's device types with each one's settings template, and the peripherals.
int Buscas(cliente::TdmPrincipal& dm) {
  const auto fonte = std::static_pointer_cast<tabelas::FonteDados>(dm.RemoteAdapterPlanoViagem());
  Tabela plano("PlanoViagem.Edita", fonte);
  std::vector<std::unique_ptr<Tabela>> detalhes;
  const auto detalhe = [&](const char* nome, Tabela& mestre, const char* campo) -> Tabela& {
    detalhes.push_back(std::make_unique<Tabela>(nome, fonte));
    detalhes.back()->DefinirMestre(mestre, "CODIGO", campo);
    return *detalhes.back();
  };
  Tabela& cercas = detalhe("PlanoViagem.PlanosCercas", plano, "CODIGOPLANOVIAGEM");
  detalhe("PlanoViagem.PlanosCercasPontos", cercas, "CODIGOCERCA");
  Tabela& rotas = detalhe("PlanoViagem.PlanosRotas", plano, "CODIGOPLANO");
  detalhe("PlanoViagem.PlanosRotasPontos", rotas, "CODIGOPLANOROTA");
  Tabela& postos = detalhe("PlanoViagem.PlanosPontosVirtuais", plano, "CODIGOPLANOVIAGEM");
  detalhe("PlanoViagem.PlanosProgramacaoHorario", postos, "CODIGOPLANOSPONTOS");
  detalhe("PlanoViagem.PlanosTurnos", postos, "CODIGOPONTOVIRTUAL");
  Tabela& eventos = detalhe("PlanoViagem.PlanosEventos", plano, "CODIGOPLANO");
  detalhe("PlanoViagem.PlanosEventosParametros", eventos, "CODIGOPLANOEVENTO");
  Tabela& scripts = detalhe("PlanoViagem.Scripts", plano, "CODIGOPLANOVIAGEM");
  Tabela& comandos = detalhe("PlanoViagem.ScriptsComandos", scripts, "CODIGOSCRIPT");
  detalhe("PlanoViagem.ScriptsComandosParametros", comandos, "CODIGOSCRIPTCOMANDO");
  detalhe("PlanoViagem.PlanosConfiguracoesGerais", plano, "CODIGOPLANOVIAGEM");
  detalhe("PlanoViagem.PlanosParceiros", plano, "CODIGOPLANO");
  plano.DefinirParametro("CODIGO", V(kPlano));
  plano.Abrir();
  Tabela dados("PlanoViagem.DadosVeiculo", fonte);
  dados.DefinirParametro("CODIGOVEICULO", V(0));
  dados.DefinirParametro("CODIGODISPOSITIVO", V(0));
  dados.Abrir();
  Tabela disponiveis("PlanoViagem.ParceirosDisponiveisPlano", fonte);
  disponiveis.DefinirParametro("CODIGOEMPRESA", V(1));
  disponiveis.DefinirParametro("CODIGOPLANO", V(kPlano));
  disponiveis.Abrir();
  Tabela dispositivos("PlanoViagem.VeiculosDispositivos", fonte);
  dispositivos.DefinirParametro("CODIGOVEICULO", V(0));
  dispositivos.Abrir();
  Tabela motoristas("PlanoViagem.Motoristas", fonte);
  motoristas.DefinirParametro("CODIGOEMPRESA", V(1));
  motoristas.Abrir();
  Tabela tipos("PlanoViagem.ListaPerifericosTecnologia", fonte);
  tipos.DefinirParametro("CODIGOTECNOLOGIA", V(kTecnologia));
  tipos.Abrir();
  for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
    Tabela modelo("PlanoViagem.TipoDispositivoConfiguracoesGerais", fonte);
    modelo.DefinirParametro("CODIGOTIPO_DISPOSITIVO", tipos.ValorCampo("CODIGOTIPODISPOSITIVO"));
    modelo.Abrir();
  }
  auto perifericos = dm.ServidorPlanoViagem().ListaPerifericoTecnologia(kOperacao, kTecnologia, dm.CodigoEmpresa());
  return postos.Ativa() ? detalhes[4]->QuantidadeRegistros() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_plano_abertura", kSenha);
    for (const std::string& sql : Plano()) bancada::ExecutarSql(bd.Texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // The peripherals through the client's service, as the program's data module hands them over.
    cliente::TfrmPlanoViagemEdita::FontePerifericos() =
        [&](bool, int tecnologia, int, int operacao,
            const std::string&) -> std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> {
      auto l = dm->ServidorPlanoViagem().ListaPerifericoTecnologia(operacao, tecnologia, dm->CodigoEmpresa());
      if (!l) l = std::make_unique<ServidorDataBase_Intf::ListaPerifericos>();
      // The demo seed's technology lists no command: the scripts' peripheral is added to the
      // server's answer, so that every script command resolves as in a configured fleet.
      auto& p = l->Add();
      p.Codigo = 69501;
      p.Descricao = "BANCADA";
      p.Apelido = "BANC";
      p.Identificador = "00";
      auto& c = p.GetComandos().Add();
      c.IdentificadorComando = "BZ";
      c.Descricao = "BUZINA";
      c.IndicePeriferico = 69501;
      for (int i = 0; i < 2; ++i) c.GetParametros().Add().Indice = i;
      return l;
    };
    // A box the loading shows (none is expected) is answered and counted.
    int caixas = 0;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (auto* c = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); c && !c->buttons().isEmpty()) {
        ++caixas;
        fmt::print(stderr, "box: {}\n", c->text().toStdString());
        c->buttons().first()->click();
      }
    });
    vigia.start();

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          cliente::TfrmPlanoViagemEdita editor(nullptr, kPlano, QVariantList{kOperacao, kTecnologia}, 1);
          editor.show();
          while (!editor.qryPlanos->Ativa() || editor.Aguarde->isVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
          const auto e1 = Relogio::now();
          if (editor.qryPontosVirtuais->QuantidadeRegistros() != kPostos ||
              editor.qryScripts->QuantidadeRegistros() != kScripts)
            throw Exception(fmt::format("the editor showed {} posts and {} scripts",
                                        editor.qryPontosVirtuais->QuantidadeRegistros(),
                                        editor.qryScripts->QuantidadeRegistros()));
          msEditor = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          const int postos = Buscas(*dm);
          const auto s1 = Relogio::now();
          if (postos != kPostos) throw Exception(fmt::format("{} posts alone", postos));
          msSozinho = bancada::Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor opening {:.1f} ms, the same fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    fmt::print(
        "Travel plan opening, {} posts, {} fences x {} vertices, {} routes x {} points, {} scripts: median {:.1f} ms, "
        "the same remote fetches alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x); {} boxes\n",
        kPostos, kCercas, kVertices, kRotas, kPontosRota, kScripts, bench::Mediana(tEditor), bench::Mediana(tSozinho),
        bench::Mediana(razoes), caixas);
    cliente::TfrmPlanoViagemEdita::FontePerifericos() = nullptr;
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_plano_abertura: {}\n", e.what());
    return 1;
  }
  return 0;
}
