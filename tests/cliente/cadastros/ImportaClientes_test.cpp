// The customer import and the batch georeferencing end to end: CentralFrota's program block
// against the suite's PonteCliente on the demonstration database (loopback, Qt offscreen, the
// map vendor a fake gateway on 127.0.0.1): the import window from its menu item, the path checks,
// a file with a repeated key, a house number with a letter and a refused line (logged with its
// number, counted in the closing status), the company's stored location renamed while another
// company's of the same key stays; the georeferencing lock, one candidate written rounded, two
// written not, and the server's failure form stopping the run with its message; the stored-location
// search, empty until filtered, the company's rows only; the search of customers without a
// position, its filter, its one-row selection and its printout; the area dialog's choice of a
// macro-sector and its removal.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <fstream>

#include "cliente/cadastros/clientes/unClientesGeoreferenciar.h"
#include "cliente/cadastros/clientes/unImportaClientesEdit.h"
#include "cliente/comum/unAreasCliRef.h"
#include "cliente/planejamento/clientes/unClienteBusca.h"
#include "cliente/planejamento/clientes/unLocalizacaoBuscar.h"
#include "cliente/impressao/uListagem.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/arquivo_clientes.h"
#include "tests/cliente/cadastros/cliques_grade.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/gateway_falso.h"
#include "tests/suporte/mensageria.h"

namespace {

using teste_cadastros::ClicarCelula;
using teste_cadastros::ClicarTitulo;
using teste_cadastros::Marcadas;
using teste_cadastros::PrimeiraVisivel;

using cliente::TfrmClientesGeoreferenciar;
using cliente::TfrmImportaClientesEdit;

teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}
using teste_cli::kHash;
using teste_cli::kSenha;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class ImportaClientes : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_importa_clientes"; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The georeferencing lock's password is the known test password, kept as its hash.
    dat.GravarTexto("Seguranca", "SenhaGeoreferenciamento", kHash);
  }
  // A stored location of the key "IMP01234" for the demonstration company and for another one;
  // three customers without a position (house numbers 100, 0 and 200). The shared server asks
  // the fake gateway for addresses.
  void PrepararBanco() override {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", Gateway().Porta());
    dat.GravarTexto("MapLink", "TempoLimite", "4000");
    dat.Salvar();
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9671, 'OUTRA IMPORTA', "
         "'Outra', 'T', 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (96701, "
         "'IMP01234', 'LOCAL VELHO', 1, 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (96702, "
         "'IMP01234', 'LOCAL ALHEIO', 9671, 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, CIDADE, UF, APAGADO) VALUES "
         "(96711, 1, 'GEO CEM', 'AV PAULISTA', 100, 'SAO PAULO', 'SP', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, CIDADE, UF, APAGADO) VALUES "
         "(96712, 1, 'GEO ZERO', 'AV PAULISTA', 0, 'SAO PAULO', 'SP', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, NUMERO, CIDADE, UF, APAGADO) VALUES "
         "(96713, 1, 'GEO DUZENTOS', 'AV PAULISTA', 200, 'SAO PAULO', 'SP', 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CONTATO, TELEFONE, LATITUDE, LONGITUDE, "
         "CODIGOEMPRESA, APAGADO) VALUES (96703, 'LOC96703', 'PADARIA CENTRAL', 'JOÃO', '(11) 3333 4444', -23550520, "
         "-46633334, 1, 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (96704, "
         "'LOC96704', 'PADARIA ALHEIA', 9671, 'F')",
         "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (96705, "
         "'LOC96705', 'ARMAZEM LESTE', 1, 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, CHAVEESTRANGEIRA, CIDADE, UF, LATITUDE, "
         "LONGITUDE, APAGADO) VALUES (96721, 1, 'BUSCA UM', 'RUA DA BUSCA', 'BUS001', 'SANTOS', 'SP', 0, 0, 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, ENDERECO, CHAVEESTRANGEIRA, APAGADO) VALUES (96722, "
         "1, 'BUSCA DOIS', 'RUA 2', 'BUS002', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, APAGADO) "
         "VALUES (96723, 1, 'BUSCA POSICIONADO', 'BUS003', -23550520, -46633334, 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (96724, 1, "
         "'BUSCA SEM CHAVE', ' ', 'F')"});
  }
  TfrmImportaClientesEdit* AbrirJanela() {
    QAction* item = programa.Principal->Item("ImportarClientes1");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    TRespondedor r;
    item->trigger();
    TfrmImportaClientesEdit* janela = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      janela = qobject_cast<TfrmImportaClientesEdit*>(programa.Principal->Formulario("frmImportaClientesEdit"));
      return janela != nullptr;
    }));
    for (auto& t : r.Textos()) ADD_FAILURE() << t.toStdString();
    return janela;
  }
  static std::string Linha(std::string chave, std::string descricao, std::string numero) {
    return teste_clientes::LinhaArquivoClientes(std::move(chave), std::move(descricao), std::move(numero));
  }
};
TESTE_CLI_COMPARTILHADA(ImportaClientes);

