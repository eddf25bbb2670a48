/*
 * Turns a vehicle unit's list of alarms into database upsert commands, writes them to a command
 * file and, if the options ask for it, runs them on the database. Processar drives the work: for
 * each alarm it finds or draws a row code, builds the main row, and then adds one command per
 * non-empty dynamic value. The scaling and validation parameters are loaded from the database at
 * the first alarm and kept in fParametros for later ones. AplicarParametrosAlarme rewrites the
 * alarm's values in place, so it has to run before those values are turned into commands.
 */
#include "ferramentas/leitorlogs/alarmes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

using namespace DBDispositivos_Intf;
namespace bd = plataforma::bd;

namespace leitorlogs {

namespace {
std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
// A number written with "." or ","; false when the text is not one.
bool LerReal(std::string t, double& v) {
  // Only the decimal mark is handled: "1.234,5" becomes "1.234.5", strtod stops at the second
  // point and the result is false. v is overwritten even on failure, so callers must not use it
  // then.
  std::replace(t.begin(), t.end(), ',', '.');
  char* fim = nullptr;
  v = std::strtod(t.c_str(), &fim);
  return !t.empty() && fim && *fim == '\0';
}
}  // namespace

// Reads a scale written as "a:b" or as a single number: "1:10" gives 0.1 and "2,5" gives 2.5. A
// part that is empty or not a number counts as 1, so empty text means no scaling. A zero divisor
// gives 0 instead of infinity.
double RazaoTexto(const std::string& texto) {
  const size_t p = texto.find(':');
  double a = 1, b = 1;
  // Resetting to 1 is needed because LerReal has already replaced the default with what strtod
  // returned.
  if (!LerReal(texto.substr(0, p), a)) a = 1;
  if (p != std::string::npos && !LerReal(texto.substr(p + 1), b)) b = 1;
  return b == 0 ? 0 : a / b;
}

// An empty `agora` is replaced by the platform clock, so Processar can call fAgora without
// checking it.
TReconstrucaoAlarmes::TReconstrucaoAlarmes(bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                                           std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                                           std::function<double()> agora, std::string separadorDecimal)
    : fBanco(banco),
      fOpcoes(std::move(opcoes)),
      fLog(std::move(log)),
      fCancelar(cancelar),
      fAgora(agora ? std::move(agora) : std::function<double()>([] { return plataforma::Agora(); })),
      fSeparador(std::move(separadorDecimal)) {}

// Builds a lookup by technology, device and event, with the technology in upper case as
// AplicarParametrosAlarme searches for it; the device and event keys are matched exactly. The
// query sorts by POSICAO last, so the parameters under one key are stored in position order, and
// their index is what pairs them with the alarm's values.
void TReconstrucaoAlarmes::CarregarParametrosAlarmes() {
  TParametrosAlarmes p;
  bd::TTransacao t(fBanco, {.SomenteLeitura = true});
  bd::TComando q(t, R"(
SELECT DISTINCT T.IDENTIFICADOR AS TECNOLOGIA, TD.IDENTIFICADOR AS DISPOSITIVO, DE.IDENTIFICADOR AS EVENTO,
       DP.POSICAO, DP.TEMPO_VALIDACAO, DP.ESCALA, T.APAGADO
  FROM TECNOLOGIAS T
  JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGOTECNOLOGIA = T.CODIGO AND TD.APAGADO = 'F'
  JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGOTIPODISPOSITIVO = TD.CODIGO AND DE.APAGADO = 'F'
  JOIN DISPOSITIVOS_EVENTOS_PARAM DP ON DP.CODIGODISPOSITIVOEVENTOS = DE.CODIGO AND DP.APAGADO = 'F'
 WHERE T.APAGADO = 'F'
 ORDER BY T.APAGADO, TD.IDENTIFICADOR, DE.IDENTIFICADOR, DP.POSICAO)");
  q.Executar();
  while (q.Proximo()) {
    TParametroEvento e;
    e.Posicao = q.Campo("POSICAO").AsInteger();
    const std::string tv = q.Campo("TEMPO_VALIDACAO").AsString();
    // The column may hold "T" or a number. Testing "T" first keeps that text from being converted
    // to a number, and null counts as false.
    e.TempoValidacao =
        tv == "T" || (!q.Campo("TEMPO_VALIDACAO").IsNull() && q.Campo("TEMPO_VALIDACAO").AsDouble() != 0);
    e.Escala = RazaoTexto(q.Campo("ESCALA").AsString());
    p[Maiusculas(q.Campo("TECNOLOGIA").AsString())][q.Campo("DISPOSITIVO").AsString()][q.Campo("EVENTO").AsString()]
        .push_back(e);
  }
  t.Commit();
  // Assigned only after the whole read has succeeded. If the query fails, fParametros stays as it
  // was and the next alarm tries again.
  fParametros = std::move(p);
}

// Scales the alarm's dynamic values in place and returns the validation time found among them, or
// 0 when there are no values or no matching parameters. Call it once per alarm, because a second
// call would scale the values again.
int TReconstrucaoAlarmes::AplicarParametrosAlarme(const std::string& tecnologia, const std::string& dispositivo,
                                                  TAlarmesV2& a) {
  int resultado = 0;
  if (!a.Informacoes_Dinamicas || a.Informacoes_Dinamicas->GetCount() == 0 || !fParametros) return 0;
  auto t = fParametros->find(Maiusculas(tecnologia));
  if (t == fParametros->end()) return 0;
  auto d = t->second.find(dispositivo);
  if (d == t->second.end()) return 0;
  auto e = d->second.find(std::to_string(a.Evento));
  if (e == d->second.end()) return 0;
  auto& valores = *a.Informacoes_Dinamicas;
  // Value i goes with parameter i; values or parameters beyond the shorter list are ignored.
  for (int i = 0; i < valores.GetCount() && i < static_cast<int>(e->second.size()); ++i) {
    const auto& par = e->second[static_cast<size_t>(i)];
    double v;
    // A scale of 1 leaves the original text untouched, as does a value that is not a number.
    // Otherwise the value gets two decimals and the configured separator: "125" with scale 0.1 and
    // separator "," becomes "12,50".
    if (par.Escala != 1 && LerReal(valores.GetItems(i), v)) {
      std::string s = fmt::format("{:03.2f}", v * par.Escala);
      if (auto p = s.find('.'); p != std::string::npos) s.replace(p, 1, fSeparador);
      valores.SetItems(i, s);
    }
    if (par.TempoValidacao) {
      char* fim = nullptr;
      const std::string s = valores.GetItems(i);
      const long n = std::strtol(s.c_str(), &fim, 10);
      // Only text that is entirely a whole number counts: "30" gives 30 and "30s" gives 0. If
      // several parameters carry the flag, the last one decides.
      resultado = !s.empty() && fim && *fim == '\0' ? static_cast<int>(n) : 0;
    }
  }
  return resultado;
}

// Returns the path of the command file, or nothing when none was written. A path does not mean the
// database was updated, since errors in that step are only logged.
std::optional<std::filesystem::path> TReconstrucaoAlarmes::Processar(
    const TVeiculo& v, TListaAlarmes& alarmes, int& processados,
    const std::function<int64_t(int64_t)>& calcularHodometro) {
  if (alarmes.empty()) {
    Log("Lista de eventos vazia!");
    return std::nullopt;
  }
  static const std::vector<std::string> kColunas = {"CODIGO",
                                                    "IDENTIFICADOR_TECNOLOGIA",
                                                    "IDENTIFICADOR_EVENTO",
                                                    "IDENTIFICADOR_DISPOSITIVO",
                                                    "NUMERO_SERIE",
                                                    "DATAHORA",
                                                    "DATAHORA_GMT",
                                                    "LONGITUDE",
                                                    "LATITUDE",
                                                    "VELOCIDADE",
                                                    "SINALGPS",
                                                    "DIRECAO",
                                                    "INFORMACAO_ADICIONAL",
                                                    "MOTORISTA",
                                                    "HODOMETRO",
                                                    "HODOMETRO_BK",
                                                    "HORIMETRO",
                                                    "SINCRONIZADOR_EVENTO",
                                                    "TEMPO_VALIDACAO",
                                                    "HODOMETRO_SOBRA"};
  TListaComandos lista;
  Log(fmt::format("InserirEventosAlarmeNoBanco - Qtde pacotes encontrados [{}]", alarmes.size()));
  for (auto& [k, ap] : alarmes) {
    // Cancelling stops the loop but not the steps after it, so commands already generated still go
    // to the file.
    if (fCancelar) break;
    auto& a = *ap;
    const std::string texto =
        fmt::format("Inserindo Evento - Dispositivo [{} - {}] > Tipo Evento [{}] DataHora [{}]", v.NumeroSerie,
                    v.CodigoDispositivo, a.Evento, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", a.DataHora));
    Log(texto);
    // An error costs only the current alarm: it is logged with the alarm's details and the loop
    // goes on. Loading the parameters inside the try gives a failure there the same treatment.
    try {
      if (!fParametros) CarregarParametrosAlarmes();
      // A row already stored for the unit at that GMT time keeps its code, so a file run twice
      // (or a second run) neither doubles the row nor its values.
      int64_t codigo = 0;
      {
        // This short transaction ends before the commands are built. The code is needed now
        // because the rows of dynamic values refer to it.
        bd::TTransacao t(fBanco);
        bd::TComando q(t, "SELECT FIRST 1 CODIGO FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = :S AND DATAHORA_GMT = :G");
        q.SetString("S", v.NumeroSerie);
        q.SetDateTime("G", a.DataHoraGMT);
        q.Executar();
        if (q.Proximo()) {
          codigo = q.Campo(0u).AsInt64();
          q.Fechar();
        } else {
          codigo = fBanco.ProximoValorGerador(t, "GEN_ALARMES_TEMPOREAL");
        }
        t.Commit();
      }
      auto c = TComandoSQL::Upsert("ALARMES_TEMPOREAL", kColunas, "MATCHING (NUMERO_SERIE, DATAHORA_GMT)");
      c.Set("CODIGO", codigo);
      // These two identifiers must match the ones passed to AplicarParametrosAlarme below, or the
      // row would be stored under one device and scaled with the parameters of another.
      c.Set("IDENTIFICADOR_TECNOLOGIA", std::string("10"));
      c.Set("IDENTIFICADOR_DISPOSITIVO", std::string("00"));
      c.Set("NUMERO_SERIE", v.NumeroSerie);
      c.Set("DATAHORA", TDataHoraSQL{a.DataHora});
      c.Set("DATAHORA_GMT", TDataHoraSQL{a.DataHoraGMT});
      c.Set("IDENTIFICADOR_EVENTO", std::to_string(a.Evento));
      c.Set("LONGITUDE", int64_t{a.Longitude});
      c.Set("LATITUDE", int64_t{a.Latitude});
      c.Set("VELOCIDADE", int64_t{a.Velocidade});
      c.Set("SINALGPS", int64_t{a.Precisao_GPS});
      c.Set("SINCRONIZADOR_EVENTO", int64_t{a.Sincronizador_Evento});
      if (!a.Motorista.empty()) c.Set("MOTORISTA", a.Motorista);
      if (!a.Hodometro.empty()) {
        // stoll raises on text that does not start with a number. That happens before
        // lista.Gerar(c), so the alarm leaves no command behind.
        const int64_t n = std::stoll(a.Hodometro);
        if (fOpcoes.HodometroMetros) {
          // In metres mode the reading is split into thousands and remainder: 123456 is stored as
          // 123 and 456. Without a conversion function the raw reading is used.
          const int64_t m = calcularHodometro ? calcularHodometro(n) : n;
          c.Set("HODOMETRO", m / 1000);
          c.Set("HODOMETRO_SOBRA", m % 1000);
        } else {
          c.Set("HODOMETRO", n);
        }
      }
      if (!a.Horimetro.empty()) c.Set("HORIMETRO", int64_t{std::stoll(a.Horimetro)});
      // Has to come before the loop over the values, which must store the scaled texts.
      c.Set("TEMPO_VALIDACAO", int64_t{AplicarParametrosAlarme("10", "00", a)});
      lista.Gerar(c);
      // Each value its own row: matched on the alarm and the value, so no value replaces another.
      if (a.Informacoes_Dinamicas)
        for (int i = 0; i < a.Informacoes_Dinamicas->GetCount(); ++i) {
          // Two equal values of the same alarm match the same key and so end up in one row.
          const std::string valor = a.Informacoes_Dinamicas->GetItems(i);
          if (valor.empty()) continue;
          auto d = TComandoSQL::Upsert("ALARMES_TEMPOREAL_INF_DIN", {"CODIGO_ALARMES_TEMPOREAL", "INFORMACAO"},
                                       "MATCHING (CODIGO_ALARMES_TEMPOREAL, INFORMACAO)");
          d.Set("CODIGO_ALARMES_TEMPOREAL", codigo);
          d.Set("INFORMACAO", valor);
          lista.Gerar(d);
        }
      // Counts alarms whose commands were generated, whether or not they later reach the database.
      ++processados;
    } catch (const std::exception& e) {
      Log(texto + ": " + e.what());
    }
  }
  std::optional<std::filesystem::path> arquivo;
  try {
    // The file is written before the commands are run, so they remain on disk if the database step
    // fails. When no file results, nothing is run.
    arquivo = GravarArquivoComandos(lista, fOpcoes.CaminhoLogs, "AlarmesTempoReal", v.NumeroSerie, fAgora());
    if (arquivo) Log("Gerando arquivo de comandos: " + arquivo->string());
    if (arquivo && fOpcoes.ExecutarScript) {
      bd::TTransacao t(fBanco);
      const uint64_t n = SalvarEmBanco(lista, t);
      Log(fmt::format("Atualizados/Inseridos {} registros do arquivo \"{}\"", n, arquivo->string()));
    }
  } catch (const std::exception& e) {
    // The error is logged and not passed on, so the caller still receives the path of a file
    // written before the failure.
    Log(fmt::format("Tentar SalvarEmBanco o arquivo \"{}\" com {} linhas: {}", arquivo ? arquivo->string() : "",
                    lista.Entradas().size(), e.what()));
  }
  return arquivo;
}

}  // namespace leitorlogs
