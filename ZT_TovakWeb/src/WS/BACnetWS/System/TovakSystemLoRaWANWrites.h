//
// TovakSystemLoRaWANWrites.h
//
// The writes of the LoRaWAN network server's rows below /bacnetws/tovak-system.
//

#ifndef ZT_TovakWeb_TovakSystemLoRaWANWrites_INCLUDED
#define ZT_TovakWeb_TovakSystemLoRaWANWrites_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/BACnetWS/Core/Options.h"
#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace TovakSystemLoRaWANWrites {

// The rows go through the network server's own session, which a client opens with the save bracket
// (stopping the server) or the lorawan-open-database action; while it is closed every write fails.

void update(const Options& options, const std::string& body, const std::vector<std::string>& segments,
	const std::string& value, Poco::Net::HTTPServerResponse& response, const std::function<void()>& done);
	/// PUT of a gateway, device, profile or settable (segments[2]): the whole row from a JSON or XML body
	/// (four segments), or the property of segments[4] from value. A key that is not in a decimal form of a row
	/// key (TovakSystemSupport::parseRowKey), a row that is not there, or a nonce reset that finds no device,
	/// is a failed write; done() answers a write that succeeded, and a form that
	/// writes nothing.

using Created = std::function<void(const std::string& keyText, const ZT::TovakWeb::Entity::RowWrapper::Keys& relations,
	const std::vector<ZT::Utility::Data::DataAutoIncrement>& assigned)>;

void insert(const Options& options, const std::string& body, const std::vector<std::string>& segments,
	Poco::Net::HTTPServerResponse& response, const Created& created);
	/// POST of a device, profile or settable: a new row from the body; created() answers it with its key
	/// pairs.

void remove(const Options& options, const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response);
	/// DELETE of the row whose key segments[3] names; a text that is no row key deletes nothing.

} } } } // namespace ZT::TovakWeb::BACnetWS::TovakSystemLoRaWANWrites

#endif // ZT_TovakWeb_TovakSystemLoRaWANWrites_INCLUDED
