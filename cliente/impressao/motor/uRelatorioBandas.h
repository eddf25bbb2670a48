#pragma once
// The banded report engine of the report screens: a template kept as data (JSON, the schema in
// cliente/relatorios/README.md) describes the paper, the bands (title, page header, column
// header, groups, detail, summary, page footer), their elements and the report's variables; the
// screen binds the template's pipelines to its tables, registers its handlers by the names the
// template gives, and previews, prints or exports it through the reports' outputs (uRelatorio.h).
//
//   auto r = cliente::TRelatorioBandas::DoRecurso("TfrmRelatorioMacros", "ppRelatorioMacros");
//   r->VincularPipeline("pplMacros", cdsMacros);
//   r->Registrar("ppRegion1Print", [&](cliente::TEvento& e) { e.Cor = ...; });
//   r->DefinirLogo(dm.CarregarLogoEmpresa());
//   cliente::VisualizarRelatorio(*r, this);
//
// Laying out is one pass that yields the pages as display lists (every text box kept with its
// position): DesenharPagina draws them, Textos and GradeExportacao read them.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cliente/impressao/uRelatorio.h"

namespace tabelas {
class Tabela;
}

namespace cliente {

// A template that cannot be used: unreadable, malformed, naming a field its pipeline lacks, an
// unknown element kind. The message names the template.
class EModeloRelatorio : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One value of a chart: a pie's slice or a bar (colour invalid: the chart's own).
struct TPontoGrafico {
  QString Rotulo;
  double Valor = 0;
  QColor Cor;
};

// What a handler may read and change of the object it is called for.
struct TEvento {
  QString Objeto;                     // the band's, element's or variable's name
  QString Nome;                       // "BeforePrint", "GetText", "Print", "AfterPrint", "StartPage"
  bool Visivel = true;                // hide the band or element
  QString Texto;                      // the caption or the printed text
  QColor Cor;                         // a region's fill, a text's colour
  QRectF Retangulo;                   // the element's box in millimetres within its band
  int Pagina = 0;                     // the page number as printed
  std::vector<TPontoGrafico> Pontos;  // a chart's values, filled by its Print handler
  QImage Imagem;                      // an image element's picture for this row (the screen reads the file)
  class TRelatorioBandas* Relatorio = nullptr;
};
using TManipulador = std::function<void(TEvento&)>;

class TRelatorioBandas : public IRelatorio {
public:
  ~TRelatorioBandas() override;
  // From JSON text; `origem` names it in error messages.
  static std::unique_ptr<TRelatorioBandas> DeTexto(const QByteArray& json, const QString& origem);
  static std::unique_ptr<TRelatorioBandas> DeArquivo(const std::filesystem::path& arquivo);
  // A template compiled into the client: modelos/<janela>/<nome>.json.
  static std::unique_ptr<TRelatorioBandas> DoRecurso(const QString& janela, const QString& nome);

  // The template's name and the handler names it calls (for the check of the templates).
  QString NomeModelo() const;
  std::vector<QString> Manipuladores() const;

  // The table a pipeline reads, in its current index and filter.
  void VincularPipeline(const QString& pipeline, tabelas::Tabela& tabela);
  // The handler the template names `nome`.
  void Registrar(const QString& nome, TManipulador manipulador);
  // The company logo's bytes (any image format Qt reads); empty keeps the template's picture.
  void DefinirLogo(const QByteArray& bytes);
  // A variable's value during printing (a handler may change it).
  double Variavel(const QString& nome) const;
  void DefinirVariavel(const QString& nome, double valor);
  // The current row's field of a pipeline, for handlers.
  QString Campo(const QString& pipeline, const QString& campo) const;

  QString NomeDocumento() const override;
  void DefinirNomeDocumento(const QString& nome) override;
  QPageLayout Layout() const override;
  int Paginas() override;
  void DesenharPagina(QPainter& p, int pagina) override;
  std::vector<TTextoRelatorio> Textos(int pagina) override;
  std::vector<TImagemRelatorio> Imagens(int pagina) override;
  // The printed texts of every page on one grid at their positions, each in general format.
  TGradeExportacao GradeExportacao() override { return GradePosicional(*this); }

  struct Modelo;
  struct Pagina;

private:
  TRelatorioBandas();
  class Paginador;
  void Gerar();

  std::unique_ptr<Modelo> modelo_;
  std::vector<Pagina> paginas_;
  bool gerado_ = false;
  std::map<QString, tabelas::Tabela*> pipelines_;
  std::map<QString, TManipulador> manipuladores_;
  std::map<QString, double> variaveis_;
  QImage logo_;
};

// Every template compiled into the client, as (window, name) pairs.
std::vector<std::pair<QString, QString>> ModelosCompilados();

}  // namespace cliente
