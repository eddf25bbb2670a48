/*
 * Carries a batch of service orders from the database table into working lists and back. Loading
 * sorts the orders by deadline, matches each to a sector, rewrites its address and decides from
 * the sector's polygons whether its position is accepted. An editing class moves services between
 * an available list and an ordered itinerary, while two parsers turn geocoding answers into
 * candidate positions. Saving writes a summary row per employee, links the booked orders to it and
 * gives codes to the rest. Deadline defaults need applying before loading if the services are to
 * carry them, since loading copies the stored deadline.
 */
#include "cliente/roteirizacao/uRoteirizadorLote.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao::lote {

using namespace cliente::web;

namespace {

std::string Aparar(std::string_view s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return {};
  const auto f = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(i, f - i + 1));
}

// Empty pieces are kept so that field positions stay fixed: "a;;b" gives three parts, and an empty
// text gives one empty part.
std::vector<std::string> Partes(std::string_view s, char sep) {
  std::vector<std::string> r;
  size_t i = 0;
  while (true) {
    const auto p = s.find(sep, i);
    r.emplace_back(s.substr(i, p == std::string_view::npos ? std::string_view::npos : p - i));
    if (p == std::string_view::npos) break;
    i = p + 1;
  }
  return r;
}

// A coordinate written with "." decimals; nothing for any other text or a value out of range.
std::optional<double> LerGrau(const std::string& texto, double limite) {
  const std::string t = Aparar(texto);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const char* fim = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), fim, v);
  // The whole text must be consumed, so a decimal comma is refused: "-23,5" stops at the comma and
  // gives nothing. from_chars also reads "nan" and "inf", hence the separate finiteness test.
  if (ec != std::errc() || p != fim || !std::isfinite(v) || std::fabs(v) > limite) return std::nullopt;
  return v;
}

// Rounding rather than truncating brings a position loaded as microdegrees / 1e6 back to the same
// integer: -23.55052 gives -23550520 even if the product falls a hair short of it.
int Micrograus(double graus) { return static_cast<int>(std::lround(graus * 1e6)); }

constexpr double kUmSegundo = 1.0 / 86400;

}  // namespace

// What follows the first comma moves in behind the first word: "Rua Silva, Dr" becomes "Rua Dr
// Silva". A text without a comma comes back unchanged.
std::string ReescreverEndereco(const std::string& endereco) {
  const auto virgula = endereco.find(',');
  if (virgula == std::string::npos) return endereco;
  const std::string antes = endereco.substr(0, virgula);
  const std::string depois = Aparar(std::string_view(endereco).substr(virgula + 1));
  const auto inicio = antes.find_first_not_of(' ');
  if (inicio == std::string::npos) return depois;
  // With a single word before the comma `find` gives npos, and the substr for `resto` would throw.
  // The minimum turns it into the length, so `resto` is empty and "Rua, Azul" becomes "Rua Azul".
  const auto fimPalavra = std::min(antes.find(' ', inicio), antes.size());
  const std::string palavra = antes.substr(inicio, fimPalavra - inicio);
  const std::string resto = antes.substr(fimPalavra);
  return depois.empty() ? palavra + resto : palavra + " " + depois + resto;
}

// A result of 0 stands for null, blank or not wholly a number: the text " 120 " gives 120, but
// "120A" gives 0.
int NumeroEndereco(const tabelas::Valor& numero) {
  if (numero.Nulo()) return 0;
  if (numero.EInteiro()) return static_cast<int>(numero.I());
  const std::string t = Aparar(numero.ComoTexto());
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return (t.empty() || ec != std::errc() || p != t.data() + t.size()) ? 0 : v;
}

std::string EnderecoCompleto(const std::string& endereco, int numero, const std::string& complemento) {
  // A number of 0 is printed too, as in "Rua Azul, 0". A complement of blanks adds nothing; any
  // other is appended untrimmed.
  std::string r = fmt::format("{}, {}", endereco, numero);
  if (!Aparar(complemento).empty()) r += " " + complemento;
  return r;
}

