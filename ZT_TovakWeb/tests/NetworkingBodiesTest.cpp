// The readers of the networking and time write bodies: which JSON and XML bodies make a setting, and that a body
// that names no setting (the JSON null, a missing required member) leaves the caller's record as it was.

#include "WS/BACnetWS/Networking/NTPPostHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingPostHandlerHelper.h"

#include <gtest/gtest.h>

using namespace ZT::TovakWeb::BACnetWS;
using Parse = NetworkingPostHandlerHelper;

// A port may come as a JSON number or as a string of plain digits: 8081 with "81" parses to 8081
// and 81. A thousands separator, a leading zero, a trailing letter or a missing to-port refuses
// the whole body, as do null, an empty object, an array and JSON that breaks off.
TEST(NetworkingBodies, AJSONBodyMustNameEveryRequiredMember)
{
	const struct
	{
		const char* body;
		bool parsed;
		// Compared only in rows that parse; the zeros in refused rows are fillers.
		int fromPort;
		int toPort;
	} cases[] = {
		{R"({"from-port": 8081, "ip": "10.0.0.2", "to-port": "81"})", true, 8081, 81},
		{R"({"from-port": "1024", "ip": "10.0.0.2", "to-port": 81, "save-flags": 3})", true, 1024, 81},
		{R"({"from-port": "1,024", "ip": "10.0.0.2", "to-port": 81})", false, 0, 0},
		{R"({"from-port": "01024", "ip": "10.0.0.2", "to-port": 81})", false, 0, 0},
		{R"({"from-port": 8081, "ip": "10.0.0.2"})", false, 0, 0},
		{R"({"from-port": "80a", "ip": "10.0.0.2", "to-port": 81})", false, 0, 0},
		{"null", false, 0, 0},
		{" null\n", false, 0, 0},
		{"{}", false, 0, 0},
		{"[1, 2]", false, 0, 0},
		{"{\"from-port\": ", false, 0, 0},
	};
	for (const auto& c: cases)
	{
		// The marker address shows whether a refused body wrote to the record: the result must
		// still hold it after the call. A fresh tuple for each row keeps one case from hiding
		// another.
		NetworkingPortForward untouched;
		untouched.properties.ip = "as the caller made it";
		std::tuple<bool, NetworkingPortForward> result(false, untouched);
		Parse::processPortForwardJSON(c.body, result);
		EXPECT_EQ(std::get<0>(result), c.parsed) << c.body;
		const NetworkingPortForward::Properties& p = std::get<1>(result).properties;
		if (c.parsed)
		{
			EXPECT_EQ(p.fromPort, c.fromPort) << c.body;
			EXPECT_EQ(p.toPort, c.toPort) << c.body;
			EXPECT_EQ(p.editMode, 0) << "the handler, not the body, says what is done with an entry";
		}
		else
			EXPECT_EQ(p.ip, "as the caller made it") << c.body;
	}
}

TEST(NetworkingBodies, OnOffMembersAreOnForOneOffForZeroAndNothingElse)
{
	// Another number would be stored as off, which removes the network.
	struct Flag
	{
		const char* text;
		bool parsed;
		bool on;
	};
	// The text goes into the body without quotes, so the parser sees a JSON number, such as
	// "connect": 2, and has to refuse it by its value, not its type.
	for (const Flag& c: std::vector<Flag>{{"1", true, true}, {"0", true, false}, {"2", false, false}, {"-1", false, false}})
	{
		std::tuple<bool, NetworkingWifiNetwork> result(false, NetworkingWifiNetwork());
		Parse::processWifiNetworkJSON(std::string(R"({"ssid": "Lab", "password": "", "priority": 3, "secure": 0,)")
			+ R"( "connect": )" + c.text + "}", result);
		// A mismatch here ends the whole test, so the rows after it are not tried.
		ASSERT_EQ(std::get<0>(result), c.parsed) << c.text;
		if (c.parsed)
			EXPECT_EQ(std::get<1>(result).properties.connect, c.on) << c.text;
	}
}

