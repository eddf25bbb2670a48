#include "plataforma/tabelas/tabela.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "plataforma/base/texto.h"

namespace tabelas {

// A row's values. They live right after the row's record, in the same slot of a block of rows:
// a walk over the rows reads one stretch of memory per row instead of a record and, elsewhere, its
// values (a row used to be two or three allocations apart).
class ValoresLinha {
public:
  ValoresLinha(Valor* p, size_t n) : p_(p), n_(n) {}
  ValoresLinha(const ValoresLinha&) = delete;
  ValoresLinha& operator=(const ValoresLinha&) = delete;
  Valor& operator[](size_t i) { return p_[i]; }
  const Valor& operator[](size_t i) const { return p_[i]; }
  Valor* data() { return p_; }
  const Valor* data() const { return p_; }
  size_t size() const { return n_; }
  Valor* begin() { return p_; }
  Valor* end() { return p_ + n_; }
  const Valor* begin() const { return p_; }
  const Valor* end() const { return p_ + n_; }
  std::vector<Valor> Copia() const { return std::vector<Valor>(p_, p_ + n_); }
  // The values of a row of as many fields, taken over.
  void Receber(std::vector<Valor>&& v) {
    for (size_t i = 0; i < n_; ++i) p_[i] = std::move(v[i]);
  }

private:
  Valor* p_;
  size_t n_;
};

// What a walk over the rows reads (state, values, order) comes first, in one cache line; the
// values follow the record.
struct Registro {
  Registro(Valor* valores, size_t n) : Valores(valores, n) {}
  Marcador Id = 0;
  EstadoRegistro Estado = EstadoRegistro::Original;
  // Its insert's log entry still lists no values: they are the row's own until its first change.
  bool InsercaoAdiada = false;
  size_t Posicao = 0;  // natural order
  ValoresLinha Valores;
  std::vector<Valor> Originais;  // as read, while modified or deleted
  size_t IndiceLog = 0;          // where its insert's entry was put (entries only move down)
};
// A slot is a record then its values: both stay aligned in a block from operator new[].
static_assert(sizeof(Registro) % alignof(Valor) == 0);
static_assert(alignof(Registro) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(Valor) <= alignof(Registro));

namespace {

std::atomic<uint64_t> proximaSerie{1};

// Letters A-Z folded as IgualAsciiSemCaixa folds them.
inline char Dobrar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

uint64_t HashNome(std::string_view nome) {
  uint64_t h = 1469598103934665603ull;
  for (char c : nome) h = (h ^ static_cast<unsigned char>(Dobrar(c))) * 1099511628211ull;
  return h;
}

}  // namespace

struct Dados {
  // Tells a set of rows from the one that replaced it (a reopen), where an address could repeat.
  const uint64_t Serie = proximaSerie.fetch_add(1, std::memory_order_relaxed);
  std::vector<DefCampo> Campos;
  std::vector<Registro*> Registros;  // natural order, deleted rows kept until applied; owned here
  std::vector<Alteracao> Log;
  // Inserts whose log entry still lists no values. Posting a new row copied every value and field
  // name into the log at once, though most rows are never changed again and the log never read.
  size_t Adiadas = 0;
  Marcador ProximoId = 1;
  int64_t ProximaChave = -1;
  bool Aberta = false;
  bool Registrar = true;
  std::function<void(LinhaCalculo&)> Calculo;
  bool TemCalculados = false;
  // Every change bumps the version; a change of one row names it, so cursors can move just that row.
  uint64_t Versao = 1;
  Registro* Unico = nullptr;
  // The one changed row was just inserted: no cursor's view holds it yet.
  bool UnicoNovo = false;
  // The one changed row was removed and freed: views drop its address without reading it.
  bool UnicoRemovido = false;

  // The last single-row changes, oldest first: an index a few versions behind catches up with
  // them instead of filing every row again. A wider change empties the list.
  struct Recente {
    uint64_t Versao;
    Registro* Linha;
    bool Removida;
  };
  std::vector<Recente> Recentes;
  void Lembrar(Registro* r, bool removida) {
    if (Recentes.size() >= 16) Recentes.erase(Recentes.begin());
    Recentes.push_back({Versao, r, removida});
  }

  // Rows filed by the hash of some fields' values, for locating by those fields.
  struct Localizador {
    std::vector<int> Campos;
    std::unordered_map<uint64_t, std::vector<Registro*>> Baldes;
    uint64_t Versao = 0;
    size_t Entradas = 0;
    uint64_t Uso = 0;
    // Filing every row costs a few walks over them: where the rows change too widely between
    // searches for an index to last, the searches walk the view instead.
    int Consultas = 0, Curtas = 0;
    bool Desligado = false;
  };
  mutable std::vector<Localizador> Localizadores;
  mutable uint64_t UsoLocalizadores = 0;

  Dados() = default;
  Dados(const Dados&) = delete;
  Dados& operator=(const Dados&) = delete;
  ~Dados() {
    for (Registro* r : Registros) Destruir(r);
  }

  // Rows are slots of blocks: a record and its values side by side, rows read one after the other
  // side by side too, and a freed slot taken by the next new row. Every row has as many values as
  // the fields (they never change once rows exist).
  struct Bloco {
    std::unique_ptr<std::byte[]> Memoria;
  };
  std::vector<Bloco> Blocos;
  std::byte* Proximo = nullptr;  // the next unused slot of the last block
  size_t Restantes = 0;          // unused slots after it
  size_t ValoresPorLinha = 0;
  std::vector<std::byte*> Livres;

  size_t TamanhoSlot() const { return sizeof(Registro) + ValoresPorLinha * sizeof(Valor); }
  // A block for about n more rows. Blocks stay small enough for the allocator to hand back the
  // memory of rows just freed: a block of fresh pages per packet cost more in page faults than
  // the rows' own allocations it replaced.
  void NovoBloco(size_t n) {
    if (Blocos.empty()) ValoresPorLinha = Campos.size();
    const size_t tamanho = TamanhoSlot();
    n = std::clamp<size_t>(n, 1, std::max<size_t>(1, (64 << 10) / tamanho));
    Blocos.push_back({std::unique_ptr<std::byte[]>(new std::byte[n * tamanho])});
    Proximo = Blocos.back().Memoria.get();
    Restantes = n;
  }
  void Reservar(size_t n) {
    if (Restantes < n && n > 0) NovoBloco(n);
  }
  Registro* Criar() {
    std::byte* slot;
    if (!Livres.empty()) {
      slot = Livres.back();
      Livres.pop_back();
    } else {
      if (Restantes == 0) NovoBloco(std::max<size_t>(Registros.size(), 16));
      slot = Proximo;
      Proximo += TamanhoSlot();
      --Restantes;
    }
    Valor* v = reinterpret_cast<Valor*>(slot + sizeof(Registro));
    for (size_t i = 0; i < ValoresPorLinha; ++i) new (v + i) Valor();
    Registro* r = new (slot) Registro(v, ValoresPorLinha);
    r->Id = ProximoId++;
    return r;
  }
  // Only a text holds memory of its own; the other values end with their slot. Each value's own
  // destructor jumped through a table to find what it held, a walk as long as the rows' load.
  void Destruir(Registro* r) {
    for (Valor& v : r->Valores)
      if (v.ETexto()) std::destroy_at(&v);
    r->~Registro();
  }
  // A row out of Registros: its slot goes back to the free ones.
  void Soltar(Registro* r) {
    if (r->InsercaoAdiada) --Adiadas;
    Destruir(r);
    Livres.push_back(reinterpret_cast<std::byte*>(r));
  }
  // Removes (and frees) the rows that answer true, the others keeping their order.
  template <class P>
  void Descartar(P p) {
    size_t j = 0;
    for (size_t i = 0; i < Registros.size(); ++i) {
      Registro* r = Registros[i];
      if (p(r))
        Soltar(r);
      else
        Registros[j++] = r;
    }
    Registros.resize(j);
  }

  // The deferred insert entry of a row gets its values, before the row changes or the log is read.
  void CompletarInsercao(Registro* r) {
    if (!r->InsercaoAdiada) return;
    r->InsercaoAdiada = false;
    --Adiadas;
    if (Log.empty()) return;
    size_t i = std::min(r->IndiceLog, Log.size() - 1);
    while (Log[i].Registro != r->Id || Log[i].Tipo != TipoAlteracao::Insercao)
      if (i-- == 0) return;
    Alteracao& a = Log[i];
    a.Campos.reserve(Campos.size());
    for (size_t k = 0; k < Campos.size(); ++k)
      if (Campos[k].RegistrarAlteracao && !Campos[k].Calculado && !r->Valores[k].Nulo())
        a.Campos.push_back({Campos[k].Nome, Valor(), r->Valores[k]});
  }
  void CompletarInsercoes() {
    if (Adiadas == 0) return;
    for (Registro* r : Registros) CompletarInsercao(r);
  }
  // The log emptied: no entry waits for its values.
  void LimparLog() {
    Log.clear();
    if (Adiadas == 0) return;
    for (Registro* r : Registros) r->InsercaoAdiada = false;
    Adiadas = 0;
  }

