// The companies' list end to end: CentralFrota's program block with the real main window against
// the process's shared PonteCliente on the demonstration database (loopback, Qt offscreen): it
// lists the session's company and the companies it manages, its actions wait for the
// company-registry lock, and the server deletes only a company the session's manages.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <fmt/format.h>

#include <deque>
#include <optional>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uNomesCores.h"
#include "cliente/cadastros/empresas/unEmpresaBrowse.h"
#include "cliente/cadastros/empresas/unEmpresaEdita.h"
#include "cliente/cadastros/empresas/uTesteEmail.h"
#include "cliente/comum/unFlags.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/cadastros/suporte_smtp.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmEmpresaBrowse;
using tabelas::Valor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class Empresas : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_empresas"; }
  bool PonteCompartilhada() const override { return true; }
  // The reload a save asks for is read where it goes: the processing server's topic.
  bool PonteComBroker() const override { return true; }
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(texto, {"UPDATE EMPRESAS SET APAGADO = 'F' WHERE CODIGO IN (9001, 9002)"});
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The lock's password is the known test password, kept as its hash.
    dat.GravarTexto("Seguranca", "SenhaCadastroEmpresas", kHash);
  }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    Executar(
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, CNPJ, ENDERECO_CIDADE, ENDERECO_UF, "
        "CODIGOINSTANCIA, ATIVA, APAGADO) VALUES (9001, 'TRANSPORTES GERIDA', 'GERIDA', '11.222.333/0001-81', "
        "'CAMPINAS', 'SP', 1, 'T', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, CODIGOINSTANCIA, ATIVA, APAGADO) VALUES "
        "(9002, 'TRANSPORTES ALHEIA', 'ALHEIA', 2, 'T', 'F') MATCHING (CODIGO)");
    // A second country with a state of its own, and a city of São Paulo's.
    Executar("UPDATE OR INSERT INTO PAISES (CODIGO, DESCRICAO) VALUES (9901, 'TERRA TESTE') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO ESTADOS (CODIGO, DESCRICAO, UF, CODIGOPAIS) VALUES (9901, 'Estado Teste', 'TX', "
        "9901) MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO) VALUES (9901, 9901, 'CIDADE TESTE') "
        "MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO) VALUES (9902, 25, 'VILA TESTE') "
        "MATCHING (CODIGO)");
  }
  TfrmEmpresaBrowse* AbrirLista() {
    QAction* item = programa.Principal->Item("Empresas");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    item->trigger();
    TfrmEmpresaBrowse* lista = nullptr;
    Aguardar([&] {
      lista = qobject_cast<TfrmEmpresaBrowse*>(programa.Principal->Formulario("frmEmpresaBrowse"));
      return lista && lista->tblLista().Ativa();
    });
    return lista;
  }
  static QStringList Apelidos(TfrmEmpresaBrowse* l) {
    QStringList r;
    auto& t = l->tblLista();
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r << QString::fromStdString(t.ValorNaLinha(n, t.IndiceCampo("APELIDO")).ComoTexto());
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(Empresas);

TEST_F(Empresas, ListaAEmpresaEAsQueElaGereAtrasDaTrava) {
  ASSERT_TRUE(Iniciar());
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Listagem de Empresas");
  EXPECT_EQ(Apelidos(lista), (QStringList{"DEMO", "GERIDA"}));
  QStringList titulos;
  for (int c : lista->ColunasVisiveis()) titulos << lista->Modelo().headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"Empresa", "CNPJ", "Cidade", "Estado", "Apelido"}));

  // The lock: cancelled or wrong, New says "Acesso Negado!"; a cancelled Delete says nothing.
  std::deque<std::optional<QString>> senhas{std::nullopt, QString("errada"), std::nullopt,
                                            QString::fromStdString(kSenha)};
  int pedidos = 0;
  lista->PedirSenha = [&]() -> std::optional<QString> {
    ++pedidos;
    auto s = senhas.front();
    senhas.pop_front();
    return s;
  };
  TRespondedor respondedor({"OK", "OK", "Sim"});
  lista->actNovo->trigger();
  lista->actNovo->trigger();
  ASSERT_TRUE(lista->tblLista().Localizar("APELIDO", {Valor("GERIDA")}));
  lista->actApagar->trigger();
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Acesso Negado!", "Acesso Negado!"}));
  EXPECT_EQ(Texto("SELECT APAGADO FROM EMPRESAS WHERE CODIGO = 9001"), "F");
  // The right password: the delete's own question, then the soft delete.
  ASSERT_TRUE(lista->tblLista().Localizar("APELIDO", {Valor("GERIDA")}));
  lista->actApagar->trigger();
  EXPECT_EQ(pedidos, 4);
  EXPECT_EQ(respondedor.Textos().value(2), "Deseja apagar o registro selecionado?");
  EXPECT_TRUE(Aguardar([&] { return Texto("SELECT APAGADO FROM EMPRESAS WHERE CODIGO = 9001") == "T"; }));
}