TEST_F(ImportaClientes, CaminhoVazioOuInexistenteNaoImportaNada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* janela = AbrirJanela();
  ASSERT_TRUE(janela);
  const struct {
    QString caminho;
    const char* mensagem;
  } casos[] = {
      {"", "Caminho Inválido"},
      {"   ", "Caminho Inválido"},
      {QString::fromStdString((pasta / "nao_existe.txt").string()), "Arquivo inexistente"},
      {QString::fromStdString(pasta.string()), "Arquivo inexistente"},  // a folder is no file
  };
  for (const auto& c : casos) {
    janela->edtCaminho->setText(c.caminho);
    TRespondedor r;
    EXPECT_FALSE(janela->Importar());
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem}) << c.caminho.toStdString();
    EXPECT_FALSE(janela->qryClientes().Ativa());
  }
}

TEST_F(ImportaClientes, ChaveRepetidaNumeroComLetraELinhaRecusada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* janela = AbrirJanela();
  ASSERT_TRUE(janela);
  const auto arquivo = pasta / "clientes.txt";
  {
    std::ofstream f(arquivo, std::ios::binary);
    f << Linha("IMP01234", "PRIMEIRA", "10") << "\r\n"
      << Linha("IMP05678", "NUMERO COM LETRA", "12A") << "\r\n"
      << Linha("", "SEM CHAVE", "5") << "\r\n"
      << Linha("IMP01234", "SEGUNDA", "20") << "\r\n";
  }
  janela->edtCaminho->setText(QString::fromStdString(arquivo.string()));
  TRespondedor r;
  ASSERT_TRUE(janela->Importar());
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(janela->LinhasRecusadas(), 1);
  EXPECT_EQ(janela->lblStatus->text(), "Importação concluída: 1 linha(s) não importada(s), veja o log");
  // The client's log folder lies below the shared server's folder in this process.
  const auto logado = [&] {
    return teste_msg::ContarOcorrencias(teste_msg::LerLogs(pasta / "cliente") + teste_msg::LerLogs(pastaServidor),
                                        "linha 3 não importada: linha sem chave") > 0;
  };
  EXPECT_TRUE(Aguardar(logado));

  // Two customers: the shared key holds the second line's values; "12A" is 0.
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || NUMERO || ':' || TIPO_PESSOA || ':' || BAIRRO || ':' "
                  "|| CODIGOEMPRESA || ':' || APAGADO FROM CLIENTES WHERE CHAVEESTRANGEIRA IN "
                  "('IMP01234', 'IMP05678') ORDER BY CHAVEESTRANGEIRA"),
            "SEGUNDA:20:J:CONSOLAÇÃO:1:F,NUMERO COM LETRA:0:J:CONSOLAÇÃO:1:F");
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM LOCALIZACAO WHERE CODIGO IN (96701, 96702) ORDER BY CODIGO"),
            "SEGUNDA,LOCAL ALHEIO");

  // A file whose lines are all good ends with the success text.
  {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << Linha("IMP05678", "TERCEIRA", "7");
  }
  ASSERT_TRUE(janela->Importar());
  EXPECT_EQ(janela->LinhasRecusadas(), 0);
  EXPECT_EQ(janela->lblStatus->text(), "Importação concluída com sucesso");
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || NUMERO FROM CLIENTES WHERE CHAVEESTRANGEIRA = "
                  "'IMP05678'"),
            "TERCEIRA:7");
}

