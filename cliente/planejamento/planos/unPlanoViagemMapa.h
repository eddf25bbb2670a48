#pragma once
// The plan editor's map tab: the plan's control posts, fences and routes on the page
// frmPlanoViagemMapa. The map keeps the three collections (loaded from the plan's tables and
// saved into them through the editor's hooks) and the page mirrors them; the page reports clicks,
// closes, moves and vertex edits as numbered events in its state, which the map handles in order
// (a dialog opened for one waits while the next ones queue).
#include <QJsonObject>
#include <QString>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/planejamento/planos/unPostoControleEdita.h"
#include "cliente/planejamento/planos/unProgramarHorario.h"
#include "cliente/web/UMyExternal.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;

namespace cliente {

class TdmPrincipal;
class TfrmPlanoViagemEdita;
class TfrmReferenciasSelecionar;
namespace web {
class PaginaMapa;
}

// A fence or a route of the plan map (points as latitude, longitude in degrees).
struct TFormaPlano {
  long long Id = 0;             // the page's key: the row's code, or a negative one until saved
  long long Codigo = 0;         // the row's code; 0 until saved
  tabelas::Marcador Linha = 0;  // its row once written
  std::string Descricao;
  long long Cor = 0x00FFFF, CorFonte = 0, CorBorda = 0x0000FF;
  int Largura = 50;  // routes, metres
  long long ScriptEntrada = 0, ScriptSaida = 0;
  std::vector<std::array<double, 2>> Pontos;
};

// A post with the row it was written to.
struct TPostoMapa : TPostoPlano {
  tabelas::Marcador Linha = 0;
};

// The two rules of a fence's vertices: at most kMaxVerticesCerca, every one within
// kDistanciaMaximaCerca degrees of every other in latitude and in longitude.
inline constexpr int kMaxVerticesCerca = 100;
inline constexpr double kDistanciaMaximaCerca = 1.747;
// "" when the fence keeps both rules, else the message of the one it breaks.
QString RegraVerticesCerca(const std::vector<std::array<double, 2>>& pontos);

class TPlanoViagemMapa : public QObject, public web::IDonoPagina {
  Q_OBJECT

public:
  TPlanoViagemMapa(TfrmPlanoViagemEdita& editor, TdmPrincipal& dm);
  ~TPlanoViagemMapa() override;

  std::vector<TPostoMapa> Postos;
  std::vector<TFormaPlano> Cercas, Rotas;
  // Each post's time programming, by the post's code.
  std::map<long long, TListaProgramacao> Programacoes;
  // The point the menu and F7 work on: the last click or right click, else the mouse.
  std::optional<std::pair<double, double>> PontoAtual;

  web::PaginaMapa* wbMapa = nullptr;
  QComboBox *cbPontos, *cbCercas, *cbRotas;
  QLabel *PainelLon, *PainelLat;
  QMenu* pmPonto;
  QAction *miCriarPC, *miEditar, *miApagarPonto, *actInserirReferencias, *actInserirClientes, *actLocalizar;
  QAction *actCriarCercaEletronica, *actFecharCerca, *actCancelarCerca, *actLimparUltimoVertice, *actLimparCercas,
      *actApagarCercaSelecionada, *actMoverCerca, *actEditarPontos, *actEditarCerca;
  QAction *actCriarRota, *actFecharRota, *actCancelarRota, *actEditarPontosRTs, *actEditarRota,
      *actApagarRotaSelecionada;

  bool Desenhado() const { return desenhos_ > 0; }
  // How many times the page has drawn the whole plan.
  int Desenhos() const { return desenhos_; }
  bool Visualizacao() const;

  // The editor's hooks.
  void Carregar();
  void SalvarPostos();
  void SalvarCercas();
  void SalvarRotas();

  // Posts: F7 at PontoAtual, and the post under it edited or deleted.
  void miCriarPCClick();
  // "Localizar Rua/Avenida/Cidade/Trajeto": the address finder, not modal; its chosen address
  // places a new control post.
  void actLocalizarLocalidadesExecute();
  void miEditarClick();
  void miApagarPontoClick();
  void cbPontosChange();
  // The post's time programming ("Programação de Horários do PC"), editable only outside view
  // mode and for the plan's own posts ("P"): OK replaces the post's list.
  void ProgramarHorario(long long codigo, const std::string& tipo);
  // "Inserir Referências" / "Inserir Clientes" (the sender decides): the chosen references or
  // customers of the plan's operation become posts of kind "R" or "C" with temporary codes and
  // their schedules (a customer chosen under an area or a route also its shift there).
  void actInserirReferenciasExecute(QAction* sender);
  // The step after the picker's OK: its chosen references (or customers) as new posts, each
  // drawn, the trees and the combos made again.
  void InserirPostosSelecionados(TfrmReferenciasSelecionar& d, bool clientes);
  // "Importar Referência": fills the open post dialog from one chosen reference.
  void InserirReferenciaPosto(TfrmPostoControleEdita& d);
  // Fences and routes.
  void FecharCerca(const std::vector<std::array<double, 2>>& pontos);
  void FecharRota(const std::vector<std::array<double, 2>>& pontos);
  void EditarCerca(long long id);
  void EditarRota(long long id);
  void ApagarCercasSelecionadas();
  void ApagarRotasSelecionadas();
  void LimparCercas();
  // The menu as it opens at PontoAtual: only the items that fit what lies there.
  void AjustarMenu();
  // One event of the page (its state field "evento").
  void TratarEvento(const QJsonObject& evento);

  // A page function with JSON arguments (the address finder's match, drawn on this map).
  void ChamarPagina(const std::string& funcao, const nlohmann::json& argumentos);

  // The page's callbacks.
  QWidget* JanelaDona() override;
  void AtivarBrowser(const QString& tipo) override;

private:
  void AoEstado();
  void Enviar();
  void Chamar(const char* funcao, const QJsonArray& argumentos);
  QJsonObject JsonPosto(const TPostoPlano& p) const;
  QJsonObject JsonCerca(const TFormaPlano& c) const;
  QJsonObject JsonRota(const TFormaPlano& r) const;
  void PreencherCombos();
  TPostoMapa* PostoPorCodigo(long long codigo);
  TFormaPlano* Forma(std::vector<TFormaPlano>& lista, long long id);
  void ApagarLinha(tabelas::Tabela& t, tabelas::Marcador linha, long long codigo);
  std::vector<long long> Selecionadas(const char* tipo) const;
  QJsonObject Sob() const;
  void IniciarDesenho(bool cerca, bool ligar);
  void Montar();
  // A post of kind `tipo` from the current row of a reference or customer table.
  TPostoMapa PostoDe(const tabelas::Tabela& t, const std::string& tipo);
  // The schedule rows of `t` as the time programming of post `codigo`.
  static TListaProgramacao ProgramacaoDe(tabelas::Tabela& t, long long codigo);

  TfrmPlanoViagemEdita& editor_;
  TdmPrincipal& dm_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  int desenhos_ = 0;
  int ultimoEvento_ = 0;
  std::deque<QJsonObject> fila_;
  bool tratando_ = false;
  long long proximoId_ = 0;
  long long cercaAtual_ = 0, rotaAtual_ = 0;
  std::vector<std::array<double, 2>> verticesAntes_;  // of the shape being vertex-edited
};

// Puts the map into the editor's map tab and its hooks (the map lives as long as the editor).
TPlanoViagemMapa* InstalarMapaPlano(TfrmPlanoViagemEdita& editor, TdmPrincipal& dm);
// The plan editors the factory makes come with their map.
void RegistrarMapaPlanoViagem(TdmPrincipal& dm);

}  // namespace cliente
