// TServiceTecnologias.
#include "servidores/dbclient/servicos/ServiceTecnologias_Impl.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"

namespace dbclient {

namespace {

using plataforma::bd::TComando;
using tabelas::TipoCampo;
namespace sqc = sql::clientes;

constexpr TipoCampo I = TipoCampo::Inteiro, T = TipoCampo::Texto, D = TipoCampo::Decimal;

struct DefTabela {
  const char* Nome;
  std::string Sql;
  std::vector<std::pair<const char*, TipoCampo>> Campos;
};

// A table of the service's own catalogue, its statement as it runs without a where expression.
std::string DoCatalogo(std::string_view nome) {
  const tabelas::DefDataset* ds = tabelas::Catalogo::EmbutidoTecnologias().Dataset(nome);
  if (!ds) throw EDatabaseError(fmt::format("Unknown dataset \"{}\"", nome));
  return tabelas::InserirWhere(ds->Sql, tabelas::kWhereSempreVerdadeiro);
}

// The tables in the order the packet carries them; those the service's schema holds come from its
// catalogue (the others are the device registry's, as the database service's tables read them).
const std::vector<DefTabela>& TabelasTecnologia() {
  static const std::vector<DefTabela> t = {
      {"TipoDispositivoConfiguracoesGerais",
       DoCatalogo("TipoDispositivoConfiguracoesGerais"),
       {{"CODIGO", I},
        {"CODIGOTIPO_DISPOSITIVO", I},
        {"DESCRICAO", T},
        {"IDENTIFICAO", T},
        {"VALORFIXO", T},
        {"MASCARA", T},
        {"POSICAO", I},
        {"INVISIVEL_PLANOVIAGEM", T},
        {"ESCALA", T},
        {"ARREDONDAMENTO", T},
        {"TAMANHOBYTES", I},
        {"INTERVALOMINIMO", D},
        {"INTERVALOMAXIMO", I},
        {"TIPO_CAMPO", T}}},
      {"TiposDispositivosTiposComandos", sqc::TiposDispositivosTiposComandos, {{"CODIGO", I}, {"DESCRICAO", T}}},
      {"TiposDispositivosComandosParam",
       sqc::TiposDispositivosComandosParam,
       {{"CODIGO", I},
        {"CODIGODISPOSITIVOCOMANDO", I},
        {"DESCRICAO", T},
        {"MASCARA", T},
        {"VALORFIXO", T},
        {"POSICAO", I},
        {"INVISIVEL_PLANOVIAGEM", T},
        {"ESCALA", T},
        {"ARREDONDAMENTO", T},
        {"TAMANHOBYTES", I},
        {"INTERVALOMINIMO", D},
        {"INTERVALOMAXIMO", D},
        {"TIPO_CAMPO", T},
        {"INATIVO", T},
        {"APAGADO", T}}},
      {"TiposDispositivosComandos",
       sqc::TiposDispositivosComandos,
       {{"CODIGO", I},
        {"CODIGOTIPODISPOSITIVO", I},
        {"IDENTIFICADOR", T},
        {"DESCRICAO", T},
        {"RESPOSTACOMANDO", T},
        {"TIMEOUT_RECONEXAO", T},
        {"AGUARDAR_RECONEXAO", T},
        {"EXCLUSIVO", T},
        {"INSTANCIAVISIBILIDADE", T},
        {"INSTANCIAEXECUCAO", T},
        {"POSICAO", I},
        {"CODIGOTIPOCOMANDO", I},
        {"VISIVEL_PLANOVIAGEM_EVENTOS", T},
        {"VISIVEL_PLANOVIAGEM_CES", T},
        {"VISIVEL_PLANOVIAGEM_RTS", T},
        {"VISIVEL_PLANOVIAGEM_PC", T},
        {"INATIVO", T},
        {"APAGADO", T}}},
      {"TiposDispositivosEventos_Param",
       sqc::TiposDispositivosEventos_Param,
       {{"CODIGO", I},
        {"CODIGODISPOSITIVOEVENTOS", I},
        {"POSICAO", I},
        {"DESCRICAO", T},
        {"MASCARA", T},
        {"VALORFIXO", T},
        {"INVISIVEL_PLANOVIAGEM", T},
        {"ESCALA", T},
        {"ARREDONDAMENTO", T},
        {"TAMANHOBYTES", I},
        {"INTERVALOMINIMO", D},
        {"INTERVALOMAXIMO", D},
        {"TIPO_CAMPO", T},
        {"TEMPO_VALIDACAO", D},
        {"INATIVO", T},
        {"APAGADO", T}}},
      {"TiposDispositivosEventos",
       sqc::TiposDispositivosEventos,
       {{"CODIGO", I},
        {"CODIGOTIPODISPOSITIVO", I},
        {"IDENTIFICADOR", T},
        {"DESCRICAO", T},
        {"EVENTO_CONCATENADO", T},
        {"TIPOEVENTO", T},
        {"ENDERECO", T},
        {"DISPARAR_ALARME", T},
        {"MOSTRARVELOCIDADE_ALARME", T},
        {"POSICAO", I},
        {"INATIVO", T},
        {"APAGADO", T},
        {"INSTANCIAEXECUCAO", T},
        {"VISIVEL_PLANOVIAGEM_EVENTOS", T},
        {"VISIVEL_PLANOVIAGEM_PC", T},
        {"VISIVEL_PLANOVIAGEM_RTS", T},
        {"VISIVEL_PLANOVIAGEM_CES", T}}},
      {"Tecnologia_TiposDispositivos",
       DoCatalogo("Tecnologia_TiposDispositivos"),
       {{"CODIGO", I},
        {"CODIGOTECNOLOGIA", I},
        {"DESCRICAO", T},
        {"APELIDO", T},
        {"RASTREADOR", T},
        {"APAGADO", T},
        {"POSICAO", I},
        {"INATIVO", T},
        {"IDENTIFICADOR", T}}},
      {"Tecnologias",
       DoCatalogo("Tecnologias"),
       {{"CODIGO", I},
        {"DESCRICAO", T},
        {"ENVIAR_PLANOVIAGEM", T},
        {"TEMPOREAL_INTELIGENTE", T},
        {"APAGADO", T},
        {"IDENTIFICADOR", T}}},
  };
  return t;
}

}  // namespace

std::optional<std::string> TServiceTecnologias::getTecnologias(int32_t Codigo) {
  TConexaoServico c(fDM);
  try {
    std::vector<tabelas::Pacote> pacotes;
    for (const auto& def : TabelasTecnologia()) {
      tabelas::Pacote p;
      p.Nome = def.Nome;
      for (const auto& [nome, tipo] : def.Campos) {
        tabelas::DefCampo f;
        f.Nome = nome;
        f.Tipo = tipo;
        f.Chave = std::string_view(nome) == "CODIGO";
        p.Campos.push_back(std::move(f));
      }
      TComando q(c.Transacao(), def.Sql);
      if (q.QuantidadeParametros() > 0) q.SetInteger("CODIGO", Codigo);
      q.Executar();
      std::vector<int> indices;
      for (const auto& f : p.Campos) indices.push_back(q.IndiceCampo(f.Nome));
      while (q.Proximo()) {
        std::vector<tabelas::Valor> linha;
        linha.reserve(p.Campos.size());
        for (size_t k = 0; k < p.Campos.size(); ++k)
          linha.push_back(tabelas::LerCampo(q.Campo(static_cast<unsigned>(indices[k])), p.Campos[k].Tipo));
        p.Linhas.push_back(std::move(linha));
      }
      pacotes.push_back(std::move(p));
    }
    c.Commit();
    return tabelas::CodificarPacotes(pacotes);
  } catch (const std::exception& e) {
    // This service's errors reach the client.
    c.Falhou(e);
    throw;
  }
}

}  // namespace dbclient
