#include "servidores/dbdispositivos/uProcessarMacros.h"

#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

TProcessarMacros::TProcessarMacros(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar(std::move(nomeClasse), std::move(contexto), tempoEspera) {}

TProcessarMacros::~TProcessarMacros() {
  try {
    std::lock_guard g(mVeiculos_);
    porSerie_.clear();
    veiculos_.clear();
  } catch (const std::exception& e) {
    if (contexto_.LogPrincipal)
      contexto_.LogPrincipal->AdicionarErroCritico(&e, NomeClasse() + " TProcessarMacros.destroy ", false);
  }
}

void TProcessarMacros::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  recarregar_ = true;
}

void TProcessarMacros::Processar() {
  // The request is taken before the read, so that a change of the registry while reading asks
  // for one more reload instead of being lost.
  if (!recarregar_.exchange(false)) return;
  std::vector<PVeiculo> nova;
  try {
    nova = CarregarVeiculos();
  } catch (...) {
    recarregar_ = true;
    throw;
  }
  std::unordered_map<std::string, PVeiculo> indice;
  indice.reserve(nova.size());
  for (const auto& v : nova)
    if (v) indice.emplace(v->NumeroSerie, v);  // the first of a serial stays
  {
    std::lock_guard g(mVeiculos_);
    veiculos_.swap(nova);
    porSerie_.swap(indice);
  }
  ++recargas_;
  AoCarregarVeiculos();
  // The old records go here, unless someone still holds one.
}

TProcessarMacros::PVeiculo TProcessarMacros::BuscarVeiculo(const std::string& numeroSerie) const {
  std::lock_guard g(mVeiculos_);
  if (porSerie_.empty()) return nullptr;
  const auto it = porSerie_.find(numeroSerie);
  return it == porSerie_.end() ? nullptr : it->second;
}

size_t TProcessarMacros::QuantidadeVeiculos() const {
  std::lock_guard g(mVeiculos_);
  return veiculos_.size();
}

std::vector<TProcessarMacros::PVeiculo> TProcessarMacros::Veiculos() const {
  std::lock_guard g(mVeiculos_);
  return veiculos_;
}

void TProcessarMacros::AtualizarVeiculos() {
  if (recarregar_.exchange(true)) return;
  Acordar();
}

void TProcessarMacros::InformarStatusSetor(int32_t codigoVeiculo, int32_t codigoDispositivo, int32_t codigoStatus,
                                           int32_t latitude, int32_t longitude, TDateTime dataHora,
                                           TDateTime dataHoraGMT, const std::string& numeroSerie,
                                           const std::string& controle, const std::string& identificadorVeiculo,
                                           const std::string& descricao, const std::string& tipo,
                                           std::shared_ptr<void> conclusao) {
  ServidorDataBase_Intf::TSetor setor;
  auto& v = setor.GetVeiculo();
  v.Codigo = codigoVeiculo;
  v.CodigoDispositivoApontamento = codigoDispositivo;
  v.Identificador = identificadorVeiculo;
  v.NumeroSerie = numeroSerie;
  v.Latitude = static_cast<double>(latitude);
  v.Longitude = static_cast<double>(longitude);
  v.DataHora = dataHora;
  v.DataHoraGMT = dataHoraGMT;
  setor.Controle = controle;
  setor.GetStatus().Codigo = codigoStatus;
  if (!descricao.empty()) setor.Descricao = descricao;
  if (!tipo.empty()) setor.Tipo = tipo;
  if (auto cmd = Registro().CMD()) cmd->ProcessarSetores(setor, std::move(conclusao));
}

}  // namespace dbd