TEST_F(Empresas, OServidorNaoApagaUmaEmpresaQueNaoEhGerida) {
  ASSERT_TRUE(Iniciar());
  // A delete of another instance's company sent by a client that names it by its code.
  tabelas::Tabela t("Empresas.Browse", cliente::ServicosListas().ObterFonte());
  t.Abrir();
  auto pacote = t.ParaPacote();
  std::vector<Valor> linha(pacote.Campos.size());
  linha[t.IndiceCampo("CODIGO")] = Valor(9002);
  linha[t.IndiceCampo("APELIDO")] = Valor("ALHEIA");
  pacote.Linhas = {linha};
  t.Fechar();
  t.CarregarPacote(pacote);
  ASSERT_TRUE(t.Localizar("CODIGO", {Valor(9002)}));
  t.Excluir();
  EXPECT_ANY_THROW(t.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT APAGADO FROM EMPRESAS WHERE CODIGO = 9002"), "F");
  EXPECT_EQ(Texto("SELECT APAGADO FROM EMPRESAS WHERE CODIGO = 1"), "F");
}

// The editor's tables name the edited company by EMPRESA or CODIGO_EMPRESA: the server opens and
// writes them only for the session's company and the companies it manages.
TEST_F(Empresas, AsTabelasDoEditorAlcancamSoAsEmpresasGeridas) {
  ASSERT_TRUE(Iniciar());
  auto fonte = cliente::ServicosListas().ObterFonte();
  struct Caso {
    const char* tabela;
    const char* parametro;
  };
  for (const Caso& c :
       {Caso{"Empresas.Edita", "EMPRESA"}, Caso{"Empresas.EmpresasTecnologias", "EMPRESA"},
        Caso{"Empresas.EmpresasAutorizadas", "EMPRESA"}, Caso{"Empresas.AliasTabelas", "CODIGO_EMPRESA"},
        Caso{"Empresa.DispositivosContratados", "EMPRESA"}}) {
    SCOPED_TRACE(c.tabela);
    tabelas::Tabela gerida(c.tabela, fonte);
    gerida.DefinirParametro(c.parametro, Valor(9001));
    EXPECT_NO_THROW(gerida.Abrir());
    tabelas::Tabela alheia(c.tabela, fonte);
    alheia.DefinirParametro(c.parametro, Valor(9002));
    EXPECT_ANY_THROW(alheia.Abrir());
  }

  // An alias written for a company the session does not manage is refused, nothing stored.
  Executar("DELETE FROM EMPRESAS_ALIASTABELAS WHERE CODIGO_EMPRESA IN (9001, 9002)");
  for (int empresa : {9002, 9001}) {
    tabelas::Tabela alias("Empresas.AliasTabelas", fonte);
    alias.DefinirParametro("CODIGO_EMPRESA", Valor(9001));
    alias.Abrir();
    alias.Acrescentar();
    alias.DefinirValor("CODIGO_EMPRESA", Valor(empresa));
    alias.DefinirValor("TABELA", Valor("VEICULOS"));
    alias.DefinirValor("DESCRICAO", Valor("FROTA"));
    alias.Gravar();
    if (empresa == 9002)
      EXPECT_ANY_THROW(alias.AplicarAtualizacoes());
    else
      EXPECT_NO_THROW(alias.AplicarAtualizacoes());
  }
  EXPECT_EQ(Texto("SELECT LIST(CODIGO_EMPRESA) FROM EMPRESAS_ALIASTABELAS WHERE CODIGO_EMPRESA IN (9001, 9002)"),
            "9001");
}

// The mail and ERP passwords are secret: never fetched, kept when the edit is left empty,
// written when typed; the record's instance cannot be moved by the client.
TEST_F(Empresas, AsSenhasDaEmpresaNuncaVoltamEVaziasNaoApagam) {
  ASSERT_TRUE(Iniciar());
  Executar(
      "UPDATE EMPRESAS SET SENHA_EMAIL = 'segredo-smtp', SENHA_DATASUL = 'segredo-erp', CODIGOINSTANCIA = 1 "
      "WHERE CODIGO = 9001");
  tabelas::Tabela t("Empresas.Edita", cliente::ServicosListas().ObterFonte());
  t.DefinirParametro("EMPRESA", Valor(9001));
  t.Abrir();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.ValorCampo("SENHA_EMAIL").ComoTexto(), "");
  EXPECT_EQ(t.ValorCampo("SENHA_DATASUL").ComoTexto(), "");
  EXPECT_EQ(t.ValorCampo("APELIDO").ComoTexto(), "GERIDA");
  t.Editar();
  t.DefinirValor("RAZAOSOCIAL", Valor("GERIDA LTDA"));
  t.DefinirValor("SENHA_DATASUL", Valor("nova-erp"));
  t.DefinirValor("CODIGOINSTANCIA", Valor(2));
  t.Gravar();
  ASSERT_NO_THROW(t.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT RAZAOSOCIAL || '|' || SENHA_EMAIL || '|' || SENHA_DATASUL || '|' || CODIGOINSTANCIA "
                  "FROM EMPRESAS WHERE CODIGO = 9001"),
            "GERIDA LTDA|segredo-smtp|nova-erp|1");
}

// The editor opened on a record (0: a new company), its data loaded.
std::unique_ptr<cliente::TfrmEmpresaEdita> AbrirEditor(int codigo, int modo) {
  auto ed = std::make_unique<cliente::TfrmEmpresaEdita>(nullptr, codigo, QVariantList{}, modo);
  ed->show();
  EXPECT_TRUE(Aguardar([&] { return ed->qryEmpresas().Ativa() && ed->cmbPais->count() > 1; }));
  return ed;
}

// A text typed into a bound edit (the edit writes its field as the user's typing does).
void Digitar(QLineEdit* e, const QString& texto) {
  e->setText(texto);
  emit e->textEdited(texto);
}

// A save that must go through without a message.
void Salvar(cliente::TfrmEmpresaEdita& ed) {
  TRespondedor r;
  ed.actGravarExecute();
  EXPECT_TRUE(ed.Salvou) << r.Textos().join("|").toStdString();
}

void Preencher(cliente::TfrmEmpresaEdita& ed, const QString& nome, const QString& apelido, const QString& cnpj) {
  ed.edtNome->setText(nome);
  emit ed.edtNome->textEdited(nome);
  ed.edtApelido->setText(apelido);
  emit ed.edtApelido->textEdited(apelido);
  ed.edtCNPJ->setText(cnpj);
  ed.cmbPais->setCurrentIndex(ed.cmbPais->findText("BRASIL"));
}

