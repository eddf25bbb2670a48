// TServicoQuorel.
#include "servidores/dbclient/servicos/ServicoQuorel_Impl.h"

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

std::unique_ptr<sdb::ArrayOlhoVivo> TServicoQuorel::getOlhoVivo() {
  std::string passo = "Iniciar Conexão";
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    passo = "Criar ArrayOlhoVivo";
    auto lista = std::make_unique<sdb::ArrayOlhoVivo>();
    passo = "Criar qryResultado";
    const auto* ds = tabelas::Catalogo::Embutido().Dataset("RegistrosOlhoVivo");
    if (!ds) throw plataforma::bd::EBancoDados("RegistrosOlhoVivo não está no catálogo");
    plataforma::bd::TComando q(t, ds->Sql);
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", 0));
    q.Executar();
    passo = "Criar vetor OlhoVivo";
    while (q.Proximo()) {
      auto texto = [&](const char* n) { return q.Campo(n).AsString(); };
      if (texto("NUMERO_SERIE").empty()) continue;
      auto& r = lista->Add();
      r.CODIGO = q.Campo("CODIGO").AsInteger();
      r.NUMERO_SERIE = texto("NUMERO_SERIE");
      r.VERSAO_FW = texto("VERSAO_FW");
      r.VERSAO_HW = texto("VERSAO_HW");
      r.SERIAL_CHIP = texto("SERIAL_CHIP_GSM");
      r.FALHA_CHIP = texto("FALHA_CHIP");
      r.CELULAR_FRACO = texto("CELULAR_FRACO");
      r.ANTENA_CORTADA = texto("ANTENA_CORTADA");
      r.CORTE_GPS = q.Campo("CORTE_GPS").IsNull() ? std::string() : texto("CORTE_GPS");
      r.SEM_TACOGRAFO = texto("SEM_TACOGRAFO");
      r.FREIO_ESTACIONAMENTO = texto("FREIO_ESTACIONAMENTO");
      r.SEM_LEITURA_FREIO_PEDAL = texto("SEM_LEITURA_FREIO_PEDAL");
      r.SEM_IGNICAO = texto("SEM_IGNICAO");
      r.SEM_GIRO = texto("SEM_GIRO");
      r.BATERIA = texto("BATERIA");
      r.RESET_AVL = texto("AVL_RESET");
      r.RESET_GPS = texto("RESET_GPS");
      r.PLACA_VEICULO = texto("PLACA");
      r.IDENTIFICADOR_VEICULO = texto("IDENTIFICADOR");
      r.OPERACAO = texto("OPERACAO");
      r.EMPRESA = texto("EMPRESA");
      r.MACADDRESS_BT = texto("MACADDRESS_BT");
      r.VERSAO_FW_KEY = texto("VERSAO_FW_KEY");
    }
    q.Fechar();
    passo = "Fechar Conexão";
    c.Commit();
    return lista;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, passo, false);
    c.Falhou(e);
    return nullptr;
  }
}

}  // namespace dbclient
