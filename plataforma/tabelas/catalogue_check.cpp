// catalogue-check: prepares every statement of the remote-table catalogue against a database
// and checks what the catalogue says of it: declared parameters are the statement's, every
// field is in the dataset's result, target tables hold the written columns, generators exist,
// the session's access level is an integer parameter, and no table or client command takes a
// NIVELACESSO the client sends; and the rights map of the remote operations: every operation of
// the services' contract has one entry, every entry names an operation of it, and every right
// of a table or command is a known word or functionality code. Then it runs every read with the
// session's values and neutral parameters, reading its rows, in a transaction rolled back; a read
// that draws from a generator (GEN_ID with a step other than 0, NEXT VALUE FOR) is only prepared,
// since a generator moves on whatever the transaction does.
//   catalogue-check <connection file (.con)> [catalogue.json | --relatorio | --alarme | --planoviagem |
//                   --tecnologias | --roterizador] [--direitos map.json] [--esquema names.txt]
//                   [--fontes source tree] [--logs logs.con]
// Without a catalogue file it checks the one built into the programs (--relatorio: the report
// service's built-in catalogue, --alarme: the alarm service's, and so on). A name kept without a statement is listed, not prepared.
// Each statement is checked on its own connection's database: "GPS" on the connection file's,
// the equipment logs ("CON_BDLOGS") on --logs (without it on the main one, where the report
// service reads them when no log database is set). Exit 0: every statement
// is sound; 1: the problems are listed on standard error; 2: bad use or no database.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_direitos.h"
#include "plataforma/tabelas/servidor_motor.h"

namespace bd = plataforma::bd;
using namespace tabelas;

