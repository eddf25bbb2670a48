#include "cliente/setores/uSetoresDia.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::setores {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0, const char* rotulo = "", bool oculto = false,
               const char* formato = "") {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Formato = formato;
  if (oculto) c.Largura = 0;
  return c;
}

constexpr TipoCampo I = TipoCampo::Inteiro, T = TipoCampo::Texto, D = TipoCampo::Decimal, B = TipoCampo::Booleano,
                    DH = TipoCampo::DataHora;

const Valor& Coluna(const Tabela& t, std::string_view nome) { return t.ValorCampo(nome); }
std::string Texto(const Tabela& t, std::string_view nome) { return Coluna(t, nome).ComoTexto(); }
int64_t Inteiro(const Tabela& t, std::string_view nome) { return Coluna(t, nome).ComoInteiro(); }

// The value when the day row holds one (a null stays null).
void Copiar(Tabela& destino, std::string_view campo, const Tabela& dia, std::string_view coluna) {
  const Valor& v = Coluna(dia, coluna);
  if (!v.Nulo()) destino.DefinirValor(campo, v);
}

bool Igual(std::string_view a, std::string_view b) { return plataforma::IgualAsciiSemCaixa(a, b); }

}  // namespace

std::vector<DefCampo> CamposSetores() {
  DefCampo codigo = Campo("Codigo", I, 0, "", true);
  codigo.Obrigatorio = true;
  return {codigo,
          Campo("CodigoGrupo", I, 0, "", true),
          Campo("Grupo", T, 64, "", true),
          Campo("CodigoSetor", I, 0, "", true),
          Campo("Situacao", T, 32, "Situação"),
          Campo("Status", T, 64, "Status"),
          Campo("UltimoEvento", DH, 0, "Última Atividade", false, "dd/mm hh:nn"),
          Campo("CorPadrao", T, 20),
          Campo("CorAtual", I, 0, "", true),
          Campo("CorSetor", T, 64, "", true),
          Campo("CorStatus", I),
          Campo("Setor", T, 250, "Setor"),
          Campo("Apelido", T, 10, "Apelido"),
          Campo("CodigoMacroSetor", I, 0, "", true),
          Campo("MacroSetor", T, 250, "Macro Setor"),
          Campo("CodigoTipo", I, 0, "", true),
          Campo("Tipo", T, 250, "", true),
          Campo("CodigoOperacao", I, 0, "", true),
          Campo("Operacao", T, 250, "Operação"),
          Campo("Agenda", T, 64, "Agenda"),
          Campo("Turno", T, 32, "Turno"),
          Campo("CorTurno", T, 20),
          Campo("Controle", T, 64, "Controle"),
          Campo("CodigoStatus", I, 0, "", true),
          Campo("CodigoVeiculo", I, 0, "", true),
          Campo("CodigoDispositivo", I, 0, "", true),
          Campo("Identificador", T, 10, "Veículo"),
          Campo("Placa", T, 10, "Placa"),
          Campo("DataHoraVeiculo", DH, 0, "Último Periódico", false, "dd/mm hh:nn"),
          Campo("StatusIgnicao", T, 64, "Ignição"),
          Campo("Alarmes", T, 64, "Alarmes"),
          Campo("NrAlarmes", I, 0, "", true),
          Campo("Latitude", D, 0, "", true),
          Campo("Longitude", D, 0, "", true),
          Campo("Velocidade", I, 0, "Vel"),
          Campo("Cor", T, 64, "", true),
          Campo("VerificaPeriodicoFora", B, 0, "", true),
          Campo("CorPeriodicoFora", T, 20, "", true),
          Campo("VerificaPeriodicoDentro", B, 0, "", true),
          Campo("CorPeriodicoDentro", T, 64, "", true),
          Campo("Ignicao", B, 0, "", true),
          Campo("Logradouro", T, 250, "Logradouro"),
          Campo("CorMinMacro", T, 20),
          Campo("CorMaxMacro", T, 20),
          Campo("TempoMinMacro", I),
          Campo("TempoMaxMacro", I),
          Campo("Concluído", D, 0, "% Concluído", false, "0.00"),
          Campo("TratandoAlarme", T, 20),
          Campo("Manutencao", T, 20, "M"),
          Campo("NomeMotorista", T, 250, "Motorista")};
}

std::vector<DefCampo> CamposOpcoesFiltro() {
  return {Campo("Selecionado", T, 1), Campo("Codigo", I), Campo("Tipo", T, 64), Campo("Descricao", T, 250)};
}

std::vector<DefCampo> CamposStatus() { return {Campo("Codigo", I), Campo("Descricao", T, 64)}; }

void CriarTabelaStatus(Tabela& status) {
  status.CriarLocal(CamposStatus());
  status.Acrescentar();
  status.DefinirValor("Codigo", 0);
  status.DefinirValor("Descricao", "TODOS");
  status.Gravar();
}

