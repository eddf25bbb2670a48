// The sector thread's collection forecast (learnt from past runs of the same sector on the same
// weekday) and the partials that follow the run quarter by quarter against it.
#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <numeric>

#include "plataforma/base/datahora.h"
#include "servidores/processos/uProcessarSetores.h"

namespace processos {

using namespace plataforma::bd;

namespace {
std::string HM(TDateTime t) { return plataforma::FormatarDataHora("hh:nn dd/mm", t); }

// One past run of the sector, as material for the forecast. The times come from its collections;
// the distances are filled in only once the mean duration has fixed where the quarters lie.
struct THistorico {
  int64_t CodigoSetorRealizado = 0;
  TDateTime InicioColeta = 0;
  TDateTime FimColeta = 0;
  // Metres covered inside each quarter of the run, not running totals.
  std::array<int32_t, 4> Distancia{};
  // Links the run to its own pacman points, which AtualizarDistancia needs to measure what was
  // covered.
  int32_t CodigoSetorCumprimento = 0;
};

// Length of the stretches whose pacman points were fulfilled within a time window. The condition
// on T.TIPO drops points without a stretch in spite of the LEFT JOINs. A SUM without GROUP BY
// gives one row even when nothing matches, with a null total.
constexpr const char* kSqlDistancia =
    "SELECT SUM(T.DISTANCIA) AS DISTANCIA_TOTAL FROM SETORES_CUMPRIMENTO_PACMAN SCP "
    "JOIN SETORES_CUMPRIMENTO SC ON SC.CODIGO = SCP.CODIGOCUMPRIMENTO "
    "LEFT JOIN SETORES_ROTAS_PACMAN P ON P.CODIGO = SCP.CODIGOPACMAN "
    "LEFT JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = P.CODIGOTRECHO "
    "WHERE SCP.DATAHORA BETWEEN :DATA_INICIO AND :DATA_FIM AND SCP.CUMPRIDO = 'T' AND T.TIPO = 'DS' AND "
    "SCP.CODIGOCUMPRIMENTO = :CODIGOSETORCUMPRIMENTO";

// Mean of the first k values of `valor` over the list; while the list holds more than k, the first
// of those k outside [0.8, 1.2] x mean is dropped and the next one moves in.
template <class F>
double MediaSemExtremos(std::vector<THistorico>& lista, size_t k, F valor,
                        const std::function<void(double)>& removido) {
  // Ends because each pass either returns or shortens the list. With k = 4 and the values 110,
  // 200, 108, 110, 100, the first four average 132 and the band is 105.6 to 158.4; 200 is dropped,
  // 100 moves in, and the four left give 107.
  for (;;) {
    const size_t n = std::min(k, lista.size());
    // An empty list has no mean; returning 0 avoids dividing by zero.
    if (n == 0) return 0;
    double soma = 0;
    for (size_t i = 0; i < n; ++i) soma += valor(lista[i]);
    const double media = soma / static_cast<double>(n);
    // Checked before looking for outliers, so a list that started with at least k entries is never
    // cut below k. With k or fewer entries their plain mean stands, however far apart they are.
    if (lista.size() <= k) return media;
    size_t fora = n;
    for (size_t i = 0; i < n; ++i) {
      const double v = valor(lista[i]);
      // The test is strict, so a value on the edge of the band stays. When all the values are 0
      // the band is 0 to 0 and nothing is dropped.
      if (v < 0.8 * media || v > 1.2 * media) {
        fora = i;
        break;
      }
    }
    if (fora == n) return media;
    // Reported before the erase, since the value is gone from the list afterwards.
    removido(valor(lista[fora]));
    // This shrinks the caller's list for good: a run dropped here also takes no part in later
    // means over the same list.
    lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(fora));
  }
}
}  // namespace

