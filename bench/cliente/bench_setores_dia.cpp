// The sector tracking screen's day rules on their tables, no server: the grid's row filter as the
// filter controls build it over 2,000 sector rows (expression, filtered view, a read of each row
// that passes, view off) beside the table engine evaluating the same expression over the same
// values alone; and the loading of 1,000 day rows into the grid (duplicates, options, statuses,
// conversions) beside copying the same rows into a table alone. Paired passes, alternated; each
// ratio is the median of 5 paired ratios. Run the program 3 times and quote the medians.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/setores/uSetoresDia.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

const char* kTipos[] = {"COLETA", "VARRICAO"};
const char* kMacros[] = {"A", "B", "C", "D'AGUA", "E"};
const char* kSituacoes[] = {"ATIVO", "AGUARDANDO", "EXECUTADO"};
const char* kStatus[] = {"EM ROTA", "DESCARGA", "FIM", ""};

void Grade(Tabela& t, int n) {
  t.CriarLocal(CamposSetores());
  for (int i = 0; i < n; ++i) {
    t.Acrescentar();
    t.DefinirValor("Codigo", i);
    t.DefinirValor("CodigoSetor", 1000 + i);
    t.DefinirValor("Tipo", kTipos[i % 2]);
    t.DefinirValor("MacroSetor", kMacros[i % 5]);
    t.DefinirValor("Situacao", kSituacoes[i % 3]);
    t.DefinirValor("Status", kStatus[i % 4]);
    t.DefinirValor("Setor", "SETOR " + std::to_string(i));
    t.Gravar();
  }
}

// The day rows' values, in the fields' order: every third sector runs, with a vehicle.
std::vector<std::vector<Valor>> LinhasDia(const std::vector<tabelas::DefCampo>& campos, int n) {
  std::vector<std::vector<Valor>> r;
  for (int i = 0; i < n; ++i) {
    std::vector<Valor> l(campos.size());
    const auto def = [&](const char* c, Valor v) { l[static_cast<size_t>(tabelas::IndiceCampo(campos, c))] = v; };
    const bool corre = i % 3 == 0;
    def("CODIGOGRUPO", 1), def("GRUPO", "G"), def("CODIGOSETOR", 1000 + i), def("SETOR", "SETOR " + std::to_string(i));
    def("COR_SETOR", 255), def("CODIGOMACROSETOR", i % 5), def("MACROSETOR", kMacros[i % 5]), def("CODIGOTIPO", i % 2);
    def("TIPO", kTipos[i % 2]), def("CODIGOOPERACAO", 1), def("OPERACAO", "OP"), def("AGENDA", "DIARIA");
    def("TURNO", "MANHA"), def("COR_TURNO", "65535"), def("COR_MIN_ALARMEMACROS", "clRed");
    def("COR_MAX_ALARMEMACROS", "16711680"), def("SITUACAO", corre ? "ATIVO" : "AGUARDANDO");
    def("TOTAL_PACMAN", 8), def("CUMPRIDOS_PACMAN", 3);
    if (corre) {
      def("CONTROLE", std::to_string(7000 + i)), def("CODIGOVEICULO", i), def("VEICULO", "V" + std::to_string(i));
      def("CODIGOSTATUS", 20 + i % 4), def("STATUS", kStatus[i % 3]), def("COR", 65280);
      def("VERIFICA_PERIODICO_FORA", "T"), def("COR_PERIODICO_FORA", "255"), def("STATUS_IGNICAO", "L");
      def("LATITUDE", -23500000), def("LONGITUDE", -46600000), def("ALARMES_PENDENTES", 1), def("ALARMES_TRATANDO", 0);
      def("DATAHORA", 46000.5), def("ULTIMO_EVENTO", 46000.4);
    }
    r.push_back(std::move(l));
  }
  return r;
}

void Copiar(Tabela& t, const std::vector<tabelas::DefCampo>& campos, const std::vector<std::vector<Valor>>& linhas) {
  for (const auto& l : linhas) {
    t.Acrescentar();
    for (size_t i = 0; i < campos.size(); ++i)
      if (!l[i].Nulo()) t.DefinirValor(campos[i].Nome, l[i]);
    t.Gravar();
  }
}

