//
// DvVendor.cpp
//

#include "Entities/DvVendor.h"

#include "Entities/DvProduct.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvVendor;

// Describes a catalogue vendor for REST as one table that covers the vendor's own columns and the
// products nested in it. The table is built on the first call of descriptor() and the same object
// is returned from then on, so callers may keep the reference.
const RowDescriptor& DvVendor::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The row key and the vendor ID are different columns: the first names the node, the second is
	// plain data. Name and vendor ID are required, the key is not. Row::addProduct is passed along
	// as the way to attach a product to its vendor.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_VENDOR},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_VENDOR, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.required = true},
			{.name = C::PROPERTY_VENDOR_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .required = true},
		}, .policy = &RowWrapper::CATALOGUE,
		.collections = {nestedRows<DvProduct, ZT::Peripherals::Entity::DvProduct, Row>(C::PROPERTY_PRODUCTS, false, true,
			&Row::addProduct)}, .source = __FILE__};
	return table;
}

DvVendor::DvVendor():
	RowClass(false)
{
}

DvVendor::~DvVendor() = default;

} } } // namespace ZT::TovakWeb::Entity
