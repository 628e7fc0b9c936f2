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

namespace ZT {
namespace BACnet {
namespace Entity {
class BnDeviceObjectProperty;
} } // namespace BACnet::Entity

namespace TovakWeb {
namespace BACnetWS {

class Validator
	/// Checks the values of write requests before they are used. The base checks take a text and tell
	/// whether it reads as the kind of value named; they log nothing and never throw. The checks of a
	/// setting take the property's name as the REST path gives it, the value text and a result: true and
	/// "", or false and the error text the reply carries (a failure is logged with definition 3034, the
	/// refused value itself is never logged). A property name that a check does not know is accepted.
{
public:
	using Result = std::tuple<bool, std::string>;
		/// Accepted, and the error text when not.

	static const unsigned int LOG_DEF_VALUE_REFUSED;
		/// Log definition of a refused value: the error text.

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

private:
	static void validatePortOfProperty(int port, int propertyInObject, const std::function<bool(int)>& portIsThere,
		Result& result);
	static void refuse(const char* text, Result& result);
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Validator_INCLUDED
