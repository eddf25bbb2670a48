// The server half of the remote tables on an embedded database made from the schema:
//  - open: a 10,000-row, 12-column table ("Clientes.Browse") read by the engine, encoded as the
//    packet the client receives and decoded there, rows/s, beside the Firebird wrapper's raw
//    select of the same rows and columns (prepared, every value read) in the same run;
//  - apply: 1,000 changed rows of the same table through a business processor (company stamp,
//    company check, update generated from the target table, row read again), rows/s, beside
//    raw updates of the same rows (one prepared UPDATE) in the same run.
// Each measure alternates with its baseline, five pairs; medians and the median of the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/banco.h"

namespace bd = plataforma::bd;
using namespace tabelas;
using Relogio = std::chrono::steady_clock;

namespace {

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double Segundos(Relogio::time_point i) { return std::chrono::duration<double>(Relogio::now() - i).count(); }

constexpr int kLinhas = 10000, kAlteradas = 1000, kPares = 5;

}  // namespace

int main() {
  bd::TBancoDados banco(bd::ParametrosConexao{.Banco = teste::NovoBancoEmbarcado("bench_tabelas_servidor").string()});
  {
    bd::TTransacao t(banco);
    bd::TComando q(t,
                   "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CNPJ, CHAVEESTRANGEIRA, CONTATO_FONE, "
                   "ENDERECO, NUMERO, BAIRRO, CIDADE, UF, APAGADO) VALUES (:C, 1, :D, '12.345.678/0001-90', :K, "
                   "'11 5555-0000', 'RUA DAS FLORES', :N, 'CENTRO', 'SAO PAULO', 'SP', 'F')");
    for (int i = 1; i <= kLinhas; ++i) {
      q.SetInt64("C", i);
      q.SetString("D", fmt::format("CLIENTE {:05}", i));
      q.SetString("K", fmt::format("K{}", i));
      q.SetInt64("N", i);
      q.Executar();
    }
    t.Commit();
  }
  const Catalogo& cat = Catalogo::Embutido();
  const ContextoServidor ctx{.CodigoEmpresa = 1, .CodigoUsuario = 1};

  std::vector<double> motor, bruto, razoes;
  for (int par = 0; par < kPares; ++par) {
    {
      bd::TTransacao t(banco, {.SomenteLeitura = true});
      const auto i = Relogio::now();
      MotorServidor m(cat, t, ctx);
      const std::string bytes = CodificarPacotes(m.Abrir({.Tabela = "Clientes.Browse"}));
      const auto recebido = DecodificarPacotes(bytes);
      const double s = Segundos(i);
      if (recebido.at(0).Linhas.size() != kLinhas) return 1;
      motor.push_back(kLinhas / s);
    }
    {
      bd::TTransacao t(banco, {.SomenteLeitura = true});
      const auto i = Relogio::now();
      bd::TComando q(t, InserirWhere(cat.Dataset("Clientes.Browse")->Sql, kWhereSempreVerdadeiro));
      q.SetInt64("CODIGOEMPRESA", 1);
      q.Executar();
      size_t n = 0, soma = 0;
      while (q.Proximo()) {
        for (unsigned c = 0; c < q.QuantidadeCampos(); ++c) {
          auto f = q.Campo(c);
          if (!f.IsNull())
            soma += (c == 0 || c == 3 || c == 8 || c == 12) ? static_cast<size_t>(f.AsInt64()) : f.AsString().size();
        }
        ++n;
      }
      const double s = Segundos(i);
      if (n != kLinhas || soma == 0) return 1;
      bruto.push_back(kLinhas / s);
    }
    razoes.push_back(motor.back() / bruto.back());
  }
  std::printf("open 10,000 rows x 12 columns: engine + packet %.0f rows/s, raw select %.0f rows/s, ratio %.1f %%\n",
              Mediana(motor), Mediana(bruto), 100 * Mediana(razoes));

  // Apply.
  std::map<std::string, Processador, std::less<>> procs;
  procs["Clientes.Browse"] = {
      .Nome = "bp_Clientes", .ComandoExclusao = "bp.Clientes.Delete", .Antes = [](MotorServidor& m, Alteracao& a) {
        if (a.Tipo != TipoAlteracao::Exclusao)
          a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
      }};
  std::vector<Pacote> lidos;
  {
    bd::TTransacao t(banco, {.SomenteLeitura = true});
    MotorServidor m(cat, t, ctx);
    lidos = m.Abrir({.Tabela = "Clientes.Browse"});
  }
  const Pacote& p = lidos.at(0);
  const int iDesc = IndiceCampo(p.Campos, "DESCRICAO");
  std::vector<double> aplicar, brutoUpd;
  razoes.clear();
  for (int par = 0; par < kPares; ++par) {
    Delta d{.Nome = "Clientes.Browse", .Campos = p.Campos};
    for (int i = 0; i < kAlteradas; ++i) {
      LinhaDelta l{.Id = i, .Tipo = TipoAlteracao::Alteracao, .Antigos = p.Linhas[i], .Novos = p.Linhas[i]};
      l.Novos[iDesc] = Valor(fmt::format("ALTERADO {} {}", par, i));
      d.Linhas.push_back(std::move(l));
    }
    {
      bd::TTransacao t(banco);
      const auto i = Relogio::now();
      MotorServidor m(cat, t, ctx);
      const auto r = m.Aplicar({d}, procs);
      t.Commit();
      const double s = Segundos(i);
      if (r.at(0).Linhas.size() != kAlteradas) return 1;
      aplicar.push_back(kAlteradas / s);
    }
    {
      bd::TTransacao t(banco);
      const auto i = Relogio::now();
      bd::TComando q(t, "UPDATE CLIENTES SET DESCRICAO = :D WHERE CODIGO = :C");
      for (int k = 0; k < kAlteradas; ++k) {
        q.SetString("D", fmt::format("BRUTO {} {}", par, k));
        q.SetInt64("C", p.Linhas[k][0].I());
        q.Executar();
      }
      t.Commit();
      brutoUpd.push_back(kAlteradas / Segundos(i));
    }
    razoes.push_back(aplicar.back() / brutoUpd.back());
  }
  std::printf("apply 1,000 changed rows: processor %.0f rows/s, raw updates %.0f rows/s, ratio %.1f %%\n",
              Mediana(aplicar), Mediana(brutoUpd), 100 * Mediana(razoes));
  return 0;
}
