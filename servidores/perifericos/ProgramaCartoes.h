#pragma once
// The program block the two card-reader servers share: PortaRFID and PortaMifare differ only in
// their names and reader kind. Included by each program's main file, so the window is built in
// exactly when that program's own build carries it.
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/perifericos/uCartoes.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#endif

namespace cartoes {

struct TProgramaCartoes {
  const char* Nome;          // the service and settings name
  const char* NomeExibicao;  // the service's display name
  const char* Titulo;        // the application title on the broker
  TTipoLeitor Tipo;
};

inline int ExecutarServidorCartoes(int argc, char** argv, const TProgramaCartoes& p) {
  std::unique_ptr<TDMPrincipal> dm;
  plataforma::servico::DefinicaoServico def;
  def.nome = p.Nome;
  def.nomeExibicao = p.NomeExibicao;
  def.iniciar = [&dm, &p](plataforma::servico::Contexto& ctx) {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    TunelZoro_Intf::Registrar();
    plataforma::config::DefinirPastaPrograma(ctx.PastaConfig());
    TOpcoesDM o;
    o.ArquivoDat = ctx.ArquivoDat();
    o.Io = &ctx.Io();
    o.TituloAplicacao = p.Titulo;
    dm = std::make_unique<TDMPrincipal>(o, p.Tipo);
    dm->DataModuleCreate();
    dm->IniciarTimers();
  };
  def.parar = [&dm](plataforma::servico::Contexto&) { dm.reset(); };
  def.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  def.criarJanela = [&dm, &p](plataforma::servico::Contexto& c) {
    return janela_servidores::CriarJanelaLeitor(c, *dm,
                                                p.Tipo == TTipoLeitor::RFID
                                                    ? janela_servidores::TProgramaPeriferico::RFID
                                                    : janela_servidores::TProgramaPeriferico::Mifare);
  };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, def);
}

}  // namespace cartoes
