#pragma once
// What the windows chosen by the day's sector runs share: the top row ("Selecione a Operação"
// with "TODAS" and the operations of the user's sector groups by description, "No Dia" with
// today), the search row with "Filtrar Setores", the day of the date field and the literal search
// filter over a list's text fields.
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/valor.h"

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace cliente {
class TdmPrincipal;
}
namespace tabelas {
class Tabela;
}

namespace cliente::relatorios {

struct TTopoSetoresDia {
  QComboBox* Operacoes = nullptr;
  QDateEdit* Data = nullptr;
  QHBoxLayout* Linha = nullptr;  // the top row, for a window's own fields after the day
  QLineEdit* Busca = nullptr;
  QPushButton* Filtrar = nullptr;
};

// Both rows added to `raiz`; the operations table (CODIGOEMPRESA, CODIGOUSUARIO) is closed again
// whatever happens.
TTopoSetoresDia NovoTopoSetoresDia(QWidget* janela, QVBoxLayout& raiz, TdmPrincipal& dm,
                                   const std::string& tabelaOperacoes);

TDateTime DiaDoCampo(const QDateEdit& data);

// "(A LIKE '%t%' OR B LIKE '%t%' ...)", the text matched literally; "" for an empty text.
std::string FiltroTexto(const std::string& texto, const std::vector<const char*>& campos);

// The day's runs lists' search: the operation's rows (0: every operation) whose sector, nickname,
// macro-sector, vehicle or schedule (and, for every operation, the operation) holds the text.
std::string FiltroExecucoes(const std::string& texto, int operacao);

// Every row of the list's view gets SELECIONADO "T" or "F"; the first row is current after.
void MarcarTodas(tabelas::Tabela& lista, bool marcadas);

// A local table's field.
tabelas::DefCampo CampoLocal(const char* nome, tabelas::TipoCampo tipo, int tamanho = 0);

}  // namespace cliente::relatorios
