#pragma once
// The bytes a keypad terminal receives for one version of a macro tree, from rows already read
// (no database): the tree record, the visibility record, and the two device commands that carry
// them (the transfer, "EMC", and the closing, "DIN"). The application server's macro sending
// and the client's keypad simulator both build their frames here.
//
// Terminal limits: a text of more than 255 bytes, a minimum size outside 0..255, or more than
// 65,535 bytes or entries where the record has two bytes for them do not fit the record; such a
// macro is refused as a whole.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

class TNorvaleLogger;

namespace dbclient {

// "hh:nn" or "hh:nn:ss" as a time of day; none when the text is not a time.
std::optional<TDateTime> LerHora(const std::string& texto);

// A macro that does not fit the terminal's records, or registry data the builder cannot read
// (a position group that is not a number, a time-out that is not a time).
NORVALE_EXCECAO(EMacroInvalida, Exception);

// One item of the tree (texts as the database gives them, UTF-8).
struct TItemMacro {
  std::string Posicao, Tipo, Descricao, DescricaoAtividade, TipoDado, Mascara, ValorDefault;
  int32_t TamanhoMinimo = 0;
  std::string Valor;
  std::optional<int32_t> Status;  // the sector status whose flags make the status mask
};

// An item that owns visibility rules ("T"/"F" flags as stored).
struct TRegraVisibilidadeMacro {
  std::string Posicao, NovaVisibilidade, SalvarVisibilidadeAtual, RestaurarVisibilidadeAnterior;
};

// One target of a rule: (owner position, target position, INVISIVEL).
struct TAlvoVisibilidadeMacro {
  std::string Posicao, PosicaoAlvo, Invisivel;
};

struct TParametroComandoMacro {
  std::string Escala, Arredondamento, TamanhoBytes, TipoCampo, ValorFixo;
};

// The template of a device command with its active parameters in order.
struct TModeloComandoMacro {
  std::string Descricao, Identificador, TimeOut;
  std::vector<TParametroComandoMacro> Parametros;
};

struct TDadosMacro {
  std::vector<TItemMacro> Itens;                     // by POSICAO
  std::vector<TRegraVisibilidadeMacro> Regras;       // by POSICAO
  std::vector<TAlvoVisibilidadeMacro> Alvos;         // by owner, then target position
  std::optional<TModeloComandoMacro> Transferencia;  // "296"/"EMC" of the terminal's type
  std::optional<TModeloComandoMacro> Finalizacao;    // "285" of the keypad type
  // The vector positions (POSICAO_VETOR) of the equipment flags of a sector status.
  std::function<std::vector<int32_t>(int32_t codigoStatus)> FlagsStatus;
};

class TProcessarMacros {
public:
  struct TEntrada {
    int32_t Versao = 0, CRC = 0;
    int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoOperacao = 0;
    std::string IdentificadorDispositivo, IdentificadorTecnologia, NumeroSerie;
    uint8_t ByteExtra = 0;
  };
  TProcessarMacros(TEntrada entrada, const TDadosMacro& dados, TNorvaleLogger* log = nullptr);

  // The tree record (0xA0), empty when the tree has no items.
  std::string MontarMacro();
  // The visibility record (0xA1), empty when there are no rules.
  std::string MontarVisibilidade();
  // The transfer command; its additional information holds the two leading bytes of the payload
  // (the caller appends the record count and the records).
  std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo> MontarComandos();
  // The closing command for the payload given to DefinirPayload.
  std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo> MontarComandoFinalizacao();
  void DefinirPayload(std::string payload) { fPayload = std::move(payload); }
  // Records built so far (0, 1 or 2).
  int Registros() const { return fRegistros; }

  // ---- byte helpers ----
  // 0102 -> 02 01 02 (an odd last digit is ignored); a group that is not a number raises.
  static std::string MontarPosicao(std::string_view posicao);
  // Accented letters to plain ones, on Windows-1252 bytes.
  static std::string DobrarAcentos(std::string_view bytes);
  // u16 payload length and the check byte (0x35 xor every byte).
  static std::string InformacaoFinalizacao(std::string_view payload);
  // The parameter text of a command template ("TempoTimeout=00:00", "TotalParametros=n", ...).
  static std::string TextoParametros(const TModeloComandoMacro& modelo);
  // The transfer payload: 00, the extra byte, the u16 record count, the records.
  static std::string MontarPayload(uint8_t byteExtra, int registros, const std::string& arvore,
                                   const std::string& visibilidade);

private:
  std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo> Comando(const TModeloComandoMacro& m,
                                                                            const std::string& info,
                                                                            const std::string& resposta);
  void Log(const std::string& texto);

  TEntrada fEntrada;
  const TDadosMacro& fDados;
  TNorvaleLogger* fLog;
  int fRegistros = 0;
  std::string fPayload;
};

}  // namespace dbclient
