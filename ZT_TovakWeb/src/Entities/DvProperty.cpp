//
// DvProperty.cpp
//

#include "Entities/DvProperty.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvProperty;

// The catalogue leaves what a product's property does not use NULL (the bus managers read it as not set): those
// columns take the empty text as NULL again.
const RowDescriptor& DvProperty::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// An entry with emptyIsNull turns empty text back into NULL, so an unused setting does not
	// become 0. The bit offset combines this with minimum 0: empty gives NULL, 0 is the lowest
	// number allowed, and -1 is below the range. The buffer size has the same minimum but no
	// emptyIsNull, as have the byte-order flags no emptyIsNull either.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PROPERTY},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_PRODUCT_PROPERTY, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.required = true},
			{.name = C::PROPERTY_PRODUCT_PROPERTY_ID, .baseType = M::BASE_INTEGER, .column = _COL_PROPERTY_ID,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_DATATYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DATATYPE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_DATATYPES,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
			{.name = C::PROPERTY_PRODUCT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PRODUCTS,
				.references = "dv_product", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_RW, .baseType = M::BASE_UNSIGNED, .column = _COL_RW, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
			{.name = C::PROPERTY_BUFFER_SIZE, .baseType = M::BASE_UNSIGNED, .column = _COL_BUFFER_SIZE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0},
			{.name = C::PROPERTY_BIT_OFFSET, .baseType = M::BASE_UNSIGNED, .column = _COL_BIT_OFFSET,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .emptyIsNull = true},
			{.name = C::PROPERTY_BIT_COUNT, .baseType = M::BASE_INTEGER, .column = _COL_BIT_COUNT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
			{.name = C::PROPERTY_MSB_FIRST, .baseType = M::BASE_UNSIGNED, .column = _COL_MSB_FIRST,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_SWAP_BYTES_IN_WORD, .baseType = M::BASE_UNSIGNED, .column = _COL_SWAP_BYTES_IN_WORD,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_SCALE_OFFSET, .baseType = M::BASE_REAL, .column = _COL_SCALE_OFFSET,
				.shown = P::SHOWN_REAL, .read = P::READ_REAL_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_REAL, .emptyIsNull = true},
			{.name = C::PROPERTY_SCALE_SCALE, .baseType = M::BASE_REAL, .column = _COL_SCALE_SCALE,
				.shown = P::SHOWN_REAL, .read = P::READ_REAL_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_REAL, .emptyIsNull = true},
			{.name = C::PROPERTY_TIMEOUT_READS, .baseType = M::BASE_INTEGER, .column = _COL_TIMEOUT_READ,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
			{.name = C::PROPERTY_TIMEOUT_WRITES, .baseType = M::BASE_INTEGER, .column = _COL_TIMEOUT_WRITE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
			{.name = C::PROPERTY_MAX_POLL_RATES, .baseType = M::BASE_INTEGER, .column = _COL_MAX_POLL_RATE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .emptyIsNull = true},
		}, .policy = &RowWrapper::CATALOGUE, .source = __FILE__};
	// The table is built once and never changed afterwards, so callers may keep the reference or
	// pointers into it. If building it throws, the static counts as not initialised and the next
	// call tries again.
	return table;
}

// False to the base means not marked new. This also holds for the objects that become rows of a
// product, so the mark has to come from elsewhere when a row is to be inserted.
DvProperty::DvProperty():
	RowClass(false)
{
}

// Because the destructor is declared in the class, the compiler adds no move constructor or move
// assignment; code that passes rows on must not count on a cheap move.
DvProperty::~DvProperty() = default;

} } } // namespace ZT::TovakWeb::Entity