  void MudouTudo() {
    ++Versao;
    Unico = nullptr;
    UnicoNovo = UnicoRemovido = false;
    Recentes.clear();
  }
  void Mudou(Registro* r, bool novo = false) {
    ++Versao;
    Unico = r;
    UnicoNovo = novo;
    UnicoRemovido = false;
    Lembrar(r, false);
  }
  // Removing rows one by one would otherwise rebuild and sort every view once per row. The
  // address is only compared: a later change bumps the version again, so a view that missed
  // this step rebuilds whole and never meets a reused address.
  void Removeu(Registro* r) {
    ++Versao;
    Unico = r;
    UnicoNovo = false;
    UnicoRemovido = true;
    Lembrar(r, true);
  }
  void Renumerar(size_t desde) {
    // Removals leave gaps (the numbers only order the rows): count on from the row before.
    size_t n = desde == 0 ? 0 : Registros[desde - 1]->Posicao + 1;
    for (size_t i = desde; i < Registros.size(); ++i) Registros[i]->Posicao = n++;
  }
  // Rows keep their marks' order while every new row goes at the end: a mark is then found by
  // halving instead of a walk over every row.
  bool IdsEmOrdem = true;
  // Field positions by name (letter case ignored), built at the first look-up: the fields of a
  // set of rows never change. Open addressing over a power of two; -1 is an empty slot.
  mutable std::vector<int32_t> MapaCampos;

  int IndiceCampo(std::string_view nome) const {
    if (Campos.size() < 6) return tabelas::IndiceCampo(Campos, nome);
    if (MapaCampos.empty()) {
      size_t n = 16;
      while (n < Campos.size() * 2) n *= 2;
      MapaCampos.assign(n, -1);
      for (size_t i = 0; i < Campos.size(); ++i) {
        size_t k = HashNome(Campos[i].Nome) & (n - 1);
        bool repetido = false;
        for (; MapaCampos[k] >= 0; k = (k + 1) & (n - 1))
          if (plataforma::IgualAsciiSemCaixa(Campos[MapaCampos[k]].Nome, Campos[i].Nome)) repetido = true;
        // Two fields of one name: the first answers, as the walk over the fields does.
        if (!repetido) MapaCampos[k] = static_cast<int32_t>(i);
      }
    }
    const size_t m = MapaCampos.size() - 1;
    for (size_t k = HashNome(nome) & m; MapaCampos[k] >= 0; k = (k + 1) & m)
      if (plataforma::IgualAsciiSemCaixa(Campos[MapaCampos[k]].Nome, nome)) return MapaCampos[k];
    return -1;
  }

  Registro* Achar(Marcador m) const {
    if (IdsEmOrdem) {
      auto it = std::lower_bound(Registros.begin(), Registros.end(), m,
                                 [](const Registro* r, Marcador x) { return r->Id < x; });
      return it != Registros.end() && (*it)->Id == m ? *it : nullptr;
    }
    for (Registro* r : Registros)
      if (r->Id == m) return r;
    return nullptr;
  }

  // Where a row is in Registros: its number orders it, with gaps where rows were removed.
  size_t IndiceDe(const Registro* r) const {
    auto it = std::lower_bound(Registros.begin(), Registros.end(), r->Posicao,
                               [](const Registro* x, size_t p) { return x->Posicao < p; });
    if (it == Registros.end() || *it != r) it = std::find(Registros.begin(), Registros.end(), r);
    return static_cast<size_t>(it - Registros.begin());
  }

