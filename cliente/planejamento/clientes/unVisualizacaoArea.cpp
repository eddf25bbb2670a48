#include "cliente/planejamento/clientes/unVisualizacaoArea.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::Tabela;
using web::Json;

namespace {

std::string Texto(const Tabela& t, const char* campo) {
  return t.ValorCampo(campo).Nulo() ? std::string() : t.ValorCampo(campo).ComoTexto();
}

web::TColor Cor(const Tabela& t) {
  return t.ValorCampo("COR").Nulo() ? 0 : static_cast<web::TColor>(t.ValorCampo("COR").ComoInteiro());
}

std::string OpcoesArea(const std::string& cor) {
  return "{fillColor:" + cor + ",clickable:1, zIndex: POLYGON_ZINDEX,add:0}";
}

}  // namespace

TfrmVisualizacaoArea::TfrmVisualizacaoArea(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmVisualizacaoArea", QStringLiteral("TfrmVisualizacaoArea")) {
  setWindowTitle(QStringLiteral("Visualizar Área"));
  cdsAreas.CriarLocal({tabelas::DefCampo{"CodigoMacroSetor", tabelas::TipoCampo::Inteiro},
                       tabelas::DefCampo{"CodigoSetor", tabelas::TipoCampo::Inteiro}});
  Aguarde->SetMensagem(QStringLiteral("Aguardando browser"));
  tmrMaximizar = new QTimer(this);
  tmrMaximizar->setObjectName("tmrMaximizar");
  tmrMaximizar->setSingleShot(true);
  tmrMaximizar->setInterval(100);
  connect(tmrMaximizar, &QTimer::timeout, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
}

TfrmVisualizacaoArea::~TfrmVisualizacaoArea() { tmrMaximizar->disconnect(this); }

void TfrmVisualizacaoArea::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  if (exibida_) return;
  exibida_ = true;
  tmrMaximizar->start();
}

void TfrmVisualizacaoArea::AdicionarArea(int CodigoMacroSetor, int CodigoSetor) {
  cdsAreas.Acrescentar();
  cdsAreas.DefinirValor("CodigoMacroSetor", CodigoMacroSetor);
  cdsAreas.DefinirValor("CodigoSetor", CodigoSetor);
  cdsAreas.Gravar();
}

void TfrmVisualizacaoArea::AdicionarAreasCerca(int CodigoCerca) {
  Tabela areas("CercasEletronicas.Areas.Browse", dm_.RemoteAdapterDB());
  areas.DefinirParametro("CODIGOCERCA", CodigoCerca);
  areas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  areas.Abrir();
  for (areas.Primeiro(); !areas.Eof(); areas.Proximo())
    AdicionarArea(static_cast<int>(areas.ValorCampo("CODIGOMACROSETOR").ComoInteiro()),
                  static_cast<int>(areas.ValorCampo("CODIGOSETOR").ComoInteiro()));
}

void TfrmVisualizacaoArea::AcrescentarTitulo(const QString& texto) { setWindowTitle(windowTitle() + " - " + texto); }

void TfrmVisualizacaoArea::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  if (!PaginaAtiva() || (FalhaGoogle && FalhaMaplink)) return;
  ativadaEm_ = std::chrono::steady_clock::now();
  try {
    MontarSetores();
    Desenhar();
  } catch (const std::exception& e) {
    Aguarde->Fechar();
    dm_.Log().AdicionarErroCritico(&e, "TfrmVisualizacaoArea.AtivarBrowser", false);
  }
}