// Takes the code of a forecast already stored for this fulfilment or, failing that, computes one
// from past runs, leaves it in sr and inserts it. Connection errors go on to the caller; other
// errors are logged and end the attempt.
void TProcessarSetores::IniciaPrevisao(TSetorRealizado& sr) {
  // Compared directly with EXTRACT(WEEKDAY ...) in the history query, so both must number the days
  // alike.
  const int semana = plataforma::DiaDaSemana(sr.DataExecucao) - 1;  // 0 = Sunday
  TProcessar::Log().InicioProcedimento(
      "IniciaPrevisao - Setor (" + sr.Descricao + ") DiaDaSemana (" + std::to_string(semana) + ")", false, true,
      stDebug);
  // Runs twice: first to find a stored forecast, then after the insert to learn the code of the
  // new row, which the INSERT does not supply itself. MAX returns a row even when there is no
  // forecast, hence the test for a code above 0.
  auto recuperaCodigo = [&] {
    Conexao().Iniciar();
    auto& q = Q("qrySetoresCumprimentoPrevisao",
                "SELECT MAX(CODIGO) AS CODIGO FROM SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO_SETOR_CUMPRIMENTO = "
                ":CODIGO_SETOR_CUMPRIMENTO");
    q.SetInteger("CODIGO_SETOR_CUMPRIMENTO", sr.CodigoSetorCumprimento);
    q.Executar();
    sr.CodigoPrevisao = q.Proximo() ? q.Campo("CODIGO").AsInteger() : 0;
    q.Fechar();
    if (sr.CodigoPrevisao > 0)
      Registrar(stDebug, fmt::sprintf("IniciaPrevisao - CodigoPrevisao = %d", sr.CodigoPrevisao));
  };
  try {
    Registrar(stDebug, "IniciaPrevisao - Criar novo");
    recuperaCodigo();
    // Only the code is set on this path; the stored partials are read by
    // AtualizarParciaisCalculadas. Each way out of this method has to close the log procedure
    // opened at the top.
    if (sr.CodigoPrevisao > 0) {
      TProcessar::Log().TerminoProcedimento(false, stDebug);
      return;
    }
    // Erro names the step in progress, and the catch blocks put it in their message, so it has to
    // change before the step it describes.
    Erro = "Selecionar Históricos";
    // Column 6 is ULTIMA_COLETA, so the most recently collected runs come first. MediaSemExtremos
    // starts from the front of the list, which makes this order decide which runs weigh on the
    // forecast. The current run is left out, as are runs without collections.
    auto& q = Q("qrySetorRealizadoPrevisao",
                "SELECT DISTINCT SR.CODIGOSETOR, SR.CODIGO, SR.DATAHORA_INICIO AS INICIO_ATIVIDADE, SR.DATAHORA_FIM AS "
                "FIM_ATIVIDADE, SC.CODIGO AS CODIGOSETORCUMPRIMENTO, "
                "(SELECT MAX(C2.DATAHORA_INICIO) FROM SETORES_COLETA C2 WHERE C2.CODIGOSETORREALIZADO = SR.CODIGO) "
                "AS ULTIMA_COLETA FROM SETORES_REALIZADOS SR "
                "JOIN SETORES_CUMPRIMENTO SC ON SC.CODIGO = SR.CODIGO_SETORES_CUMPRIMENTO "
                "WHERE EXTRACT(WEEKDAY FROM SR.DATA_EXECUCAO) = :WEEK AND SR.CODIGOSETOR = :CODIGOSETOR AND "
                "SR.CODIGO <> :CODIGOREALIZADO AND "
                "EXISTS (SELECT 1 FROM SETORES_COLETA C WHERE C.CODIGOSETORREALIZADO = SR.CODIGO) "
                "ORDER BY 6 DESC");
    q.SetInteger("WEEK", semana);
    q.SetInteger("CODIGOSETOR", sr.CodigoSetor);
    q.SetInt64("CODIGOREALIZADO", sr.CodigoSetorRealizado);
    q.Executar();
    struct TPassado {
      int64_t codigo;
      TDateTime fim;
      int32_t cumprimento;
    };
    // The rows are copied out and the query closed before the loop below runs one more query for
    // each past run.
    std::vector<TPassado> passados;
    while (q.Proximo())
      passados.push_back({q.Campo("CODIGO").AsInt64(), q.Campo("FIM_ATIVIDADE").AsDateTime(),
                          q.Campo("CODIGOSETORCUMPRIMENTO").AsInteger()});
    q.Fechar();
    std::vector<THistorico> lista;
    for (auto& p : passados) {
      auto& qc = Q("qrySetoresColetaPrevisao",
                   "SELECT CODIGO, DATAHORA_INICIO, DATAHORA_FIM FROM SETORES_COLETA WHERE CODIGOSETORREALIZADO = "
                   ":CODIGOSETORREALIZADO ORDER BY DATAHORA_INICIO");
      qc.SetInt64("CODIGOSETORREALIZADO", p.codigo);
      qc.Executar();
      bool algum = false;
      THistorico h;
      TDateTime fimUltima = 0;
      // Rows come in order of start: the first gives the start of the run, and the end is
      // overwritten on each row until the last started collection's remains.
      while (qc.Proximo()) {
        if (!algum) h.InicioColeta = qc.Campo("DATAHORA_INICIO").AsDateTime();
        algum = true;
        fimUltima = qc.Campo("DATAHORA_FIM").AsDateTime();
      }
      if (!algum) continue;
      h.CodigoSetorRealizado = p.codigo;
      h.CodigoSetorCumprimento = p.cumprimento;
      // An end of 0 counts as unknown: the end of the last collection is preferred, then the end
      // of the run itself, then the current time.
      h.FimColeta = fimUltima != 0 ? fimUltima : p.fim != 0 ? p.fim : host_.Agora();
      lista.push_back(h);
    }
    Registrar(stDebug, "Encontrados " + std::to_string(lista.size()) + " históricos");
    // Without history there is nothing to forecast. Closing all four partials makes
    // VerificarPrevisao return at once, and since CodigoPrevisao stays 0, the next
    // CarregarPrevisao searches again.
    if (lista.empty()) {
      sr.ParciaisExecutadas.FECHADA = {true, true, true, true};
    } else {
      Erro = "Criar Vetor Auxiliar";
      // Fixed before any run is dropped. The filter never goes below k entries, so k stays valid
      // for the four distance means too.
      const size_t k = std::min<size_t>(4, lista.size());
      Erro = "Verificando histórico de tempo";
      const double mediaTempo = MediaSemExtremos(
          lista, k, [](const THistorico& h) { return h.FimColeta - h.InicioColeta; },
          [&](double v) {
            Registrar(stDebug, "Histórico Deletado Tempo(" + plataforma::FormatarDataHora("hh:nn:ss", v) + ")");
          });
      Registrar(stDebug, "Média de Tempo (" + plataforma::FormatarDataHora("hh:nn:ss", mediaTempo) + ")");
      Erro = "Adicionar Parciais Previstas";
      // Times are fractions of a day and Tempo is cumulative, counted from the start of
      // collection. A mean of 2 hours gives quarters of 30 minutes and the limits 30, 60, 90 and
      // 120 minutes.
      const double quarto = mediaTempo / 4.0;
      auto& prev = sr.ParciaisPrevistas;
      prev.Tempo[0] = quarto;
      for (int n = 1; n < 4; ++n) prev.Tempo[n] = prev.Tempo[n - 1] + quarto;
      Erro = "Criar Lista de Distâncias";
      // All runs left are measured, not just the first k, because a later one moves in when an
      // outlier is dropped. The windows are the forecast quarters counted from each run's own
      // start, so runs of different length are compared over the same spans.
      for (auto& h : lista)
        for (int n = 0; n < 4; ++n)
          h.Distancia[n] = AtualizarDistancia(h.CodigoSetorCumprimento, h.InicioColeta + (n ? prev.Tempo[n - 1] : 0),
                                              h.InicioColeta + prev.Tempo[n]);
      Erro = "VerificarRotaTotal";
      // Planned length of the current fulfilment, whether or not its points have been fulfilled.
      // It serves as a floor for the forecast below.
      auto& qt = Q("qryDistanciaTotal",
                   "SELECT SUM(T.DISTANCIA) AS DISTANCIA_TOTAL FROM SETORES_CUMPRIMENTO_PACMAN SCP "
                   "JOIN SETORES_CUMPRIMENTO SC ON SC.CODIGO = SCP.CODIGOCUMPRIMENTO "
                   "LEFT JOIN SETORES_ROTAS_PACMAN P ON P.CODIGO = SCP.CODIGOPACMAN "
                   "LEFT JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = P.CODIGOTRECHO "
                   "WHERE T.TIPO = 'DS' AND SCP.CODIGOCUMPRIMENTO = :CODIGOSETORCUMPRIMENTO");
      qt.SetInteger("CODIGOSETORCUMPRIMENTO", sr.CodigoSetorCumprimento);
      qt.Executar();
      const double total = qt.Proximo() ? qt.Campo("DISTANCIA_TOTAL").AsDouble() : 0;
      qt.Fechar();
      Registrar(stDebug, fmt::sprintf("Verificando histórico de Distância - Total (%f)", total));
      std::array<double, 4> m{};
      // The four means share one list, so a run dropped for its distance in one quarter is missing
      // from the quarters after it.
      for (int n = 0; n < 4; ++n) {
        Erro = fmt::format("Adicionar Dados de Distância {}", n + 1);
        m[n] = MediaSemExtremos(
            lista, k, [n](const THistorico& h) { return static_cast<double>(h.Distancia[n]); },
            [&](double v) { Registrar(stDebug, fmt::sprintf("Histórico Deletado Dist%d(%f)", n + 1, v)); });
        Registrar(stDebug, fmt::sprintf("Média de Distância %d (%f)", n + 1, m[n]));
      }
      Erro = "Adicionar Parciais Previstas Distancia";
      // Past runs with no measured distance at all say nothing about how the route is spread, so
      // the planned length is split evenly.
      if (m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0) {
        Registrar(stDebug, "Rota Prevista = 0.");
        m.fill(total / 4.0);
      }
      // At least 500 metres a quarter. This also keeps s above zero for the division below, and
      // the forecast distances above zero for VerificarAtraso.
      for (auto& v : m) v = std::max(v, 500.0);
      const double s = m[0] + m[1] + m[2] + m[3];
      if (s < total) {
        Registrar(stDebug,
                  fmt::sprintf("Compensando Rota Prevista Calc(%f) Planejado(%f) Dif(%f)", s, total, total - s));
        // Spreads the shortfall in proportion to each quarter. With 500, 500, 1000, 1000 and a
        // total of 4000, s is 3000 and 1000 is missing: the quarters become about 666.7, 666.7,
        // 1333.3 and 1333.3. A forecast longer than the plan is left as it is.
        for (auto& v : m) v += v / s * (total - s);
      }
      sr.DistanciaTotalPrevista = 0;
      for (int n = 0; n < 4; ++n) {
        prev.Distancia[n] = static_cast<int32_t>(m[n]);
        // Summed from the truncated metres so that the total matches its parts; the quarters in
        // the example above add up to 3998, not 4000.
        sr.DistanciaTotalPrevista += prev.Distancia[n];
      }
      // Only the fraction of a day counts: a quarter of whole days has no hours to divide by, and its
      // speeds are 0 rather than a division that would lose the forecast.
      const double horas = (prev.Tempo[0] - std::floor(prev.Tempo[0])) * 24.0;
      for (int n = 0; n < 4; ++n) {
        const double d = n == 0 ? prev.Distancia[0] : prev.Distancia[n] - prev.Distancia[n - 1];
        prev.Velocidade[n] = horas > 0 ? d / (horas * 1000.0) : 0;
      }
      // TempoColeta holds the time up to which the run has been evaluated. Set to the start, it
      // lets VerificarPrevisao take the first valid status after it.
      sr.TempoColeta = sr.InicioColetas;
      Erro = "Atualizar Banco";
      Conexao().Iniciar();
      // A failed insert is logged here and the computed partials stay in sr; only a connection
      // error leaves the block. The failed work is rolled back before recuperaCodigo uses the
      // connection again.
      try {
        Erro = "Preencher campos";
        auto& c = Q("cmdInserirHistorico",
                    "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
                    "PARCIAL2_TPOPREV, PARCIAL3_TPOPREV, PARCIAL4_TPOPREV, PARCIAL1_DISTPREV, PARCIAL2_DISTPREV, "
                    "PARCIAL3_DISTPREV, PARCIAL4_DISTPREV, TPO_TOTAL_CALC, DIST_TOTAL_PREV, ULTIMA_ATUALIZACAO, "
                    "TEMPO_CALCULO) VALUES (:C, :T1, :T2, :T3, :T4, :D1, :D2, :D3, :D4, :TT, :DT, :UA, :TC)");
        c.SetInteger("C", sr.CodigoSetorCumprimento);
        for (int n = 0; n < 4; ++n) {
          c.SetDouble(fmt::format("T{}", n + 1), prev.Tempo[n]);
          c.SetInteger(fmt::format("D{}", n + 1), prev.Distancia[n]);
        }
        c.SetDouble("TT", prev.Tempo[0] * 4);
        c.SetInteger("DT", sr.DistanciaTotalPrevista);
        c.SetDateTime("UA", host_.Agora());
        c.SetDouble("TC", sr.TempoColeta);
        Erro = "Executar Comando";
        c.Executar();
        Conexao().CommitRetaining();
      } catch (const std::exception& e) {
        if (ErroDeConexao(e)) throw;
        ReverterTransacao(&Conexao());
        ErroCritico(e, "TProcessarSetores.IniciaPrevisao(" + Erro + ")");
      }
      recuperaCodigo();
    }
    Registrar(stDebug, fmt::sprintf("Previsão de distância (%f km)", sr.DistanciaTotalPrevista / 1000.0));
    if (Conexao().Ativa()) Conexao().CommitRetaining();
  } catch (const std::exception& e) {
    // Rolled back for both kinds of error, before a connection error is passed on.
    ReverterTransacao(&Conexao());
    if (ErroDeConexao(e)) {
      TProcessar::Log().TerminoProcedimento(false, stDebug);
      throw;
    }
    ErroCritico(e, "TProcessarSetores.IniciaPrevisao(" + Erro + ")");
  }
  TProcessar::Log().TerminoProcedimento(false, stDebug);
}