  Registro* Novo(std::vector<Valor> valores, size_t posicao) {
    posicao = std::min(posicao, Registros.size());
    // Room first (growing as push_back grows): the insert below then cannot fail with the row made.
    if (Registros.size() == Registros.capacity()) Registros.reserve(std::max<size_t>(16, 2 * Registros.size()));
    Registro* r = Criar();
    r->Valores.Receber(std::move(valores));
    if (posicao != Registros.size()) IdsEmOrdem = false;
    Registros.insert(Registros.begin() + static_cast<std::ptrdiff_t>(posicao), r);
    Renumerar(posicao);
    return r;
  }
};

namespace {

// The calculation sees a row through a vector: the values go there and back, moved, not copied.
void CalcularRegistro(const Dados& d, Registro* r, std::vector<Valor>& tmp) {
  if (!d.TemCalculados || !d.Calculo) return;
  tmp.assign(std::make_move_iterator(r->Valores.begin()), std::make_move_iterator(r->Valores.end()));
  for (size_t i = 0; i < d.Campos.size(); ++i)
    if (d.Campos[i].Calculado) tmp[i] = Valor();
  try {
    LinhaCalculo linha(d.Campos, tmp);
    d.Calculo(linha);
  } catch (...) {
    r->Valores.Receber(std::move(tmp));
    throw;
  }
  r->Valores.Receber(std::move(tmp));
}

std::vector<std::string> Nomes(std::string_view lista) {
  std::vector<std::string> r;
  for (const std::string& p : plataforma::Dividir(lista, ';')) {
    std::string n = plataforma::Aparar(p);
    if (!n.empty()) r.push_back(std::move(n));
  }
  return r;
}

bool Contem(const std::vector<std::string>& nomes, std::string_view nome) {
  for (const auto& n : nomes)
    if (plataforma::IgualAsciiSemCaixa(n, nome)) return true;
  return false;
}

bool Gravavel(const DefCampo& c) { return !c.Calculado && !c.SomenteExibicao; }

// Already in the form its field keeps (what a decoded packet holds): taken as it is.
bool NaForma(const Valor& v, TipoCampo t) {
  if (v.Nulo()) return true;
  switch (t) {
    case TipoCampo::Inteiro: return v.EInteiro();
    case TipoCampo::Decimal:
    case TipoCampo::DataHora: return v.EDecimal();
    case TipoCampo::Booleano: return v.EBooleano();
    case TipoCampo::Texto:
    case TipoCampo::Blob: return v.ETexto();
  }
  return false;
}

}  // namespace

// ---- LinhaCalculo

const Valor& LinhaCalculo::operator[](std::string_view campo) const {
  const int i = IndiceCampo(campos_, campo);
  if (i < 0) throw EDatabaseError(fmt::format("Field '{}' not found", campo));
  return valores_[i];
}

void LinhaCalculo::Definir(std::string_view campo, Valor v) {
  const int i = IndiceCampo(campos_, campo);
  if (i < 0) throw EDatabaseError(fmt::format("Field '{}' not found", campo));
  if (!campos_[i].Calculado) throw EDatabaseError(fmt::format("Field '{}' is not calculated", campo));
  valores_[i] = Converter(v, campos_[i].Tipo);
}

// ---- open and close

Tabela::Tabela(std::string nome, std::shared_ptr<FonteDados> fonte)
    : nome_(std::move(nome)), fonte_(std::move(fonte)), d_(std::make_shared<Dados>()) {}

Tabela::~Tabela() {
  for (Tabela* d : detalhes_) d->mestre_ = nullptr;
  if (mestre_) std::erase(mestre_->detalhes_, this);
}

void Tabela::DefinirParametro(std::string_view nome, Valor v) {
  for (tabelas::Parametro& p : parametros_)
    if (plataforma::IgualAsciiSemCaixa(p.Nome, nome)) {
      p.Conteudo = std::move(v);
      return;
    }
  parametros_.push_back({std::string(nome), std::move(v)});
}

const Valor& Tabela::Parametro(std::string_view nome) const {
  static const Valor nulo;
  for (const tabelas::Parametro& p : parametros_)
    if (plataforma::IgualAsciiSemCaixa(p.Nome, nome)) return p.Conteudo;
  return nulo;
}

void Tabela::AdicionarCondicao(std::string campo, OperadorWhere op, Valor v) {
  for (const std::string& parte : plataforma::Dividir(campo, '.')) NomeCampoFiltro(parte);
  condicoes_.push_back({std::move(campo), op, std::move(v)});
}

void Tabela::AdicionarCampoCalculado(DefCampo campo) {
  campo.Calculado = true;
  calculados_.push_back(std::move(campo));
}

void Tabela::DefinirCalculo(std::function<void(LinhaCalculo&)> calculo) {
  calculo_ = std::move(calculo);
  d_->Calculo = calculo_;
  if (d_->Aberta && d_->TemCalculados) {
    std::vector<Valor> tmp;
    for (Registro* r : d_->Registros) CalcularRegistro(*d_, r, tmp);
    d_->MudouTudo();
  }
}

bool Tabela::Ativa() const { return d_->Aberta; }

void Tabela::Abrir() {
  if (Ativa()) return;
  if (!fonte_) {
    if (d_->Campos.empty()) throw EDatabaseError(fmt::format("Table '{}' has no source and no fields", nome_));
    CriarLocal(d_->Campos);
    return;
  }
  PedidoAbertura pedido{nome_, parametros_, condicoes_, {}};
  std::vector<Tabela*> cascata;
  ColetarCascata(cascata);
  for (size_t i = 1; i < cascata.size(); ++i) pedido.Detalhes.push_back(cascata[i]->nome_);
  std::vector<Pacote> pacotes = fonte_->Abrir(pedido);
  if (pacotes.empty()) throw EDatabaseError(fmt::format("Table '{}': the source answered no table", nome_));
  CarregarPacote(std::move(pacotes[0]));
  CarregarDetalhes(pacotes);
}

void Tabela::CarregarDetalhes(std::vector<Pacote>& pacotes) {
  for (Tabela* det : detalhes_) {
    if (!det->cascata_) continue;
    Pacote* p = nullptr;
    for (size_t i = 1; i < pacotes.size() && !p; ++i)
      if (plataforma::IgualAsciiSemCaixa(pacotes[i].Nome, det->nome_)) p = &pacotes[i];
    if (p) {
      det->CarregarPacote(std::move(*p));
      det->CarregarDetalhes(pacotes);
    } else {
      det->Fechar();
      det->Abrir();
    }
  }
}

void Tabela::CarregarPacote(const Pacote& pacote) { CarregarPacote(Pacote(pacote)); }

std::shared_ptr<Dados> Tabela::NovosDados(std::vector<DefCampo> campos) const {
  auto d = std::make_shared<Dados>();
  d->Campos = std::move(campos);
  for (DefCampo c : calculados_) {
    if (tabelas::IndiceCampo(d->Campos, c.Nome) >= 0) continue;
    d->Campos.push_back(std::move(c));
  }
  for (const DefCampo& c : d->Campos) d->TemCalculados = d->TemCalculados || c.Calculado;
  d->Calculo = calculo_;
  return d;
}

void Tabela::CarregarPacote(Pacote&& pacote) {
  auto d = NovosDados(pacote.Campos);
  d->Registros.reserve(pacote.Linhas.size());
  d->Reservar(pacote.Linhas.size());
  const size_t n = pacote.Campos.size();
  for (auto& linha : pacote.Linhas) {
    if (linha.size() != n)
      throw EDatabaseError(fmt::format("Table '{}': a row has {} values for {} fields", nome_, linha.size(), n));
    // Listed before its values are read: a value that does not convert leaves no row unfreed.
    Registro* r = d->Criar();
    r->Posicao = d->Registros.size();
    d->Registros.push_back(r);
    for (size_t i = 0; i < n; ++i) {
      const TipoCampo t = pacote.Campos[i].Tipo;
      r->Valores[i] = NaForma(linha[i], t) ? std::move(linha[i]) : Converter(linha[i], t);
    }
  }
  Instalar(std::move(d));
}

void Tabela::Instalar(std::shared_ptr<Dados> d) {
  d->Aberta = true;
  d->Registrar = d_->Registrar;
  d_ = std::move(d);
  if (d_->TemCalculados && d_->Calculo) {
    std::vector<Valor> tmp;
    for (Registro* r : d_->Registros) CalcularRegistro(*d_, r, tmp);
  }
  estado_ = EstadoTabela::Navegacao;
  buffer_.clear();
  versaoVisao_ = 0;
  try {
    // An order or filter naming a field the new rows lack: the table stays closed, as before.
    ResolverOrdem();
    RecompilarFiltro();
  } catch (...) {
    Fechar();
    throw;
  }
  ResolverLigacao();
  for (Tabela* det : detalhes_) det->ResolverLigacao();
  Primeiro();
}

LoteLinhas::LoteLinhas(Tabela& t) : t_(t), d_(t.NovosDados(t.Campos())) {
  tipos_.reserve(d_->Campos.size());
  for (const DefCampo& c : d_->Campos) tipos_.push_back(c.Tipo);
}

LoteLinhas::~LoteLinhas() = default;

const std::vector<DefCampo>& LoteLinhas::Campos() const { return d_->Campos; }

size_t LoteLinhas::Quantidade() const { return d_->Registros.size(); }

void LoteLinhas::Acrescentar() {
  Dados& d = *d_;
  // Room first: the row made is listed (and so freed with the batch) whatever happens.
  if (d.Registros.size() == d.Registros.capacity()) d.Registros.reserve(std::max<size_t>(16, 2 * d.Registros.size()));
  Registro* r = d.Criar();
  r->Posicao = d.Registros.size();
  d.Registros.push_back(r);
  ultima_ = r->Valores.data();
}

void LoteLinhas::DefinirEm(size_t linha, size_t campo, Valor v) {
  if (linha >= d_->Registros.size())
    throw EDatabaseError(
        fmt::format("Table '{}': row {} of a batch of {} rows", t_.Nome(), linha, d_->Registros.size()));
  if (campo >= tipos_.size()) Recusar(campo);
  Guardar(d_->Registros[linha]->Valores[campo], std::move(v), tipos_[campo]);
}

void LoteLinhas::Recusar(size_t campo) const {
  if (!ultima_) throw EDatabaseError(fmt::format("Table '{}': a value set before the batch's first row", t_.Nome()));
  throw EDatabaseError(fmt::format("Table '{}': field {} of {}", t_.Nome(), campo, tipos_.size()));
}

void LoteLinhas::Carregar() {
  auto novo = t_.NovosDados(t_.Campos());
  std::swap(novo, d_);
  ultima_ = nullptr;
  tipos_.clear();
  for (const DefCampo& c : d_->Campos) tipos_.push_back(c.Tipo);
  t_.Instalar(std::move(novo));
}

void Tabela::CriarLocal(std::vector<DefCampo> campos) {
  Pacote p;
  p.Nome = nome_;
  for (DefCampo& c : campos) {
    if (c.Calculado)
      AdicionarCampoCalculado(std::move(c));
    else
      p.Campos.push_back(std::move(c));
  }
  CarregarPacote(std::move(p));
}

void Tabela::Fechar() {
  for (Tabela* det : detalhes_)
    if (det->cascata_) det->Fechar();
  auto d = std::make_shared<Dados>();
  d->Campos = d_->Campos;
  d->Registrar = d_->Registrar;
  d_ = std::move(d);
  estado_ = EstadoTabela::Inativa;
  buffer_.clear();
  visao_.clear();
  versaoVisao_ = 0;
  pos_ = -1;
  atual_ = 0;
  eof_ = bof_ = true;
}

void Tabela::Reabrir() {
  Fechar();
  Abrir();
}

void Tabela::Atualizar() {
  GravarPendente();
  if (TemAlteracoesPendentes())
    throw EDatabaseError(fmt::format("Table '{}': apply or cancel the pending changes before refreshing", nome_));
  std::vector<int> chaves;
  for (size_t i = 0; i < Campos().size(); ++i)
    if (Campos()[i].Chave) chaves.push_back(static_cast<int>(i));
  std::vector<Valor> valores;
  const int numero = NumeroRegistro();
  if (Atual())
    for (int c : chaves) valores.push_back(Atual()->Valores[c]);
  Reabrir();
  if (numero == 0) return;
  if (!chaves.empty() && !valores.empty()) {
    std::string nomes;
    for (int c : chaves) nomes += (nomes.empty() ? "" : ";") + Campos()[c].Nome;
    if (Localizar(nomes, valores)) return;
  }
  IrParaRegistro(std::min(numero, QuantidadeRegistros()));
}

Pacote Tabela::ParaPacote() const {
  Pacote p;
  p.Nome = nome_;
  std::vector<int> idx;
  for (size_t i = 0; i < d_->Campos.size(); ++i)
    if (!d_->Campos[i].Calculado) {
      idx.push_back(static_cast<int>(i));
      p.Campos.push_back(d_->Campos[i]);
    }
  for (const Registro* r : d_->Registros) {
    if (r->Estado == EstadoRegistro::Excluido) continue;
    std::vector<Valor> v;
    v.reserve(idx.size());
    for (int i : idx) v.push_back(r->Valores[i]);
    p.Linhas.push_back(std::move(v));
  }
  return p;
}

// ---- fields and values

const std::vector<DefCampo>& Tabela::Campos() const { return d_->Campos; }

int Tabela::IndiceCampo(std::string_view nome) const { return d_->IndiceCampo(nome); }

std::vector<int> Tabela::CamposPorNome(std::string_view lista) const {
  std::vector<int> r;
  for (const std::string& n : Nomes(lista)) {
    const int i = IndiceCampo(n);
    if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, n));
    r.push_back(i);
  }
  return r;
}

const Valor& Tabela::ValorCampo(std::string_view nome) const {
  const int i = IndiceCampo(nome);
  if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, nome));
  return ValorCampo(i);
}

const Valor& Tabela::ValorCampo(int indice) const {
  if (indice < 0 || static_cast<size_t>(indice) >= d_->Campos.size())
    throw EDatabaseError(fmt::format("Table '{}': no field number {}", nome_, indice));
  if (estado_ == EstadoTabela::Edicao || estado_ == EstadoTabela::Insercao) return buffer_[indice];
  const Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}': no current row", nome_));
  return r->Valores[indice];
}

void Tabela::DefinirValor(std::string_view nome, Valor v) {
  const int i = IndiceCampo(nome);
  if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, nome));
  if (estado_ != EstadoTabela::Edicao && estado_ != EstadoTabela::Insercao)
    throw EDatabaseError(fmt::format("Table '{}' is not in edit or insert state", nome_));
  const DefCampo& c = d_->Campos[i];
  if (c.Calculado) throw EDatabaseError(fmt::format("Field '{}' is calculated", c.Nome));
  Valor x = Converter(v, c.Tipo);
  if (c.Tipo == TipoCampo::Blob && c.Tamanho > 0 && !x.Nulo() && x.T().size() > static_cast<size_t>(c.Tamanho))
    throw EDatabaseError(fmt::format("Field '{}' takes at most {} bytes ({} given)", c.Nome, c.Tamanho, x.T().size()));
  buffer_[i] = std::move(x);
  Calcular(buffer_);
}

void Tabela::Calcular(std::vector<Valor>& valores) const {
  if (!d_->TemCalculados || !d_->Calculo) return;
  for (size_t i = 0; i < d_->Campos.size(); ++i)
    if (d_->Campos[i].Calculado) valores[i] = Valor();
  LinhaCalculo linha(d_->Campos, valores);
  d_->Calculo(linha);
}

int64_t Tabela::ProximaChaveTemporaria() { return d_->ProximaChave--; }

// ---- the view

bool Tabela::ChaveMestre(std::vector<Valor>& chave) const {
  chave.clear();
  if (!mestre_) return true;
  if (!ligado_) return false;
  const Registro* m = mestre_->Atual();
  if (!m || !mestre_->Ativa()) return false;
  for (int i : ligMestre_) chave.push_back(m->Valores[i]);
  for (const Valor& v : chave)
    if (v.Nulo()) return false;
  return true;
}

