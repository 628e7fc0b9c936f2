//
// DvInterruptPortToRead.h
//
// The REST form of a row of dv_interrupt_port_to_read: a port that an interrupt reads.
//

#ifndef ZT_TovakWeb_Entity_DvInterruptPortToRead_INCLUDED
#define ZT_TovakWeb_Entity_DvInterruptPortToRead_INCLUDED

#include <string>
#include <tuple>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS
namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class DvInterruptPortToRead
	/// A port that an interrupt reads, as a plain record: the database layer fills and stores it with its own
	/// statements. Node type "4242-PERIPHERIAL-INTERRUPT-PORT-TO-READ", named and displayed by its key text,
	/// the port and the interrupt in decimal joined by ",". A body must carry both.
{
public:
	struct Properties
	{
		int id_dv_port = 0;
		int id_dv_interrupt = 0;
	};

	Properties props;

	static const RowDescriptor& descriptor();
		/// The record's property table, which markup and the parsers walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path);
		/// Writes the record, or with a path only the property of that name, as CSML.

	static bool parseJSON(const std::string& body, std::tuple<int, int>& pair);
	static bool parseXML(const std::string& body, std::tuple<int, int>& pair);
		/// Reads the port (element 0) and the interrupt (element 1), numbers read leniently; false (log 3042)
		/// for a body that does not parse or lacks one of them, the pair then as it was.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvInterruptPortToRead_INCLUDED
