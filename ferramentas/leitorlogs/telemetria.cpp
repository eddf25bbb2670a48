/*
 * Processar turns a map of decoded statistics records into rows: each record becomes an upsert in
 * ESTATISTICOS_ZORO, and the row's code then keys the upserts for its events and time bands. The
 * statements go through the local executar, which runs them in the one transaction and, unless
 * told otherwise, appends their text to the command list. Odometer and consumption of the previous
 * record are carried from one iteration to the next, so the map's key order decides the partial
 * values. Once the transaction block has ended, the collected list is written as the command file,
 * whether or not the database part succeeded.
 */
#include "ferramentas/leitorlogs/telemetria.h"

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

using namespace DBDispositivos_Intf;
namespace bd = plataforma::bd;

namespace leitorlogs {

// fBanco and fCancelar are references, so both objects must outlive this one. An empty agora is
// replaced by the platform clock, so fAgora can be called without a test; a caller passes its own
// function to control the time used in the file name.
TReconstrucaoTelemetria::TReconstrucaoTelemetria(bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                                                 std::function<void(const std::string&)> log,
                                                 std::atomic<bool>& cancelar, std::function<double()> agora)
    : fBanco(banco),
      fOpcoes(std::move(opcoes)),
      fLog(std::move(log)),
      fCancelar(cancelar),
      fAgora(agora ? std::move(agora) : std::function<double()>([] { return plataforma::Agora(); })) {}

// Standard exceptions are caught and logged here, so a caller learns of a failed record from
// fCancelar and not from a throw. processados is incremented but never reset, which lets one
// counter add up several calls. The result is empty for an empty list, when nothing was rendered,
// or when writing the file failed.
std::optional<std::filesystem::path> TReconstrucaoTelemetria::Processar(const TVeiculo& v, TListaTelemetria& lista,
                                                                        int& processados) {
  Log("Iniciando processo de atualização de Telemetria [Buscando Lista]");
  if (lista.empty()) {
    Log("Lista de Telemetria vazia!");
    return std::nullopt;
  }
  // Declared outside the try so that the text rendered before a failure is still there for the
  // file.
  TListaComandos comandos;
  std::optional<std::filesystem::path> arquivo;
  const int n = static_cast<int>(lista.size());
  int i = 0;
  std::string passo;
  try {
    bd::TTransacao t(fBanco);
    // Without a stored row these stay zero, and the first record's partials equal its absolute
    // values.
    int32_t kmAnterior = 0, sobraAnterior = 0, consumoAnterior = 0;
    {
      bd::TComando q(t,
                     "SELECT HODOMETRO, HODOMETRO_SOBRA, CONSUMO_ABSOLUTO FROM ESTATISTICOS_ZORO WHERE CODIGO = "
                     "( SELECT MAX(CODIGO) FROM ESTATISTICOS_ZORO WHERE (DATAHORA >=(:DATAHORA - 5) AND DATAHORA "
                     "< :DATAHORA) AND CODIGOVEICULO = :CODIGOVEICULO)");
      // The map's first entry is taken as the start of the period. The upper bound in the query is
      // strict, so a first record that is already stored does not become its own predecessor;
      // among the candidates the highest CODIGO wins.
      q.SetDateTime("DATAHORA", lista.begin()->second->DataHora);
      q.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
      q.Executar();
      if (q.Proximo()) {
        kmAnterior = q.Campo("HODOMETRO").AsInteger();
        sobraAnterior = q.Campo("HODOMETRO_SOBRA").AsInteger();
        consumoAnterior = q.Campo("CONSUMO_ABSOLUTO").AsInteger();
        q.Fechar();
      }
    }
    // Each name passed to c.Set in the loop must be in this list, because Set raises for a name
    // the statement does not have.
    static const std::vector<std::string> kColunas = {"CODIGO",
                                                      "CODIGOVEICULO",
                                                      "CODIGODISPOSITIVO",
                                                      "DATAHORA",
                                                      "DATAHORA_GMT",
                                                      "HODOMETRO",
                                                      "HODOMETRO_SOBRA",
                                                      "HODOMETRO_BK",
                                                      "HODOMETRO_PARCIAL",
                                                      "HODOMETRO_PARCIAL_SOBRA",
                                                      "TEMPO_MOVIMENTO",
                                                      "VELOCIDADE_MAXIMA",
                                                      "QTDE_ACIONAMENTOSFREIO_PE",
                                                      "ESTATISTICO_PARCIAL",
                                                      "CODIGOESTATISTICO_MOTORISTA",
                                                      "TIPO",
                                                      "MOTORISTA",
                                                      "CODIGOOPERACAO",
                                                      "LATITUDE",
                                                      "LONGITUDE",
                                                      "CONSUMO_ABSOLUTO",
                                                      "CONSUMO_PARCIAL",
                                                      "VERSAO",
                                                      "SEQUENCIAL",
                                                      "DISTANCIA_FRENAGEM",
                                                      "PERC_INTENSIDADE_ALTA",
                                                      "PERC_INTENSIDADE_MEDIA",
                                                      "PERC_INTENSIDADE_BAIXA"};
    // Executed at once, and rendered for the file.
    auto executar = [&](const TComandoSQL& c, bool renderizar = true) {
      // Execution comes before rendering: a statement the database refuses raises here and does
      // not reach the file.
      bd::TComando q(t, c.Sql());
      Vincular(c, q);
      q.Executar();
      if (renderizar) comandos.Gerar(c);
    };
    for (auto& [k, rp] : lista) {
      try {
        const TEstatisticoZORO& r = *rp;
        Log(
            fmt::format("Atualizando Telemetria [{:02} de {:02}] - [NumeroSerie = {} CodigoVeiculo = {} "
                        "CodigoDispositivo = {}]  na Data {} Com Hodometro: {} - Anterior: {}",
                        i, n, v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo,
                        plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", r.DataHora), r.HodometroAcumulado,
                        static_cast<int64_t>(kmAnterior) * 1000 + sobraAnterior));
        // passo names the step in progress; the record's catch block puts it in the log, so it has
        // to be updated before each new group of statements.
        passo = "Estatisticos_ZORO";
        const std::string parcialTexto = r.Parcial ? "T" : "F";
        int64_t codigo;
        {
          // The lookup uses the same three columns as the MATCHING clause below, so a code found
          // here belongs to the row the upsert will update, and rows in the other tables that
          // refer to that code stay attached to it.
          bd::TComando q(t,
                         "SELECT FIRST 1 CODIGO FROM ESTATISTICOS_ZORO WHERE CODIGOVEICULO = :V AND DATAHORA = :D "
                         "AND ESTATISTICO_PARCIAL = :P");
          q.SetInteger("V", v.CodigoVeiculo);
          q.SetDateTime("D", r.DataHora);
          q.SetString("P", parcialTexto);
          q.Executar();
          if (q.Proximo()) {
            codigo = q.Campo(0u).AsInt64();
            q.Fechar();
          } else {
            // A generator value is drawn only when no row matched; it serves both the new row and
            // the rows that refer to it.
            codigo = fBanco.ProximoValorGerador(t, "GEN_ESTATISTICOS_ZORO");
          }
        }
        auto c = TComandoSQL::Upsert("ESTATISTICOS_ZORO", kColunas,
                                     "MATCHING (CODIGOVEICULO, DATAHORA, ESTATISTICO_PARCIAL)");
        c.Set("CODIGO", codigo);
        c.Set("CODIGOVEICULO", int64_t{v.CodigoVeiculo});
        c.Set("CODIGODISPOSITIVO", int64_t{v.CodigoDispositivo});
        c.Set("DATAHORA", TDataHoraSQL{r.DataHora});
        c.Set("DATAHORA_GMT", TDataHoraSQL{r.DataHoraGMT});
        c.Set("CODIGOOPERACAO", int64_t{v.CodigoOperacaoTecnologia});
        // The accumulated value is split into thousands and remainder: 123456 is stored as 123 and
        // 456.
        c.Set("HODOMETRO", r.HodometroAcumulado / 1000);
        c.Set("HODOMETRO_SOBRA", r.HodometroAcumulado % 1000);
        // Distance since the previous record, in the undivided unit. With 123 and 400 before and
        // 125100 now, p is 125100 - 123000 - 400 = 1700, stored as 1 and 700. If the odometer went
        // back, p is negative and both parts carry the sign, since / and % truncate toward zero.
        const int32_t p = static_cast<int32_t>(r.HodometroAcumulado) - kmAnterior * 1000 - sobraAnterior;
        c.Set("HODOMETRO_PARCIAL", int64_t{p / 1000});
        c.Set("HODOMETRO_PARCIAL_SOBRA", int64_t{p % 1000});
        c.Set("TEMPO_MOVIMENTO", double{static_cast<double>(r.TempoMovimento)});
        c.Set("VELOCIDADE_MAXIMA", int64_t{r.VelocidadeMaxima});
        c.Set("QTDE_ACIONAMENTOSFREIO_PE", int64_t{r.QtdeFreioPe});
        c.Set("ESTATISTICO_PARCIAL", parcialTexto);
        c.Set("LONGITUDE", int64_t{r.Longitude});
        c.Set("LATITUDE", int64_t{r.Latitude});
        c.Set("CONSUMO_ABSOLUTO", int64_t{r.ConsumoAbsoluto});
        c.Set("CONSUMO_PARCIAL", int64_t{r.ConsumoAbsoluto - consumoAnterior});
        // The carried values may be replaced only now that both partials have been computed from
        // the old ones. Partial and complete records alike become the base of the next record.
        consumoAnterior = r.ConsumoAbsoluto;
        kmAnterior = static_cast<int32_t>(r.HodometroAcumulado / 1000);
        sobraAnterior = static_cast<int32_t>(r.HodometroAcumulado % 1000);
        c.Set("TIPO", std::to_string(r.Tipo));
        c.Set("MOTORISTA", r.Motorista);
        c.Set("SEQUENCIAL", int64_t{r.IDPacote});
        c.Set("VERSAO", std::to_string(r.Versao));
        c.Set("DISTANCIA_FRENAGEM", int64_t{r.DistanciaFrenagem});
        c.Set("PERC_INTENSIDADE_ALTA", r.PercIntensidadeAlta);
        c.Set("PERC_INTENSIDADE_MEDIA", r.PercIntensidadeMedia);
        c.Set("PERC_INTENSIDADE_BAIXA", r.PercIntensidadeBaixa);
        executar(c);
        // This row is written to the database but left out of the command file, hence the false.
        if (v.UtilizaOperacaoTempoReal) {
          auto o = TComandoSQL::Upsert("ESTAT_ZORO_OPTEMPOREAL", {"CODIGO_ESTATISTICOS_ZORO", "TIPOINSERCAO"},
                                       "MATCHING (CODIGO_ESTATISTICOS_ZORO)");
          o.Set("CODIGO_ESTATISTICOS_ZORO", codigo);
          o.Set("TIPOINSERCAO", std::string("T"));
          executar(o, false);
        }
        passo = "Eventos";
        if (r.Eventos)
          for (int e = 0; e < r.Eventos->GetCount(); ++e) {
            const auto& ev = *(*r.Eventos)[e];
            // An event with neither count nor time produces no row; an earlier row for the same
            // event is not touched.
            if (ev.Quantidade == 0 && ev.Tempo == 0) continue;
            auto x = TComandoSQL::Upsert("ESTATISTICOS_ZORO_EVENTOS",
                                         {"CODIGO_ESTATISTICOS_ZORO", "IDENTIFICADOR_EVENTO", "QUANTIDADE", "TEMPO"},
                                         "MATCHING (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO)");
            x.Set("CODIGO_ESTATISTICOS_ZORO", codigo);
            x.Set("IDENTIFICADOR_EVENTO", std::to_string(ev.Identificador));
            // A zero is left unset instead of being written as 0: an event with a count of 3 and
            // no time sets QUANTIDADE alone.
            if (ev.Quantidade != 0) x.Set("QUANTIDADE", int64_t{ev.Quantidade});
            if (ev.Tempo != 0) x.Set("TEMPO", double{static_cast<double>(ev.Tempo)});
            executar(x);
          }
        // Writes one row of numbered columns for a group of time bands, or none when all its
        // values are zero. The column names are the prefix plus 1, 2, 3 and so on, so the order of
        // the values given by the caller decides which band each one lands in.
        auto faixas = [&](const char* p, const char* tabela, const char* prefixo, std::vector<int32_t> valores) {
          passo = p;
          bool algum = false;
          for (auto x : valores) algum = algum || x != 0;
          if (!algum) return;
          // The key column here is CODIGO_ESTATISTICO_ZORO, spelled differently from the
          // CODIGO_ESTATISTICOS_ZORO of the event table.
          std::vector<std::string> cols = {"CODIGO_ESTATISTICO_ZORO"};
          for (size_t j = 0; j < valores.size(); ++j) cols.push_back(prefixo + std::to_string(j + 1));
          auto f = TComandoSQL::Upsert(tabela, cols, "MATCHING (CODIGO_ESTATISTICO_ZORO)");
          f.Set("CODIGO_ESTATISTICO_ZORO", codigo);
          // cols[0] is the key, so value j belongs to cols[j + 1]: the third value of the
          // FAIXAGIRO group goes to cols[3], "FAIXAGIRO3".
          for (size_t j = 0; j < valores.size(); ++j)
            if (valores[j] != 0) f.Set(cols[j + 1], int64_t{valores[j]});
          executar(f);
        };
        // The band groups are pointers; a record that lacks one skips that table.
        if (r.TempoFaixaGiro) {
          auto& g = *r.TempoFaixaGiro;
          faixas("Faixa Giro", "ESTATISTICOS_ZORO_FAIXAGIRO", "FAIXAGIRO",
                 {g.TempoFaixaGiro1, g.TempoFaixaGiro2, g.TempoFaixaGiro3, g.TempoFaixaGiro4, g.TempoFaixaGiro5});
        }
        if (r.TempoFaixaVelocidade) {
          auto& g = *r.TempoFaixaVelocidade;
          faixas("Faixa Velocidade", "ESTATISTICOS_ZORO_FAIXAVEL", "FAIXAVELOCIDADE",
                 {g.TempoFaixaVelocidade1, g.TempoFaixaVelocidade2, g.TempoFaixaVelocidade3, g.TempoFaixaVelocidade4,
                  g.TempoFaixaVelocidade5, g.TempoFaixaVelocidade6});
        }
        if (r.TempoPedalAcelerador) {
          auto& g = *r.TempoPedalAcelerador;
          faixas("Pedal Acelerador", "ESTATISTICOS_ZORO_PEDALACEL", "TEMPOPEDALACEL",
                 {g.TempoPedalAcelerador1, g.TempoPedalAcelerador2, g.TempoPedalAcelerador3, g.TempoPedalAcelerador4,
                  g.TempoPedalAcelerador5});
        }
        // Reached only when every statement of the record ran, so a failed record is not counted.
        ++processados;
        ++i;
      } catch (const std::exception& e) {
        // A failed record stops the run; what ran before it stays, the file keeps what was rendered.
        fCancelar = true;
        Log(
            fmt::format("InserirTelemetriaNoBanco [{:02} de {:02}] [NumeroSerie = {} CodigoVeiculo = {} "
                        "CodigoDispositivo = {}] - {}: {}",
                        i, n, v.NumeroSerie, v.CodigoVeiculo, v.CodigoDispositivo, passo, e.what()));
      }
      // The flag is tested after the record, so a request to cancel lets the current record
      // finish, and the first one is processed even if the flag was already set.
      if (fCancelar) break;
    }
    // A break also leads here, so a cancelled run commits what it had executed. Only an exception
    // raised outside the record's own try skips the commit.
    t.Commit();
  } catch (const std::exception& e) {
    Log(std::string("Processar Lista telemetria: ") + e.what());
  }
  // A separate try after the transaction's scope: a failed commit does not prevent the file, and a
  // failed file does not undo the commit.
  try {
    arquivo = GravarArquivoComandos(comandos, fOpcoes.CaminhoLogs, "Telemetria", v.NumeroSerie, fAgora());
    if (arquivo) Log("Gerando arquivo de comandos: " + arquivo->string());
  } catch (const std::exception& e) {
    Log(std::string("Processar Lista telemetria: ") + e.what());
  }
  return arquivo;
}

}  // namespace leitorlogs
