//
// enums.h
//
// The enumerations of ASHRAE 135 that the protocol layer and its callers use.
//
// Every enumeration whose values have standard names is generated from its data file in names/*.def, which also
// feeds the name tables of names.h and the database's enumeration names: one entry per line,
// BACNET_NAME(enumerator, number, "standard-name"). Add a value there, never here. The constants written here
// are range bounds and markers that have no standard name.
//
// The enumerations are plain (unscoped) so that callers can mix them with the numbers they decode, and all are
// 32 bits unsigned underneath: every number a peer can send (proprietary values, or garbage a decoder is handed)
// is a valid value of the type, so storing it in an enumeration is never undefined behaviour.
//

#ifndef BACnetStack_enums_INCLUDED
#define BACnetStack_enums_INCLUDED

#include <cstdint>

#define BACNET_NAME(symbol, number, text) symbol = number,

/// BACnetObjectType, also the bit positions of Protocol_Object_Types_Supported; 0 to 127 are the standard's,
/// 128 to 1023 proprietary.
typedef enum BACnetObjectType : uint32_t {
#include <bacnet-stack/names/object_type.def>
	MAX_ASHRAE_OBJECT_TYPE = OBJECT_COLOR_TEMPERATURE + 1, ///< One past the highest standard object type.
	OBJECT_PROPRIETARY_MIN = 128,
	OBJECT_PROPRIETARY_MAX = 1023,
	MAX_BACNET_OBJECT_TYPE = 1024 ///< Object types are 10 bits wide.
} BACNET_OBJECT_TYPE;

/// BACnetPropertyIdentifier; 0 to 511 and 4194304 on are the standard's, 512 to 4194303 proprietary.
typedef enum BACnetPropertyIdentifier : uint32_t {
#include <bacnet-stack/names/property_id.def>
	PROP_PROPRIETARY_RANGE_MIN = 512,
	PROP_PROPRIETARY_RANGE_MAX = 4194303,
	MAX_BACNET_PROPERTY_ID = 0x7FFFFFFF ///< The largest identifier decoders accept (fits a signed 32-bit int).
} BACNET_PROPERTY_ID;

/// The application tags of clause 20.2.1.4; 13 to 15 are reserved.
typedef enum BACnetApplicationTag : uint32_t {
#include <bacnet-stack/names/application_tag.def>
	BACNET_APPLICATION_TAG_RESERVE1 = 13,
	BACNET_APPLICATION_TAG_RESERVE2 = 14,
	BACNET_APPLICATION_TAG_RESERVE3 = 15,
	MAX_BACNET_APPLICATION_TAG = 16 ///< One past the highest application tag number.
} BACNET_APPLICATION_TAG;

/// BACnetErrorClass; 64 to 65535 are proprietary.
typedef enum BACnetErrorClass : uint32_t {
#include <bacnet-stack/names/error_class.def>
	MAX_BACNET_ERROR_CLASS = ERROR_CLASS_COMMUNICATION + 1, ///< One past the highest standard class.
	ERROR_CLASS_PROPRIETARY_FIRST = 64,
	ERROR_CLASS_PROPRIETARY_LAST = 65535
} BACNET_ERROR_CLASS;

/// BACnetErrorCode; 256 to 65535 are proprietary.
typedef enum BACnetErrorCode : uint32_t {
#include <bacnet-stack/names/error_code.def>
	MAX_BACNET_ERROR_CODE = ERROR_CODE_REFERENCED_PORT_IN_ERROR + 1, ///< One past the highest standard code.
	ERROR_CODE_PROPRIETARY_FIRST = 256,
	ERROR_CODE_PROPRIETARY_LAST = 65535
} BACNET_ERROR_CODE;

/// BACnetAbortReason; 64 to 255 are proprietary.
typedef enum BACnetAbortReason : uint32_t {
#include <bacnet-stack/names/abort_reason.def>
	MAX_BACNET_ABORT_REASON = ABORT_REASON_APDU_TOO_LONG + 1, ///< One past the highest standard reason.
	ABORT_REASON_PROPRIETARY_FIRST = 64,
	ABORT_REASON_PROPRIETARY_LAST = 255
} BACNET_ABORT_REASON;

/// BACnetRejectReason; 64 to 255 are proprietary.
typedef enum BACnetRejectReason : uint32_t {
#include <bacnet-stack/names/reject_reason.def>
	MAX_BACNET_REJECT_REASON = REJECT_REASON_UNRECOGNIZED_SERVICE + 1, ///< One past the highest standard reason.
	REJECT_REASON_PROPRIETARY_FIRST = 64,
	REJECT_REASON_PROPRIETARY_LAST = 255
} BACNET_REJECT_REASON;

/// BACnetConfirmedServiceChoice.
typedef enum BACnetConfirmedServiceChoice : uint32_t {
#include <bacnet-stack/names/confirmed_service.def>
	MAX_BACNET_CONFIRMED_SERVICE = SERVICE_CONFIRMED_AUDIT_LOG_QUERY + 1 ///< One past the highest choice.
} BACNET_CONFIRMED_SERVICE;

