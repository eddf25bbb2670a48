#pragma once
// The macro groups of the unversioned model, without the toolkit: the node list the group editor
// shows (TFolha, every node after its parent), the walks over it (the function above a node, the
// top field of a branch, a node under the initialization function), soft deletion of a subtree,
// the Ctrl-drag move among siblings, the shortcut check, the text folding of typed inputs and the
// keypad display, the decimal mask checks, and the key-and-value text a group is sent to the
// units as, with the parameter texts of the two device commands that carry it.
//
// Everything here is plain data and pure functions: the screens read their remote tables into
// these rows and nodes, and the tests and the benchmark drive them without a server.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTreeWidgetItem;

namespace tabelas {
class Tabela;
}

namespace cliente::macros {

// ---------------------------------------------------------------- texts

// The 34-character folding of the node dialogs' inputs: the 28 accented letters lose their accent,
// plus, minus, slash, asterisk, full stop and backslash become "_"; the rest stays (a comma too).
std::string DobrarTexto(std::string_view utf8);
// The accent folding alone (28 letters), for the keypad simulator's display.
std::string RemoverAcentos(std::string_view utf8);
// A keypad display line: the text whole when it has at most 16 characters, otherwise its first 15
// and "…".
std::string LinhaVisor(std::string_view utf8);
// Characters (code points) of a UTF-8 text.
int TamanhoTexto(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string CortarTexto(std::string_view utf8, int n);

// The checks of a DECIMAL field's mask (surrounding blanks removed): the message of the first
// that fails, or nothing.
std::optional<std::string> ConferirMascaraDecimal(std::string_view mascara);

// ---------------------------------------------------------------- the editor's nodes

// One tree entry of the group editor. Kinds: "MP" root (the "IN" function's description and
// shortcut), "T" the folder "Funções", "PI" the initialization function's fields, "M" a function,
// "P" a field or sub-field, "VV" a valid value ("PF" is treated as "PI" but never built).
struct TFolha {
  std::string Descricao, Atalho, Tipo, TipoMacro, TipoCampo, Mascara, Valor;
  bool CampoLivre = false;
  int32_t Codigo = 0;
  TFolha* Pai = nullptr;
  QTreeWidgetItem* No = nullptr;
  bool Expandido = false;
  std::string ValorDefault;
  bool DigitoVerificador = false, CampoChave = false, AutoIncremento = false;
  std::string ChaveEstrangeira;
  bool CampoAtividade = false, LeituraAD = false, ApontamentoParada = false, CampoRD = false;
  int32_t TamanhoMinimo = 1;
  bool ApagarAtividadeAtual = false;
};
using TFolhas = std::vector<std::unique_ptr<TFolha>>;

bool EhFuncao(const TFolha& f);  // "M", "PI", "PF"
// The function that owns a node: the first "M", "PI" or "PF" walking up (0 when none).
int32_t CodigoFuncaoDoNo(const TFolha* no);
// The node lies under the initialization function.
bool PertenceAInicializacao(const TFolha* no);
// The top field of a node's branch: the field just below its function (the node itself when it is
// that field; none above a function).
const TFolha* CampoDaFuncao(const TFolha* no);
// The children of a node, in list order.
std::vector<TFolha*> Filhos(const TFolhas& folhas, const TFolha* pai);
// The node's index among its siblings (-1 when absent).
int IndiceEntreIrmaos(const TFolhas& folhas, const TFolha* no);
TFolha* Localizar(const TFolhas& folhas, std::string_view tipo, int32_t codigo);
// Appends a node as the last child of its parent (after the parent's last descendant, so that
// every node stays after its parent and siblings keep their order).
TFolha* AcrescentarFolha(TFolhas& folhas, std::unique_ptr<TFolha> folha);
// Removes a node and every node below it; the removed nodes, deepest first and the node last, so
// that the caller marks each one's row.
std::vector<std::unique_ptr<TFolha>> ExcluirFolha(TFolhas& folhas, TFolha* no);
// Moves node s with its subtree to t's place among their siblings (before t when t was above, after
// it when below). Refused (nothing moves, empty answer) unless both share a parent and differ.
// Answers the siblings whose index changed, in their new order, each with its new index.
std::vector<std::pair<TFolha*, int>> MoverFolha(TFolhas& folhas, TFolha* s, TFolha* t);
// The first "MP" or "M" node whose non-empty shortcut repeats one of an earlier such node.
const TFolha* AtalhoRepetido(const TFolhas& folhas);
// The tree label of a node.
std::string Rotulo(const TFolha& f);

// ---------------------------------------------------------------- the group text

struct TFuncaoGrupo {
  int64_t Codigo = 0;
  std::string Descricao, TipoMacro;
  std::optional<int64_t> Posicao;
};
struct TCampoGrupo {
  int64_t Codigo = 0, CodigoFuncao = 0, CodigoValorValido = 0;
  std::string Tipo, Mascara, Descricao, ValorDefault, TamanhoMinimo;
  std::string CampoChave, AutoIncremento, DigitoVerificador, LeituraAD, ApontamentoParada, CampoAtividade;
};
struct TValorGrupo {
  int64_t Codigo = 0, CodigoCampo = 0;
  std::string Valor, Descricao, EstatisticoParcial, ApagarAtividadeAtual;
};
struct TBloqueioGrupo {
  int64_t CodigoFuncao = 0, CodigoValorValido = 0, CodigoBloqueada = 0;
};
// A group as its send reads it: rows in their tables' order (functions, fields and values by
// position), the "FN" function already left out.
struct TDadosGrupo {
  std::string Codigo;
  std::vector<TFuncaoGrupo> Funcoes;
  std::vector<TCampoGrupo> Campos;
  std::vector<TValorGrupo> Valores;
  std::vector<TBloqueioGrupo> Bloqueios;
};
// The group's key=value text (each line ended by CR alone), in UTF-8.
std::string MontarTextoGrupo(const TDadosGrupo& g);

// One parameter row of a device command.
struct TParametroComandoGrupo {
  std::string Escala, Arredondamento, TipoCampo, Valor;
  int64_t TamanhoBytes = 0;
};
// "TempoTimeout=00:00", "TotalParametros=n", then the five lines of each parameter.
std::string TextoParametrosComando(const std::vector<TParametroComandoGrupo>& parametros);

// The rows of the send's tables (the tables' current filters are left as they were).
TDadosGrupo LerDadosGrupo(const std::string& codigo, tabelas::Tabela& funcoes, tabelas::Tabela& campos,
                          tabelas::Tabela& valores, tabelas::Tabela& bloqueios);
std::vector<TParametroComandoGrupo> LerParametrosComando(tabelas::Tabela& comando);

}  // namespace cliente::macros
