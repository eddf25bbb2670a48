// The sector tracking screen against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen), on 1,000 sectors of one group of ADMIN,
// each of 4 areas x 100 vertices, 200 of them running today on the demonstration's vehicles:
//
// - the day's load: the day table opened and InicializarSetores (every row of another day gets its
//   map object through GetSetor, its areas and vertices fetched) on a screen of its own each
//   round, beside opening the same day table and fetching each sector's areas and vertices alone
//   through the same adapter. Goal: at most 2x.
// - on the screen shown on its page, 1,000 positions in one tick (10 for each of the 100 running
//   vehicles, each a move) through AtualizarPosicaoVeiculo, beside the page calls it made sent
//   alone through the same page-call routine. Goal: at most 2x.
// - 100 pushed starts in one tick through AdicionarSetor, beside the two table fetches each start
//   makes ("RastreamentoSetores.SetorAtivo", "TotalAlarmes.Resumo") alone. Goal: at most 1.5x.
//
// Each side alternates with its baseline; the ratio is the median of the paired ratios.
//
//   bench_rastreamento_setores [runs=5]
#include <QApplication>
#include <QDateEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/unRastreamentoSetores.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kSetores = 1000, kAtivos = 200, kInicios = 100, kVeiculos = 100, kPosicoes = 1000;
const std::string kSenha = "bancada-setores";

struct TMedida {
  std::vector<double> Tela, Sozinho, Razao;
  void Somar(double tela, double sozinho) {
    Tela.push_back(tela);
    Sozinho.push_back(sozinho);
    Razao.push_back(tela / sozinho);
  }
  void Imprimir(const char* oque, const char* base, double meta) const {
    fmt::print("{}: median {:.1f} ms, {} {:.1f} ms; median ratio {:.2f}x (goal <= {}x)\n", oque, bench::Mediana(Tela),
               base, bench::Mediana(Sozinho), bench::Mediana(Razao), meta);
  }
};