namespace {

// CompararSemCaixa, with the plain-ASCII start of both texts compared here: a grid's order that
// ignores letter case compares names that mostly are.
inline int CompararSemCaixaRapido(const std::string& x, const std::string& y) {
  const size_t n = std::min(x.size(), y.size());
  for (size_t k = 0; k < n; ++k) {
    unsigned char a = static_cast<unsigned char>(x[k]), b = static_cast<unsigned char>(y[k]);
    // From the first character outside ASCII on (a character boundary in both), the full rule.
    if ((a | b) & 0x80)
      return plataforma::CompararSemCaixa(std::string_view(x).substr(k), std::string_view(y).substr(k));
    if (a == b) continue;
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return a < b ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : x.size() > y.size() ? 1 : -1;
}

// Comparar, with the kinds a field of that type holds answered here (sorts and link tests call it
// for every pair).
inline int CompararRapido(const Valor& a, const Valor& b, TipoCampo tipo, bool semCaixa) {
  switch (tipo) {
    case TipoCampo::Inteiro:
      if (const int64_t* x = a.PI())
        if (const int64_t* y = b.PI()) return *x < *y ? -1 : *x > *y ? 1 : 0;
      break;
    case TipoCampo::Decimal:
      if (const double* x = a.PD())
        if (const double* y = b.PD()) return *x < *y ? -1 : *x > *y ? 1 : 0;
      break;
    case TipoCampo::Texto:
      if (semCaixa) {
        if (const std::string* x = a.PT())
          if (const std::string* y = b.PT()) return CompararSemCaixaRapido(*x, *y);
        break;
      }
      [[fallthrough]];
    case TipoCampo::Blob:
      if (const std::string* x = a.PT())
        if (const std::string* y = b.PT()) {
          const int c = x->compare(*y);
          return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
      break;
    default: break;
  }
  return Comparar(a, b, tipo, semCaixa);
}

inline uint64_t Misturar(uint64_t h, uint64_t x) {
  h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// A hash under which values Comparar finds equal for a field of that type hash equal: numbers
// by their value as a double, date-times by their millisecond, texts by their bytes.
uint64_t HashValor(const Valor& v, TipoCampo tipo) {
  if (v.Nulo()) return 0x51ed270b27c3a5f1ull;
  switch (tipo) {
    case TipoCampo::Inteiro:
    case TipoCampo::Decimal: {
      double d = v.ComoDecimal();
      if (d == 0) d = 0;  // -0 equals 0
      uint64_t b;
      std::memcpy(&b, &d, sizeof b);
      return b;
    }
    case TipoCampo::DataHora: return static_cast<uint64_t>(std::llround(v.ComoDecimal() * plataforma::kMsPorDia));
    case TipoCampo::Booleano: return v.ComoBooleano() ? 1 : 2;
    case TipoCampo::Texto:
    case TipoCampo::Blob:
      if (const std::string* t = v.PT()) return std::hash<std::string_view>{}(*t);
      return std::hash<std::string>{}(v.ComoTexto());
  }
  return 0;
}

}  // namespace

namespace {

uint64_t HashLinha(const ValoresLinha& valores, const std::vector<int>& campos, const std::vector<DefCampo>& defs) {
  uint64_t h = 0;
  for (int c : campos) h = Misturar(h, HashValor(valores[c], defs[c].Tipo));
  return h;
}

// The index of these fields brought to the rows' version: the few rows changed since filed
// again, else every row. Null when a value cannot be hashed (the caller walks the rows).
Dados::Localizador* LocalizadorEmDia(Dados& d, const std::vector<int>& campos) {
  auto it = std::find_if(d.Localizadores.begin(), d.Localizadores.end(),
                         [&](const Dados::Localizador& l) { return l.Campos == campos; });
  if (it == d.Localizadores.end()) {
    if (d.Localizadores.size() < 4) {
      it = d.Localizadores.emplace(d.Localizadores.end());
    } else {
      it = std::min_element(d.Localizadores.begin(), d.Localizadores.end(),
                            [](const auto& a, const auto& b) { return a.Uso < b.Uso; });
      *it = Dados::Localizador();
    }
    it->Campos = campos;
  }
  Dados::Localizador& ix = *it;
  ix.Uso = ++d.UsoLocalizadores;
  if (ix.Desligado) return nullptr;
  ++ix.Consultas;
  if (ix.Versao == d.Versao) return &ix;
  try {
    bool emDia = false;
    if (ix.Versao != 0 && !d.Recentes.empty() && d.Recentes.back().Versao == d.Versao) {
      auto r = std::find_if(d.Recentes.begin(), d.Recentes.end(),
                            [&](const Dados::Recente& x) { return x.Versao == ix.Versao + 1; });
      // A removed row may have been changed before: its address is read by none of these.
      emDia = r != d.Recentes.end() &&
              std::none_of(r, d.Recentes.end(), [](const Dados::Recente& x) { return x.Removida; });
      for (; emDia && r != d.Recentes.end(); ++r) {
        auto& balde = ix.Baldes[HashLinha(r->Linha->Valores, campos, d.Campos)];
        if (balde.empty() || balde.back() != r->Linha) {
          balde.push_back(r->Linha);
          ++ix.Entradas;
        }
      }
    }
    if (!emDia || ix.Entradas > 2 * d.Registros.size() + 64) {
      if (ix.Consultas > 1 && ix.Consultas < 8 && ++ix.Curtas >= 2) {
        ix.Desligado = true;
        ix.Baldes.clear();
        return nullptr;
      }
      ix.Consultas = 1;
      ix.Baldes.clear();
      for (Registro* r : d.Registros) ix.Baldes[HashLinha(r->Valores, campos, d.Campos)].push_back(r);
      ix.Entradas = d.Registros.size();
    }
    ix.Versao = d.Versao;
  } catch (const std::exception&) {
    ix.Versao = 0;
    ix.Baldes.clear();
    return nullptr;
  }
  return &ix;
}

}  // namespace

namespace {

// Where a row stands in a view (-1: not there). The view is in its order's sequence (natural
// order without one, ties by natural order), so halving finds it; a walk confirms otherwise.
template <class Menor>
int PosicaoNaVisao(const std::vector<Registro*>& visao, const Registro* r, const Menor& menor) {
  auto it = std::lower_bound(visao.begin(), visao.end(), r, menor);
  if (it == visao.end() || *it != r) it = std::find(visao.begin(), visao.end(), r);
  return it == visao.end() ? -1 : static_cast<int>(it - visao.begin());
}

}  // namespace

bool Tabela::HashLigacao(const Registro* r, uint64_t& h) const {
  h = 0;
  try {
    for (int i : ligDetalhe_) h = Misturar(h, HashValor(r->Valores[i], d_->Campos[i].Tipo));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool Tabela::HashChave(const std::vector<Valor>& chave, uint64_t& h) const {
  h = 0;
  try {
    for (size_t k = 0; k < ligDetalhe_.size() && k < chave.size(); ++k)
      h = Misturar(h, HashValor(chave[k], d_->Campos[ligDetalhe_[k]].Tipo));
  } catch (const std::exception&) {
    return false;
  }
  return chave.size() == ligDetalhe_.size();
}

void Tabela::ManterLigacao() const {
  if (versaoLigacao_ == 0) return;
  if (serieLigacao_ != d_->Serie || !ligado_) {
    versaoLigacao_ = 0;
  } else if (versaoLigacao_ + 1 == d_->Versao && d_->Unico && !d_->UnicoRemovido) {
    Registro* r = d_->Unico;
    uint64_t h;
    if (HashLigacao(r, h)) {
      auto& balde = porLigacao_[h];
      if (balde.empty() || balde.back() != r) balde.push_back(r);
      versaoLigacao_ = d_->Versao;
      // A row edited over and over stays listed under each key it had: past a bound, start over.
      if (++entradasLigacao_ > 2 * d_->Registros.size() + 64) versaoLigacao_ = 0;
    } else {
      versaoLigacao_ = 0;
    }
  } else if (versaoLigacao_ != d_->Versao) {
    versaoLigacao_ = 0;
  }
  if (versaoLigacao_ == 0) {
    porLigacao_.clear();
    entradasLigacao_ = 0;
  }
}

bool Tabela::Visivel(const Registro* r) const {
  if (r->Estado == EstadoRegistro::Excluido) return false;
  if (mestre_) {
    if (!temChaveVisao_ || !ligado_) return false;
    for (size_t k = 0; k < ligDetalhe_.size(); ++k)
      if (CompararRapido(r->Valores[ligDetalhe_[k]], chaveVisao_[k], d_->Campos[ligDetalhe_[k]].Tipo, false) != 0)
        return false;
  }
  return !filtrado_ || filtro_.Avaliar(r->Valores.data());
}

bool Tabela::Menor(const Registro* a, const Registro* b) const {
  for (const Ordem& o : ordemResolvida_) {
    int c = CompararRapido(a->Valores[o.campo], b->Valores[o.campo], o.tipo, o.semCaixa);
    if (c != 0) return o.desc ? c > 0 : c < 0;
  }
  return a->Posicao < b->Posicao;
}

void Tabela::Sincronizar() const {
  if (!d_->Aberta) {
    visao_.clear();
    pos_ = -1;
    return;
  }
  // Under no master and with the rows unchanged the view stands: the same answer as below, without
  // building and comparing an empty key on every read by row number.
  if (!mestre_ && versaoVisao_ == d_->Versao && temChaveVisao_ && chaveVisao_.empty()) return;
  std::vector<Valor> chave;
  bool temChave = true;
  if (mestre_) {
    mestre_->Sincronizar();
    const Dados& dm = *mestre_->d_;
    if (versaoVisao_ != 0 && versaoVisao_ == d_->Versao && serieMestreVisao_ == dm.Serie &&
        versaoMestreVisao_ == dm.Versao && atualMestreVisao_ == mestre_->atual_)
      return;
    temChave = ChaveMestre(chave);
    ManterLigacao();
  }
  const auto lembrarMestre = [this] {
    if (!mestre_) return;
    serieMestreVisao_ = mestre_->d_->Serie;
    versaoMestreVisao_ = mestre_->d_->Versao;
    atualMestreVisao_ = mestre_->atual_;
  };
  const bool mesmaChave = temChave == temChaveVisao_ && chave == chaveVisao_;
  if (versaoVisao_ == d_->Versao && mesmaChave) {
    lembrarMestre();
    return;
  }
  const auto menor = [this](const Registro* a, const Registro* b) { return Menor(a, b); };
  if (mesmaChave && versaoVisao_ != 0 && versaoVisao_ + 1 == d_->Versao && d_->Unico) {
    Registro* r = d_->Unico;
    // Rows appended one by one would otherwise cost a scan of the view each.
    auto it = d_->UnicoNovo ? visao_.end() : std::find(visao_.begin(), visao_.end(), r);
    if (it != visao_.end()) {
      if (it - visao_.begin() < pos_) --pos_;
      visao_.erase(it);
    }
    if (!d_->UnicoRemovido && Visivel(r)) {
      auto onde = std::upper_bound(visao_.begin(), visao_.end(), r, menor);
      const int k = static_cast<int>(onde - visao_.begin());
      visao_.insert(onde, r);
      if (k <= pos_) ++pos_;
      // The cursor's own new or moved row: found here rather than by a scan of the view.
      if (r->Id == atual_) pos_ = k;
    }
  } else {
    temChaveVisao_ = temChave;
    chaveVisao_ = std::move(chave);
    visao_.clear();
    const auto& regs = d_->Registros;
    const size_t n = regs.size();
    const bool detalhe = mestre_ != nullptr;
    uint64_t hChave = 0;
    if (detalhe && (!temChaveVisao_ || !ligado_)) {
      // No master row: no detail row shows.
    } else if (detalhe && versaoLigacao_ == d_->Versao && serieLigacao_ == d_->Serie &&
               HashChave(chaveVisao_, hChave)) {
      if (auto it = porLigacao_.find(hChave); it != porLigacao_.end()) {
        for (Registro* r : it->second)
          if (Visivel(r)) visao_.push_back(r);
        std::sort(visao_.begin(), visao_.end(),
                  [](const Registro* a, const Registro* b) { return a->Posicao < b->Posicao; });
        visao_.erase(std::unique(visao_.begin(), visao_.end()), visao_.end());
      }
    } else {
      // A detail of enough rows files them by their link while it walks them.
      bool indexar = detalhe && n >= 64;
      porLigacao_.clear();
      entradasLigacao_ = 0;
      versaoLigacao_ = 0;
      // Looking ahead: a row's record and the value tested first (its slot holds both, so no read
      // of the record is needed to know where) are fetched while earlier rows are tested.
      const int campo = filtrado_ ? std::max(filtro_.PrimeiroCampo(), 0) : 0;
      const size_t desvio = sizeof(Registro) + static_cast<size_t>(campo) * sizeof(Valor);
      for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) {
          __builtin_prefetch(regs[i + 8]);
          __builtin_prefetch(reinterpret_cast<const char*>(regs[i + 8]) + desvio);
        }
        Registro* r = regs[i];
        if (indexar) {
          uint64_t h;
          if (HashLigacao(r, h)) {
            porLigacao_[h].push_back(r);
          } else {
            indexar = false;
            porLigacao_.clear();
          }
        }
        if (Visivel(r)) visao_.push_back(r);
      }
      if (indexar) {
        versaoLigacao_ = d_->Versao;
        serieLigacao_ = d_->Serie;
        entradasLigacao_ = n;
      }
    }
    if (!ordemResolvida_.empty()) std::sort(visao_.begin(), visao_.end(), menor);
    if (!mesmaChave) atual_ = 0;
  }
  versaoVisao_ = d_->Versao;
  lembrarMestre();
  const int n = static_cast<int>(visao_.size());
  if (n == 0) {
    pos_ = -1;
    atual_ = 0;
    eof_ = bof_ = true;
    return;
  }
  if (pos_ >= 0 && pos_ < n && visao_[pos_]->Id == atual_) return;
  for (int i = 0; i < n; ++i)
    if (visao_[i]->Id == atual_) {
      pos_ = i;
      return;
    }
  // The row left the view (deleted, filtered out): the one now in its place.
  pos_ = atual_ == 0 ? 0 : std::clamp(pos_, 0, n - 1);
  atual_ = visao_[pos_]->Id;
  eof_ = bof_ = false;
}

Registro* Tabela::Atual() const {
  if (mestre_ || versaoVisao_ != d_->Versao || !temChaveVisao_ || !chaveVisao_.empty()) Sincronizar();
  return pos_ >= 0 && pos_ < static_cast<int>(visao_.size()) ? visao_[pos_] : nullptr;
}

void Tabela::Posicionar(int pos) {
  Sincronizar();
  const int n = static_cast<int>(visao_.size());
  if (n == 0) {
    pos_ = -1;
    atual_ = 0;
    return;
  }
  pos_ = std::clamp(pos, 0, n - 1);
  atual_ = visao_[pos_]->Id;
}

void Tabela::ResolverOrdem() {
  ordemResolvida_.clear();
  if (!d_->Aberta) return;  // resolved at the open
  for (const CampoIndice& c : ordem_) {
    const int i = IndiceCampo(c.Campo);
    if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, c.Campo));
    ordemResolvida_.push_back({i, c.Descendente, c.SemCaixa, d_->Campos[i].Tipo});
  }
  versaoVisao_ = 0;
}

void Tabela::RecompilarFiltro() {
  filtro_ =
      textoFiltro_.empty() ? tabelas::Filtro() : tabelas::Filtro::Compilar(textoFiltro_, d_->Campos, filtroSemCaixa_);
  versaoVisao_ = 0;
}

// ---- navigation

void Tabela::GravarPendente() {
  if (estado_ == EstadoTabela::Edicao || estado_ == EstadoTabela::Insercao) Gravar();
}

void Tabela::Primeiro() {
  GravarPendente();
  Posicionar(0);
  bof_ = true;
  eof_ = visao_.empty();
}

void Tabela::Ultimo() {
  GravarPendente();
  Sincronizar();
  Posicionar(static_cast<int>(visao_.size()) - 1);
  eof_ = true;
  bof_ = visao_.empty();
}

void Tabela::Proximo() {
  GravarPendente();
  Sincronizar();
  if (pos_ + 1 < static_cast<int>(visao_.size())) {
    Posicionar(pos_ + 1);
    eof_ = bof_ = false;
  } else {
    eof_ = true;
  }
}

void Tabela::Anterior() {
  GravarPendente();
  Sincronizar();
  if (pos_ > 0) {
    Posicionar(pos_ - 1);
    eof_ = bof_ = false;
  } else {
    bof_ = true;
  }
}

bool Tabela::Eof() const {
  Sincronizar();
  return visao_.empty() || eof_;
}

bool Tabela::Bof() const {
  Sincronizar();
  return visao_.empty() || bof_;
}

int Tabela::QuantidadeRegistros() const {
  Sincronizar();
  return static_cast<int>(visao_.size());
}

int Tabela::NumeroRegistro() const {
  if (estado_ == EstadoTabela::Insercao) return 0;
  return Atual() ? pos_ + 1 : 0;
}

void Tabela::IrParaRegistro(int numero) {
  GravarPendente();
  Posicionar(numero - 1);
  eof_ = bof_ = false;
}

const Valor& Tabela::ValorNaLinha(int numero, int campo) const {
  if (campo < 0 || static_cast<size_t>(campo) >= d_->Campos.size())
    throw EDatabaseError(fmt::format("Table '{}': no field number {}", nome_, campo));
  // A grid or a section reads every value of every row this way: while the view stands (Sincronizar's
  // own first test), no call.
  if (mestre_ || versaoVisao_ != d_->Versao || !temChaveVisao_ || !chaveVisao_.empty()) Sincronizar();
  if (numero < 1 || numero > static_cast<int>(visao_.size()))
    throw EDatabaseError(fmt::format("Table '{}': no row number {}", nome_, numero));
  const Registro* r = visao_[numero - 1];
  if (estado_ == EstadoTabela::Edicao && r->Id == editando_) return buffer_[campo];
  return r->Valores[campo];
}

uint64_t Tabela::Versao() const { return d_->Versao; }

Marcador Tabela::MarcadorAtual() const {
  const Registro* r = Atual();
  return r ? r->Id : 0;
}

bool Tabela::IrParaMarcador(Marcador m) {
  GravarPendente();
  Sincronizar();
  const Registro* r = m ? d_->Achar(m) : nullptr;
  const auto menor = [this](const Registro* a, const Registro* b) { return Menor(a, b); };
  const int k = r && r->Estado != EstadoRegistro::Excluido ? PosicaoNaVisao(visao_, r, menor) : -1;
  if (k < 0) return false;
  Posicionar(k);
  eof_ = bof_ = false;
  return true;
}

bool Tabela::Localizar(std::string_view campos, const std::vector<Valor>& valores, OpcoesLocalizar opcoes) {
  const std::vector<int> idx = CamposPorNome(campos);
  if (idx.size() != valores.size())
    throw EDatabaseError(
        fmt::format("Table '{}': {} fields located with {} values", nome_, idx.size(), valores.size()));
  std::vector<Valor> procurados;
  for (size_t k = 0; k < idx.size(); ++k) {
    const TipoCampo t = d_->Campos[idx[k]].Tipo;
    Valor v = Converter(valores[k], t);
    if (opcoes.SemCaixa && t == TipoCampo::Texto && !v.Nulo()) v = Valor(plataforma::MinusculasPt(v.T()));
    procurados.push_back(std::move(v));
  }
  GravarPendente();
  Sincronizar();
  const auto igual = [&](const Registro* r) {
    for (size_t k = 0; k < idx.size(); ++k) {
      const Valor& v = r->Valores[idx[k]];
      const Valor& p = procurados[k];
      if (v.Nulo() || p.Nulo() ? !(v.Nulo() && p.Nulo()) : CompararRapido(v, p, d_->Campos[idx[k]].Tipo, false) != 0)
        return false;
    }
    return true;
  };
  // An exact search over many rows goes through the rows filed by those fields: the view's first
  // row among the few with the same hash.
  if (!opcoes.SemCaixa && !opcoes.Parcial && visao_.size() >= 64)
    if (Dados::Localizador* ix = LocalizadorEmDia(*d_, idx)) {
      uint64_t h = 0;
      bool hashOk = true;
      try {
        for (size_t k = 0; k < idx.size(); ++k) h = Misturar(h, HashValor(procurados[k], d_->Campos[idx[k]].Tipo));
      } catch (const std::exception&) {
        hashOk = false;
      }
      if (hashOk) {
        int melhor = -1;
        const auto menor = [this](const Registro* a, const Registro* b) { return Menor(a, b); };
        if (auto b = ix->Baldes.find(h); b != ix->Baldes.end())
          for (const Registro* r : b->second) {
            if (r->Estado == EstadoRegistro::Excluido || !igual(r) || !Visivel(r)) continue;
            const int k = PosicaoNaVisao(visao_, r, menor);
            if (k >= 0 && (melhor < 0 || k < melhor)) melhor = k;
          }
        if (melhor < 0) return false;
        Posicionar(melhor);
        eof_ = bof_ = false;
        return true;
      }
    }
  for (size_t i = 0; i < visao_.size(); ++i) {
    const Registro* r = visao_[i];
    bool ok = true;
    for (size_t k = 0; k < idx.size() && ok; ++k) {
      const DefCampo& c = d_->Campos[idx[k]];
      const Valor& v = r->Valores[idx[k]];
      const Valor& p = procurados[k];
      if (v.Nulo() || p.Nulo()) {
        ok = v.Nulo() && p.Nulo();
      } else if (c.Tipo == TipoCampo::Texto && (opcoes.SemCaixa || opcoes.Parcial)) {
        const std::string t = opcoes.SemCaixa ? plataforma::MinusculasPt(v.T()) : v.T();
        ok = opcoes.Parcial ? t.compare(0, p.T().size(), p.T()) == 0 : t == p.T();
      } else {
        ok = Comparar(v, p, c.Tipo) == 0;
      }
    }
    if (ok) {
      Posicionar(static_cast<int>(i));
      eof_ = bof_ = false;
      return true;
    }
  }
  return false;
}

// ---- filter and order

void Tabela::DefinirFiltro(std::string texto) {
  if (Ativa()) {
    GravarPendente();
    tabelas::Filtro f =
        texto.empty() ? tabelas::Filtro() : tabelas::Filtro::Compilar(texto, d_->Campos, filtroSemCaixa_);
    filtro_ = std::move(f);
  }
  textoFiltro_ = std::move(texto);
  versaoVisao_ = 0;
}

void Tabela::DefinirFiltrado(bool ligado) {
  if (ligado != filtrado_) GravarPendente();
  filtrado_ = ligado;
  versaoVisao_ = 0;
}

void Tabela::DefinirFiltroSemCaixa(bool semCaixa) {
  filtroSemCaixa_ = semCaixa;
  if (Ativa()) RecompilarFiltro();
}

void Tabela::AdicionarIndice(std::string nome, std::string_view campos, OpcoesIndice opcoes) {
  IndiceNomeado ix{std::move(nome), {}};
  const auto desc = Nomes(opcoes.CamposDescendentes);
  const auto semCaixa = Nomes(opcoes.CamposSemCaixa);
  for (const std::string& c : Nomes(campos))
    ix.campos.push_back({c, opcoes.Descendente || Contem(desc, c), opcoes.SemCaixa || Contem(semCaixa, c)});
  if (ix.campos.empty()) throw EDatabaseError(fmt::format("Index '{}' has no fields", ix.nome));
  std::erase_if(indices_, [&](const IndiceNomeado& i) { return plataforma::IgualAsciiSemCaixa(i.nome, ix.nome); });
  indices_.push_back(std::move(ix));
}

void Tabela::DefinirIndice(std::string_view nome) {
  if (nome.empty()) {
    OrdenarPor(std::vector<CampoIndice>{});
    return;
  }
  for (const IndiceNomeado& i : indices_)
    if (plataforma::IgualAsciiSemCaixa(i.nome, nome)) {
      OrdenarPor(i.campos);
      indiceNome_ = i.nome;
      return;
    }
  throw EDatabaseError(fmt::format("Table '{}': index '{}' not found", nome_, nome));
}

void Tabela::OrdenarPor(std::vector<CampoIndice> campos) {
  GravarPendente();
  const auto antes = ordem_;
  ordem_ = std::move(campos);
  try {
    ResolverOrdem();
  } catch (...) {
    ordem_ = antes;
    ResolverOrdem();
    throw;
  }
  indiceNome_.clear();
}

void Tabela::OrdenarPor(std::string_view campo, bool descendente) {
  std::vector<CampoIndice> c;
  for (const std::string& n : Nomes(campo)) c.push_back({n, descendente, false});
  OrdenarPor(std::move(c));
}

std::unique_ptr<Tabela> Tabela::Clonar() {
  GravarPendente();
  auto c = std::make_unique<Tabela>(nome_, fonte_);
  c->d_ = d_;
  c->calculados_ = calculados_;
  c->calculo_ = calculo_;
  c->indices_ = indices_;
  if (Ativa()) {
    c->estado_ = EstadoTabela::Navegacao;
    c->Primeiro();
  }
  return c;
}

// ---- editing

void Tabela::Editar() {
  if (estado_ == EstadoTabela::Edicao || estado_ == EstadoTabela::Insercao) return;
  if (!Ativa()) throw EDatabaseError(fmt::format("Table '{}' is not open", nome_));
  const Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}' has no row to edit", nome_));
  buffer_.assign(r->Valores.begin(), r->Valores.end());
  editando_ = r->Id;
  estado_ = EstadoTabela::Edicao;
}

