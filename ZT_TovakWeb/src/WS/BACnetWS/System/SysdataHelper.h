//
// SysdataHelper.h
//
// Fills the system data node (.data) from the controller's own BACnet device.
//

#ifndef ZT_TovakWeb_SysdataHelper_INCLUDED
#define ZT_TovakWeb_SysdataHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/BACnetWS/System/Sysdata.h"

#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <tuple>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class SysdataHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Reads the object list of the controller's own device and the names of its objects through
	/// the BACnet client (which answers the own device without the network) and turns them into
	/// the links of the .data node. One helper serves one request.
{
public:
	using ObjectEntry = std::tuple<std::string, std::string, unsigned short>;
		/// An object: its object-name, the link to it and its object type.

	using DeviceEntry = std::tuple<std::string, std::string, std::vector<ObjectEntry>>;
		/// A device: its name (left empty), the link to it and its objects.

	SysdataHelper();
	~SysdataHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
	Poco::NotificationQueue* getQueueResponse() const override;

	void appendData(Sysdata& sysdata);
		/// Fills "histories" and "nodes" from the own device. An object list that cannot be read
		/// leaves both without links (the "protocol" link stays).

	void appendHistories(Sysdata& sysdata, std::vector<DeviceEntry>& devices);
		/// Makes "histories" one link per trend-log object, numbered from 1.

	void appendNodes(Sysdata& sysdata, std::vector<DeviceEntry>& devices);
		/// Makes "nodes" the lists "protocol", "device" and "object".

	void getAllObjectsLinks(const std::string& scope, int deviceInstance, std::vector<ObjectEntry>& objects);
		/// Appends one entry per element of the device's object-list. A failed read is logged
		/// (definition 3041) and appends nothing; an element that is no object identifier throws.

	std::string getObjectName(const std::string& scope, int deviceInstance, unsigned objectType,
		unsigned objectInstance);
		/// The object's object-name; "" (and definition 3041 logged) when it cannot be read.

	void getBACnetDeviceIDs(std::vector<int>& ids);
		/// Appends the instances of the devices that answer a Who-Is sent as a local broadcast.

	static bool markupSysdata(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& child, const std::string& subNode);
		/// Answers a GET below /bacnetws/.data: builds and fills a fresh node and writes the whole
		/// node, one child, one link of "histories" or one list under "nodes". False, with nothing
		/// written, when the path names none of them.

private:
	void logFailure(const ZT::BACnet::DataError& error, int line) const;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_SysdataHelper_INCLUDED
