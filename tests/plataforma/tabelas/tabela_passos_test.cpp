// Long random runs of appends, inserts in the middle, edits, deletes, row reverts, whole cancels
// and confirms, with the change log on and off, from rows read from a packet or built in a batch
// (and batches loaded again midway), checked after every step against a plain model of the same
// rows: the values each row shows (a calculated field too), the values as read, each
// row's state and the change log entry by entry. Rows freed by a revert or a cancel leave room the
// next rows take, so the runs also catch a row that keeps values of the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plataforma/tabelas/tabela.h"

using namespace tabelas;

namespace {

DefCampo Campo(std::string nome, TipoCampo tipo, bool calculado = false) {
  DefCampo c;
  c.Nome = std::move(nome);
  c.Tipo = tipo;
  c.Calculado = calculado;
  return c;
}

// CODIGO, NOME, VALOR as the model keeps them (the calculated DOBRO is VALOR * 2).
struct Valores {
  Valor codigo, nome, valor;
  bool operator==(const Valores&) const = default;
};

struct Linha {
  Marcador id = 0;
  Valores agora;
  std::optional<Valores> lida;  // as read; none for a new row
  EstadoRegistro estado = EstadoRegistro::Original;
};

struct Entrada {
  TipoAlteracao tipo;
  Marcador id;
  std::vector<ValorAlterado> campos;
};

const char* const kNomes[] = {"CODIGO", "NOME", "VALOR"};

Valor Em(const Valores& v, int i) { return i == 0 ? v.codigo : i == 1 ? v.nome : v.valor; }

// Texts long enough to live outside the value itself.
Valor NomeAleatorio(std::mt19937& sorte) {
  if (sorte() % 5 == 0) return Valor();
  return Valor("nome de teste bem comprido numero " + std::to_string(sorte() % 40));
}

struct Modelo {
  std::vector<Linha> linhas;  // natural order, deleted rows kept while logged
  std::vector<Entrada> log;
  bool registrar = true;

  std::vector<int> Visao() const {
    std::vector<int> v;
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
      if (linhas[i].estado != EstadoRegistro::Excluido) v.push_back(i);
    return v;
  }
  void Esquecer(Marcador id) {
    std::erase_if(log, [id](const Entrada& e) { return e.id == id; });
  }
  void Cancelar() {
    std::erase_if(linhas, [](const Linha& l) { return l.estado == EstadoRegistro::Inserido; });
    for (Linha& l : linhas)
      if (l.estado != EstadoRegistro::Original) {
        l.agora = *l.lida;
        l.estado = EstadoRegistro::Original;
      }
    log.clear();
  }
  void Confirmar() {
    std::erase_if(linhas, [](const Linha& l) { return l.estado == EstadoRegistro::Excluido; });
    for (Linha& l : linhas) {
      l.estado = EstadoRegistro::Original;
      l.lida = l.agora;
    }
    log.clear();
  }
};

// The log is read now and then only: reading it must not be what keeps it right.
void Conferir(Tabela& t, const Modelo& m, bool lerLog) {
  const std::vector<int> visao = m.Visao();
  ASSERT_EQ(t.QuantidadeRegistros(), static_cast<int>(visao.size()));
  const int dobro = t.IndiceCampo("DOBRO");
  for (size_t k = 0; k < visao.size(); ++k) {
    const Linha& l = m.linhas[visao[k]];
    for (int c = 0; c < 3; ++c) ASSERT_EQ(t.ValorNaLinha(static_cast<int>(k) + 1, c), Em(l.agora, c)) << k << " " << c;
    const Valor esperado = l.agora.valor.Nulo() ? Valor() : Valor(l.agora.valor.D() * 2);
    ASSERT_EQ(t.ValorNaLinha(static_cast<int>(k) + 1, dobro), esperado) << k;
  }
  // Each row's state and values as read, through the cursor.
  for (size_t k = 0; k < visao.size(); ++k) {
    const Linha& l = m.linhas[visao[k]];
    t.IrParaRegistro(static_cast<int>(k) + 1);
    ASSERT_EQ(t.MarcadorAtual(), l.id) << k;
    ASSERT_EQ(t.EstadoRegistroAtual(), l.estado) << k;
    for (int c = 0; c < 3; ++c)
      ASSERT_EQ(t.ValorOriginal(kNomes[c]), l.lida ? Em(*l.lida, c) : Valor()) << k << " " << c;
  }
  ASSERT_EQ(t.AlteracoesPendentes(), std::any_of(m.linhas.begin(), m.linhas.end(),
                                                 [](const Linha& l) { return l.estado != EstadoRegistro::Original; }));
  if (!lerLog) return;
  const auto& log = t.Alteracoes();
  ASSERT_EQ(log.size(), m.log.size());
  for (size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i].Tipo, m.log[i].tipo) << i;
    ASSERT_EQ(log[i].Registro, m.log[i].id) << i;
    ASSERT_EQ(log[i].Campos.size(), m.log[i].campos.size()) << i;
    for (size_t j = 0; j < log[i].Campos.size(); ++j) {
      ASSERT_EQ(log[i].Campos[j].Campo, m.log[i].campos[j].Campo) << i << " " << j;
      ASSERT_EQ(log[i].Campos[j].Antigo, m.log[i].campos[j].Antigo) << i << " " << j;
      ASSERT_EQ(log[i].Campos[j].Novo, m.log[i].campos[j].Novo) << i << " " << j;
    }
  }
  ASSERT_EQ(t.AlteracoesPendentes(), std::any_of(m.linhas.begin(), m.linhas.end(),
                                                 [](const Linha& l) { return l.estado != EstadoRegistro::Original; }));
}