TEST_F(Empresas, UmaEmpresaNovaNasceSobAEmpresaDaSessaoEOsErrosDoCadastroSaoRecusados) {
  ASSERT_TRUE(Iniciar());
  Executar("UPDATE EMPRESAS SET APAGADO = 'T', APELIDO = NULL, DESCRICAO = NULL WHERE APELIDO = 'ALFA'");
  struct Caso {
    const char* apelido;
    const char* cnpj;
    const char* mensagem;
  };
  for (const Caso& c :
       {Caso{"ALFA", "11111111111111", "CNPJ informado não é valido"},
        Caso{"DEMO", "11.222.333/0001-81",
             "Já existe uma Empresa com o Apelido informado! Por favor altere o Apelido."},
        Caso{"DEMO", "11111111111111", "Já existe uma Empresa com o Apelido informado! Por favor altere o Apelido."},
        Caso{"", "11.222.333/0001-81", "O campo \"Apelido\" deve ser preenchido!"}}) {
    SCOPED_TRACE(c.mensagem);
    auto ed = AbrirEditor(0, 0);
    Preencher(*ed, "TRANSPORTES ALFA", c.apelido, c.cnpj);
    TRespondedor r({"OK"});
    ed->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem});
    EXPECT_FALSE(ed->Salvou);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM EMPRESAS WHERE DESCRICAO = 'TRANSPORTES ALFA'"), "0");

  // The session's company's stop-point scale, which a new company copies.
  for (const char* linha : {"9801, 1, 0, 100, '00:05'", "9802, 1, 100, 500, '00:10'"})
    Executar(
        fmt::format("UPDATE OR INSERT INTO EMPRESAS_PONTOS_PARADA (CODIGO, CODIGOEMPRESA, DISTANCIA_MINIMA, "
                    "DISTANCIA_MAXIMA, INTERVALO) VALUES ({}) MATCHING (CODIGO)",
                    linha));
  const auto escala = [&](const std::string& empresa) {
    return Texto(
        "SELECT LIST(R, ',') FROM (SELECT CAST(DISTANCIA_MINIMA AS INTEGER) || '-' || CAST(DISTANCIA_MAXIMA "
        "AS INTEGER) || '@' || INTERVALO AS R FROM EMPRESAS_PONTOS_PARADA WHERE CODIGOEMPRESA = " +
        empresa + " ORDER BY INTERVALO, DISTANCIA_MINIMA)");
  };
  auto ed = AbrirEditor(0, 0);
  EXPECT_GE(ed->qryEscalaPontosParada().QuantidadeRegistros(), 2);
  Preencher(*ed, "TRANSPORTES ALFA", "ALFA", "11.222.333/0001-81");
  // Raising the first compression level lifts the others with it.
  ed->spinNivel[0]->setValue(100);
  EXPECT_EQ(ed->spinNivel[3]->value(), 100);
  ed->spinNivel[3]->setValue(50);
  EXPECT_EQ(ed->spinNivel[0]->value(), 50);
  ed->spinNivel[0]->setValue(5);
  ed->spinNivel[1]->setValue(10);
  ed->spinNivel[2]->setValue(25);
  ASSERT_TRUE(brokerPonte);
  teste_cli::OuvinteServidor processos(*brokerPonte, "ServidorProcessos");
  TRespondedor r;
  ed->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_TRUE(ed->Salvou);
  // The processing server is told to reload the companies' mail settings.
  EXPECT_TRUE(Aguardar([&] { return processos.Contar("AtualizarEmails") >= 1; }));
  // Its administrator user type has the managing company's administrator profiles.
  const auto perfis = [&](const std::string& empresa) {
    return Texto(
        "SELECT LIST(P.CODIGOPERFIL) FROM (SELECT P.CODIGOPERFIL FROM PERMISSOES P JOIN TIPOS_USUARIOS T "
        "ON T.CODIGO = P.CODIGOTIPOUSUARIO WHERE T.CODIGOEMPRESA = " +
        empresa + " AND T.DESCRICAO = 'ADMINISTRADOR' AND T.NIVEL_ACESSO = 0 ORDER BY 1) P");
  };
  EXPECT_NE(perfis("1"), "");
  EXPECT_EQ(perfis("(SELECT CODIGO FROM EMPRESAS WHERE APELIDO = 'ALFA' AND APAGADO = 'F')"), perfis("1"));
  EXPECT_EQ(Texto("SELECT E.CODIGOINSTANCIA || '|' || E.TIPOEMPRESA || '|' || E.COMPRESSAO_NIVEL1 || ',' || "
                  "E.COMPRESSAO_NIVEL2 || ',' || E.COMPRESSAO_NIVEL3 || ',' || E.COMPRESSAO_NIVEL4 || '|' || "
                  "P.DESCRICAO FROM EMPRESAS E JOIN PAISES P ON P.CODIGO = E.CODIGOPAIS WHERE E.APELIDO = 'ALFA' "
                  "AND E.APAGADO = 'F'"),
            "1|GR|5,10,25,50|BRASIL");
  const std::string padrao = escala("1");
  EXPECT_NE(padrao.find("0-100@00:05"), std::string::npos) << padrao;
  EXPECT_NE(padrao.find("100-500@00:10"), std::string::npos) << padrao;
  EXPECT_EQ(escala("(SELECT CODIGO FROM EMPRESAS WHERE APELIDO = 'ALFA' AND APAGADO = 'F')"), padrao);
}

TEST_F(Empresas, OLogotipoEhJpgOuBmpDeAte100kb) {
  ASSERT_TRUE(Iniciar());
  auto ed = AbrirEditor(9001, 1);
  QTemporaryDir pasta;
  auto arquivo = [&](const QString& nome, int tamanho) {
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(tamanho, 'x'));
    return caminho;
  };
  struct Caso {
    QString nome;
    int tamanho;
    bool aceito;
    QString mensagem;
  };
  for (const Caso& c :
       {Caso{"limite.jpg", 102400, true, {}},
        Caso{"grande.JPEG", 102401, false, "O tamanho máximo permitido para o logotipo é de 100kb"},
        Caso{"figura.png", 10, false, "Apenas imagens JPG e BMP são aceitas"}, Caso{"figura.bmp", 10, true, {}}}) {
    SCOPED_TRACE(c.nome.toStdString());
    TRespondedor r({"OK"});
    EXPECT_EQ(ed->CarregarLogotipo(arquivo(c.nome, c.tamanho)), c.aceito);
    EXPECT_EQ(r.Textos(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
  }
  EXPECT_EQ(ed->qryEmpresas().ValorCampo("LOGOTIPO_FORMATO").ComoTexto(), "BMP");
}

// Saving another company than the session's own leaves the session's Google key alone.
TEST_F(Empresas, EditarOutraEmpresaNaoMudaAChaveGoogleDaSessao) {
  ASSERT_TRUE(Iniciar());
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 1, CHAVEGOOGLE = NULL, CNPJ = NULL WHERE CODIGO = 9001");
  auto* m = cliente::ServicosListas().Modulo;
  ASSERT_TRUE(m && m->UsuarioLogado());
  const std::string antes = m->UsuarioLogado()->ChaveGoogle;
  const bool datasul = m->UsuarioLogado()->UsarDatasul;
  const std::string pais = m->PaisEmpresa(), sensor = m->SensorColuna(1);
  auto ed = AbrirEditor(9001, 1);
  ed->chkGoogle->setChecked(true);
  Digitar(ed->edtChaveGoogle, "CHAVE-DA-GERIDA");
  ed->chkUsarDatasul->setChecked(!datasul);
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("TERRA TESTE"));
  Digitar(ed->edtSensor[0][0], "PORTA");
  Salvar(*ed);
  EXPECT_EQ(Texto("SELECT CHAVEGOOGLE || '|' || USAR_DATASUL || '|' || SENSOR1_COLUNA FROM EMPRESAS WHERE CODIGO = "
                  "9001"),
            std::string("CHAVE-DA-GERIDA|") + (datasul ? "F" : "T") + "|PORTA");
  // The session keeps its own company's key, Datasul flag, country and sensor caption.
  EXPECT_EQ(m->UsuarioLogado()->ChaveGoogle, antes);
  EXPECT_EQ(m->UsuarioLogado()->UsarDatasul, datasul);
  EXPECT_EQ(m->PaisEmpresa(), pais);
  EXPECT_EQ(m->SensorColuna(1), sensor);
}

