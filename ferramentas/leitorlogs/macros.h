#pragma once
// LeitorLogs' macros: the decoders of "5B21" (one macro) and "5B23" (a macro download, split into
// 5B21-form packets, with the leftover of one packet completed by the next and a repeated packet
// taken once), and the rebuild of a registration's macros missing from the database as
// repository rows and field rows in "ComandosMacros_<serial>_<yymmdd>_<hhnn>.sql", with the
// device's last real-time packet mark when the rebuilt macros are newer than it.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ferramentas/leitorlogs/historico.h"
#include "servidores/avl/ProcessarPontoAVL.h"

namespace leitorlogs {

struct TMobileCampos {
  std::string IdCampo, ValorCampo, IdValorValido;
  int Status = 0;
};

struct TMobile {
  int CabecalhoPacote = 0;
  std::string CodigoCliente;
  int Consumo_Absoluto = 0;
  int64_t CRC = 0;
  double DataHora = 0, DataHoraGMT = 0;
  int64_t Hodometro = 0;
  int64_t Horimetro = 0;
  std::string IDFuncao;
  int IDPacote = 0;
  int32_t Latitude = 0, Longitude = 0;
  std::vector<TMobileCampos> ListaCampos;
  std::string NumeroSerieAVL, NumeroSerieMobile;
  std::string Pacote;
  std::string Sessao;
  std::string VersaoArvore;
};

using TListaMacros = std::map<int64_t, std::unique_ptr<TMobile>>;

class TDecodificadorMacros {
public:
  TDecodificadorMacros(const TContextoDecodificacao& ctx, std::function<void(const std::string&)> log)
      : fCtx(ctx), fLog(std::move(log)) {}
  // A new unit folder: no leftover, no repeat memory.
  void Limpar() {
    fUltima.clear();
    fSobra.clear();
  }
  // The macros of one "5B21" or "5B23" packet.
  std::vector<std::unique_ptr<TMobile>> IdentificarPacoteMacros(const std::string& serial, const std::string& bytes);
  std::vector<std::string> QuebrarBaixaMacros(const std::string& bytes);
  std::unique_ptr<TMobile> CreatePacoteMacro(const std::string& serial, const std::string& bytes);
  const std::string& Sobra() const { return fSobra; }

private:
  void Log(const std::string& s) const {
    if (fLog) fLog(s);
  }
  const TContextoDecodificacao& fCtx;
  std::function<void(const std::string&)> fLog;
  std::string fUltima, fSobra;
};

class TReconstrucaoMacros {
public:
  TReconstrucaoMacros(plataforma::bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                      std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                      std::function<double()> agora = {});
  std::optional<std::filesystem::path> Processar(const TVeiculo& veiculo, TListaMacros& macros, int& processados,
                                                 const std::function<int64_t(int64_t)>& calcularHodometro);

private:
  void Log(const std::string& s) const {
    if (fLog) fLog(s);
  }
  plataforma::bd::TBancoDados& fBanco;
  TOpcoesReprocessamento fOpcoes;
  std::function<void(const std::string&)> fLog;
  std::atomic<bool>& fCancelar;
  std::function<double()> fAgora;
};

}  // namespace leitorlogs
