#include "cliente/cadastros/unLocalizacaoEdita.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr int kTamanhoPosicao = 15;  // "23°33'01.234''S": the text without its blanks

QString SemBrancos(QString t) {
  t.remove(' ');
  return t;
}

}  // namespace

TfrmLocalizacaoEdita::TfrmLocalizacaoEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmLocalizacaoEdita") { Montar(); }

TfrmLocalizacaoEdita::TfrmLocalizacaoEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmLocalizacaoEdita", codigo, std::move(valores), modo) {
  Montar();
}

TfrmLocalizacaoEdita::~TfrmLocalizacaoEdita() = default;

void TfrmLocalizacaoEdita::Montar() {
  setWindowTitle("Edição de Coordenadas");
  qry_ = std::make_unique<tabelas::Tabela>("Coordenadas.Edita", FonteCadastros());
  DefinirTabela(qry_.get());
  qry_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
    const double agora = plataforma::Agora();
    t.DefinirValor("DATAHORA_INSERCAO", Valor(agora));
    t.DefinirValor("DATAHORA", Valor(agora));
  };
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  auto edit = [&](const char* nome, const char* rotulo, int linha, int tamanho) {
    g->addWidget(new QLabel(rotulo, corpo), linha, 0);
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    g->addWidget(e, linha, 1);
    return e;
  };
  edtDataHora = edit("edtDataHora", "Inserido em", 0, 0);
  edtDataHora->setReadOnly(true);
  edtCodigoSistema = edit("edtCodigoSistema", "Identificador", 1, 20);
  Maiusculas(edtCodigoSistema);
  edtDescricao = edit("edtDescricao", "Descrição", 2, 64);
  edtContato = edit("edtContato", "Contato", 3, 64);
  edtTelefone = edit("edtTelefone", "Fone", 4, 0);
  edtTelefone->setInputMask("(99) 0000 0000;_");
  edtLatitude = edit("edtLatitude", "Latitude", 5, 0);
  edtLatitude->setInputMask(kMascaraLatitude);
  edtLongitude = edit("edtLongitude", "Longitude", 6, 0);
  edtLongitude->setInputMask(kMascaraLongitude);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtCodigoSistema, "CODIGOSISTEMA");
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtContato, "CONTATO");
  Ligar(edtTelefone, "TELEFONE");
  // The position edits are not bound: typing only puts the record in edit state.
  for (QLineEdit* e : {edtLatitude, edtLongitude})
    connect(e, &QLineEdit::textEdited, this, [this] {
      if (exibindo_ || Modo == 2 || !qry_->Ativa() || EmEdicao(*qry_) || qry_->Vazia()) return;
      qry_->Editar();
    });
}

void TfrmLocalizacaoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmLocalizacaoEdita::Abrir() {
  qry_->Fechar();
  qry_->DefinirParametro("CODIGO", Valor(Codigo));
  qry_->Abrir();
}

void TfrmLocalizacaoEdita::FormShow() {
  try {
    if (Modo == 2) {
      edtLatitude->setEnabled(false);
      edtLongitude->setEnabled(false);
    }
    // A record already loaded (CarregarDados) stays as it is.
    if (qry_->Ativa() && EmEdicao(*qry_)) return;
    {
      TCursorEspera espera;
      Abrir();
    }
    if (Modo == 0 && qry_->Vazia()) qry_->Acrescentar();
    ExibirCampos();
    MostrarPosicao();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmLocalizacaoEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

void TfrmLocalizacaoEdita::MostrarPosicao() {
  if (qry_->Vazia() && !EmEdicao(*qry_)) return;
  exibindo_ = true;
  auto micro = [&](const char* campo) {
    const auto& v = qry_->ValorCampo(campo);
    return v.Nulo() ? 0.0 : static_cast<double>(v.ComoInteiro()) / 1000000.0;
  };
  edtLongitude->setText(QString::fromStdString(FormatarLongitude(micro("LONGITUDE"))));
  edtLatitude->setText(QString::fromStdString(FormatarLatitude(micro("LATITUDE"))));
  const auto& dh = qry_->ValorCampo("DATAHORA");
  edtDataHora->setText(dh.Nulo() ? QString() : QString::fromStdString(dh.ComoTexto()));
  exibindo_ = false;
}

void TfrmLocalizacaoEdita::CarregarDados() {
  try {
    if (!qry_->Ativa()) Abrir();
    if (qry_->Estado() != tabelas::EstadoTabela::Insercao) qry_->Acrescentar();
    auto grau = [&](int i) { return i < Valores.size() ? Valores[i].toDouble() : 0.0; };
    qry_->DefinirValor("LATITUDE", Valor(static_cast<long long>(std::trunc(grau(0) * 1000000.0))));
    qry_->DefinirValor("LONGITUDE", Valor(static_cast<long long>(std::trunc(grau(1) * 1000000.0))));
    ExibirCampos();
    MostrarPosicao();
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmLocalizacaoEdita.CarregarDados", &e);
    TratarErroConexao(e);
  }
}

bool TfrmLocalizacaoEdita::LerPosicao() {
  struct TEixo {
    QLineEdit* Edit;
    const char* Campo;
    const char* Nome;
    double (*Ler)(std::string_view);
  };
  long long valores[2] = {0, 0};
  const TEixo eixos[2] = {{edtLatitude, "LATITUDE", "Latitude", &LerLatitude},
                          {edtLongitude, "LONGITUDE", "Longitude", &LerLongitude}};
  for (int i = 0; i < 2; ++i) {
    const auto& e = eixos[i];
    const QString texto = e.Edit->text();
    if (SemBrancos(texto).size() != kTamanhoPosicao) {
      Mensagem(QString("O campo \"%1\" deve ser preenchido!").arg(e.Nome), this);
      e.Edit->setFocus();
      return false;
    }
    double graus = 0;
    try {
      graus = e.Ler(texto.toStdString());
    } catch (const std::exception&) {
      graus = 0;
    }
    valores[i] = static_cast<long long>(std::trunc(graus * 1000000.0));
    if (valores[i] == 0) {
      Mensagem(QString("O campo \"%1\" deve ser preenchido corretamente!").arg(e.Nome), this);
      e.Edit->setFocus();
      return false;
    }
  }
  GarantirEdicao(*qry_);
  qry_->DefinirValor("LATITUDE", Valor(valores[0]));
  qry_->DefinirValor("LONGITUDE", Valor(valores[1]));
  return true;
}

void TfrmLocalizacaoEdita::actGravarExecute() {
  const std::string identificador = edtCodigoSistema->text().toStdString();
  tabelas::Tabela verifica("Coordenadas.Identificador", FonteCadastros());
  verifica.DefinirParametro("CODIGOSISTEMA", Valor(identificador));
  verifica.Abrir();
  const auto& proprio = qry_->ValorCampo("CODIGO");
  const long long codigo = proprio.Nulo() ? 0 : static_cast<long long>(proprio.ComoInteiro());
  bool usado = false;
  for (verifica.Primeiro(); !verifica.Eof(); verifica.Proximo())
    usado = usado || static_cast<long long>(verifica.ValorCampo("CODIGO").ComoInteiro()) != codigo;
  verifica.Fechar();
  if (usado) {
    Mensagem("Já existe um cadastro com o \"Identificador\" informado! Por favor use um Identificador diferente.",
             this);
    edtCodigoSistema->setFocus();
    return;
  }
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (!LerPosicao()) return;
  TfrmFormSkinEdit::actGravarExecute();
}

}  // namespace cliente