void TfrmVisualizacaoArea::MontarSetores() {
  if (montados_) return;
  montados_ = true;
  const int empresa = dm_.CodigoEmpresa();
  Tabela setor("VisualizarArea.Setor.Info", dm_.RemoteAdapterDB());
  Tabela macro("VisualizarArea.MacroSetor.Info", dm_.RemoteAdapterDB());
  Tabela areas("Gis.Setores.Areas", dm_.RemoteAdapterDB());
  Tabela vertices("Gis.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
  Tabela verticesMacro("Gis.MacroSetores.Coordenadas", dm_.RemoteAdapterDB());
  const auto abrir = [empresa](Tabela& t, const char* parametro, int64_t codigo) {
    t.Fechar();
    t.DefinirParametro(parametro, codigo);
    t.DefinirParametro("CODIGOEMPRESA", empresa);
    t.Abrir();
  };
  for (cdsAreas.Primeiro(); !cdsAreas.Eof(); cdsAreas.Proximo()) {
    const int codigoSetor = static_cast<int>(cdsAreas.ValorCampo("CodigoSetor").ComoInteiro());
    const int codigoMacro = static_cast<int>(cdsAreas.ValorCampo("CodigoMacroSetor").ComoInteiro());
    auto s = std::make_unique<web::GSetor>();
    s->Visivel = true;
    if (codigoSetor != 0) {
      abrir(setor, "CODIGO", codigoSetor);
      if (setor.Vazia()) {
        Log(QStringLiteral("TfrmVisualizacaoArea: setor %1 não encontrado").arg(codigoSetor));
        continue;
      }
      s->Codigo = codigoSetor;
      s->CodigoMacroSetor = static_cast<int32_t>(setor.ValorCampo("CODIGOMACROSETOR").ComoInteiro());
      s->Cor = web::ColorToHTMLAspas(Cor(setor));
      s->Descricao = Texto(setor, "DESCRICAO");
      s->Apelido = Texto(setor, "APELIDO");
      s->Info += "Setor: <b>" + web::EscaparHTML(s->Descricao) + "</b><br/>";
      abrir(areas, "CODIGOSETOR", codigoSetor);
      for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
        abrir(vertices, "CODIGOAREA", areas.ValorCampo("CODIGO").ComoInteiro());
        s->Areas.Add(std::make_unique<web::GPolygon>(vertices, OpcoesArea(s->Cor)));
      }
    } else {
      abrir(macro, "CODIGO", codigoMacro);
      if (macro.Vazia()) {
        Log(QStringLiteral("TfrmVisualizacaoArea: macro setor %1 não encontrado").arg(codigoMacro));
        continue;
      }
      s->Codigo = -codigoMacro;
      s->CodigoMacroSetor = codigoMacro;
      s->Cor = web::ColorToHTMLAspas(Cor(macro));
      s->Descricao = Texto(macro, "DESCRICAO");
      s->Apelido = Texto(macro, "APELIDO");
      s->Info += fmt::format("{}: <b>{}</b><br/>", "Macro Setor", web::EscaparHTML(s->Descricao));
      abrir(verticesMacro, "CODIGOMACROSETOR", codigoMacro);
      s->Areas.Add(std::make_unique<web::GPolygon>(verticesMacro, OpcoesArea(s->Cor)));
    }
    setores_.Add(std::move(s));
  }
}

void TfrmVisualizacaoArea::LerNiveisCompressao() {
  Tabela n("RastreamentoSetores.NiveisCompressao", dm_.RemoteAdapterDB());
  n.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  n.Abrir();
  if (n.Vazia()) return;
  for (int i = 0; i < 4; ++i)
    NiveisCompressao[i] = static_cast<int>(n.ValorCampo(fmt::format("COMPRESSAO_NIVEL{}", i + 1)).ComoInteiro());
}

nlohmann::ordered_json TfrmVisualizacaoArea::TextoSetor(web::GSetor& setor, const int (&niveis)[4]) {
  Json r = Json::array();
  for (int nivel : niveis) r.push_back(setor.ToJSON(nivel));
  return r;
}

void TfrmVisualizacaoArea::Desenhar() {
  if (desenhado_) return;
  desenhado_ = true;
  if (auto caixa = setores_.GetBounds(); !caixa->Vazio())
    ExecJSBrowser(
        "zoomBounds",
        Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
  Aguarde->Mostrar(setores_.Count());
  Aguarde->SetMensagem(QString::fromStdString(fmt::format("Gerando Visualização de {} Áreas", setores_.Count())));
  LerNiveisCompressao();
  for (int i = 0; i < setores_.Count(); ++i) {
    web::GSetor* s = setores_.GetItem(i);
    ExecJSBrowser("addSetor", Json::array({TextoSetor(*s, NiveisCompressao), "", s->Visivel ? 1 : 0}));
    QCoreApplication::processEvents();
    Aguarde->Incrementar();
  }
  Aguarde->Fechar();
}

QFuture<QString> TfrmVisualizacaoArea::GetInfoSetor(int codigo) {
  const web::GSetor* s = setores_.BuscarCodigo(codigo);
  return QtFuture::makeReadyFuture(s ? QString::fromStdString(s->Info) : QString());
}

// ------------------------------------------------------------------ factory

void RegistrarTelaVisualizacaoArea(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmVisualizacaoArea", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmVisualizacaoArea(dono, *modulo);
  });
}

}  // namespace cliente
