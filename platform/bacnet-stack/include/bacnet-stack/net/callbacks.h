//
// callbacks.h
//
// The functions the stateful half of the BACnet layer calls back by their plain (unmangled) names, with the
// records they exchange. The library does not define any of them: whoever links bacnet_stack_net does (the
// BACnet server library; in tests a small device table). They are the only symbols the library leaves
// undefined.
//
// Two groups, as a gateway in front of the controller's own device (index 0) and the routed virtual devices
// behind its network numbers (indexes 1 and up) needs them:
// - routing callbacks select the device a request is for; the selected device becomes the current device;
// - device callbacks act on the current device: its identity, its objects and their properties.
// and two hooks for requests that reach the stack from a routing bus instead of the IP network.
//
// Only the thread that drives the stateful half (the BACnet server thread) calls them. The layer is compiled
// as C++: an exception thrown by a callback passes through the layer's frames to the caller of the layer
// function that led to the call (the server loop), leaving the layer's own state consistent.
//

#ifndef BACnetStack_net_callbacks_INCLUDED
#define BACnetStack_net_callbacks_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/services.h>
#include <bacnet-stack/strings.h>
#include <bacnet-stack/writeprop.h>
#include <cstdint>

/// Largest index of a routed virtual device (index 0 is the controller's own device).
#define MAX_NUM_DEVICES 384

/// Status of Device_Read_Property and the encoders behind it: the answer does not fit an unsegmented APDU.
#define BACNET_STATUS_ABORT (-2)

struct BACnet_Reinitialize_Device_Data
	/// The parameters of a ReinitializeDevice request, and the error of a refused one.
{
	BACNET_REINITIALIZED_STATE state;  /// The state the device is asked to take (coldstart, warmstart, ...).
	BACnet_Character_String password;  /// The password sent (length 0 when none was sent).
	BACNET_ERROR_CLASS error_class;    /// The error of a refused request.
	BACNET_ERROR_CODE error_code;      /// The error of a refused request.
};

struct BACnet_Property_List_Part
	/// One of the three property lists of an object: property identifiers ending with -1.
{
	const int* pList; /// The first identifier, or null for an empty list.
	unsigned count;   /// Identifiers in the list, without the -1 end mark.
};

struct BACnet_Special_Property_List
	/// The properties an object has, split as its type requires them, as it offers them optionally, and as
	/// its maker added them. The lists belong to the object: use them before asking the object again.
{
	BACnet_Property_List_Part Required;    /// Properties every object of the type has.
	BACnet_Property_List_Part Optional;    /// Optional properties the object has.
	BACnet_Property_List_Part Proprietary; /// Proprietary properties the object has.
};

/// Encodes the items a ReadRange request asks for into apdu (room for MAX_APDU octets less the overhead the
/// request announces); the octets written, or negative with the error in the record.
typedef int (*rr_handler_function)(uint8_t* apdu, BACnet_Read_Range_Data* pRequest);

struct BACnet_RR_Prop_Info
	/// How a property answers ReadRange: the kinds of request it takes and the function that encodes items.
{
	int RequestTypes;            /// RR_BY_POSITION, RR_BY_SEQUENCE, RR_BY_TIME, or-ed; RR_READ_ALL is always taken.
	rr_handler_function Handler; /// The item encoder.
};

/// Fills info for the property a ReadRange request names; false, with the error in the record, when the
/// property cannot be read by range.
typedef bool (*rr_info_function)(BACnet_Read_Range_Data* pRequest, BACnet_RR_Prop_Info* pInfo);

