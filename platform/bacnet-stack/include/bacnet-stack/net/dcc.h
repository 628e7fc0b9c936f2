//
// dcc.h
//
// DeviceCommunicationControl (clause 16.1): whether this node communicates, for how long, and the
// passwords that DeviceCommunicationControl and ReinitializeDevice requests must carry.
//
// - enable: everything goes;
// - disable: every APDU received is dropped except DeviceCommunicationControl and ReinitializeDevice
//   requests (apdu_handler), and this node sends nothing of its own;
// - disable-initiation: this node answers requests (Who-Is and Who-Has included) but initiates nothing:
//   the Send_* functions of send.h and the transactions' retransmissions send nothing.
// A duration makes the state fall back to enable when it runs out (dcc_timer_seconds).
//
// Passwords are settings of this node, empty until set: no password is built in. A request is accepted
// when the password it carries equals the setting exactly; so with no password set, only requests that
// carry none pass, and a request that carries one is refused (security, password-failure). The handlers
// (handlers.h) refuse outright what no password guards: ReinitializeDevice and a DeviceCommunicationControl
// that disables, while the respective password is not set. The passwords are kept in memory only and never
// written out.
//
// One thread uses this state (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_dcc_INCLUDED
#define BACnetStack_net_dcc_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/strings.h>
#include <cstdint>

/// Longest password a DeviceCommunicationControl or ReinitializeDevice request carries (clause 16.1.1.1.3).
#define DCC_PASSWORD_MAX_LEN 20

/// The state of communication.
BACNET_COMMUNICATION_ENABLE_DISABLE dcc_enable_status(void);

/// True while communication is enabled.
bool dcc_communication_enabled(void);

/// True while communication is disabled.
bool dcc_communication_disabled(void);

/// True while initiation is disabled.
bool dcc_communication_initiation_disabled(void);

/// Seconds until the state falls back to enable; 0 when it lasts until changed.
uint32_t dcc_duration_seconds(void);

/// Advances the duration by that many seconds; when it runs out communication is enabled again.
void dcc_timer_seconds(uint32_t seconds);

/// Sets the state for that many minutes (0: until changed; enable always lasts). False, and nothing
/// changes, for a value that is not a BACnetCommunicationEnableDisable choice.
bool dcc_set_status_duration(BACNET_COMMUNICATION_ENABLE_DISABLE status, uint16_t minutes);

/// Sets the password DeviceCommunicationControl requests must carry (null or empty: none). False, and
/// nothing changes, for a password longer than DCC_PASSWORD_MAX_LEN.
bool dcc_set_password(const char* password);

/// True when a DeviceCommunicationControl password is set.
bool dcc_password_configured(void);

/// True when a ReinitializeDevice password is set.
bool reinit_password_configured(void);

/// True when the password a DeviceCommunicationControl request carries (null or length 0 when it carries
/// none) equals the setting.
bool dcc_password_check(const BACnet_Character_String* password);

/// Sets the password ReinitializeDevice requests must carry (null or empty: none). False, and nothing
/// changes, for a password longer than DCC_PASSWORD_MAX_LEN.
bool reinit_set_password(const char* password);

/// True when the password a ReinitializeDevice request carries (null or length 0 when it carries none)
/// equals the setting.
bool reinit_password_check(const BACnet_Character_String* password);

/// Writes a DeviceCommunicationControl request APDU (confirmed, unsegmented, accepting MAX_APDU octets): the
/// duration unless it is 0, the state, and the password unless it is null or empty. BACNET_STATUS_ERROR for
/// a password longer than DCC_PASSWORD_MAX_LEN.
int dcc_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint16_t minutes, BACNET_COMMUNICATION_ENABLE_DISABLE status,
                    const BACnet_Character_String* password);

/// Reads the parameters of a DeviceCommunicationControl request: the duration in minutes (0 when absent),
/// the state and the password (length 0 when absent). Any output may be null. The octets consumed;
/// BACNET_STATUS_ERROR for malformed or trailing parameters, BACNET_STATUS_UNDEFINED_ENUMERATION for a state
/// that is not a choice, BACNET_STATUS_OUT_OF_RANGE for a duration above 65535 (the outputs stay then).
int dcc_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, uint16_t* minutes,
                               BACNET_COMMUNICATION_ENABLE_DISABLE* status, BACnet_Character_String* password);

/// Writes a ReinitializeDevice request APDU (confirmed, unsegmented, accepting MAX_APDU octets) with the
/// password unless it is null or empty. BACNET_STATUS_ERROR for a password longer than DCC_PASSWORD_MAX_LEN.
int rd_encode_apdu(uint8_t* apdu, uint8_t invoke_id, BACNET_REINITIALIZED_STATE state,
                   const BACnet_Character_String* password);

/// Reads the parameters of a ReinitializeDevice request: the state and the password (length 0 when absent).
/// Any output may be null. The octets consumed; BACNET_STATUS_ERROR for malformed or trailing parameters,
/// BACNET_STATUS_UNDEFINED_ENUMERATION for a state that is not a choice (the state stays then).
int rd_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACNET_REINITIALIZED_STATE* state,
                              BACnet_Character_String* password);

#endif // BACnetStack_net_dcc_INCLUDED
