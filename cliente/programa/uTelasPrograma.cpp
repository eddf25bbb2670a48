/*
 * Ties the compiled-in screen families to one session's module: a define pulls in a family's
 * headers and, further down, the registration calls that hand it the module.
 * PrepararOpcoesPrograma works on the start options, before a module exists; RegistrarTelasSessao
 * works on the created module. Where one family must open another's dialog, a callback is
 * installed here that builds the dialog on the stack, runs it modally and copies the choice out.
 * Those callbacks hold the module by reference, so it must outlive their last use, and a new
 * module needs the registration run again.
 */
#include "cliente/programa/uTelasPrograma.h"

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
#include "cliente/rastreio/unChat.h"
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
#include "cliente/mapa/unLocalizarLogradouros.h"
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
#ifdef NORVALE_CLIENTE_ALARMES_CONFIG
#include "cliente/alarmes/regras/unAlarmeConfig.h"
#ifdef NORVALE_CLIENTE_MACROS_GRUPOS
#include "cliente/macros/grupos/unGruposMacrosEdita.h"
#endif
#ifdef NORVALE_CLIENTE_MACROS2
#include "cliente/macros/arvore/unMacros2Edita.h"
#endif
#endif

namespace cliente {

namespace {

#ifdef NORVALE_CLIENTE_ALARMES_CONFIG
// The alarm rule dialog picks the generating and comparison events of a macro-raised alarm in the
// macro families' own editors, opened for choosing; the two families never see each other, so the
// program joins them here.
void RegistrarSeletoresAlarmes(TdmPrincipal& dm) {
#ifdef NORVALE_CLIENTE_MACROS_GRUPOS
  // The key "MAC" ties this picker to one origin. The contract shared with the picker below is
  // that true means `e` was filled, while false leaves `e` exactly as the caller passed it.
  RegistrarSeletorOrigem("MAC", [&dm](QWidget* dono, int fonte, int codigoOperacao, TEventoEscolhido& e) {
    TfrmGruposMacrosEdita t(dono, dm);
    // The source, operation and mode are set before exec, because exec blocks until the dialog
    // closes and nothing set afterwards could affect what the user sees.
    t.CodigoMacro = fonte;
    t.CodigoOperacao = codigoOperacao;
    t.SetModo(2);
    t.ExpandirTudo = true;
    t.ModoSelecao = true;
    if (t.exec() != QDialog::Accepted) return false;
    // The node belongs to the dialog's selection, so its fields are copied into `e` while `t` is
    // still alive. No pointer to the node may leave this callback.
    const macros::TFolha* f = t.NoSelecionado();
    // Accepting with no node selected is treated like a cancel.
    if (!f) return false;
    e.Codigo = f->Codigo;
    e.Tipo = QString::fromStdString(f->Tipo);
    e.Marca = QString::fromStdString(f->Valor);
    e.Descricao = QString::fromStdString(f->Descricao);
    return true;
  });
#endif
#ifdef NORVALE_CLIENTE_MACROS2
  // Here the operation and the source go in through the constructor, in the opposite order to the
  // callback's own parameters: the operation first, then the source. Swapping them would still
  // compile, as both are int.
  RegistrarSeletorOrigem("MC2", [&dm](QWidget* dono, int fonte, int codigoOperacao, TEventoEscolhido& e) {
    // View mode is the tree editor's pick mode ("Selecionar" shown).
    TfrmMacros2Edita t(dono, dm, codigoOperacao, fonte, 2);
    if (t.exec() != QDialog::Accepted) return false;
    const TFolhaTR* f = t.NoSelecionado();
    // A macro node groups events and is not one itself, so accepting with it selected also returns
    // false and leaves `e` untouched.
    if (!f || f->Tipo == macros::TipoNoMacro2::Macro) return false;
    // The code is narrowed to int to fit TEventoEscolhido. Marca is not written in this family, so
    // it keeps whatever value the caller put there.
    e.Codigo = static_cast<int>(f->Codigo);
    e.Tipo = QString::fromStdString(macros::TextoTipoNo(f->Tipo));
    e.Descricao = f->Descricao;
    return true;
  });
#endif
}
#endif

}  // namespace

// Changes one option at most and leaves the others as the caller set them, so it can run before or
// after the caller fills in its own. It has to come before the module is started with these
// options.
void PrepararOpcoesPrograma(TOpcoesDM& opcoes) {
#ifdef NORVALE_CLIENTE_RASTREAMENTO
  // Only the factory is stored here; no pump is created yet. In a build without tracking,
  // CriarBomba keeps the caller's value and the cast below merely silences the unused parameter
  // warning.
  opcoes.CriarBomba = &rastreamento::TProcessarEventosVeiculos::Criar;
#else
  (void)opcoes;
#endif
}

// The defines around these calls must match those around the includes above: a call whose header
// is left out does not compile, and a header without its call leaves the screen unregistered. A
// new family therefore needs both places changed.
void RegistrarTelasSessao(TdmPrincipal& dm) {
#ifdef NORVALE_CLIENTE_ALARMES_CONFIG
  // The selectors have their own nested defines, so with the alarm rules built but neither macro
  // family present this call registers nothing.
  RegistrarSeletoresAlarmes(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_WEB
  // Besides registering two screens, this block writes to the module itself, through CriarChat.
  // Without the define that member stays as the module's own code left it.
  RegistrarTelaRastreamentoGeral(dm);
  RegistrarTelaRastreamentoVeiculo(dm);
  // The session's chat window, made at login.
  dm.CriarChat = FabricaChat();
#endif
#ifdef NORVALE_CLIENTE_ALARMES_MONITOR
  RegistrarTelaRastreamentoAlarmes(dm);
#endif
#ifdef NORVALE_CLIENTE_SETORES_TELA
  RegistrarTelaRastreamentoSetores(dm);
#endif
#ifdef NORVALE_CLIENTE_PREVISAO_TELA
  RegistrarTelaRastreamentoPrevisao(dm);
#endif
#ifdef NORVALE_CLIENTE_GIS_EDITOR
  RegistrarTelaGIS(dm);
  RegistrarTelaControlePassagem(dm);
#endif
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
  RegistrarTelaVisualizacaoArea(dm);
#endif
#ifdef NORVALE_CLIENTE_REFERENCIAS_MAPA
  RegistrarTelaReferenciasMapaWeb(dm);
#endif
#ifdef NORVALE_CLIENTE_DISTRIBUIDOR
  RegistrarTelaRoteirizadorLote(dm);
#endif
#ifdef NORVALE_CLIENTE_LOCALIZADOR
  RegistrarTelaLocalizarLogradouros(dm);
#endif
#ifdef NORVALE_CLIENTE_CLONAGEM_ROTAS
  RegistrarTelaClonagemRotas(dm);
  RegistrarTelaLiberacaoVeiculosPortaria(dm);
#endif
#ifdef NORVALE_CLIENTE_ITINERARIOS
  RegistrarTelasItinerarios(&dm);
#endif
#ifdef NORVALE_CLIENTE_ROADSHOW
  // Unlike the other registrations here, this one is not given the module.
  RegistrarTelasRoadShow();
#endif
#ifdef NORVALE_CLIENTE_MACROS2
  RegistrarTelaMacros2Edita(dm);
  RegistrarTelaOperacoesMacros2(dm);
#endif
#ifdef NORVALE_CLIENTE_IMAGENSTR
  RegistrarTelaImagensTREdita(dm);
#endif
#ifdef NORVALE_CLIENTE_MACROS_GRUPOS
  RegistrarTelasGruposMacros(dm);
#endif
#ifdef NORVALE_CLIENTE_NAVEGADOR
  RegistrarTelasNavegador(dm);
  RegistrarTelaSistemaDatasul(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_TELAS
  RegistrarTelaAberturaSetores(dm);
  RegistrarTelaPainelFrotas(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_GARAGEM
  RegistrarTelaEntradaSaidaGaragem(dm);
#endif
#ifdef NORVALE_CLIENTE_RASTREAMENTO_ITINERARIOS
  RegistrarTelaRastreamentoItinerarios(dm);
#endif
#ifdef NORVALE_CLIENTE_GIS_TELAS
  // The fence links below need the area view as well as these screens, and the operation link
  // needs the operation editor on top of both, hence the nesting. Each link is an assignment
  // through a returned reference, so a second call replaces the earlier callback along with the
  // module it captured.
  RegistrarTelasGis(dm);
#ifdef NORVALE_CLIENTE_VISUALIZACAO_AREA
  // The fence editor's "Visualizar" shows its areas in the area view.
  VisualizarAreasCerca() = [&dm](QWidget* dono, const QString& titulo, const std::vector<std::pair<int, int>>& areas) {
    // The view is built anew for each request, so areas from an earlier one cannot linger. The
    // title and the areas must be in place before exec, which returns once the view is closed.
    TfrmVisualizacaoArea vista(dono, dm);
    vista.AcrescentarTitulo(titulo);
    for (const auto& [macro, setor] : areas) vista.AdicionarArea(macro, setor);
    vista.exec();
  };
#ifdef NORVALE_CLIENTE_OPERACAO
  // The operation editor's fences show theirs too.
  VisualizarCercaOperacao() = [&dm](QWidget* dono, int cerca, const QString& titulo) {
    // This link receives a fence code rather than area pairs, so the view is left to find the
    // areas of that fence itself.
    TfrmVisualizacaoArea vista(dono, dm);
    vista.AcrescentarTitulo(titulo);
    vista.AdicionarAreasCerca(cerca);
    vista.exec();
  };
#endif
#endif
#endif
}

}  // namespace cliente
