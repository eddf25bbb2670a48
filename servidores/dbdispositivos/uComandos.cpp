#include "servidores/dbdispositivos/uComandos.h"

#include <fmt/format.h>

namespace dbd {

using DBDispositivos_Intf::TEnvioComandos;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

std::string DataHoraComando(TDateTime dt) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dt); }

namespace {

TModeloComando Modelo(const char* nome, const char* sufixo, const char* respostaModelo, const char* resposta,
                      bool ignorarNegativo, bool filtrarTipo) {
  TModeloComando m;
  m.Nome = nome;
  m.Sufixo = sufixo;
  m.RespostaModelo = respostaModelo;
  m.RespostaComando = resposta;
  m.IgnorarDispositivoNegativo = ignorarNegativo;
  m.FiltrarTipoDispositivo = filtrarTipo;
  return m;
}

}  // namespace

void RegistrarComandosModelo(TProcessarEnvioComandos& w) {
  // Missing alarm packets: the unit sends again from the serial it is given.
  auto bal = Modelo("BaixaAlarmes", "_BAL", "BAL", "BAL", true, true);
  bal.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    c.InformacaoAdicional = fmt::format("Serial={}", p.UltimoSerial);
    c.IdentificadorDispositivo = p.IdentificadorDispositivo;
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("BAL", std::move(bal));

  // Missing statistics: the device server reads three characters of version and the date at a
  // fixed width, so the two parts are written without a separator.
  auto best = Modelo("BaixaEstatistico", "_EST", "EST", "EST", false, true);
  best.FaltaDeModeloEErro = true;
  best.Completar = [](const TEnvioComandos& p, TComandoDispositivo& c) {
    const TDateTime inicio = p.Ultima_DataHora == 0 ? plataforma::CodificarDataHora(2000, 1, 1) : p.Ultima_DataHora;
    c.InformacaoAdicional = "Versao=" + p.VersaoFW + "DataInicial=" + DataHoraComando(inicio);
    c.IdentificadorDispositivo = p.IdentificadorDispositivo;
    c.TunelOrigem = p.TunelOrigem;
  };
  w.DefinirModelo("BEST", std::move(best));
}

void RegistrarComandos(TProcessarEnvioComandos& w) { RegistrarComandosModelo(w); }

}  // namespace dbd
