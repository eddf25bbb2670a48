// The single-vehicle screen's sectors: one drawn on the map by its code (loaded once, shown and
// hidden afterwards), and those of the operation that hold the clicked point; the compliance
// check of a sector's routes against the vehicle's tracks of a day in it.
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/rastreio/unVerificarCumprimentoSetor.h"
#include "plataforma/base/datahora.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using web::Json;

namespace {
// Reads a text field of the table's current row and turns a null into an empty string, so callers
// can assign or compare the result without a null test of their own.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// The integer counterpart of Texto: a null comes back as 0, so callers cannot tell a missing value
// from a stored zero.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
}  // namespace

// Hides without forgetting: the entry stays in Setores with Exibido still set, so a later
// MostrarSetor only has to show the drawing again. The script call goes out even when no entry
// carries the code.
void TfrmRastreamentoVeiculoWeb::EsconderSetor(int codigo) {
  for (int i = 0; i < Setores.Count(); ++i)
    if (Setores.GetItem(i)->Codigo == codigo) Setores.GetItem(i)->Visivel = false;
  JS("hideSetor", Json::array({codigo}));
}

// Creates the chooser on first use, loaded with the sectors for this operation and user, and hands
// back the same instance afterwards, so its selection lasts between actions. A null
// FormVisualizarAreas therefore means no action has needed the chooser yet, which the remove and
// hide actions test for.
setores::TfrmVisualizarAreas& TfrmRastreamentoVeiculoWeb::EscolhaSetores() {
  if (!FormVisualizarAreas) {
    FormVisualizarAreas = new setores::TfrmVisualizarAreas(this, *this, dm_.RemoteAdapterDB());
    FormVisualizarAreas->CarregarSetores(CodigoOperacao, CodigoUsuario);
  }
  return *FormVisualizarAreas;
}

namespace {
// A callable in the first argument takes the place of the modal loop, so a caller can drive the
// chooser without a user in front of it.
void MostrarModal(const std::function<void(setores::TfrmVisualizarAreas&)>& teste, setores::TfrmVisualizarAreas& f) {
  if (teste)
    teste(f);
  else
    f.exec();
}
}  // namespace

void TfrmRastreamentoVeiculoWeb::actSelecionarSetoresExecute() {
  try {
    auto& escolha = EscolhaSetores();
    // The chooser is shared with the clicked-point action, which may have left it narrowed to a
    // few codes; without this the user would see only those.
    escolha.LimparFiltroCodigos();
    MostrarModal(MostrarEscolhaSetores, escolha);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actSelecionarSetoresExecute", false);
  }
}

void TfrmRastreamentoVeiculoWeb::actRemoverSetoresExecute() {
  if (Setores.Count() == 0) return;
  // The chooser keeps its own selection apart from Setores, so both have to be cleared for them to
  // agree.
  if (FormVisualizarAreas) FormVisualizarAreas->Limpar();
  // With the entries gone, the next MostrarSetor of any of these codes queries the database and
  // draws from scratch.
  Setores.Itens.clear();
  JS("removerSetores", Json::array());
}