// The table's rows replaced by a batch of rows built apart: values set in any order, some set
// twice, some given in another type than their field's; the model holds what the table must show.
void CarregarLote(Tabela& t, Modelo& m, std::mt19937& sorte, int64_t& codigo) {
  auto dado = [&](int n) { return static_cast<int>(sorte() % static_cast<unsigned>(n)); };
  LoteLinhas lote(t);
  const size_t cCodigo = static_cast<size_t>(t.IndiceCampo("CODIGO")),
               cNome = static_cast<size_t>(t.IndiceCampo("NOME")), cValor = static_cast<size_t>(t.IndiceCampo("VALOR"));
  std::vector<Valores> linhas;
  for (int i = dado(60); i > 0; --i) {
    lote.Acrescentar();
    Valores v{Valor(codigo++), NomeAleatorio(sorte), dado(4) ? Valor(dado(100) / 4.0) : Valor()};
    // Values given as they are (texts copied or moved) or as table values.
    if (!v.nome.Nulo()) switch (dado(3)) {
        case 0: lote.Definir(cNome, v.nome); break;
        case 1: lote.Definir(cNome, v.nome.T()); break;
        default: lote.Definir(cNome, std::string(v.nome.T())); break;
      }
    if (dado(3) == 0) {
      // An integer given to the decimal field reads as the same number.
      const int inteiro = dado(50);
      lote.Definir(cValor, inteiro);
      v.valor = Valor(static_cast<double>(inteiro));
    } else if (!v.valor.Nulo()) {
      if (dado(2))
        lote.Definir(cValor, v.valor.D());
      else
        lote.Definir(cValor, v.valor);
    }
    if (dado(4) == 0) lote.Definir(cCodigo, int64_t{-5});  // set twice: the last value stays
    if (dado(2))
      lote.Definir(cCodigo, v.codigo.I());
    else
      lote.Definir(cCodigo, v.codigo);
    linhas.push_back(v);
    if (dado(4) == 0) {
      // An earlier row's name set again.
      const size_t k = static_cast<size_t>(dado(static_cast<int>(linhas.size())));
      linhas[k].nome = NomeAleatorio(sorte);
      lote.DefinirEm(k, cNome, linhas[k].nome);
    }
  }
  ASSERT_EQ(lote.Quantidade(), linhas.size());
  lote.Carregar();
  m.linhas.clear();
  m.log.clear();
  for (size_t k = 0; k < linhas.size(); ++k) {
    t.IrParaRegistro(static_cast<int>(k) + 1);
    m.linhas.push_back({t.MarcadorAtual(), linhas[k], linhas[k], EstadoRegistro::Original});
  }
}

}  // namespace

