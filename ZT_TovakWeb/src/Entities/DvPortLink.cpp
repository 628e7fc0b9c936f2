//
// DvPortLink.cpp
//

#include "Entities/DvPortLink.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvPortLink;

namespace
{
	// Gives a port link its display name. A link has no name column to point displayNameColumn at,
	// so the table hands this function over as displayNameHook; key 42 is displayed as "42".
	std::string keyText(const ZT::Utility::Data::Entity& row)
	{
		// The hook's signature offers only the general entity. The cast is unchecked, so the
		// function may be used only in a table whose rows are DvPortLink rows; with another row
		// type the behaviour is undefined.
		return std::to_string(static_cast<const Row&>(row).getIdDvPortLink());
	}
}

const RowDescriptor& DvPortLink::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The from and to entries look alike but are not interchangeable: bit-from has the base type
	// BASE_UNSIGNED and bit-to BASE_INTEGER, and only the to side has the on and off values. Both
	// port columns reference dv_port without a belowOne rule, unlike the optional port columns of
	// DvPort.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PORT_LINK},
		.type = C::OBJECT_4242_PERIPHERIAL_PORT_LINK, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_LINK,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_PORT_FROM_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_FROM,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS, .references = "dv_port"},
			{.name = C::PROPERTY_BIT_FROM, .baseType = M::BASE_UNSIGNED, .column = _COL_BIT_FROM, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PORT_TO_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS, .references = "dv_port"},
			{.name = C::PROPERTY_BIT_TO, .baseType = M::BASE_INTEGER, .column = _COL_BIT_TO, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ON_VALUE_TO, .baseType = M::BASE_UNSIGNED, .column = _COL_ON_VALUE_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_OFF_VALUE_TO, .baseType = M::BASE_UNSIGNED, .column = _COL_OFF_VALUE_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = keyText, .source = __FILE__};
	return table;
}

// Passing false leaves the new object not marked as a new row.
DvPortLink::DvPortLink():
	RowClass(false)
{
}

DvPortLink::~DvPortLink() = default;

} } } // namespace ZT::TovakWeb::Entity
