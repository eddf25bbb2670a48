/*
 * Reads an alarm event's sound through the adapter into a plain record and plays it from that
 * record without reading the database again; a file that cannot play gives way to the stored WAV.
 */
#include "cliente/rastreamento/uSomAlarmeEvento.h"

#include <QString>

#include <filesystem>

#include "cliente/som/uSom.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

TAlarmeEventoSom LerSomAlarmeEvento(const std::shared_ptr<tabelas::RemoteAdapterDB>& adaptador, int codigoAlarmeEvento,
                                    int codigoEmpresa) {
  tabelas::Tabela t("RastreamentoGeral.SomAlarme", adaptador);
  t.DefinirParametro("CODIGO", codigoAlarmeEvento);
  t.DefinirParametro("CODIGOEMPRESA", codigoEmpresa);
  t.Abrir();
  TAlarmeEventoSom novo;
  novo.CodigoAlarmeEvento = codigoAlarmeEvento;
  // Without a row the record still carries the event's code, with no sound and no path.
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

bool ArquivoWav(const std::string& texto) {
  // The match is exact, so "a.WAV" is refused; the error code overload turns a failed file check
  // into false, not an exception.
  const std::filesystem::path caminho(texto);
  std::error_code erro;
  return !caminho.empty() && caminho.extension() == ".wav" && std::filesystem::is_regular_file(caminho, erro);
}

bool TocarSomAlarmeEvento(som::TReprodutorSom& reprodutor, const TAlarmeEventoSom& s) {
  if (!s.SomNoBD && ArquivoWav(s.Caminho) && reprodutor.TocarArquivo(QString::fromStdString(s.Caminho))) return true;
  return s.Som.size() > 1 && reprodutor.TocarMemoria(s.Som);
}

}  // namespace cliente
