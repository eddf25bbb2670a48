#pragma once
// Track of a history download: a stream of variable-length records (full positions, short
// relative positions, attribute records) decoded into points and handed on as the contract list
// that "InserirBaixaRastreamento" carries.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/avl/ProcessarPontoAVL.h"

struct TPontoGPS {
  TDateTime DataHora = 0, DataHoraGMT = 0;
  int32_t Velocidade = 0, Latitude = 0, Longitude = 0;
  uint8_t SinalCelular = 0, SinalGPS = 0;
  std::vector<uint8_t> Eventos;
  bool Parado = false, Chuva = false;
  int32_t Frenagem = 0, GiroMotor = 0;
  double Temperatura = 0;
  TDateTime TempoMovimento = 0;
  std::vector<std::pair<int32_t, int32_t>> SensoresTemperatura;  // number, reading
  std::vector<std::string> RFIDs;
  bool AberturaPorta = false, FechamentoPorta = false;
  bool TemPeso = false;
  std::string PesoIdentificador;
  double PesoValor = 0;
  int32_t PesoUnidade = 0;
  int64_t Hodometro = 0;
  int32_t Horimetro = 0;
  bool Consumo = false, Ignicao = false;
  int32_t Trena = -1, TrenaDelta = 0;
  uint8_t MarcaHodometroRelativo = 0;
  int32_t HodometroRelativo = -1;
  int32_t EmColeta = 2;
  int32_t ConsumoAbsoluto = 0;
};

class TTrajetoGPS {
public:
  TTrajetoGPS(const TContextoDecodificacao& ctx, std::string numeroSerie);
  void Decodificar(std::string_view stream);
  int UltimoIndice() const { return static_cast<int>(Pontos.size()) - 1; }
  TPontoGPS* UltimoPonto() { return Pontos.empty() ? nullptr : &Pontos.back(); }
  std::unique_ptr<DBDispositivos_Intf::ListaPontosBaixaHistorico> getListaBaixaRastreamento() const;

  std::vector<TPontoGPS> Pontos;

private:
  void ProcessarRegistro();
  size_t PontoLongo(size_t pos);
  size_t PontoRelativo(size_t pos);
  const TContextoDecodificacao& fCtx;
  std::string_view Dados;
  size_t PosicaoLeitura = 0;
  size_t Tamanho = 0;
  std::string NumeroSerie;
  TDateTime UltimaConsultaFuso = 0;
  bool Parar = false;
  bool RelativoSemPontoLongo = false;
};