// ---------------------------------------------------------------- the day

namespace {
constexpr const char* kColunasDia[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
constexpr const char* kNomesDia[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
}  // namespace

const char* ColunaDiaSemana(TDateTime data) { return kColunasDia[plataforma::DiaDaSemana(data) - 1]; }

std::string LegendaDiaSemana(TDateTime data) {
  return std::string("Setores agendados para ") + kNomesDia[plataforma::DiaDaSemana(data) - 1];
}

void PrepararDia(Tabela& dia, TDateTime data) {
  dia.DefinirParametro("DATA", std::floor(data));
  dia.LimparCondicoes();
  dia.AdicionarCondicao(ColunaDiaSemana(data), tabelas::OperadorWhere::Igual, "T");
}

// ---------------------------------------------------------------- conversions

std::string SituacaoSetor(std::string_view situacao) {
  if (situacao == "EXECUTADO") return "EXECUTADO";
  if (situacao == "ATIVO") return "ATIVO";
  return "AGUARDANDO";
}

std::string TextoIgnicao(std::string_view statusIgnicao) {
  if (statusIgnicao == "L") return "Ligada";
  if (statusIgnicao == "F") return "Desconhecida";
  return "Desligada";
}

std::string TextoAlarmes(int64_t pendentes, int64_t tratando) {
  if (pendentes > 0) return fmt::format("{} Pendentes", pendentes);
  if (tratando > 0) return fmt::format("{} Em Tratamento", tratando);
  return "Normal";
}

double PercentualConcluido(int64_t total, int64_t cumpridos) {
  if (total == 0 || cumpridos == 0) return 0;
  return static_cast<double>(cumpridos) / static_cast<double>(total) * 100.0;
}

std::optional<std::string> CorDecimalRGB(std::string_view texto) {
  const std::string t = plataforma::Aparar(std::string(texto));
  if (t.empty()) return std::nullopt;
  web::TColor cor = 0;
  if (!web::IdentToColor(t, cor)) {
    int64_t n = 0;
    const bool hex = t[0] == '$';
    const char* ini = t.data() + (hex ? 1 : 0);
    const auto [fim, erro] = std::from_chars(ini, t.data() + t.size(), n, hex ? 16 : 10);
    if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    cor = static_cast<web::TColor>(n);
  }
  // The RGB value: a system colour resolved, the channels as the colour number keeps them.
  const web::TColor rgb = web::HTMLToColor(web::ColorToHTML(cor));
  return std::to_string(rgb);
}

std::string CorHTMLAspas(int64_t cor) { return web::ColorToHTMLAspas(static_cast<web::TColor>(cor)); }

// ---------------------------------------------------------------- loading

namespace {

// The option kind's code and description from the day row; nothing when the row gives none.
struct TOpcao {
  const char* Tipo;
  const char* ColunaCodigo;  // nullptr: the option table's row count
  const char* ColunaDescricao;
};
constexpr TOpcao kOpcoes[] = {
    {"MACRO SETOR", "CODIGOMACROSETOR", "MACROSETOR"},
    {"OPERACAO", "CODIGOOPERACAO", "OPERACAO"},
    {"GRUPO", "CODIGOGRUPO", "GRUPO"},
    {"AGENDA", nullptr, "AGENDA"},
    {"TURNO", nullptr, "TURNO"},
    {"TIPO", "CODIGOTIPO", "TIPO"},
    {"STATUS", "CODIGOSTATUS", "STATUS"},
};

void AdicionarOpcoes(const Tabela& dia, Tabela& opcoes, bool comStatus = true) {
  const bool filtrado = opcoes.Filtrado();
  opcoes.DefinirFiltrado(false);
  for (const TOpcao& o : kOpcoes) {
    if (std::string_view(o.Tipo) == "STATUS" && (!comStatus || Coluna(dia, o.ColunaCodigo).Nulo())) continue;
    const std::string descricao = Texto(dia, o.ColunaDescricao);
    const bool jaTem =
        o.ColunaCodigo
            ? opcoes.Localizar("Codigo;Tipo", {Coluna(dia, o.ColunaCodigo), Valor(o.Tipo)}, {.SemCaixa = true})
            : opcoes.Localizar("Descricao;Tipo", {Valor(descricao), Valor(o.Tipo)}, {.SemCaixa = true});
    if (jaTem) continue;
    const Valor codigo = o.ColunaCodigo ? Coluna(dia, o.ColunaCodigo) : Valor(opcoes.QuantidadeRegistros());
    opcoes.Acrescentar();
    opcoes.DefinirValor("Selecionado", "F");
    opcoes.DefinirValor("Codigo", codigo);
    opcoes.DefinirValor("Tipo", o.Tipo);
    opcoes.DefinirValor("Descricao", descricao);
    opcoes.Gravar();
  }
  opcoes.DefinirFiltrado(filtrado);
}

// Grid fields copied as the day row gives them: the sector's, and the run's.
struct TCopia {
  const char* Campo;
  const char* Coluna;
};
constexpr TCopia kCopiasSetor[] = {
    {"CodigoGrupo", "CODIGOGRUPO"},
    {"Grupo", "GRUPO"},
    {"CodigoSetor", "CODIGOSETOR"},
    {"Setor", "SETOR"},
    {"Apelido", "APELIDO_SETOR"},
    {"CodigoMacroSetor", "CODIGOMACROSETOR"},
    {"MacroSetor", "MACROSETOR"},
    {"CodigoTipo", "CODIGOTIPO"},
    {"Tipo", "TIPO"},
    {"CodigoOperacao", "CODIGOOPERACAO"},
    {"Operacao", "OPERACAO"},
    {"Agenda", "AGENDA"},
    {"Turno", "TURNO"},
};
// The day row's macro alarm times: a pushed start writes none of them (its active run does not
// hold them; a new row leaves them empty).
constexpr TCopia kCopiasTemposMacro[] = {
    {"TempoMinMacro", "TEMPO_MIN_ALARMEMACROS"},
    {"TempoMaxMacro", "TEMPO_MAX_ALARMEMACROS"},
};
constexpr TCopia kCopiasCorrida[] = {
    {"Controle", "CONTROLE"},
    {"UltimoEvento", "ULTIMO_EVENTO"},
    {"Status", "STATUS"},
    {"CodigoDispositivo", "CODIGODISPOSITIVO"},
    {"CodigoVeiculo", "CODIGOVEICULO"},
    {"DataHoraVeiculo", "DATAHORA"},
    {"CodigoStatus", "CODIGOSTATUS"},
    {"Velocidade", "VELOCIDADE"},
    {"Identificador", "VEICULO"},
    {"Placa", "PLACA_VEICULO"},
    {"Manutencao", "MANUTENCAO"},
};
// Colours the day row gives as names or numbers in text: kept as decimal RGB text, or quoted
// HTML colours.
constexpr TCopia kCoresDecimais[] = {
    {"CorTurno", "COR_TURNO"}, {"CorMinMacro", "COR_MIN_ALARMEMACROS"}, {"CorMaxMacro", "COR_MAX_ALARMEMACROS"}};
constexpr TCopia kCoresHTML[] = {{"CorPeriodicoFora", "COR_PERIODICO_FORA"},
                                 {"CorPeriodicoDentro", "COR_PERIODICO_DENTRO"}};

void PreencherLinha(const Tabela& dia, TCargaSetores& c) {
  Tabela& s = c.Setores;
  s.DefinirValor("Codigo", s.QuantidadeRegistros());
  for (const TCopia& k : kCopiasSetor) Copiar(s, k.Campo, dia, k.Coluna);
  for (const TCopia& k : kCopiasTemposMacro) Copiar(s, k.Campo, dia, k.Coluna);
  s.DefinirValor("Situacao", SituacaoSetor(Texto(dia, "SITUACAO")));
  s.DefinirValor("CorPadrao", CorHTMLAspas(Inteiro(dia, "COR_SETOR")));
  for (const TCopia& k : kCoresDecimais)
    if (auto cor = CorDecimalRGB(Texto(dia, k.Coluna))) s.DefinirValor(k.Campo, *cor);
  s.DefinirValor("Concluído", PercentualConcluido(Inteiro(dia, "TOTAL_PACMAN"), Inteiro(dia, "CUMPRIDOS_PACMAN")));
  if (Texto(dia, "CONTROLE").empty()) return;

  // The run's fields.
  for (const TCopia& k : kCopiasCorrida) Copiar(s, k.Campo, dia, k.Coluna);
  if (!Coluna(dia, "COR").Nulo()) s.DefinirValor("Cor", CorHTMLAspas(Inteiro(dia, "COR")));
  s.DefinirValor("VerificaPeriodicoFora", Texto(dia, "VERIFICA_PERIODICO_FORA") == "T");
  s.DefinirValor("VerificaPeriodicoDentro", Texto(dia, "VERIFICA_PERIODICO_DENTRO") == "T");
  for (const TCopia& k : kCoresHTML)
    if (auto cor = CorDecimalRGB(Texto(dia, k.Coluna))) s.DefinirValor(k.Campo, CorHTMLAspas(std::stoll(*cor)));
  s.DefinirValor("Logradouro", "Clique aqui para ver o logradouro.");
  const std::string ignicao = Texto(dia, "STATUS_IGNICAO");
  s.DefinirValor("Ignicao", ignicao == "L");
  s.DefinirValor("StatusIgnicao", TextoIgnicao(ignicao));
  const int64_t pendentes = Inteiro(dia, "ALARMES_PENDENTES"), tratando = Inteiro(dia, "ALARMES_TRATANDO");
  s.DefinirValor("Alarmes", TextoAlarmes(pendentes, tratando));
  s.DefinirValor("NrAlarmes", pendentes + tratando);
  s.DefinirValor("TratandoAlarme", tratando > 0 ? "T" : "F");
  s.DefinirValor("Latitude", Coluna(dia, "LATITUDE").ComoDecimal() / 1e6);
  s.DefinirValor("Longitude", Coluna(dia, "LONGITUDE").ComoDecimal() / 1e6);
  if (c.Motoristas) c.Motoristas();
  const std::string status = Texto(dia, "STATUS");
  if (!status.empty() && !c.Status.Localizar("Descricao", {Valor(status)}, {.SemCaixa = true})) {
    c.Status.Acrescentar();
    c.Status.DefinirValor("Descricao", status);
    c.Status.Gravar();
  }
}

// The run's fields a pushed start writes on whichever row it fills.
constexpr TCopia kCopiasInicio[] = {
    {"Controle", "CONTROLE"},           {"UltimoEvento", "ULTIMO_EVENTO"},
    {"CodigoVeiculo", "CODIGOVEICULO"}, {"Identificador", "VEICULO"},
    {"Placa", "PLACA_VEICULO"},         {"DataHoraVeiculo", "DATAHORA"},
    {"CodigoStatus", "CODIGOSTATUS"},   {"Status", "STATUS"},
};

void AdicionarStatus(Tabela& status, const std::string& descricao) {
  if (descricao.empty() || status.Localizar("Descricao", {Valor(descricao)}, {.SemCaixa = true})) return;
  status.Acrescentar();
  status.DefinirValor("Descricao", descricao);
  status.Gravar();
}

}  // namespace

void RegistrarInicioCorrida(const Tabela& ativo, Tabela& setores, Tabela& opcoes, Tabela& status,
                            const TInicioCorrida& inicio) {
  AdicionarOpcoes(ativo, opcoes, false);
  const bool filtrado = setores.Filtrado();
  setores.DefinirFiltrado(false);
  const Valor setor = Coluna(ativo, "CODIGOSETOR");
  enum { DoVeiculo, Aguardando, Nova } linha = Nova;
  if (setores.Localizar("CodigoSetor;CodigoVeiculo", {setor, Coluna(ativo, "CODIGOVEICULO")}))
    linha = DoVeiculo;
  else if (setores.Localizar("CodigoSetor;Situacao", {setor, Valor("AGUARDANDO")}))
    linha = Aguardando;
  try {
    if (linha == Nova) {
      setores.Acrescentar();
      setores.DefinirValor("Codigo", setores.QuantidadeRegistros());
      for (const TCopia& k : kCopiasSetor) Copiar(setores, k.Campo, ativo, k.Coluna);
      setores.DefinirValor("CorPadrao", CorHTMLAspas(Inteiro(ativo, "COR_SETOR")));
      const std::string ignicao = Texto(ativo, "STATUS_IGNICAO");
      Copiar(setores, "Velocidade", ativo, "VELOCIDADE");
      setores.DefinirValor("Ignicao", ignicao == "L");
      // A row a start adds carries no maintenance mark.
      setores.DefinirValor("Manutencao", "F");
    } else {
      setores.Editar();
    }
    setores.DefinirValor("Situacao", "ATIVO");
    for (const TCopia& k : kCopiasInicio) Copiar(setores, k.Campo, ativo, k.Coluna);
    setores.DefinirValor("StatusIgnicao", TextoIgnicao(Texto(ativo, "STATUS_IGNICAO")));
    setores.DefinirValor("Latitude", Coluna(ativo, "LATITUDE").ComoDecimal() / 1e6);
    setores.DefinirValor("Longitude", Coluna(ativo, "LONGITUDE").ComoDecimal() / 1e6);
    if (!Coluna(ativo, "COR").Nulo()) setores.DefinirValor("Cor", CorHTMLAspas(Inteiro(ativo, "COR")));
    setores.DefinirValor("VerificaPeriodicoFora", Texto(ativo, "VERIFICA_PERIODICO_FORA") == "T");
    setores.DefinirValor("VerificaPeriodicoDentro", Texto(ativo, "VERIFICA_PERIODICO_DENTRO") == "T");
    for (const TCopia& k : kCoresHTML)
      if (auto cor = CorDecimalRGB(Texto(ativo, k.Coluna)))
        setores.DefinirValor(k.Campo, CorHTMLAspas(std::stoll(*cor)));
    if (linha == DoVeiculo) {
      setores.DefinirValor("Logradouro", "Clique aqui para ver o logradouro.");
    } else {
      setores.DefinirValor("Logradouro", Texto(ativo, "LOGRADOURO"));
      if (!Coluna(ativo, "COR").Nulo()) setores.DefinirValor("CorAtual", Inteiro(ativo, "COR"));
    }
    setores.DefinirValor("NrAlarmes", inicio.Alarmes);
    setores.DefinirValor("TratandoAlarme", inicio.Tratando ? "T" : "F");
    setores.DefinirValor("Alarmes", inicio.Tratando ? fmt::format("{} Em Tratamento", inicio.Alarmes)
                                                    : fmt::format("{} Pendentes", inicio.Alarmes));
    if (linha == Nova && inicio.Motoristas) inicio.Motoristas();
    setores.Gravar();
  } catch (...) {
    if (setores.Estado() == tabelas::EstadoTabela::Edicao || setores.Estado() == tabelas::EstadoTabela::Insercao)
      setores.Cancelar();
    setores.DefinirFiltrado(filtrado);
    throw;
  }
  // The filled row stays current when the filter shows it.
  const Valor codigo = setores.ValorCampo("Codigo");
  setores.DefinirFiltrado(filtrado);
  setores.Localizar("Codigo", {codigo});
  AdicionarStatus(status, Texto(ativo, "STATUS"));
}

namespace {
// A row's sector, operation and vehicle (a null as itself, as the table's search matches it).
using TChave = std::tuple<int64_t, int64_t, int64_t>;
int64_t Parte(const Valor& v) { return v.Nulo() ? std::numeric_limits<int64_t>::min() : v.ComoInteiro(); }
TChave Chave(const Valor& setor, const Valor& operacao, const Valor& veiculo) {
  return {Parte(setor), Parte(operacao), Parte(veiculo)};
}
}  // namespace

int CarregarSetores(TCargaSetores& c) {
  Tabela& dia = c.Dia;
  // The rows the grid shows already, searched once instead of once per day row.
  std::set<TChave> presentes;
  for (c.Setores.Primeiro(); !c.Setores.Eof(); c.Setores.Proximo())
    presentes.insert(Chave(c.Setores.ValorCampo("CodigoSetor"), c.Setores.ValorCampo("CodigoOperacao"),
                           c.Setores.ValorCampo("CodigoVeiculo")));
  const int total = dia.QuantidadeRegistros();
  int adicionados = 0, numero = 0;
  for (dia.Primeiro(); !dia.Eof(); dia.Proximo()) {
    ++numero;
    const std::string setor = Texto(dia, "SETOR");
    if (c.Log) c.Log(fmt::format("Inicializando setor {} {}/{}", setor, numero, total));
    if (!presentes
             .insert(Chave(Coluna(dia, "CODIGOSETOR"), Coluna(dia, "CODIGOOPERACAO"), Coluna(dia, "CODIGOVEICULO")))
             .second) {
      if (c.Log) c.Log(setor + " já inserido");
      continue;
    }
    AdicionarOpcoes(dia, c.Opcoes);
    c.Setores.Acrescentar();
    PreencherLinha(dia, c);
    c.Setores.Gravar();
    ++adicionados;
    if (c.GetSetor && (c.Setores.ValorCampo("Situacao").ComoTexto() == "ATIVO" || !c.Hoje)) c.GetSetor();
  }
  return adicionados;
}

void DefinirOrdem(Tabela& setores, std::string ordem, bool descendente) {
  if (ordem.empty() || setores.IndiceCampo(ordem) < 0) ordem = "Setor";
  std::string campos = ordem;
  if (Igual(ordem, "STATUS")) campos += ";CORATUAL";
  const std::string nome = "idx" + ordem;
  tabelas::OpcoesIndice opcoes;
  opcoes.Descendente = descendente;
  opcoes.SemCaixa = true;
  setores.AdicionarIndice(nome, campos, opcoes);
  setores.DefinirIndice(nome);
}

// ---------------------------------------------------------------- grid cells

namespace {
// A colour field's decimal text; an empty or unreadable one is white.
uint32_t CorDecimal(const std::string& texto) {
  uint32_t cor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), cor);
  return texto.empty() || erro != std::errc() || fim != texto.data() + texto.size() ? 0xFFFFFFu : cor;
}
constexpr uint32_t kCinza = 0x808080u;
}  // namespace

