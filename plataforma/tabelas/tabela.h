#pragma once
// The in-memory table both the application server and the client work on. A table is a cursor
// (position, filter, order, edit buffer) over rows that clones share; the rows keep what was read
// beside what was changed, so the change log can be listed, reverted cell by cell, cancelled
// exactly, or applied in one step through the table's source.
//
//   Tabela t("Clientes.Browse", fonte);
//   t.DefinirParametro("CODIGOEMPRESA", 3);
//   t.Abrir();
//   t.DefinirFiltro("TIPO = " + Citar(textoDoUsuario));  t.DefinirFiltrado(true);
//   t.Editar(); t.DefinirValor("NOME", "ANA"); t.Gravar();
//   t.AplicarAtualizacoes();
//
// Not thread-safe: one thread uses a table and its clones at a time.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/fonte.h"
#include "plataforma/tabelas/valor.h"

namespace tabelas {

enum class EstadoTabela : uint8_t { Inativa, Navegacao, Edicao, Insercao };
enum class EstadoRegistro : uint8_t { Original, Inserido, Modificado, Excluido };

// A row's identity, stable while the table stays open (0: none).
using Marcador = uint64_t;

struct ValorAlterado {
  std::string Campo;
  Valor Antigo, Novo;
};

// One pending change: a posted insert (new values), a posted edit (the logged fields it
// changed) or a delete (the values the row had). The type's own name differs from the server
// engine's change (servidor_motor.h): a program holds both, and two classes of one name would
// share one set of compiler-made members (destructor, vector code) between different layouts.
struct AlteracaoPendente {
  TipoAlteracao Tipo;
  Marcador Registro;
  std::vector<ValorAlterado> Campos;
};
using Alteracao = AlteracaoPendente;

struct CampoIndice {
  std::string Campo;
  bool Descendente = false;
  bool SemCaixa = false;
};

struct OpcoesIndice {
  bool Descendente = false;        // every field descending
  std::string CamposDescendentes;  // or these ("A;B")
  bool SemCaixa = false;           // every text field ignoring letter case
  std::string CamposSemCaixa;      // or these
};

struct OpcoesLocalizar {
  bool SemCaixa = false;
  bool Parcial = false;  // a text matches when it starts with the value
};

// The row a calculation sees: every value readable, calculated fields writable.
class LinhaCalculo {
public:
  LinhaCalculo(const std::vector<DefCampo>& campos, std::vector<Valor>& valores) : campos_(campos), valores_(valores) {}
  const Valor& operator[](std::string_view campo) const;
  void Definir(std::string_view campo, Valor v);

private:
  const std::vector<DefCampo>& campos_;
  std::vector<Valor>& valores_;
};

struct Dados;
struct Registro;
class LoteLinhas;

class Tabela {
public:
  explicit Tabela(std::string nome = {}, std::shared_ptr<FonteDados> fonte = nullptr);
  ~Tabela();
  Tabela(const Tabela&) = delete;
  Tabela& operator=(const Tabela&) = delete;

  const std::string& Nome() const { return nome_; }
  void DefinirFonte(std::shared_ptr<FonteDados> fonte) { fonte_ = std::move(fonte); }

  // Named parameters sent at each open (names compared without letter case).
  void DefinirParametro(std::string_view nome, Valor v);
  const Valor& Parametro(std::string_view nome) const;  // null when not set
  void LimparParametros() { parametros_.clear(); }
  // Where conditions sent at each open; they take effect at the next open.
  void LimparCondicoes() { condicoes_.clear(); }
  void AdicionarCondicao(std::string campo, OperadorWhere op, Valor v);
  const std::vector<CondicaoWhere>& Condicoes() const { return condicoes_; }

  // Fields computed on this side (declared before the open; values set by the calculation).
  void AdicionarCampoCalculado(DefCampo campo);
  void DefinirCalculo(std::function<void(LinhaCalculo&)> calculo);

  // Asks the source (with the cascading details in the same answer). A table without a source
  // and without fields cannot open.
  void Abrir();
  void Fechar();
  void Reabrir();
  // Reads the rows again keeping the order, the filter and the current row (by its key fields,
  // else by its number). Refused while changes are pending.
  void Atualizar();
  bool Ativa() const;
  // A local table: these fields, no rows, open.
  void CriarLocal(std::vector<DefCampo> campos);
  // Opens on the rows of a packet (what Abrir does with the source's answer).
  void CarregarPacote(const Pacote& pacote);
  void CarregarPacote(Pacote&& pacote);
  // Fields (calculated ones left out) and rows as they are now, deleted rows left out.
  Pacote ParaPacote() const;

  const std::vector<DefCampo>& Campos() const;
  int IndiceCampo(std::string_view nome) const;  // -1 when absent

  // The current row's values (the edit buffer's while editing). EDatabaseError for an unknown
  // field or when there is no current row.
  const Valor& ValorCampo(std::string_view nome) const;
  const Valor& ValorCampo(int indice) const;
  // In edit or insert state; the value is converted to the field's type.
  void DefinirValor(std::string_view nome, Valor v);

  EstadoTabela Estado() const { return estado_; }
  void Editar();
  void Inserir();      // before the current row
  void Acrescentar();  // at the end
  void Gravar();
  void Cancelar();
  void Excluir();
  // Before an insert: false cancels it (nothing happens). After: the new row's defaults.
  std::function<bool(Tabela&)> AntesDeInserir;
  std::function<void(Tabela&)> AoNovoRegistro;
  // -1, -2, ... : keys of new rows until the source gives its own.
  int64_t ProximaChaveTemporaria();

  // Moving posts a pending edit or insert first.
  void Primeiro();
  void Ultimo();
  void Proximo();
  void Anterior();
  bool Eof() const;
  bool Bof() const;
  bool Vazia() const { return QuantidadeRegistros() == 0; }
  int QuantidadeRegistros() const;  // rows this cursor shows (filtered, under its master's row)
  int NumeroRegistro() const;       // 1-based; 0 without a current row
  void IrParaRegistro(int numero);
  // A value of row `numero` (1-based, as NumeroRegistro) of this cursor's view, read without
  // moving there: a grid draws any row while the screen's current row stays put. The row being
  // edited answers its edit buffer. EDatabaseError outside the view.
  const Valor& ValorNaLinha(int numero, int campo) const;
  // Grows with every change of the rows the clones share (posts, deletes, applies, opens).
  uint64_t Versao() const;
  Marcador MarcadorAtual() const;
  bool IrParaMarcador(Marcador m);
  // Fields "A;B" with one value each; moves to the first row of this cursor that matches.
  bool Localizar(std::string_view campos, const std::vector<Valor>& valores, OpcoesLocalizar opcoes = {});

  // Local filter: kept while rows are edited (a row that stops matching leaves the view when
  // posted). An expression that does not compile is refused and the old one kept.
  void DefinirFiltro(std::string texto);
  const std::string& Filtro() const { return textoFiltro_; }
  void DefinirFiltrado(bool ligado);
  bool Filtrado() const { return filtrado_; }
  void DefinirFiltroSemCaixa(bool semCaixa);

  void AdicionarIndice(std::string nome, std::string_view campos, OpcoesIndice opcoes = {});
  void DefinirIndice(std::string_view nome);  // "" natural order
  const std::string& Indice() const { return indiceNome_; }
  void OrdenarPor(std::vector<CampoIndice> campos);
  void OrdenarPor(std::string_view campo, bool descendente = false);
  const std::vector<CampoIndice>& Ordenacao() const { return ordem_; }

  // Another cursor over the same rows: own filter, order and position; edits are shared.
  std::unique_ptr<Tabela> Clonar();

  // Change log. Off: edits become the rows as read at once, nothing is ever applied.
  void DefinirRegistrarAlteracoes(bool registrar);
  bool RegistrarAlteracoes() const;
  bool AlteracoesPendentes() const;     // this table
  bool TemAlteracoesPendentes() const;  // this table or a cascading detail
  const std::vector<Alteracao>& Alteracoes() const;
  EstadoRegistro EstadoRegistroAtual() const;
  const Valor& ValorOriginal(std::string_view campo) const;  // as read; null for a new row
  void ReverterCampo(std::string_view campo);                // the current row's field back to its value as read
  void ReverterRegistro();                                   // the current row as read (a new row goes away)
  void CancelarAlteracoes();                                 // everything as read, cascading details too
  void ConfirmarAlteracoes();                                // the changes become the rows as read, unsent
  // Sends this table's and its cascading details' changes in one call; the rows the source
  // answers replace the local ones (its keys replacing temporary ones, in the details' link
  // fields too). Answers how many changed rows were sent. A detail applies through its master.
  int AplicarAtualizacoes();

