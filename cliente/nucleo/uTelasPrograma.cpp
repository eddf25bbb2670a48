// The screens the program registers on its data module before the login, and the options it
// starts the module with: CentralFrota and what measures the program run both through here, so
// both hold the same screens.
#include "cliente/nucleo/uTelasPrograma.h"

#include "cliente/nucleo/uDMPrincipal.h"
#ifdef NORVALE_CLIENTE_RASTREAMENTO
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#endif
#ifdef NORVALE_CLIENTE_SETORES_TELA
#include "cliente/setores/unRastreamentoSetores.h"
#endif
#ifdef NORVALE_CLIENTE_PREVISAO_TELA
#include "cliente/setores/unRastreamentoPrevisao.h"
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_WEB
#include "cliente/rastreamento/unChat.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#endif
#ifdef NORVALE_CLIENTE_ALARMES_MONITOR
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_TELAS
#include "cliente/rastreamento/unAberturaSetores.h"
#include "cliente/rastreamento/unPainelFrotas.h"
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_GARAGEM
#include "cliente/rastreamento/unEntradaSaidaGaragem.h"
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_ITINERARIOS
#include "cliente/rastreamento/unRastreamentoItinerarios.h"
#endif
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
#include "cliente/planejamento/clientes/unVisualizacaoArea.h"
#endif
#ifdef NORVALE_CLIENTE_REFERENCIAS_MAPA
#include "cliente/planejamento/clientes/unReferenciasMapaWeb.h"
#endif
#ifdef NORVALE_CLIENTE_DISTRIBUIDOR
#include "cliente/roteirizacao/unRoteirizadorLote.h"
#endif
#ifdef NORVALE_CLIENTE_GIS_EDITOR
#include "cliente/setores/gis/unGIS.h"
#include "cliente/setores/unControlePassagem.h"
#endif
#ifdef NORVALE_CLIENTE_LOCALIZADOR
#include "cliente/gis/unLocalizarLogradouros.h"
#endif
#ifdef NORVALE_CLIENTE_CLONAGEM_ROTAS
#include "cliente/roteirizacao/unClonagemRotas.h"
#include "cliente/roteirizacao/unLiberacaoVeiculosPortaria.h"
#endif
#ifdef NORVALE_CLIENTE_ITINERARIOS
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_ROADSHOW
#include "cliente/roteirizacao/unItinerarioRoadShowBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_MACROS2
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/arvore/unOperacoesMacros2.h"
#endif
#ifdef NORVALE_CLIENTE_IMAGENSTR
#include "cliente/macros/imagens/unImagensTREdita.h"
#endif
#ifdef NORVALE_CLIENTE_MACROS_GRUPOS
#include "cliente/macros/grupos/unMacrosBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_NAVEGADOR
#include "cliente/web/unFormNavegador.h"
#include "cliente/web/unSistemaDatasul.h"
#endif
#ifdef NORVALE_CLIENTE_GIS_TELAS
#include "cliente/gis/uTelasGis.h"
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
#include "cliente/gis/unCercaEletronica.h"
#ifdef NORVALE_CLIENTE_OPERACAO
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#endif
#endif
#endif

