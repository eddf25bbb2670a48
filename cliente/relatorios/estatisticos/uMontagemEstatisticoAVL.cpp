#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace est = estatistica;
using tabelas::TipoCampo;

namespace {

std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The analytic layout's rows of a statistics row, in field order.
enum class TFormato { Km, Hodometro, Velocidade, Duracao, Vezes, Pontuacao };
struct TCampoAnalitico {
  const char* campo;
  const char* rotulo;
  TFormato formato;
};
const TCampoAnalitico kCamposAnaliticos[] = {
    {"KMTOTAL", "Hodômetro", TFormato::Km},
    {"HODOMETROTOTAL", "Hodômetro Total", TFormato::Hodometro},
    {"TEMPOTOTAL_MOTORLIGADO", "Horímetro", TFormato::Duracao},
    {"VELOCIDADEMAXIMA", "Vel. Máxima", TFormato::Velocidade},
    {"TEMPOTOTAL_MOVIMENTO", "Veículo em Movimento", TFormato::Duracao},
    {"TEMPOTOTAL_PARADOPERIODO", "Tempo Total Parado", TFormato::Duracao},
    {"NUMERO_PARKING", "Freio de Estacionamento", TFormato::Vezes},
    {"NUMEROFRENAGEM", "Freio de Pé", TFormato::Vezes},
    {"ANALISEFAIXAVERDE", "Tempo Análise Faixa Verde", TFormato::Duracao},
    {"DENTROFAIXAVERDE", "Tempo Dentro Faixa Verde", TFormato::Duracao},
    {"PONTUACAO", "Pontuação Final", TFormato::Pontuacao},
};

std::string Formatar(TFormato f, double v) {
  switch (f) {
    case TFormato::Km: return plataforma::FormatFloat("", v) + " Km";
    case TFormato::Hodometro: return plataforma::FormatFloat("###,###,##0 Km", v);
    case TFormato::Velocidade: return plataforma::FormatFloat("##0.0 Km/h", v);
    case TFormato::Duracao: return TMontagemEstatisticoAVL::TextoDuracao(v);
    case TFormato::Vezes: return plataforma::FormatFloat("0", v) + " x";
    case TFormato::Pontuacao: return plataforma::FormatFloat("#0.00", std::trunc(v * 100) / 100);
  }
  return "";
}

// A label of the analytic layout, compared ignoring the case of a to z.
std::string ChaveRotulo(const std::string& s) {
  std::string k = s;
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// One statistics row as it is built, by field.
using TLinha = std::map<std::string, double>;

}  // namespace

const std::vector<std::pair<std::string, std::string>>& TMontagemEstatisticoAVL::CamposOrdenacao() {
  static const std::vector<std::pair<std::string, std::string>> campos{
      {"GIROMOTORMEDIO", "Média Giro Motor"},
      {"VELOCIDADEMEDIA", "Vel. Média"},
      {"PFV", "Eficiência Motorista"},
      {"PFO", "Eficiência Operação"},
      {"KMTOTAL", "Hodômetro"},
      {"HODOMETROTOTAL", "Hodômetro Total"},
      {"TEMPOTOTAL_MOTORLIGADO", "Horímetro"},
      {"VELOCIDADEMAXIMA", "Vel. Máxima"},
      {"TEMPOTOTAL_MOVIMENTO", "Veículo em Movimento"},
      {"TEMPOTOTAL_PARADOPERIODO", "Tempo Total Parado"},
      {"NUMERO_PARKING", "Freio de Estacionamento"},
      {"NUMEROFRENAGEM", "Freio de Pé"},
      {"ANALISEFAIXAVERDE", "Tempo Análise Faixa Verde"},
      {"DENTROFAIXAVERDE", "Tempo Dentro Faixa Verde"},
      {"PONTUACAO", "Pontuação Final"}};
  return campos;
}

std::string TMontagemEstatisticoAVL::TextoDuracao(TDateTime v, bool semSegundos) {
  const char* hora = semSegundos ? "hh:nn" : "hh:nn:ss";
  if (v >= 1) return std::to_string(static_cast<int64_t>(std::floor(v))) + "d " + plataforma::FormatDateTime(hora, v);
  return plataforma::FormatDateTime(hora, v);
}

std::string TMontagemEstatisticoAVL::TextoVelocidade(double v, bool porEventos) {
  return plataforma::FormatFloat(porEventos ? "##0.0" : "##0.0 Km/h", v);
}

std::string TMontagemEstatisticoAVL::TextoVezes(const std::string& total) { return total + " x"; }

std::string TMontagemEstatisticoAVL::TextoPercentual(double p) { return plataforma::FormatFloat("##0.0 %", p); }

std::string TMontagemEstatisticoAVL::TextoPercentualEficiencia(double p) {
  return plataforma::FormatFloat("##0.00 %", p);
}

std::string TMontagemEstatisticoAVL::TextoPercentualTempo(double p) { return "(" + TextoPercentual(p) + ")"; }

std::string TMontagemEstatisticoAVL::TextoDecimal(double v) { return plataforma::FormatFloat("#0.00", v); }

std::pair<double, double> TMontagemEstatisticoAVL::FatiasEficiencia(double e) {
  return {est::Arredondar2Par(e), est::Arredondar2Par(100 - e)};
}

std::string TMontagemEstatisticoAVL::RotuloFaixaHorario(TDateTime minimo, TDateTime maximo) {
  return plataforma::FormatDateTime("hh\"h\"", minimo) + " - " + plataforma::FormatDateTime("hh\"h\"", maximo);
}

std::string TMontagemEstatisticoAVL::RotuloFaixaVelocidade(int minimo, int maximo) {
  return std::to_string(minimo) + " - " + std::to_string(maximo);
}

std::string TMontagemEstatisticoAVL::RotuloFaixaGiro(int minimo, int maximo) {
  return std::to_string(minimo / 100) + "-" + std::to_string(maximo / 100);
}

std::pair<std::string, std::string> TMontagemEstatisticoAVL::SplitarLabels(const std::string& texto) {
  std::string t = texto;
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Ten characters, not bytes: an accented letter is one.
  size_t i = 0;
  for (int n = 0; n < 10 && i < t.size(); ++n) {
    ++i;
    while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
  }
  return {t.substr(0, i), t.substr(i)};
}

TMontagemEstatisticoAVL::TMontagemEstatisticoAVL() {
  cdsVeiculos.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                          {"DESCRICAO", TipoCampo::Texto, 150},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"DATAHORA_INICIO", TipoCampo::DataHora},
                          {"DATAHORA_TERMINO", TipoCampo::DataHora},
                          {"PK", TipoCampo::Inteiro},
                          {"IDENTIFICADOR", TipoCampo::Texto, 250},
                          {"ORDENACAO", TipoCampo::Decimal}});
  cdsVeiculos.AdicionarIndice("idxCodigo", "CODIGO");
  cdsVeiculos.AdicionarIndice("idxOrdenacao", "ORDENACAO");
  std::vector<tabelas::DefCampo> e{{"CODIGO", TipoCampo::Inteiro},
                                   {"CODIGOVEICULO", TipoCampo::Inteiro},
                                   {"DATAFECHAMENTO", TipoCampo::DataHora},
                                   {"GIROMOTORMEDIO", TipoCampo::Decimal},
                                   {"PROCESSADO", TipoCampo::Booleano},
                                   {"TEMPOTOTAL_PARADOTRAJETO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PERIODO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_TRAJETO", TipoCampo::DataHora},
                                   {"VELOCIDADEMEDIA", TipoCampo::Decimal},
                                   {"VELOCIDADEPONDERADA", TipoCampo::Decimal},
                                   {"PFV", TipoCampo::Decimal},
                                   {"PFO", TipoCampo::Decimal},
                                   {"PERCENTUAL_HORIMETRO", TipoCampo::Decimal},
                                   {"PERCENTUAL_MOVIMENTO", TipoCampo::Decimal},
                                   {"PERCENTUAL_PARADO", TipoCampo::Decimal},
                                   {"PK", TipoCampo::Inteiro},
                                   {"KMTOTAL", TipoCampo::Decimal},
                                   {"HODOMETROTOTAL", TipoCampo::Decimal},
                                   {"TEMPOTOTAL_MOTORLIGADO", TipoCampo::DataHora},
                                   {"VELOCIDADEMAXIMA", TipoCampo::Inteiro},
                                   {"TEMPOTOTAL_MOVIMENTO", TipoCampo::DataHora},
                                   {"TEMPOTOTAL_PARADOPERIODO", TipoCampo::DataHora},
                                   {"NUMERO_PARKING", TipoCampo::Inteiro},
                                   {"NUMEROFRENAGEM", TipoCampo::Inteiro},
                                   {"ANALISEFAIXAVERDE", TipoCampo::DataHora},
                                   {"DENTROFAIXAVERDE", TipoCampo::DataHora},
                                   {"PONTUACAO", TipoCampo::Decimal}};
  for (int n = 1; n <= kColunasEventosAVL; ++n) {
    e.push_back({"EVENTO_" + std::to_string(n) + "_DESCRICAO", TipoCampo::Texto, n <= 6 ? 100 : 20});
    e.push_back({"EVENTO_" + std::to_string(n) + "_VALOR", TipoCampo::Texto, 20});
  }
  e.push_back({"VEICULO_DESCRICAO", TipoCampo::Texto, 100});
  cdsEstatisticos.CriarLocal(e);
  for (tabelas::Tabela* t : {&cdsEventos, &cdsExcessos}) {
    std::vector<tabelas::DefCampo> c{{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                     {"POSICAO", TipoCampo::Inteiro},
                                     {"IDENTIFICADOR", TipoCampo::Texto, 120},
                                     {"TOTAL", TipoCampo::Inteiro}};
    if (t == &cdsEventos) {
      c.push_back({"TEMPOTOTAL", TipoCampo::DataHora});
    } else {
      for (const char* f : {"PERMITIDO", "REGISTRADO", "EXCEDIDO"}) c.push_back({f, TipoCampo::DataHora});
      c.push_back({"PERCENTUAL", TipoCampo::Decimal});
      c.push_back({"PESO", TipoCampo::Inteiro});
      c.push_back({"DESCONTO", TipoCampo::Decimal});
    }
    c.push_back({"PK", TipoCampo::Inteiro});
    t->CriarLocal(c);
    t->AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;POSICAO");
  }
  for (tabelas::Tabela* t : {&cdsFaixaGiroMotor, &cdsFaixaVelocidade}) {
    t->CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                   {"DESCRICAO", TipoCampo::Texto, 120},
                   {"MINIMO", TipoCampo::Inteiro},
                   {"MAXIMO", TipoCampo::Inteiro},
                   {"TEMPO", TipoCampo::DataHora}});
    t->AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;MINIMO");
  }
  cdsFaixaHorarioMov.CriarLocal({{"CODIGOESTATISTICO", TipoCampo::Inteiro},
                                 {"DESCRICAO", TipoCampo::Texto, 120},
                                 {"MINIMO", TipoCampo::DataHora},
                                 {"MAXIMO", TipoCampo::DataHora},
                                 {"TEMPO", TipoCampo::DataHora},
                                 {"POSICAO", TipoCampo::Inteiro}});
  cdsFaixaHorarioMov.AdicionarIndice("idxCodigo", "CODIGOESTATISTICO;POSICAO;MINIMO");
  cdsDescricao.CriarLocal(
      {{"DESCRICAO", TipoCampo::Texto, 250}, {"PK", TipoCampo::Inteiro}, {"CODIGO", TipoCampo::Inteiro}});
  cdsDescricao.AdicionarIndice("idxCodigo", "CODIGO");
  cdsMontaItens.CriarLocal({{"GERAL", TipoCampo::Texto, 250},
                            {"DATAHORA_INICIO", TipoCampo::DataHora},
                            {"DATAHORA_TERMINO", TipoCampo::DataHora},
                            {"PK", TipoCampo::Inteiro},
                            {"DESCRICAO", TipoCampo::Texto, 250},
                            {"CODIGO", TipoCampo::Inteiro},
                            {"ORDENACAO", TipoCampo::Decimal}});
  cdsMontaItens.AdicionarIndice("idxCodigo", "CODIGO;ORDENACAO");
}

