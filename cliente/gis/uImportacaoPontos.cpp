/*
 * Turns the selected point shapes into customer or reference rows, handling and sending them one
 * at a time. ProcessarPontos checks the options before it opens a table; each shape is then read,
 * checked for an identifier and a description, and written as the options allow. The lambda
 * "valores" fills the columns that alteration and insertion share. An exception stops the run and
 * is reported in the result together with the counts reached; nothing here undoes rows already
 * sent.
 */
#include "cliente/gis/uImportacaoPontos.h"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

#include "cliente/gis/uValoresTabela.h"
#include "cliente/gis/uImportacaoRotas.h"
#include "cliente/gis/uRegrasGis.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Text made only of spaces and tabs counts as blank, as does "".
bool Preenchido(const std::string& t) { return t.find_first_not_of(" \t") != std::string::npos; }

// Accepts blanks around the number but nothing else: " 12 " gives 12, while "12A" throws.
// std::stoll itself throws when there are no digits or the value does not fit.
int64_t Inteiro(const std::string& t) {
  size_t fim = 0;
  const long long v = std::stoll(t, &fim);
  if (t.find_first_not_of(" \t", fim) != std::string::npos) throw EArgumentException("'" + t + "' is not an integer");
  return v;
}

}  // namespace

TResultadoSetores ProcessarPontos(const std::shared_ptr<tabelas::FonteDados>& db, int64_t empresa,
                                  const TShapeImportacao& shape, const std::vector<size_t>& indices,
                                  const TOpcoesPontos& o, const std::function<void(const std::string&)>& log,
                                  const std::string& caminho) {
  TResultadoSetores r;
  const auto registrar = [&](const std::string& t) {
    if (log) log(t);
  };
  // Rounded and limited before it is tested, so 0.4 becomes 0 and is refused further down, while
  // 150 is accepted and stored as 99.
  const int raio = RaioPacman(o.Raio);
  const char* nome = o.Clientes ? "Cliente" : "Referência";
  // The first check that fails decides the message, so the order of the chain is the order in
  // which the user is told of problems.
  if (shape.Tipo != TTipoShapeImportacao::Ponto && shape.Tipo != TTipoShapeImportacao::Multiponto)
    r.Interrupcao = "O arquivo selecionado não contém shapes de pontos.";
  else if (indices.empty())
    r.Interrupcao = "Nenhum shape selecionado no filtro.";
  else if (o.CodigoTipo <= 0)
    r.Interrupcao = o.Clientes ? "Escolha o \"TIPO DOS CLIENTES\" que serão importadas."
                               : "Escolha o \"TIPO DAS REFERÊNCIAS\" que serão importadas.";
  else if (o.CampoDescricao.empty())
    r.Interrupcao = "Escolha o campo que contém a \"DESCRIÇÃO\".";
  else if (o.CampoIdentificador.empty())
    r.Interrupcao = "Escolha o campo que contém o \"IDENTIFICADOR\".";
  else if (raio <= 0)
    r.Interrupcao =
        o.Clientes ? "O raio do Cliente deve ser maior que zero." : "O raio da referência deve ser maior que zero.";
  // A refused run returns before anything is logged or any table is opened, with the reason only
  // in Interrupcao.
  if (!r.Interrupcao.empty()) return r;

  const auto inicio = std::chrono::steady_clock::now();
  registrar(std::string("Processando ") + nome + " " + caminho);
  const char* colunaTipo = o.Clientes ? "CODIGOCLIENTETIPOS" : "CODIGOTIPOREFERNCIA";
  // "campo" refers to a string inside the options, so the entries are valid only while "o" lives,
  // which here is the whole call.
  struct Opcional {
    const std::string& campo;
    const char* coluna;
    size_t tamanho;  // 0: an integer column
  };
  const std::vector<Opcional> opcionais = {
      {o.CampoRua, "ENDERECO", 64},  {o.CampoNumero, "NUMERO", 0},    {o.CampoComplemento, "COMPLEMENTO", 64},
      {o.CampoBairro, "BAIRRO", 64}, {o.CampoCidade, "CIDADE", 64},   {o.CampoEstado, "UF", 2},
      {o.CampoCep, "CEP", 10},       {o.CampoContato, "CONTATO", 64}, {o.CampoTelefone, "CONTATO_FONE", 15},
  };
  try {
    for (size_t indice : indices) {
      // An index beyond the shapes throws from at() and ends the run through the catch below.
      const TFormaShape& f = shape.Formas.at(indice);
      o.Progresso.Passo({});
      const std::string identificador = ValorAtributo(shape, f, o.CampoIdentificador);
      const std::string descricao = ValorAtributo(shape, f, o.CampoDescricao);
      // A shape lacking either text is logged and skipped without being counted, and the run goes
      // on. When both are blank, the log names the identifier.
      if (!Preenchido(identificador) || !Preenchido(descricao)) {
        registrar(!Preenchido(identificador) ? std::string(nome) + " com Identificador em branco -> " + descricao
                                             : std::string(nome) + " com Descrição em branco -> " + identificador);
        continue;
      }
      // Only the first vertex of the first part is used, so a multipoint with three points still
      // gives a single position.
      TPontoShape ponto;
      if (!f.Partes.empty() && !f.Partes.front().empty()) ponto = f.Partes.front().front();
      const int64_t lat = MicroGraus(ponto.Y), lon = MicroGraus(ponto.X);
      Tabela t(o.Clientes ? "Importador.Clientes" : "Importador.Referencias", db);
      // Cut to 64 here just as CHAVEESTRANGEIRA is when stored; with the full text, a longer
      // identifier would not match its own earlier import.
      t.DefinirParametro("IDENTIFICADOR", Valor(CortarTexto(identificador, 64)));
      t.DefinirParametro("CODIGOTIPO", ValorCodigo(o.CodigoTipo));
      t.Abrir();
      // Writes to the current row of "t", so the caller must have called Editar or Acrescentar
      // first and must call Gravar afterwards.
      const auto valores = [&] {
        t.DefinirValor("DESCRICAO", Valor(CortarTexto(descricao, 250)));
        t.DefinirValor("CHAVEESTRANGEIRA", Valor(CortarTexto(identificador, 64)));
        t.DefinirValor(colunaTipo, ValorCodigo(o.CodigoTipo));
        for (const auto& op : opcionais) {
          if (op.campo.empty()) continue;
          const std::string v = ValorAtributo(shape, f, op.campo);
          // A blank attribute is not written, so an alteration keeps the value already stored in
          // that column instead of clearing it.
          if (!Preenchido(v)) continue;
          t.DefinirValor(op.coluna, op.tamanho ? Valor(CortarTexto(v, op.tamanho)) : ValorCodigo(Inteiro(v)));
        }
        if (o.Clientes) {
          const std::string pessoa = o.CampoPessoa.empty() ? std::string() : ValorAtributo(shape, f, o.CampoPessoa);
          // Unlike the optional columns, this one is written on every customer: "J" when the
          // attribute is unmapped or blank, on alterations too. A blank CNPJ leaves its column as
          // it was.
          t.DefinirValor("TIPO_PESSOA", Valor(Preenchido(pessoa) ? CortarTexto(pessoa, 1) : std::string("J")));
          const std::string cnpj = o.CampoCnpj.empty() ? std::string() : ValorAtributo(shape, f, o.CampoCnpj);
          if (Preenchido(cnpj)) t.DefinirValor("CNPJ", Valor(CortarTexto(cnpj, 20)));
        }
        t.DefinirValor("LATITUDE", ValorCodigo(lat));
        t.DefinirValor("LONGITUDE", ValorCodigo(lon));
        t.DefinirValor("RAIO", ValorCodigo(raio));
      };
      // All three columns must agree, so the same identifier at another point is not a match. The
      // coordinates are compared as the integers that get stored, which needs no tolerance.
      if (o.Alterar && t.Localizar("CHAVEESTRANGEIRA;LATITUDE;LONGITUDE",
                                   {Valor(CortarTexto(identificador, 64)), ValorCodigo(lat), ValorCodigo(lon)})) {
        t.Editar();
        valores();
        t.Gravar();
        t.AplicarAtualizacoes();
        ++r.Alterados;
      }
      if (o.Inserir) {
        t.Acrescentar();
        t.DefinirValor("CODIGO", ValorCodigo(t.ProximaChaveTemporaria()));
        // Set only on insertion; an altered row keeps the company it has.
        t.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa));
        valores();
        // The routing position starts equal to the imported point. Alterations do not touch it, so
        // a routing position changed since then survives a new import.
        t.DefinirValor("LATITUDE_ROTERIZACAO", ValorCodigo(lat));
        t.DefinirValor("LONGITUDE_ROTERIZACAO", ValorCodigo(lon));
        t.Gravar();
        t.AplicarAtualizacoes();
        // Counted only after the send has returned, so the numbers in the failure message leave
        // out the row that failed.
        ++r.Inseridos;
      }
    }
  } catch (const std::exception& e) {
    registrar(std::string("Exception -> ") + e.what());
    r.Falhou = true;
    r.Mensagem = o.Clientes ? fmt::format(
                                  "Houve uma falha ao executar a importação!\rClientes inseridos em {} "
                                  "rotas\rClientes alterados em {} rotas",
                                  r.Inseridos, r.Alterados)
                            : fmt::format(
                                  "Houve uma falha ao executar a importação!\rReferências inseridas em {} "
                                  "rotas.\rReferências alteradas em {} rotas.",
                                  r.Inseridos, r.Alterados);
    return r;
  }
  registrar("Finalizado");
  r.Mensagem = o.Clientes ? fmt::format("Finalizado em {}.\r{} clientes inseridos\r{} clientes alterados",
                                        TempoDecorrido(inicio), r.Inseridos, r.Alterados)
                          : fmt::format("Finalizado em {}.\r{} referências inseridas.\r{} referências alteradas.",
                                        TempoDecorrido(inicio), r.Inseridos, r.Alterados);
  return r;
}

}  // namespace cliente::gis
