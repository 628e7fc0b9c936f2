//
// mbus.h
//
// The master side of a wired M-Bus line on a serial terminal (EN 13757-2): the handle with its serial context,
// connect and disconnect, baud rate, frame send, receive and purge, SND_NKE, and slave selection and probing by
// secondary address with wildcards. Telegrams themselves are in mbus-protocol.h.
//
// A handle belongs to one thread at a time: whoever shares it between threads serialises its use. The text of
// the last error (mbus_error_str) is kept per thread.
//

#ifndef MBus_mbus_INCLUDED
#define MBus_mbus_INCLUDED

#include <mbus/mbus-protocol.h>

/// Results of mbus_recv_frame().
#define MBUS_RECV_RESULT_OK 0
#define MBUS_RECV_RESULT_ERROR -1
#define MBUS_RECV_RESULT_INVALID -2
#define MBUS_RECV_RESULT_TIMEOUT -3

/// Results of mbus_select_secondary_address() and mbus_probe_secondary_address().
#define MBUS_PROBE_NOTHING 0
#define MBUS_PROBE_SINGLE 1
#define MBUS_PROBE_COLLISION 2
#define MBUS_PROBE_ERROR -1

/// Baud rate of a handle until mbus_serial_set_baudrate(), and the data retries of a new handle.
#define MBUS_DEFAULT_BAUDRATE 2400
#define MBUS_DEFAULT_DATA_RETRY 3

struct mbus_handle;

/// Called by mbus_probe_secondary_address() with the mask before it probes.
typedef void (*mbus_scan_progress_function)(mbus_handle* handle, const char* mask);
/// Called by mbus_probe_secondary_address() with the answer of a slave that it found alone.
typedef void (*mbus_found_event_function)(mbus_handle* handle, mbus_frame* frame);

/// A master on one serial line. Create with mbus_context_serial(), free with mbus_context_free().
struct mbus_handle
{
    char* device;                               ///< Path of the serial terminal (owned).
    int fd;                                     ///< Its descriptor while connected, else -1.
    long baudrate;                              ///< 300 to 38400.
    int even_parity;                            ///< 1 while the line runs 8E1; 0 when it takes no parity
                                                ///< (a pseudo-terminal) and runs 8N1.
    int max_data_retry;                         ///< Repetitions of a data request that its caller makes after a
                                                ///< time-out or an invalid answer; MBUS_DEFAULT_DATA_RETRY.
    mbus_scan_progress_function scan_progress;  ///< Null unless set by the caller.
    mbus_found_event_function found_event;      ///< Null unless set by the caller.
};

/// A new handle for the serial terminal at device, not yet connected; null when device is null or empty or
/// memory runs out (mbus_error_str() then says so).
mbus_handle* mbus_context_serial(const char* device);

/// Frees the handle; disconnects first when it is still connected.
void mbus_context_free(mbus_handle* handle);

/// Opens the terminal raw, 8 data bits, even parity, one stop bit, at the handle's baud rate; a terminal that
/// takes no parity runs without it (even_parity 0). Only a serial
/// terminal is opened: a path below /dev that resolves to /dev/tty<name> (not /dev/tty nor a virtual console
/// /dev/tty<N>) or to /dev/pts/<N>. 0, or -1 when the path is none of these or the terminal cannot be opened or
/// set up (mbus_error_str() says why).
int mbus_connect(mbus_handle* handle);

/// Closes the terminal. 0, or -1 when the handle is not connected.
int mbus_disconnect(mbus_handle* handle);

/// Sets the baud rate (300, 600, 1200, 2400, 4800, 9600, 19200 or 38400), also on the open terminal. 0, or -1
/// for another rate or when the terminal refuses it.
int mbus_serial_set_baudrate(mbus_handle* handle, long baudrate);

/// The text of this thread's last error of the library ("" when none).
const char* mbus_error_str();

/// True (1) for a value that fits the address field of a frame: 0 to 255.
int mbus_is_primary_address(int value);

/// True (1) when text is a secondary address or mask: exactly 16 hexadecimal digits.
int mbus_is_secondary_address(const char* text);

/// Packs and writes the frame to the line. 0, or -1 when it is not a frame to send or the write fails.
int mbus_send_frame(mbus_handle* handle, mbus_frame* frame);

/// Waits for one frame from the line and decodes it into frame. MBUS_RECV_RESULT_OK (0); _TIMEOUT (-3) when
/// nothing arrived within the answer time (330 bit times plus 50 ms, and some slack for level converters) or a
/// frame begun did not end within the answer time plus twice the transfer time of the longest frame; _INVALID
/// (-2) when what arrived is not a valid frame (the rest of it is left on the line: purge it); _ERROR (-1) when
/// the handle is not connected or reading fails.
int mbus_recv_frame(mbus_handle* handle, mbus_frame* frame);

/// Reads and drops whatever arrives until the line stays quiet for an answer time, on a line that never falls
/// quiet at most for an answer time plus four times the transfer time of the longest frame. 1 when something
/// was dropped, 0 when nothing was, -1 when the handle is not connected.
int mbus_purge_frames(mbus_handle* handle);

/// Sends SND_NKE (link reset; at address 253 it also deselects a selected slave) to the address. With
/// purge_response, the acknowledgement or whatever else answers is read and dropped. 0, or -1 when sending fails.
int mbus_send_ping_frame(mbus_handle* handle, int address, char purge_response);

/// Selects the slaves whose secondary address matches mask (16 hexadecimal digits; F in the identification
/// number is a wildcard for one digit, FFFF for the manufacturer, FF for version or medium) with SND_UD CI 0x52
/// to address 253. MBUS_PROBE_SINGLE when one slave acknowledged (it now answers at address 253),
/// MBUS_PROBE_NOTHING when none answered, MBUS_PROBE_COLLISION when several answered at once (an invalid
/// answer), MBUS_PROBE_ERROR for an invalid mask or a failed send or receive.
int mbus_select_secondary_address(mbus_handle* handle, const char* mask);

/// Selects by mask as above and, when exactly one slave answers, reads it with REQ_UD2 at address 253 and
/// writes its full secondary address (16 characters and a terminating zero) into matching_addr. The result of
/// the selection, or MBUS_PROBE_ERROR when the read of the single slave fails. Calls the handle's scan_progress
/// before the selection and its found_event with the answer of a slave found alone.
int mbus_probe_secondary_address(mbus_handle* handle, const char* mask, char* matching_addr);

#endif // MBus_mbus_INCLUDED