void TMontagemEstatisticoAVL::Esvaziar() {
  EsvaziarLocais({&cdsVeiculos, &cdsEstatisticos, &cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade,
                  &cdsFaixaHorarioMov, &cdsDescricao, &cdsMontaItens});
}

bool TMontagemEstatisticoAVL::Montar(const sdb::ListaEstatisticos& resposta, TVarianteEstatisticoAVL variante,
                                     const std::set<std::string>& escolhidos, const std::string& ordenacao,
                                     const std::function<void(const std::string&)>& aviso) {
  Esvaziar();
  const bool porEventos = variante == TVarianteEstatisticoAVL::SinteticoPorEventos;
  const auto& v = est::VarianteFrota();
  bool algum = false;
  TLote veiculos(cdsVeiculos), estatisticos(cdsEstatisticos), eventos(cdsEventos), excessosT(cdsExcessos),
      giro(cdsFaixaGiroMotor), velocidade(cdsFaixaVelocidade), horario(cdsFaixaHorarioMov), descricao(cdsDescricao),
      itens(cdsMontaItens);
  std::set<std::pair<int32_t, std::string>> rotulos;
  for (int32_t p = 0; p < resposta.GetCount(); ++p) {
    const sdb::TEstatistico* ent = resposta.GetItems(p);
    if (!ent || !ent->Estatisticos || ent->Estatisticos->GetCount() == 0) continue;
    algum = true;
    veiculos.Acrescentar();
    veiculos.DefinirValor("PK", p);
    veiculos.DefinirValor("CODIGO", ent->CodigoVeiculo);
    veiculos.DefinirValor("DESCRICAO", Cortado(ent->Identificador + " - " + ent->Placa + " - " + ent->Veiculo, 150));
    veiculos.DefinirValor("PLACA", Cortado(ent->Placa, 10));
    veiculos.DefinirValor("DATAHORA_INICIO", ent->DataHoraInicio);
    veiculos.DefinirValor("DATAHORA_TERMINO", ent->DataHoraTermino);
    const size_t linhaVeiculo = veiculos.Atual();
    int coluna = 1;
    std::optional<TLinha> ultima;
    for (int32_t k = 0; k < ent->Estatisticos->GetCount(); ++k) {
      const sdb::TEstatisticoDetalhes* d = ent->Estatisticos->GetItems(k);
      if (!d) continue;
      const int64_t codigo = d->Codigo;
      TLinha l{{"GIROMOTORMEDIO", d->GiroMotorMedio},
               {"VELOCIDADEMEDIA", d->VelocidadeMedia},
               {"KMTOTAL", d->KmTotal},
               {"HODOMETROTOTAL", d->HodometroTotal},
               {"VELOCIDADEMAXIMA", d->VelocidadeMaxima},
               {"TEMPOTOTAL_MOVIMENTO", d->TempoTotalMovimento},
               {"NUMEROFRENAGEM", d->NumeroFrenagem},
               {"TEMPOTOTAL_MOTORLIGADO", 0},
               {"TEMPOTOTAL_PARADOPERIODO", 0},
               {"NUMERO_PARKING", 0},
               {"ANALISEFAIXAVERDE", 0},
               {"DENTROFAIXAVERDE", 0},
               {"PERCENTUAL_HORIMETRO", 0},
               {"PERCENTUAL_MOVIMENTO", 0},
               {"PERCENTUAL_PARADO", 0}};
      est::TEventosClassificados c = est::ClassificarEventos(d->Eventos.get(), v);
      l["ANALISEFAIXAVERDE"] = c.AnaliseFaixaVerde;
      l["DENTROFAIXAVERDE"] = c.DentroFaixaVerde;
      if (c.TemFreioEstacionamento) l["NUMERO_PARKING"] = c.FreioEstacionamento;
      if (c.TemHorimetro) {
        const auto h = est::DividirHorimetro(c.MotorLigado, d->TempoTotalMovimento, 0, v);
        l["TEMPOTOTAL_MOTORLIGADO"] = c.MotorLigado;
        l["TEMPOTOTAL_PARADOPERIODO"] = h.ParadoPeriodo;
        l["PERCENTUAL_HORIMETRO"] = h.PercentualHorimetro;
        l["PERCENTUAL_MOVIMENTO"] = h.PercentualMovimento;
        l["PERCENTUAL_PARADO"] = h.PercentualParado;
      }
      // The by-events variant keeps only the chosen sensors and excesses, in arrival order, and
      // names them in its event columns.
      std::vector<est::TExcesso> excessos;
      std::vector<std::tuple<int, std::string, std::string>> colunas;
      const bool semEventos = !d->Eventos || d->Eventos->GetCount() == 0;
      for (const auto& [sensor, i] : c.Ordem) {
        const std::string& id = sensor ? c.Sensores[i].Identificador : c.Excessos[i].Identificador;
        if (porEventos && !est::EventoEscolhido(escolhidos, id)) continue;
        if (sensor) {
          const est::TSensor& s = c.Sensores[i];
          eventos.Acrescentar();
          eventos.DefinirValor("CODIGOESTATISTICO", codigo);
          eventos.DefinirValor("POSICAO", s.Posicao);
          eventos.DefinirValor("IDENTIFICADOR", Cortado(s.Descricao, 120));
          eventos.DefinirValor("TEMPOTOTAL", s.TempoTotal);
          eventos.DefinirValor("TOTAL", s.Total);
          eventos.DefinirValor("PK", p);
        } else {
          excessos.push_back(c.Excessos[i]);
        }
        if (porEventos) {
          // Past the table's last column the further chosen events get none.
          if (coluna <= kColunasEventosAVL)
            colunas.emplace_back(coluna, sensor ? c.Sensores[i].Abreviatura : c.Excessos[i].Abreviatura,
                                 std::to_string(sensor ? c.Sensores[i].Total : c.Excessos[i].Total));
          ++coluna;
        }
      }
      if (semEventos) excessos.emplace_back();
      const double pfv = est::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
      l["PFV"] = pfv;
      l["PFO"] = est::EficienciaOperacao(c.AnaliseFaixaVerde, d->KmTotal, c.MotorLigado);
      l["PONTUACAO"] = est::Pontuar(excessos, c.AnaliseFaixaVerde, pfv, v);
      AcrescentarExcessos(excessosT, excessos, codigo, p);

      estatisticos.Acrescentar();
      estatisticos.DefinirValor("CODIGO", codigo);
      estatisticos.DefinirValor("CODIGOVEICULO", ent->CodigoVeiculo);
      estatisticos.DefinirValor("DATAFECHAMENTO", d->DataPeriodo);
      estatisticos.DefinirValor("PROCESSADO", d->Processado);
      if (porEventos)
        estatisticos.DefinirValor("VEICULO_DESCRICAO",
                                  Cortado(ent->Identificador.empty() ? ent->Placa : ent->Identificador, 100));
      estatisticos.DefinirValor("TEMPOTOTAL_PARADOTRAJETO", d->TempoTotalParadoTrajeto);
      estatisticos.DefinirValor("TEMPOTOTAL_PERIODO", d->TempoTotalPeriodo - est::kSexagesimoSegundo);
      estatisticos.DefinirValor("TEMPOTOTAL_TRAJETO", d->TempoTotalTrajeto);
      estatisticos.DefinirValor("VELOCIDADEPONDERADA", d->VelocidadeMediaPonderada);
      for (const auto& [campo, valor] : l) estatisticos.DefinirValor(campo, valor);
      estatisticos.DefinirValor("PK", p);
      for (const auto& [n, abreviatura, total] : colunas) {
        estatisticos.DefinirValor("EVENTO_" + std::to_string(n) + "_DESCRICAO",
                                  Cortado(abreviatura, n <= 6 ? 100 : 20));
        estatisticos.DefinirValor("EVENTO_" + std::to_string(n) + "_VALOR", total);
      }

      // Bands; the movement hours from the report's start hour first.
      AcrescentarFaixas(giro, d->FaixaGiroMotor.get(), codigo, std::nullopt, std::nullopt);
      AcrescentarFaixas(velocidade, d->FaixaVelocidade.get(), codigo, std::nullopt, std::nullopt);
      AcrescentarFaixas(horario, d->FaixaHorarioMov.get(), codigo, std::nullopt, ent->DataHoraInicio);

      // The analytic layout: a label per row of the vehicle, a cell per row and day.
      auto celula = [&](const std::string& rotulo, const std::string& geral) {
        if (rotulos.emplace(ent->CodigoVeiculo, ChaveRotulo(rotulo)).second) {
          descricao.Acrescentar();
          descricao.DefinirValor("CODIGO", ent->CodigoVeiculo);
          descricao.DefinirValor("DESCRICAO", Cortado(rotulo, 250));
          descricao.DefinirValor("PK", p);
        }
        itens.Acrescentar();
        itens.DefinirValor("DESCRICAO", Cortado(rotulo, 250));
        itens.DefinirValor("GERAL", Cortado(geral, 250));
        itens.DefinirValor("PK", p);
        itens.DefinirValor("CODIGO", ent->CodigoVeiculo);
        itens.DefinirValor("DATAHORA_INICIO", ent->DataHoraInicio);
        itens.DefinirValor("DATAHORA_TERMINO", ent->DataHoraTermino);
        if (!ordenacao.empty() && l.count(ordenacao)) itens.DefinirValor("ORDENACAO", l[ordenacao]);
      };
      for (const TCampoAnalitico& f : kCamposAnaliticos) celula(f.rotulo, Formatar(f.formato, l[f.campo]));
      for (const est::TSensor& s : c.Sensores) {
        if (porEventos && !est::EventoEscolhido(escolhidos, s.Identificador)) continue;
        celula(s.Descricao + " - Horímetro Período", Formatar(TFormato::Duracao, s.TempoTotal));
        celula(s.Descricao + " - Nr de Vezes", Formatar(TFormato::Vezes, s.Total));
      }
      for (const est::TExcesso& x : excessos) celula(x.Descricao + " - Nr Vezes", Formatar(TFormato::Vezes, x.Total));
      ultima = std::move(l);
    }
    // The vehicle's ordering value: the chosen field of its last statistics row.
    if (!ordenacao.empty()) {
      if (ultima && ultima->count(ordenacao) && std::isfinite((*ultima)[ordenacao]))
        veiculos.DefinirEm(linhaVeiculo, "ORDENACAO", (*ultima)[ordenacao]);
      else
        aviso("Não foi possível ordenar pelo campo selecionado");
    }
  }
  for (TLote* l : {&veiculos, &estatisticos, &eventos, &excessosT, &giro, &velocidade, &horario, &descricao, &itens})
    l->Carregar();
  cdsVeiculos.DefinirIndice(ordenacao.empty() ? "idxCodigo" : "idxOrdenacao");
  for (tabelas::Tabela* t : {&cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade, &cdsFaixaHorarioMov,
                             &cdsDescricao, &cdsMontaItens})
    t->DefinirIndice("idxCodigo");
  cdsVeiculos.Primeiro();
  return algum;
}

}  // namespace cliente
