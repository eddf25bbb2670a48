/*
 * Wraps calls to two broker targets in typed functions. The usual body turns the arguments into a
 * list of member names and a parallel list of values and hands both to SolicitarInformacao on the
 * caller's channel. Names and values are paired by position, so an entry added, dropped or moved
 * in one list needs the same change in the other. Contract objects go beside the scalars as
 * pointers to the caller's own objects. Nothing is returned and no state is kept between calls.
 */
#include "servidores/perifericos/uFuncoesDBD_Macro.h"

#include "plataforma/base/cp1252.h"

namespace uFuncoesDBD_Macro {
using contrato::Variant;
using plataforma::Cp1252ParaUtf8;

// Only mensagem is converted to UTF-8, because it holds keypad bytes in Windows-1252, as
// TThreadKEYB passes it from Buffer; the other texts travel as given.
void AdicionarMensagemHistorico(TCanal& c, const std::string& ns, const std::string& tec, int32_t usuario,
                                const std::string& origem, const std::string& mensagem, const std::string& resultado,
                                const std::string& identificadorEnvio) {
  // The frame's name rides in the message's header, as it came from the tunnel.
  TEscopoIdentificador nome(identificadorEnvio);
  // The identifier scope must still be alive during this call, which is why it is a named local:
  // an unnamed temporary would end at its own semicolon, before the request is made.
  c.SolicitarInformacao("", kDBDispositivos, "AdicionarMensagemHistorico",
                        {"NumeroSerie", "Tecnologia", "CodigoUsuario", "Origem", "Mensagem", "ResultadoComando"},
                        {ns, tec, usuario, origem, Cp1252ParaUtf8(mensagem), resultado});
}

void BuscaVeiculoMacro(TCanal& c, const std::string& guid, const std::string& ns) {
  c.SolicitarInformacao("", kDBDispositivos, "BuscaVeiculoMacro", {"GUID", "NumeroSerie"}, {guid, ns});
}

void CalibrarHodometro(TCanal& c, const std::string& ns, TDateTime dataHora, int32_t lat, int32_t lon, int64_t hod,
                       int64_t km, const std::string& disp, const std::string& tec) {
  // The date goes in as a plain double, the numeric form of TDateTime, so the Variant carries days
  // and fractions of a day rather than a text.
  c.SolicitarInformacao("", kDBDispositivos, "CalibrarHodometro",
                        {"NumeroSerie", "DataHora", "Latitude", "Longitude", "HodometroAcumulado", "KM",
                         "IdentificadorDispositivo", "Tecnologia"},
                        {ns, Variant(static_cast<double>(dataHora)), lat, lon, hod, km, disp, tec});
}

void CadastrarLocalizacao(TCanal& c, const std::string& ns, const std::string& tec, const std::string& cliente,
                          const std::string& descricao, const DBDispositivos_Intf::TLocalizacaoZORO& ponto) {
  // Client code and description are keypad bytes, hence the conversion. The point is passed by
  // address under "PontoAVL", outside the scalar lists.
  c.SolicitarInformacao("", kDBDispositivos, "CadastrarLocalizacao",
                        {"NumeroSerie", "Tecnologia", "CodigoCliente", "Descricao"},
                        {ns, tec, Cp1252ParaUtf8(cliente), Cp1252ParaUtf8(descricao)}, {"PontoAVL"}, {&ponto});
}

void ConsultaMacros(TCanal& c, const Mobile_Intf::TMobile& dados, const std::string& disp, const std::string& tec) {
  c.SolicitarInformacao("", kDBDispositivos, "ConsultaMacros", {"Dispositivo", "Tecnologia"}, {disp, tec},
                        {"ListaDados"}, {&dados});
}

void EnviarComandoAtualizarArvoreMacro(TCanal& c, const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando) {
  // This request has no scalar members, so it takes the objects-only call, with the command itself
  // as "Mensagem".
  c.SolicitarInformacaoObjetosRO("", kDBDispositivos, "EnviarComandoAtualizarArvoreMacro", {"Mensagem"}, {&comando});
}

void EnviarListaCGTeclado(TCanal& c) {
  // There are no parameters to name: an empty string stands where the other calls give their
  // lists.
  c.SolicitarInformacao("", kDBDispositivos, "EnviarListaCGTeclado", std::string());
}

void GerarQrysEnvioMacros(TCanal& c, const std::string& guid, const DBDispositivos_Intf::ListaParametrosQuery& q) {
  c.SolicitarInformacao("", kDBDispositivos, "GerarQrysEnvioMacros", {"GUID"}, {guid}, {"Parametros"}, {&q});
}

void IdentificarDispositivoMacro(TCanal& c, const std::string& ns, const std::string& disp, const std::string& guid,
                                 const std::string& tec) {
  // The technology is named "IdentificadorTecnologia" here and in InserirComandoMacros2, but
  // "Tecnologia" in the other requests that carry it. The names are part of what the store reads,
  // so they must not be unified on this side alone.
  c.SolicitarInformacao("", kDBDispositivos, "IdentificarDispositivoMacro",
                        {"NumeroSerie", "IdentificadorDispositivo", "GUID", "IdentificadorTecnologia"},
                        {ns, disp, guid, tec});
}

// Sends a single record under "ListaDados". InformarListaDadosMacro sends a whole list under the
// same member name, so the function name is what tells the two requests apart.
void InformarDadosMacro(TCanal& c, const Mobile_Intf::TMobile& dados, const std::string& disp, const std::string& tec,
                        bool tipoBaixa, const std::string& tunel) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarDadosMacro",
                        {"Dispositivo", "Tecnologia", "TipoBaixa", "TunelOrigem"}, {disp, tec, tipoBaixa, tunel},
                        {"ListaDados"}, {&dados});
}

