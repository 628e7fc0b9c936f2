//
// DvBi.h
//
// The REST form of a row of dv_bi: a binary input on one bit of a port.
//

#ifndef ZT_TovakWeb_Entity_DvBi_INCLUDED
#define ZT_TovakWeb_Entity_DvBi_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS
namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class DvBi
	/// A binary input on one bit of a port, as a plain record: the database layer fills and stores it with its
	/// own statements. Node type "4242-PERIPHERIAL-BINARY-INPUT", named and displayed by its key text, the port and
	/// the bit in decimal joined by ",". A body must carry all five members.
{
public:
	struct Properties
	{
		int id_dv_port = 0;
		int bit_nr = 0;
		int active_pulse_state = 0;
		int max_debounce_micros = 0;
		int min_pulse_length_micros = 0;
	};

	Properties props;

	static const RowDescriptor& descriptor();
		/// The record's property table, which markup and the parsers walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path);
		/// Writes the record, or with a path only the property of that name, as CSML.

	static std::string propertyMapper(const std::string& property);
		/// The column of the property, "" for any other name ("object-identifier" included).

	static bool parseJSON(const std::string& body, DvBi& record);
	static bool parseXML(const std::string& body, DvBi& record);
		/// Reads the five members, numbers read leniently; false (log 3042) for a body that does not parse
		/// or lacks one of them, the record then as it was.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvBi_INCLUDED