TEST_F(ImportaClientes, TravaDoGeoreferenciamento) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const struct {
    std::optional<QString> senha;
    QStringList mensagens;
    int janelas;
  } casos[] = {
      {std::nullopt, {"Acesso Negado!"}, 0},
      {QString("errada"), {"Acesso Negado!"}, 0},
      {QString::fromStdString(kSenha), {}, 1},
  };
  for (const auto& c : casos) {
    TRespondedor r;
    teste_cadastros::NoEditor<TfrmClientesGeoreferenciar> janela([](TfrmClientesGeoreferenciar& j) { j.reject(); });
    EXPECT_EQ(cliente::AbrirGeoreferenciamento(programa.Principal.get(), [&] { return c.senha; }), c.janelas == 1);
    EXPECT_EQ(r.Textos(), c.mensagens);
    EXPECT_EQ(janela.vezes, c.janelas);
  }
}

TEST_F(ImportaClientes, GeoreferenciaSoCandidatoUnicoEParaNaFalhaDoServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto posicoes = [&] {
    return Texto(
        "SELECT LIST(CODIGO || ':' || COALESCE(LONGITUDE, 0) || ':' || COALESCE(LATITUDE, 0), ',') FROM (SELECT "
        "CODIGO, LONGITUDE, LATITUDE FROM CLIENTES WHERE CODIGO BETWEEN 96711 AND 96713 ORDER BY CODIGO)");
  };
  const struct {
    const char* resposta;
    QStringList mensagens;
    bool concluido;
    const char* depois;
  } passos[] = {
      // Two candidates: nothing written.
      {"A,1,-46.1,-23.1,,C,SP;B,2,-46.2,-23.2,,C,SP;", {}, true, "96711:0:0,96712:0:0,96713:0:0"},
      // The server's failure form stops the run: nothing written.
      {"E:Falha no gateway.", {"Falha na comunicação com o servidor MapLink"}, false, "96711:0:0,96712:0:0,96713:0:0"},
      // One candidate: the rows with a house number take it, rounded; number 0 is not asked.
      {"AV PAULISTA,100,-46.6333337,-23.5505196,x,SAO PAULO,SP;",
       {},
       true,
       "96711:-46633334:-23550520,96712:0:0,96713:-46633334:-23550520"},
  };
  for (const auto& p : passos) {
    Gateway().Responder(p.resposta);
    TRespondedor r;
    bool concluido = false;
    QString status;
    teste_cadastros::NoEditor<TfrmClientesGeoreferenciar> janela([&](TfrmClientesGeoreferenciar& j) {
      concluido = j.Georeferenciar();
      status = j.lblStatus->text();
      j.reject();
    });
    ASSERT_TRUE(cliente::AbrirGeoreferenciamento(
        programa.Principal.get(), [] { return std::optional<QString>(QString::fromStdString(kSenha)); }));
    EXPECT_EQ(janela.vezes, 1);
    EXPECT_EQ(concluido, p.concluido) << p.resposta;
    EXPECT_EQ(r.Textos(), p.mensagens) << p.resposta;
    EXPECT_EQ(posicoes(), p.depois) << p.resposta;
    if (p.concluido) {
      EXPECT_TRUE(status.startsWith("Georreferenciando 0 de ")) << status.toStdString();
    }
  }
  // Geocoded rows leave the list: a new load no longer holds them.
  TRespondedor r;
  int linhas = -1;
  teste_cadastros::NoEditor<TfrmClientesGeoreferenciar> janela([&](TfrmClientesGeoreferenciar& j) {
    bool meu = false;
    for (j.Local().Primeiro(); !j.Local().Eof(); j.Local().Proximo())
      meu = meu || j.Local().ValorCampo("CODIGO").ComoInteiro() == 96711;
    linhas = meu ? 1 : 0;
    j.reject();
  });
  ASSERT_TRUE(cliente::AbrirGeoreferenciamento(programa.Principal.get(),
                                               [] { return std::optional<QString>(QString::fromStdString(kSenha)); }));
  EXPECT_EQ(linhas, 0);
}

