// The present values kept for the web service's threads (KemPresentValueCache), on objects of real configuration
// rows: an answer is kept only where the server would answer the same from its own state and its stored rows,
// and is never handed out after anything it is made of may have changed.

#include "ObjectFixture.h"

#include "Objects/KemObjectAnalogInput.h"
#include "Objects/KemObjectAnalogValue.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace ZT::BACnet::Server;
using ZT::BACnet::ValueContainer;
using ZT::Peripherals::DataPortValue;
using ZT::Test::ObjectFixture;
using ZT::Test::PropertyRow;
using ZT::Test::nullValue;
using ZT::Test::portValue;
using ZT::Test::realValue;

class KeptPresentValue: public ObjectFixture
{
protected:
	KeptPresentValue()
	{
		// As the daemon opens its database: no other connection can change the file.
		db.exec("PRAGMA locking_mode=EXCLUSIVE");
	}

	/// A commandable Analog Value with Relinquish_Default 21, its present value stored.
	KemObjectAnalogValue& setpoint(int instance)
	{
		return make<KemObjectAnalogValue>(instance, {{77, std::string("Setpoint")}, {85, std::string("21")},
			{87, std::nullopt}, {104, std::string("21")}, {111, std::nullopt}, {81, std::string("0")}});
	}

	/// Present_Value read as the client's local answer reads it for the web service: its text, or "error".
	static std::string readForWeb(KemObject& object)
	{
		std::uint8_t encoded[MAX_APDU];
		BACnet_Read_Property_Data rp = {};
		rp.object_type = object.getObjectType();
		rp.object_instance = static_cast<std::uint32_t>(object.getInstance());
		rp.object_property = PROP_PRESENT_VALUE;
		rp.array_index = BACNET_ARRAY_ALL;
		rp.application_data = encoded;
		rp.application_data_len = static_cast<int>(sizeof(encoded));
		ValueContainer value;
		if (object.readProperty(rp, &value) < 0)
			return "error";
		std::string text;
		value.getString(text, ",", true);
		return text;
	}

	/// The answer kept for the object: its text, or nullopt.
	static std::optional<std::string> kept(KemObject& object)
	{
		const std::shared_ptr<const ValueContainer> value = KemPresentValueCache::find(DEVICE_INSTANCE,
			object.getObjectType(), static_cast<unsigned int>(object.getInstance()));
		if (!value)
			return std::nullopt;
		std::string text;
		value->getString(text, ",", true);
		return text;
	}

	std::string relinquishDefaultRow(KemObject& object)
	{
		return "(SELECT b.id_bn_device_object_property FROM bn_device_object_property b JOIN bn_properties_in_object c"
			" ON c.id_bn_properties_in_object = b.id_bn_properties_in_object WHERE b.id_bn_device_object = "
			+ std::to_string(object.getIdBnDeviceObject()) + " AND c.id_bn_property_type = 104)";
	}
};

TEST_F(KeptPresentValue, IsTheServersAnswerUntilARowOrTheObjectChanges)
{
	KemObjectAnalogValue& value = setpoint(1);
	EXPECT_EQ(kept(value), std::nullopt) << "nothing is kept before a read";
	EXPECT_EQ(readForWeb(value), "21");
	EXPECT_EQ(kept(value), "21");
	// A read by a BACnet peer (no container) keeps nothing of its own, and drops nothing.
	EXPECT_GT(read(value, PROP_PRESENT_VALUE).result, 0);
	EXPECT_EQ(kept(value), "21");

	// A row written on the connection by anyone (here as the configuration area writes it): the server reads anew.
	db.exec("UPDATE bn_device_object_property SET value = '19.5' WHERE id_bn_device_object_property = "
		+ relinquishDefaultRow(value));
	EXPECT_EQ(kept(value), std::nullopt);
	EXPECT_EQ(readForWeb(value), "19.5");
	EXPECT_EQ(kept(value), "19.5");

	// Gone: nothing is answered for it any more.
	const BACNET_OBJECT_TYPE type = value.getObjectType();
	objects.clear();
	EXPECT_EQ(KemPresentValueCache::find(DEVICE_INSTANCE, type, 1), nullptr);
}

TEST_F(KeptPresentValue, AnAnswerHandedOutStaysWholeWhileTheServerReplacesAndDropsIt)
{
	KemObjectAnalogValue& value = setpoint(6);
	ASSERT_EQ(readForWeb(value), "21");
	const std::shared_ptr<const ValueContainer> held = KemPresentValueCache::find(DEVICE_INSTANCE,
		value.getObjectType(), 6);
	ASSERT_NE(held, nullptr);

	// A web thread reads the kept answers while the server thread replaces them, row change after row change.
	std::atomic<bool> done{false};
	std::atomic<int> wrong{0};
	std::thread reader([&]
	{
		while (!done)
		{
			if (const std::shared_ptr<const ValueContainer> found = KemPresentValueCache::find(DEVICE_INSTANCE,
					value.getObjectType(), 6))
			{
				std::string text;
				found->getString(text, ",", true);
				if (text != "21" && text != "19.5")
					++wrong;
			}
		}
	});
	for (int i = 0; i < 200; ++i)
	{
		db.exec("UPDATE bn_device_object_property SET value = '" + std::string(i % 2 ? "21" : "19.5")
			+ "' WHERE id_bn_device_object_property = " + relinquishDefaultRow(value));
		readForWeb(value);
	}
	done = true;
	reader.join();
	EXPECT_EQ(wrong, 0);

	const BACNET_OBJECT_TYPE type = value.getObjectType();
	objects.clear();
	EXPECT_EQ(KemPresentValueCache::find(DEVICE_INSTANCE, type, 6), nullptr);
	std::string text;
	held->getString(text, ",", true);
	EXPECT_EQ(text, "21") << "the answer handed out before is the reader's until it lets it go";
}

TEST_F(KeptPresentValue, ACommandEndsTheKeptAnswerEvenWhereItChangesOnlyTheArray)
{
	KemObjectAnalogValue& value = setpoint(5);
	const struct
	{
		BACnet_Application_Data_Value value;
		std::uint8_t priority;
		const char* presentValue;
	} steps[] = {
		{realValue(30), 8, "30"},
		{realValue(25), 10, "30"}, // below the one in command: the array changes, the value does not
		{nullValue(), 8, "25"},
		{nullValue(), 10, "21"},
	};
	for (const auto& step : steps)
	{
		readForWeb(value);
		EXPECT_TRUE(write(value, PROP_PRESENT_VALUE, step.value, step.priority).written);
		EXPECT_EQ(kept(value), std::nullopt) << int(step.priority);
		EXPECT_EQ(readForWeb(value), step.presentValue) << int(step.priority);
		// Kept again or not, as the write's grouped commit has ended or not: never another value.
		const std::optional<std::string> again = kept(value);
		EXPECT_TRUE(!again || *again == step.presentValue) << int(step.priority);
	}
}

TEST_F(KeptPresentValue, NothingIsKeptFromAnOpenTransactionAndARollbackEndsWhatWasKept)
{
	KemObjectAnalogValue& value = setpoint(2);
	EXPECT_EQ(readForWeb(value), "21");
	ASSERT_EQ(kept(value), "21");

	// Written inside a transaction that is then rolled back: the write ends the kept answer, and the rows read
	// inside the transaction are not kept (a rollback does not count as a change).
	db.exec("BEGIN");
	db.exec("UPDATE bn_device_object_property SET value = '17' WHERE id_bn_device_object_property = "
		+ relinquishDefaultRow(value));
	EXPECT_EQ(kept(value), std::nullopt);
	EXPECT_EQ(readForWeb(value), "17");
	EXPECT_EQ(kept(value), std::nullopt);
	db.exec("ROLLBACK");
	EXPECT_EQ(kept(value), std::nullopt);
	EXPECT_EQ(readForWeb(value), "21");
	EXPECT_EQ(kept(value), "21");
}

TEST_F(KeptPresentValue, APortsValueIsNeverKept)
{
	const int port = config.port(idDevice);
	ZT::Test::ScriptedBusManager::Options options;
	options.values[static_cast<unsigned int>(port)] = portValue(4.5f, DataPortValue::VT_REAL);
	startGated(options, {});
	KemObjectAnalogInput& input = make<KemObjectAnalogInput>(3, {{77, std::string("Sensor")}, {85, std::string("0"), port},
		{111, std::nullopt}, {81, std::string("0")}, {103, std::string("0")}});
	readForWeb(input);
	serveBusAnswers();
	readForWeb(input);
	EXPECT_EQ(kept(input), std::nullopt);
}

TEST_F(KeptPresentValue, NothingIsKeptOnADatabaseThatOtherConnectionsMayWrite)
{
	db.exec("PRAGMA locking_mode=NORMAL");
	KemObjectAnalogValue& value = setpoint(4);
	EXPECT_EQ(readForWeb(value), "21");
	EXPECT_EQ(kept(value), std::nullopt);
}
