//
// BnDeviceObject.h
//
// The REST form of a row of bn_device_object.
//

#ifndef ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED
#define ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDeviceObject: public ZT::BACnet::Entity::BnDeviceObject
	/// A BACnet object of a device as the REST service shows and takes it: node type
	/// "4242-BACNET-OBJECT", named by its key, shown with its object name (the stored Object_Name with
	/// metadata, otherwise the type's name and the instance). A body may carry its properties under
	/// "properties".
{
public:
	BnDeviceObject();
		/// An empty row, not marked new, with a temporary key.

	~BnDeviceObject() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::BACnet::Entity::BnDeviceObject& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::BACnet::Entity::BnDeviceObject& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::BACnet::Entity::BnDeviceObject& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::BACnet::Entity::BnDeviceObject& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::BACnet::Entity::BnDeviceObject& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.

	static const PropertyHook REFERENCE;
		/// Stores a reference to a stored row only when the text names one (1 or more); refuses it otherwise.
	static const PropertyHook REFERENCE_IN_BODY;
		/// The same in a body, where a reference that names no row is passed over.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED
