#pragma once
// The server's catalogue of named remote tables and commands, kept as data (a JSON file in the
// repository, built into the program): statements, parameters, typed fields with their display
// metadata, target tables, relationships, update rules and, for every table and command, the
// client functionalities that use it (the rights map). SERVIDOR.md describes the form.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tabelas/valor.h"

namespace tabelas {

// Where a parameter's value comes from. Company (CODIGOEMPRESA, CODIGOEMPRESAATIVA), user
// (CODIGOUSUARIO) and access level (NIVEL_ACESSO) are the session's by their names alone; a
// parameter of another name is the session's level only when the catalogue marks it so
// ("origem": "sessao.nivel"), because the same name (NIVELACESSO) also carries an alarm's level
// that the server's own code chooses. The company's day and moment ("servidor.hoje",
// "servidor.agora") are the server's local date and time in its configured zone: a statement
// never reads the database host's CURRENT_DATE or CURRENT_TIMESTAMP, whose day is another one in
// the company's evening.
enum class OrigemParametro { Pedido, SessaoNivel, HojeEmpresa, AgoraEmpresa };

// The catalogue's text of OrigemParametro::SessaoNivel.
inline constexpr const char* kOrigemSessaoNivel = "sessao.nivel";
// ... of OrigemParametro::HojeEmpresa (a date-time at 00:00) and AgoraEmpresa.
inline constexpr const char* kOrigemHojeEmpresa = "servidor.hoje";
inline constexpr const char* kOrigemAgoraEmpresa = "servidor.agora";
// The parameter that is the session's access level by its name.
inline constexpr const char* kParametroNivelAcesso = "NIVEL_ACESSO";

struct DefParametroCatalogo {
  std::string Nome;  // upper case
  TipoCampo Tipo = TipoCampo::Texto;
  Valor Padrao;
  OrigemParametro Origem = OrigemParametro::Pedido;  // as the catalogue marks it (names aside)

  // The session's access level: by the name NIVEL_ACESSO or by the catalogue's mark.
  bool NivelDaSessao() const { return Origem == OrigemParametro::SessaoNivel || Nome == kParametroNivelAcesso; }
};

struct DefCampoCatalogo {
  DefCampo Campo;
  // How the statement names the field's column in a where expression ("C.DESCRICAO"); empty:
  // the field's own name.
  std::string Origem;
  // The target table's column the field is written to; empty: not written (joined or computed).
  std::string Coluna;
  std::string Gerador;  // auto-increment fields: the generator that numbers new rows
  bool Visivel = true;
  std::string Mascara;
  // A secret (a password): written when the change brings a value, never read back to a client.
  bool Segredo = false;
};

struct DefDataset {
  std::string Nome;
  std::string Conexao = "GPS";
  std::vector<DefParametroCatalogo> Parametros;
  std::string Sql;
  std::string TabelaDestino;  // empty: not updatable
  // For a company table whose target table has no CODIGOEMPRESA column: a SELECT answering the
  // company of the row whose keys are :K_<key column> (checked before and after each write).
  std::string SqlEmpresa;
  std::vector<DefCampoCatalogo> Campos;
  std::vector<std::string> Funcionalidades;         // client functionalities that read it
  std::vector<std::string> FuncionalidadesEscrita;  // ... that write it (updates)

  const DefParametroCatalogo* Parametro(std::string_view nome) const;
  const DefCampoCatalogo* Campo(std::string_view nome) const;
  // The definitions of the wire (the packet's field list).
  std::vector<DefCampo> CamposPacote() const;
};

struct DefComando {
  std::string Nome;
  std::string Conexao = "GPS";
  std::vector<DefParametroCatalogo> Parametros;
  std::string Sql;
  std::string TabelaDestino;
  bool ClientePode = false;  // a client may run it by name (the server's own code always may)
  std::vector<std::string> Funcionalidades;

  const DefParametroCatalogo* Parametro(std::string_view nome) const;
};

struct DefRelacao {
  std::string Nome, Mestre, Detalhe;
  std::vector<std::string> CamposMestre, CamposDetalhe;
};

struct DefRegraAtualizacao {
  std::string Nome, Dataset;
};

class Catalogo {
public:
  // Reads the JSON text (one catalogue object, or an array of them read in order); a malformed
  // entry raises EDatabaseError naming it. Where a name stands twice, the first definition answers.
  static Catalogo Ler(std::string_view json);
  static Catalogo LerArquivo(const std::filesystem::path& arquivo);
  // The catalogue the program was built with.
  static const Catalogo& Embutido();
  // The report service's catalogue (catalogo/relatorio/), a catalogue of its own.
  static const Catalogo& EmbutidoRelatorio();
  // The alarm service's catalogue (catalogo/alarme/), a catalogue of its own.
  static const Catalogo& EmbutidoAlarme();
  // The travel-plan service's catalogue (catalogo/planoviagem/), a catalogue of its own.
  static const Catalogo& EmbutidoPlanoViagem();
  // The technology service's tables (catalogo/tecnologias/) and the stay-time service's
  // (catalogo/roterizador/), each a catalogue of its own.
  static const Catalogo& EmbutidoTecnologias();
  static const Catalogo& EmbutidoRoterizador();

  const DefDataset* Dataset(std::string_view nome) const;
  const DefComando* Comando(std::string_view nome) const;
  // Windows ask for some report tables in their own letter case ("RelPontosdeparada.Periodos"):
  // from here on a name no definition matches exactly finds the one that differs only in letter
  // case (the first such), which keeps its own spelling.
  void AceitarNomesSemCaixa();
  const std::vector<DefDataset>& Datasets() const { return datasets_; }
  const std::vector<DefComando>& Comandos() const { return comandos_; }
  const std::vector<DefRelacao>& Relacoes() const { return relacoes_; }
  const std::vector<DefRegraAtualizacao>& Regras() const { return regras_; }
  // Names that answer with another name's dataset ("apelidos": name, dataset), in reading order.
  const std::vector<std::pair<std::string, std::string>>& Apelidos() const { return apelidos_; }
  // Names defined more than once (the later definitions are never used).
  const std::vector<std::string>& Duplicados() const { return duplicados_; }

private:
  friend struct LeitorCatalogo;
  std::vector<DefDataset> datasets_;
  std::vector<DefComando> comandos_;
  std::vector<DefRelacao> relacoes_;
  std::vector<DefRegraAtualizacao> regras_;
  std::map<std::string, size_t, std::less<>> indiceDatasets_, indiceComandos_;
  std::map<std::string, size_t, std::less<>> semCaixaDatasets_, semCaixaComandos_;  // lower-case names
  std::vector<std::string> duplicados_;
  std::vector<std::pair<std::string, std::string>> apelidos_;  // name, dataset it answers with
};

// The text of the built-in catalogue (generated from the repository's file at build time).
std::string_view TextoCatalogoEmbutido();
// The text of the report service's built-in catalogue.
std::string_view TextoCatalogoRelatorioEmbutido();
// The text of the alarm service's built-in catalogue.
std::string_view TextoCatalogoAlarmeEmbutido();
// The text of the travel-plan service's built-in catalogue.
std::string_view TextoCatalogoPlanoViagemEmbutido();
// The texts of the technology and stay-time services' built-in catalogues.
std::string_view TextoCatalogoTecnologiasEmbutido();
std::string_view TextoCatalogoRoterizadorEmbutido();

// TipoCampo of a catalogue type name ("integer", "autoinc", "largeint", "string", "memo",
// "datetime", "float", "decimal", "boolean", "blob"); EDatabaseError for any other.
TipoCampo TipoDoCatalogo(std::string_view nome);

}  // namespace tabelas