  // This table shows the rows of `mestre`'s current row: camposDetalhe equal camposMestre
  // ("A;B" each). With cascade it is fetched and applied with the master, a master delete or key
  // change reaches its rows, and its pending changes put the master in edit state.
  void DefinirMestre(Tabela& mestre, std::string_view camposMestre, std::string_view camposDetalhe,
                     bool cascata = true);
  Tabela* Mestre() const { return mestre_; }

private:
  friend class LoteLinhas;
  struct Ordem {
    int campo;
    bool desc, semCaixa;
    TipoCampo tipo;
  };
  struct IndiceNomeado {
    std::string nome;
    std::vector<CampoIndice> campos;
  };

  void Sincronizar() const;
  bool Visivel(const Registro* r) const;
  bool Menor(const Registro* a, const Registro* b) const;
  bool ChaveMestre(std::vector<Valor>& chave) const;
  Registro* Atual() const;
  void Posicionar(int pos);
  void GravarPendente();
  void ResolverOrdem();
  void RecompilarFiltro();
  void Calcular(std::vector<Valor>& valores) const;
  void MestreEmEdicao();
  void ExcluirLigados(const std::vector<Valor>& chave);
  void AtualizarLigados(const std::vector<Valor>& antes, const std::vector<Valor>& depois, bool registrar);
  void ColetarCascata(std::vector<Tabela*>& tabelas);
  Delta MontarDelta() const;
  void AplicarResposta(const RespostaTabela* resposta);
  // The rows of a load become this table's: the order, filter and links resolved again.
  void Instalar(std::shared_ptr<Dados> d);
  std::shared_ptr<Dados> NovosDados(std::vector<DefCampo> campos) const;
  void Finalizar();
  void CarregarDetalhes(std::vector<Pacote>& pacotes);
  Registro* Achar(Marcador m) const;
  void RemoverRegistro(Registro* r);
  std::vector<int> CamposPorNome(std::string_view lista) const;
  void ResolverLigacao();
  bool Ligada() const { return cascata_ && ligado_; }

  std::string nome_;
  std::shared_ptr<FonteDados> fonte_;
  std::shared_ptr<Dados> d_;
  std::vector<tabelas::Parametro> parametros_;
  std::vector<CondicaoWhere> condicoes_;
  std::vector<DefCampo> calculados_;
  std::function<void(LinhaCalculo&)> calculo_;

  EstadoTabela estado_ = EstadoTabela::Inativa;
  std::vector<Valor> buffer_;
  Marcador editando_ = 0;
  Marcador inserirAntes_ = 0;

  std::string textoFiltro_;
  tabelas::Filtro filtro_;
  bool filtrado_ = false;
  bool filtroSemCaixa_ = false;

  std::vector<IndiceNomeado> indices_;
  std::string indiceNome_;
  std::vector<CampoIndice> ordem_;
  std::vector<Ordem> ordemResolvida_;

  Tabela* mestre_ = nullptr;
  std::string nomesMestre_, nomesDetalhe_;
  std::vector<int> ligMestre_, ligDetalhe_;
  bool ligado_ = false;  // link fields found in both open tables
  bool cascata_ = false;
  std::vector<Tabela*> detalhes_;

  // The view: rows of this cursor in order, rebuilt when the rows, the filter, the order or the
  // master's row change.
  mutable std::vector<Registro*> visao_;
  mutable uint64_t versaoVisao_ = 0;
  mutable std::vector<Valor> chaveVisao_;
  mutable bool temChaveVisao_ = false;
  mutable int pos_ = -1;
  mutable Marcador atual_ = 0;
  mutable bool eof_ = true, bof_ = true;
  // The master's rows and current row the view was last built for: while they stand (and this
  // table's rows too), a detail's view stands without reading the master's key again.
  mutable uint64_t serieMestreVisao_ = 0, versaoMestreVisao_ = 0;
  mutable Marcador atualMestreVisao_ = 0;
  // A detail's rows by the hash of their link fields, so moving to another master row reads
  // that row's details instead of every detail row. Kept for one version of the rows (rows
  // changed one at a time are added as they change; a removal or a wider change drops it).
  // A bucket may hold a row that has since moved to another key: every row is checked again.
  mutable std::unordered_map<uint64_t, std::vector<Registro*>> porLigacao_;
  mutable uint64_t serieLigacao_ = 0, versaoLigacao_ = 0;
  mutable size_t entradasLigacao_ = 0;
  bool HashLigacao(const Registro* r, uint64_t& h) const;
  bool HashChave(const std::vector<Valor>& chave, uint64_t& h) const;
  void ManterLigacao() const;
};

// Rows built apart and put in a table in one step, as CarregarPacote puts a packet with the
// table's own fields. Each value goes straight into the memory the row will keep in the table,
// converted to its field's type as it is set: a packet's rows were each built in a list of their
// own, then every value moved again into the table and the list freed. Until Carregar the table
// keeps its rows; a batch dropped unloaded frees what it built.
//
//   LoteLinhas lote(t);
//   lote.Acrescentar(); lote.Definir(0, 12); lote.Definir(1, "ANA");
//   lote.Carregar();
class LoteLinhas {
public:
  explicit LoteLinhas(Tabela& t);
  ~LoteLinhas();
  LoteLinhas(const LoteLinhas&) = delete;
  LoteLinhas& operator=(const LoteLinhas&) = delete;

  const std::vector<DefCampo>& Campos() const;
  // A new last row, every value null.
  void Acrescentar();
  size_t Quantidade() const;
  // A value of the last row (by field number) or of row `linha` (0-based). EDatabaseError for a
  // field or row past the end, EConvertError for a value its field's type cannot read. A number
  // or a text of its field's own kind is made in place (no value built, moved and ended).
  template <class T>
  void Definir(size_t campo, T&& v) {
    if (campo >= tipos_.size() || !ultima_) Recusar(campo);
    Colocar(ultima_[campo], tipos_[campo], std::forward<T>(v));
  }
  void DefinirEm(size_t linha, size_t campo, Valor v);
  // The built rows replace the table's (the table opens on them); the batch starts empty again.
  void Carregar();

private:
  static void Guardar(Valor& destino, Valor&& v, TipoCampo tipo) {
    if (v.NaFormaDe(tipo))
      destino = std::move(v);
    else
      destino = Converter(v, tipo);
  }
  // A value not set yet is null and holds nothing to end: the new one is made over it.
  template <class T>
  static void Colocar(Valor& destino, TipoCampo tipo, T&& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Valor>) {
      if constexpr (std::is_rvalue_reference_v<T&&>)
        Guardar(destino, std::move(v), tipo);
      else
        Guardar(destino, Valor(v), tipo);
      return;
    } else {
      if constexpr (std::is_same_v<U, double>) {
        if (destino.Nulo() && (tipo == TipoCampo::Decimal || tipo == TipoCampo::DataHora)) {
          new (&destino) Valor(v);
          return;
        }
      } else if constexpr (std::is_same_v<U, bool>) {
        if (destino.Nulo() && tipo == TipoCampo::Booleano) {
          new (&destino) Valor(v);
          return;
        }
      } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) <= sizeof(long long)) {
        if (destino.Nulo() && tipo == TipoCampo::Inteiro) {
          new (&destino) Valor(static_cast<long long>(v));
          return;
        }
      } else if constexpr (std::is_same_v<U, std::string>) {
        if (destino.Nulo() && (tipo == TipoCampo::Texto || tipo == TipoCampo::Blob)) {
          new (&destino) Valor(std::forward<T>(v));
          return;
        }
      }
      Guardar(destino, Valor(std::forward<T>(v)), tipo);
    }
  }
  [[noreturn]] void Recusar(size_t campo) const;

  Tabela& t_;
  std::shared_ptr<Dados> d_;
  std::vector<TipoCampo> tipos_;
  Valor* ultima_ = nullptr;  // the last row's values
};

}  // namespace tabelas
