#include "servidores/perifericos/uTunelMQ.h"

#include <algorithm>

#include <fmt/format.h>

#include "servidores/avl/GPSUtils.h"
#include "servidores/perifericos/uCodecPerifericos.h"
#include "servidores/perifericos/uFuncoesPerifericos.h"

using namespace DBDispositivos_Intf;

std::shared_ptr<TThreadProcessador> CriarComandoInterno(TDMControleDispositivo& dm, int64_t codigo,
                                                        const std::string& serie, const std::string& id,
                                                        int32_t periferico, bool iniciar) {
  ListaNovasPendenciasDispositivos l;
  auto& p = l.Add();
  p.Codigo = codigo;
  p.NumeroSerie = serie;
  p.IdentificadorComando = id;
  p.CodigoUsuario = 0;
  p.IdentificadorTecnologia = "10";
  p.IdentificadorDispositivo = std::to_string(periferico);
  dm.ProcessarComando(l, iniciar);
  return dm.ExisteComando(codigo, serie);
}

bool TdmTunelMQ::CodigoAlarme(int codigo) const {
  return std::find(fTipo.CodigosAlarme.begin(), fTipo.CodigosAlarme.end(), codigo) != fTipo.CodigosAlarme.end();
}

void TdmTunelMQ::Acumular(const std::string& serie, const std::string& /*serieMobile*/, const std::string& /*tunel*/,
                          const std::string& info, int64_t codigoComando, const std::string& m, int32_t periferico,
                          const std::string& /*idThread*/) {
  std::string passo;
  auto& log = *fDM.Logger;
  auto registrar = [&](std::string t) {
    passo = std::move(t);
    log.Adicionar(fmt::format("Acumular[{}, {}, {}].{}", serie, codigoComando, periferico, passo), false);
  };
  try {
    registrar("Descartar o Cabeçalho de Resposta");
    const std::string dados = perifericos::DadosAcumular(m);
    registrar("VerificaInfo");
    int32_t atual = 0, total = 0;
    perifericos::LerInformacao(info, atual, total);
    const int cabecalho = m.size() > 1 ? static_cast<unsigned char>(m[1]) : -1;
    registrar("ExisteComando - Cabecalho = " + std::to_string(cabecalho));
    const bool inicioAlarme = atual == 1 && CodigoAlarme(cabecalho);
    auto t = fDM.ExisteComandoAlarme(serie);
    if (!t && !inicioAlarme) t = fDM.ExisteComando(codigoComando, serie);
    if (t) {
      registrar(
          fmt::format("AcumularBaixaHistorico - {} - CodigoComando = {} - Informação = {} - Pct Atual = {} - "
                      "PctTotal = {}",
                      serie, codigoComando, info, atual, total));
      fDM.AcumularBaixaHistorico(codigoComando, *t, serie, dados, total, atual);
      if (codigoComando > 0 && t->CodigoUsuario != 0 && t->CodigoUsuario != 100) {
        registrar("AcumularRemoto(CodigoComando, Dados, Informacao) - " + info);
        uFuncoesPerifericos::AcumularRemoto(fDM.Canal(), codigoComando, info);
      }
      return;
    }
    registrar("Thread Não Existe");
    if (!inicioAlarme) {
      if (fDM.VerificarReplicado(serie) && cabecalho == 8 && atual == 1) {
        if (auto n = CriarComandoInterno(fDM, codigoComando, serie, "220", periferico, true))
          fDM.AcumularBaixaHistorico(codigoComando, *n, serie, dados, total, atual);
      }
      return;
    }
    int64_t codigo = codigoComando;
    t = fDM.ComandoAlarmeOuNovo(serie, [&] {
      // Codes of internal commands come from the core's atomic counter: two packets handled at the
      // same time never get the same one.
      codigo = fDM.ProximoCodigoLocal();
      registrar(fmt::format("Criando Thread Alarmes -> CodigoComando = [{}] -> Informação = {}", codigo, info));
      registrar(fmt::format("ProcessarComando -> CodigoComando={}", codigo));
      auto n = CriarComandoInterno(fDM, codigo, serie, fTipo.ComandoAlarme, periferico, false);
      registrar(std::string("ExisteThread=") + (n ? "True" : "False"));
      return n;
    });
    if (t) fDM.AcumularBaixaHistorico(codigo, *t, serie, dados, total, atual);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, fmt::format("Acumular[{}, {}, {}].{}", serie, codigoComando, periferico, passo),
                             false);
    fDM.CancelaAcumular(codigoComando);
  }
}
