//
// MyInvalidCertificateHandler.h
//
// Refuses certificates that failed verification.
//

#ifndef ZT_TovakWeb_MyInvalidCertificateHandler_INCLUDED
#define ZT_TovakWeb_MyInvalidCertificateHandler_INCLUDED

#include <Poco/Net/InvalidCertificateHandler.h>

namespace ZT {
namespace TovakWeb {

class MyInvalidCertificateHandler: public Poco::Net::InvalidCertificateHandler
	/// Leaves the verification error in force, so that the TLS handshake with a peer whose
	/// certificate failed verification fails.
{
public:
	explicit MyInvalidCertificateHandler(bool handleErrorsOnServerSide);
	~MyInvalidCertificateHandler() override;

	void onInvalidCertificate(const void* sender, Poco::Net::VerificationErrorArgs& args) override;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_MyInvalidCertificateHandler_INCLUDED
