// The sector thread's pacman quantities and the order check of the points burnt in a pass.
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>

#include "plataforma/base/datahora.h"
#include "servidores/processos/uProcessarSetores.h"

namespace processos {

using namespace plataforma::bd;
using TipoGeoReferenciamento_Intf::TPontoPeriodico;

namespace {
std::string DH(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }
}  // namespace

// Fills the coverage totals of a sector once: a nonzero TotalPacman means they are already loaded.
// A sector with no active points keeps total 0 and is therefore queried again on the next call.
// With 10 active points, 4 of them fulfilled and 6 as the highest ORDEM_CUMPRIDO, it ends with
// TotalCumprido 4, UltimaSequencia 7 and 40 percent.
void TProcessarSetores::QuantidadesPacman(TSetorRealizado& sr) {
  if (sr.TotalPacman != 0) return;
  try {
    Registrar(stDebug, fmt::sprintf("QuantidadesPacman(Setor: %d, SetorCumprimento: %d)", sr.CodigoSetor,
                                    sr.CodigoSetorCumprimento));
    // Erro is a running step name. It is set before each step so that the catch block can log
    // where the failure happened.
    Erro = "Abrir qryQuantidadePacman";
    Conexao().Iniciar();
    // The join drops points whose ATIVO is not 'T', so a deactivated point counts neither in the
    // total nor as fulfilled.
    auto& q = Q("qryQuantidadesPacman",
                "SELECT SCP.CODIGOPACMAN, SCP.CUMPRIDO, SCP.ORDEM_CUMPRIDO FROM SETORES_CUMPRIMENTO_PACMAN SCP "
                "JOIN SETORES_ROTAS_PACMAN P ON P.CODIGO = SCP.CODIGOPACMAN AND P.ATIVO = 'T' "
                "WHERE SCP.CODIGOCUMPRIMENTO = :CODIGOCUMPRIMENTO");
    q.SetInteger("CODIGOCUMPRIMENTO", sr.CodigoSetorCumprimento);
    q.Executar();
    int total = 0, cumpridos = 0, maiorOrdem = -1;
    while (q.Proximo()) {
      ++total;
      if (q.Campo("CUMPRIDO").AsString() == "T") {
        ++cumpridos;
        maiorOrdem = std::max(maiorOrdem, q.Campo("ORDEM_CUMPRIDO").AsInteger());
      }
    }
    // Leaves before sr is touched, so a thread that is ending does not store half-filled totals.
    if (Terminada()) return;
    Erro = "Atualizar TotalPacman";
    sr.TotalPacman = total;
    Erro = "Atualizar TotalCumprido";
    sr.TotalCumprido = cumpridos;
    Erro = "Atualizar UltimaSequencia";
    // With nothing fulfilled maiorOrdem is still -1, and adding 1 would give 0. The order starts
    // at 1, hence the separate case.
    sr.UltimaSequencia = cumpridos > 0 ? maiorOrdem + 1 : 1;
    Erro = "Atualizar PorcentagemCumprido";
    // The guard avoids a division by zero. Without active points the percentage keeps the value it
    // had.
    if (sr.TotalPacman > 0) sr.PorcentagemCumprido = 100.0 * sr.TotalCumprido / sr.TotalPacman;
    Erro = "Abrir qryPacman";
    const auto tabela = CarregarPacman(sr.CodigoSetorCumprimento);
    Erro = "Filtrar Próxima Sequencia";
    // Starts at 1 for a sector with nothing processed. Each matching row overwrites the value, so
    // the last match in the order CarregarPacman returns decides: rows 1, 2 and 3 processed and 4
    // not gives 4.
    sr.ProximaSequencia = 1;
    for (auto& l : tabela)
      if (l.CUMP_REAL && l.PROCESSADO && l.ATIVO) sr.ProximaSequencia = l.SEQUENCIA + 1;
    Registrar(stDebug, fmt::sprintf("ProximaSequencia(%d)", sr.ProximaSequencia));
    Conexao().CommitRetaining();
    Registrar(stDebug,
              fmt::sprintf("Setor(%s) TotalCumpridos(%d) / TotalPacman(%d) = Perc(%3.2f) -> UltimaSeq(%d)",
                           sr.Descricao, sr.TotalCumprido, sr.TotalPacman, sr.PorcentagemCumprido, sr.UltimaSequencia));
  } catch (const std::exception& e) {
    // Connection errors go up to the caller, which has to deal with the lost connection. Other
    // errors are logged and rolled back here, and the caller sees a normal return.
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.QuantidadesPacman(" + Erro + ")");
    Registrar(stError, std::string("liberando fconexao - ") + (Conexao().Ativa() ? "True" : "False"));
    ReverterTransacao(&Conexao());
  }
}

// Compares the points newly burnt in a pass with the expected next sequence and reports at most
// one nonconformity. Two independent questions decide: did the pass start at ProximaSequencia, and
// are there points in its range that were not burnt? Expecting 5 and burning 5, 6 and 8 while 7 is
// loaded gives 3 burnt out of an interval of 4: the start is right, but one point was missed.
void TProcessarSetores::VerificarInconformidades(TSetorRealizado& sr, std::vector<TLinhaPacman>& pacman,
                                                 TDateTime inicio, TDateTime fim) {
  auto setErro = [&](const std::string& t) {
    Erro = "TProcessarSetores.VerificarInconformidades - " + t;
    Registrar(stDebug, Erro);
  };
  try {
    Registrar(stDebug, fmt::sprintf("VerificarInconformidades CodigoVeiculo(%d) CodigoDispositivo(%d) "
                                    "SetorCumprimento(%d)",
                                    sr.CodigoVeiculo, sr.CodigoDispositivo, sr.CodigoSetorCumprimento));
    // Commits what was already pending, so that the rollback in the catch block cannot undo
    // earlier work.
    if (Conexao().Ativa()) Conexao().CommitRetaining();
    Erro = "Filtrar qryPacman";
    // The pass's newly burnt active points.
    std::vector<const TLinhaPacman*> n;
    // Points already marked PROCESSADO were judged in an earlier pass and must not be judged
    // again.
    for (auto& l : pacman)
      if (l.CUMPRIDO && !l.PROCESSADO && l.ATIVO) n.push_back(&l);
    if (!n.empty()) {
      // The vector is sorted twice. This first order, by route sequence, exists only to read the
      // lowest and highest numbers, so seqInicio and seqFim must be taken before the second sort.
      std::stable_sort(n.begin(), n.end(), [](auto* a, auto* b) { return a->SEQUENCIA < b->SEQUENCIA; });
      const int seqInicio = n.front()->SEQUENCIA, seqFim = n.back()->SEQUENCIA;
      const int cumpridos = static_cast<int>(n.size());
      // From here on the order is the one in which the points were burnt. The sort is stable, so
      // points with equal ORDEM_QUEIMADO stay in ascending sequence.
      std::stable_sort(n.begin(), n.end(), [](auto* a, auto* b) { return a->ORDEM_QUEIMADO < b->ORDEM_QUEIMADO; });
      Erro = "ListarSequencia";
      std::vector<int32_t> sequencias;
      std::string listaTexto;
      bool quebra = false;
      for (size_t k = 0; k < n.size(); ++k) {
        // Only the first jump is logged: 5, 6, 8, 10 reports 8 and stays quiet about 10. The flag
        // does not take part in the decision below, which rests on the counts.
        if (k > 0 && !quebra && n[k]->SEQUENCIA != n[k - 1]->SEQUENCIA + 1) {
          quebra = true;
          setErro(fmt::format("Ocorreu quebra interna. Sequência: {}", n[k]->SEQUENCIA));
        }
        sequencias.push_back(n[k]->SEQUENCIA);
        listaTexto += (k ? ", " : "") + std::to_string(n[k]->SEQUENCIA);
      }
      const int seqRealIni = n.front()->SEQUENCIA;
      Erro = "Buscar ultima sequencia cumprida";
      // The last point burnt, which need not be the highest number: burning 7, 8 and then 6 gives
      // 6 here, while seqFim is 8.
      const int seqUltima = n.back()->SEQUENCIA;
      Erro = "Buscar intervalo cumprido";
      // Counts loaded rows in the range instead of computing seqFim - seqInicio + 1, so a number
      // that has no row is not taken for a missed point.
      const int intervalo = static_cast<int>(std::count_if(pacman.begin(), pacman.end(), [&](const TLinhaPacman& l) {
        return l.SEQUENCIA >= seqInicio && l.SEQUENCIA <= seqFim;
      }));
      Registrar(stDebug, fmt::sprintf("SequenciaInicio(%d) SequenciaFim(%d) Intervalo(%d) Cumpridos(%d)", seqInicio,
                                      seqFim, intervalo, cumpridos));
      const int p = sr.ProximaSequencia;
      // A wrong start is either a pure change of order or a change with gaps. Expecting 5 and
      // burning 8 and 9 gives 2 burnt out of 2, so the list is just the expected and the actual
      // start, {5, 8}.
      if (p != seqRealIni) {
        Registrar(stDebug, fmt::sprintf("[FALHA SEQ] Inconformidade Sequencia Esperada (%d) Sequencia Realizada (%d)",
                                        p, seqRealIni));
        std::vector<int32_t> lista;
        if (cumpridos == intervalo) {
          Registrar(stDebug, fmt::sprintf("[FALHA SEQ - Cumpridos(%d) = Intervalo(%d)] ->  ProximaSequencia(%d) "
                                          "ListaSequencias(%s)",
                                          cumpridos, intervalo, p, listaTexto));
          lista = {p, seqRealIni};
          Erro = fmt::format("Filtrar Seq. Cump=Inter => {}, {}", p, seqRealIni);
        } else {
          Registrar(stDebug, fmt::sprintf("[FALHA SEQ - Cumpridos(%d) <> Intervalo(%d)] Não cumpriu pacman no trecho "
                                          "->  ProximaSequencia(%d) ListaSequencias(%s)",
                                          cumpridos, intervalo, p - 1, listaTexto));
          // With gaps the list runs from the last point before the expected one through the burnt
          // ones. Expecting 5 and burning 8 and 10 with 9 loaded gives {4, 8, 10}.
          lista = {p - 1};
          lista.insert(lista.end(), sequencias.begin(), sequencias.end());
          Erro = fmt::format("Filtrar Seq. => {}, {}", p - 1, listaTexto);
        }
        setErro(
            fmt::sprintf("GerarInconformidade FALHA SEQ - [SetorRealizado.ProximaSequencia [%d] <> "
                         "SequenciaRealIni [%d]]",
                         p, seqRealIni));
        GerarInconformidade(sr, pacman, lista, seqInicio, seqFim, seqRealIni, cumpridos, intervalo, inicio, fim);
      } else if (cumpridos != intervalo) {
        Registrar(stDebug, fmt::sprintf("[SEQ OK - Cumpridos(%d) <> Intervalo(%d)] Não cumpriu pacman no trecho ->  "
                                        "ProximaSequencia(%d) ListaSequencias(%s)",
                                        cumpridos, intervalo, p - 1, listaTexto));
        Erro = "Filtrar Seq. Cump<>Inter => " + listaTexto;
        setErro(
            fmt::sprintf("GerarInconformidade SEQ OK - [SetorRealizado.ProximaSequencia [%d] <> SequenciaRealIni "
                         "[%d]]",
                         p, seqRealIni));
        // The pass began where expected but skipped something, so the list holds the burnt points
        // alone.
        GerarInconformidade(sr, pacman, sequencias, seqInicio, seqFim, seqRealIni, cumpridos, intervalo, inicio, fim);
      }
      Erro = "Setar próxima sequencia";
      // Must come after GerarInconformidade, which still reads the expected value from
      // ProximaSequencia. It also runs when the pass was in order. An exception above skips it,
      // leaving the expectation unchanged.
      sr.ProximaSequencia = seqUltima + 1;
      Registrar(stDebug, fmt::sprintf("ProximaSequencia(%d)", sr.ProximaSequencia));
    }
    if (Conexao().Ativa()) Conexao().CommitRetaining();
    Erro = "Finaly";
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.VerificarInconformidades(" + Erro + ")");
    ReverterTransacao(&Conexao());
  }
}

// Stores one nonconformity with its points, then builds a position with a describing text and
// passes both to the alarm processor. It has no catch of its own: errors reach
// VerificarInconformidades, which logs them with the step left in Erro. The list is taken by value
// because it is reordered and used up here.
void TProcessarSetores::GerarInconformidade(TSetorRealizado& sr, std::vector<TLinhaPacman>& pacman,
                                            std::vector<int32_t> lista, int seqInicio, int seqFim, int seqRealIni,
                                            int cumpridos, int intervalo, TDateTime inicio, TDateTime fim) {
  auto setErro = [&](const std::string& t) {
    Erro = "TProcessarSetores.VerificarInconformidades - " + t;
    Registrar(stDebug, Erro);
  };
  const int p = sr.ProximaSequencia;
  ++sr.TotalInconformidades;
  Conexao().Iniciar();
  Erro = "GerarInconformidade.Ordernar Lista";
  // The list is ordered as text, as the observation and the walk below expect.
  std::sort(lista.begin(), lista.end(), [](int32_t a, int32_t b) { return std::to_string(a) < std::to_string(b); });
  auto naLista = [&](int32_t s) { return std::find(lista.begin(), lista.end(), s) != lista.end(); };
  Erro = "GerarInconformidade.Inserir Inconformidade";
  auto& ins = Q("cmdInsertInconformidade",
                "INSERT INTO SETORES_INCONFORMIDADES (CODIGOCUMPRIMENTO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                "NR_INCONFORMIDADES, NR_QUEIMADOS, DATAHORA_INICIO, DATAHORA_FIM) VALUES (:CODIGOCUMPRIMENTO, "
                ":CODIGOVEICULO, :CODIGODISPOSITIVO, :NR_INCONFORMIDADES, :NR_QUEIMADOS, :DATAHORA_INICIO, "
                ":DATAHORA_FIM)");
  ins.SetInteger("CODIGOCUMPRIMENTO", sr.CodigoSetorCumprimento);
  ins.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
  ins.SetInteger("CODIGODISPOSITIVO", sr.CodigoDispositivo);
  // The number of missed points. It is 0 for a pure change of order, where each point of the
  // interval was burnt.
  ins.SetInteger("NR_INCONFORMIDADES", intervalo - cumpridos);
  ins.SetInteger("NR_QUEIMADOS", cumpridos);
  ins.SetDateTime("DATAHORA_INICIO", inicio);
  ins.SetDateTime("DATAHORA_FIM", fim);
  ins.Executar();
  Conexao().CommitRetaining();
  Erro = "GerarInconformidade.qryInconformidade";
  // Reads back the key of the row just inserted as the newest one of this coverage. That holds as
  // long as nothing else inserts for the same coverage in between.
  auto& qk = Q("qryInconformidade",
               "SELECT FIRST 1 CODIGO FROM SETORES_INCONFORMIDADES WHERE CODIGOCUMPRIMENTO = :CODIGOCUMPRIMENTO "
               "ORDER BY CODIGO DESC");
  qk.SetInteger("CODIGOCUMPRIMENTO", sr.CodigoSetorCumprimento);
  qk.Executar();
  const int32_t k = qk.Proximo() ? qk.Campo("CODIGO").AsInteger() : 0;
  qk.Fechar();
  Conexao().Iniciar();
  Erro = "GerarInconformidade.Trocar Filtro QryPacMan";
  // The sequence the walk below expects next, with 0 meaning not set yet. It becomes the expected
  // start when that point is in the list, otherwise the sequence of the first listed point found.
  int e = 0;
  for (auto& l : pacman)
    if (l.SEQUENCIA == p && l.SEQUENCIA != p - 1 && naLista(l.SEQUENCIA)) {
      setErro("Sequência inicial já está na lista");
      e = p;
      break;
    }
  Erro = "GerarInconformidade.Aplicar Ordem na lista";
  std::vector<TLinhaPacman*> ordem;
  for (auto& l : pacman) ordem.push_back(&l);
  // Pointers are sorted rather than the rows, so the caller's vector keeps its own order.
  std::stable_sort(ordem.begin(), ordem.end(), [](auto* a, auto* b) { return a->ORDEM_QUEIMADO < b->ORDEM_QUEIMADO; });
  auto it = std::find_if(ordem.begin(), ordem.end(), [&](auto* l) { return naLista(l->SEQUENCIA); });
  TPontoPeriodico periodico;
  TLinhaPacman* atual = it != ordem.end() ? *it : nullptr;
  if (atual) {
    Erro = "GerarInconformidade.Verificar Sequencia e Data PacMan";
    if (e == 0) e = atual->SEQUENCIA;
    // Starting value for the alarm time: when the first listed point was burnt, or the end of the
    // pass if it was not.
    TDateTime t = atual->CUMPRIDO ? atual->DATAHORA : fim;
    Erro = "GerarInconformidade.Correr qryPacMan";
    auto& c = Q("cmdInsertInconformidadePacman",
                "INSERT INTO SETORES_INCONFORM_PACMAN (CODIGOINCONFORMIDADE, CODIGOPACMAN, CUMPRIDO) VALUES "
                "(:CODIGOINCONFORMIDADE, :CODIGOPACMAN, :CUMPRIDO)");
    bool desvio = false;
    for (; it != ordem.end(); ++it) {
      auto* l = *it;
      if (!naLista(l->SEQUENCIA)) continue;
      // After the loop this is the last listed point walked, and its coordinates become the
      // alarm's position.
      atual = l;
      c.LimparParametros();
      c.SetInteger("CODIGOINCONFORMIDADE", k);
      c.SetInteger("CODIGOPACMAN", l->CODIGO);
      c.SetString("CUMPRIDO", l->CUMPRIDO ? "T" : "F");
      c.Executar();
      if (!desvio) {
        // The first newly burnt point that is not the expected one sets the alarm time, and later
        // ones no longer change it. With list {5, 8}, where 5 was expected and only 8 was burnt,
        // the time is that of 8, whichever of the two is walked first.
        if (!l->PROCESSADO && l->CUMPRIDO && l->SEQUENCIA != e) {
          desvio = true;
          t = l->DATAHORA;
        } else if (l->PROCESSADO && l->CUMPRIDO) {
          ++e;
        }
      }
      ++e;
      if (lista.size() == 1) break;
      // Taking the number out makes each listed sequence count once: a second row with the same
      // SEQUENCIA is passed over.
      lista.erase(std::find(lista.begin(), lista.end(), l->SEQUENCIA));
    }
    periodico.DataHora = t;
  } else {
    periodico.DataHora = fim;
  }
  Erro = "GerarInconformidade.Commit";
  // Committed before the alarm is raised, so that the key handed to the alarm processor belongs to
  // stored rows.
  Conexao().CommitRetaining();
  Registrar(stDebug, fmt::sprintf("GerouInconformidade(%d)", k));
  Erro = "GerarInconformidade.Criar Periodico";
  periodico.CodigoVeiculo = sr.CodigoVeiculo;
  periodico.CodigoAVL = sr.CodigoDispositivo;
  if (atual) {
    periodico.Latitude = atual->LATITUDE;
    periodico.Longitude = atual->LONGITUDE;
  }
  Erro = "GerarInconformidade.Intervalo <> Cumpridos";
  // Gives null when the sequence has no row, for instance an expected point beyond the loaded
  // ones. The two helpers below turn null into 0 and an empty street, so the texts can be built
  // without further tests.
  auto ponto = [&](int seq) -> const TLinhaPacman* {
    for (auto& l : pacman)
      if (l.SEQUENCIA == seq) return &l;
    return nullptr;
  };
  auto seqRota = [](const TLinhaPacman* l) { return l ? l->SEQ_ROTA : 0; };
  auto rua = [](const TLinhaPacman* l) { return l ? l->RUA : std::string(); };
  // Missed points take precedence in the text: even when the start was wrong too, the observation
  // names the two ends of the range. The text about an inverted order is used only when nothing in
  // the range was missed. Both texts show SEQ_ROTA, not the SEQUENCIA used for the comparison.
  if (cumpridos < intervalo) {
    setErro("Intervalo <> Cumpridos");
    Erro = "Filtrar SequenciaIni - SetarPacmanReal";
    const auto* a = ponto(seqInicio);
    Erro = "Filtrar SequenciaFim - SetarPacmanReal";
    const auto* b = ponto(seqFim);
    periodico.Observacao =
        fmt::format("Entre os pacmans {} - ({}) e {} - ({}).", seqRota(a), rua(a), seqRota(b), rua(b));
    setErro(fmt::format("Periodico.Observacao - Total não cumpridos: {}", intervalo - cumpridos));
    setErro(fmt::sprintf("Não cumpriu (%d) pacman entre (%d) e (%d) - Sequência real", intervalo - cumpridos,
                         seqRota(a), seqRota(b)));
  } else {
    setErro("Intervalo = Cumpridos");
    const auto* a = ponto(p);
    const auto* b = ponto(seqRealIni);
    periodico.Observacao =
        fmt::format("Esperava o pacman {} - ({}) e cumpriu o {} - ({}), houve inversão de sequência.", seqRota(a),
                    rua(a), seqRota(b), rua(b));
    Registrar(stDebug, fmt::sprintf("Esperava o pacman (%d) e cumpriu o (%d), houve inversão de sequência.", seqRota(a),
                                    seqRota(b)));
  }
  setErro(fmt::sprintf("GerarAlarme CodigoVeiculo(%d) CodigoDispositivo(%d) Latitude(%d) Longitude(%d) DataHora(%s)",
                       periodico.CodigoVeiculo, periodico.CodigoAVL, periodico.Latitude, periodico.Longitude,
                       DH(periodico.DataHora)));
  // The host may have no alarm processor. The nonconformity is already committed by then, so only
  // the alarm is missing and a warning is logged.
  if (auto* alarmes = host_.Alarmes())
    alarmes->GerarAlarmesPacman(k, periodico);
  else
    Registrar(stWarning, fmt::sprintf("[WARNING] * * * Problema ThreadAlarme em: %s", Erro));
  Erro = "GerarInconformidade.Liberar Comandos";
}

}  // namespace processos
