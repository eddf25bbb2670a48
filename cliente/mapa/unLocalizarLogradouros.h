#pragma once
// TfrmLocalizarLogradouros ("Localizar "): finds a street address (street and number) or a highway
// position (highway and kilometre) in a chosen state and city through the application server's
// geocoding and shows the chosen match on the map of the screen that opened it, or, in picking
// mode, hands the position back.
//
// Who opened it is reached only through IDonoLocalizador: a screen with a map page gets the page
// function "plotarEndereco" with JSON arguments ([lat, lng], the balloon, the short address);
// passage control gets ZoomEndereco and PlotarEndereco; every owner hears that the finder closed.
// A vector map (TGIS_ViewerWnd) given at creation is centred on the match and its marker layer
// moved there.
//
//   auto* f = new TfrmLocalizarLogradouros(this, dm, nullptr, {lng, lat}, this, nullptr);
//   f->show();                       // stay-on-top, frees itself when closed
//
// Opened through the factory (TfrmFormSkinMDI::Criar("TfrmLocalizarLogradouros", dono)) the owner
// is the page owner when it implements the interface, and the starting point is read from the
// owner-set properties "Latitude" and "Longitude" when the window is shown; the owner may also set
// "CidadePadrao" and "PaisPadrao" (its default city and country codes) and "UF", "Cidade",
// "Logradouro" and "Numero" (an address to start from: the city and the street are taken only
// when the state is one the finder knows).
#include <QPointF>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace cliente::gis {
class TGIS_ViewerWnd;
class TGIS_Layer;
}  // namespace cliente::gis

namespace cliente {

class TdmPrincipal;
using gis::TGIS_Layer;
using gis::TGIS_ViewerWnd;

class IDonoLocalizador {
public:
  virtual ~IDonoLocalizador() = default;
  // A screen with a map page: runs the page's function with these arguments.
  virtual void ExecutarPaginaLocalizador(const std::string& funcao, const nlohmann::json& argumentos) {
    (void)funcao;
    (void)argumentos;
  }
  // Passage control answers true and takes the two calls below instead of the page function.
  virtual bool ControlePassagemLocalizador() const { return false; }
  virtual void ZoomEndereco(double latitude, double longitude) {
    (void)latitude;
    (void)longitude;
  }
  virtual void PlotarEndereco(double latitude, double longitude, const QString& balao, const QString& endereco) {
    (void)latitude;
    (void)longitude;
    (void)balao;
    (void)endereco;
  }
  // The finder has closed (a tracking screen enables its "Localizar Endereço" again).
  virtual void LocalizadorFechado() {}
};

class TfrmLocalizarLogradouros : public TfrmFormSkin {
  Q_OBJECT
  // The chosen address's position, for the screens that open it by class name.
  Q_PROPERTY(double LatitudeSelecionada READ LatitudeSelecionada)
  Q_PROPERTY(double LongitudeSelecionada READ LongitudeSelecionada)

public:
  // ponto: X longitude, Y latitude (degrees).
  TfrmLocalizarLogradouros(QWidget* dono, TdmPrincipal& dm, TGIS_ViewerWnd* visualizador, QPointF ponto,
                           IDonoLocalizador* donoPagina, TGIS_Layer* marcador);
  ~TfrmLocalizarLogradouros() override;

  void SetarSomenteLocalizar(bool valor = true);
  void SelecionarCidade(int cidade, int pais);
  void SelecionarPais(int pais);
  // The state by its UF (any letter case); when known, the city by its accent-free name, the street
  // and the number.
  void PreencherEndereco(const QString& uf, const QString& cidade, const QString& logradouro, const QString& numero);
  double LatitudeSelecionada() const;
  double LongitudeSelecionada() const;

  void FormShow();
  void cmbEstadosChange();
  bool ValidarPesquisa();
  void btnLocalizarClick();
  void btnSalvarClick();
  void lstPontosListBoxClick();
  void actZoomExecute();
  void chkRodoviasClick();

  int CidadeInicial = 0, EstadoInicial = 0, PaisInicial = 0;
  const std::string& Resultado() const { return fResultado; }
  QPointF PontoAtual() const { return fPontoAtual; }

  // The balloon of a result entry (its fields escaped for the page).
  static std::string BalaoEntrada(const std::string& entrada);
  // The list line of a result entry: field 0, ", Km " or ", Nº:", field 1.
  static std::string LinhaEntrada(const std::string& entrada, bool rodovias);
  // The entries of a result text, up to the first empty one; none when it holds no ";".
  static std::vector<std::string> Entradas(const std::string& resultado);
  // Field i of a text split by sep; empty when the text holds no sep at all or fewer fields.
  static std::string Campo(const std::string& texto, int i, char sep);
  static std::string RemoverAcentos(const std::string& texto);
  // The city nearest to the point (strictly nearer wins; the first of equals); -1 for none.
  static int CidadeMaisProxima(const std::vector<QPointF>& cidades, QPointF ponto);
  // The same over the rows the table shows (LATITUDE, LONGITUDE in micro-degrees): the row's
  // number from 1; 0 for none.
  static int CidadeMaisProxima(tabelas::Tabela& cidades, QPointF ponto);

  QComboBox* cmbEstados;
  QComboBox* cmbCidades;
  QLineEdit* EdtLoc;
  QSpinBox* edtNum;
  QCheckBox* chkRodovias;
  QPushButton* btnLocalizar;
  QListWidget* lstPontos;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  QAction* actZoom;
  QLabel* lblEnd;
  QLabel* lblNum;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void AoFechar() override;

private:
  std::string EntradaSelecionada() const;
  void PreencherEstados();
  void PreencherCidades();
  void SelecionarCombo(QComboBox* c, int codigo);
  QPointF PosicaoEntrada(const std::string& entrada) const;
  void MostrarNoVisualizador(QPointF posicao);

  TdmPrincipal& dm_;
  TGIS_ViewerWnd* fVisualizador;
  IDonoLocalizador* fDonoPagina;
  TGIS_Layer* fMarcador;
  QPointF fPontoAtual;
  std::string fResultado;
  bool fSomenteLocalizar = false;
  bool fMostrado = false;
  tabelas::Tabela qryEstados;
  tabelas::Tabela qryCidades;
};

void RegistrarTelaLocalizarLogradouros(TdmPrincipal& dm);

}  // namespace cliente
