//
// ObjectIdentifier.cpp
//

#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/names.h>

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>
#include <Poco/StringTokenizer.h>

namespace ZT {
namespace BACnet {
namespace DataType {

// Keeps a BACnet object identifier as one 32-bit number, the object type in the upper 10 bits and
// the instance in the lower 22. The constructors from a decoded value and from text, and both
// decoders, build that number through createObjectIdentifier(); getObjectType() and getInstance()
// take it apart again for the text, markup and record forms.
ObjectIdentifier::ObjectIdentifier(uint32_t packed):
	_objectIdentifier(packed)
{
}

ObjectIdentifier::ObjectIdentifier(const DataApplicationValue& first, const DataApplicationValue** next):
	_objectIdentifier(0)
{
	// The tag tells which member of the value is filled, so it is checked before object_id is
	// read.
	if (first.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
		Poco::Bugcheck::assertion("tag == BACNET_APPLICATION_TAG_OBJECT_ID", __FILE__, __LINE__);
	_objectIdentifier = createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(first.value.object_id.type),
		first.value.object_id.instance);
	if (next)
		*next = static_cast<const DataApplicationValue*>(first.next);
}

// Takes "type,instance", the type as a number or as a name the stack knows. Tokens after the
// second are ignored, and an instance that is no unsigned number makes parseUnsigned() throw.
ObjectIdentifier::ObjectIdentifier(const std::string& text):
	_objectIdentifier(0)
{
	const Poco::StringTokenizer pieces(text, ",");
	if (pieces.count() < 2)
		throw Poco::InvalidArgumentException("String \"" + text + "\" does contain less than two comma separated tokens");

	unsigned type = 0;
	// The number is tried first, so "8,1234" skips the name lookup; a name such as "device" fails
	// here and is looked up.
	if (!Poco::NumberParser::tryParseUnsigned(pieces[0], type))
	{
		unsigned index = 0;
		if (!bactext_object_type_index(pieces[0].c_str(), &index))
			throw Poco::InvalidArgumentException("String \"" + text + "\" does contain valid BACnet Object Type name");
		type = index;
	}
	const unsigned instance = Poco::NumberParser::parseUnsigned(pieces[1]);
	_objectIdentifier = createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type), instance);
}

ObjectIdentifier::~ObjectIdentifier()
{
}

// Type 8 with instance 1234 gives 8 * 4194304 + 1234 = 33555666. The mask keeps an instance above
// 4194303 from spilling into the type bits; its upper bits are dropped.
uint32_t ObjectIdentifier::createObjectIdentifier(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return (instance & BACNET_MAX_INSTANCE) | (static_cast<uint32_t>(type) << BACNET_INSTANCE_BITS);
}

ObjectIdentifier::operator uint32_t () const
{
	return _objectIdentifier;
}

ObjectIdentifier::operator BACnet_Object_Id () const
{
	BACnet_Object_Id objectId{};
	objectId.type = static_cast<uint16_t>(getObjectType());
	objectId.instance = getInstance();
	return objectId;
}

BACNET_OBJECT_TYPE ObjectIdentifier::getObjectType() const
{
	return static_cast<BACNET_OBJECT_TYPE>(_objectIdentifier >> BACNET_INSTANCE_BITS);
}

uint32_t ObjectIdentifier::getInstance() const
{
	return _objectIdentifier & BACNET_MAX_INSTANCE;
}

std::string& ObjectIdentifier::getString(std::string& text) const
{
	text = Poco::NumberFormatter::format(static_cast<unsigned>(getObjectType()));
	text += ',';
	Poco::NumberFormatter::append(text, getInstance());
	return text;
}

int ObjectIdentifier::decode(const unsigned char* buffer, unsigned int length)
{
	uint16_t type = 0;
	uint32_t instance = 0;
	const int result = decode_object_id(buffer, length, &type, &instance);
	// A result of zero or less leaves the identifier as it was.
	if (result > 0)
		_objectIdentifier = createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type), instance);
	return result;
}

int ObjectIdentifier::decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber)
{
	uint16_t type = 0;
	uint32_t instance = 0;
	const int result = decode_context_object_id(buffer, length, tagNumber, &type, &instance);
	if (result > 0)
		_objectIdentifier = createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type), instance);
	return result;
}

// Hands the type to the factory as a BACNET_DT_OBJECT_TYPE value to be written, where getString()
// writes the plain number.
void ObjectIdentifier::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	std::string value;
	factory.markupEnumOrBitStringValue(BACNET_DT_OBJECT_TYPE, static_cast<int>(getObjectType()), value);
	value += ',';
	Poco::NumberFormatter::append(value, getInstance());
	factory.markup(WS::MarkupFactory::BASE_OBJECT_IDENTIFIER, name, value, true, array, BACNET_DT_NULL);
}

} } } // namespace ZT::BACnet::DataType