TEST(TabelaPassos, EdicoesComoUmModeloSimples) {
  enum class Origem { Nenhuma, Pacote, Lote };
  struct Caso {
    unsigned semente;
    bool registrar;
    Origem origem;  // the rows the run starts from
  };
  const Caso casos[] = {{1, true, Origem::Nenhuma}, {2, false, Origem::Nenhuma}, {3, true, Origem::Pacote},
                        {4, false, Origem::Pacote}, {5, true, Origem::Pacote},   {6, true, Origem::Lote},
                        {7, false, Origem::Lote},   {8, true, Origem::Lote}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE("seed " + std::to_string(caso.semente) + (caso.registrar ? " logged" : " unlogged") +
                 (caso.origem == Origem::Pacote ? " from a packet"
                  : caso.origem == Origem::Lote ? " from a batch"
                                                : ""));
    std::mt19937 sorte(caso.semente);
    auto dado = [&](int n) { return static_cast<int>(sorte() % static_cast<unsigned>(n)); };
    Tabela t("T");
    t.AdicionarCampoCalculado(Campo("DOBRO", TipoCampo::Decimal));
    t.DefinirCalculo([](LinhaCalculo& l) {
      if (!l["VALOR"].Nulo()) l.Definir("DOBRO", l["VALOR"].D() * 2);
    });
    Modelo m;
    int64_t codigo = 1;
    if (caso.origem == Origem::Pacote) {
      Pacote p;
      p.Nome = "T";
      p.Campos = {Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto),
                  Campo("VALOR", TipoCampo::Decimal)};
      for (int i = 0; i < 40; ++i) {
        Valores v{Valor(codigo++), NomeAleatorio(sorte), Valor(dado(100) / 4.0)};
        p.Linhas.push_back({v.codigo, v.nome, v.valor});
        m.linhas.push_back({0, v, v, EstadoRegistro::Original});
      }
      t.CarregarPacote(p);
      for (int k = 1; k <= t.QuantidadeRegistros(); ++k) {
        t.IrParaRegistro(k);
        m.linhas[k - 1].id = t.MarcadorAtual();
      }
    } else {
      t.CriarLocal(
          {Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto), Campo("VALOR", TipoCampo::Decimal)});
    }
    if (caso.origem == Origem::Lote) {
      // Rows posted and logged first: the batch replaces them and their log.
      for (int i = 0; i < 5; ++i) {
        t.Acrescentar();
        t.DefinirValor("CODIGO", 1000 + i);
        t.Gravar();
      }
      ASSERT_NO_FATAL_FAILURE(CarregarLote(t, m, sorte, codigo));
    }
    t.DefinirRegistrarAlteracoes(caso.registrar);
    m.registrar = caso.registrar;
    const auto logado = [&] { return m.registrar; };

    for (int passo = 0; passo < 1500; ++passo) {
      SCOPED_TRACE("step " + std::to_string(passo));
      if (caso.origem == Origem::Lote && dado(150) == 0) {
        // Another batch in the middle of the edits, the log on or off as it is.
        ASSERT_NO_FATAL_FAILURE(CarregarLote(t, m, sorte, codigo));
        ASSERT_NO_FATAL_FAILURE(Conferir(t, m, true));
        continue;
      }
      const std::vector<int> visao = m.Visao();
      const int op = dado(100);
      if (op < 30 || visao.empty()) {
        // A new row: at the end or before a row of the view.
        const bool meio = !visao.empty() && dado(2) == 0;
        size_t onde = m.linhas.size();
        if (meio) {
          const int k = dado(static_cast<int>(visao.size()));
          t.IrParaRegistro(k + 1);
          onde = static_cast<size_t>(visao[k]);
          t.Inserir();
        } else {
          t.Acrescentar();
        }
        Valores v{Valor(codigo++), NomeAleatorio(sorte), dado(4) ? Valor(dado(100) / 4.0) : Valor()};
        t.DefinirValor("CODIGO", v.codigo);
        if (!v.nome.Nulo()) t.DefinirValor("NOME", v.nome);
        if (!v.valor.Nulo()) t.DefinirValor("VALOR", v.valor);
        if (dado(10) == 0) {  // given up before the post
          t.Cancelar();
          --codigo;
        } else {
          t.Gravar();
          Linha l{t.MarcadorAtual(), v, std::nullopt, logado() ? EstadoRegistro::Inserido : EstadoRegistro::Original};
          if (!logado()) l.lida = v;
          if (logado()) {
            Entrada e{TipoAlteracao::Insercao, l.id, {}};
            for (int c = 0; c < 3; ++c)
              if (!Em(v, c).Nulo()) e.campos.push_back({kNomes[c], Valor(), Em(v, c)});
            m.log.push_back(std::move(e));
          }
          m.linhas.insert(m.linhas.begin() + static_cast<std::ptrdiff_t>(onde), std::move(l));
        }
      } else if (op < 65) {
        // An edit of one or two fields (sometimes to the values it has).
        const int k = dado(static_cast<int>(visao.size()));
        Linha& l = m.linhas[visao[k]];
        t.IrParaRegistro(k + 1);
        t.Editar();
        Valores novos = l.agora;
        for (int n = 1 + dado(2); n > 0; --n) {
          switch (dado(3)) {
            case 0: novos.codigo = Valor(static_cast<int64_t>(dado(1000))); break;
            case 1: novos.nome = NomeAleatorio(sorte); break;
            default: novos.valor = dado(4) ? Valor(dado(100) / 4.0) : Valor(); break;
          }
        }
        for (int c = 0; c < 3; ++c) t.DefinirValor(kNomes[c], Em(novos, c));
        if (dado(10) == 0) {
          t.Cancelar();
        } else {
          t.Gravar();
          if (!(novos == l.agora)) {
            if (logado()) {
              Entrada e{TipoAlteracao::Alteracao, l.id, {}};
              for (int c = 0; c < 3; ++c)
                if (!(Em(novos, c) == Em(l.agora, c))) e.campos.push_back({kNomes[c], Em(l.agora, c), Em(novos, c)});
              m.log.push_back(std::move(e));
              if (l.estado == EstadoRegistro::Original) l.estado = EstadoRegistro::Modificado;
            } else {
              l.lida = novos;
            }
            l.agora = novos;
          }
        }
      } else if (op < 80) {
        const int k = dado(static_cast<int>(visao.size()));
        const size_t i = static_cast<size_t>(visao[k]);
        Linha& l = m.linhas[i];
        t.IrParaRegistro(k + 1);
        t.Excluir();
        if (l.estado == EstadoRegistro::Inserido || !logado()) {
          m.Esquecer(l.id);
          m.linhas.erase(m.linhas.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          Entrada e{TipoAlteracao::Exclusao, l.id, {}};
          for (int c = 0; c < 3; ++c) e.campos.push_back({kNomes[c], Em(l.agora, c), Valor()});
          m.log.push_back(std::move(e));
          l.estado = EstadoRegistro::Excluido;
        }
      } else if (op < 92) {
        const int k = dado(static_cast<int>(visao.size()));
        const size_t i = static_cast<size_t>(visao[k]);
        Linha& l = m.linhas[i];
        t.IrParaRegistro(k + 1);
        t.ReverterRegistro();
        if (l.estado == EstadoRegistro::Inserido) {
          m.Esquecer(l.id);
          m.linhas.erase(m.linhas.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (l.estado == EstadoRegistro::Modificado) {
          m.Esquecer(l.id);
          l.agora = *l.lida;
          l.estado = EstadoRegistro::Original;
        }
      } else if (op < 96) {
        t.CancelarAlteracoes();
        m.Cancelar();
      } else if (op < 98) {
        t.ConfirmarAlteracoes();
        m.Confirmar();
      } else {
        // The log switched: off confirms what is pending.
        const bool ligar = !m.registrar;
        t.DefinirRegistrarAlteracoes(ligar);
        if (!ligar) m.Confirmar();
        m.registrar = ligar;
      }
      ASSERT_NO_FATAL_FAILURE(Conferir(t, m, dado(8) == 0));
    }
  }
}

// New detail rows follow a change of their master's key: the log still shows each insert with the
// link value it was posted with, then the link's change, whether or not it was read in between.
TEST(TabelaPassos, InsercaoDoDetalheGuardaALigacaoDeAntes) {
  for (const bool lidoAntes : {false, true}) {
    SCOPED_TRACE(lidoAntes ? "log read before the key change" : "log not read before");
    Tabela mestre("M"), det("D");
    mestre.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro)});
    det.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOM", TipoCampo::Inteiro)});
    det.DefinirMestre(mestre, "CODIGO", "CODIGOM");
    mestre.Acrescentar();
    mestre.DefinirValor("CODIGO", 7);
    mestre.Gravar();
    mestre.ConfirmarAlteracoes();
    for (int i = 1; i <= 3; ++i) {
      det.Acrescentar();
      det.DefinirValor("CODIGO", i);
      det.Gravar();
    }
    if (lidoAntes) ASSERT_EQ(det.Alteracoes().size(), 3u);
    mestre.Editar();
    mestre.DefinirValor("CODIGO", 9);
    mestre.Gravar();
    const auto& log = det.Alteracoes();
    ASSERT_EQ(log.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(log[i].Tipo, TipoAlteracao::Insercao);
      ASSERT_EQ(log[i].Campos.size(), 2u);
      EXPECT_EQ(log[i].Campos[0].Novo, Valor(static_cast<int64_t>(i + 1)));
      EXPECT_EQ(log[i].Campos[1].Campo, "CODIGOM");
      EXPECT_EQ(log[i].Campos[1].Novo, Valor(7));
      ASSERT_EQ(log[3 + i].Tipo, TipoAlteracao::Alteracao);
      ASSERT_EQ(log[3 + i].Campos.size(), 1u);
      EXPECT_EQ(log[3 + i].Campos[0].Antigo, Valor(7));
      EXPECT_EQ(log[3 + i].Campos[0].Novo, Valor(9));
    }
    EXPECT_EQ(det.QuantidadeRegistros(), 3);
  }
}