void Tabela::Inserir() {
  if (!Ativa()) throw EDatabaseError(fmt::format("Table '{}' is not open", nome_));
  GravarPendente();
  if (AntesDeInserir && !AntesDeInserir(*this)) return;
  std::vector<Valor> chave;
  if (mestre_) {
    if (mestre_->estado_ == EstadoTabela::Edicao || mestre_->estado_ == EstadoTabela::Insercao) mestre_->Gravar();
    Sincronizar();
    if (!ChaveMestre(chave)) throw EDatabaseError(fmt::format("Table '{}': the master has no current row", nome_));
  }
  const Registro* r = Atual();
  inserirAntes_ = r ? r->Id : 0;
  buffer_.assign(d_->Campos.size(), Valor());
  for (size_t k = 0; k < chave.size(); ++k) buffer_[ligDetalhe_[k]] = chave[k];
  estado_ = EstadoTabela::Insercao;
  Calcular(buffer_);
  if (AoNovoRegistro) AoNovoRegistro(*this);
}

void Tabela::Acrescentar() {
  Inserir();
  inserirAntes_ = 0;
}

Registro* Tabela::Achar(Marcador m) const {
  // Mostly the cursor's own row (the one being posted); the view's addresses are live while its
  // version is the rows' version.
  if (versaoVisao_ == d_->Versao && pos_ >= 0 && pos_ < static_cast<int>(visao_.size()) && visao_[pos_]->Id == m)
    return visao_[pos_];
  return d_->Achar(m);
}

