#include "servidores/dbclient/servicos/uProcessadoresCadastros.h"

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uProcessadoresEmpresas.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

namespace {

// The caller's company or one it is authorised for (EMPRESAS_AUTORIZADAS).
bool EmpresaAlcancavel(MotorServidor& m, long long empresa) {
  const long long propria = m.Contexto().CodigoEmpresa;
  if (empresa == propria) return true;
  bd::TComando q(m.Transacao(),
                 "SELECT FIRST 1 1 FROM EMPRESAS_AUTORIZADAS WHERE CODIGOEMPRESA = :EMPRESA AND CODIGOAUTORIZADA = "
                 ":AUTORIZADA");
  q.SetInt64("EMPRESA", propria);
  q.SetInt64("AUTORIZADA", empresa);
  q.Executar();
  const bool achou = q.Proximo();
  q.Fechar();
  return achou;
}

long long Inteiro(const tabelas::Valor& v) { return v.Nulo() ? -1 : static_cast<long long>(v.ComoInteiro()); }

// A type released to a company: only to one the caller's company is authorised for (the type
// itself is the caller's company's, which the table's company statement checks).
tabelas::Processador Liberacao(TdmPrincipal& dm, const char* nome, const char* exclusao) {
  return {
      .Nome = nome, .Altera = false, .ComandoExclusao = exclusao, .Antes = [&dm, nome](MotorServidor& m, Alteracao& a) {
        if (a.Tipo != TipoAlteracao::Insercao) return;
        const long long empresa = Inteiro(a.Novo("CODIGOEMPRESAS"));
        if (empresa == m.Contexto().CodigoEmpresa || !EmpresaAlcancavel(m, empresa)) {
          dm.Log().Adicionar(
              fmt::format("{}: empresa {} recusada para a empresa {}", nome, empresa, m.Contexto().CodigoEmpresa),
              false, {}, stError);
          throw EDatabaseError(fmt::format("{}: the company cannot be released", nome));
        }
      }};
}

// An operation link of a type deleted when its company is withdrawn: only links on operations
// of the caller's company or of a company it is authorised for.
tabelas::Processador LigacaoOperacao(TdmPrincipal& dm, const char* nome, const char* exclusao) {
  return {.Nome = nome,
          .Insere = false,
          .Altera = false,
          .ComandoExclusao = exclusao,
          .Antes = [&dm, nome](MotorServidor& m, Alteracao& a) {
            bd::TComando q(m.Transacao(), "SELECT CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = :CODIGO");
            q.SetInt64("CODIGO", Inteiro(a.Antigo("CODIGOOPERACOES")));
            q.Executar();
            const long long empresa = q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsInt64() : -1;
            q.Fechar();
            if (!EmpresaAlcancavel(m, empresa)) {
              dm.Log().Adicionar(fmt::format("{}: operação de outra empresa ({}) recusada para a empresa {}", nome,
                                             empresa, m.Contexto().CodigoEmpresa),
                                 false, {}, stError);
              throw EDatabaseError(fmt::format("{}: the operation belongs to another company", nome));
            }
          }};
}

// A new row of a vehicle's detail names a vehicle of the caller's company.
void ConferirVeiculo(TdmPrincipal& dm, MotorServidor& m, const char* tabela, const tabelas::Valor& codigo) {
  const long long veiculo = Inteiro(codigo);
  bd::TComando q(m.Transacao(), "SELECT CODIGOEMPRESA FROM VEICULOS WHERE CODIGO = :CODIGO");
  q.SetInt64("CODIGO", veiculo);
  q.Executar();
  const long long empresa = q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsInt64() : -1;
  q.Fechar();
  if (empresa == m.Contexto().CodigoEmpresa) return;
  dm.Log().Adicionar(
      fmt::format("{}: veículo {} recusado para a empresa {}", tabela, veiculo, m.Contexto().CodigoEmpresa), false, {},
      stError);
  throw EDatabaseError(fmt::format("{}: the vehicle belongs to another company", tabela));
}

// An undeleted device of an undeleted batch of the caller's company; `livre`: carried by no
// undeleted vehicle as well.
bool DispositivoDaEmpresa(MotorServidor& m, long long dispositivo, bool livre) {
  std::string sql =
      "SELECT FIRST 1 1 FROM DISPOSITIVOS D JOIN LOTES L ON L.CODIGO = D.CODIGOLOTE WHERE D.CODIGO = :CODIGO AND "
      "L.CODIGOEMPRESA = :EMPRESA AND COALESCE(D.APAGADO, 'F') = 'F' AND COALESCE(L.APAGADO, 'F') = 'F'";
  if (livre)
    sql +=
        " AND NOT EXISTS (SELECT 1 FROM VEICULOS_DISPOSITIVOS VD JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO "
        "WHERE VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' AND COALESCE(V.APAGADO, 'F') = 'F')";
  bd::TComando q(m.Transacao(), sql);
  q.SetInt64("CODIGO", dispositivo);
  q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  const bool achou = q.Proximo();
  q.Fechar();
  return achou;
}

}  // namespace

bool EmpresaGerida(MotorServidor& m, long long empresa) {
  const long long propria = m.Contexto().CodigoEmpresa;
  if (empresa == propria) return true;
  bd::TComando q(m.Transacao(), "SELECT FIRST 1 1 FROM EMPRESAS WHERE CODIGO = :CODIGO AND CODIGOINSTANCIA = :EMPRESA");
  q.SetInt64("CODIGO", empresa);
  q.SetInt64("EMPRESA", propria);
  q.Executar();
  const bool achou = q.Proximo();
  q.Fechar();
  return achou;
}

namespace {

long long Parametro(const tabelas::PedidoAbertura& p, std::string_view nome) {
  for (const auto& x : p.Parametros)
    if (x.Nome == nome) return x.Conteudo.Nulo() ? 0 : static_cast<long long>(x.Conteudo.ComoInteiro());
  return 0;
}

// The company of an operation (-1 when there is none).
long long EmpresaDaOperacao(MotorServidor& m, long long operacao) {
  bd::TComando q(m.Transacao(), "SELECT CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = :CODIGO");
  q.SetInt64("CODIGO", operacao);
  q.Executar();
  const long long empresa = q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsInt64() : -1;
  q.Fechar();
  return empresa;
}

}  // namespace

void ConferirAberturaFlags(TdmPrincipal& dm, MotorServidor& m, tabelas::PedidoAbertura& pedido) {
  const std::string& t = pedido.Tabela;
  if (t != "Flags.Empresas" && t != "Flags.Operacoes" && t != "Flags.Status") return;
  const bool todas = m.Contexto().Permitido && m.Contexto().Permitido({"administrador-operadora"});
  std::erase_if(pedido.Parametros,
                [](const tabelas::Parametro& p) { return p.Nome == "TODAS" || p.Nome == "EMPRESA_SESSAO"; });
  pedido.Parametros.push_back({"TODAS", tabelas::Valor(todas ? 1 : 0)});
  // The company assignments are no session-stamped table (a managed company's rows are written
  // too): the session's company comes under a name of its own.
  if (t == "Flags.Empresas")
    pedido.Parametros.push_back({"EMPRESA_SESSAO", tabelas::Valor(static_cast<long long>(m.Contexto().CodigoEmpresa))});
  if (todas) return;
  long long empresa = 0;
  long long operacao = 0;
  if (t == "Flags.Empresas") {
    empresa = Parametro(pedido, "CODIGO_EMPRESA");
  } else {
    operacao = Parametro(pedido, t == "Flags.Operacoes" ? "CODIGO_OPERACAO" : "CODIGOOPERACAO");
    if (operacao != 0) empresa = EmpresaDaOperacao(m, operacao);
  }
  // A company code below 0 names none (a company editor's record not stored yet): no row has it.
  if (t == "Flags.Empresas" && empresa < 0) return;
  if (empresa == 0 || EmpresaGerida(m, empresa)) return;
  dm.Log().Adicionar(fmt::format("{}: empresa {} (operação {}) recusada para a empresa {}", t, empresa, operacao,
                                 m.Contexto().CodigoEmpresa),
                     false, {}, stError);
  throw EDatabaseError(fmt::format("{}: the company's flags cannot be read", t));
}

void ConferirAberturaTecnologias(TdmPrincipal& dm, MotorServidor& m, tabelas::PedidoAbertura& pedido) {
  if (pedido.Tabela != "CG_Geral.AtualizarVeiculosCG") return;
  if (Parametro(pedido, "TODAS") == 0) return;
  // Technologies are every company's: their CG reaches every company's vehicles, and only their
  // keepers may ask for that.
  if (m.Contexto().Permitido && m.Contexto().Permitido({"administrador-operadora"})) return;
  dm.Log().Adicionar(fmt::format("{}: veículos de todas as empresas recusados para a empresa {}", pedido.Tabela,
                                 m.Contexto().CodigoEmpresa),
                     false, {}, stError);
  throw EDatabaseError(fmt::format("{}: every company's vehicles cannot be read", pedido.Tabela));
}

void AdicionarProcessadoresCadastros(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm) {
  // The lists delete by marking; the editors write. Every one of these tables is a company
  // table: the caller's company is stamped on what it writes and checked on what it changes.
  p["ClientesTipos.Browse"] = {.Nome = "bp_ClientesTipos", .ComandoExclusao = "bp.ClientesTipos.Delete"};
  p["ClientesTipos.Tipos"] = {.Nome = "bp_ClientesTipos", .ComandoExclusao = "bp.ClientesTipos.Delete"};
  p["ReferenciasTipos.Browse"] = {.Nome = "bp_ReferenciasTipo", .ComandoExclusao = "bp.ReferenciasTipo.Delete"};
  p["ReferenciasTipos.Edita"] = {.Nome = "bp_ReferenciasTipo", .ComandoExclusao = "bp.ReferenciasTipo.Delete"};
  p["ParceirosTipo.Browse"] = {.Nome = "bp_ParceirosTipo", .ComandoExclusao = "bp.ParceirosTipo.Delete"};
  p["ParceirosTipo.Edita"] = {.Nome = "bp_ParceirosTipo", .ComandoExclusao = "bp.ParceirosTipo.Delete"};
  p["Coordenadas.Browse"] = {.Nome = "bp_Coordenadas", .ComandoExclusao = "bp.Coordenadas.Delete"};
  p["Coordenadas.Edita"] = {.Nome = "bp_Coordenadas", .ComandoExclusao = "bp.Coordenadas.Delete"};
  p["ClientesTipos.EmpresasSelecionadasTiposClientes"] =
      Liberacao(dm, "bp_ClientesTiposEmpresas", "bp.ClientesTiposEmpresas.Delete");
  p["ReferenciasTipos.EmpresasSelecionadas"] =
      Liberacao(dm, "bp_ReferenciasTiposEmpresas", "bp.ReferenciasTiposEmpresas.Delete");
  p["OperacoesTiposClientes.Lista"] =
      LigacaoOperacao(dm, "bp_OperacoesTiposClientes", "bp.OperacoesTiposClientes.Delete");
  p["OperacoesTiposRef.Lista"] = LigacaoOperacao(dm, "bp_OperacoesTiposRef", "bp.OperacoesTiposRef.Delete");
  // The flag catalogue is shared by every company (written only by administrators of the
  // operating company, by the rights map); its rows and the assignments are marked, never deleted.
  p["Flags.Tecnologias"] = {.Nome = "bp_FlagsTecnologia"};
  // Technologies and their device types, shared by every company as the flags are; a device
  // type is marked deleted by its editor, a technology by the list.
  p["Tecnologias.Browse"] = {.Nome = "bp_Tecnologias", .ComandoExclusao = "bp.Tecnologias.Delete"};
  p["Tecnologias.Edita"] = {.Nome = "bp_Tecnologias", .ComandoExclusao = "bp.Tecnologias.Delete"};
  p["Tecnologias.TiposDispositivos"] = {.Nome = "bp_TiposDispositivos"};
  p["Tecnologias.TiposDispositivosEventos"] = {.Nome = "bp_DispositivosEventos"};
  p["Tecnologias.TiposDispositivosComandos"] = {.Nome = "bp_DispositivosComandos"};
  // Event and command parameters are marked deleted by the editor; CG parameters go for good.
  p["Tecnologias.TiposDispositivosEventosParam"] = {.Nome = "bp_DispositivosEventosParam"};
  p["Tecnologias.TiposDispositivosComandosParam"] = {.Nome = "bp_DispositivosComandosParam"};
  p["Tecnologias.TiposDispositivosConfiguracoesGerais"] = {.Nome = "bp_TiposDispositivosCG"};
  p["Tecnologias.TiposDispositivosConfiguracoesVeiculos"] = {.Nome = "bp_TiposDispositivosCG"};
  // A company's flags are written for the session's company or one it manages.
  p["Flags.Empresas"] = DaEmpresa(dm, "bp_FlagsEmpresas", "FLAGS_EMPRESAS", "CODIGO_EMPRESA", "");
  p["Flags.Operacoes"] = {.Nome = "bp_FlagsOperacao"};
  p["Flags.Status"] = {.Nome = "bp_FlagsStatus"};
  // Vehicles: the list deletes (soft). Whichever table deletes a vehicle, the list or the editor,
  // the vehicle leaves every control group and its units come off it (their links marked
  // removed, with the time) in the delete's transaction.
  const auto apagarVeiculo = [](MotorServidor& m, Alteracao& a) {
    if (a.Tipo != TipoAlteracao::Exclusao) return;
    const std::vector<tabelas::Parametro> veiculo{{"CODIGOVEICULO", a.Antigo("CODIGO")}};
    m.ExecutarComando("bp.Veiculos.RemoverGruposControle", veiculo, false);
    m.ExecutarComando("bp.Veiculos.RemoverDispositivos", veiculo, false);
  };
  p["Veiculos.Browse"] = {.Nome = "bp_Veiculos",
                          .Insere = false,
                          .Altera = false,
                          .ComandoExclusao = "bp.Veiculos.Delete",
                          .Antes = apagarVeiculo};
  // The editor writes the vehicle (stamped with the caller's company) and its detail rows: the
  // calibration factor and the CRC rows, whose new rows may name only a vehicle of the caller's
  // company, and the unit links.
  p["Veiculos.Edita"] = {.Nome = "bp_Veiculos", .ComandoExclusao = "bp.Veiculos.Delete", .Antes = apagarVeiculo};
  p["Veiculos.FatorCalibragem"] = {.Nome = "bp_VeiculosFatorCalibragem",
                                   .Antes = [&dm](MotorServidor& m, Alteracao& a) {
                                     if (a.Tipo == TipoAlteracao::Insercao)
                                       ConferirVeiculo(dm, m, "Veiculos.FatorCalibragem", a.Novo("CODIGOVEICULO"));
                                   }};
  for (const char* crc : {"Veiculos.CG_CRC", "VeiculosGruposCG.CRC"})
    p[crc] = {.Nome = "bp_VeiculosCGCRC",
              .ComandoExclusao = "bp.Veiculos.CG_CRC.Delete",
              .Antes = [&dm, crc](MotorServidor& m, Alteracao& a) {
                if (a.Tipo == TipoAlteracao::Insercao) ConferirVeiculo(dm, m, crc, a.Novo("CODIGO_VEICULO"));
              }};
  // A vehicle's own CG values (deactivated, never deleted) and its three band tables: new rows
  // only for a vehicle of the caller's company; stored rows are checked through their vehicle.
  p["VeiculosCG.Edita"] = {.Nome = "bp_VeiculosCG", .Antes = [&dm](MotorServidor& m, Alteracao& a) {
                             if (a.Tipo == TipoAlteracao::Insercao)
                               ConferirVeiculo(dm, m, "VeiculosCG.Edita", a.Novo("CODIGO_INSTANCIA"));
                           }};
  for (const char* faixa : {"Veiculos.FaixaGiroMotor", "Veiculos.FaixaHorarioMov", "Veiculos.FaixaVelocidade"})
    p[faixa] = {.Nome = "bp_VeiculosFaixas",
                .ComandoExclusao = std::string("bp.") + faixa + ".Delete",
                .Antes = [&dm, faixa](MotorServidor& m, Alteracao& a) {
                  if (a.Tipo == TipoAlteracao::Insercao) ConferirVeiculo(dm, m, faixa, a.Novo("CODIGOVEICULO"));
                }};
  // A vehicle's odometer calibrations are only added, to a vehicle of the caller's company.
  p["Veiculos.CalibracaoHodometro"] = {
      .Nome = "bp_VeiculosHodometro", .Altera = false, .Antes = [&dm](MotorServidor& m, Alteracao& a) {
        if (a.Tipo == TipoAlteracao::Insercao)
          ConferirVeiculo(dm, m, "Veiculos.CalibracaoHodometro", a.Novo("CODIGOVEICULO"));
      }};
  // A vehicle's periods without telemetry and the events each ignores: marked deleted, never
  // deleted; the rows' vehicle is the caller's company's, before and after the write.
  p["Veiculos.Periodos.NaoTelemetria"] = {
      .Nome = "bp_VeiculosPeriodoNaoTelemetria", .Antes = [&dm](MotorServidor& m, Alteracao& a) {
        if (a.Tipo == TipoAlteracao::Insercao)
          ConferirVeiculo(dm, m, "Veiculos.Periodos.NaoTelemetria", a.Novo("CODIGO_VEICULO"));
      }};
  p["Veiculos.Periodos.NaoTelemetria.EventosIgnorados"] = {.Nome = "bp_VeiculosPeriodoEventosIgnorados"};
  // A vehicle of the caller's company is authorised only to a company the caller's company has a
  // covenant with (EMPRESAS_AUTORIZADAS); an authorisation is taken back only from such a vehicle,
  // found by the stored row, whatever the client says it was.
  p["Veiculos.Autorizados"] = {
      .Nome = "bp_VeiculosAutorizados",
      .Altera = false,
      .ComandoExclusao = "bp.Veiculos.Autorizados.Delete",
      .Antes = [&dm](MotorServidor& m, Alteracao& a) {
        if (a.Tipo == TipoAlteracao::Exclusao) {
          bd::TComando q(m.Transacao(), "SELECT CODIGOVEICULO FROM VEICULOS_AUTORIZADOS WHERE CODIGO = :CODIGO");
          q.SetInt64("CODIGO", Inteiro(a.Antigo("CODIGO")));
          q.Executar();
          const tabelas::Valor veiculo = q.Proximo() && !q.Campo(0u).IsNull()
                                             ? tabelas::Valor(static_cast<long long>(q.Campo(0u).AsInt64()))
                                             : tabelas::Valor(-1LL);
          q.Fechar();
          ConferirVeiculo(dm, m, "Veiculos.Autorizados", veiculo);
          return;
        }
        ConferirVeiculo(dm, m, "Veiculos.Autorizados", a.Novo("CODIGOVEICULO"));
        const long long empresa = Inteiro(a.Novo("CODIGOEMPRESA"));
        if (empresa == m.Contexto().CodigoEmpresa || !EmpresaAlcancavel(m, empresa)) {
          dm.Log().Adicionar(fmt::format("Veiculos.Autorizados: empresa {} recusada para a empresa {}", empresa,
                                         m.Contexto().CodigoEmpresa),
                             false, {}, stError);
          throw EDatabaseError("Veiculos.Autorizados: the company has no covenant with the caller's");
        }
      }};
  // A unit is mounted on a vehicle of the caller's company only from one of the company's
  // batches, and only while no other vehicle carries it; a peripheral hangs on a unit of the
  // company's too. The server stamps the mounting time. A link is never changed nor deleted:
  // taking a unit off marks its link removed, with the time.
  p["Veiculos.Dispositivos"] = {
      .Nome = "bp_VeiculosDispositivos",
      .Altera = false,
      .ComandoExclusao = "bp.Veiculos.Dispositivos.Delete",
      .Antes = [&dm](MotorServidor& m, Alteracao& a) {
        if (a.Tipo != TipoAlteracao::Insercao) return;
        ConferirVeiculo(dm, m, "Veiculos.Dispositivos", a.Novo("CODIGOVEICULO"));
        const long long dispositivo = Inteiro(a.Novo("CODIGODISPOSITIVO"));
        const long long avl = Inteiro(a.Novo("CODIGOAVLS"));
        const bool livre = DispositivoDaEmpresa(m, dispositivo, true);
        if (!livre || (avl > 0 && !DispositivoDaEmpresa(m, avl, false))) {
          dm.Log().Adicionar(fmt::format("Veiculos.Dispositivos: dispositivo {} (rastreador {}) recusado para a "
                                         "empresa {}",
                                         dispositivo, avl, m.Contexto().CodigoEmpresa),
                             false, {}, stError);
          throw EDatabaseError("Veiculos.Dispositivos: the device is not one of the company's free devices");
        }
        a.DefinirNovo("REMOVIDO", tabelas::Valor("F"));
        a.DefinirNovo("DATAHORA_ATIVACAO", tabelas::Valor(plataforma::Agora()));
        if (avl < 0) a.DefinirNovo("CODIGOAVLS", tabelas::Valor(0LL));
      }};
  // The customer import writes the company's customers (stamped, never deleted) and renames only
  // the company's stored locations: the location table's company is checked on each change,
  // nothing else of a location is written, and none is added or deleted.
  p["ImportaClientes.Edita"] = {.Nome = "bp_ImportaClientes"};
  p["ImportaClientes.Localizacao"] = {.Nome = "bp_ImportaClientesLocalizacao", .Insere = false};
  // The georeferencing writes only a position into a row it read.
  p["Clientes.Georeferenciar"] = {.Nome = "bp_ClientesGeoreferenciar", .Insere = false};
  p["Referencias.Georeferenciar"] = {.Nome = "bp_ReferenciasGeoreferenciar", .Insere = false};
}

}  // namespace dbclient
