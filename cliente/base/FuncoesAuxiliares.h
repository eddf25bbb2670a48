#pragma once
// Small routines the client's screens share: cleaning a text for page script, time, date and
// mandatory-field checks, the duplicate check through the application server, a position's
// address through the map service, and duration texts.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"

class QLineEdit;
class QString;
namespace remoto {
class Canal;
}
namespace tabelas {
class FonteDados;
}

namespace cliente {

// Every CR LF becomes a blank; every double quote goes.
std::string LimparTextoJS(std::string texto);
// Blanks removed, at least 5 (time) or 10 (date) characters that read as "hh:nn[:ss]" or
// "dd/mm/yyyy".
bool ValidaHora(std::string_view texto);
bool ValidaData(std::string_view texto);
// An edit left blank: the box "Informar valor para o campo: "<campo>"", the focus on the edit, false.
bool ValidaCampoObrigatorio(QLineEdit* edit, const std::string& campo,
                            const std::function<void(const QString&)>& informar,
                            const std::function<void(const std::string&)>& logCritico = {});
// Whether another live row of `tabela` holds `valor` in `coluna` ("UPPER(COLUNA)" compares the
// upper-case form): the server's fixed duplicate request, the value and codes bound, never SQL.
bool VerificarDuplicidade(ServidorDataBase_Intf::IServidorDB& db, const std::string& tabela, const std::string& coluna,
                          const std::string& valor, int32_t codigoEmpresa, int32_t codigoProprio);
// Whether another row of the named remote table (not the row `codigoProprio`) has that
// description / nickname: the table read through `db` and filtered here, the text quoted.
bool DescricaoDuplicada(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                        const std::string& descricao, int32_t codigoProprio, int32_t codigoEmpresa);
bool DescricaoDuplicadaOperacao(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                                const std::string& descricao, int32_t codigoProprio, int32_t codigoOperacao,
                                int32_t codigoEmpresa);
bool ApelidoDuplicado(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela, const std::string& apelido,
                      int32_t codigoProprio);
// The same within one operation of the company (the table's CODIGOOPERACAO and CODIGOEMPRESA).
bool ApelidoDuplicadoOperacao(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                              const std::string& apelido, int32_t codigoProprio, int32_t codigoOperacao,
                              int32_t codigoEmpresa);
// The address of a position (first vendor or the second), "<street>, <number> - <sufixo>";
// the wait for the answer ends at the channel's request time-out.
std::string BuscarEnderecoCoordenada(remoto::Canal& canal, bool primeiroFornecedor, const std::string& sufixo,
                                     const std::string& telaOrigem, double latitude, double longitude);
std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEnderecoCoordenadaObjeto(remoto::Canal& canal,
                                                                                 bool primeiroFornecedor,
                                                                                 const std::string& telaOrigem,
                                                                                 double latitude, double longitude);
// Whether an answer names a street: not empty, not "Sem nome" and, from the first vendor, not
// one of its error texts.
bool EnderecoEncontrado(const ServidorDataBase_Intf::TEndereco* e, bool primeiroFornecedor);
// The text BuscarEnderecoCoordenada gives for an answer.
std::string TextoEndereco(const ServidorDataBase_Intf::TEndereco* e, bool primeiroFornecedor,
                          const std::string& sufixo);
// The text when it has no "-", else empty.
std::string SemHifen(const std::string& texto);
// "1h 2m 03s" from the time of day, hours and minutes left out when "00".
std::string FormatarTempo(TDateTime hora);
// Whole days + "d " before the time text when above one day.
std::string FormatarDuracao(double dias);

}  // namespace cliente
