//
// Validator.h
//
// The checks of values that REST requests bring.
//

#ifndef ZT_TovakWeb_Validator_INCLUDED
#define ZT_TovakWeb_Validator_INCLUDED

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {
class BnDeviceObjectProperty;
} } // namespace BACnet::Entity

namespace TovakWeb {
namespace BACnetWS {

struct NetworkingNetworkSetup;
struct NetworkingRouterSetup;
struct NetworkingAPSetup;
struct NetworkingWifiNetwork;
struct NetworkingWirelessStaticIP;
struct NetworkingMobileSetup;
struct NetworkingDDNSService;
struct NetworkingIPtoMAC;
struct NetworkingPortForward;
struct NetworkingDNSsetting;
struct NTPSetup;
struct NTPCurrentDateTime;

class Validator
	/// Checks the values of write requests before they are used. The base checks take a text and tell
	/// whether it reads as the kind of value named; they log nothing and never throw. The checks of a
	/// setting take the property's name as the REST path gives it, the value text and a result: true and
	/// "", or false and the error text the reply carries (a failure is logged with definition 3034, the
	/// refused value itself is never logged). A property name that a check does not know is refused with
	/// NO_SUCH_PROPERTY as its text, and not logged.
	///
	/// The checks of the network and time settings are those of the board's file layer (ConfigValue): one
	/// check per kind of field serves both, so that what a request may write is what the files may hold.
	/// A setting's check stops at its first refused field; a setting checked whole names the field where
	/// two of them share an error text ("Not a valid IP (dns2)").
{
public:
	using Result = std::tuple<bool, std::string>;
		/// Accepted, and the error text when not.

	static const unsigned int LOG_DEF_VALUE_REFUSED;
		/// Log definition of a refused value: the error text.

	static const char* const NO_SUCH_PROPERTY;
		/// The text of a property check's result for a name that the setting does not have; a write
		/// answers it as data not found.

	static bool validateBooleanValue(const std::string& text);
		/// Exactly "1" or "0".
	static bool validateUnsignedValue(const std::string& text);
		/// An unsigned 64-bit decimal number ("," separating thousands).
	static bool validateSignedValue(const std::string& text);
		/// A signed 64-bit decimal number ("," separating thousands).
	static bool validateRealValue(const std::string& text);
		/// A decimal number with "." as decimal point ("," separating thousands).
	static bool validateUnsigned8Value(const std::string& text);
		/// An unsigned number of at most 255.
	static bool validateUnsigned16Value(const std::string& text);
		/// An unsigned number of at most 65535.
	static bool validateUnsigned32Value(const std::string& text);
		/// An unsigned 64-bit decimal number; no further bound.
	static bool validateEnumeratedValue(int dataType, const std::string& text);
		/// A decimal number that the configuration database names among the values of the data type.
	static bool validateBitStringValue(int dataType, const std::string& text);
		/// "0" and "1" only, one for each named bit of the data type.
	static bool validateDateTimeValue(int dataType, const std::string& text);
		/// Date (10) and BACnetDateTime (1026): "day.month.year hours:minutes:seconds"; Time (11):
		/// "hours:minutes:seconds"; every other data type: any text.
	static bool validateHttpPort(const std::string& text);
		/// A TCP or UDP port: 1 to 65535.
	static bool validateIP(const std::string& text);
		/// An IPv4 address in dotted-quad form, nothing around it.
	static bool validateMAC(const std::string& text);
		/// Six pairs of hexadecimal digits joined by ":".
	static bool validateSSID(const std::string& text);
		/// A network name: 1 to 32 bytes without control characters.
	static bool validateSSIDPass(const std::string& text);
		/// A WPA pass phrase: 8 to 63 printable ASCII characters.
	static bool validateHostName(const std::string& text);
		/// A DNS name (or a dotted-quad address); never empty, never beginning with "-".
	static bool validateUserName(const std::string& text);
		/// A service's user name: printable, without blanks.
	static bool validatePIN(const std::string& text);
		/// A SIM PIN: 4 to 8 digits.
	static bool validatePhoneNumber(const std::string& text);
		/// Digits, "*", "#" and "+".
	static bool validateTimeZone(const std::string& text);
		/// "UTC" or a zone of the board's zone table.
	static bool validateDateTime(const std::string& text);
		/// A local date and time as "year-month-day hours:minutes:seconds" (blanks around and between
		/// the two allowed) that names a real moment from 1970 on.
	static std::string normalDateTime(const std::string& text);
		/// The text of a date and time that validateDateTime() accepts in the form
		/// "YYYY-MM-DD HH:MM:SS".

	static void validateNetworkSetup(const NetworkingNetworkSetup& node, Result& result);
	static void validateNetworkSetup(const std::string& property, const std::string& value, Result& result);
		/// The internet interface is one of ETHERNET, ETHERNET2, MODEM and WIRELESS; a port with a fixed
		/// address needs an address, a subnet mask and a gateway (or none); the flags are 0 or 1.
	static void validateRouterSetup(const NetworkingRouterSetup& node, Result& result);
	static void validateRouterSetup(const std::string& property, const std::string& value, Result& result);
		/// Addresses, the LAN interface (ETHERNET, ETHERNET2, WIRELESS or BOTH), the DHCP range and the
		/// DNS servers handed out (the second may be empty). Whole, the range must hold at least one
		/// address of the router's subnet other than its own and broadcast address.
	static void validateDHCPRange(const NetworkingRouterSetup& node, Result& result);
		/// The DHCP range of the setting alone, as the whole check judges it.
	static void validateAccessPointSetup(const NetworkingAPSetup& node, Result& result);
	static void validateAccessPointSetup(const std::string& property, const std::string& value, Result& result);
		/// Name, pass phrase (needed when secure is 1), secure 0 or 1, mode a, b or g, and a channel of
		/// that mode (1 to 14 for b and g, 1 to 196 for a).
	static void validateWifiNetwork(const NetworkingWifiNetwork& node, Result& result);
	static void validateWifiNetwork(const std::string& property, const std::string& value, Result& result);
		/// Name, pass phrase (needed when secure is 1), secure 0 or 1, a priority of 0 or more (0 to 255
		/// written alone), connect 0 or 1.
	static void validateWirelessStaticIP(const NetworkingWirelessStaticIP& node, Result& result);
	static void validateWirelessStaticIP(const std::string& property, const std::string& value, Result& result);
	static void validateMobileSetup(const NetworkingMobileSetup& node, Result& result);
	static void validateMobileSetup(const std::string& property, const std::string& value, Result& result);
		/// PIN and password may be empty (a whole write then keeps the stored ones); ping addresses are
		/// empty, an address or a host name.
	static void validateDDNSService(const NetworkingDDNSService& node, Result& result);
	static void validateDDNSService(const std::string& property, const std::string& value, Result& result);
		/// Host, zone and server names are needed while the service is enabled; service provider 0 to 3.
	static void validateIPtoMAC(const NetworkingIPtoMAC& node, Result& result);
	static void validateIPtoMAC(const std::string& property, const std::string& value, Result& result);
		/// An address and a client's own MAC (no group or broadcast address).
	static void validateIPtoMAC(const NetworkingIPtoMAC& node, const std::vector<NetworkingIPtoMAC>& others,
		const NetworkingRouterSetup& router, Result& result);
		/// The lease among the others: its address a host of the router's subnet (when the router's
		/// setting names one) and leased to no other client.
	static void validateRouterRestart(const std::string& property, const std::string& value, Result& result);
		/// "restart" 0 or 1.
	static void validatePortForward(const NetworkingPortForward& node, Result& result);
	static void validatePortForward(const std::string& property, const std::string& value, Result& result);
	static void validateDNSSetting(const NetworkingDNSsetting& node, Result& result);
		/// Every blank-separated piece is a name server's address; empty removes the servers.
	static void validateNtpSetup(const NTPSetup& node, Result& result);
	static void validateNtpSetup(const std::string& property, const std::string& value, Result& result);
		/// A zone of the zone table, at least one server whole, each server a host name.
	static void validateCurrentDateTime(const NTPCurrentDateTime& node, Result& result);
	static void validateCurrentDateTime(const std::string& property, const std::string& value, Result& result);
		/// The local date and time (validateDateTime); the UTC text is not looked at whole.

	static void validateDeviceObjectPropertyReference(const std::string& property, const std::string& value,
		Result& result);
		/// A member of a trend log's device-object-property reference as a write names it:
		/// "object-identifier" and "device-identifier" take an object type (a number or the stack's
		/// name) and an instance, separated by ","; "property-identifier" a number or the stack's
		/// property name; "property-array-index" a signed number. Any other member is refused.

	static void validateBACnetConfigsObjectProperty(int property, int port, Result& result);
		/// A port for the stored object property row: -1 passes; otherwise the property's catalogue row
		/// must allow a port ("Port can not be set to this property") and the port must lie under the
		/// controller of the BACnet device that owns the property's object ("Port does not exist").

	static void validateBACnetConfigsObjectProperty(const ZT::BACnet::Entity::BnDeviceObjectProperty& row,
		Result& result);
		/// The same check for a row about to be written, with its own port (none or -1 passes),
		/// catalogue row and object.

	static void validateBACnetConfigsObjectProperty(const ZT::BACnet::Entity::BnDeviceObjectProperty& row,
		int controller, Result& result);
		/// The same check for a row nested in a body whose object and device are not stored yet: the
		/// port must lie under the controller that the device body names.

	static void validateObjectPropertyValue(int propertyInObject, const std::string& value, Result& result,
		int object = -1);
		/// The stored value of an object property as the BACnet server reads it at its start and as its own
		/// WriteProperty takes it (ZT::BACnet::StoredValueCheck, with the other rows of the object, when one is
		/// named, for the ranges that depend on them), and no value where the object takes one. The refusal
		/// names the reason.

	static void validateObjectPropertyValue(const ZT::BACnet::Entity::BnDeviceObjectProperty& row, Result& result);
		/// The same check for the value of a row about to be written, when the row carries one; an Object_Name
		/// also by validateObjectName() when the row names its object.

	static void validateObjectPropertyCatalogueRow(const ZT::BACnet::Entity::BnDeviceObjectProperty& row, int stored,
		int requested, Result& result);
		/// A row whose catalogue row changes from stored: refused unless it names a catalogue row of its object's
		/// type that the object has no row of yet (a row of another type, or of none, is never read). requested,
		/// when not negative, is the key a write of that property alone asked for, which the row must hold.

	static void validateObjectName(int device, int object, const std::string& name, Result& result);
		/// A device names each of its objects once: refused when another object of the device (than object)
		/// has the name.

private:
	static void validatePortOfProperty(int port, int propertyInObject, const std::function<bool(int)>& portIsThere,
		Result& result);
	static void refuse(const char* text, Result& result);
	static void refuse(const char* text, const char* field, Result& result);
		/// Refuses with the text and the field in brackets behind it.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Validator_INCLUDED