TEST(NetworkingBodies, AWirelessStaticAddressSwitchedOffNeedsNothingElse)
{
	std::tuple<bool, NetworkingWirelessStaticIP> off(false, NetworkingWirelessStaticIP());
	Parse::processWirelessStaticIPJSON(R"({"enabled": 0})", off);
	EXPECT_TRUE(std::get<0>(off));
	EXPECT_EQ(std::get<1>(off).properties.enabled, 0);

	// This tuple serves two calls. The first must leave the flag false, or the later check for
	// true would prove nothing about the complete body.
	std::tuple<bool, NetworkingWirelessStaticIP> on(false, NetworkingWirelessStaticIP());
	Parse::processWirelessStaticIPJSON(R"({"enabled": 1, "ssid": "Lab"})", on);
	EXPECT_FALSE(std::get<0>(on)) << "switched on, all five values are needed";

	// The empty passphrase counts as given: a required value has to be present, not filled.
	Parse::processWirelessStaticIPJSON(R"({"enabled": 1, "ssid": "Lab", "passphrase": "", "static-ip": "10.0.0.9",)"
		R"( "subnet-mask": "255.0.0.0", "gateway": "10.0.0.1"})", on);
	ASSERT_TRUE(std::get<0>(on));
	EXPECT_EQ(std::get<1>(on).properties.staticIp, "10.0.0.9");
}

// Members are found by their name attribute, so String and x serve alike, and y, which has no
// name, is passed over. Of the two candidate2 elements the last one stays.
TEST(NetworkingBodies, AnXMLBodyGivesTheMembersItNamesWhateverTheElements)
{
	std::tuple<bool, NTPSetup> result(false, NTPSetup());
	NTPPostHandlerHelper::processNTPSetupXML(R"(<?xml version="1.0"?><Composition xmlns="http://bacnet.org/csml/1.2">)"
		R"(<String name="time-zone" value="Europe/Berlin"/><x name="candidate2" value="b"/><y value="ignored"/>)"
		R"(<String name="candidate2" value="later wins"/></Composition>)", result);
	ASSERT_TRUE(std::get<0>(result));
	const NTPSetup::Properties& p = std::get<1>(result).properties;
	EXPECT_EQ(p.timeZone, "Europe/Berlin");
	// A member the body doesn't name keeps its default, here the empty string; the object
	// identifier below likewise comes from the record, not the body.
	EXPECT_EQ(p.candidate1, "");
	EXPECT_EQ(p.candidate2, "later wins");
	EXPECT_EQ(p.objectIdentifier, "ntp-setup");

	// Markup that breaks off must be reported through the flag; an exception leaving the reader
	// would fail the test too.
	std::tuple<bool, NTPSetup> broken(false, NTPSetup());
	NTPPostHandlerHelper::processNTPSetupXML("<String name=", broken);
	EXPECT_FALSE(std::get<0>(broken));
}

TEST(NetworkingBodies, TheModemsOptionalNumbersMustStillBeNumbers)
{
	// The five members stand without braces so that each body can close the object itself, the
	// second after adding one more member.
	const std::string members = R"("pin": "", "apn": "internet", "phone-number": "*99#", "user-name": "",)"
		R"( "password": "")";
	std::tuple<bool, NetworkingMobileSetup> result(false, NetworkingMobileSetup());
	Parse::processMobileSetupJSON("{" + members + "}", result);
	ASSERT_TRUE(std::get<0>(result));
	EXPECT_EQ(std::get<1>(result).properties.protocol, "PPP") << "no protocol in the body keeps the default";

	// Leaving out auth-method was accepted above, so the refusal here comes from "pap" not being a
	// number.
	std::tuple<bool, NetworkingMobileSetup> refused(false, NetworkingMobileSetup());
	Parse::processMobileSetupJSON("{" + members + R"(, "auth-method": "pap"})", refused);
	EXPECT_FALSE(std::get<0>(refused));
}