// An indicator of 0 takes the end of the programmed day, one without a time takes the end of its
// own day, and one with a time stays as it is. Thus 45000 becomes 45000 plus 86399/86400
// (23:59:59), while 45000.5 is kept. A second application changes nothing, because the result
// already has a time.
double PrazoPadrao(double indicador, double dataProgramacao) {
  const double fimDoDia = 1 - kUmSegundo;
  if (indicador == 0) return std::floor(dataProgramacao) + fimDoDia;
  const double dia = std::floor(indicador);
  // The tolerance is a thousandth of a second, so a tiny floating-point residue after midnight
  // still counts as having no time.
  if (std::fabs(indicador - dia) < kUmSegundo / 1000) return dia + fimDoDia;
  return indicador;
}

std::string TextoIndicador(double indicador) {
  const auto p = plataforma::Decodificar(indicador);
  // 23:59:59 is the time PrazoPadrao gives a deadline that had none, so only the date is shown for
  // it.
  if (p.hora == 23 && p.minuto == 59 && p.segundo == 59) return plataforma::FormatarDataHora("dd/mm", indicador);
  return plataforma::FormatarDataHora("dd/mm hh:nn", indicador);
}

// The distance is rounded to whole metres before a strict comparison, so a rounded distance equal
// to the limit is refused.
bool PosicaoAceita(bool dentro, double metros) { return dentro || std::round(metros) < kLimiteForaDaArea; }

std::string TextoContagem(int n, const std::string& plural, const std::string& singular, const std::string& nenhum) {
  if (n == 0) return nenhum;
  if (n == 1) return singular;
  return fmt::format("{} {}", n, plural);
}

// Entries are separated by '%' and their fields by ';', in the order text, latitude, longitude. An
// entry that does not read is dropped without stopping the rest: "Rua A;-23.5;-46.6%Rua B;x;0"
// gives one candidate.
std::vector<TCandidato> CandidatosPagina(const std::string& resposta) {
  std::vector<TCandidato> r;
  if (Aparar(resposta).empty()) return r;
  for (const auto& entrada : Partes(resposta, '%')) {
    const auto f = Partes(entrada, ';');
    if (f.size() < 3) continue;
    const auto lat = LerGrau(f[1], 90), lng = LerGrau(f[2], 180);
    if (!lat || !lng) continue;
    r.push_back({f[0], *lat, *lng});
  }
  return r;
}

std::vector<TCandidato> CandidatosMapLink(const std::string& resposta) {
  std::vector<TCandidato> r;
  if (resposta.empty() || resposta == "null") return r;
  // The last character is cut off without being looked at, so the answer is expected to end in a
  // separator.
  for (const auto& entrada : Partes(std::string_view(resposta).substr(0, resposta.size() - 1), ';')) {
    const auto f = Partes(entrada, ',');
    if (f.size() < 7) continue;
    // Longitude comes before latitude here, the reverse of the order in CandidatosPagina, and each
    // has its own range limit.
    const auto lng = LerGrau(f[2], 180), lat = LerGrau(f[3], 90);
    if (!lat || !lng) continue;
    r.push_back({fmt::format("{}, {} {}-{}", f[0], f[1], f[5], f[6]), *lat, *lng});
  }
  return r;
}

// The output is built from the source one character at a time, so the '&' of an entity just
// written is not escaped again.
std::string EscaparHtml(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  return r;
}

std::string DadosInconformidade(const TServicoLote& s) {
  std::string r =
      fmt::format("<b>{}</b><br/><br/>Chamado: <b>{}</b><br/>Indicador: <b>{}</b><br/>Endereço: <b>{}</b><br/><br/>",
                  EscaparHtml(s.TipoServico), EscaparHtml(s.CodigoOS), EscaparHtml(s.DataHoraIndicador),
                  EscaparHtml(s.EnderecoCompletoTexto));
  // CarregarServicos fills AreaGeo only for an accepted point that lies outside its own sector and
  // inside another one, so for other loaded services this line is left out.
  if (!s.AreaGeo.empty()) r += fmt::format("Localizado na Área: <b>{}</b><br/>", EscaparHtml(s.AreaGeo));
  return r;
}

