//
// DataPelicanConnection.cpp
//

#include "Bus/Pelican/DataPelicanConnection.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

namespace
{
	// Builds the TLS client context of a connection: an empty file name loads the default
	// authorities, any other name only that file. The constructor takes the first form; trustOnly
	// replaces the context by one of the second.
	Poco::Net::Context::Ptr clientContext(const std::string& caFile)
	{
		Poco::Net::Context::Params params;
		params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
		params.caLocation = caFile;
		params.loadDefaultCAs = caFile.empty();
		return new Poco::Net::Context(Poco::Net::Context::CLIENT_USE, params);
	}
}

DataPelicanConnection::DataPelicanConnection():
	context(clientContext(std::string())),
	timeout(REQUEST_TIMEOUT_MS * Poco::Timespan::MILLISECONDS)
{
}

void DataPelicanConnection::trustOnly(const std::string& certificateFile)
{
	// The new context is complete before it is assigned, so an exception leaves the former one in
	// place.
	context = clientContext(certificateFile);
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