// Makes sure sr has its partials. A forecast computed just now is already in memory, while one
// found in the database, or known from an earlier call, is read from its row.
void TProcessarSetores::CarregarPrevisao(TSetorRealizado& sr) {
  if (sr.CodigoPrevisao == 0) {
    IniciaPrevisao(sr);
    // IniciaPrevisao only takes the code of a forecast the run already had (the server started
    // again in the middle of a collection): its partials, left unread at zero, would all close
    // at the next check and the forecast would read done with nothing of it executed.
    const bool lida = sr.ParciaisPrevistas.Tempo[3] != 0 || sr.ParciaisPrevistas.Distancia[3] != 0;
    if (sr.CodigoPrevisao == 0 || lida) return;
  }
  // Partials are measured from the start of collection, so there is nothing to load them against
  // until that start is known.
  if (sr.InicioColetas != 0) AtualizarParciaisCalculadas(sr);
}

// Restores the forecast and the progress from the stored row, replacing what sr held, so that a
// run can go on where it was last saved.
void TProcessarSetores::AtualizarParciaisCalculadas(TSetorRealizado& sr) {
  try {
    Registrar(stDebug, "Atualizar Parciais Calculadas do Setor (" + sr.Descricao + ")");
    Conexao().Iniciar();
    auto& q = Q("qryPrevisao",
                "SELECT PARCIAL1_TPOPREV, PARCIAL2_TPOPREV, PARCIAL3_TPOPREV, PARCIAL4_TPOPREV, PARCIAL1_DISTPREV, "
                "PARCIAL2_DISTPREV, PARCIAL3_DISTPREV, PARCIAL4_DISTPREV, PARCIAL1_TPOEXEC, PARCIAL2_TPOEXEC, "
                "PARCIAL3_TPOEXEC, PARCIAL4_TPOEXEC, PARCIAL1_DISTEXEC, PARCIAL2_DISTEXEC, PARCIAL3_DISTEXEC, "
                "PARCIAL4_DISTEXEC, PARCIAL1_FECHADA, PARCIAL2_FECHADA, PARCIAL3_FECHADA, PARCIAL4_FECHADA, "
                "TEMPO_CALCULO FROM SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO = :CODIGOPREVISAO");
    q.SetInteger("CODIGOPREVISAO", sr.CodigoPrevisao);
    q.Executar();
    if (q.Proximo()) {
      for (int n = 0; n < 4; ++n) {
        const std::string p = fmt::format("PARCIAL{}_", n + 1);
        sr.ParciaisPrevistas.Tempo[n] = q.Campo(p + "TPOPREV").AsDouble();
        sr.ParciaisPrevistas.Distancia[n] = q.Campo(p + "DISTPREV").AsInteger();
        sr.ParciaisExecutadas.Tempo[n] = q.Campo(p + "TPOEXEC").AsDouble();
        sr.ParciaisExecutadas.Distancia[n] = q.Campo(p + "DISTEXEC").AsInteger();
        sr.ParciaisExecutadas.FECHADA[n] = q.Campo(p + "FECHADA").AsString() == "T";
      }
      // Without a saved calculation time, the evaluation resumes from the start of collection.
      sr.TempoColeta = q.Campo("TEMPO_CALCULO").IsNull() ? sr.InicioColetas : q.Campo("TEMPO_CALCULO").AsDouble();
    }
    q.Fechar();
    const auto& d = sr.ParciaisExecutadas.Distancia;
    // Points are fulfilled but no distance was recorded. Moving TempoColeta back to the start lets
    // VerificarPrevisao accept the last valid status again and measure the partials; it still does
    // nothing if the fourth is already closed.
    if (sr.TotalCumprido > 0 && d[0] + d[1] + d[2] + d[3] == 0) {
      Registrar(stDebug, "Inconformidade Pacman <> Distância - Verificando Previsão DataInicio (" +
                             plataforma::FormatarDataHora("hh:nn dd/mm/yy", sr.InicioColetas) + ")");
      sr.TempoColeta = sr.InicioColetas;
      if (sr.TempoColeta > 0) VerificarPrevisao(sr);
    }
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    TProcessar::Log().AdicionarErroCritico(&e, "ProcessarSetores.AtualizarParciaisCalculadas", false);
  }
}

