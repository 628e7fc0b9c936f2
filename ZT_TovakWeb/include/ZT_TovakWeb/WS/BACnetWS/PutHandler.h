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
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_PutHandler_INCLUDED
