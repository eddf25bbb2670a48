/*
 * Fills a tracking session from the main data module in one pass.
 */
#include "cliente/rastreio/uSessaoRastreamento.h"

#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/config/ini.h"

namespace cliente::setores {

TSessaoRastreamento SessaoDoModulo(cliente::TdmPrincipal& dm) {
  TSessaoRastreamento s;
  s.DB = dm.RemoteAdapterDB();
  s.Relatorios = dm.RemoteAdapterRelatorios();
  s.CodigoEmpresa = dm.CodigoEmpresa();
  s.CodigoUsuario = dm.CodigoUsuario();
  // Read from the settings at each call, through a reference: dm must outlive the session.
  s.SenhaCalibragem = [&dm] { return dm.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCalibragem", ""); };
  s.Log = &dm.Log();
  return s;
}

}  // namespace cliente::setores