// Updates nothing in spite of its name: it returns the metres fulfilled between the two times,
// which the callers store where they need them.
int32_t TProcessarSetores::AtualizarDistancia(int32_t codigoCumprimento, TDateTime inicio, TDateTime fim) {
  auto& q = Q("qryDistancia", kSqlDistancia);
  q.SetDateTime("DATA_INICIO", inicio);
  q.SetDateTime("DATA_FIM", fim);
  q.SetInteger("CODIGOSETORCUMPRIMENTO", codigoCumprimento);
  Conexao().Iniciar();
  q.Executar();
  const int32_t d = q.Proximo() ? q.Campo("DISTANCIA_TOTAL").AsInteger() : 0;
  q.Fechar();
  Registrar(stDebug, fmt::sprintf("Distancia: (%f km) DataInicio(%s) DataFim(%s)", d / 1000.0, HM(inicio), HM(fim)));
  return d;
}

// Measures the run against the forecast at the time of the last valid status. A partial closes
// when it reaches its forecast distance or when its time window ends, and one call may close
// several in turn. The result is then saved, sent to the host and committed.
void TProcessarSetores::VerificarPrevisao(TSetorRealizado& sr) {
  auto& ex = sr.ParciaisExecutadas;
  const auto& pv = sr.ParciaisPrevistas;
  // Partials close in order, so a closed fourth means the forecast is finished.
  if (ex.FECHADA[3]) return;
  std::array<bool, 4> atrasada{};
  try {
    Erro = "VerificarUltimoHistorico";
    const TDateTime t = sr.DataHoraUltimoStatusValido;
    // Nothing is recalculated until a status newer than the last evaluated one arrives.
    if (!(t > 0 && t > sr.TempoColeta)) return;
    Erro = "Iniciar Transação";
    Conexao().Iniciar();
    const TDateTime i = sr.InicioColetas;
    const int32_t k = sr.CodigoSetorCumprimento;
    // Stores the delay of partial n (counted from 0) in days, negative when it closed early:
    // reaching the distance at minute 20 of a 30 minute window stores minus 10 minutes.
    auto atraso = [&](int n, TDateTime valor) {
      const std::string col = fmt::format("ATRASO_TEMPO{}", n + 1);
      auto& c = Q("cmdAdiantado" + col, "UPDATE SETORES_CUMPRIMENTO_PREVISAO SET " + col + " = :" + col +
                                            " WHERE CODIGO_SETOR_CUMPRIMENTO = :CODIGO_SETOR_CUMPRIMENTO");
      c.SetDouble(col, valor);
      c.SetInteger("CODIGO_SETOR_CUMPRIMENTO", k);
      c.Executar();
    };
    // Partial n reached its forecast distance: the surplus moves on to the next partial.
    auto excedente = [&](int n) {
      // The surplus has to be taken before the next line caps the distance: with 1000 forecast and
      // 1300 done, 300 moves on and 1000 stays. The fourth partial has no successor.
      if (n < 3) ex.Distancia[n + 1] = ex.Distancia[n] - pv.Distancia[n];
      ex.Distancia[n] = pv.Distancia[n];
    };
    Erro = "Verificar Parcial 1";
    if (!ex.FECHADA[0]) {
      // Still inside the first window: time and distance follow the status, and the partial closes
      // early only if the distance is already reached.
      if (t <= i + pv.Tempo[0]) {
        ex.Tempo[0] = t - i;
        ex.Distancia[0] = AtualizarDistancia(k, i, t);
        if (ex.Distancia[0] >= pv.Distancia[0]) {
          excedente(0);
          ex.FECHADA[0] = true;
          atraso(0, t - (i + pv.Tempo[0]));
        }
      } else {
        // The window is over, so time is fixed at the forecast and distance is counted only up to
        // the window's end; what came later does not belong to this partial.
        ex.Tempo[0] = pv.Tempo[0];
        ex.FECHADA[0] = true;
        ex.Distancia[0] = AtualizarDistancia(k, i, i + pv.Tempo[0]);
        if (ex.Distancia[0] >= pv.Distancia[0]) {
          excedente(0);
          atraso(0, 0);
        } else {
          atrasada[0] = VerificarAtraso(sr, 1, i, i + ex.Tempo[0], pv.Tempo[0], pv.Distancia[0], ex.Distancia[0]);
        }
      }
    }
    for (int n = 1; n < 3; ++n) {
      Erro = fmt::format("Verificar Parcial {}", n + 1);
      // A partial waits for the one before it. As the loop runs in order, closing one here lets
      // the next be checked in the same call.
      if (ex.FECHADA[n] || !ex.FECHADA[n - 1] || (n == 2 && !ex.FECHADA[0])) continue;
      TDateTime inicioParcial = i;
      for (int m = 0; m < n; ++m) inicioParcial += ex.Tempo[m];
      const TDateTime fimJanela = i + pv.Tempo[n];
      const bool passou = n == 1 ? t > fimJanela : t >= fimJanela;
      // When the previous partial closed early, t may still lie before this window. Neither branch
      // then applies and the partial waits: with 30 minute quarters, a first partial closed at
      // minute 20 leaves the second untouched until minute 30.
      if (t >= i + pv.Tempo[n - 1] && t < fimJanela) {
        ex.Tempo[n] = t - i;
        ex.Distancia[n] = AtualizarDistancia(k, inicioParcial, t);
        if (ex.Distancia[n] >= pv.Distancia[n]) {
          excedente(n);
          ex.FECHADA[n] = true;
          atraso(n, t - fimJanela);
        }
      } else if (passou) {
        ex.Tempo[n] = pv.Tempo[n];
        ex.FECHADA[n] = true;
        ex.Distancia[n] = AtualizarDistancia(k, inicioParcial, std::min(t, fimJanela));
        if (ex.Distancia[n] >= pv.Distancia[n]) {
          excedente(n);
          atraso(n, t - fimJanela);
        } else {
          // Tempo is cumulative, so the difference between neighbours gives the length of this
          // quarter alone, which is what the delay is scaled by.
          atrasada[n] = VerificarAtraso(sr, n + 1, i + ex.Tempo[n - 1], i + ex.Tempo[n], pv.Tempo[n] - pv.Tempo[n - 1],
                                        pv.Distancia[n], ex.Distancia[n]);
        }
      }
    }
    Erro = "Verificar Parcial 4";
    if (!ex.FECHADA[3] && ex.FECHADA[0] && ex.FECHADA[1] && ex.FECHADA[2]) {
      const TDateTime s4 = i + ex.Tempo[0] + ex.Tempo[1] + ex.Tempo[2];
      const TDateTime fimJanela = i + pv.Tempo[3];
      if (t >= i + pv.Tempo[2] && t < fimJanela) {
        ex.Tempo[3] = t - i;
        ex.Distancia[3] = AtualizarDistancia(k, s4, t);
        if (ex.Distancia[3] >= pv.Distancia[3]) {
          ex.Distancia[3] = pv.Distancia[3];
          ex.FECHADA[3] = true;
          atraso(3, t - fimJanela);
        }
      } else if (t >= fimJanela) {
        // The last partial keeps the real elapsed time instead of the forecast limit, since no
        // later partial takes up the excess.
        ex.Tempo[3] = t - i;
        ex.FECHADA[3] = true;
        ex.Distancia[3] += AtualizarDistancia(k, s4, std::min(t, fimJanela));
        if (ex.Distancia[3] >= pv.Distancia[3])
          atraso(3, t - fimJanela);
        else
          atrasada[3] = VerificarAtraso(sr, 4, i + ex.Tempo[2], i + ex.Tempo[3], pv.Tempo[3] - pv.Tempo[2],
                                        pv.Distancia[3], ex.Distancia[3]);
      }
    }
    Erro = "Atualizar Tempo e Distância";
    // Marks this status as evaluated; another call with the same status returns at the top.
    sr.TempoColeta = t;
    sr.DistanciaPercorrida = ex.Distancia[0] + ex.Distancia[1] + ex.Distancia[2] + ex.Distancia[3];
    Erro = "Atualizar Banco";
    // The row is found by the fulfilment's code, not by CodigoPrevisao, like the delay updates
    // above.
    auto& c = Q("cmdUpdateHistorico",
                "UPDATE SETORES_CUMPRIMENTO_PREVISAO SET PARCIAL1_TPOEXEC = :T1, PARCIAL2_TPOEXEC = :T2, "
                "PARCIAL3_TPOEXEC = :T3, PARCIAL4_TPOEXEC = :T4, TPO_TOTAL_EXEC = :TT, PARCIAL1_DISTEXEC = :D1, "
                "PARCIAL2_DISTEXEC = :D2, PARCIAL3_DISTEXEC = :D3, PARCIAL4_DISTEXEC = :D4, DIST_TOTAL_EXEC = :DT, "
                "PARCIAL1_ATRASADA = :A1, PARCIAL2_ATRASADA = :A2, PARCIAL3_ATRASADA = :A3, PARCIAL4_ATRASADA = :A4, "
                "PARCIAL1_FECHADA = :F1, PARCIAL2_FECHADA = :F2, PARCIAL3_FECHADA = :F3, PARCIAL4_FECHADA = :F4, "
                "ULTIMA_ATUALIZACAO = :UA, TEMPO_CALCULO = :TC WHERE CODIGO_SETOR_CUMPRIMENTO = :C");
    for (int n = 0; n < 4; ++n) {
      c.SetDouble(fmt::format("T{}", n + 1), ex.Tempo[n]);
      c.SetInteger(fmt::format("D{}", n + 1), ex.Distancia[n]);
      c.SetString(fmt::format("A{}", n + 1), atrasada[n] ? "T" : "F");
      c.SetString(fmt::format("F{}", n + 1), ex.FECHADA[n] ? "T" : "F");
    }
    c.SetDouble("TT", sr.TempoColeta - i);
    c.SetInteger("DT", sr.DistanciaPercorrida);
    c.SetDateTime("UA", host_.Agora());
    // AtualizarParciaisCalculadas reads this back into TempoColeta, so a reloaded run does not
    // evaluate the same status twice.
    c.SetDouble("TC", t);
    c.SetInteger("C", k);
    c.Executar();
    Erro = "Enviar Parciais";
    // Sent before the commit, but EnviarParciais logs its own failures and throws none of them on,
    // so a failed send does not undo the update.
    EnviarParciais(sr, atrasada);
    if (Conexao().Ativa()) Conexao().CommitRetaining();
  } catch (const std::exception& e) {
    // Also undoes the delay columns written earlier in this transaction. The partials already
    // changed in sr are not restored.
    ReverterTransacao(&Conexao());
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.VerificarPrevisao(" + Erro + ")");
  }
}

