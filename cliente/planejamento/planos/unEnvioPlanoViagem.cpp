#include "cliente/planejamento/planos/unEnvioPlanoViagem.h"

#include <QApplication>
#include <QTabWidget>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unMonitorEnvioPlanoViagem.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
long long Inteiro(const Valor& v) {
  if (const int64_t* i = v.PI()) return *i;
  return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro());
}

void Logar(const std::string& texto, TLogLevel nivel = stDebug) {
  if (auto* dm = Modulo()) dm->Log().Adicionar(texto, false, {}, nivel);
}

// Pairs of key and row by key, rows of one key as they came; a plan saved from the editor usually
// keeps its rows in that order already, and a check costs less than a sort.
void PorChave(std::vector<std::pair<long long, int>>& r) {
  const auto menor = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(r.begin(), r.end(), menor)) std::stable_sort(r.begin(), r.end(), menor);
}

// The rows a detail table shows under its master's current row, by code (the drawing order).
std::vector<int> LinhasPorCodigo(Tabela& t) {
  std::vector<std::pair<long long, int>> r;
  const int campo = t.IndiceCampo("CODIGO");
  const int total = t.QuantidadeRegistros();
  r.reserve(static_cast<size_t>(total));
  for (int n = 1; n <= total; ++n) r.emplace_back(Inteiro(t.ValorNaLinha(n, campo)), n);
  PorChave(r);
  std::vector<int> linhas;
  linhas.reserve(r.size());
  for (const auto& [c, n] : r) linhas.push_back(n);
  return linhas;
}

const Valor& Na(Tabela& t, int linha, const char* campo) { return t.ValorNaLinha(linha, t.IndiceCampo(campo)); }

// A field's number; an absent field is the table engine's own error, as a read by name gives.
int Indice(const Tabela& t, const char* campo) {
  const int i = t.IndiceCampo(campo);
  if (i < 0) (void)t.ValorCampo(campo);
  return i;
}

// The rows of a detail table grouped by its master's key, each group in code order, in one pass
// over a clone (a clone follows no master: moving the master row re-filters the detail, once per
// row, which a large plan pays for every post, fence and route). The fields named in `campos` are
// taken in the same pass, row after row, as references to the clone's own values (nothing here
// writes to the detail while the sections are built): a fence's or route's thousands of vertices
// are then written without a second read through the table nor a copy per value.
struct TDetalhe {
  std::unique_ptr<Tabela> t;
  std::vector<int> linhas;            // every row, by master key, then code, then row
  std::vector<const Valor*> valores;  // campos' values of each row of `linhas`, row after row
  // The same values as numbers, when every one of them is an integer (a vertex's X and Y): they are
  // then written without going back to rows that live apart in memory.
  std::vector<int64_t> inteiros;
  bool soInteiros = true;
  std::unordered_map<long long, std::pair<size_t, size_t>> grupos;  // key -> first of linhas, count
  size_t nCampos = 0;
  explicit TDetalhe(Tabela& detalhe, const char* campoMestre, std::initializer_list<const char*> campos = {})
      : t(detalhe.Clonar()) {
    const int mestre = t->IndiceCampo(campoMestre), codigo = t->IndiceCampo("CODIGO");
    std::vector<int> indices;
    for (const char* c : campos) indices.push_back(t->IndiceCampo(c));
    nCampos = indices.size();
    const size_t total = static_cast<size_t>(t->QuantidadeRegistros());
    struct TLida {
      long long chave, codigo;
      int n;
    };
    std::vector<TLida> lidas;
    lidas.reserve(total);
    valores.reserve(total * nCampos);
    inteiros.reserve(total * nCampos);
    // One visit per row: its key, code and asked values are read together.
    bool emOrdem = true;  // each master's rows together and in code order, as a saved plan keeps them
    for (int n = 1; n <= static_cast<int>(total); ++n) {
      const TLida l{Inteiro(t->ValorNaLinha(n, mestre)), Inteiro(t->ValorNaLinha(n, codigo)), n};
      if (emOrdem && !lidas.empty()) {
        const TLida& a = lidas.back();
        emOrdem = l.chave == a.chave ? a.codigo <= l.codigo : !grupos.count(l.chave);
      }
      if (emOrdem && (lidas.empty() || lidas.back().chave != l.chave)) grupos.emplace(l.chave, std::make_pair(0, 0));
      lidas.push_back(l);
      for (const int c : indices) {
        const Valor& v = t->ValorNaLinha(n, c);
        valores.push_back(&v);
        if (!soInteiros) continue;
        if (const int64_t* i = v.PI())
          inteiros.push_back(*i);
        else
          soInteiros = false;
      }
    }
    if (!emOrdem) {
      // Rows of one key and code keep the order they came in.
      std::vector<size_t> ordem(total);
      for (size_t k = 0; k < total; ++k) ordem[k] = k;
      std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        return lidas[a].chave != lidas[b].chave ? lidas[a].chave < lidas[b].chave : lidas[a].codigo < lidas[b].codigo;
      });
      std::vector<TLida> porChave;
      std::vector<const Valor*> v;
      std::vector<int64_t> i;
      porChave.reserve(total);
      v.reserve(valores.size());
      if (soInteiros) i.reserve(inteiros.size());
      for (const size_t k : ordem) {
        porChave.push_back(lidas[k]);
        for (size_t f = 0; f < nCampos; ++f) {
          v.push_back(valores[k * nCampos + f]);
          if (soInteiros) i.push_back(inteiros[k * nCampos + f]);
        }
      }
      lidas = std::move(porChave);
      valores = std::move(v);
      inteiros = std::move(i);
    }
    grupos.clear();
    linhas.reserve(total);
    std::pair<size_t, size_t>* grupo = nullptr;  // the current key's (a map's elements stay put)
    for (size_t k = 0; k < total; ++k) {
      if (k == 0 || lidas[k].chave != lidas[k - 1].chave) {
        grupo = &grupos[lidas[k].chave];
        *grupo = {k, 0};
      }
      ++grupo->second;
      linhas.push_back(lidas[k].n);
    }
  }
  std::span<const int> De(long long chave) const {
    const auto it = grupos.find(chave);
    return it == grupos.end() ? std::span<const int>()
                              : std::span<const int>(linhas).subspan(it->second.first, it->second.second);
  }
  // Only while soInteiros.
  std::span<const int64_t> InteirosDe(long long chave) const {
    const auto it = grupos.find(chave);
    if (it == grupos.end()) return {};
    return std::span<const int64_t>(inteiros).subspan(it->second.first * nCampos, it->second.second * nCampos);
  }
  std::span<const Valor* const> ValoresDe(long long chave) const {
    const auto it = grupos.find(chave);
    if (it == grupos.end()) return {};
    return std::span<const Valor* const>(valores).subspan(it->second.first * nCampos, it->second.second * nCampos);
  }
};

