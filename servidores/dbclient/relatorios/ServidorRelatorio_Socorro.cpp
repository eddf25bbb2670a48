// TServidorRelatorio: details of the drivers' panic requests.
#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

std::unique_ptr<sdb::ListaPedidoSocorro> TServidorRelatorio::MontarRelatorioPedidoSocorro(
    const sdb::ListaPedidoSocorro* Listagem) {
  auto* integrador = fOpcoes->Integrador.get();
  const bool conectado = integrador && integrador->Conectado();
  auto r = std::make_unique<sdb::ListaPedidoSocorro>();
  Operacao(
      [&] {
        const int32_t n = Listagem ? Listagem->GetCount() : 0;
        for (int32_t i = 0; i < n; ++i) {
          const auto* pedido = Listagem->GetItems(i);
          if (!pedido) continue;
          TDateTime dataAnterior = 0;
          int32_t horimetroAnterior = 0;
          double hodometroAnterior = 0;
          struct Detalhe {
            std::unique_ptr<sdb::TPedidoSocorroListagem> item;
            int32_t dispositivo, codigo;
            int64_t pulsos;
            std::string macro2;
          };
          std::vector<Detalhe> ds;
          {
            auto q = Dataset("PedidoSocorro.Detalhes");
            q.Param("CONTROLE", pedido->Nr_RD).Param("CODIGOVEICULO", pedido->CodigoVeiculo);
            q.Abrir();
            while (q.Proximo()) {
              auto it = std::make_unique<sdb::TPedidoSocorroListagem>();
              it->CodigoFuncao = q.Campo("CODIGOFUNCAO").AsInt64();
              it->Nr_RD = q.Campo("CONTROLE").AsString();
              it->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
              it->IdentificadorVeiculo = q.Campo("IDENTIFICADOR").AsString();
              it->Regional = q.Campo("REGIONAL").AsString();
              it->Horimetro = q.Campo("HORIMETRO").AsInteger();
              it->DataHora = q.Campo("DATAHORA").AsDateTime();
              it->Descricao = q.Campo("DESCRICAO").AsString();
              it->Motorista = q.Campo("MOTORISTA").AsString();
              ds.push_back({std::move(it), q.Campo("CODIGODISPOSITIVO").AsInteger(), q.Campo("CODIGO").AsInteger(),
                            q.Campo("ODOMETRO").AsInt64(), q.Campo("MACRO2").AsString()});
            }
          }
          for (auto& d : ds) {
            auto& it = *d.item;
            if (conectado) {
              std::string m;
              try {
                m = fDM.ChamarIntegrador([&] { return integrador->GetMotorista(it.Nr_RD, it.IdentificadorVeiculo); });
              } catch (const std::exception& e) {
                fDM.Log().Adicionar(
                    std::string("Falha na comunicação com o IntegradorVarrel GetMotorista -> ") + e.what(), true, {},
                    stDebug);
              }
              if (!m.empty()) it.Motorista += " - " + m;
            }
            it.Hodometro = HodometroNoMomento(pedido->CodigoVeiculo, d.dispositivo, it.DataHora, d.pulsos);
            if (dataAnterior != 0) it.DeltaDataHora = it.DataHora - dataAnterior;
            if (horimetroAnterior != 0) it.DeltaHorimetro = it.Horimetro - horimetroAnterior;
            if (hodometroAnterior != 0 && hodometroAnterior != -1 && it.Hodometro != -1)
              it.DeltaHodometro = it.Hodometro - hodometroAnterior;
            dataAnterior = it.DataHora;
            horimetroAnterior = it.Horimetro;
            hodometroAnterior = it.Hodometro;
            if (d.macro2 != "F") {
              auto sg = Dataset("PedidoSocorro.SubGruposMacros2");
              sg.Param("CODIGO", d.codigo)
                  .Param("CONTROLE", pedido->Nr_RD)
                  .Param("CODIGOVEICULO", pedido->CodigoVeiculo)
                  .Param("DATAHORA", it.DataHora);
              sg.Abrir();
              while (sg.Proximo()) {
                auto& s = it.GetSubGrupos().Add();
                s.Campo = sg.Campo("DESCRICAO_CAMPO").AsString();
                const std::string tipo = sg.Campo("TIPO_DADO").AsString();
                std::string v = tipo == "STRING"    ? sg.Campo("VALOR_STRING").AsString()
                                : tipo == "INTEGER" ? std::to_string(sg.Campo("VALOR_INTEIRO").AsInt64())
                                : tipo == "DECIMAL" ? fmt::format("{}", sg.Campo("VALOR_FLOAT").AsDouble())
                                                    : std::string();
                s.DescricaoValorValido = sg.Campo("DESCRICAO_VALORVALIDO").AsString();
                if (!s.DescricaoValorValido.empty()) v += " - " + s.DescricaoValorValido;
                s.Valor = v;
              }
            }
            if (d.macro2 == "F") {
              // First generation: the parameters under the valid value, each read from its company table
              // at the row's moment.
              struct P {
                int32_t Codigo;
                std::string Descricao, Tipo, Tabela, Campo;
              };
              std::vector<P> ps;
              auto sg = Dataset("PedidoSocorro.SubGrupos");
              sg.Param("CODIGOVALORVALIDO", d.codigo);
              sg.Abrir();
              while (sg.Proximo())
                ps.push_back({sg.Campo("CODIGO").AsInteger(), sg.Campo("DESCRICAO").AsString(),
                              sg.Campo("TIPO").AsString(), sg.Campo("TABELA").AsString(),
                              sg.Campo("CAMPOTABELA").AsString()});
              auto valido = Dataset("Macros.ValorValido");
              for (const auto& p : ps)
                for (const auto& v : ValoresParametro(p.Tabela, p.Campo, p.Tipo, p.Codigo, it.Nr_RD,
                                                      pedido->CodigoVeiculo, d.dispositivo, it.DataHora, true)) {
                  auto& s = it.GetSubGrupos().Add();
                  s.Campo = p.Descricao;
                  valido.Param("CODIGOCAMPO", p.Codigo).Param("VALOR", v.Texto);
                  valido.Abrir();
                  while (valido.Proximo())
                    if (s.DescricaoValorValido.empty()) s.DescricaoValorValido = valido.Campo("DESCRICAO").AsString();
                  s.Valor = s.DescricaoValorValido.empty() ? v.Texto : v.Texto + " - " + s.DescricaoValorValido;
                }
            }
            r->Add(std::move(d.item));
          }
        }
      },
      nullptr, "MontarRelatorioPedidoSocorro -> ");
  return r;
}

}  // namespace dbclient