void Tabela::Gravar() {
  if (estado_ != EstadoTabela::Edicao && estado_ != EstadoTabela::Insercao) return;
  for (size_t i = 0; i < d_->Campos.size(); ++i)
    if (d_->Campos[i].Obrigatorio && buffer_[i].Nulo())
      throw EDatabaseError(fmt::format("Field '{}' must have a value", d_->Campos[i].Nome));
  const auto& campos = d_->Campos;
  if (estado_ == EstadoTabela::Insercao) {
    size_t onde = d_->Registros.size();
    if (inserirAntes_)
      if (const Registro* antes = Achar(inserirAntes_)) onde = d_->IndiceDe(antes);
    Registro* r = d_->Novo(std::move(buffer_), onde);
    if (d_->Registrar) {
      r->Estado = EstadoRegistro::Inserido;
      r->InsercaoAdiada = true;
      r->IndiceLog = d_->Log.size();
      ++d_->Adiadas;
      d_->Log.push_back({TipoAlteracao::Insercao, r->Id, {}});
    }
    estado_ = EstadoTabela::Navegacao;
    buffer_.clear();
    atual_ = r->Id;
    d_->Mudou(r, true);
    MestreEmEdicao();
    return;
  }
  Registro* r = Achar(editando_);
  estado_ = EstadoTabela::Navegacao;
  std::vector<Valor> novos = std::move(buffer_);
  buffer_.clear();
  if (!r) return;
  d_->CompletarInsercao(r);
  Alteracao a{TipoAlteracao::Alteracao, r->Id, {}};
  bool mudou = false;
  for (size_t i = 0; i < campos.size(); ++i) {
    if (campos[i].Calculado || novos[i] == r->Valores[i]) continue;
    mudou = true;
    if (campos[i].RegistrarAlteracao) a.Campos.push_back({campos[i].Nome, r->Valores[i], novos[i]});
  }
  if (!mudou) return;
  std::vector<Valor> chaveAntes, chaveDepois;
  for (Tabela* det : detalhes_) {
    if (!det->Ligada()) continue;
    chaveAntes.clear(), chaveDepois.clear();
    for (int i : det->ligMestre_) chaveAntes.push_back(r->Valores[i]), chaveDepois.push_back(novos[i]);
    if (chaveAntes != chaveDepois) det->AtualizarLigados(chaveAntes, chaveDepois, d_->Registrar);
  }
  if (d_->Registrar) {
    if (r->Estado == EstadoRegistro::Original) {
      r->Originais = r->Valores.Copia();
      r->Estado = EstadoRegistro::Modificado;
    }
    d_->Log.push_back(std::move(a));
  }
  r->Valores.Receber(std::move(novos));
  d_->Mudou(r);
  MestreEmEdicao();
}

