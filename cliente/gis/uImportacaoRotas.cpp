/*
 * Imports line shapes as the routes of existing sectors, rebuilding each route as stretches,
 * vertices and pacman points. ProcessarRotas first gathers the distinct route values, then goes
 * through the selected shapes again for every route it creates or alters. Parents are sent before
 * their children, because a stretch needs the route's code and a pacman point needs the stretch's;
 * a last pass numbers vertices and points along the route. An unknown sector or a failed clearing
 * skips one route and is noted in Erros, while other exceptions end the run. RaioPacman is also
 * used by the point import.
 */
#include "cliente/gis/uImportacaoRotas.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cliente/gis/uValoresTabela.h"
#include "cliente/mapa/uEscritorShape.h"
#include "cliente/gis/uRegrasGis.h"
#include "cliente/mapa/uVisorMapa.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// One distinct route value with the attributes of the shape that first showed it; different
// sector, nickname or macro sector values in later shapes of the route are ignored.
struct RotaDoArquivo {
  std::string Rota, Setor, Apelido, Macro;
};

}  // namespace

// Rounds first and limits afterwards: 49.5 gives 50, 120 gives 99 and -3 gives 0. Zero is a
// possible result, and the importers refuse it.
int RaioPacman(double digitado) { return std::clamp(static_cast<int>(std::lround(digitado)), 0, 99); }

