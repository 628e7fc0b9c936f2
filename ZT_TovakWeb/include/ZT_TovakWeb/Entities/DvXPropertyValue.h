//
// DvXPropertyValue.h
//
// The REST form of a row of dv_x_property_value: the value of one extended property of a bus, a device or a port.
//

#ifndef ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED
#define ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED

#include "ZT_Peripherals/Entity/DvXPropertyValue.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvXPropertyValue: public ZT::Peripherals::Entity::DvXPropertyValue
	/// An extended-property value as the REST service shows and takes it: node type
	/// "4242-PERIPHERIAL-X-PROPERTY-VALUE", a Composition named by its key. The value is kept as the
	/// stored text of the value codec, typed by the data type and structure of its extended property;
	/// a bus, device or port left NULL is shown as a Null element.
{
public:
	DvXPropertyValue();
		/// An empty row, not marked new, with a temporary key.

	~DvXPropertyValue() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool propertyMapper(ZT::Peripherals::Entity::DvXPropertyValue& row, const std::string& property,
		const std::string& text);
		/// Sets one property from its text; false for an unknown name, the key, or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::DvXPropertyValue& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::Peripherals::Entity::DvXPropertyValue& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::DvXPropertyValue& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse. The value must follow the
		/// property identifier of a new row: the identifier types it.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::Peripherals::Entity::DvXPropertyValue& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED
