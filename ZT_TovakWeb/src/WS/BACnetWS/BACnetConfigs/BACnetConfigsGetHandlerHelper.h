//
// BACnetConfigsGetHandlerHelper.h
//
// The read bodies of the bacnet-configs area.
//

#ifndef ZT_TovakWeb_BACnetConfigsGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_BACnetConfigsGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include <string>

namespace Poco {
namespace Net {
class HTTPServerResponse;
} } // namespace Poco::Net

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Options;

class BACnetConfigsGetHandlerHelper: public BaseHandlerHelper
	/// Writes the answers of GET below /bacnetws/bacnet-configs: a whole collection (id and property
	/// empty) as a nameless root Collection, one row chosen by id as the document's root, or one
	/// property of it.
	///
	/// Every body returns false when it wrote nothing because the path names nothing (the caller
	/// answers data-not-found) and true when it answered: with the document, or with an error of its
	/// own when the rows could not be read (a refused filter: error 6; any other failure: error 1025).
	/// The whole document is written before the reply starts, so a row that cannot be written leaves
	/// the response untouched for the caller's error answer.
{
public:
	BACnetConfigsGetHandlerHelper();
	~BACnetConfigsGetHandlerHelper() override;

	static bool markupBACnetConfigs(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The area's root document with every device, gateway and gateway-table row; the filter option
		/// is not used.

	static bool markupDeviceBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// bn_device rows, through the filter option (key "gateway-identifier", or the column form).

	static bool markupGatewayBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// bn_gw rows, through the filter option (key "device-identifier", or the column form).

	static bool markupObjectBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// bn_device_object rows, through the filter option (key "device-identifier", or the column form).

	static bool markupObjectPropertyBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// bn_device_object_property rows: the list through the filter option, one row read by its key.

	static bool markupDefsBody(const Options& options, Poco::Net::HTTPServerResponse& response, const std::string& id,
		const std::string& property);
		/// The defs node, one of its members (id), the list of the browsable tables (id "sql-tables")
		/// or the columns of one of them (id "sql-tables", property the table). Never false.

	static bool markupGatewayTableBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// bn_gw_table rows; the filter option is not used.

	static bool markupObjectTypeBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// The supported object types, chosen by object type number; the filter option is not used.

	static bool markupPropertyInObjectTypeBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// The property catalogue (the list through the filter "object-type-identifier eq <n>"), or the
		/// entry of one key, written with its initial values when the catalogue has no such key.

	static bool markupDeviceMaxActiveRequestsBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// The request limits, chosen by the device instance's exact decimal text.

	static bool markupObjectNamesBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id, const std::string& property);
		/// The stored object names, one Composition with "id" and "name" per object named by the object's
		/// key, or the one of the key id, or its member property; the filter "device-identifier eq <n>"
		/// narrows them to one device.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetConfigsGetHandlerHelper_INCLUDED
