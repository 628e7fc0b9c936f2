//
// BnDeviceMaxActiveRequests.h
//
// The REST form of a row of bn_device_max_active_requests.
//

#ifndef ZT_TovakWeb_Entity_BnDeviceMaxActiveRequests_INCLUDED
#define ZT_TovakWeb_Entity_BnDeviceMaxActiveRequests_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class BnDeviceMaxActiveRequests
	/// The limit of concurrent BACnet client requests towards one remote device, named by its device
	/// instance, as a plain record: the database layer fills and stores it with its own statements.
	/// Node type "4242-BACNET-DEVICE-MAX-ACTIVE-REQUESTS", named by the device instance, shown by the limit.
	/// A body must carry all three members, so that a PUT never blanks the ones it left out.
{
public:
	struct Properties
	{
		int device_instance = 0;
		int max_active_requests = 0;
		std::string comment;
	};

	Properties props;

	static const RowDescriptor& descriptor();
		/// The record's property table, which markup and the parsers walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path);
		/// Writes the record, or with a path only the property of that name, as CSML.

	static std::string propertyMapper(const std::string& property);

	static bool accepts(const std::string& property, const std::string& value);
		/// The value fits the property's column (a number within its range where the column holds one).
		/// The column of the property ("device_instance", "max_active_requests", "comment"), "" for any other name.

	static bool parseJSON(const std::string& body, BnDeviceMaxActiveRequests& record);
		/// Reads a JSON object with every member into record; false (log 3042) otherwise. Numbers are
		/// read leniently: a text that is no number gives 0.

	static bool parseXML(const std::string& body, BnDeviceMaxActiveRequests& record);
		/// Reads the elements' name and value attributes into record; false (log 3042) when the XML is
		/// malformed or a member is missing.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDeviceMaxActiveRequests_INCLUDED
