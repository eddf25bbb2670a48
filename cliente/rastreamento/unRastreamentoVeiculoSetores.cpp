// The single-vehicle screen's sectors: one drawn on the map by its code (loaded once, shown and
// hidden afterwards), and those of the operation that hold the clicked point.
#include <QAction>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using web::Json;

namespace {
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
}  // namespace

void TfrmRastreamentoVeiculoWeb::EsconderSetor(int codigo) { JS("hideSetor", Json::array({codigo})); }

void TfrmRastreamentoVeiculoWeb::MostrarSetor(int codigo) {
  TfrmAguarde espera(this);
  try {
    espera.SetMensagem(QStringLiteral("Processando"));
    espera.Mostrar(4);
    web::GSetor* s = nullptr;
    for (int i = 0; i < Setores.Count(); ++i)
      if (Setores.GetItem(i)->Codigo == codigo) s = Setores.GetItem(i);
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
        coordenadas.Fechar();
        coordenadas.DefinirParametro("CODIGOAREA", area);
        coordenadas.Abrir();
        if (coordenadas.Vazia()) continue;
        const std::string opcoes =
            "{id:" + std::to_string(area) +
            ",strokeColor:\"black\",strokeWeight:2,strokeOpacity:1,fillColor:" + web::ColorToHTMLAspas(cor) +
            ",fillOpacity:0.5,compressed:0,clickable:1,zIndex: POLYGON_ZINDEX}";
        auto poligono = std::make_unique<web::GPolygon>(coordenadas, opcoes);
        poligono->Codigo = static_cast<int32_t>(area);
        if (poligono->Pontos.Items.size() >= 3) novo->Areas.Add(std::move(poligono));
      }
      areas.Fechar();
      espera.Incrementar();
      desenhar(*novo);
      Setores.Add(std::move(novo));
    }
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
    setores = dm_.ServidorDB().VerificarPontoArea(CodigoOperacao, PontoClicado.Latitude, PontoClicado.Longitude,
                                                  CodigoUsuario);
  } catch (const std::exception& e) {
    espera.Fechar();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actSelecionarSetorPontoExecute", false);
    return;
  }
  espera.Fechar();
  const int n = setores ? setores->GetCount() : 0;
  if (n == 0) {
    cliente::Mensagem(QStringLiteral("Nenhum setor desta operação contém este ponto do mapa."), this);
    return;
  }
  if (n > 1) {
    // Each of them drawn: the dispatcher hides those he does not want from the map menu.
    cliente::Mensagem(QStringLiteral("Mais de um setor desta operação contém este ponto do mapa."), this);
  }
  for (int i = 0; i < n; ++i) MostrarSetor(setores->GetItems(i));
}

void TfrmRastreamentoVeiculoWeb::actEsconderSetorExecute() {
  if (CodigoSetorMenu == 0) return;
  for (int i = 0; i < Setores.Count(); ++i)
    if (Setores.GetItem(i)->Codigo == CodigoSetorMenu) Setores.GetItem(i)->Visivel = false;
  EsconderSetor(CodigoSetorMenu);
}

}  // namespace cliente
