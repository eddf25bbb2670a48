// catalogue-check: prepares every statement of the remote-table catalogue against a database
// and checks what the catalogue says of it: declared parameters are the statement's, every
// field is in the dataset's result, target tables hold the written columns, generators exist,
// the session's access level is an integer parameter, and no table or client command takes a
// NIVELACESSO the client sends; and the rights map of the remote operations: every operation of
// the services' contract has one entry, every entry names an operation of it, and every right
// of a table or command is a known word or functionality code.
//   catalogue-check <connection file (.con)> [catalogue.json | --relatorio | --alarme] [--direitos map.json]
// Without a catalogue file it checks the one built into the programs (--relatorio: the report
// service's built-in catalogue, --alarme: the alarm service's). A name kept without a statement is listed, not prepared. Exit 0: every statement
// is sound; 1: the problems are listed on standard error; 2: bad use or no database.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_direitos.h"
#include "plataforma/tabelas/servidor_motor.h"

namespace bd = plataforma::bd;
using namespace tabelas;

namespace {

int problemas = 0;

void Problema(const std::string& nome, const std::string& texto) {
  ++problemas;
  std::cerr << nome << ": " << texto << "\n";
}

void ConferirParametros(const std::string& nome, bd::TComando& q, const std::vector<DefParametroCatalogo>& ps) {
  for (const auto& p : ps) {
    try {
      q.Parametro(p.Nome);
    } catch (const std::exception&) {
      Problema(nome, fmt::format("parameter {} is not in the statement", p.Nome));
    }
  }
  if (q.QuantidadeParametros() != ps.size())
    Problema(nome, fmt::format("the statement has {} parameters, the catalogue declares {}", q.QuantidadeParametros(),
                               ps.size()));
}

// The session's access level: its parameter must be an integer; and a table (or a command a
// client may run) naming a parameter NIVELACESSO without the mark would take the level the
// client sends.
void ConferirNivelSessao(const std::string& nome, const std::vector<DefParametroCatalogo>& ps, bool doCliente) {
  for (const auto& p : ps) {
    if (p.NivelDaSessao() && p.Tipo != TipoCampo::Inteiro)
      Problema(nome, fmt::format("parameter {} is the session's access level and must be an integer", p.Nome));
    if (doCliente && p.Nome == "NIVELACESSO" && !p.NivelDaSessao())
      Problema(nome, fmt::format("parameter {} takes the client's value; mark it \"origem\": \"{}\"", p.Nome,
                                 kOrigemSessaoNivel));
  }
}

void ChecarDireitos(const MapaDireitos& mapa) {
  auto contrato = OperacoesContrato(TextoContratoServicosEmbutido());
  auto& ancestral = contrato["DataAbstractService"];
  ancestral.assign(std::begin(kOperacoesAncestral), std::end(kOperacoesAncestral));
  for (const auto& d : mapa.Duplicados()) Problema(d, "has two rights in the rights map");
  for (const auto& [servico, ops] : contrato)
    for (const auto& op : ops)
      if (!mapa.Procurar(servico, op, "")) Problema(servico + "." + op, "has no entry in the rights map");
  for (const auto& [servico, ops] : mapa.Servicos()) {
    auto c = contrato.find(servico);
    for (const auto& [op, d] : ops)
      if (c == contrato.end() || std::find(c->second.begin(), c->second.end(), op) == c->second.end())
        Problema(servico + "." + op, "is in the rights map but names no operation of the contract");
  }
}

// The only tables open to every logged session ("*"), whatever screens its user type holds, and
// why each session needs them. Any other table or command carries the functionalities of the
// screens that use it.
struct TTabelaDeTodos {
  const char* Nome;
  const char* Motivo;
};
constexpr TTabelaDeTodos kTabelasDeTodos[] = {
    {"PermissaoTipoUsuario", "the user's own permissions, which build the menu at login"},
    {"OpcoesEventosUsuario", "the user's own event options, read at login"},
    {"Norvale.LogoEmpresas", "the company logos the main window shows"},
    {"Norvale.IconesClientes", "the customer icons every map screen draws"},
    {"Norvale.IconesReferencias", "the reference icons every map screen draws"},
    {"Empresa.Preferencias", "the company's preferences, read at login and by every map screen"},
    {"Empresas.Sensores", "the company's sensor names, read at login"},
    {"Usuarios.ChatVeiculoGrupoControle", "the user's own chat lists, read at login"},
    {"Usuarios.ChatVeiculoGrupoSetor", "the user's own chat lists, read at login"},
    {"Principal.Informativos", "the notices every session is shown"},
    {"TrocarSenha.Usuarios", "the user's own password change (only the caller's row)"},
    {"TrocarSenha.UsuarioDatasul", "the user's own password change (only the caller's row)"},
    {"RastreamentoSetores.StatusSetores2", "the sector statuses the main data module keeps for every screen"},
    {"RastreamentoSetores.SetoresPermitidos", "the user's own sectors, kept by the main data module"},
    {"Norvale.Usuarios_Formularios", "the user's own grid layouts, which every list screen reads"},
    {"Desverticalizacao.Vinculacoes", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.TabelaVertical", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.TabelaVerticalCampos", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.RetornaCampoTipoTamanho", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.VinculosAgrupamentos", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.VinculacoesRegistros", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.CodigosGrupo", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.DadosTab_Vert_Rep", "the shared lookup of linked records every registry screen opens"},
    {"Desverticalizacao.VinculacoesRegistrosAgrup", "the shared lookup of linked records every registry screen opens"},
};

bool DeTodos(const std::string& nome) {
  return std::any_of(std::begin(kTabelasDeTodos), std::end(kTabelasDeTodos),
                     [&](const TTabelaDeTodos& t) { return nome == t.Nome; });
}

// A table's or command's rights: "*" (only for the tables above), "administrador",
// "administrador-operadora" or functionality codes.
void ChecarFuncionalidades(const std::string& nome, const std::vector<std::string>& fs) {
  for (const auto& f : fs) {
    if (f == "*" && !DeTodos(nome))
      Problema(nome,
               "is open to every session (\"*\") but is not among the tables every session needs; give it the "
               "functionalities of the screens that use it");
    if (f != "*" && f != "administrador" && f != "administrador-operadora" && !CodigoFuncionalidade::Ler(f))
      Problema(nome, fmt::format("right \"{}\" is neither \"*\", \"administrador\", \"administrador-operadora\" nor "
                                 "a functionality code",
                                 f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string direitos;
  if (argc >= 4 && std::string_view(argv[argc - 2]) == "--direitos") {
    direitos = argv[argc - 1];
    argc -= 2;
  }
  if (argc < 2 || argc > 3) {
    std::cerr
        << "use: catalogue-check <connection file (.con)> [catalogue.json | --relatorio | --alarme | --planoviagem] "
           "[--direitos map.json]\n";
    return 2;
  }
  try {
    ChecarDireitos(direitos.empty() ? MapaDireitos::Embutido() : MapaDireitos::LerArquivo(direitos));
    std::ifstream f(argv[1]);
    if (!f) throw std::runtime_error(fmt::format("cannot read {}", argv[1]));
    std::stringstream s;
    s << f.rdbuf();
    const std::string arg = argc == 3 ? argv[2] : "";
    const Catalogo cat = arg == "--relatorio"     ? Catalogo::Ler(TextoCatalogoRelatorioEmbutido())
                         : arg == "--alarme"      ? Catalogo::Ler(TextoCatalogoAlarmeEmbutido())
                         : arg == "--planoviagem" ? Catalogo::Ler(TextoCatalogoPlanoViagemEmbutido())
                         : argc == 3              ? Catalogo::LerArquivo(argv[2])
                                                  : Catalogo::Ler(TextoCatalogoEmbutido());
    bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(s.str()), ""));
    bd::TTransacao t(banco, {.SomenteLeitura = true});

    for (const auto& d : cat.Duplicados()) std::cout << d << ": defined again; the first definition answers\n";
    for (const auto& ds : cat.Datasets()) {
      if (ds.Sql.empty()) {
        std::cout << ds.Nome << ": no statement; opening it answers an error\n";
        continue;
      }
      ConferirNivelSessao(ds.Nome, ds.Parametros, true);
      try {
        bd::TComando q(t, InserirWhere(ds.Sql, kWhereSempreVerdadeiro));
        ConferirParametros(ds.Nome, q, ds.Parametros);
        for (const auto& c : ds.Campos)
          if (q.IndiceCampo(c.Campo.Nome) < 0 && !c.Campo.Calculado)
            Problema(ds.Nome, fmt::format("field {} is not in the statement's result", c.Campo.Nome));
        std::string colunas;
        for (const auto& c : ds.Campos) {
          if (!c.Coluna.empty()) colunas += (colunas.empty() ? "" : ", ") + c.Coluna;
          if (!c.Gerador.empty()) bd::TComando g(t, fmt::format("SELECT GEN_ID({}, 0) FROM RDB$DATABASE", c.Gerador));
          // A where expression names the field through its origin.
          if (!c.Campo.Calculado && !c.Origem.empty() && ds.Sql.find("{Where}") != std::string::npos)
            bd::TComando w(t, InserirWhere(ds.Sql, fmt::format("({} IS NULL)", c.Origem)));
        }
        if (!ds.SqlEmpresa.empty()) bd::TComando e(t, ds.SqlEmpresa);
        if (!ds.TabelaDestino.empty() && !colunas.empty())
          bd::TComando w(t, fmt::format("SELECT {} FROM {} WHERE 1 = 0", colunas, ds.TabelaDestino));
      } catch (const std::exception& e) {
        Problema(ds.Nome, e.what());
      }
    }
    for (const auto& cm : cat.Comandos()) {
      if (cm.Sql.empty()) {
        std::cout << cm.Nome << ": no statement; running it answers an error\n";
        continue;
      }
      ConferirNivelSessao(cm.Nome, cm.Parametros, cm.ClientePode);
      try {
        bd::TComando q(t, cm.Sql);
        ConferirParametros(cm.Nome, q, cm.Parametros);
      } catch (const std::exception& e) {
        Problema(cm.Nome, e.what());
      }
    }
    for (const auto& ds : cat.Datasets()) {
      ChecarFuncionalidades(ds.Nome, ds.Funcionalidades);
      ChecarFuncionalidades(ds.Nome, ds.FuncionalidadesEscrita);
    }
    for (const auto& cm : cat.Comandos()) ChecarFuncionalidades(cm.Nome, cm.Funcionalidades);
    for (const auto& r : cat.Relacoes()) {
      const DefDataset* m = cat.Dataset(r.Mestre);
      const DefDataset* d = cat.Dataset(r.Detalhe);
      if (!m || !d) {
        Problema(r.Nome, "names a dataset the catalogue does not define");
        continue;
      }
      for (const auto& c : r.CamposMestre)
        if (!m->Campo(c)) Problema(r.Nome, fmt::format("master field {} is not a field of {}", c, m->Nome));
      for (const auto& c : r.CamposDetalhe)
        if (!d->Campo(c)) Problema(r.Nome, fmt::format("detail field {} is not a field of {}", c, d->Nome));
    }
    std::cout << fmt::format("{} datasets, {} commands, {} relationships checked; {} problems\n", cat.Datasets().size(),
                             cat.Comandos().size(), cat.Relacoes().size(), problemas);
    return problemas ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "catalogue-check: " << e.what() << "\n";
    return 2;
  }
}