// "Pesquisar Endereço": a country lists its states; "Usar cidade padrão" asks for a country
// first, then lists the chosen state's cities; the save asks for the state and the city and
// stores the city, which the editor shows again with its state; unticked, no city is stored.
TEST_F(Empresas, PesquisarEnderecoPaisEstadoECidadePadrao) {
  ASSERT_TRUE(Iniciar());
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 0, CIDADE_PADRAO = 0, CNPJ = NULL WHERE CODIGO = 9001");
  auto itens = [](QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  };
  auto ed = AbrirEditor(9001, 1);
  EXPECT_FALSE(ed->chkUsarPadrao->isChecked());
  EXPECT_FALSE(ed->cmbEstados->isEnabled());
  {
    TRespondedor r({"OK"});
    ed->chkUsarPadrao->click();
    EXPECT_EQ(r.Textos(), QStringList{"Para utilizar a opção \"Usar Cidade Padrão\" é necessário primeiramente "
                                      "preencher o campo \"País\"."});
    EXPECT_FALSE(ed->chkUsarPadrao->isChecked());
  }
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("TERRA TESTE"));
  EXPECT_EQ(itens(ed->cmbEstados), QStringList{"TX"});
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("BRASIL"));
  EXPECT_EQ(ed->cmbEstados->count(), std::stoi(Texto("SELECT COUNT(*) FROM ESTADOS WHERE CODIGOPAIS = 1")));
  EXPECT_FALSE(itens(ed->cmbEstados).contains("TX"));
  ed->chkUsarPadrao->click();
  ASSERT_TRUE(ed->chkUsarPadrao->isChecked());
  EXPECT_TRUE(ed->cmbEstados->isEnabled());
  EXPECT_EQ(ed->cmbCidades->count(), 0);
  struct Caso {
    const char* uf;
    int cidade;
    const char* mensagem;
  };
  for (const Caso& c :
       {Caso{nullptr, 0, "Após marcada a opção \"Usar Cidade Padrão\" o preenchimento do campo Estado é obrigatório."},
        Caso{"SP", 0, "Após marcada a opção \"Usar Cidade Padrão\" o preenchimento do campo Cidade é obrigatório."}}) {
    SCOPED_TRACE(c.mensagem);
    if (c.uf) ed->cmbEstados->setCurrentIndex(ed->cmbEstados->findText(c.uf));
    ed->pgcEmpresa->setCurrentIndex(0);
    TRespondedor r({"OK"});
    ed->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem});
    EXPECT_FALSE(ed->Salvou);
    EXPECT_EQ(ed->pgcEmpresa->currentIndex(), 6);
  }
  // São Paulo's cities only.
  EXPECT_EQ(ed->cmbCidades->count(), std::stoi(Texto("SELECT COUNT(*) FROM CIDADES WHERE CODIGOESTADO = 25")));
  EXPECT_FALSE(itens(ed->cmbCidades).contains("CIDADE TESTE"));
  ed->cmbCidades->setCurrentIndex(ed->cmbCidades->findData(9902));
  Salvar(*ed);
  EXPECT_EQ(Texto("SELECT CODIGOPAIS || '|' || CIDADE_PADRAO FROM EMPRESAS WHERE CODIGO = 9001"), "1|9902");

  auto outra = AbrirEditor(9001, 1);
  EXPECT_TRUE(outra->chkUsarPadrao->isChecked());
  EXPECT_EQ(outra->cmbEstados->currentText(), "SP");
  EXPECT_EQ(outra->cmbCidades->currentData().toInt(), 9902);
  outra->chkUsarPadrao->click();
  EXPECT_EQ(outra->cmbEstados->currentIndex(), -1);
  EXPECT_FALSE(outra->cmbCidades->isEnabled());
  Salvar(*outra);
  EXPECT_EQ(Texto("SELECT CIDADE_PADRAO FROM EMPRESAS WHERE CODIGO = 9001"), "0");
}

// The sensor texts (empty ones become their defaults), the BUS settings (times as fractions of a
// day, spins within their ranges) and the Datasul and Chrome boxes are stored and shown again.
TEST_F(Empresas, SensoresBusEDatasulVoltamComoForamGravados) {
  ASSERT_TRUE(Iniciar());
  Executar(
      "UPDATE EMPRESAS SET CODIGOPAIS = 1, CIDADE_PADRAO = 0, CNPJ = NULL, SENSOR1_COLUNA = NULL, SENSOR2_ATIVO = "
      "NULL, SENSOR3_INATIVO = NULL, USAR_DATASUL = 'F', USAR_CHROME = 'F', CHAVE_DATASUL = NULL, "
      "BUS_TOLERANCIA_CHEG_ADIANTADA = NULL, BUS_HORA_DEL_LINHAS_FINALIZADAS = NULL, BUS_PERCENTUAL_CALC_PREVISAO = "
      "NULL, BUS_COMBOIO_TOLER_DISTANCIA_MET = NULL WHERE CODIGO = 9001");
  auto hora = [](cliente::TfrmEmpresaEdita& ed, const std::string& campo) -> QTimeEdit* {
    for (auto& [c, h] : ed.HorasBus)
      if (c == campo) return h;
    return nullptr;
  };
  auto numero = [](cliente::TfrmEmpresaEdita& ed, const std::string& campo) -> QSpinBox* {
    for (auto& [c, n] : ed.NumerosBus)
      if (c == campo) return n;
    return nullptr;
  };
  auto ed = AbrirEditor(9001, 1);
  ASSERT_TRUE(hora(*ed, "BUS_TOLERANCIA_CHEG_ADIANTADA") && numero(*ed, "BUS_PERCENTUAL_CALC_PREVISAO"));
  EXPECT_EQ(ed->edtSensor[1][1]->maxLength(), 20);
  Digitar(ed->edtSensor[1][1], "ABERTA");
  hora(*ed, "BUS_TOLERANCIA_CHEG_ADIANTADA")->setTime(QTime(0, 15));
  numero(*ed, "BUS_PERCENTUAL_CALC_PREVISAO")->setValue(150);
  numero(*ed, "BUS_COMBOIO_TOLER_DISTANCIA_MET")->setValue(250);
  ed->chkUsarDatasul->setChecked(true);
  ed->chkUsarChrome->setChecked(true);
  Digitar(ed->edtChaveDatasul, "CH-1");
  Salvar(*ed);
  EXPECT_EQ(
      Texto(
          "SELECT SENSOR1_COLUNA || '|' || SENSOR2_ATIVO || '|' || SENSOR3_INATIVO || '|' || USAR_DATASUL || "
          "USAR_CHROME || '|' || CHAVE_DATASUL || '|' || CAST(BUS_TOLERANCIA_CHEG_ADIANTADA * 1440 AS "
          "INTEGER) || '|' || CAST(BUS_PERCENTUAL_CALC_PREVISAO AS INTEGER) || '|' || "
          "BUS_COMBOIO_TOLER_DISTANCIA_MET || '|' || IIF(BUS_HORA_DEL_LINHAS_FINALIZADAS IS NULL, 'nulo', 'hora') FROM "
          "EMPRESAS WHERE CODIGO = 9001"),
      "Sensor 1|ABERTA|Desligado|TT|CH-1|15|100|250|nulo");
  auto outra = AbrirEditor(9001, 1);
  EXPECT_EQ(outra->edtSensor[1][1]->text(), "ABERTA");
  EXPECT_EQ(hora(*outra, "BUS_TOLERANCIA_CHEG_ADIANTADA")->time(), QTime(0, 15));
  EXPECT_EQ(numero(*outra, "BUS_COMBOIO_TOLER_DISTANCIA_MET")->value(), 250);
  EXPECT_TRUE(outra->chkUsarDatasul->isChecked());
  EXPECT_TRUE(outra->chkUsarChrome->isChecked());
  // Pictures of the preferences and bus tabs for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    for (auto [aba, nome] : {std::pair{6, "empresa_preferencias"}, std::pair{7, "empresa_bus"}}) {
      outra->pgcEmpresa->setCurrentIndex(aba);
      outra->grab().save(destino + "/" + nome + ".png");
    }
}

// The alarm colours: the samples show the user's colours while the company has none; a choice is
// stored as the colour text the other screens read and redraws its sample, a cancelled dialog
// changes nothing; the session takes the colours of its own company only once its save went
// through, not when a check refuses it.
TEST_F(Empresas, CoresDosAlarmesGravadasComoTextoESoNaSessaoDepoisDoSalvar) {
  ASSERT_TRUE(Iniciar());
  auto* m = cliente::ServicosListas().Modulo;
  ASSERT_TRUE(m && m->UsuarioLogado());
  const int propria = m->CodigoEmpresa();
  Executar(
      fmt::format("UPDATE EMPRESAS SET CODIGOPAIS = 1, CIDADE_PADRAO = 0, CNPJ = NULL, ALARMENIVELALTO = NULL, "
                  "ALARMENIVELMEDIO = NULL, ALARMENIVELBAIXO = NULL WHERE CODIGO = {}",
                  propria));
  const auto* u = m->UsuarioLogado();
  const std::string alto = u->AlarmeNivelAlto, medio = u->AlarmeNivelMedio, baixo = u->AlarmeNivelBaixo;
  auto amostra = [](cliente::TfrmEmpresaEdita& ed, int n) {
    return ed.imgAlarme[n]->pixmap().toImage().pixelColor(ed.imgAlarme[n]->width() / 2, ed.imgAlarme[n]->height() / 2);
  };
  auto ed = AbrirEditor(propria, 1);
  EXPECT_EQ(amostra(*ed, 0), cliente::CorDoValorCor(*cliente::ValorDoTextoCor(alto)));
  EXPECT_EQ(amostra(*ed, 2), cliente::CorDoValorCor(*cliente::ValorDoTextoCor(baixo)));
  std::deque<std::optional<QColor>> escolhas{QColor(0x40, 0x80, 0xC0), QColor(Qt::green), std::nullopt};
  ed->EscolherCor = [&](const QColor&) {
    auto c = escolhas.front();
    escolhas.pop_front();
    return c;
  };
  ed->btnAlarmesAltos->click();
  ed->btnAlarmesMedios->click();
  ed->bsSkinSpeedButton1->click();
  auto campo = [&](const char* c) { return ed->qryEmpresas().ValorCampo(c); };
  EXPECT_EQ(campo("ALARMENIVELALTO").ComoTexto(), "$00C08040");
  EXPECT_EQ(campo("ALARMENIVELMEDIO").ComoTexto(), "clLime");
  EXPECT_TRUE(campo("ALARMENIVELBAIXO").Nulo() || campo("ALARMENIVELBAIXO").ComoTexto().empty());
  EXPECT_EQ(amostra(*ed, 0), QColor(0x40, 0x80, 0xC0));
  EXPECT_EQ(amostra(*ed, 1), QColor(Qt::green));
  // A check refuses the save: the session keeps its colours.
  const QString nome = ed->edtNome->text();
  ed->edtNome->clear();
  emit ed->edtNome->textEdited("");
  {
    TRespondedor r({"OK"});
    ed->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{"O campo \"Nome\" deve ser preenchido"});
  }
  EXPECT_EQ(u->AlarmeNivelAlto, alto);
  Digitar(ed->edtNome, nome);
  Salvar(*ed);
  EXPECT_EQ(Texto(fmt::format("SELECT ALARMENIVELALTO || '|' || ALARMENIVELMEDIO || '|' || "
                              "COALESCE(ALARMENIVELBAIXO, '-') FROM EMPRESAS WHERE CODIGO = {}",
                              propria)),
            "$00C08040|clLime|-");
  EXPECT_EQ(u->AlarmeNivelAlto, "$00C08040");
  EXPECT_EQ(u->AlarmeNivelMedio, "clLime");
  EXPECT_EQ(u->AlarmeNivelBaixo, baixo);
  // The other tests' session colours.
  std::string sensores[3][3];
  for (int n = 0; n < 3; ++n)
    sensores[n][0] = m->SensorColuna(n + 1), sensores[n][1] = m->SensorAtivo(n + 1),
    sensores[n][2] = m->SensorInativo(n + 1);
  m->DefinirValoresEmpresa(alto, medio, baixo, u->ChaveGoogle, m->PaisEmpresa(), sensores);
  Executar(
      fmt::format("UPDATE EMPRESAS SET ALARMENIVELALTO = NULL, ALARMENIVELMEDIO = NULL WHERE CODIGO = {}", propria));
}

// "Testar Conexão" with the typed settings against local SMTP servers (loopback, a certificate
// the test trusts): over STARTTLS both test addresses get the message and the method that
// connected is stored with the save; a server without STARTTLS never sees the login, and one that
// is down fails the same way.
TEST_F(Empresas, TestarConexaoEnviaAsDuasCaixasEGuardaOMetodo) {
  ASSERT_TRUE(Iniciar());
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 1, CIDADE_PADRAO = 0, CNPJ = NULL, METODO_SSL = NULL WHERE CODIGO = 9001");
  const auto pasta = teste::PastaTemporaria("cli_empresas_smtp");
  ASSERT_TRUE(teste_smtp::CriarCertificado(pasta));
  teste_smtp::TServidorSmtp starttls, plano;
  ASSERT_TRUE(starttls.Iniciar(pasta, "starttls", "envio@teste.local", "Senha-Mista9"));
  ASSERT_TRUE(plano.Iniciar(pasta, "plano", "envio@teste.local", "Senha-Mista9"));
  auto ed = AbrirEditor(9001, 1);
  ed->ArquivoCA = (pasta / "cert.pem").string();
  auto testar = [&](int porta) {
    Digitar(ed->edtPortaEmail, QString::number(porta));
    TRespondedor r({"OK"});
    ed->btnTestarConexao->click();
    return r.Textos();
  };
  {
    TRespondedor r({"OK"});
    ed->btnTestarConexao->click();
    EXPECT_EQ(r.Textos(), QStringList{"O campo \"e-mail de teste\" precisa ser preenchido."});
  }
  Digitar(ed->edtServidorEmail, "127.0.0.1");
  ed->chkAutenticacao->setChecked(true);
  ed->chkSSL->setChecked(false);
  Digitar(ed->edtUsuarioEmail, "envio@teste.local");
  Digitar(ed->edtSenhaEmail, "Senha-Mista9");
  Digitar(ed->edtEmail, "envio@teste.local");
  Digitar(ed->edtEmailTeste, "um@teste.local; dois@teste.local");
  EXPECT_EQ(testar(starttls.Porta), QStringList{"E-mail enviado com Sucesso."});
  EXPECT_EQ(starttls.Mensagens(), "UM@TESTE.LOCAL,DOIS@TESTE.LOCAL|" + cliente::AssuntoTesteEmail() +
                                      "|Configuração Realizada com Sucesso!\n");
  EXPECT_EQ(starttls.Logins(), "tls\n");
  EXPECT_EQ(testar(plano.Porta), QStringList{"Falha na Conexão - Servidor SMTP"});
  EXPECT_EQ(plano.Logins(), "");
  EXPECT_EQ(plano.Mensagens(), "");
  const int parado = starttls.Porta;
  starttls.Parar();
  EXPECT_EQ(testar(parado), QStringList{"Falha na Conexão - Servidor SMTP"});
  EXPECT_EQ(ed->qryEmpresas().ValorCampo("METODO_SSL").ComoTexto(), "sslvSSLv23");
  Salvar(*ed);
  EXPECT_EQ(Texto("SELECT METODO_SSL FROM EMPRESAS WHERE CODIGO = 9001"), "sslvSSLv23");
}

