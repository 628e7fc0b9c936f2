// The gateway client against mosquitto on loopback: TLS with a certificate of a test authority, token
// authentication through the broker's password file, events seen by mosquitto_sub and commands sent with
// mosquitto_pub.

#include "ZT_IotpMqtt/GatewayClient.h"

#include "MosquittoBroker.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using ZT::MQTT::Watson::DataConnection;
using ZT::MQTT::Watson::GatewayClient;
using ZT::Test::MosquittoBroker;
using ZT::Test::ToolProcess;

namespace {

// The broker's password file holds this value for TOKEN_USER, so a gateway logs in only if its
// auth token equals it.
const std::string TOKEN = "p4ss-W0rd-of-the-gateway";
const char* const TOKEN_USER = "use-token-auth";

/// The commands the gateway was handed, waited for with a bound.
class Commands: public Watson_IOTP::CommandCallback
{
public:
    // Commands arrive while the test thread is waiting, so the list is changed under the lock and
    // the waiter is woken.
    void processCommand(const Watson_IOTP::Command& command) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _received.push_back(command);
        _changed.notify_all();
    }

    // The count is the total since construction, not the number of new commands: a test that
    // already has one and expects two more asks for 3. After the time limit the copy may hold
    // fewer, so callers check its size.
    std::vector<Watson_IOTP::Command> waitFor(std::size_t count, long limitMs)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The condition is tested before sleeping too, so commands that came before the call
        // count, and a spurious wake-up does not end the wait.
        _changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return _received.size() >= count; });
        return _received;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Watson_IOTP::Command> _received;
};

/// Learns the outcome of a publish with a listener.
class Outcome: public mqtt::iaction_listener
{
public:
    void on_success(const mqtt::token&) override { settle(1); }
    void on_failure(const mqtt::token&) override { settle(-1); }

    // Returns 1 for success, -1 for failure and 0 if no outcome came within the limit.
    int waitFor(long limitMs)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return _result != 0; });
        return _result;
    }

private:
    void settle(int result)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _result = result;
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    // 0 means undecided, so settle() must not be given 0, or waitFor() would go on waiting.
    int _result = 0;
};

class GatewayClientPeerTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two accounts exist: the gateway's, whose password is the token, and one for the
        // mosquitto tools that watch and send from outside.
        _broker = std::make_unique<MosquittoBroker>(std::map<std::string, std::string>{{TOKEN_USER, TOKEN}, {"observer", "observer-pw"}});
        // The override is static and applies to clients created later, so it must be in place
        // before a test constructs one. It leads them to the loopback broker whatever domain the
        // properties name.
        Watson_IOTP::IOTP_GatewayClient::overrideServerForTests("127.0.0.1", _broker->port(), _broker->caFile());
    }

    void TearDown() override
    {
        // Clears the static override so that it does not outlive this broker. The log is printed
        // only after a failure, while the broker object still exists.
        Watson_IOTP::IOTP_GatewayClient::overrideServerForTests("", 0, "");
        if (HasFailure()) std::cerr << "mosquitto:\n" << _broker->log();
    }

    // Organisation, type and id make up the client id "g:abc123:gwtype:gw1" that the tests look
    // for in the broker's log. The port set here plays no part in reaching the broker; the
    // override supplies the real one.
    static DataConnection connection(const std::string& token)
    {
        DataConnection params;
        params.setOrgId("abc123");
        params.setDomain("example.test");
        params.setDeviceType("gwtype");
        params.setDeviceId("gw1");
        params.setAuthMethod("token");
        params.setAuthToken(token);
        params.setPort(8883);
        return params;
    }

    /// mosquitto_sub as the observer, subscribed (its SUBACK seen) before this returns.
    std::unique_ptr<ToolProcess> subscriber(const std::string& topic, int count)
    {
        // stdbuf -oL makes the tool write line by line. Into a pipe its output would otherwise be
        // held in a buffer, and the SUBACK line might not show up in time.
        std::vector<std::string> args = {"-oL", "mosquitto_sub"};
        const std::vector<std::string> options = _broker->clientOptions("observer", "observer-pw");
        args.insert(args.end(), options.begin(), options.end());
        // -d prints the protocol steps, among them the SUBACK waited for below. -C ends the tool
        // after count messages, so its exit tells that they all came, and -W bounds the wait at 60
        // seconds.
        args.insert(args.end(), {"-t", topic, "-v", "-d", "-C", std::to_string(count), "-W", "60"});
        auto process = std::make_unique<ToolProcess>("stdbuf", args);
        EXPECT_TRUE(process->waitForOutput("received SUBACK", 20000)) << process->output();
        return process;
    }

    void publishAsObserver(const std::string& topic, const std::string& message)
    {
        std::vector<std::string> args = _broker->clientOptions("observer", "observer-pw");
        // With QoS 1 the tool waits for the broker's acknowledgement, so once this method has
        // returned the broker has the message and consecutive calls keep their order.
        args.insert(args.end(), {"-t", topic, "-m", message, "-q", "1"});
        ToolProcess publisher("mosquitto_pub", args);
        EXPECT_EQ(0, publisher.wait(30000)) << publisher.output();
    }

    std::unique_ptr<MosquittoBroker> _broker;
};

TEST_F(GatewayClientPeerTest, PublishesGatewayAndDeviceEvents)
{
    // Subscribes before anything is published. The count must equal the number of events sent
    // below, or the tool would end too early or run into its time limit.
    auto events = subscriber("iot-2/type/+/id/+/evt/+/fmt/+", 3);
    // A named variable is needed because the GatewayClient constructor takes a non-const
    // reference.
    DataConnection params = connection(TOKEN);
    GatewayClient client(params);
    ASSERT_TRUE(client.connect()) << _broker->log();
    EXPECT_TRUE(client.isConnected());
    client.publishGatewayEvent("status", "json", "{\"ok\":true}", 1);
    client.publishDeviceEvent("sensor", "s1", "reading", "json", "{\"t\":21.5}", 0);
    Outcome outcome;
    client.publishDeviceEvent("sensor", "s2", "reading", "text", "", 1, outcome);
    // Waiting here also keeps the local listener alive for the callback.
    EXPECT_EQ(1, outcome.waitFor(30000));
    EXPECT_EQ(0, events->wait(60000)) << events->output();
    const std::string seen = events->output();
    EXPECT_NE(std::string::npos, seen.find("iot-2/type/gwtype/id/gw1/evt/status/fmt/json {\"ok\":true}\n")) << seen;
    EXPECT_NE(std::string::npos, seen.find("iot-2/type/sensor/id/s1/evt/reading/fmt/json {\"t\":21.5}\n")) << seen;
    // This event was sent with an empty payload, so only its topic is looked for.
    EXPECT_NE(std::string::npos, seen.find("iot-2/type/sensor/id/s2/evt/reading/fmt/text")) << seen;
    EXPECT_TRUE(_broker->waitForLog("as g:abc123:gwtype:gw1 (p2, c1, k60, u'use-token-auth')", 10000)) << "the gateway's client id and user";
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
}

TEST_F(GatewayClientPeerTest, ReceivesCommandsForTheGatewayAndItsDevices)
{
    DataConnection params = connection(TOKEN);
    GatewayClient client(params);
    Commands commands;
    // Set before connecting, so that no command can arrive without a handler.
    client.setCommandHandler(&commands);
    ASSERT_TRUE(client.connect()) << _broker->log();
    EXPECT_TRUE(client.subscribeGatewayCommands());
    EXPECT_TRUE(client.subscribeDeviceCommands("sensor", "s1"));

    publishAsObserver("iot-2/type/gwtype/id/gw1/cmd/reboot/fmt/json", "{\"delay\":5}");
    // Sent between the two expected commands on purpose: if it were delivered it would arrive
    // before "setpoint" and take its place at index 1, and the checks below would fail.
    publishAsObserver("iot-2/type/sensor/id/s2/cmd/ignored/fmt/text", "not subscribed");
    publishAsObserver("iot-2/type/sensor/id/s1/cmd/setpoint/fmt/text", "22");
    const std::vector<Watson_IOTP::Command> received = commands.waitFor(2, 30000);
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("gwtype", received[0].getDeviceType());
    EXPECT_EQ("reboot", received[0].getCommandName());
    EXPECT_EQ(5, received[0].getPayloadJson()["delay"].asInt());
    EXPECT_EQ("s1", received[1].getDeviceId());
    EXPECT_EQ("setpoint", received[1].getCommandName());
    EXPECT_EQ("22", received[1].getPayload());
    // commands is declared after client and so destroyed before it. Clearing the handler keeps the
    // client from calling an object that is gone.
    client.setCommandHandler(nullptr);
}

