//
// DataConnection.h
//
// The connection parameters of the IoT platform's gateway client.
//

#ifndef ZT_IotpMqtt_DataConnection_INCLUDED
#define ZT_IotpMqtt_DataConnection_INCLUDED

#include "Watson_IOTP/Properties.h"

#include <string>

namespace ZT {
namespace MQTT {
namespace Watson {

class GatewayClient;

class DataConnection: protected Watson_IOTP::Properties
	/// The client library's connection properties and the broker port. Only the properties reach
	/// the client library; the port is held for the caller.
{
public:
	DataConnection(): _port(0)
	{
	}

	using Watson_IOTP::Properties::getOrgId;
	using Watson_IOTP::Properties::getDomain;
	using Watson_IOTP::Properties::getDeviceType;
	using Watson_IOTP::Properties::getDeviceId;
	using Watson_IOTP::Properties::getAuthMethod;
	using Watson_IOTP::Properties::getAuthToken;
	using Watson_IOTP::Properties::setOrgId;
	using Watson_IOTP::Properties::setDomain;
	using Watson_IOTP::Properties::setDeviceType;
	using Watson_IOTP::Properties::setDeviceId;
	using Watson_IOTP::Properties::setAuthMethod;
	using Watson_IOTP::Properties::setAuthToken;

	int getPort() const
	{
		return _port;
	}

	void setPort(int port)
	{
		_port = port;
	}

private:
	friend class GatewayClient;

	int _port;
};

} } } // namespace ZT::MQTT::Watson

#endif // ZT_IotpMqtt_DataConnection_INCLUDED
