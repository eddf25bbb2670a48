/*
 * Holds a driver roster as two local tables, one row per trip and one per distinct driver, and
 * tracks which drivers are ticked. Carregar replaces both tables, Alternar, SelecionarTodos and
 * Limpar change the ticks, and Requisicao turns the ticked drivers' trips into a request list. The
 * vector selecao_ decides who is ticked; the SELECIONADO column repeats it and is not read here,
 * so the two must change together. The text in MOTORISTA is the key that joins both tables and the
 * vector.
 */
#include "cliente/relatorios/estatisticos/uEscalaIntegracao.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// A row's tick.
void Definir(tabelas::Tabela& t, int linha, const char* marca) {
  // The edit applies to the current record, so the row is made current first; rows count from 1.
  t.IrParaRegistro(linha);
  t.Editar();
  t.DefinirValor("SELECIONADO", marca);
  t.Gravar();
}

}  // namespace

TEscalaIntegracao::TEscalaIntegracao() : cdsVeiculosTodos("cdsVeiculosTodos"), cdsVeiculosGrupos("cdsVeiculosGrupos") {
  cdsVeiculosTodos.CriarLocal({{"SELECIONADO", TipoCampo::Texto, 1},
                               {"MOTORISTA", TipoCampo::Texto, 50},
                               {"VEICULO", TipoCampo::Texto, 50},
                               {"DATAHORA_INI", TipoCampo::DataHora},
                               {"DATAHORA_FIM", TipoCampo::DataHora},
                               {"MOTORISTA_NOME", TipoCampo::Texto, 150}});
  tabelas::DefCampo marca{"SELECIONADO", TipoCampo::Texto, 1};
  marca.Rotulo = "   ";
  marca.Largura = 3;
  tabelas::DefCampo motorista{"MOTORISTA", TipoCampo::Texto, 50};
  motorista.Rotulo = "Motorista";
  motorista.Largura = 20;
  tabelas::DefCampo nome{"MOTORISTA_NOME", TipoCampo::Texto, 150};
  nome.Rotulo = "Nome";
  nome.Largura = 50;
  cdsVeiculosGrupos.CriarLocal({marca, motorista, nome});
}

// Hours become fractions of a day added to the whole date: 8 to 17 gives a start at 08:00 and an
// end of 18 * 60 + 59 = 1139 minutes, which is 18:59.
relatorios::TPeriodo TEscalaIntegracao::PeriodoEscala(const relatorios::THoras& h) {
  // Held at 23 so the end stays within its own date: end hours 22 and 23 both give 23:59.
  const int fim = h.HoraFinal < 23 ? h.HoraFinal + 1 : 23;
  return {std::floor(h.DataInicial) + h.HoraInicial / 24.0, std::floor(h.DataFinal) + (fim * 60 + 59) / 1440.0};
}

// A null roster without an error counts as an empty answer: both tables end up empty and the
// result is true.
bool TEscalaIntegracao::Carregar(const sdb::ListaMotoristasIntegracao* roster, const std::string& erro) {
  Limpar();
  if (!erro.empty()) return false;
  TLote viagens(cdsVeiculosTodos), motoristas(cdsVeiculosGrupos);
  std::set<std::string> vistos;
  auto cortado = [](const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; };
  for (int32_t i = 0; roster && i < roster->GetCount(); ++i) {
    const sdb::TMotoristasIntegracao* m = roster->GetItems(i);
    if (!m) continue;
    viagens.Acrescentar();
    viagens.DefinirValor("MOTORISTA", cortado(m->Motorista, 50));
    viagens.DefinirValor("MOTORISTA_NOME", cortado(m->MotoristaNome, 150));
    viagens.DefinirValor("VEICULO", cortado(m->Veiculo, 50));
    viagens.DefinirValor("DATAHORA_INI", m->DataHora_Ini);
    // The trip's statistics are asked an hour past its return.
    viagens.DefinirValor("DATAHORA_FIM", m->DataHora_Fim + 1.0 / 24);
    // A driver's first trip supplies the name. Comparing the cut text keeps the key equal to the
    // one in the trip rows; codes alike in their first 50 bytes become one driver.
    if (vistos.insert(cortado(m->Motorista, 50)).second) {
      motoristas.Acrescentar();
      motoristas.DefinirValor("MOTORISTA", cortado(m->Motorista, 50));
      motoristas.DefinirValor("MOTORISTA_NOME", cortado(m->MotoristaNome, 150));
    }
  }
  viagens.Carregar();
  motoristas.Carregar();
  cdsVeiculosGrupos.OrdenarPor("MOTORISTA");
  return true;
}

bool TEscalaIntegracao::Selecionado(const std::string& motorista) const {
  return std::find(selecao_.begin(), selecao_.end(), motorista) != selecao_.end();
}