namespace {

int problemas = 0;
std::set<std::string> comProblema;  // entries already found wrong (a statement that does not prepare is not run)

void Problema(const std::string& nome, const std::string& texto) {
  ++problemas;
  comProblema.insert(nome);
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

// The company's day and moment come from the server's configured zone: a statement (or a field's
// origin) that reads the database host's clock answers another day in the company's evening; and
// the parameters that carry them are date-times.
void ConferirRelogio(const std::string& nome, const std::string& texto, const std::vector<DefParametroCatalogo>& ps) {
  std::string maiusculas = texto;
  for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* relogio : {"CURRENT_DATE", "CURRENT_TIMESTAMP", "CURRENT_TIME", "LOCALTIMESTAMP", "LOCALTIME",
                              "'NOW'", "'TODAY'", "'TOMORROW'", "'YESTERDAY'"})
    if (maiusculas.find(relogio) != std::string::npos) {
      Problema(nome, fmt::format("reads the database host's clock ({}); take the company's day or moment as a "
                                 "parameter marked \"origem\": \"{}\" or \"{}\"",
                                 relogio, kOrigemHojeEmpresa, kOrigemAgoraEmpresa));
      break;
    }
  for (const auto& p : ps)
    if ((p.Origem == OrigemParametro::HojeEmpresa || p.Origem == OrigemParametro::AgoraEmpresa) &&
        p.Tipo != TipoCampo::DataHora)
      Problema(nome, fmt::format("parameter {} is the company's day or moment and must be a datetime", p.Nome));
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
    {"Desverticalizacao.Vinculacoes_Registros.DtsVinculacoes",
     "the shared lookup of linked records every registry screen opens"},
    // The technology and stay-time services serve their tables to every caller (their own operations
    // ask no session at all); here they need a logged one, and are read only.
    {"Tecnologias", "the technology service's table, read by every screen that speaks to a unit"},
    {"GUI_Tecnologias", "the technology service's table, read by every screen that speaks to a unit"},
    {"Tecnologia_TiposDispositivos", "the technology service's table, read by every screen that speaks to a unit"},
    {"TipoDispositivoConfiguracoesGerais",
     "the technology service's table, read by every screen that speaks to a unit"},
    {"VerificarDadosClientes", "the stay-time service's table, read by the routing screens"},
    {"VerificarDadosReferencias", "the stay-time service's table, read by the routing screens"},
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

// A parameter's value when the catalogue gives it none: zero, an empty text, false, today.
Valor ValorNeutro(TipoCampo tipo) {
  switch (tipo) {
    case TipoCampo::Inteiro: return Valor(0);
    case TipoCampo::Decimal: return Valor(0.0);
    case TipoCampo::Booleano: return Valor(false);
    case TipoCampo::DataHora: return Valor(std::floor(plataforma::Agora()));
    default: return Valor(std::string());
  }
}

// The databases a catalogue's statements run on, one read-only transaction each for the
// prepares; a connection with no database of its own here runs on the main one.
struct Conexoes {
  bd::TBancoDados& Principal;
  std::unique_ptr<bd::TBancoDados> Logs;
  bd::TBancoDados* Banco(const std::string& conexao) {
    if (conexao == kConexaoPrincipal) return &Principal;
    if (conexao == kConexaoLogs) return Logs ? Logs.get() : &Principal;
    return nullptr;
  }
};

// A statement that draws from a generator: running it moves the generator on for good.
bool UsaGerador(const std::string& sql) {
  static const std::regex gerador(R"(GEN_ID\s*\(\s*[^,()]+,\s*(?!0\s*\))|NEXT\s+VALUE\s+FOR)", std::regex::icase);
  return std::regex_search(sql, gerador);
}

// Runs every read of the catalogue as the server opens it (session parameters from a session of
// company 1 and user 1 at the most privileged level, the others at the catalogue's defaults or
// neutral values, the always-true condition) and reads its rows, in one transaction per database
// that is rolled back: what only the running statement finds (a wrong column type for a field, a
// procedure that fails, a conversion) is named with the entry. A read that draws from a generator
// is not run (it was prepared). Answers how many ran and how many were only prepared.
std::pair<size_t, size_t> ExecutarLeituras(const Catalogo& cat, Conexoes& conexoes) {
  bd::TTransacao t(conexoes.Principal);
  std::unique_ptr<bd::TTransacao> tLogs;
  if (conexoes.Logs) tLogs = std::make_unique<bd::TTransacao>(*conexoes.Logs);
  ContextoServidor ctx;
  ctx.CodigoEmpresa = 1;
  ctx.CodigoUsuario = 1;
  ctx.NivelAcesso = 0;
  ctx.AdministradorOperadora = true;
  ctx.Sessao = "catalogue-check";
  MotorServidor m(cat, t, ctx);
  size_t n = 0, soPreparadas = 0;
  for (const auto& ds : cat.Datasets()) {
    if (ds.Sql.empty() || cat.Dataset(ds.Nome) != &ds || !conexoes.Banco(ds.Conexao)) continue;
    if (UsaGerador(ds.Sql)) {
      ++soPreparadas;
      continue;
    }
    ++n;
    if (comProblema.count(ds.Nome)) continue;
    try {
      if (ds.Conexao == kConexaoPrincipal) {
        PedidoAbertura p{.Tabela = ds.Nome};
        for (const auto& par : ds.Parametros)
          if (par.Padrao.Nulo()) p.Parametros.push_back({par.Nome, ValorNeutro(par.Tipo)});
        m.Abrir(p);
      } else {
        // Read by its service's own operation on that database, never through the engine.
        bd::TComando q(tLogs ? *tLogs : t, InserirWhere(ds.Sql, kWhereSempreVerdadeiro));
        for (const auto& par : ds.Parametros)
          Vincular(q, par.Nome, par.Padrao.Nulo() ? ValorNeutro(par.Tipo) : par.Padrao, par.Tipo);
        q.Executar();
        while (q.Proximo()) {
          for (const auto& c : ds.Campos)
            if (!c.Campo.Calculado) (void)q.Campo(c.Campo.Nome).AsString();
        }
      }
    } catch (const std::exception& e) {
      Problema(ds.Nome, fmt::format("running it: {}", e.what()));
    }
  }
  t.Rollback();
  if (tLogs) tLogs->Rollback();
  return {n, soPreparadas};
}

// The sources' tree (--fontes; without it the first directory above the names file that holds
// servidores/).
std::string fontes;

// The server's sources a "servidor" mark cites: a file of that name under servidores/ of the tree.
std::filesystem::path ArquivoDoServidor(const std::string& listaNomes, const std::string& arquivo) {
  std::filesystem::path raiz =
      fontes.empty() ? std::filesystem::absolute(listaNomes).parent_path() : std::filesystem::path(fontes);
  while (fontes.empty() && !std::filesystem::is_directory(raiz / "servidores") && raiz != raiz.root_path())
    raiz = raiz.parent_path();
  if (!std::filesystem::is_directory(raiz / "servidores")) return {};
  for (const auto& e : std::filesystem::recursive_directory_iterator(raiz / "servidores"))
    if (e.is_regular_file() && e.path().filename() == arquivo) return e.path();
  return {};
}

// Whether a source holds a statement of that name: the name as a string ("Nome.Do.Comando") or
// as the whole identifier the sources give it (dots as underscores: Nome_Do_Comando, not a
// longer identifier that begins so, which is another statement).
bool TemComando(const std::string& fonte, const std::string& nome) {
  if (fonte.find('"' + nome + '"') != std::string::npos) return true;
  std::string id = nome;
  std::replace(id.begin(), id.end(), '.', '_');
  auto letra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t p = fonte.find(id); p != std::string::npos; p = fonte.find(id, p + 1))
    if ((p == 0 || !letra(fonte[p - 1])) && (p + id.size() >= fonte.size() || !letra(fonte[p + id.size()])))
      return true;
  return false;
}

// A "servidor" mark cites where its statement is: "(file)" or "(file: Identifier, ...)" when the
// sources hold it under other names (one statement the server keeps in two forms, a step its
// operation builds as it copies rows). The file must hold each.
void ConferirMarcaServidor(const std::string& listaNomes, const std::string& nome, const std::string& porque) {
  static const std::regex citacao(R"(\(([A-Za-z0-9_]+\.(?:h|cpp))(?::\s*([^)]*))?\))");
  std::smatch m;
  if (!std::regex_search(porque, m, citacao)) {
    Problema(nome, "its mark \"servidor:\" cites no source file: \"(file)\" or \"(file: Identifier, ...)\"");
    return;
  }
  const auto caminho = ArquivoDoServidor(listaNomes, m[1]);
  if (caminho.empty()) {
    Problema(nome, fmt::format("its mark cites {}, which is no source file of the servers", m[1].str()));
    return;
  }
  std::ifstream f(caminho);
  std::stringstream s;
  s << f.rdbuf();
  std::vector<std::string> nomes;
  std::stringstream ids(m[2].str());
  for (std::string id; std::getline(ids, id, ',');) {
    id.erase(0, id.find_first_not_of(' '));
    id.erase(id.find_last_not_of(' ') + 1);
    if (!id.empty()) nomes.push_back(id);
  }
  if (nomes.empty()) nomes.push_back(nome);
  for (const auto& n : nomes)
    if (!TemComando(s.str(), n))
      Problema(nome, fmt::format("its mark \"servidor:\" cites {}, which holds no statement {}", m[1].str(), n));
}

// The schema's names (a list of the project: "dataset|command <name> [servidor|pendente: <why>]"):
// each must be served by the catalogue or listed as run by the server alone (citing the source
// that holds its statement) or not served yet, with why; a mark on a name the catalogue now
// serves is only listed (it can go).
void ChecarEsquema(const Catalogo& cat, const std::string& arquivo) {
  std::ifstream f(arquivo);
  if (!f) throw Exception(fmt::format("cannot read {}", arquivo));
  size_t nomes = 0, servidos = 0, doServidor = 0, pendentes = 0, marcasVencidas = 0;
  std::string linha;
  for (int n = 1; std::getline(f, linha); ++n) {
    if (linha.empty() || linha[0] == '#') continue;
    std::istringstream in(linha);
    std::string tipo, nome, marca;
    in >> tipo >> nome >> marca;
    std::string porque;
    std::getline(in, porque);
    porque.erase(0, porque.find_first_not_of(' '));
    if ((tipo != "dataset" && tipo != "command") || nome.empty()) {
      Problema(fmt::format("{}:{}", arquivo, n),
               "a line must be \"dataset|command <name> [servidor|pendente: <why>]\"");
      continue;
    }
    ++nomes;
    const bool servido = tipo == "dataset" ? cat.Dataset(nome) != nullptr : cat.Comando(nome) != nullptr;
    if (marca.empty()) {
      if (servido)
        ++servidos;
      else
        Problema(nome, fmt::format("a {} of the schema the catalogue does not serve: serve it, or list it as "
                                   "\"servidor:\" or \"pendente:\" with why",
                                   tipo));
    } else if (marca != "servidor:" && marca != "pendente:") {
      Problema(nome, fmt::format("unknown mark \"{}\" (\"servidor:\" or \"pendente:\")", marca));
    } else if (porque.empty()) {
      Problema(nome, fmt::format("listed as \"{}\" without why", marca));
    } else if (servido) {
      // Served since it was listed (another change brought it): the mark can go, nothing is missing.
      ++servidos;
      ++marcasVencidas;
      std::cout << fmt::format("{}: served now; its mark \"{}\" can go\n", nome, marca);
    } else {
      if (marca == "servidor:") ConferirMarcaServidor(arquivo, nome, porque);
      ++(marca == "servidor:" ? doServidor : pendentes);
    }
  }
  std::cout << fmt::format(
      "schema: {} names, {} served ({} still marked), {} run by the server alone, {} not served yet\n", nomes, servidos,
      marcasVencidas, doServidor, pendentes);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> opcoes{
      {"--direitos", ""}, {"--esquema", ""}, {"--logs", ""}, {"--fontes", ""}};
  for (bool achou = true; achou;) {
    achou = false;
    if (argc >= 4)
      if (auto o = opcoes.find(std::string_view(argv[argc - 2])); o != opcoes.end()) {
        o->second = argv[argc - 1];
        argc -= 2;
        achou = true;
      }
  }
  const std::string &direitos = opcoes["--direitos"], &esquema = opcoes["--esquema"], &logs = opcoes["--logs"];
  fontes = opcoes["--fontes"];
  if (argc < 2 || argc > 3) {
    std::cerr
        << "use: catalogue-check <connection file (.con)> [catalogue.json | --relatorio | --alarme | --planoviagem | "
           "--tecnologias | --roterizador] "
           "[--direitos map.json] [--esquema names.txt [--fontes source tree]] [--logs logs.con]\n";
    return 2;
  }
  try {
    ChecarDireitos(direitos.empty() ? MapaDireitos::Embutido() : MapaDireitos::LerArquivo(direitos));
    std::ifstream f(argv[1]);
    if (!f) throw Exception(fmt::format("cannot read {}", argv[1]));
    std::stringstream s;
    s << f.rdbuf();
    const std::string arg = argc == 3 ? argv[2] : "";
    const Catalogo cat = arg == "--relatorio"     ? Catalogo::Ler(TextoCatalogoRelatorioEmbutido())
                         : arg == "--alarme"      ? Catalogo::Ler(TextoCatalogoAlarmeEmbutido())
                         : arg == "--planoviagem" ? Catalogo::Ler(TextoCatalogoPlanoViagemEmbutido())
                         : arg == "--tecnologias" ? Catalogo::Ler(TextoCatalogoTecnologiasEmbutido())
                         : arg == "--roterizador" ? Catalogo::Ler(TextoCatalogoRoterizadorEmbutido())
                         : argc == 3              ? Catalogo::LerArquivo(argv[2])
                                                  : Catalogo::Ler(TextoCatalogoEmbutido());
    bd::TBancoDados banco(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(s.str())));
    Conexoes conexoes{banco, nullptr};
    if (!logs.empty()) {
      std::ifstream fl(logs);
      if (!fl) throw Exception(fmt::format("cannot read {}", logs));
      std::stringstream sl;
      sl << fl.rdbuf();
      conexoes.Logs = std::make_unique<bd::TBancoDados>(bd::ParametrosDeTextoConexao(bd::LerTextoConexao(sl.str())));
    }
    bd::TTransacao t(banco, {.SomenteLeitura = true});
    std::unique_ptr<bd::TTransacao> tLogs;
    if (conexoes.Logs)
      tLogs = std::make_unique<bd::TTransacao>(*conexoes.Logs, bd::OpcoesTransacao{.SomenteLeitura = true});
    // The read-only transaction a statement of that connection is prepared in.
    auto transacao = [&](const std::string& nome, const std::string& conexao) -> bd::TTransacao* {
      if (!conexoes.Banco(conexao)) {
        Problema(nome, fmt::format("connection \"{}\" is not one this check knows (\"{}\", \"{}\")", conexao,
                                   kConexaoPrincipal, kConexaoLogs));
        return nullptr;
      }
      return conexao == kConexaoLogs && tLogs ? tLogs.get() : &t;
    };

    for (const auto& d : cat.Duplicados()) std::cout << d << ": defined again; the first definition answers\n";
    for (const auto& [nome, dataset] : cat.Apelidos())
      if (cat.Dataset(nome) && cat.Dataset(nome)->Nome == dataset)
        std::cout << nome << ": answers with " << dataset << "\n";
    for (const auto& ds : cat.Datasets()) {
      if (ds.Sql.empty()) {
        std::cout << ds.Nome << ": no statement; opening it answers an error\n";
        continue;
      }
      ConferirNivelSessao(ds.Nome, ds.Parametros, true);
      {
        std::string texto = ds.Sql;
        for (const auto& c : ds.Campos) texto += " " + c.Origem;
        ConferirRelogio(ds.Nome, texto, ds.Parametros);
      }
      bd::TTransacao* td = transacao(ds.Nome, ds.Conexao);
      if (!td) continue;
      try {
        bd::TComando q(*td, InserirWhere(ds.Sql, kWhereSempreVerdadeiro));
        ConferirParametros(ds.Nome, q, ds.Parametros);
        for (const auto& c : ds.Campos)
          if (q.IndiceCampo(c.Campo.Nome) < 0 && !c.Campo.Calculado)
            Problema(ds.Nome, fmt::format("field {} is not in the statement's result", c.Campo.Nome));
        std::string colunas;
        for (const auto& c : ds.Campos) {
          if (!c.Coluna.empty()) colunas += (colunas.empty() ? "" : ", ") + c.Coluna;
          if (!c.Gerador.empty()) bd::TComando g(*td, fmt::format("SELECT GEN_ID({}, 0) FROM RDB$DATABASE", c.Gerador));
          // A where expression names the field through its origin.
          if (!c.Campo.Calculado && !c.Origem.empty() && ds.Sql.find("{Where}") != std::string::npos)
            bd::TComando w(*td, InserirWhere(ds.Sql, fmt::format("({} IS NULL)", c.Origem)));
        }
        if (!ds.SqlEmpresa.empty()) bd::TComando e(*td, ds.SqlEmpresa);
        if (!ds.TabelaDestino.empty() && !colunas.empty())
          bd::TComando w(*td, fmt::format("SELECT {} FROM {} WHERE 1 = 0", colunas, ds.TabelaDestino));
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
      ConferirRelogio(cm.Nome, cm.Sql, cm.Parametros);
      bd::TTransacao* tc = transacao(cm.Nome, cm.Conexao);
      if (!tc) continue;
      try {
        bd::TComando q(*tc, cm.Sql);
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
    if (!esquema.empty()) ChecarEsquema(cat, esquema);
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
    const auto inicio = std::chrono::steady_clock::now();
    const auto [lidas, soPreparadas] = ExecutarLeituras(cat, conexoes);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    std::cout << fmt::format(
        "{} datasets, {} commands, {} relationships checked; {} reads run in {} ms, {} drawing from a generator "
        "prepared only; {} problems\n",
        cat.Datasets().size(), cat.Comandos().size(), cat.Relacoes().size(), lidas, ms, soPreparadas, problemas);
    return problemas ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "catalogue-check: " << e.what() << "\n";
    return 2;
  }
}
