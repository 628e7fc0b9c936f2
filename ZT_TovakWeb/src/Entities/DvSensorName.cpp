//
// DvSensorName.cpp
//

#include "Entities/DvSensorName.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvSensorName;

namespace
{
	// Describes how a sensor-name row is shown and read over REST. The table from descriptor()
	// ties each property to a column, and its two hooks, keyText and nameText, supply the node's
	// name and display name from the row itself. The key text serves as the object identifier,
	// while the numeric key is a property of its own.
	const char* const AUTO_INCREMENT_KEY = "auto-increment-key";

	// The cast is unchecked, so the hook may only be given a Row; the table below is what hands it
	// out.
	std::string keyText(const ZT::Utility::Data::Entity& row)
	{
		return static_cast<const Row&>(row).getKey();
	}

	std::string nameText(const ZT::Utility::Data::Entity& row)
	{
		return static_cast<const Row&>(row).getName();
	}
}

const RowDescriptor& DvSensorName::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The READ_KEY mode sits on the numeric column, not on the identifier, because the identifier
	// here is text from another column.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .type = C::OBJECT_4242_PERIPHERIAL_SENSOR_NAME,
		.properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_KEY,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_BODIES},
			{.name = AUTO_INCREMENT_KEY, .baseType = M::BASE_INTEGER, .column = _COL_ID_DV_SENSOR_NAME,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = nameText, .nameHook = keyText,
		.source = __FILE__};
	return table;
}

DvSensorName::DvSensorName():
	RowClass(false)
{
}

DvSensorName::~DvSensorName() = default;

} } } // namespace ZT::TovakWeb::Entity