TResultadoSetores ProcessarRotas(const std::shared_ptr<tabelas::FonteDados>& db, const TShapeImportacao& shape,
                                 const std::vector<size_t>& indices, const TOpcoesRotas& o, const TLimpezaRota& limpeza,
                                 const std::function<void(const std::string&)>& log, const std::string& caminho) {
  TResultadoSetores r;
  const auto registrar = [&](const std::string& t) {
    if (log) log(t);
  };
  const int raio = RaioPacman(o.Raio);
  // The first failing check sets the message, and the return below comes before any log line,
  // progress call or table.
  if (shape.Tipo != TTipoShapeImportacao::Linha)
    r.Interrupcao = "O arquivo selecionado não contém shapes de linhas.";
  else if (indices.empty())
    r.Interrupcao = "Nenhum shape selecionado no filtro.";
  else if (o.CodigoTipo <= 0)
    r.Interrupcao = "É necessário escolher o \"Tipo do Setor\".";
  else if (o.CampoSetor.empty())
    r.Interrupcao = "Escolha o campo que identifica o \"SETOR\".";
  else if (o.CampoRota.empty())
    r.Interrupcao = "Escolha o campo que identifica a \"ROTA\".";
  else if (raio <= 0)
    r.Interrupcao = "O raio do pacman deve ser maior que zero.";
  if (!r.Interrupcao.empty()) return r;

  const auto inicio = std::chrono::steady_clock::now();
  registrar("Processando Rotas " + caminho);
  // The progress callbacks are optional; these wrappers hold the tests for empty ones, so the
  // steps below can call them freely.
  const auto iniciarProgresso = [&](size_t maximo) {
    if (o.IniciarProgresso) o.IniciarProgresso(static_cast<int>(maximo));
  };
  const auto avancarProgresso = [&] {
    if (o.AvancarProgresso) o.AvancarProgresso(1);
  };
  const auto textoProgresso = [&](const std::string& t) {
    if (o.TextoProgresso) o.TextoProgresso(t);
  };
  const auto finalizarProgresso = [&] {
    if (o.FinalizarProgresso) o.FinalizarProgresso();
  };
  // Keeps the counts and the Erros gathered so far, so the message shows how far the run came
  // before the exception.
  const auto falha = [&](const std::exception& e) {
    registrar(std::string("Exception -> ") + e.what());
    r.Falhou = true;
    r.Mensagem = fmt::format(
        "Houve uma falha ao executar a importação!\r{} rotas inseridas.\r{} rotas alteradas.\rErros Encontrados: {}",
        r.Inseridos, r.Alterados, r.Erros);
    return r;
  };
  try {
    Tabela todos("Importador.Setores", db);
    // Opened once and searched for every route. It is limited to the chosen type, so a sector of
    // the same name under another type is reported as not found.
    todos.DefinirParametro("CODIGOTIPO", ValorCodigo(o.CodigoTipo));
    todos.Abrir();
    // Each route value once, with the sector of its first shape.
    textoProgresso("Identificando Rotas");
    std::vector<RotaDoArquivo> rotas;
    for (size_t i : indices) {
      avancarProgresso();
      const auto& f = shape.Formas.at(i);
      const std::string rota = ValorAtributo(shape, f, o.CampoRota);
      if (std::none_of(rotas.begin(), rotas.end(),
                       [&](const RotaDoArquivo& x) { return plataforma::IgualAsciiSemCaixa(x.Rota, rota); }))
        rotas.push_back({rota, ValorAtributo(shape, f, o.CampoSetor), ValorAtributo(shape, f, o.CampoApelido),
                         ValorAtributo(shape, f, o.CampoMacro)});
    }
    finalizarProgresso();
    iniciarProgresso(rotas.size());
    for (const auto& rota : rotas) {
      avancarProgresso();
      textoProgresso("Processando rota " + rota.Rota);
      // With a macro sector both names must match, which tells apart two sectors called "Centro"
      // in different macro sectors. Without one, the description alone decides.
      const bool achouSetor =
          rota.Macro.empty()
              ? todos.Localizar("DESCRICAO", {Valor(rota.Setor)}, {.SemCaixa = true})
              : todos.Localizar("DESCRICAO;MACROSETOR", {Valor(rota.Setor), Valor(rota.Macro)}, {.SemCaixa = true});
      if (!achouSetor) {
        registrar("Não encontrou o setor \"" + rota.Setor + "\"");
        r.Erros += "\rNão encontrou o setor \"" + rota.Setor + "\" da rota \"" + rota.Rota +
                   (rota.Macro.empty() ? "\"." : "\" e macro setor \"" + rota.Macro + "\".");
        continue;
      }
      const int64_t setor = todos.ValorCampo("CODIGO").ComoInteiro();
      // Only this sector's routes are searched, so the same route name in two sectors stands for
      // two routes.
      Tabela existentes("Importador.Setores.Rotas", db);
      existentes.DefinirParametro("CODIGOSETOR", ValorCodigo(setor));
      existentes.Abrir();
      Tabela edita("Importador.Setores.Rotas.Edit", db);
      int64_t codigo = 0;
      if (existentes.Localizar("DESCRICAO", {Valor(rota.Rota)}, {.SemCaixa = true})) {
        if (!o.Alterar) {
          r.Erros += "\rLocalizou a rota \"" + rota.Rota +
                     "\", mas a opção \"alterar\" não está selecionada, a rota não será alterar.";
          continue;
        }
        codigo = existentes.ValorCampo("CODIGO").ComoInteiro();
        // Clears the old geometry before the new one is written; otherwise the rebuilt stretches
        // would be added to the old ones. Pacman points go first, as they refer to stretches
        // through CODIGOTRECHO. The inner try limits a failure to this route, and the route's own
        // row has not been edited yet at that moment.
        try {
          if (limpeza.ApagarPacman) limpeza.ApagarPacman(codigo);
          if (limpeza.ApagarTrechos) limpeza.ApagarTrechos(codigo);
        } catch (const std::exception& e) {
          registrar("Erro ao apagar a rota " + rota.Rota + " -> " + e.what());
          r.Erros += "\rNão foi possível apagar os trechos da rota \"" + rota.Rota + "\", a rota não foi alterada.";
          continue;
        }
        edita.DefinirParametro("CODIGO", ValorCodigo(codigo));
        edita.Abrir();
        // Without a mapped nickname the route's row is not written. The route still counts as
        // altered, because its stretches are rebuilt below.
        if (!o.CampoApelido.empty()) {
          edita.Editar();
          edita.DefinirValor("APELIDO", Valor(rota.Apelido));
          edita.DefinirValor("ATIVO", Valor("T"));
          edita.Gravar();
          edita.AplicarAtualizacoes();
        }
        ++r.Alterados;
      } else if (o.Inserir) {
        edita.DefinirParametro("CODIGO", ValorCodigo(0));
        edita.Abrir();
        edita.Acrescentar();
        edita.DefinirValor("CODIGO", ValorCodigo(edita.ProximaChaveTemporaria()));
        edita.DefinirValor("CODIGOSETOR", ValorCodigo(setor));
        edita.DefinirValor("DESCRICAO", Valor(rota.Rota));
        edita.DefinirValor("ATIVO", Valor("T"));
        if (!o.CampoApelido.empty()) edita.DefinirValor("APELIDO", Valor(rota.Apelido));
        edita.Gravar();
        edita.AplicarAtualizacoes();
        // Read after the send, when the temporary key may have given way to the stored one; every
        // stretch and pacman point below carries this code.
        codigo = edita.ValorCampo("CODIGO").ComoInteiro();
        ++r.Inseridos;
      } else {
        continue;
      }

      // The stretches, one per shape of the route, with their vertices and pacman points.
      Tabela trechos("Importador.Setores.Rotas.Edit.Trechos", db),
          pontos("Importador.Setores.Rotas.Edit.Trechos.Pontos", db),
          pacman("Importador.Setores.Rotas.Edit.Pacman", db);
      // Ties the vertices to the current stretch. The code below never sets CODIGOTRECHO on a
      // vertex and never opens or sends "pontos" by itself, so it depends on this link for all
      // three. Moving "trechos" therefore changes which vertices "pontos" shows.
      pontos.DefinirMestre(trechos, "CODIGO", "CODIGOTRECHO");
      trechos.DefinirParametro("CODIGOROTA", ValorCodigo(codigo));
      pacman.DefinirParametro("CODIGOROTA", ValorCodigo(codigo));
      trechos.Abrir();
      pacman.Abrir();
      const std::string semDenominacao = MaiusculasAZ("Sem Denominação");
      // A mapped street that is empty or blank gets the placeholder, so the column is not left
      // without text.
      const auto rua = [&](const TFormaShape& f, const std::string& campo) {
        const std::string v = plataforma::Aparar(ValorAtributo(shape, f, campo));
        return v.empty() ? semDenominacao : v;
      };
      // The route's own gauge while its shapes are written; the routes' gauge again after it.
      finalizarProgresso();
      textoProgresso("Criando estrutura da rota " + rota.Rota);
      iniciarProgresso(indices.size());
      for (size_t i : indices) {
        avancarProgresso();
        const auto& f = shape.Formas.at(i);
        if (ValorAtributo(shape, f, o.CampoRota) != rota.Rota) continue;
        // "DS" stands when no type is mapped or the value read is not in TiposTrecho. On a match
        // the list's spelling is stored, not the file's.
        std::string tipo = "DS";
        const std::string tipoLido = ValorAtributo(shape, f, o.CampoTipo);
        for (const auto& t : o.TiposTrecho)
          if (!o.CampoTipo.empty() && plataforma::IgualAsciiSemCaixa(t, tipoLido)) tipo = t;
        // Counted before the new row is appended: with two stretches present, the next gets 3. A
        // mapped sequence replaces it, with 0 raised to 1; text that std::stoll cannot read throws
        // and ends the whole import, not just this route.
        int64_t sequencia = trechos.QuantidadeRegistros() + 1;
        if (!o.CampoSequencia.empty()) {
          sequencia = std::stoll(ValorAtributo(shape, f, o.CampoSequencia));
          if (sequencia == 0) sequencia = 1;
        }
        trechos.Acrescentar();
        trechos.DefinirValor("CODIGO", ValorCodigo(trechos.ProximaChaveTemporaria()));
        trechos.DefinirValor("CODIGOROTA", ValorCodigo(codigo));
        trechos.DefinirValor("TIPO", Valor(tipo));
        trechos.DefinirValor("SEQUENCIA", ValorCodigo(sequencia));
        if (!o.CampoRua.empty()) trechos.DefinirValor("RUA", Valor(rua(f, o.CampoRua)));
        if (!o.CampoAnterior.empty()) trechos.DefinirValor("TRANSVERSAL_INICIO", Valor(rua(f, o.CampoAnterior)));
        if (!o.CampoPosterior.empty()) trechos.DefinirValor("TRANSVERSAL_FIM", Valor(rua(f, o.CampoPosterior)));
        trechos.DefinirValor("PACMAN_ATIVO", Valor("T"));
        // Provisional values. The numbering pass further down replaces them with the numbers of
        // the stretch's first and last vertices.
        trechos.DefinirValor("PT_INICIO", ValorCodigo(sequencia - 1));
        trechos.DefinirValor("PT_FIM", ValorCodigo(sequencia));
        trechos.Gravar();
        // Sent before its vertices are added, so that "trecho" and the rows linked to it use the
        // code the stretch has after the send.
        trechos.AplicarAtualizacoes();
        const int64_t trecho = trechos.ValorCampo("CODIGO").ComoInteiro();
        double comprimento = 0;
        QPolygonF linha;
        // All parts are joined into the single line "linha", which is used to place the pacman
        // point.
        for (const auto& parte : f.Partes) {
          for (size_t k = 0; k < parte.size(); ++k) {
            pontos.Acrescentar();
            pontos.DefinirValor("CODIGO", ValorCodigo(pontos.ProximaChaveTemporaria()));
            pontos.DefinirValor("CODIGOROTA", ValorCodigo(codigo));
            // X is the longitude and Y the latitude, in the shape as well as in the QPointF below;
            // swapping them would misplace both the vertices and the pacman point.
            pontos.DefinirValor("LATITUDE", ValorCodigo(MicroGraus(parte[k].Y)));
            pontos.DefinirValor("LONGITUDE", ValorCodigo(MicroGraus(parte[k].X)));
            pontos.Gravar();
            linha << QPointF(parte[k].X, parte[k].Y);
            // Starts again with each part, so the gap between the end of one part and the start of
            // the next is not added to the length.
            if (k > 0) comprimento += DistanciaPontosGPS(parte[k - 1].X, parte[k - 1].Y, parte[k].X, parte[k].Y);
          }
        }
        // A stretch without vertices has no pacman point.
        if (o.CriarPacman && tipo != "DN" && !linha.isEmpty()) {
          // Below three vertices the point is halfway between the first and the last: latitudes
          // -23.0 and -23.4 give -23.2, and a single vertex gives itself. Longer lines leave the
          // choice to CalcularPacmanShape, which receives lat and lon to fill in.
          double lat = 0, lon = 0;
          if (linha.size() < 3) {
            lat = (linha.front().y() + linha.back().y()) / 2;
            lon = (linha.front().x() + linha.back().x()) / 2;
          } else {
            TGIS_Shape s;
            s.Tipo = TTipoForma::Linha;
            s.Partes.push_back(linha);
            CalcularPacmanShape(s, lat, lon, static_cast<int>(sequencia), static_cast<int>(trecho));
          }
          pacman.Acrescentar();
          pacman.DefinirValor("CODIGO", ValorCodigo(pacman.ProximaChaveTemporaria()));
          pacman.DefinirValor("CODIGOROTA", ValorCodigo(codigo));
          pacman.DefinirValor("CODIGOTRECHO", ValorCodigo(trecho));
          pacman.DefinirValor("TIPO", Valor(tipo));
          pacman.DefinirValor("SEQUENCIA", ValorCodigo(sequencia));
          // The street names are taken from the stretch just written, so the placeholder is
          // carried over too. Null columns, such as those with no mapped attribute, are skipped.
          for (const char* c : {"RUA", "TRANSVERSAL_INICIO", "TRANSVERSAL_FIM"})
            if (!trechos.ValorCampo(c).Nulo()) pacman.DefinirValor(c, trechos.ValorCampo(c));
          pacman.DefinirValor("ATIVO", Valor("T"));
          pacman.DefinirValor("LATITUDE", ValorCodigo(MicroGraus(lat)));
          pacman.DefinirValor("LONGITUDE", ValorCodigo(MicroGraus(lon)));
          pacman.DefinirValor("RAIO", ValorCodigo(raio));
          pacman.Gravar();
          pacman.AplicarAtualizacoes();
        }
        // The length is known only once the vertices have been walked, hence a second edit and
        // send of the same stretch. It is rounded to a whole number.
        trechos.Editar();
        trechos.DefinirValor("DISTANCIA", ValorCodigo(std::llround(comprimento)));
        trechos.Gravar();
        trechos.AplicarAtualizacoes();
      }
      // The vertices numbered across the route in stretch order; pacman points in stretch order.
      trechos.Reabrir();
      // A copy of the order, needed because the loops below move the cursor of "trechos" and edit
      // its rows. The stable sort keeps stretches with equal SEQUENCIA in table order.
      std::vector<std::pair<int64_t, int64_t>> ordem;  // (SEQUENCIA, CODIGO)
      for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo())
        ordem.emplace_back(trechos.ValorCampo("SEQUENCIA").ComoInteiro(), trechos.ValorCampo("CODIGO").ComoInteiro());
      std::stable_sort(ordem.begin(), ordem.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      // Runs on from stretch to stretch without restarting: stretches of 3 and 2 vertices get 1 to
      // 3 and 4 to 5, with PT_INICIO and PT_FIM at 1 and 3, then 4 and 5.
      int64_t contador = 1;
      for (const auto& [seq, cod] : ordem) {
        // Also brings this stretch's vertices into "pontos" through the master link, which is why
        // the inner loop needs no test of its own.
        if (!trechos.Localizar("CODIGO", {ValorCodigo(cod)})) continue;
        trechos.Editar();
        trechos.DefinirValor("PT_INICIO", ValorCodigo(contador));
        for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
          pontos.Editar();
          pontos.DefinirValor("SEQUENCIA", ValorCodigo(contador));
          pontos.Gravar();
          trechos.Editar();
          // Overwritten at each vertex, so the number of the last one remains.
          trechos.DefinirValor("PT_FIM", ValorCodigo(contador));
          ++contador;
        }
        trechos.Gravar();
        trechos.AplicarAtualizacoes();
      }
      if (o.CriarPacman) {
        pacman.Reabrir();
        // Advances only when a point is found, so stretches without one leave no gap: if the
        // second of three stretches is "DN", the other two points get 1 and 2.
        int64_t p = 1;
        for (const auto& [seq, cod] : ordem)
          for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo())
            if (pacman.ValorCampo("CODIGOTRECHO").ComoInteiro() == cod) {
              pacman.Editar();
              pacman.DefinirValor("SEQUENCIA", ValorCodigo(p++));
              pacman.Gravar();
            }
        // One send for all the renumbered points, after the loop.
        pacman.AplicarAtualizacoes();
      }
    }
  } catch (const std::exception& e) {
    return falha(e);
  }
  registrar("Finalizado");
  textoProgresso("Importação Concluída com Sucesso!");
  finalizarProgresso();
  r.Mensagem = fmt::format("Finalizado em {}.\r{} rotas inseridas.\r{} rotas alteradas.", TempoDecorrido(inicio),
                           r.Inseridos, r.Alterados);
  // Skipped routes do not set Falhou: the run still ends as finished, with the reasons appended to
  // its message.
  if (!r.Erros.empty()) r.Mensagem += "\rErros Encontrados: " + r.Erros;
  return r;
}

}  // namespace cliente::gis
