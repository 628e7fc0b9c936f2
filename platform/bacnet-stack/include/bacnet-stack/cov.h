//
// cov.h
//
// SubscribeCOV (clause 13.14) and the COV notifications (clause 13.6 and 13.7).
//

#ifndef BACnetStack_cov_INCLUDED
#define BACnetStack_cov_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/services.h>
#include <cstdint>

struct BACnet_COV_Data
	/// The parameters of a COV notification.
{
	uint32_t subscriberProcessIdentifier;        /// The subscriber's process identifier (0 for none).
	uint32_t initiatingDeviceIdentifier;         /// Instance number of the device that notifies.
	BACnet_Object_Id monitoredObjectIdentifier;  /// The object whose values changed.
	uint32_t timeRemaining;                      /// Seconds left of the subscription.
	BACnet_Property_Value* listOfValues;         /// The changed properties with their values, or null.
};

struct BACnet_Subscribe_COV_Data
	/// The parameters of a SubscribeCOV request, with room for those of a property subscription.
{
	uint32_t subscriberProcessIdentifier;        /// The subscriber's process identifier.
	BACnet_Object_Id monitoredObjectIdentifier;  /// The object to monitor.
	bool cancellationRequest;                    /// True to cancel the subscription.
	bool issueConfirmedNotifications;            /// True for confirmed notifications.
	uint32_t lifetime;                           /// Seconds the subscription lasts; 0 for ever.
	BACnet_Property_Reference monitoredProperty; /// The property monitored by a property subscription.
	bool covIncrementPresent;                    /// True when covIncrement is given.
	float covIncrement;                          /// The change that counts, for a property subscription.
	BACNET_ERROR_CLASS error_class;              /// The error of a refused subscription.
	BACNET_ERROR_CODE error_code;                /// The error of a refused subscription.
	BACnet_Subscribe_COV_Data* next;             /// The next subscription of a list, or null.
};

/// Writes an UnconfirmedCOVNotification APDU. Each property value is sent with its array index unless it
/// is BACNET_ARRAY_ALL, its value (the primitives chained from value), and its priority unless it is
/// BACNET_NO_PRIORITY. For a property holding a BACnetTimeStamp (Time_Of_Device_Restart, Last_Restore_Time,
/// Event_Time_Stamps) an application Date followed by an application Time is sent as the date-time choice,
/// the form the decoder below flattens.
int cov_notify_encode_apdu(uint8_t* apdu, const BACnet_COV_Data* data);

/// Writes a ConfirmedCOVNotification APDU (confirmed, unsegmented, accepting MAX_APDU octets) with the
/// parameters as cov_notify_encode_apdu writes them.
int ccov_notify_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_COV_Data* data);

/// Reads the parameters of either COV notification. The property values go into the slots the caller
/// linked from data->listOfValues (no allocation): one slot per property value, in order; a value made of
/// several primitives takes the further slots it needs for them, chained from the property's value through
/// value.next, so that they drop out of the list of properties. The last slot used ends the list (next
/// null); a notification without values leaves data->listOfValues null. A value without primitives reads
/// as NULL; a missing array index as BACNET_ARRAY_ALL, a missing priority as BACNET_NO_PRIORITY.
/// BACNET_STATUS_ERROR for malformed parameters or when the slots run out.
int cov_notify_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_COV_Data* data);

/// Writes a SubscribeCOV request APDU (confirmed, unsegmented, accepting MAX_APDU octets). A cancellation
/// carries only the process and the object; otherwise the kind of notifications and the lifetime follow.
/// The property members are not looked at.
int cov_subscribe_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Subscribe_COV_Data* data);

/// Writes a SubscribeCOVProperty request APDU (confirmed, unsegmented, accepting MAX_APDU octets): as
/// cov_subscribe_encode_apdu, then the monitored property (its array index unless BACNET_ARRAY_ALL) and the
/// COV increment where covIncrementPresent says so. A cancellation leaves out the kind of notifications, the
/// lifetime and the increment, not the property.
int cov_subscribe_property_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Subscribe_COV_Data* data);

/// Reads the parameters of a SubscribeCOV request: process, object, and either the kind of notifications
/// with an optional lifetime (absent: 0, an indefinite subscription) or neither (a cancellation); a lifetime
/// without the kind of notifications is an error.
/// covIncrementPresent becomes false; monitoredProperty, the error members and next stay as they are.
int cov_subscribe_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Subscribe_COV_Data* data);

#endif // BACnetStack_cov_INCLUDED
