//
// BACnetGetHandlerHelper.h
//
// The helper of every GET of the .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BACnetObjectProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnetServer/Client/DataResponse.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Net/HTTPServerResponse.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetObject;
class Options;

class BACnetGetHandlerHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Reads what a GET of the .bacnet tree asks for from the controller's own device or from a
	/// remote device, through the BACnet client, and writes it as CSML. One object serves one
	/// request; every read blocks the request thread until the answer, the client's time limit or
	/// the web server's stop. Also resolves object types and properties between their numbers and
	/// the protocol stack's names.
{
public:
	static const unsigned int LOG_DEF_READ_ISSUED;
		/// Log definition of a property read issued: the property number.
	static const unsigned int LOG_DEF_VALUE_FORMATTED;
		/// Log definition of a value or element formatted: the property number, the element's
		/// position (0 for a single value) and its text.

	static const BACNET_OBJECT_TYPE NO_OBJECT_TYPE;
		/// What getObjectTypeIndex() gives for a name that names no object type (0xFFFF, beyond every
		/// object type); the database has no data type for it.

	BACnetGetHandlerHelper();
	~BACnetGetHandlerHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// BaseHandlerHelper::pQueueBACnetClient.
	Poco::NotificationQueue* getQueueResponse() const override;
		/// BaseHandlerHelper::pQueueResponse.

	bool markupBACnetProperty(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Reads one property and writes it as the response's top element; false, with nothing
		/// written, when the read failed (the caller answers data-not-found).

	bool markupBACnetPropertyWithinDefaultDeviceObject(const std::string& scope, const std::string& device,
		const std::string& property, Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& userId);
		/// markupBACnetProperty() for the device object of the device (".self"/".this" or a number).

	bool getBACnetProperty(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, Options& options,
		BACnetObjectProperty& node, const std::string& userId);
		/// Resolves the path texts and fills node with the property read; true when node has a base
		/// type afterwards. Never throws.

	void getPropertyValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		unsigned int objectInstance, BACNET_PROPERTY_ID property, Options& options, BACnetObjectProperty& node,
		const std::string& userId);
		/// Reads the whole property with ReadProperty and builds node from the value; a failed read
		/// leaves node without base type and with error 24.

	bool getPropertyValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		BACNET_PROPERTY_ID property, Options& options, BACnetObject& object, const std::string& userId);
		/// Reads one property of an object node into a fresh node that is appended to the object's
		/// properties; false when the read named nothing. Defined with the object node.

	void buildProperty(const ZT::BACnet::ValueContainer& value, int objectType, int property, Options& options,
		BACnetObjectProperty& node);
		/// Fills node from a read value: an array or list as children named "1", "2", ..., a single
		/// value as the node's own value. A value that does not fit its descriptor leaves node with
		/// error 37 (the property is still answered).

	void formatValue(const ZT::BACnet::ValueContainer::DataPropertyInObject& descriptor,
		const ZT::BACnet::DataApplicationValue& element, Options& options, std::string& text);
		/// Rewrites text (the element's text) for the node: an object identifier as "type,instance".
		/// Throws when the element does not carry the tag the descriptor names.

	std::string stringEncode(Options& options, const std::string& text);
		/// text escaped for the representation of options.alt, for text written to a response
		/// directly. The markup writers escape every text they write themselves, so text that goes
		/// through a writer is never passed here.

	static std::string getObjectTypeName(BACNET_OBJECT_TYPE objectType);
		/// The stack's name of the object type; the decimal number above 127 and where the stack has
		/// no name.

	static BACNET_OBJECT_TYPE getObjectTypeIndex(const std::string& text);
		/// A decimal number ("," separating thousands) cut to 16 bits, else the object type of the
		/// stack's name (letter case ignored), else NO_OBJECT_TYPE.

	static std::string getPropertyName(unsigned int property, BACnetObjectProperty& node);
		/// The stack's name of the property; the decimal number from 512 on (the node's base type
		/// then becomes Any) and where the stack has no name.

	static bool parseDeviceInstance(const std::string& text, unsigned int& instance);
		/// ".self" and ".this" give the controller's own device instance; any other text must be a
		/// decimal number ("," separating thousands). False for anything else.

	static bool parseInstance(const std::string& text, unsigned int& instance);
		/// A decimal object instance ("," separating thousands); false for an empty or other text.

	static bool parseProperty(const std::string& text, BACNET_PROPERTY_ID& property);
		/// The property of the stack's name (letter case ignored); false for a name it does not hold.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED
