//
// PeripherialsGetHandlerHelper.h
//
// The read bodies of the peripherals area.
//

#ifndef ZT_TovakWeb_PeripherialsGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_PeripherialsGetHandlerHelper_INCLUDED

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

class PeripherialsGetHandlerHelper: public BaseHandlerHelper
	/// Writes the answers of GET below /bacnetws/peripherals: a whole collection (id and property empty) as
	/// a nameless root Collection, one row chosen by id as the document's root, or one property of it.
	///
	/// Most bodies choose the first row whose key text is the id text exactly: the key in decimal, "port,bit"
	/// and "port,interrupt" for the binary inputs and the ports an interrupt reads, the key text of a sensor
	/// name. Product properties, buses, M-Bus discoveries, devices and ports are read by the number that the
	/// id text parses to ("," separates thousands); the extended-property pairings by two numbers, the
	/// extended property first, separated by ",".
	///
	/// Every body returns false when it wrote nothing because the path names nothing (the caller answers
	/// data-not-found) and true when it answered: with the document, or with error 1025 when the rows could
	/// not be read. The whole document is written before the reply starts, so a row that cannot be written
	/// leaves the response untouched for the caller's error answer.
{
public:
	PeripherialsGetHandlerHelper();
	~PeripherialsGetHandlerHelper() override;

	using Body = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
		/// A body of one collection: (options, response, id text, property path).

	static bool markupPeripherials(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The area's root document; the filter option is not used.

	static bool markupMBusDiscoverPayloadBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& id);
		/// The stored payload of the M-Bus discovery row, served as plain text only (false for another
		/// representation or an id that is no number); empty for a row without one.

	static bool markupVendorBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupProductBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
		/// Through the filter option (keys vendor-identifier, bustype-identifier).
	static bool markupProductPropertyBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// The list through the filter option (key product-identifier), one row read by its key.
	static bool markupDatatypeBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupControllerBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupBustypeBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupBusTopologyBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupBusTopologyOfBusBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupBusBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
		/// The list through the filter option (key controller-identifier), one row read by its key.
	static bool markupMBusDiscoverBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// The list through the filter option, one row read by its key.
	static bool markupSensorNameBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// Through the filter option; a row is chosen by its key text, letter case included.
	static bool markupDeviceBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
		/// The list through the filter option, one row read by its key.
	static bool markupInterruptsBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupEngUnitBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupPortBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
		/// The list through the filter option, one row read by its key.
	static bool markupInitBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupUsbInitBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupPortLinkBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupInterruptsPort2ReadBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// A row is chosen by "port,interrupt".
	static bool markupBinaryInputBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// A row is chosen by "port,bit".
	static bool markupHwUIBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupHwCPUBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupHwBBBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);
	static bool markupHwPluginsBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupXPropertiesBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	static bool markupXPropertiesInBusTypeBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// A row is chosen by "x-property,bus-type"; blanks around the numbers and further segments are ignored.
	static bool markupXPropertiesInBusTopologyBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// A row is chosen by "x-property,bus-topology", as above.
	static bool markupXPropertyValuesBody(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
		/// Through the filter option; each value typed by its extended property.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PeripherialsGetHandlerHelper_INCLUDED