TPinturaCelula PinturaCelula(const Tabela& setores, int linha, std::string_view campo, TDateTime agora) {
  using M = TPinturaCelula::TModo;
  const auto valor = [&](std::string_view nome) -> const Valor& {
    return setores.ValorNaLinha(linha, setores.IndiceCampo(nome));
  };
  const Valor& v = valor(campo);
  const std::string texto = v.Nulo() ? std::string() : v.ComoTexto();
  if (Igual(campo, "SITUACAO") || Igual(campo, "MANUTENCAO")) return {};
  if (Igual(campo, "STATUSIGNICAO")) {
    if (texto.empty()) return {M::Plana};
    return {M::Cor, texto == "Ligada" ? 0x008000u : texto == "Desligada" ? 0x0000FFu : kCinza};
  }
  if (Igual(campo, "ULTIMOEVENTO")) {
    if (v.Nulo()) return {M::Plana};
    const double horas = std::floor(std::abs(agora - v.ComoDecimal()) * 24 + 1e-9);
    const auto minimo = static_cast<double>(valor("TempoMinMacro").ComoInteiro());
    const auto maximo = static_cast<double>(valor("TempoMaxMacro").ComoInteiro());
    if (minimo <= horas && horas < maximo) return {M::Cor, CorDecimal(valor("CorMinMacro").ComoTexto())};
    if (horas >= maximo) return {M::Cor, CorDecimal(valor("CorMaxMacro").ComoTexto())};
    return {};
  }
  if (Igual(campo, "STATUS")) {
    const Valor& cor = valor("CorAtual");
    if (texto.empty() || cor.Nulo()) return {M::Plana};
    const auto c = static_cast<uint32_t>(cor.ComoInteiro());
    return {M::Cor, c == 0 ? kCinza : c};
  }
  if (Igual(campo, "TURNO")) {
    if (texto.empty()) return {M::Plana};
    const std::string cor = valor("CorTurno").ComoTexto();
    return cor.empty() ? TPinturaCelula{} : TPinturaCelula{M::Cor, CorDecimal(cor)};
  }
  return texto.empty() ? TPinturaCelula{M::Plana} : TPinturaCelula{};
}

bool OrdemDescendenteAoClicar(const std::string& indiceAtual, const std::string& campo, bool descendente) {
  return indiceAtual == "idx" + campo ? !descendente : false;
}

// ---------------------------------------------------------------- filter

std::string ListaMarcados(const std::vector<std::string>& marcados) {
  std::string r;
  for (const std::string& m : marcados)
    if (!Igual(m, "TODOS")) r += tabelas::Citar(m) + ",";
  r += ")";
  if (r.find(",)") != std::string::npos) r.erase(r.size() - 2);
  return r;
}

namespace {
// A list with nothing checked: the field is required, so no row passes.
constexpr const char* kNenhum = "(Codigo IS NULL)";
bool NadaMarcado(const std::vector<std::string>& marcados) { return ListaMarcados(marcados) == ")"; }
}  // namespace

std::string ExpressaoFiltro(const TFiltroSetores& f) {
  std::string r = "TIPO=" + tabelas::Citar(plataforma::MaiusculasPt(f.Tipo));
  if (!f.Agrupamento.empty() && !f.TodasOpcoes) {
    const std::string campo = web::RemoverEspacos(web::RemoverAcentos(f.Agrupamento));
    r += " AND ";
    r += NadaMarcado(f.Opcoes) ? kNenhum
                               : " (" + tabelas::NomeCampoFiltro(campo) + " in ( " + ListaMarcados(f.Opcoes) + "))";
  }
  if (!f.TodasSituacoes) {
    r += " AND ";
    r += NadaMarcado(f.Situacoes) ? kNenhum : "SITUACAO in ( " + ListaMarcados(f.Situacoes) + ")";
    if (!Igual(f.Status, "TODOS")) r += " AND STATUS = " + tabelas::Citar(f.Status);
  }
  return r;
}

// ---------------------------------------------------------------- colours, fulfilment, durations

const std::string& CorAtualSetor(const TCoresSetor& c, bool dentro) {
  if (c.VerificaPeriodicoFora) return dentro ? c.Cor : c.CorPeriodicoFora;
  if (c.VerificaPeriodicoDentro) return dentro ? c.CorPeriodicoDentro : c.Cor;
  return c.Cor;
}

web::TVeiculoGoogle* TrocarMarcador(web::TListaVeiculosGoogle& lista, std::unique_ptr<web::TVeiculoGoogle> marcador) {
  if (!marcador) return nullptr;
  web::TVeiculoGoogle* p = marcador.get();
  lista.Delete(p->Codigo);
  return lista.Add(std::move(marcador)) < 0 ? nullptr : p;
}

bool PosicaoMudou(const web::TVeiculoGoogle& m, double latitude, double longitude) {
  return m.Latitude != latitude || m.Longitude != longitude;
}

bool CumprimentoDoDia(TDateTime dataTela, TDateTime dataHoraRegistro) {
  return std::floor(dataTela) == std::floor(dataHoraRegistro);
}

std::string HorasMinutos(double dias) {
  // Whole minutes, as a clock shows them; a hair under a minute from the subtraction still counts.
  const int64_t minutos = static_cast<int64_t>(std::floor(std::max(0.0, dias) * 1440.0 + 1e-6));
  return fmt::format("{:02}h{:02}m", minutos / 60, minutos % 60);
}

}  // namespace cliente::setores

namespace cliente::setores {

TTotaisAtividades CalcularAtividades(Tabela& t, double fator) {
  if (fator == 0) fator = 100;
  t.OrdenarPor("DATAHORA");
  TTotaisAtividades r;
  if (!t.Localizar("DESCRICAO", {Valor("Abertura")})) return r;
  const auto vazio = [&] { return t.ValorCampo("VALOR").ComoTexto().empty(); };
  while (!t.Eof()) {
    if (vazio()) {
      t.Proximo();
      if (t.Eof()) break;
    }
    const Valor dataHora = t.ValorCampo("DATAHORA"), odometro = t.ValorCampo("ODOMETRO");
    const tabelas::Marcador atual = t.MarcadorAtual();
    t.Proximo();
    if (t.Eof()) break;
    const Valor proximaData = t.ValorCampo("DATAHORA"), proximoOdometro = t.ValorCampo("ODOMETRO");
    t.IrParaMarcador(atual);
    t.Editar();
    t.DefinirValor("DURACAO", proximaData.ComoDecimal() - dataHora.ComoDecimal());
    t.DefinirValor("DISTANCIA", static_cast<int64_t>(
                                    std::llround((proximoOdometro.ComoDecimal() - odometro.ComoDecimal()) / fator)));
    t.Gravar();
    t.Proximo();
  }
  t.Ultimo();
  if (!t.Vazia()) {
    t.Editar();
    t.DefinirValor("DURACAO", nullptr);
    t.DefinirValor("DISTANCIA", nullptr);
    t.Gravar();
  }
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const double d = t.ValorCampo("DURACAO").ComoDecimal();
    (t.ValorCampo("INOPERANTE").ComoTexto() == "T" ? r.ForaOperacao : r.EmOperacao) += d;
  }
  t.Primeiro();
  return r;
}

