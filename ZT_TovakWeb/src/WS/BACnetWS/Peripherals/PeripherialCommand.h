//
// PeripherialCommand.h
//
// A command for the peripheral buses as the REST service takes and shows it.
//

#ifndef ZT_TovakWeb_PeripherialCommand_INCLUDED
#define ZT_TovakWeb_PeripherialCommand_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS
namespace TovakWeb {
namespace BACnetWS {

struct PeripherialCommand
	/// A bus command: its code, the table and row it refers to and the bus it is meant for ("cmd",
	/// "table-name", "row-identifier", "bus-identifier"). A body that leaves a member out gets its default:
	/// command 0 (no command), no table, row 0 and bus 0 (no bus: the command goes to the buses by kind).
{
	struct Properties
	{
		int cmd = 0;
		std::string tableName;
		int rowIdentifier = 0;
		int busIdentifier = 0;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory) const;
		/// Writes the record as one unnamed Composition with the four members as leaves, in the order above,
		/// and closes it.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialCommand_INCLUDED