void Tabela::Cancelar() {
  if (estado_ != EstadoTabela::Edicao && estado_ != EstadoTabela::Insercao) return;
  estado_ = EstadoTabela::Navegacao;
  buffer_.clear();
}

void Tabela::MestreEmEdicao() {
  if (mestre_ && Ligada() && mestre_->estado_ == EstadoTabela::Navegacao && mestre_->Atual()) mestre_->Editar();
}

void Tabela::RemoverRegistro(Registro* r) {
  const Marcador id = r->Id;
  std::erase_if(d_->Log, [id](const Alteracao& a) { return a.Registro == id; });
  // The rows after it keep their numbers: renumbering them all made removing rows one by one
  // cost the square of the rows.
  const size_t p = d_->IndiceDe(r);
  d_->Registros.erase(d_->Registros.begin() + static_cast<std::ptrdiff_t>(p));
  d_->Removeu(r);
  d_->Soltar(r);
}

void Tabela::Excluir() {
  if (estado_ == EstadoTabela::Insercao) {
    Cancelar();
    return;
  }
  Cancelar();
  Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}' has no row to delete", nome_));
  std::vector<Valor> chave;
  for (Tabela* det : detalhes_) {
    if (!det->Ligada()) continue;
    chave.clear();
    for (int i : det->ligMestre_) chave.push_back(r->Valores[i]);
    det->ExcluirLigados(chave);
  }
  const int pos = pos_;
  if (r->Estado == EstadoRegistro::Inserido || !d_->Registrar) {
    RemoverRegistro(r);
  } else {
    Alteracao a{TipoAlteracao::Exclusao, r->Id, {}};
    for (size_t i = 0; i < d_->Campos.size(); ++i)
      if (d_->Campos[i].RegistrarAlteracao && !d_->Campos[i].Calculado)
        a.Campos.push_back({d_->Campos[i].Nome, r->Valores[i], Valor()});
    if (r->Estado == EstadoRegistro::Original) r->Originais = r->Valores.Copia();
    r->Estado = EstadoRegistro::Excluido;
    d_->Log.push_back(std::move(a));
    d_->Mudou(r);
  }
  // The row after the deleted one becomes current.
  atual_ = 0;
  Sincronizar();
  Posicionar(pos);
  MestreEmEdicao();
}

void Tabela::ExcluirLigados(const std::vector<Valor>& chave) {
  std::vector<Registro*> alvo;
  for (Registro* r : d_->Registros) {
    if (r->Estado == EstadoRegistro::Excluido) continue;
    bool liga = true;
    for (size_t k = 0; k < chave.size() && liga; ++k)
      liga = !chave[k].Nulo() && Comparar(r->Valores[ligDetalhe_[k]], chave[k], d_->Campos[ligDetalhe_[k]].Tipo) == 0;
    if (liga) alvo.push_back(r);
  }
  for (Registro* r : alvo) {
    std::vector<Valor> sub;
    for (Tabela* det : detalhes_) {
      if (!det->Ligada()) continue;
      sub.clear();
      for (int i : det->ligMestre_) sub.push_back(r->Valores[i]);
      det->ExcluirLigados(sub);
    }
    if (r->Estado == EstadoRegistro::Inserido || !d_->Registrar) {
      RemoverRegistro(r);
      continue;
    }
    Alteracao a{TipoAlteracao::Exclusao, r->Id, {}};
    for (size_t i = 0; i < d_->Campos.size(); ++i)
      if (d_->Campos[i].RegistrarAlteracao && !d_->Campos[i].Calculado)
        a.Campos.push_back({d_->Campos[i].Nome, r->Valores[i], Valor()});
    if (r->Estado == EstadoRegistro::Original) r->Originais = r->Valores.Copia();
    r->Estado = EstadoRegistro::Excluido;
    d_->Log.push_back(std::move(a));
    d_->MudouTudo();
  }
}

void Tabela::AtualizarLigados(const std::vector<Valor>& antes, const std::vector<Valor>& depois, bool registrar) {
  for (Registro* r : d_->Registros) {
    if (r->Estado == EstadoRegistro::Excluido) continue;
    bool liga = true;
    for (size_t k = 0; k < antes.size() && liga; ++k)
      liga = !antes[k].Nulo() && Comparar(r->Valores[ligDetalhe_[k]], antes[k], d_->Campos[ligDetalhe_[k]].Tipo) == 0;
    if (!liga) continue;
    Alteracao a{TipoAlteracao::Alteracao, r->Id, {}};
    std::vector<Valor> chaveAntes, chaveDepois;
    for (Tabela* det : detalhes_)
      if (det->Ligada()) {
        chaveAntes.clear(), chaveDepois.clear();
        for (int i : det->ligMestre_) chaveAntes.push_back(r->Valores[i]);
        chaveDepois = chaveAntes;
        for (size_t k = 0; k < ligDetalhe_.size(); ++k)
          for (size_t j = 0; j < det->ligMestre_.size(); ++j)
            if (det->ligMestre_[j] == ligDetalhe_[k]) chaveDepois[j] = depois[k];
        if (chaveAntes != chaveDepois) det->AtualizarLigados(chaveAntes, chaveDepois, registrar);
      }
    d_->CompletarInsercao(r);
    if (registrar && d_->Registrar && r->Estado == EstadoRegistro::Original) {
      r->Originais = r->Valores.Copia();
      r->Estado = EstadoRegistro::Modificado;
    }
    for (size_t k = 0; k < ligDetalhe_.size(); ++k) {
      const int i = ligDetalhe_[k];
      if (d_->Campos[i].RegistrarAlteracao) a.Campos.push_back({d_->Campos[i].Nome, r->Valores[i], depois[k]});
      r->Valores[i] = depois[k];
    }
    if (registrar && d_->Registrar) d_->Log.push_back(std::move(a));
  }
  d_->MudouTudo();
}

// ---- change log

void Tabela::DefinirRegistrarAlteracoes(bool registrar) {
  if (!registrar) ConfirmarAlteracoes();
  d_->Registrar = registrar;
}

bool Tabela::RegistrarAlteracoes() const { return d_->Registrar; }

bool Tabela::AlteracoesPendentes() const {
  for (const Registro* r : d_->Registros)
    if (r->Estado != EstadoRegistro::Original) return true;
  return false;
}

bool Tabela::TemAlteracoesPendentes() const {
  if (AlteracoesPendentes()) return true;
  for (const Tabela* det : detalhes_)
    if (det->cascata_ && det->TemAlteracoesPendentes()) return true;
  return false;
}

const std::vector<Alteracao>& Tabela::Alteracoes() const {
  d_->CompletarInsercoes();
  return d_->Log;
}

EstadoRegistro Tabela::EstadoRegistroAtual() const {
  const Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}': no current row", nome_));
  return r->Estado;
}

const Valor& Tabela::ValorOriginal(std::string_view campo) const {
  static const Valor nulo;
  const int i = IndiceCampo(campo);
  if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, campo));
  const Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}': no current row", nome_));
  switch (r->Estado) {
    case EstadoRegistro::Inserido: return nulo;
    case EstadoRegistro::Original: return r->Valores[i];
    default: return r->Originais[i];
  }
}

void Tabela::ReverterCampo(std::string_view campo) {
  const int i = IndiceCampo(campo);
  if (i < 0) throw EDatabaseError(fmt::format("Table '{}': field '{}' not found", nome_, campo));
  Cancelar();
  Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}': no current row", nome_));
  if (r->Estado == EstadoRegistro::Inserido)
    throw EDatabaseError(fmt::format("Table '{}': a new row has no value as read to go back to", nome_));
  if (r->Estado != EstadoRegistro::Modificado) return;
  r->Valores[i] = r->Originais[i];
  const std::string& nome = d_->Campos[i].Nome;
  for (Alteracao& a : d_->Log)
    if (a.Registro == r->Id) std::erase_if(a.Campos, [&](const ValorAlterado& v) { return v.Campo == nome; });
  std::erase_if(d_->Log, [&](const Alteracao& a) { return a.Registro == r->Id && a.Campos.empty(); });
  bool igual = true;
  for (size_t k = 0; k < d_->Campos.size() && igual; ++k)
    igual = d_->Campos[k].Calculado || r->Valores[k] == r->Originais[k];
  if (igual) {
    r->Estado = EstadoRegistro::Original;
    r->Originais.clear();
    const Marcador id = r->Id;
    std::erase_if(d_->Log, [id](const Alteracao& a) { return a.Registro == id; });
  }
  std::vector<Valor> tmp;
  CalcularRegistro(*d_, r, tmp);
  d_->Mudou(r);
}

