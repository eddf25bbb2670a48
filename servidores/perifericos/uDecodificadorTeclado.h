#pragma once
// The keypad's frames as data: a bounds-checked reader over a payload (1-based byte positions,
// big-endian integers), the coordinate and date rules, and one decoder per frame layout. The
// decoders know nothing of the broker: they fill contract objects and report what they could not
// read; TdmTunelMQ turns the results into store calls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace teclado {

// A read beyond the end of the payload: the frame is logged and dropped.
NORVALE_EXCECAO(EQuadroCurto, Exception);

class TLeitorQuadro {
public:
  explicit TLeitorQuadro(std::string_view dados) : fDados(dados) {}
  size_t Tamanho() const { return fDados.size(); }
  // Whether bytes pos .. pos + n - 1 exist.
  bool Alcanca(size_t pos, size_t n = 1) const {
    return pos >= 1 && n <= fDados.size() && pos - 1 <= fDados.size() - n;
  }
  uint8_t Byte(size_t pos) const;
  uint8_t ByteOu0(size_t pos) const { return Alcanca(pos) ? Byte(pos) : 0; }
  // n (1..4) bytes big-endian, unsigned.
  uint32_t Sem(size_t pos, size_t n) const;
  // Four bytes as a signed 32-bit value.
  int32_t Int32(size_t pos) const { return static_cast<int32_t>(Sem(pos, 4)); }
  std::string Texto(size_t pos, size_t n) const;
  std::string_view Dados() const { return fDados; }

private:
  std::string_view fDados;
};

// Ten-thousandths of a minute, south and west positive, into micro-degrees.
int32_t CoordenadaMicrograus(int32_t bruto);
// Day, month, year byte, hour, minute, second into a date-time: a year byte below 100 is 2000 +
// year, from 100 on 1900 + year and 1024 weeks later. None when they form no valid date or time.
std::optional<TDateTime> DataHoraTeclado(int dia, int mes, int anoByte, int hora, int minuto, int segundo);
// The text of the six values in the warning of a date that does not convert.
std::string TextoEncodeDate(int dia, int mes, int ano, int hora, int minuto, int segundo);
// An identifier list (count n, n bytes) as text: each byte in decimal, "0" in front of 0..9.
std::string ListaIdentificadores(const TLeitorQuadro& l, size_t& pos);

// What the decoders need from their host: the zone offset of a serial and position at a GMT
// time (RetornaFusoServidor), the server's clock and a log line.
struct TContextoTeclado {
  std::string NumeroSerie;
  std::function<int(int32_t lat, int32_t lon, TDateTime gmt, int tipo)> Fuso;
  std::function<TDateTime()> Agora;
  std::function<void(const std::string&, bool erro)> Log;
  int FusoDe(int32_t lat, int32_t lon, TDateTime gmt, int tipo) const { return Fuso ? Fuso(lat, lon, gmt, tipo) : -3; }
  TDateTime AgoraServidor() const { return Agora ? Agora() : plataforma::Agora(); }
  void Registrar(const std::string& t, bool erro = false) const {
    if (Log) Log(t, erro);
  }
};

// 0x0A.
struct TStatusTeclado {
  bool TemData = false;
  int32_t IDPacote = 0;
  int32_t CRCCG = 0;
  TDateTime DataHoraGMT = 0;
};
TStatusTeclado LerStatus(const TLeitorQuadro& l, const TContextoTeclado& ctx);

// The common macro header of 0x20, 0x21, 0x22 and 0x1A, into m; pos ends after the last header
// field. False when the header is refused (0x20-0x22: the date outside the accepted range).
bool LerCabecalhoMacros(const TLeitorQuadro& l, int codigo, const TContextoTeclado& ctx, Mobile_Intf::TMobile& m,
                        size_t& pos, const std::string& rotulo);
// 0x1A after the header.
struct TStatusNovo {
  int32_t CRCCG = 0;
  int TipoStatus = 0;
};
TStatusNovo LerCamposStatus(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos);
// 0x21 after the header: identifiers, field count, fields with their status byte.
void LerCamposMacros(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos);
// 0x22 after the header.
void LerCamposConsulta(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos);

// 0x23, 0x90, 0xD0.
struct TPacoteMacros {
  int32_t Sq = 0, PcAt = 0, PcTt = 0;
  std::string Dados;
};
TPacoteMacros LerPacoteMacros(const TLeitorQuadro& l);

// One macro-function record whose length word starts at `inicio`; the date shifted by the zone
// offset of information type `tipoFuso`. `rotulo` labels the date warning.
void LerFuncaoMacro(const TLeitorQuadro& l, size_t inicio, const TContextoTeclado& ctx, int tipoFuso,
                    DBDispositivos_Intf::TMacros_Funcoes& f, const std::string& rotulo);
// The reader cut after byte `ultimo` (positions unchanged): a record's fields read through it
// cannot reach into the next record.
TLeitorQuadro LimitarRegistro(const TLeitorQuadro& l, size_t ultimo);
// 0x71: the records from byte 6.
void LerMacros71(const TLeitorQuadro& l, const TContextoTeclado& ctx, DBDispositivos_Intf::ListaFuncoes& lista);

// 0x9A.
void LerLoginTeclado(const TLeitorQuadro& l, DBDispositivos_Intf::TLoginTeclado& login);

// 0x40, 0x5E.
struct TLocalizacaoTeclado {
  DBDispositivos_Intf::TLocalizacaoZORO Ponto;
  std::string Descricao, CodigoCliente;
};
void LerLocalizacao(const TLeitorQuadro& l, const TContextoTeclado& ctx, TLocalizacaoTeclado& r);

// 0x42. Raises EConvertError when the distance is not an integer.
struct TCalibracaoTeclado {
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0;
  int64_t Hodometro = 0, KM = 0;
};
TCalibracaoTeclado LerCalibracao(const TLeitorQuadro& l, const TContextoTeclado& ctx);

// 0x61.
struct TAlarmeTeclado {
  DBDispositivos_Intf::TLocalizacaoZORO Posicao;
  std::string Evento, Informacao;
};
void LerAlarme(const TLeitorQuadro& l, const TContextoTeclado& ctx, TAlarmeTeclado& r);

// 0x74.
struct TCalibracaoHodometroTeclado {
  std::string Equipamento;
  int32_t Horimetro = 0;
  int64_t Hodometro = 0;
};
TCalibracaoHodometroTeclado LerCalibracaoHodometro(const TLeitorQuadro& l);

// 0x88.
struct TLoginRFIDTeclado {
  std::string Versao, Serial;
};
TLoginRFIDTeclado LerLoginRFID(const TLeitorQuadro& l);

// The keypad's "*" in texts is written as "A".
std::string TrocarAsterisco(std::string s);

}  // namespace teclado
