//
// MyInvalidCertificateHandler.cpp
//

#include "WS/MyInvalidCertificateHandler.h"

#include <Poco/Net/VerificationErrorArgs.h>

namespace ZT {
namespace TovakWeb {

// Refuses a certificate reported as invalid by clearing the ignore flag in the arguments the TLS
// layer passes in; the constructor only hands the side to the base class.
MyInvalidCertificateHandler::MyInvalidCertificateHandler(bool handleErrorsOnServerSide):
	Poco::Net::InvalidCertificateHandler(handleErrorsOnServerSide)
{
}

MyInvalidCertificateHandler::~MyInvalidCertificateHandler()
{
}

void MyInvalidCertificateHandler::onInvalidCertificate(const void*, Poco::Net::VerificationErrorArgs& args)
{
	args.setIgnoreError(false);
}

} } // namespace ZT::TovakWeb
