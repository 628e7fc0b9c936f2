//
// DvProduct.h
//
// The REST form of a row of dv_product: a product of the peripheral catalogue.
//

#ifndef ZT_TovakWeb_Entity_DvProduct_INCLUDED
#define ZT_TovakWeb_Entity_DvProduct_INCLUDED

#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvProduct: public ZT::Peripherals::Entity::DvProduct
	/// A product as the REST service shows and takes it: node type "4242-PERIPHERIAL-PRODUCT", named by its key;
	/// a body may carry its product-property rows under "properties".
{
public:
	DvProduct();
		/// An empty row, not marked new, with a temporary key.

	~DvProduct() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool propertyMapper(ZT::Peripherals::Entity::DvProduct& row, const std::string& property, const std::string& text);
		/// Sets one writable property from its text; false for an unknown name or the key.

	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::DvProduct& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::Peripherals::Entity::DvProduct& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::DvProduct& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::Peripherals::Entity::DvProduct& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvProduct_INCLUDED
