//
// DvDevInit.cpp
//

#include "Entities/DvDevInit.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvDevInit;

// Describes a dv_dev_init row to the REST service through one constant property table, which the
// members inherited from RowClass walk to show and parse it. A step belongs to one port, has a
// position in an order, and can name a second port to write to. Timing and the enabled flag are
// plain columns of the same row.
const RowDescriptor& DvDevInit::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Two properties refer to dv_port: the port that owns the step and the second port to write
	// to. They share a link and a referenced table, so only the column tells them apart, and
	// mixing up _COL_ID_DV_PORT and _COL_ID_DV_PORT_2_WRITE_2 would still compile. The display
	// name is the value column, not the description. The enabled flag is read with READ_BOOL_ONE,
	// while the before-read-write and read-write columns are handled as ints, not as flags.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_DEV_INIT},
		.displayNameColumn = _COL_VALUE, .type = C::OBJECT_4242_PERIPHERIAL_INIT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEV_INIT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS, .references = "dv_port"},
			{.name = C::PROPERTY_ORDER, .baseType = M::BASE_UNSIGNED, .column = _COL_INIT_ORDER, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BEFORE_READ_WRITE, .baseType = M::BASE_UNSIGNED, .column = _COL_BEFORE_RW,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_READ_WRITE, .baseType = M::BASE_UNSIGNED, .column = _COL_RW, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PORT_2_WRITE_2_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_PORT_2_WRITE_2, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT,
				.uses = P::USE_ALL, .link = C::URL_PERIPHERALS_PORTS, .references = "dv_port"},
			{.name = C::PROPERTY_VALUE, .baseType = M::BASE_STRING, .column = _COL_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TIMEOUT, .baseType = M::BASE_UNSIGNED, .column = _COL_TIMEOUT, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SLEEP_BEFORE, .baseType = M::BASE_UNSIGNED, .column = _COL_SLEEP_BEFORE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SLEEP_AFTER, .baseType = M::BASE_UNSIGNED, .column = _COL_SLEEP_AFTER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ENABLE, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	// The table is built on the first call and never changes afterwards, so the reference can be
	// kept.
	return table;
}

// The false is what keeps the row from being marked new.
DvDevInit::DvDevInit():
	RowClass(false)
{
}

DvDevInit::~DvDevInit() = default;

} } } // namespace ZT::TovakWeb::Entity
