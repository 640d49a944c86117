// Where ESC/POS bytes go: a device file (/dev/usb/lp0), a network printer
// (tcp://HOST[:PORT], port 9100 by default) or a CUPS queue taking raw data
// (cups:QUEUE, sent with "lp -d QUEUE -o raw"). The destination text is
// never handed to a shell: the queue name is checked and passed to lp as one
// argument.
#pragma once

#include <string>

namespace balcao {

enum class TTipoDestinoEscPos { Dispositivo, Rede, FilaCUPS };

struct DestinoEscPos {
  TTipoDestinoEscPos Tipo = TTipoDestinoEscPos::Dispositivo;
  std::string Caminho;  // device file
  std::string Host;     // network printer
  int Porta = 9100;
  std::string Fila;  // CUPS queue
};

// Reads a destination text; std::invalid_argument with the reason when it
// is not one of the three forms (or names a queue lp would misread).
DestinoEscPos LerDestinoEscPos(const std::string& texto);

// Sends the bytes; std::runtime_error with the reason when they did not all
// go. Network sends give up after `segundos` without progress.
void EnviarEscPos(const std::string& bytes, const DestinoEscPos& destino, int segundos = 10);

}  // namespace balcao