// The key filters: the CNPJ and the CEP take digits only (backspace is discarded too), the UF
// letters and backspace only; what is typed otherwise never reaches the record.
TEST_F(Empresas, FiltrosDeTeclasDoCnpjCepEUf) {
  ASSERT_TRUE(Iniciar());
  auto ed = AbrirEditor(0, 0);
  ed->activateWindow();
  struct Caso {
    QLineEdit* edit;
    const char* teclas;
    QString esperado;
  };
  for (const Caso& c : {Caso{ed->edtUF, "1A", "A"}, Caso{ed->edtCEP, "13a0-8", "1308"}}) {
    SCOPED_TRACE(c.teclas);
    c.edit->setFocus();
    c.edit->clear();
    QTest::keyClicks(c.edit, c.teclas);
    QTest::keyClick(c.edit, Qt::Key_Backspace);
    // Backspace: the UF loses its letter, the CEP keeps its digits.
    EXPECT_EQ(c.edit->text(), c.edit == ed->edtUF ? QString() : c.esperado);
  }
  ed->edtUF->clear();
  QTest::keyClicks(ed->edtUF, "s1p");
  EXPECT_EQ(ed->edtUF->text(), "SP");
  ed->edtCNPJ->setFocus();
  ed->edtCNPJ->setCursorPosition(0);
  QTest::keyClicks(ed->edtCNPJ, "1a1b2");
  QString digitos;
  for (QChar ch : ed->edtCNPJ->text())
    if (ch.isDigit()) digitos += ch;
  EXPECT_EQ(digitos, "112");
}

// The lists' grids show the lists' names, never their codes.
TEST_F(Empresas, AsGradesDoEditorNaoMostramCodigos) {
  ASSERT_TRUE(Iniciar());
  auto ed = AbrirEditor(9001, 1);
  int vistas = 0;
  for (auto* v : ed->findChildren<QTableView*>()) {
    auto* modelo = v->model();
    ASSERT_TRUE(modelo);
    for (int c = 0; c < modelo->columnCount(); ++c) {
      if (v->isColumnHidden(c)) continue;
      ++vistas;
      const auto& campo = static_cast<cliente::ModeloTabela*>(modelo)->Campo(c);
      EXPECT_FALSE(campo.startsWith("CODIGO")) << campo.toStdString();
    }
  }
  EXPECT_GT(vistas, 0);
}

// Ticking "Habilitar Google Maps" asks for the warning: Cancel unticks it and keeps the map choice
// hidden, OK shows it on "Google" with the key's edit; unticking clears the stored key.
TEST_F(Empresas, HabilitarGoogleMapsPedeOAvisoEDesmarcarApagaAChave) {
  ASSERT_TRUE(Iniciar());
  Executar(
      "UPDATE EMPRESAS SET CODIGOPAIS = 1, CHAVEGOOGLE = 'CHAVE-ANTIGA', MAPA_INICIAL = 'MAPLINK', CNPJ = "
      "NULL WHERE CODIGO = 9001");
  auto ed = AbrirEditor(9001, 1);
  EXPECT_TRUE(ed->chkGoogle->isChecked());
  EXPECT_EQ(ed->cmbMapaInicial->currentText(), "MapLink");
  {
    TRespondedor r;
    ed->chkGoogle->click();
    EXPECT_TRUE(r.Textos().isEmpty());
  }
  EXPECT_FALSE(ed->chkGoogle->isChecked());
  EXPECT_TRUE(ed->edtChaveGoogle->text().isEmpty());
  EXPECT_FALSE(ed->cmbMapaInicial->isVisibleTo(ed.get()));
  const QString aviso =
      "Atenção! Ao habilitar o Google Maps a empresa está se responsabilizando em contratar o Google Maps para uso "
      "corporativo.";
  {
    TRespondedor r({"Cancelar"});
    ed->chkGoogle->click();
    EXPECT_EQ(r.Textos(), QStringList{aviso});
  }
  EXPECT_FALSE(ed->chkGoogle->isChecked());
  EXPECT_FALSE(ed->cmbMapaInicial->isVisibleTo(ed.get()));
  {
    TRespondedor r({"OK"});
    ed->chkGoogle->click();
    EXPECT_EQ(r.Textos(), QStringList{aviso});
  }
  EXPECT_TRUE(ed->chkGoogle->isChecked());
  EXPECT_TRUE(ed->cmbMapaInicial->isVisibleTo(ed.get()));
  EXPECT_TRUE(ed->lblMapaInicial->isVisibleTo(ed.get()));
  EXPECT_EQ(ed->cmbMapaInicial->currentText(), "Google");
  EXPECT_TRUE(ed->edtChaveGoogle->isEnabled());
  // A picture of the editor for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    ed->grab().save(destino + "/empresa_editor.png");
  // Unticked again: the save stores no key.
  ed->chkGoogle->click();
  Salvar(*ed);
  EXPECT_EQ(Texto("SELECT COALESCE(CHAVEGOOGLE, 'null') FROM EMPRESAS WHERE CODIGO = 9001"), "null");
}

