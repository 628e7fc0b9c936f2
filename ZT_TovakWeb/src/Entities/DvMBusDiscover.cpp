//
// DvMBusDiscover.cpp
//

#include "Entities/DvMBusDiscover.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvMBusDiscover;

// Describes a scan result for markup and for reading bodies. Most entries tie a property to a
// column in both directions; the completion time and the payload, at the end of the table, are
// output only, with READ_NOT, uses 0 and a hook that decides what is written.
const RowDescriptor& DvMBusDiscover::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Device and device template are separate columns that both reference dv_device and link to
	// the same resource, so only the property name and column tell them apart. Both are read with
	// READ_INT_GROUPED_OR_NULL, whereas the bus uses READ_INT_LENIENT: a scan result may have no
	// device yet, and that has to stay NULL. The payload has column -1, so the table never points
	// at the scan data; its TRUNCATED hook writes the empty marked value instead. The completion
	// time does have a column, but goes through UTC_TIME.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_MBUS_DISCOVER},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_MBUS_DISCOVER, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_MBUS_DISCOVER,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BUS_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSES, .references = "dv_bus"},
			{.name = C::PROPERTY_ACTION, .baseType = M::BASE_UNSIGNED, .column = _COL_ACTION, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_LAST_ACTION_PERFORMED, .baseType = M::BASE_UNSIGNED,
				.column = _COL_LAST_ACTION_PERFORMED, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT,
				.uses = P::USE_ALL},
			{.name = C::PROPERTY_ADDRESS, .baseType = M::BASE_STRING, .column = _COL_ADDRESS, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = ConstMarkupHelper::URL_PERIPHERALS_DEVICES, .references = "dv_device"},
			{.name = C::PROPERTY_DEVICE_TEMPLATE_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_DEVICE_TEMPLATE, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL,
				.uses = P::USE_ALL, .link = ConstMarkupHelper::URL_PERIPHERALS_DEVICES, .references = "dv_device"},
			{.name = C::PROPERTY_MANUFACTURER, .baseType = M::BASE_STRING, .column = _COL_MANUFACTURER,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PRODUCT_NAME, .baseType = M::BASE_STRING, .column = _COL_PRODUCT_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_VERSION, .baseType = M::BASE_STRING, .column = _COL_VERSION, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_MEDIUM, .baseType = M::BASE_STRING, .column = _COL_MEDIUM, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_STATUS, .baseType = M::BASE_STRING, .column = _COL_STATUS, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_COMPLETE, .baseType = M::BASE_UNSIGNED, .column = _COL_COMPLETE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TS_COMPLETE, .baseType = M::BASE_STRING, .column = _COL_TS_COMPLETE,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0, .hook = &RowWrapper::UTC_TIME},
			{.name = C::PROPERTY_PAYLOAD, .baseType = M::BASE_STRING, .column = -1, .shown = P::SHOWN_DERIVED,
				.read = P::READ_NOT, .uses = 0, .hook = &RowWrapper::TRUNCATED},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	// The table is a local static: built on the first call, with concurrent first calls waiting
	// for it, and then shared by every caller. The reference stays valid until the program ends
	// its statics.
	return table;
}

// Starts the row as not marked new, by the false handed to the base class; the columns are left as
// the base sets them up.
DvMBusDiscover::DvMBusDiscover():
	RowClass(false)
{
}

// The declared destructor means the class gets no implicit move operations.
DvMBusDiscover::~DvMBusDiscover() = default;

} } } // namespace ZT::TovakWeb::Entity