/// BACnetUnconfirmedServiceChoice.
typedef enum BACnetUnconfirmedServiceChoice : uint32_t {
#include <bacnet-stack/names/unconfirmed_service.def>
	MAX_BACNET_UNCONFIRMED_SERVICE = SERVICE_UNCONFIRMED_YOU_ARE + 1 ///< One past the highest choice.
} BACNET_UNCONFIRMED_SERVICE;

/// Bit positions of BACnetServicesSupported (Protocol_Services_Supported).
typedef enum BACnetServicesSupported : uint32_t {
#include <bacnet-stack/names/services_supported.def>
	MAX_BACNET_SERVICES_SUPPORTED = SERVICE_SUPPORTED_YOU_ARE + 1 ///< Bits in the services-supported bit string.
} BACNET_SERVICES_SUPPORTED;

/// The PDU types of clause 20.1, as the upper four bits of an APDU's first octet.
typedef enum BACnetPduType : uint32_t {
	PDU_TYPE_CONFIRMED_SERVICE_REQUEST = 0x00,
	PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST = 0x10,
	PDU_TYPE_SIMPLE_ACK = 0x20,
	PDU_TYPE_COMPLEX_ACK = 0x30,
	PDU_TYPE_SEGMENT_ACK = 0x40,
	PDU_TYPE_ERROR = 0x50,
	PDU_TYPE_REJECT = 0x60,
	PDU_TYPE_ABORT = 0x70
} BACNET_PDU_TYPE;

/// BACnetSegmentation.
typedef enum BACnetSegmentation : uint32_t {
#include <bacnet-stack/names/segmentation.def>
	MAX_BACNET_SEGMENTATION = SEGMENTATION_NONE + 1 ///< One past the highest value.
} BACNET_SEGMENTATION;

/// BACnetEventState; 64 to 65535 are proprietary.
typedef enum BACnetEventState : uint32_t {
#include <bacnet-stack/names/event_state.def>
	MAX_BACNET_EVENT_STATE = EVENT_STATE_LIFE_SAFETY_ALARM + 1, ///< One past the highest standard state.
	EVENT_STATE_PROPRIETARY_MIN = 64,
	EVENT_STATE_PROPRIETARY_MAX = 65535
} BACNET_EVENT_STATE;

/// BACnetReliability; 64 to 65535 are proprietary.
typedef enum BACnetReliability : uint32_t {
#include <bacnet-stack/names/reliability.def>
	MAX_BACNET_RELIABILITY = RELIABILITY_MULTI_STATE_OUT_OF_RANGE + 1, ///< One past the highest standard value.
	RELIABILITY_PROPRIETARY_MIN = 64,
	RELIABILITY_PROPRIETARY_MAX = 65535
} BACNET_RELIABILITY;

/// BACnetEngineeringUnits; 256 to 47807 and 50000 to 65535 are proprietary.
typedef enum BACnetEngineeringUnits : uint32_t {
#include <bacnet-stack/names/engineering_units.def>
	UNITS_PROPRIETARY_RANGE_MIN = 256,
	UNITS_PROPRIETARY_RANGE_MAX = 47807,
	UNITS_PROPRIETARY_RANGE_MIN2 = 50000,
	UNITS_PROPRIETARY_RANGE_MAX2 = 65535
} BACNET_ENGINEERING_UNITS;

/// BACnetDeviceStatus; 64 to 65535 are proprietary.
typedef enum BACnetDeviceStatus : uint32_t {
#include <bacnet-stack/names/device_status.def>
	MAX_DEVICE_STATUS = STATUS_BACKUP_IN_PROGRESS + 1, ///< One past the highest standard status.
	DEVICE_STATUS_PROPRIETARY_MIN = 64,
	DEVICE_STATUS_PROPRIETARY_MAX = 65535
} BACNET_DEVICE_STATUS;

/// BACnetPolarity.
typedef enum BACnetPolarity : uint32_t {
#include <bacnet-stack/names/polarity.def>
	MAX_POLARITY = POLARITY_REVERSE + 1 ///< One past the highest value.
} BACNET_POLARITY;

/// BACnetBinaryPV.
typedef enum BACnetBinaryPV : uint32_t {
#include <bacnet-stack/names/binary_pv.def>
	MAX_BINARY_PV = BINARY_ACTIVE + 1 ///< One past the highest value.
} BACNET_BINARY_PV;

/// Bit positions of BACnetStatusFlags.
typedef enum BACnetStatusFlags : uint32_t {
#include <bacnet-stack/names/status_flags.def>
	MAX_STATUS_FLAGS = STATUS_FLAG_OUT_OF_SERVICE + 1 ///< Bits in the status-flags bit string.
} BACNET_STATUS_FLAGS;

/// Bit positions of BACnetLogStatus.
typedef enum BACnetLogStatus : uint32_t {
#include <bacnet-stack/names/log_status.def>
	MAX_LOG_STATUS = LOG_STATUS_LOG_INTERRUPTED + 1 ///< Bits in the log-status bit string.
} BACNET_LOG_STATUS;

