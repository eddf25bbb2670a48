#include "cliente/programa/uProgramaCentralFrota.h"

#include <QApplication>

#ifdef NORVALE_CLIENTE_CADASTROS
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/unTipoVeiculosBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_CONFIGURACOES
#include "cliente/administracao/uRegistroConfiguracoes.h"
#endif
#ifdef NORVALE_CLIENTE_COLABORADORES
#include "cliente/administracao/unGruposColaboradoresBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_ADMINISTRACAO
#include "cliente/administracao/uRegistroUsuarios.h"
#endif
#ifdef NORVALE_CLIENTE_AVISOS
#include "cliente/administracao/unFerramentasServidor.h"
#include "cliente/administracao/unInformativos.h"
#include "cliente/administracao/unTabelas.h"
#endif
#ifdef NORVALE_CLIENTE_AJUDA
#include "cliente/administracao/unNovidadesSuporte.h"
#endif
#ifdef NORVALE_CLIENTE_EMPRESAS
#include "cliente/cadastros/empresas/unEmpresaBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_LOTES
#include "cliente/cadastros/lotes/unLotesBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_PARCEIROS
#include "cliente/planejamento/parceiros/unParceirosBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_RELATORIOS
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "cliente/impressao/uEmailRelatorio.h"
#endif
#ifdef NORVALE_CLIENTE_RELATORIO_PACMAN
#include "cliente/relatorios/operacionais/unRelatorioPacman.h"
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesAbertura.h"
#endif
#ifdef NORVALE_CLIENTE_ALARMES_CONFIG
#include "cliente/alarmes/unAlarmesEdit.h"
#endif
#ifdef NORVALE_CLIENTE_PLANOS
#include "cliente/planejamento/planos/uRegistroPlanos.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#endif
#ifdef NORVALE_CLIENTE_PLANOS_MAPA
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#endif
#ifdef NORVALE_CLIENTE_OPERACAO
#include "cliente/cadastros/operacao/uRegistroOperacao.h"
#endif
#ifdef NORVALE_CLIENTE_ESCALAS
#include "cliente/cadastros/escalas/unEscalasMotoristasBrowse.h"
#endif
#ifdef NORVALE_CLIENTE_CLIENTES_EDITA
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "cliente/cadastros/referencias/unReferenciasEdit.h"
#include "cliente/cadastros/clientes/unClientesBrowse.h"
#include "cliente/cadastros/referencias/unReferenciasBrowse.h"
#endif
#include "cliente/principal/uConexaoPrincipal.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/web/correcao/uCorrecaoSessao.h"

