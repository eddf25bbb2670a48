#pragma once
// The keypad's command thread: the core carries the command to the keypad (Solicitar, write,
// answer); this thread adds the keypad's encoders (text messages, macro tree, configuration
// items, dynamic tables, configuration-group memory, download requests) and, when the exchange
// ended, decodes what a download brought and reports text messages to the history.
#include <functional>
#include <string>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "servidores/avl/uThreadProcessador.h"
#include "servidores/perifericos/uDecodificadorTeclado.h"

namespace teclado {

// The per-command log of the keypad build: its level from [Log] Level of the settings.
class TDMTeclado : public TDMDispositivo {
public:
  TDMTeclado(const std::filesystem::path& arquivoDat, TLogLevel nivelPadrao);
};

// The command's additional information read as values, one per line ("key=value", CR ended).
class TListaValores {
public:
  explicit TListaValores(std::string texto) : fTexto(std::move(texto)) {}
  std::string Valor();  // UTF-8 as it came
  std::string Bytes();  // the next value as the keypad's bytes
  long long Numero();   // raises EConvertError when not an integer
  bool Flag() { return Valor() == "T"; }
  bool Vazia() const { return fTexto.empty(); }

private:
  std::string fTexto;
};

// Logs a line (the thread's logger).
using TLogTeclado = std::function<void(const std::string&)>;

// The encoders: what each command appends to the command bytes.
std::string CodificarTexto(const std::string& bytes, const TLogTeclado& log);  // length byte + text, cut at 255
std::string CodificarMensagem10(const std::string& textoUtf8, std::string& enviado, const TLogTeclado& log);
std::string CodificarDataBaixa(const std::string& informacao, bool weekNumberRollover);  // the six date bytes
std::string CodificarArvore272(const std::string& informacao, const TLogTeclado& log);
std::string CodificarTabelaDinamica298(const std::string& informacao, const TLogTeclado& log);
std::string CodificarConfiguracao290(const std::string& informacao, const TLogTeclado& log);
std::string CodificarCG256(const std::string& informacao, const std::string& numeroSerie, const TLogTeclado& log);
std::string CodificarRegiao296(const std::string& informacao);  // word length + the text

// The download decoders (the joined packets).
void LerBaixaMacros280(const std::string& dados, const TContextoTeclado& ctx, DBDispositivos_Intf::ListaFuncoes& l);
void LerBaixaRota291(const std::string& dados, const TContextoTeclado& ctx, Mobile_Intf::ListaMobile& l);
void LerBaixaRespostas359(const std::string& dados, const TContextoTeclado& ctx, Mobile_Intf::ListaMobile& l);

class TThreadKEYB : public TThreadProcessador {
public:
  using TThreadProcessador::TThreadProcessador;
  std::string Buffer;

protected:
  void ProcessarComando() override;
  void ProcessarResposta() override;
  std::unique_ptr<TDMDispositivo> CriarDMDispositivo() override;
  bool EscritaRegiao() const override {
    return Destinatario != 0 && Destinatario != 11 && ComandoDeRegiao(IdentificadorComando);
  }

private:
  std::string TextoMensagem();
  TContextoTeclado Contexto() const;
};

}  // namespace teclado
