#pragma once
// "Configurando Entrega/Coleta": one stop of an itinerary (description, address searched through
// the map service, state and city, radius, stay, service window, arrival and departure) and its
// two positions on a small map page: the stop and the routing position, which the user drags. The
// callers (the planner and its route map) configure it, show it, read the results and call
// Limpar; it never writes to the database.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/UMyExternal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace ServidorDataBase_Intf {
class TServidorMapLink_AsyncProxy;
}

namespace cliente {
class TdmPrincipal;
namespace web {
class PaginaMapa;
}
}  // namespace cliente

namespace cliente::roteirizacao {

// A stop's two positions in degrees, each with its text.
struct TPontoLatLng {
  double Latitude = 0, Longitude = 0, LatitudeRoteirizacao = 0, LongitudeRoteirizacao = 0;
  std::string TextoLatitude, TextoLongitude, TextoLatitudeRoteirizacao, TextoLongitudeRoteirizacao;
  bool Marcado = false;

  TPontoLatLng() = default;
  TPontoLatLng(const std::string& lat, const std::string& lng, const std::string& latR, const std::string& lngR);
  TPontoLatLng(double lat, double lng, double latR, double lngR);
  TPontoLatLng(const std::string& lat, const std::string& lng) : TPontoLatLng(lat, lng, lat, lng) {}
  TPontoLatLng(double lat, double lng) : TPontoLatLng(lat, lng, lat, lng) {}
  // The routing position moved (numbers and texts).
  void DefinirRoteirizacao(double lat, double lng);
};

// An owning list of points.
class TListaPontos {
public:
  int Quantidade() const { return static_cast<int>(pontos_.size()); }
  TPontoLatLng& Ponto(int i) { return *pontos_.at(static_cast<size_t>(i)); }
  void Adicionar(std::unique_ptr<TPontoLatLng> p) { pontos_.push_back(std::move(p)); }
  void Limpar() { pontos_.clear(); }

private:
  std::vector<std::unique_ptr<TPontoLatLng>> pontos_;
};

// "hh:nn" as a day fraction; nothing when it does not read as a time of day.
std::optional<double> LerHora(const std::string& texto);

class TfrmRoteirizadorParadaEdita : public TfrmFormSkin, public web::IDonoPagina {
  Q_OBJECT

public:
  TfrmRoteirizadorParadaEdita(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRoteirizadorParadaEdita() override;

  void SetDescricao(const std::string& t);
  std::string GetDescricao() const;
  void SetEndereco(const std::string& t);
  std::string GetEndereco() const;
  void DefinirCidade(int32_t codigo);
  void DefinirCidadePorNome(const std::string& nome);
  void DefinirCidadeMaisProxima(const TPontoLatLng& p);
  void SetJanelaInicio(TDateTime t);
  std::optional<double> GetJanelaInicio() const;
  void SetJanelaTermino(TDateTime t);
  std::optional<double> GetJanelaTermino() const;
  void SetPermanencia(TDateTime t);
  std::optional<double> GetPermanencia() const;
  void SetRaio(int32_t raio);
  std::optional<int32_t> GetRaio() const;
  void SetChegada(TDateTime t);
  void SetSaida(TDateTime t);
  TDateTime GetSaida() const;
  // Takes the point over and shows it.
  void DefinirPonto(std::unique_ptr<TPontoLatLng> p);
  void CentralizarMapa(double latitude, double longitude);
  void HabilitarCidade(bool on);
  void HabilitarEndereco(bool on);
  void MostrarAtendimento(bool on);
  void MostrarPermanencia(bool on);
  void MostrarChegadaSaida(bool on);
  void MostrarChegada(bool on);
  void MostrarSaida(bool on);
  bool ExigirEndereco = false;
  void Limpar();

  void btnLocalizarClick();
  void lstLocalizadosClick();
  void btnSalvarClick();
  void cmbEstadosChange();
  // The departure/stay link and the window edits' rules (the edits' own reactions).
  void edtHoraSaidaChange();
  void edtPermanenciaChange();
  void edtJanelaInicioExit();
  void edtJanelaTerminoExit();

  // Page callbacks.
  void AtivarBrowser(const QString& tipo) override;
  void ReposicionarPonto(double lat, double lng) override;
  QWidget* JanelaDona() override { return this; }

  bool PaginaCarregada() const;

  int32_t CodigoCidade = 0, CodigoEstado = 0;
  std::string CidadeEstado;
  std::unique_ptr<TPontoLatLng> Ponto;
  TListaPontos Localizados;
  // The call made before the page is up: sent when it is.
  std::optional<std::pair<std::string, std::string>> ComandoPendente;

  QLineEdit *edtDescricao, *edtPermanencia, *edtRaio, *edtEndereco, *edtNumero, *edtJanelaInicio, *edtJanelaTermino,
      *edtDataChegada, *edtHoraChegada, *edtDataSaida, *edtHoraSaida;
  QLabel *lblChegada, *lblSaida, *lblPermanencia;
  QComboBox *cmbEstados, *cmbCidades;
  QPushButton *btnLocalizar, *btnSalvar, *btnCancelar;
  QListWidget* lstLocalizados;
  QWidget *pnlAtendimento, *pnlChegadaSaida;
  web::PaginaMapa* wbGoogle = nullptr;
  tabelas::Tabela qryEstados, qryCidades;

private:
  void Enviar(const std::string& funcao, const std::string& argumentos, bool guardar);
  void ListarCidades();
  bool saidaLigada_ = true;
  TDateTime saidaData_ = 0;
  TdmPrincipal& dm_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::unique_ptr<ServidorDataBase_Intf::TServidorMapLink_AsyncProxy> mapLink_;
  bool paginasLigadas_ = false;
};

}  // namespace cliente::roteirizacao
