//
// DvProduct.cpp
//

#include "Entities/DvProduct.h"

#include "Entities/DvProperty.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvProduct;

// Describes a catalogue product for markup and for reading bodies, together with the property rows
// that a body may carry. Those rows are DvProperty objects, attached to the product through
// addDvProperty, and both classes use the CATALOGUE policy where the installed devices and ports
// use APPS_AND_BACNET.
const RowDescriptor& DvProduct::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Two similar columns need care: _COL_ID_DV_PRODUCT is the row's key, read with READ_KEY and
	// used in bodies only, while _COL_ID_PRODUCT is an ordinary integer with USE_ALL. The name is
	// the one entry marked required. The designated initialisers must keep the order in which the
	// struct declares its members, or the table does not compile.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PRODUCT},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_PRODUCT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.required = true},
			{.name = C::PROPERTY_PRODUCT_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BUSTYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS_TYPE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSTYPES,
				.references = "dv_bus_type"},
			{.name = C::PROPERTY_VENDOR_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_VENDORS,
				.references = "dv_vendor", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_VERSION, .baseType = M::BASE_STRING, .column = _COL_VERSION, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::CATALOGUE,
		.collections = {nestedRows<DvProperty, ZT::Peripherals::Entity::DvProperty, Row>(C::PROPERTY_PROPERTIES, false, true,
			&Row::addDvProperty)}, .source = __FILE__};
	return table;
}

// The row begins not marked new because the base receives false.
DvProduct::DvProduct():
	RowClass(false)
{
}

DvProduct::~DvProduct() = default;

} } } // namespace ZT::TovakWeb::Entity