// Takes one of three paths: a sector already drawn is just shown, one held in Setores but not
// drawn is drawn from memory, and an unknown one is read from the database, drawn and added. On
// failure the error is logged and CodigoSetorMenu keeps its earlier value.
void TfrmRastreamentoVeiculoWeb::MostrarSetor(int codigo) {
  TfrmAguarde espera(this);
  try {
    espera.SetMensagem(QStringLiteral("Processando"));
    espera.Mostrar(4);
    web::GSetor* s = nullptr;
    for (int i = 0; i < Setores.Count(); ++i)
      if (Setores.GetItem(i)->Codigo == codigo) s = Setores.GetItem(i);
    // The balloon text is copied into each area because the page receives it per polygon. Exibido
    // is set only after the script call returns, so a call that throws leaves the sector to be
    // drawn again next time.
    const auto desenhar = [this](web::GSetor& setor) {
      Json j = setor.ToJSON(5);
      for (Json& area : j["areas"]) area["html"] = setor.Info;
      JS("addSetor", Json::array({std::move(j), setor.Cor, setor.Descricao}));
      setor.Exibido = true;
    };
    if (s) {
      if (s->Exibido)
        JS("showSetor", Json::array({codigo}));
      else
        desenhar(*s);
      s->Visivel = true;
    } else {
      tabelas::Tabela setores("Gis.Setores.Edita", dm_.RemoteAdapterDB());
      setores.DefinirParametro("CODIGOSETOR", codigo);
      setores.Abrir();
      // A code with no row ends here, before anything is added to Setores or CodigoSetorMenu
      // changes.
      if (setores.Vazia()) return;
      auto novo = std::make_unique<web::GSetor>();
      novo->Codigo = codigo;
      novo->CodigoOperacao = CodigoOperacao;
      novo->CodigoMacroSetor = static_cast<int32_t>(Inteiro(setores, "CODIGOMACROSETOR"));
      novo->CodigoTipo = static_cast<int32_t>(Inteiro(setores, "CODIGOTIPO"));
      novo->Apelido = Texto(setores, "APELIDO");
      novo->Descricao = Texto(setores, "DESCRICAO");
      const auto cor = static_cast<web::TColor>(Inteiro(setores, "COR"));
      novo->Cor = web::ColorToHTML(cor);
      novo->Visivel = true;
      // The balloon has its own try because it is optional: if the server call fails, the error is
      // logged and the sector is still drawn, with Info empty.
      try {
        // The server's balloon, every value escaped, and only for the operation's sectors.
        novo->Info = dm_.ServidorDB().GetInfoSetor(codigo, CodigoOperacao);
      } catch (const std::exception& e) {
        dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.MostrarSetor", false);
      }
      setores.Fechar();
      espera.Incrementar();
      tabelas::Tabela areas("Gis.Setores.Areas", dm_.RemoteAdapterDB());
      areas.DefinirParametro("CODIGOSETOR", codigo);
      areas.Abrir();
      tabelas::Tabela coordenadas("Gis.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
      for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
        const int64_t area = Inteiro(areas, "CODIGO");
        // One coordinates table serves all the areas, so it is closed before its parameter changes
        // and reopened to run the query for the next area.
        coordenadas.Fechar();
        coordenadas.DefinirParametro("CODIGOAREA", area);
        coordenadas.Abrir();
        if (coordenadas.Vazia()) continue;
        // This is a script object literal and not strict JSON: the keys are bare and
        // POLYGON_ZINDEX is an identifier. Area 12 starts as {id:12,strokeColor:"black". The fill
        // colour uses the quoted form because it lands inside that literal, while novo->Cor holds
        // the other form.
        const std::string opcoes =
            "{id:" + std::to_string(area) +
            ",strokeColor:\"black\",strokeWeight:2,strokeOpacity:1,fillColor:" + web::ColorToHTMLAspas(cor) +
            ",fillOpacity:0.5,compressed:0,clickable:1,zIndex: POLYGON_ZINDEX}";
        auto poligono = std::make_unique<web::GPolygon>(coordenadas, opcoes);
        poligono->Codigo = static_cast<int32_t>(area);
        // Fewer than three points enclose no surface, so such an area is dropped while the rest of
        // the sector is kept.
        if (poligono->Pontos.Items.size() >= 3) novo->Areas.Add(std::move(poligono));
      }
      areas.Fechar();
      espera.Incrementar();
      // Drawing comes before the move, since novo is null afterwards. If drawing throws, nothing
      // has been added and the next call loads the sector afresh.
      desenhar(*novo);
      Setores.Add(std::move(novo));
    }
    // The last sector shown becomes the target of the hide and compliance actions; 0 there means
    // none.
    CodigoSetorMenu = codigo;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.MostrarSetor", false);
  }
  espera.Fechar();
}