TEST_F(GatewayClientPeerTest, KeepsReceivingCommandsAfterTheBrokerRestarted)
{
    DataConnection params = connection(TOKEN);
    GatewayClient client(params);
    Commands commands;
    client.setCommandHandler(&commands);
    ASSERT_TRUE(client.connect()) << _broker->log();
    ASSERT_TRUE(client.subscribeGatewayCommands());
    ASSERT_TRUE(client.subscribeDeviceCommands("sensor", "s1"));
    publishAsObserver("iot-2/type/gwtype/id/gw1/cmd/before/fmt/text", "1");
    // Proves that commands get through before the restart, and leaves one entry in the list that
    // the later count includes.
    ASSERT_EQ(1u, commands.waitFor(1, 30000).size());

    // The broker keeps no session: the client's subscriptions end with it.
    _broker->restart();
    ASSERT_TRUE(_broker->waitForLog("as g:abc123:gwtype:gw1", 60000)) << "no reconnection: " << _broker->log();
    // Being connected again is not enough: a command published before both subscriptions are
    // renewed would be lost, so the test waits for each topic filter in the log.
    ASSERT_TRUE(_broker->waitForLog("iot-2/type/sensor/id/s1/cmd/+/fmt/+", 30000)) << _broker->log();
    ASSERT_TRUE(_broker->waitForLog("iot-2/type/gwtype/id/gw1/cmd/+/fmt/+", 30000)) << _broker->log();
    EXPECT_TRUE(client.isConnected());

    publishAsObserver("iot-2/type/sensor/id/s1/cmd/after/fmt/text", "2");
    publishAsObserver("iot-2/type/gwtype/id/gw1/cmd/after/fmt/text", "3");
    const std::vector<Watson_IOTP::Command> received = commands.waitFor(3, 30000);
    ASSERT_EQ(3u, received.size());
    std::vector<std::string> payloads;
    // Index 0 is the command from before the restart and is left out.
    for (std::size_t i = 1; i < received.size(); ++i) payloads.push_back(received[i].getDeviceId() + " " + received[i].getPayload());
    // The order of the two new commands is not part of the check: "s1 2" and "gw1 3" become "gw1
    // 3", "s1 2" once sorted.
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ((std::vector<std::string>{"gw1 3", "s1 2"}), payloads);
    client.setCommandHandler(nullptr);
}

TEST_F(GatewayClientPeerTest, IsRefusedWithAWrongToken)
{
    DataConnection params = connection("not-the-token");
    GatewayClient client(params);
    EXPECT_FALSE(client.connect());
    EXPECT_FALSE(client.isConnected());
    // Refused by the password file (CONNACK 5, not authorised), after the TLS handshake succeeded.
    EXPECT_TRUE(_broker->waitForLog("Sending CONNACK to 127.0.0.1 (0, 5)", 10000)) << _broker->log();
}

TEST_F(GatewayClientPeerTest, RefusesABrokerItsAuthoritiesDoNotVouchFor)
{
    // The system's authorities never signed the test broker's certificate: the token must not go there.
    Watson_IOTP::IOTP_GatewayClient::overrideServerForTests("127.0.0.1", _broker->port(), Watson_IOTP::IOTP_GatewayClient::SYSTEM_TRUST_STORE);
    // Token and address are the right ones here, so the trust store alone can make the connection
    // fail.
    DataConnection params = connection(TOKEN);
    GatewayClient client(params);
    EXPECT_FALSE(client.connect());
    // mosquitto logs this line when it accepts a client's login, so its absence shows that the
    // attempt ended before that.
    EXPECT_EQ(std::string::npos, _broker->log().find("New client connected")) << _broker->log();
}