// Alternated, so a busy machine weighs on both alike.
template <typename A, typename B>
void Parear(int rodadas, TMedida& m, A tela, B sozinho) {
  for (int r = 0; r < rodadas; ++r) {
    double t = 0, s = 0;
    if (r % 2 == 0) {
      t = tela();
      QCoreApplication::processEvents();
      s = sozinho();
    } else {
      s = sozinho();
      QCoreApplication::processEvents();
      t = tela();
    }
    QCoreApplication::processEvents();
    m.Somar(t, s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_rastreamento_setores", kSenha);
    const std::string& texto = b.Texto;
    const TDateTime hoje = std::floor(plataforma::Agora());
    const std::string dia = plataforma::FormatarDataHora("yyyy-mm-dd", hoje);
    // The screens' demonstration (sector statuses, menu rights) over the seed.
    {
      const auto ini = texto.find("DATABASE=") + 9;
      const std::string banco = texto.substr(ini, texto.find(';', ini) - ini);
      const std::string demo = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                               "' demo '127.0.0.1:" + banco + "' 1 >/dev/null 2>&1";
      if (std::system(demo.c_str()) != 0) throw Exception("scripts/database.sh demo failed");
    }
    // A visiting period of every weekday, a group of ADMIN's with the 1,000 sectors, each of four
    // square areas of 100 vertices; the first 200 run today, two on each vehicle.
    for (const std::string& sql : {
             std::string("UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, "
                         "TIPOPERIODO, EXCLUSIVO, APAGADO) VALUES (90001, 'BANCADA', 1, 1, 'V', 'F', 'F') MATCHING "
                         "(CODIGO)"),
             std::string("UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, "
                         "DOMINGO, SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (90001, 90001, "
                         "20001, 'T', 'T', 'T', 'T', 'T', 'T', 'T', 'F') MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES "
                         "(90001, 1, 'BANCADA', 'F') MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES "
                         "(90001, 90001, 1) MATCHING (CODIGO)"),
         })
      bancada::ExecutarSql(texto, sql);
    bancada::ExecutarSql(
        texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE A INTEGER; DECLARE P INTEGER; BEGIN "
            "WHILE (I <= {0}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES "
            "(90000 + :I, 20001, 20001, 'BANCADA ' || LPAD(:I, 4, '0'), 'B' || :I, 255, 'F'); "
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES "
            "(90000 + :I, 1, 90000 + :I, 90001); "
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES "
            "(90000 + :I, 90001, 90000 + :I); "
            "A = 0; WHILE (A < 4) DO BEGIN "
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (900000 + 4 * :I + :A, 90000 + :I, "
            "'A'); "
            "P = 0; WHILE (P < 100) DO BEGIN "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(9000000 + 400 * :I + 100 * :A + :P, 900000 + 4 * :I + :A, -23500000 + :I * 1000 + :A * 200 + "
            "IIF(:P < 50, 0, 100), -46600000 + IIF(:P < 50, :P, 99 - :P) * 2); "
            "P = P + 1; END "
            "A = A + 1; END "
            "IF (I <= {1}) THEN "
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, "
            "DATA_EXECUCAO, DATAHORA_INICIO) VALUES (90000 + :I, 90000 + :I, 1 + MOD(:I - 1, {2}), 20002, :I, "
            "DATE '{3}', TIMESTAMP '{3} 08:00:00'); "
            "I = I + 1; END END",
            kSetores, kAtivos, kVeiculos, dia));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();

    // ---- the day's load: tomorrow, so that every row takes its map object.
    const TDateTime amanha = hoje + 1;
    const auto d = plataforma::Decodificar(amanha);
    TMedida carga;
    Parear(
        rodadas, carga,
        [&] {
          auto tela = std::make_unique<cliente::TfrmRastreamentoSetores>(nullptr, *dm);
          {
            const QSignalBlocker bloqueio(tela->edtData);
            tela->edtData->setDate(QDate(d.ano, d.mes, d.dia));
          }
          const auto e0 = Relogio::now();
          tela->qrySetores = std::make_unique<tabelas::Tabela>("RastreamentoSetores.Setores", fonte);
          cliente::setores::PrepararDia(*tela->qrySetores, amanha);
          tela->qrySetores->Abrir();
          tela->InicializarSetores();
          const double ms = bancada::Ms(e0, Relogio::now());
          if (tela->Setores.Count() < kSetores) {
            throw Exception(fmt::format("the screen built {} sectors ({} day rows, {} grid rows, closing {})",
                                        tela->Setores.Count(), tela->qrySetores->QuantidadeRegistros(),
                                        tela->cdsSetores.QuantidadeRegistros(), tela->MarcadoParaFechar()));
          }
          return ms;
        },
        [&] {
          const auto s0 = Relogio::now();
          tabelas::Tabela setores("RastreamentoSetores.Setores", fonte);
          cliente::setores::PrepararDia(setores, amanha);
          setores.Abrir();
          tabelas::Tabela areas("RastreamentoSetores.SetoresAtivos.Areas", fonte);
          tabelas::Tabela pontos("RastreamentoSetores.SetoresAtivos.Areas.Coordenadas", fonte);
          areas.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
          pontos.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
          pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
          long long vertices = 0;
          for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
            areas.Fechar();
            areas.DefinirParametro("CODIGOSETOR", setores.ValorCampo("CODIGOSETOR").ComoInteiro());
            areas.Abrir();
            for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) vertices += pontos.QuantidadeRegistros();
            areas.Fechar();
          }
          const double ms = bancada::Ms(s0, Relogio::now());
          if (vertices < 400LL * kSetores) throw Exception(fmt::format("{} vertices alone", vertices));
          return ms;
        });
    carga.Imprimir("Sector screen load, 1000 sectors of 4 areas x 100 vertices", "the fetches alone", 2);

    // ---- the screen shown on its page, today.
    bench_paginas::TPastaPaginas paginas("bench_rastreamento_setores", {});
    {
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarTexto("WebGoogle", "Host", paginas.Html().string());
      ini->GravarTexto("Mapa", "TilesSatelite", "");
      ini->Salvar();
    }
    auto tela = std::make_unique<cliente::TfrmRastreamentoSetores>(nullptr, *dm);
    tela->resize(900, 700);
    tela->show();
    if (!bench_paginas::Esperar(
            [&] { return tela->MapaPronto() && tela->VeiculosInicializados() && !tela->Desenhando(); },
            std::chrono::seconds(600)))
      throw Exception("the sector screen's page did not load and draw");
    // The calls are kept as sent and read back after the clock stops: parsing them inside the
    // tick would charge the recording to the screen.
    std::vector<std::pair<QString, QString>> enviadas;
    std::vector<std::pair<QString, nlohmann::ordered_json>> chamadas;
    bool gravar = false;
    QObject::connect(tela.get(), &cliente::TfrmRastreamentoSetores::scriptEnviado, tela.get(),
                     [&](const QString& f, const QString& a) {
                       if (gravar) enviadas.emplace_back(f, a);
                     });
    std::vector<int32_t> marcados;
    for (int v = 1; v <= kVeiculos; ++v)
      if (tela->Veiculos.Buscar(v)) marcados.push_back(v);
    if (marcados.empty()) throw Exception("no running vehicle has a marker");

    // ---- 1,000 positions in one tick.
    TMedida posicoes;
    int passo = 0;
    size_t chamadasPorTick = 0;
    Parear(
        rodadas, posicoes,
        [&] {
          std::vector<TipoGeoReferenciamento_Intf::TPontoPeriodico> lote(kPosicoes);
          for (int i = 0; i < kPosicoes; ++i) {
            auto& p = lote[static_cast<size_t>(i)];
            p.CodigoVeiculo = marcados[static_cast<size_t>(i) % marcados.size()];
            ++passo;
            p.Latitude = -23500000 + passo % 100000;
            p.Longitude = -46600000 + (passo * 7) % 100000;
            p.DataHora = plataforma::Agora();
          }
          enviadas.clear();
          enviadas.reserve(2 * kPosicoes);
          gravar = true;
          const auto e0 = Relogio::now();
          for (const auto& p : lote) tela->AtualizarPosicaoVeiculo(p);
          const double ms = bancada::Ms(e0, Relogio::now());
          gravar = false;
          chamadas.clear();
          for (const auto& [f, a] : enviadas) chamadas.emplace_back(f, nlohmann::ordered_json::parse(a.toStdString()));
          chamadasPorTick = chamadas.size();
          return ms;
        },
        [&] {
          // The calls of the screen's last tick (its side runs first in the first round).
          if (chamadas.empty()) throw Exception("the positions made no page call");
          const auto s0 = Relogio::now();
          for (const auto& [f, a] : chamadas) tela->ExecJS(f, a);
          return bancada::Ms(s0, Relogio::now());
        });
    posicoes.Imprimir(fmt::format("Sector screen, {} positions in one tick over {} running sectors ({} page calls)",
                                  kPosicoes, kAtivos, chamadasPorTick)
                          .c_str(),
                      "the same page calls alone", 2);

    // ---- 100 pushed starts in one tick: the waiting sectors after the running ones, on the
    // vehicles in turn.
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = {0}; BEGIN WHILE (I <= {1}) DO BEGIN "
                           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, "
                           "CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO) VALUES (90000 + :I, 90000 + :I, "
                           "1 + MOD(:I - 1, {2}), 20002, :I, DATE '{3}', TIMESTAMP '{3} 09:00:00'); "
                           "I = I + 1; END END",
                           kAtivos + 1, kAtivos + kInicios, kVeiculos, dia));
    std::vector<std::unique_ptr<ServidorDataBase_Intf::TSetor>> inicios;
    for (int i = kAtivos + 1; i <= kAtivos + kInicios; ++i) {
      auto s = std::make_unique<ServidorDataBase_Intf::TSetor>();
      s->Codigo = 90000 + i;
      s->CodigoEmpresa = 1;
      s->CodigoOperacao = 1;
      s->Descricao = fmt::format("BANCADA {:04}", i);
      s->Controle = std::to_string(i);
      s->DataHoraPrevisto = hoje;
      s->GetVeiculo().Codigo = 1 + (i - 1) % kVeiculos;
      s->GetStatus().Codigo = 20002;
      inicios.push_back(std::move(s));
    }
    TMedida partidas;
    Parear(
        rodadas, partidas,
        [&] {
          const auto e0 = Relogio::now();
          for (const auto& s : inicios) tela->AdicionarSetor(*s);
          const double ms = bancada::Ms(e0, Relogio::now());
          tela->cdsSetores.DefinirFiltrado(false);
          if (!tela->cdsSetores.Localizar("CodigoSetor", {tabelas::Valor(90000 + kAtivos + kInicios)}) ||
              tela->cdsSetores.ValorCampo("Situacao").ComoTexto() != "ATIVO")
            throw Exception("the last pushed start did not reach the grid");
          tela->AplicarFiltro();
          return ms;
        },
        [&] {
          const auto s0 = Relogio::now();
          for (const auto& s : inicios) {
            tabelas::Tabela ativo("RastreamentoSetores.SetorAtivo", fonte);
            ativo.DefinirParametro("CODIGOSETOR", s->Codigo);
            ativo.DefinirParametro("CODIGOVEICULO", s->GetVeiculo().Codigo);
            ativo.DefinirParametro("CONTROLE", s->Controle);
            ativo.Abrir();
            if (ativo.Vazia()) throw Exception("a started sector is missing alone");
            tabelas::Tabela alarmes("TotalAlarmes.Resumo", fonte);
            alarmes.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
            alarmes.DefinirParametro("CODIGOVEICULO", ativo.ValorCampo("CODIGOVEICULO").ComoInteiro());
            alarmes.DefinirParametro("CODIGOAVL", ativo.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
            alarmes.DefinirParametro("CODIGOOPERACAO", ativo.ValorCampo("CODIGOOPERACAO").ComoInteiro());
            alarmes.Abrir();
          }
          return bancada::Ms(s0, Relogio::now());
        });
    partidas.Imprimir(fmt::format("Sector screen, {} pushed starts in one tick", kInicios).c_str(),
                      "the two fetches per start alone", 1.5);
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rastreamento_setores: {}\n", e.what());
    return 1;
  }
  return 0;
}