// Writes the column only; the callers keep selecao_ in step. The tick is not the sort field, so
// row numbers hold while the loop edits.
void TEscalaIntegracao::Marcar(const std::string& motorista, bool marcado) {
  for (tabelas::Tabela* t : {&cdsVeiculosGrupos, &cdsVeiculosTodos}) {
    const int cm = t->IndiceCampo("MOTORISTA");
    for (int i = 1; i <= t->QuantidadeRegistros(); ++i)
      if (t->ValorNaLinha(i, cm).ComoTexto() == motorista) Definir(*t, i, marcado ? "T" : "F");
  }
}

void TEscalaIntegracao::Alternar(const std::string& motorista) {
  const auto it = std::find(selecao_.begin(), selecao_.end(), motorista);
  const bool marcar = it == selecao_.end();
  if (marcar)
    selecao_.push_back(motorista);
  else
    selecao_.erase(it);
  Marcar(motorista, marcar);
}

void TEscalaIntegracao::SelecionarTodos() {
  const int n = cdsVeiculosGrupos.QuantidadeRegistros();
  // Drivers are distinct in both places, so equal counts mean all are ticked: with 2 of 3 ticked
  // the call ticks all 3, with 3 of 3 it leaves none. The count must be taken before Limpar
  // empties the vector.
  const bool todos = static_cast<int>(selecao_.size()) == n;
  Limpar();
  if (todos) return;
  const int cm = cdsVeiculosGrupos.IndiceCampo("MOTORISTA");
  for (int i = 1; i <= n; ++i) {
    const std::string m = cdsVeiculosGrupos.ValorNaLinha(i, cm).ComoTexto();
    selecao_.push_back(m);
    Marcar(m, true);
  }
}

void TEscalaIntegracao::Limpar() {
  selecao_.clear();
  for (tabelas::Tabela* t : {&cdsVeiculosGrupos, &cdsVeiculosTodos}) {
    for (int i = 1; i <= t->QuantidadeRegistros(); ++i) Definir(*t, i, "F");
  }
}

std::string TEscalaIntegracao::NomeMotorista(const std::string& motorista) const {
  const int cm = cdsVeiculosGrupos.IndiceCampo("MOTORISTA"), cn = cdsVeiculosGrupos.IndiceCampo("MOTORISTA_NOME");
  for (int i = 1; i <= cdsVeiculosGrupos.QuantidadeRegistros(); ++i)
    if (cdsVeiculosGrupos.ValorNaLinha(i, cm).ComoTexto() == motorista) {
      // A null name gives the same empty text as a driver who is not listed.
      const auto& v = cdsVeiculosGrupos.ValorNaLinha(i, cn);
      return v.Nulo() ? std::string() : v.ComoTexto();
    }
  return {};
}

// The caller owns the list, which is empty, not null, when nothing matches.
std::unique_ptr<sdb::ListaVeiculosEstatistico> TEscalaIntegracao::Requisicao(
    const std::function<std::optional<TVeiculoEscala>(const std::string&)>& buscar) const {
  auto lista = std::make_unique<sdb::ListaVeiculosEstatistico>();
  const int gm = cdsVeiculosGrupos.IndiceCampo("MOTORISTA");
  const int tm = cdsVeiculosTodos.IndiceCampo("MOTORISTA"), tv = cdsVeiculosTodos.IndiceCampo("VEICULO"),
            ti = cdsVeiculosTodos.IndiceCampo("DATAHORA_INI"), tf = cdsVeiculosTodos.IndiceCampo("DATAHORA_FIM");
  for (int g = 1; g <= cdsVeiculosGrupos.QuantidadeRegistros(); ++g) {
    const std::string motorista = cdsVeiculosGrupos.ValorNaLinha(g, gm).ComoTexto();
    if (!Selecionado(motorista)) continue;
    for (int t = 1; t <= cdsVeiculosTodos.QuantidadeRegistros(); ++t) {
      if (cdsVeiculosTodos.ValorNaLinha(t, tm).ComoTexto() != motorista) continue;
      const std::string identificador = cdsVeiculosTodos.ValorNaLinha(t, tv).ComoTexto();
      const auto veiculo = buscar(identificador);
      // Tested before Add, so a trip without a vehicle leaves no blank item behind.
      if (!veiculo) continue;
      auto& e = lista->Add();
      e.CodigoDispositivo = veiculo->CodigoDispositivo;
      // Two base classes each have a CodigoOperacao, so the name must be qualified, and both get
      // the same value.
      e.TVeiculosEstatistico::CodigoOperacao = veiculo->CodigoOperacao;
      e.TVeiculos::CodigoOperacao = veiculo->CodigoOperacao;
      e.CodigoVeiculo = veiculo->CodigoVeiculo;
      e.Placa = veiculo->Placa;
      e.Identificador = identificador;
      e.Motorista = motorista;
      e.DataHoraInicio = cdsVeiculosTodos.ValorNaLinha(t, ti).ComoDecimal();
      // Already holds the extra hour that Carregar added; adding it here would count it twice.
      e.DataHoraFim = cdsVeiculosTodos.ValorNaLinha(t, tf).ComoDecimal();
    }
  }
  return lista;
}

}  // namespace cliente
