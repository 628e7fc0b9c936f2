//
// DvProperty.h
//
// The REST form of a row of dv_property: a property template of a catalogue product.
//

#ifndef ZT_TovakWeb_Entity_DvProperty_INCLUDED
#define ZT_TovakWeb_Entity_DvProperty_INCLUDED

#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvProperty: public ZT::Peripherals::Entity::DvProperty
	/// A product property as the REST service shows and takes it: node type "4242-PERIPHERIAL-PRODUCT-PROPERTY",
	/// named by its key. The integers are stored and shown as they are; their meaning is the bus driver's.
{
public:
	DvProperty();
		/// An empty row, not marked new, with a temporary key.

	~DvProperty() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool propertyMapper(ZT::Peripherals::Entity::DvProperty& row, const std::string& property, const std::string& text);
		/// Sets one writable property from its text; false for an unknown name or the key.

	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::DvProperty& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::Peripherals::Entity::DvProperty& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::DvProperty& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::Peripherals::Entity::DvProperty& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvProperty_INCLUDED
