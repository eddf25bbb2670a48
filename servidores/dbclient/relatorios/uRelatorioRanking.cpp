// Driver ranking (telemetry event totals per driver over the stretches the driver identified
// himself in) and the integrated drivers of the customer's SQL Server database.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/odbc/odbc.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"
#include "servidores/dbclient/relatorios/uRelatorioEstatistico.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

std::unique_ptr<sdb::ListaEstatisticos> TServidorRelatorio::MontarRelatorioRankingMotorista(
    const sdb::ListaVeiculosEstatistico* Motorista) {
  const int32_t n = Motorista ? Motorista->GetCount() : 0;
  return Operacao(
      [&] {
        auto r = std::make_unique<sdb::ListaEstatisticos>();
        auto busca = Dataset("RankingMotorista.BuscaMotorista");
        auto eventos = Dataset("RankingMotorista.Eventos");
        auto nomes = Dataset("RankingMotorista.EventosNomes");
        std::map<std::string, sdb::TEstatisticoDetalhes*> porMotorista;
        for (int32_t i = 0; i < n; ++i) {
          const auto* item = Motorista->GetItems(i);
          if (!item) continue;
          const int32_t operacao = item->TVeiculosEstatistico::CodigoOperacao;
          struct TTrecho {
            int32_t Veiculo, Dispositivo;
            TDateTime Inicio, Fim;
          };
          std::vector<TTrecho> trechos;
          busca.Param("MOTORISTA", item->Motorista)
              .Param("DATA_INI", item->DataHoraInicio)
              .Param("DATA_FIM", item->DataHoraFim);
          busca.Abrir();
          while (busca.Proximo())
            trechos.push_back({busca.Campo("CODIGOVEICULO").AsInteger(), busca.Campo("CODIGODISPOSITIVO").AsInteger(),
                               estatistico::ArredondarHora(busca.Campo("DATA_INICIO").AsDateTime()),
                               estatistico::ArredondarHora(busca.Campo("DATA_FIM").AsDateTime())});
          struct TNome {
            double Percentual;
            int32_t Peso;
          };
          std::map<std::string, TNome> nomesOperacao;
          nomes.Param("CODIGOOPERACAO", operacao);
          nomes.Abrir();
          while (nomes.Proximo())
            nomesOperacao.emplace(
                nomes.Campo("IDENTIFICADOR").AsString(),
                TNome{nomes.Campo("PERCENTUAL_PERMITIDO").AsDouble(), nomes.Campo("PESO").AsInteger()});
          for (const auto& t : trechos) {
            auto*& d = porMotorista[item->Motorista];
            if (!d) {
              auto& e = r->Add();
              e.Motorista = item->Motorista;
              e.CodigoVeiculo = t.Veiculo;
              e.Placa = item->Placa;
              e.Veiculo = item->Descricao;
              e.Identificador = item->Identificador;
              e.DataHoraInicio = t.Inicio;
              e.DataHoraTermino = t.Fim;
              d = &e.GetEstatisticos().Add();
            }
            eventos.Param("DATAINICIO", t.Inicio)
                .Param("DATAFIM", t.Fim)
                .Param("CODIGOVEICULO", t.Veiculo)
                .Param("CODIGODISPOSITIVO", t.Dispositivo)
                .Param("CODIGO_OPERACAO", operacao);
            eventos.Abrir();
            while (eventos.Proximo()) {
              const std::string id = eventos.Campo("IDENTIFICADOR_EVENTO").AsString();
              sdb::TEstatisticoEventos* ev = nullptr;
              for (int32_t k = 0; k < d->GetEventos().GetCount() && !ev; ++k)
                if (d->GetEventos().GetItems(k)->Identificador == id) ev = d->GetEventos().GetItems(k);
              if (!ev) {
                ev = &d->GetEventos().Add();
                ev->Identificador = id;
                ev->Posicao = eventos.Campo("POSICAO").AsInteger();
                if (auto it = nomesOperacao.find(id); it != nomesOperacao.end()) {
                  ev->Percentual = it->second.Percentual;
                  ev->Peso = it->second.Peso;
                }
              }
              if (!eventos.Campo("TEMPO_TOTAL").IsNull())
                estatistico::AdicionarSegundos(ev->TempoTotal, eventos.Campo("TEMPO_TOTAL").AsInt64());
              if (!eventos.Campo("TOTAL").IsNull()) ev->Total += eventos.Campo("TOTAL").AsInteger();
            }
          }
        }
        return r;
      },
      [&] { return fmt::format("TServidorRelatorio.MontarRelatorioRankingMotorista ListaMotorista({})", n); });
}

namespace {

// A stored procedure's name: letters, digits and "_", optionally behind one schema name; nothing
// else can reach the statement.
bool NomeDeProcedimento(const std::string& nome) {
  if (nome.empty() || nome.size() > 128) return false;
  bool inicio = true;
  int pontos = 0;
  for (char c : nome) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') {
      if (inicio || ++pontos > 1) return false;
      inicio = true;
      continue;
    }
    if (!(std::isalpha(u) || c == '_' || (!inicio && std::isdigit(u)))) return false;
    inicio = false;
  }
  return !inicio;
}

}  // namespace

