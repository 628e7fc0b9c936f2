// The constructed values of the property catalogue as the value container writes them, in ReadProperty
// acknowledgements of a property of each data type, dissected by tshark: each must dissect without a malformed
// packet or an expert note, and tshark must read the value that was put in. The values are those the catalogue
// test takes through the container (ValueSamples.h); this judges them by an implementation of its own.

#include "DissectionCheck.h"
#include "TestSupport.h"
#include "ValueSamples.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using BACnetTshark::ExpectedField;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::ObjectAccess::ReadPropertyAck;
using ZT::Test::DissectionSample;
using ZT::Utility::OctetBuffer;

namespace {

/// What tshark shows of the sample values of some types (of the first value, and of the second in a list), as
/// unnamed texts.
const struct Shown
{
	int datatype;
	const char* first;
	const char* second;
} SHOWN[] = {
	{BACNET_DT_ADDRESS_BINDING, "network-number(Unsigned) 0", "network-number(Unsigned) 5"},
	{BACNET_DT_TIME_STAMP, "Date: June 1, 2024, (Day of Week = Saturday)", "TO-FAULT timestamp: (Unsigned) 5"},
	{BACNET_DT_NAME_VALUE, "value: 21.500000 (Real)", "value: June 1, 2024, (Day of Week = Saturday)"},
	{BACNET_DT_CLIENT_COV, "increment: 10.000000 (Real)", nullptr},
	{BACNET_DT_PRESCALE, "Multiplier: (Unsigned) 1", nullptr},
};

class CatalogueValuesDissection: public testing::Test
	/// For every constructed type the container keeps, an acknowledgement of the first catalogue property of the
	/// type holding the type's two sample values (or one, for a single value), dissected in one run.
{
protected:
	static void SetUpTestSuite()
	{
		ZT::Test::TestDatabase db;
		for (const auto& entry: ZT::Test::constructedSamples())
		{
			if (entry.second.refused)
				continue;
			int datatype = entry.first;
			int objectType = -1;
			int property = -1;
			int structure = 0;
			Poco::Data::Statement select(db.session());
			select << "SELECT id_bn_object_type, id_bn_property_type, tag_structure FROM bn_properties_in_object "
				"WHERE id_bn_datatype=? AND tag=0 AND id_bn_property_type<4194304 ORDER BY tag_structure DESC, "
				"id_bn_properties_in_object LIMIT 1",
				into(objectType), into(property), into(structure), use(datatype), now;
			if (objectType < 0)
				continue;
			const std::string hex = structure && !entry.second.second.empty() ?
				entry.second.first + entry.second.second : entry.second.first;

			ValueContainer value;
			ZT::BACnet::DataError error;
			ZT::BACnet::DataErrorRef reported(error.errorClass, error.errorCode);
			const OctetBuffer octets(hex);
			const BACnetObjectPropertyReference reference(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(
				static_cast<BACNET_OBJECT_TYPE>(objectType), 1)), static_cast<BACNET_PROPERTY_ID>(property),
				BACNET_ARRAY_ALL);
			const int read = value.decode(octets.begin(), static_cast<int>(octets.size()), 0,
				static_cast<BACNET_OBJECT_TYPE>(objectType), static_cast<BACNET_PROPERTY_ID>(property), -1, reported);
			std::vector<ExpectedField> expected;
			for (const Shown& shown: SHOWN)
			{
				if (shown.datatype != datatype)
					continue;
				expected.push_back({"", shown.first});
				if (structure && shown.second)
					expected.push_back({"", shown.second});
			}
			_names.push_back("data type " + std::to_string(datatype) + " as property " + std::to_string(property));
			_samples.push_back({_names.back().c_str(),
				[reference, value, read](OctetBuffer& apdu) {
					return read > 0 ? ReadPropertyAck(reference, value).encode(1, apdu, 0) : -1;
				},
				expected});
		}
		_packets = ZT::Test::dissectSamples(_samples, false);
	}

	static std::deque<std::string> _names;
	static std::vector<DissectionSample> _samples;
	static std::vector<BACnetTshark::Packet> _packets;
};

std::deque<std::string> CatalogueValuesDissection::_names;
std::vector<DissectionSample> CatalogueValuesDissection::_samples;
std::vector<BACnetTshark::Packet> CatalogueValuesDissection::_packets;

TEST_F(CatalogueValuesDissection, ReadsEveryKeptTypeCleanly)
{
	EXPECT_GE(_samples.size(), 40u);
	ZT::Test::expectDissectedCleanly(_samples, _packets, "0x0a");
}

} // namespace