void TfrmRastreamentoVeiculoWeb::actSelecionarSetorPontoExecute() {
  TfrmAguarde espera(this);
  std::unique_ptr<ServidorDataBase_Intf::ListaSetores> setores;
  try {
    espera.SetMensagem(QStringLiteral("Localizando Setor"));
    espera.Mostrar(4);
    // The lookup has its own try so that a server failure ends the action before the chooser is
    // created or touched.
    setores = dm_.ServidorDB().VerificarPontoArea(CodigoOperacao, PontoClicado.Latitude, PontoClicado.Longitude,
                                                  CodigoUsuario);
  } catch (const std::exception& e) {
    espera.Fechar();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actSelecionarSetorPontoExecute", false);
    return;
  }
  // A null answer counts as no sector found.
  const int n = setores ? setores->GetCount() : 0;
  try {
    auto& escolha = EscolhaSetores();
    if (n == 0) {
      espera.Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum setor desta operação contém este ponto do mapa."), this);
    } else if (n == 1) {
      espera.SetMensagem(QStringLiteral("Gerando Visualização"));
      // The single match goes in through the chooser and not straight to MostrarSetor, so the
      // chooser knows it is selected and actEsconderSetorExecute can later remove it there.
      escolha.Adicionar(setores->GetItems(0), true);
      espera.Fechar();
    } else {
      espera.Fechar();
      cliente::Mensagem(QStringLiteral("Mais de um setor desta operação contém este ponto do mapa."), this);
      std::vector<int> codigos;
      for (int i = 0; i < n; ++i) codigos.push_back(setores->GetItems(i));
      // Narrows the chooser to the sectors under the point; the filter stays on until
      // actSelecionarSetoresExecute clears it.
      escolha.FiltrarCodigos(codigos);
      MostrarModal(MostrarEscolhaSetores, escolha);
    }
  } catch (const std::exception& e) {
    espera.Fechar();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actSelecionarSetorPontoExecute", false);
  }
}

void TfrmRastreamentoVeiculoWeb::actEsconderSetorExecute() {
  if (CodigoSetorMenu == 0) return;
  if (FormVisualizarAreas && FormVisualizarAreas->Selecionado(CodigoSetorMenu))
    FormVisualizarAreas->Remover(CodigoSetorMenu, true);
  else
    EsconderSetor(CodigoSetorMenu);  // drawn before the chooser existed
}

