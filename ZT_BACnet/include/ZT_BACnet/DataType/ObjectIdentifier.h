//
// ObjectIdentifier.h
//
// A packed BACnet object identifier.
//

#ifndef ZT_BACnet_DataType_ObjectIdentifier_INCLUDED
#define ZT_BACnet_DataType_ObjectIdentifier_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace WS {
class MarkupFactory;
}

namespace DataType {

class ObjectIdentifier
	/// An object identifier packed as on the wire: the object type in the top 10 bits, the instance in the
	/// low 22. It converts to and from the packed number, so it serves as a map key and compares as one.
	///
	/// Text form: type and instance in decimal, separated by "," (8,1234); the type may also be given by
	/// its standard name (device,1234).
{
public:
	ObjectIdentifier(uint32_t packed = 0);
		/// Creates the identifier of the packed number (0: type 0, instance 0).

	ObjectIdentifier(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Takes the identifier from the first value of a chain, which must be an Object-identifier value
		/// (a Poco assertion failure otherwise). Stores the value after it in *next when next is not null;
		/// the values of a chain are DataApplicationValue objects linked through their next pointers.

	explicit ObjectIdentifier(const std::string& text);
		/// Reads the text form "type,instance" (further comma-separated pieces are ignored). Throws
		/// Poco::InvalidArgumentException for fewer than two pieces or an unknown type name, and
		/// Poco::SyntaxException for an instance that is not an unsigned number.

	virtual ~ObjectIdentifier();

	static uint32_t createObjectIdentifier(BACNET_OBJECT_TYPE type, unsigned int instance);
		/// The packed identifier: the low 22 bits of the instance, or-ed with the type shifted left by 22 in
		/// 32-bit arithmetic (type bits above the tenth fall out).

	operator uint32_t () const;
		/// The packed identifier.

	operator BACnet_Object_Id () const;
		/// The identifier unpacked into the stack's record.

	BACNET_OBJECT_TYPE getObjectType() const;
		/// The object type (the top 10 bits).

	uint32_t getInstance() const;
		/// The instance number (the low 22 bits).

	std::string& getString(std::string& text) const;
		/// Makes text "type,instance" in decimal and returns it.

	int decode(const unsigned char* buffer, unsigned int length);
		/// Reads the content of an object identifier without its tag. Stores it when the result is above
		/// 0; returns the stack's result.

	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber);
		/// Reads an object identifier under the context tag. Stores it when the result is above 0; returns
		/// the stack's result (-1 when the tag does not match).

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const;
		/// Writes one closed ObjectIdentifier element whose value is the object type (its name when the
		/// writer resolves names) and the instance, separated by ",".

private:
	uint32_t _objectIdentifier;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_ObjectIdentifier_INCLUDED
