#include "cliente/relatorios/operacionais/uRotasTabDinamica.h"

#include <algorithm>
#include <cmath>

#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::rotastabdinamica {

namespace {

const plataforma::ConfiguracaoFormatos& Formatos() {
  static const plataforma::ConfiguracaoFormatos f = [] {
    plataforma::ConfiguracaoFormatos c;
    c.SeparadorDecimal = '.';
    c.SeparadorMilhar = ',';
    return c;
  }();
  return f;
}

}  // namespace

std::string StatusDoTipo(const std::string& tipo) {
  if (tipo == "Finalizados") return "FIM";
  if (tipo == "Ativos") return "INI";
  if (tipo == "Pendentes") return "NIN";
  return "";
}

std::string FiltroRotas(const std::string& status, const std::string& busca) {
  const std::string porStatus = status.empty() ? "" : "STATUS = " + tabelas::Citar(status);
  if (busca.empty()) return porStatus;
  const std::string texto = "(SETOR LIKE " + tabelas::CitarContem(busca) + " OR VEICULO_IDENTIFICADOR LIKE " +
                            tabelas::CitarContem(busca) + ")";
  return porStatus.empty() ? texto : porStatus + " AND " + texto;
}

TRelatorioRota MontarRota(const TRota& rota, const std::vector<TRegistro>& registros,
                          const std::function<std::vector<TMacro>(int64_t codigoRegistro)>& macros) {
  TRelatorioRota r;
  int32_t maiorHodometro = 0;
  std::optional<double> fator;
  for (const TRegistro& g : registros) {
    if (g.ValorRetorno.empty()) continue;
    if (g.RegistroMacro < 1) {
      r.NaoVisitados.push_back(g);
      continue;
    }
    r.Visitados.push_back(g);
    const TMacro* anterior = nullptr;
    const auto lista = macros ? macros(g.CodigoRegistro) : std::vector<TMacro>{};
    for (const TMacro& m : lista) {
      TAtividade a;
      a.Macro = m;
      // The first activity at a customer counts from the route's activation and starting odometer.
      a.DataHoraParcial = m.DataHora - (anterior ? anterior->DataHora : rota.DataAtivacao);
      a.HodometroParcial = m.Hodometro - (anterior ? anterior->Hodometro : rota.Hodometro);
      if (m.FatorCalibragem && *m.FatorCalibragem > 0) {
        a.HodometroCalc = std::trunc(m.HodometroPulsos) + (m.Hodometro - m.PulsosAcumulados) / *m.FatorCalibragem;
        a.HodometroCalcParcial = a.HodometroParcial / *m.FatorCalibragem;
        fator = *m.FatorCalibragem;
      }
      maiorHodometro = std::max(maiorHodometro, m.Hodometro);
      r.Atividades.push_back(std::move(a));
      anterior = &m;
    }
  }
  // The visit order (by first macro) against the planned one, step by step.
  std::vector<const TRegistro*> visitas;
  for (const TRegistro& g : registros)
    if (g.DataHora) visitas.push_back(&g);
  std::stable_sort(visitas.begin(), visitas.end(),
                   [](const TRegistro* a, const TRegistro* b) { return *a->DataHora < *b->DataHora; });
  for (size_t i = 0; i < visitas.size() && i < r.Visitados.size(); ++i)
    if (visitas[i]->ValorRetorno != r.Visitados[i].ValorRetorno)
      r.ForaDeOrdem.push_back(
          {rota.Codigo, visitas[i]->TextoDescricaoRelatorio, visitas[i]->ValorRetorno, *visitas[i]->DataHora});
  r.HodometroRel = fator ? (maiorHodometro - rota.Hodometro) / *fator : 0;
  return r;
}

std::string FormatarDistancia(std::optional<double> km) {
  return plataforma::FormatFloat("##0 ", km.value_or(0), Formatos()) + " Km";
}

std::string TextoTempoParcial(double dias) { return plataforma::FormatDateTime("h:nn", dias, Formatos()) + " mim"; }

}  // namespace cliente::rotastabdinamica
