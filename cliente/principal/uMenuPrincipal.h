#pragma once
// The main window's menu as a table: every item in menu order with its permission code (its
// Tag, 0: no permission needed), whether the menu's design hides or disables it, the command
// it runs, the screen class it opens and how, and the check that runs first. The main window
// builds its menu bar from it; items whose screen class no factory makes yet keep their
// permission rule and stay disabled.
#include <span>

namespace cliente {

// How a command opens its screen: T toggles (a second choice while the screen is active closes
// it), F only focuses, M is modal (made, shown and freed by the command, never registered).
enum class TManeira { Nenhuma, Alternar, Focar, Modal };

enum class TGuarda {
  Nenhuma,
  GrupoControle,        // VerificarUsuarioGrupoControle
  StatusSetoresEGrupo,  // VerificaStatusSetoresUsuariosSetores, then VerificarUsuarioGrupoControle
  GrupoEStatusSetores,  // VerificarUsuarioGrupoControle, then VerificaStatusSetoresUsuariosSetores
  ParceirosJuridicos,   // VerificarTiposParceiros("J") before, AbrirPorTipoPessoa("J") after
  ParceirosFisicos,     // the same with "F"
  SenhaTecnologias,     // the devices lock
  SenhaConsultaSQL,     // the SQL console lock
  SenhaEnvioComandos,   // ConfirmarSenhaEnvioComandos
  LoginDatasul,         // the ERP login check
};

struct TItemMenu {
  const char* Pai;      // the item it hangs under ("" the menu bar)
  const char* Nome;     // the item's name
  const char* Legenda;  // its caption
  int Codigo;           // its Tag
  bool Oculto;          // hidden in the menu's design
  bool Desabilitado;    // disabled in the menu's design
  const char* Comando;  // action or click handler ("" none)
  const char* Classe;   // the screen it opens ("" none)
  TManeira Maneira;
  TGuarda Guarda;
  const char* Atalho = "";  // its key, in Qt's portable text ("Ctrl+Alt+A"; "" none)
};

std::span<const TItemMenu> ItensMenuPrincipal();

// The main window's actions that no menu item shows: they run from their keys, since the action
// list is the main window's. Help (F1) and "&Sair" come with the frame; the correction-area
// screen's action (Ctrl+Shift+Alt+F7) comes with the correction session, which owns its lock.
std::span<const TItemMenu> AcoesSemMenu();

// The permission code a command hands to the screen it opens: actions carry the item's code
// once the permissions are applied, but the operating company keeps the design tags (1 for six
// actions, 0 for the others); click handlers hand the item's code; "Estatístico p/ Gestão de
// Frota" hands -1.
int CodigoEntregue(const TItemMenu& item, bool empresaOperadora);

}  // namespace cliente
