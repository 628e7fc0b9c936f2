//
// names.h
//
// The standard names of the ASHRAE 135 enumerations ("analog-input", "present-value", "out-of-range", ...), as
// BACnet/WS paths and CSML markup write them, in both directions.
//
// The texts come from the same data files as the enumerations of enums.h (names/*.def), so a name and its
// number cannot drift apart. Every function returns a constant text (never null) and may be called from any
// thread. A number without a standard name (reserved or proprietary) gives BACNET_TEXT_RESERVED, which callers
// recognise to show the number instead. Name lookups ignore letter case and accept only the standard names.
//

#ifndef BACnetStack_names_INCLUDED
#define BACnetStack_names_INCLUDED

#include <bacnet-stack/enums.h>

/// The text of every number that has no standard name.
#define BACNET_TEXT_RESERVED "Reserved for Use by ASHRAE"

/// Name of a BACnetObjectType ("analog-input").
const char* bactext_object_type_name(unsigned index);

/// Finds the object type of a name; false, and found_index untouched, when no object type has that name.
bool bactext_object_type_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetPropertyIdentifier ("present-value").
const char* bactext_property_name(unsigned index);

/// Finds the property identifier of a name; false, and found_index untouched, when no property has that name.
bool bactext_property_index(const char* search_name, unsigned* found_index);

/// The property identifier of a name, or -1 when no property has that name.
int bactext_property_id(const char* search_name);

/// Name of an application tag ("Unsigned", "ObjectIdentifier"): the primitive type names of CSML.
const char* bactext_application_tag_name(unsigned index);

/// Finds the application tag of a name; false when there is none.
bool bactext_application_tag_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetErrorClass ("property").
const char* bactext_error_class_name(unsigned index);

/// Finds the error class of a name; false when there is none.
bool bactext_error_class_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetErrorCode ("unknown-property").
const char* bactext_error_code_name(unsigned index);

/// Finds the error code of a name; false when there is none.
bool bactext_error_code_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetAbortReason ("segmentation-not-supported").
const char* bactext_abort_reason_name(unsigned index);

/// Finds the abort reason of a name; false when there is none.
bool bactext_abort_reason_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetRejectReason ("unrecognized-service").
const char* bactext_reject_reason_name(unsigned index);

/// Finds the reject reason of a name; false when there is none.
bool bactext_reject_reason_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetEngineeringUnits value ("degrees-celsius").
const char* bactext_engineering_unit_name(unsigned index);

/// Finds the engineering unit of a name; false when there is none.
bool bactext_engineering_unit_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetEventState ("high-limit").
const char* bactext_event_state_name(unsigned index);

/// Finds the event state of a name; false when there is none.
bool bactext_event_state_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetReliability ("no-fault-detected").
const char* bactext_reliability_name(unsigned index);

/// Finds the reliability of a name; false when there is none.
bool bactext_reliability_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetSegmentation ("segmented-both").
const char* bactext_segmentation_name(unsigned index);

/// Finds the segmentation of a name; false when there is none.
bool bactext_segmentation_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetDeviceStatus ("operational").
const char* bactext_device_status_name(unsigned index);

/// Finds the device status of a name; false when there is none.
bool bactext_device_status_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetPolarity ("reverse").
const char* bactext_binary_polarity_name(unsigned index);

/// Finds the polarity of a name; false when there is none.
bool bactext_binary_polarity_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetBinaryPV ("active").
const char* bactext_binary_present_value_name(unsigned index);

/// Finds the binary present value of a name; false when there is none.
bool bactext_binary_present_value_index(const char* search_name, unsigned* found_index);

/// Name of a bit of BACnetStatusFlags ("out-of-service").
const char* bactext_status_flag_name(unsigned index);

/// Finds the status-flags bit of a name; false when there is none.
bool bactext_status_flag_index(const char* search_name, unsigned* found_index);

/// Name of a bit of BACnetLogStatus ("buffer-purged").
const char* bactext_log_status_name(unsigned index);

/// Finds the log-status bit of a name; false when there is none.
bool bactext_log_status_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetConfirmedServiceChoice ("readProperty").
const char* bactext_confirmed_service_name(unsigned index);

/// Finds the confirmed service of a name; false when there is none.
bool bactext_confirmed_service_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetUnconfirmedServiceChoice ("who-Is").
const char* bactext_unconfirmed_service_name(unsigned index);

/// Finds the unconfirmed service of a name; false when there is none.
bool bactext_unconfirmed_service_index(const char* search_name, unsigned* found_index);

/// Name of a bit of BACnetServicesSupported ("read-property").
const char* bactext_services_supported_name(unsigned index);

/// Finds the services-supported bit of a name; false when there is none.
bool bactext_services_supported_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetLoggingType ("polled").
const char* bactext_logging_type_name(unsigned index);

/// Finds the logging type of a name; false when there is none.
bool bactext_logging_type_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetNotifyType ("alarm").
const char* bactext_notify_type_name(unsigned index);

/// Finds the notify type of a name; false when there is none.
bool bactext_notify_type_index(const char* search_name, unsigned* found_index);

/// Name of a bit of BACnetEventTransitionBits ("to-fault").
const char* bactext_event_transition_bits_name(unsigned index);

/// Finds the event-transition bit of a name; false when there is none.
bool bactext_event_transition_bits_index(const char* search_name, unsigned* found_index);

/// Name of a bit of BACnetLimitEnable ("high-limit-enable").
const char* bactext_limit_enable_name(unsigned index);

/// Finds the limit-enable bit of a name; false when there is none.
bool bactext_limit_enable_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetRestartReason ("coldstart").
const char* bactext_restart_reason_name(unsigned index);

/// Finds the restart reason of a name; false when there is none.
bool bactext_restart_reason_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetNodeType ("equipment").
const char* bactext_node_type_name(unsigned index);

/// Finds the node type of a name; false when there is none.
bool bactext_node_type_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetProgramState ("running").
const char* bactext_program_state_name(unsigned index);

/// Finds the program state of a name; false when there is none.
bool bactext_program_state_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetProgramRequest ("restart").
const char* bactext_program_request_name(unsigned index);

/// Finds the program request of a name; false when there is none.
bool bactext_program_request_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetProgramError ("load-failed").
const char* bactext_program_error_name(unsigned index);

/// Finds the program error of a name; false when there is none.
bool bactext_program_error_index(const char* search_name, unsigned* found_index);

/// Name of a BACnetBackupState ("performing-a-backup").
const char* bactext_backup_state_name(unsigned index);

/// Finds the backup state of a name; false when there is none.
bool bactext_backup_state_index(const char* search_name, unsigned* found_index);

/// Name of a ReinitializeDevice state ("warmstart").
const char* bactext_reinitialized_state_name(unsigned index);

/// Finds the reinitialized state of a name; false when there is none.
bool bactext_reinitialized_state_index(const char* search_name, unsigned* found_index);

/// Name of a DeviceCommunicationControl choice ("disable-initiation").
const char* bactext_communication_enable_disable_name(unsigned index);

/// Finds the enable-disable choice of a name; false when there is none.
bool bactext_communication_enable_disable_index(const char* search_name, unsigned* found_index);

#endif // BACnetStack_names_INCLUDED