// Ordem is the position plus one. Removals and swaps break that rule, so they call this
// afterwards.
void TEdicaoItinerario::Renumerar() {
  for (size_t i = 0; i < Selecionados.size(); ++i) Selecionados[i].Ordem = static_cast<int>(i) + 1;
}

// The service goes to the end of the itinerary, so the orders already given stay valid and no
// renumbering is needed. It also becomes the current one. An index outside the available list
// changes nothing.
void TEdicaoItinerario::Inserir(int disponivel) {
  if (disponivel < 0 || disponivel >= static_cast<int>(Disponiveis.size())) return;
  TServicoLote s = Disponiveis[static_cast<size_t>(disponivel)];
  s.Ordem = static_cast<int>(Selecionados.size()) + 1;
  s.Matricula = Matricula;
  Selecionados.push_back(std::move(s));
  Disponiveis.erase(Disponiveis.begin() + disponivel);
  Atual = static_cast<int>(Selecionados.size()) - 1;
}

// The service returns to the end of the available list, not to its former place, with its order
// and employee cleared so that it no longer looks assigned.
void TEdicaoItinerario::Remover() {
  if (Atual < 0 || Atual >= static_cast<int>(Selecionados.size())) return;
  TServicoLote s = Selecionados[static_cast<size_t>(Atual)];
  s.Ordem = 0;
  s.Matricula.clear();
  Disponiveis.push_back(std::move(s));
  Selecionados.erase(Selecionados.begin() + Atual);
  Renumerar();
  // Removing the last of three services takes Atual from 2 to 1. Emptying the list gives -1, which
  // is put back to 0; the range tests of the three moves refuse that value while the list is
  // empty.
  Atual = std::min(Atual, static_cast<int>(Selecionados.size()) - 1);
  if (Atual < 0) Atual = 0;
}

void TEdicaoItinerario::Descer() {
  if (Atual < 0 || Atual + 1 >= static_cast<int>(Selecionados.size())) return;
  std::swap(Selecionados[static_cast<size_t>(Atual)], Selecionados[static_cast<size_t>(Atual) + 1]);
  Renumerar();
  // The selection follows the service that moved, so repeated calls carry the same one further
  // down. Subir does the same upwards.
  ++Atual;
}

void TEdicaoItinerario::Subir() {
  if (Atual <= 0 || Atual >= static_cast<int>(Selecionados.size())) return;
  std::swap(Selecionados[static_cast<size_t>(Atual)], Selecionados[static_cast<size_t>(Atual) - 1]);
  Renumerar();
  --Atual;
}

std::string TEdicaoItinerario::LegendaDisponiveis() const {
  return TextoContagem(static_cast<int>(Disponiveis.size()), "Serviços sem Itinerário", "1 Serviço sem Itinerário",
                       "Nenhum Serviço sem Itinerário");
}

std::string TEdicaoItinerario::LegendaSelecionados() const {
  return TextoContagem(static_cast<int>(Selecionados.size()), "Serviços no Itinerário", "1 Serviço no Itinerário",
                       "Nenhum Serviço no Itinerário");
}

void AplicarPrazosPadrao(tabelas::Tabela& loteOS, double dataProgramacao) {
  for (loteOS.Primeiro(); !loteOS.Eof(); loteOS.Proximo()) {
    const tabelas::Valor& v = loteOS.ValorCampo("DATAHORA_INDICADOR");
    const double atual = v.Nulo() ? 0 : v.ComoDecimal();
    const double novo = PrazoPadrao(atual, dataProgramacao);
    // Rows that already hold their final deadline are not edited, so a repeated run leaves no
    // further changes. The edits stay pending here; SalvarDistribuicao applies them.
    if (novo == atual) continue;
    loteOS.Editar();
    loteOS.DefinirValor("DATAHORA_INDICADOR", tabelas::Valor(novo));
    loteOS.Gravar();
  }
}