// ProcessarResposta calls this with tipoBaixa true for the records of a "359" download. The list
// is sent whatever its size, an empty one included.
void InformarListaDadosMacro(TCanal& c, const Mobile_Intf::ListaMobile& dados, const std::string& disp,
                             const std::string& tec, bool tipoBaixa, const std::string& tunel) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarListaDadosMacro",
                        {"Dispositivo", "Tecnologia", "TipoBaixa", "TunelOrigem"}, {disp, tec, tipoBaixa, tunel},
                        {"ListaDados"}, {&dados});
}

// Takes the place of InformarListaDadosMacro when a "359" download completes without a single
// byte: the serial is all there is to report.
void InformarBaixaZerada(TCanal& c, const std::string& ns) {
  c.SolicitarInformacao("", kDBDispositivos, "InformarBaixaZerada", {"NumeroSerie"}, {ns});
}

// Carries the records of a "280" download. That caller skips the call when its list is empty, so
// no check is made here.
void InserirBaixaMacros(TCanal& c, const DBDispositivos_Intf::ListaFuncoes& macros, const std::string& ns,
                        const std::string& disp, const std::string& tec, bool tipoBaixa) {
  c.SolicitarInformacao("", kDBDispositivos, "InserirBaixaMacros",
                        {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "TipoBaixa"},
                        {ns, disp, tec, tipoBaixa}, {"Macros"}, {&macros});
}

// The CRC and the date are passed on unchecked. EnviarCGDispositivo relies on that with its -1 and
// 0, so a range check added here would break it.
void MacrosVerificarCRCCG(TCanal& c, const std::string& ns, const std::string& disp, const std::string& tec,
                          int32_t crc, TDateTime dataHoraGMT) {
  c.SolicitarInformacao("", kDBDispositivos, "MacrosVerificarCRCCG",
                        {"NumeroSerie", "IdentificadorDispositivo", "Tecnologia", "CodigoCRC", "DataHoraGMT"},
                        {ns, disp, tec, crc, Variant(static_cast<double>(dataHoraGMT))});
}

void InserirComandoMacros2(TCanal& c, const std::string& ns, const std::string& nsMobile, const std::string& disp,
                           const std::string& tec, const std::string& descricao, const std::string& tunel,
                           int32_t idPacote) {
  c.SolicitarInformacao("", kDBDispositivos, "InserirComandoMacros2",
                        {"NumeroSerie", "NumeroSerieMobile", "IdentificadorDispositivo", "IdentificadorTecnologia",
                         "Descricao", "TunelOrigem", "IDPacote"},
                        {ns, nsMobile, disp, tec, descricao, tunel, idPacote});
}

void LoginTeclado(TCanal& c, const DBDispositivos_Intf::TLoginTeclado& info, const std::string& ns,
                  const std::string& tec) {
  c.SolicitarInformacao("", kDBDispositivos, "LoginTeclado", {"NumeroSerie", "Tecnologia"}, {ns, tec}, {"Info_Login"},
                        {&info});
}

void RFIDAtualizarVersaoFirmware(TCanal& c, const std::string& ns, const std::string& versao, const std::string& serial,
                                 bool origemRFID) {
  // Version and serial are converted here, unlike in the routine of the same name in
  // uFuncoesPerifericos, which sends both texts as it gets them. A caller with keypad bytes needs
  // this one.
  c.SolicitarInformacao("", kDBDispositivos, "RFIDAtualizarVersaoFirmware",
                        {"NumeroSerie", "Versao", "Serial", "OrigemRFID"},
                        {ns, Cp1252ParaUtf8(versao), Cp1252ParaUtf8(serial), origemRFID});
}

// Not the same request as CalibrarHodometro: this one carries the equipment and the hour meter,
// and neither date nor position.
void CalibracaoHodometro(TCanal& c, const std::string& ns, const std::string& equipamento, int32_t horimetro,
                         int64_t hodometro) {
  c.SolicitarInformacao("", kDBDispositivos, "CalibracaoHodometro",
                        {"NumeroSerie", "Equipamento", "Horimetro", "Hodometro"},
                        {ns, equipamento, horimetro, hodometro});
}

void EnviarMacro(TCanal& c, const std::string& origem, const std::string& disp, const std::string& versao,
                 int32_t crc) {
  c.SolicitarInformacao("", kDBClient, "EnviarMacro", {"Origem", "Dispositivo", "Versao", "CRC"},
                        {origem, disp, versao, crc});
}

// The broker function is "Acumular" at the application server, not at the store; the local name
// differs from the one sent.
void AcumularRemoto(TCanal& c, int64_t codigo, const std::string& informacao) {
  c.SolicitarInformacao("", kDBClient, "Acumular", {"CodigoComandosDispositivos", "Informacao"},
                        {codigo, Cp1252ParaUtf8(informacao)});
}
}  // namespace uFuncoesDBD_Macro
