// The integration-service client against a fake integration service (the real one is outside
// the system and not reachable here).
#include <gtest/gtest.h>

#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/IntegradorVarrel_Invk.h"
#include "contrato/ServidorDatasul_Intf_Remoto.h"
#include "contrato/ServidorDatasul_Invk.h"
#include "contrato/Unidades.h"

using namespace std::chrono_literals;
using namespace IntegradorVarrel_Intf;
using namespace ServidorDataBase_Intf;

namespace {

class IntegradorFalso : public IServicoIntegrador {
public:
  std::string ultimo;
  std::unique_ptr<TSetor> GetSetor(const std::string& Controle, const std::string& Identificador) override {
    ultimo = "GetSetor " + Controle + " " + Identificador;
    if (Controle != "RD1") return nullptr;  // unknown control number: none
    // Every argument comes back in the answer, so a lost or swapped one shows.
    auto s = std::make_unique<TSetor>();
    s->Controle = Controle;
    s->GetVeiculo().Identificador = Identificador;
    return s;
  }
  std::string GetMotorista(const std::string& Controle, const std::string& Identificador) override {
    return "Motorista " + Controle + "/" + Identificador;
  }
  std::unique_ptr<TVeiculo> GetVeiculo(const std::string& Identificador, TDateTime Data,
                                       const std::string& Periodo) override {
    ultimo = "GetVeiculo " + Identificador + " " + std::to_string(Data) + " " + Periodo;
    return std::make_unique<TVeiculo>();
  }
  std::unique_ptr<TSetor> GetDadosSetor(const std::string& Controle, TDateTime Data) override {
    auto s = std::make_unique<TSetor>();
    s->Controle = Controle;
    s->DataExecucao = Data;
    return s;
  }
  std::unique_ptr<TListaSetores> GetSetoresPainel(int32_t CodigoEmpresa, TDateTime Data) override {
    auto l = std::make_unique<TListaSetores>();
    for (int i = 0; i < CodigoEmpresa; ++i) l->Add();
    return l;
  }
  bool TemNovaExportacao() override { return true; }
};

class DatasulFalso : public ServidorDatasul_Intf::IServicoDatasul {
public:
  bool EnviarMacrosDatasul() override { return true; }
};

TEST(ClientesIntegracao, IntegradorEDatasulSobreOCanal) {
  contrato::RegistrarUnidades();
  remoto::Servidor sv(remoto::ConfigServidor{});
  auto falso = std::make_shared<IntegradorFalso>();
  TServicoIntegrador_Invoker::Registrar(sv, [falso] { return falso; });
  ServidorDatasul_Intf::TServicoDatasul_Invoker::Registrar(sv, [] { return std::make_shared<DatasulFalso>(); });
  sv.Iniciar();
  remoto::ConfigCanal cc;
  cc.Porta = sv.Porta();
  cc.TempoLimite = 10000ms;  // the application server's request time-out for this service
  remoto::Canal canal(cc);
  sv.Sessoes().ProcurarOuCriar(canal.ClientId());
  TServicoIntegrador_Proxy p(canal);
  auto setor = p.GetSetor("RD1", "V1");
  ASSERT_NE(setor, nullptr);
  EXPECT_EQ(setor->Controle, "RD1");
  EXPECT_EQ(setor->GetVeiculo().Identificador, "V1");
  EXPECT_EQ(p.GetSetor("RD9", "V1"), nullptr);
  EXPECT_EQ(falso->ultimo, "GetSetor RD9 V1");
  p.GetVeiculo("V7", 45000.5, "N");
  EXPECT_EQ(falso->ultimo, "GetVeiculo V7 45000.500000 N");
  EXPECT_EQ(p.GetSetoresPainel(3, 45000)->GetCount(), 3);
  EXPECT_EQ(p.GetMotorista("RD1", "V1"), "Motorista RD1/V1");
  auto dados = p.GetDadosSetor("RD2", 45001.25);
  ASSERT_NE(dados, nullptr);
  EXPECT_EQ(dados->Controle, "RD2");
  EXPECT_EQ(dados->DataExecucao, 45001.25);
  EXPECT_TRUE(p.TemNovaExportacao());
  ServidorDatasul_Intf::TServicoDatasul_Proxy d(canal);
  EXPECT_TRUE(d.EnviarMacrosDatasul());
}

TEST(ClientesIntegracao, ServicoForaDoArFalhaComErroDeCanal) {
  remoto::ConfigCanal cc;
  cc.Porta = 1;  // nothing listens there
  cc.ReconexaoAutomatica = false;
  remoto::Canal canal(cc);
  TServicoIntegrador_Proxy p(canal);
  EXPECT_THROW(p.TemNovaExportacao(), ERONetworkError);
}

}  // namespace
