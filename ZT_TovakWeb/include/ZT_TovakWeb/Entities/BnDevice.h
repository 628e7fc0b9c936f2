//
// BnDevice.h
//
// The REST form of a row of bn_device.
//

#ifndef ZT_TovakWeb_Entity_BnDevice_INCLUDED
#define ZT_TovakWeb_Entity_BnDevice_INCLUDED

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDevice: public ZT::BACnet::Entity::BnDevice
	/// A BACnet device of the controller as the REST service shows and takes it: node type
	/// "4242-BACNET-DEVICE", named by its key, shown with the instance of its device object. A body may
	/// carry the device's objects (with their properties) under "objects".
{
public:
	BnDevice();
		/// An empty row, not marked new, with a temporary key.

	~BnDevice() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::BACnet::Entity::BnDevice& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::BACnet::Entity::BnDevice& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::BACnet::Entity::BnDevice& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::BACnet::Entity::BnDevice& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::BACnet::Entity::BnDevice& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.

	static std::string deviceInstance(ZT::BACnet::Entity::BnDevice& row);
		/// The instance of the device's device object (type 8; the first by object identifier), read
		/// from the database on first use; the empty text when there is none.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDevice_INCLUDED
