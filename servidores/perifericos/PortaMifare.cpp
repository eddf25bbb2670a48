// PortaMifare: the Mifare card-reader server. Settings in "PortaMifare.dat" beside the program (or in
// --config-dir): [ActiveMQ] IP, Porta, Identificador, Login, Senha, LogLevel, UsuariosComandos,
// AssinaturaDuravel; [Configuracao] TimeOut, TimeOutDB, Replicado; [HorarioVerao] TempoConsulta;
// [Log] Level.
#include "servidores/perifericos/ProgramaCartoes.h"

int main(int argc, char** argv) {
  return cartoes::ExecutarServidorCartoes(
      argc, argv, {"PortaMifare", "Palvox - Servidor Mifare Quorel", "MifareQuorel", cartoes::TTipoLeitor::Mifare});
}
