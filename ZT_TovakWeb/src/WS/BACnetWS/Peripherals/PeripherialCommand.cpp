//
// PeripherialCommand.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialCommand.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Drives the factory from a local table of name, base type and text, so the order of the table's
// rows is the order of the output.
void PeripherialCommand::markup(MarkupFactory& factory) const
{
	factory.markup(MarkupFactory::BASE_COMPOSITION, "", "", false, false, BACNET_DT_NULL, true);
	const struct
	{
		const char* name;
		MarkupFactory::BaseType base;
		std::string value;
	} members[] = {
		{"cmd", MarkupFactory::BASE_INTEGER, std::to_string(properties.cmd)},
		{"table-name", MarkupFactory::BASE_STRING, properties.tableName},
		{"row-identifier", MarkupFactory::BASE_INTEGER, std::to_string(properties.rowIdentifier)},
		{"bus-identifier", MarkupFactory::BASE_INTEGER, std::to_string(properties.busIdentifier)},
	};
	// A leaf passes true where the composition passed false, so it needs no closing call of its
	// own.
	for (const auto& member : members)
		factory.markup(member.base, member.name, member.value, true, false, BACNET_DT_NULL, false);
	// Ends the composition opened first; a default command still gives four leaves: 0, an empty
	// string, 0 and 0.
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
