#pragma once
// TfrmReferenciasMapaWeb ("Localize o Cliente/Referência"): the modal map on which the customer or
// reference editor places its entity. The owner's class decides the kind (TfrmClientesEdita: a
// customer, TfrmReferenciasEdit: a reference). The entity is drawn with its type's icon, radius and
// area; the context menu moves it to the point under the mouse, sets a routing point (kept inside
// the entity's area, or within its radius when it has none), imports a stored location into the
// owner's record, and overlays every customer or every reference of the company, drawn only where
// the page reports its visible rectangle and hidden again when they leave it.
// Map types and failures are the tracking base's (one page, the switch keeps what is drawn); a
// switch asked before the page announced itself is done when it does. Everything reaches the page
// as JSON through its function table; overlay markers go in batches, the event loop served between
// them so that the page's cancel stops a long pass.
#include <QFuture>
#include <QString>

#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>
#include <unordered_set>

#include "cliente/comum/uMapaCliRef.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/web/modelo/unGoogle.h"
#include "contrato/ServidorDataBase_Intf.h"

class QAction;
class QPushButton;

namespace cliente {

class TfrmLocalizacaoBuscar;

class TfrmReferenciasMapaWeb : public TfrmRastreamentoWeb, public IMapaCliRef {
  Q_OBJECT

public:
  TfrmReferenciasMapaWeb(QWidget* dono, TdmPrincipal& dm);
  ~TfrmReferenciasMapaWeb() override;

  // ---- components
  QAction *miCentralizarCliRef, *miPosicionarCliRef, *actSetarPontoRoteirizacao, *actImportarCoordenada,
      *actTodosClientes, *actTodasReferencias;
  QPushButton *btnConfirmar, *btnCancelar;

  // ---- IMapaCliRef
  void SetCliRef(const ServidorDataBase_Intf::TCliRef& entidade) override;
  void SetAreas(tabelas::Tabela* areas) override { areas_ = areas; }
  void SetPontoRoteirizacao(const TPosicaoMapa& ponto) override;
  void SetLegendas(const QString& titulo, const QString& centralizar, const QString& posicionar) override;
  int Executar() override { return exec(); }
  TPosicaoMapa Posicao() const override { return {P.Latitude, P.Longitude}; }
  bool PontoRoteirizacaoMarcado() const override { return RMarcado; }
  TPosicaoMapa PontoRoteirizacao() const override { return {R.Latitude, R.Longitude}; }
  bool Importou() const override { return importou_; }

  // ---- state
  bool ModoCliente() const { return cliente_; }
  const ServidorDataBase_Intf::TCliRef* Entidade() const { return entidade_.get(); }
  web::GLatLng P, R;
  bool RMarcado = false;
  bool TodosClientes() const { return todosClientes_; }
  bool TodasReferencias() const { return todasReferencias_; }
  bool TrocaPendente() const { return trocaPendente_; }
  const std::unordered_set<int>& ClientesDesenhados() const { return clientesDesenhados_; }
  const std::unordered_set<int>& ReferenciasDesenhadas() const { return referenciasDesenhadas_; }
  // Markers of one overlay pass per call to the page: the page draws what it holds between two
  // calls, so few large batches cost less than many small ones.
  int TamanhoLote = 1000;
  // Where the overlays read the company's customers or references and the areas of a batch of
  // them (unset: the session's cache and one question to the server per batch).
  std::function<std::unique_ptr<ServidorDataBase_Intf::ListaCliRef>(bool clientes)> LerLista;
  std::function<std::map<int, nlohmann::ordered_json>(bool clientes,
                                                      const std::vector<const ServidorDataBase_Intf::TCliRef*>&)>
      LerAreas;

  // ---- the page's callbacks
  void AtivarBrowser(const QString& tipo) override;
  void AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) override;
  void CancelarAtualizarCliRef() override { cancelar_ = true; }
  QFuture<QString> GetInfoCliRef(int codigo, const QString& tipo) override;

  // ---- routines
  QFuture<QString> ExecutarScript(const QString& funcao, const nlohmann::ordered_json& argumentos);
  void MostrarCliRef();
  void CentralizarPosicao();
  // The vertices of the area row's sector (its macro-sector when the sector is 0), or of the
  // sector, else the macro-sector: a list of positions, null without vertices.
  nlohmann::ordered_json MontarAreaTabela(const tabelas::Tabela& area);
  nlohmann::ordered_json MontarAreaSetor(int codigoSetor, int codigoMacroSetor);
  std::optional<web::GPolygon> PoligonoArea();
  void MarcarPontoRoteirizacao(web::GLatLng ponto);
  // The balloon of an unsaved entity (every value escaped).
  static std::string InfoClienteHTML(const ServidorDataBase_Intf::TCliRef& c);
  static std::string InfoReferenciaHTML(const ServidorDataBase_Intf::TCliRef& r);
  void DesligarVisualizacoes();

  // ---- handlers
  void miCentralizarCliRefClick();
  void actPosicionarReferenciaExecute();
  void actSetarPontoRoteirizacaoExecute();
  void actImportarCoordenadaExecute();
  // The location the search left current taken into the owner's record and the entity.
  void ImportarLocalizacao(const TfrmLocalizacaoBuscar& busca);
  void actTodosClientesExecute();
  void actTodasReferenciasExecute();
  void btTrocaMapaClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int resultado) override;

private:
  void Sobrepor(bool clientes);
  void Passar(bool clientes);
  nlohmann::ordered_json Chamada(const ServidorDataBase_Intf::TCliRef& o, bool cliente,
                                 const nlohmann::ordered_json& area);
  tabelas::Tabela* RegistroDono() const;
  std::map<int, nlohmann::ordered_json> AreasDe(bool clientes,
                                                const std::vector<const ServidorDataBase_Intf::TCliRef*>& lugares);
  // The icon's size in pixels (0, 0 without the file: the page's own marker), measured once.
  std::pair<int, int> TamanhoIconeMapa(const std::string& nome);
  std::unordered_set<int>& Desenhados(bool clientes) { return clientes ? clientesDesenhados_ : referenciasDesenhadas_; }

  bool cliente_ = true;
  std::unique_ptr<ServidorDataBase_Intf::TCliRef> entidade_;
  tabelas::Tabela* areas_ = nullptr;
  bool importou_ = false;
  bool trocaPendente_ = false;
  bool exibida_ = false;
  bool todosClientes_ = false, todasReferencias_ = false;
  bool cancelar_ = false, passando_ = false, pendente_ = false;
  QString tipoSobreposicao_;
  std::tuple<double, double, double, double> limites_{0, 0, 0, 0};
  std::map<std::string, std::pair<int, int>> icones_;
  std::unordered_set<int> clientesDesenhados_, referenciasDesenhadas_;
  std::unique_ptr<ServidorDataBase_Intf::ListaCliRef> clientes_, referencias_;
};

void RegistrarTelaReferenciasMapaWeb(TdmPrincipal& dm);

}  // namespace cliente
