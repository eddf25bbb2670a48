// The single-vehicle screen's calibration mode: behind the calibration password (Ctrl+Shift+Alt+F7
// while the screen is active, in place of the main window's correction screen), the map menu
// that places the six reference points of a calibration on the page, and its correction-areas
// mode (new areas drawn, coloured and named; the stored ones shown where the user clicks).
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>

#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"

namespace cliente {

using web::Json;

namespace {
// The main window's application-wide action on the same keys.
QAction* AcaoPrincipal(QWidget* tela) {
  // Parents are walked from the nearest outward, so an action owned by one of the screen's own
  // windows wins over one found elsewhere. The direct-children option keeps each lookup to actions
  // parented to that very widget.
  for (QWidget* w = tela; w; w = w->parentWidget())
    if (auto* a = w->findChild<QAction*>(QStringLiteral("actMostrarTelaAreasCorrecoes"), Qt::FindDirectChildrenOnly))
      return a;
  // Reached when no parent holds the action, as with a screen shown in a window of its own.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = w->findChild<QAction*>(QStringLiteral("actMostrarTelaAreasCorrecoes"), Qt::FindDirectChildrenOnly))
      return a;
  return nullptr;
}
}  // namespace

// Builds both menus once and leaves what each shows to the popup handlers, which run on every
// opening. The two history actions must exist before this runs, because they are added to a
// submenu here.
void TfrmRastreamentoVeiculoWeb::MontarCalibragem() {
  actModoCalibragem = NovaAcaoCalibragem();
  pmCalibragem = new QMenu(this);
  pmCalibragem->setObjectName("pmCalibragem");
  // An item of one of the two menus, its handler (none: an item without a command).
  const auto acao = [this](QMenu* menu, QAction*& a, const char* nome, const QString& legenda,
                           void (TfrmRastreamentoVeiculoWeb::*f)()) {
    // The reference parameter stores the new action in the screen's member, which the popup
    // handlers later show or hide.
    a = menu->addAction(legenda);
    a->setObjectName(nome);
    // The handler is captured by value, since the parameters of this lambda are gone by the time
    // the item is clicked.
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  const auto item = [&](QAction*& a, const char* nome, const QString& legenda,
                        void (TfrmRastreamentoVeiculoWeb::*f)()) { acao(pmCalibragem, a, nome, legenda, f); };
  item(miSalvarCalibragem, "miSalvarCalibragem", QStringLiteral("Salvar"),
       &TfrmRastreamentoVeiculoWeb::miSalvarCalibragemClick);
  item(miCancelarCalibragem, "miCancelarCalibragem", QStringLiteral("Cancelar"),
       &TfrmRastreamentoVeiculoWeb::miCancelarCalibragemClick);
  pmCalibragem->addSeparator();
  item(miAreasCalibragem, "miAreasCalibragem", QStringLiteral("Modo Áreas"),
       &TfrmRastreamentoVeiculoWeb::miAreasCalibragemClick);
  item(miIniciarCalibragem, "miIniciarCalibragem", QStringLiteral("Iniciar Calibragem"),
       &TfrmRastreamentoVeiculoWeb::miIniciarCalibragemClick);
  item(miConfiguracaoCalibragem, "miConfiguracaoCalibragem", QStringLiteral("Relacionamentos"),
       &TfrmRastreamentoVeiculoWeb::miConfiguracaoCalibragemClick);
  item(miCalcularCalibragem, "miCalcularCalibragem", QStringLiteral("Calcular"),
       &TfrmRastreamentoVeiculoWeb::miCalcularCalibragemClick);
  // Built by hand because it is checkable and listens to toggled instead of triggered. That signal
  // also fires when code changes the check, which is why miIniciarCalibragemClick blocks it.
  miAgrupar = pmCalibragem->addAction(QStringLiteral("Agrupar"));
  miAgrupar->setObjectName("miAgrupar");
  miAgrupar->setCheckable(true);
  connect(miAgrupar, &QAction::toggled, this, [this](bool) { miAgruparClick(); });
  pmCalibragem->addSeparator();
  QMenu* historico = pmCalibragem->addMenu(QStringLiteral("Obter Histórico"));
  historico->menuAction()->setObjectName("miHistoricoCalibragem");
  // These are shared action objects, not copies: an enabled state or text set on them elsewhere
  // shows in this menu too.
  historico->addAction(actHistoricoUltimosPontos);
  historico->addAction(actHistoricoPeriodo);

  pmAreasCalibragem = new QMenu(this);
  pmAreasCalibragem->setObjectName("pmAreasCalibragem");
  const auto area = [&](QAction*& a, const char* nome, const QString& legenda,
                        void (TfrmRastreamentoVeiculoWeb::*f)()) { acao(pmAreasCalibragem, a, nome, legenda, f); };
  area(miSalvarAreaCalibragem, "miSalvarAreaCalibragem", QStringLiteral("Salvar"),
       &TfrmRastreamentoVeiculoWeb::miSalvarAreaCalibragemClick);
  area(miCancelarAreaCalibragem, "miCancelarAreaCalibragem", QStringLiteral("Cancelar"),
       &TfrmRastreamentoVeiculoWeb::miCancelarAreaCalibragemClick);
  area(miNovaAreaCalibragem, "miNovaAreaCalibragem", QStringLiteral("Criar Nova"),
       &TfrmRastreamentoVeiculoWeb::miNovaAreaCalibragemClick);
  area(miMostrarAreaCalibragem, "miMostrarAreaCalibragem", QStringLiteral("Mostrar Área Neste Ponto"),
       &TfrmRastreamentoVeiculoWeb::miMostrarAreaCalibragemClick);
  area(miSelecionarAreaCalibragem, "miSelecionarAreaCalibragem", QStringLiteral("Selecionar Área"), nullptr);
  pmAreasCalibragem->addSeparator();
  area(miSairAreasCalibragem, "miSairAreasCalibragem", QStringLiteral("Sair do Modo Áreas"),
       &TfrmRastreamentoVeiculoWeb::miSairAreasCalibragemClick);
  // aboutToShow comes before the menu appears, so the items are already hidden or shown when the
  // user sees it.
  connect(pmAreasCalibragem, &QMenu::aboutToShow, this, [this] { pmAreasCalibragemPopup(); });
  // One dialog serves all the areas drawn on this screen, so it opens on the colour it last held.
  cdCores = new QColorDialog(this);
  cdCores->setObjectName("cdCores");
  cdCores->setOption(QColorDialog::DontUseNativeDialog);
  connect(pmCalibragem, &QMenu::aboutToShow, this, [this] { pmCalibragemPopup(); });
  // While this screen holds the focus its action takes the keys: the main window's, on the same
  // keys application-wide, steps aside (two would make Qt fire neither).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
    QAction* principal = AcaoPrincipal(this);
    if (!principal) return;
    // Focus can be null when the application loses it, and that counts as outside. isAncestorOf is
    // false for the widget itself, hence the separate comparison, and it stays within one window,
    // so a dialog opened from here also hands the keys back.
    const bool aqui = agora && (agora == this || isAncestorOf(agora));
    if (aqui) {
      principal->setEnabled(false);
      // Remembers which action this screen switched off. Once it is restored the pointer is
      // cleared, so later focus moves between outside widgets leave the action alone.
      acaoPrincipalDesligada_ = principal;
    } else if (acaoPrincipalDesligada_ == principal) {
      principal->setEnabled(true);
      acaoPrincipalDesligada_ = nullptr;
    }
  });
}

