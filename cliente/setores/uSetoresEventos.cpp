/*
 * Applies pushed updates to the sector tracking grid and derives the texts and decisions that go
 * with them. Days are compared as the whole part of a TDateTime, so the time of day does not
 * count. AtualizarCumprimentoGrade narrows the grid to one sector while it writes and relies on
 * TEstadoGrade to bring the user's view back when it returns or throws. EventoDeOutroDia moves the
 * grid's cursor for a lookup and puts it back itself. TAlertasAlarmes is the one piece that
 * remembers anything between calls.
 */
#include "cliente/setores/uSetoresEventos.h"

#include "cliente/setores/uSetoresDia.h"

#include <cmath>

#include <fmt/format.h>

namespace cliente::setores {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Restores the grid's filter, order and row when a pass over some of its rows ends.
class TEstadoGrade {
public:
  // Takes its snapshot before the caller changes anything, so it must be constructed ahead of the
  // first DefinirFiltro or DefinirIndice. Marker 0 stands for an empty grid.
  explicit TEstadoGrade(Tabela& t)
      : t_(t),
        filtro_(t.Filtro()),
        filtrado_(t.Filtrado()),
        ordem_(t.Ordenacao()),
        indice_(t.Indice()),
        marcador_(t.Vazia() ? 0 : t.MarcadorAtual()) {}
  ~TEstadoGrade() {
    try {
      t_.DefinirFiltro(filtro_);
      t_.DefinirFiltrado(filtrado_);
      // A named index takes precedence over the field order. The marker comes last, once the rows
      // are back under their old filter and order.
      if (!indice_.empty())
        t_.DefinirIndice(indice_);
      else
        t_.OrdenarPor(ordem_);
      if (marcador_) t_.IrParaMarcador(marcador_);
    } catch (...) {
      // the grid stays as the pass left it
    }
  }

private:
  Tabela& t_;
  std::string filtro_;
  bool filtrado_;
  std::vector<tabelas::CampoIndice> ordem_;
  std::string indice_;
  tabelas::Marcador marcador_;
};

}  // namespace

TDateTime DiaDaCorrida(const sdb::TSetor& setor, TDateTime hoje) {
  // A TDateTime counts days, with the time as its fraction: 45000.75 becomes day 45000. A result
  // of 0 means no planned time.
  const TDateTime dia = std::floor(setor.DataHoraPrevisto);
  return dia == 0 ? std::floor(hoje) : dia;
}

bool EventoDeOutroDia(Tabela& grade, const sdb::TSetor& setor, TDateTime dataTela, TDateTime hoje) {
  if (DiaDaCorrida(setor, hoje) == std::floor(dataTela)) return false;
  const tabelas::Marcador m = grade.Vazia() ? 0 : grade.MarcadorAtual();
  const bool achou = grade.Localizar("CodigoVeiculo", {Valor(setor.GetVeiculo().Codigo)});
  const bool outro = achou && grade.ValorCampo("Controle").ComoTexto() != setor.Controle;
  if (m) grade.IrParaMarcador(m);
  return outro;
}

int AtualizarCumprimentoGrade(Tabela& grade, const sdb::TSetorCumprimentoPacman& c, TDateTime dataTela,
                              const std::function<void(const std::string&)>& log) {
  TEstadoGrade estado(grade);
  grade.DefinirIndice("");
  grade.DefinirFiltro("CodigoSetor = " + std::to_string(c.CodigoSetor));
  grade.DefinirFiltrado(true);
  int n = 0;
  if (!CumprimentoDoDia(dataTela, c.DataHora)) return n;
  for (grade.Primeiro(); !grade.Eof(); grade.Proximo()) {
    if (log) log(fmt::format("Atualizando porcentagem ({:f}) do Setor ({})", c.Porcentagem, c.Descricao));
    grade.Editar();
    grade.DefinirValor("Concluído", c.Porcentagem);
    grade.Gravar();
    ++n;
    if (log)
      log(fmt::format("Atualizado porcentagem ({:f}) do Setor ({})", grade.ValorCampo("Concluído").ComoDecimal(),
                      grade.ValorCampo("Setor").ComoTexto()));
  }
  return n;
}

std::string TextoIgnicaoVeiculo(const std::string& conectado, const std::string& ignicao) {
  if (conectado == "F") return "Desconhecida";
  return ignicao == "L" ? "Ligada" : "Desligada";
}

std::string TextoAlarmesLinha(int64_t nrAlarmes, bool tratando) {
  if (nrAlarmes < 1) return "Normal";
  return tratando ? fmt::format("{} Em Tratamento", nrAlarmes) : fmt::format("{} Pendentes", nrAlarmes);
}

// The user's setting is tested before the insert, so an alarm that arrives with events off is not
// noted and can still alert later. One from another day is noted and returns false, as does its
// next arrival.
bool TAlertasAlarmes::Alertar(int64_t codigo, TDateTime dataHora, TDateTime hoje, bool eventosVeiculos) {
  if (!eventosVeiculos || !fAlertados.insert(codigo).second) return false;
  return std::floor(dataHora) == std::floor(hoje);
}

}  // namespace cliente::setores