// `setores` and `mapa` must run in parallel, because the polygons for setores[i] are taken from
// item i of the map. The totals are added to what the sectors already hold, so they have to start
// at zero for a fresh load. Each service's Id is its index in the returned vector.
std::vector<TServicoLote> CarregarServicos(tabelas::Tabela& loteOS, std::vector<TSetorLote>& setores,
                                           const web::GArraySetor& mapa,
                                           const std::function<void(const std::string&)>& rastro) {
  auto texto = [&](const char* campo) { return loteOS.ValorCampo(campo).ComoTexto(); };
  auto numero = [&](const char* campo) {
    const auto& v = loteOS.ValorCampo(campo);
    return v.Nulo() ? 0.0 : v.ComoDecimal();
  };
  // Deadline order; orders of one deadline keep the table's order.
  std::vector<std::pair<double, int>> ordem;
  // The first pass collects only deadlines and record numbers. The second returns to each row by
  // its number, so the table itself is not reordered.
  for (loteOS.Primeiro(); !loteOS.Eof(); loteOS.Proximo())
    ordem.emplace_back(numero("DATAHORA_INDICADOR"), loteOS.NumeroRegistro());
  std::stable_sort(ordem.begin(), ordem.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<TServicoLote> servicos;
  for (const auto& [prazo, registro] : ordem) {
    loteOS.IrParaRegistro(registro);
    const std::string area = texto("AREA");
    const auto it =
        std::find_if(setores.begin(), setores.end(), [&](const TSetorLote& s) { return s.Identificador == area; });
    // An order whose area matches no sector is left out of the result and of the totals; only the
    // optional trace mentions it.
    if (it == setores.end()) {
      if (rastro) rastro(fmt::format("Não foi encontrada a área do serviço {} » \"{}\"", texto("CODIGO_OS"), area));
      continue;
    }
    const size_t indice = static_cast<size_t>(it - setores.begin());
    TSetorLote& setor = *it;
    // Each order counted here also lands in exactly one of TotalOk and TotalTratar below.
    // TotalFora is a part of TotalOk, not a third group.
    setor.Total++;
    TServicoLote s;
    s.Id = static_cast<int>(servicos.size());
    s.Codigo = static_cast<int>(loteOS.ValorCampo("CODIGO").ComoInteiro());
    s.Area = setor.Identificador;
    s.AreaCodigo = setor.Codigo;
    s.CodigoOS = texto("CODIGO_OS");
    s.Endereco = ReescreverEndereco(texto("ENDERECO"));
    s.Numero = NumeroEndereco(loteOS.ValorCampo("NUMERO"));
    s.EnderecoCompletoTexto = EnderecoCompleto(s.Endereco, s.Numero, texto("COMPLEMENTO"));
    s.Cidade = texto("CIDADE");
    s.UF = texto("UF");
    s.Ordem = static_cast<int>(numero("ORDEMEXEC"));
    s.TipoServico = texto("TIPO_SERVICO");
    s.TempoMaxAtend = numero("TEMPO_MAX_ATENDIMENTO");
    const double lat = numero("LATITUDE") / 1e6, lng = numero("LONGITUDE") / 1e6;
    // A map with fewer items than there are sectors leaves this null, and the point then counts as
    // outside.
    const GSetor* poligonos =
        indice < static_cast<size_t>(mapa.Count()) ? mapa.GetItem(static_cast<int>(indice)) : nullptr;
    // `numero` reads null as 0, so a missing coordinate and a zero one are handled alike. The
    // service is still returned, without a position, and counts as one to be treated.
    if (lat == 0 || lng == 0) {
      s.SemCoordenadas = true;
      setor.TotalTratar++;
    } else {
      s.Lat = lat;
      s.Lng = lng;
      GLatLng p;
      SetarGLatLng(p, lat, lng);
      s.Dentro = poligonos && poligonos->Contem(p);
      // The distance decides only for a point outside (the nearest edge of 1,000 vertices is dear).
      const double metros = s.Dentro                                         ? 0
                            : (poligonos && !poligonos->Areas.Itens.empty()) ? poligonos->MenorDistancia(p)
                                                                             : kLimiteForaDaArea;
      if (PosicaoAceita(s.Dentro, metros)) {
        s.Ok = true;
        setor.TotalOk++;
        if (!s.Dentro) {
          setor.TotalFora++;
          // The first other sector that contains the point supplies AreaGeo, which stays empty
          // when none does. The service's own Area is not changed.
          for (int i = 0; i < mapa.Count(); ++i)
            if (static_cast<size_t>(i) != indice && mapa.GetItem(i)->Contem(p)) {
              s.AreaGeo = mapa.GetItem(i)->Descricao;
              s.AreaGeoCodigo = mapa.GetItem(i)->Codigo;
              break;
            }
        }
      } else {
        setor.TotalTratar++;
      }
    }
    s.DataHoraObjetivo = prazo;
    s.DataHoraIndicador = TextoIndicador(prazo);
    servicos.push_back(std::move(s));
  }
  return servicos;
}

// For each employee the summary row is applied first and the orders linked to it after, because
// they store its code. Orders without an itinerary get their codes once all the links have been
// written, since the last pass tells them apart by the missing link.
void SalvarDistribuicao(const TDadosSalvar& d, tabelas::Tabela& loteOS, tabelas::Tabela& lote, tabelas::Tabela& resumo,
                        const std::function<void(int atual, int total)>& progresso,
                        const std::function<void(const std::string&)>& rastro) {
  auto log = [&](const std::string& t) {
    if (rastro) rastro(t);
  };
  // Summary rows are looked up and stored by whole day, so the time of day is cut off.
  const double dia = std::floor(d.DataProgramacao);
  log("DataProgramacao : " + plataforma::FormatarDataHora("dd/mm/yyyy", d.DataProgramacao));
  // The deadline defaults and positions waiting in the order rows.
  loteOS.AplicarAtualizacoes();

  auto localizarOrdem = [&](int codigo) { return loteOS.Localizar("CODIGO", {tabelas::Valor(codigo)}); };
  const int total = static_cast<int>(d.MatriculasComItinerario.size());
  int numero = 0;
  for (const TSetorLote& setor : d.Setores) {
    log(fmt::format("cdsAreasCodigo : {}", setor.Codigo));
    log("cdsAreasDescricao : " + setor.Descricao);
    // The sector's first excess row says whether it had an excess of service.
    const auto excesso = std::find_if(d.Excessos.begin(), d.Excessos.end(),
                                      [&](const distribuicao::TExcesso& e) { return e.Area == setor.Descricao; });
    // Worked out once per sector and then copied into the summary row of each of its employees, as
    // 1 or 0.
    const bool comExcesso = excesso != d.Excessos.end() && excesso->TipoInconformidade == "Excesso de Serviço";
    for (const TColaboradorLote& col : d.Colaboradores) {
      if (col.CodigoArea != setor.Codigo) continue;
      ++numero;
      if (progresso) progresso(numero, total);
      log("cdsAreasColaboradoresMatricula : " + col.Matricula);
      resumo.Fechar();
      resumo.DefinirParametro("MATRICULA", tabelas::Valor(col.Matricula));
      resumo.DefinirParametro("DATA_EXECUCAO", tabelas::Valor(dia));
      resumo.Abrir();
      // Summary rows found for this employee and day are marked as deleted, not removed, before
      // the new one is added. Saving the same day again thus retires the earlier summary.
      for (resumo.Primeiro(); !resumo.Eof(); resumo.Proximo()) {
        if (resumo.ValorCampo("APAGADO").ComoTexto() == "T") continue;
        resumo.Editar();
        resumo.DefinirValor("APAGADO", tabelas::Valor("T"));
        resumo.Gravar();
      }
      resumo.Acrescentar();
      resumo.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(resumo.ProximaChaveTemporaria())));
      resumo.DefinirValor("SETOR", tabelas::Valor(setor.Identificador));
      resumo.DefinirValor("MATRICULA", tabelas::Valor(col.Matricula));
      resumo.DefinirValor("DATA_EXECUCAO", tabelas::Valor(dia));
      resumo.DefinirValor("CODIGO_LOTE", tabelas::Valor(d.CodigoLote));
      resumo.DefinirValor("APAGADO", tabelas::Valor("F"));
      resumo.DefinirValor("INCONFORMIDADE", tabelas::Valor(comExcesso ? 1 : 0));
      resumo.Gravar();
      resumo.AplicarAtualizacoes();
      // The row was inserted under a temporary key, so its code is read after the updates are
      // applied and not before.
      const auto codigoResumo = resumo.ValorCampo("CODIGO");
      log("Localizando : " + col.Matricula + " na cdsAreasColaboradoresCircuitos");
      const bool temItinerario = std::find(d.MatriculasComItinerario.begin(), d.MatriculasComItinerario.end(),
                                           col.Matricula) != d.MatriculasComItinerario.end();
      if (temItinerario) {
        for (const TServicoLote& s : d.Servicos) {
          // Services not allocated are passed over even when they carry this employee's Matricula;
          // the loop after the sectors handles them.
          if (s.Matricula != col.Matricula || !s.Alocado) continue;
          // Editar works on the current row, so a code that is not found must skip the writes or
          // another order would be changed.
          if (!localizarOrdem(s.Codigo)) continue;
          loteOS.Editar();
          loteOS.DefinirValor("CODIGO_TAB_REP_RESUMO", codigoResumo);
          loteOS.DefinirValor("LATITUDE", tabelas::Valor(Micrograus(s.Lat)));
          loteOS.DefinirValor("LONGITUDE", tabelas::Valor(Micrograus(s.Lng)));
          loteOS.DefinirValor("ORDEMEXEC", tabelas::Valor(s.Ordem));
          // Without a forecast an empty value is stored, so one from an earlier save does not stay
          // behind.
          loteOS.DefinirValor("DATA_HORA_PREVISTA",
                              s.DataHoraPrevista ? tabelas::Valor(*s.DataHoraPrevista) : tabelas::Valor());
          loteOS.Gravar();
        }
      }
      // Sent once per employee, so the order rows go out right after the summary row they refer
      // to.
      loteOS.AplicarAtualizacoes();
    }
  }
  // Services never booked keep their own code (excess 5, address 6, 0 none yet).
  for (const TServicoLote& s : d.Servicos) {
    if (s.Alocado || !localizarOrdem(s.Codigo)) continue;
    loteOS.Editar();
    // A 0 is written as well. It replaces any earlier code, and the next loop can then treat the
    // order as one without an itinerary.
    loteOS.DefinirValor("INCONFORMIDADE", tabelas::Valor(s.Inconformidade));
    loteOS.Gravar();
  }
  // Every order in no itinerary and with no other code.
  for (loteOS.Primeiro(); !loteOS.Eof(); loteOS.Proximo()) {
    const auto& inc = loteOS.ValorCampo("INCONFORMIDADE");
    // An order linked to a summary row, or holding a nonzero code, is left as it is: a 5 stays 5,
    // while null or 0 on an unlinked order becomes kInconformidadeSemItinerario. The loop runs
    // over the table and not over `d.Servicos`, so it also reaches orders that CarregarServicos
    // left out.
    if (!loteOS.ValorCampo("CODIGO_TAB_REP_RESUMO").Nulo() || (!inc.Nulo() && inc.ComoInteiro() != 0)) continue;
    loteOS.Editar();
    loteOS.DefinirValor("INCONFORMIDADE", tabelas::Valor(kInconformidadeSemItinerario));
    loteOS.Gravar();
  }
  loteOS.AplicarAtualizacoes();
  if (!lote.Localizar("CODIGO", {tabelas::Valor(d.CodigoLote)}))
    throw EDatabaseError(fmt::format("O lote {} não foi encontrado", d.CodigoLote));
  lote.Editar();
  // The batch is marked as processed last, so an exception earlier in this function leaves it
  // unmarked.
  lote.DefinirValor("PROCESSADO", tabelas::Valor("T"));
  lote.DefinirValor("CODIGOUSUARIO", tabelas::Valor(d.CodigoUsuario));
  lote.Gravar();
  lote.AplicarAtualizacoes();
}

}  // namespace cliente::roteirizacao::lote