// A packet whose value does not convert to its field's type is refused whole, wherever the value
// lies in its row: the table keeps the rows it had.
TEST(TabelaPassos, PacoteRecusadoMantemAsLinhas) {
  for (const size_t coluna : {size_t{0}, size_t{1}, size_t{2}}) {
    SCOPED_TRACE("bad value in column " + std::to_string(coluna));
    Tabela t("T");
    t.CriarLocal(
        {Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto), Campo("VALOR", TipoCampo::Decimal)});
    // Rows loaded and dropped first: the memory the refused packet's rows take held values before.
    for (int vez = 0; vez < 3; ++vez) {
      Pacote antes;
      antes.Nome = "T";
      antes.Campos = t.Campos();
      for (int i = 0; i < 50; ++i)
        antes.Linhas.push_back({Valor(i), Valor("nome de teste bem comprido " + std::to_string(i)), Valor(1.5)});
      t.CarregarPacote(std::move(antes));
    }
    t.CriarLocal(t.Campos());
    t.Acrescentar();
    t.DefinirValor("CODIGO", 1);
    t.DefinirValor("NOME", "nome de teste bem comprido que fica fora do valor");
    t.Gravar();
    Pacote p;
    p.Nome = "T";
    p.Campos = t.Campos();
    for (int i = 0; i < 50; ++i)
      p.Linhas.push_back({Valor(i), Valor("outro nome de teste bem comprido " + std::to_string(i)), Valor(i / 2.0)});
    p.Linhas[30][coluna] = coluna == 1 ? Valor(std::string(1, '\0')) : Valor("não é número");
    if (coluna == 1) {
      // Any text is a text: this packet goes in.
      t.CarregarPacote(p);
      EXPECT_EQ(t.QuantidadeRegistros(), 50);
      continue;
    }
    EXPECT_ANY_THROW(t.CarregarPacote(p));
    ASSERT_EQ(t.QuantidadeRegistros(), 1);
    EXPECT_EQ(t.ValorNaLinha(1, 0), Valor(1));
    EXPECT_EQ(t.ValorNaLinha(1, 1), Valor("nome de teste bem comprido que fica fora do valor"));
  }
}

