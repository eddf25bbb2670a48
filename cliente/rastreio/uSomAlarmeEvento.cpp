/*
 * Chooses and plays the sound of a new alarm, falling from one source to the next until one plays.
 * CarregarOperacoes fills the operations' sounds and Tocar looks them up there, so without that
 * load only the event's own sound or the built-in one can ring. Tocar keeps each event's row in
 * Eventos after the first read. LerSomAlarmeEvento and TocarSomAlarmeEvento do the event step
 * alone, with no cache and no fallback, and leave errors to their caller.
 */
#include "cliente/rastreio/uSomAlarmeEvento.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/som/uSom.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

bool ArquivoWavRegular(const std::string& texto) {
  const std::filesystem::path caminho(texto);
  std::error_code erro;
  // The error_code overload makes a missing or unreachable path false instead of an exception. The
  // extension must match exactly: "sino.wav" passes, "sino.WAV" does not.
  return !caminho.empty() && caminho.extension() == ".wav" && std::filesystem::is_regular_file(caminho, erro);
}

void TSonsAlarmes::CarregarOperacoes() {
  Operacoes.clear();
  try {
    tabelas::Tabela t("RastreamentoGeral.OperacoesRasteamento", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    // A null column reads as empty text, so it counts as no sound and no path.
    const auto texto = [&](const std::string& c) {
      return t.ValorCampo(c).Nulo() ? std::string() : t.ValorCampo(c).ComoTexto();
    };
    static constexpr const char* kNiveis[] = {"BAIXO", "MEDIO", "ALTO"};
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      TOperacoesSom o;
      o.Codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
      o.SomNoBD = texto("SOM_NO_BD") == "T";
      for (int n = 0; n < 3; ++n) {
        // Level 0 reads SOM_ALARME_BAIXO and SOM_ALARME_BAIXO_CAMINHO, level 2 the ALTO pair; a
        // stored "0" leaves the sound empty.
        const std::string som = texto(std::string("SOM_ALARME_") + kNiveis[n]);
        if (som != "0") o.Som[n] = QByteArray(som.data(), static_cast<qsizetype>(som.size()));
        o.Caminho[n] = texto(std::string("SOM_ALARME_") + kNiveis[n] + "_CAMINHO");
      }
      Operacoes.push_back(std::move(o));
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TSonsAlarmes.CarregarOperacoes", false);
  }
}

void TSonsAlarmes::Tocar(som::TReprodutorSom& reprodutor, int CodigoAlarmeEvento, int CodigoOperacao, int Prioridade) {
  try {
    auto evento = Eventos.find(CodigoAlarmeEvento);
    if (evento == Eventos.end()) {
      // Read once per event while the screen is open.
      tabelas::Tabela t("RastreamentoGeral.SomAlarme", dm_.RemoteAdapterDB());
      t.DefinirParametro("CODIGO", CodigoAlarmeEvento);
      t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      t.Abrir();
      // Inside this class the name means the nested struct, not the namespace's one with the same
      // fields.
      TAlarmeEventoSom novo;
      novo.CodigoAlarmeEvento = CodigoAlarmeEvento;
      if (!t.Vazia()) {
        const auto texto = [&](const char* c) {
          return t.ValorCampo(c).Nulo() ? std::string() : t.ValorCampo(c).ComoTexto();
        };
        const std::string som = texto("SOM");
        novo.SomNoBD = texto("SOM_NO_BD") == "T";
        novo.Som = QByteArray(som.data(), static_cast<qsizetype>(som.size()));
        novo.Caminho = texto("SOM_CAMINHO");
      }
      // Kept only after a read without errors: a failed read is tried again at the next ring,
      // while an event without a row is kept empty.
      evento = Eventos.emplace(CodigoAlarmeEvento, std::move(novo)).first;
    }
    // The event's file unless its sound is in the database, else its stored WAV.
    const TAlarmeEventoSom& s = evento->second;
    if (!s.SomNoBD && ArquivoWavRegular(s.Caminho) && reprodutor.TocarArquivo(QString::fromStdString(s.Caminho)))
      return;
    if (s.Som.size() > 1 && reprodutor.TocarMemoria(s.Som)) return;
    // The operation's sound of the priority: its file unless the sounds are in the database, else
    // its stored WAV.
    const int nivel = Prioridade == 10 ? 0 : Prioridade == 20 ? 1 : Prioridade == 30 ? 2 : -1;
    const auto o = std::find_if(Operacoes.begin(), Operacoes.end(),
                                [&](const TOperacoesSom& s) { return s.Codigo == CodigoOperacao; });
    // Priority 20 gives level 1, the medium sound; a priority other than 10, 20 or 30, such as the
    // default 0, gives -1 and skips the operation.
    if (nivel >= 0 && o != Operacoes.end()) {
      if (!o->SomNoBD && ArquivoWavRegular(o->Caminho[nivel]) &&
          reprodutor.TocarArquivo(QString::fromStdString(o->Caminho[nivel])))
        return;
      if (!o->Som[nivel].isEmpty() && reprodutor.TocarMemoria(o->Som[nivel])) return;
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TSonsAlarmes.Tocar", false);
  }
  // Reached when nothing above played and also after a logged error, so the built-in sound is
  // still tried when the tables cannot be read.
  reprodutor.TocarAlarme();
}

TAlarmeEventoSom LerSomAlarmeEvento(const std::shared_ptr<tabelas::RemoteAdapterDB>& adaptador, int codigoAlarmeEvento,
                                    int codigoEmpresa) {
  tabelas::Tabela t("RastreamentoGeral.SomAlarme", adaptador);
  t.DefinirParametro("CODIGO", codigoAlarmeEvento);
  t.DefinirParametro("CODIGOEMPRESA", codigoEmpresa);
  t.Abrir();
  TAlarmeEventoSom novo;
  novo.CodigoAlarmeEvento = codigoAlarmeEvento;
  // Without a row the record keeps only the event code, and TocarSomAlarmeEvento then returns
  // false.
  if (!t.Vazia()) {
    const auto texto = [&](const char* c) {
      return t.ValorCampo(c).Nulo() ? std::string() : t.ValorCampo(c).ComoTexto();
    };
    const std::string som = texto("SOM");
    novo.SomNoBD = texto("SOM_NO_BD") == "T";
    novo.Som = QByteArray(som.data(), static_cast<qsizetype>(som.size()));
    novo.Caminho = texto("SOM_CAMINHO");
  }
  return novo;
}

bool ArquivoWav(const std::string& texto) { return ArquivoWavRegular(texto); }

bool TocarSomAlarmeEvento(som::TReprodutorSom& reprodutor, const TAlarmeEventoSom& s) {
  if (!s.SomNoBD && ArquivoWav(s.Caminho) && reprodutor.TocarArquivo(QString::fromStdString(s.Caminho))) return true;
  return s.Som.size() > 1 && reprodutor.TocarMemoria(s.Som);
}

}  // namespace cliente