TEST_F(GatewayClientPeerTest, RefusesTopicLevelsThatWouldNameAnotherTopic)
{
    // A wildcard in a published topic makes the broker drop the connection, and "/" moves the event to another
    // topic: the layer sends neither, and the connection stays up.
    auto events = subscriber("iot-2/#", 1);
    DataConnection params = connection(TOKEN);
    // The test needs the library's client itself, because the wrapper's publish methods return
    // nothing and would hide the refusals. DataConnection inherits its properties as protected, so
    // they are copied one by one.
    Watson_IOTP::Properties properties;
    properties.setOrgId(params.getOrgId());
    properties.setDeviceType(params.getDeviceType());
    properties.setDeviceId(params.getDeviceId());
    properties.setAuthMethod(params.getAuthMethod());
    properties.setAuthToken(params.getAuthToken());
    Watson_IOTP::IOTP_GatewayClient client(properties);
    ASSERT_TRUE(client.connect());
    char ok[] = "status";
    char json[] = "json";
    // An empty level, a separator that would split one level in two, and each wildcard both alone
    // and at the end of other text.
    for (const char* level: {"", "a/b", "+", "#", "x+", "evt#"})
    {
        // The library takes non-const pointers, so the literal is copied into a writable string.
        // For the empty level &bad[0] points at the terminating null, which is a valid empty C
        // string.
        std::string bad(level);
        EXPECT_FALSE(client.publishGatewayEvent(&bad[0], json, "{}", 0)) << level;
        EXPECT_FALSE(client.publishGatewayEvent(ok, &bad[0], "{}", 0)) << level;
        EXPECT_FALSE(client.publishDeviceEvent(&bad[0], ok, ok, json, "{}", 0)) << level;
        EXPECT_FALSE(client.publishDeviceEvent(ok, &bad[0], ok, json, "{}", 0)) << level;
        EXPECT_FALSE(client.subscribeDeviceCommands(&bad[0], ok)) << level;
        EXPECT_FALSE(client.subscribeDeviceCommands(ok, &bad[0])) << level;
    }
    EXPECT_FALSE(client.publishGatewayEvent(nullptr, json, "{}", 0));
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(client.publishGatewayEvent(ok, json, "{\"after\":1}", 1));
    // The subscriber listens to everything under iot-2/ and ends after one message. As that
    // message is the "after" event, none of the refused ones reached the broker's subscribers
    // before it.
    EXPECT_EQ(0, events->wait(60000)) << events->output();
    EXPECT_NE(std::string::npos, events->output().find("iot-2/type/gwtype/id/gw1/evt/status/fmt/json {\"after\":1}\n")) << "the first event to arrive";
}

TEST_F(GatewayClientPeerTest, PassesOnlyThePropertiesToTheLibrary)
{
    // Two connections that differ only in the port the caller keeps reach the same broker as the same client.
    DataConnection first = connection(TOKEN);
    DataConnection second = connection(TOKEN);
    // 1 is not the broker's port, so a client that used this value would not connect.
    second.setPort(1);
    EXPECT_EQ(8883, first.getPort());
    EXPECT_EQ(1, second.getPort());
    for (DataConnection* params: {&first, &second})
    {
        GatewayClient client(*params);
        EXPECT_TRUE(client.connect());
        // Both clients have the same client id, and an MQTT broker drops the older connection when
        // an id logs in again. Disconnecting first keeps the two logins apart.
        client.disconnect();
    }
    const std::string log = _broker->log();
    EXPECT_TRUE(_broker->waitForLog("as g:abc123:gwtype:gw1", 10000, 2));
    std::size_t count = 0;
    for (std::size_t at = log.find("as g:abc123:gwtype:gw1"); at != std::string::npos; at = log.find("as g:abc123:gwtype:gw1", at + 1)) ++count;
    EXPECT_EQ(2u, count) << log;
}

} // namespace
