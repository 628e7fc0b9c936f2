// The gateway-client layer without a broker: where a client connects, what a command topic holds, and
// the topics and set-ups it refuses before anything goes on the wire.

#include "Watson_IOTP/Command.h"
#include "Watson_IOTP/IOTP_GatewayClient.h"

#include <gtest/gtest.h>

using Watson_IOTP::Command;
using Watson_IOTP::IOTP_GatewayClient;
using Watson_IOTP::Properties;

namespace {

// The gateway tests start from one fixed identity, vary the token, method or domain, and look at
// the server URI, the client id or the outcome of connect(). The command tests hand topics and
// payloads to Command::fromTopic() and check the parts it extracts or its refusal. The server
// override is static and reaches clients built after it, so the test that sets it must also clear
// it.
Properties gateway(const std::string& token)
{
    Properties properties;
    properties.setOrgId("abc123");
    properties.setDeviceType("gwtype");
    properties.setDeviceId("gw1");
    properties.setAuthMethod("token");
    properties.setAuthToken(token);
    return properties;
}

TEST(IotpGatewayClient, ConnectsOverTlsWheneverATokenIsSet)
{
    Properties withToken = gateway("secret");
    EXPECT_EQ("ssl://abc123.messaging.internetofthings.ibmcloud.com:8883", IOTP_GatewayClient(withToken).getServerURI());
    Properties withDomain = gateway("secret");
    // Only the part after "messaging." changes with the domain; the organisation prefix and the
    // TLS port stay.
    withDomain.setDomain("example.test");
    EXPECT_EQ("ssl://abc123.messaging.example.test:8883", IOTP_GatewayClient(withDomain).getServerURI());
    Properties withoutToken = gateway("");
    // The method is cleared together with the token, because token authentication with an empty
    // token is a refused set-up.
    withoutToken.setAuthMethod("");
    EXPECT_EQ("tcp://abc123.messaging.internetofthings.ibmcloud.com:1883", IOTP_GatewayClient(withoutToken).getServerURI());
    EXPECT_EQ("g:abc123:gwtype:gw1", IOTP_GatewayClient(withToken).getClientId());
}

TEST(IotpGatewayClient, KeepsTlsWhenTestsPointItAtAnotherServer)
{
    IOTP_GatewayClient::overrideServerForTests("localhost", 18883, "/tmp/ca.pem");
    Properties withToken = gateway("secret");
    const std::string uri = IOTP_GatewayClient(withToken).getServerURI();
    // Undone before the expectations, with the URI already saved, so that later clients get their
    // normal address again.
    IOTP_GatewayClient::overrideServerForTests("", 0, "");
    EXPECT_EQ("ssl://localhost:18883", uri);
    EXPECT_EQ("ssl://abc123.messaging.internetofthings.ibmcloud.com:8883", IOTP_GatewayClient(withToken).getServerURI());
}

TEST(IotpGatewayClient, RefusesTokenAuthenticationWithoutAToken)
{
    Properties properties = gateway("");
    IOTP_GatewayClient client(properties);
    EXPECT_FALSE(client.connect());
    EXPECT_FALSE(client.isConnected());
}

TEST(IotpCommand, TakesACommandApartFromItsTopic)
{
    const auto command = Command::fromTopic("iot-2/type/sensor/id/s1/cmd/reboot/fmt/json", "{\"delay\": 5}");
    // ASSERT rather than EXPECT: the lines below dereference the result, so the test must stop
    // here if it is empty.
    ASSERT_TRUE(command);
    EXPECT_EQ("sensor", command->getDeviceType());
    EXPECT_EQ("s1", command->getDeviceId());
    EXPECT_EQ("reboot", command->getCommandName());
    EXPECT_EQ("json", command->getFormat());
    EXPECT_EQ("{\"delay\": 5}", command->getPayload());
    EXPECT_EQ(5, command->getPayloadJson()["delay"].asInt());

    // The payload is valid JSON, yet the "text" format in the topic keeps it from being offered as
    // JSON.
    const auto text = Command::fromTopic("iot-2/type/gw/id/g/cmd/say/fmt/text", "{\"not\": \"parsed\"}");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->getPayloadJson().isNull());
    // A malformed payload does not cost the command: the raw text stays readable and only the JSON
    // view is null.
    const auto broken = Command::fromTopic("iot-2/type/gw/id/g/cmd/say/fmt/json", "{\"open\": ");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->getPayloadJson().isNull());
    EXPECT_EQ("{\"open\": ", broken->getPayload());

    // Each topic breaks the pattern in one way: "evt" for "cmd", no format part, one segment too
    // many, a wrong first segment.
    for (const char* other: {"iot-2/type/gw/id/g/evt/status/fmt/json", "iot-2/type/gw/id/g/cmd/say", "iot-2/type/gw/id/g/cmd/say/fmt/json/x", "x/type/gw/id/g/cmd/say/fmt/json"})
        EXPECT_FALSE(Command::fromTopic(other, "")) << other;
}

} // namespace
