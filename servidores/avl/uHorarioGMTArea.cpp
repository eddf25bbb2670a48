#include "servidores/avl/uHorarioGMTArea.h"

#include <algorithm>

#include <fmt/format.h>

#include "servidores/avl/GPSUtils.h"

using namespace DBDispositivos_Intf;

namespace {
struct TPontoMicrograus {
  int32_t Latitude;
  int32_t Longitude;
};

GPolygon PoligonoDaArea(const ListaPontosLatLon* pontos) {
  std::vector<TPontoMicrograus> v;
  if (pontos)
    for (int i = 0; i < pontos->GetCount(); ++i)
      if (const TPontoLatLon* p = pontos->GetItems(i)) v.push_back({p->Latitude, p->Longitude});
  return GPolygon(v, L"");
}
}  // namespace

THorarioGMTArea::THorarioGMTArea(const TGMT& origem, TNorvaleLogger* logger, int16_t fusoHorarioPadrao)
    : fLogger(logger), fFusoHorarioPadrao(fusoHorarioPadrao) {
  if (origem.ListaVeiculos) {
    const auto& l = *origem.ListaVeiculos;
    for (int i = 0; i < l.GetCount(); ++i) {
      const TVeiculoFusoHorario* v = l.GetItems(i);
      if (!v) continue;
      fVeiculos.push_back({v->NumeroSerie, v->CodigoEmpresa, v->FusoHorarioOficial, v->FusoHorarioVerao,
                           v->HorarioVeraoInicioAVL, v->HorarioVeraoFimAVL, v->UsarGMTOperacao});
      fIndiceVeiculos.emplace(v->NumeroSerie, fVeiculos.size() - 1);
    }
  }
  if (origem.ListaEmpresas) {
    const auto& l = *origem.ListaEmpresas;
    for (int i = 0; i < l.GetCount(); ++i) {
      const TEmpresaFusoHorario* e = l.GetItems(i);
      if (!e) continue;
      TEmpresaFuso emp{e->Codigo, e->FusoDefault, {}};
      if (e->Fusos) {
        for (int k = 0; k < e->Fusos->GetCount(); ++k) {
          const TFusos* f = e->Fusos->GetItems(k);
          if (!f) continue;
          emp.Fusos.push_back({f->DataHoraInicio, f->DataHoraFim, f->Fuso, PoligonoDaArea(f->ListaPontos.get())});
        }
      }
      fEmpresas.push_back(std::move(emp));
      fIndiceEmpresas.emplace(e->Codigo, fEmpresas.size() - 1);
    }
  }
}

int THorarioGMTArea::GMTAplicado(const std::string& numeroSerie, int32_t lat, int32_t lon, int tipo,
                                 TDateTime dataHora) const {
  const bool logar = fLogger && fLogger->LogLevel() >= stDebug;
  auto linha = [&](const char* modo, const std::string& serie, int r) {
    if (!logar) return;
    fLogger->Adicionar(
        fmt::format("[{}] THorarioGMTArea.GMTAplicado[{}] {} -> [{}] às {} [{:.6f} {:.6f}] = {}", numeroSerie,
                    NomeTipoInformacao(tipo), modo, serie, plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", dataHora),
                    lat / 1e6, lon / 1e6, r),
        false);
  };
  auto iv = fIndiceVeiculos.find(numeroSerie);
  if (iv == fIndiceVeiculos.end()) {
    if (logar)
      fLogger->Adicionar(
          fmt::format("[{}] THorarioGMTArea.GMTAplicado[{}] VEÍCULO NÃO ENCONTRADO -> [] às {} [{:.6f} {:.6f}] = {} "
                      "<Fuso Horário Padrão Servidor>",
                      numeroSerie, NomeTipoInformacao(tipo),
                      plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", dataHora), lat / 1e6, lon / 1e6,
                      fFusoHorarioPadrao),
          false);
    return fFusoHorarioPadrao;
  }
  const TVeiculoFuso& v = fVeiculos[iv->second];
  if (v.UsarGMTOperacao) {
    int r = (v.HorarioVeraoInicioAVL >= dataHora || dataHora >= v.HorarioVeraoFimAVL) ? v.FusoHorarioOficial
                                                                                      : v.FusoHorarioVerao;
    linha("OPERAÇÃO", v.NumeroSerie, r);
    return r;
  }
  auto ie = fIndiceEmpresas.find(v.CodigoEmpresa);
  if (ie == fIndiceEmpresas.end()) {
    if (logar)
      fLogger->Adicionar(fmt::format("[{}] THorarioGMTArea.GMTAplicado[{}] EMPRESA NÃO ENCONTRADA: [{}] -> [{}] às {} "
                                     "[{:.6f} {:.6f}] = {} <Fuso Horário Padrão Servidor>",
                                     numeroSerie, NomeTipoInformacao(tipo), v.CodigoEmpresa, v.NumeroSerie,
                                     plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", dataHora), lat / 1e6, lon / 1e6,
                                     fFusoHorarioPadrao),
                         false);
    return fFusoHorarioPadrao;
  }
  const TEmpresaFuso& e = fEmpresas[ie->second];
  for (const TFusosArea& a : e.Fusos) {
    bool periodo = a.DataHoraInicio < dataHora && dataHora < a.DataHoraFim;
    if ((periodo || a.DataHoraInicio == 0) && a.Contem(lat, lon)) {
      linha("MAPA", v.NumeroSerie, a.Fuso);
      return a.Fuso;
    }
  }
  linha("DEFAULT EMPRESA", v.NumeroSerie, e.FusoDefault);
  return e.FusoDefault;
}

std::string THorarioGMTArea::Resumo() const {
  return fmt::format("{:02d} Empresas e {:02d} Veículos", fEmpresas.size(), fVeiculos.size());
}