// A batch refuses a value it cannot keep (a field past the end, a text its field cannot read, a row
// not built) and one dropped unloaded leaves no trace: the table keeps the rows it had.
TEST(TabelaPassos, LoteRecusadoMantemAsLinhas) {
  Tabela t("T");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto)});
  t.Acrescentar();
  t.DefinirValor("CODIGO", 1);
  t.DefinirValor("NOME", "nome de teste bem comprido que fica fora do valor");
  t.Gravar();
  {
    LoteLinhas lote(t);
    EXPECT_THROW(lote.Definir(0, 5), EDatabaseError);  // no row yet
    for (int i = 0; i < 40; ++i) {
      lote.Acrescentar();
      lote.Definir(0, i);
      lote.Definir(1, "outro nome de teste bem comprido " + std::to_string(i));
    }
    EXPECT_THROW(lote.Definir(2, 5), EDatabaseError);
    EXPECT_THROW(lote.Definir(static_cast<size_t>(-1), 5), EDatabaseError);
    EXPECT_THROW(lote.DefinirEm(40, 0, 5), EDatabaseError);
    EXPECT_ANY_THROW(lote.Definir(0, "não é número"));
    EXPECT_ANY_THROW(lote.DefinirEm(3, 0, "também não"));
    EXPECT_EQ(lote.Quantidade(), 40u);
  }
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.ValorNaLinha(1, 0), Valor(1));
  EXPECT_EQ(t.ValorNaLinha(1, 1), Valor("nome de teste bem comprido que fica fora do valor"));
  ASSERT_EQ(t.Alteracoes().size(), 1u);
  // Loaded twice: the second load is of the rows built after the first.
  LoteLinhas lote(t);
  lote.Acrescentar();
  lote.Definir(0, "7");
  lote.Carregar();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.ValorNaLinha(1, 0), Valor(7));
  EXPECT_TRUE(t.ValorNaLinha(1, 1).Nulo());
  EXPECT_FALSE(t.AlteracoesPendentes());
  EXPECT_EQ(lote.Quantidade(), 0u);
  lote.Carregar();
  EXPECT_EQ(t.QuantidadeRegistros(), 0);
}
