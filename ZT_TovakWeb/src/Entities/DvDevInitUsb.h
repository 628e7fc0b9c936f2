//
// DvDevInitUsb.h
//
// The REST form of a row of dv_dev_init_usb: a USB control transfer that initialises a port.
//

#ifndef ZT_TovakWeb_Entity_DvDevInitUsb_INCLUDED
#define ZT_TovakWeb_Entity_DvDevInitUsb_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS
namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class DvDevInitUsb
	/// A USB control transfer that initialises a port, as a plain record: the database layer fills and stores it
	/// with its own statements. Node type "4242-PERIPHERIAL-INIT-USB", named and displayed by its key. A body must
	/// carry all six members.
{
public:
	struct Properties
	{
		int id_dv_dev_init = 0;
		int id_dv_port = 0;
		int bm_request_type = 0;
		int b_request = 0;
		int w_value = 0;
		int w_index = 0;
	};

	Properties props;

	static const RowDescriptor& descriptor();
		/// The record's property table, which markup and the parsers walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path);
		/// Writes the record, or with a path only the property of that name, as CSML.

	static std::string propertyMapper(const std::string& property);
		/// The column of the property (the key's for "object-identifier"), "" for any other name.

	static bool parseJSON(const std::string& body, DvDevInitUsb& record);
	static bool parseXML(const std::string& body, DvDevInitUsb& record);
		/// Reads the six members, numbers read leniently; false (log 3042) for a body that does not parse
		/// or lacks one of them, the record then as it was.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvDevInitUsb_INCLUDED