extern "C" {

// ---- Routing callbacks ------------------------------------------------------------------------------------

/// Makes the device at that index current when address_len is 0 or the first address_len octets of
/// mac_address equal its MAC; false (and nothing changed) otherwise or for an index out of range.
bool Routed_Device_Address_Lookup(int idx, uint8_t address_len, const uint8_t* mac_address);

/// The next device a message to dest goes to: start with *cursor 0 and call until false. Each true makes
/// that device current and leaves *cursor at the next index to try, or -1 when none follows.
bool Routed_Device_GetNext(const BACnet_Device_Address* dest, const int* DNET_list, int* cursor);

/// Makes the device with that instance current: its index, or -1 when no device has it.
int Routed_Device_Set_Current_Device(uint32_t device_instance);

/// The instance number of the current device.
uint32_t Routed_Device_Get_Current_Device_Instance(void);

/// True for network 0 and 0xFFFF, and for a network in DNET_list (ending with a negative entry).
bool Routed_Device_Is_Valid_Network(uint16_t net, const int* DNET_list);

/// 0 when the current device executes that confirmed service; otherwise, with apdu_buff, the length of
/// the Reject PDU written there for invoke_id, and without it 1.
int Routed_Device_Service_Approval(BACNET_CONFIRMED_SERVICE service, int service_argument, uint8_t* apdu_buff,
                                   uint8_t invoke_id);

/// Copies the current device's address (its MAC, or for a routed device its network and station address)
/// into my_address; nothing when it is null.
void routed_get_my_address(BACnet_Device_Address* my_address);

// ---- Device callbacks (the current device) ----------------------------------------------------------------

/// The instance number of the current device's Device object.
uint32_t Device_Object_Instance_Number(void);

/// The vendor identifier of the current device.
uint16_t Device_Vendor_Identifier(void);

/// Checks the request (password included) and restarts the device as asked; false with the error in the
/// record when refused.
bool Device_Reinitialize(BACnet_Reinitialize_Device_Data* rd_data);

/// True when an object of the current device has that name; its type and instance go to the outputs that
/// are not null.
bool Device_Valid_Object_Name(const BACnet_Character_String* object_name, BACNET_OBJECT_TYPE* object_type,
                              uint32_t* object_instance);

/// True when the current device has that object.
bool Device_Valid_Object_Id(BACNET_OBJECT_TYPE object_type, uint32_t object_instance);

/// Copies the object's name; false when there is no such object.
bool Device_Object_Name_Copy(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                             BACnet_Character_String* object_name);

/// Points the three lists at the properties of the object; all empty when there is no such object.
void Device_Objects_Property_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                  BACnet_Special_Property_List* pPropertyList);

/// Encodes the property the record names into rpdata->application_data, which has room for
/// rpdata->application_data_len octets. The octets written; BACNET_STATUS_ERROR with the error in the
/// record; BACNET_STATUS_ABORT when the value does not fit (answered by an Abort).
int Device_Read_Property(BACnet_Read_Property_Data* rpdata);

/// Writes the property the record names; false with the error in the record when refused.
bool Device_Write_Property(BACnet_Write_Property_Data* wp_data);

/// Fills the value list of a COV notification for the object, at most list_size entries linked through
/// next; false when the object reports no values. An exception thrown here reaches the server loop.
bool Device_Encode_Value_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                              BACnet_Property_Value* value_list, unsigned list_size);

/// True when the object exists and reports changes of value.
bool Device_Value_List_Supported(BACNET_OBJECT_TYPE object_type, uint32_t object_instance);

/// The function that tells how a property of objects of that type answers ReadRange.
rr_info_function Device_Objects_RR_Info(BACNET_OBJECT_TYPE object_type);

/// Sets the device's System_Status; 0 when accepted, negative when not.
int Device_Set_System_Status(BACNET_DEVICE_STATUS status, bool local);

// ---- Requests from a routing bus --------------------------------------------------------------------------

/// True while the stack serves an APDU that came from a routing bus instead of the IP network; the reply
/// then goes to routedRequestResponse and not onto the network.
bool isRoutedRequest(void);

/// Takes the APDU of the reply to a routed request.
void routedRequestResponse(uint8_t* pdu, unsigned length);

} // extern "C"

#endif // BACnetStack_net_callbacks_INCLUDED