void TfrmRastreamentoVeiculoWeb::actVerificarCumprimentoExecute() {
  // The code is copied once, because the dialogs and event processing below could let the user
  // change CodigoSetorMenu halfway through the check.
  const int setor = CodigoSetorMenu;
  if (setor == 0) return;
  try {
    setores::TfrmVisualizarRotasAreas rotas(this, dm_.RemoteAdapterDB());
    rotas.CarregarRotas(setor);
    tabelas::Tabela& lista = *rotas.qryRotas;
    if (lista.Vazia()) {
      cliente::Mensagem(QStringLiteral("Não há rota criada para esse setor."), this);
      return;
    }
    std::string descricao;
    for (int i = 0; i < Setores.Count(); ++i)
      if (Setores.GetItem(i)->Codigo == setor) descricao = Setores.GetItem(i)->Descricao;
    rotas.SetArea(QString::fromStdString(descricao));
    rotas.setWindowTitle(QStringLiteral("Escolha a Rota para visualizar o Cumprimento do Setor"));
    // All routes start out selected, so accepting the dialog unchanged checks them all, and a
    // sector with a single route needs no dialog to have its route chosen.
    for (lista.Primeiro(); !lista.Eof(); lista.Proximo()) {
      lista.Editar();
      lista.DefinirValor("SELECIONADO", "T");
      lista.Gravar();
    }
    if (lista.QuantidadeRegistros() > 1) {
      const bool ok =
          MostrarEscolhaRotasCumprimento ? MostrarEscolhaRotasCumprimento(rotas) : rotas.exec() == QDialog::Accepted;
      if (!ok) return;
    }
    std::vector<int> escolhidas;
    for (lista.Primeiro(); !lista.Eof(); lista.Proximo())
      if (Texto(lista, "SELECIONADO") == "T") escolhidas.push_back(static_cast<int>(Inteiro(lista, "CODIGO")));
    if (escolhidas.empty()) {
      cliente::Mensagem(QStringLiteral("Nenhuma rota selecionada."), this);
      return;
    }

    TfrmAguarde espera(this);
    espera.Mostrar(4);
    std::optional<TDateTime> dia;
    if (EscolherDiaCumprimento) {
      dia = EscolherDiaCumprimento();
    } else {
      auto* d = new setores::TfrmVerificarCumprimentoSetor(this, dm_.RemoteAdapterDB());
      setores::frmVerificarCumprimentoSetor = d;
      if (d->exec() == QDialog::Accepted) dia = d->GetData();
      delete d;
      setores::frmVerificarCumprimentoSetor = nullptr;
    }
    if (!dia) {
      espera.Fechar();
      return;
    }
    const std::string data = plataforma::FormatarDataHora("dd/mm/yyyy", *dia);
    espera.SetMensagem(QString::fromStdString("Buscando Histórico do Setor no dia " + data));
    auto execucoes = dm_.ServidorDB().VerificarCumprimentoSetor(setor, CodigoVeiculo_, *dia);
    // Owns the tracks built from the server's answer. It is declared at this level because trilhas
    // later borrows pointers to its points, which must stay valid through the burning loop.
    web::GArrayHistorico novas;
    const web::GArrayHistorico* trilhasDe = &novas;
    if (execucoes) {
      for (int32_t i = 0; i < execucoes->GetCount(); ++i) {
        const auto* v = execucoes->GetItems(i);
        // Entries without points are skipped but still count in i: if entry 1 is empty, the others
        // are passed on as 0 and 2, their places in the answer.
        if (!v || v->GetRastreamento().GetCount() == 0) continue;
        setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
        calculo.AdicionarPontosHistoricoSetores(v->GetRastreamento(), &novas, CodigoUsuario, CodigoVeiculo_,
                                                CodigoOperacao, v->Identificador, i, "Cumprimento");
      }
    } else {
      espera.Fechar();
      const QString pergunta = QString::fromStdString(
          fmt::format("Este veículo não executou o setor {} no dia {}. Deseja Continuar?", descricao, data));
      if (!PerguntarSimNao(pergunta, this)) return;
      // The tracks already on the screen are checked instead.
      trilhasDe = &Historicos;
    }

    // The map's menu changes only here, after the last point where the user can back out.
    SetPopupMenuMapas(pmPacman);
    // Each check starts from an empty visited set.
    cdsVisitados = std::make_unique<tabelas::Tabela>();
    tabelas::DefCampo codigo;
    codigo.Nome = "Codigo";
    codigo.Tipo = tabelas::TipoCampo::Inteiro;
    cdsVisitados->CriarLocal({codigo});
    std::vector<const web::GArrayLatLng*> trilhas;
    for (const auto& h : trilhasDe->Itens) trilhas.push_back(&h->Pontos);
    // The total is the steps of all tracks times the routes, so 500 steps and 3 routes give 1500.
    // The product is taken in 64 bits and capped at 1 << 30 so that the cast to int cannot
    // overflow.
    espera.Mostrar(static_cast<int>(
        std::min<int64_t>(setores::PassosTrilhas(trilhas) * static_cast<int64_t>(escolhidas.size()), 1 << 30)));
    espera.SetMensagem(QStringLiteral("Verificando Histórico"));
    setores::TOpcoesQueima opcoes;
    // The callback holds espera by reference, so opcoes must not outlive it. Ceder runs the event
    // loop so the window keeps repainting during a long check.
    opcoes.AoPasso = [&espera](int64_t) { espera.Incrementar(); };
    opcoes.Ceder = [] { QCoreApplication::processEvents(); };
    opcoes.CederACada = 16;
    web::GArrayPacman pacman;
    pacman.ColorirQueimados = true;
    for (int rota : escolhidas) {
      tabelas::Tabela pontos("RastreamentoVeiculoWeb.Setores.Rotas.Pacman", dm_.RemoteAdapterDB());
      pontos.DefinirParametro("CODIGOROTA", rota);
      pontos.Abrir();
      // Burning runs before the filter goes on, since the filter would hide the other points of
      // the route from it. The same cdsVisitados is handed to each route in turn.
      setores::QueimarCorredor(pontos, cdsVisitados.get(), trilhas, opcoes);
      // Every point burns, only the collection ones are drawn.
      pontos.DefinirFiltro("TIPO = 'DS'");
      pontos.DefinirFiltrado(true);
      for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) pacman.Add(std::make_unique<web::GPacman>(pontos));
      pontos.DefinirFiltrado(false);
      pontos.DefinirFiltro("");
      pontos.Fechar();
    }
    espera.SetMensagem(QStringLiteral("Gerando Visualização"));
    QCoreApplication::processEvents();
    // The points of all chosen routes were gathered in one list, so the page gets them in a single
    // call.
    JS("mostrarPacmanCumpridos", Json::array({pacman.ToJSON()}));
    espera.Fechar();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actVerificarCumprimentoExecute", false);
  }
}

}  // namespace cliente
