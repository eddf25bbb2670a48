#pragma once
// Small bitmap maps of a vehicle's alarms for the reference-history report: each alarm a
// coloured marker on the base map, at the close zoom when it lies on an area drawn on the map,
// with the city and district names written in the upper left corner. Never shown: the
// constructor draws and saves every image; an image already in the folder is kept.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cliente {
class TfrmAguarde;
}

namespace cliente::gis {
class TGIS_ViewerWnd;
class TGIS_Layer;
}  // namespace cliente::gis

namespace ServidorDataBase_Intf {
class TRelatorioReferencia;
}

namespace cliente::relalarmes {

// One row of "GeracaoAlarmesMapas".
struct TAlarmeImagem {
  int64_t Codigo = 0;
  int32_t Latitude = 0, Longitude = 0;  // micro-degrees
  std::optional<std::string> Cor;       // a colour name or "$BBGGRR"; none: red
  int32_t Alarme = 0;                   // level: 10, 20 or 30
  std::string Descricao, DescricaoUsuario;
};

struct TFonteImagens {
  std::filesystem::path PastaMapas;  // the base layers (CarregarMapa)
  std::string ChavePadrao;
  std::filesystem::path PastaImagens;  // the program folder's Temp/
  // The vehicle's alarms from the first to the last code.
  std::function<std::vector<TAlarmeImagem>(int32_t veiculo, int64_t inicio, int64_t fim)> Alarmes;
  // The logged user's outline colours of the three levels.
  QColor NivelBaixo, NivelMedio, NivelAlto;
};

// What one alarm's drawing used (the tests read it).
struct TDesenhoAlarme {
  int64_t Codigo = 0;
  double Zoom = 0;  // pixels per degree
  QString Cidade, Bairro;
  QColor Cor;
};

class TfrmGerarImagensAlarmes : public QWidget {
  Q_OBJECT

public:
  TfrmGerarImagensAlarmes(QWidget* dono, const ServidorDataBase_Intf::TRelatorioReferencia& relatorio,
                          const std::vector<int64_t>& codigos, TFonteImagens fonte);
  ~TfrmGerarImagensAlarmes() override;

  static constexpr int kLargura = 392, kAltura = 293;

  gis::TGIS_ViewerWnd* GIS = nullptr;
  QString lblCidade, lblBairro;
  const std::vector<TDesenhoAlarme>& Desenhados() const { return desenhados_; }
  // The wait dialog's messages in the order shown.
  const std::vector<QString>& MensagensAguarde() const { return mensagens_; }

  void GerarImagens();
  // Places the alarm on the map; false when it has no position.
  bool DesenharAlarme(const TAlarmeImagem& a);

private:
  TFonteImagens fonte_;
  int32_t veiculo_ = 0;
  int64_t inicio_ = 0, fim_ = 0;
  gis::TGIS_Layer* camadaAlarmes_ = nullptr;
  std::vector<TDesenhoAlarme> desenhados_;
  // The wait dialog while the maps load and the images are made: a step per alarm and five more.
  std::unique_ptr<TfrmAguarde> FAguarde;
  std::vector<QString> mensagens_;
  void Aguarde(const QString& texto);
};

}  // namespace cliente::relalarmes
