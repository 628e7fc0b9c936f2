//
// Properties.cpp
//

#include "Watson_IOTP/Properties.h"

namespace Watson_IOTP {

// Keeps a client's connection settings as plain strings that are stored and read back without
// interpretation.
const std::string Properties::DEFAULT_DOMAIN = "internetofthings.ibmcloud.com";
const std::string Properties::TOKEN_AUTH = "token";

Properties::Properties()
{
}

Properties::~Properties()
{
}

// The getters return copies, so a string obtained earlier keeps its value when a setter runs
// later.
std::string Properties::getOrgId() const { return orgId; }
std::string Properties::getDomain() const { return domain; }
std::string Properties::getDeviceType() const { return deviceType; }
std::string Properties::getDeviceId() const { return deviceId; }
std::string Properties::getAuthMethod() const { return authMethod; }
std::string Properties::getAuthToken() const { return authToken; }

// The setters check nothing: an empty string simply replaces the earlier value, and a token method
// can be stored beside an empty token.
void Properties::setOrgId(const std::string& value) { orgId = value; }
void Properties::setDomain(const std::string& value) { domain = value; }
void Properties::setDeviceType(const std::string& value) { deviceType = value; }
void Properties::setDeviceId(const std::string& value) { deviceId = value; }
void Properties::setAuthMethod(const std::string& value) { authMethod = value; }
void Properties::setAuthToken(const std::string& value) { authToken = value; }

} // namespace Watson_IOTP