/// BACnetLoggingType.
typedef enum BACnetLoggingType : uint32_t {
#include <bacnet-stack/names/logging_type.def>
	MAX_LOGGING_TYPE = LOGGING_TYPE_TRIGGERED + 1 ///< One past the highest value.
} BACNET_LOGGING_TYPE;

/// BACnetNotifyType.
typedef enum BACnetNotifyType : uint32_t {
#include <bacnet-stack/names/notify_type.def>
	MAX_NOTIFY_TYPE = NOTIFY_ACK_NOTIFICATION + 1 ///< One past the highest value.
} BACNET_NOTIFY_TYPE;

/// Bit positions of BACnetEventTransitionBits.
typedef enum BACnetEventTransitionBits : uint32_t {
#include <bacnet-stack/names/event_transition_bits.def>
	MAX_BACNET_EVENT_TRANSITION = TRANSITION_TO_NORMAL + 1 ///< Bits in the event-transition bit string.
} BACNET_EVENT_TRANSITION_BITS;

/// Bit positions of BACnetLimitEnable.
typedef enum BACnetLimitEnable : uint32_t {
#include <bacnet-stack/names/limit_enable.def>
	MAX_LIMIT_ENABLE = EVENT_HIGH_LIMIT_ENABLE + 1 ///< Bits in the limit-enable bit string.
} BACNET_LIMIT_ENABLE;

/// BACnetRestartReason; 64 to 255 are proprietary.
typedef enum BACnetRestartReason : uint32_t {
#include <bacnet-stack/names/restart_reason.def>
	MAX_RESTART_REASON = RESTART_REASON_ACTIVATE_CHANGES + 1, ///< One past the highest standard reason.
	RESTART_REASON_PROPRIETARY_MIN = 64,
	RESTART_REASON_PROPRIETARY_MAX = 255
} BACNET_RESTART_REASON;

/// BACnetNodeType.
typedef enum BACnetNodeType : uint32_t {
#include <bacnet-stack/names/node_type.def>
	MAX_NODE_TYPE = NODE_TYPE_ZONE + 1 ///< One past the highest value.
} BACNET_NODE_TYPE;

/// BACnetProgramState.
typedef enum BACnetProgramState : uint32_t {
#include <bacnet-stack/names/program_state.def>
	MAX_PROGRAM_STATE = PROGRAM_STATE_UNLOADING + 1 ///< One past the highest value.
} BACNET_PROGRAM_STATE;

/// BACnetProgramRequest, the values of Program_Change.
typedef enum BACnetProgramRequest : uint32_t {
#include <bacnet-stack/names/program_request.def>
	MAX_PROGRAM_REQUEST = PROGRAM_REQUEST_UNLOAD + 1 ///< One past the highest value.
} BACNET_PROGRAM_REQUEST;

/// BACnetProgramError, the values of Reason_For_Halt; 64 to 65535 are proprietary.
typedef enum BACnetProgramError : uint32_t {
#include <bacnet-stack/names/program_error.def>
	MAX_PROGRAM_ERROR = PROGRAM_ERROR_OTHER + 1, ///< One past the highest standard value.
	PROGRAM_ERROR_PROPRIETARY_MIN = 64,
	PROGRAM_ERROR_PROPRIETARY_MAX = 65535
} BACNET_PROGRAM_ERROR;

/// BACnetBackupState.
typedef enum BACnetBackupState : uint32_t {
#include <bacnet-stack/names/backup_state.def>
	MAX_BACKUP_STATE = BACKUP_STATE_RESTORE_FAILURE + 1 ///< One past the highest value.
} BACNET_BACKUP_STATE;

/// The reinitialized-state-of-device choices of ReinitializeDevice.
typedef enum BACnetReinitializedStateOfDevice : uint32_t {
#include <bacnet-stack/names/reinitialized_state.def>
	MAX_BACNET_REINITIALIZED_STATE = BACNET_REINIT_ACTIVATE_CHANGES + 1 ///< One past the highest value.
} BACNET_REINITIALIZED_STATE;

/// The enable-disable choices of DeviceCommunicationControl.
typedef enum BACnetCommunicationEnableDisable : uint32_t {
#include <bacnet-stack/names/communication_enable_disable.def>
	MAX_BACNET_COMMUNICATION_ENABLE_DISABLE = COMMUNICATION_DISABLE_INITIATION + 1 ///< One past the highest value.
} BACNET_COMMUNICATION_ENABLE_DISABLE;

#undef BACNET_NAME

/// The choices of BACnetRecipient.
typedef enum BACnetRecipientChoice : uint32_t {
	BACNET_RECIPIENT_TAG_DEVICE = 0,
	BACNET_RECIPIENT_TAG_ADDRESS = 1,
	BACNET_RECIPIENT_TAG_MAX = 2
} BACNET_RECIPIENT_TAG;

/// The choices of BACnetTimeStamp.
typedef enum BACnetTimeStampChoice : uint32_t {
	TIME_STAMP_TIME = 0,
	TIME_STAMP_SEQUENCE = 1,
	TIME_STAMP_DATETIME = 2
} BACNET_TIMESTAMP_TAG;

#endif // BACnetStack_enums_INCLUDED
