//
// Properties.h
//
// The connection properties of a gateway client.
//

#ifndef Watson_IOTP_Properties_INCLUDED
#define Watson_IOTP_Properties_INCLUDED

#include <string>

namespace Watson_IOTP {

class Properties
	/// What a gateway needs to reach its organisation on the IoT platform: the organisation id, the
	/// platform domain, the gateway's device type and id, the authentication method and the
	/// authentication token. The token is a credential: it is passed to the broker and nowhere else.
{
public:
	static const std::string DEFAULT_DOMAIN;
		/// "internetofthings.ibmcloud.com", used when no domain is set.

	static const std::string TOKEN_AUTH;
		/// "token", the authentication method of devices and gateways.

	Properties();
	virtual ~Properties();

	std::string getOrgId() const;
	std::string getDomain() const;
	std::string getDeviceType() const;
	std::string getDeviceId() const;
	std::string getAuthMethod() const;
	std::string getAuthToken() const;

	void setOrgId(const std::string& orgId);
	void setDomain(const std::string& domain);
	void setDeviceType(const std::string& deviceType);
	void setDeviceId(const std::string& deviceId);
	void setAuthMethod(const std::string& authMethod);
	void setAuthToken(const std::string& authToken);

protected:
	std::string orgId;
	std::string domain;
	std::string deviceType;
	std::string deviceId;
	std::string authMethod;
	std::string authToken;
};

} // namespace Watson_IOTP

#endif // Watson_IOTP_Properties_INCLUDED