TEST_F(Empresas, TecnologiasLiberadasEContratosDeDispositivos) {
  ASSERT_TRUE(Iniciar());
  Executar("DELETE FROM EMPRESAS_TECNOLOGIAS WHERE CODIGOEMPRESA = 9001");
  Executar("DELETE FROM EMPRESAS_DISP_CONTRATADOS WHERE CODIGO_EMPRESA = 9001");
  // A device type released to the managed company, with seven devices mounted on vehicles.
  Executar(
      "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APAGADO, INATIVO) VALUES "
      "(9701, 1, 'RASTREADOR TESTE', 'F', 'F') MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
      "(9701, 9001, 9701) MATCHING (CODIGO)");
  Executar("UPDATE OR INSERT INTO LOTES (CODIGO, CODIGOEMPRESA, APAGADO) VALUES (9701, 9001, 'F') MATCHING (CODIGO)");
  for (int n = 1; n <= 7; ++n) {
    Executar(
        fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
                    "VALUES ({0}, 9701, 9701, 'F') MATCHING (CODIGO)",
                    9700 + n));
    Executar(
        fmt::format("UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                    "REMOVIDO) VALUES ({0}, 1, {0}, 'F') MATCHING (CODIGO)",
                    9700 + n));
  }
  auto ed = AbrirEditor(9001, 1);
  // A technology moved in and back out leaves nothing; one moved in is stored with the company.
  ASSERT_FALSE(ed->qryTecnologiasDisponiveis().Vazia());
  const auto tecnologia = ed->qryTecnologiasDisponiveis().ValorCampo("CODIGO");
  ed->actLiberarExecute();
  ASSERT_TRUE(ed->qryTecnologiasLiberadas().Localizar("CODIGO", {tecnologia}));
  ed->actRemoverExecute();
  ASSERT_TRUE(ed->qryTecnologiasDisponiveis().Localizar("CODIGO", {tecnologia}));
  ed->actLiberarExecute();
  ASSERT_TRUE(ed->qryTecnologiasLiberadas().Localizar("CODIGO", {tecnologia}));
  ed->actRemoverExecute();
  // The grids follow the moves.
  const auto grades = ed->pgcEmpresa->widget(0)->findChildren<QTableView*>();
  ASSERT_EQ(grades.size(), 2);
  EXPECT_EQ(grades[0]->verticalHeader()->count(), ed->qryTecnologiasLiberadas().QuantidadeRegistros());
  EXPECT_EQ(grades[1]->verticalHeader()->count(), ed->qryTecnologiasDisponiveis().QuantidadeRegistros());

  // A contract below the mounted devices is refused; as many is accepted.
  ed->pgcEmpresa->setCurrentIndex(8);
  ed->cbTipoDispositivo->setCurrentIndex(ed->cbTipoDispositivo->findText("RASTREADOR TESTE"));
  ed->spinQuantidade->setValue(5);
  TRespondedor r({"OK"});
  ed->btnCadastrarClick();
  EXPECT_EQ(r.Textos(), QStringList{"Há 7 RASTREADOR TESTE já associados a veículos. Não é possível cadastrar 5."});
  ed->spinQuantidade->setValue(7);
  ed->btnCadastrarClick();
  EXPECT_EQ(ed->btnCadastrar->text(), "Alterar");
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 1, CNPJ = NULL, CHAVEGOOGLE = NULL WHERE CODIGO = 9001");
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("BRASIL"));
  ed->actGravarExecute();
  EXPECT_TRUE(ed->Salvou) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM EMPRESAS_TECNOLOGIAS WHERE CODIGOEMPRESA = 9001"), "0");
  EXPECT_EQ(Texto("SELECT LIST(QUANTIDADE_CONTRATADA) FROM EMPRESAS_DISP_CONTRATADOS WHERE CODIGO_EMPRESA = 9001 "
                  "AND CODIGO_TIPO_DISPOSITIVO = 9701"),
            "7");
}

// "Liberar Dispositivos" shows the released technology's device types, the company's in bold, and
// releases or withdraws one from its popup; "Liberar Flags" opens the flag screen in its company
// mode on the company's flags. What both changed is stored with the company.
TEST_F(Empresas, LiberarDispositivosEFlagsDeUmaTecnologia) {
  ASSERT_TRUE(Iniciar());
  Executar("DELETE FROM EMPRESAS_TECNOLOGIAS WHERE CODIGOEMPRESA = 9001");
  Executar("DELETE FROM EMPRESAS_TIPOSDISPOSITIVOS WHERE CODIGOEMPRESA = 9001 AND CODIGOTIPODISPOSITIVO > 9710");
  Executar("DELETE FROM FLAGS_EMPRESAS WHERE CODIGO_EMPRESA = 9001 AND CODIGO_FLAG = 9711");
  Executar(
      "UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, ENVIAR_PLANOVIAGEM, "
      "TEMPOREAL_INTELIGENTE, APAGADO) VALUES (9710, 'TEC LIBERACAO', '97', 'F', 'F', 'F') MATCHING (CODIGO)");
  for (const auto& [codigo, descricao] : {std::pair{9711, "TIPO A"}, std::pair{9712, "TIPO B"}})
    Executar(
        fmt::format("UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APAGADO, "
                    "INATIVO) VALUES ({}, 9710, '{}', 'F', 'F') MATCHING (CODIGO)",
                    codigo, descricao));
  Executar(
      "UPDATE OR INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
      "(9711, 9001, 9711) MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, "
      "TIPO, NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9710, 9710, 'NICHO L', '01', NULL, NULL, NULL, 'F', 'F') "
      "MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, "
      "TIPO, NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9712, 9710, 'SUB L', '0101', NULL, NULL, NULL, 'F', 'F') "
      "MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, "
      "TIPO, NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9711, 9710, 'FLAG L', '010101', 9, 0, 1, 'F', 'F') "
      "MATCHING (CODIGO)");
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 1, CNPJ = NULL, CHAVEGOOGLE = NULL WHERE CODIGO = 9001");
  auto ed = AbrirEditor(9001, 1);
  EXPECT_FALSE(ed->btnLiberarDispositivos->isEnabled());
  ASSERT_TRUE(ed->qryTecnologiasDisponiveis().Localizar("CODIGO", {Valor(9710)}));
  ed->actLiberarExecute();
  EXPECT_TRUE(ed->btnLiberarDispositivos->isEnabled());
  EXPECT_TRUE(ed->btnLiberarFlags->isEnabled());
  ASSERT_TRUE(ed->qryTecnologiasLiberadas().Localizar("CODIGO", {Valor(9710)}));
  // The grids show the lists, as their views know them: released first, then available.
  const auto grades = ed->pgcEmpresa->widget(0)->findChildren<QTableView*>();
  ASSERT_EQ(grades.size(), 2);
  EXPECT_EQ(grades[0]->verticalHeader()->count(), ed->qryTecnologiasLiberadas().QuantidadeRegistros());
  EXPECT_EQ(grades[1]->verticalHeader()->count(), ed->qryTecnologiasDisponiveis().QuantidadeRegistros());
  EXPECT_GT(grades[1]->verticalHeader()->count(), 0);
  EXPECT_GT(grades[1]->horizontalHeader()->count(), 0);
  {
    teste_cadastros::NoEditor<cliente::TfrmEmpresasDispositivos> d([](cliente::TfrmEmpresasDispositivos& d) {
      EXPECT_EQ(d.windowTitle(), "Liberação de Dispositivos");
      QTreeWidgetItem* raiz = d.trvDispositivos->topLevelItem(0);
      ASSERT_TRUE(raiz);
      EXPECT_EQ(raiz->text(0), "TEC LIBERACAO");
      EXPECT_TRUE(raiz->isExpanded());
      ASSERT_EQ(raiz->childCount(), 2);
      QTreeWidgetItem* a = raiz->child(0);
      QTreeWidgetItem* b = raiz->child(1);
      EXPECT_TRUE(a->font(0).bold());
      EXPECT_FALSE(b->font(0).bold());
      // The popup opens on a device type only, with the one item its state allows.
      d.trvDispositivos->setCurrentItem(raiz);
      EXPECT_FALSE(d.mnDispositivosPopup());
      d.trvDispositivos->setCurrentItem(b);
      ASSERT_TRUE(d.mnDispositivosPopup());
      EXPECT_TRUE(d.mniAtivar->isVisible());
      EXPECT_FALSE(d.mniDesativar->isVisible());
      d.mniAtivarClick();
      EXPECT_TRUE(b->font(0).bold());
      d.trvDispositivos->setCurrentItem(a);
      ASSERT_TRUE(d.mnDispositivosPopup());
      EXPECT_TRUE(d.mniDesativar->isVisible());
      d.mniDesativarClick();
      EXPECT_FALSE(a->font(0).bold());
      d.btnOk->click();
    });
    ed->btnLiberarDispositivos->click();
    EXPECT_EQ(d.vezes, 1);
  }
  {
    teste_cadastros::NoEditor<cliente::TfrmFlags> f([](cliente::TfrmFlags& f) {
      EXPECT_EQ(f.Modo(), cliente::TModoFlags::Empresa);
      EXPECT_EQ(f.CodigoEmpresa, 9001);
      ASSERT_TRUE(f.Folha("010101"));
      EXPECT_FALSE(f.Folha("010101")->No->font(0).bold());
      ASSERT_TRUE(f.Selecionar("010101"));
      ASSERT_TRUE(f.pmFlagsPopup());
      f.miHabilitarClick();
      EXPECT_TRUE(f.Folha("010101")->No->font(0).bold());
      f.accept();
    });
    ed->btnLiberarFlags->click();
    EXPECT_EQ(f.vezes, 1);
  }
  // Nothing stored before the company's save.
  EXPECT_EQ(Texto("SELECT LIST(CODIGOTIPODISPOSITIVO) FROM EMPRESAS_TIPOSDISPOSITIVOS WHERE CODIGOEMPRESA = 9001 "
                  "AND CODIGOTIPODISPOSITIVO > 9710"),
            "9711");
  TRespondedor r({"OK"});
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("BRASIL"));
  ed->actGravarExecute();
  EXPECT_TRUE(ed->Salvou) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT LIST(CODIGOTIPODISPOSITIVO) FROM EMPRESAS_TIPOSDISPOSITIVOS WHERE CODIGOEMPRESA = 9001 "
                  "AND CODIGOTIPODISPOSITIVO > 9710"),
            "9712");
  EXPECT_EQ(Texto("SELECT LIST(APAGADO) FROM FLAGS_EMPRESAS WHERE CODIGO_EMPRESA = 9001 AND CODIGO_FLAG = 9711"), "F");
}

