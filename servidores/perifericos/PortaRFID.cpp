// PortaRFID: the RFID card-reader server. Settings in "PortaRFID.dat" beside the program (or in
// --config-dir): [ActiveMQ] IP, Porta, Identificador, Login, Senha, LogLevel, UsuariosComandos,
// AssinaturaDuravel; [Configuracao] TimeOut, TimeOutDB, Replicado; [HorarioVerao] TempoConsulta;
// [Log] Level.
#include "servidores/perifericos/ProgramaCartoes.h"

int main(int argc, char** argv) {
  return cartoes::ExecutarServidorCartoes(
      argc, argv, {"PortaRFID", "Palvox - Servidor RFID Quorel", "RfidQuorel", cartoes::TTipoLeitor::RFID});
}