// The location search through its grid: a click on a column title sorts the list by it,
// ascending; a click on a row's mark (the first column shown) selects that location, marked
// there, and a second click drops it; a click elsewhere in the row selects nothing.
TEST_F(ImportaClientes, BuscaDeLocalizacaoPelaGradeComMarcaETituloOrdenando) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  cliente::TfrmLocalizacaoBuscar d(programa.Principal.get());
  d.resize(900, 500);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  d.edtDescricao->setText("r");  // ARMAZEM LESTE and PADARIA CENTRAL
  d.actFiltrar->trigger();
  QTableView& g = *d.GridLocalizacoes;
  auto& t = d.qryLocalizacoes();
  ASSERT_GE(g.model()->rowCount(), 2);
  const int descricao = t.IndiceCampo("DESCRICAO");
  ASSERT_GE(descricao, 0);
  ClicarTitulo(g, descricao);
  ASSERT_FALSE(t.Ordenacao().empty());
  EXPECT_EQ(t.Ordenacao().front().Campo, "DESCRICAO");
  EXPECT_FALSE(t.Ordenacao().front().Descendente);
  QStringList nomes;
  for (int l = 0; l < g.model()->rowCount(); ++l) nomes << g.model()->index(l, descricao).data().toString();
  QStringList ordenados = nomes;
  ordenados.sort();
  EXPECT_EQ(nomes, ordenados);
  const int linha = static_cast<int>(nomes.indexOf("PADARIA CENTRAL"));
  ASSERT_GE(linha, 0);
  const int marca = PrimeiraVisivel(g);
  EXPECT_EQ(g.model()->index(linha, marca).data().toString(), "");  // a mark, not a text
  EXPECT_TRUE(Marcadas(g).empty());
  ClicarCelula(g, linha, descricao);
  EXPECT_EQ(d.Selecionado(), -1);
  EXPECT_FALSE(d.actSelecionar->isEnabled());
  ClicarCelula(g, linha, marca);
  EXPECT_EQ(d.Selecionado(), 96703);
  EXPECT_TRUE(d.actSelecionar->isEnabled());
  EXPECT_EQ(Marcadas(g), std::vector<int>{linha});
  ClicarCelula(g, linha, marca);
  EXPECT_EQ(d.Selecionado(), -1);
  EXPECT_FALSE(d.actSelecionar->isEnabled());
  EXPECT_TRUE(Marcadas(g).empty());
  ClicarCelula(g, linha, marca);
  d.actSelecionar->trigger();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.CodigoSistemaLocalizacao(), "LOC96703");
}

TEST_F(ImportaClientes, BuscaDeLocalizacaoVaziaAteFiltrarESoDaEmpresa) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  cliente::TfrmLocalizacaoBuscar d(programa.Principal.get());
  EXPECT_EQ(d.qryLocalizacoes().QuantidadeRegistros(), 0);
  EXPECT_FALSE(d.actSelecionar->isEnabled());
  EXPECT_EQ(d.DescricaoLocalizacao(), "");
  const struct {
    const char *codigo, *descricao, *contato;
    int linhas;
  } filtros[] = {
      {"", "padaria", "", 1},  // the other company's "PADARIA ALHEIA" is not the session's
      {"", "", "joão", 1},     {"LOC96703", "", "", 1},
      {"LOC96704", "", "", 0}, {"", "padaria'", "", 0},  // a quote is part of the value
  };
  for (const auto& f : filtros) {
    d.edtCodigo->setText(f.codigo);
    d.edtDescricao->setText(QString::fromUtf8(f.descricao));
    d.edtContato->setText(QString::fromUtf8(f.contato));
    d.actFiltrar->trigger();
    EXPECT_EQ(d.qryLocalizacoes().QuantidadeRegistros(), f.linhas) << f.codigo << f.descricao << f.contato;
  }
  d.edtCodigo->setText("LOC96703");
  d.edtDescricao->clear();
  d.edtContato->clear();
  d.actFiltrar->trigger();
  ASSERT_EQ(d.qryLocalizacoes().QuantidadeRegistros(), 1);
  d.AlternarSelecao(0);
  EXPECT_TRUE(d.actSelecionar->isEnabled());
  d.AlternarSelecao(0);  // the selected row again: no selection
  EXPECT_FALSE(d.actSelecionar->isEnabled());
  d.AlternarSelecao(0);
  d.actSelecionar->trigger();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.DescricaoLocalizacao(), "PADARIA CENTRAL");
  EXPECT_EQ(d.ContatoLocalizacao(), "JOÃO");
  EXPECT_EQ(d.TelefoneLocalizacao(), "(11) 3333 4444");
  EXPECT_EQ(d.CodigoSistemaLocalizacao(), "LOC96703");
  EXPECT_EQ(d.qryLocalizacoes().ValorCampo("LATITUDE").ComoInteiro(), -23550520);
  d.actLimpar->trigger();
  EXPECT_EQ(d.qryLocalizacoes().QuantidadeRegistros(), 0);
  EXPECT_TRUE(d.edtCodigo->text().isEmpty());
}