// "<" of the authorised companies writes a new company at once: only one that passes the save's checks.
TEST_F(Empresas, AutorizarEmpresaNumaEmpresaNovaPassaPelasVerificacoesDoCadastro) {
  ASSERT_TRUE(Iniciar());
  Executar("UPDATE EMPRESAS SET APAGADO = 'T', APELIDO = NULL, DESCRICAO = NULL WHERE APELIDO = 'BETA'");
  auto ed = AbrirEditor(0, 0);
  Preencher(*ed, "TRANSPORTES BETA", "BETA", "11111111111111");
  ASSERT_FALSE(ed->qryEmpresasDisponiveis().Vazia());
  TRespondedor r({"OK"});
  ed->btnInserirClick();
  EXPECT_EQ(r.Textos(), QStringList{"CNPJ informado não é valido"});
  EXPECT_TRUE(ed->qryEmpresasAutorizadas().Vazia());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM EMPRESAS WHERE APELIDO = 'BETA'"), "0");
  ed->edtCNPJ->setText("11.222.333/0001-81");
  ed->btnInserirClick();
  EXPECT_EQ(r.Textos().size(), 1);
  EXPECT_FALSE(ed->qryEmpresasAutorizadas().Vazia());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM EMPRESAS WHERE APELIDO = 'BETA' AND APAGADO = 'F'"), "1");
}

// The aliases: a table named once, a description the list already holds (whatever its case)
// refused by the dialog, ">" with nothing left to remove.
TEST_F(Empresas, ApelidosDeTabelasSemDescricaoRepetida) {
  ASSERT_TRUE(Iniciar());
  Executar("DELETE FROM EMPRESAS_ALIASTABELAS WHERE CODIGO_EMPRESA = 9001");
  auto ed = AbrirEditor(9001, 1);
  ASSERT_TRUE(ed->qryAlias().Vazia());
  TRespondedor r({"OK", "OK"});
  ed->btnRemoverAliasClick();
  EXPECT_EQ(r.Textos(), QStringList{"Não há itens a remover"});
  // The dialog answered as a user would: the first text, then the same in other case.
  auto responder = [&](const QString& texto) {
    QTimer::singleShot(0, [texto] {
      auto* dlg = qobject_cast<cliente::TfrmInformarDescricao*>(QApplication::activeModalWidget());
      if (!dlg) return;
      dlg->edtDescricao->setText(texto);
      dlg->btnSalvarClick();
      if (dlg->isVisible()) dlg->reject();
    });
  };
  ASSERT_TRUE(ed->qryTabelas().Localizar("NOME_TABELA", {Valor("VEICULOS")}));
  responder("FROTA");
  ed->btnAdicionarAliasClick();
  ASSERT_TRUE(ed->qryTabelas().Localizar("NOME_TABELA", {Valor("PARCEIROS")}));
  responder("frota");
  ed->btnAdicionarAliasClick();
  EXPECT_EQ(r.Textos().value(1),
            "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  EXPECT_FALSE(ed->qryTabelas().Localizar("NOME_TABELA", {Valor("VEICULOS")}));
  Executar("UPDATE EMPRESAS SET CODIGOPAIS = 1, CNPJ = NULL, CHAVEGOOGLE = NULL WHERE CODIGO = 9001");
  ed->cmbPais->setCurrentIndex(ed->cmbPais->findText("BRASIL"));
  ed->actGravarExecute();
  EXPECT_TRUE(ed->Salvou) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT LIST(TABELA || '=' || DESCRICAO) FROM EMPRESAS_ALIASTABELAS WHERE CODIGO_EMPRESA = 9001"),
            "VEICULOS=FROTA");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
