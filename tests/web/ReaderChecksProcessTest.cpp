// Single writes of the configuration and .auth areas judged by what reads them, through the running daemon with the
// demo's rows: an instance that names every object (the wildcard), a token that ends before it is used and a property
// row moved to a catalogue row its object never reads are refused, and the stored rows stay as they were.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;

TEST(ReaderChecksProcess, AWriteIsTakenOnlyWhenItsReaderHonoursIt)
{
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	const std::string configs = "/bacnetws/bacnet-configs/";
	const std::string duration = "/bacnetws/.auth/int/config/token-duration?alt=plain";
	const struct
	{
		const char* what;
		std::string path;
		const char* body;
		int status;
		const char* refusal; ///< A part of the refusal's body.
	} CASES[] = {
		{"the wildcard instance for the device", configs + "objects/1/object-instance-nr?alt=plain", "4194303", 403, ""},
		{"the wildcard instance for an object", configs + "objects/2/object-instance-nr?alt=plain", "4194303", 403, ""},
		{"the highest instance an object has", configs + "objects/2/object-instance-nr?alt=plain", "4194302", 204, ""},
		{"and back", configs + "objects/2/object-instance-nr?alt=plain", "1", 204, ""},
		{"a token of a second", duration, "1", 403, " 13 "},
		{"a token just under a minute", duration, "59", 403, " 13 "},
		{"a token of a minute", duration, "60", 204, ""},
		{"a token as the demo's", duration, "600", 204, ""},
		{"no catalogue row", configs + "object-properties/65/property-in-object-type-identifier?alt=plain", "99999", 403,
			"property-in-object-type-identifier: names no row"},
		{"another object type's row", configs + "object-properties/65/property-in-object-type-identifier?alt=plain", "92",
			403, "Names no property of the object's type"},
		{"a property the object has a row of", configs + "object-properties/65/property-in-object-type-identifier?alt=plain",
			"238", 403, "The object has a row of this property"},
		{"the row's own", configs + "object-properties/65/property-in-object-type-identifier?alt=plain", "239", 204, ""},
	};
	for (const auto& c : CASES)
	{
		SCOPED_TRACE(c.what);
		const Reply reply = web.curl(false, c.path, {"-X", "PUT"}, c.body);
		EXPECT_EQ(reply.status, c.status) << reply.body;
		EXPECT_NE(reply.body.find(c.refusal), std::string::npos) << reply.body;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT group_concat(instance_nr) FROM (SELECT instance_nr FROM bn_device_object"
		" WHERE id_bn_device_object IN (1, 2) ORDER BY id_bn_device_object)"), "4242,1");
	EXPECT_EQ(web.sql("SELECT duration FROM tk_auth_int"), "600");
	EXPECT_EQ(web.sql("SELECT id_bn_properties_in_object FROM bn_device_object_property"
		" WHERE id_bn_device_object_property = 65"), "239");
}
