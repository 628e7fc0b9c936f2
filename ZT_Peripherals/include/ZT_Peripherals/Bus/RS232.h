//
// RS232.h
//
// The serial-port functions shared by the bus drivers and the board tools.
//

#ifndef ZT_Peripherals_Bus_RS232_INCLUDED
#define ZT_Peripherals_Bus_RS232_INCLUDED

#include <termios.h>

// A thin, stateless layer over Linux serial terminals: no state of its own and no locking. Every
// outcome is an integer code. The functions have C linkage so that they are exported under exactly
// these names; the daemon's bus drivers and the board tools use the same implementation.
//
// Devices: a port is opened only by a path below /dev that resolves to a serial terminal, /dev/tty<name>
// (not the controlling terminal /dev/tty nor a virtual console /dev/tty<N>) or a pseudo-terminal
// /dev/pts/<N>; links below /dev such as /dev/serial/by-id/... are followed. Any other path is refused
// as if it could not be opened (-30): the path comes from configuration, and opening (and setting up)
// an arbitrary file or device read-write is never what a serial bus wants. The resolved path is opened.
//
// Modem lines: pseudo-terminals and some adapters have none, and the kernel refuses the modem-line
// ioctls on them with ENOTTY (or EINVAL). The open sequence treats that refusal as "no modem lines":
// the port opens without raising DTR and RTS, so the same sequence serves a real UART and a pty. Any
// other failure of the modem-line ioctls fails the open with -40 or -41. The explicit line functions
// (RS232_enableDTR and the like) report every failure, ENOTTY included.

extern "C" {

int RS232_OpenComport(const char* devicePath, int baud, const char* mode, struct termios* savedSettings);
	/// Opens and sets up the serial device: the descriptor (0 or more), or a negative code:
	/// -10 baud rate not supported, -20 mode text not three characters, -21 data bits not '5'..'8',
	/// -22 parity not N, E or O (either case), -23 stop bits not '1' or '2', -30 the path cannot be
	/// opened (or is not a serial device path), -31 another holder has the device locked, -32 the
	/// current settings cannot be saved, -33 the new settings cannot be applied, -40 the modem lines
	/// cannot be read, -41 they cannot be written. On every failure no descriptor stays open.
	/// With savedSettings, the settings found are saved there before they are changed.

void RS232_CloseComport(int fd, const struct termios* savedSettings);
	/// Clears DTR and RTS (failures ignored), puts back the saved settings when given, releases the
	/// lock and closes the descriptor.

int RS232_PollComport(int fd, unsigned char* buffer, int size);
	/// One read of at most size bytes: the number of bytes read, 0 or -1 when nothing is waiting.

int RS232_SendBuf(int fd, const unsigned char* buffer, int length);
	/// One write of length bytes: the write's result.

int RS232_SendByte(int fd, unsigned char byte);
	/// 0 when the byte was written, 1 when the write failed.

void RS232_cputs(int fd, const char* text);
	/// Sends the zero-terminated text byte by byte.

int RS232_IsDCDEnabled(int fd);
int RS232_IsCTSEnabled(int fd);
int RS232_IsDSREnabled(int fd);
	/// 1 when the line is active, else 0 (also when the lines cannot be read).

int RS232_enableDTR(int fd);
int RS232_disableDTR(int fd);
int RS232_enableRTS(int fd);
int RS232_disableRTS(int fd);
	/// Sets or clears one modem line, leaving the others: 0, -40 when the lines cannot be read,
	/// -41 when they cannot be written.

int RS232_flushRX(int fd);
int RS232_flushTX(int fd);
int RS232_flushRXTX(int fd);
	/// Discards pending input, pending output, or both: the result of tcflush().

} // extern "C"

#endif // ZT_Peripherals_Bus_RS232_INCLUDED