QAction* TfrmRastreamentoVeiculoWeb::NovaAcaoCalibragem() {
  auto* a = new QAction(QStringLiteral("Modo Calibragem"), this);
  a->setObjectName("actModoCalibragem");
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7));
  // The keys work while the screen or one of its children has the focus, the same condition the
  // focus handler in MontarCalibragem tests.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Being the action's parent is not enough for Qt: the shortcut is tied to the widgets the action
  // was added to, and without this it would never fire.
  addAction(a);
  connect(a, &QAction::triggered, this, [this] { actModoCalibragemExecute(); });
  return a;
}

void TfrmRastreamentoVeiculoWeb::actModoCalibragemExecute() {
  // No value means the user gave up, and the method ends silently. An empty password is still a
  // value and goes on to the comparison.
  std::optional<QString> senha;
  // A function set here replaces the dialog completely and answers in the same way, with no value
  // for a cancel.
  if (PedirSenhaCalibragem) {
    senha = PedirSenhaCalibragem();
  } else {
    web::TFrmNomeCoordenadas dlg(this);
    dlg.ModoSenha();
    if (dlg.exec() == QDialog::Accepted) senha = dlg.Senha();
  }
  if (!senha) return;
  // The stored setting is a salted hash; an empty or clear one opens nothing.
  const std::string guardada = dm_.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCalibragem", "");
  if (!SenhaSegurancaConfere(senha->toStdString(), guardada)) {
    cliente::Mensagem(QStringLiteral("Senha inválida!"), this);
    return;
  }
  // The password only changes the map menu. No calibration is open until miIniciarCalibragemClick
  // sets EmCalibragem.
  SetPopupMenuMapas(pmCalibragem);
  MenuMapaAtual = pmCalibragem;
}