TEST_F(ImportaClientes, BuscaDeClientesSemPosicaoFiltroSelecaoEListagem) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  cliente::TfrmClienteBusca d(programa.Principal.get());
  d.qryClientes().DefinirParametro("CODIGOEMPRESA", 1);
  d.qryClientes().Abrir();
  d.Mostrar();
  {
    TRespondedor r;
    d.btnOkClick();
    EXPECT_EQ(r.Textos(), QStringList{"Selecione o Cliente"});
  }
  const struct {
    const char* filtro;
    const char* codigos;
    int64_t selecionado;  // 0: none
  } casos[] = {
      // By name; the positioned one and the one without a key are left out.
      {"BUSCA", "96722,96721", 0}, {"RUA DA", "96721", 96721},  // the address; one row left is selected
      {"BUS002", "96722", 96722},                               // the key, equal
      {"BUS003", "", 96722},                                    // a customer with a position is never listed
      {"BUSCA SEM", "", 96722},    {"BUSCA'", "", 96722},       // a quote is part of the value
  };
  for (const auto& c : casos) {
    d.edtFiltro->setText(c.filtro);
    d.FiltrarClientes();
    std::string codigos;
    for (d.qryClientes().Primeiro(); !d.qryClientes().Eof(); d.qryClientes().Proximo())
      codigos += (codigos.empty() ? "" : ",") + d.qryClientes().ValorCampo("CODIGO").ComoTexto();
    EXPECT_EQ(codigos, c.codigos) << c.filtro;
    EXPECT_EQ(d.Selecionado() ? d.Selecionado()->Codigo : 0, c.selecionado) << c.filtro;
  }
  EXPECT_EQ(d.Selecionado()->Nome, "BUSCA DOIS");
  EXPECT_EQ(d.MontarListagem(), nullptr);  // nothing shown: nothing to print
  d.edtFiltro->setText("BUSCA UM");
  d.FiltrarClientes();
  const auto listagem = d.MontarListagem();
  ASSERT_TRUE(listagem);
  EXPECT_EQ(listagem->NomeDocumento(), "Listagem - Busca Clientes");
  EXPECT_EQ(listagem->Dados().Titulo, "Clientes não georeferenciados");
  EXPECT_EQ(listagem->Dados().Colunas, (QStringList{"Chave", "Cidade", "Descrição", "Endereco", "UF"}));
  ASSERT_EQ(listagem->Dados().Linhas.size(), 1u);
  EXPECT_EQ(listagem->Dados().Linhas[0], (QStringList{"BUS001", "SANTOS", "BUSCA UM", "RUA DA BUSCA", "SP"}));
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Selecionado()->Codigo, 96721);
}