std::string Nome(const char* tipo, Tabela& t, int n = 0) {
  const int c = t.IndiceCampo("DESCRICAO");
  const std::string d = c < 0 ? std::string() : Texto(n > 0 ? t.ValorNaLinha(n, c) : t.ValorCampo("DESCRICAO"));
  return std::string(tipo) + " \"" + d + "\"";
}

}  // namespace

// ---- Section texts ----

TErroSecao::TErroSecao(const std::string& entidade, const std::string& chave)
    : std::runtime_error("O plano de viagem não foi enviado: o valor de \"" + chave + "\" em " + entidade +
                         " contém quebra de linha ou caractere nulo."),
      entidade_(entidade) {}

void TTextoSecao::AdicionarLinha(std::string_view chave, std::string_view valor) {
  // A line break or NUL inside a value would become lines of its own at the unit.
  for (const char c : valor)
    if (c == '\r' || c == '\n' || c == '\0') throw TErroSecao(NomeEntidade(), std::string(chave));
  Acrescentar(chave.size() + valor.size() + 2);
  texto_.append(chave);
  texto_.push_back('=');
  texto_.append(valor);
  texto_.push_back('\r');
}

void TTextoSecao::Acrescentar(size_t n) {
  // Room for the line at once, doubling: a section of thousands of lines grows a few times only.
  if (texto_.capacity() - texto_.size() < n) texto_.reserve(std::max(texto_.capacity() * 2, texto_.size() + n));
}

std::string TTextoSecao::NomeEntidade() const {
  if (tabela_) {
    const int c = tabela_->IndiceCampo("DESCRICAO");
    const std::string d = c < 0 || linha_ <= 0 ? std::string() : cliente::Texto(tabela_->ValorNaLinha(linha_, c));
    return std::string(tipo_) + " \"" + d + "\"";
  }
  return entidade_.empty() ? std::string("o plano de viagem") : entidade_;
}

void TTextoSecao::AdicionarLinha(std::string_view chave, long long valor) {
  // Digits and a sign: nothing to check. The line is put together here and appended once.
  char linha[96];
  if (chave.size() + 24 > sizeof linha) {
    texto_.append(chave);
    linha[0] = '=';
    char* fim = std::to_chars(linha + 1, linha + sizeof linha - 1, valor).ptr;
    *fim++ = '\r';
    texto_.append(linha, static_cast<size_t>(fim - linha));
    return;
  }
  std::memcpy(linha, chave.data(), chave.size());
  char* fim = linha + chave.size();
  *fim++ = '=';
  fim = std::to_chars(fim, linha + sizeof linha - 1, valor).ptr;
  *fim++ = '\r';
  const size_t n = static_cast<size_t>(fim - linha);
  Acrescentar(n);
  texto_.append(linha, n);
}