void Tabela::ReverterRegistro() {
  Cancelar();
  Registro* r = Atual();
  if (!r) throw EDatabaseError(fmt::format("Table '{}': no current row", nome_));
  if (r->Estado == EstadoRegistro::Inserido) {
    const int pos = pos_;
    RemoverRegistro(r);
    atual_ = 0;
    Posicionar(pos);
    return;
  }
  if (r->Estado != EstadoRegistro::Modificado) return;
  r->Valores.Receber(std::move(r->Originais));
  r->Originais.clear();
  r->Estado = EstadoRegistro::Original;
  const Marcador id = r->Id;
  std::erase_if(d_->Log, [id](const Alteracao& a) { return a.Registro == id; });
  d_->Mudou(r);
}

void Tabela::CancelarAlteracoes() {
  Cancelar();
  for (Tabela* det : detalhes_)
    if (det->cascata_) det->CancelarAlteracoes();
  d_->Descartar([](const Registro* r) { return r->Estado == EstadoRegistro::Inserido; });
  for (Registro* r : d_->Registros)
    if (r->Estado != EstadoRegistro::Original) {
      r->Valores.Receber(std::move(r->Originais));
      r->Originais.clear();
      r->Estado = EstadoRegistro::Original;
    }
  d_->Renumerar(0);
  d_->LimparLog();
  d_->MudouTudo();
}

void Tabela::ConfirmarAlteracoes() {
  GravarPendente();
  d_->Descartar([](const Registro* r) { return r->Estado == EstadoRegistro::Excluido; });
  for (Registro* r : d_->Registros) {
    r->Estado = EstadoRegistro::Original;
    r->Originais.clear();
  }
  d_->Renumerar(0);
  d_->LimparLog();
  d_->MudouTudo();
}

// ---- apply

void Tabela::ColetarCascata(std::vector<Tabela*>& tabelas) {
  tabelas.push_back(this);
  for (Tabela* det : detalhes_)
    if (det->cascata_) det->ColetarCascata(tabelas);
}

Delta Tabela::MontarDelta() const {
  Delta delta;
  delta.Nome = nome_;
  if (mestre_ && Ligada()) {
    delta.Mestre = mestre_->nome_;
    for (int i : ligMestre_) delta.CamposMestre.push_back(mestre_->d_->Campos[i].Nome);
    for (int i : ligDetalhe_) delta.CamposDetalhe.push_back(d_->Campos[i].Nome);
  }
  std::vector<int> idx;
  for (size_t i = 0; i < d_->Campos.size(); ++i)
    if (Gravavel(d_->Campos[i])) {
      idx.push_back(static_cast<int>(i));
      delta.Campos.push_back(d_->Campos[i]);
    }
  auto copiar = [&](const auto& v) {
    std::vector<Valor> r;
    r.reserve(idx.size());
    for (int i : idx) r.push_back(v[i]);
    return r;
  };
  for (const Registro* r : d_->Registros) {
    switch (r->Estado) {
      case EstadoRegistro::Original: break;
      case EstadoRegistro::Inserido:
        delta.Linhas.push_back({static_cast<int64_t>(r->Id), TipoAlteracao::Insercao, {}, copiar(r->Valores)});
        break;
      case EstadoRegistro::Modificado: {
        LinhaDelta l{static_cast<int64_t>(r->Id), TipoAlteracao::Alteracao, copiar(r->Originais), copiar(r->Valores)};
        if (l.Antigos != l.Novos) delta.Linhas.push_back(std::move(l));  // only display fields changed
        break;
      }
      case EstadoRegistro::Excluido:
        delta.Linhas.push_back({static_cast<int64_t>(r->Id), TipoAlteracao::Exclusao, copiar(r->Originais), {}});
        break;
    }
  }
  return delta;
}

int Tabela::AplicarAtualizacoes() {
  if (mestre_ && cascata_) return mestre_->AplicarAtualizacoes();
  std::vector<Tabela*> tabelas;
  ColetarCascata(tabelas);
  for (Tabela* t : tabelas) t->GravarPendente();
  std::vector<Delta> deltas;
  // With cascading details, every table's deletions go last, details before their masters: a
  // detail row the source checks through its master is deleted while the master still exists.
  std::vector<Delta> exclusoes;
  int linhas = 0;
  for (Tabela* t : tabelas) {
    if (!t->Ativa()) continue;
    deltas.push_back(t->MontarDelta());
    linhas += static_cast<int>(deltas.back().Linhas.size());
    if (tabelas.size() < 2) continue;
    auto& todas = deltas.back().Linhas;
    Delta excluir = deltas.back();
    excluir.Linhas.clear();
    for (auto l = todas.begin(); l != todas.end();)
      if (l->Tipo == TipoAlteracao::Exclusao) {
        excluir.Linhas.push_back(std::move(*l));
        l = todas.erase(l);
      } else {
        ++l;
      }
    if (!excluir.Linhas.empty()) exclusoes.push_back(std::move(excluir));
  }
  for (auto e = exclusoes.rbegin(); e != exclusoes.rend(); ++e) deltas.push_back(std::move(*e));
  if (linhas > 0) {
    if (!fonte_) throw EDatabaseError(fmt::format("Table '{}' has no source to apply its changes to", nome_));
    const std::vector<RespostaTabela> resposta = fonte_->Aplicar(deltas);
    for (Tabela* t : tabelas) {
      // A table whose deletions went apart has two answers; the rows of each are its own.
      bool respondida = false;
      for (const RespostaTabela& x : resposta)
        if (plataforma::IgualAsciiSemCaixa(x.Nome, t->nome_)) {
          t->AplicarResposta(&x);
          respondida = true;
        }
      if (!respondida) t->AplicarResposta(nullptr);
    }
  }
  for (Tabela* t : tabelas) t->Finalizar();
  if (estado_ == EstadoTabela::Edicao) Cancelar();  // the edit state a detail's change put it in
  return linhas;
}

void Tabela::AplicarResposta(const RespostaTabela* resposta) {
  if (!resposta) return;
  std::vector<int> idx;
  for (const std::string& n : resposta->Campos) idx.push_back(IndiceCampo(n));
  std::vector<Valor> tmp;
  for (const auto& [id, valores] : resposta->Linhas) {
    Registro* r = Achar(static_cast<Marcador>(id));
    if (!r || r->Estado == EstadoRegistro::Excluido) continue;
    d_->CompletarInsercao(r);
    const std::vector<Valor> antes = r->Valores.Copia();
    for (size_t k = 0; k < idx.size() && k < valores.size(); ++k)
      if (idx[k] >= 0 && !d_->Campos[idx[k]].Calculado)
        r->Valores[idx[k]] = Converter(valores[k], d_->Campos[idx[k]].Tipo);
    CalcularRegistro(*d_, r, tmp);
    // The source's keys replace the temporary ones in the details' link fields.
    for (Tabela* det : detalhes_) {
      if (!det->Ligada()) continue;
      std::vector<Valor> a, b;
      for (int i : det->ligMestre_) a.push_back(antes[i]), b.push_back(r->Valores[i]);
      if (a != b) det->AtualizarLigados(a, b, false);
    }
  }
  d_->MudouTudo();
}

void Tabela::Finalizar() {
  d_->Descartar([](const Registro* r) { return r->Estado == EstadoRegistro::Excluido; });
  for (Registro* r : d_->Registros) {
    r->Estado = EstadoRegistro::Original;
    r->Originais.clear();
  }
  d_->Renumerar(0);
  d_->LimparLog();
  d_->MudouTudo();
}

// ---- master and detail

void Tabela::DefinirMestre(Tabela& mestre, std::string_view camposMestre, std::string_view camposDetalhe,
                           bool cascata) {
  if (&mestre == this) throw EDatabaseError(fmt::format("Table '{}' cannot be its own master", nome_));
  const auto nm = Nomes(camposMestre), nd = Nomes(camposDetalhe);
  if (nm.empty() || nm.size() != nd.size())
    throw EDatabaseError(fmt::format("Table '{}': master fields '{}' and detail fields '{}' do not pair", nome_,
                                     camposMestre, camposDetalhe));
  if (mestre_) std::erase(mestre_->detalhes_, this);
  mestre_ = &mestre;
  cascata_ = cascata;
  mestre.detalhes_.push_back(this);
  nomesMestre_ = std::string(camposMestre);
  nomesDetalhe_ = std::string(camposDetalhe);
  ResolverLigacao();
}

void Tabela::ResolverLigacao() {
  ligado_ = false;
  versaoVisao_ = 0;
  versaoLigacao_ = 0;
  porLigacao_.clear();
  if (!mestre_ || !Ativa() || !mestre_->Ativa()) return;
  ligMestre_ = mestre_->CamposPorNome(nomesMestre_);
  ligDetalhe_ = CamposPorNome(nomesDetalhe_);
  ligado_ = true;
}

}  // namespace tabelas