void TfrmRastreamentoVeiculoWeb::pmCalibragemPopup() {
  // With no history loaded there is no track to correct, so starting is not offered.
  miIniciarCalibragem->setVisible(!EmCalibragem && Historicos.Count() > 0);
  miCalcularCalibragem->setVisible(EmCalibragem);
  miAgrupar->setVisible(EmCalibragem);
  miCancelarCalibragem->setVisible(EmCalibragem);
  // Both flags are needed: CalibragemCalculada stays true after a save or a cancel, and alone it
  // would keep offering to save a closed calibration.
  miSalvarCalibragem->setVisible(EmCalibragem && CalibragemCalculada);
  miAreasCalibragem->setVisible(!EmCalibragem);
}

void TfrmRastreamentoVeiculoWeb::miIniciarCalibragemClick() {
  JS("iniciarCalibragem", Json::array());
  {
    // Clearing the check would emit toggled and send the page an "agrupado" call nobody asked for.
    // The inner block ends the blocking right after the change.
    const QSignalBlocker b(miAgrupar);
    miAgrupar->setChecked(false);
  }
  EmCalibragem = true;
  // Clears what an earlier calibration left behind, so saving stays hidden until the new points
  // are calculated and a cancel before that does not redraw the tracks.
  CalibragemCalculada = false;
}

void TfrmRastreamentoVeiculoWeb::miAgruparClick() { JS("agrupado", Json::array({miAgrupar->isChecked()})); }

void TfrmRastreamentoVeiculoWeb::miCalcularCalibragemClick() {
  JS("cancelarAjuste", Json::array());
  web::GArrayLatLng pontos;
  try {
    // The page keeps the points as text. If it can't be parsed the exception leaves the list
    // empty, and the count check below answers with the same message as for too few points.
    pontos = web::GArrayLatLng(Pagina()->Estado().Campo(QStringLiteral("Calibragem")).toStdString());
  } catch (const std::exception&) {
  }
  // Five points are refused here, before the flag is set or a track is removed, so the user can
  // place the missing one and calculate again.
  if (pontos.Count() < 6) {
    cliente::Mensagem(QStringLiteral("Você deve definir 6 pontos para efetuar a correção!"), this);
    return;
  }
  // From here on the page's tracks are replaced, and this flag tells miCancelarCalibragemClick
  // that it has to put them back.
  CalibragemCalculada = true;
  JS("removerTodosHistoricos", Json::array());
  // Created on the first calculation and reused afterwards. The tracks hold plain pointers to it,
  // so replacing the object would leave them pointing at freed memory.
  if (!Calibrador) Calibrador = std::make_unique<web::GCalibrador>();
  Calibrador->Calcular(pontos);  // points 0 to 5
  // Every track redrawn through the transform: its points and its line (simplified) corrected,
  // without stops.
  Json trilhas = Json::array();
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    // The track does not own the transform. Cancelling sets this pointer back to null before
    // drawing the track again.
    h->Calibrador = Calibrador.get();
    const auto corrigida = h->CorrigirPolyline();
    Json j = Json::object();
    j["pontos"] = corrigida->Pontos.ToJSON();
    j["linha"] = corrigida->Pontos.Simplificar(3)->ToJSON();
    j["pontosS"] = nullptr;
    j["linhaS"] = nullptr;
    j["opcoes"] = web::OpcoesParaJSON(h->Opcoes);
    // A track without a colour of its own takes the one for its position in the list, so that
    // colour depends on the order of Historicos.
    j["cor"] = h->Cor.empty() ? setores::TFrmCalculoViagens::CorViagem(i) : h->Cor;
    j["paradas"] = Json::array();
    j["paradasS"] = nullptr;
    trilhas.push_back(std::move(j));
  }
  // All the tracks travel as one argument in a single page call. With no track there is no call.
  if (!trilhas.empty()) JS("addHistorico", Json::array({std::move(trilhas)}));
}

void TfrmRastreamentoVeiculoWeb::miCancelarCalibragemClick() {
  JS("cancelarCalibragem", Json::array());
  EmCalibragem = false;
  // Before a calculation the tracks were never replaced, so closing the calibration on the page is
  // enough.
  if (!CalibragemCalculada) return;
  // The tracks as they were, uncorrected.
  JS("removerTodosHistoricos", Json::array());
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    // The pointer goes so that drawing no longer corrects the track, and Exibido is cleared to
    // match a page that has just lost all its tracks. Both must come before DesenharHistoricos.
    h->Calibrador = nullptr;
    h->Exibido = false;
  }
  DesenharHistoricos();
}