bool TProcessarSetores::VerificarAtraso(TSetorRealizado& sr, int n, TDateTime inicio, TDateTime fim, TDateTime duracao,
                                        double distanciaPrevista, double distanciaExecutada) {
  // Set as soon as the delay is known, so an error while raising the alarm or saving does not
  // change the answer the caller gets.
  bool atrasada = false;
  std::string passo;
  TProcessar::Log().InicioProcedimento(fmt::sprintf("Verificar Atraso Setor(%s) Parcial(%d)", sr.Descricao, n), false,
                                       true, stDebug);
  (void)inicio;
  try {
    // Prevents a division by zero. The exception is caught below: it is logged, no delay is stored
    // and the partial is reported as not late.
    if (distanciaPrevista == 0) throw EConvertError("Distância prevista da parcial igual a zero");
    // The delay is the missing share of the distance applied to the length of the quarter. With
    // 1000 metres forecast, 750 done and 30 minutes, it is 0.25 x 30 = 7.5 minutes, held as a
    // fraction of a day like the tolerances it is compared with.
    const double atraso = (1.0 - distanciaExecutada / distanciaPrevista) * duracao;
    Registrar(stDebug, fmt::sprintf("Atraso:(%f) TolMin:(%f) TolMáx:(%f)", atraso, sr.ToleranciaTempoMin,
                                    sr.ToleranciaTempoMax));
    passo = "Verificar Atraso";
    // Late when the delay passes the lower tolerance: the same threshold that raises the first
    // delay alarm.
    atrasada = atraso > 0 && atraso > sr.ToleranciaTempoMin;
    if (atraso > 0) {
      // 0 raises no alarm, 1 is for the lower tolerance and 2 for the upper. The upper is tested
      // first because a delay beyond it normally passes the lower one too. A delay equal to a
      // tolerance does not pass it.
      int tipo = 0;
      if (atraso > sr.ToleranciaTempoMax) {
        passo = fmt::format("VerificarAtraso.Enviar Alarme de Atraso de Tempo Máx. Parcial {}", n);
        tipo = 2;
      } else if (atraso > sr.ToleranciaTempoMin) {
        passo = fmt::format("VerificarAtraso.Enviar Alarme de Atraso de Tempo Min. Parcial {}", n);
        tipo = 1;
      }
      if (tipo) {
        // The host may have no alarm object; that costs only the alarm, and the delay is still
        // saved below.
        if (auto* a = host_.Alarmes()) {
          Registrar(stDebug, passo);
          a->GerarAlarmesCumprimento(tipo, sr, fim);
        } else {
          Registrar(stWarning, fmt::sprintf("[WARNING] * * * Problema ThreadAlarme em: %s", passo));
        }
      }
    }
    passo = fmt::format("Selecionar Parcial = {}", n);
    const std::string col = fmt::format("ATRASO_TEMPO{}", n);
    auto& c = Q("cmdAtraso" + col, "UPDATE SETORES_CUMPRIMENTO_PREVISAO SET " + col + " = :" + col +
                                       " WHERE CODIGO_SETOR_CUMPRIMENTO = :CODIGO_SETOR_CUMPRIMENTO");
    passo = "Salvar Info Atraso";
    c.SetDouble(col, atraso);
    c.SetInteger("CODIGO_SETOR_CUMPRIMENTO", sr.CodigoSetorCumprimento);
    c.Executar();
  } catch (const std::exception& e) {
    // Only a lost connection reaches VerificarPrevisao, which rolls back and passes it on; other
    // errors end here so that the remaining partials are still processed.
    if (ErroDeConexao(e)) {
      TProcessar::Log().TerminoProcedimento(false, stDebug);
      throw;
    }
    TProcessar::Log().AdicionarErroCritico(&e, "TProcessarSetores.VerificarAtraso(" + passo + ")", false);
  }
  TProcessar::Log().TerminoProcedimento(false, stDebug);
  return atrasada;
}

