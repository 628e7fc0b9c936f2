//
// BnDeviceObjectProperty.h
//
// The REST form of a row of bn_device_object_property.
//

#ifndef ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED
#define ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDeviceObjectProperty: public ZT::BACnet::Entity::BnDeviceObjectProperty
	/// A configured property of a BACnet object as the REST service shows and takes it: node type
	/// "4242-BACNET-OBJECT-PROPERTY", named by its key, its value kept as the stored text of the value
	/// codec, typed by the row's properties-in-object row.
{
public:
	BnDeviceObjectProperty();
		/// An empty row, not marked new, with a temporary key.

	~BnDeviceObjectProperty() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::BACnet::Entity::BnDeviceObjectProperty& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::BACnet::Entity::BnDeviceObjectProperty& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::BACnet::Entity::BnDeviceObjectProperty& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::BACnet::Entity::BnDeviceObjectProperty& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::BACnet::Entity::BnDeviceObjectProperty& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.

	static int retrieve(ZT::BACnet::Entity::BnDeviceObjectProperty& row, int id, ZT::Utility::Data::EntityServer& server);
		/// Reads the stored row with the key into row, which is then clean (nothing marked changed), so
		/// that a later update writes only what a mapper or parser changes. Returns the rows read.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED
