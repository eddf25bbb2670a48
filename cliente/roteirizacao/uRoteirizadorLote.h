#pragma once
// The distribution screen's loading, address and saving steps over the batch's remote tables,
// without Qt: the order rows read into services of their sectors (deadline defaults, the address
// rewrite, the accepted positions), the address candidates the page and the map service answer,
// the information window's text, and the save of the collaborators' summaries, the orders'
// visiting data and non-conformity codes and the batch as processed.
//
// Units: positions degrees (the tables keep micro-degrees), date-times day counts.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/roteirizacao/uDistribuicaoServicos.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::web {
class GArraySetor;
}

namespace cliente::roteirizacao::lote {

// Non-conformity codes of an order.
inline constexpr int kInconformidadeGeocode = 1;   // position of the one address found
inline constexpr int kInconformidadeCentro = 2;    // parked at its sector's centre
inline constexpr int kInconformidadeExcesso = 5;   // dropped as excess of service
inline constexpr int kInconformidadeEndereco = 6;  // dropped as an address non-conformity
inline constexpr int kInconformidadeSemItinerario = 7;

// A position farther than this from its own sector (rounded metres) goes to treatment.
inline constexpr double kLimiteForaDaArea = 5000;

// "RUA SILVA, JOSE DA" reads "RUA JOSE DA SILVA": the words after the first comma come after the
// first word before it. An address without a comma is kept.
std::string ReescreverEndereco(const std::string& endereco);
// The order's number when it is a whole number, else 0 ("S/N", empty, null).
int NumeroEndereco(const tabelas::Valor& numero);
// Address + ", " + number (+ " " + complement when there is one).
std::string EnderecoCompleto(const std::string& endereco, int numero, const std::string& complemento);
// A missing deadline (0) is the programming date at 23:59:59; a deadline at midnight is its own
// date at 23:59:59; any other is kept.
double PrazoPadrao(double indicador, double dataProgramacao);
// "dd/mm hh:nn", or "dd/mm" for a deadline at 23:59:59.
std::string TextoIndicador(double indicador);
// Accepted without treatment: inside, or less than 5000 m (rounded) from the sector.
bool PosicaoAceita(bool dentro, double metros);
// count + " " + plural, the singular for 1, the "none" text for 0.
std::string TextoContagem(int n, const std::string& plural, const std::string& singular, const std::string& nenhum);

struct TCandidato {
  std::string Texto;
  double Lat = 0, Lng = 0;
};
// The page's answer: entries "address;lat;lng" separated by "%". An entry whose position does not
// read as two finite numbers in range is left out.
std::vector<TCandidato> CandidatosPagina(const std::string& resposta);
// The map service's answer ("" and "null": none): its last character dropped, entries separated
// by ";", fields by ","; street 0, number 1, longitude 2, latitude 3, city 5, state 6. The text is
// street + ", " + number + " " + city + "-" + state. An entry missing fields or whose position does
// not read is left out.
std::vector<TCandidato> CandidatosMapLink(const std::string& resposta);

// Text as the page shows it inside markup: & < > " ' escaped.
std::string EscaparHtml(const std::string& texto);

// One service of the batch (a row of the screen's services table).
struct TServicoLote {
  int Id = 0;
  int Codigo = 0;  // the order's key
  int Ordem = 0;
  std::string CodigoOS, TipoServico, Endereco, EnderecoCompletoTexto, Cidade, UF;
  int Numero = 0;
  std::string Area;  // the sector's identifier
  int AreaCodigo = 0;
  double Lat = 0, Lng = 0;
  std::string Matricula;
  bool SemCoordenadas = false, Ok = false, Alocado = false, Dentro = false;
  double TempoMaxAtend = 0;
  double DataHoraObjetivo = 0;
  std::string DataHoraIndicador;
  std::string AreaGeo;
  int AreaGeoCodigo = 0;
  int Inconformidade = 0;
  std::optional<double> DataHoraPrevista;
};

// The information window's HTML of a service; every value escaped.
std::string DadosInconformidade(const TServicoLote& s);

// One sector of the distribution (a row of the screen's sectors table).
struct TSetorLote {
  int Codigo = 0;
  std::string Descricao, Identificador, Municipio;
  int TotalColaboradores = 0;
  double Lat = 0, Lng = 0;              // meeting point
  double CentroLat = 0, CentroLng = 0;  // 0, 0: the centre of its polygons' bounds
  int Total = 0, TotalOk = 0, TotalFora = 0, TotalSemGeo = 0, TotalGeocode = 0, TotalCorrigido = 0, TotalTratar = 0,
      TotalSobrando = 0;
  double Capacidade = 0, JornadaTotal = 0, JornadaUtilizada = 0;
};

// Deadline defaults written into the order rows (left pending until the save sends them).
void AplicarPrazosPadrao(tabelas::Tabela& loteOS, double dataProgramacao);

// The order rows in deadline order into services of their sectors (`setores` and `mapa` in the
// same order: the map sector i is sector i's polygons). An order of an unknown sector is traced
// and left out; the sectors' counters are added to.
std::vector<TServicoLote> CarregarServicos(tabelas::Tabela& loteOS, std::vector<TSetorLote>& setores,
                                           const web::GArraySetor& mapa,
                                           const std::function<void(const std::string&)>& rastro = {});

// The itinerary change of one collaborator: the services set aside (available) and the
// itinerary's in visiting order, `Atual` the itinerary's current service. A service inserted takes
// the collaborator's registration (also into an empty itinerary) and the next visiting number; a
// service removed loses both and the rest are numbered 1, 2, … again.
struct TEdicaoItinerario {
  std::string Matricula;
  std::vector<TServicoLote> Disponiveis, Selecionados;
  int Atual = 0;

  void Inserir(int disponivel);
  void Remover();
  void Descer();  // the current service one place later
  void Subir();   // the current service one place earlier
  std::string LegendaDisponiveis() const;
  std::string LegendaSelecionados() const;

private:
  void Renumerar();
};

// One collaborator of a sector, as the save walks them.
struct TColaboradorLote {
  int CodigoArea = 0;
  std::string Matricula;
};

struct TDadosSalvar {
  double DataProgramacao = 0;
  int CodigoLote = 0;
  int CodigoUsuario = 0;
  std::vector<TSetorLote> Setores;
  std::vector<TColaboradorLote> Colaboradores;
  std::vector<std::string> MatriculasComItinerario;
  std::vector<TServicoLote> Servicos;  // those of the distribution (dropped ones carry their code)
  std::vector<distribuicao::TExcesso> Excessos;
};

// The save: the orders' pending changes sent; for each sector and each of its collaborators the
// day's older summary rows marked replaced and a new one written, and the collaborator's services
// (when it has an itinerary) write their summary, position, order and predicted arrival; services
// never booked write their code, every order left without a summary or code gets 7; the batch is
// marked processed by the user. `resumo` is "RoteirizadorLote.Resumo" on the server. Each step can
// run again: a save that failed half-way completes when repeated. Throws what the server raises.
void SalvarDistribuicao(const TDadosSalvar& d, tabelas::Tabela& loteOS, tabelas::Tabela& lote, tabelas::Tabela& resumo,
                        const std::function<void(int atual, int total)>& progresso = {},
                        const std::function<void(const std::string&)>& rastro = {});

}  // namespace cliente::roteirizacao::lote