namespace cliente {

// Sets CriarBomba and leaves the other options as the caller filled them. Without the tracking
// switch nothing changes, and the cast only silences the unused parameter.
void PrepararOpcoesPrograma(TOpcoesDM& opcoes) {
#ifdef NORVALE_CLIENTE_RASTREAMENTO
  // Stores the address of Criar without calling it, so no pump exists yet when this returns.
  opcoes.CriarBomba = &cliente::rastreamento::TProcessarEventosVeiculos::Criar;
#else
  (void)opcoes;
#endif
}

// Each block stands under the same switch as its include at the top, so a library left out of the
// build leaves no name to compile or link here. A new screen needs its include and its call under
// one switch. The lambdas at the end keep a reference to dm, so the module must outlive every call
// made through them.
void RegistrarTelasPrograma(TdmPrincipal& dm) {
#ifdef NORVALE_CLIENTE_RASTREAMENTO_WEB
  // Both screens and the chat share one switch, because their headers come in together.
  cliente::RegistrarTelaRastreamentoGeral(dm);
  cliente::RegistrarTelaRastreamentoVeiculo(dm);
  // The session's chat window, made at login.
  dm.CriarChat = cliente::FabricaChat();
#endif
#ifdef NORVALE_CLIENTE_ALARMES_MONITOR
  // The alarm monitor has its own switch, so a build can hold it without the web tracking screens
  // above.
  cliente::RegistrarTelaRastreamentoAlarmes(dm);
#endif
#ifdef NORVALE_CLIENTE_SETORES_TELA
  cliente::RegistrarTelaRastreamentoSetores(dm);
#endif
#ifdef NORVALE_CLIENTE_PREVISAO_TELA
  cliente::RegistrarTelaRastreamentoPrevisao(dm);
#endif
#ifdef NORVALE_CLIENTE_GIS_EDITOR
  cliente::RegistrarTelaGIS(dm);
  cliente::RegistrarTelaControlePassagem(dm);
#endif
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
  cliente::RegistrarTelaVisualizacaoArea(dm);
#endif
#ifdef NORVALE_CLIENTE_REFERENCIAS_MAPA
  cliente::RegistrarTelaReferenciasMapaWeb(dm);
#endif
#ifdef NORVALE_CLIENTE_DISTRIBUIDOR
  cliente::RegistrarTelaRoteirizadorLote(dm);
#endif
#ifdef NORVALE_CLIENTE_LOCALIZADOR
  cliente::RegistrarTelaLocalizarLogradouros(dm);
#endif
#ifdef NORVALE_CLIENTE_CLONAGEM_ROTAS
  cliente::RegistrarTelaClonagemRotas(dm);
  cliente::RegistrarTelaLiberacaoVeiculosPortaria(dm);
#endif
#ifdef NORVALE_CLIENTE_ITINERARIOS
  // Takes the module by pointer where the neighbouring calls pass a reference; it comes from a
  // reference, so it is not null.
  cliente::RegistrarTelasItinerarios(&dm);
#endif
#ifdef NORVALE_CLIENTE_ROADSHOW
  // The one registration here that receives no module, so this call by itself ties nothing to dm.
  cliente::RegistrarTelasRoadShow();
#endif
#ifdef NORVALE_CLIENTE_MACROS2
  cliente::RegistrarTelaMacros2Edita(dm);
  cliente::RegistrarTelaOperacoesMacros2(dm);
#endif
#ifdef NORVALE_CLIENTE_IMAGENSTR
  cliente::RegistrarTelaImagensTREdita(dm);
#endif
#ifdef NORVALE_CLIENTE_MACROS_GRUPOS
  cliente::RegistrarTelasGruposMacros(dm);
#endif
#ifdef NORVALE_CLIENTE_NAVEGADOR
  cliente::RegistrarTelasNavegador(dm);
  cliente::RegistrarTelaSistemaDatasul(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_TELAS
  // These two, the garage screen and the itinerary screen have headers in the same folder but
  // three separate switches, so each group can be built without the others.
  cliente::RegistrarTelaAberturaSetores(dm);
  cliente::RegistrarTelaPainelFrotas(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_GARAGEM
  cliente::RegistrarTelaEntradaSaidaGaragem(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_ITINERARIOS
  cliente::RegistrarTelaRastreamentoItinerarios(dm);
#endif
#ifdef NORVALE_CLIENTE_GIS_TELAS
  // The hooks below are nested because they need the area view as well as the GIS screens, and the
  // second also needs the operation editor. With a switch missing, the hook is not assigned here,
  // so code that calls it cannot count on this function having filled it.
  cliente::RegistrarTelasGis(dm);
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
  // The fence editor's "Visualizar" shows its areas in the area view.
  cliente::VisualizarAreasCerca() = [&dm](QWidget* dono, const QString& titulo,
                                          const std::vector<std::pair<int, int>>& areas) {
    // Every call builds a new view on the stack, owned by this scope and gone when the lambda
    // returns. The hook is reached through a function that takes no module, so the captured dm is
    // what links it to this session.
    cliente::TfrmVisualizacaoArea vista(dono, dm);
    vista.AcrescentarTitulo(titulo);
    // Each pair is read as macro, then sector: {12, 3} and {12, 4} give AdicionarArea(12, 3) and
    // AdicionarArea(12, 4). An empty list still opens the view, with no area added.
    for (const auto& [macro, setor] : areas) vista.AdicionarArea(macro, setor);
    // The title and areas go in first, since exec returns only after the window closes. Its result
    // is not used.
    vista.exec();
  };
#ifdef NORVALE_CLIENTE_OPERACAO
  // The operation editor's fences show theirs too.
  cliente::VisualizarCercaOperacao() = [&dm](QWidget* dono, int cerca, const QString& titulo) {
    cliente::TfrmVisualizacaoArea vista(dono, dm);
    vista.AcrescentarTitulo(titulo);
    // Here the caller knows only the fence's code, so the view is given that single number instead
    // of a list of macro and sector pairs.
    vista.AdicionarAreasCerca(cerca);
    vista.exec();
  };
#endif
#endif
#endif
}

}  // namespace cliente