struct TPar {
  double Tela, Sozinho, Razao;
};
// Alternated, so a busy machine weighs on both alike.
template <typename A, typename B>
TPar Parear(A a, B b) {
  std::vector<double> ta, tb, razao;
  for (int i = 0; i < 5; ++i) {
    ta.push_back(a());
    tb.push_back(b());
    razao.push_back(ta.back() / tb.back());
  }
  return {bench::Mediana(ta), bench::Mediana(tb), bench::Mediana(razao)};
}

}  // namespace

int main() {
  // ---- the row filter
  Tabela grade("cdsSetores");
  Grade(grade, 2000);
  const TFiltroSetores controles{"coleta", "MACRO SETOR",          false,    {"A", "C", "D'AGUA"},
                                 false,    {"ATIVO", "EXECUTADO"}, "EM ROTA"};
  const std::string expressao = ExpressaoFiltro(controles);
  std::vector<std::vector<Valor>> valores;
  for (grade.Primeiro(); !grade.Eof(); grade.Proximo()) {
    std::vector<Valor> l;
    for (size_t i = 0; i < grade.Campos().size(); ++i) l.push_back(grade.ValorCampo(static_cast<int>(i)));
    valores.push_back(std::move(l));
  }
  std::vector<const Valor*> ptrs;
  for (const auto& l : valores) ptrs.push_back(l.data());
  constexpr int kVarreduras = 50;
  size_t passamTela = 0, passamMotor = 0;
  const auto tela = [&] {
    const long long t0 = bench::AgoraNs();
    for (int v = 0; v < kVarreduras; ++v) {
      grade.DefinirFiltro(ExpressaoFiltro(controles));
      grade.DefinirFiltrado(true);
      size_t n = 0;
      for (grade.Primeiro(); !grade.Eof(); grade.Proximo()) n += grade.ValorCampo("CodigoSetor").PI() != nullptr;
      passamTela = n;
      grade.DefinirFiltrado(false);
    }
    return (bench::AgoraNs() - t0) / 1e6 / kVarreduras;
  };
  const auto motor = [&] {
    const long long t0 = bench::AgoraNs();
    std::vector<uint32_t> aceitas;
    for (int v = 0; v < kVarreduras; ++v) {
      const auto f = tabelas::Filtro::Compilar(expressao, grade.Campos());
      aceitas.clear();
      f.Selecionar(ptrs.data(), ptrs.size(), aceitas);
      passamMotor = aceitas.size();
    }
    return (bench::AgoraNs() - t0) / 1e6 / kVarreduras;
  };
  const TPar filtro = Parear(tela, motor);
  if (passamTela != passamMotor) {
    std::fprintf(stderr, "the grid and the engine disagree: %zu vs %zu rows\n", passamTela, passamMotor);
    return 1;
  }
  std::printf(
      "row filter over 2,000 sector rows: %.3f ms per application; engine alone %.3f ms; ratio %.2f "
      "(median of 5 paired runs; %zu rows pass)\n",
      filtro.Tela, filtro.Sozinho, filtro.Razao, passamTela);

  // ---- the loading
  const auto campos = teste_setores::CamposDia();
  const auto linhas = LinhasDia(campos, 1000);
  int carregados = 0;
  const auto carregar = [&] {
    Tabela dia("RastreamentoSetores.Setores"), setores("cdsSetores"), opcoes("cdsOpcoesFiltro"), status("cdsStatus");
    dia.CriarLocal(campos);
    Copiar(dia, campos, linhas);
    setores.CriarLocal(CamposSetores());
    opcoes.CriarLocal(CamposOpcoesFiltro());
    CriarTabelaStatus(status);
    const long long t0 = bench::AgoraNs();
    TCargaSetores c{dia, setores, opcoes, status, 46000, true, {}, [] {}, {}};
    carregados = CarregarSetores(c);
    DefinirOrdem(setores, "Setor", false);
    return (bench::AgoraNs() - t0) / 1e6;
  };
  const auto copiar = [&] {
    Tabela dia("RastreamentoSetores.Setores");
    dia.CriarLocal(campos);
    const long long t0 = bench::AgoraNs();
    Copiar(dia, campos, linhas);
    return (bench::AgoraNs() - t0) / 1e6;
  };
  const TPar carga = Parear(carregar, copiar);
  std::printf(
      "loading 1,000 day rows into the grid: %.2f ms; copying the same rows alone %.2f ms; ratio %.2f "
      "(median of 5 paired runs; %d rows)\n",
      carga.Tela, carga.Sozinho, carga.Razao, carregados);
  return 0;
}