// Copies the partials into the flat record the host expects. The late flags come as a parameter
// because sr does not hold them in what is read here.
void TProcessarSetores::EnviarParciais(TSetorRealizado& sr, const std::array<bool, 4>& atrasada) {
  try {
    Registrar(stDebug, fmt::sprintf("EnviandoParciais Setor(%s) CodigoSetor(%d)", sr.Descricao, sr.CodigoSetor));
    ServidorDataBase_Intf::TParciais p;
    p.CodigoSetor = sr.CodigoSetor;
    p.CodigoSetorCumprimento = sr.CodigoSetorCumprimento;
    const auto& ex = sr.ParciaisExecutadas;
    p.Parcial1_Tempo = ex.Tempo[0];
    p.Parcial2_Tempo = ex.Tempo[1];
    p.Parcial3_Tempo = ex.Tempo[2];
    p.Parcial4_Tempo = ex.Tempo[3];
    p.Parcial1_Atrasada = atrasada[0];
    p.Parcial2_Atrasada = atrasada[1];
    p.Parcial3_Atrasada = atrasada[2];
    p.Parcial4_Atrasada = atrasada[3];
    p.Parcial1_Fechada = ex.FECHADA[0];
    p.Parcial2_Fechada = ex.FECHADA[1];
    p.Parcial3_Fechada = ex.FECHADA[2];
    p.Parcial4_Fechada = ex.FECHADA[3];
    p.Parcial1_Distancia = ex.Distancia[0];
    p.Parcial2_Distancia = ex.Distancia[1];
    p.Parcial3_Distancia = ex.Distancia[2];
    p.Parcial4_Distancia = ex.Distancia[3];
    // Time from the start of collection to the last evaluated status, not to the current time.
    p.TempoExecutado = sr.TempoColeta - sr.InicioColetas;
    p.DistanciaPercorrida = sr.DistanciaPercorrida;
    // Separate from the outer block so that the log tells a failure of the host's call from one
    // while the record was being filled. Neither reaches the caller.
    try {
      host_.AtualizarParciais(p);
    } catch (const std::exception& e) {
      TProcessar::Log().AdicionarErroCritico(&e, "Erro em ProcessarSetores.EnviarParciais", false);
    }
  } catch (const std::exception& e) {
    TProcessar::Log().AdicionarErroCritico(&e, "ProcessarSetores.EnviandoParciais", false);
  }
}

}  // namespace processos