void TTextoSecao::AdicionarLinha(std::string_view chave, const Valor& valor) {
  if (valor.Nulo()) return AdicionarLinha(chave, std::string_view());
  if (valor.EInteiro()) return AdicionarLinha(chave, static_cast<long long>(valor.I()));
  if (valor.ETexto()) return AdicionarLinha(chave, std::string_view(valor.T()));
  AdicionarLinha(chave, std::string_view(valor.ComoTexto()));
}

// ---- The sending ----

TEnvioPlanoViagem::TEnvioPlanoViagem(TfrmPlanoViagemEdita& editor) : ed_(editor) {
  auto* dm = Modulo();
  auto fonte = dm ? std::static_pointer_cast<tabelas::FonteDados>(dm->RemoteAdapterPlanoViagem()) : nullptr;
  comandos_ = std::make_unique<Tabela>("PlanoViagem.ComandosEspeciais", fonte);
  parametros_ = std::make_unique<Tabela>("PlanoViagem.ComandosEspeciaisParametros", fonte);
  alarmes_ = std::make_unique<Tabela>("PlanoViagem.PlanosAlarmesVeiculos", fonte);
  alarmes_->DefinirRegistrarAlteracoes(false);
}

void TEnvioPlanoViagem::AbrirAlarmes() {
  alarmes_->Fechar();
  alarmes_->DefinirParametro("CODIGOVEICULO", Inteiro(ed_.qryPlanos->ValorCampo("CODIGOVEICULO")));
  alarmes_->DefinirParametro("CODIGODISPOSITIVO", Inteiro(ed_.qryPlanos->ValorCampo("CODIGODISPOSITIVO")));
  alarmes_->Abrir();
}

void TEnvioPlanoViagem::AbrirComandos() {
  comandos_->Fechar();
  comandos_->DefinirParametro("CODIGOVEICULO", ed_.CodigoVeiculo);
  comandos_->DefinirParametro("CODIGODISPOSITIVO", ed_.CodigoDispositivo);
  comandos_->Abrir();
}

std::string TEnvioPlanoViagem::Campo(const char* nome) const { return Texto(comandos_->ValorCampo(nome)); }

void TEnvioPlanoViagem::FiltrarScripts(const std::string& dispositivo) {
  scripts_.clear();
  auto& s = *ed_.qryScripts;
  std::vector<std::pair<std::pair<long long, long long>, long long>> ordem;
  for (int n = 1; n <= s.QuantidadeRegistros(); ++n)
    if (Texto(Na(s, n, "IDENTIFICADOR_DISPOSITIVO")) == dispositivo)
      ordem.push_back(
          {{Inteiro(Na(s, n, "CODIGOPLANOVIAGEM")), Inteiro(Na(s, n, "CODIGO"))}, Inteiro(Na(s, n, "CODIGO"))});
  std::sort(ordem.begin(), ordem.end());
  indiceScripts_.clear();
  for (const auto& o : ordem) {
    indiceScripts_.emplace(o.second, static_cast<int>(scripts_.size()));
    scripts_.push_back(o.second);
  }
  dispositivoScripts_ = dispositivo;
  scriptsFiltrados_ = true;
}

int TEnvioPlanoViagem::IndiceScript(const Valor& codigo) const {
  if (codigo.Nulo()) return -1;
  const auto it = indiceScripts_.find(Inteiro(codigo));
  return it == indiceScripts_.end() ? -1 : it->second;
}

std::string TEnvioPlanoViagem::MontarParametros() {
  TTextoSecao t;
  t.Entidade("o comando \"" + Campo("COMANDO") + "\"");
  t.AdicionarLinha("TempoTimeout", std::string_view(Campo("TIMEOUT_RECONEXAO")));
  auto& p = *parametros_;
  p.Fechar();
  p.DefinirParametro("CODIGOCOMANDO", Inteiro(comandos_->ValorCampo("CODIGO")));
  p.Abrir();
  t.AdicionarLinha("TotalParametros", static_cast<long long>(p.QuantidadeRegistros()));
  for (int n = 1; n <= p.QuantidadeRegistros(); ++n) {
    t.AdicionarLinha("ESCALA", Na(p, n, "ESCALA"));
    t.AdicionarLinha("ARREDONDAMENTO", Na(p, n, "ARREDONDAMENTO"));
    t.AdicionarLinha("TAMANHOBYTES", Inteiro(Na(p, n, "TAMANHOBYTES")));
    t.AdicionarLinha("TIPO_CAMPO", Na(p, n, "TIPO_CAMPO"));
    t.AdicionarLinha("VALOR", Na(p, n, "VALORFIXO"));
  }
  return t.Tomar();
}

std::string TEnvioPlanoViagem::MontarEventos() {
  ed_.Aguarde->SetMensagem("Enviando Configurações Gerais");
  TTextoSecao t;
  // Every setting of the command's device type, those the editor hides among them, by position.
  auto& g = *ed_.qryPlanosConfiguracoesGerais;
  const bool filtrado = g.Filtrado();
  g.DefinirFiltrado(false);
  const long long tipo = Inteiro(comandos_->ValorCampo("CODIGOTIPODISPOSITIVO"));
  std::vector<std::pair<long long, int>> linhas;
  for (int n = 1; n <= g.QuantidadeRegistros(); ++n)
    if (Inteiro(Na(g, n, "CODIGOTIPO_DISPOSITIVO")) == tipo) linhas.emplace_back(Inteiro(Na(g, n, "POSICAO")), n);
  std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  try {
    t.AdicionarLinha("Tamanho", static_cast<long long>(linhas.size()));
    for (const auto& [posicao, n] : linhas) {
      t.Entidade("a configuração geral " + Nome("", g, n).substr(1));
      t.AdicionarLinha("IDENTIFICACAO", Na(g, n, "IDENTIFICAO"));
      t.AdicionarLinha("TIPO_CAMPO", Na(g, n, "TIPO_CAMPO"));
      t.AdicionarLinha("ESCALA", Na(g, n, "ESCALA"));
      t.AdicionarLinha("ARREDONDAMENTO", Na(g, n, "ARREDONDAMENTO"));
      t.AdicionarLinha("TAMANHOBYTES", Inteiro(Na(g, n, "TAMANHOBYTES")));
      t.AdicionarLinha("VALORFIXO", Na(g, n, "VALORFIXO"));
    }
  } catch (...) {
    g.DefinirFiltrado(filtrado);
    throw;
  }
  g.DefinirFiltrado(filtrado);

  ed_.Aguarde->SetMensagem("Enviando Eventos dos Periféricos");
  auto& e = *ed_.qryPlanosEventos;
  const std::string dispositivo = Campo("DISPOSITIVO");
  std::vector<tabelas::Marcador> eventos;
  for (e.Primeiro(); !e.Eof(); e.Proximo())
    if (Texto(e.ValorCampo("IDENTIFICADOR_PERIFERICO")) == dispositivo) eventos.push_back(e.MarcadorAtual());
  if (!eventos.empty()) {
    ed_.Aguarde->SetMensagem("Enviando Eventos");
    t.AdicionarLinha("Tamanho", static_cast<long long>(eventos.size()));
    auto& p = *ed_.qryPlanosEventosParametros;
    for (const auto m : eventos) {
      e.IrParaMarcador(m);
      t.Entidade("o evento \"" + Texto(e.ValorCampo("IDENTIFICADOR_EVENTO")) + "\"");
      t.AdicionarLinha("EVENTO", e.ValorCampo("IDENTIFICADOR_EVENTO"));
      t.AdicionarLinha("CODIGOSCRIPT", static_cast<long long>(IndiceScript(e.ValorCampo("CODIGOSCRIPT"))));
      t.AdicionarLinha("TotalParametros", static_cast<long long>(p.QuantidadeRegistros()));
      for (const int n : LinhasPorCodigo(p)) {
        t.AdicionarLinha("VALOR", Na(p, n, "VALOR"));
        t.AdicionarLinha("MASCARA", Na(p, n, "MASCARA"));
        t.AdicionarLinha("ESCALA", Na(p, n, "ESCALA"));
        t.AdicionarLinha("ARREDONDAMENTO", Na(p, n, "ARREDONDAMENTO"));
        t.AdicionarLinha("TAMANHOBYTES", Inteiro(Na(p, n, "TAMANHOBYTES")));
      }
    }
  }
  return t.Tomar();
}

std::string TEnvioPlanoViagem::MontarPostosControle() {
  auto v = ed_.qryPontosVirtuais->Clonar();
  if (v->Vazia()) return {};
  ed_.Aguarde->SetMensagem("Enviando Postos de Controle");
  const TDetalhe horarios(*ed_.qryPlanosProgramacaoHorario, "CODIGOPLANOSPONTOS");
  TTextoSecao t;
  t.Reservar(static_cast<size_t>(v->QuantidadeRegistros()) * 160);
  t.AdicionarLinha("Tamanho", static_cast<long long>(v->QuantidadeRegistros()));
  // The fields by number, once: a name is looked up among every field on each read.
  const int cCodigo = Indice(*v, "CODIGO"), cLatitude = Indice(*v, "LATITUDE"), cLongitude = Indice(*v, "LONGITUDE"),
            cParada = Indice(*v, "PONTOPARADA"), cCheckpoint = Indice(*v, "CHECKPOINT"),
            cNotificacao = Indice(*v, "NOTIFICACAO_ENTRADASAIDA"), cRaio = Indice(*v, "RAIO"),
            cEntrada = Indice(*v, "CODIGOSCRIPTENTRADA"), cSaida = Indice(*v, "CODIGOSCRIPTSAIDA"),
            cPosicao = Indice(*v, "POSICAO_AVL");
  const Valor sim("T");
  long long n = 0;
  for (const int linha : LinhasPorCodigo(*v)) {
    ++n;
    const auto campo = [&](int c) -> const Valor& { return v->ValorNaLinha(linha, c); };
    t.Entidade("o posto de controle", *v, linha);
    // A post with a time programming always stops and notifies, whatever it stores.
    const bool programado = !horarios.De(Inteiro(campo(cCodigo))).empty();
    t.AdicionarLinha("Posicao", n);
    t.AdicionarLinha("LATITUDE", campo(cLatitude));
    t.AdicionarLinha("LONGITUDE", campo(cLongitude));
    t.AdicionarLinha("PONTOPARADA", programado ? sim : campo(cParada));
    t.AdicionarLinha("CHECKPOINT", campo(cCheckpoint));
    t.AdicionarLinha("NOTIFICACAOENTRADASAIDA", programado ? sim : campo(cNotificacao));
    t.AdicionarLinha("RAIO", campo(cRaio));
    t.AdicionarLinha("CODIGOSCRIPTENTRADA", static_cast<long long>(IndiceScript(campo(cEntrada))));
    t.AdicionarLinha("CODIGOSCRIPTSAIDA", static_cast<long long>(IndiceScript(campo(cSaida))));
    // The number the unit will know the post by; applied once every section is built.
    if (campo(cPosicao).Nulo() || Inteiro(campo(cPosicao)) != n) {
      v->IrParaRegistro(linha);
      v->Editar();
      v->DefinirValor("POSICAO_AVL", Valor(n));
      v->Gravar();
    }
  }
  return t.Tomar();
}

// A fence's or route's vertices: "Y=" then "X=" each, in drawing (code) order.
static void Vertices(TTextoSecao& t, const TDetalhe& pontos, long long entidade) {
  if (pontos.soInteiros) {
    const auto v = pontos.InteirosDe(entidade);  // Y, X of each vertex
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
      t.AdicionarLinha("Y", static_cast<long long>(v[k]));
      t.AdicionarLinha("X", static_cast<long long>(v[k + 1]));
    }
    return;
  }
  const auto v = pontos.ValoresDe(entidade);  // Y, X of each vertex
  for (size_t k = 0; k + 1 < v.size(); k += 2) {
    t.AdicionarLinha("Y", *v[k]);
    t.AdicionarLinha("X", *v[k + 1]);
  }
}

// A fence's and a route's section are one shape: the count, then for each (in code order) its
// position, its two scripts, what only routes carry (their width), its vertex count and vertices.
std::string TEnvioPlanoViagem::MontarFormas(tabelas::Tabela& tabela, tabelas::Tabela& vertices, const char* chave,
                                            const char* mensagem, const char* entidade, const char* nomeTotal,
                                            bool largura) {
  auto f = tabela.Clonar();
  if (f->Vazia()) return {};
  ed_.Aguarde->SetMensagem(mensagem);
  const TDetalhe pontos(vertices, chave, {"Y", "X"});
  TTextoSecao t;
  t.Reservar(static_cast<size_t>(pontos.t->QuantidadeRegistros()) * 24 +
             static_cast<size_t>(f->QuantidadeRegistros()) * 96);
  t.AdicionarLinha("Tamanho", static_cast<long long>(f->QuantidadeRegistros()));
  const int cCodigo = Indice(*f, "CODIGO"), cEntrada = Indice(*f, "CODIGOSCRIPTENTRADA"),
            cSaida = Indice(*f, "CODIGOSCRIPTSAIDA"), cLargura = largura ? Indice(*f, "LARGURA") : -1;
  long long n = 0;
  for (const int linha : LinhasPorCodigo(*f)) {
    const long long codigo = Inteiro(f->ValorNaLinha(linha, cCodigo));
    t.Entidade(entidade, *f, linha);
    t.AdicionarLinha("Posicao", ++n);
    t.AdicionarLinha("CODIGOSCRIPTENTRADA", static_cast<long long>(IndiceScript(f->ValorNaLinha(linha, cEntrada))));
    t.AdicionarLinha("CODIGOSCRIPTSAIDA", static_cast<long long>(IndiceScript(f->ValorNaLinha(linha, cSaida))));
    if (largura) t.AdicionarLinha("LARGURA", f->ValorNaLinha(linha, cLargura));
    t.AdicionarLinha(nomeTotal, static_cast<long long>(pontos.De(codigo).size()));
    Vertices(t, pontos, codigo);
  }
  return t.Tomar();
}

std::string TEnvioPlanoViagem::MontarCercas() {
  return MontarFormas(*ed_.qryPlanosCercas, *ed_.qryPlanosCercasPontos, "CODIGOCERCA", "Enviando Cercas Eletrônicas",
                      "a cerca", "NumeroPontos", false);
}

std::string TEnvioPlanoViagem::MontarRotas() {
  return MontarFormas(*ed_.qryRotas, *ed_.qryRotasPontos, "CODIGOPLANOROTA", "Enviando Rotas", "a rota", "TotalPontos",
                      true);
}

std::string TEnvioPlanoViagem::MontarScripts() {
  if (scripts_.empty()) return {};
  ed_.Aguarde->SetMensagem("Enviando Scripts");
  TTextoSecao t;
  t.AdicionarLinha("Periferico", std::string_view(dispositivoScripts_));
  t.AdicionarLinha("TotalScripts", static_cast<long long>(scripts_.size()));
  auto s = ed_.qryScripts->Clonar();
  const TDetalhe comandos(*ed_.qryScriptsComandos, "CODIGOSCRIPT");
  const TDetalhe parametros(*ed_.qryScriptsComandosParametros, "CODIGOSCRIPTCOMANDO");
  auto& c = *comandos.t;
  auto& p = *parametros.t;
  const int cCodigo = c.IndiceCampo("CODIGO"), cComando = c.IndiceCampo("IDENTIFICADOR_COMANDO"),
            cPeriferico = c.IndiceCampo("IDENTIFICADOR_PERIFERICO");
  const int pIndice = p.IndiceCampo("INDICE"), pEscala = p.IndiceCampo("ESCALA"),
            pArredondamento = p.IndiceCampo("ARREDONDAMENTO"), pTamanho = p.IndiceCampo("TAMANHOBYTES"),
            pTipo = p.IndiceCampo("TIPO_CAMPO"), pValor = p.IndiceCampo("VALOR");
  // Each script's row by its code, in one pass (a search per script reads the whole table).
  std::unordered_map<long long, int> linhaScript;
  const int sCodigo = Indice(*s, "CODIGO");
  for (int n = s->QuantidadeRegistros(); n >= 1; --n) linhaScript[Inteiro(s->ValorNaLinha(n, sCodigo))] = n;
  std::vector<std::pair<long long, int>> ordem;  // a command's parameters by index
  for (size_t i = 0; i < scripts_.size(); ++i) {
    const auto achou = linhaScript.find(scripts_[i]);
    if (achou == linhaScript.end()) continue;
    t.Entidade("o script", *s, achou->second);
    const auto linhas = comandos.De(scripts_[i]);
    t.AdicionarLinha("Script", static_cast<long long>(i));
    t.AdicionarLinha("TotalComandos", static_cast<long long>(linhas.size()));
    for (const int k : linhas) {
      t.AdicionarLinha("IDENTIFICADOR_COMANDO", c.ValorNaLinha(k, cComando));
      t.AdicionarLinha("IDENTIFICADOR_PERIFERICO", c.ValorNaLinha(k, cPeriferico));
      const auto pl = parametros.De(Inteiro(c.ValorNaLinha(k, cCodigo)));
      t.AdicionarLinha("TotalParametros", static_cast<long long>(pl.size()));
      ordem.clear();
      for (const int n : pl) ordem.emplace_back(Inteiro(p.ValorNaLinha(n, pIndice)), n);
      PorChave(ordem);
      for (const auto& [indice, n] : ordem) {
        t.AdicionarLinha("ESCALA", p.ValorNaLinha(n, pEscala));
        t.AdicionarLinha("ARREDONDAMENTO", p.ValorNaLinha(n, pArredondamento));
        t.AdicionarLinha("TAMANHOBYTES", Inteiro(p.ValorNaLinha(n, pTamanho)));
        t.AdicionarLinha("TIPO_CAMPO", p.ValorNaLinha(n, pTipo));
        t.AdicionarLinha("VALOR", p.ValorNaLinha(n, pValor));
      }
    }
  }
  return t.Tomar();
}

std::string TEnvioPlanoViagem::MontarAlarmes() {
  ed_.Aguarde->SetMensagem("Enviando alarmes");
  TTextoSecao t;
  const long long tipo = Inteiro(comandos_->ValorCampo("CODIGOTIPODISPOSITIVO"));
  auto& a = *alarmes_;
  for (const bool soEventos : {true, false}) {
    std::vector<int> linhas;
    for (int n = 1; n <= a.QuantidadeRegistros(); ++n)
      if (Inteiro(Na(a, n, "CODIGOTIPODISPOSITIVO")) == tipo && (!soEventos || Texto(Na(a, n, "TIPO_ALARMES")) == "E"))
        linhas.push_back(n);
    t.AdicionarLinha("TotalAlarmes", static_cast<long long>(linhas.size()));
    for (const int n : linhas) t.AdicionarLinha("EVENTO", Na(a, n, "IDENTIFICADOR"));
  }
  return t.Tomar();
}

std::vector<TSecaoPlano> TEnvioPlanoViagem::MontarSecoes() {
  std::vector<TSecaoPlano> secoes;
  std::string anterior;
  bool primeiro = true;
  auto& k = *comandos_;
  for (k.Primeiro(); !k.Eof(); k.Proximo()) {
    ed_.Aguarde->Incrementar();
    const std::string dispositivo = Campo("DISPOSITIVO");
    if (primeiro || dispositivo != anterior) FiltrarScripts(dispositivo);
    primeiro = false;
    anterior = dispositivo;
    // Only the low seven bits select the section.
    const int tipo = static_cast<int>(Inteiro(k.ValorCampo("CODIGOTIPOCOMANDO")) & 127);
    std::string dados;
    switch (tipo) {
      case 2: dados = MontarEventos(); break;
      case 3: dados = MontarPostosControle(); break;
      case 4: dados = MontarCercas(); break;
      case 5: dados = MontarRotas(); break;
      case 7: dados = MontarScripts(); break;
      case 8: dados = MontarAlarmes(); break;
      default: continue;
    }
    if (dados.empty()) continue;
    TSecaoPlano s;
    s.Comando = Inteiro(k.ValorCampo("CODIGO"));
    s.Tipo = tipo;
    s.Descricao = Campo("COMANDO");
    s.Dispositivo = dispositivo;
    s.Identificador = Campo("IDENTIFICADOR");
    s.Parametros = MontarParametros();
    s.Dados = std::move(dados);
    secoes.push_back(std::move(s));
  }
  return secoes;
}

// ---- The editor's sending and cancel ----

void TfrmPlanoViagemEdita::done(int resultado) {
  if (adiarFechamento_) {
    fechamentoAdiado_ = resultado;
    return;
  }
  TfrmFormSkinEdit::done(resultado);
}

void TfrmPlanoViagemEdita::actEnviarExecute() {
  if (Confirmar("Confirma envio do plano de viagem para o ZORO", this) != 1) return;
  // The save closes the editor with OK and the sending's end with its own result: both wait for
  // the sending's end (a refused start or value is shown over the editor, which then closes).
  adiarFechamento_ = true;
  fechamentoAdiado_ = -1;
  struct TFecharAoFim {
    TfrmPlanoViagemEdita& e;
    ~TFecharAoFim() {
      e.adiarFechamento_ = false;
      if (e.fechamentoAdiado_ >= 0) e.done(std::exchange(e.fechamentoAdiado_, -1));
    }
  } fecharAoFim{*this};
  const long long plano = static_cast<long long>(
      qryPlanos->ValorCampo("CODIGO").Nulo() ? 0 : qryPlanos->ValorCampo("CODIGO").ComoInteiro());
  Logar("Enviar plano de viagem " + std::to_string(plano));
  QApplication::processEvents();
  actGravarExecute();
  // A save that stopped (a refused check) leaves changes behind: nothing is sent.
  if (!qryPlanos->Ativa() || qryPlanos->TemAlteracoesPendentes() ||
      qryPlanos->Estado() != tabelas::EstadoTabela::Navegacao)
    return;
  auto* dm = Modulo();
  if (!dm) return;
  const int codigoPlano = static_cast<int>(Inteiro(qryPlanos->ValorCampo("CODIGO")));
  TEnvioPlanoViagem envio(*this);
  envio.AbrirAlarmes();
  if (envio.PlanosAlarmesVeiculo().Vazia() &&
      !PerguntarSimNao("Não há nenhum evento para ser informado!\rDeseja continuar o envio do plano de viagem?",
                       this)) {
    Mensagem("O plano de viagem não foi enviado!", this);
    return;
  }
  pgcPlano->setCurrentIndex(0);
  const std::string tecnologia = Texto(qryDadosVeiculo->ValorCampo("IDENTIFICADOR_TECNOLOGIA"));
  const std::string serie = Texto(qryDadosVeiculo->ValorCampo("NUMERO_SERIE"));
  std::vector<TSecaoPlano> secoes;
  double pedido = 0;
  try {
    envio.AbrirComandos();
    Aguarde->Mostrar(envio.ComandosEspeciais().QuantidadeRegistros() + 5);
    Aguarde->SetMensagem("Montando Plano de viagem para envio");
    Aguarde->SetMensagem("Iniciando envio de plano de viagem");
    // Every section before the first command is queued: a refused value queues nothing.
    try {
      secoes = envio.MontarSecoes();
    } catch (...) {
      qryPontosVirtuais->CancelarAlteracoes();
      throw;
    }
    if (qryPlanos->TemAlteracoesPendentes()) qryPlanos->AplicarAtualizacoes();
    // IniciarEnvio.
    Aguarde->SetMensagem("Iniciando envio de plano de viagem");
    Aguarde->Incrementar();
    pedido = dm->ServidorPlanoViagem().IniciarEnvioPV(true, CodigoDispositivo, codigoPlano, tecnologia, serie);
    if (pedido == 0) throw Exception("O servidor recusou o envio do plano de viagem para este veículo.");
  } catch (const TErroSecao& e) {
    Aguarde->Esconder();
    Logar(e.what(), stError);
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  } catch (const std::exception& e) {
    Aguarde->Esconder();
    Logar(std::string("TfrmPlanoViagemEdita.actEnviarExecute: ") + e.what(), stError);
    Mensagem(QString::fromStdString(e.what()), this);
    TratarErroConexao(e);
    return;
  }
  TfrmComandosEnvioPlanoViagem* monitor = TfrmComandosEnvioPlanoViagem::Instancia();
  std::unique_ptr<TfrmComandosEnvioPlanoViagem> proprio;
  try {
    if (!monitor) {
      proprio = std::make_unique<TfrmComandosEnvioPlanoViagem>(parentWidget(), codigoPlano, CodigoDispositivo, pedido);
      monitor = proprio.get();
    }
    for (const auto& s : secoes) {
      Aguarde->Incrementar();
      dm->ServidorPlanoViagem().ProgramarDados(s.Descricao, CodigoDispositivo, static_cast<int32_t>(s.Comando),
                                               codigoPlano, s.Dispositivo, s.Identificador, tecnologia, serie,
                                               s.Parametros, s.Dados);
    }
    // FinalizarEnvio.
    Aguarde->SetMensagem("Envio de plano de viagem terminado!");
    dm->ServidorPlanoViagem().IniciarEnvioPV(false, CodigoDispositivo, codigoPlano, tecnologia, serie);
    // The server files the alarm events sent under the unit's device.
    dm->ServidorPlanoViagem().InformarEventosEnviados(
        CodigoDispositivo, static_cast<int32_t>(Inteiro(qryPlanos->ValorCampo("CODIGOALARME"))),
        static_cast<int32_t>(Inteiro(qryPlanos->ValorCampo("CODIGOVEICULO"))));
  } catch (const std::exception& e) {
    Aguarde->Esconder();
    Logar(std::string("TfrmPlanoViagemEdita.actEnviarExecute: ") + e.what(), stError);
    Mensagem(QString::fromStdString(e.what()), this);
    TratarErroConexao(e);
    return;
  }
  envio.ComandosEspeciais().Fechar();
  envio.PlanosAlarmesVeiculo().Fechar();
  Aguarde->Esconder();

  Logar("Mostrar tela de comandos de envio de plano de viagem");
  int resultado = -1;
  try {
    resultado = monitor->exec();
  } catch (const std::exception& e) {
    Logar(std::string("Erro ao tentar mostrar tela de pendencias: ") + e.what(), stError);
    return;
  }
  proprio.reset();
  if (resultado == QDialog::Accepted) {
    Logar("Plano de viagem enviado com sucesso!");
    Mensagem("Envio de plano de viagem terminado!", this);
    dm->NotificarAlterouPlanoViagem(static_cast<int32_t>(Inteiro(qryPlanos->ValorCampo("CODIGOVEICULO"))));
    done(QDialog::Accepted);
  } else if (resultado == QDialog::Rejected) {
    Logar("Cancelamento Concluido !");
    Mensagem("Cancelamento Concluído!", this);
    done(QDialog::Rejected);
  } else {
    Logar("O Envio do plano de viagem não foi concluído!\rO AVL não estava conectado");
    Mensagem("O Envio do plano de viagem não foi concluído!\rO AVL não estava conectado", this);
    done(QDialog::Accepted);
  }
}

void TfrmPlanoViagemEdita::btnCancelarEnvioClick() {
  try {
    if (auto* dm = Modulo())
      dm->ServidorPlanoViagem().CancelarEnvioPV(static_cast<int32_t>(Inteiro(qryPlanos->ValorCampo("CODIGO"))),
                                                CodigoDispositivo);
  } catch (const std::exception& e) {
    Logar(std::string("TfrmPlanoViagemEdita.btnCancelarEnvioClick: ") + e.what(), stError);
    Mensagem(QString::fromStdString(e.what()), this);
    TratarErroConexao(e);
    return;
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
