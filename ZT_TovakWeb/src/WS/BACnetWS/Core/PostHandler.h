//
// PostHandler.h
//
// The POST requests of the REST tree.
//

#ifndef ZT_TovakWeb_PostHandler_INCLUDED
#define ZT_TovakWeb_PostHandler_INCLUDED

#include "WS/BACnetWS/Core/MethodHandler.h"

#include <cstdint>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class PostHandler: public MethodHandler
	/// Answers every POST below /bacnetws through the write table of MethodHandler.
{
public:
	PostHandler();
	~PostHandler() override;

	void insertAuth(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response);
		/// The writes below ".auth"; POST /bacnetws/.auth/int/token is the token endpoint, which
		/// issues a bearer token for the grants "password" and "client_credentials", and a POST of
		/// /bacnetws/.auth/group-uuids adds an accepted group uuid. Every other path is error 8.

	void insertBACnetConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST below /bacnetws/bacnet-configs: a new row from a JSON or XML body, inserted together with
		/// the rows nested in it (a gateway's devices, a device's objects, an object's properties) in one
		/// transaction, answered with the pairs of the body's keys and the keys the database gave. The
		/// ports of every property in the body are checked first.

	void insertPeripherials(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST of a row below /bacnetws/peripherals, with the rows nested in its body: 200 with the new keys.
		/// A binary input or a port an interrupt reads is answered 204; a USB transfer 200 without keys.

	void insertAppConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void insertReports(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST of a new report definition, row, column or lookup from a JSON or XML body.
		/// POST of an instance (with its property instances), a property instance, a watchdog (with its
		/// shut-down methods) or a shut-down method below /bacnetws/apps: 200 with the new keys.
	void insertNetworking(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST of a DHCP lease, a port forward or a Wi-Fi client network: 200 with the new entry's key.

	void insertTovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST below /bacnetws/tovak-system: the service rows are not writable.

	void jaws(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// POST /bacnetws/jaws: stores the body, its line ends made LF, in the new file
		/// "jaws/jaws<UTC time stamp>.txt" of the database directory (TOVAK_DB) and answers 200 with
		/// an empty body; a second body within the same second is not stored. A body that would take
		/// that directory beyond JAWS_DIRECTORY_LIMIT octets is refused with 413, a store that fails
		/// (no directory "jaws") with error 16.

	static const std::uint64_t JAWS_DIRECTORY_LIMIT;
		/// 16 MiB.

private:
	void issueToken(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
	void insertAuthGroupUuid(Poco::Net::HTTPServerResponse& response);

protected:
	void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;
	bool write(const std::string& operation, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response) override;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PostHandler_INCLUDED
