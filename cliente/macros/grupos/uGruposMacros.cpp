/*
 * Works on three kinds of data: typed texts, the group editor's node list, and the rows that make
 * up a group's text. The text helpers decode UTF-8 to code points, so counts, cuts and folding
 * work on characters rather than bytes. The node functions share one flat vector that owns the
 * nodes, where each parent comes before its subtree and a subtree is one unbroken run; inserting,
 * deleting and moving keep that layout and also rely on it. For sending, LerDadosGrupo copies the
 * tables into plain rows, and MontarTextoGrupo indexes those rows by owner and writes them depth
 * first.
 */
#include "cliente/macros/grupos/uGruposMacros.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "plataforma/tabelas/tabela.h"

namespace cliente::macros {

namespace {

// Code points of a UTF-8 text; a stray byte stands for itself.
std::u32string Pontos(std::string_view s) {
  std::u32string r;
  // Each code point takes at least one byte, so the byte count is enough room.
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte met here matches no pattern and counts as one.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is read as single bytes, which keeps s[i + k]
    // below within bounds.
    if (i + n > s.size()) n = 1;
    char32_t p = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // Each further byte adds six bits: for C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 233,
    // "é".
    for (int k = 1; k < n; ++k) p = (p << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.push_back(p);
    i += n;
  }
  return r;
}

// The inverse of Pontos for well-formed text. A stray byte does not come back as it was: a lone
// 0xE9 becomes code point 233 and is written as the two bytes C3 A9.
void Acrescentar(std::string& r, char32_t p) {
  if (p < 0x80) {
    r.push_back(static_cast<char>(p));
  } else if (p < 0x800) {
    r.push_back(static_cast<char>(0xC0 | (p >> 6)));
    r.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  } else if (p < 0x10000) {
    r.push_back(static_cast<char>(0xE0 | (p >> 12)));
    r.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  } else {
    r.push_back(static_cast<char>(0xF0 | (p >> 18)));
    r.push_back(static_cast<char>(0x80 | ((p >> 12) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  }
}

// Decoded once, on first use. Its order is tied to kSemAcento, where the same index holds the
// plain letter: "ç" is at 12 in both. A letter added to one must be added at the same place in the
// other.
const std::u32string& Acentuadas() {
  static const std::u32string s = Pontos("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
  return s;
}
constexpr std::string_view kSemAcento = "aaeouaoaeioucuAAEOUAOAEIOUCU";
constexpr std::u32string_view kSinais = U"+-/*.\\";

std::string Trocar(std::string_view s, bool sinais) {
  std::string r;
  r.reserve(s.size());
  const auto& de = Acentuadas();
  for (char32_t p : Pontos(s)) {
    // The accent lookup works by index because one element of the decoded string is one letter; in
    // the UTF-8 bytes the positions would not line up with kSemAcento.
    if (auto i = de.find(p); i != std::u32string::npos)
      r.push_back(kSemAcento[i]);
    else if (sinais && kSinais.find(p) != std::u32string_view::npos)
      r.push_back('_');
    else
      Acrescentar(r, p);
  }
  return r;
}

std::string Aparado(std::string_view s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  // A text of blanks alone gives an empty one; past this test, find_last_not_of is sure to find a
  // character.
  if (i == std::string_view::npos) return {};
  const auto f = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(i, f - i + 1));
}

}  // namespace

std::string DobrarTexto(std::string_view utf8) { return Trocar(utf8, true); }
std::string RemoverAcentos(std::string_view utf8) { return Trocar(utf8, false); }

int TamanhoTexto(std::string_view utf8) { return static_cast<int>(Pontos(utf8).size()); }

std::string CortarTexto(std::string_view utf8, int n) {
  const auto p = Pontos(utf8);
  std::string r;
  // Whole code points are re-encoded, so a cut never splits a multi-byte character. A text shorter
  // than n comes back entire, and n of zero or less gives an empty one.
  for (int i = 0; i < n && i < static_cast<int>(p.size()); ++i) Acrescentar(r, p[i]);
  return r;
}

std::string LinhaVisor(std::string_view utf8) {
  // Seventeen characters become fifteen plus the ellipsis, sixteen on the display, though the
  // ellipsis alone takes three bytes.
  if (TamanhoTexto(utf8) <= 16) return std::string(utf8);
  return CortarTexto(utf8, 15) + "…";
}

std::optional<std::string> ConferirMascaraDecimal(std::string_view mascara) {
  const std::string m = Aparado(mascara);
  // The commas are counted first, so the find below is certain to succeed and p is a real
  // position.
  const auto virgulas = std::count(m.begin(), m.end(), ',');
  if (virgulas > 1) return "O campo \"Máscara\" deve conter apenas uma vírgula";
  if (virgulas == 0) return "O campo \"Máscara\" deve ser decimal";
  const auto p = m.find(',');
  if (p == 0) return "O campo Máscara deve conter pelo menos um número antes da vírgula";
  // For "###,##" the size is 6 and p is 3, leaving 6 - 3 - 1 = 2, which passes; "###,#" leaves 1
  // and is refused. What stands around the comma is not checked to be digits.
  if (m.size() - p - 1 < 2) return "O campo Máscara deve conter pelo menos dois números depois da vírgula";
  return std::nullopt;
}

// ---------------------------------------------------------------- nodes

bool EhFuncao(const TFolha& f) { return f.Tipo == "M" || f.Tipo == "PI" || f.Tipo == "PF"; }

int32_t CodigoFuncaoDoNo(const TFolha* no) {
  // The walk starts at the node itself, so a function answers its own code; a null node gives 0.
  for (; no; no = no->Pai)
    if (EhFuncao(*no)) return no->Codigo;
  return 0;
}

bool PertenceAInicializacao(const TFolha* no) {
  // Unlike CodigoFuncaoDoNo, this does not stop at the first function but climbs to the root.
  for (; no; no = no->Pai)
    if (no->Tipo == "PI" || no->Tipo == "PF") return true;
  return false;
}

const TFolha* CampoDaFuncao(const TFolha* no) {
  const TFolha* campo = nullptr;
  // Each higher "P" replaces the one found before, so the last one below the function wins: from a
  // sub-field under a valid value of field A, the answer is A. Starting on a function, the loop
  // does not run and the answer is null.
  for (; no && !EhFuncao(*no); no = no->Pai)
    if (no->Tipo == "P") campo = no;
  return campo;
}

std::vector<TFolha*> Filhos(const TFolhas& folhas, const TFolha* pai) {
  std::vector<TFolha*> r;
  // A null parent selects the root nodes. The pointers are borrowed; the list keeps ownership.
  for (const auto& f : folhas)
    if (f->Pai == pai) r.push_back(f.get());
  return r;
}

int IndiceEntreIrmaos(const TFolhas& folhas, const TFolha* no) {
  int i = 0;
  // Counts the siblings passed before the node is reached; descendants of those siblings lie
  // between them but have another parent, so they do not count.
  for (const auto& f : folhas) {
    if (f.get() == no) return i;
    if (f->Pai == no->Pai) ++i;
  }
  return -1;
}

TFolha* Localizar(const TFolhas& folhas, std::string_view tipo, int32_t codigo) {
  // Kind and code must both match, so nodes of different kinds may carry the same code.
  for (const auto& f : folhas)
    if (f->Tipo == tipo && f->Codigo == codigo) return f.get();
  return nullptr;
}

namespace {

bool Descende(const TFolha* f, const TFolha* ancestral) {
  // Starts at the parent, so a node does not count as its own descendant.
  for (const TFolha* p = f->Pai; p; p = p->Pai)
    if (p == ancestral) return true;
  return false;
}

// The end (one past) of a node's block: the node and every node below it, which follow it.
size_t FimBloco(const TFolhas& folhas, size_t inicio) {
  // Needs a valid position. The scan stops at the first node outside the subtree, so a descendant
  // placed beyond that point would be left out of the block.
  size_t i = inicio + 1;
  while (i < folhas.size() && Descende(folhas[i].get(), folhas[inicio].get())) ++i;
  return i;
}

size_t Posicao(const TFolhas& folhas, const TFolha* f) {
  for (size_t i = 0; i < folhas.size(); ++i)
    if (folhas[i].get() == f) return i;
  // The list's size means not found; callers compare against it before indexing.
  return folhas.size();
}

}  // namespace

TFolha* AcrescentarFolha(TFolhas& folhas, std::unique_ptr<TFolha> folha) {
  // The raw pointer is taken before the move empties the unique_ptr; it stays valid because the
  // list holds pointers, so shifting its elements does not move the nodes.
  TFolha* r = folha.get();
  if (!folha->Pai) {
    folhas.push_back(std::move(folha));
    return r;
  }
  const size_t pai = Posicao(folhas, folha->Pai);
  // In [MP, T, M1, P1, M2], a new child of M1 finds its parent at 2 and the block's end at 4, so
  // it goes in just before M2. A parent that is not in the list sends the node to the end.
  const size_t fim = pai < folhas.size() ? FimBloco(folhas, pai) : folhas.size();
  folhas.insert(folhas.begin() + static_cast<std::ptrdiff_t>(fim), std::move(folha));
  return r;
}

std::vector<std::unique_ptr<TFolha>> ExcluirFolha(TFolhas& folhas, TFolha* no) {
  std::vector<std::unique_ptr<TFolha>> r;
  // Children first, from the last one, each with its own subtree.
  const auto filhos = Filhos(folhas, no);
  // The children were gathered before any removal, so the shrinking list does not disturb this
  // loop. For M with P1 (holding VV1) and P2, the result is P2, VV1, P1, M.
  for (auto it = filhos.rbegin(); it != filhos.rend(); ++it)
    for (auto& s : ExcluirFolha(folhas, *it)) r.push_back(std::move(s));
  const size_t p = Posicao(folhas, no);
  if (p < folhas.size()) {
    // Ownership passes to the caller. The removed nodes' Pai pointers stay usable only while the
    // returned vector and the remaining list keep their parents alive.
    r.push_back(std::move(folhas[p]));
    folhas.erase(folhas.begin() + static_cast<std::ptrdiff_t>(p));
  }
  return r;
}

std::vector<std::pair<TFolha*, int>> MoverFolha(TFolhas& folhas, TFolha* s, TFolha* t) {
  if (!s || !t || s == t || s->Pai != t->Pai) return {};
  // Both indexes are taken before anything moves, since their order decides the side of t on which
  // s lands.
  const int de = IndiceEntreIrmaos(folhas, s), para = IndiceEntreIrmaos(folhas, t);
  if (de < 0 || para < 0) return {};
  // Take s's block out, then put it before t (t above) or after t's block (t below).
  const size_t ini = Posicao(folhas, s), fim = FimBloco(folhas, ini);
  std::vector<std::unique_ptr<TFolha>> bloco;
  // This leaves null entries in the list until the erase below. The erase must come before any
  // walk such as FimBloco or Filhos, which dereference each entry they visit.
  for (size_t i = ini; i < fim; ++i) bloco.push_back(std::move(folhas[i]));
  folhas.erase(folhas.begin() + static_cast<std::ptrdiff_t>(ini), folhas.begin() + static_cast<std::ptrdiff_t>(fim));
  // Looked up again because removing a block above t shifted its position.
  const size_t pt = Posicao(folhas, t);
  // Among A B C D, moving A to C has de 0 and para 2, so A goes after C's whole subtree: B C A D.
  // Moving D to B has para 1 below de 3, so D goes before B: A D B C.
  const size_t alvo = para < de ? pt : FimBloco(folhas, pt);
  folhas.insert(folhas.begin() + static_cast<std::ptrdiff_t>(alvo), std::make_move_iterator(bloco.begin()),
                std::make_move_iterator(bloco.end()));
  std::vector<std::pair<TFolha*, int>> r;
  const auto irmaos = Filhos(folhas, s->Pai);
  const int a = std::min(de, para), b = std::max(de, para);
  // Only the siblings between the two indexes have shifted. In the first example these are B at 0,
  // C at 1 and A at 2; D keeps its index and is not reported.
  for (int i = a; i <= b; ++i) r.emplace_back(irmaos[static_cast<size_t>(i)], i);
  return r;
}

const TFolha* AtalhoRepetido(const TFolhas& folhas) {
  std::unordered_set<std::string> vistos;
  for (const auto& f : folhas) {
    if (f->Tipo != "MP" && f->Tipo != "M") continue;
    if (f->Atalho.empty()) continue;
    // The insert fails on a shortcut already seen, so the later node is the one returned. The
    // comparison is exact, so letter case matters.
    if (!vistos.insert(f->Atalho).second) return f.get();
  }
  return nullptr;
}

std::string Rotulo(const TFolha& f) {
  // A kind without a case of its own falls through to the bare description. A field "Peso" of type
  // DECIMAL, mask "###,##" and default "0" reads "CAMPO: Peso [DECIMAL - ###,## - 0]"; without a
  // default the last part and its dash are dropped.
  if (f.Tipo == "MP") return f.Descricao + " [" + f.Atalho + "]";
  if (f.Tipo == "M") return fmt::format("{}: {} [{}]", "Função", f.Descricao, f.Atalho);
  if (f.Tipo == "P") {
    if (f.CampoLivre) return fmt::format("{}: {} [{}]", "CAMPO", f.Descricao, "Campo Livre");
    return fmt::format("{}: {} [{} - {}{}]", "CAMPO", f.Descricao, f.TipoCampo, f.Mascara,
                       f.ValorDefault.empty() ? std::string() : " - " + f.ValorDefault);
  }
  if (f.Tipo == "VV") return fmt::format("{}: [{}] {}", "VALOR VÁLIDO", f.Valor, f.Descricao);
  return f.Descricao;
}

// ---------------------------------------------------------------- the group text

namespace {

// Groups the rows by owner once, as positions in the vectors of g, so that writing needs no
// repeated scans and keeps the rows' order. It holds g by reference, so g must outlive it and stay
// unchanged, and Montar is for a single call because it moves the text out.
class TMontador {
public:
  explicit TMontador(const TDadosGrupo& g) : g_(g) {
    texto_.reserve(64 * (g.Campos.size() + g.Valores.size() + g.Funcoes.size()) + 64);
    // Keeps the optional as it is, so that a function without a position differs from one missing
    // from the group. If a code repeats, the first row stays.
    for (const auto& f : g.Funcoes) posicoes_.emplace(f.Codigo, f.Posicao);
    for (size_t i = 0; i < g.Campos.size(); ++i) {
      const auto& c = g.Campos[i];
      // A field with a valid value is a sub-field and is filed under that value alone, whatever
      // its function code; otherwise it would also appear among the function's own fields.
      if (c.CodigoValorValido == 0)
        camposFuncao_[c.CodigoFuncao].push_back(i);
      else
        camposValor_[c.CodigoValorValido].push_back(i);
    }
    for (size_t i = 0; i < g.Valores.size(); ++i) valoresCampo_[g.Valores[i].CodigoCampo].push_back(i);
    for (size_t i = 0; i < g.Bloqueios.size(); ++i) {
      const auto& b = g.Bloqueios[i];
      // Zero means no owner of that kind. The two tests are independent, so a row naming both a
      // function and a value is listed under each.
      if (b.CodigoFuncao != 0) bloqueiosFuncao_[b.CodigoFuncao].push_back(i);
      if (b.CodigoValorValido != 0) bloqueiosValor_[b.CodigoValorValido].push_back(i);
    }
  }

  std::string Montar() {
    Linha("ID_ARVORE=", g_.Codigo);
    Linha("TOTAL_FUNCOES=", std::to_string(g_.Funcoes.size()));
    // Writing starts at the first "IN" function and goes on to the end of the list; with no such
    // function, only the two header lines are written.
    auto in = std::find_if(g_.Funcoes.begin(), g_.Funcoes.end(), [](const auto& f) { return f.TipoMacro == "IN"; });
    for (auto it = in; it != g_.Funcoes.end(); ++it) {
      Linha("DESCRICAO=", it->Descricao);
      Bloqueios(bloqueiosFuncao_, it->Codigo);
      Campos(camposFuncao_, it->Codigo);
    }
    return std::move(texto_);
  }

private:
  using Indice = std::unordered_map<int64_t, std::vector<size_t>>;
  static const std::vector<size_t>& De(const Indice& i, int64_t k) {
    // Static, so the reference returned for an owner without rows stays valid after the call.
    static const std::vector<size_t> nada;
    auto it = i.find(k);
    return it == i.end() ? nada : it->second;
  }
  void Linha(std::string_view chave, std::string_view valor) {
    texto_ += chave;
    texto_ += valor;
    texto_ += '\r';
  }
  void Bloqueios(const Indice& indice, int64_t dono) {
    const auto& linhas = De(indice, dono);
    // The total is written even when it is zero, so each owner has this line.
    Linha("TOTAL_CV=", std::to_string(linhas.size()));
    for (size_t i : linhas) {
      auto p = posicoes_.find(g_.Bloqueios[i].CodigoBloqueada);
      if (p == posicoes_.end()) continue;  // a blocked function outside the group: no line
      // A function in the group whose position is null is written as 0.
      Linha("CV=", p->second ? std::to_string(*p->second) : std::string("0"));
    }
  }
  void Campos(const Indice& indice, int64_t dono) {
    const auto& campos = De(indice, dono);
    // Campos, Campo and the values' sub-fields call one another, so each value's sub-fields are
    // written in full before the next value. The depth follows the data, which must form a tree
    // for this to end.
    Linha("NUM_CAMPOS=", std::to_string(campos.size()));
    for (size_t i : campos) Campo(g_.Campos[i]);
  }
  void Campo(const TCampoGrupo& c) {
    // Any other type writes no IDENTIFICADOR line.
    if (c.Tipo == "INTEGER")
      Linha("IDENTIFICADOR=", "N");
    else if (c.Tipo == "VARCHAR")
      Linha("IDENTIFICADOR=", "S");
    else if (c.Tipo == "DECIMAL")
      Linha("IDENTIFICADOR=", "D");
    Linha("DESCRICAO=", c.Descricao);
    Linha("CAMPO_CHAVE=", c.CampoChave);
    Linha("AUTO_INCREMENTO=", c.AutoIncremento);
    Linha("DIGITO_VERIFICADOR=", c.DigitoVerificador);
    Linha("LEITURA_AD=", c.LeituraAD);
    Linha("APONTAMENTO_PARADA=", c.ApontamentoParada);
    // The limit is the mask's length in characters, separators included: "###,##" gives 6.
    Linha("MAXIMO_CARACTERES=", std::to_string(TamanhoTexto(c.Mascara)));
    Linha("MINIMO_CARACTERES=", c.TamanhoMinimo);
    Linha("VALOR_DEFAULT=", c.ValorDefault);
    Linha("CAMPO_ATIVIDADE=", c.CampoAtividade);
    const auto& valores = De(valoresCampo_, c.Codigo);
    Linha("NUM_VV=", std::to_string(valores.size()));
    for (size_t i : valores) {
      const auto& v = g_.Valores[i];
      Linha("VALOR=", v.Valor);
      Linha("DESCRICAO=", v.Descricao);
      Linha("ESTATISTICO_PARCIAL=", v.EstatisticoParcial);
      Linha("APAGAR_ATIVIDADE_ATUAL=", v.ApagarAtividadeAtual);
      Bloqueios(bloqueiosValor_, v.Codigo);
      Campos(camposValor_, v.Codigo);
    }
  }

  const TDadosGrupo& g_;
  std::string texto_;
  std::unordered_map<int64_t, std::optional<int64_t>> posicoes_;
  Indice camposFuncao_, camposValor_, valoresCampo_, bloqueiosFuncao_, bloqueiosValor_;
};

std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  // Null and empty text both become 0, the value TMontador reads as no owner; the empty test comes
  // before the conversion.
  return v.Nulo() || v.ComoTexto().empty() ? 0 : v.ComoInteiro();
}

}  // namespace

// The temporary lives until the end of the statement, within the life of g.
std::string MontarTextoGrupo(const TDadosGrupo& g) { return TMontador(g).Montar(); }

std::string TextoParametrosComando(const std::vector<TParametroComandoGrupo>& parametros) {
  std::string r = fmt::format("TempoTimeout={}\r", "00:00");
  r += fmt::format("TotalParametros={}\r", parametros.size());
  for (const auto& p : parametros) {
    r += fmt::format("ESCALA={}\r", p.Escala);
    r += fmt::format("ARREDONDAMENTO={}\r", p.Arredondamento);
    r += fmt::format("TAMANHOBYTES={}\r", p.TamanhoBytes);
    r += fmt::format("TIPO_CAMPO={}\r", p.TipoCampo);
    r += fmt::format("VALOR={}\r", p.Valor);
  }
  return r;
}

TDadosGrupo LerDadosGrupo(const std::string& codigo, tabelas::Tabela& funcoes, tabelas::Tabela& campos,
                          tabelas::Tabela& valores, tabelas::Tabela& bloqueios) {
  TDadosGrupo g;
  g.Codigo = codigo;
  // The functions table returns to the row it was on; the other tables are left past their last
  // row.
  const auto marca = funcoes.MarcadorAtual();
  for (funcoes.Primeiro(); !funcoes.Eof(); funcoes.Proximo()) {
    TFuncaoGrupo f;
    f.Codigo = Inteiro(funcoes, "CODIGO");
    f.Descricao = Texto(funcoes, "DESCRICAO");
    f.TipoMacro = Texto(funcoes, "TIPOMACRO");
    // Left unset when null, so TMontador can tell it from a stored position.
    if (!funcoes.ValorCampo("POSICAO").Nulo()) f.Posicao = funcoes.ValorCampo("POSICAO").ComoInteiro();
    g.Funcoes.push_back(std::move(f));
  }
  funcoes.IrParaMarcador(marca);
  for (campos.Primeiro(); !campos.Eof(); campos.Proximo()) {
    TCampoGrupo c;
    c.Codigo = Inteiro(campos, "CODIGO");
    c.CodigoFuncao = Inteiro(campos, "CODIGOMACROFUNCOES");
    c.CodigoValorValido = Inteiro(campos, "CODIGOVALORVALIDO");
    c.Tipo = Texto(campos, "TIPO");
    c.Mascara = Texto(campos, "MASCARA");
    c.Descricao = Texto(campos, "DESCRICAO");
    c.ValorDefault = Texto(campos, "VALORDEFAULT");
    c.TamanhoMinimo = Texto(campos, "TAMANHO_MINIMO");
    c.CampoChave = Texto(campos, "CAMPO_CHAVE");
    c.AutoIncremento = Texto(campos, "CAMPO_AUTOINCREMENTO");
    c.DigitoVerificador = Texto(campos, "DIGITO_VERIFICADOR");
    c.LeituraAD = Texto(campos, "LEITURA_AD");
    c.ApontamentoParada = Texto(campos, "APONTAMENTO_PARADA");
    c.CampoAtividade = Texto(campos, "CAMPO_ATIVIDADE");
    g.Campos.push_back(std::move(c));
  }
  for (valores.Primeiro(); !valores.Eof(); valores.Proximo()) {
    TValorGrupo v;
    v.Codigo = Inteiro(valores, "CODIGO");
    v.CodigoCampo = Inteiro(valores, "CODIGOMACROSPARAMETROS");
    v.Valor = Texto(valores, "VALOR");
    v.Descricao = Texto(valores, "DESCRICAO");
    v.EstatisticoParcial = Texto(valores, "ESTATISTICO_PARCIAL");
    v.ApagarAtividadeAtual = Texto(valores, "APAGAR_ATIVIDADE_ATUAL");
    g.Valores.push_back(std::move(v));
  }
  // The values fill TBloqueioGrupo by position, so their order here must follow its declaration;
  // all three are integers and a swap would still compile.
  for (bloqueios.Primeiro(); !bloqueios.Eof(); bloqueios.Proximo())
    g.Bloqueios.push_back({Inteiro(bloqueios, "CODIGOMACROS_FUNCOES"), Inteiro(bloqueios, "CODIGOMACROS_VLRVALIDO"),
                           Inteiro(bloqueios, "CODIGOFUNCOES_BLOQUEIO")});
  return g;
}

std::vector<TParametroComandoGrupo> LerParametrosComando(tabelas::Tabela& comando) {
  std::vector<TParametroComandoGrupo> r;
  // Filled by position too: TAMANHOBYTES comes last because TamanhoBytes is declared last, though
  // the text writes it third.
  for (comando.Primeiro(); !comando.Eof(); comando.Proximo())
    r.push_back({Texto(comando, "ESCALA"), Texto(comando, "ARREDONDAMENTO"), Texto(comando, "TIPO_CAMPO"),
                 Texto(comando, "VALORFIXO"), Inteiro(comando, "TAMANHOBYTES")});
  return r;
}

}  // namespace cliente::macros