namespace cliente {

TProgramaCentralFrota::TProgramaCentralFrota() = default;

TProgramaCentralFrota::~TProgramaCentralFrota() {
#ifdef NORVALE_CLIENTE_RELATORIOS
  EnvioEmailRelatorio() = nullptr;
#endif
#ifdef NORVALE_CLIENTE_PLANOS
  TfrmPlanoViagemEdita::FontePerifericos() = nullptr;
#endif
  DataTables.reset();
  // The window's closing may still log out through the module: it goes first.
  Principal.reset();
  DM.reset();
}

bool TProgramaCentralFrota::Iniciar(const TOpcoesDM& opcoes, const std::function<void(TdmPrincipal&)>& antesDoLogin) {
  Principal = std::make_unique<TfrmPricipalCentralFrota>();
  // The main window starts maximised, whatever size the desktop gave it last.
  Principal->showMaximized();
  QApplication::processEvents();
  DM = std::make_unique<TdmPrincipal>(opcoes);
  // The session's correction areas: made by the module at login, shown by the window's action.
  DM->CriarCorrecao = web::FabricaCorrecao(*Principal);
#ifdef NORVALE_CLIENTE_CADASTROS
  // The registry screens, before the menu looks for their classes.
  RegistrarCadastros();
#ifdef NORVALE_CLIENTE_CONFIGURACOES
  RegistrarTelasConfiguracoes();
#endif
#ifdef NORVALE_CLIENTE_COLABORADORES
  RegistrarGruposColaboradores();
#endif
#ifdef NORVALE_CLIENTE_ADMINISTRACAO
  RegistrarTelasUsuarios();
#endif
#ifdef NORVALE_CLIENTE_AVISOS
  RegistrarAdministracaoAvisos();
  RegistrarAdministracaoTabelas();
  RegistrarAdministracaoServidor();
#endif
#ifdef NORVALE_CLIENTE_AJUDA
  RegistrarAdministracaoAjuda();
#endif
#ifdef NORVALE_CLIENTE_EMPRESAS
  RegistrarEmpresas();
#endif
#ifdef NORVALE_CLIENTE_LOTES
  RegistrarLotes();
#endif
#ifdef NORVALE_CLIENTE_PARCEIROS
  RegistrarParceiros();
  // The partner menu items: the guard reads the company's partner types, the hook loads the list.
  Principal->TemTiposParceiros = [](const QString& tipo) { return ExistemTiposParceiros(tipo); };
  Principal->AbrirPorTipoPessoa = AbrirParceirosPorTipoPessoa;
#endif
#ifdef NORVALE_CLIENTE_RELATORIOS
  RegistrarRelatoriosOperacionais();
  // A report mailed from its preview goes out from the application server, which keeps the
  // company's mail settings and password; the client only hands over the PDF and the address.
  EnvioEmailRelatorio() = [dm = DM.get()](const std::string& para, const std::string& assunto, const std::string& pdf) {
    dm->ServidorRelatorio().EnviarRelatorioEmail(para, assunto, pdf);
  };
#endif
#ifdef NORVALE_CLIENTE_RELATORIO_PACMAN
  RegistrarRelatorioPacman();
  RegistrarRelatorioInconformidadesAbertura();
#endif
#ifdef NORVALE_CLIENTE_ALARMES_CONFIG
  // The operation alarms editor, for the operation editor and the rule dialog.
  RegistrarAlarmesEdita();
#endif
#ifdef NORVALE_CLIENTE_PLANOS
  // The travel plans: the list, its operation chooser, the wizard and the editor.
  RegistrarPlanosViagem();
#endif
#ifdef NORVALE_CLIENTE_PLANOS_MAPA
  // Every plan editor the factory makes gets its map tab.
  RegistrarMapaPlanoViagem(*DM);
#endif
#ifdef NORVALE_CLIENTE_OPERACAO
  // The operation editor's customer wizard and its technologies' events and commands.
  RegistrarOperacaoCadastros();
#endif
#ifdef NORVALE_CLIENTE_ESCALAS
  // The vehicle rosters' list and editors (menu code 17).
  RegistrarEscalas();
#endif
#ifdef NORVALE_CLIENTE_CLIENTES_EDITA
  // The customer editor, for the customer list and the screens that create one at a map point.
  RegistrarClientesEdita();
  // The reference editor, for the reference list and the screens that create one at a map point.
  RegistrarReferenciasEdit();
  // The customer and reference lists (menu codes 4 and 10).
  RegistrarClientesBrowse();
  RegistrarReferenciasBrowse();
#endif
  // The lists reach the session through the module: nothing may reach it once it is gone.
  QObject::connect(DM.get(), &QObject::destroyed, [] { ServicosListas() = {}; });
#endif
  ConectarPrincipal(*Principal, *DM);
  DM->Iniciar();
#ifdef NORVALE_CLIENTE_CADASTROS
  // The module's adapters exist once it started.
  ConectarListas(*DM);
#endif
  Principal->DefinirServidor(DM->TextoServidor());
  if (antesDoLogin) antesDoLogin(*DM);
  if (!DM->VerificarUsuario(1)) {
    DM.reset();
    Principal.reset();
    return false;
  }
  Principal->AplicarPermissoes(DM->EmpresaOperadora());
  Principal->CarregarInformativos();
  Principal->DefinirUsuario(QString::fromStdString(DM->NomeEmpresa()), QString::fromStdString(DM->NomeUsuario()));
  DataTables = std::make_unique<TdmDataTables>(*DM);
#ifdef NORVALE_CLIENTE_PLANOS
  // The plan editor's peripherals come through the client data module, which keeps the last list.
  TfrmPlanoViagemEdita::FontePerifericos() =
      [this](bool modelo, int tecnologia, int veiculo, int operacao,
             const std::string& serie) -> std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> {
    if (!DataTables) return nullptr;
    if (modelo)
      DataTables->ListaPerifericoTecnologia(operacao, tecnologia);
    else
      DataTables->ListaPerifericoVeiculo(tecnologia, veiculo, operacao, serie);
    auto r = std::make_unique<ServidorDataBase_Intf::ListaPerifericos>();
    if (const auto* l = DataTables->ListaPerifericos()) r->Assign(*l);
    return r;
  };
#endif
  return true;
}

}  // namespace cliente
