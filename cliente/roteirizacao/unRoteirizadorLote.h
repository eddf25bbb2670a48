#pragma once
// TfrmRoteirizadorLote ("Distribuidor", menu 209): one imported batch of service orders of the
// session's company on the tracking base's map page frmRoteirizadorLote. Creating it reads the
// sectors of the company's collaborator groups and its waiting batches (a message and the screen
// closes when there is none; the batch dialog when there are two or more); the page's announcement
// draws each sector's meeting point, its collaborators' bases and its polygons, then the batch's
// services on their sectors. The address treatment, balancing, circuits and saving steps are the
// rules of uRoteirizadorLote.h / uDistribuicaoServicos.h, not yet driven from this screen.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/rastreamento/unRastreamentoWeb.h"
#include "cliente/roteirizacao/uRoteirizadorLote.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QListWidget;
class QPushButton;
class QToolButton;

namespace cliente {

// The batch choice: the waiting batches, one a line; "OK" takes the selected one.
class TfrmDistribuidorLotes : public QDialog {
  Q_OBJECT

public:
  TfrmDistribuidorLotes(QWidget* dono, tabelas::Tabela& lotes);
  QListWidget* lstLotes;
  QPushButton *btnOk, *btnCancelar;
  // The batch chosen (its row positioned in the table) when the dialog was accepted.
  void Confirmar();

private:
  tabelas::Tabela& lotes_;
};

class TfrmRoteirizadorLote : public TfrmRastreamentoWeb {
  Q_OBJECT

public:
  TfrmRoteirizadorLote(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRoteirizadorLote() override;

  // ---- state
  double DataProgramacao = 0;
  int CodigoLote = 0;
  bool Balanceado = false, TratandoEnderecos = false, TratandoExcesso = false, Distribuido = false,
       ExibirManter = false;
  // The screen found nothing to do and closes.
  bool Encerrada() const { return encerrada_; }
  bool Carregado() const { return carregado_; }

  // ---- the remote tables
  tabelas::Tabela qrySetores{"RoteirizadorLote.Setores"};
  tabelas::Tabela qryLote{"RoteirizadorLote.Lote"};
  tabelas::Tabela qryLoteOS{"RoteirizadorLote.Lote.OS"};

  // ---- status bar
  QToolButton *btnProcessar, *btnSalvar;

  // ---- what was loaded
  // A collaborator of a sector: its base, its day and its time left.
  struct TColaboradorSetor {
    int CodigoArea = 0;
    std::string Matricula;
    double Lat = 0, Lng = 0;
    double JornadaInicio = 0, JornadaTermino = 0, JornadaPeriodo = 0;
    int QtdeServicos = 0;
  };
  std::vector<TColaboradorSetor> ColaboradoresSetor;
  // One itinerary built by the distribution.
  struct TItinerario {
    int Id = 0;
    int CodigoArea = 0;
    std::string Matricula;
    std::vector<int> Servicos;  // ids in visiting order
    bool Roteirizado = false;
  };
  std::vector<TItinerario> Itinerarios;
  std::vector<cliente::roteirizacao::distribuicao::TExcesso> Excessos;
  std::vector<cliente::roteirizacao::lote::TServicoLote> Ignorados;
  std::vector<cliente::roteirizacao::lote::TSetorLote> Areas;
  std::vector<cliente::roteirizacao::lote::TColaboradorLote> Colaboradores;
  std::vector<cliente::roteirizacao::distribuicao::TTipoColaborador> TiposColaboradores;
  std::vector<cliente::roteirizacao::lote::TServicoLote> Servicos;
  const web::GArraySetor& Setores() const { return setores_; }

  // The batch dialog; a test may answer it instead (true: a batch was chosen).
  std::function<bool(tabelas::Tabela&)> EscolherLote;

  // ---- the page's callbacks
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString&) override {}
  QFuture<QString> GetDadosInconformidade(int id) override;

  // ---- the stages
  void BalancearServicos();
  void btnProcessarClick();
  void DistribuirServicos();
  void btnSalvarClick();

  // The eight fill colours, in turn.
  static const char* CorSetor(int i);

private:
  void Criar();
  void CarregarAreas();
  void CarregarServicos();
  void Encerrar(const QString& mensagem);

  web::GArraySetor setores_;
  // The batch's collaborators asked of the server at creation; the loading waits for its answer.
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> proxyDB_;
  bool encerrada_ = false;
  bool carregado_ = false;
};

void RegistrarTelaRoteirizadorLote(TdmPrincipal& dm);

}  // namespace cliente