TEST_F(ImportaClientes, AreaDoClienteMacroSetorEDesmarcada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The owner's area table as the customer editor holds it: one row on a sector of the company.
  cliente::TfrmClienteAreas primeiro(programa.Principal.get());
  primeiro.Configurar(96711, nullptr, "C");
  primeiro.show();
  ASSERT_TRUE(Aguardar([&] { return primeiro.qrySetores().Ativa(); }));
  ASSERT_FALSE(primeiro.qrySetores().Vazia());
  ASSERT_GE(primeiro.qryMacroSetores().QuantidadeRegistros(), 1);
  primeiro.qrySetores().Primeiro();
  const int64_t setor = primeiro.qrySetores().ValorCampo("CODIGO").ComoInteiro();
  const int64_t macroDoSetor = primeiro.qrySetores().ValorCampo("CODIGOMACROSETOR").ComoInteiro();
  primeiro.reject();

  tabelas::Tabela areas("Clientes.BuscarArea");
  areas.CriarLocal({{.Nome = "CODIGO", .Tipo = tabelas::TipoCampo::Inteiro},
                    {.Nome = "CODIGOCLIENTE", .Tipo = tabelas::TipoCampo::Inteiro},
                    {.Nome = "CODIGOSETOR", .Tipo = tabelas::TipoCampo::Inteiro},
                    {.Nome = "CODIGOMACROSETOR", .Tipo = tabelas::TipoCampo::Inteiro},
                    {.Nome = "APAGADO", .Tipo = tabelas::TipoCampo::Texto, .Tamanho = 1}});
  areas.Acrescentar();
  areas.DefinirValor("CODIGO", 1);
  areas.DefinirValor("CODIGOCLIENTE", 96711);
  areas.DefinirValor("CODIGOSETOR", setor);
  areas.DefinirValor("CODIGOMACROSETOR", macroDoSetor);
  areas.DefinirValor("APAGADO", "F");
  areas.Gravar();

  auto linha = [](cliente::TfrmClienteAreas& d, const char* campo, int64_t valor) {
    auto& t = d.cdsInterface();
    int n = 0;
    for (t.Primeiro(); !t.Eof(); t.Proximo(), ++n)
      if (t.ValorCampo(campo).ComoInteiro() == valor) return n;
    return -1;
  };
  {
    // The sector found at show: the sectors' view; choosing a macro-sector stores sector 0.
    cliente::TfrmClienteAreas d(programa.Principal.get());
    d.Configurar(96711, &areas, "C");
    d.show();
    ASSERT_TRUE(Aguardar([&] { return d.qryMacroSetores().Ativa(); }));
    EXPECT_EQ(d.cbxFiltrarPor->currentText(), "SETOR");
    EXPECT_EQ(d.Selecao(), (cliente::TSelecaoArea{setor, macroDoSetor}));
    d.cbxFiltrarPor->setCurrentIndex(0);
    ASSERT_EQ(d.cdsInterface().QuantidadeRegistros(), d.qryMacroSetores().QuantidadeRegistros());
    const int m = linha(d, "CODIGOMACROSETOR", macroDoSetor);
    ASSERT_GE(m, 0);
    d.AlternarSelecao(m);
    EXPECT_EQ(d.Selecao(), (cliente::TSelecaoArea{0, macroDoSetor}));
    // Title clicks switch the order; the first row is current.
    const QString antes = d.Indice();
    d.OrdenarPor("DESCRICAO");
    EXPECT_NE(d.Indice(), antes);
    d.OrdenarPor("DESCRICAO");
    EXPECT_EQ(d.Indice(), antes);
    d.btnSalvarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(areas.QuantidadeRegistros(), 1);
  EXPECT_EQ(areas.ValorCampo("CODIGOSETOR").ComoInteiro(), 0);
  EXPECT_EQ(areas.ValorCampo("CODIGOMACROSETOR").ComoInteiro(), macroDoSetor);
  EXPECT_EQ(areas.ValorCampo("APAGADO").ComoTexto(), "F");
  {
    // The macro-sector found at show: clicking it again and saving marks the row deleted.
    cliente::TfrmClienteAreas d(programa.Principal.get());
    d.Configurar(96711, &areas, "C");
    d.show();
    ASSERT_TRUE(Aguardar([&] { return d.qryMacroSetores().Ativa(); }));
    EXPECT_EQ(d.cbxFiltrarPor->currentText(), "MACRO SETOR");
    d.AlternarSelecao(linha(d, "CODIGOMACROSETOR", macroDoSetor));
    EXPECT_EQ(d.Selecao(), cliente::TSelecaoArea{});
    d.btnSalvarClick();
  }
  EXPECT_EQ(areas.QuantidadeRegistros(), 1);
  EXPECT_EQ(areas.ValorCampo("APAGADO").ComoTexto(), "T");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