std::unique_ptr<Tabela> AbrirAtividades(const std::shared_ptr<tabelas::FonteDados>& fonte, int32_t veiculo,
                                        const std::string& controle, TTotaisAtividades& totais) {
  bool macro2 = false;
  {
    Tabela u("RastreamentoSetores.UsaMacro2", fonte);
    u.DefinirParametro("CODIGOVEICULO", veiculo);
    u.Abrir();
    macro2 = !u.Vazia() && u.ValorCampo("MACRO2").ComoTexto() == "T";
  }
  auto t = std::make_unique<Tabela>(macro2 ? "RastreamentoSetores.AtividadesMacros2" : "RastreamentoSetores.Atividades",
                                    fonte);
  t->DefinirParametro("CODIGOVEICULO", veiculo);
  t->DefinirParametro("CONTROLE", controle);
  t->Abrir();
  // The run's opening; the control code is a number in the runs' table, so a text that is none
  // has no opening time.
  Valor abertura;
  int64_t numero = 0;
  const auto [fim, erro] = std::from_chars(controle.data(), controle.data() + controle.size(), numero);
  if (erro == std::errc() && fim == controle.data() + controle.size()) {
    Tabela a("RastreamentoSetores.AberturaMacro", fonte);
    a.DefinirParametro("CODIGOVEICULO", veiculo);
    a.DefinirParametro("CONTROLE", numero);
    a.Abrir();
    if (!a.Vazia()) abertura = a.ValorCampo("DATAHORA_INICIO");
  }
  t->Acrescentar();
  t->DefinirValor("CODIGO", 0);
  t->DefinirValor("DESCRICAO", "Abertura");
  t->DefinirValor("DATAHORA", abertura);
  t->Gravar();
  double fator = 0;
  {
    Tabela c("RastreamentoSetores.CalibragemVeiculo", fonte);
    c.DefinirParametro("CODIGOVEICULO", veiculo);
    c.Abrir();
    if (!c.Vazia()) fator = c.ValorCampo("FATORCALIBRAGEM").ComoDecimal();
  }
  totais = CalcularAtividades(*t, fator);
  return t;
}

}  // namespace cliente::setores

namespace cliente::setores {

namespace {
struct TPermissaoColuna {
  const char* Campo;
  int Permissao;
};
constexpr TPermissaoColuna kPermissoesColunas[] = {
    {"Situacao", 1},       {"Status", 2},      {"UltimoEvento", 3},     {"Setor", 0},          {"Apelido", 4},
    {"MacroSetor", 5},     {"Operacao", 6},    {"Agenda", 7},           {"Turno", 15},         {"Controle", 8},
    {"Identificador", 16}, {"Placa", 9},       {"DataHoraVeiculo", 10}, {"StatusIgnicao", 11}, {"Alarmes", 12},
    {"Velocidade", 13},    {"Logradouro", 14}, {"Concluído", 16},       {"Manutencao", 17},    {"NomeMotorista", 15},
};
constexpr const char* kOrdemPadrao =
    "SITUACAO STATUS ULTIMOEVENTO SETOR APELIDO MACROSETOR OPERACAO AGENDA CONTROLE DATAHORAVEICULO STATUSIGNICAO "
    "ALARMES NOMEMOTORISTA";
constexpr const char* kLargurasPadrao = "88 94 100 64 64 112 112 124 64 100 94 94 64";
constexpr const char* kOrdemReserva =
    "SITUACAO STATUS ULTIMOEVENTO SETOR APELIDO MACROSETOR OPERACAO AGENDA CONTROLE DATAHORAVEICULO STATUSIGNICAO "
    "ALARMES";
constexpr const char* kLargurasReserva = "88 94 100 64 64 112 112 124 64 100 94 94";
}  // namespace

int PermissaoColuna(std::string_view campo) {
  for (const auto& c : kPermissoesColunas)
    if (campo == c.Campo) return c.Permissao;
  return -1;
}

std::string ChaveColuna(std::string_view campo) {
  std::string r(campo);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

int LarguraPadraoColuna(std::string_view chave) {
  static const std::pair<const char*, int> larguras[] = {
      {"SITUACAO", 88},      {"STATUS", 94},    {"ULTIMOEVENTO", 100}, {"SETOR", 64},        {"APELIDO", 64},
      {"MACROSETOR", 112},   {"OPERACAO", 112}, {"AGENDA", 124},       {"CONTROLE", 64},     {"DATAHORAVEICULO", 100},
      {"STATUSIGNICAO", 94}, {"ALARMES", 94},   {"MANUTENCAO", 21},    {"NOMEMOTORISTA", 64}};
  for (const auto& [k, l] : larguras)
    if (chave == k) return l;
  return 80;
}

std::vector<std::string> ListaTexto(const std::string& texto) {
  std::vector<std::string> r;
  std::string atual;
  for (char c : texto) {
    if (c == ' ' || c == ',') {
      if (!atual.empty()) r.push_back(std::move(atual));
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) r.push_back(std::move(atual));
  return r;
}

std::string JuntarLista(const std::vector<std::string>& lista) {
  std::string r;
  for (const auto& i : lista) r += (r.empty() ? "" : " ") + i;
  return r;
}

TColunasSetores ConfigurarColunas(const std::vector<std::string>& permissoes, bool recriado, const std::string& ordem,
                                  const std::string& larguras) {
  TColunasSetores r;
  std::vector<std::string> recusadas = {"SETOR"}, permitidas;
  for (const auto& c : kPermissoesColunas) {
    if (c.Permissao == 0) continue;
    const bool pode = std::find(permissoes.begin(), permissoes.end(), std::to_string(c.Permissao)) != permissoes.end();
    (pode ? permitidas : recusadas).push_back(ChaveColuna(c.Campo));
    if (!pode) {
      r.Recusados.emplace_back(c.Campo);
      r.Ocultos.emplace_back(c.Campo);
    }
  }
  r.Ordem = ListaTexto(recriado ? ordem : kOrdemPadrao);
  r.Larguras = ListaTexto(recriado ? larguras : kLargurasPadrao);
  r.Gravar = !recriado;
  if (r.Ordem.empty()) {
    r.Ordem = ListaTexto(kOrdemReserva);
    r.Larguras = ListaTexto(kLargurasReserva);
  }
  while (r.Larguras.size() < r.Ordem.size()) r.Larguras.emplace_back("100");
  for (const auto& chave : recusadas)
    for (size_t i = 0; i < r.Ordem.size(); ++i)
      if (r.Ordem[i] == chave) {
        r.Ordem.erase(r.Ordem.begin() + static_cast<std::ptrdiff_t>(i));
        r.Larguras.erase(r.Larguras.begin() + static_cast<std::ptrdiff_t>(i));
        r.Gravar = true;
        break;
      }
  r.Larguras.resize(r.Ordem.size());
  // A permitted column the order leaves out is hidden.
  for (const auto& c : kPermissoesColunas)
    if (c.Permissao > 0 && std::find(permitidas.begin(), permitidas.end(), ChaveColuna(c.Campo)) != permitidas.end() &&
        std::find(r.Ordem.begin(), r.Ordem.end(), ChaveColuna(c.Campo)) == r.Ordem.end())
      r.Ocultos.emplace_back(c.Campo);
  return r;
}

}  // namespace cliente::setores
