//
// PutHandler.h
//
// The PUT requests of the REST tree.
//

#ifndef ZT_TovakWeb_PutHandler_INCLUDED
#define ZT_TovakWeb_PutHandler_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/MethodHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class PutHandler: public MethodHandler
	/// Answers every PUT below /bacnetws through the write table of MethodHandler.
{
public:
	PutHandler();
	~PutHandler() override;

protected:
	void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;
	bool write(const std::string& operation, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response) override;

private:
	void updateBACnet(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// Writes one property of a .bacnet path from the request body in the representation of alt
		/// at the priority option, and answers 204, the property read back (readback option) or the
		/// error of the write.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PutHandler_INCLUDED