// Stored for the type of map the page shows; anything but satellite is the vector map.
QString TfrmRastreamentoVeiculoWeb::TipoMapaCorrecao() const {
  // The same value is used to store and to look up, so an area saved over the satellite map ("S")
  // is not found while the page shows another type ("V").
  return Pagina()->Estado().TipoMapa == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("V");
}

void TfrmRastreamentoVeiculoWeb::miSalvarCalibragemClick() {
  auto* correcao = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  // Calibrador is null until the first calculation. The cast gives null both for no correction
  // object and for one of another class, and in either case nothing happens.
  if (!Calibrador || !correcao) return;
  std::optional<QString> nome;
  if (PedirNomeCalibragem) {
    nome = PedirNomeCalibragem();
  } else {
    web::TFrmNomeCoordenadas dlg(this);
    if (dlg.exec() == QDialog::Accepted) nome = dlg.Nome();
  }
  if (!nome) return;
  try {
    // What is stored is the transform of the last miCalcularCalibragemClick. Points moved after it
    // have no effect until they are calculated again.
    correcao->SalvarCalibracao(nome->toStdString(), TipoMapaCorrecao().toStdString(), *Calibrador);
  } catch (const std::exception& e) {
    // The server's refusal: nothing stored, the calibration stays open.
    cliente::Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  // Unlike a cancel, the tracks keep their pointer to the transform and are not redrawn.
  JS("cancelarCalibragem", Json::array());
  EmCalibragem = false;
}

void TfrmRastreamentoVeiculoWeb::miConfiguracaoCalibragemClick() {
  // The correction object may itself be the relations window. When it is of another class, or
  // null, the item does nothing.
  if (auto* tela = dynamic_cast<web::TFrmRelacionarAreaCorrecao*>(dm_.Correcao())) tela->exec();
}

// ------------------------------------------------------------------ correction areas

void TfrmRastreamentoVeiculoWeb::miAreasCalibragemClick() {
  CriandoAreaCalibragem = false;
  SetPopupMenuMapas(pmAreasCalibragem);
  MenuMapaAtual = pmAreasCalibragem;
  // Holds the areas already shown on the page. miMostrarAreaCalibragemClick consults it to skip
  // them.
  if (!AreasCalibragem) AreasCalibragem = std::make_unique<web::GArrayPolygon>();
}

void TfrmRastreamentoVeiculoWeb::pmAreasCalibragemPopup() {
  // Copied as the menu opens, so the item chosen next works on the point that was clicked. If the
  // page has reported no click, the earlier point stays.
  if (const auto& c = Pagina()->Estado().PontoClicado) web::SetarGLatLng(PontoClicado, c->first, c->second);
  miSalvarAreaCalibragem->setVisible(CriandoAreaCalibragem);
  miCancelarAreaCalibragem->setVisible(CriandoAreaCalibragem);
  // The two groups exclude each other: a drawing in progress offers only save and cancel, so the
  // mode can't be left from this menu with a drawing open.
  for (QAction* a : {miNovaAreaCalibragem, miMostrarAreaCalibragem, miSelecionarAreaCalibragem, miSairAreasCalibragem})
    a->setVisible(!CriandoAreaCalibragem);
}

void TfrmRastreamentoVeiculoWeb::miNovaAreaCalibragemClick() {
  JS("criarNovaArea", Json::array());
  // The page does the drawing. Here the flag only switches the items offered the next time the
  // menu opens.
  CriandoAreaCalibragem = true;
}

void TfrmRastreamentoVeiculoWeb::miCancelarAreaCalibragemClick() {
  JS("cancelarNovaArea", Json::array());
  CriandoAreaCalibragem = false;
}

void TfrmRastreamentoVeiculoWeb::miSalvarAreaCalibragemClick() {
  // The vertices the page left in its edit buffer, "lat,lng;lat,lng".
  const std::string edicao = Pagina()->Estado().BufferEdicao.toStdString();
  int vertices = 0;
  try {
    // Parsed only to count the vertices and to reject malformed text, which counts as zero. What
    // gets stored is the original text.
    vertices = web::GArrayLatLng(edicao).Count();
  } catch (const std::exception&) {
    vertices = 0;
  }
  if (vertices < 3) {
    cliente::Mensagem(QStringLiteral("Para efetuar a criação de uma área é necessário no mínimo 3 pontos!"), this);
    return;
  }
  // Giving up on the colour or on the name returns with CriandoAreaCalibragem still true, so the
  // drawing stays open and can be saved later.
  if (cdCores->exec() != QDialog::Accepted) return;
  const QColor c = cdCores->currentColor();
  // TColor keeps red in the low byte. An orange of red 255, green 128 and blue 0 gives 255 + 128 *
  // 256 = 33023.
  const web::TColor cor = c.red() | (c.green() << 8) | (c.blue() << 16);
  std::optional<QString> nome;
  if (PedirNomeCalibragem) {
    nome = PedirNomeCalibragem();
  } else {
    web::TFrmNomeCoordenadas dlg(this);
    if (dlg.exec() == QDialog::Accepted) nome = dlg.Nome();
  }
  if (!nome) return;
  auto* correcao = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  if (!correcao) return;
  try {
    // The stored text is the colour followed by the vertices, all separated by semicolons: a
    // triangle gives four fields, of which the first is not a vertex.
    correcao->SalvarAreaCorrecao(nome->toStdString(), TipoMapaCorrecao().toStdString(),
                                 web::ColorToHTMLAspas(cor) + ";" + edicao);
  } catch (const std::exception& e) {
    // The server's refusal: nothing stored, the drawing stays for another try.
    cliente::Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  // Reached only after the server accepted the area, so a refused drawing is not lost.
  JS("cancelarNovaArea", Json::array());
  CriandoAreaCalibragem = false;
}

void TfrmRastreamentoVeiculoWeb::miMostrarAreaCalibragemClick() {
  auto* correcao = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  if (!AreasCalibragem) AreasCalibragem = std::make_unique<web::GArrayPolygon>();
  const std::string tipo = TipoMapaCorrecao().toStdString();
  const web::TAreaGoogle* achada = nullptr;
  // The first area that has the page's map type, contains the clicked point and is not yet shown
  // wins. Where two areas overlap, the first click shows one, a second on the same spot shows the
  // other, and a third gets the message below.
  if (correcao)
    for (const auto& a : correcao->Areas.Itens)
      if (a->TipoMapa == tipo && a->Contem(PontoClicado) && !AreasCalibragem->BuscarCodigo(a->Codigo)) {
        achada = a.get();
        break;
      }
  // Also the answer when there is no correction object, or when the areas at this point are all on
  // the page already.
  if (!achada) {
    cliente::Mensagem(QStringLiteral("Nenhuma área contém esse ponto do mapa."), this);
    return;
  }
  // Names are the users' text: escaped in the balloon. A stored colour that is not #RRGGBB
  // draws the page's own.
  const std::string balao = "Área: <b>" + web::EscaparHTML(achada->Descricao) + "</b><br/>Calibragem: <b>" +
                            web::EscaparHTML(achada->Correcao ? achada->Correcao->Descricao : "Sem Calibragem") +
                            "</b>";
  Json opcoes = Json::object();
  try {
    opcoes["fillColor"] = web::ColorToHTML(web::HTMLToColor(achada->Cor));
  } catch (const std::exception&) {
  }
  opcoes["id"] = achada->Codigo;
  web::GArrayLatLng vertices;
  for (const auto& v : achada->Vertices) {
    web::GLatLng p;
    // Vertices keep longitude in x and latitude in y, while this call takes latitude first.
    web::SetarGLatLng(p, v.y, v.x);
    vertices.Add(p);
  }
  // The list takes ownership and returns a plain pointer for the steps below. The polygon's own
  // options are left empty because the ones built above replace them in the JSON.
  auto* poligono = AreasCalibragem->Add(std::make_unique<web::GPolygon>(std::move(vertices), "{}"));
  // BuscarCodigo finds shown areas by this code. Without it the next click here would add the same
  // area again.
  poligono->Codigo = achada->Codigo;
  Json forma = poligono->ToJSON(10);
  forma["opcoes"] = std::move(opcoes);
  JS("addAreaCalibragem", Json::array({std::move(forma), balao, achada->TipoMapa}));
}

void TfrmRastreamentoVeiculoWeb::miSairAreasCalibragemClick() {
  // Goes back to the calibration menu, not to the screen's ordinary one, so the password is not
  // asked again.
  SetPopupMenuMapas(pmCalibragem);
  MenuMapaAtual = pmCalibragem;
  JS("sairModoAreasCalibragem", Json::array());
  CriandoAreaCalibragem = false;
  // Forgets the shown areas as the page leaves the mode, so they can be shown again when the user
  // comes back.
  if (AreasCalibragem) AreasCalibragem->Itens.clear();
}

}  // namespace cliente