std::unique_ptr<sdb::ListaMotoristasIntegracao> TServidorRelatorio::GetMotoristasIntegracao(
    TDateTime Data_Ini, TDateTime Data_Fim, std::string& IntegracaoErro) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  auto r = std::make_unique<sdb::ListaMotoristasIntegracao>();
  IntegracaoErro.clear();
  std::string passo;
  try {
    // The customer's crews are asked by whole hours: departure hour of the start, return hour
    // of the end.
    const auto hora = [](TDateTime t) {
      return fmt::format("{:02}:00", static_cast<int>(std::floor((t - std::floor(t)) * 24 + 1e-9)));
    };
    const std::string horaSaida = hora(Data_Ini), horaRetorno = hora(Data_Fim);
    // Settings of the customer database: off unless configured. The password goes only to the
    // driver, never to a log or a message.
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    const bool ativo = ini.LerBooleano("SQLSERVER_FORTEZA", "Ativo", false);
    const std::string procedimento = ini.LerTexto("SQLSERVER_FORTEZA", "Procedimento", "");
    const std::string tabela = ini.LerTexto("SQLSERVER_FORTEZA", "Tabela", "");
    // The dispatcher's words first (the screen shows the customer's own crew system), the
    // server's setting second.
    if (!ativo)
      throw Exception(
          "Este relatório mostra a escala de motoristas do sistema da empresa (a integração com o seu banco SQL "
          "Server), uma aplicação externa que esta instalação não tem.\r\rPara usá-la, o administrador ativa a "
          "integração desativada em [SQLSERVER_FORTEZA] Ativo no arquivo de configuração do servidor de aplicação "
          "(PonteCliente.dat).");
    if (tabela.empty() && !NomeDeProcedimento(procedimento))
      throw Exception(fmt::format("[SQLSERVER_FORTEZA] Procedimento inválido: '{}'", procedimento));
    if (!tabela.empty() && !NomeDeProcedimento(tabela))
      throw Exception(fmt::format("[SQLSERVER_FORTEZA] Tabela inválida: '{}'", tabela));
    plataforma::odbc::FonteOdbc fonte;
    fonte.FonteDados = ini.LerTexto("SQLSERVER_FORTEZA", "FonteDados", "");
    fonte.Usuario = ini.LerTexto("SQLSERVER_FORTEZA", "Usuario", "");
    fonte.Senha = ini.LerTexto("SQLSERVER_FORTEZA", "Senha", "");
    fonte.TempoLimite =
        std::chrono::seconds(std::clamp<long long>(ini.LerInteiro("SQLSERVER_FORTEZA", "TempoLimite", 15), 1, 600));
    passo = "CriarQryEstatistico";
    plataforma::odbc::TConexaoOdbc conexao(fonte);
    // The stored procedure takes start date, end date, return hour and departure hour. A table
    // or view may stand in for it instead, holding the procedure's rows beside the arguments
    // that produced them (ARG_ columns), as a copy of the customer's answers does.
    const std::string sql =
        tabela.empty()
            ? fmt::format("{{CALL {}(?, ?, ?, ?)}}", procedimento)
            : fmt::format(
                  "SELECT codcarroforte, codrota, codmotorista, RE_Func, Nom_Abvd_Func, horaretorno, horasaida, "
                  "dataoperacao FROM {} WHERE ARG_DATOPERACAO_INI = ? AND ARG_DATOPERACAO_FIM = ? AND "
                  "ARG_HORARETORNO = ? AND ARG_HORASAIDA = ? ORDER BY dataoperacao, horasaida, RE_Func",
                  tabela);
    plataforma::odbc::TComandoOdbc qry(conexao, sql);
    qry.Parametro(1, plataforma::odbc::DataOdbc{std::floor(Data_Ini)});
    qry.Parametro(2, plataforma::odbc::DataOdbc{std::floor(Data_Fim)});
    qry.Parametro(3, horaRetorno);
    qry.Parametro(4, horaSaida);
    qry.Executar();
    // "hh:nn" of the customer's rows, added to the operation date.
    const auto horario = [](const std::string& texto) {
      int h = 0, m = 0;
      char resto = 0;
      if (std::sscanf(texto.c_str(), "%d:%d%c", &h, &m, &resto) != 2 || h < 0 || h > 23 || m < 0 || m > 59)
        throw EConvertError(fmt::format("'{}' não é um horário válido", texto));
      return (h * 60 + m) / 1440.0;
    };
    for (;;) {
      passo = "qryMotoristasIntegracao.Dataset.Eof";
      if (!qry.Proximo()) break;
      passo = "Result.Add";
      auto& m = r->Add();
      passo = "MotoristasIntegracao.CodigoMotorista";
      m.Motorista = std::to_string(qry.Inteiro("RE_Func"));
      passo = "MotoristasIntegracao.MotoristaNome";
      m.MotoristaNome = qry.Texto("Nom_Abvd_Func");
      passo = "MotoristasIntegracao.Veiculo";
      m.Veiculo = std::to_string(qry.Inteiro("codcarroforte"));
      passo = "MotoristasIntegracao.DataHora_Ini";
      const TDateTime dia = std::floor(qry.DataHora("dataoperacao"));
      m.DataHora_Ini = dia + horario(qry.Texto("horasaida"));
      passo = "MotoristasIntegracao.DataHora_Fim";
      m.DataHora_Fim = dia + horario(qry.Texto("horaretorno"));
      passo = "qryMotoristasIntegracao.Dataset.Next";
    }
  } catch (const std::exception& e) {
    IntegracaoErro = e.what();
    fDM.Log().AdicionarErroCritico(&e, "GetMotoristasIntegracao." + passo, false);
    if (fConexao.Aberta()) fConexao.Desfazer();
  }
  LogTempo(fmt::format("TServidorRelatorio.GetMotoristasIntegracao Data_Ini({}) Data_Fim({})",
                       TextoDataHoraLog(Data_Ini), TextoDataHoraLog(Data_Fim)));
  return r;
}

}  // namespace dbclient
